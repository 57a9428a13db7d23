// The data-quality findings of the shared Dunor home: under the microplan
// every class but the months for 2026Q1 (the sample plants a workbook-only
// area, a tree-only area, a spelling that joins, an implausible target and
// an area with more third than first doses), none of the join lists under
// the CIS extract, and section 11 of the year 2026, whose second half
// carries no data. The Markdown is kept under the test output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/findings/quality.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace quality = corvane::legacy::epi_report::quality;
namespace targets = corvane::legacy::epi_report::targets;
using corvane::testing::epi::ReportLanguage;
using Names = std::vector<std::string>;

namespace {

// Kept as build/test-output/epi/quality_section_dunor_<name>.md.
void write_section(const std::vector<std::string>& lines, const std::string& name) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    corvane::base::write_file_atomic(corvane::testing::output_dir("epi") / ("quality_section_dunor_" + name + ".md"),
                                     text);
}

}  // namespace

TEST(EpiDunorQuality, TheQuarterUnderTheMicroplanShowsEveryClassButTheMonths) {
    const auto cache = corvane::testing::epi::dunor_cache();
    const epi_data::Model model = epi_data::build(cache, "Dunor", "2026Q1");
    const targets::Targets t = targets::load(targets::MICROPLAN, "Dunor", "2026");
    const quality::Findings found = quality::assess(model, t);
    EXPECT_TRUE(found.missing_months.empty());
    // The tree-only area reports without a denominator; the workbook-only
    // one has a denominator and no data, and both fail to join.
    EXPECT_FALSE(found.no_denominator.empty());
    EXPECT_EQ(found.no_data, Names{"Dunor Nord"});
    EXPECT_EQ(found.unmatched_workbook, Names{"Dunor Nord"});
    EXPECT_EQ(found.unmatched_tree, found.no_denominator);
    // The respelt area joins: it is in no list.
    EXPECT_EQ(model.area_names().size(), 5u);
    ASSERT_EQ(found.implausible.size(), 1u);
    EXPECT_GE(found.implausible[0].coverage, quality::IMPLAUSIBLE_COVERAGE);
    EXPECT_EQ(found.implausible[0].target, *t.area_prorated(found.implausible[0].area, "surviving_infants", 3));
    ASSERT_EQ(found.negative_dropout.size(), 1u);
    const std::string& over = found.negative_dropout[0].area;
    EXPECT_GT(*model.area(over, "Penta3"), *model.area(over, "Penta1"));
    EXPECT_LT(found.negative_dropout[0].dropout, 0.0);
    EXPECT_NE(over, found.implausible[0].area);
    for (const char* lang : {"en", "fr"}) {
        ReportLanguage language(lang);
        quality::Numbering numbering;
        write_section(quality::section(model, t, found, numbering), std::string("2026Q1_") + lang);
        EXPECT_EQ(numbering.next, 7) << lang;
    }
}

TEST(EpiDunorQuality, TheCisExtractJoinsEveryName) {
    const auto cache = corvane::testing::epi::dunor_cache();
    const epi_data::Model model = epi_data::build(cache, "Dunor", "2026Q1");
    const quality::Findings found = quality::assess(model, targets::load(targets::CIS, "Dunor", "2026"));
    EXPECT_TRUE(found.unmatched_workbook.empty());
    EXPECT_TRUE(found.unmatched_tree.empty());
}

TEST(EpiDunorQuality, SectionOfTheYearNamesTheMonthsWithoutData) {
    const auto cache = corvane::testing::epi::dunor_cache();
    const epi_data::Model model = epi_data::build(cache, "Dunor", "2026");
    const targets::Targets t = targets::load(targets::MICROPLAN, "Dunor", "2026");
    const quality::Findings found = quality::assess(model, t);
    EXPECT_EQ(found.missing_months, (Names{"202607", "202608", "202609", "202610", "202611", "202612"}));
    for (const char* lang : {"en", "fr"}) {
        ReportLanguage language(lang);
        quality::Numbering numbering;
        const auto lines = quality::section(model, t, found, numbering);
        write_section(lines, std::string("2026_") + lang);
        const std::string months = std::string(lang) == "fr"
                                       ? "**Mois sans donn\u00e9es : juillet 2026, ao\u00fbt 2026, septembre 2026, "
                                         "octobre 2026, novembre 2026, d\u00e9cembre 2026.**"
                                       : "**Months with no data: July 2026, August 2026, September 2026, October 2026, "
                                         "November 2026, December 2026.**";
        bool found_months = false;
        for (const auto& line : lines) found_months = found_months || line.starts_with(months);
        EXPECT_TRUE(found_months) << lang;
        // "Where the problems fall" is the last subsection.
        const std::string last = "### 11." + std::to_string(numbering.next - 1) + " ";
        bool found_last = false;
        for (const auto& line : lines) found_last = found_last || line.starts_with(last);
        EXPECT_TRUE(found_last) << lang;
    }
}
