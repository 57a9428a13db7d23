// The read side of the indicator document store, and the monthly series
// built on it.
#include <algorithm>
#include <set>
#include <system_error>

#include "base/error.hpp"
#include "base/file_names.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/parse.hpp"
#include "legacy/halvern/read/tree_files.hpp"
#include "legacy/halvern/toolkit/report_tools.hpp"

namespace corvane::legacy::halvern::report {

namespace fs = std::filesystem;

// Keeps a pointer to each element and copies none, so the list must outlive this object and must
// not be resized or replaced meanwhile. Anything but an array throws, while an empty array gives
// an empty selection.
Entries::Entries(const Json& list) {
    if (!list.is_array()) throw base::ValueError("indicator entries: not a list");
    items_.reserve(list.size());
    for (const Json& entry : list) items_.push_back(&entry);
}

Entries::Entries(const Rows& rows) : items_(rows) {}

// Returns a reference into `doc`, so the caller must keep the document alive while it walks the
// entries. The key is tested first so that a document without it, `{}` included, ends in a
// ValueError. Whether the value is a list is left to the Entries constructor.
const Json& indicators(const Json& doc) {
    if (!doc.is_object() || !doc.contains("indicators"))
        throw base::ValueError("indicator document without \"indicators\"");
    return doc["indicators"];
}

// An absent key and a recorded 0 look the same here; a caller that must tell them apart has to use
// `find`.
double value_or_zero(const FacilityMap& map, std::string_view key) {
    const double* v = map.find(key);
    return v ? *v : 0.0;
}

double sum(const FacilityMap& map) {
    double total = 0;
    for (const auto& [name, v] : map) total += v;
    return total;
}

double largest(const FacilityMap& map) {
    if (map.empty()) return 0.0;
    // Starting from the first value rather than from 0 keeps maps of negative values right: -5 and
    // -2 give -2. Only an empty map gives 0.
    double best = map[0].second;
    for (const auto& [name, v] : map) best = std::max(best, v);
    return best;
}

Key key_of(const Json& entry) {
    return {entry.at("element").get<std::string>(), entry.at("category").get<std::string>()};
}

void KeyTotals::add(const Key& key, double value) {
    // `index_` holds each key's position in `items_`, which keeps the order of first entry. The
    // size is taken before the append, so it is exactly the slot the new pair will fill: the third
    // new key gets 2. Nothing may reorder or erase `items_` without rebuilding the index.
    auto [at, fresh] = index_.try_emplace(key, items_.size());
    if (fresh) items_.emplace_back(key, 0.0);
    items_[at->second].second += value;
}

double KeyTotals::operator()(const Key& key) const {
    auto at = index_.find(key);
    // An unknown key reads as 0 and is not inserted; `contains` tells it from a key whose values
    // sum to 0.
    return at == index_.end() ? 0.0 : items_[at->second].second;
}

bool KeyTotals::contains(const Key& key) const { return index_.count(key) != 0; }

// ---- documents

std::optional<Json> load(std::string_view district, std::string_view period) {
    const fs::path file = apppaths::ROOT() / base::path_from(base::safe_file_part(period)) / "out" /
                          base::path_from(base::safe_file_part(district) + ".json");
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as absent instead of throwing. A
    // file that holds an empty map is still returned as a document, so callers test `empty()` as
    // well.
    if (!fs::exists(file, ec)) return std::nullopt;
    return base::parse_json_nan(base::read_file(file), base::path_text(file));
}

std::string district_file(std::string_view orgunit) {
    std::string name = district_document_name(orgunit);
    // Relies on the name ending in these five characters. The suffix has to go because `load` and
    // `document_held` append it themselves.
    name.resize(name.size() - 5);  // ".json"
    return name;
}

// The period's own document wins when it is not empty; otherwise the entries of the months held
// are put one after the other. They are not merged: a line present in all three months of a
// quarter appears three times, and readers must sum the repeats. A single month has no months to
// fall back on and gives nothing.
std::optional<Json> load_period_doc(std::string_view district_file, std::string_view period) {
    if (auto own = load(district_file, period); own && !own->empty()) return own;
    Json orgunit;
    Json entries = Json::array();
    for (const std::string& month : Trend::months_of(period)) {
        auto doc = load(district_file, month);
        if (!doc || doc->empty()) continue;
        // Overwritten at each month, so the result carries the unit of the last month held.
        orgunit = doc->at("orgunit");
        for (const Json& entry : indicators(*doc)) entries.push_back(entry);
    }
    if (entries.empty()) return std::nullopt;
    Json out = Json::object();
    out["orgunit"] = std::move(orgunit);
    out["indicators"] = std::move(entries);
    return out;
}

namespace {

// Whether the district holds a document of the period (a month, or a
// period's own) that is not an empty map: a file of some size is one (it is
// read only when it is small).
bool document_held(std::string_view district_file, const std::string& month) {
    // Must build the same path as `load`, since the small files are read through it.
    const fs::path file = apppaths::ROOT() / base::path_from(base::safe_file_part(month)) / "out" /
                          base::path_from(base::safe_file_part(district_file) + ".json");
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    const auto size = fs::file_size(file, ec);
    if (ec) return false;
    // Spares parsing a large file just to learn that it has content. A file of two bytes, `{}`,
    // goes on to be parsed and counts as not held.
    if (size > 64) return true;
    const auto doc = load(district_file, month);
    return doc && !doc->empty();
}

std::vector<std::string> months_held_not(std::string_view district_file, const std::vector<std::string>& months,
                                         std::string_view from) {
    std::vector<std::string> out;
    for (const std::string& month : months) {
        // `from` is exclusive, and stopping here relies on the months being in ascending order.
        // Codes of equal length compare as text in date order: for the first quarter of 2024 and
        // "202403", only 202401 and 202402 are looked at. An empty `from` sets no limit.
        if (!from.empty() && month >= from) break;
        if (!document_held(district_file, month)) out.push_back(month);
    }
    return out;
}

// Whether a period's document stands for all of its months: exported whole
// (no "months_included") or merged from every one of them.
bool whole_period(const Json& doc, std::size_t months) {
    // A quarter's document with `months_included` of 2 is partial, as 2 is below 3.
    const auto merged = doc.find("months_included");
    return merged == doc.end() || !merged->is_number() || merged->get<double>() >= static_cast<double>(months);
}

}  // namespace

std::vector<std::string> months_without_document(std::string_view district_file, std::string_view period,
                                                 std::string_view from) {
    const std::vector<std::string> months = Trend::months_of(period);
    if (months.empty()) return {};
    // A partial document of the period does not settle the matter: the answer then comes from the
    // files of the single months.
    if (auto own = load(district_file, period); own && own->is_object() && !own->empty() && whole_period(*own, months.size()))
        return {};
    return months_held_not(district_file, months, from);
}

// For a caller that already has the document, so that it need not be loaded again. The test with
// `document_held` matters because a document assembled by `load_period_doc` has no
// `months_included` and would pass `whole_period` even with months absent.
std::vector<std::string> months_without_document(std::string_view district_file, std::string_view period,
                                                 std::string_view from, const Json& period_doc) {
    const std::vector<std::string> months = Trend::months_of(period);
    if (months.empty()) return {};
    // The document is the period's own where the district holds one (else
    // it was assembled from the months present).
    if (period_doc.is_object() && document_held(district_file, std::string(period)) &&
        whole_period(period_doc, months.size()))
        return {};
    return months_held_not(district_file, months, from);
}

// "2024Q2" gives "202404", a month code gives itself, and any other text gives an empty string.
std::string first_month_of(std::string_view period) {
    const std::vector<std::string> months = Trend::months_of(period);
    if (!months.empty()) return months.front();
    if (is_month_code(period)) return std::string(period);
    return {};
}

// ---- monthly trends

namespace {

std::string two_digits(int m) { return (m < 10 ? "0" : "") + std::to_string(m); }

// The month's value of the plain series: the selected totals summed.
template <class Select>
double summed(const Json& doc, const Select& selected) {
    // A document without a matching entry gives 0, so its month stays in the series as a zero and
    // not as a gap.
    double total = 0;
    for (const Json& entry : indicators(doc))
        if (selected(entry)) total += entry.at("total").get<double>();
    return total;
}

}  // namespace

// Accepts a year ("2024"), a quarter ("2024Q3") or a half-year ("2024S2") and lists its months in
// ascending order, which `months_held_not` and `first_month_of` rely on. Any other text, a month
// code included, gives an empty list and no error.
std::vector<std::string> Trend::months_of(std::string_view period) {
    std::vector<std::string> out;
    if (period.size() == 4 && base::is_ascii_digits(period)) {
        for (int m = 1; m <= 12; ++m) out.push_back(std::string(period) + two_digits(m));
        return out;
    }
    if (period.size() != 6 || !base::is_ascii_digits(period.substr(0, 4))) return out;
    const std::string year(period.substr(0, 4));
    const char kind = period[4];
    const char digit = period[5];
    int first = 0, count = 0;
    if (kind == 'Q' && digit >= '1' && digit <= '4') {
        // Q3 gives 3 * 3 - 2 = 7, so months 07 to 09.
        first = 3 * (digit - '0') - 2;
        count = 3;
    } else if (kind == 'S' && (digit == '1' || digit == '2')) {
        // S2 gives 6 * 2 - 5 = 7, so months 07 to 12.
        first = 6 * (digit - '0') - 5;
        count = 6;
    }
    // For an unrecognised kind or digit both numbers are still 0 and the loop adds nothing.
    for (int m = first; m < first + count; ++m) out.push_back(year + two_digits(m));
    return out;
}

Trend::Trend(std::string district, std::string_view period)
    : district_(std::move(district)), period_(period), months_(months_of(period)) {}

Trend Trend::of_period(std::string_view period) const {
    Trend out(district_, period);
    // Only the closures are carried over; the new trend fills its own cache of documents.
    out.closures_ = closures_;
    return out;
}

const Json* Trend::doc(const std::string& month) {
    auto at = cache_.find(month);
    // An absent document is cached too, so each month is looked up on disk once per trend. The
    // pointer returned leads into the cache and must not outlive this object.
    if (at == cache_.end()) at = cache_.emplace(month, load(district_, month)).first;
    return at->second ? &*at->second : nullptr;
}

template <class Value>
Series Trend::walk(const Value& value) {
    Series out;
    for (const std::string& month : months_) {
        const Json* d = doc(month);
        // A month without a document is left out of both lists, so labels and values stay paired
        // but may be fewer than the period's months. Position in the series is therefore no month
        // number.
        if (d == nullptr) continue;
        const double v = value(*d);
        out.labels.push_back(month_abbr(std::stoi(month.substr(4, 2))));
        out.values.push_back(v);
    }
    return out;
}

Series Trend::series(const Key& key) {
    return walk([&](const Json& d) {
        return summed(d, [&](const Json& e) {
            return e.at("element").get_ref<const std::string&>() == key.first &&
                   e.at("category").get_ref<const std::string&>() == key.second;
        });
    });
}

// Sums every element the pattern finds, so a count carried on several lines is added up several
// times; `series_rx_maxel` takes one line instead.
Series Trend::series_rx(const base::Regex& rx) {
    return walk([&](const Json& d) {
        return summed(d, [&](const Json& e) { return rx.contains(e.at("element").get_ref<const std::string&>()); });
    });
}

// The name must match exactly, and all its categories are summed, unlike `series`, which takes one
// category.
Series Trend::series_element(const std::string& element) {
    return walk([&](const Json& d) {
        return summed(d, [&](const Json& e) { return e.at("element").get_ref<const std::string&>() == element; });
    });
}

bool monthly_report_element(std::string_view element) { return !element.starts_with("MAPE"); }

// An entry without a textual element counts as a monthly report line.
bool monthly_report_line(const Json& entry) {
    const auto element = entry.find("element");
    return element == entry.end() || !element->is_string() ||
           monthly_report_element(element->get_ref<const std::string&>());
}

// Each month is reduced to its largest element total, after the lines of the later form are
// dropped where others exist. Elements of 120 and 90 give 120, where `series_rx` gives 210. The
// element chosen may differ from month to month.
Series Trend::series_rx_maxel(const base::Regex& rx) {
    return walk([&](const Json& d) { return largest(first_form_lines(element_totals(indicators(d), rx), rx)); });
}

// ---- counts at a date

std::optional<DatedValue> latest_recorded(const MonthDocs& latest_first, const Key& key, const std::string* district) {
    // The first month with a value ends the search, so the caller must pass the newest month
    // first.
    for (const auto& [month, doc] : latest_first) {
        std::optional<double> recorded;
        for (const Json* entry : Entries(indicators(*doc))) {
            if (key_of(*entry) != key) continue;
            if (district == nullptr) {
                // Several entries of the same key add up within the month.
                recorded = recorded.value_or(0.0) + entry->at("total").get<double>();
                continue;
            }
            const auto held = entry->find("districts");
            if (held == entry->end() || !held->is_object()) continue;
            // One district's value of a region line, as its document gives it.
            if (const auto v = held->find(*district); v != held->end() && v->is_number()) recorded = v->get<double>();
        }
        // A recorded 0 is a value and stops the search; only a month that lists nothing passes on
        // to an older one.
        if (recorded) return DatedValue{*recorded, month};
    }
    return std::nullopt;
}

// Finds the facilities that listed a value in a month before `as_of` but none in `as_of` itself,
// each with its latest earlier value. A facility that listed 0 in `as_of` is not missing.
std::vector<MissingFacility> missing_facilities(const MonthDocs& latest_first,
                                                const std::function<bool(const Json&)>& counts,
                                                const std::string& as_of) {
    // The facilities that list a value in the month's entries of the count.
    const auto listed = [&](const Json& doc) {
        base::OrderedMap<double> out;
        for (const Json* entry : Entries(indicators(doc))) {
            if (!counts(*entry)) continue;
            const auto facilities = entry->find("facilities");
            if (facilities == entry->end() || !facilities->is_object()) continue;
            for (const auto& [name, v] : facilities->items()) {
                if (!v.is_number()) continue;
                // A facility listed under several matching entries, such as two categories, gets
                // their sum.
                if (double* held = out.find(name)) *held += v.get<double>();
                else out.set(name, v.get<double>());
            }
        }
        return out;
    };
    // Months newer than `as_of` stand before it in the list and are never looked at. If `as_of` is
    // not there, the result is empty.
    auto at = std::find_if(latest_first.begin(), latest_first.end(), [&](const auto& m) { return m.first == as_of; });
    if (at == latest_first.end()) return {};
    const base::OrderedMap<double> counted = listed(*at->second);
    // The facilities whose monthly report of `as_of` came, on any line.
    std::set<std::string> sent;
    // Looks at every line, not just those of the count, to tell a facility that reported without
    // this count from one that sent no monthly report.
    for (const Json* entry : Entries(indicators(*at->second)))
        if (const auto f = entry->find("facilities"); f != entry->end() && f->is_object() && monthly_report_line(*entry))
            for (const auto& [name, v] : f->items())
                if (v.is_number()) sent.insert(name);
    // The facilities whose form of `as_of` exported a cell of the count blank.
    std::set<std::string> blank;
    // `counts` is also called on these cells, which are only known to have a facility, an element
    // and a category, so the predicate must not require other fields such as a total.
    if (const auto cells = at->second->find(std::string(parse::BLANK_CELLS));
        cells != at->second->end() && cells->is_array())
        for (const Json& cell : *cells)
            if (cell.is_object() && cell.contains("facility") && cell.at("facility").is_string() &&
                cell.contains("element") && cell.at("element").is_string() && cell.contains("category") &&
                cell.at("category").is_string() && counts(cell))
                blank.insert(cell.at("facility").get<std::string>());
    std::vector<MissingFacility> out;
    // Goes on towards older months and keeps the first value met for each facility. With `as_of`
    // 202406, 9 in 202405 and 12 in 202404, the facility is given once, with 9 and 202405.
    for (++at; at != latest_first.end(); ++at)
        for (const auto& [name, v] : listed(*at->second))
            if (!counted.contains(name) && std::none_of(out.begin(), out.end(), [&](const MissingFacility& f) {
                    return f.facility == name;
                }))
                out.push_back({name, v, at->first, sent.contains(name), blank.contains(name)});
    return out;
}

// Expects a six-digit code: "202404" gives "Apr 2024", or "avril 2024" in French. A month above 12
// throws in `month_abbr`.
std::string month_text(std::string_view month) {
    return month_in_text(month_abbr(std::stoi(std::string(month.substr(4, 2))))) + " " +
           std::string(month.substr(0, 4));
}

}  // namespace corvane::legacy::halvern::report
