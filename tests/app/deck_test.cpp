// The short deck written beside a report's Markdown, without the sections
// the skip patterns name.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/actions.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace a = corvane::app::actions;
namespace fs = std::filesystem;
namespace ooxml = corvane::testing::ooxml;

// Builds two decks from one Markdown text, with and without the skip patterns, so a section
// missing from the first is known to be left out by its pattern.
TEST(Deck, WrittenBesideTheMarkdownWithoutSkippedSections) {
    const fs::path dir = corvane::testing::output_dir("app/deck");
    const fs::path md = dir / "District_Report_Dunor_202601.md";
    {
        // Binary mode keeps the line ends as written on Windows too. The block closes the stream,
        // so the text is on disk before the deck is made from it.
        std::ofstream out(md, std::ios::binary);
        out << "# 1. INTRODUCTION\n\nThe introduction keeps its secret words.\n\n"
               "# 2. Malaria\n\nMalaria cases rose in January.\n\n"
               "# 3. SWOT analysis\n\nStrengths hidden here.\n\n"
               "# 4. Plan d'action\n\nPlanned hidden steps.\n\n"
               "# 5. Vaccination\n\nCoverage held steady.\n\n"
               "## Human Resources\n\nStaff hidden here.\n";
    }
    const std::vector<std::string> skip(std::begin(a::DISTRICT_DECK_SKIP), std::end(a::DISTRICT_DECK_SKIP));
    const auto r = a::deck_from_markdown(md, "fr", "Dunor, January 2026", "Dunor", skip);
    // Stops before the optional is read; an empty one must not be dereferenced.
    ASSERT_TRUE(r.pptx.has_value());
    EXPECT_EQ(*r.pptx, dir / "District_Report_Dunor_202601.pptx");
    EXPECT_FALSE(r.docx.has_value());
    EXPECT_FALSE(r.markdown.has_value());
    ASSERT_TRUE(r.slides.has_value());
    EXPECT_GT(*r.slides, 1);
    const std::string text = ooxml::slide_texts(*r.pptx);
    EXPECT_NE(text.find("Malaria cases rose"), std::string::npos) << text;
    EXPECT_NE(text.find("Coverage held steady"), std::string::npos) << text;
    // "Staff hidden" sits under a second-level heading inside the Vaccination section, whose own
    // text must stay: a skipped subsection does not take its parent with it.
    for (const char* hidden : {"secret words", "Strengths hidden", "Planned hidden", "Staff hidden"})
        EXPECT_EQ(text.find(hidden), std::string::npos) << hidden;

    // No patterns: nothing is left out for matching.
    const auto all = a::deck_from_markdown(md, "en", "", "Dunor");
    // Without patterns the SWOT and action plan texts appear.
    const std::string every = ooxml::slide_texts(*all.pptx);
    EXPECT_NE(every.find("Strengths hidden"), std::string::npos);
    EXPECT_NE(every.find("Planned hidden"), std::string::npos);
}
