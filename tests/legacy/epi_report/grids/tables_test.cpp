// The EPI reference grids: the shared cell rules and the trend,
// completeness, session, talk, district coverage and malaria grids, on
// look-ups given as tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "legacy/epi_report/grids/grid_support.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace ref = corvane::legacy::epi_report::epi_reference_tables;
namespace fmt = corvane::legacy::epi_report::formatting;
namespace i18n = corvane::legacy::epi_report::i18n;
using ref::Value;
using Row = std::vector<std::string>;
using Names = std::vector<std::string>;

namespace {

// The dash is the printed form of no figure, as distinct from a recorded zero, which prints as 0.
// Much of what follows checks that the two are not mixed up.
constexpr auto DASH = "\u2014";
// The absent value. Value is an optional number, so NONE and 0.0 are different inputs and often
// lead to different cells.
const Value NONE = std::nullopt;

using Lang = corvane::testing::epi::ReportLanguage;

using corvane::testing::epi::lookup;
using corvane::testing::epi::per_unit;
using corvane::testing::epi::Table;

}  // namespace

// _acc adds one value to a running total that may not have started. Absent plus absent stays
// absent, the first recorded value starts the sum even when it is 0, and an absent addend leaves
// the sum as it was. Treating absent as 0 would turn a total that nobody reported into a zero.
TEST(EpiReferenceRules, Acc) {
    EXPECT_EQ(ref::_acc(NONE, NONE), NONE);
    EXPECT_EQ(ref::_acc(NONE, 0.0), 0.0);
    EXPECT_EQ(ref::_acc(NONE, 5.0), 5.0);
    EXPECT_EQ(ref::_acc(3.0, NONE), 3.0);
    EXPECT_EQ(ref::_acc(3.0, 4.0), 7.0);
}

// The colour comes from the unrounded rate and the text from the rounded one, so 79.96 prints as
// 80.0% yet stays {{Y}}, and 100.04 prints as 100.0% yet is already {{B}}. The lower edges belong
// to the better band: 80 is {{G}} and 50 is {{Y}}.
TEST(EpiReferenceRules, Graded) {
    Lang en("en");
    // The same expectations hold for three objectives, which pins that the objective passed in
    // does not move the colour thresholds.
    for (double objective : {50.0, 80.0, 90.0}) {
        EXPECT_EQ(ref::_graded(NONE, objective), DASH);
        EXPECT_EQ(ref::_graded(100.0, objective), "{{G}}100.0%");
        EXPECT_EQ(ref::_graded(100.04, objective), "{{B}}100.0%");
        EXPECT_EQ(ref::_graded(79.96, objective), "{{Y}}80.0%");
        EXPECT_EQ(ref::_graded(80.0, objective), "{{G}}80.0%");
        EXPECT_EQ(ref::_graded(50.0, objective), "{{Y}}50.0%");
        EXPECT_EQ(ref::_graded(49.9, objective), "{{R}}49.9%");
    }
    Lang fr("fr");
    // French output uses a decimal comma and a narrow no-break space before the percent sign. The
    // band is still {{Y}}, so language changes the text and not the colour.
    EXPECT_EQ(ref::_graded(79.96, 90), "{{Y}}80,0\u202F%");
}

// The rate is (first - last) / first, and the third argument is the highest rate still marked
// {{G}}: 200 to 190 loses 10 of 200, or 5%. The limit itself passes, as 10% against 10 shows.
TEST(EpiReferenceRules, Dropout) {
    Lang en("en");
    // With a first dose count of zero or none there is nothing to divide by, and with no last
    // count there is nothing to compare; these give the dash.
    EXPECT_EQ(ref::_dropout(0.0, 10.0, 7), DASH);
    EXPECT_EQ(ref::_dropout(NONE, 10.0, 7), DASH);
    EXPECT_EQ(ref::_dropout(100.0, NONE, 7), DASH);
    EXPECT_EQ(ref::_dropout(200.0, 190.0, 7), "{{G}}5.0%");
    EXPECT_EQ(ref::_dropout(100.0, 90.0, 10), "{{G}}10.0%");
    // More last doses than first would make the rate negative (-10% here), so the cell asks for
    // validation instead of printing a number.
    EXPECT_EQ(ref::_dropout(100.0, 110.0, 7), "{{R}}To validate");
    // A recorded zero for the last dose is a real 100% loss, unlike an absent count, which gave
    // the dash above.
    EXPECT_EQ(ref::_dropout(100.0, 0.0, 7), "{{R}}100.0%");
    EXPECT_EQ(ref::_dropout(100.0, 92.0, 7), "{{R}}8.0%");
}

// The share is count over base. A count that is zero, negative or absent gives the dash, as does a
// base of zero or none, so this rule prints no 0% cell.
TEST(EpiReferenceRules, ZeroShare) {
    Lang en("en");
    for (const auto& [count, base] : std::vector<std::pair<Value, Value>>{
             {0.0, 100.0}, {-3.0, 100.0}, {NONE, 100.0}, {5.0, 0.0}, {5.0, NONE}})
        EXPECT_EQ(ref::_zero_share(count, base), DASH);
    // The {{G}} band includes 10% itself: 10 of 100 is {{G}} and 11 of 100 is {{R}}.
    EXPECT_EQ(ref::_zero_share(10.0, 100.0), "{{G}}10.0%");
    EXPECT_EQ(ref::_zero_share(11.0, 100.0), "{{R}}11.0%");
}

// Wastage is (used - given) / used as a whole number with no percent sign. 100 used and 90 given
// leaves 10, the last {{G}} value; 11 is {{Y}}.
TEST(EpiReferenceRules, Wastage) {
    struct Case {
        Value used, given;
        std::string want;
    };
    // The large rate comes from a negative given count: (1 + 20000) / 1 * 100 = 2000100. Nothing
    // used, or either figure absent, gives the dash.
    const std::vector<Case> cases = {
        {0.0, 10.0, DASH},        {NONE, 10.0, DASH},        {100.0, NONE, DASH},
        {100.0, 90.0, "{{G}}10"}, {100.0, 89.0, "{{Y}}11"}, {100.0, 100.0, "{{G}}0"},
        // Exact ties go to the even neighbour: 12.5 -> 12, 13.5 -> 14.
        {200.0, 175.0, "{{Y}}12"}, {200.0, 173.0, "{{Y}}14"},
        // A large rate keeps no separator in either language.
        {1.0, -20000.0, "{{Y}}2000100"},
    };
    // The whole table runs in both languages with the same expected text, so these cells must not
    // depend on the language.
    for (const char* lang : {"en", "fr"}) {
        Lang active(lang);
        for (const auto& c : cases) EXPECT_EQ(ref::_wastage(c.used, c.given), c.want) << lang;
    }
    // More doses given than used is a figure to validate, never a negative
    // wastage rate: 481 used against 615 given, and one dose over.
    struct Over {
        Value used, given;
        const char* lang;
        std::string want;
    };
    // Only the wording follows the language here. The smallest excess, 101 given for 100 used,
    // already replaces the number.
    const std::vector<Over> over = {
        {481.0, 615.0, "en", "{{R}}To validate"},
        {481.0, 615.0, "fr", "{{R}}\u00c0 valider"},
        {100.0, 101.0, "en", "{{R}}To validate"},
    };
    for (const auto& c : over) {
        Lang active(c.lang);
        EXPECT_EQ(ref::_wastage(c.used, c.given), c.want) << c.lang;
    }
}

// Absent values are dropped before the middle is taken, so the first case is the median of 1, 2
// and 3. An even count averages the two middle values: 2 and 3 give 2.5. Recorded zeros do count,
// and input with no recorded value has no median.
TEST(EpiReferenceRules, Median) {
    EXPECT_EQ(ref::_median({3.0, NONE, 1.0, 2.0}), 2.0);
    EXPECT_EQ(ref::_median({4.0, 1.0, 3.0, 2.0}), 2.5);
    EXPECT_EQ(ref::_median({NONE, NONE}), NONE);
    EXPECT_EQ(ref::_median({}), NONE);
    EXPECT_EQ(ref::_median({0.0, 0.0, 5.0}), 0.0);
}

// These checks pin positions as well as contents: inserting or reordering an entry shifts the
// indexes used here, and the column numbers that the coverage tests read.
TEST(EpiReferenceTablesFixed, Tables) {
    EXPECT_EQ(ref::TOTAL_ROW, "LOWMARCH");
    EXPECT_EQ(ref::ROUTINE_ANTIGENS[11].key, "Penta3");
    // One objective per antigen in every table: the programme's.
    for (const auto& column : ref::ROUTINE_ANTIGENS) EXPECT_EQ(column.objective, 90) << column.key;
    // HepB0 is left out because it has no objective. It is the entry at index 16, whose empty
    // objective is checked below.
    for (const auto& column : ref::DISTRICT_COVERAGE)
        if (column.key != "HepB0") EXPECT_EQ(column.objective, 90) << column.key;
    EXPECT_EQ(ref::ROUTINE_ANTIGENS[17].header, "MR2");
    EXPECT_EQ(ref::DISTRICT_COVERAGE[3].key, "Rota1");
    EXPECT_EQ(ref::DISTRICT_COVERAGE[16].objective, std::nullopt);
    EXPECT_EQ(ref::DROPOUTS[1].name, "GDOR");
    EXPECT_EQ(ref::MANAGEMENT_PAGES()[1].groups[2].label, "Malaria Vaccine (VAP)");
    // The extra parentheses keep the commas inside the braces from being read as separators
    // between macro arguments.
    EXPECT_EQ(ref::MALARIA_DISTRICTS, (std::array<std::string_view, 3>{"Dunor", "Hollin", "Mirebank"}));
    EXPECT_EQ(ref::MONTH_LABELS[11], "December");
    EXPECT_EQ(ref::label_of("Penta3"), "Penta 3");
    // A key with no label comes back unchanged, so an unknown antigen still has a printable name.
    EXPECT_EQ(ref::label_of("Zzz"), "Zzz");
}

// The band labels use whole numbers but the test is on the exact value, with no gaps: 49.99 is in
// 0-49, 50 starts the next band, and anything above 100, however slightly, is in the last.
// Negative and absent values have no band.
TEST(EpiReferenceTablesFixed, EquityBands) {
    EXPECT_EQ(ref::equity_band_of(100.0), "Nber HA 80-100 VC");
    EXPECT_EQ(ref::equity_band_of(100.000001), "Nber HA >100 VC");
    EXPECT_EQ(ref::equity_band_of(50.0), "Nber HA 50-79 VC");
    EXPECT_EQ(ref::equity_band_of(49.99), "Nber HA 0-49 VC");
    EXPECT_EQ(ref::equity_band_of(0.0), "Nber HA 0-49 VC");
    EXPECT_EQ(ref::equity_band_of(1e9), "Nber HA >100 VC");
    EXPECT_EQ(ref::equity_band_of(-0.1), std::nullopt);
    EXPECT_EQ(ref::equity_band_of(NONE), std::nullopt);
}

TEST(EpiTrendGrid, MarksAndTotals) {
    Lang en("en");
    const Names months = {"m1", "m2", "m3", "m4", "m5", "m6"};
    const Names labels = {"Jan", "Feb", "Mar", "Apr", "May", "Jun"};
    const Table t = {
        {"A", {{"m1", 100.0}, {"m2", 100.0}, {"m3", 40.0}, {"m4", 160.0}, {"m5", 151.0}, {"m6", 150.0}}},
        {"B", {{"m1", 10.0}, {"m2", 40.0}}},
        {"C", {{"m1", 10.0}, {"m2", 30.0}, {"m3", 0.0}}},
        {"D", {{"m1", 0.0}, {"m2", 0.0}, {"m3", 5.0}}},
        {"E", {{"m4", 1234.0}}},
    };
    // The look-up is wrapped to record each request, so the test can check how often and in what
    // order the grid reads its data.
    std::vector<std::pair<std::string, std::string>> calls;
    const auto look = lookup(t);
    const auto grid = ref::trend_grid({"A", "B", "C", "D", "E", "F"}, months, labels,
                                      [&](const std::string& u, const std::string& m) {
                                          calls.emplace_back(u, m);
                                          return look(u, m);
                                      });
    // Six units by six months make 36 reads, so every cell is fetched once and the total row must
    // reuse the fetched values. The second call is A with m2: months run inside units. F is asked
    // for too, although the table does not hold it.
    EXPECT_EQ(calls.size(), 36u);
    EXPECT_EQ(calls[1], (std::pair<std::string, std::string>{"A", "m2"}));
    EXPECT_EQ(grid.headers, (Names{"HD", "Jan", "Feb", "Mar", "Apr", "May", "Jun"}));
    ASSERT_EQ(grid.rows.size(), 7u);
    // A's median is 125: only 40 lies more than 62.5 from it.
    EXPECT_EQ(grid.rows[0], (Row{"A", "100", "100", "{{R}}40", "160", "151", "150"}));
    // With two values the median is their mean, 25. Both lie 15 from it, more than the allowed
    // 12.5, so both are marked.
    EXPECT_EQ(grid.rows[1], (Row{"B", "{{R}}10", "{{R}}40", DASH, DASH, DASH, DASH}));
    // 10 and 30 (and 0): median 10; 30 is 20 away, beyond 5; 0 is 10 away.
    EXPECT_EQ(grid.rows[2], (Row{"C", "10", "{{R}}30", "{{R}}0", DASH, DASH, DASH}));
    // D's median is 0, which would make half the median 0 and mark any other value. The 5 stays
    // unmarked, so a zero median marks nothing.
    EXPECT_EQ(grid.rows[3], (Row{"D", "0", "0", "5", DASH, DASH, DASH}));
    // A lone value is its own median and cannot stand out. It also shows the thousands separator.
    EXPECT_EQ(grid.rows[4], (Row{"E", DASH, DASH, DASH, "1,234", DASH, DASH}));
    EXPECT_EQ(grid.rows[5], (Row{"F", DASH, DASH, DASH, DASH, DASH, DASH}));
    // A month no unit recorded prints the dash; recorded zeros still total.
    EXPECT_EQ(grid.rows[6], (Row{"LOWMARCH", "120", "170", "45", "1,394", "151", "150"}));
    // Both outcomes of the total row side by side: D recorded 0 in m1, so the total is 0, while m9
    // holds nothing for it and gives the dash.
    const auto zeros = ref::trend_grid({"D"}, {"m1", "m9"}, {"Jan", "Sep"}, lookup(t));
    EXPECT_EQ(zeros.rows.back(), (Row{"LOWMARCH", "0", DASH}));
}

// Isolates the marking rule on single rows: a value is marked when its distance from the unit's
// own median is more than half that median.
TEST(EpiTrendGrid, TheMedianRule) {
    Lang en("en");
    const Names months = {"a", "b", "c", "d", "e"};
    // Builds a grid of one unit and returns its row, leaving out the total. The month keys double
    // as labels because headers are not checked here.
    const auto one_unit = [&](const std::map<std::string, Value>& m) {
        return ref::trend_grid({"U"}, months, months, lookup({{"U", m}})).rows[0];
    };
    // 100, 100, 40, 160, 151: median 100; 40, 160 and 151 are red.
    EXPECT_EQ(one_unit({{"a", 100.0}, {"b", 100.0}, {"c", 40.0}, {"d", 160.0}, {"e", 151.0}}),
              (Row{"U", "100", "100", "{{R}}40", "{{R}}160", "{{R}}151"}));
    // Exactly half the median away is not marked.
    EXPECT_EQ(one_unit({{"a", 100.0}, {"b", 100.0}, {"c", 50.0}, {"d", 150.0}, {"e", 100.0}}),
              (Row{"U", "100", "100", "50", "150", "100"}));
    EXPECT_EQ(one_unit({{"c", 7.0}}), (Row{"U", DASH, DASH, "7", DASH, DASH}));
    EXPECT_EQ(one_unit({{"a", 10.0}, {"b", 40.0}}), (Row{"U", "{{R}}10", "{{R}}40", DASH, DASH, DASH}));
    EXPECT_EQ(one_unit({{"a", 10.0}, {"b", 30.0}}), (Row{"U", "10", "30", DASH, DASH, DASH}));
}

TEST(EpiTrendGrid, EmptyAndFrench) {
    {
        // The inner block ends the life of this language object before the French one is built.
        Lang en("en");
        const auto grid = ref::trend_grid({}, {"a", "b"}, {"A", "B"}, lookup({}));
        // No unit recorded anything: dashes, never zeros.
        EXPECT_EQ(grid.rows, (std::vector<Row>{{"LOWMARCH", DASH, DASH}}));
    }
    Lang fr("fr");
    const auto grid = ref::trend_grid({"U", "V"}, {"a"}, {"janv."}, lookup({{"U", {{"a", 1000.0}}}, {"V", {{"a", 234.0}}}}));
    // 1000 and 234 add up to 1234, and French groups thousands with a narrow no-break space where
    // English uses a comma.
    EXPECT_EQ(grid.rows.back(), (Row{"LOWMARCH", "1\u202F234"}));
    EXPECT_EQ(grid.headers, (Names{"HD", "janv."}));
}

// Units differ in which figures are absent, zero or fractional, so one grid covers clamping,
// rounding and the dash. Without a basis, promptitude is on-time over expected reports.
TEST(EpiCompletenessGrid, UnitsAndTotals) {
    Lang en("en");
    const auto expected = per_unit({{"A", 12.0}, {"B", 0.0}, {"C", 10.0}, {"D", 100.0}});
    const auto received = per_unit({{"A", 14.0}, {"B", 3.0}, {"C", 7.96}, {"D", 79.6}});
    const auto on_time = per_unit({{"A", 10.0}, {"C", 5.0}});
    const auto grid = ref::completeness_grid({"A", "B", "C", "D"}, expected, received, on_time);
    EXPECT_EQ(grid.headers, (Names{"DISTRICT", "EXPECTED REPORTS", "RECEIVED", "ON TIME", "MISSING REPORTS",
                                   "% COMPLETENESS", "% PROMPTITUDE"}));
    // 14 received of 12 expected gives 117%, uncapped, while the missing count stops at 0 instead
    // of going to -2.
    EXPECT_EQ(grid.rows[0], (Row{"A", "12", "14", "10", "0", "{{G}}117%", "{{Y}}83%"}));
    // Zero expected reports leaves no divisor, so both percentages are dashes, yet the 3 received
    // reports still print and still count in the total.
    EXPECT_EQ(grid.rows[1], (Row{"B", "0", "3", DASH, "0", DASH, DASH}));
    // Fractional counts keep one decimal, so 7.96 prints as 8.0 and 10 - 7.96 as 2.0. Its rate of
    // 79.6% prints as 80% but is {{R}}, because the band is read before rounding.
    EXPECT_EQ(grid.rows[2], (Row{"C", "10", "8.0", "5", "2.0", "{{R}}80%", "{{R}}50%"}));
    EXPECT_EQ(grid.rows[3], (Row{"D", "100", "79.6", DASH, "20.4", "{{R}}80%", DASH}));
    // The total row is worked out from the summed columns, not from the rows' own results. Missing
    // is 122 - 104.56 = 17.4, whereas adding the rows' missing counts would give 22.4, since A's
    // and B's surpluses would then be lost.
    EXPECT_EQ(grid.rows[4], (Row{"LOWMARCH", "122", "104.6", "15", "17.4", "{{Y}}86%", "{{R}}12%"}));

    const auto empty = ref::completeness_grid({}, expected, received, on_time);
    // With no units the sums of expected and received are 0, but on-time is a dash because no unit
    // gave an on-time figure.
    EXPECT_EQ(empty.rows, (std::vector<Row>{{"LOWMARCH", "0", "0", DASH, "0", DASH, DASH}}));
    // A fresh header list per call.
    auto first = ref::completeness_grid({}, expected, received, on_time);
    first.headers[0] = "Facility";
    EXPECT_EQ(ref::completeness_grid({}, expected, received, on_time).headers[0], "DISTRICT");
}

// A basis look-up gives on-time reports their own denominator. The on-time cell then prints both
// numbers, and promptitude divides by the basis instead of by expected reports.
TEST(EpiCompletenessGrid, Basis) {
    Lang en("en");
    const auto expected = per_unit({{"A", 144.0}, {"B", 144.0}, {"C", 10.0}});
    const auto received = per_unit({{"A", 120.0}, {"B", 130.0}, {"C", 10.0}});
    const auto on_time = per_unit({{"A", 70.0}, {"B", 71.0}, {"C", 10.0}});
    const auto basis = per_unit({{"A", 144.0}, {"B", 144.0}, {"D", 12.0}});
    std::vector<std::string> asked_promptitude;
    // Records which units ask for the ready-made promptitude, so that its use as a fallback can be
    // checked.
    const ref::UnitValue promptitude = [&](const std::string& unit) -> Value {
        asked_promptitude.push_back(unit);
        return 99.0;
    };
    const auto grid = ref::completeness_grid({"A", "B", "C", "D"}, expected, received, on_time, promptitude, basis);
    EXPECT_EQ(grid.headers[3], "ON TIME / EXPECTED");
    // Completeness still divides by expected reports (120 / 144 = 83%), while promptitude is 70
    // over the basis of 144, or 49%.
    EXPECT_EQ(grid.rows[0], (Row{"A", "144", "120", "70 / 144", "24", "{{Y}}83%", "{{R}}49%"}));
    // On time with no basis: the dash after the slash, no promptitude.
    EXPECT_EQ(grid.rows[2], (Row{"C", "10", "10", "10 / " + std::string(DASH), "0", "{{G}}100%", DASH}));
    // No on-time figure: the supplied promptitude; its basis still counts.
    EXPECT_EQ(grid.rows[3], (Row{"D", DASH, DASH, DASH, DASH, DASH, "{{G}}99%"}));
    // A and B have a share of their own and C has an on-time count without a basis, so none of
    // them falls back on the supplied promptitude; D does.
    EXPECT_EQ(asked_promptitude, (Names{"D"}));
    // The two timeliness sums run separately. The 151 includes C's 10, though C has no basis, and
    // the 300 includes D's 12, though D has no on-time count. The supplied 99% does not enter the
    // total: 151 / 300 = 50%.
    EXPECT_EQ(grid.rows[4], (Row{"LOWMARCH", "298", "260", "151 / 300", "38", "{{Y}}87%", "{{R}}50%"}));

    // 141 on time over 288: red 49%.
    const auto two = ref::completeness_grid({"A", "B"}, expected, received,
                                            per_unit({{"A", 70.0}, {"B", 71.0}}), nullptr, basis);
    EXPECT_EQ(two.rows.back()[3], "141 / 288");
    EXPECT_EQ(two.rows.back()[6], "{{R}}49%");
    // Nobody on time: both timeliness cells of the total are dashes.
    const auto none = ref::completeness_grid({"A"}, expected, received, per_unit({}), nullptr, basis);
    EXPECT_EQ(none.rows[0][3], DASH);
    EXPECT_EQ(none.rows.back()[3], DASH);
    EXPECT_EQ(none.rows.back()[6], DASH);
}

// With no basis, a supplied promptitude wins over the computed one: the row shows 95% and not 4 /
// 10. The total has no supplied figure and is computed from the sums, which gives 40%.
TEST(EpiCompletenessGrid, PromptitudeSuppliedWithoutBasis) {
    Lang en("en");
    const auto grid = ref::completeness_grid({"A"}, per_unit({{"A", 10.0}}), per_unit({{"A", 10.0}}),
                                             per_unit({{"A", 4.0}}), per_unit({{"A", 95.0}}));
    EXPECT_EQ(grid.rows[0][6], "{{G}}95%");
    EXPECT_EQ(grid.rows[1][6], "{{R}}40%");
}

// A reporting completeness takes one band wherever it is printed: the
// completeness table of a district's documents and deck, the routine
// performance table and the region's tables (formatting::rate_cell), so
// 89 % is yellow in all of them, 90 % green and 79.6 % red.
TEST(EpiCompletenessGrid, OneBandForCompletenessWhereverItIsPrinted) {
    Lang en("en");
    // 89.6 and 79.6 are the telling cases: they print as 90% and 80% but keep the colour of the
    // band below, so rounding before grading would fail here.
    const std::vector<std::pair<double, std::string>> cases{
        {89.0, "{{Y}}89%"}, {90.0, "{{G}}90%"}, {89.6, "{{Y}}90%"}, {80.0, "{{Y}}80%"}, {79.6, "{{R}}80%"},
        {104.0, "{{G}}104%"},
    };
    for (const auto& [rate, cell] : cases) {
        EXPECT_EQ(fmt::rate_cell(rate, 0), cell) << rate;
        // A base of 1000 expected reports turns each rate into counts, so 89.6 becomes 896
        // received. Using the same count for on-time checks the promptitude column with the same
        // band.
        const auto grid = ref::completeness_grid({"A"}, per_unit({{"A", 1000.0}}), per_unit({{"A", rate * 10}}),
                                                 per_unit({{"A", rate * 10}}));
        EXPECT_EQ(grid.rows[0][5], cell) << rate;
        EXPECT_EQ(grid.rows[0][6], cell) << rate;
        EXPECT_EQ(grid.rows[1][5], cell) << rate;
        // The two look-ups return nothing, so the completeness figures are the ones under test.
        // They arrive ready-made: A's rate through the per-unit look-up and another as the last
        // argument.
        const auto routine = ref::routine_performance_grid(
            {"A"}, [](const std::string&, const std::string&) -> Value { return std::nullopt; },
            [](const std::string&, const std::string&) -> Value { return std::nullopt; },
            per_unit({{"A", rate}}), rate);
        EXPECT_EQ(routine.rows[1][1], cell) << rate;
        EXPECT_EQ(routine.rows[2][1], cell) << rate;
    }
    // The monthly reporting grid of a district's section 4.1.1 takes it too.
    const auto monthly = ref::variable_completeness_grid(
        {"A"}, {"m1"}, {"Jan"}, [](const std::string&, const std::string&) { return 89.0; },
        [](const std::string&, const std::string&) { return 100.0; }, fmt::rate_cell);
    EXPECT_EQ(monthly.rows[0][1], "{{Y}}89%");
}

// Each cell is the filled count over the total count for a unit and month. A total of 0 gives the
// dash (A in m3), while 0 filled of 1 is a true 0% (B in m3).
TEST(EpiVariableCompleteness, PooledShares) {
    Lang en("en");
    const std::map<std::string, std::map<std::string, std::pair<double, double>>> counts = {
        {"A", {{"m1", {9, 10}}, {"m2", {3, 4}}, {"m3", {0, 0}}}},
        {"B", {{"m1", {1, 2}}, {"m2", {4, 4}}, {"m3", {0, 1}}}},
    };
    const auto part = [&](bool filled) {
        // The flag is captured by value because it is a parameter that is gone once part returns;
        // the table outlives the look-ups, so a reference is enough. at() throws for a unit or
        // month outside the table, so an unexpected request fails the test.
        return [&counts, filled](const std::string& u, const std::string& m) {
            const auto& p = counts.at(u).at(m);
            return filled ? p.first : p.second;
        };
    };
    const auto grid = ref::variable_completeness_grid({"A", "B"}, {"m1", "m2", "m3"}, {"Jan", "Feb", "Mar"},
                                                      part(true), part(false));
    EXPECT_EQ(grid.headers, (Names{"HD", "Jan", "Feb", "Mar"}));
    EXPECT_EQ(grid.rows[0], (Row{"A", "{{G}}90%", "{{Y}}75%", DASH}));
    EXPECT_EQ(grid.rows[1], (Row{"B", "{{Y}}50%", "{{G}}100%", "{{R}}0%"}));
    // 10 of 12, not the average of 90 and 50.
    EXPECT_EQ(grid.rows[2], (Row{"LOWMARCH", "{{G}}83%", "{{G}}88%", "{{R}}0%"}));
    // With no months the rows shrink to their labels, and the total row is still there.
    const auto no_months = ref::variable_completeness_grid({"A"}, {}, {}, part(true), part(false));
    EXPECT_EQ(no_months.headers, (Names{"HD"}));
    EXPECT_EQ(no_months.rows, (std::vector<Row>{{"A"}, {"LOWMARCH"}}));
}

namespace {

// Turns a nested table of unit, activity and field into the look-up that the session and talk
// grids take. The table is copied into the closure because callers pass a temporary.
ref::ActivityOf activities(const std::map<std::string, std::map<std::string, std::map<std::string, double>>>& t) {
    return [t](const std::string& unit, const std::string& key) {
        // An unknown unit or activity yields an empty map, so the grids see absent fields and not
        // zeros.
        corvane::base::OrderedMap<double> out;
        if (const auto u = t.find(unit); u != t.end())
            if (const auto k = u->second.find(key); k != u->second.end())
                for (const auto& [f, v] : k->second) out.set(f, v);
        return out;
    };
}

}  // namespace

TEST(EpiSessionsGrid, RatesAndTotals) {
    Lang en("en");
    const auto look = activities({
        {"A", {{"sessions_fixed", {{"planned", 10}, {"done", 12}}}, {"sessions_outreach", {{"planned", 10}, {"done", 9}}}}},
        {"B", {{"sessions_fixed", {{"planned", 0}, {"done", 3}}}, {"sessions_outreach", {{"planned", 10}, {"done", 8}}}}},
        {"C", {{"sessions_fixed", {{"planned", 10}, {"done", 7}}}}},
        {"E", {}},
    });
    const auto grid = ref::sessions_grid({"A", "B", "C", "E"}, look);
    EXPECT_EQ(grid.headers, (Names{"District", "Fixed planned", "Fixed held", "Fixed rate", "Outreach planned",
                                   "Outreach held", "Outreach rate"}));
    EXPECT_EQ(grid.rows[0], (Row{"A", "10", "12", "{{G}}120.0%", "10", "9", "{{G}}90.0%"}));
    // Three sessions held with none planned have no rate, but the 3 is printed and counted.
    EXPECT_EQ(grid.rows[1], (Row{"B", "0", "3", DASH, "10", "8", "{{Y}}80.0%"}));
    EXPECT_EQ(grid.rows[2], (Row{"C", "10", "7", "{{R}}70.0%", DASH, DASH, DASH}));
    EXPECT_EQ(grid.rows[3], (Row{"E", DASH, DASH, DASH, DASH, DASH, DASH}));
    // The rates come from the sums: fixed is 12 + 3 + 7 = 22 held over 20 planned, 110%. B's
    // unplanned sessions raise the numerator alone.
    EXPECT_EQ(grid.rows[4], (Row{"LOWMARCH", "20", "22", "{{G}}110.0%", "20", "17", "{{Y}}85.0%"}));
    // Session totals start from 0, so an empty district list, or one with no data, prints zeros.
    // The trend total prints dashes in the same situation.
    EXPECT_EQ(ref::sessions_grid({}, look).rows, (std::vector<Row>{{"LOWMARCH", "0", "0", DASH, "0", "0", DASH}}));
    EXPECT_EQ(ref::sessions_grid({"E"}, look).rows.back(), (Row{"LOWMARCH", "0", "0", DASH, "0", "0", DASH}));
}

// A talk count reads done first. When done is 0 it gives way to total, so B shows 5 fixed talks;
// with no total either, as in B's outreach, the cell is a dash.
TEST(EpiTalksGrid, TalkCounts) {
    Lang en("en");
    const auto look = activities({
        {"A", {{"talks_fixed", {{"done", 4}, {"reached", 120}}}}},
        {"B", {{"talks_fixed", {{"done", 0}, {"total", 5}, {"reached", 30}}}, {"talks_outreach", {{"done", 0}}}}},
        {"C", {{"talks_fixed", {{"done", 2.5}}}, {"talks_outreach", {{"done", 3}, {"reached", 1000}}}}},
    });
    const auto grid = ref::talks_grid({"A", "B", "C", "E"}, look);
    EXPECT_EQ(grid.headers, (Names{"District", "Talks in fixed sessions", "People sensitised (fixed)",
                                   "Talks in outreach", "People sensitised (outreach)", "Total talks"}));
    EXPECT_EQ(grid.rows[0], (Row{"A", "4", "120", DASH, DASH, "4"}));
    EXPECT_EQ(grid.rows[1], (Row{"B", "5", "30", DASH, DASH, "5"}));
    EXPECT_EQ(grid.rows[2], (Row{"C", "2.5", DASH, "3", "1,000", "5.5"}));
    EXPECT_EQ(grid.rows[3], (Row{"E", DASH, DASH, DASH, DASH, DASH}));
    // Fixed talks add up to 4 + 5 + 2.5 = 11.5, using B's substituted 5, and with the 3 outreach
    // talks make 14.5.
    EXPECT_EQ(grid.rows[4], (Row{"LOWMARCH", "11.5", "150", "3", "1,000", "14.5"}));
    EXPECT_EQ(ref::talks_grid({}, look).rows, (std::vector<Row>{{"LOWMARCH", "0", "0", "0", "0", "0"}}));
}

// Each antigen column divides doses by its own target field, so an area can have a rate in one
// column and a dash in another. BCG uses live_births and Penta1 surviving_infants: North has 45 /
// 50 = 90% and 110 / 100 = 110%.
TEST(EpiDistrictCoverageGrid, CellsAndTotals) {
    Lang en("en");
    const auto doses = lookup({
        {"North", {{"BCG", 45.0}, {"Penta1", 110.0}, {"HepB0", 30.0}, {"MR2", 10.0}}},
        {"South", {{"BCG", 80.0}, {"Penta1", 79.0}, {"HepB0", 20.0}}},
        {"West", {{"BCG", 49.0}, {"Penta1", 5.0}}},
    });
    // Keeps the name of each target field requested, to check which denominators are read and how
    // often.
    std::vector<std::string> fields;
    const auto targets = lookup({
        {"North", {{"live_births", 50.0}, {"surviving_infants", 100.0}}},
        {"South", {{"live_births", 100.0}, {"surviving_infants", 100.0}}},
        {"West", {{"live_births", 100.0}}},
    });
    const auto grid = ref::district_coverage_grid({"North", "South", "West"}, doses,
                                                  [&](const std::string& u, const std::string& f) {
                                                      fields.push_back(f);
                                                      return targets(u, f);
                                                  },
                                                  "DUNOR");
    ASSERT_EQ(grid.headers.size(), 18u);
    EXPECT_EQ(grid.headers[0], "HAs");
    EXPECT_EQ(grid.headers[11], "OPV 3");
    EXPECT_EQ(grid.headers[17], "Hep B 0");
    // The first row holds the objectives, so area rows start at index 1. Its last cell is blank
    // because HepB0 has no objective.
    EXPECT_EQ(grid.rows[0], (Row{"", "90", "90", "90", "90", "90", "90", "90", "90", "90", "90", "90", "90", "90", "90",
                                 "90", "90", ""}));
    EXPECT_EQ(grid.rows[1][1], "{{G}}90.0%");
    EXPECT_EQ(grid.rows[1][3], "{{B}}110.0%");
    EXPECT_EQ(grid.rows[1][16], DASH);  // MR2 has no children_12_23m here
    EXPECT_EQ(grid.rows[1][17], DASH);  // HepB0 has no denominator
    EXPECT_EQ(grid.rows[2][1], "{{G}}80.0%");
    EXPECT_EQ(grid.rows[2][3], "{{Y}}79.0%");
    EXPECT_EQ(grid.rows[3][1], "{{R}}49.0%");
    // West's Penta 1 doses count though it has no denominator.
    EXPECT_EQ(grid.rows[3][3], DASH);
    EXPECT_EQ(grid.rows[4][0], "DUNOR");
    EXPECT_EQ(grid.rows[4][1], "{{Y}}69.6%");  // 174 over 250
    // West's 5 doses are in the 194 while its absent target adds nothing to the 200, so the
    // district rate can exceed what its fully reported areas would give.
    EXPECT_EQ(grid.rows[4][3], "{{G}}97.0%");  // 194 over 200
    EXPECT_EQ(grid.rows[4][2], DASH);          // no unit reported OPV0
    EXPECT_EQ(grid.rows[4][17], DASH);
    // Counts over three areas: one children_12_23m request and two live_births requests per area.
    // MR2's target is asked for even where an area has no MR2 doses.
    EXPECT_EQ(std::count(fields.begin(), fields.end(), "children_12_23m"), 3);
    EXPECT_EQ(std::count(fields.begin(), fields.end(), "live_births"), 6);

    const auto empty = ref::district_coverage_grid({}, doses, targets, "DUNOR");
    // With no areas the objectives row and the district row remain.
    ASSERT_EQ(empty.rows.size(), 2u);
    EXPECT_EQ(empty.rows[1], (Row{"DUNOR", DASH, DASH, DASH, DASH, DASH, DASH, DASH, DASH, DASH, DASH, DASH, DASH,
                                  DASH, DASH, DASH, DASH, DASH}));
    auto edited = ref::district_coverage_grid({}, doses, targets, "DUNOR");
    edited.headers[0] = "Aire";
    EXPECT_EQ(ref::district_coverage_grid({}, doses, targets, "DUNOR").headers[0], "HAs");
}

// The district row of the area grid is the district's own coverage: its
// target (150), not its areas' targets added (200).
TEST(EpiDistrictCoverageGrid, TheDistrictRowReadsTheDistrictsTarget) {
    Lang en("en");
    const auto doses = lookup({{"North", {{"Penta1", 60.0}}}, {"South", {{"Penta1", 60.0}}}});
    const auto targets = lookup({{"North", {{"surviving_infants", 100.0}}}, {"South", {{"surviving_infants", 100.0}}}});
    // The first function gives the district's doses by antigen, the second its target by field.
    // Where either returns nothing the district cell is a dash.
    const ref::ScopeTotal district{[](const std::string& antigen) -> Value {
                                       return antigen == "Penta1" ? Value(120.0) : std::nullopt;
                                   },
                                   [](const std::string& field) -> Value {
                                       return field == "surviving_infants" ? Value(150.0) : std::nullopt;
                                   }};
    // Without the scope total the row adds up its areas, 120 / 200 = 60%; passing it gives 120 /
    // 150 = 80% and a different colour. Area rows keep their own figures in both cases.
    EXPECT_EQ(ref::district_coverage_grid({"North", "South"}, doses, targets, "DUNOR").rows.back()[3], "{{Y}}60.0%");
    const auto grid = ref::district_coverage_grid({"North", "South"}, doses, targets, "DUNOR", &district);
    EXPECT_EQ(grid.rows.back()[0], "DUNOR");
    EXPECT_EQ(grid.rows.back()[3], "{{G}}80.0%");
    EXPECT_EQ(grid.rows.back()[1], DASH);  // no birth target for the district
    EXPECT_EQ(grid.rows[1][3], "{{Y}}60.0%");
}

// Both grids share the same dose and target columns. The report prints rates with one decimal; the
// deck prints whole percentages and adds the dropout between the first and fourth dose.
TEST(EpiMalariaGrids, ReportAndDeck) {
    Lang en("en");
    const auto doses = lookup({
        {"North", {{"RTSS1", 45.0}, {"RTSS2", 40.0}, {"RTSS3", 35.0}, {"RTSS4", 30.0}}},
        {"South", {{"RTSS1", 120.0}, {"RTSS4", 90.0}}},
        {"East", {{"RTSS1", 100.0}, {"RTSS4", 104.0}}},
        {"West", {{"RTSS1", 0.0}}},
    });
    // South's fractional target shows that rounding is for display alone: it prints as 100 but is
    // divided by as 100.4. West has no target, so it gets no rates even though it recorded 0 first
    // doses.
    const auto yearly = per_unit({{"North", 50.0}, {"South", 100.4}, {"East", 100.0}});
    const auto report = ref::district_malaria_grid({"North", "South", "East", "West"}, doses, yearly, "DUNOR HD");
    EXPECT_EQ(report.headers, (Names{"HEALTH AREA", "YEARLY TARGET", "VAP1", "VAP2", "VAP3", "VAP4", "VAP1 %",
                                     "VAP2 %", "VAP3 %", "VAP4 %"}));
    EXPECT_EQ(report.rows[0], (Row{"North", "50", "45", "40", "35", "30", "{{G}}90.0%", "{{G}}80.0%", "{{Y}}70.0%",
                                   "{{Y}}60.0%"}));
    EXPECT_EQ(report.rows[1][1], "100");
    EXPECT_EQ(report.rows[1][3], DASH);
    EXPECT_EQ(report.rows[3], (Row{"West", DASH, "0", DASH, DASH, DASH, DASH, DASH, DASH, DASH}));
    // The summed target is 250.4, printed as 250. 265 / 250.4 gives 105.8%, where dividing by the
    // printed 250 would give 106.0%. VAP2 and VAP3 keep the full target although only North
    // reported them.
    EXPECT_EQ(report.rows[4], (Row{"DUNOR HD", "250", "265", "40", "35", "224", "{{B}}105.8%", "{{R}}16.0%",
                                   "{{R}}14.0%", "{{G}}89.5%"}));

    const auto deck = ref::malaria_deck_grid({"North", "South", "East", "West"}, doses, yearly, "LOWMARCH");
    EXPECT_EQ(deck.headers.size(), 11u);
    EXPECT_EQ(deck.headers[10], "DOR VAP1-VAP4");
    // Dropout is (45 - 30) / 45 = 33%. South loses 30 of 120, or 25%; East rises from 100 to 104
    // and is sent for validation; West's first dose is 0, so it has no rate.
    EXPECT_EQ(deck.rows[0], (Row{"North", "50", "45", "40", "35", "30", "{{G}}90%", "{{G}}80%", "{{Y}}70%", "{{Y}}60%",
                                 "{{R}}33%"}));
    EXPECT_EQ(deck.rows[1].back(), "{{R}}25%");
    EXPECT_EQ(deck.rows[2].back(), "{{R}}To validate");
    EXPECT_EQ(deck.rows[3].back(), DASH);
    EXPECT_EQ(deck.rows[4].back(), "{{R}}15%");  // 265 first, 224 fourth

    const auto empty = ref::district_malaria_grid({}, doses, yearly, "DUNOR HD");
    // Unlike the session totals, the malaria total of no areas is dashes throughout, target
    // included.
    EXPECT_EQ(empty.rows, (std::vector<Row>{{"DUNOR HD", DASH, DASH, DASH, DASH, DASH, DASH, DASH, DASH, DASH}}));
    EXPECT_EQ(ref::malaria_deck_grid({}, doses, yearly, "LOWMARCH").rows[0].size(), 11u);
    Lang fr("fr");
    EXPECT_EQ(ref::district_malaria_grid({"North"}, doses, yearly, "DUNOR HD").rows[0][6], "{{G}}90,0\u202F%");
}

// Guards against grids that share a header list or row storage between calls: a caller that edits
// its copy must not change what the next caller receives.
TEST(EpiReferenceGrids, FreshHeadersOnEveryCall) {
    const auto none = activities({});
    // Edits the header and the last row's label of one grid, then builds again and compares. The
    // builders capture by reference, which works because they run before check returns.
    const auto check = [](const std::function<ref::Grid()>& build) {
        auto first = build();
        const std::string header = first.headers[0];
        first.headers[0] = "Facility";
        first.rows.back()[0] = "DUNOR";
        const auto second = build();
        EXPECT_EQ(second.headers[0], header);
        // The malaria grid takes its total label from the caller, while the others use the fixed
        // one. The header tells the two cases apart.
        EXPECT_EQ(second.rows.back()[0], header == "HEALTH AREA" ? "DUNOR HD" : "LOWMARCH");
    };
    check([&] { return ref::sessions_grid({"A"}, none); });
    check([&] { return ref::talks_grid({"A"}, none); });
    check([&] { return ref::trend_grid({"A"}, {"m"}, {"M"}, lookup({})); });
    check([&] {
        return ref::variable_completeness_grid({"A"}, {"m"}, {"M"}, [](const std::string&, const std::string&) { return 1.0; },
                                               [](const std::string&, const std::string&) { return 1.0; });
    });
    check([&] { return ref::district_malaria_grid({"A"}, lookup({}), per_unit({}), "DUNOR HD"); });
}
