// The table of pairs whose part cannot exceed its whole: each pair once,
// with its lines, and where a pair is past its whole (the sums, or a
// facility the sums count), as the notes name it.
#include <gtest/gtest.h>

#include <set>

#include "base/error.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/toolkit/part_whole.hpp"

namespace report = corvane::legacy::halvern::report;
namespace i18n = corvane::legacy::halvern::i18n;

namespace {

// Builds the counts by facility from short literals. A facility left out has no figure at all,
// which is not the same as one given 0, and the cases below rely on that.
report::FacilityMap map_of(std::initializer_list<std::pair<const char*, double>> values) {
    report::FacilityMap out;
    for (const auto& [name, v] : values) out.set(name, v);
    return out;
}

}  // namespace

TEST(HalvernPartWhole, EveryPairIsDeclaredOnceWithItsLines) {
    std::set<std::string_view> ids;
    for (const report::DeclaredPair& pair : report::declared_pairs()) {
        SCOPED_TRACE(std::string(pair.id));
        // insert reports false for an id that is already in the set, which is how a second
        // declaration shows up.
        EXPECT_TRUE(ids.insert(pair.id).second) << "declared twice";
        // The two line tests are called with line names further down, so an empty one has to be
        // caught here.
        EXPECT_TRUE(pair.part && pair.whole && pair.part_line && pair.whole_line);
        EXPECT_FALSE(pair.part_en.empty() || pair.part_fr.empty() || pair.whole_en.empty() || pair.whole_fr.empty() ||
                     pair.used_in.empty());
        // Addresses are compared, not contents: looking a pair up by its id must give the entry of
        // the table itself and not a copy.
        EXPECT_EQ(&report::declared_pair(pair.id), &pair);
    }
    // The pairs the sections print, each by its lines.
    const struct {
        const char* id;
        const char* part;
        const char* whole;
    } lines[] = {
        {"test_before_treat", "VURU_2.4.Nombre de cas suspects ayant été testés (tout type de test)",
         "VURU_2.1.Nombre de cas suspects de paludisme (simple ou grave)"},
        {"assisted_deliveries", "RMA2026_5.8.3_2.Nombre d'accouchements assistés en FOSA",
         "RMA2026_3.1_1.Nombre total d'accouchements effectues dans la formation sanitaire"},
        {"amtsl", "RMA2026_5.8.3_4.Nombre d'accouchements avec GATPA",
         "RMA2026_3.1_1.Nombre total d'accouchements effectues dans la formation sanitaire"},
        {"birth_declarations", "RMA2026_3.1_9.Nombre de déclarations de naissances transmises",
         "RMA2026_3.1_7.Naissances vivantes enregistrees dans la formation"},
        {"deaths_by_cause", "RMA2026_5.1_10.Deces_Paludisme", "RMA2026_2.1_7.Nombre total de décès survenus dans la fosa"},
        {"tb_hiv_tested", "RMA2026_5.6_7.Nombre de patients TB ayant effectué le test du VIH",
         "RMA2026_5.6_6.Nombre de patients TB mis sous traitement"},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(l.id);
        const report::DeclaredPair& pair = report::declared_pair(l.id);
        EXPECT_TRUE(pair.part_line(l.part));
        EXPECT_TRUE(pair.whole_line(l.whole));
        // The test for the part must refuse the whole's line. If it took both, the whole would be
        // added into its own part and the pair would look past its whole.
        EXPECT_FALSE(pair.part_line(l.whole));
    }
    // An unknown id is an error for the caller, not an empty pair.
    EXPECT_THROW(report::declared_pair("no such pair"), corvane::base::ValueError);
}

// Two findings are kept apart: `total_over` for the sums and `listed` for the facilities. Either
// can hold without the other, and any() is true when at least one does.
TEST(HalvernPartWhole, APairIsPastItsWholeInItsSumsOrAtAFacilityTheyCount) {
    i18n::set_lang("en");
    const report::DeclaredPair& tested = report::declared_pair("test_before_treat");
    const report::DeclaredPair& declared = report::declared_pair("birth_declarations");  // the whole must be sent
    struct Case {
        const char* what;
        const report::DeclaredPair* pair;
        report::FacilityMap part, whole;
        bool total_over;
        std::string listed;
    };
    // In the second case the sums are 92 of 100, within, yet B has 12 tests and no suspected case
    // sent, so B is listed. In the fourth each facility is level, but C's -20 brings the whole to
    // 90 against a part of 110. The last uses the pair whose whole must be sent: A, with no whole,
    // is not listed, while B is, with 12 of 10.
    const Case cases[] = {
        {"within", &tested, map_of({{"A", 90}, {"B", 10}}), map_of({{"A", 100}, {"B", 10}}), false, ""},
        {"tests with no suspected case, the sums within", &tested, map_of({{"A", 80}, {"B", 12}}),
         map_of({{"A", 100}}), false, "B (12 of no figure sent)"},
        {"a recorded 0 for the whole", &tested, map_of({{"A", 5}}), map_of({{"A", 0}}), true, "A (5 of 0)"},
        {"the sums alone", &tested, map_of({{"A", 50}, {"B", 60}}), map_of({{"A", 50}, {"B", 60}, {"C", -20}}), true,
         ""},
        {"a part of 0 is past nothing", &tested, map_of({{"A", 0}}), map_of({{"A", 0}}), false, ""},
        {"no facility sent the whole: missing, past nothing", &tested, map_of({{"A", 5}}), report::FacilityMap{},
         false, ""},
        {"no whole sent, where one must be", &declared, map_of({{"A", 30}, {"B", 12}}), map_of({{"B", 10}}), true,
         "B (12 of 10)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const report::PairOver over = report::pair_over(*c.pair, c.part, c.whole);
        EXPECT_EQ(over.total_over, c.total_over);
        EXPECT_EQ(over.listed, c.listed);
        EXPECT_EQ(over.any(), c.total_over || !c.listed.empty());
        // pair_checked carries the finding over to a figure, here one not yet marked: it ends up
        // to validate exactly when the pair is past its whole.
        EXPECT_EQ(report::pair_checked(report::Checked{50.0, false}, over).to_validate, over.any());
    }
    // The notes: the facilities with their counts, within their district in
    // the regional report; the sums when no facility is.
    const report::PairOver at = report::pair_over(tested, map_of({{"A", 80}, {"B", 12}}), map_of({{"A", 100}}),
                                                  "Ash Vale");
    // A is within, 80 of 100, so B alone follows the district's name.
    EXPECT_EQ(report::pair_note(tested, at),
              "_Figure to validate: more suspected malaria cases tested than suspected cases received at Ash Vale, B "
              "(12 of no figure sent), which the figures count. Check the recording with the facilities before publication._");
    // The sums are past as well, 110 against 105, but A is past on its own, 110 of 100. Once a
    // facility can be named the text names it and does not speak of the sums.
    const report::PairOver sums = report::pair_over(tested, map_of({{"A", 110}}), map_of({{"A", 100}, {"B", 5}}));
    // pair_reason gives the bare clause, for use inside another sentence; pair_note sets the same
    // clause between "Figure to validate" and the advice to check the recording.
    EXPECT_EQ(report::pair_reason(tested, sums),
              "more suspected malaria cases tested than suspected cases received at A (110 of 100), which the figures "
              "count");
    i18n::set_lang("fr");
    EXPECT_EQ(report::pair_reason(report::declared_pair("assisted_deliveries"),
                                  report::pair_over(report::declared_pair("assisted_deliveries"),
                                                    map_of({{"A", 11}}), map_of({{"A", 6}}))),
              "plus d'accouchements assistés que d'accouchements réalisés à A (11 sur 6), que les chiffres comptent");
    i18n::set_lang("en");
    // A part of 1 in a whole of 2 is within, so there is no note to print.
    EXPECT_EQ(report::pair_note(tested, report::pair_over(tested, map_of({{"A", 1}}), map_of({{"A", 2}}))), "");
}
