// A facility whose ANC4 passes its ANC1 puts the pair's part past its
// whole: every figure counted from the ANC4 line carries the mark (the
// count, its share of the expected women, the coverage and the key
// coverage table), and no judgement, reading, change or ranking is drawn
// from it. Within its whole, the same figures are judged and ranked.
#include <gtest/gtest.h>

#include <optional>

#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/parse.hpp"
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

const std::string LIVE_BIRTHS_BAND = "Population_LiveBirths (Naissance vivante)";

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

    report::Lines key_coverage(const std::vector<Json>& rows, const std::string& band = EXPECTED) {
        report::Context ctx;
        ctx.district = "District_Dunor";
        ctx.period = "202601";
        ctx.year = "2026";
        ctx.doc = document("District Dunor", rows);
        ctx.dpop = bands({{band, 12000}});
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
    // The pair doubts its whole as well: which of the two holds the error
    // is not known. Within it, ANC1 stands.
    EXPECT_TRUE(report::checked_count(past, corvane::legacy::halvern::ANC1_RX()).to_validate);
    EXPECT_FALSE(report::checked_count(within, corvane::legacy::halvern::ANC1_RX()).to_validate);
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
    // The pair doubts its whole too: ANC1's count and coverage are marked,
    // and neither is ranked.
    EXPECT_EQ(starting(past, "| ANC1"),
              "| ANC1 (1st ANC contact) | 700 (figure to validate) | 12,000 | 5.8% (figure to validate) |");
    EXPECT_EQ(holding(past, "; every coverage of the designated indicators is a figure to validate."), 1u);
    EXPECT_EQ(holding(past, "coverage counted from figures to validate (see the sections' notes): ANC1 (1st ANC "
                            "contact) (5.8%), ANC4 (4th ANC contact) (5.3%)"),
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

// CMA Delta sent its deliveries as 0 beside 4 caesareans: its register
// holds deliveries the district's count lacks, so the key table's count
// and coverage are to validate and the coverage is graded on none; sent,
// they stand.
TEST_F(HalvernPartPastWhole, TheKeyCoverageOfDeliveriesSentAsZeroBesideTheirPartsIsToValidate) {
    i18n::set_lang("en");
    const report::Lines zero =
        key_coverage({row(DELIV, {{ALPHA, 60}, {BETA, 40}, {DELTA, 0}}), row(CSEC, {{ALPHA, 1}, {DELTA, 4}})}, LIVE_BIRTHS_BAND);
    const std::string row_zero = starting(zero, "| Deliveries in facility");
    EXPECT_TRUE(row_zero.starts_with("| Deliveries in facility | 100 (figure to validate) |")) << row_zero;
    EXPECT_TRUE(row_zero.ends_with("(figure to validate) |")) << row_zero;
    EXPECT_EQ(row_zero.find("{{"), std::string::npos) << row_zero;
    const report::Lines sent =
        key_coverage({row(DELIV, {{ALPHA, 60}, {BETA, 40}, {DELTA, 20}}), row(CSEC, {{ALPHA, 1}, {DELTA, 4}})}, LIVE_BIRTHS_BAND);
    const std::string row_sent = starting(sent, "| Deliveries in facility");
    EXPECT_TRUE(row_sent.starts_with("| Deliveries in facility | 120 |")) << row_sent;
    EXPECT_EQ(row_sent.find("validate"), std::string::npos) << row_sent;
}

namespace {

const std::string HIV_TESTED = "CNLS_5.2.1_1.Nombre de personnes testees dans le mois";
const std::string HIV_NEWPOS = "CNLS_5.2.1_3.Nombre de personnes nouvellement testées positives";

// The months of a quarter as the report keeps them on the quarter's
// document.
void keep_months(Json& quarter, const std::vector<Json>& months) {
    std::vector<std::pair<std::string, const Json*>> kept;
    for (std::size_t m = 0; m < months.size(); ++m) kept.emplace_back("20260" + std::to_string(m + 1), &months[m]);
    report::keep_months_past_whole(quarter, kept);
}

std::string joined(const report::Lines& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

}  // namespace

// CSI Beta left its persons tested for HIV blank in February while it
// recorded 2 new positives: the month marks them, and so must the quarter,
// whose sums (3 positives of 60 tested at Beta) hide the blank month.
TEST_F(HalvernPartPastWhole, AMonthWhoseHivTestsWereLeftBlankReachesTheQuarter) {
    i18n::set_lang("en");
    const std::vector<Json> months = {
        document("District Dunor", {row(HIV_TESTED, {{ALPHA, 40}, {BETA, 30}}), row(HIV_NEWPOS, {{ALPHA, 1}, {BETA, 1}})},
                 "202601"),
        document("District Dunor", {row(HIV_TESTED, {{ALPHA, 40}}), row(HIV_NEWPOS, {{ALPHA, 1}, {BETA, 2}})}, "202602"),
        document("District Dunor", {row(HIV_TESTED, {{ALPHA, 40}, {BETA, 30}}), row(HIV_NEWPOS, {{ALPHA, 0}, {BETA, 0}})},
                 "202603"),
    };
    const Json sums = document(
        "District Dunor", {row(HIV_TESTED, {{ALPHA, 120}, {BETA, 60}}), row(HIV_NEWPOS, {{ALPHA, 2}, {BETA, 3}})}, "2026Q1");
    Json quarter = sums;
    keep_months(quarter, months);
    const report::Rows tested_rows{&quarter["indicators"][0]};
    EXPECT_EQ(report::wholes_left_blank(quarter, tested_rows), std::set<std::string>{BETA});
    EXPECT_TRUE(report::wholes_left_blank(sums, {&sums["indicators"][0]}).empty());
    const report::PairOver over = report::pair_over(report::declared_pair("hiv_positive"), report::Entries(report::indicators(quarter)));
    EXPECT_EQ(over.listed, "CSI Beta (3 of 60; Feb 2026: 2 of no figure sent)");
    const auto section = [&](const Json& doc) {
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        return joined(report::hiv_section(doc, Json::object(), 3, figs, trend, std::nullopt, "Q1 2026", "DUNOR"));
    };
    const std::string kept = section(quarter);
    EXPECT_NE(kept.find("A total of **180** (figure to validate) HIV tests"), std::string::npos) << kept;
    EXPECT_NE(kept.find("a positivity rate of **2.8%** (figure to validate)"), std::string::npos) << kept;
    EXPECT_NE(kept.find("**5** (figure to validate) persons were newly tested positive"), std::string::npos) << kept;
    EXPECT_NE(kept.find("CSI Beta (3 of 60; Feb 2026: 2 of no figure sent)"), std::string::npos) << kept;
    // The quarter's sums alone hide it: what the report printed before.
    const std::string bare = section(sums);
    EXPECT_NE(bare.find("A total of **180** HIV tests"), std::string::npos) << bare;
    // In French alike.
    i18n::set_lang("fr");
    EXPECT_EQ(report::pair_over(report::declared_pair("hiv_positive"), report::Entries(report::indicators(quarter))).listed,
              "CSI Beta (3 sur 60 ; février 2026 : 2 sur aucun chiffre envoyé)");
    i18n::set_lang("en");
}

namespace {

const std::string TB_TREATED = "RMA2026_5.6_1.Nombre de patients TB mis sous traitement";
const std::string TB_HIV_TESTED = "RMA2026_5.6_7.Nombre de patients TB ayant effectué le test du VIH";

}  // namespace

// CSI Beta put no TB patient on treatment (0, or the line left blank)
// beside TB patients it tested for HIV: its count on treatment is no count
// of none. So it stays where its tests for HIV cannot be read (below zero,
// or a cell that held no number): they were recorded, whatever they were
// meant to be, and the 0 beside them is no more a count of none. A part of
// 0, or a whole recorded, leaves the whole as it stands.
TEST_F(HalvernPartPastWhole, AWholeOfNoneBesideAPartRecordedIsLeftBlankWhateverThePartReads) {
    struct Case {
        const char* what;
        std::optional<double> whole;  // Beta's patients on treatment; none: left blank
        std::optional<double> part;   // Beta's patients tested for HIV; none: a cell that held no number
        bool left_blank;
    };
    const Case cases[] = {
        {"a whole of 0 beside a part above it", 0, 2, true},
        {"a whole left blank beside a part above it", std::nullopt, 2, true},
        {"a whole of 0 beside a part below zero", 0, -5000, true},
        {"a whole left blank beside a part below zero", std::nullopt, -5000, true},
        {"a whole of 0 beside a part that held no number", 0, std::nullopt, true},
        {"a whole left blank beside a part that held no number", std::nullopt, std::nullopt, true},
        {"a whole of 0 beside a part of 0", 0, 0, false},
        {"a whole recorded beside a part below zero", 3, -5000, false},
        {"a whole recorded beside a part that held no number", 3, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Values treated{{ALPHA, 4}}, tested{{ALPHA, 4}};
        if (c.whole) treated.emplace_back(BETA, *c.whole);
        if (c.part) tested.emplace_back(BETA, *c.part);
        Json doc = document("District Dunor", {row(TB_TREATED, treated), row(TB_HIV_TESTED, tested)}, "202601");
        if (!c.part)
            doc[std::string(corvane::legacy::halvern::parse::NO_NUMBER_CELLS)] = Json::array(
                {{{"facility", BETA}, {"element", TB_HIV_TESTED}, {"category", "default"}, {"value", "12abc"}}});
        const report::Rows treated_rows{&doc["indicators"][0]};
        EXPECT_EQ(report::wholes_left_blank(doc, treated_rows),
                  c.left_blank ? std::set<std::string>{BETA} : std::set<std::string>{});
    }
}

// February's count of TB patients on treatment at CSI Beta is 0 or left
// blank beside the patients it tested for HIV: February's report holds
// Beta's whole as left blank whatever the tests read (above zero, below
// zero, a cell that held no number), and so does the quarter that holds
// February, though the quarter's sums (Beta's 6 on treatment) hide it. A
// part of 0 leaves the whole as it stands in both.
TEST_F(HalvernPartPastWhole, AMonthsWholeLeftBlankBesideAPartOfAnyReadingIsLeftBlankInItsQuarter) {
    i18n::set_lang("en");
    struct Case {
        const char* what;
        std::optional<double> whole;  // Beta's February on treatment; none: left blank
        std::optional<double> part;   // Beta's February tested for HIV; none: a cell that held no number
        bool left_blank;
        std::string listed;  // what the quarter's pair names
    };
    const Case cases[] = {
        {"a part above zero beside 0", 0, 2, true, "CSI Beta (4 of 6; Feb 2026: 2 of 0)"},
        {"a part below zero beside 0", 0, -5000, true, ""},
        {"a part below zero beside a blank", std::nullopt, -5000, true, ""},
        {"a part of no number beside 0", 0, std::nullopt, true,
         "CSI Beta (2 of 6; Feb 2026: a value that held no number, of 0)"},
        {"a part of no number beside a blank", std::nullopt, std::nullopt, true,
         "CSI Beta (2 of 6; Feb 2026: a value that held no number, of no figure sent)"},
        {"a part of 0 beside 0", 0, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Values treated{{ALPHA, 4}}, tested{{ALPHA, 4}};
        if (c.whole) treated.emplace_back(BETA, *c.whole);
        if (c.part) tested.emplace_back(BETA, *c.part);
        const Json no_number = Json::array(
            {{{"facility", BETA}, {"element", TB_HIV_TESTED}, {"category", "default"}, {"value", "12abc"}}});
        const Values sent_treated{{ALPHA, 4}, {BETA, 3}}, sent_tested{{ALPHA, 4}, {BETA, 1}};
        std::vector<Json> months = {
            document("District Dunor", {row(TB_TREATED, sent_treated), row(TB_HIV_TESTED, sent_tested)}, "202601"),
            document("District Dunor", {row(TB_TREATED, treated), row(TB_HIV_TESTED, tested)}, "202602"),
            document("District Dunor", {row(TB_TREATED, sent_treated), row(TB_HIV_TESTED, sent_tested)}, "202603"),
        };
        if (!c.part) months[1][std::string(corvane::legacy::halvern::parse::NO_NUMBER_CELLS)] = no_number;
        // The quarter's sums, as the merge of the months writes them.
        Json quarter = document(
            "District Dunor",
            {row(TB_TREATED, {{ALPHA, 12}, {BETA, 6 + c.whole.value_or(0)}}),
             row(TB_HIV_TESTED, {{ALPHA, 12}, {BETA, 2 + c.part.value_or(0)}})},
            "2026Q1");
        if (!c.part) quarter[std::string(corvane::legacy::halvern::parse::NO_NUMBER_CELLS)] = no_number;
        keep_months(quarter, months);
        const std::set<std::string> expected = c.left_blank ? std::set<std::string>{BETA} : std::set<std::string>{};
        EXPECT_EQ(report::wholes_left_blank(months[1], {&months[1]["indicators"][0]}), expected);
        EXPECT_EQ(report::wholes_left_blank(quarter, {&quarter["indicators"][0]}), expected);
        EXPECT_EQ(report::pair_over(report::declared_pair("tb_hiv_tested"), report::Entries(report::indicators(quarter)))
                      .listed,
                  c.listed);
    }
}

// The women received at ANC1 left blank at Beta in January: its syphilis
// tests of the quarter (13) set against the two months it sent (6) name the
// month whose whole was blank, and the quarter's ANC1 is to validate.
TEST_F(HalvernPartPastWhole, AnAnc1LeftBlankInAMonthIsNamedAsNoWholeInTheQuarter) {
    i18n::set_lang("en");
    const std::vector<Json> months = {
        document("District Dunor", {row(ANC1, {{ALPHA, 100}}), row(SYPH, {{ALPHA, 80}, {BETA, 7}})}, "202601"),
        document("District Dunor", {row(ANC1, {{ALPHA, 100}, {BETA, 3}}), row(SYPH, {{ALPHA, 80}, {BETA, 3}})}, "202602"),
        document("District Dunor", {row(ANC1, {{ALPHA, 100}, {BETA, 3}}), row(SYPH, {{ALPHA, 80}, {BETA, 3}})}, "202603"),
    };
    Json quarter = document("District Dunor", {row(ANC1, {{ALPHA, 300}, {BETA, 6}}), row(SYPH, {{ALPHA, 240}, {BETA, 13}})},
                            "2026Q1");
    keep_months(quarter, months);
    EXPECT_EQ(report::pair_over(report::declared_pair("syphilis_tested"), report::Entries(report::indicators(quarter))).listed,
              "CSI Beta (13 of 6; Jan 2026: 7 of no figure sent)");
    EXPECT_TRUE(report::checked_count(quarter, corvane::legacy::halvern::ANC1_RX()).to_validate);
    report::Figures f("District_Dunor", "2026Q1");
    report::Trend trend("District_Dunor", "2026Q1");
    const std::string lines = joined(report::prenatal_section(quarter, bands({{EXPECTED, 12000}}), 3, f, trend,
                                                              std::nullopt, "P", "DUNOR"));
    EXPECT_NE(lines.find("CSI Beta (13 of 6; Jan 2026: 7 of no figure sent)"), std::string::npos) << lines;
}

// CMA Delta recorded no live birth beside its 28 deliveries, and 15
// newborns cared for within 48 hours: the ratios over the live births are
// taken over a whole its own pair doubts, marked, with no reading after
// them; in the month and in the quarter that holds it.
TEST_F(HalvernPartPastWhole, RatiosOverLiveBirthsThatAPairDoubtsAreToValidateWithNoReading) {
    const std::vector<Json> month_rows = {
        row(DELIV, {{ALPHA, 300}, {DELTA, 28}}), row(LIVEB, {{ALPHA, 290}, {DELTA, 0}}),
        row(NB48, {{ALPHA, 250}, {DELTA, 15}}), row(MATD, {{ALPHA, 1}}),
        row(STILLB, {{ALPHA, 4}}), row(NEOD, {{ALPHA, 2}})};
    const auto deliveries = [&](const Json& doc, const std::string& period) {
        report::Figures f("District_Dunor", period);
        report::Trend trend("District_Dunor", period);
        return joined(report::deliveries_section(doc, Json::object(), 3, f, trend, std::nullopt, "P", "DUNOR"));
    };
    for (const char* lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        i18n::set_lang(lang);
        const bool fr = std::string(lang) == "fr";
        const std::string month = deliveries(document("District Dunor", month_rows, "202602"), "202602");
        EXPECT_NE(month.find(fr ? "**345 pour 100 000 naissances vivantes** (chiffre à valider)."
                                : "**345 per 100,000 live births** (figure to validate)."),
                  std::string::npos)
            << month;
        EXPECT_EQ(month.find(fr ? "audité" : "audited"), std::string::npos) << month;
        EXPECT_NE(month.find(fr ? "(naissances vivantes et mort-nés) (chiffre à valider)."
                                : "(live births and stillbirths) (figure to validate)."),
                  std::string::npos)
            << month;
    }
    i18n::set_lang("en");
    // The quarter: January and March hold Delta's live births, February
    // none; the quarter's sums stay within.
    const std::vector<Json> months = {
        document("District Dunor", {row(LIVEB, {{ALPHA, 290}, {DELTA, 30}}), row(NB48, {{ALPHA, 250}, {DELTA, 20}})},
                 "202601"),
        document("District Dunor", month_rows, "202602"),
        document("District Dunor", {row(LIVEB, {{ALPHA, 290}, {DELTA, 30}}), row(NB48, {{ALPHA, 250}, {DELTA, 20}})},
                 "202603"),
    };
    const Json sums = document("District Dunor",
                               {row(DELIV, {{ALPHA, 900}, {DELTA, 84}}), row(LIVEB, {{ALPHA, 870}, {DELTA, 60}}),
                                row(NB48, {{ALPHA, 750}, {DELTA, 55}}), row(MATD, {{ALPHA, 2}}),
                                row(STILLB, {{ALPHA, 4}}), row(NEOD, {{ALPHA, 2}})},
                               "2026Q1");
    Json quarter = sums;
    keep_months(quarter, months);
    const std::string kept = deliveries(quarter, "2026Q1");
    EXPECT_NE(kept.find("**215 per 100,000 live births** (figure to validate)."), std::string::npos) << kept;
    EXPECT_NE(kept.find("(live births and stillbirths) (figure to validate)."), std::string::npos) << kept;
    const std::string bare = deliveries(sums, "2026Q1");
    EXPECT_NE(bare.find("**215 per 100,000 live births** — every case must be audited."), std::string::npos) << bare;
}

namespace {

const std::string ALL_CONS = "RMA2026_2.1_1.Nombre total de consultations";
const std::string MAL_CONS = "RMA2026_5.1_1.Cons_Paludisme";
const std::string DIARRHOEA_CONS = "RMA2026_5.1_3.Cons_Maladies diarrheiques";
const std::string MAL_SUSP = "VURU_2.1.Nombre de cas suspects de paludisme (simple ou grave)";
const std::string UNDER_5 = "<5ans", OVER_5 = ">=5ans";

// The consultations of one month by band: CSI Beta records 13 under-5
// malaria consultations beside an under-5 all-cause cell left blank
// (`beta_under_5` none), its 5-and-over band sent; its sums (33 of 200)
// stay within.
std::vector<Json> consultation_rows(std::optional<double> beta_under_5) {
    Values under_5{{ALPHA, 300}};
    if (beta_under_5) under_5.emplace_back(BETA, *beta_under_5);
    return {row(ALL_CONS, under_5, UNDER_5),
            row(ALL_CONS, {{ALPHA, 500}, {BETA, 200}}, OVER_5),
            row(MAL_CONS, {{ALPHA, 60}, {BETA, 13}}, UNDER_5),
            row(MAL_CONS, {{ALPHA, 80}, {BETA, 20}}, OVER_5),
            row(DIARRHOEA_CONS, {{ALPHA, 150}, {BETA, 40}}, OVER_5),
            row(MAL_SUSP, {{ALPHA, 100}, {BETA, 20}})};
}

}  // namespace

// The all-cause consultations are the whole of the malaria consultations,
// band by band as the activity report keeps them: a band left blank, or
// sent as 0, beside its malaria consultations is no whole, though the
// facility's other band hides it in the sums. The share malaria takes of
// all consultations (section 8, its indicator table) and the leading
// cause's share (section 14) are to validate, with the facility named; a
// band sent, whatever its count, leaves them bare.
TEST_F(HalvernPartPastWhole, AnAllConsultationsBandLeftBlankBesideItsMalariaConsultationsIsNoWhole) {
    struct Case {
        const char* what;
        std::optional<double> beta_under_5;
        bool to_validate;
        const char *listed_en, *listed_fr;  // the facility as the notes name it
        const char *share_en, *share_fr;    // the share of all consultations malaria takes
    };
    const Case cases[] = {
        {"the under-5 band left blank", std::nullopt, true, "CSI Beta (33 of 200; under 5: 13 of no figure sent)",
         "CSI Beta (33 sur 200 ; <5ans : 13 sur aucun chiffre envoyé)", "**17.3%** (figure to validate) of all",
         "**17,3\u00a0%** (chiffre à valider) de toutes"},
        {"the under-5 band sent as 0", 0, true, "CSI Beta (33 of 200; under 5: 13 of 0)",
         "CSI Beta (33 sur 200 ; <5ans : 13 sur 0)", "**17.3%** (figure to validate) of all",
         "**17,3\u00a0%** (chiffre à valider) de toutes"},
        {"the under-5 band below its malaria consultations", 10, true, "CSI Beta (33 of 210; under 5: 13 of 10)",
         "CSI Beta (33 sur 210 ; <5ans : 13 sur 10)", "**17.1%** (figure to validate) of all",
         "**17,1\u00a0%** (chiffre à valider) de toutes"},
        {"the under-5 band sent", 30, false, "CSI Beta (", "CSI Beta (", "**16.8%** of all", "**16,8\u00a0%** de toutes"},
    };
    const report::DeclaredPair& pair = report::declared_pair("malaria_consultations");
    for (const Case& c : cases)
        for (const char* lang : {"en", "fr"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + lang);
            i18n::set_lang(lang);
            const bool fr = std::string(lang) == "fr";
            const std::string listed = fr ? c.listed_fr : c.listed_en;
            const Json doc = document("District Dunor", consultation_rows(c.beta_under_5), "202601");
            const report::Rows whole_rows{&doc["indicators"][0], &doc["indicators"][1]};
            const bool blank = c.to_validate && (!c.beta_under_5 || *c.beta_under_5 == 0);
            EXPECT_EQ(report::wholes_left_blank(doc, whole_rows),
                      blank ? std::set<std::string>{BETA} : std::set<std::string>{});
            const report::PairOver over = report::pair_over(pair, report::Entries(report::indicators(doc)));
            EXPECT_EQ(over.listed, c.to_validate ? listed : "");

            report::Figures f("District_Dunor", "202601");
            report::Trend trend("District_Dunor", "202601");
            const std::string malaria = joined(report::malaria_section(doc, Json::object(), 1, f, trend, std::nullopt,
                                                                       "P", "DUNOR"));
            EXPECT_NE(malaria.find(fr ? c.share_fr : c.share_en), std::string::npos) << malaria;
            EXPECT_EQ(malaria.find(listed) != std::string::npos, c.to_validate) << malaria;
            const std::string causes = joined(report::causes_section(doc, "Cons", "consultations", f, "P"));
            EXPECT_EQ(causes.find(fr ? "chiffre à valider)" : "a figure to validate)") != std::string::npos,
                      c.to_validate)
                << causes;
            EXPECT_EQ(causes.find(listed) != std::string::npos, c.to_validate) << causes;
        }
    i18n::set_lang("en");
}

// CSI Beta records 13 under-5 malaria consultations against 10 all-cause
// ones: the malaria consultations are past their whole, and the malaria
// cause's count of section 14 is a figure to validate with its share. It
// is marked in the table and ranked on none; as it could pass every other
// cause, none leads, and the note names the facility.
TEST_F(HalvernPartPastWhole, TheMalariaCauseCountPastTheConsultationsIsMarkedAndLeadsNoRanking) {
    const std::vector<Json> rows = {row(ALL_CONS, {{ALPHA, 300}, {BETA, 10}}, UNDER_5),
                                    row(ALL_CONS, {{ALPHA, 500}, {BETA, 200}}, OVER_5),
                                    row(MAL_CONS, {{ALPHA, 60}, {BETA, 13}}, UNDER_5),
                                    row(MAL_CONS, {{ALPHA, 80}, {BETA, 20}}, OVER_5),
                                    row(DIARRHOEA_CONS, {{ALPHA, 120}, {BETA, 30}}, OVER_5)};
    const Json doc = document("District Dunor", rows, "202601");
    struct Lang {
        const char* lang;
        std::vector<std::string> present, absent;
    };
    const Lang langs[] = {
        {"en",
         {"No cause of consultations can be ranked. Not ranked, as a figure to validate: Malaria.",
          "| Malaria | 173 (figure to validate) |", "CSI Beta (33 of 210; under 5: 13 of 10)"},
         {"was **Malaria**", "was **Diarrhoeal diseases**", "| Malaria | 173 |"}},
        {"fr",
         {"ne peut être classée. Hors classement, chiffre à valider : Paludisme.",
          "| Paludisme | 173 (chiffre à valider) |", "CSI Beta (33 sur 210 ; <5ans : 13 sur 10)"},
         {"était **Paludisme**", "était **Maladies diarrhéiques**", "| Paludisme | 173 |"}},
    };
    for (const Lang& l : langs) {
        SCOPED_TRACE(l.lang);
        i18n::set_lang(l.lang);
        report::Figures f("District_Dunor", "202601");
        const std::string causes = joined(report::causes_section(doc, "Cons", "consultations", f, "P"));
        for (const std::string& text : l.present) EXPECT_NE(causes.find(text), std::string::npos) << text << "\n" << causes;
        for (const std::string& text : l.absent) EXPECT_EQ(causes.find(text), std::string::npos) << text << "\n" << causes;
    }
    i18n::set_lang("en");
}

// A quarter whose February left CSI Beta's under-5 consultations blank: its
// sums stay within, and the month it was blank is named.
TEST_F(HalvernPartPastWhole, AnAllConsultationsBandLeftBlankInAMonthIsNamedInTheQuarter) {
    i18n::set_lang("en");
    const std::vector<Json> months = {document("District Dunor", consultation_rows(30), "202601"),
                                      document("District Dunor", consultation_rows(std::nullopt), "202602"),
                                      document("District Dunor", consultation_rows(30), "202603")};
    Json quarter = document("District Dunor",
                            {row(ALL_CONS, {{ALPHA, 900}, {BETA, 60}}, UNDER_5),
                             row(ALL_CONS, {{ALPHA, 1500}, {BETA, 600}}, OVER_5),
                             row(MAL_CONS, {{ALPHA, 180}, {BETA, 39}}, UNDER_5),
                             row(MAL_CONS, {{ALPHA, 240}, {BETA, 60}}, OVER_5),
                             row(MAL_SUSP, {{ALPHA, 300}, {BETA, 60}})},
                            "2026Q1");
    const Json sums = quarter;
    keep_months(quarter, months);
    const report::DeclaredPair& pair = report::declared_pair("malaria_consultations");
    EXPECT_EQ(report::pair_over(pair, report::Entries(report::indicators(quarter))).listed,
              "CSI Beta (99 of 660; Feb 2026, under 5: 13 of no figure sent)");
    EXPECT_FALSE(report::pair_over(pair, report::Entries(report::indicators(sums))).any());
    const report::Rows whole_rows{&quarter["indicators"][0], &quarter["indicators"][1]};
    EXPECT_EQ(report::wholes_left_blank(quarter, whole_rows), std::set<std::string>{BETA});
    report::Figures f("District_Dunor", "2026Q1");
    report::Trend trend("District_Dunor", "2026Q1");
    const std::string malaria =
        joined(report::malaria_section(quarter, Json::object(), 3, f, trend, std::nullopt, "P", "DUNOR"));
    EXPECT_NE(malaria.find("of all consultations (proportional morbidity)"), std::string::npos) << malaria;
    EXPECT_NE(malaria.find("(figure to validate) of all consultations"), std::string::npos) << malaria;
    EXPECT_NE(malaria.find("Feb 2026, under 5: 13 of no figure sent"), std::string::npos) << malaria;
}

// CSI Beta records 107 post-natal consultations (day 6–10) against its 45
// deliveries: the pair doubts its whole, and so every figure built on the
// deliveries, not only the consultations' share: the district's total,
// the key table's count and coverage (graded on none), each share of the
// deliveries (the 48-hour stays too, with no reading drawn), and the
// deliveries ranking, which leaves Beta out as a 48-hour pair past its
// whole does. The notes name the pair. Within its deliveries, all stand.
TEST_F(HalvernPartPastWhole, APairPastItsWholeDoubtsEveryFigureBuiltOnThatWhole) {
    i18n::set_lang("en");
    const auto rows = [](double beta_pnc) {
        return std::vector<Json>{row(DELIV, {{ALPHA, 300}, {BETA, 45}, {DELTA, 20}}),
                                 row(STAY48, {{ALPHA, 150}, {BETA, 30}, {DELTA, 10}}),
                                 row(PNC, {{ALPHA, 200}, {BETA, beta_pnc}, {DELTA, 10}})};
    };
    const std::string named = "more women given a post-natal consultation (day 6–10) than deliveries conducted at CSI "
                              "Beta (107 of 45)";
    for (const bool past : {true, false}) {
        SCOPED_TRACE(past ? "past its whole" : "within it");
        const Json doc = document("District Dunor", rows(past ? 107 : 40), "202601");
        EXPECT_EQ(report::checked_count(doc, corvane::legacy::halvern::DELIV_FAC_RX()).to_validate, past);
        report::Figures f("District_Dunor", "202601");
        report::Trend trend("District_Dunor", "202601");
        const std::string deliveries =
            joined(report::deliveries_section(doc, Json::object(), 1, f, trend, std::nullopt, "P", "DUNOR"));
        EXPECT_EQ(deliveries.find("A total of **365** (figure to validate) deliveries") != std::string::npos, past)
            << deliveries;
        EXPECT_EQ(deliveries.find("Not ranked, as a figure to validate: CSI Beta.") != std::string::npos, past)
            << deliveries;
        EXPECT_EQ(deliveries.find(named) != std::string::npos, past) << deliveries;
        const std::string mother = joined(report::postnatal_mother_section(doc, f, "P"));
        // 190 of 365 stayed 48 hours: 52 %, below the 80 % the reading asks.
        EXPECT_EQ(mother.find("**52%** (figure to validate) of women who delivered in facility stayed") !=
                      std::string::npos,
                  past)
            << mother;
        EXPECT_EQ(mother.find("early discharges before 48 hours should be reviewed") == std::string::npos, past)
            << mother;
        EXPECT_EQ(mother.find(named) != std::string::npos, past) << mother;
        const std::string key = starting(key_coverage(rows(past ? 107 : 40), LIVE_BIRTHS_BAND), "| Deliveries in facility");
        EXPECT_EQ(key.starts_with("| Deliveries in facility | 365 (figure to validate) |"), past) << key;
        EXPECT_EQ(key.find("{{") == std::string::npos, past) << key;
    }
}

// CSI Beta records 20 newborns given post-natal care within 48 hours of
// its 19 live births: the live births are doubted, and so the day 6–10
// follow-up share taken of them, named in the note.
TEST_F(HalvernPartPastWhole, EveryShareOfLiveBirthsAPairDoubtsIsToValidate) {
    for (const char* lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        i18n::set_lang(lang);
        const bool fr = std::string(lang) == "fr";
        const Json doc = document("District Dunor",
                                  {row(LIVEB, {{ALPHA, 300}, {BETA, 19}}), row(NB48, {{ALPHA, 250}, {BETA, 20}}),
                                   row(NB610, {{ALPHA, 200}, {BETA, 9}})},
                                  "202601");
        report::Figures f("District_Dunor", "202601");
        const std::string newborn = joined(report::postnatal_newborn_section(doc, f, "P"));
        EXPECT_NE(newborn.find(fr ? "Le suivi entre le jour 6 et le jour 10 a atteint **65,5\u00a0%** (chiffre à valider)."
                                  : "Follow-up between day 6 and 10 reached **65.5%** (figure to validate)."),
                  std::string::npos)
            << newborn;
        EXPECT_NE(newborn.find(fr ? "CSI Beta (20 sur 19)" : "CSI Beta (20 of 19)"), std::string::npos) << newborn;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernPartPastWhole, APairDoubtsTheAnc1LineOfItsPartsFormAndNotTheOtherFormsLine) {
    // ANC4 is held against the ANC1 of the form its count is read on. Where
    // that pair is past its whole, the ANC1 of the other form (a figure of
    // its own, read on its own line) stays as it is.
    const std::string vuru_anc1 = "VURU_1.6.Consultation Prénatale (CPN1)";
    const std::string vuru_anc4 = "VURU_1.9.Consultation Prénatale (CPN4)";
    const corvane::base::Regex rh_line("enregistr[ée]es en CPN1", corvane::base::Regex::IGNORECASE);
    const corvane::base::Regex malaria_line(R"(Consultation Pr[ée]natale \(CPN ?1\))", corvane::base::Regex::IGNORECASE);
    struct Case {
        std::string what;
        std::vector<Json> rows;
        bool rh_doubted, malaria_doubted;
    };
    const Case cases[] = {
        // ANC4 read on the reproductive-health form: Beta's 131 past its 100.
        {"reproductive-health form past",
         {row(ANC1, {{ALPHA, 600}, {BETA, 100}}), row(ANC4, {{ALPHA, 500}, {BETA, 131}}),
          row(vuru_anc1, {{ALPHA, 610}, {BETA, 150}}), row(vuru_anc4, {{ALPHA, 400}, {BETA, 90}})},
         true, false},
        // No reproductive-health ANC4: read on the malaria form, whose
        // ANC1 Beta's 90 passes.
        {"malaria form past",
         {row(ANC1, {{ALPHA, 600}, {BETA, 100}}), row(vuru_anc1, {{ALPHA, 610}, {BETA, 80}}),
          row(vuru_anc4, {{ALPHA, 400}, {BETA, 90}})},
         false, true},
        // Within its whole: neither.
        {"within",
         {row(ANC1, {{ALPHA, 600}, {BETA, 200}}), row(ANC4, {{ALPHA, 500}, {BETA, 131}}),
          row(vuru_anc1, {{ALPHA, 610}, {BETA, 80}}), row(vuru_anc4, {{ALPHA, 400}, {BETA, 90}})},
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Json doc = document("District Dunor", c.rows);
        EXPECT_EQ(report::lines_doubtful(doc, rh_line), c.rh_doubted);
        EXPECT_EQ(report::lines_doubtful(doc, malaria_line), c.malaria_doubted);
        EXPECT_EQ(report::checked_count(doc, malaria_line).to_validate, c.malaria_doubted);
    }
}

namespace {

const std::string MAL_TESTED = "VURU_2.4.Nombre de cas suspects ayant été testés (tout type de test)";

// One month of CSI Beta's consultations by band, its 5-and-over malaria
// consultations `malaria` of `all` all-cause ones.
std::vector<Json> consultations_of_month(double all, double malaria) {
    return {row(ALL_CONS, {{ALPHA, 300}, {BETA, 30}}, UNDER_5), row(ALL_CONS, {{ALPHA, 500}, {BETA, all}}, OVER_5),
            row(MAL_CONS, {{ALPHA, 60}, {BETA, 13}}, UNDER_5), row(MAL_CONS, {{ALPHA, 80}, {BETA, malaria}}, OVER_5),
            row(MAL_SUSP, {{ALPHA, 100}, {BETA, 20}})};
}

}  // namespace

// A month in which a facility's part passed a whole of some count, of a
// pair whose part is counted from that month's own events (a malaria
// consultation among the consultations, a test among the suspected cases
// received), is past its whole in the quarter too, though the quarter's
// sums stay within; the quarter names the month. A pair whose part may
// fall in a later month than its whole (a post-natal consultation of the
// deliveries) is held on the quarter's sums, and a quarter already past
// its whole names no month of some count.
TEST_F(HalvernPartPastWhole, AMonthsPartPastAWholeOfSomeCountReachesItsQuarterWhereBothAreOfThatMonth) {
    i18n::set_lang("en");
    struct Case {
        const char* what;
        std::string pair;
        std::vector<std::vector<Json>> months;
        std::vector<Json> quarter;
        std::string listed_en, listed_fr;
    };
    const auto tests = [](double suspected, double tested) {
        return std::vector<Json>{row(MAL_SUSP, {{ALPHA, 100}, {BETA, suspected}}),
                                 row(MAL_TESTED, {{ALPHA, 90}, {BETA, tested}})};
    };
    const auto tb_steps = [](double screened, double presumptive, double lab_tested) {
        return std::vector<Json>{
            row("RMA2026_5.6_2.Nombre de personnes chez qui on a recherché la TB", {{ALPHA, 100}, {BETA, screened}}),
            row("RMA2026_5.6_3.Nombre de cas présumés de TB parmi les personnes examinées",
                {{ALPHA, 40}, {BETA, presumptive}}),
            row("RMA2026_5.6_4.Nombre de cas présumés de TB testés au Laboratoire", {{ALPHA, 30}, {BETA, lab_tested}})};
    };
    const auto visits = [](double deliveries, double pnc) {
        return std::vector<Json>{row(DELIV, {{ALPHA, 100}, {BETA, deliveries}}), row(PNC, {{ALPHA, 90}, {BETA, pnc}})};
    };
    const Case cases[] = {
        {"March's 5-and-over malaria consultations past its consultations", "malaria_consultations",
         {consultations_of_month(400, 20), consultations_of_month(400, 20), consultations_of_month(165, 197)},
         {row(ALL_CONS, {{ALPHA, 900}, {BETA, 90}}, UNDER_5), row(ALL_CONS, {{ALPHA, 1500}, {BETA, 965}}, OVER_5),
          row(MAL_CONS, {{ALPHA, 180}, {BETA, 39}}, UNDER_5), row(MAL_CONS, {{ALPHA, 240}, {BETA, 237}}, OVER_5),
          row(MAL_SUSP, {{ALPHA, 300}, {BETA, 60}})},
         "CSI Beta (276 of 1,055; Mar 2026, 5 and over: 197 of 165)",
         "CSI Beta (276 sur 1\u00a0055 ; mars 2026, >=5ans : 197 sur 165)"},
        {"February's tests past its suspected cases", "test_before_treat",
         {tests(30, 20), tests(20, 25), tests(30, 30)}, tests(80, 75), "CSI Beta (75 of 80; Feb 2026: 25 of 20)",
         "CSI Beta (75 sur 80 ; février 2026 : 25 sur 20)"},
        {"a quarter past its whole names no month of some count", "test_before_treat",
         {tests(30, 30), tests(20, 25), tests(30, 30)}, tests(80, 85), "CSI Beta (85 of 80)", "CSI Beta (85 sur 80)"},
        {"February's post-natal consultations past its deliveries: held on the sums", "pnc_day6_10",
         {visits(30, 20), visits(20, 30), visits(30, 20)}, visits(80, 70), "", ""},
        // The presumptive TB cases are found among the persons screened that
        // month; a laboratory test may follow in the next.
        {"February's presumptive TB cases past its persons screened", "tb_presumptive",
         {tb_steps(30, 20, 10), tb_steps(20, 25, 10), tb_steps(30, 20, 10)}, tb_steps(80, 65, 30),
         "CSI Beta (65 of 80; Feb 2026: 25 of 20)", "CSI Beta (65 sur 80 ; février 2026 : 25 sur 20)"},
        {"February's laboratory tests past its presumptive cases: held on the sums", "tb_lab_tested",
         {tb_steps(30, 20, 10), tb_steps(30, 10, 20), tb_steps(30, 20, 10)}, tb_steps(90, 50, 40), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Json> months;
        for (std::size_t m = 0; m < c.months.size(); ++m)
            months.push_back(document("District Dunor", c.months[m], "20260" + std::to_string(m + 1)));
        Json quarter = document("District Dunor", c.quarter, "2026Q1");
        keep_months(quarter, months);
        const report::DeclaredPair& pair = report::declared_pair(c.pair);
        for (const char* lang : {"en", "fr"}) {
            i18n::set_lang(lang);
            EXPECT_EQ(report::pair_over(pair, report::Entries(report::indicators(quarter))).listed,
                      std::string(lang) == "fr" ? c.listed_fr : c.listed_en)
                << lang;
        }
        i18n::set_lang("en");
        // A month of some count is no whole left blank.
        report::Rows every_row;
        for (const Json& entry : quarter["indicators"]) every_row.push_back(&entry);
        EXPECT_TRUE(report::wholes_left_blank(quarter, every_row).empty());
    }
    // The consultations' quarter: the share malaria takes of them is to
    // validate where sections 8 and 14 print it, the facility named.
    std::vector<Json> months;
    for (std::size_t m = 0; m < cases[0].months.size(); ++m)
        months.push_back(document("District Dunor", cases[0].months[m], "20260" + std::to_string(m + 1)));
    Json quarter = document("District Dunor", cases[0].quarter, "2026Q1");
    keep_months(quarter, months);
    report::Figures f("District_Dunor", "2026Q1");
    report::Trend trend("District_Dunor", "2026Q1");
    const std::string malaria =
        joined(report::malaria_section(quarter, Json::object(), 3, f, trend, std::nullopt, "P", "DUNOR"));
    EXPECT_NE(malaria.find("(figure to validate) of all consultations"), std::string::npos) << malaria;
    EXPECT_NE(malaria.find(cases[0].listed_en), std::string::npos) << malaria;
    const std::string causes = joined(report::causes_section(quarter, "Cons", "consultations", f, "P"));
    // Malaria, the one cause, is counted from the part past its whole: it
    // is marked and ranked on none.
    EXPECT_NE(causes.find("| Malaria | 696 (figure to validate) |"), std::string::npos) << causes;
    EXPECT_NE(causes.find("Not ranked, as a figure to validate: Malaria."), std::string::npos) << causes;
    EXPECT_NE(causes.find(cases[0].listed_en), std::string::npos) << causes;
}

// CSI Beta records 247 women at their first contact of the 86 its form
// holds received at ANC that month: ANC1 is past its whole, and every figure
// built on it is marked (the count and its share, the key coverage, left out
// of the key table's ranking), Beta named. A whole left blank beside ANC1 is
// a month the total lacks, no whole ANC1 passes.
TEST_F(HalvernPartPastWhole, FirstContactsPastTheWomenReceivedOnTheirFormMarkEveryFigureBuiltOnAnc1) {
    i18n::set_lang("en");
    const std::vector<Json> past = {row(ANC_TOT, {{ALPHA, 2000}, {BETA, 86}}), row(ANC1, {{ALPHA, 600}, {BETA, 247}})};
    const std::vector<Json> within = {row(ANC_TOT, {{ALPHA, 2000}, {BETA, 300}}),
                                      row(ANC1, {{ALPHA, 600}, {BETA, 247}})};
    const std::vector<Json> blank = {row(ANC_TOT, {{ALPHA, 2000}}), row(ANC1, {{ALPHA, 600}, {BETA, 247}})};
    const std::vector<Json> zero = {row(ANC_TOT, {{ALPHA, 2000}, {BETA, 0}}), row(ANC1, {{ALPHA, 600}, {BETA, 247}})};
    const report::DeclaredPair& pair = report::declared_pair("anc1_received");
    const Json past_doc = document("District Dunor", past);
    EXPECT_EQ(report::pair_over(pair, report::Entries(report::indicators(past_doc))).listed, "CSI Beta (247 of 86)");
    EXPECT_TRUE(report::checked_count(past_doc, corvane::legacy::halvern::ANC1_RX()).to_validate);
    for (const auto* rows : {&within, &blank, &zero}) {
        const Json doc = document("District Dunor", *rows);
        EXPECT_FALSE(report::pair_over(pair, report::Entries(report::indicators(doc))).any());
        EXPECT_FALSE(report::checked_count(doc, corvane::legacy::halvern::ANC1_RX()).to_validate);
    }

    const std::string section = joined(antenatal(past));
    EXPECT_NE(section.find("**847** (7.1% of expected) (figure to validate) pregnant women were received at ANC1"),
              std::string::npos)
        << section;
    EXPECT_NE(section.find("more women received at ANC1 than pregnant women received at ANC at CSI Beta (247 of 86)"),
              std::string::npos)
        << section;
    EXPECT_EQ(joined(antenatal(within)).find("(figure to validate) pregnant women were received at ANC1"),
              std::string::npos);

    const report::Lines key_past = key_coverage(past);
    EXPECT_EQ(starting(key_past, "| ANC1"),
              "| ANC1 (1st ANC contact) | 847 (figure to validate) | 12,000 | 7.1% (figure to validate) |");
    EXPECT_EQ(holding(key_past, "coverage counted from figures to validate (see the sections' notes): ANC1 (1st ANC "
                                "contact) (7.1%)"),
              1u);
    EXPECT_EQ(starting(key_coverage(within), "| ANC1").find("figure to validate"), std::string::npos);
}

// The first contacts held month by month on their form: February's 50 of 20
// is past its whole though the quarter's sums (110 of 200) hide it, and
// January's 30 beside a total left blank is a month the total lacks, which
// the sums (its 30 held against no whole) do not make past.
TEST_F(HalvernPartPastWhole, FirstContactsPastTheirMonthsWholeReachTheQuarterAndAMonthLeftBlankDoesNot) {
    i18n::set_lang("en");
    const report::DeclaredPair& pair = report::declared_pair("anc1_received");
    const auto quarter_of = [](const std::vector<std::vector<Json>>& of_months, const std::vector<Json>& sums) {
        std::vector<Json> months;
        for (std::size_t m = 0; m < of_months.size(); ++m)
            months.push_back(document("District Dunor", of_months[m], "20260" + std::to_string(m + 1)));
        Json quarter = document("District Dunor", sums, "2026Q1");
        keep_months(quarter, months);
        return quarter;
    };
    const auto month = [](std::optional<double> total, double first) {
        std::vector<Json> rows = {row(ANC1, {{ALPHA, 100}, {BETA, first}})};
        rows.push_back(total ? row(ANC_TOT, {{ALPHA, 300}, {BETA, *total}}) : row(ANC_TOT, {{ALPHA, 300}}));
        return rows;
    };
    const Json past = quarter_of({month(90, 30), month(20, 50), month(90, 30)},
                                 {row(ANC1, {{ALPHA, 300}, {BETA, 110}}), row(ANC_TOT, {{ALPHA, 900}, {BETA, 200}})});
    EXPECT_EQ(report::pair_over(pair, report::Entries(report::indicators(past))).listed,
              "CSI Beta (110 of 200; Feb 2026: 50 of 20)");
    EXPECT_TRUE(report::checked_count(past, corvane::legacy::halvern::ANC1_RX()).to_validate);
    const Json gap = quarter_of({month(std::nullopt, 30), month(40, 40), month(40, 30)},
                                {row(ANC1, {{ALPHA, 300}, {BETA, 100}}), row(ANC_TOT, {{ALPHA, 900}, {BETA, 80}})});
    EXPECT_FALSE(report::pair_over(pair, report::Entries(report::indicators(gap))).any());
    EXPECT_FALSE(report::checked_count(gap, corvane::legacy::halvern::ANC1_RX()).to_validate);
    report::Rows every_row;
    for (const Json& entry : gap["indicators"]) every_row.push_back(&entry);
    EXPECT_TRUE(report::wholes_left_blank(gap, every_row).empty());
}
