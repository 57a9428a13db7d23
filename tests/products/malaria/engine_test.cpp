/*
 * Pins the engine's rules one function at a time, from rates and record flags through the check
 * catalogue and check outcomes to report status, required lines and priority. Inputs are small
 * hand-built line maps, with a presence set that says which lines are stored anywhere in scope; no
 * whole dataset is evaluated here. The case tables vary one condition at a time, so neighbouring
 * rows show where one outcome turns into another. Absent, zero and nearly zero values are kept
 * apart throughout, because the engine answers differently for each.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "builder.hpp"
#include "products/malaria/engine.hpp"

namespace engine = corvane::products::malaria::engine;
namespace lines = corvane::products::malaria::lines;
using corvane::products::malaria::LineMap;
using engine::CheckResult;
using engine::Number;
using engine::ScoreRow;

namespace {

// Sets the listed lines and leaves the rest unset, so a stored 0 stays distinct from a missing
// line: for c02, two zeros give "na" while a missing tested_combined gives "skip".
LineMap map_of(std::initializer_list<std::pair<const char*, double>> entries) {
    LineMap m;
    for (const auto& [k, v] : entries) m.set(lines::key_id(k), v);
    return m;
}

// With every line marked present, a "skip" in a case table can only come from the values passed
// in.
engine::Present all_present() {
    engine::Present p;
    p.set();
    return p;
}

TEST(MalariaRecords, RatesAndJudgements) {
    EXPECT_EQ(engine::rate(3, 4), 75.0);
    EXPECT_EQ(engine::rate(0, 5), 0.0);
    // Rates are percentages without a cap: 6 over 4 stays 150, so an impossible ratio remains
    // visible.
    EXPECT_EQ(engine::rate(6, 4), 150.0);
    EXPECT_FALSE(engine::rate(5, 0));
    // A denominator this close to zero counts as zero; dividing by it would give an enormous
    // percentage.
    EXPECT_FALSE(engine::rate(5, 1e-10));
    EXPECT_FALSE(engine::rate(std::nullopt, 5));
    EXPECT_FALSE(engine::rate(5, std::nullopt));

    struct Case {
        const char* status;
        std::optional<std::string_view> repeats;
        bool counted, shown, failed, impossible;
    };
    // "nd" and "incoherent" are both failed and impossible, while "gap" is failed only. A repeat
    // takes a result out of counted, failed and impossible, yet an incoherent twin is still shown.
    const Case cases[] = {
        {"ok", {}, true, false, false, false},        {"incoherent", {}, true, true, true, true},
        {"nd", {}, true, true, true, true},           {"gap", {}, true, false, true, false},
        {"na", {}, true, false, false, false},        {"skip", {}, false, false, false, false},
        {"incoherent", "twin", false, true, false, false}, {"gap", "parts", false, false, false, false},
    };
    for (const auto& c : cases) {
        CheckResult r{"c01", c.status, 1, 1, c.repeats};
        EXPECT_EQ(r.counted(), c.counted) << c.status;
        EXPECT_EQ(r.shown_impossible(), c.shown) << c.status;
        EXPECT_EQ(r.failed(), c.failed) << c.status;
        EXPECT_EQ(r.impossible(), c.impossible) << c.status;
    }
    // The ratio is the second side over the first, 2 / 4 = 0.5, and has no value when the first is
    // zero or the second is missing.
    EXPECT_EQ(CheckResult({"c01", "ok", 4, 2, std::nullopt}).ratio(), 0.5);
    EXPECT_FALSE(CheckResult({"c01", "nd", 0, 3, std::nullopt}).ratio());
    EXPECT_FALSE(CheckResult({"c01", "skip", 4, std::nullopt, std::nullopt}).ratio());

    // Consultations alone do not list a unit, nor does a line set to no value; a stored zero on a
    // case line does.
    engine::UnitResult u;
    u.values.set(lines::key_id("consultations"), 10);
    EXPECT_FALSE(u.listed());
    u.values.set(lines::key_id("simple_rdt"), std::nullopt);
    EXPECT_FALSE(u.listed());
    u.values.set(lines::key_id("simple_confirmed"), 0.0);
    EXPECT_TRUE(u.listed());

    // Incidence is per 1,000 people, 30 / 2000 = 15, and the death rate per 100,000, 1 / 2000 =
    // 50.
    engine::AreaRow a{"A", "D", 2000, 30, 1, 1, 1, "a"};
    EXPECT_EQ(a.incidence(), 15.0);
    EXPECT_EQ(a.death_rate(), 50.0);
    a.population = 0;
    EXPECT_FALSE(a.incidence());
    EXPECT_FALSE(a.death_rate());

    engine::Review r;
    r.scope = "region";
    EXPECT_TRUE(r.regional());
    r.scope = "Dunor";
    EXPECT_FALSE(r.regional());
}

TEST(MalariaChecks, CatalogueShape) {
    const auto& checks = engine::CHECKS();
    ASSERT_EQ(checks.size(), 20u);
    // Lettered variants such as c03t and c03m take slots of their own, so c09 sits at index 12,
    // not 8.
    EXPECT_EQ(engine::check_index("c09"), 12);
    // Group g owns the four consecutive checks from g * 4, so group 2 covers indexes 8 to 11.
    // Inserting a check in the middle shifts all later groups.
    for (std::size_t g = 0; g < engine::GROUPS.size(); ++g)
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(checks[g * 4 + i].group, engine::GROUPS[g]);
    // Joining the keys pins both membership and catalogue order in one comparison.
    std::string none, keys, twins, u5;
    for (const auto& c : checks) {
        if (c.gap == "none") none += c.key + " ";
        if (c.gap == "keys") keys += c.key + " ";
        if (c.twin) twins += c.key + "=" + *c.twin + " ";
        if (c.ages == "u5" && c.b_whole_if_unsplit) u5 += c.key + " ";
    }
    EXPECT_EQ(none, "c03m c05 c08 c09 c12s c12u c14 ");
    EXPECT_EQ(keys, "c03t c10 c11 ");
    EXPECT_EQ(twins, "c04g=06 c04s=07 ");
    EXPECT_EQ(u5, "c17g c17s ");
    ASSERT_EQ(engine::parts_of(lines::key_id("anc4_vuru")).size(), 2u);
    EXPECT_TRUE(engine::parts_of(lines::key_id("admissions")).empty());
}

TEST(MalariaChecks, SidesStatusesAndRepeats) {
    // A stored total wins over its parts, zero included.
    auto [v, parts] = engine::value_of(map_of({{"simple_confirmed", 0}, {"simple_rdt", 3}}), lines::key_id("simple_confirmed"));
    EXPECT_EQ(v, 0.0);
    EXPECT_FALSE(parts);
    // Without a stored total the parts that exist are used, and the flag reports it.
    std::tie(v, parts) = engine::value_of(map_of({{"tested_rdt", 10}}), lines::key_id("tested_combined"));
    EXPECT_EQ(v, 10.0);
    EXPECT_TRUE(parts);

    const auto P = all_present();
    struct Case {
        const char* check;
        LineMap values;
        LineMap u5;
        const char* status;
        std::optional<std::string_view> repeats;
    };
    // A positive second side over a zero first is "nd", and a zero second side under a positive
    // first is "gap", unless the check's gap rule is "none", as for c05. An excess of 0.0000004 is
    // tolerated, 0.5 is not. For c03t the gap needs simple_confirmed; simple_micro in its place
    // leaves it "ok". The c17s row compares the whole simple_free, 3, with the under-five
    // simple_rdt, 2.
    const Case cases[] = {
        {"c09", map_of({{"tested_rdt", 10}}), {}, "ok", "parts"},
        {"c04g", map_of({{"severe_rdt", 2}, {"inj_artesunate", 2}}), {}, "ok", "twin"},
        {"c04g", map_of({{"severe_rdt", 2}, {"severe_treated", 2}}), {}, "ok", {}},
        {"c02", map_of({{"suspects_combined", 0}, {"tested_combined", 0}}), {}, "na", {}},
        {"c02", map_of({{"suspects_combined", 0}, {"tested_combined", 4}}), {}, "nd", {}},
        {"c09", map_of({{"tested_combined", 0}, {"tested_rdt", 4}}), {}, "nd", {}},
        {"c02", map_of({{"suspects_combined", 10}, {"tested_combined", 10.0000004}}), {}, "ok", {}},
        {"c02", map_of({{"suspects_combined", 10}, {"tested_combined", 10.5}}), {}, "incoherent", {}},
        {"c02", map_of({{"suspects_combined", 10}, {"tested_combined", 0}}), {}, "gap", {}},
        {"c05", map_of({{"admissions", 10}, {"severe_confirmed", 0}}), {}, "ok", {}},
        {"c03t", map_of({{"tested_rdt", 10}, {"simple_rdt", 0}, {"simple_confirmed", 3}}), {}, "gap", {}},
        {"c03t", map_of({{"tested_rdt", 10}, {"simple_rdt", 0}, {"simple_micro", 3}}), {}, "ok", {}},
        {"c12s", map_of({{"simple_confirmed", 10}, {"simple_rdt", 0}}), {}, "incoherent", {}},
        {"c02", map_of({{"suspects_combined", 10}}), {}, "skip", {}},
        {"c17s", map_of({{"simple_free", 3}}), map_of({{"simple_rdt", 2}}), "incoherent", {}},
        {"c17s", map_of({{"simple_free", 3}}), {}, "skip", {}},
    };
    for (const auto& c : cases) {
        const auto r = engine::run_check(engine::BY_CHECK(c.check), c.values, c.u5, &P);
        EXPECT_EQ(r.status, c.status) << c.check;
        EXPECT_EQ(r.repeats, c.repeats) << c.check;
    }
    // A line nobody in scope stored makes the side absent everywhere.
    engine::Present some = engine::present_of({"suspects_combined"});
    EXPECT_EQ(engine::run_check(engine::BY_CHECK("c02"), map_of({{"suspects_combined", 10}, {"tested_combined", 3}}), {}, &some)
                  .status,
              "skip");
    // The state is decided from presence alone, with no values involved.
    EXPECT_EQ(engine::check_state(engine::BY_CHECK("c02"), some), "absent");
    EXPECT_EQ(engine::check_state(engine::BY_CHECK("c09"), engine::present_of({"tested_rdt", "tested_micro"})), "parts");
    EXPECT_EQ(engine::check_state(engine::BY_CHECK("c04g"), engine::present_of({"severe_rdt", "inj_quinine"})), "twin");
    EXPECT_EQ(engine::check_state(engine::BY_CHECK("c04g"), engine::present_of({"severe_rdt", "severe_treated"})), "run");
    // A total that is itself present is not in parts, even when one of its parts is present too.
    EXPECT_FALSE(engine::in_parts({"tested_combined"}, engine::present_of({"tested_combined", "tested_rdt"})));
    EXPECT_TRUE(engine::in_parts({"tested_combined"}, engine::present_of({"tested_rdt"})));
}

// Side A of a comparison that read a blank malaria-form line from the RMA
// line standing in for it says so; a 2026 total read from its own form's
// parts does not.
TEST(MalariaChecks, ASideReadFromTheRmaSaysSo) {
    const auto P = all_present();
    struct Case {
        const char* name;
        const char* check;
        LineMap values;
        bool from_rma;
    };
    const Case cases[] = {
        {"ANC4 blank on the malaria form, the RMA's ANC4 and ANC5 read", "c15",
         map_of({{"anc1_vuru", 10}, {"anc2_vuru", 8}, {"anc3_vuru", 4}, {"anc4_rma", 11}, {"anc5_rma", 7}, {"tpi1", 9}}),
         true},
        {"every ANC line on the malaria form", "c15",
         map_of({{"anc1_vuru", 10}, {"anc2_vuru", 8}, {"anc3_vuru", 4}, {"anc4_vuru", 4}, {"anc4_rma", 11}, {"tpi1", 9}}),
         false},
        {"a 2026 total read from its parts", "c02", map_of({{"simple_clinical", 10}, {"tested_combined", 4}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = engine::run_check(engine::BY_CHECK(c.check), c.values, {}, &P);
        EXPECT_EQ(r.a_from_rma, c.from_rma);
    }
    // The blank ANC4 line is replaced by both RMA lines: 10 + 8 + 4 + 11 + 7 = 40.
    EXPECT_EQ(engine::run_check(engine::BY_CHECK("c15"), cases[0].values, {}, &P).a, 40.0);
}

TEST(MalariaStatus, StatusRequiredAndPriority) {
    const LineMap zero_case = map_of({{"simple_confirmed", 0}});
    const LineMap none;
    struct Case {
        Number expected, actual;
        const LineMap* values;
        const char* status;
    };
    // An expected count near zero is treated as none expected, and an actual count near zero as
    // none received. Stored values then decide: 1 expected and 0 received is "silent" with no
    // lines but "unreceived" once even a zero is stored.
    const Case cases[] = {
        {std::nullopt, std::nullopt, &zero_case, "unassigned"}, {std::nullopt, std::nullopt, &none, "outside"},
        {0.0000004, 1, &none, "outside"},                       {3, 3, &none, "empty"},
        {3, 3, &zero_case, "reported"},                         {1, 0, &none, "silent"},
        {1, 0, &zero_case, "unreceived"},                       {1, 0.0000004, &zero_case, "unreceived"},
        {1, std::nullopt, &none, "unassigned"},                 {1, std::nullopt, &zero_case, "unreceived"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::report_status(c.expected, c.actual, *c.values), c.status);

    const auto present = engine::present_of({"simple_rdt", "tested_rdt", "suspects_combined", "consultations", "tpi1"});
    // The unit stored only simple_rdt, yet consultations and tpi1 are required too.
    // suspects_combined is present in scope but becomes required only when the unit stores it, as
    // in the next case.
    EXPECT_EQ(engine::required_keys(map_of({{"simple_rdt", 1}}), present),
              (std::vector<std::string>{"tested_rdt", "simple_rdt", "consultations", "tpi1"}));
    EXPECT_EQ(engine::required_keys(map_of({{"simple_rdt", 1}, {"suspects_combined", 2}}), present),
              (std::vector<std::string>{"suspects_combined", "tested_rdt", "simple_rdt", "consultations", "tpi1"}));
    // simple_confirmed is not in the presence set, so a unit holding only that line has nothing
    // required.
    EXPECT_TRUE(engine::required_keys(map_of({{"simple_confirmed", 1}}), present).empty());

    using P = std::pair<std::string, int>;
    EXPECT_EQ(engine::priority_of("unreceived", 3, 0, 0), P("clarify", 3));
    EXPECT_EQ(engine::priority_of("empty", 0, 0, 0), P("no_data", 0));
    // The last argument adds at most one issue: 5 yields 1 here, and 1 with 2 yields 2 below.
    EXPECT_EQ(engine::priority_of("reported", 0, 0, 5), P("one", 1));
    EXPECT_EQ(engine::priority_of("reported", 1, 0, 2), P("several", 2));
    EXPECT_EQ(engine::priority_of("reported", 0, 0, 0), P("none", 0));
}

}  // namespace
