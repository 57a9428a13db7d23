// Sections 4.1.10 and 4.1.11 on models written by hand: the single-month
// sentence, the case-folded facility rows with their red months, a month no
// facility recorded, and Penta 3 across one, two and five years, a run over
// the turn of the year, equal totals and none at all. Golden Markdown in
// both languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "legacy/epi_report/district/areas_and_facilities.hpp"
#include "legacy/epi_report/district/unit_support.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/word/figures.hpp"

namespace s2 = corvane::legacy::epi_report::epi_sections2;
namespace formatting = corvane::legacy::epi_report::formatting;
using namespace corvane::testing::epi;
using namespace corvane::testing::epi::sections2;
using History = corvane::base::OrderedMap<const epi_data::Model*>;

namespace {

// Held as a std::string so it can stand among the cells of an expected Lines row.
const std::string DASH_TEXT(formatting::DASH);

// Three facilities over 2026Q1: "csi beta" (lower case) between CSI Alpha
// and CSI Gamma; CSI Alpha's March far below its median; nobody recorded
// Penta 3 in March.
HandModel monthly_model() {
    HandModel m;
    // Medians are 40 for CSI Alpha (40, 42, 10), 11 for csi beta and 21 for CSI Gamma. Only CSI
    // Alpha's March, at a quarter of its median, drops sharply; the other two sit exactly on
    // theirs in March.
    for (const auto& [month, alpha, beta, gamma] : std::vector<std::tuple<const char*, int, int, int>>{
             {"202601", 40, 10, 20}, {"202602", 42, 12, 22}, {"202603", 10, 11, 21}}) {
        m.facility_month("CSI Alpha", month, "Penta1", alpha);
        m.facility_month("csi beta", month, "Penta1", beta);
        m.facility_month("CSI Gamma", month, "Penta1", gamma);
        // Penta 3 becomes 35 in January and 37 in February, for CSI Alpha alone. The month is a
        // const char*, so it is wrapped in a std::string to compare text and not pointers.
        if (std::string(month) != "202603") m.facility_month("CSI Alpha", month, "Penta3", alpha - 5);
    }
    // A vaccine outside the two grids: the row count of ten asserted below holds only if BCG adds
    // no table.
    m.facility_month("CSI Gamma", "202601", "BCG", 3);
    return m;
}

// A model of one period whose months carry these Penta 3 totals (a month
// without a value holds data all the same).
struct YearModel {
    YearModel(const std::string& period, const std::vector<std::string>& months,
              const std::map<std::string, double>& penta3, std::optional<double> total)
        : model("Dunor", period, months) {
        // Marks the listed months as present even where penta3 has no value for them, which keeps
        // "no Penta 3 recorded" distinct from "month not imported".
        model.months_present = months;
        for (const auto& month : months) {
            auto& doses = epi_data::entry(model.month_totals, month);
            doses.set("BCG", 1);
            // A month missing from the map stays unset and is not written as 0, because the tests
            // expect a dash there.
            if (const auto it = penta3.find(month); it != penta3.end()) doses.set("Penta3", it->second);
        }
        // The total is passed in, not summed from the months, so callers must keep the two in
        // step. With nullopt the indicator stays unset.
        if (total) model.indicators.set("Penta3", *total);
    }
    epi_data::Model model;
};

// Owns the year models and the history that points into them. Holding each model through a
// unique_ptr keeps its address fixed when the vector grows or the struct is moved, so the raw
// pointers in history stay valid as long as the Years object lives.
struct Years {
    std::vector<std::unique_ptr<YearModel>> held;
    History history;
    void add(const std::string& period, const std::vector<std::string>& months,
             const std::map<std::string, double>& penta3, std::optional<double> total) {
        held.push_back(std::make_unique<YearModel>(period, months, penta3, total));
        history.set(period, &held.back()->model);
    }
};

// Builds count first quarters ending at 2026: 1 gives 2026 alone, 5 gives 2022 to 2026.
Years quarters(int count) {
    Years years;
    for (int y = 2026 - count + 1; y <= 2026; ++y) {
        const std::string year = std::to_string(y);
        // Each year lies 10 above the one before: 2022 starts at 100 and 2026 at 140, so no two
        // totals are equal.
        const double base = 100 + 10 * (y - 2022);
        // 3 * base + 3 is the sum of base, base + 1 and base + 2: 303 for 2022 and 423 for 2026.
        years.add(year + "Q1", {year + "01", year + "02", year + "03"},
                  {{year + "01", base}, {year + "02", base + 1}, {year + "03", base + 2}}, 3 * base + 3);
    }
    return years;
}

// The history holds plain pointers, so the Years it came from must outlive the context returned
// here.
report_context::Context with_history(const epi_data::Model& model, const History& history, const std::string& lang,
                                     figures::Figures* figs = nullptr) {
    auto ctx = hand_context(model, nullptr, lang, figs);
    ctx.history = history;
    return ctx;
}

// Works only while a test is running, since current_test_info() is null otherwise. The test name
// and suffix keep the stems apart, as in sections2_OneAndFiveYearsAndTheChart_en.
std::string test_stem(const std::string& lang) {
    return std::string("sections2_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + lang;
}

}  // namespace

TEST(EpiByMonthSection, ASingleMonthIsFourLinesAndNoFacilityTwo) {
    // The temporary HandModel lives until the end of the whole expression, so the context may
    // refer to it during the call.
    EXPECT_EQ(s2::by_month(hand_context(HandModel("202601").model, nullptr, "en")),
              (Lines{"### 4.1.10 Month by month within the period", "",
                     "The period is a single month, so there is no within-period trend to show.", ""}));
    // The default model covers a quarter but has no facility, so neither the single-month sentence
    // nor a table follows the heading.
    EXPECT_EQ(s2::by_month(hand_context(HandModel().model, nullptr, "en")),
              (Lines{"### 4.1.10 Month by month within the period", ""}));
}

TEST(EpiByMonthSection, CaseFoldedRowsRedMonthsAndTheEmptyMonth) {
    const HandModel m = monthly_model();
    const Lines lines = s2::by_month(hand_context(m.model, nullptr, "en"));
    // Three months stand on the portrait page; a year's twelve take a
    // landscape page each grid.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[[PAGE:LANDSCAPE]]"), 0);
    HandModel year("2025");
    // Months below 10 need the leading zero to form keys such as 202501. The doses run from 11 to
    // 22.
    for (int month = 1; month <= 12; ++month)
        year.facility_month("CSI Alpha", "2025" + std::string(month < 10 ? "0" : "") + std::to_string(month), "Penta1",
                            10 + month);
    const Lines wide = s2::by_month(hand_context(year.model, nullptr, "en"));
    // Only Penta1 was entered, yet two landscape pages are expected: the Penta 3 grid is printed
    // even without data. Each switch to landscape needs a matching return to portrait.
    EXPECT_EQ(std::count(wide.begin(), wide.end(), "[[PAGE:LANDSCAPE]]"), 2);
    EXPECT_EQ(std::count(wide.begin(), wide.end(), "[[PAGE:PORTRAIT]]"), 2);
    const auto rows = read_back(lines);
    // Two grids of five rows: a header, three facilities and the district. Penta1 fills rows 0 to
    // 4 and Penta 3 rows 5 to 9. The ASSERT stops the test before a wrong count could make the
    // indexes below run past the end.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], (Lines{"Health facility", "January", "February", "March"}));
    EXPECT_EQ(rows[1][0], "CSI Alpha");
    // A plain byte comparison would put the lower-case name last, after CSI Gamma.
    EXPECT_EQ(rows[2][0], "csi beta");
    EXPECT_EQ(rows[3][0], "CSI Gamma");
    EXPECT_EQ(rows[4][0], "DUNOR");
    EXPECT_TRUE(rows[1][3].starts_with("{{R}}")) << rows[1][3];
    // csi beta's March value of 11 equals its median, so it must stay unmarked.
    EXPECT_FALSE(rows[2][3].starts_with("{{R}}"));
    // Penta 3: facilities without any are dashes; March nobody recorded.
    EXPECT_EQ(rows[7], (Lines{"csi beta", DASH_TEXT, DASH_TEXT, DASH_TEXT}));
    // The district row of the Penta 3 grid: a month with no facility value shows a dash, not a sum
    // of 0.
    EXPECT_EQ(rows[9][3], DASH_TEXT);
    // The section ends with an empty line, so the source note is the one before it.
    EXPECT_TRUE(lines[lines.size() - 2].starts_with("*Source"));
}

TEST(EpiFiveYearsSection, EmptyHistoryAndTheHeading) {
    EXPECT_EQ(s2::five_years(hand_context(HandModel().model, nullptr, "en")),
              (Lines{"### 4.1.11 Penta 3 across years", "",
                     "No earlier year has been imported, so the multi-year comparison cannot be shown. Fetch the "
                     "same period for the previous years and import them to fill this section.",
                     ""}));
    EXPECT_EQ(s2::_year_heading(1), "### 4.1.11 Penta 3 across 1 year");
    EXPECT_EQ(s2::_year_heading(5), "### 4.1.11 Penta 3 across 5 years");
    // _year_heading takes no language argument and follows the one set by this object, so the
    // English checks have to come first.
    ReportLanguage fr("fr");
    // A count of 0 gives the plural wording without a number, as used when the history is empty.
    EXPECT_EQ(s2::_year_heading(0), "### 4.1.11 Penta 3 sur plusieurs ann\u00e9es");
    EXPECT_EQ(s2::_year_heading(1), "### 4.1.11 Penta 3 sur 1 an");
    EXPECT_EQ(s2::_year_heading(2), "### 4.1.11 Penta 3 sur 2 ans");
}

TEST(EpiFiveYearsSection, OneAndFiveYearsAndTheChart) {
    const HandModel m;
    const Years one = quarters(1);
    const Lines single = s2::five_years(with_history(m.model, one.history, "en"));
    EXPECT_EQ(single[0], "### 4.1.11 Penta 3 across 1 year");
    EXPECT_EQ(read_back(single).size(), 2u);
    // With one year there is nothing to compare, so the sentence on highest and lowest is left
    // out.
    EXPECT_EQ(
        std::find_if(single.begin(), single.end(), [](const std::string& l) { return l.starts_with("The highest"); }),
        single.end());

    const Years five = quarters(5);
    figures::Figures figs("Dunor", "2026Q1", test_stem("en"));
    // without_folder puts <figures> in place of the output folder, so the expected image line does
    // not depend on where the chart is written.
    const Lines lines = without_folder(s2::five_years(with_history(m.model, five.history, "en", &figs)), figs);
    const auto rows = read_back(lines);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (Lines{"Year", "January", "February", "March", "Total"}));
    EXPECT_EQ(rows[1], (Lines{"2022", "100", "101", "102", "303"}));
    // Each quarter lies within one calendar year and has all its months, so the explanatory note
    // must not appear.
    for (const auto& line : lines) EXPECT_EQ(line.find("that year's own month"), std::string::npos);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "![Penta 3 by month across years](<figures>/fig01.png)"),
              lines.end());
    EXPECT_EQ(lines[lines.size() - 2],
              "The highest Penta 3 total for this period was 2026 (423) and the lowest 2022 (303).");
}

TEST(EpiFiveYearsSection, ARunOverTheTurnOfTheYearAndShorterYears) {
    Years years;
    years.add("202411-202502", {"202411", "202412", "202501", "202502"},
              {{"202411", 5}, {"202412", 6}, {"202501", 7}, {"202502", 8}}, 26);
    // Two kinds of gap: 202602 is within the period but not among the months, while 202512 is
    // present without a Penta 3 value. The total of 13 is 9 + 4.
    years.add("202511-202602", {"202511", "202512", "202601"}, {{"202511", 9}, {"202601", 4}}, 13);
    const HandModel m;
    const Lines lines = s2::five_years(with_history(m.model, years.history, "en"));
    const auto rows = read_back(lines);
    ASSERT_EQ(rows.size(), 3u);
    // Columns follow the calendar, not the order of the run, so January and February come before
    // November and December.
    EXPECT_EQ(rows[0], (Lines{"Year", "January", "February", "November", "December", "Total"}));
    // The row is named after the year in which the run ends: November 2024 to February 2025 is
    // 2025, and its 5 and 6 belong to late 2024.
    EXPECT_EQ(rows[1], (Lines{"2025", "7", "8", "5", "6", "26"}));
    EXPECT_EQ(rows[2], (Lines{"2026", "4", DASH_TEXT, "9", DASH_TEXT, "13"}));
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Each cell is that year's own month. A dash is a month the import does not hold."),
              lines.end());
}

TEST(EpiFiveYearsSection, EqualTotalsAndNoPenta3AtAll) {
    Years equal;
    equal.add("2025Q1", {"202501"}, {{"202501", 10}}, 10);
    equal.add("2026Q1", {"202601"}, {{"202601", 10}}, 10);
    const HandModel m;
    const Lines same = s2::five_years(with_history(m.model, equal.history, "en"));
    // On a tie the first year added is named as both highest and lowest.
    EXPECT_EQ(same[same.size() - 2],
              "The highest Penta 3 total for this period was 2025 (10) and the lowest 2025 (10).");

    Years none;
    // The month still carries a BCG dose, so the year keeps its row although it has no Penta 3 and
    // no total.
    none.add("2025Q1", {"202501"}, {}, std::nullopt);
    none.add("2026Q1", {"202601"}, {}, std::nullopt);
    figures::Figures figs("Dunor", "2026Q1", test_stem("none"));
    const Lines empty = s2::five_years(with_history(m.model, none.history, "en", &figs));
    // A figures object was supplied, so the count of 0 shows that the chart is skipped for lack of
    // values, not for lack of a place to draw it.
    EXPECT_EQ(figs.count(), 0);
    for (const auto& line : empty) {
        EXPECT_FALSE(line.starts_with("![")) << line;
        EXPECT_FALSE(line.starts_with("The highest")) << line;
    }
    EXPECT_EQ(read_back(empty)[1], (Lines{"2025", DASH_TEXT, DASH_TEXT}));
}

TEST(EpiTrendSections, GoldenInBothLanguages) {
    for (const char* lang : {"en", "fr"}) {
        // Set before any section is built and kept for the whole pass, alongside the lang given to
        // each context.
        ReportLanguage language(lang);
        {
            // The inner block keeps these cases apart from the five-year ones below, as each set
            // goes to its own golden file.
            GoldenCases cases;
            cases.add("a single month", s2::by_month(hand_context(HandModel("202601").model, nullptr, lang)));
            cases.add("three facilities", s2::by_month(hand_context(monthly_model().model, nullptr, lang)));
            report::expect_golden(cases.text, std::string("sections2_by_month_") + lang + ".md");
        }
        GoldenCases cases;
        const HandModel m;
        cases.add("empty history", s2::five_years(hand_context(m.model, nullptr, lang)));
        const Years one = quarters(1);
        cases.add("one entry", s2::five_years(with_history(m.model, one.history, lang)));
        const Years five = quarters(5);
        // Only this case is given figures, so it is the only one whose golden text can contain a
        // chart line.
        figures::Figures figs("Dunor", "2026Q1", test_stem(lang));
        cases.add("five entries",
                  without_folder(s2::five_years(with_history(m.model, five.history, lang, &figs)), figs));
        Years run;
        run.add("202411-202502", {"202411", "202412", "202501", "202502"},
                {{"202411", 5}, {"202412", 6}, {"202501", 7}, {"202502", 8}}, 26);
        run.add("202511-202602", {"202511", "202512", "202601"}, {{"202511", 9}, {"202601", 4}}, 13);
        cases.add("November to February", s2::five_years(with_history(m.model, run.history, lang)));
        Years equal;
        equal.add("2025Q1", {"202501"}, {{"202501", 10}}, 10);
        equal.add("2026Q1", {"202601"}, {{"202601", 10}}, 10);
        cases.add("equal totals", s2::five_years(with_history(m.model, equal.history, lang)));
        Years none;
        none.add("2025Q1", {"202501"}, {}, std::nullopt);
        none.add("2026Q1", {"202601"}, {}, std::nullopt);
        cases.add("no Penta 3 at all", s2::five_years(with_history(m.model, none.history, lang)));
        report::expect_golden(cases.text, std::string("sections2_five_years_") + lang + ".md");
    }
}
