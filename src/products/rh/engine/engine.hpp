#pragma once
// The RH rules engine: pure functions of figures already read and of the
// review's `Rules`. Nothing here reads the store, a file, the clock or the
// report language, keeps state between calls or catches an error.
//
//   auto month  = engine::evaluate_month(values, rules);
//   auto result = engine::evaluate_unit("IHC Alpha", months, rules, surgery, window);
//   auto row    = engine::evaluate_district("Dunor", facilities, rules);
//
// A blank is never zero: a figure nobody reported is blank, a ratio over a
// blank or a zero denominator is none, and a check that lacks an input is
// NOT_ASSESSABLE (left out of the coherence pool; completeness already
// counts the missing line). Figures a sentence prints are whole numbers,
// halves to even; scores are rounded to one decimal, halves to even, on the
// exact binary value.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "products/rh/engine/records.hpp"
#include "products/rh/values.hpp"
#include "products/rh/variables.hpp"

namespace corvane::products::rh::engine {

using variables::Rules;
using rh::MonthValues;

// ---- blank-aware primitives -------------------------------------------------

inline bool blank(double x) { return is_blank(x); }
inline bool blank(const std::optional<double>& x) { return !x || is_blank(*x); }
inline double n(double x) { return is_blank(x) ? 0.0 : x; }
// scale * numerator / denominator; none for a blank side or a zero denominator.
std::optional<double> pct(double numerator, double denominator, double scale = 100.0);
std::optional<double> pct(std::optional<double> numerator, std::optional<double> denominator, double scale = 100.0);
// Nearest whole number, halves to even.
long long to_int(double x);
// One decimal, halves to even, decided on the exact binary value (82.25 -> 82.2).
double round1(double x);
// The correctly rounded sum of the terms (no accumulated error).
double exact_sum(std::span<const double> terms);

std::string_view reporting_status(const Values& values, const Rules& rules);
// No RH figure in the period: status NO_DATA and no total other than 0,
// leaving out the weekly notification lines (a death notified is no
// monthly report). Every section leaves such a facility out by this one rule.
bool sent_nothing(const Values& totals, std::string_view status);
// True when a line of the weekly notification form holds a figure other than 0.
bool notified_weekly(const Values& totals);
struct Completeness {
    double share = 0.0;
    double points = 0.0;
    std::vector<std::string> missing;
};
Completeness completeness(const Values& values, const Rules& rules);
double method_sum(const Values& values, const Rules& rules);

// ---- checks -----------------------------------------------------------------

// (points out of 80, number of scored checks assessed).
template <class Map>
std::pair<double, int> coherence_points(const Map& checks);
std::pair<double, int> coherence_points_of(std::span<const Status> scored_statuses);

// Every active check on one unit-month or one set of totals.
CheckMap run_checks(const Values& values, const Rules& rules);
// One check, when active for these rules (the same rule as run_checks).
std::optional<Check> run_check(std::size_t index, const Values& values, const Rules& rules);
CheckMap extra_checks(const Values& values, const Rules& rules);
// Blank when every name is blank (or there is none).
double sum_of(const Values& values, std::span<const Var> names, const Rules* mapped_only = nullptr);
bool reported_death(const Values& totals, const Mpdsr& mpdsr);

// ---- period -----------------------------------------------------------------

// Totals over the maps, one per layout variable; blank where every map is.
Values sum_months(std::span<const Values* const> months, const std::shared_ptr<const Layout>& layout);
Values sum_months(const std::vector<Values>& months, const std::shared_ptr<const Layout>& layout);
std::vector<Var> check_inputs(std::string_view id);
std::optional<Check> period_check(std::string_view id, std::span<const Values* const> months, const Rules& rules);

// ---- bands, performance -----------------------------------------------------

std::optional<std::string_view> band(std::optional<double> value, const Rules& rules, bool over_100_red = true);
std::string_view dq_class(std::optional<double> score, const Rules& rules);
std::optional<std::string_view> cs_band(std::optional<double> value, bool surgery, const Rules& rules,
                                        bool aggregate = false);
std::optional<std::string_view> pct_flagged_band(std::optional<double> value, const Rules& rules);

Indicators performance(const Values& values, const Rules& rules);
base::OrderedMap<double> method_mix(const Values& values, const Rules& rules);
std::optional<double> larc_attainment(std::optional<double> value, const Rules& rules);
Bands performance_bands(const Indicators& perf, bool surgery, const Rules& rules, bool aggregate = false);
std::optional<double> performance_score(const Indicators& perf, bool surgery, const Rules& rules,
                                        std::optional<double> mpdsr_component = std::nullopt);

// Indicators over the units (months, facility-months) that report both
// lines of each ratio, and per indicator the units each ratio leaves out.
// Pair of a ratio's two lines (first over second; the delivery share's
// second is the community deliveries), summed over the units it takes.
struct RatioCounts {
    double first = BLANK;
    double second = BLANK;
};
struct Pooled {
    Indicators performance;
    base::OrderedMap<std::vector<std::string>> left_out;
    // Per indicator of `left_out` that some unit reports whole: its lines
    // over the units it takes, which a report prints beside the ratio
    // instead of the totals.
    base::OrderedMap<RatioCounts> counts;
};

// A unit's indicators over its months: each ratio over the months that
// report both of its lines, as the period judgement of the checks takes
// the same pairs, since a month holding one side only (a form not sent, a
// line left blank) would put that side in without the other; the LARC
// share on the totals. `left_out` names, per indicator, the months holding
// one side only (a 0 beside a blank as any figure), in month order, also
// when no month reports it whole and the ratio is missing.
Pooled paired_performance(const MonthValues& months, const Values& totals, const Rules& rules);

// A facility's two lines of one ratio over the months its ratio takes (the
// months holding both lines); none when no month holds both.
std::optional<RatioCounts> ratio_counts(const UnitResult& unit, std::string_view key);

// A district's or the region's indicators over its facilities' months: each
// ratio over the facility-months that report both of its lines, as each
// facility's own ratio takes them, since a facility-month holding one side
// only (a complications line left blank beside its deliveries) would put
// that side in without the other; the LARC share on `totals`. `counts`
// holds, per ratio some facility takes, its two lines summed over the
// facilities; `left_out` names, per ratio, the facilities that leave a
// month out, in the order given.
Pooled facility_months_performance(std::span<const UnitResult* const> units, const Values& totals,
                                   const Rules& rules);

// ---- deaths -----------------------------------------------------------------

Mpdsr mpdsr_unit(const Values& totals, const Values& window, const Rules& rules);
std::optional<std::string_view> maternal_band(std::optional<double> value, const Rules& rules);
std::optional<std::string_view> perinatal_band(std::optional<double> value, const Rules& rules);
// "D2".."D6".
base::OrderedMap<Rate> mortality_rates(const Values& totals, const Rules& rules);
bool silent_applies(double deliveries, const Rules& rules);
// (flagged, deliveries of the window).
std::pair<bool, double> silent(std::span<const Values> window_months, const Rules& rules);

// ---- outliers ---------------------------------------------------------------

struct OutlierTest {
    bool flagged = false;
    std::optional<double> z;
    double median = 0.0;
    std::string_view severity;  // empty, "outlier" or "extreme"
};
double median(std::vector<double> values);
OutlierTest outlier(double value, std::span<const double> history, const Rules& rules);
std::vector<Outlier> outliers(std::string_view unit, const MonthValues& months, const MonthValues& history,
                              const Rules& rules);
long long outliers_tested(const MonthValues& months, const MonthValues& history, const Rules& rules);
// Whether the facility's history holds enough values (the outlier setting's
// fewest) of at least one required line for the test to run at all.
bool outlier_history(const MonthValues& history, const Rules& rules);
// The history months in which no facility holds a value of a required line:
// the months to fetch before the outlier test can use them.
std::vector<std::string> history_gaps(std::span<const std::string> history_months,
                                      std::span<const MonthValues* const> histories, const Rules& rules);

// ---- evaluation -------------------------------------------------------------

MonthResult evaluate_month(const Values& values, const Rules& rules);
UnitResult evaluate_unit(std::string unit, const MonthValues& months, const Rules& rules, bool surgery = false,
                         const std::optional<std::vector<Values>>& window = std::nullopt);
DistrictResult evaluate_district(std::string district, std::vector<UnitResult> facilities, const Rules& rules,
                                 const std::optional<Values>& window_totals = std::nullopt);
std::optional<Reporting> reporting(const RateMap& rates, std::span<const std::string> period_months,
                                   std::span<const std::string> window);

// ---- ranking ----------------------------------------------------------------

QualityRank quality_rank(const UnitResult& result, const std::optional<Reporting>& rep, long long outliers_found,
                         long long tested, std::optional<bool> silent_flag);
QualityRank combine_ranks(std::string name, std::span<const QualityRank> rows);
// (rank or none, row), best first.
std::vector<std::pair<std::optional<int>, QualityRank>> rank_order(std::vector<QualityRank> rows);

// ---- template ---------------------------------------------------------------

template <class Map>
std::pair<double, int> coherence_points(const Map& checks) {
    std::vector<Status> pool;
    for (auto entry : checks) {
        if (scored(entry.id)) pool.push_back(entry.value.status);
    }
    return coherence_points_of(pool);
}

}  // namespace corvane::products::rh::engine
