// The key coverage table counts as nothing the months a facility did not
// send: the facility-months each total lacks are named under the table,
// and a total most of whose facility-months are missing is a figure to
// validate, neither graded nor ranked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/report.hpp"
#include "legacy/halvern/sections/maternal_fixture.hpp"

namespace i18n = corvane::legacy::halvern::i18n;
using namespace corvane::testing::maternal;
using corvane::testing::document;
using corvane::testing::Json;
using corvane::testing::nb;

namespace {

const std::string LIVE_BIRTHS_BAND = "Population_LiveBirths (Naissance vivante)";

class HalvernKeyCoverage : public MaternalTree {
protected:
    // Alpha and Beta received women at ANC1 in January alone; Alpha sent
    // ANC4 every month; Beta sent no delivery figure in March, nor any other.
    void SetUp() override {
        MaternalTree::SetUp();
        put_doc("202601", "District_Dunor",
                document("District Dunor",
                         {row(ANC1, {{ALPHA, 300}, {BETA, 100}}), row(ANC4, {{ALPHA, 50}}),
                          row(DELIV, {{ALPHA, 30}, {BETA, 20}})},
                         "202601"));
        put_doc("202602", "District_Dunor",
                document("District Dunor", {row(ANC4, {{ALPHA, 50}}), row(DELIV, {{ALPHA, 30}, {BETA, 20}})},
                         "202602"));
        put_doc("202603", "District_Dunor",
                document("District Dunor", {row(ANC4, {{ALPHA, 50}}), row(DELIV, {{ALPHA, 30}})}, "202603"));
    }

    // The key coverage table of `district`'s `period` (one document, the
    // period's `months` months, a population of `pop`), its lines.
    static report::Lines key_coverage(const std::string& district, const std::string& period, const Json& doc,
                                      const Json& pop, int months) {
        report::Context ctx;
        ctx.district = "District_" + district;
        ctx.period = period;
        ctx.year = period.substr(0, 4);
        ctx.doc = doc;
        ctx.dpop = pop;
        ctx.months = months;
        ctx.dname = district;
        for (char& c : ctx.dname) c = char(std::toupper(static_cast<unsigned char>(c)));
        ctx.plabel = "P";
        ctx.figs.emplace(ctx.district, ctx.period);
        ctx.trend.emplace(ctx.district, ctx.period);
        report::key_coverage(ctx);
        return ctx.L;
    }

    static report::Lines key_coverage() {
        return key_coverage("Dunor", "2026Q1",
                            document("District Dunor", {row(ANC1, {{ALPHA, 300}, {BETA, 100}}), row(ANC4, {{ALPHA, 150}}),
                                                        row(DELIV, {{ALPHA, 90}, {BETA, 40}})}),
                            bands({{EXPECTED, 12000}, {LIVE_BIRTHS_BAND, 12000}}), 3);
    }

    static std::string starting(const report::Lines& lines, const std::string& prefix) {
        for (const std::string& line : lines)
            if (line.starts_with(prefix)) return line;
        return {};
    }
};

}  // namespace

TEST_F(HalvernKeyCoverage, EachTotalNamesTheFacilityMonthsItLacksAndOneMostlyMissingIsNeitherGradedNorRanked) {
    struct Case {
        std::string lang, anc1_row, deliveries_row, ranking, months_note, mostly_note;
    };
    const Case cases[] = {
        {"en", "| ANC1 (1st ANC contact) | 400 | 3,000 | 13.3% (figure to validate) |",
         "| Deliveries in facility | 130 | 3,000 | {{R}}4.3% |",
         "The strongest performance was **ANC4 (4th ANC contact)** at **5.0%**, while **Deliveries in facility** stood "
         "at only **4.3%**, the weakest of the designated indicators. Not ranked, as a figure to validate: ANC1 (1st "
         "ANC contact).",
         "_Months missing from the totals of the table, counted as nothing: ANC1 (1st ANC contact): no form received "
         "from CSI Beta (Mar 2026); forms without the line from CSI Alpha (Feb 2026, Mar 2026), CSI Beta (Feb 2026); "
         "Deliveries in facility: no form received from CSI Beta (Mar 2026)._",
         "_Figure to validate: totals most of whose facility-months were not received, neither graded nor ranked: "
         "ANC1 (1st ANC contact)."},
        {"fr", "| CPN1 (1er contact) | 400 | 3" + nb("_000") + " | " + nb("13,3_%") + " (chiffre à valider) |",
         "| Accouchements réalisés en formation | 130 | 3" + nb("_000") + " | {{R}}" + nb("4,3_%") + " |",
         "La meilleure performance revient à **CPN4 (4e contact)** avec **5,0 %**, tandis qu'**Accouchements réalisés "
         "en formation** n'atteint que **4,3 %**, le plus faible des indicateurs désignés. Hors classement, chiffre à "
         "valider : CPN1 (1er contact).",
         "_Mois manquants aux totaux du tableau, comptés comme nuls : CPN1 (1er contact) : aucun formulaire reçu de "
         "CSI Beta (mars 2026) ; formulaires sans la ligne de CSI Alpha (février 2026, mars 2026), CSI Beta (février "
         "2026) ; Accouchements réalisés en formation : aucun formulaire reçu de CSI Beta (mars 2026)._",
         "_Chiffre à valider : totaux dont la plupart des mois de formation n'ont pas été reçus, ni classés ni notés : "
         "CPN1 (1er contact)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const report::Lines lines = key_coverage();
        const std::string all = ::testing::PrintToString(lines);
        EXPECT_EQ(starting(lines, c.anc1_row.substr(0, c.anc1_row.find(" | ") + 3)), c.anc1_row) << all;
        EXPECT_EQ(starting(lines, c.deliveries_row.substr(0, c.deliveries_row.find(" | ") + 3)), c.deliveries_row)
            << all;
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(c.ranking) != std::string::npos; }))
            << all;
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), c.months_note) != lines.end()) << all;
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.starts_with(c.mostly_note); }))
            << all;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernKeyCoverage, AMonthWhoseFormCameWithoutTheCountedLineIsNamedApartFromAMonthNoFormCame) {
    // The ANC1 total is read on the malaria form's line. In March CSI Beta
    // sent its ANC1 on the reproductive-health form's "CPN 1" line only, and
    // CS Gamma sent nothing at all: Beta's month is a form without the line,
    // Gamma's a form not received.
    const std::string palu = "PALU_Femmes enceintes enregistrées en CPN1 (1er contact), 1er trimestre compris";
    const std::string rma = "RMA2026_3.1.1_1.1.Nombre de femmes enceintes enregistrées en CPN 1";
    put_doc("202602", "District_Yarrow",
            document("District Yarrow", {row(palu, {{ALPHA, 30}, {BETA, 20}, {GAMMA, 10}})}, "202602"));
    const Json march =
        document("District Yarrow", {row(palu, {{ALPHA, 30}}), row(rma, {{ALPHA, 31}, {BETA, 15}})}, "202603");
    put_doc("202603", "District_Yarrow", march);
    const std::pair<std::string, std::string> cases[] = {
        {"en",
         "_Months missing from the totals of the table, counted as nothing: ANC1 (1st ANC contact): no form received "
         "from CS Gamma (Mar 2026); forms without the line from CSI Beta (Mar 2026)._"},
        {"fr",
         "_Mois manquants aux totaux du tableau, comptés comme nuls : CPN1 (1er contact) : aucun formulaire reçu de "
         "CS Gamma (mars 2026) ; formulaires sans la ligne de CSI Beta (mars 2026)._"},
    };
    for (const auto& [lang, note] : cases) {
        SCOPED_TRACE(lang);
        i18n::set_lang(lang);
        const report::Lines lines = key_coverage("Yarrow", "202603", march, bands({{EXPECTED, 12000}}), 1);
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), note) != lines.end()) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernKeyCoverage, ACellLeftBlankOnATotalsLineIsNamedAsACellLeftBlankOnce) {
    // In March CSI Beta's form came with its ANC1 cell and its outreach
    // Penta 3 cell exported blank (it recorded both in February) beside 20
    // fixed Penta 3 doses; CS Gamma sent nothing. The ANC1 and Penta 3
    // totals count Beta's cells as nothing: named under the table as cells
    // left blank, and Beta's ANC1 month is no form without the line.
    const std::string palu = "PALU_Femmes enceintes enregistrées en CPN1 (1er contact), 1er trimestre compris";
    const std::string penta3 = "RMA2026_7.1_8.Nombre d'enfants ayant re\u00E7u le vaccin (Penta 3)";
    const std::string fixed = "Strat\u00E9gie fixe, 0-11 mois", outreach = "Strat\u00E9gie avanc\u00E9e, 0-11 mois";
    put_doc("202602", "District_Yarrow",
            document("District Yarrow",
                     {row(palu, {{ALPHA, 30}, {BETA, 20}, {GAMMA, 10}}), row(penta3, {{ALPHA, 40}, {BETA, 20}}, fixed),
                      row(penta3, {{ALPHA, 10}, {BETA, 5}}, outreach)},
                     "202602"));
    Json march = document("District Yarrow",
                          {row(palu, {{ALPHA, 30}}), row(penta3, {{ALPHA, 40}, {BETA, 20}}, fixed),
                           row(penta3, {{ALPHA, 10}}, outreach)},
                          "202603");
    march["values_blank"] = {{{"facility", BETA}, {"element", palu}, {"category", "default"}, {"value", ""}},
                             {{"facility", BETA}, {"element", penta3}, {"category", outreach}, {"value", ""}}};
    put_doc("202603", "District_Yarrow", march);
    struct Case {
        std::string lang, missing, blank;
    };
    const Case cases[] = {
        {"en",
         "_Months missing from the totals of the table, counted as nothing: ANC1 (1st ANC contact): no form received "
         "from CS Gamma (Mar 2026)._",
         "_Cells left blank in the forms, counted as nothing: CSI Beta (Mar 2026: ANC1 (1st ANC contact), Penta 3 "
         "[outreach strategy, 0-11 months])._"},
        {"fr",
         "_Mois manquants aux totaux du tableau, comptés comme nuls : CPN1 (1er contact) : aucun formulaire reçu de "
         "CS Gamma (mars 2026)._",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CSI Beta (mars 2026 : CPN1 (1er "
         "contact), Penta 3 [Strat\u00E9gie avanc\u00E9e, 0-11 mois])._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const report::Lines lines = key_coverage("Yarrow", "202603", march,
                                                 bands({{EXPECTED, 12000}, {"Population_0-11 mois", 12000}}), 1);
        const std::string all = ::testing::PrintToString(lines);
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), c.missing) != lines.end()) << all;
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), c.blank) != lines.end()) << all;
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.find(BETA) != std::string::npos; }),
                  1)
            << all;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernKeyCoverage, AnAnc4TotalCountsAMonthSentOnTheMalariaFormsLineAndNamesOnlyAMonthSentOnNeither) {
    // ANC4 is read on the reproductive-health form's line where a
    // facility-month sent it, else on the malaria form's. In May CSI Beta
    // sent its ANC4 on the malaria form's line only (its reproductive-health
    // form did not come) and CS Gamma sent nothing: the total counts Alpha's
    // 30 and Beta's 9 (Alpha's malaria line is a second reading of its 30),
    // and the note names Gamma alone.
    const std::string vuru = "VURU_1.9.Consultation Prénatale (CPN4)";
    put_doc("202604", "District_Yarrow",
            document("District Yarrow", {row(ANC4, {{ALPHA, 30}, {BETA, 20}, {GAMMA, 10}})}, "202604"));
    const Json may = document("District Yarrow", {row(ANC4, {{ALPHA, 30}}), row(vuru, {{ALPHA, 30}, {BETA, 9}})},
                              "202605");
    put_doc("202605", "District_Yarrow", may);
    struct Case {
        std::string lang, row, note;
    };
    const Case cases[] = {
        {"en", "| ANC4 (4th ANC contact) | 39 |",
         "_Months missing from the totals of the table, counted as nothing: ANC4 (4th ANC contact): no form received "
         "from CS Gamma (May 2026)._"},
        {"fr", "| CPN4 (4e contact) | 39 |",
         "_Mois manquants aux totaux du tableau, comptés comme nuls : CPN4 (4e contact) : aucun formulaire reçu de "
         "CS Gamma (mai 2026)._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const report::Lines lines = key_coverage("Yarrow", "202605", may, bands({{EXPECTED, 12000}}), 1);
        const std::string all = ::testing::PrintToString(lines);
        EXPECT_TRUE(starting(lines, c.row).starts_with(c.row)) << all;
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), c.note) != lines.end()) << all;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernKeyCoverage, APenta3TotalCountingThirdDosesPastTheFirstOnesIsMarkedAndNotRanked) {
    // CSI Beta records 190 Penta 3 doses against 18 Penta 1 in March: the
    // Penta 3 total counts them, so its count and coverage are marked and
    // it is ranked on nothing; BCG, counted from no such line, is graded
    // and ranked. At twice its first doses, nothing is marked.
    const std::string bcg = "RMA2026_7.1_1.Nombre d'enfants ayant re\u00E7u le vaccin BCG";
    const std::string penta1 = "RMA2026_7.1_6.Nombre d'enfants ayant re\u00E7u le vaccin (Penta 1)";
    const std::string penta3 = "RMA2026_7.1_8.Nombre d'enfants ayant re\u00E7u le vaccin (Penta 3)";
    const std::string fixed = "Strat\u00E9gie fixe, 0-11 mois";
    struct Case {
        double beta_third;
        std::string penta3_row, bcg_row;
        bool ranked;
    };
    const Case cases[] = {
        {190, "| Penta 3 | 790 (figure to validate) | 1,000 | 79.0% (figure to validate) |",
         "| BCG | 500 | 1,000 | {{R}}50.0% |", false},
        {36, "| Penta 3 | 636 | 1,000 | {{Y}}63.6% |", "| BCG | 500 | 1,000 | {{R}}50.0% |", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beta_third);
        const Json march = document("District Yarrow",
                                    {row(bcg, {{ALPHA, 500}}), row(penta1, {{ALPHA, 700}, {BETA, 18}}, fixed),
                                     row(penta3, {{ALPHA, 600}, {BETA, c.beta_third}}, fixed)},
                                    "202603");
        put_doc("202603", "District_Yarrow", march);
        const report::Lines lines = key_coverage(
            "Yarrow", "202603", march, bands({{LIVE_BIRTHS_BAND, 12000}, {"Population_0-11 mois", 12000}}), 1);
        const std::string all = ::testing::PrintToString(lines);
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), c.penta3_row) != lines.end()) << all;
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), c.bcg_row) != lines.end()) << all;
        EXPECT_EQ(all.find("Not ranked, as a figure to validate: Penta 3.") == std::string::npos, c.ranked) << all;
    }
}

TEST_F(HalvernKeyCoverage, ATotalCountingACellLeftBlankIsMarkedAndNotRanked) {
    // In March CSI Beta's fixed MR1 cell came blank (it recorded 20 in
    // February): the MR1 total counts it as nothing, so its count and
    // coverage are marked and it is neither the weakest nor graded, as
    // section 7 marks a dose total; BCG and Penta 3, which count no blank
    // cell, are ranked as they stand. Beta's ANC1 cell came blank too: the
    // antenatal section names it and prints ANC1 unmarked, and so does this
    // table.
    const std::string bcg = "RMA2026_7.1_1.Nombre d'enfants ayant re\u00E7u le vaccin BCG";
    const std::string penta3 = "RMA2026_7.1_8.Nombre d'enfants ayant re\u00E7u le vaccin (Penta 3)";
    const std::string mr1 =
        "RMA2026_7.1_12.Nombre d'enfants ayant re\u00E7u la 1\u00E8re dose de vaccin contre la Rougeole";
    const std::string fixed = "Strat\u00E9gie fixe, 0-11 mois";
    const std::string palu = "PALU_Femmes enceintes enregistrées en CPN1 (1er contact), 1er trimestre compris";
    put_doc("202602", "District_Yarrow",
            document("District Yarrow",
                     {row(bcg, {{ALPHA, 450}, {BETA, 90}}, fixed), row(penta3, {{ALPHA, 500}, {BETA, 90}}, fixed),
                      row(mr1, {{ALPHA, 450}, {BETA, 20}}, fixed), row(palu, {{ALPHA, 600}, {BETA, 100}})},
                     "202602"));
    Json march = document("District Yarrow",
                          {row(bcg, {{ALPHA, 500}, {BETA, 100}}, fixed), row(penta3, {{ALPHA, 550}, {BETA, 100}}, fixed),
                           row(mr1, {{ALPHA, 480}}, fixed), row(palu, {{ALPHA, 620}})},
                          "202603");
    march["values_blank"] = {{{"facility", BETA}, {"element", mr1}, {"category", fixed}, {"value", ""}},
                             {{"facility", BETA}, {"element", palu}, {"category", "default"}, {"value", ""}}};
    put_doc("202603", "District_Yarrow", march);
    struct Case {
        std::string lang, ranking, left_out, mr1_row, anc1_row;
    };
    const Case cases[] = {
        {"en", "The strongest performance was **Penta 3** at **65.0%**, while **BCG** stood at only **60.0%**",
         "Not ranked, as a figure to validate: Measles/RR1.",
         "| Measles/RR1 | 480 (figure to validate) | 1,000 | 48.0% (figure to validate) |", "| ANC1 (1st ANC contact) | 620 |"},
        {"fr", "La meilleure performance revient à **Penta 3** avec **65,0 %**, tandis que **BCG** n'atteint que **60,0 %**",
         "Hors classement, chiffre à valider : Rougeole/RR1.",
         nb("| Rougeole/RR1 | 480 (chiffre à valider) | 1_000 | 48,0_% (chiffre à valider) |"), "| CPN1 (1er contact) | 620 |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const report::Lines lines = key_coverage(
            "Yarrow", "202603", march,
            bands({{LIVE_BIRTHS_BAND, 12000}, {"Population_0-11 mois", 12000}, {EXPECTED, 12000}}), 1);
        const std::string all = ::testing::PrintToString(lines);
        const auto holds = [&](const std::string& text) {
            return std::any_of(lines.begin(), lines.end(),
                               [&](const std::string& l) { return l.find(text) != std::string::npos; });
        };
        EXPECT_TRUE(holds(c.ranking)) << all;
        EXPECT_TRUE(holds(c.left_out)) << all;
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), c.mr1_row) != lines.end()) << all;
        const auto anc1 = std::find_if(lines.begin(), lines.end(),
                                       [&](const std::string& l) { return l.starts_with(c.anc1_row); });
        ASSERT_NE(anc1, lines.end()) << all;
        EXPECT_EQ(anc1->find(c.lang == "en" ? "(figure to validate)" : "(chiffre \u00E0 valider)"), std::string::npos)
            << *anc1;
    }
    i18n::set_lang("en");
}
