// Class bands, performance indicators, their bands and the performance score.
#include <gtest/gtest.h>

#include "rh_fixture.hpp"

using namespace rh_test;

namespace {
using Word = std::optional<std::string_view>;
// Typed as nullopt_t so the same word can stand in one brace list for an empty figure and for an
// empty band word.
constexpr std::nullopt_t NONE = std::nullopt;
}  // namespace

// Pins the edges of four banding functions under default settings, then shows which settings each
// one reads and which comparison wins when the limits cross.
TEST(RhBands, DefaultsAndInvertedSettings) {
    Rules rules = make_rules();
    struct BandCase {
        std::optional<double> value;
        bool over_100_red;
        Word word;
    };
    // By default green starts at 80 and red lies below 50, so 79.99 is yellow and 49.99 red. With
    // the flag set, 100.5 turns red, but an excess of 0.0000000005 still counts as 100, so
    // floating-point noise cannot flip a band. An empty value gets no word at all.
    for (auto c : std::vector<BandCase>{{80, true, engine::GREEN},       {79.99, true, engine::YELLOW},
                                        {50, true, engine::YELLOW},      {49.99, true, engine::RED},
                                        {0, true, engine::RED},          {100, true, engine::GREEN},
                                        {100.5, true, engine::RED},      {100.5, false, engine::GREEN},
                                        {100.0000000005, true, engine::GREEN}, {100.0000000005, false, engine::GREEN},
                                        {NONE, true, NONE}}) {
        EXPECT_EQ(engine::band(c.value, rules, c.over_100_red), c.word) << c.value.value_or(-1);
    }
    struct ClassCase {
        std::optional<double> score;
        std::string_view word;
    };
    // The same limits as for band, but a missing score has a word of its own here, grey, where
    // band returns nothing.
    for (auto c : std::vector<ClassCase>{{NONE, engine::GREY}, {80, engine::GREEN}, {50, engine::YELLOW},
                                         {49.9, engine::RED}, {0, engine::RED}}) {
        EXPECT_EQ(engine::dq_class(c.score, rules), c.word);
    }
    struct CsCase {
        std::optional<double> value;
        bool surgery, aggregate;
        Word word;
    };
    // A share of 20 is already red and 19.9 is not. The lower limit of 5 applies only when the
    // surgery or the aggregate flag is set: 4.9 is then yellow, and green without either flag.
    for (auto c : std::vector<CsCase>{{20, false, false, engine::RED},   {19.9, false, false, engine::GREEN},
                                      {5, true, false, engine::GREEN},   {4.9, true, false, engine::YELLOW},
                                      {4.9, false, true, engine::YELLOW}, {4.9, false, false, engine::GREEN},
                                      {0, true, false, engine::YELLOW},  {0, false, false, engine::GREEN},
                                      {NONE, true, false, NONE}}) {
        EXPECT_EQ(engine::cs_band(c.value, c.surgery, rules, c.aggregate), c.word);
    }
    // Here a higher share is worse: yellow opens at exactly 10 and red at exactly 30.
    for (auto [value, word] : std::vector<std::pair<std::optional<double>, Word>>{
             {9.9, engine::GREEN}, {10, engine::YELLOW}, {29.9, engine::YELLOW}, {30, engine::RED}, {NONE, NONE}}) {
        EXPECT_EQ(engine::pct_flagged_band(value, rules), word);
    }

    // Only the band limit is raised. 85 drops to yellow as an indicator but stays green as a
    // class, because the class reads its own settings and keeps its default of 80.
    Rules ninety = make_rules({.config = Json::parse(R"({"thresholds": {"band": {"green_from": 90}}})")});
    EXPECT_EQ(engine::band(85.0, ninety), engine::YELLOW);
    EXPECT_EQ(engine::dq_class(85.0, ninety), engine::GREEN);
    // With the limits crossed, 50 is both below red_below and above green_from. The band answers
    // green and the class red, so swapping the order of comparisons in either function would
    // change its result.
    Rules inverted = make_rules({.config = Json::parse(R"({"thresholds": {
        "band": {"red_below": 60, "green_from": 40}, "class": {"red_below": 60, "green_from": 40}}})")});
    EXPECT_EQ(engine::band(50.0, inverted), engine::GREEN);
    EXPECT_EQ(engine::dq_class(50.0, inverted), engine::RED);
}

TEST(RhPerformance, IndicatorsOnSummedFigures) {
    Rules rules = make_rules();
    // P1 is 60 of 100. P5 is 40 facility deliveries out of 40 + 10, which gives 80.
    auto p = engine::performance(month(rules, {{"ANC1", 100}, {"ANC4", 60}, {"DELIVERIES_HF", 40},
                                               {"DELIVERIES_COMMUNITY", 10}}),
                                 rules);
    // Eighteen entries although the last is P12: P3 is split in four, and Pm48, Pn48 and Pn610
    // have no number in the P1 to P12 series.
    EXPECT_EQ(p.size(), 18u);
    EXPECT_EQ(p[0].first, "P1");
    EXPECT_EQ(p[17].first, "P12");
    EXPECT_EQ(*p.at("P1"), 60.0);
    EXPECT_EQ(*p.at("P5"), 80.0);
    EXPECT_FALSE(p.at("P2"));
    // A blank community figure empties P5 instead of counting as 0, which would have given 100.
    // Two reported zeros empty it as well, since nothing is left to divide by.
    EXPECT_FALSE(engine::performance(month(rules, {{"DELIVERIES_HF", 40}}), rules).at("P5"));
    EXPECT_FALSE(engine::performance(month(rules, {{"DELIVERIES_HF", 0}, {"DELIVERIES_COMMUNITY", 0}}), rules).at("P5"));

    // The numerators are all 3, so it is the blank or zero ANC1 alone that empties these six
    // indicators.
    for (double anc1 : {rh::BLANK, 0.0}) {
        auto q = engine::performance(month(rules, {{"ANC1", anc1}, {"ANC4", 3}, {"LLIN_DISTRIBUTED", 3}, {"IPT1", 3},
                                                   {"IPT2", 3}, {"IPT3", 3}, {"IPT4_PLUS", 3}}),
                                     rules);
        for (auto key : {"P1", "P2", "P3_IPT1", "P3_IPT2", "P3_IPT3", "P3_IPT4"}) EXPECT_FALSE(q.at(key)) << key;
    }
    // Reported zeros on both sides of a ratio must give no value, not 0, which would be banded
    // red.
    auto none = engine::performance(month(rules, {{"DELIVERIES_HF", 0}, {"AMTSL", 0}, {"CAESAREAN", 0},
                                                  {"OBST_COMPLICATIONS", 0}, {"EBF_COUNSEL_48H", 0},
                                                  {"PNC_6_10_DAYS", 0}, {"PNC_6_WEEKS", 0}, {"MOTHER_STAY_48H", 0},
                                                  {"PNC_NEWBORN_48H", 0}, {"PNC_NEWBORN_6_10", 0}}),
                                    rules);
    for (auto key : {"P4", "P6", "P7", "P8", "P9", "P10", "Pm48", "Pn48", "Pn610"}) EXPECT_FALSE(none.at(key)) << key;

    // P12 and the method mix.
    auto fp = month(rules, {{"FP_PILL", 6}, {"FP_IMPLANT", 3}, {"FP_IUD", 1}});
    // Implants and IUDs are the long-acting methods in the fixture: (3 + 1) of 10 is 40.
    EXPECT_EQ(*engine::performance(fp, rules).at("P12"), 40.0);
    auto mix = engine::method_mix(fp, rules);
    EXPECT_EQ(mix.at("FP_PILL"), 60.0);
    EXPECT_EQ(mix.at("FP_IUD"), 10.0);
    // A method total of zero gives an empty mix rather than a list of zero shares, and P12 is
    // empty for the same reason.
    EXPECT_TRUE(engine::method_mix(month(rules, {{"FP_PILL", 0}}), rules).empty());
    EXPECT_FALSE(engine::performance(month(rules, {{"FP_PILL", 0}}), rules).at("P12"));
    // An empty long-acting list means P12 cannot be told, so it has no value although ten clients
    // were counted.
    Rules no_larc = make_rules({.larc = {}});
    EXPECT_FALSE(engine::performance(fp, no_larc).at("P12"));
}

TEST(RhPerformance, LarcAttainmentAndScore) {
    auto with_target = [](const char* json) { return make_rules({.config = Json::parse(json)}); };
    // 30 against a target of 40 is 75. 50 against 40 would be 125 and is held at 100.
    EXPECT_EQ(*engine::larc_attainment(30.0, with_target(R"({"larc_target": 40})")), 75.0);
    EXPECT_EQ(*engine::larc_attainment(50.0, with_target(R"({"larc_target": 40})")), 100.0);
    // Zero, null, false and a missing key all leave the share unchanged, as a target of 100 would.
    // Text is refused with a ValueError.
    for (auto zero : {R"({"larc_target": 0})", R"({"larc_target": null})", R"({"larc_target": false})", "{}"}) {
        EXPECT_EQ(*engine::larc_attainment(30.0, with_target(zero)), 30.0) << zero;
    }
    EXPECT_FALSE(engine::larc_attainment(std::nullopt, with_target("{}")));
    EXPECT_THROW(engine::larc_attainment(30.0, with_target(R"({"larc_target": "high"})")), corvane::base::ValueError);

    Rules rules = make_rules();
    // Sets all eighteen keys to empty first, then the given ones, so the map has the same keys as
    // one from performance.
    auto perf = [](std::initializer_list<std::pair<const char*, double>> entries) {
        engine::Indicators p;
        for (auto key : {"P1", "P2", "P3_IPT1", "P3_IPT2", "P3_IPT3", "P3_IPT4", "P4", "P5", "P6", "P7", "P8", "P9",
                         "P10", "Pm48", "Pn48", "Pn610", "P11", "P12"}) {
            p.set(key, std::nullopt);
        }
        for (auto [k, v] : entries) p.set(k, v);
        return p;
    };
    struct ScoreCase {
        engine::Indicators perf;
        bool surgery;
        std::optional<double> mpdsr;
        std::optional<double> score;
    };
    // P2 above 100 scores 0, while P1, P11 and the mpdsr figure are capped at 100. P6 counts only
    // with surgery: 12 scores 100, 3 and 20 score 0. The parts are averaged and rounded to one
    // decimal: 80 and 84.5 give 82.25, then 82.2. The six indicators in the last case never enter
    // the score.
    std::vector<ScoreCase> cases = {
        {perf({{"P2", 150}}), false, NONE, 0.0},
        {perf({{"P1", 120}}), false, NONE, 100.0},
        {perf({{"P11", 130}}), false, NONE, 100.0},
        {perf({{"P2", 100}}), false, NONE, 100.0},
        {perf({{"P6", 3}}), true, NONE, 0.0},
        {perf({{"P6", 3}}), false, NONE, NONE},
        {perf({{"P6", 12}}), true, NONE, 100.0},
        {perf({{"P6", 20}}), true, NONE, 0.0},
        {perf({{"P1", 80}, {"P11", 90}}), false, NONE, 85.0},
        {perf({{"P1", 80}, {"P11", 84.5}}), false, NONE, 82.2},
        {perf({{"P1", 79.96}}), false, NONE, 80.0},
        {perf({}), false, NONE, NONE},
        {perf({}), false, 130.0, 100.0},
        {perf({}), false, 40.0, 40.0},
        {perf({{"P3_IPT1", 10}, {"P5", 10}, {"P7", 10}, {"P9", 10}, {"P10", 10}, {"Pm48", 10}}), false, NONE, NONE},
    };
    // The loop must bind by reference: the case number printed on failure is the distance of c
    // from the start of the vector, which a copy would not have.
    for (const auto& c : cases) {
        EXPECT_EQ(engine::performance_score(c.perf, c.surgery, rules, c.mpdsr), c.score) << &c - cases.data();
    }
    EXPECT_EQ(engine::dq_class(80.0, rules), engine::GREEN);

    // Bands are not scores: P1 at 120 is red here though it scores a full 100 above, and P6 at 3
    // is yellow though it scores 0. P11 above 100 stays green.
    auto bands = engine::performance_bands(perf({{"P2", 150}, {"P1", 120}, {"P11", 130}, {"P6", 3}}), true, rules);
    // Only eleven of the eighteen indicators are banded. An unbanded one has no key, while a
    // banded one without a value, such as P7, keeps its key with an empty word.
    EXPECT_EQ(bands.size(), 11u);
    EXPECT_EQ(bands.at("P2"), engine::RED);
    EXPECT_EQ(bands.at("P1"), engine::RED);
    EXPECT_EQ(bands.at("P11"), engine::GREEN);
    EXPECT_EQ(bands.at("P6"), engine::YELLOW);
    EXPECT_EQ(bands.at("P7"), NONE);
    EXPECT_FALSE(bands.contains("P3_IPT1"));
    // Without surgery a P6 of 3 is green. The last argument marks an aggregate, which brings the
    // lower limit back and makes it yellow.
    EXPECT_EQ(engine::performance_bands(perf({{"P6", 3}}), false, rules).at("P6"), engine::GREEN);
    EXPECT_EQ(engine::performance_bands(perf({{"P6", 3}}), false, rules, true).at("P6"), engine::YELLOW);
    EXPECT_EQ(engine::performance_bands(perf({{"P2", 100}}), false, rules).at("P2"), engine::GREEN);
}
