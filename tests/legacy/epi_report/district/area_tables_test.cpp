// Sections 4.1.5 to 4.1.8 on models and denominators written by hand: the
// zero-dose note's areas, the malaria yearly target from the chosen source
// alone, and the HPV and tetanus tables with the CIS stand-in and without.
// Golden Markdown per section in both languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/unicode.hpp"
#include "legacy/epi_report/district/areas_and_facilities.hpp"
#include "legacy/epi_report/district/context_and_coverage.hpp"
#include "legacy/epi_report/district/unit_support.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/text/formatting.hpp"

namespace s2 = corvane::legacy::epi_report::epi_sections2;
namespace formatting = corvane::legacy::epi_report::formatting;
using namespace corvane::testing::epi;
using namespace corvane::testing::epi::sections2;
using AreaValues = std::vector<std::tuple<std::string, std::string, double>>;

namespace {

bool holds(const Lines& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

const std::string* line_starting(const Lines& lines, const std::string& start) {
    for (const auto& line : lines)
        if (line.starts_with(start)) return &line;
    return nullptr;
}

// `over` areas whose Penta 1 passes their quarter's target (400 a year,
// 100 a quarter), then AS Level exactly at it, AS Open without a target
// (the district's own target counts it).
struct ZeroDoseCase {
    explicit ZeroDoseCase(int over) {
        for (int n = 1; n <= over; ++n) {
            const std::string name = "AS Over " + std::string(n < 10 ? "0" : "") + std::to_string(n);
            m.area(name, "Penta1", 120).area(name, "Penta3", 100);
            values.emplace_back(name, "surviving_infants", 400);
        }
        m.area("AS Level", "Penta1", 100).area("AS Level", "Penta3", 90);
        values.emplace_back("AS Level", "surviving_infants", 400);
        m.area("AS Open", "Penta1", 50);
        m.total("Penta1", 120.0 * over + 150).total("Penta3", 100.0 * over + 90);
        t = hand_targets(values);
        // The district's own target: its areas' and AS Open's 400.
        t.scope.set("surviving_infants", 400.0 * (over + 2));
    }
    HandModel m;
    AreaValues values;
    targets::Targets t;
};

}  // namespace

TEST(EpiZeroDoseSection, NoAreaIsTwoLines) {
    const HandModel m;
    EXPECT_EQ(s2::zero_dose(hand_context(m.model, nullptr, "en")),
              (Lines{"### 4.1.5 Zero-dose and under-vaccinated children", ""}));
    for (auto* section : {&s2::malaria, &s2::hpv, &s2::tetanus})
        EXPECT_EQ((*section)(hand_context(m.model, nullptr, "en")).size(), 2u);
}

TEST(EpiZeroDoseSection, HeadersTotalRowAndTheAreasAboveTarget) {
    const ZeroDoseCase one(1);
    auto ctx = hand_context(one.m.model, &one.t, "en");
    ctx.scope = "dunor";
    const Lines lines = s2::zero_dose(ctx);
    const auto rows = read_back(lines);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.front(), (Lines{"Health area", "Target", "PENTA1 vaccinated", "ZERO DOSE", "% OF ZERO DOSE",
                                   "Under vaccinated", "% OF under vaccinated"}));
    EXPECT_EQ(rows.back().front(), "DUNOR");
    EXPECT_TRUE(holds(lines,
                      "In 1 health area (AS Over 01) Penta 1 exceeded the target, so the zero-dose count is not "
                      "a number of children. That is a denominator to validate."));
    // The note comes after the findings and before the source line.
    const auto note =
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("In 1"); });
    ASSERT_NE(note, lines.end());
    EXPECT_TRUE((note + 2)->starts_with("*Source"));

    const ZeroDoseCase three(3);
    EXPECT_NE(line_starting(s2::zero_dose(hand_context(three.m.model, &three.t, "en")),
                            "In 3 health areas (AS Over 01, AS Over 02, AS Over 03) Penta 1"),
              nullptr);
    const ZeroDoseCase twenty(20);
    const Lines named = s2::zero_dose(hand_context(twenty.m.model, &twenty.t, "en"));
    const std::string* all = line_starting(named, "In 20 ");
    ASSERT_NE(all, nullptr);
    EXPECT_NE(all->find("AS Over 01, AS Over 02"), std::string::npos);
    EXPECT_NE(all->find("AS Over 20)"), std::string::npos);
    EXPECT_EQ(all->find("AS Level"), std::string::npos);
    // No area above its target: the findings run straight into the source.
    const ZeroDoseCase none(0);
    const Lines plain = s2::zero_dose(hand_context(none.m.model, &none.t, "en"));
    EXPECT_EQ(line_starting(plain, "In "), nullptr);
}

namespace {

// Two areas of Dunor over 2026Q1: Alpha IHC (AS Alpha) sent January only,
// Beta IHC (AS Beta) every month; each area's doses of every table.
HandModel one_area_mostly_missing() {
    HandModel m;
    m.sent("Alpha IHC", "AS Alpha", {"202601"}).sent("Beta IHC", "AS Beta", {"202601", "202602", "202603"});
    m.area("AS Alpha", "Penta1", 60).area("AS Alpha", "Penta3", 50);
    m.area("AS Beta", "Penta1", 95).area("AS Beta", "Penta3", 90);
    for (const auto& [code, alpha, beta] :
         std::vector<std::tuple<std::string, double, double>>{{"RTSS1", 12, 20}, {"HPV_girls", 7, 9}, {"Td1", 30, 44}}) {
        m.area("AS Alpha", code, alpha).area("AS Beta", code, beta);
        m.total(code, alpha + beta);
    }
    m.total("Penta1", 155).total("Penta3", 140);
    return m;
}

targets::Targets one_area_targets() {
    targets::Targets t = hand_targets({{"AS Alpha", "surviving_infants", 400}, {"AS Beta", "surviving_infants", 400}});
    t.scope.set("surviving_infants", 800.0);
    return t;
}

const std::string ALPHA_LACKS = "AS Alpha (Alpha IHC sent no report in February and March)";

}  // namespace

// A month a facility did not send counts as no children in its area's
// figures: the area is named with the facility-months it lacks wherever a
// sentence names it, the note under the table names them all, and an area
// most of whose period is missing is a figure to validate.
TEST(EpiZeroDoseSection, AMonthNotSentIsNamedBesideTheAreasFigures) {
    const HandModel m = one_area_mostly_missing();
    const targets::Targets t = one_area_targets();
    const Lines lines = s2::zero_dose(hand_context(m.model, &t, "en"));
    EXPECT_TRUE(holds(lines, "1 health area's figures lack a month a facility did not send, counted in them as no "
                             "children: AS Alpha (Alpha IHC sent no report in February and March). To validate: most "
                             "of the period's reports of AS Alpha were not received, so its figures are no measure of "
                             "the period; each reads \"(to validate)\" in the table."));
    // The figures of that area carry the mark in their cells; its target,
    // which no report makes, and the other area's figures do not.
    const auto rows = read_back(lines);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], (Lines{"AS Alpha", "100", "{{R}}60 (to validate)", "{{R}}40 (to validate)",
                              "{{R}}40.0% (to validate)", "{{R}}10 (to validate)", "{{R}}16.7% (to validate)"}));
    for (const auto& cell : rows[2]) EXPECT_EQ(cell.find("(to validate)"), std::string::npos) << cell;
    const std::string* where = line_starting(lines, "100.0% of them are in 2 health areas: ");
    ASSERT_NE(where, nullptr);
    EXPECT_NE(where->find("AS Alpha (40; Alpha IHC sent no report in February and March), AS Beta (5)."),
              std::string::npos)
        << *where;
    const std::string* worst = line_starting(lines, "1 health area missed more than 10% of its target");
    ASSERT_NE(worst, nullptr);
    EXPECT_NE(worst->find("AS Alpha (40.0%; Alpha IHC sent no report in February and March)."), std::string::npos)
        << *worst;

    ReportLanguage french("fr");
    const Lines fr = s2::zero_dose(hand_context(m.model, &t, "fr"));
    EXPECT_TRUE(holds(fr, "Les chiffres de 1 aire de sant\u00e9 omettent un mois qu'une formation n'a pas "
                          "envoy\u00e9, compt\u00e9 comme aucun enfant : AS Alpha (Alpha IHC n'a envoy\u00e9 aucun "
                          "rapport en f\u00e9vrier et mars). \u00c0 valider : la plupart des rapports de la "
                          "p\u00e9riode n'ont pas \u00e9t\u00e9 re\u00e7us pour AS Alpha : ses chiffres ne mesurent "
                          "pas la p\u00e9riode ; chacun porte \"(\u00e0 valider)\" dans le tableau."));
    EXPECT_EQ(read_back(fr)[1][2], "{{R}}60 (\u00e0 valider)");
}

// The malaria, HPV and tetanus tables by health area name, under each, the
// months an area's facilities did not send, and mark the figures of an area
// most of whose period is missing; a target column keeps its figure.
TEST(EpiAreaTables, MalariaHpvAndTdNameTheMonthsNotSentAndMarkAMostlyMissingArea) {
    const HandModel m = one_area_mostly_missing();
    const targets::Targets t = one_area_targets();
    const auto ctx = hand_context(m.model, &t, "en");
    struct Case {
        const char* name;
        Lines (*section)(const report_context::Context&);
        std::size_t dose_column;  // of the dose of AS Alpha the fixture sets
        std::string dose;
    };
    for (const Case& c : {Case{"malaria", &s2::malaria, 2, "12"}, Case{"hpv", &s2::hpv, 4, "7"},
                          Case{"tetanus", &s2::tetanus, 2, "30"}}) {
        SCOPED_TRACE(c.name);
        const Lines lines = c.section(ctx);
        const std::string* note = line_starting(lines, "1 health area's figures lack a month a facility did not send");
        ASSERT_NE(note, nullptr);
        EXPECT_NE(note->find(ALPHA_LACKS), std::string::npos) << *note;
        const auto rows = read_back(lines);
        ASSERT_GE(rows.size(), 4u);
        EXPECT_EQ(rows[1][0], "AS Alpha");
        EXPECT_EQ(rows[1][c.dose_column], "{{R}}" + c.dose + " (to validate)");
        for (std::size_t col = 1; col < rows[1].size(); ++col) {
            const std::string upper = corvane::base::to_upper(rows[0][col]);
            const bool target = upper.find("TARGET") != std::string::npos;
            const std::string& cell = rows[1][col];
            if (target || cell == formatting::DASH) EXPECT_EQ(cell.find("(to validate)"), std::string::npos) << cell;
            else EXPECT_TRUE(cell.ends_with(" (to validate)")) << rows[0][col] << ": " << cell;
        }
        for (const auto& cell : rows[2]) EXPECT_EQ(cell.find("(to validate)"), std::string::npos) << cell;
    }
}

// An area most of whose period's reports were not received is counted in
// no band of the malaria and tetanus sentences, and is named as left out.
TEST(EpiAreaTables, AMostlyMissingAreaIsLeftOutOfTheBandsAndNamed) {
    const HandModel m = one_area_mostly_missing();
    const targets::Targets t = one_area_targets();
    for (const char* lang : {"en", "fr"}) {
        ReportLanguage language(lang);
        const bool en = std::string(lang) == "en";
        const auto ctx = hand_context(m.model, &t, lang);
        const Lines lines = s2::malaria(ctx);
        EXPECT_TRUE(holds(lines, en ? "Not counted in any band: most of the period's reports of AS Alpha were not "
                                      "received, so its figures are no measure of the period."
                                    : "Compt\u00e9e dans aucune classe : la plupart des rapports de la p\u00e9riode "
                                      "n'ont pas \u00e9t\u00e9 re\u00e7us pour AS Alpha : ses chiffres ne mesurent pas "
                                      "la p\u00e9riode."))
            << lang;
        // AS Beta alone is counted: 20 of 400, below 50%.
        EXPECT_NE(line_starting(lines, en ? "1 of 1 health area fell below 50%" : "1 aire de sant\u00e9 sur 1 "),
                  nullptr)
            << lang;
        const Lines td = s2::tetanus(ctx);
        EXPECT_NE(line_starting(td, en ? "Not counted in any band: most of the period's reports of AS Alpha"
                                       : "Compt\u00e9e dans aucune classe : la plupart des rapports"),
                  nullptr)
            << lang;
    }
}

// The total row's target adds the printed targets of the areas above it,
// and they are the district's own quarter (4,425 / 4 = 1,106.25, printed
// 1,106) shared out: rounded each on its own (298.5 -> 298, 414.5 -> 414,
// 393.25 -> 393) they added to 1,105; the unit left over goes to the
// largest fraction cut off, the first area's on a tie.
TEST(EpiZeroDoseSection, TheTotalRowAddsThePrintedTargetsOfItsAreas) {
    HandModel m("2026Q1");
    m.area("AS Abwa", "Penta1", 277).area("AS Abwa", "Penta3", 252);
    m.area("AS Dorron", "Penta1", 310).area("AS Dorron", "Penta3", 298);
    m.area("AS Norilo", "Penta1", 286).area("AS Norilo", "Penta3", 238);
    m.total("Penta1", 873).total("Penta3", 788);
    auto t = hand_targets({{"AS Abwa", "surviving_infants", 1194},
                           {"AS Dorron", "surviving_infants", 1658},
                           {"AS Norilo", "surviving_infants", 1573}});
    t.scope.set("surviving_infants", 4425);
    t.districts.set("Dunor", t.scope);
    for (const char* lang : {"en", "fr"}) {
        ReportLanguage language(lang);
        auto ctx = hand_context(m.model, &t, lang);
        const auto rows = read_back(s2::zero_dose(ctx));
        ASSERT_EQ(rows.size(), 5u) << lang;
        const bool en = std::string(lang) == "en";
        EXPECT_EQ(rows[1][1], "299") << lang;
        EXPECT_EQ(rows[2][1], "414") << lang;
        EXPECT_EQ(rows[3][1], "393") << lang;
        // 299 + 414 + 393; 22 + 104 + 107 zero-dose children, 233 of 1,106.
        EXPECT_EQ(rows[4][1], en ? "1,106" : "1\u202f106") << lang;
        EXPECT_EQ(rows[4][2], "873") << lang;
        EXPECT_EQ(rows[4][3], "233") << lang;
        EXPECT_EQ(rows[4][4], en ? "{{R}}21.1%" : "{{R}}21,1\u202f%") << lang;
    }
}

TEST(EpiZeroDoseSection, AnAreaTheChosenSourceLacksHasNoTargetAndTheTotalAddsTheAreasTargets) {
    // The microplan carries the infants of AS Alpha (400 a year) and of the
    // district (800); AS Harlow, in the tree only, has a CIS figure. The
    // CIS figure is not the microplan's: AS Harlow has no target, no
    // zero-dose count, and the total row's target adds the one printed
    // above it (100), not the district's 200 that the column would not
    // add up to.
    HandModel m("2026Q1");
    m.area("AS Alpha", "Penta1", 80).area("AS Alpha", "Penta3", 70);
    m.area("AS Harlow", "Penta1", 60).area("AS Harlow", "Penta3", 50);
    m.total("Penta1", 140).total("Penta3", 120);
    auto t = hand_targets({{"AS Alpha", "surviving_infants", 400}});
    t.scope.set("surviving_infants", 800);
    t.unmatched_tree = {"Harlow"};
    const auto cis = hand_targets({{"AS Harlow", "surviving_infants", 356}}, targets::CIS);
    const auto ctx = hand_context(m.model, &t, "en", nullptr, cis);
    const Lines lines = s2::zero_dose(ctx);
    const auto rows = read_back(lines);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], (Lines{"AS Alpha", "100", "80", "20", "{{R}}20.0%", "10", "{{R}}12.5%"}));
    EXPECT_EQ(rows[2][0], "AS Harlow");
    EXPECT_EQ(rows[2][1], formatting::DASH);
    EXPECT_EQ(rows[2][3], formatting::DASH);
    EXPECT_EQ(rows[3][0], "DUNOR");
    EXPECT_EQ(rows[3][1], "100");
    EXPECT_EQ(rows[3][2], "140");
    EXPECT_EQ(rows[3][3], "20");
    // A field the microplan does not carry still takes the CIS figure.
    const auto helpers = corvane::legacy::epi_report::epi_reference_tables::area_helpers(ctx);
    EXPECT_EQ(helpers.target_of("AS Harlow", "surviving_infants"), std::nullopt);
    auto with_women = cis;
    with_women.areas.find(targets::join_key("AS Harlow"))->values.set("pregnant_women", 120);
    const auto women = corvane::legacy::epi_report::epi_reference_tables::area_helpers(
        hand_context(m.model, &t, "en", nullptr, with_women));
    EXPECT_EQ(women.target_of("AS Harlow", "pregnant_women"), 30.0);
    EXPECT_EQ(women.target_of("AS Harlow", "surviving_infants"), std::nullopt);
}

TEST(EpiTargets, WhetherTheSourceCarriesAField) {
    auto t = hand_targets({{"AS Alpha", "surviving_infants", 400}});
    t.districts.set("Dunor", targets::Values{{"live_births", 90}});
    t.scope.set("population_estimated", 5000);
    for (const auto& [field, carried] : std::vector<std::pair<std::string, bool>>{
             {"surviving_infants", true}, {"live_births", true}, {"population_estimated", true},
             {"pregnant_women", false}, {"girls_9y", false}})
        EXPECT_EQ(t.carries(field), carried) << field;
    t.areas.find(targets::join_key("AS Alpha"))->values.set("pregnant_women", 0);
    EXPECT_TRUE(t.carries("pregnant_women"));  // a recorded 0 is carried
}

TEST(EpiMalariaSection, YearlyTargetFromTheChosenSourceAlone) {
    // 1,000 a year: a quarter's share is 250, shown again as 1,000.
    for (const char* period : {"2026Q1", "2025", "202601"}) {
        HandModel m(period);
        m.area("AS Alpha", "RTSS1", 100).area("AS Beta", "RTSS1", 40);
        m.total("RTSS1", 140);
        const auto t = hand_targets({{"AS Alpha", "surviving_infants", 1000}});
        // The CIS carries AS Beta: the section does not take it.
        const auto cis = hand_targets({{"AS Beta", "surviving_infants", 500}}, targets::CIS);
        const auto rows = read_back(s2::malaria(hand_context(m.model, &t, "en", nullptr, cis)));
        ASSERT_EQ(rows.size(), 4u) << period;
        EXPECT_EQ(rows[0][0], "HEALTH AREA");
        EXPECT_EQ(rows[1][0], "AS Alpha");
        EXPECT_EQ(rows[1][1], formatting::num(1000.0, 0)) << period;
        EXPECT_EQ(rows[2][0], "AS Beta");
        EXPECT_EQ(rows[2][1], formatting::DASH) << period;
        EXPECT_EQ(rows[3][0], "DUNOR HD");
    }
}

TEST(EpiMalariaSection, TheDistrictRowIsTheDistrictsOwnYearlyTarget) {
    // The areas' targets add up to 1,000 of the district's own 2,000 (an
    // area the workbook lacks): the district row is the regional deck's.
    HandModel m("2026Q1");
    m.area("AS Alpha", "RTSS1", 100).area("AS Beta", "RTSS1", 40);
    m.total("RTSS1", 140);
    auto t = hand_targets({{"AS Alpha", "surviving_infants", 1000}});
    t.scope.set("surviving_infants", 2000);
    const auto rows = read_back(s2::malaria(hand_context(m.model, &t, "en")));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3][0], "DUNOR HD");
    EXPECT_EQ(rows[3][1], formatting::num(2000.0, 0));
    EXPECT_EQ(rows[3][2], "140");
    EXPECT_EQ(rows[3][6], "{{R}}7.0%");
}

TEST(EpiMalariaSection, TheComparabilityNoteWithoutAnyDose) {
    HandModel m;
    m.area("AS Alpha", "Penta1", 10);
    const auto t = hand_targets({{"AS Alpha", "surviving_infants", 1000}});
    const Lines lines = s2::malaria(hand_context(m.model, &t, "en"));
    EXPECT_TRUE(holds(lines,
                      "The target is the whole year's 0-11 month population, so a coverage here is not "
                      "comparable with the prorated coverages elsewhere in this report."));
    EXPECT_TRUE(lines[lines.size() - 2].starts_with("*Source"));
}

namespace {

// AS Alpha and AS Beta: the microplan's infants, the CIS's adolescents and
// pregnant women (AS Beta has none of them).
struct CohortCase {
    CohortCase() {
        m.area("AS Alpha", "HPV_girls", 30).area("AS Alpha", "HPV_boys", 12).area("AS Alpha", "Td1", 60);
        m.area("AS Alpha", "Td2", 40).area("AS Beta", "Td1", 20);
        t = hand_targets({{"AS Alpha", "surviving_infants", 1000}, {"AS Beta", "surviving_infants", 600}});
        cis = hand_targets(
            {{"AS Alpha", "girls_9y", 400}, {"AS Alpha", "boys_9y", 400}, {"AS Alpha", "pregnant_women", 240}},
            targets::CIS);
    }
    HandModel m;
    targets::Targets t;
    targets::Targets cis;
};

}  // namespace

TEST(EpiHpvSection, GirlsFirstAndTheTargetNoteAlways) {
    const CohortCase c;
    const Lines lines = s2::hpv(hand_context(c.m.model, &c.t, "en", nullptr, c.cis));
    const auto period = hand_context(c.m.model, &c.t, "en").period_label();
    EXPECT_TRUE(holds(lines, "30 girls and 12 boys were vaccinated against HPV in " + period + "."));
    const auto rows = read_back(lines);
    EXPECT_EQ(rows.front().front(), "Health area");
    EXPECT_EQ(rows.back().front(), "DUNOR");
    EXPECT_NE(rows[2][1], rows[1][1]);  // AS Beta has no cohort
    // Only boys: the girls print as the dash; nothing recorded: no sentence.
    HandModel boys;
    boys.area("AS Alpha", "HPV_boys", 5);
    EXPECT_NE(line_starting(s2::hpv(hand_context(boys.model, &c.t, "en")), "\u2014 girls and 5 boys"), nullptr);
    HandModel none;
    none.area("AS Alpha", "Penta1", 5);
    const Lines quiet = s2::hpv(hand_context(none.model, &c.t, "en"));
    EXPECT_EQ(line_starting(quiet, "\u2014 girls"), nullptr);
    EXPECT_NE(line_starting(quiet, "No source carries a population of girls for HPV"), nullptr);
}

// The note under the table says which population each coverage uses: the
// girls' cohort of nine where held, else the 10-14 band named as such; the
// boys' own cohort, else no denominator (never the girls' figure).
TEST(EpiHpvSection, TheNoteNamesThePopulationEachCoverageUses) {
    const CohortCase c;
    targets::Targets band = hand_targets({{"AS Alpha", "girls_9y", 400}}, targets::CIS);
    band.girls_on_band = true;
    const targets::Targets girls_only = hand_targets({{"AS Alpha", "girls_9y", 400}}, targets::CIS);
    // Each population named with the record and year its figures are from.
    const std::string cis = "the 2026 CIS population extract (cis_population_2026.json)";
    const std::string cohort = "The girls' target is the population of girls aged 9 of " + cis +
                               ", the cohort the vaccine is given to.";
    const std::string on_band = "The girls' target is the 10-14 adolescent female band of " + cis +
                                ": the population data hold no cohort of girls aged 9, and this band is the nearest "
                                "equivalent they carry.";
    const std::string boys = "The boys' target is the population of boys aged 9 of " + cis + ".";
    const std::string no_boys = "No source carries a cohort of boys aged 9, so the boys' coverage has no denominator; "
                                "the girls' population is not used for them.";
    const struct {
        const char* name;
        targets::Targets cis;
        std::string note;
        std::string boys_cell;
    } cases[] = {
        {"both cohorts of nine", c.cis, cohort + " " + boys, "{{R}}12.0%"},
        {"the girls' cohort only", girls_only, cohort + " " + no_boys, formatting::not_in_export()},
        {"the 10-14 band only", band, on_band + " " + no_boys, formatting::not_in_export()},
    };
    for (const auto& one : cases) {
        const Lines lines = s2::hpv(hand_context(c.m.model, &c.t, "en", nullptr, one.cis));
        EXPECT_NE(line_starting(lines, one.note), nullptr) << one.name;
        const auto rows = read_back(lines);
        // AS Alpha: 30 girls of a quarter's 100; 12 boys of 100 where held.
        EXPECT_EQ(rows[1].back(), "{{R}}30.0%") << one.name;
        EXPECT_EQ(rows[1][6], one.boys_cell) << one.name;
    }
}

TEST(EpiTetanusSection, FirstDoseBandsWithTheCisStandInAndWithout) {
    const CohortCase c;
    const Lines with = s2::tetanus(hand_context(c.m.model, &c.t, "en", nullptr, c.cis));
    const Lines without = s2::tetanus(hand_context(c.m.model, &c.t, "en"));
    // AS Alpha: 60 of a quarter's 60 pregnant women.
    EXPECT_NE(with, without);
    EXPECT_EQ(read_back(without).back().front(), "DUNOR");
    EXPECT_TRUE(without[without.size() - 2].starts_with("*Source"));
}

TEST(EpiCohortSections, TheDistrictRowIsTheDistrictsOwnCisFigureAsInTheRegionalDocuments) {
    // The CIS district record holds more than its areas carry (AS Beta has
    // no figure): the district row is the record's, the regional one's.
    CohortCase c;
    c.m.total("HPV_girls", 30).total("HPV_boys", 12).total("Td1", 80).total("Td2", 40);
    c.cis.districts.set("Dunor", targets::Values{{"girls_9y", 1000}, {"boys_9y", 1000}, {"pregnant_women", 480}});
    const auto ctx = hand_context(c.m.model, &c.t, "en", nullptr, c.cis);
    const auto hpv = read_back(s2::hpv(ctx));
    ASSERT_EQ(hpv.back().front(), "DUNOR");
    EXPECT_EQ(hpv.back(), (std::vector<std::string>{"DUNOR", "1,000", "1,000", "12", "30", "250", "{{R}}4.8%", "250", "{{R}}12.0%"}));
    const auto tetanus = read_back(s2::tetanus(ctx));
    ASSERT_EQ(tetanus.back().front(), "DUNOR");
    EXPECT_EQ(tetanus.back()[1], "120");
    EXPECT_EQ(tetanus.back()[2], "80");
    EXPECT_EQ(tetanus.back()[7], "{{Y}}66.7%");
}

TEST(EpiBackgroundSection, TheMicroplanNoteSaysWhatTheHpvAndTetanusSectionsShow) {
    const CohortCase c;
    const auto only_women = hand_targets({{"AS Alpha", "pregnant_women", 240}}, targets::CIS);
    const std::string note = "The microplan workbook carries no pregnant-women column and no nine-year-old cohort.";
    const std::string tetanus_coverage = "Tetanus vaccination in pregnancy (4.1.8) is therefore measured against the "
                                         "expected pregnant women of the 2026 CIS population extract "
                                         "(cis_population_2026.json).";
    const std::string tetanus_doses = "Tetanus vaccination in pregnancy (4.1.8) is therefore reported as doses given, "
                                      "with no coverage.";
    const std::string hpv_coverage = "HPV vaccination (4.1.7) is measured against the girls aged 9 of the 2026 CIS "
                                     "population extract (cis_population_2026.json).";
    const std::string hpv_doses = "HPV vaccination (4.1.7) is reported as doses given, with no coverage.";
    const struct {
        const char* name;
        std::optional<targets::Targets> cis;
        std::string sentence;
        bool tetanus_has_coverage;
    } cases[] = {
        {"CIS carries both", c.cis, note + " " + tetanus_coverage + " " + hpv_coverage, true},
        {"CIS carries the women", only_women, note + " " + tetanus_coverage + " " + hpv_doses, true},
        {"no CIS", std::nullopt, note + " " + tetanus_doses + " " + hpv_doses, false},
    };
    for (const auto& one : cases) {
        const auto ctx = hand_context(c.m.model, &c.t, "en", nullptr, one.cis);
        EXPECT_TRUE(holds(corvane::legacy::epi_report::epi_sections::background(ctx), one.sentence)) << one.name;
        // The first tetanus coverage cell of 4.1.8 says the same.
        EXPECT_EQ(read_back(s2::tetanus(ctx))[1][7] != formatting::DASH, one.tetanus_has_coverage) << one.name;
    }
}

TEST(EpiAreaSections, GoldenInBothLanguages) {
    for (const char* lang : {"en", "fr"}) {
        ReportLanguage language(lang);
        {
            GoldenCases cases;
            cases.add("no health area", s2::zero_dose(hand_context(HandModel().model, nullptr, lang)));
            for (int over : {1, 3, 20}) {
                const ZeroDoseCase c(over);
                cases.add(std::to_string(over) + " over their target",
                          s2::zero_dose(hand_context(c.m.model, &c.t, lang)));
            }
            report::expect_golden(cases.text, std::string("sections2_zero_dose_") + lang + ".md");
        }
        {
            GoldenCases cases;
            for (const char* period : {"2026Q1", "2025", "202601"}) {
                HandModel m(period);
                m.area("AS Alpha", "RTSS1", 100).area("AS Alpha", "RTSS4", 20).area("AS Beta", "RTSS1", 40);
                m.total("RTSS1", 140).total("RTSS4", 20);
                const auto t = hand_targets({{"AS Alpha", "surviving_infants", 1000}});
                const auto cis = hand_targets({{"AS Beta", "surviving_infants", 500}}, targets::CIS);
                cases.add(std::string(period) + ", AS Beta only in the CIS",
                          s2::malaria(hand_context(m.model, &t, lang, nullptr, cis)));
            }
            HandModel m;
            m.area("AS Alpha", "Penta1", 10);
            const auto t = hand_targets({{"AS Alpha", "surviving_infants", 1000}});
            cases.add("no dose", s2::malaria(hand_context(m.model, &t, lang)));
            report::expect_golden(cases.text, std::string("sections2_malaria_") + lang + ".md");
        }
        const CohortCase c;
        for (const auto& [name, section] : {std::pair{"hpv", &s2::hpv}, std::pair{"tetanus", &s2::tetanus}}) {
            GoldenCases cases;
            cases.add("microplan with the CIS stand-in",
                      (*section)(hand_context(c.m.model, &c.t, lang, nullptr, c.cis)));
            cases.add("microplan alone", (*section)(hand_context(c.m.model, &c.t, lang)));
            report::expect_golden(cases.text, std::string("sections2_") + name + "_" + lang + ".md");
        }
    }
}
