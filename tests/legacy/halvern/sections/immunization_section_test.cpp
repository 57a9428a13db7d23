// Section 7 (child health and immunisation) on small data trees: the whole
// body against golden Markdown in both languages on four facilities in
// three health areas with a quarter, its months and five years of the same
// quarter; then the edges of its parts one by one, its charts and its Word
// conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "base/files.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "legacy/halvern/sections/immunization_blocks.hpp"
#include "legacy/halvern/sections/maternal_fixture.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/report_tools_fixture.hpp"
#include "legacy/halvern/word/make_docx.hpp"
#include "office/image.hpp"
#include "plot/png.hpp"
#include "support/ooxml.hpp"

namespace fs = std::filesystem;
namespace report = corvane::legacy::halvern::report;
namespace i18n = corvane::legacy::halvern::i18n;
namespace charts = corvane::legacy::halvern::charts;
using corvane::testing::document;
using corvane::testing::entry;
using corvane::testing::Json;
using corvane::testing::nb;

namespace {

const char* BIRTHS = "Population_LiveBirths (Naissance vivante)";
const char* INFANTS = "Population_0-11 mois";
const char* TODDLERS = "Population_enfants 12-23 mois";

// Element names as the monthly activity report writes them.
const char* BCG = "RMA2026_7.1_1.Nombre d'enfants ayant re\u00E7u le vaccin BCG";
const char* HEPB0 = "RMA2026_7.1_2.Nombre d'enfants ayant re\u00E7u le vaccin HepB0";
const char* OPV1 = "RMA2026_7.1_3.Nombre d'enfants ayant re\u00E7u le vaccin VPO1";
const char* OPV3 = "RMA2026_7.1_4.Nombre d'enfants ayant re\u00E7u le vaccin VPO3";
const char* IPV1 = "RMA2026_7.1_5.Nombre d'enfants ayant re\u00E7u le vaccin VPI 1";
const char* PENTA1 = "RMA2026_7.1_6.Nombre d'enfants ayant re\u00E7u le vaccin (Penta 1)";
const char* PENTA2 = "RMA2026_7.1_7.Nombre d'enfants ayant re\u00E7u le vaccin (Penta 2)";
const char* PENTA3 = "RMA2026_7.1_8.Nombre d'enfants ayant re\u00E7u le vaccin (Penta 3)";
const char* PCV1 = "RMA2026_7.1_9.Nombre d'enfants ayant re\u00E7u le vaccin PCV-13-1";
const char* PCV3 = "RMA2026_7.1_10.Nombre d'enfants ayant re\u00E7u le vaccin PCV-13-3";
const char* ROTA2 = "RMA2026_7.1_11.Nombre d'enfants ayant re\u00E7u le vaccin Rota 2";
const char* MR1 = "RMA2026_7.1_12.Nombre d'enfants ayant re\u00E7u la 1\u00E8re dose de vaccin contre la Rougeole";
const char* MR2 = "RMA2026_7.1_13.Nombre d'enfants ayant re\u00E7u la 2\u00E8me dose de vaccin contre la Rougeole";
const char* FIXED = "RMA2026_7.2_1.Nombre de s\u00E9ance de vaccination en strat\u00E9gie fixe";
const char* MOBILE = "RMA2026_7.2_2.Nombre de s\u00E9ance de vaccination en strat\u00E9gie avanc\u00E9e";
const char* TALKS = "RMA2026_7.2_3.Nombre de Causeries Educatives en s\u00E9ance de vaccination";
const char* STOCK_PENTA = "RMA2026_7.3_4.DTC-HepB-Hib";
const char* STOCK_PCV = "RMA2026_7.3_5.PNEUMO 13";
const char* STOCK_BCG = "RMA2026_7.3_1.B.C.G";
const char* STOCK_RR = "RMA2026_7.3_8.RR";
const char* CONSUMED = "Quantit\u00E9 consomm\u00E9e";

const char* ALPHA = "CSI Alpha";
const char* BETA = "CS Beta";
const char* GAMMA = "CS Gamma";
const char* DELTA = "CS Delta | Annexe";
const char* OUTSIDE = "CS Hors profil";

using Facilities = corvane::testing::maternal::Values;
using corvane::testing::maternal::row;

Json bands(double births, double infants, double toddlers) {
    Json b = Json::object();
    b[BIRTHS] = births;
    b[INFANTS] = infants;
    b[TODDLERS] = toddlers;
    return b;
}

// Four facilities in three health areas; one more facility reports but is
// in no profile.
Json profile() {
    Json p = Json::object();
    p["facilities"] = Json::object();
    p["facilities"][ALPHA] = {{"health_area", "Alpha"}};
    p["facilities"][BETA] = {{"health_area", "Beta"}};
    p["facilities"][GAMMA] = {{"health_area", "Gamma"}};
    p["facilities"][DELTA] = {{"health_area", "Gamma"}};
    return p;
}

// The quarter of the golden: Penta 3 below 90, HepB0 below 50, PCV13-3
// above 105, Rota 2 at exactly 50, a category-D health area, a facility
// dropout above 30 and one below -20, a same-visit gap of 6%, stock
// consumed for the four wastage antigens and sessions with talks.
std::vector<Json> quarter_entries() {
    return {
        row(BCG, {{ALPHA, 300}, {BETA, 200}, {GAMMA, 150}, {DELTA, 50}}, "Fixe"),
        row(BCG, {{ALPHA, 100}, {BETA, 100}, {GAMMA, 50}, {DELTA, 50}}, "Mobile"),
        row(HEPB0, {{ALPHA, 220}, {BETA, 200}}),
        row(OPV1, {{ALPHA, 430}, {BETA, 340}, {GAMMA, 170}, {DELTA, 10}, {OUTSIDE, 50}}),
        row(OPV3, {{ALPHA, 400}, {BETA, 300}, {GAMMA, 150}}),
        row(IPV1, {{ALPHA, 400}, {BETA, 300}, {GAMMA, 200}}),
        row(PENTA1, {{ALPHA, 420}, {BETA, 330}, {GAMMA, 150}, {DELTA, 9}, {OUTSIDE, 50}}),
        row(PENTA2, {{ALPHA, 410}, {BETA, 250}}),
        row(PENTA3, {{ALPHA, 400}, {BETA, 200}, {GAMMA, 195}, {DELTA, 0}, {OUTSIDE, 40}}),
        row(PCV1, {{ALPHA, 400}, {BETA, 320}, {GAMMA, 170}, {OUTSIDE, 50}}),
        row(PCV3, {{ALPHA, 450}, {BETA, 360}, {GAMMA, 200}, {OUTSIDE, 50}}),
        row(ROTA2, {{ALPHA, 300}, {BETA, 200}}),
        row(MR1, {{ALPHA, 380}, {BETA, 250}, {GAMMA, 180}, {DELTA, 90}}),
        row(MR2, {{ALPHA, 300}, {BETA, 200}, {GAMMA, 100}}),
        row(FIXED, {{ALPHA, 12}, {BETA, 12}}),
        row(MOBILE, {{GAMMA, 6}, {DELTA, 4}}),
        row(TALKS, {{ALPHA, 15}}),
        row(STOCK_PENTA, {{ALPHA, 1400}, {BETA, 700}}, CONSUMED),
        row(STOCK_PCV, {{ALPHA, 1000}}, CONSUMED),
        row(STOCK_BCG, {{GAMMA, 220}}, CONSUMED),
        row(STOCK_BCG, {{ALPHA, 5000}}, "Quantit\u00E9 re\u00E7ue"),
        row(STOCK_RR, {{DELTA, 100}}, CONSUMED),
    };
}

class HalvernImmunization : public corvane::testing::ReportTree {
protected:
    // The district's record in the denominators file of `year`.
    void denominators(int year, const Json& record) const {
        Json d = Json::object();
        d["District Dunor"] = record;
        write("_metadata/denominators_" + std::to_string(year) + ".json", d.dump(1));
    }

    // The record of 2026: targets of 1,000 a quarter on every band, four
    // health areas of which one has no infants.
    static Json dpop_2026() {
        Json d = bands(4000, 4000, 4000);
        d["_health_areas"] = Json::object();
        d["_health_areas"]["AS Alpha"] = {{INFANTS, 2000}};
        d["_health_areas"]["AS Beta"] = {{INFANTS, 1200}};
        d["_health_areas"]["Gamma"] = {{INFANTS, 800}};
        d["_health_areas"]["AS Vide"] = {{INFANTS, 0}};
        return d;
    }

    // The quarter, its three months (MR1 peaking in March) and the same
    // quarter of 2022 to 2025 with their denominators.
    void golden_tree() const {
        put_doc("2026Q1", "District_Dunor", document("District Dunor", quarter_entries(), "2026Q1"));
        const double bcg[] = {200, 210, 290}, p3[] = {270, 280, 285}, mr1[] = {100, 110, 690};
        for (int m = 0; m < 3; ++m)
            put_doc("20260" + std::to_string(m + 1), "District_Dunor",
                    document("District Dunor", {entry(BCG, "Fixe", bcg[m]), entry(BCG, "Mobile", 100),
                                                entry(PENTA3, "default", p3[m]), entry(MR1, "default", mr1[m])}));
        denominators(2026, dpop_2026());
        const double year_p3[] = {950, 900, 880, 860};
        for (int y = 2022; y <= 2025; ++y) {
            const double d = year_p3[y - 2022];
            put_doc(std::to_string(y) + "Q1", "District_Dunor",
                    document("District Dunor", {row(BCG, {{ALPHA, d + 20}}), row(PENTA3, {{ALPHA, d}}),
                                                row(MR1, {{ALPHA, d - 40}})}));
            denominators(y, bands(4000, 4000, 4000));
        }
    }

    report::Lines build(const Json& doc, const Json& dpop, int months, const std::string& period,
                        const Json& prof = Json::object(), const std::string& plabel = "Q1 2026") {
        report::Figures figs("District_Dunor", period);
        report::Trend trend("District_Dunor", period);
        auto lines = report::immunization_section(doc, dpop, months, figs, trend, std::nullopt, plabel, "DUNOR", prof);
        last_n = figs.n;
        last_dir = figs.dir();
        return lines;
    }

    // The section of a one-month document of these entries, 1,000 a month
    // on every band.
    report::Lines month(std::vector<Json> entries, const Json& prof = Json::object()) {
        return build(document("District Dunor", std::move(entries), "202603"), bands(12000, 12000, 12000), 1,
                     "202603", prof, "March 2026");
    }

    // Writes the lines as the platform's text file (one a line), as the
    // report writes its own.
    fs::path written(const report::Lines& lines, const std::string& name) const {
        write(name, corvane::base::text_file_lines(lines));
        return root() / name;
    }

    int last_n = 0;
    fs::path last_dir;
};

bool has_line(const report::Lines& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

bool any_contains(const report::Lines& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The lines that follow `head` up to the next empty line.
report::Lines table_after(const report::Lines& lines, const std::string& head) {
    report::Lines out;
    auto it = std::find(lines.begin(), lines.end(), head);
    if (it == lines.end()) return out;
    for (++it; it != lines.end() && !it->empty(); ++it) out.push_back(*it);
    return out;
}

}  // namespace

TEST_F(HalvernImmunization, QuarterInBothLanguages) {
    golden_tree();
    const Json doc = document("District Dunor", quarter_entries(), "2026Q1");
    const auto en = build(doc, dpop_2026(), 3, "2026Q1", profile());
    const fs::path en_dir = last_dir;
    corvane::testing::halvern::expect_golden(written(en, "en.md"), "immunization/District_Dunor_2026Q1.md");
    EXPECT_EQ(last_n, 4);
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(fs::exists(last_dir / report::figure_file_name(n))) << n;

    i18n::set_lang("fr");
    const auto fr = build(doc, dpop_2026(), 3, "2026Q1", profile());
    corvane::testing::halvern::expect_golden(written(fr, "fr.md"), "immunization/District_Dunor_2026Q1_fr.md");
    EXPECT_TRUE(any_contains(fr, nb("84_%")));

    // The same inputs give the same lines and the same pictures.
    i18n::set_lang("en");
    const std::string first = corvane::base::read_file(en_dir / "fig04.png");
    const auto again = build(doc, dpop_2026(), 3, "2026Q1", profile());
    EXPECT_NE(last_dir, en_dir);
    EXPECT_EQ(corvane::testing::halvern::figures_as_any_build(again),
              corvane::testing::halvern::figures_as_any_build(en));
    EXPECT_EQ(corvane::base::read_file(last_dir / "fig04.png"), first);
}

TEST_F(HalvernImmunization, DosesWithoutATargetAreSaidToLackItAndNoDosesGiveTheNoDataLine) {
    // Doses recorded where the population holds no target: the doses are
    // there, the coverages are missing; no coverage, no zero, no chart.
    const Json doc = document("District Dunor", quarter_entries(), "2026Q1");
    const auto none = build(doc, Json::object(), 3, "2026Q1");
    EXPECT_EQ(none, report::Lines{"_Immunization doses are recorded for this period, but the population file holds no "
                                  "target population of the district: its coverages are missing, not zero, and none "
                                  "is computed._"});
    EXPECT_EQ(last_n, 0);
    i18n::set_lang("fr");
    EXPECT_EQ(build(doc, Json::object(), 3, "2026Q1"),
              report::Lines{"_Des doses de vaccination sont enregistr\u00E9es pour cette p\u00E9riode, mais le fichier "
                            "de population ne donne aucune population cible du district : ses couvertures manquent "
                            "(elles ne sont pas nulles) et aucune n'est calcul\u00E9e._"});
    EXPECT_EQ(build(document("District Dunor", {row(FIXED, {{ALPHA, 3}})}, "2026Q1"), bands(1, 1, 1), 3, "2026Q1"),
              report::Lines{"_Aucune donn\u00E9e de vaccination rapport\u00E9e dans DHIS2 pour cette p\u00E9riode._"});
}

TEST_F(HalvernImmunization, Penta3SentenceAtItsBounds) {
    struct Case {
        double doses;
        std::string sentence;
    };
    const std::vector<Case> cases = {
        {696, "The vaccination coverage of the district for **Penta 3 is 70%**, far less than the country target of "
              "at least 90%."},
        {700, "The vaccination coverage of the district for **Penta 3 is 70%**, below the 90% target."},
        {899.9, "The vaccination coverage of the district for **Penta 3 is 90%**, below the 90% target."},
        {900, "The vaccination coverage of the district for **Penta 3 is 90%**, meeting the 90% target."},
    };
    for (const Case& c : cases) {
        const auto lines = month({row(PENTA3, {{ALPHA, c.doses}})});
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.sentence) << c.doses;
        EXPECT_EQ(last_n, 1);  // the coverage chart only
    }
    i18n::set_lang("fr");
    EXPECT_EQ(month({row(PENTA3, {{ALPHA, 500}})})[0],
              "La couverture vaccinale du district pour le **Penta 3 est de 50" + nb("_%") +
                  "**, bien en de\u00E7\u00E0 de la cible nationale d'au moins 90 %.");
}

TEST_F(HalvernImmunization, ACoverageOverAPopulationThatLacksACountedAreaIsToValidate) {
    // CS Beta lies in Harron, whose population the file lacks (Wille is
    // there without one): the district's coverage counts Beta's doses over
    // a population without Beta's children. Not judged against the target,
    // the areas named; with Beta's area held, the coverage is judged.
    Json prof = Json::object();
    prof["facilities"] = {{ALPHA, {{"health_area", "Alpha"}}}, {BETA, {{"health_area", "Harron"}}},
                          {"CS Wille", {{"health_area", "Wille"}}}};
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, double>> areas;  // held, with their infants
        std::vector<std::pair<std::string, double>> doses;
        bool to_validate;
        std::string named;
    };
    const std::vector<Case> cases = {
        {"Beta's area absent", {{"AS Alpha", 1000}, {"AS Wille", 0}}, {{ALPHA, 600}, {BETA, 500}}, true, "Harron"},
        {"Wille's area empty, its facility counted",
         {{"AS Alpha", 1000}, {"AS Harron", 200}, {"AS Wille", 0}},
         {{ALPHA, 600}, {BETA, 500}, {"CS Wille", 10}},
         true,
         "Wille"},
        {"every counted area held", {{"AS Alpha", 1000}, {"AS Harron", 200}, {"AS Wille", 0}},
         {{ALPHA, 600}, {BETA, 500}}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json dpop = bands(12000, 12000, 12000);
        dpop["_health_areas"] = Json::object();
        for (const auto& [area, infants] : c.areas) dpop["_health_areas"][area] = {{INFANTS, infants}};
        const auto lines =
            build(document("District Dunor", {row(PENTA3, c.doses)}, "202603"), dpop, 1, "202603", prof, "March 2026");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].find("(figure to validate)") != std::string::npos, c.to_validate) << lines[0];
        EXPECT_EQ(lines[0].find("target") == std::string::npos, c.to_validate) << lines[0];
        std::string note;
        for (const std::string& line : lines)
            if (line.find("a population that lacks the health areas") != std::string::npos) note = line;
        EXPECT_EQ(!note.empty(), c.to_validate);
        if (c.to_validate) EXPECT_NE(note.find(c.named), std::string::npos) << note;
    }
}

TEST_F(HalvernImmunization, LowAndAboveTargetAntigens) {
    // No Penta 3: the opening line is empty and the chart follows.
    auto lines = month({row(BCG, {{ALPHA, 500}}), row(MR1, {{ALPHA, 1050}})});
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1].rfind("![Figure 1: Coverage of the various antigens against target population, March 2026]", 0),
              0u);

    lines = month({row(BCG, {{ALPHA, 420}}), row(MR1, {{ALPHA, 1050.1}}), row(MR2, {{ALPHA, 499}})});
    EXPECT_EQ(lines[0],
              "Coverage is low across several antigens (BCG, MR2 below 50%). MR1 exceeds 100% coverage, suggesting "
              "either catch-up of older children, an underestimated target population, or data inconsistencies that "
              "need investigation.");

    lines = month({row(ROTA2, {{ALPHA, 1060}}), row(MR1, {{ALPHA, 1200}})});
    EXPECT_EQ(lines[0].rfind("Rota 2, MR1 exceed 100% coverage,", 0), 0u);

    i18n::set_lang("fr");
    lines = month({row(BCG, {{ALPHA, 500}}), row(MR1, {{ALPHA, 1200}}), row(ROTA2, {{ALPHA, 1060}})});
    EXPECT_EQ(lines[0].rfind("Rota 2, RR1 d\u00E9passent 100 % de couverture", 0), 0u) << lines[0];
    lines = month({row(MR2, {{ALPHA, 400}}), row(MR1, {{ALPHA, 1200}})});
    EXPECT_EQ(lines[0], "La couverture est faible pour plusieurs antig\u00E8nes (RR2 sous 50 %). RR1 d\u00E9passe 100 % de couverture, sugg\u00E9rant soit un rattrapage d'enfants plus \u00E2g\u00E9s, une "
                            "population cible sous-estim\u00E9e, ou des incoh\u00E9rences de donn\u00E9es \u00E0 "
                            "investiguer.");
}

TEST_F(HalvernImmunization, HealthAreaCategoriesAtTheirBounds) {
    // One facility "F <area>" per area, a month of infants' targets.
    struct Area {
        const char* name;
        double infants, p1, p3;
    };
    const std::vector<Area> areas = {
        {"A1", 13500, 1000, 900},    // 80 and 10: A
        {"B1", 13500, 1000.2, 900},  // 80 and just above 10: B
        {"C1", 13502, 1000, 900},    // just below 80 and 10: C, shown 80%
        {"Z9", 12000, 499, 499},     // 49.9: red coverage cell, C
        {"a2", 12000, 50, 0},        // Penta 1 only: 0 and 100, D
        {"\u00C92", 12000, 400, 500},  // 50 and -25: amber coverage, red dropout, C
    };
    Json dpop = bands(12000, 12000, 12000);
    dpop["_health_areas"] = Json::object();
    Json prof = Json::object();
    prof["facilities"] = Json::object();
    Facilities p1, p3;
    for (const Area& a : areas) {
        dpop["_health_areas"][std::string("AS ") + a.name] = {{INFANTS, a.infants}};
        const std::string f = std::string("F ") + a.name;
        prof["facilities"][f] = {{"health_area", a.name}};
        p1.emplace_back(f, a.p1);
        if (a.p3 != 0) p3.emplace_back(f, a.p3);
    }
    const auto lines =
        build(document("District Dunor", {row(PENTA1, p1), row(PENTA3, p3)}, "202603"), dpop, 1, "202603", prof,
              "March 2026");
    // The table, from the empty line before its head.
    const auto head = std::find(lines.begin(), lines.end(),
                                "| Health area | Penta 3 coverage | Penta1\u2192Penta3 dropout | Category |");
    ASSERT_NE(head, lines.end()) << ::testing::PrintToString(lines);
    const auto rows = table_after(report::Lines(head - 1, lines.end()), "");
    // The category D sentence follows the last row directly, then the
    // dropout paragraph.
    ASSERT_EQ(rows.size(), 10u) << ::testing::PrintToString(lines);
    EXPECT_EQ(rows[0], "| Health area | Penta 3 coverage | Penta1\u2192Penta3 dropout | Category |");
    EXPECT_EQ(rows[2], "| A1 | {{G}}80% | {{G}}10% | {{G}}A \u2014 Good access and usage |");
    EXPECT_EQ(rows[3], "| B1 | {{G}}80% | {{Y}}10% | {{Y}}B \u2014 Usage problem (dropout) |");
    EXPECT_EQ(rows[4], "| C1 | {{Y}}80% | {{G}}10% | {{Y}}C \u2014 Access problem |");
    EXPECT_EQ(rows[5], "| Z9 | {{R}}50% | {{G}}0% | {{Y}}C \u2014 Access problem |");
    EXPECT_EQ(rows[6], "| a2 | {{R}}0% | {{R}}100% | {{R}}D \u2014 Access + usage \u2014 PRIORITY |");
    // A negative dropout: Penta 3 past Penta 1 by a quarter, timing, so the
    // dropout alone is to validate and no category is drawn from it.
    EXPECT_EQ(rows[7], "| \u00C92 | {{Y}}50% | -25% (figure to validate) | To validate |");
    EXPECT_EQ(rows[8], "Health area **a2** falls in category D (low coverage AND high dropout) and requires urgent "
                       "combined interventions on both access and usage. Given no category, as a figure to "
                       "validate: \u00C92.");
    EXPECT_EQ(lines[2], "The poorest Penta 3 performance is observed in **a2 and Z9** Health Areas (0%, 50%) \u2014 "
                        "accessibility and facility functionality should be reviewed there \u2014 while A1 and B1 "
                        "lead with 80%.");

    i18n::set_lang("fr");
    const auto fr =
        build(document("District Dunor", {row(PENTA1, p1), row(PENTA3, p3)}, "202603"), dpop, 1, "202603", prof,
              "mars 2026");
    EXPECT_TRUE(has_line(fr, "| A1 | {{G}}80" + nb("_%") + " | {{G}}10" + nb("_%") + " | {{G}}A \u2014 Bon acc\u00E8s et bonne "
                             "utilisation |"));
    EXPECT_TRUE(has_line(fr, "L'aire de sant\u00E9 **a2** rel\u00E8ve de la cat\u00E9gorie D (faible couverture ET "
                             "fort abandon) et n\u00E9cessite des interventions combin\u00E9es urgentes sur "
                             "l'acc\u00E8s et l'utilisation. Sans cat\u00E9gorie, chiffre \u00E0 valider : "
                             "\u00C92."));
}

TEST_F(HalvernImmunization, TheCategoryDJudgementNamesTheAreasGivenNoCategory) {
    // Two areas of a month's 1,000 infants: a2 in category D (50%, 50%
    // dropout); a3's facility holds a dose count no register can hold, so
    // a3 is a figure to validate, given no category. Its figures would put
    // it in category D too: the judgement, which speaks of a2 alone, names
    // it rather than read as the district's whole list.
    struct Case {
        const char* lang;
        double p1, p3;  // at F a3
        std::string sentence;
    };
    const std::vector<Case> cases = {
        {"en", 100, -5,
         "Health area **a2** falls in category D (low coverage AND high dropout) and requires urgent combined "
         "interventions on both access and usage. Given no category, as a figure to validate: a3."},
        {"en", -5, 100,
         "Health area **a2** falls in category D (low coverage AND high dropout) and requires urgent combined "
         "interventions on both access and usage. Given no category, as a figure to validate: a3."},
        {"fr", 100, -5,
         "L'aire de sant\u00E9 **a2** rel\u00E8ve de la cat\u00E9gorie D (faible couverture ET fort abandon) et "
         "n\u00E9cessite des interventions combin\u00E9es urgentes sur l'acc\u00E8s et l'utilisation. Sans "
         "cat\u00E9gorie, chiffre \u00E0 valider : a3."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.p1) + " " + std::to_string(c.p3));
        i18n::set_lang(c.lang);
        Json dpop = bands(12000, 12000, 12000);
        dpop["_health_areas"] = {{"AS a2", {{INFANTS, 12000}}}, {"AS a3", {{INFANTS, 12000}}},
                                 {"AS A1", {{INFANTS, 12000}}}};
        Json prof = Json::object();
        prof["facilities"] = {{"F a2", {{"health_area", "a2"}}}, {"F a3", {{"health_area", "a3"}}},
                              {"F A1", {{"health_area", "A1"}}}};
        const auto lines = build(document("District Dunor",
                                          {row(PENTA1, {{"F a2", 1000}, {"F a3", c.p1}, {"F A1", 1000}}),
                                           row(PENTA3, {{"F a2", 500}, {"F a3", c.p3}, {"F A1", 950}})},
                                          "202603"),
                                 dpop, 1, "202603", prof, c.lang == std::string("fr") ? "mars 2026" : "March 2026");
        EXPECT_TRUE(has_line(lines, c.sentence)) << ::testing::PrintToString(lines);
    }
}

TEST_F(HalvernImmunization, AnAreaRankedOrCategorisedNamesTheMonthsItsFacilitiesSentNothing) {
    // A quarter of three areas: Umivar IHC sent no Penta dose in February
    // or March, so Umivar's total lacks them; Ebtan's CMA lacks March; Ralte
    // sent every month. A quarter's infants: 3,000 a quarter an area.
    Json dpop = bands(36000, 36000, 36000);
    dpop["_health_areas"] = {{"AS Umivar", {{INFANTS, 12000}}}, {"AS Ebtan", {{INFANTS, 12000}}},
                             {"AS Ralte", {{INFANTS, 12000}}}};
    Json prof = Json::object();
    prof["facilities"] = {{"Umivar IHC", {{"health_area", "Umivar"}}},
                          {"CMA Ebtan", {{"health_area", "Ebtan"}}},
                          {"Ralte IHC", {{"health_area", "Ralte"}}}};
    const auto month_doc = [&](const std::string& code, const Facilities& p1, const Facilities& p3) {
        put_doc(code, "District_Dunor", document("District Dunor", {row(PENTA1, p1), row(PENTA3, p3)}, code));
    };
    month_doc("202601", {{"Umivar IHC", 900}, {"CMA Ebtan", 700}, {"Ralte IHC", 900}},
              {{"Umivar IHC", 700}, {"CMA Ebtan", 500}, {"Ralte IHC", 850}});
    month_doc("202602", {{"CMA Ebtan", 700}, {"Ralte IHC", 900}}, {{"CMA Ebtan", 500}, {"Ralte IHC", 850}});
    month_doc("202603", {{"Ralte IHC", 900}}, {{"Ralte IHC", 850}});
    const Json quarter = document("District Dunor",
                                  {row(PENTA1, {{"Umivar IHC", 900}, {"CMA Ebtan", 1400}, {"Ralte IHC", 2700}}),
                                   row(PENTA3, {{"Umivar IHC", 700}, {"CMA Ebtan", 1000}, {"Ralte IHC", 2550}})},
                                  "2026Q1");
    const auto lines = build(quarter, dpop, 3, "2026Q1", prof, "Q1 2026");
    // Umivar sent one month of three: a figure to validate, neither ranked
    // nor given a category; Ebtan is ranked and categorised with its month
    // named.
    // Ralte, which leads, is not called poorest as well.
    EXPECT_TRUE(has_line(lines, "The poorest Penta 3 performance is observed in **Ebtan** Health Area "
                                "(33%; no form received from CMA Ebtan (Mar 2026)) \u2014 "
                                "accessibility and facility functionality should be reviewed there \u2014 while Ralte "
                                "leads with 85%. Not ranked, as a figure to validate: Umivar."))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(has_line(lines, "| Ebtan | {{R}}33% | {{R}}29% | {{R}}D \u2014 Access + usage \u2014 PRIORITY; no "
                                "form received from CMA Ebtan (Mar 2026) |"));
    EXPECT_TRUE(has_line(lines, "| Umivar | 23% (figure to validate) | 22% (figure to validate) | To validate |"));
    EXPECT_TRUE(has_line(lines, "Health area **Ebtan (no form received from CMA Ebtan (Mar 2026))** falls in "
                                "category D (low coverage AND high dropout) and requires urgent combined interventions "
                                "on both access and usage. Given no category, as a figure to validate: Umivar."))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(has_line(lines, "_Figure to validate: the health areas most of whose facility-months of Penta doses "
                                "were not received, neither ranked nor given a category: Umivar (no form received "
                                "from Umivar IHC (Feb 2026, Mar 2026)). Check the recording with the facilities before "
                                "publication._"));
}

TEST_F(HalvernImmunization, AnAreaGivenNoCategoryNamesTheMonthsItsGradedCoverageLacks) {
    // CMA Ebtan left its January Penta 1 cell blank and sent nothing in
    // March: its area's dropout is to validate and given no category, while
    // its coverage stands graded, the month its doses lack named beside it.
    Json dpop = bands(24000, 24000, 24000);
    dpop["_health_areas"] = {{"AS Ebtan", {{INFANTS, 12000}}}, {"AS Ralte", {{INFANTS, 12000}}}};
    Json prof = Json::object();
    prof["facilities"] = {{"CMA Ebtan", {{"health_area", "Ebtan"}}}, {"Ralte IHC", {{"health_area", "Ralte"}}}};
    Json jan = document("District Dunor",
                        {row(PENTA1, {{"Ralte IHC", 900}}), row(PENTA3, {{"CMA Ebtan", 500}, {"Ralte IHC", 850}})},
                        "202601");
    jan["values_blank"] = {{{"facility", "CMA Ebtan"}, {"element", PENTA1}, {"category", "default"}, {"value", ""}}};
    put_doc("202601", "District_Dunor", jan);
    put_doc("202602", "District_Dunor",
            document("District Dunor",
                     {row(PENTA1, {{"CMA Ebtan", 1400}, {"Ralte IHC", 900}}),
                      row(PENTA3, {{"CMA Ebtan", 500}, {"Ralte IHC", 850}})},
                     "202602"));
    put_doc("202603", "District_Dunor",
            document("District Dunor", {row(PENTA1, {{"Ralte IHC", 900}}), row(PENTA3, {{"Ralte IHC", 850}})}, "202603"));
    const Json quarter = document("District Dunor",
                                  {row(PENTA1, {{"CMA Ebtan", 1400}, {"Ralte IHC", 2700}}),
                                   row(PENTA3, {{"CMA Ebtan", 1000}, {"Ralte IHC", 2550}})},
                                  "2026Q1");
    const struct {
        std::string lang, label, row;
    } cases[] = {
        {"en", "Q1 2026",
         "| Ebtan | {{R}}33% | 29% (figure to validate) | To validate; no form received from CMA Ebtan (Mar 2026) |"},
        {"fr", "T1 2026",
         nb("| Ebtan | {{R}}33_% | 29_% (chiffre \u00E0 valider) | \u00C0 valider ; aucun formulaire re\u00E7u de CMA "
            "Ebtan (mars 2026) |")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines = build(quarter, dpop, 3, "2026Q1", prof, c.label);
        EXPECT_TRUE(has_line(lines, c.row)) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, CoverageCountsTheDosesOfTheTargetsAgeBand) {
    // The infants' target against the routine doses given at 0-11 months:
    // not those given at 12-23 months nor the nomadic population's, in the
    // district's coverage, the health areas' and their dropout alike.
    Json dpop = bands(24000, 24000, 24000);
    dpop["_health_areas"] = Json::object();
    dpop["_health_areas"]["AS North"] = {{INFANTS, 12000}};
    dpop["_health_areas"]["AS South"] = {{INFANTS, 12000}};
    Json prof = Json::object();
    prof["facilities"] = Json::object();
    prof["facilities"]["F North"] = {{"health_area", "North"}};
    prof["facilities"]["F South"] = {{"health_area", "South"}};
    const std::string infant = "Strat\u00E9gie fixe, 0-11 mois";
    const auto lines = build(document("District Dunor",
                                      {
                                          row(PENTA1, {{"F North", 1000}, {"F South", 1100}}, infant),
                                          row(PENTA1, {{"F North", 100}}, "Strat\u00E9gie fixe, 12-23 mois"),
                                          row(PENTA3, {{"F North", 900}, {"F South", 1160}}, infant),
                                          row(PENTA3, {{"F North", 300}}, "Strat\u00E9gie avanc\u00E9e, 12-23 mois"),
                                          row(PENTA3, {{"F North", 50}}, "Populations nomades, 0-11 mois"),
                                      },
                                      "202603"),
                             dpop, 1, "202603", prof, "March 2026");
    EXPECT_EQ(lines[0], "The vaccination coverage of the district for **Penta 3 is 103%**, meeting the 90% target.")
        << "2,060 of 2,000, not 2,410";
    EXPECT_TRUE(has_line(lines, "| North | {{G}}90% | {{G}}10% | {{G}}A \u2014 Good access and usage |"))
        << ::testing::PrintToString(lines);
    // Above 100 % and with more third doses than first: no grade, no category.
    EXPECT_TRUE(has_line(lines, "| South | 116% (figure to validate) | -5% (figure to validate) | To validate |"))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(has_line(lines, "_Figure to validate: more Penta 3 doses than children of the target in the health "
                                "areas South (116%). Check the recording with the facilities before publication._"));
}

TEST_F(HalvernImmunization, HealthAreaNamesLoseEveryAsAndTheLaterOfTwoEqualNamesCounts) {
    Json dpop = bands(12000, 12000, 12000);
    dpop["_health_areas"] = {{"AS Nord", {{INFANTS, 12000}}}, {"CAS Sud", {{INFANTS, 12000}}}, {"Nord", {{INFANTS, 6000}}}};
    Json prof = Json::object();
    prof["facilities"] = {{"F1", {{"health_area", "Nord"}}}, {"F2", {{"health_area", "CSud"}}}, {"F3", Json::object()}};
    // F3 has no health area and F4 is in no profile: their doses count for
    // no area.
    const auto lines = month({row(PENTA3, {{"F1", 500}, {"F2", 300}, {"F3", 100}, {"F4", 100}})}, prof);
    const auto with = build(document("District Dunor", {row(PENTA3, {{"F1", 500}, {"F2", 300}, {"F3", 100}, {"F4", 100}})},
                                     "202603"),
                            dpop, 1, "202603", prof, "March 2026");
    EXPECT_FALSE(any_contains(lines, "Penta 3 performance"));  // no health areas in the record
    // "Nord" (100) replaces "AS Nord" (50) in its place; "CAS Sud" is CSud.
    EXPECT_EQ(with[2], "The poorest Penta 3 performance is observed in **CSud** Health Area (30%) "
                       "\u2014 accessibility and facility functionality should be reviewed there \u2014 while Nord "
                       "leads with 100%.");
    EXPECT_EQ(last_n, 2);
}

TEST_F(HalvernImmunization, HealthAreasNeedTwoAreasWithInfants) {
    Json dpop = bands(12000, 12000, 12000);
    dpop["_health_areas"] = {{"AS Alpha", {{INFANTS, 12000}}}, {"AS Beta", {{INFANTS, 0}}}};
    // No health areas in the denominators record: nothing of the block.
    EXPECT_FALSE(any_contains(month({row(PENTA3, {{ALPHA, 900}})}, profile()), "Penta 3 performance"));
    // One area with infants, the other with none: nothing either.
    const auto with = build(document("District Dunor", {row(PENTA3, {{ALPHA, 900}})}, "202603"), dpop, 1, "202603",
                            profile(), "March 2026");
    EXPECT_EQ(with.size(), 2u);  // the paragraph and the coverage chart only
    EXPECT_EQ(last_n, 1);
}

TEST_F(HalvernImmunization, MonthlyTracersAndTheCampaignSpike) {
    struct Case {
        std::vector<double> bcg;
        std::string tail;
    };
    const std::vector<Case> cases = {
        {{100, 100, 300},
         " The spike in Mar for BCG likely reflects a mass immunization campaign; routine uptake in the other "
         "months must be sustained."},
        {{100, 120, 220}, ""},  // 220 is not above 2.2 x 120
        {{0, 0, 50}, ""},       // a median of 0
        {{100, 220, 100}, ""},  // exactly 2.2 x the median
    };
    for (const Case& c : cases) {
        for (int m = 0; m < 3; ++m)
            put_doc("20260" + std::to_string(m + 1), "District_Dunor",
                    document("District Dunor", {entry(BCG, "default", c.bcg[m])}));
        const auto lines =
            build(document("District Dunor", {row(BCG, {{ALPHA, 900}})}, "2026Q1"), bands(4000, 4000, 4000), 3, "2026Q1");
        EXPECT_TRUE(has_line(lines, "Monthly administration of the tracer vaccines is shown in figure 2." + c.tail))
            << ::testing::PrintToString(lines);
        EXPECT_EQ(last_n, 2);
    }
    // One month with a document: no tracer series, no chart, no number taken.
    fs::remove_all(root() / "202602");
    fs::remove_all(root() / "202603");
    fs::remove_all(last_dir);
    const auto one =
        build(document("District Dunor", {row(BCG, {{ALPHA, 900}})}, "2026Q1"), bands(4000, 4000, 4000), 3, "2026Q1");
    EXPECT_FALSE(any_contains(one, "Monthly administration"));
    EXPECT_EQ(last_n, 1);
    EXPECT_FALSE(fs::exists(last_dir / "fig02.png"));
}

// The tracers' months are their doses as the coverage counts them: every
// strategy of the infants' band (fixed and outreach), not the doses given
// at 12-23 months, so that the three months add up to the doses of the
// coverage (target 1,000: a coverage of 51% is 510 doses). The spike is
// read on the same totals: BCG's outreach doses of March (250) make
// March's 350 a spike that its fixed doses alone (100 a month) never show.
// A tracer whose doses are to validate (Pelka IHC's Penta 3 past twice its
// Penta 1) is named in the chart's caption, as in the coverage chart's.
TEST_F(HalvernImmunization, TheTracersMonthsAreTheirCoverageDosesAndTheCaptionNamesThoseToValidate) {
    const std::string fixed = "Strat\u00E9gie fixe, 0-11 mois", outreach = "Strat\u00E9gie avanc\u00E9e, 0-11 mois",
                      older = "Strat\u00E9gie fixe, 12-23 mois";
    struct Case {
        std::string lang;
        std::vector<double> bcg_fixed, bcg_outreach;
        bool pelka;  // Pelka IHC's Penta 3 past twice its Penta 1
        std::map<std::string, std::vector<double>> drawn;
        std::string caption, sentence;
    };
    const std::vector<Case> cases = {
        {"en", {100, 110, 120}, {50, 60, 70}, false,
         {{"BCG", {150, 170, 190}}, {"Penta 3", {130, 140, 150}}, {"MR1", {100, 110, 120}}},
         "Monthly trend of tracer vaccines, Q1 2026](",
         "Monthly administration of the tracer vaccines is shown in figure 2."},
        {"fr", {100, 110, 120}, {50, 60, 70}, true,
         {{"BCG", {150, 170, 190}}, {"Penta 3", {150, 160, 170}}, {"RR1", {100, 110, 120}}},
         "Tendance mensuelle des vaccins traceurs, Q1 2026 \u2014 chiffre \u00E0 valider : Penta 3](",
         "L'administration mensuelle des vaccins traceurs est pr\u00E9sent\u00E9e \u00E0 la figure 2."},
        {"en", {100, 110, 120}, {50, 60, 70}, true,
         {{"BCG", {150, 170, 190}}, {"Penta 3", {150, 160, 170}}, {"MR1", {100, 110, 120}}},
         "Monthly trend of tracer vaccines, Q1 2026 \u2014 figure to validate: Penta 3](",
         "Monthly administration of the tracer vaccines is shown in figure 2."},
        {"fr", {100, 100, 100}, {0, 0, 250}, false,
         {{"BCG", {100, 100, 350}}, {"Penta 3", {130, 140, 150}}, {"RR1", {100, 110, 120}}},
         "Tendance mensuelle des vaccins traceurs, Q1 2026](",
         "L'administration mensuelle des vaccins traceurs est pr\u00E9sent\u00E9e \u00E0 la figure 2. Le pic en mars "
         "pour BCG refl\u00E8te probablement une campagne de vaccination de masse ; l'utilisation de routine des "
         "autres mois doit \u00EAtre maintenue."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + (c.pelka ? " Pelka" : "") + " " + c.sentence.substr(c.sentence.size() - 20));
        i18n::set_lang(c.lang);
        const double p3_fixed[] = {90, 100, 110}, p3_outreach[] = {40, 40, 40};
        const double mr1_fixed[] = {80, 85, 90}, mr1_outreach[] = {20, 25, 30};
        std::map<std::string, std::map<std::string, std::map<std::string, double>>> quarter;  // element, cell, place
        for (int m = 0; m < 3; ++m) {
            std::vector<Json> month = {
                row(BCG, {{ALPHA, c.bcg_fixed[m]}}, fixed),
                row(BCG, {{BETA, c.bcg_outreach[m]}}, outreach),
                row(PENTA1, {{ALPHA, 150}, {BETA, 50}}, fixed),
                row(PENTA3, {{ALPHA, p3_fixed[m]}}, fixed),
                row(PENTA3, {{BETA, p3_outreach[m]}}, outreach),
                row(PENTA3, {{ALPHA, 30}}, older),
                row(MR1, {{ALPHA, mr1_fixed[m]}}, fixed),
                row(MR1, {{BETA, mr1_outreach[m]}}, outreach),
            };
            if (c.pelka) {
                month.push_back(row(PENTA1, {{"Pelka IHC", 5}}, fixed));
                month.push_back(row(PENTA3, {{"Pelka IHC", 20}}, fixed));
            }
            for (const Json& r : month)
                for (const auto& [place, v] : r.at("facilities").items())
                    quarter[r.at("element").get<std::string>()][r.at("category").get<std::string>()][place] +=
                        v.get<double>();
            put_doc("20260" + std::to_string(m + 1), "District_Dunor", document("District Dunor", month));
        }
        std::vector<Json> entries;
        for (const auto& [element, cells] : quarter)
            for (const auto& [cell, places] : cells)
                entries.push_back(row(element, Facilities(places.begin(), places.end()), cell));
        const auto lines =
            build(document("District Dunor", entries, "2026Q1"), bands(4000, 4000, 4000), 3, "2026Q1");
        EXPECT_TRUE(any_contains(lines, c.caption)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(has_line(lines, c.sentence)) << ::testing::PrintToString(lines);
        // The chart as its picture records it, each tracer's months...
        const auto data_of = [&](const std::string& png) {
            return Json::parse(corvane::plot::png_texts(corvane::base::read_file(last_dir / png)).at("chart-data"));
        };
        const Json trend_data = data_of("fig02.png"), coverage_data = data_of("fig01.png");
        std::map<std::string, std::vector<double>> drawn;
        for (const Json& v : trend_data.at("values"))
            drawn[v.at("series").get<std::string>()].push_back(v.at("value").get<double>());
        EXPECT_EQ(drawn, c.drawn);
        // ... adding up to the doses its coverage counts.
        std::map<std::string, double> coverage;
        for (const Json& v : coverage_data.at("values"))
            coverage[v.at("name").get<std::string>()] = v.at("value").get<double>();
        for (const auto& [tracer, months] : c.drawn)
            EXPECT_NEAR(months[0] + months[1] + months[2], 10 * coverage.at(tracer), 1e-6) << tracer;
        fs::remove_all(last_dir);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, YearsAreDrawnOnlyWhenEveryTracerHasTheSameYears) {
    const auto across = [&](const std::vector<int>& bcg_years, const std::vector<int>& p3_years) {
        fs::remove_all(root());
        for (int y = 2022; y <= 2026; ++y) {
            std::vector<Json> entries;
            if (std::count(bcg_years.begin(), bcg_years.end(), y)) entries.push_back(row(BCG, {{ALPHA, 900}}));
            if (std::count(p3_years.begin(), p3_years.end(), y)) entries.push_back(row(PENTA3, {{ALPHA, 800.0 + y - 2022}}));
            if (!entries.empty()) put_doc(std::to_string(y) + "03", "District_Dunor", document("District Dunor", entries));
            denominators(y, bands(12000, 12000, 12000));
        }
        return build(document("District Dunor", {row(BCG, {{ALPHA, 900}})}, "202603"), bands(12000, 12000, 12000), 1,
                     "202603", Json::object(), "March 2026");
    };
    // Three years each, the same ones: drawn, Penta 3 judged.
    auto lines = across({2024, 2025, 2026}, {2024, 2025, 2026});
    EXPECT_TRUE(has_line(lines, "Comparing the same period across years (Mar 2024\u2013Mar 2026), tracer coverage shows "
                                "**a plateau** (Penta 3: 80% \u2192 80%), underlining the need for sustained routine "
                                "immunization efforts."))
        << ::testing::PrintToString(lines);
    EXPECT_EQ(last_n, 2);
    // As many years but not the same ones: nothing, and no number taken.
    lines = across({2022, 2023, 2024}, {2024, 2025, 2026});
    EXPECT_FALSE(any_contains(lines, "Comparing the same period"));
    EXPECT_EQ(last_n, 1);
    EXPECT_FALSE(fs::exists(last_dir / "fig02.png"));
    // Penta 3 without three years: nothing to judge, nothing drawn.
    lines = across({2022, 2023, 2024, 2025}, {2025, 2026});
    EXPECT_FALSE(any_contains(lines, "Comparing the same period"));
    EXPECT_EQ(last_n, 1);
}

TEST_F(HalvernImmunization, YearsHoldingATracerOnAnotherLineOnlyAreNamed) {
    // 2022 and 2023 hold BCG and Penta 3 on the older form's lines only; the
    // years compared count this period's lines, and the two left out are
    // named, in both languages.
    const char* bcg_old = "RMA2024_7.1_1.Nombre d'enfants ayant re\u00E7u le vaccin BCG";
    const char* p3_old = "RMA2024_7.1_8.Nombre d'enfants ayant re\u00E7u le vaccin (Penta 3)";
    const struct {
        const char* lang;
        std::string said;
    } cases[] = {
        {"en",
         " The years compared count this period's line of each vaccine; left out for holding the vaccine on another "
         "form's line only: BCG (Mar 2022, Mar 2023); Penta 3 (Mar 2022, Mar 2023)."},
        {"fr",
         " Les ann\u00E9es compar\u00E9es comptent la ligne de cette p\u00E9riode pour chaque vaccin ; hors de la "
         "comparaison, car elles ne tiennent le vaccin que sur la ligne d'un autre formulaire : BCG (mars 2022, mars "
         "2023) ; Penta 3 (mars 2022, mars 2023)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        fs::remove_all(root());
        for (int y = 2022; y <= 2026; ++y) {
            const bool old = y < 2024;
            put_doc(std::to_string(y) + "03", "District_Dunor",
                    document("District Dunor", {row(old ? bcg_old : BCG, {{ALPHA, 900}}),
                                                row(old ? p3_old : PENTA3, {{ALPHA, 800}})}));
            denominators(y, bands(12000, 12000, 12000));
        }
        const auto lines = build(document("District Dunor", {row(BCG, {{ALPHA, 900}}), row(PENTA3, {{ALPHA, 800}})}, "202603"),
                                 bands(12000, 12000, 12000), 1, "202603", Json::object(),
                                 std::string(c.lang) == "en" ? "March 2026" : "mars 2026");
        EXPECT_TRUE(any_contains(lines, c.said)) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, ATrendWordOnlyWhenEveryYearGoesThatWay) {
    // March's Penta 3 over 2022-2026 (percent of a month of the infants):
    // each case its words; `infants` the yearly target, 12,000 when 0.
    struct Case {
        std::vector<double> coverage;
        double last_infants;
        std::string lang, sentence;
    };
    const Case cases[] = {
        {{118, 120, 125, 110, 89}, 0, "en",
         "tracer coverage shows **no steady trend** (Penta 3: 118% \u2192 89%; lowest 89%, highest 125%), underlining "
         "the need for sustained routine immunization efforts."},
        {{118, 120, 125, 110, 89}, 0, "fr",
         nb("la couverture des traceurs ne montre **aucune tendance régulière** (Penta 3 : 118_% \u2192 89_% ; au "
            "plus bas 89_%, au plus haut 125_%), soulignant")},
        {{118, 110, 100, 95, 89}, 0, "en", "tracer coverage shows **a consistent decline** (Penta 3: 118% \u2192 89%)"},
        {{78, 90, 74, 98, 86}, 0, "en", "tracer coverage shows **no steady trend** (Penta 3: 78% \u2192 86%; lowest "
                                        "74%, highest 98%)"},
        {{70, 75, 80, 85, 90}, 0, "en", "tracer coverage shows **an improvement** (Penta 3: 70% \u2192 90%)"},
        {{80, 82, 79, 81, 80}, 0, "en", "tracer coverage shows **a plateau** (Penta 3: 80% \u2192 80%)"},
        // The last year's target jumps: the sentence says so.
        {{118, 120, 125, 126, 89}, 20000, "en",
         "immunization efforts. The denominator jumps between Mar 2025 and Mar 2026: the reference population goes "
         "from 12,000 to 20,000 (+67%), which by itself lowers the coverage."},
        {{118, 120, 125, 126, 89}, 20000, "fr",
         nb("vaccination de routine. Le dénominateur fait un saut entre mars 2025 et mars 2026 : la population de "
            "référence passe de 12_000 à 20_000 (+67_%), ce qui à lui seul fait baisser la couverture.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        i18n::set_lang(c.lang);
        fs::remove_all(root());
        for (int y = 2022; y <= 2026; ++y) {
            const double infants = y == 2026 && c.last_infants > 0 ? c.last_infants : 12000;
            const double doses = c.coverage[static_cast<std::size_t>(y - 2022)] * infants / 1200;
            put_doc(std::to_string(y) + "03", "District_Dunor",
                    document("District Dunor", {row(BCG, {{ALPHA, 900}}), row(PENTA3, {{ALPHA, doses}})}));
            denominators(y, bands(12000, infants, 12000));
        }
        const auto lines = build(document("District Dunor", {row(BCG, {{ALPHA, 900}})}, "202603"),
                                 bands(12000, 12000, 12000), 1, "202603", Json::object(), "March 2026");
        EXPECT_TRUE(any_contains(lines, c.sentence)) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, AYearWhoseCoverageItsOwnReportMarksIsMarkedInTheSeriesAndNoCourseIsRead) {
    // March's Penta 3 rises every year (70% → 90%), but one year's document
    // holds a Penta 3 cell below zero, which its own report marks: that year
    // is marked in the caption, and in the sentence where it is the first
    // year, and no course is read ("shows **an improvement**" before).
    struct Case {
        int doubtful_year;
        const char* lang;
        std::string sentence, caption;
    };
    const Case cases[] = {
        {2024, "en",
         "Comparing the same period across years (Mar 2022\u2013Mar 2026), Penta 3 coverage went from 70% to 90%; no "
         "trend is drawn from a figure to validate.",
         " \u2014 figure to validate: Mar 2024]"},
        {2022, "en",
         "Comparing the same period across years (Mar 2022\u2013Mar 2026), Penta 3 coverage went from 70% (figure to "
         "validate) to 90%; no trend is drawn from a figure to validate.",
         " \u2014 figure to validate: Mar 2022]"},
        {2024, "fr",
         nb("En comparant la même période entre les années (mars 2022\u2013mars 2026), la couverture en Penta 3 est "
            "passée de 70_% à 90_% ; aucune tendance n'est tirée d'un chiffre à valider."),
         " \u2014 chiffre à valider : mars 2024]"},
    };
    const double coverage[] = {70, 75, 80, 85, 90};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.doubtful_year));
        i18n::set_lang(c.lang);
        fs::remove_all(root());
        for (int y = 2022; y <= 2026; ++y) {
            Facilities p3 = {{ALPHA, coverage[y - 2022] * 10}};
            if (y == c.doubtful_year) p3.emplace_back(BETA, -5);
            put_doc(std::to_string(y) + "03", "District_Dunor",
                    document("District Dunor", {row(BCG, {{ALPHA, 900}}), row(PENTA3, p3)}));
            denominators(y, bands(12000, 12000, 12000));
        }
        const auto lines = build(document("District Dunor", {row(BCG, {{ALPHA, 900}})}, "202603"),
                                 bands(12000, 12000, 12000), 1, "202603", Json::object(),
                                 c.lang == std::string("en") ? "March 2026" : "mars 2026");
        EXPECT_TRUE(has_line(lines, c.sentence)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(any_contains(lines, c.caption)) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, ACourseIsReadThroughNoYearWhoseTotalLacksAFacilityMonth) {
    // March's Penta 3 rises every year (70% → 90%); CSI Beta sent Penta 3 in
    // every March but 2024's (it sent February 2024): March 2022 and March
    // 2026 lack nothing, but March 2024 counts Beta's month as nothing, so
    // no course is read through it ("shows **an improvement**" before).
    const double coverage[] = {70, 75, 80, 85, 90};
    struct Case {
        const char* lang;
        std::string sentence;
    };
    const Case cases[] = {
        {"en",
         "Comparing the same period across years (Mar 2022\u2013Mar 2026), Penta 3 coverage went from 70% to 90%; the "
         "total of Mar 2024 lacks facility-months, counted as nothing, so no course is read across the years."},
        {"fr", nb("En comparant la même période entre les années (mars 2022\u2013mars 2026), la couverture en Penta 3 "
                  "est passée de 70_% à 90_% ; il manque au total de mars 2024 des mois de formation, comptés comme "
                  "nuls : aucune évolution n'est lue entre les années.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        fs::remove_all(root());
        for (int y = 2022; y <= 2026; ++y) {
            const double doses = coverage[y - 2022] * 10;
            const Facilities p3 = y == 2024 ? Facilities{{ALPHA, doses}} : Facilities{{ALPHA, doses - 50}, {BETA, 50}};
            put_doc(std::to_string(y) + "03", "District_Dunor",
                    document("District Dunor", {row(BCG, {{ALPHA, 900}}), row(PENTA3, p3)}));
            denominators(y, bands(12000, 12000, 12000));
        }
        put_doc("202402", "District_Dunor", document("District Dunor", {row(PENTA3, {{ALPHA, 700}, {BETA, 50}})}));
        const auto lines = build(document("District Dunor", {row(BCG, {{ALPHA, 900}}),
                                                             row(PENTA3, {{ALPHA, 850}, {BETA, 50}})},
                                          "202603"),
                                 bands(12000, 12000, 12000), 1, "202603", Json::object(),
                                 c.lang == std::string("en") ? "March 2026" : "mars 2026");
        EXPECT_TRUE(has_line(lines, c.sentence)) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, AFirstYearHeldInItsMonthsOnlyIsSetAgainstThisPeriodLikeForLike) {
    // Each first quarter is held in its three months only (no quarter
    // document). Q1 2022 lacks Beta's March, Q1 2026 nothing: the series
    // counts Q1 2022 from its months, and so does the comparison, which sets
    // the doses like for like (Alpha, 2,100 → 2,400) instead of reading
    // the course as it stands ("shows **an improvement**" before).
    const double alpha[] = {700, 720, 740, 770, 800};
    for (int y = 2022; y <= 2026; ++y) {
        for (int m = 1; m <= 3; ++m) {
            Facilities p3{{ALPHA, alpha[y - 2022]}};
            if (!(y == 2022 && m == 3)) p3.emplace_back(BETA, 100);
            put_doc(std::to_string(y) + "0" + std::to_string(m), "District_Dunor",
                    document("District Dunor", {row(BCG, {{ALPHA, 900}}), row(PENTA3, p3)}));
        }
        denominators(y, bands(12000, 12000, 12000));
    }
    const auto lines = build(document("District Dunor", {row(BCG, {{ALPHA, 2700}}),
                                                         row(PENTA3, {{ALPHA, 2400}, {BETA, 300}})},
                                      "2026Q1"),
                             bands(12000, 12000, 12000), 3, "2026Q1");
    const std::string like = std::string("Over the facilities that sent Penta 3 in every month of both periods, doses "
                                         "rose by **14.3%** against Q1 2022 (2,100 \u2192 2,400); not counted: ") +
                             BETA + " (Mar 2022).";
    EXPECT_TRUE(any_contains(lines, like)) << ::testing::PrintToString(lines);
    EXPECT_FALSE(any_contains(lines, "tracer coverage shows **")) << ::testing::PrintToString(lines);
}

TEST_F(HalvernImmunization, AMonthOfTheFirstYearWithNoDocumentIsNamedAndNoCourseIsRead) {
    // Each first quarter is held in its three months only; the district
    // holds no document of March 2022. That month is one no facility sent:
    // Q1 2022 counts it as nothing, so it is named beside the year's Penta 3
    // and no course is read ("tracer coverage shows **an improvement**"
    // before, the absent month read as nothing to miss).
    struct Case {
        const char* lang;
        std::string sentence;
    };
    const Case cases[] = {
        {"en",
         "Comparing the same period across years (Q1 2022\u2013Q1 2026), Penta 3 coverage went from 53% (no form "
         "received for Mar 2022) to 90%; the total of Q1 2022 lacks facility-months, counted as nothing, so no course "
         "is read across the years."},
        {"fr", nb("En comparant la même période entre les années (T1 2022\u2013T1 2026), la couverture en Penta 3 "
                  "est passée de 53_% (aucun formulaire reçu pour mars 2022) à 90_% ; il manque au total de T1 2022 "
                  "des mois de formation, comptés comme nuls : aucune évolution n'est lue entre les années.")},
    };
    const double alpha[] = {700, 720, 740, 770, 800};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        fs::remove_all(root());
        for (int y = 2022; y <= 2026; ++y) {
            for (int m = 1; m <= 3; ++m) {
                if (y == 2022 && m == 3) continue;
                put_doc(std::to_string(y) + "0" + std::to_string(m), "District_Dunor",
                        document("District Dunor",
                                 {row(BCG, {{ALPHA, 900}}), row(PENTA3, {{ALPHA, alpha[y - 2022]}, {BETA, 100}})}));
            }
            denominators(y, bands(12000, 12000, 12000));
        }
        const auto lines = build(document("District Dunor", {row(BCG, {{ALPHA, 2700}}),
                                                             row(PENTA3, {{ALPHA, 2400}, {BETA, 300}})},
                                          "2026Q1"),
                                 bands(12000, 12000, 12000), 3, "2026Q1", Json::object(),
                                 c.lang == std::string("en") ? "Q1 2026" : "T1 2026");
        EXPECT_TRUE(any_contains(lines, c.sentence)) << ::testing::PrintToString(lines);
        EXPECT_FALSE(any_contains(lines, c.lang == std::string("en") ? "tracer coverage shows **"
                                                                     : "la couverture des traceurs "))
            << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, APastYearsPenta3CountingACellLeftBlankIsMarkedAndItsCellsAndMonthsNamed) {
    // March's Penta 3 rises every year (70% → 90%). In one past March, CS
    // Beta's form came with its fixed Penta 3 cell blank (it recorded 50 in
    // February) and CS Gamma sent no form (it sent February). That year's
    // coverage counts the cell as nothing, as this period's would: it is
    // marked in the caption and no course is read. As the first year, read
    // beside the comparison, its blank cell and its month not received are
    // named there (before: "70% to 90%" bare, the course read through it);
    // as a year between, its cell is named under the chart.
    const std::string fixed = "Strat\u00E9gie fixe, 0-11 mois";
    struct Case {
        int blank_year;
        const char* lang;
        std::string sentence, caption, note;
    };
    const Case cases[] = {
        {2022, "en",
         "Comparing the same period across years (Mar 2022\u2013Mar 2026), Penta 3 coverage went from 70% (no form "
         "received from CS Gamma (Mar 2022); cells left blank, counted as nothing: CS Beta (Mar 2022: Penta 3 [fixed "
         "strategy, 0-11 months])) (figure to validate) to 90%; no trend is drawn from a figure to validate.",
         " \u2014 figure to validate: Mar 2022]", ""},
        {2022, "fr",
         nb("En comparant la même période entre les années (mars 2022\u2013mars 2026), la couverture en Penta 3 est "
            "passée de 70_% (aucun formulaire reçu de CS Gamma (mars 2022) ; cellules laissées vides, comptées comme "
            "nulles : CS Beta (mars 2022 : Penta 3 [Stratégie fixe, 0-11 mois])) (chiffre à valider) à 90_% ; aucune "
            "tendance n'est tirée d'un chiffre à valider."),
         " \u2014 chiffre à valider : mars 2022]", ""},
        {2024, "en",
         "Comparing the same period across years (Mar 2022\u2013Mar 2026), Penta 3 coverage went from 70% to 90%; no "
         "trend is drawn from a figure to validate.",
         " \u2014 figure to validate: Mar 2024]",
         "_Cells left blank in the forms, counted as nothing: CS Beta (Mar 2024: Penta 3 [fixed strategy, 0-11 "
         "months])._"},
        {2024, "fr",
         nb("En comparant la même période entre les années (mars 2022\u2013mars 2026), la couverture en Penta 3 est "
            "passée de 70_% à 90_% ; aucune tendance n'est tirée d'un chiffre à valider."),
         " \u2014 chiffre à valider : mars 2024]",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CS Beta (mars 2024 : Penta 3 "
         "[Stratégie fixe, 0-11 mois])._"},
    };
    const double coverage[] = {70, 75, 80, 85, 90};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.blank_year));
        i18n::set_lang(c.lang);
        fs::remove_all(root());
        for (int y = 2022; y <= 2026; ++y) {
            const double doses = coverage[y - 2022] * 10;
            const std::string march = std::to_string(y) + "03";
            if (y != c.blank_year) {
                put_doc(march, "District_Dunor",
                        document("District Dunor",
                                 {row(BCG, {{ALPHA, 900}, {BETA, 60}, {GAMMA, 40}}, fixed),
                                  row(PENTA3, {{ALPHA, doses - 80}, {BETA, 50}, {GAMMA, 30}}, fixed)},
                                 march));
            } else {
                put_doc(std::to_string(y) + "02", "District_Dunor",
                        document("District Dunor",
                                 {row(BCG, {{ALPHA, 900}, {BETA, 60}, {GAMMA, 40}}, fixed),
                                  row(PENTA3, {{ALPHA, 600}, {BETA, 50}, {GAMMA, 30}}, fixed)},
                                 std::to_string(y) + "02"));
                Json doc = document("District Dunor",
                                    {row(BCG, {{ALPHA, 900}, {BETA, 60}}, fixed), row(PENTA3, {{ALPHA, doses}}, fixed)},
                                    march);
                doc["values_blank"] = {{{"facility", BETA}, {"element", PENTA3}, {"category", fixed}, {"value", ""}}};
                put_doc(march, "District_Dunor", doc);
            }
            denominators(y, bands(12000, 12000, 12000));
        }
        const auto lines = build(document("District Dunor",
                                          {row(BCG, {{ALPHA, 900}, {BETA, 60}, {GAMMA, 40}}, fixed),
                                           row(PENTA3, {{ALPHA, 820}, {BETA, 50}, {GAMMA, 30}}, fixed)},
                                          "202603"),
                                 bands(12000, 12000, 12000), 1, "202603", Json::object(),
                                 c.lang == std::string("en") ? "March 2026" : "mars 2026");
        EXPECT_TRUE(has_line(lines, c.sentence)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(any_contains(lines, c.caption)) << ::testing::PrintToString(lines);
        if (!c.note.empty()) EXPECT_TRUE(has_line(lines, c.note)) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, AreasOfOneCoverageAreNamedTogetherPoorestAndLeading) {
    // C1 ties with B1, the second poorest; E1 with A1, the leader.
    const std::vector<std::pair<const char*, double>> areas = {
        {"A1", 800}, {"B1", 400}, {"C1", 400}, {"D1", 200}, {"E1", 800}};
    Json dpop = bands(12000, 12000, 12000);
    dpop["_health_areas"] = Json::object();
    Json prof = Json::object();
    prof["facilities"] = Json::object();
    Facilities p1, p3;
    for (const auto& [name, doses] : areas) {
        dpop["_health_areas"][std::string("AS ") + name] = {{INFANTS, 12000}};
        const std::string f = std::string("F ") + name;
        prof["facilities"][f] = {{"health_area", name}};
        p1.emplace_back(f, 1000);
        p3.emplace_back(f, doses);
    }
    const Json doc = document("District Dunor", {row(PENTA1, p1), row(PENTA3, p3)}, "202603");
    const auto lines = build(doc, dpop, 1, "202603", prof, "March 2026");
    EXPECT_TRUE(has_line(lines, "The poorest Penta 3 performance is observed in **D1, B1 and C1** Health Areas (20%, "
                                "40%, 40%) \u2014 accessibility and facility functionality should be reviewed there "
                                "\u2014 while A1 and E1 lead with 80%."))
        << ::testing::PrintToString(lines);
    i18n::set_lang("fr");
    const auto fr = build(doc, dpop, 1, "202603", prof, "mars 2026");
    EXPECT_TRUE(any_contains(fr, "tandis qu'A1 et E1 sont en t\u00EAte avec 80" + nb("_%") + "."))
        << ::testing::PrintToString(fr);
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, DropoutSentencesAndTableEdges) {
    auto lines = month({row(BCG, {{"F1", 3}, {"F2", 3}, {"F3", 20}}), row(MR1, {{"F3", 20}}),
                        row(PENTA1, {{"F1", 2}, {"F2", 1}, {"F3", 10}, {"F4", 26}}),
                        row(PENTA3, {{"F3", 7}, {"F4", 26 * 1.2}})});
    // F3 at exactly 30 and F4 at exactly -20: neither sentence.
    // Penta1 -> Penta3 meets the target: only the two others are said to
    // be above it.
    EXPECT_TRUE(has_line(lines, "District-wide dropout rates stand at BCG \u2192 MR1 23.1%, Penta1 \u2192 Penta3 "
                                "2.1% (figure to validate), MR1 \u2192 MR2 100.0%. BCG \u2192 MR1 23.1%, MR1 \u2192 MR2 100.0% remain above "
                                "the <10% target, highlighting challenges in retaining children through the full "
                                "immunization schedule."))
        << ::testing::PrintToString(lines);
    const auto rows = table_after(lines, "### Dropout rates per health facility");
    // F3 and F4 both sum 30 and keep Penta 1 order; F1 sums 5, F2 4 is out.
    EXPECT_EQ(rows, (report::Lines{
                        "_Target < 10%. Negative values indicate more follow-up than initial doses (over-reporting or "
                        "data errors)._",
                        "| Health facility | BCG \u2192 MR1 | Penta1 \u2192 Penta3 | MR1 \u2192 MR2 |",
                        "|---|---|---|---|",
                        "| F3 | {{G}}0% | {{R}}30% | {{R}}100% |",
                        "| F4 | \u2014 | -20% (figure to validate) | \u2014 |",
                        "| F1 | {{R}}100% | {{R}}100% | \u2014 |",
                    }));
    // F4's negative rate is no grade: it is named under the table.
    EXPECT_TRUE(has_line(lines, "_Figure to validate: more Penta 3 doses than Penta 1 doses, a negative dropout, in the "
                                "health facilities F4 (-20%). Check the recording with the facilities before "
                                "publication._"))
        << ::testing::PrintToString(lines);

    lines = month({row(PENTA1, {{"A very long facility name of forty chars", 10}}), row(PENTA3, {{"B", 1}})});
    EXPECT_TRUE(has_line(lines, "District-wide dropout rates stand at Penta1 \u2192 Penta3 90.0%. These remain well "
                                "above the <10% target, highlighting challenges in retaining children through the full "
                                "immunization schedule. The dropout is most severe at **A very long facility name of "
                                "forty chars** (100%)."));
    EXPECT_TRUE(has_line(lines, "| A very long facility name of forty chars | \u2014 | {{R}}100% | \u2014 |"));
}

TEST_F(HalvernImmunization, FacilitiesOfOneDropoutAreNamedTogether) {
    // F1 and F2 lose half their children between Penta 1 and Penta 3: the
    // pair is named whole. F3 and F4 record a quarter more follow-up doses,
    // a negative dropout to validate: neither is ranked.
    const auto lines = month({row(PENTA1, {{"F1", 20}, {"F2", 40}, {"F3", 20}, {"F4", 40}, {"F5", 50}}),
                              row(PENTA3, {{"F1", 10}, {"F2", 20}, {"F3", 25}, {"F4", 50}, {"F5", 45}})});
    EXPECT_TRUE(any_contains(lines, "The dropout is most severe at **F1** and **F2** (50%). Not ranked, as figures to "
                                    "validate: F3, F4."))
        << ::testing::PrintToString(lines);
}

TEST_F(HalvernImmunization, TheFacilityOfTheMostSevereDropoutNamesTheMonthsItSentNothing) {
    // CSI Worst sent no Penta dose in March, which its dropout counts as
    // nothing; CS Gone sent January alone, most of its quarter missing: its
    // dropout, the highest, is to validate and not ranked.
    const auto month_doc = [&](const std::string& code, const Facilities& p1, const Facilities& p3) {
        put_doc(code, "District_Dunor", document("District Dunor", {row(PENTA1, p1), row(PENTA3, p3)}, code));
    };
    month_doc("202601", {{"CSI Worst", 100}, {"CSI Fine", 100}, {"CS Gone", 100}},
              {{"CSI Worst", 40}, {"CSI Fine", 97}, {"CS Gone", 10}});
    month_doc("202602", {{"CSI Worst", 100}, {"CSI Fine", 100}}, {{"CSI Worst", 40}, {"CSI Fine", 97}});
    month_doc("202603", {{"CSI Fine", 100}}, {{"CSI Fine", 96}});
    const Json quarter = document("District Dunor",
                                  {row(PENTA1, {{"CSI Worst", 200}, {"CSI Fine", 300}, {"CS Gone", 100}}),
                                   row(PENTA3, {{"CSI Worst", 80}, {"CSI Fine", 290}, {"CS Gone", 10}})},
                                  "2026Q1");
    const auto lines = build(quarter, bands(36000, 36000, 36000), 3, "2026Q1", Json::object(), "Q1 2026");
    EXPECT_TRUE(any_contains(lines, "The dropout is most severe at **CSI Worst** (60%; no form received for Mar 2026). "
                                    "Not ranked, as a figure to validate: CS Gone."))
        << ::testing::PrintToString(lines);
}

TEST_F(HalvernImmunization, AFacilityThatSentNothingInThePeriodIsNamedBesideTheDropoutRanking) {
    // CS Gone gave Penta in February and sent nothing in March: the month's
    // doses hold no dropout of it, and the most severe dropout names it
    // among those left out, with the month it lacks.
    const auto month_doc = [&](const std::string& code, const Facilities& p1, const Facilities& p3) {
        const Json doc = document("District Dunor", {row(PENTA1, p1), row(PENTA3, p3)}, code);
        put_doc(code, "District_Dunor", doc);
        return doc;
    };
    month_doc("202602", {{"CSI Worst", 100}, {"CSI Fine", 100}, {"CS Gone", 100}},
              {{"CSI Worst", 40}, {"CSI Fine", 97}, {"CS Gone", 10}});
    const Json march = month_doc("202603", {{"CSI Worst", 100}, {"CSI Fine", 100}}, {{"CSI Worst", 40}, {"CSI Fine", 96}});
    struct Case {
        std::string lang, ranking, note;
    };
    const Case cases[] = {
        {"en", "The dropout is most severe at **CSI Worst** (60%). Not ranked, as a figure to validate: CS Gone.",
         "_Figure to validate: facilities that sent no Penta figure for most of the period, not ranked: CS Gone (no "
         "form received for Mar 2026)."},
        {"fr",
         "L'abandon est le plus sévère à **CSI Worst** (" + nb("60_%") +
             "). Hors classement, chiffre à valider : CS Gone.",
         "_Chiffre à valider : formations qui n'ont envoyé aucun chiffre de Penta pour la plus grande partie de la "
         "période, non classées : CS Gone (aucun formulaire reçu pour mars 2026)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines = build(march, bands(12000, 12000, 12000), 1, "202603", Json::object(), "P");
        EXPECT_TRUE(any_contains(lines, c.ranking)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(any_contains(lines, c.note)) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, TheFacilitiesLeftOutOfADropoutRankingAreNoMarkOnTheOneRanked) {
    // CSI Fine's dropout (40%) is sound and the most severe; CSI Mardo's is
    // negative (-23%) and CS Gone sent January alone, most of its quarter
    // missing: both are left out of the ranking, named in a sentence of
    // their own after Fine's, so that neither can be read as Fine's mark.
    const auto month_doc = [&](const std::string& code, const Facilities& p1, const Facilities& p3) {
        put_doc(code, "District_Dunor", document("District Dunor", {row(PENTA1, p1), row(PENTA3, p3)}, code));
    };
    month_doc("202601", {{"CSI Mardo", 100}, {"CSI Fine", 100}, {"CS Gone", 100}},
              {{"CSI Mardo", 123}, {"CSI Fine", 60}, {"CS Gone", 10}});
    month_doc("202602", {{"CSI Mardo", 100}, {"CSI Fine", 100}}, {{"CSI Mardo", 123}, {"CSI Fine", 60}});
    month_doc("202603", {{"CSI Mardo", 100}, {"CSI Fine", 100}}, {{"CSI Mardo", 123}, {"CSI Fine", 60}});
    const Json quarter = document("District Dunor",
                                  {row(PENTA1, {{"CSI Mardo", 300}, {"CSI Fine", 300}, {"CS Gone", 100}}),
                                   row(PENTA3, {{"CSI Mardo", 369}, {"CSI Fine", 180}, {"CS Gone", 10}})},
                                  "2026Q1");
    struct Case {
        std::string lang, sentence;
    };
    const Case cases[] = {
        {"en",
         "The dropout is most severe at **CSI Fine** (40%). Not ranked, as figures to validate: CS Gone, CSI Mardo."},
        {"fr",
         "L'abandon est le plus sévère à **CSI Fine** (" + nb("40_%") +
             "). Hors classement, chiffres à valider : CS Gone, CSI Mardo."},
    };
    for (const Case& c : cases) {
        i18n::set_lang(c.lang);
        const auto lines = build(quarter, bands(36000, 36000, 36000), 3, "2026Q1", Json::object(), "Q1 2026");
        EXPECT_TRUE(any_contains(lines, c.sentence)) << c.lang << ::testing::PrintToString(lines);
        // No "(figure to validate" follows the ranked facility's figure.
        for (const std::string& line : lines)
            EXPECT_EQ(line.find(c.lang == "en" ? "**CSI Fine** (40%) (figure to validate"
                                               : "**CSI Fine** (" + nb("40_%") + ") (chiffre à valider"),
                      std::string::npos)
                << line;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, AFacilitysNegativeDropoutIsMarkedNotGradedNotRankedAndNamed) {
    // CSI Mardo gave more Penta 3 than Penta 1 doses and more MR2 than MR1:
    // its two negative rates are figures to validate, printed with the mark
    // and no grade, named under the table as a health area's negative
    // dropout is; no sentence ranks or reads them. CSI Fine keeps its grades.
    for (const char* month : {"202601", "202602", "202603"})
        put_doc(month, "District_Dunor",
                document("District Dunor", {row(PENTA1, {{"CSI Mardo", 100}, {"CSI Fine", 100}})}, month));
    const Json quarter =
        document("District Dunor",
                 {row(BCG, {{"CSI Fine", 200}, {"CSI Mardo", 100}}), row(MR1, {{"CSI Fine", 190}, {"CSI Mardo", 80}}),
                  row(PENTA1, {{"CSI Fine", 300}, {"CSI Mardo", 300}}),
                  row(PENTA3, {{"CSI Fine", 290}, {"CSI Mardo", 390}}),
                  row(MR2, {{"CSI Fine", 180}, {"CSI Mardo", 105}})},
                 "2026Q1");
    struct Case {
        std::string lang, row, fine, note, reading;
    };
    const Case cases[] = {
        {"en", "| CSI Mardo | {{Y}}20% | -30% (figure to validate) | -31% (figure to validate) |",
         "| CSI Fine | {{G}}5% | {{G}}3% | {{G}}5% |",
         "_Figure to validate: more Penta 3 doses than Penta 1 doses, a negative dropout, in the health facilities "
         "CSI Mardo (-30%); more MR2 doses than MR1 doses, a negative dropout, in the health facilities CSI Mardo "
         "(-31%). Check the recording with the facilities before publication._",
         "shows a negative dropout rate"},
        {"fr",
         "| CSI Mardo | {{Y}}20" + nb("_%") + " | -30" + nb("_%") + " (chiffre à valider) | -31" +
             nb("_%") + " (chiffre à valider) |",
         "| CSI Fine | {{G}}5" + nb("_%") + " | {{G}}3" + nb("_%") + " | {{G}}5" + nb("_%") + " |",
         "_Chiffre à valider : plus de doses de Penta 3 que de Penta 1, un abandon négatif, dans les formations "
         "sanitaires CSI Mardo (-30" + nb("_%") + ") ; plus de doses de RR2 que de RR1, un abandon négatif, dans les "
         "formations sanitaires CSI Mardo (-31" + nb("_%") + "). Vérifier l'enregistrement auprès des formations "
         "sanitaires avant publication._",
         "présente un taux d'abandon négatif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines = build(quarter, bands(36000, 36000, 36000), 3, "2026Q1");
        const auto dropout = table_after(lines, c.lang == "en" ? "### Dropout rates per health facility"
                                                               : "### Taux d'abandon par formation sanitaire");
        ASSERT_EQ(dropout.size(), 5u) << ::testing::PrintToString(lines);
        EXPECT_EQ(dropout[3], c.fine);
        EXPECT_EQ(dropout[4], c.row);
        EXPECT_TRUE(has_line(lines, c.note)) << ::testing::PrintToString(lines);
        EXPECT_FALSE(any_contains(lines, c.reading)) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, TheDropoutSentenceSpeaksOfTheRatesItFollows) {
    // BCG -> MR1 at -58.1% (more MR1 than BCG), Penta1 -> Penta3 at 4.9%:
    // neither is above the target; the negative one is a figure to check.
    auto lines = month({row(BCG, {{"F1", 100}}), row(MR1, {{"F1", 158.1}}), row(MR2, {{"F1", 158.1}}),
                        row(PENTA1, {{"F1", 100}}), row(PENTA3, {{"F1", 95.1}})});
    EXPECT_FALSE(any_contains(lines, "above the <10% target")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(any_contains(lines, "A negative dropout (BCG \u2192 MR1 -58.1%) counts more later doses than first "
                                    "ones: a figure to validate with the facilities."))
        << ::testing::PrintToString(lines);
    // One above the target: named alone.
    lines = month({row(BCG, {{"F1", 100}}), row(MR1, {{"F1", 95}}), row(MR2, {{"F1", 95}}), row(PENTA1, {{"F1", 100}}),
                   row(PENTA3, {{"F1", 80}})});
    EXPECT_TRUE(any_contains(lines, "Penta1 \u2192 Penta3 20.0% remains above the <10% target"))
        << ::testing::PrintToString(lines);
}

TEST_F(HalvernImmunization, WastageGrades) {
    auto lines = month({
        row(BCG, {{"F1", 100}}),
        row(PENTA1, {{"F1", 30}, {"F2", 35}, {"F3", 20}, {"F5", 1}}),
        row(PENTA2, {{"F1", 30}, {"F2", 35}, {"F3", 50}}),
        row(PENTA3, {{"F1", 30}, {"F2", 35}, {"F3", 45}}),
        row(STOCK_PENTA, {{"F1", 100}, {"F2", 100}, {"F3", 100}, {"F4", 100}}, CONSUMED),
        row(STOCK_PCV, {{"F4", 100}}, "Quantit\u00E9 re\u00E7ue"),
        row(PCV1, {{"F4", 74}}),
        row(STOCK_BCG, {{"F1", 100}}, CONSUMED),
        row(STOCK_RR, {{"F2", 0}}, CONSUMED),
    });
    const auto rows = table_after(lines, "### Vaccine wastage rate per health facility");
    EXPECT_EQ(rows, (report::Lines{
                        "_Wastage = (doses consumed \u2212 doses administered) \u00F7 doses consumed. Target \u2264 "
                        "10%; more doses administered than consumed is a stock/administration data mismatch, not a "
                        "wastage rate: to validate._",
                        "| Health facility | Penta | PCV-13 | BCG | Measles/RR |",
                        "|---|---|---|---|---|",
                        "| F4 | {{R}}100% | \u2014 | \u2014 | \u2014 |",
                        "| F1 | {{G}}10% | \u2014 | {{G}}0% | \u2014 |",
                        "| F2 | To validate | \u2014 | \u2014 | \u2014 |",
                        "| F3 | To validate | \u2014 | \u2014 | \u2014 |",
                    }))
        << ::testing::PrintToString(lines);
    // More doses administered than consumed (F2 105 against 100, F3 115) is
    // no wastage rate: the facilities are named under the table.
    EXPECT_TRUE(has_line(lines, "_Figure to validate: more doses administered than consumed at F2 (Penta); F3 (Penta). "
                                "Check the recording with the facilities before publication._"))
        << ::testing::PrintToString(lines);

    lines = month({row(BCG, {{"F1", 1}}), row(PCV1, {{"F1", 74}, {"F2", 75}}),
                   row(STOCK_PCV, {{"F1", 100}, {"F2", 100}}, CONSUMED)});
    EXPECT_TRUE(has_line(lines, "| F1 | \u2014 | {{R}}26% | \u2014 | \u2014 |"));
    EXPECT_TRUE(has_line(lines, "| F2 | \u2014 | {{Y}}25% | \u2014 | \u2014 |"));

    // Stock without BCG, Penta 1 or MR1 doses: no dropout, no wastage.
    lines = month({row(PENTA3, {{"F1", 900}}), row(STOCK_PENTA, {{"F1", 100}}, CONSUMED)});
    EXPECT_FALSE(any_contains(lines, "wastage"));
    EXPECT_FALSE(any_contains(lines, "dropout"));

    i18n::set_lang("fr");
    lines = month({row(MR1, {{"F1", 10}}), row(STOCK_RR, {{"F1", 10}}, CONSUMED)});
    EXPECT_TRUE(has_line(lines, "| Formation sanitaire | Penta | PCV-13 | BCG | Rougeole/RR |"));
    EXPECT_TRUE(has_line(lines, "| F1 | \u2014 | \u2014 | \u2014 | {{G}}0" + nb("_%") + " |"));
}

// A month's card that used more doses than it held (its opening and what it
// received) closes below zero: the doses consumed are not what left it, so
// no wastage read over it is a fact. Opening 45, received 59, 295 used:
// -191, against 110 doses given (a 63% wastage as it stood).
TEST_F(HalvernImmunization, WastageOverACardThatClosedBelowZeroIsToValidate) {
    const char* OPENING = "Stock au d\u00E9but du mois";
    const char* RECEIVED = "Quantit\u00E9 re\u00E7ue";
    struct Case {
        const char* what;
        std::vector<Json> stock;   // the stock lines of F1 (Penta unless named)
        std::string f1_row;        // F1's row of the table
        std::string note;          // the card's note, or "" for none
    };
    const std::vector<Case> cases = {
        {"closed at -191",
         {row(STOCK_PENTA, {{"F1", 45}}, OPENING), row(STOCK_PENTA, {{"F1", 59}}, RECEIVED),
          row(STOCK_PENTA, {{"F1", 295}}, CONSUMED)},
         "| F1 | To validate | \u2014 | \u2014 | \u2014 |",
         "(Penta: -191 in Mar 2026)"},
        {"closed at 0: a fact",
         {row(STOCK_PENTA, {{"F1", 10}}, OPENING), row(STOCK_PENTA, {{"F1", 290}}, RECEIVED),
          row(STOCK_PENTA, {{"F1", 300}}, CONSUMED)},
         "| F1 | {{R}}63% | \u2014 | \u2014 | \u2014 |", ""},
        {"no opening reported: no card",
         {row(STOCK_PENTA, {{"F1", 59}}, RECEIVED), row(STOCK_PENTA, {{"F1", 295}}, CONSUMED)},
         "| F1 | {{R}}63% | \u2014 | \u2014 | \u2014 |", ""},
        {"nothing received: the opening alone",
         {row(STOCK_PENTA, {{"F1", 200}}, OPENING), row(STOCK_PENTA, {{"F1", 201}}, CONSUMED)},
         "| F1 | To validate | \u2014 | \u2014 | \u2014 |", "(Penta: -1 in Mar 2026)"},
        {"an opening below zero, a few doses used",
         {row(STOCK_PENTA, {{"F1", -50}}, OPENING), row(STOCK_PENTA, {{"F1", 60}}, RECEIVED),
          row(STOCK_PENTA, {{"F1", 220}}, CONSUMED)},
         "| F1 | To validate | \u2014 | \u2014 | \u2014 |", "(Penta: -210 in Mar 2026)"},
        {"the BCG card below zero, the Penta one not",
         {row(STOCK_PENTA, {{"F1", 100}}, OPENING), row(STOCK_PENTA, {{"F1", 50}}, RECEIVED),
          row(STOCK_PENTA, {{"F1", 120}}, CONSUMED), row(STOCK_BCG, {{"F1", 5}}, OPENING),
          row(STOCK_BCG, {{"F1", 120}}, CONSUMED)},
         "| F1 | {{G}}8% | \u2014 | To validate | \u2014 |", "(BCG: -115 in Mar 2026)"},
        {"the card of a vaccine with no wastage rate",
         {row(STOCK_PENTA, {{"F1", 100}}, OPENING), row(STOCK_PENTA, {{"F1", 50}}, RECEIVED),
          row(STOCK_PENTA, {{"F1", 120}}, CONSUMED), row(STOCK_PCV, {{"F1", -5}}, OPENING),
          row(STOCK_PCV, {{"F1", 0}}, CONSUMED)},
         "| F1 | {{G}}8% | \u2014 | \u2014 | \u2014 |", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Json> entries = {row(BCG, {{"F1", 100}, {"F2", 100}}), row(PENTA1, {{"F1", 40}, {"F2", 40}}),
                                     row(PENTA2, {{"F1", 35}, {"F2", 35}}), row(PENTA3, {{"F1", 35}, {"F2", 35}}),
                                     // F2's card holds: its wastage stays a fact.
                                     row(STOCK_PENTA, {{"F2", 20}}, OPENING), row(STOCK_PENTA, {{"F2", 100}}, RECEIVED),
                                     row(STOCK_PENTA, {{"F2", 110}}, CONSUMED)};
        entries.insert(entries.end(), c.stock.begin(), c.stock.end());
        const auto lines = month(entries);
        const auto rows = table_after(lines, "### Vaccine wastage rate per health facility");
        EXPECT_NE(std::find(rows.begin(), rows.end(), c.f1_row), rows.end()) << ::testing::PrintToString(rows);
        EXPECT_NE(std::find(rows.begin(), rows.end(), "| F2 | {{G}}0% | \u2014 | \u2014 | \u2014 |"), rows.end())
            << ::testing::PrintToString(rows);
        const std::string note = "_Figure to validate: wastage over a stock card that closed below zero, more doses "
                                 "used than the card held, at F1 " +
                                 c.note + ". Check the recording with the facilities before publication._";
        if (c.note.empty()) EXPECT_FALSE(any_contains(lines, "closed below zero")) << ::testing::PrintToString(lines);
        else EXPECT_TRUE(has_line(lines, note)) << ::testing::PrintToString(lines);
    }
}

// Over a quarter the card is read month by month, from the months'
// documents: the quarter's sums hold no balance. January and February
// closed below zero, March came back above.
TEST_F(HalvernImmunization, AQuartersCardsAreReadMonthByMonth) {
    const char* OPENING = "Stock au d\u00E9but du mois";
    const char* RECEIVED = "Quantit\u00E9 re\u00E7ue";
    const double opening[] = {45, -191, -146}, received[] = {59, 96, 200}, used[] = {295, 51, 40};
    for (int m = 0; m < 3; ++m)
        put_doc("20260" + std::to_string(m + 1), "District_Dunor",
                document("District Dunor", {row(STOCK_PENTA, {{ALPHA, opening[m]}}, OPENING),
                                            row(STOCK_PENTA, {{ALPHA, received[m]}}, RECEIVED),
                                            row(STOCK_PENTA, {{ALPHA, used[m]}}, CONSUMED)},
                         "20260" + std::to_string(m + 1)));
    const std::vector<Json> quarter = {row(BCG, {{ALPHA, 300}}), row(PENTA1, {{ALPHA, 50}}),
                                       row(PENTA2, {{ALPHA, 40}}), row(PENTA3, {{ALPHA, 40}}),
                                       row(STOCK_PENTA, {{ALPHA, -292}}, OPENING),
                                       row(STOCK_PENTA, {{ALPHA, 355}}, RECEIVED),
                                       row(STOCK_PENTA, {{ALPHA, 386}}, CONSUMED)};
    struct Case {
        const char* lang;
        std::string row, note;
    };
    const Case cases[] = {
        {"en", "| CSI Alpha | To validate | \u2014 | \u2014 | \u2014 |",
         "_Figure to validate: wastage over a stock card that closed below zero, more doses used than the card held, "
         "at CSI Alpha (Penta: -191 in Jan 2026, -146 in Feb 2026). Check the recording with the facilities before "
         "publication._"},
        {"fr", "| CSI Alpha | \u00C0 valider | \u2014 | \u2014 | \u2014 |",
         "_Chiffre \u00E0 valider : perte calcul\u00E9e sur une fiche de stock close sous z\u00E9ro, plus de doses "
         "utilis\u00E9es que la fiche n'en d\u00E9tenait, \u00E0 CSI Alpha (Penta : -191 en janvier 2026, -146 en "
         "f\u00E9vrier 2026). V\u00E9rifier l'enregistrement aupr\u00E8s des formations sanitaires avant "
         "publication._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines = build(document("District Dunor", quarter, "2026Q1"), dpop_2026(), 3, "2026Q1");
        EXPECT_TRUE(has_line(lines, c.row)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(has_line(lines, c.note)) << ::testing::PrintToString(lines);
    }
}

TEST_F(HalvernImmunization, SameVisitGapAndSessions) {
    const std::string gap6 =
        "Vaccines administered at the same visit show discrepancies (OPV1 1,000 vs PCV13-1 940, a 6% gap), "
        "indicating synchronization challenges \u2014 supply shortages or missed opportunities during the same "
        "session should be investigated.";
    auto lines = month({row(OPV1, {{"F1", 1000}}), row(PENTA1, {{"F1", 960}}), row(PCV1, {{"F1", 940}})});
    EXPECT_EQ(lines.back(), gap6);
    lines = month({row(OPV1, {{"F1", 1000}}), row(PENTA1, {{"F1", 960}}), row(PCV1, {{"F1", 950}})});
    EXPECT_FALSE(any_contains(lines, "same visit"));  // exactly 5
    lines = month({row(OPV1, {{"F1", 1000}}), row(PENTA1, {{"F1", 100}})});
    EXPECT_FALSE(any_contains(lines, "same visit"));  // no PCV13-1
    lines = month({row(OPV1, {{"F1", 1000}}), row(PENTA1, {{"F1", 900}}), row(PCV1, {{"F1", 900}})});
    EXPECT_TRUE(any_contains(lines, "(OPV1 1,000 vs Penta 1 900, a 10% gap)"));

    lines = month({row(BCG, {{"F1", 10}}), row(TALKS, {{"F1", 25}})});
    EXPECT_FALSE(any_contains(lines, "sessions"));
    lines = month({row(BCG, {{"F1", 10}}), row(FIXED, {{"F1", 12}})});
    EXPECT_EQ(lines.back(), "The district held **12** fixed and **0** outreach/mobile vaccination sessions. "
                            "Planned-versus-realized session tracking should be completed from the district microplan.");
    i18n::set_lang("fr");
    lines = month({row(BCG, {{"F1", 10}}), row(FIXED, {{"F1", 1200}}), row(MOBILE, {{"F1", 3}}), row(TALKS, {{"F1", 4}})});
    EXPECT_EQ(lines.back(), "Le district a tenu **" + nb("1_200") +
                                "** s\u00E9ances de vaccination en strat\u00E9gie fixe et **3** en strat\u00E9gie "
                                "avanc\u00E9e/mobile, appuy\u00E9es par 4 causeries \u00E9ducatives. Le suivi des "
                                "s\u00E9ances planifi\u00E9es par rapport aux r\u00E9alis\u00E9es devrait \u00EAtre "
                                "compl\u00E9t\u00E9 \u00E0 partir du microplan du district.");
}

TEST_F(HalvernImmunization, SessionsHeldCountTheHeldColumnOnly) {
    // The sessions and talks lines count what was planned, what was held
    // and, for the talks, the people reached, in columns of their own: the
    // sentence about sessions held adds the held column alone. A line of one
    // column counts whole.
    struct Case {
        const char* what;
        std::vector<Json> lines;
        std::string sentence;
    };
    const std::string tail = " Planned-versus-realized session tracking should be completed from the district microplan.";
    const std::vector<Case> cases = {
        {"planned, held and reached",
         {row(FIXED, {{"F1", 10}, {"F2", 6}}, "Planifiées"), row(FIXED, {{"F1", 8}, {"F2", 5}}, "Réalisées"),
          row(MOBILE, {{"F1", 5}}, "Planifiées"), row(MOBILE, {{"F1", 4}}, "Réalisées"),
          row(TALKS, {{"F1", 6}}, "Planifiées"), row(TALKS, {{"F1", 5}}, "Réalisées"),
          row(TALKS, {{"F1", 120}}, "Sensibilisées")},
         "The district held **13** fixed and **4** outreach/mobile vaccination sessions, supported by 5 educational "
         "talks." + tail},
        {"planned only: none held",
         {row(FIXED, {{"F1", 10}}, "Planifiées"), row(MOBILE, {{"F1", 3}}, "Réalisées")},
         "The district held **0** fixed and **3** outreach/mobile vaccination sessions." + tail},
        {"talks of two strategies: the held column of the line that holds the most, as before",
         {row(FIXED, {{"F1", 9}}, "Réalisées"), row(std::string(TALKS) + " (stratégie fixe)", {{"F1", 4}}, "Planifiées"),
          row(std::string(TALKS) + " (stratégie fixe)", {{"F1", 3}}, "Réalisées"),
          row(std::string(TALKS) + " (stratégie fixe)", {{"F1", 90}}, "Sensibilisées"),
          row(std::string(TALKS) + " (stratégie avancée)", {{"F1", 2}}, "Réalisées"),
          row(std::string(TALKS) + " (stratégie avancée)", {{"F1", 50}}, "Sensibilisées")},
         "The district held **9** fixed and **0** outreach/mobile vaccination sessions, supported by 3 educational "
         "talks." + tail},
        {"one column", {row(FIXED, {{"F1", 7}}), row(TALKS, {{"F1", 2}})},
         "The district held **7** fixed and **0** outreach/mobile vaccination sessions, supported by 2 educational "
         "talks." + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Json> entries{row(BCG, {{"F1", 10}})};
        entries.insert(entries.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(month(entries).back(), c.sentence);
    }
}

TEST_F(HalvernImmunization, TheSessionCellsHeldLeftBlankAreNamedUnderTheSessionsSentence) {
    // CSI Alpha held outreach sessions in January and February; its March
    // form exported the held outreach cell blank, which the sentence counts
    // as nothing. CS Beta left its planned fixed cell blank in March: no
    // part of what was held, named nowhere.
    const auto month_doc = [&](const std::string& code, bool march) {
        std::vector<Json> rows = {row(FIXED, {{ALPHA, 5}, {BETA, 4}}, "R\u00E9alis\u00E9es"),
                                  row(MOBILE, {{ALPHA, 4}}, "Planifi\u00E9es")};
        if (!march) {
            rows.push_back(row(MOBILE, {{ALPHA, 3}}, "R\u00E9alis\u00E9es"));
            rows.push_back(row(FIXED, {{BETA, 5}}, "Planifi\u00E9es"));
        }
        Json doc = document("District Dunor", rows, code);
        if (march)
            doc["values_blank"] = {
                {{"facility", ALPHA}, {"element", MOBILE}, {"category", "R\u00E9alis\u00E9es"}, {"value", ""}},
                {{"facility", BETA}, {"element", FIXED}, {"category", "Planifi\u00E9es"}, {"value", ""}}};
        return doc;
    };
    for (int m = 1; m <= 3; ++m) put_doc("20260" + std::to_string(m), "District_Dunor", month_doc("20260" + std::to_string(m), m == 3));
    const Json quarter = document("District Dunor",
                                  {row(BCG, {{ALPHA, 30}}), row(FIXED, {{ALPHA, 15}, {BETA, 12}}, "R\u00E9alis\u00E9es"),
                                   row(FIXED, {{BETA, 10}}, "Planifi\u00E9es"),
                                   row(MOBILE, {{ALPHA, 6}}, "R\u00E9alis\u00E9es"),
                                   row(MOBILE, {{ALPHA, 12}}, "Planifi\u00E9es")},
                                  "2026Q1");
    struct Case {
        std::string lang, sentence, note;
    };
    const std::vector<Case> cases = {
        {"en", "The district held **27** fixed and **6** outreach/mobile vaccination sessions.",
         "_Cells left blank in the forms, counted as nothing: CSI Alpha (Mar 2026: Outreach vaccination sessions "
         "[held])._"},
        {"fr", "Le district a tenu **27** s\u00E9ances de vaccination en strat\u00E9gie fixe et **6** en strat\u00E9gie "
               "avanc\u00E9e/mobile.",
         "_Cellules laiss\u00E9es vides dans les formulaires, compt\u00E9es comme nulles : CSI Alpha (mars 2026 : "
         "Nombre de s\u00E9ance de vaccination en strat\u00E9gie avanc\u00E9e [R\u00E9alis\u00E9es])._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines = build(quarter, dpop_2026(), 3, "2026Q1");
        const auto at = std::find_if(lines.begin(), lines.end(),
                                     [&](const std::string& l) { return l.starts_with(c.sentence); });
        ASSERT_NE(at, lines.end()) << ::testing::PrintToString(lines);
        ASSERT_GE(lines.end() - at, 3) << ::testing::PrintToString(lines);
        EXPECT_EQ(*(at + 1), "");
        EXPECT_EQ(*(at + 2), c.note);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, ChartsAre150DpiAtMost990WideAndAsHighAsTheirKind) {
    golden_tree();
    const Json doc = document("District Dunor", quarter_entries(), "2026Q1");
    build(doc, dpop_2026(), 3, "2026Q1", profile());
    ASSERT_EQ(last_n, 4);
    // Coverage bars 3.0 in, health areas by their count, the two line charts 2.9 in.
    const double heights[] = {3.0, charts::barh_facilities_height(3), 2.9, 2.9};
    for (int n = 1; n <= 4; ++n) {
        const auto info = corvane::office::read_image_info_file(last_dir / report::figure_file_name(n));
        EXPECT_NEAR(info.dpi_x, 150, 0.05) << n;  // 5,906 pixels a metre
        EXPECT_NEAR(info.dpi_y, 150, 0.05) << n;
        EXPECT_LE(info.width_px, 990) << n;
        // Cropped to the drawing: its kind's height less a few pixels of
        // white margin.
        EXPECT_LE(info.height_px, heights[n - 1] * 150) << n;
        EXPECT_GE(info.height_px, heights[n - 1] * 150 - 15) << n;
    }
    EXPECT_FALSE(fs::exists(last_dir / "fig05.png"));
}

TEST_F(HalvernImmunization, WordShadesTheGradedCellsAndHoldsOnePicturePerFigure) {
    golden_tree();
    const Json doc = document("District Dunor", quarter_entries(), "2026Q1");
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        const auto lines = build(doc, dpop_2026(), 3, "2026Q1", profile());
        report::Lines md = {"# QUARTERLY REPORT OF DUNOR HEALTH DISTRICT, Q1 2026", "",
                            lang == "fr" ? "## 7. SANT\u00C9 DE L'ENFANT & VACCINATION" : "## 7. CHILD HEALTH & IMMUNIZATION"};
        md.insert(md.end(), lines.begin(), lines.end());
        const std::string stem = lang == "fr" ? "District_Dunor_2026Q1_fr" : "District_Dunor_2026Q1";
        const fs::path file = written(md, "reports/" + stem + ".md");
        std::ostringstream out;
        corvane::legacy::halvern::make_docx::main(corvane::base::path_text(file), "", out,
                                                  corvane::testing::halvern::fixed_time);
        const fs::path docx = root() / "reports" / (stem + ".docx");
        corvane::testing::ooxml::Xml body(docx, "word/document.xml");
        const auto filled = [&](const char* fill) {
            return body.count(std::string("//w:tc[w:tcPr/w:shd/@w:fill='") + fill + "']");
        };
        // Health-area table: 3 coverage, 1 dropout, 1 category cell (Gamma's
        // negative dropout and Beta's, over CS Beta's Penta doses given past
        // those its card consumed, read to validate with their categories,
        // ungraded, their coverages graded); dropout table 5 rows x 3 but two
        // dashes, CS Gamma's negative rate and CS Beta's Penta rate,
        // ungraded; wastage 4 rows with 4 rates (the card that closed below
        // zero reads "To validate", ungraded).
        EXPECT_EQ(filled("C6EFCE") + filled("FFEB9C") + filled("FFC7CE"), 5 + 11 + 4) << lang;
        EXPECT_GT(filled("C6EFCE"), 0);
        EXPECT_GT(filled("FFEB9C"), 0);
        EXPECT_GT(filled("FFC7CE"), 0);
        // A figure is a picture paragraph captioned below (the crest of the
        // letterhead has no caption).
        EXPECT_EQ(body.count("//w:p[.//w:drawing][following-sibling::w:p[1]/w:pPr/w:pStyle/@w:val='Caption']"), 4)
            << lang;
        if (lang == "fr") EXPECT_NE(body.text().find("84\u00A0%"), std::string::npos);
        const fs::path keep = corvane::testing::output_dir("halvern/immunization");
        fs::copy_file(docx, keep / docx.filename(), fs::copy_options::overwrite_existing);
    }
}

TEST_F(HalvernImmunization, AnAreaAboveAHundredIsNeitherRankedGradedNorCategorisedAndOneOfANegativeDropoutIsGivenNoCategory) {
    // A month's target of 1,000 infants an area. Balla counts 1,030 Penta 3
    // doses (103%): a figure to validate. Borya records more third doses
    // than first ones (610 of 500, a -22% dropout), within what the children
    // given a first dose a month or two before explain: its dropout is to
    // validate and given no category, its coverage ranked and graded.
    // Calla and Dora are sound.
    struct Area {
        const char* name;
        double p1, p3;
    };
    const std::vector<Area> areas = {{"Balla", 1100, 1030}, {"Borya", 500, 610}, {"Calla", 800, 700}, {"Dora", 950, 900}};
    Json dpop = bands(48000, 48000, 48000);
    dpop["_health_areas"] = Json::object();
    Json prof = Json::object();
    prof["facilities"] = Json::object();
    Facilities p1, p3;
    for (const Area& a : areas) {
        dpop["_health_areas"][std::string("AS ") + a.name] = {{INFANTS, 12000}};
        const std::string f = std::string(a.name) + " IHC";
        prof["facilities"][f] = {{"health_area", a.name}};
        p1.emplace_back(f, a.p1);
        p3.emplace_back(f, a.p3);
    }
    struct Case {
        std::string lang, ranked, balla, borya, note;
    };
    const Case cases[] = {
        {"en",
         "The poorest Penta 3 performance is observed in **Borya and Calla** Health Areas (61%, 70%) \u2014 "
         "accessibility and facility functionality should be reviewed there \u2014 while Dora leads with 90%. Not "
         "ranked, as a figure to validate: Balla.",
         "| Balla | 103% (figure to validate) | {{G}}6% | To validate |",
         "| Borya | {{Y}}61% | -22% (figure to validate) | To validate |",
         "_Figure to validate: more Penta 3 doses than Penta 1 doses, a negative dropout, in the health areas Borya "
         "(-22%). Check the recording with the facilities before publication._"},
        {"fr",
         "La plus faible performance Penta 3 est observ\u00E9e dans les aires de sant\u00E9 **Borya et Calla** (61" +
             nb("_%") + ", 70" + nb("_%") +
             ") \u2014 l'accessibilit\u00E9 et la fonctionnalit\u00E9 des formations devraient y \u00EAtre revues "
             "\u2014 tandis que Dora est en t\u00EAte avec 90" +
             nb("_%") + ". Hors classement, chiffre \u00E0 valider : Balla.",
         "| Balla | 103" + nb("_%") + " (chiffre \u00E0 valider) | {{G}}6" + nb("_%") + " | \u00C0 valider |",
         "| Borya | {{Y}}61" + nb("_%") + " | -22" + nb("_%") + " (chiffre \u00E0 valider) | \u00C0 valider |",
         "_Chiffre \u00E0 valider : plus de doses de Penta 3 que de Penta 1, un abandon n\u00E9gatif, dans les aires "
         "de sant\u00E9 Borya (-22" + nb("_%") + ")."},
    };
    for (const Case& c : cases) {
        i18n::set_lang(c.lang);
        const auto lines = build(document("District Dunor", {row(PENTA1, p1), row(PENTA3, p3)}, "202603"), dpop, 1,
                                 "202603", prof, "March 2026");
        EXPECT_TRUE(has_line(lines, c.ranked)) << c.lang << ::testing::PrintToString(lines);
        EXPECT_TRUE(has_line(lines, c.balla)) << c.lang;
        EXPECT_TRUE(has_line(lines, c.borya)) << c.lang;
        EXPECT_TRUE(any_contains(lines, c.note)) << c.lang;
        // Neither is put in a category nor leads.
        EXPECT_FALSE(any_contains(lines, "| Balla | {{")) << c.lang;
        EXPECT_FALSE(any_contains(lines, "Balla leads")) << c.lang;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, AFacilitySilentMostOfThePeriodIsGradedInNeitherTheDropoutNorTheWastageTable) {
    // Balla IHC sent its doses in January alone: its rates over the quarter
    // count February and March as nothing, so they are marked, graded no
    // more, and the months are named under each table; CSI Fine sent every
    // month and keeps its grades.
    for (const char* month : {"202601", "202602", "202603"}) {
        Facilities p1 = {{"CSI Fine", 100}};
        if (std::string(month) == "202601") p1.emplace_back("Balla IHC", 50);
        put_doc(month, "District_Dunor", document("District Dunor", {row(PENTA1, p1)}, month));
    }
    const Json quarter =
        document("District Dunor",
                 {row(BCG, {{"CSI Fine", 200}, {"Balla IHC", 100}}), row(MR1, {{"CSI Fine", 190}, {"Balla IHC", 80}}),
                  row(PENTA1, {{"CSI Fine", 300}, {"Balla IHC", 50}}), row(PENTA3, {{"CSI Fine", 290}, {"Balla IHC", 50}}),
                  row(MR2, {{"CSI Fine", 180}, {"Balla IHC", 105}}),
                  row(STOCK_PENTA, {{"CSI Fine", 700}, {"Balla IHC", 112}}, CONSUMED)},
                 "2026Q1");
    const auto lines = build(quarter, bands(36000, 36000, 36000), 3, "2026Q1");
    const auto dropout = table_after(lines, "### Dropout rates per health facility");
    EXPECT_EQ(dropout, (report::Lines{
                           "_Target < 10%. Negative values indicate more follow-up than initial doses (over-reporting "
                           "or data errors)._",
                           "| Health facility | BCG \u2192 MR1 | Penta1 \u2192 Penta3 | MR1 \u2192 MR2 |",
                           "|---|---|---|---|",
                           "| CSI Fine | {{G}}5% | {{G}}3% | {{G}}5% |",
                           "| Balla IHC | 20% (figure to validate) | 0% (figure to validate) | -31% (figure to "
                           "validate) |",
                       }))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(has_line(lines, "_Months missing from the counts of the table, counted as nothing: no form received "
                                "from Balla IHC (Feb 2026, Mar 2026)._"))
        << ::testing::PrintToString(lines);
    const auto wastage = table_after(lines, "### Vaccine wastage rate per health facility");
    ASSERT_GE(wastage.size(), 5u) << ::testing::PrintToString(lines);
    EXPECT_EQ(wastage[3], "| CSI Fine | {{Y}}16% | \u2014 | \u2014 | \u2014 |");
    EXPECT_EQ(wastage[4], "| Balla IHC | 11% (figure to validate) | \u2014 | \u2014 | \u2014 |");
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "_Months missing from the counts of the table, counted as nothing: no form received from "
                         "Balla IHC (Feb 2026, Mar 2026)._"),
              2);
}

TEST_F(HalvernImmunization, TheCampaignSpikeIsReadOverTheFacilitiesThatSentEveryMonth) {
    // CSI Alpha sends BCG in every month, CS Beta in one month alone.
    struct Case {
        std::vector<double> alpha;
        int beta_month;
        double beta;
        std::string tail;
    };
    const std::vector<Case> cases = {
        // Beta's March (300) makes March the district's spike (100, 100,
        // 400); Alpha alone has none.
        {{100, 100, 100}, 2, 300, ""},
        // Beta's January (400) hides March's spike (500, 100, 300); over
        // Alpha alone March's 300 is one, and Beta is named.
        {{100, 100, 300},
         0,
         400,
         " Over the facilities that sent BCG in every month, the spike in Mar likely reflects a mass immunization "
         "campaign; routine uptake in the other months must be sustained (not counted: CS Beta (Feb 2026, Mar "
         "2026))."},
    };
    for (const Case& c : cases) {
        for (int m = 0; m < 3; ++m) {
            Facilities bcg = {{ALPHA, c.alpha[m]}};
            if (m == c.beta_month) bcg.emplace_back(BETA, c.beta);
            put_doc("20260" + std::to_string(m + 1), "District_Dunor", document("District Dunor", {row(BCG, bcg)}));
        }
        const auto lines = build(document("District Dunor", {row(BCG, {{ALPHA, 500}, {BETA, 400}})}, "2026Q1"),
                                 bands(4000, 4000, 4000), 3, "2026Q1");
        EXPECT_TRUE(has_line(lines, "Monthly administration of the tracer vaccines is shown in figure 2." + c.tail))
            << ::testing::PrintToString(lines);
    }
}

// March 2022 lacks CSI Beta's Penta 3 (it sent February), March 2026 none:
// the two coverages count totals that lack different facility-months, so
// no course is read from them; the doses are compared over the facilities
// that sent Penta 3 in every month of both (CSI Alpha, 700 → 800), CSI
// Beta named. With Beta's March 2022 sent, the course is read as it
// stands. CSI Alpha's doses to children of 12-23 months (300 in 2022, 50
// in 2026) are no part of the infants' coverage, nor of the doses set
// beside it (counted, they read 1,000 → 850, a fall).
TEST_F(HalvernImmunization, ACourseAcrossYearsOverTotalsLackingDifferentMonthsIsCountedLikeForLike) {
    const std::string toddlers = "Strat\u00E9gie fixe, 12-23 mois";
    const std::map<int, double> toddler_doses = {{2022, 300}, {2026, 50}};
    for (const bool beta_silent : {true, false}) {
        SCOPED_TRACE(beta_silent ? "March 2022 lacks Beta" : "every month sent");
        fs::remove_all(root());
        const double alpha[] = {700, 750, 800, 850, 800};
        for (int y = 2022; y <= 2026; ++y) {
            Facilities p3{{ALPHA, alpha[y - 2022]}};
            if (y == 2026 || (y == 2022 && !beta_silent)) p3.emplace_back(BETA, 100);
            else if (y > 2022) p3.emplace_back(BETA, 0);
            std::vector<Json> rows = {row(BCG, {{ALPHA, 900}}), row(PENTA3, p3)};
            if (toddler_doses.contains(y)) rows.push_back(row(PENTA3, {{ALPHA, toddler_doses.at(y)}}, toddlers));
            put_doc(std::to_string(y) + "03", "District_Dunor", document("District Dunor", rows));
            denominators(y, bands(12000, 12000, 12000));
        }
        put_doc("202202", "District_Dunor",
                document("District Dunor", {row(PENTA3, {{ALPHA, 700}, {BETA, 100}})}));
        for (const std::string lang : {"en", "fr"}) {
            SCOPED_TRACE(lang);
            i18n::set_lang(lang);
            const auto lines = build(document("District Dunor", {row(BCG, {{ALPHA, 900}}),
                                                                 row(PENTA3, {{ALPHA, 800}, {BETA, 100}}),
                                                                 row(PENTA3, {{ALPHA, 50}}, toddlers)},
                                              "202603"),
                                     bands(12000, 12000, 12000), 1, "202603", Json::object(),
                                     lang == "en" ? "March 2026" : "mars 2026");
            const std::string like =
                lang == "en" ? std::string("Over the facilities that sent Penta 3 in every month of both periods, doses rose "
                                           "by **14.3%** against Mar 2022 (700 \u2192 800); not counted: ") +
                               BETA + " (Mar 2022)."
                             : nb("Sur les formations qui ont envoyé le Penta 3 chaque mois des deux périodes, les "
                                  "doses ont augmenté de **14,3_%** par rapport à mars 2022 (700 \u2192 800) ; non "
                                  "comptées : ") +
                                   BETA + " (mars 2022).";
            EXPECT_EQ(any_contains(lines, like), beta_silent) << ::testing::PrintToString(lines);
            // The course is read as it stands where both months are sent.
            EXPECT_EQ(any_contains(lines, lang == "en" ? "), tracer coverage shows **" : "), la couverture des traceurs "),
                      !beta_silent)
                << ::testing::PrintToString(lines);
        }
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, ADoseCellAFacilityLeftBlankInAMonthItSentDecidesNoGradeNorCategory) {
    // A quarter of four areas, Penta doses in fixed strategy and outreach.
    // Belule IHC's August form exported its fixed Penta 1 cell blank (10 a
    // month otherwise): its Penta 1 counts 23 against 32 third doses.
    // Salaba IHC's August form exported its outreach Penta 3 cell blank.
    // Keldan HC recorded 0 fixed first doses in July: a figure, not a blank.
    // Ralte IHC sent every cell.
    const std::string fixed = "Strat\u00E9gie fixe, 0-11 mois", outreach = "Strat\u00E9gie avanc\u00E9e, 0-11 mois";
    struct Cells {
        Facilities p1_fixed, p1_out, p3_fixed, p3_out;
    };
    const Cells months[3] = {
        {{{"Belule IHC", 10}, {"Salaba IHC", 30}, {"Keldan HC", 0}, {"Ralte IHC", 40}},
         {{"Belule IHC", 2}, {"Salaba IHC", 10}, {"Keldan HC", 5}, {"Ralte IHC", 10}},
         {{"Belule IHC", 8}, {"Salaba IHC", 25}, {"Keldan HC", 0}, {"Ralte IHC", 38}},
         {{"Belule IHC", 2}, {"Salaba IHC", 8}, {"Keldan HC", 5}, {"Ralte IHC", 10}}},
        {{{"Salaba IHC", 30}, {"Keldan HC", 5}, {"Ralte IHC", 40}},
         {{"Belule IHC", 1}, {"Salaba IHC", 10}, {"Keldan HC", 5}, {"Ralte IHC", 10}},
         {{"Belule IHC", 9}, {"Salaba IHC", 25}, {"Keldan HC", 4}, {"Ralte IHC", 38}},
         {{"Belule IHC", 2}, {"Keldan HC", 5}, {"Ralte IHC", 10}}},
        {{{"Belule IHC", 10}, {"Salaba IHC", 30}, {"Keldan HC", 5}, {"Ralte IHC", 40}},
         {{"Belule IHC", 0}, {"Salaba IHC", 10}, {"Keldan HC", 5}, {"Ralte IHC", 10}},
         {{"Belule IHC", 10}, {"Salaba IHC", 25}, {"Keldan HC", 5}, {"Ralte IHC", 38}},
         {{"Belule IHC", 1}, {"Salaba IHC", 8}, {"Keldan HC", 4}, {"Ralte IHC", 10}}},
    };
    std::map<std::string, double> sums[4];
    for (int m = 0; m < 3; ++m) {
        const Cells& c = months[m];
        const std::string code = "20250" + std::to_string(m + 7);
        Json month_doc = document("District Dunor",
                                  {row(PENTA1, c.p1_fixed, fixed), row(PENTA1, c.p1_out, outreach),
                                   row(PENTA3, c.p3_fixed, fixed), row(PENTA3, c.p3_out, outreach)},
                                  code);
        // August's two cells, exported blank.
        if (m == 1)
            month_doc["values_blank"] = {
                {{"facility", "Belule IHC"}, {"element", PENTA1}, {"category", fixed}, {"value", ""}},
                {{"facility", "Salaba IHC"}, {"element", PENTA3}, {"category", outreach}, {"value", ""}}};
        put_doc(code, "District_Dunor", month_doc);
        const Facilities* cells[4] = {&c.p1_fixed, &c.p1_out, &c.p3_fixed, &c.p3_out};
        for (int k = 0; k < 4; ++k)
            for (const auto& [f, v] : *cells[k]) sums[k][f] += v;
    }
    const auto quarter_row = [&](const char* element, const std::map<std::string, double>& of,
                                 const std::string& category) {
        return row(element, Facilities(of.begin(), of.end()), category);
    };
    const Json quarter = document("District Dunor",
                                  {quarter_row(PENTA1, sums[0], fixed), quarter_row(PENTA1, sums[1], outreach),
                                   quarter_row(PENTA3, sums[2], fixed), quarter_row(PENTA3, sums[3], outreach)},
                                  "2025Q3");
    Json dpop = bands(4000, 4000, 4000);
    dpop["_health_areas"] = {{"AS Belule", {{INFANTS, 400}}},
                             {"AS Nalinlin", {{INFANTS, 800}}},
                             {"AS Keldan", {{INFANTS, 120}}},
                             {"AS Ralte", {{INFANTS, 600}}}};
    Json prof = Json::object();
    prof["facilities"] = {{"Belule IHC", {{"health_area", "Belule"}}},
                          {"Salaba IHC", {{"health_area", "Nalinlin"}}},
                          {"Keldan HC", {{"health_area", "Keldan"}}},
                          {"Ralte IHC", {{"health_area", "Ralte"}}}};
    const auto lines = build(quarter, dpop, 3, "2025Q3", prof, "Q3 2025");
    // The dropout table: Belule's and Salaba's Penta rates count a blank
    // cell as nothing, so they are marked and not graded; Keldan's 0 is a
    // figure.
    const auto dropout = table_after(lines, "### Dropout rates per health facility");
    EXPECT_TRUE(std::find(dropout.begin(), dropout.end(), "| Belule IHC | \u2014 | -39% (figure to validate) | \u2014 |") !=
                dropout.end())
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(std::find(dropout.begin(), dropout.end(), "| Salaba IHC | \u2014 | 24% (figure to validate) | \u2014 |") !=
                dropout.end())
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(std::find(dropout.begin(), dropout.end(), "| Keldan HC | \u2014 | {{G}}8% | \u2014 |") != dropout.end())
        << ::testing::PrintToString(lines);
    const std::string cells = "Belule IHC (Aug 2025: Penta 1 [fixed strategy, 0-11 months]), Salaba IHC (Aug 2025: "
                              "Penta 3 [outreach strategy, 0-11 months])";
    EXPECT_TRUE(has_line(lines, "_Cells left blank in the forms, counted as nothing: " + cells + "._"))
        << ::testing::PrintToString(lines);
    // No judgement of Belule's negative rate, drawn from the blank cell.
    EXPECT_FALSE(any_contains(lines, "Belule IHC shows a negative dropout rate"));
    // The areas: Nalinlin's coverage and dropout count its blank Penta 3
    // cell and are to validate, neither ranked nor given a category
    // (Nalinlin would have stood in category D); Belule's blank Penta 1
    // cell enters its dropout alone, so its coverage is graded and ranked
    // and no category is drawn. The cells are named.
    EXPECT_TRUE(has_line(lines, "| Belule | {{R}}32% | -39% (figure to validate) | To validate |"))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(has_line(lines, "| Nalinlin | 46% (figure to validate) | 24% (figure to validate) | To validate |"))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(has_line(lines, "| Keldan | {{Y}}77% | {{G}}8% | {{Y}}C \u2014 Access problem |"))
        << ::testing::PrintToString(lines);
    EXPECT_FALSE(any_contains(lines, "category D (low coverage AND high dropout)"));
    EXPECT_TRUE(has_line(lines, "The poorest Penta 3 performance is observed in **Belule and Keldan** Health Areas "
                                "(32%, 77%) \u2014 accessibility and facility functionality should be reviewed there "
                                "\u2014 while Ralte leads with 96%. Not ranked, as a figure to validate: Nalinlin."))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(has_line(lines, "_Figure to validate: the health areas whose facilities left a cell of their Penta "
                                "doses blank in a month they sent, counted as nothing, neither ranked nor given a "
                                "category: Nalinlin (Salaba IHC (Aug 2025: Penta 3 [outreach strategy, 0-11 months])). "
                                "Check the recording with the facilities before publication._"))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(has_line(lines, "_Figure to validate: the dropout of the health areas whose facilities left a cell of "
                                "their Penta 1 doses blank in a month they sent, counted as nothing, given no category: "
                                "Belule (Belule IHC (Aug 2025: Penta 1 [fixed strategy, 0-11 months])). Check the "
                                "recording with the facilities before publication._"))
        << ::testing::PrintToString(lines);
    // The district's coverages count both cells as nothing: named under
    // the chart.
    EXPECT_TRUE(has_line(lines, "_Cells left blank in the forms, counted as nothing: " + cells + "._"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "_Cells left blank in the forms, counted as nothing: " + cells + "._"),
              2);
}

TEST_F(HalvernImmunization, ABlankCellOnADosesOtherLineIsNoBlankCellOfTheDose) {
    // The Penta doses of vulnerable populations and the catch-up doses are
    // lines of their own, which no Penta figure counts. CS Beta left its
    // January cell of each blank (it recorded both in December); CS Gamma
    // left its fixed Penta 1 cell of the counted line blank. Only Gamma's
    // dropout counts a blank cell as nothing: Beta's is graded and ranked,
    // and neither note names Beta.
    const std::string fixed = "Strat\u00E9gie fixe, 0-11 mois", toddlers = "Strat\u00E9gie fixe, 12-23 mois";
    const std::string vulnerable =
        "RMA2026_7.1_6.Nombre d'enfants ayant re\u00E7u le vaccin (Penta 1) - populations vuln\u00E9rables";
    const std::string catch_up = "RMA2026_7.1_8.Nombre d'enfants rattrap\u00E9s (Penta 3) (12-23 mois)";
    put_doc("202512", "District_Dunor",
            document("District Dunor",
                     {row(PENTA1, {{ALPHA, 100}, {BETA, 60}, {GAMMA, 40}}, fixed),
                      row(PENTA3, {{ALPHA, 95}, {BETA, 55}, {GAMMA, 36}}, fixed),
                      row(vulnerable.c_str(), {{BETA, 3}}, fixed), row(catch_up.c_str(), {{BETA, 2}}, toddlers)},
                     "202512"));
    Json doc = document("District Dunor",
                        {row(PENTA1, {{ALPHA, 100}, {BETA, 60}}, fixed),
                         row(PENTA3, {{ALPHA, 95}, {BETA, 50}, {GAMMA, 30}}, fixed)},
                        "202601");
    doc["values_blank"] = {{{"facility", BETA}, {"element", vulnerable}, {"category", fixed}, {"value", ""}},
                           {{"facility", BETA}, {"element", catch_up}, {"category", toddlers}, {"value", ""}},
                           {{"facility", GAMMA}, {"element", PENTA1}, {"category", fixed}, {"value", ""}}};
    put_doc("202601", "District_Dunor", doc);
    struct Case {
        std::string lang, beta_row, note;
    };
    const std::vector<Case> cases = {
        {"en", "| CS Beta | \u2014 | {{Y}}17% | \u2014 |",
         "_Cells left blank in the forms, counted as nothing: CS Gamma (Jan 2026: Penta 1 [fixed strategy, 0-11 "
         "months])._"},
        {"fr", "| CS Beta | \u2014 | {{Y}}17\u00A0% | \u2014 |",
         "_Cellules laiss\u00E9es vides dans les formulaires, compt\u00E9es comme nulles : CS Gamma (janvier 2026 : "
         "Penta 1 [Strat\u00E9gie fixe, 0-11 mois])._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines = build(doc, bands(12000, 12000, 12000), 1, "202601", profile(),
                                 c.lang == "fr" ? "janvier 2026" : "January 2026");
        const auto dropout = table_after(lines, c.lang == "fr" ? "### Taux d'abandon par formation sanitaire"
                                                               : "### Dropout rates per health facility");
        EXPECT_TRUE(std::find(dropout.begin(), dropout.end(), c.beta_row) != dropout.end())
            << ::testing::PrintToString(lines);
        EXPECT_TRUE(has_line(lines, c.note)) << ::testing::PrintToString(lines);
        EXPECT_FALSE(any_contains(lines, "CS Beta (Jan 2026") || any_contains(lines, "CS Beta (janvier 2026"))
            << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, ASameVisitGapOverADoseCellLeftBlankIsMarkedAndReadAsNothing) {
    // Selonro IHC records PCV-13-1 in outreach (December), but its January
    // form exported that cell blank beside 7 outreach Penta 1 doses: the gap
    // counts it as nothing, so it is marked, the cell named, and no reading
    // follows it. With the cell sent, the gap stands and is read.
    const std::string fixed = "Strat\u00E9gie fixe, 0-11 mois", outreach = "Strat\u00E9gie avanc\u00E9e, 0-11 mois";
    struct Case {
        const char* lang;
        bool sent;
        std::string sentence;
    };
    const std::vector<Case> cases = {
        {"fr", false,
         "Les vaccins administr\u00E9s \u00E0 la m\u00EAme visite diff\u00E8rent (Penta 1 864 vs PCV13-1 789, un "
         "\u00E9cart de 9\u00A0%) (chiffre \u00E0 valider) ; cellules laiss\u00E9es vides, compt\u00E9es comme nulles "
         ": Selonro IHC (janvier 2026 : PCV13-1 [Strat\u00E9gie avanc\u00E9e, 0-11 mois])."},
        {"en", false,
         "Vaccines administered at the same visit differ (Penta 1 864 vs PCV13-1 789, a 9% gap) (figure to "
         "validate); cells left blank, counted as nothing: Selonro IHC (Jan 2026: PCV13-1 [outreach strategy, 0-11 "
         "months])."},
        {"en", true,
         "Vaccines administered at the same visit show discrepancies (Penta 1 864 vs PCV13-1 796, a 8% gap), "
         "indicating synchronization challenges \u2014 supply shortages or missed opportunities during the same "
         "session should be investigated."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + (c.sent ? " sent" : " blank"));
        i18n::set_lang(c.lang);
        put_doc("202512", "District_Dunor",
                document("District Dunor", {row(PCV1, {{"Selonro IHC", 6}}, outreach)}, "202512"));
        Facilities pcv_out = {{ALPHA, 132}};
        if (c.sent) pcv_out.emplace_back("Selonro IHC", 7);
        const std::vector<Json> entries = {
            row(OPV1, {{ALPHA, 599}, {"Selonro IHC", 57}}, fixed), row(OPV1, {{ALPHA, 200}, {"Selonro IHC", 7}}, outreach),
            row(PENTA1, {{ALPHA, 600}, {"Selonro IHC", 57}}, fixed),
            row(PENTA1, {{ALPHA, 200}, {"Selonro IHC", 7}}, outreach),
            row(PCV1, {{ALPHA, 600}, {"Selonro IHC", 57}}, fixed), row(PCV1, pcv_out, outreach)};
        Json doc = document("District Dunor", entries, "202601");
        if (!c.sent)
            doc["values_blank"] = {
                {{"facility", "Selonro IHC"}, {"element", PCV1}, {"category", outreach}, {"value", ""}}};
        put_doc("202601", "District_Dunor", doc);
        const auto lines = build(doc, bands(12000, 12000, 12000), 1, "202601", Json::object(),
                                 c.lang == std::string("fr") ? "janvier 2026" : "January 2026");
        EXPECT_TRUE(has_line(lines, c.sentence)) << ::testing::PrintToString(lines);
    }
}

TEST_F(HalvernImmunization, ANegativeDropoutThatWholePercentsWouldRoundToZeroKeepsItsSign) {
    // Borya counts 299 Penta 3 doses against 298 Penta 1 (-0.34%): its
    // area's and its facility's dropout are negative, printed with the
    // decimal that shows the sign in the cell and in the note alike.
    Json dpop = bands(48000, 48000, 48000);
    dpop["_health_areas"] = Json::object();
    Json prof = Json::object();
    prof["facilities"] = Json::object();
    Facilities p1, p3;
    const std::vector<std::tuple<std::string, double, double>> areas = {
        {"Borya", 298, 299}, {"Calla", 800, 700}, {"Dora", 950, 900}};
    for (const auto& [name, first, third] : areas) {
        dpop["_health_areas"]["AS " + name] = {{INFANTS, 12000}};
        prof["facilities"][name + " IHC"] = {{"health_area", name}};
        p1.emplace_back(name + " IHC", first);
        p3.emplace_back(name + " IHC", third);
    }
    struct Case {
        std::string lang, area_row, area_note, facility_row, facility_note;
    };
    const Case cases[] = {
        // A dropout a little below zero is timing: the coverage stands,
        // graded, and the dropout alone is to validate.
        {"en", "| Borya | {{R}}30% | -0.3% (figure to validate) | To validate |",
         "a negative dropout, in the health areas Borya (-0.3%)",
         "| Borya IHC | \u2014 | -0.3% (figure to validate) | \u2014 |",
         "a negative dropout, in the health facilities Borya IHC (-0.3%)"},
        {"fr",
         "| Borya | {{R}}30" + nb("_%") + " | -0,3" + nb("_%") +
             " (chiffre \u00E0 valider) | \u00C0 valider |",
         "un abandon n\u00E9gatif, dans les aires de sant\u00E9 Borya (-0,3" + nb("_%") + ")",
         "| Borya IHC | \u2014 | -0,3" + nb("_%") + " (chiffre \u00E0 valider) | \u2014 |",
         "un abandon n\u00E9gatif, dans les formations sanitaires Borya IHC (-0,3" + nb("_%") + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines = build(document("District Dunor", {row(PENTA1, p1), row(PENTA3, p3)}, "202603"), dpop, 1,
                                 "202603", prof, "March 2026");
        EXPECT_TRUE(has_line(lines, c.area_row)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(any_contains(lines, c.area_note)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(has_line(lines, c.facility_row)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(any_contains(lines, c.facility_note)) << ::testing::PrintToString(lines);
        EXPECT_FALSE(any_contains(lines, "(0%)") || any_contains(lines, "(0" + nb("_%") + ")") ||
                     any_contains(lines, "-0%") || any_contains(lines, "-0" + nb("_%")))
            << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, AFacilityDropoutBelowZeroMakesTheDistrictRateOfItsPairToValidateAndLeavesTheDosesBare) {
    // F2 gives more later doses than first ones on one pair: its rate is to
    // validate, and so is the district's rate of that pair, read against no
    // target; the doses stand, so no coverage is to validate. With F2 below
    // its first doses, the district's rate is read as before.
    struct Case {
        std::string pair;
        const char *first, *later;
        double f2_first, f2_later;
        std::string rate, penta3;
    };
    const Case cases[] = {
        {"BCG", BCG, MR1, 50, 60, "BCG \u2192 MR1 16.7%", ""},
        {"MR1", MR1, MR2, 20, 30, "MR1 \u2192 MR2 20.8%", ""},
        {"Penta", PENTA1, PENTA3, 20, 25, "Penta1 \u2192 Penta3 25.0%", "for **Penta 3 is 9%**, far less"},
        {"none", PENTA1, PENTA3, 20, 15, "Penta1 \u2192 Penta3 33.3%", "for **Penta 3 is 8%**, far less"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        const bool negative = c.f2_later > c.f2_first;
        std::vector<Json> rows = {row(c.first, {{"F1", 100}, {"F2", c.f2_first}}),
                                  row(c.later, {{"F1", 65}, {"F2", c.f2_later}})};
        // The table lists the facilities that record first doses.
        if (c.first == MR1) rows.push_back(row(BCG, {{"F1", 100}, {"F2", 100}}));
        const auto lines = month(rows);
        EXPECT_EQ(any_contains(lines, c.rate + " (figure to validate)"), negative) << ::testing::PrintToString(lines);
        EXPECT_EQ(any_contains(lines, c.rate + "."), !negative) << ::testing::PrintToString(lines);
        EXPECT_EQ(any_contains(lines, c.rate + " remains above") || any_contains(lines, "These remain well above"),
                  !negative)
            << ::testing::PrintToString(lines);
        // The facility's own rate is marked and named under the table.
        EXPECT_EQ(any_contains(lines, "a negative dropout, in the health facilities F2"), negative)
            << ::testing::PrintToString(lines);
        EXPECT_FALSE(any_contains(lines, "is read against no target")) << ::testing::PrintToString(lines);
        EXPECT_FALSE(any_contains(lines, "target population, March 2026 \u2014 figure to validate"))
            << ::testing::PrintToString(lines);
        if (!c.penta3.empty()) EXPECT_TRUE(any_contains(lines, c.penta3)) << ::testing::PrintToString(lines);
    }
}

TEST_F(HalvernImmunization, ADistrictDropoutBelowZeroThatOneDecimalWouldRoundToZeroKeepsItsSign) {
    // 2,500 Penta 1 against 2,501 Penta 3 (-0.04%): the district's rate is
    // no "0.0%", read as no dropout, but keeps its sign at the decimal that
    // shows it, in the rates' sentence and the negative one alike; the
    // facilities' cell keeps it too. Tables of cases: a rate that rounds to
    // a sign at one decimal keeps its one decimal.
    struct Case {
        double third;
        std::string lang, rates, negative, cell;
    };
    const Case cases[] = {
        {2501, "en", "District-wide dropout rates stand at Penta1 \u2192 Penta3 -0.04% (figure to validate).",
         "A negative dropout (Penta1 \u2192 Penta3 -0.04%) counts more later doses than first ones",
         "| F1 | \u2014 | -0.04% (figure to validate) | \u2014 |"},
        {2501, "fr", "Les taux d'abandon \u00E0 l'\u00E9chelle du district sont de Penta1 \u2192 Penta3 -0,04" + nb("_%") + " (chiffre \u00E0 valider).",
         "Un taux d'abandon n\u00E9gatif (Penta1 \u2192 Penta3 -0,04" + nb("_%") + ") compte plus de doses suivantes",
         "| F1 | \u2014 | -0,04" + nb("_%") + " (chiffre \u00E0 valider) | \u2014 |"},
        {2510, "en", "District-wide dropout rates stand at Penta1 \u2192 Penta3 -0.4% (figure to validate).",
         "A negative dropout (Penta1 \u2192 Penta3 -0.4%) counts more later doses than first ones",
         "| F1 | \u2014 | -0.4% (figure to validate) | \u2014 |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + " " + std::to_string(c.third));
        i18n::set_lang(c.lang);
        const auto lines = month({row(PENTA1, {{"F1", 2500}}), row(PENTA3, {{"F1", c.third}})});
        EXPECT_TRUE(any_contains(lines, c.rates)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(any_contains(lines, c.negative)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(has_line(lines, c.cell)) << ::testing::PrintToString(lines);
        EXPECT_FALSE(any_contains(lines, "0.0%") || any_contains(lines, "0,0" + nb("_%")))
            << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, AFacilityTheDropoutTableMarksForMostMonthsNotSentIsNamedBesideTheRankingAndInTheNote) {
    // CS Few sent Penta in January alone, 9 first doses: too few to rank,
    // yet the table lists it (with its BCG) and marks its rates for the
    // months it did not send; the sentence and the note name it too.
    const auto month_doc = [&](const std::string& code, const Facilities& bcg, const Facilities& p1,
                               const Facilities& p3) {
        put_doc(code, "District_Dunor",
                document("District Dunor", {row(BCG, bcg), row(PENTA1, p1), row(PENTA3, p3)}, code));
    };
    month_doc("202601", {{"CSI Worst", 100}, {"CSI Fine", 100}, {"CS Few", 9}},
              {{"CSI Worst", 100}, {"CSI Fine", 100}, {"CS Few", 9}}, {{"CSI Worst", 40}, {"CSI Fine", 97}, {"CS Few", 8}});
    for (const std::string code : {"202602", "202603"})
        month_doc(code, {{"CSI Worst", 100}, {"CSI Fine", 100}}, {{"CSI Worst", 100}, {"CSI Fine", 100}},
                  {{"CSI Worst", 40}, {"CSI Fine", 97}});
    const Json quarter =
        document("District Dunor",
                 {row(BCG, {{"CSI Worst", 300}, {"CSI Fine", 300}, {"CS Few", 9}}),
                  row(PENTA1, {{"CSI Worst", 300}, {"CSI Fine", 300}, {"CS Few", 9}}),
                  row(PENTA3, {{"CSI Worst", 120}, {"CSI Fine", 291}, {"CS Few", 8}})},
                 "2026Q1");
    struct Case {
        std::string lang, row, ranking, note;
    };
    const Case cases[] = {
        {"en", "| CS Few | 100% (figure to validate) | 11% (figure to validate) | \u2014 |",
         "Not ranked, as a figure to validate: CS Few.",
         "_Figure to validate: facilities that sent no Penta figure for most of the period, not ranked: CS Few ("},
        {"fr",
         "| CS Few | 100" + nb("_%") + " (chiffre \u00E0 valider) | 11" + nb("_%") + " (chiffre \u00E0 valider) | \u2014 |",
         "Hors classement, chiffre \u00E0 valider : CS Few.",
         "_Chiffre \u00E0 valider : formations qui n'ont envoy\u00E9 aucun chiffre de Penta pour la plus grande partie "
         "de la p\u00E9riode, non class\u00E9es : CS Few ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines = build(quarter, bands(36000, 36000, 36000), 3, "2026Q1", Json::object(), "Q1 2026");
        EXPECT_TRUE(has_line(lines, c.row)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(any_contains(lines, c.ranking)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(any_contains(lines, c.note)) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, ThirdDosesPastWhatTheFirstOnesExplainMarkEveryPenta3FigureAndNoOther) {
    // Pelka IHC records 202 Penta 3 doses against 60 Penta 1: more than
    // the children given a first dose can explain, so every figure counted
    // from its Penta 3 is to validate (the coverage, its reading against
    // the target, the district dropout) and the note names it; BCG stands.
    // At twice its first doses, or below 10 first doses, a third-dose count
    // above the first is timing, and nothing is marked.
    Json prof = Json::object();
    prof["facilities"] = Json::object();
    struct Case {
        std::string lang;
        double first, third;  // at Pelka IHC
        std::string opening, note;
        bool marked;
    };
    const Case cases[] = {
        {"en", 60, 202, "The vaccination coverage of the district for **Penta 3 is 47%** (figure to validate).",
         "_Figure to validate: more Penta 3 doses than the Penta 1 doses they follow can explain (more than twice as "
         "many), which every Penta 3 figure counts: Pelka IHC (202 of 60).",
         true},
        {"fr", 60, 202,
         "La couverture vaccinale du district pour le **Penta 3 est de " + nb("47_%") + "** (chiffre \u00E0 valider).",
         "_Chiffre \u00E0 valider : plus de doses de Penta 3 que n'en expliquent les doses de Penta 1 qu'elles "
         "suivent (plus du double), que compte chaque chiffre du Penta 3 : Pelka IHC (202 sur 60).",
         true},
        {"en", 60, 120,
         "The vaccination coverage of the district for **Penta 3 is 39%**, far less than the country target of at "
         "least 90%.",
         "", false},
        {"en", 9, 110,
         "The vaccination coverage of the district for **Penta 3 is 38%**, far less than the country target of at "
         "least 90%.",
         "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + " " + std::to_string(c.third));
        i18n::set_lang(c.lang);
        const Json doc = document("District Dunor",
                                  {row(BCG, {{ALPHA, 500}}), row(PENTA1, {{ALPHA, 300}, {"Pelka IHC", c.first}}),
                                   row(PENTA3, {{ALPHA, 270}, {"Pelka IHC", c.third}})},
                                  "202603");
        const auto lines = build(doc, bands(12000, 12000, 12000), 1, "202603", prof, "P");
        EXPECT_TRUE(any_contains(lines, c.opening)) << ::testing::PrintToString(lines);
        if (c.marked) {
            EXPECT_TRUE(any_contains(lines, c.note)) << ::testing::PrintToString(lines);
            // The chart marks Penta 3 alone; BCG is read as it stands.
            EXPECT_TRUE(any_contains(lines, c.lang == "en" ? "target population, P \u2014 figure to validate: Penta 3]"
                                                           : "population cible, P \u2014 chiffre \u00E0 valider : Penta 3]"))
                << ::testing::PrintToString(lines);
            EXPECT_TRUE(any_contains(lines, c.lang == "en" ? "Penta1 \u2192 Penta3 -31.1% (figure to validate)"
                                                           : "Penta1 \u2192 Penta3 -31,1" + nb("_%") +
                                                                 " (chiffre \u00E0 valider)"))
                << ::testing::PrintToString(lines);
            EXPECT_FALSE(any_contains(lines, c.lang == "en" ? "target of at least 90%" : "cible nationale"));
        } else {
            EXPECT_FALSE(any_contains(lines, "which every Penta 3 figure counts")) << ::testing::PrintToString(lines);
            EXPECT_FALSE(any_contains(lines, "figure to validate: Penta 3")) << ::testing::PrintToString(lines);
        }
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, ADistrictFigureCountingABlankDoseCellIsMarkedAndJudgedAgainstNoTarget) {
    // February: Belule IHC's outreach Penta 1 cell came blank (it recorded
    // 6 in January), so the district's 100 first doses count it as
    // nothing. Its Penta 1 coverage and its dropout (17.0%) are to
    // validate: no target reading, the cell named; the Penta 3 coverage,
    // which counts none of Belule's blank cells, is read as it stands.
    const std::string fixed = "Strat\u00E9gie fixe, 0-11 mois", outreach = "Strat\u00E9gie avanc\u00E9e, 0-11 mois";
    put_doc("202601", "District_Dunor",
            document("District Dunor",
                     {row(PENTA1, {{"Belule IHC", 35}, {"Salaba IHC", 45}}, fixed),
                      row(PENTA1, {{"Belule IHC", 6}, {"Salaba IHC", 9}}, outreach),
                      row(PENTA3, {{"Belule IHC", 30}, {"Salaba IHC", 40}}, fixed)},
                     "202601"));
    const std::vector<Json> rows = {row(PENTA1, {{"Belule IHC", 40}, {"Salaba IHC", 50}}, fixed),
                                    row(PENTA1, {{"Salaba IHC", 10}}, outreach),
                                    row(PENTA3, {{"Belule IHC", 35}, {"Salaba IHC", 40}}, fixed),
                                    row(PENTA3, {{"Salaba IHC", 8}}, outreach)};
    Json feb = document("District Dunor", rows, "202602");
    feb["values_blank"] = {
        {{"facility", "Belule IHC"}, {"element", PENTA1}, {"category", outreach}, {"value", ""}}};
    put_doc("202602", "District_Dunor", feb);
    struct Case {
        std::string lang, rates, coverage, penta3, judged, cells;
    };
    const Case cases[] = {
        {"en", "District-wide dropout rates stand at Penta1 \u2192 Penta3 17.0% (figure to validate).",
         "Coverage of Penta 1 (figure to validate) is read against no target.",
         "The vaccination coverage of the district for **Penta 3 is 83%**, below the 90% target.",
         "remains above the <10% target",
         "_Cells left blank in the forms, counted as nothing: Belule IHC (Feb 2026: Penta 1 [outreach strategy, "
         "0-11 months])._"},
        {"fr", nb("Les taux d'abandon à l'échelle du district sont de Penta1 \u2192 Penta3 17,0_% (chiffre à valider)."),
         "La couverture de Penta 1 (chiffre à valider) n'est lue par rapport à aucune cible.",
         nb("La couverture vaccinale du district pour le **Penta 3 est de 83_%**, en deçà de la cible de 90 %."),
         "reste au-dessus de la cible",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : Belule IHC (février 2026 : Penta 1 "
         "[Stratégie avancée, 0-11 mois])._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines = build(feb, bands(1200, 1200, 1200), 1, "202602", Json::object(),
                                 c.lang == "en" ? "February 2026" : "février 2026");
        EXPECT_TRUE(any_contains(lines, c.rates)) << ::testing::PrintToString(lines);
        EXPECT_FALSE(any_contains(lines, c.judged)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(any_contains(lines, c.coverage)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(any_contains(lines, c.penta3)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(any_contains(lines, c.lang == "en" ? " \u2014 figure to validate: Penta 1](" : " \u2014 chiffre à valider : Penta 1]("))
            << "the chart's caption marks the coverage" << ::testing::PrintToString(lines);
        EXPECT_TRUE(has_line(lines, c.cells)) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, AnAreaCreditedWithAFacilitysPairBelowZeroHasItsDropoutMarkedAndNoCategory) {
    // AS Keldan holds Keldan HC (50 first doses, 45 third) and Vermi HC (10
    // first, 14 third: a rate below zero, marked in the dropout table). The
    // area's own dropout (59 of 60 → 1.7%) counts Vermi's pair: it is to
    // validate and the area is given no category; its coverage stands and
    // is ranked, as the district's does. AS Ralte is read as it stands.
    const std::string fixed = "Strat\u00E9gie fixe, 0-11 mois";
    Json dpop = bands(1200, 1200, 1200);
    dpop["_health_areas"] = {{"AS Keldan", {{INFANTS, 1200}}}, {"AS Ralte", {{INFANTS, 1200}}}};
    Json prof = Json::object();
    prof["facilities"] = {{"Keldan HC", {{"health_area", "Keldan"}}},
                          {"Vermi HC", {{"health_area", "Keldan"}}},
                          {"Ralte IHC", {{"health_area", "Ralte"}}}};
    const Json doc = document("District Dunor",
                              {row(PENTA1, {{"Keldan HC", 50}, {"Vermi HC", 10}, {"Ralte IHC", 90}}, fixed),
                               row(PENTA3, {{"Keldan HC", 45}, {"Vermi HC", 14}, {"Ralte IHC", 60}}, fixed)},
                              "202602");
    put_doc("202602", "District_Dunor", doc);
    struct Case {
        std::string lang, keldan, ralte, note, left_out;
    };
    const Case cases[] = {
        {"en", "| Keldan | {{Y}}59% | 2% (figure to validate) | To validate |",
         "| Ralte | {{Y}}60% | {{R}}33% | {{R}}D \u2014 Access + usage \u2014 PRIORITY |",
         "_Figure to validate: the dropout of the health areas credited with the doses of a facility that gave more "
         "Penta 3 doses than Penta 1 doses, a negative dropout, given no category: Keldan (Vermi HC). Check the "
         "recording with the facilities before publication._",
         "Given no category, as a figure to validate: Keldan."},
        {"fr", nb("| Keldan | {{Y}}59_% | 2_% (chiffre à valider) | À valider |"),
         nb("| Ralte | {{Y}}60_% | {{R}}33_% | {{R}}D \u2014 Accès + utilisation \u2014 PRIORITÉ |"),
         "_Chiffre à valider : l'abandon des aires de santé créditées des doses d'une formation qui a donné plus de "
         "doses de Penta 3 que de Penta 1, un abandon négatif, sans catégorie : Keldan (Vermi HC).",
         "Sans catégorie, chiffre à valider : Keldan."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines = build(doc, dpop, 1, "202602", prof, c.lang == "en" ? "February 2026" : "février 2026");
        EXPECT_TRUE(has_line(lines, c.keldan)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(has_line(lines, c.ralte)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(any_contains(lines, c.note)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(any_contains(lines, c.left_out)) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, ThePriorityActionsDrawNothingFromAPentaFigureMarkedForACellLeftBlank) {
    // Belule IHC and Ralte IHC in February: 40 Penta 1 doses each, 30 and 20
    // Penta 3 ones to infants (a coverage of 50% of 100 infants), 5 more to
    // Belule's older children (a dropout of 31.2% over every band).
    // A Penta 3 cell left blank marks the coverage and the dropout in
    // section 7, a Penta 1 cell the dropout alone: the actions read neither.
    // A cell of the 12-23 months, which the coverage does not count, marks
    // the dropout alone and is not named beside the coverage.
    const std::string infant = "Strat\u00E9gie fixe, 0-11 mois", toddler = "Strat\u00E9gie fixe, 12-23 mois";
    const std::string coverage_en = "Bring Penta 3 coverage (50%) to the \u226590% target",
                      coverage_fr = "Porter la couverture Penta 3 (50\u00A0%)",
                      dropout_en = "Reduce the Penta1\u2192Penta3 dropout (31%)",
                      dropout_fr = "R\u00E9duire l'abandon Penta1\u2192Penta3 (31\u00A0%)";
    struct Case {
        std::string what, lang;
        const char* blank;  // the line of Ralte's cell left blank, or none
        bool coverage, dropout;
        bool older = false;  // the cell is of the 12-23 months
    };
    const Case cases[] = {
        {"every cell sent", "en", nullptr, true, true},
        {"every cell sent", "fr", nullptr, true, true},
        {"Ralte's Penta 3 cell blank", "en", PENTA3, false, false},
        {"Ralte's Penta 3 cell blank", "fr", PENTA3, false, false},
        {"Ralte's Penta 1 cell blank", "en", PENTA1, true, false},
        {"Ralte's Penta 1 cell blank", "fr", PENTA1, true, false},
        {"Ralte's Penta 3 cell of 12-23 months blank", "en", PENTA3, true, false, true},
        {"Ralte's Penta 3 cell of 12-23 months blank", "fr", PENTA3, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + ", " + c.lang);
        i18n::set_lang(c.lang);
        fs::remove_all(root());
        put_doc("202601", "District_Dunor",
                document("District Dunor",
                         {row(PENTA1, {{"Belule IHC", 40}, {"Ralte IHC", 40}}, infant),
                          row(PENTA3, {{"Belule IHC", 30}, {"Ralte IHC", 20}}, infant),
                          row(PENTA3, {{"Belule IHC", 5}, {"Ralte IHC", 3}}, toddler)},
                         "202601"));
        const bool p1_blank = c.blank == PENTA1, p3_blank = c.blank == PENTA3 && !c.older;
        // The blank cell's doses go to Belule, so the sums stand as above.
        Json feb = document(
            "District Dunor",
            {row(PENTA1, p1_blank ? Facilities{{"Belule IHC", 80}} : Facilities{{"Belule IHC", 40}, {"Ralte IHC", 40}},
                 infant),
             row(PENTA3, p3_blank ? Facilities{{"Belule IHC", 50}} : Facilities{{"Belule IHC", 30}, {"Ralte IHC", 20}},
                 infant),
             row(PENTA3, c.older ? Facilities{{"Belule IHC", 5}} : Facilities{{"Belule IHC", 5}, {"Ralte IHC", 0}},
                 toddler)},
            "202602");
        if (c.blank != nullptr)
            feb["values_blank"] = {
                {{"facility", "Ralte IHC"}, {"element", c.blank}, {"category", c.older ? toddler : infant}, {"value", ""}}};
        put_doc("202602", "District_Dunor", feb);
        report::Trend trend("District_Dunor", "202602");
        const Json dpop = bands(1200, 1200, 1200);
        const auto recs = report::recommendations(feb, dpop, 1, {"Belule IHC", "Ralte IHC"}, Json::object(), &trend);
        const bool fr = c.lang == "fr";
        EXPECT_EQ(any_contains(recs, fr ? coverage_fr : coverage_en), c.coverage) << ::testing::PrintToString(recs);
        EXPECT_EQ(any_contains(recs, fr ? dropout_fr : dropout_en), c.dropout) << ::testing::PrintToString(recs);
        // The cells the coverage counts are all sent: none is named beside it.
        EXPECT_FALSE(any_contains(recs, fr ? "laissées vides" : "left blank")) << ::testing::PrintToString(recs);
        // Section 7 marks the same figures.
        const auto lines = build(feb, dpop, 1, "202602", Json::object(), fr ? "février 2026" : "February 2026");
        EXPECT_EQ(any_contains(lines, fr ? "Penta1 \u2192 Penta3 31,2\u00A0% (chiffre \u00E0 valider)"
                                         : "Penta1 \u2192 Penta3 31.2% (figure to validate)"),
                  !c.dropout)
            << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernImmunization, TheMr2FigureIsToValidateOnTheGroundsItsDropoutIsMarkedOn) {
    // Belule IHC and Ralte IHC, 40 BCG and 40 MR1 doses each in February.
    // The one MR2 figure the report prints is the MR1 → MR2 rate: the
    // weekly measles reading asks whether it is to validate, and gets the
    // answer the dropout paragraph marks it by.
    const std::string fixed = "Strat\u00E9gie fixe, 12-23 mois", infant = "Strat\u00E9gie fixe, 0-11 mois";
    struct Case {
        std::string what;
        double ralte_mr2;
        bool blank;
        bool to_validate;
        std::string rate;
    };
    const Case cases[] = {
        {"every cell sent", 30, false, false, "MR1 \u2192 MR2 25.0%."},
        {"Belule's MR2 cell blank", 30, true, true, "MR1 \u2192 MR2 62.5% (figure to validate)."},
        {"Ralte's MR2 past its MR1", 45, false, true, "MR1 \u2192 MR2 25.0% (figure to validate)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root());
        put_doc("202601", "District_Dunor",
                document("District Dunor",
                         {row(BCG, {{"Belule IHC", 40}, {"Ralte IHC", 40}}, infant),
                          row(MR1, {{"Belule IHC", 40}, {"Ralte IHC", 40}}, infant),
                          row(MR2, {{"Belule IHC", 20}, {"Ralte IHC", 30}}, fixed)},
                         "202601"));
        Json feb = document("District Dunor",
                            {row(BCG, {{"Belule IHC", 40}, {"Ralte IHC", 40}}, infant),
                             row(MR1, {{"Belule IHC", 40}, {"Ralte IHC", 40}}, infant),
                             row(MR2, c.blank ? Facilities{{"Ralte IHC", c.ralte_mr2}}
                                              : Facilities{{"Belule IHC", 60 - c.ralte_mr2}, {"Ralte IHC", c.ralte_mr2}},
                                 fixed)},
                            "202602");
        if (c.blank)
            feb["values_blank"] = {{{"facility", "Belule IHC"}, {"element", MR2}, {"category", fixed}, {"value", ""}}};
        put_doc("202602", "District_Dunor", feb);
        report::Trend trend("District_Dunor", "202602");
        EXPECT_EQ(report::immunization::mr2_dropout_to_validate(feb, trend), c.to_validate);
        const auto lines = build(feb, bands(1200, 1200, 1200), 1, "202602", Json::object(), "February 2026");
        EXPECT_TRUE(any_contains(lines, c.rate)) << ::testing::PrintToString(lines);
    }
}

TEST_F(HalvernImmunization, DosesAdministeredPastThoseConsumedMarkEveryFacilityDropoutCountingTheAntigen) {
    // Wilgal IHC administered 308 Penta doses against the 300 its stock card
    // gives as consumed, Ralron IHC 100 BCG doses against 80, Vermi HC 70
    // measles doses against 50: one register or the other is wrong. Each
    // facility's rates of the pairs counting that antigen are to validate,
    // not graded, named under the table; Wilgal's 70% leaves the ranking to
    // Ralron's sound Penta rate, and Wilgal's health area has its dropout
    // marked and no category. The coverages and the district's rates stand.
    const std::string fixed = "Strat\u00E9gie fixe, 0-11 mois";
    Json dpop = bands(12000, 12000, 12000);
    dpop["_health_areas"] = {{"AS Wilgal", {{INFANTS, 1200}}}, {"AS Ralte", {{INFANTS, 1200}}}};
    Json prof = Json::object();
    prof["facilities"] = {{"Wilgal IHC", {{"health_area", "Wilgal"}}},
                          {"Ralron IHC", {{"health_area", "Ralte"}}},
                          {"Vermi HC", {{"health_area", "Ralte"}}}};
    const Json doc = document(
        "District Dunor",
        {row(BCG, {{"Wilgal IHC", 240}, {"Ralron IHC", 100}, {"Vermi HC", 50}}, fixed),
         row(MR1, {{"Wilgal IHC", 240}, {"Ralron IHC", 27}, {"Vermi HC", 40}}, fixed),
         row(MR2, {{"Wilgal IHC", 163}, {"Ralron IHC", 20}, {"Vermi HC", 30}}, fixed),
         row(PENTA1, {{"Wilgal IHC", 237}, {"Ralron IHC", 100}, {"Vermi HC", 20}}, fixed),
         row(PENTA3, {{"Wilgal IHC", 71}, {"Ralron IHC", 57}, {"Vermi HC", 19}}, fixed),
         row(STOCK_PENTA, {{"Wilgal IHC", 300}, {"Ralron IHC", 200}, {"Vermi HC", 50}}, CONSUMED),
         row(STOCK_BCG, {{"Wilgal IHC", 300}, {"Ralron IHC", 80}, {"Vermi HC", 60}}, CONSUMED),
         row(STOCK_RR, {{"Wilgal IHC", 500}, {"Ralron IHC", 60}, {"Vermi HC", 50}}, CONSUMED)},
        "202602");
    put_doc("202602", "District_Dunor", doc);
    struct Case {
        std::string lang, plabel;
        std::vector<std::string> rows;
        std::string ranking, wilgal_first, note, area, left_out, area_note, district;
    };
    const Case cases[] = {
        {"en", "February 2026",
         {"| Wilgal IHC | {{G}}0% | 70% (figure to validate) | {{R}}32% |",
          "| Ralron IHC | 73% (figure to validate) | {{R}}43% | {{R}}26% |",
          "| Vermi HC | 20% (figure to validate) | {{G}}5% | 25% (figure to validate) |"},
         "The dropout is most severe at **Ralron IHC** (43%). Not ranked, as a figure to validate: Wilgal IHC.",
         "most severe at **Wilgal IHC**",
         "_Figure to validate: dropout counted from doses administered past the doses the stock card gives as "
         "consumed (see the wastage table) at Wilgal IHC (Penta1 \u2192 Penta3); Ralron IHC (BCG \u2192 MR1); "
         "Vermi HC (BCG \u2192 MR1, MR1 \u2192 MR2). Check the recording with the facilities before publication._",
         "| Wilgal | {{Y}}71% | 70% (figure to validate) | To validate |",
         "Given no category, as a figure to validate: Wilgal.",
         "_Figure to validate: the dropout of the health areas credited with the doses of a facility that "
         "administered more Penta doses than its stock card gives as consumed, given no category: Wilgal (Wilgal "
         "IHC). Check the recording with the facilities before publication._",
         "District-wide dropout rates stand at BCG \u2192 MR1 21.3%, Penta1 \u2192 Penta3 58.8%, MR1 \u2192 MR2 "
         "30.6%."},
        {"fr", "f\u00E9vrier 2026",
         {nb("| Wilgal IHC | {{G}}0_% | 70_% (chiffre à valider) | {{R}}32_% |"),
          nb("| Ralron IHC | 73_% (chiffre à valider) | {{R}}43_% | {{R}}26_% |"),
          nb("| Vermi HC | 20_% (chiffre à valider) | {{G}}5_% | 25_% (chiffre à valider) |")},
         nb("L'abandon est le plus sévère à **Ralron IHC** (43_%). Hors classement, chiffre à valider : Wilgal IHC."),
         "le plus sévère à **Wilgal IHC**",
         "_Chiffre à valider : abandon calculé sur des doses administrées au-delà des doses que la fiche de stock "
         "donne comme consommées (voir le tableau des pertes) à Wilgal IHC (Penta1 \u2192 Penta3) ; Ralron IHC "
         "(BCG \u2192 RR1) ; Vermi HC (BCG \u2192 RR1, RR1 \u2192 RR2). Vérifier l'enregistrement auprès des "
         "formations sanitaires avant publication._",
         nb("| Wilgal | {{Y}}71_% | 70_% (chiffre à valider) | À valider |"),
         "Sans catégorie, chiffre à valider : Wilgal.",
         "_Chiffre à valider : l'abandon des aires de santé créditées des doses d'une formation qui a administré "
         "plus de doses de Penta que sa fiche de stock n'en donne comme consommées, sans catégorie : Wilgal (Wilgal "
         "IHC). Vérifier l'enregistrement auprès des formations sanitaires avant publication._",
         nb("Les taux d'abandon à l'échelle du district sont de BCG \u2192 RR1 21,3_%, Penta1 \u2192 Penta3 58,8_%, "
            "RR1 \u2192 RR2 30,6_%.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines = build(doc, dpop, 1, "202602", prof, c.plabel);
        const auto dropout = table_after(lines, c.lang == "en" ? "### Dropout rates per health facility"
                                                               : "### Taux d'abandon par formation sanitaire");
        ASSERT_EQ(dropout.size(), 6u) << ::testing::PrintToString(lines);
        EXPECT_EQ(report::Lines(dropout.begin() + 3, dropout.end()), c.rows);
        EXPECT_TRUE(any_contains(lines, c.ranking)) << ::testing::PrintToString(lines);
        EXPECT_FALSE(any_contains(lines, c.wilgal_first)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(has_line(lines, c.note)) << ::testing::PrintToString(lines);
        // The area's coverage stands, graded and ranked; its dropout is marked.
        EXPECT_TRUE(has_line(lines, c.area)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(any_contains(lines, c.left_out)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(has_line(lines, c.area_note)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(any_contains(lines, c.district)) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}
