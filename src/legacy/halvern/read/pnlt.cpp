/*
 * Builds a district's yearly cohort and treatment outcomes from a saved CSV export. load tries the
 * period's year and then the two before it, and load_year reads one year's file row by row. Each
 * counted row goes either to the cohort side or to the outcome side, where outcome turns its
 * category name into a label. The two sides are joined by line name only after the last row, so
 * the order of rows in the export does not matter.
 */
#include "legacy/halvern/read/pnlt.hpp"

#include <filesystem>
#include <set>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/programme_files.hpp"
#include "legacy/halvern/read/value_keys.hpp"

namespace corvane::legacy::halvern::pnlt {

namespace fs = std::filesystem;
namespace pf = programme_files;

namespace {

constexpr std::string_view SET_MARKER = "PNLT_4.2_TB_R";

}  // namespace

// Only the text before the first comma is matched, in lower case, and the first fragment of
// OUTCOME_EN found in it wins, so the order of that table matters where fragments overlap.
std::optional<std::string> outcome(std::string_view coc_name) {
    const std::string head = base::to_lower(base::strip(coc_name.substr(0, coc_name.find(','))));
    for (const auto& [fragment, label] : OUTCOME_EN)
        if (head.find(fragment) != std::string::npos) return std::string(label);
    return std::nullopt;
}

std::optional<Cohort> load_year(const std::string& district, const std::string& year) {
    const std::string key = pf::district_key(district);
    if (!pf::literal_name_part(key)) return std::nullopt;
    const auto file = pf::file_if_present(apppaths::ROOT() / "_pnlt", "PNLT_" + year + "_" + key + ".csv");
    if (!file) return std::nullopt;
    const auto elements = pf::element_names();
    const auto combinations = pf::combination_names();
    static const base::Regex confirmed("confirm[ée]s bact");
    // The text after the keyword is the key that joins the two sides: names ending in "cohorte_X"
    // and "Résultats X" both give "X".
    static const base::Regex cohort_line(R"(cohorte[_ ]+(.+)$)", base::Regex::IGNORECASE);
    static const base::Regex results_line(R"(r[ée]sultats?[_ ]+(.+)$)", base::Regex::IGNORECASE);
    Cohort out;
    base::OrderedMap<double> cohort_of_line;  // cohort line -> cases
    std::set<std::string> confirmed_lines, lines_with_results;
    base::OrderedMap<double> outcomes_of_line;  // results line -> outcomes recorded
    CountedKeys counted;
    pf::CsvExport csv(*file);
    const std::size_t deleted = csv.column("deleted"), period = csv.column("period"), value = csv.column("value"),
                      element = csv.column("dataelement"), combo = csv.column("categoryoptioncombo"),
                      orgunit = csv.column("orgunit"), attribute = csv.column("attributeoptioncombo");
    while (csv.next()) {
        if (pf::is_deleted(csv.cell(deleted))) continue;
        const std::string_view pe = csv.required(period, "period").value_or("");
        if (pe.rfind(year, 0) != 0) continue;
        const auto v = pf::number(csv.required(value, "value"));
        // Skipped before the key is recorded, so a cell without a number does not block a later
        // row of the same key that has one.
        if (!v) continue;
        const std::string_view uid = csv.required(element, "dataelement").value_or("");
        // The district's and its facilities' rows add up; a value exported
        // twice counts once.
        if (!counted.first({uid, pe, csv.cell(orgunit).value_or(""), csv.cell(combo).value_or(""),
                            csv.cell(attribute).value_or("")}))
            continue;
        const std::string name = pf::name_of(elements, std::string(uid));
        if (name.find(SET_MARKER) == std::string::npos) continue;
        const bool bact = confirmed.contains(name);
        if (base::to_lower(name).find("cohorte") != std::string::npos) {
            out.cohort_all += *v;
            if (bact) out.cohort_bact += *v;
            const auto line = cohort_line.search(name);
            // A name with nothing to capture after the keyword keeps its cases under the full
            // name.
            const std::string key = line ? base::strip(line->str(1)) : name;
            double* cases = cohort_of_line.find(key);
            if (!cases) cases = &cohort_of_line.set(key, 0.0);
            *cases += *v;
            if (bact) confirmed_lines.insert(key);
            continue;
        }
        const auto line = results_line.search(name);
        const std::string line_key = line ? base::strip(line->str(1)) : "";
        // Recorded before the label is checked: a line whose results all lack a known label still
        // counts as followed, with 0 outcomes.
        if (line) lines_with_results.insert(line_key);
        const std::string combo_uid(csv.required(combo, "categoryoptioncombo").value_or(""));
        const auto found = combinations.find(combo_uid);
        const auto label = outcome(found == combinations.end() ? std::string_view() : std::string_view(found->second));
        if (!label) continue;
        // A row without a line name still adds to the outcome totals below, but to no line.
        if (line) {
            double* recorded = outcomes_of_line.find(line_key);
            if (!recorded) recorded = &outcomes_of_line.set(line_key, 0.0);
            *recorded += *v;
            if (bact) confirmed_lines.insert(line_key);
        }
        double* count = out.outcomes.find(*label);
        if (!count) count = &out.outcomes.set(*label, 0.0);
        *count += *v;
        if (*label == "Cured" && bact) out.cured_bact += *v;
    }
    // Lets load fall back to an earlier year when this one holds neither outcomes nor cases.
    if (out.outcomes.size() == 0 && out.cohort_all == 0) return std::nullopt;
    bool any_followed = false;
    for (const auto& [line, cases] : cohort_of_line) {
        Cohort::Line& own =
            out.lines.emplace_back(Cohort::Line{line, cases, std::nullopt, confirmed_lines.contains(line)});
        // With confirmed lines A of 40 cases and B of 10, and results for A only, B goes to
        // without_outcomes and followed_bact is 40, not 50.
        if (!lines_with_results.contains(line)) {
            out.without_outcomes.set(line, cases);
            continue;
        }
        const double* recorded = outcomes_of_line.find(line);
        own.outcomes = recorded ? *recorded : 0.0;
        any_followed = true;
        if (own.confirmed) out.followed_bact += cases;
    }
    // Outcomes recorded for cases the cohort does not register.
    for (const auto& [line, recorded] : outcomes_of_line)
        if (!cohort_of_line.find(line)) out.lines.push_back({line, 0.0, recorded, confirmed_lines.contains(line)});
    // When no cohort line has results under its own name, the split by line says nothing, so the
    // whole confirmed cohort stands as followed.
    if (!any_followed) {
        out.followed_bact = out.cohort_bact;
        out.without_outcomes.clear();
        out.lines.clear();
    }
    return out;
}

// For "202601" the years tried are 2026, 2025 and 2024. The first with data is returned alone, and
// its year is set here because load_year leaves it unset.
std::optional<Cohort> load(const std::string& district, std::string_view period) {
    const std::string_view head = period.substr(0, 4);
    if (!base::is_ascii_digits(head)) return std::nullopt;
    const int y = std::stoi(std::string(head));
    for (int year = y; year >= y - 2; --year) {
        if (auto cohort = load_year(district, std::to_string(year))) {
            cohort->year = year;
            return cohort;
        }
    }
    return std::nullopt;
}

}  // namespace corvane::legacy::halvern::pnlt
