// The notes that mark figures no register can hold: counts below zero, and
// parts larger than their wholes, place by place (facilities in a district
// report, districts in the regional one); and the note that stands for a
// chart whose image cannot be made.
#include <gtest/gtest.h>

#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/part_whole.hpp"
#include "legacy/halvern/toolkit/report_tools_fixture.hpp"
#include "plot/figure.hpp"

namespace report = corvane::legacy::halvern::report;
namespace i18n = corvane::legacy::halvern::i18n;
using corvane::testing::entry;
using corvane::testing::Json;

namespace {

// Three lines of one form. In the part-and-whole test POSITIVE is the part and LAB its whole;
// SCREENED serves the test of counts below zero, where it gives the note a second line to name.
const char* POSITIVE = "RMA2026_5.6_5.Nombre de cas présumés de TB testés positifs";
const char* LAB = "RMA2026_5.6_4.Nombre de cas présumés de TB testés au Laboratoire";
const char* SCREENED = "RMA2026_5.6_1.Nombre de personnes chez qui on a recherché la TB";

// The entries with their places under `places` instead of "facilities".
Json placed(Json e, const std::string& places) {
    // The entry is taken by value, so the table of cases keeps its own. The copy has to come
    // before the erase, and "facilities" itself has to be skipped, or the places would be copied
    // onto themselves and then erased.
    if (places != "facilities") {
        e[places] = e["facilities"];
        e.erase("facilities");
    }
    return e;
}

}  // namespace

TEST(HalvernMarks, CountsBelowZeroAreNamedWithTheirPlaces) {
    struct Case {
        std::string what, places;
        std::vector<Json> entries;
        std::string note;  // empty: none
    };
    // Places are judged one by one, not by the entry's total: SCREENED totals 10, yet its -1 in
    // District Dunor (-1 + 11) is named. Only the places below zero are listed, so CSI Beta with 4
    // stays out. Zero is a count like another. Entries are parted by semicolons, in the order of
    // the rows.
    const std::vector<Case> cases = {
        {"none below zero", "facilities", {entry(POSITIVE, "default", 3, {{"CSI Alpha", 3}})}, ""},
        {"zero is a count", "facilities", {entry(POSITIVE, "default", 0, {{"CSI Alpha", 0}})}, ""},
        {"one facility", "facilities",
         {entry(POSITIVE, "default", -496, {{"CSI Alpha", -500}, {"CSI Beta", 4}})},
         "_Figure to validate: counts below zero, which no count can be: Presumptive TB cases tested positive "
         "(CSI Alpha: -500). Check the recording with the facilities before publication._"},
        {"a district's row", "districts",
         {entry(SCREENED, "default", 10, {{"District Dunor", -1}, {"District Ash Vale", 11}}),
          entry(POSITIVE, "default", -5000, {{"District Dunor", -5000}})},
         "_Figure to validate: counts below zero, which no count can be: Persons screened for TB (District Dunor: "
         "-1); Presumptive TB cases tested positive (District Dunor: -5,000). Check the recording with the "
         "facilities before publication._"},
    };
    for (const Case& c : cases) {
        std::vector<Json> entries;
        for (const Json& e : c.entries) entries.push_back(placed(e, c.places));
        report::Rows rows;
        // Rows holds pointers into the vector, so it is filled in a second loop: a push_back after
        // a pointer was taken could move the entries and leave it dangling.
        for (const Json& e : entries) rows.push_back(&e);
        EXPECT_EQ(report::below_zero_note(rows, c.places), c.note) << c.what;
    }
}

TEST(HalvernMarks, PartsLargerThanTheirWholesAreNamedWithTheirPlaces) {
    struct Case {
        std::string what, places;
        std::vector<Json> entries;
        std::string note;
    };
    // A part is named only where it is larger than the whole of the same place; equal is fine. In
    // the two-district case the totals are 5,006 and 13, but the note gives District Dunor alone,
    // 5,004 of 8, because District Ash Vale has 2 of 5. A part below zero is left to
    // below_zero_note, so one figure is not reported twice.
    const std::vector<Case> cases = {
        {"within the whole", "facilities",
         {entry(POSITIVE, "default", 2, {{"CSI Alpha", 2}}), entry(LAB, "default", 8, {{"CSI Alpha", 8}})}, ""},
        {"equal to the whole", "facilities",
         {entry(POSITIVE, "default", 8, {{"CSI Alpha", 8}}), entry(LAB, "default", 8, {{"CSI Alpha", 8}})}, ""},
        {"over the whole, in one district", "districts",
         {entry(POSITIVE, "default", 5006, {{"District Dunor", 5004}, {"District Ash Vale", 2}}),
          entry(LAB, "default", 13, {{"District Dunor", 8}, {"District Ash Vale", 5}})},
         "_Figure to validate: more presumptive TB cases tested positive than presumptive TB cases tested at the "
         "laboratory: District Dunor (5,004 of 8). Check the recording with the facilities before publication._"},
        // A table without the whole's line: the whole is missing, as the
        // pairs table reads it everywhere, and nothing is past it.
        {"positives without a laboratory line", "facilities", {entry(POSITIVE, "default", 3, {{"CSI Alpha", 3}})},
         ""},
        // A whole left blank is no whole of 0; one below zero is a whole to
        // validate.
        {"positives where a laboratory line holds none of the facility", "facilities",
         {entry(POSITIVE, "default", 3, {{"CSI Alpha", 3}}), entry(LAB, "default", 4, {{"CSI Beta", 4}})},
         "_Figure to validate: more presumptive TB cases tested positive than presumptive TB cases tested at the "
         "laboratory: CSI Alpha (3 of no figure sent). Check the recording with the facilities before publication._"},
        {"positives over a laboratory count below zero", "districts",
         {entry(POSITIVE, "default", 35, {{"District Dunor", 22}, {"District Ash Vale", 13}}),
          entry(LAB, "default", -4980, {{"District Dunor", -5000}, {"District Ash Vale", 20}})},
         "_Figure to validate: more presumptive TB cases tested positive than presumptive TB cases tested at the "
         "laboratory: District Dunor (22 of -5,000, a figure to validate). Check the recording with the facilities "
         "before publication._"},
        {"below zero is the other note's", "facilities",
         {entry(POSITIVE, "default", -500, {{"CSI Alpha", -500}}), entry(LAB, "default", 8, {{"CSI Alpha", 8}})},
         ""},
    };
    for (const Case& c : cases) {
        std::vector<Json> entries;
        for (const Json& e : c.entries) entries.push_back(placed(e, c.places));
        report::Rows rows;
        for (const Json& e : entries) rows.push_back(&e);
        EXPECT_EQ(report::parts_over_wholes_note(rows, c.places), c.note) << c.what;
    }
}

TEST(HalvernMarks, AChartWhoseImageCannotBeMadeLeavesItsNoteAndItsNumber) {
    // Figures makes its folder when it is built, so the scratch tree has to exist first and
    // outlive it.
    corvane::testing::halvern::ScratchTree tree;
    report::Figures figs("District_Dunor", "202601");
    std::vector<std::string> out;
    // The return type is spelled out because the body only throws: it would otherwise be deduced
    // as void, which does not fit a drawing function that returns a Path.
    const auto too_large = [](const std::filesystem::path&) -> corvane::legacy::halvern::charts::Path {
        throw corvane::plot::RenderError("the image would be too large: 990 x 40000 pixels (at most 32767 a side)");
    };
    // add_figure catches the RenderError, so one chart too large to draw does not end the report.
    // It returns false, puts the note where the image line would go and leaves n at 0 for the next
    // figure.
    EXPECT_FALSE(report::add_figure(figs, out, "Tuberculosis screening-to-treatment cascade, January 2026", too_large));
    EXPECT_EQ(figs.n, 0);
    EXPECT_EQ(out, (std::vector<std::string>{
                       "_Figure left out: Tuberculosis screening-to-treatment cascade, January 2026. Its values lie "
                       "too far apart to be drawn in one image; check the figures to validate._"}));
    i18n::set_lang("fr");
    out.clear();
    report::add_figure(figs, out, "Cascade dépistage-traitement de la tuberculose, janvier 2026", too_large);
    // English is set again before the check, since this test has no fixture to do it and out.at(0)
    // throws when no note was added.
    i18n::set_lang("en");
    EXPECT_EQ(out.at(0), "_Figure non insérée : Cascade dépistage-traitement de la tuberculose, janvier 2026. Ses valeurs "
                         "sont trop éloignées pour tenir dans une image ; vérifier les chiffres à valider._");
    // A chart that draws nothing gives its number back and adds nothing.
    out.clear();
    // An empty Path and a RenderError both end without an image, but only the error leaves a line
    // for the reader; too little to draw passes in silence.
    EXPECT_FALSE(report::add_figure(figs, out, "x", [](const std::filesystem::path&) {
        return corvane::legacy::halvern::charts::Path{};
    }));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(figs.n, 0);
}
