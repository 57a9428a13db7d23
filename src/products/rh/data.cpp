#include "products/rh/data.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "base/error.hpp"
#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/reference.hpp"
#include "core/dhis2/reference_probe.hpp"
#include "core/indicators/compute.hpp"
#include "core/indicators/registry.hpp"
#include "core/periods.hpp"
#include "core/store/db.hpp"

namespace corvane::products::rh::data {

using base::ValueError;
using Json = variables::Json;
namespace compute = core::indicators::compute;
namespace registry = core::indicators::registry;

// ---- Dataset -----------------------------------------------------------------

const Unit& Dataset::unit(std::string_view name) const {
    for (const auto& u : units) {
        if (u.name == name) return u;
    }
    throw std::out_of_range("no facility '" + std::string(name) + "' in the review");
}

MonthValues Dataset::period_values(std::string_view name) const {
    MonthValues out;
    const MonthValues* held = values.find(name);
    for (const auto& m : months) {
        auto it = held ? held->find(m) : MonthValues::const_iterator();
        out.emplace(m, held && it != held->end() ? it->second : Values(layout));
    }
    return out;
}

MonthValues Dataset::history_values(std::string_view name) const {
    MonthValues out;
    const MonthValues* held = values.find(name);
    if (held == nullptr) return out;
    for (const auto& m : history_months) {
        if (auto it = held->find(m); it != held->end()) out.emplace(m, it->second);
    }
    return out;
}

std::vector<Values> Dataset::window_list(std::span<const std::string> list, std::string_view name) const {
    std::vector<Values> out;
    out.reserve(list.size());
    const MonthValues* held = values.find(name);
    for (const auto& m : list) {
        auto it = held ? held->find(m) : MonthValues::const_iterator();
        out.push_back(held && it != held->end() ? it->second : Values(layout));
    }
    return out;
}

// ---- month arithmetic -----------------------------------------------------------

std::string shift(std::string_view month, int steps) { return core::periods::shift_month(month, steps); }

std::vector<std::string> before(std::string_view month, int count) {
    std::vector<std::string> out;
    for (int k = count; k >= 1; --k) out.push_back(shift(month, -k));
    return out;
}

// ---- facilities ---------------------------------------------------------------

namespace {

const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool listed(const Json* list, std::string_view name, std::string_view id) {
    if (list == nullptr || !list->is_array()) return false;
    for (const auto& entry : *list) {
        if (entry.is_string() && (entry.get_ref<const std::string&>() == name || entry.get_ref<const std::string&>() == id)) {
            return true;
        }
    }
    return false;
}

// A pattern setting, or none when absent, null or empty.
std::optional<base::Regex> pattern(const Json* value, const char* key) {
    if (value == nullptr || value->is_null()) return std::nullopt;
    if (!value->is_string()) throw ValueError(std::string("surgery.") + key + " must be a regular expression");
    const auto& text = value->get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    return base::Regex(text);
}

}  // namespace

bool surgical(std::string_view name, std::string_view unit_id, const Rules& rules) {
    const Json* block = member(rules.config(), "surgery");
    static const Json empty = Json::object();
    const Json& config = block ? *block : empty;
    if (listed(member(config, "exclude"), name, unit_id)) return false;
    if (listed(member(config, "include"), name, unit_id)) return true;

    std::vector<std::string> groups;
    auto category = pattern(member(config, "category_regex"), "category_regex");
    auto group = pattern(member(config, "group_regex"), "group_regex");
    if (category || group) {
        auto all = core::dhis2::reference_probe::facility_groups();
        if (auto it = all.find(std::string(unit_id)); it != all.end()) groups = it->second;
    }
    if (category && !groups.empty()) {
        for (const auto& g : groups) {
            auto m = category->search(g);
            if (!m) continue;
            auto captured = m->group(1);
            long long number = 0;
            std::string text = captured ? base::strip(*captured) : "";
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
            if (!captured || text.empty() || ec != std::errc() || end != text.data() + text.size()) {
                throw ValueError("surgery.category_regex found no whole number in the group '" + g + "'");
            }
            const Json* cats = member(config, "surgical_categories");
            if (cats && cats->is_array()) {
                for (const auto& c : *cats) {
                    if (c.is_number_integer() && c.get<long long>() == number) return true;
                    if (c.is_number_float() && c.get<double>() == static_cast<double>(number)) return true;
                }
            }
            return false;
        }
    }
    if (group) {
        for (const auto& g : groups) {
            if (group->contains(g)) return true;
        }
    }
    if (auto by_name = pattern(member(config, "name_regex"), "name_regex")) return by_name->contains(name);
    return false;
}

std::vector<Unit> list_units(core::store::Connection& conn, std::string_view scope, const Rules& rules) {
    const bool region = base::to_upper(scope) == "REGION";
    auto st = conn.prepare(region ? "SELECT id, name, district, health_area FROM orgunit WHERE level = ? AND district IS NOT NULL"
                                  : "SELECT id, name, district, health_area FROM orgunit WHERE level = ? AND district = ?");
    st.bind(1, core::dhis2::reference::LEVEL_FACILITY);
    if (!region) st.bind(2, scope);
    std::vector<Unit> out;
    while (st.step()) {
        Unit u;
        u.id = st.text(0);
        u.name = st.text(1);
        u.district = st.optional_text(2);
        u.health_area = st.optional_text(3);
        out.push_back(std::move(u));
    }
    // Patterns are compiled per facility; the probe's group map is kept in
    // memory after its first read.
    for (auto& u : out) u.surgery = surgical(u.name, u.id, rules);
    return out;
}

// ---- rates --------------------------------------------------------------------

std::map<std::string, RateMap> read_rates(core::store::Connection& conn, std::span<const std::string> unit_ids,
                                          std::span<const std::string> months) {
    std::map<std::string, RateMap> out;
    if (unit_ids.empty() || months.empty()) return out;
    constexpr std::size_t CHUNK = 400;
    static constexpr std::array<std::string_view, 3> METRICS = {"EXPECTED_REPORTS", "ACTUAL_REPORTS",
                                                                "ACTUAL_REPORTS_ON_TIME"};
    auto marks = [](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += i ? ",?" : "?";
        return s;
    };
    const auto& datasets = core::dhis2::reference::RMA_DATASETS;
    for (std::size_t start = 0; start < unit_ids.size(); start += CHUNK) {
        auto slice = unit_ids.subspan(start, std::min(CHUNK, unit_ids.size() - start));
        std::string sql = "SELECT orgunit_id, period, metric, value FROM reporting_rate WHERE dataset_id IN (" +
                          marks(datasets.size()) + ") AND metric IN (" + marks(METRICS.size()) + ") AND period IN (" +
                          marks(months.size()) + ") AND orgunit_id IN (" + marks(slice.size()) + ")";
        auto st = conn.prepare(sql);
        int p = 1;
        for (auto d : datasets) st.bind(p++, d);
        for (auto m : METRICS) st.bind(p++, m);
        for (const auto& m : months) st.bind(p++, m);
        for (const auto& id : slice) st.bind(p++, id);
        while (st.step()) {
            auto& cell = out[st.text(0)][st.text(1)];
            std::string_view metric = st.text_view(2);
            double value = st.real(3);
            double* slot = metric == METRICS[0] ? &cell.expected : metric == METRICS[1] ? &cell.actual : &cell.on_time;
            *slot = (is_blank(*slot) ? 0.0 : *slot) + value;
        }
    }
    return out;
}

// ---- values -------------------------------------------------------------------

double compose(std::span<const double> parts, std::span<const double> fallback) {
    for (auto lines : {parts, fallback}) {
        double sum = BLANK;
        for (double x : lines) {
            if (is_blank(x)) continue;
            sum = is_blank(sum) ? x : sum + x;
        }
        if (!is_blank(sum)) return sum;
    }
    return BLANK;
}

void fill_submitted_zeros(Dataset& dataset, const Rules& rules, const NameSet& names) {
    std::vector<std::pair<std::string, int>> kept;
    for (const auto& name : names) {
        if (rules.is_mapped(name)) kept.emplace_back(name, rules.layout()->position(name));
    }
    if (kept.empty()) return;
    for (const auto& unit : dataset.units) {
        MonthValues* held = dataset.values.find(unit.name);
        if (held == nullptr) continue;
        const RateMap* rates = dataset.rates.find(unit.name);
        for (auto& [month, cells] : *held) {
            double received = 0.0;
            if (rates) {
                if (auto it = rates->find(month); it != rates->end() && !is_blank(it->second.actual)) {
                    received = it->second.actual;
                }
            }
            if (received == 0) continue;
            for (const auto& [name, position] : kept) {
                if (!is_blank(cells.at(static_cast<std::size_t>(position)))) continue;
                cells.set_at(static_cast<std::size_t>(position), 0.0);
                dataset.zero_filled.emplace(unit.name, month, name);
            }
        }
    }
}

NameSet zero_not_stored(const Dataset& dataset, const Rules& rules) {
    NameSet out;
    auto flagged = core::dhis2::reference_probe::zero_not_significant();
    if (!flagged || flagged->empty()) return out;
    for (const auto& name : rules.mapped()) {
        const auto& var = rules.variables().at(name);
        std::vector<std::string> ids;
        for (const auto& key : var.parts) {
            const ElementRead* read = dataset.elements.find(key);
            if (read && read->first && !read->first->empty()) ids.push_back(*read->first);
        }
        if (ids.empty()) continue;
        bool all = std::all_of(ids.begin(), ids.end(), [&](const std::string& id) { return flagged->count(id) > 0; });
        if (all) out.insert(name);
    }
    return out;
}

namespace {

// The kept facilities' keys: the name, made unique only where two share it.
void unique_keys(std::vector<Unit>& units, bool region) {
    std::map<std::string, int> count;
    for (const auto& u : units) ++count[u.name];
    std::map<std::string, int> second;
    std::vector<std::string> keys(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto& u = units[i];
        if (count[u.name] < 2) {
            keys[i] = u.name;
            continue;
        }
        const auto& where = region ? u.district : u.health_area;
        keys[i] = u.name + " (" + where.value_or("") + ")";
        ++second[keys[i]];
    }
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (count[units[i].name] >= 2 && (second[keys[i]] >= 2 || count.count(keys[i]))) {
            keys[i] = units[i].name + " (" + units[i].id + ")";
        }
    }
    for (std::size_t i = 0; i < units.size(); ++i) units[i].name = std::move(keys[i]);
}

std::vector<std::string> sorted_union(std::initializer_list<const std::vector<std::string>*> lists,
                                      const std::vector<std::string>& leave_out = {}) {
    std::set<std::string> all;
    for (const auto* l : lists) all.insert(l->begin(), l->end());
    for (const auto& m : leave_out) all.erase(m);
    return {all.begin(), all.end()};
}

}  // namespace

Dataset load(core::store::Connection& conn, std::string_view scope, std::string_view period, Rules& rules,
             bool context) {
    using variables::Setting;
    // 1. Months and windows.
    Dataset ds;
    ds.scope = std::string(scope);
    ds.period = std::string(period);
    ds.layout = rules.layout();
    ds.months = core::periods::months_for(period);
    const std::string& first = ds.months.front();
    const std::string& last = ds.months.back();
    const int history_count = static_cast<int>(rules.number(Setting::OUTLIER_HISTORY_MONTHS));
    ds.history_months = before(first, history_count);
    const int lag = ds.months.size() == 1 ? static_cast<int>(rules.number(Setting::REVIEW_LAG_MONTHS)) : 0;
    ds.window_months = before(first, lag);
    ds.window_months.insert(ds.window_months.end(), ds.months.begin(), ds.months.end());
    const int silent_count = static_cast<int>(rules.number(Setting::SILENT_MONTHS));
    if (silent_count != 0) {
        ds.silent_months = before(last, silent_count - 1);
        ds.silent_months.push_back(last);
    }
    ds.rate_window = before(last, 11);
    ds.rate_window.push_back(last);
    const std::vector<std::string> others =
        context ? sorted_union({&ds.history_months, &ds.window_months, &ds.silent_months}, ds.months)
                : std::vector<std::string>{};

    // 2. Programme and keys.
    const auto& programme = registry::programme("rh");
    std::set<std::string> key_set;
    const auto mapped = rules.mapped();
    for (const auto& name : mapped) {
        const auto& var = rules.variables().at(name);
        key_set.insert(var.parts.begin(), var.parts.end());
        key_set.insert(var.fallback.begin(), var.fallback.end());
    }
    std::vector<const registry::Indicator*> indicators;
    for (const auto& key : key_set) {
        const auto* ind = programme.get(key);
        if (ind == nullptr) {
            throw registry::LookupError("Review variable key '" + key + "' is not an indicator of the 'rh' programme.");
        }
        indicators.push_back(ind);
    }
    const bool region = base::to_upper(scope) == "REGION";
    const std::optional<std::string> district = region ? std::nullopt : std::optional<std::string>(scope);

    // 3. Held months.
    ds.months_held = core::store::db::months_held(conn);
    const std::set<std::string> held(ds.months_held.begin(), ds.months_held.end());
    std::vector<std::string> period_held, other_held;
    for (const auto& m : ds.months) {
        if (held.count(m)) period_held.push_back(m);
    }
    for (const auto& m : others) {
        if (held.count(m)) other_held.push_back(m);
    }

    // 4-6. The period, pinning, the months outside.
    base::OrderedMap<compute::Series> in_period, beyond;
    if (!period_held.empty()) in_period = compute::build_many(conn, indicators, period_held, district);
    compute::ElementPins pinned;
    for (const auto& [key, series] : in_period) {
        if (series.reported()) pinned[key] = series.element_id;
    }
    if (!other_held.empty()) {
        if (!pinned.empty()) beyond = compute::build_many(conn, indicators, other_held, district, &pinned);
        std::vector<const registry::Indicator*> loose;
        for (const auto* ind : indicators) {
            if (!pinned.count(ind->key)) loose.push_back(ind);
        }
        if (!loose.empty()) {
            for (auto& [key, series] : compute::build_many(conn, loose, other_held, district)) beyond.set(key, series);
        }
    }

    // 7. Facilities and rates.
    std::vector<Unit> listed_units = list_units(conn, scope, rules);
    std::vector<std::string> ids;
    ids.reserve(listed_units.size());
    for (const auto& u : listed_units) ids.push_back(u.id);
    const auto rate_months = sorted_union({&ds.months, &ds.rate_window});
    auto rates = read_rates(conn, ids, rate_months);

    // 8. The facilities kept: expected in a period month, or read in one.
    std::vector<Unit> kept;
    for (auto& u : listed_units) {
        bool expected = false;
        if (auto it = rates.find(u.id); it != rates.end()) {
            for (const auto& m : ds.months) {
                auto cell = it->second.find(m);
                if (cell != it->second.end() && !is_blank(cell->second.expected) && cell->second.expected > 0) {
                    expected = true;
                    break;
                }
            }
        }
        bool reported = false;
        for (const auto& [key, series] : in_period) {
            if (series.unit_months.contains(u.id)) {
                reported = true;
                break;
            }
        }
        if (expected || reported) kept.push_back(std::move(u));
    }
    {
        std::vector<std::pair<std::pair<std::string, std::string>, std::size_t>> order;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            order.push_back({{base::casefold(kept[i].district.value_or("")), base::casefold(kept[i].name)}, i});
        }
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Unit> sorted;
        sorted.reserve(kept.size());
        for (const auto& [k, i] : order) sorted.push_back(std::move(kept[i]));
        kept = std::move(sorted);
    }
    unique_keys(kept, region);

    // 9-11. Values, composed from the series by org-unit id.
    struct Reader {
        int position;
        std::vector<const compute::Series*> period_parts, period_fallback, beyond_parts, beyond_fallback;
    };
    std::vector<Reader> readers;
    for (const auto& [name, var] : rules.variables()) {
        if (!var.mapped()) continue;
        Reader r{rules.layout()->position(name), {}, {}, {}, {}};
        for (const auto& key : var.parts) {
            r.period_parts.push_back(in_period.find(key));
            r.beyond_parts.push_back(beyond.find(key));
        }
        for (const auto& key : var.fallback) {
            r.period_fallback.push_back(in_period.find(key));
            r.beyond_fallback.push_back(beyond.find(key));
        }
        readers.push_back(std::move(r));
    }
    const std::set<std::string> period_set(ds.months.begin(), ds.months.end());
    std::vector<std::string> all_months = ds.months;
    all_months.insert(all_months.end(), others.begin(), others.end());
    std::vector<double> parts, fallback;
    for (const auto& u : kept) {
        MonthValues per_month;
        auto raw = [&](const compute::Series* s, const std::string& month) {
            if (s == nullptr) return BLANK;
            auto v = s->unit_month(u.id, month);
            return v ? *v : BLANK;
        };
        for (const auto& month : all_months) {
            const bool in = period_set.count(month) > 0;
            Values row(ds.layout);
            for (const auto& r : readers) {
                parts.clear();
                fallback.clear();
                for (const auto* s : in ? r.period_parts : r.beyond_parts) parts.push_back(raw(s, month));
                for (const auto* s : in ? r.period_fallback : r.beyond_fallback) fallback.push_back(raw(s, month));
                row.set_at(static_cast<std::size_t>(r.position), compose(parts, fallback));
            }
            per_month.emplace(month, std::move(row));
        }
        ds.values.set(u.name, std::move(per_month));
    }

    // 12. The dataset.
    for (const auto& u : kept) {
        auto it = rates.find(u.id);
        ds.rates.set(u.name, it == rates.end() ? RateMap{} : it->second);
    }
    ds.units = std::move(kept);
    for (const auto& [key, series] : in_period) ds.elements.set(key, {series.element_id, series.element_name});

    // 13. Blank policy.
    const Json* policy = member(rules.config(), "blank_policy");
    const std::string policy_text = policy && policy->is_string() ? policy->get<std::string>() : "";
    if (policy_text == "submitted_form_zero") {
        NameSet names;
        if (const Json* list = member(rules.config(), "zero_not_stored_variables"); list && list->is_array()) {
            for (const auto& n : *list) {
                if (n.is_string()) names.insert(n.get<std::string>());
            }
        }
        fill_submitted_zeros(ds, rules, names);
    } else if (policy_text == "reference_zero") {
        fill_submitted_zeros(ds, rules, zero_not_stored(ds, rules));
    }

    // 14. Lines nobody reported in the period.
    NameSet absent, unused;
    for (const auto& name : mapped) {
        const int position = rules.layout()->position(name);
        bool any = false;
        for (const auto& [key, per_month] : ds.values) {
            for (const auto& m : ds.months) {
                if (!is_blank(per_month.at(m).at(static_cast<std::size_t>(position)))) {
                    any = true;
                    break;
                }
            }
            if (any) break;
        }
        if (any) continue;
        unused.insert(name);
        if (rules.variables().at(name).required) absent.insert(name);
    }
    ds.absent_from_form = absent;
    rules.set_absent_from_form(std::move(absent));
    rules.set_unused(std::move(unused));
    return ds;
}

// ---- readiness ----------------------------------------------------------------

const std::vector<ReadinessGroup>& READINESS_GROUPS() {
    static const std::vector<ReadinessGroup> groups = {
        {"anc", {"ANC1", "ANC4", "LLIN_DISTRIBUTED"}},
        {"deliveries", {"AMTSL"}},
        {"postnatal", {"EBF_COUNSEL_48H", "PNC_6_10_DAYS"}},
        {"family_planning", {"FP_VISITS", "FP_NEW_ACCEPTORS"}},
        {"weekly_notifications", {"MAT_DEATHS_NOTIFIED"}},
        {"cross_checks", {"ANC1_FIRST_TRIMESTER", "BP_HIGH", "PREMATURE", "FP_POSTPARTUM_WOMEN", "ABORTIONS",
                          "AMTSL_CARBETOCIN"}},
    };
    return groups;
}

bool period_only(std::string_view group) { return group == "cross_checks"; }

std::vector<ReadinessRow> readiness(const Dataset& dataset, const Rules& rules) {
    std::vector<ReadinessRow> out;
    const auto look_back = sorted_union({&dataset.history_months, &dataset.months});
    for (const auto& g : READINESS_GROUPS()) {
        std::vector<int> positions;
        for (auto v : g.variables) {
            if (rules.is_mapped(v)) positions.push_back(rules.layout()->position(v));
        }
        if (positions.empty()) continue;
        const auto& examined = period_only(g.group) ? dataset.months : look_back;
        ReadinessRow row{std::string(g.group), {}, static_cast<int>(examined.size())};
        for (const auto& m : examined) {
            bool held = false;
            for (const auto& u : dataset.units) {
                const MonthValues* per_month = dataset.values.find(u.name);
                if (per_month == nullptr) continue;
                auto it = per_month->find(m);
                if (it == per_month->end()) continue;
                for (int p : positions) {
                    auto position = static_cast<std::size_t>(p);
                    if (position < it->second.size() && !is_blank(it->second.at(position))) {
                        held = true;
                        break;
                    }
                }
                if (held) break;
            }
            if (!held) row.missing.push_back(m);
        }
        if (!row.missing.empty()) out.push_back(std::move(row));
    }
    bool any_rate = false;
    for (const auto& u : dataset.units) {
        const RateMap* rates = dataset.rates.find(u.name);
        if (rates == nullptr) continue;
        for (const auto& m : dataset.months) {
            if (rates->count(m)) {
                any_rate = true;
                break;
            }
        }
        if (any_rate) break;
    }
    if (!any_rate) out.push_back({"reporting_rates", dataset.months, static_cast<int>(dataset.months.size())});
    return out;
}

std::vector<std::string> fetch_periods(std::vector<std::string> months) {
    std::sort(months.begin(), months.end());
    std::vector<std::string> years;
    for (const auto& m : months) {
        std::string y = m.substr(0, 4);
        if (years.empty() || years.back() != y) years.push_back(y);
    }
    std::vector<std::string> out;
    for (const auto& y : years) {
        std::vector<std::string> wanted;
        for (const auto& m : months) {
            if (m.compare(0, 4, y) == 0) wanted.push_back(m);
        }
        std::vector<std::string> candidates;
        if (wanted.size() == 1) candidates.push_back(wanted.front());
        for (const char* q : {"Q1", "Q2", "Q3", "Q4", "S1", "S2"}) candidates.push_back(y + q);
        candidates.push_back(y);
        for (const auto& c : candidates) {
            auto covered = core::periods::months_for(c);
            std::set<std::string> set(covered.begin(), covered.end());
            if (std::all_of(wanted.begin(), wanted.end(), [&](const std::string& m) { return set.count(m) > 0; })) {
                out.push_back(c);
                break;
            }
        }
    }
    return out;
}

}  // namespace corvane::products::rh::data
