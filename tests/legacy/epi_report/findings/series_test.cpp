// The malaria-vaccine series and blank-variable findings, English and
// French.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/findings/findings_support.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace findings = corvane::legacy::epi_report::findings;
using findings::BlankRow;
using findings::Counts;
using findings::Lines;
using Units = corvane::base::OrderedMap<Counts>;

namespace {

using Lang = corvane::testing::epi::ReportLanguage;
// Stands for an absent key, which is not the same input as a count of 0. The expected lists still
// print the absent key as 0: doses(400, NONE, 300, 100) must read "VAP 1 400, VAP 2 0, VAP 3 300,
// VAP 4 100".
constexpr std::optional<double> NONE = std::nullopt;
// U+202F, the narrow no-break space that the French text puts before a percent sign and between
// thousands, as in 1 500. It looks much like an ordinary space in failure output but compares
// unequal to one. Being a std::string, it also lets a literal be joined to it with +.
const std::string N = "\u202F";

using corvane::testing::epi::finding_lines;

// The four dose counts; NONE for a key left out.
Counts doses(std::optional<double> one, std::optional<double> two, std::optional<double> three,
             std::optional<double> four) {
    Counts out;
    const std::pair<const char*, std::optional<double>> keys[] = {
        {"RTSS1", one}, {"RTSS2", two}, {"RTSS3", three}, {"RTSS4", four}};
    // The test is for presence, not for a nonzero value: doses(0, 50, 40, 30) stores RTSS1 as 0,
    // while doses(NONE, 50, 40, 30) stores no RTSS1 at all. The case table relies on both forms.
    for (const auto& [key, value] : keys)
        if (value) out.set(key, value);
    return out;
}
// A unit's first and fourth doses.
Counts unit(std::optional<double> one, std::optional<double> four) { return doses(one, NONE, NONE, four); }

// The list arrives already formatted, thousands separators included, so the expected figures are
// written out by hand and not computed the way the tested code computes them.
std::string doses_en(const std::string& list) { return "Doses recorded: " + list + "."; }
std::string doses_fr(const std::string& list) { return "Doses enregistr\u00e9es : " + list + "."; }
// The gap is passed with its percent sign attached, because the French counterpart needs N between
// the figure and the sign. It is the shortfall as a share of first doses: 400 first and 100 fourth
// give 300 / 400, or "75.0%".
std::string gap_en(const std::string& gap) {
    return gap +
           " fewer fourth doses than first were recorded over the period. The fourth dose falls much later than the "
           "first, so children given a first dose in these months are not yet due a fourth: this is not a cohort "
           "dropout and should not be read as one. It is still the distance between starting the series here and "
           "finishing it.";
}
// Takes the same figure as the English helper in French form, with a decimal comma and N before
// the sign, as in "75,0" + N + "%".
std::string gap_fr(const std::string& gap) {
    return gap +
           " de quatri\u00e8mes doses de moins que de premi\u00e8res sur la p\u00e9riode. La quatri\u00e8me dose intervient bien plus "
           "tard que la premi\u00e8re : les enfants ayant re\u00e7u une premi\u00e8re dose ces mois-ci ne sont pas encore "
           "\u00e9ligibles. Ce n'est donc pas un abandon de cohorte, mais l'\u00e9cart entre commencer la s\u00e9rie ici et la "
           "terminer.";
}
// Expected only when third doses strictly exceed first: 401 against 400 adds this sentence, 400
// against 400 does not. It follows the gap sentence when both appear.
std::string third_en(const std::string& third, const std::string& first) {
    return "More third doses were recorded than first, " + third + " against " + first +
           ". Over a period that is possible, because the third doses belong partly to children who started "
           "earlier, but it is worth checking the two columns are being filled as intended.";
}
std::string third_fr(const std::string& third, const std::string& first) {
    return "Plus de troisi\u00e8mes doses que de premi\u00e8res, " + third + " contre " + first +
           ". Sur une p\u00e9riode cela reste possible, les troisi\u00e8mes doses revenant en partie \u00e0 des enfants ayant "
           "commenc\u00e9 plus t\u00f4t, mais il vaut la peine de v\u00e9rifier le remplissage des deux colonnes.";
}
// The list names at most four units, widest gap first, each with its fourth and first doses. A
// unit with more fourth doses than first has a negative gap, (100 - 120) / 100 = -20.0%, and still
// appears if fewer than four units rank ahead of it.
std::string widest_en(const std::string& list) { return "The distance is widest in " + list + "."; }
std::string widest_fr(const std::string& list) { return "L'\u00e9cart est le plus marqu\u00e9 dans " + list + "."; }

// One row of input with the sentences expected in each language. The sentences are held bare, and
// finding_lines turns them into the lines that the finding returns. Empty en and fr vectors mean
// that the finding must say nothing.
struct SeriesCase {
    const char* what;
    Counts totals;
    Units by_unit;
    std::vector<std::string> en;
    std::vector<std::string> fr;
};

}  // namespace

TEST(EpiFindingsMalariaSeries, CaseTable) {
    // The gaps are 50, 80, 80, 20, 90 and 10 percent, so the four widest are U6, U2, U3 and U1,
    // with U2 before U3 because equal gaps keep the map's order. The units sum to 600 first and
    // 270 fourth doses, matching the totals of the case that lists them.
    const Units six{{"U1", unit(100, 50)}, {"U2", unit(100, 20)}, {"U3", unit(100, 20)},
                    {"U4", unit(100, 80)}, {"U5", unit(100, 90)}, {"U6", unit(100, 10)}};
    // The gap sentence depends on the totals and the units sentence on by_unit, so a row can set
    // them apart. A total of 300 first and 170 fourth gives 130 / 300, rounded to 43.3%. Equal
    // totals still give a gap of 0.0%, while more fourth doses than first drop the sentence.
    // Without a positive first-dose total nothing is said, even when six usable units are
    // supplied.
    const std::vector<SeriesCase> cases{
        {"no first dose says nothing", doses(NONE, 50, 40, 30), six, {}, {}},
        {"a first-dose count of 0 says nothing", doses(0, 50, 40, 30), six, {}, {}},
        {"400, absent, 300 and 100 without units",
         doses(400, NONE, 300, 100),
         {},
         {doses_en("VAP 1 400, VAP 2 0, VAP 3 300, VAP 4 100"), gap_en("75.0%")},
         {doses_fr("VAP 1 400, VAP 2 0, VAP 3 300, VAP 4 100"), gap_fr("75,0" + N + "%")}},
        {"no fourth dose: the gap is whole",
         doses(1500, 1200, 900, NONE),
         {},
         {doses_en("VAP 1 1,500, VAP 2 1,200, VAP 3 900, VAP 4 0"), gap_en("100.0%")},
         {doses_fr("VAP 1 1" + N + "500, VAP 2 1" + N + "200, VAP 3 900, VAP 4 0"), gap_fr("100,0" + N + "%")}},
        {"more fourth doses than first: no gap sentence",
         doses(100, 90, 80, 120),
         {},
         {doses_en("VAP 1 100, VAP 2 90, VAP 3 80, VAP 4 120")},
         {doses_fr("VAP 1 100, VAP 2 90, VAP 3 80, VAP 4 120")}},
        {"as many fourth doses as first: a gap of 0.0",
         doses(100, 90, 80, 100),
         {},
         {doses_en("VAP 1 100, VAP 2 90, VAP 3 80, VAP 4 100"), gap_en("0.0%")},
         {doses_fr("VAP 1 100, VAP 2 90, VAP 3 80, VAP 4 100"), gap_fr("0,0" + N + "%")}},
        {"as many third doses as first: no third-dose sentence",
         doses(400, 400, 400, 100),
         {},
         {doses_en("VAP 1 400, VAP 2 400, VAP 3 400, VAP 4 100"), gap_en("75.0%")},
         {doses_fr("VAP 1 400, VAP 2 400, VAP 3 400, VAP 4 100"), gap_fr("75,0" + N + "%")}},
        {"one third dose more than first",
         doses(400, 400, 401, 100),
         {},
         {doses_en("VAP 1 400, VAP 2 400, VAP 3 401, VAP 4 100"), gap_en("75.0%"), third_en("401", "400")},
         {doses_fr("VAP 1 400, VAP 2 400, VAP 3 401, VAP 4 100"), gap_fr("75,0" + N + "%"), third_fr("401", "400")}},
        {"six units: the four widest, equal gaps in the units' order",
         doses(600, NONE, NONE, 270),
         six,
         {doses_en("VAP 1 600, VAP 2 0, VAP 3 0, VAP 4 270"), gap_en("55.0%"),
          widest_en("U6 (90.0%, 10 of 100), U2 (80.0%, 20 of 100), U3 (80.0%, 20 of 100), U1 (50.0%, 50 of 100)")},
         {doses_fr("VAP 1 600, VAP 2 0, VAP 3 0, VAP 4 270"), gap_fr("55,0" + N + "%"),
          widest_fr("U6 (90,0" + N + "%, 10 sur 100), U2 (80,0" + N + "%, 20 sur 100), U3 (80,0" + N +
                    "%, 20 sur 100), U1 (50,0" + N + "%, 50 sur 100)")}},
        {"no first dose never named; a negative gap last, named while fewer than four precede it",
         doses(300, NONE, NONE, 170),
         {{"AS Sans", unit(NONE, 5)}, {"AS Plus", unit(100, 120)}, {"AS Zero", unit(0, 4)}, {"AS Vide", {}},
          {"AS Moitie", unit(200, 100)}},
         {doses_en("VAP 1 300, VAP 2 0, VAP 3 0, VAP 4 170"), gap_en("43.3%"),
          widest_en("AS Moitie (50.0%, 100 of 200), AS Plus (-20.0%, 120 of 100)")},
         {doses_fr("VAP 1 300, VAP 2 0, VAP 3 0, VAP 4 170"), gap_fr("43,3" + N + "%"),
          widest_fr("AS Moitie (50,0" + N + "%, 100 sur 200), AS Plus (-20,0" + N + "%, 120 sur 100)")}},
        {"four units with a shortfall leave the negative one out",
         doses(500, NONE, NONE, 300),
         {{"A", unit(100, 10)}, {"B", unit(100, 120)}, {"C", unit(100, 20)},
          {"D", unit(100, 30)}, {"E", unit(100, 40)}},
         {doses_en("VAP 1 500, VAP 2 0, VAP 3 0, VAP 4 300"), gap_en("40.0%"),
          widest_en("A (90.0%, 10 of 100), C (80.0%, 20 of 100), D (70.0%, 30 of 100), E (60.0%, 40 of 100)")},
         {doses_fr("VAP 1 500, VAP 2 0, VAP 3 0, VAP 4 300"), gap_fr("40,0" + N + "%"),
          widest_fr("A (90,0" + N + "%, 10 sur 100), C (80,0" + N + "%, 20 sur 100), D (70,0" + N +
                    "%, 30 sur 100), E (60,0" + N + "%, 40 sur 100)")}},
        {"units without a first dose anywhere: no units sentence",
         doses(10, NONE, NONE, 5),
         {{"A", unit(NONE, 5)}},
         {doses_en("VAP 1 10, VAP 2 0, VAP 3 0, VAP 4 5"), gap_en("50.0%")},
         {doses_fr("VAP 1 10, VAP 2 0, VAP 3 0, VAP 4 5"), gap_fr("50,0" + N + "%")}},
        {"unit names made safe for one line",
         doses(10, NONE, NONE, 5),
         {{"AS\nNord", unit(10, 5)}},
         {doses_en("VAP 1 10, VAP 2 0, VAP 3 0, VAP 4 5"), gap_en("50.0%"), widest_en("AS Nord (50.0%, 5 of 10)")},
         {doses_fr("VAP 1 10, VAP 2 0, VAP 3 0, VAP 4 5"), gap_fr("50,0" + N + "%"),
          widest_fr("AS Nord (50,0" + N + "%, 5 sur 10)")}},
    };
    // All rows share this loop, so c.what is streamed into each failure to tell which row broke.
    // EXPECT_EQ lets the remaining rows run after a mismatch.
    for (const auto& c : cases) {
        {
            // The inner block destroys this Lang before the French one is constructed, so the two
            // never overlap.
            Lang en("en");
            EXPECT_EQ(findings::malaria_series(c.totals, c.by_unit), finding_lines(c.en)) << c.what;
            // The nouns are in no sentence.
            EXPECT_EQ(findings::malaria_series(c.totals, c.by_unit, "health district", "district"), finding_lines(c.en))
                << c.what;
        }
        {
            Lang fr("fr");
            EXPECT_EQ(findings::malaria_series(c.totals, c.by_unit), finding_lines(c.fr)) << c.what;
        }
    }
}

TEST(EpiFindingsMalariaSeries, TheFourthDosesTheCountLeavesOutAreSaid) {
    // Dunor's first quarter of 2026: 5 fourth doses under 24-35 months
    // counted, 168 entered under 12-23 months left out.
    corvane::legacy::epi_report::epi_data::Model m("Dunor", "2026Q1", {"202601", "202602", "202603"});
    // With no dose recorded as left out, the finding returns no lines at all, not even an empty
    // one.
    EXPECT_TRUE(findings::fourth_doses_left_out(m).empty());
    m.indicators.set("RTSS4", 5);
    // Must bind by reference: the two set calls below write into the model through it, and a copy
    // would leave m unchanged.
    auto& left_out = corvane::legacy::epi_report::epi_data::entry(m.doses_left_out, "RTSS4");
    left_out.set("12-23", 168);
    // These 2 share the 24-35 band with the 5 counted doses but were entered for vulnerable or
    // nomadic populations, so the band alone does not decide what is counted. With the 168 above
    // they make the 170 in the expected text.
    left_out.set("24-35", 2);
    {
        Lang en("en");
        // The whole result is compared, including the empty line that closes the finding.
        EXPECT_EQ(findings::fourth_doses_left_out(m),
                  (Lines{"VAP 4 counts 5 fourth doses: those entered under 24-35 months, the fourth dose's own age "
                         "band, in the routine strategies. DHIS2 holds 170 more (168 under 12-23 months, 2 under "
                         "24-35 months for vulnerable or nomadic populations), left out of every VAP 4 figure here; a "
                         "fourth dose entered under another band is to check with the facility that entered it.",
                         ""}));
    }
    Lang fr("fr");
    const Lines french = findings::fourth_doses_left_out(m);
    // Stops the test on a wrong size, because the next check indexes french[0] and that is
    // undefined on an empty result.
    ASSERT_EQ(french.size(), 2u);
    // Checks only the fragment carrying the larger figure and its band, so other changes to the
    // French wording do not fail here.
    EXPECT_NE(french[0].find("168 sous 12-23 mois"), std::string::npos) << french[0];
}

TEST(EpiFindingsMalariaSeries, UnitsLeftOutAreNoUnits) {
    Lang en("en");
    const Counts totals = doses(400, NONE, 300, 100);
    // Leaving out the second argument must equal passing an empty map, under the same language.
    EXPECT_EQ(findings::malaria_series(totals), findings::malaria_series(totals, Units{}));
    // Two sentences apply, the dose list and the gap, and each takes two lines. Third doses (300)
    // stay below first (400), so no third-dose sentence adds to the count.
    EXPECT_EQ(findings::malaria_series(totals).size(), 4U);
}

namespace {

const char* const ALL_FILLED_EN = "Every unit filled every vaccine variable in every month it reported.";
const char* const ALL_FILLED_FR = "Chaque unit\u00e9 a rempli chaque variable vaccinale les mois o\u00f9 elle a rapport\u00e9.";

// Both lists carry counts of blank rows in parentheses, grouped by antigen in the first and by
// facility in the second. One row pairs a facility with an antigen, which is why the text says the
// figures are not months.
std::string blank_en(const std::string& antigens, const std::string& units) {
    return "The variables left blank most often are " + antigens +
           ". Each figure is the number of facilities with that column blank in the table above, not a count of "
           "months. They fall most on " +
           units + ". A column empty for a facility is a different problem from a report that never arrived.";
}
std::string blank_fr(const std::string& antigens, const std::string& units) {
    return "Les variables les plus souvent vides sont " + antigens +
           ". Chaque chiffre est le nombre de formations dont cette colonne est vide dans le tableau ci-dessus, et non "
           "un nombre de mois. Elles se concentrent sur " +
           units + ". Une colonne vide pour une formation n'est pas la m\u00eame chose qu'un rapport jamais transmis.";
}

// The flag in each BlankRow is true for a filled column, so only the false rows feed the counts.
struct BlankCase {
    const char* what;
    std::vector<BlankRow> rows;
    std::string antigens;  // "" for the all-filled sentence
    // Ignored when antigens is empty, since the all-filled sentence names no unit.
    std::string units;
};

}  // namespace

TEST(EpiFindingsBlankVariables, CaseTable) {
    // In the tie case, Penta 1 is blank for U1, U2, U3 and U7, giving 4. BCG and OPV 0 have one
    // blank each, and BCG takes the fourth place because its blank row comes first. The limit of
    // four applies to the names shown, not to the counting: CSI Beta keeps its 5 although MR 1,
    // its fifth antigen, is not named.
    const std::vector<BlankCase> cases{
        {"no rows", {}, "", ""},
        {"every row filled", {{"CSI Alpha", "BCG", true}, {"CSI Beta", "BCG", true}}, "", ""},
        {"one facility leaves five antigens blank",
         {{"CSI Alpha", "BCG", true},
          {"CSI Beta", "BCG", false},
          {"CSI Beta", "HepB 0", false},
          {"CSI Alpha", "Penta 1", true},
          {"CSI Beta", "Penta 1", false},
          {"CSI Beta", "Penta 3", false},
          {"CSI Beta", "MR 1", false}},
         "BCG (1), HepB 0 (1), Penta 1 (1), Penta 3 (1)",
         "CSI Beta (5)"},
        {"highest first, ties in the order of their first blank row, four at most",
         {{"U1", "BCG", false},
          {"U1", "Penta 1", false},
          {"U2", "Penta 1", false},
          {"U2", "MR 1", false},
          {"U3", "MR 1", false},
          {"U3", "Penta 1", false},
          {"U4", "BCG", true},
          {"U5", "OPV 0", false},
          {"U6", "Rota 1", false},
          {"U7", "Rota 1", false},
          {"U7", "Penta 1", false}},
         "Penta 1 (4), MR 1 (2), Rota 1 (2), BCG (1)",
         "U1 (2), U2 (2), U3 (2), U7 (2)"},
        {"names made safe for one line", {{"CSI\nNord", "BCG", false}}, "BCG (1)", "CSI Nord (1)"},
    };
    for (const auto& c : cases) {
        // An empty antigens string selects the all-filled sentence. The conditional mixes a const
        // char* with a std::string, and the pointer is converted to std::string.
        const Lines en_lines = finding_lines({c.antigens.empty() ? ALL_FILLED_EN : blank_en(c.antigens, c.units)});
        const Lines fr_lines = finding_lines({c.antigens.empty() ? ALL_FILLED_FR : blank_fr(c.antigens, c.units)});
        {
            Lang en("en");
            EXPECT_EQ(findings::blank_variables(c.rows), en_lines) << c.what;
            // Other nouns must leave the text unchanged, as both calls are held to the same
            // expected lines.
            EXPECT_EQ(findings::blank_variables(c.rows, "health area", "aire"), en_lines) << c.what;
        }
        {
            Lang fr("fr");
            EXPECT_EQ(findings::blank_variables(c.rows), fr_lines) << c.what;
        }
    }
}

// A column filled over the period may still be empty in a month the
// facility reported: the all-clear speaks of every month only when no such
// month exists, and the months are counted beside the period's blanks.
TEST(EpiFindingsBlankVariables, MonthsLeftBlankInsideFilledColumns) {
    // The two row sets select the opening: with every column filled it is the "at least one month"
    // sentence, and with one column blank over the period it is the usual blank sentence followed
    // by the "Beyond" one.
    const std::vector<BlankRow> filled{{"CSI Alpha", "BCG", true}, {"CSI Beta", "BCG", true}};
    const std::vector<BlankRow> one_blank{{"CSI Alpha", "BCG", true}, {"CSI Beta", "BCG", false}};
    // Ends in a colon and a space because the count of facilities and months is appended directly,
    // followed by listed_en, which begins with the full stop that closes the sentence.
    const std::string every_en = "Every facility recorded every vaccine variable in at least one month of the period, "
                                 "but not in every month it reported: ";
    const std::string every_fr = "Chaque formation a renseign\u00e9 chaque variable vaccinale au moins un mois de la "
                                 "p\u00e9riode, mais pas chaque mois o\u00f9 elle a rapport\u00e9 : ";
    const std::string beyond_en = "Beyond the columns empty over the whole period, a column filled in some month may "
                                  "be empty in another: ";
    const std::string listed_en = ". Each is listed, with the antigens left blank, in the problems by facility and "
                                  "month.";
    const std::string listed_fr = ". Chacun figure, avec les antig\u00e8nes laiss\u00e9s vides, dans les "
                                  "probl\u00e8mes par formation et par mois.";
    struct Case {
        const char* what;
        std::vector<BlankRow> rows;
        // Holds the number of facilities, then the number of facility-months. It is taken as given
        // and not derived from rows: {9, 25} is paired with rows naming just two facilities.
        findings::BlankMonths months;
        std::vector<std::string> en;
        std::vector<std::string> fr;
    };
    // The wording turns on both numbers. One facility is given its own months, "1 month" or "2
    // months", while several are given a total in facility-months, such as 25 for nine facilities.
    // With {0, 0} and every column filled, the plain all-filled sentence returns.
    const std::vector<Case> cases{
        {"no month left blank: every month is said", filled, {0, 0}, {ALL_FILLED_EN}, {ALL_FILLED_FR}},
        {"one facility, one month", filled, {1, 1},
         {every_en + "1 facility left one blank in 1 month it reported" + listed_en},
         {every_fr + "1 formation en a laiss\u00e9 une vide 1 mois o\u00f9 elle a rapport\u00e9" + listed_fr}},
        {"one facility, two months", filled, {1, 2},
         {every_en + "1 facility left one blank in 2 months it reported" + listed_en},
         {every_fr + "1 formation en a laiss\u00e9 une vide 2 mois o\u00f9 elle a rapport\u00e9" + listed_fr}},
        {"nine facilities, 25 facility-months", filled, {9, 25},
         {every_en + "9 facilities left one blank in a month they reported, 25 facility-months in all" + listed_en},
         {every_fr + "9 formations en ont laiss\u00e9 une vide un mois o\u00f9 elles ont rapport\u00e9, 25 "
                     "mois-formations au total" + listed_fr}},
        {"a column empty all period and months left blank: both said", one_blank, {2, 3},
         {blank_en("BCG (1)", "CSI Beta (1)"),
          beyond_en + "2 facilities left one blank in a month they reported, 3 facility-months in all" + listed_en},
         {blank_fr("BCG (1)", "CSI Beta (1)"),
          "Au-del\u00e0 des colonnes vides sur toute la p\u00e9riode, une colonne renseign\u00e9e un mois peut "
          "\u00eatre vide un autre : 2 formations en ont laiss\u00e9 une vide un mois o\u00f9 elles ont "
          "rapport\u00e9, 3 mois-formations au total" + listed_fr}},
    };
    for (const auto& c : cases) {
        {
            Lang en("en");
            // The nouns are spelled out only because months comes after them, and C++ cannot skip
            // default arguments in the middle of a call.
            EXPECT_EQ(findings::blank_variables(c.rows, "health facility", "formation", c.months),
                      finding_lines(c.en))
                << c.what;
        }
        {
            Lang fr("fr");
            EXPECT_EQ(findings::blank_variables(c.rows, "health facility", "formation", c.months),
                      finding_lines(c.fr))
                << c.what;
        }
    }
}
