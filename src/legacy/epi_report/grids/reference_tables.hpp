#pragma once
// The reference tables of the immunisation (EPI) report and its performance
// deck, column for column as the EPI Unit's reference documents carry them:
// a grid builder is handed the units to list, in order, and look-ups for
// their figures, and returns the headers and rows of finished cell texts.
//
//   const auto grid = reference_tables::sessions_grid(facilities, activity_of);
//   lines = formatting::table(grid.headers, grid.rows, caption, source);
//
// Rows come in the order the units were passed (grids never sort), after
// the objective row where the reference has one, and before the total row.
// Missing is never zero: a figure nobody reported prints as DASH. A total
// row sums the figures shown above it, numerator and denominator apart, and
// recomputes its percentages from the sums; a total kept with _acc stays
// absent when no unit reported, a count that starts at 0 prints 0. Headers
// are the reference's texts in both languages and fresh on every call.
#include <array>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ordered_map.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"

namespace corvane::legacy::epi_report::epi_reference_tables {

using formatting::Value;

struct Grid {
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
    bool operator==(const Grid&) const = default;
};

// ---------------------------------------------------------------------------
// Fixed tables

// The first cell of every regional total row (the deck's writer knows it).
inline constexpr std::string_view TOTAL_ROW = "LOWMARCH";

struct Column {
    std::string_view key;
    std::string_view header;
    std::optional<int> objective;  // percent; none where the reference has none
};

// Every antigen's objective is the programme's one coverage objective (the
// one the regional framework and the district objectives table print): a
// table that printed another would measure one antigen two ways.
inline constexpr int ANTIGEN_OBJECTIVE = static_cast<int>(epi_vocabulary::OBJECTIVE);

// The routine performance grid's antigens, in column order.
inline constexpr std::array<Column, 18> ROUTINE_ANTIGENS{{
    {"BCG", "BCG", ANTIGEN_OBJECTIVE},       {"OPV0", "OPV 0", ANTIGEN_OBJECTIVE},
    {"OPV1", "OPV 1", ANTIGEN_OBJECTIVE},    {"Penta1", "PENTA 1", ANTIGEN_OBJECTIVE},
    {"PCV1", "PCV 1", ANTIGEN_OBJECTIVE},    {"Rota1", "ROTA 1", ANTIGEN_OBJECTIVE},
    {"OPV2", "OPV 2", ANTIGEN_OBJECTIVE},    {"Penta2", "PENTA 2", ANTIGEN_OBJECTIVE},
    {"PCV2", "PCV 2", ANTIGEN_OBJECTIVE},    {"Rota2", "ROTA 2", ANTIGEN_OBJECTIVE},
    {"OPV3", "OPV 3", ANTIGEN_OBJECTIVE},    {"Penta3", "PENTA 3", ANTIGEN_OBJECTIVE},
    {"PCV3", "PCV 3", ANTIGEN_OBJECTIVE},    {"Rota3", "ROTA 3", ANTIGEN_OBJECTIVE},
    {"MR1", "MR 1", ANTIGEN_OBJECTIVE},      {"YF", "YF", ANTIGEN_OBJECTIVE},
    {"IPV2", "IPV 2", ANTIGEN_OBJECTIVE},    {"MR2", "MR2", ANTIGEN_OBJECTIVE},
}};

struct Dropout {
    std::string_view name;
    std::string_view first;
    std::string_view last;
    double limit;
};
inline constexpr std::array<Dropout, 3> DROPOUTS{{
    {"SDOR", "Penta1", "Penta3", 7},
    {"GDOR", "BCG", "MR1", 10},
    {"MRDR", "MR1", "MR2", 7},
}};

// The district coverage grid's antigens and their objectives, in the
// reference's order (Rota1 before OPV1; HepB0 last, without objective).
inline constexpr std::array<Column, 17> DISTRICT_COVERAGE{{
    {"BCG", "BCG", ANTIGEN_OBJECTIVE},       {"OPV0", "OPV0", ANTIGEN_OBJECTIVE},
    {"Penta1", "PENTA1", ANTIGEN_OBJECTIVE}, {"Rota1", "ROTA1", ANTIGEN_OBJECTIVE},
    {"OPV1", "OPV1", ANTIGEN_OBJECTIVE},     {"Penta2", "PENTA2", ANTIGEN_OBJECTIVE},
    {"Rota2", "ROTA2", ANTIGEN_OBJECTIVE},   {"PCV2", "PCV2", ANTIGEN_OBJECTIVE},
    {"Penta3", "PENTA3", ANTIGEN_OBJECTIVE}, {"Rota3", "ROTA3", ANTIGEN_OBJECTIVE},
    {"OPV3", "OPV 3", ANTIGEN_OBJECTIVE},    {"IPV1", "IPV1", ANTIGEN_OBJECTIVE},
    {"MR1", "MR1", ANTIGEN_OBJECTIVE},       {"YF", "YF", ANTIGEN_OBJECTIVE},
    {"IPV2", "IPV2", ANTIGEN_OBJECTIVE},     {"MR2", "MR2", ANTIGEN_OBJECTIVE},
    {"HepB0", "Hep B 0", std::nullopt},
}};

// Coverage bands of health areas: low <= coverage < high. The third band's
// bound lies just above 100 so that 100 itself is 80-100.
struct EquityBand {
    std::string_view label;
    double low;
    double high;
};
inline constexpr std::array<EquityBand, 4> EQUITY_BANDS{{
    {"Nber HA 0-49 VC", 0.0, 50.0},
    {"Nber HA 50-79 VC", 50.0, 80.0},
    {"Nber HA 80-100 VC", 80.0, 100.000001},
    {"Nber HA >100 VC", 100.000001, std::numeric_limits<double>::infinity()},
}};
// The band a coverage falls in, or none (a negative coverage, or none).
std::optional<std::string_view> equity_band_of(Value coverage);
// A band's name as a chart's legend shows it, in the report language.
std::string equity_band_legend(std::string_view label);
inline constexpr std::array<std::string_view, 4> EQUITY_COLOURS{"#FF0000", "#FFFF00", "#00B050", "#00B0F0"};

struct VaccineGroup {
    std::string_view key;
    std::string_view label;
    std::vector<std::string_view> antigens;
    std::string_view label_fr = {};  // the label in a French deck, where it has words to translate
};
struct ManagementPage {
    std::string_view title;
    std::vector<VaccineGroup> groups;
    std::string_view title_fr;  // the title in a French deck
};
// Every vaccine with a stock card whose doses the dose lines count, in the
// order of the district's stock table: the card's key, its label and the
// antigens given from it. A unit's doses given of one are what its card's
// quantity used is set against, wherever that is done.
const std::vector<VaccineGroup>& STOCK_CARD_GROUPS();
// The two pages of the deck's vaccine-management slides, six of those
// vaccines.
const std::vector<ManagementPage>& MANAGEMENT_PAGES();
// The name a French document gives a stock-card vaccine group where its
// label has words to translate ("Vaccin antipaludique (VAP)" for Malaria,
// "Fi\u00e8vre jaune" for YF, the name label_of gives it); none for the
// others, whose label is one form in both languages.
std::optional<std::string_view> french_vaccine_name(std::string_view key);

inline constexpr std::array<std::string_view, 4> TRACER_VACCINES{"Penta1", "Penta3", "MR1", "MR2"};
// The districts that introduced the malaria vaccine, alphabetical.
inline constexpr std::array<std::string_view, 3> MALARIA_DISTRICTS{"Dunor", "Hollin", "Mirebank"};
inline constexpr std::array<std::string_view, 12> MONTH_LABELS{
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
// How far from a unit's own median (as a share of it) a month is marked.
inline constexpr double OUTLIER_AWAY = 0.5;

// ---------------------------------------------------------------------------
// Cell rules

// The display label of an antigen key, or the key itself.
std::string label_of(std::string_view antigen);
// A coverage on the one standard band; the objective is shown in the
// objective row and never changes the colour.
std::string _graded(Value value, double objective);
// A running total: an absent figure leaves it unchanged, so a total no
// figure reached stays absent.
Value _acc(Value total, Value value);
// The one colour of a dropout rate, whichever table, slide or chart prints
// it: green up to its limit, red above (a rate below zero is no rate, and
// its cell reads "To validate").
std::string_view dropout_grade(double rate, double limit);
// The limit of the `DROPOUTS` rate of that name (the Penta 1 to Penta 3
// rate's for a name the list does not hold).
double dropout_limit(std::string_view name);
// (first - last) / first * 100 graded by dropout_grade; below 0 "To validate".
std::string _dropout(Value first, Value last, double limit);
// The Penta 1 to Penta 3 dropout, on its limit.
std::string penta_dropout_cell(Value first, Value last);
// The share of children missed: red above 10, green otherwise.
std::string _zero_share(Value count, Value base);
// The share of the children who began the schedule and did not finish it:
// the Penta 1 to Penta 3 dropout, so graded as it is; a dash when none is
// counted.
std::string _under_share(Value count, Value base);
// (used - given) / used * 100 as a whole number with no separator, on the
// wastage band; more doses given than used reads "To validate" on its red.
std::string _wastage(Value used, Value given);
// The median of the present values, or none.
Value _median(const std::vector<Value>& values);

// ---------------------------------------------------------------------------
// Grids

using UnitValue = std::function<Value(const std::string& unit)>;
using UnitAntigenValue = std::function<Value(const std::string& unit, const std::string& key)>;
using UnitMonthValue = std::function<Value(const std::string& unit, const std::string& month)>;
using UnitMonthCount = std::function<double(const std::string& unit, const std::string& month)>;

// The doses and the denominator of the report's own scope (a district),
// read as its coverage-by-antigen table reads them. A grid given one prints
// the scope's own target in its total row: the areas' targets need not add
// up to it, and one coverage must not be printed with two values.
struct ScopeTotal {
    std::function<Value(const std::string& antigen)> doses;
    std::function<Value(const std::string& field)> target;
};
// The scope's doses over the period and its target prorated to the period.
ScopeTotal scope_total(const report_context::Context& ctx);
// The same, a target the chosen source lacks taken from the district's
// record of the regional CIS population (as the regional documents and
// the area look-ups take it): the HPV and tetanus tables' district row.
ScopeTotal scope_total_with_cis(const report_context::Context& ctx);
// An activity's figures by field ("planned", "done", "reached", "total");
// empty when the unit has none.
using ActivityOf = std::function<base::OrderedMap<double>(const std::string& unit, const std::string& key)>;

// One antigen month by month; a month far from the unit's own median red.
// The total row sums what was recorded and shows DASH for a month no unit
// recorded (recorded zeros total 0).
Grid trend_grid(const std::vector<std::string>& units, const std::vector<std::string>& months,
                const std::vector<std::string>& month_labels, const UnitMonthValue& monthly_of);

// Reports expected, received, on time and missing, completeness and
// promptitude. With basis_of the on-time cell is a ratio over the reports
// the on-time series expected. Completeness and promptitude take the rate
// band (formatting::rate_cell), as every table of them does: one figure,
// one colour, in a district's documents and the region's.
Grid completeness_grid(const std::vector<std::string>& districts, const UnitValue& expected_of,
                       const UnitValue& received_of, const UnitValue& on_time_of,
                       const UnitValue& promptitude_of = nullptr, const UnitValue& basis_of = nullptr);
// Month by month, the share of reporting members that filled a variable;
// the total is the pooled share. `cell` grades a share: the band without
// blue, or the rate band where the share is a reporting completeness.
using ShareCell = std::string (*)(Value, int);
Grid variable_completeness_grid(const std::vector<std::string>& units, const std::vector<std::string>& months,
                                const std::vector<std::string>& month_labels, const UnitMonthCount& filled_of,
                                const UnitMonthCount& reporting_of, ShareCell cell = formatting::no_blue_cell);

// Fixed and outreach sessions planned and held, with their rates.
Grid sessions_grid(const std::vector<std::string>& districts, const ActivityOf& activity_of);
// Health talks in fixed and outreach sessions, the people sensitised, the
// total of talks.
Grid talks_grid(const std::vector<std::string>& districts, const ActivityOf& activity_of);

// Coverage by unit of the district's antigens, under the objective row;
// each antigen over the sum of its own denominator.
// With a scope total, the total row is the scope's own coverage.
Grid district_coverage_grid(const std::vector<std::string>& areas, const UnitAntigenValue& value_of,
                            const UnitAntigenValue& target_of, std::string_view total_label,
                            const ScopeTotal* scope = nullptr);
// The yearly 0-11 month target, the four malaria doses and their shares.
// Given a total target (the scope's own yearly target, possibly absent),
// the total row sets its doses against it rather than against the sum of
// the rows' targets.
Grid district_malaria_grid(const std::vector<std::string>& areas, const UnitAntigenValue& value_of,
                           const UnitValue& yearly_target_of, std::string_view total_label,
                           std::optional<Value> total_target = std::nullopt);
// The same with whole-number shares and the first-to-fourth dose dropout.
Grid malaria_deck_grid(const std::vector<std::string>& areas, const UnitAntigenValue& value_of,
                       const UnitValue& yearly_target_of, std::string_view total_label,
                       std::optional<Value> total_target = std::nullopt);

// The malaria vaccine's one target, for the district and regional reports
// and the deck alike: the chosen source's whole-year 0-11 month population,
// neither prorated nor taken from the CIS population when the source lacks
// it. Of a health area (its share of its district's, as
// Targets::area_printed gives it over a year), of a district (its own
// figure, not its areas' sum), and of the run's scope: a district's own figure, or the sum over
// the districts that introduced the vaccine (absent when none has one).
Value malaria_area_target(const report_context::Context& ctx, const std::string& area);
// Under a district's area table whose total row is the district's own
// target of `field` over `months` months: where the printed targets of its
// areas do not add up to it (an area outside the DHIS2 tree, one without
// the figure, a district figure of the source's own), what the total row's
// target is and what the rows add up to. None for REGION and where they add
// up (Targets::areas_make_district).
formatting::Lines own_total_note(const report_context::Context& ctx, std::string_view field, int months);
Value malaria_district_target(const report_context::Context& ctx, const std::string& district);
Value malaria_scope_target(const report_context::Context& ctx);
// Whether the district is one of MALARIA_DISTRICTS (the text as written).
bool introduced_malaria_vaccine(std::string_view district);

// ---------------------------------------------------------------------------
// Health areas of a district report, coverage equity, service offer and
// strategies, vaccine management and stock

// Every health area of the context's district: the model's areas and the
// denominator source's areas filed under the scope (district names compared
// case-folded), merged by targets::join_key (the model's spelling kept) and
// sorted by case-folded name; a workbook area the org-unit tree lacks is
// left out. For REGION no source area matches: the model's areas of the
// whole region.
std::vector<std::string> areas_of(const report_context::Context& ctx);
// (district, area) of every health area the denominators file under a
// district, for the equity and zero-dose counts of the report and the deck
// alike: each area named as the model names it where the model holds it
// in that district (the same join key), a workbook area the org-unit tree
// lacks left out; then the model's areas the denominators lack, under the
// district of their facilities, each district's area once whatever its
// spelling.
std::vector<std::pair<std::string, std::string>> area_rows_by_district(const report_context::Context& ctx);
// The note under a health-area table naming the district's areas that did
// not join: the workbook's areas the tree lacks (left out of the rows) and
// the tree's rows without a workbook target. Empty when all joined.
formatting::Lines unmatched_areas_note(const report_context::Context& ctx);

// What one health area's figures lack (AreaHelpers::gaps_of).
struct AreaGaps {
    std::string missing;  // narrative::missing_reports of its facilities
    bool mostly_missing = false;
};

// The look-ups of the regional grids, keyed by health area. They keep a
// copy of the context (what it points at must outlive them).
struct AreaHelpers {
    // The area's doses of an antigen over the period (Model::area).
    UnitAntigenValue value_of;
    // The area's denominator prorated to the period; for a field the run's
    // own source does not carry at all, the region's CIS figure prorated the
    // same way. The area is found by its name within its district
    // (Model::area_district).
    UnitAntigenValue target_of;
    // The same over a whole year.
    UnitAntigenValue yearly_target_of;
    // The same for an area (a model key or a denominator's name) of the
    // district given.
    std::function<Value(const std::string& district, const std::string& area, const std::string& field)> target_in;
    // Reports received over reports expected (the tree's facilities of the
    // area times the months), in per cent; none when none are expected.
    UnitValue completeness_of;
    // What the area's figures lack: the months its expected facilities sent
    // no report in, as a text to stand beside each of its figures (empty
    // when it lacks none), and whether most of its period is missing.
    std::function<AreaGaps(const std::string& area)> gaps_of;
};
AreaHelpers area_helpers(const report_context::Context& ctx);
// The gaps_of look-up over a model and its scope alone (the model must
// outlive it): the same months, for a section that has no context.
std::function<AreaGaps(const std::string& area)> area_gaps_of(const epi_data::Model& model, std::string scope);
// The note under a table of health-area figures naming, in the order of
// `areas`, each area that lacks a month with the facility-months missing
// from it, and those whose period is mostly missing as figures to validate;
// none when no area lacks one.
formatting::Lines area_gaps_note(const std::vector<std::string>& areas, const AreaHelpers& helpers);
// Marks every figure of the rows of areas whose period is mostly missing
// (formatting::marked_cell): row `first + i` is the row of areas[i]; rows
// past the areas (a total, an objective) are left as they are. The first
// cell (the area's name) is kept, and so is a column whose header names a
// target or a completeness: those stand whatever reports came in.
void mark_mostly_missing(std::vector<std::vector<std::string>>& rows, const std::vector<std::string>& headers,
                         const std::vector<std::string>& areas, const AreaHelpers& helpers, std::size_t first = 0);

// A band label of EQUITY_BANDS -> count, the four labels always, in order.
using BandCounts = base::OrderedMap<int>;
// The units of `names` in each band; a unit without coverage is left out,
// one that fits no band (negative) counted nowhere.
BandCounts band_counts(const std::vector<std::string>& names, const UnitValue& coverage_of);

struct EquityColumns {
    std::vector<std::string> labels;
    // Column label -> its areas, distinct, sorted by case-folded name.
    base::OrderedMap<std::vector<std::string>> areas;
};
// The columns of an equity chart. A district deck (regional false) has one
// column, the scope in capitals, over the distinct names of
// `district_names` (its health areas). A regional deck has one column per
// district of `district_names`, unchanged and in order, over the areas that
// `area_rows` (district, area) files under that district, case-folded.
EquityColumns equity_columns(std::string_view scope, const std::vector<std::pair<std::string, std::string>>& area_rows,
                             const std::vector<std::string>& district_names, bool regional);

using AreasOf = std::function<std::vector<std::string>(const std::string& district)>;
// One antigen's equity: every health area of every district counted in its
// coverage band, an area without coverage (no doses or no target) counted
// apart as without data, the stacked chart of the counts by district
// through the context's figure writer, one line per band, the line of the
// areas without data, and the summary by district. Writes no heading.
formatting::Lines equity(const report_context::Context& ctx, std::string_view antigen,
                         const std::vector<std::string>& districts, const AreasOf& areas_of_district,
                         const UnitAntigenValue& area_coverage);

// Ownership key ("public", "private", "confessional") -> facility names.
using OwnershipOf = std::function<base::OrderedMap<std::vector<std::string>>(const std::string& district)>;
using NamesOf = std::function<std::vector<std::string>(const std::string& district)>;
// Facilities held and vaccinating, in all and by ownership, with the share
// vaccinating; the total share is that of the sums.
Grid service_offer_grid(const std::vector<std::string>& districts, const OwnershipOf& ownership_of,
                        const NamesOf& vaccinating_names_of);

using CountOf = std::function<double(const std::string& unit)>;
// One strategy's sessions planned and held, the realization rate and the
// sessions per vaccinating facility; the totals start at 0.
Grid strategy_grid(const std::vector<std::string>& districts, const ActivityOf& activity_of,
                   const CountOf& vaccinating_of, std::string_view key, std::string_view plan_label,
                   std::string_view done_label);

// One vaccine's stock movements ("opening", "received", "used", "closing",
// "lost", "stockout_days"), each only when known, and "closed_below_zero":
// the facility-months under the unit whose card closed below zero, only
// when there is one.
using StockRecord = base::OrderedMap<double>;
// A model's stock bucket as such a record: its flows, its opening and
// closing where they hold, and its facility-months below zero.
StockRecord stock_record(const epi_data::StockBucket& bucket);
// Whether the record's closing and wastage are built on a month that closed
// below zero (they then read "To validate").
bool built_on_negative_stock(const std::optional<StockRecord>& record);
// Whether a unit's card of the vaccine holds a stock cell below zero (other
// than a closing) or of no number (epi_data::Model::stock_cells_to_validate):
// a facility by its key, or a district by any of its facilities. Every
// figure of that card is then to validate.
bool holds_stock_cell_to_validate(const epi_data::Model& model, std::string_view unit, std::string_view vaccine,
                                  bool district);
// Whether a record of wastage_lookups is of such a card.
bool holds_cell_to_validate(const std::optional<StockRecord>& record);
using UnitStockOf = std::function<std::optional<StockRecord>(const std::string& unit, const std::string& key)>;
using StockOf = std::function<std::optional<StockRecord>(const std::string& key)>;
// Per unit and vaccine of the page: the quantity used, the doses recorded
// (the sum of the group's antigens present) and the wastage between them;
// the total row's wastage is that of the sums. A wastage built on a month
// that closed below zero reads "To validate", the total's too.
Grid vaccine_management_grid(const std::vector<std::string>& districts, const UnitStockOf& stock_of,
                             const UnitAntigenValue& doses_of, const std::vector<VaccineGroup>& vaccines);
// The stock and the doses a unit's wastage is read from: a facility's own
// (a district's documents) or a district's (the regional ones). The doses
// are every dose the unit gave (epi_data::doses_given): all of them used the
// vaccine, whatever the child's age, the strategy or the population.
struct WastageLookups {
    UnitStockOf stock_of;
    UnitAntigenValue doses_of;
};
WastageLookups wastage_lookups(const epi_data::Model& model, bool districts);
// The doses of a vaccine group given at a unit: the sum of its antigens
// present, none when none is.
Value group_doses(const std::string& unit, const UnitAntigenValue& doses_of, const VaccineGroup& group);
// More doses given than the stock card says were used: no wastage rate but
// a figure to validate (what _wastage reads as "To validate").
bool given_above_used(Value used, Value given);
// One vaccine of one unit whose doses given exceed its quantity used.
struct GivenAboveUsed {
    std::string unit;
    std::string vaccine;  // the group's label in the report language
    double used = 0;
    double given = 0;
};
// Those of the units, unit by unit, every vaccine of STOCK_CARD_GROUPS in
// its order: the cells of the vaccine-management slides that read "To
// validate" for that reason, and the same of the vaccines those slides do
// not show.
std::vector<GivenAboveUsed> given_above_used(const std::vector<std::string>& units, const WastageLookups& lookups);

// One row per vaccine key with its six movements; no total row. A closing
// built on a month that closed below zero reads "To validate".
Grid stock_grid(const std::vector<std::string>& vaccines, const StockOf& stock_of);

// ---------------------------------------------------------------------------
// Routine performance, HPV, pregnant women, unvaccinated children and the
// years compared: the grids and the sections of the regional report

using formatting::Lines;

// The objective row, one row per unit, then the total row. Each antigen is
// divided by its own denominator; the total divides the doses of the units
// that carry a target above zero by the sum of those targets, while the
// total dropouts read every unit's doses. The total completeness is the
// caller's (reports received over reports expected); none leaves it empty.
// With a scope total, the total row's coverages are the scope's own.
Grid routine_performance_grid(const std::vector<std::string>& districts, const UnitAntigenValue& value_of,
                              const UnitAntigenValue& target_of, const UnitValue& completeness_of,
                              Value total_completeness = std::nullopt, const ScopeTotal* scope = nullptr);
// One unit's coverage of one antigen as that grid prints it: its doses over
// its target of the antigen's own denominator; none without either.
Value routine_coverage(const UnitAntigenValue& value_of, const UnitAntigenValue& target_of, const std::string& unit,
                       std::string_view antigen);
// The grid with its lead, caption, commentary and source line; the total
// completeness as the grid's.
Lines routine_performance(const report_context::Context& ctx, const std::vector<std::string>& districts,
                          const UnitAntigenValue& value_of, const UnitAntigenValue& target_of,
                          const UnitValue& completeness_of, Value total_completeness = std::nullopt);
// The scope's total of the antigen against the latest earlier period the
// history holds; empty when it holds fewer than two or a total is absent
// or zero.
Lines _year_on_year(const report_context::Context& ctx, std::string_view antigen, std::string_view subject_en,
                    std::string_view subject_fr);

// The HPV table with the girls' and boys' dose totals and whether a unit
// lacked a target.
// Whether the HPV table prints the period's share of the yearly targets:
// for a period of some months other than twelve.
inline bool hpv_period_share_shown(int months) { return months != 0 && months != 12; }
struct HpvGrid : Grid {
    Value girls_total;
    Value boys_total;
    bool missing_target = false;
    // Whether a row or the total holds a girls' / a boys' target.
    bool girls_target_held = false;
    bool boys_target_held = false;
};
// Targets printed as the yearly cohort (the period's share x 12 / months),
// coverage against the period's share, on the band without blue. For a
// period shorter than a year that share is printed beside each coverage
// (the boys' before the boys' coverage, the girls' before the girls'), so
// the percentage divides figures the table shows; every target prints as
// a whole number of adolescents.
// With a scope total the total row is the scope's own doses and target
// where it holds them (the rows' sums otherwise). With a yearly look-up a
// row's yearly cohort is its own whole-year target (health areas, whose
// printed targets are shared out of their district's for each length of
// period), not the period's scaled up.
HpvGrid hpv_grid(const std::vector<std::string>& districts, const UnitAntigenValue& value_of,
                 const UnitAntigenValue& target_of, int months = 12, const ScopeTotal* scope = nullptr,
                 const UnitAntigenValue* yearly_target_of = nullptr);
Lines hpv(const report_context::Context& ctx, const std::vector<std::string>& districts,
          const UnitAntigenValue& value_of, const UnitAntigenValue& target_of);
// The population the girls' HPV target stands on. The vaccine is given at
// nine: the cohort of girls aged nine where the data hold it, else the
// girls' 10-14 band standing in, else none (the boys' target is their own
// cohort of nine or none, never the girls' figure). Read from the run's own
// denominators where they carry the girls' figure, else from the region's
// CIS extract that stands in for them.
enum class HpvGirls { none, cohort, band };
HpvGirls hpv_girls_population(const report_context::Context& ctx);
// The sentences that say which populations the coverages of `grid` use, in
// the report's language: a side without a target in the grid has none.
std::string hpv_population_note(const report_context::Context& ctx, const HpvGrid& grid);

// The expected pregnant women, the five Td doses and their coverages;
// with a scope total the total row is the scope's own where it holds it.
Grid pregnant_women_grid(const std::vector<std::string>& districts, const UnitAntigenValue& value_of,
                         const UnitAntigenValue& target_of, const ScopeTotal* scope = nullptr);
Lines pregnant_women(const report_context::Context& ctx, const std::vector<std::string>& districts,
                     const UnitAntigenValue& value_of, const UnitAntigenValue& target_of);

// The target a zero-dose row counts its children over: the period's
// prorated figure rounded once to whole children (half to even), as the
// table prints it. The shortfalls, their shares and their totals are then
// of the printed figures, and the rows add up to the total they print.
Value zero_dose_target(Value target);

// A unit's zero-dose children as its health areas give them: the areas'
// shortfalls (target less Penta 1) above 0 added, and the base of their
// share, the targets of the areas that have a shortfall (an area above its
// target included). An area without Penta 1 or without a target has no
// shortfall and adds to neither; a unit none of whose areas has one has no
// count (and no base). Beside them, its under-vaccinated children as its
// own zero-dose table totals them: the areas' Penta 1 less Penta 3 above 0
// added (none when no area has one), over the areas' Penta 1. `target`
// adds every area's target (none when no area has one): the target column
// of its own table, added.
struct ZeroDose {
    Value target;
    Value count;
    Value base;
    Value under;
    Value started;
    // An area's count below zero left out of `count` (or of `under`): the
    // sum carries its mark.
    bool count_to_validate = false;
    bool under_to_validate = false;
    bool operator==(const ZeroDose&) const = default;
};
using ZeroDoseOf = std::function<ZeroDose(const std::string& unit)>;
// (district, area, the area's surviving-infants target over the period, its
// Penta 1 and Penta 3 doses) for every health area a district report lists:
// those area_rows_by_district gives, the figures read through area_helpers
// (the CIS figure where the run's source carries no such field): the rows a
// district report counts its zero-dose children over.
struct AreaZeroDoseRow {
    std::string district;
    std::string area;
    Value target;
    Value penta1;
    Value penta3;
};
std::vector<AreaZeroDoseRow> area_zero_dose_rows(const report_context::Context& ctx);
// A district's zero-dose and under-vaccinated children over those rows
// (districts compared case-folded): the figures its own report's zero-dose
// table totals.
ZeroDoseOf zero_dose_by_area(std::vector<AreaZeroDoseRow> rows);

// The deck's zero-dose and under-vaccinated table: the totals add only the
// counts above 0; a share is its count over the target (zero dose) or the
// Penta 1 (under-vaccinated) it was counted against. With `by_area` (a
// regional deck, whose units are districts), a unit's zero-dose and
// under-vaccinated counts and their shares are its health areas' (ZeroDose),
// so that a district's row is the total row of its own report's table, its
// target its areas' added. The total row's target adds the targets of the
// rows above it, so that the table adds up on its printed figures.
Grid unvaccinated_grid(const std::vector<std::string>& districts, const UnitAntigenValue& value_of,
                       const UnitAntigenValue& target_of, const ZeroDoseOf* by_area = nullptr);
// What a "To validate" cell of a table of zero-dose or unvaccinated
// children stands for, as a note's lines; none when no cell of `rows`
// reads so.
Lines zero_dose_to_validate_note(const std::vector<std::vector<std::string>>& rows);
// The report's table of unvaccinated children, the source line and the
// zero-dose findings. The unvaccinated children of a district are counted
// over its health areas (area_zero_dose_rows of the context), as the
// district report counts them, and the findings read the same area rows;
// the target and vaccinated columns are the district's own figures.
Lines unvaccinated(const report_context::Context& ctx, const std::vector<std::string>& districts,
                   const UnitAntigenValue& value_of, const UnitAntigenValue& target_of);

// Year ("2025") -> month (1 to 12) -> the region's doses; a month without a
// figure is missing. Years may come in any order.
using MonthlyByYear = base::OrderedMap<std::map<int, double>>;
// Year -> the months of it the data holds.
using MonthsByYear = base::OrderedMap<int>;
// The names of the targeted history fetch and its import, as the fetch
// pages name them.
inline constexpr std::string_view HISTORY_FETCH_EN = "EPI history fetch";
inline constexpr std::string_view HISTORY_FETCH_FR = "r\u00e9cup\u00e9ration de l'historique PEV";
inline constexpr std::string_view HISTORY_IMPORT_EN = "history import";
inline constexpr std::string_view HISTORY_IMPORT_FR = "import de l'historique";
// One line a year of the antigen's regional doses by month, the source
// line and each year's total; a single note asking for the earlier years
// when fewer than two are held. The districts are not read.
Lines multi_year(const report_context::Context& ctx, std::string_view antigen,
                 const std::vector<std::string>& districts, const MonthlyByYear& monthly_by_year,
                 const MonthsByYear& months_by_year = {});

}  // namespace corvane::legacy::epi_report::epi_reference_tables
