#include "core/indicators/compute.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <map>
#include <thread>
#include <unordered_set>

#include "base/files.hpp"
#include "base/text_hash.hpp"
#include "base/unicode.hpp"
#include "core/periods.hpp"

namespace corvane::core::indicators::compute {

namespace {

constexpr std::uint32_t ABSENT = Rows::ABSENT;

std::uint64_t pair_key(std::uint32_t a, std::uint32_t b) { return (std::uint64_t(a) << 32) | b; }

// Column values are read through sqlite3_column_value: one call per
// column, where sqlite3_column_type, _text and _bytes each find the column
// again and check the connection after it (a third of a reading's time).
// The value is unprotected: the connection is used by this thread alone
// while it reads.
std::optional<std::string_view> column_text(sqlite3_stmt* st, int column) {
    sqlite3_value* v = sqlite3_column_value(st, column);
    if (sqlite3_value_type(v) == SQLITE_NULL) return std::nullopt;
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v)));
}

// A key column's text (never NULL in the store; a NULL reads as "").
std::string_view key_text(sqlite3_stmt* st, int column) {
    sqlite3_value* v = sqlite3_column_value(st, column);
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

using periods::six_digits;

// A text that is present and not empty.
bool filled(const Rows& rows, std::uint32_t text) { return text != ABSENT && !rows.text(text).empty(); }

// Sums keyed by a text number, in first-insertion order; positions are
// held in a table over every text of the rows.
class Sums {
public:
    explicit Sums(std::size_t universe) : position_(universe, NONE) {}
    void add(std::uint32_t key, double value) {
        std::uint32_t& at = position_[key];
        if (at == NONE) {
            at = static_cast<std::uint32_t>(entries_.size());
            entries_.emplace_back(key, 0.0);
        }
        entries_[at].second += value;
    }
    base::OrderedMap<double> named(const Rows& rows) const {
        return name(entries_, [&rows](std::uint32_t key) -> const std::string& { return rows.text(key); });
    }
    template <class Namer>
    base::OrderedMap<double> named(const Namer& key_text) const { return name(entries_, key_text); }

    template <class Namer>
    static base::OrderedMap<double> name(const std::vector<std::pair<std::uint32_t, double>>& entries, const Namer& key_text) {
        base::OrderedMap<double> out;
        out.reserve(entries.size());
        for (const auto& [key, value] : entries) out.set(key_text(key), value);
        return out;
    }

private:
    static constexpr std::uint32_t NONE = static_cast<std::uint32_t>(-1);
    std::vector<std::uint32_t> position_;
    std::vector<std::pair<std::uint32_t, double>> entries_;
};

// The months of one facility: few, so a short list searched in order.
struct MonthSums {
    std::vector<std::pair<std::uint32_t, double>> entries;
    void add(std::uint32_t month, double value) {
        for (auto& [m, v] : entries) {
            if (m == month) {
                v += value;
                return;
            }
        }
        entries.emplace_back(month, value);
    }
};

// Latest text per key, placed where the key was first set.
class Latest {
public:
    explicit Latest(std::size_t universe) : position_(universe, NONE) {}
    void set(std::uint32_t key, std::uint32_t value) {
        std::uint32_t& at = position_[key];
        if (at == NONE) {
            at = static_cast<std::uint32_t>(entries_.size());
            entries_.emplace_back(key, value);
        } else {
            entries_[at].second = value;
        }
    }
    template <class Namer>
    base::OrderedMap<std::string> named(const Rows& rows, const Namer& key_text) const {
        base::OrderedMap<std::string> out;
        for (const auto& [key, value] : entries_) out.set(key_text(key), rows.text(value));
        return out;
    }

private:
    static constexpr std::uint32_t NONE = static_cast<std::uint32_t>(-1);
    std::vector<std::uint32_t> position_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries_;
};

// The key each unit's facility is known by in a series: its name, unless the
// rows hold two facilities of that name (two org units, or, for rows without
// ids, one name in two districts; a row without id and district is of the
// facility its name is). Those are keyed "name (district)", and
// "name (org-unit id)" where two still share a key or the key is another
// facility's own name, so that no two facilities ever add up under one key
// and a key reads the same in every window and series of one reading.
// A plain key is the name's text number; a key made unique is numbered after
// every text of the rows.
class FacilityKeys {
public:
    explicit FacilityKeys(const Rows& rows) : rows_(rows), of_unit_(rows.units().size(), ABSENT) {
        const auto& units = rows.units();
        // Name -> the facilities met under it (their identities: an org-unit
        // id, else the district), in the order first met.
        std::unordered_map<std::uint32_t, std::vector<std::pair<std::uint64_t, std::uint32_t>>> by_name;
        for (std::uint32_t i = 0; i < units.size(); ++i) {
            const auto& u = units[i];
            of_unit_[i] = u.facility;
            if (!filled(rows, u.facility)) continue;
            auto& met = by_name[u.facility];
            // A row with neither id nor district tells no facility apart.
            if (!filled(rows, u.id) && !filled(rows, u.district)) continue;
            const std::uint64_t who = identity(u);
            if (std::none_of(met.begin(), met.end(), [&](const auto& m) { return m.first == who; }))
                met.emplace_back(who, i);
        }
        // (name, identity) of a facility whose name clashes -> its key number
        std::map<std::pair<std::uint32_t, std::uint64_t>, std::uint32_t> made;
        for (const auto& [name, met] : by_name) {
            if (met.size() < 2) continue;
            const std::string& text = rows.text(name);
            // Every facility met has a district or an id.
            auto in_district = [&](std::uint32_t unit) {
                const auto& u = units[unit];
                return text + " (" + rows.text(filled(rows, u.district) ? u.district : u.id) + ")";
            };
            std::map<std::string, int> uses;
            for (const auto& [who, unit] : met) ++uses[in_district(unit)];
            for (const auto& [who, unit] : met) {
                const auto& u = units[unit];
                std::string key = in_district(unit);
                if ((uses[key] > 1 || own_name(key, by_name)) && filled(rows, u.id)) key = text + " (" + rows.text(u.id) + ")";
                made.emplace(std::make_pair(name, who), static_cast<std::uint32_t>(rows.text_count() + extra_.size()));
                extra_.push_back(std::move(key));
            }
        }
        if (made.empty()) return;
        for (std::uint32_t i = 0; i < units.size(); ++i) {
            const auto& u = units[i];
            if (!filled(rows, u.facility)) continue;
            if (auto it = made.find({u.facility, identity(u)}); it != made.end()) of_unit_[i] = it->second;
        }
    }
    // The key number of a unit's facility (the text number of an absent
    // facility stays ABSENT, its text "").
    std::uint32_t of_unit(std::uint32_t unit) const { return of_unit_[unit]; }
    std::size_t universe() const { return rows_.text_count() + extra_.size(); }
    const std::string& text(std::uint32_t key) const {
        return key < rows_.text_count() ? rows_.text(key) : extra_[key - rows_.text_count()];
    }

private:
    std::uint64_t identity(const Rows::Unit& u) const {
        return filled(rows_, u.id) ? (std::uint64_t{1} << 63) | u.id : static_cast<std::uint64_t>(u.district);
    }
    // Whether a text is the name of a facility of the rows.
    template <class Names>
    bool own_name(const std::string& text, const Names& names) const {
        const auto number = rows_.number_of(text);
        return number && names.contains(*number);
    }

    const Rows& rows_;
    std::vector<std::uint32_t> of_unit_;
    std::vector<std::string> extra_;
};

// The rows one element contributes after the indicator's filters.
struct Kept {
    std::uint32_t id;    // text number of the element id
    std::uint32_t name;  // text number of the element name
    std::vector<std::uint32_t> rows;
};

std::int64_t cell_count(const Rows& rows, const FacilityKeys& keys, const std::vector<std::uint32_t>& indices) {
    std::vector<std::uint64_t> cells;
    cells.reserve(indices.size());
    for (std::uint32_t i : indices) {
        const auto& r = rows.rows()[i];
        cells.push_back(pair_key(keys.of_unit(r.unit), r.month));
    }
    std::sort(cells.begin(), cells.end());
    return std::unique(cells.begin(), cells.end()) - cells.begin();
}

double sum_of(const Rows& rows, const std::vector<std::uint32_t>& indices) {
    double total = 0.0;
    for (std::uint32_t i : indices) total += rows.rows()[i].value;
    return total;
}

// Rows grouped per element id after the name and category filters,
// elements in the order of their first kept row.
std::vector<Kept> keep_rows(const Indicator& indicator, const Rows& rows) {
    std::vector<Kept> kept;
    std::unordered_map<std::uint32_t, std::size_t> by_id;
    // Category verdicts, per combination name: -1 not asked yet.
    std::vector<signed char> category_ok(rows.text_count(), -1);
    bool merged = false;
    for (const auto& element : rows.elements()) {
        if (element.name == ABSENT || !indicator.matches(rows.text(element.name))) continue;
        std::vector<std::uint32_t> accepted;
        for (std::uint32_t i : element.rows) {
            const std::uint32_t category = rows.rows()[i].category;
            signed char& verdict = category_ok[category];
            if (verdict < 0) {
                verdict = indicator.accepts_category(category == ABSENT ? std::nullopt
                                                                        : std::optional<std::string_view>(
                                                                              rows.text(category)))
                              ? 1
                              : 0;
            }
            if (verdict) accepted.push_back(i);
        }
        if (accepted.empty()) continue;
        auto [it, fresh] = by_id.try_emplace(element.id, kept.size());
        if (fresh) {
            kept.push_back({element.id, element.name, std::move(accepted)});
        } else {
            // One id under two names (rows handed in by a caller): one
            // element, its rows in the order read, the last name read.
            Kept& k = kept[it->second];
            k.rows.insert(k.rows.end(), accepted.begin(), accepted.end());
            std::sort(k.rows.begin(), k.rows.end());
            merged = true;
        }
    }
    if (merged) {
        for (Kept& k : kept) k.name = rows.elements()[rows.rows()[k.rows.back()].element].name;
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.rows.front() < b.rows.front(); });
    return kept;
}

bool ranks_before(const Candidate& a, const Candidate& b) {
    if (a.facility_months != b.facility_months) return a.facility_months > b.facility_months;
    if (a.total != b.total) return a.total > b.total;
    return a.element_id < b.element_id;
}

// The register-line reading: per facility-month, the rows of the most
// preferred form filled. Returns nothing when no kept element lies on the
// line (the series is then left untouched).
std::optional<std::vector<std::uint32_t>> read_same_line(const Indicator& indicator, const Rows& rows,
                                                         const FacilityKeys& keys, const std::vector<Kept>& kept,
                                                         Selection& series) {
    const std::size_t NONE = static_cast<std::size_t>(-1);
    std::vector<std::size_t> position(kept.size(), NONE);
    bool any = false;
    for (std::size_t e = 0; e < kept.size(); ++e) {
        const std::string& name = rows.text(kept[e].name);
        for (std::size_t p = 0; p < indicator.same_line.size(); ++p) {
            if (indicator.same_line[p]->contains(name)) {
                position[e] = p;
                any = true;
                break;
            }
        }
    }
    if (!any) return std::nullopt;

    auto cell_of = [&](std::uint32_t i) {
        const auto& r = rows.rows()[i];
        return pair_key(keys.of_unit(r.unit), r.month);
    };
    std::unordered_map<std::uint64_t, std::size_t> best;
    for (std::size_t e = 0; e < kept.size(); ++e) {
        if (position[e] == NONE) continue;
        for (std::uint32_t i : kept[e].rows) {
            auto [it, fresh] = best.try_emplace(cell_of(i), position[e]);
            if (!fresh && position[e] < it->second) it->second = position[e];
        }
    }
    std::vector<std::uint32_t> read;
    double total = 0.0;
    for (std::size_t e = 0; e < kept.size(); ++e) {
        if (position[e] == NONE) continue;
        for (std::uint32_t i : kept[e].rows) {
            if (best.at(cell_of(i)) == position[e]) {
                read.push_back(i);
                total += rows.rows()[i].value;
            }
        }
    }
    std::vector<std::size_t> members;
    for (std::size_t e = 0; e < kept.size(); ++e) {
        if (position[e] != NONE) members.push_back(e);
    }
    std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) { return position[a] < position[b]; });
    std::string joined;
    std::unordered_set<std::string_view> line_ids;
    for (std::size_t e : members) {
        if (!joined.empty()) joined += " / ";
        joined += rows.text(kept[e].name);
        line_ids.insert(rows.text(kept[e].id));
    }
    const std::string line_id = "line:" + indicator.programme + "." + indicator.key;
    series.element_id = line_id;
    series.element_name = joined;
    std::vector<Candidate> candidates;
    candidates.push_back({line_id, joined, static_cast<std::int64_t>(best.size()), total});
    for (const Candidate& c : series.candidates) {
        if (!line_ids.contains(c.element_id)) candidates.push_back(c);
    }
    series.candidates = std::move(candidates);
    return read;
}

// The period values of an indicator that is not a sum over its months: each
// facility's from its own months' values (its rows without a month, if any,
// one more reading, taken by "last" only when no month holds one).
void hold_period_values(const FacilityKeys& keys, const std::vector<std::pair<std::uint32_t, MonthSums>>& readings,
                        const Rows& rows, Series& series) {
    const registry::PeriodValue rule = series.indicator.period_value;
    for (const auto& [key, months] : readings) {
        base::OrderedMap<double> by_month;
        for (const auto& [month, value] : months.entries) by_month.set(filled(rows, month) ? rows.text(month) : "", value);
        series.by_facility.set(keys.text(key), *period_value(rule, by_month));  // a facility read has a reading
    }
}

// One more facility's value taken into a total by the indicator's rule.
double fold(registry::TotalValue rule, double held, double value) {
    switch (rule) {
        case registry::TotalValue::max: return std::max(held, value);
        case registry::TotalValue::min: return std::min(held, value);
        case registry::TotalValue::sum: break;
    }
    return held + value;
}

// Each health area's and district's value from its facilities' values, by
// the indicator's rule over the facilities, as the scope total is.
void hold_unit_values(Series& series) {
    const registry::TotalValue rule = series.indicator.total_value;
    base::OrderedMap<double> area, district;
    auto take = [rule](base::OrderedMap<double>& held, const std::string& name, double value) {
        if (double* at = held.find(name)) *at = fold(rule, *at, value);
        else held.set(name, value);
    };
    for (const auto& [name, value] : series.by_facility) {
        if (const std::string* a = series.facility_area.find(name)) take(area, *a, value);
        if (const std::string* d = series.facility_district.find(name)) take(district, *d, value);
    }
    series.by_area = std::move(area);
    series.by_district = std::move(district);
}

// Adds the rows read into every level of the series.
void add_up(const Rows& rows, const FacilityKeys& keys, const std::vector<std::uint32_t>& read, Series& series) {
    const std::size_t universe = rows.text_count();
    Sums facility(keys.universe()), area(universe), district(universe), month(universe);
    Latest facility_area(keys.universe()), facility_district(keys.universe());
    // facility -> its months, each in first-read order
    std::vector<std::uint32_t> fm_position(keys.universe(), static_cast<std::uint32_t>(-1));
    std::vector<std::pair<std::uint32_t, MonthSums>> fm;
    // For an indicator that is not a sum: facility -> its readings, the
    // rows without a month under ABSENT; in the order facilities are first read.
    const bool summed = series.indicator.period_value == registry::PeriodValue::sum;
    std::vector<std::uint32_t> reading_position(summed ? 0 : keys.universe(), static_cast<std::uint32_t>(-1));
    std::vector<std::pair<std::uint32_t, MonthSums>> readings;
    for (std::uint32_t i : read) {
        const auto& r = rows.rows()[i];
        const auto& unit = rows.units()[r.unit];
        const std::uint32_t key = keys.of_unit(r.unit);
        facility.add(key, r.value);
        if (!summed) {
            std::uint32_t& at = reading_position[key];
            if (at == static_cast<std::uint32_t>(-1)) {
                at = static_cast<std::uint32_t>(readings.size());
                readings.emplace_back(key, MonthSums());
            }
            readings[at].second.add(filled(rows, r.month) ? r.month : ABSENT, r.value);
        }
        if (filled(rows, unit.health_area)) {
            area.add(unit.health_area, r.value);
            facility_area.set(key, unit.health_area);
        }
        if (filled(rows, unit.district)) {
            district.add(unit.district, r.value);
            facility_district.set(key, unit.district);
        }
        if (filled(rows, r.month)) {
            month.add(r.month, r.value);
            std::uint32_t& at = fm_position[key];
            if (at == static_cast<std::uint32_t>(-1)) {
                at = static_cast<std::uint32_t>(fm.size());
                fm.emplace_back(key, MonthSums());
            }
            fm[at].second.add(r.month, r.value);
        }
    }
    auto key_text = [&keys](std::uint32_t key) -> const std::string& { return keys.text(key); };
    auto month_text = [&rows](std::uint32_t m) -> const std::string& { return rows.text(m); };
    series.by_facility = facility.named(key_text);
    series.by_area = area.named(rows);
    series.by_district = district.named(rows);
    series.by_month = month.named(rows);
    series.facility_area = facility_area.named(rows, key_text);
    series.facility_district = facility_district.named(rows, key_text);
    for (const auto& [fac, months] : fm) series.facility_months.set(keys.text(fac), Sums::name(months.entries, month_text));
    if (!summed) hold_period_values(keys, readings, rows, series);
    if (!summed || series.indicator.total_value != registry::TotalValue::sum) hold_unit_values(series);
}

Selection choose(const Indicator& indicator, const Rows& rows, const FacilityKeys& keys,
                 const std::optional<std::string>& pinned) {
    Selection series;
    std::vector<Kept> kept = keep_rows(indicator, rows);
    if (kept.empty()) return series;

    std::vector<Candidate> ranked;
    ranked.reserve(kept.size());
    for (const Kept& k : kept) {
        ranked.push_back({rows.text(k.id), rows.text(k.name), cell_count(rows, keys, k.rows), sum_of(rows, k.rows)});
    }
    std::vector<std::size_t> index(kept.size());
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = i;
    std::sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) { return ranks_before(ranked[a], ranked[b]); });
    for (std::size_t i : index) series.candidates.push_back(ranked[i]);

    if (!indicator.same_line.empty()) {
        auto line = read_same_line(indicator, rows, keys, kept, series);
        if (!line || (pinned && *pinned != series.element_id)) {
            // Nothing read; the candidates stay as the line left them.
            series.element_id.reset();
            series.element_name.reset();
            return series;
        }
        series.rows = std::move(*line);
        return series;
    }
    if (pinned) {
        auto it = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return rows.text(k.id) == *pinned; });
        if (it == kept.end()) return series;
        series.element_id = rows.text(it->id);
        series.element_name = rows.text(it->name);
        series.rows = std::move(it->rows);
        return series;
    }
    Kept& best = kept[index.front()];
    series.element_id = rows.text(best.id);
    series.element_name = rows.text(best.name);
    series.rows = std::move(best.rows);
    return series;
}

Series compute_series(const Indicator& indicator, const Rows& rows, const FacilityKeys& keys,
                      const std::optional<std::string>& pinned) {
    Selection chosen = choose(indicator, rows, keys, pinned);
    Series series(indicator);
    series.element_id = std::move(chosen.element_id);
    series.element_name = std::move(chosen.element_name);
    series.candidates = std::move(chosen.candidates);
    if (!chosen.rows.empty()) add_up(rows, keys, chosen.rows, series);
    return series;
}

bool whole_region(const std::optional<std::string>& district) {
    return !district || district->empty() || base::to_upper(*district) == "REGION";
}

}  // namespace

// ---- Rows ------------------------------------------------------------------

Rows::Rows() { texts_.emplace_back(); }

Rows::Rows(std::initializer_list<RowInput> rows) : Rows() {
    for (const auto& row : rows) add(row);
}

std::uint32_t Rows::intern(std::optional<std::string_view> text) {
    if (!text) return ABSENT;
    if (auto it = text_numbers_.find(*text); it != text_numbers_.end()) return it->second;
    const auto number = static_cast<std::uint32_t>(texts_.size());
    texts_.emplace_back(*text);
    text_numbers_.emplace(std::string_view(texts_.back()), number);
    return number;
}

std::uint32_t Rows::element_index(std::uint32_t id, std::uint32_t name) {
    auto [it, fresh] = element_numbers_.try_emplace(pair_key(id, name), static_cast<std::uint32_t>(elements_.size()));
    if (fresh) elements_.push_back({id, name, {}});
    return it->second;
}

std::uint32_t Rows::unit_index(std::uint32_t facility, std::uint32_t area, std::uint32_t district, std::uint32_t id) {
    auto [it, fresh] =
        unit_numbers_.try_emplace({facility, area, district, id}, static_cast<std::uint32_t>(units_.size()));
    if (fresh) units_.push_back({facility, area, district, id});
    return it->second;
}

void Rows::push(std::uint32_t element, std::uint32_t category, std::uint32_t unit, std::uint32_t month, double value) {
    elements_[element].rows.push_back(static_cast<std::uint32_t>(rows_.size()));
    rows_.push_back({element, category, unit, month, value});
}

void Rows::add(const RowInput& row) {
    auto opt = [](const std::optional<std::string>& s) {
        return s ? std::optional<std::string_view>(*s) : std::nullopt;
    };
    const std::uint32_t element = element_index(intern(row.element_id), intern(opt(row.element)));
    const std::uint32_t unit = unit_index(intern(opt(row.facility)), intern(opt(row.health_area)),
                                          intern(opt(row.district)), intern(opt(row.orgunit_id)));
    push(element, intern(opt(row.category)), unit, intern(opt(row.month)), row.value);
}

std::optional<std::uint32_t> Rows::number_of(std::string_view text) const {
    const auto it = text_numbers_.find(text);
    if (it == text_numbers_.end()) return std::nullopt;
    return it->second;
}

RowView Rows::operator[](std::size_t index) const {
    const Row& r = rows_.at(index);
    auto view = [this](std::uint32_t n) {
        return n == ABSENT ? std::nullopt : std::optional<std::string_view>(texts_[n]);
    };
    const Element& e = elements_[r.element];
    const Unit& u = units_[r.unit];
    return {texts_[e.id], view(e.name), view(r.category), view(u.facility), view(u.health_area),
            view(u.district), view(r.month), r.value, view(u.id)};
}

Rows Rows::only_months(std::span<const std::string> months) const {
    std::vector<bool> wanted(texts_.size(), false);
    for (const auto& m : months) {
        if (auto it = text_numbers_.find(std::string_view(m)); it != text_numbers_.end()) wanted[it->second] = true;
    }
    Rows out;
    out.texts_ = texts_;
    for (std::uint32_t n = 1; n < out.texts_.size(); ++n) out.text_numbers_.emplace(std::string_view(out.texts_[n]), n);
    out.element_numbers_ = element_numbers_;
    out.units_ = units_;
    out.unit_numbers_ = unit_numbers_;
    out.elements_.reserve(elements_.size());
    for (const auto& e : elements_) out.elements_.push_back({e.id, e.name, {}});
    for (const auto& r : rows_) {
        if (wanted[r.month]) out.push(r.element, r.category, r.unit, r.month, r.value);
    }
    return out;
}

void Rows::append(const Rows& other) {
    std::vector<std::uint32_t> text(other.texts_.size(), ABSENT);
    for (std::uint32_t n = 1; n < text.size(); ++n) text[n] = intern(other.texts_[n]);
    std::vector<std::uint32_t> element(other.elements_.size()), unit(other.units_.size());
    for (std::size_t i = 0; i < element.size(); ++i)
        element[i] = element_index(text[other.elements_[i].id], text[other.elements_[i].name]);
    for (std::size_t i = 0; i < unit.size(); ++i) {
        const Unit& u = other.units_[i];
        unit[i] = unit_index(text[u.facility], text[u.health_area], text[u.district], text[u.id]);
    }
    rows_.reserve(rows_.size() + other.rows_.size());
    for (const Row& r : other.rows_) push(element[r.element], text[r.category], unit[r.unit], text[r.month], r.value);
}

Selection selection(const Indicator& indicator, const Rows& rows, const std::optional<std::string>& element_id) {
    return choose(indicator, rows, FacilityKeys(rows), element_id);
}

// ---- Series ----------------------------------------------------------------

namespace {
std::optional<double> lookup(const base::OrderedMap<double>& map, std::string_view key) {
    const double* v = map.find(key);
    return v ? std::optional<double>(*v) : std::nullopt;
}

std::vector<std::string> folded_order(const base::OrderedMap<double>& map) {
    std::vector<std::pair<std::string, std::string>> keyed;
    for (const auto& [name, value] : map) keyed.emplace_back(base::casefold(name), name);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto& [folded, name] : keyed) out.push_back(std::move(name));
    return out;
}
}  // namespace

std::optional<double> total_value(registry::TotalValue rule, const base::OrderedMap<double>& values) {
    if (values.empty()) return std::nullopt;
    double value = rule == registry::TotalValue::sum ? 0.0 : values.begin()->second;
    for (const auto& [name, v] : values) value = fold(rule, value, v);
    return value;
}

std::optional<double> period_value(registry::PeriodValue rule, const base::OrderedMap<double>& months) {
    if (months.empty()) return std::nullopt;
    auto it = months.begin();
    std::string_view latest = it->first;
    double value = it->second;
    for (++it; it != months.end(); ++it) {
        const auto& [month, v] = *it;
        switch (rule) {
            case registry::PeriodValue::sum: value += v; break;
            case registry::PeriodValue::max: value = std::max(value, v); break;
            case registry::PeriodValue::min: value = std::min(value, v); break;
            case registry::PeriodValue::last:
                if (month > latest) {
                    latest = month;
                    value = v;
                }
                break;
        }
    }
    return value;
}

std::optional<double> Series::total() const { return total_value(indicator.total_value, by_facility); }

std::optional<double> Series::facility(std::string_view name) const { return lookup(by_facility, name); }
std::optional<double> Series::area(std::string_view name) const { return lookup(by_area, name); }
std::optional<double> Series::district(std::string_view name) const { return lookup(by_district, name); }
std::optional<double> Series::month(std::string_view m) const { return lookup(by_month, m); }

std::optional<double> Series::facility_month(std::string_view facility_name, std::string_view m) const {
    const auto* months = facility_months.find(facility_name);
    return months ? lookup(*months, m) : std::nullopt;
}


std::vector<std::string> Series::facility_names() const { return folded_order(by_facility); }
std::vector<std::string> Series::area_names() const { return folded_order(by_area); }

// ---- Reading the store -----------------------------------------------------

namespace {

using base::TextMap;

std::optional<std::string> optional_column(store::Statement& st, int column) {
    return st.is_null(column) ? std::nullopt : std::optional<std::string>(st.text(column));
}

// The month range the store holds (from the month index: two seeks).
std::pair<std::optional<std::string>, std::optional<std::string>> month_range(Connection& conn) {
    store::Statement st = conn.prepare(
        "SELECT (SELECT month FROM data_value WHERE month IS NOT NULL ORDER BY month LIMIT 1), "
        "(SELECT month FROM data_value WHERE month IS NOT NULL ORDER BY month DESC LIMIT 1)");
    st.step();
    return {optional_column(st, 0), optional_column(st, 1)};
}

int month_number(std::string_view yyyymm) {
    const int n = six_digits(yyyymm);
    return n < 0 ? -1 : (n / 100) * 12 + (n % 100 - 1);
}

// The share of the stored months that the asked months cover, counted over
// the calendar span from the first stored month to the last.
double month_share(Connection& conn, const std::vector<std::string>& asked) {
    const auto [first, last] = month_range(conn);
    if (!first || !last) return 0.0;
    const int lo = month_number(*first), hi = month_number(*last);
    if (lo < 0 || hi < lo) return 1.0;
    int inside = 0;
    for (const std::string& m : asked) {
        const int n = month_number(m);
        if (n >= lo && n <= hi) ++inside;
    }
    return static_cast<double>(inside) / (hi - lo + 1);
}

// Costs of the two ways into data_value, per stored value, relative to a
// value passed over along the primary key (measured with bench/indicators
// on the sample region). The key leads with element_id: an element's values
// lie together, every month of them, so reading by element passes over the
// months not asked for as well. The month index (month, orgunit_id, then
// the key) holds the element id, so entries of other elements are passed
// over in the index alone; but each value kept then costs a look-up into
// the table at a page of its own, about 25 times a value passed over, and
// the rows must be sorted into key order. The index pays only for a month
// or two of a store that holds years.
constexpr double INDEX_ENTRY_COST = 0.5;
constexpr double LOOKUP_COST = 25.0;

// `element_share`: the share of the catalogue's elements to read;
// `months`: the share of the stored months asked for.
detail::Access cheaper_access(double element_share, double months) {
    const double by_element = element_share;
    const double by_month = months * (INDEX_ENTRY_COST + LOOKUP_COST * element_share);
    return by_month < by_element ? detail::Access::by_month : detail::Access::by_element;
}

// Which of some indicators read elements of a given name. Indicators the
// registry holds are answered from its classification, memoised per
// element name for the life of the process; an indicator a caller made
// (or a copy whose patterns are not the registry's) is asked itself.
class Readers {
public:
    explicit Readers(const std::vector<const Indicator*>& indicators) {
        const std::vector<registry::IndexEntry>* index = nullptr;
        try {
            index = &registry::index();
        } catch (const std::exception&) {
            // Definitions that do not load: every indicator answers itself.
        }
        TextMap<const Indicator*> held;
        if (index) {
            for (const auto& entry : *index) held.emplace(entry.qualified, entry.indicator);
        }
        for (const Indicator* ind : indicators) {
            std::string qualified = ind->programme + "." + ind->key;
            auto it = held.find(qualified);
            if (it != held.end() && it->second->pattern == ind->pattern && it->second->exclude == ind->exclude) {
                registered_.emplace(std::move(qualified), ind);
            } else {
                own_.push_back(ind);
            }
        }
    }

    std::vector<const Indicator*> of(std::string_view element_name) const {
        std::vector<const Indicator*> out;
        if (!registered_.empty()) {
            for (const std::string& qualified : registry::classify(element_name)) {
                if (auto it = registered_.find(qualified); it != registered_.end()) out.push_back(it->second);
            }
        }
        for (const Indicator* ind : own_) {
            if (ind->matches(element_name)) out.push_back(ind);
        }
        return out;
    }

private:
    TextMap<const Indicator*> registered_;
    std::vector<const Indicator*> own_;
};

// Bound parameters per statement: well inside SQLite's smallest limit.
constexpr std::size_t IDS_PER_STATEMENT = 500;

}  // namespace

Rows detail::read_values(Connection& conn, std::span<const std::string> months,
                         const std::optional<std::string>& district, const std::vector<const Indicator*>* readers,
                         Access access, Part part) {
    Rows rows;
    if (months.empty()) return rows;
    const bool one_district = !whole_region(district);

    // The catalogues, joined in memory: a join per value row in the query
    // costs more than reading the values themselves.
    TextMap<std::optional<std::string>> element_names;
    std::vector<std::string> ids;  // the elements to read; none: every catalogued one
    // With indicators given, the ones that read each element: a row of a
    // combination none of them counts is left out.
    TextMap<std::vector<const Indicator*>> readers_of;
    std::size_t catalogued = 0;
    {
        std::optional<Readers> wanted;
        if (readers) wanted.emplace(*readers);
        store::Statement st = conn.prepare("SELECT id, name FROM element");
        while (st.step()) {
            ++catalogued;
            std::optional<std::string> name = optional_column(st, 1);
            if (wanted) {
                // An element without a name is never read by an indicator.
                if (!name) continue;
                std::vector<const Indicator*> reading = wanted->of(*name);
                if (reading.empty()) continue;
                ids.push_back(st.text(0));
                readers_of.insert_or_assign(st.text(0), std::move(reading));
            }
            element_names.insert_or_assign(st.text(0), std::move(name));
        }
    }
    if (readers && ids.empty()) return rows;
    std::sort(ids.begin(), ids.end());
    const std::size_t wanted_count = ids.size();
    if (readers && part.count > 1) {
        const std::size_t first = ids.size() * part.index / part.count, last = ids.size() * (part.index + 1) / part.count;
        ids = std::vector<std::string>(ids.begin() + static_cast<std::ptrdiff_t>(first),
                                       ids.begin() + static_cast<std::ptrdiff_t>(last));
        if (ids.empty()) return rows;
    }

    TextMap<std::uint32_t> categories;
    {
        store::Statement st = conn.prepare("SELECT id, name FROM combo");
        while (st.step()) categories.insert_or_assign(st.text(0), rows.intern(optional_column(st, 1)));
    }
    TextMap<std::uint32_t> units;
    {
        store::Statement st = conn.prepare("SELECT id, name, health_area, district FROM orgunit ORDER BY id");
        while (st.step()) {
            auto d = optional_column(st, 3);
            if (one_district && d != *district) continue;
            units.insert_or_assign(st.text(0), rows.unit_index(rows.intern(optional_column(st, 1)),
                                                               rows.intern(optional_column(st, 2)),
                                                               rows.intern(d), rows.intern(st.text_view(0))));
        }
    }

    std::vector<std::string> asked(months.begin(), months.end());
    std::sort(asked.begin(), asked.end());
    asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
    if (access == Access::automatic) {
        const double share = readers ? static_cast<double>(wanted_count) / static_cast<double>(catalogued) : 1.0;
        access = cheaper_access(share, month_share(conn, asked));
    }
    const bool by_month = access == Access::by_month;

    // Each statement reads its elements in key order (element, org unit,
    // period, combination), whichever way it goes into the table: the
    // same rows always come in the same order, so the same series follow
    // from a reading of every element and from one of a few.
    auto statement = [&](std::size_t id_count) {
        std::string sql = "SELECT v.element_id, v.combo_id, v.orgunit_id, v.month, v.value FROM data_value v ";
        sql += by_month ? "INDEXED BY data_value_month_value WHERE v.month IN (" : "WHERE +v.month BETWEEN ? AND ? AND (";
        if (by_month) {
            for (std::size_t i = 0; i < asked.size(); ++i) sql += i ? ",?" : "?";
            sql += ") AND (";
        }
        if (readers) {
            sql += "v.element_id IN (";
            for (std::size_t i = 0; i < id_count; ++i) sql += i ? ",?" : "?";
            sql += ")";
        } else {
            sql += "v.element_id IN (SELECT id FROM element)";
        }
        sql += ")";
        if (one_district) sql += " AND v.orgunit_id IN (SELECT id FROM orgunit WHERE district = ?)";
        sql += " ORDER BY v.element_id, v.orgunit_id, v.period, v.combo_id";
        return conn.prepare(sql);
    };

    // Each id is looked up once; consecutive rows mostly repeat the element
    // and the org unit, so the last one of each is kept at hand.
    constexpr std::uint32_t MISSING = static_cast<std::uint32_t>(-1);
    TextMap<std::uint32_t> elements_seen;
    std::string last_unit, last_element;
    std::uint32_t last_element_index = MISSING;
    std::uint32_t last_unit_index = MISSING;
    bool have_element = false, have_unit = false;
    // The months met so far, with their text number (ABSENT: not asked):
    // a slot per six-digit month of the range asked, a list for any other.
    std::vector<std::pair<std::string, std::uint32_t>> months_seen;
    const base::TextSet asked_set(asked.begin(), asked.end());
    const int first_asked = six_digits(asked.front()), last_asked = six_digits(asked.back());
    std::vector<std::uint32_t> month_slots;
    if (first_asked >= 0 && last_asked >= first_asked && last_asked - first_asked < 100000) {
        month_slots.assign(static_cast<std::size_t>(last_asked - first_asked + 1), MISSING);
    }
    auto month_number_of = [&](std::string_view month) {
        std::uint32_t* slot = nullptr;
        if (!month_slots.empty()) {
            const int n = six_digits(month);
            if (n >= first_asked && n <= last_asked) slot = &month_slots[static_cast<std::size_t>(n - first_asked)];
        }
        if (slot && *slot != MISSING) return *slot;
        std::uint32_t number = MISSING;
        for (const auto& [text, held] : months_seen) {
            if (text == month) {
                number = held;
                break;
            }
        }
        if (number == MISSING) {
            number = asked_set.contains(month) ? rows.intern(month) : ABSENT;
            months_seen.emplace_back(std::string(month), number);
        }
        if (slot) *slot = number;
        return number;
    };
    // The combinations of the element being read, in the order met, each
    // with its category and whether an indicator reading the element
    // counts it. An element's rows go through the same few combinations
    // in the same order for every unit and period, so the one after the
    // last found is looked at first.
    struct Combination {
        std::string id;
        std::uint32_t category;
        bool counted;
    };
    std::vector<Combination> combinations;
    std::size_t last_combination = 0;
    const std::vector<const Indicator*>* element_readers = nullptr;
    auto combination_of = [&](std::string_view combo_id) -> const Combination& {
        const std::size_t n = combinations.size();
        for (std::size_t k = 1; k <= n; ++k) {
            const std::size_t at = (last_combination + k) % n;
            if (combinations[at].id == combo_id) return combinations[last_combination = at];
        }
        auto named = categories.find(combo_id);
        const std::uint32_t category = named == categories.end() ? ABSENT : named->second;
        const std::optional<std::string_view> name =
            category == ABSENT ? std::nullopt : std::optional<std::string_view>(rows.text(category));
        const bool counted = !element_readers || std::any_of(element_readers->begin(), element_readers->end(),
                                                             [&](const Indicator* ind) { return ind->accepts_category(name); });
        combinations.push_back({std::string(combo_id), category, counted});
        last_combination = n;
        return combinations.back();
    };

    auto read = [&](store::Statement& st) {
        sqlite3_stmt* h = st.handle();
        while (st.step()) {
            // The store keeps no row without a number; a NULL would be a
            // blank and is never read as 0.
            sqlite3_value* value = sqlite3_column_value(h, 4);
            if (sqlite3_value_type(value) == SQLITE_NULL) continue;
            const auto month = column_text(h, 3);
            if (!month) continue;
            const std::uint32_t month_text = month_number_of(*month);
            if (month_text == ABSENT) continue;  // inside the range, not asked for

            const std::string_view unit_id = key_text(h, 2);
            if (!have_unit || unit_id != last_unit) {
                auto it = units.find(unit_id);
                last_unit.assign(unit_id);
                last_unit_index = it == units.end() ? MISSING : it->second;
                have_unit = true;
            }
            if (last_unit_index == MISSING) continue;  // not in the tree (or another district)

            const std::string_view element_id = key_text(h, 0);
            if (!have_element || element_id != last_element) {
                if (auto it = elements_seen.find(element_id); it != elements_seen.end()) {
                    last_element_index = it->second;
                } else {
                    auto named = element_names.find(element_id);
                    last_element_index = named == element_names.end()
                                             ? MISSING
                                             : rows.element_index(rows.intern(element_id), rows.intern(named->second));
                    elements_seen.emplace(std::string(element_id), last_element_index);
                }
                last_element.assign(element_id);
                have_element = true;
                combinations.clear();
                if (readers && last_element_index != MISSING) element_readers = &readers_of.find(element_id)->second;
            }
            const std::uint32_t element = last_element_index;
            if (element == MISSING) continue;  // not in the element catalogue

            const Combination& combination = combination_of(key_text(h, 1));
            if (!combination.counted) continue;  // no indicator reading the element counts it
            rows.push(element, combination.category, last_unit_index, month_text, sqlite3_value_double(value));
        }
    };

    // Without a list, one statement reads every catalogued element; with
    // one, the ids are bound, a few hundred per statement, in ascending runs.
    const std::size_t chunks = readers ? (ids.size() + IDS_PER_STATEMENT - 1) / IDS_PER_STATEMENT : 1;
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        const std::size_t begin = chunk * IDS_PER_STATEMENT;
        const std::size_t count = readers ? std::min(IDS_PER_STATEMENT, ids.size() - begin) : 0;
        store::Statement st = statement(count);
        int position = 1;
        if (by_month) {
            for (const auto& m : asked) st.bind(position++, m);
        } else {
            st.bind(position++, asked.front());
            st.bind(position++, asked.back());
        }
        for (std::size_t i = 0; i < count; ++i) st.bind(position++, ids[begin + i]);
        if (one_district) st.bind(position, *district);
        read(st);
    }
    return rows;
}

Rows rows_for(Connection& conn, std::span<const std::string> months, const std::optional<std::string>& district) {
    return detail::read_values(conn, months, district, nullptr, detail::Access::automatic);
}

Rows rows_read_by(Connection& conn, const std::vector<const Indicator*>& indicators,
                  std::span<const std::string> months, const std::optional<std::string>& district) {
    return detail::read_values(conn, months, district, &indicators, detail::Access::automatic);
}

Rows rows_read_by_halves(Connection& conn, const std::vector<const Indicator*>& indicators,
                         std::span<const std::string> months, const std::optional<std::string>& district) {
    // The store's file (none for a store in memory). A connection inside a
    // transaction reads alone: another would not see what it has written.
    const char* file = conn.handle() ? sqlite3_db_filename(conn.handle(), "main") : nullptr;
    if (!file || !*file || conn.in_transaction()) return rows_read_by(conn, indicators, months, district);
    const std::filesystem::path path = base::path_from(file);
    Rows second;
    std::exception_ptr failed;
    std::thread worker([&] {
        try {
            Connection own(path);
            own.exec("PRAGMA busy_timeout=10000; PRAGMA cache_size=-16384;");
            second = detail::read_values(own, months, district, &indicators, detail::Access::by_element, {1, 2});
        } catch (...) {
            failed = std::current_exception();
        }
    });
    Rows rows;
    try {
        rows = detail::read_values(conn, months, district, &indicators, detail::Access::by_element, {0, 2});
    } catch (...) {
        worker.join();
        throw;
    }
    worker.join();
    if (failed) std::rethrow_exception(failed);
    rows.append(second);
    return rows;
}

// ---- Building --------------------------------------------------------------

Series build(Connection& conn, const Indicator& indicator, std::span<const std::string> months,
             const std::optional<std::string>& district, const Rows* rows, const std::optional<std::string>& element_id) {
    if (months.empty()) return Series(indicator);
    if (rows) return compute_series(indicator, *rows, FacilityKeys(*rows), element_id);
    const Rows fetched = rows_read_by(conn, {&indicator}, months, district);
    return compute_series(indicator, fetched, FacilityKeys(fetched), element_id);
}

namespace {

// The indicators to build, each with its pin: every one, or with pins only
// the pinned.
std::vector<std::pair<const Indicator*, std::optional<std::string>>> to_build(
    const std::vector<const Indicator*>& indicators, const ElementPins* elements) {
    std::vector<std::pair<const Indicator*, std::optional<std::string>>> wanted;
    for (const Indicator* ind : indicators) {
        if (!elements) {
            wanted.emplace_back(ind, std::nullopt);
        } else {
            auto it = elements->find(ind->key);
            if (it == elements->end() || !it->second || it->second->empty()) continue;
            wanted.emplace_back(ind, *it->second);
        }
    }
    return wanted;
}

base::OrderedMap<Series> build_each(const Rows& rows,
                                    const std::vector<std::pair<const Indicator*, std::optional<std::string>>>& wanted,
                                    std::span<const std::string> months) {
    base::OrderedMap<Series> out;
    const FacilityKeys keys(rows);  // one set of keys for every series of the reading
    for (auto& [ind, pin] : wanted) out.set(ind->key, months.empty() ? Series(*ind) : compute_series(*ind, rows, keys, pin));
    return out;
}

}  // namespace

base::OrderedMap<Series> build_many(Connection& conn, const std::vector<const Indicator*>& indicators,
                                    std::span<const std::string> months, const std::optional<std::string>& district,
                                    const ElementPins* elements) {
    const auto wanted = to_build(indicators, elements);
    std::vector<const Indicator*> readers;
    for (const auto& [ind, pin] : wanted) readers.push_back(ind);
    const Rows rows = months.empty() || readers.empty() ? Rows() : rows_read_by(conn, readers, months, district);
    return build_each(rows, wanted, months);
}

base::OrderedMap<Series> build_many(const Rows& rows, const registry::Programme& programme,
                                    std::span<const std::string> months, const ElementPins* elements) {
    std::vector<const Indicator*> list;
    for (const auto& [key, ind] : programme.indicators) list.push_back(&ind);
    return build_each(rows, to_build(list, elements), months);
}

base::OrderedMap<Series> build_many(Connection& conn, std::span<const Indicator> indicators,
                                    std::span<const std::string> months, const std::optional<std::string>& district,
                                    const ElementPins* elements) {
    std::vector<const Indicator*> list;
    for (const Indicator& ind : indicators) list.push_back(&ind);
    return build_many(conn, list, months, district, elements);
}

base::OrderedMap<Series> build_many(Connection& conn, const registry::Programme& programme,
                                    std::span<const std::string> months, const std::optional<std::string>& district,
                                    const ElementPins* elements) {
    std::vector<const Indicator*> list;
    for (const auto& [key, ind] : programme.indicators) list.push_back(&ind);
    return build_many(conn, list, months, district, elements);
}

std::optional<double> ratio(std::optional<double> numerator, std::optional<double> denominator) {
    if (!numerator || !denominator || *denominator == 0.0) return std::nullopt;
    return *numerator / *denominator;
}

std::optional<double> coverage(std::optional<double> numerator, std::optional<double> target) {
    auto r = ratio(numerator, target);
    return r ? std::optional<double>(*r * 100.0) : std::nullopt;
}

}  // namespace corvane::core::indicators::compute
