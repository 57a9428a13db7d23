// The immunisation denominators: the record's look-ups and prorating, the
// antigen rule, the join key and the number reading as tables; the
// microplan source on workbooks written here; the CIS source on extracts
// written here; the join with a small org-unit tree.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "legacy/epi_report/import/ingest_support.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "office/xlsx_writer.hpp"

namespace fs = std::filesystem;
namespace targets = corvane::legacy::epi_report::targets;
namespace office = corvane::office;
using corvane::base::ValueError;
using targets::Targets;
using targets::Values;

namespace {

// Typed as optional<double> so that it fits the tables of cases and compares directly with what a
// look-up returns. It means "no figure held", which the tests keep apart from a held 0.
constexpr std::optional<double> NONE = std::nullopt;

// Builds the expected or given figures in the order written. Fields left out stay absent, so
// comparing with such a map also checks that a loader adds no field of its own.
Values values(std::initializer_list<std::pair<std::string, double>> entries) {
    Values out;
    for (const auto& [k, v] : entries) out.set(k, v);
    return out;
}

// Keeps the map's own order, so comparing with a list checks where each district stands as well as
// which ones are there.
std::vector<std::string> keys(const corvane::base::OrderedMap<Values>& map) {
    std::vector<std::string> out;
    for (const auto& [k, v] : map) out.push_back(k);
    return out;
}

// The message of the error a call throws.
template <class F>
std::string error_of(F call) {
    // A call that throws nothing yields the text at the end, so a test that expects a message
    // fails on it with a readable difference. Something thrown that is not a std::exception is not
    // caught here and reaches the test framework.
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

// ---------------------------------------------------------------------------
// The record

TEST(EpiTargets, ProratingCohortsAndStocks) {
    Targets t{.source = "microplan", .year = "2026"};
    // Three kinds of field side by side: a yearly cohort, a population that is a stock, and a
    // cohort whose held figure is 0. A fourth, pregnant_women, is left out on purpose to stand for
    // a missing one.
    t.scope = values({{"surviving_infants", 1200}, {"population_estimated", 50000}, {"live_births", 0}});
    struct Case {
        const char* field;
        int months;
        std::optional<double> expected;
    };
    // A cohort is cut to its months: 1200 over 3 months is 1200 * 3 / 12 = 300. A stock is the
    // same for one month as for twelve. No months, or fewer, give no figure for either kind. A
    // cohort of 0 stays 0 over six months, whereas a missing field gives none, so zero and missing
    // never merge.
    for (const Case& c : {Case{"surviving_infants", 3, 300.0}, Case{"surviving_infants", 12, 1200.0},
                          Case{"surviving_infants", 1, 100.0}, Case{"surviving_infants", 0, NONE},
                          Case{"surviving_infants", -2, NONE}, Case{"population_estimated", 1, 50000.0},
                          Case{"population_estimated", 12, 50000.0}, Case{"population_estimated", 0, NONE},
                          Case{"live_births", 6, 0.0}, Case{"pregnant_women", 12, NONE}})
        EXPECT_EQ(t.prorated(c.field, c.months), c.expected) << c.field << " " << c.months;
    // An unrounded quotient.
    t.scope.set("children_12_23m", 1000);
    // 1000 / 12 is 83.33 without end, and it must come back unrounded: rounding belongs to the
    // printed targets. The comparison allows the last few bits to differ, since the order of
    // multiplying and dividing can change them.
    EXPECT_DOUBLE_EQ(*t.prorated("children_12_23m", 1), 1000.0 / 12.0);
    EXPECT_EQ(t.get("pregnant_women"), NONE);
    EXPECT_EQ(t.get("surviving_infants"), 1200.0);
}

TEST(EpiTargets, HealthAreasAreFoundUnderAnySpellingOfTheirKey) {
    Targets t{.source = "microplan", .year = "2026"};
    // The key is written by hand, already folded as join_key would fold "Main-Town", because set()
    // is used here and not add_area. The look-ups below must fold the caller's spelling to this
    // same key.
    t.areas.set("maintown", {values({{"surviving_infants", 240}, {"population_official", 8000}}), "Main-Town", "Dunor"});
    for (const char* spelling : {"Main-Town", "MAIN TOWN", "main town", "Main.Town"}) {
        // The assertion stops the test at a null entry, since the lines after it dereference the
        // pointer.
        ASSERT_NE(t.area_entry(spelling), nullptr) << spelling;
        EXPECT_EQ(t.area_entry(spelling)->name, "Main-Town");
        EXPECT_EQ(t.area_entry(spelling)->district, "Dunor");
        EXPECT_EQ(t.area(spelling, "surviving_infants"), 240.0);
        // An area is prorated by the same rule as the scope: 240 infants over 3 months are 60,
        // while the population of 8000 stays whole.
        EXPECT_EQ(t.area_prorated(spelling, "surviving_infants", 3), 60.0);
        EXPECT_EQ(t.area_prorated(spelling, "population_official", 3), 8000.0);
    }
    // A field the area lacks and an area nobody holds both come back as no figure. Only area_entry
    // tells them apart, by returning null for the unknown area.
    EXPECT_EQ(t.area("Main Town", "girls_9y"), NONE);
    EXPECT_EQ(t.area_prorated("Main Town", "girls_9y", 12), NONE);
    EXPECT_EQ(t.area("Elsewhere", "surviving_infants"), NONE);
    EXPECT_EQ(t.area_entry("Elsewhere"), nullptr);
    EXPECT_EQ(t.area_prorated("Main Town", "surviving_infants", 0), NONE);
}

// Whole numbers that add up to the whole: the largest fractions take the
// units left over, the earlier part on a tie; a missing part takes none.
TEST(EpiTargets, ApportionAddsUpToTheRoundedWhole) {
    using Parts = std::vector<std::optional<double>>;
    struct Case {
        const char* what;
        Parts parts;
        std::optional<double> whole;
        Parts printed;
    };
    // The printed figures follow when the parts are first scaled to the rounded whole. With 10.4
    // and 20.4 of 30.8, the whole is 31 and the parts become 10.47 and 20.53; their floors make
    // 30, and the unit left goes to the larger fraction, giving 10 and 21. The raw fractions are
    // both .4 and would not settle it. Without a whole, 2.5 gives 2 and 3.5 gives 4: a half goes
    // to the even number.
    const std::vector<Case> cases{
        // Rounded alone these give 233 + 233 + 233 + 234 = 933 of 931.
        {"four quarters", {232.75, 232.75, 232.75, 233.25}, 930.75, {233, 233, 232, 233}},
        {"a tie goes to the earlier part", {0.5, 0.5}, 1.0, {1, 0}},
        {"three equal thirds", {100.0 / 3, 100.0 / 3, 100.0 / 3}, 100.0, {34, 33, 33}},
        {"a single area is the whole", {671.75}, 671.75, {672}},
        {"an area with no target stays without", {10.4, NONE, 20.4}, 30.8, {10, NONE, 21}},
        {"a whole the parts miss by a unit", {50.2, 49.9}, 101.0, {51, 50}},
        {"no whole: each rounded alone", {2.5, 3.5}, NONE, {2, 4}},
        {"parts that add up to nothing", {0.0, 0.0}, 0.0, {0, 0}},
        {"no parts", {}, 12.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The result has one entry for each part, in the same places, so a caller can match it to
        // its areas by position, including the part that has no figure.
        EXPECT_EQ(targets::apportion(c.parts, c.whole), c.printed);
    }
}

// An area's printed target is its share of its district's printed target
// where the areas make the district's figure (within the source's own
// rounding), else of their own sum; a district whose areas do not make it
// keeps its own.
TEST(EpiTargets, AreaPrintedTargetsAddUpToTheirDistricts) {
    // Two districts for the two outcomes: Orrin's four areas sum to 932 beside its own 931, a
    // difference small enough to count as rounding, while Dunor's areas come nowhere near 2420.
    Targets t{.source = "microplan", .year = "2026"};
    t.districts.set("Orrin", values({{"surviving_infants", 931}, {"girls_9y", 400}}));
    t.districts.set("Dunor", values({{"surviving_infants", 2420}}));
    for (const auto& [name, infants] : std::vector<std::pair<std::string, double>>{
             {"Alpha", 233}, {"Beta", 233}, {"Gamma", 233}, {"Delta", 233}})
        t.add_area(name, "Orrin").values = values({{"surviving_infants", infants}});
    t.add_area("Main Town", "Dunor").values = values({{"surviving_infants", 1816}});
    t.add_area("Outside", "Dunor").values = values({{"surviving_infants", 9}});
    // Set by hand, as the join would fill it. An area named here has no place in the tree, so it
    // is not counted as a part of its district although it was added under Dunor.
    t.unmatched_workbook = {"Outside"};
    // 932 over four areas against the district's 931: within the source's
    // rounding, so a quarter's areas share the district's 232.75 -> 233.
    EXPECT_TRUE(t.areas_make_district("Orrin", "surviving_infants"));
    std::vector<std::optional<double>> quarter;
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"})
        quarter.push_back(t.area_printed(*t.area_entry(name), "surviving_infants", 3));
    // Each area's quarter is 233 * 3 / 12 = 58.25. The four floors make 232, one short of the 233
    // printed for the district, and with equal fractions the first area takes that unit.
    EXPECT_EQ(quarter, (std::vector<std::optional<double>>{59, 58, 58, 58}));
    // Over the year the district's own 931, not the areas' 932.
    double year = 0;
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"})
        year += *t.area_printed(*t.area_entry(name), "surviving_infants", 12);
    // Rounding each area alone would print 933 less one, 932, beside a district line of 931.
    // Scaled to 931 each area is 232.75, so three of the four are printed as 233 and one as 232.
    EXPECT_EQ(year, 931);
    // No area holds the girls: none, whatever the district holds.
    EXPECT_FALSE(t.areas_make_district("Orrin", "girls_9y"));
    // The district's 400 girls are not spread over areas that have no figure: a missing area
    // target stays missing.
    EXPECT_EQ(t.area_printed(*t.area_entry("Alpha"), "girls_9y", 3), NONE);
    // Dunor's one area in the tree makes no part of its 2,420 of its own:
    // it keeps its figure, and the area outside the tree is rounded alone.
    EXPECT_FALSE(t.areas_make_district("Dunor", "surviving_infants"));
    // 1816 * 3 / 12 is exactly 454, not a share of the 605 that a quarter of 2420 would make. The
    // area outside the tree has 9 * 3 / 12 = 2.25 and prints 2.
    EXPECT_EQ(t.area_printed(*t.area_entry("Main Town"), "surviving_infants", 3), 454);
    EXPECT_EQ(t.area_printed(*t.area_entry("Outside"), "surviving_infants", 3), 2);
    EXPECT_EQ(t.area_printed(*t.area_entry("Main Town"), "surviving_infants", 0), NONE);
}

// A second record is made after the first was filled, so figures or join lists shared between
// records would show here. An empty year_substituted means that the year asked for was the one
// used.
TEST(EpiTargets, EachRecordStartsEmpty) {
    Targets a{.source = "cis", .year = "2025"};
    a.scope.set("live_births", 1);
    a.unmatched_tree.push_back("x");
    const Targets b{.source = "cis", .year = "2025"};
    EXPECT_TRUE(b.scope.empty());
    EXPECT_TRUE(b.unmatched_tree.empty());
    EXPECT_EQ(b.year_substituted, "");
}

TEST(EpiTargets, DenominatorOfEachAntigen) {
    struct Case {
        const char* antigen;
        std::optional<std::string_view> field;
    };
    // The names are matched letter for letter. "BCG" has its own denominator, but "bcg" is not
    // recognised and falls to the default, surviving infants. HepB0 alone has no denominator at
    // all, and "hepb0" shows that this exception too depends on the exact letters.
    std::vector<Case> cases{{"HepB0", std::nullopt},
                            {"BCG", "live_births"},
                            {"OPV0", "live_births"},
                            {"HPV", "girls_9y"},
                            {"HPV_girls", "girls_9y"},
                            {"HPV_boys", "girls_9y"},
                            {"MR2", "children_12_23m"},
                            {"RTSS4", "children_12_23m"},
                            {"RTSS1", "children_3_11m"},
                            {"RTSS2", "children_3_11m"},
                            {"RTSS3", "children_3_11m"},
                            {"bcg", "surviving_infants"},
                            {"hepb0", "surviving_infants"},
                            {"td1", "surviving_infants"}};
    for (const char* td : {"Td1", "Td2", "Td3", "Td4", "Td5"}) cases.push_back({td, "pregnant_women"});
    // These get the default as well, so this list cannot tell a rule written for an antigen from
    // the fall-through. It guards against one of them being caught by a rule meant for another,
    // such as MR1 by that of MR2.
    for (const char* infant : {"OPV1", "OPV2", "OPV3", "IPV1", "IPV2", "Penta1", "Penta2", "Penta3", "PCV1", "PCV2",
                               "PCV3", "Rota1", "Rota2", "Rota3", "MR1", "YF"})
        cases.push_back({infant, "surviving_infants"});
    for (const auto& c : cases) EXPECT_EQ(targets::denominator_name(c.antigen), c.field) << c.antigen;
}

TEST(EpiTargets, JoinKeys) {
    struct Case {
        const char* name;
        const char* key;
    };
    // Letter case, accents, blanks and punctuation go, digits stay, so North 1 and North 2 never
    // join. The prefix "AS" is dropped in any case but only before a blank with a name after it:
    // "as  porta" gives "porta", "AS-PORTA" keeps it as "asporta", and "AS" alone stays "as". A
    // name of nothing but punctuation gives the empty key.
    for (const Case& c : {Case{"Main-Town", "maintown"}, Case{"MAIN TOWN", "maintown"}, Case{"main town", "maintown"},
                          Case{"North 1", "north1"}, Case{"North 2", "north2"}, Case{" -'.. ", ""}, Case{"", ""},
                          Case{"Bélair", "belair"}, Case{"Saint-Jean d'Ouest", "saintjeandouest"},
                          Case{"ÉCOLE", "ecole"}, Case{"AS PORTA", "porta"}, Case{"AS Porta", "porta"},
                          Case{"as  porta", "porta"}, Case{"AS-PORTA", "asporta"}, Case{"Asbury", "asbury"},
                          Case{"AS", "as"}, Case{"Pôrta", "porta"}})
        EXPECT_EQ(targets::join_key(c.name), c.key) << c.name;
}

TEST(EpiTargets, NumbersFromTexts) {
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    // Commas and blanks are taken as separators of thousands and dropped, so "12,5" reads as 125
    // and not as twelve and a half. The whole text must then be a number: "12abc" gives none. The
    // words "nan" and "inf", and 1e999, which is too large for a double, give none as well, so a
    // sum can't be spoiled by them.
    for (const Case& c : {Case{"1,234", 1234.0}, Case{"1 234", 1234.0}, Case{"12,5", 125.0}, Case{"-40", -40.0},
                          Case{"0", 0.0}, Case{"", NONE}, Case{"   ", NONE}, Case{"n/a", NONE}, Case{" 250 ", 250.0},
                          Case{"2.5e3", 2500.0}, Case{"+7", 7.0}, Case{"1,234.5", 1234.5}, Case{"12abc", NONE},
                          Case{"nan", NONE}, Case{"inf", NONE}, Case{"1e999", NONE}, Case{"\t3\n", 3.0}})
        EXPECT_EQ(targets::number(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(targets::number(std::string("1 234")), 1234.0);
}

TEST(EpiTargets, NumbersFromCellsAndExtractValues) {
    using office::XlsxCell;
    EXPECT_EQ(targets::number(XlsxCell::number(250, true)), 250.0);
    EXPECT_EQ(targets::number(XlsxCell::number(-3.5, false)), -3.5);
    EXPECT_EQ(targets::number(XlsxCell::number(0, true)), 0.0);
    // A text cell is read by the same rule as a plain text, so a figure typed with a blank between
    // the thousands still counts.
    EXPECT_EQ(targets::number(XlsxCell::text("1 234")), 1234.0);
    EXPECT_EQ(targets::number(XlsxCell()), NONE);
    // Dates and truth values are numbers inside the file; their text is not.
    EXPECT_EQ(targets::number(XlsxCell::date(office::date_from_serial(46023))), NONE);
    EXPECT_EQ(targets::number(XlsxCell::boolean(true)), NONE);
    EXPECT_EQ(targets::number(XlsxCell::boolean(false)), NONE);
    EXPECT_EQ(targets::number(XlsxCell::error("#DIV/0!")), NONE);

    using Json = nlohmann::ordered_json;
    // Extract values may be numbers or texts. A truth value is not taken as 1, and an array is
    // refused even when it holds a single number.
    EXPECT_EQ(targets::number(Json(250)), 250.0);
    EXPECT_EQ(targets::number(Json(12.5)), 12.5);
    EXPECT_EQ(targets::number(Json("2,140")), 2140.0);
    EXPECT_EQ(targets::number(Json(nullptr)), NONE);
    EXPECT_EQ(targets::number(Json(true)), NONE);
    EXPECT_EQ(targets::number(Json::array({1})), NONE);
    // For the JSON library a NaN is of number type, so a check of the type alone would let it
    // through; the value itself has to be finite.
    EXPECT_EQ(targets::number(Json(std::nan(""))), NONE);
}

// ---------------------------------------------------------------------------
// A small deployment: a tree of two districts, a workbook, extracts

namespace {

using office::XlsxRow;
using office::XlsxValue;

// The literal goes through std::string, so the cell is built from a text and not from a pointer.
// With its two neighbours it lets the sheets below be written as rows of a table.
XlsxValue T(const char* text) { return std::string(text); }
XlsxValue N(double v) { return v; }
// A cell with nothing in it, as distinct from T(""), which holds an empty text. The tests of
// repeated rows use both as an area's name.
const XlsxValue E{};

// Dunor (Main Town, North 1, Upper Town, Lakeside), Ash Vale (Ash, Upper
// Town again), one area without a parent and one whose parent is unknown.
std::string join_tree() {
    // Level 3 entries are districts and level 4 ones are areas. "Upper Town" and "AS UPPER TOWN"
    // fold to one key in two districts, which makes that name ambiguous under REGION. The area
    // whose level is the text "4" and the level 5 entry must never appear in a join list. That
    // leaves eight areas, four of them in Dunor.
    return R"([
 {"id": "BxcwVS7acCS", "name": "Lowmarch", "level": 2},
 {"id": "dDunor00001", "name": "District Dunor", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "dAsh0000001", "name": "Ash Vale", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "aMain000001", "name": "AS MAIN TOWN", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "aNorth00001", "name": "AS North 1", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "aUpper00001", "name": "Upper Town", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "aLake000001", "name": "AS Lakeside", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "aAsh0000001", "name": "AS Ash", "level": 4, "parent": {"id": "dAsh0000001"}},
 {"id": "aUpper00002", "name": "AS UPPER TOWN", "level": 4, "parent": {"id": "dAsh0000001"}},
 {"id": "aOrphan0001", "name": "AS Orphan", "level": 4},
 {"id": "aLost000001", "name": "AS Lost", "level": 4, "parent": {"id": "gone0000001"}},
 {"id": "aText000001", "name": "AS Textlevel", "level": "4", "parent": {"id": "dDunor00001"}},
 {"id": "fMain000001", "name": "CSI Main", "level": 5, "parent": {"id": "aMain000001"}}
])";
}

// Each test of this fixture writes its own workbook or extract where the loaders look, then loads
// it through the public functions. Only the org-unit tree is the same for all of them.
class TargetsDeployment : public corvane::testing::epi::IngestDeployment {
protected:
    void write_metadata() override {
        // The base class writes its metadata first. The tree is put after it, so that this tree is
        // the one the join reads under that name.
        IngestDeployment::write_metadata();
        corvane::testing::epi::put(res() / "metadata" / "orgunit_tree_LM.json", join_tree());
    }

    // The year in the file name is fixed. The microplan loader opens this file whatever year it is
    // asked for.
    fs::path references() const { return res() / "references" / "microplan_targets_2026.xlsx"; }
    fs::path metadata_file(const std::string& name) const { return res() / "metadata" / name; }

    // A workbook of the two sheets, written where the program looks.
    void workbook(const std::vector<XlsxRow>& districts, const std::vector<XlsxRow>& areas,
                  const fs::path& where = {}) {
        // The titles matter: a book without "HA TARGETS" is refused with an error that names the
        // sheet. Either list may be empty, which leaves its sheet without rows, a case the failure
        // test uses. An empty path means the usual place, and the folders are made first because
        // saving needs them.
        office::XlsxWorkbook book;
        auto& hd = book.active();
        hd.set_title("HD TARGETS");
        for (const auto& r : districts) hd.append(r);
        auto& ha = book.add_sheet("HA TARGETS");
        for (const auto& r : areas) ha.append(r);
        const fs::path file = where.empty() ? references() : where;
        fs::create_directories(file.parent_path());
        book.save(file);
    }
    void extract(const std::string& year, const std::string& text) {
        // The year is part of the file name, and that is how the loader finds a year's extract.
        // Several tests call this again for the same year and expect the next load to see the new
        // text, so a loader that kept an extract in memory would break them.
        corvane::testing::epi::put(metadata_file("cis_population_" + year + ".json"), text);
    }

    static std::vector<XlsxRow> usual_districts() {
        // The Ash Vale row stops before live births, so that figure is missing and not 0. The last
        // row has a text in the region column only: without a district name it is no district, and
        // it has no figures to add.
        return {{T("Region"), T("District sanitaire"), T("Population totale estimee"), T("0_11_mois estimees"),
                 T("Naissance_vivante_estime")},
                {T("LM"), T("District Dunor"), N(50000), N(1900), N(2000)},
                {T("LM"), T("Ash Vale"), N(30000), N(1100)},
                {T("TOTAL")}};
    }
    static std::vector<XlsxRow> usual_areas() {
        // The areas add up to their districts: 700 + 600 + 400 + 200 = 1900 for Dunor and 800 +
        // 300 = 1100 for Ash Vale. Newfield is not in the tree and Lakeside is in the tree but not
        // here, so each side of the join has a miss.
        return {{T("Region"), T("District"), T("Aire"), T("0_11_mois estimees")},
                {T("LM"), T("District Dunor"), T("AS Main-Town"), N(700)},
                {T("LM"), T("District Dunor"), T("AS North 1"), N(600)},
                {T("LM"), T("District Dunor"), T("AS Upper Town"), N(400)},
                {T("LM"), T("District Dunor"), T("AS Newfield"), N(200)},
                {T("LM"), T("Ash Vale"), T("AS Ash"), N(800)},
                {T("LM"), T("Ash Vale"), T("Upper-Town"), N(300)}};
    }
};

}  // namespace

// ---- microplan

TEST_F(TargetsDeployment, MicroplanRegionInAnyCaseSumsEveryDistrict) {
    workbook(usual_districts(), usual_areas());
    for (const char* scope : {"REGION", "region", "Region"}) {
        const Targets t = targets::load_microplan(scope, "2026");
        EXPECT_EQ(t.source, "microplan");
        EXPECT_EQ(keys(t.districts), (std::vector<std::string>{"Dunor", "Ash Vale"}));
        // The scope is summed over the districts: 50000 + 30000 and 1900 + 1100. Ash Vale's
        // missing live births leave the sum at Dunor's 2000 and do not make it missing.
        EXPECT_EQ(t.scope, values({{"population_estimated", 80000}, {"surviving_infants", 3000}, {"live_births", 2000}}))
            << scope;
        // Live births only in Dunor: the sum over the districts that carry it.
        EXPECT_EQ(t.get("live_births"), 2000.0);
        EXPECT_EQ(t.get("children_3_11m"), NONE);
        // Every area of the region; Upper Town of each district is its own,
        // found within its district, and no name alone stands for both.
        EXPECT_EQ(t.areas.size(), 6u);
        // The district is a second part of the look-up and is folded like the name, so "dunor" and
        // "ASH VALE" work. Without it the name fits two areas and the look-up returns null, so
        // neither is picked by chance.
        ASSERT_NE(t.area_entry("upper town", "Dunor"), nullptr);
        EXPECT_EQ(t.area_entry("upper town", "dunor")->value("surviving_infants"), 400.0);
        EXPECT_EQ(t.area_entry("Upper-Town", "ASH VALE")->value("surviving_infants"), 300.0);
        EXPECT_EQ(t.area_entry("Upper Town", "Ash Vale")->district, "Ash Vale");
        EXPECT_EQ(t.area_entry("Upper Town"), nullptr);
        EXPECT_EQ(t.area("upper town", "surviving_infants"), NONE);
        // The district given must be the area's own: Ash is found by name alone, but not when it
        // is asked for within Dunor.
        EXPECT_EQ(t.area_entry("Ash", "Dunor"), nullptr);
        EXPECT_EQ(t.area("Ash", "surviving_infants"), 800.0);
        EXPECT_EQ(t.unmatched_workbook, (std::vector<std::string>{"Newfield"}));
        // The tree's names are listed without their "AS" and sorted. Lost has an unknown parent
        // and Orphan has none, so they belong to no district and only a region-wide load lists
        // them.
        EXPECT_EQ(t.unmatched_tree, (std::vector<std::string>{"Lakeside", "Lost", "Orphan"}));
    }
}

TEST_F(TargetsDeployment, MicroplanDistrictScopes) {
    workbook(usual_districts(), usual_areas());
    for (const char* scope : {"Dunor", "DUNOR", "dunor"}) {
        const Targets t = targets::load_microplan(scope);
        // Under a district scope the figures are that district's row alone, while the districts
        // themselves all stay in the record. The areas are narrowed to the four of Dunor, so
        // "Upper Town" is no longer ambiguous and is found by name alone.
        EXPECT_EQ(t.scope, values({{"population_estimated", 50000}, {"surviving_infants", 1900}, {"live_births", 2000}}));
        // Every district stays; only Dunor's areas.
        EXPECT_EQ(keys(t.districts), (std::vector<std::string>{"Dunor", "Ash Vale"}));
        EXPECT_EQ(t.areas.size(), 4u);
        EXPECT_EQ(t.area_entry("Main Town")->name, "Main-Town");
        EXPECT_EQ(t.area_entry("Main Town")->district, "Dunor");
        EXPECT_EQ(t.area("Upper Town", "surviving_infants"), 400.0);
        EXPECT_EQ(t.area_entry("Ash"), nullptr);
        // Main-Town joins MAIN TOWN; the text level is no level.
        EXPECT_EQ(t.unmatched_workbook, (std::vector<std::string>{"Newfield"}));
        EXPECT_EQ(t.unmatched_tree, (std::vector<std::string>{"Lakeside"}));
        EXPECT_EQ(t.year_substituted, "");
    }
    const Targets ash = targets::load_microplan("ash vale");
    // No live births here: the row for Ash Vale ends before that column, and the field must be
    // absent, not 0.
    EXPECT_EQ(ash.scope, values({{"population_estimated", 30000}, {"surviving_infants", 1100}}));
    EXPECT_TRUE(ash.unmatched_workbook.empty());
    EXPECT_TRUE(ash.unmatched_tree.empty());
}

TEST_F(TargetsDeployment, MicroplanRefusesADistrictItDoesNotName) {
    workbook(usual_districts(), usual_areas());
    // "District " is taken off the names in the sheet but not off the scope asked for, and blanks
    // around the scope are not trimmed. Letter case alone is forgiven. The message puts the name
    // in single quotes, or in double quotes when the name itself holds a single one.
    EXPECT_EQ(error_of([] { targets::load_microplan("District Dunor"); }), "No microplan targets for 'District Dunor'");
    EXPECT_EQ(error_of([] { targets::load_microplan("O'Hara"); }), "No microplan targets for \"O'Hara\"");
    EXPECT_EQ(error_of([] { targets::load_microplan(" Dunor"); }), "No microplan targets for ' Dunor'");
    EXPECT_THROW(targets::load(targets::MICROPLAN, "Nowhere"), ValueError);
}

TEST_F(TargetsDeployment, MicroplanRepeatedRowsAndTotalLines) {
    // The second Dunor row replaces the first entirely: its blank population does not fall back to
    // 50000, so only the 2000 infants remain. "Upper Town" and "UpperTown" share a key, and there
    // too the later row wins, name included. The last three area rows have no name once the prefix
    // is off, and are dropped.
    workbook({{T("Region"), T("District"), T("Population totale estimee"), T("0_11_mois estimees")},
              {T("LM"), T("District Dunor"), N(50000), N(1900)},
              {T("LM"), T("Ash Vale"), N(30000), N(1100)},
              {T("LM"), T("Dunor"), E, N(2000)},  // the later row wins whole, in the first one's place
              {T("LM"), N(0), N(5), N(5)},        // a zero name is no name
              {T("Total"), T("Total"), N(80000), N(3100)}},
             {{T("Region"), T("District"), T("Aire"), T("0_11_mois estimees")},
              {T("LM"), T("Dunor"), T("Upper Town"), N(400)},
              {T("LM"), T("Dunor"), T("UpperTown"), N(450)},
              {T("LM"), T("Dunor"), E, N(999)},
              {T("LM"), T("Dunor"), T(""), N(999)},
              {T("LM"), T("Dunor"), T("AS "), N(999)}});
    const Targets dunor = targets::load_microplan("Dunor");
    EXPECT_EQ(keys(dunor.districts), (std::vector<std::string>{"Dunor", "Ash Vale", "Total"}));
    EXPECT_EQ(dunor.scope, values({{"surviving_infants", 2000}}));
    ASSERT_EQ(dunor.areas.size(), 1u);
    EXPECT_EQ(dunor.area_entry("upper town")->name, "UpperTown");
    EXPECT_EQ(dunor.area("upper town", "surviving_infants"), 450.0);
    // A total line named otherwise is one more district.
    const Targets region = targets::load_microplan("REGION");
    // Dunor, Ash Vale and Total all count: 2000 + 1100 + 3100 = 6200 infants, and 30000 + 80000 =
    // 110000 people, as Dunor has no population left. The last line is summed because its district
    // column holds a name.
    EXPECT_EQ(region.scope, values({{"surviving_infants", 6200}, {"population_estimated", 110000}}));
}

TEST_F(TargetsDeployment, MicroplanHeaderVariants) {
    // Headers are matched without regard to case or outer blanks, and several wordings lead to one
    // field. Two columns may therefore feed the same field: Dunor's 48000 is replaced by 47000 to
    // its right, but Ash Vale keeps 29000 because its right-hand cell, "n/a", is no number. In the
    // same way 900 survives a blank and 300 gives way to 350.
    workbook({{T("Region"), T("District"), T("  Population Totale Officielle "), T("Population totale officiel"),
               T("Population totale estimée"), T("Population  totale estimee"), T("SUM OF CIBLE_3_11_MOIS_EST"),
               T("Sum of Cible_3_11_mois_estime"), T("12_23 mois estimes"), T("Cibles 12_59_mois estimees"),
               T("Cibles 0-59mois estimes"), T("Remarks")},
              {T("LM"), T("Dunor"), N(48000), N(47000), N(1), N(2), N(900), E, N(1500), N(6000), N(7500), N(3)},
              {T("LM"), T("Ash Vale"), N(29000), T("n/a"), E, E, N(300), N(350), E, E, E, T("x")}},
             {{T("Region"), T("District"), T("Aire")}});
    const Targets t = targets::load_microplan("REGION");
    // The right-hand column of a field wins when it holds a number.
    EXPECT_EQ(t.districts.at("Dunor"), values({{"population_official", 47000},
                                               {"children_3_11m", 900},
                                               {"children_12_23m", 1500},
                                               {"children_12_59m", 6000},
                                               {"children_0_59m", 7500}}));
    EXPECT_EQ(t.districts.at("Ash Vale"), values({{"population_official", 29000}, {"children_3_11m", 350}}));
    // An accented header and a doubled blank map to nothing.
    EXPECT_EQ(t.get("population_estimated"), NONE);
    // 47000 + 29000, so the sum uses the figure that won in each district and does not count the
    // two official columns twice.
    EXPECT_EQ(t.get("population_official"), 76000.0);
    // A header row alone: no areas, and the join still runs: every area of
    // the tree, Upper Town of Dunor and of Ash Vale two of them.
    EXPECT_TRUE(t.areas.empty());
    EXPECT_EQ(t.unmatched_tree.size(), 8u);
    const Targets dunor = targets::load_microplan("Dunor");
    // The names sort by their bytes, so capitals come before small letters. The spelling is the
    // tree's own, hence "MAIN TOWN" beside "North 1".
    EXPECT_EQ(dunor.unmatched_tree, (std::vector<std::string>{"Lakeside", "MAIN TOWN", "North 1", "Upper Town"}));
    EXPECT_TRUE(dunor.unmatched_workbook.empty());
}

TEST_F(TargetsDeployment, MicroplanReadsTheStoredResultsOfFormulas) {
    office::XlsxWorkbook book;
    auto& hd = book.active();
    hd.set_title("HD TARGETS");
    hd.append({T("Region"), T("District"), T("Population totale estimee"), T("Naissance_vivante_estime"),
               T("0_11_mois estimees")});
    hd.append({T("LM"), T("Dunor"), N(50000)});
    // The last argument is the result stored with the formula, as a spreadsheet program would
    // leave it. The loader needs it, since a cell like this holds no plain number.
    hd.set_formula("D2", "=ROUND(C2*0.0405,0)", 2025);
    hd.set_formula("E2", "=ROUND(C2*0.0378,0)", 1890);
    auto& ha = book.add_sheet("HA TARGETS");
    ha.append({T("Region"), T("District"), T("Aire"), T("0_11_mois estimees")});
    ha.append({T("LM"), T("Dunor"), T("AS Main Town")});
    // E2 is blank, so working the formula out would give 0. Getting 640 shows that the stored
    // result is read and that nothing is calculated.
    ha.set_formula("D2", "=ROUND(E2*2,0)", 640);
    fs::create_directories(references().parent_path());
    book.save(references());
    const Targets t = targets::load_microplan("Dunor");
    EXPECT_EQ(t.scope, values({{"population_estimated", 50000}, {"live_births", 2025}, {"surviving_infants", 1890}}));
    EXPECT_EQ(t.area("main town", "surviving_infants"), 640.0);
}

TEST_F(TargetsDeployment, MicroplanAreaNames) {
    workbook(usual_districts(), {{T("Region"), T("District"), T("Aire"), T("0_11_mois estimees")},
                                 {T("LM"), T("Dunor"), T("AS Upper Town"), N(1)},
                                 {T("LM"), T("Dunor"), T("As Main Town"), N(2)},
                                 {T("LM"), T("Dunor"), T("BAS VALLEY"), N(3)},
                                 {T("LM"), T("Dunor"), T("  North 1  "), N(4)}});
    const Targets t = targets::load_microplan("dunor");
    std::vector<std::string> names;
    for (const auto& [key, area] : t.areas) names.push_back(area.name);
    // The name kept for an area loses "AS " only in capitals, and also inside a word: "BAS VALLEY"
    // becomes "BVALLEY", while "As Main Town" stays whole. Outer blanks are trimmed. The join does
    // not depend on this name being tidy, because the key is folded again on its own.
    EXPECT_EQ(names, (std::vector<std::string>{"Upper Town", "As Main Town", "BVALLEY", "North 1"}));
    // "As Main Town" joins the tree's "AS MAIN TOWN": the prefix is folded
    // in any case, as the letters are.
    EXPECT_EQ(t.unmatched_workbook, (std::vector<std::string>{"BVALLEY"}));
    EXPECT_EQ(t.unmatched_tree, (std::vector<std::string>{"Lakeside"}));
}

TEST_F(TargetsDeployment, MicroplanYearSelectsNothing) {
    workbook(usual_districts(), usual_areas());
    const Targets a = targets::load_microplan("Dunor", "2024");
    const Targets b = targets::load_microplan("Dunor", std::string(targets::MICROPLAN_YEAR));
    // The record carries the year it was asked for although the figures come from the one
    // workbook. This is not reported as a substitution, unlike the CIS source, which names the
    // year it fell back to.
    EXPECT_EQ(a.year, "2024");
    EXPECT_EQ(a.year_substituted, "");
    EXPECT_EQ(a.scope, b.scope);
    EXPECT_EQ(a.areas, b.areas);
    EXPECT_EQ(targets::microplan_file_name(), "microplan_targets_2026.xlsx");
}

TEST_F(TargetsDeployment, MicroplanInTheResourceRootComesFirst) {
    workbook(usual_districts(), usual_areas());
    // Both files exist, so the 5 can only come from the one in the resource root. The headers "R",
    // "D" and "A" show that the leading columns are read by their position, while the columns of
    // figures are found by their header.
    workbook({{T("R"), T("D"), T("0_11_mois estimees")}, {T("LM"), T("Dunor"), N(5)}}, {{T("R"), T("D"), T("A")}},
             res() / "microplan_targets_2026.xlsx");
    EXPECT_EQ(targets::load_microplan("Dunor").scope, values({{"surviving_infants", 5}}));
}

TEST_F(TargetsDeployment, MicroplanFailures) {
    EXPECT_THROW(targets::load_microplan("REGION"), ValueError);  // no workbook
    // The file is spoiled a little less at each step: no workbook at all, a file that is not one,
    // a book without the second sheet, and a sheet with no rows. Each step overwrites the file of
    // the step before. A header row alone is not a failure, as the test of header variants shows.
    corvane::testing::epi::put(references(), "not a workbook");
    EXPECT_THROW(targets::load_microplan("REGION"), ValueError);
    office::XlsxWorkbook one_sheet;
    one_sheet.active().set_title("HD TARGETS");
    one_sheet.active().append({T("R"), T("D")});
    one_sheet.save(references());
    EXPECT_NE(error_of([] { targets::load_microplan("REGION"); }).find("HA TARGETS"), std::string::npos);
    workbook({}, {{T("R")}});
    EXPECT_THROW(targets::load_microplan("REGION"), ValueError);  // a sheet with no rows
}

TEST_F(TargetsDeployment, LoadChoosesTheSourceByItsExactKey) {
    workbook(usual_districts(), usual_areas());
    // The figure differs from the workbook's 1900, so the scope shows which source was really read
    // as well as what the record says of itself.
    extract("2026", R"({"Dunor": {"Population_0-11 mois": 10}})");
    EXPECT_EQ(targets::load("cis", "Dunor").source, "cis");
    EXPECT_EQ(targets::load("cis", "Dunor").scope, values({{"surviving_infants", 10}}));
    // Only the exact text "cis" selects the extract. Another case, an empty text or a trailing
    // blank all lead to the microplan without an error, so a misspelt source does not fail.
    for (const char* other : {"CIS", "microplan", "", "cis "}) {
        const Targets t = targets::load(other, "Dunor", "2025");
        EXPECT_EQ(t.source, "microplan") << other;
        EXPECT_EQ(t.year, "2025");
    }
}

// ---- CIS

namespace {

// The raw string has a delimiter of its own because the JSON contains a closing bracket followed
// by a quote, which would end a plain one. The REGION figure of 999999 would stand out if it were
// summed. Numbers come both bare and as texts; one area is an array, one district is a text, and
// one member is unknown, and none of these may yield a figure.
const char* CIS_2026 = R"J({
 "REGION": {"Population_Totale (les deux sexe)": 999999},
 "District Dunor": {
  "Population_Totale (les deux sexe)": 50000,
  "Population_LiveBirths (Naissance vivante)": "2 025",
  "Population_0-11 mois": 1890,
  "Population_enfants 12-23 mois": 1800,
  "Population_enfants 12-59 mois": "7,200",
  "Population_enfants 0-59 mois": 9000,
  "Population_Femmes enceintes attendues": 2250,
  "Population_Adolescents 10-14 ans Feminin": "2,140",
  "Population_Autre": 5,
  "_health_areas": {
   "AS Upper Town": {"Population_0-11 mois": 400, "Population_Adolescents 10-14 ans Feminin": 0},
   "as UPPER-TOWN": {"Population_0-11 mois": 410, "Population_enfants 12-23 mois": 380},
   "Main Town ": {"Population_0-11 mois": ""},
   "AS Bad": [1, 2],
   "AS Girls": {"Population_Adolescents 10-14 ans Feminin": 120}
  }
 },
 "Dunor": {"Population_Totale (les deux sexe)": 1000},
 "Ash Vale": {
  "_health_areas": {"AS Ash": {"Population_0-11 mois": 800}, "AS Upper Town": {"Population_0-11 mois": 300}}
 },
 "Brindle": "not a district",
 "Hollin": {"Population_0-11 mois": 700, "_health_areas": {}}
})J";

}  // namespace

TEST_F(TargetsDeployment, CisRegionSumsItsDistrictsAndSkipsTheRegionalMember) {
    extract("2026", CIS_2026);
    // Blanks around the scope are forgiven here, which the microplan loader does not do for a
    // district's name.
    for (const char* scope : {"REGION", " region ", "Region"}) {
        const Targets t = targets::load_cis(scope, "2026");
        EXPECT_EQ(t.source, "cis");
        EXPECT_EQ(t.year, "2026");
        EXPECT_EQ(t.year_substituted, "");
        // "District Dunor" and "Dunor" add up; Ash Vale carries no value of its own.
        EXPECT_EQ(keys(t.districts), (std::vector<std::string>{"Dunor", "Hollin"})) << scope;
        // The two labels fold to one district and their figures are added: 50000 + 1000 = 51000.
        // Fields that only the first record holds pass through unchanged, and girls_9y comes from
        // the 10-14 band because no cohort of nine is held.
        EXPECT_EQ(t.districts.at("Dunor"), values({{"population_estimated", 51000},
                                                   {"live_births", 2025},
                                                   {"surviving_infants", 1890},
                                                   {"children_12_23m", 1800},
                                                   {"children_12_59m", 7200},
                                                   {"children_0_59m", 9000},
                                                   {"pregnant_women", 2250},
                                                   {"girls_9y", 2140}}));
        // 1890 from Dunor and 700 from Hollin. Ash Vale's areas hold infants, but area figures are
        // never added up to stand for a district's own.
        EXPECT_EQ(t.get("surviving_infants"), 2590.0);
        EXPECT_EQ(t.get("population_estimated"), 51000.0);
        EXPECT_EQ(t.get("children_3_11m"), NONE);
        EXPECT_EQ(t.get("population_official"), NONE);
        // Under REGION, Upper Town of each of two districts is its own
        // entry, the two labels of Dunor's one: the first label, the first
        // record's values updated by the second's, none of Ash Vale's.
        const auto* upper = t.area_entry("Upper Town", "Dunor");
        ASSERT_NE(upper, nullptr);
        EXPECT_EQ(upper->name, "Upper Town");
        EXPECT_EQ(upper->district, "Dunor");
        EXPECT_EQ(upper->values, values({{"surviving_infants", 410}, {"children_12_23m", 380}}));
        const auto* other = t.area_entry("upper town", "Ash Vale");
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->district, "Ash Vale");
        EXPECT_EQ(other->values, values({{"surviving_infants", 300}}));
        EXPECT_EQ(t.area_entry("Upper Town"), nullptr);
        EXPECT_EQ(t.area("Ash", "surviving_infants"), 800.0);
        // Both lists stay empty although labels such as "AS Girls" are not in the tree: the join
        // with the tree is reported for the microplan only.
        EXPECT_TRUE(t.unmatched_workbook.empty());
        EXPECT_TRUE(t.unmatched_tree.empty());
    }
}

TEST_F(TargetsDeployment, CisDistrictScopeAndItsHealthAreas) {
    extract("2026", CIS_2026);
    const Targets t = targets::load_cis("dunor");
    // Only the district asked for is kept, whereas a microplan record keeps every district of its
    // workbook.
    EXPECT_EQ(keys(t.districts), std::vector<std::string>{"Dunor"});
    EXPECT_EQ(t.scope, t.districts.at("Dunor"));
    std::vector<std::string> names;
    for (const auto& [key, area] : t.areas) names.push_back(area.name);
    // The prefix in any case; a label without it keeps its blanks.
    EXPECT_EQ(names, (std::vector<std::string>{"Upper Town", "Main Town ", "Girls"}));
    // An empty text is no number, so the area is kept with no figures at all. "AS Bad", whose
    // record is an array, is not kept.
    EXPECT_EQ(t.area_entry("main town")->values, Values{});
    // Two labels of one key: the first label, the first record's values
    // updated by the second's. A girls' band of 0 gives no HPV cohort.
    EXPECT_EQ(t.area_entry("upper town")->values, values({{"surviving_infants", 410}, {"children_12_23m", 380}}));
    EXPECT_EQ(t.area("Girls", "girls_9y"), 120.0);
    EXPECT_EQ(t.area("Girls", "boys_9y"), NONE);
    EXPECT_EQ(t.area("Girls", "adolescent_girls_10_14"), NONE);

    // A district without values of its own: its areas, no district entry.
    const Targets ash = targets::load_cis("Ash Vale");
    EXPECT_TRUE(ash.districts.empty());
    // The scope stays empty as well: the infants of the two areas, 800 and 300, are not offered as
    // the district's total.
    EXPECT_TRUE(ash.scope.empty());
    EXPECT_EQ(ash.areas.size(), 2u);
    // A district the extract does not hold: empty, no error.
    const Targets none = targets::load_cis("Nowhere");
    EXPECT_TRUE(none.districts.empty() && none.areas.empty() && none.scope.empty());
}

TEST_F(TargetsDeployment, CisYearsAndTheStandIn) {
    extract("2026", R"({"Dunor": {"Population_0-11 mois": 1890}})");
    // No 2025 extract exists yet, so that of 2026 stands in. The record keeps the year asked for
    // and names the other one apart, so that a report can say whose figures it shows. Once a 2025
    // file is written, it is used and the note goes.
    const Targets t = targets::load_cis("Dunor", "2025");
    EXPECT_EQ(t.year, "2025");
    EXPECT_EQ(t.year_substituted, "2026");
    EXPECT_EQ(t.scope, values({{"surviving_infants", 1890}}));
    extract("2025", R"({"Dunor": {"Population_0-11 mois": 1850}})");
    const Targets own = targets::load_cis("Dunor", "2025");
    EXPECT_EQ(own.year_substituted, "");
    EXPECT_EQ(own.scope, values({{"surviving_infants", 1850}}));

    fs::remove(metadata_file("cis_population_2026.json"));
    // The substitution works one way only: the 2025 extract is still there but does not stand in
    // for 2026, nor for 2024 further down. With nothing to read the record is empty, without an
    // error and without naming a substitute.
    const Targets missing = targets::load_cis("REGION", "2026");
    EXPECT_EQ(missing.year, "2026");
    EXPECT_EQ(missing.year_substituted, "");
    EXPECT_TRUE(missing.scope.empty() && missing.districts.empty() && missing.areas.empty());
    EXPECT_TRUE(targets::load_cis("REGION", "2024").scope.empty());
}

TEST_F(TargetsDeployment, CisGirlsBand) {
    extract("2026", R"({"A": {"Population_Adolescents 10-14 ans Feminin": 0, "Population_0-11 mois": 5},
                        "B": {"Population_Adolescents 10-14 ans Feminin": "2,140"},
                        "C": {"Population_Adolescents 10-14 ans Feminin": "n/a"}})");
    const Targets t = targets::load_cis("REGION");
    EXPECT_EQ(t.districts.at("A"), values({{"surviving_infants", 5}}));
    EXPECT_EQ(t.districts.at("B"), values({{"girls_9y", 2140}}));
    // "n/a" is the only figure C holds, so no value is left and the district gets no entry. A
    // keeps its entry through its infants, and a band of 0 is not taken as a target of 0.
    EXPECT_FALSE(t.districts.contains("C"));
    // One district reading its girls from the band, here B, is enough to mark the whole record.
    EXPECT_TRUE(t.girls_on_band);
}

// HPV is given at nine: a record's cohorts of nine are the targets where it
// holds them; the girls' 10-14 band stands in for the girls' cohort only
// (and says so), never for the boys.
TEST_F(TargetsDeployment, CisHpvCohortsOfNine) {
    struct Case {
        const char* what;
        const char* record;
        std::optional<double> girls, boys;
        bool on_band;
    };
    // The cohort of nine wins over the band whenever it is above 0: 3971 is used beside a band of
    // 25620, which covers five ages. A cohort of 0 counts as not held, so the band's 500 is taken
    // and flagged. In the last case there are boys and no band, so the girls stay missing and
    // nothing is flagged.
    const Case cases[] = {
        {"girls' cohort held beside the band",
         R"({"Population_Filles de 9 ans": 3971, "Population_Adolescents 10-14 ans Feminin": 25620})", 3971.0,
         std::nullopt, false},
        {"only the band held", R"({"Population_Adolescents 10-14 ans Feminin": "2,140"})", 2140.0, std::nullopt, true},
        {"both cohorts held",
         "{\"Population_Filles de 9 ans\": 300, \"Population_Gar\u00e7ons de 9 ans\": 310, "
         "\"Population_Adolescents 10-14 ans Feminin\": 1000}",
         300.0, 310.0, false},
        {"girls' cohort of 0 held", R"({"Population_Filles de 9 ans": 0, "Population_Adolescents 10-14 ans Feminin": 500})",
         500.0, std::nullopt, true},
        {"boys' cohort alone", "{\"Population_Gar\u00e7ons de 9 ans\": \"1 204\"}", std::nullopt, 1204.0, false},
    };
    for (const Case& c : cases) {
        // Hollin has infants only, so the region's sum has to pass over a district without an HPV
        // cohort and still give Dunor's figure, or none.
        extract("2026", std::string(R"({"Dunor": )") + c.record + R"(, "Hollin": {"Population_0-11 mois": 7}})");
        const Targets t = targets::load_cis("REGION");
        EXPECT_EQ(t.get("girls_9y"), c.girls) << c.what;
        EXPECT_EQ(t.get("boys_9y"), c.boys) << c.what;
        // The band never appears as a field of its own; it is seen only through girls_9y and the
        // flag.
        EXPECT_EQ(t.get("adolescent_girls_10_14"), NONE) << c.what;
        EXPECT_EQ(t.girls_on_band, c.on_band) << c.what;
        // A health area's record reads alike.
        extract("2026", std::string(R"({"Dunor": {"_health_areas": {"AS Upper Town": )") + c.record + "}}}");
        // Here the district has no figures itself, so the flag can only have been raised by the
        // area's record.
        const Targets areas = targets::load_cis("Dunor");
        EXPECT_EQ(areas.area("Upper Town", "girls_9y"), c.girls) << c.what;
        EXPECT_EQ(areas.area("Upper Town", "boys_9y"), c.boys) << c.what;
        EXPECT_EQ(areas.girls_on_band, c.on_band) << c.what;
    }
    // HPV doses of girls aged nine set against the cohort the first case holds.
    EXPECT_EQ(targets::denominator_name("HPV_girls"), std::optional<std::string_view>("girls_9y"));
}

TEST_F(TargetsDeployment, CisRefusals) {
    // Saved with a byte-order mark: refused, as the malaria review's reader
    // of the same file refuses it.
    extract("2026", "\xEF\xBB\xBF{\"Dunor\": {\"Population_0-11 mois\": 1}}");
    EXPECT_NE(error_of([] { targets::load_cis("Dunor"); }).find("byte-order mark"), std::string::npos);
    // Cut short after the colon, so the parser fails. The next text starts with two bytes that
    // can't occur in UTF-8. Both must surface as the module's own ValueError and not as an error
    // of the JSON library.
    extract("2026", "{\"Dunor\": ");
    EXPECT_THROW(targets::load_cis("Dunor"), ValueError);
    extract("2026", "\xFF\xFE{}");
    EXPECT_THROW(targets::load_cis("Dunor"), ValueError);
    // A list with something in it is refused, since its areas would otherwise be lost in silence.
    // The empty list and the null below lose nothing, so they pass, and both districts' infants
    // still count: 1 + 2 = 3.
    extract("2026", R"({"Dunor": {"Population_0-11 mois": 1, "_health_areas": ["AS X"]}})");
    EXPECT_THROW(targets::load_cis("Dunor"), ValueError);
    // An empty or null one is no area.
    extract("2026", R"({"Dunor": {"Population_0-11 mois": 1, "_health_areas": []},
                        "Ash Vale": {"Population_0-11 mois": 2, "_health_areas": null}})");
    EXPECT_EQ(targets::load_cis("REGION").get("surviving_infants"), 3.0);
    // A top level that is no object: an empty record.
    extract("2026", R"([{"Dunor": {}}])");
    EXPECT_TRUE(targets::load_cis("REGION").scope.empty());
}

// ---- the join

namespace {

// Workbook areas of Dunor, but those the tree files under Ash Vale (Ash,
// and Upper Town given as "Upper Town (Ash Vale)") and those it holds under
// no district (Lost, Orphan).
Targets with_areas(const std::vector<const char*>& names) {
    Targets t{.source = "microplan", .year = "2026"};
    // Each name is copied into a string, because the marker for Ash Vale is cut from it before the
    // area is added.
    for (std::string n : names) {
        std::string district = "Dunor";
        if (n == "Ash") district = "Ash Vale";
        if (n == "Lost" || n == "Orphan") district = "";
        if (const auto at = n.find(" (Ash Vale)"); at != std::string::npos) {
            n.erase(at);
            district = "Ash Vale";
        }
        // add_area makes the key itself from the name and the district, so two areas named Upper
        // Town in different districts do not overwrite each other.
        t.add_area(n, district);
    }
    return t;
}

std::set<std::string> keys_of(const Targets& t) {
    // Taken from the record's own map, so the keys have exactly the form that add_area gave them,
    // whatever part the district plays in it.
    std::set<std::string> out;
    for (const auto& [k, a] : t.areas) out.insert(k);
    return out;
}

}  // namespace

TEST_F(TargetsDeployment, JoinListsEachSidesMisses) {
    struct Case {
        const char* scope;
        std::vector<const char*> workbook;
        std::vector<std::string> unmatched_workbook, unmatched_tree;
    };
    // An unknown scope has no areas in the tree, so only the workbook's side is listed. Under Ash
    // Vale, "zeta" and "Alpha" are reported though they were added under Dunor. Where the region's
    // workbook has Dunor's Upper Town only, the "UPPER TOWN" of Ash Vale is still reported: the
    // same name in another district does not count as a match.
    const std::vector<Case> cases{
        // Spellings that share a key join; digits keep areas apart.
        {"Dunor", {"Main-Town", "North 1", "upper town", "Lakeside"}, {}, {}},
        {"Dunor", {"Main-Town", "North 2", "upper town", "Lakeside"}, {"North 2"}, {"North 1"}},
        // A scope in other letter case; the tree's "District Dunor" is Dunor.
        {"DUNOR", {"Main Town"}, {}, {"Lakeside", "North 1", "Upper Town"}},
        // No workbook areas: every area of the district is named.
        {"dunor", {}, {}, {"Lakeside", "MAIN TOWN", "North 1", "Upper Town"}},
        // Areas without a district only under REGION, where Upper Town of
        // Dunor and of Ash Vale are two areas, each joining its own district's
        // only; capitals sort first.
        {"Ash Vale", {"Ash", "zeta", "Alpha"}, {"Alpha", "zeta"}, {"UPPER TOWN"}},
        {"region", {"Main Town", "North 1", "Lakeside", "Ash"}, {}, {"Lost", "Orphan", "UPPER TOWN", "Upper Town"}},
        {"Region", {"Main Town", "North 1", "Lakeside", "Ash", "Upper Town", "Lost", "Orphan"}, {}, {"UPPER TOWN"}},
        {"Region",
         {"Main Town", "North 1", "Lakeside", "Ash", "Upper Town", "Upper Town (Ash Vale)", "Lost", "Orphan"},
         {},
         {}},
        {"REGION", {"Zed", "alpha", "Beta"}, {"Beta", "Zed", "alpha"}, {"Ash", "Lakeside", "Lost", "MAIN TOWN", "North 1", "Orphan",
                                                     "UPPER TOWN", "Upper Town"}},
        {"Nowhere", {"Main Town"}, {"Main Town"}, {}},
    };
    for (const auto& c : cases) {
        Targets t = with_areas(c.workbook);
        // An entry left from before must disappear: the lists are written afresh, not added to.
        // The second call below checks the same for the lists that the first call made itself.
        t.unmatched_tree = {"stale"};
        targets::record_join_failures(t, c.scope, keys_of(t));
        EXPECT_EQ(t.unmatched_workbook, c.unmatched_workbook) << c.scope;
        EXPECT_EQ(t.unmatched_tree, c.unmatched_tree) << c.scope;
        // Twice: the same lists, not doubled ones.
        targets::record_join_failures(t, c.scope, keys_of(t));
        EXPECT_EQ(t.unmatched_workbook, c.unmatched_workbook) << c.scope;
        EXPECT_EQ(t.unmatched_tree, c.unmatched_tree) << c.scope;
    }
}

TEST_F(TargetsDeployment, JoinFailsWithTheTree) {
    fs::remove(metadata_file("orgunit_tree_LM.json"));
    // Metadata once read is kept in memory, so deleting the file alone could leave an earlier tree
    // to answer. It has to be forgotten before the join, or the missing file might go unnoticed.
    corvane::legacy::epi_report::ingest_epi::detail::forget_metadata();
    Targets t = with_areas({"Main Town"});
    // A missing tree must stop the join, since empty lists would read as "everything matched". The
    // kind of error is left open here.
    EXPECT_ANY_THROW(targets::record_join_failures(t, "Dunor", keys_of(t)));
}
