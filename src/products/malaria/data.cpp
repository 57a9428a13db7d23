#include "products/malaria/data.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_set>

#include "base/error.hpp"
#include "base/text_hash.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/reference.hpp"
#include "core/periods.hpp"
#include "products/malaria/lines.hpp"
#include "products/malaria/population.hpp"

namespace corvane::products::malaria::data {

namespace ref = core::dhis2::reference;

const std::vector<std::string_view> LIKE_PATTERNS{
    "VURU%", "PALU%", "%MILDA%", "%Cons_Paludisme%", "%CPN1%", "%reçues en CPN au cours%",
    "%recues en CPN au cours%", "%Nombre total de consultations%", "%dû au paludisme%", "%du au paludisme%",
    "%hospitalisation pour maladie%", "%gratuitement%", "%stock%", "%rupture%", "%toutes causes%",
    "%personnes hospitalis%", "%survenus dans la fosa%", "%en CPN 2%", "%en CPN 3%", "%en CPN 4%", "%en CPN 5%"};

const std::vector<std::pair<std::string_view, std::string_view>> RMA_FALLBACKS{{"admissions", "admissions_rma"},
                                                                               {"deaths_all", "deaths_rma"}};

// ---- LineFields ---------------------------------------------------------------

const FieldSet* LineFields::find(int id) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const auto& e, int key) { return e.first < key; });
    return it != entries_.end() && it->first == id ? it->second : nullptr;
}

void LineFields::own(const std::shared_ptr<const void>& owner) {
    if (std::find(owners_.begin(), owners_.end(), owner) == owners_.end()) owners_.push_back(owner);
}

void LineFields::set(int id, const FieldSet* fields, const std::shared_ptr<const void>& owner) {
    own(owner);
    set_viewed(id, fields);
}

void LineFields::set_viewed(int id, const FieldSet* fields) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const auto& e, int key) { return e.first < key; });
    if (it != entries_.end() && it->first == id) it->second = fields;
    else entries_.insert(it, {id, fields});
}

void LineFields::set(int id, FieldSet fields) {
    auto own = std::make_shared<const FieldSet>(std::move(fields));
    set(id, own.get(), own);
}

// ---- element choice and aggregation ------------------------------------------

namespace {
std::uint32_t unit_span(const Element& element) {
    std::uint32_t n = 0;
    for (const auto& c : element.rows) n = std::max(n, c.unit + 1);
    return n;
}
std::uint32_t month_span(const Element& element) {
    std::uint32_t n = 0;
    for (const auto& c : element.rows) n = std::max<std::uint32_t>(n, c.month + 1u);
    return n;
}
}  // namespace

std::pair<int, double> score(const Element& element, const std::vector<bool>& months) {
    // One flag per (org unit, month) slot: positions are small and dense.
    const std::uint32_t width = month_span(element);
    std::vector<bool> seen(static_cast<std::size_t>(unit_span(element)) * width);
    int slots = 0;
    double total = 0;
    for (const auto& c : element.rows) {
        if (c.month >= months.size() || !months[c.month]) continue;
        const std::size_t k = static_cast<std::size_t>(c.unit) * width + c.month;
        if (!seen[k]) {
            seen[k] = true;
            ++slots;
        }
        total += c.value;
    }
    return {slots, total};
}

std::pair<std::string, std::string> choose_element(const std::vector<Candidate>& candidates) {
    if (candidates.empty()) throw base::ValueError("no element to choose");
    const Candidate* best = &candidates.front();
    for (const auto& c : candidates) {
        if (c.facility_months != best->facility_months) {
            if (c.facility_months > best->facility_months) best = &c;
        } else if (c.total != best->total) {
            if (c.total > best->total) best = &c;
        } else if (c.element_id < best->element_id) {
            best = &c;
        }
    }
    return {best->element_id, best->name};
}

bool is_under_five(std::optional<std::string_view> category) {
    const std::string folded = base::casefold(category.value_or(""));
    const std::string_view f(folded);
    if (f.starts_with("<5") || f.starts_with("< 5")) return true;
    std::string squeezed;
    for (char c : folded)
        if (c != ' ') squeezed.push_back(c);
    if (std::string_view(squeezed).starts_with("0-2ans") || std::string_view(squeezed).starts_with("3-4ans")) return true;
    return f.find("0 - 59") != std::string_view::npos || f.find("0-59") != std::string_view::npos;
}

std::set<std::string> dropped_parents(const std::set<std::string>& categories) {
    std::set<std::string> out;
    for (std::string_view parent : lines::AGE_PARENTS) {
        if (!categories.count(std::string(parent))) continue;
        const std::string prefix = std::string(parent) + ",";
        for (const auto& c : categories)
            if (c.starts_with(prefix)) {
                out.emplace(parent);
                break;
            }
    }
    return out;
}

namespace {
// is_under_five of an interned name, remembered per name.
bool under_five_id(FieldId id) {
    static std::mutex lock;
    static std::unordered_map<FieldId, bool> memo;
    std::lock_guard<std::mutex> guard(lock);
    auto it = memo.find(id);
    if (it != memo.end()) return it->second;
    const bool u5 = is_under_five(field_name(id));
    memo.emplace(id, u5);
    return u5;
}
}  // namespace

namespace {
// The field sets of one element's slots, each distinct set stored once: a
// slot holds the position of its set, and adding a field to a set is
// remembered, so a million slots grow no vector of their own.
struct SetTable {
    std::vector<FieldSet> sets{FieldSet{}};
    std::map<FieldSet, std::uint32_t> position{{FieldSet{}, 0}};
    std::unordered_map<std::uint64_t, std::uint32_t> added;  // (set, field) -> set

    std::uint32_t with(std::uint32_t set, FieldId field) {
        const std::uint64_t key = (static_cast<std::uint64_t>(set) << 32) | field;
        auto it = added.find(key);
        if (it != added.end()) return it->second;
        FieldSet next = sets[set];
        insert_field(next, field);
        auto [at, fresh] = position.emplace(next, static_cast<std::uint32_t>(sets.size()));
        if (fresh) sets.push_back(std::move(next));
        added.emplace(key, at->second);
        return at->second;
    }
};

struct SetSlot {
    double total = 0;
    std::optional<double> under_five;
    std::uint32_t set = 0;  // in the SetTable
};
using SlotKey = std::pair<std::uint32_t, std::uint16_t>;

std::vector<std::pair<SlotKey, SetSlot>> aggregate_sets(const Element& element, SetTable& table) {
    std::vector<bool> present_ids;
    std::set<std::uint16_t> ids;
    for (const auto& c : element.rows) {
        if (c.category >= present_ids.size()) present_ids.resize(static_cast<std::size_t>(c.category) + 1);
        if (!present_ids[c.category]) {
            present_ids[c.category] = true;
            ids.insert(c.category);
        }
    }
    std::set<std::string> names;
    for (auto id : ids) names.emplace(field_name(id));
    // What each combination of the element is, decided once per name: a
    // parent age band the element also holds split by sex, under five, or
    // neither. A parent is left out only in the facility-months that hold
    // its split: a form that splits the band from some month on keeps the
    // band of the months before.
    enum : std::uint8_t { KEEP = 0, PARENT = 1, UNDER_FIVE = 2 };
    const std::size_t span = ids.empty() ? 0 : static_cast<std::size_t>(*ids.rbegin()) + 1;
    std::vector<std::uint8_t> kind(span, KEEP);
    std::vector<std::int32_t> parent_of(span, -1);  // a split band -> its parent's id
    for (const auto& n : dropped_parents(names)) {
        const auto f = field_id(n);
        if (f >= span) continue;
        kind[f] = PARENT;
        const std::string prefix = n + ",";
        for (auto id : ids)
            if (field_name(id).starts_with(prefix)) parent_of[id] = static_cast<std::int32_t>(f);
    }
    for (auto id : ids)
        if (under_five_id(id)) kind[id] |= UNDER_FIVE;

    const std::uint32_t width = month_span(element);
    // (slot, parent) pairs whose split is held.
    std::set<std::pair<std::size_t, std::int32_t>> split;
    for (const auto& c : element.rows)
        if (parent_of[c.category] >= 0)
            split.emplace(static_cast<std::size_t>(c.unit) * width + c.month, parent_of[c.category]);

    std::vector<std::pair<SlotKey, SetSlot>> out;
    std::vector<std::int32_t> index(static_cast<std::size_t>(unit_span(element)) * width, -1);
    for (const auto& c : element.rows) {
        const std::uint8_t k = kind[c.category];
        const std::size_t position = static_cast<std::size_t>(c.unit) * width + c.month;
        if ((k & PARENT) && split.count({position, static_cast<std::int32_t>(c.category)})) continue;
        std::int32_t& at = index[position];
        if (at < 0) {
            at = static_cast<std::int32_t>(out.size());
            out.push_back({{c.unit, c.month}, SetSlot{}});
        }
        SetSlot& slot = out[static_cast<std::size_t>(at)].second;
        slot.total += c.value;
        slot.set = table.with(slot.set, c.category);
        if (k & UNDER_FIVE) slot.under_five = slot.under_five.value_or(0.0) + c.value;
    }
    return out;
}
}  // namespace

namespace {
// One line's element, chosen among those that matched it, and the line's
// slots from that element's cells.
struct LineChoice {
    std::string name;               // the element read
    std::set<std::string> others;   // the other elements' names
    SetTable table;
    std::vector<std::pair<SlotKey, SetSlot>> slots;
};

// `members`: the elements of the line that have cells. Judged on the
// review's months, or on every month read when none is filled in them.
LineChoice choose_line(const std::vector<const Element*>& members, const std::vector<bool>& in_review,
                       const std::vector<bool>& in_read) {
    std::vector<Candidate> review_scores, window_scores;
    bool any = false;
    for (const Element* e : members) {
        auto [fm, total] = score(*e, in_review);
        any = any || fm > 0;
        review_scores.push_back({e->element_id, e->name, fm, total});
        auto [wfm, wtotal] = score(*e, in_read);
        window_scores.push_back({e->element_id, e->name, wfm, wtotal});
    }
    const auto [uid, name] = choose_element(any ? review_scores : window_scores);
    LineChoice out;
    out.name = name;
    const Element* chosen = members.front();
    for (const Element* e : members)
        if (e->element_id == uid) {
            chosen = e;
            break;
        }
    for (const Element* e : members)
        if (e->name != name) out.others.insert(e->name);
    out.slots = aggregate_sets(*chosen, out.table);
    return out;
}
}  // namespace

std::vector<std::pair<std::pair<std::uint32_t, std::uint16_t>, Slot>> aggregate(const Element& element) {
    SetTable table;
    std::vector<std::pair<std::pair<std::uint32_t, std::uint16_t>, Slot>> out;
    for (auto& [key, slot] : aggregate_sets(element, table))
        out.push_back({key, Slot{slot.total, slot.under_five, table.sets[slot.set]}});
    return out;
}

// ---- consultations and RMA fallbacks --------------------------------------------

std::optional<std::string> apply_consultations(LineMap& total, LineMap& under_five) {
    static const std::pair<const char*, int> sources[] = {{"vuru", lines::key_id("consultations_vuru")},
                                                          {"rma", lines::key_id("consultations_rma")}};
    for (const auto& [name, id] : sources) {
        if (!total.has(id)) continue;
        total.set(lines::CONSULTATIONS, *total.get(id));
        if (under_five.has(id)) under_five.set(lines::CONSULTATIONS, *under_five.get(id));
        return std::string(name);
    }
    return std::nullopt;
}

std::vector<std::string> apply_rma_fallbacks(LineMap& total, LineMap& under_five) {
    std::vector<std::string> out;
    for (const auto& [form, rma] : RMA_FALLBACKS) {
        const int f = lines::key_id(form), r = lines::key_id(rma);
        if (total.has(f) || !total.has(r)) continue;
        total.set(f, *total.get(r));
        if (under_five.has(r)) under_five.set(f, *under_five.get(r));
        out.emplace_back(form);
    }
    return out;
}

// ---- month windows ----------------------------------------------------------------

std::string shift_month(std::string_view month, int steps) { return core::periods::shift_month(month, steps); }

std::string previous_month(const std::vector<std::string>& months) { return shift_month(months.front(), -1); }

std::vector<std::string> trailing_window(const std::vector<std::string>& months) {
    const std::string& last = months.back();
    return {shift_month(last, -2), shift_month(last, -1), last};
}

// ---- store reads ----------------------------------------------------------------

namespace {
bool is_region(std::string_view scope) { return base::to_upper(scope) == "REGION"; }

std::string placeholders(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += i ? ",?" : "?";
    return out;
}
}  // namespace

std::vector<Unit> units(Connection& conn, std::string_view scope) {
    const bool region = is_region(scope);
    const std::string head =
        "SELECT f.id, f.name, f.district, f.parent_id AS area_id, a.name AS area FROM orgunit f LEFT JOIN orgunit a "
        "ON a.id = f.parent_id WHERE f.level = ? AND ";
    auto st = conn.prepare(head + (region ? "f.district IS NOT NULL" : "f.district = ?"));
    st.bind(1, ref::LEVEL_FACILITY);
    if (!region) st.bind(2, scope);
    std::vector<Unit> out;
    while (st.step())
        out.push_back(Unit{st.text(0), st.text(1), st.optional_text(2), st.optional_text(3), st.optional_text(4)});
    std::vector<std::pair<std::pair<std::string, std::string>, std::size_t>> keys;
    for (std::size_t i = 0; i < out.size(); ++i)
        keys.push_back({{base::casefold(out[i].district.value_or("")), base::casefold(out[i].name)}, i});
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Unit> sorted;
    sorted.reserve(out.size());
    for (const auto& k : keys) sorted.push_back(std::move(out[k.second]));
    return sorted;
}

Rates rates(Connection& conn, const std::vector<std::string>& unit_ids, const std::vector<std::string>& months) {
    Rates out;
    if (unit_ids.empty() || months.empty()) return out;
    static constexpr std::pair<std::string_view, std::optional<double> RateCell::*> metrics[] = {
        {"EXPECTED_REPORTS", &RateCell::expected},
        {"ACTUAL_REPORTS", &RateCell::actual},
        {"ACTUAL_REPORTS_ON_TIME", &RateCell::on_time}};
    constexpr std::size_t CHUNK = 400;
    if (unit_ids.size() > CHUNK) {
        // Many facilities (the region): each dataset's rows of a metric are
        // read by their key prefix and the facilities picked in memory; the
        // same sums as the chunked queries, without a probe per facility.
        // The periods are bounded by a range and picked here (an IN list
        // costs a probe per row); each facility's entry is found once.
        base::TextMap<std::map<std::string, RateCell>*> wanted;
        for (const auto& id : unit_ids) wanted.emplace(id, nullptr);
        const base::TextSet month_set(months.begin(), months.end());
        const auto [low, high] = std::minmax_element(months.begin(), months.end());
        auto st = conn.prepare("SELECT orgunit_id, period, value FROM reporting_rate WHERE dataset_id = ? AND metric = ? "
                               "AND period BETWEEN ? AND ?");
        st.bind(3, *low).bind(4, *high);
        for (auto ds : ref::RMA_DATASETS)
            for (const auto& m : metrics) {
                st.reset();
                st.bind(1, ds).bind(2, m.first);
                while (st.step()) {
                    auto unit = wanted.find(st.text_view(0));
                    if (unit == wanted.end()) continue;
                    const auto period = st.text_view(1);
                    auto month = month_set.find(period);
                    if (month == month_set.end()) continue;
                    if (!unit->second) unit->second = &out[unit->first];
                    auto& slot = (*unit->second)[*month].*(m.second);
                    slot = slot.value_or(0.0) + st.real(2);
                }
            }
        return out;
    }
    for (std::size_t start = 0; start < unit_ids.size(); start += CHUNK) {
        const std::size_t n = std::min(CHUNK, unit_ids.size() - start);
        const std::string sql = "SELECT orgunit_id, period, metric, value FROM reporting_rate WHERE dataset_id IN (" +
                                placeholders(ref::RMA_DATASETS.size()) + ") AND metric IN (" + placeholders(3) +
                                ") AND period IN (" + placeholders(months.size()) + ") AND orgunit_id IN (" +
                                placeholders(n) + ")";
        auto st = conn.prepare(sql);
        int p = 1;
        for (auto ds : ref::RMA_DATASETS) st.bind(p++, ds);
        for (const auto& m : metrics) st.bind(p++, m.first);
        for (const auto& m : months) st.bind(p++, m);
        for (std::size_t i = 0; i < n; ++i) st.bind(p++, unit_ids[start + i]);
        while (st.step()) {
            RateCell& cell = out[st.text(0)][st.text(1)];
            const auto metric = st.text_view(2);
            for (const auto& m : metrics)
                if (m.first == metric) {
                    auto& slot = cell.*(m.second);
                    slot = slot.value_or(0.0) + st.real(3);
                }
        }
    }
    return out;
}

std::vector<std::string> held_months(Connection& conn) {
    std::set<std::string> held;
    // Distinct values by seeking from one to the next through the keys, so
    // the cost follows the months held, not the rows stored.
    auto next_month = conn.prepare("SELECT MIN(month) FROM data_value WHERE month > ?");
    for (std::string m;;) {
        next_month.reset();
        next_month.bind(1, m);
        if (!next_month.step() || next_month.is_null(0)) break;
        m = next_month.text(0);
        held.insert(m);
    }
    auto next_dataset = conn.prepare("SELECT MIN(dataset_id) FROM reporting_rate WHERE dataset_id > ?");
    auto next_metric = conn.prepare("SELECT MIN(metric) FROM reporting_rate WHERE dataset_id = ? AND metric > ?");
    auto next_period =
        conn.prepare("SELECT MIN(period) FROM reporting_rate WHERE dataset_id = ? AND metric = ? AND period > ?");
    auto next = [](core::store::Statement& st) -> std::optional<std::string> {
        if (!st.step() || st.is_null(0)) return std::nullopt;
        return st.text(0);
    };
    for (std::string ds;;) {
        next_dataset.reset();
        next_dataset.bind(1, ds);
        auto d = next(next_dataset);
        if (!d) break;
        ds = *d;
        for (std::string metric;;) {
            next_metric.reset();
            next_metric.bind(1, ds).bind(2, metric);
            auto m = next(next_metric);
            if (!m) break;
            metric = *m;
            for (std::string period;;) {
                next_period.reset();
                next_period.bind(1, ds).bind(2, metric).bind(3, period);
                auto p = next(next_period);
                if (!p) break;
                period = *p;
                const auto digits = [&](std::size_t n) {
                    return std::all_of(period.begin(), period.begin() + static_cast<long>(n), [](char c) { return c >= '0' && c <= '9'; });
                };
                if (period.size() == 6 && digits(6)) {
                    held.insert(period);
                } else if (period.size() > 4 && digits(4) && period[4] > '9') {
                    // A year's months (YYYYMM) sort before its weeks,
                    // quarters and the like (YYYYW1, YYYYQ1): the rest of
                    // the year is passed over in one seek.
                    period.resize(4);
                    period += '\x7f';
                }
            }
        }
    }
    return {held.begin(), held.end()};
}

namespace {

// The candidate elements: id -> name, by the element table's own LIKE.
std::vector<std::pair<std::string, std::string>> like_elements(Connection& conn) {
    std::string sql = "SELECT id, name FROM element WHERE (";
    for (std::size_t i = 0; i < LIKE_PATTERNS.size(); ++i) sql += i ? " OR name LIKE ?" : "name LIKE ?";
    sql += ")";
    auto st = conn.prepare(sql);
    for (std::size_t i = 0; i < LIKE_PATTERNS.size(); ++i) st.bind(static_cast<int>(i + 1), LIKE_PATTERNS[i]);
    std::vector<std::pair<std::string, std::string>> out;
    while (st.step()) out.emplace_back(st.text(0), st.text(1));
    return out;
}

// The org units whose cells are read: the district's, or every one the
// store names; positions in `units`.
base::TextMap<std::uint32_t> unit_table(Connection& conn, const std::optional<std::string>& district,
                                        std::vector<std::string>& units) {
    const bool by_district = district && !district->empty();
    base::TextMap<std::uint32_t> unit_index;
    auto st = by_district ? conn.prepare("SELECT id FROM orgunit WHERE district = ?") : conn.prepare("SELECT id FROM orgunit");
    if (by_district) st.bind(1, *district);
    while (st.step())
        if (unit_index.emplace(st.text_view(0), static_cast<std::uint32_t>(units.size())).second) units.push_back(st.text(0));
    return unit_index;
}

// The combination catalogue: each UID the catalogue names, by position, and
// its name (which may be empty).
struct ComboTable {
    static constexpr std::uint32_t NONE = static_cast<std::uint32_t>(-1);  // not named by the catalogue
    base::TextMap<std::uint32_t> position;
    std::vector<std::string> names;
    std::uint32_t find(std::string_view uid) const {
        auto it = position.find(uid);
        return it == position.end() ? NONE : it->second;
    }
};

ComboTable combo_table(Connection& conn) {
    ComboTable out;
    auto st = conn.prepare("SELECT id, name FROM combo");
    while (st.step())
        if (!st.is_null(1) && out.position.emplace(st.text_view(0), static_cast<std::uint32_t>(out.names.size())).second)
            out.names.push_back(st.text(1));
    return out;
}

// Every cell of the chosen elements in the months, of the district or of
// every org unit the store names, read through the store's keys: by element
// (the primary key's prefix) for the region, by month and org unit (the
// month index) for a district. `sink(element position, unit position,
// combo position, month position, value)`, the unit by its position in
// unit_table, the combination in the ComboTable (NONE when unnamed).
// One reader serves several groups of elements; the region's statement is
// prepared once for all of them.
class CellReader {
public:
    CellReader(Connection& conn, const std::vector<std::string>& months, const std::optional<std::string>& district,
               const base::TextMap<std::uint32_t>& unit_index, const ComboTable& combos)
        : conn_(conn), months_(months), district_(district), unit_index_(unit_index), combos_(combos) {
        for (std::size_t i = 0; i < months.size(); ++i) month_index_.emplace(months[i], i);
    }

    bool by_district() const { return district_ && !district_->empty(); }

    template <class Sink>
    void read(const std::vector<std::pair<std::string, std::string>>& elements, Sink&& sink) {
        if (elements.empty() || months_.empty()) return;
        if (by_district()) {
            for (std::size_t m = 0; m < months_.size(); ++m) read_month(elements, m, sink);
        } else {
            read_region(elements, sink);
        }
    }

    // One month of a district, through the month index, which carries every
    // column read: the district's cells of the month are one range of the
    // index for each org unit, and the elements are picked here (naming them
    // in the query costs a seek per element and org unit).
    template <class Sink>
    void read_month(const std::vector<std::pair<std::string, std::string>>& elements, std::size_t m, Sink&& sink) {
        if (elements.empty()) return;
        if (!district_statement_) {
            district_statement_ = conn_.prepare(
                "SELECT element_id, orgunit_id, combo_id, value FROM data_value WHERE month = ? AND orgunit_id IN "
                "(SELECT id FROM orgunit WHERE district = ?) AND value IS NOT NULL");
        }
        element_position_.clear();
        for (std::size_t i = 0; i < elements.size(); ++i) element_position_.emplace(elements[i].first, i);
        auto& st = *district_statement_;
        st.reset();
        st.bind(1, months_[m]);
        st.bind(2, *district_);
        while (st.step()) {
            auto it = element_position_.find(st.text_view(0));
            if (it == element_position_.end()) continue;
            auto u = unit_index_.find(st.text_view(1));
            if (u == unit_index_.end()) continue;
            sink(it->second, u->second, combos_.find(st.text_view(2)), m, st.real(3));
        }
    }

private:
    template <class Sink>
    void read_region(const std::vector<std::pair<std::string, std::string>>& elements, Sink& sink) {
        if (!region_) {
            // The months are bounded by a range and picked here: a month IN
            // list costs a probe of SQLite's list per row.
            const auto [low, high] = std::minmax_element(months_.begin(), months_.end());
            region_ = conn_.prepare("SELECT orgunit_id, combo_id, month, value FROM data_value WHERE element_id = ? AND "
                                    "month BETWEEN ? AND ? AND value IS NOT NULL");
            region_->bind(2, *low).bind(3, *high);
        }
        auto& st = *region_;
        // Rows come in key order (org unit, then period, then combination),
        // so the org unit and the month of a row are mostly those of the last.
        std::string last_unit, last_month;
        std::int64_t unit_at = -1;
        std::size_t month_at = 0;
        for (std::size_t e = 0; e < elements.size(); ++e) {
            st.reset();
            st.bind(1, elements[e].first);
            while (st.step()) {
                const auto ou = st.text_view(0);
                if (ou != last_unit) {
                    last_unit.assign(ou);
                    auto u = unit_index_.find(ou);
                    unit_at = u == unit_index_.end() ? -1 : static_cast<std::int64_t>(u->second);
                }
                if (unit_at < 0) continue;
                const auto month = st.text_view(2);
                if (month != last_month) {
                    last_month.assign(month);
                    auto m = month_index_.find(month);
                    month_at = m == month_index_.end() ? NOT_READ : m->second;
                }
                if (month_at == NOT_READ) continue;
                sink(e, static_cast<std::uint32_t>(unit_at), combos_.find(st.text_view(1)), month_at, st.real(3));
            }
        }
    }

    static constexpr std::size_t NOT_READ = static_cast<std::size_t>(-1);
    Connection& conn_;
    const std::vector<std::string>& months_;
    const std::optional<std::string>& district_;
    const base::TextMap<std::uint32_t>& unit_index_;
    const ComboTable& combos_;
    base::TextMap<std::size_t> month_index_;
    std::optional<core::store::Statement> region_;
    std::optional<core::store::Statement> district_statement_;
    base::TextMap<std::size_t> element_position_;  // of the elements of the read in course
};

// Reads run on connections of their own to the store's file, on a few
// threads, while the caller's thread works on what has come in: stepping
// through the store's rows is most of a review's load. Tasks are numbered as
// added; wait(i) gives task i's outcome (its error rethrown). A worker starts
// a task at most `window` places past the last one waited for, so what has
// been read and not yet taken stays bounded. Without a file (an in-memory
// store), while the caller's connection holds an open transaction (other
// connections would not see its rows) or with no thread to spare, each task
// runs on the caller's connection when it is waited for.
class Readers {
public:
    using Task = std::function<void(Connection&)>;

    Readers(Connection& conn, std::size_t threads, std::size_t window) : conn_(conn), window_(std::max<std::size_t>(window, 1)) {
        const auto file = conn.file();
        if (!file || conn.in_transaction()) return;
        for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this, f = *file] { work(f); });
    }
    ~Readers() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            stop_ = true;
        }
        ready_.notify_all();
        for (auto& w : workers_) w.join();
    }
    Readers(const Readers&) = delete;
    Readers& operator=(const Readers&) = delete;

    std::size_t add(Task task) {
        std::size_t at = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            tasks_.push_back(Slot{std::move(task), false, nullptr});
            at = tasks_.size() - 1;
        }
        ready_.notify_one();
        return at;
    }

    void wait(std::size_t i) {
        if (workers_.empty()) {
            Slot& slot = tasks_[i];
            if (slot.done) return;
            slot.done = true;
            Task task = std::move(slot.task);
            task(conn_);
            return;
        }
        std::unique_lock<std::mutex> guard(lock_);
        if (i > waited_) {
            waited_ = i;
            ready_.notify_all();
        }
        finished_.wait(guard, [&] { return tasks_[i].done; });
        if (tasks_[i].error) std::rethrow_exception(tasks_[i].error);
    }

private:
    struct Slot {
        Task task;
        bool done = false;
        std::exception_ptr error;
    };

    void work(const std::filesystem::path& file) {
        std::optional<Connection> conn;
        std::exception_ptr failed;
        try {
            conn.emplace(file);
            conn->exec("PRAGMA busy_timeout=10000");
        } catch (...) {
            failed = std::current_exception();
        }
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            ready_.wait(guard, [&] { return stop_ || (next_ < tasks_.size() && next_ < waited_ + window_); });
            if (stop_) return;
            Slot& slot = tasks_[next_++];
            Task task = std::move(slot.task);
            guard.unlock();
            std::exception_ptr error = failed;
            if (!error) {
                try {
                    task(*conn);
                } catch (...) {
                    error = std::current_exception();
                }
            }
            task = nullptr;
            guard.lock();
            slot.done = true;
            slot.error = error;
            finished_.notify_all();
        }
    }

    Connection& conn_;
    const std::size_t window_;
    std::mutex lock_;
    std::condition_variable ready_, finished_;
    std::deque<Slot> tasks_;  // slots stay in place as tasks are added
    std::size_t next_ = 0, waited_ = 0;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

// A cell as a read gives it, before its combination is interned.
struct RawCell {
    double value;
    std::uint32_t unit;
    std::uint32_t combo;    // in the ComboTable
    std::uint32_t element;  // in the elements read
    std::uint32_t month;
};
using RawCells = std::vector<RawCell>;

}  // namespace

std::vector<ValueRow> value_rows(Connection& conn, const std::vector<std::string>& months,
                                 const std::optional<std::string>& district) {
    const auto elements = like_elements(conn);
    const auto combos = combo_table(conn);
    std::vector<ValueRow> out;
    std::vector<std::string> units;
    const auto unit_index = unit_table(conn, district, units);
    CellReader(conn, months, district, unit_index, combos)
        .read(elements, [&](std::size_t e, std::uint32_t unit, std::uint32_t combo, std::size_t month, double v) {
                   out.push_back(ValueRow{elements[e].first, elements[e].second, units[unit],
                                          combo == ComboTable::NONE ? std::nullopt
                                                                    : std::optional<std::string>(combos.names[combo]),
                                          months[month], v});
               });
    return out;
}

std::vector<ValueRow> value_rows_query(Connection& conn, const std::vector<std::string>& months,
                                       const std::optional<std::string>& district) {
    std::string sql =
        "SELECT v.element_id, e.name AS element, o.id AS orgunit_id, c.name AS category, v.month, v.value FROM "
        "data_value v JOIN element e ON e.id = v.element_id JOIN orgunit o ON o.id = v.orgunit_id LEFT JOIN combo c "
        "ON c.id = v.combo_id WHERE ";
    sql += "v.month IN (" + placeholders(months.size()) + ")";
    sql += " AND (";
    for (std::size_t i = 0; i < LIKE_PATTERNS.size(); ++i) sql += i ? " OR e.name LIKE ?" : "e.name LIKE ?";
    sql += ")";
    const bool by_district = district && !district->empty();
    if (by_district) sql += " AND o.district = ?";
    auto st = conn.prepare(sql);
    int p = 1;
    for (const auto& m : months) st.bind(p++, m);
    for (auto pat : LIKE_PATTERNS) st.bind(p++, pat);
    if (by_district) st.bind(p++, *district);
    std::vector<ValueRow> out;
    while (st.step()) {
        if (st.is_null(5)) continue;
        out.push_back(ValueRow{st.text(0), st.text(1), st.text(2), st.optional_text(3), st.text(4), st.real(5)});
    }
    return out;
}

// ---- load -------------------------------------------------------------------------

namespace {
// Reader threads of a load, besides the caller's.
constexpr std::size_t READER_THREADS = 3;

// The region's cells are read once, in key order: a large page cache would
// keep pages the load never comes back to (tens of megabytes), so the
// connection's cache is held small while loading and given back after.
class SmallPageCache {
public:
    explicit SmallPageCache(Connection& conn) : conn_(conn) {
        auto st = conn.prepare("PRAGMA cache_size");
        if (!st.step()) return;
        saved_ = st.integer(0);
        // Negative sizes are in KiB, positive ones in pages.
        const bool larger = saved_ < 0 ? -*saved_ > SMALL_KIB : *saved_ * 4 > SMALL_KIB;
        if (!larger) {
            saved_.reset();
            return;
        }
        conn.exec("PRAGMA cache_size=-" + std::to_string(SMALL_KIB));
    }
    ~SmallPageCache() {
        if (!saved_) return;
        try {
            conn_.exec("PRAGMA cache_size=" + std::to_string(*saved_));
        } catch (...) {
            // The cache size only tunes speed; a connection that cannot take
            // it back keeps the small one.
        }
    }
    SmallPageCache(const SmallPageCache&) = delete;
    SmallPageCache& operator=(const SmallPageCache&) = delete;

private:
    static constexpr std::int64_t SMALL_KIB = 8192;
    Connection& conn_;
    std::optional<std::int64_t> saved_;
};
}  // namespace


Dataset load(Connection& conn, std::string_view scope, std::string_view period) {
    // A district is read on the caller's thread alone: its few reads cost
    // about what starting threads and opening connections costs.
    const std::size_t cores = std::thread::hardware_concurrency();
    const bool threads = is_region(scope) && cores > 1;
    return load(conn, scope, period, threads ? std::min<std::size_t>(READER_THREADS, cores - 1) : 0);
}

Dataset load(Connection& conn, std::string_view scope, std::string_view period, std::size_t reader_threads) {
    std::optional<SmallPageCache> cache;
    if (is_region(scope)) cache.emplace(conn);
    Dataset d;
    d.scope = std::string(scope);
    d.period = std::string(period);
    // 1-3. Months, look-back windows and the months read.
    d.months = core::periods::months_for(period);
    d.previous = previous_month(d.months);
    if (d.months.size() == 1) {
        d.previous_window = {*d.previous};
        d.trailing = trailing_window(d.months);
    } else {
        const int n = static_cast<int>(d.months.size());
        for (int i = 0; i < n; ++i) d.previous_window.push_back(shift_month(d.months.front(), i - n));
        d.trailing = d.months;
    }
    std::set<std::string> read_set(d.months.begin(), d.months.end());
    read_set.insert(d.previous_window.begin(), d.previous_window.end());
    read_set.insert(d.trailing.begin(), d.trailing.end());
    const std::vector<std::string> read_months(read_set.begin(), read_set.end());
    std::vector<bool> in_review(read_months.size()), in_read(read_months.size(), true);
    for (std::size_t i = 0; i < read_months.size(); ++i)
        in_review[i] = std::find(d.months.begin(), d.months.end(), read_months[i]) != d.months.end();

    // 4-5. District filter and facilities.
    std::optional<std::string> district;
    if (!is_region(scope)) district = std::string(scope);
    d.units = units(conn, scope);

    // 7-8. The reads of the store. The cells are read by line: each
    // candidate element is matched once; only the elements some line takes
    // are read.
    std::vector<std::string> ids;
    for (const auto& u : d.units) ids.push_back(u.id);
    std::vector<std::pair<std::string, std::string>> chosen_elements;
    std::vector<int> line_of;
    std::set<std::string> logistics;
    for (auto& [id, name] : like_elements(conn)) {
        const int line = lines::match_id(name);
        if (line < 0) {
            if (lines::STOCK_RX().contains(name)) logistics.insert(name);
            continue;
        }
        chosen_elements.emplace_back(id, name);
        line_of.push_back(line);
    }
    d.logistics.assign(logistics.begin(), logistics.end());
    const auto combos = combo_table(conn);
    std::vector<std::string> unit_names;  // org units read, by position
    const auto unit_index = unit_table(conn, district, unit_names);
    std::vector<std::vector<std::size_t>> candidates_of(lines::KEY_COUNT);
    for (std::size_t e = 0; e < chosen_elements.size(); ++e)
        candidates_of[static_cast<std::size_t>(line_of[e])].push_back(e);
    // Each combination's field, interned here before any reader starts.
    const std::uint16_t default_field = static_cast<std::uint16_t>(field_id("default"));
    std::vector<std::uint16_t> combo_field(combos.names.size(), default_field);
    for (std::size_t i = 0; i < combos.names.size(); ++i)
        if (!combos.names[i].empty()) combo_field[i] = static_cast<std::uint16_t>(field_id(combos.names[i]));
    auto field_of = [&combo_field, default_field](std::uint32_t combo) {
        return combo == ComboTable::NONE ? default_field : combo_field[combo];
    };

    // What each read of cells covers: a district is read month by month
    // through the month index, every element at once; the region element
    // by element through the key, one line at a time (so that a few lines'
    // cells are in memory at a time), each line's element chosen and its
    // slots added up by the reader.
    struct CellRead {
        std::vector<std::size_t> positions;  // in chosen_elements
        std::vector<std::pair<std::string, std::string>> elements;
        std::size_t month = 0;  // of a district read
        RawCells cells;
        std::optional<LineChoice> choice;  // of a region read
        std::size_t task = 0;
    };
    std::vector<CellRead> cell_reads;
    if (district) {
        std::vector<std::size_t> all(chosen_elements.size());
        for (std::size_t e = 0; e < all.size(); ++e) all[e] = e;
        if (!all.empty())
            for (std::size_t m = 0; m < read_months.size(); ++m) cell_reads.push_back({all, chosen_elements, m, {}, {}, 0});
    } else {
        for (const auto& positions : candidates_of) {
            if (positions.empty()) continue;
            CellRead r{positions, {}, 0, {}, {}, 0};
            for (std::size_t e : positions) r.elements.push_back(chosen_elements[e]);
            cell_reads.push_back(std::move(r));
        }
    }
    std::vector<std::string> held;
    Rates rates_read;

    auto read_cells = [&read_months, &district, &unit_index, &combos](CellRead& r, Connection& c) {
        CellReader reader(c, read_months, district, unit_index, combos);
        auto sink = [&](std::size_t k, std::uint32_t unit, std::uint32_t combo, std::size_t month, double v) {
            r.cells.push_back(RawCell{v, unit, combo, static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(month)});
        };
        if (reader.by_district()) reader.read_month(r.elements, r.month, sink);
        else reader.read(r.elements, sink);
    };
    // A cell read, appended to its element; true for the element's first
    // cell, which gives the element its id and name.
    auto add_cell = [&field_of](Element& e, const std::pair<std::string, std::string>& element, const RawCell& cell) {
        const bool first = e.rows.empty();
        if (first) {
            e.element_id = element.first;
            e.name = element.second;
        }
        e.rows.push_back(Element::Cell{cell.value, cell.unit, field_of(cell.combo), static_cast<std::uint16_t>(cell.month)});
        return first;
    };
    // One line of the region: its cells read, its element chosen, its slots
    // added up.
    auto read_line = [&read_cells, &add_cell, &in_review, &in_read](CellRead& r, Connection& c) {
        read_cells(r, c);
        std::vector<Element> elements(r.elements.size());
        std::vector<std::size_t> count(r.elements.size(), 0);
        for (const auto& cell : r.cells) ++count[cell.element];
        std::vector<const Element*> members;  // by first appearance
        for (const auto& cell : r.cells) {
            Element& e = elements[cell.element];
            if (add_cell(e, r.elements[cell.element], cell)) {
                e.rows.reserve(count[cell.element]);
                members.push_back(&e);
            }
        }
        RawCells().swap(r.cells);
        if (!members.empty()) r.choice = choose_line(members, in_review, in_read);
    };

    // The reads run on reader threads (declared after everything their
    // tasks use, so that they end first).
    Readers readers(conn, reader_threads, 2 * std::max<std::size_t>(reader_threads, 1));
    const std::size_t held_task = readers.add([&](Connection& c) { held = held_months(c); });
    const std::size_t rates_task = readers.add([&](Connection& c) { rates_read = rates(c, ids, read_months); });
    // A district's cells are read on the caller's connection, whose page
    // cache is warm: a few thousand seeks cost less there than on threads
    // that each open the store afresh.
    if (!district)
        for (auto& r : cell_reads) r.task = readers.add([&r, &read_line](Connection& c) { read_line(r, c); });

    // 6. Population (from files, while the store is read). Every health area
    // of the facilities is wanted: two areas of one name (in two districts)
    // each keep their own figure, from the files, which name areas by id, or
    // from the extract, which lists each district's areas under it.
    std::vector<population::Area> areas;
    std::set<std::string> seen;
    for (const auto& u : d.units) {
        if (!u.area || u.area->empty() || !u.area_id || u.area_id->empty()) continue;
        if (!seen.insert(*u.area_id).second) continue;
        std::optional<std::string> district;
        if (u.district && !u.district->empty()) district = u.district;
        areas.push_back({*u.area_id, *u.area, district});
    }
    d.population_year = d.months.back().substr(0, 4);
    std::tie(d.population, d.population_source) = population::load(d.population_year, areas);

    // The cells of each (org unit, month), found once; equal field sets
    // share one stored set.
    const std::size_t width = read_months.size();
    std::vector<LineMap*> value_cell(unit_names.size() * width, nullptr), u5_cell(unit_names.size() * width, nullptr);
    std::vector<LineFields*> filled_cell(unit_names.size() * width, nullptr);
    // One pool of sets for the whole dataset; every cell that views one of
    // them keeps the pool.
    auto pool = std::make_shared<std::set<FieldSet>>();
    const std::shared_ptr<const void> owner = pool;
    const FieldSet* last = nullptr;  // neighbouring slots mostly hold the same set
    auto shared = [&](const FieldSet& s) {
        if (last && *last == s) return last;
        last = &*pool->insert(s).first;
        return last;
    };

    // 9-10. One element per line, then the line's values, line by line in
    // key order (so each cell's fields are appended at its end).
    auto apply = [&](int line, const LineChoice& choice) {
        const std::string key(lines::key_name(line));
        d.elements[key] = choice.name;
        if (!choice.others.empty()) d.unused[key] = std::vector<std::string>(choice.others.begin(), choice.others.end());
        const SetTable& table = choice.table;
        // Each distinct set is pooled once, and merged once into the line's
        // fields and into those of each month it was met in.
        const std::size_t set_count = table.sets.size();
        std::vector<const FieldSet*> pooled(set_count, nullptr);
        std::vector<std::uint8_t> met_in(width * set_count, 0);
        for (const auto& [slot_key, slot] : choice.slots) {
            const std::size_t k = static_cast<std::size_t>(slot_key.first) * width + slot_key.second;
            if (!value_cell[k]) {
                const std::string& unit = unit_names[slot_key.first];
                const std::string& month = read_months[slot_key.second];
                value_cell[k] = &d.values[unit][month];
                filled_cell[k] = &d.filled[unit][month];
                filled_cell[k]->own(owner);
                // Room for every line at once (given back once loaded).
                filled_cell[k]->reserve(lines::KEY_COUNT);
            }
            value_cell[k]->set(line, slot.total);
            const FieldSet*& set = pooled[slot.set];
            if (!set) set = shared(table.sets[slot.set]);
            filled_cell[k]->append(line, set);
            met_in[slot_key.second * set_count + slot.set] = 1;
            if (slot.under_five) {
                if (!u5_cell[k]) u5_cell[k] = &d.u5[unit_names[slot_key.first]][read_months[slot_key.second]];
                u5_cell[k]->set(line, *slot.under_five);
            }
        }
        FieldSet seen;
        auto& months_of_line = d.month_fields[line];
        for (std::size_t m = 0; m < width; ++m) {
            FieldSet of_month;
            bool any = false;
            for (std::size_t s = 0; s < set_count; ++s)
                if (met_in[m * set_count + s]) {
                    merge_fields(of_month, table.sets[s]);
                    any = true;
                }
            if (!any) continue;
            merge_fields(seen, of_month);
            months_of_line[read_months[m]] = std::move(of_month);
        }
        d.fields.set(line, std::move(seen));
    };
    if (district) {
        std::vector<Element> element_of(chosen_elements.size());
        std::vector<std::vector<const Element*>> members_of(lines::KEY_COUNT);  // per line, by first appearance
        for (auto& r : cell_reads) {
            read_cells(r, conn);
            for (const auto& c : r.cells) {
                const std::size_t e = r.positions[c.element];
                if (add_cell(element_of[e], chosen_elements[e], c))
                    members_of[static_cast<std::size_t>(line_of[e])].push_back(&element_of[e]);
            }
            RawCells().swap(r.cells);
        }
        for (int line = 0; line < static_cast<int>(lines::KEY_COUNT); ++line) {
            const auto& members = members_of[static_cast<std::size_t>(line)];
            if (members.empty()) continue;
            apply(line, choose_line(members, in_review, in_read));
            for (const Element* e : members) std::vector<Element::Cell>().swap(element_of[static_cast<std::size_t>(e - element_of.data())].rows);
        }
    } else {
        std::size_t next = 0;
        for (int line = 0; line < static_cast<int>(lines::KEY_COUNT); ++line) {
            if (candidates_of[static_cast<std::size_t>(line)].empty()) continue;
            CellRead& r = cell_reads[next++];
            readers.wait(r.task);
            if (r.choice) apply(line, *r.choice);
            r.choice.reset();
        }
    }
    readers.wait(rates_task);
    d.rates = std::move(rates_read);

    for (auto& [unit, months] : d.filled)
        for (auto& [month, fields] : months) fields.shrink();

    // 11. Derived keys, written in every month read, counted in the review's.
    d.consultation_sources = {{"rma", 0}, {"vuru", 0}, {"admissions_rma", 0}, {"deaths_all_rma", 0}};
    for (auto& [unit, months] : d.values) {
        auto u5_of = d.u5.find(unit);
        for (auto& [month, cell] : months) {
            LineMap scratch;
            LineMap* under = &scratch;
            if (u5_of != d.u5.end()) {
                auto m = u5_of->second.find(month);
                if (m != u5_of->second.end()) under = &m->second;
            }
            const bool counted = read_set.count(month) && std::find(d.months.begin(), d.months.end(), month) != d.months.end();
            if (auto source = apply_consultations(cell, *under); source && counted) ++d.consultation_sources[*source];
            for (const auto& key : apply_rma_fallbacks(cell, *under))
                if (counted) ++d.consultation_sources[key + "_rma"];
        }
    }

    // 12. Held months.
    readers.wait(held_task);
    d.held_months = std::move(held);
    return d;
}

}  // namespace corvane::products::malaria::data
