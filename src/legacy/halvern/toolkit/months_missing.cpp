#include "legacy/halvern/toolkit/months_missing.hpp"

#include <algorithm>
#include <set>

#include "base/markdown_safe.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/weekly.hpp"

namespace corvane::legacy::halvern::report {

namespace {

// The facilities that hold a value on an entry of the lines.
template <class LineTest>
std::set<std::string> holding(const Json& doc, const LineTest& line) {
    std::set<std::string> out;
    for (const Json& entry : indicators(doc)) {
        if (!line(entry.at("element").get_ref<const std::string&>())) continue;
        const auto at = entry.find("facilities");
        if (at == entry.end() || !at->is_object()) continue;
        for (const auto& item : at->items())
            if (item.value().is_number()) out.insert(item.key());
    }
    return out;
}

// "Oct 2025, Nov 2025" (" octobre 2025, novembre 2025").
std::string months_text(const std::vector<std::string>& months) {
    std::string out;
    for (const std::string& month : months) out += (out.empty() ? "" : ", ") + month_text(month);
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

std::vector<std::string> months_read(std::string_view period) {
    const std::vector<std::string> months = period_months(std::string(period));
    if (months.empty()) return {};
    // The year up to the period's end tells which facilities report the
    // lines: a month's period has no other month to tell it.
    const std::string& last = months.back();
    std::vector<std::string> out;
    for (int m = 1; m <= std::stoi(last.substr(4, 2)); ++m)
        out.push_back(last.substr(0, 4) + (m < 10 ? "0" : "") + std::to_string(m));
    return out;
}

MissingMonths missing_months(Trend& trend, const std::vector<const base::Regex*>& lines) {
    const auto line = [&lines](const std::string& element) {
        return std::any_of(lines.begin(), lines.end(), [&](const base::Regex* rx) { return rx->contains(element); });
    };
    return missing_months(trend.period(), [&](const std::string& month) -> std::optional<std::set<std::string>> {
        const Json* doc = trend.doc(month);
        if (doc == nullptr) return std::nullopt;
        return holding(*doc, line);
    });
}

MissingMonths missing_months(std::string_view period, const HeldOf& held_of) {
    MissingMonths out;
    const std::vector<std::string> months = period_months(std::string(period));
    if (months.empty()) return out;
    std::set<std::string> reporting;
    std::map<std::string, std::set<std::string>> held;  // month -> facilities
    for (const std::string& month : months_read(period)) {
        std::optional<std::set<std::string>> facilities = held_of(month);
        if (!facilities) continue;
        reporting.insert(facilities->begin(), facilities->end());
        held.emplace(month, std::move(*facilities));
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
        named.push_back(base::line_safe(facility) + " (" + months_text(at->second) + ")");
    }
    if (named.empty()) return {};
    std::string list;
    for (const std::string& n : named) list += (list.empty() ? "" : ", ") + n;
    return i18n::T("; no figure received from " + list, " ; aucun chiffre reçu " + i18n::elide("de", list));
}

std::string missing_note(const MissingMonths& gaps, const std::string& facility) {
    const auto at = gaps.lacking.find(facility);
    if (at == gaps.lacking.end()) return {};
    const std::string months = months_text(at->second);
    return i18n::T("; no figure for " + months, " ; aucun chiffre pour " + months);
}

std::string district_missing_note(const MissingMonths& gaps) {
    if (gaps.lacking.empty()) return {};
    std::size_t count = 0;
    std::string list;
    for (const auto& [facility, months] : gaps.lacking) {
        count += months.size();
        list += (list.empty() ? "" : ", ") + base::line_safe(facility) + " (" + months_text(months) + ")";
    }
    const std::string n = std::to_string(count);
    return count == 1 ? i18n::T("; 1 facility-month not received: " + list, " ; 1 mois de formation non reçu : " + list)
                      : i18n::T("; " + n + " facility-months not received: " + list,
                                " ; " + n + " mois de formation non reçus : " + list);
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

LikeForLike like_for_like(const MissingMonths& now, const MissingMonths& before) {
    LikeForLike out;
    if (now.months.empty() || before.months.empty()) return out;
    const auto lacks = [](const MissingMonths& gaps, const std::string& facility) -> std::vector<std::string> {
        // A facility that did not report the lines that year lacks each month.
        if (!std::binary_search(gaps.reporting.begin(), gaps.reporting.end(), facility)) return gaps.months;
        const auto at = gaps.lacking.find(facility);
        return at == gaps.lacking.end() ? std::vector<std::string>{} : at->second;
    };
    std::set<std::string> facilities(now.reporting.begin(), now.reporting.end());
    facilities.insert(before.reporting.begin(), before.reporting.end());
    for (const std::string& facility : facilities) {
        std::vector<std::string> months = lacks(before, facility);
        const std::vector<std::string> later = lacks(now, facility);
        months.insert(months.end(), later.begin(), later.end());
        if (months.empty())
            out.held_by_both.push_back(facility);
        else
            out.left_out.emplace_back(facility, std::move(months));
    }
    out.alike = out.left_out.empty();
    return out;
}

std::string left_out_text(const LikeForLike& compared) {
    std::string list;
    for (const auto& [facility, months] : compared.left_out)
        list += (list.empty() ? "" : ", ") + base::line_safe(facility) + " (" + months_text(months) + ")";
    return list;
}

LikeForLike whole_without_parts(const std::vector<const MissingMonths*>& parts, const MissingMonths& whole) {
    LikeForLike out;
    std::map<std::string, std::set<std::string>> lacking;
    for (const MissingMonths* part : parts)
        for (const auto& [facility, months] : part->lacking) {
            // Only a facility counted in the whole: one that reports it.
            if (!std::binary_search(whole.reporting.begin(), whole.reporting.end(), facility)) continue;
            const auto no_whole = whole.lacking.find(facility);
            for (const std::string& month : months)
                if (no_whole == whole.lacking.end() ||
                    std::find(no_whole->second.begin(), no_whole->second.end(), month) == no_whole->second.end())
                    lacking[facility].insert(month);
        }
    for (auto& [facility, months] : lacking) out.left_out.emplace_back(facility, std::vector<std::string>(months.begin(), months.end()));
    out.alike = out.left_out.empty();
    return out;
}

std::size_t months_lacking(const MissingMonths& gaps) {
    std::size_t count = 0;
    for (const auto& [facility, months] : gaps.lacking) count += months.size();
    return count;
}

std::vector<std::string> weeks_missing(std::string_view period, const std::vector<std::string>& held,
                                       std::size_t* expected) {
    std::set<int> months;
    std::set<int> years;
    for (const std::string& month : period_months(std::string(period))) {
        months.insert(std::stoi(month));
        years.insert(std::stoi(month.substr(0, 4)));
    }
    // A week's code as DHIS2 writes it, however its number is padded.
    const auto code_of = [](const std::string& week) {
        const auto w = week.find('W');
        if (w == std::string::npos || w + 1 >= week.size()) return week;
        std::size_t digits = w + 1;
        while (digits + 1 < week.size() && week[digits] == '0') ++digits;
        return week.substr(0, w + 1) + week.substr(digits);
    };
    std::set<std::string> holding;
    for (const std::string& week : held) holding.insert(code_of(week));
    std::vector<std::string> out;
    std::size_t count = 0;
    for (const int year : years)
        for (int w = 1; w <= 53; ++w) {
            const std::string code = std::to_string(year) + "W" + std::to_string(w);
            if (!months.contains(weekly::thursday_month(code))) continue;
            ++count;
            if (!holding.contains(code)) out.push_back(code);
        }
    if (expected != nullptr) *expected = count;
    return out;
}

std::string weeks_missing_note(const std::vector<std::string>& weeks) {
    if (weeks.empty()) return {};
    std::string list;
    for (const std::string& week : weeks) list += (list.empty() ? "" : ", ") + week;
    const std::string n = std::to_string(weeks.size());
    return weeks.size() == 1 ? i18n::T("; 1 week not received: " + list, " ; 1 semaine non reçue : " + list)
                             : i18n::T("; " + n + " weeks not received: " + list,
                                       " ; " + n + " semaines non reçues : " + list);
}

}  // namespace corvane::legacy::halvern::report
