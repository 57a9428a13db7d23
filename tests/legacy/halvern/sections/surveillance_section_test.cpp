// Section 11 on weekly exports across a year boundary: the Markdown against
// golden files in both languages, the weeks the period keeps (a week in the
// month of its Thursday), sources of one disease merged, the curve's
// picture, the alert rules at their bounds and the six-alert cap; the cells
// left blank and the facility-weeks not received that its totals count as
// nothing.
#include <gtest/gtest.h>

#include <sstream>

#include "base/files.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/rates.hpp"
#include "legacy/halvern/sections/maternal_fixture.hpp"
#include "plot/png.hpp"

namespace fs = std::filesystem;
namespace i18n = corvane::legacy::halvern::i18n;
namespace rates = corvane::legacy::halvern::rates;
using namespace corvane::testing::maternal;
using corvane::testing::nb;

namespace {

const std::string WEEKLY_FORM_NOTE_EN =
    "_Cases and deaths as the weekly surveillance form (MAPE) notified them, week by week; the figures of the other "
    "sections come from the monthly report and can differ._";

const char* WEEKLY_HEADER = "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value,deleted\n";

// Weekly rows of one element: (week code, value).
using WeekValues = std::vector<std::pair<std::string, double>>;

struct WeeklyRows {
    std::string element;
    WeekValues values;
};

std::string value_text(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

std::string csv_of(const std::vector<WeeklyRows>& rows) {
    std::string text = WEEKLY_HEADER;
    for (const auto& r : rows)
        for (const auto& [week, v] : r.values)
            text += r.element + "," + week + ",ou1,coc1,aoc1," + value_text(v) + ",\n";
    return text;
}

// Every week of 2026 from `first` to `last` at the same count.
WeekValues weeks_2026(int first, int last, double v) {
    WeekValues out;
    for (int w = first; w <= last; ++w) out.emplace_back("2026W" + std::to_string(w), v);
    return out;
}

class HalvernSurveillance : public MaternalTree {
protected:
    HalvernSurveillance() {
        catalogue({{"cPalu", "MAPE16_DS_Cas_Paludisme"},
                   {"dPalu", "MAPE16_DS_Décès_Paludisme"},
                   {"cTyA", "MAPE16_DS_Cas_Fièvres_typhoides"},
                   {"cTyB", "MAPE16_DS_Cas_Fievres_typhoides"},
                   {"cChA", "MAPE16_DS_Cas_Choléra"},
                   {"cChB", "MAPE16_DS_Cas_Cholera"},
                   {"dChB", "MAPE16_DS_Décès_Cholera"},
                   {"cRoug", "MAPE16_DS_Cas_Rougeole"},
                   {"cPfa", "MAPE16_DS_Cas_PFA"},
                   {"cMen", "MAPE16_DS_Cas_Méningite"},
                   {"dMen", "MAPE16_DS_Décès_Méningite"},
                   {"cSang", "MAPE16_DS_Cas_Diarrhée_sanglante"},
                   {"cDesh", "MAPE16_DS_Cas_Diarrhée_avec_deshydration"},
                   {"cFj", "MAPE16_DS_Cas_Fièvres_Jaune"},
                   {"cGrip", "MAPE16_DS_Cas_Syndrome_grippal"},
                   {"dGrip", "MAPE16_DS_Décès_Syndrome_grippal"},
                   {"cAcc", "MAPE16_DS_Cas_Accouchements"},
                   {"dMat", "MAPE16_DS_Décès_maternels"},
                   {"cBar", "MAPE16_DS_Cas_Morsures|chien"}});
    }

    void weekly_file(const std::string& name, const std::vector<WeeklyRows>& rows) const {
        write("_weekly/MAPEWK_Dunor_" + name + ".csv", csv_of(rows));
    }

    // The district's exports: the last weeks of 2025 in one file, 2026 up to
    // week 15 in another. The quarter 2026Q1 is weeks 1 to 13 (week 1's
    // Thursday is 1 January; week 14 starts on 30 March and its Thursday is
    // 2 April). Outside the quarter, a malaria surge that must not count.
    void district_exports() const {
        weekly_file("2025", {{"cPalu", {{"2025W50", 300}, {"2025W51", 300}, {"2025W52", 300}}},
                             {"cRoug", {{"2025W52", 9}}}});
        WeekValues palu = weeks_2026(1, 13, 10);
        palu[6].second = 60;  // week 7 above mean + 2 SD
        palu.emplace_back("2026W14", 500);
        palu.emplace_back("2026W15", 500);
        weekly_file("2026", {{"cPalu", palu},
                             {"dPalu", {{"2026W7", 2}, {"2026W14", 9}}},
                             // 20 + 15: only the merged disease is over 30.
                             {"cTyA", {{"2026W2", 12}, {"2026W3", 8}}},
                             {"cTyB", {{"2026W4", 15}}},
                             {"cGrip", {{"2026W3", 4}, {"2026W9", 8}}},
                             {"dGrip", {{"2026W9", 1}}},
                             // 3 + 2, deaths under the second spelling only.
                             {"cChA", {{"2026W5", 3}}},
                             {"cChB", {{"2026W6", 2}}},
                             {"dChB", {{"2026W6", 1}}},
                             {"cRoug", {{"2026W8", 2}, {"2026W14", 7}}},
                             {"cPfa", {{"2026W9", 1}}},
                             {"cMen", {{"2026W10", 1}}},
                             {"cAcc", {{"2026W2", 40}}},
                             {"dMat", {{"2026W3", 1}}}});
    }

    report::Lines run(const std::string& period = "2026Q1", const std::string& plabel = "Q1 2026",
                      const std::string& dname = "DUNOR", const report::Json& profile = report::Json::object()) {
        report::Figures f("District_Dunor", period);
        auto lines = report::surveillance_section(f, plabel, dname, period.substr(0, 4), period, profile);
        figures = f.n;
        return lines;
    }

    static std::size_t starting(const report::Lines& lines, const std::string& prefix) {
        std::size_t n = 0;
        for (const auto& line : lines) n += line.rfind(prefix, 0) == 0;
        return n;
    }
    static std::vector<std::string> bullets(const report::Lines& lines) {
        std::vector<std::string> out;
        for (const auto& line : lines)
            if (line.rfind("- ", 0) == 0) out.push_back(line.substr(2));
        return out;
    }

    int figures = 0;
};

const std::string NOT_FETCHED_EN =
    "_Weekly MAPE data not yet fetched for this district — run the weekly fetch session to complete this section._";
const std::string NOT_FETCHED_FR =
    "_Données MAPE hebdomadaires pas encore récupérées pour ce district — lancez la session de récupération "
    "hebdomadaire pour compléter cette section._";

}  // namespace

TEST_F(HalvernSurveillance, GoldenMarkdownInBothLanguages) {
    district_exports();
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        const std::string suffix = lang == "fr" ? "_fr.md" : ".md";
        expect_golden_lines(run(), "surveillance" + suffix);
        EXPECT_EQ(figures, 1) << lang;
        // A month: its weeks by their Thursday, week 1 (from 29 December)
        // January's.
        expect_golden_lines(run("202601", lang == "fr" ? "janvier 2026" : "January 2026"),
                            "surveillance_month" + suffix);
        EXPECT_EQ(figures, 1) << lang;
    }
}

TEST_F(HalvernSurveillance, NotYetFetchedLine) {
    // No element catalogue at all, then a catalogue without exports, exports
    // of another year only, and weeks of the year outside the period only.
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        const std::string expected = lang == "en" ? NOT_FETCHED_EN : NOT_FETCHED_FR;
        fs::remove(root() / "_metadata" / "all_dataelements.json");
        EXPECT_EQ(run(), report::Lines{expected});
        catalogue({{"cPalu", "MAPE16_DS_Cas_Paludisme"}});
        EXPECT_EQ(run(), report::Lines{expected});
        weekly_file("2025", {{"cPalu", {{"2025W10", 30}}}});
        EXPECT_EQ(run(), report::Lines{expected});
        weekly_file("2026", {{"cPalu", {{"2026W14", 30}, {"2026W40", 5}}}});
        EXPECT_EQ(run(), report::Lines{expected});
        EXPECT_EQ(figures, 0);
        fs::remove_all(root() / "_weekly");
    }
}

TEST_F(HalvernSurveillance, NoDiseaseGivesAnEmptyBody) {
    // Trackers alone, deaths alone: weeks, but no disease with cases.
    weekly_file("2026", {{"cAcc", {{"2026W2", 40}}}, {"dMat", {{"2026W3", 1}}}, {"dPalu", {{"2026W4", 2}}}});
    EXPECT_TRUE(run().empty());
    EXPECT_EQ(figures, 0);
}

TEST_F(HalvernSurveillance, WeeksOfThePeriodByTheirThursday) {
    district_exports();
    struct Case {
        std::string period, plabel;
        std::string weeks;  // the reports counted
        std::string cases;  // malaria's cases
    };
    const Case cases[] = {
        // Week 1 of 2026 starts on 29 December 2025: January's by its Thursday.
        {"202601", "January 2026", "5", "50"},
        {"202602", "February 2026", "4", "90"},
        {"202603", "March 2026", "4", "40"},
        {"2026Q1", "Q1 2026", "13", "180"},
        {"2026Q2", "Q2 2026", "2", "1,000"},
        {"2026S1", "S1 2026", "15", "1,180"},
        {"2026", "the year 2026", "15", "1,180"},
        // 2025's own weeks; 2026's week 1 is not December's.
        {"202512", "December 2025", "3", "900"},
        {"2025", "the year 2025", "3", "900"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        const auto lines = run(c.period, c.plabel);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].rfind("Through **" + c.weeks + " weekly reports** in " + c.plabel +
                                     ", the district notified **",
                                 0),
                  0u)
            << lines[0];
        EXPECT_NE(lines[0].find("**Malaria** dominated the epidemiological profile with " + c.cases + " cases"),
                  std::string::npos)
            << lines[0];
    }
}

TEST_F(HalvernSurveillance, SourcesOfOneLabelAreOneDisease) {
    district_exports();
    const auto rows = [](const report::Lines& lines, const std::string& name) {
        std::vector<std::string> out;
        for (const auto& line : lines)
            if (line.rfind("| " + name + " |", 0) == 0) out.push_back(line);
        return out;
    };
    const auto en = run();
    // No death line of typhoid fever came: its deaths are missing.
    EXPECT_EQ(rows(en, "Typhoid fever"), std::vector<std::string>{"| Typhoid fever | 35 | — | — |"});
    EXPECT_EQ(rows(en, "Cholera"), std::vector<std::string>{"| Cholera | 5 | 1 | 20.0% |"});
    // The merged typhoid fever fires its rule, the merged cholera the
    // water-borne one, each peaking in its own weeks.
    const auto alerts = bullets(en);
    ASSERT_EQ(alerts.size(), 6u);
    EXPECT_EQ(alerts[1].rfind("**Typhoid fever** is markedly elevated (peak week 4)", 0), 0u) << alerts[1];
    EXPECT_EQ(alerts[2].rfind("**Cholera** clustering (peak week 5)", 0), 0u) << alerts[2];
    // French: the first spelling met names the disease.
    i18n::set_lang("fr");
    const auto fr = run();
    EXPECT_EQ(rows(fr, "Fièvres typhoides"), std::vector<std::string>{"| Fièvres typhoides | 35 | — | — |"});
    EXPECT_EQ(rows(fr, "Choléra"), std::vector<std::string>{nb("| Choléra | 5 | 1 | 20,0_% |")});
    EXPECT_TRUE(rows(fr, "Cholera").empty());
    EXPECT_TRUE(rows(fr, "Fievres typhoides").empty());
}

TEST_F(HalvernSurveillance, ParagraphEdges) {
    struct Case {
        const char* what;
        std::vector<WeeklyRows> rows;
        std::string paragraph;
        int figures;
    };
    const Case cases[] = {
        {"a single disease, no death line",
         {{"cRoug", {{"2026W2", 3}}}},
         "Through **1 weekly reports** in P, the district notified **3** suspected cases of diseases under "
         "surveillance. **Measles** dominated the epidemiological profile with 3 cases (100% of all notifications). "
         "No death line came for the diseases notified: their deaths are missing (— in the table).",
         1},
        {"every count 0: no share, no curve, no disease leads",
         {{"cRoug", {{"2026W2", 0}}}, {"cPalu", {{"2026W3", 0}}}},
         "Through **2 weekly reports** in P, the district notified no suspected case of diseases under surveillance. "
         "No death was recorded among notified cases.",
         0},
        {"two diseases of the highest count: both lead, the runner-up is the next count",
         {{"cPalu", {{"2026W2", 20}}}, {"cRoug", {{"2026W2", 20}}}, {"cGrip", {{"2026W2", 10}}}},
         "Through **1 weekly reports** in P, the district notified **50** suspected cases of diseases under "
         "surveillance. **Malaria** and **Measles** dominated the epidemiological profile with 20 cases each (40% of "
         "all notifications each), followed by Influenza-like illness (10). No death line came for the diseases "
         "notified: their deaths are missing (— in the table).",
         1},
        {"equal case fatality and equal counts: each disease of a tie; deaths of a disease without cases left out",
         {{"cPalu", {{"2026W2", 20}}},
          {"dPalu", {{"2026W2", 2}}},
          {"cRoug", {{"2026W2", 10}}},
          {"dMen", {{"2026W2", 4}}},
          {"cGrip", {{"2026W2", 10}}},
          {"dGrip", {{"2026W2", 1}}}},
         "Through **1 weekly reports** in P, the district notified **40** suspected cases of diseases under "
         "surveillance. **Malaria** dominated the epidemiological profile with 20 cases (50% of all notifications), "
         "followed by Measles and Influenza-like illness (10). **3** deaths were recorded among notified cases; the "
         "highest case-fatality was **Malaria** and **Influenza-like illness** (10.0% each), which warrants "
         "investigation.",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        weekly_file("2026", c.rows);
        const auto lines = run("2026Q1", "P");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.paragraph);
        EXPECT_EQ(figures, c.figures);
        EXPECT_EQ(starting(lines, "![Figure "), static_cast<std::size_t>(c.figures));
    }
    // All zero: the table has its header and no row, and nothing alerts.
    weekly_file("2026", {{"cRoug", {{"2026W2", 0}}}});
    EXPECT_EQ(run(), (report::Lines{run()[0], "", WEEKLY_FORM_NOTE_EN, "",
                                    "| Disease under surveillance | Cases | Deaths | CFR |", "|---|---|---|---|"}));
    // French numbers and names.
    i18n::set_lang("fr");
    weekly_file("2026", {{"cPalu", weeks_2026(1, 2, 1200)}, {"dPalu", {{"2026W1", 3}, {"2026W2", 0}}}});
    EXPECT_EQ(run("2026Q1", "T1")[0],
              nb("À travers **2 rapports hebdomadaires** en T1, le district a notifié **2_400** cas suspects de "
                 "maladies sous surveillance. **Paludisme** a dominé le profil épidémiologique avec 2_400 cas (100_% "
                 "de toutes les notifications). **3** décès ont été enregistrés parmi les cas notifiés ; la létalité "
                 "la plus élevée concernait **Paludisme** (0,1_%)."));
    // Every count 0 in French: no disease leads.
    weekly_file("2026", {{"cRoug", {{"2026W2", 0}}}, {"cPalu", {{"2026W3", 0}}}});
    EXPECT_EQ(run("2026Q1", "T1")[0],
              "À travers **2 rapports hebdomadaires** en T1, le district n'a notifié aucun cas suspect de maladies sous "
              "surveillance. Aucun décès n'a été enregistré parmi les cas notifiés.");
    // A tie at the top in French: both lead, in the plural.
    weekly_file("2026", {{"cPalu", {{"2026W2", 20}}},
                         {"dPalu", {{"2026W2", 0}}},
                         {"cRoug", {{"2026W2", 20}}},
                         {"cGrip", {{"2026W2", 10}}},
                         {"dGrip", {{"2026W2", 0}}}});
    EXPECT_EQ(run("2026Q1", "T1")[0],
              nb("À travers **1 rapport hebdomadaire** en T1, le district a notifié **50** cas suspects de "
                 "maladies sous surveillance. **Paludisme** et **Rougeole** ont dominé le profil épidémiologique avec "
                 "20 cas chacune (40_% de toutes les notifications chacune), suivies de Syndrome grippal (10). Aucun "
                 "décès n'a été enregistré parmi les cas notifiés des maladies dont la ligne des décès est venue ; "
                 "les décès des autres manquent (— dans le tableau)."));
    // A count of one in the singular: one weekly report, one death.
    weekly_file("2026", {{"cPalu", {{"2026W2", 40}}}, {"dPalu", {{"2026W2", 1}}}});
    EXPECT_EQ(run("2026Q1", "T1")[0],
              nb("À travers **1 rapport hebdomadaire** en T1, le district a notifié **40** cas suspects de "
                 "maladies sous surveillance. **Paludisme** a dominé le profil épidémiologique avec 40 cas (100_% "
                 "de toutes les notifications). **1** décès a été enregistré parmi les cas notifiés ; la létalité "
                 "la plus élevée concernait **Paludisme** (2,5_%), ce qui justifie une investigation."));
}

TEST_F(HalvernSurveillance, OnlyACaseFatalityOfOnePercentOrMoreCallsForInvestigation) {
    // 9 deaths of 1,000 malaria cases (0.9%) are named as the highest case
    // fatality, with no call for an investigation their share does not
    // carry; 10 (1.0%) call for one.
    const std::pair<double, std::string> cases[] = {
        {9, "**9** deaths were recorded among notified cases; the highest case-fatality was **Malaria** (0.9%)."},
        {10, "**10** deaths were recorded among notified cases; the highest case-fatality was **Malaria** (1.0%), "
             "which warrants investigation."},
    };
    for (const auto& [deaths, sentence] : cases) {
        weekly_file("2026", {{"cPalu", {{"2026W2", 1000}}}, {"dPalu", {{"2026W2", deaths}}}});
        const auto lines = run("2026Q1", "P");
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines[0].ends_with(sentence)) << lines[0];
    }
}

TEST_F(HalvernSurveillance, DiseasesOfOneCaseFatalityShareTheHighest) {
    // Malaria (20 deaths of 1,000) and meningitis (1 of 50) both stand at
    // 2.0%: each is named, not the first in the table alone.
    struct Case {
        const char* lang;
        std::string clause;
    };
    const Case cases[] = {
        {"en", "; the highest case-fatality was **Malaria** and **Meningitis** (2.0% each), which warrants investigation."},
        {"fr", nb(" ; la létalité la plus élevée concernait **Paludisme** et **Méningite** (2,0_% chacune), ce qui "
                  "justifie une investigation.")},
    };
    weekly_file("2026", {{"cPalu", {{"2026W2", 1000}}},
                         {"dPalu", {{"2026W2", 20}}},
                         {"cMen", {{"2026W2", 50}}},
                         {"dMen", {{"2026W2", 1}}}});
    for (const Case& c : cases) {
        i18n::set_lang(c.lang);
        const auto lines = run("2026Q1", "P");
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines[0].ends_with(c.clause)) << lines[0];
    }
    i18n::set_lang("en");
}

TEST_F(HalvernSurveillance, CurveOfTheLeadingDiseasesWithCases) {
    // The third disease has no case: two lines, the fourth not drawn in.
    weekly_file("2026", {{"cPalu", weeks_2026(1, 9, 5)},
                         {"cRoug", {{"2026W2", 3}}},
                         {"cPfa", {{"2026W2", 0}}},
                         {"cMen", {{"2026W3", 0}}}});
    const auto lines = run();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1],
              "![Figure 1: Weekly notification curve of the leading diseases under surveillance (epidemiological "
              "weeks, Q1 2026)](figures/District_Dunor_2026Q1/1/fig01.png)");
    const auto png = figure_dir("2026Q1") / "fig01.png";
    const auto info = corvane::plot::png_info(png);
    ASSERT_TRUE(info.dpi.has_value());
    EXPECT_NEAR(*info.dpi, 150, 0.5);
    EXPECT_LE(info.width, 990);
    EXPECT_LE(info.height, 2.9 * 150);
    EXPECT_GE(info.height, 2.9 * 150 - 15);
    // Same inputs, same bytes.
    const std::string bytes = corvane::base::read_file(png);
    run();
    EXPECT_EQ(corvane::base::read_file(png), bytes);
    // Nothing to draw takes no number and leaves no file.
    fs::remove(png);
    weekly_file("2026", {{"cRoug", {{"2026W2", 0}}}});
    run();
    EXPECT_EQ(figures, 0);
    EXPECT_FALSE(fs::exists(png));
}

TEST_F(HalvernSurveillance, TheDiseaseTableSaysItCountsTheWeeklyForm) {
    // The weekly form's deaths need not be the monthly report's: the table
    // says whose they are, just above its header.
    weekly_file("2026", {{"cPalu", weeks_2026(1, 2, 1200)}, {"dPalu", {{"2026W1", 3}}}});
    const std::pair<std::string, std::string> cases[] = {
        {"en", WEEKLY_FORM_NOTE_EN},
        {"fr", "_Cas et décès tels que le formulaire de surveillance hebdomadaire (MAPE) les a notifiés, semaine par "
               "semaine ; les chiffres des autres sections viennent du rapport mensuel et peuvent différer._"},
    };
    for (const auto& [lang, note] : cases) {
        SCOPED_TRACE(lang);
        i18n::set_lang(lang);
        const auto lines = run();
        const auto separator = std::find(lines.begin(), lines.end(), "|---|---|---|---|");
        ASSERT_NE(separator, lines.end());
        ASSERT_GE(separator - lines.begin(), 3);
        EXPECT_EQ(*(separator - 3), note);
        EXPECT_EQ(*(separator - 2), "");
    }
    i18n::set_lang("en");
}

TEST_F(HalvernSurveillance, DiseaseTableKeepsTheFirstFourteen) {
    // Seventeen diseases of 20 down to 1 case: fourteen rows and one of the
    // other three, so that the table adds up to the paragraph's count; a
    // bar in a name kept to its cell.
    std::vector<std::pair<std::string, std::string>> elements = {{"bar", "MAPE16_DS_Cas_Morsures|chien"}};
    std::vector<WeeklyRows> rows = {{"bar", {{"2026W2", 20}}}};
    for (int k = 0; k < 16; ++k) {
        const std::string id = "x" + std::to_string(k);
        elements.emplace_back(id, "MAPE16_DS_Cas_Maladie " + std::string(1, static_cast<char>('A' + k)));
        rows.push_back({id, {{"2026W2", 16.0 - k}}});
    }
    catalogue(elements);
    weekly_file("2026", rows);
    std::vector<std::string> table;
    for (const auto& line : run())
        if (line.rfind("| ", 0) == 0) table.push_back(line);
    ASSERT_EQ(table.size(), 16u);  // the header, fourteen rows and the others'
    // No death line came: every death cell is missing.
    EXPECT_EQ(table[1], "| Morsures\u2223chien | 20 | — | — |");
    EXPECT_EQ(table[2], "| Maladie A | 16 | — | — |");
    EXPECT_EQ(table[14], "| Maladie M | 4 | — | — |");
    EXPECT_EQ(table[15], "| Other diseases (3) | 6 | — | — |");

    // A disease with deaths and no case has its row; one with neither has
    // none.
    catalogue({{"cMen", "MAPE16_DS_Cas_Méningite"},
               {"dMen", "MAPE16_DS_Décès_Méningite"},
               {"cRoug", "MAPE16_DS_Cas_Rougeole"}});
    weekly_file("2026", {{"cMen", {{"2026W2", 0}}}, {"dMen", {{"2026W2", 2}}}, {"cRoug", {{"2026W2", 0}}}});
    const auto lines = run();
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"| Disease under surveillance | Cases | Deaths | CFR |", "|---|---|---|---|",
                                        "| Meningitis | 0 | 2 | 0.0% |"}));
}

TEST_F(HalvernSurveillance, AlertRulesAtTheirBounds) {
    struct Case {
        const char* what;
        std::vector<WeeklyRows> rows;
        std::string alert;  // empty: no alert
    };
    const Case cases[] = {
        {"malaria 50", {{"cPalu", weeks_2026(1, 5, 10)}}, ""},
        {"malaria 51",
         {{"cPalu", {{"2026W1", 10}, {"2026W2", 10}, {"2026W3", 11}, {"2026W4", 10}, {"2026W5", 10}}}},
         "**Malaria** drives the case load and peaks around week 3. No single week breached the epidemic threshold, "
         "indicating stable endemic transmission."},
        {"malaria 10, 10, 10, 10, 30: the threshold is 30, not passed",
         {{"cPalu", {{"2026W1", 10}, {"2026W2", 10}, {"2026W3", 10}, {"2026W4", 10}, {"2026W5", 30}}}},
         "**Malaria** drives the case load and peaks around week 5. No single week breached the epidemic threshold, "
         "indicating stable endemic transmission."},
        {"malaria in one week", {{"cPalu", {{"2026W6", 80}}}},
         "**Malaria** drives the case load and peaks around week 6. No single week breached the epidemic threshold, "
         "indicating stable endemic transmission."},
        {"malaria 40: no later rule reads it", {{"cPalu", {{"2026W6", 40}}}}, ""},
        {"equal highest weeks: the earlier",
         {{"cPalu", {{"2026W2", 30}, {"2026W4", 30}}}},
         "**Malaria** drives the case load and peaks around week 2. No single week breached the epidemic threshold, "
         "indicating stable endemic transmission."},
        {"typhoid 30", {{"cTyA", {{"2026W2", 30}}}}, ""},
        {"typhoid 31", {{"cTyA", {{"2026W2", 31}}}},
         "**Typhoid fever** is markedly elevated (peak week 2), pointing to contaminated water or food; confirm "
         "diagnostic quality (Widal over-diagnosis is common) and prioritise water, sanitation and hygiene action."},
        {"measles 1", {{"cRoug", {{"2026W3", 1}}}},
         "**Measles** cases were notified (peak week 3). With sub-optimal MR2 coverage, susceptibles accumulate and "
         "an outbreak is plausible — take blood for IgM confirmation on every suspected case and ready a reactive "
         "vaccination response."},
        {"measles 0.5: below one case", {{"cRoug", {{"2026W3", 0.5}}}}, ""},
        {"cholera 4", {{"cChA", {{"2026W3", 4}}}}, ""},
        {"bloody diarrhoea 5", {{"cSang", {{"2026W3", 5}}}},
         "**Bloody diarrhoea** clustering (peak week 3) raises the possibility of a water-borne outbreak — line-list "
         "cases, test for Vibrio cholerae where cholera is suspected, and intensify WASH."},
        {"dehydration 5", {{"cDesh", {{"2026W3", 5}}}},
         "**Diarrhoea with dehydration** clustering (peak week 3) raises the possibility of a water-borne outbreak — "
         "line-list cases, test for Vibrio cholerae where cholera is suspected, and intensify WASH."},
        {"AFP 1", {{"cPfa", {{"2026W4", 1}}}},
         "**Acute flaccid paralysis (AFP)** is a notifiable single-case alert — each case requires immediate "
         "investigation and laboratory confirmation regardless of the count."},
        {"yellow fever 1", {{"cFj", {{"2026W4", 1}}}},
         "**Yellow fever** is a notifiable single-case alert — each case requires immediate investigation and "
         "laboratory confirmation regardless of the count."},
        {"meningitis 1", {{"cMen", {{"2026W5", 1}}}},
         "**Meningitis** notifications (peak week 5) warrant dry-season vigilance and weekly threshold monitoring per "
         "the national protocol."},
        {"no rule for influenza-like illness", {{"cGrip", {{"2026W5", 400}}}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        weekly_file("2026", c.rows);
        const auto lines = run();
        if (c.alert.empty()) {
            EXPECT_EQ(starting(lines, "### "), 0u);
            EXPECT_TRUE(bullets(lines).empty());
            // The section ends with its table and the note on the deaths no
            // line of which came.
            ASSERT_GE(lines.size(), 3u);
            EXPECT_EQ(lines[lines.size() - 3].rfind("| ", 0), 0u) << "the section ends with its table";
            EXPECT_EQ(lines.back().rfind("_—: no facility sent the death line", 0), 0u) << lines.back();
        } else {
            EXPECT_EQ(bullets(lines), std::vector<std::string>{c.alert});
            ASSERT_GE(lines.size(), 4u);
            const std::size_t at = lines.size() - 4;
            EXPECT_EQ(lines[at], "");
            EXPECT_EQ(lines[at + 1], "### Suggested epidemic patterns and alerts");
        }
    }
}

TEST_F(HalvernSurveillance, ThresholdWeeksListTheFirstSix) {
    // A year of 52 weeks, eight of them far above the rest: the threshold
    // (mean + 2 SD, about 87.5) is passed eight times, six are named.
    WeekValues palu = weeks_2026(1, 52, 0);
    for (int w : {5, 9, 14, 20, 27, 33, 40, 47}) palu[static_cast<std::size_t>(w - 1)].second = 100;
    weekly_file("2026", {{"cPalu", palu}});
    EXPECT_EQ(bullets(run("2026", "the year 2026")),
              std::vector<std::string>{
                  "**Malaria** drives the case load and peaks around week 5. Weekly counts breached the epidemic "
                  "threshold (mean + 2 SD) in week(s) 5, 9, 14, 20, 27, 33, an epidemic signal to investigate — "
                  "vector control (LLINs, IRS) and ACT/RDT stocks should be reinforced ahead of that window."});
}

TEST_F(HalvernSurveillance, TheRainySeasonIsTheProfilesMonths) {
    const report::Json profile = {
        {"geography", "Its climate is tropical with one long rainy season (April to October); roads flood."}};
    struct Case {
        int week;
        std::string clause;
    };
    const Case cases[] = {
        // Week 7's Thursday is 12 February: outside April to October.
        {7, ", outside the rainy season the district profile gives (April to October): an unseasonal rise to "
            "investigate (notification, diagnosis, a local outbreak) — vector control"},
        // Week 20's Thursday is 14 May.
        {20, ", consistent with a rainy-season surge — vector control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.week);
        WeekValues palu = weeks_2026(1, 26, 10);
        palu[static_cast<std::size_t>(c.week - 1)].second = 200;
        weekly_file("2026", {{"cPalu", palu}});
        const auto alerts = bullets(run("2026", "the year 2026", "DUNOR", profile));
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_NE(alerts[0].find("in week(s) " + std::to_string(c.week) + c.clause), std::string::npos) << alerts[0];
    }
    // In French, from a French profile.
    i18n::set_lang("fr");
    WeekValues palu = weeks_2026(1, 26, 10);
    palu[6].second = 200;
    weekly_file("2026", {{"cPalu", palu}});
    const auto alerts =
        bullets(run("2026", "l'année 2026", "DUNOR", {{"geography", "Une saison des pluies (avril à octobre)."}}));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("hors de la saison des pluies que donne le profil du district (avril à octobre)"),
              std::string::npos)
        << alerts[0];
    i18n::set_lang("en");
    EXPECT_EQ(report::rainy_season_months({{"geography", "A rainy season (November to March)."}}),
              (std::vector<int>{11, 12, 1, 2, 3}));
    EXPECT_TRUE(report::rainy_season_months({{"geography", "A cooler climate than the plain."}}).empty());
}

TEST_F(HalvernSurveillance, AtMostSixAlertsInCaseOrder) {
    // Eight diseases fire; the two with fewest cases are dropped.
    weekly_file("2026", {{"cPalu", {{"2026W1", 100}}},
                         {"cTyA", {{"2026W1", 40}}},
                         {"cDesh", {{"2026W1", 20}}},
                         {"cSang", {{"2026W1", 10}}},
                         {"cChA", {{"2026W1", 8}}},
                         {"cRoug", {{"2026W1", 4}}},
                         {"cFj", {{"2026W1", 2}}},
                         {"cMen", {{"2026W1", 1}}}});
    const auto lines = run();
    expect_golden_lines(lines, "surveillance_cap.md");
    const auto alerts = bullets(lines);
    ASSERT_EQ(alerts.size(), 6u);
    const char* starts[] = {"**Malaria** ", "**Typhoid fever** ", "**Diarrhoea with dehydration** ",
                            "**Bloody diarrhoea** ", "**Cholera** ", "**Measles** "};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(alerts[i].rfind(starts[i], 0), 0u) << alerts[i];
    // French: the rules read the English labels, the water-borne text shows
    // the source name.
    i18n::set_lang("fr");
    const auto fr_lines = run();
    expect_golden_lines(fr_lines, "surveillance_cap_fr.md");
    const auto fr = bullets(fr_lines);
    ASSERT_EQ(fr.size(), 6u);
    EXPECT_EQ(fr[2],
              "Un regroupement de **Diarrhée avec deshydration** (pic semaine 1) évoque une possible épidémie "
              "d'origine hydrique — établir une liste linéaire des cas, tester le Vibrio cholerae en cas de suspicion "
              "de choléra et intensifier l'action EHA.");
}

TEST_F(HalvernSurveillance, TwoWordDistrictFindsItsExports) {
    catalogue({{"cPalu", "MAPE16_DS_Cas_Paludisme"}});
    write("_weekly/MAPEWK_Ash_Vale_2026.csv", csv_of({{"cPalu", {{"2026W2", 4}}}}));
    const auto lines = run("2026Q1", "Q1 2026", "ASH VALE");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("Through **1 weekly reports** in Q1 2026", 0), 0u) << lines[0];
}

namespace {

// One row of a weekly export at a facility: the value as the export writes
// it, "" for a cell left blank.
struct WeeklyCell {
    std::string element, week, unit, value, combo = "coc1";
};

std::string csv_of_cells(const std::vector<WeeklyCell>& cells) {
    std::string text = WEEKLY_HEADER;
    for (const auto& c : cells) text += c.element + "," + c.week + "," + c.unit + "," + c.combo + ",aoc1," + c.value + ",\n";
    return text;
}

// The fixture tree's facilities: F1 and F5 are both "CSI Alpha", F2 "CSI
// Beta", F6 has no name.
class HalvernWeeklyGaps : public HalvernSurveillance {
protected:
    HalvernWeeklyGaps() {
        fs::copy_file(corvane::testing::halvern::fixtures() / "meta" / "orgunit_tree_LM.json",
                      root() / "_metadata" / "orgunit_tree_LM.json", fs::copy_options::overwrite_existing);
        rates::forget();
    }
    ~HalvernWeeklyGaps() override { rates::forget(); }

    // Dunor's weekly surveillance report expected `n` reports in each week.
    void expected_reports(const std::vector<std::string>& weeks, int n) const {
        std::string text = "dx,period,orgunit,district,value\n";
        for (const std::string& week : weeks) {
            text += "CU76ZDS1fYv.EXPECTED_REPORTS," + week + ",D1,Dunor," + std::to_string(n) + "\n";
            text += "CU76ZDS1fYv.ACTUAL_REPORTS," + week + ",D1,Dunor,1\n";
        }
        write("_metadata/reporting_rates_weekly.csv", text);
        rates::forget();
    }
};

}  // namespace

TEST_F(HalvernWeeklyGaps, CellsLeftBlankAreNamedUnderTheTableAndBesideTheirReadings) {
    // CSI Beta left its cell of dehydrating diarrhoea blank in week 2 and
    // its malaria deaths in week 3: named under the table, the diarrhoea's
    // beside its cluster, the deaths beside the case fatality they lower.
    // Not named: a blank cell beside a number of the same line that week
    // (CSI Alpha's malaria in week 3), a tracker's (deliveries), a disease
    // the table does not print (measles, with no number; meningitis, all 0).
    write("_weekly/MAPEWK_Dunor_2026.csv",
          csv_of_cells({{"cDesh", "2026W2", "F1", "3"},
                        {"cDesh", "2026W3", "F1", "4"},
                        {"cDesh", "2026W2", "F2", ""},
                        {"cPalu", "2026W2", "F1", "100"},
                        {"cPalu", "2026W3", "F1", ""},
                        {"cPalu", "2026W3", "F1", "5", "coc2"},
                        {"dPalu", "2026W2", "F1", "2"},
                        {"dPalu", "2026W3", "F1", "0"},
                        {"dPalu", "2026W3", "F2", ""},
                        {"cAcc", "2026W2", "F2", ""},
                        {"cRoug", "2026W3", "F1", ""},
                        {"cMen", "2026W2", "F1", "0"},
                        {"cMen", "2026W3", "F2", ""}}));
    struct Case {
        const char* lang;
        std::string note, cluster, fatality;
    };
    const Case cases[] = {
        {"en",
         "_Cells left blank in the forms, counted as nothing: CSI Beta (2026W2: Diarrhoea with dehydration; 2026W3: "
         "Deaths: Malaria)._",
         "**Diarrhoea with dehydration** clustering (peak week 3; cells left blank, counted as nothing: CSI Beta "
         "(2026W2: Diarrhoea with dehydration)) raises",
         "the highest case-fatality was **Malaria** (1.9%; cells left blank, counted as nothing: CSI Beta (2026W3: "
         "Deaths: Malaria)), which warrants investigation."},
        {"fr",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CSI Beta (2026W2 : Diarrhée avec "
         "deshydration ; 2026W3 : Décès : Paludisme)._",
         "Un regroupement de **Diarrhée avec deshydration** (pic semaine 3 ; cellules laissées vides, comptées comme "
         "nulles : CSI Beta (2026W2 : Diarrhée avec deshydration)) évoque",
         nb("la létalité la plus élevée concernait **Paludisme** (1,9_% ; cellules laissées vides, comptées comme "
            "nulles : CSI Beta (2026W3 : Décès : Paludisme)), ce qui justifie une investigation.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines = run();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(holding(lines, c.note), 1u);
        EXPECT_EQ(holding(lines, i18n::is_fr() ? "Cellules laissées vides dans" : "Cells left blank in"), 1u);
        EXPECT_NE(lines[0].find(c.fatality), std::string::npos) << lines[0];
        const auto alerts = bullets(lines);
        ASSERT_EQ(alerts.size(), 2u);
        // The malaria reading's own cell stood beside a number: nothing named.
        EXPECT_EQ(alerts[0].find("(peak"), std::string::npos) << alerts[0];
        EXPECT_EQ(alerts[0].find(i18n::is_fr() ? "cellules" : "cells"), std::string::npos) << alerts[0];
        EXPECT_NE(alerts[1].find(c.cluster), std::string::npos) << alerts[1];
    }
}

TEST_F(HalvernWeeklyGaps, FacilityWeeksNotReceivedAreNamedWhereTheTotalsAreJudged) {
    // 2026Q1's summary holds weeks 2 to 4. CSI Beta (F2) sent week 2 only;
    // the other CSI Alpha (F5), named with its id, sent in October 2025,
    // within the twelve months up to March 2026; the unnamed F6 sent week 4
    // only. F7 last sent in January 2025, before those twelve months: not
    // expected; nor is a facility the profile has closed.
    write("_weekly/MAPEWK_Dunor_2025.csv",
          csv_of_cells({{"cPalu", "2025W41", "F5", "3"}, {"cPalu", "2025W3", "F7", "3"}}));
    write("_weekly/MAPEWK_Dunor_2026.csv", csv_of_cells({{"cPalu", "2026W2", "F1", "30"},
                                                         {"cPalu", "2026W3", "F1", "30"},
                                                         {"cPalu", "2026W4", "F1", "30"},
                                                         {"cPalu", "2026W2", "F2", "10"},
                                                         {"cPalu", "2026W4", "F6", "0"}}));
    struct Case {
        const char* what;
        std::vector<std::string> expected_weeks;  // of the rates file; none: no file
        int reports;
        std::string named;     // in the leading count's bracket; empty: nothing named
        std::string readings;  // the note over the readings; empty: none
        bool to_validate;
        report::Json profile = report::Json::object();
    };
    const std::string readings_7 =
        "_Counted as nothing in the readings below: the 7 facility-weeks not received named above._";
    const Case cases[] = {
        {"every week expected",
         {"2026W1", "2026W2", "2026W3", "2026W4", "2026W5"},
         5,
         "(100% of all notifications; 7 facility-weeks not received: CSI Alpha (F5) (2026W2, 2026W3, 2026W4), CSI "
         "Beta (2026W3, 2026W4), F6 (2026W2, 2026W3)).",
         readings_7,
         false},
        {"week 3 not expected by the rates",
         {"2026W2", "2026W4"},
         4,
         "(100% of all notifications; 4 facility-weeks not received: CSI Alpha (F5) (2026W2, 2026W4), CSI Beta "
         "(2026W4), F6 (2026W2)).",
         "_Counted as nothing in the readings below: the 4 facility-weeks not received named above._",
         false},
        {"more than half of the expected reports missing",
         {"2026W2", "2026W3", "2026W4"},
         2,
         "(100% of all notifications; 7 facility-weeks not received: CSI Alpha (F5)",
         readings_7,
         true},
        {"no rates file: no week expected", {}, 0, "(100% of all notifications).", "", false},
        {"CSI Beta closed since January 2026: no week of it expected",
         {"2026W2", "2026W3", "2026W4"},
         5,
         "(100% of all notifications; 5 facility-weeks not received: CSI Alpha (F5) (2026W2, 2026W3, 2026W4), F6 "
         "(2026W2, 2026W3)).",
         "_Counted as nothing in the readings below: the 5 facility-weeks not received named above._",
         false,
         {{"facilities", {{"CSI Beta", {{"remark", "Closed since 2026-01"}}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(root() / "_metadata" / "reporting_rates_weekly.csv");
        rates::forget();
        if (!c.expected_weeks.empty()) expected_reports(c.expected_weeks, c.reports);
        const auto lines = run("2026Q1", "Q1 2026", "DUNOR", c.profile);
        ASSERT_FALSE(lines.empty());
        const std::string lead = "**Malaria** dominated the epidemiological profile with 100 cases ";
        const std::size_t at = lines[0].find(lead);
        ASSERT_NE(at, std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].rfind(c.named, at + lead.size()), at + lead.size()) << lines[0];
        // The readings below say that they count those facility-weeks as
        // nothing; most of them missing, no reading is drawn.
        EXPECT_EQ(holding(lines, "_Counted as nothing in the readings below"), c.readings.empty() ? 0u : 1u);
        if (!c.readings.empty()) EXPECT_EQ(holding(lines, c.readings), 1u);
        EXPECT_EQ(holding(lines, "_Figure to validate: weekly totals most of whose facility-weeks were not received, "
                                 "from which no epidemic pattern is read."),
                  c.to_validate ? 1u : 0u);
        EXPECT_EQ(bullets(lines).size(), c.to_validate ? 0u : 1u);
    }
    // French, and one facility-week in the singular.
    i18n::set_lang("fr");
    expected_reports({"2026W3"}, 4);
    write("_weekly/MAPEWK_Dunor_2025.csv", csv_of_cells({}));
    write("_weekly/MAPEWK_Dunor_2026.csv", csv_of_cells({{"cPalu", "2026W2", "F1", "30"},
                                                         {"cPalu", "2026W3", "F1", "30"},
                                                         {"cPalu", "2026W4", "F1", "30"},
                                                         {"cPalu", "2026W2", "F2", "30"}}));
    const auto lines = run();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find(nb("**Paludisme** a dominé le profil épidémiologique avec 120 cas (100_% de toutes les "
                               "notifications ; 1 semaine de formation non reçue : CSI Beta (2026W3)).")),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(holding(lines, "_Comptée comme nulle dans les lectures ci-dessous : la semaine de formation non reçue "
                             "nommée plus haut._"),
              1u);
}

TEST_F(HalvernSurveillance, TheMeaslesReadingDrawsNothingFromAnMr2FigureToValidate) {
    // Measles notified in week 3. While the district's MR2 figure (section
    // 7's MR1 → MR2 rate) stands, the reading speaks of MR2 uptake; where
    // it is to validate, the reading keeps the cases and the response and
    // says nothing of that uptake.
    weekly_file("2026", {{"cRoug", {{"2026W3", 1}}}});
    struct Case {
        std::string lang;
        bool mr2_to_validate;
        std::string alert;
    };
    const Case cases[] = {
        {"en", false,
         "**Measles** cases were notified (peak week 3). With sub-optimal MR2 coverage, susceptibles accumulate and "
         "an outbreak is plausible — take blood for IgM confirmation on every suspected case and ready a reactive "
         "vaccination response."},
        {"en", true,
         "**Measles** cases were notified (peak week 3); take blood for IgM confirmation on every suspected case and "
         "ready a reactive vaccination response."},
        {"fr", false,
         "Des cas de **rougeole** ont été notifiés (pic semaine 3). Avec une couverture RR2 sous-optimale, les "
         "susceptibles s'accumulent et une épidémie est plausible — prélever du sang pour confirmation IgM sur chaque "
         "cas suspect et préparer une riposte vaccinale."},
        {"fr", true,
         "Des cas de **rougeole** ont été notifiés (pic semaine 3) ; prélever du sang pour confirmation IgM sur chaque "
         "cas suspect et préparer une riposte vaccinale."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + (c.mr2_to_validate ? ", MR2 to validate" : ", MR2 as it stands"));
        i18n::set_lang(c.lang);
        report::Figures f("District_Dunor", "2026Q1");
        const auto lines = report::surveillance_section(f, "Q1 2026", "DUNOR", "2026", "2026Q1", report::Json::object(),
                                                        c.mr2_to_validate);
        EXPECT_EQ(bullets(lines), std::vector<std::string>{c.alert}) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernWeeklyGaps, DeathsOfADiseaseWhoseDeathLineNeverCameAreMissing) {
    // No facility sent a death line of influenza-like illness or measles:
    // their deaths and case fatality are missing, not 0. Meningitis's line
    // came holding 0: a recorded zero. Malaria's came from CSI Alpha (F1)
    // in week 2 but not from CSI Beta (F2), whose week 3 held cases: those
    // deaths count as nothing, and are named beside the case fatality and
    // under the table.
    write("_weekly/MAPEWK_Dunor_2026.csv",
          csv_of_cells({{"cGrip", "2026W2", "F1", "303"},
                        {"cPalu", "2026W2", "F1", "100"},
                        {"dPalu", "2026W2", "F1", "2"},
                        {"cPalu", "2026W3", "F2", "50"},
                        {"cRoug", "2026W2", "F1", "19"},
                        {"cRoug", "2026W3", "F2", "0"},
                        {"cMen", "2026W3", "F2", "3"},
                        {"dMen", "2026W3", "F2", "0"}}));
    struct Case {
        const char* lang;
        std::vector<std::string> rows;
        std::string missing, without, fatality;
    };
    const Case cases[] = {
        {"en",
         {"| Influenza-like illness | 303 | — | — |", "| Malaria | 150 | 2 | 1.3% |", "| Measles | 19 | — | — |",
          "| Meningitis | 3 | 0 | 0.0% |"},
         "_—: no facility sent the death line of the disease in the weeks of the period; its deaths are missing, not "
         "zero, and no case fatality is read from it._",
         "_Cases that came without the disease's death line, their deaths counted as nothing: Malaria: 1 "
         "facility-week, CSI Beta (2026W3)._",
         "**2** deaths were recorded among notified cases; the highest case-fatality was **Malaria** (1.3%; 1 "
         "facility-week with cases but without the death line, counted as nothing, named under the table), which "
         "warrants investigation."},
        {"fr",
         {"| Syndrome grippal | 303 | — | — |", nb("| Paludisme | 150 | 2 | 1,3_% |"), "| Rougeole | 19 | — | — |",
          nb("| Méningite | 3 | 0 | 0,0_% |")},
         "_— : aucune formation n'a envoyé la ligne des décès de la maladie dans les semaines de la période ; ses "
         "décès manquent, ils ne sont pas nuls, et aucune létalité n'en est lue._",
         "_Cas venus sans la ligne des décès de leur maladie, leurs décès comptés comme nuls : Paludisme : 1 semaine "
         "de formation, CSI Beta (2026W3)._",
         nb("**2** décès ont été enregistrés parmi les cas notifiés ; la létalité la plus élevée concernait "
            "**Paludisme** (1,3_% ; 1 semaine de formation avec des cas mais sans la ligne des décès, comptée comme "
            "nulle, nommée sous le tableau), ce qui justifie une investigation.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines = run();
        ASSERT_FALSE(lines.empty());
        std::vector<std::string> rows;
        for (const auto& line : lines)
            if (line.rfind("| ", 0) == 0 && line.rfind("| Disease", 0) != 0 && line.rfind("| Maladie", 0) != 0)
                rows.push_back(line);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(holding(lines, c.missing), 1u);
        EXPECT_EQ(holding(lines, c.without), 1u);
        EXPECT_NE(lines[0].find(c.fatality), std::string::npos) << lines[0];
    }
}

TEST_F(HalvernSurveillance, NoDeathIsReadFromDeathLinesThatNeverCame) {
    // Without any death line, no death is said to be recorded; with a line
    // of one disease holding 0, the others' deaths are said to be missing.
    struct Case {
        const char* what;
        const char* lang;
        std::vector<WeeklyRows> rows;
        std::string sentence;
    };
    const std::vector<WeeklyRows> none = {{"cRoug", {{"2026W2", 3}}}, {"cGrip", {{"2026W2", 5}}}};
    const std::vector<WeeklyRows> some = {{"cRoug", {{"2026W2", 3}}}, {"cGrip", {{"2026W2", 5}}},
                                          {"dGrip", {{"2026W2", 0}}}};
    const Case cases[] = {
        {"no death line", "en", none,
         "No death line came for the diseases notified: their deaths are missing (— in the table)."},
        {"no death line", "fr", none,
         "Aucune ligne des décès n'est venue pour les maladies notifiées : leurs décès manquent (— dans le "
         "tableau)."},
        {"one line of 0", "en", some,
         "No death was recorded among the notified cases of the diseases whose death line came; the others' deaths "
         "are missing (— in the table)."},
        {"one line of 0", "fr", some,
         "Aucun décès n'a été enregistré parmi les cas notifiés des maladies dont la ligne des décès est venue ; les "
         "décès des autres manquent (— dans le tableau)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.lang);
        i18n::set_lang(c.lang);
        weekly_file("2026", c.rows);
        const auto lines = run("2026Q1", "P");
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines[0].ends_with(c.sentence)) << lines[0];
    }
}
