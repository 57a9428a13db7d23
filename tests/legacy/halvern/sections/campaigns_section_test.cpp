// Section 7b (supplementary campaigns) on small data trees: the campaign
// exports' branch and the routine immunisation branch against golden
// Markdown in both languages, the single-month note, the surge test at its
// factor and floor, a zero typical month, more than ten surges, ties, and
// the shared campaign folder's other years left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/sections/maternal_fixture.hpp"

namespace i18n = corvane::legacy::halvern::i18n;
using namespace corvane::testing::maternal;
using corvane::testing::document;
using corvane::testing::Json;

namespace {

const std::string CAMP_MR1 =
    "RMA2026_4.1_9.Nombre d'enfants de 0-11 mois ayant reçu la 1ère dose de vaccin contre la Rougeole et la Rubéole";
const std::string CAMP_BCG = "RMA2026_4.1_1.Nombre d'enfants de 0-11 mois ayant reçu le vaccin BCG";
const std::string CAMP_YF = "RMA2026_4.1_10.Nombre d'enfants de 0-11 mois vaccinés contre la fièvre jaune";
const std::string CAMP_OPV = "RMA2026_4.1_3.Nombre d'enfants de 0-11 mois ayant reçu le vaccin VPO3";

const char* CAMP_HEADER = "dataelement,period,orgunit,categoryoptioncombo,value,deleted\n";

std::string camp_row(const std::string& element, const std::string& orgunit, double value) {
    return element + ",2026," + orgunit + ",coc1," + std::to_string(value) + ",\n";
}

class HalvernCampaignsSection : public MaternalTree {
protected:
    HalvernCampaignsSection() {
        std::vector<std::pair<std::string, std::string>> names{
            {"milda", "CAMP_MILDA distribuées"},
            {"menages", "CAMP_MILDA Ménages dénombrés"},
            {"tra", "MTN_TRA Personnes traitées | trachome"},
        };
        for (int i = 1; i <= 12; ++i)
            names.emplace_back("fl" + std::to_string(i), "MTN_FL Personnes traitées, site " + std::to_string(i));
        catalogue(names);
    }

    // The month documents of the period: element -> one value per month,
    // given from its first month; a month past the values has no document.
    void months(const std::string& period, const std::map<std::string, std::vector<double>>& series) const {
        const auto codes = report::Trend::months_of(period);
        for (std::size_t m = 0; m < codes.size(); ++m) {
            std::vector<Json> rows;
            for (const auto& [element, values] : series)
                if (m < values.size()) rows.push_back(row(element, {{ALPHA, values[m]}}));
            if (!rows.empty()) put_doc(codes[m], "District_Dunor", document("District Dunor", rows));
        }
    }
    // The section over a period document holding each element once.
    report::Lines run(const std::vector<std::string>& elements, const std::string& period = "2026Q1",
                      const std::string& plabel = "Q1 2026") {
        std::vector<Json> rows;
        for (const auto& e : elements) rows.push_back(row(e, {{ALPHA, 1}}));
        report::Figures figs("District_Dunor", period);
        report::Trend trend("District_Dunor", period);
        report::Lines lines =
            report::campaigns_section(document("District Dunor", rows, period), "DUNOR", period, plabel, figs, trend);
        EXPECT_EQ(figs.n, 0);
        return lines;
    }
    // The surge rows of the section's table.
    static report::Lines surge_rows(const report::Lines& lines) {
        report::Lines out;
        for (const auto& line : lines)
            if (line.rfind("| ", 0) == 0 && line.find("\u00D7 |") != std::string::npos) out.push_back(line);
        return out;
    }
    void exports() const {
        std::string llin = CAMP_HEADER;
        llin += camp_row("milda", "ou1", 1200) + camp_row("milda", "ou2", 800.5) + camp_row("menages", "ou1", 350);
        for (int i = 1; i <= 12; ++i) llin += camp_row("fl" + std::to_string(i), "ou" + std::to_string(i), 100 * i);
        write("2026/CAMP_2026_Dunor.csv", llin);
        // Another year in the shared folder stays out.
        write("_campaigns/CAMP_2023_Dunor.csv", std::string(CAMP_HEADER) + camp_row("tra", "ou1", 77));
    }
};

}  // namespace

TEST_F(HalvernCampaignsSection, DatasetBranchGoldenInBothLanguages) {
    exports();
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        const report::Lines lines = run({CAMP_MR1}, "2026Q1", "Q1 2026");
        expect_golden_lines(lines, lang == "fr" ? "campaigns_datasets_fr.md" : "campaigns_datasets.md");
        // Three campaigns: both bed-net rows share their elements; twelve
        // filariasis elements show the eight largest.
        EXPECT_EQ(holding(lines, lang == "fr" ? "Personnes traitées, site" : "Persons treated, site"), 9u);
        // No dataset code on the page.
        EXPECT_EQ(holding(lines, "MTN_FL"), 0u);
        EXPECT_EQ(holding(lines, "CAMP_"), 0u);
        EXPECT_EQ(holding(lines, "site 5 |"), 1u);
        EXPECT_EQ(holding(lines, "site 4 |"), 0u);
        EXPECT_EQ(holding(lines, "trachome"), 0u);
    }
}

TEST_F(HalvernCampaignsSection, DatasetBranchAlsoForAMonthAndWithoutRoutineData) {
    write("202602/CAMP_202602_Dunor.csv",
          std::string(CAMP_HEADER) + camp_row("menages", "ou1", 35) + camp_row("milda", "ou1", 60));
    months("2026Q1", {{CAMP_MR1, {10, 100, 10}}});
    const auto lines = run({CAMP_MR1}, "202602", "February 2026");
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "During February 2026, **2** supplementary campaign(s) were recorded in the district: LLIN "
                        "(bed-net) mass distribution, LLIN campaign \u2014 population census.");
    EXPECT_EQ(holding(lines, "surge"), 0u);
}

TEST_F(HalvernCampaignsSection, AYearsExportIsNotDatedToTheMonth) {
    // January's report reads the year's export: its campaigns are the
    // year's, not "During January 2026".
    write("2026/CAMP_2026_Dunor.csv", std::string(CAMP_HEADER) + camp_row("tra", "ou1", 7));
    months("2026Q1", {{CAMP_MR1, {10, 10, 10}}});
    auto lines = run({CAMP_MR1}, "202601", "January 2026");
    EXPECT_EQ(lines.front(), "The campaign exports of 2026 record **1** supplementary campaign(s) in the district: NTD "
                             "MDA \u2014 Trachoma.");
    i18n::set_lang("fr");
    lines = run({CAMP_MR1}, "202601", "Janvier 2026");
    EXPECT_EQ(lines.front(), "Les exports de campagnes de 2026 enregistrent **1** campagne(s) supplémentaire(s) dans le "
                             "district : Traitement de masse MTN \u2014 Trachome.");
    i18n::set_lang("en");
    // The year's own report: the export is the period's.
    lines = run({CAMP_MR1}, "2026", "Year 2026");
    EXPECT_EQ(lines.front().rfind("During Year 2026, **1** supplementary", 0), 0u) << lines.front();
}

TEST_F(HalvernCampaignsSection, AnotherYearOfTheSharedFolderStaysOut) {
    write("_campaigns/CAMP_2023_Dunor.csv", std::string(CAMP_HEADER) + camp_row("tra", "ou1", 77));
    months("2026Q1", {{CAMP_MR1, {10, 10, 10}}});
    auto lines = run({CAMP_MR1});
    EXPECT_EQ(lines.front().rfind("The dedicated mass-campaign datasets", 0), 0u);
    write("_campaigns/CAMP_2026_Dunor.csv", std::string(CAMP_HEADER) + camp_row("tra", "ou1", 7));
    lines = run({CAMP_MR1});
    // The shared folder's export is the year's: it is not dated to the quarter.
    EXPECT_EQ(lines.front(), "The campaign exports of 2026 record **1** supplementary campaign(s) in the district: NTD "
                             "MDA \u2014 Trachoma.");
    // An element name is made safe for its cell.
    EXPECT_EQ(holding(lines, " \u2223 trachome | 7 | 1 |"), 1u);
}

TEST_F(HalvernCampaignsSection, RoutineBranchGoldenInBothLanguages) {
    months("2026Q1", {{CAMP_MR1, {10, 1040, 12}}, {CAMP_OPV, {5, 5, 30}}, {CAMP_BCG, {8, 9, 10}}});
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        const report::Lines lines = run({CAMP_MR1, CAMP_OPV, CAMP_BCG}, "2026Q1", "Q1 2026");
        expect_golden_lines(lines, lang == "fr" ? "campaigns_routine_fr.md" : "campaigns_routine.md");
    }
}

TEST_F(HalvernCampaignsSection, SingleMonthNoteInBothLanguages) {
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        const report::Lines lines = run({CAMP_MR1}, "202602", lang == "fr" ? "Février 2026" : "February 2026");
        expect_golden_lines(lines, lang == "fr" ? "campaigns_month_fr.md" : "campaigns_month.md");
        EXPECT_EQ(lines.size(), 1u);
    }
}

TEST_F(HalvernCampaignsSection, SurgeAtTheFactorAndTheFloor) {
    struct Case {
        const char* what;
        std::vector<double> series;
        std::string row;  // empty: no surge
    };
    const Case cases[] = {
        {"exactly 2.2 times is no surge", {10, 10, 22}, ""},
        {"just above 2.2 times", {10, 10, 23}, "| Measles/RR | Mar | 23 | 10 | 2.3\u00D7 |"},
        {"20 doses are under the floor", {5, 5, 20}, ""},
        {"21 doses pass the floor", {5, 5, 21}, "| Measles/RR | Mar | 21 | 5 | 4.2\u00D7 |"},
        {"a zero typical month gives no surge", {0, 0, 500}, ""},
        {"even a quarter's upper middle value is typical", {1, 0, 0}, ""},
        {"the month under test counts in the median", {30, 30, 100}, "| Measles/RR | Mar | 100 | 30 | 3.3\u00D7 |"},
        {"two months are too short a series", {5, 100}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* m : {"202601", "202602", "202603"}) std::filesystem::remove_all(root() / m);
        months("2026Q1", {{CAMP_MR1, c.series}});
        const auto lines = run({CAMP_MR1});
        const auto rows = surge_rows(lines);
        if (c.row.empty()) {
            EXPECT_TRUE(rows.empty());
            EXPECT_EQ(holding(lines, "No supplementary-activity surge was detected"), 1u);
        } else {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0], c.row);
            EXPECT_EQ(holding(lines, "detected in **Mar**, when"), 1u);
        }
    }
}

TEST_F(HalvernCampaignsSection, MoreThanTenSurgesNameEveryMonthAndTableTheTenLargest) {
    // Seven ordinary months a year per antigen, five surging ones.
    std::map<std::string, std::vector<double>> series;
    auto surging = [](int from, double base) {
        std::vector<double> v(12, 10);
        for (int i = 0; i < 5; ++i) v[static_cast<std::size_t>(from + i)] = base + i;
        return v;
    };
    series[CAMP_MR1] = surging(0, 100);   // Jan to May
    series[CAMP_BCG] = surging(5, 200);   // Jun to Oct
    series[CAMP_OPV] = surging(7, 300);   // Aug to Dec
    months("2026", series);
    const auto lines = run({CAMP_MR1, CAMP_BCG, CAMP_OPV}, "2026", "the year 2026");
    EXPECT_EQ(holding(lines, "detected in **Jan, Feb, Mar, Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, Dec**, when"), 1u);
    const auto rows = surge_rows(lines);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.front(), "| OPV | Dec | 304 | 10 | 30.4\u00D7 |");
    EXPECT_EQ(rows.back(), "| BCG | Jun | 200 | 10 | 20.0\u00D7 |");
    EXPECT_EQ(holding(rows, "Measles/RR"), 0u);
}

TEST_F(HalvernCampaignsSection, EqualDosesKeepTheAntigenOrderThenTheMonthOrder) {
    std::vector<double> mr1(12, 5), opv(12, 5);
    mr1[1] = mr1[2] = opv[0] = 50;
    months("2026", {{CAMP_MR1, mr1}, {CAMP_OPV, opv}});
    const auto rows = surge_rows(run({CAMP_OPV, CAMP_MR1}, "2026", "the year 2026"));
    EXPECT_EQ(rows, (report::Lines{"| Measles/RR | Feb | 50 | 5 | 10.0\u00D7 |", "| Measles/RR | Mar | 50 | 5 | 10.0\u00D7 |",
                                   "| OPV | Jan | 50 | 5 | 10.0\u00D7 |"}));
}

TEST_F(HalvernCampaignsSection, MissingMonthsAndAbsentElements) {
    // The element is absent from February's document: a zero there. March
    // has no document: no value at all, so two values are too short.
    months("2026Q1", {{CAMP_MR1, {40}}, {CAMP_BCG, {1, 1}}});
    const auto lines = run({CAMP_MR1});
    EXPECT_TRUE(surge_rows(lines).empty());
    // With March's document the series 40, 0, 0 has a typical month of 0.
    put_doc("202603", "District_Dunor", document("District Dunor", {row(CAMP_BCG, {{ALPHA, 1}})}));
    EXPECT_TRUE(surge_rows(run({CAMP_MR1})).empty());
    // No antigen in the period document: nothing examined.
    months("2026Q1", {{CAMP_YF, {5, 5, 60}}});
    EXPECT_TRUE(surge_rows(run({CAMP_MR1})).empty());
    EXPECT_EQ(surge_rows(run({CAMP_YF})), (report::Lines{"| Yellow fever | Mar | 60 | 5 | 12.0\u00D7 |"}));
}

TEST_F(HalvernCampaignsSection, ASurgeIsReadOverTheFacilitiesThatSentEveryMonth) {
    // CSI Alpha sends MR1 every month (30, 30, 40); CSI Beta sent January
    // alone (100). The district's series (130, 30, 40) holds no surge, nor
    // does Alpha's. With Beta in March alone (30, 30, 140): the district
    // "surges" in March from Beta's month alone; over Alpha it does not.
    struct Case {
        const char* what;
        std::size_t beta_month;
        double alpha_march;
        std::string row;
    };
    const Case cases[] = {
        {"a month sent by one facility alone is no surge", 2, 40, ""},
        {"a surge of the facilities that sent every month", 0, 100, "| Measles/RR | Mar | 100 | 30 | 3.3\u00D7 |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double alpha[] = {30, 30, c.alpha_march};
        for (std::size_t m = 0; m < 3; ++m) {
            Values mr1 = {{ALPHA, alpha[m]}};
            if (m == c.beta_month) mr1.emplace_back(BETA, 100);
            put_doc("20260" + std::to_string(m + 1), "District_Dunor", document("District Dunor", {row(CAMP_MR1, mr1)}));
        }
        const auto lines = run({CAMP_MR1});
        const auto rows = surge_rows(lines);
        if (c.row.empty()) {
            EXPECT_TRUE(rows.empty()) << ::testing::PrintToString(lines);
            continue;
        }
        ASSERT_EQ(rows.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_EQ(rows[0], c.row);
        EXPECT_EQ(holding(lines, "_Counted over the facilities that sent the antigen in every month of the period; "
                                 "not counted, for a month not received: Measles/RR: CSI Beta (Feb 2026, Mar 2026)._"),
                  1u)
            << ::testing::PrintToString(lines);
    }
}

TEST_F(HalvernCampaignsSection, ACellLeftBlankIsNamedUnderItsTableAndCountsNoFacility) {
    // ou1 sent 120, ou2 a real 0 and ou3 left its cell blank: the
    // facilities column counts ou1 and ou2, and the note names ou3's cell
    // under the campaign's table, by the org-unit tree's name. Two units of
    // one name are told apart by their ids.
    write("_metadata/orgunit_tree_LM.json",
          R"([{"id": "ou1", "name": "CSI Alpha", "level": 5}, {"id": "ou2", "name": "CSI Beta", "level": 5},)"
          R"( {"id": "ou3", "name": "CSI Gamma", "level": 5}, {"id": "ou4", "name": "CSI Gamma", "level": 5}])");
    write("2026/CAMP_2026_Dunor.csv", std::string(CAMP_HEADER) + camp_row("menages", "ou1", 120) +
                                          camp_row("menages", "ou2", 0) + "menages,2026,ou3,coc1,,\n");
    struct Case {
        std::string lang, row, note;
    };
    const Case cases[] = {
        {"en", "| Households counted | 120 | 2 |",
         "_Cells left blank in the forms, counted as nothing: CSI Gamma (2026: Households counted)._"},
        {"fr", "| Ménages dénombrés | 120 | 2 |",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CSI Gamma (2026 : Ménages "
         "dénombrés)._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const report::Lines lines = run({CAMP_MR1}, "2026Q1", "Q1 2026");
        const auto table_row = std::find(lines.begin(), lines.end(), c.row);
        ASSERT_NE(table_row, lines.end()) << text_of(lines);
        // The note stands under the table, after its empty line.
        ASSERT_LT(table_row + 2, lines.end());
        EXPECT_EQ(*(table_row + 2), c.note) << text_of(lines);
    }
    // ou4 left a cell blank too: the two units named CSI Gamma are told
    // apart.
    write("2026/CAMP_2026_Dunor.csv", std::string(CAMP_HEADER) + camp_row("menages", "ou1", 120) +
                                          "menages,2026,ou3,coc1,,\nmenages,2026,ou4,coc1,,\n");
    i18n::set_lang("en");
    const report::Lines lines = run({CAMP_MR1}, "2026Q1", "Q1 2026");
    EXPECT_EQ(holding(lines, "_Cells left blank in the forms, counted as nothing: CSI Gamma (ou3) (2026: Households "
                             "counted), CSI Gamma (ou4) (2026: Households counted)._"),
              1u)
        << text_of(lines);
}
