/*
 * Turns the values, codes and grades of a review run into the words and lists its writers print,
 * and works out which months and districts a review compares. Translated text comes from i18n::T,
 * which follows the language set for the process, while functions with a `lang` argument use it
 * for labels, so both must name the same language. Apart from the replaceable date source, the
 * functions keep no state of their own. Codes they do not know pass through as they are, and
 * absent values become a dash or an empty text.
 */
#include "products/dqr/review.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/unicode.hpp"
#include "core/dhis2/reference.hpp"
#include "core/i18n.hpp"
#include "core/periods.hpp"
#include "core/render/render.hpp"

namespace corvane::products::dqr {

namespace i18n = core::i18n;

std::string fmt_value(std::optional<double> value, int dec) {
    if (!value) return std::string(DASH);
    return i18n::fnum(*value, dec);
}

std::string signed_value(std::optional<double> value) {
    if (!value) return std::string(DASH);
    const std::string sign = *value > 0 ? "+" : *value < 0 ? "\u2212" : "";
    return sign + fmt_value(std::fabs(*value), 1);
}

// Steps back one month at a time from the first month. With 202403 and a count of 3 it collects
// 202402, 202401 and 202312, then sorts them to 202312, 202401, 202402. A count of zero or less,
// or a period without months, gives an empty list.
std::vector<std::string> baseline_months(std::string_view period, int count) {
    const auto months = core::periods::months_for(period);
    std::vector<std::string> out;
    if (count <= 0 || months.empty()) return out;
    int year = std::stoi(months.front().substr(0, 4)), month = std::stoi(months.front().substr(4, 2));
    for (int i = 0; i < count; ++i) {
        if (--month == 0) {
            month = 12;
            --year;
        }
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d%02d", year, month);
        out.emplace_back(buf);
    }
    // Sorting as text gives date order because the year and month are padded to a fixed width.
    std::sort(out.begin(), out.end());
    return out;
}

bool is_region(std::string_view scope) { return base::to_upper(scope) == "REGION"; }

std::string scope_label(std::string_view scope) {
    const std::string name(scope);
    return is_region(scope) ? i18n::T("Lowmarch Region", "Région du Basmarche")
                            : i18n::T(name + " Health District", "District de Santé " + i18n::de_name(name));
}

// The fixed words and the scope follow the process language, but the programme and period labels
// follow `lang`; if the two differ, the header mixes languages.
std::string running_header(const Programme& programme, std::string_view scope, std::string_view period,
                           std::string_view lang) {
    const bool fr = lang.starts_with("fr");
    return i18n::T("Data quality review", "Revue de la qualité des données") + " \u2013 " +
           (fr ? programme.label_fr : programme.label_en) + " \u2013 " + scope_label(scope) + " \u2013 " +
           core::periods::label(period, fr ? "fr" : "en");
}

// A month with every expected district present gets no entry, so an empty result means no gaps. A
// month absent from the coverage lists all expected districts, and districts held but not expected
// are ignored.
Gaps gaps(std::string_view scope, const std::vector<std::string>& months, const Coverage& coverage) {
    const std::vector<std::string> expected =
        is_region(scope) ? core::dhis2::reference::district_names() : std::vector<std::string>{std::string(scope)};
    Gaps out;
    for (const auto& month : months) {
        std::set<std::string> held;
        if (auto it = coverage.find(month); it != coverage.end())
            for (const auto& d : it->second) held.insert(base::casefold(d));
        std::vector<std::string> missing;
        for (const auto& d : expected)
            if (!held.contains(base::casefold(d))) missing.push_back(d);
        if (!missing.empty()) out[month] = std::move(missing);
    }
    return out;
}

namespace {
// A function-local static is built on first use, so it does not depend on the order in which other
// globals start. It has no lock, so set_today() should run before any thread that may call
// today().
std::function<std::string()>& today_source() {
    static std::function<std::string()> source;
    return source;
}
}  // namespace

std::string today() {
    if (today_source()) return today_source()();
    return core::render::docx::detail::today();
}

void set_today(std::function<std::string()> source) { today_source() = std::move(source); }

// Rules without a text id or a non-empty text label are left out, which lets shown_check fall back
// to the check's name. When an id occurs twice, emplace keeps the first label.
CheckLabels check_labels(const Programme& programme, std::string_view lang) {
    const char* key = lang.starts_with("fr") ? "label_fr" : "label_en";
    CheckLabels out;
    if (!programme.rules.is_array()) return out;
    for (const auto& rule : programme.rules) {
        if (!rule.is_object()) continue;
        const auto id = rule.find("id");
        const auto label = rule.find(key);
        if (id == rule.end() || !id->is_string() || label == rule.end() || !label->is_string()) continue;
        if (!label->get_ref<const std::string&>().empty()) out.emplace(id->get<std::string>(), label->get<std::string>());
    }
    return out;
}

std::string shown_check(const CheckLabels& labels, std::string_view check) {
    const auto it = labels.find(check);
    return it == labels.end() ? std::string(check) : it->second;
}

// An unknown level is shown by its own code, so a finding never loses the word.
std::string level_text(std::string_view level) {
    if (level == "facility") return i18n::T("facility", "formation");
    if (level == "area") return i18n::T("area", "aire de santé");
    if (level == "district") return i18n::T("district", "district");
    if (level == "scope") return i18n::T("scope", "périmètre");
    return std::string(level);
}

std::string severity_text(std::string_view severity) {
    if (severity == "extreme") return i18n::T("extreme", "extrême");
    if (severity == "moderate") return i18n::T("moderate", "modérée");
    return std::string(severity);
}

std::string finding_month(const checks::Finding& finding, std::string_view lang) {
    if (!finding.period || finding.period->empty()) return {};
    return core::periods::label(*finding.period, lang.starts_with("fr") ? "fr" : "en");
}

// The stored grade "below" means short of the target, whichever way the measure runs. A
// lower-is-better figure graded "below" therefore reads "above" here.
std::string grade_word(const perf::Measure& measure, const std::optional<std::string>& grade) {
    if (!grade) return std::string(DASH);
    if (*grade == "met") return i18n::T("met", "atteinte");
    return measure.higher_is_better ? i18n::T("below", "en dessous") : i18n::T("above", "au-dessus");
}

// Any grade other than "met" gets the {{R}} verdict, so callers must deal with ungraded rows
// first. Both languages need the same markers.
std::string target_verdict(const perf::Measure& measure, const std::string& grade) {
    const bool higher = measure.higher_is_better;
    if (grade == "met")
        return higher ? i18n::T("{{G}} at or above target", "{{G}} à la cible ou au-dessus")
                      : i18n::T("{{G}} at or below target", "{{G}} à la cible ou en dessous");
    return higher ? i18n::T("{{R}} below target", "{{R}} en dessous de la cible")
                  : i18n::T("{{R}} above target", "{{R}} au-dessus de la cible");
}

// Negating lower-is-better values lets one ascending sort serve both directions: 12 and 30 become
// -12 and -30, so 30 comes first. The values are read unchecked, so each row graded "below" must
// have one.
std::vector<perf::Row> worst_first(const perf::Result& result) {
    auto rows = result.graded("below");
    const bool higher = result.measure.higher_is_better;
    std::stable_sort(rows.begin(), rows.end(), [higher](const perf::Row& a, const perf::Row& b) {
        const double ka = higher ? *a.value : -*a.value, kb = higher ? *b.value : -*b.value;
        return ka < kb;
    });
    return rows;
}

std::vector<std::pair<std::string, std::vector<std::string>>> repeated_below(const std::vector<perf::Result>& results,
                                                                             std::string_view lang) {
    std::vector<std::pair<std::string, std::vector<std::string>>> below;
    std::map<std::string, std::size_t, std::less<>> index;
    for (const auto& r : results)
        for (const auto& row : r.graded("below")) {
            // The index holds positions, not pointers, because `below` may move its entries as it
            // grows. A new facility takes the next position; a repeated one gets its stored
            // position back and `fresh` is false.
            auto [it, fresh] = index.emplace(row.unit, below.size());
            if (fresh) below.push_back({row.unit, {}});
            below[it->second].second.push_back(r.measure.label(lang));
        }
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (auto& entry : below)
        if (entry.second.size() >= 2) out.push_back(std::move(entry));
    // Names are unique here, so count and then name settle the order completely.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        if (a.second.size() != b.second.size()) return a.second.size() > b.second.size();
        return a.first < b.first;
    });
    return out;
}

// Counting code points rather than bytes keeps an accented letter from being split. The result
// fits `limit` only if `keep` plus the length of `mark` does: 57 and "..." make 60.
std::string cut(std::string_view text, std::size_t limit, std::size_t keep, std::string_view mark) {
    const std::u32string cps = base::to_u32(text);
    if (cps.size() <= limit) return std::string(text);
    return base::to_utf8(cps.substr(0, keep)) + std::string(mark);
}

}  // namespace corvane::products::dqr
