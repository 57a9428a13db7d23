/*
 * Reads a district's or the region's facilities out of the SQLite store for one review period and
 * builds the Dataset that the rest of the review works on. The load function drives it: it derives
 * the months, reads figures and report counts, keeps the facilities that were expected or
 * reported, composes each variable from its indicators and then applies the blank policy. The
 * store is read by org-unit id, but the Dataset is keyed by a facility name made unique, so the
 * rows are joined by id before they are stored under that name. A blank means that nothing was
 * reported and is kept apart from zero throughout. The order of the steps matters: zeros are
 * filled in only once values, rates and elements are set, and lines without a figure are looked
 * for after that. The readiness check then works on a finished Dataset, while fetch_periods needs
 * nothing but a list of months.
 */
#include "products/rh/data.hpp"

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <sqlite3.h>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/regex.hpp"
#include "base/text_hash.hpp"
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
    // The name is the key that unique_keys gave, so it may carry a suffix in brackets. The
    // reference points into the units vector and is good only while that vector is left unchanged.
    for (const auto& u : units) {
        if (u.name == name) return u;
    }
    throw std::out_of_range("no facility '" + std::string(name) + "' in the review");
}

MonthValues Dataset::period_values(std::string_view name) const {
    // Each month of the period gets an entry: where nothing is held, a fresh row of the layout
    // stands in, so callers can walk the period without testing for gaps.
    MonthValues out;
    const MonthValues* held = values.find(name);
    for (const auto& m : months) {
        // The default iterator is never compared, as held is tested before it in the condition
        // below.
        auto it = held ? held->find(m) : MonthValues::const_iterator();
        out.emplace(m, held && it != held->end() ? it->second : Values(layout));
    }
    return out;
}

MonthValues Dataset::history_values(std::string_view name) const {
    // Unlike period_values, months that are not held are left out, so the result can be shorter
    // than history_months or empty.
    MonthValues out;
    const MonthValues* held = values.find(name);
    if (held == nullptr) return out;
    for (const auto& m : history_months) {
        if (auto it = held->find(m); it != held->end()) out.emplace(m, it->second);
    }
    return out;
}

std::vector<Values> Dataset::window_list(std::span<const std::string> list, std::string_view name) const {
    // The result runs parallel to the list: row i belongs to list[i], with a fresh row where the
    // month is not held.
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

// The months before the given one, oldest first and without that month itself: 202403 with a count
// of 3 gives 202312, 202401 and 202402. A count of zero or less gives an empty list.
std::vector<std::string> before(std::string_view month, int count) {
    std::vector<std::string> out;
    for (int k = count; k >= 1; --k) out.push_back(shift(month, -k));
    return out;
}

// ---- facilities ---------------------------------------------------------------

namespace {

// Returns a pointer into the given object, or null when it is no object or lacks the key, so
// lookups can be chained without throwing. The pointer must not outlive the settings it points
// into.
const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// An entry matches the whole name or the whole id, exactly as written. Entries that are not
// strings are passed over, and a missing list matches nothing.
bool listed(const Json* list, std::string_view name, std::string_view id) {
    if (list == nullptr || !list->is_array()) return false;
    for (const auto& entry : *list) {
        if (entry.is_string() && (entry.get_ref<const std::string&>() == name || entry.get_ref<const std::string&>() == id)) {
            return true;
        }
    }
    return false;
}

// What one listing of facilities compiles and reads once: the settings'
// patterns (each compiled when first needed) and the probe's groups.
struct SurgeryCache {
    // A std::map is needed here: pattern() returns pointers to its entries, and they must stay
    // valid while later patterns are added.
    std::map<std::string, base::Regex, std::less<>> patterns;
    std::optional<std::map<std::string, std::vector<std::string>>> groups;
};

// A pattern setting, or none when absent, null or empty.
const base::Regex* pattern(const Json* value, const char* key, SurgeryCache& cache) {
    if (value == nullptr || value->is_null()) return nullptr;
    if (!value->is_string()) throw ValueError(std::string("surgery.") + key + " must be a regular expression");
    const auto& text = value->get_ref<const std::string&>();
    if (text.empty()) return nullptr;
    auto it = cache.patterns.find(text);
    if (it == cache.patterns.end()) it = cache.patterns.emplace(text, base::Regex(text)).first;
    return &it->second;
}

// The rules are tried in a fixed order and the first that decides wins: the exclude list, the
// include list, the category number, the group pattern and last the name pattern. A facility on
// both lists is therefore not surgical.
bool surgical(std::string_view name, std::string_view unit_id, const Rules& rules, SurgeryCache& cache) {
    const Json* block = member(rules.config(), "surgery");
    static const Json empty = Json::object();
    const Json& config = block ? *block : empty;
    if (listed(member(config, "exclude"), name, unit_id)) return false;
    if (listed(member(config, "include"), name, unit_id)) return true;

    std::vector<std::string> groups;
    const base::Regex* category = pattern(member(config, "category_regex"), "category_regex", cache);
    const base::Regex* group = pattern(member(config, "group_regex"), "group_regex", cache);
    // The probe's groups are needed only by the two group patterns, so with neither set they are
    // not read at all. Once read, they serve each later facility that shares this cache.
    if (category || group) {
        if (!cache.groups) cache.groups = core::dhis2::reference_probe::facility_groups();
        if (auto it = cache.groups->find(std::string(unit_id)); it != cache.groups->end()) groups = it->second;
    }
    if (category && !groups.empty()) {
        // The first group that the category pattern matches settles the answer, even when it is
        // no: the group and name patterns are then not tried. They get their turn only when no
        // group matches.
        for (const auto& g : groups) {
            auto m = category->search(g);
            if (!m) continue;
            auto captured = m->group(1);
            long long number = 0;
            std::string text = captured ? base::strip(*captured) : "";
            // The whole captured text must be a number. A capture of "3" passes, while "3a", an
            // empty capture or a number too large for the type raises the error below, so a badly
            // written pattern does not pass as "not surgical".
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
            if (!captured || text.empty() || ec != std::errc() || end != text.data() + text.size()) {
                throw ValueError("surgery.category_regex found no whole number in the group '" + g + "'");
            }
            const Json* cats = member(config, "surgical_categories");
            if (cats && cats->is_array()) {
                // The settings may write a category as 3 or as 3.0; both match the number 3, while
                // text entries do not.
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
    // Reached when the groups gave no answer, which includes a facility without any group.
    if (const auto* by_name = pattern(member(config, "name_regex"), "name_regex", cache)) return by_name->contains(name);
    return false;
}

}  // namespace

bool surgical(std::string_view name, std::string_view unit_id, const Rules& rules) {
    // Each call starts with an empty cache, so patterns are compiled and groups read again. For
    // many facilities, list_units shares one cache instead.
    SurgeryCache cache;
    return surgical(name, unit_id, rules, cache);
}

std::vector<Unit> list_units(core::store::Connection& conn, std::string_view scope, const Rules& rules) {
    // The word is compared without regard to case. The region takes all facilities that have a
    // district; any other scope is bound as given and compared with the stored district.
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
    // Patterns are compiled once per listing, the probe's groups read once.
    SurgeryCache cache;
    // The name tested is the stored one, before unique_keys can add a suffix, so the settings'
    // lists and patterns are written against plain names.
    for (auto& u : out) u.surgery = surgical(u.name, u.id, rules, cache);
    return out;
}

// ---- rates --------------------------------------------------------------------

std::map<std::string, RateMap> read_rates(core::store::Connection& conn, std::span<const std::string> unit_ids,
                                          std::span<const std::string> months) {
    std::map<std::string, RateMap> out;
    if (unit_ids.empty() || months.empty()) return out;
    // The threshold chooses between the two queries below, and so also limits how many ids are
    // ever bound in one statement.
    constexpr std::size_t FEW = 400;  // bound one by one up to this many
    static constexpr std::array<std::string_view, 3> METRICS = {"EXPECTED_REPORTS", "ACTUAL_REPORTS",
                                                                "ACTUAL_REPORTS_ON_TIME"};
    // Builds the placeholders of an IN list: 3 gives "?,?,?".
    auto marks = [](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += i ? ",?" : "?";
        return s;
    };
    const auto& datasets = core::dhis2::reference::RMA_DATASETS;
    // A form's counts are stored at its position in RMA_DATASETS, so the array of forms must have
    // the same length, and RH_FORM_AT must be the position of rma_ii. Reordering the datasets
    // without the constant stops the build here.
    static_assert(core::dhis2::reference::RMA_DATASETS.size() == RMA_FORM_COUNT);
    static_assert(core::dhis2::reference::RMA_DATASETS[RH_FORM_AT] == core::dhis2::reference::dataset_uid("rma_ii"));
    // The counts of each unit asked and month, in one flat table.
    base::TextMap<std::size_t> slot_of;
    // The views point into the caller's ids, which outlive this call. An id given twice keeps its
    // first slot.
    std::vector<std::string_view> slot_ids;
    for (const auto& id : unit_ids) {
        if (slot_of.emplace(id, slot_ids.size()).second) slot_ids.push_back(id);
    }
    base::TextMap<std::size_t> month_of;
    std::vector<std::string_view> months_text;
    for (const auto& m : months) {
        if (month_of.emplace(m, months_text.size()).second) months_text.push_back(m);
    }
    const std::size_t month_count = months_text.size();
    // The cell of unit u and month m is u x month_count + m: with 3 months, unit 2 and month 1 are
    // at 7. The flags beside it record which cells received a row, so that the others stay out of
    // the result.
    std::vector<ReportCounts> cells(slot_ids.size() * month_count);
    std::vector<bool> held(cells.size(), false);
    // Adds the statement's rows to the cells. The last period and metric are remembered so that a
    // run of equal ones needs no new lookup; the row order affects speed, not the sums.
    auto take = [&](core::store::Statement& st) {
        std::string last_period, last_metric;
        std::size_t month = 0;
        int metric = 0;
        bool have_period = false, have_metric = false, month_known = false;
        while (st.step()) {
            auto unit = slot_of.find(st.text_view(0));
            // The query for many facilities returns others too, and this drops them.
            if (unit == slot_of.end()) continue;
            std::string_view period = st.text_view(1);
            if (!have_period || period != last_period) {
                auto it = month_of.find(period);
                month_known = it != month_of.end();
                if (month_known) month = it->second;
                // The text is copied because a view of a column does not survive the next step of
                // the statement.
                last_period.assign(period);
                have_period = true;
            }
            if (!month_known) continue;
            std::string_view name = st.text_view(2);
            if (!have_metric || name != last_metric) {
                // The query admits just the three metrics, so what is neither of the first two is
                // the on-time count.
                metric = name == METRICS[0] ? 0 : name == METRICS[1] ? 1 : 2;
                last_metric.assign(name);
                have_metric = true;
            }
            const std::size_t at = unit->second * month_count + month;
            ReportCounts& cell = cells[at];
            held[at] = true;
            const double value = st.real(3);
            // Counts are added over the datasets, and the first one replaces the blank: 4 reports
            // expected on one form and 3 on another give 7. A count that has no row stays blank
            // instead of becoming zero.
            double* slot = metric == 0 ? &cell.expected : metric == 1 ? &cell.actual : &cell.on_time;
            *slot = (is_blank(*slot) ? 0.0 : *slot) + value;
            // Expected and actual counts are also kept for each form, because the zero filling
            // must know whether one particular form came in. The on-time count is kept as a total
            // only.
            if (metric < 2) {
                const auto form = std::find(datasets.begin(), datasets.end(), st.text_view(4));
                if (form != datasets.end()) {
                    FormCounts& counts = cell.forms[static_cast<std::size_t>(form - datasets.begin())];
                    double* own = metric == 0 ? &counts.expected : &counts.actual;
                    *own = (is_blank(*own) ? 0.0 : *own) + value;
                }
            }
        }
    };
    // The binding order must follow the marks in the query text: datasets, metrics, months. The
    // number returned is the next free one, where the short query's unit ids begin. A month given
    // twice is bound twice, which does no harm in an IN list.
    auto bind_keys = [&](core::store::Statement& st) {
        int p = 1;
        for (auto d : datasets) st.bind(p++, d);
        for (auto m : METRICS) st.bind(p++, m);
        for (const auto& m : months) st.bind(p++, m);
        return p;
    };
    const std::string head = "SELECT orgunit_id, period, metric, value, dataset_id FROM reporting_rate "
                             "WHERE dataset_id IN (" +
                             marks(datasets.size()) + ") AND metric IN (" + marks(METRICS.size()) + ") AND period IN (" +
                             marks(months.size()) + ")";
    if (unit_ids.size() > FEW) {
        // Many facilities (a region): each dataset, metric and month is
        // read whole along the key, the units asked for kept; cheaper than
        // a seek per unit.
        auto st = conn.prepare(head);
        bind_keys(st);
        take(st);
    } else {
        auto st = conn.prepare(head + " AND orgunit_id IN (" + marks(unit_ids.size()) + ")");
        int p = bind_keys(st);
        for (const auto& id : unit_ids) st.bind(p++, id);
        take(st);
    }
    // A facility gets an entry only once a month with a row is found, so one without rows is
    // missing from the map and callers must look it up with find.
    for (std::size_t u = 0; u < slot_ids.size(); ++u) {
        RateMap* unit = nullptr;
        for (std::size_t m = 0; m < month_count; ++m) {
            const std::size_t at = u * month_count + m;
            if (!held[at]) continue;
            if (unit == nullptr) unit = &out[std::string(slot_ids[u])];
            unit->emplace(std::string(months_text[m]), cells[at]);
        }
    }
    return out;
}

// ---- values -------------------------------------------------------------------

double compose(std::span<const double> parts, std::span<const double> fallback) {
    // The fallback lines are used only when all parts are blank; the two are never added together.
    // Parts {blank, 3} with fallback {5} give 3, {blank, blank} with {5} give 5, and {0} with {5}
    // give 0, since zero is a reported figure.
    for (auto lines : {parts, fallback}) {
        // Starting from blank instead of zero is what tells "nothing reported" from a sum of zero.
        double sum = BLANK;
        for (double x : lines) {
            if (is_blank(x)) continue;
            sum = is_blank(sum) ? x : sum + x;
        }
        if (!is_blank(sum)) return sum;
    }
    return BLANK;
}

void fill_submitted_zeros(Dataset& dataset, const Rules& rules, const NameSet& names, const LineSince* since) {
    struct Kept {
        std::string name;
        int position;
        std::optional<std::string> from;  // the first month on the form; none: from the start
    };
    std::vector<Kept> kept;
    for (const auto& name : names) {
        if (!rules.is_mapped(name)) continue;
        std::optional<std::string> from;
        if (since) {
            // There are three cases: a name missing from the map is filled from the start, a name
            // with a month from that month on, and a name without a month not at all.
            if (auto it = since->find(name); it != since->end()) {
                if (!it->second) continue;  // no form of the store carried it
                from = *it->second;
            }
        }
        kept.push_back({name, rules.layout()->position(name), std::move(from)});
    }
    if (kept.empty()) return;
    // Facilities by key, months ascending, lines by name (the names come
    // sorted): the cells arrive in the set's order, each placed at its end.
    std::vector<const Unit*> by_key;
    for (const auto& unit : dataset.units) by_key.push_back(&unit);
    std::sort(by_key.begin(), by_key.end(), [](const Unit* a, const Unit* b) { return a->name < b->name; });
    for (const Unit* listed_unit : by_key) {
        const Unit& unit = *listed_unit;
        MonthValues* held = dataset.values.find(unit.name);
        // A facility without held values has no blanks to fill.
        if (held == nullptr) continue;
        const RateMap* rates = dataset.rates.find(unit.name);
        for (auto& [month, cells] : *held) {
            double received = 0.0;
            if (rates) {
                // The lines are on RMA II: without that form a blank stays a
                // blank, whatever the other forms brought.
                if (auto it = rates->find(month); it != rates->end()) {
                    // Where an expected count exists for the RH form, that form's own actual count
                    // decides; where none exists, the actual count over all forms does. With 1
                    // expected and a blank actual, nothing is filled, even if other forms came in.
                    const ReportCounts& c = it->second;
                    double own = is_blank(c.rh_form().expected) ? c.actual : c.rh_form().actual;
                    if (!is_blank(own)) received = own;
                }
            }
            if (received == 0) continue;
            for (const auto& [name, position, from] : kept) {
                // Months are compared as text, which follows the calendar because year and month
                // have fixed widths.
                if (from && month < *from) continue;  // before the form carried the line
                // A reported figure is never overwritten, and a cell that is already zero is not
                // recorded as filled.
                if (!is_blank(cells.at(static_cast<std::size_t>(position)))) continue;
                cells.set_at(static_cast<std::size_t>(position), 0.0);
                // Each filled cell is recorded, so a zero put in here can be told from one that
                // was reported. The hint at the end only speeds up the insertion.
                dataset.zero_filled.emplace_hint(dataset.zero_filled.end(), unit.name, month, name);
            }
        }
    }
}

LineSince lines_since(core::store::Connection& conn, const Rules& rules, const NameSet& names) {
    LineSince out;
    const auto& programme = registry::programme("rh");
    std::vector<std::pair<std::string, std::string>> elements;  // id, name; read once, when needed
    bool listed = false;
    // The earliest month in which an element has data at all, in any facility, not just in the
    // scope being loaded.
    auto first_of = conn.prepare("SELECT MIN(month) FROM data_value WHERE element_id = ? AND month IS NOT NULL");
    // Elements already asked about, including those found without data, so that an element matched
    // by several indicators is queried once.
    base::TextMap<std::optional<std::string>> first_by_element;
    for (const auto& name : names) {
        const variables::Variable* var = rules.variables().find(name);
        if (var == nullptr || !rules.is_mapped(name)) continue;
        // Only a line that replaced an older form's line: a part of a
        // variable read from that older line when its parts are blank.
        const std::set<std::string> own(var->parts.begin(), var->parts.end());
        // True when one of this variable's parts is also a part of a variable that has a fallback.
        // If W reads {a, b} and falls back on {c}, then a variable made of {a} counts as replacing
        // an older line.
        bool replacing = false;
        for (const auto& [other, w] : rules.variables()) {
            if (w.fallback.empty()) continue;
            for (const auto& key : w.parts) replacing = replacing || own.count(key) > 0;
        }
        // Leaving the name out of the map means it is filled from the start.
        if (!replacing) continue;
        if (!listed) {
            auto all = conn.prepare("SELECT id, name FROM element");
            while (all.step()) elements.emplace_back(all.text(0), all.is_null(1) ? "" : all.text(1));
            listed = true;
        }
        // The entry is made before the search on purpose: if no matching element has data, it
        // stays without a month, and fill_submitted_zeros then skips the line.
        std::optional<std::string>& first = out[name];
        for (const auto& key : var->parts) {
            const auto* ind = programme.get(key);
            if (ind == nullptr) continue;
            for (const auto& [id, element_name] : elements) {
                // One indicator can match several elements by name, and a variable can have
                // several parts; the earliest month among them all is kept.
                if (!ind->matches(element_name)) continue;
                auto [it, fresh] = first_by_element.try_emplace(id);
                if (fresh) {
                    first_of.bind(1, id);
                    if (first_of.step() && !first_of.is_null(0)) it->second = first_of.text(0);
                    // A statement must be reset before new values can be bound to it, so this runs
                    // whether or not a month was found.
                    first_of.reset();
                }
                if (it->second && (!first || *it->second < *first)) first = it->second;
            }
        }
    }
    return out;
}

NameSet zero_not_stored(const Dataset& dataset, const Rules& rules) {
    NameSet out;
    auto flagged = core::dhis2::reference_probe::zero_not_significant();
    // Without the probe's list, or with an empty one, no variable qualifies and nothing is filled.
    if (!flagged || flagged->empty()) return out;
    for (const auto& name : rules.mapped()) {
        const auto& var = rules.variables().at(name);
        std::vector<std::string> ids;
        // Only the variable's own parts are looked at, not its fallback. The elements are those
        // chosen for the period, so the Dataset's element table must be set before this is called.
        for (const auto& key : var.parts) {
            const ElementRead* read = dataset.elements.find(key);
            if (read && read->first && !read->first->empty()) ids.push_back(*read->first);
        }
        if (ids.empty()) continue;
        // All elements found must be flagged. A variable that also reads an element outside the
        // list is left out, since a blank there would not stand for a zero.
        bool all = std::all_of(ids.begin(), ids.end(), [&](const std::string& id) { return flagged->count(id) > 0; });
        if (all) out.insert(name);
    }
    return out;
}

namespace {

// The kept facilities' keys: the name, made unique only where two share it.
void unique_keys(std::vector<Unit>& units, bool region) {
    // Names are counted among the kept facilities only, so a namesake that was dropped does not
    // force a suffix.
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
        // For the region, two facilities called "Alpha" in North and South become "Alpha (North)"
        // and "Alpha (South)". Within one district the health area takes that place, as the
        // district would be the same for both.
        const auto& where = region ? u.district : u.health_area;
        keys[i] = u.name + " (" + where.value_or("") + ")";
        ++second[keys[i]];
    }
    for (std::size_t i = 0; i < units.size(); ++i) {
        // The place is not enough when two namesakes share it, or when the name with its suffix is
        // already another facility's plain name. The org-unit id then replaces the place.
        if (count[units[i].name] >= 2 && (second[keys[i]] >= 2 || count.count(keys[i]))) {
            keys[i] = units[i].name + " (" + units[i].id + ")";
        }
    }
    // Names are replaced only at the end, because both loops above still look up the counts by the
    // plain name.
    for (std::size_t i = 0; i < units.size(); ++i) units[i].name = std::move(keys[i]);
}

// One reading of the store for some of the review's indicators (their
// numbers in `keys`), split into the period's months and the others.
struct Reading {
    std::vector<std::size_t> keys;
    compute::Rows period, other;
};

// A reading of this many months or more goes in two halves at once.
constexpr std::size_t PARALLEL_MONTHS = 6;

// The values of the months for the indicators. A reading of many months of
// a store file goes in two halves at once, the second on a connection of
// its own in a thread of its own: each half reads every element its own
// indicators can match (an element both halves match is read twice), so
// each indicator's series is the one a single reading gives.
std::vector<Reading> read_values(core::store::Connection& conn, const std::vector<const registry::Indicator*>& indicators,
                                 const std::vector<std::string>& months, const std::vector<std::string>& period_months,
                                 const std::vector<std::string>& other_months,
                                 const std::optional<std::string>& district) {
    std::vector<Reading> out;
    if (months.empty()) {
        // Without months there is nothing to query, but one reading still lists all the
        // indicators, so the caller's loops need no special case.
        out.push_back({{}, {}, {}});
        for (std::size_t k = 0; k < indicators.size(); ++k) out.front().keys.push_back(k);
        return out;
    }
    // The store's file (none for a store in memory).
    const char* file = conn.handle() ? sqlite3_db_filename(conn.handle(), "main") : nullptr;
    const bool two = file && *file && indicators.size() >= 2 && months.size() >= PARALLEL_MONTHS;
    std::vector<std::vector<const registry::Indicator*>> halves(two ? 2 : 1);
    out.resize(halves.size());
    for (std::size_t k = 0; k < indicators.size(); ++k) {
        // Indicators are dealt out in turn: with five of them, 0, 2 and 4 go to the first half and
        // 1 and 3 to the second. The keys keep the original numbers, by which the results are
        // joined again.
        halves[k % halves.size()].push_back(indicators[k]);
        out[k % halves.size()].keys.push_back(k);
    }
    auto split = [&](Reading& reading, const compute::Rows& rows) {
        reading.period = rows.only_months(period_months);
        reading.other = rows.only_months(other_months);
    };
    if (!two) {
        split(out.front(), compute::rows_read_by(conn, halves.front(), months, district));
        return out;
    }
    const std::filesystem::path path = base::path_from(file);
    compute::Rows second;
    // An exception that left the thread's function would end the program, so it is carried over
    // and thrown again after the join.
    std::exception_ptr failed;
    std::thread worker([&] {
        try {
            // The connection is opened and used inside the thread, so the two halves share no
            // SQLite handle. It sees committed data only: figures still pending in a transaction
            // on the caller's connection would be missing from this half.
            core::store::Connection own(path);
            // Waits up to 10,000 ms for a lock instead of failing at once. A negative cache size
            // is counted in KiB, so this one is 16 MiB.
            own.exec("PRAGMA busy_timeout=10000; PRAGMA cache_size=-16384;");
            second = compute::rows_read_by(own, halves[1], months, district);
        } catch (...) {
            failed = std::current_exception();
        }
    });
    try {
        split(out[0], compute::rows_read_by(conn, halves[0], months, district));
    } catch (...) {
        // Destroying a thread that has not been joined ends the program, so it is joined before
        // the error travels on. If both halves fail, the first half's error is the one reported.
        worker.join();
        throw;
    }
    worker.join();
    // The join makes the thread's results visible here, so neither the error nor the rows need a
    // lock.
    if (failed) std::rethrow_exception(failed);
    split(out[1], second);
    return out;
}

std::vector<std::string> sorted_union(std::initializer_list<const std::vector<std::string>*> lists,
                                      const std::vector<std::string>& leave_out = {}) {
    // The set both sorts the months and removes repeats, so overlapping windows cost nothing
    // extra.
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
    // Both are references into ds.months, so that list must not change from here on, and the
    // period must have at least one month.
    const std::string& first = ds.months.front();
    const std::string& last = ds.months.back();
    const int history_count = static_cast<int>(rules.number(Setting::OUTLIER_HISTORY_MONTHS));
    ds.history_months = before(first, history_count);
    // The lag applies to a single month only. Period 202405 with a lag of 2 gives the window
    // 202403 to 202405, while for a longer period the window is the period itself.
    const int lag = ds.months.size() == 1 ? static_cast<int>(rules.number(Setting::REVIEW_LAG_MONTHS)) : 0;
    ds.window_months = before(first, lag);
    ds.window_months.insert(ds.window_months.end(), ds.months.begin(), ds.months.end());
    const int silent_count = static_cast<int>(rules.number(Setting::SILENT_MONTHS));
    // The setting counts the last month too, hence the minus one: 3 with a last month of 202405
    // gives 202403 to 202405. Zero leaves the list empty.
    if (silent_count != 0) {
        ds.silent_months = before(last, silent_count - 1);
        ds.silent_months.push_back(last);
    }
    // Twelve months ending with the period's last one.
    ds.rate_window = before(last, 11);
    ds.rate_window.push_back(last);
    // The period's own months are taken out because figures of both lists are added into the same
    // cells further down: a month in both would be counted twice.
    const std::vector<std::string> others =
        context ? sorted_union({&ds.history_months, &ds.window_months, &ds.silent_months}, ds.months)
                : std::vector<std::string>{};

    // 2. Programme and keys.
    const auto& programme = registry::programme("rh");
    // Variables may share indicators; the set leaves each key once, so each indicator has one
    // number, used as its index in all the tables below.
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
        // An unknown key stops the load, where lines_since merely passes over it.
        if (ind == nullptr) {
            throw registry::LookupError("Review variable key '" + key + "' is not an indicator of the 'rh' programme.");
        }
        indicators.push_back(ind);
    }
    const bool region = base::to_upper(scope) == "REGION";
    const std::optional<std::string> district = region ? std::nullopt : std::optional<std::string>(scope);

    // 3. Held months.
    ds.months_held = core::store::db::months_held(conn);
    // Only months present in the store are queried. The others still get rows below, which stay
    // blank.
    const std::set<std::string> held(ds.months_held.begin(), ds.months_held.end());
    std::vector<std::string> period_held, other_held;
    for (const auto& m : ds.months) {
        if (held.count(m)) period_held.push_back(m);
    }
    for (const auto& m : others) {
        if (held.count(m)) other_held.push_back(m);
    }

    // 4-6. One reading of every held month the review looks at, for the
    // elements the variables' indicators can match; then the period's
    // element per indicator, and the months outside read on that element
    // (pinned) or, for an indicator the period did not report, on their own
    // best element (the loose read).
    std::vector<std::string> all_held = period_held;
    all_held.insert(all_held.end(), other_held.begin(), other_held.end());
    std::vector<Reading> readings = read_values(conn, indicators, all_held, period_held, other_held, district);
    // Both are indexed by the indicator's number, not by its place within a reading, so the halves
    // fill separate entries.
    std::vector<compute::Selection> in_period(indicators.size()), beyond(indicators.size());
    for (const Reading& reading : readings) {
        for (std::size_t k : reading.keys) {
            const auto& ind = *indicators[k];
            if (!period_held.empty()) in_period[k] = compute::selection(ind, reading.period);
            if (other_held.empty()) continue;
            beyond[k] = compute::selection(
                ind, reading.other, in_period[k].reported() ? in_period[k].element_id : std::optional<std::string>());
        }
    }

    // 7. Facilities and rates.
    std::vector<Unit> listed_units = list_units(conn, scope, rules);
    // The ids are copied now, because the kept facilities are moved out of the list later.
    std::vector<std::string> ids;
    ids.reserve(listed_units.size());
    for (const auto& u : listed_units) ids.push_back(u.id);
    // Report counts for every month whose figures are read: the blank policy
    // fills a received report's zeros in a history month too, so a month
    // before the rate window does not read as never fetched.
    const auto rate_months = sorted_union({&ds.months, &ds.rate_window, &others});
    auto rates = read_rates(conn, ids, rate_months);

    // 8. The facilities kept: expected in a period month, or read in one.
    base::TextSet reported_ids;
    for (const Reading& reading : readings) {
        const compute::Rows& rows = reading.period;
        // Units are marked by their number in the reading first, so a facility with many rows has
        // its id put into the set once.
        std::vector<bool> seen(rows.units().size(), false);
        for (std::size_t k : reading.keys) {
            for (std::uint32_t i : in_period[k].rows) seen[rows.rows()[i].unit] = true;
        }
        for (std::size_t n = 0; n < seen.size(); ++n) {
            const auto id = rows.units()[n].id;
            if (seen[n] && id != compute::Rows::ABSENT) reported_ids.insert(rows.text(id));
        }
    }
    std::vector<Unit> kept;
    // A facility reported only in months outside the period, and not expected within it, is
    // dropped here.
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
        if (expected || reported_ids.contains(u.id)) kept.push_back(std::move(u));
    }
    {
        // Sorted by district, then by name, both without regard to case; a missing district counts
        // as empty and comes first. Facilities equal in both keep the order of the query.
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
    // This has to follow the filtering and come before anything is stored by name.
    unique_keys(kept, region);

    // 9-11. Values, composed from the lines read, by org-unit id: each
    // indicator's figure per kept facility and month (the sum of its rows
    // there, blank where none), then each variable from its lines.
    std::vector<std::string> all_months = ds.months;
    all_months.insert(all_months.end(), others.begin(), others.end());
    const std::size_t month_count = all_months.size(), key_count = indicators.size();
    // One flat table: the figure of unit u, month m and indicator k is at (u x months + m) x
    // indicators + k. With 2 months and 3 indicators, unit 1, month 0 and indicator 2 are at 8.
    std::vector<double> cells(kept.size() * month_count * key_count, BLANK);
    {
        base::TextMap<std::size_t> slot_of_id, month_index;
        for (std::size_t i = 0; i < kept.size(); ++i) slot_of_id.emplace(kept[i].id, i);
        for (std::size_t i = 0; i < month_count; ++i) month_index.emplace(all_months[i], i);
        constexpr std::size_t NONE = static_cast<std::size_t>(-1);
        for (const Reading& reading : readings) {
            // Units and month texts are numbered alike in both parts of a
            // reading.
            const compute::Rows& rows = reading.period;
            // Translates the reading's unit numbers into positions among the kept facilities.
            // Dropped facilities stay at NONE, and their rows are skipped when the figures are
            // added.
            std::vector<std::size_t> slot(rows.units().size(), NONE);
            for (std::size_t n = 0; n < slot.size(); ++n) {
                const auto id = rows.units()[n].id;
                if (id == compute::Rows::ABSENT) continue;
                if (auto it = slot_of_id.find(rows.text(id)); it != slot_of_id.end()) slot[n] = it->second;
            }
            // The same for months: each text of the reading that is one of the wanted months gets
            // its position, and other texts stay at NONE.
            std::vector<std::size_t> month_of_text(rows.text_count(), NONE);
            for (std::uint32_t t = 1; t < month_of_text.size(); ++t) {
                if (auto it = month_index.find(rows.text(t)); it != month_index.end()) month_of_text[t] = it->second;
            }
            auto add = [&](const compute::Rows& from, const compute::Selection& chosen, std::size_t k) {
                for (std::uint32_t i : chosen.rows) {
                    const auto& r = from.rows()[i];
                    const std::size_t u = slot[r.unit], m = month_of_text[r.month];
                    if (u == NONE || m == NONE) continue;
                    double& cell = cells[(u * month_count + m) * key_count + k];
                    // Several rows may fall on one cell and are summed; the first turns the blank
                    // into a number.
                    cell = (is_blank(cell) ? 0.0 : cell) + r.value;
                }
            };
            for (std::size_t k : reading.keys) {
                add(reading.period, in_period[k], k);
                add(reading.other, beyond[k], k);
            }
        }
    }
    // A variable with its names already resolved to numbers, so that the loop over facilities and
    // months needs no text lookup.
    struct Reader {
        int position;
        std::vector<std::size_t> parts, fallback;  // indicator numbers
    };
    std::vector<Reader> readers;
    {
        base::TextMap<std::size_t> number;
        for (std::size_t k = 0; k < key_count; ++k) number.emplace(indicators[k]->key, k);
        for (const auto& [name, var] : rules.variables()) {
            if (!var.mapped()) continue;
            Reader r{rules.layout()->position(name), {}, {}};
            // The at() call relies on the key set above holding the parts and fallbacks of all
            // mapped variables; a key missing there would throw.
            for (const auto& key : var.parts) r.parts.push_back(number.at(key));
            for (const auto& key : var.fallback) r.fallback.push_back(number.at(key));
            readers.push_back(std::move(r));
        }
    }
    std::vector<double> parts, fallback;
    for (std::size_t u = 0; u < kept.size(); ++u) {
        MonthValues per_month;
        for (std::size_t m = 0; m < month_count; ++m) {
            const double* figures = cells.data() + (u * month_count + m) * key_count;
            Values row(ds.layout);
            // Only mapped variables are set; the other positions keep what a fresh row holds.
            for (const auto& r : readers) {
                parts.clear();
                fallback.clear();
                for (std::size_t k : r.parts) parts.push_back(figures[k]);
                for (std::size_t k : r.fallback) fallback.push_back(figures[k]);
                row.set_at(static_cast<std::size_t>(r.position), compose(parts, fallback));
            }
            per_month.emplace(all_months[m], std::move(row));
        }
        ds.values.set(kept[u].name, std::move(per_month));
    }

    // 12. The dataset.
    for (const auto& u : kept) {
        auto it = rates.find(u.id);
        // Counts are found by id and stored by name. A facility without counts gets an empty map,
        // so a later lookup by name still finds an entry.
        ds.rates.set(u.name, it == rates.end() ? RateMap{} : it->second);
    }
    // The units are moved last, since their names and ids are used up to this point.
    ds.units = std::move(kept);
    // With no period month in the store no element was chosen, so the table stays empty, and
    // zero_not_stored then finds no variable to fill.
    if (!period_held.empty()) {
        for (std::size_t k = 0; k < indicators.size(); ++k) {
            ds.elements.set(indicators[k]->key, {in_period[k].element_id, in_period[k].element_name});
        }
    }

    // 13. Blank policy.
    const Json* policy = member(rules.config(), "blank_policy");
    // A missing policy, or a text that is neither of the two below, leaves all blanks as they are.
    const std::string policy_text = policy && policy->is_string() ? policy->get<std::string>() : "";
    if (policy_text == "submitted_form_zero") {
        NameSet names;
        if (const Json* list = member(rules.config(), "zero_not_stored_variables"); list && list->is_array()) {
            for (const auto& n : *list) {
                if (n.is_string()) names.insert(n.get<std::string>());
            }
        }
        const LineSince since = lines_since(conn, rules, names);
        // The named lines are filled only from the month in which they came onto the form. The
        // other policy passes no such months and so fills any month with a received report.
        fill_submitted_zeros(ds, rules, names, &since);
    } else if (policy_text == "reference_zero") {
        fill_submitted_zeros(ds, rules, zero_not_stored(ds, rules));
    }

    // 14. Lines nobody reported in the period.
    auto [unused, absent] = lines_not_held(ds, rules);
    ds.absent_from_form = absent;
    rules.set_absent_from_form(std::move(absent));
    rules.set_unused(std::move(unused));
    return ds;
}

// Without a district all facilities are looked at. The result covers the period's months only, so
// a line reported just in the history still counts as not held. If no facility is left to look at,
// every mapped variable is listed.
LinesNotHeld lines_not_held(const Dataset& ds, const Rules& rules, std::optional<std::string_view> district) {
    LinesNotHeld out;
    std::vector<const MonthValues*> held;
    for (const auto& u : ds.units) {
        // A facility without a district is compared as an empty text.
        if (district && u.district.value_or("") != *district) continue;
        if (const MonthValues* per_month = ds.values.find(u.name)) held.push_back(per_month);
    }
    for (const auto& name : rules.mapped()) {
        const auto position = static_cast<std::size_t>(rules.layout()->position(name));
        bool any = false;
        for (const MonthValues* per_month : held) {
            for (const auto& m : ds.months) {
                auto it = per_month->find(m);
                if (it != per_month->end() && !is_blank(it->second.at(position))) {
                    any = true;
                    break;
                }
            }
            if (any) break;
        }
        if (any) continue;
        out.unused.insert(name);
        // The lines absent from the form are thus those unused lines whose variable is marked as
        // required.
        if (rules.variables().at(name).required) out.absent_from_form.insert(name);
    }
    return out;
}

// ---- readiness ----------------------------------------------------------------

const std::vector<ReadinessGroup>& READINESS_GROUPS() {
    // period_only compares with the name "cross_checks" written out there; renaming the group here
    // alone would make it look back over the history as well.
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
    // History and period together, sorted, so the missing months of a row come out in calendar
    // order.
    const auto look_back = sorted_union({&dataset.history_months, &dataset.months});
    for (const auto& g : READINESS_GROUPS()) {
        std::vector<int> positions;
        for (auto v : g.variables) {
            if (rules.is_mapped(v)) positions.push_back(rules.layout()->position(v));
        }
        // A group with no mapped variable is left out altogether instead of being reported as
        // missing in all months.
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
                // One figure of one variable in one facility is enough for the month to count as
                // held, and a zero is a figure, including one filled in by the blank policy.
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
        // Groups with no gap give no row, so an empty result means that nothing is missing.
        if (!row.missing.empty()) out.push_back(std::move(row));
    }
    // Report counts are judged over the whole period: a single month held by one facility is
    // enough. Otherwise one row lists all the period's months as missing.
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

// Finds, for each year, the narrowest single period that covers the months wanted: 202405 stays as
// it is, 202404 with 202405 gives 2024Q2, 202403 with 202404 gives 2024S1, and 202405 with 202409
// gives 2024. The list is taken by value because it is sorted here.
std::vector<std::string> fetch_periods(std::vector<std::string> months) {
    std::sort(months.begin(), months.end());
    std::vector<std::string> years;
    for (const auto& m : months) {
        std::string y = m.substr(0, 4);
        // The months are sorted, so equal years stand together and comparing with the last one is
        // enough.
        if (years.empty() || years.back() != y) years.push_back(y);
    }
    std::vector<std::string> out;
    for (const auto& y : years) {
        std::vector<std::string> wanted;
        for (const auto& m : months) {
            if (m.compare(0, 4, y) == 0) wanted.push_back(m);
        }
        std::vector<std::string> candidates;
        // Candidates go from narrow to wide and the first that covers all the months wins, so
        // their order decides the result. The whole year comes last, as the one that covers any
        // mix of its months.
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
