#pragma once
// The browser-console fetch script of one district and a list of months.
// halvern never talks to DHIS2: the user pastes the script into the console
// (F12) of a tab logged in to the ministry's server, and the script calls
// the Web API with that tab's login, one request at a time, and has the
// browser save each export in Downloads under the names the sweep knows.
// A request is tried three times; an answer that is a page (the login form
// of an expired session) or carries an HTTP error status is no export, and
// the third failure ends the script with files saved so far kept.
//
//   const auto script = fetch_request::build("dunor", {"202601", "202602"}, "2026");
//   // DATA()/fetch_scripts/fetch_Dunor_202601.js
//
// Every text put into the script (the district key, its org unit, months,
// weeks, years, the lists it loops over) goes in as a JSON literal, filled
// into the script's templates in one pass; a text shown in a // comment has
// its line breaks blanked first, so no name from the org-unit tree can end
// a string or a comment early. Nothing is cached: the tree file is read at
// each call (twice when the population block is asked for).
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "legacy/halvern/read/campaigns.hpp"
#include "legacy/halvern/read/rates.hpp"

namespace corvane::legacy::halvern::fetch_request {

// The monthly activity report (RMA) parts I, II and III.
inline constexpr const auto& MONTHLY_DS = rates::MAR_DATASETS;
// The weekly MAPE notification, then its confirmation.
inline constexpr const auto& WEEKLY_DS = rates::WEEKLY_DATASETS;
// The datasets whose reporting rates are fetched: the monthly ones, the
// weekly ones, then the immunisation vaccine-management dataset (GAS-PEV).
inline constexpr std::array<std::string_view, 6> RATE_DS{MONTHLY_DS[0], MONTHLY_DS[1], MONTHLY_DS[2],
                                                         WEEKLY_DS[0],  WEEKLY_DS[1],  "ID0UyBC3Cs9"};
inline constexpr std::array<std::string_view, 4> RATE_METRICS{"REPORTING_RATE", "REPORTING_RATE_ON_TIME",
                                                              "ACTUAL_REPORTS", "EXPECTED_REPORTS"};
// Rate items asked per analytics request.
inline constexpr std::size_t RATE_CHUNK = 8;
// The yearly population dataset.
inline constexpr std::string_view POPULATION_DS = "SJQJQSkVjNl";
// The TB programme's quarterly treatment-outcome datasets.
inline constexpr std::array<std::string_view, 4> TB_DS{"OyutuMOPgkt", "lYNYevNTO7B", "rSfhnkAdm5y", "kiODgwGG9I2"};
// The yearly mass-campaign datasets.
inline constexpr const auto& CAMPAIGN_DS = campaigns::CAMPAIGN_DATASET_IDS;

// The address of the ministry's DHIS2 server that the script's second line
// names (the requests go to the tab's own server). A deployment setting:
// the compile definition CORVANE_DHIS_HOST, as for AI-Corvane.
const std::string& dhis_address();

// District key -> org-unit UID, in the order of the tree file.
using DistrictMap = std::vector<std::pair<std::string, std::string>>;

// The district key of a level-3 unit's name: every "District " removed,
// every remaining blank as "_" ("District Calder Moss" gives "Calder_Moss").
std::string district_key(std::string_view orgunit_name);

// One entry per level-3 unit of META()/orgunit_tree_LM.json, in file order
// (a key met again takes the later UID in its first place). The file is read
// at every call; std::system_error when it cannot be read, base::ValueError
// when it is no array of objects or a level-3 record lacks a text "name" or
// "id".
DistrictMap district_ids();
// The same of another tree file (the bundled one before setup has copied it).
DistrictMap district_ids(const std::filesystem::path& tree_file);

// The DHIS2 weekly periods (ISO year, "W", ISO week, no leading zeros) of
// every day of the month YYYYMM, in order of first appearance: 4 to 6
// entries, the first possibly of the ISO year before, the last of the one
// after. base::ValueError for a text that is not six digits with a month of
// 01 to 12.
std::vector<std::string> weeks_of_month(std::string_view yyyymm);

// The key a district as the user typed it designates: the text with blanks
// as "_" when it is a key, else the first key in map order that holds it,
// both lower-cased. None found: Stop "unknown district '<district>'; known:
// <every key in code-point order, joined by ", ">".
std::string resolve_district(std::string_view district, const DistrictMap& map);

// The script's text, its lines joined by "\n", for the district (as typed)
// and the months (YYYYMM, non-empty, fetched in the order given); the
// population block only for a non-empty `need_population_year`. Stop for an
// unknown district, base::ValueError for no month or a malformed one.
std::string script_text(std::string_view district, const std::vector<std::string>& months,
                        const std::optional<std::string>& need_population_year = std::nullopt);

// Writes script_text into DATA()/fetch_scripts (made when missing) as
// fetch_<key>_<first month>.js, both parts through the shared file-name
// sanitiser, the platform's text line ends, UTF-8 without a byte-order
// mark, replacing a script of that name; returns its path. Refuses as
// script_text does, before anything is written.
std::filesystem::path build(std::string_view district, const std::vector<std::string>& months,
                            const std::optional<std::string>& need_population_year = std::nullopt);

}  // namespace corvane::legacy::halvern::fetch_request
