#pragma once
// The malaria review engine: facility reporting status, completeness, the
// twenty coherence checks of the programme's dashboards, the surveillance
// scorecard, health-area rates, priorities, quality scores and ranks.
//
// Pure computation over records: no I/O, no clock, no language. A blank is
// never read as zero and a stored zero stays zero in every map, sum and
// record; a sum over nothing is absent, and a derived value with an absent
// part is absent. Everything reachable from a Review is built by the
// evaluate() call that returns it and shares nothing with the dataset.
//
//   Review r = evaluate(dataset);
//   for (const UnitResult& u : r.units) use(u.status, u.priority, u.check("c01"));
#include <array>
#include <bitset>
#include <map>
#include <unordered_map>
#include <tuple>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "products/malaria/data.hpp"
#include "products/malaria/values.hpp"

namespace corvane::products::malaria::engine {

using Number = std::optional<double>;

inline constexpr double EPS = 1e-9;

// The engine's one percentage: 100 * num / den, absent when a part is
// absent or |den| < EPS; never rounded, never capped.
Number rate(Number num, Number den);

// ---- check catalogue -------------------------------------------------------

struct Check {
    std::string key;
    std::string number;
    std::string group;
    std::string kind;  // "ge" or "eq"
    std::vector<std::string> a_keys;
    std::vector<std::string> b_keys;
    std::string label_en;
    std::string label_fr;
    std::string short_en;
    std::string short_fr;
    std::string gap = "none";
    std::vector<std::string> gap_keys;
    std::string ages = "total";
    std::optional<std::string> twin;
    bool b_whole_if_unsplit = false;
    // The key lists as line ids.
    std::vector<int> a_ids, b_ids, gap_ids;
};

inline constexpr std::size_t CHECK_COUNT = 20;
const std::vector<Check>& CHECKS();
// The position of a check key in CHECKS, or -1.
int check_index(std::string_view key);
const Check& BY_CHECK(std::string_view key);
inline constexpr std::array<std::string_view, 5> GROUPS{"diagnosis", "treatment", "species", "breakdown",
                                                        "prevention"};

// Named line groups, in order.
extern const std::vector<std::string> CONFIRMED_RDT, CONFIRMED_MICRO, SIMPLE_CONFIRMED, SEVERE_CONFIRMED, CONFIRMED,
    TESTS, ACT_SPLIT, INJECTABLES, MICRO_SPECIES, RDT_SPECIES, ANC_VISITS, SP_DOSES;
// Line -> parts, the eleven entries in order.
const std::vector<std::pair<std::string, std::vector<std::string>>>& PARTS_OF();
// The parts of a line id (empty for a line without parts).
const std::vector<int>& parts_of(int id);
extern const std::vector<std::pair<std::string, std::vector<std::string>>> RMA_INSTEAD;
extern const std::vector<std::pair<std::string, std::vector<std::string>>> COMPLETENESS_ELSEWHERE;
// Column -> whether it is a rate (lower is better), in the default order.
extern const std::vector<std::pair<std::string, bool>> SCORE_PARTS;

// ---- records ---------------------------------------------------------------

// The texts of a result view the catalogue's keys and the engine's own
// words, which last as long as the process: a year's review holds a quarter
// of a million results, so they carry no copies.
struct CheckResult {
    std::string_view key;
    std::string_view status;  // ok, incoherent, nd, na, gap, skip
    Number a;
    Number b;
    std::optional<std::string_view> repeats;  // "parts" or "twin"
    // A malaria-form line of side A was left blank and read from the RMA
    // line that stands in for it.
    bool a_from_rma = false;

    Number ratio() const;
    bool counted() const { return status != "skip" && !repeats; }
    bool shown_impossible() const { return status == "incoherent" || status == "nd"; }
    bool failed() const { return counted() && (status == "incoherent" || status == "nd" || status == "gap"); }
    bool impossible() const { return counted() && shown_impossible(); }
};

// One result per check of CHECKS, by catalogue position.
using CheckResults = std::vector<CheckResult>;
// The result of a check key; std::out_of_range for a key CHECKS lacks.
const CheckResult& check_of(const CheckResults& results, std::string_view key);

struct ScoreRow {
    std::string name;
    std::optional<std::string> district;
    Number comp_num, comp_den, prompt_num, prompt_den, pos_num, pos_den, morb_num, morb_den, sev_num, sev_den,
        mort_num, mort_den;
    // The facility's org-unit id; empty for a combined row.
    std::string id;
    // Whether the facility stored any line in a month of the row's window
    // (a combined row: whether any of its facilities did).
    bool stored = false;

    Number completeness() const { return rate(comp_num, comp_den); }
    Number promptness() const { return rate(prompt_num, prompt_den); }
    Number positivity() const { return rate(pos_num, pos_den); }
    Number morbidity() const { return rate(morb_num, morb_den); }
    Number severe() const { return rate(sev_num, sev_den); }
    Number mortality() const { return rate(mort_num, mort_den); }
    bool has_indicator() const { return positivity() || morbidity() || severe() || mortality(); }
    // A column of SCORE_PARTS by name; std::out_of_range for another name.
    Number column(std::string_view name) const;
};

struct UnitResult {
    std::string id;
    std::string name;
    std::optional<std::string> district;
    LineMap values;
    LineMap u5;
    Number expected, actual, on_time;
    std::string status;
    std::vector<std::string> required;
    std::vector<std::string> blank;
    CheckResults checks;
    std::string priority;
    int issues = 0;
    std::vector<Number> clinical;
    std::vector<Number> logistics;
    // By position in Review::months; empty for a one-month period.
    std::vector<CheckResults> by_month;
    std::vector<std::string> month_status;
    std::vector<std::vector<Number>> month_clinical;
    std::vector<std::vector<Number>> month_logistics;

    Number reporting() const { return rate(actual, expected); }
    bool listed() const;
    const CheckResult& check(std::string_view key) const { return check_of(checks, key); }
};

struct AreaRow {
    std::string name;
    std::optional<std::string> district;
    Number population;  // absent for an area the population files do not hold
    Number confirmed;
    Number deaths;
    int facilities = 0;
    int reporting = 0;
    std::string area_id;

    Number incidence() const;
    Number death_rate() const;
};

struct Persistent {
    std::string name;
    std::optional<std::string> district;
    std::vector<std::string> flags;
    std::string id;
};

// How a combined line's figure over a facility's months stands beside the
// sum of its parts, which the tables that show the parts alone print: the
// cases of the months that hold the line and none of its parts, and what
// the line holds above its parts (below, when negative) in the months that
// hold both, where the line is the one counted.
struct BesideParts {
    double line_only = 0;
    double excess = 0;
};

struct Review {
    std::string scope;
    std::string period;
    std::vector<std::string> months;
    std::vector<UnitResult> units;
    std::map<std::string, std::string> elements;
    std::map<std::string, std::vector<std::string>> unused;
    std::vector<std::string> logistics;
    std::map<std::string, int> consultation_sources;
    std::vector<std::string> held_months;
    // Line -> the sum of the facilities' period values; a combined line sums
    // only the facilities that filled it in some month (whole_total() gives
    // the scope's figure of it).
    LineMap totals;
    LineMap u5_totals;
    std::array<int, KEY_COUNT> with_line{};  // by key id; meaningful for keys of present
    std::vector<std::string> previous_months;
    std::vector<std::string> trailing_months;
    std::vector<std::string> earlier_months;
    std::vector<ScoreRow> previous_rows;
    std::vector<ScoreRow> trailing_rows;
    std::vector<ScoreRow> earlier_rows;
    std::vector<ScoreRow> period_rows;
    std::vector<Persistent> persistent;
    std::set<std::string> present;
    std::vector<bool> clinical_stored;
    std::vector<bool> logistics_stored;
    std::vector<AreaRow> areas;
    // Combined line key -> facility-months whose figure was read from the
    // line's parts, the facility having left the line blank that month.
    std::map<std::string, int> rebuilt;
    // simple_confirmed and severe_confirmed -> their figure beside the sum
    // of their RDT and microscopy parts, over the scope's facility-months.
    std::map<std::string, BesideParts> beside_parts;
    std::string population_source;
    std::string population_year;

    bool regional() const;
    int with(std::string_view key) const;
};

struct QualityScore {
    std::string name;
    std::optional<std::string> district;
    Number reporting, promptness, filled, coherence;
    int checks_run = 0;
    int checks_failed = 0;
    std::string id;

    double overall() const;
};

// ---- check evaluation ------------------------------------------------------

// The set of line keys some facility stored in a period month.
using Present = std::bitset<KEY_COUNT>;
Present present_of(const std::set<std::string>& keys);
std::set<std::string> present_keys(const Present& present);

bool close(double a, double b);
bool held(int id, const Present& present);
// (number, read from parts).
std::pair<Number, bool> value_of(const LineMap& values, int id);
Number side(const LineMap& values, const std::vector<int>& ids, const Present* present = nullptr,
            std::vector<int>* from_parts = nullptr);
bool in_parts(const std::vector<std::string>& keys, const Present& present);
std::string check_state(const Check& check, const Present& present);
bool gap_holds(const Check& check, const LineMap& values, Number a);
CheckResult run_check(const Check& check, const LineMap& values, const LineMap& u5, const Present* present = nullptr);
bool uses_form(const LineMap& values, const std::vector<std::string_view>& keys);
template <std::size_t N>
bool uses_form(const LineMap& values, const std::array<std::string_view, N>& keys) {
    return uses_form(values, std::vector<std::string_view>(keys.begin(), keys.end()));
}

// ---- status, required lines, priority --------------------------------------

std::string report_status(Number expected, Number actual, const LineMap& values);
std::vector<std::string> required_keys(const LineMap& values, const Present& present);
std::pair<std::string, int> priority_of(std::string_view status, int impossible, int gaps, int blanks);

// ---- completeness ----------------------------------------------------------

// Line id -> fields scored, in the order of the column's keys.
using ColumnFields = std::vector<std::pair<int, FieldSet>>;
struct Column {
    ColumnFields main;
    std::optional<ColumnFields> rma;  // the RMA alternative, when there is one
};
using ColumnEntry = std::optional<Column>;

Present present_in(const data::Values& values, const std::vector<std::string>& months);
std::optional<ColumnFields> column_fields(const data::LineFields& fields, const std::vector<std::string>& keys,
                                          std::optional<std::string_view> pattern, bool fallback_all);
// The fields a column expects in a month: the same for every facility, so
// one review works each out once. Views the columns and month fields it is
// given; lives no longer than they do.
class ExpectedFields {
public:
    explicit ExpectedFields(const data::MonthFields* month_fields) : month_fields_(month_fields) {}
    const FieldSet& of(const ColumnFields& column, const std::string& month);

private:
    struct Key {
        const ColumnFields* column;
        std::string month;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::string>()(k.month) ^ (std::hash<const void*>()(k.column) * 31);
        }
    };
    const data::MonthFields* month_fields_;
    std::unordered_map<Key, FieldSet, KeyHash> memo_;
};
// One facility's count of the fields a column expects in one month and of
// those it filled; `filled_month` is what it filled that month (none:
// nothing). A share over months is the sum of the counts.
struct FillCount {
    long want = 0;
    long got = 0;
    double share() const { return want > 0 ? static_cast<double>(got) / static_cast<double>(want) : 0.0; }
};
FillCount fill_count(const data::LineFields* filled_month, const ColumnFields& column, const FieldSet& expected);
double fill_share(const std::map<std::string, data::LineFields>& filled, const std::vector<std::string>& months,
                  const ColumnFields& column, const data::MonthFields* month_fields = nullptr);
double fill_share(const std::map<std::string, data::LineFields>& filled, const std::vector<std::string>& months,
                  const ColumnFields& column, ExpectedFields& expected);
double column_share(const std::map<std::string, data::LineFields>& filled, const std::vector<std::string>& months,
                    const Column& column, const data::MonthFields* month_fields = nullptr);
double column_share(const std::map<std::string, data::LineFields>& filled, const std::vector<std::string>& months,
                    const Column& column, ExpectedFields& expected);
std::pair<std::vector<ColumnEntry>, std::vector<ColumnEntry>> completeness_columns(const data::Dataset& dataset);

// ---- one figure per quantity ----------------------------------------------

// The combined lines of the case register whose 2026 parts stand in for
// them. Each makes one figure, built facility-month by facility-month: the
// combined line where the facility filled it that month, otherwise the sum
// of its parts; never both. A facility's period figure is the sum of its
// months' figures (evaluate() leaves it in UnitResult::values when the
// facility filled the line in some month), and a scope's the sum of its
// facilities'. Every section that shows one of these quantities reads it
// through whole(), so it has one value wherever it is printed.
inline constexpr std::array<std::string_view, 6> WHOLE_LINES{"suspects_combined", "simple_confirmed",
                                                             "tested_combined",   "act_combined",
                                                             "severe_confirmed",  "severe_treated"};
// The figure of a combined line in one month's cell, or in a facility's
// period values: the line where it holds a number, else the sum of its
// parts; absent when neither is held.
Number whole(const LineMap& values, int id);
inline Number whole(const LineMap& values, std::string_view key) { return whole(values, lines::key_id(key)); }
// The period figure of a combined line over a facility's months; `rebuilt`,
// when given, is increased by the months read from the parts.
Number whole_months(const data::MonthCells& monthly, const std::vector<std::string>& months, int id,
                    int* rebuilt = nullptr);
// Adds a facility's months of a combined line to `into` (BesideParts).
void add_beside_parts(const data::MonthCells& monthly, const std::vector<std::string>& months, int id,
                      BesideParts& into);
// Confirmed cases, simple and severe: the figures of the combined lines
// simple_confirmed and severe_confirmed (the hospitalisations for confirmed
// severe malaria), each of its month's line or its RDT and microscopy parts.
Number confirmed_of(const LineMap& values);
// Suspected cases tested, of tested_combined or its RDT and microscopy parts.
Number tested_of(const LineMap& values);
// Severe confirmed cases, of severe_confirmed or its parts.
Number severe_of(const LineMap& values);
// The scope's figure of a line: the sum over the facilities of whole() of
// their period values; absent when no facility has one.
Number whole_total(const std::vector<UnitResult>& units, std::string_view key);
// The scope's confirmed cases: the sum over the facilities of confirmed_of().
Number confirmed_total(const std::vector<UnitResult>& units);

// ---- scorecard rows --------------------------------------------------------

Number parts(const LineMap& cell, const std::vector<int>& ids);
std::pair<Number, Number> indicator(const data::MonthCells& monthly, const std::vector<std::string>& months,
                                    const std::vector<int>& num_ids, const std::vector<int>& den_ids);
// The same over the figures two functions give of each month's cell.
using Figure = Number (*)(const LineMap&);
std::pair<Number, Number> indicator(const data::MonthCells& monthly, const std::vector<std::string>& months,
                                    Figure num, Figure den);
// Positivity: confirmed cases over suspected cases tested; severe share:
// severe confirmed over confirmed; each month's figures as whole() builds
// them, so the older form's combined lines serve the months before 2026.
std::pair<Number, Number> positivity_parts(const data::MonthCells& monthly, const std::vector<std::string>& months);
std::pair<Number, Number> severe_parts(const data::MonthCells& monthly, const std::vector<std::string>& months);
std::tuple<Number, Number, Number> rate_sums(const std::map<std::string, data::RateCell>& rates,
                                             const std::vector<std::string>& months);
Number sum_months(const data::MonthCells& monthly, const std::vector<std::string>& months, int id);
LineMap period_map(const data::MonthCells& monthly, const std::vector<std::string>& months,
                   const std::vector<int>& ids);
ScoreRow score_unit(std::string name, std::optional<std::string> district, const data::MonthCells& monthly,
                    const std::map<std::string, data::RateCell>& rates, const std::vector<std::string>& months);
ScoreRow combine_rows(const std::string& name, const std::vector<ScoreRow>& rows);
Number sum_key(const std::vector<UnitResult>& units, std::string_view key, std::string_view ages = "total");

// ---- scores, ranks and plausibility ----------------------------------------

// The compensated (Neumaier) sum of the values in order; every real sum of
// the scores and ranks is taken so.
double neumaier_sum(const std::vector<double>& values);

bool part_impossible(const ScoreRow& row, std::string_view attr, double value);
double rank_score(const ScoreRow& row, const std::vector<std::string>& columns = {});
// The rank key: lower is better; equal keys share a rank.
double rank_key(const ScoreRow& row, const std::vector<std::string>& columns = {});
struct SortKey {
    double key;
    std::string folded_name;
    auto operator<=>(const SortKey&) const = default;
};
SortKey score_order(const ScoreRow& row, const std::vector<std::string>& columns = {});
bool implausible(const ScoreRow& row);
std::vector<std::optional<int>> key_ranks(const std::vector<std::optional<double>>& keys);
std::vector<std::optional<int>> competition_ranks(const std::vector<Number>& scores);

// ---- quality, recurring problems, areas, the driver ------------------------

std::vector<QualityScore> quality_scores(const Review& review);
std::vector<std::string> flags(const UnitResult& unit, const ScoreRow* earlier, const ScoreRow* previous);
std::vector<AreaRow> area_rows(const data::Dataset& dataset, const std::vector<UnitResult>& units);
Review evaluate(const data::Dataset& dataset);

}  // namespace corvane::products::malaria::engine
