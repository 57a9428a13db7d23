// The review deck of the regional builder on the four-district region of
// the regional document tests: the sections replayed as the regional
// report writes them.
#include <gtest/gtest.h>

#include "core/i18n.hpp"
#include "products/rh/deck.hpp"
#include "products/rh/regional.hpp"
#include "products/rh_regional/fixture.hpp"

namespace deck = corvane::products::rh::deck;
namespace i18n = corvane::core::i18n;
using corvane::products::rh::regional::RegionalBuilder;
using deck::Block;
using deck::Blocks;

namespace {

class RhDeckRegion : public corvane::testing::RegionFixture {};

// The deck's headings; the ranking's is left out, since it follows the
// inherited ranking section (tested with the district deck).
std::vector<std::string> headings(const Blocks& blocks) {
    std::vector<std::string> out;
    for (const auto& b : blocks) {
        std::string text = b.value("text", "");
        if (b.value("kind", "") != "h1" || text == "Data quality ranking" ||
            text == "Classement de la qualité des données")
            continue;
        out.push_back(text);
    }
    return out;
}

}  // namespace

TEST_F(RhDeckRegion, SlidesOfTheRegionalBuilder) {
    for (const std::string lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        i18n::set_lang(lang);
        const Results r = region();
        RegionalBuilder b(r, lang, "x");
        const auto& lines = b.build();
        const auto before = lines;
        Blocks blocks = deck::blocks(b);
        EXPECT_EQ(b.lines, before) << "the report's lines are left as they were";
        const bool fr = lang == "fr";

        EXPECT_EQ(blocks[0]["scope"], "REGION");
        EXPECT_EQ(blocks[0]["subtitle"], fr ? "Région du Basmarche" : "Lowmarch Region");
        std::vector<std::string> expected =
            fr ? std::vector<std::string>{"Synthèse", "Principaux constats", "Qualité des données par district",
                                          "Actions prioritaires", "Performance du programme",
                                          "Décès maternels et périnatals", "Où sont les problèmes", "Points d'action", "Conclusions et recommandations"}
               : std::vector<std::string>{"Summary", "Key findings", "Data quality by district", "Priority actions",
                                          "Programme performance", "Maternal and perinatal deaths",
                                          "Where the problems are", "Action points",
                                          "Conclusions and recommendations"};
        EXPECT_EQ(headings(blocks), expected);

        // The district table of the summary, whole, set to fit with its key.
        auto matrix = std::find(blocks.begin(), blocks.end(), Block{{"kind", "h1"}, {"text", expected[2]}});
        ASSERT_NE(matrix, blocks.end());
        const Block& table = *(matrix + 1);
        EXPECT_EQ(table["kind"], "table");
        EXPECT_EQ(table["fit"], true);
        EXPECT_EQ(table["rows"].size(), r.districts.size());
        EXPECT_EQ(table["legend_keys"][0][1].size(), 4u);

        // Performance: one row per district and the region's row; the chart
        // holds the scored districts only.
        auto perf = deck::performance_table(b);
        ASSERT_TRUE(perf);
        EXPECT_EQ((*perf)["rows"].size(), r.districts.size() + 1);
        EXPECT_EQ((*perf)["rows"].back()[0]["text"], fr ? "Région" : "Region");
        EXPECT_EQ((*perf)["header"][0], "District");
    }
    i18n::set_lang("en");
}

TEST_F(RhDeckRegion, DistrictTablesWholeAndThePlanCut) {
    const Results r = region();
    RegionalBuilder b(r, "en", "x");
    b.build();
    Blocks detail = deck::where_problems_are(b);
    ASSERT_FALSE(detail.empty());
    for (const auto& t : detail) {
        EXPECT_EQ(t["min_size"], 11);
        EXPECT_FALSE(t.contains("fit"));
        ASSERT_TRUE(t["title"].is_string());
        const std::string title = t["title"];
        EXPECT_FALSE(!title.empty() && std::isdigit(static_cast<unsigned char>(title[0]))) << "no section number: " << title;
    }
    EXPECT_EQ(detail.front()["title"], "Report submission by district");
    // Section 7's two tables share its heading; a regional table keeps its
    // green rows.
    std::size_t under_seven = 0;
    for (const auto& t : detail)
        under_seven += t["title"] == "Where the problems are: share of facilities flagged, by check";
    EXPECT_EQ(under_seven, 2u);

    Blocks actions = deck::action_points(b);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]["header"].dump(), R"(["District","Priority","Issue","Recommended corrective action"])");
    EXPECT_EQ(actions[0]["min_size"], 12);
    ASSERT_GE(actions[0]["rows"].size(), 3u);
    EXPECT_EQ(actions[0]["rows"][0][0]["text"], "Avel");
    EXPECT_EQ(actions[0]["rows"][0][1]["fill"], "FCA5A5");
    for (const auto& row : actions[0]["rows"]) EXPECT_EQ(row.size(), 4u);
}
