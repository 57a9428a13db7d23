#pragma once
// Period labels of the district tool and what the data tree holds for a
// period. A label is YYYYMM (a month, its number not checked), YYYY,
// YYYYQn (n 1-4) or YYYYSn (n 1 or 2), capital Q and S, matched whole:
// nothing is trimmed or case-folded. Every question reads the disk afresh
// and changes nothing; a folder that does not exist is an empty one.
//
//   if (!generate::has_output(p))
//       for (const auto& m : generate::months_of(p)) if (generate::has_csvs(m)) ...
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/halvern/read/tree_files.hpp"

namespace corvane::legacy::halvern::generate {

// The refusal of a text that is no period label, to throw:
// Stop "unrecognised period '<text>' (use YYYYMM, YYYY, YYYYQn or YYYYSn)".
Stop unrecognised_period(std::string_view period);

// The months of a label in calendar order: none for a month, twelve for a
// year, three for a quarter, six for a semester. Any other text throws Stop
// "unrecognised period '<label>' (use YYYYMM, YYYY, YYYYQn or YYYYSn)".
std::vector<std::string> months_of(std::string_view period);

// The period a label is compared with: the month, quarter or semester
// before it (across the year's turn), or the year before; none for any
// other text and for the month number 00.
std::optional<std::string> prev_of(std::string_view period);

// ROOT()/<period>/out, the period's indicator documents (not created).
std::filesystem::path out_dir(std::string_view period);

// True when out_dir(period) holds a *.json file and its set of documents
// was written whole (see open_document_set).
bool has_output(std::string_view period);

// True when ROOT()/<period> holds an export of that period:
// LM_<period>_*.csv, or else LMWK_<period>_*.csv.
bool has_csvs(std::string_view period);

// The period's months (the month itself for a month) that have neither
// documents nor exports, in calendar order; refuses as months_of does.
std::vector<std::string> missing_months(std::string_view period);

// The district base names (District_*.json without ".json") of the
// period's documents, in code-point order.
std::vector<std::string> district_files(std::string_view period);

// The base name among district_files(period) that a typed district name
// designates: made a file name as the documents' names are
// (district_stem: blanks as "_", the shared sanitiser, "/" as "_", a long
// name bounded), lower-cased, "district_" removed, compared whole with
// each base name (lower-cased, "district_" removed) first, then found
// inside one; none when nothing matches.
std::optional<std::string> find_district(std::string_view name, std::string_view period);

}  // namespace corvane::legacy::halvern::generate
