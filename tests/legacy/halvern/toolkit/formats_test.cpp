// Number, percentage, grade, heading and month texts in the report's
// language, and the numbering of a report's figures.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/error.hpp"
#include "base/files.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/toolkit/report_tools_fixture.hpp"

namespace report = corvane::legacy::halvern::report;
namespace i18n = corvane::legacy::halvern::i18n;
namespace apppaths = corvane::legacy::halvern::apppaths;
namespace charts = corvane::legacy::halvern::charts;
namespace fs = std::filesystem;
using corvane::testing::nb;

namespace {

// The language set through i18n::set_lang is state shared between tests, and Percentages and
// HeadingsAndMonths finish with French still set. They lean on the base class for the return to
// English.
class HalvernReportFormats : public corvane::testing::EnglishAfterEach {};

// Paths compared as their UTF-8 texts.
std::string txt(const fs::path& p) { return corvane::base::path_text(p); }

}  // namespace

TEST_F(HalvernReportFormats, Numbers) {
    struct Case {
        double v;
        const char* en;
        const char* fr;
    };
    // A whole value prints without a decimal, 3.0 as "3", and the others with one, so 12.04 keeps
    // its zero. 35.25 is exact in binary and lies midway between 35.2 and 35.3; the tie goes to
    // the even digit.
    const Case cases[] = {
        {58181, "58,181", "58_181"}, {35.25, "35.2", "35,2"}, {12.04, "12.0", "12,0"},
        {3.0, "3", "3"},             {-1234, "-1,234", "-1_234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.en);
        i18n::set_lang("en");
        EXPECT_EQ(report::fmt(c.v), c.en);
        i18n::set_lang("fr");
        EXPECT_EQ(report::fmt(c.v), nb(c.fr));
    }
    i18n::set_lang("en");
    EXPECT_EQ(report::fmt("12"), "12");
    // Text has to read as a number: "12" passes, while an empty or non-numeric text throws instead
    // of being printed as it stands.
    EXPECT_THROW(report::fmt(""), corvane::base::ValueError);
    EXPECT_THROW(report::fmt("n/a"), corvane::base::ValueError);
}

TEST_F(HalvernReportFormats, Percentages) {
    struct Case {
        double n;
        std::optional<double> d;
        bool whole;
        const char* en;
        const char* fr;
    };
    // A denominator of zero or none gives the not-available text, whereas a numerator of zero is a
    // real 0.0%. With whole set, share() rounds ties to even: 1 of 8 is 12.5 and prints 12%, 3 of
    // 8 is 37.5 and prints 38%. English groups no thousands here, French does.
    const Case cases[] = {
        {2, 3, false, "66.7%", "66,7_%"},
        {0, 5, false, "0.0%", "0,0_%"},
        {5, 0, false, "n/a", "n/d"},
        {5, std::nullopt, false, "n/a", "n/d"},
        {12345, 10, false, "123450.0%", "123_450,0_%"},
        {2, 3, true, "67%", "67_%"},
        {1, 8, true, "12%", "12_%"},
        {3, 8, true, "38%", "38_%"},
        {1, 0, true, "n/a", "n/d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.en);
        i18n::set_lang("en");
        EXPECT_EQ(c.whole ? report::share(c.n, c.d) : report::pct(c.n, c.d), c.en);
        i18n::set_lang("fr");
        EXPECT_EQ(c.whole ? report::share(c.n, c.d) : report::pct(c.n, c.d), nb(c.fr));
    }
}

TEST_F(HalvernReportFormats, Grades) {
    struct Case {
        double value;
        double green_at;
        double amber_at;
        bool reverse;
        const char* marker;
    };
    // Both thresholds are inclusive: against 95 and 80, 95 is green, 80 amber and 79.9 red. With
    // reverse set low values are good, so 10 is green, 25 amber and 25.1 red. A value that meets
    // the green threshold is green whatever the amber one says, as 85 is against 80 and 95.
    const Case cases[] = {
        {96.0, 95, 80, false, "{{G}}"}, {95, 95, 80, false, "{{G}}"},  {94.9, 95, 80, false, "{{Y}}"},
        {80, 95, 80, false, "{{Y}}"},   {79.9, 95, 80, false, "{{R}}"}, {10, 10, 25, true, "{{G}}"},
        {25, 10, 25, true, "{{Y}}"},    {25.1, 10, 25, true, "{{R}}"},  {0, 10, 25, true, "{{G}}"},
        // Thresholds the wrong way round: nothing is amber.
        {85, 80, 95, false, "{{G}}"},   {79, 80, 95, false, "{{R}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The text stays "96.0%" while the value varies: the marker comes from the number alone
        // and the text follows it unchanged.
        EXPECT_EQ(report::grade("96.0%", c.value, c.green_at, c.amber_at, c.reverse), std::string(c.marker) + "96.0%");
    }
}

TEST_F(HalvernReportFormats, DeviationGradeBounds) {
    // French writes the percentage as its other figures: a no-break space
    // before "%" ("_" below), groups of three.
    struct Case {
        std::optional<double> value;
        double good;
        double warn;
        const char* text;
        const char* text_fr;
    };
    // The grade uses the unrounded value: 10.4 prints as 10% yet is amber, being over 10. Below
    // zero a value is amber at best and turns red past minus good, whatever warn is: with good at
    // 10, -10 is amber and -10.2 red; with good at 5, -6 is red although warn is 40. Ties round to
    // even, 12.5 to 12 and 13.5 to 14. No value gives a dash without a marker.
    const Case cases[] = {
        {std::nullopt, 10, 25, "\u2014", "\u2014"},
        {0, 10, 25, "{{G}}0%", "{{G}}0_%"},
        {10, 10, 25, "{{G}}10%", "{{G}}10_%"},
        {10.4, 10, 25, "{{Y}}10%", "{{Y}}10_%"},
        {25, 10, 25, "{{Y}}25%", "{{Y}}25_%"},
        {25.2, 10, 25, "{{R}}25%", "{{R}}25_%"},
        // Below zero, it keeps its sign with the decimal that shows it,
        // never 0 or -0; graded by the value.
        {-0.3, 10, 25, "{{Y}}-0.3%", "{{Y}}-0,3_%"},
        {-0.04, 10, 25, "{{Y}}-0.04%", "{{Y}}-0,04_%"},
        {-0.5, 10, 25, "{{Y}}-0.5%", "{{Y}}-0,5_%"},
        {-10, 10, 25, "{{Y}}-10%", "{{Y}}-10_%"},
        {-10.2, 10, 25, "{{R}}-10%", "{{R}}-10_%"},
        {12.5, 10, 25, "{{Y}}12%", "{{Y}}12_%"},
        {13.5, 10, 25, "{{Y}}14%", "{{Y}}14_%"},
        {30, 5, 40, "{{Y}}30%", "{{Y}}30_%"},
        {-6, 5, 40, "{{R}}-6%", "{{R}}-6_%"},
        {1234, 10, 25, "{{R}}1234%", "{{R}}1_234_%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        i18n::set_lang("en");
        EXPECT_EQ(report::grade_dev(c.value, c.good, c.warn), c.text);
        i18n::set_lang("fr");
        EXPECT_EQ(report::grade_dev(c.value, c.good, c.warn), nb(c.text_fr));
    }
    i18n::set_lang("en");
    EXPECT_EQ(report::grade_dev(7.0), "{{G}}7%");
}

TEST_F(HalvernReportFormats, APartOfTheYearIsNamedAsTheReportsNameIt) {
    // A month's period compared across years reads "Apr 2022", as every
    // sentence names a month, never its digits ("04 2022").
    const struct {
        const char* lang;
        const char* part;
        const char* shown;
    } cases[] = {
        {"en", "Q1", "Q1"},   {"fr", "Q1", "T1"},    {"en", "S2", "S2"},  {"fr", "S2", "S2"},
        {"en", "04", "Apr"},  {"fr", "04", "avril"}, {"en", "01", "Jan"}, {"fr", "01", "janvier"},
        {"en", "12", "Dec"},  {"fr", "12", "décembre"}, {"en", "13", "13"}, {"en", "00", "00"},
    };
    // Only "01" to "12" are months; "13" and "00" come back as given. A quarter changes its letter
    // in French, Q1 to T1, but S2 is the same in both languages.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.part);
        i18n::set_lang(c.lang);
        EXPECT_EQ(report::part_of_year(c.part), c.shown);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernReportFormats, Dropout) {
    // The loss is relative to the first count: (100 - 90) / 100 is 10 percent. A second count
    // above the first gives a negative rate, here -20.
    EXPECT_EQ(report::dropout(100, 90), 10.0);
    EXPECT_EQ(report::dropout(100, 120), -20.0);
    // A first count of zero or none leaves nothing to divide by, so the result is empty rather
    // than 0, and grade_dev shows it as the dash.
    EXPECT_EQ(report::dropout(0, 5), std::nullopt);
    EXPECT_EQ(report::dropout(std::nullopt, 5), std::nullopt);
    EXPECT_EQ(report::grade_dev(report::dropout(0, 5)), "\u2014");
}

TEST_F(HalvernReportFormats, HeadingsAndMonths) {
    // A heading of the catalogue and one that has no twin.
    EXPECT_EQ(report::H2("3. PRENATAL CARE"), "## 3. PRENATAL CARE");
    EXPECT_EQ(report::H3("3. PRENATAL CARE"), "### 3. PRENATAL CARE");
    EXPECT_EQ(report::month_abbr(2), "Feb");
    EXPECT_EQ(report::month_abbr(8), "Aug");
    // Month 0 is accepted and gives an empty text, unlike 13 and -1, which throw.
    EXPECT_EQ(report::month_abbr(0), "");
    i18n::set_lang("fr");
    EXPECT_EQ(report::H2("3. PRENATAL CARE"), "## 3. SOINS PR\u00C9NATALS (CPN)");
    EXPECT_EQ(report::H3("3. PRENATAL CARE"), "### 3. SOINS PR\u00C9NATALS (CPN)");
    EXPECT_EQ(report::H3("No twin here"), "### No twin here");
    const char* fr[] = {"", "Jan", "F\u00E9v", "Mar", "Avr", "Mai", "Juin", "Juil", "Ao\u00FB", "Sep", "Oct", "Nov", "D\u00E9c"};
    for (int m = 0; m <= 12; ++m) EXPECT_EQ(report::month_abbr(m), fr[m]) << m;
    EXPECT_THROW(report::month_abbr(13), corvane::base::ValueError);
    EXPECT_THROW(report::month_abbr(-1), corvane::base::ValueError);
}

namespace {
// These tests make real folders under apppaths::data("reports") and expect folder 1 to be free, so
// they count on the base class for a tree without earlier builds.
class HalvernReportFigures : public corvane::testing::ReportTree {};
}  // namespace

TEST_F(HalvernReportFigures, NumbersPathsAndLines) {
    // Building the set makes its folder at once, before a figure is asked for; n, the last number
    // handed out, starts at 0.
    report::Figures figs("District_Dunor", "202601");
    // The tree's first build of the report: folder 1 of the report's own.
    const fs::path dir = apppaths::data("reports") / "figures" / "District_Dunor_202601" / "1";
    EXPECT_EQ(figs.n, 0);
    EXPECT_EQ(txt(figs.dir()), txt(dir));
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(figs.md("Nothing yet"), "![Figure 0: Nothing yet](figures/District_Dunor_202601/1/fig00.png)");

    // next_path() raises n and returns the new number with its path. It only reserves the name;
    // the file appears once a chart is drawn there.
    auto [n1, p1] = figs.next_path();
    EXPECT_EQ(n1, 1);
    EXPECT_EQ(txt(p1), txt(dir / "fig01.png"));
    EXPECT_FALSE(fs::exists(p1));
    figs.next_path();
    figs.next_path();
    // The caption goes in unescaped, its lone bracket included, and md() leaves n alone, so asking
    // twice gives the same line.
    const std::string line = "![Figure 3: ANC1 by month [x](figures/District_Dunor_202601/1/fig03.png)";
    EXPECT_EQ(figs.md("ANC1 by month [x"), line);
    EXPECT_EQ(figs.md("ANC1 by month [x"), line);
    for (int i = 4; i <= 7; ++i) figs.next_path();
    EXPECT_EQ(figs.md("c"), "![Figure 7: c](figures/District_Dunor_202601/1/fig07.png)");
    while (figs.n < 9) figs.next_path();
    // Two digits are a least width, not a limit: after fig09 comes fig10, and after fig99 comes
    // fig100.
    EXPECT_EQ(txt(figs.next_path().second), txt(dir / "fig10.png"));
    while (figs.n < 99) figs.next_path();
    const auto [n100, p100] = figs.next_path();
    EXPECT_EQ(n100, 100);
    EXPECT_EQ(txt(p100), txt(dir / "fig100.png"));
    EXPECT_EQ(figs.md("c"), "![Figure 100: c](figures/District_Dunor_202601/1/fig100.png)");
}

TEST_F(HalvernReportFigures, FrenchRegionalAndAgain) {
    // Under French the folder name gains "_fr", which keeps its pictures apart from the English
    // report of the same place and period.
    i18n::set_lang("fr");
    report::Figures fr("District_Dunor", "202601");
    fr.next_path();
    fr.next_path();
    fr.next_path();
    EXPECT_EQ(fr.md("x"), "![Figure 3: x](figures/District_Dunor_202601_fr/1/fig03.png)");
    EXPECT_EQ(txt(fr.rel()), txt(fs::path("figures") / "District_Dunor_202601_fr" / "1"));
    i18n::set_lang("en");

    report::Figures region("REGION", "2026Q1");
    EXPECT_EQ(txt(region.dir()), txt(apppaths::data("reports") / "figures" / "REGION_2026Q1" / "1"));
    // A second build of the same report while the first still runs draws
    // into a folder of its own and leaves the first one's pictures as they
    // are; its image lines name its own folder.
    corvane::testing::halvern::write_bytes(region.dir() / "fig01.png", "first");
    report::Figures again("REGION", "2026Q1");
    EXPECT_EQ(txt(again.dir()), txt(apppaths::data("reports") / "figures" / "REGION_2026Q1" / "2"));
    EXPECT_FALSE(fs::exists(again.dir() / "fig01.png"));
    EXPECT_EQ(corvane::base::read_file(region.dir() / "fig01.png"), "first");
    again.next_path();
    EXPECT_EQ(again.md("y"), "![Figure 1: y](figures/REGION_2026Q1/2/fig01.png)");
    // The hold outlives the set: a third build leaves the second's folder.
    const auto held = again.hold();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(txt(held->path()), txt(again.dir()));
}

TEST_F(HalvernReportFigures, ANumberNotDrawnIsGivenBack) {
    report::Figures figs("District_Dunor", "2026Q1");
    // A chart that draws: its number stays.
    auto [n1, p1] = figs.next_path();
    ASSERT_TRUE(charts::trend_line({"Jan", "Feb", "Mar"}, {1, 2, 3}, "Drawn", p1));
    EXPECT_TRUE(fs::exists(p1));
    // A chart with too little to draw: the number goes back and the next
    // figure takes it, path and all.
    auto [n2, p2] = figs.next_path();
    EXPECT_EQ(n2, 2);
    // One point makes no line, so trend_line returns false and writes no file. give_back() lowers
    // n from 2 to 1; without it the report would jump from figure 1 to figure 3.
    if (!charts::trend_line({"Jan"}, {1}, "Not drawn", p2)) figs.give_back();
    EXPECT_EQ(figs.n, 1);
    EXPECT_FALSE(fs::exists(p2));
    auto [n3, p3] = figs.next_path();
    EXPECT_EQ(n3, 2);
    // A path kept from before give_back() now belongs to the next figure, so nothing else may be
    // drawn to it.
    EXPECT_EQ(txt(p3), txt(p2));
    EXPECT_EQ(figs.md("Next"), "![Figure 2: Next](figures/District_Dunor_2026Q1/1/fig02.png)");
    // The field is writable too.
    figs.n -= 1;
    EXPECT_EQ(figs.n, 1);
}

TEST_F(HalvernReportFigures, FolderThatCannotBeMade) {
    // A plain file under the name of the reports folder blocks the folders below it, and the
    // constructor throws rather than hand out paths that lead nowhere.
    corvane::testing::halvern::write_bytes(apppaths::data("reports"), "a file where the folder goes");
    EXPECT_THROW(report::Figures("District_Dunor", "202601"), fs::filesystem_error);
}

TEST(HalvernReportFigureFiles, Names) {
    EXPECT_EQ(report::figure_file_name(1), "fig01.png");
    EXPECT_EQ(report::figure_file_name(9), "fig09.png");
    EXPECT_EQ(report::figure_file_name(10), "fig10.png");
    EXPECT_EQ(report::figure_file_name(100), "fig100.png");
    EXPECT_EQ(report::figure_file_name(0), "fig00.png");
}
