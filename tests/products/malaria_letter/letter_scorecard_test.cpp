/*
 * Tests the scorecard side of the letter: ranks, medals and columns of the score table, the
 * observation sentences, the table of recurring problems and the annex grid. A test takes a
 * fixture review, makes any edits to it before constructing the Letter, calls one drawing method
 * and reads the outcome from the blocks in l.w or from the returned lines. Rows built by hand
 * differ in as few figures as possible, so that an expected rank or sentence can be traced to one
 * of them.
 */
#include <gtest/gtest.h>

#include "core/i18n.hpp"
#include "fixtures.hpp"
#include "letter_support.hpp"
#include "products/malaria/document.hpp"

namespace doc = corvane::products::malaria::document;
namespace fx = corvane::testing::malaria_fixtures;
namespace engine = corvane::products::malaria::engine;
using Lines = std::vector<std::string>;
using namespace corvane::testing::malaria_letter;

namespace {

// One report expected, received and on time: completeness and promptness are both 100%, which
// leaves positivity alone to separate the rows.
engine::ScoreRow full(const char* name, double positivity_num, double positivity_den) {
    return fx::score_row(name, 1, 1, 1, 1, positivity_num, positivity_den);
}

}  // namespace

TEST(LetterScorecard, RanksMedalsAndImpossibleValues) {
    English english;
    const engine::Review r = fx::district_month();
    doc::Letter l(r, "en");
    // Delta, alpha and Beta all have 1 of 2, or 50%, and are given out of alphabetical order, so
    // the expected order shows the sort by name at work.
    std::vector<engine::ScoreRow> rows{full("Delta", 1, 2), full("alpha Integrated Health Centre", 1, 2),
                                       full("Beta Health Centre", 1, 2), full("Gamma", 12, 10),
                                       fx::score_row("Eta", std::nullopt, std::nullopt, 1, 1, 1, 2)};
    l.score_table("Scorecard", rows, "Source.");
    const doc::Block& t = l.w.blocks.at(0);
    // Equal scores share rank 1 and are ordered by folded name; the next
    // rank is 3; a row without completeness has no rank.
    // Gamma's impossible 120 % counts 0, not -20: it still ranks above Eta.
    EXPECT_EQ(column(t, 1), (Lines{"alpha IHC", "Beta HC", "Delta", "Gamma", "Eta"}));
    // Three rows share rank 1, so Gamma takes rank 4; Eta gets a dash.
    EXPECT_EQ(column(t, 0), (Lines{"1", "1", "1", "4", "\u2014"}));
    // The medal follows the rank and not the position: three golds are given, and nobody gets
    // silver or bronze because ranks 2 and 3 are not used.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t["rows"][i][0]["fill"], "F2C94C");
    EXPECT_EQ(t["rows"][3][0]["fill"], nullptr);
    EXPECT_EQ(t["rows"][4][0]["fill"], nullptr);
    // 120 % positivity: bold dark red text on no band.
    EXPECT_EQ(t["rows"][3][4]["text"], "120");
    // Gamma's 12 positives out of 10 tests make 120%.
    EXPECT_EQ(t["rows"][3][4]["ink"], "C00000");
    EXPECT_EQ(t["rows"][3][4]["bold"], true);
    EXPECT_EQ(t["rows"][3][4]["fill"], nullptr);
    // Having no rank does not take away the colour band of Eta's 50% positivity.
    EXPECT_EQ(t["rows"][4][4]["fill"], "F5F54A");
    // Completeness absent everywhere but one row still keeps the column.
    EXPECT_EQ(t["header"], (Lines{"Rank", "Facility", "MAR completeness", "MAR promptness", "Positivity rate"}));
    // The source line follows the table as a block of its own.
    EXPECT_EQ(l.w.blocks.at(1)["kind"], "small");
}

TEST(LetterScorecard, TiesAtThreeGiveBronzeAndFiveColumnsAre21_4mm) {
    English english;
    const engine::Review r = fx::district_month();
    doc::Letter l(r, "en");
    // Morbidity and severity are the same in all rows: they bring their columns into the table
    // without affecting the order. Positivity decides it, and the lower value ranks higher.
    auto row = [](const char* name, double pos) {
        engine::ScoreRow x = fx::score_row(name, 1, 1, 1, 1, pos, 100);
        x.morb_num = 10;
        x.morb_den = 100;
        x.sev_num = 1;
        x.sev_den = 10;
        return x;
    };
    l.score_table("S", {row("A", 10), row("B", 20), row("C", 30), row("D", 30), row("E", 30)}, "s");
    const doc::Block& t = l.w.blocks.at(0);
    // The three rows at 30 share rank 3, and all of them get the bronze fill checked below.
    EXPECT_EQ(column(t, 0), (Lines{"1", "2", "3", "3", "3"}));
    EXPECT_EQ(t["rows"][1][0]["fill"], "D5D8DC");
    for (int i = 2; i < 5; ++i) EXPECT_EQ(t["rows"][i][0]["fill"], "E0A872");
    EXPECT_EQ(t["header"].size(), 7u);  // no mortality: five value columns
    std::vector<long long> twips;
    // A twip is 1/1440 inch, so 11 mm is 11 / 25.4 x 1440 = 623.6, rounded to 624, and 21.4 mm is
    // 1213. Together the columns take 11 + 52 + 5 x 21.4 = 170 mm.
    for (auto w : l.w.doc->tables().back().column_widths()) twips.push_back(corvane::office::docx::to_twips(w));
    EXPECT_EQ(twips, (std::vector<long long>{624, 2948, 1213, 1213, 1213, 1213, 1213}));  // 11, 52, 5 x 21.4 mm
    // Nothing to show: neither table nor source line.
    const std::size_t before = l.w.blocks.size();
    // The letter already holds the first table, so the check compares block counts before and
    // after instead of expecting none.
    l.score_table("None", {fx::score_row("X", std::nullopt, std::nullopt, std::nullopt, std::nullopt)}, "s");
    EXPECT_EQ(l.w.blocks.size(), before);
}

TEST(LetterScorecard, ObservationGroups) {
    English english;
    const engine::Review r = fx::district_month();
    doc::Letter l(r, "en");
    std::vector<engine::ScoreRow> rows;
    const std::pair<const char*, double> positivities[] = {{"P95", 95}, {"P90a", 90}, {"P90b", 90}, {"P80", 80},
                                                           {"P75", 75}, {"P72", 72},  {"P60", 60}};
    // The values sit around the cut-off: P75 is named as high and P72 is not. The lowest three are
    // listed upwards from P60, so P75 appears in both lists.
    for (auto [name, pos] : positivities) rows.push_back(full(name, pos, 100));
    // Carries no positivity, which keeps these rows out of the positivity sentence.
    auto severe = [](const char* name, double num, double den) {
        engine::ScoreRow x = fx::score_row(name, 1, 1, 1, 1);
        x.sev_num = num;
        x.sev_den = den;
        return x;
    };
    rows.push_back(severe("S40", 40, 100));
    // Just under the cut-off of 40%, so S39 is not named while S40 is.
    rows.push_back(severe("S39", 39.9, 100));
    // 5 severe out of 5 is 100%: the row moves to the implausible values and is left out of the
    // severe cases.
    rows.push_back(severe("S100", 5, 5));
    const Lines obs = l.observations(rows, "January 2026", false);
    EXPECT_EQ(obs, (Lines{"**High positivity:** P95 95.0%, P90a 90.0%, P90b 90.0%, P80 80.0% and P75 75.0%. Lowest: P60 "
                          "(60.0%), P72 (72.0%) and P75 (75.0%).",
                          "**Implausible values:** S100 show malaria as 100% of consultations or every confirmed case as "
                          "severe; almost certainly a data-entry error in consultations or in case classification.",
                          "**Severe cases:** S40 40.0% of confirmed cases classified severe."}));
    const Lines nothing = l.observations({}, "January 2026", false);
    EXPECT_EQ(nothing, (Lines{"No facility stands out on the scorecard."}));
    // With the last argument true the reporting line is written even for an empty list, as 0 of 0,
    // and it takes the place of the fallback sentence.
    const Lines single = l.observations({}, "January 2026", true);
    EXPECT_EQ(single, (Lines{"**Reporting:** MAR completeness was 100% in 0 of 0 facilities."}));
}

// The reporting line of one month accounts for every facility below 100%
// completeness: those that sent nothing, those that sent only some of their
// reports (a report not sent is no late report), and those with a report
// that came after the deadline.
TEST(LetterScorecard, AReportNotSentIsNamedAsNotSentNotAsLate) {
    English english;
    const engine::Review r = fx::district_month();
    using engine::ScoreRow;
    // Received and on-time reports share one expected count, so a report that never came lowers
    // promptness too. Lateness therefore has to be judged against the reports received.
    auto rep = [](const char* name, double got, double expected, double on_time) {
        return fx::score_row(name, got, expected, on_time, expected, 40, 100);
    };
    struct Case {
        const char* name;
        const char* lang;
        std::vector<ScoreRow> rows;
        std::string line;
    };
    // In the first case A and D are complete, hence 2 of 5. C received 2 and had 2 on time, so it
    // is partial but not late, although its promptness is 2 of 3. E received 2 with 1 on time and
    // is named in both sentences. B, with nothing received, is named once, as not reporting.
    const Case cases[] = {
        {"every kind", "en",
         {rep("A", 3, 3, 3), rep("B", 0, 3, 0), rep("C", 2, 3, 2), rep("D", 3, 3, 2), rep("E", 2, 3, 1)},
         "**Reporting:** MAR completeness was 100% in 2 of 5 facilities. B did not report. C and E sent only some of "
         "their reports (completeness below 100%). D and E reported late (promptness below 100%)."},
        {"one report missing, the others on time", "en", {rep("A", 3, 3, 3), rep("C", 2, 3, 2)},
         "**Reporting:** MAR completeness was 100% in 1 of 2 facilities. C sent only some of its reports (completeness "
         "below 100%)."},
        {"late only", "en", {rep("A", 3, 3, 3), rep("D", 3, 3, 1)},
         "**Reporting:** MAR completeness was 100% in 2 of 2 facilities. D reported late (promptness below 100%)."},
        {"one report missing, in French", "fr", {rep("A", 3, 3, 3), rep("C", 1, 3, 1)},
         "**Rapportage :** compl\u00E9tude du RMA de 100 % dans 1 des 2 formations. C n'a transmis qu'une partie de "
         "ses rapports (compl\u00E9tude sous 100 %)."},
        {"two missing, one late, in French", "fr", {rep("C", 2, 3, 2), rep("E", 1, 3, 0)},
         "**Rapportage :** compl\u00E9tude du RMA de 100 % dans 0 des 2 formations. C et E n'ont transmis qu'une "
         "partie de leurs rapports (compl\u00E9tude sous 100 %). E a rapport\u00E9 en retard (promptitude sous "
         "100 %)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Letter l(r, c.lang);
        const Lines obs = l.observations(c.rows, "January 2026", true);
        // Stops here if there are no lines, since front() on an empty vector is undefined.
        ASSERT_FALSE(obs.empty());
        EXPECT_EQ(obs.front(), c.line);
    }
}

TEST(LetterScorecard, RecurringProblemsGoByTheFacilitysOwnHistory) {
    English english;
    engine::Review r = fx::region_quarter();
    // Dunor's Central had no problem before; its namesake in Mont Elvar did.
    const auto& dunor_central = r.units[r.units.size() - 3];
    ASSERT_EQ(dunor_central.id, "dCentral001");
    // Replaces the fixture's entry, which is for the Central in Mont Elvar, with one for its
    // namesake.
    r.persistent = {engine::Persistent{dunor_central.name, dunor_central.district, {"completeness"}, dunor_central.id}};
    doc::Letter l(r, "en");
    l.persistent();
    const doc::Block& t = l.w.blocks.back();
    ASSERT_EQ(t["rows"].size(), 1u);
    EXPECT_EQ(t["rows"][0][0]["text"], "Dunor: Central HC");
    // The earlier window has dCentral001 at 3 of 3 reports and mCentral001 at 1 of 3. Matching by
    // name alone could bring the second one's gap into this cell.
    EXPECT_EQ(t["rows"][0][1]["text"], "");
}

TEST(LetterScorecard, ARegionListsTheTenFacilitiesWithTheMostRecurringProblems) {
    English english;
    engine::Review r = fx::region_quarter();
    r.persistent.clear();
    // Eleven recurring facilities; the one with fewest problems drops out.
    // Each is silent with one impossible figure ("…; …"), Gamma has only the
    // figure and Alpha two of them.
    for (auto& u : r.units) {
        u.status = "silent";
        u.checks = fx::checks({{"c03t", "incoherent", 1, 2}});
        // The flags stay empty, so what sets the facilities apart comes from their status, their
        // checks and the look-back rows.
        r.persistent.push_back(engine::Persistent{u.name, u.district, {}, u.id});
    }
    // No longer silent, Gamma keeps just the impossible figure, which makes it the one to drop
    // out.
    r.units[2].status = "reported";
    // Eight facilities from dunor() plus the three added for the region: one more than the table
    // lists.
    ASSERT_EQ(r.persistent.size(), 11u);
    r.units[0].checks = fx::checks({{"c01", "incoherent", 1, 2}, {"c02", "incoherent", 1, 2}});
    doc::Letter l(r, "en");
    l.persistent();
    const doc::Block& note = l.w.blocks.at(1);
    EXPECT_EQ(note["kind"], "small");
    EXPECT_EQ(note["text"], "11 facilities have a recurring problem; the 10 with the most are listed. Each district's own "
                            "letter lists all of its facilities.");
    const doc::Block& t = l.w.blocks.at(2);
    ASSERT_EQ(t["rows"].size(), 10u);
    // The most ";" first: Mont Elvar's Central adds its own history.
    EXPECT_EQ(t["rows"][0][0]["text"], "Mont Elvar: Central HC");
    EXPECT_EQ(t["rows"][1][0]["text"], "Dunor: Alpha HC");
    for (const auto& row : t["rows"]) EXPECT_NE(row[0]["text"], "Dunor: Gamma HC");
}

TEST(LetterScorecard, AnnexGridHeadsItsUnitColumnAndPutsTheLetterHeadingBack) {
    English english;
    const engine::Review r = fx::district_month();
    doc::Letter l(r, "fr");
    // The rows come from row(), which sets neither morbidity nor severity; this is where the empty
    // cell checked below comes from.
    l.annex_grid(r.trailing_rows, "nov.", "Caption");
    const doc::Block& g = l.w.blocks.back();
    EXPECT_EQ(g["header"][0], "Unit\u00E9 d'organisation / Donn\u00E9e");
    EXPECT_EQ(g["header"].size(), 9u);
    EXPECT_EQ(g["band"], "nov.");
    // The grid uses a longer heading for its unit column; the writer's label must be the short one
    // again afterwards, or later tables would carry the annex heading.
    EXPECT_EQ(l.w.unit_label, "Unit\u00E9");
    // Rows by folded name, names unshortened, empty cells for no value.
    EXPECT_EQ(g["rows"][0][0]["text"], "Alpha Health Centre");
    EXPECT_EQ(g["rows"][0][4]["text"], "");
    // Alpha's trailing row has 12 positives out of 10 tests, shown as 120 and not capped at 100.
    EXPECT_EQ(g["rows"][0][3]["text"], "120");
    EXPECT_EQ(g["rows"][0][3]["fill"], nullptr);  // above 100: no band
}
