// The zero-dose and birth-dose findings, English and French, on the rows
// their report sections hand over.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/findings/findings_support.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace findings = corvane::legacy::epi_report::findings;
using findings::BirthDoseRow;
using findings::Lines;
using findings::ZeroDoseRow;

namespace {

using Lang = corvane::testing::epi::ReportLanguage;
// An absent count or target, kept distinct from 0.0. The table relies on the difference: an area
// with target 100 and Penta 1 of 0 would have missed all 100, while one with NONE has no shortfall
// to give and goes to the unreported note.
constexpr std::optional<double> NONE = std::nullopt;
const std::string N = "\u202F";  // the French blank before "%" and between thousands

using corvane::testing::epi::finding_lines;

// The sentences of zero_dose, from their computed parts; the total names
// the units it is counted over and their target. A count phrase is the
// count with its noun ("1 aire", "2 aires"); `of_units_fr` its French form
// after "la cible" ("de 1 aire", "des 2 aires").
std::string total_en(const std::string& missed, const std::string& share, const std::string& units,
                     const std::string& base) {
    // The share is the unrounded shortfall over the summed target, and rounding happens at
    // printing. A shortfall of 0.4 on a base of 7 therefore prints 0 children and still 5.7%. The
    // base keeps the target of a unit that exceeded its own: targets 100 and 200 against 130 and
    // 150 give 50 missed out of 300, 16.7%, not 20 out of 300.
    return missed + " children the period expected were not reached by Penta 1, " + share + " of the target of the " +
           units + " they are counted over (" + base + ").";
}
std::string total_fr(const std::string& missed, const std::string& share, const std::string& of_units,
                     const std::string& base) {
    // The preposition arrives inside of_units because French changes it with the number, "de 1
    // aire" but "des 2 aires", so a caller passing the bare count phrase would build a broken
    // sentence.
    return missed + " enfants attendus sur la p\u00e9riode n'ont pas \u00e9t\u00e9 atteints par le Penta 1, soit " + share +
           " de la cible " + of_units + " o\u00f9 ils sont compt\u00e9s (" + base + ").";
}
// The total sentence of a count that leaves out a unit above its target:
// the total's table cell is a denominator to validate, and so is the
// sentence.
std::string marked_en(const std::string& total) { return "To validate: " + total; }
// In the table this mark and the over_fr sentence go together: a case that expects one expects the
// other. That holds even when the excess is small, as with 100.5 doses against a target of 100.
std::string marked_fr(const std::string& total) { return "\u00c0 valider : " + total; }
// Concentrated: the largest hold at least half the children in at most
// half that share of the units.
std::string held_en(const std::string& share, const std::string& among, const std::string& named) {
    // Both conditions include their boundary. With one of two areas holding 100.0% of the
    // shortfall, the area share of a half equals half of 100%, so this wording applies. With two
    // of two areas it does not, and share_en is expected. An area exactly on target counts among
    // the units here, which is how AS Court becomes 1 of 2.
    return share + " of them are in " + among + ": " + named +
           ". A shortfall this concentrated is a smaller problem to work on than the total makes it look.";
}
std::string held_fr(const std::string& share, const std::string& among, const std::string& named) {
    // Takes the same three parts as held_en, but among carries its own article, "1 des 2 aires",
    // where the whole set is named plainly as "2 aires".
    return share + " d'entre eux se trouvent dans " + among + " : " + named +
           ". Un d\u00e9ficit aussi concentr\u00e9 est un probl\u00e8me plus circonscrit que le total ne le laisse croire.";
}
// Neither concentrated nor spread: the share alone.
std::string share_en(const std::string& share, const std::string& among, const std::string& named) {
    // Two situations lead here. The named units may be all the units there are, or a subset too
    // large for its share: shortfalls of 70, 60, 50 and 40 make 220 of 270, or 81.5%, but 4 of 6
    // units is 66.7%, well above half of 81.5%.
    return share + " of them are in " + among + ": " + named + ".";
}
std::string share_fr(const std::string& share, const std::string& among, const std::string& named) {
    // The names come largest shortfall first, compared on the rounded figure. Shortfalls of 1.5
    // and 2.5 both become 2 under half-to-even rounding, so they tie and stay in row order instead
    // of the 2.5 moving ahead.
    return share + " d'entre eux se trouvent dans " + among + " : " + named + ".";
}
// Spread: the largest hold less than half the children.
std::string spread_en(const std::string& top, const std::string& share, const std::string& named,
                      const std::string& units) {
    // Twenty areas short by 10 each lead here: the first four hold 40 of 200, or 20.0%, which is
    // under a half. The list stops at four names and adds no remainder, since the sentence already
    // gives the total number of units.
    return "The " + top + " with the largest shortfalls hold only " + share + " of them: " + named +
           ". The shortfall is spread across the " + units + " rather than held in a few.";
}
std::string spread_fr(const std::string& top, const std::string& share, const std::string& named,
                      const std::string& units) {
    // Here units follows "sur les" and top follows "Les", so both are bare count phrases such as
    // "20 aires", unlike the argument total_fr takes.
    return "Les " + top + " aux plus grands d\u00e9ficits n'en regroupent que " + share + " : " + named +
           ". Le d\u00e9ficit est r\u00e9parti sur les " + units + " plut\u00f4t que concentr\u00e9 en quelques endroits.";
}
std::string worst_en(const std::string& units, const std::string& listed) {
    // The number is read back from the count phrase. The space in the prefix matters: without it
    // "10 health areas" would also be taken for a singular.
    const bool one = units.starts_with("1 ");
    // The limit is strict and is tested on the unrounded percentage. A unit at 90 of 100 missed
    // exactly 10% and is left out, while 899.9 of 1000 missed 10.01% and is listed, although it
    // prints as 10.0%. The list runs from the highest percentage down and shows five units before
    // it turns to "and 1 more".
    return units + " missed more than 10% of " + (one ? "its" : "their") +
           " target, the line above which the cell is shaded red: " + listed + ".";
}
std::string worst_fr(const std::string& units, const std::string& listed) {
    // French changes the verb as well as the possessive, so the flag picks a whole phrase and not
    // just one word.
    const bool one = units.starts_with("1 ");
    return units + (one ? " manque plus de 10 % de sa" : " manquent plus de 10 % de leur") +
           " cible, seuil au-del\u00e0 duquel la cellule est en rouge : " + listed + ".";
}
std::string over_en(const std::string& units, const std::string& names) {
    const bool one = units.starts_with("1 ");
    // Names come in name order, not by size of the excess, and are cut at four: rows given as E,
    // C, A, D, B print as A, B, C, D and a remainder of 1. The separator is a semicolon, where the
    // shortfall lists use commas.
    return units + " recorded more Penta 1 than " + (one ? "its target and is" : "their target and are") +
           " left out of that count rather than subtracted from it: " + names +
           ". Letting a negative remainder cancel a real shortfall elsewhere would understate the total.";
}
std::string over_fr(const std::string& units, const std::string& names) {
    const bool one = units.starts_with("1 ");
    // Verb, possessive and participle all agree with the number, so each form is written out
    // whole.
    return units +
           (one ? " enregistre plus de Penta 1 que sa cible et est exclue du d\u00e9compte plut\u00f4t que soustraite : "
                : " enregistrent plus de Penta 1 que leur cible et sont exclues du d\u00e9compte plut\u00f4t que "
                  "soustraites : ") +
           names + ". Laisser un reste n\u00e9gatif compenser un d\u00e9ficit r\u00e9el ailleurs sous-estimerait le total.";
}

std::string unreported_en(const std::string& units, const std::string& names) {
    // Only units with a usable target are named here. One whose target is absent or zero drops out
    // without a note, even if its Penta 1 is absent too. When no unit has both a target and a
    // count, this sentence stands alone, with no total before it.
    return "No Penta 1 was reported in " + units + " (" + names +
           "), so no zero-dose figure is given for them and their target is left out of the count. Missing is not "
           "zero: check whether the reports were entered.";
}
std::string unreported_fr(const std::string& units, const std::string& names) {
    // Like its English counterpart, this closes the expected findings, after the sentence on units
    // over the limit where there is one. The names are sorted: rows given as Gamma then Beta print
    // Beta first.
    return "Aucun Penta 1 n'a \u00e9t\u00e9 rapport\u00e9 dans " + units + " (" + names +
           ") : pas de chiffre z\u00e9ro dose, et la cible est exclue du d\u00e9compte. Une donn\u00e9e manquante n'est pas un "
           "z\u00e9ro : v\u00e9rifier la saisie des rapports.";
}

using Noun = findings::Noun;

// One row of the table, checked in both languages. The vectors hold whole sentences in the order
// they must appear, and an empty vector means that no finding is expected. finding_lines turns
// them into the form zero_dose returns.
struct ZeroDoseCase {
    const char* what;
    std::vector<ZeroDoseRow> rows;
    std::vector<std::string> en;
    std::vector<std::string> fr;
    // The nouns come last and have defaults, so a case can leave them out of its braces. The
    // district case sets both, because its French plural, "districts de santé", does not come from
    // adding one "s" at the end.
    Noun unit_en{"health area", "health areas"};
    Noun unit_fr{"aire", "aires"};
};

// `count` areas of a target of 100 that each reached `penta1`.
std::vector<ZeroDoseRow> even_areas(int count, double penta1) {
    std::vector<ZeroDoseRow> rows;
    // Names are padded to two digits, so for counts up to 99 row order and name order agree. A tie
    // between equal shortfalls then reads A01, A02, A03, A04 in the expected list.
    for (int i = 1; i <= count; ++i) rows.push_back({"A" + std::string(i < 10 ? "0" : "") + std::to_string(i), 100.0, penta1});
    return rows;
}

}  // namespace

TEST(EpiFindingsZeroDose, CaseTable) {
    // Eight areas meet a target of 100 and two reach 100 of 200. That makes 200 missed out of
    // 1,200, or 16.7%, all of it in 2 of 10 areas: 20% of the areas against a ceiling of 50%, so
    // it counts as concentrated. The two added areas tie at 100, and the expected lists keep them
    // in the order they are pushed here.
    std::vector<ZeroDoseRow> two_of_ten = even_areas(8, 100.0);
    two_of_ten.push_back({"AS Loin", 200.0, 100.0});
    two_of_ten.push_back({"AS Bas", 200.0, 100.0});
    // The expected figures are typed in as finished strings and not computed, so the rounding, the
    // grouping of thousands and the cuts in the lists are all checked. To add a case, work its
    // figures out by hand from the rows.
    const std::vector<ZeroDoseCase> cases{
        {"no rows", {}, {}, {}},
        {"no usable target",
         {{"AS Alpha", NONE, 40.0}, {"AS Beta", 0.0, 50.0}, {"AS Gamma", NONE, NONE}},
         {},
         {}},
        {"targets 100 and 200 against 130 and 150: all of it in 1 of the 2 areas",
         {{"AS Alpha", 100.0, 130.0}, {"AS Beta", 200.0, 150.0}},
         {marked_en(total_en("50", "16.7%", "2 health areas", "300")), held_en("100.0%", "1 of the 2 health areas", "AS Beta (50)"),
          worst_en("1 health area", "AS Beta (25.0%)"), over_en("1 health area", "AS Alpha")},
         {marked_fr(total_fr("50", "16,7" + N + "%", "des 2 aires", "300")), held_fr("100,0" + N + "%", "1 des 2 aires", "AS Beta (50)"),
          worst_fr("1 aire", "AS Beta (25,0" + N + "%)"), over_fr("1 aire", "AS Alpha")}},
        {"no Penta 1 count is no zero-dose figure: the unit and its target count nowhere, and a note names it",
         {{"AS Gamma", 120.0, NONE}, {"AS Delta", 100.0, 80.0}},
         {total_en("20", "20.0%", "1 health area", "100"), share_en("100.0%", "1 health area", "AS Delta (20)"),
          worst_en("1 health area", "AS Delta (20.0%)"), unreported_en("1 health area", "AS Gamma")},
         {total_fr("20", "20,0" + N + "%", "de 1 aire", "100"), share_fr("100,0" + N + "%", "1 aire", "AS Delta (20)"),
          worst_fr("1 aire", "AS Delta (20,0" + N + "%)"), unreported_fr("1 aire", "AS Gamma")}},
        {"only units without Penta 1: the note alone",
         {{"AS Gamma", 120.0, NONE}, {"AS Beta", 10.0, NONE}},
         {unreported_en("2 health areas", "AS Beta; AS Gamma")},
         {unreported_fr("2 aires", "AS Beta; AS Gamma")}},
        {"shortfalls of 1.5 and 2.5 both round to 2 and keep their row order",
         {{"AS Un", 10.0, 8.5}, {"AS Deux", 20.0, 17.5}},
         {total_en("4", "13.3%", "2 health areas", "30"), share_en("100.0%", "2 health areas", "AS Un (2), AS Deux (2)"),
          worst_en("2 health areas", "AS Un (15.0%), AS Deux (12.5%)")},
         {total_fr("4", "13,3" + N + "%", "des 2 aires", "30"), share_fr("100,0" + N + "%", "2 aires", "AS Un (2), AS Deux (2)"),
          worst_fr("2 aires", "AS Un (15,0" + N + "%), AS Deux (12,5" + N + "%)")}},
        {"a missed total of 52.5 prints 52",
         {{"AS Nord", 52.5, 0.0}},
         {total_en("52", "100.0%", "1 health area", "52"), share_en("100.0%", "1 health area", "AS Nord (52)"),
          worst_en("1 health area", "AS Nord (100.0%)")},
         {total_fr("52", "100,0" + N + "%", "de 1 aire", "52"), share_fr("100,0" + N + "%", "1 aire", "AS Nord (52)"),
          worst_fr("1 aire", "AS Nord (100,0" + N + "%)")}},
        {"doses print in the house style, thousands grouped",
         {{"AS Large", 2000.4, 0.0}},
         {total_en("2,000", "100.0%", "1 health area", "2,000"), share_en("100.0%", "1 health area", "AS Large (2,000)"),
          worst_en("1 health area", "AS Large (100.0%)")},
         {total_fr("2" + N + "000", "100,0" + N + "%", "de 1 aire", "2" + N + "000"),
          share_fr("100,0" + N + "%", "1 aire", "AS Large (2" + N + "000)"),
          worst_fr("1 aire", "AS Large (100,0" + N + "%)")}},
        {"exactly 10.0 % is not over the limit, 10.01 % is",
         {{"AS Exact", 100.0, 90.0}, {"AS Above", 1000.0, 899.9}},
         {total_en("110", "10.0%", "2 health areas", "1,100"), share_en("100.0%", "2 health areas", "AS Above (100), AS Exact (10)"),
          worst_en("1 health area", "AS Above (10.0%)")},
         {total_fr("110", "10,0" + N + "%", "des 2 aires", "1" + N + "100"), share_fr("100,0" + N + "%", "2 aires", "AS Above (100), AS Exact (10)"),
          worst_fr("1 aire", "AS Above (10,0" + N + "%)")}},
        {"six over the limit: 81.5 % in 4 of the 6 is neither concentrated nor spread",
         {{"U1", 100.0, 80.0},
          {"U2", 100.0, 70.0},
          {"U3", 100.0, 60.0},
          {"U4", 100.0, 50.0},
          {"U5", 100.0, 40.0},
          {"U6", 100.0, 30.0}},
         {total_en("270", "45.0%", "6 health areas", "600"), share_en("81.5%", "4 of the 6 health areas", "U6 (70), U5 (60), U4 (50), U3 (40)"),
          worst_en("6 health areas", "U6 (70.0%), U5 (60.0%), U4 (50.0%), U3 (40.0%), U2 (30.0%), and 1 more")},
         {total_fr("270", "45,0" + N + "%", "des 6 aires", "600"), share_fr("81,5" + N + "%", "4 des 6 aires", "U6 (70), U5 (60), U4 (50), U3 (40)"),
          worst_fr("6 aires", "U6 (70,0" + N + "%), U5 (60,0" + N + "%), U4 (50,0" + N + "%), U3 (40,0" + N +
                                 "%), U2 (30,0" + N + "%), et 1 autre")}},
        {"20 areas short by 10 each: the largest four hold 20 %, a shortfall spread, not concentrated",
         even_areas(20, 90.0),
         {total_en("200", "10.0%", "20 health areas", "2,000"),
          spread_en("4 health areas", "20.0%", "A01 (10), A02 (10), A03 (10), A04 (10)", "20 health areas")},
         {total_fr("200", "10,0" + N + "%", "des 20 aires", "2" + N + "000"),
          spread_fr("4 aires", "20,0" + N + "%", "A01 (10), A02 (10), A03 (10), A04 (10)", "20 aires")}},
        {"all of it in 2 of 10 areas: concentrated",
         two_of_ten,
         {total_en("200", "16.7%", "10 health areas", "1,200"),
          held_en("100.0%", "2 of the 10 health areas", "AS Loin (100), AS Bas (100)"),
          worst_en("2 health areas", "AS Loin (50.0%), AS Bas (50.0%)")},
         {total_fr("200", "16,7" + N + "%", "des 10 aires", "1" + N + "200"),
          held_fr("100,0" + N + "%", "2 des 10 aires", "AS Loin (100), AS Bas (100)"),
          worst_fr("2 aires", "AS Loin (50,0" + N + "%), AS Bas (50,0" + N + "%)")}},
        {"shortfalls rounding to no child: no concentration, the other findings stand",
         {{"AS Petit", 2.0, 1.6}, {"AS Grand", 5.0, 6.0}},
         {marked_en(total_en("0", "5.7%", "2 health areas", "7")), worst_en("1 health area", "AS Petit (20.0%)"), over_en("1 health area", "AS Grand")},
         {marked_fr(total_fr("0", "5,7" + N + "%", "des 2 aires", "7")), worst_fr("1 aire", "AS Petit (20,0" + N + "%)"),
          over_fr("1 aire", "AS Grand")}},
        {"a missed half rounds to 0 and its share stays under the limit",
         {{"AS Demi", 10.0, 9.5}},
         {total_en("0", "5.0%", "1 health area", "10")},
         {total_fr("0", "5,0" + N + "%", "de 1 aire", "10")}},
        {"Penta 1 equal to the target: named nowhere, its target still expected",
         {{"AS Egal", 100.0, 100.0}, {"AS Court", 100.0, 95.0}},
         {total_en("5", "2.5%", "2 health areas", "200"), held_en("100.0%", "1 of the 2 health areas", "AS Court (5)")},
         {total_fr("5", "2,5" + N + "%", "des 2 aires", "200"), held_fr("100,0" + N + "%", "1 des 2 aires", "AS Court (5)")}},
        {"five above target: named in name order, cut at four",
         {{"AS E", 100.0, 110.0},
          {"AS C", 100.0, 120.0},
          {"AS A", 100.0, 101.0},
          {"AS D", 100.0, 150.0},
          {"AS B", 100.0, 100.5}},
         {marked_en(total_en("0", "0.0%", "5 health areas", "500")), over_en("5 health areas", "AS A; AS B; AS C; AS D; and 1 more")},
         {marked_fr(total_fr("0", "0,0" + N + "%", "des 5 aires", "500")), over_fr("5 aires", "AS A; AS B; AS C; AS D; et 1 autre")}},
        {"names made safe for one line",
         {{"AS\nNord", 100.0, 50.0}, {"AS\r\nSud", 100.0, 120.0}},
         {marked_en(total_en("50", "25.0%", "2 health areas", "200")), held_en("100.0%", "1 of the 2 health areas", "AS Nord (50)"),
          worst_en("1 health area", "AS Nord (50.0%)"), over_en("1 health area", "AS Sud")},
         {marked_fr(total_fr("50", "25,0" + N + "%", "des 2 aires", "200")), held_fr("100,0" + N + "%", "1 des 2 aires", "AS Nord (50)"),
          worst_fr("1 aire", "AS Nord (50,0" + N + "%)"), over_fr("1 aire", "AS Sud")}},
        {"districts of the region, the French plural its own",
         {{"Dunor", 100.0, 50.0}, {"Hollin", 100.0, 40.0}},
         {total_en("110", "55.0%", "2 health districts", "200"), share_en("100.0%", "2 health districts", "Hollin (60), Dunor (50)"),
          worst_en("2 health districts", "Hollin (60.0%), Dunor (50.0%)")},
         {total_fr("110", "55,0" + N + "%", "des 2 districts de sant\u00e9", "200"),
          share_fr("100,0" + N + "%", "2 districts de sant\u00e9", "Hollin (60), Dunor (50)"),
          worst_fr("2 districts de sant\u00e9", "Hollin (60,0" + N + "%), Dunor (50,0" + N + "%)")},
         {"health district", "health districts"},
         {"district de sant\u00e9", "districts de sant\u00e9"}},
    };
    // The same rows run in both languages, so a difference in figures between the two shows up as
    // a failure in one of the blocks.
    for (const auto& c : cases) {
        {
            // Each language object has a block of its own, so the English one is destroyed before
            // the French one is constructed.
            Lang en("en");
            EXPECT_EQ(findings::zero_dose(c.rows, c.unit_en, c.unit_fr), finding_lines(c.en)) << c.what;
        }
        {
            Lang fr("fr");
            // Both nouns are passed whichever language is active. The choice between them is made
            // inside zero_dose, not by the caller.
            EXPECT_EQ(findings::zero_dose(c.rows, c.unit_en, c.unit_fr), finding_lines(c.fr)) << c.what;
        }
    }
}

// Compares the call without nouns to the call that spells them out, then looks at the text itself,
// since two calls that were wrong in the same way would still be equal.
TEST(EpiFindingsZeroDose, DefaultNounsAreTheHealthArea) {
    const std::vector<ZeroDoseRow> rows{{"AS Beta", 200.0, 150.0}};
    Lang en("en");
    EXPECT_EQ(findings::zero_dose(rows), findings::zero_dose(rows, {"health area", "health areas"}, {"aire", "aires"}));
    // Each sentence is followed by an empty line, so index 4 holds the third one. This row gives
    // three: the total, the share, and the limit sentence at 25.0%. The sixteen characters reach
    // just past the noun, enough to show its singular form.
    EXPECT_EQ(findings::zero_dose(rows)[4].substr(0, 16), "1 health area mi");
}

namespace {

// Begins with the full stop that ends the list, so it is appended with nothing in between. The
// same text is expected whatever share is passed in, 80 included.
const char* const HEPB0_TAIL_EN =
    ". The birth dose goes only to babies born to hepatitis B positive mothers, so a count this close to BCG would "
    "mean half or more of the mothers delivering there were positive. That may be so, and some facilities have "
    "recorded the dose for every newborn instead. Confirm which, because these doses are in every HepB 0 figure in "
    "this report.";
const char* const HEPB0_TAIL_FR =
    ". La dose de naissance n'est destin\u00e9e qu'aux enfants n\u00e9s de m\u00e8res porteuses de l'h\u00e9patite B : un tel niveau "
    "supposerait que la moiti\u00e9 au moins des m\u00e8res y accouchant soient positives. Cela se peut, et certaines "
    "formations ont aussi enregistr\u00e9 la dose pour tous les nouveau-n\u00e9s. Confirmer, car ces doses figurent dans tous "
    "les totaux HepB 0 du rapport.";

// One case with its expected sentence in pieces, which the loop puts together for both languages.
// Figures and list are given once, in English, and the French list is derived from them.
struct BirthDoseCase {
    const char* what;
    std::vector<BirthDoseRow> rows;
    // A percentage, so 50.0 means half. It is passed explicitly in each case, and the default has
    // a test of its own.
    double share;
    // Empty: no finding. Otherwise the English head ("1 unit records"), the
    // share as printed and the list with its remainder.
    std::string head_en;
    // Given separately because noun and verb both change with the number: "1 unité enregistre" but
    // "7 unités enregistrent".
    std::string head_fr;
    std::string at;
    std::string listed;
};

}  // namespace

TEST(EpiFindingsBirthDose, CaseTable) {
    // The limit itself is flagged: 60 of 120 is exactly 50%, while 59 of 120 is 49.2% and passes
    // unflagged.
    const double SHARE = findings::HEPB0_UNIVERSAL_SHARE;
    // Ranking uses the unrounded share: 99.5 of 100 comes after 120% and ahead of 90%, then prints
    // as 100 against 100. Rounding is half to even, so 2.5 doses against 4 print as 2 and their
    // 62.5% as 62%. These counts are not grouped by thousands, so 1200 has no comma, unlike the
    // figures in the zero-dose sentences.
    const std::vector<BirthDoseCase> cases{
        {"no rows", {}, SHARE, "", "", "", ""},
        {"60 of 120 is flagged, 59 of 120 is not",
         {{"CSI Moitie", 60.0, 120.0}, {"CSI Presque", 59.0, 120.0}},
         SHARE,
         "1 unit records",
         "1 unit\u00e9 enregistre",
         "50",
         "CSI Moitie (60 against 120 BCG, 50%)"},
        {"absent or zero counts never flag",
         {{"A", 0.0, 100.0}, {"B", 50.0, 0.0}, {"C", NONE, 10.0}, {"D", 5.0, NONE}},
         SHARE,
         "",
         "",
         "",
         ""},
        {"seven flagged: five listed, highest first, and a remainder of 2",
         {{"F1", 60.0, 100.0},
          {"F2", 90.0, 100.0},
          {"F3", 1200.0, 1000.0},
          {"F4", 50.0, 100.0},
          {"F5", 75.0, 100.0},
          {"F6", 80.0, 100.0},
          {"F7", 99.5, 100.0}},
         SHARE,
         "7 units record",
         "7 unit\u00e9s enregistrent",
         "50",
         "F3 (1200 against 1000 BCG, 120%); F7 (100 against 100 BCG, 100%); F2 (90 against 100 BCG, 90%); "
         "F6 (80 against 100 BCG, 80%); F5 (75 against 100 BCG, 75%); and 2 more"},
        {"equal shares keep their row order; figures rounded half to even",
         {{"X", 60.0, 100.0}, {"Y", 30.0, 50.0}, {"Z", 2.5, 4.0}},
         SHARE,
         "3 units record",
         "3 unit\u00e9s enregistrent",
         "50",
         "Z (2 against 4 BCG, 62%); X (60 against 100 BCG, 60%); Y (30 against 50 BCG, 60%)"},
        {"a share of its own",
         {{"CSI Haut", 85.0, 100.0}, {"CSI Bas", 75.0, 100.0}},
         80.0,
         "1 unit records",
         "1 unit\u00e9 enregistre",
         "80",
         "CSI Haut (85 against 100 BCG, 85%)"},
        {"names made safe for one line",
         {{"CSI\nNord", 100.0, 100.0}},
         SHARE,
         "1 unit records",
         "1 unit\u00e9 enregistre",
         "50",
         "CSI Nord (100 against 100 BCG, 100%)"},
    };
    // The French list: the same figures, its words in French.
    const auto french = [](std::string listed) {
        // The search resumes after the inserted text. This is needed for "%)", whose replacement
        // contains "%)" again: restarting at the same place would find it forever. Sizes are in
        // bytes, and fr.size() covers the several bytes of the narrow space. The remainder is
        // matched with its number, so a case with a remainder other than 2 needs a pair of its
        // own.
        for (const auto& [en, fr] : {std::pair<std::string, std::string>{" against ", " pour "}, {"%)", "\u202f%)"},
                                     {"and 2 more", "et 2 autres"}})
            for (std::size_t at = listed.find(en); at != std::string::npos; at = listed.find(en, at + fr.size()))
                listed.replace(at, en.size(), fr);
        return listed;
    };
    for (const auto& c : cases) {
        // Both stay empty when the case has no head, and the comparisons below then require that
        // no line at all comes back.
        Lines en_lines;
        Lines fr_lines;
        if (!c.head_en.empty()) {
            // Taken from the English head and used for both possessives, so the two heads of a
            // case must agree in number.
            const bool one = c.head_en.starts_with("1 ");
            en_lines = finding_lines({c.head_en + " HepB 0 at " + c.at + "% of " + (one ? "its" : "their") +
                                      " BCG or above: " + c.listed + HEPB0_TAIL_EN});
            fr_lines = finding_lines({c.head_fr + " HepB 0 \u00e0 " + c.at + " % de " + (one ? "son" : "leur") +
                                      " BCG ou plus : " + french(c.listed) + HEPB0_TAIL_FR});
        }
        {
            Lang en("en");
            EXPECT_EQ(findings::hepb0_recorded_universally(c.rows, c.share), en_lines) << c.what;
        }
        {
            Lang fr("fr");
            EXPECT_EQ(findings::hepb0_recorded_universally(c.rows, c.share), fr_lines) << c.what;
        }
    }
}

// Pins the two limits. The sentences expected above spell the 10% out as fixed text, so a change
// to ZERO_DOSE_LIMIT has to reach worst_en and worst_fr too.
TEST(EpiFindingsBirthDose, TheDefaultShareIsHalfOfBcg) {
    const std::vector<BirthDoseRow> rows{{"CSI Moitie", 60.0, 120.0}, {"CSI Presque", 59.0, 120.0}};
    Lang en("en");
    EXPECT_EQ(findings::hepb0_recorded_universally(rows), findings::hepb0_recorded_universally(rows, 50.0));
    EXPECT_EQ(findings::HEPB0_UNIVERSAL_SHARE, 50.0);
    EXPECT_EQ(findings::ZERO_DOSE_LIMIT, 10.0);
}
