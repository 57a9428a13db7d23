// A facility-month, a facility over its period, a district row and the
// monthly reports of a unit.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "rh_fixture.hpp"

using namespace rh_test;

namespace {

// A count with no figure in the reporting cases, as distinct from a count of 0.
constexpr double B = rh::BLANK;

// Used both as mapped and as required lines, so each blank costs 100 / 16 = 6.25 percent of
// completeness, or 1.25 points of the 20.
const std::vector<std::string> SIXTEEN = {
    "ANC1", "ANC4", "LLIN_DISTRIBUTED", "IPT1", "IPT2", "DELIVERIES_HF", "LIVE_BIRTHS", "AMTSL",
    "CAESAREAN", "EBF_COUNSEL_48H", "PNC_6_10_DAYS", "PNC_6_WEEKS", "FP_COUNSELLED", "FP_NEW_ACCEPTORS",
    "FP_VISITS", "OBST_COMPLICATIONS"};

// Rules in which only the variables named have a register line.
Rules only(const std::vector<std::string>& mapped, const std::vector<std::string>& required, Json config = Json::object()) {
    std::set<std::string, std::less<>> unmapped;
    for (std::size_t k = 0; k < rh::VAR_COUNT; ++k) unmapped.insert(std::string(rh::var_name(static_cast<rh::Var>(k))));
    for (const auto& m : METHODS) unmapped.insert(m);
    for (const auto& m : mapped) unmapped.erase(m);
    for (const auto& r : required) unmapped.erase(r);
    return make_rules({.required = required, .unmapped = unmapped, .config = std::move(config)});
}

// A month in which every C check passes: `blank_count` of the sixteen lines left blank.
Values coherent_month(const Rules& rules, int blank_count) {
    Values v = rules.values({{"ANC1", 20}, {"ANC4", 10}, {"LLIN_DISTRIBUTED", 20}, {"IPT1", 15}, {"IPT2", 12},
                             {"DELIVERIES_HF", 10}, {"LIVE_BIRTHS", 10}, {"AMTSL", 10}, {"CAESAREAN", 1},
                             {"EBF_COUNSEL_48H", 9}, {"PNC_6_10_DAYS", 5}, {"PNC_6_WEEKS", 4}, {"FP_COUNSELLED", 8},
                             {"FP_NEW_ACCEPTORS", 4}, {"FP_VISITS", 6}, {"OBST_COMPLICATIONS", 1}});
    // The lines left blank are those no C check reads.
    const char* spare[] = {"IPT1", "IPT2", "PNC_6_WEEKS", "FP_VISITS", "LIVE_BIRTHS"};
    for (int i = 0; i < blank_count; ++i) v.set(spare[i], std::nullopt);
    return v;
}

}  // namespace

TEST(RhEvaluateMonth, WorkedScores) {
    Rules rules = only(SIXTEEN, SIXTEEN);
    // 13 of 16 lines give 81.25 percent and 16.25 points. With the full 80 for coherence that
    // makes 96.25, which rounds to 96.2, while one blank makes 98.75 and rounds to 98.8: halves go
    // to the even digit.
    auto three_blank = engine::evaluate_month(coherent_month(rules, 3), rules);
    EXPECT_EQ(three_blank.completeness_pct, 81.25);
    EXPECT_EQ(three_blank.completeness_points, 16.25);
    EXPECT_EQ(three_blank.coherence_points, 80.0);
    EXPECT_EQ(three_blank.score, 96.2);
    auto one_blank = engine::evaluate_month(coherent_month(rules, 1), rules);
    EXPECT_EQ(one_blank.completeness_points, 18.75);
    EXPECT_EQ(one_blank.score, 98.8);
    EXPECT_EQ(one_blank.dq_class, engine::GREEN);

    // 3 required, 1 blank (13.33 points); four checks, three OK and one SOFT: 83.3 green; one HARD
    // instead of the SOFT: 73.3 yellow.
    Rules small = only({"ANC1", "ANC4", "LLIN_DISTRIBUTED", "DELIVERIES_HF", "OBST_COMPLICATIONS", "CAESAREAN",
                        "FP_COUNSELLED", "FP_NEW_ACCEPTORS"},
                       {"ANC1", "ANC4", "DELIVERIES_HF"});
    auto pass = small.values({{"ANC1", 10}, {"LLIN_DISTRIBUTED", 10}, {"DELIVERIES_HF", 2},
                              {"OBST_COMPLICATIONS", 3}, {"CAESAREAN", 1}, {"FP_COUNSELLED", 3},
                              {"FP_NEW_ACCEPTORS", 1}});
    auto r1 = engine::evaluate_month(pass, small);
    EXPECT_EQ(r1.missing, std::vector<std::string>{"ANC4"});
    EXPECT_EQ(r1.assessable, 4);  // C2 OK, C5 OK, C6 SOFT, C7 OK
    // The 80 coherence points are split evenly over the four assessable checks, 20 each. A soft
    // flag keeps half of its share, so 20 + 20 + 10 + 20 = 70.
    EXPECT_EQ(r1.coherence_points, 70.0);
    EXPECT_EQ(r1.score, 83.3);
    EXPECT_EQ(r1.dq_class, engine::GREEN);
    // 5 caesareans for 2 deliveries. C6 stays soft, so C5's whole share is lost and 50 points
    // remain.
    pass.set("CAESAREAN", 5.0);  // C5 HARD
    auto r2 = engine::evaluate_month(pass, small);
    EXPECT_EQ(r2.coherence_points, 50.0);
    // The same map is reused, so the caesarean line goes back to 1 before the next flag is set;
    // otherwise two hard flags would add up.
    pass.set("CAESAREAN", 1.0);
    pass.set("OBST_COMPLICATIONS", 1.0);
    pass.set("FP_NEW_ACCEPTORS", 5.0);  // C6 OK, C7 HARD
    auto r3 = engine::evaluate_month(pass, small);
    // C6 passes now that complications no longer exceed deliveries, and C7 is hard with 5
    // acceptors for 3 counselled: 60 points plus 13.33 make 73.3.
    EXPECT_EQ(r3.coherence_points, 60.0);
    EXPECT_EQ(r3.score, 73.3);
    EXPECT_EQ(r3.dq_class, engine::YELLOW);
}

TEST(RhEvaluateMonth, StatusesAndTheHardFlagCap) {
    Rules rules = only(SIXTEEN, SIXTEEN);
    auto empty = engine::evaluate_month(rules.values(), rules);
    EXPECT_EQ(empty.status, engine::NO_DATA);
    EXPECT_EQ(empty.completeness_pct, 0.0);
    // The missing list follows the order of the required lines, not just the same set of names.
    EXPECT_EQ(empty.missing, rules.required());
    EXPECT_EQ(empty.missing.size(), 16u);
    EXPECT_FALSE(empty.score);
    EXPECT_EQ(empty.dq_class, engine::GREY);

    Values zeros = rules.values();
    for (const auto& name : SIXTEEN) zeros.set(name, 0.0);
    auto zero = engine::evaluate_month(zeros, rules);
    // A zero is an answer, so completeness is full, but a month of zeros alone gets no score.
    EXPECT_EQ(zero.status, engine::ZERO_ONLY);
    EXPECT_EQ(zero.completeness_pct, 100.0);
    EXPECT_EQ(zero.completeness_points, 20.0);
    EXPECT_FALSE(zero.score);

    Rules none = only(SIXTEEN, {});
    auto no_required = engine::evaluate_month(coherent_month(none, 0), none);
    // The status rests on the required lines: with none required, a month full of figures still
    // counts as no data, and there is nothing to be missing.
    EXPECT_EQ(no_required.status, engine::NO_DATA);
    EXPECT_TRUE(no_required.missing.empty());

    // Nothing assessable: scored on completeness alone.
    Rules no_checks = only({"IPT1", "IPT2"}, {"IPT1", "IPT2"});
    auto alone = engine::evaluate_month(no_checks.values({{"IPT1", 1}, {"IPT2", 2}}), no_checks);
    EXPECT_EQ(alone.assessable, 0);
    // With no check to assess, the 80 coherence points are neither granted nor spread elsewhere.
    // Complete lines give 20, which is red.
    EXPECT_EQ(alone.score, 20.0);
    EXPECT_EQ(alone.dq_class, engine::RED);

    auto full = engine::evaluate_month(coherent_month(rules, 0), rules);
    EXPECT_EQ(full.score, 100.0);

    // Nine assessable checks, one HARD, full completeness: green, yellow under the cap.
    for (bool cap : {false, true}) {
        Json config = cap ? Json{{"hard_flag_caps_class", true}} : Json::object();
        Rules r = only({"ANC1", "ANC4", "LLIN_DISTRIBUTED", "DELIVERIES_HF", "AMTSL", "CAESAREAN", "EBF_COUNSEL_48H",
                        "PNC_6_10_DAYS", "FP_COUNSELLED", "FP_NEW_ACCEPTORS", "OBST_COMPLICATIONS", "LIVE_BIRTHS",
                        "NEONATAL_DEATHS_EARLY", "ANC1_FIRST_TRIMESTER"},
                       {"ANC1"}, config);
        Values v = coherent_month(r, 0);
        v.set("NEONATAL_DEATHS_EARLY", 0.0);
        // 11 caesareans against 10 deliveries cost one share of nine: 20 + 8 x 8.89 = 91.1, which
        // stays green unless the cap brings it down.
        v.set("CAESAREAN", 11.0);  // C5 HARD
        auto res = engine::evaluate_month(v, r);
        EXPECT_EQ(res.assessable, 9);
        EXPECT_EQ(res.score, engine::round1(20.0 + 8 * (80.0 / 9)));
        EXPECT_EQ(res.dq_class, cap ? engine::YELLOW : engine::GREEN);
        // A hard cross-check alone caps the class too, leaving the score as it is.
        v.set("CAESAREAN", 1.0);
        // 30 first-trimester visits against 20 ANC1 make X1 hard. X1 takes no share of the
        // coherence points, which is why the score remains 100.
        v.set("ANC1_FIRST_TRIMESTER", 30.0);
        auto x = engine::evaluate_month(v, r);
        EXPECT_EQ(x.score, 100.0);
        EXPECT_EQ(x.checks.at("X1").status, Status::HARD);
        EXPECT_EQ(x.dq_class, cap ? engine::YELLOW : engine::GREEN);
    }
    // One method alone makes a sum; the blank methods beside it don't make it missing.
    EXPECT_EQ(engine::evaluate_month(rules.values({{"FP_PILL", 2}}), make_rules()).method_sum, 2.0);
}

TEST(RhEvaluateUnit, QuarterJudgement) {
    Rules rules = only(SIXTEEN, {"ANC1", "ANC4"});
    // Assigns the months to keys by position, so at most three can be passed, and a shorter list
    // makes a shorter period.
    auto quarter = [&](std::vector<Values> months) {
        engine::MonthValues m;
        const char* keys[] = {"202603", "202604", "202605"};
        for (std::size_t i = 0; i < months.size(); ++i) m.emplace(keys[i], months[i]);
        return m;
    };
    // C1 flagged in April only; the quarter's totals pass.
    auto r = engine::evaluate_unit("F", quarter({rules.values({{"ANC1", 10}, {"ANC4", 0}}),
                                                 rules.values({{"ANC1", 0}, {"ANC4", 8}}),
                                                 rules.values({{"ANC1", 5}, {"ANC4", 2}})}),
                                   rules);
    const auto& c1 = r.checks.at("C1");
    EXPECT_EQ(c1.status, Status::OK);
    EXPECT_FALSE(c1.month);
    EXPECT_EQ(c1.months_flagged, 1);
    EXPECT_EQ(c1.months, 3);

    // A one-month period: the month's result, its month named, no totals judgement.
    engine::MonthValues april = {{"202604", rules.values({{"ANC1", 0}, {"ANC4", 8}})}};
    auto one = engine::evaluate_unit("F", april, rules);
    EXPECT_EQ(one.checks.at("C1").status, Status::SOFT);
    EXPECT_EQ(one.checks.at("C1").month, "202604");
    EXPECT_EQ(one.score, one.monthly.at("202604").score);

    // M4 stays monthly: soft in May and June.
    Rules deaths = only({"ANC1", "MAT_DEATHS_HF", "MAT_DEATHS_NOTIFIED"}, {"ANC1"});
    auto m4 = engine::evaluate_unit("F", quarter({deaths.values({{"ANC1", 3}, {"MAT_DEATHS_HF", 1}, {"MAT_DEATHS_NOTIFIED", 1}}),
                                                  deaths.values({{"ANC1", 3}, {"MAT_DEATHS_HF", 0}, {"MAT_DEATHS_NOTIFIED", 1}}),
                                                  deaths.values({{"ANC1", 3}, {"MAT_DEATHS_HF", 0}, {"MAT_DEATHS_NOTIFIED", 2}})}),
                                    deaths);
    EXPECT_EQ(m4.checks.at("M4").status, Status::SOFT);
    // The first of the flagged months supplies the name and the arguments: 1 notified against 0
    // deaths, not the 2 against 0 of the month after.
    EXPECT_EQ(m4.checks.at("M4").month, "202604");
    EXPECT_EQ(m4.checks.at("M4").months_flagged, 2);
    EXPECT_EQ(m4.checks.at("M4").args, engine::Args({1, 0}));

    // NAS every month, no month with all inputs: NAS with the first month.
    auto nas = engine::evaluate_unit("F", quarter({rules.values({{"ANC1", 2}}), rules.values({{"ANC1", 3}}),
                                                   rules.values({{"ANC4", 1}})}),
                                     rules);
    EXPECT_EQ(nas.checks.at("C1").status, Status::NAS);
    EXPECT_EQ(nas.checks.at("C1").month, "202603");
    // A monthly-only check OK in a later month outranks an earlier NAS.
    auto mo = engine::evaluate_unit("F", quarter({deaths.values({{"ANC1", 1}, {"MAT_DEATHS_HF", 1}}),
                                                  deaths.values({{"ANC1", 1}, {"MAT_DEATHS_HF", 1}, {"MAT_DEATHS_NOTIFIED", 1}})}),
                                    deaths);
    EXPECT_EQ(mo.checks.at("M4").status, Status::OK);
    EXPECT_EQ(mo.checks.at("M4").month, "202604");
    // LLIN_DISTRIBUTED is not mapped in these rules, so C2 has no entry.
    EXPECT_FALSE(mo.checks.contains("C2"));

    // Statuses no_data, zero_only, no_data -> zero_only.
    auto z = engine::evaluate_unit("F", quarter({rules.values(), rules.values({{"ANC1", 0}}), rules.values()}), rules);
    EXPECT_EQ(z.status, engine::ZERO_ONLY);
    EXPECT_FALSE(z.score);
    EXPECT_FALSE(z.performance_score);
    EXPECT_EQ(z.performance_class, engine::GREY);
}

// A ratio and the check of the same two lines take the same months: those
// that report both lines. A month holding one of them only (a form not
// sent, a line left blank) is named, a 0 as any figure, also when no
// month holds both and the ratio is missing.
TEST(RhEvaluateUnit, RatiosAndChecksOnTheMonthsHoldingBothLines) {
    // Six lines are required, but only for completeness; the cases also use lines outside the
    // list, such as ANC1's partner lines or complications, whose blanks matter to the ratio and
    // not to this list.
    Rules rules = make_rules(
        {.required = {"ANC1", "LLIN_DISTRIBUTED", "DELIVERIES_HF", "AMTSL", "PNC_6_10_DAYS", "PNC_NEWBORN_6_10"}});
    using Figures = std::vector<std::pair<std::string_view, double>>;
    // One quarter, the ratio expected of it and, where a check compares the same two lines, the
    // result expected of that check.
    struct Case {
        const char* name;
        std::array<Figures, 3> months;  // January to March
        const char* key;
        std::optional<double> ratio;
        // Months that hold one line of the ratio without the other, in calendar order.
        std::vector<std::string> ratio_left_out;
        const char* check;  // empty: no check compares the two lines
        Status status = Status::OK;
        // Can be shorter than the ratio's list: a zero beside a blank changes no total, so the
        // check doesn't name that month while the ratio does.
        std::vector<std::string> check_left_out{};
        // Left empty where the check keeps the plain totals; the test then expects no separate
        // judged figures.
        Figures judged{};  // the totals judged, when a month is left out
    };
    // The figures show what mixing months would do. In the first case AMTSL of February would make
    // P4 57 / 37, or 154 percent, and C3 a false hard flag; on March alone it is 33 / 37. In the
    // case with more AMTSL than deliveries, 21 / 20 = 105 remains a true hard flag, since the
    // excess lies within the months holding both lines.
    const std::vector<Case> cases = {
        {"AMTSL in a month without deliveries",
         {Figures{}, Figures{{"AMTSL", 24}}, Figures{{"DELIVERIES_HF", 37}, {"AMTSL", 33}}},
         "P4", 100.0 * 33 / 37, {"202602"}, "C3", Status::OK, {"202602"},
         {{"DELIVERIES_HF", 37}, {"AMTSL", 33}}},
        {"LLINs in a month without ANC1",
         {Figures{{"LLIN_DISTRIBUTED", 48}}, Figures{{"ANC1", 50}, {"LLIN_DISTRIBUTED", 45}}, Figures{}},
         "P2", 90.0, {"202601"}, "C2", Status::SOFT, {"202601"}, {{"ANC1", 50}, {"LLIN_DISTRIBUTED", 45}}},
        {"postnatal visits at day 6 to 10 in a month without deliveries",
         {Figures{{"PNC_6_10_DAYS", 30}}, Figures{{"DELIVERIES_HF", 20}, {"PNC_6_10_DAYS", 15}}, Figures{}},
         "P9", 75.0, {"202601"}, "C9", Status::OK, {"202601"}, {{"DELIVERIES_HF", 20}, {"PNC_6_10_DAYS", 15}}},
        {"a zero beside a blank changes no total, and the ratio names the month it leaves out",
         {Figures{{"DELIVERIES_HF", 0}}, Figures{{"DELIVERIES_HF", 10}, {"AMTSL", 8}}, Figures{}},
         "P4", 80.0, {"202601"}, "C3", Status::OK},
        {"more AMTSL than deliveries on the months holding both",
         {Figures{{"DELIVERIES_HF", 10}, {"AMTSL", 12}}, Figures{{"DELIVERIES_HF", 10}, {"AMTSL", 9}},
          Figures{{"AMTSL", 5}}},
         "P4", 105.0, {"202603"}, "C3", Status::HARD, {"202603"}, {{"DELIVERIES_HF", 20}, {"AMTSL", 21}}},
        {"a ratio no check judges",
         {Figures{{"PNC_NEWBORN_6_10", 87}}, Figures{{"DELIVERIES_HF", 20}, {"PNC_NEWBORN_6_10", 15}}, Figures{}},
         "Pn610", 75.0, {"202601"}, ""},
        {"no month holds both lines: the ratio is missing and still names the months holding one",
         {Figures{{"AMTSL", 5}}, Figures{{"AMTSL", 4}}, Figures{}}, "P4", std::nullopt, {"202601", "202602"}, "C3",
         Status::NAS},
        {"no month holds both lines, deliveries 0 beside a blank AMTSL",
         {Figures{}, Figures{{"DELIVERIES_HF", 0}}, Figures{}}, "P4", std::nullopt, {"202602"}, ""},
        {"complications blank in every month beside deliveries",
         {Figures{{"DELIVERIES_HF", 6}}, Figures{{"DELIVERIES_HF", 4}}, Figures{{"DELIVERIES_HF", 5}}}, "P7",
         std::nullopt, {"202601", "202602", "202603"}, ""},
        {"caesareans blank at a facility without a theatre: nothing left out",
         {Figures{{"DELIVERIES_HF", 6}}, Figures{{"DELIVERIES_HF", 4}}, Figures{}}, "P6", std::nullopt, {}, ""},
        {"every month holds both lines",
         {Figures{{"ANC1", 10}, {"LLIN_DISTRIBUTED", 10}}, Figures{{"ANC1", 10}, {"LLIN_DISTRIBUTED", 12}},
          Figures{}},
         "P2", 110.0, {}, "C2", Status::HARD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::MonthValues months;
        const char* keys[] = {"202601", "202602", "202603"};
        // Every month is added to the period, also one with no figures, so a blank month is
        // present but not absent from the map.
        for (std::size_t i = 0; i < 3; ++i) {
            Values v = rules.values();
            for (const auto& [name, x] : c.months[i]) v.set(name, x);
            months.emplace(keys[i], std::move(v));
        }
        auto u = engine::evaluate_unit("F", months, rules);
        const auto ratio = *u.performance.find(c.key);
        // Stops the test where presence differs, since the ratio is dereferenced right after.
        ASSERT_EQ(ratio.has_value(), c.ratio.has_value());
        if (c.ratio) EXPECT_NEAR(*ratio, *c.ratio, 1e-9);
        // The map has no entry when nothing is left out, so a null result is read as an empty
        // list.
        const auto* left = u.left_out.find(c.key);
        EXPECT_EQ(left == nullptr ? std::vector<std::string>{} : *left, c.ratio_left_out);
        // The score reads the same ratio.
        EXPECT_EQ(u.performance_score, engine::performance_score(u.performance, false, rules, std::nullopt));
        // An empty name marks a ratio that no check judges, or a case where the check is not
        // looked at.
        if (!*c.check) continue;
        const auto& check = u.checks.at(c.check);
        EXPECT_EQ(check.status, c.status);
        EXPECT_EQ(check.left_out, c.check_left_out);
        // The judged totals exist only when a month was left out of the check, so their presence
        // is tested before they are read.
        ASSERT_EQ(check.judged != nullptr, !c.judged.empty());
        for (const auto& [name, x] : c.judged) EXPECT_EQ(check.judged->get(name), x) << name;
        // Above 100 % on the ratio exactly where the check is impossible.
        EXPECT_EQ(ratio && *ratio > 100.000000001, check.status == Status::HARD);
    }
}

TEST(RhEvaluateUnit, OneReportedMonthInAQuarter) {
    Rules rules = only(SIXTEEN, {"ANC1", "ANC4", "DELIVERIES_HF"});
    engine::MonthValues months = {
        {"202604", rules.values({{"ANC1", 10}, {"ANC4", 5}, {"DELIVERIES_HF", 3}})},
        {"202605", rules.values()},
        {"202606", rules.values()},
    };
    auto r = engine::evaluate_unit("F", months, rules);
    // The percentage averages over all three months, 100, 0 and 0, while the score below gives the
    // full 20 points on the one reported month.
    EXPECT_DOUBLE_EQ(r.completeness_pct, 100.0 / 3);
    EXPECT_EQ(r.missing_months.at("ANC1"), 2);
    EXPECT_EQ(r.status, engine::REPORTED);
    // Completeness points 20.0 (the one reported month); C1 on the totals OK, C3..C6, C9 NAS.
    auto [coherence, n] = engine::coherence_points(r.checks);
    EXPECT_EQ(r.score, engine::round1(20.0 + coherence));
    EXPECT_EQ(r.totals.get("ANC1"), 10.0);
    // A line blank in every month stays missing in the totals; a 0 would claim that it was
    // reported.
    EXPECT_FALSE(r.totals.get("AMTSL"));

    // No reported month: no score, while indicators and bands are still there.
    engine::MonthValues blank = {{"202604", rules.values()}, {"202605", rules.values()}};
    auto none = engine::evaluate_unit("F", blank, rules);
    EXPECT_EQ(none.status, engine::NO_DATA);
    EXPECT_FALSE(none.score);
    EXPECT_EQ(none.dq_class, engine::GREY);
    // Indicators and bands keep their full set of entries with missing values, so a reader can
    // look up any of them without a reported month.
    EXPECT_EQ(none.performance.size(), 18u);
    EXPECT_EQ(none.bands.size(), 11u);
    EXPECT_EQ(none.missing_months.at("ANC4"), 2);
    // When no month can be assessed, the first month of the period is the one named.
    EXPECT_EQ(none.checks.at("C1").month, "202604");

    // A period with no months still yields a usable result: no checks, 0 completeness, and an
    // entry of 0 missing months for each required line tested here.
    auto nothing = engine::evaluate_unit("F", {}, rules);
    EXPECT_TRUE(nothing.monthly.empty());
    EXPECT_TRUE(nothing.checks.empty());
    EXPECT_EQ(nothing.completeness_pct, 0.0);
    EXPECT_EQ(nothing.missing_months.at("ANC1"), 0);
}

TEST(RhEvaluateUnit, PeriodClassCapAndWindow) {
    // X1 is hard in both months and on the totals, 24 against 20. It costs no points, so only the
    // cap can move the class off green.
    for (bool cap : {false, true}) {
        Rules rules = only({"ANC1", "ANC4", "ANC1_FIRST_TRIMESTER"}, {"ANC1", "ANC4"},
                           cap ? Json{{"hard_flag_caps_class", true}} : Json::object());
        engine::MonthValues months = {
            {"202601", rules.values({{"ANC1", 10}, {"ANC4", 5}, {"ANC1_FIRST_TRIMESTER", 12}})},
            {"202602", rules.values({{"ANC1", 10}, {"ANC4", 5}, {"ANC1_FIRST_TRIMESTER", 12}})},
        };
        auto r = engine::evaluate_unit("F", months, rules);
        EXPECT_EQ(r.score, 100.0);
        EXPECT_EQ(r.checks.at("X1").status, Status::HARD);
        EXPECT_EQ(r.hard_flags(), std::vector<std::string_view>{"X1"});
        EXPECT_EQ(r.dq_class, cap ? engine::YELLOW : engine::GREEN);
    }
    // A hard month that passes on the totals does not cap.
    Rules capped = only({"ANC1", "LLIN_DISTRIBUTED"}, {"ANC1"}, Json{{"hard_flag_caps_class", true}});
    engine::MonthValues months = {{"202601", capped.values({{"ANC1", 10}, {"LLIN_DISTRIBUTED", 12}})},
                                  {"202602", capped.values({{"ANC1", 10}, {"LLIN_DISTRIBUTED", 8}})}};
    auto passes = engine::evaluate_unit("F", months, capped);
    EXPECT_EQ(passes.checks.at("C2").status, Status::OK);
    EXPECT_EQ(passes.dq_class, engine::GREEN);

    Rules rules = make_rules({.required = {"ANC1"}});
    engine::MonthValues sept = {{"202609", rules.values({{"ANC1", 5}, {"MAT_DEATHS_HF", 0}, {"MAT_DEATHS_REVIEWED", 1}})}};
    auto plain = engine::evaluate_unit("F", sept, rules);
    // With no window passed, the unit's own figures stand in for it, so both counts agree.
    EXPECT_EQ(*plain.mpdsr.at("maternal_deaths_window"), *plain.mpdsr.at("maternal_deaths"));
    // The window covers an earlier month and September itself. The death and its notification come
    // from the first, the review from the second, which makes D8 1 / 1.
    std::vector<Values> window = {rules.values({{"MAT_DEATHS_HF", 1}, {"MAT_DEATHS_NOTIFIED", 1}}),
                                  sept.at("202609")};
    auto lagged = engine::evaluate_unit("F", sept, rules, false, window);
    EXPECT_EQ(lagged.mpdsr.at("maternal_deaths"), 0.0);
    EXPECT_EQ(lagged.mpdsr.at("maternal_deaths_window"), 1.0);
    EXPECT_EQ(lagged.mpdsr.at("D8"), 100.0);
    // The window feeds the MPDSR figures alone and must not move the data quality score.
    EXPECT_EQ(lagged.score, plain.score);
}

TEST(RhEvaluateDistrict, RowsFromFacilities) {
    Rules rules = make_rules();
    // Fills just the three fields these rows are built from; everything else keeps its default, so
    // no figures or checks take part.
    auto unit = [](std::optional<double> score, std::string_view cls, std::string_view status) {
        engine::UnitResult u;
        u.score = score;
        u.dq_class = cls;
        u.status = status;
        return u;
    };
    auto d = engine::evaluate_district("Dunor",
                                       {unit(60, engine::YELLOW, engine::REPORTED), unit(70, engine::YELLOW, engine::REPORTED),
                                        unit(std::nullopt, engine::GREY, engine::ZERO_ONLY)},
                                       rules);
    // The mean of 60 and 70; the zero-only facility has no score and isn't averaged in. It still
    // counts in the grey class and in the denominator of pct_reporting, 2 of 3.
    EXPECT_EQ(d.score, 65.0);
    EXPECT_EQ(d.dq_class, engine::YELLOW);
    std::vector<std::pair<std::string, int>> classes(d.classes.begin(), d.classes.end());
    EXPECT_EQ(classes, (std::vector<std::pair<std::string, int>>{{"green", 0}, {"yellow", 2}, {"red", 0}, {"grey", 1}}));
    EXPECT_DOUBLE_EQ(*d.pct_reporting, 200.0 / 3);

    auto tie = engine::evaluate_district("D", {unit(80.5, engine::GREEN, engine::REPORTED), unit(80.0, engine::GREEN, engine::REPORTED)}, rules);
    // The mean is 80.25, a half that rounds to the even digit and so gives 80.2, not 80.3.
    EXPECT_EQ(tie.score, 80.2);
    EXPECT_EQ(tie.dq_class, engine::GREEN);

    // C5: OK, SOFT, NAS -> (1, 2, 50.0); NAP everywhere -> (0, 0, none); unheld -> no entry.
    std::vector<engine::UnitResult> units(3);
    // Checks are set by hand to fix the three ways of counting: a soft flag counts as flagged, a
    // check that can't be assessed drops out of the denominator, and one that doesn't apply
    // anywhere keeps an entry of 0 of 0 without a share.
    units[0].checks.set("C5", engine::PeriodCheck{Status::OK});
    units[1].checks.set("C5", engine::PeriodCheck{Status::SOFT});
    units[2].checks.set("C5", engine::PeriodCheck{Status::NAS});
    for (auto& u : units) u.checks.set("C3", engine::PeriodCheck{Status::NAP});
    units[0].totals = rules.values({{"ANC1", 10}});
    units[1].totals = rules.values();
    units[2].totals = rules.values({{"ANC1", 5}});
    auto checks = engine::evaluate_district("D", units, rules);
    EXPECT_EQ(checks.checks.at("C5"), (engine::CheckShare{1, 2, 50.0}));
    EXPECT_EQ(checks.checks.at("C3"), (engine::CheckShare{0, 0, std::nullopt}));
    EXPECT_FALSE(checks.checks.contains("C1"));
    // The blank facility adds nothing and doesn't make the sum missing: 10 + 5. A line blank in
    // all of them stays missing.
    EXPECT_EQ(checks.totals.get("ANC1"), 15.0);
    EXPECT_FALSE(checks.totals.get("ANC4"));
    // A unit left at its defaults counts as grey.
    EXPECT_EQ(checks.classes.at("grey"), 3);

    // A district without facilities has no share of reporting, as 0 of 0 has no value, rather than
    // 0 percent.
    auto empty = engine::evaluate_district("E", {}, rules);
    EXPECT_FALSE(empty.score);
    EXPECT_EQ(empty.dq_class, engine::GREY);
    EXPECT_FALSE(empty.pct_reporting);
    EXPECT_TRUE(empty.checks.empty());
    EXPECT_TRUE(empty.totals.all_blank());

    // Caesarean rate of 3 as a district: yellow, and no caesarean part in the score.
    engine::UnitResult f;
    f.totals = rules.values({{"DELIVERIES_HF", 100}, {"CAESAREAN", 3}, {"ANC1", 10}, {"ANC4", 8}});
    auto cs = engine::evaluate_district("D", {f}, rules);
    EXPECT_EQ(cs.bands.at("P6"), engine::YELLOW);
    // Only P1 is left to score, 8 / 10. The caesarean rate still gets its band although it takes
    // no part here.
    EXPECT_EQ(cs.performance_score, 80.0);

    // An empty window map stands for none: the MPDSR figures use the totals.
    f.totals = rules.values({{"MAT_DEATHS_HF", 2}, {"MAT_DEATHS_NOTIFIED", 1}});
    auto w0 = engine::evaluate_district("D", {f}, rules, Values());
    EXPECT_EQ(w0.mpdsr.at("D7"), 50.0);
    auto w1 = engine::evaluate_district("D", {f}, rules, rules.values({{"MAT_DEATHS_HF", 1}, {"MAT_DEATHS_NOTIFIED", 1}}));
    // The window's 1 of 1 replaces the totals' 1 of 2 for the rate, while maternal_deaths keeps
    // the 2 deaths of the period.
    EXPECT_EQ(w1.mpdsr.at("D7"), 100.0);
    EXPECT_EQ(w1.mpdsr.at("maternal_deaths"), 2.0);
}

TEST(RhReporting, CountsStatusesAndRates) {
    // Turns a list of literals into the vectors that reporting takes: first the months reviewed,
    // then the longer window for the rates.
    auto months = [](std::initializer_list<const char*> m) { return std::vector<std::string>(m.begin(), m.end()); };
    engine::RateMap empty;
    EXPECT_FALSE(engine::reporting(empty, months({"202601"}), months({"202601"})));
    // Nothing expected in the reviewed months means no record at all, even though a report was
    // received.
    engine::RateMap nothing_expected = {{"202601", {0, 1, 1}}};
    EXPECT_FALSE(engine::reporting(nothing_expected, months({"202601"}), months({"202601"})));

    // Each entry holds expected, received and on time. A blank received count is read as nothing
    // received, so the second month is not submitted instead of unknown.
    engine::RateMap q = {{"202601", {1, 1, 1}}, {"202602", {1, B, B}}, {"202603", {1, 1, 0}}};
    auto r = engine::reporting(q, months({"202601", "202602", "202603"}), months({"202601", "202602", "202603"}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->expected, 3);
    EXPECT_EQ(r->received, 2);
    EXPECT_EQ(r->on_time, 1);
    EXPECT_EQ(r->status.at("202601"), engine::ON_TIME);
    EXPECT_EQ(r->status.at("202602"), engine::NOT_SUBMITTED);
    EXPECT_EQ(r->status.at("202603"), engine::LATE);

    // Irregular counts. A month with no expected count gets no status, but its received report
    // still enters the sum: 1 + 1 + 1 + 1 = 4 against 5 expected.
    engine::RateMap gaps = {{"202601", {1, 1, 1}}, {"202602", {B, 1, 1}}, {"202603", {2, 1, 1}}, {"202604", {1, 1, 2}},
                            {"202605", {1, B, 1}}};
    auto g = engine::reporting(gaps, months({"202601", "202602", "202603", "202604", "202605"}), months({}));
    EXPECT_EQ(g->expected, 5);
    EXPECT_EQ(g->received, 4);
    EXPECT_FALSE(g->status.at("202602"));
    // On time is measured against what was received, not what was expected: 1 of 1 received is on
    // time although 2 were due. More on time than received is accepted as on time too.
    EXPECT_EQ(g->status.at("202603"), engine::ON_TIME);
    EXPECT_EQ(g->status.at("202604"), engine::ON_TIME);
    // An on-time count without a received count does not make a report received.
    EXPECT_EQ(g->status.at("202605"), engine::NOT_SUBMITTED);
    EXPECT_EQ(g->window_months, 0);
    // An empty window leaves the rates missing, while the counts of the reviewed months are still
    // there.
    EXPECT_FALSE(g->rate);

    // Twelve window months, eight expecting one report: 7 received, 5 on time.
    engine::RateMap year;
    std::vector<std::string> window;
    for (int m = 1; m <= 12; ++m) {
        std::string key = "2025" + std::string(m < 10 ? "0" : "") + std::to_string(m);
        window.push_back(key);
        // The last four months get no entry, so they don't enter window_months. The rates are 7 /
        // 8 and 5 / 8, not shares of twelve.
        if (m <= 8) year[key] = {1, m <= 7 ? 1.0 : 0.0, m <= 5 ? 1.0 : 0.0};
    }
    auto y = engine::reporting(year, months({"202512"}), window);
    // December expects nothing: no record for a December review.
    EXPECT_FALSE(y);
    auto y2 = engine::reporting(year, months({"202508"}), window);
    ASSERT_TRUE(y2);
    EXPECT_EQ(y2->window_months, 8);
    EXPECT_EQ(y2->rate, 87.5);
    EXPECT_EQ(y2->on_time_rate, 62.5);
    // The counts cover only the month reviewed, where nothing arrived; the rates above cover the
    // window. The two can differ widely, as they do here.
    EXPECT_EQ(y2->received, 0);
    EXPECT_EQ(y2->status.at("202508"), engine::NOT_SUBMITTED);

    engine::RateMap fractions = {{"202601", {1.25, 1.25, 1.25}}, {"202602", {1.25, 1.25, 1.25}}};
    auto f = engine::reporting(fractions, months({"202601", "202602"}), months({}));
    EXPECT_EQ(f->expected, 2);  // 2.5, halves to even
}

// A month in which one RMA form was expected and not received while another
// form of the month was is not submitted, whichever form it is; the record
// names, form by form, the months it lacked. A month with no form at all is
// not submitted with no form named.
TEST(RhReporting, TheFormOfTheLinesNotSent) {
    using Forms = std::array<engine::FormCounts, 3>;  // RMA I, II, III: expected, received
    // The sums over all forms are given next to the counts by form, because the status needs both:
    // the sums tell late from on time, the forms tell whether one is lacking.
    struct Case {
        const char* name;
        double expected, actual, on_time;  // over every form
        Forms forms;
        std::optional<std::string_view> status;
        std::array<bool, 3> missing;  // per form: the month named for it
    };
    // With 2 of 3 received and both on time, the sums alone read as on time, as the last case
    // shows where no form counts exist. Counts by form turn the same sums into not submitted. A
    // form with nothing expected is not lacking, and a blank received count beside an expected one
    // is the same as 0.
    const std::vector<Case> cases = {
        {"RMA I and III received, RMA II not", 3, 2, 2, {{{1, 1}, {1, 0}, {1, 1}}}, engine::NOT_SUBMITTED,
         {false, true, false}},
        {"RMA II with no received row", 3, 2, 2, {{{1, 1}, {1, B}, {1, 1}}}, engine::NOT_SUBMITTED,
         {false, true, false}},
        {"RMA I and II received, RMA III not", 3, 2, 2, {{{1, 1}, {1, 1}, {1, 0}}}, engine::NOT_SUBMITTED,
         {false, false, true}},
        {"RMA II received, RMA I not", 3, 2, 2, {{{1, 0}, {1, 1}, {1, 1}}}, engine::NOT_SUBMITTED,
         {true, false, false}},
        {"RMA II and III not, RMA I received", 3, 1, 1, {{{1, 1}, {1, 0}, {1, 0}}}, engine::NOT_SUBMITTED,
         {false, true, true}},
        {"nothing received", 3, 0, 0, {{{1, 0}, {1, 0}, {1, 0}}}, engine::NOT_SUBMITTED, {false, false, false}},
        {"every form received, one late", 3, 3, 2, {{{1, 1}, {1, 1}, {1, 1}}}, engine::LATE, {false, false, false}},
        {"RMA III not expected of the facility", 2, 2, 2, {{{1, 1}, {1, 1}, {B, B}}}, engine::ON_TIME,
         {false, false, false}},
        {"no count by form (the sums only)", 3, 2, 2, {}, engine::ON_TIME, {false, false, false}},
    };
    const std::vector<std::string> month = {"202601"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ReportCounts counts{c.expected, c.actual, c.on_time};
        // The forms are set after the three sums, which leaves the last case with default form
        // counts.
        counts.forms = c.forms;
        const engine::RateMap rates = {{"202601", counts}};
        const auto r = engine::reporting(rates, month, month);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status.at("202601"), c.status);
        // The index runs over RMA I, II and III in the order of the forms array; the list of
        // months and the yes-or-no lookup must agree for each.
        for (std::size_t form = 0; form < 3; ++form) {
            EXPECT_EQ(r->forms_missing[form], c.missing[form] ? month : std::vector<std::string>{}) << form;
            EXPECT_EQ(r->form_missing(form, "202601"), c.missing[form]) << form;
        }
        // False when no form arrived, so it can't be used alone to tell whether the month was
        // submitted.
        EXPECT_EQ(r->some_form_missing("202601"), c.missing[0] || c.missing[1] || c.missing[2]);
        // The counts stay those of every form.
        EXPECT_EQ(r->expected, engine::to_int(c.expected));
        EXPECT_EQ(r->received, engine::to_int(c.actual));
    }
}

// The counts a ratio takes: its two lines over the months holding both,
// recorded beside the months it leaves out.
TEST(RhEvaluateUnit, TheCountsOfTheMonthsARatioTakes) {
    // The required list doesn't decide which months a ratio takes; that depends on both of its
    // lines being filled in.
    Rules rules = make_rules({.required = {"ANC1", "ANC4", "LLIN_DISTRIBUTED", "FP_VISITS", "FP_NEW_ACCEPTORS"}});
    using Figures = std::vector<std::pair<std::string_view, double>>;
    // The counts are expected as numerator then denominator. They are absent in two situations:
    // nothing is left out, or no month holds both lines.
    struct Case {
        const char* name;
        std::array<Figures, 3> months;
        const char* key;
        std::optional<std::pair<double, double>> counts;  // none: the ratio leaves no month out
    };
    // In the first case February's 4 ANC1 are dropped, so P1 is (5 + 3) / (5 + 5) = 80 percent and
    // not 8 / 14. For P11 the two months of visits without acceptors go, which leaves 1 / 1 where
    // the totals would give 8 / 1. A 0 beside a blank drops a month as well, so counts are
    // recorded even though no sum changes.
    const std::vector<Case> cases = {
        {"ANC4 blank in one month",
         {Figures{{"ANC1", 5}, {"ANC4", 5}}, Figures{{"ANC1", 4}}, Figures{{"ANC1", 5}, {"ANC4", 3}}},
         "P1", std::pair{8.0, 10.0}},
        {"LLINs in a month without ANC1",
         {Figures{{"LLIN_DISTRIBUTED", 10}}, Figures{{"ANC1", 10}, {"LLIN_DISTRIBUTED", 10}}, Figures{}},
         "P2", std::pair{10.0, 10.0}},
        {"visits without new acceptors",
         {Figures{{"FP_VISITS", 1}, {"FP_NEW_ACCEPTORS", 1}}, Figures{{"FP_VISITS", 4}}, Figures{{"FP_VISITS", 3}}},
         "P11", std::pair{1.0, 1.0}},
        {"ANC4 0 beside a blank ANC1",
         {Figures{{"ANC1", 5}, {"ANC4", 5}}, Figures{{"ANC4", 0}}, Figures{{"ANC1", 5}, {"ANC4", 3}}},
         "P1", std::pair{8.0, 10.0}},
        {"every month holds both",
         {Figures{{"ANC1", 5}, {"ANC4", 5}}, Figures{{"ANC1", 4}, {"ANC4", 2}}, Figures{}}, "P1", std::nullopt},
        {"no month holds both: the months are named, no counts taken",
         {Figures{{"FP_VISITS", 4}}, Figures{}, Figures{}}, "P11", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::MonthValues months;
        const char* keys[] = {"202601", "202602", "202603"};
        for (std::size_t i = 0; i < 3; ++i) {
            Values v = rules.values();
            for (const auto& [name, x] : c.months[i]) v.set(name, x);
            months.emplace(keys[i], std::move(v));
        }
        const auto u = engine::evaluate_unit("F", months, rules);
        const auto* counts = u.left_out_counts.find(c.key);
        // The lookup gives null where no counts are recorded; the test stops on a mismatch, as the
        // pointer is read next.
        ASSERT_EQ(counts != nullptr, c.counts.has_value());
        if (!c.counts) continue;
        EXPECT_EQ(*counts, *c.counts);
        // The stored ratio has to follow from the stored counts, so that the two can be shown side
        // by side.
        EXPECT_NEAR((*u.performance.find(c.key)).value(), 100.0 * c.counts->first / c.counts->second, 1e-9);
    }
}

// A district's ratio is over the facility-months that hold both of its
// lines, as each facility's own: a facility whose complications line is
// blank beside its deliveries adds no deliveries to the district's rate.
TEST(RhEvaluateDistrict, ARatioIsOverTheFacilityMonthsHoldingBothLines) {
    Rules rules = make_rules({.required = {"DELIVERIES_HF", "OBST_COMPLICATIONS", "ANC1", "ANC4"}});
    using Figures = std::vector<std::pair<std::string_view, double>>;
    using Quarter = std::array<Figures, 3>;
    // Each facility has three months of figures. What is left out is named by facility here, not
    // by month as it is for a single unit.
    struct Case {
        const char* name;
        std::vector<Quarter> facilities;
        const char* key;
        std::optional<double> rate;
        std::vector<std::string> left_out;  // the facilities named
    };
    // In the first case F2's 40 deliveries stay out, so P7 is 2 / 10 = 20 percent; dividing by all
    // 50 would give 4. In the second only F1's middle month goes: (1 + 3 + 4) / (10 + 10 + 20) =
    // 20 percent, and F1 is named although its other months count.
    const std::vector<Case> cases = {
        {"a facility with its complications blank all quarter",
         {Quarter{Figures{{"DELIVERIES_HF", 10}, {"OBST_COMPLICATIONS", 2}}, Figures{}, Figures{}},
          Quarter{Figures{{"DELIVERIES_HF", 30}}, Figures{{"DELIVERIES_HF", 10}}, Figures{}}},
         "P7", 20.0, {"F2"}},
        {"one month blank in one facility",
         {Quarter{Figures{{"DELIVERIES_HF", 10}, {"OBST_COMPLICATIONS", 1}}, Figures{{"DELIVERIES_HF", 10}},
                  Figures{{"DELIVERIES_HF", 10}, {"OBST_COMPLICATIONS", 3}}},
          Quarter{Figures{{"DELIVERIES_HF", 20}, {"OBST_COMPLICATIONS", 4}}, Figures{}, Figures{}}},
         "P7", 20.0, {"F1"}},
        {"every month holds both: the summed figures",
         {Quarter{Figures{{"ANC1", 10}, {"ANC4", 5}}, Figures{}, Figures{}},
          Quarter{Figures{{"ANC1", 10}, {"ANC4", 3}}, Figures{}, Figures{}}},
         "P1", 40.0, {}},
        {"no facility-month holds both: missing, the facilities named",
         {Quarter{Figures{{"DELIVERIES_HF", 10}}, Figures{}, Figures{}},
          Quarter{Figures{{"OBST_COMPLICATIONS", 1}}, Figures{}, Figures{}}},
         "P7", std::nullopt, {"F1", "F2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<engine::UnitResult> units;
        for (std::size_t f = 0; f < c.facilities.size(); ++f) {
            engine::MonthValues months;
            const char* keys[] = {"202601", "202602", "202603"};
            for (std::size_t i = 0; i < 3; ++i) {
                Values v = rules.values();
                for (const auto& [name, x] : c.facilities[f][i]) v.set(name, x);
                months.emplace(keys[i], std::move(v));
            }
            // Each facility goes through the full unit evaluation first, since the district reads
            // the months and figures kept in those results. The names F1 and F2 come from the
            // position.
            units.push_back(engine::evaluate_unit("F" + std::to_string(f + 1), months, rules));
        }
        const auto d = engine::evaluate_district("D", units, rules);
        const auto rate = d.performance.at(c.key);
        // Presence is settled before the rate is dereferenced, so the case without a shared month
        // ends in a missing rate and still has its facilities compared.
        ASSERT_EQ(rate.has_value(), c.rate.has_value());
        if (c.rate) EXPECT_NEAR(*rate, *c.rate, 1e-9);
        const auto* left = d.left_out.find(c.key);
        EXPECT_EQ(left == nullptr ? std::vector<std::string>{} : *left, c.left_out);
        // The scope's figure of the document is the same function's.
        std::vector<const engine::UnitResult*> all;
        // The pointers refer to elements of units, so the vector must not grow or be destroyed
        // while they are in use.
        for (const auto& u : units) all.push_back(&u);
        // Compared exactly rather than within a margin: both paths are to run the same
        // computation, so even a last-digit difference would show that they had parted.
        EXPECT_EQ(engine::facility_months_performance(all, d.totals, rules).performance.at(c.key), rate);
    }
}
