// MPDSR counts and rates, mortality rates and the silent register.
#include <gtest/gtest.h>

#include "rh_fixture.hpp"

using namespace rh_test;

namespace {
// Stands for a line left blank when a case passes its figures by position: given as live births or
// macerated stillbirths it means no figure, which the rates below treat differently from 0.
constexpr double B = rh::BLANK;
using Word = std::optional<std::string_view>;

// Takes off the lookup only, so the key must be one the record holds. The optional that remains
// tells a missing figure (no value) from a figure of 0.
std::optional<double> at(const engine::Mpdsr& m, const char* key) { return *m.find(key); }
}  // namespace

TEST(RhMpdsr, CountsRatesAndComponent) {
    Rules rules = make_rules();
    // Gives the same figures as period and as window, so counts and rates share one basis here;
    // the lag case further down is the one that separates them.
    auto unit = [&](std::initializer_list<std::pair<std::string_view, double>> window) {
        Values w = rules.values(window);
        return engine::mpdsr_unit(w, w, rules);
    };
    EXPECT_EQ(at(unit({{"MAT_DEATHS_HF", 2}}), "maternal_deaths"), 2.0);
    // A community death alone leaves the count missing, neither 1 nor 0: the figure rests on the
    // MAT_DEATHS_HF line.
    EXPECT_FALSE(at(unit({{"MAT_DEATHS_COMMUNITY", 1}}), "maternal_deaths"));
    // The perinatal sum needs all three of its lines. With the macerated line blank it is missing,
    // not 2, while three zeros add up to a real 0.
    EXPECT_FALSE(at(unit({{"STILLBIRTH_FRESH", 1}, {"NEONATAL_DEATHS_EARLY", 1}}), "perinatal_deaths"));
    EXPECT_EQ(at(unit({{"STILLBIRTH_FRESH", 0}, {"STILLBIRTH_MACERATED", 0}, {"NEONATAL_DEATHS_EARLY", 0}}),
                 "perinatal_deaths"),
              0.0);

    // D7 is notified over deaths, held at 100: 3 notified for 2 deaths would otherwise read 150.
    EXPECT_EQ(at(unit({{"MAT_DEATHS_HF", 2}, {"MAT_DEATHS_NOTIFIED", 3}}), "D7"), 100.0);
    auto three = unit({{"MAT_DEATHS_HF", 3}, {"MAT_DEATHS_NOTIFIED", 2}, {"MAT_DEATHS_REVIEWED", 1}});
    EXPECT_DOUBLE_EQ(*at(three, "D7"), 200.0 / 3);
    EXPECT_DOUBLE_EQ(*at(three, "D8"), 100.0 / 3);
    // The component is the mean of D7 and D8: (66.67 + 33.33) / 2 = 50.
    EXPECT_EQ(at(three, "component"), 50.0);
    // No deaths means a zero denominator, so the rates and their mean are missing rather than 0 or
    // 100.
    auto none = unit({{"MAT_DEATHS_HF", 0}, {"MAT_DEATHS_NOTIFIED", 0}});
    EXPECT_FALSE(at(none, "D7"));
    EXPECT_FALSE(at(none, "D8"));
    EXPECT_FALSE(at(none, "component"));

    // Without a register line for notifications D7 is missing even though a figure of 4 is
    // supplied, and the component falls back on D8 alone, 2 / 4 = 50.
    Rules no_notified = make_rules({.unmapped = {"MAT_DEATHS_NOTIFIED"}});
    Values w = no_notified.values({{"MAT_DEATHS_HF", 4}, {"MAT_DEATHS_NOTIFIED", 4}, {"MAT_DEATHS_REVIEWED", 2}});
    auto half = engine::mpdsr_unit(w, w, no_notified);
    EXPECT_FALSE(at(half, "D7"));
    EXPECT_EQ(at(half, "D8"), 50.0);
    EXPECT_EQ(at(half, "component"), 50.0);

    auto perinatal = unit({{"MAT_DEATHS_HF", 1}, {"MAT_DEATHS_NOTIFIED", 1}, {"MAT_DEATHS_REVIEWED", 1},
                           {"STILLBIRTH_FRESH", 2}, {"STILLBIRTH_MACERATED", 0}, {"NEONATAL_DEATHS_EARLY", 0},
                           {"PERINATAL_DEATHS_REVIEWED", 0}, {"PERINATAL_DEATHS_NOTIFIED", 1}});
    EXPECT_EQ(at(perinatal, "D9"), 0.0);
    EXPECT_EQ(at(perinatal, "D9b"), 50.0);
    // The perinatal rates stay out of the component: with D9 at 0 and D9b at 50 included, the mean
    // would be 62.5.
    EXPECT_EQ(at(perinatal, "component"), 100.0);

    Values period = rules.values({{"MAT_DEATHS_HF", 0}});
    Values window = rules.values({{"MAT_DEATHS_HF", 1}, {"MAT_DEATHS_NOTIFIED", 1}, {"MAT_DEATHS_REVIEWED", 0}});
    // The first argument feeds the period's counts, the second the window's counts and the D
    // rates. The period has no death, yet D7 is 1 / 1 and D8 0 / 1, both from the window's one
    // death.
    auto lag = engine::mpdsr_unit(period, window, rules);
    EXPECT_EQ(at(lag, "maternal_deaths"), 0.0);
    EXPECT_EQ(at(lag, "maternal_deaths_window"), 1.0);
    EXPECT_EQ(at(lag, "D7"), 100.0);
    EXPECT_EQ(at(lag, "D8"), 0.0);
    std::vector<std::string> keys;
    for (const auto& [k, v] : lag) keys.push_back(k);
    // The order of the keys is part of the contract, and each key is listed even when its figure
    // is missing, as the perinatal ones are here.
    EXPECT_EQ(keys, (std::vector<std::string>{"maternal_deaths", "perinatal_deaths", "maternal_deaths_window",
                                              "perinatal_deaths_window", "D7", "D8", "D9", "D9b", "component"}));
}

TEST(RhMpdsr, Bands) {
    Rules rules = make_rules();
    // By default green starts at 100 and yellow at 50. A hair below the edge (99.9999999995) still
    // counts as reaching it, so rounding noise in a division can't change a colour, while 99.99
    // does fall to yellow. A missing rate gets no word at all.
    for (auto [v, w] : std::vector<std::pair<std::optional<double>, Word>>{{100, engine::GREEN},
                                                                           {99.9999999995, engine::GREEN},
                                                                           {99.99, engine::YELLOW},
                                                                           {50, engine::YELLOW},
                                                                           {49.99, engine::RED},
                                                                           {std::nullopt, std::nullopt}}) {
        EXPECT_EQ(engine::maternal_band(v, rules), w) << v.value_or(-1);
    }
    Rules eighty = make_rules({.config = Json::parse(R"({"mpdsr": {"perinatal_review_target": 80}})")});
    // With a target of 80, green starts at 80 and yellow at half of it, 40; the same tolerance
    // applies at the upper edge.
    EXPECT_EQ(engine::perinatal_band(79.9999999995, eighty), engine::GREEN);
    EXPECT_EQ(engine::perinatal_band(40.0, eighty), engine::YELLOW);
    EXPECT_EQ(engine::perinatal_band(39.99, eighty), engine::RED);
    EXPECT_EQ(engine::perinatal_band(50.0, rules), engine::YELLOW);
    EXPECT_EQ(engine::perinatal_band(49.9, rules), engine::RED);
    // One key set keeps the default of its sibling.
    Rules green_only = make_rules({.config = Json::parse(R"({"mpdsr": {"maternal_bands": {"green": 90}}})")});
    // 90 would be yellow under the default green edge of 100. The yellow edge stays at 50, which
    // is why 49 is red.
    EXPECT_EQ(engine::maternal_band(90.0, green_only), engine::GREEN);
    EXPECT_EQ(engine::maternal_band(49.0, green_only), engine::RED);
}

TEST(RhMortality, RatesAtAndBelowTheLiveBirthThreshold) {
    Rules rules = make_rules();
    auto rates = [&](double live, double fresh, double macerated, double enn, double maternal) {
        return engine::mortality_rates(rules.values({{"LIVE_BIRTHS", live}, {"STILLBIRTH_FRESH", fresh},
                                                     {"STILLBIRTH_MACERATED", macerated},
                                                     {"NEONATAL_DEATHS_EARLY", enn}, {"MAT_DEATHS_HF", maternal}}),
                                       rules);
    };
    // Worked by hand: D2 is 1 per 2,000 live births times 100,000; D3 is 20 stillbirths per 2,020
    // births times 1,000; D4 is 10 fresh of 20 stillbirths; D5 is 15 / 2,000 times 1,000; D6 adds
    // the early deaths to the stillbirths, 35 / 2,020.
    auto r = rates(2000, 10, 10, 15, 1);
    EXPECT_EQ(r.at("D2").value, 50.0);
    EXPECT_DOUBLE_EQ(*r.at("D3").value, 20000.0 / 2020);
    EXPECT_EQ(r.at("D4").value, 50.0);
    EXPECT_EQ(r.at("D5").value, 7.5);
    EXPECT_DOUBLE_EQ(*r.at("D6").value, 35000.0 / 2020);
    for (const auto& [k, rate] : r) EXPECT_FALSE(rate.small_numbers) << k;
    EXPECT_EQ(r.at("D3").denominator, 2020.0);

    // D2 to D6 at 999 and 1,000 live births.
    auto small = rates(999, 5, 5, 3, 1);
    // The threshold looks at live births, not at each rate's own denominator: D3 and D6 divide by
    // 1,009 here and are still withheld. The numerator and denominator stay available for display.
    for (auto key : {"D2", "D3", "D5", "D6"}) {
        EXPECT_TRUE(small.at(key).small_numbers) << key;
        EXPECT_FALSE(small.at(key).value) << key;
        EXPECT_TRUE(small.at(key).numerator && small.at(key).denominator) << key;
    }
    // D4 divides by stillbirths, so few live births don't withhold it.
    EXPECT_EQ(small.at("D4").value, 50.0);
    auto enough = rates(1000, 5, 5, 3, 1);
    for (const auto& [k, rate] : enough) {
        EXPECT_TRUE(rate.value) << k;
        EXPECT_FALSE(rate.small_numbers) << k;
    }

    auto no_live = rates(B, 5, 5, 3, 1);
    // Blank live births count as below the threshold, and D3 can't even form its denominator,
    // which adds live births to stillbirths.
    for (auto key : {"D2", "D3", "D5", "D6"}) EXPECT_TRUE(no_live.at(key).small_numbers) << key;
    EXPECT_FALSE(no_live.at("D3").denominator);

    // A missing input and a small number are separate outcomes: with 5,000 live births the three
    // rates that read the macerated line have no value but no small-number flag either.
    auto no_macerated = rates(5000, 5, B, 3, 1);
    for (auto key : {"D3", "D4", "D6"}) {
        EXPECT_FALSE(no_macerated.at(key).value) << key;
        EXPECT_FALSE(no_macerated.at(key).small_numbers) << key;
    }
    EXPECT_TRUE(no_macerated.at("D2").value);
    EXPECT_TRUE(no_macerated.at("D5").value);

    auto no_stillbirth = rates(1500, 0, 0, 3, 0);
    // No stillbirths gives D4 a zero denominator, hence no value, whereas D3 is a true 0 / 1,500.
    EXPECT_FALSE(no_stillbirth.at("D4").value);
    EXPECT_EQ(no_stillbirth.at("D3").value, 0.0);
}

TEST(RhSilent, RegisterAt120And119Deliveries) {
    Rules rules = make_rules();
    // Builds one map per month. A death given in enn_in_first goes to the first month only, and
    // blank_deaths leaves both death lines unset instead of 0.
    auto window = [&](std::vector<double> deliveries, double enn_in_first = 0, bool blank_deaths = false) {
        std::vector<Values> out;
        for (std::size_t i = 0; i < deliveries.size(); ++i) {
            Values v = rules.values({{"DELIVERIES_HF", deliveries[i]}});
            if (!blank_deaths) {
                v.set("STILLBIRTHS_ALL", 0.0);
                v.set("NEONATAL_DEATHS_EARLY", i == 0 ? enn_in_first : 0.0);
            }
            out.push_back(v);
        }
        return out;
    };
    EXPECT_EQ(engine::silent(window({20, 20, 20, 20, 20, 20}), rules), std::make_pair(true, 120.0));
    // One early neonatal death anywhere in the window is enough to clear the flag; the deliveries
    // returned beside it don't change.
    EXPECT_EQ(engine::silent(window({20, 20, 20, 20, 20, 20}, 1), rules), std::make_pair(false, 120.0));
    EXPECT_EQ(engine::silent(window({20, 20, 20, 20, 20, 19}), rules), std::make_pair(false, 119.0));
    // Blank death lines count as no death recorded, so a register that leaves them empty is
    // flagged just like one full of zeros.
    EXPECT_EQ(engine::silent(window({50, 50, 50, 50}, 0, true), rules), std::make_pair(true, 200.0));
    EXPECT_EQ(engine::silent({}, rules), std::make_pair(false, 0.0));
    EXPECT_TRUE(engine::silent_applies(120, rules));
    EXPECT_FALSE(engine::silent_applies(119, rules));
    Rules fifty = make_rules({.config = Json::parse(R"({"mpdsr": {"reference_pmr": 50}})")});
    // A higher reference_pmr lowers the deliveries needed: 60 suffice at 50, while the default
    // rules turn down 119.
    EXPECT_TRUE(engine::silent_applies(60, fifty));
}
