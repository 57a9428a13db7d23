#pragma once
// What the Dunor quarter report must hold, section by section, read from its
// Markdown lines (the report's "## N. " sections). Each group of sections has
// its checks in a file of its own; the quarter test calls them all.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The body lines of a report section: after its "## " heading, up to the
// next one (its closing empty line left out).
inline std::vector<std::string> section_body(const std::vector<std::string>& lines, std::string_view key) {
    std::vector<std::string> body;
    auto at = std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.starts_with("## " + std::string(key) + " "); });
    if (at == lines.end()) return body;
    for (++at; at != lines.end() && !at->starts_with("## "); ++at)
        if (!at->empty()) body.push_back(*at);
    return body;
}

inline std::size_t count_starting(const std::vector<std::string>& lines, std::string_view prefix) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

// Section 8 (malaria).
void check_malaria_section(const std::vector<std::string>& lines, bool fr);
// Sections 9 (HIV) and 12 (non-communicable diseases).
void check_hiv_and_ncd_sections(const std::vector<std::string>& lines, bool fr);
// Sections 10 (tuberculosis) and 14 to 16 (principal causes).
void check_tb_and_causes_sections(const std::vector<std::string>& lines, bool fr);
// Section 11 (weekly surveillance).
void check_surveillance_section(const std::vector<std::string>& lines, bool fr);
// Sections 7b (supplementary campaigns), 17 (universal health coverage), 18
// (essential drugs) and 19 (blood safety).
void check_resource_sections(const std::vector<std::string>& lines, bool fr);
// Section 20 (health financing) and the recommendations.
void check_finance_and_recommendations(const std::vector<std::string>& lines, bool fr);

// The shares whose part cannot exceed its whole and every chart's labels
// (shares_checks.cpp), in an English or a French report (`fr`).
// Each such share printed above 100 % or below 0 that is not marked to
// validate (where it stands, or by a note of its block naming it) or that
// is graded good (a green or blue cell, a sentence praising it): "what:
// where: figure".
std::vector<std::string> shares_out_of_bounds(const std::vector<std::string>& lines, bool fr);
void check_shares_within_wholes(const std::vector<std::string>& lines, bool fr);

// One value a chart draws, as its picture's chart data holds it.
struct ChartValue {
    std::string name, series;
    double value = 0;
    std::string label, colour;
};
// A figure line of a report and what its picture (under `reports`, the
// folder the report lies in) shows; `read` false when the picture holds no
// chart data.
struct Chart {
    std::size_t line = 0;
    std::string caption, picture, title;
    std::vector<ChartValue> values;
    bool read = false;
};
std::vector<Chart> charts_of(const std::vector<std::string>& lines, const std::filesystem::path& reports);
// Every figure's picture carries its chart data; every data label is its
// value as the label's rounding writes it; a bar of a share that cannot
// exceed its whole lying above 100 or below 0 is not drawn green but in the
// series its legend names to validate, and its chart's caption (or a note
// of its block) names it to validate.
void check_chart_labels(const std::vector<std::string>& lines, bool fr, const std::filesystem::path& reports);

// A facility whose birth declarations transmitted exceed its live births.
struct Excess {
    std::string name;
    double declared = 0, births = 0;
};
// Section 13 of a report written from the data tree `tree` (its month
// files of 2026Q1 counted again by the check's own lines) against each
// facility that declared more births than it recorded: a district's report
// (`file`, its name in the files) names each of its own to validate, its
// chart draws each one's own share, and the share section 4 states is
// marked; the regional report (`file` "REGION") names each one within its
// district ("District Cresswold, CMA Calaba (189 of 81)").
void check_declarations_over_births(const std::vector<std::string>& lines, bool fr, const std::filesystem::path& tree,
                                    const std::string& file);
