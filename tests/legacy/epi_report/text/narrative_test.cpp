// The sentences around the EPI report's grids, in English and French.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace nar = corvane::legacy::epi_report::narrative;
namespace i18n = corvane::legacy::epi_report::i18n;
using nar::Lines;
using nar::Row;
using nar::Value;

namespace {

using Lang = corvane::testing::epi::ReportLanguage;

// The block of one sentence.
Lines block(const std::string& sentence) { return {sentence, ""}; }

}  // namespace

// Each frame takes its text in English and French, picks one by the active language, and returns
// it followed by an empty line, so that blocks can be joined without running together.
TEST(EpiNarrative, FramesAndSources) {
    {
        Lang en("en");
        EXPECT_EQ(nar::lead("Doses by district.", "Doses par district."), block("Doses by district."));
        EXPECT_EQ(nar::note("**Read**", "**Lu**"), block("**Read**"));
        EXPECT_EQ(nar::source("DHIS2", "DHIS2 fr"), block("*Source: DHIS2*"));
        // The period arrives already worded by the caller, which is why the French call below
        // passes "janvier 2026".
        EXPECT_EQ(nar::dhis2_source("January 2026"), block("*Source: DHIS2 monthly activity report, January 2026*"));
        EXPECT_EQ(nar::src_unit(),
                  "**[not in the DHIS2 export - completed by the EPI Unit from its own records]**");
    }
    Lang fr("fr");
    EXPECT_EQ(nar::lead("Doses by district.", "Doses par district."), block("Doses par district."));
    EXPECT_EQ(nar::source("DHIS2", "DHIS2 fr"), block("*Source : DHIS2 fr*"));
    // An empty French text, or none given, falls back to the English one, so a source with the
    // same name in both languages is written once.
    EXPECT_EQ(nar::source("DHIS2", ""), block("*Source : DHIS2*"));
    EXPECT_EQ(nar::source("DHIS2"), block("*Source : DHIS2*"));
    EXPECT_EQ(nar::dhis2_source("janvier 2026"),
              block("*Source : rapport mensuel d'activit\u00e9s DHIS2, janvier 2026*"));
    EXPECT_EQ(nar::src_unit(),
              "**[absent de l'extraction DHIS2 - \u00e0 compl\u00e9ter par le Service PEV \u00e0 partir de ses "
              "propres registres]**");
}

// The singular goes with a magnitude of exactly 1, so -1 takes it as well. Zero and fractions such
// as 1.5 take the plural. The two forms are whole phrases, which lets the verb agree together with
// the noun.
TEST(EpiNarrative, Agree) {
    EXPECT_EQ(nar::agree(1, "district a", "districts ont"), "district a");
    EXPECT_EQ(nar::agree(-1, "one", "many"), "one");
    EXPECT_EQ(nar::agree(1.0, "one", "many"), "one");
    EXPECT_EQ(nar::agree(0, "one", "many"), "many");
    EXPECT_EQ(nar::agree(2, "one", "many"), "many");
    EXPECT_EQ(nar::agree(1.5, "one", "many"), "many");
}

TEST(EpiNarrative, FixedSentences) {
    {
        Lang en("en");
        EXPECT_EQ(nar::nothing_reported("adverse event", "effet indésirable"),
                  block("No adverse event was returned by the monthly activity report for this period. The table is "
                        "left blank rather than filled with zeros, which would read as a count of none."));
        // Zero is a figure and gets its sentence; an absent total, in the next check, yields no
        // lines at all. Merging the two cases would print a count that nobody reported.
        EXPECT_EQ(nar::totals(0, "adverse events", "effets", "2026"),
                  block("0 adverse events were recorded across the region in 2026."));
        EXPECT_EQ(nar::totals(std::nullopt, "adverse events", "effets", "2026"), Lines{});
        EXPECT_EQ(nar::totals(12345, "doses", "doses", "January 2026"),
                  block("12,345 doses were recorded across the region in January 2026."));
        // The gap is the target less the doses given: 1,000 - 900 = 100.
        EXPECT_EQ(nar::shortfall(900, 1000, "children with no first dose of Penta 1", "enfants"),
                  block("Stated as people rather than percentages, the gap is 100 children with no first dose of "
                        "Penta 1 the register does not account for."));
        // People are whole: a gap of a prorated target prints as a count,
        // ties to even, and less than half a person is no gap to state.
        EXPECT_EQ(nar::shortfall(900, 1000.5, "children", "enfants"),
                  block("Stated as people rather than percentages, the gap is 100 children the register does not "
                        "account for."));
        EXPECT_EQ(nar::shortfall(20000, 30526.8, "children", "enfants"),
                  block("Stated as people rather than percentages, the gap is 10,527 children the register does not "
                        "account for."));
        // Here 34,585.5 - 10,000 = 24,585.5, and the even neighbour is 24,586, so the half goes
        // up, whereas 100.5 above went down to 100. Together they rule out both rounding halves up
        // and cutting off the fraction.
        EXPECT_EQ(nar::shortfall(10000, 34585.5, "pregnant women", "femmes enceintes"),
                  block("Stated as people rather than percentages, the gap is 24,586 pregnant women the register does "
                        "not account for."));
        // No sentence is given when the target is zero, when either figure is absent, or when the
        // target is met or passed. The last pair leaves 0.4 of a person, which rounds to 0.
        for (const auto& [given, target] : std::vector<std::pair<Value, Value>>{
                 {900, 0}, {900, std::nullopt}, {std::nullopt, 1000}, {1000, 1000}, {1200, 1000}, {999.6, 1000}})
            EXPECT_EQ(nar::shortfall(given, target, "children", "enfants"), Lines{});
    }
    Lang fr("fr");
    EXPECT_EQ(nar::nothing_reported("adverse event", "effet ind\u00e9sirable"),
              block("Aucun effet ind\u00e9sirable n'a \u00e9t\u00e9 retourn\u00e9 par le rapport mensuel "
                    "d'activit\u00e9s pour cette p\u00e9riode. Le tableau reste vide plut\u00f4t que rempli de "
                    "z\u00e9ros, ce qui se lirait comme un d\u00e9compte nul."));
    EXPECT_EQ(nar::totals(12345, "doses", "doses", "janvier 2026"),
              block("12\u202F345 doses ont \u00e9t\u00e9 enregistr\u00e9s dans la r\u00e9gion en janvier 2026."));
    EXPECT_EQ(nar::shortfall(900, 1000.5, "children", "enfants"),
              block("Exprim\u00e9 en personnes plut\u00f4t qu'en pourcentages, l'\u00e9cart repr\u00e9sente 100 "
                    "enfants absents du registre."));
}

// The change is measured against the earlier figure: (1,050 - 1,000) / 1,000 is a rise of 5.0%.
// Changes smaller than 1% either way are called level, while exactly 1% already counts as a rise
// or a fall.
TEST(EpiNarrative, Movement) {
    // An empty expected text stands for no lines at all, not for a blank sentence.
    struct Case {
        Value current, earlier;
        std::string en, fr;
    };
    const std::string EN = "Against January 2025, Penta 1 doses ";
    const std::string FR = "Par rapport \u00e0 janvier 2025, les doses Penta 1 ";
    // The row with 1009.9 guards the order of steps: its change is 0.99%, which prints as 1.0%
    // once rounded, so the limit must be tested on the unrounded value. A zero or absent figure on
    // either side gives no sentence, even for a drop from 1,000 to 0.
    const std::vector<Case> cases = {
        {1050, 1000, EN + "rose by 5.0%: 1,050 against 1,000.",
         FR + "en hausse de 5,0\u202F% : 1\u202F050 contre 1\u202F000."},
        {800, 1000, EN + "fell by 20.0%: 800 against 1,000.", FR + "en baisse de 20,0\u202F% : 800 contre 1\u202F000."},
        {1010, 1000, EN + "rose by 1.0%: 1,010 against 1,000.",
         FR + "en hausse de 1,0\u202F% : 1\u202F010 contre 1\u202F000."},
        {990, 1000, EN + "fell by 1.0%: 990 against 1,000.", FR + "en baisse de 1,0\u202F% : 990 contre 1\u202F000."},
        {995, 1000, EN + "held level: 995 against 1,000.", FR + "restent stables : 995 contre 1\u202F000."},
        {1009.9, 1000, EN + "held level: 1,009.9 against 1,000.", FR + "restent stables : 1\u202F009,9 contre 1\u202F000."},
        {0, 1000, "", ""},
        {1000, 0, "", ""},
        {1000, std::nullopt, "", ""},
        {std::nullopt, 1000, "", ""},
    };
    for (const auto& c : cases) {
        {
            // The English guard sits in its own block so that it is gone before the French one is
            // made.
            Lang en("en");
            EXPECT_EQ(nar::movement(c.current, c.earlier, "Penta 1 doses", "les doses Penta 1", "January 2025"),
                      c.en.empty() ? Lines{} : block(c.en));
        }
        Lang fr("fr");
        EXPECT_EQ(nar::movement(c.current, c.earlier, "Penta 1 doses", "les doses Penta 1", "janvier 2025"),
                  c.fr.empty() ? Lines{} : block(c.fr));
    }
}

// A row is at risk when its coverage is below 80 and its completeness is known and also below 80.
// The function is given completeness as a callback, so the test can see which districts it asks
// about.
TEST(EpiNarrative, UnsafeToRead) {
    const std::map<std::string, Value> done = {
        {"A", 70.0}, {"B", 60.0}, {"C", 80.0}, {"D", std::nullopt}, {"E", 50.0}, {"F", 79.9}, {"G", 10.0}, {"H", 20.0},
    };
    std::vector<std::string> asked;
    // Each name asked for is recorded in order. A name missing from the table is answered like
    // "D", as completeness unknown.
    const auto completeness = [&](const std::string& name) -> Value {
        asked.push_back(name);
        const auto it = done.find(name);
        return it == done.end() ? std::nullopt : it->second;
    };
    const std::string EN_TAIL =
        ". Whether these children were not vaccinated or not reported cannot be told from this table. Complete the "
        "returns before treating the coverage as a performance.";
    const std::string FR_TAIL =
        ". Ces tableaux ne permettent pas de dire si ces enfants n'ont pas \u00e9t\u00e9 vaccin\u00e9s ou n'ont pas "
        "\u00e9t\u00e9 rapport\u00e9s. Compl\u00e9ter les rapports avant de lire la couverture comme une performance.";

    // Coverage at 80 or above is never looked up; completeness at the floor
    // or absent keeps a row out.
    {
        Lang en("en");
        // Only A qualifies, with 45 on 70. Z sits at 80 and N has no coverage, so neither is
        // looked up. C is looked up but its reports are at 80, and D's completeness is absent.
        const std::vector<Row> rows = {{"A", 45.0}, {"Z", 80.0}, {"C", 30.0}, {"D", 20.0}, {"N", std::nullopt}};
        EXPECT_EQ(nar::unsafe_to_read(rows, completeness),
                  block("In 1 district a low coverage sits on incomplete reporting: A (45.0% coverage on 70.0% of its "
                        "reports)" +
                        EN_TAIL));
        // This must follow the first call directly, because every later call with the same
        // callback adds more names to the list.
        EXPECT_EQ(asked, (std::vector<std::string>{"A", "C", "D"}));
    }
    {
        Lang fr("fr");
        const std::vector<Row> rows = {{"Dunor", 45.0}};
        const auto dunor = [](const std::string&) -> Value { return 70.0; };
        EXPECT_EQ(nar::unsafe_to_read(rows, dunor),
                  block("Dans 1 district, une faible couverture repose sur un rapportage incomplet : Dunor "
                        "(45,0\u202F% de couverture sur 70,0\u202F% de ses rapports)" +
                        FR_TAIL));
    }
    // Six at risk: five named by ascending coverage, then the tail.
    const std::vector<Row> six = {{"A", 50.0}, {"B", 40.0}, {"E", 60.0}, {"F", 40.0}, {"G", 10.0}, {"H", 79.0}};
    {
        Lang en("en");
        // By coverage the order is G 10, B 40, F 40, A 50, E 60, H 79. B and F tie and keep the
        // order they were given in, and H, the least severe, is the one left to "1 more". The
        // nouns are pairs of singular and plural, English first.
        EXPECT_EQ(nar::unsafe_to_read(six, completeness, {"health district", "health districts"},
                                      {"district de sant\u00e9", "districts de sant\u00e9"}),
                  block("In 6 health districts a low coverage sits on incomplete reporting: G (10.0% coverage on 10.0% "
                        "of its reports), B (40.0% coverage on 60.0% of its reports), F (40.0% coverage on 79.9% of "
                        "its reports), A (50.0% coverage on 70.0% of its reports), E (60.0% coverage on 50.0% of its "
                        "reports), and 1 more" +
                        EN_TAIL));
    }
    {
        Lang fr("fr");
        const auto lines = nar::unsafe_to_read(six, completeness);
        // The size is asserted because the lines after it index into the result.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(lines[0].starts_with("Dans 6 districts, "));
        EXPECT_TRUE(nar::unsafe_to_read(six, completeness, {"health district", "health districts"},
                                        {"district de sant\u00e9", "districts de sant\u00e9"})[0]
                        .starts_with("Dans 6 districts de sant\u00e9, "));
        EXPECT_NE(lines[0].find("de ses rapports), et 1 autre. "), std::string::npos);
        std::vector<Row> seven = six;
        seven.push_back({"C", 5.0});  // completeness at the floor: not at risk
        // A second row named A is counted on its own, not merged with the first: 7 rows are at
        // risk, 5 are named and 2 remain, which also brings out the plural "autres".
        seven.push_back({"A", 1.0});
        EXPECT_NE(nar::unsafe_to_read(seven, completeness)[0].find("et 2 autres. "), std::string::npos);
    }
    // Five: all named, no tail.
    {
        Lang en("en");
        const std::vector<Row> five(six.begin(), six.begin() + 5);
        const auto lines = nar::unsafe_to_read(five, completeness);
        EXPECT_NE(lines[0].find("E (60.0% coverage on 50.0% of its reports). Whether"), std::string::npos);
        // C is at the completeness floor and Z is unknown to the table, so no row is left and the
        // whole block is dropped, tail included.
        EXPECT_EQ(nar::unsafe_to_read({{"C", 10.0}, {"Z", 79.0}}, completeness), Lines{});
    }
}

// Rows above 100 are taken out first and reported in a block of their own. The rest are ranked in
// a second block, which needs at least two rows. Absent values belong to neither.
TEST(EpiNarrative, Extremes) {
    const std::string EN_OVER_TAIL =
        ". These are denominators to validate, not the strongest performers, and they are left out of the range below.";
    Lang en("en");
    EXPECT_EQ(nar::extremes({}, "Penta 1 coverage", "couverture Penta 1"), Lines{});
    EXPECT_EQ(nar::extremes({{"A", std::nullopt}, {"B", std::nullopt}}, "m", "m"), Lines{});
    // One row has no range, so nothing is said about it.
    EXPECT_EQ(nar::extremes({{"A", 85.0}}, "m", "m"), Lines{});
    // One plausible row and two over rows: the over block alone.
    EXPECT_EQ(nar::extremes({{"A", 85.0}, {"B", 120.0}, {"C", 100.04}}, "m", "m"),
              block("2 districts recorded more doses than the denominator allows for: B at 120.0%, C at 100.0%" +
                    EN_OVER_TAIL));
    // Five over rows: the four largest named, then the tail.
    const std::vector<Row> five = {{"V", 130.0}, {"W", 120.0}, {"X", 125.0}, {"Y", 101.0}, {"Z", 140.0}};
    // The over rows are sorted from the largest down: 140, 130, 125, 120, with Y at 101 left to
    // the tail. No row is plausible, so no range block follows.
    EXPECT_EQ(nar::extremes(five, "m", "m"),
              block("5 districts recorded more doses than the denominator allows for: Z at 140.0%, V at 130.0%, X at "
                    "125.0%, W at 120.0% and 1 more" +
                    EN_OVER_TAIL));
    EXPECT_EQ(nar::extremes({five.begin(), five.begin() + 4}, "m", "m"),
              block("4 districts recorded more doses than the denominator allows for: V at 130.0%, X at 125.0%, W at "
                    "120.0%, Y at 101.0%" +
                    EN_OVER_TAIL));
    // A row at exactly 100 is ranked and may be the highest.
    EXPECT_EQ(nar::extremes({{"A", 100.0}, {"B", 150.0}, {"C", 60.0}}, "Penta 1 coverage", "couverture Penta 1"),
              (Lines{"1 district recorded more doses than the denominator allows for: B at 150.0%" + EN_OVER_TAIL, "",
                     "Among the 2 rows whose figures are plausible, the highest Penta 1 coverage was A at 100.0% and "
                     "the lowest C at 60.0%, a spread of 40.0%.",
                     ""}));
    // When highest and lowest are equal, one sentence replaces the range, since naming two of the
    // rows as extremes would mislead.
    EXPECT_EQ(nar::extremes({{"A", 85.0}, {"B", 85.0}, {"C", 85.0}}, "Penta 1 coverage", "c"),
              block("Every one of the 3 rows recorded the same Penta 1 coverage, 85.0%."));
    // The rows differ by 0.03, which would print as a spread of 0.0%. It is written as <0.1% so
    // that it does not read as equality, although both figures print as 85.0%.
    EXPECT_EQ(nar::extremes({{"A", 85.01}, {"B", 85.04}}, "m", "c"),
              block("Among the 2 rows whose figures are plausible, the highest m was B at 85.0% and the lowest A at "
                    "85.0%, a spread of <0.1%."));
    // The spread comes from the unrounded values: 95.04 - 60.06 = 34.98, printed as 35.0%.
    // Subtracting the printed figures, 95.0 and 60.1, would give 34.9%.
    EXPECT_EQ(nar::extremes({{"A", 95.04}, {"B", 60.06}}, "m", "c"),
              block("Among the 2 rows whose figures are plausible, the highest m was A at 95.0% and the lowest B at "
                    "60.1%, a spread of 35.0%."));
    // Ties: the last of the highest, the first of the lowest.
    EXPECT_EQ(nar::extremes({{"A", 90.0}, {"B", 60.0}, {"C", 90.0}, {"D", 60.0}}, "m", "c"),
              block("Among the 4 rows whose figures are plausible, the highest m was C at 90.0% and the lowest B at "
                    "60.0%, a spread of 30.0%."));
    // A negative value is ranked like any other, and the spread crosses zero: 60 - (-5) = 65.
    EXPECT_EQ(nar::extremes({{"A", -5.0}, {"B", 60.0}}, "m", "c")[0],
              "Among the 2 rows whose figures are plausible, the highest m was B at 60.0% and the lowest A at -5.0%, a "
              "spread of 65.0%.");
    // Twelve rows, two absent and one over: m is 9.
    std::vector<Row> twelve;
    // These nine rows run from 50 to 58, all plausible and all different, so the range sentence is
    // the one produced.
    for (int i = 0; i < 9; ++i) twelve.push_back({"R" + std::to_string(i), 50.0 + i});
    twelve.push_back({"N1", std::nullopt});
    twelve.push_back({"N2", std::nullopt});
    twelve.push_back({"O", 130.0});
    // Index 2 is the range sentence: the over block for O takes the first two lines, its sentence
    // and its blank.
    EXPECT_TRUE(nar::extremes(twelve, "m", "c")[2].starts_with("Among the 9 rows"));
}

TEST(EpiNarrative, ExtremesInFrench) {
    Lang fr("fr");
    EXPECT_EQ(nar::extremes({{"Dunor", 130.0}, {"A", 90.0}, {"B", 60.0}}, "Penta 1 coverage", "couverture Penta 1"),
              (Lines{"1 district a enregistr\u00e9 plus de doses que le d\u00e9nominateur ne le permet : Dunor \u00e0 "
                     "130,0\u202F%. Ce sont des d\u00e9nominateurs \u00e0 valider, non les meilleures performances, et "
                     "ils sont exclus de l'\u00e9tendue ci-dessous.",
                     "",
                     "Parmi les 2 lignes aux valeurs plausibles, la couverture Penta 1 la plus \u00e9lev\u00e9e est A "
                     "\u00e0 90,0\u202F% et la plus faible B \u00e0 60,0\u202F%, soit un \u00e9cart de 30,0\u202F%.",
                     ""}));
    const std::vector<Row> six = {{"A", 101.0}, {"B", 102.0}, {"C", 103.0}, {"D", 104.0}, {"E", 105.0}, {"F", 106.0}};
    // Sorted downwards, F, E, D and C are named, and B and A make "2 autres". Dropping F below
    // leaves E to B named and A alone, hence the singular "1 autre".
    const auto lines = nar::extremes(six, "m", "c");
    EXPECT_TRUE(lines[0].starts_with("6 districts ont enregistr\u00e9"));
    EXPECT_NE(lines[0].find("C \u00e0 103,0\u202F% et 2 autres. Ce sont"), std::string::npos);
    EXPECT_NE(nar::extremes({six.begin(), six.begin() + 5}, "m", "c")[0].find(" et 1 autre. "), std::string::npos);
    EXPECT_EQ(nar::extremes({{"A", 85.0}, {"B", 85.0}}, "m", "couverture Td 1"),
              block("Chacune des 2 lignes enregistre la m\u00eame couverture Td 1, 85,0\u202F%."));
}

// Values fall below 50, from 50 to under 80, from 80 to 100, or above 100. Absent ones are counted
// separately and stay out of the "of N" base.
TEST(EpiNarrative, Bands) {
    const nar::Noun hd = {"health district", "health districts"};
    const nar::Noun dfr = {"district", "districts"};
    // Traced: 45 is below 50; 50 and 79.9 are in the middle; 80 and 100 are in the upper band;
    // 100.5 is over. That makes a base of 6, with one absent. Only 100 reaches the objective of
    // 90, because a value above 100 is not credited with it.
    const std::vector<Value> mixed = {45.0, 50.0, 79.9, 80.0, 100.0, 100.5, std::nullopt};
    {
        Lang en("en");
        // Without a single usable value there is no base to count against, so no sentence is made,
        // not even the one about missing denominators.
        EXPECT_EQ(nar::bands({}, hd, dfr), Lines{});
        EXPECT_EQ(nar::bands({std::nullopt, std::nullopt}, hd, dfr), Lines{});
        EXPECT_EQ(nar::bands(mixed, hd, dfr),
                  block("1 of 6 health districts fell below 50%, 2 sat between 50 and 79%, and 2 between 80 and "
                        "100%. 1 reached the 90% objective. 1 exceeds 100%, shaded as a denominator to validate rather "
                        "than as an achievement. 1 health district carries no denominator and appears as "
                        "unavailable."));
        // With nothing below 50 the opening count turns into "No health district", and the "of 2"
        // moves to the next count so that the base is still stated. The last argument replaces the
        // default objective of 90: 85 reaches 80 and 60 does not.
        EXPECT_EQ(nar::bands({85.0, 60.0}, hd, dfr, 80.0),
                  block("No health district fell below 50%. 1 of 2 health districts sat between 50 and 79% and 1 "
                        "between 80 and 100%. 1 reached the 80% objective."));
        // All above 100.
        EXPECT_EQ(nar::bands({120.0, 130.0, std::nullopt, std::nullopt}, hd, dfr),
                  block("No health district fell below 50%. 0 of 2 health districts sat between 50 and 79% and 0 "
                        "between 80 and 100%. 0 reached the 90% objective. 2 exceed 100%, shaded as a denominator to "
                        "validate rather than as an achievement. 2 health districts carry no denominator and appear "
                        "as unavailable."));
        // A single value: singular noun; the objective printed whole, ties to even.
        EXPECT_EQ(nar::bands({92.5}, hd, dfr, 92.5),
                  block("No health district fell below 50%. 0 of 1 health district sat between 50 and 79% and 1 "
                        "between 80 and 100%. 1 reached the 92% objective."));
        // An objective of 93.5 prints as 94 where 92.5 printed as 92, both going to the even
        // neighbour. Only the printed text is rounded.
        EXPECT_NE(nar::bands({95.0}, hd, dfr, 93.5)[0].find("1 reached the 94% objective."), std::string::npos);
        // An objective above 100 cannot be reached, since values over 100 are not counted towards
        // it.
        EXPECT_NE(nar::bands({100.0}, hd, dfr, 101.0)[0].find("0 reached the 101% objective."), std::string::npos);
        // Values are compared before rounding, so 89.99 does not reach 90 even though it would
        // print as 90.0.
        EXPECT_NE(nar::bands({89.99}, hd, dfr)[0].find("0 reached the 90%"), std::string::npos);
        // The band edges are tested unrounded too: 79.99 stays in the band labelled 50 to 79, and
        // 100.01 leaves the upper band for the over count, which leaves 0 there.
        EXPECT_NE(nar::bands({100.01, 79.99, 50.0}, hd, dfr)[0].find("2 of 3 health districts sat between 50 and 79% and 0 between"),
                  std::string::npos);
    }
    Lang fr("fr");
    EXPECT_EQ(nar::bands(mixed, hd, dfr),
              block("1 districts sur 6 sont en de\u00e7\u00e0 de 50 %, 2 se situent entre 50 et 79 %, et 2 entre 80 "
                    "et 100 %. 1 atteignent l'objectif de 90 %. 1 d\u00e9passe 100 %, signal\u00e9 comme un "
                    "d\u00e9nominateur \u00e0 valider et non comme une performance. 1 district ne dispose d'aucun "
                    "d\u00e9nominateur et figure comme indisponible."));
    EXPECT_EQ(nar::bands({60.0, std::nullopt, std::nullopt}, {"health area", "health areas"},
                         {"aire de sant\u00e9", "aires de sant\u00e9"}),
              block("Aucun aire de sant\u00e9 n'est en de\u00e7\u00e0 de 50 %. 1 aire de sant\u00e9 sur 1 se situent "
                    "entre 50 et 79 % et 0 entre 80 et 100 %. 0 atteignent l'objectif de 90 %. 2 aires de sant\u00e9 "
                    "ne disposent d'aucun d\u00e9nominateur et figurent comme indisponibles."));
}

// What a figure lacks, named beside it: each facility's months not sent,
// the months without their year inside one year, with it across two.
TEST(EpiNarrative, MissingReports) {
    namespace epi_data = corvane::legacy::epi_report::epi_data;
    const std::vector<std::string> quarter{"202510", "202511", "202512"};
    // The second facility lacks no month and must not be named. The third has a line break inside
    // its name, which has to become a space to keep the sentence on one line.
    const std::vector<epi_data::MissingReports> missing{
        {"Umivar IHC", {"202510", "202511"}}, {"CMA Ebtan", {}}, {"Selonkon\nIHC", {"202510", "202511", "202512"}}};
    {
        Lang en("en");
        EXPECT_EQ(nar::missing_reports(missing, quarter),
                  "Umivar IHC sent no report in October and November; Selonkon IHC sent no report in October, "
                  "November and December");
        // The months fall in two years, so each carries its own; "December and January" alone
        // would be ambiguous.
        EXPECT_EQ(nar::missing_reports({{"Umivar IHC", {"202512", "202601"}}}, {"202512", "202601"}),
                  "Umivar IHC sent no report in December 2025 and January 2026");
        EXPECT_EQ(nar::missing_reports({{"CMA Ebtan", {}}}, quarter), "");
        // The separator comes with the text and an empty text stays empty, so a caller can append
        // the result without checking whether anything is missing.
        EXPECT_EQ(nar::with_missing("CMA Ebtan sent no report in December"), "; CMA Ebtan sent no report in December");
        EXPECT_EQ(nar::with_missing(""), "");
    }
    Lang fr("fr");
    // Facilities keep the order they were given in. The last month is joined by "et" with no comma
    // before it, and the space before the semicolon is part of the French separator.
    EXPECT_EQ(nar::missing_reports(missing, quarter),
              "Umivar IHC n'a envoy\u00e9 aucun rapport en octobre et novembre ; Selonkon IHC n'a envoy\u00e9 aucun "
              "rapport en octobre, novembre et d\u00e9cembre");
    // French sets a space before the semicolon, as its other sentences do.
    EXPECT_EQ(nar::with_missing("CMA Ebtan n'a envoy\u00e9 aucun rapport en d\u00e9cembre"),
              " ; CMA Ebtan n'a envoy\u00e9 aucun rapport en d\u00e9cembre");
}
