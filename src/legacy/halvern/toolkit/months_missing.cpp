#include "legacy/halvern/toolkit/months_missing.hpp"

#include <algorithm>
#include <set>

#include "base/markdown_safe.hpp"
#include "legacy/halvern/i18n.hpp"

namespace corvane::legacy::halvern::report {

namespace {

// The facilities that hold a value on an entry the patterns find.
std::set<std::string> holding(const Json& doc, const std::vector<const base::Regex*>& lines) {
    std::set<std::string> out;
    for (const Json& entry : indicators(doc)) {
        const std::string& element = entry.at("element").get_ref<const std::string&>();
        if (std::none_of(lines.begin(), lines.end(), [&](const base::Regex* rx) { return rx->contains(element); }))
            continue;
        const auto at = entry.find("facilities");
        if (at == entry.end() || !at->is_object()) continue;
        for (const auto& item : at->items())
            if (item.value().is_number()) out.insert(item.key());
    }
    return out;
}

// The period's months: a year's, a quarter's or a semester's, or the month
// itself.
std::vector<std::string> period_months(const std::string& period) {
    std::vector<std::string> months = Trend::months_of(period);
    if (months.empty() && is_month_code(period)) months.push_back(period);
    return months;
}

}  // namespace

MissingMonths missing_months(Trend& trend, const std::vector<const base::Regex*>& lines) {
    MissingMonths out;
    const std::vector<std::string> months = period_months(trend.period());
    if (months.empty()) return out;
    // The year up to the period's end tells which facilities report the
    // lines: a month's period has no other month to tell it.
    const std::string& last = months.back();
    std::set<std::string> reporting;
    std::map<std::string, std::set<std::string>> held;  // month -> facilities
    for (int m = 1; m <= std::stoi(last.substr(4, 2)); ++m) {
        const std::string month = last.substr(0, 4) + (m < 10 ? "0" : "") + std::to_string(m);
        const Json* doc = trend.doc(month);
        if (doc == nullptr) continue;
        std::set<std::string> facilities = holding(*doc, lines);
        reporting.insert(facilities.begin(), facilities.end());
        held.emplace(month, std::move(facilities));
    }
    out.reporting.assign(reporting.begin(), reporting.end());
    for (const std::string& month : months) {
        const auto at = held.find(month);
        if (at == held.end()) continue;
        out.months.push_back(month);
        for (const std::string& facility : reporting)
            if (!at->second.contains(facility)) out.lacking[facility].push_back(month);
    }
    return out;
}

MissingMonths missing_months(Trend& trend, const base::Regex& lines) { return missing_months(trend, {&lines}); }

std::string missing_note(const MissingMonths& gaps, const std::vector<std::string>& facilities) {
    std::vector<std::string> named;
    for (const std::string& facility : facilities) {
        const auto at = gaps.lacking.find(facility);
        if (at == gaps.lacking.end()) continue;
        std::string months;
        for (const std::string& month : at->second) months += (months.empty() ? "" : ", ") + month_text(month);
        named.push_back(base::line_safe(facility) + " (" + months + ")");
    }
    if (named.empty()) return {};
    std::string list;
    for (const std::string& n : named) list += (list.empty() ? "" : ", ") + n;
    return i18n::T("; no figure received from " + list, " ; aucun chiffre reçu " + i18n::elide("de", list));
}

std::string missing_note(const MissingMonths& gaps, const std::string& facility) {
    const auto at = gaps.lacking.find(facility);
    if (at == gaps.lacking.end()) return {};
    std::string months;
    for (const std::string& month : at->second) months += (months.empty() ? "" : ", ") + month_text(month);
    return i18n::T("; no figure for " + months, " ; aucun chiffre pour " + months);
}

bool mostly_missing(const MissingMonths& gaps, const std::vector<std::string>& facilities) {
    std::size_t expected = 0, lacking = 0;
    for (const std::string& facility : facilities) {
        if (!std::binary_search(gaps.reporting.begin(), gaps.reporting.end(), facility)) continue;
        expected += gaps.months.size();
        if (const auto at = gaps.lacking.find(facility); at != gaps.lacking.end()) lacking += at->second.size();
    }
    return expected > 0 && 2 * lacking > expected;
}

}  // namespace corvane::legacy::halvern::report
