#pragma once
// The documents the whole region's cross-document tests read, and the
// tests' own readers of them and of the DHIS2 exports: every district's
// report of 2026Q1 and the regional report, in English and in French,
// written once by the CTest fixture halvern_region_documents on a copy of
// the region's tree (QuarterDocuments), their lines, sections and league
// tables, and the month files' values one per DHIS2 key, read by lines of
// the tests' own, never by the program's readers.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "legacy/halvern/homes/section_checks.hpp"

namespace corvane::testing::region {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

extern const std::vector<std::string> Q1_2026;

// "1,581" -> 1581; none for a dash or any other text.
std::optional<double> number(std::string text);
// A cell of an export as a number: a decimal number with its sign ("-15",
// a stock card's balance); none for any other text (a blank, "n/a", "inf").
std::optional<double> export_value(const std::string& text);
// The cells of a Markdown table row, trimmed.
std::vector<std::string> cells(const std::string& row);
// Group 1 of the first line the pattern finds, as a number (as a French
// report prints it when `fr`).
std::optional<double> printed(const Lines& lines, const std::string& pattern, bool fr = false);
// The lines of one "## " section of a report: from its heading (which
// starts with `key`, "8.") to the next section's.
Lines section_of(const Lines& lines, const std::string& key);

// Every league table of the regional report, as the document holds it: the
// section it stands in, its column heads, and each district's cells.
struct LeagueTable {
    std::string section;  // the section's key, "8."
    std::vector<std::string> heads;
    std::map<std::string, std::vector<std::string>> rows;  // district -> its cells
};
std::vector<LeagueTable> league_tables(const Lines& lines);

// One line of a CSV export, a quoted field kept whole.
std::vector<std::string> csv_fields(const std::string& line);
// One row of a DHIS2 data-value export, by the columns its header names (a
// column the file lacks reads empty).
struct ExportRow {
    std::string element, period, unit, combo, attribute, value;
    bool deleted = false;
};
void for_each_row(const fs::path& file, const std::function<void(const ExportRow&)>& visit);

// The names of the data tree's elements and category option combinations,
// by id, from its metadata.
struct ExportNames {
    std::map<std::string, std::string> elements, combos;
};
ExportNames export_names(const fs::path& root);

// The TB cohort outcome a category option combination records, by the
// English name the district's table gives it, from its first words; none
// for a combination that records no outcome.
std::optional<std::string> tb_outcome_of(std::string combo);

// Element name -> district (of the file's name) -> org unit and the name of
// the category option combination -> its value over the months: one value
// per (element, period, org unit, category and attribute combinations), the
// first met in the files' order, deleted rows left out; every district's
// month files.
using Values = std::map<std::string, std::map<std::string, std::map<std::pair<std::string, std::string>, double>>>;
Values month_values(const fs::path& root, const std::vector<std::string>& months);
// The same of all the months and of each month apart, from one reading of
// the files.
struct MonthValues {
    Values all;
    std::vector<Values> each;  // in the order of `months`
};
MonthValues month_values_apart(const fs::path& root, const std::vector<std::string>& months);

// build/test-output/halvern/region-2026Q1, the user home whose data tree
// (LM-Halvern-Reports) the documents are written in.
fs::path quarter_home();
// Writes every district's report of 2026Q1 and the regional report, in
// English then in French, on a copy of the region home's tree made afresh:
// its months, with the weekly, TB cohort and the year's campaign exports
// that the district reports read beside them. The fixture's setup.
void write_quarter_documents();

// The documents write_quarter_documents wrote, as their files hold them.
struct QuarterDocuments {
    fs::path root;  // the data tree they were written on
    // Every district's report (by the name the regional report gives it),
    // then the regional report: in English, then the same in French.
    std::vector<Document> all;
    std::map<std::string, Lines> own;  // district -> its English report
    std::map<std::string, std::string> files;  // district -> its name in the files ("Upper_Wendle")
    Lines region;  // the English regional report
};
// Read at the first call, once per test process.
const QuarterDocuments& quarter_documents();

}  // namespace corvane::testing::region
