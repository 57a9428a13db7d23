/*
 * Works out what a period label covers and what its folder under ROOT() already holds. Labels go
 * through label_of, whose empty answer months_of turns into an exception and prev_of passes on as
 * no earlier period. missing_months joins the two halves: it expands the label to months and tests
 * each for output or CSV files. find_district matches a typed name against the district documents
 * in the period's out folder.
 */
#include "legacy/halvern/read/readiness.hpp"

#include "base/files.hpp"
#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/tree_files.hpp"

namespace corvane::legacy::halvern::generate {

namespace fs = std::filesystem;

namespace {

// year_number serves the arithmetic of prev_of, while year_text keeps the digits as typed for
// building month codes.
struct Label {
    enum Kind { month, year, quarter, semester } kind;
    int year_number;
    int part;  // the month, quarter or semester number
    std::string year_text;
};

// The form of a label, tried in the order month, year, quarter, semester.
std::optional<Label> label_of(std::string_view period) {
    // Each pattern must cover the whole label, so "2026" cannot pass as a month nor "202601" as a
    // year. The month digits are not held to 01-12 here.
    static const base::Regex month(R"(([0-9]{4})([0-9]{2}))");
    static const base::Regex year(R"([0-9]{4})");
    static const base::Regex quarter(R"(([0-9]{4})Q([1-4]))");
    static const base::Regex semester(R"(([0-9]{4})S([12]))");
    if (auto m = month.fullmatch(period)) return Label{Label::month, std::stoi(m->str(1)), std::stoi(m->str(2)), m->str(1)};
    if (year.fullmatch(period)) return Label{Label::year, std::stoi(std::string(period)), 0, std::string(period)};
    if (auto m = quarter.fullmatch(period))
        return Label{Label::quarter, std::stoi(m->str(1)), std::stoi(m->str(2)), m->str(1)};
    if (auto m = semester.fullmatch(period))
        return Label{Label::semester, std::stoi(m->str(1)), std::stoi(m->str(2)), m->str(1)};
    return std::nullopt;
}

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// `what` must not be empty, or the search would find it at the same place without end.
std::string replace_all(std::string text, std::string_view what, std::string_view with) {
    std::size_t at = 0;
    while ((at = text.find(what, at)) != std::string::npos) {
        text.replace(at, what.size(), with);
        // Stepping over the inserted text keeps a replacement that contains `what` from being
        // replaced again.
        at += with.size();
    }
    return text;
}

}  // namespace

Stop unrecognised_period(std::string_view period) {
    return Stop("unrecognised period '" + std::string(period) + "' (use YYYYMM, YYYY, YYYYQn or YYYYSn)");
}

std::vector<std::string> months_of(std::string_view period) {
    const auto label = label_of(period);
    if (!label)
        throw unrecognised_period(period);
    int first = 1, count = 0;
    switch (label->kind) {
    // Empty means the label is itself a month; missing_months puts the label back in that case.
    case Label::month: return {};
    case Label::year: count = 12; break;
    // The third quarter starts at 3 * 3 - 2 = 7, so 2026Q3 gives 202607, 202608 and 202609.
    case Label::quarter: first = 3 * label->part - 2; count = 3; break;
    // The second semester starts at 6 * 2 - 5 = 7 and runs to month 12.
    case Label::semester: first = 6 * label->part - 5; count = 6; break;
    }
    std::vector<std::string> months;
    for (int m = first; m < first + count; ++m) months.push_back(label->year_text + two_digits(m));
    return months;
}

std::optional<std::string> prev_of(std::string_view period) {
    const auto label = label_of(period);
    if (!label) return std::nullopt;
    const int y = label->year_number;
    switch (label->kind) {
    case Label::month:
        // "202600" fits the month pattern; without this test the subtraction below would give
        // "20260-1".
        if (label->part == 0) return std::nullopt;
        // January steps into the year before: 202601 gives 202512.
        if (label->part == 1) return std::to_string(y - 1) + "12";
        return std::to_string(y) + two_digits(label->part - 1);
    case Label::year: return std::to_string(y - 1);
    case Label::quarter:
        if (label->part == 1) return std::to_string(y - 1) + "Q4";
        return std::to_string(y) + "Q" + std::to_string(label->part - 1);
    case Label::semester:
        if (label->part == 1) return std::to_string(y - 1) + "S2";
        // Only the second semester gets here, and its predecessor lies in the same year.
        return std::to_string(y) + "S1";
    }
    return std::nullopt;
}

fs::path out_dir(std::string_view period) { return apppaths::ROOT() / base::path_from(period) / "out"; }

bool has_output(std::string_view period) {
    const fs::path folder = out_dir(period);
    // Both must hold: a folder with JSON documents does not count as output while its set is
    // reported as cut short.
    return !list_matching(folder, "", ".json").empty() && !document_set_cut_short(folder);
}

bool has_csvs(std::string_view period) {
    const fs::path folder = apppaths::ROOT() / base::path_from(period);
    const std::string p(period);
    // The underscore after the period closes it, so that "LM_2026_" does not also take in names
    // such as "LM_202601_".
    return !list_matching(folder, "LM_" + p + "_", ".csv").empty() ||
           !list_matching(folder, "LMWK_" + p + "_", ".csv").empty();
}

std::vector<std::string> missing_months(std::string_view period) {
    std::vector<std::string> months = months_of(period);
    if (months.empty()) months.emplace_back(period);
    std::vector<std::string> missing;
    for (const std::string& m : months)
        if (!has_output(m) && !has_csvs(m)) missing.push_back(m);
    return missing;
}

std::vector<std::string> district_files(std::string_view period) {
    std::vector<std::string> names;
    for (const fs::path& file : list_matching(out_dir(period), "District_", ".json")) {
        const std::string name = file_name(file);
        // Drops ".json", five characters, which the search has already required at the end of the
        // name.
        names.push_back(name.substr(0, name.size() - 5));
    }
    return names;  // list_matching gives code-point order
}

std::optional<std::string> find_district(std::string_view name, std::string_view period) {
    const std::vector<std::string> candidates = district_files(period);
    // Applied to both sides of the comparison, so case and a "District_" in either name make no
    // difference.
    const auto key = [](std::string_view stem) { return replace_all(base::to_lower(stem), "district_", ""); };
    // The typed name made into a file name as the parse made the
    // documents' names, so that "Dunor/Kelby" finds District_Dunor_Kelby;
    // a long name is bounded as a whole, the org unit's "District " with it.
    const std::string wanted = key(district_stem(name));
    const std::string wanted_whole = key(district_stem("District " + std::string(name)));
    // Whole names are tried over all candidates before any partial match. For "dunor", a partial
    // search alone would stop at District_Big_Dunor, which sorts ahead of District_Dunor.
    for (const std::string& c : candidates)
        if (key(c) == wanted || key(c) == wanted_whole) return c;
    // Falls back to the first name, in code-point order, that contains the wanted text; other
    // names containing it are not reported.
    for (const std::string& c : candidates)
        if (base::to_lower(c).find(wanted) != std::string::npos) return c;
    return std::nullopt;
}

}  // namespace corvane::legacy::halvern::generate
