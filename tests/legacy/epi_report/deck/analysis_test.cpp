// The deck's analysis slides on small hand-made models: the routine
// performance grid's bands, dropouts and pooled totals, the equity bands and
// their note, the tracer vaccines' change against the year before, and the
// same-contact note, arrow and caption with the arrow's place over its
// column. Each deck is saved and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/unicode.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/district/areas_and_facilities.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/homes/deck_rows.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace formatting = corvane::legacy::epi_report::formatting;
namespace pptx = corvane::legacy::epi_report::epi_pptx;
namespace s2 = corvane::legacy::epi_report::epi_sections2;
namespace periods = corvane::legacy::epi_report::periods;
namespace targets = corvane::legacy::epi_report::targets;
namespace ooxml = corvane::testing::ooxml;
using corvane::testing::epi::context_of;
using corvane::testing::epi::ReportLanguage;
using Names = std::vector<std::string>;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// Grid cells without a figure read back as exactly this one character, so the tests compare the
// whole cell with it. A recorded zero is a different thing and is not shown this way.
const std::string DASH = "\u2014";

// The model starts with no doses, facilities or reports: it gets only its scope, its period and
// the months that periods::months_for derives from that period. The scope decides which kind of
// deck is tested, "REGION" for one whose units are districts, or a district's name such as "Dunor"
// for one whose units are health areas or facilities.
epi_data::Model analysis_model(const std::string& scope, const std::string& period) {
    return epi_data::Model(scope, period, periods::months_for(period));
}

// Takes one of the grade letters, such as 'G' or 'R'. The tests use 0 for a cell without fill, so
// a caller must test for 0 first and expect "" instead of looking it up here.
std::string fill_of(char grade) { return std::string(formatting::GRADE_FILL.at(grade)); }

// A facility with a dose row in its district, reporting in these months.
void analysis_facility(epi_data::Model& m, const std::string& name, const std::string& district,
                       const std::vector<std::string>& months_reported) {
    // The single Penta 1 dose is there to give the facility a row. Tests that compare antigens add
    // their own counts to the same row afterwards, which leaves this 1 in place, so a group
    // holding Penta1 would see it unless the test sets Penta1 again.
    epi_data::entry(m.facilities, name).set("Penta1", 1);
    m.facility_district.set(name, district);
    // A facility given no months still has its dose row and its district but stands in no month's
    // reporting set. That is how a test makes a report that was expected and not received. The
    // name passes through the model's intern first, because the set is filled with what intern
    // returns.
    for (const auto& month : months_reported) epi_data::entry(m.reporting_facilities, month).insert(m.intern(name));
}

// A health area of the district with its yearly target and its doses.
void analysis_area(targets::Targets& t, epi_data::Model& m, const std::string& name, const std::string& district,
                   std::optional<double> yearly, std::optional<double> doses, const std::string& antigen = "Penta1") {
    // The two optionals are independent: without a yearly figure the area has doses and no target,
    // and without doses it has a target and no row in the model. Calling again with the same name
    // replaces both figures, which the zero-dose test uses to push an area above its target.
    if (yearly) {
        targets::Area area;
        area.name = name;
        area.district = district;
        area.values.set("surviving_infants", *yearly);
        // Targets are filed under the joined key of the name, while the doses below are filed
        // under the name as written. The two sides meet only if the code under test applies the
        // same key to the model's names.
        t.areas.set(targets::join_key(name), area);
    }
    if (doses) epi_data::entry(m.health_areas, name).set(antigen, *doses);
}

// Holds just the path of a saved deck. Each call opens the file again, so every expectation made
// through it is about what was written to disk and not about the Deck in memory. Slide and chart
// numbers start at 1, as in the names of the package's parts.
struct SavedDeck {
    std::filesystem::path file;
    ooxml::Xml slide(int number) const {
        return ooxml::Xml(file, "ppt/slides/slide" + std::to_string(number) + ".xml");
    }
    ooxml::Xml chart(int number) const {
        return ooxml::Xml(file, "ppt/charts/chart" + std::to_string(number) + ".xml");
    }
    Rows rows(int number) const { return corvane::testing::epi::table_rows(slide(number)); }
    // The solid fill of one table cell ("" for none), the header row 0.
    std::string fill(int number, int row, int column) const {
        // XPath counts from 1 while the tests count rows and columns from 0, hence the two
        // additions: fill(1, 2, 1) reads the third row's second cell. Wrapping the path in
        // string() turns a missing fill into "", so a cell without colour can be compared like any
        // other.
        return slide(number).str("string(//a:tbl/a:tr[" + std::to_string(row + 1) + "]/a:tc[" +
                                 std::to_string(column + 1) + "]/a:tcPr/a:solidFill/a:srgbClr/@val)");
    }
    // Every text of a slide, paragraph after paragraph.
    std::string texts(int number) const { return corvane::testing::epi::slide_paragraphs(slide(number)); }
};

// Decks saved under the same name share one file, so a later save replaces the earlier deck. A
// test that saves in a loop under one name must read each deck back before the next turn, as the
// same-contact test does.
SavedDeck save_deck(pptx::Deck& deck, const std::string& name) {
    const auto file = corvane::testing::own_output_dir("epi/deck-analysis") / (name + ".pptx");
    deck.save(file);
    return {file};
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class EpiDeckAnalysis : public corvane::testing::epi::IngestDeployment {};

// The column of an antigen or dropout in the routine performance grid.
int performance_column(const std::string& header) {
    // The order must match the grid's columns, because the index found here is used directly on
    // the rows read back: "PENTA 1" is 5 and "SDOR" is 20. The names are written with plain spaces
    // and serve only as keys; the grid's own heading carries a no-break space, which the first
    // performance test checks separately.
    const Names headers = {"HD",     "Completeness", "BCG",    "OPV 0",  "OPV 1", "PENTA 1", "PCV 1", "ROTA 1",
                           "OPV 2",  "PENTA 2",      "PCV 2",  "ROTA 2", "OPV 3", "PENTA 3", "PCV 3", "ROTA 3",
                           "MR 1",   "YF",           "IPV 2",  "MR2",    "SDOR",  "GDOR",    "MRDR"};
    for (std::size_t i = 0; i < headers.size(); ++i)
        if (headers[i] == header) return static_cast<int>(i);
    // Not a column index, so callers must pass a name from the list above, spelled the same way:
    // "MR2" has no space there, while "MR 1" has one.
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Routine performance

TEST_F(EpiDeckAnalysis, PerformanceBandsDropoutsAndTheTotalOfCoveredUnits) {
    // One row of the grid, with its input and the cells it should give. A to C have a target and
    // no Penta 3, so they test coverage alone; D to F have both doses and no target, so they test
    // the dropout alone; G has Penta 1 only and should give neither figure.
    struct Unit {
        std::string name;
        std::optional<double> penta1, penta3, target;  // the month's target
        std::string coverage;                          // the PENTA 1 cell as read back
        char coverage_grade;                           // 0: no fill
        std::string sdor;
        char sdor_grade;
    };
    const std::vector<Unit> units = {
        {"A", 1000, std::nullopt, 950, "105.3%", 'B', DASH, 0},
        {"B", 790, std::nullopt, 1000, "79.0%", 'Y', DASH, 0},
        {"C", 800, std::nullopt, 1000, "80.0%", 'G', DASH, 0},
        {"D", 500, 470, std::nullopt, DASH, 0, "6.0%", 'G'},
        {"E", 500, 460, std::nullopt, DASH, 0, "8.0%", 'R'},
        {"F", 500, 510, std::nullopt, DASH, 0, "To validate", 'R'},  // more Penta 3 than Penta 1
        // Doses without a target: its own cell a dash, and kept out of the
        // total's coverage.
        {"G", 400, std::nullopt, std::nullopt, DASH, 0, DASH, 0},
    };
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    auto m = analysis_model("REGION", "202601");
    for (const Unit& u : units) {
        auto& doses = epi_data::entry(m.districts, u.name);
        if (u.penta1) doses.set("Penta1", *u.penta1);
        if (u.penta3) doses.set("Penta3", *u.penta3);
        // Targets are held by the year and the model covers one month, so the month's target is
        // multiplied by 12 here and the deck divides it again. A's 950 is stored as 11,400 and
        // gives 1,000 / 950 = 105.3%.
        if (u.target) t.districts.set(u.name, targets::Values{{"surviving_infants", *u.target * 12}});
    }
    // The region's own doses and target, which its total row reads.
    m.indicators.set("Penta1", 2590);
    t.scope.set("surviving_infants", 2950 * 12);
    const auto ctx = context_of(m, &t);
    pptx::Deck deck;
    pptx::_performance(deck, ctx);
    ASSERT_EQ(deck.slide_count(), 1u);
    const SavedDeck saved = save_deck(deck, "performance");
    const Rows rows = saved.rows(1);
    // Header, objectives, seven districts, total.
    ASSERT_EQ(rows.size(), units.size() + 3);
    ASSERT_EQ(rows[0].size(), 23u);
    EXPECT_EQ(rows[0][performance_column("PENTA 1")], "PENTA\u00a01");
    EXPECT_EQ(rows[1][performance_column("PENTA 1")], "90%");
    EXPECT_EQ(rows[1][performance_column("MR2")], "90%");
    EXPECT_EQ(rows[1][performance_column("SDOR")], "<7%");
    EXPECT_EQ(rows[1][performance_column("GDOR")], "<10%");
    const int penta1 = performance_column("PENTA 1");
    const int sdor = performance_column("SDOR");
    for (std::size_t i = 0; i < units.size(); ++i) {
        const Unit& u = units[i];
        // The first unit stands in row 2, under the header and the row of objectives. The units
        // were given in alphabetical order, so the same index serves the list and the grid.
        const int row = static_cast<int>(i) + 2;
        EXPECT_EQ(rows[row][0], u.name);
        EXPECT_EQ(rows[row][1], DASH) << u.name;  // no facility expected to report
        EXPECT_EQ(rows[row][penta1], u.coverage) << u.name;
        EXPECT_EQ(saved.fill(1, row, penta1), u.coverage_grade ? fill_of(u.coverage_grade) : "") << u.name;
        EXPECT_EQ(rows[row][sdor], u.sdor) << u.name;
        EXPECT_EQ(saved.fill(1, row, sdor), u.sdor_grade ? fill_of(u.sdor_grade) : "") << u.name;
    }
    // The region's own 2,590 doses over its 2,950.
    const auto& total = rows.back();
    EXPECT_EQ(total[0], "LOWMARCH");
    EXPECT_EQ(total[1], "");  // no report expected anywhere
    // 2,590 / 2,950 is 87.8%, over the 80% where green begins, a limit that unit C meets exactly
    // with 80.0% and unit B misses with 79.0%.
    EXPECT_EQ(total[penta1], "87.8%");
    EXPECT_EQ(saved.fill(1, static_cast<int>(rows.size()) - 1, penta1), fill_of('G'));
    // The total dropout reads every unit's doses: 4,490 Penta 1, 1,440 Penta 3.
    EXPECT_EQ(total[sdor], "67.9%");
    const std::string texts = saved.texts(1);
    EXPECT_TRUE(has(texts, "Performance of Routine Vaccination by District\n")) << texts;
    // The sentence about "To validate" follows the colour band here, where unit F has such a cell.
    // In the French district deck further down no cell reads so, and the band is followed directly
    // by the source.
    EXPECT_TRUE(has(texts, std::string(formatting::COLOUR_BAND_EN) + " A cell reading \"To validate\" holds a figure "
                               "to check with the unit"))
        << texts;
    EXPECT_TRUE(has(texts, "not a rate or a stock.  |  Source: DHIS2, January 2026; denominators from the 2026 microplan"))
        << texts;
}

// The region's row is the region's own coverage, the one its report's
// framework and performance table give, not the sum of its districts' rows.
TEST_F(EpiDeckAnalysis, PerformanceTotalOfTheRegionIsItsOwnCoverage) {
    // The figures are chosen so that the two ways of making a total differ. Pooling the districts
    // that have a target would give A's 90 / 100, or 90%; the region's own 120 doses over its own
    // 100 a month give 120.0%. In the test before this one both ways give 87.8%, so that test
    // could not tell them apart.
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    auto m = analysis_model("REGION", "202601");
    epi_data::entry(m.districts, "A").set("Penta1", 90);
    epi_data::entry(m.districts, "B").set("Penta1", 30);  // no target
    t.districts.set("A", targets::Values{{"surviving_infants", 100 * 12}});
    m.indicators.set("Penta1", 120);
    t.scope.set("surviving_infants", 100 * 12);
    pptx::Deck deck;
    pptx::_performance(deck, context_of(m, &t));
    const Rows rows = save_deck(deck, "performance-own").rows(1);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.back()[0], "LOWMARCH");
    EXPECT_EQ(rows.back()[performance_column("PENTA 1")], "120.0%");
}

// A regional deck's district shows the zero-dose children its own report
// gives: counted over its health areas (an area above its target cancels
// nothing), their share of those areas' targets.
TEST_F(EpiDeckAnalysis, ZeroDoseOfARegionalDeckIsCountedByHealthArea) {
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    auto m = analysis_model("REGION", "202601");
    // The district's own row would give 100 - 90 = 10 children and 10%. By health area, Alpha
    // misses 0 of 50 and Beta 20 of 50, so the count is 20 and the share 20 / 100 = 20.0%. A slide
    // that read the district's row would fail on both cells.
    epi_data::entry(m.districts, "Dunor").set("Penta1", 90);
    t.districts.set("Dunor", targets::Values{{"surviving_infants", 100 * 12}});
    analysis_area(t, m, "AS Alpha", "Dunor", 50 * 12, 50);
    analysis_area(t, m, "AS Beta", "Dunor", 50 * 12, 30);
    {
        pptx::Deck deck;
        pptx::_unvaccinated_slide(deck, context_of(m, &t));
        const Rows rows = save_deck(deck, "zero-dose-region").rows(1);
        // Header, the one district and the total. With a single district the total row must repeat
        // its figures.
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[1][0], "Dunor");
        EXPECT_EQ(rows[1][3], "20");
        EXPECT_EQ(rows[1][4], "20.0%");
        EXPECT_EQ(rows[2][3], "20");
        EXPECT_EQ(rows[2][4], "20.0%");
    }
    // An area above its target counts as none: the district's count and
    // the region's are then no count of children, and read "To validate".
    analysis_area(t, m, "AS Alpha", "Dunor", 50 * 12, 60);
    pptx::Deck deck;
    pptx::_unvaccinated_slide(deck, context_of(m, &t));
    const Rows rows = save_deck(deck, "zero-dose-region-over").rows(1);
    ASSERT_EQ(rows.size(), 3u);
    for (const std::size_t r : {std::size_t{1}, std::size_t{2}})
        for (const std::size_t c : {std::size_t{3}, std::size_t{4}}) EXPECT_EQ(rows[r][c], "To validate") << r << c;
}

TEST_F(EpiDeckAnalysis, PerformanceCompletenessTotalIsThePooledRatio) {
    // 90 of 100 reports and 5 of 10: 95 of 110 is 86%, not the 70% of the
    // mean of the two.
    auto m = analysis_model("REGION", "202601");
    // Every facility is given a district, so all 100 count as expected, but just the first 90 are
    // entered as reporting in the period's single month. That makes 90 of 100 for Big, and the
    // next loop makes 5 of 10 for Small.
    for (int i = 0; i < 100; ++i)
        analysis_facility(m, "Big " + std::to_string(i), "Big", i < 90 ? Names{"202601"} : Names{});
    for (int i = 0; i < 10; ++i)
        analysis_facility(m, "Small " + std::to_string(i), "Small", i < 5 ? Names{"202601"} : Names{});
    epi_data::entry(m.districts, "Big").set("Penta1", 100);
    epi_data::entry(m.districts, "Small").set("Penta1", 10);
    // No targets are passed: completeness needs only the facilities and their reports, so the grid
    // must still be drawn without them.
    const auto ctx = context_of(m, nullptr);
    pptx::Deck deck;
    pptx::_performance(deck, ctx);
    const SavedDeck saved = save_deck(deck, "performance-completeness");
    const Rows rows = saved.rows(1);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[2][0], "Big");
    EXPECT_EQ(rows[2][1], "90%");
    EXPECT_EQ(saved.fill(1, 2, 1), fill_of('G'));
    EXPECT_EQ(rows[3][1], "50%");
    // A completeness takes the reporting band: red under 80, yellow under 90.
    EXPECT_EQ(saved.fill(1, 3, 1), fill_of('R'));
    EXPECT_EQ(rows[4][1], "86%");
    EXPECT_EQ(saved.fill(1, 4, 1), fill_of('Y'));
}

TEST_F(EpiDeckAnalysis, PerformanceOnAFrenchDistrictDeck) {
    // The language is set twice, by this object, which stays alive until the test ends, and by the
    // argument to context_of. Both are given the same code, here and in the loops over languages
    // below.
    const ReportLanguage french("fr");
    targets::Targets t;
    t.source = std::string(targets::CIS);
    auto m = analysis_model("Dunor", "202601");
    // 1,200 a year is 100 for the month, so 120 doses give 120.0%. French writes it with a decimal
    // comma and a narrow no-break space before the sign.
    analysis_area(t, m, "AS Nord", "Dunor", 1200, 120);
    const auto ctx = context_of(m, &t, "fr");
    pptx::Deck deck;
    // Both labels must be set before the slide is drawn: the grid takes its first heading and the
    // name of its total row from the deck, as the cells read back below show.
    deck.unit_header = "AIRE DE SANT\u00c9";
    deck.total_label = "DUNOR";
    pptx::_performance(deck, ctx);
    const SavedDeck saved = save_deck(deck, "performance-fr");
    const Rows rows = saved.rows(1);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0], "AIRE DE SANT\u00c9");
    EXPECT_EQ(rows[0][1], "Compl\u00e9tude");
    EXPECT_EQ(rows[2][0], "AS Nord");
    EXPECT_EQ(rows[2][performance_column("PENTA 1")], "120,0\u202f%");
    EXPECT_EQ(rows[3][0], "DUNOR");
    const std::string texts = saved.texts(1);
    EXPECT_TRUE(has(texts, "Performance de la vaccination syst\u00e9matique par Aire de sant\u00e9\n")) << texts;
    EXPECT_TRUE(has(texts, std::string(formatting::COLOUR_BAND_FR) + "  |  Source : DHIS2, ")) << texts;
    EXPECT_TRUE(has(texts, " ; d\u00e9nominateurs de l'extrait de population CIS")) << texts;
}

// ---------------------------------------------------------------------------
// Equity

TEST_F(EpiDeckAnalysis, EquityBandsOfOneDistrict) {
    struct Area {
        const char* name;
        std::optional<double> yearly;
        std::optional<double> doses;  // one month: the target is a twelfth
    };
    // Coverages 50, 80, 100 and 100.000001, 49.99; an area without a
    // target and one without doses are counted nowhere.
    const std::vector<Area> areas = {
        {"AS Cinquante", 1200, 50}, {"AS Quatre-vingts", 1200, 80},     {"AS Cent", 1200, 100},
        {"AS Au-dela", 1200, 100.000001}, {"AS Bas", 1200, 49.99},     {"AS Sans cible", std::nullopt, 70},
        {"AS Sans doses", 1200, std::nullopt},
    };
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    auto m = analysis_model("Dunor", "202601");
    for (const Area& a : areas) analysis_area(t, m, a.name, "Dunor", a.yearly, a.doses);
    // The model and the targets are built once and serve both languages; only the context and the
    // deck are made anew. The chart's counts must be the same in both, while the series names and
    // the note change.
    for (const char* lang : {"en", "fr"}) {
        const ReportLanguage language(lang);
        const auto ctx = context_of(m, &t, lang);
        pptx::Deck deck;
        pptx::_equity(deck, ctx, "Penta1");
        EXPECT_EQ(deck.charts, 1);
        const SavedDeck saved = save_deck(deck, std::string("equity-district-") + lang);
        const ooxml::Xml chart = saved.chart(1);
        EXPECT_EQ(chart.str("//c:barChart/c:grouping/@val"), "stacked");
        EXPECT_EQ(chart.strs("//c:ser/c:tx//c:v"),
                  std::string(lang) == "fr"
                      ? (Names{"Nbre AS CV 0-49", "Nbre AS CV 50-79", "Nbre AS CV 80-100", "Nbre AS CV >100"})
                      : (Names{"Nber HA 0-49 VC", "Nber HA 50-79 VC", "Nber HA 80-100 VC", "Nber HA >100 VC"}));
        EXPECT_EQ(chart.strs("//c:ser/c:spPr/a:solidFill/a:srgbClr/@val"),
                  (Names{"FF0000", "FFFF00", "00B050", "00B0F0"}));
        // A district deck has one column for the whole district, named by the scope in capitals,
        // not one for each health area.
        EXPECT_EQ(chart.strs("(//c:ser)[1]/c:cat//c:pt/c:v"), Names{"DUNOR"});
        // One value for each band in the order of the series: 49.99, then 50, then 80 and 100
        // together, then 100.000001. They add up to 5, the denominator in the note, and the two
        // areas left out of the seven are the "2 without data".
        EXPECT_EQ(chart.strs("//c:ser/c:val//c:pt/c:v"), (Names{"1", "1", "2", "1"}));
        const std::string texts = saved.texts(1);
        if (std::string(lang) == "en") {
            EXPECT_TRUE(has(texts, "Vaccine equity, Penta 1\n")) << texts;
            EXPECT_TRUE(has(texts, "1/5 health areas below 50%; 1/5 above 100%, which is a denominator to validate; 2 "
                                   "without data, counted in no band.\n"))
                << texts;
        } else {
            EXPECT_TRUE(has(texts, "\u00c9quit\u00e9 vaccinale, Penta 1\n")) << texts;
            EXPECT_TRUE(has(texts, "1/5 aires en de\u00e7\u00e0 de 50 % ; 1/5 au-dessus de 100 %, d\u00e9nominateur \u00e0 valider ; 2 "
                                   "sans donn\u00e9es, compt\u00e9es dans aucune classe.\n"))
                << texts;
        }
    }
}

TEST_F(EpiDeckAnalysis, EquityColumnsOfTheRegion) {
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    auto m = analysis_model("REGION", "202601");
    // Dunor and Hollin have targets and no district doses, and Mirebank has doses and no target.
    // All three get a column, so the columns are gathered from both sides.
    t.districts.set("Dunor", targets::Values{{"surviving_infants", 12000}});
    t.districts.set("Hollin", targets::Values{{"surviving_infants", 12000}});
    epi_data::entry(m.districts, "Mirebank").set("Penta1", 5);  // in the data only: a column of zeros
    // Home districts in any letter case; an area without one in no column.
    analysis_area(t, m, "AS Nord", "dunor", 1200, 40);
    analysis_area(t, m, "AS Sud", "DUNOR", 1200, 90);
    analysis_area(t, m, "AS Lac", "Hollin", 1200, 30);
    analysis_area(t, m, "AS Maro", "Hollin", 1200, 200);
    // At 10% this area would fall in the lowest band. It is missing from the note as well as from
    // the columns: the note says 2 of 4 areas below 50%, where counting it would make 3 of 5.
    analysis_area(t, m, "AS Perdue", "", 1200, 10);
    const auto ctx = context_of(m, &t);
    pptx::Deck deck;
    pptx::_equity(deck, ctx, "Penta1");
    const SavedDeck saved = save_deck(deck, "equity-region");
    const ooxml::Xml chart = saved.chart(1);
    EXPECT_EQ(chart.strs("(//c:ser)[1]/c:cat//c:pt/c:v"), (Names{"Dunor", "Hollin", "Mirebank"}));
    // Each list runs across the districts for one band. With a monthly target of 100, Nord (40)
    // and Lac (30) are below 50, Sud (90) is in the third band and Maro (200) in the last.
    EXPECT_EQ(chart.strs("(//c:ser)[1]/c:val//c:pt/c:v"), (Names{"1", "1", "0"}));
    EXPECT_EQ(chart.strs("(//c:ser)[3]/c:val//c:pt/c:v"), (Names{"1", "0", "0"}));
    EXPECT_EQ(chart.strs("(//c:ser)[4]/c:val//c:pt/c:v"), (Names{"0", "1", "0"}));
    EXPECT_TRUE(has(saved.texts(1), "2/4 health areas below 50%; 1/4 above 100%")) << saved.texts(1);
}

TEST_F(EpiDeckAnalysis, EquityWithoutAColumnSaysSo) {
    const auto m = analysis_model("REGION", "202601");
    const auto ctx = context_of(m, nullptr);
    pptx::Deck deck;
    pptx::_equity(deck, ctx, "MR2");
    // Without districts or areas there is no column to draw, so no chart is made, but the slide
    // stays in the deck with its heading. The comparison of the whole text below also rules out a
    // note or a source line.
    EXPECT_EQ(deck.charts, 0);
    EXPECT_EQ(deck.slide_count(), 1u);
    const std::string texts = save_deck(deck, "equity-none").texts(1);
    EXPECT_EQ(texts, "Vaccine equity, MR 2\nNo data was returned for this period.\n");
}

// ---------------------------------------------------------------------------
// Tracer vaccines

namespace {

// The indicators of the scope are replaced as a whole, and every month of the quarter is marked
// present, so the quarter counts as complete. Only the antigens passed in have a figure; the
// tracer slides must show the others as dashes.
epi_data::Model tracer_quarter(const std::string& quarter, const epi_data::Doses& totals) {
    epi_data::Model model = analysis_model("Dunor", quarter);
    model.indicators = totals;
    model.months_present = model.months;
    return model;
}

// Unlike the tests above, which fill their targets by hand, the tests of this fixture load the
// microplan with targets::load. The workbook is therefore prepared here, after the base class has
// set itself up and before each test body runs.
class EpiDeckTracers : public corvane::testing::epi::report::EpiReportDeployment {
protected:
    void SetUp() override {
        EpiReportDeployment::SetUp();
        usual_workbook();
    }
};

}  // namespace

TEST_F(EpiDeckTracers, TheChangeOverTheYearBeforeAndTheBorrowedYear) {
    const epi_data::Model y2025 = tracer_quarter("2025Q1", {{"Penta1", 200}, {"Penta3", 1000}});
    const epi_data::Model y2026 = tracer_quarter("2026Q1", {{"Penta1", 210}, {"Penta3", 1100}});
    // Only the targets of 2026 are loaded, although the slides also show 2025. The coverage of
    // 2025 has to borrow these denominators, and the second slide must say so.
    const targets::Targets t = targets::load(targets::MICROPLAN, "Dunor", "2026");
    for (const char* lang : {"en", "fr"}) {
        const ReportLanguage language(lang);
        auto ctx = context_of(y2026, &t, lang);
        // The history holds pointers to the two models and owns neither, so they are declared
        // outside the loop and outlive each context. The current quarter is entered next to the
        // earlier one.
        ctx.history.set("2025Q1", &y2025);
        ctx.history.set("2026Q1", &y2026);
        pptx::Deck deck;
        pptx::_tracers(deck, ctx);
        ASSERT_EQ(deck.slide_count(), 2u);
        const SavedDeck saved = save_deck(deck, std::string("tracers-") + lang);
        const Rows doses = saved.rows(1);
        // A header and four vaccines. MR 1 has its row although neither year has a figure for it,
        // and it then shows dashes for both years and for the change, not zeros.
        ASSERT_EQ(doses.size(), 5u);
        const bool en = std::string(lang) == "en";
        EXPECT_EQ(doses[0], (Names{en ? "Vaccine" : "Vaccin", "2025", "2026",
                                   en ? "Change 2025 to 2026" : "Variation 2025 \u00e0 2026"}));
        // The change is the difference and its share of the earlier year: 1,100 - 1,000 = 100, and
        // 100 / 1,000 = 10%. Dividing by the later year would give 9%.
        EXPECT_EQ(doses[2], (Names{"Penta\u00a03", en ? "1,000" : "1\u202f000", en ? "1,100" : "1\u202f100", en ? "+100 (+10%)" : "+100 (+10\u202f%)"}));
        EXPECT_EQ(doses[3], (Names{"MR\u00a01", DASH, DASH, DASH}));
        const Rows coverage = saved.rows(2);
        ASSERT_EQ(coverage.size(), 5u);
        EXPECT_EQ(coverage[0].size(), 3u);  // no change column
        const std::string period = ctx.period_label();
        const std::string first = saved.texts(1);
        const std::string second = saved.texts(2);
        if (en) {
            EXPECT_TRUE(has(first, "Tracer vaccines: doses, " + period + " and earlier years\n")) << first;
            EXPECT_TRUE(has(first, "Source: DHIS2 monthly activity report, " + period + "\n")) << first;
            EXPECT_TRUE(has(second, "Tracer vaccines: coverage, " + period + " and earlier years\n")) << second;
            // The 2025 column is divided by the 2026 microplan.
            EXPECT_TRUE(has(second, "The 2026 microplan holds no targets for 2025: that year is divided by the 2026 "
                                    "microplan's, "))
                << second;
            EXPECT_TRUE(has(second, "  |  Source: DHIS2, " + period + "; denominators from the 2026 microplan\n"))
                << second;
        } else {
            EXPECT_TRUE(has(first, "Vaccins traceurs : doses, " + period + " et ann\u00e9es pr\u00e9c\u00e9dentes\n"))
                << first;
            EXPECT_TRUE(has(first, "Source : rapport mensuel d'activit\u00e9s DHIS2, " + period + "\n")) << first;
            EXPECT_TRUE(
                has(second, "Vaccins traceurs : couverture, " + period + " et ann\u00e9es pr\u00e9c\u00e9dentes\n"))
                << second;
            EXPECT_TRUE(has(second, "Le microplan 2026 ne porte aucune cible pour 2025 : ")) << second;
        }
    }
}

TEST_F(EpiDeckTracers, NoEarlierYearStillDrawsBothSlides) {
    const epi_data::Model y2026 = tracer_quarter("2026Q1", {{"Penta1", 210}});
    const targets::Targets t = targets::load(targets::MICROPLAN, "Dunor", "2026");
    // The history is left empty, so the current quarter must be drawn from the context's own
    // model. There is one year column and no change column, and the coverage slide says that there
    // is nothing to compare.
    const auto ctx = context_of(y2026, &t);
    pptx::Deck deck;
    pptx::_tracers(deck, ctx);
    ASSERT_EQ(deck.slide_count(), 2u);
    const SavedDeck saved = save_deck(deck, "tracers-alone");
    EXPECT_EQ(saved.rows(1)[0], (Names{"Vaccine", "2026"}));
    EXPECT_EQ(saved.rows(1)[1], (Names{"Penta\u00a01", "210"}));
    EXPECT_EQ(saved.rows(2).size(), 5u);
    EXPECT_TRUE(has(saved.texts(2), "No earlier year is held for this period, so there is nothing to compare yet."))
        << saved.texts(2);
}

// ---------------------------------------------------------------------------
// Same contact and the pointer

namespace {

// Finds the arrow by its preset shape, since it carries no text to search for.
const std::string ARROW = "//p:sp[p:spPr/a:prstGeom/@prst='downArrow']";
// Matches text boxes that hold some text and takes the last one, so on a slide that has further
// text boxes it means the one drawn latest.
const std::string CAPTION = "//p:sp[p:nvSpPr/p:cNvSpPr/@txBox][.//a:t][last()]";

}  // namespace

// Positions are in EMU, 914,400 to the inch. The plot starts at 1,051,560 and is 10,363,200 wide,
// shared equally by the categories; the arrow, 256,032 wide, is centred on its share. For index 0
// of 10: 1,051,560 + 1,036,320 / 2 - 128,016 = 1,441,704.
TEST(EpiDeckPointer, TheArrowStandsOverItsCategory) {
    struct Case {
        std::size_t categories;
        int index;
        long long arrow_left;
        long long caption_left;
    };
    // The caption is 2,743,200 wide, so half of it is 1,371,600. Over the first of ten it would
    // start at 198,120 and is held at 502,920; over the last it would start at 9,525,000 and is
    // held at 8,945,880. With one category it has room on both sides and stays centred, at
    // 4,861,560.
    const std::vector<Case> cases = {
        // The caption centred over the arrow, held between the margins.
        {10, 0, 1441704, 502920},
        {10, 9, 10768584, 8945880},
        {1, 0, 6105144, 6105144 + 128016 - 1371600},
        {20, 19, 11027664, 8945880},
    };
    pptx::Deck deck;
    for (const Case& c : cases) {
        Names categories;
        for (std::size_t i = 0; i < c.categories; ++i) categories.push_back("U" + std::to_string(i));
        pptx::_point_at(deck, deck._slide(), categories, c.index, "25% gap");
    }
    // Without an index, or with an index but no categories, nothing may be drawn. The slides
    // themselves are still added by _slide(), as numbers 5 and 6, which the last loop reads and
    // finds without a shape.
    pptx::_point_at(deck, deck._slide(), {"U0"}, std::nullopt, "none");
    pptx::_point_at(deck, deck._slide(), {}, 0, "none");
    const SavedDeck saved = save_deck(deck, "pointer");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ooxml::Xml x = saved.slide(static_cast<int>(i) + 1);
        const Case& c = cases[i];
        ASSERT_EQ(x.count(ARROW), 1) << i;
        EXPECT_EQ(x.str(ARROW + "/p:spPr/a:xfrm/a:off/@x"), std::to_string(c.arrow_left)) << i;
        // Inside the chart's frame (from 1.35 in), under its caption, clear
        // of the slide's heading.
        EXPECT_EQ(x.str(ARROW + "/p:spPr/a:xfrm/a:off/@y"), "1645920") << i;
        EXPECT_EQ(x.str(ARROW + "/p:spPr/a:xfrm/a:ext/@cx"), "256032") << i;
        EXPECT_EQ(x.str(ARROW + "/p:spPr/a:xfrm/a:ext/@cy"), "502920") << i;
        EXPECT_EQ(x.str(ARROW + "/p:spPr/a:solidFill/a:srgbClr/@val"), "C00000") << i;
        EXPECT_EQ(x.count(ARROW + "/p:spPr/a:ln/a:noFill"), 1) << i;
        // The string value of a shape joins all the text inside it, so this shows that the words
        // stand in the caption alone and not in the arrow too.
        EXPECT_EQ(x.str("string(" + ARROW + ")"), "") << i;
        EXPECT_EQ(x.str(CAPTION + "/p:spPr/a:xfrm/a:off/@x"), std::to_string(c.caption_left)) << i;
        EXPECT_EQ(x.str(CAPTION + "/p:spPr/a:xfrm/a:off/@y"), "1325880") << i;
        EXPECT_EQ(x.str(CAPTION + "/p:spPr/a:xfrm/a:ext/@cx"), "2743200") << i;
        EXPECT_EQ(x.str(CAPTION + "/p:spPr/a:xfrm/a:ext/@cy"), "320040") << i;
        EXPECT_EQ(x.str(CAPTION + "//a:t"), "25% gap") << i;
        EXPECT_EQ(x.str(CAPTION + "//a:rPr/@sz"), "1100") << i;
        EXPECT_EQ(x.str(CAPTION + "//a:rPr/@b"), "1") << i;
        EXPECT_EQ(x.str(CAPTION + "//a:rPr/a:solidFill/a:srgbClr/@val"), "C00000") << i;
        EXPECT_EQ(x.str(CAPTION + "//a:rPr/a:latin/@typeface"), "Maiandra GD") << i;
        EXPECT_EQ(x.str(CAPTION + "//a:pPr/@algn"), "ctr") << i;
    }
    for (int n : {5, 6}) EXPECT_EQ(saved.slide(n).count("//p:sp"), 0) << n;
}

TEST_F(EpiDeckAnalysis, SameContactSpreadsNoteAndArrow) {
    struct Case {
        double high, low;
        bool note, arrow;
        const char* spread;  // as the note writes it
    };
    // The spread is the highest count less the lowest, over the highest: (1,000 - 897) / 1,000 =
    // 10.3%. The note needs more than 10 and the arrow more than 20, both judged before rounding.
    // So 20 and 20.3 are both written "20", but only the second gets an arrow.
    const std::vector<Case> cases = {
        {100, 90, false, false, ""},   // 10.0: at the limit, not over it
        {1000, 897, true, false, "10"},  // 10.3
        {100, 80, true, false, "20"},  // 20: a note, no arrow
        {1000, 797, true, true, "20"},  // 20.3
        {8, 7, true, false, "12"},      // 12.5, halves to the even neighbour
    };
    for (const Case& c : cases) {
        for (const char* lang : {"en", "fr"}) {
            const ReportLanguage language(lang);
            auto m = analysis_model("REGION", "202601");
            epi_data::entry(m.districts, "Dunor").set("Penta1", c.high);
            epi_data::entry(m.districts, "Dunor").set("PCV1", c.low);
            // No dose at this contact, or only zeros: not a category.
            epi_data::entry(m.districts, "Hollin").set("Penta1", 0);
            epi_data::entry(m.districts, "Hollin").set("MR1", 50);
            // One antigen given, the other a recorded zero: kept, shown as 0.
            epi_data::entry(m.districts, "Mirebank").set("Penta1", 0);
            epi_data::entry(m.districts, "Mirebank").set("PCV1", 30);
            const auto ctx = context_of(m, nullptr, lang);
            pptx::Deck deck;
            const bool en = std::string(lang) == "en";
            pptx::_simultaneous(deck, ctx, {"Penta1", "PCV1"}, en ? "6-week contact" : "contact de 6 semaines");
            EXPECT_EQ(deck.charts, 1);
            const SavedDeck saved = save_deck(deck, "same-contact");
            const ooxml::Xml chart = saved.chart(1);
            EXPECT_EQ(chart.strs("(//c:ser)[1]/c:cat//c:pt/c:v"), (Names{"Dunor", "Mirebank"}));
            EXPECT_EQ(chart.strs("//c:ser/c:tx//c:v"), (Names{"Penta 1", "PCV 1"}));
            EXPECT_EQ(chart.strs("//c:ser/c:spPr/a:solidFill/a:srgbClr/@val"), (Names{"00B050", "00B0F0"}));
            EXPECT_EQ(chart.strs("(//c:ser)[1]/c:val//c:pt/c:v")[1], "0");
            const std::string texts = saved.texts(1);
            const ooxml::Xml slide = saved.slide(1);
            EXPECT_TRUE(has(texts, en ? "Vaccines administered simultaneously at the 6-week contact\n"
                                      : "Vaccins administr\u00e9s simultan\u00e9ment au contact de 6 semaines\n"))
                << texts;
            const std::string spread(c.spread);
            const std::string note =
                en ? "Dunor differs by " + spread +
                         "% between antigens given at the same visit. PCV 1 is the lower count. Either a vaccine was "
                         "not given, or it was given and not recorded.\n"
                   : "Dunor pr\u00e9sente un \u00e9cart de " + spread +
                         "\u202f% entre des antig\u00e8nes administr\u00e9s au m\u00eame contact. PCV 1 est l'effectif le plus bas. Soit "
                         "un vaccin n'a pas \u00e9t\u00e9 administr\u00e9, soit il l'a \u00e9t\u00e9 sans \u00eatre enregistr\u00e9.\n";
            EXPECT_EQ(has(texts, note), c.note) << texts;
            // In the case without a note the spread is an empty string, so the sentence built
            // above would not match any real note. Counting the shapes is what proves that no note
            // was drawn.
            if (!c.note) EXPECT_EQ(slide.count("//p:sp"), 1) << texts;  // the heading alone
            EXPECT_EQ(slide.count(ARROW), c.arrow ? 1 : 0) << c.high << " " << c.low;
            if (c.arrow) {
                EXPECT_TRUE(has(texts, en ? spread + "% gap\n" : "\u00e9cart " + spread + "\u202f%\n")) << texts;
                // Over Dunor, the first of two categories.
                EXPECT_EQ(slide.str(ARROW + "/p:spPr/a:xfrm/a:off/@x"),
                          std::to_string(1051560 + 10363200 / 4 - 128016));
            }
        }
    }
}

TEST_F(EpiDeckAnalysis, SameContactOnADistrictDeckComparesFacilities) {
    auto m = analysis_model("Dunor", "202601");
    analysis_facility(m, "CSI Beta", "Dunor", {"202601"});
    analysis_facility(m, "CSI alpha", "Dunor", {"202601"});
    epi_data::entry(m.facilities, "CSI Beta").set("MR1", 100);
    epi_data::entry(m.facilities, "CSI Beta").set("YF", 70);
    epi_data::entry(m.facilities, "CSI alpha").set("MR1", 40);
    epi_data::entry(m.facilities, "CSI alpha").set("YF", 40);
    // Were the areas read, AS Nord would appear as a third category or in place of the facilities;
    // the chart's category list below would then differ.
    epi_data::entry(m.health_areas, "AS Nord").set("MR1", 500);  // areas are not this slide's units
    const auto ctx = context_of(m, nullptr);
    pptx::Deck deck;
    pptx::_simultaneous(deck, ctx, {"MR1", "YF"}, "9-month contact");
    const SavedDeck saved = save_deck(deck, "same-contact-district");
    // Beta was added first and a capital B sorts before a small a in byte order, so this result
    // needs an order by name that ignores letter case.
    EXPECT_EQ(saved.chart(1).strs("(//c:ser)[1]/c:cat//c:pt/c:v"), (Names{"CSI alpha", "CSI Beta"}));
    const std::string texts = saved.texts(1);
    // Beta's spread is (100 - 70) / 100 = 30%, enough for both the note and the arrow, while
    // alpha's 40 and 40 give none.
    EXPECT_TRUE(has(texts, "CSI Beta differs by 30% between antigens given at the same visit. Yellow fever is the "
                           "lower count."))
        << texts;
    // Over the second of two categories.
    EXPECT_EQ(saved.slide(1).str(ARROW + "/p:spPr/a:xfrm/a:off/@x"),
              std::to_string(1051560 + 10363200 / 2 + 10363200 / 4 - 128016));
}

TEST_F(EpiDeckAnalysis, SameContactWithoutAUnitSaysSo) {
    const auto m = analysis_model("REGION", "202601");
    const auto ctx = context_of(m, nullptr);
    pptx::Deck deck;
    pptx::_simultaneous(deck, ctx, {"BCG", "OPV0"}, "birth contact");
    // No unit has a count for either antigen, so there is nothing to chart. As on the equity
    // slide, the heading stays and one sentence takes the place of chart and note.
    EXPECT_EQ(deck.charts, 0);
    EXPECT_EQ(save_deck(deck, "same-contact-none").texts(1),
              "Vaccines administered simultaneously at the birth contact\nNo data was returned for this period.\n");
}

TEST_F(EpiDeckAnalysis, SameContactTiesGoToTheEarlierUnitAndTheFirstAntigen) {
    // Birch is entered before Alder, so the result expected below shows that ties follow the order
    // of the names on the chart and not the order of entry.
    auto m = analysis_model("REGION", "202601");
    // Equal spreads of 25%: Alder comes first; its two lowest counts are
    // equal, and PCV 1 comes first in the group.
    for (const char* unit : {"Birch", "Alder"}) {
        epi_data::entry(m.districts, unit).set("Penta1", 100);
        epi_data::entry(m.districts, unit).set("PCV1", 75);
        epi_data::entry(m.districts, unit).set("OPV1", 75);
    }
    const auto ctx = context_of(m, nullptr);
    pptx::Deck deck;
    // Rota1 has no count in either district. It keeps its series and its colour on the chart, but
    // it is not read as a zero: that would make the spread 100% and Rota 1 the lowest, where the
    // note must say 25% and PCV 1.
    pptx::_simultaneous(deck, ctx, {"Penta1", "PCV1", "OPV1", "Rota1"}, "6-week contact");
    const SavedDeck saved = save_deck(deck, "same-contact-ties");
    EXPECT_EQ(saved.chart(1).strs("//c:ser/c:tx//c:v"), (Names{"Penta 1", "PCV 1", "OPV 1", "Rota 1"}));
    EXPECT_EQ(saved.chart(1).strs("//c:ser/c:spPr/a:solidFill/a:srgbClr/@val"),
              (Names{"00B050", "00B0F0", "FF0000", "FFFF00"}));
    const std::string texts = saved.texts(1);
    EXPECT_TRUE(has(texts, "Alder differs by 25% between antigens given at the same visit. PCV 1 is the lower count."))
        << texts;
    EXPECT_TRUE(has(texts, "25% gap\n")) << texts;
    EXPECT_EQ(saved.slide(1).str(ARROW + "/p:spPr/a:xfrm/a:off/@x"), std::to_string(1051560 + 10363200 / 4 - 128016));
}

// ---------------------------------------------------------------------------
// Months not sent beside the area slides' figures

namespace {

// Dunor over 2026Q1, each area with its facility: `sent` the months each
// facility's report was received in; 400 surviving infants a year each.
struct AreasSent {
    // Each name must begin with a prefix of three characters, as "AS " in "AS Alpha", which is cut
    // off to name the facility "Alpha IHC". The notes on the slides name both the area and its
    // facility, so the expected texts depend on this.
    AreasSent(const std::vector<std::pair<std::string, std::vector<std::string>>>& sent) {
        t.source = std::string(targets::MICROPLAN);
        t.year = "2026";
        for (const auto& [area, months] : sent) {
            const std::string facility = area.substr(3) + " IHC";
            // 400 a year is 100 for the quarter, so every area has a Penta 1 coverage of 60%. The
            // further antigens below give the HPV, pregnant women and malaria slides figures as
            // well; without them there could be no cell there to mark.
            analysis_area(t, m, area, "Dunor", 400, 60);
            for (const char* code : {"Penta3", "MR1", "RTSS1", "HPV_girls", "Td1"})
                epi_data::entry(m.health_areas, area).set(code, 30);
            analysis_facility(m, facility, "Dunor", months);
            // Ties the facility to its area. Reports are recorded by facility and the figures by
            // area, so this link is what lets a month not sent be charged to the right area.
            m.facility_area.set(facility, area);
        }
        t.scope.set("surviving_infants", 400.0 * static_cast<double>(sent.size()));
    }
    // Contexts are given the address of these targets, so the object must outlive each context
    // made from it; the tests hold it as a local declared before the context.
    targets::Targets t;
    epi_data::Model m = analysis_model("Dunor", "2026Q1");
};

}  // namespace

// Every area slide of a district deck names, in its note, the months the
// facilities of its areas did not send, as the report does under its
// tables; an area most of whose period is missing reads "(to validate)" in
// each cell of its figures (a target or a completeness keeps its own).
TEST_F(EpiDeckAnalysis, AreaSlidesNameTheMonthsNotSentAndMarkAMostlyMissingArea) {
    // Alpha's facility sent one month of three, so two are missing, which is most of the quarter.
    // Beta's sent all three and serves as the control: its row must carry no mark on any slide.
    const AreasSent areas({{"AS Alpha", {"202601"}}, {"AS Beta", {"202601", "202602", "202603"}}});
    const auto ctx = context_of(areas.m, &areas.t);
    pptx::Deck deck;
    deck.unit_header = "HEALTH AREA";
    deck.total_label = "DUNOR";
    // The order of these calls fixes the slide numbers used below. With two areas each grid fits
    // on one slide, so the grids are slides 1 to 5 and the equity chart is slide 6.
    pptx::_performance(deck, ctx);
    pptx::_hpv_slide(deck, ctx);
    pptx::_pregnant_women_slide(deck, ctx);
    pptx::_malaria_slide(deck, ctx);
    pptx::_unvaccinated_slide(deck, ctx);
    pptx::_equity(deck, ctx, "Penta1");
    const SavedDeck saved = save_deck(deck, "areas-months-not-sent");
    const std::string lacks = "1 health area's figures lack a month a facility did not send, counted in them as no "
                              "children: AS Alpha (Alpha IHC sent no report in February and March). To validate: "
                              "most of the period's reports of AS Alpha were not received";
    for (int slide = 1; slide <= 5; ++slide) {
        SCOPED_TRACE(slide);
        EXPECT_TRUE(has(saved.texts(slide), lacks)) << saved.texts(slide);
        const Rows rows = saved.rows(slide);
        // The performance grid's objectives stand over its areas.
        const std::size_t alpha = slide == 1 ? 2 : 1;
        ASSERT_GT(rows.size(), alpha + 1);
        ASSERT_EQ(rows[alpha][0], "AS Alpha");
        int marked = 0;
        for (std::size_t c = 1; c < rows[alpha].size(); ++c) {
            // The headings differ in letter case from slide to slide, so they are compared in
            // capitals, and by part of the word, to find the target and completeness columns.
            const std::string header = corvane::base::to_upper(rows[0][c]);
            const bool stands = header.find("TARGET") != std::string::npos || header.find("COMPL") != std::string::npos;
            const std::string& cell = rows[alpha][c];
            // A dash holds no figure to be doubted, so it too must stay unmarked.
            if (stands || cell == DASH) {
                EXPECT_FALSE(has(cell, "(to validate)")) << rows[0][c] << ": " << cell;
            } else {
                EXPECT_TRUE(cell.ends_with(" (to validate)")) << rows[0][c] << ": " << cell;
                ++marked;
            }
        }
        // Keeps the loop above from passing on a row that holds nothing but dashes, targets and
        // completeness.
        EXPECT_GT(marked, 0);
        for (const std::string& cell : rows[alpha + 1]) EXPECT_FALSE(has(cell, "(to validate)")) << cell;
    }
    // The equity chart has no row for an area, so its note gives just the number of areas and
    // sends the reader to the performance slide for the names.
    EXPECT_TRUE(has(saved.texts(6), " 1 health area's coverage lacks a month a facility did not send, counted as no "
                                    "children; the performance slide names them."))
        << saved.texts(6);
}

// A grid over several slides names on each the months its own areas lack,
// and none of another slide's.
TEST_F(EpiDeckAnalysis, EachSlideOfAPagedGridNamesOnlyItsOwnAreasMonthsNotSent) {
    std::vector<std::pair<std::string, std::vector<std::string>>> sent;
    // The leading zero keeps the order of the names the same as that of the numbers, so AS 30, the
    // one area with a missing month, comes last and falls on the second slide.
    for (int n = 1; n <= 30; ++n)
        sent.push_back({"AS " + std::string(n < 10 ? "0" : "") + std::to_string(n),
                        n == 30 ? std::vector<std::string>{"202601", "202602"}
                                : std::vector<std::string>{"202601", "202602", "202603"}});
    const AreasSent areas(sent);
    const auto ctx = context_of(areas.m, &areas.t);
    pptx::Deck deck;
    deck.unit_header = "HEALTH AREA";
    deck.total_label = "DUNOR";
    pptx::_unvaccinated_slide(deck, ctx);
    ASSERT_EQ(deck.slide_count(), 2u);
    const SavedDeck saved = save_deck(deck, "areas-paged-months-not-sent");
    EXPECT_FALSE(has(saved.texts(1), "sent no report")) << saved.texts(1);
    // The full stop straight after the bracket matters: with one month of three missing, no "To
    // validate" sentence may follow for this area.
    EXPECT_TRUE(has(saved.texts(2), "1 health area's figures lack a month a facility did not send, counted in them "
                                    "as no children: AS 30 (30 IHC sent no report in March)."))
        << saved.texts(2);
    // Two of three months received: no mark.
    for (const auto& row : saved.rows(2))
        for (const std::string& cell : row) EXPECT_FALSE(has(cell, "(to validate)")) << cell;
}

// The 14-week slide names Rota 3, given at that visit but not compared, with
// the spread it would show: the report's own sentence.
TEST_F(EpiDeckAnalysis, TheFourteenWeekSlideNamesRota3AsLeftOutAsTheReportDoes) {
    auto m = analysis_model("Dunor", "202601");
    analysis_facility(m, "Alpha", "Dunor", {"202601"});
    analysis_facility(m, "Beta", "Dunor", {"202601"});
    // With Rota 3, Alpha's spread is (100 - 40) / 100 = 60.0% and Beta's (80 - 70) / 80 = 12.5%,
    // so Alpha is named. Without it they are 2% and 0%, too little for a note, so the sentence has
    // to appear on a slide that has no other spread to report.
    for (const auto& [facility, penta3, pcv3, rota3] :
         std::vector<std::tuple<std::string, double, double, double>>{{"Alpha", 100, 98, 40}, {"Beta", 80, 80, 70}}) {
        epi_data::entry(m.facilities, facility).set("Penta3", penta3);
        epi_data::entry(m.facilities, facility).set("PCV3", pcv3);
        epi_data::entry(m.facilities, facility).set("Rota3", rota3);
    }
    // The district's own totals agree with the two facilities: 100 + 80, 98 + 80 and 40 + 70.
    m.indicators.set("Penta3", 180);
    m.indicators.set("PCV3", 178);
    m.indicators.set("Rota3", 110);
    for (const char* lang : {"en", "fr"}) {
        const ReportLanguage language(lang);
        const auto ctx = context_of(m, nullptr, lang);
        const std::string sentence = std::string(lang) == "en"
                                         ? "Rota 3, also given at the 14-week visit, is not compared with the antigens "
                                           "of that contact; compared with them, the widest spread is Alpha's, 60.0% "
                                           "(Rota 3 the lower count)."
                                         : "Rota 3, \u00e9galement administr\u00e9 \u00e0 la visite de 14 semaines, "
                                           "n'est pas compar\u00e9 aux antig\u00e8nes de ce contact ; compar\u00e9 "
                                           "\u00e0 eux, l'\u00e9cart le plus large est celui de Alpha, 60,0\u202f% "
                                           "(Rota 3 l'effectif le plus bas).";
        // The report's 4.1.4 says it so.
        const auto lines = s2::consistency(ctx);
        // The report must give the sentence as a line of its own, equal to the last character,
        // while on the slide it may stand among other text. Testing both against one string keeps
        // the two wordings from drifting apart.
        EXPECT_NE(std::find(lines.begin(), lines.end(), sentence), lines.end());
        pptx::Deck deck;
        pptx::_simultaneous(deck, ctx, {"Penta3", "PCV3", "OPV3", "IPV1"}, "14-week contact");
        EXPECT_TRUE(has(save_deck(deck, std::string("same-contact-rota3-") + lang).texts(1), sentence)) << lang;
        // Another contact says nothing of it.
        pptx::Deck other;
        // The model is the same, with its Rota 3 counts still in it, so it is the contact asked
        // for that decides whether the sentence appears.
        pptx::_simultaneous(other, ctx, {"MR1", "YF"}, "9-month contact");
        EXPECT_FALSE(has(save_deck(other, std::string("same-contact-9m-") + lang).texts(1), "Rota 3")) << lang;
    }
}
