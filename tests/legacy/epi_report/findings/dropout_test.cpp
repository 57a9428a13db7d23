// The dropout and same-visit findings, English and French: rates above
// their limit and negative rates, units whose antigens of one contact
// differ, and the antigen short across many of them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/model/contacts.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/model/model_support.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace findings = corvane::legacy::epi_report::findings;
namespace contacts = corvane::legacy::epi_report::epi_contacts;
namespace ref = corvane::legacy::epi_report::epi_reference_tables;
using findings::ContactRow;
using findings::DropoutLimits;
using findings::DropoutRow;
using findings::Lines;

namespace {

using Lang = corvane::testing::epi::ReportLanguage;

constexpr auto NB = "\u202F";  // the French percent space
// Takes a figure that already has its decimal comma, as "10,5", and adds only the narrow space and
// the sign.
std::string fr_pct(const std::string& figure) { return figure + NB + "%"; }

// The closing texts begin with a full stop because they follow directly on the last unit named, or
// on "and 1 more".
const std::string OVER_EN = ". These are children who took a first dose and did not come back for the last.";
const std::string OVER_FR = ". Ce sont des enfants ayant re\u00e7u une premi\u00e8re dose sans revenir pour la derni\u00e8re.";
const std::string NEGATIVE_EN =
    ". More last doses than first were recorded over the period. A period is not a cohort, so this is not "
    "impossible on its own, but each of these needs validating against the register: a falling birth cohort, a "
    "catch-up round, children finishing a series begun elsewhere and doses entered against the wrong column all "
    "produce it.";
const std::string NEGATIVE_FR =
    ". Plus de derni\u00e8res doses que de premi\u00e8res sur la p\u00e9riode. Une p\u00e9riode n'est pas une cohorte : ce n'est donc pas "
    "impossible en soi, mais chaque cas est \u00e0 valider sur registre. Une cohorte de naissances en baisse, un "
    "rattrapage, des enfants terminant ailleurs une s\u00e9rie commenc\u00e9e, ou une saisie dans la mauvaise colonne "
    "produisent cet effet.";
// A finding is a sentence followed by an empty line, which keeps it a paragraph of its own in the
// Markdown. With nothing to report there is still a sentence, so a reader can tell a clear result
// from a check that was not made.
const Lines CLEAR_EN{"Every dropout rate sits within its limit and none is negative.", ""};
const Lines CLEAR_FR{"Tous les taux d'abandon respectent leur limite et aucun n'est n\u00e9gatif.", ""};

// Filled by position in the table below: name, rows, limits, then the English and French lines
// expected of the same rows.
struct DropoutCase {
    const char* name;
    std::vector<DropoutRow> rows;
    DropoutLimits limits;
    Lines en;
    Lines fr;
};

// An absent value is a unit whose rate could not be worked out. It must be neither above a limit
// nor negative.
DropoutRow rate(std::string name, std::string measure, std::optional<double> value) {
    return {std::move(name), std::move(measure), value};
}

// Rates are compared unrounded and printed rounded: 10.0 against 10 passes while 10.01 is
// reported, though it prints as 10.0%. Limits are printed whole, halves to the even neighbour, so
// 6.5 shows as 6 and 7.5 as 8. A measure missing from the map keeps the limit of 10.
const std::vector<DropoutCase>& dropout_cases() {
    // Over-limit rates are listed from the highest down, not by distance past their own limit:
    // 10.5 against 10 comes before 7.04 against 7. Equal rates keep row order, and after four
    // names the rest are counted. Negative rates stay in row order and are reported only as
    // negative: -0.1 is greater than the limit of -5 in its case, yet no over-limit sentence is
    // expected.
    static const std::vector<DropoutCase> cases{
        {"no rows", {}, {}, CLEAR_EN, CLEAR_FR},
        {"every rate absent", {rate("AS A", "SDOR", std::nullopt), rate("AS B", "GDOR", std::nullopt)}, {}, CLEAR_EN,
         CLEAR_FR},
        {"a rate of 0 and one at the limit", {rate("AS A", "SDOR", 0.0), rate("AS B", "SDOR", 10.0)}, {}, CLEAR_EN,
         CLEAR_FR},
        {"just above the default limit",
         {rate("AS A", "SDOR", 10.0), rate("AS B", "SDOR", 10.01)},
         {},
         {"1 dropout rate is above the limit: AS B (SDOR 10.0% against a 10% limit)" + OVER_EN, ""},
         {"1 taux d'abandon d\u00e9passe la limite : AS B (SDOR " + fr_pct("10,0") + " pour une limite de 10\u202f%)" + OVER_FR,
          ""}},
        {"a map holding SDOR alone: GDOR keeps 10, 7.04 is above 7",
         {rate("AS A", "GDOR", 9.5), rate("AS B", "SDOR", 7.04), rate("AS C", "SDOR", 7.0), rate("AS D", "GDOR", 10.5)},
         {{"SDOR", 7.0}},
         {"2 dropout rates are above the limit: AS D (GDOR 10.5% against a 10% limit); AS B (SDOR 7.0% against a 7% "
          "limit)" +
              OVER_EN,
          ""},
         {"2 taux d'abandon d\u00e9passent la limite : AS D (GDOR " + fr_pct("10,5") + " pour une limite de 10\u202f%); AS B (SDOR " +
              fr_pct("7,0") + " pour une limite de 7\u202f%)" + OVER_FR,
          ""}},
        {"limits of 6.5 and 7.5 print 6 and 8 and compare unrounded",
         {rate("AS A", "SDOR", 6.6), rate("AS B", "MRDR", 7.6), rate("AS C", "MRDR", 7.4), rate("AS D", "SDOR", 6.4)},
         {{"SDOR", 6.5}, {"MRDR", 7.5}},
         {"2 dropout rates are above the limit: AS B (MRDR 7.6% against a 8% limit); AS A (SDOR 6.6% against a 6% "
          "limit)" +
              OVER_EN,
          ""},
         {"2 taux d'abandon d\u00e9passent la limite : AS B (MRDR " + fr_pct("7,6") + " pour une limite de 8\u202f%); AS A (SDOR " +
              fr_pct("6,6") + " pour une limite de 6\u202f%)" + OVER_FR,
          ""}},
        {"five above the limit, two equal, four named",
         {rate("A", "SDOR", 12), rate("B", "SDOR", 30), rate("C", "SDOR", 15), rate("D", "SDOR", 15),
          rate("E", "SDOR", 20)},
         {},
         {"5 dropout rates are above the limit: B (SDOR 30.0% against a 10% limit); E (SDOR 20.0% against a 10% "
          "limit); C (SDOR 15.0% against a 10% limit); D (SDOR 15.0% against a 10% limit); and 1 more" +
              OVER_EN,
          ""},
         {"5 taux d'abandon d\u00e9passent la limite : B (SDOR " + fr_pct("30,0") + " pour une limite de 10\u202f%); E (SDOR " +
              fr_pct("20,0") + " pour une limite de 10\u202f%); C (SDOR " + fr_pct("15,0") + " pour une limite de 10\u202f%); D (SDOR " +
              fr_pct("15,0") + " pour une limite de 10\u202f%); et 1 autre" + OVER_FR,
          ""}},
        {"negative rates keep their row order, whatever the limit",
         {rate("AS A", "SDOR", -0.1), rate("AS B", "SDOR", -20.0), rate("AS C", "GDOR", -3.0)},
         {{"SDOR", -5.0}},
         {"3 dropout rates are negative: AS A (SDOR -0.1%); AS B (SDOR -20.0%); AS C (GDOR -3.0%)" + NEGATIVE_EN, ""},
         {"3 taux d'abandon sont n\u00e9gatifs : AS A (SDOR " + fr_pct("-0,1") + "); AS B (SDOR " + fr_pct("-20,0") +
              "); AS C (GDOR " + fr_pct("-3,0") + ")" + NEGATIVE_FR,
          ""}},
        {"above the limit and negative: the over-limit finding first",
         {rate("AS A", "SDOR", -4.0), rate("AS B", "SDOR", 12.0)},
         {},
         {"1 dropout rate is above the limit: AS B (SDOR 12.0% against a 10% limit)" + OVER_EN, "",
          "1 dropout rate is negative: AS A (SDOR -4.0%)" + NEGATIVE_EN, ""},
         {"1 taux d'abandon d\u00e9passe la limite : AS B (SDOR " + fr_pct("12,0") + " pour une limite de 10\u202f%)" + OVER_FR, "",
          "1 taux d'abandon est n\u00e9gatif : AS A (SDOR " + fr_pct("-4,0") + ")" + NEGATIVE_FR, ""}},
    };
    return cases;
}

// Same-visit sentences.
std::string main_en(const std::string& n, const std::string& names) {
    // The number comes as text and "1" alone selects the singular. The 10% is part of the
    // sentence, so this helper fits only runs at that threshold; the full stop after the names is
    // added here.
    return n + (n == "1" ? " unit differs" : " units differ") +
           " by more than 10% between antigens meant to be given at one visit. Each figure is that unit's widest gap "
           "across contacts: " +
           names + ".";
}
// The French twin of main_en, with the same singular rule. Its percent signs follow a plain space,
// where the dropout figures take the narrow one.
std::string main_fr(const std::string& n, const std::string& names) {
    return n + (n == "1" ? " unit\u00e9 pr\u00e9sente" : " unit\u00e9s pr\u00e9sentent") +
           " un \u00e9cart sup\u00e9rieur \u00e0 10 % entre antig\u00e8nes d'un m\u00eame contact. Chaque chiffre est l'\u00e9cart le plus large de "
           "cette unit\u00e9, tous contacts confondus : " +
           names + ".";
}
// The second finding, printed after the list of units: the label that is the lower count most
// often, how often, and out of how many flagged units.
std::string laggard_en(const std::string& low, const std::string& times, const std::string& n) {
    return low + " is the lower count in " + times + " of those " + n +
           ". One antigen short across several units points at how that column is filled rather than at any single "
           "facility.";
}
// Unlike the English sentence it has "cas" after the number, so it cannot be made from the same
// pattern with words exchanged.
std::string laggard_fr(const std::string& low, const std::string& times, const std::string& n) {
    return low + " est le compte le plus faible dans " + times + " de ces " + n +
           " cas. Un m\u00eame antig\u00e8ne en d\u00e9faut dans plusieurs unit\u00e9s oriente vers le remplissage de cette colonne plut\u00f4t "
           "que vers une formation.";
}
// Also the answer for an empty table: no rows, only absent gaps and gaps of exactly 10 all end in
// this sentence.
const Lines CONTACT_CLEAR_EN{"No unit differs by more than 10% between antigens given at the same visit.", ""};
const Lines CONTACT_CLEAR_FR{
    "Aucune unit\u00e9 ne pr\u00e9sente d'\u00e9cart sup\u00e9rieur \u00e0 10 % entre antig\u00e8nes administr\u00e9s au m\u00eame contact.", ""};

// Like DropoutCase but without limits, since these cases all run at the default threshold.
struct ContactCase {
    const char* name;
    std::vector<ContactRow> rows;
    Lines en;
    Lines fr;
};

// The label is the antigen with the lower count. The contact is empty by default, and the finding
// then uses the short form "CSI A (40%)", without the words on the widest gap and its contact.
ContactRow gap(std::string unit, std::optional<double> value, std::string low, std::string contact = "") {
    return {std::move(unit), value, std::move(low), std::move(contact)};
}

// A unit may have several rows and is reported once, at its widest gap. Of two equal gaps the
// earlier row gives the contact, so 25 at 10-week wins over 25 at 14-week. Gaps print whole,
// halves to the even neighbour: 12.5 as 12 and 13.5 as 14. A unit keeps the place of its first
// row, so CSI A, raised late from 20 to 30, still comes before CSI B at 30.
const std::vector<ContactCase>& contact_cases() {
    // The second finding needs at least two flagged units and a label that covers half of them or
    // more: 2 of 4 is enough, 2 of 5 is not, and an empty label never qualifies. Units beyond the
    // four named are counted too, which is how IPV reaches 3 of 6. When X and Y both have two, Y
    // wins because the widest gap, U3 at 40, carries it.
    static const std::vector<ContactCase> cases{
        {"no rows", {}, CONTACT_CLEAR_EN, CONTACT_CLEAR_FR},
        {"a gap at the threshold and an absent one",
         {gap("CSI A", 10.0, "OPV 1", "6-week"), gap("CSI B", std::nullopt, "PCV 1", "6-week")},
         CONTACT_CLEAR_EN,
         CONTACT_CLEAR_FR},
        {"a unit's widest gap, the earlier of two equal ones",
         {gap("CSI A", 15, "OPV 1", "6-week"), gap("CSI A", 25, "PCV 1", "10-week"),
          gap("CSI A", 25, "Rota 1", "14-week")},
         {main_en("1", "CSI A (25%, widest across contacts, at the 10-week contact)"), ""},
         {main_fr("1", "CSI A (25 %, \u00e9cart le plus large, au contact 10-week)"), ""}},
        {"the short form, halves to the even neighbour, equal gaps in row order",
         {gap("CSI A", 12.5, ""), gap("CSI B", 13.5, "", ""), gap("CSI C", 13.5, "")},
         {main_en("3", "CSI B (14%), CSI C (14%), CSI A (12%)"), ""},
         {main_fr("3", "CSI B (14 %), CSI C (14 %), CSI A (12 %)"), ""}},
        {"a wider gap replaces the labels without moving the unit",
         {gap("CSI A", 20, "OPV 1"), gap("CSI B", 30, "PCV 1"), gap("CSI A", 30, "Rota 1")},
         {main_en("2", "CSI A (30%), CSI B (30%)"), ""},
         {main_fr("2", "CSI A (30 %), CSI B (30 %)"), ""}},
        {"six flagged: four named, every label counted",
         {gap("U1", 11, "IPV"), gap("U2", 40, "PCV"), gap("U3", 30, "Rota"), gap("U4", 20, "IPV"),
          gap("U5", 50, "Rota"), gap("U6", 15, "IPV")},
         {main_en("6", "U5 (50%), U2 (40%), U3 (30%), U4 (20%), and 2 more"), "", laggard_en("IPV", "3", "6"), ""},
         {main_fr("6", "U5 (50 %), U2 (40 %), U3 (30 %), U4 (20 %), et 2 autres"), "", laggard_fr("IPV", "3", "6"),
          ""}},
        {"five flagged: one more is singular in French too",
         {gap("U1", 11, "A"), gap("U2", 12, "B"), gap("U3", 13, "C"), gap("U4", 14, "D"), gap("U5", 15, "E")},
         {main_en("5", "U5 (15%), U4 (14%), U3 (13%), U2 (12%), and 1 more"), ""},
         {main_fr("5", "U5 (15 %), U4 (14 %), U3 (13 %), U2 (12 %), et 1 autre"), ""}},
        {"one flagged unit: no second finding",
         {gap("CSI A", 40, "PCV 1")},
         {main_en("1", "CSI A (40%)"), ""},
         {main_fr("1", "CSI A (40 %)"), ""}},
        {"two flagged units with the same label",
         {gap("CSI A", 40, "PCV 1"), gap("CSI B", 20, "PCV 1")},
         {main_en("2", "CSI A (40%), CSI B (20%)"), "", laggard_en("PCV 1", "2", "2"), ""},
         {main_fr("2", "CSI A (40 %), CSI B (20 %)"), "", laggard_fr("PCV 1", "2", "2"), ""}},
        {"two of four share a label: 2 x 2 reaches 4",
         {gap("U1", 40, "X"), gap("U2", 30, "Y"), gap("U3", 20, "X"), gap("U4", 15, "Z")},
         {main_en("4", "U1 (40%), U2 (30%), U3 (20%), U4 (15%)"), "", laggard_en("X", "2", "4"), ""},
         {main_fr("4", "U1 (40 %), U2 (30 %), U3 (20 %), U4 (15 %)"), "", laggard_fr("X", "2", "4"), ""}},
        {"two of five share a label: 2 x 2 falls short of 5",
         {gap("U1", 40, "X"), gap("U2", 30, "Y"), gap("U3", 20, "X"), gap("U4", 15, "Z"), gap("U5", 12, "W")},
         {main_en("5", "U1 (40%), U2 (30%), U3 (20%), U4 (15%), and 1 more"), ""},
         {main_fr("5", "U1 (40 %), U2 (30 %), U3 (20 %), U4 (15 %), et 1 autre"), ""}},
        {"a tie of labels goes to the one met first from the widest gap down",
         {gap("U1", 20, "X"), gap("U2", 15, "X"), gap("U3", 40, "Y"), gap("U4", 12, "Y")},
         {main_en("4", "U3 (40%), U1 (20%), U2 (15%), U4 (12%)"), "", laggard_en("Y", "2", "4"), ""},
         {main_fr("4", "U3 (40 %), U1 (20 %), U2 (15 %), U4 (12 %)"), "", laggard_fr("Y", "2", "4"), ""}},
        {"no unit names a lower antigen",
         {gap("U1", 20, ""), gap("U2", 15, "")},
         {main_en("2", "U1 (20%), U2 (15%)"), ""},
         {main_fr("2", "U1 (20 %), U2 (15 %)"), ""}},
    };
    return cases;
}

}  // namespace

// Runs each case in both languages on the same rows, so a rule that held in one language alone
// would show up. The case's name goes with a failure, as the loop gives no other sign of which one
// it was.
TEST(EpiFindingsDropout, Cases) {
    for (const auto& c : dropout_cases()) {
        {
            // The inner block ends the English setting before the French one is made below.
            Lang en("en");
            EXPECT_EQ(findings::dropout(c.rows, c.limits), c.en) << c.name;
        }
        Lang fr("fr");
        EXPECT_EQ(findings::dropout(c.rows, c.limits), c.fr) << c.name;
    }
}

TEST(EpiFindingsDropout, NoLimitsAtAll) {
    Lang en("en");
    // Called without the second argument: the result is the same as with an empty map, a limit of
    // 10 for the measure.
    EXPECT_EQ(findings::dropout({rate("AS A", "GDOR", 10.5)}),
              Lines({"1 dropout rate is above the limit: AS A (GDOR 10.5% against a 10% limit)" + OVER_EN, ""}));
}

// The rows of the facility performance table: one per facility and measure
// of the reference grids' dropout list, each measure with its own limit.
TEST(EpiFindingsDropout, FacilityPerformanceRows) {
    DropoutLimits limits;
    // The limits come from the reference list itself, so the finding is held to the same figures
    // as the grids. Each is keyed by the measure's name, the text that the rows carry.
    for (const auto& measure : ref::DROPOUTS) limits.emplace(std::string(measure.name), measure.limit);
    // Chosen so that one limit for all would give another answer: SDOR 8.0 is over its 7 while
    // GDOR 9.0 is within its 10. MRDR 7.0 stands exactly on its limit and passes, and two absent
    // rates are ignored.
    const std::vector<DropoutRow> rows{
        rate("CSI Alpha", "SDOR", 8.0),  rate("CSI Alpha", "GDOR", 9.0),        rate("CSI Alpha", "MRDR", std::nullopt),
        rate("CSI Beta", "SDOR", -2.5),  rate("CSI Beta", "GDOR", 11.0),        rate("CSI Beta", "MRDR", 7.0),
        rate("CSI\nGamma", "SDOR", 6.9), rate("CSI\nGamma", "GDOR", std::nullopt), rate("CSI\nGamma", "MRDR", 7.5),
    };
    Lang en("en");
    // Ordered 11.0, 8.0, 7.5 across facilities and measures. The line break inside "CSI\nGamma" is
    // printed as a space, so the name does not break the sentence. CSI Beta appears in both
    // findings, since each row is judged by itself.
    EXPECT_EQ(findings::dropout(rows, limits),
              Lines({"3 dropout rates are above the limit: CSI Beta (GDOR 11.0% against a 10% limit); CSI Alpha (SDOR "
                     "8.0% against a 7% limit); CSI Gamma (MRDR 7.5% against a 7% limit)" +
                         OVER_EN,
                     "", "1 dropout rate is negative: CSI Beta (SDOR -2.5%)" + NEGATIVE_EN, ""}));
}

TEST(EpiFindingsSameContact, Cases) {
    for (const auto& c : contact_cases()) {
        {
            Lang en("en");
            EXPECT_EQ(findings::same_contact(c.rows), c.en) << c.name;
        }
        Lang fr("fr");
        EXPECT_EQ(findings::same_contact(c.rows), c.fr) << c.name;
    }
}

TEST(EpiFindingsSameContact, OwnThreshold) {
    Lang en("en");
    // The threshold given is both the test and the figure in the sentence. A gap of 20 against 20
    // is not wider, so the unit is not flagged.
    EXPECT_EQ(findings::same_contact({gap("CSI A", 20, "OPV 1")}, 20.0),
              Lines({"No unit differs by more than 20% between antigens given at the same visit.", ""}));
    // An empty table is enough to see how the threshold is printed: 12.5 goes to the even
    // neighbour, 12.
    EXPECT_EQ(findings::same_contact({}, 12.5),
              Lines({"No unit differs by more than 12% between antigens given at the same visit.", ""}));
}

// The rows of the consistency section: one per facility and contact, the
// contact's phrase in the report language, against CONSISTENCY_LIMIT.
TEST(EpiFindingsSameContact, ConsistencyRows) {
    // A function and not a fixed list, because the contact phrases depend on the report language
    // at the moment SAME_CONTACT is called. It must therefore be called after the Lang of its
    // block has been made.
    const auto rows_now = [] {
        const auto groups = contacts::SAME_CONTACT();
        return std::vector<ContactRow>{
            gap("CSI Alpha", 12.0, "OPV 1", groups[1].phrase),
            gap("CSI Alpha", 30.0, "PCV 1", groups[2].phrase),
            gap("CSI Beta", 5.0, "Rota 1", groups[1].phrase),
            gap("CSI\nDelta", 18.0, "PCV 1", groups[1].phrase),
        };
    };
    {
        Lang en("en");
        // Fetched again for the expected text, under the same language as the rows, so the test
        // does not write out the phrases.
        const auto groups = contacts::SAME_CONTACT();
        // CSI Alpha has 12 and 30 and is shown at 30 with that row's contact. Its label is then
        // PCV 1 and no longer OPV 1, which makes PCV 1 the lower count in 2 of 2. CSI Beta's 5 is
        // under the limit, and the line break in CSI Delta's name becomes a space.
        EXPECT_EQ(findings::same_contact(rows_now(), contacts::CONSISTENCY_LIMIT),
                  Lines({main_en("2", "CSI Alpha (30%, widest across contacts, at the " + groups[2].phrase +
                                          " contact), CSI Delta (18%, widest across contacts, at the " +
                                          groups[1].phrase + " contact)"),
                         "", laggard_en("PCV 1", "2", "2"), ""}));
    }
    Lang fr("fr");
    // A new call, since phrases fetched under the English setting would not match the French rows.
    const auto groups = contacts::SAME_CONTACT();
    EXPECT_EQ(findings::same_contact(rows_now(), contacts::CONSISTENCY_LIMIT),
              Lines({main_fr("2", "CSI Alpha (30 %, \u00e9cart le plus large, au contact " + groups[2].phrase +
                                      "), CSI Delta (18 %, \u00e9cart le plus large, au contact " + groups[1].phrase + ")"),
                     "", laggard_fr("PCV 1", "2", "2"), ""}));
}

namespace {

namespace t = corvane::testing::epi;
namespace epi_data = corvane::legacy::epi_report::epi_data;

// Adds nothing to the deployment it derives from; it gives the test below a suite name of its own
// beside the plain tests.
class EpiFindingsDropoutModel : public t::EpiModelDeployment {};

}  // namespace

// The coverage table of a district: one row per health area, Penta 1 to
// Penta 3, against a map holding only SDOR at 7.
TEST_F(EpiFindingsDropoutModel, HealthAreaRowsOfADistrict) {
    // Hollin: AS Maro records more third doses than first, AS Beta loses a
    // fifth of its children; Dunor's AS Alpha is not the district's. The
    // model names a health area without its "AS ".
    const std::string lines = t::line(t::PENTA1, "202601", t::MARO_H, t::FIXE, "40") +
                              t::line(t::PENTA3, "202602", t::MARO_H, t::FIXE, "50") +
                              t::line(t::PENTA1, "202601", t::HOLLIN, t::FIXE, "100") +
                              t::line(t::PENTA3, "202603", t::HOLLIN, t::FIXE, "80") +
                              t::line(t::PENTA1, "202601", t::ALPHA, t::FIXE, "100");
    // The first and third doses lie in different months, as January and March for Beta. They meet
    // in one rate because the model covers the whole quarter.
    const epi_data::Model model = epi_data::build(cache_of(lines), "Hollin", "2026Q1");
    std::vector<DropoutRow> rows;
    for (const auto& area : model.area_names()) {
        const auto first = model.area(area, "Penta1");
        const auto last = model.area(area, "Penta3");
        std::optional<double> value;
        // A rate needs both counts and a first count other than 0, which would be divided by. Beta
        // gives (100 - 80) / 100 = 20%, and Maro (40 - 50) / 40 = -25%.
        if (first && last && *first != 0.0) value = (*first - *last) / *first * 100.0;
        // An area without a rate is still given a row; the finding passes over absent values.
        rows.push_back(rate(area, "SDOR", value));
    }
    Lang en("en");
    // Only Hollin's two areas appear, so Dunor's 100 first doses without a third did not enter the
    // model. 20.0 is above the 7 of the map, and Maro's -25.0 goes to the negative finding.
    EXPECT_EQ(findings::dropout(rows, {{"SDOR", 7.0}}),
              Lines({"1 dropout rate is above the limit: Beta (SDOR 20.0% against a 7% limit)" + OVER_EN, "",
                     "1 dropout rate is negative: Maro (SDOR -25.0%)" + NEGATIVE_EN, ""}));
}

// The months a unit's figures lack stand inside its parentheses.
TEST(EpiFindingsDropout, TheMonthsAUnitLacksStandBesideItsRate) {
    Lang en("en");
    // The fourth member of a row is a note on the months its figures lack. Borne's 3.0% is within
    // the limit of 7 and positive, so neither finding has a reason to name it.
    const auto lines = findings::dropout(
        {{"Umivar", "SDOR", 12.4, "Umivar IHC sent no report in October and November"}, {"Abgo", "SDOR", -2.0, "x"},
         {"Borne", "SDOR", 3.0, "Borne IHC sent no report in December"}},
        {{"SDOR", 7.0}});
    // Index 0 is the over-limit finding, 1 its empty line and 2 the negative finding, so three
    // lines must exist before they are read.
    ASSERT_GE(lines.size(), 3u);
    // The note follows the limit after a semicolon, inside the same parentheses, so it cannot be
    // taken for another unit of the list, where semicolons stand outside them.
    EXPECT_NE(lines[0].find("Umivar (SDOR 12.4% against a 7% limit; Umivar IHC sent no report in October and "
                            "November)"),
              std::string::npos)
        << lines[0];
    // A negative rate is printed without a limit, so here the note comes directly after the rate.
    EXPECT_NE(lines[2].find("Abgo (SDOR -2.0%; x)"), std::string::npos) << lines[2];
}
