// Section 8 (malaria) on small data trees: the body against golden
// Markdown in both languages for a quarter (older and newer form lines, its
// three months) and for a month of the older form with empty denominators;
// then the thresholds of its sentences and grades at their bounds, the
// older and newer readings of one facility, the facility table's order, the
// monthly figure and the charts' pictures.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "base/files.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/sections/maternal_fixture.hpp"
#include "legacy/halvern/toolkit/part_whole.hpp"
#include "plot/png.hpp"

namespace fs = std::filesystem;
namespace i18n = corvane::legacy::halvern::i18n;
namespace charts = corvane::legacy::halvern::charts;
using namespace corvane::testing::maternal;
using corvane::testing::document;
using corvane::testing::Json;
using corvane::testing::nb;

namespace {

// The malaria form's lines, older (through 2025) and newer (2026) wording,
// and the activity report's.
const std::string SUSP_OLD = "VURU_2.1.Nombre de cas suspects de paludisme (simple ou grave)";
const std::string TESTED_OLD = "VURU_2.4.Nombre de cas suspects ayant été testés (tout type de test)";
const std::string ACT_OLD = "VURU_3.3.Nombre de cas de paludisme simple confirmés et traités par les ACT";
const std::string SEVCONF_OLD = "VURU_3.6.Nombre de cas d'hospitalisation pour paludisme grave confirmé";
const std::string SEVTREAT_OLD =
    "VURU_3.9.Nombre de cas de paludisme grave confirmés traités par les antipaludiques injectables";
const std::string SUSP_SIMPLE = "VURU_2026_2.2.Nombre de cas suspects de paludisme simple (paludisme simple clinique)";
const std::string SUSP_SEVERE = "VURU_2026_2.3.Nombre de cas hospitalisés pour suspicion de paludisme grave";
const std::string TESTED_RDT =
    "VURU_2026_2.5.Nombre de cas suspects de paludisme (simple et grave) testés par Test de Diagnostic Rapide (TDR)";
const std::string TESTED_MICRO =
    "VURU_2026_2.6.Nombre de cas suspects de paludisme (simple et grave) testés par microscopie";
const std::string SIMPLE_OLD = "VURU_3.1.Nombre de cas de paludisme simple avec test positif";
const std::string SIMPLE_CHECKED = "VURU_Supervision_Cas de paludisme simple avec test positif vérifiés";
const std::string MAL_DEATHS_MONTH = "RMA2026_6.1_6.Nombre de décès dus au paludisme";
const std::string MAL_DEATHS_CAUSE = "RMA2026_5.1_10.Deces_Paludisme";
const std::string SIMPLE_RDT = "VURU_2026_3.4.Nombre de cas de paludisme simple avec TDR positif";
const std::string SIMPLE_MICRO = "VURU_2026_3.5.Nombre de cas de paludisme simple avec microscopie positive";
const std::string SEV_RDT = "VURU_2026_3.7.Nombre de cas d'hospitalisation pour paludisme grave confirmé par TDR";
const std::string ACT_AL =
    "VURU_2026_4.7.Cas de paludisme simple confirmés traités avec la combinaison Artémether - Luméfantrine (AL)";
const std::string ACT_OTHER = "VURU_2026_4.9.Cas de paludisme simple confirmés traités par les autres ACT";
const std::string INJ_ARTESUNATE =
    "VURU_2026_4.11.Cas de paludisme grave confirmés traités avec artésunate injectable";
const std::string POS_PF = "VURU_2026_4.14.TDR positifs (Plasmodium falciparum seulement)";
const std::string POS_MIXED = "VURU_2026_4.15.TDR positifs (Plasmodium falciparum et autres espèces)";
const std::string RDT_DONE = "VURU_2026_4.17.Nombre total de TDR réalisés";
const std::string RDT_LAB = "VURU_4.18.Nombre total de TDR réalisés (registre du laboratoire)";
const std::string ALL_DEATHS_OLD = "RMA2024_2.1_7.Nombre total de décès enregistrés au cours du mois";
const std::string ALL_DEATHS_NEW = "RMA2026_2.1_7.Nombre total de décès survenus dans la fosa";
const std::string MAL_CONS = "RMA2026_5.1_1.Cons_Paludisme";
const std::string ALL_CONS = "RMA2026_2.1_1.Nombre total de consultations";
const std::string MAL_DEATHS = "VURU_5.2.Nombre de décès dû au paludisme";
const std::string HTA_DEATHS = "RMA2026_5.1_11.Deces_Maladies hypertensives";
const std::string TPI2 = "VURU_1.2.Nombre de femmes enceintes ayant reçu la TPI 2 en CPN";
const std::string TPI3 = "VURU_1.3.Nombre de femmes enceintes ayant reçu la TPI 3 en CPN";
const std::string MILDA = "VURU_1.5.Nombre de moustiquaires (MILDA) distribuées aux femmes enceintes";
const std::string POPULATION = "Population_Totale (les deux sexe)";

// The quarter over the four facilities: Alpha fills both forms, Beta the
// newer one, Gamma and Delta the older one; Gamma has 19 RDTs, Delta 19
// suspected cases.
Json malaria_quarter() {
    Json doc = document("District Dunor",
                        {
                            row4(SUSP_OLD, 400, -1, 120, 19),
                            row4(SUSP_SIMPLE, 330, 250, -1, -1),
                            row4(SUSP_SEVERE, 50, 30, -1, -1),
                            row4(TESTED_OLD, 390, -1, 100, 19),
                            row4(TESTED_RDT, 350, 260, -1, -1),
                            row4(TESTED_MICRO, 20, 10, -1, -1),
                            row4(RDT_DONE, 350, 260, 19, 20),
                            row4(POS_PF, 180, 150, -1, 12),
                            row4(POS_MIXED, 10, 5, -1, -1),
                            row4(SIMPLE_RDT, 170, 140, -1, -1),
                            row4(SIMPLE_MICRO, 8, 4, -1, -1),
                            row4(SEVCONF_OLD, 20, -1, 6, -1),
                            row4(SEV_RDT, 18, 11, -1, -1),
                            row4(ACT_OLD, 170, -1, 0, -1),
                            row4(ACT_AL, 150, 130, -1, -1),
                            row4(ACT_OTHER, 25, 10, -1, -1),
                            row4(SEVTREAT_OLD, 19, -1, 6, -1),
                            row4(INJ_ARTESUNATE, -1, 11, -1, -1),
                            row4(MAL_CONS, 250, 200, 100, 50),
                            row4(ALL_CONS, 1200, 900, 600, 300),
                            row4(MAL_DEATHS, 2, 1, -1, -1),
                            row4(HTA_DEATHS, 4, -1, -1, -1),
                            row4(TPI2, 200, 150, 100, 50),
                            row4(TPI3, 150, 100, 70, 30),
                            row4(MILDA, 170, 120, 80, 50),
                            row4(ANC1, 200, 150, 100, 50),
                        },
                        "2026Q1");
    doc["months_included"] = 3;
    return doc;
}

// A month of the older form: no confirmation, no treatment, no death line
// and no population, so every share but the tested one lacks its
// denominator.
Json malaria_month() {
    return document("District Dunor",
                    {row4(SUSP_OLD, 50, 30, -1, -1), row4(TESTED_OLD, 45, 28, -1, -1), row4(RDT_DONE, 45, -1, -1, -1)},
                    "202511");
}

Json malaria_bands() { return bands({{POPULATION, 100000}, {EXPECTED, 2500}}); }

class HalvernMalariaSection : public MaternalTree {
protected:
    void months(const std::vector<double>& older, const std::vector<double>& newer) const {
        for (std::size_t m = 0; m < older.size(); ++m) {
            std::vector<Json> rows{row(SUSP_OLD, {{ALPHA, older[m]}}), row(SIMPLE_RDT, {{ALPHA, double(m)}})};
            if (m < newer.size()) rows.push_back(row(SUSP_SIMPLE, {{ALPHA, newer[m]}}));
            put_doc("20260" + std::to_string(m + 1), "District_Dunor", document("District Dunor", rows));
        }
    }
    // The section over these rows, for a period and its months.
    report::Lines run(const std::vector<Json>& rows, const Json& dpop, int months_covered = 3,
                      const std::string& period = "2026Q1") {
        report::Figures figs("District_Dunor", period);
        report::Trend trend("District_Dunor", period);
        report::Lines lines = report::malaria_section(document("District Dunor", rows, period), dpop, months_covered,
                                                      figs, trend, std::nullopt, "Q1 2026", "DUNOR");
        figures = figs.n;
        return lines;
    }
    report::Lines quarter(const std::string& lang) {
        i18n::set_lang(lang);
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        report::Lines lines = report::malaria_section(malaria_quarter(), malaria_bands(), 3, figs, trend,
                                                      std::nullopt, "Q1 2026", "DUNOR");
        figures = figs.n;
        return lines;
    }
    // The one line that starts with `prefix` (empty when none, failing when
    // several).
    static std::string starting(const report::Lines& lines, const std::string& prefix) {
        std::string found;
        for (const auto& line : lines)
            if (line.rfind(prefix, 0) == 0) {
                EXPECT_TRUE(found.empty()) << "twice: " << prefix;
                found = line;
            }
        return found;
    }
    int figures = 0;
};

}  // namespace

TEST_F(HalvernMalariaSection, QuarterGoldenInBothLanguages) {
    months({5, 0, 7}, {0, 9, 3});
    for (const std::string lang : {"en", "fr"}) {
        const report::Lines lines = quarter(lang);
        expect_golden_lines(lines, lang == "fr" ? "malaria_quarter_fr.md" : "malaria_quarter.md");
        EXPECT_EQ(figures, 3) << lang;
    }
}

TEST_F(HalvernMalariaSection, OlderFormMonthGoldenInBothLanguages) {
    // A month has no monthly figure; one facility with 20 or more RDTs is
    // not singled out; one share item draws no bars.
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        report::Figures figs("District_Dunor", "202511");
        report::Trend trend("District_Dunor", "202511");
        const report::Lines lines = report::malaria_section(malaria_month(), Json::object(), 1, figs, trend,
                                                            std::nullopt, "November 2025", "DUNOR");
        expect_golden_lines(lines, lang == "fr" ? "malaria_month_fr.md" : "malaria_month.md");
        EXPECT_EQ(figs.n, 0) << lang;
    }
    EXPECT_TRUE(figure_pictures(figure_dir("202511")).empty());
}

TEST_F(HalvernMalariaSection, ZeroDenominatorsShowTheNotAvailableTextWithoutAGrade) {
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        const report::Lines lines = run({row(SUSP_OLD, {{ALPHA, 10}})}, Json::object(), 1, "202601");
        const std::string na = lang == "fr" ? "n/d" : "n/a";
        for (const std::string label :
             {lang == "fr" ? "| Cas graves (% des confirmés) | " : "| Severe cases (% of confirmed) | ",
              lang == "fr" ? "| Cas simples traités par ACT | " : "| Simple cases treated with ACT | ",
              lang == "fr" ? "| Cas graves traités par injectables | " : "| Severe cases treated with injectables | "})
            EXPECT_EQ(starting(lines, label).substr(label.size(), na.size() + 3), na + " | ") << label;
        // Nothing tested of ten suspected: a graded 0%.
        EXPECT_NE(starting(lines, lang == "fr" ? "| Respect du tester" : "| Test-before-treat").find("{{R}}0"),
                  std::string::npos);
        EXPECT_EQ(holding(lines, "{{G}}n/"), 0u);
        EXPECT_EQ(holding(lines, "{{R}}n/"), 0u);
    }
}

TEST_F(HalvernMalariaSection, NoSuspectedCaseAndNoRdtGiveTheNoDataLine) {
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        // Confirmed cases and deaths alone are no malaria data of the period.
        const auto lines =
            run({row(SIMPLE_RDT, {{ALPHA, 5}}), row(MAL_DEATHS, {{ALPHA, 1}}), row(SUSP_OLD, {{ALPHA, 0}})},
                malaria_bands());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], lang == "en"
                                ? "_No malaria programme data reported in DHIS2 for this period._"
                                : "_Aucune donnée du programme paludisme rapportée dans DHIS2 pour cette période._");
        EXPECT_EQ(figures, 0);
    }
}

TEST_F(HalvernMalariaSection, RdtsWithoutSuspectedCases) {
    const auto lines = run({row(RDT_DONE, {{ALPHA, 10}}), row(POS_PF, {{ALPHA, 4}})}, Json::object(), 1, "202601");
    EXPECT_EQ(lines.front(),
              "Health facilities of the district received **0** suspected malaria cases during Q1 2026; **0** (n/a) "
              "were tested and **0** confirmed. The test positivity rate (positive RDTs over RDTs done) is **40.0%** "
              "(4 of 10). No malaria death was recorded in the period.");
    // No testing sentence, no facility table.
    EXPECT_EQ(holding(lines, "Testing covered"), 0u);
    EXPECT_EQ(holding(lines, "### Malaria indicators per health facility"), 0u);
    EXPECT_EQ(lines.back(), "");
}

TEST_F(HalvernMalariaSection, SuspectedCasesWithoutRdts) {
    const auto lines = run({row(SUSP_OLD, {{ALPHA, 30}, {BETA, 25}})}, Json::object(), 1, "202601");
    // No facility with tests: no rate, and nothing it would count.
    EXPECT_NE(lines.front().find("The test positivity rate is **n/a**."), std::string::npos) << lines.front();
    EXPECT_EQ(starting(lines, "| Test positivity rate"), "| Test positivity rate | n/a |  |");
    EXPECT_EQ(holding(lines, "shows the highest test positivity"), 0u);
    EXPECT_EQ(figures, 0);
}

TEST_F(HalvernMalariaSection, BurdenSentencesAtTheirBounds) {
    struct Case {
        const char* what;
        std::vector<Json> rows;
        Json dpop;
        std::string present, absent;
    };
    const Json no_bands = Json::object();
    const Case cases[] = {
        {"severe share of 30 ends plainly",
         {row(SUSP_OLD, {{ALPHA, 1000}}), row(SIMPLE_RDT, {{ALPHA, 70}}), row(SEVCONF_OLD, {{ALPHA, 30}})},
         no_bands, "**30%** of confirmed cases were severe.", "a high proportion"},
        {"severe share of 30.6 is high",
         {row(SUSP_OLD, {{ALPHA, 1000}}), row(SIMPLE_RDT, {{ALPHA, 694}}), row(SEVCONF_OLD, {{ALPHA, 306}})},
         no_bands,
         "**31%** of confirmed cases were severe — a high proportion that may reflect late care-seeking or delayed "
         "treatment.",
         ""},
        {"deaths without population: no mortality sentence at all",
         {row(SUSP_OLD, {{ALPHA, 100}}), row(MAL_DEATHS, {{ALPHA, 2}})}, no_bands, "", "malaria death"},
        {"deaths with population: the rate and the case fatality of no confirmed case",
         {row(SUSP_OLD, {{ALPHA, 100}}), row(MAL_DEATHS, {{ALPHA, 2}})}, bands({{POPULATION, 40000}}),
         "**2** malaria deaths were recorded (**20.0 per 100,000 inhabitants**; CFR n/a).", ""},
        {"incidence whatever the confirmed cases",
         {row(SUSP_OLD, {{ALPHA, 100}})}, bands({{POPULATION, 40000}}),
         "The confirmed-case incidence stands at **0 per 1,000 inhabitants (annualised)**.", ""},
        {"no consultation total: no proportional morbidity",
         {row(SUSP_OLD, {{ALPHA, 100}}), row(MAL_CONS, {{ALPHA, 20}})}, no_bands, "", "proportional morbidity"},
        {"old and new form of one facility: the larger, not the sum",
         {row(SUSP_OLD, {{ALPHA, 40}}), row(SUSP_SIMPLE, {{ALPHA, 30}}), row(SUSP_SEVERE, {{ALPHA, 5}})}, no_bands,
         "received **40** suspected malaria cases", ""},
    };
    for (const auto& c : cases) {
        const auto lines = run(c.rows, c.dpop, 3);
        ASSERT_FALSE(lines.empty()) << c.what;
        if (!c.present.empty())
            EXPECT_NE(lines.front().find(c.present), std::string::npos) << c.what << "\n" << lines.front();
        if (!c.absent.empty())
            EXPECT_EQ(lines.front().find(c.absent), std::string::npos) << c.what << "\n" << lines.front();
    }
}

TEST_F(HalvernMalariaSection, FrenchDeathsOfOneInTheSingular) {
    i18n::set_lang("fr");
    for (const auto& [deaths, text] : std::vector<std::pair<double, std::string>>{
             {1, "**1** décès dû au paludisme a été enregistré (**"},
             {2, "**2** décès dus au paludisme ont été enregistrés (**"}}) {
        const auto lines =
            run({row(SUSP_OLD, {{ALPHA, 100}}), row(MAL_DEATHS, {{ALPHA, deaths}})}, bands({{POPULATION, 40000}}), 3);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.front().find(text), std::string::npos) << lines.front();
    }
}

TEST_F(HalvernMalariaSection, EnglishDeathsOfOneInTheSingular) {
    for (const auto& [deaths, text] : std::vector<std::pair<double, std::string>>{
             {1, "**1** malaria death was recorded (**"}, {2, "**2** malaria deaths were recorded (**"}}) {
        const auto lines =
            run({row(SUSP_OLD, {{ALPHA, 100}}), row(MAL_DEATHS, {{ALPHA, deaths}})}, bands({{POPULATION, 40000}}), 3);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.front().find(text), std::string::npos) << lines.front();
    }
}

TEST_F(HalvernMalariaSection, HighestPositivityLine) {
    struct Case {
        const char* what;
        std::vector<Json> rows;
        std::string line;  // empty: no line and no chart
        std::string caption_mark = "";  // after the caption: the facilities to validate
    };
    const Case cases[] = {
        {"one facility of 20 RDTs or more is not singled out",
         {row(RDT_DONE, {{ALPHA, 19}, {BETA, 30}}), row(POS_PF, {{ALPHA, 19}, {BETA, 3}})}, ""},
        {"20 RDTs count",
         {row(RDT_DONE, {{ALPHA, 20}, {BETA, 30}}), row(POS_PF, {{ALPHA, 10}, {BETA, 3}})},
         "**CSI Alpha** shows the highest test positivity (50%); it should be prioritised for vector control and "
         "community sensitisation."},
        {"a tie names every facility of it, in the document's order",
         {row(RDT_DONE, {{BETA, 40}, {ALPHA, 20}}), row(POS_PF, {{ALPHA, 10}, {BETA, 20}})},
         "**CSI Beta** and **CSI Alpha** (50%) show the highest test positivity; they should be prioritised for "
         "vector control and community sensitisation."},
        {"exactly 100 is a priority",
         {row(RDT_DONE, {{ALPHA, 20}, {BETA, 30}}), row(POS_PF, {{ALPHA, 20}})},
         "**CSI Alpha** shows the highest test positivity (100%); it should be prioritised for vector control and "
         "community sensitisation."},
        // More positives than tests: not ranked, whoever is ranked instead.
        {"100.4 is above 100, not ranked",
         {row(RDT_DONE, {{ALPHA, 250}, {BETA, 30}}), row(POS_PF, {{ALPHA, 250}, {BETA, 3}}), row(POS_MIXED, {{ALPHA, 1}})},
         "**CSI Beta** shows the highest test positivity (10%); it should be prioritised for vector control and "
         "community sensitisation. Not ranked, as a figure to validate: CSI Alpha.",
         " — figure to validate: CSI Alpha"},
        {"a name is made safe for a line",
         {row(RDT_DONE, {{"CSI Star\nNord", 20}, {BETA, 30}}), row(POS_PF, {{"CSI Star\nNord", 20}})},
         "**CSI Star Nord** shows the highest test positivity (100%); it should be prioritised for vector control and "
         "community sensitisation."},
    };
    for (const auto& c : cases) {
        const auto lines = run(c.rows, Json::object(), 1, "202601");
        const std::string line = starting(lines, "**");
        EXPECT_EQ(line, c.line) << c.what;
        EXPECT_EQ(figures, c.line.empty() ? 0 : 1) << c.what;
        if (!c.line.empty()) {
            ASSERT_GE(lines.size(), 3u);
            EXPECT_EQ(figures_as_any_build(starting(lines, "![")),
                      "![Figure 1: Malaria test positivity rate per health facility, Q1 2026" + c.caption_mark +
                          "](figures/District_Dunor_202601/<n>/fig01.png)")
                << c.what;
        }
    }
}

TEST_F(HalvernMalariaSection, CaseManagementClausesAtTheirBounds) {
    struct Case {
        const char* what;
        std::vector<Json> rows;
        Json dpop;
        std::string sentence;
    };
    const Case cases[] = {
        // The share and its judgement as the indicator table writes and
        // grades them (green from 95 %).
        {"testing of exactly 95 is in line",
         {row(SUSP_OLD, {{ALPHA, 100}}), row(TESTED_OLD, {{ALPHA, 95}})}, Json::object(),
         "Testing covered **95.0%** of suspected cases, in line with the test-before-treat policy."},
        {"testing of 94.9 is below the target",
         {row(SUSP_OLD, {{ALPHA, 1000}}), row(TESTED_OLD, {{ALPHA, 949}})}, Json::object(),
         "Testing covered **94.9%** of suspected cases, below the 95% target — every suspected case must receive a "
         "test before treatment."},
        {"testing of 92.1 is below the target the table grades it against",
         {row(SUSP_OLD, {{ALPHA, 1000}}), row(TESTED_OLD, {{ALPHA, 921}})}, Json::object(),
         "Testing covered **92.1%** of suspected cases, below the 95% target — every suspected case must receive a "
         "test before treatment."},
        // Above 100 % the facility counts more treated than confirmed: the
        // share is to validate whatever its clause.
        {"ACT of 105 ends plainly",
         {row(SUSP_OLD, {{ALPHA, 1}}), row(SIMPLE_RDT, {{ALPHA, 100}}), row(ACT_OLD, {{ALPHA, 105}})}, Json::object(),
         "**105%** (figure to validate) of confirmed simple cases were treated with ACTs."},
        {"ACT of exactly 110 ends plainly",
         {row(SUSP_OLD, {{ALPHA, 1}}), row(SIMPLE_RDT, {{ALPHA, 100}}), row(ACT_OLD, {{ALPHA, 110}})}, Json::object(),
         "**110%** (figure to validate) of confirmed simple cases were treated with ACTs."},
        {"ACT of 110.5 is a data-quality issue",
         {row(SUSP_OLD, {{ALPHA, 1}}), row(SIMPLE_RDT, {{ALPHA, 200}}), row(ACT_AL, {{ALPHA, 221}})}, Json::object(),
         "**110%** (figure to validate) of confirmed simple cases were treated with ACTs (above 100% — treatment "
         "reported without matching confirmations, a data-quality issue)."},
        {"ACT of one facility under both forms: the larger",
         {row(SUSP_OLD, {{ALPHA, 1}}), row(SIMPLE_RDT, {{ALPHA, 100}}), row(ACT_OLD, {{ALPHA, 60}}),
          row(ACT_AL, {{ALPHA, 50}}), row(ACT_OTHER, {{ALPHA, 20}})},
         Json::object(), "**70%** of confirmed simple cases were treated with ACTs."},
        {"IPT3 of exactly 80 ends plainly",
         {row(SUSP_OLD, {{ALPHA, 1}}), row(TPI3, {{ALPHA, 960}})}, bands({{EXPECTED, 4800}}),
         "IPT3 coverage among expected pregnant women reached **80%**."},
        {"IPT3 below 80 must be strengthened",
         {row(SUSP_OLD, {{ALPHA, 1}}), row(TPI3, {{ALPHA, 959}})}, bands({{EXPECTED, 4800}}),
         "IPT3 coverage among expected pregnant women reached **80%** — intermittent preventive treatment must be "
         "strengthened at ANC."},
        {"severe cases treated, no threshold",
         {row(SUSP_OLD, {{ALPHA, 1}}), row(SEV_RDT, {{ALPHA, 4}}), row(INJ_ARTESUNATE, {{ALPHA, 1}})}, Json::object(),
         "**25%** of confirmed severe cases received injectable antimalarials."},
        {"LLINs at ANC, no threshold",
         {row(SUSP_OLD, {{ALPHA, 1}}), row(MILDA, {{ALPHA, 3}}), row(ANC1, {{ALPHA, 4}})}, Json::object(),
         "LLIN distribution at ANC covered **75%** of women received at ANC1."},
    };
    for (const auto& c : cases) {
        const auto lines = run(c.rows, c.dpop, 3);
        ASSERT_GE(lines.size(), 2u) << c.what;
        // The paragraph after the burden's and the notes under it.
        std::size_t at = 1;
        while (at + 1 < lines.size() && (lines[at].empty() || lines[at].starts_with("_"))) ++at;
        EXPECT_EQ(lines[at], c.sentence) << c.what;
        EXPECT_EQ(figures, 0) << c.what;
    }
}

TEST_F(HalvernMalariaSection, NoCaseManagementItemNoParagraph) {
    const auto lines = run({row(SUSP_OLD, {{ALPHA, 10}})}, Json::object(), 1, "202601");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "### Malaria performance and surveillance indicators");
}

TEST_F(HalvernMalariaSection, TwoItemsNoBarsThreeItemsBars) {
    const std::vector<Json> two{row(SUSP_OLD, {{ALPHA, 10}}), row(TESTED_OLD, {{ALPHA, 9}}),
                                row(SIMPLE_RDT, {{ALPHA, 5}}), row(ACT_OLD, {{ALPHA, 5}})};
    run(two, Json::object(), 1, "202601");
    EXPECT_EQ(figures, 0);
    std::vector<Json> three = two;
    three.push_back(row(MILDA, {{ALPHA, 3}}));
    three.push_back(row(ANC1, {{ALPHA, 4}}));
    const auto lines = run(three, Json::object(), 1, "202601");
    EXPECT_EQ(figures, 1);
    EXPECT_EQ(figures_as_any_build(lines[2]),
              "![Figure 1: Performance of malaria case management and prevention indicators]"
              "(figures/District_Dunor_202601/<n>/fig01.png)");
}

TEST_F(HalvernMalariaSection, IndicatorTableGradesAtTheirBounds) {
    struct Case {
        std::vector<Json> rows;
        Json dpop;
        std::string row;
    };
    const std::string sev = "| Severe cases (% of confirmed) | ";
    const std::string act = "| Simple cases treated with ACT | ";
    const std::string ipt2 = "| IPT2 coverage (pregnant women) | ";
    const std::string llin = "| LLIN distributed in ANC | ";
    const Json none = Json::object();
    const Json pregnant = bands({{EXPECTED, 1000}});
    const auto base = [](std::vector<Json> more) {
        more.push_back(row(SUSP_OLD, {{ALPHA, 1}}));
        return more;
    };
    const Case cases[] = {
        {base({row(SIMPLE_RDT, {{ALPHA, 90}}), row(SEVCONF_OLD, {{ALPHA, 10}})}), none, sev + "{{G}}10.0% | <10% |"},
        {base({row(SIMPLE_RDT, {{ALPHA, 75}}), row(SEVCONF_OLD, {{ALPHA, 25}})}), none, sev + "{{Y}}25.0% | <10% |"},
        {base({row(SIMPLE_RDT, {{ALPHA, 749}}), row(SEVCONF_OLD, {{ALPHA, 251}})}), none, sev + "{{R}}25.1% | <10% |"},
        {base({row(SIMPLE_RDT, {{ALPHA, 10000}}), row(ACT_OLD, {{ALPHA, 9496}})}), none, act + "{{Y}}95.0% | ≥95% |"},
        {base({row(SIMPLE_RDT, {{ALPHA, 1000}}), row(ACT_OLD, {{ALPHA, 950}})}), none, act + "{{G}}95.0% | ≥95% |"},
        {base({row(SIMPLE_RDT, {{ALPHA, 1000}}), row(ACT_OLD, {{ALPHA, 799}})}), none, act + "{{R}}79.9% | ≥95% |"},
        // No facility sent a treatment line: missing, not 0 %.
        {base({row(SIMPLE_RDT, {{ALPHA, 1000}})}), none, act + "\u2014 | ≥95% |"},
        {base({row(SIMPLE_RDT, {{ALPHA, 90}}), row(SEVCONF_OLD, {{ALPHA, 10}})}), none,
         "| Severe cases treated with injectables | \u2014 | ≥95% |"},
        {base({row(TPI2, {{ALPHA, 600}})}), pregnant, ipt2 + "{{G}}60.0% | ≥60% |"},
        {base({row(TPI2, {{ALPHA, 400}})}), pregnant, ipt2 + "{{Y}}40.0% | ≥60% |"},
        {base({row(TPI2, {{ALPHA, 399}})}), pregnant, ipt2 + "{{R}}39.9% | ≥60% |"},
        {base({row(MILDA, {{ALPHA, 800}}), row(ANC1, {{ALPHA, 1000}})}), none, llin + "{{G}}80.0% | ≥80% |"},
        {base({row(MILDA, {{ALPHA, 500}}), row(ANC1, {{ALPHA, 1000}})}), none, llin + "{{Y}}50.0% | ≥80% |"},
        {base({row(MILDA, {{ALPHA, 499}}), row(ANC1, {{ALPHA, 1000}})}), none, llin + "{{R}}49.9% | ≥80% |"},
    };
    for (const auto& c : cases) {
        const auto lines = run(c.rows, c.dpop, 12, "2026");
        EXPECT_EQ(starting(lines, c.row.substr(0, c.row.find(" | ", 2) + 3)), c.row);
    }
}

TEST_F(HalvernMalariaSection, FrenchTargetsSetTheirPercentSignApartAsTheirValuesDo) {
    // In French every percentage of the table, the value as the target
    // beside it, keeps its sign behind a no-break space.
    const std::string nbsp = "\u00A0";
    const Json pregnant = bands({{EXPECTED, 1000}});
    const std::vector<Json> rows = {row(SUSP_OLD, {{ALPHA, 100}}),   row(SIMPLE_RDT, {{ALPHA, 90}}),
                                    row(SEVCONF_OLD, {{ALPHA, 10}}), row(ACT_OLD, {{ALPHA, 80}}),
                                    row(TPI2, {{ALPHA, 600}}),       row(TPI3, {{ALPHA, 500}}),
                                    row(MILDA, {{ALPHA, 800}}),      row(ANC1, {{ALPHA, 1000}})};
    i18n::set_lang("fr");
    const auto lines = run(rows, pregnant, 12, "2026");
    i18n::set_lang("en");
    const struct {
        std::string row, target;
    } cases[] = {
        {"| Cas graves (% des confirmés) | ", "<10" + nbsp + "%"},
        {"| Cas simples traités par ACT | ", "≥95" + nbsp + "%"},
        {"| Respect du tester-avant-traiter | ", "≥95" + nbsp + "%"},
        {"| Couverture TPI2 (femmes enceintes) | ", "≥60" + nbsp + "%"},
        {"| Couverture TPI3 (femmes enceintes) | ", "≥60" + nbsp + "%"},
        {"| MILDA distribuées en CPN | ", "≥80" + nbsp + "%"},
    };
    for (const auto& c : cases) {
        const std::string line = starting(lines, c.row);
        ASSERT_FALSE(line.empty()) << c.row;
        EXPECT_TRUE(line.ends_with(" | " + c.target + " |")) << line;
        // The value's own percentage is written the same way.
        EXPECT_NE(line.find(nbsp + "% |"), std::string::npos) << line;
    }
    const std::string tested = starting(lines, "| Cas suspects testés | ");
    EXPECT_TRUE(tested.ends_with(" | 100" + nbsp + "% |")) << tested;
}

TEST_F(HalvernMalariaSection, IndicatorTableRowsFollowTheirDenominators) {
    // No population: neither rate row; no pregnant women: no IPT rows; no
    // ANC1: no LLIN row; no death at all: proportional mortality n/a.
    const auto lines = run({row(SUSP_OLD, {{ALPHA, 10}}), row(TPI2, {{ALPHA, 5}}), row(MILDA, {{ALPHA, 5}})},
                           bands({{EXPECTED, 0}}), 3);
    EXPECT_EQ(holding(lines, "| Incidence per 1,000"), 0u);
    EXPECT_EQ(holding(lines, "| Deaths per 100,000"), 0u);
    EXPECT_EQ(holding(lines, "| IPT"), 0u);
    EXPECT_EQ(holding(lines, "| LLIN"), 0u);
    EXPECT_EQ(starting(lines, "| Proportional mortality"), "| Proportional mortality (of all deaths) | n/a |  |");
    EXPECT_EQ(starting(lines, "| Proportional morbidity"),
              "| Proportional morbidity (of all consultations) | n/a |  |");
    // Other causes of death count in the proportional mortality.
    const auto with_deaths =
        run({row(SUSP_OLD, {{ALPHA, 10}}), row(MAL_DEATHS, {{ALPHA, 1}}), row(HTA_DEATHS, {{ALPHA, 3}})},
            bands({{POPULATION, 1200}}), 12, "2026");
    // No all-cause death line: the base is the deaths given a cause, and
    // the row says so.
    EXPECT_EQ(starting(with_deaths, "| Proportional mortality"),
              "| Proportional mortality (of the deaths listed by cause) | 25.0% |  |");
    EXPECT_EQ(starting(with_deaths, "| Deaths per 100,000"),
              "| Deaths per 100,000 inhabitants (annualised) | 83.3 |  |");
}

TEST_F(HalvernMalariaSection, FacilityTable) {
    const std::string long_name = "Centre de Sante Integre de la Grande Riviere | Nord";
    const auto lines = run(
        {
            // The newer form's facility first in the document: equal counts
            // keep the older form's facilities first.
            row(SUSP_SIMPLE, {{BETA, 50}}),
            row(SUSP_OLD, {{ALPHA, 50}, {GAMMA, 19}, {DELTA, 20}, {long_name, 1000}}),
            row(TESTED_OLD, {{ALPHA, 473}, {DELTA, 20}}),
            row(TESTED_RDT, {{BETA, 40}}),
            row(RDT_DONE, {{ALPHA, 40}}),
            row(POS_PF, {{ALPHA, 10}}),
            row(SIMPLE_RDT, {{ALPHA, 9}}),
            row(SEVCONF_OLD, {{ALPHA, 1}}),
        },
        Json::object(), 1, "202601");
    const auto at = std::find(lines.begin(), lines.end(), "### Malaria indicators per health facility");
    ASSERT_NE(at, lines.end());
    const report::Lines table(at, lines.end());
    EXPECT_EQ(table, (report::Lines{
                         "### Malaria indicators per health facility",
                         "| Health facility | Suspected | Tested | Positivity | Severe % |",
                         "|---|---|---|---|---|",
                         // A facility without a tested, RDT or confirmed value
                         // has no share of it, not 0 %.
                         "| Centre de Sante Integre de la Grande Riviere \u2223 Nord | 1,000 | — | — | — |",
                         // More tested than received cannot be: marked, never
                         // graded, and so are the cases received they exceed.
                         "| CSI Alpha | 50 (figure to validate) | 946% (figure to validate) | 25% | {{G}}10% |",
                         "| CSI Beta | 50 | {{Y}}80% | — | — |",
                         "| CMA Delta | 20 | {{G}}100% | — | — |",
                         "",
                         "_Figure to validate: more suspected cases tested than received at CSI Alpha (946%). Check "
                         "the recording with the facilities before publication._",
                         "",
                     }));
}

TEST_F(HalvernMalariaSection, FacilityNamesAreWholeAndMadeSafe) {
    const auto lines =
        run({row(SUSP_OLD, {{"CSI A|B", 30}, {"CSI 012345678901234567890123456|89", 25}})}, Json::object(), 1,
            "202601");
    EXPECT_EQ(holding(lines, "| CSI A\u2223B | 30 | "), 1u);
    EXPECT_EQ(holding(lines, "| CSI 012345678901234567890123456\u222389 | 25 | "), 1u);
}

TEST_F(HalvernMalariaSection, FacilityTestedShareOf94Point6ShowsAsYellow95) {
    const auto lines = run({row(SUSP_OLD, {{ALPHA, 1000}}), row(TESTED_OLD, {{ALPHA, 946}})}, Json::object(), 1,
                           "202601");
    // No RDT and no confirmed case: those cells are missing, not 0 %.
    EXPECT_EQ(starting(lines, "| CSI Alpha | "), "| CSI Alpha | 1,000 | {{Y}}95% | — | — |");
}

TEST_F(HalvernMalariaSection, MonthlyFigureTakesTheLargerFormPerMonth) {
    months({5, 0, 7}, {0, 9, 3});
    const auto lines = run({row(SUSP_OLD, {{ALPHA, 12}})}, Json::object());
    EXPECT_EQ(figures, 1);
    const std::string sentence = "The malaria burden peaks around **Feb** (figure 1), which should guide the timing "
                                 "of vector-control campaigns.";
    const auto at = std::find(lines.begin(), lines.end(), sentence);
    ASSERT_NE(at, lines.end());
    ASSERT_NE(at + 1, lines.end());
    EXPECT_EQ(*(at + 1), "![Figure 1: Monthly suspected and confirmed malaria cases, Q1 2026]"
                         "(figures/District_Dunor_2026Q1/1/fig01.png)");
}

// Suspected cases a pair doubts (more cases tested than received) draw no
// peak month and no reading on the timing of campaigns: the chart shows
// them, its caption names them to validate.
TEST_F(HalvernMalariaSection, NoPeakMonthIsReadFromSuspectedCasesToValidate) {
    months({5, 0, 7}, {0, 9, 3});
    struct Case {
        std::string lang, sentence, caption;
    };
    const Case cases[] = {
        {"en", "Monthly malaria cases are shown in figure 1; no peak month is read from suspected cases to validate.",
         "figure to validate: Suspected"},
        {"fr",
         "Les cas mensuels de paludisme sont présentés à la figure 1 ; aucun mois de pic n'est tiré de cas suspects "
         "à valider.",
         "chiffre à valider : Suspects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines = run({row(SUSP_OLD, {{ALPHA, 12}}), row(TESTED_OLD, {{ALPHA, 20}})}, Json::object());
        EXPECT_EQ(holding(lines, c.sentence), 1u) << ::testing::PrintToString(lines);
        EXPECT_EQ(holding(lines, c.lang == "fr" ? "culmine" : "peaks around"), 0u) << ::testing::PrintToString(lines);
        EXPECT_EQ(holding(lines, c.caption), 1u) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

// The monthly chart's line of the simple confirmed cases is marked for the
// pairs that doubt it (the ACTs past the simple cases, the confirmed past
// the cases tested) and for its own cells, not for the injectables past
// the severe cases, which it does not draw; the severe count stays marked
// where it is printed.
TEST_F(HalvernMalariaSection, TheMonthlyChartMarksTheConfirmedLineOnlyForItsOwnPairs) {
    months({5, 0, 7}, {0, 9, 3});
    struct Case {
        const char* what;
        std::vector<Json> rows;
        bool simple_marked;
    };
    const Case cases[] = {
        {"injectables past the severe cases",
         {row(SUSP_OLD, {{ALPHA, 100}}), row(TESTED_OLD, {{ALPHA, 90}}), row(SIMPLE_RDT, {{ALPHA, 30}}),
          row(SEVCONF_OLD, {{ALPHA, 10}}), row(SEVTREAT_OLD, {{ALPHA, 19}})},
         false},
        {"ACTs past the simple cases",
         {row(SUSP_OLD, {{ALPHA, 100}}), row(TESTED_OLD, {{ALPHA, 90}}), row(SIMPLE_RDT, {{ALPHA, 30}}),
          row(ACT_OLD, {{ALPHA, 45}})},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = run(c.rows, Json::object());
        std::string caption;
        for (const std::string& line : lines)
            if (line.find("Monthly suspected and confirmed malaria cases") != std::string::npos) caption = line;
        ASSERT_FALSE(caption.empty()) << ::testing::PrintToString(lines);
        EXPECT_EQ(caption.find("Confirmed (simple)") != std::string::npos, c.simple_marked) << caption;
    }
}

TEST_F(HalvernMalariaSection, MonthlyPeakTieNamesTheEarlierMonth) {
    months({9, 4, 9}, {});
    const auto lines = run({row(SUSP_OLD, {{ALPHA, 22}})}, Json::object());
    EXPECT_EQ(holding(lines, "peaks around **Jan** (figure 1)"), 1u);
}

TEST_F(HalvernMalariaSection, NoMonthlyFigureForOneMonthOfDataOrNoCases) {
    struct Case {
        const char* what;
        std::vector<double> older;
    };
    for (const Case& c : {Case{"one month with a document", {5}}, Case{"every month without a case", {0, 0, 0}}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root() / "202601");
        fs::remove_all(root() / "202602");
        fs::remove_all(root() / "202603");
        months(c.older, {});
        const auto lines = run({row(SUSP_OLD, {{ALPHA, 5}})}, Json::object());
        EXPECT_EQ(figures, 0);
        EXPECT_EQ(holding(lines, "peaks around"), 0u);
        EXPECT_TRUE(figure_pictures(figure_dir("2026Q1")).empty());
    }
}

TEST_F(HalvernMalariaSection, FiguresArePicturesOfTheirKind) {
    months({5, 0, 7}, {0, 9, 3});
    const report::Lines lines = quarter("en");
    const std::vector<std::pair<std::string, double>> kinds = {
        {"positivity per facility", charts::barh_facilities_height(3)},
        {"case management", 3.0},
        {"monthly cases", 2.8},
    };
    std::vector<std::string> figure_lines;
    for (const std::string& line : lines)
        if (line.rfind("![Figure ", 0) == 0) figure_lines.push_back(line);
    expect_figure_pictures(figure_lines, kinds, "2026Q1");
}

TEST_F(HalvernMalariaSection, SameInputsSameMarkdownAndPictures) {
    months({5, 0, 7}, {0, 9, 3});
    const report::Lines first = quarter("fr");
    const auto bytes = figure_pictures(figure_dir("2026Q1"));
    const report::Lines again = quarter("fr");
    EXPECT_EQ(figures_as_any_build(first), figures_as_any_build(again));
    EXPECT_EQ(figure_pictures(figure_dir("2026Q1")), bytes);
}

TEST_F(HalvernMalariaSection, BothFormsConfirmedCasesInOneQuarter) {
    // Alpha keeps the older form's one line of confirmed simple cases, Beta
    // the 2026 form's RDT and microscopy lines, Gamma fills both (equal);
    // the supervision's recount is no monthly figure.
    const auto lines = run(
        {
            row4(SUSP_OLD, 300, -1, 100, -1),
            row4(SUSP_SIMPLE, -1, 200, 100, -1),
            row4(TESTED_OLD, 290, -1, 95, -1),
            row4(TESTED_RDT, -1, 190, 95, -1),
            row4(SIMPLE_OLD, 100, -1, 50, -1),
            row4(SIMPLE_RDT, -1, 60, 45, -1),
            row4(SIMPLE_MICRO, -1, 10, 5, -1),
            row4(SIMPLE_CHECKED, 999, -1, -1, -1),
            row4(SEVCONF_OLD, 10, -1, -1, -1),
            row4(ACT_OLD, 95, -1, 50, -1),
        },
        malaria_bands());
    // 100 + 70 + 50 simple, 10 severe.
    EXPECT_EQ(starting(lines, "| Confirmed cases |"), "| Confirmed cases | 230 |  |");
    EXPECT_NE(lines[0].find("**230** confirmed"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("**4%** of confirmed cases were severe."), std::string::npos) << lines[0];
    EXPECT_EQ(starting(lines, "| Simple cases treated with ACT |"), "| Simple cases treated with ACT | {{R}}65.9% | ≥95% |")
        << "145 of 220";
    // Alpha's severe share is 10 of its 110 confirmed cases; without RDT
    // lines its positivity is those 110 over its 290 cases tested.
    EXPECT_EQ(starting(lines, "| CSI Alpha |"), "| CSI Alpha | 300 | {{G}}97% | 38% | {{G}}9% |");
}

TEST_F(HalvernMalariaSection, DeathsOnTheMonthlyFormsCountOnce) {
    // Alpha's 2 deaths stand on the morbidity block and on the monthly
    // malaria line ("dus"), Beta's 1 on the malaria form only.
    const auto lines = run(
        {
            row4(SUSP_OLD, 300, 200, -1, -1),
            row4(SIMPLE_OLD, 100, 80, -1, -1),
            row4(MAL_DEATHS_CAUSE, 2, -1, -1, -1),
            row4(MAL_DEATHS_MONTH, 2, -1, -1, -1),
            row4(MAL_DEATHS, 0, 1, -1, -1),
        },
        malaria_bands());
    EXPECT_EQ(starting(lines, "| Malaria deaths |"), "| Malaria deaths | 3 |  |");
    EXPECT_NE(lines[0].find("**3** malaria deaths were recorded"), std::string::npos) << lines[0];
    // No other cause of death and no all-cause line: malaria is all the
    // deaths listed by cause.
    EXPECT_EQ(starting(lines, "| Proportional mortality"),
              "| Proportional mortality (of the deaths listed by cause) | 100.0% |  |");
}

TEST_F(HalvernMalariaSection, PositivityTakesItsTestsFromTheLinesOfItsPositives) {
    // The 2026 form's positive RDTs over its own RDTs done: the laboratory
    // register's count of RDTs is not among them (603 of 1,065, not of
    // 1,426).
    const auto rdt = run(
        {
            row(SUSP_SIMPLE, {{ALPHA, 700}, {BETA, 500}}),
            row(RDT_DONE, {{ALPHA, 600}, {BETA, 465}}),
            row(RDT_LAB, {{ALPHA, 200}, {BETA, 161}}),
            row(POS_PF, {{ALPHA, 330}, {BETA, 255}}),
            row(POS_MIXED, {{ALPHA, 18}}),
        },
        Json::object());
    EXPECT_NE(rdt[0].find("The test positivity rate (positive RDTs over RDTs done) is **56.6%** (603 of 1,065)."),
              std::string::npos)
        << rdt[0];
    EXPECT_EQ(starting(rdt, "| Test positivity rate"),
              "| Test positivity rate (positive RDTs over RDTs done) | 56.6% |  |");
    EXPECT_EQ(starting(rdt, "| CSI Alpha |"), "| CSI Alpha | 700 | — | 58% | — |");
    EXPECT_EQ(starting(rdt, "| CSI Beta |"), "| CSI Beta | 500 | — | 55% | — |");
    EXPECT_EQ(holding(rdt, "**CSI Alpha** shows the highest test positivity (58%);"), 1u);

    // A period of the older form, which has no RDT line: the confirmed cases
    // over the cases tested, in the sentence, the table and every facility
    // row that has both (12,604 of 22,609 region-wide in a year).
    const auto older = run(
        {
            row(SUSP_OLD, {{ALPHA, 15000}, {BETA, 10000}, {GAMMA, 308}}),
            row(TESTED_OLD, {{ALPHA, 13000}, {BETA, 9309}, {GAMMA, 300}}),
            row(SIMPLE_OLD, {{ALPHA, 7000}, {BETA, 4634}}),
            row(SEVCONF_OLD, {{ALPHA, 600}, {BETA, 370}}),
        },
        Json::object(), 12, "2025");
    // Gamma's 300 tests without a confirmed case value count in no rate:
    // 12,604 of the 22,309 tests of Alpha and Beta, said beside the rate.
    EXPECT_NE(older[0].find("**22,609** (89.3%) were tested and **12,604** confirmed. The test positivity rate "
                            "(confirmed over tested cases) is **56.5%** (12,604 of 22,309)."),
              std::string::npos)
        << older[0];
    EXPECT_EQ(starting(older, "| Test positivity rate"), "| Test positivity rate (confirmed over tested cases) | 56.5% |  |");
    EXPECT_EQ(starting(older, "| CSI Alpha |"), "| CSI Alpha | 15,000 | {{Y}}87% | 58% | {{G}}8% |");
    EXPECT_EQ(starting(older, "| CSI Beta |"), "| CSI Beta | 10,000 | {{Y}}93% | 54% | {{G}}7% |");
    // Tested without a confirmed-case value: no positivity, not 0 %.
    EXPECT_EQ(starting(older, "| CS Gamma |"), "| CS Gamma | 308 | {{G}}97% | — | — |");
}

TEST_F(HalvernMalariaSection, EachFacilityGetsItsRateOnTheLinesOfItsForm) {
    // Alpha fills the 2026 form (330 positive RDTs of 600 done), Beta the
    // older one (300 confirmed of 400 tested): each has its rate, and the
    // district's adds both and names what it counts (630 of 1,000).
    const std::vector<Json> rows = {
        row(SUSP_SIMPLE, {{ALPHA, 700}}),       row(TESTED_RDT, {{ALPHA, 600}}),
        row(RDT_DONE, {{ALPHA, 600}}),          row(POS_PF, {{ALPHA, 330}}),
        row(SIMPLE_RDT, {{ALPHA, 320}}),        row(SUSP_OLD, {{BETA, 450}}),
        row(TESTED_OLD, {{BETA, 400}}),         row(SIMPLE_OLD, {{BETA, 280}}),
        row(SEVCONF_OLD, {{BETA, 20}}),
    };
    struct Case {
        std::string lang, sentence, table_row, alpha, beta;
    };
    const std::vector<Case> cases = {
        {"en",
         "**1,000** (87.0%) were tested and **620** confirmed. The test positivity rate (positive RDTs over RDTs done "
         "where a facility records RDTs, confirmed over tested cases elsewhere) is **63.0%** (630 of 1,000).",
         "| Test positivity rate (positive RDTs over RDTs done where a facility records RDTs, confirmed over tested "
         "cases elsewhere) | 63.0% |  |",
         "| CSI Alpha | 700 | {{Y}}86% | 55% | {{G}}0% |", "| CSI Beta | 450 | {{Y}}89% | 75% | {{G}}7% |"},
        {"fr",
         nb("**1_000** (87,0_%) ont été testés et **620** confirmés. Le taux de positivité des tests (TDR positifs "
            "sur TDR réalisés là où une formation enregistre des TDR, cas confirmés sur cas testés ailleurs) est de "
            "**63,0_%** (630 sur 1_000)."),
         nb("| Taux de positivité des tests (TDR positifs sur TDR réalisés là où une formation enregistre des TDR, cas "
            "confirmés sur cas testés ailleurs) | 63,0_% |  |"),
         nb("| CSI Alpha | 700 | {{Y}}86_% | 55_% | {{G}}0_% |"), nb("| CSI Beta | 450 | {{Y}}89_% | 75_% | {{G}}7_% |")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines = run(rows, Json::object());
        EXPECT_NE(lines[0].find(c.sentence), std::string::npos) << lines[0];
        EXPECT_EQ(holding(lines, c.table_row), 1u);
        EXPECT_EQ(holding(lines, c.alpha), 1u) << c.alpha;
        EXPECT_EQ(holding(lines, c.beta), 1u) << c.beta;
    }
}

TEST_F(HalvernMalariaSection, MonthlySuspectedAndConfirmedLinesTakeOneRule) {
    // Alpha keeps the older suspected line, Beta the 2026 one: each month's
    // suspected cases add both facilities, as the confirmed line and the
    // section's totals do (130 in February against January's 100), not the
    // larger of the two forms' district sums (February's 70 against 100).
    const double older[] = {100, 70, 20}, split[] = {0, 60, 10};
    for (int m = 0; m < 3; ++m)
        put_doc("20260" + std::to_string(m + 1), "District_Dunor",
                document("District Dunor", {row(SUSP_OLD, {{ALPHA, older[m]}}), row(SUSP_SIMPLE, {{BETA, split[m]}}),
                                            row(SIMPLE_RDT, {{BETA, 10}})}));
    const auto lines = run({row(SUSP_OLD, {{ALPHA, 180}}), row(SUSP_SIMPLE, {{BETA, 130}})}, Json::object());
    EXPECT_EQ(holding(lines, "The malaria burden peaks around **Feb** (figure 1)"), 1u);
}

TEST_F(HalvernMalariaSection, ProportionalMortalityIsOverEveryDeathRecorded) {
    // 2 malaria deaths among the 54 deaths the facilities recorded (the
    // all-cause lines of both forms, a facility that fills both counting
    // once), not among the 6 deaths given a cause.
    const std::vector<Json> rows = {
        row(SUSP_OLD, {{ALPHA, 10}}),
        row(MAL_DEATHS, {{ALPHA, 2}}),
        row(HTA_DEATHS, {{ALPHA, 4}}),
        row(ALL_DEATHS_OLD, {{ALPHA, 30}, {BETA, 24}}),
        row(ALL_DEATHS_NEW, {{ALPHA, 12}}),
    };
    EXPECT_EQ(starting(run(rows, Json::object()), "| Proportional mortality"),
              "| Proportional mortality (of all deaths) | 3.7% |  |");
    // Fewer deaths recorded than given a cause: the causes' deaths, and the
    // row says so. Alpha, which gives its malaria deaths a cause past the
    // deaths it recorded, makes them and the share figures to validate, as
    // section 16 marks the cause.
    const std::vector<Json> few = {row(SUSP_OLD, {{ALPHA, 10}}), row(MAL_DEATHS, {{ALPHA, 2}}),
                                   row(HTA_DEATHS, {{ALPHA, 4}}), row(ALL_DEATHS_NEW, {{ALPHA, 3}})};
    EXPECT_EQ(starting(run(few, Json::object()), "| Proportional mortality"),
              "| Proportional mortality (of the deaths listed by cause) | 33.3% (figure to validate) |  |");
    EXPECT_EQ(starting(run(few, Json::object()), "| Malaria deaths"), "| Malaria deaths | 2 (figure to validate) |  |");
    i18n::set_lang("fr");
    EXPECT_EQ(starting(run(few, Json::object()), "| Mortalité proportionnelle"),
              nb("| Mortalité proportionnelle (des décès rapportés par cause) | 33,3_% (chiffre à valider) |  |"));
    EXPECT_EQ(starting(run(rows, Json::object()), "| Mortalité proportionnelle"),
              nb("| Mortalité proportionnelle (de tous décès) | 3,7_% |  |"));
}

TEST_F(HalvernMalariaSection, SharesThatCannotPassAHundredAreFiguresToValidateAboveIt) {
    // The share stays as computed; the sentence and the table cell carry
    // the tag, a facility's cell the note under its table.
    struct Case {
        const char* what;
        std::string lang;
        std::vector<Json> rows;
        std::string prefix, line;
    };
    const auto llins = [](double nets) {
        return std::vector<Json>{row(SUSP_OLD, {{ALPHA, 1}}), row(MILDA, {{ALPHA, nets}}), row(ANC1, {{ALPHA, 100}})};
    };
    const std::vector<Json> positivity{row(SUSP_OLD, {{ALPHA, 50}}), row(RDT_DONE, {{ALPHA, 40}}),
                                       row(POS_PF, {{ALPHA, 50}})};
    std::vector<Json> both = positivity;
    both.push_back(row(TESTED_OLD, {{ALPHA, 60}}));
    const std::string llin_row = "| LLIN distributed in ANC | ", llin_row_fr = "| MILDA distribuées en CPN | ";
    const std::string check = ". Check the recording with the facilities before publication._";
    const Case cases[] = {
        {"LLINs at ANC of 100, plain", "en", llins(100), "LLIN distribution",
         "LLIN distribution at ANC covered **100%** of women received at ANC1."},
        {"LLINs at ANC above 100", "en", llins(108), "LLIN distribution",
         "LLIN distribution at ANC covered **108%** (figure to validate) of women received at ANC1."},
        {"LLINs at ANC just above 100 keep the decimal that shows it", "en",
         {row(SUSP_OLD, {{ALPHA, 1}}), row(MILDA, {{ALPHA, 1004}}), row(ANC1, {{ALPHA, 1000}})}, "LLIN distribution",
         "LLIN distribution at ANC covered **100.4%** (figure to validate) of women received at ANC1."},
        {"LLINs at ANC above 100, in French", "fr", llins(108), "La distribution de MILDA",
         "La distribution de MILDA en CPN a couvert **" + nb("108_%") +
             "** (chiffre à valider) des femmes reçues en CPN1."},
        {"LLINs at ANC of 100 in the table, plain", "en", llins(100), llin_row, llin_row + "{{G}}100.0% | ≥80% |"},
        {"LLINs at ANC above 100 in the table", "en", llins(108), llin_row,
         llin_row + "108.0% (figure to validate) | ≥80% |"},
        {"LLINs at ANC above 100 in the table, in French", "fr", llins(108), llin_row_fr,
         llin_row_fr + nb("108,0_%") + " (chiffre à valider) | " + nb("≥80_%") + " |"},
        // The facility table's note gives its share, the section's note its
        // counts.
        {"a facility's positivity above 100", "en", positivity,
         "_Figure to validate: more positive tests than tests done at CSI Alpha (125",
         "_Figure to validate: more positive tests than tests done at CSI Alpha (125%)" + check},
        {"a facility's positivity above 100, in French", "fr", positivity,
         "_Chiffre à valider : plus de tests positifs que de tests réalisés à CSI Alpha (" + nb("125"),
         "_Chiffre à valider : plus de tests positifs que de tests réalisés à CSI Alpha (" + nb("125_%") +
             "). Vérifier l'enregistrement auprès des formations sanitaires avant publication._"},
        {"a facility's positives and tests", "en", positivity,
         "_Figure to validate: more positive tests than tests done at CSI Alpha (50",
         "_Figure to validate: more positive tests than tests done at CSI Alpha (50 of 40), which the figures count" +
             check},
        // The facility with more cases tested than received is named with
        // its counts above the table, which names its positivity.
        {"a facility's tested share and positivity above 100", "en", both,
         "_Figure to validate: more suspected malaria",
         "_Figure to validate: more suspected malaria cases tested than suspected cases received at CSI Alpha (60 "
         "of 50), which the figures count" + check},
        {"a facility's tested share and positivity above 100, the table's note", "en", both,
         "_Figure to validate: more suspected cases",
         "_Figure to validate: more suspected cases tested than received at CSI Alpha (120%); more positive tests "
         "than tests done at CSI Alpha (125%)" + check},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        i18n::set_lang(c.lang);
        EXPECT_EQ(starting(run(c.rows, Json::object(), 1, "202601"), c.prefix), c.line);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernMalariaSection, TestBeforeTreatCountingAFacilityPastItsWholeIsNeitherGradedNorJudged) {
    // A month's test-before-treat share: Beta records tests with no
    // suspected case, Gamma more tests than suspected cases. The district's
    // share, above 100 % or below the target alike, counts them: marked in
    // the burden sentence, the case-management sentence, its bar and the
    // indicator table, never graded or judged, and the facilities named
    // with their counts.
    struct Case {
        const char* what;
        std::vector<Json> rows;
        std::string share;  // the share as printed
        std::string named;  // the note's facilities
    };
    const Case cases[] = {
        {"above 100, a facility with tests and no suspected case",
         {row(SUSP_OLD, {{ALPHA, 100}}), row(TESTED_OLD, {{ALPHA, 90}, {BETA, 12}})}, "102.0%",
         "CSI Beta (12 of no figure sent)"},
        {"below the target, a facility with more tests than suspected cases",
         {row(SUSP_OLD, {{ALPHA, 100}, {GAMMA, 10}}), row(TESTED_OLD, {{ALPHA, 80}, {GAMMA, 12}})}, "83.6%",
         "CS Gamma (12 of 10)"},
    };
    const std::vector<Json> perf = {row(ACT_OLD, {{ALPHA, 40}}), row(SIMPLE_OLD, {{ALPHA, 50}}),
                                    row(SEVCONF_OLD, {{ALPHA, 10}}), row(SEVTREAT_OLD, {{ALPHA, 9}})};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Json> rows = c.rows;
        rows.insert(rows.end(), perf.begin(), perf.end());
        const report::Lines lines = run(rows, Json::object(), 1, "202605");
        const std::string burden = starting(lines, "Health facilities of the district received");
        EXPECT_NE(burden.find("(" + c.share + " (figure to validate)) were tested"), std::string::npos) << burden;
        const std::string testing = starting(lines, "Testing covered");
        EXPECT_TRUE(testing.starts_with("Testing covered **" + c.share + "** (figure to validate) of suspected cases. "))
            << testing;
        EXPECT_EQ(testing.find("test-before-treat policy"), std::string::npos);
        EXPECT_EQ(testing.find("below the 95% target"), std::string::npos);
        EXPECT_EQ(starting(lines, "| Test-before-treat compliance |"),
                  "| Test-before-treat compliance | " + c.share + " (figure to validate) | ≥95% |");
        EXPECT_EQ(starting(lines, "| Suspected cases tested |").find("{{"), std::string::npos);
        EXPECT_NE(starting(lines, "![Figure").find(" — figure to validate: Suspected tested]"), std::string::npos);
        const std::string note = starting(lines, "_Figure to validate: more suspected malaria cases tested");
        EXPECT_NE(note.find(c.named), std::string::npos) << note;
    }
    // Within its whole everywhere: graded and judged as before.
    const report::Lines lines =
        run({row(SUSP_OLD, {{ALPHA, 100}, {GAMMA, 10}}), row(TESTED_OLD, {{ALPHA, 100}, {GAMMA, 10}})},
            Json::object(), 1, "202605");
    EXPECT_EQ(starting(lines, "| Test-before-treat compliance |"), "| Test-before-treat compliance | {{G}}100.0% | ≥95% |");
    EXPECT_EQ(starting(lines, "_Figure to validate: more suspected malaria"), "");
}

TEST_F(HalvernMalariaSection, AFacilityPastTheWholeOfAPairIsMarkedEverywhereAndRankedNowhere) {
    // Alpha records more positive RDTs than RDTs done, more simple cases
    // treated with ACTs than confirmed and more severe cases on injectables
    // than confirmed; Gamma more positives than tests, too few tests to be
    // drawn. The ranking, the facility table, both charts' captions, the
    // sentences and the indicator table give one verdict: to validate,
    // not ranked, not graded, each facility named with its counts.
    const std::vector<Json> rows = {
        row(SUSP_OLD, {{ALPHA, 100}, {BETA, 80}, {GAMMA, 60}, {DELTA, 40}}),
        row(TESTED_OLD, {{ALPHA, 95}, {BETA, 75}, {GAMMA, 50}, {DELTA, 40}}),
        row(RDT_DONE, {{ALPHA, 40}, {BETA, 60}, {GAMMA, 10}, {DELTA, 30}}),
        row(POS_PF, {{ALPHA, 50}, {BETA, 30}, {GAMMA, 12}, {DELTA, 6}}),
        row(SIMPLE_RDT, {{ALPHA, 30}, {BETA, 30}}),
        row(ACT_OLD, {{ALPHA, 36}, {BETA, 20}}),
        row(SEV_RDT, {{ALPHA, 4}, {BETA, 10}}),
        row(SEVTREAT_OLD, {{ALPHA, 6}, {BETA, 5}}),
    };
    struct Expect {
        std::string prefix, line;
    };
    const std::string check = ". Check the recording with the facilities before publication._";
    const Expect expected[] = {
        {"**", "**CSI Beta** shows the highest test positivity (50%); it should be prioritised for vector control "
               "and community sensitisation. Not ranked, as a figure to validate: CSI Alpha."},
        {"_Figure to validate: more positive tests than tests done at CSI Alpha (50",
         "_Figure to validate: more positive tests than tests done at CSI Alpha (50 of 40), CS Gamma (12 of 10), which "
         "the figures count" + check},
        {"_Figure to validate: more confirmed simple",
         "_Figure to validate: more confirmed simple cases treated with ACTs than confirmed simple cases at CSI Alpha "
         "(36 of 30), which the figures count" + check},
        {"_Figure to validate: more confirmed severe",
         "_Figure to validate: more confirmed severe cases treated with injectables than confirmed severe cases at CSI "
         "Alpha (6 of 4), which the figures count" + check},
        {"| Simple cases treated with ACT |", "| Simple cases treated with ACT | 93.3% (figure to validate) | ≥95% |"},
        {"| Severe cases treated with injectables |",
         "| Severe cases treated with injectables | 78.6% (figure to validate) | ≥95% |"},
        // Its confirmed cases, which its treatments exceed, are doubted
        // with them: its severe share is marked, graded no more.
        {"| CSI Alpha |", "| CSI Alpha | 100 | {{G}}95% | 125% (figure to validate) | 12% (figure to validate) |"},
        {"| CS Gamma |", "| CS Gamma | 60 | {{Y}}83% | 120% (figure to validate) | — |"},
        {"| CSI Beta |", "| CSI Beta | 80 | {{Y}}94% | 50% | {{Y}}25% |"},
    };
    const report::Lines lines = run(rows, Json::object(), 1, "202601");
    for (const Expect& e : expected) EXPECT_EQ(starting(lines, e.prefix), e.line) << e.prefix;
    const std::string management = starting(lines, "Testing covered");
    EXPECT_NE(management.find("**93%** (figure to validate) of confirmed simple cases were treated with ACTs."),
              std::string::npos)
        << management;
    EXPECT_NE(management.find("**79%** (figure to validate) of confirmed severe cases received injectable"),
              std::string::npos)
        << management;
    std::vector<std::string> captions;
    for (const std::string& l : lines)
        if (l.starts_with("![")) captions.push_back(l.substr(0, l.find("](")));
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0], "![Figure 1: Malaria test positivity rate per health facility, Q1 2026 — figure to "
                           "validate: CSI Alpha, CS Gamma");
    EXPECT_NE(captions[1].find("figure to validate: Simple cases on ACT, Severe cases treated"), std::string::npos)
        << captions[1];
    // In French alike.
    i18n::set_lang("fr");
    const report::Lines fr = run(rows, Json::object(), 1, "202601");
    EXPECT_EQ(starting(fr, "**"), "**CSI Beta** présente la plus forte positivité des tests (" + nb("50_%") +
                                      ") ; elle devrait être priorisée pour la lutte antivectorielle et la "
                                      "sensibilisation communautaire. Hors classement, chiffre à valider : CSI Alpha.");
    EXPECT_EQ(starting(fr, "| Cas simples traités par ACT |"),
              "| Cas simples traités par ACT | " + nb("93,3_%") + " (chiffre à valider) | " + nb("≥95_%") + " |");
    EXPECT_EQ(starting(fr, "| CSI Alpha |").find("{{G}}" + nb("125")), std::string::npos);
    EXPECT_NE(starting(fr, "| CSI Alpha |").find(nb("125_%") + " (chiffre à valider)"), std::string::npos);
    i18n::set_lang("en");
}

TEST_F(HalvernMalariaSection, AFacilityThatSentNothingInThePeriodIsNamedBesideTheHighestPositivity) {
    // CMA Delta tested in February and sent nothing in March: the month
    // holds no positivity of it, and the highest positivity names it among
    // those left out, with the month it lacks.
    put_doc("202602", "District_Dunor",
            document("District Dunor", {row(RDT_DONE, {{ALPHA, 20}, {BETA, 30}, {DELTA, 40}})}, "202602"));
    const std::vector<Json> march{row(RDT_DONE, {{ALPHA, 20}, {BETA, 30}}), row(POS_PF, {{ALPHA, 10}, {BETA, 3}})};
    put_doc("202603", "District_Dunor", document("District Dunor", march, "202603"));
    struct Case {
        std::string lang, ranking, note;
    };
    const Case cases[] = {
        {"en",
         "**CSI Alpha** shows the highest test positivity (50%); it should be prioritised for vector control and "
         "community sensitisation. Not ranked, as a figure to validate: CMA Delta.",
         "_Figure to validate: facilities that sent no malaria test figure for most of the period, not ranked: CMA "
         "Delta (no form received for Mar 2026)."},
        {"fr",
         "**CSI Alpha** présente la plus forte positivité des tests (" + nb("50_%") +
             ") ; elle devrait être priorisée pour la lutte antivectorielle et la sensibilisation communautaire. Hors "
             "classement, chiffre à valider : CMA Delta.",
         "_Chiffre à valider : formations qui n'ont envoyé aucun chiffre de test de paludisme pour la plus grande "
         "partie de la période, non classées : CMA Delta (aucun formulaire reçu pour mars 2026)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines = run(march, Json::object(), 1, "202603");
        EXPECT_EQ(starting(lines, "**CSI Alpha**"), c.ranking) << ::testing::PrintToString(lines);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(c.note) != std::string::npos; }))
            << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernMalariaSection, TheFacilityTableNamesTheMonthsItsFacilitiesSentNothing) {
    // CSI Beta sent no suspected cases in March; CMA Delta sent January
    // alone, most of its quarter missing: its figures are to validate and
    // graded no more.
    put_doc("202601", "District_Dunor",
            document("District Dunor", {row(SUSP_OLD, {{ALPHA, 30}, {BETA, 20}, {DELTA, 25}})}, "202601"));
    put_doc("202602", "District_Dunor", document("District Dunor", {row(SUSP_OLD, {{ALPHA, 30}, {BETA, 20}})}, "202602"));
    put_doc("202603", "District_Dunor", document("District Dunor", {row(SUSP_OLD, {{ALPHA, 30}})}, "202603"));
    const auto lines = run({row(SUSP_OLD, {{ALPHA, 90}, {BETA, 40}, {DELTA, 25}}),
                            row(TESTED_OLD, {{ALPHA, 90}, {BETA, 38}, {DELTA, 25}})},
                           Json::object());
    const auto at = std::find(lines.begin(), lines.end(), "### Malaria indicators per health facility");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(report::Lines(at, lines.end()),
              (report::Lines{
                  "### Malaria indicators per health facility",
                  "| Health facility | Suspected | Tested | Positivity | Severe % |",
                  "|---|---|---|---|---|",
                  "| CSI Alpha | 90 | {{G}}100% | — | — |",
                  "| CSI Beta | 40 | {{G}}95% | — | — |",
                  "| CMA Delta | 25 (figure to validate) | 100% (figure to validate) | — | — |",
                  "",
                  "_Months missing from the counts of the table, counted as nothing: no form received from CSI Beta "
                  "(Mar 2026), CMA Delta (Feb 2026, Mar 2026)._",
                  "",
              }));
}

TEST_F(HalvernMalariaSection, ConfirmedCasesOverATestedCountBelowZeroNameTheWholeToValidateAndItsCell) {
    // Beta's tested cell holds -5000 on the older form, its newer form's
    // tested lines 0: its 22 confirmed cases are past a whole to validate,
    // named as such (not as a plain 0), and the note names the cell.
    i18n::set_lang("en");
    const report::Lines lines = run({row(SUSP_OLD, {{ALPHA, 100}, {BETA, 40}}), row(TESTED_OLD, {{ALPHA, 90}, {BETA, -5000}}),
                                     row(TESTED_RDT, {{BETA, 0}}), row(SIMPLE_OLD, {{ALPHA, 50}, {BETA, 22}})},
                                    Json::object(), 1, "202601");
    std::string joined;
    for (const std::string& line : lines) joined += line + "\n";
    EXPECT_NE(joined.find("CSI Beta (22 of 0, a figure to validate)"), std::string::npos) << joined;
    EXPECT_EQ(joined.find("(22 of 0)"), std::string::npos) << joined;
    EXPECT_NE(joined.find("counts below zero, which no count can be: Suspected cases tested (any test) (CSI Beta: "
                          "-5,000)"),
              std::string::npos)
        << joined;
}

TEST_F(HalvernMalariaSection, EveryFigureCountedFromConfirmedCasesPastTheirTestsCarriesTheMark) {
    // CSI Beta confirms 30 cases of the 20 it tested: the confirmed cases
    // are marked, and so is every figure counted from them, the incidence,
    // the severe share (graded no more), the case fatality, the share of
    // simple cases on ACTs (graded and judged no more), Beta's positivity
    // on its cases and the district's rate that adds it.
    const std::vector<Json> rows = {
        row(SUSP_OLD, {{ALPHA, 100}, {BETA, 60}}), row(TESTED_OLD, {{ALPHA, 90}, {BETA, 20}}),
        row(RDT_DONE, {{ALPHA, 90}}), row(POS_PF, {{ALPHA, 40}}),
        row(SIMPLE_OLD, {{ALPHA, 40}, {BETA, 30}}), row(SEVCONF_OLD, {{ALPHA, 5}}), row(MAL_DEATHS, {{ALPHA, 1}}),
        row(ACT_OLD, {{ALPHA, 40}, {BETA, 10}})};
    const report::Lines lines = run(rows, malaria_bands(), 1, "202601");
    EXPECT_EQ(starting(lines, "| Simple cases treated with ACT |"),
              "| Simple cases treated with ACT | 71.4% (figure to validate) | ≥95% |");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("**71%** (figure to validate) of confirmed simple cases were treated with ACTs.") !=
               std::string::npos;
    }));
    EXPECT_EQ(starting(lines, "| Confirmed cases |"), "| Confirmed cases | 75 (figure to validate) |  |");
    EXPECT_EQ(starting(lines, "| Incidence per 1,000"),
              "| Incidence per 1,000 inhabitants (annualised) | 9.0 (figure to validate) |  |");
    EXPECT_EQ(starting(lines, "| Severe cases (% of confirmed) |"),
              "| Severe cases (% of confirmed) | 6.7% (figure to validate) | <10% |");
    EXPECT_NE(starting(lines, "| Test positivity rate").find("(figure to validate)"), std::string::npos);
    EXPECT_EQ(starting(lines, "| CSI Beta |"), "| CSI Beta | 60 | {{R}}33% | 150% (figure to validate) | 0% (figure to validate) |");
    const std::string burden = starting(lines, "Health facilities of the district received");
    for (const char* marked : {"**9 per 1,000 inhabitants (annualised)** (figure to validate).",
                               "**7%** (figure to validate) of confirmed cases were severe.",
                               "CFR 1.3% (figure to validate)"})
        EXPECT_NE(burden.find(marked), std::string::npos) << marked << "\n" << burden;
}

TEST_F(HalvernMalariaSection, APositivityOverCasesTestedPastTheSuspectedIsMarkedAndNotRanked) {
    // The hospital records 194 cases tested of 99 suspected and counts its
    // positivity on its cases (no RDT line): 91 of 194, 47 %, over a tested
    // count past its whole. Its cell, the district's rate and the tested
    // count are marked; the ranking leaves it out.
    const std::vector<Json> rows = {
        row(SUSP_OLD, {{ALPHA, 100}, {BETA, 99}, {GAMMA, 80}}), row(TESTED_OLD, {{ALPHA, 90}, {BETA, 194}, {GAMMA, 80}}),
        row(SIMPLE_OLD, {{ALPHA, 40}, {BETA, 91}, {GAMMA, 20}})};
    const report::Lines lines = run(rows, Json::object(), 1, "202601");
    EXPECT_EQ(starting(lines, "| CSI Beta |"),
              "| CSI Beta | 99 (figure to validate) | 196% (figure to validate) | 47% (figure to validate) | {{G}}0% |");
    const std::string burden = starting(lines, "Health facilities of the district received");
    EXPECT_NE(burden.find("; **364** (figure to validate) ("), std::string::npos) << burden;
    EXPECT_NE(burden.find("(confirmed over tested cases) is **41.5%** (figure to validate) (151 of 364)."),
              std::string::npos)
        << burden;
    EXPECT_EQ(starting(lines, "**CSI Alpha** shows the highest test positivity"),
              "**CSI Alpha** shows the highest test positivity (44%); it should be prioritised for vector control and "
              "community sensitisation. Not ranked, as a figure to validate: CSI Beta.");
}

TEST_F(HalvernMalariaSection, TheTestedCountTheProseMarksIsMarkedInTheIndicatorTable) {
    // CSI Beta records 194 cases tested of 99 suspected: the district's
    // 364 tested carry the mark in the table as in the sentence.
    const std::vector<Json> rows = {
        row(SUSP_OLD, {{ALPHA, 100}, {BETA, 99}, {GAMMA, 80}}), row(TESTED_OLD, {{ALPHA, 90}, {BETA, 194}, {GAMMA, 80}}),
        row(SIMPLE_OLD, {{ALPHA, 40}, {BETA, 91}, {GAMMA, 20}})};
    const std::pair<std::string, std::string> cases[] = {
        {"en", "| Suspected cases tested | 364 (figure to validate) (130.5% (figure to validate)) | 100% |"},
        {"fr", nb("| Cas suspects testés | 364 (chiffre à valider) (130,5_% (chiffre à valider)) | 100_% |")},
    };
    for (const auto& [lang, cell] : cases) {
        SCOPED_TRACE(lang);
        i18n::set_lang(lang);
        const report::Lines lines = run(rows, Json::object(), 1, "202601");
        EXPECT_EQ(starting(lines, cell.substr(0, cell.find(" | ") + 3)), cell);
    }
    i18n::set_lang("en");
    // Sound, it stands bare.
    const report::Lines lines = run({row(SUSP_OLD, {{ALPHA, 100}}), row(TESTED_OLD, {{ALPHA, 90}}),
                                     row(SIMPLE_OLD, {{ALPHA, 40}})},
                                    Json::object(), 1, "202601");
    EXPECT_TRUE(starting(lines, "| Suspected cases tested |").starts_with("| Suspected cases tested | 90 (")) << text_of(lines);
}

TEST_F(HalvernMalariaSection, TheAnc1OfTheLlinLinesFormCarriesItsOwnMark) {
    // The LLINs are taken of the malaria form's ANC1, which CSI Gamma left
    // blank beside its nets: those women are a figure to validate where the
    // sentence prints them, as REGION marks them.
    const std::string vuru_anc1 = "VURU_1.1.Consultation Prénatale (CPN1)";
    const auto run_llins = [&](const Values& anc1_vuru) {
        return run({row(SUSP_OLD, {{ALPHA, 1}}), row(MILDA, {{ALPHA, 8}, {GAMMA, 2}}), row(vuru_anc1, anc1_vuru),
                    row(ANC1, {{ALPHA, 30}, {GAMMA, 20}})},
                   Json::object(), 1, "202601");
    };
    report::Lines lines = run_llins({{ALPHA, 10}});
    EXPECT_EQ(holding(lines, "of the 10 (figure to validate) women received at ANC1 on the form of the LLIN line."), 1u)
        << text_of(lines);
    i18n::set_lang("fr");
    lines = run_llins({{ALPHA, 10}});
    EXPECT_EQ(holding(lines, "des 10 (chiffre à valider) femmes reçues en CPN1 sur le formulaire de la ligne des MILDA."),
              1u)
        << text_of(lines);
    i18n::set_lang("en");
    lines = run_llins({{ALPHA, 10}, {GAMMA, 4}});
    EXPECT_EQ(holding(lines, "of the 14 women received at ANC1 on the form of the LLIN line."), 1u) << text_of(lines);
}

TEST_F(HalvernMalariaSection, TheDistrictPositivityIsToValidateOnlyWhereADoubtfulFacilityEntersIt) {
    // The district's rate adds each facility's positives over the tests of
    // its form: CSI Beta's positive RDTs past its RDTs done (2 of 1) enter
    // it, so the rate is to validate; CSI Gamma's cases tested past its
    // suspected cases (143 of 84) enter it only where Gamma's rate is
    // counted on its cases tested and confirmed, not on its RDTs.
    i18n::set_lang("en");
    struct Case {
        const char* what;
        std::vector<Json> rows;
        const char* rate;
    };
    const Case cases[] = {
        {"positive RDTs past the RDTs done",
         {row(SUSP_SIMPLE, {{ALPHA, 1400}, {BETA, 5}}), row(RDT_DONE, {{ALPHA, 1392}, {BETA, 1}}),
          row(POS_PF, {{ALPHA, 754}, {BETA, 2}})},
         "is **54.3%** (figure to validate) (756 of 1,393)."},
        {"cases tested past the suspected, counted on RDTs",
         {row(SUSP_SIMPLE, {{ALPHA, 1400}, {GAMMA, 84}}), row(TESTED_RDT, {{ALPHA, 1300}, {GAMMA, 143}}),
          row(RDT_DONE, {{ALPHA, 1300}, {GAMMA, 143}}), row(POS_PF, {{ALPHA, 700}, {GAMMA, 56}}),
          row(SIMPLE_RDT, {{ALPHA, 700}, {GAMMA, 56}})},
         "is **52.4%** (756 of 1,443)."},
        {"cases tested past the suspected, counted on the cases",
         {row(SUSP_SIMPLE, {{ALPHA, 1400}, {GAMMA, 84}}), row(TESTED_RDT, {{ALPHA, 1300}, {GAMMA, 143}}),
          row(SIMPLE_RDT, {{ALPHA, 700}, {GAMMA, 56}})},
         "is **52.4%** (figure to validate) (756 of 1,443)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = run(c.rows, Json::object());
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find(c.rate), std::string::npos) << lines[0];
    }
}

TEST_F(HalvernMalariaSection, ThePeakMonthIsReadOverTheFacilitiesThatSentEveryMonth) {
    // CSI Beta sent January alone (300 suspected cases), which makes January
    // the district's largest month (450, 180, 130); counted over the two
    // facilities that sent every month, February leads (150, 180, 130).
    const double alpha[] = {100, 120, 90}, gamma[] = {50, 60, 40};
    for (int m = 0; m < 3; ++m) {
        Values susp = {{ALPHA, alpha[m]}, {GAMMA, gamma[m]}};
        if (m == 0) susp.emplace_back(BETA, 300);
        put_doc("20260" + std::to_string(m + 1), "District_Dunor", document("District Dunor", {row(SUSP_OLD, susp)}));
    }
    struct Case {
        std::string lang, sentence;
    };
    const Case cases[] = {
        {"en",
         "Over the facilities that sent suspected cases in every month, the malaria burden peaks around **Feb** "
         "(figure 1), which should guide the timing of vector-control campaigns; not counted: CSI Beta (Feb 2026, "
         "Mar 2026)."},
        {"fr",
         "Sur les formations qui ont envoyé des cas suspects chaque mois, la charge du paludisme culmine en "
         "**février** (figure 1), ce qui devrait guider le calendrier des campagnes de lutte antivectorielle ; non "
         "comptées : CSI Beta (février 2026, mars 2026)."},
    };
    for (const Case& c : cases) {
        i18n::set_lang(c.lang);
        const auto lines = run({row(SUSP_OLD, {{ALPHA, 310}, {BETA, 300}, {GAMMA, 150}})}, Json::object());
        EXPECT_EQ(holding(lines, c.sentence), 1u) << c.lang << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernMalariaSection, NoPeakMonthIsReadWhereNoFacilitySentEveryMonth) {
    // CSI Alpha sent January alone, CSI Beta February and March: no facility
    // holds every month, so no month can be said to lead.
    put_doc("202601", "District_Dunor", document("District Dunor", {row(SUSP_OLD, {{ALPHA, 500}})}));
    put_doc("202602", "District_Dunor", document("District Dunor", {row(SUSP_OLD, {{BETA, 50}})}));
    put_doc("202603", "District_Dunor", document("District Dunor", {row(SUSP_OLD, {{BETA, 60}})}));
    const auto lines = run({row(SUSP_OLD, {{ALPHA, 500}, {BETA, 110}})}, Json::object());
    EXPECT_EQ(holding(lines, "peaks around"), 0u) << ::testing::PrintToString(lines);
    EXPECT_EQ(holding(lines, "Monthly malaria cases are shown in figure 1; no peak month is read, as no facility sent "
                             "suspected cases in every month (CSI Alpha (Feb 2026, Mar 2026), CSI Beta (Jan 2026))."),
              1u)
        << ::testing::PrintToString(lines);
}

TEST_F(HalvernMalariaSection, AWholeAPairsPartExceedsIsDoubtedWithEveryFigureBuiltOnIt) {
    // CSI Beta records 70 cases tested of 69 suspected, CS Gamma 40 simple
    // cases treated with ACTs of 31 confirmed: each whole (Beta's suspected
    // cases, Gamma's confirmed cases) is doubted with its part, as the
    // regional columns of the district's figures doubt it. The district's
    // suspected and confirmed cases, the incidence and the severe share
    // built on them, Beta's suspected cell and Gamma's severe share and
    // positivity (on its cases) are marked; what neither whole enters
    // stands as it is (Alpha's and Beta's positivity on their RDTs).
    const auto rows_of = [](double beta_tested, double gamma_act) {
        return std::vector<Json>{
            row(SUSP_OLD, {{ALPHA, 100}, {BETA, 69}, {GAMMA, 60}}),
            row(TESTED_OLD, {{ALPHA, 90}, {BETA, beta_tested}, {GAMMA, 50}}),
            row(RDT_DONE, {{ALPHA, 90}, {BETA, 70}}),
            row(POS_PF, {{ALPHA, 40}, {BETA, 30}}),
            row(SIMPLE_OLD, {{ALPHA, 40}, {BETA, 30}, {GAMMA, 31}}),
            row(ACT_OLD, {{ALPHA, 38}, {BETA, 30}, {GAMMA, gamma_act}}),
            row(SEVCONF_OLD, {{ALPHA, 5}}),
        };
    };
    struct Expect {
        std::string prefix, line;
    };
    const Expect doubted[] = {
        {"| Suspected cases received |", "| Suspected cases received | 229 (figure to validate) |  |"},
        {"| Confirmed cases |", "| Confirmed cases | 106 (figure to validate) |  |"},
        {"| Incidence per 1,000", "| Incidence per 1,000 inhabitants (annualised) | 12.7 (figure to validate) |  |"},
        {"| Severe cases (% of confirmed) |", "| Severe cases (% of confirmed) | 4.7% (figure to validate) | <10% |"},
        {"| CSI Alpha |", "| CSI Alpha | 100 | {{Y}}90% | 44% | {{Y}}11% |"},
        {"| CSI Beta |", "| CSI Beta | 69 (figure to validate) | 101% (figure to validate) | 43% | {{G}}0% |"},
        {"| CS Gamma |", "| CS Gamma | 60 | {{Y}}83% | 62% (figure to validate) | 0% (figure to validate) |"},
        {"**CSI Alpha** shows", "**CSI Alpha** shows the highest test positivity (44%); it should be prioritised for "
                                "vector control and community sensitisation. Not ranked, as a figure to validate: CS "
                                "Gamma."},
    };
    const report::Lines lines = run(rows_of(70, 40), malaria_bands(), 1, "202601");
    for (const Expect& e : doubted) EXPECT_EQ(starting(lines, e.prefix), e.line) << e.prefix;
    const std::string burden = starting(lines, "Health facilities of the district received");
    for (const char* marked : {"received **229** (figure to validate) suspected", "and **106** (figure to validate) confirmed",
                               "(annualised)** (figure to validate).", "**5%** (figure to validate) of confirmed cases"})
        EXPECT_NE(burden.find(marked), std::string::npos) << marked << "\n" << burden;
    // Within their wholes, the same figures stand bare.
    const report::Lines sound = run(rows_of(69, 31), malaria_bands(), 1, "202601");
    EXPECT_EQ(starting(sound, "| Suspected cases received |"), "| Suspected cases received | 229 |  |");
    EXPECT_EQ(starting(sound, "| Confirmed cases |"), "| Confirmed cases | 106 |  |");
    EXPECT_EQ(starting(sound, "| Severe cases (% of confirmed) |"), "| Severe cases (% of confirmed) | {{G}}4.7% | <10% |");
    EXPECT_EQ(starting(sound, "| CS Gamma |"), "| CS Gamma | 60 | {{Y}}83% | 62% | {{G}}0% |");
    // In French alike.
    i18n::set_lang("fr");
    const report::Lines fr = run(rows_of(70, 40), malaria_bands(), 1, "202601");
    EXPECT_EQ(starting(fr, "| Cas suspects reçus |"), "| Cas suspects reçus | 229 (chiffre à valider) |  |");
    EXPECT_EQ(starting(fr, "| Cas confirmés |"), "| Cas confirmés | 106 (chiffre à valider) |  |");
    EXPECT_NE(starting(fr, "Les formations sanitaires du district ont reçu").find("et **106** (chiffre à valider) confirmés"),
              std::string::npos);
    i18n::set_lang("en");
}

TEST_F(HalvernMalariaSection, ACellLeftBlankOnTheLinesOfItsCountsIsNamedBesideTheRankingAndUnderTheParagraphAndTable) {
    // Over Q1 2026 CSI Alpha fills the 2026 form's lines and CSI Beta the
    // older form's, the same figures each month. In February Alpha sent its
    // severe-suspicion cell blank and Beta its tested cell, in March Alpha its
    // positive-RDT cell: the counts take them as nothing, and the section
    // names them under the burden paragraph, under the facility table, and
    // beside Beta where its positivity (over its cases tested) ranks it
    // highest. Each also left blank in February the other form's line it
    // filled in December (Alpha the older suspected line, Beta the split
    // simple one): the counts read the other form's lines that month, so
    // those cells are named nowhere.
    const auto month_doc = [&](const std::string& code, bool with_blanks) {
        const bool feb = code == "202602", mar = code == "202603";
        std::vector<Json> rows = {
            row(SUSP_SIMPLE, {{ALPHA, 40}}),
            row(SUSP_SEVERE, feb && with_blanks ? Values{} : Values{{ALPHA, 5}}),
            row(TESTED_RDT, {{ALPHA, 30}}),
            row(RDT_DONE, {{ALPHA, 30}}),
            row(POS_PF, mar && with_blanks ? Values{} : Values{{ALPHA, 6}}),
            row(SIMPLE_RDT, {{ALPHA, 6}}),
            row(SUSP_OLD, {{BETA, 30}}),
            row(TESTED_OLD, feb && with_blanks ? Values{} : Values{{BETA, 25}}),
            row(SIMPLE_OLD, {{BETA, 10}}),
        };
        Json doc = document("District Dunor", rows, code);
        if (with_blanks && feb)
            doc["values_blank"] = {
                {{"facility", ALPHA}, {"element", SUSP_SEVERE}, {"category", "default"}, {"value", ""}},
                {{"facility", BETA}, {"element", TESTED_OLD}, {"category", "default"}, {"value", ""}},
                {{"facility", ALPHA}, {"element", SUSP_OLD}, {"category", "default"}, {"value", ""}},
                {{"facility", BETA}, {"element", SUSP_SIMPLE}, {"category", "default"}, {"value", ""}}};
        if (with_blanks && mar)
            doc["values_blank"] = {{{"facility", ALPHA}, {"element", POS_PF}, {"category", "default"}, {"value", ""}}};
        return doc;
    };
    for (const bool with_blanks : {true, false}) {
        SCOPED_TRACE(with_blanks ? "three cells left blank" : "every cell sent");
        // December: Alpha on the older suspected line, Beta on the split one.
        put_doc("202512", "District_Dunor",
                document("District Dunor", {row(SUSP_OLD, {{ALPHA, 45}}), row(SUSP_SIMPLE, {{BETA, 30}})}, "202512"));
        for (const std::string code : {"202601", "202602", "202603"})
            put_doc(code, "District_Dunor", month_doc(code, with_blanks));
        const double f = with_blanks ? 1 : 0;
        const report::Lines lines =
            run({row(SUSP_SIMPLE, {{ALPHA, 120}}), row(SUSP_SEVERE, {{ALPHA, 15 - 5 * f}}), row(TESTED_RDT, {{ALPHA, 90}}),
                 row(RDT_DONE, {{ALPHA, 90}}), row(POS_PF, {{ALPHA, 18 - 6 * f}}), row(SIMPLE_RDT, {{ALPHA, 18}}),
                 row(SUSP_OLD, {{BETA, 90}}), row(TESTED_OLD, {{BETA, 75 - 25 * f}}), row(SIMPLE_OLD, {{BETA, 30}})},
                Json::object());
        for (const std::string lang : {"en", "fr"}) {
            SCOPED_TRACE(lang);
            const report::Lines shown = lang == "en" ? lines : [&] {
                i18n::set_lang("fr");
                report::Lines fr = run({row(SUSP_SIMPLE, {{ALPHA, 120}}), row(SUSP_SEVERE, {{ALPHA, 15 - 5 * f}}),
                                        row(TESTED_RDT, {{ALPHA, 90}}), row(RDT_DONE, {{ALPHA, 90}}),
                                        row(POS_PF, {{ALPHA, 18 - 6 * f}}), row(SIMPLE_RDT, {{ALPHA, 18}}),
                                        row(SUSP_OLD, {{BETA, 90}}), row(TESTED_OLD, {{BETA, 75 - 25 * f}}),
                                        row(SIMPLE_OLD, {{BETA, 30}})},
                                       Json::object());
                i18n::set_lang("en");
                return fr;
            }();
            std::string all;
            for (const std::string& line : shown) all += line + "\n";
            const bool en = lang == "en";
            // Each note names the three cells, and no cell of the other
            // form's lines.
            const std::string note =
                en ? "_Cells left blank in the forms, counted as nothing: CSI Alpha (Feb 2026: Cases hospitalized for "
                     "suspected severe malaria; Mar 2026: Positive RDTs (Plasmodium falciparum only)), CSI Beta (Feb "
                     "2026: Suspected cases tested (any test))._"
                   : "_Cellules laissées vides dans les formulaires, comptées comme nulles : CSI Alpha (février 2026 : "
                     "Nombre de cas hospitalisés pour suspicion de paludisme grave ; mars 2026 : TDR positifs (Plasmodium "
                     "falciparum seulement)), CSI Beta (février 2026 : Nombre de cas suspects ayant été testés (tout "
                     "type de test))._";
            EXPECT_EQ(std::count(shown.begin(), shown.end(), note), with_blanks ? 2 : 0) << all;
            EXPECT_EQ(all.find(en ? "counted as nothing" : "comptées comme nulles") != std::string::npos, with_blanks)
                << all;
            // Both positivities count a cell left blank: neither is ranked.
            const std::string ranked = starting(shown, "**CSI Beta**");
            if (with_blanks)
                EXPECT_EQ(holding(shown, en ? "the highest test positivity" : "la plus forte positivité"), 0u) << all;
            else
                EXPECT_NE(ranked.find(en ? " (40%); it should" : " (40\u00a0%) ; elle devrait"), std::string::npos)
                    << ranked;
        }
    }
    i18n::set_lang("en");
}

TEST_F(HalvernMalariaSection, APositivityCountingACellLeftBlankIsNotRankedAndNamedWithItsCells) {
    // Over Q1 2026 CSI Alpha records 12 positive RDTs of 30 each month
    // (40 %), CSI Beta 15 of 30 (50 %) and CS Gamma, on the older form, 15
    // cases confirmed of 30 tested (50 %). Where Beta left its RDTs-done
    // cell blank in February, or Gamma its cases-tested cell in March, that
    // facility's positivity (75 %) counts a month's positives over no test:
    // it is left out of the ranking and named after it with its cell, and
    // the next facility is the highest.
    const auto blank = [](const std::string& facility, const std::string& element) {
        return Json{{"facility", facility}, {"element", element}, {"category", "default"}, {"value", ""}};
    };
    struct Case {
        const char* what;
        std::string lang, facility, element, month, sentence;
    };
    const Case cases[] = {
        {"RDTs done left blank", "en", BETA, RDT_DONE, "202602",
         "**CS Gamma** shows the highest test positivity (50%); it should be prioritised for vector control and "
         "community sensitisation. Not ranked, cells left blank, counted as nothing: CSI Beta (Feb 2026: RDTs carried out)."},
        {"RDTs done left blank", "fr", BETA, RDT_DONE, "202602",
         nb("**CS Gamma** présente la plus forte positivité des tests (50_%) ; elle devrait être priorisée pour la "
            "lutte antivectorielle et la sensibilisation communautaire. Hors classement, cellules laissées vides, "
            "comptées comme nulles : CSI Beta (février 2026 : Nombre total de TDR réalisés).")},
        {"cases tested left blank", "en", GAMMA, TESTED_OLD, "202603",
         "**CSI Beta** shows the highest test positivity (50%); it should be prioritised for vector control and "
         "community sensitisation. Not ranked, cells left blank, counted as nothing: CS Gamma (Mar 2026: Suspected "
         "cases tested (any test))."},
        {"cases tested left blank", "fr", GAMMA, TESTED_OLD, "202603",
         nb("**CSI Beta** présente la plus forte positivité des tests (50_%) ; elle devrait être priorisée pour la "
            "lutte antivectorielle et la sensibilisation communautaire. Hors classement, cellules laissées vides, "
            "comptées comme nulles : CS Gamma (mars 2026 : Nombre de cas suspects ayant été testés (tout type de "
            "test)).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + c.lang);
        // A facility's cell of a line, or none in the month it left blank.
        const auto cell = [&](const std::string& facility, const std::string& element, const std::string& month,
                              double value) {
            return facility == c.facility && element == c.element && month == c.month ? Values{}
                                                                                      : Values{{facility, value}};
        };
        const auto cells = [&](const std::string& element, const std::string& month,
                               std::initializer_list<std::pair<std::string, double>> values) {
            Values out;
            for (const auto& [facility, value] : values)
                for (const auto& v : cell(facility, element, month, value)) out.push_back(v);
            return out;
        };
        for (const std::string m : {"202601", "202602", "202603"}) {
            Json doc = document("District Dunor",
                                {row(SUSP_SIMPLE, {{ALPHA, 40}, {BETA, 40}}),
                                 row(RDT_DONE, cells(RDT_DONE, m, {{ALPHA, 30}, {BETA, 30}})),
                                 row(POS_PF, {{ALPHA, 12}, {BETA, 15}}), row(SUSP_OLD, {{GAMMA, 40}}),
                                 row(TESTED_OLD, cells(TESTED_OLD, m, {{GAMMA, 30}})), row(SIMPLE_OLD, {{GAMMA, 15}})},
                                m);
            if (m == c.month) doc["values_blank"] = {blank(c.facility, c.element)};
            put_doc(m, "District_Dunor", doc);
        }
        const bool beta = c.facility == BETA;
        i18n::set_lang(c.lang);
        const report::Lines lines =
            run({row(SUSP_SIMPLE, {{ALPHA, 120}, {BETA, 120}}), row(RDT_DONE, {{ALPHA, 90}, {BETA, beta ? 60. : 90.}}),
                 row(POS_PF, {{ALPHA, 36}, {BETA, 45}}), row(SUSP_OLD, {{GAMMA, 120}}),
                 row(TESTED_OLD, {{GAMMA, beta ? 90. : 60.}}), row(SIMPLE_OLD, {{GAMMA, 45}})},
                Json::object());
        EXPECT_EQ(holding(lines, c.sentence), 1u) << text_of(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernMalariaSection, TheFacilityTableMarksAPositivityCountingACellLeftBlankOnItsOwnLines) {
    // Over Q1 2026 CSI Alpha records 12 positive RDTs of 30 each month, CSI
    // Beta 15 of 30, both with their simple cases confirmed by RDT, and CS
    // Gamma, on the older form, 15 cases confirmed of 30 tested. A
    // facility's positivity that counts a cell it left blank on the lines it
    // is counted from (Beta's positive RDTs, Gamma's cases tested or
    // confirmed) is marked in the facility table, as the ranking leaves it
    // out, and the note under the table names that cell. A cell left blank
    // on a line the positivity does not count (Alpha's simple cases
    // confirmed, beside its RDTs) leaves it bare.
    const auto blank = [](const std::string& facility, const std::string& element) {
        return Json{{"facility", facility}, {"element", element}, {"category", "default"}, {"value", ""}};
    };
    struct Case {
        const char* what;
        std::string lang, facility, element, month, row_start, positivity, cell;
        // CS Gamma's tested and severe shares, which count the same cells
        // (empty: not checked).
        std::string tested = {}, severe = {};
    };
    const Case cases[] = {
        {"positive RDTs left blank", "en", BETA, POS_PF, "202602", "| CSI Beta |", "33% (figure to validate)",
         "CSI Beta (Feb 2026: Positive RDTs (Plasmodium falciparum only))"},
        {"positive RDTs left blank", "fr", BETA, POS_PF, "202602", "| CSI Beta |", nb("33_% (chiffre à valider)"),
         "CSI Beta (février 2026 : TDR positifs (Plasmodium falciparum seulement))"},
        {"cases tested left blank", "en", GAMMA, TESTED_OLD, "202603", "| CS Gamma |", "75% (figure to validate)",
         "CS Gamma (Mar 2026: Suspected cases tested (any test))", "50% (figure to validate)", "{{G}}0%"},
        {"cases tested left blank", "fr", GAMMA, TESTED_OLD, "202603", "| CS Gamma |", nb("75_% (chiffre à valider)"),
         "CS Gamma (mars 2026 : Nombre de cas suspects ayant été testés (tout type de test))",
         nb("50_% (chiffre à valider)"), nb("{{G}}0_%")},
        {"cases confirmed left blank", "en", GAMMA, SIMPLE_OLD, "202601", "| CS Gamma |", "33% (figure to validate)",
         "CS Gamma (Jan 2026: ", "{{R}}75%", "0% (figure to validate)"},
        {"cases confirmed left blank", "fr", GAMMA, SIMPLE_OLD, "202601", "| CS Gamma |",
         nb("33_% (chiffre à valider)"), "CS Gamma (janvier 2026 : ", nb("{{R}}75_%"), nb("0_% (chiffre à valider)")},
        {"simple cases confirmed by RDT left blank", "en", ALPHA, SIMPLE_RDT, "202602", "| CSI Alpha |", "40%",
         "CSI Alpha (Feb 2026: "},
        {"simple cases confirmed by RDT left blank", "fr", ALPHA, SIMPLE_RDT, "202602", "| CSI Alpha |", nb("40_%"),
         "CSI Alpha (février 2026 : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + c.lang);
        // A facility's cells of a line, but the one it left blank.
        const auto cells = [&](const std::string& element, const std::string& month,
                               std::initializer_list<std::pair<std::string, double>> values) {
            Values out;
            for (const auto& [facility, value] : values)
                if (facility != c.facility || element != c.element || month != c.month) out.emplace_back(facility, value);
            return out;
        };
        // The quarter's count of a facility's line: its months, less the one left blank.
        const auto total = [&](const std::string& facility, const std::string& element, double each) {
            return facility == c.facility && element == c.element ? 2 * each : 3 * each;
        };
        for (const std::string m : {"202601", "202602", "202603"}) {
            Json doc = document("District Dunor",
                                {row(SUSP_SIMPLE, {{ALPHA, 40}, {BETA, 40}}),
                                 row(RDT_DONE, {{ALPHA, 30}, {BETA, 30}}),
                                 row(POS_PF, cells(POS_PF, m, {{ALPHA, 12}, {BETA, 15}})),
                                 row(SIMPLE_RDT, cells(SIMPLE_RDT, m, {{ALPHA, 12}, {BETA, 15}})),
                                 row(SUSP_OLD, {{GAMMA, 40}}), row(TESTED_OLD, cells(TESTED_OLD, m, {{GAMMA, 30}})),
                                 row(SIMPLE_OLD, cells(SIMPLE_OLD, m, {{GAMMA, 15}}))},
                                m);
            if (m == c.month) doc["values_blank"] = {blank(c.facility, c.element)};
            put_doc(m, "District_Dunor", doc);
        }
        i18n::set_lang(c.lang);
        const report::Lines lines =
            run({row(SUSP_SIMPLE, {{ALPHA, 120}, {BETA, 120}}), row(RDT_DONE, {{ALPHA, 90}, {BETA, 90}}),
                 row(POS_PF, {{ALPHA, 36}, {BETA, total(BETA, POS_PF, 15)}}),
                 row(SIMPLE_RDT, {{ALPHA, total(ALPHA, SIMPLE_RDT, 12)}, {BETA, 45}}), row(SUSP_OLD, {{GAMMA, 120}}),
                 row(TESTED_OLD, {{GAMMA, total(GAMMA, TESTED_OLD, 30)}}),
                 row(SIMPLE_OLD, {{GAMMA, total(GAMMA, SIMPLE_OLD, 15)}})},
                Json::object());
        const std::string all = text_of(lines);
        // The row's positivity, its fourth cell.
        const std::string shown = starting(lines, c.row_start);
        std::vector<std::string> parts;
        for (std::size_t at = 0, bar; (bar = shown.find(" | ", at)) != std::string::npos; at = bar + 3)
            parts.push_back(shown.substr(at, bar - at));
        ASSERT_GE(parts.size(), 4u) << all;
        EXPECT_EQ(parts[3], c.positivity) << shown;
        if (!c.tested.empty()) EXPECT_EQ(parts[2], c.tested) << shown;
        if (!c.severe.empty()) {
            const std::string last = shown.substr(shown.rfind(" | ") + 3);
            EXPECT_EQ(last.substr(0, last.rfind(" |")), c.severe) << shown;
        }
        // The note under the table names the cell.
        const auto table = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.starts_with("### Malaria indicators per health facility") ||
                   l.starts_with("### Indicateurs du paludisme par formation sanitaire");
        });
        ASSERT_NE(table, lines.end()) << all;
        const std::string head = c.lang == "en" ? "_Cells left blank in the forms, counted as nothing: "
                                                : "_Cellules laissées vides dans les formulaires, comptées comme nulles : ";
        const auto note = std::find_if(table, lines.end(), [&](const std::string& l) { return l.starts_with(head); });
        ASSERT_NE(note, lines.end()) << all;
        EXPECT_NE(note->find(c.cell), std::string::npos) << *note;
        // The chart draws the bar of a marked cell apart, its caption naming it.
        const auto chart = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.starts_with("![Figure") && (l.find("positivity rate per health facility") != std::string::npos ||
                                                 l.find("positivité des tests de paludisme par formation") !=
                                                     std::string::npos);
        });
        ASSERT_NE(chart, lines.end()) << all;
        const bool marked = c.positivity.find("valid") != std::string::npos;
        EXPECT_EQ(chart->find(c.lang == "en" ? " \u2014 figure to validate: " : " \u2014 chiffre \u00E0 valider : ") !=
                      std::string::npos && chart->find(c.facility) != std::string::npos,
                  marked)
            << *chart;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernMalariaSection, TheCellsLeftBlankOfTheIptAndLlinLinesAreNamedWhereTheirFiguresArePrinted) {
    // CSI Beta left its IPT2 cell blank in February, CS Gamma its IPT3 cell
    // in January, CSI Alpha its LLIN cell in March and its IPT1 cell, a line
    // the section does not print. The section's one note of cells left
    // blank names the IPT cells where the coverages are printed (against
    // the expected pregnant women) and the LLIN cell where its share of the
    // women received at ANC1 is.
    const std::string tpi1 = "VURU_1.1.Nombre de femmes enceintes ayant reçu la TPI 1 en CPN";
    const auto blank = [](const std::string& facility, const std::string& element) {
        return Json{{"facility", facility}, {"element", element}, {"category", "default"}, {"value", ""}};
    };
    for (const std::string m : {"202601", "202602", "202603"}) {
        const bool jan = m == "202601", feb = m == "202602", mar = m == "202603";
        Json doc = document("District Dunor",
                            {row(SUSP_OLD, {{ALPHA, 40}, {BETA, 30}, {GAMMA, 20}}),
                             row(tpi1, mar ? Values{{BETA, 9}} : Values{{ALPHA, 10}, {BETA, 9}}),
                             row(TPI2, feb ? Values{{ALPHA, 8}} : Values{{ALPHA, 8}, {BETA, 7}}),
                             row(TPI3, jan ? Values{{ALPHA, 6}} : Values{{ALPHA, 6}, {GAMMA, 5}}),
                             row(MILDA, mar ? Values{{BETA, 9}} : Values{{ALPHA, 10}, {BETA, 9}}),
                             row(ANC1, {{ALPHA, 12}, {BETA, 10}})},
                            m);
        if (jan) doc["values_blank"] = {blank(GAMMA, TPI3)};
        if (feb) doc["values_blank"] = {blank(BETA, TPI2)};
        if (mar) doc["values_blank"] = {blank(ALPHA, MILDA), blank(ALPHA, tpi1)};
        put_doc(m, "District_Dunor", doc);
    }
    const auto quarter = [&](bool anc1) {
        std::vector<Json> rows = {row(SUSP_OLD, {{ALPHA, 120}, {BETA, 90}, {GAMMA, 60}}),
                                  row(tpi1, {{ALPHA, 20}, {BETA, 27}}), row(TPI2, {{ALPHA, 24}, {BETA, 14}}),
                                  row(TPI3, {{ALPHA, 18}, {GAMMA, 10}}), row(MILDA, {{ALPHA, 20}, {BETA, 27}})};
        if (anc1) rows.push_back(row(ANC1, {{ALPHA, 36}, {BETA, 30}}));
        return rows;
    };
    // Each facility's cell as the note names it, in each language; the
    // note names the facilities in their order.
    const std::map<std::string, std::pair<std::string, std::string>> cell = {
        {"ipt3", {"CS Gamma (Jan 2026: Pregnant women given IPTp3 at ANC)",
                  "CS Gamma (janvier 2026 : Nombre de femmes enceintes ayant reçu la TPI 3 en CPN)"}},
        {"llin", {"CSI Alpha (Mar 2026: LLINs distributed to pregnant women)",
                  "CSI Alpha (mars 2026 : Nombre de moustiquaires (MILDA) distribuées aux femmes enceintes)"}},
        {"ipt2", {"CSI Beta (Feb 2026: Pregnant women given IPTp2 at ANC)",
                  "CSI Beta (février 2026 : Nombre de femmes enceintes ayant reçu la TPI 2 en CPN)"}},
    };
    struct Case {
        std::string lang;
        bool expected_pw, anc1;
    };
    const Case cases[] = {{"en", true, true},  {"fr", true, true},  {"en", false, true},  {"fr", false, true},
                          {"en", true, false}, {"fr", true, false}, {"en", false, false}, {"fr", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + (c.expected_pw ? ", IPT printed" : ", no IPT") +
                     (c.anc1 ? ", LLIN printed" : ", no LLIN"));
        const bool en = c.lang == "en";
        std::string cells;  // empty: no note of cells left blank
        for (const std::string named : {"ipt3", "llin", "ipt2"})
            if (named == "llin" ? c.anc1 : c.expected_pw)
                cells += (cells.empty() ? "" : ", ") + (en ? cell.at(named).first : cell.at(named).second);
        i18n::set_lang(c.lang);
        const report::Lines lines = run(quarter(c.anc1), c.expected_pw ? bands({{EXPECTED, 400}}) : Json::object());
        const std::string head = en ? "_Cells left blank in the forms, counted as nothing: "
                                    : "_Cellules laissées vides dans les formulaires, comptées comme nulles : ";
        EXPECT_EQ(holding(lines, head), cells.empty() ? 0u : 1u) << text_of(lines);
        if (!cells.empty()) EXPECT_EQ(holding(lines, head + cells + "._"), 1u) << text_of(lines);
        EXPECT_EQ(holding(lines, en ? "| IPT2 coverage" : "| Couverture TPI2"), c.expected_pw ? 1u : 0u);
        EXPECT_EQ(holding(lines, en ? "| LLIN distributed in ANC" : "| MILDA distribuées en CPN"), c.anc1 ? 1u : 0u);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernMalariaSection, TheIpt3CoverageNamesTheMonthsItsCountLacksAndAnIptLineNoFacilitySentIsMissing) {
    // CSI Alpha sends its IPT3 doses every month; CSI Beta's March form is
    // not received, or comes without the IPT3 line; where both send the
    // line in January alone, most of the count's facility-months are
    // missing: the coverage is to validate and not judged. No facility
    // sent the IPT2 line: its coverage is missing, not 0 %.
    using Month = std::vector<std::pair<std::string, double>>;  // IPT3 doses; a facility without is a form without
    struct Case {
        const char* what;
        const char* lang;
        std::vector<std::string> beta_sends;  // the months CSI Beta's form came in
        std::vector<Month> ipt3;              // January to March
        std::string sentence;
    };
    const std::vector<std::string> all = {"202601", "202602", "202603"};
    const Case cases[] = {
        {"a form not received", "en", {"202601", "202602"},
         {{{ALPHA, 20}, {BETA, 10}}, {{ALPHA, 20}, {BETA, 10}}, {{ALPHA, 20}}},
         "IPT3 coverage among expected pregnant women reached **13%** (no form received from CSI Beta (Mar 2026)) — "
         "intermittent preventive treatment must be strengthened at ANC."},
        {"a form without the line", "en", all,
         {{{ALPHA, 20}, {BETA, 10}}, {{ALPHA, 20}, {BETA, 10}}, {{ALPHA, 20}}},
         "IPT3 coverage among expected pregnant women reached **13%** (forms without the line from CSI Beta (Mar "
         "2026)) — intermittent preventive treatment must be strengthened at ANC."},
        {"a form not received, in French", "fr", {"202601", "202602"},
         {{{ALPHA, 20}, {BETA, 10}}, {{ALPHA, 20}, {BETA, 10}}, {{ALPHA, 20}}},
         nb("La couverture en TPI3 parmi les femmes enceintes attendues a atteint **13_%** (aucun formulaire reçu de "
            "CSI Beta (mars 2026)) — le traitement préventif intermittent doit être renforcé en CPN.")},
        {"most facility-months missing", "en", all, {{{ALPHA, 60}, {BETA, 20}}, {}, {}},
         "IPT3 coverage among expected pregnant women reached **13%** (figure to validate) (forms without the line "
         "from CSI Alpha (Feb 2026, Mar 2026), CSI Beta (Feb 2026, Mar 2026))."},
    };
    for (const Case& c : cases) {
        i18n::set_lang(c.lang);
        for (std::size_t at = 0; at < all.size(); ++at) {
            Month susp = {{ALPHA, 30}};
            if (std::find(c.beta_sends.begin(), c.beta_sends.end(), all[at]) != c.beta_sends.end())
                susp.emplace_back(BETA, 10);
            std::vector<Json> rows = {row(SUSP_OLD, susp)};
            if (!c.ipt3[at].empty()) rows.push_back(row(TPI3, c.ipt3[at]));
            put_doc(all[at], "District_Dunor", document("District Dunor", rows, all[at]));
        }
        Month total;
        for (const Month& month : c.ipt3)
            for (const auto& [facility, doses] : month) {
                auto it = std::find_if(total.begin(), total.end(), [&](const auto& t) { return t.first == facility; });
                if (it == total.end()) total.emplace_back(facility, doses);
                else it->second += doses;
            }
        const auto lines = run({row(SUSP_OLD, {{ALPHA, 90}, {BETA, 20}}), row(TPI3, total)}, bands({{EXPECTED, 2400}}));
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(c.sentence) != std::string::npos;
        })) << c.what << "\n" << ::testing::PrintToString(lines);
        const bool en = std::string(c.lang) == "en";
        EXPECT_EQ(starting(lines, en ? "| IPT2 coverage (pregnant women) |" : "| Couverture TPI2 (femmes enceintes) |"),
                  en ? "| IPT2 coverage (pregnant women) | — | ≥60% |" : nb("| Couverture TPI2 (femmes enceintes) | — | ≥60_% |"))
            << c.what;
    }
}

TEST_F(HalvernMalariaSection, TheIpt2CoverageNamesTheMonthsItsCountLacksUnderTheTable) {
    // CSI Alpha sends its IPT2 doses every month; CSI Beta's March form is
    // not received, or comes without the IPT2 line: the note under the
    // indicator table names that month beside the IPT2 coverage (the IPT3
    // coverage's months are named in its sentence; where no dose of IPT3
    // was given there is no sentence, and the note names them too). Where
    // both send the line in January alone, most of the count's
    // facility-months are missing: the coverage is to validate, not graded.
    using Month = std::vector<std::pair<std::string, double>>;  // doses; a facility without is a form without
    struct Case {
        const char* what;
        const char* lang;
        std::vector<std::string> beta_sends;  // the months CSI Beta's form came in
        std::vector<Month> ipt2, ipt3;        // January to March
        std::string cell, note;               // the IPT2 row; the note under the table (none if empty)
    };
    const std::vector<std::string> all = {"202601", "202602", "202603"};
    const std::vector<Month> sent = {{{ALPHA, 20}, {BETA, 10}}, {{ALPHA, 20}, {BETA, 10}}, {{ALPHA, 20}, {BETA, 10}}};
    const std::vector<Month> beta_left = {{{ALPHA, 20}, {BETA, 10}}, {{ALPHA, 20}, {BETA, 10}}, {{ALPHA, 20}}};
    const std::vector<Month> none_given = {{{ALPHA, 0}, {BETA, 0}}, {{ALPHA, 0}, {BETA, 0}}, {{ALPHA, 0}}};
    const Case cases[] = {
        {"every month sent", "en", all, sent, sent, "| IPT2 coverage (pregnant women) | {{R}}15.0% | ≥60% |", ""},
        {"a form not received", "en", {"202601", "202602"}, beta_left, beta_left,
         "| IPT2 coverage (pregnant women) | {{R}}13.3% | ≥60% |",
         "_Months missing from the totals of the table, counted as nothing: IPT2 coverage: no form received from CSI "
         "Beta (Mar 2026)._"},
        {"a form not received", "fr", {"202601", "202602"}, beta_left, beta_left,
         nb("| Couverture TPI2 (femmes enceintes) | {{R}}13,3_% | ≥60_% |"),
         "_Mois manquants aux totaux du tableau, comptés comme nuls : couverture TPI2 : aucun formulaire reçu de CSI "
         "Beta (mars 2026)._"},
        {"a form without the line", "fr", all, beta_left, sent,
         nb("| Couverture TPI2 (femmes enceintes) | {{R}}13,3_% | ≥60_% |"),
         "_Mois manquants aux totaux du tableau, comptés comme nuls : couverture TPI2 : formulaires sans la ligne de "
         "CSI Beta (mars 2026)._"},
        {"no IPT3 dose given", "en", {"202601", "202602"}, beta_left, none_given,
         "| IPT2 coverage (pregnant women) | {{R}}13.3% | ≥60% |",
         "_Months missing from the totals of the table, counted as nothing: IPT2 coverage, IPT3 coverage: no form "
         "received from CSI Beta (Mar 2026)._"},
        {"most facility-months missing", "en", all, {{{ALPHA, 60}, {BETA, 20}}, {}, {}}, sent,
         "| IPT2 coverage (pregnant women) | 13.3% (figure to validate) | ≥60% |",
         "_Months missing from the totals of the table, counted as nothing: IPT2 coverage: forms without the line "
         "from CSI Alpha (Feb 2026, Mar 2026), CSI Beta (Feb 2026, Mar 2026)._"},
        {"most facility-months missing", "fr", all, {{{ALPHA, 60}, {BETA, 20}}, {}, {}}, sent,
         nb("| Couverture TPI2 (femmes enceintes) | 13,3_% (chiffre à valider) | ≥60_% |"),
         "_Mois manquants aux totaux du tableau, comptés comme nuls : couverture TPI2 : formulaires sans la ligne de "
         "CSI Alpha (février 2026, mars 2026), CSI Beta (février 2026, mars 2026)._"},
    };
    const auto total = [](const std::vector<Month>& months) {
        Month out;
        for (const Month& month : months)
            for (const auto& [facility, doses] : month) {
                auto it = std::find_if(out.begin(), out.end(), [&](const auto& t) { return t.first == facility; });
                if (it == out.end()) out.emplace_back(facility, doses);
                else it->second += doses;
            }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + c.lang);
        i18n::set_lang(c.lang);
        for (std::size_t at = 0; at < all.size(); ++at) {
            Month susp = {{ALPHA, 30}};
            if (std::find(c.beta_sends.begin(), c.beta_sends.end(), all[at]) != c.beta_sends.end())
                susp.emplace_back(BETA, 10);
            std::vector<Json> rows = {row(SUSP_OLD, susp)};
            if (!c.ipt2[at].empty()) rows.push_back(row(TPI2, c.ipt2[at]));
            if (!c.ipt3[at].empty()) rows.push_back(row(TPI3, c.ipt3[at]));
            put_doc(all[at], "District_Dunor", document("District Dunor", rows, all[at]));
        }
        const auto lines = run({row(SUSP_OLD, {{ALPHA, 90}, {BETA, 20}}), row(TPI2, total(c.ipt2)),
                                row(TPI3, total(c.ipt3))},
                               bands({{EXPECTED, 2400}}));
        const std::string en_head = "| IPT2 coverage (pregnant women) |", fr_head = "| Couverture TPI2 (femmes enceintes) |";
        EXPECT_EQ(starting(lines, std::string(c.lang) == "en" ? en_head : fr_head), c.cell) << text_of(lines);
        const std::string head = std::string(c.lang) == "en" ? "_Months missing from the totals of the table"
                                                             : "_Mois manquants aux totaux du tableau";
        EXPECT_EQ(holding(lines, head), c.note.empty() ? 0u : 1u) << text_of(lines);
        if (!c.note.empty()) EXPECT_EQ(holding(lines, c.note), 1u) << text_of(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernMalariaSection, TheLlinShareOverWomenOfFormsWithoutTheLlinLineIsToValidate) {
    // Each month CSI Alpha gives 8 LLINs of 10 women received at ANC1 and
    // CSI Beta 8 of 10. Where Beta's March form comes without the LLIN line,
    // its 10 women of March are counted over no net: the share (40 of 60, 67 %)
    // is to validate, graded and judged no more, and the note under the
    // table names that month. Every month sent, it is graded.
    struct Case {
        const char* what;
        const char* lang;
        bool beta_march_llins;
        std::string cell, sentence, note;  // note: none if empty
    };
    const Case cases[] = {
        {"every month sent", "en", true, "| LLIN distributed in ANC | {{G}}80.0% | ≥80% |",
         "LLIN distribution at ANC covered **80%** of women received at ANC1.", ""},
        {"a form without the line", "en", false, "| LLIN distributed in ANC | 66.7% (figure to validate) | ≥80% |",
         "LLIN distribution at ANC covered **67%** (figure to validate) of women received at ANC1.",
         "_Figure to validate: women received at ANC1 counted in the shares above from months whose form held no "
         "figure of the share's line, which the share counts as none: LLINs given at ANC: CSI Beta (Mar 2026). Check the recording with the facilities before "
         "publication._"},
        {"a form without the line", "fr", false,
         nb("| MILDA distribuées en CPN | 66,7_% (chiffre à valider) | ≥80_% |"),
         nb("La distribution de MILDA en CPN a couvert **67_%** (chiffre à valider) des femmes reçues en CPN1."),
         "_Chiffre à valider : femmes reçues en CPN1 comptées dans les parts ci-dessus de mois dont le formulaire ne "
         "portait aucun chiffre de la ligne de la part, que la part compte pour aucun : MILDA distribuées en CPN : "
         "CSI Beta (mars 2026). Vérifier l'enregistrement auprès des formations sanitaires avant publication._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + c.lang);
        i18n::set_lang(c.lang);
        for (const std::string m : {"202601", "202602", "202603"}) {
            const bool without = m == "202603" && !c.beta_march_llins;
            put_doc(m, "District_Dunor",
                    document("District Dunor",
                             {row(SUSP_OLD, {{ALPHA, 30}, {BETA, 30}}),
                              row(MILDA, without ? Values{{ALPHA, 8}} : Values{{ALPHA, 8}, {BETA, 8}}),
                              row(ANC1, {{ALPHA, 10}, {BETA, 10}})},
                             m));
        }
        const auto lines = run({row(SUSP_OLD, {{ALPHA, 90}, {BETA, 90}}),
                                row(MILDA, {{ALPHA, 24}, {BETA, c.beta_march_llins ? 24. : 16.}}),
                                row(ANC1, {{ALPHA, 30}, {BETA, 30}})},
                               Json::object());
        const std::string head = std::string(c.lang) == "en" ? "| LLIN distributed in ANC |" : "| MILDA distribuées en CPN |";
        EXPECT_EQ(starting(lines, head), c.cell) << text_of(lines);
        EXPECT_EQ(holding(lines, c.sentence), 1u) << text_of(lines);
        const std::string note_head = std::string(c.lang) == "en" ? "_Figure to validate: women received at ANC1"
                                                                  : "_Chiffre à valider : femmes reçues en CPN1";
        EXPECT_EQ(holding(lines, note_head), c.note.empty() ? 0u : 1u) << text_of(lines);
        if (!c.note.empty()) EXPECT_EQ(holding(lines, c.note), 1u) << text_of(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernMalariaSection, TheCellsLeftBlankOfTheTreatmentsAreNamedWhereTheirSharesArePrinted) {
    // CSI Beta left its ACT cell blank in February and its injectables cell
    // in March: the section's note names them where the shares over the
    // simple and the severe confirmed cases are printed, and not where no
    // case of that kind was confirmed.
    const auto blank = [](const std::string& facility, const std::string& element) {
        return Json{{"facility", facility}, {"element", element}, {"category", "default"}, {"value", ""}};
    };
    for (const std::string m : {"202601", "202602", "202603"}) {
        Json doc = document("District Dunor",
                            {row(SUSP_OLD, {{ALPHA, 40}, {BETA, 30}}), row(SIMPLE_OLD, {{ALPHA, 10}, {BETA, 8}}),
                             row(SEVCONF_OLD, {{ALPHA, 2}, {BETA, 2}}),
                             row(ACT_OLD, m == "202602" ? Values{{ALPHA, 10}} : Values{{ALPHA, 10}, {BETA, 8}}),
                             row(SEVTREAT_OLD, m == "202603" ? Values{{ALPHA, 2}} : Values{{ALPHA, 2}, {BETA, 2}})},
                            m);
        if (m == "202602") doc["values_blank"] = {blank(BETA, ACT_OLD)};
        if (m == "202603") doc["values_blank"] = {blank(BETA, SEVTREAT_OLD)};
        put_doc(m, "District_Dunor", doc);
    }
    struct Case {
        bool severe;  // severe confirmed cases in the quarter
        std::string lang, note;
    };
    const Case cases[] = {
        {true, "en",
         "_Cells left blank in the forms, counted as nothing: CSI Beta (Feb 2026: Confirmed uncomplicated malaria "
         "cases treated with ACT; Mar 2026: Confirmed severe malaria cases treated with injectable antimalarials)._"},
        {false, "en",
         "_Cells left blank in the forms, counted as nothing: CSI Beta (Feb 2026: Confirmed uncomplicated malaria "
         "cases treated with ACT)._"},
    };
    for (const Case& c : cases) {
        i18n::set_lang(c.lang);
        std::vector<Json> rows = {row(SUSP_OLD, {{ALPHA, 120}, {BETA, 90}}), row(SIMPLE_OLD, {{ALPHA, 30}, {BETA, 24}}),
                                  row(ACT_OLD, {{ALPHA, 30}, {BETA, 16}}), row(SEVTREAT_OLD, {{ALPHA, 6}, {BETA, 4}})};
        if (c.severe) rows.push_back(row(SEVCONF_OLD, {{ALPHA, 6}, {BETA, 6}}));
        const report::Lines lines = run(rows, malaria_bands());
        const auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.starts_with("_Cells left blank in the forms");
        });
        ASSERT_NE(at, lines.end()) << testing::PrintToString(lines);
        EXPECT_EQ(*at, c.note);
    }
}

TEST_F(HalvernMalariaSection, APositivityWhoseTestsLackABandItsPositivesHoldIsToValidateAndNotRanked) {
    // In February 2026 CSI Alpha records 9 positive RDTs of 20 (45 %) and CS
    // Gamma 18 of 30 (60 %), each in the two bands under 5. CSI Beta records
    // its positives in both bands (8 girls, 7 boys) but RDTs done for the
    // girls alone (20): its 75 % counts the boys' positives over no test.
    // It is a figure to validate, named with its band, left out of the
    // ranking, and the district's rate that adds it is marked. Where Beta
    // sent the boys' RDTs done too (10: 50 %), nothing is to validate.
    const std::string girls = "<5ans, Féminin", boys = "<5ans, Masculin";
    struct Case {
        std::string lang;
        bool boys_sent;
        std::string ranked, note, rate;
    };
    const Case cases[] = {
        {"en", false,
         "**CS Gamma** shows the highest test positivity (60%); it should be prioritised for vector control and "
         "community sensitisation. Not ranked, as a figure to validate: CSI Beta.",
         "_Figure to validate: more positive tests than tests done at CSI Beta (15 of 20; under 5, male: 7 of no "
         "figure sent), which the figures count. Check the recording with the facilities before publication._",
         "**60.0%** (figure to validate) (42 of 70)"},
        {"fr", false,
         nb("**CS Gamma** présente la plus forte positivité des tests (60_%) ; elle devrait être priorisée pour la "
            "lutte antivectorielle et la sensibilisation communautaire. Hors classement, chiffre à valider : CSI "
            "Beta."),
         "_Chiffre à valider : plus de tests positifs que de tests réalisés à CSI Beta (15 sur 20 ; <5ans, "
         "Masculin : 7 sur aucun chiffre envoyé), que les chiffres comptent. Vérifier l'enregistrement auprès des "
         "formations sanitaires avant publication._",
         nb("**60,0_%** (chiffre à valider) (42 sur 70)")},
        {"en", true,
         "**CS Gamma** shows the highest test positivity (60%); it should be prioritised for vector control and "
         "community sensitisation.",
         "", "**52.5%** (42 of 80)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + (c.boys_sent ? ", every band sent" : ", the boys' RDTs done not sent"));
        i18n::set_lang(c.lang);
        std::vector<Json> rows = {
            row(SUSP_SIMPLE, {{ALPHA, 20}, {BETA, 20}, {GAMMA, 30}}, girls),
            row(SUSP_SIMPLE, {{ALPHA, 20}, {BETA, 20}, {GAMMA, 30}}, boys),
            row(RDT_DONE, {{ALPHA, 10}, {BETA, 20}, {GAMMA, 15}}, girls),
            row(RDT_DONE, c.boys_sent ? Values{{ALPHA, 10}, {BETA, 10}, {GAMMA, 15}} : Values{{ALPHA, 10}, {GAMMA, 15}},
                boys),
            row(POS_PF, {{ALPHA, 5}, {BETA, 8}, {GAMMA, 9}}, girls),
            row(POS_PF, {{ALPHA, 4}, {BETA, 7}, {GAMMA, 9}}, boys),
        };
        const report::Lines lines = run(rows, Json::object(), 1, "202602");
        const std::string all = text_of(lines);
        EXPECT_EQ(holding(lines, c.ranked), 1u) << all;
        EXPECT_EQ(holding(lines, c.rate), 1u) << all;
        if (c.note.empty())
            EXPECT_EQ(all.find(c.lang == "en" ? "more positive tests" : "plus de tests positifs"), std::string::npos)
                << all;
        else
            EXPECT_EQ(std::count(lines.begin(), lines.end(), c.note), 1) << all;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernMalariaSection, APositivityOnCasesWhoseTestedLackABandItsConfirmedHoldIsToValidateAndNotRanked) {
    // In November 2025 no facility records RDTs done: each positivity is
    // its cases confirmed over its cases tested, on the older form's bands.
    // CSI Alpha confirms 18 of 40 (45 %), CS Gamma 18 of 30 (60 %). CSI Beta
    // confirms cases in both bands (8 under 5, 7 aged 5 and over) but sent
    // its tested cases for the under-5s alone (20): its 75 % counts the
    // older band's confirmed cases over no test, though its sums (15 of 20)
    // pass nothing. Left without a cell or sent as 0, that band makes
    // Beta's positivity a figure to validate, named with its band, left out
    // of the ranking, and the district's rate that adds it is marked. Where
    // Beta sent the older band's tested cases too (10: 50 %), nothing is.
    // Beta's under-5 confirmed cases sent by sex (4 girls, 4 boys) beside
    // tests of the under-5s match no one band of its tests, though CMA
    // Delta sent tests in those bands on the 2026 form: they are left to
    // the sums, neither named nor to validate.
    const std::string child = "<5ans", older = ">=5ans (sans femmes enceintes)";
    struct Case {
        std::string lang;
        std::optional<double> older_tested;  // Beta's; none: no cell
        bool child_by_sex;                   // Beta's under-5 confirmed cases
        std::string ranked, note, rate;
    };
    const std::string ranked_en =
        "**CS Gamma** shows the highest test positivity (60%); it should be prioritised for vector control and "
        "community sensitisation.";
    const std::string ranked_fr =
        nb("**CS Gamma** présente la plus forte positivité des tests (60_%) ; elle devrait être priorisée pour la "
           "lutte antivectorielle et la sensibilisation communautaire.");
    const Case cases[] = {
        {"en", std::nullopt, false, ranked_en + " Not ranked, as a figure to validate: CSI Beta.",
         "_Figure to validate: more positive tests than tests done at CSI Beta (15 of 20; 5 and over (pregnant women "
         "excluded): 7 of no figure sent), which the figures count. Check the recording with the facilities before "
         "publication._",
         "**56.7%** (figure to validate) (51 of 90)"},
        {"en", std::nullopt, true, ranked_en + " Not ranked, as a figure to validate: CSI Beta.",
         "_Figure to validate: more positive tests than tests done at CSI Beta (15 of 20; 5 and over (pregnant women "
         "excluded): 7 of no figure sent), which the figures count. Check the recording with the facilities before "
         "publication._",
         "**56.7%** (figure to validate) (51 of 90)"},
        {"fr", std::nullopt, false, ranked_fr + " Hors classement, chiffre à valider : CSI Beta.",
         "_Chiffre à valider : plus de tests positifs que de tests réalisés à CSI Beta (15 sur 20 ; >=5ans (sans "
         "femmes enceintes) : 7 sur aucun chiffre envoyé), que les chiffres comptent. Vérifier "
         "l'enregistrement auprès des formations sanitaires avant publication._",
         nb("**56,7_%** (chiffre à valider) (51 sur 90)")},
        {"en", 0.0, false, ranked_en + " Not ranked, as a figure to validate: CSI Beta.",
         "_Figure to validate: more positive tests than tests done at CSI Beta (15 of 20; 5 and over (pregnant women "
         "excluded): 7 of 0), which the figures count. Check the recording with the facilities before publication._",
         "**56.7%** (figure to validate) (51 of 90)"},
        {"fr", 0.0, false, ranked_fr + " Hors classement, chiffre à valider : CSI Beta.",
         "_Chiffre à valider : plus de tests positifs que de tests réalisés à CSI Beta (15 sur 20 ; >=5ans (sans "
         "femmes enceintes) : 7 sur 0), que les chiffres comptent. Vérifier l'enregistrement auprès des "
         "formations sanitaires avant publication._",
         nb("**56,7_%** (chiffre à valider) (51 sur 90)")},
        {"en", 10.0, false, ranked_en, "", "**51.0%** (51 of 100)"},
        {"en", 10.0, true, ranked_en, "", "**51.0%** (51 of 100)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + (c.older_tested ? ", the older band's tested sent as " + std::to_string(int(*c.older_tested))
                                              : ", the older band's tested not sent") +
                     (c.child_by_sex ? ", the under-5s confirmed by sex" : ""));
        i18n::set_lang(c.lang);
        Values beta_older = {{ALPHA, 20}, {GAMMA, 15}};
        if (c.older_tested) beta_older.emplace_back(BETA, *c.older_tested);
        std::vector<Json> rows = {
            row(SUSP_OLD, {{ALPHA, 25}, {BETA, 25}, {GAMMA, 20}}, child),
            row(SUSP_OLD, {{ALPHA, 25}, {BETA, 25}, {GAMMA, 20}}, older),
            row(TESTED_OLD, {{ALPHA, 20}, {BETA, 20}, {GAMMA, 15}}, child),
            row(TESTED_OLD, beta_older, older),
            row(SIMPLE_OLD, c.child_by_sex ? Values{{ALPHA, 8}, {GAMMA, 9}} : Values{{ALPHA, 8}, {BETA, 8}, {GAMMA, 9}},
                child),
            row(SIMPLE_OLD, {{ALPHA, 10}, {BETA, 7}, {GAMMA, 9}}, older),
        };
        if (c.child_by_sex)
            for (const std::string sex : {"<5ans, Féminin", "<5ans, Masculin"}) {
                rows.push_back(row(SIMPLE_OLD, {{BETA, 4}}, sex));
                rows.push_back(row(SUSP_SIMPLE, {{DELTA, 10}}, sex));
                rows.push_back(row(TESTED_RDT, {{DELTA, 10}}, sex));
            }
        const report::Lines lines = run(rows, Json::object(), 1, "202511");
        const std::string all = text_of(lines);
        EXPECT_EQ(holding(lines, c.ranked), 1u) << all;
        EXPECT_EQ(holding(lines, c.rate), 1u) << all;
        if (c.note.empty())
            EXPECT_EQ(all.find(c.lang == "en" ? "more positive tests" : "plus de tests positifs"), std::string::npos)
                << all;
        else
            EXPECT_EQ(std::count(lines.begin(), lines.end(), c.note), 1) << all;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernMalariaSection, AMonthWhoseTestedLackABandItsConfirmedHoldIsNamedInTheQuarter) {
    // Over Q4 2025 CSI Alpha and CS Gamma send their tested and confirmed
    // cases in both bands of the older form each month; CSI Beta too, but in
    // November it sent no tested case aged 5 and over beside 7 confirmed.
    // The quarter's sums cover them (15 of 50 in that band), yet its
    // positivity counts November's over no test: it is to validate, named
    // with its month and band, and not ranked.
    const std::string child = "<5ans", older = ">=5ans (sans femmes enceintes)";
    const auto month_rows = [&](bool beta_older_sent) {
        Values tested_older = {{ALPHA, 20}, {GAMMA, 15}};
        if (beta_older_sent) tested_older.emplace_back(BETA, 25);
        return std::vector<Json>{
            row(SUSP_OLD, {{ALPHA, 25}, {BETA, 30}, {GAMMA, 20}}, child),
            row(SUSP_OLD, {{ALPHA, 25}, {BETA, 30}, {GAMMA, 20}}, older),
            row(TESTED_OLD, {{ALPHA, 20}, {BETA, 20}, {GAMMA, 15}}, child),
            row(TESTED_OLD, tested_older, older),
            row(SIMPLE_OLD, {{ALPHA, 8}, {BETA, 8}, {GAMMA, 9}}, child),
            row(SIMPLE_OLD, {{ALPHA, 10}, {BETA, beta_older_sent ? 4 : 7}, {GAMMA, 9}}, older),
        };
    };
    for (const std::string m : {"202510", "202511", "202512"})
        put_doc(m, "District_Dunor", document("District Dunor", month_rows(m != "202511"), m));
    struct Case {
        std::string lang, note, unranked;
    };
    const Case cases[] = {
        {"en",
         "_Figure to validate: more positive tests than tests done at CSI Beta (39 of 110; Nov 2025, 5 and over "
         "(pregnant women excluded): 7 of no figure sent), which the figures count. Check the recording with the "
         "facilities before publication._",
         "Not ranked, as a figure to validate: CSI Beta."},
        {"fr",
         "_Chiffre à valider : plus de tests positifs que de tests réalisés à CSI Beta (39 sur 110 ; novembre 2025, "
         ">=5ans (sans femmes enceintes) : 7 sur aucun chiffre envoyé), que les chiffres comptent. Vérifier "
         "l'enregistrement auprès des formations sanitaires avant publication._",
         "Hors classement, chiffre à valider : CSI Beta."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        Json quarter = document("District Dunor",
                                {row(SUSP_OLD, {{ALPHA, 75}, {BETA, 90}, {GAMMA, 60}}, child),
                                 row(SUSP_OLD, {{ALPHA, 75}, {BETA, 90}, {GAMMA, 60}}, older),
                                 row(TESTED_OLD, {{ALPHA, 60}, {BETA, 60}, {GAMMA, 45}}, child),
                                 row(TESTED_OLD, {{ALPHA, 60}, {BETA, 50}, {GAMMA, 45}}, older),
                                 row(SIMPLE_OLD, {{ALPHA, 24}, {BETA, 24}, {GAMMA, 27}}, child),
                                 row(SIMPLE_OLD, {{ALPHA, 30}, {BETA, 15}, {GAMMA, 27}}, older)},
                                "2025Q4");
        report::Trend trend("District_Dunor", "2025Q4");
        std::vector<std::pair<std::string, const Json*>> months;
        for (const std::string& month : trend.months()) months.emplace_back(month, trend.doc(month));
        report::keep_months_past_whole(quarter, months);
        report::Figures figs("District_Dunor", "2025Q4");
        const report::Lines lines = report::malaria_section(quarter, Json::object(), 3, figs, trend, std::nullopt,
                                                            "Q4 2025", "DUNOR");
        const std::string all = text_of(lines);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.note), 1) << all;
        EXPECT_NE(all.find(c.unranked), std::string::npos) << all;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernMalariaSection, ABandLeftBlankOnALineTheFacilityFillsIsNamedThoughItNeverHeldANumber) {
    // Over Q1 2026 CSI Alpha, CSI Beta and CS Gamma fill the 2026 form's
    // lines in the band under 5 each month, and the pregnant women's band
    // never. In February Alpha sent its pregnant women's cell of the severe
    // suspicions blank, Beta that of its positive RDTs (beside 4 RDTs done
    // for them) and Gamma that of its AL treatments: each is counted as
    // nothing, and the section's note names all three; Beta's positivity,
    // which counts its cell, is left out of the ranking and named beside it.
    // A band never filled and sent as no cell at all is no blank cell.
    const std::string child = "<5ans, Masculin", pregnant = "PALU_Femmes enceintes";
    const auto blank = [&](const std::string& facility, const std::string& element) {
        return Json{{"facility", facility}, {"element", element}, {"category", pregnant}, {"value", ""}};
    };
    for (const std::string m : {"202601", "202602", "202603"}) {
        Json doc = document("District Dunor",
                            {row(SUSP_SIMPLE, {{ALPHA, 30}, {BETA, 30}, {GAMMA, 30}}, child),
                             row(SUSP_SEVERE, {{ALPHA, 3}}, child),
                             row(RDT_DONE, {{ALPHA, 25}, {BETA, 25}, {GAMMA, 25}}, child),
                             row(RDT_DONE, {{BETA, 4}}, pregnant),
                             row(POS_PF, {{ALPHA, 10}, {BETA, 12}, {GAMMA, 8}}, child),
                             row(SIMPLE_RDT, {{ALPHA, 10}, {BETA, 12}, {GAMMA, 8}}, child),
                             row(ACT_AL, {{ALPHA, 10}, {BETA, 12}, {GAMMA, 8}}, child)},
                            m);
        if (m == "202602") doc["values_blank"] = {blank(ALPHA, SUSP_SEVERE), blank(BETA, POS_PF), blank(GAMMA, ACT_AL)};
        put_doc(m, "District_Dunor", doc);
    }
    struct Case {
        std::string lang, note, ranked;
    };
    const Case cases[] = {
        {"en",
         "_Cells left blank in the forms, counted as nothing: CS Gamma (Feb 2026: Confirmed uncomplicated malaria "
         "cases treated with artemether-lumefantrine (AL) [pregnant women]), CSI Alpha (Feb 2026: Cases hospitalized "
         "for suspected severe malaria [pregnant women]), CSI Beta (Feb 2026: Positive RDTs (Plasmodium falciparum "
         "only) [pregnant women])._",
         "**CSI Alpha** shows the highest test positivity (40%); it should be prioritised for vector control and "
         "community sensitisation. Not ranked, cells left blank, counted as nothing: CSI Beta (Feb 2026: Positive "
         "RDTs (Plasmodium falciparum only) [pregnant women])."},
        {"fr",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CS Gamma (février 2026 : Cas de "
         "paludisme simple confirmés traités avec la combinaison Artémether - Luméfantrine (AL) [Femmes enceintes]), "
         "CSI Alpha (février 2026 : Nombre de cas hospitalisés pour suspicion de paludisme grave [Femmes enceintes]), "
         "CSI Beta (février 2026 : TDR positifs (Plasmodium falciparum seulement) [Femmes enceintes])._",
         nb("**CSI Alpha** présente la plus forte positivité des tests (40_%) ; elle devrait être priorisée pour la "
            "lutte antivectorielle et la sensibilisation communautaire. Hors classement, cellules laissées vides, "
            "comptées comme nulles : CSI Beta (février 2026 : TDR positifs (Plasmodium falciparum seulement) "
            "[Femmes enceintes]).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const report::Lines lines =
            run({row(SUSP_SIMPLE, {{ALPHA, 90}, {BETA, 90}, {GAMMA, 90}}, child), row(SUSP_SEVERE, {{ALPHA, 9}}, child),
                 row(RDT_DONE, {{ALPHA, 75}, {BETA, 75}, {GAMMA, 75}}, child), row(RDT_DONE, {{BETA, 12}}, pregnant),
                 row(POS_PF, {{ALPHA, 30}, {BETA, 36}, {GAMMA, 24}}, child),
                 row(SIMPLE_RDT, {{ALPHA, 30}, {BETA, 36}, {GAMMA, 24}}, child),
                 row(ACT_AL, {{ALPHA, 30}, {BETA, 36}, {GAMMA, 24}}, child)},
                malaria_bands());
        const std::string all = text_of(lines);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.note), 1) << all;
        EXPECT_EQ(holding(lines, c.ranked), 1u) << all;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernMalariaSection, AMalariaDeathsCellLeftBlankIsNamedWhereTheFiguresCountIt) {
    // CSI Alpha records its malaria deaths on the monthly report's line
    // (pregnant women's band) and sent that cell blank in February 2026,
    // with 0 on the cause-of-death line: the deaths count the cell as
    // nothing, and the section's note names it. Where the cause-of-death
    // line reads 1 that month, the deaths count that reading, and the blank
    // cell is no cell of theirs.
    const std::string pregnant = "Femmes enceintes";
    struct Case {
        std::string lang;
        double cause;  // Alpha's cause-of-death line in February
        std::string note;
    };
    const Case cases[] = {
        {"en", 0,
         "_Cells left blank in the forms, counted as nothing: CSI Alpha (Feb 2026: Deaths from malaria [pregnant "
         "women])._"},
        {"fr", 0,
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CSI Alpha (février 2026 : Nombre de "
         "décès dus au paludisme [Femmes enceintes])._"},
        {"en", 1, ""},
        {"fr", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + (c.cause == 0 ? ", nothing on the other lines" : ", the cause line reads more"));
        put_doc("202601", "District_Dunor",
                document("District Dunor",
                         {row(SUSP_OLD, {{ALPHA, 40}, {BETA, 30}}), row(ALL_CONS, {{ALPHA, 100}, {BETA, 80}}),
                          row(MAL_DEATHS_MONTH, {{ALPHA, 1}, {BETA, 1}}, pregnant)},
                         "202601"));
        const std::vector<Json> february = {row(SUSP_OLD, {{ALPHA, 40}, {BETA, 30}}),
                                            row(ALL_CONS, {{ALPHA, 100}, {BETA, 80}}),
                                            row(MAL_DEATHS_MONTH, {{BETA, 2}}, pregnant),
                                            row(MAL_DEATHS_CAUSE, {{ALPHA, c.cause}})};
        Json doc = document("District Dunor", february, "202602");
        doc["values_blank"] = {
            Json{{"facility", ALPHA}, {"element", MAL_DEATHS_MONTH}, {"category", pregnant}, {"value", ""}}};
        put_doc("202602", "District_Dunor", doc);
        i18n::set_lang(c.lang);
        const report::Lines lines = run(february, malaria_bands(), 1, "202602");
        const std::string all = text_of(lines);
        const std::string cell = c.lang == "en" ? "Deaths from malaria [" : "Nombre de décès dus au paludisme [";
        if (c.note.empty()) {
            EXPECT_EQ(all.find(cell), std::string::npos) << all;
        } else {
            EXPECT_EQ(std::count(lines.begin(), lines.end(), c.note), 1) << all;
        }
    }
    i18n::set_lang("en");
}

TEST_F(HalvernMalariaSection, TheMarkOnMalariaDeathsCountedPastTheDeathsRecordedIsExplainedInTheSection) {
    // CSI Beta gives 2 deaths the cause malaria and records 1 death in all:
    // section 16 marks the cause, and the malaria deaths that count Beta's
    // carry the mark here too, the note under the paragraph saying why.
    // With 3 deaths recorded nothing is past: the deaths stand bare.
    struct Case {
        std::string lang;
        double recorded;
        std::string deaths, note;
    };
    const Case cases[] = {
        {"en", 1, "**2** (figure to validate) malaria deaths were recorded",
         "_Figure to validate: malaria deaths — more deaths attributed to a cause than deaths recorded at CSI Beta "
         "(2 of 1), which the figures count. Check the recording with the facilities before publication._"},
        {"fr", 1, "**2** (chiffre à valider) décès dus au paludisme ont été enregistrés",
         "_Chiffre à valider : décès dus au paludisme — plus de décès attribués à une cause que de décès enregistrés "
         "à CSI Beta (2 sur 1), que les chiffres comptent. Vérifier l'enregistrement auprès des formations sanitaires "
         "avant publication._"},
        {"en", 3, "**2** malaria deaths were recorded", ""},
        {"fr", 3, "**2** décès dus au paludisme ont été enregistrés", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + ", " + std::to_string(int(c.recorded)) + " deaths recorded");
        i18n::set_lang(c.lang);
        const report::Lines lines =
            run({row(SUSP_OLD, {{ALPHA, 40}, {BETA, 30}}), row(MAL_DEATHS_CAUSE, {{BETA, 2}}),
                 row(ALL_DEATHS_NEW, {{ALPHA, 4}, {BETA, c.recorded}})},
                malaria_bands(), 1, "202602");
        const std::string all = text_of(lines);
        EXPECT_EQ(holding(lines, c.deaths), 1u) << all;
        const std::string head = c.lang == "en" ? "_Figure to validate: malaria deaths" : "_Chiffre à valider : décès dus";
        EXPECT_EQ(holding(lines, head), c.note.empty() ? 0u : 1u) << all;
        if (!c.note.empty()) EXPECT_EQ(std::count(lines.begin(), lines.end(), c.note), 1) << all;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernMalariaSection, ATreatmentShareCountingACellLeftBlankOfItsCasesOrTreatmentsIsToValidate) {
    // Over Q1 2026 CSI Alpha confirms 40 simple and 10 severe cases a month
    // and treats 38 and 9 of them. A cell of the treated cases left blank in
    // a month whose cases are sent, or one of the cases beside their
    // treatments, counts as nothing: the share is to validate, ungraded.
    const auto blank = [](const std::string& element) {
        return Json{{"facility", ALPHA}, {"element", element}, {"category", "default"}, {"value", ""}};
    };
    struct Case {
        const char* what;
        std::string lang, element;  // the line of February's cell left blank, or none
        std::string act, injectables;
    };
    const Case cases[] = {
        {"every cell sent", "en", "", "**95%** of confirmed simple cases were treated with ACTs.",
         "**90%** of confirmed severe cases received injectable antimalarials."},
        {"an ACT cell blank", "en", ACT_OLD, "**63%** (figure to validate) of confirmed simple cases",
         "**90%** of confirmed severe cases"},
        {"an injectables cell blank", "fr", SEVTREAT_OLD, nb("**95_%** des cas simples confirmés"),
         nb("**60_%** (chiffre à valider) des cas graves confirmés")},
        {"a severe cases cell blank", "en", SEVCONF_OLD, "**95%** of confirmed simple cases",
         "(figure to validate) of confirmed severe cases"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + c.lang);
        const auto sent = [&](const std::string& element, const std::string& month, double value) {
            return c.element == element && month == "202602" ? Values{} : Values{{ALPHA, value}};
        };
        const auto total = [&](const std::string& element, double each) {
            return c.element == element ? 2 * each : 3 * each;
        };
        for (const std::string m : {"202601", "202602", "202603"}) {
            Json doc = document("District Dunor",
                                {row(SUSP_OLD, {{ALPHA, 60}}), row(TESTED_OLD, {{ALPHA, 60}}),
                                 row(SIMPLE_OLD, {{ALPHA, 40}}), row(ACT_OLD, sent(ACT_OLD, m, 38)),
                                 row(SEVCONF_OLD, sent(SEVCONF_OLD, m, 10)), row(SEVTREAT_OLD, sent(SEVTREAT_OLD, m, 9))},
                                m);
            if (m == "202602" && !c.element.empty()) doc["values_blank"] = {blank(c.element)};
            put_doc(m, "District_Dunor", doc);
        }
        i18n::set_lang(c.lang);
        const report::Lines lines =
            run({row(SUSP_OLD, {{ALPHA, 180}}), row(TESTED_OLD, {{ALPHA, 180}}), row(SIMPLE_OLD, {{ALPHA, 120}}),
                 row(ACT_OLD, {{ALPHA, total(ACT_OLD, 38)}}), row(SEVCONF_OLD, {{ALPHA, total(SEVCONF_OLD, 10)}}),
                 row(SEVTREAT_OLD, {{ALPHA, total(SEVTREAT_OLD, 9)}})},
                Json::object());
        const std::string all = text_of(lines);
        EXPECT_NE(all.find(c.act), std::string::npos) << all;
        EXPECT_NE(all.find(c.injectables), std::string::npos) << all;
    }
    i18n::set_lang("en");
}
