#pragma once
// The documents the whole region's cross-document tests read, and the
// test's own readers of them and of the DHIS2 exports: every district's
// report of 2026Q1 and the regional report, written once per test on a copy
// of the region's tree (QuarterDocuments), their lines, sections and league
// tables, and the month files' values one per DHIS2 key, read by lines of
// the tests' own, never by the program's readers.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "legacy/halvern/read/tree_support.hpp"

namespace corvane::testing::region {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

extern const std::vector<std::string> Q1_2026;

// "1,581" -> 1581; none for a dash or any other text.
std::optional<double> number(std::string text);
// The cells of a Markdown table row, trimmed.
std::vector<std::string> cells(const std::string& row);
// Group 1 of the first line the pattern finds, as a number.
std::optional<double> printed(const Lines& lines, const std::string& pattern);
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

// Every district's report of 2026Q1 and the regional report, written on a
// copy of the region's tree from its months, with the weekly, TB cohort and
// the year's campaign exports that the district reports read beside them;
// the month files' values read again by the test.
struct QuarterDocuments {
    corvane::testing::halvern::ScratchTree tree;
    Values values;
    std::vector<Values> months;  // the same, of each month apart
    std::map<std::string, Lines> own;  // district as the regional report names it -> its report
    std::map<std::string, std::string> files;  // the same -> its name in the files ("Upper_Wendle")
    Lines region;

    QuarterDocuments();
};

}  // namespace corvane::testing::region
