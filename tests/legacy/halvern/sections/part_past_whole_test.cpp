// A facility whose ANC4 passes its ANC1 puts the pair's part past its
// whole: every figure counted from the ANC4 line carries the mark (the
// count, its share of the expected women, the coverage and the key
// coverage table), and no judgement, reading, change or ranking is drawn
// from it. Within its whole, the same figures are judged and ranked.
#include <gtest/gtest.h>

#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/report.hpp"
#include "legacy/halvern/sections/maternal_fixture.hpp"
#include "legacy/halvern/toolkit/part_whole.hpp"
#include "legacy/halvern/toolkit/patterns.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace i18n = corvane::legacy::halvern::i18n;
using namespace corvane::testing::maternal;
using corvane::testing::document;
using corvane::testing::Json;

namespace {

class HalvernPartPastWhole : public MaternalTree {
protected:
    // Beta records 131 women at ANC4 of the 100 it received at ANC1; the
    // district's sums (631 of 700) stay within.
    static std::vector<Json> past_rows() {
        return {row(ANC1, {{ALPHA, 600}, {BETA, 100}}), row(ANC4, {{ALPHA, 500}, {BETA, 131}})};
    }
    static std::vector<Json> within_rows() {
        return {row(ANC1, {{ALPHA, 600}, {BETA, 200}}), row(ANC4, {{ALPHA, 500}, {BETA, 131}})};
    }

    report::Lines antenatal(const std::vector<Json>& rows) {
        report::Figures f("District_Dunor", "202601");
        report::Trend trend("District_Dunor", "202601");
        const report::PrevDoc prev = document("District Dunor", {row(ANC4, {{ALPHA, 500}})});
        return report::prenatal_section(document("District Dunor", rows), bands({{EXPECTED, 12000}}), 12, f, trend,
                                        prev, "P", "DUNOR");
    }

    report::Lines key_coverage(const std::vector<Json>& rows) {
        report::Context ctx;
        ctx.district = "District_Dunor";
        ctx.period = "202601";
        ctx.year = "2026";
        ctx.doc = document("District Dunor", rows);
        ctx.dpop = bands({{EXPECTED, 12000}});
        ctx.months = 12;
        ctx.dname = "DUNOR";
        ctx.plabel = "P";
        ctx.figs.emplace(ctx.district, ctx.period);
        ctx.trend.emplace(ctx.district, ctx.period);
        report::key_coverage(ctx);
        return ctx.L;
    }

    static std::string starting(const report::Lines& lines, const std::string& prefix) {
        for (const std::string& line : lines)
            if (line.starts_with(prefix)) return line;
        return {};
    }
};

}  // namespace

TEST_F(HalvernPartPastWhole, TheAnc4LineIsDoubtfulWhereItsPairIsPastItsWhole) {
    const Json past = document("District Dunor", past_rows());
    const Json within = document("District Dunor", within_rows());
    EXPECT_TRUE(report::checked_count(past, corvane::legacy::halvern::ANC4_RX()).to_validate);
    EXPECT_FALSE(report::checked_count(within, corvane::legacy::halvern::ANC4_RX()).to_validate);
    // The whole is not the part: ANC1 stands as it is.
    EXPECT_FALSE(report::checked_count(past, corvane::legacy::halvern::ANC1_RX()).to_validate);
    const auto pairs = report::parts_past_whole(past, {&past["indicators"][1]});
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].pair->id, "anc4_followed");
    EXPECT_EQ(pairs[0].over.facilities, std::vector<std::string>{BETA});
}

TEST_F(HalvernPartPastWhole, EveryAntenatalFigureOfTheAnc4CarriesTheMarkAndNoReading) {
    for (const char* lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        i18n::set_lang(lang);
        const bool fr = std::string(lang) == "fr";
        const report::Lines lines = antenatal(past_rows());
        const std::string coverage = starting(lines, fr ? "La couverture totale en CPN4" : "Total ANC4 coverage");
        EXPECT_EQ(coverage,
                  fr ? "La couverture totale en CPN4 du district s'établit à **5,3\u00a0%**, un chiffre à valider. "
                       "CPN4 par rapport à la période précédente : 500 → 631 (chiffre à valider) ; aucune évolution "
                       "n'est tirée d'un chiffre à valider."
                     : "Total ANC4 coverage for the district stands at **5.3%**, a figure to validate. ANC4 against "
                       "the previous period: 500 → 631 (figure to validate); no change is drawn from a figure to "
                       "validate.");
        EXPECT_EQ(holding(lines, fr ? "seules **631** (5,3\u00a0%) (chiffre à valider) ont été suivies"
                                    : "only **631** (5.3%) (figure to validate) were followed up to ANC4"),
                  1u);
        // The note names the facility past its whole.
        EXPECT_EQ(holding(lines, fr ? "CSI Beta (131 sur 100)" : "CSI Beta (131 of 100)"), 1u);
    }
    i18n::set_lang("en");
    // Within its whole: judged, its change read.
    const report::Lines lines = antenatal(within_rows());
    EXPECT_EQ(starting(lines, "Total ANC4 coverage"),
              "Total ANC4 coverage for the district stands at **5.3%**, far below the target — most women begin "
              "antenatal care too late to complete four visits. Attendance at ANC4 rose by **26.2%** against the "
              "previous period (500).");
}

TEST_F(HalvernPartPastWhole, TheKeyCoverageOfTheAnc4IsMarkedAndNotRanked) {
    i18n::set_lang("en");
    const report::Lines past = key_coverage(past_rows());
    // The count the coverage is counted from carries the mark as well.
    EXPECT_EQ(starting(past, "| ANC4"),
              "| ANC4 (4th ANC contact) | 631 (figure to validate) | 12,000 | 5.3% (figure to validate) |");
    EXPECT_EQ(holding(past, "The strongest performance"), 0u);
    EXPECT_EQ(holding(past, "Of the designated indicators only **ANC1 (1st ANC contact)**, at **5.8%**, is not a "
                            "figure to validate. Not ranked, as a figure to validate: ANC4 (4th ANC contact)."),
              1u);
    EXPECT_EQ(holding(past, "coverage counted from figures to validate (see the sections' notes): ANC4 (4th ANC "
                            "contact) (5.3%)"),
              1u);
    // Every coverage to validate: the sentence says so, and names no
    // coverage left out of a ranking it does not draw.
    const report::Lines none =
        key_coverage({row(ANC1, {{ALPHA, 600}, {BETA, -50}}), row(ANC4, {{ALPHA, 500}, {BETA, 131}})});
    EXPECT_EQ(holding(none, "; every coverage of the designated indicators is a figure to validate."), 1u);
    EXPECT_EQ(holding(none, "Not ranked"), 0u);
    const report::Lines within = key_coverage(within_rows());
    EXPECT_EQ(starting(within, "| ANC4"), "| ANC4 (4th ANC contact) | 631 | 12,000 | {{R}}5.3% |");
    EXPECT_EQ(holding(within, "The strongest performance was **ANC1 (1st ANC contact)**"), 1u);
}

// A coverage past its target is to validate, but the count it is counted
// from stands: only a count from lines that hold what cannot be is marked.
TEST_F(HalvernPartPastWhole, TheAchievedCountIsMarkedOnlyWhereItsLinesAreToValidate) {
    i18n::set_lang("en");
    const report::Lines past_target =
        key_coverage({row(ANC1, {{ALPHA, 12600}, {BETA, 400}}), row(ANC4, {{ALPHA, 500}, {BETA, 131}})});
    EXPECT_EQ(starting(past_target, "| ANC1"),
              "| ANC1 (1st ANC contact) | 13,000 | 12,000 | 108.3% (figure to validate) |");
    const report::Lines below_zero =
        key_coverage({row(ANC1, {{ALPHA, 600}, {BETA, 200}}), row(ANC4, {{ALPHA, 500}, {BETA, -131}})});
    EXPECT_EQ(starting(below_zero, "| ANC4"),
              "| ANC4 (4th ANC contact) | 369 (figure to validate) | 12,000 | 3.1% (figure to validate) |");
}
