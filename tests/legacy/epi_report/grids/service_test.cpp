// The deck's service offer by ownership and its per-strategy session
// tables: shares of the sums in the total row, dashes for what nobody
// reported, totals that start at 0.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/ordered_map.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace ref = corvane::legacy::epi_report::epi_reference_tables;
namespace fmt = corvane::legacy::epi_report::formatting;
using Names = std::vector<std::string>;
using Row = std::vector<std::string>;
using Ownership = corvane::base::OrderedMap<Names>;

namespace {

// A std::string, so it can sit in a Row among plain literals and compare equal to a whole cell.
const std::string D(fmt::DASH);

// Sets all three keys even when a list is empty, so the fixtures say "no such facility" with an
// empty list, not a missing key. The lists are taken by value and moved into the map.
Ownership ownership(Names pub, Names priv, Names conf) {
    Ownership map;
    map.set("public", std::move(pub));
    map.set("private", std::move(priv));
    map.set("confessional", std::move(conf));
    return map;
}

}  // namespace

// A row is the district name, then four triples of facilities, vaccinating facilities and share:
// overall, public, private, confessional. Hence the share cells stand at indexes 3, 6, 9 and 12.
TEST(EpiServiceOfferGrid, SharesByOwnershipAndOfTheSums) {
    corvane::testing::epi::ReportLanguage lang("en");
    const std::map<std::string, Ownership> held{
        // 3 of 4 public facilities vaccinate; no confessional facility.
        {"Dunor", ownership({"P1", "P2", "P3", "P4"}, {"L1"}, {})},
        // 1 of 2, and a vaccinating name the map does not hold.
        {"Hollin", ownership({"H1", "H2"}, {}, {"C1"})},
        // Every list empty.
        {"Mirebank", ownership({}, {}, {})},
    };
    // Vaccinating names are matched against the ownership lists: Dunor's P1 to P3 fall under
    // public and L1 under private, while Stranger is in no list of its district.
    const std::map<std::string, Names> vaccinating{
        {"Dunor", {"P1", "P2", "P3", "L1"}}, {"Hollin", {"H1", "Stranger"}}, {"Mirebank", {"Stranger"}}};
    // Both lookups use at(), so a district name the fixtures lack throws instead of passing as an
    // empty district.
    const auto grid = ref::service_offer_grid(
        {"Dunor", "Hollin", "Mirebank"}, [&](const std::string& d) { return held.at(d); },
        [&](const std::string& d) { return vaccinating.at(d); });

    EXPECT_EQ(grid.headers, (Names{"District", "HF", "Vaccinating HF", "%Vaccinating HF", "PUBLIC HF",
                                   "PUBLIC Vaccinating", "PUBLIC %", "PRIVATE LAY HF", "PRIVATE Vaccinating",
                                   "PRIVATE %", "CONFESSIONAL HF", "CONFESSIONAL Vaccinating", "CONFESSIONAL %"}));
    // An ASSERT, since the checks below index the rows: three districts and the total.
    ASSERT_EQ(grid.rows.size(), 4u);
    // Overall 4 of 5 is 80%, green, while public 3 of 4 is 75%, yellow. With no confessional
    // facility the counts print 0 and the share is a dash, because 0 of 0 has no rate.
    EXPECT_EQ(grid.rows[0],
              (Row{"Dunor", "5", "4", "{{G}}80%", "4", "3", "{{Y}}75%", "1", "1", "{{G}}100%", "0", "0", D}));
    // A vaccinating name the lists lack still counts, under the ownership
    // its name gives (public here): the vaccinating count is every one.
    EXPECT_EQ(grid.rows[1],
              (Row{"Hollin", "3", "2", "{{Y}}67%", "2", "2", "{{G}}100%", "0", "0", D, "1", "0", "{{R}}0%"}));
    // Stranger is counted against no facility at all: the 1 prints, but a share over 0 stays a
    // dash.
    EXPECT_EQ(grid.rows[2], (Row{"Mirebank", "0", "1", D, "0", "1", D, "0", "0", D, "0", "0", D}));
    // Each count is the sum of its column: 5+3+0 = 8 facilities and 4+2+1 = 7 vaccinating, so
    // 87.5% prints as 88%. Public is 4+2+0 = 6 against 3+2+1 = 6, where the two strangers make up
    // for P4 and H2.
    EXPECT_EQ(grid.rows[3], (Row{"LOWMARCH", "8", "7", "{{G}}88%", "6", "6", "{{G}}100%", "1", "1", "{{G}}100%", "1",
                                 "0", "{{R}}0%"}));
}

TEST(EpiServiceOfferGrid, TotalShareIsNotTheAverageOfTheDistricts) {
    // 1 of 2 and 9 of 10: 10 of 12 is 83%, not the 70% of 50% and 90%.
    const std::map<std::string, Ownership> held{
        {"A", ownership({"a1", "a2"}, {}, {})},
        {"B", ownership({"b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "b10"}, {}, {})}};
    const std::map<std::string, Names> vaccinating{{"A", {"a1"}},
                                                   {"B", {"b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9"}}};
    const auto grid = ref::service_offer_grid(
        {"A", "B"}, [&](const std::string& d) { return held.at(d); },
        [&](const std::string& d) { return vaccinating.at(d); });
    // Both districts hold public facilities only, so the overall and public shares agree and the
    // private one, 0 of 0, is a dash.
    EXPECT_EQ(grid.rows.back()[3], "{{G}}83%");
    EXPECT_EQ(grid.rows.back()[6], "{{G}}83%");
    EXPECT_EQ(grid.rows.back()[9], D);
}

TEST(EpiServiceOfferGrid, NoDistrictsGiveAZeroTotalRow) {
    const auto grid = ref::service_offer_grid(
        {}, [](const std::string&) { return Ownership{}; }, [](const std::string&) { return Names{}; });
    ASSERT_EQ(grid.rows.size(), 1u);
    EXPECT_EQ(grid.rows[0], (Row{"LOWMARCH", "0", "0", D, "0", "0", D, "0", "0", D, "0", "0", D}));
}

TEST(EpiStrategyGrid, RatesAveragesAndTotalsOfZero) {
    corvane::testing::epi::ReportLanguage lang("en");
    using States = corvane::base::OrderedMap<double>;
    // "Unplanned" holds a plan of 0 and "Only done" holds no plan key: the first prints 0, the
    // second a dash, and neither gets a realization rate. "Silent" is left out on purpose, to
    // stand for a unit without a record.
    const std::map<std::string, States> fixed{
        {"Eighty", {{"planned", 10}, {"done", 8}}},
        {"Over", {{"planned", 10}, {"done", 12}}},
        {"Nothing done", {{"planned", 10}, {"done", 0}}},
        {"Unplanned", {{"planned", 0}, {"done", 3}}},
        {"Only done", {{"done", 5}}},
    };
    const std::map<std::string, double> facilities{{"Eighty", 4},    {"Over", 3},      {"Nothing done", 2},
                                                   {"Unplanned", 0}, {"Only done", 2}, {"Silent", 5}};
    // Also checks that the grid passes on the strategy key it was given. A unit without an entry
    // yields an empty map, not an error.
    const auto activity_of = [&](const std::string& unit, const std::string& key) {
        EXPECT_EQ(key, "sessions_fixed");
        const auto found = fixed.find(unit);
        return found == fixed.end() ? States{} : found->second;
    };
    const auto grid = ref::strategy_grid(
        {"Eighty", "Over", "Nothing done", "Unplanned", "Only done", "Silent"}, activity_of,
        [&](const std::string& u) { return facilities.at(u); }, "sessions_fixed", "Fixed sessions planned",
        "Fixed sessions realized");
    EXPECT_EQ(grid.headers, (Names{"DISTRICTS", "Number of vaccinating HF", "Fixed sessions planned",
                                   "Fixed sessions realized", "% Realization", "Average number of sessions/HF"}));
    // The row index travels with the expected cells so that a failure can print which row
    // differed.
    struct Case {
        std::size_t row;
        Row cells;
    };
    // Realization is done over planned, uncapped: 12 of 10 is 120.0%. The average is done over
    // facilities, 8/4 = 2.0, but a unit with 0 done gets a dash there. 80% is yellow here, though
    // green in the service grid, so the two grids do not share colour limits. The total takes in
    // every unit: 8+12+0+3+5 = 28 done of 30 planned is 93.3%, and 28 over 16 facilities is 1.75,
    // printed 1.8; Silent's 5 facilities lower that average.
    const Case cases[] = {
        {0, {"Eighty", "4", "10", "8", "{{Y}}80.0%", "2.0"}},
        {1, {"Over", "3", "10", "12", "{{G}}120.0%", "4.0"}},
        {2, {"Nothing done", "2", "10", "0", "{{R}}0.0%", D}},
        {3, {"Unplanned", "0", "0", "3", D, D}},  // no facility: no average
        {4, {"Only done", "2", D, "5", D, "2.5"}},
        {5, {"Silent", "5", D, D, D, D}},  // no record; its facilities still count
        {6, {"LOWMARCH", "16", "30", "28", "{{G}}93.3%", "1.8"}},
    };
    ASSERT_EQ(grid.rows.size(), 7u);
    for (const auto& c : cases) EXPECT_EQ(grid.rows[c.row], c.cells) << c.row;
}

// French output changes the decimal mark to a comma, while the two column titles passed in by the
// caller print unchanged.
TEST(EpiStrategyGrid, NoUnitReportedPrintsZeroTotals) {
    corvane::testing::epi::ReportLanguage lang("fr");
    const auto grid = ref::strategy_grid(
        {"A", "B"}, [](const std::string&, const std::string&) { return corvane::base::OrderedMap<double>{}; },
        [](const std::string&) { return 1.0; }, "sessions_outreach", "Outreach Plan", "Outreach realized");
    EXPECT_EQ(grid.headers[2], "Outreach Plan");
    EXPECT_EQ(grid.headers[3], "Outreach realized");
    EXPECT_EQ(grid.rows[0], (Row{"A", "1", D, D, D, D}));
    // The total row treats zero differently from a unit row: 0 sessions over 1+1 = 2 facilities
    // prints 0,0, not a dash. The rate is still a dash, as 0 planned cannot be divided by.
    EXPECT_EQ(grid.rows.back(), (Row{"LOWMARCH", "2", "0", "0", D, "0,0"}));
    // Without facilities the total average is a dash too.
    const auto none = ref::strategy_grid(
        {}, [](const std::string&, const std::string&) { return corvane::base::OrderedMap<double>{}; },
        [](const std::string&) { return 1.0; }, "sessions_fixed", "P", "R");
    EXPECT_EQ(none.rows, (std::vector<Row>{{"LOWMARCH", "0", "0", "0", D, D}}));
}
