/*
 * Reads performance measures from a JSON list and evaluates one measure for a year, as a scaled
 * ratio of two indicator series per facility and per district. Definitions are checked strictly by
 * measures(), which throws on the first bad entry; assess() then relies on target keys that are
 * plain years. Within assess(), the facilities that quality findings cast doubt on are worked out
 * first, since that decides both which facility rows are graded and which ones feed the district
 * totals. District rows are built from the finished facility rows, and both levels share one ratio
 * function and one grading step.
 */
#include "core/quality/performance.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "base/error.hpp"
#include "base/json_write.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"

namespace corvane::core::quality::performance {

using base::ValueError;
using nlohmann::ordered_json;

// Only a lower-case "fr" prefix selects French: "fr-CA" does, "FR" gives the English text.
const std::string& Measure::label(std::string_view lang) const { return lang.starts_with("fr") ? label_fr : label_en; }
const std::string& Measure::proxy(std::string_view lang) const { return lang.starts_with("fr") ? proxy_fr : proxy_en; }

namespace {

// Names the entry in error messages. It must work before the id has been validated, so without a
// text id it falls back on the entry's JSON.
std::string entry_name(const ordered_json& entry) {
    auto it = entry.find("id");
    if (it != entry.end() && it->is_string()) return base::quote_text(it->get<std::string>());
    return base::json_line(entry, false);
}

// A text member, stored as read; nullopt when missing.
std::optional<std::string> text_member(const ordered_json& entry, std::string_view key) {
    auto it = entry.find(key);
    if (it == entry.end()) return std::nullopt;
    // Only a missing key counts as absent: a key that is present but null is not a string and
    // throws.
    if (!it->is_string())
        throw ValueError("Performance measure " + entry_name(entry) + ": '" + std::string(key) + "' must be a text.");
    return it->get<std::string>();
}

// Checks presence only, so an empty text passes.
std::string required(const ordered_json& entry, std::string_view key) {
    auto v = text_member(entry, key);
    if (!v) throw ValueError("Performance measure " + entry_name(entry) + " has no '" + std::string(key) + "'.");
    return *v;
}

// A number, or a text that reads as one.
double as_number(const ordered_json& value, const ordered_json& entry, std::string_view what) {
    if (value.is_number()) return value.get<double>();
    double out = 0.0;
    if (value.is_string() && base::parse_double(value.get<std::string>(), out)) return out;
    throw ValueError("Performance measure " + entry_name(entry) + ": " + std::string(what) + " " +
                     base::json_line(value, false) + " is not a number.");
}

// Values that count as "no targets given": null, false, 0, and an empty text, list or object.
// Anything else that is not an object is an error in measures().
bool empty_value(const ordered_json& v) {
    return v.is_null() || (v.is_boolean() && !v.get<bool>()) || (v.is_number() && v.get<double>() == 0.0) ||
           (v.is_string() && v.get<std::string>().empty()) || (v.is_array() && v.empty()) || (v.is_object() && v.empty());
}

// Both limits serve target_for(). At most nine digits keeps std::stoi within int range, and
// barring a leading zero means the number turns back into the same key: "02024" would become
// "2024" and its lookup would miss.
bool plain_year(std::string_view key) {
    return !key.empty() && key.size() <= 9 && key.find_first_not_of("0123456789") == std::string_view::npos &&
           (key.size() == 1 || key[0] != '0');
}

}  // namespace

// Null gives an empty list. An error in any entry throws and discards the measures already read,
// because the list is local until the end.
std::vector<Measure> measures(const ordered_json& raw) {
    std::vector<Measure> out;
    if (raw.is_null()) return out;
    if (!raw.is_array()) throw ValueError("The performance list must be a list of measures.");
    for (const auto& entry : raw) {
        if (!entry.is_object()) throw ValueError("A performance measure must be an object: " + base::json_line(entry, false));
        Measure m;
        m.id = required(entry, "id");
        m.label_en = text_member(entry, "label_en").value_or(m.id);
        // The French label falls back on the English one, and then on the id.
        m.label_fr = text_member(entry, "label_fr").value_or(text_member(entry, "label_en").value_or(m.id));
        m.numerator = required(entry, "numerator");
        m.denominator = required(entry, "denominator");
        if (auto it = entry.find("scale"); it != entry.end()) m.scale = as_number(*it, entry, "scale");
        if (auto it = entry.find("direction"); it != entry.end())
            m.higher_is_better = it->is_string() && it->get<std::string>() == "higher_is_better";
        if (auto it = entry.find("targets"); it != entry.end() && !empty_value(*it)) {
            if (!it->is_object())
                throw ValueError("Performance measure " + entry_name(entry) + ": 'targets' must map years to targets.");
            for (const auto& [year, value] : it->items()) {
                if (!plain_year(year))
                    throw ValueError("Performance measure " + base::quote_text(m.id) + ": target key " + base::quote_text(year) +
                                     " is not a year.");
                m.targets.set(year, as_number(value, entry, "target"));
            }
        }
        m.target_source = text_member(entry, "target_source").value_or("");
        m.proxy_en = text_member(entry, "proxy_en").value_or("");
        m.proxy_fr = text_member(entry, "proxy_fr").value_or("");
        out.push_back(std::move(m));
    }
    return out;
}

// Picks the target of the latest year not after the given one, or the earliest year when all are
// later. With targets for 2022 and 2025, 2024 uses 2022, 2026 uses 2025 and 2020 uses 2022. The
// chosen year is returned too, so a caller can see which one applied.
std::optional<std::pair<int, double>> target_for(const Measure& measure, int year) {
    if (measure.targets.empty()) return std::nullopt;
    std::vector<int> years;
    for (const auto& [key, value] : measure.targets) years.push_back(std::stoi(key));
    std::sort(years.begin(), years.end());
    int chosen = years.front();
    // Relies on the ascending sort: the last year that passes the test is the greatest.
    for (int y : years)
        if (y <= year) chosen = y;
    return std::make_pair(chosen, measure.targets.at(std::to_string(chosen)));
}

// Looks at facility rows only, not districts, and returns copies. Rows without a grade never
// match.
std::vector<Row> Result::graded(std::string_view grade) const {
    std::vector<Row> out;
    for (const auto& r : facilities)
        if (r.grade && *r.grade == grade) out.push_back(r);
    return out;
}

std::vector<Row> Result::unreliable() const {
    std::vector<Row> out;
    for (const auto& r : facilities)
        if (r.unreliable) out.push_back(r);
    return out;
}

// With scale 100, 45 over 60 gives 75. An absent side or a zero denominator gives no value, which
// keeps "unknown" apart from a true 0.
std::optional<double> ratio(std::optional<double> numerator, std::optional<double> denominator, double scale) {
    if (!numerator || !denominator || *denominator == 0.0) return std::nullopt;
    return *numerator / *denominator * scale;
}

namespace {

std::optional<double> value_of(const checks::Series* series, std::string_view facility) {
    if (series == nullptr) return std::nullopt;
    return series->facility(facility);
}

// Lenient, unlike text_member(): a rule of the wrong shape is passed over here instead of
// throwing.
std::optional<std::string> member_text(const ordered_json& rule, std::string_view key) {
    if (!rule.is_object()) return std::nullopt;
    auto it = rule.find(key);
    if (it == rule.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Collects the ids of rules on the measure's two indicators, then the facilities with a finding
// from one of those rules, whatever its severity.
std::set<std::string, std::less<>> unreliable_units(const Measure& measure, const ordered_json& rules, const Review& review) {
    // A multiset ignores which side is the numerator, so a rule on B over A also covers a measure
    // of A over B, yet still tells the pair A, A from A, B.
    const std::multiset<std::string> pair{measure.numerator, measure.denominator};
    std::set<std::string, std::less<>> ids;
    if (rules.is_array())
        for (const auto& rule : rules) {
            const auto n = member_text(rule, "numerator");
            const auto d = member_text(rule, "denominator");
            if (!n || !d) continue;
            if (std::multiset<std::string>{*n, *d} != pair) continue;
            if (auto id = member_text(rule, "id")) ids.insert(*id);
        }
    std::set<std::string, std::less<>> out;
    // Most measures have no rule on their pair; the review holds tens of
    // thousands of findings, so it is passed over only when one does.
    if (ids.empty()) return out;
    // A rule or two: compared in turn (a length first), not looked up.
    const std::vector<std::string> wanted(ids.begin(), ids.end());
    for (const auto& f : review.findings)
        if (std::find(wanted.begin(), wanted.end(), f.check) != wanted.end() && f.unit_level == "facility")
            out.insert(f.unit);
    return out;
}

}  // namespace

// Returns nothing when either current series is missing. The previous series are optional: without
// them the rows simply carry no previous value.
std::optional<Result> assess(const Measure& measure, const SeriesMap& series, const SeriesMap& previous,
                             const ordered_json& rules, const Review& review, int year) {
    const checks::Series* top = series.find(measure.numerator);
    const checks::Series* bottom = series.find(measure.denominator);
    if (top == nullptr || bottom == nullptr) return std::nullopt;
    const checks::Series* prev_top = previous.find(measure.numerator);
    const checks::Series* prev_bottom = previous.find(measure.denominator);

    Result result{measure, target_for(measure, year), {}, {}};
    const auto flagged = unreliable_units(measure, rules, review);

    // Facilities of either side, first seen first, then by folded name.
    std::vector<std::pair<std::string, std::string>> names;
    {
        std::set<std::string, std::less<>> seen;
        for (const auto* s : {top, bottom})
            for (const auto& [name, v] : s->by_facility)
                if (seen.insert(name).second) names.emplace_back(base::casefold(name), name);
        // The sort is stable, so names that differ only by case keep their first-seen order,
        // numerator series first.
        std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    auto grade = [&](Row& row) {
        // Without a value or a target the row stays ungraded, which is different from "below". A
        // value equal to the target is met in either direction.
        if (!row.value || !result.target) return;
        const double target = result.target->second;
        const bool reached = measure.higher_is_better ? *row.value >= target : *row.value <= target;
        row.grade = reached ? "met" : "below";
    };
    for (const auto& [folded, name] : names) {
        Row row;
        row.unit = name;
        row.numerator = top->facility(name);
        row.denominator = bottom->facility(name);
        row.previous = ratio(value_of(prev_top, name), value_of(prev_bottom, name), measure.scale);
        const std::string* district = top->facility_district.find(name);
        // The denominator series supplies the district when the numerator series has none or an
        // empty one. If neither knows the facility, the row has no district and is left out of the
        // district totals.
        if (district == nullptr || district->empty()) district = bottom->facility_district.find(name);
        if (district != nullptr) row.district = *district;
        row.value = ratio(row.numerator, row.denominator, measure.scale);
        // An unreliable facility keeps its computed value but is not graded.
        if (flagged.contains(name)) row.unreliable = true;
        else grade(row);
        result.facilities.push_back(std::move(row));
    }

    struct Sums {
        double numerator = 0.0, denominator = 0.0;
        bool any = false;
        int excluded = 0;
    };
    std::map<std::string, Sums> districts;  // code-point order
    for (const auto& row : result.facilities) {
        if (!row.district || row.district->empty()) continue;
        Sums& s = districts[*row.district];
        // Counted before the check for missing figures, so an unreliable facility adds to the
        // excluded count even when it reported nothing.
        if (row.unreliable) {
            ++s.excluded;
            continue;
        }
        // Both sides must be usable before either is added; otherwise a numerator would enter the
        // total without its denominator.
        if (!row.numerator || !row.denominator || *row.denominator == 0.0) continue;
        s.numerator += *row.numerator;
        s.denominator += *row.denominator;
        s.any = true;
    }
    for (const auto& [district, s] : districts) {
        // A district whose facilities are all unreliable or incomplete gets no row, so its
        // excluded count is not reported either.
        if (!s.any) continue;
        Row row;
        row.unit = district;
        row.district = district;
        row.numerator = s.numerator;
        row.denominator = s.denominator;
        // A ratio of sums, not a mean of facility ratios: 50 over 100 and 10 over 10 at scale 100
        // give 60 over 110, about 54.5, not 75. Large facilities therefore weigh more.
        row.value = ratio(s.numerator, s.denominator, measure.scale);
        row.excluded = s.excluded;
        if (prev_top != nullptr && prev_bottom != nullptr) {
            double p = 0.0, q = 0.0;
            for (const auto& [facility, d] : prev_top->facility_district) {
                if (d != district) continue;
                const auto qv = prev_bottom->facility(facility);
                if (!qv || *qv == 0.0) continue;
                p += prev_top->facility(facility).value_or(0.0);
                q += *qv;
            }
            // If no facility of the district had a usable earlier denominator, q is still 0 and
            // ratio() leaves the previous value absent.
            row.previous = ratio(p, q, measure.scale);
        }
        grade(row);
        result.districts.push_back(std::move(row));
    }
    return result;
}

}  // namespace corvane::core::quality::performance
