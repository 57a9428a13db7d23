// Sections 10 (tuberculosis) and 14 to 16 (principal causes) on a small
// district: the Markdown of each builder against golden files in both
// languages, their figures (one PNG each, 150 dpi, as high as their kind
// draws, the same bytes again), the no-data and missing-cohort lines, the
// thresholds at their bounds, the yearly trend with a year in progress, the
// cohort year fallback and the ranking of causes with the programme blocks'
// deaths.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/sections/maternal_fixture.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"

namespace fs = std::filesystem;
namespace i18n = corvane::legacy::halvern::i18n;
namespace charts = corvane::legacy::halvern::charts;
using namespace corvane::testing::maternal;
using corvane::testing::document;
using corvane::testing::Json;
using corvane::testing::nb;

namespace {

const std::string SCREEN = "RMA2026_5.6_2.Nombre de personnes chez qui on a recherché la TB";
const std::string PRESUM = "RMA2026_5.6_3.Nombre de cas présumés de TB parmi les personnes examinées";
const std::string LABTEST = "RMA2026_5.6_4.Nombre de cas présumés de TB testés au Laboratoire";
const std::string TESTPOS = "RMA2026_5.6_5.Nombre de cas présumés de TB testés positifs";
const std::string TREAT = "RMA2026_5.6_1.Nombre de patients TB mis sous traitement";
const std::string TBDEATH = "RMA2026_5.6_6.Nombre de décès liés à la tuberculose";
const std::string HIVTEST = "RMA2026_5.6_7.Nombre de patients TB ayant effectué le test du VIH";
const std::string HIVPOS = "RMA2026_5.6_8.Nombre de patients TB positifs au test du VIH";
const std::string HIVARV = "RMA2026_5.6_9.Nombre de patients TB VIH+ (nouveau et connu positif) sous ARV";
const std::string CPT = "RMA2026_5.6_10.Nombre de patients TB VIH+ (nouveau et connu positif) sous cotrimoxazole";
const std::string RR =
    "RMA2026_5.6_11.Nombre de patients résistants à la Rifampicine qui ont commencés un traitement de deuxième ligne";
const std::string CHILDTPT = "RMA2026_5.6_12.Nombre d'enfants contacts patients sous traitement préventif";

const std::string TOTPOP = "Population_Totale (les deux sexe)";
const std::string ALLCONS = "RMA2026_2.1_1.Nombre total de consultations";
const std::string DEATHS_OLD = "RMA2024_2.1_7.Nombre total de décès enregistrés au cours du mois";
const std::string DEATHS_NEW = "RMA2026_2.1_7.Nombre total de décès survenus dans la fosa";
const std::string MALDEATH = "RMA2026_6.1_6.Nombre de décès dû au paludisme";
const std::string MATDEATH = "RMA2026_3.1_4.Nombre de deces maternels enregistres dans la formation";
const std::string HTADEATH = "RMA2026_5.7_3.Nombre de décès de patients hypertendus";

std::string cause(const std::string& kind, int n, const std::string& name) {
    return "RMA2026_5.1_" + std::to_string(n) + "." + kind + "_" + name;
}

const char* CSV_HEADER = "dataelement,period,orgunit,categoryoptioncombo,value,deleted\n";

class HalvernTbCauses : public MaternalTree {
protected:
    // The quarter's TB lines; `overrides` replaces a count (a negative one
    // leaves the line out).
    static Json tb_quarter(const std::map<std::string, double>& overrides = {}) {
        std::map<std::string, double> v = {{SCREEN, 1200}, {PRESUM, 150}, {LABTEST, 120}, {TESTPOS, 25},
                                           {TREAT, 30},    {TBDEATH, 3},  {HIVTEST, 27},  {HIVPOS, 6},
                                           {HIVARV, 5},    {CPT, 4},      {RR, 2},        {CHILDTPT, 14}};
        for (const auto& [k, x] : overrides) v[k] = x;
        std::vector<Json> rows;
        for (const std::string* e : {&SCREEN, &PRESUM, &LABTEST, &TESTPOS, &TREAT, &TBDEATH, &HIVTEST, &HIVPOS,
                                     &HIVARV, &CPT, &RR, &CHILDTPT})
            if (v[*e] >= 0) {
                const double beta = std::floor(v[*e] / 3);
                rows.push_back(row(*e, {{ALPHA, v[*e] - beta}, {BETA, beta}}));
            }
        Json doc = document("District Dunor", rows, "2026Q1");
        doc["months_included"] = 3;
        return doc;
    }

    // The yearly documents of 2022 to 2026 (2026 in progress: three months
    // merged) and their denominators; a rate of 0 leaves the year out.
    void years(const std::vector<double>& treated = {130, 125, 120, 118, 30},
               const std::vector<int>& months = {12, 12, 12, 12, 3}) const {
        for (int y = 2022; y <= 2026; ++y) {
            const std::size_t i = static_cast<std::size_t>(y - 2022);
            denominators(y, bands({{TOTPOP, 100000}}));
            if (treated[i] == 0) continue;
            Json doc = document("District Dunor", {row(TREAT, {{ALPHA, treated[i]}})}, std::to_string(y));
            doc["months_included"] = months[i];
            put_doc(std::to_string(y), "District_Dunor", doc);
        }
    }

    // The cohort exports: 2025 evaluated, 2026 registered nothing yet.
    void cohorts() const {
        catalogue({{"cohB", "PNLT_4.2_TB_R_Cohorte_Nouveaux cas confirmés bactériologiquement"},
                   {"cohC", "PNLT_4.2_TB_R_Cohorte_Nouveaux cas diagnostiqués cliniquement"},
                   {"resB", "PNLT_4.2_TB_R_Résultats_Nouveaux cas confirmés bactériologiquement"},
                   {"resC", "PNLT_4.2_TB_R_Résultats_Nouveaux cas diagnostiqués cliniquement"}});
        write("_metadata/meta_bundle.json",
              "{\"categoryOptionCombos\": [{\"id\": \"gue\", \"name\": \"Guéri\"},"
              " {\"id\": \"ter\", \"name\": \"Traitement terminé\"}, {\"id\": \"dec\", \"name\": \"Décédé\"},"
              " {\"id\": \"ech\", \"name\": \"Échec\"}, {\"id\": \"per\", \"name\": \"Perdu de vue\"},"
              " {\"id\": \"nev\", \"name\": \"Non évalué\"}, {\"id\": \"tra\", \"name\": \"Transféré\"}]}");
        cohort_file("2025", {{"cohB", "default", 40}, {"cohC", "default", 20}, {"resB", "gue", 30},
                             {"resC", "gue", 6}, {"resC", "ter", 12}, {"resB", "dec", 3}, {"resB", "per", 4},
                             {"resC", "nev", 2}, {"resC", "tra", 1}, {"resB", "ech", 0}});
        cohort_file("2026", {});
    }
    struct CohortRow {
        std::string element, combo;
        double value;
    };
    void cohort_file(const std::string& year, const std::vector<CohortRow>& rows) const {
        std::string text = CSV_HEADER;
        for (const CohortRow& r : rows)
            text += r.element + "," + year + "Q1,ou1," + r.combo + "," + std::to_string(static_cast<long>(r.value)) +
                    ",\n";
        write("_pnlt/PNLT_" + year + "_Dunor.csv", text);
    }

    static Json causes_quarter() {
        std::vector<Json> rows;
        // Twelve consultation causes: the chart and table keep ten.
        const std::pair<const char*, double> cons[] = {
            {"Paludisme", 420},  {"Affections aigues des voies respiratoires superieures", 310},
            {"Maladies diarrheiques", 190}, {"Maladies hypertensives", 120}, {"Diabete", 64},
            {"Pneumonie", 58},   {"Tuberculose", 12}, {"Lesions traumatiques", 40}, {"Anemies nutritionnelles", 36},
            {"Fievre typhoide", 30}, {"Malnutrition", 22}, {"Dermatoses | mycoses*", 22}};
        int n = 1;
        for (const auto& [name, v] : cons) rows.push_back(row(cause("Cons", n++, name), {{ALPHA, v}}));
        rows.push_back(row(cause("Hospi", n++, "Paludisme"), {{ALPHA, 44}, {BETA, 12}}));
        rows.push_back(row(cause("Hospi", n++, "Pneumonie"), {{BETA, 9}}));
        rows.push_back(row(cause("Deces", n++, "Paludisme"), {{ALPHA, 3}}));
        rows.push_back(row(cause("Deces", n++, "Maladies hypertensives"), {{BETA, 2}}));
        rows.push_back(row(cause("Deces", n++, "Pneumonie"), {{BETA, 0}}));
        rows.push_back(row(ALLCONS, {{ALPHA, 1400}, {BETA, 700}}));
        rows.push_back(row(MALDEATH, {{ALPHA, 4}}));
        rows.push_back(row(MATDEATH, {{GAMMA, 1}}));
        rows.push_back(row(TBDEATH, {{ALPHA, 3}}));
        rows.push_back(row(HTADEATH, {{DELTA, 1}}));
        // Alpha filled both forms' all-cause line: counted once.
        rows.push_back(row(DEATHS_OLD, {{ALPHA, 20}, {BETA, 6}}));
        rows.push_back(row(DEATHS_NEW, {{ALPHA, 18}, {GAMMA, 14}}));
        return document("District Dunor", rows, "2026Q1");
    }

    struct Built {
        std::vector<std::pair<std::string, report::Lines>> sections;
        int figures = 0;
    };
    Built build(const std::string& lang) const {
        i18n::set_lang(lang);
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const Json tb = tb_quarter();
        const Json causes = causes_quarter();
        Built out;
        out.sections.emplace_back("tb", report::tb_section(tb, bands({{TOTPOP, 100000}}), 3, figs, trend,
                                                           std::nullopt, "Q1 2026", "DUNOR"));
        out.sections.emplace_back("causes_consultation",
                                  report::causes_section(causes, "Cons", "consultations", figs, "Q1 2026"));
        out.sections.emplace_back("causes_hospitalisation",
                                  report::causes_section(causes, "Hospi", "hospitalizations", figs, "Q1 2026"));
        out.sections.emplace_back("causes_death", report::causes_section(causes, "Deces", "death", figs, "Q1 2026"));
        out.figures = figs.n;
        return out;
    }

    // The TB section alone on a month (no trend folder) with these counts.
    static report::Lines tb(const Json& doc, double pop = 100000, const std::string& plabel = "Q1 2026") {
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        return report::tb_section(doc, bands({{TOTPOP, pop}}), 3, figs, trend, std::nullopt, plabel, "DUNOR");
    }
};

bool holds(const report::Lines& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST_F(HalvernTbCauses, GoldenMarkdownInBothLanguages) {
    years();
    cohorts();
    for (const std::string lang : {"en", "fr"}) {
        const Built built = build(lang);
        for (const auto& [stem, lines] : built.sections)
            expect_golden_lines(lines, stem + (lang == "fr" ? "_fr" : "") + ".md");
        EXPECT_EQ(built.figures, 5) << lang;
    }
}

TEST_F(HalvernTbCauses, FiguresOnePictureEach150DpiAsHighAsTheirKind) {
    years();
    cohorts();
    const Built built = build("en");
    const std::vector<std::pair<std::string, double>> kinds = {
        {"cascade", charts::top_causes_height(5)},
        {"notification trend", 2.6},
        {"consultation causes", charts::top_causes_height(10)},
        {"hospitalisation causes", charts::top_causes_height(2)},
        {"death causes", charts::top_causes_height(4)},  // the hypertensive deaths of two blocks are one cause
    };
    expect_figures(built.sections, kinds);
}

TEST_F(HalvernTbCauses, SameInputsSameMarkdownAndPictures) {
    years();
    cohorts();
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

TEST_F(HalvernTbCauses, NoDataAndMissingCohortLinesInBothLanguages) {
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        // Presumptive, tested and positive cases but nobody screened or
        // treated: the section has no data.
        const Json none = tb_quarter({{SCREEN, -1}, {TREAT, -1}});
        const Json other = document("District Dunor", {row("RMA2026_9.1_1.Medecin generaliste", {{ALPHA, 2}})});
        report::Lines all;
        for (const report::Lines& lines :
             {report::tb_section(none, bands({{TOTPOP, 100000}}), 3, figs, trend, std::nullopt, "Q1 2026", "DUNOR"),
              report::causes_section(other, "Cons", "consultations", figs, "Q1 2026"),
              report::causes_section(other, "Hospi", "hospitalizations", figs, "Q1 2026"),
              report::causes_section(other, "Deces", "death", figs, "Q1 2026")}) {
            EXPECT_EQ(lines.size(), 1u);
            all.insert(all.end(), lines.begin(), lines.end());
        }
        // Treated patients only, no cohort export: the missing-cohort note
        // closes the section; two cascade steps draw no figure.
        const Json treated = document("District Dunor", {row(TREAT, {{ALPHA, 12}}), row(SCREEN, {{ALPHA, 0}})});
        const report::Lines tb_lines =
            report::tb_section(treated, Json::object(), 3, figs, trend, std::nullopt, "Q1 2026", "DUNOR");
        all.insert(all.end(), tb_lines.begin(), tb_lines.end());
        EXPECT_EQ(figs.n, 0);
        expect_golden_lines(all, lang == "fr" ? "tb_causes_no_data_fr.md" : "tb_causes_no_data.md");
    }
    EXPECT_TRUE(figure_pictures(figure_dir("2026Q1")).empty());
}

TEST_F(HalvernTbCauses, FrenchCountsOfOneInTheSingular) {
    i18n::set_lang("fr");
    struct Case {
        double n;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {1,
         {"**1** patient TB était VIH+, dont 1 sous ARV et 1 documenté sous prophylaxie",
          "**1** patient résistant à la rifampicine aurait débuté un traitement de deuxième ligne",
          " 1 enfant contact a été mis sous traitement préventif de la TB (3RH).",
          "**1** décès lié à la tuberculose a été enregistré."}},
        {2,
         {"**2** patients TB étaient VIH+, dont 2 sous ARV et 2 documentés sous prophylaxie",
          "**2** patients résistants à la rifampicine auraient débuté un traitement de deuxième ligne",
          " 2 enfants contacts ont été mis sous traitement préventif de la TB (3RH).",
          "**2** décès liés à la tuberculose ont été enregistrés."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines = report::tb_section(
            tb_quarter({{HIVPOS, c.n}, {HIVARV, c.n}, {CPT, c.n}, {RR, c.n}, {CHILDTPT, c.n}, {TBDEATH, c.n}}),
            bands({{TOTPOP, 100000}}), 3, figs, trend, std::nullopt, "Q1 2026", "DUNOR");
        for (const std::string& text : c.texts) EXPECT_TRUE(holds(lines, text)) << text << "\n" << text_of(lines);
    }
}

TEST_F(HalvernTbCauses, CascadeNotesAndRateAtTheirBounds) {
    struct Case {
        const char* name;
        std::map<std::string, double> counts;
        bool positive_note, lab_note, rate, figure;
    };
    const Case cases[] = {
        {"treat above positives", {}, true, false, true, true},
        {"treat equal to positives and tests", {{TESTPOS, 30}, {LABTEST, 30}}, false, false, true, true},
        {"treat above lab tests", {{LABTEST, 29}}, true, true, true, true},
        // Positives past the laboratory tests are to validate: no reading
        // of the treatments is drawn from them.
        // No reading is drawn against a step whose line no facility holds:
        // it is missing, not 0. A line sent as 0 is a count of 0.
        {"no lab test line", {{LABTEST, -1}}, false, false, true, true},
        {"lab tests sent as 0", {{LABTEST, 0}, {TESTPOS, 0}}, false, true, true, true},
        {"no positive", {{TESTPOS, -1}}, false, false, true, true},
        {"nobody screened", {{SCREEN, -1}}, true, false, true, true},
        {"two steps", {{PRESUM, -1}, {LABTEST, -1}, {TESTPOS, -1}}, false, false, true, false},
        {"three steps", {{PRESUM, -1}, {LABTEST, -1}}, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        report::Figures figs("District_Dunor", "202601");
        report::Trend trend("District_Dunor", "202601");
        const auto lines = report::tb_section(tb_quarter(c.counts), bands({{TOTPOP, 100000}}), 3, figs, trend,
                                              std::nullopt, "Q1 2026", "DUNOR");
        EXPECT_EQ(holds(lines, "than tested positive at the laboratory"), c.positive_note);
        EXPECT_EQ(holds(lines, "than were laboratory-tested"), c.lab_note);
        // 30 treated in a quarter of a 100,000 population: 120 a year.
        EXPECT_EQ(holds(lines, "notification rate of **120.0 per 100,000 population (annualised)**."), c.rate);
        EXPECT_EQ(figs.n, c.figure ? 1 : 0);
        // Every step's line held: the cascade's own sentence; else the steps
        // held, each on its own.
        bool all_held = true;
        for (const std::string* line : {&SCREEN, &PRESUM, &LABTEST, &TREAT})
            all_held = all_held && !(c.counts.count(*line) && c.counts.at(*line) < 0);
        EXPECT_TRUE(lines[0].starts_with(all_held ? "Out of **1,200**" : "During Q1 2026, ")) << lines[0];
    }
    // Without a population: no rate, no trend, the cascade still drawn.
    report::Figures figs("District_Dunor", "202601");
    report::Trend trend("District_Dunor", "202601");
    const auto lines =
        report::tb_section(tb_quarter(), Json::object(), 3, figs, trend, std::nullopt, "Q1 2026", "DUNOR");
    EXPECT_FALSE(holds(lines, "notification rate"));
    EXPECT_EQ(figs.n, 1);
}

TEST_F(HalvernTbCauses, HivResistanceAndDeathSentencesAtTheirBounds) {
    struct Case {
        const char* name;
        std::map<std::string, double> counts;
        const char* present;
        const char* absent;
    };
    const Case cases[] = {
        {"90% tested", {{TREAT, 1000}, {HIVTEST, 900}}, "**90.0%** of TB patients were tested for HIV.",
         "far below the 90% target"},
        {"89.9% tested", {{TREAT, 1000}, {HIVTEST, 899}}, "**89.9%** of TB patients were tested for HIV — far below",
         "tested for HIV."},
        {"nobody treated", {{TREAT, -1}}, "", "tested for HIV"},
        // More tested than on treatment: the share as computed, tagged.
        {"all tested", {{TREAT, 1000}, {HIVTEST, 1000}}, "**100.0%** of TB patients were tested for HIV.",
         "(figure to validate) of TB patients"},
        {"more tested than treated", {{TREAT, 1000}, {HIVTEST, 1130}},
         "**113.0%** (figure to validate) of TB patients were tested for HIV.", "**113.0%** of TB patients"},
        {"CPT equal to positives", {{CPT, 6}}, "documented on cotrimoxazole prophylaxis.", "the CPT gap"},
        {"neither ARV nor CPT", {{CPT, -1}, {HIVARV, -1}},
         "of whom 0 are on ARV and none documented on cotrimoxazole prophylaxis — the CPT gap", "only 0"},
        {"RR at three tenths", {{RR, 9}}, "started second-line treatment.", "implausibly high"},
        {"RR above three tenths", {{RR, 10}}, "started second-line treatment — implausibly high",
         "second-line treatment."},
        {"RR without treatment", {{RR, 10}, {TREAT, -1}}, "started second-line treatment.", "implausibly"},
        {"child contacts", {}, "14 child contacts were put on TB preventive treatment (3RH).", "**14**"},
        {"TB deaths", {}, "**3** TB-related deaths were recorded.", "no death"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = tb(tb_quarter(c.counts));
        if (*c.present) EXPECT_TRUE(holds(lines, c.present));
        EXPECT_FALSE(holds(lines, c.absent));
    }
    i18n::set_lang("fr");
    EXPECT_TRUE(holds(tb(tb_quarter({{TREAT, 1000}, {HIVTEST, 1130}})),
                      "**" + nb("113,0_%") + "** (chiffre à valider) des patients TB ont été testés pour le VIH."));
    i18n::set_lang("en");
    // None of the five sentences: the cohort note follows the cascade.
    const auto lines = tb(tb_quarter({{HIVTEST, -1}, {HIVPOS, -1}, {RR, -1}, {CHILDTPT, -1}, {TBDEATH, -1}}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[2].starts_with("[Cohort treatment outcomes come from the PNLT quarterly dataset"));
}

TEST_F(HalvernTbCauses, PartsLargerThanTheirWholeCarryTheNote) {
    struct Case {
        const char* name;
        std::map<std::string, double> counts;
        const char* note;  // "" for none
    };
    const Case cases[] = {
        {"parts within their wholes", {}, ""},
        {"ARV equal to positives", {{HIVARV, 6}}, ""},
        {"more on ARV than positive", {{HIVPOS, 29}, {HIVARV, 36}, {CPT, 29}},
         "_Figure to validate: more HIV-positive TB patients on ARV (36) than HIV-positive TB patients (29). Check the "
         "recording with the facilities before publication._"},
        {"more tested than treated, more on cotrimoxazole than positive", {{HIVTEST, 31}, {CPT, 7}},
         "_Figure to validate: more TB patients tested for HIV (31) than TB patients on treatment (30); more "
         "HIV-positive TB patients on cotrimoxazole (7) than HIV-positive TB patients (6); more TB patients tested "
         "for HIV than TB patients on treatment at CSI Alpha (21 of 20), which the figures count. Check the "
         "recording with the facilities before publication._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = tb(tb_quarter(c.counts));
        EXPECT_EQ(holds(lines, "_Figure to validate: more"), *c.note != 0);
        if (*c.note) EXPECT_TRUE(holds(lines, c.note));
    }
    i18n::set_lang("fr");
    EXPECT_TRUE(holds(tb(tb_quarter({{HIVPOS, 29}, {HIVARV, 36}, {CPT, 29}})),
                      "_Chiffre à valider : plus de patients TB VIH+ sous ARV (36) que de patients TB VIH+ (29)."));
}

TEST_F(HalvernTbCauses, YearInProgressIsAnnualised) {
    // 2026 has merged three months: its 30 patients are 120 a year, so the
    // rate stays within 15% of 2022's 130 — not a steady decrease.
    years();
    auto lines = tb(tb_quarter());
    EXPECT_TRUE(holds(lines, "The TB notification rate has **remained stable** from 130.0 per 100,000 in 2022 to "
                             "120.0 in 2026."));
    // At exactly 0.85 and 1.15 times the first year's rate: stable. A
    // decrease is steady only when every year falls: 2023 and 2024 keep
    // the first call's 125 and 120 until a case writes its own.
    struct Case {
        std::vector<double> treated;
        const char* lang;
        const char* sentence;
    };
    const Case cases[] = {
        {{40, 0, 0, 38, 8.5}, "en", "**remained stable** from 40.0 per 100,000 in 2022 to 34.0 in 2026."},
        {{40, 0, 0, 38, 8.4}, "en", "**decreased** from 40.0 per 100,000 in 2022 to 33.6 in 2026 — a decline"},
        {{40, 0, 0, 38, 8.4}, "fr", "**a baissé** de 40,0 pour 100 000 en 2022 à 33,6 en 2026 — une baisse"},
        {{40, 0, 0, 38, 11.5}, "en", "**remained stable** from 40.0 per 100,000 in 2022 to 46.0 in 2026."},
        {{40, 0, 0, 38, 11.6}, "en", "**increased** from 40.0 per 100,000 in 2022 to 46.4 in 2026."},
        {{40, 39, 38, 37, 8.4}, "en", "**steadily decreased** from 40.0 per 100,000 in 2022 to 33.6 in 2026 — a decline"},
        {{40, 39, 38, 37, 8.4}, "fr", "**a baissé régulièrement** de 40,0 pour 100 000 en 2022 à 33,6 en 2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        i18n::set_lang(c.lang);
        years(c.treated);
        lines = tb(tb_quarter());
        EXPECT_TRUE(holds(lines, nb(c.sentence))) << text_of(lines);
    }
    i18n::set_lang("en");
    // Years 2022, 2024 and 2026 usable: three points.
    years({150, 0, 140, 0, 35});
    report::Figures figs("District_Dunor", "2026Q1");
    report::Trend trend("District_Dunor", "2026Q1");
    lines = report::tb_section(tb_quarter(), bands({{TOTPOP, 100000}}), 3, figs, trend, std::nullopt, "Q1 2026",
                               "DUNOR");
    EXPECT_TRUE(holds(lines, "from 150.0 per 100,000 in 2022 to 140.0 in 2026."));
    EXPECT_TRUE(holds(lines, "TB yearly case notification rate, 2022–2026"));
    EXPECT_EQ(figs.n, 2);
}

TEST_F(HalvernTbCauses, APopulationThatJumpsIsNamedBesideTheRate) {
    // 40 patients a year against 100,000, then 2026's 10 of three months
    // against 160,000: the rate falls to 25.0, its population's jump with it.
    const std::pair<std::string, std::string> cases[] = {
        {"en", "The TB notification rate has **decreased** from 40.0 per 100,000 in 2022 to 25.0 in 2026 — a decline "
               "that may reflect improved control or under-diagnosis, warranting a review of active case finding. The "
               "denominator jumps between 2025 and 2026: the reference population goes from 100,000 to 160,000 "
               "(+60%), which by itself lowers the rate."},
        {"fr", nb("Le taux de notification de la TB **a baissé** de 40,0 pour 100 000 en 2022 à 25,0 en 2026 — une "
                  "baisse pouvant refléter un meilleur contrôle ou un sous-diagnostic, justifiant une revue de la "
                  "recherche active des cas. Le dénominateur fait un saut entre 2025 et 2026 : la population de "
                  "référence passe de 100_000 à 160_000 (+60_%), ce qui à lui seul fait baisser le taux.")},
    };
    for (const auto& [lang, sentence] : cases) {
        SCOPED_TRACE(lang);
        i18n::set_lang(lang);
        years({40, 40, 40, 40, 10});
        denominators(2026, bands({{TOTPOP, 160000}}));
        const auto lines = tb(tb_quarter());
        EXPECT_TRUE(holds(lines, sentence)) << text_of(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernTbCauses, AYearWhoseRateItsOwnReportMarksIsMarkedInTheTrendAndNoCourseIsRead) {
    struct Case {
        const char* name;
        const char* lang;
        bool month_past;  // the year's doubt lies in one of its months only
        const char* sentence;
    };
    const Case cases[] = {
        {"a cell below zero", "en", false,
         "The TB notification rate went from 130.0 per 100,000 in 2022 to 120.0 (figure to validate) in 2026; no "
         "trend is drawn from a figure to validate."},
        {"a cell below zero", "fr", false,
         "Le taux de notification de la TB est passé de 130,0 pour 100 000 en 2022 à 120,0 (chiffre à valider) en "
         "2026 ; aucune tendance n'est tirée d'un chiffre à valider."},
        // CSI Gamma tested 2 of its TB patients for HIV in February and
        // left its patients on treatment blank that month: the year's sums
        // hide it, the year's own report does not.
        {"a whole left blank in a month", "en", true,
         "The TB notification rate went from 130.0 per 100,000 in 2022 to 120.0 (figure to validate) in 2026; no "
         "trend is drawn from a figure to validate."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.lang);
        i18n::set_lang(c.lang);
        years();
        Json year = c.month_past ? document("District Dunor",
                                            {row(TREAT, {{ALPHA, 27}, {GAMMA, 3}}), row(HIVTEST, {{GAMMA, 2}})}, "2026")
                                 : document("District Dunor", {row(TREAT, {{ALPHA, 32}, {BETA, -2}})}, "2026");
        year["months_included"] = 3;
        put_doc("2026", "District_Dunor", year);
        if (c.month_past) {
            put_doc("202601", "District_Dunor",
                    document("District Dunor", {row(TREAT, {{ALPHA, 10}, {GAMMA, 3}})}, "202601"));
            put_doc("202602", "District_Dunor",
                    document("District Dunor", {row(TREAT, {{ALPHA, 17}}), row(HIVTEST, {{GAMMA, 2}})}, "202602"));
        }
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines = report::tb_section(tb_quarter(), bands({{TOTPOP, 100000}}), 3, figs, trend, std::nullopt,
                                              "Q1 2026", "DUNOR");
        EXPECT_TRUE(holds(lines, nb(c.sentence))) << text_of(lines);
        EXPECT_FALSE(holds(lines, c.lang == std::string("fr") ? "est resté stable" : "remained stable"));
        EXPECT_TRUE(holds(lines, c.lang == std::string("fr") ? " — chiffre à valider : 2026" : " — figure to validate: 2026"))
            << text_of(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernTbCauses, TheTrendReadsNoCourseThroughAYearThatLacksFacilityMonthsOrMonthsOfDocuments) {
    // The yearly rates of the fixture's years stay within 15% (130 → 120:
    // "remained stable" before, in each case). A year whose months its
    // facilities did not all send, or whose months the district holds no
    // document of, counts them as nothing: no course is read through it, as
    // the other series across years read none; a year most of whose months
    // have no document is marked and named.
    struct Case {
        const char* name;
        const char* lang;
        const char* sentence;
        const char* caption;  // none: no year marked
    };
    const Case cases[] = {
        {"CSI Beta sent no TB figure in June 2022", "en",
         "The TB notification rate went from 131.0 per 100,000 in 2022 to 120.0 in 2026; the total of 2022 lacks "
         "facility-months, counted as nothing, so no course is read across the years.",
         nullptr},
        {"CSI Beta sent no TB figure in June 2022", "fr",
         "Le taux de notification de la TB est passé de 131,0 pour 100 000 en 2022 à 120,0 en 2026 ; il manque au "
         "total de 2022 des mois de formation, comptés comme nuls : aucune évolution n'est lue entre les années.",
         nullptr},
        {"2024 merged six months, the others without a document", "en",
         "The TB notification rate went from 130.0 per 100,000 in 2022 to 120.0 in 2026; the total of 2024 lacks "
         "facility-months, counted as nothing, so no course is read across the years.",
         nullptr},
        {"2022 merged three months, the others without a document", "en",
         "The TB notification rate went from 130.0 (no form received for Apr 2022, May 2022, Jun 2022, Jul 2022, Aug "
         "2022, Sep 2022, Oct 2022, Nov 2022, Dec 2022) (figure to validate) per 100,000 in 2022 to 120.0 in 2026; no "
         "trend is drawn from a figure to validate.",
         " \u2014 figure to validate: 2022"},
        {"2022 merged three months, the others without a document", "fr",
         "Le taux de notification de la TB est passé de 130,0 (aucun formulaire reçu pour avril 2022, mai 2022, juin "
         "2022, juillet 2022, août 2022, septembre 2022, octobre 2022, novembre 2022, décembre 2022) (chiffre à "
         "valider) pour 100 000 en 2022 à 120,0 en 2026 ; aucune tendance n'est tirée d'un chiffre à valider.",
         " \u2014 chiffre à valider : 2022"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.lang);
        i18n::set_lang(c.lang);
        fs::remove_all(root());
        const std::string name = c.name;
        if (name.starts_with("CSI Beta")) {
            years({131, 125, 120, 118, 30});
            for (int m = 1; m <= 12; ++m) {
                const std::string month = std::string("2022") + (m < 10 ? "0" : "") + std::to_string(m);
                Values treated{{ALPHA, 10}};
                if (m != 6) treated.emplace_back(BETA, 1);
                put_doc(month, "District_Dunor", document("District Dunor", {row(TREAT, treated)}, month));
            }
        } else if (name.starts_with("2024")) {
            years({130, 125, 60, 118, 30}, {12, 12, 6, 12, 3});
            for (int m = 1; m <= 6; ++m)
                put_doc("20240" + std::to_string(m), "District_Dunor",
                        document("District Dunor", {row(TREAT, {{ALPHA, 10}})}, "20240" + std::to_string(m)));
        } else {
            years({32.5, 125, 120, 118, 30}, {3, 12, 12, 12, 3});
            for (int m = 1; m <= 3; ++m)
                put_doc("20220" + std::to_string(m), "District_Dunor",
                        document("District Dunor", {row(TREAT, {{ALPHA, 10}})}, "20220" + std::to_string(m)));
        }
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines = report::tb_section(tb_quarter(), bands({{TOTPOP, 100000}}), 3, figs, trend, std::nullopt,
                                              "Q1 2026", "DUNOR");
        EXPECT_TRUE(holds(lines, nb(c.sentence))) << text_of(lines);
        EXPECT_FALSE(holds(lines, c.lang == std::string("fr") ? "est resté stable" : "remained stable"))
            << text_of(lines);
        if (c.caption) EXPECT_TRUE(holds(lines, c.caption)) << text_of(lines);
        else EXPECT_FALSE(holds(lines, c.lang == std::string("fr") ? "chiffre à valider :" : "figure to validate:"))
            << text_of(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernTbCauses, AStepWhoseLineNoFacilityHoldsIsMissingNotZeroAndNothingIsReadAgainstIt) {
    // The screening lines of the newer form absent from the export: the
    // patients put on treatment stand alone, with no comparison against
    // laboratory tests nobody sent.
    const std::map<std::string, double> no_screening = {{SCREEN, -1}, {PRESUM, -1}, {LABTEST, -1}, {TESTPOS, -1}};
    i18n::set_lang("en");
    auto lines = tb(tb_quarter(no_screening));
    EXPECT_TRUE(lines[0].starts_with("During Q1 2026, **30** patients were put on treatment. This gives a case "
                                     "notification rate of **120.0 per 100,000 population (annualised)**."))
        << lines[0];
    EXPECT_FALSE(holds(lines, "**0**"));
    EXPECT_FALSE(holds(lines, "More patients started treatment"));
    EXPECT_TRUE(holds(lines, "_The DHIS2 export of Q1 2026 holds no row of the lines of persons screened for TB, "
                             "presumptive TB cases, presumptive cases tested at the laboratory and presumptive cases "
                             "tested positive: these figures are missing, not zero._"))
        << text_of(lines);
    i18n::set_lang("fr");
    lines = tb(tb_quarter(no_screening));
    EXPECT_TRUE(lines[0].starts_with("Durant Q1 2026, **30** patients ont été mis sous traitement.")) << lines[0];
    EXPECT_FALSE(holds(lines, "Davantage de patients"));
    // Sent as 0, the same lines are counts of 0, as the cascade reads them.
    i18n::set_lang("en");
    lines = tb(tb_quarter({{SCREEN, 0}, {PRESUM, 0}, {LABTEST, 0}, {TESTPOS, 0}}));
    EXPECT_TRUE(lines[0].starts_with("Out of **0** individuals screened for TB during Q1 2026")) << lines[0];
    EXPECT_TRUE(holds(lines, "More patients started treatment than were laboratory-tested"));
    EXPECT_FALSE(holds(lines, "holds no row of the lines"));
}

TEST_F(HalvernTbCauses, HivPositivePatientsPastWhomTheirPartsStandAreMarkedAndNoGapIsRead) {
    // 36 on ARV of 29 HIV-positive TB patients: the pair's two figures to
    // validate, the cotrimoxazole count as it stands, no "CPT gap".
    const std::pair<std::string, std::string> cases[] = {
        {"en", "**29** (figure to validate) TB patients were HIV-positive, of whom 36 (figure to validate) are on ARV "
               "and 20 documented on cotrimoxazole prophylaxis."},
        {"fr", "**29** (chiffre à valider) patients TB étaient VIH+, dont 36 (chiffre à valider) sous ARV et 20 "
               "documentés sous prophylaxie au cotrimoxazole."},
    };
    for (const auto& [lang, sentence] : cases) {
        SCOPED_TRACE(lang);
        i18n::set_lang(lang);
        const auto lines = tb(tb_quarter({{HIVPOS, 29}, {HIVARV, 36}, {CPT, 20}}));
        EXPECT_TRUE(holds(lines, sentence)) << text_of(lines);
        EXPECT_FALSE(holds(lines, lang == "fr" ? "l'écart CPT" : "the CPT gap"));
    }
    // Within its whole, the gap is read as before.
    i18n::set_lang("en");
    EXPECT_TRUE(holds(tb(tb_quarter({{HIVPOS, 29}, {HIVARV, 25}, {CPT, 20}})),
                      "**29** TB patients were HIV-positive, of whom 25 are on ARV and only 20 documented on "
                      "cotrimoxazole prophylaxis — the CPT gap is a documentation or care gap to close."));
}

TEST_F(HalvernTbCauses, AFacilityPastItsHivPositivesOnArvMarksThePairThoughTheSumsHideIt) {
    // CSI Beta put 6 of its 2 HIV-positive TB patients on ARV; CSI Alpha 14
    // of 20: the district's 20 of 22 hide it. The pair's two figures are
    // to validate, no gap is read, and the note names CSI Beta.
    struct Case {
        std::string lang, sentence, note, gap;
    };
    const Case cases[] = {
        {"en",
         "**22** (figure to validate) TB patients were HIV-positive, of whom 20 (figure to validate) are on ARV and 12 "
         "documented on cotrimoxazole prophylaxis.",
         "more HIV-positive TB patients on ARV than HIV-positive TB patients at CSI Beta (6 of 2)", "the CPT gap"},
        {"fr",
         "**22** (chiffre à valider) patients TB étaient VIH+, dont 20 (chiffre à valider) sous ARV et 12 documentés "
         "sous prophylaxie au cotrimoxazole.",
         "plus de patients TB VIH+ sous ARV que de patients TB VIH+ à CSI Beta (6 sur 2)", "l'écart CPT"},
    };
    const Json doc = document("District Dunor",
                              {row(TREAT, {{ALPHA, 30}, {BETA, 10}}), row(HIVTEST, {{ALPHA, 28}, {BETA, 10}}),
                               row(HIVPOS, {{ALPHA, 20}, {BETA, 2}}), row(HIVARV, {{ALPHA, 14}, {BETA, 6}}),
                               row(CPT, {{ALPHA, 10}, {BETA, 2}})},
                              "2026Q1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines = tb(doc);
        EXPECT_TRUE(holds(lines, c.sentence)) << text_of(lines);
        EXPECT_TRUE(holds(lines, c.note)) << text_of(lines);
        EXPECT_FALSE(holds(lines, c.gap));
    }
    i18n::set_lang("en");
}

TEST_F(HalvernTbCauses, AFacilityPastItsHivPositivesOnCotrimoxazoleMarksThePairThoughTheSumsHideIt) {
    // CSI Beta put 5 of its 2 HIV-positive TB patients on cotrimoxazole;
    // CSI Alpha 10 of 20: the district's 15 of 22 hide it. The pair's two
    // figures are to validate, no CPT gap is read from them, and the note
    // names CSI Beta; within its whole (2 of 2), the gap is read as before.
    struct Case {
        std::string lang;
        double beta_cpt;
        std::string sentence, note, gap;  // gap: what the sentence must not say
        bool past;
    };
    const Case cases[] = {
        {"en", 5,
         "**22** (figure to validate) TB patients were HIV-positive, of whom 20 are on ARV and 15 (figure to "
         "validate) documented on cotrimoxazole prophylaxis.",
         "more HIV-positive TB patients on cotrimoxazole than HIV-positive TB patients at CSI Beta (5 of 2)",
         "the CPT gap", true},
        {"fr", 5,
         "**22** (chiffre à valider) patients TB étaient VIH+, dont 20 sous ARV et 15 (chiffre à valider) documentés "
         "sous prophylaxie au cotrimoxazole.",
         "plus de patients TB VIH+ sous cotrimoxazole que de patients TB VIH+ à CSI Beta (5 sur 2)", "l'écart CPT",
         true},
        {"en", 2,
         "**22** TB patients were HIV-positive, of whom 20 are on ARV and only 12 documented on cotrimoxazole "
         "prophylaxis — the CPT gap is a documentation or care gap to close.",
         "on cotrimoxazole than HIV-positive TB patients", "figure to validate", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + " " + std::to_string(c.beta_cpt));
        i18n::set_lang(c.lang);
        const Json doc = document("District Dunor",
                                  {row(TREAT, {{ALPHA, 30}, {BETA, 10}}), row(HIVTEST, {{ALPHA, 28}, {BETA, 10}}),
                                   row(HIVPOS, {{ALPHA, 20}, {BETA, 2}}), row(HIVARV, {{ALPHA, 18}, {BETA, 2}}),
                                   row(CPT, {{ALPHA, 10}, {BETA, c.beta_cpt}})},
                                  "2026Q1");
        const auto lines = tb(doc);
        EXPECT_TRUE(holds(lines, c.sentence)) << text_of(lines);
        EXPECT_EQ(holds(lines, c.note), c.past) << text_of(lines);
        // Past its whole, no gap is read; within it, nothing is marked.
        EXPECT_FALSE(holds(lines, c.gap)) << text_of(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernTbCauses, TwoUsableYearsOrNoYearInTheLabelGiveNoTrend) {
    years({150, 0, 0, 0, 35});
    EXPECT_FALSE(holds(tb(tb_quarter()), "notification rate has"));
    years();
    EXPECT_FALSE(holds(tb(tb_quarter(), 100000, "the current quarter"), "notification rate has"));
    // Without a population the earlier years are not read.
    EXPECT_FALSE(holds(tb(tb_quarter(), 0), "notification rate has"));
}

TEST_F(HalvernTbCauses, TheCohortTableAndItsRatesStandOnOneCohort) {
    cohorts();
    // 33 cases registered, 35 outcomes recorded: the table's shares over
    // the 33, the excess named, and the success rate no fact but a figure
    // to validate with the line's reason.
    cohort_file("2025", {{"cohC", "default", 33}, {"resC", "gue", 25}, {"resC", "ter", 7}, {"resC", "dec", 3}});
    auto lines = tb(tb_quarter());
    EXPECT_TRUE(holds(lines, "success rate** (cured + completed, all forms) is a **figure to validate** (32 cured or "
                             "completed of 33 cases: the outcomes recorded on the line New clinically diagnosed "
                             "cases (35) exceed its registered cases (33))."));
    EXPECT_FALSE(holds(lines, "**97%**"));
    // Outcomes past the cohort: no share graded, each to validate.
    EXPECT_TRUE(holds(lines, "| Cured | 25 | 76% (figure to validate) |"));
    EXPECT_TRUE(holds(lines, "| Completed | 7 | 21% (figure to validate) |"));
    EXPECT_FALSE(holds(lines, "{{G}}"));
    EXPECT_TRUE(holds(lines, "_Figure to validate: the outcomes recorded (35) exceed the registered cohort (33)."));
    i18n::set_lang("fr");
    lines = tb(tb_quarter());
    EXPECT_TRUE(holds(lines, "_Chiffre à valider : les résultats enregistrés (35) dépassent la cohorte enregistrée (33)."));
    i18n::set_lang("en");
    // Outcomes within the cohort: no note.
    cohort_file("2025", {{"cohC", "default", 50}, {"resC", "gue", 25}, {"resC", "ter", 7}});
    lines = tb(tb_quarter());
    EXPECT_FALSE(holds(lines, "Figure to validate"));
    EXPECT_TRUE(holds(lines, "| {{G}}Cured | 25 | 50% |"));
}

TEST_F(HalvernTbCauses, CohortYearFallsBackAndRatesAreGuarded) {
    cohorts();
    // 2026 registered nothing: the 2025 cohort, named in the opening. Its
    // clinical line records 21 outcomes for 20 cases: the success rate that
    // reads it is no fact.
    auto lines = tb(tb_quarter());
    EXPECT_TRUE(holds(lines, "From the PNLT quarterly cohort data (2025 cohort — the most recent with evaluated "
                             "outcomes), the **cure rate** (bacteriologically-confirmed cases) was **75%** (30 cured "
                             "of a 40-case cohort) and the **treatment success rate** (cured + completed, all forms) "
                             "is a **figure to validate** (48 cured or completed of 60 cases: the outcomes recorded on "
                             "the line New clinically diagnosed cases (21) exceed its registered cases (20))."));
    i18n::set_lang("fr");
    lines = tb(tb_quarter());
    EXPECT_TRUE(holds(lines, nb("(cohorte 2025 — la plus récente avec résultats évalués)")));
    // The shares over the registered cohort of 60, as the rates above; the
    // clinical line past its cases leaves them ungraded.
    EXPECT_TRUE(holds(lines, nb("| Guéris | 36 | 60_% (chiffre à valider) |")));
    i18n::set_lang("en");

    // No confirmed cohort: no cure clause, the success clause without "and".
    cohort_file("2025", {{"cohC", "default", 20}, {"resC", "gue", 6}, {"resC", "ter", 12}, {"resC", "tra", 2}});
    lines = tb(tb_quarter());
    EXPECT_TRUE(holds(lines, "outcomes), the **treatment success rate** (cured + completed, all forms) was **90%**"));
    // No registered cohort: the outcomes' sum, transfers included.
    cohort_file("2025", {{"resC", "gue", 6}, {"resC", "ter", 12}, {"resC", "tra", 2}, {"resC", "nev", 4}});
    lines = tb(tb_quarter());
    EXPECT_TRUE(holds(lines, "success rate** (cured + completed, all forms) was **75%**"));
    EXPECT_TRUE(holds(lines, "| Not evaluated | 4 | 17% |"));
    EXPECT_TRUE(holds(lines, "| Transferred | 2 | 8% |"));
    // Outcomes all zero and no cohort: the opening alone and an empty table.
    cohort_file("2025", {{"resC", "gue", 0}, {"resB", "dec", 0}});
    lines = tb(tb_quarter());
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 4],
              "From the PNLT quarterly cohort data (2025 cohort — the most recent with evaluated outcomes),");
    EXPECT_EQ(lines[lines.size() - 3], "");
    EXPECT_EQ(lines.back(), "|---|---|---|");
    // A registered cohort without outcomes: a 0% success rate, no table.
    cohort_file("2025", {{"cohB", "default", 10}});
    lines = tb(tb_quarter());
    EXPECT_TRUE(holds(lines, "the **cure rate** (bacteriologically-confirmed cases) was **0%** (0 cured of a "
                             "10-case cohort) and the **treatment success rate** (cured + completed, all forms) was "
                             "**0%**"));
    EXPECT_FALSE(holds(lines, "| Treatment outcome |"));
    // Three years without data: the note.
    cohort_file("2025", {});
    EXPECT_TRUE(tb(tb_quarter()).back().starts_with("[Cohort treatment outcomes"));
}

TEST_F(HalvernTbCauses, DeathsJoinTheProgrammeBlocksUnderOneName) {
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        report::Figures figs("District_Dunor", "2026Q1");
        const bool fr = lang == "fr";
        // RMA 5.1 malaria deaths (3) and the malaria block's (4): one cause.
        const Json doc = document("District Dunor", {row(cause("Deces", 1, "Paludisme"), {{ALPHA, 3}}),
                                                     row(cause("Deces", 2, "Maladies hypertensives"), {{ALPHA, 2}}),
                                                     row(MALDEATH, {{BETA, 4}}), row(HTADEATH, {{BETA, 1}}),
                                                     row(DEATHS_NEW, {{ALPHA, 40}})});
        const auto lines = report::causes_section(doc, "Deces", "death", figs, "Q1 2026");
        EXPECT_TRUE(lines[0].starts_with(fr ? "La première cause de décès était **Paludisme** avec **7** cas"
                                            : "The leading cause of death was **Malaria** with **7** cases"));
        // The NCD block's deaths of hypertensive patients and the morbidity
        // block's hypertensive diseases are one cause, one row: Alpha's 2,
        // Beta's 1.
        EXPECT_TRUE(holds(lines, fr ? "| Maladies hypertensives | 3 |" : "| Hypertensive diseases | 3 |"));
        EXPECT_FALSE(holds(lines, fr ? "| Maladie hypertensive |" : "| Hypertensive disease |"));
        // 40 recorded against 10 attributed.
        EXPECT_TRUE(holds(lines, fr ? nb("seuls 25,0_% ont été attribués") : "only 25.0% were attributed"));
    }
    i18n::set_lang("en");
    report::Figures figs("District_Dunor", "2026Q1");
    // Programme-block deaths alone; recorded deaths equal to those attributed.
    const Json doc = document("District Dunor", {row(MALDEATH, {{BETA, 4}}), row(DEATHS_OLD, {{ALPHA, 4}})});
    const auto lines = report::causes_section(doc, "Deces", "death", figs, "Q1 2026");
    EXPECT_EQ(lines[0], "The leading cause of death was **Malaria** with **4** cases. A total of **4** deaths were "
                        "attributed to identified causes across the district in Q1 2026.");
}

// Recorded deaths counted from a cell below zero: the count and the share
// attributed carry the mark, and no reading on cause-of-death reporting
// follows them.
TEST_F(HalvernTbCauses, RecordedDeathsToValidateCarryTheMarkAndNoReading) {
    i18n::set_lang("en");
    report::Figures figs("District_Dunor", "2026Q1");
    const Json doc = document("District Dunor", {row(cause("Deces", 1, "Paludisme"), {{ALPHA, 3}}),
                                                 row(DEATHS_NEW, {{ALPHA, 40}, {BETA, -2}})});
    const auto lines = report::causes_section(doc, "Deces", "death", figs, "Q1 2026");
    EXPECT_TRUE(holds(lines, "Facilities however recorded **40** (figure to validate) deaths in total — 7.5% "
                             "(figure to validate) were attributed to a specific cause."))
        << lines[0];
    EXPECT_FALSE(holds(lines, "must be strengthened")) << lines[0];
}

TEST_F(HalvernTbCauses, AFacilityThatChangesFormKeepsEveryMonthOfItsDeaths) {
    // Alpha records its deaths on the 2024 form in January and February (1,
    // 2) and on the 2026 form in February and March (0, 1): month by month
    // 4 deaths, where the quarter's larger side alone gives 3.
    i18n::set_lang("en");
    put_doc("202601", "District_Dunor", document("District Dunor", {row(DEATHS_OLD, {{ALPHA, 1}})}));
    put_doc("202602", "District_Dunor",
            document("District Dunor", {row(DEATHS_OLD, {{ALPHA, 2}}), row(DEATHS_NEW, {{ALPHA, 0}})}));
    put_doc("202603", "District_Dunor", document("District Dunor", {row(DEATHS_NEW, {{ALPHA, 1}})}));
    const Json doc = document("District Dunor", {row(cause("Deces", 1, "Paludisme"), {{ALPHA, 1}}),
                                                 row(DEATHS_OLD, {{ALPHA, 3}}), row(DEATHS_NEW, {{ALPHA, 1}})});
    report::Figures figs("District_Dunor", "2026Q1");
    report::Trend trend("District_Dunor", "2026Q1");
    const report::MonthEntries months = report::month_entries(trend, doc);
    ASSERT_EQ(months.size(), 3u);
    const auto lines = report::causes_section(doc, "Deces", "death", figs, "Q1 2026", &months);
    EXPECT_TRUE(holds(lines, "Facilities however recorded **4** deaths in total")) << lines[0];
    EXPECT_EQ(report::deaths_of_all_causes(report::indicators(doc), &months).deaths, 4);
    // Without the months, the period's document alone.
    EXPECT_EQ(report::deaths_of_all_causes(report::indicators(doc)).deaths, 3);
}

TEST_F(HalvernTbCauses, ConsultationShareAndRunnersUp) {
    report::Figures figs("District_Dunor", "2026Q1");
    // One cause against 400 consultations: 30%, one table row of 100%.
    auto lines = report::causes_section(document("District Dunor", {row(cause("Cons", 1, "Paludisme"), {{ALPHA, 120}}),
                                                                    row(ALLCONS, {{ALPHA, 400}})}),
                                        "Cons", "consultations", figs, "Q1 2026");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "The leading cause of consultations was **Malaria** with **120** cases (30% of all "
                        "consultations).");
    EXPECT_EQ(lines[5], "| Malaria | 120 | 100% |");
    // Without the all-cause element: the causes' own total, which the share
    // names; equal totals share the lead, in the document's order.
    lines = report::causes_section(document("District Dunor", {row(cause("Cons", 1, "Diarrhée"), {{ALPHA, 50}}),
                                                               row(cause("Cons", 2, "Paludisme"), {{ALPHA, 50}})}),
                                   "Cons", "consultations", figs, "Q1 2026");
    EXPECT_EQ(lines[0], "The leading causes of consultations were **Diarrhée** and **Malaria** with **50** cases each "
                        "(50% of the consultations listed by cause).");
    // Hospitalisations: two causes, no share clause; a cause below zero is
    // no count: not ranked, named.
    lines = report::causes_section(document("District Dunor", {row(cause("Hospi", 1, "Paludisme"), {{ALPHA, 9}}),
                                                               row(cause("Hospi", 2, "Pneumonie"), {{ALPHA, 4}}),
                                                               row(cause("Hospi", 3, "Rougeole"), {{ALPHA, -2}})}),
                                   "Hospi", "hospitalizations", figs, "Q1 2026");
    EXPECT_EQ(lines[0], "The leading cause of hospitalizations was **Malaria** with **9** cases, followed by Pneumonie "
                        "(4). Not ranked, as a figure to validate: Measles.");
    // A cause name from DHIS2 cannot split its table cell.
    lines = report::causes_section(
        document("District Dunor", {row(cause("Hospi", 1, "Plaies | brûlures*"), {{ALPHA, 9}})}), "Hospi",
        "hospitalizations", figs, "Q1 2026");
    EXPECT_TRUE(lines[0].starts_with("The leading cause of hospitalizations was **Plaies | brûlures**"));
    EXPECT_EQ(lines.back(), "| Plaies \u2223 brûlures | 9 | 100% |");
    EXPECT_EQ(figs.n, 4);
}

TEST_F(HalvernTbCauses, ACauseWhoseLinesComeToZeroOrBelowStaysInTheTableMarked) {
    // A keying error takes a cause's lines to zero or below: it is not
    // ranked, and the table still shows it with its count marked, no share
    // and no bar.
    struct Case {
        const char* what;
        const char* lang;
        std::string kind, noun;
        std::vector<Json> rows;
        std::string sentence, row;
    };
    const Case cases[] = {
        {"a hospitalisation cause below zero", "en", "Hospi", "hospitalizations",
         {row(cause("Hospi", 1, "Paludisme"), {{ALPHA, 9}}), row(cause("Hospi", 2, "Pneumonie"), {{ALPHA, 4}}),
          row(cause("Hospi", 3, "Rougeole"), {{ALPHA, -2}})},
         "The leading cause of hospitalizations was **Malaria** with **9** cases, followed by Pneumonie (4). Not "
         "ranked, as a figure to validate: Measles.",
         "| Measles | -2 (figure to validate) | — |"},
        {"a cause of death whose facilities cancel out", "en", "Deces", "death",
         {row(cause("Deces", 1, "Paludisme"), {{ALPHA, 3}}),
          row(cause("Deces", 2, "Pneumonie"), {{ALPHA, 5}, {BETA, -5}}), row(DEATHS_NEW, {{ALPHA, 40}})},
         "The leading cause of death was **Malaria** with **3** cases. Not ranked, as a figure to validate: "
         "Pneumonie.",
         "| Pneumonie | 0 (figure to validate) | — |"},
        {"a consultation cause below zero, in French", "fr", "Cons", "consultations",
         {row(cause("Cons", 1, "Paludisme"), {{ALPHA, 120}}), row(cause("Cons", 2, "Diabete"), {{ALPHA, -4985}})},
         nb("La première cause de consultations était **Paludisme** avec **120** cas (100_% des consultations "
            "rapportées par cause (chiffre à valider)). Hors classement, chiffre à valider : Diabète."),
         "| Diabète | " + nb("-4_985") + " (chiffre à valider) | — |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        i18n::set_lang(c.lang);
        report::Figures figs("District_Dunor", "2026Q1");
        const auto lines =
            report::causes_section(document("District Dunor", c.rows), c.kind, c.noun, figs, "Q1 2026");
        EXPECT_TRUE(lines[0].starts_with(c.sentence)) << lines[0];
        EXPECT_EQ(lines.back(), c.row) << text_of(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernTbCauses, CausesThatAllComeToZeroOrBelowStayInTheTableMarked) {
    // Every cause a keying error took to zero or below: no cause is ranked,
    // and the table still shows each, marked, in place of the line saying
    // nothing was reported. A cause sent as 0 is no error: nothing to show.
    struct Case {
        const char* what;
        const char* lang;
        std::string kind, noun;
        std::vector<Json> rows;
        report::Lines lines;
    };
    const Case cases[] = {
        {"a hospitalisation cause below zero", "en", "Hospi", "hospitalizations",
         {row(cause("Hospi", 3, "Rougeole"), {{ALPHA, -2}})},
         {"No cause of hospitalizations can be ranked. Not ranked, as a figure to validate: Measles.", "",
          "| Cause | Cases | % of top-ten (figure to validate) |", "|---|---|---|",
          "| Measles | -2 (figure to validate) | — |"}},
        {"a cause of death whose facilities cancel out", "en", "Deces", "death",
         {row(cause("Deces", 2, "Pneumonie"), {{ALPHA, 5}, {BETA, -5}}), row(DEATHS_NEW, {{ALPHA, 40}})},
         {"No cause of death can be ranked. Not ranked, as a figure to validate: Pneumonie.", "",
          "| Cause | Cases | % of top-ten (figure to validate) |", "|---|---|---|",
          "| Pneumonie | 0 (figure to validate) | — |"}},
        {"two consultation causes below zero, in French", "fr", "Cons", "consultations",
         {row(cause("Cons", 1, "Paludisme"), {{ALPHA, -1}}), row(cause("Cons", 2, "Diabete"), {{ALPHA, -4985}})},
         {"Aucune cause de consultations ne peut être classée. Hors classement, chiffres à valider : Paludisme, "
          "Diabète.",
          "", "| Cause | Cas | % du top dix (chiffre à valider) |", "|---|---|---|",
          "| Paludisme | -1 (chiffre à valider) | — |", "| Diabète | " + nb("-4_985") + " (chiffre à valider) | — |"}},
        {"a cause sent as 0", "en", "Hospi", "hospitalizations",
         {row(cause("Hospi", 3, "Rougeole"), {{ALPHA, 0}})},
         {"_No cause-specific hospitalizations data reported in DHIS2 for this period._"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        i18n::set_lang(c.lang);
        report::Figures figs("District_Dunor", "2026Q1");
        EXPECT_EQ(report::causes_section(document("District Dunor", c.rows), c.kind, c.noun, figs, "Q1 2026"), c.lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernTbCauses, RunnersUpOfOneCountAreNamedTogether) {
    // Further down the ranking too, a tie is an equality of the counts:
    // each cause of it is named, never the first met alone.
    struct Case {
        const char* lang;
        double second, third, fourth;
        std::string tail;
    };
    const Case cases[] = {
        {"en", 5, 3, 3, ", followed by Malaria (5), then Pneumonie and Measles (3)."},
        {"fr", 5, 3, 3, ", suivie de Paludisme (5), puis de Pneumonie et Rougeole (3)."},
        {"en", 5, 5, 3, ", followed by Malaria and Pneumonie (5)."},
        {"fr", 5, 5, 3, ", suivie de Paludisme et Pneumonie (5)."},
        {"en", 5, 3, 1, ", followed by Malaria (5) and Pneumonie (3)."},
        {"en", 12, 12, 12, " with **12** cases each."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        i18n::set_lang(c.lang);
        report::Figures figs("District_Dunor", "2026Q1");
        const auto lines = report::causes_section(
            document("District Dunor", {row(cause("Deces", 1, "Tuberculose"), {{ALPHA, 12}}),
                                        row(cause("Deces", 2, "Paludisme"), {{BETA, c.second}}),
                                        row(cause("Deces", 3, "Pneumonie"), {{ALPHA, c.third}}),
                                        row(cause("Deces", 4, "Rougeole"), {{BETA, c.fourth}}),
                                        row(DEATHS_NEW, {{ALPHA, 40}, {BETA, 40}})}),
            "Deces", "death", figs, "Q1 2026");
        const std::string first = lines[0].substr(0, lines[0].find(c.lang == std::string("en") ? " A total" : " Au total"));
        EXPECT_TRUE(first.ends_with(c.tail)) << lines[0];
    }
    i18n::set_lang("en");
}

TEST_F(HalvernTbCauses, CausesOfOneCountShareTheLead) {
    // Tuberculosis and neonatal deaths both count 12: each is named the
    // leading cause, and the ranking goes on after them.
    struct Case {
        const char* lang;
        std::vector<Json> rows;
        std::string sentence;
    };
    const std::vector<Json> tied = {row(cause("Deces", 1, "Tuberculose"), {{ALPHA, 12}}),
                                    row(cause("Deces", 2, "Neonatal"), {{BETA, 12}}),
                                    row(cause("Deces", 3, "Paludisme"), {{ALPHA, 5}}),
                                    row(cause("Deces", 4, "Pneumonie"), {{ALPHA, 1}}), row(DEATHS_NEW, {{ALPHA, 40}, {BETA, 20}})};
    const Case cases[] = {
        {"en", tied,
         "The leading causes of death were **Tuberculosis** and **Neonatal** with **12** cases each, followed by "
         "Malaria (5) and Pneumonie (1)."},
        {"fr", tied,
         "Les premières causes de décès étaient **Tuberculose** et **Neonatal** avec **12** cas chacune, suivies de "
         "Paludisme (5) et Pneumonie (1)."},
        {"en",
         {row(cause("Deces", 1, "Tuberculose"), {{ALPHA, 1}}), row(cause("Deces", 2, "Paludisme"), {{BETA, 1}}),
          row(cause("Deces", 3, "Pneumonie"), {{BETA, 1}}), row(DEATHS_NEW, {{ALPHA, 40}, {BETA, 20}})},
         "The leading causes of death were **Tuberculosis**, **Malaria** and **Pneumonie** with **1** case each."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        i18n::set_lang(c.lang);
        report::Figures figs("District_Dunor", "2026Q1");
        const auto lines = report::causes_section(document("District Dunor", c.rows), "Deces", "death", figs, "Q1 2026");
        EXPECT_TRUE(lines[0].starts_with(c.sentence)) << lines[0];
    }
    i18n::set_lang("en");
}

TEST_F(HalvernTbCauses, OneFacilitysDeathsOnTwoFormsCountOnceWhereverTheyShow) {
    i18n::set_lang("en");
    // Alpha writes its 2 malaria deaths on the morbidity block and on the
    // monthly malaria line, its 3 TB deaths on the TB block and 1 of them on
    // the morbidity block; Beta 1 TB death on the morbidity block only; 5
    // diabetes deaths on the NCD block.
    const std::string mal_month = "RMA2026_6.1_6.Nombre de décès dus au paludisme";
    const std::string diab = "RMA2026_5.10_3.Nombre de décès liés au diabète";
    const Json doc = document("District Dunor", {row(cause("Deces", 10, "Paludisme"), {{ALPHA, 2}}),
                                                 row(mal_month, {{ALPHA, 2}}),
                                                 row(cause("Deces", 22, "Tuberculose"), {{ALPHA, 1}, {BETA, 1}}),
                                                 row(TBDEATH, {{ALPHA, 3}}), row(diab, {{ALPHA, 5}}),
                                                 row(TREAT, {{ALPHA, 20}})});
    report::Figures figs("District_Dunor", "2026Q1");
    const auto deaths = report::causes_section(doc, "Deces", "death", figs, "Q1 2026");
    EXPECT_TRUE(holds(deaths, "| Malaria | 2 |"));
    EXPECT_TRUE(holds(deaths, "| Tuberculosis | 4 |"));
    EXPECT_TRUE(holds(deaths, "| Diabetes | 5 |"));
    EXPECT_TRUE(holds(deaths, "| Tuberculosis | 4 | 36% |"));  // 4 of the 11 of the top ten

    report::Trend trend("District_Dunor", "2026Q1");
    const auto tb = report::tb_section(doc, bands({{TOTPOP, 100000}}), 3, figs, trend, std::nullopt, "Q1 2026",
                                       "DUNOR");
    EXPECT_TRUE(holds(tb, "**4** TB-related deaths were recorded."));
    const auto ncd = report::ncd_section(document("District Dunor", {row("RMA2026_5.1_12.Cons_Diabete", {{ALPHA, 40}}),
                                                                     row(diab, {{ALPHA, 5}})}),
                                         Json::object(), 3, figs, trend, std::nullopt, "Q1 2026", "DUNOR");
    EXPECT_TRUE(holds(ncd, "**5** diabetes-related deaths were recorded"));
}

TEST_F(HalvernTbCauses, CohortRatesAndSharesStandOnTheCasesTheirLabelsName) {
    // The 2025 cohort registers 54 new confirmed cases, 31 confirmed
    // relapses and 20 clinical cases; the file gives results lines for the
    // new cases only: 39 of the confirmed cured, 65 outcomes in all. The
    // cure rate is of the 54 whose results the file holds (not of the 85
    // with the relapses, which are named); the success rate and the shares
    // are of the 105 registered cases, the 40 without an outcome shown as
    // not evaluated, so that the shares add up.
    catalogue({{"cohB", "PNLT_4.2_TB_R_Cohorte_Nouveaux cas confirmés bactériologiquement"},
               {"cohR", "PNLT_4.2_TB_R_Cohorte_Rechutes (cas confirmés bactériologiquement)"},
               {"cohC", "PNLT_4.2_TB_R_Cohorte_Nouveaux cas diagnostiqués cliniquement"},
               {"resB", "PNLT_4.2_TB_R_Résultats_Nouveaux cas confirmés bactériologiquement"},
               {"resC", "PNLT_4.2_TB_R_Résultats_Nouveaux cas diagnostiqués cliniquement"}});
    write("_metadata/meta_bundle.json",
          "{\"categoryOptionCombos\": [{\"id\": \"gue\", \"name\": \"Guéri\"},"
          " {\"id\": \"ter\", \"name\": \"Traitement terminé\"}, {\"id\": \"dec\", \"name\": \"Décédé\"}]}");
    cohort_file("2025", {{"cohB", "default", 54}, {"cohR", "default", 31}, {"cohC", "default", 20},
                         {"resB", "gue", 39}, {"resB", "dec", 3}, {"resC", "ter", 20}, {"resB", "ter", 3}});
    cohort_file("2026", {});
    struct Case {
        std::string lang;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"en",
         {"the **cure rate** (bacteriologically-confirmed cases whose results the file holds) was **72%** (39 cured "
          "of a 54-case cohort)",
          "and the **treatment success rate** (cured + completed, all forms, of the 105 registered cases) was **59%** "
          "against the 90% End-TB target.",
          "The file holds no results line for the cohort's Relapses (bacteriologically confirmed cases) (31).",
          "| Treatment outcome | Cases | Share of the 105 registered cases |", "| {{G}}Cured | 39 | 37% |",
          "| {{G}}Completed | 23 | 22% |", "| {{R}}Died | 3 | 3% |",
          "| Not evaluated (no outcome recorded) | 40 | 38% |"}},
        {"fr",
         {"le **taux de guérison** (cas confirmés bactériologiquement dont le fichier donne les résultats) était de "
          "**" + nb("72_%") + "** (39 guéris sur une cohorte de 54 cas)",
          "le **taux de succès thérapeutique** (guéris + traitement terminé, toutes formes, sur les 105 cas "
          "enregistrés) était de **" + nb("59_%") + "**",
          "Le fichier ne donne aucune ligne de résultats pour Rechutes (cas confirmés bactériologiquement) (31) de la "
          "cohorte.",
          "| Résultat du traitement | Cas | Part des 105 cas enregistrés |",
          "| Non évalués (aucun résultat enregistré) | 40 | " + nb("38_%") + " |"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const report::Lines lines = tb(tb_quarter());
        for (const std::string& text : c.texts) EXPECT_TRUE(holds(lines, text)) << text << "\n" << text_of(lines);
    }
}

TEST_F(HalvernTbCauses, LeadingCauseShareNamesItsBase) {
    // Without the all-cause consultation line, the leading cause's share is
    // of the consultations the causes list, and the sentence says so.
    const Json causes = document("District Dunor", {row(cause("Cons", 1, "Paludisme"), {{ALPHA, 300}}),
                                                    row(cause("Cons", 2, "Pneumonie"), {{ALPHA, 100}})});
    const Json with_all = document("District Dunor", {row(cause("Cons", 1, "Paludisme"), {{ALPHA, 300}}),
                                                      row(cause("Cons", 2, "Pneumonie"), {{ALPHA, 100}}),
                                                      row(ALLCONS, {{ALPHA, 1200}})});
    struct Case {
        const char* lang;
        const Json* doc;
        std::string text;
    };
    const Case cases[] = {
        {"en", &causes, "with **300** cases (75% of the consultations listed by cause)"},
        {"fr", &causes, "avec **300** cas (" + nb("75_%") + " des consultations rapportées par cause)"},
        {"en", &with_all, "with **300** cases (25% of all consultations)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.text);
        i18n::set_lang(c.lang);
        report::Figures figs("District_Dunor", "2026Q1");
        const report::Lines lines = report::causes_section(*c.doc, "Cons", "consultations", figs, "Q1 2026");
        EXPECT_TRUE(holds(lines, c.text)) << text_of(lines);
    }
}

TEST_F(HalvernTbCauses, ARateThatCannotPassAHundredIsAFigureToValidateWhenTheOutcomesExceedTheCohort) {
    cohorts();
    struct Case {
        std::string what;
        std::vector<CohortRow> rows;
        std::vector<std::string> held, absent;
    };
    const std::vector<Case> cases = {
        // 18 cured of a confirmed cohort of 16, 24 outcomes on its results
        // line: neither rate is a fact.
        {"more cured than the confirmed cohort",
         {{"cohB", "default", 16}, {"cohC", "default", 10}, {"resB", "gue", 18}, {"resB", "dec", 6},
          {"resC", "ter", 5}},
         {"the **cure rate** (bacteriologically-confirmed cases) is a **figure to validate** (18 cured of a 16-case "
          "cohort: more cured than the cohort holds; the outcomes recorded on the line New bacteriologically "
          "confirmed cases (24) exceed its registered cases (16))",
          "and the **treatment success rate** (cured + completed, all forms) is a **figure to validate** (23 cured or "
          "completed of 26 cases: the outcomes recorded on the line New bacteriologically confirmed cases (24) "
          "exceed its registered cases (16)).",
          "_Figure to validate: the outcomes recorded (29) exceed the registered cohort (26)."},
         {"**113%**", "**88%**"}},
        // Outcomes within the cohort: the rates as facts.
        {"within the cohort",
         {{"cohB", "default", 20}, {"cohC", "default", 10}, {"resB", "gue", 18}, {"resC", "ter", 5}},
         {"the **cure rate** (bacteriologically-confirmed cases) was **90%** (18 cured of a 20-case cohort)",
          "the **treatment success rate** (cured + completed, all forms) was **77%**"},
         {"figure to validate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cohort_file("2025", c.rows);
        const auto lines = tb(tb_quarter());
        for (const std::string& text : c.held) EXPECT_TRUE(holds(lines, text)) << text << "\n" << text_of(lines);
        for (const std::string& text : c.absent) EXPECT_FALSE(holds(lines, text)) << text << "\n" << text_of(lines);
    }
    i18n::set_lang("fr");
    cohort_file("2025", cases[0].rows);
    EXPECT_TRUE(holds(tb(tb_quarter()), "le **taux de guérison** (cas confirmés bactériologiquement) est un **chiffre "
                                        "à valider** (18 guéris sur une cohorte de 16 cas : plus de guéris que la "
                                        "cohorte n'en compte ;"));
    i18n::set_lang("en");
}

TEST_F(HalvernTbCauses, ACascadeCountNoRegisterCanHoldIsMarkedInTheSentenceTheCaptionAndANote) {
    struct Case {
        std::string what;
        double positives;  // the district's, CSI Beta's 8 and the rest CSI Alpha's
        std::vector<std::string> held, absent;
    };
    const std::vector<Case> cases = {
        {"positives within the tested", 25, {"**25** tested positive"}, {"figure to validate"}},
        {"positives below zero",
         -496,
         {"**-496** (figure to validate) tested positive",
          "Tuberculosis screening-to-treatment cascade, Q1 2026 — figure to validate: Tested positive (-496)"},
         {"More patients started treatment than tested positive"}},
        {"more positives than tested",
         5004,
         {"**5,004** (figure to validate) tested positive",
          // The positives past the tests doubt the tests too.
          "— figure to validate: Lab tested (120), Tested positive (5,004)",
          "_Figure to validate: more presumptive cases tested positive (5,004) than tested at the laboratory (120)."},
         {}},
        // CSI Alpha: 92 positives of its 80 tests, within the district's 120.
        {"a facility past its tests, within the district's",
         100,
         {"**100** (figure to validate) tested positive", "**120** (figure to validate) were tested at the laboratory",
          "— figure to validate: Lab tested (120), Tested positive (100)",
          "_Figure to validate: more presumptive TB cases tested positive than presumptive TB cases tested at the "
          "laboratory at CSI Alpha (92 of 80), which the figures count."},
         {"more presumptive cases tested positive (100)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json doc = tb_quarter();
        for (Json& e : doc["indicators"])
            if (e["element"] == TESTPOS) {
                e["facilities"] = {{ALPHA, c.positives - 8}, {BETA, 8}};
                e["total"] = c.positives;
            }
        const auto lines = tb(doc);
        for (const std::string& text : c.held) EXPECT_TRUE(holds(lines, text)) << text << "\n" << text_of(lines);
        for (const std::string& text : c.absent) EXPECT_FALSE(holds(lines, text)) << text << "\n" << text_of(lines);
    }
}

TEST_F(HalvernTbCauses, PresumptiveCasesPastTheScreenedAndLaboratoryTestsPastThePresumptiveAreMarkedWherePrinted) {
    // The presumptive cases are among the persons screened, and those tested
    // at the laboratory among the presumptive cases: a facility past either
    // whole marks both sides' counts in the sentence and the chart, draws no
    // reading from them, and is named under the cascade.
    struct Case {
        std::string what, lang;
        std::map<std::string, std::map<std::string, double>> facilities;  // line -> facility -> count
        std::vector<std::string> held, absent;
    };
    const std::vector<Case> cases = {
        {"within their wholes", "en", {}, {"Out of **1,200** individuals screened for TB during Q1 2026, **150** were"},
         {"figure to validate", "more presumptive TB cases"}},
        // 37 tests of Alpha's 3 presumptive cases (the district's 59 of 34):
        // the 60 treated, past the 59 tests, draw no reading from them.
        {"laboratory tests past a facility's presumptive cases", "en",
         {{SCREEN, {{ALPHA, 19}, {BETA, 207}}}, {PRESUM, {{ALPHA, 3}, {BETA, 31}}}, {LABTEST, {{ALPHA, 37}, {BETA, 22}}},
          {TESTPOS, {{ALPHA, 6}, {BETA, 3}}}, {TREAT, {{ALPHA, 40}, {BETA, 20}}}},
         {"Out of **226** individuals screened for TB during Q1 2026, **34** (figure to validate) were identified as "
          "presumptive cases, **59** (figure to validate) were tested at the laboratory, **9** tested positive",
          "— figure to validate: Presumptive (34), Lab tested (59)",
          "_Figure to validate: more presumptive TB cases tested at the laboratory than presumptive TB cases at CSI "
          "Alpha (37 of 3), which the figures count. Check the recording with the facilities before publication._"},
         {"than were laboratory-tested", "**226** (figure to validate)", "than persons screened"}},
        // Alpha's 100 presumptive cases of its 60 screened, within the
        // district's 1,200.
        {"presumptive cases past a facility's screened", "en",
         {{SCREEN, {{ALPHA, 60}, {BETA, 1140}}}},
         {"Out of **1,200** (figure to validate) individuals screened for TB during Q1 2026, **150** (figure to "
          "validate) were identified as presumptive cases, **120** were tested at the laboratory",
          "— figure to validate: Screened (1,200), Presumptive (150)",
          "_Figure to validate: more presumptive TB cases than persons screened for TB at CSI Alpha (100 of 60), "
          "which the figures count."},
         {"Lab tested (120)", "tested at the laboratory than"}},
        // Laboratory tests beside presumptive cases left blank.
        {"laboratory tests with no presumptive case sent", "en",
         {{PRESUM, {{BETA, 50}}}},
         {"**50** (figure to validate) were identified as presumptive cases, **120** (figure to validate) were tested",
          "than presumptive TB cases at CSI Alpha (80 of no figure sent)"},
         {}},
        {"laboratory tests past a facility's presumptive cases, in French", "fr",
         {{PRESUM, {{ALPHA, 3}, {BETA, 50}}}},
         {"**53** (chiffre à valider) ont été identifiées comme cas présumés, **120** (chiffre à valider) ont été "
          "testées au laboratoire",
          "_Chiffre à valider : plus de cas présumés de TB testés au laboratoire que de cas présumés de TB à CSI Alpha "
          "(80 sur 3), que les chiffres comptent."},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        i18n::set_lang(c.lang);
        Json doc = tb_quarter();
        for (Json& e : doc["indicators"]) {
            const auto at = c.facilities.find(e["element"].get<std::string>());
            if (at == c.facilities.end()) continue;
            double total = 0;
            e["facilities"] = Json::object();
            for (const auto& [facility, v] : at->second) {
                e["facilities"][facility] = v;
                total += v;
            }
            e["total"] = total;
        }
        const auto lines = tb(doc);
        for (const std::string& text : c.held) EXPECT_TRUE(holds(lines, text)) << text << "\n" << text_of(lines);
        for (const std::string& text : c.absent) EXPECT_FALSE(holds(lines, text)) << text << "\n" << text_of(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernTbCauses, EachCohortLineIsJudgedOnItsOwnAndTheRowsAddUpToTheCohort) {
    // New confirmed, new clinical and relapse cases; the relapses have no
    // results line, so all their cases are without an outcome. The cases
    // without an outcome are the registered cohort less every outcome
    // recorded, so that the rows add up to the cohort; a line past its cases
    // makes that row to validate as it does every share.
    cohorts();
    catalogue({{"cohB", "PNLT_4.2_TB_R_Cohorte_Nouveaux cas confirmés bactériologiquement"},
               {"cohC", "PNLT_4.2_TB_R_Cohorte_Nouveaux cas diagnostiqués cliniquement"},
               {"cohR", "PNLT_4.2_TB_R_Cohorte_Rechutes (cas confirmés bactériologiquement)"},
               {"resB", "PNLT_4.2_TB_R_Résultats_Nouveaux cas confirmés bactériologiquement"},
               {"resC", "PNLT_4.2_TB_R_Résultats_Nouveaux cas diagnostiqués cliniquement"}});
    struct Case {
        std::string what, lang;
        std::vector<CohortRow> rows;
        std::vector<std::string> held, absent;
    };
    const std::vector<Case> cases = {
        // 23 outcomes on the 20 clinical cases: the relapses' gap does not
        // hide them. The cure rate reads the confirmed line only; 70 - 58 =
        // 12 cases have no outcome, the clinical line's surplus counted
        // (not the 5 confirmed cases and the 10 relapses alone, 15).
        {"a clinical line over, within the totals", "en",
         {{"cohB", "default", 40}, {"cohC", "default", 20}, {"cohR", "default", 10}, {"resB", "gue", 30},
          {"resB", "dec", 5}, {"resC", "gue", 15}, {"resC", "ter", 8}},
         {"the **cure rate** (bacteriologically-confirmed cases whose results the file holds) was **75%** (30 cured of "
          "a 40-case cohort)",
          "and the **treatment success rate** (cured + completed, all forms, of the 70 registered cases) is a **figure "
          "to validate** (53 cured or completed of 70 cases: the outcomes recorded on the line New clinically "
          "diagnosed cases (23) exceed its registered cases (20)).",
          "| Not evaluated (no outcome recorded) | 12 (figure to validate) | 17% (figure to validate) |",
          "_Figure to validate: the outcomes recorded on the line New clinically diagnosed cases (23) exceed "
          "its registered cases (20)."},
         {"**76%**", "| Not evaluated (no outcome recorded) | 15", "exceed the registered cohort"}},
        // 26 outcomes on the 24 new confirmed cases: the cure rate too.
        {"a confirmed line over", "en",
         {{"cohB", "default", 24}, {"cohC", "default", 20}, {"cohR", "default", 8}, {"resB", "gue", 14},
          {"resB", "per", 12}, {"resC", "ter", 10}},
         {"the **cure rate** (bacteriologically-confirmed cases whose results the file holds) is a **figure to "
          "validate** (14 cured of a 24-case cohort: the outcomes recorded on the line New bacteriologically "
          "confirmed cases (26) exceed its registered cases (24))",
          "(24 cured or completed of 52 cases: the outcomes recorded on the line New bacteriologically "
          "confirmed cases (26) exceed its registered cases (24)).",
          "| Not evaluated (no outcome recorded) | 16 (figure to validate) | 31% (figure to validate) |"},
         {"**58%**", "**46%**", "| Not evaluated (no outcome recorded) | 18"}},
        // The confirmed line over and the totals too (20 outcomes for 18
        // cases): the row is the 2 outcomes past the cohort, below zero, so
        // that the rows still add up to it (not the clinical line's 2 and
        // the relapses' 2 left bare).
        {"the totals over", "en",
         {{"cohB", "default", 10}, {"cohC", "default", 6}, {"cohR", "default", 2}, {"resB", "gue", 16},
          {"resC", "ter", 2}, {"resC", "gue", 2}},
         {"| Not evaluated (no outcome recorded) | -2 (figure to validate) | -11% (figure to validate) |",
          "_Figure to validate: the outcomes recorded (20) exceed the registered cohort (18).",
          "_Figure to validate: the outcomes recorded on the line New bacteriologically confirmed cases (16) "
          "exceed its registered cases (10)."},
         {"**160%**", "**111%**", "New clinically diagnosed cases (4) exceed", "| Not evaluated (no outcome recorded) | 4"}},
        {"every line within its cases", "en",
         {{"cohB", "default", 40}, {"cohC", "default", 20}, {"cohR", "default", 10}, {"resB", "gue", 30},
          {"resC", "ter", 20}},
         {"was **75%** (30 cured of a 40-case cohort)", "was **71%** against the 90% End-TB target.",
          "| Not evaluated (no outcome recorded) | 20 | 29% |"},
         {"figure to validate"}},
        {"a confirmed line over, in French", "fr",
         {{"cohB", "default", 24}, {"cohC", "default", 20}, {"cohR", "default", 8}, {"resB", "gue", 14},
          {"resB", "per", 12}, {"resC", "ter", 10}},
         {"le **taux de guérison** (cas confirmés bactériologiquement dont le fichier donne les résultats) est un "
          "**chiffre à valider** (14 guéris sur une cohorte de 24 cas : les résultats enregistrés sur la ligne "
          "Nouveaux cas confirmés bactériologiquement (26) dépassent ses cas enregistrés (24))",
          "| Non évalués (aucun résultat enregistré) | 16 (chiffre à valider) | " + nb("31_%") + " (chiffre à valider) |",
          "_Chiffre à valider : les résultats enregistrés sur la ligne Nouveaux cas confirmés bactériologiquement "
          "(26) dépassent ses cas enregistrés (24)."},
         {nb("**58_%**")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        i18n::set_lang(c.lang);
        cohort_file("2025", c.rows);
        const auto lines = tb(tb_quarter());
        for (const std::string& text : c.held) EXPECT_TRUE(holds(lines, text)) << text << "\n" << text_of(lines);
        for (const std::string& text : c.absent) EXPECT_FALSE(holds(lines, text)) << text << "\n" << text_of(lines);
        // The table's cases add up to the registered cohort its header names.
        double registered = 0;
        for (const CohortRow& row : c.rows)
            if (row.element.starts_with("coh")) registered += row.value;
        double rows = 0;
        bool in_table = false;
        for (const std::string& line : lines) {
            if (line.starts_with("| Treatment outcome") || line.starts_with("| Résultat du traitement")) {
                EXPECT_NE(line.find(" " + report::fmt(registered) + " "), std::string::npos) << line;
                in_table = true;
                continue;
            }
            if (!in_table || line.starts_with("|---")) continue;
            if (!line.starts_with("| ")) break;
            const std::size_t cell = line.find(" | ") + 3;
            rows += std::stod(line.substr(cell, line.find(' ', cell) - cell));
        }
        EXPECT_EQ(rows, registered) << text_of(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernTbCauses, DeathsAttributedPastTheDeathsRecordedAreToValidate) {
    // Alpha gives 5 deaths a cause and records 3; the district's 7 deaths
    // attributed equal its 7 recorded, yet count Alpha: marked, and Alpha
    // named with its counts. Within every facility's deaths: plain.
    struct Case {
        const char* what;
        double alpha_recorded;
        std::string total;  // as the sentence prints it
        std::string note;   // "" for none
    };
    const Case cases[] = {
        {"a facility past its deaths recorded", 3, "**7** (figure to validate) deaths",
         "_Figure to validate: more deaths attributed to a cause than deaths recorded at CSI Alpha (5 of 3), which the "
         "figures count. Check the recording with the facilities before publication._"},
        {"the sums alone", 1, "**7** (figure to validate) deaths", "CSI Alpha (5 of 1)"},
        {"within", 5, "**7** deaths", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        report::Figures figs("District_Dunor", "2026Q1");
        const Json doc = document("District Dunor", {row(cause("Deces", 1, "Paludisme"), {{ALPHA, 5}}),
                                                     row(cause("Deces", 2, "Maladies hypertensives"), {{BETA, 2}}),
                                                     row(DEATHS_NEW, {{ALPHA, c.alpha_recorded}, {BETA, 4}})});
        const auto lines = report::causes_section(doc, "Deces", "death", figs, "Q1 2026");
        EXPECT_NE(lines[0].find("A total of " + c.total + " were attributed to identified causes"), std::string::npos)
            << lines[0];
        EXPECT_EQ(holds(lines, "_Figure to validate: more deaths attributed"), !c.note.empty());
        if (!c.note.empty()) EXPECT_TRUE(holds(lines, c.note));
    }
}

TEST_F(HalvernTbCauses, TheCausesOfAFacilityPastItsDeathsRecordedAreNeitherRankedNorBare) {
    // Alpha gives 6 deaths a cause and records 3: which of its causes holds
    // the deaths too many is not known, so each is to validate, its count
    // and the shares marked, ranked on nothing; Beta's causes, within its
    // deaths, are ranked. Where only the district's sums are past (Alpha
    // records no deaths line, so sent no form of them), every cause is.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, double>> recorded;
        std::vector<std::string> held;
    };
    const Case cases[] = {
        {"a facility past its deaths recorded",
         {{ALPHA, 3}, {BETA, 4}},
         {"No cause of death can be ranked. Not ranked, as figures to validate: Malaria, Neonatal (first 24h).",
          "| Malaria | 4 (figure to validate) | 50% (figure to validate) |",
          "| Neonatal (first 24h) | 2 (figure to validate) | 25% (figure to validate) |",
          "| Hypertensive diseases | 2 | 25% (figure to validate) |"}},
        {"the sums alone",
         {{BETA, 4}},
         {"No cause of death can be ranked. Not ranked, as figures to validate: Hypertensive diseases, Malaria, "
          "Neonatal (first 24h).",
          "| Hypertensive diseases | 2 (figure to validate) | 25% (figure to validate) |"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        report::Figures figs("District_Dunor", "2026Q1");
        std::vector<Json> rows = {row(cause("Deces", 1, "Paludisme"), {{ALPHA, 4}}),
                                  row("RMA2026_3.2_9.Décès Néonataux survenus au cours des 24 premières heures",
                                      {{ALPHA, 2}}),
                                  row(cause("Deces", 2, "Maladies hypertensives"), {{BETA, 2}})};
        rows.push_back(row(DEATHS_NEW, c.recorded));
        const auto lines = report::causes_section(document("District Dunor", rows), "Deces", "death", figs, "Q1 2026");
        for (const std::string& text : c.held) EXPECT_TRUE(holds(lines, text)) << text << "\n" << text_of(lines);
    }
}

TEST_F(HalvernTbCauses, EveryDeathCountOfACauseItsFacilityCountsPastItsDeathsRecordedIsMarkedWherePrinted) {
    // Alpha gives 11 deaths a cause (TB 3, malaria 4, diabetes 2, maternal
    // 1, neonatal in the first 24 hours 1) and records 5: section 16 marks
    // each of those causes, and so does every section printing those
    // deaths, with no reading drawn from them. Recording 20, all stand bare.
    struct Case {
        const char* what;
        double recorded;
        std::vector<std::string> held, not_held;
    };
    const Case cases[] = {
        {"past its deaths recorded",
         5,
         {"| Tuberculosis | 3 (figure to validate) |", "**3** (figure to validate) TB-related deaths were recorded.",
          "**4** (figure to validate) malaria deaths were recorded", "| Malaria deaths | 4 (figure to validate) |",
          "**2** (figure to validate) diabetes-related deaths were recorded.",
          "**1** (figure to validate) maternal death occurred", "per 100,000 live births** (figure to validate).",
          "1 (figure to validate) early neonatal deaths (first 24h)",
          // Each section says why, where its deaths are marked.
          "TB-related deaths \u2014 more deaths attributed to a cause than deaths recorded at CSI Alpha",
          "diabetes-related deaths \u2014 more deaths attributed to a cause than deaths recorded at CSI Alpha",
          "maternal deaths \u2014 more deaths attributed to a cause than deaths recorded at CSI Alpha",
          "early neonatal deaths (first 24h) \u2014 more deaths attributed to a cause than deaths recorded at CSI "
          "Alpha"},
         {"case-fatality burden", "every case must be audited"}},
        {"within its deaths recorded",
         20,
         {"**3** TB-related deaths were recorded.", "**4** malaria deaths were recorded", "| Malaria deaths | 4 |",
          "**2** diabetes-related deaths were recorded — a case-fatality burden",
          "**1** maternal death occurred", "every case must be audited", "1 early neonatal deaths (first 24h)"},
         {"deaths \u2014 more deaths attributed to a cause"}},
    };
    const std::string neo = "RMA2026_3.2_9.Décès Néonataux survenus au cours des 24 premières heures";
    const std::string diab = "RMA2026_5.10_3.Nombre de décès liés au diabète";
    const std::string diab_cons = "RMA2026_5.1_30.Cons_Diabete";
    const std::string susp = "VURU_2.1.Nombre de cas suspects de paludisme (simple ou grave)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json doc = document("District Dunor",
                            {row(SCREEN, {{ALPHA, 1200}}), row(TREAT, {{ALPHA, 30}}), row(TBDEATH, {{ALPHA, 3}}),
                             row(MALDEATH, {{ALPHA, 4}}), row(susp, {{ALPHA, 300}}), row(diab, {{ALPHA, 2}}),
                             row(diab_cons, {{ALPHA, 30}}), row(MATDEATH, {{ALPHA, 1}}), row(neo, {{ALPHA, 1}}),
                             row(DELIV, {{ALPHA, 100}, {BETA, 50}}), row(LIVEB, {{ALPHA, 98}, {BETA, 50}}),
                             row(DEATHS_NEW, {{ALPHA, c.recorded}, {BETA, 2}})},
                            "2026Q1");
        doc["months_included"] = 3;
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const Json dpop = bands({{TOTPOP, 100000}});
        report::Lines lines = report::causes_section(doc, "Deces", "death", figs, "Q1 2026");
        for (auto&& more : {tb(doc),
                            report::malaria_section(doc, dpop, 3, figs, trend, std::nullopt, "Q1 2026", "DUNOR"),
                            report::ncd_section(doc, dpop, 3, figs, trend, std::nullopt, "Q1 2026", "DUNOR"),
                            report::deliveries_section(doc, dpop, 3, figs, trend, std::nullopt, "Q1 2026", "DUNOR")})
            lines.insert(lines.end(), more.begin(), more.end());
        for (const std::string& text : c.held) EXPECT_TRUE(holds(lines, text)) << text << "\n" << text_of(lines);
        for (const std::string& text : c.not_held) EXPECT_FALSE(holds(lines, text)) << text << "\n" << text_of(lines);
    }
}

TEST_F(HalvernTbCauses, NoOutcomeShareIsGradedWhenTheOutcomesPassTheRegisteredCohort) {
    // The table's rows add up past the cohort when its outcomes exceed it,
    // or when one line records more outcomes than its cases (the line's
    // surplus fills no other line's gap): every share counts them, so none
    // is coloured and each is to validate. Within the cohort, graded.
    cohorts();
    struct Case {
        std::string what;
        std::vector<CohortRow> rows;
        bool past;
        std::string cured;  // the Cured row as printed
    };
    const Case cases[] = {
        {"outcomes past the cohort", {{"cohC", "default", 30}, {"resC", "gue", 26}, {"resC", "dec", 6}}, true,
         "| Cured | 26 | 87% (figure to validate) |"},
        {"one line past its cases, the total within",
         {{"cohB", "default", 40}, {"cohC", "default", 20}, {"resB", "gue", 20}, {"resB", "dec", 2},
          {"resC", "gue", 18}, {"resC", "ter", 4}},
         true, "| Cured | 38 | 63% (figure to validate) |"},
        {"every line within its cases",
         {{"cohB", "default", 40}, {"cohC", "default", 20}, {"resB", "gue", 30}, {"resB", "dec", 2},
          {"resC", "gue", 15}, {"resC", "ter", 4}},
         false, "| {{G}}Cured | 45 | 75% |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cohort_file("2025", c.rows);
        const report::Lines lines = tb(tb_quarter());
        EXPECT_TRUE(holds(lines, c.cured));
        std::size_t outcome_rows = 0;
        for (const std::string& l : lines) {
            if (!l.starts_with("| ") || l.starts_with("| Treatment outcome") ||
                l.starts_with("| Not evaluated (no outcome"))
                continue;
            ++outcome_rows;
            const bool good = l.starts_with("| {{G}}Cured") || l.starts_with("| {{G}}Completed");
            EXPECT_EQ(l.find("{{G}}") != std::string::npos, good) << l;
            EXPECT_EQ(good, !c.past && (l.find("Cured") != std::string::npos || l.find("Completed") != std::string::npos))
                << l;
            EXPECT_EQ(l.find("(figure to validate)") != std::string::npos, c.past) << l;
            if (c.past) EXPECT_EQ(l.find("{{"), std::string::npos) << l;
        }
        EXPECT_GE(outcome_rows, 2u);
    }
}

TEST_F(HalvernTbCauses, APatientsOnTreatmentCountToValidateIsMarkedAndNoReadingFollowsIt) {
    // The treatment line holds a count no register holds, or a cell that
    // held no number (left out of the figure): the count carries the mark in
    // the cascade sentence, its bar is marked, and neither comparison with
    // the laboratory's steps follows it.
    struct Case {
        const char* what;
        double treated;
        const char* cell;  // a cell of the line that held no number, or none
        std::string count;
    };
    const Case cases[] = {
        {"a count no register holds", 1e20, nullptr, "**" + report::fmt(1e20) + "** (figure to validate)"},
        {"a cell that held no number", 40, "nan", "**40** (figure to validate)"},
        {"a cell past any double", 40, "1e400", "**40** (figure to validate)"},
        {"a cell with letters", 40, "12abc", "**40** (figure to validate)"},
        {"sound", 40, nullptr, "**40**"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json doc = tb_quarter({{TREAT, c.treated}});
        if (c.cell)
            doc["values_no_number"] = Json::array(
                {{{"element", TREAT}, {"category", "default"}, {"facility", ALPHA}, {"data_period", "202601"},
                  {"value", c.cell}}});
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines =
            report::tb_section(doc, bands({{TOTPOP, 100000}}), 3, figs, trend, std::nullopt, "Q1 2026", "DUNOR");
        const bool sound = std::string(c.what) == "sound";
        EXPECT_NE(lines[0].find(", and " + c.count + " patients were put on treatment."), std::string::npos)
            << lines[0];
        // 40 treated against 25 positives and 120 tested: read only when
        // the count can be.
        EXPECT_EQ(holds(lines, "More patients started treatment than tested positive"), sound) << lines[0];
        EXPECT_EQ(holds(lines, "the TB register should be verified"), sound);
        EXPECT_EQ(holds(lines, "On treatment ("), !sound) << text_of(lines);
    }
}

TEST_F(HalvernTbCauses, TheEarlyNeonatalDeathsNameTheFacilityMonthsTheirCountLacks) {
    // CSI Alpha sends its births and early neonatal deaths every month; CSI
    // Beta sent its births in February without the deaths' line, CS Gamma no
    // form in March: the quarter's count holds those months as none, and
    // the note under the table names them, each kind apart. With every
    // month's line sent, no note.
    struct Case {
        std::string lang;
        bool gaps;
        std::string note;
    };
    const Case cases[] = {
        {"en", true,
         "_Months missing from the early neonatal deaths (first 24h), counted as none: no form received from CS Gamma "
         "(Mar 2026); forms without the line from CSI Beta (Feb 2026)._"},
        {"fr", true,
         "_Mois absents du compte des décès néonatals (24 premières heures), comptés pour aucun : aucun formulaire reçu "
         "de CS Gamma (mars 2026) ; formulaires sans la ligne de CSI Beta (février 2026)._"},
        {"en", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + (c.gaps ? " gaps" : " every month"));
        i18n::set_lang(c.lang);
        for (const char* month : {"202601", "202602", "202603"}) {
            const std::string m = month;
            std::vector<std::pair<std::string, double>> births = {{ALPHA, 40}, {BETA, 30}}, deaths = {{ALPHA, 1}};
            if (!c.gaps || m != "202603") births.emplace_back(GAMMA, 10);
            if (!c.gaps || m != "202602") deaths.emplace_back(BETA, 1);
            if (!c.gaps || m != "202603") deaths.emplace_back(GAMMA, 0);
            put_doc(month, "District_Dunor", document("District Dunor", {row(DELIV, births), row(NEOD, deaths)}, month));
        }
        const Json doc = document("District Dunor", {row(DELIV, {{ALPHA, 120}, {BETA, 90}, {GAMMA, 20}}),
                                                     row(NEOD, {{ALPHA, 3}, {BETA, 2}, {GAMMA, 0}})});
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const report::MonthEntries months = report::month_entries(trend, doc);
        const auto lines = report::causes_section(doc, "Deces", "death", figs, "Q1 2026", &months, &trend);
        const std::string head = c.lang == "en" ? "_Months missing from the early neonatal deaths"
                                                : "_Mois absents du compte des décès néonatals";
        const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(head); });
        if (c.note.empty()) {
            EXPECT_EQ(at, lines.end()) << *at;
            continue;
        }
        ASSERT_NE(at, lines.end()) << ::testing::PrintToString(lines);
        EXPECT_EQ(*at, c.note);
        // Without the months the note cannot be told.
        const auto bare = report::causes_section(doc, "Deces", "death", figs, "Q1 2026", &months);
        EXPECT_TRUE(std::none_of(bare.begin(), bare.end(), [&](const std::string& l) { return l.starts_with(head); }));
    }
    i18n::set_lang("en");
}

TEST_F(HalvernTbCauses, TheCausesTotalsNameUnderTheTableTheFacilityMonthsTheyLack) {
    // CSI Alpha and CSI Beta send their causes of consultation and of
    // hospitalisation every month; CS Gamma sent neither in March, so each
    // cause's total counts its March as nothing: the note under the table
    // names that facility-month. With every month sent, no note.
    struct Case {
        std::string lang, kind;
        bool gap;
        std::string note;
    };
    const Case cases[] = {
        {"en", "Cons", true, "_Months missing from the counts of the table, counted as nothing: no form received from CS Gamma (Mar 2026)._"},
        {"fr", "Cons", true, "_Mois manquants aux effectifs du tableau, comptés comme nuls : aucun formulaire reçu de CS Gamma (mars 2026)._"},
        {"en", "Hospi", true, "_Months missing from the counts of the table, counted as nothing: no form received from CS Gamma (Mar 2026)._"},
        {"fr", "Hospi", true, "_Mois manquants aux effectifs du tableau, comptés comme nuls : aucun formulaire reçu de CS Gamma (mars 2026)._"},
        {"en", "Cons", false, ""},
        {"en", "Hospi", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + " " + c.kind + (c.gap ? " gap" : " every month"));
        i18n::set_lang(c.lang);
        const std::string malaria = cause(c.kind, 1, "Paludisme"), diarrhoea = cause(c.kind, 2, "Diarrhée");
        for (const char* month : {"202601", "202602", "202603"}) {
            std::vector<std::pair<std::string, double>> first = {{ALPHA, 40}, {BETA, 30}}, second = {{ALPHA, 10}};
            if (!c.gap || std::string(month) != "202603") {
                first.emplace_back(GAMMA, 20);
                second.emplace_back(GAMMA, 5);
            }
            put_doc(month, "District_Dunor", document("District Dunor", {row(malaria, first), row(diarrhoea, second)}, month));
        }
        const Json doc =
            document("District Dunor", {row(malaria, {{ALPHA, 120}, {BETA, 90}, {GAMMA, c.gap ? 40.0 : 60.0}}),
                                        row(diarrhoea, {{ALPHA, 30}, {GAMMA, c.gap ? 10.0 : 15.0}})});
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const std::string noun = c.kind == "Cons" ? "consultations" : "hospitalizations";
        const auto lines = report::causes_section(doc, c.kind, noun, figs, "Q1 2026", nullptr, &trend);
        const std::string head = c.lang == "en" ? "_Months missing from the counts" : "_Mois manquants aux effectifs";
        const auto at =
            std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(head); });
        if (c.note.empty()) {
            EXPECT_EQ(at, lines.end()) << *at;
            continue;
        }
        ASSERT_NE(at, lines.end()) << ::testing::PrintToString(lines);
        EXPECT_EQ(*at, c.note);
        // It sits under the table of the causes ranked.
        ASSERT_NE(at, lines.begin());
        EXPECT_TRUE(std::prev(at, 2)->starts_with("| ")) << *std::prev(at, 2);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernTbCauses, OneTbPatientOnArvIsSaidInTheSingular) {
    // One of 3 HIV-positive TB patients on ARV: "of whom 1 is", with or
    // without a figure to validate beside it; two keep the plural.
    struct Case {
        std::string lang;
        double hivpos, arv, cpt;
        std::string sentence;
    };
    const Case cases[] = {
        {"en", 3, 1, 1,
         "**3** TB patients were HIV-positive, of whom 1 is on ARV and only 1 documented on cotrimoxazole prophylaxis"},
        {"en", 3, 2, 1,
         "**3** TB patients were HIV-positive, of whom 2 are on ARV and only 1 documented on cotrimoxazole prophylaxis"},
        {"en", 3, 1, 5,
         "**3** (figure to validate) TB patients were HIV-positive, of whom 1 is on ARV and 5 (figure to validate) "
         "documented on cotrimoxazole prophylaxis."},
        {"fr", 3, 1, 1,
         "**3** patients TB étaient VIH+, dont 1 sous ARV et seulement 1 documenté sous prophylaxie au cotrimoxazole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        i18n::set_lang(c.lang);
        const auto lines = tb(tb_quarter({{HIVPOS, c.hivpos}, {HIVARV, c.arv}, {CPT, c.cpt}}));
        EXPECT_TRUE(holds(lines, c.sentence)) << text_of(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernTbCauses, OnlyIsSaidOfACotrimoxazoleCountShortOfTheHivPositivePatients) {
    // Of 9 HIV-positive TB patients, 9 on ARV: "only" is said of the
    // patients documented on cotrimoxazole where they fall short of the 9,
    // never where all 9 are, in either language.
    struct Case {
        std::string lang;
        double cpt;
        std::string sentence, absent;
    };
    const Case cases[] = {
        {"en", 9, "**9** TB patients were HIV-positive, of whom 9 are on ARV and 9 documented on cotrimoxazole "
                  "prophylaxis.",
         "only"},
        {"en", 8, "**9** TB patients were HIV-positive, of whom 9 are on ARV and only 8 documented on cotrimoxazole "
                  "prophylaxis — the CPT gap is a documentation or care gap to close.",
         ""},
        {"fr", 9, "**9** patients TB étaient VIH+, dont 9 sous ARV et 9 documentés sous prophylaxie au cotrimoxazole.",
         "seulement"},
        {"fr", 8, "**9** patients TB étaient VIH+, dont 9 sous ARV et seulement 8 documentés sous prophylaxie au "
                  "cotrimoxazole — l'écart CPT est un déficit de documentation ou de prise en charge à combler.",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + ", " + std::to_string(int(c.cpt)) + " on cotrimoxazole");
        i18n::set_lang(c.lang);
        const auto lines = tb(tb_quarter({{HIVPOS, 9}, {HIVARV, 9}, {CPT, c.cpt}}));
        EXPECT_TRUE(holds(lines, c.sentence)) << text_of(lines);
        if (!c.absent.empty()) {
            const std::string start = c.lang == "en" ? "**9** TB patients" : "**9** patients TB";
            for (const std::string& line : lines)
                if (const auto at = line.find(start); at != std::string::npos)
                    EXPECT_EQ(line.find(c.absent, at), std::string::npos) << line;
        }
    }
    i18n::set_lang("en");
}

TEST_F(HalvernTbCauses, ACellLeftBlankOnTheLinesOfTheDeathsIsNamedUnderTheirSentence) {
    // Over Q1 2026 each facility records one death a month. In February
    // CSI Alpha sent its TB deaths (or its deaths recorded) blank: the
    // count takes it as nothing, and the section names the cell under its
    // sentence. CSI Beta records its TB deaths on both the TB line and the
    // cause-of-death line, and left the cause line blank in February (its
    // deaths recorded: last year's form's line, which it filled in
    // December): its count takes the other line that month, so that cell
    // is named nowhere.
    struct Case {
        const char* what;
        bool tb;
        std::string line, other;  // Alpha's and Beta's lines, Beta's other line
        std::string en, fr;
    };
    const Case cases[] = {
        {"the TB deaths", true, TBDEATH, cause("Deces", 3, "Tuberculose"),
         "_Cells left blank in the forms, counted as nothing: CSI Alpha (Feb 2026: Deaths from tuberculosis)._",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CSI Alpha (février 2026 : Nombre de "
         "décès liés à la tuberculose)._"},
        {"the deaths recorded", false, DEATHS_NEW, DEATHS_OLD,
         "_Cells left blank in the forms, counted as nothing: CSI Alpha (Feb 2026: Deaths in the facility)._",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CSI Alpha (février 2026 : Nombre total "
         "de décès survenus dans la fosa)._"},
    };
    for (const Case& c : cases)
        for (const bool with_blanks : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (with_blanks ? ", cells left blank" : ", every cell sent"));
            put_doc("202512", "District_Dunor",
                    document("District Dunor", {row(c.line, {{ALPHA, 1}}), row(c.other, {{BETA, 1}})}, "202512"));
            std::map<std::string, std::map<std::string, double>> sums;
            for (const std::string code : {"202601", "202602", "202603"}) {
                const bool blank = with_blanks && code == "202602";
                std::vector<std::pair<std::string, Values>> lines = {
                    {c.line, blank ? Values{{BETA, 1}} : Values{{ALPHA, 1}, {BETA, 1}}},
                    {c.other, blank ? Values{} : Values{{BETA, 1}}},
                    {SCREEN, {{ALPHA, 100}, {BETA, 100}}},
                    {TREAT, {{ALPHA, 10}, {BETA, 10}}},
                    {cause("Deces", 1, "Paludisme"), {{BETA, 1}}}};
                std::vector<Json> rows;
                for (const auto& [element, values] : lines) {
                    rows.push_back(row(element, values));
                    for (const auto& [facility, v] : values) sums[element][facility] += v;
                }
                Json doc = document("District Dunor", rows, code);
                if (blank)
                    doc["values_blank"] = {
                        {{"facility", ALPHA}, {"element", c.line}, {"category", "default"}, {"value", ""}},
                        {{"facility", BETA}, {"element", c.other}, {"category", "default"}, {"value", ""}}};
                put_doc(code, "District_Dunor", doc);
            }
            std::vector<Json> rows;
            for (const auto& [element, values] : sums) rows.push_back(row(element, Values(values.begin(), values.end())));
            const Json quarter = document("District Dunor", rows, "2026Q1");
            for (const std::string lang : {"en", "fr"}) {
                SCOPED_TRACE(lang);
                i18n::set_lang(lang);
                report::Figures figs("District_Dunor", "2026Q1");
                report::Trend trend("District_Dunor", "2026Q1");
                const report::MonthEntries months = report::month_entries(trend, quarter);
                const report::Lines lines =
                    c.tb ? report::tb_section(quarter, bands({{TOTPOP, 100000}}), 3, figs, trend, std::nullopt,
                                              "Q1 2026", "DUNOR")
                         : report::causes_section(quarter, "Deces", "death", figs, "Q1 2026", &months, &trend);
                const std::string& note = lang == "en" ? c.en : c.fr;
                EXPECT_EQ(std::count(lines.begin(), lines.end(), note), with_blanks ? 1 : 0) << text_of(lines);
                EXPECT_FALSE(holds(lines, lang == "en" ? "counted as nothing" : "comptées comme nulles") &&
                             !with_blanks)
                    << text_of(lines);
                // The sentence the note stands under counts the cell as nothing.
                const std::string deaths = with_blanks ? "5" : "6";
                const bool en = lang == "en";
                const std::string sentence =
                    c.tb ? (en ? "**" + deaths + "** TB-related deaths were recorded."
                               : "**" + deaths + "** décès liés à la tuberculose ont été enregistrés.")
                         : (en ? "Facilities however recorded **" + deaths + "** deaths in total"
                               : "Les formations ont cependant enregistré **" + deaths + "** décès au total");
                EXPECT_TRUE(holds(lines, sentence))
                    << text_of(lines);
            }
        }
    i18n::set_lang("en");
}

TEST_F(HalvernTbCauses, ACellLeftBlankBesideTheOtherFormsLineAtZeroIsNamed) {
    // CSI Alpha fills both forms' lines of its deaths recorded, the older
    // one with its deaths (2 a month), the 2026 one with 0. In February it
    // sent the older line blank: the count reads the 2026 line's 0 that
    // month, so the blank cell is what it counts as nothing, and is named.
    // Had the 2026 line held the month's deaths (2), the count would have
    // read it, and the older line's blank cell would be named nowhere.
    for (const double newer : {0.0, 2.0}) {
        SCOPED_TRACE(newer);
        put_doc("202512", "District_Dunor",
                document("District Dunor", {row(DEATHS_OLD, {{ALPHA, 2}}), row(DEATHS_NEW, {{ALPHA, newer}})}, "202512"));
        for (const std::string code : {"202601", "202602", "202603"}) {
            const bool feb = code == "202602";
            Json doc = document("District Dunor",
                                {row(DEATHS_OLD, feb ? Values{} : Values{{ALPHA, 2}}), row(DEATHS_NEW, {{ALPHA, newer}}),
                                 row(cause("Deces", 1, "Paludisme"), {{BETA, 1}})},
                                code);
            if (feb)
                doc["values_blank"] = {
                    {{"facility", ALPHA}, {"element", DEATHS_OLD}, {"category", "default"}, {"value", ""}}};
            put_doc(code, "District_Dunor", doc);
        }
        const Json quarter = document("District Dunor",
                                      {row(DEATHS_OLD, {{ALPHA, 4}}), row(DEATHS_NEW, {{ALPHA, 3 * newer}}),
                                       row(cause("Deces", 1, "Paludisme"), {{BETA, 3}})},
                                      "2026Q1");
        i18n::set_lang("en");
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const report::MonthEntries months = report::month_entries(trend, quarter);
        const report::Lines lines = report::causes_section(quarter, "Deces", "death", figs, "Q1 2026", &months, &trend);
        EXPECT_TRUE(holds(lines, newer == 0 ? "Facilities however recorded **4** deaths in total"
                                            : "Facilities however recorded **6** deaths in total"))
            << text_of(lines);
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             "_Cells left blank in the forms, counted as nothing: CSI Alpha (Feb 2026: Deaths recorded)._"),
                  newer == 0 ? 1 : 0)
            << text_of(lines);
    }
}

TEST_F(HalvernTbCauses, PatientsInFormsWithNoCotrimoxazoleCountAreNotKnownToBeOnItAndNoGapIsReadFromThem) {
    // Over Q1 2026 each facility records one HIV-positive TB patient in a
    // month. CSI Alpha documents its January patient on cotrimoxazole; CSI
    // Beta's February form holds no cotrimoxazole line, CS Gamma's March
    // form its cell exported blank, CMA Delta documents its March patient
    // as 0 on it. Of 4 patients 1 is documented: the gap is not all known —
    // two sit in forms with no count — and the forms holding a count show
    // one patient not on it (CMA Delta), a gap among the others. Without
    // CMA Delta's patient, nothing of the gap is known from the forms: no
    // "CPT gap". (The quarter read "only 1 documented … the CPT gap is a
    // documentation or care gap" and named neither form.) CS Gamma's
    // screened cell left blank in February is named under the cascade.
    struct Case {
        std::string lang;
        bool delta;
        std::string sentence, absent;
    };
    const Case cases[] = {
        {"en", true,
         "**4** TB patients were HIV-positive, of whom 4 are on ARV and 1 documented on cotrimoxazole prophylaxis "
         "(forms without the line from CSI Beta (Feb 2026); cells left blank, counted as nothing: CS Gamma (Mar 2026: "
         "TB patients on cotrimoxazole)); for 2 of them the forms hold no cotrimoxazole count, so whether they are on "
         "it is not known — the CPT gap among the others is a documentation or care gap to close.",
         "only 1 documented"},
        {"en", false,
         "**3** TB patients were HIV-positive, of whom 3 are on ARV and 1 documented on cotrimoxazole prophylaxis "
         "(forms without the line from CSI Beta (Feb 2026); cells left blank, counted as nothing: CS Gamma (Mar 2026: "
         "TB patients on cotrimoxazole)); for 2 of them the forms hold no cotrimoxazole count, so whether they are on "
         "it is not known.",
         "CPT gap"},
        {"fr", false,
         "**3** patients TB étaient VIH+, dont 3 sous ARV et 1 documenté sous prophylaxie au cotrimoxazole "
         "(formulaires sans la ligne de CSI Beta (février 2026) ; cellules laissées vides, comptées comme nulles : CS "
         "Gamma (mars 2026 : patients TB sous cotrimoxazole)) ; pour 2 d'entre eux les formulaires ne portent aucun "
         "compte de cotrimoxazole : on ne sait pas s'ils y sont.",
         "l'écart CPT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + (c.delta ? " with Delta" : ""));
        i18n::set_lang(c.lang);
        const std::string months[3] = {"202601", "202602", "202603"};
        for (int m = 0; m < 3; ++m) {
            std::vector<Json> rows{row(TREAT, {{ALPHA, 3}, {BETA, 3}, {GAMMA, 3}, {DELTA, 3}}),
                                   row(SCREEN, m == 1 ? Values{{ALPHA, 50}, {BETA, 40}, {DELTA, 20}}
                                                      : Values{{ALPHA, 50}, {BETA, 40}, {GAMMA, 30}, {DELTA, 20}})};
            Values pos, arv, cpt;
            // CS Gamma records the line (0) in January.
            if (m == 0) {
                pos = arv = {{ALPHA, 1}};
                cpt = {{ALPHA, 1}, {GAMMA, 0}};
            }
            if (m == 1) pos = arv = {{BETA, 1}};
            if (m == 2) {
                pos = arv = {{GAMMA, 1}};
                if (c.delta) {
                    pos.emplace_back(DELTA, 1);
                    arv.emplace_back(DELTA, 1);
                    cpt = {{DELTA, 0}};
                }
            }
            rows.push_back(row(HIVPOS, pos));
            rows.push_back(row(HIVARV, arv));
            if (!cpt.empty()) rows.push_back(row(CPT, cpt));
            Json doc = document("District Dunor", rows, months[m]);
            if (m == 1)
                doc["values_blank"] = {{{"facility", GAMMA}, {"element", SCREEN}, {"category", "default"}, {"value", ""}}};
            if (m == 2)
                doc["values_blank"] = {{{"facility", GAMMA}, {"element", CPT}, {"category", "default"}, {"value", ""}}};
            put_doc(months[m], "District_Dunor", doc);
        }
        const double n = c.delta ? 4 : 3;
        Values quarter_pos{{ALPHA, 1}, {BETA, 1}, {GAMMA, 1}}, quarter_cpt{{ALPHA, 1}, {GAMMA, 0}};
        if (c.delta) {
            quarter_pos.emplace_back(DELTA, 1);
            quarter_cpt.emplace_back(DELTA, 0);
        }
        Json quarter = document("District Dunor",
                                {row(TREAT, {{ALPHA, 9}, {BETA, 9}, {GAMMA, 9}, {DELTA, 9}}),
                                 row(SCREEN, {{ALPHA, 150}, {BETA, 120}, {GAMMA, 60}, {DELTA, 60}}),
                                 row(HIVPOS, quarter_pos), row(HIVARV, quarter_pos), row(CPT, quarter_cpt)},
                                "2026Q1");
        quarter["months_included"] = 3;
        ASSERT_EQ(n, static_cast<double>(quarter_pos.size()));
        const report::Lines lines = tb(quarter);
        EXPECT_TRUE(holds(lines, c.sentence)) << ::testing::PrintToString(lines);
        EXPECT_FALSE(holds(lines, c.absent)) << ::testing::PrintToString(lines);
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             c.lang == "en" ? "_Cells left blank in the forms, counted as nothing: CS Gamma (Feb 2026: "
                                              "persons screened for TB)._"
                                            : "_Cellules laissées vides dans les formulaires, comptées comme nulles : "
                                              "CS Gamma (février 2026 : personnes chez qui la TB a été recherchée)._"),
                  1)
            << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernTbCauses, PatientsInFormsWithNoArvCountAreNotKnownToBeOnIt) {
    // Over Q1 2026 CSI Alpha records 2 HIV-positive TB patients in January,
    // on ARV and on cotrimoxazole (CSI Beta records the lines at 0 that
    // month). CSI Beta's February form sends its ARV cell blank, beside its
    // patients (1, or 2 with several); with several, CS Gamma's March form
    // holds neither the ARV nor the cotrimoxazole line beside its patient.
    // CMA Delta documents its March patient on ARV and 0 on cotrimoxazole,
    // or 3 on it (past its whole: the sentence with marks). The quarter
    // counted those patients as not on ARV without a word; now each count
    // names the forms that hold none of it, and the sentence says how many
    // patients they hold. A CPT gap read after the ARV patients not known
    // alone is a sentence of its own.
    struct Case {
        std::string lang;
        bool several, marks;
        std::string sentence;
    };
    const Case cases[] = {
        {"en", false, false,
         "**4** TB patients were HIV-positive, of whom 3 are on ARV (cells left blank, counted as nothing: CSI Beta "
         "(Feb 2026: TB patients on ARV)) and only 3 documented on cotrimoxazole prophylaxis; for 1 of them the forms "
         "hold no ARV count, so whether this patient is on it is not known. The CPT gap is a documentation or care gap "
         "to close."},
        {"fr", false, false,
         "**4** patients TB étaient VIH+, dont 3 sous ARV (cellules laissées vides, comptées comme nulles : CSI Beta "
         "(février 2026 : patients TB sous ARV)) et seulement 3 documentés sous prophylaxie au cotrimoxazole ; pour 1 "
         "d'entre eux les formulaires ne portent aucun compte d'ARV : on ne sait pas s'il y est. L'écart CPT est un "
         "déficit de documentation ou de prise en charge à combler."},
        {"en", true, false,
         "**6** TB patients were HIV-positive, of whom 3 are on ARV (forms without the line from CS Gamma (Mar 2026); "
         "cells left blank, counted as nothing: CSI Beta (Feb 2026: TB patients on ARV)) and 4 documented on "
         "cotrimoxazole prophylaxis (forms without the line from CS Gamma (Mar 2026)); for 3 of them the forms hold no "
         "ARV count, so whether they are on it is not known; for 1 of them the forms hold no cotrimoxazole count, so "
         "whether this patient is on it is not known — the CPT gap among the others is a documentation or care gap to "
         "close."},
        {"en", false, true,
         "**4** (figure to validate) TB patients were HIV-positive, of whom 3 are on ARV (cells left blank, counted as "
         "nothing: CSI Beta (Feb 2026: TB patients on ARV)) and 6 (figure to validate) documented on cotrimoxazole "
         "prophylaxis; for 1 of them the forms hold no ARV count, so whether this patient is on it is not known."},
        {"en", true, true,
         "**6** (figure to validate) TB patients were HIV-positive, of whom 3 are on ARV (forms without the line from "
         "CS Gamma (Mar 2026); cells left blank, counted as nothing: CSI Beta (Feb 2026: TB patients on ARV)) and 7 "
         "(figure to validate) documented on cotrimoxazole prophylaxis (forms without the line from CS Gamma (Mar "
         "2026)); for 3 of them the forms hold no ARV count, so whether they are on it is not known; for 1 of them the "
         "forms hold no cotrimoxazole count, so whether this patient is on it is not known."},
        {"fr", true, true,
         "**6** (chiffre à valider) patients TB étaient VIH+, dont 3 sous ARV (formulaires sans la ligne de CS Gamma "
         "(mars 2026) ; cellules laissées vides, comptées comme nulles : CSI Beta (février 2026 : patients TB sous "
         "ARV)) et 7 (chiffre à valider) documentés sous prophylaxie au cotrimoxazole (formulaires sans la ligne de CS "
         "Gamma (mars 2026)) ; pour 3 d'entre eux les formulaires ne portent aucun compte d'ARV : on ne sait pas s'ils "
         "y sont ; pour 1 d'entre eux les formulaires ne portent aucun compte de cotrimoxazole : on ne sait pas s'il y "
         "est."},
    };
    constexpr double NONE = -1, BLANK = -2;  // no value on the line; its cell exported blank
    struct Entry {
        std::string facility;
        double hivpos, arv, cpt;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + (c.several ? " several" : " one") + (c.marks ? " marks" : ""));
        i18n::set_lang(c.lang);
        const std::vector<Entry> months[3] = {
            {{ALPHA, 2, 2, 2}, {BETA, 0, 0, 0}},
            {{BETA, c.several ? 2.0 : 1.0, BLANK, c.several ? 2.0 : 1.0}},
            c.several ? std::vector<Entry>{{GAMMA, 1, NONE, NONE}, {DELTA, 1, 1, c.marks ? 3.0 : 0.0}}
                      : std::vector<Entry>{{DELTA, 1, 1, c.marks ? 3.0 : 0.0}},
        };
        const std::string codes[3] = {"202601", "202602", "202603"};
        std::map<std::string, std::map<std::string, double>> sums;
        for (int m = 0; m < 3; ++m) {
            std::map<std::string, Values> lines = {{TREAT, {{ALPHA, 3}, {BETA, 3}, {GAMMA, 3}, {DELTA, 3}}},
                                                   {SCREEN, {{ALPHA, 50}, {BETA, 40}, {GAMMA, 30}, {DELTA, 20}}}};
            Json blank = Json::array();
            for (const Entry& e : months[m])
                for (const auto& [element, v] : {std::pair{HIVPOS, e.hivpos}, {HIVARV, e.arv}, {CPT, e.cpt}}) {
                    if (v >= 0) lines[element].emplace_back(e.facility, v);
                    if (v == BLANK)
                        blank.push_back(
                            {{"facility", e.facility}, {"element", element}, {"category", "default"}, {"value", ""}});
                }
            std::vector<Json> rows;
            for (const auto& [element, values] : lines) {
                rows.push_back(row(element, values));
                for (const auto& [facility, v] : values) sums[element][facility] += v;
            }
            Json doc = document("District Dunor", rows, codes[m]);
            if (!blank.empty()) doc["values_blank"] = blank;
            put_doc(codes[m], "District_Dunor", doc);
        }
        std::vector<Json> rows;
        for (const auto& [element, values] : sums) rows.push_back(row(element, Values(values.begin(), values.end())));
        Json quarter = document("District Dunor", rows, "2026Q1");
        quarter["months_included"] = 3;
        const report::Lines lines = tb(quarter);
        EXPECT_TRUE(holds(lines, c.sentence)) << text_of(lines);
        // The cells the sentence names are named nowhere else.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) {
                                    return l.find(c.lang == "en" ? "TB patients on ARV" : "patients TB sous ARV") !=
                                           std::string::npos;
                                }),
                  1)
            << text_of(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernTbCauses, TheCellsLeftBlankOfTheHivParagraphsCountsAreNamedUnderIt) {
    // Over Q1 2026 CSI Alpha and CSI Beta each record, every month, TB
    // patients tested for HIV, HIV-positive, on ARV, on cotrimoxazole,
    // rifampicin-resistant on second-line treatment, child contacts on
    // preventive treatment and TB deaths (CSI Alpha all of them in December
    // too). In February CSI Alpha sent all those cells blank: the counts
    // take them as nothing. The note under the paragraph names the cells of
    // the counts it prints, once, beside the deaths'; the cells on ARV and on
    // cotrimoxazole are named beside their counts, not again there. With no
    // rifampicin-resistant patient recorded, no sentence prints them and
    // their blank cell is named nowhere.
    struct Case {
        std::string lang;
        bool rr;
        std::string note, sentence;
    };
    const Case cases[] = {
        {"en", true,
         "_Cells left blank in the forms, counted as nothing: CSI Alpha (Feb 2026: Deaths from tuberculosis, "
         "HIV-positive TB patients, TB patients tested for HIV, child contacts on preventive treatment, "
         "rifampicin-resistant patients on second-line treatment)._",
         "**5** TB patients were HIV-positive, of whom 5 are on ARV (cells left blank, counted as nothing: CSI Alpha "
         "(Feb 2026: TB patients on ARV)) and 5 documented on cotrimoxazole prophylaxis (cells left blank, "
         "counted as nothing: CSI Alpha (Feb 2026: TB patients on cotrimoxazole))."},
        {"en", false,
         "_Cells left blank in the forms, counted as nothing: CSI Alpha (Feb 2026: Deaths from tuberculosis, "
         "HIV-positive TB patients, TB patients tested for HIV, child contacts on preventive treatment)._",
         "**5** TB-related deaths were recorded."},
        {"fr", true,
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CSI Alpha (février 2026 : Nombre de "
         "décès liés à la tuberculose, enfants contacts sous traitement préventif, patients TB VIH+, patients TB "
         "testés pour le VIH, patients résistants à la rifampicine sous traitement de deuxième ligne)._",
         "**5** patients résistants à la rifampicine auraient débuté un traitement de deuxième ligne."},
    };
    const std::string lines_read[] = {HIVTEST, HIVPOS, HIVARV, CPT, RR, CHILDTPT, TBDEATH};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + (c.rr ? " with resistant patients" : ""));
        i18n::set_lang(c.lang);
        const auto count_of = [&](const std::string& element) { return element == RR && !c.rr ? 0.0 : 1.0; };
        std::vector<Json> december;
        for (const std::string& element : lines_read) december.push_back(row(element, {{ALPHA, count_of(element)}}));
        put_doc("202512", "District_Dunor", document("District Dunor", december, "202512"));
        std::map<std::string, std::map<std::string, double>> sums;
        for (const std::string code : {"202601", "202602", "202603"}) {
            const bool feb = code == "202602";
            std::vector<std::pair<std::string, Values>> lines = {{TREAT, {{ALPHA, 5}, {BETA, 5}}},
                                                                 {SCREEN, {{ALPHA, 50}, {BETA, 50}}}};
            Json blank = Json::array();
            for (const std::string& element : lines_read) {
                const double n = count_of(element);
                lines.emplace_back(element, feb ? Values{{BETA, n}} : Values{{ALPHA, n}, {BETA, n}});
                if (feb)
                    blank.push_back(
                        {{"facility", ALPHA}, {"element", element}, {"category", "default"}, {"value", ""}});
            }
            std::vector<Json> rows;
            for (const auto& [element, values] : lines) {
                rows.push_back(row(element, values));
                for (const auto& [facility, v] : values) sums[element][facility] += v;
            }
            Json doc = document("District Dunor", rows, code);
            if (feb) doc["values_blank"] = blank;
            put_doc(code, "District_Dunor", doc);
        }
        std::vector<Json> rows;
        for (const auto& [element, values] : sums) rows.push_back(row(element, Values(values.begin(), values.end())));
        Json quarter = document("District Dunor", rows, "2026Q1");
        quarter["months_included"] = 3;
        const report::Lines lines = tb(quarter);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.note), 1) << text_of(lines);
        EXPECT_TRUE(holds(lines, c.sentence)) << text_of(lines);
        // One note under the paragraph names its counts' cells.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) {
                                    return l.starts_with(c.lang == "en" ? "_Cells left blank in the forms"
                                                                        : "_Cellules laissées vides");
                                }),
                  1)
            << text_of(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernTbCauses, NoCauseLeadsWhereACauseSetAsideCouldExceedIt) {
    // CSI Beta gave causes to more deaths than it recorded: its causes
    // (neonatal 12, pneumonia 8) are set aside as to validate. CSI Alpha's
    // malaria (1) is the one cause left: it leads no ranking that the causes
    // set aside, each larger, could pass ("The leading cause of death was
    // Malaria with 1 case" before). With the causes set aside below the
    // lead, the lead stands.
    struct Case {
        double beta_neonatal, beta_pneumonia, beta_recorded;
        bool lead;
    };
    const Case cases[] = {{12, 8, 5, false}, {1, 0, 0, false}, {2, 1, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beta_neonatal);
        std::vector<Json> rows{row(cause("Deces", 1, "Paludisme"), {{ALPHA, c.lead ? 6 : 1}}),
                               row(DEATHS_NEW, {{ALPHA, 6}, {BETA, c.beta_recorded}})};
        if (c.beta_neonatal != 0) rows.push_back(row(cause("Deces", 2, "Neonatal (24 premieres heures)"), {{BETA, c.beta_neonatal}}));
        if (c.beta_pneumonia != 0) rows.push_back(row(cause("Deces", 3, "Pneumonie"), {{BETA, c.beta_pneumonia}}));
        for (const std::string lang : {"en", "fr"}) {
            SCOPED_TRACE(lang);
            i18n::set_lang(lang);
            report::Figures figs("District_Dunor", "2026Q1");
            const auto lines = report::causes_section(document("District Dunor", rows, "2026Q1"), "Deces", "death",
                                                      figs, "Q1 2026");
            const bool en = lang == "en";
            EXPECT_EQ(holds(lines, en ? "The leading cause of death was **Malaria**" : "La première cause de décès était **Paludisme**"),
                      c.lead)
                << ::testing::PrintToString(lines);
            EXPECT_EQ(holds(lines, en ? "No cause of death can be ranked. Not ranked, as"
                                      : "Aucune cause de décès ne peut être classée. "),
                      !c.lead)
                << ::testing::PrintToString(lines);
        }
    }
    i18n::set_lang("en");
}
