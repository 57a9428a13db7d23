#pragma once
// The targeted history fetch: a bookmark script and its page that download,
// inside the user's logged-in DHIS2 tab, one antigen's monthly district
// totals over whole years (one analytics request a year, one small CSV),
// and the import that turns that CSV into the regional totals of
// history.json, which the regional report's multi-year comparison reads.
//
//   fetch_history::build_page("Penta3", {{"2023", "2024"}});  // history_Penta3_2023-2024.{js,html}
//   fetch_history::import_files({downloads / "HISTORY_Penta3_2023-2024.csv"});
//
// A year reaches file names and the analytics query, so it is four ASCII
// digits or refused before anything is written. Every text bound for the
// page is HTML-escaped; the script's values travel as JSON.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ordered_map.hpp"

namespace corvane::legacy::epi_report::fetch_history {

// Fragments of a normalised element name (epi_config::plain_lower) that keep
// the element out of the fetch: the catch-up bands and the vulnerable
// populations.
inline constexpr std::array<std::string_view, 4> EXCLUDED_IN_NAME{"12-59", "12-23", "24-35", "vulnerab"};

// Element UID -> the element's name as the catalogue spells it.
using Elements = base::OrderedMap<std::string>;

// The antigen's routine data elements, in catalogue order: those whose name
// epi_config::indicator_for gives to exactly this antigen and holds none of
// EXCLUDED_IN_NAME. Empty for an antigen no element carries.
Elements routine_elements(std::string_view antigen);

// The script text: the template with its payload (antigen, years, the
// elements' UIDs in ascending order joined by ";", and every district of the
// region by name -> UID) as one line of ASCII JSON.
std::string _script(std::string_view antigen, const std::vector<std::string>& years, const Elements& elements);

// base::ValueError "Not a year: '<year>'. Give four digits, such as 2023."
// for the first year that is not four ASCII digits.
void check_years(const std::vector<std::string>& years);

// Writes history_<antigen>_<years joined by "-">.js and its .html into the
// fetch-scripts folder and returns the page. No years (or none given) is the
// one year 2023. A bad year, and then an antigen without routine elements
// (base::ValueError "no routine data element found for <antigen>"), throw
// before any file is written.
std::filesystem::path build_page(std::string_view antigen = "Penta3",
                                 const std::optional<std::vector<std::string>>& years = std::nullopt);

// ---------------------------------------------------------------- the import

// One year an import wrote.
struct ImportedYear {
    std::string antigen;
    std::string year;
    int months = 0;     // months with a routine dose of the antigen
    double total = 0;   // their sum
};

// A year a history file's name asks for ("HISTORY_Penta3_2025-2026.csv"
// asks for 2025 and 2026) that none of its lines is of: its request failed,
// or came back empty, in the tab.
struct YearNotHeld {
    std::string file;  // the file's name
    std::string antigen;
    std::string year;
};

// What an import wrote, and the years asked for that it could not.
struct HistoryImport {
    std::vector<ImportedYear> years;
    std::vector<YearNotHeld> not_held;
};

// The years a saved history file's name asks for, in its order: the
// four-digit years joined by "-" after the antigen ("HISTORY_Penta3_2025-2026
// (1).csv", as a browser renames a second download, gives 2025 and 2026).
std::vector<std::string> years_of_file(std::string_view file_name, std::string_view antigen);

// The antigen a saved history file is of, from its name
// ("HISTORY_<antigen>_<years>…"); none for another name.
std::optional<std::string> antigen_of_file(std::string_view file_name);

// Reads saved history files (the analytics CSV by position: dx, pe, ou, co,
// value, after one header line), keeps the lines the routine-dose rule
// accepts for the file's antigen with the catalogue's element and
// combination names, sums them by month of the region, and writes each year
// read into history.json of the parsed-cache folder (that antigen's year
// records replaced, everything else kept), in one atomic write after every
// file has been read. A month without a kept line stays absent, never 0.
// base::ValueError for a file not named as the fetch saves it, and for a
// history.json that is not a JSON object (it is left as it is); nothing is
// written then. Each year a file's name asks for and none of its lines is
// of comes back in `not_held`; the years the files do hold are written all
// the same.
HistoryImport import_files(const std::vector<std::filesystem::path>& files);

}  // namespace corvane::legacy::epi_report::fetch_history
