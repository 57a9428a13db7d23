#pragma once
// The sample fetch files: what a user of the Lowmarch deployment downloads
// from DHIS2 for a scope and a range of months, written in DHIS2's own
// shapes and named as the fetch bookmark names them.
//
// Everything is a function of the arguments: every value is drawn from a
// generator seeded by (seed, org unit, period, element), so two runs with the
// same arguments write the same bytes, and a district-month can be written
// without drawing any other. Files are written one district-month at a time,
// so memory stays bounded however large the run.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane::sample {

// The header line DHIS2 writes for /api/dataValueSets.csv.
inline constexpr std::string_view DATA_VALUE_HEADER =
    "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value,storedby,lastupdated,comment,"
    "followup,deleted";
// The header line of the reporting-rate file the fetch assembles from analytics.
inline constexpr std::string_view RATES_HEADER = "dx,period,orgunit,district,value";

struct Options {
    std::string scope = "REGION";  // "REGION" or a district name
    int first_month = 202501;      // YYYYMM
    int last_month = 202606;       // YYYYMM
    std::uint64_t seed = 1;
    bool monthly = true;      // LM_ files (the full monthly activity report)
    bool gas = true;          // CORVANE_GAS_ files (immunisation management)
    bool weekly = true;       // MAPEWK_ files
    bool campaigns = true;    // CAMP_<year>_<key> files, one a district and year of the range
    bool tb = true;           // PNLT_<year>_<key> files: the quarters of the range, one file a district and year
    bool rates = true;        // CORVANE_rates_ file
    bool population = true;   // POPULATION_ files, one a year of the range
    bool manifest = true;     // CORVANE_fetch_ manifest, written last
    bool bundles = false;     // CORVANE_<period>_<label>_part<N>.csv fetch bundles in place of LM_ and rates files
    bool rh_lines_only = false;  // LM_ files with only the lines the RH review reads (a small store for its tests)
};

struct Summary {
    std::vector<std::string> files;  // names, in writing order
    std::uint64_t values = 0;        // data value rows written
    std::uint64_t rate_rows = 0;
    std::uint64_t bytes = 0;
};

// Writes the files into `dir` (created when missing). Throws ValueError for a
// scope that names no district, a bad month range, or bundles asked for a
// range that no single period code names. `progress`, when given, receives
// each file name as it is written.
Summary write_exports(const Options& options, const std::filesystem::path& dir,
                      const std::function<void(const std::string&)>& progress = {});

// The run's period code: a month, or a whole quarter, semester or year
// written as that code, else "YYYYMM-YYYYMM".
std::string period_code(int first_month, int last_month);

// One district's monthly dataValueSets text for the given datasets (keys of
// the identifiers' DATASETS): what LM_ and CORVANE_GAS_ files hold.
std::string monthly_export(int district, int month, std::uint64_t seed, const std::vector<std::string>& datasets);

// One district's weekly surveillance values of the weeks of a month (each
// week in the month of its Thursday), as a dataValueSets text: what the
// district tool's LMWK_ month files hold.
std::string weekly_month_export(int district, int month, std::uint64_t seed);

// Brings the cells to add up to `target`, keeping their shares: each is
// scaled and the remainders go, largest first, one by one. All zero: the
// first takes the whole target. No cell: nothing.
void scale_cells(const std::vector<long*>& cells, long target);

// The population of a facility's catchment in a year (growing 2.6% a year
// from the 2026 estimate).
struct OrgUnit;
double catchment(const OrgUnit& f, int year);
// The health areas of a district (indices in tree().units), in tree order.
std::vector<int> areas_of_district(int district);
// A health area's population in a year: its facilities' catchments.
long area_population(int area, int year);
// The catalogue index of the total-population element.
std::size_t total_population_element();

// The population files the district tool keeps in its _metadata folder,
// as fetches over the years left them: POPULATION_2022_LM.csv to
// POPULATION_2025_LM.csv, then POPULATION_2026_LM.csv (saved by a
// spreadsheet, with a byte-order mark, without two districts) and a later
// POPULATION_2026_Dunor.csv with one revised total and the district's
// revised live-birth and infant bands; each file dated from its fetch. Outside Dunor one area's
// figure is empty and one area has none anywhere. Returns the file names.
std::vector<std::string> write_district_population(const std::filesystem::path& district_home);
// The region's population export of `year` dated from its fetch, as the
// district tree's copy is (January 2026 for 2026, before Dunor's revision):
// handed over later, it stays older than Dunor's revised file, whose
// estimates the district tool then keeps.
inline constexpr unsigned POPULATION_2026_FETCH_DAY = 18;
void date_population_export(const std::filesystem::path& file, int year);
// The lines the district tool follows over the years (ANC4, BCG, Penta 3,
// MR1 and TB patients put on treatment) in one district's month before the
// fetch range, as the tool kept them from earlier fetches: a dataValueSets
// text drawn as the monthly export draws them, from that year's
// catchments, with an uptake about four points lower a year before 2025.
inline constexpr int HISTORY_FIRST_MONTH = 202201;
inline constexpr int HISTORY_LAST_MONTH = 202412;
std::string history_export(int district, int month, std::uint64_t seed);
// Fills the district tool's data tree `district_home` from the fetch files
// a home's write_exports() wrote into `inbox`, as the intake lays the tree
// out (monthly exports by month, campaign exports by year, TB, weekly,
// population, the rates file), then writes write_district_population()'s
// files over the inbox's population files, and the history months of the
// scope's districts (LM_<YYYYMM>_<key>.csv, HISTORY_FIRST_MONTH to
// HISTORY_LAST_MONTH). Returns the names placed.
std::vector<std::string> write_district_home(const Options& options, const std::filesystem::path& inbox,
                                             const Summary& written, const std::filesystem::path& district_home);
// The CIS population extract of a year as shipped in metadata/
// (cis_population_<year>.json): a "REGION" roll-up first, then every
// district -> its figures and _health_areas -> "AS " area name -> figures,
// each record carrying the total population, live births, the 0-11, 12-23,
// 12-59 and 0-59 month bands, pregnant women, girls of 10-14 and girls of
// nine; the area with no figure anywhere left out.
std::string cis_population_text(int year);

// What a DHIS2 server of the deployment answers, for a fake of one:
// /api/dataValueSets.csv of datasets (UIDs) for a period (a month, an ISO
// week, a year; other periods give the header alone) and an org unit with
// everything under it, in DHIS2's CSV; /api/analytics.csv of reporting-rate
// items (<dataset UID>.<metric>) over periods (months or ISO weeks) and org
// units (LEVEL-5: the facilities under the others), header
// "Data,Period,Organisation unit,Value".
std::string values_answer(const std::vector<std::string>& dataset_uids, const std::string& period,
                          const std::string& orgunit, std::uint64_t seed = 1);
std::string rates_answer(const std::vector<std::string>& items, const std::vector<std::string>& periods,
                         const std::vector<std::string>& orgunits, std::uint64_t seed = 1);
// /api/analytics.csv of data elements (UIDs) over months and districts:
// each district's total of what dataValueSets.csv gives for its month (live
// rows with a number, a repeated row once), by category option combination
// when `by_combo` (dimension=co). Columns in the order dx, pe, ou, co, then
// the value (header "Data,Period,Organisation unit,Category option
// combo,Value"; without the combination when not by combination); one row
// per element, month, district (and combination) that holds a value. Other
// org units and periods give no row.
std::string totals_answer(const std::vector<std::string>& elements, const std::vector<std::string>& periods,
                          const std::vector<std::string>& orgunits, bool by_combo, std::uint64_t seed = 1);

// The server's element metadata of the ids it knows ({"dataElements": [...]}
// with id, name, zeroIsSignificant, aggregationType, valueType; unknown ids
// left out) and the facilities with their organisation-unit groups
// ({"organisationUnits": [...]} with id, name, level,
// organisationUnitGroups), as /api/dataElements.json and
// /api/organisationUnits.json answer. zeroIsSignificant is false for the
// delivery and surgery lines; hospitals carry the "Operating theatre" group.
std::string elements_answer(const std::vector<std::string>& ids);
std::string facilities_answer();

// The known figure of the packaged checks.
inline constexpr int KNOWN_MONTH = 202601;
inline constexpr long KNOWN_PENTA1 = 230;

}  // namespace corvane::sample
