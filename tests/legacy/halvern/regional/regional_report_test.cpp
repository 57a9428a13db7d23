// The regional activity report on a small region tree (three districts, a
// quarter and its previous quarter, a month, a year, denominators of two
// years): whole files against golden Markdown in both languages, its
// figures, the printed line, and the league table, district totals and
// paragraph on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/files.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/rates.hpp"
#include "legacy/halvern/read/tree_files.hpp"
#include "legacy/halvern/regional/regional_report.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/sections/maternal_fixture.hpp"
#include "legacy/halvern/read/tree_support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace halvern = corvane::legacy::halvern;
namespace region = corvane::legacy::halvern::regional_report;
using t::Json;

namespace {

// Both sentences are compared with whole lines, so a change of the report's wording, down to the
// underscores and the full stop, has to be made here too. build() counts them to reconcile the
// printed line count with the file, and the weekly test below expects the English one as the first
// line of a deliveries section left without data.
const std::string NO_DATA = "_No non-zero data reported in DHIS2 for this period._";
const std::string NO_DATA_FR = "_Aucune donnée non nulle rapportée dans DHIS2 pour cette période._";

// Every test works on its own copy of the region tree, so putting a document replaces or adds to
// that copy and leaves the fixtures alone. The tree has no regional document for 2026Q2, which the
// test of the missing document relies on. The tests that write that quarter therefore supply its
// figures themselves, usually the three months as well as the summed quarter, because the report
// reads counts at a date from the months and flows from the quarter.
class RegionalReport : public t::maternal::MaternalTree {
protected:
    // The copy has to come before a test writes anything: std::filesystem::copy without an
    // overwrite option fails on a file that already exists. A test that needs another version of a
    // copied file writes over it afterwards.
    void SetUp() override {
        fs::copy(t::halvern::fixtures() / "region" / "tree", root(), fs::copy_options::recursive);
    }

    // The file name follows the current language, not an argument. It must therefore be asked for
    // after main() has set the language and before anything sets another one, or it names the
    // report of the other language.
    static fs::path report_file(const std::string& period) {
        return halvern::apppaths::data("reports") /
               ("REGION_" + period + (halvern::i18n::is_fr() ? "_fr" : "") + ".md");
    }

    // The report built, its printed line checked; its lines.
    static std::vector<std::string> build(const std::string& period, std::optional<std::string_view> prev,
                                          const std::string& lang) {
        // The stream receives the one-line summary alone; the report itself goes to the file under
        // reports. That is why the lines are read back from disk, and why a test that needs other
        // options than period, previous period and language calls main() itself and reads the file
        // in the same way.
        std::ostringstream out;
        region::main(period, prev, lang, out);
        const fs::path file = report_file(period);
        const std::vector<std::string> lines = t::halvern::file_lines(file);
        // One list element per physical line, but a no-data line that shows
        // as two, and the last, empty element.
        std::size_t embedded = 0;
        for (const std::string& line : lines) embedded += line == NO_DATA || line == NO_DATA_FR;
        // The whole output is compared, so any further text printed by main() would fail each test
        // that comes through here. The count is the physical lines plus one for the last, empty
        // element, less one for each no-data line: a file of 100 lines with two no-data lines
        // would be announced as 100 + 1 - 2 = 99.
        EXPECT_EQ(out.str(), "report: " + corvane::base::path_text(file) + " (" +
                                 std::to_string(lines.size() + 1 - embedded) + " lines)\n");
        return lines;
    }

    // The image lines come back in the order of the document, so a position in the result is the
    // chart's rank in the report. The caption opens with the word Figure in French as well, so one
    // prefix serves both languages.
    static std::vector<std::string> figure_lines(const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const std::string& line : lines)
            if (line.starts_with("![Figure ")) out.push_back(line);
        return out;
    }
};

// One run of the report and the golden file it is held against. The previous period is kept as an
// owned string, since main() takes only a view of it and the view needs something that outlives
// the call.
struct GoldenCase {
    std::string period;
    std::optional<std::string> prev;
    std::string lang;
    std::string golden;
    std::size_t printed;  // the count of the "report: …" line
};

}  // namespace

TEST_F(RegionalReport, WholeReportsAgainstTheirGoldenFiles) {
    // The cases cover each shape of period (quarter, month, year), both languages, and runs with
    // and without a previous period. The same quarter is built in both languages, so a sentence
    // changed in one language alone shows up in one golden file and not in the other.
    const std::vector<GoldenCase> cases = {
        {"2026Q1", "2025Q4", "en", "REGION_2026Q1.md", 0},
        {"2026Q1", "2025Q4", "fr", "REGION_2026Q1_fr.md", 0},
        {"202601", std::nullopt, "en", "REGION_202601.md", 0},
        {"2025", "2024", "fr", "REGION_2025_fr.md", 0},
        {"2025Q4", "2025Q3", "en", "REGION_2025Q4.md", 0},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.golden);
        // The view points into the string held by the case, which lives in the vector for the
        // whole loop. When the case has no previous period the optional stays empty, and the
        // report is built without any comparison.
        std::optional<std::string_view> prev;
        if (c.prev) prev = *c.prev;
        const auto lines = build(c.period, prev, c.lang);
        t::halvern::expect_golden(report_file(c.period), "region/" + c.golden);
        // The file ends with the tenth action-plan row and one line break.
        const std::string text = corvane::base::read_file(report_file(c.period));
        // The raw text is looked at besides the split lines because a vector of lines does not
        // carry the characters after the last row. The line break is passed through
        // text_file_line_ends so that the comparison uses the same ending the written file has.
        EXPECT_TRUE(text.ends_with("|   |   |   |   |   |   |" + std::string(corvane::base::text_file_line_ends("\n"))));
        EXPECT_EQ(lines.back(), "|   |   |   |   |   |   |");
    }
}

TEST_F(RegionalReport, EveryDistrictCellMarkedInATableIsNamedInItsSectionsNote) {
    // The fixture's Dunor records 1,500,000 women seen at ANC on a line the
    // table does not show, which marks its ANC1 cell; Ash Vale 1,200,000
    // new diabetes cases.
    for (const char* lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        const bool fr = std::string(lang) == "fr";
        const auto lines = build("2026Q1", "2025Q4", lang);
        // The opening space belongs to the mark: it is searched as it follows a figure in a cell,
        // so the heading words of a note, which begin with a capital letter, are not taken for a
        // marked cell.
        const std::string mark = fr ? " (chiffre à valider)" : " (figure to validate)";
        std::size_t marked = 0;
        for (auto at = lines.begin(); at != lines.end(); ++at) {
            // A section runs from one level-two heading to the next. A level-three heading does
            // not match, since its third character is another # and not a space, so the tables
            // under it are checked against the notes of the section that encloses it.
            if (!at->starts_with("## ")) continue;
            const auto end = std::find_if(at + 1, lines.end(), [](const std::string& l) { return l.starts_with("## "); });
            for (auto row = at; row != end; ++row) {
                // Only district rows are wanted. A row opening with bold text is a region total,
                // whose mark merely repeats that of a cell above it, and naming a total in the
                // note would make no sense.
                if (!row->starts_with("| ") || row->starts_with("| **") || row->find(mark) == std::string::npos) continue;
                // The name lies between the opening bar and the next space-and-bar. For "| Dunor |
                // 5 |" the search from position 2 finds 7, and 7 - 2 = 5 characters give Dunor.
                const std::string district = row->substr(2, row->find(" |", 2) - 2);
                // The header row, marked when a column was chosen on a cell that cannot be.
                if (district.starts_with("DISTRICT")) continue;
                ++marked;
                // A finance entry past its bound is named by the note of
                // the entries the sums leave out.
                EXPECT_TRUE(std::any_of(at, end, [&](const std::string& l) {
                    // Either kind of note will do, but it has to stand in the same section and
                    // contain the district's name; a note in another section would not help the
                    // reader of this table.
                    return (l.starts_with(fr ? "_Chiffre à valider" : "_Figure to validate") ||
                            l.starts_with(fr ? "_Écarté" : "_Left out of these sums")) &&
                           l.find(district) != std::string::npos;
                })) << *at << ": " << *row;
            }
        }
        // Without this the test would pass on a report that marks nothing at all, having compared
        // no row.
        EXPECT_GT(marked, 0u);
    }
}

TEST_F(RegionalReport, TheQuarterPrintsItsLineCount) {
    std::ostringstream out;
    // The expected count is a plain number here, while build() derives its own from the file it
    // has just read. A line that enters both the file and the count therefore passes build() and
    // fails here. When the quarter's report gains or loses a line, this number changes together
    // with the golden file.
    region::main("2026Q1", "2025Q4", "en", out);
    EXPECT_TRUE(out.str().ends_with(" (239 lines)\n")) << out.str();
}

TEST_F(RegionalReport, FiguresRunFromTheKeyCoverageChart) {
    namespace charts = halvern::charts;
    for (const char* lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        const auto lines = build("2026Q1", "2025Q4", lang);
        const auto figures = figure_lines(lines);
        // Key coverage, then sections 3, 4, 6, 6b, 7, 12, 17, 18, 19 (5 has
        // one district), then revenue by district.
        const double bars3 = charts::barh_facilities_height(3);
        // Each pair is a chart's name and its height. A league chart grows with its bars, so
        // sections 12 and 17, drawn over two districts, take the height for two and the others
        // that for three. The key coverage chart is 3.0 here as in the single month below, where
        // it shows one indicator. The list is in document order, so a chart added or dropped moves
        // every pair after it.
        expect_figure_pictures(figures,
                               {{"key coverage", 3.0},
                                {"3", bars3},
                                {"4", bars3},
                                {"6", bars3},
                                {"6b", bars3},
                                {"7", bars3},
                                {"12", charts::barh_facilities_height(2)},
                                {"17", charts::barh_facilities_height(2)},
                                {"18", bars3},
                                {"19", bars3},
                                {"revenue", bars3}},
                               "2026Q1", "REGION", 0);
        // T() answers in the language that build() has just set, so the same assertion checks the
        // English caption in the first round and the French one in the second.
        EXPECT_NE(figures.front().find(halvern::i18n::T("Regional coverage of key indicators",
                                                        "Couverture régionale des indicateurs clés")),
                  std::string::npos)
            << figures.front();
    }
}

TEST_F(RegionalReport, RevenueOfOneDistrictDrawsNoChart) {
    // The month: key coverage of BCG alone, two section charts, and revenue
    // reported by Dunor alone.
    namespace charts = halvern::charts;
    const auto lines = build("202601", std::nullopt, "en");
    const double bars2 = charts::barh_facilities_height(2);
    // Two bars are enough for a chart, as sections 7 and 13 show, but one is not: the revenue of a
    // single district is told in the text and the list ends without a revenue chart. The numbering
    // simply closes up over the charts that are not drawn.
    expect_figure_pictures(figure_lines(lines), {{"key coverage", 3.0}, {"7", bars2}, {"13", bars2}}, "202601",
                           "REGION", 0);
}

TEST_F(RegionalReport, WithoutCoverageBandsTheFirstSectionChartIsFigureOne) {
    const auto lines = build("2025", std::nullopt, "en");
    const auto figures = figure_lines(lines);
    ASSERT_FALSE(figures.empty());
    // The number 1 is not reserved for the key coverage chart. When the year has no coverage
    // bands, neither its heading nor its figure is written, and the first league chart, that of
    // the deliveries, takes the first number.
    EXPECT_TRUE(figures.front().starts_with("![Figure 1: Deliveries conducted in facility — district league table, YEAR 2025](")) << figures.front();
    for (const std::string& line : lines) EXPECT_EQ(line.find("KEY COVERAGE"), std::string::npos);
}

TEST_F(RegionalReport, AMissingRegionalDocumentStopsBeforeAnythingIsMade) {
    // The message is the same in both languages, since a run that stops this early is told to the
    // operator and not to the report's reader. Nothing may be printed and the reports folder may
    // not exist afterwards, so the regional document has to be looked for before any output is
    // prepared.
    for (const char* lang : {"en", "fr"}) {
        std::ostringstream out;
        try {
            region::main("2026Q2", "2026Q1", lang, out);
            // Marks the round as failed but lets the loop go on to the other language. Only Stop
            // is caught; another exception type would end the test as an error.
            ADD_FAILURE() << "no stop";
        } catch (const halvern::Stop& stop) {
            EXPECT_EQ(std::string(stop.what()), "missing REGION.json for 2026Q2 \u2014 run parse first");
        }
        EXPECT_EQ(out.str(), "");
        EXPECT_FALSE(fs::exists(halvern::apppaths::data("reports")));
    }
    // An empty document is no document.
    write("2026Q2/out/REGION.json", "{}");
    std::ostringstream out;
    // The file exists and parses, yet it must be treated like no file: same exception, and still
    // no reports folder.
    EXPECT_THROW(region::main("2026Q2", std::nullopt, "en", out), halvern::Stop);
    EXPECT_FALSE(fs::exists(halvern::apppaths::data("reports")));
}

TEST_F(RegionalReport, AMissingDenominatorsFileEndsTheBuild) {
    fs::remove(root() / "_metadata" / "denominators_2026.json");
    std::ostringstream out;
    // Any exception will do, as the test does not fix its type. What counts is the order of work:
    // the denominators are read before the reports folder is made, so a build that cannot be
    // finished leaves no half-written report behind.
    EXPECT_ANY_THROW(region::main("2026Q1", "2025Q4", "en", out));
    EXPECT_FALSE(fs::exists(halvern::apppaths::data("reports")));
}

TEST_F(RegionalReport, RunningTwiceReplacesTheFile) {
    build("202601", std::nullopt, "en");
    // The first text has to be taken before the second build, which writes to the same path. The
    // two texts must differ, because the pictures of each build lie in a folder of their own, and
    // must become equal once the folder names are evened out. Equality of the raw texts would mean
    // that both reports point to one set of pictures.
    const std::string first = corvane::base::read_file(report_file("202601"));
    build("202601", std::nullopt, "en");
    // The same text, its pictures in the second build's own folder.
    const std::string again = corvane::base::read_file(report_file("202601"));
    EXPECT_NE(again, first);
    EXPECT_EQ(t::halvern::figures_as_any_build(again), t::halvern::figures_as_any_build(first));
}

TEST_F(RegionalReport, TheCampaignsSectionReadsTheDistrictsCampaignExports) {
    // Dunor's quarter export and Ash Vale's year export, as the district
    // reports read them: the bed-net campaign's two rows, each from its own
    // lines, and the trachoma campaign, by district, a dash where a district
    // has none.
    catalogue({{"milda", "CAMP_MILDA distribuées"},
               {"census", "CAMP2026_1.Ménages dénombrés lors du recensement"},
               {"tra", "MTN_TRA Personnes traitées"}});
    // These campaign exports have no attributeoptioncombo column, unlike the weekly exports
    // further down, so rows here are told apart by element, period, orgunit and category option
    // combination.
    const std::string header = "dataelement,period,orgunit,categoryoptioncombo,value,deleted\n";
    write("2026Q1/CAMP_2026Q1_Dunor.csv",
          header + "milda,2026Q1,ou1,coc1,1200,\nmilda,2026Q1,ou2,coc1,800,\ncensus,2026Q1,ou1,coc1,450,\n");
    // A quarter's report takes Ash Vale's campaign from an export of the whole year, lying in the
    // year's own folder, beside Dunor's export of the quarter. The two naming patterns must both
    // be looked for, or Ash Vale's 75 would vanish.
    write("2026/CAMP_2026_Ash_Vale.csv", header + "tra,2026,ou9,coc1,75,\n");
    const std::vector<std::string> lines = build("2026Q1", "2025Q4", "en");
    const auto at = std::find(lines.begin(), lines.end(), "## 7b. SUPPLEMENTARY HEALTH CAMPAIGNS");
    ASSERT_NE(at, lines.end());
    // Seven lines are taken: the paragraph, a blank line, the header, the rule, the two districts
    // and the total. Dunor's nets are 1,200 + 800 = 2,000 over its two org units. The 2 of 2/21
    // counts the districts with a campaign; the 21 stays the same however few districts a test
    // provides.
    const std::vector<std::string> section(at + 1, at + 8);
    EXPECT_EQ(section, (std::vector<std::string>{
                           "The districts' campaign exports record **3** supplementary campaign(s) in **2/21** "
                           "districts: LLIN (bed-net) mass distribution, LLIN campaign \u2014 population census, NTD "
                           "MDA \u2014 Trachoma.",
                           "",
                           "| DISTRICT | LLIN (bed-net) mass distribution | LLIN campaign \u2014 population census | NTD "
                           "MDA \u2014 Trachoma |",
                           "|---|---|---|---|",
                           "| Ash Vale | \u2014 | \u2014 | 75 |",
                           "| Dunor | 2,000 | 450 | \u2014 |",
                           "| **REGION TOTAL** | **2,000** | **450** | **75** |",
                       }));
}

TEST(RegionalReportLabels, PeriodLabels) {
    struct Case {
        std::string period, lang, label;
    };
    // One period can read differently by language (YEAR and ANNÉE, Q and T for a quarter), while a
    // month keeps its figures in both. The label takes no language argument, so the language is
    // set before each call.
    for (const Case& c : std::vector<Case>{{"202601", "en", "01/2026"},
                                           {"2025", "en", "YEAR 2025"},
                                           {"2025", "fr", "ANNÉE 2025"},
                                           {"2026Q1", "fr", "T1/2026"},
                                           {"2026S2", "en", "S2/2026"}}) {
        halvern::i18n::set_lang(c.lang);
        EXPECT_EQ(region::period_label(c.period), c.label) << c.period;
    }
    // This test has no fixture that would put the language back, so it does so itself; otherwise
    // the last language of the table would leak into the tests that follow.
    halvern::i18n::set_lang("en");
}

// ---- the league table, district totals and paragraph on their own

namespace {

// The total is given by the caller and is not checked against the districts. The tests use this
// freedom: a previous period may have a total and no districts at all, and a total may differ from
// its cells to show which of the two is printed. A district named twice keeps its last value but
// is counted twice in districts_reporting.
Json district_entry(const std::string& element, const std::string& category, double total,
                    const std::vector<std::pair<std::string, double>>& districts) {
    Json e = Json::object();
    e["element"] = element;
    e["category"] = category;
    e["total"] = total;
    // Made an object before the loop, so that an entry without districts carries {} and not null.
    e["districts"] = Json::object();
    for (const auto& [name, v] : districts) e["districts"][name] = v;
    e["districts_reporting"] = districts.size();
    return e;
}

// These tests hand entries made in memory straight to the table and paragraph functions, with no
// data tree behind them. The base class puts the language back to English after each test, which
// is why a test here may end with French still set.
class RegionalTables : public t::EnglishAfterEach {};

}  // namespace

TEST_F(RegionalTables, ALeagueTableShowsTheEightLargestPlausibleColumns) {
    Json list = Json::array();
    // Each element's number is also its total, held by District B alone, so the expected order can
    // be read off the names. Eight columns are shown by default, E10 down to E3, and E2 and E1
    // fall out.
    for (int i = 1; i <= 10; ++i)
        list.push_back(district_entry("E" + std::to_string(i), "default", i, {{"District B", i}}));
    list.push_back(district_entry("Huge", "default", 1000000, {{"District A", 1000000}}));
    list.push_back(district_entry("Minus", "x", -4, {{"District C", -4}}));
    const region::DistrictTable table = region::district_table(list);
    ASSERT_EQ(table.cols.size(), 8u);
    EXPECT_EQ(table.cols.front().first, "E10");
    EXPECT_EQ(table.cols.back().first, "E3");
    // The totals cover all twelve columns, the ten numbered ones with Huge and Minus, whether or
    // not the table shows them. Code that needs a total of a column left out can therefore still
    // ask for it.
    EXPECT_EQ(table.by_el.size(), 12u);
    // A's count no register holds, left out, and C's count below zero leave
    // the totals that choose the columns, and so the choice, to validate:
    // the note under the table says so.
    EXPECT_EQ(table.lines[0], "| DISTRICT | E10 | E9 | E8 | E7 | E6 | E5 | E4 | E3 |");
    EXPECT_EQ(table.choice_note, "_The columns shown and their order were chosen over totals that hold figures to "
                                 "validate, which could change them: Huge (A); Minus [x] (C)._");
    EXPECT_EQ(table.lines[1], "|---|---|---|---|---|---|---|---|---|");
    // A and C hold values only outside the columns: a dash in every cell.
    EXPECT_EQ(table.lines[2], "| A | — | — | — | — | — | — | — | — |");
    EXPECT_EQ(table.lines[3], "| B | 10 | 9 | 8 | 7 | 6 | 5 | 4 | 3 |");
    EXPECT_EQ(table.lines[4], "| C | — | — | — | — | — | — | — | — |");
    EXPECT_EQ(table.lines[5], "| **REGION TOTAL** | **10** | **9** | **8** | **7** | **6** | **5** | **4** | **3** |");
}

TEST_F(RegionalTables, AllImplausibleColumnsAreTheLargestAndCategoriesShow) {
    Json list = Json::array();
    // The cell is 2,000,000.5 and the entry's total 2,000,000, so the output shows that the total
    // row prints the entry's own total and not a new sum of the cells. The district's name holds
    // the word District twice, and both are removed: Ouest Nord.
    list.push_back(district_entry("Big", "", 2000000, {{"District Ouest District Nord", 2000000.5}}));
    list.push_back(district_entry("Bigger", "Femmes", 3000000, {{"District Est", 3000000}}));
    halvern::i18n::set_lang("fr");
    const region::DistrictTable table = region::district_table(list);
    // Header, rule, two districts and the total. An empty category still gets its brackets, "Big
    // []", whereas the category "default" used by most entries here is left out of the head.
    ASSERT_EQ(table.lines.size(), 5u);
    // Every value is one no register holds: no column is ranked above
    // another on them (they keep the entries' order), and each head, cell
    // and total is a figure to validate.
    EXPECT_EQ(table.lines[0], t::nb("| DISTRICT | Big [] (chiffre à valider) | Bigger [Femmes] (chiffre à valider) |"));
    EXPECT_EQ(table.lines[2], t::nb("| Est | — | 3_000_000 (chiffre à valider) |"));
    EXPECT_EQ(table.lines[3], t::nb("| Ouest Nord | 2_000_000,5 (chiffre à valider) | — |"));
    EXPECT_EQ(table.lines[4],
              t::nb("| **TOTAL RÉGION** | **2_000_000** (chiffre à valider) | **3_000_000** (chiffre à valider) |"));
}

TEST_F(RegionalTables, ASectionLeadsWithItsServiceFigureNotAStockOrANeed) {
    // The vaccine stock's monthly need and the end-of-month stock are the
    // largest totals; the doses given lead, the stocks come after them.
    Json list = Json::array();
    list.push_back(district_entry("RMA2024_7.3_2.VPO", "Besoin mensuel", 143052, {{"District A", 143052}}));
    list.push_back(district_entry("RMA2024_7.3_2.VPO", "Stock à la fin du mois", 99000, {{"District A", 99000}}));
    list.push_back(district_entry("RMA2026_7.1_3.Doses VPO3", "Stratégie fixe, 0-11 mois", 900,
                                  {{"District A", 500}, {"District B", 400}}));
    list.push_back(district_entry("RMA2024_7.3_2.VPO", "Quantité consommée", 1200, {{"District A", 1200}}));
    // By size alone the order would be 143,052, 99,000, 1,200, 900. The need and the stock are
    // counts that do not measure the service, so they go behind the service figures, and within
    // each of the two groups the larger total still comes first: 1,200 before 900, then 143,052
    // before 99,000.
    const region::DistrictTable table = region::district_table(list);
    ASSERT_EQ(table.cols.size(), 4u);
    EXPECT_EQ(table.cols[0].second, "Quantité consommée");
    EXPECT_EQ(table.cols[1].first, "RMA2026_7.1_3.Doses VPO3");
    EXPECT_EQ(table.cols[2].second, "Besoin mensuel");
    EXPECT_EQ(table.cols[3].second, "Stock à la fin du mois");
    // Section 7 leads with Penta 3, all strategies, as the district report
    // does, though the health talks reached more people.
    Json seven = Json::array();
    seven.push_back(district_entry("Causeries Educatives en sessions de vaccination", "Sensibilisées", 109531,
                                   {{"District A", 109531}}));
    seven.push_back(district_entry("RMA2024_4.2_3.Nombre d'enfants ayant reçu le Penta 3", "Stratégie fixe, 0-11 mois",
                                   20000, {{"District A", 20000}}));
    seven.push_back(district_entry("RMA2024_4.2_3.Nombre d'enfants ayant reçu le Penta 3",
                                   "Stratégie avancée, 0-11 mois", 9000, {{"District A", 9000}}));
    // The lead of a section is passed in by its heading. The two strategies of Penta 3 fold into
    // one column under ALL_AGES, 20,000 + 9,000 = 29,000, which is placed first although the
    // health talks reach 109,531.
    const region::DistrictTable doses =
        region::district_table(seven, 8, region::section_lead("7. CHILD HEALTH & IMMUNIZATION"));
    ASSERT_EQ(doses.cols.size(), 2u);
    EXPECT_EQ(doses.cols[0], (std::pair<std::string, std::string>{"RMA2024_4.2_3.Nombre d'enfants ayant reçu le Penta 3",
                                                                 std::string(region::ALL_AGES)}));
    EXPECT_EQ(doses.by_el(doses.cols[0]), 29000);
    // Without the section's lead the largest column leads.
    EXPECT_EQ(region::district_table(seven).cols[0].second, "Sensibilisées");
    // The opening stock of a month counts as a figure at a date just as the closing stock does,
    // but the quantity used is a flow. The element's name plays no part in this pair of calls: X
    // is the same in both, and the category decides.
    EXPECT_TRUE(region::at_date_or_need({"X", "Stock au début du mois"}));
    EXPECT_FALSE(region::at_date_or_need({"X", "Quantité consommée"}));
}

TEST_F(RegionalTables, AgeBandsAddUpToAllAgesAndWeeklyLinesAreNamedByDisease) {
    // New cases under 5 and 5 and over: one column, all ages, which leads.
    Json list = Json::array();
    list.push_back(district_entry("RMA2026_2.1_3.Nombre de nouveaux cas", ">=5ans", 244732,
                                  {{"District A", 200000}, {"District B", 44732}}));
    list.push_back(district_entry("RMA2026_2.1_3.Nombre de nouveaux cas", "<5ans", 177000,
                                  {{"District A", 100000}, {"District B", 77000}}));
    list.push_back(district_entry("Other", "default", 300000, {{"District A", 300000}}));
    const region::DistrictTable table = region::district_table(list);
    // Three entries give two columns. The bands add up to 244,732 + 177,000 = 421,732 and pass the
    // 300,000 of Other, which neither band could do alone, so a table that left them apart would
    // lead with the wrong column. District A's cell adds its bands as well: 200,000 + 100,000 =
    // 300,000.
    ASSERT_EQ(table.cols.size(), 2u);
    EXPECT_EQ(table.cols[0].first, "RMA2026_2.1_3.Nombre de nouveaux cas");
    EXPECT_EQ(table.by_el(table.cols[0]), 421732);
    EXPECT_EQ(table.lines[0], "| DISTRICT | New cases [all ages] | Other |");
    EXPECT_EQ(table.lines[2], "| A | 300,000 | 300,000 |");
    // The paragraph takes the totals and the column order from the table, so both speak of the
    // same leading column. The head writes the fold as [all ages] and the sentence as (all ages).
    const std::string para = region::narrative(list, table.by_el, table.cols, nullptr, "Q1/2026");
    EXPECT_TRUE(para.starts_with("**New cases (all ages)** totalled **421,732** region-wide in Q1/2026, reported by "
                                 "2/21 districts."))
        << para;
    // An element with a category that is no age band keeps its categories.
    Json mixed = Json::array();
    mixed.push_back(district_entry("E", "20 ans et plus", 10, {{"District A", 10}}));
    mixed.push_back(district_entry("E", "Référées", 4, {{"District A", 4}}));
    // "20 ans et plus" looks like an age band, but Référées beside it is none, so adding the two
    // could count a person twice. The element keeps its categories, and the larger one, 10 against
    // 4, comes first.
    EXPECT_EQ(region::district_table(mixed).cols.front(), (std::pair<std::string, std::string>{"E", "20 ans et plus"}));
    // A weekly surveillance line is named by its disease and by what it counts. The same key gives
    // the English or the French name by the current language, with no change to the entry itself.
    EXPECT_EQ(region::column_name({"MAPE16_DS_Cas_Syndrome_grippal", "default"}, 80),
              "Suspected cases: Influenza-like illness");
    halvern::i18n::set_lang("fr");
    EXPECT_EQ(region::column_name({"MAPE16_DS_Cas_Syndrome_grippal", "default"}, 80), "Cas suspects : Syndrome grippal");
}

// The heads and the leading sentence name an element as the district
// report does, whole: an English name, or the DHIS2 name as it stands, never
// a name cut short, a half-translated one or a category's raw key.
TEST_F(RegionalTables, HeadsAndTheLeadNameEveryColumnWholeInTheReportLanguage) {
    // The totals fall from 9,000 to 50, so the order of the columns is fixed and the header can be
    // compared as one string. The elements were picked for their names: one with a category under
    // the PALU_ prefix, one whose category has no English, one death line written with
    // underscores, and one with no English name at all.
    Json list = Json::array();
    const std::string consultations = "RMA2026_2.1_1.Nombre total de consultations pour maladie (toutes causes)";
    list.push_back(district_entry(consultations, "PALU_Femmes enceintes", 9000, {{"District A", 9000}}));
    list.push_back(district_entry(consultations, "Femmes allaitantes", 8000, {{"District A", 8000}}));
    list.push_back(district_entry("RMA2026_9.1_3.Nombre de personnes nouvellement testées positives", "default", 700,
                                  {{"District A", 700}}));
    list.push_back(district_entry("RMA2026_5.1_12.Deces_Tuberculose", "default", 60, {{"District A", 60}}));
    list.push_back(district_entry("RMA2026_9.1_8.Nombre de dossiers de patients perdus de vue retrouvés dans le mois",
                                  "default", 50, {{"District A", 50}}));
    struct Case {
        std::string lang, header, lead;
    };
    // Where English is lacking the DHIS2 wording stands as it is: [Femmes allaitantes] and the
    // lost-to-follow-up line appear in French in the English header. A half-translated name would
    // be harder to find in the source forms than an untranslated one.
    const Case cases[] = {
        {"en",
         "| DISTRICT | Consultations for illness (all causes) [pregnant women] | Consultations for illness (all causes) "
         "[Femmes allaitantes] | Persons newly tested positive | Deaths: Tuberculosis | Nombre de dossiers de patients "
         "perdus de vue retrouvés dans le mois |",
         "**Consultations for illness (all causes) [pregnant women]** totalled **9,000** region-wide"},
        {"fr",
         "| DISTRICT | Nombre total de consultations pour maladie (toutes causes) [Femmes enceintes] | Nombre total de "
         "consultations pour maladie (toutes causes) [Femmes allaitantes] | Nombre de personnes nouvellement testées "
         "positives | Décès : Tuberculose | Nombre de dossiers de patients perdus de vue retrouvés dans le mois |",
         "**Nombre total de consultations pour maladie (toutes causes) [Femmes enceintes]** a totalisé **9\u00A0000**"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        halvern::i18n::set_lang(c.lang);
        const region::DistrictTable table = region::district_table(list);
        EXPECT_EQ(table.lines[0], c.header);
        // Only the opening of the paragraph is compared, as far as the total; the ranking that
        // follows has its own tests. The French total is written with a no-break space between the
        // thousands, so an ordinary space here would fail.
        EXPECT_TRUE(region::narrative(list, table.by_el, table.cols, nullptr, "Q1/2026").starts_with(c.lead))
            << region::narrative(list, table.by_el, table.cols, nullptr, "Q1/2026");
    }
}

TEST_F(RegionalTables, DistrictNamesEnterCellsSafely) {
    // A bar inside a name would close its Markdown cell and push the rest of the row one column to
    // the right. It is replaced by a character that looks like a bar but does not split cells, in
    // heads and in district names alike.
    Json list = Json::array();
    list.push_back(district_entry("A|B", "default", 5, {{"District X|Y", 5}}));
    const auto table = region::district_table(list);
    EXPECT_EQ(table.lines[0], "| DISTRICT | A\u2223B |");
    EXPECT_EQ(table.lines[2], "| X\u2223Y | 5 |");
}

TEST_F(RegionalTables, DistrictTotalsJoinNamesThatMeetWithoutThePrefix) {
    Json list = Json::array();
    list.push_back(district_entry("E", "default", 3, {{"District Dunor", 1}, {"Dunor", 2}}));
    list.push_back(district_entry("E", "other", 9, {{"District Dunor", 9}}));
    list.push_back(district_entry("E", "default", 4, {{"District Ash", 4}}));
    // Without the prefix "District Dunor" and "Dunor" are one name, so 1 + 2 = 3. The 9 stays out
    // because its category differs: the key is the pair, not the element alone. Ash comes from a
    // second entry of the same key. The names keep the order in which they were met, Dunor before
    // Ash, and are not sorted.
    const auto totals = region::district_totals(Json(list), {"E", "default"});
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[0].first, "Dunor");
    EXPECT_EQ(totals[0].second, 3);
    EXPECT_EQ(totals[1].first, "Ash");
}

// The sentence changes its form with the shape of the data: no ranking for one district, one
// wording when two are equal, others for a tie at the top or at the bottom. The expected texts are
// whole paragraphs, so a clause too many fails as surely as a wrong figure.
TEST_F(RegionalTables, TheParagraph) {
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, double>> districts;
        std::optional<double> previous;  // the previous document's total of the key, none: no document
        std::string lang;
        std::string want;
    };
    const std::string element = "RMA2026_2.1_4.Nombre de femmes enceintes vues en CPN4";
    // A previous total of 0 gives no comparison at all, since a percentage of nothing cannot be
    // formed. An unchanged total, 10 against 10, is worded as an increase of 0.0%. In the last
    // case 4 against 8 gives the decrease of 50%. A district recording 0 is still ranked, as the
    // least.
    const std::vector<Case> cases = {
        {"one district", {{"District Dunor", 12}}, std::nullopt, "en",
         "**Women followed up to ANC4** totalled **12** region-wide in Q1/2026, reported by 1/21 "
         "districts."},
        {"equal totals", {{"District A", 5}, {"District B", 5}}, 0.0, "en",
         "**Women followed up to ANC4** totalled **10** region-wide in Q1/2026, reported by 2/21 "
         "districts. **A** and **B** recorded the same figure (5)."},
        {"a tie at the top", {{"District A", 5}, {"District B", 1}, {"District C", 5}}, 0.0, "en",
         "**Women followed up to ANC4** totalled **11** region-wide in Q1/2026, reported by 3/21 "
         "districts. **A** and **C** shared the lead of the region (5), while B recorded the least (1)."},
        {"a tie at the bottom", {{"District A", 5}, {"District B", 1}, {"District C", 1}}, 0.0, "fr",
         "**Nombre de femmes enceintes vues en CPN4** a totalisé **7** à l'échelle régionale en Q1/2026, "
         "rapporté par 3/21 districts. **A** est en tête de la région (5), tandis que B et C enregistrent le moins "
         "(1)."},
        {"a zero value is the least", {{"District A", 0}, {"District B", 10}}, 10.0, "en",
         "**Women followed up to ANC4** totalled **10** region-wide in Q1/2026, reported by 2/21 "
         "districts. **B** led the region (10), while A recorded the least (0). Compared with the previous "
         "period (10), this is an increase of **0.0%**."},
        {"a decrease", {{"District A", 3}, {"District B", 1}}, 8.0, "fr",
         t::nb("**Nombre de femmes enceintes vues en CPN4** a totalisé **4** à l'échelle régionale en Q1/2026, "
               "rapporté par 2/21 districts. **A** est en tête de la région (3), tandis que B enregistre le moins "
               "(1). Par rapport à la période précédente (8), soit une baisse de **50,0_%**.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        halvern::i18n::set_lang(c.lang);
        // The total is added up from the districts, so each case states its values once and the
        // sentence's total follows from them.
        double total = 0;
        for (const auto& [n, v] : c.districts) total += v;
        Json list = Json::array();
        list.push_back(district_entry(element, "default", total, c.districts));
        const auto table = region::district_table(list);
        // Stays null when the case has no previous document, and a null pointer is then passed in
        // place of its address. When there is one, its entry carries a total and no districts,
        // which is enough for a change to be drawn.
        Json prev;
        if (c.previous) {
            prev = Json::object();
            prev["indicators"] = Json::array();
            prev["indicators"].push_back(district_entry(element, "default", *c.previous, {}));
        }
        EXPECT_EQ(region::narrative(list, table.by_el, table.cols, c.previous ? &prev : nullptr, "Q1/2026"), c.want);
    }
}

TEST_F(RegionalTables, ADistrictThePreviousPeriodHoldsOnAnotherLineOnlyIsNamedAndNoChangeDrawn) {
    const std::string anc4 = "RMA2026_2.1_4.Nombre de femmes enceintes vues en CPN4";
    const std::string other = "VURU_1.9.Consultation Pr\u00E9natale (CPN4)";
    Json list = Json::array();
    list.push_back(district_entry(anc4, "default", 30, {{"District A", 10}, {"District B", 20}}));
    const auto table = region::district_table(list);
    // The first two cases put B's previous 15 on another ANC4 line. Comparing 30 with the 8 left
    // on this line would read as a rise of 275%, when B has only changed the line it reports on.
    // In the last case both districts are on the line, and 30 against 28 is a true change of 7.1%.
    const struct {
        const char* lang;
        bool b_on_other_line;
        std::string tail;
    } cases[] = {
        {"en", true, " The previous period (8) holds no count of this line for B, so no change is drawn."},
        {"fr", true, " La p\u00E9riode pr\u00E9c\u00E9dente (8) ne porte aucun effectif de cette ligne pour B : aucune "
                     "\u00E9volution n'est tir\u00E9e."},
        {"en", false, " Compared with the previous period (28), this is an increase of **7.1%**."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + (c.b_on_other_line ? ", B on the other line" : ", both on the line"));
        halvern::i18n::set_lang(c.lang);
        Json prev = Json::object();
        prev["indicators"] = Json::array();
        if (c.b_on_other_line) {
            prev["indicators"].push_back(district_entry(anc4, "default", 8, {{"District A", 8}}));
            prev["indicators"].push_back(district_entry(other, "default", 15, {{"District B", 15}}));
        } else {
            prev["indicators"].push_back(district_entry(anc4, "default", 28, {{"District A", 8}, {"District B", 20}}));
        }
        const std::string para = region::narrative(list, table.by_el, table.cols, &prev, "Q1/2026");
        // Compared at the end of the paragraph, because the total and the ranking before it are
        // the same in all three cases and only the closing sentence depends on the previous
        // document.
        EXPECT_TRUE(para.ends_with(c.tail)) << para;
    }
    halvern::i18n::set_lang("en");
}

TEST_F(RegionalTables, ATotalThatLacksADistrictsFigureNamesItWhereverItIsPrinted) {
    // Barrow-Fen sent no family-planning visits: the visits' total adds the
    // two others only, and the note under the table names Barrow-Fen for
    // that column. Where the leading column lacks it, the sentence names it
    // beside the count of districts. A column every district sent is named
    // nowhere.
    using t::maternal::FP_COUNSEL;
    using t::maternal::FP_VISITS;
    const std::string ash = "District Ash Vale", barrow = "District Barrow-Fen", dunor = "District Dunor";
    struct Case {
        std::string name, lang;
        // Chooses which of the two columns has the gap. The sentence names a district that is
        // absent from the leading column; the note under the table names it in either case. So the
        // sentence changes with this flag, while the note only changes the column it speaks of.
        bool lead_lacks;  // the leading column (counselled clients) lacks Barrow-Fen, not the visits
        std::string sentence, note;
    };
    const std::vector<Case> cases = {
        {"a column that does not lead, en", "en", false,
         "**Clients counselled on family planning** totalled **60** region-wide in Q3/2025, reported by 3/21 districts.",
         "_Region totals without the districts that sent no figure (\u2014): Family planning visits "
         "(reported by 2/21 districts; no figure from Barrow-Fen)._"},
        {"a column that does not lead, fr", "fr", false,
         "**Nombre de clients conseill\u00E9s en planification familiale** a totalis\u00E9 **60** \u00E0 "
         "l'\u00E9chelle r\u00E9gionale en Q3/2025, rapport\u00E9 par 3/21 districts.",
         "_Totaux r\u00E9gionaux sans les districts qui n'ont envoy\u00E9 aucun chiffre (\u2014) : Nombre de visite "
         "(consultation) de Planification Familiale (rapport\u00E9 par 2/21 districts ; aucun chiffre de "
         "Barrow-Fen)._"},
        {"the leading column, en", "en", true,
         "**Clients counselled on family planning** totalled **40** region-wide in Q3/2025, reported by 2/21 districts "
         "(no figure from Barrow-Fen).",
         "_Region totals without the districts that sent no figure (\u2014): Clients counselled on family planning "
         "(reported by 2/21 districts; no figure from Barrow-Fen)._"},
        {"the leading column, fr", "fr", true,
         "**Nombre de clients conseill\u00E9s en planification familiale** a totalis\u00E9 **40** \u00E0 "
         "l'\u00E9chelle r\u00E9gionale en Q3/2025, rapport\u00E9 par 2/21 districts (aucun chiffre de "
         "Barrow-Fen).",
         "_Totaux r\u00E9gionaux sans les districts qui n'ont envoy\u00E9 aucun chiffre (\u2014) : Nombre de clients "
         "conseill\u00E9s en planification familiale (rapport\u00E9 par 2/21 districts ; aucun chiffre de "
         "Barrow-Fen)._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        halvern::i18n::set_lang(c.lang);
        Json list = Json::array();
        // In both variants the counselled clients remain the larger total, 40 over 36 or 60 over
        // 24, so the same column leads and the place of the gap is the one thing that differs.
        if (c.lead_lacks) {
            list.push_back(district_entry(FP_COUNSEL, "default", 40, {{ash, 15}, {dunor, 25}}));
            list.push_back(district_entry(FP_VISITS, "default", 36, {{ash, 10}, {barrow, 12}, {dunor, 14}}));
        } else {
            list.push_back(district_entry(FP_COUNSEL, "default", 60, {{ash, 15}, {barrow, 20}, {dunor, 25}}));
            list.push_back(district_entry(FP_VISITS, "default", 24, {{ash, 10}, {dunor, 14}}));
        }
        const region::DistrictTable table = region::district_table(list);
        ASSERT_EQ(table.cols.size(), 2u);
        EXPECT_EQ(table.cols.front().first, FP_COUNSEL);
        EXPECT_EQ(table.lacking_note, c.note);
        const std::string para = region::narrative(list, table.by_el, table.cols, nullptr, "Q3/2025");
        EXPECT_TRUE(para.starts_with(c.sentence)) << para;
    }
    // A leading total that lacks a district the previous one counts is no
    // like for like: no change is drawn, and the district is named.
    const struct {
        const char* lang;
        bool barrow_before;
        std::string tail;
    } changes[] = {
        {"en", true,
         " This period holds no count of this line for Barrow-Fen, which the previous period (50) counts, so no "
         "change is drawn."},
        {"fr", true,
         " Cette p\u00E9riode ne porte aucun effectif de cette ligne pour Barrow-Fen, que la p\u00E9riode "
         "pr\u00E9c\u00E9dente (50) compte : aucune \u00E9volution n'est tir\u00E9e."},
        {"en", false, " Compared with the previous period (30), this is an increase of **33.3%**."},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(std::string(c.lang) + (c.barrow_before ? ", Barrow-Fen counted before" : ", not before"));
        halvern::i18n::set_lang(c.lang);
        Json list = Json::array();
        list.push_back(district_entry(FP_COUNSEL, "default", 40, {{ash, 15}, {dunor, 25}}));
        list.push_back(district_entry(FP_VISITS, "default", 36, {{ash, 10}, {barrow, 12}, {dunor, 14}}));
        const region::DistrictTable table = region::district_table(list);
        // With Barrow-Fen's 20 in the previous total of 50, the present 40 would look like a fall
        // of 20%, although the two other districts rose from 30 to 40. Without it both totals
        // cover the same districts, and 40 against 30 gives the increase of 33.3%.
        Json prev = Json::object();
        prev["indicators"] = Json::array();
        if (c.barrow_before)
            prev["indicators"].push_back(
                district_entry(FP_COUNSEL, "default", 50, {{ash, 10}, {barrow, 20}, {dunor, 20}}));
        else
            prev["indicators"].push_back(district_entry(FP_COUNSEL, "default", 30, {{ash, 10}, {dunor, 20}}));
        const std::string para = region::narrative(list, table.by_el, table.cols, &prev, "Q3/2025");
        EXPECT_TRUE(para.ends_with(c.tail)) << para;
    }
    // Every district sent both: no note.
    halvern::i18n::set_lang("en");
    Json list = Json::array();
    list.push_back(district_entry(FP_COUNSEL, "default", 60, {{ash, 15}, {barrow, 20}, {dunor, 25}}));
    list.push_back(district_entry(FP_VISITS, "default", 36, {{ash, 10}, {barrow, 12}, {dunor, 14}}));
    // A note that named columns without a gap would bury the ones that have one, so a full table
    // carries an empty string here and not a sentence saying that all is complete.
    EXPECT_EQ(region::district_table(list).lacking_note, "");
    halvern::i18n::set_lang("en");
}

namespace {

// An entry of these values by district or facility (`units`: "districts",
// "facilities"), its total their sum.
Json summed_entry(const std::string& element, const std::vector<std::pair<std::string, double>>& values,
                  const std::string& category, const std::string& units) {
    Json entry = {{"element", element}, {"category", category}, {"data_period", ""}};
    Json map = Json::object();
    double total = 0;
    // An empty list still makes an entry, with a total of 0, an empty map and 0 reporting. Several
    // tests below use this for a line that no facility filled in a given month.
    for (const auto& [unit, v] : values) {
        map[unit] = v;
        total += v;
    }
    entry["total"] = total;
    // The one word names both the map and its count, "districts" with "districts_reporting" and
    // "facilities" with "facilities_reporting". That is how regional and district documents share
    // this body and differ only in the word passed.
    entry[units] = map;
    entry[units + "_reporting"] = values.size();
    return entry;
}

// A regional entry of these district values, its total their sum.
Json region_entry(const std::string& element, const std::vector<std::pair<std::string, double>>& districts,
                  const std::string& category = "default") {
    return summed_entry(element, districts, category, "districts");
}

// The number of months tells a single month's document (1) from a merged quarter (3), whose counts
// at a date are sums that the report must not print. The time of generation is fixed, so that
// nothing in the document changes from run to run.
Json region_doc(const std::string& period, const std::vector<Json>& entries, int months) {
    Json doc = {{"period", period}, {"orgunit", "Region Basmarche"}, {"level", "region"},
                {"generated", "2026-07-02T10:00:00"}, {"months_included", months}};
    doc["indicators"] = entries;
    return doc;
}

}  // namespace

TEST_F(RegionalReport, StaffOverThreeMonthsIsTheLastMonthsHeadCount) {
    // Each month's head count, and the quarter's document as the merge
    // writes it (summed); Pellham reports in May only.
    const std::string staff = "RMA2026_9.1_1.Médecins";
    const std::string dunor = "District Dunor", ash = "District Ash Vale", pellham = "District Pellham";
    const std::vector<std::vector<std::pair<std::string, double>>> months = {
        {{dunor, 1000}, {ash, 1180}}, {{dunor, 1100}, {ash, 1221}, {pellham, 50}}, {{dunor, 1074}, {ash, 1200}}};
    const std::string codes[] = {"202604", "202605", "202606"};
    for (std::size_t m = 0; m < 3; ++m)
        put_doc(codes[m], "REGION", region_doc(codes[m], {region_entry(staff, months[m])}, 1));
    // The sums are those a merge gives: Dunor 1,000 + 1,100 + 1,074 = 3,174 and Ash Vale 1,180 +
    // 1,221 + 1,200 = 3,601. A report that read the staff from this document would count each
    // person up to three times, so the head count can come right only if the month documents are
    // opened.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2", {region_entry(staff, {{ash, 3601}, {dunor, 3174}, {pellham, 50}})}, 3));
    const std::vector<std::string> lines = build("2026Q2", std::nullopt, "en");
    // The table has one row per staff category with its number and the districts behind it.
    // Pellham counts among the three although its only figure is from May: a district silent in
    // the last month keeps its latest value and is not dropped from the count.
    const auto row = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("| Médecins |"); });
    ASSERT_NE(row, lines.end());
    // 1,200 + 1,074 + 50, not 6,825.
    EXPECT_EQ(*row, "| Médecins | 2,324 | 3 |");
}

TEST_F(RegionalReport, AMonthlyNeedIsTheLastMonthsNeedNotItsSumOverTheQuarter) {
    // A vaccine's monthly need beside the doses given; the quarter's
    // document holds the need summed over its months, as the merge writes
    // it. Ash Vale last reports its need in May.
    const std::string need = "RMA2024_7.3_2.VPO", doses = "RMA2024_4.2_3.Nombre d'enfants ayant reçu le Penta 3";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    // Needs and doses stand in one table but follow two rules. A need is taken at its latest
    // month, so Ash Vale's 310 of May has to be carried into June, where only Dunor reported. The
    // doses of the three months add up.
    const std::vector<std::vector<std::pair<std::string, double>>> needs = {
        {{dunor, 400}, {ash, 300}}, {{dunor, 420}, {ash, 310}}, {{dunor, 450}}};
    const std::string codes[] = {"202604", "202605", "202606"};
    for (std::size_t m = 0; m < 3; ++m)
        put_doc(codes[m], "REGION",
                region_doc(codes[m],
                           {region_entry(need, needs[m], "Besoin mensuel"),
                            region_entry(doses, {{dunor, 100}, {ash, 90}}, "Stratégie fixe, 0-11 mois")},
                           1));
    // Here the need is the sum that must not be shown: 400 + 420 + 450 = 1,270 for Dunor and 300 +
    // 310 = 610 for Ash Vale. The doses, 300 and 270, are the right figures as they stand.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(need, {{dunor, 1270}, {ash, 610}}, "Besoin mensuel"),
                        region_entry(doses, {{dunor, 300}, {ash, 270}}, "Stratégie fixe, 0-11 mois")},
                       3));
    const std::vector<std::string> lines = build("2026Q2", std::nullopt, "en");
    const auto heading = std::find(lines.begin(), lines.end(), "## 7. CHILD HEALTH & IMMUNIZATION");
    ASSERT_NE(heading, lines.end());
    const auto header = std::find_if(heading, lines.end(), [](const std::string& l) { return l.starts_with("| DISTRICT |"); });
    ASSERT_NE(header, lines.end());
    // The doses lead; the need column holds each district's latest month.
    EXPECT_NE(header->find("Penta 3"), std::string::npos) << *header;
    EXPECT_NE(header->find("[monthly need]"), std::string::npos) << *header;
    // The rule line stands between the header and the rows, so the districts start two lines below
    // the header, in alphabetical order. The need is the larger total, 760 against 570, and still
    // comes second, as it measures no service.
    EXPECT_EQ(*(header + 2), "| Ash Vale | 270 | 310 |");
    EXPECT_EQ(*(header + 3), "| Dunor | 300 | 450 |");
    // 450 + 310, not 1,880.
    EXPECT_EQ(*(header + 4), "| **REGION TOTAL** | **570** | **760** |");
}

TEST_F(RegionalReport, AColumnADistrictSentNoFigureOfIsNamedUnderItsTable) {
    // Dunor sent no family-planning visits: the region's total of them is
    // Ash Vale's alone, and the note under the table names Dunor.
    using t::maternal::FP_COUNSEL;
    using t::maternal::FP_VISITS;
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    // Visits carry no entry for Dunor, which is not the same as 0. A zero would be a figure sent
    // and the note would have no reason to name the district.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(FP_COUNSEL, {{dunor, 40}, {ash, 30}}), region_entry(FP_VISITS, {{ash, 25}})}, 3));
    const struct {
        const char* lang;
        std::string total, note;
    } cases[] = {
        {"en", "| **REGION TOTAL** | **70** | **25** |",
         "_Region totals without the districts that sent no figure (\u2014): Family planning visits (reported by "
         "1/21 districts; no figure from Dunor)._"},
        {"fr", "| **TOTAL R\u00C9GION** | **70** | **25** |",
         "_Totaux r\u00E9gionaux sans les districts qui n'ont envoy\u00E9 aucun chiffre (\u2014) : Nombre de visite "
         "(consultation) de Planification Familiale (rapport\u00E9 par 1/21 districts ; aucun chiffre de Dunor)._"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, c.lang);
        const auto total = std::find(lines.begin(), lines.end(), c.total);
        ASSERT_NE(total, lines.end());
        // The search for the note starts at the total row, and the check after it makes sure no
        // heading lies between the two. A note of the same wording under a later table would thus
        // not be accepted.
        const auto note = std::find(total, lines.end(), c.note);
        ASSERT_NE(note, lines.end());
        // Under this table, before the next section.
        EXPECT_TRUE(std::none_of(total, note, [](const std::string& l) { return l.starts_with("## "); }));
    }
}

TEST_F(RegionalReport, TheDrugsSectionLeadsWithTheTracerMedicinesOutOfStock) {
    // Ibuprofen's consumption is the largest total; the district report
    // leads with how many tracer medicines ran out, and so does the region.
    // Its total row adds the districts' counts (1 + 2), as every column's
    // does; the paragraph gives the medicines out of stock region-wide (2).
    const std::string ibu = "RMA2026_7.5_11.Ibuprofene 400 mg comprimé";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    // Stock-out days reach the report in two shapes: as a category of the medicine (Ibuprofen) or
    // within the element's own name (Amoxicillin). Paracetamol has a consumption line only, so it
    // is among the 3 tracked and never among those out. Ash Vale's 0 days of Ibuprofen is no
    // stock-out, which leaves it with Amoxicillin alone, 1, against Dunor's 2.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(ibu, {{dunor, 6000}, {ash, 3000}}, "Quantité consommée"),
                        region_entry(ibu, {{dunor, 40}, {ash, 0}}, "Nombre de jours de rupture"),
                        region_entry("RMA2026_7.5_2.Amoxicilline_Nombre de jours de rupture", {{dunor, 10}, {ash, 5}}),
                        region_entry("RMA2026_7.5_6.Paracetamol 500 mg comprimé", {{dunor, 100}, {ash, 200}},
                                     "Quantité consommée")},
                       3));
    struct Case {
        std::string lang, heading, paragraph, header_start, total;
    };
    const Case cases[] = {
        {"en", "## 18. ESSENTIAL DRUGS & SUPPLIES",
         "The districts tracked **3** national tracer medicines in Q2/2026 (2/21 districts); **2** experienced at "
         "least one stockout. Tracer medicines out of stock by district: most in **Dunor** (2), fewest in Ash Vale (1).",
         "| DISTRICT | Tracer medicines out of stock | Ibuprofen 400 mg tablet [quantity used] |",
         "| **REGION TOTAL** | **3** | **9,000** |"},
        {"fr", "## 18. MÉDICAMENTS ESSENTIELS & INTRANTS",
         "Les districts ont suivi **3** médicaments traceurs nationaux en T2/2026 (2/21 districts) ; **2** ont connu au "
         "moins une rupture. Médicaments traceurs en rupture par district : le plus à **Dunor** (2), le moins à Ash "
         "Vale (1).",
         "| DISTRICT | Médicaments traceurs en rupture | ", "| **TOTAL RÉGION** | **3** | **9\u00A0000** |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, c.lang);
        const auto heading = std::find(lines.begin(), lines.end(), c.heading);
        ASSERT_NE(heading, lines.end());
        EXPECT_EQ(*(heading + 1), c.paragraph);
        EXPECT_TRUE((heading + 2)->starts_with("![Figure ")) << *(heading + 2);
        // The lines after the heading come in a fixed order: paragraph, chart, header, rule,
        // districts, total. The rows are compared by their opening, since the columns after the
        // first two depend on the other medicines' totals.
        EXPECT_TRUE((heading + 3)->starts_with(c.header_start)) << *(heading + 3);
        EXPECT_TRUE((heading + 5)->starts_with("| Ash Vale | 1 | 3")) << *(heading + 5);
        EXPECT_TRUE((heading + 6)->starts_with("| Dunor | 2 | 6")) << *(heading + 6);
        EXPECT_TRUE((heading + 7)->starts_with(c.total)) << *(heading + 7);
    }
    // Districts alike are named as one.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry("RMA2026_7.5_2.Amoxicilline_Nombre de jours de rupture", {{dunor, 10}, {ash, 5}})},
                       3));
    // The document just written replaces the one used by the loop. With Amoxicillin alone, out of
    // stock in both districts, each count is 1, and a most and a fewest would name the same figure
    // twice, so the sentence speaks of every district at once.
    const std::vector<std::string> lines = build("2026Q2", std::nullopt, "en");
    const auto heading = std::find(lines.begin(), lines.end(), "## 18. ESSENTIAL DRUGS & SUPPLIES");
    ASSERT_NE(heading, lines.end());
    EXPECT_EQ(*(heading + 1), "The districts tracked **1** national tracer medicines in Q2/2026 (2/21 districts); **1** "
                              "experienced at least one stockout. Every district had **1** of them out of stock.");
}

TEST_F(RegionalTables, TheConsultationsLeadAddsEveryBandAndABandAloneIsNamed) {
    // The all-cause consultation line of the malaria form: its three bands,
    // the pregnant women's under their PALU_ prefix, are one figure.
    const std::string cons = "VURU_2.0.Nombre total de consultations pour maladie (toutes causes)";
    // The three bands overlap in nobody, the second being without the pregnant women, so they can
    // be added: 300 + 250 + 50 = 600 for the region, and 200 + 150 + 40 = 390 for A. A reader that
    // did not know the PALU_ prefix would leave out the 50.
    Json list = Json::array();
    list.push_back(district_entry(cons, ">=5ans (sans femmes enceintes)", 300, {{"District A", 200}, {"District B", 100}}));
    list.push_back(district_entry(cons, "<5ans", 250, {{"District A", 150}, {"District B", 100}}));
    list.push_back(district_entry(cons, "PALU_Femmes enceintes", 50, {{"District A", 40}, {"District B", 10}}));
    const region::DistrictTable table =
        region::district_table(list, 8, region::section_lead("14. PRINCIPAL CAUSES OF CONSULTATIONS"));
    ASSERT_EQ(table.cols.size(), 1u);
    EXPECT_EQ(table.by_el(table.cols[0]), 600);
    EXPECT_EQ(table.lines[2], "| A | 390 |");
    EXPECT_TRUE(region::narrative(list, table.by_el, table.cols, nullptr, "Q1/2026")
                    .starts_with("**Consultations for illness (all causes) (all ages)** totalled **600** "))
        << region::narrative(list, table.by_el, table.cols, nullptr, "Q1/2026");
    // A band that leads alone says which band it is, in the paragraph as in
    // the table's head.
    Json alone = Json::array();
    // Référées is no age band, so the entries are not folded, and the larger of the two leads by
    // itself. The sentence must then carry its category, or 30 would be read as the total of all
    // consultations.
    alone.push_back(district_entry(cons, "Référées", 30, {{"District A", 30}}));
    alone.push_back(district_entry(cons, "<5ans", 20, {{"District A", 20}}));
    const region::DistrictTable one = region::district_table(alone);
    EXPECT_TRUE(region::narrative(alone, one.by_el, one.cols, nullptr, "Q1/2026")
                    .starts_with("**Consultations for illness (all causes) [Référées]** totalled **30** "))
        << region::narrative(alone, one.by_el, one.cols, nullptr, "Q1/2026");
    // Square brackets for one category and round ones for the fold, so that a single band cannot
    // be mistaken for the sum of all of them.
    EXPECT_EQ(region::lead_name({cons, "<5ans"}, 80), "Consultations for illness (all causes) [under 5]");
    EXPECT_EQ(region::lead_name({cons, std::string(region::ALL_AGES)}, 80),
              "Consultations for illness (all causes) (all ages)");
}

namespace {

// A district document of the period: each entry's facility values, its
// total their sum.
Json district_doc(const std::string& orgunit,
                  const std::vector<std::tuple<std::string, std::string, std::vector<std::pair<std::string, double>>>>&
                      entries) {
    // The period is written as 2026Q2 with three months even when a test files the document under
    // a month's code. A test whose outcome depends on these two fields overwrites them after the
    // call, as those for 202601 do. The orgunit is the name with a space, while the stored file
    // name has underscores.
    Json doc = {{"period", "2026Q2"}, {"orgunit", orgunit}, {"level", "district"}, {"months_included", 3}};
    doc["indicators"] = Json::array();
    for (const auto& [element, category, facilities] : entries)
        doc["indicators"].push_back(summed_entry(element, facilities, category, "facilities"));
    return doc;
}

// The rows of the league table under a section heading: its header, then
// the lines up to the bold total.
std::vector<std::string> section_table(const std::vector<std::string>& lines, const std::string& heading) {
    auto at = std::find(lines.begin(), lines.end(), heading);
    if (at == lines.end()) return {};
    // The search for the header runs on past the end of the section, so the heading named must be
    // that of a section with a table. A heading that is not found gives an empty vector, so the
    // callers check the size before they index the result.
    at = std::find_if(at, lines.end(), [](const std::string& l) { return l.starts_with("| DISTRICT |"); });
    std::vector<std::string> out;
    // Collects to the end of the table, so element 0 is the header, 1 the rule, the districts
    // follow from 2 in alphabetical order and the total comes last. Notes under the table do not
    // begin with a bar and stay out.
    for (; at != lines.end() && at->starts_with("|"); ++at) out.push_back(*at);
    return out;
}

}  // namespace

TEST_F(RegionalReport, ADistrictsRowIsItsOwnReportsFigure) {
    // Dunor's facilities fill the older combined line or the 2026 split
    // lines: its report counts each facility once, with the larger reading
    // (Abusa 120 on the combined line, Borlo 30 + 50 on the split ones:
    // 200), while the regional document holds the lines' district sums.
    const std::string susp = "RMA2024_2.2_1.Nombre de cas suspects de paludisme (simple ou grave)";
    const std::string simple = "RMA2026_2.2_1.Nombre de cas suspects de paludisme simple (paludisme simple clinique)";
    const std::string severe = "RMA2026_2.2_2.Nombre de cas hospitalisés pour suspicion de paludisme grave";
    const std::string conf = "RMA2024_2.2_3.Nombre de cas de paludisme simple avec test positif";
    const std::string cons = "VURU_2.0.Nombre total de consultations pour maladie (toutes causes)";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    // Borlo fills both forms: 10 on the combined line against 30 + 50 = 80 on the split ones, and
    // the 80 is taken. With Abusa's 120 this makes 200. The choice is made facility by facility,
    // so it can be made only from this document and not from the regional one.
    put_doc("2026Q2", "District_Dunor",
            district_doc(dunor, {{susp, "default", {{"Abusa", 120}, {"Borlo", 10}}},
                                 {simple, "default", {{"Borlo", 30}}},
                                 {severe, "default", {{"Borlo", 50}}},
                                 {conf, "default", {{"Abusa", 60}, {"Borlo", 40}}},
                                 {cons, ">=5ans (sans femmes enceintes)", {{"Abusa", 300}}},
                                 {cons, "<5ans", {{"Abusa", 200}, {"Borlo", 100}}}}));
    put_doc("2026Q2", "District_Ash_Vale",
            district_doc(ash, {{susp, "default", {{"Kelba", 70}}}, {cons, "<5ans", {{"Kelba", 40}}}}));
    // Seen from here Dunor's suspected cases would be 130 on the combined line, or 210 with the
    // two split lines added. Neither is the 200 of its own report, so the cell shows which
    // document was read.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(susp, {{dunor, 130}, {ash, 70}}), region_entry(simple, {{dunor, 30}}),
                        region_entry(severe, {{dunor, 50}}), region_entry(conf, {{dunor, 100}}),
                        region_entry(cons, {{dunor, 300}}, ">=5ans (sans femmes enceintes)"),
                        region_entry(cons, {{dunor, 300}, {ash, 40}}, "<5ans")},
                       3));
    const std::vector<std::string> lines = build("2026Q2", std::nullopt, "en");
    const std::vector<std::string> malaria = section_table(lines, "## 8. MALARIA");
    ASSERT_GE(malaria.size(), 5u);
    EXPECT_TRUE(malaria[0].starts_with("| DISTRICT | Suspected malaria cases | Confirmed malaria cases |")) << malaria[0];
    // Ash Vale sent no confirmed line, so its cell is a dash and the region's 100 confirmed cases
    // are Dunor's alone. The suspected cases add up over both, 200 + 70 = 270.
    EXPECT_TRUE(malaria[2].starts_with("| Ash Vale | 70 | \u2014 |")) << malaria[2];
    EXPECT_TRUE(malaria[3].starts_with("| Dunor | 200 | 100 |")) << malaria[3];
    EXPECT_TRUE(malaria[4].starts_with("| **REGION TOTAL** | **270** | **100** |")) << malaria[4];
    const auto heading = std::find(lines.begin(), lines.end(), "## 8. MALARIA");
    EXPECT_TRUE((heading + 1)->starts_with("**Suspected malaria cases** totalled **270** region-wide")) << *(heading + 1);
    // The consultations: every band of the line, as the district report
    // counts them.
    const std::vector<std::string> consultations = section_table(lines, "## 14. PRINCIPAL CAUSES OF CONSULTATIONS");
    ASSERT_EQ(consultations.size(), 5u);
    EXPECT_EQ(consultations[0], "| DISTRICT | All-cause consultations |");
    // The bands are folded here too: Dunor has 300 + 200 + 100 = 600. Ash Vale sent the under-5
    // band alone, and its 40 is the whole figure.
    EXPECT_EQ(consultations[2], "| Ash Vale | 40 |");
    EXPECT_EQ(consultations[3], "| Dunor | 600 |");
    EXPECT_EQ(consultations[4], "| **REGION TOTAL** | **640** |");
}

TEST_F(RegionalReport, ARecordedZeroIsTheLatestValueAndTheTableSaysItsMonth) {
    // Staff and the HIV active file at each month's end, and the quarter's
    // documents summed as the merge writes them. Dunor's active file is 0 in
    // June (recorded); Ash Vale records no June staff, so its May figure
    // stands, as of May; Pellham's staff is in no month's document.
    const std::string staff = "RMA2026_9.1_1.Médecins";
    const std::string file = "CNLS_5.2.2_1.Nombre de PVVIH sous ARV ayant reçu le traitement du mois (file active)";
    const std::string dunor = "District Dunor", ash = "District Ash Vale", pellham = "District Pellham";
    const std::string codes[] = {"202604", "202605", "202606"};
    // Dunor's zeros in June must be kept apart from Ash Vale's silence. Taken for an absence, a
    // zero would bring back Dunor's 4 doctors and 165 patients of May; taken for a zero, Ash
    // Vale's silence would wipe out its 5 doctors.
    const std::vector<std::vector<Json>> months = {
        {region_entry(staff, {{dunor, 4}, {ash, 6}}), region_entry(file, {{dunor, 160}, {ash, 90}})},
        {region_entry(staff, {{dunor, 4}, {ash, 5}}), region_entry(file, {{dunor, 165}, {ash, 95}})},
        {region_entry(staff, {{dunor, 0}}), region_entry(file, {{dunor, 0}, {ash, 99}})}};
    for (std::size_t m = 0; m < 3; ++m) put_doc(codes[m], "REGION", region_doc(codes[m], months[m], 1));
    // Summed as a merge does it: 4 + 4 + 0 = 8 and 6 + 5 = 11 doctors, 160 + 165 + 0 = 325 and 90
    // + 95 + 99 = 284 patients. Pellham's 3 has no month behind it, so nothing tells at what date
    // it stood, and it stays out.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(staff, {{dunor, 8}, {ash, 11}, {pellham, 3}}),
                        region_entry(file, {{dunor, 325}, {ash, 284}}),
                        region_entry("CNLS_5.1_1.Nombre de personnes testees dans le mois", {{dunor, 500}, {ash, 400}})},
                       3));
    for (const char* lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        const bool fr = std::string(lang) == "fr";
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, lang);
        const auto row = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("| Médecins |"); });
        ASSERT_NE(row, lines.end());
        // Dunor's 0 and Ash Vale's 5: no summed 3 of Pellham's.
        EXPECT_EQ(*row, "| Médecins | 5 | 2 |");
        // The note is the line right after the doctors' row, the only row of that table. It names
        // Ash Vale, whose figure is older than the date in the heading of the note, and not Dunor,
        // whose 0 is from June itself.
        EXPECT_EQ(*(row + 1), fr ? "_Effectifs, stocks, besoins, soldes et file active : situation de juin 2026 ; un "
                                   "district qui n'en a rien enregistré montre son dernier mois : Ash Vale (mai 2026)._"
                                 : "_Staff, stocks, needs, balances and the active file: as of Jun 2026; a district "
                                   "that recorded none then shows its latest month: Ash Vale (May 2026)._");
        const std::vector<std::string> hiv = section_table(lines, fr ? "## 9. VIH/SIDA" : "## 9. HIV/AIDS");
        ASSERT_EQ(hiv.size(), 5u);
        // The first figure is the people tested, a flow summed over the quarter; the second is the
        // active file at June. Dunor's row ends in 0 and not in a dash, because it did send that
        // count.
        EXPECT_TRUE(hiv[2].starts_with("| Ash Vale | 400 | 99 |")) << hiv[2];
        EXPECT_TRUE(hiv[3].starts_with("| Dunor | 500 | 0 |")) << hiv[3];
    }
}

TEST_F(RegionalReport, FinanceCountsAsTheDistrictReportAndABalanceIsTheLastMonths) {
    // Each month's balance carried over; the quarter's document sums them.
    // Dunor's loans are no revenue; an entry of 10^12 FCFA or more is a
    // keying error, so Ash Vale records no revenue and, as its own report,
    // no expenditure either: the region's revenue and expenditure lack what
    // Ash Vale's facilities sent, figures to validate, and Ash Vale is
    // ranked on none.
    const std::string balance = "RMA2026_8.4.1_3.Solde mois précédent";
    const std::string fees = "RMA2026_8.4.1_1.Recettes des consultations";
    const std::string loans = "RMA2026_8.4.1_9.Emprunts";
    const std::string salaries = "RMA2026_8.4.2_1.Dépenses de personnel";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    const std::string codes[] = {"202604", "202605", "202606"};
    const double balances[] = {800, 900, 700};
    // The month documents hold the balance and nothing else. The fees, loans and salaries are
    // flows and are read from the quarter, so they need no months behind them.
    for (std::size_t m = 0; m < 3; ++m)
        put_doc(codes[m], "REGION", region_doc(codes[m], {region_entry(balance, {{dunor, balances[m]}, {ash, 50}})}, 1));
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(balance, {{dunor, 2400}, {ash, 150}}),
                        region_entry(fees, {{dunor, 10000}, {ash, 2e12}}), region_entry(loans, {{dunor, 5000}}),
                        region_entry(salaries, {{dunor, 3000}, {ash, 1000}})},
                       3));
    struct Case {
        std::string lang, heading, paragraph;
    };
    // The 10,000 is Dunor's fees alone: its loans are told in a sentence of their own and Ash
    // Vale's 2,000,000,000,000 is past the bound. With its revenue gone, Ash Vale's 1,000 of
    // salaries is left out as well, so the expenditure is Dunor's 3,000. Both totals carry the
    // mark, as they lack something that was sent.
    const Case cases[] = {
        {"en", "## 20. HEALTH FINANCING (RMA 8.4, FCFA)",
         "Health facilities of the region recorded total revenue of **10,000 FCFA** (figure to validate) for "
         "Q2/2026, led by **Dunor** (10,000 FCFA). Not ranked, as a figure to validate: Ash Vale. In addition, 5,000 "
         "FCFA was received as loans. Recorded expenditure totalled **3,000 FCFA** (figure to validate)."},
        {"fr", "## 20. FINANCEMENT DE LA SANTÉ (RMA 8.4, FCFA)",
         t::nb("Les formations sanitaires de la région ont enregistré des recettes totales de **10_000 FCFA** (chiffre "
               "à valider) pour T2/2026, en tête **Dunor** (10_000 FCFA). Hors classement, chiffre à valider : Ash Vale. "
               "En outre, 5_000 FCFA ont été reçus sous forme d'emprunts. Les dépenses enregistrées ont totalisé "
               "**3_000 FCFA** (chiffre à valider).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, c.lang);
        const auto heading = std::find(lines.begin(), lines.end(), c.heading);
        ASSERT_NE(heading, lines.end());
        EXPECT_EQ(*(heading + 1), c.paragraph);
        // The balance column holds June's balances, not their sums (2,400).
        const std::vector<std::string> table = section_table(lines, c.heading);
        ASSERT_EQ(table.size(), 5u);
        // The consultation fees hold Ash Vale's keying error: their column
        // is placed on Dunor's fees, and its head is to validate.
        EXPECT_EQ(table[0], c.lang == "fr" ? t::nb("| DISTRICT | Recettes des consultations (chiffre à valider) | "
                                                   "Emprunts | Dépenses de personnel | Solde mois précédent |")
                                           : "| DISTRICT | Recettes des consultations (figure to validate) | Loans "
                                             "received | Dépenses de personnel | Previous-month balance |");
        // Only the two ends of the row are compared, the district and the balance at June: 50
        // rather than 150, and 700 rather than 2,400.
        EXPECT_TRUE(table[2].starts_with("| Ash Vale |") && table[2].ends_with(" | 50 |")) << table[2];
        EXPECT_TRUE(table[3].starts_with("| Dunor |") && table[3].ends_with(" | 700 |")) << table[3];
    }
}

TEST_F(RegionalReport, TheActAndOrsZincStockOutLinesCountAmongTheTracerMedicines) {
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    // Both lines carry the stock-out in the element's name. Ash Vale had 0 days without the ORS
    // and zinc kit, so it counts one medicine to Dunor's two, while region-wide both ran out
    // somewhere.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry("RMA2026_7.5_1.ACT_Nombre de jours de rupture", {{dunor, 25}, {ash, 4}}),
                        region_entry("RMA2026_7.5_3.SRO-Zinc_Nombre de jours de rupture", {{dunor, 7}, {ash, 0}})},
                       3));
    const std::pair<std::string, std::string> cases[] = {
        {"en", "The districts tracked **2** national tracer medicines in Q2/2026 (2/21 districts); **2** experienced "
               "at least one stockout. Tracer medicines out of stock by district: most in **Dunor** (2), fewest in "
               "Ash Vale (1)."},
        {"fr", "Les districts ont suivi **2** médicaments traceurs nationaux en T2/2026 (2/21 districts) ; **2** ont "
               "connu au moins une rupture. Médicaments traceurs en rupture par district : le plus à **Dunor** (2), "
               "le moins à Ash Vale (1)."},
    };
    for (const auto& [lang, paragraph] : cases) {
        SCOPED_TRACE(lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, lang);
        const auto heading = std::find_if(lines.begin(), lines.end(),
                                          [](const std::string& l) { return l.starts_with("## 18. "); });
        ASSERT_NE(heading, lines.end());
        EXPECT_EQ(*(heading + 1), paragraph);
    }
}

namespace {

// One figure the regional report repeats from the district reports: the
// districts' documents (Dunor's and Ash Vale's facility values), the
// regional document's lines of the section, and the section's table as it
// must read, each district's row its own report's figure and every other
// column named as the line it is.
using DistrictEntries = std::vector<std::tuple<std::string, std::string, std::vector<std::pair<std::string, double>>>>;
// The district values are the arguments of district_doc and the regional lines are finished
// entries, so a case can let the two documents disagree. The table is compared whole: an extra
// column fails just as a wrong figure does.
struct RepeatedFigure {
    std::string name, heading;
    DistrictEntries dunor, ash;
    std::vector<Json> region;
    std::vector<std::string> table;
};

}  // namespace

TEST_F(RegionalReport, EachRepeatedFigureIsTheDistrictsOwnByTheSameDefinition) {
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    const std::string transmitted = "RMA2026_3.1.2_5.Nombre de déclarations de naissances transmises";
    const std::string registry = "RMA2026_3.5_1.Nombre de naissances déclarées au centre d'état civil";
    const std::string tb_line = "PNLT_1.6.Nombre de décès liés à la tuberculose";
    const std::string tb_cause = "RMA2026_5.1_9.Deces_Tuberculose";
    const std::string deaths_2024 = "RMA2024_5.2_1.Nombre total de décès enregistrés au cours du mois";
    const std::string deaths_2026 = "RMA2026_5.2_7.Nombre total de décès survenus dans la fosa";
    const std::string tested_old = "VURU_2.4.Nombre de cas suspects ayant été testés (tout type de test)";
    const std::string tested_rdt =
        "VURU_2026_2.5.Nombre de cas suspects de paludisme (simple et grave) testés par Test de Diagnostic Rapide (TDR)";
    const std::string tested_micro = "VURU_2026_2.6.Nombre de cas suspects de paludisme (simple et grave) testés par microscopie";
    const std::string tested_region = "RMA2026_6.1_2.Nombre de cas suspects testés (TDR ou GE)";
    const std::string anc1 = "RMA2024_2.1_1.Nombre de femmes enceintes enregistrées en CPN1";
    const std::string anc1_first = "RMA2024_2.1_9.Femmes enceintes enregistrées en CPN1 (1er contact), 1er trimestre compris";
    const std::string anc1_trimester = "RMA2026_3.1.1_6.Nombre de femmes enceintes vues en CPN1 au premier trimestre";
    // The choice between two lines is not made at the same level everywhere. TB deaths, tests and
    // deaths recorded take the larger reading at each facility: 5 + 6 = 11 TB deaths at Dunor,
    // where the regional lines hold 7 and 9. ANC1 takes one line for the whole district, the one
    // with the larger sum, 80 against 60; a choice by facility would give 60 + 30 = 90.
    const std::vector<RepeatedFigure> cases = {
        // The district counts the declarations transmitted; the registry's
        // own line is another count, named as such.
        {"births declared", "## 13. CIVIL STATUS REGISTRATION",
         {{transmitted, "default", {{"Abusa", 40}, {"Borlo", 30}}}},
         {{transmitted, "default", {{"Kelba", 20}}}},
         {region_entry(registry, {{dunor, 90}, {ash, 50}}), region_entry(transmitted, {{dunor, 70}, {ash, 20}})},
         {"| DISTRICT | Birth declarations transmitted | Births registered at the civil status centre |", "|---|---|---|",
          "| Ash Vale | 20 | 50 |", "| Dunor | 70 | 90 |", "| **REGION TOTAL** | **90** | **140** |"}},
        // Per facility the larger of the two death lines: Abusa 5, Borlo 6.
        {"TB deaths", "## 10. TUBERCULOSIS",
         {{tb_line, "default", {{"Abusa", 5}, {"Borlo", 2}}}, {tb_cause, "default", {{"Abusa", 3}, {"Borlo", 6}}}},
         {{tb_cause, "default", {{"Kelba", 4}}}},
         {region_entry(tb_line, {{dunor, 7}}), region_entry(tb_cause, {{dunor, 9}, {ash, 4}})},
         {"| DISTRICT | TB deaths |", "|---|---|", "| Ash Vale | 4 |", "| Dunor | 11 |",
          "| **REGION TOTAL** | **15** |"}},
        // The district's suspected cases tested: per facility the larger of
        // the older form's line and the 2026 form's RDT and microscopy lines
        // (Abusa 40, Borlo 25); the regional form's own tested line is no
        // column beside it.
        {"suspected cases tested", "## 8. MALARIA",
         {{tested_old, "default", {{"Abusa", 40}, {"Borlo", 10}}},
          {tested_rdt, "default", {{"Abusa", 20}, {"Borlo", 15}}},
          {tested_micro, "default", {{"Abusa", 5}, {"Borlo", 10}}}},
         {{tested_rdt, "default", {{"Kelba", 30}}}},
         {region_entry(tested_region, {{dunor, 99}, {ash, 44}}), region_entry(tested_old, {{dunor, 50}}),
          region_entry(tested_rdt, {{dunor, 35}, {ash, 30}})},
         {"| DISTRICT | Suspected cases tested (any test) [all ages] |", "|---|---|", "| Ash Vale | 30 |",
          "| Dunor | 65 |", "| **REGION TOTAL** | **95** |"}},
        // Per facility the larger of the 2024 form's line and the 2026 one's.
        {"deaths recorded", "## 16. PRINCIPAL CAUSES OF DEATH / MORTALITY",
         {{deaths_2024, "default", {{"Abusa", 10}}}, {deaths_2026, "default", {{"Abusa", 12}, {"Borlo", 4}}}},
         {{deaths_2024, "default", {{"Kelba", 8}}}},
         {region_entry(deaths_2024, {{dunor, 10}, {ash, 8}}), region_entry(deaths_2026, {{dunor, 16}})},
         {"| DISTRICT | Deaths recorded (all causes) |", "|---|---|", "| Ash Vale | 8 |", "| Dunor | 16 |",
          "| **REGION TOTAL** | **24** |"}},
        // The one ANC1 line the district counts (its largest); the
        // first-trimester line is a column of its own name.
        {"ANC1", "## 3. PRENATAL CARE",
         {{anc1, "default", {{"Abusa", 50}, {"Borlo", 30}}}, {anc1_first, "default", {{"Abusa", 60}}}},
         {{anc1_first, "default", {{"Kelba", 35}}}},
         {region_entry(anc1, {{dunor, 80}}), region_entry(anc1_first, {{dunor, 60}, {ash, 35}}),
          region_entry(anc1_trimester, {{dunor, 25}, {ash, 10}})},
         {"| DISTRICT | Pregnant women received at ANC1 | Pregnant women seen at ANC1 in the first trimester |",
          "|---|---|---|", "| Ash Vale | 35 | 10 |", "| Dunor | 80 | 25 |",
          "| **REGION TOTAL** | **115** | **35** |"}},
    };
    for (const RepeatedFigure& c : cases) {
        SCOPED_TRACE(c.name);
        // The three documents keep their names from case to case, so each case overwrites all of
        // the one before it. A case that left a district out would be read with the previous
        // case's figures.
        put_doc("2026Q2", "District_Dunor", district_doc(dunor, c.dunor));
        put_doc("2026Q2", "District_Ash_Vale", district_doc(ash, c.ash));
        put_doc("2026Q2", "REGION", region_doc("2026Q2", c.region, 3));
        EXPECT_EQ(section_table(build("2026Q2", std::nullopt, "en"), c.heading), c.table);
    }
}

TEST_F(RegionalReport, TheTestedColumnIsNamedAfterTheLineItCounts) {
    // Dunor's facilities count 47 cases tested by any test, while the
    // regional form's line of the cases tested by RDT or microscopy holds
    // 46: the column holds the first and takes its name.
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    const std::string tested_any = "VURU_2.4.Nombre de cas suspects ayant été testés (tout type de test)";
    // The two lines differ by a single case at Dunor, 46 against 47, and agree at Ash Vale, 20 and
    // 20. That one case is what tells which line the column counts, and the head has to name the
    // same line.
    const std::string tested_region = "RMA2026_6.1_2.Nombre de cas suspects testés (TDR ou GE)";
    struct Case {
        const char* lang;
        const char* heading;
        std::vector<std::string> table;
    };
    const Case cases[] = {
        {"en", "## 8. MALARIA",
         {"| DISTRICT | Suspected cases tested (any test) [all ages] |", "|---|---|", "| Ash Vale | 20 |",
          "| Dunor | 47 |", "| **REGION TOTAL** | **67** |"}},
        {"fr", "## 8. PALUDISME",
         {"| DISTRICT | Cas suspects testés (tout type de test) [tous âges] |", "|---|---|", "| Ash Vale | 20 |",
          "| Dunor | 47 |", "| **TOTAL RÉGION** | **67** |"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        // Abusa's 30 and Borlo's 17 make the 47 of any test. The district documents hold no line
        // of tests by RDT or microscopy, so the 46 exists in the regional document alone.
        put_doc("2026Q2", "District_Dunor", district_doc(dunor, {{tested_any, "default", {{"Abusa", 30}, {"Borlo", 17}}}}));
        put_doc("2026Q2", "District_Ash_Vale", district_doc(ash, {{tested_any, "default", {{"Kelba", 20}}}}));
        put_doc("2026Q2", "REGION",
                region_doc("2026Q2",
                           {region_entry(tested_region, {{dunor, 46}, {ash, 20}}),
                            region_entry(tested_any, {{dunor, 47}, {ash, 20}})},
                           3));
        EXPECT_EQ(section_table(build("2026Q2", std::nullopt, c.lang), c.heading), c.table);
    }
}

TEST_F(RegionalReport, AFacilityThatChangesFormKeepsEveryMonthOfItsDeaths) {
    // Abusa fills the 2024 form in April and May (1, 2) and the 2026 form in
    // May and June (0, 1): month by month the larger reading is 1 + 2 + 1,
    // where the quarter's larger side alone would give 3. Borlo keeps one
    // form (5). Staff are recorded beside, and Kelba (Ash Vale) recorded
    // staff in April only: the June count leaves it out, and says so.
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    const std::string deaths_2024 = "RMA2024_5.2_1.Nombre total de décès enregistrés au cours du mois";
    const std::string deaths_2026 = "RMA2026_5.2_7.Nombre total de décès survenus dans la fosa";
    const std::string staff = "RMA2026_9.1_1.Médecins";
    using Facilities = std::vector<std::pair<std::string, double>>;
    const std::string codes[] = {"202604", "202605", "202606"};
    // One element per month. Borlo stays on the old form with 2, 2 and 1. Abusa's May appears on
    // both forms, 2 on the old and 0 on the new, and the larger reading for that month is the 2.
    const std::vector<Facilities> old_form = {{{"Abusa", 1}, {"Borlo", 2}}, {{"Abusa", 2}, {"Borlo", 2}}, {{"Borlo", 1}}};
    const std::vector<Facilities> new_form = {{}, {{"Abusa", 0}}, {{"Abusa", 1}}};
    for (std::size_t m = 0; m < 3; ++m) {
        DistrictEntries entries = {{deaths_2024, "default", old_form[m]}};
        // A month without the 2026 form gets no entry for it at all. That is how a district looks
        // before it changes form, and it differs from an entry that no facility filled.
        if (!new_form[m].empty()) entries.push_back({deaths_2026, "default", new_form[m]});
        put_doc(codes[m], "District_Dunor", district_doc(dunor, entries));
        put_doc(codes[m], "District_Ash_Vale",
                district_doc(ash, {{staff, "En poste", m == 0 ? Facilities{{"Kelba", 4}, {"Lomo", 2}} : Facilities{{"Lomo", 3}}}}));
        put_doc(codes[m], "REGION", region_doc(codes[m], {region_entry(staff, {{ash, m == 0 ? 6.0 : 3.0}}, "En poste")}, 1));
    }
    // In the quarter's sums Abusa has 3 on the old form and 1 on the new. Taking the larger side
    // here would give 3 + 5 = 8 deaths; going through the months gives 4 + 5 = 9, the figure the
    // table below must show.
    put_doc("2026Q2", "District_Dunor",
            district_doc(dunor, {{deaths_2024, "default", {{"Abusa", 3}, {"Borlo", 5}}},
                                 {deaths_2026, "default", {{"Abusa", 1}}}}));
    // Kelba's 4 of April and Lomo's 2 + 3 + 3 = 8 make the 12 of the regional line. At June only
    // Lomo's 3 stand, and the note accounts for Kelba's 4, so that a reader can see why the head
    // count fell.
    put_doc("2026Q2", "District_Ash_Vale", district_doc(ash, {{staff, "En poste", {{"Kelba", 4}, {"Lomo", 8}}}}));
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(deaths_2024, {{dunor, 8}}), region_entry(deaths_2026, {{dunor, 1}}),
                        region_entry(staff, {{ash, 12}}, "En poste")},
                       3));
    const std::vector<std::string> lines = build("2026Q2", std::nullopt, "en");
    EXPECT_EQ(section_table(lines, "## 16. PRINCIPAL CAUSES OF DEATH / MORTALITY"),
              (std::vector<std::string>{"| DISTRICT | Deaths recorded (all causes) |", "|---|---|", "| Dunor | 9 |",
                                        "| **REGION TOTAL** | **9** |"}));
    // The June head count stands, and the facility it leaves out is told.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "_Not counted in Jun 2026, District Ash Vale: 1 facility, whose last report held 4 staff — "
                        "no form received from Kelba (4, Apr 2026)._"),
              lines.end());
}

TEST_F(RegionalReport, TheStaffingTableNamesWhatEachDistrictsHeadCountLeavesOut) {
    // June 2026, a month: Ash Vale's Kelba held 4 staff in May and sent
    // nothing in June; Borlo held 5 but closed in June; Corle left its
    // doctors' cell blank; Halga sent the month's report without a staff
    // line. Dunor sent its deaths but no staff figure at all.
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    const std::string doctors = "RMA2026_9.1_1.Médecins", nurses = "RMA2026_9.1_2.Infirmiers";
    const std::string deaths = "RMA2026_5.2_7.Nombre total de décès survenus dans la fosa";
    // The month before is what makes the gaps visible: it gives Kelba and Borlo a last known
    // count, 4 and 5. Without it June would show Lomo and Corle and nothing would tell that
    // anybody was left out.
    put_doc("202605", "District_Ash_Vale",
            district_doc(ash, {{doctors, "En poste", {{"Lomo", 3}, {"Kelba", 4}, {"Borlo", 5}}}}));
    Json june = district_doc(ash, {{doctors, "En poste", {{"Lomo", 3}}},
                                   {nurses, "En poste", {{"Corle", 2}}},
                                   {deaths, "default", {{"Halga", 1}, {"Lomo", 0}}}});
    // A blank cell leaves no value among the indicators, so the document lists it separately by
    // element, category and facility. That is what tells Corle, which sent the form with an empty
    // cell, from a facility that sent no form.
    june["values_blank"] = Json::array({{{"element", doctors}, {"category", "En poste"}, {"facility", "Corle"}}});
    put_doc("202606", "District_Ash_Vale", june);
    put_doc("202606", "District_Dunor", district_doc(dunor, {{deaths, "default", {{"Abusa", 1}}}}));
    put_doc("202606", "REGION",
            region_doc("202606",
                       {region_entry(doctors, {{ash, 3}}, "En poste"), region_entry(nurses, {{ash, 2}}, "En poste"),
                        region_entry(deaths, {{ash, 1}, {dunor, 1}})},
                       1));
    // The remark gives the closing month, June 2026, so Borlo's 5 staff are not missed from that
    // month on, and no note mentions it.
    const fs::path profiles = root() / "district_profiles.json";
    write("district_profiles.json",
          Json({{ash, {{"facilities", {{"Borlo", {{"remark", "Closed since 2026-06"}}}}}}}}).dump());
    struct Case {
        std::string lang, heading;
        std::vector<std::string> notes;
    };
    const std::vector<Case> cases = {
        {"en",
         "### Staffing (RMA 9.1, region-wide)",
         {"_Not counted in Jun 2026, District Ash Vale: 1 facility, whose last report held 4 staff — no form received "
          "from Kelba (4, May 2026)._",
          "_Cells left blank in the forms, counted as nothing: District Ash Vale, Corle (Jun 2026: Médecins [in post])._",
          "_Not counted in Jun 2026, District Ash Vale: 1 facility that sent that month's report without staff lines, "
          "whose staff are missing, not zero — Halga._",
          "_Region totals without the districts that sent no figure: Dunor._"}},
        {"fr",
         "### Effectifs (RMA 9.1, à l'échelle régionale)",
         {"_Non comptées en juin 2026, District Ash Vale : 1 formation, dont le dernier rapport comptait 4 personnels — "
          "aucun formulaire reçu de Kelba (4, mai 2026)._",
          "_Cellules laissées vides dans les formulaires, comptées comme nulles : District Ash Vale, Corle (juin 2026 : "
          "Médecins [En poste])._",
          "_Non comptées en juin 2026, District Ash Vale : 1 formation qui a envoyé le rapport du mois sans lignes "
          "d'effectif, dont l'effectif manque (il n'est pas nul) — Halga._",
          "_Totaux régionaux sans les districts qui n'ont envoyé aucun chiffre : Dunor._"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        std::ostringstream out;
        // Called directly, because build() has no way to pass the profile file. The report is then
        // read back from the same path build() would use.
        region::main("202606", std::nullopt, c.lang, out, {.profile_file = profiles});
        const std::vector<std::string> lines = t::halvern::file_lines(report_file("202606"));
        auto at = std::find(lines.begin(), lines.end(), c.heading);
        ASSERT_NE(at, lines.end());
        // Gathers the lines that are no table rows, from two lines under the heading to the first
        // empty line. The order of the notes is compared as well: forms not received, blank cells,
        // forms without staff lines, and last the districts with no figure at all.
        std::vector<std::string> notes;
        for (at += 2; at != lines.end() && !at->empty(); ++at)
            if (!at->starts_with("|")) notes.push_back(*at);
        EXPECT_EQ(notes, c.notes);
    }
}

TEST_F(RegionalReport, TheActiveFileNamesWhatEachDistrictsCountLeavesOut) {
    // The quarter's active file is taken at June. Dunor's Delma (22 in May)
    // sent nothing in June, Abusa (45) sent its June form without the line,
    // Corle (12) left the line's June cell blank; Borlo is counted. Ash
    // Vale's Kelba held 30 in April and sent nothing after. Each district's
    // line names them as its own report does.
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    const std::string file = "CNLS_5.2.2_1.Nombre de PVVIH sous ARV ayant reçu le traitement du mois (file active)";
    const std::string tested = "CNLS_5.1_1.Nombre de personnes testees dans le mois";
    using Cells = std::vector<std::pair<std::string, double>>;
    const std::string codes[] = {"202604", "202605", "202606"};
    // Dunor's three gaps have three causes, and each last value differs, so the note's sum shows
    // who was counted: 22 + 45 + 12 = 79 patients. Borlo, present in June with 62, is the whole of
    // Dunor's figure.
    const std::vector<Cells> dunor_file = {{{"Abusa", 40}, {"Borlo", 60}, {"Corle", 10}, {"Delma", 20}},
                                           {{"Abusa", 45}, {"Borlo", 60}, {"Corle", 12}, {"Delma", 22}},
                                           {{"Borlo", 62}}};
    const std::vector<Cells> ash_file = {{{"Kelba", 30}, {"Lomo", 15}}, {{"Lomo", 16}}, {{"Lomo", 17}}};
    const double dunor_total[] = {130, 139, 62}, ash_total[] = {45, 16, 17};
    for (int m = 0; m < 3; ++m) {
        const bool june = m == 2;
        // The line of people tested is what shows that a June form came. Abusa and Corle have it
        // and Delma does not, which is why Delma is told as a form not received and Abusa as a
        // form without the line.
        Json d = district_doc(dunor, {{file, "default", dunor_file[m]},
                                      {tested, "default", june ? Cells{{"Abusa", 9}, {"Borlo", 8}, {"Corle", 3}}
                                                               : Cells{{"Abusa", 9}, {"Borlo", 8}}}});
        // Corle's active-file cell is listed as blank in June. Without this entry Corle would look
        // like Abusa, a facility whose form lacks the line.
        if (june) d["values_blank"] = {{{"facility", "Corle"}, {"element", file}, {"category", "default"}, {"value", ""}}};
        put_doc(codes[m], "District_Dunor", d);
        put_doc(codes[m], "District_Ash_Vale", district_doc(ash, {{file, "default", ash_file[m]}}));
        put_doc(codes[m], "REGION",
                region_doc(codes[m], {region_entry(file, {{dunor, dunor_total[m]}, {ash, ash_total[m]}}),
                                      region_entry(tested, {{dunor, june ? 20.0 : 17.0}})},
                           1));
    }
    put_doc("2026Q2", "District_Dunor",
            district_doc(dunor, {{file, "default", {{"Abusa", 85}, {"Borlo", 182}, {"Corle", 22}, {"Delma", 42}}},
                                 {tested, "default", {{"Abusa", 27}, {"Borlo", 24}, {"Corle", 3}}}}));
    put_doc("2026Q2", "District_Ash_Vale", district_doc(ash, {{file, "default", {{"Kelba", 30}, {"Lomo", 48}}}}));
    // The sums over the months, 130 + 139 + 62 = 331 and 45 + 16 + 17 = 78, are no count of
    // patients at any date. The report has to take 62 and 17 from June instead.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2", {region_entry(file, {{dunor, 331}, {ash, 78}}), region_entry(tested, {{dunor, 54}})},
                       3));
    struct Case {
        std::string lang;
        std::vector<std::string> notes;
    };
    const std::vector<Case> cases = {
        {"en",
         {"_Not counted in Jun 2026, District Ash Vale: 1 facility, whose last report held 30 patients — no form "
          "received from Kelba (30, Apr 2026)._",
          "_Not counted in Jun 2026, District Dunor: 3 facilities, whose last reports held 79 patients — no form "
          "received from Delma (22, May 2026); forms without the line from Abusa (45, May 2026); cells left blank, "
          "counted as nothing: Corle (12, May 2026)._"}},
        {"fr",
         {"_Non comptées en juin 2026, District Ash Vale : 1 formation, dont le dernier rapport comptait 30 patients — "
          "aucun formulaire reçu de Kelba (30, avril 2026)._",
          "_Non comptées en juin 2026, District Dunor : 3 formations, dont les derniers rapports comptaient 79 "
          "patients — aucun formulaire reçu de Delma (22, mai 2026) ; formulaires sans la ligne d'Abusa (45, mai "
          "2026) ; cellules laissées vides, comptées comme nulles : Corle (12, mai 2026)._"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, c.lang);
        const auto heading =
            std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("## 9."); });
        ASSERT_NE(heading, lines.end()) << ::testing::PrintToString(lines);
        const auto end =
            std::find_if(heading + 1, lines.end(), [](const std::string& l) { return l.starts_with("## "); });
        std::vector<std::string> notes;
        // The notes are picked by their opening words within section 9, so other notes there do
        // not disturb the comparison. Ash Vale's comes before Dunor's, as in the tables.
        for (auto at = heading; at != end; ++at)
            if (at->starts_with(c.lang == "fr" ? "_Non comptées" : "_Not counted")) notes.push_back(*at);
        EXPECT_EQ(notes, c.notes) << ::testing::PrintToString(std::vector<std::string>(heading, end));
    }
}

TEST_F(RegionalReport, ACampaignsCellIsTheDistrictsHeadlineLine) {
    // Dunor's bed-net campaign is headlined by its nets (2,000), Ash Vale's
    // by its households served (900): each district's cell is its own
    // report's headline, and the two lines make no one total.
    catalogue({{"milda", "CAMP_MILDA distribuées"}, {"served", "CAMP_Ménages servis"}});
    const std::string header = "dataelement,period,orgunit,categoryoptioncombo,value,deleted\n";
    // Dunor's nets add up to 1,200 + 800 = 2,000 against 500 households served, Ash Vale's nets
    // are 100 against 900 households. Both cells stand in one column under the campaign's name,
    // but nets and households cannot be added, hence the dash in the total row where 2,900 would
    // otherwise appear.
    write("2026Q1/CAMP_2026Q1_Dunor.csv",
          header + "milda,2026Q1,ou1,coc1,1200,\nmilda,2026Q1,ou2,coc1,800,\nserved,2026Q1,ou1,coc1,500,\n");
    write("2026Q1/CAMP_2026Q1_Ash_Vale.csv", header + "milda,2026Q1,ou9,coc1,100,\nserved,2026Q1,ou9,coc1,900,\n");
    const std::vector<std::string> lines = build("2026Q1", "2025Q4", "en");
    const std::vector<std::string> table = section_table(lines, "## 7b. SUPPLEMENTARY HEALTH CAMPAIGNS");
    EXPECT_EQ(table, (std::vector<std::string>{"| DISTRICT | LLIN (bed-net) mass distribution |", "|---|---|",
                                               "| Ash Vale | 900 |", "| Dunor | 2,000 |",
                                               "| **REGION TOTAL** | \u2014 |"}));
}

TEST_F(RegionalReport, TheWeeklyCellsAreTheDistrictsWeeklyTable) {
    // Dunor's year export repeats a row (counted once, as its report does)
    // and holds week 26, which the regional document's monthly copy lacks;
    // the deliveries tracker is no disease and makes no column.
    catalogue({{"cPalu", "MAPE16_DS_Cas_Paludisme"},
               {"dPalu", "MAPE16_DS_Décès_Paludisme"},
               {"cAcc", "MAPE16_DS_Cas_Accouchements"}});
    // The repeated row has the same element, period, org unit and both option combinations, so it
    // is one value sent twice: 10, and with week 26 the total is 15. The regional document below
    // holds 20, the 10 counted twice and week 26 absent. The two figures cannot be confused.
    write("_weekly/MAPEWK_Dunor_2026.csv",
          "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value,deleted\n"
          "cPalu,2026W15,ou1,coc1,aoc1,10,\ncPalu,2026W15,ou1,coc1,aoc1,10,\ncPalu,2026W26,ou1,coc1,aoc1,5,\n"
          "dPalu,2026W15,ou1,coc1,aoc1,1,\ncAcc,2026W15,ou1,coc1,aoc1,40,\n");
    const std::string dunor = "District Dunor";
    // The district document has no lines, yet it has to exist. The weekly figures come from the
    // export and not from here.
    put_doc("2026Q2", "District_Dunor", district_doc(dunor, {}));
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry("MAPE16_DS_Cas_Paludisme", {{dunor, 20}}),
                        region_entry("MAPE16_DS_Décès_Paludisme", {{dunor, 1}}),
                        region_entry("MAPE16_DS_Cas_Accouchements", {{dunor, 40}})},
                       3));
    const std::vector<std::string> lines = build("2026Q2", std::nullopt, "en");
    EXPECT_EQ(section_table(lines, "## 11. WEEKLY EPIDEMIOLOGICAL SURVEILLANCE (MAPE)"),
              (std::vector<std::string>{"| DISTRICT | Weekly cases: Malaria | Weekly deaths: Malaria |", "|---|---|---|",
                                        "| Dunor | 15 | 1 |", "| **REGION TOTAL** | **15** | **1** |"}));
    // The regional document's copy of the weekly tracker line is the weekly
    // form's, no line of the deliveries' section.
    const auto deliveries = std::find(lines.begin(), lines.end(), "## 4. ASSISTED DELIVERIES");
    // The weekly deliveries line is in the regional document, 40 of them, and the word
    // Accouchements could draw it into section 4. It belongs to the weekly form, so that section
    // finds nothing of its own and prints the no-data line directly under its heading.
    ASSERT_NE(deliveries, lines.end());
    EXPECT_EQ(*(deliveries + 1), NO_DATA);
    // Named by what it counts where a table shows it.
    EXPECT_EQ(region::column_name({"MAPE16_DS_Cas_Accouchements", "default"}, 36), "Weekly notifications: Deliveries");
}

TEST_F(RegionalReport, AWeeklyDeathsCellIsMissingWhereTheDistrictSentNoDeathLine) {
    // Dunor sent malaria's death line, Ash Vale none: Ash Vale's deaths are
    // missing in its own report's table and so in the regional column, not
    // 0; measles, whose death line no district sent, has no deaths column.
    catalogue({{"cPalu", "MAPE16_DS_Cas_Paludisme"},
               {"dPalu", "MAPE16_DS_Décès_Paludisme"},
               {"cRoug", "MAPE16_DS_Cas_Rougeole"}});
    const std::string head = "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value,deleted\n";
    write("_weekly/MAPEWK_Dunor_2026.csv",
          head + "cPalu,2026W15,ou1,coc1,aoc1,10,\ndPalu,2026W15,ou1,coc1,aoc1,1,\ncRoug,2026W15,ou1,coc1,aoc1,3,\n");
    // Ash Vale's export has cases of both diseases and no row of malaria deaths. Not sending the
    // line is not the same as having no deaths, so its cell is a dash, and the region's 1 is
    // Dunor's alone. The measles deaths have no element in the catalogue and so no column at all.
    write("_weekly/MAPEWK_Ash_Vale_2026.csv", head + "cPalu,2026W15,ou2,coc1,aoc1,20,\ncRoug,2026W15,ou2,coc1,aoc1,4,\n");
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    put_doc("2026Q2", "District_Dunor", district_doc(dunor, {}));
    put_doc("2026Q2", "District_Ash_Vale", district_doc(ash, {}));
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2", {region_entry("MAPE16_DS_Cas_Paludisme", {{dunor, 10}, {ash, 20}})}, 3));
    // The columns come as the cases of each disease and then the deaths, and not disease by
    // disease. The sums are 10 + 20 = 30 cases of malaria and 3 + 4 = 7 of measles.
    const struct {
        const char* lang;
        std::string heading;
        std::vector<std::string> table;
    } cases[] = {
        {"en", "## 11. WEEKLY EPIDEMIOLOGICAL SURVEILLANCE (MAPE)",
         {"| DISTRICT | Weekly cases: Malaria | Weekly cases: Measles | Weekly deaths: Malaria |", "|---|---|---|---|",
          "| Ash Vale | 20 | 4 | \u2014 |", "| Dunor | 10 | 3 | 1 |", "| **REGION TOTAL** | **30** | **7** | **1** |"}},
        {"fr", "## 11. SURVEILLANCE ÉPIDÉMIOLOGIQUE HEBDOMADAIRE (MAPE)",
         {"| DISTRICT | Cas hebdomadaires : Paludisme | Cas hebdomadaires : Rougeole | Décès hebdomadaires : "
          "Paludisme |",
          "|---|---|---|---|", "| Ash Vale | 20 | 4 | \u2014 |", "| Dunor | 10 | 3 | 1 |",
          "| **TOTAL RÉGION** | **30** | **7** | **1** |"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, c.lang);
        EXPECT_EQ(section_table(lines, c.heading), c.table);
    }
}

TEST_F(RegionalReport, AWeeklyColumnRankedNamesTheWeeksItsDistrictLacks) {
    // The second quarter of 2026 holds the weeks W14 to W26. Dunor's weekly
    // summary lacks W20: Dunor, ranked first, has the week named; Ash Vale
    // sent two weeks of thirteen, to validate, not ranked.
    catalogue({{"cPalu", "MAPE16_DS_Cas_Paludisme"}, {"dPalu", "MAPE16_DS_Décès_Paludisme"}});
    const std::string head = "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value,deleted\n";
    std::string dunor_rows, ash_rows, kel_rows;
    // Thirteen weeks. Dunor skips one, so 12 x 10 = 120; Kestrel Ford sends all of them, 13 x 5 =
    // 65. One week of thirteen leaves Dunor's figure good enough to rank, provided the week is
    // named.
    for (int w = 14; w <= 26; ++w) {
        if (w != 20) dunor_rows += "cPalu,2026W" + std::to_string(w) + ",ou1,coc1,aoc1,10,\n";
        kel_rows += "cPalu,2026W" + std::to_string(w) + ",ou3,coc1,aoc1,5,\n";
    }
    // Two weeks of thirteen and a total of 2. Ranked, Ash Vale would be the lowest district, but
    // only because it hardly reported, so it is set aside and Kestrel Ford's 65 is named the
    // least.
    ash_rows = "cPalu,2026W14,ou2,coc1,aoc1,1,\ncPalu,2026W15,ou2,coc1,aoc1,1,\n";
    write("_weekly/MAPEWK_Dunor_2026.csv", head + dunor_rows);
    write("_weekly/MAPEWK_Ash_Vale_2026.csv", head + ash_rows);
    write("_weekly/MAPEWK_Kestrel_Ford_2026.csv", head + kel_rows);
    const std::string dunor = "District Dunor", ash = "District Ash Vale", kel = "District Kestrel Ford";
    put_doc("2026Q2", "District_Dunor", district_doc(dunor, {}));
    put_doc("2026Q2", "District_Ash_Vale", district_doc(ash, {}));
    put_doc("2026Q2", "District_Kestrel_Ford", district_doc(kel, {}));
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2", {region_entry("MAPE16_DS_Cas_Paludisme", {{dunor, 120}, {ash, 2}, {kel, 65}})}, 3));
    const std::pair<std::string, std::string> cases[] = {
        {"en", "**Dunor** led the region (120; 1 week not received: 2026W20), while Kestrel Ford recorded the least "
               "(65). Not ranked, as a figure to validate: Ash Vale."},
        {"fr", "**Dunor** est en tête de la région (120 ; 1 semaine non reçue : 2026W20), tandis que Kestrel Ford "
               "enregistre le moins (65). Hors classement, chiffre à valider : Ash Vale."},
    };
    for (const auto& [lang, ranking] : cases) {
        SCOPED_TRACE(lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, lang);
        const auto heading = std::find_if(lines.begin(), lines.end(),
                                          [](const std::string& l) { return l.starts_with("## 11. "); });
        ASSERT_NE(heading, lines.end());
        EXPECT_NE((heading + 1)->find(ranking), std::string::npos) << *(heading + 1);
    }
}

TEST_F(RegionalReport, AWeeklyColumnRankedNamesItsFacilityWeeksNotReceivedAndItsCellsLeftBlank) {
    // Dunor's summary holds every week of the second quarter, but CSI Beta
    // (F2) sent no report in W15, which the rates expected, and left its
    // malaria cell blank in W16: Dunor, ranked first, has both named, and
    // the cell is named under the table. Ash Vale's F3 sent every week its
    // one expected report.
    fs::copy_file(t::halvern::fixtures() / "meta" / "orgunit_tree_LM.json", root() / "_metadata" / "orgunit_tree_LM.json",
                  fs::copy_options::overwrite_existing);
    catalogue({{"cPalu", "MAPE16_DS_Cas_Paludisme"}, {"dPalu", "MAPE16_DS_Décès_Paludisme"}});
    const std::string head = "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value,deleted\n";
    std::string dunor_rows, ash_rows, rates = "dx,period,orgunit,district,value\n";
    // The two facilities of Dunor are expected each week, Ash Vale's one as well. F2 misses two
    // weeks in two different ways: in week 15 there is no row, in week 16 a row whose value is
    // empty. The first is a report not received, the second a cell left blank, and they are told
    // in different words.
    for (int w = 14; w <= 26; ++w) {
        const std::string week = "2026W" + std::to_string(w);
        dunor_rows += "cPalu," + week + ",F1,coc1,aoc1,10,\n";
        if (w != 15) dunor_rows += "cPalu," + week + ",F2,coc1,aoc1," + std::string(w == 16 ? "" : "10") + ",\n";
        ash_rows += "cPalu," + week + ",F3,coc1,aoc1,1,\n";
        // The expected number of reports is what exposes week 15. Dunor's summary does hold that
        // week, thanks to F1, so a look at the weeks alone would find nothing missing; 1 report of
        // 2 expected does.
        rates += "CU76ZDS1fYv.EXPECTED_REPORTS," + week + ",D1,Dunor,2\n";
        rates += "CU76ZDS1fYv.EXPECTED_REPORTS," + week + ",D2,Ash Vale,1\n";
    }
    write("_weekly/MAPEWK_Dunor_2026.csv", head + dunor_rows);
    write("_weekly/MAPEWK_Ash_Vale_2026.csv", head + ash_rows);
    write("_metadata/reporting_rates_weekly.csv", rates);
    // Called once this tree's rates file is written, and again at the end, so that rates read for
    // an earlier test do not answer here and these do not answer in a later one.
    halvern::rates::forget();
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    put_doc("2026Q2", "District_Dunor", district_doc(dunor, {}));
    put_doc("2026Q2", "District_Ash_Vale", district_doc(ash, {}));
    // F1 gives 13 x 10 = 130 and F2 11 x 10 = 110, together the 240 of Dunor. Ash Vale's F3 gives
    // 13, and with every week complete it is ranked as the least without any remark.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2", {region_entry("MAPE16_DS_Cas_Paludisme", {{dunor, 240}, {ash, 13}})}, 3));
    struct Case {
        std::string lang, ranking, note;
    };
    const Case cases[] = {
        {"en",
         "**Dunor** led the region (240; 1 facility-week not received: CSI Beta (2026W15); cells left blank, counted "
         "as nothing: CSI Beta (2026W16: Malaria)), while Ash Vale recorded the least (13).",
         "_Cells left blank in the forms, counted as nothing: District Dunor, CSI Beta (2026W16: Malaria)._"},
        {"fr",
         "**Dunor** est en tête de la région (240 ; 1 semaine de formation non reçue : CSI Beta (2026W15) ; cellules "
         "laissées vides, comptées comme nulles : CSI Beta (2026W16 : Paludisme)), tandis qu'Ash Vale enregistre le "
         "moins (13).",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : District Dunor, CSI Beta (2026W16 : "
         "Paludisme)._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, c.lang);
        const auto heading = std::find_if(lines.begin(), lines.end(),
                                          [](const std::string& l) { return l.starts_with("## 11. "); });
        ASSERT_NE(heading, lines.end());
        EXPECT_NE((heading + 1)->find(c.ranking), std::string::npos) << *(heading + 1);
        const auto next = std::find_if(heading + 1, lines.end(), [](const std::string& l) { return l.starts_with("## "); });
        // The blank cell appears twice, in brackets after Dunor's ranked figure and in a note of
        // its own within the section. The week not received is told only beside the figure.
        EXPECT_NE(std::find(heading, next, c.note), next);
    }
    halvern::rates::forget();
}

TEST_F(RegionalReport, AWeeklyColumnsChangeIsCountedOverTheWeeksBothPeriodsHold) {
    // Dunor's weekly summary lacks 2026W20 of the second quarter: its
    // total of the quarter against the first's is no like-for-like change,
    // so the change is counted over Ash Vale and Kestrel Ford, which hold
    // every week of both, and Dunor is named with its week.
    catalogue({{"cPalu", "MAPE16_DS_Cas_Paludisme"}, {"dPalu", "MAPE16_DS_Décès_Paludisme"}});
    const std::string head = "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value,deleted\n";
    std::string dunor_rows, ash_rows, kel_rows;
    // Weeks 1 to 13 make the first quarter and 14 to 26 the second. Kestrel Ford goes from 5 a
    // week to 6, Ash Vale stays at 1, and Dunor would be steady at 10 but for the missing week 20.
    for (int w = 1; w <= 26; ++w) {
        const std::string week = "2026W" + std::to_string(w);
        if (w != 20) dunor_rows += "cPalu," + week + ",ou1,coc1,aoc1,10,\n";
        ash_rows += "cPalu," + week + ",ou2,coc1,aoc1,1,\n";
        kel_rows += "cPalu," + week + ",ou3,coc1,aoc1," + std::string(w <= 13 ? "5" : "6") + ",\n";
    }
    write("_weekly/MAPEWK_Dunor_2026.csv", head + dunor_rows);
    write("_weekly/MAPEWK_Ash_Vale_2026.csv", head + ash_rows);
    write("_weekly/MAPEWK_Kestrel_Ford_2026.csv", head + kel_rows);
    const std::string dunor = "District Dunor", ash = "District Ash Vale", kel = "District Kestrel Ford";
    // Both quarters need their district documents, empty as they are, since the present report
    // also looks at the previous period's districts to judge which of them are complete.
    for (const std::string period : {"2026Q1", "2026Q2"}) {
        put_doc(period, "District_Dunor", district_doc(dunor, {}));
        put_doc(period, "District_Ash_Vale", district_doc(ash, {}));
        put_doc(period, "District_Kestrel_Ford", district_doc(kel, {}));
    }
    put_doc("2026Q1", "REGION",
            region_doc("2026Q1", {region_entry("MAPE16_DS_Cas_Paludisme", {{dunor, 130}, {ash, 13}, {kel, 65}})}, 3));
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2", {region_entry("MAPE16_DS_Cas_Paludisme", {{dunor, 120}, {ash, 13}, {kel, 78}})}, 3));
    // Over the two complete districts the change is 13 + 65 = 78 to 13 + 78 = 91, or 16.7%. All
    // three together would go from 208 to 211, about 1.4%, a figure that mixes a real rise with a
    // week that was not sent.
    const std::pair<std::string, std::string> cases[] = {
        {"en", "Over the districts whose weekly summary holds every week of both periods, this is an increase of "
               "**16.7%** against the previous period (78 → 91); not counted, their weeks not all received in one "
               "period or both: Dunor (1 week: 2026W20)."},
        {"fr", t::nb("Sur les districts dont le résumé hebdomadaire porte chaque semaine des deux périodes, soit une "
                     "hausse de **16,7_%** par rapport à la période précédente (78 → 91) ; non comptés, faute d'avoir "
                     "reçu toutes leurs semaines dans l'une des périodes ou les deux : Dunor (1 semaine : 2026W20).")},
    };
    for (const auto& [lang, change] : cases) {
        SCOPED_TRACE(lang);
        const std::vector<std::string> lines = build("2026Q2", "2026Q1", lang);
        const auto heading = std::find_if(lines.begin(), lines.end(),
                                          [](const std::string& l) { return l.starts_with("## 11. "); });
        ASSERT_NE(heading, lines.end());
        EXPECT_NE((heading + 1)->find(change), std::string::npos) << *(heading + 1);
    }
}

namespace {

// The "_Figure to validate: …_" notes of a section: the lines under its
// heading up to the next one.
std::vector<std::string> section_notes(const std::vector<std::string>& lines, const std::string& heading) {
    std::vector<std::string> out;
    auto at = std::find(lines.begin(), lines.end(), heading);
    if (at == lines.end()) return out;
    // The prefix includes the colon and the space, so other notes of the section, such as those on
    // months or blank cells, are left out. Either language is accepted, and the order of the lines
    // is kept.
    for (++at; at != lines.end() && !at->starts_with("## "); ++at)
        if (at->starts_with("_Figure to validate: ") || at->starts_with("_Chiffre à valider : ")) out.push_back(*at);
    return out;
}

// One region of two districts: each district's own document (Dunor's and
// Ash Vale's facility values), the regional document's lines, and the
// section's notes as they must read.
struct OverItsWhole {
    // An empty list of notes is an expectation of its own: the section must then carry no figure
    // to validate. Leaving both districts' values empty makes the case rest on the regional lines
    // alone.
    std::string name, lang, heading;
    DistrictEntries dunor, ash;
    std::vector<Json> region;
    std::vector<std::string> notes;
};

}  // namespace

TEST_F(RegionalReport, ACoverageCountingADistrictsPartPastItsWholeIsToValidate) {
    // Dunor's own document holds more women at ANC4 than at ANC1 at Abusa:
    // the regional ANC4 coverage counts Dunor's figure, and is marked and
    // ranked on no side, as Dunor's own is. Within its whole it is graded.
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    const std::string& anc1 = t::maternal::ANC1;
    const std::string& anc4 = t::maternal::ANC4;
    // The second round is the control: 80 of 100 in place of 150 of 100 and the rest unchanged. In
    // the region's sums the excess is invisible, 150 + 200 = 350 women at ANC4 of 400 at ANC1, so
    // the mark can only come from Dunor's facility.
    for (const bool past : {true, false}) {
        SCOPED_TRACE(past ? "past its whole" : "within");
        const double abusa = past ? 150 : 80;
        put_doc("2026Q2", "District_Dunor",
                district_doc(dunor, {{anc1, "default", {{"Abusa", 100}}}, {anc4, "default", {{"Abusa", abusa}}}}));
        put_doc("2026Q2", "District_Ash_Vale",
                district_doc(ash, {{anc1, "default", {{"Kelba", 300}}}, {anc4, "default", {{"Kelba", 200}}}}));
        put_doc("2026Q2", "REGION",
                region_doc("2026Q2",
                           {region_entry(anc1, {{dunor, 100}, {ash, 300}}), region_entry(anc4, {{dunor, abusa}, {ash, 200}})},
                           3));
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, "en");
        const auto row = std::find_if(lines.begin(), lines.end(),
                                      [](const std::string& l) { return l.starts_with("| ANC4 (4th ANC contact) |"); });
        ASSERT_NE(row, lines.end());
        // Comparing the two truth values checks both directions at once: the mark must be there
        // past the whole and must be gone within it.
        EXPECT_EQ(row->ends_with("** (figure to validate) |"), past) << *row;
        // The note has to name both coverages on one line. A pair that does not fit leaves open
        // which of its sides is wrong, so the coverage of the whole is as doubtful as that of the
        // part.
        const bool named = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            // The pair doubts its whole too: ANC1's coverage is named with it.
            return l.find("coverage counted from figures to validate (see the sections' notes): ANC1 (1st ANC "
                          "contact)") != std::string::npos &&
                   l.find("ANC4 (4th ANC contact)") != std::string::npos;
        });
        EXPECT_EQ(named, past);
    }
}

TEST_F(RegionalReport, ADistrictsPartLargerThanItsWholeIsAFigureToValidateInItsRow) {
    // A district's malaria columns are its own report's confirmed and tested
    // cases; its report marks more confirmed than tested, over tests it
    // recorded. TB positives and laboratory tests are the regional lines. A
    // facility's count below zero on a line a district figure is counted
    // from is named too, though the figure leaves it out.
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    const std::string tested = "VURU_2.4.Nombre de cas suspects ayant été testés (tout type de test)";
    const std::string conf = "RMA2024_2.2_3.Nombre de cas de paludisme simple avec test positif";
    const std::string susp = "RMA2024_2.2_1.Nombre de cas suspects de paludisme (simple ou grave)";
    const std::string lab = "RMA2026_5.6_4.Nombre de cas présumés de TB testés au Laboratoire";
    const std::string positive = "RMA2026_5.6_5.Nombre de cas présumés de TB testés positifs";
    const std::string presumptive = "RMA2026_5.6_3.Nombre de cas présumés de TB parmi les personnes examinées";
    const std::string liveb = "RMA2026_3.1_3.Naissances vivantes enregistrees dans la formation";
    const std::string declared = "RMA2026_3.1_8.Nombre de déclarations de naissances transmises à l'état civil";
    // The civil status centre's own count, a line of the section's own.
    const std::string centre = "RMA2026_3.5_1.Nombre de naissances déclarées au centre d'état civil";
    // Ash Vale is in order in each malaria case, with 20 confirmed of 30 tested of 40 suspected,
    // so a note that named it would be a false alarm. Its lines also keep the columns in the table
    // when Dunor's own are doubtful.
    const DistrictEntries ash_malaria = {{susp, "default", {{"Kelba", 40}}},
                                         {tested, "default", {{"Kelba", 30}}},
                                         {conf, "default", {{"Kelba", 20}}}};
    // Where a district's own document shows the facility at fault, the note goes down to it and
    // does not repeat the district's row: Abusa's 37 laboratory tests of 3 presumptive cases are
    // named, not Dunor's 59 of 34. Where no facility values are given, the regional row is all
    // there is, and the note names the district itself, as with 172 of 152.
    const std::vector<OverItsWhole> cases = {
        {"confirmed over tested", "en", "## 8. MALARIA",
         {{susp, "default", {{"Abusa", 10}, {"Borlo", 5}}},
          {tested, "default", {{"Abusa", 5}, {"Borlo", 3}}},
          {conf, "default", {{"Abusa", 5000}, {"Borlo", 4}}}},
         ash_malaria,
         {region_entry(susp, {{dunor, 12}, {ash, 40}}), region_entry(tested, {{dunor, 8}, {ash, 30}}),
          region_entry(conf, {{dunor, 5004}, {ash, 20}})},
         // The facilities the district's figure counts, named within it, once:
         // the district's own document shows its row past the whole.
         {"_Figure to validate: more malaria cases confirmed than suspected cases tested, which the districts' figures "
          "count: District Dunor, Abusa (5,000 of 5), District Dunor, Borlo (4 of 3). Check the recording with the "
          "facilities before publication._"}},
        {"confirmed over tested, in French", "fr", "## 8. PALUDISME",
         {{susp, "default", {{"Abusa", 10}, {"Borlo", 5}}}, {tested, "default", {{"Abusa", 5}, {"Borlo", 3}}}, {conf, "default", {{"Abusa", 5000}, {"Borlo", 4}}}},
         ash_malaria,
         {region_entry(tested, {{dunor, 8}, {ash, 30}}), region_entry(conf, {{dunor, 5004}, {ash, 20}})},
         {"_Chiffre à valider : plus de cas de paludisme confirmés que de cas suspects testés, que les chiffres des "
          "districts comptent : District Dunor, Abusa (" + t::nb("5_000") + " sur 5), District Dunor, Borlo (4 sur 3). "
          "Vérifier l'enregistrement auprès des formations sanitaires avant publication._"}},
        {"confirmed within tested", "en", "## 8. MALARIA",
         {{susp, "default", {{"Abusa", 10}, {"Borlo", 5}}}, {tested, "default", {{"Abusa", 5}, {"Borlo", 3}}}, {conf, "default", {{"Abusa", 5}, {"Borlo", 3}}}},
         ash_malaria,
         {region_entry(tested, {{dunor, 8}, {ash, 30}}), region_entry(conf, {{dunor, 8}, {ash, 20}})},
         {}},
        // No tests recorded: the district's own report marks nothing either.
        {"confirmed without a tested line", "en", "## 8. MALARIA",
         {{conf, "default", {{"Abusa", 50}}}},
         ash_malaria,
         {region_entry(tested, {{ash, 30}}), region_entry(conf, {{dunor, 50}, {ash, 20}})},
         {}},
        // A facility's count below zero on a line of the district's figure,
        // which the figure leaves out (the other form has no value): named
        // from the district's own document, as its report's note names it.
        {"a facility's confirmed cases below zero", "en", "## 8. MALARIA",
         {{susp, "default", {{"Abusa", 10}, {"Borlo", 5}}},
          {tested, "default", {{"Abusa", 5}, {"Borlo", 3}}},
          {conf, "default", {{"Abusa", -500}, {"Borlo", 2}}}},
         ash_malaria,
         {region_entry(susp, {{dunor, 12}, {ash, 40}}), region_entry(tested, {{dunor, 8}, {ash, 30}}),
          region_entry(conf, {{dunor, -498}, {ash, 20}})},
         {"_Figure to validate: counts below zero, which no count can be: Uncomplicated malaria cases with a "
          "positive test (District Dunor, Abusa: -500). Check the recording with the facilities "
          "before publication._"}},
        {"a facility's confirmed cases below zero, in French", "fr", "## 8. PALUDISME",
         {{susp, "default", {{"Abusa", 10}, {"Borlo", 5}}}, {tested, "default", {{"Abusa", 5}, {"Borlo", 3}}}, {conf, "default", {{"Abusa", -500}, {"Borlo", 2}}}},
         ash_malaria,
         {region_entry(tested, {{dunor, 8}, {ash, 30}}), region_entry(conf, {{dunor, -498}, {ash, 20}})},
         {"_Chiffre à valider : effectifs inférieurs à zéro, ce qu'aucun effectif ne peut être : Nombre de cas de "
          "paludisme simple avec test positif (District Dunor, Abusa : -500). Vérifier l'enregistrement auprès des "
          "formations sanitaires avant publication._"}},
        // A facility of a district that declared more births than it
        // recorded: the district's figure counts it, named as its own
        // report names it.
        {"a facility's birth declarations over its live births", "en", "## 13. CIVIL STATUS REGISTRATION",
         {{liveb, "default", {{"Abusa", 81}, {"Borlo", 50}}}, {declared, "default", {{"Abusa", 189}, {"Borlo", 40}}}},
         {{liveb, "default", {{"Kelba", 20}}}, {declared, "default", {{"Kelba", 10}}}},
         {region_entry(declared, {{dunor, 229}, {ash, 10}}), region_entry(centre, {{dunor, 250}, {ash, 12}})},
         {"_Figure to validate: more birth declarations transmitted than live births recorded, which the districts' "
          "figures count: District Dunor, Abusa (189 of 81). Check the recording with the facilities before "
          "publication._"}},
        {"a facility's birth declarations over its live births, in French", "fr",
         "## 13. ENREGISTREMENT À L'ÉTAT CIVIL",
         {{liveb, "default", {{"Abusa", 81}, {"Borlo", 50}}}, {declared, "default", {{"Abusa", 189}, {"Borlo", 40}}}},
         {{liveb, "default", {{"Kelba", 20}}}, {declared, "default", {{"Kelba", 10}}}},
         {region_entry(declared, {{dunor, 229}, {ash, 10}}), region_entry(centre, {{dunor, 250}, {ash, 12}})},
         {"_Chiffre à valider : plus de déclarations de naissance transmises que de naissances vivantes enregistrées, "
          "que les chiffres des districts comptent : District Dunor, Abusa (189 sur 81). Vérifier l'enregistrement "
          "auprès des formations sanitaires avant publication._"}},
        {"birth declarations within the live births", "en", "## 13. CIVIL STATUS REGISTRATION",
         {{liveb, "default", {{"Abusa", 81}, {"Borlo", 50}}}, {declared, "default", {{"Abusa", 81}, {"Borlo", 40}}}},
         {{liveb, "default", {{"Kelba", 20}}}, {declared, "default", {{"Kelba", 10}}}},
         {region_entry(declared, {{dunor, 121}, {ash, 10}}), region_entry(centre, {{dunor, 250}, {ash, 12}})},
         {}},
        {"TB positives over laboratory tests", "en", "## 10. TUBERCULOSIS", {}, {},
         {region_entry(lab, {{dunor, 8}, {ash, 5}}), region_entry(positive, {{dunor, 5004}, {ash, 2}})},
         {"_Figure to validate: more presumptive TB cases tested positive than presumptive TB cases tested at the "
          "laboratory: District Dunor (5,004 of 8). Check the recording with the facilities before publication._"}},
        // The laboratory tests are among the presumptive cases: a district's
        // row past them, and a facility of a district past its own.
        {"TB laboratory tests over presumptive cases", "en", "## 10. TUBERCULOSIS", {}, {},
         {region_entry(presumptive, {{dunor, 152}, {ash, 10}}), region_entry(lab, {{dunor, 172}, {ash, 5}})},
         {"_Figure to validate: more presumptive TB cases tested at the laboratory than presumptive TB cases: "
          "District Dunor (172 of 152). Check the recording with the facilities before publication._"}},
        {"a facility's TB laboratory tests over its presumptive cases", "en", "## 10. TUBERCULOSIS",
         {{presumptive, "default", {{"Abusa", 3}, {"Borlo", 31}}}, {lab, "default", {{"Abusa", 37}, {"Borlo", 22}}}},
         {{presumptive, "default", {{"Kelba", 10}}}, {lab, "default", {{"Kelba", 5}}}},
         {region_entry(presumptive, {{dunor, 34}, {ash, 10}}), region_entry(lab, {{dunor, 59}, {ash, 5}})},
         {"_Figure to validate: more presumptive TB cases tested at the laboratory than presumptive TB cases, which "
          "the districts' figures count: District Dunor, Abusa (37 of 3). Check the recording with the facilities "
          "before publication._"}},
        {"a facility's TB laboratory tests over its presumptive cases, in French", "fr", "## 10. TUBERCULOSE",
         {{presumptive, "default", {{"Abusa", 3}, {"Borlo", 31}}}, {lab, "default", {{"Abusa", 37}, {"Borlo", 22}}}},
         {{presumptive, "default", {{"Kelba", 10}}}, {lab, "default", {{"Kelba", 5}}}},
         {region_entry(presumptive, {{dunor, 34}, {ash, 10}}), region_entry(lab, {{dunor, 59}, {ash, 5}})},
         {"_Chiffre à valider : plus de cas présumés de TB testés au laboratoire que de cas présumés de TB, que les "
          "chiffres des districts comptent : District Dunor, Abusa (37 sur 3). Vérifier l'enregistrement auprès des "
          "formations sanitaires avant publication._"}},
    };
    // Each round overwrites the same three documents, also when a district's values are empty, so
    // that no facility of an earlier case can appear in a later note.
    for (const OverItsWhole& c : cases) {
        SCOPED_TRACE(c.name);
        put_doc("2026Q2", "District_Dunor", district_doc(dunor, c.dunor));
        put_doc("2026Q2", "District_Ash_Vale", district_doc(ash, c.ash));
        put_doc("2026Q2", "REGION", region_doc("2026Q2", c.region, 3));
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, c.lang);
        EXPECT_EQ(section_notes(lines, c.heading), c.notes);
    }
}

TEST_F(RegionalTables, ACellToValidateIsMarkedWithItsTotalAndRankedOnNoSide) {
    // District B's own figures hold a facility past the whole of the
    // assisted deliveries: its cell and the column's total are marked, and
    // the paragraph ranks the districts left.
    const std::string assisted = "RMA2026_5.8.3_2.Nombre d'accouchements assistés en FOSA";
    Json list = Json::array();
    list.push_back(district_entry(assisted, "default", 36,
                                  {{"District A", 10}, {"District B", 20}, {"District C", 6}}));
    // The predicate gets the district's name without its prefix and the key of the column. The key
    // is ignored here because the list has a single column; with more of them this would mark B
    // everywhere.
    const region::CellToValidate past = [](const std::string& district, const region::Key&) {
        return district == "B";
    };
    // The empty lead and the null pointer stand for arguments not used here; the predicate comes
    // after them. The paragraph gets it separately a few lines below, so both calls need the same
    // one, or the table would mark a district that the sentence ranks.
    const region::DistrictTable table = region::district_table(list, 8, {}, nullptr, past);
    ASSERT_EQ(table.lines.size(), 6u);
    EXPECT_EQ(table.lines[2], "| A | 10 |");
    EXPECT_EQ(table.lines[3], "| B | 20 (figure to validate) |");
    // The total keeps B's 20 in it, 10 + 20 + 6 = 36, and carries the mark for that reason. A
    // doubtful figure is neither removed nor corrected; it only loses its place in the ranking,
    // where B would otherwise lead.
    EXPECT_EQ(table.lines[5], "| **REGION TOTAL** | **36** (figure to validate) |");
    EXPECT_EQ(region::narrative(list, table.by_el, table.cols, nullptr, "Q1/2026", {}, past),
              "**Assisted deliveries in facility** totalled **36** (figure to validate) region-wide in Q1/2026, "
              "reported by 3/21 districts. **A** led the region (10), while C recorded the least (6). "
              "Not ranked, as a figure to validate: B.");
    // Without the predicate, as before.
    EXPECT_EQ(region::district_table(list).lines[3], "| B | 20 |");
}

namespace {

// One region of two districts whose figures hold one cell that cannot be:
// the section's table and paragraph as they must read. The cell's doubt is
// its column's, and no other column's.
struct DoubtOfOneColumn {
    // The table and the paragraph are both compared whole, since the point is as much where no
    // mark stands as where one does.
    std::string name, heading;
    DistrictEntries dunor, ash;
    std::vector<Json> region;
    std::vector<std::string> table;
    std::string paragraph;
};

}  // namespace

TEST_F(RegionalReport, ADoubtStaysWithTheColumnItsCellIsCountedIn) {
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    const std::string penta3 = "RMA2024_4.1_36.Nombre d'enfants vaccinés (Penta 3)";
    const std::string penta1 = "RMA2024_4.1_34.Nombre d'enfants vaccinés (Penta 1)";
    const std::string hpv = "RMA2024_7.3_12.HPV";
    const std::string band = "Stratégie fixe, 0-11 mois", stock = "Stock à la fin du mois";
    const std::string susp = "RMA2024_2.2_1.Nombre de cas suspects de paludisme (simple ou grave)";
    const std::string tested = "VURU_2.4.Nombre de cas suspects ayant été testés (tout type de test)";
    // A figure below zero is treated by where its column is read from. The tested cases follow the
    // district's own count, which leaves Abusa's -20 out and keeps Borlo's 30, though the regional
    // line says 10. The Penta 1 column is a plain regional line, so it prints the -20 as sent, and
    // the total is -20 + 320 = 300. Both are marked, and the columns beside them are not.
    const std::vector<DoubtOfOneColumn> cases = {
        // Two HPV stock cells below zero at Dunor: the stock's cells are to
        // validate, Dunor's sound Penta 3 doses are ranked as they stand.
        {"a vaccine stock below zero beside sound doses", "## 7. CHILD HEALTH & IMMUNIZATION",
         {{penta3, band, {{"Abusa", 100}, {"Borlo", 80}}}, {hpv, stock, {{"Abusa", -5}, {"Borlo", -3}}}},
         {{penta3, band, {{"Kelba", 300}}}, {hpv, stock, {{"Kelba", 20}}}},
         {region_entry(penta3, {{dunor, 180}, {ash, 300}}, band), region_entry(hpv, {{dunor, -8}, {ash, 20}}, stock)},
         {"| DISTRICT | Penta 3 doses |", "|---|---|", "| Ash Vale | 300 |", "| Dunor | 180 |",
          "| **REGION TOTAL** | **480** |"},
         "**Penta 3 doses** totalled **480** region-wide in Q2/2026, reported by 2/21 districts. **Ash Vale** led the "
         "region (300), while Dunor recorded the least (180)."},
        // A Penta 1 cell below zero leaves the Penta 3 doses as they stand.
        {"a first dose below zero beside sound third doses", "## 7. CHILD HEALTH & IMMUNIZATION",
         {{penta3, band, {{"Abusa", 100}, {"Borlo", 80}}}, {penta1, band, {{"Abusa", -110}, {"Borlo", 90}}}},
         {{penta3, band, {{"Kelba", 300}}}, {penta1, band, {{"Kelba", 320}}}},
         {region_entry(penta3, {{dunor, 180}, {ash, 300}}, band), region_entry(penta1, {{dunor, -20}, {ash, 320}}, band)},
         {"| DISTRICT | Penta 3 doses | Children vaccinated (Penta 1) [all ages] |",
          "|---|---|---|", "| Ash Vale | 300 | 320 |", "| Dunor | 180 | -20 (figure to validate) |",
          "| **REGION TOTAL** | **480** | **300** (figure to validate) |"},
         "**Penta 3 doses** totalled **480** region-wide in Q2/2026, reported by 2/21 districts. **Ash Vale** led the "
         "region (300), while Dunor recorded the least (180)."},
        // A tested cell below zero at a facility of Dunor: its tested cases
        // are to validate, its suspected cases are not.
        {"a tested cell below zero beside sound suspected cases", "## 8. MALARIA",
         {{susp, "default", {{"Abusa", 100}, {"Borlo", 50}}}, {tested, "default", {{"Abusa", -20}, {"Borlo", 30}}}},
         {{susp, "default", {{"Kelba", 40}}}, {tested, "default", {{"Kelba", 30}}}},
         {region_entry(susp, {{dunor, 150}, {ash, 40}}), region_entry(tested, {{dunor, 10}, {ash, 30}})},
         {"| DISTRICT | Suspected malaria cases | Suspected cases tested (any test) [all ages] |",
          "|---|---|---|", "| Ash Vale | 40 | 30 |", "| Dunor | 150 | 30 (figure to validate) |",
          "| **REGION TOTAL** | **190** | **60** (figure to validate) |"},
         "**Suspected malaria cases** totalled **190** region-wide in Q2/2026, reported by 2/21 districts. **Dunor** "
         "led the region (150), while Ash Vale recorded the least (40)."},
    };
    for (const DoubtOfOneColumn& c : cases) {
        SCOPED_TRACE(c.name);
        put_doc("2026Q2", "District_Dunor", district_doc(dunor, c.dunor));
        put_doc("2026Q2", "District_Ash_Vale", district_doc(ash, c.ash));
        put_doc("2026Q2", "REGION", region_doc("2026Q2", c.region, 3));
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, "en");
        EXPECT_EQ(section_table(lines, c.heading), c.table);
        const auto heading = std::find(lines.begin(), lines.end(), c.heading);
        ASSERT_NE(heading, lines.end());
        // The leading column is sound in all three cases, so the paragraph names Dunor in the
        // ranking without a mark, although another of Dunor's cells in the same section is in
        // doubt.
        EXPECT_EQ(*(heading + 1), c.paragraph);
    }
}

TEST_F(RegionalReport, ADoseCellADistrictsFacilityLeftBlankIsNamedUnderTheTableAndMarksItsFigure) {
    // Dunor's Abusa sent its May form with its fixed-strategy Penta 3 cell
    // blank (40 the other months): Dunor's Penta 3 doses count it as
    // nothing, as its own section 7 names it, and are a figure to validate
    // as its own section 7 marks them, not ranked. Ash Vale's Kelba left a Penta 1
    // cell blank in May, a line no column of the section counts: named
    // nowhere.
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    const std::string penta3 = "RMA2024_4.1_36.Nombre d'enfants vaccinés (Penta 3)";
    const std::string penta1 = "RMA2024_4.1_34.Nombre d'enfants vaccinés (Penta 1)";
    const std::string fixed = "Stratégie fixe, 0-11 mois", outreach = "Stratégie avancée, 0-11 mois";
    using Cells = std::vector<std::pair<std::string, double>>;
    // The months are 202604 to 202606, the code being put together from the month's digit. In May
    // the two blanks are set up alike in both districts; what differs is whether a column of the
    // section counts the line.
    for (int m = 0; m < 3; ++m) {
        const std::string code = "20260" + std::to_string(4 + m);
        const bool may = m == 1;
        // A blank cell shows in two places: the facility is absent from the line's values and the
        // cell is listed under values_blank. Abusa's outreach cell of 5 is still there in May, so
        // its form did arrive.
        Json d = district_doc(dunor, {{penta3, fixed, may ? Cells{{"Borlo", 30}} : Cells{{"Abusa", 40}, {"Borlo", 30}}},
                                      {penta3, outreach, {{"Abusa", 5}, {"Borlo", 5}}}});
        Json a = district_doc(ash, {{penta3, fixed, {{"Kelba", 100}}}, {penta1, fixed, may ? Cells{} : Cells{{"Kelba", 100}}}});
        if (may) {
            d["values_blank"] = {{{"facility", "Abusa"}, {"element", penta3}, {"category", fixed}, {"value", ""}}};
            a["values_blank"] = {{{"facility", "Kelba"}, {"element", penta1}, {"category", fixed}, {"value", ""}}};
        }
        put_doc(code, "District_Dunor", d);
        put_doc(code, "District_Ash_Vale", a);
    }
    // Fixed strategy 80 + 90 = 170, Abusa having two months of 40 instead of three, and outreach
    // 15 + 15 = 30. Dunor's doses are 200, and with Ash Vale's 300 the region has 500.
    put_doc("2026Q2", "District_Dunor",
            district_doc(dunor, {{penta3, fixed, {{"Abusa", 80}, {"Borlo", 90}}}, {penta3, outreach, {{"Abusa", 15}, {"Borlo", 15}}}}));
    put_doc("2026Q2", "District_Ash_Vale", district_doc(ash, {{penta3, fixed, {{"Kelba", 300}}}, {penta1, fixed, {{"Kelba", 200}}}}));
    // Penta 1 is left out of the regional document, so section 7 has no column for it. That is
    // what makes Kelba's blank cell irrelevant here, though it is listed in Ash Vale's month just
    // as Abusa's is in Dunor's.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2", {region_entry(penta3, {{dunor, 170}, {ash, 300}}, fixed), region_entry(penta3, {{dunor, 30}}, outreach)}, 3));
    struct Case {
        std::string lang, heading, ranking, note;
    };
    const Case cases[] = {
        {"en", "## 7. CHILD HEALTH & IMMUNIZATION",
         "**Penta 3 doses** totalled **500** (figure to validate) region-wide in Q2/2026, reported by 2/21 districts.",
         "_Cells left blank in the forms, counted as nothing: District Dunor, Abusa (May 2026: Penta 3 [fixed "
         "strategy, 0-11 months])._"},
        {"fr", "## 7. SANTÉ DE L'ENFANT & VACCINATION",
         "**Doses de Penta 3** a totalisé **500** (chiffre à valider) à l'échelle régionale en T2/2026, rapporté par "
         "2/21 districts.",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : District Dunor, Abusa (mai 2026 : "
         "Penta 3 [Stratégie fixe, 0-11 mois])._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, c.lang);
        const auto heading = std::find(lines.begin(), lines.end(), c.heading);
        ASSERT_NE(heading, lines.end()) << ::testing::PrintToString(lines);
        const auto end = std::find_if(heading + 1, lines.end(), [](const std::string& l) { return l.starts_with("## "); });
        // The paragraph ends after the count of districts. With Dunor to validate, Ash Vale is the
        // only one left, and one district alone is no ranking.
        EXPECT_EQ(*(heading + 1), c.ranking);
        EXPECT_NE(std::find(heading, end, c.note), end) << ::testing::PrintToString(std::vector<std::string>(heading, end));
        // Kelba's Penta 1 cell is no doubt of the Penta 3 doses.
        EXPECT_TRUE(std::none_of(heading, end, [](const std::string& l) { return l.find("Kelba") != std::string::npos; }));
        // The row stands as Dunor's own report counts and marks it.
        EXPECT_NE(std::find(heading, end, "| Dunor | 200" + std::string(c.lang == "en" ? " (figure to validate)" : " (chiffre à valider)") + " |"), end);
    }
}

TEST_F(RegionalReport, ADoseCellCountingACellLeftBlankIsMarkedAndNotRankedAsTheDistrictsOwnReportMarksIt) {
    // Dunor's Abusa sent its May form with its fixed-strategy Penta 3 cell
    // blank, and Ash Vale's Kelba its BCG cell: each district's own key
    // table and section 7 mark that dose total as a figure to validate, so
    // the region's cell repeating it carries the mark and is not ranked.
    // Kelba's Penta 1 cell, also blank, is counted by no column: Ash Vale's
    // Penta 3 doses stand bare and ranked, beside Mirebank's.
    const std::string dunor = "District Dunor", ash = "District Ash Vale", mire = "District Mirebank";
    const std::string penta3 = "RMA2024_4.1_36.Nombre d'enfants vaccinés (Penta 3)";
    const std::string penta1 = "RMA2024_4.1_34.Nombre d'enfants vaccinés (Penta 1)";
    const std::string bcg = "RMA2024_4.2_23.Nombre d'enfants ayant reçu le vaccin BCG (BCG)";
    const std::string fixed = "Stratégie fixe, 0-11 mois";
    using Cells = std::vector<std::pair<std::string, double>>;
    for (int m = 0; m < 3; ++m) {
        const std::string code = "20260" + std::to_string(4 + m);
        const bool may = m == 1;
        Json d = district_doc(dunor, {{penta3, fixed, may ? Cells{{"Borlo", 30}} : Cells{{"Abusa", 40}, {"Borlo", 30}}},
                                      {bcg, fixed, {{"Abusa", 20}, {"Borlo", 20}}}});
        // Kelba has two blank cells in May, and they must not be treated alike: the BCG one marks
        // Ash Vale's BCG figure, the Penta 1 one marks nothing, as no column counts it. A rule
        // that marked a district for any blank in its form would spoil its Penta 3 as well.
        Json a = district_doc(ash, {{penta3, fixed, {{"Kelba", 100}}},
                                    {penta1, fixed, may ? Cells{} : Cells{{"Kelba", 100}}},
                                    {bcg, fixed, may ? Cells{} : Cells{{"Kelba", 60}}}});
        if (may) {
            d["values_blank"] = {{{"facility", "Abusa"}, {"element", penta3}, {"category", fixed}, {"value", ""}}};
            a["values_blank"] = {{{"facility", "Kelba"}, {"element", penta1}, {"category", fixed}, {"value", ""}},
                                 {{"facility", "Kelba"}, {"element", bcg}, {"category", fixed}, {"value", ""}}};
        }
        put_doc(code, "District_Dunor", d);
        put_doc(code, "District_Ash_Vale", a);
        // Mirebank sends everything. It is there so that two districts with sound Penta 3 figures
        // remain, Ash Vale with 300 and Mirebank with 240; with Dunor set aside there could
        // otherwise be no ranking to check.
        put_doc(code, "District_Mirebank", district_doc(mire, {{penta3, fixed, {{"Lorn", 80}}}, {bcg, fixed, {{"Lorn", 30}}}}));
    }
    put_doc("2026Q2", "District_Mirebank", district_doc(mire, {{penta3, fixed, {{"Lorn", 240}}}, {bcg, fixed, {{"Lorn", 90}}}}));
    put_doc("2026Q2", "District_Dunor",
            district_doc(dunor, {{penta3, fixed, {{"Abusa", 80}, {"Borlo", 90}}}, {bcg, fixed, {{"Abusa", 60}, {"Borlo", 60}}}}));
    put_doc("2026Q2", "District_Ash_Vale",
            district_doc(ash, {{penta3, fixed, {{"Kelba", 300}}}, {penta1, fixed, {{"Kelba", 200}}}, {bcg, fixed, {{"Kelba", 120}}}}));
    // The totals are 170 + 300 + 240 = 710 for Penta 3 and 120 + 120 + 90 = 330 for BCG. Each
    // holds one doubtful cell, from a different district, so both totals are marked while each
    // district has one marked cell and one bare one.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(penta3, {{dunor, 170}, {ash, 300}, {mire, 240}}, fixed),
                        region_entry(bcg, {{dunor, 120}, {ash, 120}, {mire, 90}}, fixed)},
                       3));
    struct Case {
        std::string lang, heading, ranking;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"en", "## 7. CHILD HEALTH & IMMUNIZATION",
         "**Ash Vale** led the region (300), while Mirebank recorded the least (240). Not ranked, as a figure to "
         "validate: Dunor.",
         {"| Ash Vale | 300 | 120 (figure to validate) |", "| Dunor | 170 (figure to validate) | 120 |",
          "| Mirebank | 240 | 90 |", "| **REGION TOTAL** | **710** (figure to validate) | **330** (figure to validate) |"}},
        {"fr", "## 7. SANTÉ DE L'ENFANT & VACCINATION",
         "**Ash Vale** est en tête de la région (300), tandis que Mirebank enregistre le moins (240). Hors "
         "classement, chiffre à valider : Dunor.",
         {"| Ash Vale | 300 | 120 (chiffre à valider) |", "| Dunor | 170 (chiffre à valider) | 120 |",
          "| Mirebank | 240 | 90 |", "| **TOTAL RÉGION** | **710** (chiffre à valider) | **330** (chiffre à valider) |"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, c.lang);
        const auto heading = std::find(lines.begin(), lines.end(), c.heading);
        ASSERT_NE(heading, lines.end()) << ::testing::PrintToString(lines);
        const auto end = std::find_if(heading + 1, lines.end(), [](const std::string& l) { return l.starts_with("## "); });
        EXPECT_NE((heading + 1)->find(c.ranking), std::string::npos) << *(heading + 1);
        for (const std::string& row : c.rows)
            EXPECT_NE(std::find(heading, end, row), end) << ::testing::PrintToString(std::vector<std::string>(heading, end));
    }
}

TEST_F(RegionalReport, ACellLeftBlankOnAnyLineAColumnSumsIsNamedBesideItsRankingAndUnderTheTable) {
    // Dunor's Borlo sent its May form with its LLIN cell blank (30 the other
    // months) and Abusa its cell of another line of the form blank (5 the
    // other months): Dunor's LLINs and that line's column count them as
    // nothing, named under the table as the dose cells are named, and
    // Borlo's beside Dunor's ranked figure as the form without the line it
    // is. Ash Vale's Kelba left blank a line no column
    // of the section counts: named nowhere. The rows stand as counted.
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    const std::string llins = "RMA2024_3.1.1_5.MILDA remises aux femmes enceintes en CPN";
    const std::string line = "RMA2024_3.1.1_9.Femmes enceintes ayant reçu le fer en CPN";
    const std::string other = "RMA2024_9.9_9.Autre ligne";
    using Cells = std::vector<std::pair<std::string, double>>;
    for (int m = 0; m < 3; ++m) {
        const std::string code = "20260" + std::to_string(4 + m);
        const bool may = m == 1;
        // Each May blank is on one line while the facility's other line is filled, Abusa's nets
        // beside its blank iron cell and Borlo's 7 beside its blank nets. So the form arrived in
        // both cases, and the gap is a cell and not a month.
        Json d = district_doc(dunor, {{llins, "default", may ? Cells{{"Abusa", 40}} : Cells{{"Abusa", 40}, {"Borlo", 30}}},
                                      {line, "default", may ? Cells{{"Borlo", 7}} : Cells{{"Abusa", 5}, {"Borlo", 7}}}});
        Json a = district_doc(ash, {{llins, "default", {{"Kelba", 10}}}, {line, "default", {{"Kelba", 3}}},
                                    {other, "default", may ? Cells{} : Cells{{"Kelba", 5}}}});
        if (may) {
            d["values_blank"] = {{{"facility", "Borlo"}, {"element", llins}, {"category", "default"}, {"value", ""}},
                                 {{"facility", "Abusa"}, {"element", line}, {"category", "default"}, {"value", ""}}};
            a["values_blank"] = {{{"facility", "Kelba"}, {"element", other}, {"category", "default"}, {"value", ""}}};
        }
        put_doc(code, "District_Dunor", d);
        put_doc(code, "District_Ash_Vale", a);
    }
    put_doc("2026Q2", "District_Dunor",
            district_doc(dunor, {{llins, "default", {{"Abusa", 120}, {"Borlo", 60}}}, {line, "default", {{"Abusa", 10}, {"Borlo", 21}}}}));
    put_doc("2026Q2", "District_Ash_Vale",
            district_doc(ash, {{llins, "default", {{"Kelba", 30}}}, {line, "default", {{"Kelba", 9}}}, {other, "default", {{"Kelba", 10}}}}));
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2", {region_entry(llins, {{dunor, 180}, {ash, 30}}), region_entry(line, {{dunor, 31}, {ash, 9}})}, 3));
    const std::vector<std::string> lines = build("2026Q2", std::nullopt, "en");
    const auto heading = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("## 3."); });
    ASSERT_NE(heading, lines.end()) << ::testing::PrintToString(lines);
    const auto end = std::find_if(heading + 1, lines.end(), [](const std::string& l) { return l.starts_with("## "); });
    const std::vector<std::string> section(heading, end);
    // Borlo's May form came with its one LLIN cell left blank: beside Dunor
    // that month is named once, as a cell left blank (no form without the
    // line).
    EXPECT_TRUE(std::any_of(heading, end, [](const std::string& l) {
        return l.find("**Dunor** led the region (180; cells left blank, counted as nothing: Borlo (May 2026: LLINs "
                      "given to pregnant women at ANC)), while Ash Vale") != std::string::npos;
    })) << ::testing::PrintToString(section);
    EXPECT_TRUE(std::any_of(heading, end, [](const std::string& l) {
        return l.starts_with("_Cells left blank in the forms, counted as nothing: District Dunor, Abusa (May 2026: ") &&
               l.find(", District Dunor, Borlo (May 2026: LLINs given to pregnant women at ANC)._") != std::string::npos;
    })) << ::testing::PrintToString(section);
    EXPECT_TRUE(std::none_of(heading, end, [](const std::string& l) { return l.find("Kelba") != std::string::npos; }));
    // The cells stand without a mark, unlike those of the Penta 3 doses in the two tests above:
    // here a blank cell is told in words and the figure keeps its place in the ranking.
    EXPECT_TRUE(std::any_of(heading, end, [](const std::string& l) { return l.starts_with("| Dunor | 180 | 31 |"); }))
        << ::testing::PrintToString(section);
    const std::vector<std::string> fr = build("2026Q2", std::nullopt, "fr");
    EXPECT_TRUE(std::any_of(fr.begin(), fr.end(), [](const std::string& l) {
        return l.starts_with("_Cellules laissées vides dans les formulaires, comptées comme nulles : District Dunor, Abusa "
                             "(mai 2026 : ");
    }));
}

TEST_F(RegionalReport, ACountAtADateNamesOnlyTheCellsLeftBlankInTheMonthItIsTakenAt) {
    // The active file is taken at the quarter's last month: Abusa's June
    // cell left blank is counted as nothing in Dunor's figure and named;
    // Borlo's April cell, left blank in a month the figure does not read, is
    // named nowhere. The people tested, summed over the quarter, name Borlo's
    // April cell.
    const std::string dunor = "District Dunor";
    const std::string file = "CNLS_5.2.2_1.Nombre de PVVIH sous ARV ayant reçu le traitement du mois (file active)";
    const std::string tested = "CNLS_5.1_1.Nombre de personnes testees dans le mois";
    const std::string results = "CNLS_5.1_2.Nombre de personnes ayant retiré leurs résultats";
    using Cells = std::vector<std::pair<std::string, double>>;
    const std::string codes[] = {"202604", "202605", "202606"};
    for (int m = 0; m < 3; ++m) {
        const bool april = m == 0, june = m == 2;
        // The third line, the results collected, is filled by both facilities in each month. It
        // shows that Borlo's April form and Abusa's June form were received, so that an empty
        // active-file cell is a blank and not a form that never came.
        Json d = district_doc(dunor, {{file, "default", april ? Cells{{"Abusa", 40}} : june ? Cells{{"Borlo", 60}}
                                                                                             : Cells{{"Abusa", 40}, {"Borlo", 60}}},
                                      {tested, "default", april ? Cells{{"Abusa", 9}} : Cells{{"Abusa", 9}, {"Borlo", 8}}},
                                      {results, "default", {{"Abusa", 4}, {"Borlo", 5}}}});
        if (april)
            d["values_blank"] = {{{"facility", "Borlo"}, {"element", file}, {"category", "default"}, {"value", ""}},
                                 {{"facility", "Borlo"}, {"element", tested}, {"category", "default"}, {"value", ""}}};
        // June is the month the active file is taken at, so this blank lowers the figure itself:
        // 60 rather than about 100. Borlo's April blank lies in a month the figure never reads.
        if (june) d["values_blank"] = {{{"facility", "Abusa"}, {"element", file}, {"category", "default"}, {"value", ""}}};
        put_doc(codes[m], "District_Dunor", d);
        put_doc(codes[m], "REGION",
                region_doc(codes[m], {region_entry(file, {{dunor, april ? 40.0 : june ? 60.0 : 100.0}}),
                                      region_entry(tested, {{dunor, april ? 9.0 : 17.0}})},
                           1));
    }
    put_doc("2026Q2", "District_Dunor",
            district_doc(dunor, {{file, "default", {{"Abusa", 80}, {"Borlo", 120}}}, {tested, "default", {{"Abusa", 27}, {"Borlo", 16}}}}));
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2", {region_entry(file, {{dunor, 200}}), region_entry(tested, {{dunor, 43}})}, 3));
    const std::vector<std::string> lines = build("2026Q2", std::nullopt, "en");
    const auto heading = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("## 9."); });
    ASSERT_NE(heading, lines.end()) << ::testing::PrintToString(lines);
    const auto end = std::find_if(heading + 1, lines.end(), [](const std::string& l) { return l.starts_with("## "); });
    const std::vector<std::string> section(heading, end);
    const auto note = std::find_if(heading, end, [](const std::string& l) { return l.starts_with("_Cells left blank in the forms"); });
    ASSERT_NE(note, end) << ::testing::PrintToString(section);
    EXPECT_NE(note->find("Abusa (Jun 2026: "), std::string::npos) << *note;
    EXPECT_NE(note->find("Borlo (Apr 2026: "), std::string::npos) << *note;
    // Borlo's April cell is named for the people tested only.
    const std::size_t borlo = note->find("Borlo (Apr 2026: ");
    // Cut from Borlo's name to the first closing bracket, so that the search cannot run on into
    // another facility's cells. Abusa's entry in the same note does name the active file. Both
    // spellings are tried, the English name and the words of the DHIS2 line.
    const std::string borlo_cells = note->substr(borlo, note->find(')', borlo) - borlo);
    EXPECT_EQ(borlo_cells.find("file active"), std::string::npos) << *note;
    EXPECT_EQ(borlo_cells.find("active file"), std::string::npos) << *note;
}

TEST_F(RegionalReport, AFinanceCellLeftBlankIsNamedBesideTheLeadingDistrictAndUnderTheTable) {
    // Dunor's Borlo sent its May form with its consultation fees cell blank
    // (50 the other months) and Abusa its loans cell blank (20 the other
    // months): Dunor's revenue counts the fees cell as nothing, named
    // beside Dunor where it leads; the loans are no revenue, named under
    // the table only. Ash Vale's Kelba sent every cell. The figures stand as
    // counted.
    const std::string fees = "RMA2026_8.4.1_1.Recettes des consultations";
    const std::string loans = "RMA2026_8.4.1_9.Emprunts";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    using Cells = std::vector<std::pair<std::string, double>>;
    for (int m = 0; m < 3; ++m) {
        const std::string code = "20260" + std::to_string(4 + m);
        const bool may = m == 1;
        // In May each facility fills one of the two lines, Abusa the fees and Borlo the loans, so
        // both forms arrived. The two blanks lie on different lines, and only one of these is
        // revenue.
        Json d = district_doc(dunor, {{fees, "default", may ? Cells{{"Abusa", 100}} : Cells{{"Abusa", 100}, {"Borlo", 50}}},
                                      {loans, "default", may ? Cells{{"Borlo", 5}} : Cells{{"Abusa", 20}, {"Borlo", 5}}}});
        if (may)
            d["values_blank"] = {{{"facility", "Borlo"}, {"element", fees}, {"category", "default"}, {"value", ""}},
                                 {{"facility", "Abusa"}, {"element", loans}, {"category", "default"}, {"value", ""}}};
        put_doc(code, "District_Dunor", d);
        put_doc(code, "District_Ash_Vale", district_doc(ash, {{fees, "default", {{"Kelba", 100}}}}));
    }
    // Fees of 300 + 100 = 400 at Dunor and 300 at Ash Vale, loans of 40 + 15 = 55. The blank
    // months count as nothing, so Dunor leads with a figure that would be 450 if Borlo's May cell
    // had been filled as in the other months.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2", {region_entry(fees, {{dunor, 400}, {ash, 300}}), region_entry(loans, {{dunor, 55}})}, 3));
    struct Case {
        std::string lang, heading, led, note;
    };
    const Case cases[] = {
        {"en", "## 20. HEALTH FINANCING (RMA 8.4, FCFA)",
         "led by **Dunor** (400 FCFA; cells left blank, counted as nothing: Borlo (May 2026: Recettes des consultations)).",
         "_Cells left blank in the forms, counted as nothing: District Dunor, Abusa (May 2026: Loans received), "
         "District Dunor, Borlo (May 2026: Recettes des consultations)._"},
        {"fr", "## 20. FINANCEMENT DE LA SANTÉ (RMA 8.4, FCFA)",
         "en tête **Dunor** (400 FCFA ; cellules laissées vides, comptées comme nulles : Borlo (mai 2026 : ",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : District Dunor, Abusa (mai 2026 : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, c.lang);
        const auto heading = std::find(lines.begin(), lines.end(), c.heading);
        ASSERT_NE(heading, lines.end()) << ::testing::PrintToString(lines);
        const auto end = std::find_if(heading + 1, lines.end(), [](const std::string& l) { return l.starts_with("## "); });
        const std::vector<std::string> section(heading, end);
        EXPECT_NE((heading + 1)->find(c.led), std::string::npos) << *(heading + 1);
        // Abusa's blank is on the loans, which are no part of the revenue the paragraph ranks, so
        // its name there would suggest that Dunor's 400 lacks something of Abusa's.
        EXPECT_EQ((heading + 1)->find("Abusa"), std::string::npos) << *(heading + 1);
        EXPECT_TRUE(std::any_of(heading, end, [&](const std::string& l) { return l.starts_with(c.note); }))
            << ::testing::PrintToString(section);
        EXPECT_TRUE(std::none_of(heading, end, [](const std::string& l) { return l.find("Kelba") != std::string::npos; }));
    }
}

TEST_F(RegionalReport, ACellLeftBlankOnAnyOfTheLinesADistrictFigureSumsIsNamedBesideItsRankingAndUnderTheTable) {
    // Dunor's suspected malaria cases are counted on last year's combined
    // line at Abusa and on the 2026 form's two lines at Borlo, which sent its
    // May form with its severe-suspicion cell blank (5 the other months):
    // Dunor's figure counts it as nothing, named beside Dunor where it leads
    // and under the table, after its own line. Ash Vale's Kelba sent every
    // cell. The row stands as Dunor's own report counts it.
    const std::string susp = "RMA2024_2.2_1.Nombre de cas suspects de paludisme (simple ou grave)";
    const std::string simple = "RMA2026_2.2_1.Nombre de cas suspects de paludisme simple (paludisme simple clinique)";
    const std::string severe = "RMA2026_2.2_2.Nombre de cas hospitalisés pour suspicion de paludisme grave";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    using Cells = std::vector<std::pair<std::string, double>>;
    for (int m = 0; m < 3; ++m) {
        const std::string code = "20260" + std::to_string(4 + m);
        const bool may = m == 1;
        // Borlo's simple suspicions of 10 are present in May, so its form came. Its figure is the
        // sum of two lines, and a blank on one of them leaves a number that looks complete, which
        // is why the cell has to be named.
        Json d = district_doc(dunor, {{susp, "default", {{"Abusa", 40}}},
                                      {simple, "default", {{"Borlo", 10}}},
                                      {severe, "default", may ? Cells{} : Cells{{"Borlo", 5}}}});
        if (may) d["values_blank"] = {{{"facility", "Borlo"}, {"element", severe}, {"category", "default"}, {"value", ""}}};
        put_doc(code, "District_Dunor", d);
        put_doc(code, "District_Ash_Vale", district_doc(ash, {{susp, "default", {{"Kelba", 20}}}}));
    }
    // Dunor's figure joins two forms: Abusa's 120 on the combined line with Borlo's 30 + 10 on the
    // split ones, 160 in all. The severe line has two months of 5.
    put_doc("2026Q2", "District_Dunor",
            district_doc(dunor, {{susp, "default", {{"Abusa", 120}}}, {simple, "default", {{"Borlo", 30}}},
                                 {severe, "default", {{"Borlo", 10}}}}));
    put_doc("2026Q2", "District_Ash_Vale", district_doc(ash, {{susp, "default", {{"Kelba", 60}}}}));
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(susp, {{dunor, 120}, {ash, 60}}), region_entry(simple, {{dunor, 30}}),
                        region_entry(severe, {{dunor, 10}})},
                       3));
    const std::vector<std::string> lines = build("2026Q2", std::nullopt, "en");
    const auto heading = std::find(lines.begin(), lines.end(), "## 8. MALARIA");
    ASSERT_NE(heading, lines.end()) << ::testing::PrintToString(lines);
    const auto end = std::find_if(heading + 1, lines.end(), [](const std::string& l) { return l.starts_with("## "); });
    const std::vector<std::string> section(heading, end);
    // The expected text stops after the month, because the name of the line that follows is tested
    // elsewhere. What matters here is that a blank on the second line of a sum reaches the
    // sentence at all.
    EXPECT_NE((heading + 1)->find("**Dunor** led the region (160; cells left blank, counted as nothing: Borlo (May "
                                  "2026: "),
              std::string::npos)
        << *(heading + 1);
    EXPECT_TRUE(std::any_of(heading, end, [](const std::string& l) {
        // The note must begin with Borlo and mention neither Abusa, which fills another form
        // completely, nor Kelba.
        return l.starts_with("_Cells left blank in the forms, counted as nothing: District Dunor, Borlo (May 2026: ") &&
               l.find("Abusa") == std::string::npos && l.find("Kelba") == std::string::npos;
    })) << ::testing::PrintToString(section);
    EXPECT_TRUE(std::any_of(heading, end, [](const std::string& l) { return l.starts_with("| Dunor | 160 |"); }))
        << ::testing::PrintToString(section);
    const std::vector<std::string> fr = build("2026Q2", std::nullopt, "fr");
    EXPECT_TRUE(std::any_of(fr.begin(), fr.end(), [](const std::string& l) {
        return l.starts_with("_Cellules laissées vides dans les formulaires, comptées comme nulles : District Dunor, Borlo "
                             "(mai 2026 : ");
    }));
}

TEST_F(RegionalReport, TheCellsLeftBlankADistrictsMalariaSectionNamesAreThoseNamedBesideItsFigures) {
    // Dunor's Abusa fills last year's form's malaria lines, Borlo the 2026
    // form's; in May Abusa sent its tested cell blank and Borlo its
    // severe-suspicion cell. Each also sent blank in May the other form's
    // suspected line it filled in January: the figures read the other
    // form's lines that month, so neither report names those cells. Dunor's
    // own section 8 and the regional report name the same cells, after
    // their own lines.
    const std::string susp = "RMA2024_2.2_1.Nombre de cas suspects de paludisme (simple ou grave)";
    const std::string tested = "RMA2024_2.2_4.Nombre de cas suspects ayant été testés (tout type de test)";
    const std::string confirmed = "RMA2024_2.2_5.Nombre de cas de paludisme simple avec test positif";
    const std::string simple = "RMA2026_2.2_1.Nombre de cas suspects de paludisme simple (paludisme simple clinique)";
    const std::string severe = "RMA2026_2.2_2.Nombre de cas hospitalisés pour suspicion de paludisme grave";
    const std::string dunor = "District Dunor";
    using Cells = std::vector<std::pair<std::string, double>>;
    // January gives each facility one value on the other form's suspected line. The May blanks on
    // those lines can thus not be put aside as lines the facility has never filled; they have to
    // be left out because that month's figure is read from the form the facility does use.
    put_doc("202601", "District_Dunor",
            district_doc(dunor, {{susp, "default", {{"Borlo", 12}}}, {simple, "default", {{"Abusa", 30}}}}));
    for (int m = 0; m < 3; ++m) {
        const std::string code = "20260" + std::to_string(4 + m);
        const bool may = m == 1;
        Json d = district_doc(dunor, {{susp, "default", {{"Abusa", 40}}},
                                      {tested, "default", may ? Cells{} : Cells{{"Abusa", 35}}},
                                      {confirmed, "default", {{"Abusa", 10}}},
                                      {simple, "default", {{"Borlo", 10}}},
                                      {severe, "default", may ? Cells{} : Cells{{"Borlo", 5}}}});
        // Four blanks, of which two are to be named: Abusa's tests and Borlo's severe suspicions.
        // The other two sit on the suspected line of the form the facility does not use that
        // month. Counted as nothing, they change no figure, since the filled form supplies it.
        if (may)
            d["values_blank"] = {{{"facility", "Abusa"}, {"element", tested}, {"category", "default"}, {"value", ""}},
                                 {{"facility", "Borlo"}, {"element", severe}, {"category", "default"}, {"value", ""}},
                                 {{"facility", "Abusa"}, {"element", simple}, {"category", "default"}, {"value", ""}},
                                 {{"facility", "Borlo"}, {"element", susp}, {"category", "default"}, {"value", ""}}};
        put_doc(code, "District_Dunor", d);
    }
    const Json quarter = district_doc(dunor, {{susp, "default", {{"Abusa", 120}}},
                                              {tested, "default", {{"Abusa", 70}}},
                                              {confirmed, "default", {{"Abusa", 30}}},
                                              {simple, "default", {{"Borlo", 30}}},
                                              {severe, "default", {{"Borlo", 10}}}});
    put_doc("2026Q2", "District_Dunor", quarter);
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(susp, {{dunor, 120}}), region_entry(tested, {{dunor, 70}}),
                        region_entry(confirmed, {{dunor, 30}}), region_entry(simple, {{dunor, 30}}),
                        region_entry(severe, {{dunor, 10}})},
                       3));
    for (const std::string lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        const bool en = lang == "en";
        const std::string cells =
            en ? "Abusa (May 2026: Suspected cases tested (any test)), Borlo (May 2026: Cases hospitalized for suspected "
                 "severe malaria)"
               : "Abusa (mai 2026 : Nombre de cas suspects ayant été testés (tout type de test)), Borlo (mai 2026 : "
                 "Nombre de cas hospitalisés pour suspicion de paludisme grave)";
        const std::string head = en ? "_Cells left blank in the forms, counted as nothing: "
                                    : "_Cellules laissées vides dans les formulaires, comptées comme nulles : ";
        // The regional note names each facility within its district.
        std::string region_cells = "District Dunor, " + cells;
        // Puts the district before each facility after the first. The search looks for a closing
        // bracket, comma and space, which ends one facility's list; the comma is never inside one
        // here. Moving on by 3 starts the next search at the inserted text, which holds no such
        // sequence, so the loop ends.
        for (std::size_t at = 0; (at = region_cells.find("), ", at)) != std::string::npos; at += 3)
            region_cells.insert(at + 3, "District Dunor, ");
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, lang);
        const auto heading = std::find(lines.begin(), lines.end(), en ? "## 8. MALARIA" : "## 8. PALUDISME");
        ASSERT_NE(heading, lines.end()) << ::testing::PrintToString(lines);
        const auto end = std::find_if(heading + 1, lines.end(), [](const std::string& l) { return l.starts_with("## "); });
        // The note has to stand once in the section and match as a whole line, so a third facility
        // or one of the two cells of the other form would fail it.
        EXPECT_EQ(std::count(heading, end, head + region_cells + "._"), 1) << ::testing::PrintToString(std::vector(heading, end));
        // The district section is called directly and reads the current language, which is set
        // again for it and put back to English afterwards. It gets the quarter's document, while
        // the figures and the trend find the months in the tree by the district's stored name.
        halvern::i18n::set_lang(lang);
        halvern::report::Figures figs("District_Dunor", "2026Q2");
        halvern::report::Trend trend("District_Dunor", "2026Q2");
        const halvern::report::Lines own =
            halvern::report::malaria_section(quarter, Json::object(), 3, figs, trend, std::nullopt, "Q2 2026", "DUNOR");
        halvern::i18n::set_lang("en");
        EXPECT_GE(std::count(own.begin(), own.end(), head + cells + "._"), 1) << ::testing::PrintToString(own);
    }
}

TEST_F(RegionalReport, ABandADistrictLeftBlankOnAMalariaLineItFillsIsNamedByBothReports) {
    // Dunor's Borlo fills the 2026 form's malaria lines in the band under 5
    // each month of Q2 2026, and never the pregnant women's band; in May it
    // sent that band of its severe suspicions blank. Though the cell never
    // held a number, it is counted as nothing on a line Borlo fills: the
    // regional section 8 names it within Dunor, as Dunor's own section does.
    const std::string simple = "RMA2026_2.2_1.Nombre de cas suspects de paludisme simple (paludisme simple clinique)";
    const std::string severe = "RMA2026_2.2_2.Nombre de cas hospitalisés pour suspicion de paludisme grave";
    const std::string dunor = "District Dunor", child = "<5ans, Masculin", pregnant = "PALU_Femmes enceintes";
    for (int m = 0; m < 3; ++m) {
        const std::string code = "20260" + std::to_string(4 + m);
        Json d = district_doc(dunor, {{simple, child, {{"Borlo", 10}}}, {severe, child, {{"Borlo", 5}}}});
        // The severe line keeps its value of 5 under the other band in May, so Borlo plainly uses
        // this line. The blank is on a band without any earlier value, and the rule looks at the
        // line and not at the band, otherwise this cell would go unnoticed.
        if (m == 1)
            d["values_blank"] = {{{"facility", "Borlo"}, {"element", severe}, {"category", pregnant}, {"value", ""}}};
        put_doc(code, "District_Dunor", d);
    }
    const Json quarter = district_doc(dunor, {{simple, child, {{"Borlo", 30}}}, {severe, child, {{"Borlo", 15}}}});
    put_doc("2026Q2", "District_Dunor", quarter);
    // The regional lines carry the category "default" and not the bands. The band in the note,
    // pregnant women, can therefore come only from the district's month document.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2", {region_entry(simple, {{dunor, 30}}), region_entry(severe, {{dunor, 15}})}, 3));
    struct Case {
        std::string lang, cells;
    };
    const Case cases[] = {
        {"en", "Borlo (May 2026: Cases hospitalized for suspected severe malaria [pregnant women])"},
        {"fr", "Borlo (mai 2026 : Nombre de cas hospitalisés pour suspicion de paludisme grave [Femmes enceintes])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const bool en = c.lang == "en";
        const std::string head = en ? "_Cells left blank in the forms, counted as nothing: "
                                    : "_Cellules laissées vides dans les formulaires, comptées comme nulles : ";
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, c.lang);
        const auto heading = std::find(lines.begin(), lines.end(), en ? "## 8. MALARIA" : "## 8. PALUDISME");
        ASSERT_NE(heading, lines.end()) << ::testing::PrintToString(lines);
        const auto end = std::find_if(heading + 1, lines.end(), [](const std::string& l) { return l.starts_with("## "); });
        // Compared in both reports with the same text for the cell, the regional one with the
        // district in front. The line's name is followed by the band in brackets, in the language
        // of the report.
        EXPECT_EQ(std::count(heading, end, head + "District Dunor, " + c.cells + "._"), 1)
            << ::testing::PrintToString(std::vector(heading, end));
        halvern::i18n::set_lang(c.lang);
        halvern::report::Figures figs("District_Dunor", "2026Q2");
        halvern::report::Trend trend("District_Dunor", "2026Q2");
        const halvern::report::Lines own =
            halvern::report::malaria_section(quarter, Json::object(), 3, figs, trend, std::nullopt, "Q2 2026", "DUNOR");
        halvern::i18n::set_lang("en");
        EXPECT_GE(std::count(own.begin(), own.end(), head + c.cells + "._"), 1) << ::testing::PrintToString(own);
    }
}

TEST_F(RegionalTables, ACountBelowZeroThatWouldLeadLeavesTheOrderAndTheLeadToValidate) {
    // A's female condoms below zero: counted as they may have been meant
    // they would lead the table, so its order is to validate; the male
    // condoms' own cells are sound, and so is the paragraph's figure. A
    // count below zero that moves nothing leaves the table as it stands.
    Json list = Json::array();
    list.push_back(district_entry("Male condom", "default", 18, {{"District A", 18}}));
    // Read without its sign the count is 4,990 and would pass the 18 of the male condoms. The sign
    // may be the error, so the order cannot be relied on; yet the column is still placed by its
    // value as sent, behind the male condoms.
    list.push_back(district_entry("Female condom", "default", -4990, {{"District A", -4990}}));
    const region::DistrictTable table = region::district_table(list);
    ASSERT_EQ(table.cols.size(), 2u);
    EXPECT_EQ(table.cols.front().first, "Male condom");
    EXPECT_EQ(table.lines[0], "| DISTRICT | Male condom | Female condom |");
    EXPECT_NE(table.choice_note, "");
    // The doubt about the order does not reach the leading column's own figure. This list stays
    // empty when each cell of that column is sound, and the paragraph, which is given it, then
    // prints 18 without a mark.
    EXPECT_TRUE(table.lead_open.empty());
    EXPECT_EQ(region::narrative(list, table.by_el, table.cols, nullptr, "01/2026", table.lead_open),
              "**Male condom** totalled **18** region-wide in 01/2026, reported by 1/21 districts.");
    Json small = Json::array();
    small.push_back(district_entry("Male condom", "default", 18, {{"District A", 18}}));
    // Even as 5 this count would stay behind 18, so nothing could change and no note is written.
    small.push_back(district_entry("Female condom", "default", -5, {{"District A", -5}}));
    const region::DistrictTable still = region::district_table(small);
    EXPECT_EQ(still.lines[0], "| DISTRICT | Male condom | Female condom |");
    EXPECT_EQ(still.choice_note, "");
    EXPECT_TRUE(still.lead_open.empty());
}

TEST_F(RegionalTables, ACountNoRegisterHoldsPlacesItsColumnOnTheOtherDistrictsCells) {
    // A's female condoms past any register's count: the column is placed on
    // B's and C's cells, its head, A's cell and the total marked; the
    // others keep their order, and the paragraph of the sound leading
    // column carries no mark.
    const auto table_of = [](double female_b, double female_c, std::size_t max_cols) {
        Json list = Json::array();
        list.push_back(district_entry("Male condom", "default", 28, {{"District A", 18}, {"District B", 10}}));
        // At 1e20 a double cannot hold an added 6 or 90, so the total is the same number in every
        // variant and prints as 1.0e+20. The small cells can be seen only in the place the column
        // takes.
        list.push_back(district_entry("Female condom", "default", 1e20 + female_b + female_c,
                                      {{"District A", 1e20}, {"District B", female_b}, {"District C", female_c}}));
        list.push_back(district_entry("Implants", "default", 7, {{"District B", 7}}));
        return std::pair{list, region::district_table(list, max_cols)};
    };
    {
        const auto [list, table] = table_of(5, 1, 8);
        // Without A's cell the column counts 5 + 1 = 6 and goes behind the 7 of the implants. On
        // its full total it would come first, and a keying error would lead the report.
        EXPECT_EQ(table.lines[0], "| DISTRICT | Male condom | Implants | Female condom (figure to validate) |");
        EXPECT_EQ(table.lines[2], "| A | 18 | — | 1.0e+20 (figure to validate) |");
        EXPECT_EQ(table.lines[3], "| B | 10 | 7 | 5 |");
        EXPECT_EQ(table.lines[5], "| **REGION TOTAL** | **28** | **7** | **1.0e+20** (figure to validate) |");
        EXPECT_TRUE(table.lead_open.empty());
        EXPECT_EQ(region::narrative(list, table.by_el, table.cols, nullptr, "01/2026", table.lead_open),
                  "**Male condom** totalled **28** region-wide in 01/2026, reported by 2/21 districts (no figure from "
                  "C). **A** led the region (18), while B recorded the least (10).");
    }
    {
        // Placed on B's and C's cells the female condoms lead: their total
        // counts A's cell, and A is not ranked.
        const auto [list, table] = table_of(50, 40, 8);
        // B and C together now give 90, more than the 28 of the male condoms, so the column leads
        // by its sound cells. Its total is marked even so, as it counts A's cell.
        EXPECT_EQ(table.lines[0], "| DISTRICT | Female condom (figure to validate) | Male condom | Implants |");
        EXPECT_EQ(region::narrative(list, table.by_el, table.cols, nullptr, "01/2026", table.lead_open),
                  "**Female condom** totalled **1.0e+20** (figure to validate) region-wide in 01/2026, reported by "
                  "3/21 districts. **B** led the region (50), while C recorded the least (40). Not ranked, as a figure to "
                  "validate: A.");
    }
    {
        // Left out of a table of two columns, the column might have been
        // shown: the columns shown are to validate.
        const auto [list, table] = table_of(5, 1, 2);
        EXPECT_EQ(table.lines[0], "| DISTRICT | Male condom | Implants |");
        // The column falls out of two with its 6 against 28 and 7. Since its head is not there to
        // carry a mark, the note has to tell that a doubtful column was left out.
        EXPECT_NE(table.choice_note.find("Female condom (A)"), std::string::npos) << table.choice_note;
        EXPECT_EQ(table.lines[2], "| A | 18 | — |");
    }
}

TEST_F(RegionalTables, ACellToValidateThatCouldMoveTheColumnsIsNamedUnderTheTableNotInItsHead) {
    // The head is no figure: it stays bare, and the note under the table
    // names each column a doubtful cell could move, with its districts. A
    // doubtful cell that could move nothing, or a column past a bound that
    // the table shows (its own head says so), leaves no note.
    const std::string en = "_The columns shown and their order were chosen over totals that hold figures to "
                           "validate, which could change them: ";
    const std::string fr = "_Les colonnes affichées et leur ordre ont été choisis sur des totaux comprenant des "
                           "chiffres à valider, qui pourraient les changer : ";
    struct Case {
        std::string what;
        std::string lang;
        std::vector<std::tuple<std::string, std::vector<std::pair<std::string, double>>>> columns;
        std::size_t max_cols;
        std::string head;
        std::string note;  // after the note's opening words; none when empty
    };
    // Two sound cells, 28 in all, give the column that the doubtful ones are measured against in
    // most of the cases.
    const std::vector<std::pair<std::string, double>> sound_male{{"District Dunor", 18}, {"District Ash Vale", 10}};
    // What decides is whether the doubtful cell could change a place. A count of -4990 could be
    // 4,990 and pass 18; one of -5 could be 5 and pass nothing. In the case with three columns,
    // Upper Wendle's -1 cannot bring the implants' 7 near the 28 before it. Districts are named in
    // alphabetical order, and a line break in a name becomes a space, as a note must stay on one
    // line.
    const std::vector<Case> cases = {
        {"Dunor's count below zero could take the lead", "en",
         {{"Male condom", {{"District Dunor", 18}}}, {"Female condom", {{"District Dunor", -4990}}}}, 8,
         "| DISTRICT | Male condom | Female condom |", "Female condom (Dunor)._"},
        {"the same, in French", "fr",
         {{"Male condom", {{"District Dunor", 18}}}, {"Female condom", {{"District Dunor", -4990}}}}, 8,
         "| DISTRICT | Male condom | Female condom |", "Female condom (Dunor)._"},
        {"two districts' counts below zero in one column; Upper Wendle's moves nothing", "en",
         {{"Male condom", sound_male},
          {"Female condom", {{"District Dunor", -4990}, {"District Ash Vale", -10}}},
          {"Implants", {{"District Ash Vale", 7}, {"District Upper Wendle", -1}}}},
         8, "| DISTRICT | Male condom | Implants | Female condom |", "Female condom (Ash Vale, Dunor)._"},
        {"a district's name on two lines stays on the note's one line", "fr",
         {{"Male condom", {{"District Dunor", 18}}}, {"Female condom", {{"District Upper\nWendle", -4990}}}}, 8,
         "| DISTRICT | Male condom | Female condom |", "Female condom (Upper Wendle)._"},
        {"a count no register holds in a column left out", "en",
         {{"Male condom", sound_male},
          {"Female condom", {{"District Dunor", 1e20}, {"District Ash Vale", 5}}},
          {"Implants", {{"District Ash Vale", 7}}}},
         2, "| DISTRICT | Male condom | Implants |", "Female condom (Dunor)._"},
        {"the same, in French", "fr",
         {{"Male condom", sound_male},
          {"Female condom", {{"District Dunor", 1e20}, {"District Ash Vale", 5}}},
          {"Implants", {{"District Ash Vale", 7}}}},
         2, "| DISTRICT | Male condom | Implants |", "Female condom (Dunor)._"},
        {"a count below zero that moves nothing", "en",
         {{"Male condom", {{"District Dunor", 18}}}, {"Female condom", {{"District Dunor", -5}}}}, 8,
         "| DISTRICT | Male condom | Female condom |", ""},
        {"the same, in French", "fr",
         {{"Male condom", {{"District Dunor", 18}}}, {"Female condom", {{"District Dunor", -5}}}}, 8,
         "| DISTRICT | Male condom | Female condom |", ""},
        {"a count no register holds in a column shown", "en",
         {{"Male condom", sound_male},
          {"Female condom", {{"District Dunor", 1e20}, {"District Ash Vale", 5}}},
          {"Implants", {{"District Ash Vale", 7}}}},
         8, "| DISTRICT | Male condom | Implants | Female condom (figure to validate) |", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + " (" + c.lang + ")");
        Json list = Json::array();
        for (const auto& [element, cells] : c.columns) {
            // Each total is the plain sum of the cells, doubtful ones included, just as a regional
            // document would hold it.
            double total = 0;
            for (const auto& [district, v] : cells) total += v;
            list.push_back(district_entry(element, "default", total, cells));
        }
        // The language is set for the one call that writes text and put back at once, so that a
        // failing comparison cannot leave French behind for the next case.
        halvern::i18n::set_lang(c.lang);
        const region::DistrictTable table = region::district_table(list, c.max_cols);
        halvern::i18n::set_lang("en");
        EXPECT_EQ(table.lines.at(0), c.head);
        // An empty expectation means no note at all, not a note with an empty list; the opening
        // words are added only when there is something to follow them.
        EXPECT_EQ(table.choice_note, c.note.empty() ? std::string() : (c.lang == "fr" ? fr : en) + c.note);
    }
}

TEST_F(RegionalTables, EveryMarkedCellThatCouldMoveItsColumnIsNamedUnderTheTable) {
    // A cell to validate (a side past its whole, deaths past those
    // recorded) has no bound on what it was meant as: its column could
    // rise past the one before it or, losing the cell, fall below the one
    // after it. The note names that column with every district whose cell
    // is such a doubt, beside the blank wholes of the same column.
    const std::string en = "_The columns shown and their order were chosen over totals that hold figures to "
                           "validate, which could change them: ";
    const std::string fr = "_Les colonnes affichées et leur ordre ont été choisis sur des totaux comprenant des "
                           "chiffres à valider, qui pourraient les changer : ";
    using Cells = std::vector<std::pair<std::string, double>>;
    using Marks = std::set<std::pair<std::string, std::string>>;  // (district, column)
    struct Case {
        std::string what;
        std::string lang;
        std::vector<std::pair<std::string, Cells>> columns;
        // The first set names cells that are doubtful for an excess, the second those open because
        // of a blank whole. A cell of the second set is marked in the table too, which is why the
        // predicate for marks below looks in both.
        Marks to_validate, left_open;
        std::string head;
        std::string note;  // after the note's opening words; none when empty
    };
    // The male condoms total 300. The other columns are set close to each other or to this total,
    // so that losing or raising a single cell is just enough, or just not enough, to change a
    // place.
    const Cells male{{"District Dunor", 200}, {"District Ash Vale", 100}};
    // In the first case the female condoms have 235 against 227; without Dunor's marked 10 they
    // would fall to 225, below the implants. In the last case the leading 300 would still be 100
    // without Dunor's 200, above the 90 that follows, and nothing stands before it to pass, so no
    // note is due.
    const std::vector<Case> cases = {
        {"Dunor's deaths past those recorded, 8 above the next column", "en",
         {{"Male condom", male},
          {"Female condom", {{"District Dunor", 10}, {"District Ash Vale", 225}}},
          {"Implants", {{"District Ash Vale", 227}}}},
         {{"Dunor", "Female condom"}},
         {},
         "| DISTRICT | Male condom | Female condom | Implants |",
         "Female condom (Dunor)._"},
        {"the same, in French", "fr",
         {{"Male condom", male},
          {"Female condom", {{"District Dunor", 10}, {"District Ash Vale", 225}}},
          {"Implants", {{"District Ash Vale", 227}}}},
         {{"Dunor", "Female condom"}},
         {},
         "| DISTRICT | Male condom | Female condom | Implants |",
         "Female condom (Dunor)._"},
        {"the last column, 13 below the one before it, marked in two districts", "en",
         {{"Male condom", male}, {"Implants", {{"District Dunor", 200}, {"District Ash Vale", 87}}}},
         {{"Dunor", "Implants"}, {"Ash Vale", "Implants"}},
         {},
         "| DISTRICT | Male condom | Implants |",
         "Implants (Ash Vale, Dunor)._"},
        {"the same, in French", "fr",
         {{"Male condom", male}, {"Implants", {{"District Dunor", 200}, {"District Ash Vale", 87}}}},
         {{"Dunor", "Implants"}, {"Ash Vale", "Implants"}},
         {},
         "| DISTRICT | Male condom | Implants |",
         "Implants (Ash Vale, Dunor)._"},
        {"a blank whole and a side past its whole in one column: both districts", "en",
         {{"Male condom", male},
          {"Implants", {{"District Dunor", 50}, {"District Ash Vale", 40}, {"District Mirebank", 30}}}},
         {{"Dunor", "Implants"}, {"Ash Vale", "Implants"}},
         {{"Mirebank", "Implants"}},
         "| DISTRICT | Male condom | Implants |",
         "Implants (Ash Vale, Dunor, Mirebank)._"},
        {"the same, in French", "fr",
         {{"Male condom", male},
          {"Implants", {{"District Dunor", 50}, {"District Ash Vale", 40}, {"District Mirebank", 30}}}},
         {{"Dunor", "Implants"}, {"Ash Vale", "Implants"}},
         {{"Mirebank", "Implants"}},
         "| DISTRICT | Male condom | Implants |",
         "Implants (Ash Vale, Dunor, Mirebank)._"},
        {"the leading column's marked cell, too small to drop it below the next", "en",
         {{"Male condom", male}, {"Implants", {{"District Ash Vale", 90}}}},
         {{"Dunor", "Male condom"}},
         {},
         "| DISTRICT | Male condom | Implants |",
         ""},
        {"the same, in French", "fr",
         {{"Male condom", male}, {"Implants", {{"District Ash Vale", 90}}}},
         {{"Dunor", "Male condom"}},
         {},
         "| DISTRICT | Male condom | Implants |",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + " (" + c.lang + ")");
        Json list = Json::array();
        for (const auto& [element, cells] : c.columns) {
            double total = 0;
            for (const auto& [district, v] : cells) total += v;
            list.push_back(district_entry(element, "default", total, cells));
        }
        const region::CellToValidate marked = [&](const std::string& district, const region::Key& column) {
            return c.to_validate.contains({district, column.first}) || c.left_open.contains({district, column.first});
        };
        const region::CellToValidate left_open = [&](const std::string& district, const region::Key& column) {
            return c.left_open.contains({district, column.first});
        };
        halvern::i18n::set_lang(c.lang);
        // Takes the two predicates in this order: cells to mark, then the ones left open by a
        // blank. Both are given the column's whole key, of which only the element is looked at
        // here, each category being "default".
        const region::DistrictTable table = region::district_table(list, 8, {}, nullptr, marked, left_open);
        halvern::i18n::set_lang("en");
        EXPECT_EQ(table.lines.at(0), c.head);
        EXPECT_EQ(table.choice_note, c.note.empty() ? std::string() : (c.lang == "fr" ? fr : en) + c.note);
    }
}

TEST_F(RegionalReport, ADistrictRankedOnATotalThatLacksFacilityMonthsHasThemNamed) {
    // Dunor's Borlo sent no delivery figure in June: Dunor leads with the
    // month named. Mirebank's only facility sent April alone: most of its
    // quarter is missing, so its total is to validate and not ranked,
    // though it is the least.
    const std::string deliv = "RMA2026_3.1_2.Nombre total d'accouchements effectues dans la formation sanitaire";
    const std::string staff = "RMA2026_9.1_1.Medecin generaliste";
    const std::string dunor = "District Dunor", ash = "District Ash Vale", mire = "District Mirebank";
    using Cells = std::vector<std::pair<std::string, double>>;
    // The stored name has underscores and the orgunit a space, so both are passed. The list holds
    // one element per month from April on, and an empty element means no deliveries that month.
    const auto months = [&](const std::string& stored, const std::string& name, const std::vector<Cells>& each) {
        // A month without a delivery cell still has its document (another
        // line's): the district sent its month, the facility no deliveries.
        for (std::size_t m = 0; m < each.size(); ++m)
            put_doc("20260" + std::to_string(4 + m), stored,
                    district_doc(name, {each[m].empty() ? std::tuple{staff, std::string("default"), Cells{{"Tolo", 2}}}
                                                        : std::tuple{deliv, std::string("default"), each[m]}}));
    };
    // Of Dunor's six facility-months one is missing, so its 120 + 60 = 180 can still be ranked
    // with the month named. Mirebank lacks two of three, which is most of its quarter.
    months("District_Dunor", dunor, {{{"Abusa", 40}, {"Borlo", 30}}, {{"Abusa", 40}, {"Borlo", 30}}, {{"Abusa", 40}}});
    months("District_Ash_Vale", ash, {{{"Kelba", 20}}, {{"Kelba", 20}}, {{"Kelba", 20}}});
    months("District_Mirebank", mire, {{{"Tolo", 10}}, {}, {}});
    put_doc("2026Q2", "District_Dunor", district_doc(dunor, {{deliv, "default", {{"Abusa", 120}, {"Borlo", 60}}}}));
    put_doc("2026Q2", "District_Ash_Vale", district_doc(ash, {{deliv, "default", {{"Kelba", 60}}}}));
    put_doc("2026Q2", "District_Mirebank", district_doc(mire, {{deliv, "default", {{"Tolo", 10}}}}));
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2", {region_entry(deliv, {{dunor, 180}, {ash, 60}, {mire, 10}})}, 3));
    struct Case {
        std::string lang, ranking;
    };
    // Mirebank's 10 would be the least by far, but what it measures is the silence of its
    // facility. It is set aside, and Ash Vale's 60, from a facility that sent every month, is
    // named the least.
    const Case cases[] = {
        {"en",
         "**Dunor** led the region (180; 1 facility-month not received: Borlo (Jun 2026)), while Ash Vale recorded "
         "the least (60). Not ranked, as a figure to validate: Mirebank."},
        {"fr",
         "**Dunor** est en tête de la région (180 ; 1 mois de formation non reçu : Borlo (juin 2026)), tandis "
         "qu'Ash Vale enregistre le moins (60). Hors classement, chiffre à valider : Mirebank."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, c.lang);
        const auto heading = std::find_if(lines.begin(), lines.end(),
                                          [](const std::string& l) { return l.starts_with("## 4. "); });
        ASSERT_NE(heading, lines.end());
        EXPECT_NE((heading + 1)->find(c.ranking), std::string::npos) << *(heading + 1);
    }
}

TEST_F(RegionalReport, TheFinanceTotalsNameTheFacilityMonthsTheirDistrictsLack) {
    // Dunor's Borlo sent no finance line in June (its month document holds
    // staff only): the region's revenue counts nothing for that month, which
    // the sums name after them, as the district's own report does; Ash
    // Vale's Kelba sent every month.
    const std::string fees = "RMA2026_8.4.1_1.Recettes des consultations";
    const std::string staff = "RMA2026_9.1_1.Medecin generaliste";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    using Cells = std::vector<std::pair<std::string, double>>;
    // An empty element of the list stands for a month in which no finance line came: the document
    // is still written, with Borlo's staff alone. The form did not bring what the sums need,
    // though the district's month exists.
    const auto months = [&](const std::string& stored, const std::string& name, const std::vector<Cells>& each) {
        for (std::size_t m = 0; m < each.size(); ++m)
            put_doc("20260" + std::to_string(4 + m), stored,
                    district_doc(name, {each[m].empty() ? std::tuple{staff, std::string("default"), Cells{{"Borlo", 2}}}
                                                        : std::tuple{fees, std::string("default"), each[m]}}));
    };
    months("District_Dunor", dunor, {{{"Abusa", 100}, {"Borlo", 50}}, {{"Abusa", 100}, {"Borlo", 50}}, {{"Abusa", 100}}});
    months("District_Ash_Vale", ash, {{{"Kelba", 100}}, {{"Kelba", 100}}, {{"Kelba", 100}}});
    // Dunor has 300 + 100 = 400 and Ash Vale 300, so the revenue is 700. No district document is
    // written for the quarter; the gap is found in the months.
    put_doc("2026Q2", "REGION", region_doc("2026Q2", {region_entry(fees, {{dunor, 400}, {ash, 300}})}, 3));
    struct Case {
        std::string lang, heading, paragraph;
    };
    const Case cases[] = {
        {"en", "## 20. HEALTH FINANCING (RMA 8.4, FCFA)",
         "Health facilities of the region recorded total revenue of **700 FCFA** for Q2/2026, led by **Dunor** (400 "
         "FCFA; 1 facility-month not received: Borlo (Jun 2026)). These totals count nothing for 1 facility-month not "
         "received: Dunor (1)."},
        {"fr", "## 20. FINANCEMENT DE LA SANTÉ (RMA 8.4, FCFA)",
         "Les formations sanitaires de la région ont enregistré des recettes totales de **700 FCFA** pour T2/2026, en "
         "tête **Dunor** (400 FCFA ; 1 mois de formation non reçu : Borlo (juin 2026)). Ces totaux ne comptent rien "
         "pour 1 mois de formation non reçu : Dunor (1)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, c.lang);
        const auto heading = std::find(lines.begin(), lines.end(), c.heading);
        ASSERT_NE(heading, lines.end());
        // The whole paragraph is compared, as the month is told twice on purpose: with its
        // facility beside Dunor's leading figure, and as a number per district after the totals,
        // which also covers a district that is not named in the ranking.
        EXPECT_EQ(*(heading + 1), c.paragraph);
    }
}

TEST_F(RegionalReport, TheKeyCoverageTotalsNameTheFacilityMonthsTheirDistrictsLackAndOneMostlyMissingIsNotRanked) {
    // Dunor's Borlo sent no ANC4 in June; Ash Vale's Kelba, the one facility
    // of the region that records deliveries, sent them in April only. Both
    // sent their forms in those months, without the lines. The ANC4 total
    // names Dunor's month; the deliveries total lacks two of its three
    // facility-months, so it is marked and ranked on no side.
    const std::string& anc1 = t::maternal::ANC1;
    const std::string& anc4 = t::maternal::ANC4;
    const std::string& deliv = t::maternal::DELIV;
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    using Cells = std::vector<std::pair<std::string, double>>;
    // ANC1 is sent by each facility in each month and so shows that the forms came. Against it the
    // gaps are lines lacking from a form: one of nine facility-months for ANC4, two of three for
    // the deliveries.
    for (const char* month : {"202604", "202605", "202606"}) {
        const bool june = std::string(month) == "202606", april = std::string(month) == "202604";
        put_doc(month, "District_Dunor",
                district_doc(dunor, {{anc1, "default", Cells{{"Abusa", 40}, {"Borlo", 30}}},
                                     {anc4, "default", june ? Cells{{"Abusa", 20}} : Cells{{"Abusa", 20}, {"Borlo", 10}}}}));
        DistrictEntries kelba = {{anc1, "default", Cells{{"Kelba", 50}}}, {anc4, "default", Cells{{"Kelba", 30}}}};
        // The deliveries have no entry in May and June. Dunor has never sent that line, so its
        // facilities are not expected on it, and Kelba's three months are the whole measure.
        if (april) kelba.push_back({deliv, "default", Cells{{"Kelba", 25}}});
        put_doc(month, "District_Ash_Vale", district_doc(ash, kelba));
    }
    put_doc("2026Q2", "District_Dunor",
            district_doc(dunor, {{anc1, "default", {{"Abusa", 120}, {"Borlo", 90}}},
                                 {anc4, "default", {{"Abusa", 60}, {"Borlo", 20}}}}));
    put_doc("2026Q2", "District_Ash_Vale",
            district_doc(ash, {{anc1, "default", {{"Kelba", 150}}},
                               {anc4, "default", {{"Kelba", 90}}},
                               {deliv, "default", {{"Kelba", 25}}}}));
    // The totals are 210 + 150 = 360 at ANC1, 80 + 90 = 170 at ANC4 and 25 deliveries. These 25
    // cover one month out of three, so a coverage taken from them would be far too low.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(anc1, {{dunor, 210}, {ash, 150}}), region_entry(anc4, {{dunor, 80}, {ash, 90}}),
                        region_entry(deliv, {{ash, 25}})},
                       3));
    struct Case {
        std::string lang, deliveries_row, anc4_row, not_ranked, months_note, mostly_note;
    };
    const Case cases[] = {
        {"en", "| Deliveries in facility |", "| ANC4 (4th ANC contact) |",
         "Not ranked, as a figure to validate: Deliveries in facility.",
         "_Months missing from the totals of the table, counted as nothing: ANC4 (4th ANC contact): 1 facility-month "
         "of forms without the line: Dunor (1); Deliveries in facility: 2 facility-months of forms without the line: "
         "Ash Vale (2)._",
         "_Figure to validate: totals most of whose facility-months were not received, neither graded nor ranked: "
         "Deliveries in facility."},
        {"fr", "| Accouchements réalisés en formation |", "| CPN4 (4e contact) |",
         "Hors classement, chiffre à valider : Accouchements réalisés en formation.",
         "_Mois manquants aux totaux du tableau, comptés comme nuls : CPN4 (4e contact) : 1 mois de formation dont le formulaire "
         "est venu sans la ligne : Dunor (1) ; Accouchements réalisés en formation : 2 mois de formation dont le formulaire "
         "est venu sans la ligne : Ash Vale (2)._",
         "_Chiffre à valider : totaux dont la plupart des mois de formation n'ont pas été reçus, ni classés ni notés : "
         "Accouchements réalisés en formation."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, c.lang);
        const std::string all = ::testing::PrintToString(lines);
        const bool fr = c.lang == "fr";
        const std::string mark = fr ? "** (chiffre à valider) |" : "** (figure to validate) |";
        // Gives an empty string when no line starts as asked, and the checks on the line's end
        // then fail and print the whole report, so no separate guard is needed.
        const auto row = [&](const std::string& head) {
            const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(head); });
            return at == lines.end() ? std::string() : *at;
        };
        EXPECT_TRUE(row(c.deliveries_row).ends_with(mark)) << all;
        // The ANC4 row must end without a mark. One missing month of nine is told in the note and
        // does not make the figure doubtful, in contrast to the deliveries row above.
        EXPECT_TRUE(row(c.anc4_row).ends_with("** |")) << all;
        const std::string heading = fr ? "### INDICATEURS CLÉS DE COUVERTURE (RÉGION)" : "### KEY COVERAGE INDICATORS (REGION)";
        const auto head = std::find(lines.begin(), lines.end(), heading);
        ASSERT_NE(head, lines.end()) << all;
        EXPECT_NE((head + 1)->find(c.not_ranked), std::string::npos) << *(head + 1);
        EXPECT_NE(std::find(head, lines.end(), c.months_note), lines.end()) << all;
        EXPECT_TRUE(std::any_of(head, lines.end(), [&](const std::string& l) { return l.starts_with(c.mostly_note); }))
            << all;
    }
}

TEST_F(RegionalReport, TheKeyCoverageTotalsNameACellLeftBlankAsACellLeftBlankOnce) {
    // Dunor's Borlo sent its June form with its ANC4 cell exported blank
    // (10 the other months): the ANC4 total counts it as nothing, named
    // under the table with its cell, within its district, and counted
    // nowhere as a form without the line. Ash Vale's Kelba sent no ANC4 at
    // all in June, its form without the line.
    const std::string& anc1 = t::maternal::ANC1;
    const std::string& anc4 = t::maternal::ANC4;
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    using Cells = std::vector<std::pair<std::string, double>>;
    for (const char* month : {"202604", "202605", "202606"}) {
        const bool june = std::string(month) == "202606";
        // In June two facilities have no ANC4 value for different reasons: Borlo's cell was blank,
        // which the next line records, while Kelba's form did not have the line. Both sent their
        // ANC1 that month, so neither form is missing.
        Json d = district_doc(dunor, {{anc1, "default", Cells{{"Abusa", 40}, {"Borlo", 30}}},
                                      {anc4, "default", june ? Cells{{"Abusa", 20}} : Cells{{"Abusa", 20}, {"Borlo", 10}}}});
        if (june) d["values_blank"] = {{{"facility", "Borlo"}, {"element", anc4}, {"category", "default"}, {"value", ""}}};
        put_doc(month, "District_Dunor", d);
        put_doc(month, "District_Ash_Vale",
                district_doc(ash, {{anc1, "default", Cells{{"Kelba", 50}}},
                                   {anc4, "default", june ? Cells{} : Cells{{"Kelba", 30}}}}));
    }
    put_doc("2026Q2", "District_Dunor",
            district_doc(dunor, {{anc1, "default", {{"Abusa", 120}, {"Borlo", 90}}},
                                 {anc4, "default", {{"Abusa", 60}, {"Borlo", 20}}}}));
    put_doc("2026Q2", "District_Ash_Vale",
            district_doc(ash, {{anc1, "default", {{"Kelba", 150}}}, {anc4, "default", {{"Kelba", 60}}}}));
    // The ANC4 figures are 60 + 20 = 80 for Dunor and 60 for Ash Vale, each one month short.
    // Nothing in this document tells why, so the two notes rest on the months.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(anc1, {{dunor, 210}, {ash, 150}}), region_entry(anc4, {{dunor, 80}, {ash, 60}})},
                       3));
    struct Case {
        std::string lang, months_note, blank_note;
    };
    const Case cases[] = {
        {"en",
         "_Months missing from the totals of the table, counted as nothing: ANC4 (4th ANC contact): 1 facility-month "
         "of forms without the line: Ash Vale (1)._",
         "_Cells left blank in the forms, counted as nothing: District Dunor, Borlo (Jun 2026: ANC4 (4th ANC "
         "contact))._"},
        {"fr",
         "_Mois manquants aux totaux du tableau, comptés comme nuls : CPN4 (4e contact) : 1 mois de formation dont le "
         "formulaire est venu sans la ligne : Ash Vale (1)._",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : District Dunor, Borlo (juin 2026 : "
         "CPN4 (4e contact))._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, c.lang);
        const std::string all = ::testing::PrintToString(lines);
        const std::string heading =
            c.lang == "fr" ? "### INDICATEURS CLÉS DE COUVERTURE (RÉGION)" : "### KEY COVERAGE INDICATORS (REGION)";
        const auto head = std::find(lines.begin(), lines.end(), heading);
        ASSERT_NE(head, lines.end()) << all;
        // The block ends at the next heading of any level, since the key coverage stands under a
        // level-three heading and other subsections may follow it.
        const auto end = std::find_if(head + 1, lines.end(), [](const std::string& l) { return l.starts_with("#"); });
        EXPECT_NE(std::find(head, end, c.months_note), end) << all;
        EXPECT_NE(std::find(head, end, c.blank_note), end) << all;
        // Borlo may be named on one line only. A second mention would mean that the same gap was
        // counted both as a blank cell and as a form without the line.
        EXPECT_EQ(std::count_if(head, end, [](const std::string& l) { return l.find("Borlo") != std::string::npos; }), 1)
            << all;
    }
}

TEST_F(RegionalReport, TheKeyAnc4TotalCountsTheMonthADistrictSentOnTheMalariaFormsLineOnly) {
    // ANC4 is counted per facility-month on the reproductive-health form's
    // line, else on the malaria form's. In May Ash Vale's Kelba sent its
    // ANC4 on the malaria form's line only: the regional total counts its 9
    // (60 + 90 + 9; it counted 150 and named the month as a form without
    // the line), and no month is missing. Its ANC4 that month is held
    // against the malaria form's ANC1 of the month (12).
    const std::string& anc1 = t::maternal::ANC1;
    const std::string& anc4 = t::maternal::ANC4;
    const std::string vuru = "VURU_1.9.Consultation Prénatale (CPN4)";
    const std::string vuru1 = "VURU_1.6.Consultation Prénatale (CPN1)";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    using Cells = std::vector<std::pair<std::string, double>>;
    for (const char* month : {"202604", "202605", "202606"}) {
        const bool may = std::string(month) == "202605";
        put_doc(month, "District_Dunor",
                district_doc(dunor, {{anc1, "default", Cells{{"Abusa", 40}}}, {anc4, "default", Cells{{"Abusa", 20}}}}));
        DistrictEntries ash_month = {{anc1, "default", Cells{{"Kelba", 50}, {"Lorra", 30}}}};
        // In May Kelba's ANC4 moves to the malaria form, 9 women, with that form's ANC1 of 12
        // beside it. Lorra stays on the usual line, so the choice of line has to be made for each
        // facility and month; a choice for the whole district would lose either Lorra's 10 or
        // Kelba's 9.
        if (may) {
            ash_month.push_back({anc4, "default", Cells{{"Lorra", 10}}});
            ash_month.push_back({vuru, "default", Cells{{"Kelba", 9}}});
            ash_month.push_back({vuru1, "default", Cells{{"Kelba", 12}}});
        } else {
            ash_month.push_back({anc4, "default", Cells{{"Kelba", 30}, {"Lorra", 10}}});
        }
        put_doc(month, "District_Ash_Vale", district_doc(ash, ash_month));
    }
    put_doc("2026Q2", "District_Dunor",
            district_doc(dunor, {{anc1, "default", {{"Abusa", 120}}}, {anc4, "default", {{"Abusa", 60}}}}));
    // On the usual line Ash Vale has 60 + 30 = 90, Kelba with two months only. The 9 is on a line
    // of its own, and the two together make the 99 expected in section 3.
    put_doc("2026Q2", "District_Ash_Vale",
            district_doc(ash, {{anc1, "default", {{"Kelba", 150}, {"Lorra", 90}}},
                               {anc4, "default", {{"Kelba", 60}, {"Lorra", 30}}},
                               {vuru, "default", {{"Kelba", 9}}}, {vuru1, "default", {{"Kelba", 12}}}}));
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(anc1, {{dunor, 120}, {ash, 240}}), region_entry(anc4, {{dunor, 60}, {ash, 90}}),
                        region_entry(vuru, {{ash, 9}})},
                       3));
    const std::pair<std::string, std::string> cases[] = {
        {"en", "| ANC4 (4th ANC contact) | 159 |"},
        {"fr", "| CPN4 (4e contact) | 159 |"},
    };
    for (const auto& [lang, row] : cases) {
        SCOPED_TRACE(lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, lang);
        const std::string all = ::testing::PrintToString(lines);
        const std::string heading =
            lang == "fr" ? "### INDICATEURS CLÉS DE COUVERTURE (RÉGION)" : "### KEY COVERAGE INDICATORS (REGION)";
        const auto head = std::find(lines.begin(), lines.end(), heading);
        ASSERT_NE(head, lines.end()) << all;
        EXPECT_TRUE(std::any_of(head, lines.end(), [&](const std::string& l) { return l.starts_with(row); })) << all;
        EXPECT_FALSE(std::any_of(head, lines.end(), [&](const std::string& l) {
            return l.starts_with(lang == "fr" ? "_Mois manquants aux totaux" : "_Months missing from the totals");
        })) << all;
        // Section 3's column of the districts counts the same figure, Ash
        // Vale's 99 (it printed each form's line apart: 90 and 9).
        const std::string column =
            lang == "fr" ? "Femmes enceintes suivies jusqu'à la CPN4" : "Pregnant women followed up to ANC4";
        // The column is looked up by its name because its position depends on the totals of the
        // other columns. The first table row that contains the name is the header wanted.
        const auto table = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.starts_with("|") && l.find(column) != std::string::npos;
        });
        ASSERT_NE(table, lines.end()) << all;
        // Starts after the first bar and cuts at every following one, so a cell keeps the spaces
        // around it. That is why the expected cell is " 99 " and not "99". Heads and rows are cut
        // alike, so an index found in one fits the other.
        const auto cells_of = [](const std::string& line) {
            std::vector<std::string> cells;
            for (std::size_t at = 1, end; (end = line.find('|', at)) != std::string::npos; at = end + 1)
                cells.push_back(line.substr(at, end - at));
            return cells;
        };
        const std::vector<std::string> heads = cells_of(*table);
        const auto col = std::find_if(heads.begin(), heads.end(),
                                      [&](const std::string& h) { return h.find(column) != std::string::npos; });
        const auto ash_row = std::find_if(table, lines.end(), [](const std::string& l) { return l.starts_with("| Ash Vale |"); });
        ASSERT_NE(ash_row, lines.end()) << all;
        const std::vector<std::string> cells = cells_of(*ash_row);
        const std::size_t at = static_cast<std::size_t>(col - heads.begin());
        ASSERT_LT(at, cells.size()) << *ash_row;
        EXPECT_EQ(cells[at], " 99 ") << *table << "\n" << *ash_row;
        // The malaria form's line must not reappear as a column under its own name, since its
        // women are already in the 99 and would be shown twice.
        EXPECT_EQ(all.find("Antenatal visit (ANC4)"), std::string::npos) << all;
    }
}

TEST_F(RegionalReport, TheAnc1RankingNamesTheMonthsADistrictSentOnAnotherAnc1LineOnly) {
    // Dunor counts its ANC1 on the malaria form's line (the larger). In May
    // Borlo sent its ANC1 on the reproductive-health form's line only: the
    // district's figure counts nothing for it that month, and the ranking
    // names the month beside Dunor.
    const std::string& rma = t::maternal::ANC1;
    const std::string palu = "PALU_Femmes enceintes enregistrées en CPN1 (1er contact), 1er trimestre compris";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    using Cells = std::vector<std::pair<std::string, double>>;
    for (const char* month : {"202604", "202605", "202606"}) {
        const bool may = std::string(month) == "202605";
        // Borlo's May exists on the reproductive-health line, 30 women, and not on the malaria
        // form's. Dunor is counted on one ANC1 line for the whole quarter, so the 30 do not fill
        // the gap, and the month is told as a form without the line.
        put_doc(month, "District_Dunor",
                district_doc(dunor, {{palu, "default", may ? Cells{{"Abusa", 40}} : Cells{{"Abusa", 40}, {"Borlo", 30}}},
                                     {rma, "default", Cells{{"Abusa", 40}, {"Borlo", 30}}}}));
        put_doc(month, "District_Ash_Vale", district_doc(ash, {{palu, "default", Cells{{"Kelba", 20}}}}));
    }
    put_doc("2026Q2", "District_Dunor",
            district_doc(dunor, {{palu, "default", {{"Abusa", 120}, {"Borlo", 60}}},
                                 {rma, "default", {{"Abusa", 120}, {"Borlo", 50}}}}));
    put_doc("2026Q2", "District_Ash_Vale", district_doc(ash, {{palu, "default", {{"Kelba", 60}}}}));
    // The malaria form's line has the larger district sum, 180 against 170, and is the one Dunor
    // is ranked on. If the other were larger, Borlo's May would be there and nothing would need
    // naming.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2", {region_entry(palu, {{dunor, 180}, {ash, 60}}), region_entry(rma, {{dunor, 170}})}, 3));
    const std::pair<std::string, std::string> cases[] = {
        {"en", "**Dunor** led the region (180; 1 facility-month of forms without the line: Borlo (May 2026))"},
        {"fr", "**Dunor** est en tête de la région (180 ; 1 mois de formation dont le formulaire est venu sans la ligne : Borlo (mai 2026))"},
    };
    for (const auto& [lang, ranking] : cases) {
        SCOPED_TRACE(lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, lang);
        const auto heading = std::find_if(lines.begin(), lines.end(),
                                          [](const std::string& l) { return l.starts_with("## 3. "); });
        ASSERT_NE(heading, lines.end()) << ::testing::PrintToString(lines);
        EXPECT_NE((heading + 1)->find(ranking), std::string::npos) << *(heading + 1);
    }
}

TEST_F(RegionalReport, ACellLeftBlankIsNamedUnderTheColumnWhoseTotalCountsIt) {
    // Dunor's Borlo left its malaria-form ANC1 cell blank in May. Section 3
    // counts that line in its column of pregnant women received at ANC1, and
    // the reproductive-health form's ANC1 line in a column of its own: the
    // cell is named under the first column's name, wherever the line was
    // read before.
    const std::string& rma = t::maternal::ANC1;
    const std::string palu = "PALU_Femmes enceintes enregistrées en CPN1 (1er contact), 1er trimestre compris";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    using Cells = std::vector<std::pair<std::string, double>>;
    for (const char* month : {"202604", "202605", "202606"}) {
        const bool may = std::string(month) == "202605";
        // Both ANC1 lines are in the form, and only the malaria one is blank in May. The other
        // line's 25 shows that the form came, so the gap is told as a blank cell and not as a
        // month.
        Json d = district_doc(dunor, {{palu, "default", may ? Cells{{"Abusa", 40}} : Cells{{"Abusa", 40}, {"Borlo", 30}}},
                                      {rma, "default", Cells{{"Abusa", 35}, {"Borlo", 25}}}});
        if (may) d["values_blank"] = {{{"facility", "Borlo"}, {"element", palu}, {"category", "default"}, {"value", ""}}};
        put_doc(month, "District_Dunor", d);
        put_doc(month, "District_Ash_Vale", district_doc(ash, {{palu, "default", Cells{{"Kelba", 20}}}}));
    }
    put_doc("2026Q2", "District_Dunor",
            district_doc(dunor, {{palu, "default", {{"Abusa", 120}, {"Borlo", 60}}},
                                 {rma, "default", {{"Abusa", 105}, {"Borlo", 75}}}}));
    put_doc("2026Q2", "District_Ash_Vale", district_doc(ash, {{palu, "default", {{"Kelba", 60}}}}));
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2", {region_entry(palu, {{dunor, 180}, {ash, 60}}), region_entry(rma, {{dunor, 180}})}, 3));
    // The note uses the name of the column in this section, "Pregnant women received at ANC1", and
    // not the DHIS2 name of the line, so that the reader finds the figure it belongs to.
    const std::pair<std::string, std::string> cases[] = {
        {"en", "_Cells left blank in the forms, counted as nothing: District Dunor, Borlo (May 2026: Pregnant women "
               "received at ANC1)._"},
        {"fr", "_Cellules laissées vides dans les formulaires, comptées comme nulles : District Dunor, Borlo (mai 2026 : "
               "Femmes enceintes reçues en CPN1)._"},
    };
    for (const auto& [lang, note] : cases) {
        SCOPED_TRACE(lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, lang);
        const auto heading = std::find_if(lines.begin(), lines.end(),
                                          [](const std::string& l) { return l.starts_with("## 3. "); });
        ASSERT_NE(heading, lines.end()) << ::testing::PrintToString(lines);
        const auto end = std::find_if(heading + 1, lines.end(), [](const std::string& l) { return l.starts_with("## "); });
        // The note is matched as a whole line, so it may contain no further cell and no second
        // name for this one.
        EXPECT_NE(std::find(heading, end, note), end) << ::testing::PrintToString(std::vector<std::string>(heading, end));
    }
}

TEST_F(RegionalReport, AChangeAgainstThePreviousPeriodWhoseTotalsLackDifferentMonthsIsCountedLikeForLike) {
    // Dunor's Borlo sent every delivery figure of Q1 but none in June: the
    // two regional totals are no like for like. The change is counted over
    // Ash Vale, whose facility sent every month of both quarters (50 ->
    // 60), Dunor named with its facility-months, one list for the district
    // across both periods (Abusa's February too, where it sent none).
    // Where Ash Vale's Kelba lacks April as well, no district is left to
    // count the change over, and both are named alike. With Borlo's June
    // sent, the totals compare as they stand.
    const std::string deliv = "RMA2026_3.1_2.Nombre total d'accouchements effectues dans la formation sanitaire";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    using Cells = std::vector<std::pair<std::string, double>>;
    // The first month's digit is given by the caller, 1 or 4, and the code is put together as
    // text, which works as long as the months have one digit.
    const auto months = [&](const std::string& stored, const std::string& name, int first,
                            const std::vector<Cells>& each) {
        for (std::size_t m = 0; m < each.size(); ++m)
            put_doc("20260" + std::to_string(first + static_cast<int>(m)), stored,
                    district_doc(name, {{deliv, "default", each[m]}}));
    };
    // Three switches for the gaps of the six months, true meaning that the figure was sent. They
    // are set independently, so the same builder gives one gap, two gaps in one district, gaps in
    // both districts, or none.
    struct Home {
        bool abusa_feb, kelba_april, borlo_june;
    };
    const auto home = [&](const Home& h) {
        const Cells feb = h.abusa_feb ? Cells{{"Abusa", 40}, {"Borlo", 30}} : Cells{{"Borlo", 30}};
        // Borlo's June is sent as 0 or not at all. Dunor's quarter is 180 either way, so the
        // totals cannot tell the two apart; only the presence of the value in the month decides
        // whether the periods may be compared.
        const Cells jun = h.borlo_june ? Cells{{"Abusa", 40}, {"Borlo", 0}} : Cells{{"Abusa", 40}};
        months("District_Dunor", dunor, 1, {{{"Abusa", 40}, {"Borlo", 30}}, feb, {{"Abusa", 30}, {"Borlo", 30}}});
        months("District_Dunor", dunor, 4, {{{"Abusa", 40}, {"Borlo", 30}}, {{"Abusa", 40}, {"Borlo", 30}}, jun});
        months("District_Ash_Vale", ash, 1, {{{"Kelba", 20}}, {{"Kelba", 15}}, {{"Kelba", 15}}});
        months("District_Ash_Vale", ash, 4, {h.kelba_april ? Cells{{"Kelba", 20}} : Cells{}, {{"Kelba", 20}}, {{"Kelba", 20}}});
        // The quarter's sums must follow the switches: Ash Vale falls from 60 to 40 without April,
        // and Abusa's first quarter from 110 to 70 without February.
        const double ash_now = h.kelba_april ? 60 : 40, abusa_before = h.abusa_feb ? 110 : 70;
        put_doc("2026Q1", "District_Dunor",
                district_doc(dunor, {{deliv, "default", {{"Abusa", abusa_before}, {"Borlo", 90}}}}));
        put_doc("2026Q1", "District_Ash_Vale", district_doc(ash, {{deliv, "default", {{"Kelba", 50}}}}));
        put_doc("2026Q2", "District_Dunor", district_doc(dunor, {{deliv, "default", {{"Abusa", 120}, {"Borlo", 60}}}}));
        put_doc("2026Q2", "District_Ash_Vale", district_doc(ash, {{deliv, "default", {{"Kelba", ash_now}}}}));
        put_doc("2026Q1", "REGION",
                region_doc("2026Q1", {region_entry(deliv, {{dunor, abusa_before + 90}, {ash, 50}})}, 3));
        put_doc("2026Q2", "REGION", region_doc("2026Q2", {region_entry(deliv, {{dunor, 180}, {ash, ash_now}})}, 3));
    };
    struct Case {
        std::string lang;
        Home home;
        std::string change;
    };
    // With one complete district the change is Ash Vale's, 50 to 60, or 20.0%. Without any the
    // totals are only mentioned: 70 + 90 + 50 = 210 before. With nothing missing they are compared
    // in full, 250 to 240, a decrease of 4.0%. A district's gaps from both quarters form one list,
    // in which February comes before June.
    const Case cases[] = {
        {"en", {true, true, false},
         " Over the districts whose facilities sent this line in every month of both periods, this is an increase "
         "of **20.0%** against the previous period (50 → 60); not counted, their facility-months not all received "
         "in one period or both: Dunor (1 facility-month: Borlo (Jun 2026))."},
        {"fr", {true, true, false},
         " Sur les districts dont les formations ont envoyé cette ligne chaque mois des deux périodes, soit une "
         "hausse de **" + t::nb("20,0_%") + "** par rapport à la période précédente (50 → 60) ; non comptés, faute "
         "d'avoir reçu tous les mois de leurs formations dans l'une des périodes ou les deux : Dunor (1 mois de "
         "formation : Borlo (juin 2026))."},
        {"en", {false, true, false},
         " Over the districts whose facilities sent this line in every month of both periods, this is an increase "
         "of **20.0%** against the previous period (50 → 60); not counted, their facility-months not all received "
         "in one period or both: Dunor (2 facility-months: Abusa (Feb 2026), Borlo (Jun 2026))."},
        {"fr", {false, true, false},
         " Sur les districts dont les formations ont envoyé cette ligne chaque mois des deux périodes, soit une "
         "hausse de **" + t::nb("20,0_%") + "** par rapport à la période précédente (50 → 60) ; non comptés, faute "
         "d'avoir reçu tous les mois de leurs formations dans l'une des périodes ou les deux : Dunor (2 mois de "
         "formation : Abusa (février 2026), Borlo (juin 2026))."},
        {"en", {false, false, false},
         " Compared with the previous period (210), no change is drawn: the two totals lack different "
         "facility-months (Ash Vale (1 facility-month: Kelba (Apr 2026)), Dunor (2 facility-months: Abusa (Feb "
         "2026), Borlo (Jun 2026)))."},
        {"fr", {false, false, false},
         " Par rapport à la période précédente (210), aucune évolution n'est tirée : les deux totaux n'ont pas les "
         "mêmes mois de formation manquants (Ash Vale (1 mois de formation : Kelba (avril 2026)), Dunor (2 mois de "
         "formation : Abusa (février 2026), Borlo (juin 2026)))."},
        {"en", {true, true, true}, " Compared with the previous period (250), this is a decrease of **4.0%**."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + (c.home.abusa_feb ? "" : ", Abusa lacking February") +
                     (c.home.kelba_april ? "" : ", Kelba lacking April") + (c.home.borlo_june ? ", Borlo's June sent" : ""));
        home(c.home);
        const std::vector<std::string> lines = build("2026Q2", "2026Q1", c.lang);
        const auto heading = std::find_if(lines.begin(), lines.end(),
                                          [](const std::string& l) { return l.starts_with("## 4. "); });
        ASSERT_NE(heading, lines.end());
        // The change is the last sentence of the paragraph, so comparing the end shows that
        // nothing is added after it and leaves the ranking aside.
        EXPECT_TRUE((heading + 1)->ends_with(c.change)) << *(heading + 1);
    }
}

TEST_F(RegionalReport, TheStockOutRankingNamesTheMonthsItsDistrictsLack) {
    // Dunor's Borlo sent no tracer medicine figure in June: Dunor, ranked
    // most, has the month named beside its count.
    const std::string ibu = "RMA2026_7.5_11.Ibuprofene 400 mg comprimé";
    const std::string amox = "RMA2026_7.5_2.Amoxicilline_Nombre de jours de rupture";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    using Cells = std::vector<std::pair<std::string, double>>;
    for (const std::string month : {"202604", "202605", "202606"}) {
        // Borlo drops out of both medicines' lines in June, so that month has no tracer figure
        // from it at all. Dunor's count of 2 still rests on Abusa and on Borlo's other months.
        const Cells dunor_cells =
            month == "202606" ? Cells{{"Abusa", 3}} : Cells{{"Abusa", 3}, {"Borlo", 2}};
        put_doc(month, "District_Dunor",
                district_doc(dunor, {{ibu, "Nombre de jours de rupture", dunor_cells}, {amox, "default", dunor_cells}}));
        put_doc(month, "District_Ash_Vale",
                district_doc(ash, {{ibu, "Nombre de jours de rupture", {{"Kelba", 0}}}, {amox, "default", {{"Kelba", 2}}}}));
    }
    // The stock-out days in this document decide the counts: both medicines at Dunor, Amoxicillin
    // alone at Ash Vale. The months serve only to find what is missing.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(ibu, {{dunor, 6000}, {ash, 3000}}, "Quantité consommée"),
                        region_entry(ibu, {{dunor, 40}, {ash, 0}}, "Nombre de jours de rupture"),
                        region_entry(amox, {{dunor, 10}, {ash, 5}})},
                       3));
    const std::pair<std::string, std::string> cases[] = {
        {"en", "Tracer medicines out of stock by district: most in **Dunor** (2; 1 facility-month not received: Borlo "
               "(Jun 2026)), fewest in Ash Vale (1)."},
        {"fr", "Médicaments traceurs en rupture par district : le plus à **Dunor** (2 ; 1 mois de formation non reçu : "
               "Borlo (juin 2026)), le moins à Ash Vale (1)."},
    };
    for (const auto& [lang, ranking] : cases) {
        SCOPED_TRACE(lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, lang);
        const auto heading = std::find_if(lines.begin(), lines.end(),
                                          [](const std::string& l) { return l.starts_with("## 18. "); });
        ASSERT_NE(heading, lines.end());
        EXPECT_NE((heading + 1)->find(ranking), std::string::npos) << *(heading + 1);
    }
}

TEST_F(RegionalReport, TheStockOutRankingNamesNoMonthAfterAFacilityClosed) {
    // Dunor's Borlo closed in May 2026 (its profile says so): its May form
    // came with its deliveries only, and it sent nothing in June. Celo, open,
    // sent nothing in June. Neither of Borlo's months is one the count
    // lacks, as Dunor's own section 18 reads them; Celo's June is.
    const std::string ibu = "RMA2026_7.5_11.Ibuprofene 400 mg comprimé";
    const std::string amox = "RMA2026_7.5_2.Amoxicilline_Nombre de jours de rupture";
    const std::string deliv = "RMA2026_3.1_2.Nombre total d'accouchements effectues dans la formation sanitaire";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    using Cells = std::vector<std::pair<std::string, double>>;
    for (const std::string month : {"202604", "202605", "202606"}) {
        // April has all three facilities, May lacks Borlo, June has Abusa alone. Borlo and Celo
        // are thus both absent in June, and the profile is what tells the closed facility from the
        // silent one.
        const Cells cells = month == "202604"   ? Cells{{"Abusa", 3}, {"Borlo", 2}, {"Celo", 1}}
                            : month == "202605" ? Cells{{"Abusa", 3}, {"Celo", 1}}
                                                : Cells{{"Abusa", 3}};
        // In May Borlo's deliveries are still sent, so a form exists without the medicines. For an
        // open facility this would be a form without the line; since Borlo closed in that month it
        // is not counted.
        put_doc(month, "District_Dunor",
                district_doc(dunor, {{ibu, "Nombre de jours de rupture", cells},
                                     {amox, "default", cells},
                                     {deliv, "default", month == "202605" ? Cells{{"Borlo", 10}} : Cells{}}}));
        put_doc(month, "District_Ash_Vale",
                district_doc(ash, {{ibu, "Nombre de jours de rupture", {{"Kelba", 0}}}, {amox, "default", {{"Kelba", 2}}}}));
    }
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(ibu, {{dunor, 6000}, {ash, 3000}}, "Quantité consommée"),
                        region_entry(ibu, {{dunor, 40}, {ash, 0}}, "Nombre de jours de rupture"),
                        region_entry(amox, {{dunor, 10}, {ash, 5}})},
                       3));
    const fs::path profiles = root() / "district_profiles.json";
    // The closing is written in the same remark that the staffing test uses, with May as its
    // month. Borlo's April figures come before it and remain counted.
    write("district_profiles.json",
          Json({{dunor, {{"facilities", {{"Borlo", {{"remark", "Closed since 2026-05"}}}}}}}}).dump());
    const std::pair<std::string, std::string> cases[] = {
        {"en", "Tracer medicines out of stock by district: most in **Dunor** (2; 1 facility-month not received: Celo "
               "(Jun 2026)), fewest in Ash Vale (1)."},
        {"fr", "Médicaments traceurs en rupture par district : le plus à **Dunor** (2 ; 1 mois de formation non reçu : "
               "Celo (juin 2026)), le moins à Ash Vale (1)."},
    };
    for (const auto& [lang, ranking] : cases) {
        SCOPED_TRACE(lang);
        std::ostringstream out;
        // The report is run directly because the profile file can only be given through the
        // options.
        region::main("2026Q2", std::nullopt, lang, out, {.profile_file = profiles});
        const std::vector<std::string> lines = t::halvern::file_lines(report_file("2026Q2"));
        const auto heading = std::find_if(lines.begin(), lines.end(),
                                          [](const std::string& l) { return l.starts_with("## 18. "); });
        ASSERT_NE(heading, lines.end());
        EXPECT_NE((heading + 1)->find(ranking), std::string::npos) << *(heading + 1);
        // Nor does any note of the section count a month of Borlo's.
        const auto end = std::find_if(heading + 1, lines.end(), [](const std::string& l) { return l.starts_with("## "); });
        // Goes through the whole section, notes included, so that Borlo cannot be kept out of the
        // ranking and still turn up in the note on missing months.
        for (auto line = heading; line != end; ++line) EXPECT_EQ(line->find("Borlo"), std::string::npos) << *line;
    }
}

TEST_F(RegionalReport, EachMedicineColumnOfTheStockTableNamesTheFacilityMonthsItsLineLacks) {
    // In June Dunor's Borlo sent its Ibuprofen line without the Amoxicillin
    // one, and Celo a form with neither (its deliveries only). Each
    // medicine's cell counts as nothing the facility-months its own line
    // lacks, as the district's section 18 reads them (Amoxicillin: Borlo and
    // Celo; Ibuprofen: Celo); the count of medicines out of stock lacks only
    // the month with no medicine's line at all (Celo), and names no more.
    // The section's other line (the RDT stock-outs, no tracer medicine) is
    // read on its own element: Abusa's June form came without it.
    const std::string ibu = "RMA2026_7.5_11.Ibuprofene 400 mg comprimé";
    const std::string amox = "RMA2026_7.5_2.Amoxicilline_Nombre de jours de rupture";
    const std::string deliv = "RMA2026_3.1_2.Nombre total d'accouchements effectues dans la formation sanitaire";
    const std::string rdt = "RMA2026_7.5_4.TDR_Nombre de jours de rupture";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    using Cells = std::vector<std::pair<std::string, double>>;
    for (const std::string month : {"202604", "202605", "202606"}) {
        const bool june = month == "202606";
        // The values of April and May for all three lines. In June each line loses other
        // facilities, while the deliveries come from all of them, so every gap is a form without
        // the line and none a form not received.
        const Cells all{{"Abusa", 3}, {"Borlo", 2}, {"Celo", 1}};
        put_doc(month, "District_Dunor",
                district_doc(dunor, {{ibu, "Nombre de jours de rupture", june ? Cells{{"Abusa", 3}, {"Borlo", 2}} : all},
                                     {amox, "default", june ? Cells{{"Abusa", 3}} : all},
                                     {rdt, "default", june ? Cells{{"Borlo", 4}} : all},
                                     {deliv, "default", {{"Abusa", 10}, {"Borlo", 10}, {"Celo", 10}}}}));
        put_doc(month, "District_Ash_Vale",
                district_doc(ash, {{ibu, "Nombre de jours de rupture", {{"Kelba", 0}}}, {amox, "default", {{"Kelba", 2}}},
                                   {deliv, "default", {{"Kelba", 10}}}}));
    }
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(ibu, {{dunor, 6000}, {ash, 3000}}, "Quantité consommée"),
                        region_entry(ibu, {{dunor, 40}, {ash, 0}}, "Nombre de jours de rupture"),
                        region_entry(amox, {{dunor, 10}, {ash, 5}}), region_entry(rdt, {{dunor, 7}})},
                       3));
    struct Case {
        std::string lang, ranking, note;
    };
    // Columns that lack the same number of months in the same district share one entry of the
    // note: both Ibuprofen columns lack Celo, while Amoxicillin and the RDTs lack two each, though
    // not the same two. The ranking before it lacks one month only, because Borlo did send one
    // medicine in June.
    const Case cases[] = {
        {"en",
         "most in **Dunor** (2; 1 facility-month of forms without the line: Celo (Jun 2026)), fewest in Ash Vale (1).",
         "_Months missing from the totals of the table, counted as nothing: Ibuprofen 400 mg tablet [quantity used], "
         "Ibuprofen 400 mg tablet [days out of stock]: 1 facility-month of forms without the line: Dunor (1); "
         "Amoxicillin: days out of stock, RDT: days out of stock: 2 facility-months of forms without the line: Dunor "
         "(2)._"},
        {"fr",
         "le plus à **Dunor** (2 ; 1 mois de formation dont le formulaire est venu sans la ligne : Celo (juin 2026)), "
         "le moins à Ash Vale (1).",
         "_Mois manquants aux totaux du tableau, comptés comme nuls : Ibuprofene 400 mg comprimé [Quantité consommée], "
         "Ibuprofene 400 mg comprimé [Nombre de jours de rupture] : 1 mois de formation dont le formulaire est venu "
         "sans la ligne : Dunor (1) ; Amoxicilline Nombre de jours de rupture, TDR Nombre de jours de rupture : 2 mois "
         "de formation dont le formulaire est venu sans la ligne : Dunor (2)._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, c.lang);
        const auto heading = std::find_if(lines.begin(), lines.end(),
                                          [](const std::string& l) { return l.starts_with("## 18. "); });
        ASSERT_NE(heading, lines.end());
        EXPECT_NE((heading + 1)->find(c.ranking), std::string::npos) << *(heading + 1);
        const auto end = std::find_if(heading + 1, lines.end(), [](const std::string& l) { return l.starts_with("## "); });
        // The note must be there once. The same line may not be repeated under the table for the
        // count of medicines out of stock, which has its gap told beside the ranking.
        EXPECT_EQ(std::count(heading, end, c.note), 1) << ::testing::PrintToString(std::vector<std::string>(heading, end));
    }
}

TEST_F(RegionalReport, ATieThatIsNoRankingHasItsMonthsUnderTheTableAndARankedTieAfterItsFigure) {
    // Dunor's Borlo sent no figure in June. Where the sentence names a tie
    // that is no ranking (every district alike, all of them but one), the
    // month is named in one note under the section's table; where it ranks
    // a tie (two districts share the lead), beside the tie's one figure,
    // with the district it belongs to; never inside the list of names.
    const std::string ibu = "RMA2026_7.5_11.Ibuprofene 400 mg comprimé";
    const std::string amox = "RMA2026_7.5_2.Amoxicilline_Nombre de jours de rupture";
    const std::string deliv = "RMA2026_3.1_2.Nombre total d'accouchements effectues dans la formation sanitaire";
    const std::string dunor = "District Dunor", ash = "District Ash Vale", mire = "District Mirebank",
                      wendle = "District Upper Wendle";
    using Cells = std::vector<std::pair<std::string, double>>;
    // The stored name, the printed name and one facility of its own for each district. Dunor alone
    // has a second one, Borlo, which is the source of the single gap in all the cases.
    struct District {
        std::string stored, name, facility;
    };
    const District districts[] = {{"District_Dunor", dunor, "Abusa"},
                                  {"District_Ash_Vale", ash, "Kelba"},
                                  {"District_Mirebank", mire, "Tolo"},
                                  {"District_Upper_Wendle", wendle, "Wena"}};
    // Writes the same months once for all cases, since the gap is always Borlo's June. What
    // changes from case to case is the regional document, which decides who is tied with whom.
    const auto months = [&] {
        for (const std::string month : {"202604", "202605", "202606"})
            for (const District& d : districts) {
                Cells cells{{d.facility, 2}};
                if (d.name == dunor && month != "202606") cells.emplace_back("Borlo", 1);
                put_doc(month, d.stored,
                        district_doc(d.name, {{ibu, "Nombre de jours de rupture", cells},
                                              {amox, "default", cells},
                                              {deliv, "default", cells}}));
            }
    };
    months();
    // Gives the lines after the heading up to the end of the report, and an empty vector when the
    // section is not there, which the size check in the loop then catches.
    const auto section = [&](const std::string& lang, const std::string& heading) {
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, lang);
        const auto at = std::find_if(lines.begin(), lines.end(),
                                     [&](const std::string& l) { return l.starts_with(heading); });
        return at == lines.end() ? std::vector<std::string>{} : std::vector<std::string>(at + 1, lines.end());
    };
    struct Case {
        std::string what, lang, heading;
        // The first list is either the deliveries or the days without Ibuprofen, the second the
        // days without Amoxicillin. An empty second list stands for a case about deliveries.
        std::vector<std::pair<std::string, double>> first, second;  // by district
        std::string sentence, note;
    };
    const std::string note_en = "_Counted as nothing in the districts' figures above: Dunor — 1 facility-month not "
                                "received: Borlo (Jun 2026)._";
    const std::string note_fr = "_Comptés comme nuls dans les chiffres des districts ci-dessus : Dunor — 1 mois de "
                                "formation non reçu : Borlo (juin 2026)._";
    // A stock-out case counts the lists above zero. In the first one Upper Wendle has 0 days of
    // one medicine and 5 of the other, so 1 against the 2 of the rest. The cases move from ties
    // that rank nobody, where the month goes under the table, to those that name a lead, where it
    // follows the figure. The value -5 takes Upper Wendle out of the ranking and brings in the
    // word "ranked".
    const Case cases[] = {
        {"stock-outs: all but one share the most", "en", "## 18. ",
         {{dunor, 40}, {ash, 5}, {mire, 3}, {wendle, 0}}, {{dunor, 10}, {ash, 5}, {mire, 4}, {wendle, 5}},
         " Every district but Upper Wendle had **2** of them out of stock; Upper Wendle had 1.", note_en},
        {"stock-outs: all but one share the most", "fr", "## 18. ",
         {{dunor, 40}, {ash, 5}, {mire, 3}, {wendle, 0}}, {{dunor, 10}, {ash, 5}, {mire, 4}, {wendle, 5}},
         " Tous les districts sauf Upper Wendle en ont eu **2** en rupture ; Upper Wendle en a eu 1.", note_fr},
        {"stock-outs: two share the most", "en", "## 18. ",
         {{dunor, 40}, {ash, 5}, {mire, 0}, {wendle, 0}}, {{dunor, 10}, {ash, 5}, {mire, 4}, {wendle, 0}},
         " Tracer medicines out of stock by district: most in **Ash Vale** and **Dunor** (2; Dunor — 1 facility-month "
         "not received: Borlo (Jun 2026)), fewest in Upper Wendle (0).",
         ""},
        {"stock-outs: every district alike", "en", "## 18. ",
         {{dunor, 40}, {ash, 5}, {mire, 3}, {wendle, 1}}, {{dunor, 10}, {ash, 5}, {mire, 4}, {wendle, 5}},
         " Every district had **2** of them out of stock.", note_en},
        {"deliveries: all but one share the lead", "en", "## 4. ",
         {{dunor, 60}, {ash, 60}, {mire, 60}, {wendle, 10}}, {},
         " Every district but Upper Wendle recorded the same figure (60); Upper Wendle recorded the least (10).",
         note_en},
        {"deliveries: all but one share the lead", "fr", "## 4. ",
         {{dunor, 60}, {ash, 60}, {mire, 60}, {wendle, 10}}, {},
         " Tous les districts sauf Upper Wendle enregistrent le même chiffre (60) ; Upper Wendle enregistre le "
         "moins (10).",
         note_fr},
        {"deliveries: every district alike", "en", "## 4. ",
         {{dunor, 60}, {ash, 60}, {mire, 60}, {wendle, 60}}, {}, " Every district recorded the same figure (60).",
         note_en},
        {"deliveries: every district alike", "fr", "## 4. ",
         {{dunor, 60}, {ash, 60}, {mire, 60}, {wendle, 60}}, {},
         " Tous les districts enregistrent le même chiffre (60).", note_fr},
        {"deliveries: every district ranked alike", "en", "## 4. ",
         {{dunor, 60}, {ash, 60}, {mire, 60}, {wendle, -5}}, {},
         " Every district ranked recorded the same figure (60).", note_en},
        {"deliveries: every district ranked alike", "fr", "## 4. ",
         {{dunor, 60}, {ash, 60}, {mire, 60}, {wendle, -5}}, {},
         " Tous les districts classés enregistrent le même chiffre (60).", note_fr},
        {"deliveries: two districts alike", "en", "## 4. ", {{dunor, 60}, {ash, 60}}, {},
         " **Dunor** and **Ash Vale** recorded the same figure (60).", note_en},
        {"deliveries: all but one share the least", "en", "## 4. ",
         {{dunor, 10}, {ash, 10}, {mire, 10}, {wendle, 60}}, {},
         " **Upper Wendle** led the region (60); every other district recorded the same figure (10).", note_en},
        {"deliveries: two share the lead", "en", "## 4. ",
         {{dunor, 60}, {ash, 60}, {mire, 30}, {wendle, 10}}, {},
         " **Dunor** and **Ash Vale** shared the lead of the region (60; Dunor — 1 facility-month not received: Borlo "
         "(Jun 2026)), while Upper Wendle recorded the least (10).",
         ""},
        {"deliveries: two share the lead", "fr", "## 4. ",
         {{dunor, 60}, {ash, 60}, {mire, 30}, {wendle, 10}}, {},
         " **Dunor** et **Ash Vale** sont en tête de la région (60 ; Dunor — 1 mois de formation non reçu : Borlo "
         "(juin 2026)), tandis qu'Upper Wendle enregistre le moins (10).",
         ""},
        {"deliveries: no tie keeps the month beside the figure", "en", "## 4. ",
         {{dunor, 60}, {ash, 50}, {mire, 30}, {wendle, 10}}, {},
         " **Dunor** led the region (60; 1 facility-month not received: Borlo (Jun 2026)), while Upper Wendle "
         "recorded the least (10).",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + " " + c.lang);
        std::vector<Json> entries;
        if (c.second.empty())
            entries.push_back(region_entry(deliv, c.first));
        else {
            // Each district gets the same consumption of 1,000, which makes Ibuprofen a tracked
            // medicine everywhere and gives the table a second column without favouring anyone.
            std::vector<std::pair<std::string, double>> used;
            for (const auto& [d, v] : c.first) used.emplace_back(d, 1000);
            entries.push_back(region_entry(ibu, used, "Quantité consommée"));
            entries.push_back(region_entry(ibu, c.first, "Nombre de jours de rupture"));
            entries.push_back(region_entry(amox, c.second));
        }
        put_doc("2026Q2", "REGION", region_doc("2026Q2", entries, 3));
        const std::vector<std::string> body = section(c.lang, c.heading);
        ASSERT_GE(body.size(), 3u);
        EXPECT_NE(body[0].find(c.sentence), std::string::npos) << body[0];
        // The note is the first under the section's table.
        const auto table_end = std::find_if(std::find_if(body.begin(), body.end(),
                                                         [](const std::string& l) { return l.starts_with("|"); }),
                                            body.end(), [](const std::string& l) { return !l.starts_with("|"); });
        // The line right after the last table row. The months must be the first note there, so a
        // reader meets them before any other remark, and in the ranked cases no such note may
        // stand there at all.
        const std::string first_note = table_end == body.end() ? std::string() : *table_end;
        if (c.note.empty())
            EXPECT_FALSE(first_note.starts_with("_Counted as nothing")) << first_note;
        else {
            // The months stand under the table alone, not in the sentence.
            EXPECT_EQ(body[0].find(c.lang == "en" ? "not received" : "non reçu"), std::string::npos) << body[0];
            EXPECT_EQ(first_note, c.note);
        }
    }
}

TEST_F(RegionalReport, EveryCauseOfADistrictPastItsDeathsRecordedIsMarkedAsItsOwnReportMarksIt) {
    // Dunor's Abusa gives 8 deaths a cause (5 of acute respiratory
    // infections, 3 neonatal in the first 24 hours) and records 4: every
    // cause column Dunor's figures count is to validate, as Dunor's own
    // section 16 marks each cause Abusa counts; Ash Vale's, within its
    // deaths, stand.
    const std::string ira = "RMA2026_5.1_21.Deces_Affections aigues des voies respiratoires inferieures";
    const std::string neo = "RMA2026_5.8.3_20.Nombre de Décès Néonataux survenus au cours des 24 premières heures";
    const std::string recorded = "RMA2026_2.1_7.Nombre total de décès survenus dans la fosa";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    // Abusa's 5 + 3 = 8 deaths with a cause stand against 4 recorded. Neither cause alone shows
    // how far this goes, as the 3 neonatal deaths would fit into the 4; it is their sum that is
    // past the whole, so both causes are in doubt.
    put_doc("2026Q2", "District_Dunor",
            district_doc(dunor, {{ira, "default", {{"Abusa", 5}}}, {neo, "default", {{"Abusa", 3}}},
                                 {recorded, "default", {{"Abusa", 4}}}}));
    put_doc("2026Q2", "District_Ash_Vale",
            district_doc(ash, {{ira, "default", {{"Kelba", 2}}}, {recorded, "default", {{"Kelba", 10}}}}));
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(ira, {{dunor, 5}, {ash, 2}}), region_entry(neo, {{dunor, 3}}),
                        region_entry(recorded, {{dunor, 4}, {ash, 10}})},
                       3));
    const std::vector<std::string> lines = build("2026Q2", std::nullopt, "en");
    const std::vector<std::string> table = section_table(lines, "## 16. PRINCIPAL CAUSES OF DEATH / MORTALITY");
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table[0], "| DISTRICT | Deaths recorded (all causes) | Deaths: Acute lower respiratory infections | "
                        "Neonatal deaths in the first 24 hours |");
    // Ash Vale sent no neonatal line, hence the dash. Its 2 deaths with a cause lie within its 10,
    // so its row has no mark.
    EXPECT_EQ(table[2], "| Ash Vale | 10 | 2 | — |");
    // Abusa's deaths given a cause past those it recorded doubt the deaths
    // recorded too.
    EXPECT_EQ(table[3], "| Dunor | 4 (figure to validate) | 5 (figure to validate) | 3 (figure to validate) |");
    // Dunor's own section 16: the same causes, marked.
    halvern::report::Figures figs("District_Dunor", "2026Q2");
    const Json own = district_doc(dunor, {{ira, "default", {{"Abusa", 5}}}, {neo, "default", {{"Abusa", 3}}},
                                          {recorded, "default", {{"Abusa", 4}}}});
    const std::vector<std::string> section = halvern::report::causes_section(own, "Deces", "death", figs, "Q2 2026");
    std::string text;
    for (const std::string& line : section) text += line + "\n";
    // The shares are taken of the 8 deaths given a cause. 5 of 8 is 62.5% and prints as 62%, 3 of
    // 8 is 37.5% and prints as 38%, since a half goes to the even digit.
    for (const char* row : {"| Acute lower respiratory infections | 5 (figure to validate) | 62% (figure to validate) |",
                            "| Neonatal (first 24h) | 3 (figure to validate) | 38% (figure to validate) |"})
        EXPECT_NE(std::find(section.begin(), section.end(), row), section.end()) << row << "\n" << text;
}

TEST_F(RegionalReport, ADistrictsDeathsOfACauseItsOwnReportMarksAreMarkedInEverySection) {
    // Dunor's Abusa gives 7 deaths a cause (5 of TB, 2 of diabetes) and
    // records 3; Borlo's 4 deaths of acute respiratory infections stand
    // within its 10. Dunor's own report marks its TB and diabetes deaths
    // (sections 10, 12 and 16) and not the respiratory ones: so do the
    // regional cells, in sections 10 and 12 as in 16. Ash Vale, within its
    // deaths, stands bare.
    const std::string tb = "RMA2026_5.1_9.Deces_Tuberculose";
    const std::string diab = "RMA2026_5.10_3.Nombre de décès liés au diabète";
    const std::string ira = "RMA2026_5.1_21.Deces_Affections aigues des voies respiratoires inferieures";
    const std::string recorded = "RMA2026_2.1_7.Nombre total de décès survenus dans la fosa";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    // For the district as a whole nothing is wrong: 5 + 2 + 4 = 11 deaths with a cause of 13
    // recorded. The excess, 7 of 3, is at Abusa alone, so the marks must follow the facility and
    // reach just the causes that Abusa counts.
    put_doc("2026Q2", "District_Dunor",
            district_doc(dunor, {{tb, "default", {{"Abusa", 5}}}, {diab, "default", {{"Abusa", 2}}},
                                 {ira, "default", {{"Borlo", 4}}},
                                 {recorded, "default", {{"Abusa", 3}, {"Borlo", 10}}}}));
    put_doc("2026Q2", "District_Ash_Vale",
            district_doc(ash, {{tb, "default", {{"Kelba", 2}}}, {diab, "default", {{"Kelba", 1}}},
                               {ira, "default", {{"Kelba", 1}}}, {recorded, "default", {{"Kelba", 10}}}}));
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(tb, {{dunor, 5}, {ash, 2}}), region_entry(diab, {{dunor, 2}, {ash, 1}}),
                        region_entry(ira, {{dunor, 4}, {ash, 1}}), region_entry(recorded, {{dunor, 13}, {ash, 10}})},
                       3));
    const std::vector<std::string> lines = build("2026Q2", std::nullopt, "en");
    // Finds a district's row in the table of the section named. An empty string comes back when
    // there is none, which then differs from the expected row and shows in the message.
    const auto row_of = [&](const std::string& heading, const std::string& district) {
        for (const std::string& row : section_table(lines, heading))
            if (row.starts_with("| " + district + " |")) return row;
        return std::string();
    };
    EXPECT_EQ(row_of("## 10. TUBERCULOSIS", "Dunor"), "| Dunor | 5 (figure to validate) |");
    EXPECT_EQ(row_of("## 10. TUBERCULOSIS", "Ash Vale"), "| Ash Vale | 2 |");
    EXPECT_EQ(row_of("## 12. NON COMMUNICABLE DISEASES", "Dunor"), "| Dunor | 2 (figure to validate) |");
    EXPECT_EQ(row_of("## 12. NON COMMUNICABLE DISEASES", "Ash Vale"), "| Ash Vale | 1 |");
    const std::vector<std::string> causes = section_table(lines, "## 16. PRINCIPAL CAUSES OF DEATH / MORTALITY");
    ASSERT_FALSE(causes.empty());
    // Abusa's 7 deaths given a cause past the 3 it recorded doubt Dunor's
    // deaths recorded.
    EXPECT_EQ(row_of("## 16. PRINCIPAL CAUSES OF DEATH / MORTALITY", "Dunor"), "| Dunor | 13 (figure to validate) | 4 |")
        << causes[0];
    // Dunor's own section 16: the others marked, and the respiratory
    // deaths lead no ranking, as the tuberculosis deaths set aside (5)
    // could pass them.
    halvern::report::Figures figs("District_Dunor", "2026Q2");
    const Json own = district_doc(dunor, {{tb, "default", {{"Abusa", 5}}}, {diab, "default", {{"Abusa", 2}}},
                                          {ira, "default", {{"Borlo", 4}}},
                                          {recorded, "default", {{"Abusa", 3}, {"Borlo", 10}}}});
    const std::vector<std::string> section = halvern::report::causes_section(own, "Deces", "death", figs, "Q2 2026");
    ASSERT_FALSE(section.empty());
    // With the tuberculosis deaths set aside, the respiratory 4 would be first by default. As the
    // 5 set aside might be right, naming a leading cause would claim more than the figures allow,
    // so the section opens by saying that none can be ranked.
    EXPECT_TRUE(section[0].starts_with("No cause of death can be ranked. Not ranked, as figures to validate: "))
        << section[0];
}

TEST_F(RegionalReport, ADeathsColumnMarkedForTheDeathsGivenACauseNamesThePairUnderItsTable) {
    // Dunor's Abusa gives 7 deaths a cause (5 of TB, 2 of diabetes) and
    // records 3: Dunor's TB and diabetes deaths are marked in sections 10
    // and 12, and each of those tables names the pair and its facility, as
    // section 16 does. Ash Vale, within its deaths, is named nowhere.
    const std::string tb = "RMA2026_5.1_9.Deces_Tuberculose";
    const std::string diab = "RMA2026_5.10_3.Nombre de décès liés au diabète";
    const std::string recorded = "RMA2026_2.1_7.Nombre total de décès survenus dans la fosa";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    // Neither section 10 nor section 12 shows both sides of the pair: each has one cause, 5 or 2,
    // and the 7 of 3 includes the other. A reader of either table could not see the reason for the
    // mark without the note.
    put_doc("2026Q2", "District_Dunor",
            district_doc(dunor, {{tb, "default", {{"Abusa", 5}}}, {diab, "default", {{"Abusa", 2}}},
                                 {recorded, "default", {{"Abusa", 3}}}}));
    put_doc("2026Q2", "District_Ash_Vale",
            district_doc(ash, {{tb, "default", {{"Kelba", 2}}}, {diab, "default", {{"Kelba", 1}}},
                               {recorded, "default", {{"Kelba", 10}}}}));
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(tb, {{dunor, 5}, {ash, 2}}), region_entry(diab, {{dunor, 2}, {ash, 1}}),
                        region_entry(recorded, {{dunor, 3}, {ash, 10}})},
                       3));
    const struct {
        const char* lang;
        std::vector<std::string> headings;
        std::string note;
    } cases[] = {
        {"en",
         {"## 10. TUBERCULOSIS", "## 12. NON COMMUNICABLE DISEASES"},
         "_Figure to validate: more deaths attributed to a cause than deaths recorded, which the districts' figures "
         "count: District Dunor, Abusa (7 of 3). Check the recording with the facilities before publication._"},
        {"fr",
         {"## 10. TUBERCULOSE", "## 12. MALADIES NON TRANSMISSIBLES"},
         "_Chiffre \u00E0 valider : plus de d\u00E9c\u00E8s attribu\u00E9s \u00E0 une cause que de d\u00E9c\u00E8s "
         "enregistr\u00E9s, que les chiffres des districts comptent : District Dunor, Abusa (7 sur 3). V\u00E9rifier "
         "l'enregistrement aupr\u00E8s des formations sanitaires avant publication._"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, c.lang);
        for (const std::string& heading : c.headings) {
            SCOPED_TRACE(heading);
            const std::vector<std::string> notes = section_notes(lines, heading);
            // Looks for the note among those of the section and allows others beside it. The first
            // one found is printed on failure, which usually shows how the wording differs.
            EXPECT_NE(std::find(notes.begin(), notes.end(), c.note), notes.end())
                << (notes.empty() ? std::string("no note") : notes.front());
        }
    }
}

TEST_F(RegionalReport, TheStockOutCountTakesItsDoubtFromTheTracerMedicinesCellsAlone) {
    // A count below zero on a line that is no tracer medicine's (syringes)
    // leaves the count of tracer medicines out of stock as it stands, and
    // Ash Vale ranked; one on Amoxicillin's stock-out days at Ash Vale
    // leaves Ash Vale unranked, but the region's count stands: Dunor
    // records Amoxicillin out of stock.
    const std::string ibu = "RMA2026_7.5_11.Ibuprofene 400 mg comprimé";
    const std::string amox = "RMA2026_7.5_2.Amoxicilline_Nombre de jours de rupture";
    const std::string syringes = "RMA2026_7.5_20.Seringues autobloquantes 0,5 ml";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    struct Case {
        std::string what;
        // The two values that change, both Ash Vale's. One of them is below zero in each case: the
        // syringes, which are no tracer medicine, or the Amoxicillin days, which are.
        double syringes_ash, amox_ash;
        std::string paragraph;
    };
    // In the first case the counts are 2 for Dunor and 1 for Ash Vale, as if the syringes were not
    // there. In the second Ash Vale cannot be ranked, and with Dunor alone left there is no most
    // and no fewest, so the sentence on the districts is dropped. The region's 2 stands: Dunor's
    // 10 days are enough to count Amoxicillin.
    const Case cases[] = {
        {"a syringe count below zero", -50, 5,
         "The districts tracked **2** national tracer medicines in Q2/2026 (2/21 districts); **2** experienced at "
         "least one stockout. Tracer medicines out of stock by district: most in **Dunor** (2), fewest in Ash Vale "
         "(1)."},
        {"Amoxicillin's stock-out days below zero", 50, -5,
         "The districts tracked **2** national tracer medicines in Q2/2026 (2/21 districts); **2** experienced at "
         "least one stockout."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_doc("2026Q2", "REGION",
                region_doc("2026Q2",
                           {region_entry(ibu, {{dunor, 6000}, {ash, 3000}}, "Quantité consommée"),
                            region_entry(ibu, {{dunor, 40}, {ash, 0}}, "Nombre de jours de rupture"),
                            region_entry(amox, {{dunor, 10}, {ash, c.amox_ash}}),
                            region_entry(syringes, {{dunor, 900}, {ash, c.syringes_ash}}, "Quantité consommée")},
                           3));
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, "en");
        const auto heading = std::find(lines.begin(), lines.end(), "## 18. ESSENTIAL DRUGS & SUPPLIES");
        ASSERT_NE(heading, lines.end());
        EXPECT_EQ(*(heading + 1), c.paragraph);
    }
}

TEST_F(RegionalReport, TheStockOutCountEveryDistrictRankedSharesSaysRankedBesideOneNotRanked) {
    // Mirebank's Amoxicillin stock-out days below zero leave it unranked;
    // Dunor and Ash Vale both had the two tracer medicines out of stock:
    // every district ranked had them, not every district.
    const std::string ibu = "RMA2026_7.5_11.Ibuprofene 400 mg comprimé";
    const std::string amox = "RMA2026_7.5_2.Amoxicilline_Nombre de jours de rupture";
    const std::string dunor = "District Dunor", ash = "District Ash Vale", mire = "District Mirebank";
    struct Case {
        std::string lang, sentence;
    };
    const Case cases[] = {
        {"en", " Every district ranked had **2** of them out of stock."},
        {"fr", " Chaque district classé en a eu **2** en rupture."},
    };
    // Mirebank's 0 days of Ibuprofen are a sound figure, but its -5 of Amoxicillin leaves open
    // whether it had none or one medicine out. Dunor and Ash Vale had both, so the wording speaks
    // of the districts ranked.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(ibu, {{dunor, 6000}, {ash, 3000}, {mire, 3000}}, "Quantité consommée"),
                        region_entry(ibu, {{dunor, 40}, {ash, 30}, {mire, 0}}, "Nombre de jours de rupture"),
                        region_entry(amox, {{dunor, 10}, {ash, 5}, {mire, -5}})},
                       3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, c.lang);
        const auto heading = std::find_if(lines.begin(), lines.end(),
                                          [](const std::string& l) { return l.starts_with("## 18. "); });
        ASSERT_NE(heading, lines.end());
        EXPECT_NE((heading + 1)->find(c.sentence), std::string::npos) << *(heading + 1);
        // The district left out has to be named in the same paragraph, or "every district ranked"
        // would not tell who is not among them.
        EXPECT_NE((heading + 1)->find("Mirebank"), std::string::npos) << *(heading + 1);
    }
}

TEST_F(RegionalReport, ALineColumnOfAWholeAFacilityLeftBlankInAMonthIsMarked) {
    // Dunor's Borlo left its persons tested for HIV blank in May, or sent
    // them as 0, while it recorded 2 new positives: Dunor's own report marks
    // its tests and positives, so does its row of the regional table, though
    // the quarter's sums (Borlo 3 positives of 60 tested) hide the month.
    const std::string tested = "CNLS_5.2.1_1.Nombre de personnes testees dans le mois";
    const std::string newpos = "CNLS_5.2.1_3.Nombre de personnes nouvellement testées positives";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, double>> may_tested;
        const char* named;
    };
    const Case cases[] = {
        {"left blank", {{"Abusa", 40}}, "District Dunor, Borlo (3 of 60; May 2026: 2 of no figure sent)"},
        {"sent as 0", {{"Abusa", 40}, {"Borlo", 0}}, "District Dunor, Borlo (3 of 60; May 2026: 2 of 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only May changes between the cases. Over the quarter Borlo has 1 + 2 + 0 = 3 positives
        // of 60 tested, which looks sound, while in May it has 2 positives and no test behind
        // them. The months must therefore be compared one by one.
        const std::vector<std::vector<std::pair<std::string, double>>> tested_months = {
            {{"Abusa", 40}, {"Borlo", 30}}, c.may_tested, {{"Abusa", 40}, {"Borlo", 30}}};
        const std::vector<std::vector<std::pair<std::string, double>>> newpos_months = {
            {{"Abusa", 1}, {"Borlo", 1}}, {{"Abusa", 1}, {"Borlo", 2}}, {{"Abusa", 0}, {"Borlo", 0}}};
        for (std::size_t m = 0; m < 3; ++m) {
            Json month =
                district_doc(dunor, {{tested, "default", tested_months[m]}, {newpos, "default", newpos_months[m]}});
            // The document is made with the quarter as its period, so the month is written over it
            // to agree with the name it is stored under.
            month["period"] = "20260" + std::to_string(m + 4);
            put_doc("20260" + std::to_string(m + 4), "District_Dunor", month);
            Json other = district_doc(ash, {{tested, "default", {{"Kelba", 50}}}, {newpos, "default", {{"Kelba", 1}}}});
            other["period"] = "20260" + std::to_string(m + 4);
            put_doc("20260" + std::to_string(m + 4), "District_Ash_Vale", other);
        }
        put_doc("2026Q2", "District_Dunor",
                district_doc(dunor, {{tested, "default", {{"Abusa", 120}, {"Borlo", 60}}},
                                     {newpos, "default", {{"Abusa", 2}, {"Borlo", 3}}}}));
        put_doc("2026Q2", "District_Ash_Vale",
                district_doc(ash, {{tested, "default", {{"Kelba", 150}}}, {newpos, "default", {{"Kelba", 3}}}}));
        put_doc("2026Q2", "REGION",
                region_doc("2026Q2",
                           {region_entry(tested, {{dunor, 180}, {ash, 150}}),
                            region_entry(newpos, {{dunor, 5}, {ash, 3}})},
                           3));
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, "en");
        const std::vector<std::string> table = section_table(lines, "## 9. HIV/AIDS");
        ASSERT_GE(table.size(), 4u);
        EXPECT_EQ(table[2], "| Ash Vale | 150 | 3 |");
        // Both sides of the pair are marked, the tests and the positives, since a part without its
        // whole does not tell which of the two was wrongly entered.
        EXPECT_EQ(table[3], "| Dunor | 180 (figure to validate) | 5 (figure to validate) |");
        std::string joined;
        for (const std::string& line : lines) joined += line + "\n";
        // The note gives the quarter's figures first and then the month at fault. A blank is told
        // as "no figure sent" and a zero as 0, so the facility can find the right cell on its
        // form.
        EXPECT_NE(joined.find(c.named), std::string::npos) << joined;
        // The tests lead the table whatever Borlo's May held: its head stands.
        EXPECT_EQ(table[0], "| DISTRICT | Persons tested for HIV | Persons newly tested positive |");
    }
}

TEST_F(RegionalReport, ACountItsDistrictMarksAsMostlyMissingIsMarkedInWhicheverColumnRepeatsIt) {
    // Dunor's two facilities put new positives on treatment in April only,
    // and sent their tests every month: most of the facility-months of the
    // treatment count are missing (2 of 6), which Dunor's own report marks,
    // so its cell of that column is marked too, though the column does not
    // lead. Its neonatal deaths, sent in April only as well, are no count
    // its report judges on its months: their cell stays bare.
    const std::string tested = "CNLS_5.2.1_1.Nombre de personnes testees dans le mois";
    const std::string treated =
        "CNLS_5.2.1_4.Nombre de personnes mise sous traitement parmi les personnes nouvellement testées positives";
    const std::string neonatal = "RMA2026_5.8.3_21.Nombre de décès néonatals entre le 1er et le 6e jour";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    using Cells = std::vector<std::pair<std::string, double>>;
    for (int m = 4; m <= 6; ++m) {
        const std::string month = "20260" + std::to_string(m);
        std::vector<std::tuple<std::string, std::string, Cells>> own{{tested, "default", {{"Abusa", 40}, {"Borlo", 30}}}};
        // After April neither of these two lines is sent, while the tests go on, so the facilities
        // are plainly still reporting. For the treatment count that leaves 2 of 6 facility-months.
        if (m == 4) {
            own.emplace_back(treated, "default", Cells{{"Abusa", 2}, {"Borlo", 1}});
            own.emplace_back(neonatal, "default", Cells{{"Abusa", 1}, {"Borlo", 1}});
        }
        Json doc = district_doc(dunor, own);
        doc["period"] = month;
        put_doc(month, "District_Dunor", doc);
        Json other = district_doc(ash, {{tested, "default", {{"Kelba", 50}}},
                                        {treated, "default", {{"Kelba", 2}}},
                                        {neonatal, "default", {{"Kelba", 1}}}});
        other["period"] = month;
        put_doc(month, "District_Ash_Vale", other);
    }
    put_doc("2026Q2", "District_Dunor",
            district_doc(dunor, {{tested, "default", {{"Abusa", 120}, {"Borlo", 90}}},
                                 {treated, "default", {{"Abusa", 2}, {"Borlo", 1}}},
                                 {neonatal, "default", {{"Abusa", 1}, {"Borlo", 1}}}}));
    put_doc("2026Q2", "District_Ash_Vale",
            district_doc(ash, {{tested, "default", {{"Kelba", 150}}},
                               {treated, "default", {{"Kelba", 6}}},
                               {neonatal, "default", {{"Kelba", 3}}}}));
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(tested, {{dunor, 210}, {ash, 150}}), region_entry(treated, {{dunor, 3}, {ash, 6}}),
                        region_entry(neonatal, {{dunor, 2}, {ash, 3}})},
                       3));
    struct Case {
        std::string lang, hiv, table, region, note, deaths;
    };
    // Dunor's 3 and the region's 3 + 6 = 9 are marked, and Ash Vale's 6, sent monthly, is not. The
    // tests beside them, 210 and 360, stand bare: the mark belongs to the column and not to the
    // district.
    const Case cases[] = {
        {"en", "## 9. HIV/AIDS", "| Dunor | 210 | 3 (figure to validate) |",
         "| **REGION TOTAL** | **360** | **9** (figure to validate) |",
         "_Figure to validate: counts most of whose facility-months are missing, as each district's own report marks "
         "them: Dunor (Newly positive persons started on treatment).",
         "| Dunor | 2 |"},
        {"fr", "## 9. VIH/SIDA", "| Dunor | 210 | 3 (chiffre à valider) |",
         "| **TOTAL RÉGION** | **360** | **9** (chiffre à valider) |",
         "_Chiffre à valider : effectifs dont la plupart des mois de formation manquent, comme le rapport de chaque "
         "district les marque : Dunor (Nombre de personnes mise sous traitement parmi les personnes nouvellement "
         "testées positives).",
         "| Dunor | 2 |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, c.lang);
        const std::vector<std::string> table = section_table(lines, c.hiv);
        ASSERT_GE(table.size(), 5u);
        EXPECT_EQ(table[2], "| Ash Vale | 150 | 6 |");
        EXPECT_EQ(table[3], c.table);
        EXPECT_EQ(table[4], c.region);
        const auto heading = std::find(lines.begin(), lines.end(), c.hiv);
        ASSERT_NE(heading, lines.end());
        const auto end = std::find_if(heading + 1, lines.end(), [](const std::string& l) { return l.starts_with("## "); });
        EXPECT_TRUE(std::any_of(heading, end, [&](const std::string& l) { return l.starts_with(c.note); }));
        // The neonatal deaths stand bare: no count judged on its months.
        const auto deaths = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("## 16. "); });
        ASSERT_NE(deaths, lines.end());
        // The heading is taken from the line just found, because only its number was searched for
        // and the table is looked up by the whole heading, which differs by language.
        const std::vector<std::string> death_table = section_table(lines, *deaths);
        ASSERT_GE(death_table.size(), 4u);
        EXPECT_EQ(death_table[3], c.deaths);
    }
}

TEST_F(RegionalReport, AColumnOfAWholeSentAsNoneBesideItsPartNamesThePartThoughItsColumnIsNotShown) {
    // Dunor's Borlo put no TB patient on treatment (0) in January beside
    // the TB patient it tested for HIV, a line of section 9's table: its
    // row of section 10 is to validate, and section 10's note says why.
    const std::string treated = "RMA2026_5.6_1.Nombre de patients TB mis sous traitement";
    const std::string hiv_tested = "RMA2026_5.6_7.Nombre de patients TB ayant effectué le test du VIH";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    for (const bool none : {true, false}) {
        SCOPED_TRACE(none ? "sent as 0" : "sent");
        // Sent as 0 or as 2 beside one patient tested for HIV. A zero is a value, so the pair can
        // be compared: 1 of 0 is past its whole, 1 of 2 is not.
        const double borlo = none ? 0 : 2;
        Json own = district_doc(dunor, {{treated, "default", {{"Abusa", 4}, {"Borlo", borlo}}},
                                        {hiv_tested, "default", {{"Abusa", 4}, {"Borlo", 1}}}});
        own["period"] = "202601";
        own["months_included"] = 1;
        put_doc("202601", "District_Dunor", own);
        Json other = district_doc(ash, {{treated, "default", {{"Kelba", 5}}}, {hiv_tested, "default", {{"Kelba", 5}}}});
        other["period"] = "202601";
        other["months_included"] = 1;
        put_doc("202601", "District_Ash_Vale", other);
        put_doc("202601", "REGION",
                region_doc("202601",
                           {region_entry(treated, {{dunor, 4 + borlo}, {ash, 5}}),
                            region_entry(hiv_tested, {{dunor, 5}, {ash, 5}})},
                           1));
        const std::vector<std::string> lines = build("202601", std::nullopt, "en");
        const std::vector<std::string> table = section_table(lines, "## 10. TUBERCULOSIS");
        ASSERT_GE(table.size(), 4u);
        // The HIV tests of the TB patients have no column here, so the mark on Dunor's cell would
        // have no visible reason in this table. That is why the note must name the line all the
        // same.
        EXPECT_EQ(table[0].find("tested for HIV"), std::string::npos) << table[0];
        EXPECT_EQ(table[2], "| Ash Vale | 5 |");
        EXPECT_EQ(table[3], none ? "| Dunor | 4 (figure to validate) |" : "| Dunor | 6 |");
        std::string section;
        // Joins the lines from the heading to the line before the next one. The loop always looks
        // one line ahead, so it stops at the end of the report too when no heading follows.
        for (auto at = std::find(lines.begin(), lines.end(), "## 10. TUBERCULOSIS");
             at != lines.end() && !(at + 1 == lines.end() || (at + 1)->starts_with("## ")); ++at)
            section += *(at + 1) + "\n";
        const std::string why = "more TB patients tested for HIV than TB patients on treatment, which the districts' "
                                "figures count: District Dunor, Borlo (1 of 0)";
        EXPECT_EQ(section.find(why) != std::string::npos, none) << section;
    }
}

TEST_F(RegionalReport, AFacilityPastItsHivPositivesOnArvMarksItsDistrictsCellsThoughItsSumsHideIt) {
    // Dunor's Borlo put 6 of its 2 HIV-positive TB patients on ARV; Abusa
    // 14 of 20: Dunor's 20 of 22 hide it, as its own report names Borlo.
    // Dunor's cells of the pair are marked, Ash Vale's stand (the TB/HIV
    // lines stand in the HIV section of the regional report).
    const std::string hivpos = "RMA2026_5.6_8.Nombre de patients TB positifs au test du VIH";
    const std::string arv = "RMA2026_5.6_9.Nombre de patients TB VIH+ (nouveau et connu positif) sous ARV";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    for (const bool past : {true, false}) {
        SCOPED_TRACE(past ? "past its whole" : "within");
        // With 6, Borlo is past its 2 positives and Dunor has 14 + 6 = 20 on ARV of 22. With 1,
        // Borlo is within and Dunor has 15 of 22. Both district sums look sound, so a check on the
        // regional rows alone would never mark the first.
        const double borlo = past ? 6 : 1;
        Json own = district_doc(dunor, {{hivpos, "default", {{"Abusa", 20}, {"Borlo", 2}}},
                                        {arv, "default", {{"Abusa", 14}, {"Borlo", borlo}}}});
        own["period"] = "202601";
        own["months_included"] = 1;
        put_doc("202601", "District_Dunor", own);
        Json other = district_doc(ash, {{hivpos, "default", {{"Kelba", 5}}}, {arv, "default", {{"Kelba", 4}}}});
        other["period"] = "202601";
        other["months_included"] = 1;
        put_doc("202601", "District_Ash_Vale", other);
        put_doc("202601", "REGION",
                region_doc("202601",
                           {region_entry(hivpos, {{dunor, 22}, {ash, 5}}), region_entry(arv, {{dunor, 14 + borlo}, {ash, 4}})},
                           1));
        const std::vector<std::string> lines = build("202601", std::nullopt, "en");
        std::string section;
        for (auto at = std::find(lines.begin(), lines.end(), "## 9. HIV/AIDS");
             at != lines.end() && !(at + 1 == lines.end() || (at + 1)->starts_with("## ")); ++at)
            section += *(at + 1) + "\n";
        const std::vector<std::string> table = section_table(lines, "## 9. HIV/AIDS");
        ASSERT_GE(table.size(), 4u) << section;
        const std::string mark = past ? " (figure to validate)" : "";
        EXPECT_EQ(table[2], "| Ash Vale | 5 | 4 |") << ::testing::PrintToString(table);
        // The value is cast to a whole number because std::to_string of a double writes six
        // decimals, and "20.000000" would match no cell. The mark is an empty string in the sound
        // case, so one expression gives both rows.
        EXPECT_EQ(table[3], "| Dunor | 22" + mark + " | " + std::to_string(static_cast<int>(14 + borlo)) + mark + " |")
            << ::testing::PrintToString(table);
        const std::string why = "more HIV-positive TB patients on ARV than HIV-positive TB patients, which the "
                                "districts' figures count: District Dunor, Borlo (6 of 2)";
        EXPECT_EQ(section.find(why) != std::string::npos, past) << section;
    }
}

TEST_F(RegionalReport, AFacilityPastItsHivPositivesOnCotrimoxazoleMarksItsDistrictsCellsThoughItsSumsHideIt) {
    // Dunor's Borlo put 6 of its 2 HIV-positive TB patients on
    // cotrimoxazole; Abusa 14 of 20: Dunor's 20 of 22 hide it, as its own
    // report names Borlo. Dunor's cells of the pair are marked, Ash Vale's
    // stand.
    const std::string hivpos = "RMA2026_5.6_8.Nombre de patients TB positifs au test du VIH";
    const std::string cpt = "RMA2026_5.6_10.Nombre de patients TB VIH+ (nouveau et connu positif) sous cotrimoxazole";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    for (const bool past : {true, false}) {
        SCOPED_TRACE(past ? "past its whole" : "within");
        // As with ARV above, 6 is past Borlo's 2 positives and 1 is within them, while Dunor's
        // sums, 20 or 15 of 22, are in order either way. This pair needs a check of its own, since
        // it is another line against the same whole.
        const double borlo = past ? 6 : 1;
        Json own = district_doc(dunor, {{hivpos, "default", {{"Abusa", 20}, {"Borlo", 2}}},
                                        {cpt, "default", {{"Abusa", 14}, {"Borlo", borlo}}}});
        own["period"] = "202601";
        own["months_included"] = 1;
        put_doc("202601", "District_Dunor", own);
        Json other = district_doc(ash, {{hivpos, "default", {{"Kelba", 5}}}, {cpt, "default", {{"Kelba", 4}}}});
        other["period"] = "202601";
        other["months_included"] = 1;
        put_doc("202601", "District_Ash_Vale", other);
        put_doc("202601", "REGION",
                region_doc("202601",
                           {region_entry(hivpos, {{dunor, 22}, {ash, 5}}),
                            region_entry(cpt, {{dunor, 14 + borlo}, {ash, 4}})},
                           1));
        const std::vector<std::string> lines = build("202601", std::nullopt, "en");
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        // The rows of the two districts are gathered from the whole report and not from a named
        // section, so the test holds wherever the table of the pair is placed.
        std::vector<std::string> rows;
        for (const std::string& line : lines)
            if (line.starts_with("| Dunor | ") || line.starts_with("| Ash Vale | ")) rows.push_back(line);
        const std::string mark = past ? " (figure to validate)" : "";
        const std::string dunor_row =
            "| Dunor | 22" + mark + " | " + std::to_string(static_cast<int>(14 + borlo)) + mark + " |";
        EXPECT_NE(std::find(rows.begin(), rows.end(), dunor_row), rows.end()) << ::testing::PrintToString(rows);
        EXPECT_NE(std::find(rows.begin(), rows.end(), "| Ash Vale | 5 | 4 |"), rows.end())
            << ::testing::PrintToString(rows);
        const std::string why = "more HIV-positive TB patients on cotrimoxazole than HIV-positive TB patients, which "
                                "the districts' figures count: District Dunor, Borlo (6 of 2)";
        EXPECT_EQ(text.find(why) != std::string::npos, past) << text;
    }
}

TEST_F(RegionalReport, AColumnAFacilityLeftBlankLeavesTheOrderItCouldChangeToValidate) {
    // Borlo left its persons tested for HIV blank in May: counted as they
    // may have been meant, Dunor's tests could pass the persons started on
    // ART that come first, so the table's order is to validate. Dunor's
    // newly positive, marked for that blank whole, could pass the tests.
    const std::string tested = "CNLS_5.2.1_1.Nombre de personnes testees dans le mois";
    const std::string newpos = "CNLS_5.2.1_3.Nombre de personnes nouvellement testées positives";
    const std::string onart = "CNLS_5.2.1_5.Nombre total de personnes mis sous TARV";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    for (const bool blank : {true, false}) {
        SCOPED_TRACE(blank ? "left blank in May" : "sent every month");
        for (std::size_t m = 0; m < 3; ++m) {
            std::vector<std::pair<std::string, double>> tests{{"Abusa", 40}};
            // In the blank case Borlo has no value in May, and values_blank does not list the cell
            // either. What gives it away is the new positive that Borlo recorded in the same
            // month.
            if (!blank || m != 1) tests.emplace_back("Borlo", 30);
            Json month = district_doc(dunor, {{tested, "default", tests},
                                              {newpos, "default", {{"Abusa", 1}, {"Borlo", 1}}},
                                              {onart, "default", {{"Abusa", 200}}}});
            month["period"] = "20260" + std::to_string(m + 4);
            put_doc("20260" + std::to_string(m + 4), "District_Dunor", month);
        }
        // The quarter's figure follows the months, 60 or 90. The order of the columns is the same
        // in both rounds: 700 on ART, 330 or 360 tested, 9 newly positive. So the rounds differ in
        // the note and not in the table's shape.
        const double borlo = blank ? 60 : 90;
        put_doc("2026Q2", "District_Dunor",
                district_doc(dunor, {{tested, "default", {{"Abusa", 120}, {"Borlo", borlo}}},
                                     {newpos, "default", {{"Abusa", 3}, {"Borlo", 3}}},
                                     {onart, "default", {{"Abusa", 600}}}}));
        put_doc("2026Q2", "District_Ash_Vale",
                district_doc(ash, {{tested, "default", {{"Kelba", 150}}}, {newpos, "default", {{"Kelba", 3}}},
                                   {onart, "default", {{"Kelba", 100}}}}));
        put_doc("2026Q2", "REGION",
                region_doc("2026Q2",
                           {region_entry(tested, {{dunor, 120 + borlo}, {ash, 150}}),
                            region_entry(newpos, {{dunor, 6}, {ash, 3}}), region_entry(onart, {{dunor, 600}, {ash, 100}})},
                           3));
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, "en");
        const auto heading = std::find(lines.begin(), lines.end(), "## 9. HIV/AIDS");
        ASSERT_NE(heading, lines.end());
        const auto head = std::find_if(heading, lines.end(), [](const std::string& l) { return l.starts_with("| DISTRICT"); });
        ASSERT_NE(head, lines.end());
        EXPECT_TRUE(head->starts_with("| DISTRICT |")) << *head;
        const auto end = std::find_if(heading + 1, lines.end(), [](const std::string& l) { return l.starts_with("## "); });
        const std::string note = "_The columns shown and their order were chosen over totals that hold figures to "
                                 "validate, which could change them: Persons tested for HIV (Dunor); Persons "
                                 "newly tested positive (Dunor)._";
        // Expected once with the blank and not at all without it. Both columns named in the note
        // hold a doubtful cell of Dunor's, and neither is the leading one.
        EXPECT_EQ(std::count(head, end, note), blank ? 1 : 0) << ::testing::PrintToString(std::vector(head, end));
        // The persons started on ART lead on cells of their own, all sound:
        // the paragraph's figure, its ranking and its districts stand bare.
        EXPECT_NE((heading + 1)->find("totalled **700** region-wide"), std::string::npos) << *(heading + 1);
        EXPECT_EQ((heading + 1)->find("figure to validate"), std::string::npos) << *(heading + 1);
        EXPECT_EQ((heading + 1)->find("Not ranked"), std::string::npos) << *(heading + 1);
    }
}

TEST_F(RegionalReport, TheStillbirthAndNeonatalDeathColumnsNameTheFacilityMonthsTheirDistrictsCountsLack) {
    // Dunor's Borlo sent its deliveries in June without the early neonatal
    // deaths' line, and no form at all in May: Dunor's count of the quarter
    // lacks two facility-months, which the note under section 16's table
    // counts, as Dunor's own section 16 names them. Ash Vale's Kelba sent
    // every month and is not named.
    const std::string deliv = "RMA2026_3.1_2.Nombre total d'accouchements effectues dans la formation sanitaire";
    const std::string neod = "RMA2026_3.1_5.Décès Néonataux survenus au cours des 24 premières heures";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    using Cells = std::vector<std::pair<std::string, double>>;
    using Line = std::tuple<std::string, std::string, Cells>;
    put_doc("202604", "District_Dunor",
            district_doc(dunor, {Line{deliv, "default", {{"Abusa", 40}, {"Borlo", 30}}},
                                 Line{neod, "default", {{"Abusa", 1}, {"Borlo", 1}}}}));
    // Borlo is absent from both lines in May, a form not received. In June it has its 30
    // deliveries and no neonatal line. The two gaps differ in kind, but the note counts both
    // against Borlo's deaths, hence 2.
    put_doc("202605", "District_Dunor",
            district_doc(dunor, {Line{deliv, "default", {{"Abusa", 40}}}, Line{neod, "default", {{"Abusa", 1}}}}));
    put_doc("202606", "District_Dunor",
            district_doc(dunor, {Line{deliv, "default", {{"Abusa", 40}, {"Borlo", 30}}},
                                 Line{neod, "default", {{"Abusa", 1}}}}));
    for (const char* month : {"202604", "202605", "202606"})
        put_doc(month, "District_Ash_Vale",
                district_doc(ash, {Line{deliv, "default", {{"Kelba", 20}}}, Line{neod, "default", {{"Kelba", 1}}}}));
    put_doc("2026Q2", "District_Dunor",
            district_doc(dunor, {Line{deliv, "default", {{"Abusa", 120}, {"Borlo", 60}}},
                                 Line{neod, "default", {{"Abusa", 3}, {"Borlo", 1}}}}));
    put_doc("2026Q2", "District_Ash_Vale",
            district_doc(ash, {Line{deliv, "default", {{"Kelba", 60}}}, Line{neod, "default", {{"Kelba", 3}}}}));
    // The region's 4 + 3 = 7 early deaths look complete from here. Borlo's single death of April
    // stands for a quarter of which two months are unknown, which a reader should know before
    // comparing the districts.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2", {region_entry(deliv, {{dunor, 180}, {ash, 60}}), region_entry(neod, {{dunor, 4}, {ash, 3}})},
                       3));
    struct Case {
        std::string lang, note;
    };
    const Case cases[] = {
        {"en",
         "_Facility-months missing from the districts' counts, counted as none: early neonatal deaths (first 24h) in "
         "Dunor (2)._"},
        {"fr",
         "_Mois de formation absents des comptes des districts, comptés pour aucun : décès néonatals précoces (24 "
         "premières heures) à Dunor (2)._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> lines = build("2026Q2", std::nullopt, c.lang);
        const auto heading = std::find_if(lines.begin(), lines.end(),
                                          [](const std::string& l) { return l.starts_with("## 16. "); });
        ASSERT_NE(heading, lines.end());
        const auto next = std::find_if(heading + 1, lines.end(), [](const std::string& l) { return l.starts_with("## "); });
        // The note has to stand inside section 16. Ash Vale, with three months of three, is not in
        // it, and the deliveries, which lack Borlo's May as well, are no column of this section.
        EXPECT_NE(std::find(heading, next, c.note), next) << ::testing::PrintToString(std::vector<std::string>(heading, next));
    }
}

TEST_F(RegionalReport, TheAllCauseConsultationsOfADistrictWhoseFacilityLeftABandBlankAreToValidate) {
    // Dunor's Borlo left its under-5 all-cause consultations blank in
    // January beside 13 under-5 malaria consultations, its 5-and-over band
    // sent: Dunor's own section 8 and 14 mark the share over them, so does
    // its cell of section 14, named in the section's note. Ash Vale, whose
    // bands are all sent, stands bare; so does Dunor when Borlo's band is
    // sent.
    const std::string all = "RMA2026_2.1_1.Nombre total de consultations";
    const std::string malaria = "RMA2026_5.1_1.Cons_Paludisme";
    const std::string new_cases = "RMA2026_2.1_3.Nombre de nouveaux cas";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    for (const bool blank : {true, false}) {
        SCOPED_TRACE(blank ? "left blank" : "sent");
        std::vector<std::pair<std::string, double>> under_5{{"Abusa", 300}};
        // The under-5 cell is the one thing that changes. Over both bands Borlo has 13 + 20 = 33
        // malaria consultations of 200, which seems right; only the band by itself shows 13 of
        // nothing.
        if (!blank) under_5.emplace_back("Borlo", 30);
        Json own = district_doc(dunor, {{all, "<5ans", under_5},
                                        {all, ">=5ans", {{"Abusa", 500}, {"Borlo", 200}}},
                                        {malaria, "<5ans", {{"Abusa", 60}, {"Borlo", 13}}},
                                        {malaria, ">=5ans", {{"Abusa", 80}, {"Borlo", 20}}}});
        own["period"] = "202601";
        own["months_included"] = 1;
        put_doc("202601", "District_Dunor", own);
        Json other = district_doc(ash, {{all, "<5ans", {{"Kelba", 100}}},
                                        {all, ">=5ans", {{"Kelba", 200}}},
                                        {malaria, "<5ans", {{"Kelba", 10}}},
                                        {malaria, ">=5ans", {{"Kelba", 20}}}});
        other["period"] = "202601";
        other["months_included"] = 1;
        put_doc("202601", "District_Ash_Vale", other);
        // The bands are added for the cell, 300 + 700 or 330 + 700. The blank costs the total just
        // 30, so the size of the figure gives no hint that something is wrong with it.
        const std::string dunor_all = blank ? "1,000" : "1,030";
        put_doc("202601", "REGION",
                region_doc("202601",
                           {region_entry(all, {{dunor, blank ? 300 : 330}, {ash, 100}}, "<5ans"),
                            region_entry(all, {{dunor, 700}, {ash, 200}}, ">=5ans"),
                            region_entry(malaria, {{dunor, 73}, {ash, 10}}, "<5ans"),
                            region_entry(malaria, {{dunor, 100}, {ash, 20}}, ">=5ans"),
                            region_entry(new_cases, {{dunor, 600}, {ash, 200}})},
                           1));
        const std::vector<std::string> lines = build("202601", std::nullopt, "en");
        const std::vector<std::string> table = section_table(lines, "## 14. PRINCIPAL CAUSES OF CONSULTATIONS");
        std::string all_lines;
        for (const std::string& line : lines) all_lines += line + "\n";
        ASSERT_GE(table.size(), 4u) << all_lines;
        std::string dunor_row, ash_row;
        // The rows are picked by district and searched for the cell, and not compared whole,
        // because other consultation columns may follow the first.
        for (const std::string& row : table) {
            if (row.starts_with("| Dunor |")) dunor_row = row;
            if (row.starts_with("| Ash Vale |")) ash_row = row;
        }
        const std::string cell = "| " + dunor_all + " (figure to validate) |";
        EXPECT_EQ(dunor_row.find(cell) != std::string::npos, blank) << dunor_row;
        EXPECT_EQ(ash_row.find("(figure to validate)"), std::string::npos) << ash_row;
        std::string joined;
        for (const std::string& line : lines) joined += line + "\n";
        // The note gives the sum over the bands and then the band at fault, so that the 33 of 200
        // does not puzzle a reader who sees nothing wrong in it. It must vanish when the band is
        // sent.
        EXPECT_EQ(joined.find("District Dunor, Borlo (33 of 200; under 5: 13 of no figure sent)") != std::string::npos,
                  blank)
            << joined;
    }
}

TEST_F(RegionalReport, ADistrictsDeliveriesAPairDoubtsAreToValidateInItsRow) {
    // Dunor's Borlo records 107 post-natal consultations (day 6–10) against
    // its 45 deliveries: the pair doubts Dunor's deliveries, as its own
    // report marks them, so Dunor's cell of section 4 is marked and named in
    // the section's note, Dunor ranked on no side. Within them, it stands.
    const std::string deliv = t::maternal::DELIV, pnc = t::maternal::PNC;
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    for (const bool past : {true, false}) {
        SCOPED_TRACE(past ? "past its whole" : "within");
        // With 107 Borlo is past its 45 deliveries, with 40 it is within. Dunor's sums hide the
        // first: 307 post-natal consultations against 345 deliveries.
        const double borlo_pnc = past ? 107 : 40;
        Json own = district_doc(dunor, {{deliv, "default", {{"Abusa", 300}, {"Borlo", 45}}},
                                        {pnc, "default", {{"Abusa", 200}, {"Borlo", borlo_pnc}}}});
        own["period"] = "202601";
        own["months_included"] = 1;
        put_doc("202601", "District_Dunor", own);
        Json other = district_doc(ash, {{deliv, "default", {{"Kelba", 100}}}, {pnc, "default", {{"Kelba", 60}}}});
        other["period"] = "202601";
        other["months_included"] = 1;
        put_doc("202601", "District_Ash_Vale", other);
        put_doc("202601", "REGION",
                region_doc("202601",
                           {region_entry(deliv, {{dunor, 345}, {ash, 100}}),
                            region_entry(pnc, {{dunor, 200 + borlo_pnc}, {ash, 60}})},
                           1));
        const std::vector<std::string> lines = build("202601", std::nullopt, "en");
        std::string dunor_row, all;
        for (const std::string& line : lines) {
            all += line + "\n";
            // The row is found by its unmarked beginning, so it is caught with and without the
            // mark. The deliveries are the whole of the pair, and they are marked like the part,
            // since too few deliveries recorded would explain the excess just as well.
            if (line.starts_with("| Dunor | 345")) dunor_row = line;
        }
        EXPECT_EQ(dunor_row.starts_with("| Dunor | 345 (figure to validate) |"), past) << all;
        EXPECT_EQ(all.find("District Dunor, Borlo (107 of 45)") != std::string::npos, past) << all;
    }
}

TEST_F(RegionalReport, APairPastTheAnc1OfItsPartsFormMarksThatLinesColumnAndNotTheOtherForms) {
    // Dunor's Borlo records 131 women at ANC4 of the 100 its
    // reproductive-health form received at ANC1: Dunor's cell of that ANC1
    // line is marked, as its own report marks it; the malaria form's ANC1
    // line (460) is a figure of its own, read on its own line, and stays.
    const std::string anc1 = t::maternal::ANC1, anc4 = t::maternal::ANC4;
    const std::string vuru_anc1 = "VURU_1.6.Consultation Prénatale (CPN1)";
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    // Borlo's 131 at ANC4 are more than the 100 of its own form's ANC1 and fewer than the 150 of
    // the malaria form's. Held against the latter the pair would seem in order, so the part must
    // be compared with the whole from the same form.
    Json own = district_doc(dunor, {{anc1, "default", {{"Abusa", 300}, {"Borlo", 100}}},
                                    {anc4, "default", {{"Abusa", 200}, {"Borlo", 131}}},
                                    {vuru_anc1, "default", {{"Abusa", 310}, {"Borlo", 150}}}});
    own["period"] = "202601";
    own["months_included"] = 1;
    put_doc("202601", "District_Dunor", own);
    Json other = district_doc(ash, {{anc1, "default", {{"Kelba", 200}}},
                                    {anc4, "default", {{"Kelba", 100}}},
                                    {vuru_anc1, "default", {{"Kelba", 210}}}});
    other["period"] = "202601";
    other["months_included"] = 1;
    put_doc("202601", "District_Ash_Vale", other);
    put_doc("202601", "REGION",
            region_doc("202601",
                       {region_entry(anc1, {{dunor, 400}, {ash, 200}}), region_entry(anc4, {{dunor, 331}, {ash, 100}}),
                        region_entry(vuru_anc1, {{dunor, 460}, {ash, 210}})},
                       1));
    const std::vector<std::string> lines = build("202601", std::nullopt, "en");
    std::string all;
    std::vector<std::string> dunor_rows;
    for (const std::string& line : lines) {
        all += line + "\n";
        // The rows wanted are those that show the malaria form's 310 + 150 = 460. They are
        // searched over the whole report, and the check after the loop makes sure that at least
        // one was found, as a loop over nothing would prove nothing.
        if (line.starts_with("| Dunor |") && line.find(" 460") != std::string::npos) dunor_rows.push_back(line);
    }
    ASSERT_FALSE(dunor_rows.empty()) << all;
    for (const std::string& row : dunor_rows) {
        EXPECT_EQ(row.find("460 (figure to validate)"), std::string::npos) << row;
        // The 400 of the reproductive-health form is checked only where the row shows it too. Side
        // by side the two cells make the rule visible: one marked, the other bare, for the same
        // district and the same visit.
        if (row.find(" 400") != std::string::npos)
            EXPECT_NE(row.find("400 (figure to validate)"), std::string::npos) << row;
    }
}

TEST_F(RegionalReport, ADistrictWhoseFacilityRecordsThirdDosesPastItsFirstOnesHasItsPenta3Marked) {
    // Dunor's Abusa records 150 Penta 3 doses against 20 Penta 1 in the
    // quarter, far past what its first doses explain: Dunor's own report
    // marks every Penta 3 figure, so its regional Penta 3 cell, the
    // region's total and the key coverage's Penta 3 are marked, and Dunor
    // is ranked on none. Ash Vale's Kelba (96 of 90) stands.
    const std::string dunor = "District Dunor", ash = "District Ash Vale";
    const std::string penta3 = "RMA2024_4.1_36.Nombre d'enfants vaccinés (Penta 3)";
    const std::string penta1 = "RMA2024_4.1_34.Nombre d'enfants vaccinés (Penta 1)";
    const std::string fixed = "Stratégie fixe, 0-11 mois";
    using Cells = std::vector<std::pair<std::string, double>>;
    // Both doses are filed under the same strategy and age band, so they can be compared cell for
    // cell. The first list is always Penta 1 and the second Penta 3.
    const auto both = [&](const std::string& name, const Cells& first, const Cells& third) {
        return district_doc(name, {{penta1, fixed, first}, {penta3, fixed, third}});
    };
    for (const char* month : {"202604", "202605", "202606"}) {
        // Abusa's 20 first doses are spread evenly over the months, 20.0 / 3 each, to agree with
        // the quarter. Its third doses are 50 a month, while Borlo, with 35 of 40, is in order.
        put_doc(month, "District_Dunor", both(dunor, {{"Abusa", 20.0 / 3}, {"Borlo", 40}}, {{"Abusa", 50}, {"Borlo", 35}}));
        put_doc(month, "District_Ash_Vale", both(ash, {{"Kelba", 30}}, {{"Kelba", 32}}));
    }
    put_doc("2026Q2", "District_Dunor", both(dunor, {{"Abusa", 20}, {"Borlo", 120}}, {{"Abusa", 150}, {"Borlo", 105}}));
    put_doc("2026Q2", "District_Ash_Vale", both(ash, {{"Kelba", 90}}, {{"Kelba", 96}}));
    // Dunor has 255 third doses against 140 first ones, which is less than twice as many, so the
    // bound is passed only at Abusa, 150 of 20. Ash Vale's 96 of 90 is past its whole as well, but
    // within what children who began in an earlier period explain.
    put_doc("2026Q2", "REGION",
            region_doc("2026Q2",
                       {region_entry(penta1, {{dunor, 140}, {ash, 90}}, fixed),
                        region_entry(penta3, {{dunor, 255}, {ash, 96}}, fixed)},
                       3));
    const std::vector<std::string> lines = build("2026Q2", std::nullopt, "en");
    const std::string all = ::testing::PrintToString(lines);
    // Compares beginnings only, so the rows may carry further columns and the paragraph may go on
    // after its total.
    const auto has = [&](const std::string& prefix) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
    };
    EXPECT_TRUE(has("| Dunor | 255 (figure to validate) |")) << all;
    EXPECT_TRUE(has("| Ash Vale | 96 |")) << all;
    EXPECT_TRUE(has("**Penta 3 doses** totalled **351** (figure to validate)")) << all;
    EXPECT_TRUE(has("| Penta 3 | 351 (figure to validate) |")) << all;
    // Dunor has the larger figure and would lead, 255 against 96. As it is to validate it may not
    // be named so, although the region's 351 still counts it.
    EXPECT_FALSE(has("**Dunor** led the region")) << all;
    // The section names the facility, as Dunor's own section 7 does.
    EXPECT_TRUE(has("_Figure to validate: more Penta 3 doses than the Penta 1 doses they follow can explain (more "
                    "than twice as many), which every Penta 3 figure counts: District Dunor, Abusa (150 of 20)."))
        << all;
}

TEST_F(RegionalReport, ACampaignsTotalOfDifferentLinesSaysWhyAndTheDistrictsWithoutAreNamed) {
    // Dunor headlines its bed-net campaign with its nets, Ash Vale with its
    // households served, one of whose cells ou8 left blank: the total is no
    // sum, and a note under the table says so with each line's districts;
    // Ash Vale's blank cell is named within its district; the districts
    // whose exports record no campaign are named as the totals lack them.
    catalogue({{"milda", "CAMP_MILDA distribuées"}, {"served", "CAMP_Ménages servis"}});
    const std::string header = "dataelement,period,orgunit,categoryoptioncombo,value,deleted\n";
    write("2026Q1/CAMP_2026Q1_Dunor.csv",
          header + "milda,2026Q1,ou1,coc1,1200,\nmilda,2026Q1,ou2,coc1,800,\nserved,2026Q1,ou1,coc1,500,\n");
    // The blank cell of ou8 is on the line that Ash Vale headlines. It adds nothing to the 900,
    // and being an org unit without a known name it is told by its id.
    write("2026Q1/CAMP_2026Q1_Ash_Vale.csv",
          header + "milda,2026Q1,ou9,coc1,100,\nserved,2026Q1,ou9,coc1,900,\nserved,2026Q1,ou8,coc1,,\n");
    struct Case {
        std::string lang;
        // The lines are compared from the total row on, blank lines included, since each note has
        // to stand as a paragraph of its own. The order is fixed too: why there is no total, who
        // is absent, and which cells were blank.
        std::vector<std::string> under;  // the lines from the total row on
    };
    const Case cases[] = {
        {"en",
         {"| **REGION TOTAL** | \u2014 |", "",
          "_No region total where the districts headline a campaign with different lines, which add up to no one "
          "quantity: LLIN (bed-net) mass distribution: distribuées (Dunor), CAMP Ménages servis (Ash Vale)._",
          "",
          "_Not in the table nor in its totals, no campaign being recorded in its campaign exports (or none sent): "
          "Upper Wendle._",
          "",
          "_Cells left blank in the forms, counted as nothing: District Ash Vale, ou8 (2026Q1: CAMP Ménages "
          "servis)._"}},
        {"fr",
         {"| **TOTAL RÉGION** | \u2014 |", "",
          "_Pas de total régional là où les districts présentent une campagne par des lignes différentes, qui ne "
          "s'additionnent en aucune quantité : Distribution de masse de MILDA : distribuées (Dunor), CAMP Ménages "
          "servis (Ash Vale)._",
          "",
          "_Absent du tableau et de ses totaux, aucune campagne n'étant enregistrée dans ses exports de campagnes (ou "
          "aucun envoyé) : Upper Wendle._",
          "",
          "_Cellules laissées vides dans les formulaires, comptées comme nulles : District Ash Vale, ou8 (2026Q1 : "
          "CAMP Ménages servis)._"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::vector<std::string> lines = build("2026Q1", "2025Q4", c.lang);
        const auto at = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.starts_with("## 7b."); });
        ASSERT_NE(at, lines.end());
        // The total row is the anchor because the notes follow it directly. Both languages' labels
        // are tried, so one search serves both rounds.
        const auto total = std::find_if(at, lines.end(), [](const std::string& l) {
            return l.starts_with("| **REGION TOTAL**") || l.starts_with("| **TOTAL RÉGION**");
        });
        ASSERT_LE(static_cast<std::size_t>(lines.end() - total), lines.size());
        // Makes sure that enough lines follow before the range is taken. If the total row was not
        // found the distance is 0, and the test stops here instead of reading past the end.
        ASSERT_GE(static_cast<std::size_t>(lines.end() - total), c.under.size());
        EXPECT_EQ(std::vector<std::string>(total, total + static_cast<std::ptrdiff_t>(c.under.size())), c.under);
    }
}
