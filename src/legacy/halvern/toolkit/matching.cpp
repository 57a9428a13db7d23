// Element matching, per-facility totals, the facility table of a section
// without a builder of its own, and the data-entry suspects.
#include <algorithm>
#include <functional>
#include <set>

#include "base/markdown_safe.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/labels.hpp"
#include "legacy/halvern/toolkit/patterns.hpp"
#include "legacy/halvern/toolkit/report_tools.hpp"

namespace corvane::legacy::halvern::report {

namespace {

const std::string& element_of(const Json& entry) { return entry.at("element").get_ref<const std::string&>(); }
const std::string& category_of(const Json& entry) { return entry.at("category").get_ref<const std::string&>(); }
double total_of(const Json& entry) { return entry.at("total").get<double>(); }

void add(FacilityMap& map, const std::string& name, double value) {
    if (double* held = map.find(name))
        *held += value;
    else
        map.set(name, value);
}

// Adds each facility value of the entry into `map`; true when it lists one.
bool add_facilities(FacilityMap& map, const Json& entry) {
    const Json& facilities = entry.at("facilities");
    for (const auto& [name, v] : facilities.items()) add(map, name, v.get<double>());
    return !facilities.empty();
}

// The first of the largest, in insertion order.
template <class Items, class ValueOf>
std::size_t first_largest(const Items& items, const ValueOf& value_of) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < items.size(); ++i)
        if (value_of(items[i]) > value_of(items[best])) best = i;
    return best;
}

const base::Regex& prefix_rx() {
    static const base::Regex rx{R"(^(RMA\d{4}|CAMP\d{4}|MAPE\d*|VURU|PNLT|CNLS|Cnls|CSU|GAS_PEV)[_ ]?[\d._]*\.?)"};
    return rx;
}

// A text cut to its first `n` code points, without a mark.
std::string first_code_points(std::string_view text, std::size_t n) {
    std::u32string cps = base::to_u32(text);
    if (cps.size() > n) cps.resize(n);
    return base::to_utf8(cps);
}

}  // namespace

// ---- names

std::string label(std::string_view e) {
    std::string rest(e);
    if (auto m = prefix_rx().match(e)) rest = std::string(e.substr(m->end()));
    rest = base::strip(rest);
    return rest.empty() ? std::string(e) : rest;
}

std::string readable(std::string_view name) {
    // Codes some datasets put before the name ("DS_", "CAMP_MILDA_",
    // "MTN_FL_", "H_26.") and the underscores that join its words.
    static const base::Regex key_prefix(R"(^(?:(?:CAMP|MTN)_[A-Z]+[_ ]|DS_|Cons_|PALU_|H_(?:\d+\.)?)\s*)");
    std::string text(name);
    if (auto m = key_prefix.match(text); m && m->end() < text.size()) text.erase(0, m->end());
    std::replace(text.begin(), text.end(), '_', ' ');
    text = base::strip(text);
    return text.empty() ? std::string(name) : text;
}

std::string disp(std::string_view e, std::size_t width) {
    const std::string name = label(e);
    if (i18n::is_fr()) return readable(name);
    // A curated name first: some tables hold names with their underscores
    // ("Population_0-11 mois").
    if (name.find('_') == std::string::npos || labels::curated(name)) return labels::en(name, width);
    return labels::en(readable(name), width);
}

std::string shown_category(const std::string& category) {
    const std::string english = i18n::is_fr() ? category : labels::category_en(category);
    return english != category ? english : readable(category);
}

// ---- selections

Rows section_rows(const Json& doc, const base::Regex& rx, const UsedSet& used) {
    Rows out;
    for (const Json& entry : indicators(doc)) {
        if (used.count(&entry) != 0) continue;
        if (total_of(entry) == 0) continue;
        if (rx.contains(element_of(entry))) out.push_back(&entry);
    }
    return out;
}

FacilityMap element_totals(const Entries& indicators, const base::Regex& rx) {
    FacilityMap sums;
    for (const Json* entry : indicators)
        if (rx.contains(element_of(*entry))) add(sums, element_of(*entry), total_of(*entry));
    return sums;
}

std::optional<std::string> best_element(const Entries& indicators, const base::Regex& rx) {
    const FacilityMap sums = first_form_lines(element_totals(indicators, rx), rx);
    if (sums.empty()) return std::nullopt;
    return sums[first_largest(sums, [](const auto& item) { return item.second; })].first;
}

FacilityMap facility_totals(const Entries& rows, const Key& key) {
    FacilityMap out;
    for (const Json* entry : rows)
        if (element_of(*entry) == key.first && category_of(*entry) == key.second) add_facilities(out, *entry);
    return out;
}

namespace {
std::vector<std::pair<std::string, FacilityMap>> matching_per_element(const Entries& indicators, const base::Regex& rx);
std::size_t matching_counted(const std::vector<std::pair<std::string, FacilityMap>>& per_element,
                             const base::Regex& rx);
}  // namespace

FacilityMap first_form_lines(const FacilityMap& per_element, const base::Regex& rx) {
    const auto later = [&](const auto& item) { return later_form_line(rx, item.first); };
    if (std::all_of(per_element.begin(), per_element.end(), later)) return per_element;
    FacilityMap out;
    for (const auto& item : per_element)
        if (!later(item)) out.set(item.first, item.second);
    return out;
}

std::optional<std::string> counted_element(const Entries& indicators, const base::Regex& rx) {
    const auto per_element = matching_per_element(indicators, rx);
    if (per_element.empty()) return std::nullopt;
    return per_element[matching_counted(per_element, rx)].first;
}

base::Regex one_line_rx(const std::string& element) {
    return base::Regex("^" + base::regex_escape(element) + "$", base::Regex::NONE);
}

std::optional<base::Regex> counted_line_rx(const Entries& indicators, const base::Regex& rx) {
    // A figure two forms carry is counted on either line, per facility-month.
    if (read_on_two_forms(rx)) return base::Regex(rx.pattern(), base::Regex::IGNORECASE);
    if (const std::optional<std::string> line = counted_element(indicators, rx)) return one_line_rx(*line);
    return std::nullopt;
}

bool holds_line(const Entries& rows, const std::string& element) {
    return std::any_of(rows.begin(), rows.end(), [&](const Json* entry) {
        if (entry->at("element").get_ref<const std::string&>() != element) return false;
        const auto facilities = entry->find("facilities");
        return facilities != entry->end() && facilities->is_object() && !facilities->empty();
    });
}

SharedLine shared_line(const Entries& now, const std::vector<Entries>& others, const base::Regex& rx) {
    SharedLine out;
    out.counted = counted_element(now, rx);
    if (!out.counted) return out;
    out.others_hold = std::all_of(others.begin(), others.end(),
                                  [&](const Entries& other) { return counted_element(other, rx).has_value(); });
    const auto everywhere = [&](const std::string& element) {
        return std::all_of(others.begin(), others.end(),
                           [&](const Entries& other) { return holds_line(other, element); });
    };
    if (everywhere(*out.counted)) {
        out.line = out.counted;
        return out;
    }
    // Of this period's lines that every other period holds, the one the
    // period counts (largest on the values that can be).
    Rows held;
    for (const Json* entry : now)
        if (const std::string& element = entry->at("element").get_ref<const std::string&>();
            rx.contains(element) && everywhere(element))
            held.push_back(entry);
    out.line = counted_element(held, rx);
    return out;
}

namespace {
// The entries whose lines facility_totals_rx counts on this thread, set by
// LinesCountedAs.
thread_local const Entries* lines_counted_as = nullptr;
}  // namespace

LinesCountedAs::LinesCountedAs(const Entries& reference) : reference_(reference), outer_(lines_counted_as) {
    lines_counted_as = &reference_;
}

LinesCountedAs::~LinesCountedAs() { lines_counted_as = outer_; }

namespace {
FacilityMap on_two_forms(const Entries& indicators,
                         const std::vector<std::pair<std::string, FacilityMap>>& per_element, const base::Regex& rx);
}  // namespace

FacilityMap facility_totals_rx(const Entries& indicators, const base::Regex& rx) {
    const auto per_element = matching_per_element(indicators, rx);
    if (per_element.empty()) return {};
    // Every period counts the same facility-months' figure, on whichever
    // form each sent it: no line to share.
    if (read_on_two_forms(rx)) return on_two_forms(indicators, per_element, rx);
    if (lines_counted_as != nullptr) {
        const SharedLine shared = shared_line(*lines_counted_as, {indicators}, rx);
        if (shared.line)
            for (const auto& [element, map] : per_element)
                if (element == *shared.line) return map;
        // The reference counts a line these entries do not share: no figure.
        if (shared.counted) return {};
    }
    return per_element[matching_counted(per_element, rx)].second;
}

std::set<std::string> on_first_form(const Entries& indicators, const base::Regex& rx) {
    std::set<std::string> out;
    for (const Json* entry : indicators)
        if (const std::string& element = element_of(*entry); rx.contains(element) && !later_form_line(rx, element))
            for (const auto& [facility, v] : entry->at("facilities").items()) out.insert(facility);
    return out;
}

namespace {
// The facilities' values of `line` as its entries keep them under `key`
// (the months a keeping step chose); without such a key, those of the
// facilities `counted` accepts.
FacilityMap kept_on_line(const Entries& indicators, const std::string& line, std::string_view key,
                         const std::function<bool(const std::string&)>& counted) {
    FacilityMap kept, values;
    bool any_kept = false;
    for (const Json* entry : indicators) {
        if (element_of(*entry) != line) continue;
        add_facilities(values, *entry);
        const auto at = entry->find(key);
        if (at == entry->end() || !at->is_object()) continue;
        any_kept = true;
        for (const auto& [facility, v] : at->items())
            if (v.is_number()) add(kept, facility, v.get<double>());
    }
    if (any_kept) return kept;
    FacilityMap out;
    for (const auto& [facility, v] : values)
        if (counted(facility)) out.set(facility, v);
    return out;
}
}  // namespace

FacilityMap later_form_alone(const Entries& indicators, const std::string& line,
                             const std::set<std::string>& first_form) {
    return kept_on_line(indicators, line, LATER_FORM_ALONE_KEY,
                        [&](const std::string& facility) { return !first_form.contains(facility); });
}

FormsCounted forms_counted(const Entries& month_indicators, const base::Regex& rx) {
    FormsCounted out;
    out.first = on_first_form(month_indicators, rx);
    for (const Json* entry : month_indicators)
        if (const std::string& element = element_of(*entry); rx.contains(element) && later_form_line(rx, element))
            for (const auto& [facility, v] : entry->at("facilities").items())
                if (!out.first.contains(facility)) out.later.insert(facility);
    return out;
}

FacilityMap on_counted_form(const Entries& indicators, const std::string& line,
                            const std::set<std::string>& counted_here) {
    return kept_on_line(indicators, line, ON_COUNTED_FORM_KEY,
                        [&](const std::string& facility) { return counted_here.contains(facility); });
}

namespace {

// Element -> its facility values, the elements in order of entering (with
// their first listed facility).
std::vector<std::pair<std::string, FacilityMap>> matching_per_element(const Entries& indicators, const base::Regex& rx) {
    std::vector<std::pair<std::string, FacilityMap>> per_element;  // in order of entering
    base::OrderedMap<std::size_t> position;                        // element -> index in per_element
    for (const Json* entry : indicators) {
        const std::string& element = element_of(*entry);
        if (!rx.contains(element)) continue;
        if (const std::size_t* at = position.find(element)) {
            add_facilities(per_element[*at].second, *entry);
            continue;
        }
        FacilityMap map;
        if (!add_facilities(map, *entry)) continue;  // enters with its first listed facility
        position.set(element, per_element.size());
        per_element.emplace_back(element, std::move(map));
    }
    return per_element;
}

// The element counted: the line is chosen on the values that can be, so
// that one facility's count below zero, or one no register holds, does not
// switch every facility to another line; and, of a count two forms carry,
// among the lines of the form read first (later_form_line), whatever the
// other form's line holds.
std::size_t matching_counted(const std::vector<std::pair<std::string, FacilityMap>>& per_element,
                             const base::Regex& rx) {
    const bool first_form_held = std::any_of(per_element.begin(), per_element.end(),
                                             [&](const auto& item) { return !later_form_line(rx, item.first); });
    const auto countable_sum = [&](const auto& item) {
        // Below any sum of the first form's lines.
        if (first_form_held && later_form_line(rx, item.first)) return -1.0;
        double total = 0;
        for (const auto& [facility, v] : item.second)
            if (v > 0 && v < SUSPECT_VALUE) total += v;
        return total;
    };
    return first_largest(per_element, countable_sum);
}

// A figure two forms carry, per facility-month: the line counted of the
// form read first, where the facility sent a line of that form, and the
// line counted of the later form in the months it sent none
// (later_form_alone).
FacilityMap on_two_forms(const Entries& indicators,
                         const std::vector<std::pair<std::string, FacilityMap>>& per_element, const base::Regex& rx) {
    std::vector<std::pair<std::string, FacilityMap>> first, later;
    for (const auto& item : per_element) (later_form_line(rx, item.first) ? later : first).push_back(item);
    if (later.empty()) return first[matching_counted(first, rx)].second;
    const std::string& later_line = later[matching_counted(later, rx)].first;
    if (first.empty()) return later[matching_counted(later, rx)].second;
    FacilityMap out = first[matching_counted(first, rx)].second;
    for (const auto& [facility, v] : later_form_alone(indicators, later_line, on_first_form(indicators, rx)))
        add(out, facility, v);
    return out;
}

}  // namespace

FacilityMap totals_rx_all(const Entries& indicators, const base::Regex& rx) {
    FacilityMap out;
    for (const Json* entry : indicators)
        if (rx.contains(element_of(*entry))) add_facilities(out, *entry);
    return out;
}

FacilityMap fac_by_cat(const Entries& indicators, const base::Regex& el_rx, const base::Regex& cat_rx) {
    FacilityMap out;
    for (const Json* entry : indicators)
        if (el_rx.contains(element_of(*entry)) && cat_rx.contains(category_of(*entry))) add_facilities(out, *entry);
    return out;
}

FacilityMap fac_max(const FacilityMap& a, const FacilityMap& b) {
    FacilityMap out;
    for (const auto& [name, v] : a) out.set(name, std::max(v, value_or_zero(b, name)));
    for (const auto& [name, v] : b)
        if (!a.contains(name)) out.set(name, std::max(v, 0.0));
    return out;
}

FacilityMap causes_en(const Entries& indicators, std::string_view kind) {
    FacilityMap out;
    const bool fr = i18n::is_fr();
    for (const Json* entry : indicators) {
        const auto m = MORBIDITY_RX().match(element_of(*entry));
        if (!m || m->group(1) != kind) continue;
        const double total = total_of(*entry);
        if (!(total > 0)) continue;
        const std::string cause = base::strip(m->str(2));
        std::string key = fr ? labels::cause_fr(cause) : labels::en(cause);
        while (!key.empty() && key.back() == '*') key.pop_back();
        add(out, key, total);
    }
    return out;
}

// ---- facility table and suspects

FacilityTable facility_table(const Entries& rows, std::size_t max_cols) {
    FacilityTable out;
    for (const Json* entry : rows) out.by_el.add(key_of(*entry), total_of(*entry));

    std::vector<std::pair<Key, double>> ranked = out.by_el.items();
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) { return x.second > y.second; });
    std::vector<Key> plausible;
    for (const auto& [key, total] : ranked)
        if (total < SUSPECT_VALUE) plausible.push_back(key);
    if (plausible.empty())
        for (const auto& [key, total] : ranked) plausible.push_back(key);
    if (plausible.size() > max_cols) plausible.resize(max_cols);
    out.cols = std::move(plausible);

    std::vector<std::string> facilities;
    for (const Json* entry : rows)
        for (const auto& [name, v] : entry->at("facilities").items()) facilities.push_back(name);
    std::sort(facilities.begin(), facilities.end());  // UTF-8 byte order is code-point order
    facilities.erase(std::unique(facilities.begin(), facilities.end()), facilities.end());

    // facility -> (column -> value)
    base::OrderedMap<std::map<Key, double>> grid;
    for (const Json* entry : rows) {
        const Key key = key_of(*entry);
        if (std::find(out.cols.begin(), out.cols.end(), key) == out.cols.end()) continue;
        for (const auto& [name, v] : entry->at("facilities").items()) {
            std::map<Key, double>* cells = grid.find(name);
            if (cells == nullptr) cells = &grid.set(name, {});
            (*cells)[key] += v.get<double>();
        }
    }

    std::string header = "| HEALTH FACILITY | ";
    std::string separator = "|---|";
    for (std::size_t i = 0; i < out.cols.size(); ++i) {
        const auto& [element, category] = out.cols[i];
        std::string head = labels::en(label(element), 38);
        if (category != "default") head += " [" + shown_category(category) + "]";
        header += (i ? " | " : "") + base::cell_safe(head);
        separator += "---|";
    }
    out.lines.push_back(header + " |");
    out.lines.push_back(separator);
    for (const std::string& name : facilities) {
        std::string line = "| " + base::cell_safe(first_code_points(name, 34)) + " | ";
        const std::map<Key, double>* cells = grid.find(name);
        // A facility that sent no value shows "—", one that recorded 0
        // shows "0", as the regional league table tells them apart.
        for (std::size_t i = 0; i < out.cols.size(); ++i) {
            std::string cell = "\u2014";
            if (cells != nullptr)
                if (auto at = cells->find(out.cols[i]); at != cells->end()) cell = fmt(at->second);
            line += (i ? " | " : "") + cell;
        }
        out.lines.push_back(line + " |");
    }
    std::string total_line = "| **DISTRICT TOTAL** | ";
    for (std::size_t i = 0; i < out.cols.size(); ++i)
        total_line += (i ? " | " : "") + std::string("**") + fmt(out.by_el(out.cols[i])) + "**";
    out.lines.push_back(total_line + " |");
    return out;
}

Rows suspects(const Entries& indicators) {
    Rows out;
    for (const Json* entry : indicators) {
        if (!(total_of(*entry) >= SUSPECT_VALUE)) continue;
        const std::string& element = element_of(*entry);
        if (FINANCE_RX().match(element)) continue;
        if (STRING_RX().contains(element)) continue;
        out.push_back(entry);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Json* x, const Json* y) { return total_of(*x) > total_of(*y); });
    return out;
}

}  // namespace corvane::legacy::halvern::report
