/*
 * The tests build a malaria letter from ready-made reviews and check it at four stages: the state
 * its constructor derives, the sentences and sections it writes, the Markdown and Word or slide
 * files on disk, and the blocks kept for a deck. Building a letter also changes process-wide
 * state, namely the interface language and the name cap, and the clock is process-wide too. So
 * each test first declares a guard that fixes the clock and resets all three at the end. The
 * golden tests compare whole Markdown texts with stored files, while the others pin single values.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "base/files.hpp"
#include "base/platform.hpp"
#include "core/i18n.hpp"
#include "fixtures.hpp"
#include "office/errors.hpp"
#include "products/malaria/document.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace doc = corvane::products::malaria::document;
namespace fx = corvane::testing::malaria_fixtures;
namespace engine = corvane::products::malaria::engine;
using corvane::testing::ooxml::Xml;
using Lines = std::vector<std::string>;

namespace {

// tm_year counts from 1900 and tm_mon from 0, so this is 18 October 2026, 14:37. The hour and
// minute matter as well as the date: they give the _1437 suffix that WritesTheFilesOfTheLetter
// expects.
std::tm fixed_time() {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 9;
    t.tm_mday = 18;
    t.tm_hour = 14;
    t.tm_min = 37;
    return t;
}

// A fixed clock for the test's life; the language back to English after.
struct Fixed {
    // clock() returns a reference to a replaceable function, so the assignment holds for all later
    // callers in the process, not just for this test.
    Fixed() { doc::clock() = fixed_time; }
    // The destructor installs the real clock, English and no cap, whatever was set before, so a
    // guard nested in another would undo the outer one's clock.
    ~Fixed() {
        doc::clock() = [] { return corvane::base::local_time_now(); };
        corvane::core::i18n::set_lang("en");
        doc::name_cap().reset();
    }
};

// Keeps the order of the list, so comparing the result with a literal list checks the sorting as
// well as the membership. The pointers are followed unchecked and must not be null.
Lines ids(const std::vector<const engine::UnitResult*>& units) {
    Lines out;
    for (const auto* u : units) out.push_back(u->id);
    return out;
}

}  // namespace

// Pins which facilities land in which list for one district and one month, then the rule for
// having sent nothing and the choice of language.
TEST(LetterState, FacilityListsAndPredicates) {
    Fixed fixed;
    const engine::Review r = fx::district_month();
    doc::Letter l(r, "en");
    // The expected list and the set that sent nothing overlap: dDelta00001 and dEpsil00001 were
    // expected but sent nothing. The listed facilities exclude that set, yet include dEta0000001,
    // which was not expected.
    EXPECT_EQ(ids(l.expected), (Lines{"dAlpha00001", "dBeta000001", "dGamma00001", "dDelta00001", "dEpsil00001",
                                      "dZeta000001"}));
    EXPECT_EQ(ids(l.listed), (Lines{"dAlpha00001", "dBeta000001", "dEta0000001", "dGamma00001", "dZeta000001"}));
    EXPECT_EQ(l.nothing, (std::set<std::string>{"dDelta00001", "dEpsil00001", "dTheta00001"}));
    EXPECT_EQ(ids(l.shown), ids(l.listed));
    EXPECT_FALSE(l.traced);
    EXPECT_EQ(l.month, "January 2026");
    EXPECT_EQ(l.where_en, "Dunor Health District");
    EXPECT_EQ(l.where_fr, "District de sant\u00E9 de Dunor");
    EXPECT_EQ(l.area, "district");
    EXPECT_EQ(l.w.unit_label, "Unit");
    // A district's letter leaves the name lists uncapped; the region's letter further down sets a
    // cap of 8.
    EXPECT_EQ(doc::name_cap(), std::nullopt);
    EXPECT_EQ(l.label(r.units[1]), "Beta IHC");
    EXPECT_TRUE(l.clean(r.units[0]));
    EXPECT_FALSE(l.clean(r.units[1]));  // impossible value and a short clinical share
    EXPECT_FALSE(l.clean(r.units[2]));  // a gap
    EXPECT_TRUE(l.problem_months(r.units[1]).empty());

    // The status is weighed together with the values. A silent or outside facility sent nothing
    // even with a value of 4, while an unreceived one with a value of 2 did send something. For a
    // reported facility the values must be more than rounding noise: 0 and 0.0000000001 count as
    // nothing, 1 does not.
    struct Case {
        const char* status;
        std::vector<std::pair<const char*, double>> values;
        bool nothing;
    } cases[] = {
        {"silent", {{"suspects_combined", 4}}, true},
        {"empty", {}, true},
        {"outside", {{"suspects_combined", 4}}, true},
        {"reported", {{"suspects_combined", 0}, {"tested_rdt", 0.0000000001}}, true},
        {"reported", {}, true},
        {"reported", {{"suspects_combined", 1}}, false},
        {"unreceived", {{"tested_rdt", 2}}, false},
    };
    for (const auto& c : cases) {
        engine::UnitResult u;
        u.status = c.status;
        for (const auto& [k, v] : c.values) u.values.set(k, v);
        EXPECT_EQ(doc::Letter::sent_nothing(u), c.nothing) << c.status << " " << c.values.size();
    }

    // Languages: "fr…" in lower case only.
    for (auto [code, want] : {std::pair{"fr-CM", "fr"}, {"fr", "fr"}, {"FR", "en"}, {"en", "en"}, {"", "en"}}) {
        doc::Letter lang(r, code);
        EXPECT_EQ(lang.lang, want) << code;
        // The constructor switches the process-wide language besides its own field, so building a
        // second letter changes the language for whatever is formatted afterwards.
        EXPECT_EQ(corvane::core::i18n::get_lang(), want) << code;
    }
}

// Checks what changes when a district's review covers three months: the period text becomes a
// span, and facilities get a list of the months in which they had a problem.
TEST(LetterState, SeveralMonthsAndProblemMonths) {
    Fixed fixed;
    const engine::Review r = fx::district_quarter();
    doc::Letter l(r, "en");
    // Tracing is on here with several months in one district. It is off for the single month above
    // and for the region's quarter below.
    EXPECT_TRUE(l.traced);
    EXPECT_EQ(l.month, "January 2026 to March 2026");
    // Alpha: February and March have a stored column below complete. Beta:
    // January short too, March impossible. Delta: silent every month.
    EXPECT_EQ(l.problem_months(r.units[0]), (Lines{"February 2026", "March 2026"}));
    EXPECT_EQ(l.problem_months(r.units[1]), (Lines{"January 2026", "February 2026", "March 2026"}));
    EXPECT_EQ(l.problem_months(r.units[3]), (Lines{"January 2026", "February 2026", "March 2026"}));
    // An outside facility has a problem month only through a failed check.
    EXPECT_TRUE(l.problem_months(r.units[7]).empty());
}

// Two facilities share the name Central, so anything keyed by name would merge them. The test
// checks that the lists work on ids and that the label adds the district.
TEST(LetterState, ARegionTellsNamesakesApartByTheirIds) {
    Fixed fixed;
    const engine::Review r = fx::region_quarter();
    doc::Letter l(r, "en");
    EXPECT_FALSE(l.traced);
    EXPECT_EQ(doc::name_cap(), 8);
    EXPECT_EQ(l.where_en, "Lowmarch Region");
    EXPECT_EQ(l.area, "region");
    // The set holds ids: the Central of Mont Elvar is in it, the one of Dunor is not. Keyed by
    // name, one silent namesake would drop both from the letter.
    EXPECT_TRUE(l.nothing.contains("mCentral001"));
    EXPECT_FALSE(l.nothing.contains("dCentral001"));
    // Dunor's Central reported: it stays in the letter although its
    // namesake in Mont Elvar sent nothing.
    const Lines shown = ids(l.shown);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "dCentral001"), shown.end());
    EXPECT_EQ(l.label(r.units.back()), "Mont Elvar: Central HC");
    // Works on a copy, so the review stays as it was. With an empty district the label is the
    // short name alone, without a leading colon.
    engine::UnitResult no_district = r.units.front();
    no_district.district = "";
    EXPECT_EQ(l.label(no_district), "Alpha HC");
    doc::Letter fr(r, "fr");
    EXPECT_EQ(fr.area, "r\u00E9gion");
    EXPECT_EQ(fr.w.unit_label, "Unit\u00E9");
}

namespace {

// The folder lies in the source tree, not the build tree, so an update run changes the stored
// files themselves.
fs::path golden_dir() { return corvane::testing::source_dir() / "tests/products/malaria_letter/golden"; }

// The letter's Markdown against its golden file; CORVANE_UPDATE_GOLDEN=1
// writes the golden instead.
void expect_golden(const Lines& md, const std::string& name) {
    // Ends the last line with a newline too, the same joining that WritesTheFilesOfTheLetter
    // expects of the written Markdown.
    std::string text;
    for (const auto& l : md) text += l + "\n";
    const fs::path file = golden_dir() / name;
    // Only the presence of the variable is tested, not its value. In this mode nothing is compared
    // and the function returns early, so a passing run says nothing about the text until it is
    // repeated without the variable.
    if (std::getenv("CORVANE_UPDATE_GOLDEN")) {
        fs::create_directories(golden_dir());
        corvane::base::write_file_atomic(file, text);
        return;
    }
    // A failed ASSERT leaves this helper only, not the test that called it, so the loop over the
    // other golden files goes on.
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(text, corvane::base::read_file(file)) << name;
}

}  // namespace

// Three reviews in two languages make six files, with names such as district_month_en.md. The
// texts contain whatever date the clock gives, so the fixed clock has to be in place before the
// lines are made.
TEST(LetterGolden, OpeningSectionsInBothLanguages) {
    Fixed fixed;
    const std::pair<const char*, engine::Review> reviews[] = {
        {"district_month", fx::district_month()},
        {"district_quarter", fx::district_quarter()},
        {"region_quarter", fx::region_quarter()},
    };
    for (const auto& [name, review] : reviews)
        for (const char* lang : {"en", "fr"}) expect_golden(doc::lines(review, lang), std::string(name) + "_" + lang + ".md");
}

// Checks how a group of facilities' shares becomes one figure. A single facility gives one
// decimal, 0.9696 reading as 97.0%. With three facilities the first column holds 1.0, 0.667 and
// 0.833, and the answer is its lowest to highest without decimals, 67–100%.
TEST(LetterSummary, ColumnSummaryFigures) {
    Fixed fixed;
    const engine::Review base = fx::district_month();
    // A column that is not stored is passed over: with 1.0 in such a column and no value in the
    // stored one, the answer is 0.0%, so a missing share in a stored column counts as zero. With
    // no stored column at all, words replace the figure.
    struct Case {
        std::vector<std::vector<std::optional<double>>> shares;  // per facility, per column
        std::vector<bool> stored;
        const char* en;
        const char* fr;
    } cases[] = {
        {{{0.5}}, {true}, "50.0%", "50,0\u202F%"},
        {{{1.0, 1.0, 0.975, 0.92}}, {true, true, true, true}, "100.0%", "100,0\u202F%"},
        {{{0.9696, 0.9644, 0.962}}, {true, true, true}, "97.0%", "97,0\u202F%"},
        {{{1.0, 0.5, 1.0}, {0.6666666666666666, 1.0, 1.0}, {0.8333333333333334, 0.5, 1.0}},
         {true, true, true},
         "67\u2013100%",
         "67\u2013100\u202F%"},
        {{{1.0, std::nullopt}}, {false, true}, "0.0%", "0,0\u202F%"},
        {{{1.0}}, {false}, "not stored", "non enregistr\u00E9"},
        {{{1.0, 0.5}}, {true, true}, "100.0%", "100,0\u202F%"},  // a tie takes the first column
    };
    for (const char* lang : {"en", "fr"})
        for (const auto& c : cases) {
            std::vector<engine::UnitResult> units;
            for (const auto& s : c.shares) {
                engine::UnitResult u;
                u.clinical = s;
                units.push_back(u);
            }
            // The pointers are taken in a second loop, once the vector is complete. Taken while it
            // was still growing, they could dangle after a reallocation.
            std::vector<const engine::UnitResult*> ptrs;
            for (const auto& u : units) ptrs.push_back(&u);
            // The letter is built on the base review for its language and state; the facilities to
            // summarise are passed in separately and are not part of that review.
            doc::Letter l(base, lang);
            EXPECT_EQ(l.column_summary(ptrs, c.stored, "clinical").first, lang[0] == 'e' ? c.en : c.fr) << c.en;
        }
}

namespace {

// Takes the review by value, so each case gets its own copy with its own score rows. The trailing
// months are set apart from the trailing rows because their number decides whether the story
// speaks of low completeness.
engine::Review with(engine::Review r, std::vector<engine::ScoreRow> previous, std::vector<engine::ScoreRow> trailing,
                    std::vector<std::string> trailing_months) {
    r.previous_rows = std::move(previous);
    r.trailing_rows = std::move(trailing);
    r.trailing_months = std::move(trailing_months);
    return r;
}

using fx::score_row;

}  // namespace

// The story is put together from optional parts: facilities complete but without an indicator in
// the previous month, low completeness or promptness over the trailing months, and remarks on
// positivity. With none of them the text is empty, opening sentence included.
TEST(LetterSummary, ScorecardStoryShapes) {
    Fixed fixed;
    const engine::Review month = fx::district_month();
    const Lines three{"202511", "202512", "202601"};
    // In the case of the low bound, three of the four rows count: A with 1 of 3, B at exactly 34%
    // and D, which lacks the first pair, on 1 of 5 alone. C with 341 of 1000, 34.1%, is just past
    // the bound. For the remarks, 12 over 10 is positivity above 100%, and 5 over 5 is 100%
    // positivity.
    struct Case {
        const char* name;
        engine::Review review;
        const char* lang;
        std::string want;
    } cases[] = {
        {"nothing", with(month, {}, {}, {}), "en", ""},
        {"one hollow in the previous month",
         with(month, {score_row("Alpha Health Centre", 1, 1, 1, 1)}, {}, {"202601"}), "en",
         "The VURU surveillance scorecard tells the same story: in December 2025, 1 facility was \"100% complete\" yet "
         "produced no malaria indicator."},
        {"low needs more than one trailing month",
         with(month, {}, {score_row("A", 0, 3, 0, 3)}, {"202601"}), "en", ""},
        {"low bound 34 and promptness alone",
         with(month, {},
              {score_row("A", 1, 3, 3, 3), score_row("B", 34, 100, 1, 1), score_row("C", 341, 1000, 1, 1),
               score_row("D", std::nullopt, std::nullopt, 1, 5)},
              three),
         "en",
         "The VURU surveillance scorecard tells the same story: over November 2025 to January 2026 completeness or "
         "promptness fell to 33% or less in 3 facilities."},
        {"remarks only",
         with(month, {}, {score_row("Alpha Health Centre", 1, 1, 1, 1, 12, 10), score_row("Beta HC", 1, 1, 1, 1, 5, 5)}, {"202601"}),
         "en",
         "The VURU surveillance scorecard tells the same story. Positivity above 100% (Alpha HC) and 100% positivity at "
         "Beta HC confirm the coherence problems found in January 2026."},
        {"only the full remark keeps its digit", with(month, {}, {score_row("B", 1, 1, 1, 1, 5, 5)}, {"202601"}), "en",
         "The VURU surveillance scorecard tells the same story. 100% positivity at B confirm the coherence problems "
         "found in January 2026."},
        // The French opening takes ": " as the English does.
        {"French clauses and remark",
         with(month, {score_row("A", 1, 1, 1, 1), score_row("B", 1, 1, 1, 1)}, {score_row("C", 0, 3, 0, 3, 5, 5)}, three), "fr",
         "La carte de score du VURU raconte la m\u00EAme histoire: en d\u00E9cembre 2025, 2 formations \u00E9taient "
         "\u00AB compl\u00E8tes \u00E0 100 % \u00BB sans aucun indicateur du paludisme et sur novembre 2025 \u00E0 "
         "janvier 2026 la compl\u00E9tude ou la promptitude est tomb\u00E9e \u00E0 33 % ou moins dans 1 formation. Une "
         "positivit\u00E9 de 100 % \u00E0 C confirment les probl\u00E8mes de coh\u00E9rence trouv\u00E9s en janvier "
         "2026."},
    };
    for (auto& c : cases) {
        // Each case needs its own letter, since the months, the short names and the language of
        // the story come from it. The rows carry full names, and Alpha Health Centre comes out as
        // Alpha HC.
        doc::Letter l(c.review, c.lang);
        EXPECT_EQ(l.scorecard_story(), c.want) << c.name;
    }
}

// Follows three calls into one temporary home: an English letter, a French one whose Word name is
// held, and a region's deck. They share the reports folder, so the file names must differ by
// scope, period or language.
TEST(LetterWrite, WritesTheFilesOfTheLetter) {
    Fixed fixed;
    corvane::testing::TempDir home;
    // Sends the output to the temporary home. It is declared after the directory, so it is
    // destroyed first and the variable no longer names the directory when that goes.
    corvane::testing::ScopedEnv env("CORVANE_HOME", home.path().string());
    const fs::path reports = home.path() / "reports";
    const engine::Review r = fx::district_month();

    const doc::Written en = doc::write(r, "en");
    EXPECT_EQ(en.markdown, corvane::base::path_text(reports / "Malaria_Review_Dunor_202601_en.md"));
    // Stops the test here if there is no Word file, because the following lines dereference the
    // optional path.
    ASSERT_TRUE(en.docx);
    EXPECT_EQ(*en.docx, corvane::base::path_text(reports / "Malaria_Review_Dunor_202601_en.docx"));
    EXPECT_FALSE(en.pptx);
    // Text lines end as the system's do (CR LF on Windows).
    const std::string md = corvane::testing::unix_lines(corvane::base::read_file(corvane::base::path_from(en.markdown)));
    Lines want = doc::lines(r, "en");
    std::string joined;
    for (const auto& l : want) joined += l + "\n";
    EXPECT_EQ(md, joined);
    // The lists are written in: the real headings and the real caption.
    Xml x(*en.docx, "word/document.xml");
    // The XPath picks the paragraph whose field instruction starts with TOC \o, the contents list.
    // Finding the headings in its text shows that the entries are stored in the file and do not
    // wait for a field update on opening.
    const std::string contents = x.str("string(//w:p[w:r/w:instrText[starts-with(., ' TOC \\o')]])");
    EXPECT_NE(contents.find("1. Summary"), std::string::npos) << contents;
    EXPECT_NE(contents.find("2. The month in numbers"), std::string::npos) << contents;
    // The same check for the list of tables, whose field instruction is told apart by its \c
    // "Table" switch.
    const std::string tables = x.str("string(//w:p[w:r/w:instrText[contains(., 'c \"Table\"')]])");
    EXPECT_NE(tables.find("Key malaria service figures, Dunor Health District, January 2026"), std::string::npos)
        << tables;

    // French: another stem; a held Word file: the time suffix, the Markdown
    // keeps its name.
    corvane::base::write_file_atomic(reports / ".~lock.Malaria_Review_Dunor_202601_fr.docx#", "user");
    // The lock file alone triggers the other name, as no French Word file has been written yet.
    // The suffix is the fixed clock's 14:37.
    const doc::Written fr = doc::write(r, "fr");
    EXPECT_EQ(fr.markdown, (reports / "Malaria_Review_Dunor_202601_fr.md").string());
    EXPECT_EQ(*fr.docx, (reports / "Malaria_Review_Dunor_202601_fr_1437.docx").string());
    EXPECT_TRUE(fs::exists(*fr.docx));

    // The deck: no Word file, the slide count given.
    const doc::Written deck = doc::write(fx::region_quarter(), "en", "pptx");
    EXPECT_FALSE(deck.docx);
    ASSERT_TRUE(deck.pptx);
    // The region's stem uses the word REGION and shortens January to March 2026 to 2026Q1.
    EXPECT_EQ(*deck.pptx, (reports / "Malaria_Review_REGION_2026Q1_en.pptx").string());
    // A missing slide count becomes 0 and fails the comparison, so the optional is not read while
    // empty.
    EXPECT_GT(deck.slides.value_or(0), 2);
    EXPECT_FALSE(fs::exists(reports / "Malaria_Review_REGION_2026Q1_en.docx"));
}

TEST(LetterGolden, AFrenchLetterElidesDeBeforeAVowel) {
    Fixed fixed;
    engine::Review r = fx::district_month();
    // Replaces Dunor, which begins with a consonant, so that the French place name has to take d'
    // instead of de.
    r.scope = "Elmsworth";
    for (engine::UnitResult& u : r.units)
        if (u.id == "dZeta000001") u.name = "Orrin Health Centre";  // the facility whose entered report to complete
    const Lines md = doc::lines(r, "fr");
    std::string all;
    for (const auto& line : md) all += line + "\n";
    for (const char* want : {"Principaux chiffres du paludisme, District de sant\u00E9 d'Elmsworth, janvier 2026",
                             "| Marquer complets dans DHIS2 les rapports saisis d'Orrin HC |",
                             "M\u00E9decin chef, District de sant\u00E9 d'Elmsworth\n"})
        EXPECT_NE(all.find(want), std::string::npos) << want;
    // The wanted strings prove the elision in three places only; these two searches over the whole
    // text catch any other sentence that would still join de to either name.
    EXPECT_EQ(all.find("de Elmsworth"), std::string::npos);
    EXPECT_EQ(all.find("de Orrin"), std::string::npos);
    EXPECT_EQ(doc::Letter(r, "fr").where_fr, "District de sant\u00E9 d'Elmsworth");
    EXPECT_EQ(doc::Letter(r, "en").where_en, "Elmsworth Health District");
}

// Scope and language both go into the file name, so separators in them could lead out of the
// folder. The slashes, backslash, colon and space in the cases become underscores while dots stay:
// ../../escape turns into .._.._escape, a plain name without a path step.
TEST(LetterWrite, ACraftedScopeStaysInTheReportsFolder) {
    Fixed fixed;
    corvane::testing::TempDir home;
    corvane::testing::ScopedEnv env("CORVANE_HOME", home.path().string());
    const fs::path reports = home.path() / "reports";
    struct Case {
        const char* scope;
        const char* lang;
        const char* stem;
    } cases[] = {
        {"Dunor", "en", "Malaria_Review_Dunor_202601_en"},
        {"Mont Elvar", "fr", "Malaria_Review_Mont_Elvar_202601_fr"},
        {"../../escape", "en", "Malaria_Review_.._.._escape_202601_en"},
        {"a\\b:c", "../x", "Malaria_Review_a_b_c_202601_.._x"},
    };
    for (const auto& c : cases) {
        // Checks the stem by itself first, then through write(), where the same stem has to appear
        // on the Word file.
        EXPECT_EQ(doc::file_stem(c.scope, "202601", c.lang), c.stem);
        engine::Review r = fx::district_month();
        r.scope = c.scope;
        const doc::Written w = doc::write(r, c.lang);
        EXPECT_EQ(fs::path(w.markdown).parent_path(), reports) << c.scope;
        EXPECT_EQ(fs::path(*w.docx).parent_path(), reports) << c.scope;
        EXPECT_EQ(fs::path(*w.docx).filename().string(), std::string(c.stem) + ".docx");
    }
    // The hyphen of a period range is kept.
    EXPECT_EQ(doc::file_stem("REGION", "202601-202603", "en"), "Malaria_Review_REGION_202601-202603_en");
    // Four cases with a Markdown and a Word file each make 8. The count covers the whole home
    // recursively, so it also notices a file that an overwrite swallowed or one put in another
    // folder of the home.
    std::size_t n = 0;
    for (auto& e : fs::recursive_directory_iterator(home.path())) n += e.is_regular_file();
    EXPECT_EQ(n, 8u);
}

// Takes a complete built letter rather than hand-made blocks, to show that the deck's filter works
// on what the letter really records.
TEST(LetterDeckBlocks, AWholeLetterOnSlides) {
    Fixed fixed;
    const engine::Review r = fx::district_quarter();
    doc::Letter l(r, "en");
    const auto blocks = doc::deck_blocks(l.build().blocks);
    Lines kinds;
    for (const auto& b : blocks) kinds.push_back(b["kind"]);
    EXPECT_EQ(kinds.front(), "cover");
    // Section 8 and the annex stay in the Word letter.
    Lines headings;
    for (const auto& b : blocks)
        if (b["kind"] == "h1") headings.push_back(b["text"]);
    // The sections keep their numbers from the Word letter, so 7 is followed by 9.
    EXPECT_EQ(headings, (Lines{"1. Summary", "2. The period in numbers", "3. Surveillance and performance indicators",
                               "4. Completeness", "5. Coherence", "6. Programme signals to verify",
                               "7. Facility priorities for follow-up", "9. Data quality ranking", "10. Next steps"}));
    // Nor the previous period's scorecard of a several-month review.
    for (const auto& b : blocks) {
        if (b["kind"] == "h2") {
            EXPECT_EQ(b["text"].get<std::string>().find("Previous period"), std::string::npos);
        }
    }
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "small"), 0);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "tiles"), 1);
    for (const auto& b : blocks) {
        if (b["kind"] != "table") continue;
        // Each table must carry one of the two sizing keys: fit puts it on one slide, min_size
        // sets the smallest type size.
        EXPECT_TRUE(b.contains("fit") || b.contains("min_size"));
        // Grids on one slide; findings by month readable, four-column ones
        // merged over their months.
        if (b.contains("band")) {
            EXPECT_EQ(b["fit"], true);
        }
        // The size is tested first, so that a header of one column is not read at index 1.
        if (b["header"].size() > 1 && b["header"][1] == "Month") {
            EXPECT_EQ(b["min_size"], 12);
        }
    }
    // Counts the rows whose month cell holds a comma and a space, which a single month such as
    // January 2026 does not. At least one such row proves that merging took place.
    std::size_t merged = 0;
    for (const auto& b : blocks)
        if (b["kind"] == "table" && b["header"].size() == 4 && b["header"][1] == "Month") {
            for (const auto& row : b["rows"]) merged += row[1]["text"].get<std::string>().find(", ") != std::string::npos;
        }
    EXPECT_GT(merged, 0u);
}
