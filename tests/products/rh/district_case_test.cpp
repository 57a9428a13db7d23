// One district of four facilities over a quarter, through every step the
// review takes: a silent register, a zero-only facility, one with hard
// flags and a clean one.
#include <gtest/gtest.h>

#include "rh_fixture.hpp"

using namespace rh_test;

namespace {

constexpr double B = rh::BLANK;
// Serves as the review months and as the reporting window. Its order also pairs each month with
// the entries of the quarter and reports lists in facility().
const std::vector<std::string> QUARTER = {"202604", "202605", "202606"};

// Starts with nothing mapped and then opens ten lines, so that just the checks C1, C2, C5, M1 and
// M2 exist. Opening another line here can add checks and shift the scores, shares and ranks worked
// out below.
Rules district_rules() {
    std::set<std::string, std::less<>> unmapped;
    // Walks the enumeration by index up to VAR_COUNT, so a variable added later starts unmapped
    // and leaves this case as it is.
    for (std::size_t k = 0; k < rh::VAR_COUNT; ++k) unmapped.insert(std::string(rh::var_name(static_cast<rh::Var>(k))));
    for (auto m : METHODS) unmapped.insert(m);
    for (auto name : {"ANC1", "ANC4", "LLIN_DISTRIBUTED", "DELIVERIES_HF", "CAESAREAN", "LIVE_BIRTHS",
                      "STILLBIRTH_FRESH", "STILLBIRTH_MACERATED", "STILLBIRTHS_ALL", "NEONATAL_DEATHS_EARLY"}) {
        unmapped.erase(name);
    }
    // The four required lines are all among the ten opened above; they alone decide completeness,
    // so blank LLIN or stillbirth lines cost nothing there.
    return make_rules({.required = {"ANC1", "ANC4", "DELIVERIES_HF", "LIVE_BIRTHS"}, .unmapped = unmapped});
}

// Pads the month to two digits, 2025 and 4 giving 202504, so that keys have one width and their
// text order is the calendar order.
std::string month_key(int year, int month) {
    return std::to_string(year) + (month < 10 ? "0" : "") + std::to_string(month);
}

// What one facility brings to the steps of the review. The months and rates are keyed by the same
// QUARTER strings, while history is kept apart because it serves as the baseline for outliers and
// as the first half of the silent window.
struct Facility {
    std::string name;
    bool surgery;
    engine::MonthValues months;   // the quarter
    engine::MonthValues history;  // the twelve months before
    engine::RateMap rates;
};

using Figures = std::vector<std::pair<std::string_view, double>>;
// Begins with every line blank and sets those listed, so a listed 0 is a reported figure and an
// unlisted line is a missing one. An empty list makes a month in which nothing was reported.
Values of(const Rules& rules, const Figures& f) {
    Values v = rules.values();
    for (auto [k, x] : f) v.set(k, x);
    return v;
}

// Repeats a single month twelve times as history, which makes the baseline of each line a
// constant. The quarter and reports lists must each hold an entry for every month of QUARTER,
// since they are read by its index.
Facility facility(const Rules& rules, std::string name, bool surgery, const Figures& history_month,
                  std::vector<Figures> quarter, std::vector<engine::ReportCounts> reports) {
    Facility f{std::move(name), surgery, {}, {}, {}};
    for (int i = 0; i < 12; ++i) {
        int m = 4 + i;  // 202504 .. 202603
        // m runs from 4 to 15; above 12 it rolls into the next year, so 12 gives 202512, 13 gives
        // 202601 and 15 gives 202603.
        f.history.emplace(month_key(m > 12 ? 2026 : 2025, m > 12 ? m - 12 : m), of(rules, history_month));
    }
    for (std::size_t i = 0; i < QUARTER.size(); ++i) {
        f.months.emplace(QUARTER[i], of(rules, quarter[i]));
        f.rates[QUARTER[i]] = reports[i];
    }
    return f;
}

}  // namespace

TEST(RhDistrictCase, FourFacilitiesThroughEveryStep) {
    Rules rules = district_rules();
    // 45 deliveries a month and zeros on the death lines: enough volume for the silent check to
    // apply, and a steady history with no outlier.
    const Figures alpha_month = {{"ANC1", 30}, {"ANC4", 20}, {"LLIN_DISTRIBUTED", 30}, {"DELIVERIES_HF", 45},
                                 {"CAESAREAN", 5}, {"LIVE_BIRTHS", 45}, {"STILLBIRTH_FRESH", 0},
                                 {"STILLBIRTH_MACERATED", 0}, {"STILLBIRTHS_ALL", 0}, {"NEONATAL_DEATHS_EARLY", 0}};
    // Just the four required lines, all 0. The LLIN, caesarean and death lines stay blank, which
    // is why C2 and M2 can't be assessed later.
    const Figures bree_month = {{"ANC1", 0}, {"ANC4", 0}, {"DELIVERIES_HF", 0}, {"LIVE_BIRTHS", 0}};
    const Figures cobb_history = {{"ANC1", 10}, {"ANC4", 5}, {"LLIN_DISTRIBUTED", 10}, {"DELIVERIES_HF", 5},
                                  {"CAESAREAN", 0}, {"LIVE_BIRTHS", 5}};
    // Built to flag five checks at once: ANC4 14 and LLINs 12 against ANC1 10, 6 caesareans for 5
    // deliveries, 4 births for 5 deliveries, and 5 early deaths for 4 live births.
    const Figures cobb_april = {{"ANC1", 10}, {"ANC4", 14}, {"LLIN_DISTRIBUTED", 12}, {"DELIVERIES_HF", 5},
                                {"CAESAREAN", 6}, {"LIVE_BIRTHS", 4}, {"STILLBIRTH_FRESH", 0},
                                {"STILLBIRTH_MACERATED", 0}, {"NEONATAL_DEATHS_EARLY", 5}};
    const Figures cobb_may = {{"ANC1", 10}, {"ANC4", 5}, {"LLIN_DISTRIBUTED", 10}, {"DELIVERIES_HF", 5},
                              {"CAESAREAN", 0}, {"LIVE_BIRTHS", 5}, {"STILLBIRTH_FRESH", 0},
                              {"STILLBIRTH_MACERATED", 0}, {"NEONATAL_DEATHS_EARLY", 0}};
    // 8 live births and 1 stillbirth account for the 9 deliveries, so M1 passes; leaving the
    // stillbirth out would make births fall short.
    const Figures dale_month = {{"ANC1", 20}, {"ANC4", 10}, {"LLIN_DISTRIBUTED", 20}, {"DELIVERIES_HF", 9},
                                {"CAESAREAN", 0}, {"LIVE_BIRTHS", 8}, {"STILLBIRTH_FRESH", 0},
                                {"STILLBIRTH_MACERATED", 1}, {"STILLBIRTHS_ALL", 1}, {"NEONATAL_DEATHS_EARLY", 0}};
    // The counts are expected, received and on time for a month.
    const engine::ReportCounts full{3, 3, 3}, late{3, 3, 0}, none{3, 0, 0};
    // The order matters: results and rows are read by position below. Bree's empty history becomes
    // twelve blank months, and Cobb's empty third month goes with a month in which no report
    // arrived.
    std::vector<Facility> district = {
        facility(rules, "Alpha District Hospital", true, alpha_month, {alpha_month, alpha_month, alpha_month},
                 {full, full, full}),
        facility(rules, "Bree Health Centre", false, {}, {bree_month, bree_month, bree_month}, {late, late, late}),
        facility(rules, "Cobb Health Centre", false, cobb_history, {cobb_april, cobb_may, {}}, {full, full, none}),
        facility(rules, "Dale Health Centre", false, dale_month, {dale_month, dale_month, dale_month},
                 {full, full, full}),
    };

    std::vector<engine::UnitResult> results;
    std::vector<engine::QualityRank> rows;
    for (const auto& f : district) {
        auto result = engine::evaluate_unit(f.name, f.months, rules, f.surgery);
        auto found = engine::outliers(f.name, f.months, f.history, rules);
        auto tested = engine::outliers_tested(f.months, f.history, rules);
        auto rep = engine::reporting(f.rates, QUARTER, QUARTER);
        // Silent window: the six months ending with June.
        std::vector<Values> window;
        // January to March come from the history and April to June from the quarter, so the
        // history has to reach 202603.
        for (const auto& key : {"202601", "202602", "202603"}) window.push_back(f.history.at(key));
        for (const auto& [key, v] : f.months) window.push_back(v);
        auto [flag, deliveries] = engine::silent(window, rules);
        // Stays empty where there are too few deliveries to judge, so that the ranking can leave
        // the silent part out instead of counting it as passed.
        std::optional<bool> silent_flag;
        if (engine::silent_applies(deliveries, rules)) silent_flag = flag;
        // The ranking row reads the result before the next line moves it away; the two can't be
        // swapped.
        rows.push_back(engine::quality_rank(result, rep, static_cast<long long>(found.size()), tested, silent_flag));
        results.push_back(std::move(result));

        if (f.name.starts_with("Alpha")) {
            EXPECT_TRUE(found.empty());
            // Four figures are tested in each of three months. Cobb's blank June brings its count
            // down to 8.
            EXPECT_EQ(tested, 12);
            // Six months of 45 deliveries.
            EXPECT_EQ(deliveries, 270.0);
            EXPECT_EQ(silent_flag, true);
        } else if (f.name.starts_with("Bree")) {
            // A blank history offers nothing to compare with, so none of Bree's zeros is tested.
            EXPECT_EQ(tested, 0);
            EXPECT_EQ(silent_flag, std::nullopt);
            EXPECT_EQ(rep->on_time, 0);
            EXPECT_EQ(rep->status.at("202605"), engine::LATE);
        } else if (f.name.starts_with("Cobb")) {
            // Stops the test if the list is not of length one, since the next line reads its first
            // element. ANC4 at 14 stands out against a steady 5, while LLINs at 12 against 10 do
            // not.
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0], (engine::Outlier{"Cobb Health Centre", "ANC4", "202604", 14, 5, std::nullopt, "outlier"}));
            EXPECT_EQ(tested, 8);
            // The window holds 25 deliveries, 15 from the history and 10 from April and May.
            EXPECT_EQ(silent_flag, std::nullopt);
            EXPECT_EQ(rep->received, 6);
            EXPECT_EQ(rep->status.at("202606"), engine::NOT_SUBMITTED);
            // 6 reports of 9 expected.
            EXPECT_EQ(rep->rate, 200.0 / 3);
        } else {
            EXPECT_TRUE(found.empty());
            EXPECT_EQ(tested, 12);
            EXPECT_EQ(silent_flag, std::nullopt);
        }
    }

    // The silent register: every check passes, a full score.
    const auto& alpha = results[0];
    EXPECT_EQ(alpha.status, engine::REPORTED);
    // A check whose lines are not mapped has no entry at all, which differs from one that could
    // not be assessed.
    EXPECT_EQ(alpha.checks.ids(), (std::vector<std::string_view>{"C1", "C2", "C5", "M1", "M2"}));
    for (auto e : alpha.checks) {
        EXPECT_EQ(e.value, (engine::PeriodCheck{Status::OK, "", {}, 0, 3, std::nullopt})) << e.id;
    }
    EXPECT_EQ(alpha.score, 100.0);
    EXPECT_EQ(alpha.dq_class, engine::GREEN);
    EXPECT_EQ(alpha.completeness_pct, 100.0);
    EXPECT_EQ(alpha.totals.get("DELIVERIES_HF"), 135.0);
    // 60 of 90 ANC4 visits; P6 below is 15 caesareans over 135 deliveries, and P4 is missing
    // because AMTSL has no register line.
    EXPECT_DOUBLE_EQ(*alpha.performance.at("P1"), 200.0 / 3);
    EXPECT_EQ(alpha.performance.at("P2"), 100.0);
    EXPECT_DOUBLE_EQ(*alpha.performance.at("P6"), 1500.0 / 135);
    EXPECT_FALSE(alpha.performance.at("P4"));
    EXPECT_EQ(alpha.bands.at("P6"), engine::GREEN);
    EXPECT_EQ(alpha.bands.at("P1"), engine::YELLOW);
    // P1 66.67, P2 100 and the caesarean part 100: 88.9.
    EXPECT_EQ(alpha.performance_score, 88.9);
    EXPECT_EQ(alpha.performance_class, engine::GREEN);
    EXPECT_FALSE(alpha.mpdsr.at("maternal_deaths"));
    EXPECT_EQ(alpha.mpdsr.at("perinatal_deaths"), 0.0);
    EXPECT_FALSE(alpha.mpdsr.at("component"));
    EXPECT_FALSE(engine::reported_death(alpha.totals, alpha.mpdsr));

    // Zero only: no score, C1 judged on the zero totals, the rest not assessable.
    const auto& bree = results[1];
    EXPECT_EQ(bree.status, engine::ZERO_ONLY);
    EXPECT_FALSE(bree.score);
    EXPECT_EQ(bree.dq_class, engine::GREY);
    EXPECT_FALSE(bree.performance_score);
    // Zeros are answers, so completeness is full although the facility gets no score.
    EXPECT_EQ(bree.completeness_pct, 100.0);
    EXPECT_EQ(bree.checks.at("C1"), (engine::PeriodCheck{Status::OK, "", {}, 0, 3, std::nullopt}));
    EXPECT_EQ(bree.checks.at("C2"), (engine::PeriodCheck{Status::NAS, "missing", {}, 0, 3, "202604"}));
    EXPECT_EQ(bree.checks.at("M2"), (engine::PeriodCheck{Status::NAS, "missing", {}, 0, 3, "202604"}));
    EXPECT_FALSE(engine::sent_nothing(bree.totals, bree.status));

    // Hard flags: April flags five checks, the quarter keeps two.
    const auto& cobb = results[2];
    // 20 points for completeness plus 8: each of five checks carries 16, the soft C1 keeps half
    // and the four hard flags keep none.
    EXPECT_EQ(cobb.monthly.at("202604").score, 28.0);
    EXPECT_EQ(cobb.monthly.at("202604").dq_class, engine::RED);
    EXPECT_EQ(cobb.monthly.at("202605").score, 100.0);
    EXPECT_EQ(cobb.monthly.at("202606").status, engine::NO_DATA);
    EXPECT_EQ(cobb.checks.at("C1"), (engine::PeriodCheck{Status::OK, "", {}, 1, 3, std::nullopt}));
    // The quarter is judged on its totals: LLINs are 22 against 20 ANC1, an excess of 2, and
    // births 9 against 10 deliveries. ANC4 at 19 of 20, 6 caesareans of 10 and 5 deaths of 9 live
    // births all pass, though April's flag still counts in months_flagged.
    EXPECT_EQ(cobb.checks.at("C2"), (engine::PeriodCheck{Status::HARD, "llin_gt_anc1", {2}, 1, 3, std::nullopt}));
    EXPECT_EQ(cobb.checks.at("C5"), (engine::PeriodCheck{Status::OK, "", {}, 1, 3, std::nullopt}));
    EXPECT_EQ(cobb.checks.at("M1"), (engine::PeriodCheck{Status::HARD, "births_lt_deliveries", {9, 10}, 1, 3, std::nullopt}));
    EXPECT_EQ(cobb.checks.at("M2"), (engine::PeriodCheck{Status::OK, "", {}, 1, 3, std::nullopt}));
    EXPECT_EQ(cobb.hard_flags(), (std::vector<std::string_view>{"C2", "M1"}));
    // Three of five checks pass, 48 points, plus the full 20 for completeness, because the score
    // takes the reported months only. The percentage below spreads over all three months and shows
    // June's gap.
    EXPECT_EQ(cobb.score, 68.0);
    EXPECT_EQ(cobb.dq_class, engine::YELLOW);
    EXPECT_DOUBLE_EQ(cobb.completeness_pct, 200.0 / 3);
    EXPECT_EQ(cobb.missing_months.at("ANC1"), 1);
    EXPECT_TRUE(engine::reported_death(cobb.totals, cobb.mpdsr));

    const auto& dale = results[3];
    EXPECT_EQ(dale.score, 100.0);
    EXPECT_EQ(dale.checks.at("M1").status, Status::OK);

    // The district row.
    auto row = engine::evaluate_district("Dunor", results, rules);
    // The mean of the scored facilities, (100 + 68 + 100) / 3 = 89.33. Bree has no score and is
    // left out instead of counting as 0, and it doesn't count as reporting either, hence 3 of 4
    // below.
    EXPECT_EQ(row.score, 89.3);
    EXPECT_EQ(row.dq_class, engine::GREEN);
    std::vector<std::pair<std::string, int>> classes(row.classes.begin(), row.classes.end());
    EXPECT_EQ(classes, (std::vector<std::pair<std::string, int>>{{"green", 2}, {"yellow", 1}, {"red", 0}, {"grey", 1}}));
    EXPECT_EQ(row.pct_reporting, 75.0);
    // Flagged, assessed and share. Bree's zeros do assess C1, so four facilities count there, but
    // not C2 or M2, where three do.
    EXPECT_EQ(row.checks.at("C1"), (engine::CheckShare{0, 4, 0.0}));
    EXPECT_EQ(row.checks.at("C2").flagged, 1);
    EXPECT_EQ(row.checks.at("C2").assessed, 3);
    EXPECT_DOUBLE_EQ(*row.checks.at("C2").share, 100.0 / 3);
    EXPECT_EQ(row.checks.at("M2"), (engine::CheckShare{0, 3, 0.0}));
    EXPECT_EQ(row.checks.ids().size(), 5u);
    EXPECT_EQ(row.totals.get("DELIVERIES_HF"), 135.0 + 0 + 10 + 27);
    EXPECT_EQ(row.bands.at("P6"), engine::GREEN);  // 11 / 172
    EXPECT_EQ(row.facilities.size(), 4u);

    // Ranking rows, the district row and the order.
    EXPECT_EQ(rows[0].overall(), 500.0 / 6);
    EXPECT_EQ(rows[0].deaths_recorded(), 0.0);
    EXPECT_EQ(rows[1].overall(), 75.0);
    EXPECT_EQ(rows[1].on_time_pct(), 0.0);
    EXPECT_EQ(rows[2].coherence_pct(), 60.0);
    EXPECT_EQ(rows[2].outlier_free(), 87.5);
    EXPECT_DOUBLE_EQ(*rows[2].overall(), 69.5);
    EXPECT_EQ(rows[3].overall(), 100.0);

    // Adds up counts rather than averaging percentages: coherence is 5 + 1 + 3 + 5 points over 5 +
    // 1 + 5 + 5 checks, and outlier-free is 31 of 32 tested figures. Only Alpha enters silent_n.
    auto sum = engine::combine_ranks("Dunor", rows);
    EXPECT_EQ(sum.expected, 36);
    EXPECT_EQ(sum.received, 33);
    EXPECT_EQ(sum.on_time, 24);
    EXPECT_EQ(sum.facilities, 4);
    EXPECT_EQ(sum.coherence, 14.0);
    EXPECT_EQ(sum.coherence_n, 16);
    EXPECT_EQ(sum.outliers, 1);
    EXPECT_EQ(sum.tested, 32);
    EXPECT_EQ(sum.silent, 1);
    EXPECT_EQ(sum.silent_n, 1);
    EXPECT_EQ(sum.outlier_free(), 96.875);

    auto order = engine::rank_order(rows);
    std::vector<std::pair<std::optional<int>, std::string>> got;
    for (const auto& [rank, r] : order) got.emplace_back(rank, r.name);
    // Highest overall first: 100, 83.3, 75 and 69.5. Bree's late zeros still rank above Cobb,
    // which has hard flags and a month not sent.
    EXPECT_EQ(got, (std::vector<std::pair<std::optional<int>, std::string>>{{1, "Dale Health Centre"},
                                                                            {2, "Alpha District Hospital"},
                                                                            {3, "Bree Health Centre"},
                                                                            {4, "Cobb Health Centre"}}));
}
