// Outlier tests on a facility's own history, the walk and the count.
#include <gtest/gtest.h>

#include <cmath>

#include "rh_fixture.hpp"

using namespace rh_test;

namespace {
constexpr double B = rh::BLANK;

// One row of the table below: a history, the value tested against it and the expected result. A
// `nullopt` in `z` does not skip the check; it requires that the engine return no score.
struct ZCase {
    std::vector<double> history;
    double value;
    bool flagged;
    std::optional<double> z;  // compared to four decimals
    double median;
    std::string_view severity;
};
}  // namespace

// The score is 0.6745 * (value - median) / MAD, where MAD is the median distance from the median.
// For `steady` the median is 40 and the MAD 1, so 45 gives 3.3725; for `rising` they are 15 and 3,
// so 32 gives 0.6745 * 17 / 3 = 3.8222.
TEST(RhOutliers, ModifiedZScoreAndFallbacks) {
    Rules rules = make_rules();
    const std::vector<double> steady = {40, 42, 38, 41, 39, 40};
    const std::vector<double> rising = {10, 12, 14, 16, 18, 20};
    // Flat histories have a MAD of 0, so no score exists and the plain distance decides: the rows
    // fit a limit of 5 or half the median, whichever is larger (60 against 40 is flagged, 59 is
    // not). The last history has a MAD of 0.5: 5 scores 0.6745 * 3 / 0.5 = 4.047, while 4, only 2
    // from the median, must come back without a score.
    const std::vector<ZCase> cases = {
        {steady, 45, false, 3.3725, 40, ""},
        {steady, 46, true, 4.047, 40, "outlier"},
        {steady, 47, true, 4.7215, 40, "outlier"},
        {steady, 48, true, 5.396, 40, "extreme"},
        {steady, 30, true, -6.745, 40, "extreme"},
        {rising, 40, true, 5.6208, 15, "extreme"},
        {rising, 32, true, 3.8222, 15, "outlier"},
        {rising, 30, false, 3.3725, 15, ""},
        {{40, 42, 44, 46, 48, 50}, 20, true, -5.6208, 45, "extreme"},
        {{10, 10, 10, 10, 10, 10}, 14, false, std::nullopt, 10, ""},
        {{10, 10, 10, 10, 10, 10}, 15, true, std::nullopt, 10, "outlier"},
        {{100, 100, 100, 100, 100, 100}, 149, false, std::nullopt, 100, ""},
        {{100, 100, 100, 100, 100, 100}, 150, true, std::nullopt, 100, "outlier"},
        {{40, 40, 40, 40, 40, 40}, 60, true, std::nullopt, 40, "outlier"},
        {{40, 40, 40, 40, 40, 40}, 59, false, std::nullopt, 40, ""},
        {{40, 40, 40, 40, 40, 40}, 40, false, std::nullopt, 40, ""},
        {{0, 0, 0, 0, 0, 0}, 4, false, std::nullopt, 0, ""},
        {{0, 0, 0, 0, 0, 0}, 5, true, std::nullopt, 0, "outlier"},
        {{4, 4, 4, 4, 4, 4}, 9, true, std::nullopt, 4, "outlier"},
        {{4, 4, 4, 4, 4, 4}, 3, false, std::nullopt, 4, ""},
        {{1, 2, 2, 3, 1, 2}, 4, false, std::nullopt, 2, ""},
        {{1, 2, 2, 3, 1, 2}, 5, true, 4.047, 2, "outlier"},
    };
    for (const auto& c : cases) {
        auto got = engine::outlier(c.value, c.history, rules);
        // The index comes from pointer arithmetic, so `c` has to stay a reference into `cases`; a
        // copy would give a meaningless number.
        std::string where = "case " + std::to_string(&c - cases.data());
        EXPECT_EQ(got.flagged, c.flagged) << where;
        EXPECT_EQ(got.median, c.median) << where;
        EXPECT_EQ(got.severity, c.severity) << where;
        // A mismatch must stop the test here, because the next check dereferences `got.z` whenever
        // `c.z` is set.
        ASSERT_EQ(got.z.has_value(), c.z.has_value()) << where;
        if (c.z) {
            EXPECT_NEAR(*got.z, *c.z, 5e-5) << where;
        }
    }
    EXPECT_EQ(engine::median({1, 2, 3, 10}), 2.5);

    // |z| equal to the limit is not flagged; equal to the extreme limit is "outlier".
    auto hist = std::vector<double>{40, 42, 38, 41, 39, 40};
    // Written as products so that they round as the engine's own score does; a literal such as
    // 3.3725 could differ in the last bit and miss the equality.
    double z45 = 0.6745 * 5, z46 = 0.6745 * 6;
    auto exact = make_rules({.config = Json{{"thresholds", {{"outlier", {{"z", z45}, {"z_extreme", z46}}}}}}});
    EXPECT_FALSE(engine::outlier(45, hist, exact).flagged);
    EXPECT_EQ(engine::outlier(46, hist, exact).severity, "outlier");
}

TEST(RhOutliers, WalkAndCountAgree) {
    Rules rules = make_rules({.required = {"ANC1", "ANC4"}});
    // ANC1 cycles through 41, 42, 40, giving a median of 41 and a MAD of 1, while ANC4 is a flat
    // 20 with a MAD of 0. Months past the given counts stay in the map without that value.
    auto history = [&](int anc1_months, int anc4_months) {
        engine::MonthValues h;
        for (int m = 1; m <= 12; ++m) {
            Values v = rules.values();
            if (m <= anc1_months) v.set("ANC1", 40 + m % 3);
            if (m <= anc4_months) v.set("ANC4", 20.0);
            h.emplace("2025" + std::string(m < 10 ? "0" : "") + std::to_string(m), v);
        }
        return h;
    };
    engine::MonthValues period = {
        {"202601", rules.values({{"ANC1", 0}, {"ANC4", 80}})},
        {"202602", rules.values({{"ANC4", 90}})},
        {"202603", rules.values({{"ANC1", 41}, {"ANC4", 20}})},
    };
    // ANC1 six history months, ANC4 five: ANC4 is not tested whatever it holds.
    auto h = history(6, 5);
    // The two are ANC1 in 202601 and 202603. Its 0 counts as a reported value, whereas 202602 has
    // no ANC1 entry and adds nothing.
    EXPECT_EQ(engine::outliers_tested(period, h, rules), 2);
    auto found = engine::outliers("IHC Alpha", period, h, rules);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].variable, "ANC1");
    EXPECT_EQ(found[0].month, "202601");
    EXPECT_EQ(found[0].severity, "extreme");

    // Both tested: variable by variable, each in month order.
    auto both = engine::outliers("IHC Alpha", period, history(12, 12), rules);
    // ANC1 at 41 and ANC4 at 20 equal their medians, so three of the five tested values are
    // flagged.
    std::vector<std::pair<std::string, std::string>> order;
    for (const auto& o : both) order.emplace_back(o.variable, o.month);
    EXPECT_EQ(order, (std::vector<std::pair<std::string, std::string>>{
                         {"ANC1", "202601"}, {"ANC4", "202601"}, {"ANC4", "202602"}}));
    EXPECT_EQ(engine::outliers_tested(period, history(12, 12), rules), 5);

    // A variable that is not required is never counted.
    Rules only_anc1 = make_rules({.required = {"ANC1"}});
    EXPECT_EQ(engine::outliers_tested(period, history(12, 12), only_anc1), 2);
}

TEST(RhOutliers, MinimumHistoryBelowOneReadsAsOne) {
    for (int minimum : {0, -3}) {
        Rules rules = make_rules({.required = {"ANC1", "ANC4"},
                                  .config = Json{{"thresholds", {{"outlier", {{"min_history", minimum}}}}}}});
        // With a single history value of 10 the MAD is 0, so 50 is flagged by its distance of 40
        // from the median.
        engine::MonthValues period = {{"202601", rules.values({{"ANC1", 50}, {"ANC4", 60}})}};
        // ANC4 has no history value at all: it is never tested.
        engine::MonthValues history = {{"202512", rules.values({{"ANC1", 10}})}};
        EXPECT_EQ(engine::outliers_tested(period, history, rules), 1) << minimum;
        auto found = engine::outliers("F", period, history, rules);
        ASSERT_EQ(found.size(), 1u) << minimum;
        EXPECT_EQ(found[0].variable, "ANC1");
        EXPECT_EQ(engine::outliers_tested(period, {}, rules), 0);
        EXPECT_TRUE(engine::outliers("F", period, {}, rules).empty());
    }
}

TEST(RhOutliers, BadSettingNamesItsKeyPath) {
    // Built outside the `try`: a bad setting must not fail on loading, only when the outlier test
    // reads it.
    Rules rules = make_rules({.required = {"ANC1"},
                              .config = Json::parse(R"({"thresholds": {"outlier": {"z": "high"}}})")});
    try {
        engine::outlier(10, std::vector<double>{1, 2, 3}, rules);
        FAIL() << "no error";
    } catch (const corvane::base::ValueError& e) {
        EXPECT_STREQ(e.what(), "thresholds.outlier.z must be a number");
    }
    // An explicit null is an error too, not a request for the default.
    for (const char* bad : {R"({"thresholds": {"outlier": {"z": null}}})", R"({"thresholds": {"outlier": {"z": [1]}}})",
                            R"({"thresholds": {"outlier": {"z": {}}}})"}) {
        Rules r = make_rules({.config = Json::parse(bad)});
        EXPECT_THROW(r.number(variables::Setting::OUTLIER_Z), corvane::base::ValueError) << bad;
    }
    // A string of digits is not converted to a number.
    Rules mp = make_rules({.config = Json::parse(R"({"mpdsr": {"min_denominator": "1000"}})")});
    try {
        mp.number(variables::Setting::MIN_DENOMINATOR);
        FAIL() << "no error";
    } catch (const corvane::base::ValueError& e) {
        EXPECT_STREQ(e.what(), "mpdsr.min_denominator must be a number");
    }
}
