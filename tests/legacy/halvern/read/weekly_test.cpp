// Weekly surveillance: the district's MAPE exports as weekly series per
// disease, maternal trackers apart, and the diseases ranked by cases.
#include <gtest/gtest.h>

#include "base/error.hpp"
#include "legacy/halvern/read/programme_files.hpp"
#include "legacy/halvern/read/reader_fixture.hpp"
#include "legacy/halvern/read/weekly.hpp"

namespace weekly = corvane::legacy::halvern::weekly;
using corvane::legacy::halvern::programme_files::FileNotFound;

namespace {

// The columns stand in the order in which row() joins its values, so the two must change together.
// The line break at the end lets a test append rows directly.
const char* HEADER = "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value,deleted\n";

// The category option combination is fixed at coc1, so rows differ as keys by element, period,
// orgunit or aoc. An empty deleted means the row counts. Values go in unquoted: a comma inside one
// would shift the columns after it.
std::string row(const std::string& element, const std::string& period, const std::string& value,
                const std::string& orgunit = "ou1", const std::string& deleted = "", const std::string& aoc = "aoc1") {
    return element + "," + period + "," + orgunit + ",coc1," + aoc + "," + value + "," + deleted + "\n";
}

class HalvernWeekly : public corvane::testing::ReaderTree {
protected:
    // The names vary on purpose. dTet (MAPE_DS_Deces and a space) and cChol (no underscore before
    // the disease) are still read as diseases, while lower (small "cas") and before (prefix not at
    // the start) are counted nowhere.
    HalvernWeekly() {
        catalogue({{"cPalu", "MAPE16_DS_Cas_Paludisme"},
                   {"dPalu", "MAPE16_DS_Décès_Paludisme"},
                   {"cRoug", "MAPE16_DS_Cas_Rougeole"},
                   {"cTet", "MAPE16_DS_Cas_Tétanos_néonatal"},
                   {"dTet", "MAPE_DS_Deces Tétanos_néonatal"},
                   {"cAcc", "MAPE16_DS_Cas_Accouchements"},
                   {"dMat", "MAPE16_DS_Décès_maternels"},
                   {"cChol", "MAPE16_DS_CasCholéra"},
                   {"lower", "MAPE16_DS_cas_Dengue"},
                   {"before", "X_MAPE16_DS_Cas_Dengue"},
                   {"other", "Nombre de consultations"}});
    }
};

}  // namespace

TEST_F(HalvernWeekly, WeekNumbers) {
    struct Case {
        const char* code;
        std::pair<int, int> key;
    };
    // The pair {0, 0} answers any code that is not four digits, a capital W and one or two digits
    // up to the very end. W7 and W07 give one key.
    const Case cases[] = {
        {"2025W7", {2025, 7}},  {"2025W07", {2025, 7}}, {"2025W53", {2025, 53}}, {"2024W1", {2024, 1}},
        {"2025W100", {0, 0}},   {"2025BiW7", {0, 0}},   {"202501", {0, 0}},      {"25W7", {0, 0}},
        {"2025w7", {0, 0}},     {" 2025W7", {0, 0}},    {"2025W7\n", {0, 0}},    {"", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(weekly::week_num(c.code), c.key);
    }
}

TEST_F(HalvernWeekly, SeriesByDiseaseAndWeek) {
    write("_weekly/MAPEWK_Dunor_2025.csv",
          std::string(HEADER) + row("cPalu", "2025W2", "10") + row("cPalu", "2025W10", "4", "ou2") +
              row("cPalu", "2025W2", "6", "ou2") + row("dPalu", "2025W2", "1") + row("cRoug", "2025W1", "3") +
              row("cTet", "2025W1", "2") + row("dTet", "2025W1", "3") + row("cAcc", "2025W3", "40") +
              row("dMat", "2025W11", "1") + row("cChol", "2025W1", "5") + row("lower", "2025W1", "9") +
              row("before", "2025W1", "9") + row("other", "2025W12", "9") + row("unknown", "2025W13", "9"));
    const auto data = weekly::load("Dunor", 2025);
    // A week enters the list only through a row that counts: W12 (a name outside the pattern) and
    // W13 (an unknown id) are absent, W3 and W11 come from the maternal rows. W10 follows W3, by
    // number and not as text.
    EXPECT_EQ(data.weeks, (std::vector<std::string>{"2025W1", "2025W2", "2025W3", "2025W10", "2025W11"}));
    ASSERT_EQ(data.cases.size(), 4u);
    EXPECT_EQ(data.cases.begin()->first, "Paludisme");
    EXPECT_DOUBLE_EQ(*data.cases.find("Paludisme")->find("2025W2"), 16);
    EXPECT_DOUBLE_EQ(*data.cases.find("Paludisme")->find("2025W10"), 4);
    EXPECT_TRUE(data.cases.contains("Tétanos néonatal"));
    EXPECT_TRUE(data.cases.contains("Choléra"));
    EXPECT_DOUBLE_EQ(*data.deaths.find("Tétanos néonatal")->find("2025W1"), 3);
    EXPECT_EQ(data.deaths.size(), 2u);
    // Deliveries are the one event, and the two death series are Paludisme and the tetanus, so the
    // maternal deaths stand in neither map although their week W11 is listed.
    EXPECT_EQ(data.events.size(), 1u);
    EXPECT_DOUBLE_EQ(*data.events.find("Accouchements"), 40);

    const auto rows = weekly::totals(data);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].disease, "Paludisme");
    EXPECT_DOUBLE_EQ(rows[0].cases, 20);
    EXPECT_DOUBLE_EQ(rows[0].deaths, 1);
    // Deaths per hundred cases: 1 of 20 gives 5. The rate has no ceiling, so the tetanus below, 3
    // deaths on 2 cases, gives 150.
    EXPECT_DOUBLE_EQ(rows[0].cfr, 5);
    EXPECT_EQ(rows[1].disease, "Choléra");
    // Rougeole and the tetanus: 3 and 2 cases; more deaths than cases.
    EXPECT_EQ(rows[2].disease, "Rougeole");
    EXPECT_DOUBLE_EQ(rows[2].deaths, 0);
    EXPECT_DOUBLE_EQ(rows[2].cfr, 0);
    EXPECT_EQ(rows[3].disease, "Tétanos néonatal");
    EXPECT_DOUBLE_EQ(rows[3].cfr, 150);
}

TEST_F(HalvernWeekly, FirstKeyWinsAcrossFiles) {
    // Files in code-point order of their names: _2025W01 before _2025W02.
    write("_weekly/MAPEWK_Dunor_2025W02.csv", std::string(HEADER) + row("cPalu", "2025W1", "100") +
                                                  row("cPalu", "2025W2", "7"));
    // Written second but read first, so the outcome cannot hang on the order of creation.
    write("_weekly/MAPEWK_Dunor_2025W01.csv",
          std::string(HEADER) + row("cPalu", "2025W1", "1", "ou1", "true") + row("cPalu", "2025W1", "") +
              row("cPalu", "2025W1", "2") + row("cPalu", "2025W1", "3") +
              // Another attribute option combination is another value.
              row("cPalu", "2025W1", "4", "ou1", "", "aoc2") + row("cPalu", "2025W1", "5", "ou1", "TRUE"));
    const auto data = weekly::load("Dunor");
    // A deleted row, in either spelling, and a blank value do not take their key: 2 is the first
    // value for aoc1, the 3 after it is a repeat, and aoc2 adds 4. The 100 of the later file meets
    // a key already taken, while its W2 is new and counts.
    EXPECT_DOUBLE_EQ(*data.cases.find("Paludisme")->find("2025W1"), 2 + 4);
    EXPECT_DOUBLE_EQ(*data.cases.find("Paludisme")->find("2025W2"), 7);
}

TEST_F(HalvernWeekly, YearFilterAndOrder) {
    write("_weekly/MAPEWK_Dunor_x.csv", std::string(HEADER) + row("cPalu", "2024W52", "1") +
                                            row("cPalu", "2025W10", "1") + row("cPalu", "2025W2", "1") +
                                            row("cPalu", "2025W1", "1") + row("cPalu", "2025WX", "1"));
    // 2025WX has no week number, so it sorts before every real week, yet the year filter keeps it
    // for 2025 and drops it for 2024. A year of 0 filters nothing.
    EXPECT_EQ(weekly::load("Dunor").weeks,
              (std::vector<std::string>{"2025WX", "2024W52", "2025W1", "2025W2", "2025W10"}));
    EXPECT_EQ(weekly::load("Dunor", 0).weeks.size(), 5u);
    EXPECT_EQ(weekly::load("Dunor", 2025).weeks, (std::vector<std::string>{"2025WX", "2025W1", "2025W2", "2025W10"}));
    EXPECT_EQ(weekly::load("Dunor", 2024).weeks, (std::vector<std::string>{"2024W52"}));
}

TEST_F(HalvernWeekly, FilesByTheDistrictKeyLiterally) {
    // The key puts an underscore for the space. Each file holding 100 is a decoy: the name with a
    // space, the wrong extension, the wrong folder.
    write("_weekly/MAPEWK_Ash_Vale_2026.csv", std::string(HEADER) + row("cPalu", "2026W1", "8"));
    write("_weekly/MAPEWK_Ash Vale_2026.csv", std::string(HEADER) + row("cPalu", "2026W1", "100"));
    write("_weekly/MAPEWK_Dunor_2026.txt", std::string(HEADER) + row("cPalu", "2026W1", "100"));
    write("_weekly/MAPEWK_Dunor_2026.csv", std::string(HEADER) + row("cPalu", "2026W1", "3"));
    write("MAPEWK_Dunor_2026.csv", std::string(HEADER) + row("cPalu", "2026W1", "100"));
    EXPECT_DOUBLE_EQ(*weekly::load("Ash Vale", 2026).cases.find("Paludisme")->find("2026W1"), 8);
    EXPECT_DOUBLE_EQ(*weekly::load("Dunor", 2026).cases.find("Paludisme")->find("2026W1"), 3);
    // No wildcard, no separator, no way out of the folder.
    for (const char* name : {"*", "Dun*", "Dun?r", "[D]unor", "../_weekly/MAPEWK_Dunor", "x/../Dunor", "..",
                             "Dunor/..", "Du\\nor", ""}) {
        SCOPED_TRACE(name);
        // Such a name gives an empty result and no exception.
        const auto data = weekly::load(name, 2026);
        EXPECT_TRUE(data.weeks.empty());
        EXPECT_TRUE(data.cases.empty());
    }
}

TEST_F(HalvernWeekly, NoFilesNoCatalogue) {
    // No export is an empty result, but no catalogue is an error, and so is a catalogue with an
    // entry lacking its name or one that is an object and not a list.
    EXPECT_TRUE(weekly::load("Dunor", 2026).weeks.empty());
    std::filesystem::remove(root() / "_metadata" / "all_dataelements.json");
    EXPECT_THROW(weekly::load("Dunor", 2026), FileNotFound);
    write("_metadata/all_dataelements.json", "[{\"id\": \"x\"}]");
    EXPECT_THROW(weekly::load("Dunor", 2026), corvane::base::ValueError);
    write("_metadata/all_dataelements.json", "{\"id\": \"x\", \"name\": \"y\"}");
    EXPECT_THROW(weekly::load("Dunor", 2026), corvane::base::ValueError);
}

TEST_F(HalvernWeekly, BrokenExports) {
    write("_weekly/MAPEWK_Dunor_a.csv", "dataelement,period,orgunit\n");
    // Columns are demanded by rows, not by the header: without rows the lacking ones go unnoticed.
    EXPECT_TRUE(weekly::load("Dunor").weeks.empty());
    // The value column is needed by the first row not deleted.
    write("_weekly/MAPEWK_Dunor_a.csv", "dataelement,period,orgunit,deleted\ncPalu,2026W1,ou1,true\n");
    EXPECT_TRUE(weekly::load("Dunor").weeks.empty());
    write("_weekly/MAPEWK_Dunor_a.csv", "dataelement,period,orgunit,deleted\ncPalu,2026W1,ou1,\n");
    EXPECT_THROW(weekly::load("Dunor"), corvane::base::ValueError);
    write("_weekly/MAPEWK_Dunor_a.csv", "dataelement,value,orgunit\ncPalu,3,ou1\n");
    EXPECT_THROW(weekly::load("Dunor"), corvane::base::ValueError);
    write("_weekly/MAPEWK_Dunor_a.csv", std::string(HEADER) + row("cPalu", "2026W1", "\xff"));
    EXPECT_THROW(weekly::load("Dunor"), corvane::base::ValueError);
}

TEST_F(HalvernWeekly, MalariaDeathsOnTheFormsOwnLineCountOnceAWeek) {
    // The weekly form records malaria deaths on its own line at each
    // facility; the district summary, where it has one, counts the same.
    catalogue({{"cPalu", "MAPE16_DS_Cas_Paludisme"},
               {"dPalu", "MAPE16_DS_Décès_Paludisme"},
               {"fPalu", "MAPE_Décès_Paludisme"}});
    write("_weekly/MAPEWK_Dunor_2026.csv",
          std::string(HEADER) + row("cPalu", "2026W2", "40") + row("cPalu", "2026W3", "30") +
              row("fPalu", "2026W2", "1", "ou1") + row("fPalu", "2026W2", "1", "ou2") +
              row("fPalu", "2026W3", "1", "ou1") + row("dPalu", "2026W3", "1", "dist"));
    const auto data = weekly::load("Dunor", 2026);
    const auto* deaths = data.deaths.find("Paludisme");
    ASSERT_NE(deaths, nullptr);
    const double* week2 = deaths->find("2026W2");
    const double* week3 = deaths->find("2026W3");
    ASSERT_NE(week2, nullptr);
    ASSERT_NE(week3, nullptr);
    // Week 2 has the form's line alone, 1 + 1 over two facilities. In week 3 the form and the
    // district summary tell the same death, so it stays 1 and the total is 3, not 4.
    EXPECT_DOUBLE_EQ(*week2, 2);
    EXPECT_DOUBLE_EQ(*week3, 1);
    const auto rows = weekly::totals(data);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].deaths, 3);
}
