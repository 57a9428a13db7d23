#pragma once
// What a report must hold, read from its Markdown lines (the report's
// "## N. " sections). The Dunor quarter report's checks take its lines and
// language, each group of sections in a file of its own; the whole region's
// checks take one Document each, any district's report or the regional one,
// in either language.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A figure as a report prints it: English "1,581" and "35.3", French
// "1 581" and "35,3" (a no-break space between the groups); the stars of
// its bold passed. None for a dash or any other text.
std::optional<double> printed_number(std::string text, bool fr);

// One written report: whose it is, its language, its lines, and the data
// tree it was written from, whose exports a check counts again with lines
// of its own.
struct Document {
    std::string district;  // as the regional report names it ("Upper Wendle"); "REGION" for the regional report
    std::string file;      // as the files name it ("Upper_Wendle"); "REGION" for the regional report
    bool fr = false;
    std::vector<std::string> lines;
    std::filesystem::path tree;

    bool regional() const { return district == "REGION"; }
    std::optional<double> number(std::string text) const { return printed_number(std::move(text), fr); }
};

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
// Section 10's TB cohort of one district's report against the district's
// cohort export under its data tree: every line recording more outcomes
// than cases named as a figure to validate, and the rates that read it; the
// cases without an outcome counted line by line.
void check_tb_cohort_lines(const Document& d);
// Section 7's wastage table of one district's report: every wastage over a
// facility's stock card that closed a month below zero (opening + received
// - used, recomputed from the district's month exports of 2026Q1 under its
// data tree, one value per DHIS2 key) reads to validate, and the note under
// the table names the card: the facility, the vaccine, each such month and
// its closing.
void check_wastage_over_cards_below_zero(const Document& d);

// The shares whose part cannot exceed its whole and every chart's labels
// (shares_checks.cpp), of one document in either language.
// Each such share printed above 100 % or below 0 that is not marked to
// validate (where it stands, or by a note of its block naming it) or that
// is graded good (a cell in green or blue, a sentence praising it): "what:
// where: figure".
std::vector<std::string> shares_out_of_bounds(const Document& d);
void check_shares_within_wholes(const Document& d);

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
void check_chart_labels(const Document& d);

// Section 13 against each facility that declared more births than it
// recorded, counted again from the document's data tree (its month files
// of 2026Q1, by the check's own lines): a district's report names each of
// its own to validate, its chart draws each one's own share and the share
// section 4 states is marked; the regional report names each one within
// its district ("District Cresswold, CMA Calaba (189 of 81)").
void check_declarations_over_births(const Document& d);

// Every pair of the report's table of parts that cannot exceed their whole,
// counted again from the document's data tree (its month files of 2026Q1,
// by the check's own lines, the pair's lines picked by the table): a
// district's report names each of its facilities past a pair's whole to
// validate and ranks no delivery figure on one; the regional report marks
// the row of each district that counts one (deliveries assisted, cases
// tested, births declared), names the facility and ranks no district first
// on its declarations; and no document grades good a figure to validate.
void check_pairs_within_wholes(const Document& d);
// Every place a document prints the district figure of a declared pair
// past its whole (a facility of the district past it, or the sums), as the
// check counts it again from the month files: each sentence, table cell,
// caption and recommendation printing the share or the part's count
// carries the mark in it, and no grade, ranking or praise is drawn from
// it; the regional report marks the district's cell of every column of
// the pair's part and ranks no district on it.
void check_pair_figures_marked(const Document& d);

