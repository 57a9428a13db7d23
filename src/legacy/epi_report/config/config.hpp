#pragma once
// The immunisation (EPI) report's configuration: its DHIS2 identifiers, its
// folders, the look-ups on the shipped org-unit tree, the list of facilities
// confirmed not to vaccinate, and the classifiers that read an element name
// and a category name as an antigen dose, an activity, a defaulter count, a
// cold-chain reading, an adverse event or a stock movement.
//
// Folders are one object, read as a copy at the moment of use: the desktop
// program moves the parsed cache, the raw copies, the list and the reports
// into its own homes before an import or a build, and every later reader
// sees the change.
//
//   epi_config::redirect_parsed(epi_home / "data" / "parsed");
//   const auto cache = epi_config::folders().PARSED / "epi_values.json";
//
// Identifiers are the core reference's (the EPI reads seven datasets of it).
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ordered_map.hpp"
#include "base/regex.hpp"
#include "core/dhis2/reference.hpp"

namespace corvane::legacy::epi_report::epi_config {

// ---------------------------------------------------------------------------
// Identifiers

using core::dhis2::reference::Dataset;

// The datasets the EPI report fetches and reads, in this order.
inline constexpr std::array<Dataset, 7> DATASETS{{
    {"rma_i", core::dhis2::reference::dataset_uid("rma_i")},
    {"rma_ii", core::dhis2::reference::dataset_uid("rma_ii")},
    {"rma_iii", core::dhis2::reference::dataset_uid("rma_iii")},
    {"gas_pev", core::dhis2::reference::dataset_uid("gas_pev")},
    {"mape_weekly", core::dhis2::reference::dataset_uid("mape_weekly")},
    {"mape_confirmation", core::dhis2::reference::dataset_uid("mape_confirmation")},
    {"population", core::dhis2::reference::dataset_uid("population")},
}};

// The UID of one of DATASETS' keys ("" for another key).
constexpr std::string_view dataset_uid(std::string_view key) {
    for (const auto& d : DATASETS)
        if (d.key == key) return d.uid;
    return {};
}

using core::dhis2::reference::GAS_DATASETS;
using core::dhis2::reference::RATE_DATASETS;
using core::dhis2::reference::RATE_METRICS;
using core::dhis2::reference::RMA_DATASETS;
using core::dhis2::reference::WEEKLY_DATASETS;

using core::dhis2::reference::DHIS_HOST;
using core::dhis2::reference::REGION_ID;
using core::dhis2::reference::REGION_NAME;

// ---------------------------------------------------------------------------
// Folders

// Where the read-only resources lie and where the EPI report writes.
struct Folders {
    std::filesystem::path HERE;           // the resource root: orgunits_2026.json, references/
    std::filesystem::path METADATA;       // the org-unit tree, catalogues, populations, the list's seed
    std::filesystem::path ASSETS;         // kolvara_logo.png
    std::filesystem::path DATA_HOME;      // data/ of the EPI data root
    std::filesystem::path RAW;            // raw copies of imported files
    std::filesystem::path PARSED;         // the parsed cache epi_values.json
    std::filesystem::path FETCH_SCRIPTS;  // the older EPI fetch pages
    std::filesystem::path REPORTS;        // written documents
    std::filesystem::path FIGURES;        // chart images, a folder per run under one per report, scope and period
    std::filesystem::path NON_VACCINATING_FILE;  // the unit's list
    std::filesystem::path NON_VACCINATING_SEED;  // the shipped first copy of it

    bool operator==(const Folders&) const = default;
};

// The values the configuration loads with, for a resource root and an EPI
// data root: HERE the resource root, METADATA and ASSETS inside it; data/
// with raw/, parsed/, fetch_scripts/ and non_vaccinating.json, and reports/
// with figures/, inside the data root. Pure path arithmetic.
Folders folders_for(const std::filesystem::path& resource_root, const std::filesystem::path& data_root);

// The values in force (a copy; apppaths' roots until something replaces them).
Folders folders();
// Replaces every value at once (a caller that restores an earlier state).
void set_folders(const Folders& values);
// RAW becomes `folder` (the intake's raw copies); nothing is created.
void set_raw(const std::filesystem::path& folder);
// NON_VACCINATING_FILE becomes `file` (the desktop build's list); nothing
// is created.
void set_non_vaccinating_file(const std::filesystem::path& file);

// Creates DATA_HOME, RAW, PARSED, FETCH_SCRIPTS, REPORTS and FIGURES (with
// missing parents), in this order, at their current values; then, when no
// file stands at NON_VACCINATING_FILE and the seed exists, copies the seed's
// text there. A folder that cannot be made throws
// std::filesystem::filesystem_error (the later ones are not attempted); the
// copy's file-system errors are ignored (no list file then), a seed that is
// not UTF-8 throws base::ValueError. An existing list is never overwritten.
void ensure_dirs();
// PARSED becomes `folder` (relative to the working folder when relative),
// then the folder is created with its parents. The value is set first, even
// when the creation fails.
void redirect_parsed(const std::filesystem::path& folder);
// REPORTS becomes `folder` and FIGURES its figures/, then ensure_dirs().
void redirect_reports(const std::filesystem::path& folder);

// ---------------------------------------------------------------------------
// Org-unit tree look-ups
//
// The tree is METADATA/orgunit_tree_LM.json: an array of units with "id",
// "name", "level" (2 region, 3 district, 4 health area, 5 facility; a level
// that is no JSON number is no level) and "parent" {"id"}. Every look-up
// reads the files in force at its call; a parsed file is kept while its
// path, size and modification time (base::modified_time_ns) stay the same.
// A tree that cannot be read, is no UTF-8 JSON array of objects, or lacks a
// member a look-up needs throws (std::system_error, base::ValueError).

// An ordered map from a name to an org-unit UID.
using UidMap = base::OrderedMap<std::string>;

// The districts by name ("District " taken out, trimmed), "REGION" ->
// REGION_ID first, in tree order. HERE/orgunits_2026.json, when it exists,
// is the result exactly as it holds it (its values as text) and the tree is
// not read; one that cannot be read or parsed throws.
UidMap orgunits();
// orgunits() without its entry named exactly "REGION".
UidMap districts();
// The level-4 units directly under a district UID, by name (the first
// "AS " taken out, trimmed); empty for an unknown UID.
UidMap health_areas_of(std::string_view district_id);
// The join key of a health-area name: trimmed, one leading "AS " (any case)
// dropped, lower-cased, only letters and numeric characters kept ("" for
// absent, empty or blank text). "AS Upper Ridge" and "upper-ridge" join.
std::string key_name(std::optional<std::string_view> text);
// The open facilities (level 5, no "(Closed)" or "(del)" in the name) whose
// parent is in the tree and joins `area_name` by key_name, and with a
// district name, whose area lies in that district (two districts' areas of
// one name are two areas). Non-vaccinating facilities count.
int facilities_of_area(std::string_view area_name, std::string_view district_name = {});
// The health area the tree files a facility under (its parent's name, the
// first "AS " taken out, trimmed), the facility found by its name (trimmed,
// case-folded) within the district, the first such unit in tree order;
// none when the tree holds no such facility under a health area.
std::optional<std::string> area_of_facility(std::string_view facility_name, std::string_view district_name);

// ---------------------------------------------------------------------------
// Expected facilities and the non-vaccinating list
//
// A district name is matched with every "District " (capital D) taken out,
// trimmed and case-folded; a facility's district is the first level-3 unit
// met climbing from it within six units (a cycle or a broken chain: none).

// A name trimmed and case-folded (the non-vaccinating set holds these).
std::string folded_name(std::string_view name);
// The facilities confirmed not to vaccinate, as folded names: the first of
// NON_VACCINATING_FILE and NON_VACCINATING_SEED that reads as UTF-8 JSON
// (a byte-order mark in front is dropped), as an array of names or an
// object whose "facilities" holds one. Empty when neither is usable or the
// shape is another. Never throws for the list's sake.
std::set<std::string> non_vaccinating();
// The facilities a district must report for: open, not on the list, under
// that district; each tree unit counted once. 0 for an unknown district.
int facilities_of(std::string_view district_name);
// Their names, trimmed, without exact duplicates, ascending by folded name.
std::vector<std::string> facility_names_of(std::string_view district_name);
// facility_names_of of every district of districts(), in that order, the
// tree and the list read once.
base::OrderedMap<std::vector<std::string>> facility_names_by_district();
// Names in ascending code-point order of their case-folded forms; names of
// one folded form keep their order.
std::vector<std::string> by_folded_name(std::vector<std::string> names);

// ---------------------------------------------------------------------------
// Facility ownership

// The abbreviations of the region's two confessional health networks,
// recognised as whole words in a facility name.
inline constexpr std::array<std::string_view, 2> CONFESSIONAL_NETWORKS{"LMF", "KCS"};

// "confessional", "private" or "public", from the name's words (confessional
// first: "Catholic Clinic" is confessional); absent or empty is "public".
std::string facility_ownership(std::optional<std::string_view> name);
// The open facilities of a district grouped by facility_ownership, keys
// "public", "private", "confessional" always, lists in tree order (names as
// the tree holds them, non-vaccinating ones included).
base::OrderedMap<std::vector<std::string>> facilities_by_ownership(std::string_view district_name);

// The tree's facilities of every district, read in one pass: what
// facilities_of and facilities_by_ownership give for a district name (the
// same answers), for a caller that asks for many districts.
class TreeFacilities {
public:
    TreeFacilities();
    int facilities_of(std::string_view district_name) const;
    base::OrderedMap<std::vector<std::string>> facilities_by_ownership(std::string_view district_name) const;

private:
    struct District {
        int expected = 0;
        base::OrderedMap<std::vector<std::string>> by_ownership{{"public", {}}, {"private", {}}, {"confessional", {}}};
    };
    std::map<std::string, District, std::less<>> by_district_;  // folded district name -> facilities
};

// ---------------------------------------------------------------------------
// Classifiers
//
// Element and category names are UTF-8 texts; absent counts as empty. Every
// table is tested in its order and the first entry found wins; patterns are
// compiled once, the first time the classifiers are used, and no classifier
// throws on a text. A caller classifies the element first and reads the
// category only for a recognised element.

// A table of patterns compiled once: (key, expression) in table order.
using CompiledPatterns = std::vector<std::pair<std::string, std::shared_ptr<const base::Regex>>>;
// Compiles each expression without flags, in the table's order; a pattern
// that does not compile throws base::ValueError.
CompiledPatterns compile_patterns(const std::vector<std::pair<std::string, std::string>>& patterns);
// The key of the first entry whose expression is found in the name
// (unchanged: no trimming, no case change), or none.
std::optional<std::string> match(const CompiledPatterns& compiled, std::optional<std::string_view> element_name);

// The 31 antigen keys and their element-name expressions, in test order.
const std::vector<std::pair<std::string, std::string>>& INDICATOR_PATTERNS();
const CompiledPatterns& COMPILED_PATTERNS();

// An age band in months, as a text states it (not reordered).
using AgeBand = std::pair<int, int>;
inline constexpr AgeBand ROUTINE_BAND{0, 11};
// The band an antigen's routine doses are given in: MR2 (12, 23), RTSS4
// (24, 35), every other antigen ROUTINE_BAND.
AgeBand band_for(std::string_view indicator);

// The antigen dose an element holds, from the code its name begins with.
std::optional<std::string> indicator_for(std::optional<std::string_view> element_name);
// The first band a text states: "0-11 mois", "0 à 11 mois", "0–11 MOIS".
std::optional<AgeBand> age_band(std::optional<std::string_view> text);
// Whether a value of an antigen's element and category belongs in the
// routine dose total: never for vulnerable or nomadic populations, nor for
// a catch-up band in the element name (MR2 and RTSS4 apart); HPV only in the
// fixed strategy with the category "default"; Td in the fixed, outreach or
// mobile strategy; every other antigen in its own age band (read from the
// category first, else from the element name).
bool counts_as_routine(std::string_view indicator, std::optional<std::string_view> element_name,
                       std::optional<std::string_view> category_name);

// Whether a value of an antigen's element is a dose given on that antigen's
// own line, in any age band, strategy or population (what the vaccine stock
// was used for): every routine dose, and the rest of the line's categories,
// but not a line that restates doses of that line (the vulnerable
// populations among them, a catch-up band in the element name, MR2 and
// RTSS4 apart).
bool counts_as_given(std::string_view indicator, std::optional<std::string_view> element_name);

// The element tables of the other figures, in test order.
const std::vector<std::pair<std::string, std::string>>& ACTIVITY_PATTERNS();
const std::vector<std::pair<std::string, std::string>>& DEFAULTER_PATTERNS();
const std::vector<std::pair<std::string, std::string>>& COLD_CHAIN_PATTERNS();
const std::vector<std::pair<std::string, std::string>>& AEFI_PATTERNS();
const CompiledPatterns& COMPILED_ACTIVITY();
const CompiledPatterns& COMPILED_DEFAULTER();
const CompiledPatterns& COMPILED_COLD_CHAIN();
const CompiledPatterns& COMPILED_AEFI();

// The cold-chain keys combined by their lowest and by their highest reading;
// every other cold-chain key is summed.
inline constexpr std::array<std::string_view, 1> MINIMUM_OF{"temp_min"};
// Equipment counts: a count at a date, taken at the last month reported,
// never summed over months.
inline constexpr std::array<std::string_view, 2> COUNTED_AT_A_DATE{"cce_total", "cce_functional"};
inline constexpr std::array<std::string_view, 1> MAXIMUM_OF{"temp_max"};
// The temperatures a cold chain's thermometers and loggers can record: from
// an ultra-cold freezer's -80 C to a failed refrigerator in the hottest
// store. A reading outside them is a mistyped figure, not a temperature.
inline constexpr double COLDEST_READING = -90.0;
inline constexpr double HOTTEST_READING = 60.0;
inline constexpr bool recordable_temperature(double celsius) {
    return celsius >= COLDEST_READING && celsius <= HOTTEST_READING;
}

// The vaccine-stock elements: STOCK_PREFIX, a number, a full stop and the
// vaccine's name; the number names the vaccine (there is no 13).
inline constexpr std::string_view STOCK_PREFIX = "RMA2024_7.3_";
const base::OrderedMap<std::string>& STOCK_VACCINES();
// Unaccented lower-case tokens of a stock category and their movement keys.
const std::vector<std::pair<std::string, std::string>>& STOCK_MEASURES();

std::optional<std::string> activity_for(std::optional<std::string_view> element_name);
std::optional<std::string> defaulter_for(std::optional<std::string_view> element_name);
std::optional<std::string> cold_chain_for(std::optional<std::string_view> element_name);
std::optional<std::string> aefi_for(std::optional<std::string_view> element_name);
// "planned", "done" or "reached" (tested in that order), or none.
std::optional<std::string> activity_state(std::optional<std::string_view> category_name);
// "mild" ("non grave", tested first) or "severe" ("grave"), or none.
std::optional<std::string> aefi_severity(std::optional<std::string_view> category_name);
// The vaccine of a stock element, or none.
std::optional<std::string> stock_for(std::optional<std::string_view> element_name);
// A name as the name tests read it: lower-cased, decomposed (NFKD) and
// without its combining marks, so that "Vulnérable" reads "vulnerable" and
// a no-break space a space.
std::string plain_lower(std::string_view text);
// The movement a stock category names (lower-cased, NFKD, combining marks
// dropped, then the first token found), or none.
std::optional<std::string> stock_measure(std::optional<std::string_view> category_name);

}  // namespace corvane::legacy::epi_report::epi_config
