// The model build: one pass over the value rows of the period's months in
// the scope (through the cache's month index). The rule it applies:
//
// each routine dose row (an element the configuration names as an antigen,
// in a category combination that counts as routine) adds its value, under
// its antigen, to eight maps of the model:
//
//   indicators                          the scope
//   month_totals[month]                 the scope's month
//   health_areas[area]                  its health area (a row with one)
//   area_months[area][month]            its health area's month
//   facilities[facility]                its facility (a row with one)
//   facility_months[facility][month]    its facility's month
//   districts[district]                 its district (a row with one)
//   district_months[district][month]    its district's month
//
// and marks its facility as reporting in the month: reporting_facilities,
// the month's facilities of its district and health area, and there the
// facilities that filled the antigen; the facility's health area and
// district are those of its last row. A dose row outside the routine rule
// counts nowhere but in doses_left_out, under the band it states; every
// other row goes to the non-dose collector
// (collect.cpp). Then the present and absent months, the reporting figures
// and the stock cards.
//
// A facility that reported no dose in the period and whose card records no
// movement in it has its stock rows left out (the balance they carry dates
// from before the period), named in stock_left_out.
//
// DoseMap, dose_map, each_dose_map and mark_reporting below are that rule as
// code and build() follows them; after it comes the machinery that applies
// the rule fast, then the month and year totals of one antigen.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "base/error.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/model/collect.hpp"

namespace corvane::legacy::epi_report::epi_data {

namespace {

using detail::region_scope;

// ---------------------------------------------------------------- the rule

// The eight maps a routine dose row goes into.
enum class DoseMap : char { scope, month, area, area_month, facility, facility_month, district, district_month };

// The model's map that a DoseMap names, for a unit (the health area,
// facility or district) and a month.
Doses& dose_map(Model& m, DoseMap map, std::string_view unit, std::string_view month) {
    switch (map) {
        case DoseMap::scope: return m.indicators;
        case DoseMap::month: return entry(m.month_totals, month);
        case DoseMap::area: return entry(m.health_areas, unit);
        case DoseMap::area_month: return entry(entry(m.area_months, unit), month);
        case DoseMap::facility: return entry(m.facilities, unit);
        case DoseMap::facility_month: return entry(entry(m.facility_months, unit), month);
        case DoseMap::district: return entry(m.districts, unit);
        case DoseMap::district_month: return entry(entry(m.district_months, unit), month);
    }
    throw std::logic_error("no such map");
}

// Where a dose row stands: its facility, health area and district (each
// empty for a row without one) and its month.
struct DosePlace {
    std::string_view facility, area, district, month;
};

// Calls into(map, unit, month) for each map a dose row of the place goes
// into, in the order of the list above.
template <class Into>
void each_dose_map(const DosePlace& at, Into into) {
    into(DoseMap::scope, std::string_view{}, std::string_view{});
    into(DoseMap::month, std::string_view{}, at.month);
    if (!at.area.empty()) {
        into(DoseMap::area, at.area, std::string_view{});
        into(DoseMap::area_month, at.area, at.month);
    }
    if (!at.facility.empty()) {
        into(DoseMap::facility, at.facility, std::string_view{});
        into(DoseMap::facility_month, at.facility, at.month);
    }
    if (!at.district.empty()) {
        into(DoseMap::district, at.district, std::string_view{});
        into(DoseMap::district_month, at.district, at.month);
    }
}

// map[key] = value, the texts copied only where they change.
void assign(base::OrderedMap<std::string>& map, std::string_view key, std::string_view value) {
    if (std::string* held = map.find(key)) {
        if (*held != value) held->assign(value);
    } else {
        map.set(std::string(key), std::string(value));
    }
}

// The sets of facilities that filled each antigen in a district's (health
// area's) month; none for a place without one.
struct FilledSets {
    base::OrderedMap<NameSet>* district = nullptr;
    base::OrderedMap<NameSet>* area = nullptr;
};

// The facility (`member`, as the model's sets hold it) as reporting in the
// place's month, and the place's health area and district as the
// facility's; the sets the facility's antigens then go into.
FilledSets mark_reporting(Model& model, const DosePlace& at, std::string_view member) {
    FilledSets filled;
    if (!at.facility.empty()) {
        if (!at.area.empty()) assign(model.facility_area, at.facility, at.area);
        if (!at.district.empty()) assign(model.facility_district, at.facility, at.district);
    }
    if (!at.district.empty()) {
        entry(entry(model.district_month_facilities, at.district), at.month).insert(member);
        filled.district = &entry(entry(model.district_month_filled, at.district), at.month);
    }
    if (!at.area.empty()) {
        entry(entry(model.area_month_facilities, at.area), at.month).insert(member);
        filled.area = &entry(entry(model.area_month_filled, at.area), at.month);
    }
    entry(model.reporting_facilities, at.month).insert(member);
    return filled;
}

// What build() calls, defined below: the dose rows into the model by the
// rule, every other row to the collector (the months met returned); the
// district months without a row (the region).
std::set<std::string> add_rows(Model& model, ingest::Cache& cache, const std::vector<const ingest::ValueRow*>& rows);
void add_district_months_absent(Model& model, const ingest::Cache& cache,
                                const std::vector<const ingest::ValueRow*>& rows, const std::set<std::string>& seen);
void add_unread(Model& model, ingest::Cache& cache, const std::set<std::string>& months, std::string_view scope);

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

    const std::set<std::string> seen_months = add_rows(model, *parsed, in_scope);
    add_unread(model, *parsed, wanted, scope);
    model.months_present.assign(seen_months.begin(), seen_months.end());
    for (const std::string& month : months)
        if (!seen_months.contains(month)) model.months_absent.push_back(month);
    if (region_scope(scope)) add_district_months_absent(model, cache, in_scope, seen_months);

    _attach_rates(model, cache, rate_rows_for(*parsed, wanted, scope));
    _finish_stocks(model);
    // An opening below zero carried from a month of the period whose card
    // closed below zero is that month's closing, marked where it stands.
    std::erase_if(model.stock_cells_to_validate, [&model](const StockCellToValidate& cell) {
        if (cell.movement != "opening" || !cell.text.empty() || cell.month.size() != 6) return false;
        const Stock* store = model.facility_stock.find(cell.facility);
        const StockBucket* bucket = store ? store->find(cell.vaccine) : nullptr;
        if (!bucket) return false;
        int year = std::atoi(cell.month.substr(0, 4).c_str()), month = std::atoi(cell.month.substr(4).c_str()) - 1;
        if (month == 0) --year, month = 12;
        const std::string before = std::to_string(year) + (month < 10 ? "0" : "") + std::to_string(month);
        return std::any_of(bucket->months_below_zero.begin(), bucket->months_below_zero.end(),
                           [&](const BelowZero& held) { return held.month == before; });
    });
    return model;
}

namespace {

// ---------------------------------------------------------------- the machinery
//
// A region's year is millions of rows of a few hundred elements, and every
// report builds tens of models. So the rule is applied without a look-up by
// name per row: each element and category is classified once while the
// cache lives (Classes); the rows of one facility's month, which mostly come
// together, are summed per antigen first (Place); and each of the eight
// maps is a slot summing by antigen number (DoseMaps), the maps written from
// the slots once every row is read, their units, months and antigens in the
// order the rows first give them, as row by row. Added row by row into the
// eight maps by name, the region's year builds some 40 % slower
// (bench-epi-model, REGION 2025: 836 ms against 595 ms); a district's month
// builds as fast either way.
//
// What the machinery holds: the texts it keeps as views (units, months, the
// facility's key) are the cache's texts and the model's interned names,
// which outlive the build. A pointer to an entry of a model map holds only
// until a key is added to that map, so the entries of a place are looked up
// again for each place.

// What the configuration's classifiers say of the cache's elements and
// category combinations, each name asked once while the cache lives.
// Antigens are numbered in the order first met.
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
    // The age band a dose row states, read as the routine rule reads it (the
    // category first, else the element name): "12-23", or "" for none.
    const std::string& band(const ingest::ValueRow& row) {
        const ingest::Name element = cache_.element(row);
        const std::uint64_t key = (static_cast<std::uint64_t>(element) << 32) | row.category;
        auto found = bands_.find(key);
        if (found == bands_.end()) {
            std::optional<epi_config::AgeBand> band = epi_config::age_band(cache_.maybe(row.category));
            if (!band) band = epi_config::age_band(cache_.maybe(element));
            found = bands_.emplace(key, band ? std::to_string(band->first) + "-" + std::to_string(band->second) : "")
                        .first;
        }
        return found->second;
    }

    // Whether a dose row of the antigen numbered `number` is a dose given
    // on the antigen's own line (epi_config::counts_as_given).
    bool given(const ingest::ValueRow& row, int number) {
        const ingest::Name element = cache_.element(row);
        auto found = given_.find(element);
        if (found == given_.end())
            found = given_.emplace(element, epi_config::counts_as_given(name(number), cache_.maybe(element))).first;
        return found->second;
    }

private:
    const ingest::Cache& cache_;
    detail::DoseClasses& memo_;
    std::unordered_map<std::uint64_t, std::string> bands_;
    std::unordered_map<ingest::Name, bool> given_;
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

// The eight maps of the rule while the rows are read: each map (the
// scope's, a month's, an area's, an area's month, ...) is a slot summing by
// antigen number, the slots numbered in the order first met; the maps are
// made from them, in that order, once every row is read.
class DoseMaps {
public:
    // The slot of a map (`unit` and `month` as the map needs).
    std::size_t slot(DoseMap map, std::string_view unit, std::string_view month) {
        const auto [found, added] = slot_of_.try_emplace(Id{map, unit, month}, slots_.size());
        if (added) slots_.push_back(Slot{Id{map, unit, month}, {}});
        return found->second;
    }
    Sums& operator[](std::size_t slot) { return slots_[slot].sums; }

    // The maps into the model.
    void write(Model& model, const Classes& classes) const {
        for (const Slot& s : slots_) {
            Doses& doses = dose_map(model, s.id.map, s.id.unit, s.id.month);
            doses.reserve(doses.size() + s.sums.size());
            s.sums.each([&](int antigen, double sum) { _add(doses, classes.name(antigen), sum); });
        }
    }

private:
    // A map's kind, unit and month, the texts compared.
    struct Id {
        DoseMap map;
        std::string_view unit;
        std::string_view month;
        bool operator==(const Id&) const = default;
    };
    struct IdHash {
        std::size_t operator()(const Id& id) const {
            const std::hash<std::string_view> text;
            return (text(id.unit) * 31 + text(id.month)) * 31 + static_cast<std::size_t>(id.map);
        }
    };
    struct Slot {
        Id id;
        Sums sums;
    };

    std::vector<Slot> slots_;
    std::unordered_map<Id, std::size_t, IdHash> slot_of_;
};

// The dose rows of one place (facility, health area, district and month):
// their doses summed per antigen, then added to the slots of the place's
// maps and its filled sets, each found once for them. The antigens go in in
// the order the rows give them, as they would row by row.
class Place {
public:
    // (One unit group is one facility, org unit, health area and district.)
    bool holds(const ingest::Cache& cache, const ingest::ValueRow& row) const {
        return opened_ && row.unit_group == unit_ && cache.month(row) == month_;
    }

    void add(int antigen, double value) { sums_.add(antigen, value); }

    // The sums so far into the maps; then the row's place opened.
    void open(Model& model, DoseMaps& maps, const ingest::Cache& cache, const ingest::ValueRow& row,
              const Classes& classes) {
        flush(maps, classes);
        // The next facility of the same district (health area) and month
        // fills the same sets: where its antigens stand there is kept.
        const ingest::RowUnit& unit = cache.unit_of(row);
        const bool same_district = opened_ && unit.district == district_ && cache.month(row) == month_;
        if (!same_district) district_at_.clear();
        if (!same_district || unit.health_area != area_) area_at_.clear();
        opened_ = true;
        unit_ = row.unit_group;
        area_ = unit.health_area;
        district_ = unit.district;
        month_ = cache.month(row);
        const DosePlace at{.facility = model.keys.facility(cache, row),
                           .area = model.keys.area(cache, row),
                           .district = cache.text(district_),
                           .month = cache.text(month_)};
        member_ = model.intern(at.facility);
        slots_.clear();
        each_dose_map(at, [&](DoseMap map, std::string_view unit_name, std::string_view month) {
            slots_.push_back(maps.slot(map, unit_name, month));
        });
        filled_ = mark_reporting(model, at, member_);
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
            if (filled_.district) fill(*filled_.district, district_at_, antigen);
            if (filled_.area) fill(*filled_.area, area_at_, antigen);
        });
        sums_.clear();
    }

private:
    bool opened_ = false;
    ingest::Group unit_ = 0;
    ingest::Name area_ = ingest::ABSENT, district_ = ingest::ABSENT, month_ = ingest::ABSENT;
    std::string_view member_;         // the facility, as the model's sets hold it
    std::vector<std::size_t> slots_;  // the slots of the place's maps
    FilledSets filled_;
    // By antigen number: where its set stands in the filled map of the
    // district (area) and month, kUnknown until found.
    static constexpr std::size_t kUnknown = SIZE_MAX;
    std::vector<std::size_t> district_at_, area_at_;
    Sums sums_;
};

std::set<std::string> add_rows(Model& model, ingest::Cache& cache, const std::vector<const ingest::ValueRow*>& rows) {
    Classes doses(cache);
    std::set<std::string> seen_months;
    DoseMaps maps;
    Place at;
    OtherRows other_rows(model, &classes_of(cache));
    // The other rows are filed once every dose is read: a stock card is the
    // period's only at a facility that reported in it.
    std::vector<const ingest::ValueRow*> others;
    for (const ingest::ValueRow* row : rows) {
        const int antigen = doses.counted(*row);
        if (antigen < 0) {
            const int left_out = doses.antigen(cache.element(*row));
            if (left_out < 0) {
                others.push_back(row);
                continue;
            }
            // A dose row outside the routine rule counts in no total.
            double& held = entry(entry(model.doses_left_out, doses.name(left_out)), doses.band(*row));
            held += row->value;
            if (row->value < 0)
                model.doses_left_out_to_validate.push_back({std::string(model.keys.facility(cache, *row)),
                                                            doses.name(left_out),
                                                            std::string(cache.text(cache.month(*row))), row->value, {}});
            // A dose of another band, strategy or population on the
            // antigen's own line still used vaccine at its facility and
            // district: the stock's wastage reads it.
            if (!doses.given(*row, left_out)) continue;
            const std::string_view antigen_name = doses.name(left_out);
            if (const std::string_view facility = model.keys.facility(cache, *row); !facility.empty())
                _add(entry(model.facility_doses_left_out, facility), antigen_name, row->value);
            if (const std::string_view district = cache.text(cache.district(*row)); !district.empty())
                _add(entry(model.district_doses_left_out, district), antigen_name, row->value);
            continue;
        }
        if (!at.holds(cache, *row)) {
            at.open(model, maps, cache, *row, doses);
            seen_months.emplace(cache.text(cache.month(*row)));
        }
        at.add(antigen, row->value);
        if (row->value < 0)
            model.doses_below_zero.push_back({std::string(model.keys.facility(cache, *row)), doses.name(antigen),
                                              std::string(cache.text(cache.month(*row))), row->value, {}});
    }
    at.flush(maps, doses);
    maps.write(model, doses);
    // A facility that sent no report in the period (no dose row in any of
    // its months) and whose card moved in none of them carries a balance
    // from before the period.
    std::unordered_set<std::string_view> moved;
    std::set<std::pair<std::string_view, std::string_view>> moved_in;  // (facility, month)
    for (const ingest::ValueRow* row : others)
        if (other_rows.moves_stock(*row)) {
            const std::string_view facility = model.keys.facility(cache, *row);
            moved.insert(facility);
            moved_in.emplace(facility, cache.text(cache.month(*row)));
        }
    other_rows.leave_out_stock_of([&model, &moved](std::string_view facility) {
        return model.facilities.find(facility) == nullptr && !moved.contains(facility);
    });
    // A facility reported in a month where it sent a dose row or its card
    // moved; in any other month its card carries an earlier balance.
    const auto reported_in = [&model, &moved_in](std::string_view facility, std::string_view month) {
        const MonthDoses* months = model.facility_months.find(facility);
        return (months && months->find(month) != nullptr) || moved_in.contains({facility, month});
    };
    other_rows.leave_out_levels_of(
        [&reported_in](std::string_view facility, std::string_view month) { return !reported_in(facility, month); });
    for (const ingest::ValueRow* row : others) {
        other_rows.collect(*row);
        if (row->value >= 0) continue;
        // A closing level below zero is marked where the levels are
        // settled; any other stock cell below zero leaves every figure of
        // its vaccine to validate.
        const auto vaccine = epi_config::stock_for(cache.maybe(cache.element(*row)));
        if (!vaccine) continue;
        std::string movement = epi_config::stock_measure(cache.maybe(row->category)).value_or("");
        if (movement == "closing") continue;
        model.stock_cells_to_validate.push_back({std::string(model.keys.facility(cache, *row)), *vaccine,
                                                 std::move(movement), std::string(cache.text(cache.month(*row))),
                                                 row->value, {}});
    }
    // The month each facility left out of a level first (for the opening)
    // or last (for the closing) reported in.
    for (std::size_t i = 0; i < model.opening_left_out.size(); ++i) {
        const std::string facility = model.opening_left_out[i].first;
        for (const std::string& month : model.months)
            if (reported_in(facility, month)) {
                model.opening_left_out.find(facility)->month = month;
                break;
            }
    }
    for (std::size_t i = 0; i < model.closing_left_out.size(); ++i) {
        const std::string facility = model.closing_left_out[i].first;
        for (auto month = model.months.rbegin(); month != model.months.rend(); ++month)
            if (reported_in(facility, *month)) {
                model.closing_left_out.find(facility)->month = *month;
                break;
            }
    }
    return seen_months;
}

// The counted dose cells of the scope's months that were sent holding no
// number: no sum holds them, and every figure of their antigen built on
// the facility's rows is to validate, as for a count below zero.
void add_unread(Model& model, ingest::Cache& cache, const std::set<std::string>& months, std::string_view scope) {
    if (cache.unread.empty()) return;
    Classes doses(cache);
    ScopeTest relevant(scope);
    for (const ingest::UnreadValue& cell : cache.unread) {
        const std::string_view month = cache.text(cache.month(cell.row));
        if (!months.contains(std::string(month)) || !relevant(cache, cell.row)) continue;
        const int antigen = doses.counted(cell.row);
        if (const int left_out = doses.antigen(cache.element(cell.row)); antigen < 0 && left_out >= 0) {
            model.doses_left_out_to_validate.push_back({std::string(model.keys.facility(cache, cell.row)),
                                                        doses.name(left_out), std::string(month), 0.0,
                                                        std::string(cache.text(cell.text))});
            continue;
        }
        if (antigen < 0) {
            if (const auto vaccine = epi_config::stock_for(cache.maybe(cache.element(cell.row))))
                model.stock_cells_to_validate.push_back(
                    {std::string(model.keys.facility(cache, cell.row)), *vaccine,
                     epi_config::stock_measure(cache.maybe(cell.row.category)).value_or(""), std::string(month), 0.0,
                     std::string(cache.text(cell.text))});
            continue;
        }
        model.doses_below_zero.push_back({std::string(model.keys.facility(cache, cell.row)), doses.name(antigen),
                                          std::string(month), 0.0, std::string(cache.text(cell.text))});
    }
}

void add_district_months_absent(Model& model, const ingest::Cache& cache,
                                const std::vector<const ingest::ValueRow*>& rows, const std::set<std::string>& seen) {
    // Any value row of a district makes it present in its month: a stock or
    // cold-chain row as much as a dose. (The region's rows are every row of
    // the months with a district.)
    std::unordered_set<std::uint64_t> pairs;  // month name << 32 | district name
    for (const ingest::ValueRow* row : rows)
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
    for (const std::string& month : model.months) {
        if (!seen.contains(month)) continue;
        const auto& seen_here = seen_by_month[month];
        for (const std::string& district : expected)
            if (!seen_here.contains(district)) model.district_months_absent.emplace_back(district, month);
    }
}

// The months of a calendar year that the cache holds.
std::set<std::string> months_of_year(const ingest::Cache& parsed, std::string_view year) {
    std::set<std::string> out;
    for (const std::string& month : parsed.months)
        if (month.starts_with(year)) out.insert(month);
    return out;
}

}  // namespace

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
