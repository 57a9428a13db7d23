// Texts as the reader gets them, in English and French: the cover's
// "Prepared by" row from the shipped settings, counts in the number format
// and in the singular for one, and the ranking note naming only the columns
// of the table it stands under.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/i18n.hpp"
#include "products/rh/document.hpp"
#include "fixture.hpp"

namespace rh = corvane::products::rh;
namespace document = rh::document;
namespace engine = rh::engine;
namespace i18n = corvane::core::i18n;
using document::Builder;

// Compares the text a reader sees with literals in English and French: one row of the cover,
// counts with their nouns, two lines about findings, and the note under the ranking table. The
// fixture supplies the results, units and section runner, and each test passes these to a document
// helper or a Builder. The language is shared state: each test calls set_lang before it asks for
// text, because helpers such as counted and count_text take no language argument. Where a language
// argument exists too, as for cover_details and Builder, the same code is passed to both.
class RhPrinted : public corvane::testing::SelfTestReview {};

TEST_F(RhPrinted, CoverPreparedByIsTheServiceAlone) {
    struct Case {
        std::string lang, label, value;
    };
    for (const Case& c : std::vector<Case>{
             {"en", "Prepared by", "Regional Delegation of Public Health, Lowmarch, Reproductive Health Service"},
             {"fr", "Préparé par",
              "Délégation régionale de la santé publique du Basmarche, Service de la santé de la reproduction"},
         }) {
        i18n::set_lang(c.lang);
        const auto rows = document::cover_details(results(), c.lang, october_fifth());
        // The rows are label and value pairs with translated labels, so the search uses the label
        // of the language under test.
        auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& p) { return p.first == c.label; });
        // This must be an ASSERT: a missing row would otherwise let the next line dereference the
        // end iterator.
        ASSERT_NE(row, rows.end()) << c.lang;
        EXPECT_EQ(row->second, c.value) << c.lang;
    }
}

TEST_F(RhPrinted, CountsFormattedAndSingularForOne) {
    struct Case {
        std::string lang;
        long long n;
        std::string text;
    };
    // Only 1 takes the singular; 0 takes the plural in English. The French thousands separator is
    // U+202F, a narrow no-break space. The escape takes exactly four hex digits, so the 149 after
    // it stays ordinary text.
    for (const Case& c : std::vector<Case>{
             {"en", 1, "1 facility"},
             {"en", 2, "2 facilities"},
             {"en", 0, "0 facilities"},
             {"en", 31149, "31,149 facilities"},
             {"fr", 1, "1 formation"},
             {"fr", 2, "2 formations"},
             {"fr", 31149, "31\u202F149 formations"},
         }) {
        i18n::set_lang(c.lang);
        // The four words are the English singular and plural, then the French singular and plural;
        // set_lang decides which pair is used.
        EXPECT_EQ(document::counted(c.n, "facility", "facilities", "formation", "formations"), c.text)
            << c.lang << " " << c.n;
    }
    i18n::set_lang("en");
    EXPECT_EQ(document::count_text(161141), "161,141");
    i18n::set_lang("fr");
    EXPECT_EQ(document::count_text(35036), "35\u202F036");
}

// The data quality finding and the conclusions' impossible-value row with
// one facility red and one with an impossible value.
TEST_F(RhPrinted, OneFacilityInTheFindings) {
    struct Case {
        std::string lang;
        std::string finding;  // a part of the data quality finding
        std::string row;      // the coherence row's finding cell
    };
    for (const Case& c : std::vector<Case>{
             {"en", "; 1 facility red, 1 yellow, 0 green; 1 with an impossible value.",
              "| 1 facility has an impossible value. |"},
             {"fr", " ; 1 formation rouge, 1 jaune, 0 vertes ; 1 avec une valeur impossible.",
              "| 1 formation a une valeur impossible. |"},
         }) {
        i18n::set_lang(c.lang);
        auto r = no_facility();
        auto red = unit("Red HC", 30.0, engine::RED);
        engine::PeriodCheck hard;
        hard.status = engine::Status::HARD;
        red.checks.set("C2", hard);
        // Red HC counts twice in the finding, once by its band and once for its HARD check, which
        // gives 1 red, 1 yellow, 0 green and 1 impossible.
        r.units = {red, unit("Yellow HC", 60.0, engine::YELLOW)};
        Builder b(r, c.lang, "s");
        std::string findings;
        // Joining the findings lets the test look for the text without fixing its position in the
        // list.
        for (const auto& f : b.key_findings()) findings += f + "\n";
        EXPECT_NE(findings.find(c.finding), std::string::npos) << findings;
        EXPECT_NE(section_text(b, &Builder::conclusions).find(c.row), std::string::npos) << c.lang;
    }
}

TEST_F(RhPrinted, RankNoteDescribesTheColumnsShown) {
    using Q = engine::QualityRank;
    // Finds a ranking column by the QualityRank method it reads, so the cases don't depend on
    // array positions. The loop variable must be a reference, since the address returned has to
    // point into RANK_COLUMNS and not at a local copy. The cast gives both returns the same type,
    // which the lambda's deduced return type requires.
    auto column = [](std::optional<double> (Q::*share)() const) {
        for (const auto& c : Builder::RANK_COLUMNS)
            if (c.share == share) return &c;
        return static_cast<const document::RankColumn*>(nullptr);
    };
    std::vector<const document::RankColumn*> all;
    for (const auto& c : Builder::RANK_COLUMNS) all.push_back(&c);
    const std::vector<const document::RankColumn*> five = {
        column(&Q::received_pct), column(&Q::on_time_pct), column(&Q::completeness), column(&Q::coherence_pct),
        column(&Q::cross_pct)};
    struct Case {
        std::string name, lang;
        std::vector<const document::RankColumn*> columns;
        std::string listed;  // what the note says the columns are
    };
    // Each expected text runs to the word that follows the list, "Overall" or "Global", so an
    // extra column at the end would fail. The wording must adapt: "and" moves to the last item,
    // the bracket on flags follows the last of the check columns, and a single column gives "The
    // column is".
    const std::vector<Case> cases = {
        {"every column", "en", all,
         "Each column is one data quality issue, out of 100: RMA reports received and received on time (of those "
         "expected), required lines filled, coherence checks C1 to M6 passed and cross-checks X1 to X16 passed (a "
         "flag to verify counts half, an impossible value none), values that are not outliers against the "
         "facility's own history (the number of outliers in brackets), and facilities recording deaths where "
         "their deliveries make at least three perinatal deaths expected (D10). Overall"},
        {"every column, French", "fr", all,
         "Chaque colonne est un problème de qualité des données, sur 100 : RMA reçus et reçus à temps (sur les "
         "attendus), lignes requises remplies, contrôles de cohérence C1 à M6 réussis et contrôles croisés X1 à "
         "X16 réussis (un signal à vérifier compte pour moitié, une valeur impossible pour rien), valeurs non "
         "aberrantes par rapport à l'historique de la formation (nombre de valeurs aberrantes entre parenthèses), "
         "et formations enregistrant des décès là où leurs accouchements font attendre au moins trois décès "
         "périnatals (D10). Global"},
        {"no outlier and no D10 column, as in a region without history", "en", five,
         "Each column is one data quality issue, out of 100: RMA reports received and received on time (of those "
         "expected), required lines filled, and coherence checks C1 to M6 passed and cross-checks X1 to X16 "
         "passed (a flag to verify counts half, an impossible value none). Overall"},
        {"the same in French", "fr", five,
         "Chaque colonne est un problème de qualité des données, sur 100 : RMA reçus et reçus à temps (sur les "
         "attendus), lignes requises remplies, et contrôles de cohérence C1 à M6 réussis et contrôles croisés X1 "
         "à X16 réussis (un signal à vérifier compte pour moitié, une valeur impossible pour rien). Global"},
        {"completeness and cross-checks", "en", {column(&Q::completeness), column(&Q::cross_pct)},
         "Each column is one data quality issue, out of 100: required lines filled and cross-checks X1 to X16 "
         "passed (a flag to verify counts half, an impossible value none). Overall"},
        {"completeness alone", "en", {column(&Q::completeness)},
         "The column is one data quality issue, out of 100: required lines filled. Overall"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        i18n::set_lang(c.lang);
        Builder b(results(), c.lang, "s");
        const std::string note = b.rank_note(c.columns);
        EXPECT_NE(note.find(c.listed), std::string::npos) << note;
        // The reverse check: a word missing from the expected list must be missing from the whole
        // note, including the part after the list. With five columns all three words are looked
        // for; with every column in English only "aberrant" is, since D10 and outliers are listed.
        for (const auto* text : {"D10", "outlier", "aberrant"}) {
            if (c.listed.find(text) == std::string::npos) {
                EXPECT_EQ(note.find(text), std::string::npos) << text;
            }
        }
    }
}
