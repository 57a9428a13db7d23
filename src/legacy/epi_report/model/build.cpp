// The model build: one pass over the value rows of the period's months
// (through the cache's month index) sums the routine doses at every level,
// every other row goes to the non-dose collector; then the present and
// absent months, the reporting figures and the stock cards.
#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "base/error.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/model/collect.hpp"
#include "legacy/epi_report/config/periods.hpp"

namespace corvane::legacy::epi_report::epi_data {

namespace {

using detail::region_scope;

// What the configuration's classifiers say of the cache's elements and
// category combinations, each name asked once while the cache lives: a
// region's year is millions of rows of a few hundred elements, and every
// report builds tens of models. Antigens are numbered in the order first met.
class Classes {
public:
    explicit Classes(ingest::Cache& cache) : cache_(cache), memo_(classes_of(cache).doses) {
        if (memo_.antigens.size() < cache.names.size()) memo_.antigens.resize(cache.names.size(), detail::DoseClasses::UNASKED);
    }

    // The number of an element's antigen, or -1 for an element that is no dose.
    int antigen(ingest::Name element) {
        int& number = memo_.antigens[element];
        if (number == detail::DoseClasses::UNASKED) {
            number = -1;
            if (std::optional<std::string> key = epi_config::indicator_for(cache_.maybe(element))) {
                std::vector<std::string>& names = memo_.names;
                const auto known = std::find(names.begin(), names.end(), *key);
                number = static_cast<int>(known - names.begin());
                if (known == names.end()) names.push_back(std::move(*key));
            }
        }
        return number;
    }
    // The number of the antigen of a counted dose row (one that passes the
    // routine rule), or -1.
    int counted(const ingest::ValueRow& row) {
        const ingest::Name element = cache_.element(row);
        const int number = antigen(element);
        if (number < 0) return -1;
        const std::uint64_t key = (static_cast<std::uint64_t>(element) << 32) | row.category;
        auto found = memo_.routine.find(key);
        if (found == memo_.routine.end())
            found = memo_.routine
                        .emplace(key, epi_config::counts_as_routine(name(number), cache_.maybe(element),
                                                                    cache_.maybe(row.category)))
                        .first;
        return found->second ? number : -1;
    }
    const std::string& name(int number) const { return memo_.names[static_cast<std::size_t>(number)]; }

private:
    const ingest::Cache& cache_;
    detail::DoseClasses& memo_;
};

// Doses summed by antigen number, the antigens in the order they first came.
class Sums {
public:
    void add(int antigen, double value) {
        const auto number = static_cast<std::size_t>(antigen);
        if (number >= at_.size()) {
            // Room for every antigen a build meets, made once for most sums.
            if (at_.empty()) sums_.reserve(kRoom);
            at_.resize(std::max(number + 1, kRoom), kNone);
        }
        int& at = at_[number];
        if (at == kNone) {
            at = static_cast<int>(sums_.size());
            sums_.emplace_back(antigen, 0.0);
        }
        sums_[static_cast<std::size_t>(at)].second += value;
    }
    // Calls take(antigen, sum) in the order the antigens came.
    template <class Take>
    void each(Take take) const {
        for (const auto& [antigen, sum] : sums_) take(antigen, sum);
    }
    void clear() {
        for (const auto& [antigen, sum] : sums_) at_[static_cast<std::size_t>(antigen)] = kNone;
        sums_.clear();
    }
    std::size_t size() const { return sums_.size(); }

private:
    static constexpr std::size_t kRoom = 32;
    static constexpr int kNone = -1;
    std::vector<std::pair<int, double>> sums_;  // antigen, sum: in the order first added
    std::vector<int> at_;                       // by antigen number: its place in sums_, or kNone
};

// The model's antigen maps, while the rows are read: each map (the scope's,
// a month's, an area's, an area's month, ... ) is a slot summing by antigen
// number, the slots numbered in the order first met; the maps are made
// from them, in that order, once every row is read. The same additions in
// the same order as into the maps themselves, without a look-up by name
// for each.
class DoseMaps {
public:
    enum class Level : char { scope, month, area, area_month, facility, facility_month, district, district_month };

    // The slot of a map (`key` a unit, `month` a month, as the level needs).
    std::size_t slot(Level level, std::string_view key = {}, std::string_view month = {}) {
        const auto [found, added] = slot_of_.try_emplace(Id{level, key, month}, slots_.size());
        if (added) slots_.push_back(Slot{level, key, month, {}});
        return found->second;
    }
    Sums& operator[](std::size_t slot) { return slots_[slot].sums; }

    // The maps into the model (the views given to slot() last as long).
    void write(Model& model, const Classes& classes) const {
        for (const Slot& s : slots_) {
            Doses& doses = target(model, s);
            doses.reserve(doses.size() + s.sums.size());
            s.sums.each([&](int antigen, double sum) { _add(doses, classes.name(antigen), sum); });
        }
    }

private:
    struct Slot {
        Level level;
        std::string_view key;
        std::string_view month;
        Sums sums;
    };
    static Doses& target(Model& m, const Slot& s) {
        switch (s.level) {
            case Level::scope: return m.indicators;
            case Level::month: return entry(m.month_totals, s.month);
            case Level::area: return entry(m.health_areas, s.key);
            case Level::area_month: return entry(entry(m.area_months, s.key), s.month);
            case Level::facility: return entry(m.facilities, s.key);
            case Level::facility_month: return entry(entry(m.facility_months, s.key), s.month);
            case Level::district: return entry(m.districts, s.key);
            case Level::district_month: return entry(entry(m.district_months, s.key), s.month);
        }
        throw std::logic_error("no such map");
    }

    // A map's level, unit and month, the texts compared (the views last
    // as long as the build).
    struct Id {
        Level level;
        std::string_view key;
        std::string_view month;
        bool operator==(const Id&) const = default;
    };
    struct IdHash {
        std::size_t operator()(const Id& id) const {
            const std::hash<std::string_view> text;
            return (text(id.key) * 31 + text(id.month)) * 31 + static_cast<std::size_t>(id.level);
        }
    };

    std::vector<Slot> slots_;
    std::unordered_map<Id, std::size_t, IdHash> slot_of_;
};

// map[key] = value, the texts copied only where they change.
void assign(base::OrderedMap<std::string>& map, std::string_view key, std::string_view value) {
    if (std::string* held = map.find(key)) {
        if (*held != value) held->assign(value);
    } else {
        map.set(std::string(key), std::string(value));
    }
}

// The dose rows of one facility, health area, district and month: the rows
// of a facility's month mostly come together, so their doses are summed
// per antigen first and then added to the maps of the place, each found
// once for them. The antigens go in in the order the rows give them, as
// they would row by row.
class Place {
public:
    // (One unit group is one facility, org unit, health area and district.)
    bool holds(const ingest::Cache& cache, const ingest::ValueRow& row) const {
        return opened_ && row.unit_group == unit_ && cache.month(row) == month_;
    }

    void add(int antigen, double value) { sums_.add(antigen, value); }

    // The sums so far into the maps; then the maps of the row's place (a
    // key added to a map may move the entries held before, so they are
    // looked up again for each place).
    void open(Model& model, DoseMaps& maps, const ingest::Cache& cache, const ingest::ValueRow& row,
              const Classes& classes) {
        flush(maps, classes);
        using Level = DoseMaps::Level;
        // The next facility of the same district (health area) and month
        // fills the same sets: their places are kept.
        const ingest::RowUnit& unit = cache.unit_of(row);
        const bool same_district = opened_ && unit.district == district_ && cache.month(row) == month_;
        if (!same_district) district_at_.clear();
        if (!same_district || unit.health_area != area_) area_at_.clear();
        opened_ = true;
        unit_ = row.unit_group;
        area_ = unit.health_area;
        district_ = unit.district;
        month_ = cache.month(row);
        const std::string_view month = cache.text(month_);
        const std::string_view facility = model.keys.facility(cache, row);
        const std::string_view area = model.keys.area(cache, row);
        const std::string_view district = cache.text(district_);
        const std::string_view member = model.intern(facility);
        slots_.clear();
        slots_.push_back(maps.slot(Level::scope));
        slots_.push_back(maps.slot(Level::month, {}, month));
        district_filled_ = area_filled_ = nullptr;
        member_ = member;
        if (!area.empty()) {
            slots_.push_back(maps.slot(Level::area, area));
            slots_.push_back(maps.slot(Level::area_month, area, month));
        }
        if (!facility.empty()) {
            slots_.push_back(maps.slot(Level::facility, facility));
            slots_.push_back(maps.slot(Level::facility_month, facility, month));
            // The last row of a facility sets its health area and district.
            if (!area.empty()) assign(model.facility_area, facility, area);
            if (!district.empty()) assign(model.facility_district, facility, district);
        }
        if (!district.empty()) {
            slots_.push_back(maps.slot(Level::district, district));
            slots_.push_back(maps.slot(Level::district_month, district, month));
            entry(entry(model.district_month_facilities, district), month).insert(member);
            district_filled_ = &entry(entry(model.district_month_filled, district), month);
        }
        if (!area.empty()) {
            entry(entry(model.area_month_facilities, area), month).insert(member);
            area_filled_ = &entry(entry(model.area_month_filled, area), month);
        }
        entry(model.reporting_facilities, month).insert(member);
    }

    void flush(DoseMaps& maps, const Classes& classes) {
        // The facility into the set of an antigen of a filled map, the set
        // found by name once for the map.
        const auto fill = [&](base::OrderedMap<NameSet>& filled, std::vector<std::size_t>& at, int antigen) {
            const auto number = static_cast<std::size_t>(antigen);
            if (number >= at.size()) at.resize(number + 1, kUnknown);
            if (at[number] == kUnknown) {
                const std::string& key = classes.name(antigen);
                entry(filled, key);
                at[number] = filled.position(key);
            }
            filled.value_at(at[number]).insert(member_);
        };
        sums_.each([&](int antigen, double value) {
            for (std::size_t slot : slots_) maps[slot].add(antigen, value);
            if (district_filled_) fill(*district_filled_, district_at_, antigen);
            if (area_filled_) fill(*area_filled_, area_at_, antigen);
        });
        sums_.clear();
    }

private:
    bool opened_ = false;
    ingest::Group unit_ = 0;
    ingest::Name area_ = ingest::ABSENT, district_ = ingest::ABSENT, month_ = ingest::ABSENT;
    std::string_view member_;  // the facility key, as the model's sets hold it
    std::vector<std::size_t> slots_;  // the maps of the place
    base::OrderedMap<NameSet>* district_filled_ = nullptr;
    base::OrderedMap<NameSet>* area_filled_ = nullptr;
    // By antigen number: where its set stands in the filled map of the
    // district (area) and month, kUnknown until found.
    static constexpr std::size_t kUnknown = SIZE_MAX;
    std::vector<std::size_t> district_at_, area_at_;
    Sums sums_;
};

// The months of a calendar year that the cache holds.
std::set<std::string> months_of_year(const ingest::Cache& parsed, std::string_view year) {
    std::set<std::string> out;
    for (const std::string& month : parsed.months)
        if (month.starts_with(year)) out.insert(month);
    return out;
}

}  // namespace

Model build(const std::shared_ptr<ingest::Cache>& parsed, std::string_view scope, std::string_view period) {
    std::vector<std::string> months = periods::months_for(std::string(period));
    const std::set<std::string> wanted(months.begin(), months.end());
    Model model{std::string(scope), std::string(period), months};
    model.cache = parsed;
    const ingest::Cache& cache = *parsed;

    // The rows of the period's months in period order (a set of YYYYMM
    // texts iterates in calendar order), within a month in cache order.
    const std::vector<const ingest::ValueRow*> in_scope = rows_for(*parsed, wanted, scope);
    model.keys = UnitKeys(cache, in_scope);

    Classes doses(*parsed);
    std::set<std::string> seen_months;
    DoseMaps maps;
    Place at;
    OtherRows other_rows(model, &classes_of(*parsed));
    for (const ingest::ValueRow* row : in_scope) {
        const int antigen = doses.counted(*row);
        if (antigen < 0) {
            if (doses.antigen(cache.element(*row)) < 0)
                other_rows.collect(*row);
            continue;  // a dose row outside the routine rule counts nowhere
        }
        if (!at.holds(cache, *row)) {
            at.open(model, maps, cache, *row, doses);
            seen_months.emplace(cache.text(cache.month(*row)));
        }
        at.add(antigen, row->value);
    }
    at.flush(maps, doses);
    maps.write(model, doses);

    model.months_present.assign(seen_months.begin(), seen_months.end());
    for (const std::string& month : months)
        if (!seen_months.contains(month)) model.months_absent.push_back(month);

    if (region_scope(scope)) {
        // Any value row of a district makes it present in its month: a
        // stock or cold-chain row as much as a dose. (The region's rows are
        // every row of the months with a district.)
        std::unordered_set<std::uint64_t> pairs;  // month name << 32 | district name
        for (const ingest::ValueRow* row : in_scope)
            pairs.insert((static_cast<std::uint64_t>(cache.month(*row)) << 32) | cache.district(*row));
        std::map<std::string_view, std::set<std::string_view>> seen_by_month;
        for (const std::uint64_t pair : pairs) {
            const std::string_view district = cache.text(static_cast<ingest::Name>(pair & 0xffffffffu));
            if (!district.empty()) seen_by_month[cache.text(static_cast<ingest::Name>(pair >> 32))].insert(district);
        }
        std::vector<std::string> expected;
        for (const auto& [district, uid] : epi_config::districts()) expected.push_back(district);
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        for (const std::string& month : months) {
            if (!seen_months.contains(month)) continue;
            const auto& seen = seen_by_month[month];
            for (const std::string& district : expected)
                if (!seen.contains(district)) model.district_months_absent.emplace_back(district, month);
        }
    }

    _attach_rates(model, cache, rate_rows_for(*parsed, wanted, scope));
    _finish_stocks(model);
    return model;
}

std::map<int, double> month_totals_for(ingest::Cache& parsed, std::string_view antigen, std::string_view year) {
    std::map<int, double> totals;
    Classes doses(parsed);
    for (const ingest::ValueRow* row : rows_for(parsed, months_of_year(parsed, year))) {
        const int key = doses.counted(*row);
        if (key < 0 || doses.name(key) != antigen) continue;
        const std::string_view month = parsed.text(parsed.month(*row));
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        if (month.size() < 6 || !digit(month[4]) || !digit(month[5]))
            throw base::ValueError("not a month: " + std::string(month));
        totals[(month[4] - '0') * 10 + (month[5] - '0')] += row->value;
    }
    return totals;
}

std::map<int, double> month_totals_for(ingest::Cache& parsed, std::string_view antigen, int year) {
    return month_totals_for(parsed, antigen, std::to_string(year));
}

base::OrderedMap<double> year_totals(ingest::Cache& parsed, std::string_view antigen, std::string_view year) {
    base::OrderedMap<double> totals;
    const std::set<std::string> months = months_of_year(parsed, year);
    if (months.empty()) return totals;
    Classes doses(parsed);
    for (const ingest::ValueRow* row : rows_for(parsed, months)) {
        const std::string_view district = parsed.text(parsed.district(*row));
        if (district.empty()) continue;
        const int key = doses.counted(*row);
        if (key < 0 || doses.name(key) != antigen) continue;
        _add(totals, district, row->value);
    }
    return totals;
}

base::OrderedMap<double> year_totals(ingest::Cache& parsed, std::string_view antigen, int year) {
    return year_totals(parsed, antigen, std::to_string(year));
}

}  // namespace corvane::legacy::epi_report::epi_data
