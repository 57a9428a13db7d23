// The report profiles, the cover record and the renderer's constants.
#include <gtest/gtest.h>

#include "base/error.hpp"
#include "core/render/docx.hpp"

namespace d = corvane::core::render::docx;
namespace p = corvane::core::render::profiles;

namespace {

// One expected heading level. The colour is written as the six upper-case digits that hex()
// returns, with no leading hash, because the comparison is on text.
struct HeadingRow {
    int level;
    double size;
    std::string colour;
    bool bold;
};

// Compares a profile's whole heading table with the expected rows. The sizes are compared first,
// so with distinct levels in the rows an extra level in the profile fails as well as a missing
// one. A failed ASSERT_EQ leaves this helper only; the calling test goes on to its next check.
void expect_headings(const p::Profile& profile, const std::vector<HeadingRow>& rows) {
    ASSERT_EQ(profile.headings.size(), rows.size()) << profile.name;
    for (const auto& row : rows) {
        SCOPED_TRACE(profile.name + " level " + std::to_string(row.level));
        // at() throws for a level the profile lacks, so a wrong key ends the test instead of
        // comparing against a default entry.
        const auto& look = profile.headings.at(row.level);
        EXPECT_EQ(look.size, row.size);
        EXPECT_EQ(look.colour.hex(), row.colour);
        EXPECT_EQ(look.bold, row.bold);
    }
}

TEST(Profiles, DistrictRegionalAndActionValues) {
    const p::Profile& dp = p::DISTRICT_PROFILE;
    EXPECT_EQ(dp.name, "district");
    EXPECT_EQ(dp.body_font, "Calibri");
    EXPECT_EQ(dp.body_size, 10);
    EXPECT_EQ(dp.heading_font, "Aptos Display");
    expect_headings(dp, {{1, 20, "0F4761", false}, {2, 16, "0F4761", false}, {3, 14, "0F4761", false},
                         {4, 12, "0F4761", false}});
    EXPECT_EQ(dp.caption_size, 9);
    EXPECT_EQ(dp.caption_colour.hex(), "0E2841");
    EXPECT_EQ(dp.table_style, "Table Grid");
    EXPECT_EQ(dp.table_font, "Calibri");
    EXPECT_EQ(dp.table_size, 8);
    EXPECT_EQ(dp.table_size_wide, 6);
    // The doubles are compared exactly, which holds while the profile stores these same literals;
    // a margin worked out by arithmetic could differ in the last bit and fail.
    EXPECT_EQ(dp.margins, (std::array<double, 4>{0.39, 1.18, 1.0, 1.0}));
    EXPECT_EQ(dp.letterhead_size, 9);
    EXPECT_EQ(dp.header_fill, "F2F2F2");
    EXPECT_EQ(dp.header_ink.hex(), "000000");

    const p::Profile& rp = p::REGIONAL_PROFILE;
    EXPECT_EQ(rp.name, "regional");
    EXPECT_EQ(rp.body_font, "Gill Sans MT");
    EXPECT_EQ(rp.body_size, 12);
    EXPECT_EQ(rp.heading_font, "Tw Cen MT");
    expect_headings(rp, {{1, 16, "374C80", false}, {2, 13, "4A66AC", true}, {3, 11, "4A66AC", true},
                         {4, 11, "4A66AC", true}});
    EXPECT_EQ(rp.caption_colour.hex(), "242852");
    EXPECT_EQ(rp.table_font, "Arial");
    EXPECT_EQ(rp.table_size, 10);
    EXPECT_EQ(rp.table_size_wide, 8);
    EXPECT_EQ(rp.margins, (std::array<double, 4>{0.59, 0.79, 0.47, 0.57}));
    EXPECT_EQ(rp.header_fill, "4F81BD");
    EXPECT_EQ(rp.header_ink.hex(), "FFFFFF");

    const p::Profile& ap = p::ACTION_PROFILE;
    EXPECT_EQ(ap.name, "action");
    EXPECT_EQ(ap.heading_font, "Calibri");
    expect_headings(ap, {{1, 15, "1F3B57", true}, {2, 12, "1F3B57", true}, {3, 11, "1F3B57", true},
                         {4, 10, "1F3B57", true}});
    EXPECT_EQ(ap.caption_colour.hex(), "1F3B57");
    EXPECT_EQ(ap.table_size_wide, 7);
    EXPECT_EQ(ap.margins, (std::array<double, 4>{0.6, 0.6, 0.7, 0.7}));
    EXPECT_EQ(ap.letterhead_size, 8);
    EXPECT_EQ(ap.header_fill, "1F3B57");
}

TEST(Profiles, HeadingColourIsTheLevelOneColour) {
    EXPECT_EQ(p::REGIONAL_PROFILE.heading_colour().hex(), "374C80");  // not the 4A66AC of levels 2-4
    EXPECT_EQ(p::DISTRICT_PROFILE.heading_colour().hex(), "0F4761");
    // The level is erased from a copy, since the other tests read the shared profile. Levels 2 to
    // 4 remain in it, so the throw shows that no other level's colour is used in place of level 1.
    p::Profile no_level_one = p::DISTRICT_PROFILE;
    no_level_one.headings.erase(1);
    EXPECT_THROW(no_level_one.heading_colour(), corvane::base::ValueError);
}

TEST(Profiles, RegionalScopesAndProfileChoice) {
    struct Case {
        std::string scope;
        bool regional;
    };
    // The whole scope must match, in any letter case: "region" is regional, but "REGIONAL" is not,
    // nor is " REGION", as spaces are not trimmed. Other names and the empty scope get the
    // district profile.
    const Case cases[] = {
        {"REGION", true},      {"region", true},     {"Region", true},     {"LOWMARCH", true},
        {"Lowmarch", true},    {"basmarche", true},  {"BASMARCHE", true},  {" REGION", false},
        {"REGION ", false},    {"REGIONAL", false},  {"Dunor", false},     {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("[" + c.scope + "]");
        EXPECT_EQ(d::is_regional(c.scope), c.regional);
        // Addresses are compared, so profile_for must return a reference to the shared profile; an
        // equal copy would fail.
        EXPECT_EQ(&d::profile_for(c.scope), c.regional ? &p::REGIONAL_PROFILE : &p::DISTRICT_PROFILE);
        EXPECT_NE(&d::profile_for(c.scope), &p::ACTION_PROFILE);
    }
}

TEST(Profiles, CoverDefaultsAndConstants) {
    p::Cover cover;
    EXPECT_EQ(cover.programme_en, "");
    EXPECT_EQ(cover.programme_fr, "");
    EXPECT_EQ(cover.signatory_en, "");
    EXPECT_EQ(cover.signatory_fr, "");
    EXPECT_EQ(cover.fallback_title_en, "REPORT");
    EXPECT_EQ(cover.fallback_title_fr, "RAPPORT");
    EXPECT_TRUE(cover.contents);
    EXPECT_TRUE(cover.details.empty());

    EXPECT_EQ(p::BOX_FILL.at("note"), "EEF2F7");
    EXPECT_EQ(p::BOX_FILL.at("action"), "FFF4D6");
    EXPECT_EQ(p::RED.hex(), "C00000");
    EXPECT_EQ(p::GREY.hex(), "52514E");
    EXPECT_EQ(p::SELF_TEST_WATERMARK, "SELF-TEST FIXTURE DATA. These figures are invented. Not a report.");
    EXPECT_EQ(p::FR_LINES[1], "Daru \xE2\x80\x93 Zivadud \xE2\x80\x93 Ezidev");  // en dashes
    EXPECT_EQ(p::EN_LINES[1], "Reruz \xE2\x80\x93 Ovov \xE2\x80\x93 Uduruzazed");
    // The accented capitals are spelled as UTF-8 bytes. A hex escape takes in every hex digit
    // after it, so a letter from A to F directly behind one would need the literal split there.
    EXPECT_EQ(p::FR_LINES[3], "D\xC3\x89L\xC3\x89GATION R\xC3\x89GIONALE DE LA SANT\xC3\x89 PUBLIQUE DU BASMARCHE");
    EXPECT_EQ(p::EN_LINES[3], "LOWMARCH REGIONAL DELEGATION FOR PUBLIC HEALTH");

    auto m = p::GRADE_RX().match("{{y}}  review");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->str(1), "y");
    // The match takes the trailing spaces too: five characters for "{{y}}" and two spaces end it
    // at 7, where "review" starts.
    EXPECT_EQ(m->end(0), 7u);
    // A single leading space is enough to prevent a match, so the mark has to open the text.
    EXPECT_FALSE(p::GRADE_RX().match(" {{y}}"));
}

}  // namespace
