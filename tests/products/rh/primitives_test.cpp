// Blank-aware values, reporting status, completeness, coherence points and
// the rounding rules.
#include <gtest/gtest.h>

#include <cmath>

#include "rh_fixture.hpp"

using namespace rh_test;

// Fixes what counts as blank and when a ratio has no value, which the indicator tests rely on.
TEST(RhPrimitives, BlankNAndPct) {
    EXPECT_TRUE(engine::blank(rh::BLANK));
    EXPECT_TRUE(engine::blank(std::optional<double>()));
    // Zero and negative figures are reported figures, not blanks.
    for (double x : {0.0, -1.0, 7.0}) EXPECT_FALSE(engine::blank(x));
    // A blank becomes 0 here, so code that must tell a blank from a reported zero has to ask blank
    // first.
    EXPECT_EQ(engine::n(rh::BLANK), 0.0);
    EXPECT_EQ(engine::n(7.0), 7.0);

    // The last digit depends on the order of the arithmetic: 100 / 3 gives this value, while 1 / 3
    // times 100 ends one step lower.
    EXPECT_EQ(*engine::pct(1.0, 3.0), 33.333333333333336);
    EXPECT_EQ(*engine::pct(0.0, 5.0), 0.0);
    // The third argument replaces the factor of 100: 3 in 1000 is 300 per 100000.
    EXPECT_EQ(*engine::pct(3.0, 1000.0, 100000), 300.0);
    // No ratio comes from a zero denominator of either sign, nor from a blank or NaN on either
    // side. A zero numerator is fine, as above.
    for (auto [num, den] : std::vector<std::pair<double, double>>{
             {5, 0}, {5, -0.0}, {5, rh::BLANK}, {rh::BLANK, 5}, {NAN, 5}}) {
        EXPECT_FALSE(engine::pct(num, den)) << num << " / " << den;
    }
}

TEST(RhPrimitives, RoundingHalvesToEvenOnTheExactValue) {
    struct Case {
        double x;
        long long whole;
    };
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2, and -2.5 gives -2.
    for (auto c : std::vector<Case>{{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-2.5, -2}, {12.0, 12}}) {
        EXPECT_EQ(engine::to_int(c.x), c.whole) << c.x;
    }
    struct Tenth {
        double x, rounded;
    };
    // 82.25 is held exactly in binary, so it is a true tie and goes to the even 82.2, as 98.75
    // goes to 98.8. 0.15 and 87.35 are stored slightly low and round down. Scaling 0.15 by ten
    // first would give exactly 1.5 and then 0.2, so that shortcut breaks this test.
    for (auto c : std::vector<Tenth>{{82.25, 82.2}, {80.25, 80.2}, {87.35, 87.3}, {96.25, 96.2},
                                     {98.75, 98.8}, {0.15, 0.1}, {79.96, 80.0}, {83.33333333333334, 83.3}}) {
        EXPECT_EQ(engine::round1(c.x), c.rounded) << c.x;
    }
}

TEST(RhPrimitives, ReportingStatusLooksAtRequiredLinesOnly) {
    Rules none = make_rules();
    // With no line marked required there is nothing to look at, so the answer is NO_DATA despite
    // the 5 for ANC1.
    EXPECT_EQ(engine::reporting_status(month(none, {{"ANC1", 5}}), none), engine::NO_DATA);
    Rules rules = make_rules({.required = {"ANC1", "ANC4"}});
    struct Case {
        double anc1, anc4;
        std::string_view status;
    };
    // One reported zero is enough for ZERO_ONLY even if the other line is blank, and a negative
    // figure counts as reported. LIVE_BIRTHS is 5 in each case and changes nothing, because it is
    // not required.
    for (auto c : std::vector<Case>{{rh::BLANK, 0, engine::ZERO_ONLY},
                                    {0, 0.0, engine::ZERO_ONLY},
                                    {0, 3, engine::REPORTED},
                                    {-1, 0, engine::REPORTED},
                                    {rh::BLANK, rh::BLANK, engine::NO_DATA}}) {
        auto v = month(rules, {{"ANC1", c.anc1}, {"ANC4", c.anc4}, {"LIVE_BIRTHS", 5}});
        EXPECT_EQ(engine::reporting_status(v, rules), c.status) << c.anc1 << " " << c.anc4;
    }
}

TEST(RhPrimitives, SentNothing) {
    Rules rules = make_rules({.required = {"ANC1"}});
    // The same zeros give three answers: any status but NO_DATA settles the matter with false, and
    // under NO_DATA zeros count as nothing sent.
    auto zeros = month(rules, {{"ANC1", 0}, {"PNC_6_WEEKS", 0}});
    EXPECT_FALSE(engine::sent_nothing(zeros, engine::REPORTED));
    EXPECT_FALSE(engine::sent_nothing(zeros, engine::ZERO_ONLY));
    EXPECT_TRUE(engine::sent_nothing(zeros, engine::NO_DATA));
    // A month with no figures and a default-built Values with no layout given must both be
    // accepted.
    EXPECT_TRUE(engine::sent_nothing(rules.values(), engine::NO_DATA));
    EXPECT_TRUE(engine::sent_nothing(Values(), engine::NO_DATA));
    // The status looks at required lines only, so a nonzero figure on another line, even a
    // negative one, still shows that something was sent.
    EXPECT_FALSE(engine::sent_nothing(month(rules, {{"PNC_6_WEEKS", 2}}), engine::NO_DATA));
    EXPECT_FALSE(engine::sent_nothing(month(rules, {{"PNC_6_WEEKS", -1}}), engine::NO_DATA));
    // A death notified on the weekly form is no monthly RH report: the
    // facility is without RH data, as one that sent nothing at all; a
    // monthly death line is a report.
    for (const char* weekly : {"MAT_DEATHS_NOTIFIED", "PERINATAL_DEATHS_NOTIFIED", "MAPE_EARLY_NEONATAL_DEATHS"}) {
        EXPECT_TRUE(engine::sent_nothing(month(rules, {{weekly, 1}}), engine::NO_DATA)) << weekly;
        EXPECT_TRUE(engine::notified_weekly(month(rules, {{weekly, 1}}))) << weekly;
        EXPECT_FALSE(engine::notified_weekly(month(rules, {{weekly, 0}}))) << weekly;
    }
    EXPECT_FALSE(engine::notified_weekly(month(rules, {{"MAT_DEATHS_HF", 1}})));
    // The weekly form's other lines, where a mapping adds them to the
    // review: the same rule for leaving the facility out and for saying why.
    for (const char* weekly : {"MAPE_NEONATAL_DEATHS", "MAPE_LATE_NEONATAL_DEATHS"}) {
        // Uses a two-name layout built by hand, so the weekly line is present as an added variable
        // would be.
        corvane::products::rh::Values values(std::make_shared<const corvane::products::rh::Layout>(std::vector<std::string>{"ANC1", weekly}));
        values.set(weekly, 1.0);
        EXPECT_TRUE(engine::sent_nothing(values, engine::NO_DATA)) << weekly;
        EXPECT_TRUE(engine::notified_weekly(values)) << weekly;
    }
    EXPECT_FALSE(engine::sent_nothing(month(rules, {{"MAT_DEATHS_NOTIFIED", 1}, {"MAT_DEATHS_HF", 1}}),
                                      engine::NO_DATA));
    EXPECT_FALSE(engine::sent_nothing(month(rules, {{"MAT_DEATHS_NOTIFIED", 1}}), engine::ZERO_ONLY));
}

TEST(RhPrimitives, CompletenessAndMethodSum) {
    Rules none = make_rules();
    // Without required lines the share is 0, not 100, and no name is listed as missing.
    auto empty = engine::completeness(month(none, {}), none);
    EXPECT_EQ(empty.share, 0.0);
    EXPECT_EQ(empty.points, 0.0);
    EXPECT_TRUE(empty.missing.empty());

    Rules three = make_rules({.required = {"ANC1", "ANC4", "DELIVERIES_HF"}});
    // A reported zero counts as filled: two of three lines give 66.67 percent, and the points are
    // a fifth of the share, so 20 at most.
    auto c = engine::completeness(month(three, {{"ANC1", 1}, {"DELIVERIES_HF", 0}}), three);
    EXPECT_EQ(c.share, 66.66666666666667);
    EXPECT_EQ(c.points, 13.333333333333336);
    EXPECT_EQ(c.missing, std::vector<std::string>{"ANC4"});

    Rules four = make_rules({.required = {"ANC1", "ANC4", "DELIVERIES_HF", "AMTSL"}});
    auto d = engine::completeness(month(four, {{"ANC1", 1}, {"ANC4", 1}, {"AMTSL", 1}}), four);
    EXPECT_EQ(d.share, 75.0);
    EXPECT_EQ(d.points, 15.0);
    auto z = engine::completeness(month(four, {{"ANC1", 0}, {"ANC4", 0}, {"AMTSL", 0}, {"DELIVERIES_HF", 0}}), four);
    EXPECT_EQ(z.share, 100.0);
    EXPECT_EQ(z.points, 20.0);
    EXPECT_TRUE(z.missing.empty());

    Rules rules = make_rules();
    EXPECT_EQ(engine::method_sum(month(rules, {{"FP_PILL", 3}, {"FP_IUD", 2}}), rules), 5.0);
    EXPECT_EQ(engine::method_sum(month(rules, {}), rules), 0.0);
    // The sum follows the configured method list, so the 3 for FP_PILL is ignored once that list
    // is empty.
    Rules no_methods = make_rules({.fp_methods = {}});
    EXPECT_EQ(engine::method_sum(month(no_methods, {{"FP_PILL", 3}}), no_methods), 0.0);
}

TEST(RhPrimitives, CoherencePointsShareEightyExactly) {
    using S = Status;
    // Wraps bare statuses in checks and returns the points with the number of checks that counted.
    auto points = [](std::vector<std::pair<std::string, S>> checks) {
        engine::CheckMap map;
        for (auto& [id, s] : checks) map.set(id, engine::Check{s, "", {}});
        return engine::coherence_points(map);
    };
    EXPECT_EQ(points({}), std::make_pair(0.0, 0));
    EXPECT_EQ(points({{"C1", S::NAS}, {"C2", S::NAP}}), std::make_pair(0.0, 0));
    EXPECT_EQ(points({{"X1", S::OK}, {"X2", S::HARD}}), std::make_pair(0.0, 0));
    // OK counts 1, SOFT a half and HARD nothing, and 80 is shared among the counted checks: 1.5 of
    // 4 gives 30. NAS and NAP leave the count, and X checks never enter it, so the next case is
    // 1.5 of 2, or 60.
    EXPECT_EQ(points({{"C1", S::OK}, {"C2", S::SOFT}, {"C3", S::HARD}, {"C4", S::HARD}}), std::make_pair(30.0, 4));
    EXPECT_EQ(points({{"C1", S::OK}, {"C2", S::SOFT}, {"M1", S::NAS}, {"X3", S::HARD}}), std::make_pair(60.0, 2));
    EXPECT_EQ(points({{"C1", S::OK}, {"C2", S::SOFT}, {"C3", S::SOFT}}), std::make_pair(53.333333333333336, 3));
    auto ids = engine::check_ids();
    // The comparison is exact for each count up to the fifteen ids. Adding up rounded shares of 80
    // / count could miss 80 in the last digit.
    for (int count = 1; count <= 15; ++count) {
        std::vector<std::pair<std::string, S>> all_ok, all_hard;
        for (int i = 0; i < count; ++i) {
            all_ok.emplace_back(std::string(ids[static_cast<std::size_t>(i)]), S::OK);
            all_hard.emplace_back(std::string(ids[static_cast<std::size_t>(i)]), S::HARD);
        }
        EXPECT_EQ(points(all_ok), std::make_pair(80.0, count)) << count;
        EXPECT_EQ(points(all_hard), std::make_pair(0.0, count)) << count;
    }
}

TEST(RhPrimitives, CatalogueAndRecords) {
    // Fifteen scored ids and the sixteen extra ones, X1 to X16.
    EXPECT_EQ(engine::ALL_CHECK_IDS.size(), 31u);
    EXPECT_EQ(engine::extra_ids().front(), "X1");
    EXPECT_EQ(engine::extra_ids().back(), "X16");
    EXPECT_EQ(engine::check_ids().size(), 15u);
    EXPECT_TRUE(engine::scored("C1"));
    EXPECT_TRUE(engine::scored("M6"));
    EXPECT_FALSE(engine::scored("X1"));
    EXPECT_FALSE(engine::scored("X16"));
    for (auto id : {"M4", "M6", "X12", "X13", "X15"}) EXPECT_TRUE(engine::monthly_only(id)) << id;
    EXPECT_FALSE(engine::monthly_only("C1"));

    engine::Check plain{Status::OK};
    EXPECT_EQ(plain.code, "");
    EXPECT_TRUE(plain.args.empty());
    for (auto s : {Status::OK, Status::NAS, Status::NAP}) EXPECT_FALSE(engine::Check{s}.flagged());
    for (auto s : {Status::SOFT, Status::HARD}) EXPECT_TRUE(engine::Check{s}.flagged());
    EXPECT_EQ(engine::status_word(Status::HARD), "FLAG_HARD");
    EXPECT_EQ(engine::status_from_word("NOT_APPLICABLE"), Status::NAP);

    engine::UnitResult a, b;
    a.extra.set("district", "Dunor");
    EXPECT_TRUE(b.extra.empty());
    EXPECT_TRUE(a.hard_flags().empty());
    // Set out of order on purpose: hard_flags must return C, M, then X, whatever the order of
    // insertion, and leave out the soft C1.
    a.checks.set("X5", engine::PeriodCheck{Status::HARD});
    a.checks.set("C3", engine::PeriodCheck{Status::HARD});
    a.checks.set("M2", engine::PeriodCheck{Status::HARD});
    a.checks.set("C1", engine::PeriodCheck{Status::SOFT});
    EXPECT_EQ(a.hard_flags(), (std::vector<std::string_view>{"C3", "M2", "X5"}));
    EXPECT_FALSE(a.scored());
    // A score of zero is still a score; only an empty one means unscored.
    a.score = 0.0;
    EXPECT_TRUE(a.scored());
}
