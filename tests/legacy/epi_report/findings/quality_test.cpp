// The data-quality findings of a run: each class from its own case on the
// shared small deployment (models from the model build, denominators from a
// microplan workbook through its loader), and the record's any().
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "legacy/epi_report/findings/quality.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/targets/targets.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace quality = corvane::legacy::epi_report::quality;
namespace targets = corvane::legacy::epi_report::targets;
using namespace corvane::testing::epi::report;
using Names = std::vector<std::string>;

namespace {

XlsxRow dunor(const char* area, double infants) {
    return {text_cell("District Dunor"), text_cell(area), number_cell(infants)};
}
XlsxRow hollin(const char* area, double infants) {
    return {text_cell("District Hollin"), text_cell(area), number_cell(infants)};
}
XlsxRow hollin_blank(const char* area) { return {text_cell("District Hollin"), text_cell(area), corvane::office::XlsxValue{}}; }

class EpiQualityAssess : public EpiReportDeployment {};

}  // namespace

TEST(EpiQualityFindings, AnyCountsEverySevenLists) {
    EXPECT_FALSE(quality::Findings().any());
    const auto with = [](auto fill) {
        quality::Findings f;
        fill(f);
        return f.any();
    };
    EXPECT_TRUE(with([](quality::Findings& f) { f.no_denominator = {"Alpha"}; }));
    EXPECT_TRUE(with([](quality::Findings& f) { f.no_data = {"Alpha"}; }));
    EXPECT_TRUE(with([](quality::Findings& f) { f.implausible = {{"Alpha", 150.0, 12.0}}; }));
    EXPECT_TRUE(with([](quality::Findings& f) { f.missing_months = {"202603"}; }));
    EXPECT_TRUE(with([](quality::Findings& f) { f.negative_dropout = {{"Alpha", -25.0}}; }));
    EXPECT_TRUE(with([](quality::Findings& f) { f.unmatched_workbook = {"Nord"}; }));
    EXPECT_TRUE(with([](quality::Findings& f) { f.unmatched_tree = {"Lac"}; }));
    // Every record owns its lists.
    quality::Findings a;
    quality::Findings b;
    a.no_data.push_back("Alpha");
    EXPECT_TRUE(b.no_data.empty());
}

TEST_F(EpiQualityAssess, EachClassFromItsOwnCase) {
    const auto cache = import_all();
    const std::vector<XlsxRow> usual{dunor("AS Alpha", 480), dunor("AS Beta", 240), dunor("AS GAMMA-", 360),
                                     dunor("AS Dunor Nord", 120), hollin("AS Maro", 48), hollin("AS Lac", 600)};
    struct Case {
        const char* what;
        std::vector<XlsxRow> workbook;
        const char* scope;
        const char* period;
        quality::Findings expected;
    };
    const std::vector<Case> cases{
        // 48 a year is 12 a quarter: 18 Penta 1 reach 150 exactly. AS Lac's
        // 40 Penta 1 and 50 Penta 3 give -25; March carries nothing.
        {"18 doses against 12", usual, "Hollin", "2026Q1",
         {.implausible = {{"Maro", 150.0, 12.0}}, .missing_months = {"202603"}, .negative_dropout = {{"Lac", -25.0}}}},
        // 17 stay below; 40 of each is no negative dropout.
        {"17 doses against 12", usual, "Hollin", "2025Q1", {}},
        // AS Maro gave BCG and Penta 3 but no Penta 1, AS Lac 0 Penta 1 and 5
        // Penta 3: no coverage, no dropout; without a row AS Maro has no
        // denominator.
        {"no Penta 1, Penta 1 of 0", usual, "Hollin", "2025Q2", {}},
        {"no Penta 1, no row", {hollin("AS Lac", 600)}, "Hollin", "2025Q2",
         {.no_denominator = {"Maro"}, .unmatched_tree = {"Maro"}}},
        // A target of 0 gives no coverage and is a denominator all the same.
        {"a zero target", {hollin("AS Maro", 0), hollin("AS Lac", 600)}, "Hollin", "2026Q1",
         {.missing_months = {"202603"}, .negative_dropout = {{"Lac", -25.0}}}},
        // A row whose infants cell is empty is no denominator.
        {"an empty target cell", {hollin_blank("AS Maro"), hollin("AS Lac", 600)}, "Hollin", "2026Q1",
         {.no_denominator = {"Maro"}, .missing_months = {"202603"}, .negative_dropout = {{"Lac", -25.0}}}},
        // "AS GAMMA-" joins Gamma through the key; the workbook's own area is
        // named as the workbook spells it.
        {"names joined through the key", usual, "Dunor", "2026Q1",
         {.no_data = {"Dunor Nord"}, .unmatched_workbook = {"Dunor Nord"}}},
        // A period nobody reported: every source area has no data.
        {"no reporting area", usual, "Hollin", "2024Q4",
         {.no_data = {"Lac", "Maro"}, .missing_months = {"202410", "202411", "202412"}}},
        // No area entries for the scope: every reporting area lacks one.
        {"no area entries", {dunor("AS Alpha", 480)}, "Hollin", "2026Q1",
         {.no_denominator = {"Lac", "Maro"},
          .missing_months = {"202603"},
          .negative_dropout = {{"Lac", -25.0}},
          .unmatched_tree = {"Lac", "Maro"}}},
    };
    for (const auto& c : cases) {
        workbook(c.workbook);
        const epi_data::Model model = epi_data::build(cache, c.scope, c.period);
        const targets::Targets t = targets::load_microplan(c.scope);
        const targets::Targets before = t;
        const quality::Findings found = quality::assess(model, t);
        EXPECT_EQ(found.no_denominator, c.expected.no_denominator) << c.what;
        EXPECT_EQ(found.no_data, c.expected.no_data) << c.what;
        EXPECT_EQ(found.implausible, c.expected.implausible) << c.what;
        EXPECT_EQ(found.missing_months, c.expected.missing_months) << c.what;
        EXPECT_EQ(found.negative_dropout, c.expected.negative_dropout) << c.what;
        EXPECT_EQ(found.unmatched_workbook, c.expected.unmatched_workbook) << c.what;
        EXPECT_EQ(found.unmatched_tree, c.expected.unmatched_tree) << c.what;
        EXPECT_EQ(found.any(), c.expected.any()) << c.what;
        EXPECT_EQ(t, before) << c.what;
    }
}

TEST_F(EpiQualityAssess, AModelWithoutMonthsProratesOverOne) {
    const auto cache = import_all();
    usual_workbook();
    epi_data::Model model = epi_data::build(cache, "Hollin", "2026Q1");
    const targets::Targets t = targets::load_microplan("Hollin");
    ASSERT_EQ(quality::assess(model, t).implausible, (std::vector<quality::Implausible>{{"Maro", 150.0, 12.0}}));
    // The one list the build never leaves empty, emptied: a month's share of
    // 48 is 4, against which AS Maro's 18 are 450 and AS Lac's 40 of 50 are 80.
    model.months.clear();
    EXPECT_EQ(quality::assess(model, t).implausible, (std::vector<quality::Implausible>{{"Maro", 450.0, 4.0}}));
}

TEST_F(EpiQualityAssess, EveryClassOfTheDeploymentInOneRegion) {
    // The region holds both districts' areas and every join failure.
    const auto cache = import_all();
    usual_workbook();
    const epi_data::Model model = epi_data::build(cache, "REGION", "2026Q1");
    const quality::Findings found = quality::assess(model, targets::load_microplan("REGION"));
    EXPECT_EQ(found.no_denominator, Names{});
    EXPECT_EQ(found.no_data, Names{"Dunor Nord"});
    EXPECT_EQ(found.implausible, (std::vector<quality::Implausible>{{"Maro", 150.0, 12.0}}));
    // Hollin's blank March is no absent month of the region: Dunor reported.
    EXPECT_EQ(found.missing_months, Names{});
    EXPECT_EQ(found.negative_dropout, (std::vector<quality::NegativeDropout>{{"Lac", -25.0}}));
    EXPECT_EQ(found.unmatched_workbook, Names{"Dunor Nord"});
    EXPECT_EQ(found.unmatched_tree, Names{});
}
