// Sections 3, 4, 5, 6, 6b and 13 on a small district: the Markdown of each
// builder against golden files in both languages, their figures (numbered on
// in report order, one PNG each, 150 dpi, as high as their kind draws), the
// same bytes again for the same inputs, and the edges of sections 3 and 4.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>

#include "base/files.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/sections/maternal_fixture.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/part_whole.hpp"
#include "legacy/halvern/toolkit/patterns.hpp"

namespace fs = std::filesystem;
namespace i18n = corvane::legacy::halvern::i18n;
namespace charts = corvane::legacy::halvern::charts;
using namespace corvane::testing::maternal;
using corvane::testing::document;
using corvane::testing::Json;
using corvane::testing::nb;

namespace {

struct Built {
    std::vector<std::pair<std::string, report::Lines>> sections;  // (golden stem, lines) in report order
    int figures = 0;
};

class HalvernMaternalSections : public MaternalTree {
protected:
    // The six builders in report order over the quarter, one Figures.
    Built build(const std::string& lang) const {
        i18n::set_lang(lang);
        const Json doc = quarter_document();
        const Json dpop = bands({{EXPECTED, 10000}, {FAP, 40000}});
        const std::optional<Json> prev = corvane::testing::document("District Dunor", {row(ANC4, {{ALPHA, 400}})});
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const std::string plabel = "Q1 2026";
        Built out;
        out.sections.emplace_back("prenatal",
                                  report::prenatal_section(doc, dpop, 3, figs, trend, prev, plabel, "DUNOR"));
        out.sections.emplace_back("deliveries",
                                  report::deliveries_section(doc, dpop, 3, figs, trend, prev, plabel, "DUNOR"));
        out.sections.emplace_back("postnatal_mother", report::postnatal_mother_section(doc, figs, plabel));
        out.sections.emplace_back("postnatal_newborn", report::postnatal_newborn_section(doc, figs, plabel));
        out.sections.emplace_back("family_planning",
                                  report::family_planning_section(doc, dpop, 3, figs, trend, plabel));
        out.sections.emplace_back("civil_status", report::civil_status_section(doc, figs, trend, plabel));
        out.figures = figs.n;
        return out;
    }
};

}  // namespace

TEST_F(HalvernMaternalSections, GoldenMarkdownInBothLanguages) {
    district();
    for (const std::string lang : {"en", "fr"}) {
        const Built built = build(lang);
        for (const auto& [stem, lines] : built.sections)
            expect_golden_lines(lines, stem + (lang == "fr" ? "_fr" : "") + ".md");
        EXPECT_EQ(built.figures, 11) << lang;
    }
}

TEST_F(HalvernMaternalSections, NoDataLinesInBothLanguages) {
    // A quarter with only figures none of the six sections reads: one line
    // each, no figure.
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        const Json doc = document("District Dunor", {row("RMA2026_9.1_1.Medecin generaliste", {{ALPHA, 2}})}, "2026Q1");
        const Json dpop = bands({{EXPECTED, 10000}, {FAP, 40000}});
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        report::Lines all;
        for (const report::Lines& lines :
             {report::prenatal_section(doc, dpop, 3, figs, trend, std::nullopt, "Q1 2026", "DUNOR"),
              report::deliveries_section(doc, dpop, 3, figs, trend, std::nullopt, "Q1 2026", "DUNOR"),
              report::postnatal_mother_section(doc, figs, "Q1 2026"),
              report::postnatal_newborn_section(doc, figs, "Q1 2026"),
              report::family_planning_section(doc, dpop, 3, figs, trend, "Q1 2026"),
              report::civil_status_section(doc, figs, trend, "Q1 2026")}) {
            EXPECT_EQ(lines.size(), 1u);
            all.insert(all.end(), lines.begin(), lines.end());
        }
        expect_golden_lines(all, lang == "fr" ? "no_data_fr.md" : "no_data.md");
        EXPECT_EQ(figs.n, 0);
    }
}

TEST_F(HalvernMaternalSections, FiguresRunOnInReportOrderOnePictureEach) {
    district();
    const Built built = build("en");
    // Each figure's chart kind and the height (inches) it is drawn at.
    const std::vector<std::pair<std::string, double>> kinds = {
        {"ANC1 vs ANC4", charts::grouped_pair_height(4)},
        {"ANC4 across years", 2.6},
        {"ANC by month", 2.6},
        {"prenatal performance", 3.0},
        {"syphilis per facility", charts::barh_facilities_height(4)},
        {"deliveries and declarations", charts::grouped_pair_height(4)},
        {"deliveries by month", 2.6},
        {"mother", 3.0},
        {"newborn", 3.0},
        {"method mix", charts::top_causes_height(5)},
        {"declarations per facility", charts::barh_facilities_height(3)},
    };
    expect_figures(built.sections, kinds);
}

TEST_F(HalvernMaternalSections, SameInputsSameMarkdownAndPictures) {
    district();
    const Built first = build("fr");
    const auto bytes = figure_pictures(figure_dir("2026Q1"));
    const Built again = build("fr");
    ASSERT_EQ(first.sections.size(), again.sections.size());
    for (std::size_t i = 0; i < first.sections.size(); ++i) {
        EXPECT_EQ(first.sections[i].first, again.sections[i].first);
        EXPECT_EQ(figures_as_any_build(first.sections[i].second), figures_as_any_build(again.sections[i].second));
    }
    EXPECT_EQ(figure_pictures(figure_dir("2026Q1")), bytes);
}

// ---- section 3: antenatal care

namespace {

// The section on a document without a period (no multi-year view) and a
// month's Trend (no monthly chart).
class HalvernAntenatal : public MaternalTree {
protected:
    report::Lines run(const std::vector<Json>& rows, const Json& dpop = bands({{EXPECTED, 12000}}),
                      const report::PrevDoc& prev = std::nullopt) {
        report::Figures f("District_Dunor", "202601");
        report::Trend trend("District_Dunor", "202601");
        report::Lines lines =
            report::prenatal_section(document("District Dunor", rows), dpop, 12, f, trend, prev, "P", "DUNOR");
        figures = f.n;
        return lines;
    }
    int figures = 0;
};

}  // namespace

TEST_F(HalvernAntenatal, TheFacilityChartsCaptionNamesTheFacilitiesWhoseAnc1OrAnc4IsToValidate) {
    // CSI Beta records more ANC4 than ANC1 (the pair doubts both bars), CS
    // Gamma more haemoglobin tests than ANC1 (a pair past its ANC1): the
    // chart of ANC1 against ANC4 per facility names both (it named none);
    // CSI Alpha's bars are sound.
    const std::vector<Json> rows = {row(ANC1, {{ALPHA, 300}, {BETA, 100}, {GAMMA, 50}}),
                                    row(ANC4, {{ALPHA, 200}, {BETA, 120}, {GAMMA, 30}}),
                                    row(HB, {{ALPHA, 250}, {BETA, 90}, {GAMMA, 70}})};
    for (const std::string lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        i18n::set_lang(lang);
        const auto lines = run(rows);
        EXPECT_EQ(holding(lines, lang == "en" ? "![Figure 1: Pregnant women received at ANC1 vs followed up to ANC4, per "
                                                "health facility \u2014 figure to validate: CS Gamma, CSI Beta]("
                                              : "![Figure 1: Femmes enceintes reçues en CPN1 vs suivies jusqu'à la "
                                                "CPN4, par formation sanitaire \u2014 chiffre à valider : CS Gamma, "
                                                "CSI Beta]("),
                  1u)
            << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernAntenatal, AQuartersAnc4CountsEachFacilityMonthOnTheFormItWasSentOn) {
    // CSI Alpha sent its reproductive-health ANC4 in January and March and
    // the malaria form's alone in February; CSI Beta sent the malaria form's
    // alone. The quarter counts Alpha's 40 + 30 + 50 and Beta's 30 (150; it
    // counted the reproductive-health line alone, 90), and the pair holds
    // each facility-month's ANC4 against the ANC1 of its own form: Beta's 30
    // against its malaria-form ANC1 of 15 is past it, Alpha's February 30
    // against that month's malaria-form 35 is not.
    const std::string MAL4 = "VURU_1.9.Consultation Prénatale (CPN4)";
    const std::string MAL1 = "VURU_1.6.Consultation Prénatale (CPN1)";
    put_doc("202601", "District_Dunor",
            document("District Dunor",
                     {row(ANC1, {{ALPHA, 100}}), row(ANC4, {{ALPHA, 40}}), row(MAL1, {{BETA, 5}}),
                      row(MAL4, {{ALPHA, 40}, {BETA, 10}})},
                     "202601"));
    put_doc("202602", "District_Dunor",
            document("District Dunor", {row(MAL1, {{ALPHA, 35}, {BETA, 5}}), row(MAL4, {{ALPHA, 30}, {BETA, 10}})},
                     "202602"));
    put_doc("202603", "District_Dunor",
            document("District Dunor",
                     {row(ANC1, {{ALPHA, 100}}), row(ANC4, {{ALPHA, 50}}), row(MAL1, {{BETA, 5}}),
                      row(MAL4, {{ALPHA, 50}, {BETA, 10}})},
                     "202603"));
    struct Case {
        std::string lang, count, drop, pair, not_past;
    };
    const Case cases[] = {
        {"en", "only **150**", "ANC drop-off rate of **40%**", "more women followed up to ANC4 than women received at ANC1 at CSI Beta (30 of 15)",
         "CSI Alpha ("},
        {"fr", "seules **150**", "taux d'abandon en CPN de **40\u00a0%**", "plus de femmes suivies jusqu'à la CPN4 que de femmes reçues en CPN1 à CSI Beta (30 sur 15)",
         "CSI Alpha ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        Json doc = document("District Dunor",
                            {row(ANC1, {{ALPHA, 200}}), row(ANC4, {{ALPHA, 90}}), row(MAL1, {{ALPHA, 35}, {BETA, 15}}),
                             row(MAL4, {{ALPHA, 120}, {BETA, 30}})},
                            "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        std::vector<std::pair<std::string, const Json*>> months;
        for (const std::string& month : trend.months()) months.emplace_back(month, trend.doc(month));
        report::keep_months_past_whole(doc, months);
        report::Figures f("District_Dunor", "2026Q1");
        const report::Lines lines =
            report::prenatal_section(doc, bands({{EXPECTED, 12000}}), 3, f, trend, std::nullopt, "P", "DUNOR");
        const std::string all = ::testing::PrintToString(lines);
        EXPECT_NE(all.find(c.count), std::string::npos) << all;
        // Against the 250 women received at ANC1 on the forms those
        // facility-months sent ANC4 on (it read 200 against 90: 55%).
        EXPECT_NE(all.find(c.drop), std::string::npos) << all;
        const std::size_t pair_at = all.find(c.pair);
        EXPECT_NE(pair_at, std::string::npos) << all;
        // Alpha is named past nothing.
        if (pair_at != std::string::npos)
            EXPECT_EQ(all.substr(pair_at, 400).find(c.not_past), std::string::npos) << all;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernAntenatal, TheDropOffsWholeCountsEachFacilityMonthsAnc1OnTheFormItsAnc4IsCountedOn) {
    // CSI Alpha sent its reproductive-health ANC4 in January, the malaria
    // form's alone in February, and ANC4 on neither form in March; CSI Beta
    // sent the reproductive-health form's every month. The drop-off's whole
    // is January's 100 and February's malaria-form 20 of Alpha, and Beta's
    // 90: 210 (it counted Alpha's reproductive-health ANC1 of every month
    // and February's malaria-form ANC1 besides, 320, a drop-off of 75%).
    const std::string MAL4 = "VURU_1.9.Consultation Prénatale (CPN4)";
    const std::string MAL1 = "VURU_1.6.Consultation Prénatale (CPN1)";
    put_doc("202601", "District_Dunor",
            document("District Dunor", {row(ANC1, {{ALPHA, 100}, {BETA, 30}}), row(ANC4, {{ALPHA, 40}, {BETA, 10}})},
                     "202601"));
    put_doc("202602", "District_Dunor",
            document("District Dunor",
                     {row(ANC1, {{ALPHA, 50}, {BETA, 30}}), row(ANC4, {{BETA, 10}}), row(MAL1, {{ALPHA, 20}}),
                      row(MAL4, {{ALPHA, 10}})},
                     "202602"));
    put_doc("202603", "District_Dunor",
            document("District Dunor", {row(ANC1, {{ALPHA, 60}, {BETA, 30}}), row(ANC4, {{BETA, 10}})}, "202603"));
    struct Case {
        std::string lang, drop;
    };
    const Case cases[] = {
        {"en", "ANC drop-off rate of **62%** (of the 210 women received at ANC1 on the form of the ANC4 line)"},
        {"fr", "taux d'abandon en CPN de **62\u00a0%** (sur les 210 femmes reçues en CPN1 sur le formulaire de la "
               "ligne CPN4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        Json doc = document("District Dunor",
                            {row(ANC1, {{ALPHA, 210}, {BETA, 90}}), row(ANC4, {{ALPHA, 40}, {BETA, 30}}),
                             row(MAL1, {{ALPHA, 20}}), row(MAL4, {{ALPHA, 10}})},
                            "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        std::vector<std::pair<std::string, const Json*>> months;
        for (const std::string& month : trend.months()) months.emplace_back(month, trend.doc(month));
        report::keep_months_past_whole(doc, months);
        report::Figures f("District_Dunor", "2026Q1");
        const std::string all = ::testing::PrintToString(
            report::prenatal_section(doc, bands({{EXPECTED, 12000}}), 3, f, trend, std::nullopt, "P", "DUNOR"));
        EXPECT_NE(all.find(c.drop), std::string::npos) << all;
        // The pair reads the same facility-months: nothing is past its whole.
        EXPECT_EQ(all.find(c.lang == "fr" ? "suivies jusqu'à la CPN4 que" : "followed up to ANC4 than"),
                  std::string::npos)
            << all;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernAntenatal, TheMalariaFormsVisitsPairDoubtsAnc4OnlyWhereAnc4IsCountedOnThatForm) {
    // CSI Alpha's malaria-form visits (35) stand past that form's total of
    // the women received (10), but its ANC4 is counted on the
    // reproductive-health form (11): ANC4 and its drop-off stand bare (they
    // were marked). CS Gamma sent ANC4 on the malaria form alone, beside
    // visits with no total: its ANC4 enters the figure, which is marked.
    const std::string TOTAL = "VURU_1.10.Nombre total de femmes enceintes reçues en CPN au cours du mois";
    const std::string MAL1 = "VURU_1.6.Consultation Prénatale (CPN1)";
    const std::string MAL2 = "VURU_1.7.Consultation Prénatale (CPN2)";
    const std::string MAL4 = "VURU_1.9.Consultation Prénatale (CPN4)";
    struct Case {
        const char* name;
        bool gamma;
        std::string count;
        bool marked;
    };
    const Case cases[] = {
        {"counted on the health form", false, "only **21**", false},
        {"counted on the malaria form", true, "only **23**", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Json> rows = {row(ANC1, {{ALPHA, 40}, {BETA, 30}}), row(ANC4, {{ALPHA, 11}, {BETA, 10}}),
                                  row(TOTAL, {{ALPHA, 10}})};
        if (c.gamma) {
            rows.push_back(row(MAL1, {{ALPHA, 20}, {GAMMA, 8}}));
            rows.push_back(row(MAL4, {{ALPHA, 5}, {GAMMA, 2}}));
        } else {
            rows.push_back(row(MAL1, {{ALPHA, 20}}));
            rows.push_back(row(MAL4, {{ALPHA, 5}}));
        }
        rows.push_back(row(MAL2, {{ALPHA, 10}}));
        EXPECT_EQ(report::lines_doubtful(document("District Dunor", rows), corvane::legacy::halvern::ANC4_RX()),
                  c.marked);
        const std::string all = ::testing::PrintToString(run(rows));
        const std::size_t at = all.find(c.count);
        ASSERT_NE(at, std::string::npos) << all;
        const std::string sentence = all.substr(at, all.find('.', all.find("drop-off rate", at)) - at);
        EXPECT_EQ(sentence.find("(figure to validate)") != std::string::npos, c.marked) << sentence;
        // The doubt stays on the women received, whose total it concerns.
        EXPECT_NE(all.find("more women received at ANC1 to ANC4 than pregnant women received at ANC at CSI Alpha (35 "
                           "of 10)"),
                  std::string::npos)
            << all;
    }
}

TEST_F(HalvernAntenatal, AWholeLeftBlankOnTheOtherFormsAnc1LeavesNoFacilityOutOfTheSyphilisRanking) {
    // In February CS Gamma gave 11 LLINs on the malaria form's line, which
    // that month's LLIN share counts, and sent no malaria-form ANC1: that
    // form's whole was left blank. Its syphilis share is taken of the
    // reproductive-health ANC1, sent every month (3 of 18): Gamma is ranked
    // lowest (it was left out, "Not ranked", with no note saying why).
    const std::string RH_LLIN = "RMA2026_2.1_9.Nombre de MILDA remises aux femmes enceintes en CPN";
    const std::string MAL_LLIN = "VURU_1.5.Nombre de moustiquaires (MILDA) distribuées aux femmes enceintes";
    const std::string MAL1 = "VURU_1.6.Consultation Prénatale (CPN1)";
    for (const char* month : {"202601", "202602", "202603"}) {
        const bool feb = std::string(month) == "202602";
        std::vector<Json> rows = {row(ANC1, {{ALPHA, 50}, {BETA, 40}, {GAMMA, 6}}),
                                  row(SYPH, {{ALPHA, 40}, {BETA, 20}, {GAMMA, 1}})};
        if (feb) {
            rows.push_back(row(MAL_LLIN, {{ALPHA, 10}, {GAMMA, 11}}));
            rows.push_back(row(MAL1, {{ALPHA, 10}}));
        } else {
            rows.push_back(row(RH_LLIN, {{ALPHA, 50}, {BETA, 40}, {GAMMA, 6}}));
        }
        put_doc(month, "District_Dunor", document("District Dunor", rows, month));
    }
    struct Case {
        std::string lang, lowest;
    };
    const Case cases[] = {
        {"en", "CS Gamma has the lowest syphilis testing coverage among all facilities (17%)."},
        {"fr", "CS Gamma présente la plus faible couverture en test de syphilis parmi toutes les formations "
               "(17\u00a0%)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        Json doc = document("District Dunor",
                            {row(ANC1, {{ALPHA, 150}, {BETA, 120}, {GAMMA, 18}}),
                             row(SYPH, {{ALPHA, 120}, {BETA, 60}, {GAMMA, 3}}),
                             row(RH_LLIN, {{ALPHA, 100}, {BETA, 80}, {GAMMA, 12}}),
                             row(MAL_LLIN, {{ALPHA, 10}, {GAMMA, 11}}), row(MAL1, {{ALPHA, 10}})},
                            "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        std::vector<std::pair<std::string, const Json*>> months;
        for (const std::string& month : trend.months()) months.emplace_back(month, trend.doc(month));
        report::keep_months_past_whole(doc, months);
        report::Figures f("District_Dunor", "2026Q1");
        const std::string all = ::testing::PrintToString(
            report::prenatal_section(doc, bands({{EXPECTED, 12000}}), 3, f, trend, std::nullopt, "P", "DUNOR"));
        EXPECT_NE(all.find(c.lowest), std::string::npos) << all;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernAntenatal, AnAncTotalOfZeroBesideTheVisitsOfItsFormIsNoWholeAndTheTotalIsToValidate) {
    // The malaria form's total of the women received at ANC counts each
    // woman at her first to fourth contact of the month. CSI Beta sent a
    // total of 0 beside 48 women at those contacts (the total printed 100
    // bare and named Alpha the highest); CS Gamma's 30 of 50 is sound.
    const std::string TOTAL = "VURU_1.10.Nombre total de femmes enceintes reçues en CPN au cours du mois";
    const std::vector<Json> rows = {
        row(ANC1, {{ALPHA, 40}, {GAMMA, 10}}),
        row(TOTAL, {{ALPHA, 100}, {BETA, 0}, {GAMMA, 50}}),
        row("VURU_1.6.Consultation Prénatale (CPN1)", {{ALPHA, 40}, {BETA, 20}, {GAMMA, 10}}),
        row("VURU_1.7.Consultation Prénatale (CPN2)", {{ALPHA, 30}, {BETA, 15}, {GAMMA, 10}}),
        row("VURU_1.8.Consultation Prénatale (CPN3)", {{ALPHA, 20}, {BETA, 8}, {GAMMA, 5}}),
        row("VURU_1.9.Consultation Prénatale (CPN4)", {{ALPHA, 10}, {BETA, 5}, {GAMMA, 5}}),
    };
    struct Case {
        std::string lang, total, note;
    };
    const Case cases[] = {
        {"en", "A total of **150** (figure to validate) pregnant women were received at ANC",
         "more women received at ANC1 to ANC4 than pregnant women received at ANC at CSI Beta (48 of 0)"},
        {"fr", "Au total, **150** (chiffre à valider) femmes enceintes ont été reçues en CPN",
         "plus de femmes reçues de la CPN1 à la CPN4 que de femmes enceintes reçues en CPN à CSI Beta (48 sur 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const std::string all = ::testing::PrintToString(run(rows));
        EXPECT_NE(all.find(c.total), std::string::npos) << all;
        EXPECT_NE(all.find(c.note), std::string::npos) << all;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernAntenatal, NoAttendanceGivesTheNoDataLineWhateverElseIsThere) {
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        const auto lines = run({row(ANC4, {{ALPHA, 50}}), row(SYPH, {{ALPHA, 40}}), row(ANC1, {{ALPHA, 0}})});
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], lang == "en"
                                ? "_No antenatal care data reported in DHIS2 for this period._"
                                : "_Aucune donnée de soins prénatals rapportée dans DHIS2 pour cette période._");
        EXPECT_EQ(figures, 0);
    }
}

TEST_F(HalvernAntenatal, AttendanceParagraph) {
    struct Case {
        const char* what;
        std::vector<Json> rows;
        Json dpop;
        std::string paragraph;
    };
    const Case cases[] = {
        {"a total below ANC1 gives way to the ANC1 map (CS Gamma sent no total: a month it lacks)",
         {row(ANC_TOT, {{ALPHA, 500}, {BETA, 300}}), row(ANC1, {{GAMMA, 600}, {ALPHA, 400}}),
          row(ANC4, {{ALPHA, 100}, {GAMMA, 100}})},
         bands({{EXPECTED, 12000}}),
         "A total of **1,000** pregnant women were received at ANC throughout P in the district; the highest number "
         "was received in **CS Gamma** (600). **1,000** (8.3% of expected) pregnant women were received at ANC1; "
         "however only **200** (1.7%) were followed up to ANC4, giving the district an ANC drop-off rate of **80%**."},
        {"first contacts past their form's total: ANC1 and all built on it marked, the facility ranked on none",
         {row(ANC_TOT, {{ALPHA, 500}, {BETA, 300}}), row(ANC1, {{BETA, 600}, {ALPHA, 400}}),
          row(ANC4, {{ALPHA, 100}, {BETA, 100}})},
         bands({{EXPECTED, 12000}}),
         "A total of **1,000** (figure to validate) pregnant women were received at ANC throughout P in the district; "
         "the highest number was received in **CSI Alpha** (400). Not ranked, as a figure to validate: CSI Beta. "
         "**1,000** (8.3% of expected) (figure to validate) pregnant women were received at ANC1; however only "
         "**200** (1.7%) were followed up to ANC4, giving the district an ANC drop-off rate of **80%** (figure to "
         "validate)."},
        {"a tie names every facility of it, in the document's order; no ANC4",
         {row(ANC_TOT, {{GAMMA, 400}, {ALPHA, 400}}), row(ANC1, {{ALPHA, 300}})},
         bands({{EXPECTED, 12000}}),
         "A total of **800** pregnant women were received at ANC throughout P in the district; the highest number was "
         "received in **CS Gamma** and **CSI Alpha** (400). **300** (2.5% of expected) pregnant women were received "
         "at ANC1."},
        {"no expected pregnancies: no share, n/a for ANC4",
         {row(ANC1, {{ALPHA, 1200}}), row(ANC4, {{ALPHA, 400}})},
         Json::object(),
         "A total of **1,200** pregnant women were received at ANC throughout P in the district; the highest number "
         "was received in **CSI Alpha** (1,200). **1,200** pregnant women were received at ANC1; however only "
         "**400** (n/a) were followed up to ANC4, giving the district an ANC drop-off rate of **67%**."},
        {"more ANC4 than ANC1: a negative drop-off, to validate, the facility past its ANC1 ranked on none",
         {row(ANC1, {{ALPHA, 400}}), row(ANC4, {{ALPHA, 500}})},
         Json::object(),
         "A total of **400** (figure to validate) pregnant women were received at ANC throughout P in the district. "
         "Not ranked, as a figure to validate: CSI Alpha. **400** (figure to validate) pregnant women were "
         "received at ANC1; however only **500** (n/a) (figure to validate) were followed up to ANC4, giving the "
         "district an ANC drop-off rate of **-25%** (figure to validate)."},
        {"a facility past its ANC1 is not ranked; the other is",
         {row(ANC1, {{ALPHA, 400}, {BETA, 300}}), row(ANC4, {{ALPHA, 500}, {BETA, 100}})},
         Json::object(),
         "A total of **700** (figure to validate) pregnant women were received at ANC throughout P in the district; the "
         "highest number was received in **CSI Beta** (300). Not ranked, as a figure to validate: CSI Alpha. **700** "
         "(figure to validate) pregnant women were received at ANC1; however only **600** (n/a) (figure to validate) "
         "were followed up to ANC4, giving the district an ANC drop-off rate of **14%** (figure to validate)."},
        {"no ANC1: the first sentence alone",
         {row(ANC_TOT, {{ALPHA, 500}}), row(ANC4, {{ALPHA, 120}})},
         Json::object(),
         "A total of **500** pregnant women were received at ANC throughout P in the district; the highest number was "
         "received in **CSI Alpha** (500)."},
        {"a facility name cannot break its line",
         {row(ANC1, {{"CSI A\nB", 10}})},
         Json::object(),
         "A total of **10** pregnant women were received at ANC throughout P in the district; the highest number was "
         "received in **CSI A B** (10). **10** pregnant women were received at ANC1."},
    };
    for (const Case& c : cases) {
        const auto lines = run(c.rows, c.dpop);
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines[0], c.paragraph) << c.what;
    }
}

TEST_F(HalvernAntenatal, TheMonthlyTrendCaptionMarksTheWomenReceivedWhenTheirTotalIsToValidate) {
    // CSI Alpha's ANC4 past its ANC1 makes the women received a figure to
    // validate: the chart of their months carries the mark the total does
    // (it carried none). With ANC4 below ANC1 neither is marked.
    struct Case {
        std::string lang;
        double anc4;  // CSI Alpha's, each month
        std::string total, caption;
    };
    const Case cases[] = {
        {"en", 600, "A total of **400** (figure to validate) pregnant women",
         "Monthly trend of pregnant women received at ANC, P \u2014 figure to validate: women received at ANC]("},
        {"fr", 600, "Au total, **400** (chiffre \u00E0 valider) femmes enceintes",
         "Tendance mensuelle des femmes enceintes re\u00E7ues en CPN, P \u2014 chiffre \u00E0 valider : femmes "
         "re\u00E7ues en CPN]("},
        {"en", 150, "A total of **400** pregnant women", "Monthly trend of pregnant women received at ANC, P]("},
        {"fr", 150, "Au total, **400** femmes enceintes", "Tendance mensuelle des femmes enceintes re\u00E7ues en CPN, P]("},
    };
    const double anc1[] = {100, 150, 150};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + " " + std::to_string(c.anc4));
        i18n::set_lang(c.lang);
        for (int m = 0; m < 3; ++m)
            put_doc("20260" + std::to_string(m + 1), "District_Dunor",
                    document("District Dunor", {row(ANC1, {{ALPHA, anc1[m]}}), row(ANC4, {{ALPHA, c.anc4 / 3}})},
                             "20260" + std::to_string(m + 1)));
        const Json quarter = document("District Dunor", {row(ANC1, {{ALPHA, 400}}), row(ANC4, {{ALPHA, c.anc4}})});
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines =
            report::prenatal_section(quarter, bands({{EXPECTED, 12000}}), 3, f, trend, std::nullopt, "P", "DUNOR");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].substr(0, c.total.size()), c.total) << lines[0];
        EXPECT_EQ(holding(lines, c.caption), 1u) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernAntenatal, CoverageJudgementAtItsBounds) {
    // 12,000 expected pregnancies over twelve months; the unrounded
    // coverage is judged (49.99 is written 50.0 and still far below).
    const std::pair<double, const char*> cases[] = {
        {5998.8, "**50.0%**, far below the target —"}, {6000, "**50.0%**, below the target —"},
        {9598.8, "**80.0%**, below the target —"},     {9600, "**80.0%**, close to the target —"},
        {15600, "**130.0%**, close to the target —"},
    };
    for (const auto& [anc4, judged] : cases) {
        const auto lines = run({row(ANC1, {{ALPHA, 20000}}), row(ANC4, {{ALPHA, anc4}})});
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[2], "Total ANC4 coverage for the district stands at " + std::string(judged) +
                                " most women begin antenatal care too late to complete four visits.");
    }
}

TEST_F(HalvernAntenatal, ChangeAgainstThePreviousPeriod) {
    const std::vector<Json> rows = {row(ANC1, {{ALPHA, 2000}}), row(ANC4, {{ALPHA, 1000}})};
    const auto para = [&](const report::PrevDoc& prev) {
        for (const auto& line : run(rows, bands({{EXPECTED, 12000}}), prev))
            if (line.rfind("Total ANC4 coverage", 0) == 0) return line;
        return std::string();
    };
    EXPECT_TRUE(para(document("District Dunor", {row(ANC4, {{ALPHA, 1000}})}))
                    .ends_with(" Attendance at ANC4 rose by **0.0%** against the previous period (1,000)."));
    EXPECT_TRUE(para(document("District Dunor", {row(ANC4, {{ALPHA, 1250}})}))
                    .ends_with(" Attendance at ANC4 fell by **20.0%** against the previous period (1,250)."));
    EXPECT_TRUE(para(document("District Dunor", {row(ANC4, {{ALPHA, 0}})})).ends_with("four visits."));
    EXPECT_TRUE(para(Json::object()).ends_with("four visits."));
    EXPECT_TRUE(para(std::nullopt).ends_with("four visits."));
}

TEST_F(HalvernAntenatal, TheChangeAgainstThePreviousPeriodCountsEachFacilityMonthOnTheFormItSentAnc4On) {
    // ANC4 on the reproductive-health form's line and on the malaria form's:
    // each period counts a facility's ANC4 on the reproductive-health line
    // where it sent that, else on the malaria line, so the change sets one
    // figure against itself whichever forms each period holds.
    const std::string RH = "RMA2026_3.1.1_1.4.Nombre de femmes enceintes reçues en CPN 4";
    const std::string MAL = "VURU_1.9.Consultation Prénatale (CPN4)";
    struct Case {
        const char* what;
        std::vector<Json> now, before;
        std::string ends;
    };
    const std::vector<Case> cases = {
        {"this period on the malaria line only, the previous on both: the previous period's on its first form",
         {row(ANC1, {{ALPHA, 2000}}), row(MAL, {{ALPHA, 399}})},
         {row(RH, {{ALPHA, 496}}), row(MAL, {{ALPHA, 375}})},
         " Attendance at ANC4 fell by **19.6%** against the previous period (496)."},
        {"this period on both, the previous on the malaria line only",
         {row(ANC1, {{ALPHA, 2000}}), row(RH, {{ALPHA, 1512}}), row(MAL, {{ALPHA, 1200}})},
         {row(MAL, {{ALPHA, 1104}})},
         " Attendance at ANC4 rose by **37.0%** against the previous period (1,104)."},
        {"each period on one form's line only",
         {row(ANC1, {{ALPHA, 2000}}), row(RH, {{ALPHA, 1512}})},
         {row(MAL, {{ALPHA, 1104}})},
         " Attendance at ANC4 rose by **37.0%** against the previous period (1,104)."},
        {"one line in both",
         {row(ANC1, {{ALPHA, 2000}}), row(RH, {{ALPHA, 1512}})},
         {row(RH, {{ALPHA, 1372}}), row(MAL, {{ALPHA, 1104}})},
         " Attendance at ANC4 rose by **10.2%** against the previous period (1,372)."},
        {"a facility on the malaria line only beside one on the first form's, in both",
         {row(ANC1, {{ALPHA, 2000}}), row("VURU_1.6.Consultation Prénatale (CPN1)", {{BETA, 300}}),
          row(RH, {{ALPHA, 1000}}), row(MAL, {{ALPHA, 900}, {BETA, 200}})},
         {row(RH, {{ALPHA, 900}}), row(MAL, {{BETA, 200}})},
         " Attendance at ANC4 rose by **9.1%** against the previous period (1,100)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string para;
        for (const auto& line : run(c.now, bands({{EXPECTED, 12000}}), document("District Dunor", c.before)))
            if (line.starts_with("Total ANC4 coverage")) para = line;
        EXPECT_TRUE(para.ends_with(c.ends)) << para;
    }
}

TEST_F(HalvernAntenatal, AMonthsAnc4IsReadOnTheLineItsQuarterCountsWhicheverLineIsLarger) {
    // Both forms carry ANC4 in every month. December's malaria line (333)
    // is larger than its reproductive-health line (286); over the quarter
    // the reproductive-health line is (1,402 against 797). December's report
    // counts the line the quarter counts December on, and sets December
    // against November on that line (699, as November's own report counts).
    const std::string RH = "RMA2026_3.1.1_1.4.Nombre de femmes enceintes reçues en CPN 4";
    const std::string MAL = "VURU_1.9.Consultation Prénatale (CPN4)";
    const std::vector<Json> october = {row(ANC1, {{ALPHA, 500}, {BETA, 400}}), row(RH, {{ALPHA, 217}, {BETA, 200}}),
                                       row(MAL, {{ALPHA, 147}, {BETA, 100}})};
    const std::vector<Json> november = {row(ANC1, {{ALPHA, 500}, {BETA, 400}}), row(RH, {{ALPHA, 399}, {BETA, 300}}),
                                        row(MAL, {{ALPHA, 117}, {BETA, 100}})};
    const std::vector<Json> december = {row(ANC1, {{ALPHA, 500}, {BETA, 400}}), row(RH, {{ALPHA, 186}, {BETA, 100}}),
                                        row(MAL, {{ALPHA, 233}, {BETA, 100}})};
    std::vector<Json> quarter_rows;
    for (const auto* month : {&october, &november, &december})
        quarter_rows.insert(quarter_rows.end(), month->begin(), month->end());
    const Json quarter = document("District Dunor", quarter_rows, "2025Q4");
    const Json month = document("District Dunor", december);
    const auto& rx = corvane::legacy::halvern::ANC4_RX();

    // The line counted, the facility figures and the key coverage's count.
    EXPECT_EQ(report::counted_element(report::indicators(month), rx), RH);
    EXPECT_EQ(report::counted_element(report::indicators(quarter), rx), RH);
    EXPECT_EQ(report::sum(report::facility_totals_rx(report::indicators(month), rx)), 286);
    EXPECT_EQ(report::sum(report::facility_totals_rx(report::indicators(quarter), rx)), 1402);
    double achieved = 0;
    for (const report::CoverageItem& item :
         report::coverage_items(report::indicators(month), bands({{EXPECTED, 12000}}), 1))
        if (item.label.starts_with("ANC4")) achieved = item.achieved;
    EXPECT_EQ(achieved, 286);

    // The section: December's count and its change against November, on one line.
    std::string attendance, coverage;
    for (const auto& line : run(december, bands({{EXPECTED, 12000}}), document("District Dunor", november))) {
        if (line.starts_with("A total of")) attendance = line;
        if (line.starts_with("Total ANC4 coverage")) coverage = line;
    }
    EXPECT_NE(attendance.find("only **286**"), std::string::npos) << attendance;
    EXPECT_EQ(attendance.find("333"), std::string::npos) << attendance;
    EXPECT_TRUE(coverage.ends_with(" Attendance at ANC4 fell by **59.1%** against the previous period (699)."))
        << coverage;

    // A month that holds the malaria form's line alone is still counted on it.
    EXPECT_EQ(report::sum(report::facility_totals_rx(
                  report::indicators(document("District Dunor", {row(ANC1, {{ALPHA, 500}}), row(MAL, {{ALPHA, 40}})})),
                  rx)),
              40);
}

TEST_F(HalvernAntenatal, AChangeAgainstThePreviousPeriodWhoseTotalsLackDifferentMonthsIsCountedLikeForLike) {
    // ANC4 of 2025Q4 against 2026Q1. CSI Beta sent nothing in November
    // 2025, CS Gamma nothing in February 2026: each total counts a month as
    // nothing, so the totals (2,050 -> 2,100, "rose by 2.4%") are no like
    // for like. The change is counted over CSI Alpha, which sent every
    // month of both periods (1,000 -> 1,100), the two others named.
    const auto month_doc = [&](const std::string& code, const Values& anc4) {
        put_doc(code, "District_Dunor", document("District Dunor", {row(ANC4, anc4)}, code));
    };
    const Json now = document("District Dunor",
                              {row(ANC1, {{ALPHA, 3000}, {BETA, 1000}, {GAMMA, 1000}}),
                               row(ANC4, {{ALPHA, 1100}, {BETA, 600}, {GAMMA, 400}})},
                              "2026Q1");
    const auto paragraph = [&](const Json& before) {
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        for (const auto& line :
             report::prenatal_section(now, bands({{EXPECTED, 12000}}), 3, f, trend, before, "P", "DUNOR"))
            if (line.starts_with("Total ANC4 coverage") || line.starts_with("La couverture totale en CPN4"))
                return line;
        return std::string();
    };
    month_doc("202510", {{ALPHA, 300}, {BETA, 200}, {GAMMA, 200}});
    month_doc("202511", {{ALPHA, 300}, {GAMMA, 200}});
    month_doc("202512", {{ALPHA, 400}, {BETA, 200}, {GAMMA, 200}});
    month_doc("202601", {{ALPHA, 400}, {BETA, 200}, {GAMMA, 200}});
    month_doc("202602", {{ALPHA, 300}, {BETA, 200}});
    month_doc("202603", {{ALPHA, 400}, {BETA, 200}, {GAMMA, 200}});
    const Json before =
        document("District Dunor", {row(ANC4, {{ALPHA, 1000}, {BETA, 400}, {GAMMA, 650}})}, "2025Q4");
    struct Case {
        std::string lang, ends;
    };
    const Case cases[] = {
        {"en",
         " Over the facilities that sent ANC4 in every month of both periods, attendance rose by **10.0%** against "
         "the previous period (1,000 → 1,100); not counted: CS Gamma (Feb 2026), CSI Beta (Nov 2025)."},
        {"fr",
         " Sur les formations qui ont envoyé la CPN4 chaque mois des deux périodes, la fréquentation a augmenté de "
         "**" + nb("10,0_%") + "** par rapport à la période précédente (" + nb("1_000") + " → " + nb("1_100") +
             ") ; non comptées : CS Gamma (février 2026), CSI Beta (novembre 2025)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const std::string para = paragraph(before);
        EXPECT_TRUE(para.ends_with(c.ends)) << para;
        EXPECT_EQ(para.find(c.lang == "en" ? "2.4%" : "2,4"), std::string::npos) << para;
    }
    i18n::set_lang("en");
    // Gamma's February sent: Beta's November alone is missing; Alpha and
    // Gamma compare (1,650 -> 1,500).
    month_doc("202602", {{ALPHA, 300}, {BETA, 200}, {GAMMA, 200}});
    EXPECT_TRUE(paragraph(before).ends_with(" attendance fell by **9.1%** against the previous period (1,650 → "
                                            "1,500); not counted: CSI Beta (Nov 2025)."))
        << paragraph(before);
    // No facility sent every month of both: no change is drawn, each gap named.
    month_doc("202510", {{ALPHA, 300}, {GAMMA, 200}});
    month_doc("202511", {{GAMMA, 200}});
    month_doc("202512", {{ALPHA, 400}, {GAMMA, 200}});
    month_doc("202602", {{ALPHA, 300}, {BETA, 200}});
    const Json lacking = document("District Dunor", {row(ANC4, {{ALPHA, 700}, {GAMMA, 600}})}, "2025Q4");
    EXPECT_TRUE(paragraph(lacking).ends_with(
        " ANC4 against the previous period: 1,300 → 2,100; the two totals lack different facility-months (CS Gamma "
        "(Feb 2026), CSI Alpha (Nov 2025), CSI Beta (Oct 2025, Nov 2025, Dec 2025)), so no change is drawn."))
        << paragraph(lacking);
    // Every month sent in both: the totals compare as they stand.
    for (const std::string month : {"202510", "202511", "202512", "202601", "202602", "202603"})
        month_doc(month, {{ALPHA, 300}, {BETA, 200}, {GAMMA, 200}});
    EXPECT_TRUE(paragraph(before).ends_with(" Attendance at ANC4 rose by **2.4%** against the previous period "
                                            "(2,050)."))
        << paragraph(before);
}

TEST_F(HalvernAntenatal, AFacilityClosedBeforeTheMonthsComparedLacksNoneOfThem) {
    // ANC4 of 2025Q4 against 2026Q1. CSI Beta sent nothing in November
    // 2025, a month missing. CS Gamma closed, as the district's profile
    // says: the months after are none it failed to send, in the previous
    // period as in this one. Closed in December, its October and November
    // count in the previous total, so it is left out of the change, named
    // with its closure; closed since October, it is in neither total and
    // not named. The change is counted over CSI Alpha (1,000 -> 1,100).
    const auto month_doc = [&](const std::string& code, const Values& anc4) {
        put_doc(code, "District_Dunor", document("District Dunor", {row(ANC4, anc4)}, code));
    };
    const Json now = document("District Dunor",
                              {row(ANC1, {{ALPHA, 3000}, {BETA, 1000}}), row(ANC4, {{ALPHA, 1100}, {BETA, 600}})},
                              "2026Q1");
    for (const std::string month : {"202601", "202602", "202603"}) month_doc(month, {{ALPHA, 400}, {BETA, 200}});
    month_doc("202512", {{ALPHA, 400}, {BETA, 200}});
    struct Case {
        std::string lang, closed;
        bool sent_in_autumn;  // its October and November 2025
        std::string ends;
    };
    const std::string en_change =
        " Over the facilities that sent ANC4 in every month of both periods, attendance rose by **10.0%** against "
        "the previous period (1,000 → 1,100); not counted: ";
    const std::string fr_change = " Sur les formations qui ont envoyé la CPN4 chaque mois des deux périodes, la "
                                  "fréquentation a augmenté de **" + nb("10,0_%") +
                                  "** par rapport à la période précédente (" + nb("1_000") + " → " + nb("1_100") +
                                  ") ; non comptées : ";
    const Case cases[] = {
        {"en", "Closed since 2025-12", true, en_change + "CS Gamma (closed since Dec 2025), CSI Beta (Nov 2025)."},
        {"fr", "Closed since 2025-12", true,
         fr_change + "CS Gamma (fermée depuis décembre 2025), CSI Beta (novembre 2025)."},
        {"en", "Closed since 2025-10", false, en_change + "CSI Beta (Nov 2025)."},
        {"fr", "Closed since 2025-10", false, fr_change + "CSI Beta (novembre 2025)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + " " + c.closed);
        i18n::set_lang(c.lang);
        // Its last form, in September, makes it one that reports ANC4.
        month_doc("202509", {{ALPHA, 300}, {BETA, 200}, {GAMMA, 100}});
        month_doc("202510", c.sent_in_autumn ? Values{{ALPHA, 300}, {BETA, 200}, {GAMMA, 100}}
                                             : Values{{ALPHA, 300}, {BETA, 200}});
        month_doc("202511", c.sent_in_autumn ? Values{{ALPHA, 300}, {GAMMA, 100}} : Values{{ALPHA, 300}});
        const Json before = document(
            "District Dunor",
            {row(ANC4, c.sent_in_autumn ? Values{{ALPHA, 1000}, {BETA, 400}, {GAMMA, 200}}
                                        : Values{{ALPHA, 1000}, {BETA, 400}})},
            "2025Q4");
        Json profile = Json::object();
        profile["facilities"] = {{GAMMA, {{"remark", c.closed}}}};
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        trend.set_closures(report::closures_of(profile));
        std::string para;
        for (const auto& line :
             report::prenatal_section(now, bands({{EXPECTED, 12000}}), 3, f, trend, before, "P", "DUNOR"))
            if (line.starts_with("Total ANC4 coverage") || line.starts_with("La couverture totale en CPN4")) para = line;
        EXPECT_TRUE(para.ends_with(c.ends)) << para;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernAntenatal, AMonthTrendCountsOneLineInEveryMonth) {
    // The ANC total on the reproductive-health form's line and on the
    // malaria form's: each month of the series counts the same line, the
    // one the quarter counts where every month holds it, else the one every
    // month holds; no series where the months share none.
    const std::string RH = ANC_TOT;
    const std::string MAL = "VURU_1.10.Nombre total de femmes enceintes reçues en CPN au cours du mois";
    struct Case {
        const char* what;
        std::vector<std::vector<Json>> months;  // 202601 to 202603
        std::vector<double> values;
    };
    const std::vector<Case> cases = {
        {"the quarter counts the malaria line, which February lacks: the line all hold",
         {{row(RH, {{ALPHA, 300}}), row(MAL, {{ALPHA, 500}})},
          {row(RH, {{ALPHA, 320}})},
          {row(RH, {{ALPHA, 310}}), row(MAL, {{ALPHA, 600}})}},
         {300, 320, 310}},
        {"every month holds both: the line the quarter counts, whichever a month holds more of",
         {{row(RH, {{ALPHA, 300}}), row(MAL, {{ALPHA, 500}})},
          {row(RH, {{ALPHA, 420}}), row(MAL, {{ALPHA, 100}})},
          {row(RH, {{ALPHA, 310}}), row(MAL, {{ALPHA, 600}})}},
         {500, 100, 600}},
        {"no line in every month: no series", {{row(RH, {{ALPHA, 300}})}, {row(MAL, {{ALPHA, 500}})}, {}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Json> quarter;
        for (std::size_t m = 0; m < c.months.size(); ++m) {
            const std::string month = "20260" + std::to_string(m + 1);
            put_doc(month, "District_Dunor", document("District Dunor", c.months[m], month));
            quarter.insert(quarter.end(), c.months[m].begin(), c.months[m].end());
        }
        report::Trend trend("District_Dunor", "2026Q1");
        const report::Series series =
            report::one_line_series(trend, document("District Dunor", quarter, "2026Q1"),
                                    corvane::legacy::halvern::ANC_TOTAL_RX());
        EXPECT_EQ(series.values, c.values);
    }
}

TEST_F(HalvernAntenatal, LinesTheMonthsExportHoldsNoRowOfAreSaidToBeMissing) {
    // A month whose export holds the malaria form's ANC lines and the
    // second tetanus–diphtheria dose but none of the screening lines, and
    // deliveries without a line of live births.
    const std::string MAL_TOT = "VURU_1.10.Nombre total de femmes enceintes reçues en CPN au cours du mois";
    const std::string MAL_ANC4 = "VURU_1.9.Consultation Prénatale (CPN4)";
    const std::vector<Json> rows = {row(MAL_TOT, {{ALPHA, 900}}), row(ANC1, {{ALPHA, 600}}),
                                    row(MAL_ANC4, {{ALPHA, 300}}), row(TD2, {{ALPHA, 200}}),
                                    row(DELIV, {{ALPHA, 80}, {BETA, 20}})};
    const struct {
        const char* lang;
        std::string antenatal, deliveries;
    } cases[] = {
        {"en",
         "_The DHIS2 export of May 2026 holds no row of the lines of syphilis tests at ANC, haemoglobin tests at ANC "
         "and hepatitis B screening at ANC: these figures are missing, not zero._",
         "_The DHIS2 export of May 2026 holds no row of the lines of live births in the facility: these figures are "
         "missing, not zero._"},
        {"fr",
         "_L'export DHIS2 de mai 2026 ne porte aucune ligne de tests de syphilis en CPN, dosages de l'hémoglobine en "
         "CPN et dépistage de l'hépatite B en CPN : ces chiffres manquent (ils ne sont pas nuls)._",
         "_L'export DHIS2 de mai 2026 ne porte aucune ligne de naissances vivantes dans la formation : ces chiffres "
         "manquent (ils ne sont pas nuls)._"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const std::string plabel = std::string(c.lang) == "en" ? "May 2026" : "mai 2026";
        const Json doc = document("District Dunor", rows, "202605");
        report::Figures f("District_Dunor", "202605");
        report::Trend trend("District_Dunor", "202605");
        const auto antenatal =
            report::prenatal_section(doc, bands({{EXPECTED, 12000}}), 1, f, trend, std::nullopt, plabel, "DUNOR");
        ASSERT_FALSE(antenatal.empty());
        EXPECT_EQ(antenatal.back(), c.antenatal);
        // No screening figure is drawn from the lines not there.
        EXPECT_EQ(holding(antenatal, "syphilis"), 1u);
        const auto deliveries =
            report::deliveries_section(doc, bands({{EXPECTED, 12000}}), 1, f, trend, std::nullopt, plabel, "DUNOR");
        ASSERT_FALSE(deliveries.empty());
        EXPECT_EQ(deliveries.back(), c.deliveries);
    }
}

TEST_F(HalvernAntenatal, QualitySentencesAtTheirBounds) {
    // 1,000 women at ANC1: each count is its rate times ten.
    struct Case {
        std::vector<Json> rows;
        std::string sentence;
    };
    const Case cases[] = {
        {{row(SYPH, {{ALPHA, 800}})},
         "High performance is noted in syphilis testing, with **80.0%** of the pregnant women received at ANC1 tested, "
         "indicating effective screening practices."},
        {{row(SYPH, {{ALPHA, 799.9}})},
         "Syphilis testing covered **80.0%** of the pregnant women received at ANC1 — screening needs strengthening."},
        {{row(HB, {{ALPHA, 1000}})},
         "**100.0%** of women had their haemoglobin level measured at ANC 1–2, reflecting strong monitoring of "
         "maternal health."},
        {{row(HB, {{ALPHA, 1005}})},
         // More women measured than received: a figure to validate.
         "**100.5% (figure to validate)** of women had their haemoglobin level measured at ANC 1–2."},
        {{row(HB, {{ALPHA, 799}})},
         "**79.9%** of women had their haemoglobin level measured at ANC 1–2, reflecting insufficient monitoring of "
         "maternal health."},
        {{row(HEPB, {{ALPHA, 800}})},
         "**80.0%** of pregnant women were screened for hepatitis B, displaying good preventive care."},
        {{row(HEPB, {{ALPHA, 799}})},
         "**79.9%** of pregnant women were screened for hepatitis B, displaying weak preventive care."},
        {{row(TD2, {{ALPHA, 950}})},
         "Coverage of the second dose of tetanus–diphtheria vaccine stands at **95.0%**, suggesting a need for "
         "improved follow-up to ensure complete vaccination."},
    };
    for (const Case& c : cases) {
        std::vector<Json> rows = {row(ANC1, {{ALPHA, 1000}})};
        rows.insert(rows.end(), c.rows.begin(), c.rows.end());
        const auto lines = run(rows, Json::object());
        EXPECT_EQ(holding(lines, c.sentence), 1u) << c.sentence;
    }
    // Without ANC1 the rates are taken against all women received.
    const auto lines = run({row(ANC_TOT, {{ALPHA, 500}}), row(HEPB, {{ALPHA, 400}})}, Json::object());
    EXPECT_EQ(holding(lines, "**80.0%** of pregnant women were screened"), 1u);
}

TEST_F(HalvernAntenatal, TheSyphilisShareNamesTheWomenItIsTakenOfNotItsTests) {
    // The share is the syphilis tests over the women received at ANC1, or
    // over all women received where no ANC1 is sent: the sentence names the
    // women it is taken of, in both languages.
    struct Case {
        const char* lang;
        std::vector<Json> rows;
        std::string sentence;
    };
    const Case cases[] = {
        {"en", {row(ANC1, {{ALPHA, 1000}}), row(SYPH, {{ALPHA, 700}})},
         "Syphilis testing covered **70.0%** of the pregnant women received at ANC1 — screening needs strengthening."},
        {"fr", {row(ANC1, {{ALPHA, 1000}}), row(SYPH, {{ALPHA, 700}})},
         "Le test de syphilis a couvert **70,0\u00a0%** des femmes enceintes reçues en CPN1 — le dépistage doit être "
         "renforcé."},
        {"fr", {row(ANC1, {{ALPHA, 1000}}), row(SYPH, {{ALPHA, 900}})},
         "Une bonne performance est notée pour le test de syphilis, avec **90,0\u00a0%** des femmes enceintes reçues "
         "en CPN1 testées, signe de pratiques de dépistage efficaces."},
        {"en", {row(ANC_TOT, {{ALPHA, 500}}), row(SYPH, {{ALPHA, 350}})},
         "Syphilis testing covered **70.0%** of the pregnant women received at ANC — screening needs strengthening."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        i18n::set_lang(c.lang);
        const auto lines = run(c.rows, Json::object());
        EXPECT_EQ(holding(lines, c.sentence), 1u) << text_of(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernAntenatal, PerformanceChartWantsThreeBars) {
    const Json anc1 = row(ANC1, {{ALPHA, 1000}});
    // Expected pregnancies and one screening count: ANC1, ANC4 and the count.
    auto lines = run({anc1, row(HB, {{ALPHA, 500}})});
    EXPECT_EQ(figures, 1);
    EXPECT_EQ(holding(lines, "![Figure 1: Performance evaluation of key prenatal indicators"), 1u);
    // No screening count: two bars, no chart.
    lines = run({anc1});
    EXPECT_EQ(figures, 0);
    // No expected pregnancies and two counts: two bars, no chart.
    lines = run({anc1, row(HB, {{ALPHA, 500}}), row(SYPH, {{ALPHA, 500}})}, Json::object());
    EXPECT_EQ(figures, 0);
}

TEST_F(HalvernAntenatal, SyphilisSharesAsComputedAndFacilitiesWithoutAFigureUnranked) {
    // Beta tested 225% of its ANC1: printed as it is, with the note; Gamma
    // sent no test figure: not ranked, so Alpha (75%) is the lowest.
    const auto lines = run({row(ANC1, {{ALPHA, 100}, {BETA, 20}, {GAMMA, 40}}),
                            row(SYPH, {{ALPHA, 75}, {BETA, 45}})},
                           Json::object());
    EXPECT_EQ(holding(lines, "CSI Alpha has the lowest syphilis testing coverage among all facilities (75%)."), 1u);
    EXPECT_EQ(holding(lines, "_Figure to validate: more syphilis tests than women received at ANC1 at CSI Beta "
                             "(45 of 20), which the figures count. Check the recording with the facilities before "
                             "publication._"),
              1u);
    i18n::set_lang("fr");
    const auto fr = run({row(ANC1, {{ALPHA, 100}, {BETA, 20}}), row(SYPH, {{ALPHA, 75}, {BETA, 45}})}, Json::object());
    EXPECT_EQ(holding(fr, "_Chiffre à valider : plus de tests de syphilis que de femmes reçues en CPN1 à CSI Beta "
                          "(45 sur 20), que les chiffres comptent."),
              1u);
    i18n::set_lang("en");
}

TEST_F(HalvernAntenatal, ScreeningAndDropOffAreTakenOfTheirOwnFormsAnc1) {
    // The malaria form's ANC1 line holds more women (30) than the
    // reproductive-health form's (14), which holds the screening and ANC4
    // lines: their shares are of the 14, and Beta, past its 4 women there,
    // is named and the shares marked.
    const std::string malaria_anc1 = "PALU_Femmes enceintes enregistrées en CPN1 (1er contact), 1er trimestre compris";
    const auto lines = run({row(malaria_anc1, {{ALPHA, 20}, {BETA, 10}}), row(ANC1, {{ALPHA, 10}, {BETA, 4}}),
                            row(ANC4, {{ALPHA, 7}, {BETA, 5}}), row(HB, {{ALPHA, 8}, {BETA, 6}})},
                           Json::object());
    // The pairs past the reproductive-health form's ANC1 doubt the women
    // received at ANC1, which the ANC1 lines count.
    EXPECT_EQ(holding(lines, "**30** (figure to validate) pregnant women were received at ANC1; however only **12** (n/a) (figure to validate) "
                             "were followed up to ANC4, giving the district an ANC drop-off rate of **14%** (figure to validate) (of the 14 "
                             "(figure to validate) women received at ANC1 on the form of the ANC4 line)."),
              1u);
    EXPECT_EQ(holding(lines, "**100.0% (figure to validate)** of women had their haemoglobin level measured at ANC 1–2."),
              1u);
    EXPECT_EQ(holding(lines, "more women whose haemoglobin was measured than women received at ANC1 at CSI Beta (6 of 4)"),
              1u);
    EXPECT_EQ(holding(lines, "more women followed up to ANC4 than women received at ANC1 at CSI Beta (5 of 4)"), 1u);
}

TEST_F(HalvernAntenatal, TheAnc1OfTheDropOffsFormCarriesItsOwnMark) {
    // The drop-off is taken of the reproductive-health form's ANC1 (the
    // ANC4 line's form), which CSI Gamma left blank beside its ANC4: those
    // women are a figure to validate wherever printed, as REGION marks them.
    const std::string malaria_anc1 = "PALU_Femmes enceintes enregistrées en CPN1 (1er contact), 1er trimestre compris";
    const std::vector<Json> rows = {row(malaria_anc1, {{ALPHA, 20}, {BETA, 10}, {GAMMA, 10}}),
                                    row(ANC1, {{ALPHA, 10}, {BETA, 4}}),
                                    row(ANC4, {{ALPHA, 7}, {BETA, 3}, {GAMMA, 2}})};
    auto lines = run(rows, Json::object());
    EXPECT_EQ(holding(lines, "(of the 14 (figure to validate) women received at ANC1 on the form of the ANC4 line)."), 1u)
        << text_of(lines);
    i18n::set_lang("fr");
    lines = run(rows, Json::object());
    EXPECT_EQ(holding(lines, "(sur les 14 (chiffre à valider) femmes reçues en CPN1 sur le formulaire de la ligne CPN4)"),
              1u)
        << text_of(lines);
    i18n::set_lang("en");
    // Sound, it stands bare (the case above, every facility's ANC1 sent).
    lines = run({row(malaria_anc1, {{ALPHA, 20}, {BETA, 10}}), row(ANC1, {{ALPHA, 10}, {BETA, 4}}),
                 row(ANC4, {{ALPHA, 7}, {BETA, 3}})},
                Json::object());
    EXPECT_EQ(holding(lines, "(of the 14 women received at ANC1 on the form of the ANC4 line)."), 1u) << text_of(lines);
}

TEST_F(HalvernAntenatal, LowestSyphilisCoverage) {
    // Beta tested more than it received (120%, named for checking); Gamma
    // recorded 0 tests (0%); Delta with no ANC1 is left out.
    const auto lines = run({row(ANC1, {{ALPHA, 100}, {BETA, 50}, {GAMMA, 40}, {DELTA, 0}}),
                            row(SYPH, {{ALPHA, 75}, {BETA, 60}, {GAMMA, 0}, {DELTA, 5}})},
                           Json::object());
    EXPECT_EQ(holding(lines, "CS Gamma has the lowest syphilis testing coverage among all facilities (0%)."), 1u);
    EXPECT_EQ(figures, 1);
    // Facilities of one share are named together, not the first met.
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        const auto tied = run({row(ANC1, {{ALPHA, 30}, {BETA, 60}, {GAMMA, 90}}),
                               row(SYPH, {{ALPHA, 10}, {BETA, 20}, {GAMMA, 80}})},
                              Json::object());
        EXPECT_EQ(holding(tied, lang == "en" ? "CSI Alpha and CSI Beta (33%) have the lowest syphilis testing coverage "
                                               "among all facilities."
                                             : nb("CSI Alpha et CSI Beta (33_%) présentent la plus faible couverture en "
                                                  "test de syphilis parmi toutes les formations.")),
                  1u)
            << text_of(tied);
    }
    i18n::set_lang("en");
    // One facility with ANC1: no sentence, no chart.
    const auto one = run({row(ANC1, {{ALPHA, 100}}), row(SYPH, {{ALPHA, 75}, {BETA, 60}})}, Json::object());
    EXPECT_EQ(holding(one, "lowest syphilis"), 0u);
    EXPECT_EQ(figures, 0);
}

TEST_F(HalvernAntenatal, AFacilityThatSentItsTestsForOneMonthOfThreeIsNotRankedLowest) {
    // CSI Beta sent its syphilis tests in February alone: its share of the
    // quarter (5 of 60) counts two months as no test, so it is a figure to
    // validate and not ranked; the lowest is of the facilities that sent
    // their tests most of the period.
    for (const std::string month : {"202601", "202602", "202603"})
        put_doc(month, "District_Dunor",
                document("District Dunor",
                         {row(ANC1, {{ALPHA, 40}, {BETA, 20}, {GAMMA, 30}}),
                          month == "202602" ? row(SYPH, {{ALPHA, 30}, {BETA, 5}, {GAMMA, 25}})
                                            : row(SYPH, {{ALPHA, 30}, {GAMMA, 25}})},
                         month));
    const Json quarter = document("District Dunor", {row(ANC1, {{ALPHA, 120}, {BETA, 60}, {GAMMA, 90}}),
                                                     row(SYPH, {{ALPHA, 90}, {BETA, 5}, {GAMMA, 75}})});
    for (const std::string lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        i18n::set_lang(lang);
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines =
            report::prenatal_section(quarter, bands({{EXPECTED, 12000}}), 3, f, trend, std::nullopt, "P", "DUNOR");
        EXPECT_EQ(holding(lines, lang == "en" ? "CSI Alpha has the lowest syphilis testing coverage among all "
                                                "facilities (75%). Not ranked, as a figure to validate: CSI Beta."
                                              : "CSI Alpha présente la plus faible couverture en test de syphilis "
                                                "parmi toutes les formations (" +
                                                    nb("75_%") + "). Hors classement, chiffre à valider : CSI Beta."),
                  1u);
        EXPECT_EQ(holding(lines, "CSI Beta has the lowest"), 0u);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernAntenatal, AnAnc4CellLeftBlankOnAFormTheFigureDoesNotCountThatMonthIsNoCellCountedAsNothing) {
    // February: CSI Alpha left its reproductive-health ANC4 cell blank and
    // sent 3 on the malaria form's line, which ANC4 counts; CS Gamma sent
    // its reproductive-health ANC4 and left the malaria form's cell blank;
    // CSI Beta left its reproductive-health cell blank and sent no malaria
    // form: only Beta's cell is counted as nothing (the note named Alpha's).
    const std::string MAL4 = "VURU_1.9.Consultation Prénatale (CPN4)";
    const std::string MAL1 = "VURU_1.6.Consultation Prénatale (CPN1)";
    const auto blank = [](const std::string& facility, const std::string& element) {
        return Json{{"facility", facility}, {"element", element}, {"category", "default"}, {"value", ""}};
    };
    for (const char* month : {"202601", "202602", "202603"}) {
        const bool feb = std::string(month) == "202602";
        Json doc = document(
            "District Dunor",
            feb ? std::vector<Json>{row(ANC1, {{ALPHA, 100}, {BETA, 50}, {GAMMA, 30}}), row(ANC4, {{GAMMA, 10}}),
                                    row(MAL1, {{ALPHA, 5}, {GAMMA, 4}}), row(MAL4, {{ALPHA, 3}})}
                : std::vector<Json>{row(ANC1, {{ALPHA, 100}, {BETA, 50}, {GAMMA, 30}}),
                                    row(ANC4, {{ALPHA, 40}, {BETA, 20}, {GAMMA, 10}}),
                                    row(MAL1, {{ALPHA, 5}, {GAMMA, 4}}), row(MAL4, {{ALPHA, 2}, {GAMMA, 1}})},
            month);
        if (feb) doc["values_blank"] = {blank(ALPHA, ANC4), blank(BETA, ANC4), blank(GAMMA, MAL4)};
        put_doc(month, "District_Dunor", doc);
    }
    struct Case {
        std::string lang, note, alpha;
    };
    const Case cases[] = {
        {"en", "_Cells left blank in the forms, counted as nothing: CSI Beta (Feb 2026: ANC4)._", "CSI Alpha (Feb"},
        {"fr", "_Cellules laissées vides dans les formulaires, comptées comme nulles : CSI Beta (février 2026 : CPN4)._",
         "CSI Alpha (février"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        Json doc = document("District Dunor",
                            {row(ANC1, {{ALPHA, 300}, {BETA, 150}, {GAMMA, 90}}),
                             row(ANC4, {{ALPHA, 80}, {BETA, 40}, {GAMMA, 30}}), row(MAL1, {{ALPHA, 15}, {GAMMA, 12}}),
                             row(MAL4, {{ALPHA, 7}, {GAMMA, 2}})},
                            "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        std::vector<std::pair<std::string, const Json*>> months;
        for (const std::string& month : trend.months()) months.emplace_back(month, trend.doc(month));
        report::keep_months_past_whole(doc, months);
        report::Figures f("District_Dunor", "2026Q1");
        const report::Lines lines =
            report::prenatal_section(doc, bands({{EXPECTED, 12000}}), 3, f, trend, std::nullopt, "P", "DUNOR");
        const std::string all = ::testing::PrintToString(lines);
        // ANC4 counts Alpha's February 3: 80 + 3 + 40 + 30.
        EXPECT_NE(all.find("**153**"), std::string::npos) << all;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.note), 1) << all;
        EXPECT_EQ(all.find(c.alpha), std::string::npos) << all;
        EXPECT_EQ(all.find("CS Gamma (F"), std::string::npos) << all;
        EXPECT_EQ(all.find("CS Gamma (f"), std::string::npos) << all;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernAntenatal, ACountThatTakesACellLeftBlankIsLeftOutOfTheRankingAndNamedBesideItWithItsCells) {
    // CSI Alpha's October form exported its ANC total cell blank (300 in
    // November and December), CSI Beta's November form its ANC1 cell (50
    // the other months): the quarter counts both as nothing. CSI Alpha's
    // total, the larger, takes its blank cell: it is not ranked, and named
    // after the ranking with its cell, once; CSI Beta's total takes none
    // and is ranked highest. The paragraph's note names both cells; the
    // figures stay as counted.
    const std::map<std::string, std::array<std::optional<double>, 3>> total = {
        {ALPHA, {std::nullopt, 300, 300}}, {BETA, {150, 150, 150}}};
    const std::map<std::string, std::array<std::optional<double>, 3>> first = {
        {ALPHA, {100, 100, 100}}, {BETA, {50, std::nullopt, 50}}};
    const std::string months[3] = {"202510", "202511", "202512"};
    for (int m = 0; m < 3; ++m) {
        const auto values = [&](const std::map<std::string, std::array<std::optional<double>, 3>>& of) {
            Values out;
            for (const auto& [facility, v] : of)
                if (v[m]) out.push_back({facility, *v[m]});
            return out;
        };
        Json doc = document("District Dunor", {row(ANC_TOT, values(total)), row(ANC1, values(first))}, months[m]);
        if (m == 0) doc["values_blank"] = {{{"facility", ALPHA}, {"element", ANC_TOT}, {"category", "default"}, {"value", ""}}};
        if (m == 1) doc["values_blank"] = {{{"facility", BETA}, {"element", ANC1}, {"category", "default"}, {"value", ""}}};
        put_doc(months[m], "District_Dunor", doc);
    }
    const Json quarter = document("District Dunor", {row(ANC_TOT, {{ALPHA, 600}, {BETA, 450}}),
                                                     row(ANC1, {{ALPHA, 300}, {BETA, 100}})});
    struct Case {
        const char* lang;
        std::string ranked, note;
    };
    const Case cases[] = {
        {"en",
         "A total of **1,050** pregnant women were received at ANC throughout P in the district; the highest number "
         "was received in **CSI Beta** (450). Not ranked, cells left blank, counted as nothing: CSI Alpha (Oct 2025: "
         "women received at ANC).",
         "_Cells left blank in the forms, counted as nothing: CSI Alpha (Oct 2025: women received at ANC), CSI Beta "
         "(Nov 2025: ANC1)._"},
        {"fr",
         "Au total, **" + nb("1_050") + "** femmes enceintes ont été reçues en CPN durant P dans le district ; le "
         "nombre le plus élevé a été enregistré à **CSI Beta** (450). Hors classement, cellules laissées vides, "
         "comptées comme nulles : CSI Alpha (octobre 2025 : femmes reçues en CPN).",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CSI Alpha (octobre 2025 : femmes "
         "reçues en CPN), CSI Beta (novembre 2025 : CPN1)._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        report::Figures f("District_Dunor", "2025Q4");
        report::Trend trend("District_Dunor", "2025Q4");
        const auto lines =
            report::prenatal_section(quarter, bands({{EXPECTED, 12000}}), 3, f, trend, std::nullopt, "P", "DUNOR");
        const auto ranking = std::find_if(lines.begin(), lines.end(),
                                          [&](const std::string& line) { return line.starts_with(c.ranked); });
        ASSERT_NE(ranking, lines.end()) << ::testing::PrintToString(lines);
        // CSI Alpha's cell is named once in the sentence: not beside the
        // total as well.
        EXPECT_EQ(ranking->find("CSI Alpha"), ranking->rfind("CSI Alpha")) << *ranking;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.note), 1) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernAntenatal, AFacilityThatSentNothingInThePeriodIsNamedBesideTheRankings) {
    // CMA Delta received women at ANC and tested them for syphilis in
    // February and sent nothing in March: the month's figures do not hold
    // it, and the highest attendance and the lowest testing coverage name
    // it among the facilities they leave out.
    put_doc("202602", "District_Dunor",
            document("District Dunor", {row(ANC1, {{ALPHA, 40}, {DELTA, 90}}), row(SYPH, {{ALPHA, 30}, {DELTA, 10}})},
                     "202602"));
    const Json month = document("District Dunor", {row(ANC1, {{ALPHA, 40}, {BETA, 20}}),
                                                   row(SYPH, {{ALPHA, 30}, {BETA, 19}})},
                                "202603");
    put_doc("202603", "District_Dunor", month);
    struct Case {
        const char* lang;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases{
        {"en",
         {"the highest number was received in **CSI Alpha** (40). Not ranked, as a figure to validate: CMA Delta.",
          "_Figure to validate: facilities that sent no ANC figure for most of the period, not ranked: CMA Delta (no "
          "form received for Mar 2026).",
          "CSI Alpha has the lowest syphilis testing coverage among all facilities (75%). Not ranked, as a figure to "
          "validate: CMA Delta.",
          "_Figure to validate: facilities that sent no syphilis test figure for most of the period, not ranked: CMA "
          "Delta (no form received for Mar 2026)."}},
        {"fr",
         {"le nombre le plus élevé a été enregistré à **CSI Alpha** (40). Hors classement, chiffre à valider : CMA "
          "Delta.",
          "_Chiffre à valider : formations qui n'ont envoyé aucun chiffre de CPN pour la plus grande partie de la "
          "période, non classées : CMA Delta (aucun formulaire reçu pour mars 2026).",
          "CSI Alpha présente la plus faible couverture en test de syphilis parmi toutes les formations (" +
              nb("75_%") + "). Hors classement, chiffre à valider : CMA Delta.",
          "_Chiffre à valider : formations qui n'ont envoyé aucun chiffre de test de syphilis pour la plus grande "
          "partie de la période, non classées : CMA Delta (aucun formulaire reçu pour mars 2026)."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        report::Figures f("District_Dunor", "202603");
        report::Trend trend("District_Dunor", "202603");
        const auto lines =
            report::prenatal_section(month, bands({{EXPECTED, 12000}}), 1, f, trend, std::nullopt, "P", "DUNOR");
        for (const std::string& said : c.said)
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(said) != std::string::npos; }))
                << said << "\n" << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernAntenatal, AFacilityThatSentTheWomenReceivedOnAnotherLineOnlyIsNamedBesideTheRanking) {
    // The women received are counted on the total line. In March CSI Beta
    // sent its ANC1 line but not the total it sent in February: its count
    // of the month is nothing, so it is named as a form without the line,
    // not left out unseen.
    put_doc("202602", "District_Dunor",
            document("District Dunor", {row(ANC_TOT, {{ALPHA, 90}, {BETA, 30}}), row(ANC1, {{ALPHA, 40}, {BETA, 20}})},
                     "202602"));
    const Json month = document("District Dunor",
                                {row(ANC_TOT, {{ALPHA, 100}, {GAMMA, 10}}), row(ANC1, {{ALPHA, 40}, {BETA, 20}, {GAMMA, 10}})},
                                "202603");
    put_doc("202603", "District_Dunor", month);
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"en",
         {"the highest number was received in **CSI Alpha** (100). Not ranked, as a figure to validate: CSI Beta.",
          "_Figure to validate: facilities that sent no ANC figure for most of the period, not ranked: CSI Beta "
          "(forms without the line for Mar 2026)."}},
        {"fr",
         {"le nombre le plus élevé a été enregistré à **CSI Alpha** (100). Hors classement, chiffre à valider : CSI "
          "Beta.",
          "_Chiffre à valider : formations qui n'ont envoyé aucun chiffre de CPN pour la plus grande partie de la "
          "période, non classées : CSI Beta (formulaires sans la ligne pour mars 2026)."}},
    };
    for (const auto& [lang, said] : cases) {
        SCOPED_TRACE(lang);
        i18n::set_lang(lang);
        report::Figures f("District_Dunor", "202603");
        report::Trend trend("District_Dunor", "202603");
        const auto lines =
            report::prenatal_section(month, bands({{EXPECTED, 12000}}), 1, f, trend, std::nullopt, "P", "DUNOR");
        for (const std::string& text : said)
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(text) != std::string::npos; }))
                << text << "\n" << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernAntenatal, AnAnc1Anc4ChartThatDrawsNothingGivesItsNumberBack) {
    const auto lines = run({row(ANC_TOT, {{ALPHA, 300}}), row(ANC1, {{ALPHA, 0}, {BETA, 0}}), row(ANC4, {{ALPHA, 0}})},
                           Json::object());
    // The attendance paragraph, then the note of the screening lines the
    // export holds no row of.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[2].starts_with("_The DHIS2 export of ")) << lines[2];
    EXPECT_EQ(figures, 0);
    EXPECT_FALSE(fs::exists(figure_dir("202601") / "fig01.png"));
}

namespace {

// The ANC4 paragraph and figures of the quarter with these first-quarter
// ANC4 coverages (percent of 2,500) from 2022 onwards, 2026 the last.
class HalvernAntenatalYears : public MaternalTree {
protected:
    // `targets`: the expected pregnancies of each year, 10,000 when not given.
    report::Lines run(const std::vector<double>& coverage, const std::vector<double>& targets = {}) {
        const int first = 2027 - static_cast<int>(coverage.size());
        for (std::size_t i = 0; i < coverage.size(); ++i) {
            const std::string period = std::to_string(first + static_cast<int>(i)) + "Q1";
            const double target = i < targets.size() ? targets[i] : 10000;
            put_doc(period, "District_Dunor",
                    document("District Dunor", {row(ANC4, {{ALPHA, coverage[i] * target / 400}})}, period));
            denominators(first + static_cast<int>(i), bands({{EXPECTED, target}}));
        }
        Json doc = document("District Dunor", {row(ANC1, {{ALPHA, 5000}}), row(ANC4, {{ALPHA, coverage.back() * 25}})},
                            "2026Q1");
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "202601");
        auto lines =
            report::prenatal_section(doc, bands({{EXPECTED, 10000}}), 3, f, trend, std::nullopt, "Q1 2026", "DUNOR");
        figures = f.n;
        return lines;
    }
    int figures = 0;
};

}  // namespace

TEST_F(HalvernAntenatalYears, DirectionOverTheYears) {
    struct Case {
        std::vector<double> coverage;
        std::string ending;  // of the ANC4 paragraph
        bool chart;
    };
    // Each case writes its years over the last one's: the two-year case first.
    const Case cases[] = {
        {{30, 40}, "four visits.", false},
        {{40, 35, 30},
         " The coverage of ANC4 has been steadily dropping in the district since Q1 2024 (40.0% → 30.0%).",
         true},
        {{40, 30, 35}, " Coverage has fallen against Q1 2024 (40.0% → 35.0%).", true},
        {{30, 35, 40}, " Coverage has improved against Q1 2024 (30.0% → 40.0%).", true},
        {{30, 40, 30}, "four visits.", true},
        // A rise, then a fall below the first year: no steady drop.
        {{30, 40, 25}, " Coverage has fallen against Q1 2024 (30.0% → 25.0%), after a high of 40.0% in Q1 2025.", true},
    };
    for (const Case& c : cases) {
        const auto lines = run(c.coverage);
        // The attendance paragraph, the ANC1/ANC4 figure, then this one.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_TRUE(lines[2].ends_with(c.ending)) << lines[2];
        // Last, the note of the screening lines the export holds no row of.
        EXPECT_TRUE(lines.back().starts_with("_The DHIS2 export of ")) << lines.back();
        if (c.chart) {
            ASSERT_EQ(lines.size(), 6u);
            EXPECT_EQ(figures_as_any_build(lines[3]),
                      "![Figure 2: Coverage of ANC4 — same period compared across years, Q1 2024 to Q1 2026]"
                      "(figures/District_Dunor_2026Q1/<n>/fig02.png)");
        } else {
            EXPECT_EQ(lines.size(), 5u);
        }
        EXPECT_EQ(figures, c.chart ? 2 : 1);
    }
}

TEST_F(HalvernAntenatalYears, AYearWhoseAnc4ItsOwnReportMarksIsMarkedInTheSeriesAndNoCourseIsRead) {
    // ANC4 falls every year (40% → 20%), but one year's document records
    // more ANC4 than ANC1 (its own report marks its ANC4): that year is
    // marked in the caption, and in the sentence where it is the first
    // year, and no course is read ("steadily dropping" before). With every
    // year sound, the course is read.
    struct Case {
        int doubtful_year;  // -1: none
        const char* lang;
        std::string ending, caption;
    };
    const Case cases[] = {
        {2024, "en", " The coverage went from 40.0% in Q1 2022 to 20.0% in Q1 2026; no trend is drawn from a figure to validate.",
         " \u2014 figure to validate: Q1 2024]"},
        {2022, "en",
         " The coverage went from 40.0% (figure to validate) in Q1 2022 to 20.0% in Q1 2026; no trend is drawn from a "
         "figure to validate.",
         " \u2014 figure to validate: Q1 2022]"},
        {2024, "fr",
         nb(" La couverture est passée de 40,0_% en T1 2022 à 20,0_% en T1 2026 ; aucune tendance n'est tirée d'un "
            "chiffre à valider."),
         " \u2014 chiffre à valider : T1 2024]"},
        {-1, "en", " The coverage of ANC4 has been steadily dropping in the district since Q1 2022 (40.0% → 20.0%).",
         "Q1 2022 to Q1 2026]"},
    };
    const double coverage[] = {40, 35, 30, 25, 20};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.doubtful_year));
        i18n::set_lang(c.lang);
        for (int y = 2022; y <= 2026; ++y) {
            const std::string period = std::to_string(y) + "Q1";
            const double anc4 = coverage[y - 2022] * 10000 / 400;
            std::vector<Json> rows = {row(ANC4, {{ALPHA, anc4}})};
            if (y == c.doubtful_year) rows.push_back(row(ANC1, {{ALPHA, anc4 / 2}}));
            put_doc(period, "District_Dunor", document("District Dunor", rows, period));
            denominators(y, bands({{EXPECTED, 10000}}));
        }
        const Json doc = document("District Dunor", {row(ANC1, {{ALPHA, 5000}}), row(ANC4, {{ALPHA, 500}})}, "2026Q1");
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "202601");
        const auto lines = report::prenatal_section(doc, bands({{EXPECTED, 10000}}), 3, f, trend, std::nullopt,
                                                    c.lang == std::string("en") ? "Q1 2026" : "T1 2026", "DUNOR");
        ASSERT_GE(lines.size(), 4u);
        EXPECT_TRUE(lines[2].ends_with(c.ending)) << lines[2];
        EXPECT_NE(lines[3].find(c.caption), std::string::npos) << lines[3];
    }
    i18n::set_lang("en");
}

TEST_F(HalvernAntenatalYears, TheFirstYearAgainstAFigureToValidateNamesItsCellsLeftBlankAndItsMonthsNotReceived) {
    // This quarter's ANC4 is to validate (more ANC4 than ANC1), so it is set
    // against Q1 2022's as it stands. Q1 2022 is held in its months: CSI
    // Beta's March form came with its ANC4 cell blank (it sent ANC1), and CS
    // Gamma sent no March form. Q1 2022's 40.0% counts both as nothing,
    // which is named beside it, as this period's total names its own
    // (before: "Against Q1 2022: 40.0% → 24.0% (figure to validate).").
    struct Case {
        const char* lang;
        std::string ending;
    };
    const Case cases[] = {
        {"en",
         " Against Q1 2022: 40.0% (no form received from CS Gamma (Mar 2022); cells left blank, counted as nothing: "
         "CSI Beta (Mar 2022: ANC4)) \u2192 24.0% (figure to validate)."},
        {"fr",
         nb(" Par rapport à T1 2022 : 40,0_% (aucun formulaire reçu de CS Gamma (mars 2022) ; cellules laissées vides, "
            "comptées comme nulles : CSI Beta (mars 2022 : CPN4)) \u2192 24,0_% (chiffre à valider).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        fs::remove_all(root());
        for (int m = 1; m <= 3; ++m) {
            const std::string month = "20220" + std::to_string(m), now = "20260" + std::to_string(m);
            if (m < 3) {
                put_doc(month, "District_Dunor",
                        document("District Dunor", {row(ANC1, {{ALPHA, 300}, {BETA, 150}, {GAMMA, 150}}),
                                                    row(ANC4, {{ALPHA, 200}, {BETA, 100}, {GAMMA, 100}})},
                                 month));
            } else {
                Json doc = document("District Dunor",
                                    {row(ANC1, {{ALPHA, 300}, {BETA, 150}}), row(ANC4, {{ALPHA, 200}})}, month);
                doc["values_blank"] = {{{"facility", BETA}, {"element", ANC4}, {"category", "default"}, {"value", ""}}};
                put_doc(month, "District_Dunor", doc);
            }
            put_doc(now, "District_Dunor",
                    document("District Dunor", {row(ANC4, {{ALPHA, 100}, {BETA, 50}, {GAMMA, 50}})}, now));
        }
        for (int y = 2023; y <= 2025; ++y) {
            const std::string period = std::to_string(y) + "Q1";
            put_doc(period, "District_Dunor", document("District Dunor", {row(ANC4, {{ALPHA, 800}})}, period));
        }
        for (int y = 2022; y <= 2026; ++y) denominators(y, bands({{EXPECTED, 10000}}));
        const Json doc = document("District Dunor",
                                  {row(ANC1, {{ALPHA, 250}}), row(ANC4, {{ALPHA, 300}, {BETA, 150}, {GAMMA, 150}})},
                                  "2026Q1");
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines = report::prenatal_section(doc, bands({{EXPECTED, 10000}}), 3, f, trend, std::nullopt,
                                                    c.lang == std::string("en") ? "Q1 2026" : "T1 2026", "DUNOR");
        std::string all;
        for (const std::string& line : lines) all += line + "\n";
        EXPECT_NE(all.find(c.ending), std::string::npos) << all;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernAntenatalYears, ACourseIsReadThroughNoYearWhoseTotalLacksAFacilityMonth) {
    // ANC4 falls every year (40% → 20%); in Q1 2024 CSI Beta sent its ANC4 in
    // January and February, not in March: the first and the last year lack
    // nothing, but Q1 2024's total counts Beta's March as nothing, so no
    // course is read through it ("steadily dropping" before).
    const char* const expected[] = {
        " The coverage went from 40.0% in Q1 2022 to 20.0% in Q1 2026; the total of Q1 2024 lacks facility-months, "
        "counted as nothing, so no course is read across the years.",
        " La couverture est passée de 40,0\u00A0% en T1 2022 à 20,0\u00A0% en T1 2026 ; il manque au total de T1 2024 "
        "des mois de formation, comptés comme nuls : aucune évolution n'est lue entre les années."};
    put_doc("202401", "District_Dunor", document("District Dunor", {row(ANC4, {{ALPHA, 200}, {BETA, 50}})}, "202401"));
    put_doc("202402", "District_Dunor", document("District Dunor", {row(ANC4, {{ALPHA, 200}, {BETA, 50}})}, "202402"));
    put_doc("202403", "District_Dunor", document("District Dunor", {row(ANC4, {{ALPHA, 250}})}, "202403"));
    for (int k = 0; k < 2; ++k) {
        i18n::set_lang(k == 0 ? "en" : "fr");
        const auto lines = run({40, 35, 30, 25, 20});
        ASSERT_GE(lines.size(), 3u);
        EXPECT_TRUE(lines[2].ends_with(expected[k])) << lines[2];
    }
    i18n::set_lang("en");
}

TEST_F(HalvernAntenatalYears, AMonthOfAYearWithNoDocumentIsAMonthNotReceivedNamedBesideTheYear) {
    // Each first quarter is held in its three months only, ANC4 falling
    // every year (40% → 20%). A month with no document of the district is
    // one no facility sent: Q1 2024 without February's document lacks it,
    // so no course is read through it; Q1 2022 with January's document only
    // is mostly missing, its figure marked in the sentence and the caption
    // ("steadily dropping" and "has improved" before, the absent months
    // read as nothing to miss).
    struct Case {
        const char* name;
        const char* lang;
        std::vector<std::string> absent;
        std::string ending, caption;
    };
    const Case cases[] = {
        {"every month held", "en", {},
         " The coverage of ANC4 has been steadily dropping in the district since Q1 2022 (40.0% → 20.0%).",
         "Q1 2022 to Q1 2026]"},
        {"a month of Q1 2024 without its document", "en", {"202402"},
         " The coverage went from 40.0% in Q1 2022 to 20.0% in Q1 2026; the total of Q1 2024 lacks facility-months, "
         "counted as nothing, so no course is read across the years.",
         "Q1 2022 to Q1 2026]"},
        {"a month of Q1 2024 without its document", "fr", {"202402"},
         nb(" La couverture est passée de 40,0_% en T1 2022 à 20,0_% en T1 2026 ; il manque au total de T1 2024 des "
            "mois de formation, comptés comme nuls : aucune évolution n'est lue entre les années."),
         "T1 2022 à T1 2026]"},
        {"two months of Q1 2022 without their document", "en", {"202202", "202203"},
         " The coverage went from 13.3% (no form received for Feb 2022, Mar 2022) (figure to validate) in Q1 2022 to "
         "20.0% in Q1 2026; no trend is drawn from a figure to validate.",
         " \u2014 figure to validate: Q1 2022]"},
        {"two months of Q1 2022 without their document", "fr", {"202202", "202203"},
         nb(" La couverture est passée de 13,3_% (aucun formulaire reçu pour février 2022, mars 2022) (chiffre à "
            "valider) en T1 2022 à 20,0_% en T1 2026 ; aucune tendance n'est tirée d'un chiffre à valider."),
         " \u2014 chiffre à valider : T1 2022]"},
    };
    const double coverage[] = {40, 35, 30, 25, 20};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.lang);
        i18n::set_lang(c.lang);
        fs::remove_all(root());
        for (int y = 2022; y <= 2026; ++y) {
            for (int m = 1; m <= 3; ++m) {
                const std::string month = std::to_string(y) + "0" + std::to_string(m);
                if (std::find(c.absent.begin(), c.absent.end(), month) != c.absent.end()) continue;
                put_doc(month, "District_Dunor",
                        document("District Dunor", {row(ANC4, {{ALPHA, coverage[y - 2022] * 25 / 3}})}, month));
            }
            denominators(y, bands({{EXPECTED, 10000}}));
        }
        const Json doc = document("District Dunor", {row(ANC1, {{ALPHA, 5000}}), row(ANC4, {{ALPHA, 500}})}, "2026Q1");
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines = report::prenatal_section(doc, bands({{EXPECTED, 10000}}), 3, f, trend, std::nullopt,
                                                    c.lang == std::string("en") ? "Q1 2026" : "T1 2026", "DUNOR");
        ASSERT_GE(lines.size(), 4u);
        EXPECT_TRUE(lines[2].ends_with(c.ending)) << lines[2];
        EXPECT_NE(lines[3].find(c.caption), std::string::npos) << lines[3];
    }
    i18n::set_lang("en");
}

TEST_F(HalvernAntenatalYears, AYearOnTheOtherFormsLineOnlyIsCountedOnThatLine) {
    // Q1 2023, 2025 and 2026 on the reproductive-health form's ANC4 line,
    // Q1 2024 on the malaria form's only: each year counts its facilities'
    // ANC4 on the form they sent it on, so Q1 2024 stands in the series.
    const std::string MAL = "VURU_1.9.Consultation Prénatale (CPN4)";
    const std::vector<std::pair<int, std::string>> years = {{2023, ANC4}, {2024, MAL}, {2025, ANC4}};
    for (const auto& [year, line] : years) {
        const std::string period = std::to_string(year) + "Q1";
        put_doc(period, "District_Dunor", document("District Dunor", {row(line, {{ALPHA, 1000}})}, period));
        denominators(year, bands({{EXPECTED, 10000}}));
    }
    denominators(2026, bands({{EXPECTED, 10000}}));
    put_doc("2026Q1", "District_Dunor", document("District Dunor", {row(ANC4, {{ALPHA, 750}})}, "2026Q1"));
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        const Json doc =
            document("District Dunor", {row(ANC1, {{ALPHA, 5000}}), row(ANC4, {{ALPHA, 750}})}, "2026Q1");
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "202601");
        const auto lines =
            report::prenatal_section(doc, bands({{EXPECTED, 10000}}), 3, f, trend, std::nullopt, "Q1 2026", "DUNOR");
        ASSERT_GE(lines.size(), 3u);
        EXPECT_TRUE(lines[2].ends_with(lang == "en" ? " Coverage has fallen against Q1 2023 (40.0% → 30.0%)."
                                                    : " La couverture a baissé par rapport à T1 2023 (40,0\u00a0% → 30,0\u00a0%)."))
            << lines[2];
        EXPECT_EQ(lines[2].find(lang == "en" ? "stands out" : "hors de la comparaison"), std::string::npos) << lines[2];
    }
}

TEST_F(HalvernAntenatalYears, ARiseThenAFallIsNoSteadyDropAndAJumpingTargetIsNamed) {
    // 66.9% of 4,115, 71.5% of 4,236, 79.5% of 4,356, then 53.0% of 7,038
    // expected pregnancies: the fall is the target's jump.
    struct Case {
        std::string lang, ending;
    };
    const Case cases[] = {
        {"en", " Coverage has fallen against Q1 2023 (66.9% → 53.0%), after a high of 79.5% in Q1 2025. The "
               "denominator jumps between Q1 2025 and Q1 2026: the reference population goes from 4,356 to 7,038 "
               "(+62%), which by itself lowers the coverage."},
        {"fr", nb(" La couverture a baissé par rapport à T1 2023 (66,9_% → 53,0_%), après un pic à 79,5_% en T1 2025. "
                  "Le dénominateur fait un saut entre T1 2025 et T1 2026 : la population de référence passe de 4_356 "
                  "à 7_038 (+62_%), ce qui à lui seul fait baisser la couverture.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines = run({66.9, 71.5, 79.5, 53.0}, {4115, 4236, 4356, 7038});
        ASSERT_GE(lines.size(), 3u);
        EXPECT_TRUE(lines[2].ends_with(c.ending)) << lines[2];
        EXPECT_EQ(lines[2].find(c.lang == "fr" ? "régulièrement" : "steadily"), std::string::npos);
    }
    i18n::set_lang("en");
    // Targets that grow by less than a tenth a year are not named.
    const auto lines = run({40, 35, 30, 25}, {10000, 10800, 11600, 12500});
    EXPECT_EQ(lines[2].find("denominator"), std::string::npos) << lines[2];
}

// ---- section 4: assisted deliveries

namespace {

class HalvernDeliveries : public MaternalTree {
protected:
    report::Lines run(const std::vector<Json>& rows) {
        report::Figures f("District_Dunor", "202601");
        report::Trend trend("District_Dunor", "202601");
        auto lines = report::deliveries_section(document("District Dunor", rows), Json::object(), 1, f, trend,
                                                std::nullopt, "P", "DUNOR");
        figures = f.n;
        return lines;
    }
    int figures = 0;
};

}  // namespace

TEST_F(HalvernDeliveries, NoDeliveriesGiveTheNoDataLine) {
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        const auto lines = run({row(DELIV, {{ALPHA, 0}}), row(MATD, {{ALPHA, 1}}), row(CIV, {{ALPHA, 10}})});
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], lang == "en" ? "_No delivery data reported in DHIS2 for this period._"
                                         : "_Aucune donnée d'accouchement rapportée dans DHIS2 pour cette période._");
        EXPECT_EQ(figures, 0);
    }
}

TEST_F(HalvernDeliveries, RankingOfTheFacilities) {
    const std::string head = "A total of **";
    struct Case {
        Json deliveries;
        std::string first_sentence;
    };
    const Case cases[] = {
        {row(DELIV, {{ALPHA, 120}}),
         "A total of **120** deliveries were conducted in the district during P, with the highest number done in **CSI "
         "Alpha** (120)."},
        {row(DELIV, {{ALPHA, 120}, {BETA, 80}}),
         "A total of **200** deliveries were conducted in the district during P, with the highest number done in **CSI "
         "Alpha** (120), followed by CSI Beta (80)."},
        // Facilities of one count are named together wherever they stand.
        {row(DELIV, {{ALPHA, 120}, {BETA, 80}, {GAMMA, 80}, {DELTA, 5}}),
         "A total of **285** deliveries were conducted in the district during P, with the highest number done in **CSI "
         "Alpha** (120), followed by CSI Beta and CS Gamma (80), and the lowest in CMA Delta (5)."},
        {row(DELIV, {{ALPHA, 120}, {BETA, 80}, {GAMMA, 80}}),
         "A total of **280** deliveries were conducted in the district during P, with the highest number done in **CSI "
         "Alpha** (120), followed by CSI Beta and CS Gamma (80)."},
        {row(DELIV, {{ALPHA, 120}, {BETA, 120}, {GAMMA, 80}, {DELTA, 5}}),
         "A total of **325** deliveries were conducted in the district during P, with the highest number done in **CSI "
         "Alpha** and **CSI Beta** (120), followed by CS Gamma (80), and the lowest in CMA Delta (5)."},
        {row(DELIV, {{ALPHA, 120}, {BETA, 80}, {GAMMA, 5}, {DELTA, 5}}),
         "A total of **210** deliveries were conducted in the district during P, with the highest number done in **CSI "
         "Alpha** (120), followed by CSI Beta (80), and the lowest in CS Gamma and CMA Delta (5)."},
        {row(DELIV, {{ALPHA, 0}, {BETA, 80}, {GAMMA, 60}}),
         "A total of **140** deliveries were conducted in the district during P, with the highest number done in **CSI "
         "Beta** (80), followed by CS Gamma (60), and the lowest in CSI Alpha (0)."},
    };
    for (const Case& c : cases) {
        const auto lines = run({c.deliveries});
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].substr(0, c.first_sentence.size()), c.first_sentence);
    }
}

TEST_F(HalvernDeliveries, AFacilityRankedWithAMonthMissingHasItNamed) {
    // CMA Delta and CSI Beta sent no delivery figure in March: the lowest
    // count of the quarter and the second lack it, which the sentence
    // names. CS Gamma sent January alone of the year: most of its quarter
    // is missing, so it is not ranked.
    put_doc("202601", "District_Dunor",
            document("District Dunor", {row(DELIV, {{ALPHA, 40}, {BETA, 30}, {GAMMA, 90}, {DELTA, 5}})}, "202601"));
    put_doc("202602", "District_Dunor",
            document("District Dunor", {row(DELIV, {{ALPHA, 40}, {BETA, 30}, {DELTA, 0}})}, "202602"));
    put_doc("202603", "District_Dunor", document("District Dunor", {row(DELIV, {{ALPHA, 40}})}, "202603"));
    const Json quarter = document("District Dunor", {row(DELIV, {{ALPHA, 120}, {BETA, 60}, {GAMMA, 90}, {DELTA, 5}})});
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines =
            report::deliveries_section(quarter, Json::object(), 3, f, trend, std::nullopt, "P", "DUNOR");
        ASSERT_FALSE(lines.empty());
        const std::string expected =
            lang == "en"
                ? "A total of **275** deliveries were conducted in the district during P, with the highest number "
                  "done in **CSI Alpha** (120), followed by CSI Beta (60; no form received for Mar 2026), and the lowest in "
                  "CMA Delta (5; no form received for Mar 2026). Not ranked, as a figure to validate: CS Gamma."
                : "Au total, **275** accouchements ont été réalisés dans le district durant P, le nombre le plus "
                  "élevé à **CSI Alpha** (120), suivi de CSI Beta (60 ; aucun formulaire reçu pour mars 2026), et le plus "
                  "faible à CMA Delta (5 ; aucun formulaire reçu pour mars 2026). Hors classement, chiffre à "
                  "valider : CS Gamma.";
        EXPECT_EQ(lines[0].substr(0, expected.size()), expected) << lines[0];
        EXPECT_EQ(holding(lines, lang == "en" ? "_Figure to validate: facilities that sent no delivery figure for "
                                                "most of the period, not ranked: CS Gamma (no form received for Feb 2026, "
                                                "Mar 2026)."
                                              : "_Chiffre à valider : formations qui n'ont envoyé aucun chiffre "
                                                "d'accouchement pour la plus grande partie de la période, non "
                                                "classées : CS Gamma (aucun formulaire reçu pour février 2026, mars 2026)."),
                  1u);
    }
}

TEST_F(HalvernDeliveries, TheChartsCaptionNamesEveryFacilityTheSentenceLeavesUnrankedAsAFigureToValidate) {
    // CS Gamma sent January alone (most of its quarter missing), CSI Beta
    // records more assisted deliveries than deliveries: the sentence leaves
    // both unranked as figures to validate, and the chart that draws their
    // deliveries names both, in its own order (it named neither).
    put_doc("202601", "District_Dunor",
            document("District Dunor", {row(DELIV, {{ALPHA, 40}, {BETA, 20}, {GAMMA, 90}, {DELTA, 5}})}, "202601"));
    put_doc("202602", "District_Dunor",
            document("District Dunor", {row(DELIV, {{ALPHA, 40}, {BETA, 20}, {DELTA, 0}})}, "202602"));
    put_doc("202603", "District_Dunor",
            document("District Dunor", {row(DELIV, {{ALPHA, 40}, {BETA, 20}, {DELTA, 3}})}, "202603"));
    const std::string assisted = "RMA2026_5.8.3_2.Nombre d'accouchements assistés en FOSA";
    const Json quarter = document(
        "District Dunor", {row(DELIV, {{ALPHA, 120}, {BETA, 60}, {GAMMA, 90}, {DELTA, 8}}),
                           row(assisted, {{ALPHA, 110}, {BETA, 70}, {GAMMA, 80}, {DELTA, 8}}),
                           row(CIV, {{ALPHA, 100}, {BETA, 40}, {GAMMA, 60}, {DELTA, 5}})});
    struct Case {
        const char* lang;
        std::string not_ranked, caption;
    };
    const Case cases[] = {
        {"en", " Not ranked, as figures to validate: CS Gamma, CSI Beta.",
         "![Figure 1: Number of deliveries and civil status registrations per health facility \u2014 figure to "
         "validate: CS Gamma, CSI Beta]("},
        {"fr", " Hors classement, chiffres à valider : CS Gamma, CSI Beta.",
         "![Figure 1: Nombre d'accouchements et de déclarations à l'état civil par formation sanitaire \u2014 "
         "chiffre à valider : CS Gamma, CSI Beta]("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines =
            report::deliveries_section(quarter, Json::object(), 3, f, trend, std::nullopt, "P", "DUNOR");
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find(c.not_ranked), std::string::npos) << lines[0];
        EXPECT_EQ(holding(lines, c.caption), 1u) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernDeliveries, TheMonthlyTrendCaptionMarksTheDeliveriesWhenTheirTotalIsToValidate) {
    // CSI Beta records more assisted deliveries than deliveries: the
    // deliveries are a figure to validate, and the chart of their months
    // carries the mark the total does (it carried none). Without the
    // excess neither is marked.
    const std::string assisted = "RMA2026_5.8.3_2.Nombre d'accouchements assist\u00E9s en FOSA";
    for (int m = 1; m <= 3; ++m)
        put_doc("20260" + std::to_string(m), "District_Dunor",
                document("District Dunor", {row(DELIV, {{ALPHA, 30.0 + m}, {BETA, 20}})}, "20260" + std::to_string(m)));
    struct Case {
        std::string lang;
        double assisted;  // at CSI Beta
        std::string total, caption;
    };
    const Case cases[] = {
        {"en", 70, "A total of **156** (figure to validate) deliveries",
         "Monthly trend of deliveries conducted in facility, P \u2014 figure to validate: deliveries]("},
        {"fr", 70, "Au total, **156** (chiffre \u00E0 valider) accouchements",
         "Tendance mensuelle des accouchements r\u00E9alis\u00E9s en formation, P \u2014 chiffre \u00E0 valider : "
         "accouchements]("},
        {"en", 50, "A total of **156** deliveries", "Monthly trend of deliveries conducted in facility, P]("},
        {"fr", 50, "Au total, **156** accouchements", "Tendance mensuelle des accouchements r\u00E9alis\u00E9s en formation, P]("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + " " + std::to_string(c.assisted));
        i18n::set_lang(c.lang);
        const Json quarter = document("District Dunor", {row(DELIV, {{ALPHA, 96}, {BETA, 60}}),
                                                         row(assisted, {{ALPHA, 90}, {BETA, c.assisted}})});
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines =
            report::deliveries_section(quarter, Json::object(), 3, f, trend, std::nullopt, "P", "DUNOR");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].substr(0, c.total.size()), c.total) << lines[0];
        EXPECT_EQ(holding(lines, c.caption), 1u) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernDeliveries, AFacilityClosedDuringThePeriodIsNotRankedAgainstThoseOpenAllOfIt) {
    // CS Gamma sent January and closed in February, as the district profile
    // says: its February and March are no months missing, but its total is
    // January's alone, so it is ranked against no three-month total and is
    // named with its closing month; CMA Delta, open, lacks March. Gamma's
    // three caesareans of January would be the most.
    put_doc("202601", "District_Dunor",
            document("District Dunor",
                     {row(DELIV, {{ALPHA, 40}, {BETA, 30}, {GAMMA, 3}, {DELTA, 5}}), row(CSEC, {{ALPHA, 1}, {BETA, 1}, {GAMMA, 3}})},
                     "202601"));
    put_doc("202602", "District_Dunor",
            document("District Dunor", {row(DELIV, {{ALPHA, 40}, {BETA, 30}, {DELTA, 0}}), row(CSEC, {{ALPHA, 0}, {BETA, 1}})},
                     "202602"));
    put_doc("202603", "District_Dunor",
            document("District Dunor", {row(DELIV, {{ALPHA, 40}, {BETA, 0}}), row(CSEC, {{ALPHA, 0}, {BETA, 0}})}, "202603"));
    const Json quarter = document("District Dunor", {row(DELIV, {{ALPHA, 120}, {BETA, 60}, {GAMMA, 3}, {DELTA, 5}}),
                                                     row(CSEC, {{ALPHA, 1}, {BETA, 2}, {GAMMA, 3}})});
    Json profile = Json::object();
    profile["facilities"] = {{GAMMA, {{"remark", "Closed since 2026-02"}}}};
    struct Case {
        const char* lang;
        std::string deliveries, caesareans;
    };
    const Case cases[] = {
        {"en",
         "A total of **188** deliveries were conducted in the district during P, with the highest number done in "
         "**CSI Alpha** (120), followed by CSI Beta (60), and the lowest in CMA Delta (5; no form received for Mar 2026). Not "
         "ranked, closed during the period: CS Gamma (closed since Feb 2026).",
         "caesareans), most performed in **CSI Beta**. Not ranked, closed during the period: CS Gamma (closed since "
         "Feb 2026)."},
        {"fr",
         "Au total, **188** accouchements ont \u00E9t\u00E9 r\u00E9alis\u00E9s dans le district durant P, le nombre le "
         "plus \u00E9lev\u00E9 \u00E0 **CSI Alpha** (120), suivi de CSI Beta (60), et le plus faible \u00E0 CMA Delta (5 ; "
         "aucun formulaire reçu pour mars 2026). Hors classement, ferm\u00E9e durant la p\u00E9riode : CS Gamma (ferm\u00E9e "
         "depuis f\u00E9vrier 2026).",
         "c\u00E9sariennes), la plupart r\u00E9alis\u00E9es \u00E0 **CSI Beta**. Hors classement, ferm\u00E9e durant la "
         "p\u00E9riode : CS Gamma (ferm\u00E9e depuis f\u00E9vrier 2026)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        trend.set_closures(report::closures_of(profile));
        const auto lines =
            report::deliveries_section(quarter, Json::object(), 3, f, trend, std::nullopt, "P", "DUNOR");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].substr(0, c.deliveries.size()), c.deliveries) << lines[0];
        EXPECT_EQ(holding(lines, "CS Gamma (no figure"), 0u);
        EXPECT_EQ(holding(lines, c.caesareans), 1u) << ::testing::PrintToString(lines);
    }
}

TEST_F(HalvernDeliveries, APerinatalRateOverBirthsWhoseFormLackedItsDeathLinesIsToValidateWithTheMonthsNamed) {
    // CSI Beta, which recorded stillbirths and early neonatal deaths in
    // January, sent its deliveries and live births in February and March
    // without either line: the quarter's rate counts its births of those
    // months and none of their deaths, so it is to validate, the
    // facility-months named. Sending the lines every month, it stands bare.
    struct Case {
        const char* what;
        bool beta_lines_later;
        std::string rate, named;
    };
    const Case cases[] = {
        {"lines missing in two months", false,
         "perinatal mortality of **27.1 per 1,000 births** (live births and stillbirths) (figure to validate).",
         "_Figure to validate: births counted in the perinatal mortality from months whose form held no stillbirth "
         "or early neonatal death figure, which the rate counts as none: CSI Beta (Feb 2026, Mar 2026)."},
        {"lines sent every month", true,
         "perinatal mortality of **40.4 per 1,000 births** (live births and stillbirths).", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* month : {"202601", "202602", "202603"}) {
            std::vector<Json> rows = {row(DELIV, {{ALPHA, 40}, {BETA, 60}}), row(LIVEB, {{ALPHA, 39}, {BETA, 58}}),
                                      row(STILLB, {{ALPHA, 1}}), row(NEOD, {{ALPHA, 1}})};
            if (std::string(month) == "202601" || c.beta_lines_later) {
                rows[2] = row(STILLB, {{ALPHA, 1}, {BETA, 1}});
                rows[3] = row(NEOD, {{ALPHA, 1}, {BETA, 1}});
            }
            put_doc(month, "District_Dunor", document("District Dunor", rows, month));
        }
        const double beta_deaths = c.beta_lines_later ? 3 : 1;
        const Json quarter = document("District Dunor", {row(DELIV, {{ALPHA, 120}, {BETA, 180}}),
                                                         row(LIVEB, {{ALPHA, 117}, {BETA, 174}}),
                                                         row(STILLB, {{ALPHA, 3}, {BETA, beta_deaths}}),
                                                         row(NEOD, {{ALPHA, 3}, {BETA, beta_deaths}})});
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines = report::deliveries_section(quarter, Json::object(), 3, f, trend, std::nullopt, "P", "DUNOR");
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find(c.rate), std::string::npos) << lines[0];
        EXPECT_EQ(holding(lines, "births counted in the perinatal mortality"), c.named.empty() ? 0u : 1u);
        if (!c.named.empty()) EXPECT_EQ(holding(lines, c.named), 1u);
    }
    // French.
    i18n::set_lang("fr");
    for (const char* month : {"202601", "202602", "202603"})
        put_doc(month, "District_Dunor",
                document("District Dunor",
                         {row(DELIV, {{ALPHA, 40}, {BETA, 60}}), row(LIVEB, {{ALPHA, 39}, {BETA, 58}}),
                          row(STILLB, std::string(month) == "202601" ? std::vector<std::pair<std::string, double>>{{ALPHA, 1}, {BETA, 1}}
                                                                      : std::vector<std::pair<std::string, double>>{{ALPHA, 1}}),
                          row(NEOD, {{ALPHA, 1}})},
                         month));
    report::Figures f("District_Dunor", "2026Q1");
    report::Trend trend("District_Dunor", "2026Q1");
    const Json quarter = document("District Dunor", {row(DELIV, {{ALPHA, 120}, {BETA, 180}}),
                                                     row(LIVEB, {{ALPHA, 117}, {BETA, 174}}),
                                                     row(STILLB, {{ALPHA, 3}, {BETA, 1}}), row(NEOD, {{ALPHA, 3}})});
    const auto lines = report::deliveries_section(quarter, Json::object(), 3, f, trend, std::nullopt, "P", "DUNOR");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("(naissances vivantes et mort-nés) (chiffre à valider)."), std::string::npos) << lines[0];
    EXPECT_EQ(holding(lines, "naissances comptées dans la mortalité périnatale de mois dont le formulaire ne portait "
                             "aucun chiffre de mort-nés ou de décès néonatals précoces, que le taux compte pour "
                             "aucun : CSI Beta (février 2026, mars 2026)."),
              1u);
}

TEST_F(HalvernDeliveries, TheWeakestRegistrationPracticeNamesTheMonthsItsFacilitySentNothing) {
    // CSI Beta sent no birth declaration in March: its rate of the quarter
    // counts that month as nothing, which the sentence names. CS Gamma sent
    // January alone: most of its quarter is missing, so it is not ranked,
    // though its rate would stand lowest.
    put_doc("202601", "District_Dunor",
            document("District Dunor", {row(CIV, {{ALPHA, 30}, {BETA, 10}, {GAMMA, 2}})}, "202601"));
    put_doc("202602", "District_Dunor", document("District Dunor", {row(CIV, {{ALPHA, 30}, {BETA, 10}})}, "202602"));
    put_doc("202603", "District_Dunor", document("District Dunor", {row(CIV, {{ALPHA, 30}})}, "202603"));
    const Json quarter = document("District Dunor", {row(LIVEB, {{ALPHA, 100}, {BETA, 30}, {GAMMA, 30}}),
                                                     row(CIV, {{ALPHA, 90}, {BETA, 20}, {GAMMA, 2}})});
    struct Case {
        std::string lang, weakest, note;
    };
    const Case cases[] = {
        {"en",
         "The weakest registration practice is at **CSI Beta** (66.7% of its live births declared; no form received for "
         "Mar 2026). Not ranked, as a figure to validate: CS Gamma.",
         "_Figure to validate: facilities that sent no birth-declaration figure for most of the period, not ranked: "
         "CS Gamma (no form received for Feb 2026, Mar 2026)."},
        {"fr",
         "La plus faible pratique d'enregistrement est à **CSI Beta** (" + nb("66,7_%") +
             " de ses naissances vivantes déclarées ; aucun formulaire reçu pour mars 2026). Hors classement, chiffre à "
             "valider : CS Gamma.",
         "_Chiffre à valider : formations qui n'ont envoyé aucun chiffre de déclarations de naissance pour la plus "
         "grande partie de la période, non classées : CS Gamma (aucun formulaire reçu pour février 2026, mars 2026)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines = report::civil_status_section(quarter, f, trend, "P");
        EXPECT_EQ(holding(lines, c.weakest), 1u) << ::testing::PrintToString(lines);
        EXPECT_EQ(holding(lines, c.note), 1u) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernDeliveries, FacilitiesOfOneRateShareTheWeakestRegistrationPractice) {
    // CSI Beta and CS Gamma each declared half their live births: both are
    // the weakest, not the first met.
    const Json quarter = document("District Dunor", {row(LIVEB, {{ALPHA, 100}, {BETA, 30}, {GAMMA, 60}}),
                                                     row(CIV, {{ALPHA, 90}, {BETA, 15}, {GAMMA, 30}})});
    const std::pair<std::string, std::string> cases[] = {
        {"en", "The weakest registration practice is at **CSI Beta** and **CS Gamma** (50.0% of their live births "
               "declared)."},
        {"fr", "La plus faible pratique d'enregistrement est à **CSI Beta** et **CS Gamma** (" + nb("50,0_%") +
                   " de leurs naissances vivantes déclarées)."},
    };
    for (const auto& [lang, weakest] : cases) {
        SCOPED_TRACE(lang);
        i18n::set_lang(lang);
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines = report::civil_status_section(quarter, f, trend, "P");
        EXPECT_EQ(holding(lines, weakest), 1u) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernDeliveries, TheFacilityOfMostCaesareansNamesTheMonthsItSentNothing) {
    // CSI Alpha sent no caesarean figure in March, its form coming with the
    // deliveries alone; CSI Beta sent January alone, most of its quarter
    // missing, so it is not the one named though its count is the larger.
    put_doc("202601", "District_Dunor", document("District Dunor", {row(CSEC, {{ALPHA, 4}, {BETA, 20}})}, "202601"));
    put_doc("202602", "District_Dunor", document("District Dunor", {row(CSEC, {{ALPHA, 6}})}, "202602"));
    put_doc("202603", "District_Dunor", document("District Dunor", {row(DELIV, {{ALPHA, 40}})}, "202603"));
    const Json quarter = document("District Dunor", {row(DELIV, {{ALPHA, 100}, {BETA, 100}}),
                                                     row(CSEC, {{ALPHA, 10}, {BETA, 20}})});
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines =
            report::deliveries_section(quarter, Json::object(), 3, f, trend, std::nullopt, "P", "DUNOR");
        const std::string expected = lang == "en" ? "caesareans), most performed in **CSI Alpha** (forms without the line for Mar 2026)."
                                                  : "césariennes), la plupart réalisées à **CSI Alpha** (formulaires sans "
                                                    "la ligne pour mars 2026).";
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(expected) != std::string::npos; }))
            << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernDeliveries, AFacilityThatSentNothingInThePeriodIsNamedBesideTheRanking) {
    // CS Gamma recorded deliveries and caesareans in February and sent
    // nothing in March: March's figures do not hold it, yet it is a
    // facility the rankings leave out, named with the month it lacks.
    put_doc("202602", "District_Dunor",
            document("District Dunor", {row(DELIV, {{ALPHA, 40}, {BETA, 30}, {GAMMA, 90}}),
                                        row(CSEC, {{ALPHA, 2}, {GAMMA, 9}})},
                     "202602"));
    const Json month = document("District Dunor", {row(DELIV, {{ALPHA, 40}, {BETA, 30}, {DELTA, 5}}),
                                                   row(CSEC, {{ALPHA, 3}, {BETA, 1}})},
                                "202603");
    put_doc("202603", "District_Dunor", month);
    struct Case {
        const char* lang;
        const char* ranking;
        const char* deliveries_note;
        const char* caesareans;
    };
    const std::vector<Case> cases{
        {"en",
         "A total of **75** deliveries were conducted in the district during P, with the highest number done in **CSI "
         "Alpha** (40), followed by CSI Beta (30), and the lowest in CMA Delta (5). Not ranked, as a figure to "
         "validate: CS Gamma.",
         "_Figure to validate: facilities that sent no delivery figure for most of the period, not ranked: CS Gamma "
         "(no form received for Mar 2026).",
         "caesareans), most performed in **CSI Alpha**. _Figure to validate: facilities that sent no caesarean figure "
         "for most of the period, not ranked: CS Gamma (no form received for Mar 2026)."},
        {"fr",
         "Au total, **75** accouchements ont été réalisés dans le district durant P, le nombre le plus élevé à **CSI "
         "Alpha** (40), suivi de CSI Beta (30), et le plus faible à CMA Delta (5). Hors classement, chiffre à "
         "valider : CS Gamma.",
         "_Chiffre à valider : formations qui n'ont envoyé aucun chiffre d'accouchement pour la plus grande partie de "
         "la période, non classées : CS Gamma (aucun formulaire reçu pour mars 2026).",
         "césariennes), la plupart réalisées à **CSI Alpha**. _Chiffre à valider : formations qui n'ont envoyé aucun "
         "chiffre de césarienne pour la plus grande partie de la période, non classées : CS Gamma (aucun formulaire reçu pour "
         "mars 2026)."},
    };
    for (const Case& c : cases) {
        i18n::set_lang(c.lang);
        report::Figures f("District_Dunor", "202603");
        report::Trend trend("District_Dunor", "202603");
        const auto lines = report::deliveries_section(month, Json::object(), 1, f, trend, std::nullopt, "P", "DUNOR");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].substr(0, std::string(c.ranking).size()), c.ranking) << lines[0];
        for (const char* said : {c.deliveries_note, c.caesareans})
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(said) != std::string::npos; }))
                << said << "\n" << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernDeliveries, AFacilityThatSentNothingInThePeriodIsNamedBesideTheWeakestRegistration) {
    // CS Gamma declared births in February and sent nothing in March: the
    // month's rates hold no rate of it, and the weakest practice names it
    // among those left out, with the month it lacks.
    put_doc("202602", "District_Dunor",
            document("District Dunor", {row(CIV, {{ALPHA, 30}, {BETA, 10}, {GAMMA, 2}})}, "202602"));
    const Json month = document("District Dunor", {row(LIVEB, {{ALPHA, 40}, {BETA, 20}}),
                                                   row(CIV, {{ALPHA, 30}, {BETA, 10}})},
                                "202603");
    put_doc("202603", "District_Dunor", month);
    struct Case {
        std::string lang, weakest, note;
    };
    const Case cases[] = {
        {"en",
         "The weakest registration practice is at **CSI Beta** (50.0% of its live births declared). Not ranked, as a "
         "figure to validate: CS Gamma.",
         "_Figure to validate: facilities that sent no birth-declaration figure for most of the period, not ranked: "
         "CS Gamma (no form received for Mar 2026)."},
        {"fr",
         "La plus faible pratique d'enregistrement est à **CSI Beta** (" + nb("50,0_%") +
             " de ses naissances vivantes déclarées). Hors classement, chiffre à valider : CS Gamma.",
         "_Chiffre à valider : formations qui n'ont envoyé aucun chiffre de déclarations de naissance pour la plus "
         "grande partie de la période, non classées : CS Gamma (aucun formulaire reçu pour mars 2026)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        report::Figures f("District_Dunor", "202603");
        report::Trend trend("District_Dunor", "202603");
        const auto lines = report::civil_status_section(month, f, trend, "P");
        EXPECT_EQ(holding(lines, c.weakest), 1u) << ::testing::PrintToString(lines);
        EXPECT_EQ(holding(lines, c.note), 1u) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernDeliveries, NoFacilityPerformsTheMostCaesareansWhenNoneIsLeftToRank) {
    // CSI Alpha, the one facility of the quarter's caesareans, sent them in
    // January alone, its later forms coming with the deliveries only: left
    // out as mostly missing, no facility is said to perform the most, and
    // the one left out is named with its months.
    put_doc("202601", "District_Dunor", document("District Dunor", {row(CSEC, {{ALPHA, 6}})}, "202601"));
    put_doc("202602", "District_Dunor", document("District Dunor", {row(DELIV, {{ALPHA, 40}})}, "202602"));
    put_doc("202603", "District_Dunor", document("District Dunor", {row(DELIV, {{ALPHA, 40}})}, "202603"));
    const Json quarter =
        document("District Dunor", {row(DELIV, {{ALPHA, 100}, {BETA, 100}}), row(CSEC, {{ALPHA, 6}})});
    const std::pair<std::string, std::string> cases[] = {
        {"en", "caesareans). _Figure to validate: facilities that sent no caesarean figure for most of the period, "
               "not ranked: CSI Alpha (forms without the line for Feb 2026, Mar 2026)."},
        {"fr", "césariennes). _Chiffre à valider : formations qui n'ont envoyé aucun chiffre de césarienne pour la "
               "plus grande partie de la période, non classées : CSI Alpha (formulaires sans la ligne pour février 2026, "
               "mars 2026)."},
    };
    for (const auto& [lang, said] : cases) {
        SCOPED_TRACE(lang);
        i18n::set_lang(lang);
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines = report::deliveries_section(quarter, Json::object(), 3, f, trend, std::nullopt, "P", "DUNOR");
        EXPECT_EQ(holding(lines, said), 1u) << ::testing::PrintToString(lines);
        EXPECT_EQ(holding(lines, lang == "en" ? "most performed in" : "la plupart réalisées"), 0u)
            << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernDeliveries, MaternalDeathsAndTheirPlace) {
    struct Case {
        std::vector<Json> rows;
        const char* en;
        const char* fr;
    };
    const Json deliv = row(DELIV, {{ALPHA, 150}, {BETA, 50}});
    const Case cases[] = {
        {{deliv, row(MATD, {{ALPHA, 0}, {BETA, 1}})},
         "**1** maternal death occurred (in CSI Beta), giving an in-facility maternal mortality ratio of **500 per "
         "100,000 live births** — every case must be audited.",
         "**1** décès maternel est survenu (à CSI Beta), soit un ratio de mortalité maternelle intra-hospitalier de "
         "**500 pour 100 000 naissances vivantes** — chaque cas doit être audité."},
        {{deliv, row(MATD, {{ALPHA, 2}})},
         "**2** maternal deaths occurred (in CSI Alpha), giving an in-facility maternal mortality ratio of **1,000 "
         "per 100,000 live births** — every case must be audited.",
         "**2** décès maternels sont survenus (à CSI Alpha), soit un ratio de mortalité maternelle intra-hospitalier "
         "de **1_000 pour 100 000 naissances vivantes** — chaque cas doit être audité."},
        {{deliv, row(MATD, {{ALPHA, 1}, {BETA, 1}}), row(LIVEB, {{ALPHA, 300}})},
         "**2** maternal deaths occurred (across facilities), giving an in-facility maternal mortality ratio of "
         "**667 per 100,000 live births** — every case must be audited.",
         "**2** décès maternels sont survenus (dans plusieurs formations), soit un ratio de mortalité maternelle "
         "intra-hospitalier de **667 pour 100 000 naissances vivantes** — chaque cas doit être audité."},
        // A recorded 0 is none recorded; a line no facility sent is not
        // known.
        {{deliv, row(MATD, {{ALPHA, 0}})},
         "No in-facility maternal death was recorded — to be confirmed against community death audits.",
         "Aucun décès maternel intra-hospitalier n'a été enregistré — à confirmer par les audits de décès "
         "communautaires."},
        {{deliv},
         "Maternal deaths are not known for P: no facility's export holds the line of maternal deaths recorded in "
         "the facility, which is missing, not zero.",
         "Les décès maternels ne sont pas connus pour P : aucun export de formation ne porte la ligne des décès "
         "maternels enregistrés dans la formation, qui manque (elle n'est pas nulle)."},
    };
    for (const Case& c : cases)
        for (const std::string lang : {"en", "fr"}) {
            i18n::set_lang(lang);
            const auto lines = run(c.rows);
            const std::string want = lang == "en" ? c.en : nb(c.fr);
            EXPECT_NE(lines[0].find(want), std::string::npos) << lines[0];
        }
}

TEST_F(HalvernDeliveries, StillbirthsAndEarlyNeonatalDeathsGiveThePerinatalRate) {
    // 22 stillbirths and 11 early neonatal deaths over 522 live births and
    // the 22 stillbirths: 60.7 per 1,000 births (11 of 522 alone would be
    // 21.1); without live births the deliveries are the births.
    struct Case {
        std::vector<Json> rows;
        const char* en;
        const char* fr;
    };
    const Json deliv = row(DELIV, {{ALPHA, 300}, {BETA, 233}});
    const Case cases[] = {
        {{deliv, row(LIVEB, {{ALPHA, 300}, {BETA, 222}}), row(STILLB, {{ALPHA, 15}, {BETA, 7}}),
          row(NEOD, {{ALPHA, 11}})},
         " The district recorded 22 stillbirths and 11 early neonatal deaths (first 24h), i.e. a perinatal mortality "
         "of **60.7 per 1,000 births** (live births and stillbirths).",
         " Le district a enregistré 22 mort-nés et 11 décès néonatals précoces (24 premières heures), soit une "
         "mortalité périnatale de **60,7 pour 1 000 naissances** (naissances vivantes et mort-nés)."},
        {{deliv, row(STILLB, {{ALPHA, 22}}), row(NEOD, {{ALPHA, 11}})},
         " The district recorded 22 stillbirths and 11 early neonatal deaths (first 24h), i.e. a perinatal mortality "
         "of **61.9 per 1,000 births** (live births and stillbirths).",
         " Le district a enregistré 22 mort-nés et 11 décès néonatals précoces (24 premières heures), soit une "
         "mortalité périnatale de **61,9 pour 1 000 naissances** (naissances vivantes et mort-nés)."},
    };
    for (const Case& c : cases)
        for (const std::string lang : {"en", "fr"}) {
            i18n::set_lang(lang);
            const auto lines = run(c.rows);
            EXPECT_TRUE(lines[0].ends_with(lang == "en" ? std::string(c.en) : nb(c.fr))) << lines[0];
        }
}

TEST_F(HalvernDeliveries, StillbirthsCaesareansAndRegistration) {
    const Json deliv = row(DELIV, {{ALPHA, 500}, {BETA, 500}});
    const Json liveb = row(LIVEB, {{ALPHA, 1000}});
    // The early neonatal deaths recorded as 0 count; a line no facility
    // sent is missing, and no rate is made of it.
    auto lines = run({deliv, liveb, row(STILLB, {{ALPHA, 4}}), row(NEOD, {{BETA, 0}})});
    EXPECT_TRUE(
        lines[0].ends_with(" The district recorded 4 stillbirths and 0 early neonatal deaths (first 24h), "
                           "i.e. a perinatal mortality of **4.0 per 1,000 births** (live births and stillbirths)."))
        << lines[0];
    lines = run({deliv, liveb, row(STILLB, {{ALPHA, 4}})});
    EXPECT_TRUE(lines[0].ends_with(" The district recorded 4 stillbirths; no facility's export holds the line of early "
                                   "neonatal deaths (first 24h), which is missing, not zero, so no perinatal mortality "
                                   "is given."))
        << lines[0];
    lines = run({deliv, liveb, row(MATD, {{ALPHA, 0}})});
    EXPECT_TRUE(lines[0].ends_with("community death audits.")) << lines[0];

    lines = run({deliv, liveb, row(CSEC, {{BETA, 40}, {ALPHA, 40}}), row(CIV, {{ALPHA, 796}})});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2],
              "The caesarean section rate of the district is **8.0%** (80 caesareans), most performed in **CSI Beta** "
              "and **CSI Alpha**. **80%** of live births were declared to the civil status registry — registration must be systematized "
              "at the maternity.");
    lines = run({deliv, liveb, row(CIV, {{ALPHA, 800}})});
    EXPECT_EQ(lines[2],
              "**80%** of live births were declared to the civil status registry, a good registration practice.");
    // Without a row of live births the share is counted against the
    // deliveries, which the sentence names.
    const struct {
        const char* lang;
        std::string said;
    } against_deliveries[] = {
        {"en",
         "**80%** of facility deliveries (counted in place of the live births, which no row holds) were declared to "
         "the civil status registry, a good registration practice."},
        {"fr",
         "**" + nb("80_%") +
             "** des accouchements en formation (comptés à la place des naissances vivantes, qu'aucune ligne ne "
             "porte) ont été déclarés à l'état civil, une bonne pratique d'enregistrement."},
    };
    for (const auto& c : against_deliveries) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        lines = run({deliv, row(CIV, {{ALPHA, 800}})});
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[2], c.said);
    }
    i18n::set_lang("en");
    // Declarations all zero: the chart stands, the sentence does not.
    lines = run({deliv, liveb, row(CIV, {{ALPHA, 0}})});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("![Figure 1: Number of deliveries and civil status registrations", 0), 0u);
}

// The district's share of births declared counts each facility's
// declarations: one that declared more births than it recorded makes the
// share a figure to validate, named under it, and no good practice.
TEST_F(HalvernDeliveries, RegistrationShareCountingDeclarationsAboveLiveBirths) {
    const Json deliv = row(DELIV, {{ALPHA, 500}, {BETA, 500}});
    const Json liveb = row(LIVEB, {{ALPHA, 900}, {BETA, 100}});
    struct Case {
        std::string what, lang;
        Json declared;
        std::vector<std::string> tail;  // the lines after the chart
    };
    const Case cases[] = {
        {"85% with Beta at 150 for 100", "en", row(CIV, {{ALPHA, 700}, {BETA, 150}}),
         {"**85%** (figure to validate) of live births were declared to the civil status registry.", "",
          "_Figure to validate: more birth declarations transmitted than live births recorded at CSI Beta (150 of "
          "100), which the figures count. Check the recording with the facilities before publication._"}},
        {"the same in French", "fr", row(CIV, {{ALPHA, 700}, {BETA, 150}}),
         {"**" + nb("85_%") + "** (chiffre à valider) des naissances vivantes ont été déclarées à l'état civil.", "",
          "_Chiffre à valider : plus de déclarations de naissance transmises que de naissances vivantes enregistrées à "
          "CSI Beta (150 sur 100), que les chiffres comptent. Vérifier l'enregistrement auprès des "
          "formations sanitaires avant publication._"}},
        {"a low share to validate calls for nothing", "en", row(CIV, {{ALPHA, 500}, {BETA, 101}}),
         {"**60%** (figure to validate) of live births were declared to the civil status registry.", "",
          "_Figure to validate: more birth declarations transmitted than live births recorded at CSI Beta (101 of "
          "100), which the figures count. Check the recording with the facilities before publication._"}},
        {"no facility above its births: a good practice", "en", row(CIV, {{ALPHA, 750}, {BETA, 100}}),
         {"**85%** of live births were declared to the civil status registry, a good registration practice."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        i18n::set_lang(c.lang);
        const auto lines = run({deliv, liveb, c.declared});
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(report::Lines(lines.begin() + 2, lines.end()), c.tail);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernDeliveries, FreshAndMaceratedStillbirthsAdd) {
    // The 2026 form records fresh and macerated stillbirths on two lines;
    // the older form's one total line stays one reading.
    const std::string fresh = "RMA2026_5.8.3_26.Nombre de Mort-nés enregistrés dans la formation sanitaire, frais";
    const std::string macerated =
        "RMA2026_5.8.3_27.Nombre de Mort-nés enregistrés dans la formation sanitaire, macérés";
    const std::string total = "RMA2024_5.8.3_19.Nombre de Mort-nés enregistrés dans la formation sanitaire (total)";
    const Json deliv = row(DELIV, {{ALPHA, 500}, {BETA, 500}, {GAMMA, 100}});
    const Json liveb = row(LIVEB, {{ALPHA, 1000}});
    // Gamma still fills the older total line (3) and the newer ones (1 + 1).
    const auto lines = run({deliv, liveb, row(fresh, {{ALPHA, 6}, {BETA, 5}, {GAMMA, 1}}),
                            row(macerated, {{ALPHA, 6}, {BETA, 5}, {GAMMA, 1}}), row(total, {{GAMMA, 3}}),
                            row(NEOD, {{ALPHA, 0}})});
    EXPECT_NE(lines[0].find(" The district recorded 25 stillbirths and 0 early neonatal deaths"), std::string::npos)
        << lines[0];
}

TEST_F(HalvernDeliveries, AFacilityRecordingMoreAssistedDeliveriesThanDeliveriesIsRankedOnNeither) {
    // Gamma records 11 assisted deliveries and 9 with AMTSL for 6 deliveries:
    // it is neither the highest nor the lowest, the ranking names it as left
    // out, and the note under the paragraph names it with its counts for
    // each pair.
    const std::string assisted = "RMA2026_5.8.3_2.Nombre d'accouchements assistés en FOSA";
    const std::string amtsl = "RMA2026_5.8.3_4.Nombre d'accouchements avec GATPA";
    const Json deliv = row(DELIV, {{ALPHA, 150}, {BETA, 50}, {GAMMA, 6}, {DELTA, 20}});
    struct Case {
        const char* lang;
        const char* lowest;
        const char* note;
    };
    const Case cases[] = {
        {"en", ", and the lowest in CMA Delta (20). Not ranked, as a figure to validate: CS Gamma.",
         "_Figure to validate: more assisted deliveries than deliveries conducted at CS Gamma (11 of 6), which the "
         "figures count; more deliveries with active management of the third stage than deliveries conducted at CS "
         "Gamma (9 of 6), which the figures count. Check the recording with the facilities before publication._"},
        {"fr", ", et le plus faible à CMA Delta (20). Hors classement, chiffre à valider : CS Gamma.",
         "_Chiffre à valider : plus d'accouchements assistés que d'accouchements réalisés à CS Gamma (11 sur 6), que "
         "les chiffres comptent ; plus d'accouchements avec GATPA que d'accouchements réalisés à CS Gamma (9 sur 6), "
         "que les chiffres comptent. Vérifier l'enregistrement auprès des formations sanitaires avant publication._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines =
            run({deliv, row(MATD, {{ALPHA, 0}}), row(assisted, {{ALPHA, 140}, {BETA, 50}, {GAMMA, 11}, {DELTA, 20}}),
                 row(amtsl, {{ALPHA, 100}, {GAMMA, 9}})});
        ASSERT_GE(lines.size(), 3u);
        EXPECT_NE(lines[0].find(c.lowest), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find("Gamma"), lines[0].rfind("Gamma")) << lines[0];
        EXPECT_EQ(lines[2], c.note);
    }
    i18n::set_lang("en");
    // Within its whole: ranked as any other.
    const auto lines = run({deliv, row(MATD, {{ALPHA, 0}}), row(assisted, {{GAMMA, 6}})});
    EXPECT_NE(lines[0].find(", and the lowest in CS Gamma (6)."), std::string::npos) << lines[0];
}

TEST_F(HalvernAntenatal, NoReadingFollowsAnAnc4CoverageToValidate) {
    // An ANC4 line holding a count no register holds, or a cell that held no
    // number: the coverage is a figure to validate, and neither the closing
    // clause nor the change against the previous period is read from it.
    struct Case {
        const char* what;
        double anc4;
        const char* cell;
    };
    const Case cases[] = {{"a count no register holds", 1e20, nullptr}, {"a cell that held no number", 700, "inf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json doc = document("District Dunor", {row(ANC1, {{ALPHA, 2000}}), row(ANC4, {{ALPHA, c.anc4}})});
        if (c.cell)
            doc["values_no_number"] = Json::array({{{"element", ANC4}, {"category", "default"}, {"facility", ALPHA},
                                                     {"data_period", "202601"}, {"value", c.cell}}});
        report::Figures f("District_Dunor", "202601");
        report::Trend trend("District_Dunor", "202601");
        const report::Lines lines = report::prenatal_section(
            doc, bands({{EXPECTED, 12000}}), 12, f, trend,
            document("District Dunor", {row(ANC4, {{ALPHA, 500}})}), "P", "DUNOR");
        std::string para;
        for (const std::string& line : lines)
            if (line.starts_with("Total ANC4 coverage")) para = line;
        ASSERT_FALSE(para.empty());
        EXPECT_NE(para.find("**, a figure to validate. ANC4 against the previous period: 500 → "), std::string::npos)
            << para;
        EXPECT_EQ(para.find("too late"), std::string::npos) << para;
        EXPECT_EQ(para.find("rose by"), std::string::npos) << para;
    }
}

TEST_F(HalvernDeliveries, AFacilityThatLeftItsDeliveriesBlankMakesTheDeliveriesToValidate) {
    // CMA Delta sent its caesareans (4) but left its deliveries blank, or
    // sent them as 0 (in the period, or in the month it did the caesareans):
    // the district's deliveries lack its own, so the count is to validate,
    // no facility is called highest or lowest over it without the mark,
    // and Delta is named as not ranked. With its deliveries sent, all
    // stands.
    i18n::set_lang("en");
    const auto first = [](const Json& quarter) {
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        return report::deliveries_section(quarter, Json::object(), 3, f, trend, std::nullopt, "P", "DUNOR");
    };
    struct Case {
        const char* what;
        Json quarter;
        std::vector<Json> months;  // none: the period's sums alone
        const char* total;
        const char* named;
    };
    const Case cases[] = {
        {"left blank",
         document("District Dunor", {row(DELIV, {{ALPHA, 60}, {BETA, 40}}), row(CSEC, {{ALPHA, 1}, {DELTA, 4}})}),
         {},
         "A total of **100** (figure to validate) deliveries were conducted",
         "CMA Delta (4 of no figure sent)"},
        {"sent as 0",
         document("District Dunor",
                  {row(DELIV, {{ALPHA, 60}, {BETA, 40}, {DELTA, 0}}), row(CSEC, {{ALPHA, 1}, {DELTA, 4}})}),
         {},
         "A total of **100** (figure to validate) deliveries were conducted",
         "CMA Delta (4 of 0)"},
        {"sent as 0 in the month of its caesareans",
         document("District Dunor",
                  {row(DELIV, {{ALPHA, 60}, {BETA, 40}, {DELTA, 20}}), row(CSEC, {{ALPHA, 1}, {DELTA, 4}})}, "2026Q1"),
         {document("District Dunor", {row(DELIV, {{ALPHA, 60}, {BETA, 40}, {DELTA, 20}}), row(CSEC, {{ALPHA, 1}, {DELTA, 0}})},
                   "202601"),
          document("District Dunor", {row(DELIV, {{ALPHA, 0}, {BETA, 0}, {DELTA, 0}}), row(CSEC, {{ALPHA, 0}, {DELTA, 4}})},
                   "202602")},
         "A total of **120** (figure to validate) deliveries were conducted",
         "CMA Delta (4 of 20; Feb 2026: 4 of 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json quarter = c.quarter;
        if (!c.months.empty()) {
            std::vector<std::pair<std::string, const Json*>> kept;
            for (std::size_t m = 0; m < c.months.size(); ++m)
                kept.emplace_back("20260" + std::to_string(m + 1), &c.months[m]);
            report::keep_months_past_whole(quarter, kept);
        }
        const auto lines = first(quarter);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines[0].starts_with(c.total)) << lines[0];
        EXPECT_NE(lines[0].find(". Not ranked, as a figure to validate: CMA Delta."), std::string::npos) << lines[0];
        EXPECT_EQ(holding(lines, c.named), 1u) << ::testing::PrintToString(lines);
    }
    const auto sent = first(document("District Dunor", {row(DELIV, {{ALPHA, 60}, {BETA, 40}, {DELTA, 20}}),
                                                        row(CSEC, {{ALPHA, 1}, {DELTA, 4}})}));
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent[0].starts_with("A total of **120** deliveries were conducted")) << sent[0];
    EXPECT_EQ(sent[0].find("validate"), std::string::npos) << sent[0];
    // Deliveries of 0 beside no caesarean at all: a month with no delivery,
    // not a whole left out.
    const auto none = first(document("District Dunor", {row(DELIV, {{ALPHA, 60}, {BETA, 40}, {DELTA, 0}}),
                                                        row(CSEC, {{ALPHA, 1}, {DELTA, 0}})}));
    ASSERT_FALSE(none.empty());
    EXPECT_TRUE(none[0].starts_with("A total of **100** deliveries were conducted")) << none[0];
    EXPECT_EQ(none[0].find("validate"), std::string::npos) << none[0];
}

// Q1 2024 lacks CSI Beta's February and March (it sent January only), Q1
// 2026 none: their coverages compare totals that lack different
// facility-months, so no course is read from them; the change is counted
// over the facilities that sent ANC4 in every month of both (CSI Alpha,
// 600 → 700), CSI Beta named. With every month of both sent, the course is
// read as it stands.
TEST_F(HalvernAntenatalYears, ACourseAcrossYearsOverTotalsLackingDifferentMonthsIsCountedLikeForLike) {
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, double>>>> years = {
        {"2024Q1", {{ALPHA, 600}, {BETA, 150}}}, {"2025Q1", {{ALPHA, 650}, {BETA, 225}}}};
    for (const bool beta_silent : {true, false}) {
        SCOPED_TRACE(beta_silent ? "Q1 2024 lacks two of Beta's months" : "every month sent");
        for (const auto& [period, values] : years) {
            put_doc(period, "District_Dunor", document("District Dunor", {row(ANC4, values)}, period));
            denominators(std::stoi(period.substr(0, 4)), bands({{EXPECTED, 10000}}));
        }
        denominators(2026, bands({{EXPECTED, 10000}}));
        for (int m = 1; m <= 3; ++m) {
            const std::string early = "20240" + std::to_string(m), now = "20260" + std::to_string(m);
            Values sent{{ALPHA, 200}};
            if (m == 1 || !beta_silent) sent.emplace_back(BETA, 50);
            put_doc(early, "District_Dunor", document("District Dunor", {row(ANC4, sent)}, early));
            put_doc(now, "District_Dunor", document("District Dunor", {row(ANC4, {{ALPHA, 700.0 / 3}, {BETA, 100}})}, now));
        }
        for (const std::string lang : {"en", "fr"}) {
            SCOPED_TRACE(lang);
            i18n::set_lang(lang);
            const Json doc = document("District Dunor", {row(ANC1, {{ALPHA, 5000}, {BETA, 1000}}), row(ANC4, {{ALPHA, 700}, {BETA, 300}})},
                                      "2026Q1");
            report::Figures f("District_Dunor", "2026Q1");
            report::Trend trend("District_Dunor", "2026Q1");
            const auto lines = report::prenatal_section(doc, bands({{EXPECTED, 10000}}), 3, f, trend, std::nullopt,
                                                        "Q1 2026", "DUNOR");
            std::string all;
            for (const std::string& line : lines) all += line + "\n";
            const bool fr = lang == "fr";
            const std::string like =
                fr ? " La couverture est passée de 30,0\u00a0% en T1 2024 à 40,0\u00a0% en T1 2026. Sur les formations qui "
                     "ont envoyé la CPN4 chaque mois des deux périodes, la fréquentation a augmenté de **16,7\u00a0%** par "
                     "rapport à T1 2024 (600 → 700) ; non comptées : CSI Beta (février 2024, mars 2024)."
                   : " The coverage went from 30.0% in Q1 2024 to 40.0% in Q1 2026. Over the facilities that sent ANC4 "
                     "in every month of both periods, attendance rose by **16.7%** against Q1 2024 (600 → 700); not "
                     "counted: CSI Beta (Feb 2024, Mar 2024).";
            EXPECT_EQ(all.find(like) != std::string::npos, beta_silent) << all;
            EXPECT_EQ(all.find(fr ? "La couverture s'est améliorée par rapport à T1 2024 (30,0\u00a0% → 40,0\u00a0%)."
                                  : "Coverage has improved against Q1 2024 (30.0% → 40.0%).") != std::string::npos,
                      !beta_silent)
                << all;
        }
    }
    i18n::set_lang("en");
}

// ---- cells left blank on the lines a section counts

namespace {

class HalvernBlankCells : public MaternalTree {};

}  // namespace

TEST_F(HalvernBlankCells, EachSectionNamesTheCellsOfItsCountedLinesLeftBlankInAMonthTheFacilitySent) {
    // Over Q1 2026 each facility records the same figures every month; one
    // cell is exported blank in February at one facility, which sent the
    // rest of its report: the section's figures count it as nothing, and
    // the section names it (after the ranking, which leaves out the
    // facility whose figure takes the cell).
    enum class Kind { mother, newborn, civil, causes, ncd };
    struct Case {
        const char* what;
        Kind kind;
        std::vector<std::pair<std::string, Values>> lines;  // each month's
        std::string blank_line, blank_facility;
        std::string en, fr;            // the note under the section
        std::string beside_en, beside_fr;  // what ends the ranking's sentence, if any
    };
    const std::string liveb_text_fr = "naissances vivantes";
    const Case cases[] = {
        {"the sixth-week visit, a share of the deliveries",
         Kind::mother,
         {{DELIV, {{ALPHA, 20}, {BETA, 10}}}, {PNC, {{ALPHA, 15}, {BETA, 8}}}, {W6, {{ALPHA, 10}, {BETA, 6}}}},
         W6,
         BETA,
         "_Cells left blank in the forms, counted as nothing: CSI Beta (Feb 2026: sixth-week visit)._",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CSI Beta (février 2026 : visite de "
         "la 6e semaine)._",
         "",
         ""},
        {"the vitamin A post partum",
         Kind::mother,
         {{DELIV, {{ALPHA, 20}, {BETA, 10}}}, {PNC, {{ALPHA, 15}, {BETA, 8}}}, {VITA, {{ALPHA, 18}, {BETA, 9}}}},
         VITA,
         ALPHA,
         "_Cells left blank in the forms, counted as nothing: CSI Alpha (Feb 2026: vitamin A post partum)._",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CSI Alpha (février 2026 : vitamine A "
         "post-partum)._",
         "",
         ""},
        {"the newborns seen within 48 hours, a share of the live births",
         Kind::newborn,
         {{LIVEB, {{ALPHA, 20}, {BETA, 10}}}, {NB48, {{ALPHA, 18}, {BETA, 9}}}},
         NB48,
         ALPHA,
         "_Cells left blank in the forms, counted as nothing: CSI Alpha (Feb 2026: newborns seen within 48 hours)._",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CSI Alpha (février 2026 : nouveau-nés "
         "vus dans les 48 heures)._",
         "",
         ""},
        {"the birth declarations of the facility ranked weakest",
         Kind::civil,
         {{LIVEB, {{ALPHA, 20}, {BETA, 10}}}, {CIV, {{ALPHA, 18}, {BETA, 6}}}},
         CIV,
         BETA,
         "_Cells left blank in the forms, counted as nothing: CSI Beta (Feb 2026: birth declarations)._",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CSI Beta (février 2026 : déclarations "
         "de naissance)._",
         ". Not ranked, cells left blank, counted as nothing: CSI Beta (Feb 2026: birth declarations).",
         ". Hors classement, cellules laissées vides, comptées comme nulles : CSI Beta (février 2026 : déclarations de "
         "naissance)."},
        {"the live births the declarations are a share of",
         Kind::civil,
         {{LIVEB, {{ALPHA, 20}, {BETA, 10}, {GAMMA, 10}}}, {CIV, {{ALPHA, 18}, {BETA, 6}, {GAMMA, 9}}}},
         LIVEB,
         GAMMA,
         "_Cells left blank in the forms, counted as nothing: CS Gamma (Feb 2026: live births)._",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CS Gamma (février 2026 : naissances "
         "vivantes)._",
         "",
         ""},
        {"a cause of consultation",
         Kind::causes,
         {{"RMA2026_5.1_1.Cons_Paludisme", {{ALPHA, 40}, {BETA, 30}}},
          {"RMA2026_5.1_2.Cons_Diarrhee", {{ALPHA, 20}, {BETA, 10}}}},
         "RMA2026_5.1_2.Cons_Diarrhee",
         BETA,
         "_Cells left blank in the forms, counted as nothing: CSI Beta (Feb 2026: Diarrhee)._",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CSI Beta (février 2026 : Diarrhee)._",
         "",
         ""},
        {"the diabetes consultations",
         Kind::ncd,
         {{"RMA2026_5.1_30.Cons_Diabete", {{ALPHA, 12}, {BETA, 5}}},
          {"RMA2026_5.10_2.Nouveaux cas de diabète de type 2", {{ALPHA, 2}, {BETA, 1}}}},
         "RMA2026_5.1_30.Cons_Diabete",
         ALPHA,
         "_Cells left blank in the forms, counted as nothing: CSI Alpha (Feb 2026: diabetes consultations)._",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CSI Alpha (février 2026 : "
         "consultations pour diabète)._",
         "",
         ""},
    };
    const std::string months[3] = {"202601", "202602", "202603"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, std::map<std::string, double>> sums;
        for (int m = 0; m < 3; ++m) {
            std::vector<Json> rows;
            for (const auto& [element, values] : c.lines) {
                Values sent;
                for (const auto& [facility, v] : values)
                    if (m != 1 || element != c.blank_line || facility != c.blank_facility) {
                        sent.push_back({facility, v});
                        sums[element][facility] += v;
                    }
                rows.push_back(row(element, sent));
            }
            Json doc = document("District Dunor", rows, months[m]);
            if (m == 1)
                doc["values_blank"] = {
                    {{"facility", c.blank_facility}, {"element", c.blank_line}, {"category", "default"}, {"value", ""}}};
            put_doc(months[m], "District_Dunor", doc);
        }
        std::vector<Json> quarter_rows;
        for (const auto& [element, values] : c.lines)
            quarter_rows.push_back(row(element, Values(sums[element].begin(), sums[element].end())));
        const Json quarter = document("District Dunor", quarter_rows, "2026Q1");
        for (const std::string lang : {"en", "fr"}) {
            SCOPED_TRACE(lang);
            i18n::set_lang(lang);
            report::Figures f("District_Dunor", "2026Q1");
            report::Trend trend("District_Dunor", "2026Q1");
            report::Lines lines;
            switch (c.kind) {
                case Kind::mother: lines = report::postnatal_mother_section(quarter, f, "P", &trend); break;
                case Kind::newborn: lines = report::postnatal_newborn_section(quarter, f, "P", &trend); break;
                case Kind::civil: lines = report::civil_status_section(quarter, f, trend, "P"); break;
                case Kind::causes:
                    lines = report::causes_section(quarter, "Cons", "consultations", f, "P", nullptr, &trend);
                    break;
                case Kind::ncd:
                    lines = report::ncd_section(quarter, bands({{EXPECTED, 1000}}), 3, f, trend, std::nullopt, "P",
                                                "DUNOR");
                    break;
            }
            EXPECT_EQ(std::count(lines.begin(), lines.end(), lang == "en" ? c.en : c.fr), 1)
                << ::testing::PrintToString(lines);
            const std::string& beside = lang == "en" ? c.beside_en : c.beside_fr;
            // The facility whose rate takes the cell is not the one called
            // weakest: the sentence ranks the others and names it after them
            // with its cell.
            if (!beside.empty())
                EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                        [&](const std::string& line) {
                                            return line.starts_with(lang == "en" ? "The weakest registration practice is at **CSI Alpha** ("
                                                                                 : "La plus faible pratique d'enregistrement est à **CSI Alpha** (") &&
                                                   line.ends_with(beside);
                                        }),
                          1)
                    << ::testing::PrintToString(lines);
        }
    }
    i18n::set_lang("en");
}

namespace {

const std::string TB_SCREEN = "RMA2026_5.6_2.Nombre de personnes chez qui on a recherché la TB";
const std::string TB_PRESUM = "RMA2026_5.6_3.Nombre de cas présumés de TB parmi les personnes examinées";
const std::string TB_LABTEST = "RMA2026_5.6_4.Nombre de cas présumés de TB testés au Laboratoire";
const std::string TB_TESTPOS = "RMA2026_5.6_5.Nombre de cas présumés de TB testés positifs";
const std::string TB_TREAT = "RMA2026_5.6_1.Nombre de patients TB mis sous traitement";
const std::string DIAB_CONS = "RMA2026_5.1_30.Cons_Diabete";
const std::string DIAB_NEW = "RMA2026_5.10_2.Nouveaux cas de diabète de type 2";

enum class Printing { deliveries, newborn, tb, ncd, civil };

// The section of `kind` over Q1 2026, each month's lines as given, but
// those of `silent` in the months it sent nothing in (`sent`: Jan, Feb,
// Mar).
report::Lines quarter_section(Printing kind, const std::vector<std::pair<std::string, Values>>& lines,
                              const std::string& silent, const std::array<bool, 3>& sent,
                              const std::function<void(const std::string&, const Json&)>& put) {
    const std::string months[3] = {"202601", "202602", "202603"};
    std::map<std::string, std::map<std::string, double>> sums;
    for (int m = 0; m < 3; ++m) {
        std::vector<Json> rows;
        for (const auto& [element, values] : lines) {
            Values kept;
            for (const auto& [facility, v] : values)
                if (facility != silent || sent[m]) {
                    kept.push_back({facility, v});
                    sums[element][facility] += v;
                }
            rows.push_back(row(element, kept));
        }
        put(months[m], document("District Dunor", rows, months[m]));
    }
    std::vector<Json> quarter_rows;
    for (const auto& [element, values] : lines)
        quarter_rows.push_back(row(element, Values(sums[element].begin(), sums[element].end())));
    const Json quarter = document("District Dunor", quarter_rows, "2026Q1");
    report::Figures f("District_Dunor", "2026Q1");
    report::Trend trend("District_Dunor", "2026Q1");
    switch (kind) {
        case Printing::deliveries:
            return report::deliveries_section(quarter, Json::object(), 3, f, trend, std::nullopt, "P", "DUNOR");
        case Printing::newborn: return report::postnatal_newborn_section(quarter, f, "P", &trend);
        case Printing::tb:
            return report::tb_section(quarter, bands({{"Population_Totale (les deux sexe)", 100000}}), 3, f, trend,
                                      std::nullopt, "P", "DUNOR");
        case Printing::ncd:
            return report::ncd_section(quarter, bands({{EXPECTED, 1000}}), 3, f, trend, std::nullopt, "P", "DUNOR");
        case Printing::civil: return report::civil_status_section(quarter, f, trend, "P");
    }
    return {};
}

}  // namespace

TEST_F(HalvernBlankCells, EachSectionNamesTheMonthsNoFormCameInUnderTheTotalsItPrints) {
    // Over Q1 2026 CSI Beta sends no form in February: every total the
    // section prints counts that month as nothing, and the section says so
    // under its paragraph, as the sections of counts all do.
    struct Case {
        const char* what;
        Printing kind;
        std::vector<std::pair<std::string, Values>> lines;
        std::string en, fr;
    };
    const Case cases[] = {
        {"the deliveries",
         Printing::deliveries,
         {{DELIV, {{ALPHA, 20}, {BETA, 10}}}},
         "_Months missing from the counts above, counted as nothing: deliveries: no form received from CSI Beta "
         "(Feb 2026)._",
         "_Mois manquants aux effectifs ci-dessus, comptés comme nuls : accouchements : aucun formulaire reçu de CSI "
         "Beta (février 2026)._"},
        {"the newborns' post-natal care",
         Printing::newborn,
         {{LIVEB, {{ALPHA, 20}, {BETA, 10}}}, {NB48, {{ALPHA, 18}, {BETA, 9}}}},
         "_Months missing from the counts above, counted as nothing: live births, newborns seen within 48 hours: no "
         "form received from CSI Beta (Feb 2026)._",
         "_Mois manquants aux effectifs ci-dessus, comptés comme nuls : naissances vivantes, nouveau-nés vus dans les "
         "48 heures : aucun formulaire reçu de CSI Beta (février 2026)._"},
        {"the TB cascade",
         Printing::tb,
         {{TB_SCREEN, {{ALPHA, 60}, {BETA, 30}}},
          {TB_PRESUM, {{ALPHA, 10}, {BETA, 5}}},
          {TB_LABTEST, {{ALPHA, 8}, {BETA, 4}}},
          {TB_TESTPOS, {{ALPHA, 3}, {BETA, 2}}},
          {TB_TREAT, {{ALPHA, 3}, {BETA, 2}}}},
         "_Months missing from the counts above, counted as nothing: persons screened for TB, presumptive TB cases, "
         "presumptive cases tested at the laboratory, presumptive cases tested positive, TB patients put on "
         "treatment: no form received from CSI Beta (Feb 2026)._",
         "_Mois manquants aux effectifs ci-dessus, comptés comme nuls : personnes chez qui la TB a été recherchée, cas "
         "présumés de TB, cas présumés testés au laboratoire, cas présumés testés positifs, patients TB mis sous "
         "traitement : aucun formulaire reçu de CSI Beta (février 2026)._"},
        {"the diabetes counts",
         Printing::ncd,
         {{DIAB_CONS, {{ALPHA, 12}, {BETA, 5}}}, {DIAB_NEW, {{ALPHA, 2}, {BETA, 1}}}},
         "_Months missing from the counts above, counted as nothing: diabetes consultations, new diabetes cases: no "
         "form received from CSI Beta (Feb 2026)._",
         "_Mois manquants aux effectifs ci-dessus, comptés comme nuls : consultations pour diabète, nouveaux cas de "
         "diabète : aucun formulaire reçu de CSI Beta (février 2026)._"},
        {"the declarations",
         Printing::civil,
         {{LIVEB, {{ALPHA, 20}, {BETA, 10}}}, {CIV, {{ALPHA, 18}, {BETA, 6}}}},
         "_Months missing from the counts above, counted as nothing: live births, birth declarations: no form "
         "received from CSI Beta (Feb 2026)._",
         "_Mois manquants aux effectifs ci-dessus, comptés comme nuls : naissances vivantes, déclarations de "
         "naissance : aucun formulaire reçu de CSI Beta (février 2026)._"},
    };
    const auto put = [&](const std::string& month, const Json& doc) { put_doc(month, "District_Dunor", doc); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string lang : {"en", "fr"}) {
            SCOPED_TRACE(lang);
            i18n::set_lang(lang);
            const report::Lines lines = quarter_section(c.kind, c.lines, BETA, {true, false, true}, put);
            EXPECT_EQ(std::count(lines.begin(), lines.end(), lang == "en" ? c.en : c.fr), 1)
                << ::testing::PrintToString(lines);
            // Half the facility-months are there: nothing is to validate.
            EXPECT_EQ(holding(lines, lang == "en" ? "figure to validate" : "chiffre à valider"), 0u)
                << ::testing::PrintToString(lines);
        }
    }
    i18n::set_lang("en");
}

TEST_F(HalvernBlankCells, ATotalMostOfWhoseFacilityMonthsNoFormCameInIsToValidate) {
    // CSI Alpha alone reports the lines and sends only January's form: two
    // of three facility-months are missing, so the total is marked and
    // nothing is judged from it.
    struct Case {
        const char* what;
        Printing kind;
        std::vector<std::pair<std::string, Values>> lines;
        std::string marked_en, marked_fr;  // the total, marked
        std::string judged;                // a reading no longer drawn ("" for none)
    };
    const Case cases[] = {
        {"the diabetes consultations",
         Printing::ncd,
         {{DIAB_CONS, {{ALPHA, 12}}}, {DIAB_NEW, {{ALPHA, 2}}}},
         "**12** (figure to validate) consultations for diabetes",
         "**12** (chiffre à valider) consultations pour diabète",
         ""},
        {"the TB patients put on treatment",
         Printing::tb,
         {{TB_SCREEN, {{ALPHA, 60}}}, {TB_PRESUM, {{ALPHA, 10}}}, {TB_LABTEST, {{ALPHA, 8}}},
          {TB_TESTPOS, {{ALPHA, 3}}}, {TB_TREAT, {{ALPHA, 3}}}},
         "**3** (figure to validate) patients were put on treatment",
         "**3** (chiffre à valider) patients ont été mis sous traitement",
         ""},
        {"the deliveries",
         Printing::deliveries,
         {{DELIV, {{ALPHA, 20}}}},
         "**20** (figure to validate) deliveries",
         "**20** (chiffre à valider) accouchements",
         ""},
    };
    const auto put = [&](const std::string& month, const Json& doc) { put_doc(month, "District_Dunor", doc); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string lang : {"en", "fr"}) {
            SCOPED_TRACE(lang);
            i18n::set_lang(lang);
            const report::Lines lines = quarter_section(c.kind, c.lines, ALPHA, {true, false, false}, put);
            EXPECT_EQ(holding(lines, lang == "en" ? c.marked_en : c.marked_fr), 1u) << ::testing::PrintToString(lines);
            EXPECT_EQ(holding(lines, lang == "en" ? "_Figure to validate: counts most of whose facility-months were "
                                                    "not received, from which nothing is judged: "
                                                  : "_Chiffre à valider : effectifs dont la plupart des mois de "
                                                    "formation n'ont pas été reçus, dont rien n'est jugé : "),
                      1u)
                << ::testing::PrintToString(lines);
        }
    }
    i18n::set_lang("en");
}

TEST_F(HalvernBlankCells, AKangarooShareCountingNewbornsOfFormsWithoutItsLineIsToValidate) {
    // CSI Beta's forms of February and March hold its low-birth-weight
    // newborns but no kangaroo-care figure: the share counts them as none,
    // so it is to validate, named with those months, and no action is
    // drawn from it.
    const std::string months[3] = {"202601", "202602", "202603"};
    for (int m = 0; m < 3; ++m) {
        std::vector<Json> rows{row(LIVEB, {{ALPHA, 40}, {BETA, 20}}), row(NB48, {{ALPHA, 36}, {BETA, 18}}),
                               row(LBW, {{ALPHA, 4}, {BETA, 6}})};
        rows.push_back(m == 0 ? row(KMC, {{ALPHA, 1}, {BETA, 3}}) : row(KMC, {{ALPHA, 1}}));
        put_doc(months[m], "District_Dunor", document("District Dunor", rows, months[m]));
    }
    const Json quarter = document("District Dunor",
                                  {row(LIVEB, {{ALPHA, 120}, {BETA, 60}}), row(NB48, {{ALPHA, 108}, {BETA, 54}}),
                                   row(LBW, {{ALPHA, 12}, {BETA, 18}}), row(KMC, {{ALPHA, 3}, {BETA, 3}})},
                                  "2026Q1");
    for (const std::string lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        i18n::set_lang(lang);
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const report::Lines lines = report::postnatal_newborn_section(quarter, f, "P", &trend);
        EXPECT_EQ(holding(lines, lang == "en" ? "**20%** (figure to validate) of low-birth-weight newborns benefited"
                                              : "**20\u00A0%** (chiffre à valider) des nouveau-nés de faible poids"),
                  1u)
            << ::testing::PrintToString(lines);
        EXPECT_EQ(holding(lines, lang == "en" ? "highlighting the need" : "soulignant la nécessité"), 0u);
        const std::string note =
            lang == "en" ? "_Figure to validate: low-birth-weight newborns counted in the kangaroo-care share from "
                           "months whose form held no kangaroo-care figure, which the share counts as none: CSI Beta "
                           "(Feb 2026, Mar 2026). "
                         : "_Chiffre à valider : nouveau-nés de faible poids comptés dans la part de la méthode "
                           "Kangourou de mois dont le formulaire ne portait aucun chiffre de méthode Kangourou, que "
                           "la part compte pour aucun : CSI Beta (février 2026, mars 2026). ";
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(note); }), 1)
            << ::testing::PrintToString(lines);
        // The action the share would draw is not drawn either.
        const auto kangaroo = [&](const report::Lines& recs) {
            return holding(recs, lang == "en" ? "Kangaroo Mother Care" : "méthode Kangourou");
        };
        EXPECT_EQ(kangaroo(report::recommendations(quarter, Json::object(), 3, {}, Json::object())), 1u);
        EXPECT_EQ(kangaroo(report::recommendations(quarter, Json::object(), 3, {}, Json::object(), &trend)), 0u);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernBlankCells, TheDeclarationsChartNamesTheFacilitiesTheWeakestSentenceLeavesUnranked) {
    // CS Gamma declared 27 births and saw 27 newborns within 48 hours but
    // sent its live births blank: no rate of its own, left unranked by the
    // sentence; the chart's caption names the same facilities as the
    // sentence (it named none).
    const Json month = document("District Dunor",
                                {row(LIVEB, {{ALPHA, 60}, {BETA, 30}}), row(NB48, {{ALPHA, 58}, {BETA, 29}, {GAMMA, 27}}),
                                 row(CIV, {{ALPHA, 54}, {BETA, 18}, {GAMMA, 27}})},
                                "202604");
    put_doc("202604", "District_Dunor", month);
    for (const std::string lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        i18n::set_lang(lang);
        report::Figures f("District_Dunor", "202604");
        report::Trend trend("District_Dunor", "202604");
        const auto lines = report::civil_status_section(month, f, trend, "P");
        EXPECT_EQ(holding(lines, lang == "en" ? "). Not ranked, as a figure to validate: CS Gamma."
                                              : "). Hors classement, chiffre à valider : CS Gamma."),
                  1u)
            << ::testing::PrintToString(lines);
        EXPECT_EQ(holding(lines, lang == "en" ? "per facility, P \u2014 figure to validate: CS Gamma]("
                                              : "par formation, P \u2014 chiffre à valider : CS Gamma]("),
                  1u)
            << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

// CSI Beta sent no form in February, CS Gamma's February form came without
// the ANC total: the total of women received counts both months as nothing
// and names them beside it, in the quarter as in the month, though neither
// facility is the one ranked highest (CSI Alpha, which lacks no month).
TEST_F(HalvernAntenatal, TheAncTotalNamesTheFacilityMonthsItLacksBesideItInEveryPeriod) {
    const auto month_rows = [](const std::string& month) {
        if (month == "202602")
            return std::vector<Json>{row(ANC_TOT, {{ALPHA, 100}}), row(ANC1, {{ALPHA, 30}, {GAMMA, 10}})};
        return std::vector<Json>{row(ANC_TOT, {{ALPHA, 100}, {BETA, 50}, {GAMMA, 40}}),
                                 row(ANC1, {{ALPHA, 30}, {BETA, 20}, {GAMMA, 10}})};
    };
    for (const std::string month : {"202601", "202602", "202603"})
        put_doc(month, "District_Dunor", document("District Dunor", month_rows(month), month));
    const Json quarter = document("District Dunor", {row(ANC_TOT, {{ALPHA, 300}, {BETA, 100}, {GAMMA, 80}}),
                                                     row(ANC1, {{ALPHA, 90}, {BETA, 40}, {GAMMA, 30}})});
    struct Case {
        std::string lang, period, total;
    };
    const Case cases[] = {
        {"en", "2026Q1",
         "A total of **480** (no form received from CSI Beta (Feb 2026); forms without the line from CS Gamma (Feb "
         "2026)) pregnant women were received at ANC throughout P in the district; the highest number was received "
         "in **CSI Alpha** (300)."},
        {"fr", "2026Q1",
         "Au total, **480** (aucun formulaire reçu de CSI Beta (février 2026) ; formulaires sans la ligne de CS Gamma "
         "(février 2026)) femmes enceintes ont été reçues en CPN durant P dans le district ; le nombre le plus élevé "
         "a été enregistré à **CSI Alpha** (300)."},
        {"en", "202602",
         "A total of **100** (no form received from CSI Beta (Feb 2026); forms without the line from CS Gamma (Feb "
         "2026)) pregnant women were received at ANC throughout P in the district; the highest number was received "
         "in **CSI Alpha** (100)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + " " + c.period);
        i18n::set_lang(c.lang);
        report::Figures f("District_Dunor", c.period);
        report::Trend trend("District_Dunor", c.period);
        const Json doc = c.period == "202602" ? document("District Dunor", month_rows("202602"), "202602") : quarter;
        const auto lines = report::prenatal_section(doc, bands({{EXPECTED, 12000}}), c.period == "202602" ? 1 : 3, f,
                                                    trend, std::nullopt, "P", "DUNOR");
        EXPECT_EQ(holding(lines, c.total), 1u) << text_of(lines);
    }
    i18n::set_lang("en");
}

// CS Gamma's March form left its syphilis-test cell blank: the quarter's
// testing share counts it as nothing and the note under the quality
// paragraph names the cell; in March alone Gamma has no share, and the
// lowest-coverage reading names it among the facilities it leaves out,
// with its month.
TEST_F(HalvernAntenatal, ASyphilisTestCellLeftBlankIsNamedUnderTheSharesAndBesideTheLowestFacility) {
    const auto month_doc = [](const std::string& month) {
        Json doc = document("District Dunor",
                            {row(ANC1, {{ALPHA, 40}, {BETA, 20}, {GAMMA, 30}}),
                             month == "202603" ? row(SYPH, {{ALPHA, 30}, {BETA, 10}})
                                               : row(SYPH, {{ALPHA, 30}, {BETA, 10}, {GAMMA, 25}})},
                            month);
        if (month == "202603")
            doc["values_blank"] = {{{"facility", GAMMA}, {"element", SYPH}, {"category", "default"}, {"value", ""}}};
        return doc;
    };
    for (const std::string month : {"202601", "202602", "202603"}) put_doc(month, "District_Dunor", month_doc(month));
    const std::string note = "_Cells left blank in the forms, counted as nothing: CS Gamma (Mar 2026: syphilis tests)._";
    i18n::set_lang("en");
    {
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const Json quarter = document("District Dunor", {row(ANC1, {{ALPHA, 120}, {BETA, 60}, {GAMMA, 90}}),
                                                         row(SYPH, {{ALPHA, 90}, {BETA, 30}, {GAMMA, 50}})});
        const auto lines =
            report::prenatal_section(quarter, bands({{EXPECTED, 12000}}), 3, f, trend, std::nullopt, "P", "DUNOR");
        EXPECT_EQ(holding(lines, note), 1u) << text_of(lines);
    }
    report::Figures f("District_Dunor", "202603");
    report::Trend trend("District_Dunor", "202603");
    const auto lines = report::prenatal_section(month_doc("202603"), bands({{EXPECTED, 12000}}), 1, f, trend,
                                                std::nullopt, "P", "DUNOR");
    EXPECT_EQ(holding(lines, note), 1u) << text_of(lines);
    EXPECT_EQ(holding(lines, "CSI Beta has the lowest syphilis testing coverage among all facilities (50%). Not "
                             "ranked, as a figure to validate: CS Gamma."),
              1u)
        << text_of(lines);
    EXPECT_EQ(holding(lines, "CS Gamma (cells left blank, counted as nothing, for Mar 2026)"), 1u) << text_of(lines);
}

// CS Gamma's March form left a cell of a ranked figure's line blank, its
// other months counted: over the quarter its share counts the cell as
// nothing and is the lowest of all, its count still the highest. A figure
// that takes a cell left blank is no figure to call lowest or highest: the
// sentence ranks the others and names CS Gamma after them, once, with its
// cell (not its month beside a figure as well).
TEST_F(HalvernAntenatal, AFigureThatTakesACellLeftBlankInAQuarterIsNotRankedButNamedWithItsCell) {
    enum class Kind { syphilis, civil, deliveries };
    struct Case {
        const char* what;
        Kind kind;
        std::vector<std::pair<std::string, Values>> lines;  // each month's, CS Gamma's part left blank in March
        std::string blank_line;
        std::string en, fr;
    };
    const Case cases[] = {
        {"the syphilis tests of the women received at ANC1",
         Kind::syphilis,
         {{ANC1, {{ALPHA, 40}, {BETA, 20}, {GAMMA, 30}}}, {SYPH, {{ALPHA, 30}, {BETA, 14}, {GAMMA, 25}}}},
         SYPH,
         "CSI Beta has the lowest syphilis testing coverage among all facilities (70%). Not ranked, cells left blank, "
         "counted as nothing: CS Gamma (Mar 2026: syphilis tests).",
         "CSI Beta présente la plus faible couverture en test de syphilis parmi toutes les formations (70\u00a0%). Hors "
         "classement, cellules laissées vides, comptées comme nulles : CS Gamma (mars 2026 : tests de syphilis)."},
        {"the birth declarations of the live births",
         Kind::civil,
         {{LIVEB, {{ALPHA, 20}, {BETA, 10}, {GAMMA, 12}}}, {CIV, {{ALPHA, 18}, {BETA, 7}, {GAMMA, 6}}}},
         CIV,
         "The weakest registration practice is at **CSI Beta** (70.0% of its live births declared). Not ranked, cells "
         "left blank, counted as nothing: CS Gamma (Mar 2026: birth declarations).",
         "La plus faible pratique d'enregistrement est à **CSI Beta** (70,0\u00a0% de ses naissances vivantes "
         "déclarées). Hors classement, cellules laissées vides, comptées comme nulles : CS Gamma (mars 2026 : "
         "déclarations de naissance)."},
        {"the deliveries",
         Kind::deliveries,
         {{DELIV, {{ALPHA, 10}, {BETA, 8}, {GAMMA, 30}}}, {ANC1, {{ALPHA, 5}, {BETA, 5}, {GAMMA, 5}}}},
         DELIV,
         "A total of **114** deliveries were conducted in the district during P, with the highest number done in "
         "**CSI Alpha** (30), followed by CSI Beta (24). Not ranked, cells left blank, counted as nothing: CS Gamma "
         "(Mar 2026: deliveries).",
         "Au total, **114** accouchements ont été réalisés dans le district durant P, le nombre le plus élevé à **CSI "
         "Alpha** (30), suivi de CSI Beta (24). Hors classement, cellules laissées vides, comptées comme nulles : CS "
         "Gamma (mars 2026 : accouchements)."},
        {"the caesareans",
         Kind::deliveries,
         {{DELIV, {{ALPHA, 10}, {BETA, 8}, {GAMMA, 30}}}, {CSEC, {{ALPHA, 2}, {BETA, 1}, {GAMMA, 6}}}},
         CSEC,
         "caesareans), most performed in **CSI Alpha**. Not ranked, cells left blank, counted as nothing: CS Gamma "
         "(Mar 2026: caesareans).",
         "césariennes), la plupart réalisées à **CSI Alpha**. Hors classement, cellules laissées vides, comptées "
         "comme nulles : CS Gamma (mars 2026 : césariennes)."},
    };
    const std::string months[] = {"202601", "202602", "202603"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, std::map<std::string, double>> sums;
        for (const std::string& month : months) {
            std::vector<Json> rows;
            for (const auto& [element, values] : c.lines) {
                Values sent;
                for (const auto& [facility, v] : values)
                    if (!(month == "202603" && element == c.blank_line && facility == GAMMA)) {
                        sent.push_back({facility, v});
                        sums[element][facility] += v;
                    }
                rows.push_back(row(element, sent));
            }
            Json doc = document("District Dunor", rows, month);
            if (month == "202603")
                doc["values_blank"] = {
                    {{"facility", GAMMA}, {"element", c.blank_line}, {"category", "default"}, {"value", ""}}};
            put_doc(month, "District_Dunor", doc);
        }
        std::vector<Json> quarter_rows;
        for (const auto& [element, values] : c.lines)
            quarter_rows.push_back(row(element, Values(sums[element].begin(), sums[element].end())));
        const Json quarter = document("District Dunor", quarter_rows, "2026Q1");
        for (const std::string lang : {"en", "fr"}) {
            SCOPED_TRACE(lang);
            i18n::set_lang(lang);
            report::Figures f("District_Dunor", "2026Q1");
            report::Trend trend("District_Dunor", "2026Q1");
            const auto lines =
                c.kind == Kind::civil ? report::civil_status_section(quarter, f, trend, "P")
                : c.kind == Kind::syphilis
                    ? report::prenatal_section(quarter, bands({{EXPECTED, 12000}}), 3, f, trend, std::nullopt, "P",
                                               "DUNOR")
                    : report::deliveries_section(quarter, bands({{EXPECTED, 12000}}), 3, f, trend, std::nullopt, "P",
                                                 "DUNOR");
            // The ranking's sentence (or its end), in one line.
            const std::string& sentence = lang == "en" ? c.en : c.fr;
            EXPECT_EQ(holding(lines, sentence), 1u) << text_of(lines);
            EXPECT_EQ(holding(lines, lang == "en" ? "CS Gamma (cells left blank" : "CS Gamma (cellules laissées vides"),
                      0u)
                << text_of(lines);
        }
    }
    i18n::set_lang("en");
}

// More births declared than live births at CSI Beta: the declarations are
// the part past its whole and the live births the whole it passes, so both
// counts carry the mark the rate does, as the regional table marks the
// district's declarations.
TEST_F(HalvernAntenatal, TheDeclarationsPastTheirLiveBirthsAndTheLiveBirthsAreMarkedBesideTheRate) {
    i18n::set_lang("en");
    report::Figures f("District_Dunor", "202601");
    report::Trend trend("District_Dunor", "202601");
    const auto past = report::civil_status_section(
        document("District Dunor", {row(LIVEB, {{ALPHA, 100}, {BETA, 10}}), row(CIV, {{ALPHA, 60}, {BETA, 20}}),
                                    row(CIVD, {{ALPHA, 2}})}),
        f, trend, "P");
    EXPECT_EQ(holding(past, "**72.7%** (figure to validate) of the 110 (figure to validate) facility live births were "
                            "declared to the civil status registry (80 (figure to validate) declarations)"),
              1u)
        << text_of(past);
    const auto within = report::civil_status_section(
        document("District Dunor", {row(LIVEB, {{ALPHA, 100}, {BETA, 30}}), row(CIV, {{ALPHA, 60}, {BETA, 20}}),
                                    row(CIVD, {{ALPHA, 2}})}),
        f, trend, "P");
    EXPECT_EQ(holding(within, "of the 130 facility live births were declared to the civil status registry (80 "
                              "declarations)"),
              1u)
        << text_of(within);
}

TEST_F(HalvernDeliveries, TheCellsLeftBlankOfTheStillbirthsAndEarlyNeonatalDeathsAreNamedUnderTheirSentence) {
    // CSI Beta left its total stillbirths cell blank in February, CS Gamma
    // (on the fresh and macerated lines) its fresh one, CSI Alpha its early
    // neonatal deaths in March and its ANC1, a line section 4 does not
    // print. The note under the section names the cells of the counts its
    // sentence prints: none where no death is recorded (no sentence), and
    // no early neonatal death cell where no facility sent that line (the
    // sentence prints the stillbirths alone).
    const std::string fresh = "RMA2026_5.8.3_26.Nombre de Mort-nés enregistrés dans la formation sanitaire, frais";
    const std::string macerated =
        "RMA2026_5.8.3_27.Nombre de Mort-nés enregistrés dans la formation sanitaire, macérés";
    const std::string total = "RMA2024_5.8.3_19.Nombre de Mort-nés enregistrés dans la formation sanitaire (total)";
    const std::string neod = "RMA2026_5.8.3_20.Nombre de Décès Néonataux survenus au cours des 24 premières heures";
    const auto blank = [](const std::string& facility, const std::string& element) {
        return Json{{"facility", facility}, {"element", element}, {"category", "default"}, {"value", ""}};
    };
    // `deaths`: each facility-month's stillbirths and early neonatal deaths;
    // `neod_sent`: whether the period's forms hold that line.
    const auto months = [&](double deaths, bool neod_sent) {
        put_doc("202512", "District_Dunor",
                document("District Dunor", {row(DELIV, {{ALPHA, 40}}), row(neod, {{ALPHA, 1}})}, "202512"));
        for (const std::string m : {"202601", "202602", "202603"}) {
            const bool feb = m == "202602", mar = m == "202603";
            std::vector<Json> rows = {row(DELIV, {{ALPHA, 40}, {BETA, 30}, {GAMMA, 20}}),
                                      row(LIVEB, {{ALPHA, 40}, {BETA, 30}, {GAMMA, 20}}),
                                      row(ANC1, mar ? Values{} : Values{{ALPHA, 25}}),
                                      row(total, feb ? Values{{ALPHA, deaths}}
                                                     : Values{{ALPHA, deaths}, {BETA, deaths}}),
                                      row(fresh, feb ? Values{} : Values{{GAMMA, deaths}}),
                                      row(macerated, {{GAMMA, 0}})};
            if (neod_sent)
                rows.push_back(row(neod, mar ? Values{{BETA, deaths}} : Values{{ALPHA, deaths}, {BETA, deaths}}));
            Json doc = document("District Dunor", rows, m);
            if (feb) doc["values_blank"] = {blank(BETA, total), blank(GAMMA, fresh)};
            if (mar) doc["values_blank"] = {blank(ALPHA, neod), blank(ALPHA, ANC1)};
            put_doc(m, "District_Dunor", doc);
        }
        std::vector<Json> quarter = {row(DELIV, {{ALPHA, 120}, {BETA, 90}, {GAMMA, 60}}),
                                     row(LIVEB, {{ALPHA, 120}, {BETA, 90}, {GAMMA, 60}}), row(ANC1, {{ALPHA, 50}}),
                                     row(total, {{ALPHA, 3 * deaths}, {BETA, 2 * deaths}}),
                                     row(fresh, {{GAMMA, 2 * deaths}}), row(macerated, {{GAMMA, 0}})};
        if (neod_sent) quarter.push_back(row(neod, {{ALPHA, 2 * deaths}, {BETA, 3 * deaths}}));
        return document("District Dunor", quarter);
    };
    struct Case {
        std::string lang;
        double deaths;
        bool neod_sent;
        std::string note;  // empty: no note of cells left blank
    };
    const Case cases[] = {
        {"en", 1, true,
         "_Cells left blank in the forms, counted as nothing: CS Gamma (Feb 2026: Fresh stillbirths in the facility), "
         "CSI Alpha (Mar 2026: Neonatal deaths in the first 24 hours), CSI Beta (Feb 2026: Stillbirths in the facility "
         "(total))._"},
        {"fr", 1, true,
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CS Gamma (février 2026 : Nombre de "
         "Mort-nés enregistrés dans la formation sanitaire, frais), CSI Alpha (mars 2026 : Nombre de Décès Néonataux "
         "survenus au cours des 24 premières heures), CSI Beta (février 2026 : Nombre de Mort-nés enregistrés dans la "
         "formation sanitaire (total))._"},
        {"en", 1, false,
         "_Cells left blank in the forms, counted as nothing: CS Gamma (Feb 2026: Fresh stillbirths in the facility), "
         "CSI Beta (Feb 2026: Stillbirths in the facility (total))._"},
        {"fr", 1, false,
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CS Gamma (février 2026 : Nombre de "
         "Mort-nés enregistrés dans la formation sanitaire, frais), CSI Beta (février 2026 : Nombre de Mort-nés "
         "enregistrés dans la formation sanitaire (total))._"},
        {"en", 0, true, ""},
        {"fr", 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + (c.deaths == 0 ? ", no death" : c.neod_sent ? ", both lines" : ", stillbirths alone"));
        const Json quarter = months(c.deaths, c.neod_sent);
        i18n::set_lang(c.lang);
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines = report::deliveries_section(quarter, Json::object(), 3, f, trend, std::nullopt, "P", "DUNOR");
        const std::string head = c.lang == "en" ? "_Cells left blank in the forms" : "_Cellules laissées vides";
        EXPECT_EQ(holding(lines, head), c.note.empty() ? 0u : 1u) << text_of(lines);
        if (!c.note.empty()) EXPECT_EQ(holding(lines, c.note), 1u) << text_of(lines);
        EXPECT_EQ(holding(lines, c.lang == "en" ? "The district recorded" : "Le district a enregistré"),
                  c.deaths == 0 ? 0u : 1u)
            << text_of(lines);
    }
    i18n::set_lang("en");
}

// CSI Beta's March form came with its women received at ANC1 but without
// its syphilis tests: the share counts those women over no test, so it is
// to validate, judged by no target, and the month is named under the
// shares. A cell of the line left blank is named with the cells left blank
// instead, and a form not received takes neither its women nor its tests.
TEST_F(HalvernAntenatal, AScreeningShareOverWomenOfAFormWithoutItsLineIsToValidateAndNamed) {
    enum class March { without_line, cell_blank, not_received };
    struct Case {
        const char* what;
        const char* lang;
        March march;
        std::string share;  // a text of the share's sentence
        std::string note;   // the note naming the month, empty for none
    };
    const Case cases[] = {
        {"form without the line", "en", March::without_line, "Syphilis testing covered **67.4%** (figure to validate)",
         "_Figure to validate: women received at ANC counted in the shares above from months whose form held no figure "
         "of the share's line, which the share counts as none: syphilis tests: CSI Beta (Mar 2026)."},
        {"form without the line, in French", "fr", March::without_line,
         nb("Le test de syphilis a couvert **67,4_%** (chiffre à valider)"),
         "_Chiffre à valider : femmes reçues en CPN comptées dans les parts ci-dessus de mois dont le formulaire ne "
         "portait aucun chiffre de la ligne de la part, que la part compte pour aucun : tests de syphilis : CSI Beta "
         "(mars 2026)."},
        {"cell left blank", "en", March::cell_blank, "Syphilis testing covered **67.4%** of the pregnant women received at ANC1 — screening", ""},
        {"form not received", "en", March::not_received, "Syphilis testing covered **75.8%** of the pregnant women received at ANC1 — screening", ""},
    };
    for (const Case& c : cases) {
        i18n::set_lang(c.lang);
        for (const std::string month : {"202601", "202602", "202603"}) {
            const bool march = month == "202603";
            std::vector<Json> rows;
            if (march && c.march == March::not_received) {
                rows = {row(ANC1, {{ALPHA, 30}}), row(SYPH, {{ALPHA, 21}})};
            } else {
                rows = {row(ANC1, {{ALPHA, 30}, {BETA, 15}})};
                rows.push_back(march && c.march != March::cell_blank ? row(SYPH, {{ALPHA, 21}})
                                                                     : row(SYPH, {{ALPHA, 21}, {BETA, 14}}));
            }
            Json doc = document("District Dunor", rows, month);
            if (march && c.march == March::cell_blank) {
                doc["indicators"] = Json::array({row(ANC1, {{ALPHA, 30}, {BETA, 15}}), row(SYPH, {{ALPHA, 21}})});
                doc["values_blank"] = {{{"facility", BETA}, {"element", SYPH}, {"category", "default"}, {"value", ""}}};
            }
            put_doc(month, "District_Dunor", doc);
        }
        const bool beta_march = c.march != March::not_received;
        const Json quarter =
            document("District Dunor", {row(ANC1, {{ALPHA, 90}, {BETA, beta_march ? 45.0 : 30.0}}),
                                        row(SYPH, {{ALPHA, 63}, {BETA, 28}})});
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines =
            report::prenatal_section(quarter, bands({{EXPECTED, 12000}}), 3, f, trend, std::nullopt, "P", "DUNOR");
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(c.share) != std::string::npos; }))
            << c.what << "\n" << text_of(lines);
        const bool noted = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(c.lang == std::string("en") ? "counted in the shares above" : "comptées dans les parts") !=
                   std::string::npos;
        });
        EXPECT_EQ(noted, !c.note.empty()) << c.what << "\n" << text_of(lines);
        if (!c.note.empty())
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.starts_with(c.note); }))
                << c.what << "\n" << text_of(lines);
    }
}
