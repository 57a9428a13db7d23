#pragma once
// The immunisation report's denominators: the target populations of one
// scope (a district or REGION) and year, from exactly one of two sources the
// user chooses for the run, the 2026 microplan workbook or the CIS population
// extract of the year. The source travels with the numbers, since the same
// coverage means different things under each.
//
//   const targets::Targets t = targets::load(targets::MICROPLAN, "Dunor", "2026");
//   const auto infants = t.prorated("surviving_infants", 3);  // a quarter's share
//
// Missing is never zero: a denominator the source does not carry, or carries
// blank, is a missing key, absent through every look-up, sum and prorating.
// Nothing is cached: every load reads its source again.
#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/ordered_map.hpp"
#include "office/xlsx_reader.hpp"

namespace corvane::legacy::epi_report::targets {

// ---------------------------------------------------------------------------
// Sources and fields

inline constexpr std::string_view MICROPLAN = "microplan";
inline constexpr std::string_view CIS = "cis";

// The one year the microplan workbook holds, as its file name gives it;
// every text and reader that names or compares the workbook's year uses it.
inline constexpr std::string_view MICROPLAN_YEAR = "2026";
// microplan_targets_<MICROPLAN_YEAR>.xlsx
std::string microplan_file_name();
// cis_population_<year>.json, the CIS extract of one year.
std::string cis_file_name(std::string_view year);
// The extract year that stands in when the asked year's extract is missing.
inline constexpr std::string_view CIS_FALLBACK_YEAR = "2026";

// The target populations, in the order sections list them.
inline constexpr std::array<std::string_view, 12> FIELDS{
    "population_estimated", "population_official", "live_births",     "surviving_infants",
    "children_3_11m",       "children_12_23m",     "children_12_59m", "children_0_59m",
    "pregnant_women",       "adolescent_girls_10_14", "girls_9y",     "boys_9y"};

// Total populations are stocks: never prorated. Every other field is an
// annual cohort.
inline constexpr std::array<std::string_view, 2> STOCK_FIELDS{"population_estimated", "population_official"};

// Antigen codes and antigen groups to the field they are measured against
// (none: the antigen has no population denominator), in this order.
inline constexpr std::array<std::pair<std::string_view, std::optional<std::string_view>>, 9> DENOMINATOR_FOR{{
    {"BCG", "live_births"},
    {"HepB0", std::nullopt},
    {"OPV0", "live_births"},
    {"default_infant", "surviving_infants"},
    {"MR2", "children_12_23m"},
    {"RTSS4", "children_12_23m"},
    {"malaria", "children_3_11m"},
    {"tetanus", "pregnant_women"},
    {"hpv", "girls_9y"},
}};

// ---------------------------------------------------------------------------
// The record

// Field name -> number, in the order the source gave them.
using Values = base::OrderedMap<double>;

// One health area's denominators, its name as the source spells it (after
// the loader's clean-up) and its district's name.
struct Area {
    Values values{};
    std::string name{};
    std::string district{};

    // A field's value, or none.
    std::optional<double> value(std::string_view field_name) const;
    // The same prorated to `months` months, as Targets::prorated does.
    std::optional<double> prorated(std::string_view field_name, int months) const;
    bool operator==(const Area&) const = default;
};

// The denominators of one scope and year from one source. Built whole by a
// loader; a plain value the caller owns.
struct Targets {
    std::string source;  // MICROPLAN or CIS
    std::string year;    // the year asked for
    Values scope{};      // the whole scope
    // Health areas of the scope, by the join key of the name; an area of a
    // name another district already holds by area_key (see add_area).
    base::OrderedMap<Area> areas{};
    base::OrderedMap<Values> districts{};  // district name ("District " taken out) -> values
    std::vector<std::string> unmatched_workbook{};  // areas of the source the DHIS2 tree lacks
    std::vector<std::string> unmatched_tree{};      // areas of the tree in scope without a denominator
    std::string year_substituted{};  // the extract year that stood in, or ""
    // Whether girls_9y of a district or health area is the girls' 10-14 band
    // standing in for a cohort of nine the source does not hold (CIS only).
    bool girls_on_band = false;
    // The year the figures are of: the workbook's own year for the
    // microplan (MICROPLAN_YEAR, whatever year was asked), the extract's for
    // CIS (year_substituted when one stood in).
    std::string figures_year() const;

    // The scope's value of a field, or none.
    std::optional<double> get(std::string_view name) const;
    // The health area whose join key is that of `area_name` (any spelling
    // sharing it) within `district` (names compared case-folded), or null.
    // Without a district, the one area of that name: null when two
    // districts each hold one.
    const Area* area_entry(std::string_view area_name, std::string_view district = {}) const;
    // The entry of a health area of `district`, made empty at the end
    // (name and district set) when missing. Two districts that hold an area
    // of one name hold two entries, the second keyed by area_key.
    Area& add_area(std::string name, std::string district);
    // A health area's value of a field (the area found without a district,
    // as area_entry), or none.
    std::optional<double> area(std::string_view area_name, std::string_view field_name) const;
    // The scope's target of a field for a period of `months` months: none
    // when absent or for no months; a stock field unchanged; any other the
    // annual value * months / 12, unrounded.
    std::optional<double> prorated(std::string_view name, int months) const;
    std::optional<double> area_prorated(std::string_view area_name, std::string_view field_name, int months) const;
    // A health area's target for a period of `months` months as every table
    // prints it and every figure of the area divides by: a whole number, the
    // printed targets of its district's areas adding up to the district's
    // own printed target where the areas' figures make the district's (see
    // areas_make_district), else to their own sum rounded (see apportion).
    // The areas shared among are those of the district holding the field,
    // less any the DHIS2 tree lacks (no row of any table). None where the
    // area lacks the field or the period has no months.
    std::optional<double> area_printed(const Area& entry, std::string_view field_name, int months) const;
    // Whether the health areas of `district` holding `field_name` make the
    // district's own figure: it is held and their sum lies within the
    // source's own rounding of it, half a unit an area. A district with an
    // area outside the tree or left without the figure has a figure of its
    // own that its areas' do not add up to.
    bool areas_make_district(std::string_view district, std::string_view field_name) const;
    // What the printed targets of the areas of `district` sharing its
    // figure (area_printed) add up to, or none when no area holds it.
    std::optional<double> areas_printed_total(std::string_view district, std::string_view field_name,
                                              int months) const;
    // The district's own figure of a field (`districts`, names compared
    // case-folded), or none.
    std::optional<double> district_value(std::string_view district, std::string_view field_name) const;
    // Whether the source holds the field at all: for the scope, a district or
    // a health area. A unit it leaves without a field it carries has no
    // figure for it (another source's figure would read as its own).
    bool carries(std::string_view name) const;

    bool operator==(const Targets&) const = default;
};

// ---------------------------------------------------------------------------
// Look-ups and readings shared by the sources

// The field an antigen code is measured against, or none (HepB0): BCG and
// OPV0 live births, Td* pregnant women, HPV* girls of nine, MR2 and RTSS4
// the 12-23 month cohort, other RTSS* the 3-11 month cohort, anything else
// surviving infants. Codes compare case-sensitively.
std::optional<std::string_view> denominator_name(std::string_view antigen);

// Whole numbers for `parts` that add up to `whole` rounded half to even:
// each part's share of it (part * whole / their sum) cut to its whole part,
// then the units left over one each to the largest fractions cut off, the
// earlier part first on a tie. A missing part stays missing and takes no
// share. Without a whole, or with parts that add up to nothing, each part
// rounded on its own.
std::vector<std::optional<double>> apportion(const std::vector<std::optional<double>>& parts,
                                             std::optional<double> whole);

// The join key of a health-area name, the one way every look-up and every
// merge of area lists matches two spellings: accents taken off, lower-cased,
// a leading "AS " (any case) taken out, then only the ASCII letters a-z and
// digits 0-9 kept. Case, accents, the prefix, blanks and punctuation do not
// matter; digits do.
std::string join_key(std::string_view name);
// The key of an area of a name that another district's area already holds:
// the name's join key, "|", the district's (no join key holds "|").
std::string area_key(std::string_view name, std::string_view district);

// A text as a number: none when blank; otherwise every space and every comma
// (always a thousands separator) removed and the rest read wholly as a
// decimal number, blanks around it allowed; none for anything else and for
// a result that is not finite. Never throws.
std::optional<double> number(std::string_view text);
inline std::optional<double> number(const char* text) { return number(std::string_view(text)); }
inline std::optional<double> number(const std::string& text) { return number(std::string_view(text)); }
// A stored workbook cell: a number cell its value; a text cell as above;
// empty, date, truth and error cells none.
std::optional<double> number(const office::XlsxCell& cell);
// An extract value: a number its value; a text as above; anything else none.
std::optional<double> number(const nlohmann::ordered_json& value);

// ---------------------------------------------------------------------------
// Loading

// The denominators of `scope` for `year`: the CIS extract when `source` is
// exactly CIS, the microplan workbook for any other text. The loader's
// errors reach the caller unchanged.
Targets load(std::string_view source, std::string_view scope, std::string_view year = "2026");

// ---- microplan workbook

// One sheet as rows: row 1's cells as trimmed lower-case texts (an empty
// cell ""), and the later rows holding at least one stored cell, whole, in
// sheet order.
struct SheetRows {
    std::vector<std::string> header;
    std::vector<std::vector<office::XlsxCell>> rows;
};
// base::ValueError for a sheet with no rows at all.
SheetRows read_sheet(const office::XlsxReadSheet& sheet);

// The workbook's value headers (as read_sheet gives them) and their fields.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 10> MICROPLAN_FIELDS{{
    {"population totale estimee", "population_estimated"},
    {"population totale officiel", "population_official"},
    {"population totale officielle", "population_official"},
    {"naissance_vivante_estime", "live_births"},
    {"0_11_mois estimees", "surviving_infants"},
    {"sum of cible_3_11_mois_est", "children_3_11m"},
    {"sum of cible_3_11_mois_estime", "children_3_11m"},
    {"12_23 mois estimes", "children_12_23m"},
    {"cibles 12_59_mois estimees", "children_12_59m"},
    {"cibles 0-59mois estimes", "children_0_59m"},
}};
// The values of one row under a header: columns whose header names a field
// and whose cell reads as a number; a later column of one field replaces an
// earlier number, a later empty one leaves it.
Values fields_from(const std::vector<std::string>& header, const std::vector<office::XlsxCell>& row);

// The microplan's denominators (sheets "HD TARGETS" and "HA TARGETS" of
// HERE/microplan_targets_2026.xlsx, else HERE/references/...): every
// district of the workbook, the scope's own (a district's copy, or the sums
// over all districts for REGION in any case) and the scope's health areas,
// then the join lists against the DHIS2 tree. The year selects nothing: it is
// recorded, the numbers are the workbook's and year_substituted stays empty.
// A district is looked for under the name its org unit (its UID in the
// tree) bore in the reference the workbook was drawn under, then under the
// scope itself, so that a district renamed in DHIS2 keeps its targets.
// base::ValueError "No microplan targets for 'X'" for a district the
// workbook does not name; the reader's errors for a missing workbook or
// sheet or a file that is no workbook.
Targets load_microplan(std::string_view scope, std::string_view year = "2026");

// ---- CIS extract

// The extract's elements and the fields they fill, in this order.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 10> CIS_FIELDS{{
    {"population_estimated", "Population_Totale (les deux sexe)"},
    {"live_births", "Population_LiveBirths (Naissance vivante)"},
    {"surviving_infants", "Population_0-11 mois"},
    {"children_12_23m", "Population_enfants 12-23 mois"},
    {"children_12_59m", "Population_enfants 12-59 mois"},
    {"children_0_59m", "Population_enfants 0-59 mois"},
    {"pregnant_women", "Population_Femmes enceintes attendues"},
    {"adolescent_girls_10_14", "Population_Adolescents 10-14 ans Feminin"},
    {"girls_9y", "Population_Filles de 9 ans"},
    {"boys_9y", "Population_Gar\u00e7ons de 9 ans"},
}};
// The values of one district or health-area record. HPV is given to
// nine-year-olds: girls_9y and boys_9y are the record's own cohorts of nine
// where it holds them (a zero one is none). The girls' 10-14 band never
// stays: it stands in for girls_9y only where the record holds no girls'
// cohort of nine (then *girls_on_band, when given, is set), and never for
// the boys, whose target is their own cohort or none.
Values cis_values(const nlohmann::ordered_json& record, bool* girls_on_band = nullptr);

// The CIS denominators of METADATA/cis_population_<year>.json, else of the
// 2026 extract (year_substituted "2026"): the districts of the scope (all of
// them for REGION in any case, blanks around ignored), their health areas
// (labels with "AS " taken off) and the scope's sums over the districts. The
// regional member is skipped; the join lists stay empty. No extract, a
// district the extract lacks or a top level that is no object give an empty
// record. base::ValueError for an extract that is not UTF-8 JSON (a
// byte-order mark included) or a "_health_areas" that is neither an object
// nor empty.
Targets load_cis(std::string_view scope, std::string_view year = "2026");
// Whether the CIS extract of that year is held (its own file, not the one
// that stands in).
bool cis_extract_held(std::string_view year);

// ---- join with the DHIS2 tree

// Sets the two join lists of a microplan load: the workbook's areas of the
// scope (workbook_keys, each with its entry in result.areas) that no
// health area of the shipped tree joins, and the tree's health areas of the
// scope (all of them for REGION) that none of workbook_keys joins; each
// side's own spelling, sorted by code point. Under REGION an area joins
// only an area of the same district. The tree's errors propagate.
void record_join_failures(Targets& result, std::string_view scope, const std::set<std::string>& workbook_keys);

namespace detail {
// A district label with every "District " taken out, trimmed.
std::string district_name(std::string_view label);
// A health-area name with its first "AS " (capitals) taken out wherever it
// stands, trimmed: the workbook's and the tree's spelling.
std::string area_name(std::string_view label);
// Whether a scope, upper-cased, reads REGION.
bool is_region(std::string_view scope);
// A map's entry for a key, made empty at the end when missing.
template <class V>
V& entry(base::OrderedMap<V>& map, const std::string& key) {
    if (V* held = map.find(key)) return *held;
    return map.set(key, V{});
}
// values[field] += v, a missing field counting 0.
void add(Values& values, const std::string& field, double v);
}  // namespace detail

}  // namespace corvane::legacy::epi_report::targets
