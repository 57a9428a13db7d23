#pragma once
// The fixed outline of the district activity report: the sections it
// writes between the key coverage indicators and health financing, the two
// tables the district team fills by hand, the staffing and finance line
// prefixes, the bound of plausible counts, the key coverage indicators, the
// month names and the English/French twins of every fixed heading, table
// header line and table word. The regional activity report reads the same
// tables.
//
//   for (const auto& s : SECTIONS) L.push_back(H2(s.heading));   // "## 8. PALUDISME" in French
//   if (STAFF_RX().match(entry.element)) ...                     // anchored, case counts
//
// Everything here is constant. The heading twins are registered with
// i18n when the program loads (before main), once; i18n::TT then gives
// "3. SOINS PRÉNATALS (CPN)" for "3. PRENATAL CARE" in a French run.
#include <array>
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <utility>

#include "base/regex.hpp"

namespace corvane::legacy::halvern {

// The data tree every indicator document and denominators file is read
// under (the report and its figures go to apppaths::data("reports")).
std::filesystem::path ROOT();

// One of sections 3 to 19: the English heading, whose text before the first
// blank ("3.", "6b.", "7b.") names its builder, and the element-name
// pattern (searched case-insensitively) the regional report picks the
// section's entries with.
struct Section {
    std::string_view heading;
    std::string_view pattern;
};
extern const std::array<Section, 19> SECTIONS;

// The text of a heading before its first blank: "6b." for
// "6b. FAMILY PLANNING & CONTRACEPTION".
std::string_view section_key(std::string_view heading);

// Sections 21 and 22, left for the district team: heading, intro sentence,
// column names and the number of empty rows.
struct ManualTable {
    std::string_view heading;
    std::string_view intro;
    std::array<std::string_view, 5> columns;
    int empty_rows;
};
extern const std::array<ManualTable, 2> MANUAL_TABLES;

// Staffing lines (RMA<year>_9.1_) and finance lines (RMA<year>_8.4...) of
// the monthly activity report. No flag: letter case counts. Readers test
// them at the start of the element name (Regex::match, not search).
const base::Regex& STAFF_RX();
const base::Regex& FINANCE_RX();

// A count at or above this is implausible, a probable data-entry error.
inline constexpr double SUSPECT_VALUE = 1000000;

// The key coverage indicators in report order: English label, element-name
// pattern (compiled case-insensitively by its reader, searched anywhere)
// and the population band holding the yearly target.
struct CoveragePair {
    std::string_view label;
    std::string_view pattern;
    std::string_view band;
};
extern const std::array<CoveragePair, 6> COVERAGE_PAIRS;

// Month names; position 0 is the empty text, 1 to 12 the months.
extern const std::array<std::string_view, 13> MONTH_ABBR;
extern const std::array<std::string_view, 13> MONTH_ABBR_FR;
extern const std::array<std::string_view, 13> MONTH_NAME_FR;
extern const std::array<std::string_view, 13> MONTH_NAME_EN;

// The (English, French) twins registered with i18n, in registration order.
using TextTwin = std::pair<std::string_view, std::string_view>;
extern const std::array<TextTwin, 73> HEADING_TWINS;

}  // namespace corvane::legacy::halvern
