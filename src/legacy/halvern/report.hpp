#pragma once
// The district activity report: one district, one period, one language, one
// Markdown file in the owner's outline, with its figures beside it.
//
//   report::main("District_Dunor", "2026Q1", "2025Q4", "fr");
//   // writes DATA()/reports/District_Dunor_2026Q1_fr.md and its figures in
//   // DATA()/reports/figures/District_Dunor_2026Q1_fr/<n>/, then prints
//   // "report: <path> (<N> lines, <M> figures)"
//
// The documents and denominators are read under the data tree, the report
// written under the data home. The lines are kept in memory and the file is
// written only at the very end: a run that stops (a missing document, a
// missing denominators file, any error of a section) leaves no report file
// and an earlier one of the same name untouched. Nothing else is caught.
// The report language is process-wide; one report is built at a time.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "legacy/halvern/toolkit/report_tools.hpp"

namespace corvane::legacy::halvern::report {

// Where the district profiles are read from; apppaths::res of
// "district_profiles.json" when not given (tests give their own file).
struct Options {
    std::optional<std::filesystem::path> profile_file;
};

// Builds and writes the report. Stop with "missing out JSON for <district>
// <period> — run parse first" when the period has no document (or an empty
// one), and Stop naming the file and the population export to fetch when
// the year has no denominators file; nothing is created in either case.
// The result holds the build's figures folder until the caller lets go of
// it, so the step that renders the report reads this build's pictures.
Written main(std::string_view district, std::string_view period, std::optional<std::string_view> prev_period = {},
             std::string_view lang = "en", std::ostream& out = std::cout, const Options& options = {});

// ---- the report context: computed once per report, read by every part

enum class PeriodKind { annual, part_year, month };

struct Context {
    std::string district;  // the document's file stem (District_Dunor)
    std::string period;
    Json doc;
    std::optional<Json> prev_doc;
    std::string year;
    Json denoms;
    Json dpop;                       // the district's band map, an empty object when absent
    std::vector<std::string> facs;   // facilities of doc's monthly forms, sorted by code point
    int months = 1;
    std::optional<Figures> figs;     // made once the document and denominators are read
    std::optional<Trend> trend;
    std::string dname;   // DUNOR
    std::string title;
    std::string plabel;  // March 2026, mars 2026, Q3 2025, the year 2025
    Json profile;        // the district's profile, an empty object when absent
    Json prof_facs;      // its facilities, an empty object when absent
    Json areas;          // its health areas, an empty array when absent
    Json pop;            // "Population_Totale (les deux sexe)" of dpop, null when absent
    std::vector<Json> finance;  // the finance entries section 20 receives
    std::vector<std::string> L;  // the report lines; the parts only append
};

// ---- helpers of the entry, exposed for the tests

PeriodKind period_kind(std::string_view period);
// The org unit without a leading "District " or "District_", upper-cased.
std::string district_display_name(std::string_view orgunit);
// Every letter after a letter lower-cased, every other letter upper-cased
// (DUNOR-SUD -> Dunor-Sud).
std::string title_case(std::string_view text);
// `title` and `plabel` of the period in the language in force.
std::pair<std::string, std::string> title_and_label(std::string_view period, std::string_view dname);
// The district key of the reporting rates: the org unit with every
// "District " taken out.
std::string rates_district(std::string_view orgunit);
// Rounded to the nearest whole number, an exact half to the even one.
long long round_half_even(double v);
// `n` empty table rows of `ncols` cells: "|" and "   |" per cell.
std::vector<std::string> blank_rows(std::size_t ncols, std::size_t n);

// ---- the parts, in outline order; each appends to ctx.L

// Section 1: geography, administrative divisions, demography.
void introduction(Context& ctx);

// The line naming the population exports a denominators entry (a
// district's or the region's) came from, joined by ", ", and the year, in
// the report language: an italic note, or a plain line when a name holds
// an underscore; empty when the entry does not say.
std::string population_note(const Json& bands, std::string_view year);

// The last sub-section of section 1.
void human_resources(Context& ctx);
// Section 2: the completeness and timeliness of the monthly and weekly
// reports.
void completeness_and_timeliness(Context& ctx);
// The unnumbered key coverage block, then the finance entries set aside.
void key_coverage(Context& ctx);
// Sections 3 to 19 through their builders.
void outline_sections(Context& ctx);
// Sections 20 to 23, the recommendations and the sign-off.
void closing_sections(Context& ctx);

}  // namespace corvane::legacy::halvern::report
