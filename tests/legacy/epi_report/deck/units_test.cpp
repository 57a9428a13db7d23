// The performance deck's units: which level a deck compares, the unit
// words, the rows of its grids, the tree's facility count and the month
// labels, over small hand-made models.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "legacy/epi_report/deck/deck.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace deck = corvane::legacy::epi_report::epi_pptx;
namespace ref = corvane::legacy::epi_report::epi_reference_tables;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace targets = corvane::legacy::epi_report::targets;
using corvane::testing::epi::context_of;
using corvane::testing::epi::ReportLanguage;
using Names = std::vector<std::string>;

namespace {

// A facility with doses in the period, under its district.
void add_facility(epi_data::Model& m, const std::string& name, const std::string& district) {
    // One recorded dose is enough to put the facility in the model. The district goes into a
    // separate map, so a facility can have doses and yet no district, which VaccinatingOf relies
    // on.
    m.facilities.set(name, {{"Penta1", 1.0}});
    m.facility_district.set(name, district);
}

// A denominator record of 100 surviving infants. The caller files it under a key of its own
// choosing, and either argument may be empty: the rows below depend on what an empty name or
// district leads to.
targets::Area area(const std::string& name, const std::string& district) {
    return {.values = {{"surviving_infants", 100.0}}, .name = name, .district = district};
}

}  // namespace

TEST(EpiDeckUnits, RegionalOrDistrictDeck) {
    // Two scopes are regional, REGION and LOWMARCH, in any letter case. The whole string has to
    // match: a space before or after makes it a district's scope, as does the empty string.
    const std::map<std::string, bool> cases{{"REGION", true},   {"region", true},   {"Region", true},
                                            {"LOWMARCH", true}, {"lowmarch", true}, {" REGION", false},
                                            {"REGION ", false}, {"Dunor", false},   {"", false}};
    for (const auto& [scope, regional] : cases) {
        epi_data::Model m(scope, "2026Q1", {"202601"});
        EXPECT_EQ(deck::is_regional(context_of(m, nullptr)), regional) << "'" << scope << "'";
    }
}

TEST(EpiDeckUnits, UnitWords) {
    // The words name the level below the scope: a region compares districts, a district its health
    // areas. Their order is singular, heading form, plural. The heading capitalises both words in
    // English and only the first in French.
    struct Case {
        const char* scope;
        const char* lang;
        std::array<std::string, 3> words;
    };
    const Case cases[] = {
        {"REGION", "en", {"district", "District", "districts"}},
        {"REGION", "fr", {"district", "District", "districts"}},
        {"Dunor", "en", {"health area", "Health Area", "health areas"}},
        {"Dunor", "fr", {"aire de sant\u00e9", "Aire de sant\u00e9", "aires de sant\u00e9"}},
    };
    for (const Case& c : cases) {
        ReportLanguage lang(c.lang);
        epi_data::Model m(c.scope, "2026Q1", {"202601"});
        EXPECT_EQ(deck::unit_words(context_of(m, nullptr, c.lang)), c.words) << c.scope << " " << c.lang;
    }
}

TEST(EpiDeckUnits, RegionalRowsUniteDenominatorsAndData) {
    epi_data::Model m("REGION", "2026Q1", {"202601"});
    // Spellings are kept apart and a district with 0 doses still has its row. Dunor, in both the
    // data and the denominators, counts once and Kessa comes from the denominators alone: Dunor,
    // DUNOR, hollin, Kessa make the 4 rows.
    m.districts.set("Dunor", {{"Penta1", 5.0}});
    m.districts.set("hollin", {{"Penta1", 0.0}});
    m.districts.set("DUNOR", {{"Penta1", 1.0}});
    targets::Targets t;
    t.districts.set("Kessa", {{"surviving_infants", 10.0}});
    t.districts.set("Dunor", {{"surviving_infants", 10.0}});
    const auto ctx = context_of(m, &t);
    const Names rows = deck::_districts(ctx);
    ASSERT_EQ(rows.size(), 4u);  // one district written two ways is two rows
    // The order ignores letter case, since by bytes "Kessa" would come before "hollin". The two
    // spellings of Dunor tie under that order, so the next check compares them as a set and leaves
    // their order open.
    EXPECT_EQ(Names(rows.begin() + 2, rows.end()), (Names{"hollin", "Kessa"}));
    EXPECT_EQ(std::set<std::string>(rows.begin(), rows.begin() + 2), (std::set<std::string>{"Dunor", "DUNOR"}));
    EXPECT_EQ(deck::_facility_units(ctx), rows);
    EXPECT_EQ(deck::_trend_units(ctx), rows);
    // Without denominators the data's districts alone.
    EXPECT_EQ(deck::_districts(context_of(m, nullptr)).size(), 3u);
}

TEST(EpiDeckUnits, DistrictRowsAreItsHealthAreas) {
    // The scope is in small letters while the records below say "Dunor" and "DUNOR": the district
    // is matched whatever its case.
    epi_data::Model m("dunor", "2026Q1", {"202601"});
    m.health_areas.set("Beta", {{"Penta1", 3.0}});
    m.health_areas.set("alpha", {{"Penta1", 3.0}});
    add_facility(m, "CSI Zeta", "Dunor");
    add_facility(m, "csi alpha", "Dunor");
    add_facility(m, "CSB Maro", "Hollin");
    targets::Targets t;
    t.areas.set("alpha", area("Alpha", "Dunor"));
    t.areas.set("gammazone", area("", "DUNOR"));
    t.areas.set("maro", area("Maro", "Hollin"));
    // An area with no district belongs to no scope, so "Lost" stays out of the rows just as
    // Hollin's Maro does.
    t.areas.set("lost", area("Lost", ""));
    const auto ctx = context_of(m, &t);
    // The denominator's name, its key when that is empty; other districts'
    // areas never; "alpha" of the data and "Alpha" of the source one row,
    // as the data spells it (the report's area tables read the same rows).
    const Names rows = deck::_districts(ctx);
    EXPECT_EQ(rows, (Names{"alpha", "Beta", "gammazone"}));
    EXPECT_EQ(rows, ref::areas_of(ctx));
    // Unlike the regional deck, a district's facility and trend grids list facilities, not the
    // rows of _districts. CSB Maro is Hollin's and drops out.
    EXPECT_EQ(deck::_facility_units(ctx), (Names{"csi alpha", "CSI Zeta"}));
    EXPECT_EQ(deck::_trend_units(ctx), (Names{"csi alpha", "CSI Zeta"}));

    // Denominators are given here too, but none is of this district, so the rows are empty rather
    // than falling back on other districts' areas.
    epi_data::Model nowhere("Nowhere", "2026Q1", {"202601"});
    EXPECT_TRUE(deck::_districts(context_of(nowhere, &t)).empty());
    EXPECT_TRUE(deck::_facility_units(context_of(nowhere, &t)).empty());
}

TEST(EpiDeckUnits, TreeCount) {
    struct Case {
        const char* name;
        const char* scope;
        std::map<std::string, int> tree;  // district -> facilities of the tree
        int under_scope;                  // facilities of the data under the scope
        int elsewhere;                    // and under another district
        int expected;
    };
    // The count falls back in steps: the tree's figure, then the facilities of the data under the
    // scope, then all those of the data. So 25 stands over 19, an empty tree gives 19, and 0 under
    // the scope gives the 40 elsewhere. With "dunor" the answer is 7, not 7 + 3 = 10, because the
    // scope matches in any case. A region adds up its districts: 25 + 12 = 37 from the tree, or 19
    // + 5 = 24 from the data.
    const Case cases[] = {
        {"the tree stands", "Dunor", {{"Dunor", 25}}, 19, 0, 25},
        {"the tree knows no such district", "Dunor", {}, 19, 0, 19},
        {"nothing under the scope", "Dunor", {}, 0, 40, 40},
        {"nothing at all", "Dunor", {}, 0, 0, 0},
        {"a scope in other letters", "dunor", {}, 7, 3, 7},
        {"regional: every district's tree", "REGION", {{"Dunor", 25}, {"Hollin", 12}}, 19, 5, 37},
        {"regional, unknown tree", "REGION", {}, 19, 5, 24},
    };
    for (const Case& c : cases) {
        epi_data::Model m(c.scope, "2026Q1", {"202601"});
        // The prefixes D and H keep the names of the two loops distinct, so no facility of one
        // replaces a facility of the other and the counts hold.
        for (int i = 0; i < c.under_scope; ++i) add_facility(m, "CSI D" + std::to_string(i), "Dunor");
        for (int i = 0; i < c.elsewhere; ++i) add_facility(m, "CSI H" + std::to_string(i), "Hollin");
        if (std::string(c.scope) == "REGION") {
            m.districts.set("Dunor", {});
            m.districts.set("Hollin", {});
        }
        std::vector<std::string> asked;
        // A district the tree lacks is answered with 0, which is what sets off the fallback to the
        // data.
        const deck::FacilityCounter tree = [&](std::string_view district) {
            asked.emplace_back(district);
            const auto it = c.tree.find(std::string(district));
            return it == c.tree.end() ? 0 : it->second;
        };
        EXPECT_EQ(deck::_tree_count(context_of(m, nullptr), tree), c.expected) << c.name;
        // The tree must be asked in every case. The expected count alone would not show this where
        // the tree is empty, since the data give the same number.
        EXPECT_FALSE(asked.empty()) << c.name;
    }
}

TEST(EpiDeckUnits, VaccinatingOf) {
    epi_data::Model m("REGION", "2026Q1", {"202601"});
    add_facility(m, "CSI A", "Dunor");
    add_facility(m, "CSI B", "Dunor");
    add_facility(m, "CSB C", "Hollin");
    m.facilities.set("CSI Orphan", {{"Penta1", 1.0}});  // no district recorded
    const auto ctx = context_of(m, nullptr);
    // The region counts the facility without a district as well, 2 + 1 + 1 = 4, while no single
    // district does. An unknown district gives 0.
    const std::map<std::string, int> cases{{"Dunor", 2}, {"dunor", 2}, {"Hollin", 1}, {"Nowhere", 0},
                                           {"REGION", 4}, {"region", 4}};
    for (const auto& [district, count] : cases) EXPECT_EQ(deck::_vaccinating_of(ctx, district), count) << district;
}

TEST(EpiDeckUnits, MonthLabels) {
    struct Case {
        const char* lang;
        std::vector<std::string> months;
        Names labels;
    };
    const Case cases[] = {
        {"fr", {"202601", "202602", "202603"}, {"janvier", "f\u00e9vrier", "mars"}},
        {"en", {"202601", "202602", "202603"}, {"January", "February", "March"}},
        {"en", {"202612"}, {"December"}},
        {"en", {}, {}},
    };
    for (const Case& c : cases) {
        // The period stays 2026Q1 even for the December case: the labels follow the model's list
        // of months, not the period, and an empty list gives no labels.
        epi_data::Model m("Dunor", "2026Q1", c.months);
        const auto [months, labels] = deck::_month_labels(context_of(m, nullptr, c.lang));
        EXPECT_EQ(months, c.months) << c.lang;
        EXPECT_EQ(labels, c.labels) << c.lang;
    }
}
