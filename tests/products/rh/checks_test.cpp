// The monthly checks C1..C9, the death checks M1..M6, the cross-checks
// X1..X16 and the judgement of a check on a period's totals.
#include <gtest/gtest.h>

#include "rh_fixture.hpp"

using namespace rh_test;

namespace {

constexpr double B = rh::BLANK;
using Figures = std::vector<std::pair<std::string_view, double>>;

// Starts from the value set of the same rules the checks will run with, then overwrites the named
// figures only. A figure a case doesn't name stays blank, which is not zero: an empty list gives
// C1 "missing", while zeros are compared as real numbers.
Values values_of(const Rules& rules, const Figures& figures) {
    Values v = rules.values();
    for (const auto& [name, x] : figures) v.set(name, x);
    return v;
}

// One expected outcome: run every check on the figures, look up the one named by id, and match its
// status, code and args exactly. The order of args counts, so {12, 10} and {10, 12} are different
// results.
struct Case {
    std::string id;
    Figures figures;
    Status status;
    std::string code;
    std::vector<long long> args;
};

// Each case runs the whole set of checks but looks at its own id only, so figures left blank for
// other checks do no harm. The helper returns void because ASSERT_NE needs that. A missing id ends
// this helper and skips the remaining cases, whereas a wrong status, code or args is recorded and
// the loop goes on.
void expect_cases(const Rules& rules, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        auto checks = engine::run_checks(values_of(rules, c.figures), rules);
        const auto* got = checks.find(c.id);
        // The position is counted from zero over the whole table, not per check. The pointer
        // subtraction works only because c is a reference into the vector; looping over copies
        // would make it meaningless.
        std::string where = c.id + " case " + std::to_string(&c - cases.data());
        ASSERT_NE(got, nullptr) << where;
        EXPECT_EQ(got->status, c.status) << where << " " << engine::status_word(got->status);
        EXPECT_EQ(got->code, c.code) << where;
        // Copied into a plain vector so that the comparison covers length, order and values at
        // once, whatever container the result uses.
        EXPECT_EQ(std::vector<long long>(got->args.begin(), got->args.end()), c.args) << where;
    }
}

}  // namespace

TEST(RhChecks, CoherenceChecksC1ToC9) {
    Rules rules = make_rules();
    using S = Status;
    // The rows fix which rule wins when several could apply. In C3 and C4 blank deliveries come
    // first, then an excess, then zero deliveries: 0 deliveries with 2 AMTSL is HARD, not
    // "no_deliveries". C5 has no such zero case, so 0 against 0 is OK. C2 reports the absolute gap
    // both ways, 3 for 13 or 7 nets against 10, with the shortfall only SOFT. C8 skips blank
    // methods, so 5 new acceptors stand against 3 + 1 = 4, and a sum above the acceptors is
    // accepted.
    expect_cases(rules, {
        {"C1", {}, S::NAS, "missing", {}},
        {"C1", {{"ANC1", 10}, {"ANC4", 12}}, S::SOFT, "anc4_gt_anc1", {2}},
        {"C1", {{"ANC1", 10.0}, {"ANC4", 12.0}}, S::SOFT, "anc4_gt_anc1", {2}},
        {"C1", {{"ANC1", 10}, {"ANC4", 10}}, S::OK, "", {}},
        {"C2", {}, S::NAS, "missing", {}},
        {"C2", {{"ANC1", 10}, {"LLIN_DISTRIBUTED", 10}}, S::OK, "", {}},
        {"C2", {{"ANC1", 10}, {"LLIN_DISTRIBUTED", 13}}, S::HARD, "llin_gt_anc1", {3}},
        {"C2", {{"ANC1", 10}, {"LLIN_DISTRIBUTED", 7}}, S::SOFT, "llin_lt_anc1", {3}},
        {"C3", {}, S::NAS, "deliveries_missing", {}},
        {"C3", {{"DELIVERIES_HF", 0}}, S::NAP, "no_deliveries", {}},
        {"C3", {{"DELIVERIES_HF", 0}, {"AMTSL", 0}}, S::NAP, "no_deliveries", {}},
        {"C3", {{"DELIVERIES_HF", 0}, {"AMTSL", 2}}, S::HARD, "amtsl_gt_deliveries", {2}},
        {"C3", {{"DELIVERIES_HF", 5}}, S::NAS, "amtsl_missing", {}},
        {"C3", {{"AMTSL", 5}}, S::NAS, "deliveries_missing", {}},
        {"C3", {{"DELIVERIES_HF", 5}, {"AMTSL", 5}}, S::OK, "", {}},
        {"C4", {}, S::NAS, "deliveries_missing", {}},
        {"C4", {{"DELIVERIES_HF", 0}, {"EBF_COUNSEL_48H", 2}}, S::HARD, "pnc48_gt_deliveries", {2}},
        {"C4", {{"DELIVERIES_HF", 0}}, S::NAP, "no_deliveries", {}},
        {"C4", {{"DELIVERIES_HF", 0}, {"EBF_COUNSEL_48H", 0}}, S::NAP, "no_deliveries", {}},
        {"C4", {{"DELIVERIES_HF", 8}, {"EBF_COUNSEL_48H", 0}}, S::OK, "", {}},
        {"C4", {{"DELIVERIES_HF", 8}}, S::NAS, "pnc48_missing", {}},
        {"C5", {}, S::NAS, "missing", {}},
        {"C5", {{"DELIVERIES_HF", 0}, {"CAESAREAN", 0}}, S::OK, "", {}},
        {"C5", {{"DELIVERIES_HF", 4}, {"CAESAREAN", 5}}, S::HARD, "cs_gt_deliveries", {1}},
        {"C6", {}, S::NAS, "missing", {}},
        {"C6", {{"DELIVERIES_HF", 4}, {"OBST_COMPLICATIONS", 6}}, S::SOFT, "complications_gt_deliveries", {2}},
        {"C6", {{"DELIVERIES_HF", 4}, {"OBST_COMPLICATIONS", 4}}, S::OK, "", {}},
        {"C7", {}, S::NAS, "missing", {}},
        {"C7", {{"FP_COUNSELLED", 3}, {"FP_NEW_ACCEPTORS", 5}}, S::HARD, "new_gt_counselled", {2}},
        {"C7", {{"FP_COUNSELLED", 5}, {"FP_NEW_ACCEPTORS", 5}}, S::OK, "", {}},
        {"C8", {}, S::NAS, "missing", {}},
        {"C8", {{"FP_NEW_ACCEPTORS", 5}, {"FP_PILL", 3}, {"FP_IUD", 1}}, S::HARD, "new_gt_method_sum", {5, 4}},
        {"C8", {{"FP_NEW_ACCEPTORS", 3}, {"FP_PILL", 3}, {"FP_IUD", 1}}, S::OK, "", {}},
        {"C9", {}, S::NAS, "missing", {}},
        {"C9", {{"DELIVERIES_HF", 4}, {"PNC_6_10_DAYS", 6}}, S::HARD, "pnc610_gt_deliveries", {2}},
        {"C9", {{"DELIVERIES_HF", 4}, {"PNC_6_10_DAYS", 0}}, S::OK, "", {}},
    });
}

TEST(RhChecks, DeathChecksM1ToM6) {
    Rules rules = make_rules();
    using S = Status;
    // Fills in all four lines M1 adds up, with stillbirths defaulting to an entered 0 rather than
    // blank. The M1 "missing" row can't use it and is written out by hand, leaving the macerated
    // line blank.
    auto births = [](double deliveries, double live, double fresh = 0, double macerated = 0) {
        return Figures{{"DELIVERIES_HF", deliveries}, {"LIVE_BIRTHS", live}, {"STILLBIRTH_FRESH", fresh},
                       {"STILLBIRTH_MACERATED", macerated}};
    };
    // M1 tolerates a small excess of births, and the rows fit the larger of 1 and a tenth of
    // deliveries: 55 on 50 passes, 54 + 1 + 1 = 56 gives {56, 50, 6}, and 5 on 3 exceeds the
    // allowance of 1. A shortfall has no tolerance, so 9 on 10 is HARD. M3 adds facility and
    // community deaths, 1 + 1 = 2, and treats a blank community line as nothing. M4 flags a
    // positive notified count even with the death lines blank, but a notified 0 is then just
    // "missing". One entered count is enough for M5, even a 0.
    expect_cases(rules, {
        {"M1", births(0, 0), S::NAP, "no_deliveries", {}},
        {"M1", births(0, 1), S::OK, "", {}},
        {"M1", births(0, 2), S::SOFT, "births_gt_deliveries", {2, 0, 2}},
        {"M1", births(10, 9), S::HARD, "births_lt_deliveries", {9, 10}},
        {"M1", births(10, 11), S::OK, "", {}},
        {"M1", births(10, 11, 1), S::SOFT, "births_gt_deliveries", {12, 10, 2}},
        {"M1", births(50, 55), S::OK, "", {}},
        {"M1", births(50, 54, 1, 1), S::SOFT, "births_gt_deliveries", {56, 50, 6}},
        {"M1", births(3, 5), S::SOFT, "births_gt_deliveries", {5, 3, 2}},
        {"M1", births(3, 4), S::OK, "", {}},
        {"M1", {{"DELIVERIES_HF", 0}, {"LIVE_BIRTHS", 0}, {"STILLBIRTH_FRESH", 0}}, S::NAS, "missing", {}},
        {"M2", {}, S::NAS, "missing", {}},
        {"M2", {{"LIVE_BIRTHS", 0}, {"NEONATAL_DEATHS_EARLY", 0}}, S::OK, "", {}},
        {"M2", {{"LIVE_BIRTHS", 0}, {"NEONATAL_DEATHS_EARLY", 1}}, S::HARD, "enn_gt_live_births", {1, 0}},
        {"M3", {{"MAT_DEATHS_HF", 0}}, S::NAP, "no_maternal_death", {}},
        {"M3", {{"MAT_DEATHS_HF", 1}}, S::NAS, "missing", {}},
        {"M3", {{"MAT_DEATHS_REVIEWED", 1}}, S::NAS, "missing", {}},
        {"M3", {{"MAT_DEATHS_HF", 1}, {"MAT_DEATHS_COMMUNITY", 1}, {"MAT_DEATHS_REVIEWED", 2}}, S::OK, "", {}},
        {"M3", {{"MAT_DEATHS_HF", 1}, {"MAT_DEATHS_COMMUNITY", 1}, {"MAT_DEATHS_REVIEWED", 3}}, S::SOFT,
         "md_reviewed_gt_deaths", {3, 2}},
        {"M4", {{"MAT_DEATHS_NOTIFIED", 2}}, S::SOFT, "md_notified_not_on_rma", {2}},
        {"M4", {{"MAT_DEATHS_NOTIFIED", 0}}, S::NAS, "missing", {}},
        {"M4", {{"MAT_DEATHS_HF", 0}, {"MAT_DEATHS_NOTIFIED", 1}}, S::SOFT, "md_notified_gt_deaths", {1, 0}},
        {"M4", {{"MAT_DEATHS_HF", 0}}, S::NAP, "no_maternal_death", {}},
        {"M4", {{"MAT_DEATHS_HF", 2}, {"MAT_DEATHS_NOTIFIED", 2}}, S::OK, "", {}},
        {"M5", {{"STILLBIRTH_FRESH", 0}, {"STILLBIRTH_MACERATED", 0}, {"NEONATAL_DEATHS_EARLY", 0}}, S::NAP,
         "no_perinatal_death", {}},
        {"M5", {{"STILLBIRTH_FRESH", 1}, {"STILLBIRTH_MACERATED", 0}, {"NEONATAL_DEATHS_EARLY", 0}}, S::NAS,
         "missing", {}},
        {"M5", {{"STILLBIRTH_FRESH", 1}, {"STILLBIRTH_MACERATED", 0}, {"NEONATAL_DEATHS_EARLY", 0},
                {"PERINATAL_DEATHS_NOTIFIED", 0}}, S::OK, "", {}},
        {"M5", {{"STILLBIRTH_FRESH", 0}, {"STILLBIRTH_MACERATED", 0}, {"NEONATAL_DEATHS_EARLY", 0},
                {"PERINATAL_DEATHS_REVIEWED", 1}}, S::SOFT, "perinatal_counts_gt_deaths", {1, 0, 0}},
        {"M5", {{"STILLBIRTH_MACERATED", 0}, {"NEONATAL_DEATHS_EARLY", 0}}, S::NAS, "missing", {}},
        {"M6", {{"MAT_DEATHS_HF", 0}, {"IDSR_MAT_DEATHS", 0}}, S::OK, "", {}},
        {"M6", {{"MAT_DEATHS_HF", 1}, {"MAT_DEATHS_COMMUNITY", 1}, {"IDSR_MAT_DEATHS", 2}}, S::OK, "", {}},
        {"M6", {{"MAT_DEATHS_HF", 1}, {"IDSR_MAT_DEATHS", 0}}, S::SOFT, "rma_vs_idsr", {1, 0}},
        {"M6", {{"MAT_DEATHS_HF", 0}}, S::NAS, "missing", {}},
        // Figures are printed as whole numbers, halves to even.
        {"M2", {{"LIVE_BIRTHS", 0}, {"NEONATAL_DEATHS_EARLY", 2.5}}, S::HARD, "enn_gt_live_births", {2, 0}},
        {"M2", {{"LIVE_BIRTHS", 0}, {"NEONATAL_DEATHS_EARLY", 3.5}}, S::HARD, "enn_gt_live_births", {4, 0}},
    });
}

TEST(RhChecks, CrossChecksX1ToX16) {
    Rules rules = make_rules();
    using S = Status;
    // Most rows compare a part with its whole and report {part, whole}. A part of 0 passes even
    // when the whole is blank, since it can't exceed anything, but a part of 3 with a blank whole
    // is "missing". X12 needs equality with facility plus community deaths, so 2 causes against 1
    // + 0 is "x_ne". X12 and X13 give "x_part_missing" when deaths are reported and the breakdown
    // is blank, and for X13 zero deaths don't trigger it.
    expect_cases(rules, {
        {"X1", {{"ANC1_FIRST_TRIMESTER", 12}, {"ANC1", 10}}, S::HARD, "x_gt", {12, 10}},
        {"X1", {{"ANC1_FIRST_TRIMESTER", 10}, {"ANC1", 10}}, S::OK, "", {}},
        {"X1", {{"ANC1_FIRST_TRIMESTER", 0}}, S::OK, "", {}},
        {"X1", {{"ANC1", 10}}, S::NAS, "missing", {}},
        {"X1", {{"ANC1_FIRST_TRIMESTER", 3}}, S::NAS, "missing", {}},
        {"X2", {{"BP_HIGH_PROTEINURIA", 3}, {"BP_HIGH", 2}}, S::HARD, "x_gt", {3, 2}},
        {"X3", {{"RESP_DISTRESS_ANC_OXYGEN", 3}, {"RESP_DISTRESS_ANC", 2}}, S::HARD, "x_gt", {3, 2}},
        {"X4", {{"SYPHILIS_TREATED", 3}, {"SYPHILIS_DIAGNOSED", 2}}, S::SOFT, "x_gt", {3, 2}},
        {"X5", {{"HEPB_POSITIVE", 3}, {"HEPB_SCREENED", 2}}, S::HARD, "x_gt", {3, 2}},
        {"X6", {{"AMTSL_CARBETOCIN", 3}, {"DELIVERIES_HF", 2}}, S::HARD, "x_gt", {3, 2}},
        {"X7", {{"PP_HYPOXAEMIA_OXYGEN", 3}, {"PP_HYPOXAEMIA", 2}}, S::HARD, "x_gt", {3, 2}},
        {"X8", {{"FP_POSTPARTUM_WOMEN", 3}, {"DELIVERIES_HF", 2}}, S::SOFT, "x_gt", {3, 2}},
        {"X9", {{"FP_POSTABORTION_WOMEN", 3}, {"ABORTIONS", 2}}, S::SOFT, "x_gt", {3, 2}},
        {"X10", {{"ASPHYXIA_RESUSCITATED", 3}, {"ASPHYXIA", 2}}, S::HARD, "x_gt", {3, 2}},
        {"X11", {{"PREMATURE", 3}, {"LIVE_BIRTHS", 2}}, S::HARD, "x_gt", {3, 2}},
        {"X12", {{"MAT_DEATHS_HF", 1}}, S::SOFT, "x_part_missing", {1}},
        {"X12", {{"MD_CAUSES", 1}}, S::NAS, "missing", {}},
        {"X12", {{"MD_CAUSES", 2}, {"MAT_DEATHS_HF", 1}, {"MAT_DEATHS_COMMUNITY", 0}}, S::SOFT, "x_ne", {2, 1}},
        {"X12", {{"MD_CAUSES", 0}, {"MAT_DEATHS_HF", 0}, {"MAT_DEATHS_COMMUNITY", 0}}, S::NAP, "none", {}},
        {"X12", {{"MD_CAUSES", 2}, {"MAT_DEATHS_HF", 1}, {"MAT_DEATHS_COMMUNITY", 1}}, S::OK, "", {}},
        {"X13", {{"NEONATAL_DEATHS_EARLY", 0}}, S::NAS, "missing", {}},
        {"X13", {{"NEONATAL_DEATHS_EARLY", 2}}, S::SOFT, "x_part_missing", {2}},
        {"X14", {{"MAT_DEATHS_HF", 3}, {"DEATHS_TOTAL_FACILITY", 2}}, S::HARD, "x_gt", {3, 2}},
        {"X15", {{"MAPE_EARLY_NEONATAL_DEATHS", 2}}, S::SOFT, "x_not_on_rma", {2}},
        {"X15", {{"MAPE_EARLY_NEONATAL_DEATHS", 0}}, S::NAS, "missing", {}},
        {"X15", {{"MAPE_EARLY_NEONATAL_DEATHS", 3}, {"NEONATAL_DEATHS_EARLY", 2}}, S::SOFT, "x_gt", {3, 2}},
        {"X15", {{"MAPE_EARLY_NEONATAL_DEATHS", 0}, {"NEONATAL_DEATHS_EARLY", 0}}, S::OK, "", {}},
        {"X16", {{"NN_HYPOXAEMIC_DEATHS", 3}, {"NN_HYPOXAEMIA", 2}}, S::HARD, "x_gt", {3, 2}},
        // A fractional sum is compared unrounded; only the figures are rounded.
        {"X16", {{"NN_HYPOXAEMIC_DEATHS", 2.4}, {"NN_HYPOXAEMIA", 2.2}}, S::HARD, "x_gt", {2, 2}},
    });

    // X12 with the community line unmapped compares with the facility line alone.
    Rules no_community = make_rules({.unmapped = {"MAT_DEATHS_COMMUNITY"}});
    // The figure of 5 is set on purpose although the line is unmapped. Were it added in, X12 would
    // compare 1 with 6 and fail; leaving it out gives 1 against 1.
    expect_cases(no_community, {{"X12", {{"MD_CAUSES", 1}, {"MAT_DEATHS_HF", 1}, {"MAT_DEATHS_COMMUNITY", 5}},
                                 S::OK, "", {}}});
    // ... and with the facility line unmapped or unused, the check is absent.
    Rules no_facility = make_rules({.unmapped = {"MAT_DEATHS_HF"}});
    EXPECT_FALSE(engine::run_checks(values_of(no_facility, {{"MD_CAUSES", 1}}), no_facility).contains("X12"));
    Rules unused = make_rules();
    unused.add_unused("MAT_DEATHS_HF");
    EXPECT_FALSE(engine::extra_checks(values_of(unused, {{"MD_CAUSES", 1}}), unused).contains("X12"));
    // set_unused replaces the list where add_unused extended it. MAT_DEATHS_HF is therefore in use
    // again, which is why X12 returns below while X1 drops out.
    unused.set_unused({"ANC1_FIRST_TRIMESTER"});
    auto x = engine::extra_checks(values_of(unused, {}), unused);
    EXPECT_FALSE(x.contains("X1"));
    EXPECT_TRUE(x.contains("X12"));
}

TEST(RhChecks, WhichChecksRunAndInWhatOrder) {
    // A form without any cross-check line gives no X entry at all.
    std::set<std::string, std::less<>> x_lines;
    // The lines to unmap are gathered from the engine's own table, so a row added there is covered
    // without editing this list.
    for (const auto& row : engine::EXTRA_CHECKS()) {
        for (auto v : row.parts) x_lines.insert(std::string(rh::var_name(v)));
    }
    // M3, M4 and M6 also read the facility death line, so it has to stay mapped for them to appear
    // in the expected ids. X14 is removed through its other side instead, by unmapping the
    // facility total.
    x_lines.erase("MAT_DEATHS_HF");
    x_lines.insert("DEATHS_TOTAL_FACILITY");
    Rules plain = make_rules({.unmapped = x_lines});
    auto ids = engine::run_checks(plain.values(), plain).ids();
    // Compares order as well as membership: the C checks come first, then the M checks.
    EXPECT_EQ(ids, (std::vector<std::string_view>{"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "M1", "M2",
                                                  "M3", "M4", "M5", "M6"}));
    EXPECT_TRUE(engine::extra_checks(plain.values(), plain).empty());

    Rules all = make_rules();
    auto every = engine::run_checks(all.values(), all).ids();
    // 9 C checks + 6 M checks + 16 X checks = 31. The first fifteen take indexes 0 to 14, so X1
    // must sit at 15.
    EXPECT_EQ(every.size(), 31u);
    EXPECT_EQ(every[15], "X1");

    // An unmapped line removes the check's entry altogether, unlike a mapped but blank line, which
    // keeps the entry with status NAS. Callers must therefore expect an id to be absent.
    Rules no_llin = make_rules({.unmapped = {"LLIN_DISTRIBUTED"}});
    auto c = engine::run_checks(no_llin.values(), no_llin);
    EXPECT_TRUE(c.contains("C1"));
    EXPECT_FALSE(c.contains("C2"));
    Rules no_methods = make_rules({.fp_methods = {}});
    EXPECT_FALSE(engine::run_checks(no_methods.values(), no_methods).contains("C8"));
    Rules no_perinatal = make_rules({.unmapped = {"PERINATAL_DEATHS_NOTIFIED", "PERINATAL_DEATHS_REVIEWED"}});
    EXPECT_FALSE(engine::run_checks(no_perinatal.values(), no_perinatal).contains("M5"));

    // An unconfirmed death line counts as unmapped until confirmed.
    variables::VariableMap vars;
    for (auto name : {"MAT_DEATHS_HF", "MAT_DEATHS_REVIEWED"}) {
        vars.set(name, Variable{name, {"ind"}, {}, false, true, false, ""});
    }
    Rules unconfirmed(vars, {}, {}, Json::object());
    EXPECT_FALSE(engine::run_checks(unconfirmed.values(), unconfirmed).contains("M3"));
    // with_confirmed returns a separate Rules, so the same two lines can be run before and after
    // confirmation.
    Rules confirmed = unconfirmed.with_confirmed();
    EXPECT_TRUE(engine::run_checks(confirmed.values(), confirmed).contains("M3"));
}

TEST(RhChecks, PeriodJudgementOnTotalsOfUsableMonths) {
    Rules rules = make_rules();
    // period_check takes pointers, so the loop must bind by reference: pointers to loop copies
    // would dangle. They stay valid for the call because the vector passed in, even a temporary
    // one, outlives it.
    auto judge = [&](std::string_view id, const std::vector<Values>& months) {
        std::vector<const Values*> p;
        for (const auto& m : months) p.push_back(&m);
        return engine::period_check(id, p, rules);
    };
    // April alone has 8 ANC4 against 0 ANC1 and is SOFT by 8. Over both months the totals are 10
    // and 8, so the period passes: the judgement is made on sums, not by collecting the monthly
    // results.
    Values march = month(rules, {{"ANC1", 10}, {"ANC4", 0}});
    Values april = month(rules, {{"ANC1", 0}, {"ANC4", 8}});
    auto april_alone = engine::run_checks(april, rules).at("C1");
    EXPECT_EQ(april_alone.status, Status::SOFT);
    EXPECT_EQ(april_alone.args, engine::Args({8}));
    auto quarter = judge("C1", {march, april});
    // Stops the test before the optional is dereferenced, since an empty one has no status to
    // read.
    ASSERT_TRUE(quarter);
    EXPECT_EQ(quarter->status, Status::OK);

    // A month with ANC4 blank does not count.
    Values may = month(rules, {{"ANC1", 0}});
    // The totals are 10 + 0 + 0 = 10 for ANC1 and 0 + 12 = 12 for ANC4, an excess of 2.
    auto three = judge("C1", {march, month(rules, {{"ANC1", 0}, {"ANC4", 12}}), may});
    EXPECT_EQ(three->status, Status::SOFT);
    EXPECT_EQ(three->args, engine::Args({2}));

    // With no usable month the answer is an empty optional, not a NAS result.
    EXPECT_FALSE(judge("C2", {march, april}));  // nets blank every month
    EXPECT_FALSE(judge("C1", {}));
    Values deaths = month(rules, {{"MAT_DEATHS_HF", 0}, {"MAT_DEATHS_NOTIFIED", 3}, {"IDSR_MAT_DEATHS", 1},
                                  {"MD_CAUSES", 1}, {"NND_FIRST_WEEK_PNC", 1}, {"NEONATAL_DEATHS_EARLY", 0},
                                  {"MAPE_EARLY_NEONATAL_DEATHS", 1}});
    // These ids give no period result even though the figures are entered and would raise findings
    // in a single month, such as 3 notified deaths against 0 for M4.
    for (auto id : {"M4", "M6", "X12", "X13", "X15"}) EXPECT_FALSE(judge(id, {deaths, deaths})) << id;
    Rules no_anc4 = make_rules({.unmapped = {"ANC4"}});
    // The judge lambda is tied to the full rules, so the call with ANC4 unmapped is made directly.
    std::vector<const Values*> none = {&march};
    EXPECT_FALSE(engine::period_check("C1", none, no_anc4));

    // The inputs listed are not every line a check reads: X12 leaves out community deaths and C8
    // leaves out the family planning methods, both of which may be blank without stopping the
    // check. An unknown id gives an empty list.
    EXPECT_EQ(engine::check_inputs("X12"), (std::vector<rh::Var>{rh::Var::MD_CAUSES, rh::Var::MAT_DEATHS_HF}));
    EXPECT_EQ(engine::check_inputs("C8"), (std::vector<rh::Var>{rh::Var::FP_NEW_ACCEPTORS}));
    EXPECT_TRUE(engine::check_inputs("Z9").empty());

    // sum_months: 2, blank and absent give 2; absent everywhere stays blank; zeros stay 0.
    Values a = month(rules, {{"ANC1", 2}, {"ANC4", 0}});
    Values b = month(rules, {{"ANC4", 0}});
    Values c = rules.values();
    auto totals = engine::sum_months(std::vector<Values>{a, b, c}, rules.layout());
    EXPECT_EQ(totals.get("ANC1"), 2.0);
    EXPECT_EQ(totals.get("ANC4"), 0.0);
    // Tests that the optional is empty. A total of 0.0 would count as present here, so blank and
    // zero can't be confused.
    EXPECT_FALSE(totals.get("DELIVERIES_HF"));
    EXPECT_TRUE(engine::sum_months(std::vector<Values>{}, rules.layout()).all_blank());

    // M5 on totals still reads its review lines: blank in every usable month -> missing.
    Values sb = month(rules, {{"STILLBIRTH_FRESH", 1}, {"STILLBIRTH_MACERATED", 0}, {"NEONATAL_DEATHS_EARLY", 0}});
    // Unlike C2 above, M5 does return a result when its notified and reviewed lines are blank in
    // both months. The death lines are complete and total 2 stillbirths, so the answer is NAS.
    auto m5 = judge("M5", {sb, sb});
    ASSERT_TRUE(m5);
    EXPECT_EQ(m5->status, Status::NAS);
}

TEST(RhChecks, ReportedDeath) {
    Rules rules = make_rules();
    engine::Mpdsr empty;
    // A notified death on the monthly form is enough by itself, with nothing in the second source.
    EXPECT_TRUE(engine::reported_death(month(rules, {{"MAT_DEATHS_NOTIFIED", 1}}), empty));
    engine::Mpdsr zeros;
    for (auto key : {"maternal_deaths", "perinatal_deaths", "maternal_deaths_window", "perinatal_deaths_window"}) {
        zeros.set(key, 0.0);
    }
    // Adds a key that is present but has no value; it must not count as a death either.
    zeros.set("D7", std::nullopt);
    // Entered zeros in both sources are not a reported death; only a positive figure is.
    EXPECT_FALSE(engine::reported_death(month(rules, {{"MAT_DEATHS_HF", 0}, {"STILLBIRTH_FRESH", 0}}), zeros));
    // Copied from the zeros so that the one changed key, along with blank form values, is the sole
    // possible cause of the true result.
    engine::Mpdsr window = zeros;
    window.set("maternal_deaths_window", 1.0);
    EXPECT_TRUE(engine::reported_death(rules.values(), window));
}
