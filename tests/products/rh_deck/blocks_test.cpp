// The review deck's blocks: the capture of one section, the small helpers,
// the slide order read from scripted sections (a district builder and a
// regional one), and the deck's own tables on the self-test review.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <stdexcept>

#include "core/i18n.hpp"
#include "products/rh/deck.hpp"
#include "products/rh/document.hpp"
#include "products/rh/texts.hpp"
#include "products/rh_document/fixture.hpp"

namespace deck = corvane::products::rh::deck;
namespace document = corvane::products::rh::document;
namespace review = corvane::products::rh::review;
namespace engine = corvane::products::rh::engine;
namespace i18n = corvane::core::i18n;
using deck::Block;
using deck::Blocks;
using document::Builder;

namespace {

// The JSON text of a block, keys in their order.
std::string js(const Block& b) { return b.dump(); }

// The kind and text of every heading, with the kinds of what follows each.
std::vector<std::string> outline(const Blocks& blocks) {
    // One entry goes out for each block, in the same order, so an index into the outline is also
    // an index into the blocks. SummaryWithoutTablesOrSubheadings relies on this when it turns a
    // heading's position into the block after it.
    std::vector<std::string> out;
    for (const auto& b : blocks) {
        std::string kind = b.value("kind", "");
        if (kind == "h1")
            out.push_back("# " + b.value("text", ""));
        else
            out.push_back(kind);
    }
    return out;
}

// Returns the first table whose title equals the given text exactly, or null when there is none,
// so callers assert the pointer before reading it. The pointer leads into the caller's list and
// dies with it. The string test comes before the comparison because a table may carry a null
// title, as deck::titled writes when it is given none.
const Block* find_table(const Blocks& blocks, std::string_view title) {
    for (const auto& b : blocks)
        if (b.value("kind", "") == "table" && b.contains("title") && b["title"].is_string() &&
            b["title"].get<std::string>() == title)
            return &b;
    return nullptr;
}

// A builder whose sections write fixed Markdown, as the real sections lay it
// out; regional() answers as asked.
class Scripted : public Builder {
public:
    // The language is fixed to English, so captions and marks can be compared as literal text. The
    // flag is kept apart from the results: a regional test has to pass true here and also give
    // results that hold districts.
    Scripted(const review::Results& r, bool region) : Builder(r, "en", "stem"), region_(region) {}
    bool regional() const override { return region_; }
    // Off by default; a test sets it to make summary() fail after its lines are already added.
    bool throw_in_summary = false;

    void summary() override {
        // The leading mark of a cell becomes its fill: {{g}} gives BBF7D0, {{y}} FDE68A, {{r}}
        // FCA5A5 and {{n}} E5E7EB. The first table feeds the tiles and the one after [[MATRIX]]
        // the data quality slide. The list, the note and heading 1.3 are decoys: they sit close to
        // the findings and priorities, and the district test expects none of them on a slide.
        add({"## 1. Executive summary", "",
             "| {{n}} **15**<br>facilities reviewed | {{r}} ✖ **49%**<br>ANC4 / ANC1 |", "|---|---|",
             "| **42** | {{g}} ✔ **84%**<br>deliveries in a facility |", "",
             "Green is on target, yellow is to watch, red is off target.", "",
             "*Table: Data quality overview matrix*", "[[MATRIX]]", "| Facility | C1 | DQ |", "|---|---|---|",
             "| IHC India | {{r}} ✖ | {{y}} ! 52.5 |", "", "### 1.1 Key findings", "", "First finding.", "",
             "- a list is no finding", "", "> nor is a note", "", "Second finding.", "",
             "### 1.2 Priority recommendations", "", "1. Notify the death. **Who:** IHC India", "2. Review it.", "",
             "### 1.3 Something else", "", "1. not a priority", "", "A paragraph after.", ""});
        // The throw comes after add, so the builder holds lines of an unfinished section at that
        // moment. Thrown earlier, it would leave nothing for capture to undo.
        if (throw_in_summary) throw std::runtime_error("section failed");
    }
    void deaths() override {
        // The section holds both a table and a note, so one script serves both cases: with
        // mpdsr_on set the deck takes the table, without it the note. The opening paragraph
        // reaches neither slide.
        add({"## 4. Maternal, neonatal and perinatal death surveillance and response", "", "Opening.", "",
             "### 4.1 Mortality summary", "", "*Table: Mortality and MPDSR summary, September 2026*",
             "| Indicator | Value |", "|---|---|", "| Maternal deaths | 3 |", "", "> Not assessed: never shown here.",
             ""});
    }
    void reporting_section() override {
        // Four facilities for the four outcomes of the row filter: Alpha is all green, Bravo has
        // red cells, Charlie is on time but has one yellow rate in its last column, and Delta is
        // grey or blank. Bravo and Charlie alone should be kept.
        add({"## 5. Reporting completeness and timeliness", "", "A paragraph.", "",
             "*Table: RMA report submission status, September 2026, and 12-month reporting rates*",
             "| Facility | Expected | Received | Status | Submission day | 12 months received | 12 months on time |",
             "|---|---:|---:|---|---|---:|---:|",
             "| IHC Alpha | 1 | 1 | {{g}} ✔ on time | — | {{g}} ✔ 100% | {{g}} ✔ 92% |",
             "| IHC Bravo | 1 | 0 | {{r}} ✖ not submitted | — | {{y}} ! 75% | {{r}} ✖ 40% |",
             "| IHC Charlie | 1 | 1 | {{g}} ✔ on time | — | {{g}} ✔ 100% | {{y}} ! 70% |",
             "| IHC Delta | 0 | 0 | {{n}} – not held | — | — | — |", ""});
    }
    void checks() override {
        // Each table tries one rule: 7.1 mixes yellow, grey and green rows, 7.2 has a green row
        // only and should vanish, the table outside the score has one red row of two, and 7.16 has
        // no problem colour at all yet must stay whole.
        add({"## 7. Data coherence checks", "", "Each check is one table.", "", "### 7.1 ANC1 vs ANC4 (C1)", "",
             "*Table: ANC1 vs ANC4 by facility, September 2026*", "| Facility | ANC1 | ANC4 | B − A | Result | Comment |",
             "|---|---:|---:|---:|---|---|", "| IHC Charlie | 20 | 23 | +3 | {{y}} ! verify | ANC4 higher |",
             "| IHC Delta | 24 | — | — | {{n}} – not assessed | — |", "| IHC Alpha | 30 | 18 | -12 | {{g}} ✔ acceptable | — |",
             "", "> **Interpretation.** 0 facility(ies) impossible, 1 to verify.", "", "### 7.2 Deliveries (C2)", "",
             "*Table: Deliveries by facility, September 2026*", "| Facility | A | B | B − A | Result | Comment |",
             "|---|---:|---:|---:|---|---|", "| IHC Alpha | 1 | 1 | 0 | {{g}} ✔ acceptable | — |", "",
             "### Other checks outside the score", "", "A paragraph.", "",
             "*Table: Checks outside the score, September 2026*", "| Facility | Check | Reported | Result | Comment |",
             "|---|---|---|---|---|", "| IHC Echo | X5 | 7 / 5 | {{r}} ✖ impossible | HepB |",
             "| IHC Golf | X2 | 3 / 4 | {{g}} ✔ acceptable | — |", "",
             "### 7.16 Zero-only and non-reporting facilities", "",
             "*Table: Facilities with no data or zero-only reporting, September 2026*", "| Facility | Status |",
             "|---|---|", "| IHC Kilo | no data |", "| IHC Lima | {{g}} ✔ zeros only |", ""});
    }
    void unusual() override {
        // One yellow and one green row. Both are expected on the slide, so this table does not go
        // through the filter that drops green rows elsewhere.
        add({"## 8. Outliers compared with each facility's own history", "", "A paragraph.", "",
             "*Table: Outlier values, September 2026*", "| Facility | Line | Value | Severity |", "|---|---|---:|---|",
             "| IHC Alpha | ANC1 | 90 | {{y}} ! unusual |", "| IHC Bravo | ANC4 | 3 | {{g}} ✔ acceptable |", ""});
    }
    void dq_ranking() override {
        add({"## 9. Data quality ranking", "", "*Table: Data quality ranking, September 2026 (best first)*",
             "| Rank | Facility | Overall |", "|---|---|---:|", "| 1 | IHC Alpha | 92 |", "",
             "> **How the rank is made.** ...", ""});
    }
    void conclusions() override {
        // The table has four columns, and the deck is expected to drop the last, Level, from the
        // header and from each row.
        add({"## 10. Conclusions and recommendations", "", "A paragraph.", "",
             "*Table: Summary of findings and recommendations, September 2026*",
             "| Area | Finding | Recommendation | Level |", "|---|---|---|---|",
             "| Data quality | Mean 72.2. | Hold a session. | Region |", "| Reporting | 14 of 15. | Chase. | District |",
             ""});
    }
    // The regional sections.
    void reports() override {
        // Dunor's row is green throughout, so a regional table that was cut down to its problem
        // rows would lose it.
        add({"## 5. Report submission by district", "", "*Table: RMA reports by district, September 2026*",
             "| District | Expected | Received |", "|---|---:|---:|", "| Dunor | 12 | {{g}} ✔ 12 |",
             "| Kessa | 9 | {{r}} ✖ 5 |", ""});
    }
    void completeness() override {
        // Writing nothing for a district gives the capture test its empty section. For a region
        // the table has a header and no rows, so it should yield no table in the deck.
        if (!region_) return;
        add({"## 6. Completeness of required lines", "", "*Table: Completeness by district, September 2026*",
             "| District | Mean |", "|---|---:|", ""});
    }
    void checks_by_district() override {
        // Both tables stand under subheading 7.1, but the deck is expected to title them by the
        // section's heading, "Checks by district", so two tables share one title.
        add({"## 7. Checks by district", "", "### 7.1 Share flagged", "", "*Table: Share flagged, September 2026*",
             "| District | C1 | C2 |", "|---|---:|---:|", "| Dunor | {{g}} ✔ 0% | {{g}} ✔ 5% |", "",
             "*Table: Cross-checks outside the score*", "| District | Check | Facilities |", "|---|---|---:|",
             "| Kessa | X5 | 2 |", ""});
    }
    void plan() override {
        // A district run needs the real plan, because the deck's action points come from the
        // builder's issues there. A region gets nine fixed columns, of which the deck keeps
        // District, Priority, Issue and Recommended corrective action.
        if (!region_) return Builder::plan();
        add({"## Annex A. Action plan by district", "", "*Table: Action plan by district, September 2026*",
             "| No | District | Priority | Issue | Recommended corrective action | Responsible | Deadline | Follow-up "
             "status | Evidence / remarks |",
             "|---:|---|---|---|---|---|---|---|---|",
             "| 1 | Kessa | {{r}} ✖ Urgent | Maternal death not reviewed | Review within 7 days |  |  |  |  |",
             "| 2 | Kessa | {{r}} ✖ Urgent | Reports missing | Obtain them |  |  |  |  |",
             "| 3 | Dunor | {{y}} ! Yellow | Blank lines | Fill them |  |  |  |  |", ""});
    }

private:
    bool region_;
};

// A regional run's results: two districts, performance on their totals.
review::Results with_districts(const review::Results& base) {
    // Works on a copy, so the results handed in stay as they were for the caller.
    review::Results r = base;
    engine::DistrictResult kessa, dunor, lake;
    kessa.district = "Kessa";
    kessa.performance = base.units.front().performance;
    kessa.bands = base.units.front().bands;
    // The scores 62 and 48 fall in the yellow and red bands of the chart's legend, and lake has no
    // score at all. That gives one case for the order, one for the colours and one for a row the
    // chart must leave out.
    kessa.performance_score = 62;
    kessa.performance_class = engine::YELLOW;
    dunor.district = "Dunor";
    dunor.performance = base.units.front().performance;
    dunor.performance_score = 48;
    dunor.performance_class = engine::RED;
    lake.district = "lake";
    lake.performance_score = std::nullopt;
    // The positions matter: the ratio test below changes districts[0] as Dunor and districts[1] as
    // Kessa. Reordering this list would give each the other's figures.
    r.districts = {dunor, kessa, lake};
    return r;
}

// The fixture supplies results(), the self-test review. Tests that change figures take their own
// copy of it first.
class RhDeck : public corvane::testing::SelfTestReview {};

}  // namespace

// ---- capture and helpers ------------------------------------------------------

TEST_F(RhDeck, CaptureGivesTheSectionAndLeavesTheDocumentsLines) {
    Scripted b(results(), false);
    // Lines already in the document before the capture, so that losing them or adding to them
    // would show.
    b.add({"# Title", "", "kept line"});
    const auto before = b.lines;
    // The address of the first line is kept besides a copy of the contents. Equal contents could
    // come from a rebuilt list; an unchanged address shows that the same storage was put back.
    const std::string* buffer = b.lines.data();

    Blocks conclusions = deck::capture(b, &Builder::conclusions);
    // Heading, paragraph and table: the blank lines of the section make no block.
    ASSERT_EQ(conclusions.size(), 3u);
    EXPECT_EQ(conclusions[0]["kind"], "h1");
    EXPECT_EQ(conclusions[2]["kind"], "table");
    EXPECT_EQ(b.lines, before);
    EXPECT_EQ(b.lines.data(), buffer);

    // The same builder is used again after a good capture, so this checks the way out by
    // exception: the error must reach the caller and the document must still be restored.
    b.throw_in_summary = true;
    EXPECT_THROW(deck::capture(b, &Builder::summary), std::runtime_error);
    EXPECT_EQ(b.lines, before) << "the half-written summary stays out of the document";
    EXPECT_EQ(b.lines.data(), buffer) << "the same list, not a copy";

    // A section that writes nothing gives no block.
    Scripted district(results(), false);
    // The builder is a district one, for which completeness() returns before adding a line.
    EXPECT_TRUE(deck::capture(district, &Builder::completeness).empty());
}

TEST_F(RhDeck, ClassOrderBarsAndProblemRows) {
    // Red comes first, then grey ahead of yellow, so a facility without a score ranks above one to
    // watch. Unknown names, a missing class and "Red" with a capital share the last rank, 4: names
    // are compared with their case.
    const std::vector<std::pair<std::optional<std::string_view>, int>> order = {
        {"red", 0}, {"grey", 1}, {"yellow", 2}, {"green", 3}, {"light", 4}, {std::nullopt, 4}, {"Red", 4}};
    for (const auto& [cls, rank] : order) EXPECT_EQ(deck::engine_order(cls), rank) << cls.value_or("(none)");
    // Bars have stronger colours than table cells, where red is FCA5A5 and green BBF7D0. A class
    // without a colour of its own, such as light, falls back to the grey B0B7C0.
    EXPECT_EQ(deck::bar_fill("green"), "5BB974");
    EXPECT_EQ(deck::bar_fill("red"), "E06666");
    EXPECT_EQ(deck::bar_fill("light"), "B0B7C0");

    // A row is a problem when one of its cells is filled with the yellow FDE68A or the red FCA5A5.
    // Green and the two greys do not count, nor do other reds and yellows such as FF0000. A bare
    // string that spells a fill code is no filled cell, and an empty row is no problem.
    const std::vector<std::pair<std::string, bool>> rows = {
        {R"([{"text":"a"},{"text":"b","fill":"FDE68A"}])", true},
        {R"([{"text":"a","fill":"FCA5A5"}])", true},
        {R"([{"text":"a","fill":"BBF7D0"},{"text":"b","fill":"E5E7EB"},{"text":"c","fill":"F3F4F6"}])", false},
        {R"([{"text":"a","fill":"FF0000"},{"text":"b","fill":"FFFF00"}])", false},
        {R"(["FDE68A",{"text":"x"}])", false},
        {R"([])", false},
    };
    for (const auto& [row, is_problem] : rows) EXPECT_EQ(deck::problem(Block::parse(row)), is_problem) << row;
}

TEST_F(RhDeck, TitledKeepsProblemRowsOrAll) {
    // The first row is green and the second red, and the table already has a title, so one input
    // shows both the filter and the replacing of "old".
    Block table = Block::parse(R"({"kind":"table","caption":"Table: X","header":["A","B"],"rows":[
        [{"text":"1"},{"text":"ok","fill":"BBF7D0"}],[{"text":"2"},{"text":"bad","fill":"FCA5A5"}]],"title":"old"})");
    auto problems = deck::titled(table, std::string("New"));
    ASSERT_TRUE(problems);
    // The new title takes the place of the old one among the keys, and min_size goes to the end.
    // The text comparison depends on that order.
    EXPECT_EQ(js(*problems), R"({"kind":"table","caption":"Table: X","header":["A","B"],"rows":[[{"text":"2"},)"
                             R"({"text":"bad","fill":"FCA5A5"}]],"title":"New","min_size":11})");
    // The third argument keeps every row whatever its fill. Without a title the key is still
    // written, as null, which is why readers of titles test for a string first.
    auto all = deck::titled(table, std::nullopt, true);
    ASSERT_TRUE(all);
    EXPECT_EQ((*all)["rows"].size(), 2u);
    EXPECT_TRUE((*all)["title"].is_null());
    // Removing the red row leaves only the green one. With no problem row the result is empty, so
    // no table without rows reaches a slide.
    table["rows"].erase(1);
    EXPECT_FALSE(deck::titled(table, std::string("New")));
    // Keeping all rows does not help when there are none: the result is empty here too.
    table["rows"] = Block::array();
    EXPECT_FALSE(deck::titled(table, std::string("New"), true));
}

TEST_F(RhDeck, TilesSplitFigureAndLabel) {
    // The first line of a cell is the figure and the rest its label, both trimmed: " 3 / 2 \n
    // maternal deaths " gives "3 / 2" and "maternal deaths". A cell of one line gets an empty
    // label. Fill and ink are passed on where present, while bold is dropped.
    Block table = Block::parse(R"({"kind":"table","rows":[[{"text":"12\nfacilities reviewed","bold":true,
        "fill":"BBF7D0","ink":"000000"},{"text":"42"}],[{"text":" 3 / 2 \n maternal deaths "}]]})");
    EXPECT_EQ(js(deck::tiles(table)),
              R"({"kind":"tilegrid","rows":[[{"figure":"12","label":"facilities reviewed","fill":"BBF7D0",)"
              R"("ink":"000000"},{"figure":"42","label":""}],[{"figure":"3 / 2","label":"maternal deaths"}]]})");
}

// ---- the slide order ------------------------------------------------------------

TEST_F(RhDeck, DistrictDeckSlideOrderAndWhatEachSlideKeeps) {
    Scripted b(results(), false);
    // Makes the deck show the mortality table; the same builder is run again further down with
    // this off.
    b.mpdsr_on = true;
    Blocks blocks = deck::blocks(b);
    std::vector<std::string> shape = outline(blocks);
    // These nine entries fix the opening slides, and the literal indexes below (2, 4, 6 and 8)
    // rest on this order. A block added near the front moves them all.
    std::vector<std::string> expected_start = {"cover",   "# Summary",      "tilegrid", "# Key findings",
                                               "bullets", "# Data quality by facility", "table", "# Priority actions",
                                               "numbered"};
    // Must come before the next line, which builds a range of this length from the front of the
    // outline and would run past the end of a shorter one.
    ASSERT_GE(shape.size(), expected_start.size());
    EXPECT_EQ(std::vector<std::string>(shape.begin(), shape.begin() + expected_start.size()), expected_start);
    std::vector<std::string> headings;
    for (const auto& s : shape)
        if (s.rfind("# ", 0) == 0) headings.push_back(s);
    // Programme performance has no scripted section behind it: the deck makes that table from the
    // results. The other slides after the cover are fed by the sections above or, for the action
    // points, by the builder's plan.
    EXPECT_EQ(headings, (std::vector<std::string>{"# Summary", "# Key findings", "# Data quality by facility",
                                                  "# Priority actions", "# Programme performance",
                                                  "# Maternal and perinatal deaths", "# Data quality ranking",
                                                  "# Where the problems are", "# Action points",
                                                  "# Conclusions and recommendations"}));

    // No status was passed to blocks, so the details hold the facility count alone. The regional
    // test passes one and gets a second pair.
    EXPECT_EQ(js(blocks[0]), R"({"kind":"cover","scope":"Sample","kicker":"Reproductive health",)"
                             R"("title":"Data quality and performance review","subtitle":"Sample Health District",)"
                             R"("period":"September 2026","details":[["Facilities","15"]]})");
    // The sign stays part of the figure, "✖ 49%", while the bold marks are removed and <br> is
    // where figure and label part. The cell "42" has no mark, so its tile has neither fill nor
    // ink.
    EXPECT_EQ(js(blocks[2]), R"({"kind":"tilegrid","rows":[[{"figure":"15","label":"facilities reviewed",)"
                             R"("fill":"E5E7EB","ink":"374151"},{"figure":"✖ 49%","label":"ANC4 / ANC1","fill":"FCA5A5",)"
                             R"("ink":"000000"}],[{"figure":"42","label":""},{"figure":"✔ 84%",)"
                             R"("label":"deliveries in a facility","fill":"BBF7D0","ink":"000000"}]]})")
;
    // Only the paragraphs under 1.1 become bullets, up to the next heading.
    EXPECT_EQ(js(blocks[4]), R"({"kind":"bullets","items":["First finding.","Second finding."]})");
    const Block& matrix = blocks[6];
    EXPECT_EQ(matrix["fit"], true);
    EXPECT_EQ(js(matrix["legend_keys"]), R"([["Result",[["BBF7D0","✔ acceptable"],["FDE68A","! to verify"],)"
                                         R"(["FCA5A5","✖ impossible"],["E5E7EB","– not assessed"]]]])");
    // Only the list under 1.2 is taken, without its numbers; the bold marks inside an item are
    // kept. The numbered item under 1.3 must not appear.
    EXPECT_EQ(js(blocks[8]), R"({"kind":"numbered","items":["Notify the death. **Who:** IHC India","Review it."]})");

    // Deaths: the mortality table alone, set to fit.
    auto deaths = std::find(blocks.begin(), blocks.end(), Block{{"kind", "h1"}, {"text", "Maternal and perinatal deaths"}});
    // The whole heading block is matched, kind and text. Without this assertion the reads of the
    // next block would go past the end of the list if the heading were missing.
    ASSERT_NE(deaths, blocks.end());
    EXPECT_EQ((deaths + 1)->value("caption", ""), "Table: Mortality and MPDSR summary, September 2026");
    EXPECT_EQ((deaths + 1)->value("fit", false), true);

    // Where the problems are: the problem rows, without the submission day.
    const Block* reports = find_table(blocks, "Reports late or not submitted");
    ASSERT_NE(reports, nullptr);
    EXPECT_EQ(js((*reports)["header"]),
              R"(["Facility","Expected","Received","Status","12 months received","12 months on time"])");
    // Charlie is here although its report came on time: the yellow 70% in the last column is
    // enough. Alpha is green throughout and Delta only grey.
    ASSERT_EQ((*reports)["rows"].size(), 2u);
    EXPECT_EQ((*reports)["rows"][0][0]["text"], "IHC Bravo");
    EXPECT_EQ((*reports)["rows"][1][0]["text"], "IHC Charlie");
    // Seven cells less the submission day. The header and the rows have to lose the same column,
    // or the values would stand under the wrong names.
    EXPECT_EQ((*reports)["rows"][0].size(), 6u);
    EXPECT_EQ((*reports)["min_size"], 11);
    EXPECT_FALSE(reports->contains("fit"));

    const Block* c1 = find_table(blocks, "7.1 ANC1 vs ANC4 (C1)");
    ASSERT_NE(c1, nullptr);
    // Delta's "not assessed" is grey and Alpha's result green, so Charlie's yellow row is the only
    // one left of three.
    ASSERT_EQ((*c1)["rows"].size(), 1u);
    EXPECT_EQ((*c1)["rows"][0][0]["text"], "IHC Charlie");
    EXPECT_EQ(find_table(blocks, "7.2 Deliveries (C2)"), nullptr) << "a check every facility passed";
    const Block* other = find_table(blocks, "Other checks outside the score");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ((*other)["rows"].size(), 1u);
    const Block* zero = find_table(blocks, "7.16 Zero-only and non-reporting facilities");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ((*zero)["rows"].size(), 2u) << "7.16 is kept whole";
    const Block* outliers = find_table(blocks, "Outliers against each facility's own history");
    ASSERT_NE(outliers, nullptr);
    // The green row of IHC Bravo stays, unlike in the check tables above.
    EXPECT_EQ((*outliers)["rows"].size(), 2u);

    // Conclusions: three of four columns, every row, set to fit.
    const Block& last = blocks.back();
    // The conclusions close the deck, so their table is the last block of all.
    EXPECT_EQ(js(last["header"]), R"(["Area","Finding","Recommendation"])");
    ASSERT_EQ(last["rows"].size(), 2u);
    EXPECT_EQ(last["rows"][1].size(), 3u);
    EXPECT_EQ(last["rows"][1][2]["text"], "Chase.");
    EXPECT_EQ(last["fit"], true);

    // Without assessed deaths the table is not shown: the section's note, or
    // the deck's own sentence.
    b.mpdsr_on = false;
    Blocks off = deck::blocks(b);
    // The iterator now points into the second list, since the first one's blocks still hold the
    // table. The box carries the note's text without its leading sign.
    deaths = std::find(off.begin(), off.end(), Block{{"kind", "h1"}, {"text", "Maternal and perinatal deaths"}});
    ASSERT_NE(deaths, off.end());
    EXPECT_EQ(js(*(deaths + 1)), R"({"kind":"box","text":"Not assessed: never shown here."})");
}

TEST_F(RhDeck, RegionalDeckSlideOrderDistrictTablesAndPlan) {
    review::Results r = with_districts(results());
    Scripted b(r, true);
    // The language is given in two places, to the builder by its constructor and to the text
    // functions by set_lang. Other tests switch to French, so English is named here before the
    // deck is built.
    i18n::set_lang("en");
    Blocks blocks = deck::blocks(b, "DRAFT");
    EXPECT_EQ(blocks[0]["scope"], "REGION");
    EXPECT_EQ(blocks[0]["subtitle"], "Lowmarch Region");
    // The second argument of blocks becomes a Status line on the cover, and the same word leads
    // the footer. Left out, the footer starts with the name of the review.
    EXPECT_EQ(js(blocks[0]["details"]), R"([["Facilities","15"],["Status","DRAFT"]])");
    EXPECT_EQ(deck::footer(b, "DRAFT"), "DRAFT  ·  Reproductive health review · Lowmarch Region · September 2026");
    EXPECT_EQ(deck::footer(b), "Reproductive health review · Lowmarch Region · September 2026");
    EXPECT_NE(std::find(blocks.begin(), blocks.end(), Block{{"kind", "h1"}, {"text", "Data quality by district"}}),
              blocks.end());

    // Sections 5 to 8 whole, titled by their headings without the number;
    // a table with no row left out; a table before any heading keeps its
    // caption as title.
    Blocks detail = deck::where_problems_are(b);
    std::vector<std::string> titles;
    for (const auto& t : detail) titles.push_back(t["title"].is_null() ? "(none)" : t["title"].get<std::string>());
    // Section 6 is missing from the list because its table has no rows. The outliers carry their
    // section's own heading here, whereas the district deck uses its own wording for them.
    EXPECT_EQ(titles, (std::vector<std::string>{"Report submission by district", "Checks by district",
                                                "Checks by district", "Outliers compared with each facility's own history"}));
    EXPECT_EQ(detail[0]["rows"].size(), 2u) << "green rows stay in a regional table";

    Blocks actions = deck::action_points(b);
    // One table for the whole period; the district deck makes one for each month instead.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(js(actions[0]["header"]), R"(["District","Priority","Issue","Recommended corrective action"])");
    ASSERT_EQ(actions[0]["rows"].size(), 3u);
    // The mark {{r}} has become fill and ink, and its sign stays in the text.
    EXPECT_EQ(js(actions[0]["rows"][0][1]), R"({"text":"✖ Urgent","fill":"FCA5A5","ink":"000000","bold":false})");
    EXPECT_EQ(actions[0]["rows"][2][0]["text"], "Dunor");
    EXPECT_EQ(actions[0]["min_size"], 12);
    // The deck's caption replaces that of the annex.
    EXPECT_EQ(actions[0]["caption"], "What to correct before validation, September 2026, most urgent first");
    EXPECT_FALSE(actions[0].contains("fit"));

    // Performance: one row per district, lowest score first, the region's row.
    auto table = deck::performance_table(b);
    ASSERT_TRUE(table);
    EXPECT_EQ((*table)["header"][0], "District");
    std::vector<std::string> names;
    for (const auto& row : (*table)["rows"]) names.push_back(row[0]["text"]);
    // Lake has no score, so it stands after the scored districts, and the region's total row
    // closes the table whatever its values.
    EXPECT_EQ(names, (std::vector<std::string>{"Dunor", "Kessa", "lake", "Region"}));
    EXPECT_EQ((*table)["caption"], "Performance by district, September 2026, lowest score first");
    auto chart = std::find_if(blocks.begin(), blocks.end(), [](const Block& x) { return x.value("kind", "") == "chart"; });
    ASSERT_NE(chart, blocks.end());
    // Lake is left out for want of a score and Region because it is a total. The colours follow
    // each district's class: red for 48, yellow for 62.
    EXPECT_EQ(js((*chart)["categories"]), R"(["Dunor","Kessa"])");
    EXPECT_EQ(js((*chart)["series"]), R"([{"name":"Performance score","values":[48.0,62.0],"colours":["E06666","F2C14E"]}])");
    EXPECT_EQ((*chart)["caption"], "Overall performance score by district, September 2026 (0 to 100)");
}

TEST_F(RhDeck, SummaryWithoutTablesOrSubheadings) {
    // The inherited constructor keeps the calls alike, and only the four sections changed here
    // differ from the scripted ones.
    class Bare : public Scripted {
    public:
        using Scripted::Scripted;
        void summary() override { add({"## 1. Executive summary", "", "Only a paragraph.", ""}); }
        void conclusions() override { add({"## 10. Conclusions", "", "No facility was scored.", ""}); }
        void dq_ranking() override { add({"## 9. Data quality ranking", "", "No unit could be ranked.", ""}); }
        // An empty section has neither a table nor a note to show, which leaves the deck to supply
        // its own sentence.
        void deaths() override {}
    };
    Bare b(results(), false);
    Blocks blocks = deck::blocks(b);
    std::vector<std::string> shape = outline(blocks);
    EXPECT_EQ(std::vector<std::string>(shape.begin(), shape.begin() + 2), (std::vector<std::string>{"cover", "# Summary"}));
    // No tiles follow the Summary heading, and its paragraph is not shown as a finding because it
    // stands under no subheading.
    EXPECT_EQ(shape[2], "# Programme performance");
    for (const auto* gone : {"# Key findings", "# Priority actions", "# Data quality ranking",
                             "# Conclusions and recommendations", "# Data quality by facility"})
        EXPECT_EQ(std::find(shape.begin(), shape.end(), gone), shape.end()) << gone;
    auto deaths = std::find(shape.begin(), shape.end(), "# Maternal and perinatal deaths");
    ASSERT_NE(deaths, shape.end());
    // Outline and blocks run in step, so the heading's position plus one is the block below it.
    EXPECT_EQ(js(blocks[deaths - shape.begin() + 1]), R"({"kind":"para","text":"Not assessed in this run."})");
}

// ---- the deck's own tables on the self-test review ---------------------------------------

TEST_F(RhDeck, PerformanceTableOrderCellsAndTotalRow) {
    review::Results r = results();
    // Three scored facilities and one without a score; the rest sent nothing.
    const std::vector<std::tuple<std::string, std::optional<double>, std::string_view>> made = {
        {"Lake Health Centre", 62, engine::YELLOW}, {"Hill IHC", 48, engine::RED},
        {"dale clinic", 62, engine::YELLOW},        {"Moor Integrated Health Centre", std::nullopt, engine::GREY}};
    for (std::size_t k = 0; k < r.units.size(); ++k) {
        auto& u = r.units[k];
        if (k >= made.size()) {
            // The remaining facilities count as having sent nothing and must get no row: the table
            // below has four facilities and the total.
            u.status = engine::NO_DATA;
            continue;
        }
        u.status = engine::REPORTED;
        std::tie(u.unit, u.performance_score, u.performance_class) = made[k];
        // The figures are the test's own: no month of the fixture's is left
        // out of them.
        u.left_out = {};
        u.left_out_counts = {};
        // Three sides of the limit: 100.5 for Lake is above what is possible and goes yellow,
        // 100.0 for Hill is still green, and 65.0 is yellow for being low.
        u.performance.set("P3_IPT3", k == 0 ? 100.5 : k == 1 ? 100.0 : 65.0);
        u.performance.set("P9", 104.0);
        u.performance.set("Pn48", k == 0 ? 105.0 : 100.0);
        // Printed with one decimal, as 3.2%, while the coverages print as whole percents.
        u.performance.set("P6", 3.24);
        // FP visits 0 beside blank new acceptors, the only month holding
        // either.
        if (k == 3) {
            // An empty value together with a left-out month gives the dash and the month's name,
            // "— (without Feb)", instead of a bare dash.
            u.performance.set("P11", std::nullopt);
            u.left_out.set("P11", {"202602"});
        }
        // Clears the fixture's own check results, so that the one planted below is the only reason
        // for a † in the table.
        u.checks = {};
    }
    engine::PeriodCheck hard;
    hard.status = engine::Status::HARD;
    // A hard result in one check is what puts † after Hill's name.
    r.units[1].checks.set("C1", hard);
    Builder b(r, "en", "stem");
    auto table = deck::performance_table(b);
    ASSERT_TRUE(table);
    std::vector<std::string> names;
    for (const auto& row : (*table)["rows"]) names.push_back(row[0]["text"]);
    // Lowest score first, the unscored Moor after the scored ones, then the total. Names are
    // shortened as well: Health Centre to HC and Integrated Health Centre to IHC.
    EXPECT_EQ(names, (std::vector<std::string>{"Hill IHC †", "dale clinic", "Lake HC", "Moor IHC", "District"}));
    const Block& hill = (*table)["rows"][0];
    // Cells are read by position: 0 is the name, 2 IPT3, 4 AMTSL, 5 caesareans, 6 and 7 postnatal
    // visits for mother and newborn, 8 FP conversion and 10 the score. The French header below
    // gives the same order in words.
    EXPECT_EQ(js(hill[2]), R"({"text":"✔ 100%","fill":"BBF7D0","ink":"000000","bold":false})") << "100% banded as usual";
    EXPECT_EQ(hill[5]["text"], "3.2%");
    EXPECT_FALSE(hill[5].contains("fill")) << "the caesarean rate is never coloured";
    // More postnatal visits than deliveries cannot happen: red, as the
    // document grades it; 100% itself is on target.
    EXPECT_EQ(js(hill[6]), R"({"text":"✖ 104%","fill":"FCA5A5","ink":"000000","bold":false})") << "red above 100";
    EXPECT_EQ(js(hill[7]), R"({"text":"✔ 100%","fill":"BBF7D0","ink":"000000","bold":false})");
    EXPECT_EQ(js(hill[10]), R"({"text":"✖ 48","fill":"FCA5A5","ink":"000000","bold":false})");
    const Block& lake = (*table)["rows"][2];
    // The same excess is graded differently by column: 100.5 in IPT3 is yellow, whereas 105 in
    // newborn visits is red.
    EXPECT_EQ(lake[2]["fill"], "FDE68A") << "above 100% is to verify";
    EXPECT_EQ(js(lake[7]), R"({"text":"✖ 105%","fill":"FCA5A5","ink":"000000","bold":false})") << "red above 100";
    EXPECT_EQ((*table)["rows"][1][2]["fill"], "FDE68A") << "65% is yellow";
    EXPECT_EQ((*table)["rows"][3][10]["text"], "—");
    EXPECT_EQ((*table)["rows"][3][8]["text"], "— (without Feb)") << "no month holds both lines";
    const Block& total = (*table)["rows"][4];
    // The district's AMTSL coverage includes a facility's AMTSL above its
    // deliveries: red and marked, as section 3 marks it; the rest plain.
    for (std::size_t k = 0; k < total.size(); ++k) {
        // Each cell of the total row is bold, and only column 4 may have a fill. A colour on
        // another total would fail with its column number printed.
        EXPECT_EQ(total[k]["bold"], true);
        EXPECT_EQ(total[k].contains("fill"), k == 4) << k;
    }
    EXPECT_EQ(total[4]["fill"], "FCA5A5");
    EXPECT_NE(total[4]["text"].get<std::string>().find("\u2021"), std::string::npos);
    EXPECT_EQ(total[10]["text"], "—");
    // The caption explains both signs because both occur in this table; the regional table above
    // has a caption without them.
    EXPECT_EQ((*table)["caption"], "Performance by facility, September 2026, lowest score first; † has an impossible "
                                   "value; ‡ includes facility values that cannot be (section 3)");
    EXPECT_EQ(js((*table)["legend_keys"]),
              R"([["Colour",[["BBF7D0","on target"],["FDE68A","to watch"],["FCA5A5","off target"]]]])");
    EXPECT_EQ((*table)["fit"], true);

    // The chart: scored rows only, ties by folded name, short names, fills.
    Blocks blocks = deck::blocks(b);
    auto chart = std::find_if(blocks.begin(), blocks.end(), [](const Block& x) { return x.value("kind", "") == "chart"; });
    ASSERT_NE(chart, blocks.end());
    // The names stand without †, unlike in the table. One piece of the text uses the delimiter J
    // because it contains a closing bracket followed by a quote, which would end a plain raw
    // string too early.
    EXPECT_EQ(js(*chart),
              R"({"kind":"chart","title":"Performance score","caption":"Overall performance score by facility, )"
              R"J(September 2026 (0 to 100)","maximum":100,"categories":["Hill IHC","dale clinic","Lake HC"],)J"
              R"("series":[{"name":"Performance score","values":[48.0,62.0,62.0],"colours":["E06666","F2C14E","F2C14E"]}],)"
              R"("legend":"Red below 50 · yellow 50 to 79 · green 80 and above"})");

    i18n::set_lang("fr");
    // The same results are read by a second builder, so only the words may differ, not the
    // figures.
    Builder fr(r, "fr", "stem");
    auto french = deck::performance_table(fr);
    ASSERT_TRUE(french);
    EXPECT_EQ(js((*french)["header"]),
              R"(["Formation","CPN4/CPN1","TPIg3/CPN1","En FOSA","GATPA","Césarienne","CPoN mère J6–10",)"
              R"("CPoN NN 48 h","Conversion PF","Part MLDR","Score"])");
    EXPECT_EQ((*french)["title"], "Performance du programme");
    EXPECT_EQ((*french)["rows"].back()[0]["text"], "District");
}

// A total or district ratio over the facility-months holding both its lines
// prints the two counts it takes where some are left out, as its row of
// section 3 does: the count columns of the document hold more than it takes,
// and a bare percent beside the facilities' "(without Feb)" says nothing of
// the months it leaves out.
TEST_F(RhDeck, ARatioLeavingMonthsOutPrintsItsCountsInTheTotalAndDistrictRows) {
    using corvane::products::rh::Var;
    // Stands for a total with no value, given to the facilities that did not report.
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    review::Results r = results();
    for (std::size_t k = 0; k < r.units.size(); ++k) {
        auto& u = r.units[k];
        u.status = k < 2 ? engine::REPORTED : engine::NO_DATA;
        u.left_out = {};
        u.left_out_counts = {};
        u.checks = {};
        // The plain totals add up to 32 of 70, about 46%. The ratio over complete months gives 29
        // of 60, so the two ways of counting cannot be mistaken for each other.
        u.totals.set(Var::ANC1, k == 0 ? 40.0 : k == 1 ? 30.0 : NaN);
        u.totals.set(Var::ANC4, k == 0 ? 20.0 : k == 1 ? 12.0 : NaN);
    }
    // The second facility's February holds ANC4 only: its ratio takes 9 of 20
    // over January and March.
    r.units[0].performance.set("P1", 50.0);
    r.units[1].performance.set("P1", 45.0);
    r.units[1].left_out.set("P1", {"202602"});
    // Numerator first, then denominator: 9 of 20 is the 45.0 set above.
    r.units[1].left_out_counts.set("P1", {9.0, 20.0});
    {
        Builder b(r, "en", "stem");
        auto table = deck::performance_table(b);
        ASSERT_TRUE(table);
        const Block& total = (*table)["rows"].back();
        EXPECT_EQ(total[0]["text"], "District");
        EXPECT_EQ(total[1]["text"], "48% (29/60)") << "20 + 9 of 40 + 20, not the totals' 32 of 70";
    }
    // The regional deck: a district whose facilities leave months out of a
    // ratio prints its counts; one leaving none out prints its percent.
    review::Results region = with_districts(r);
    region.districts[0].performance.set("P1", 29.0 * 100 / 60);
    // Without bands the cell has no colour sign, so the text compared below is the percent and its
    // counts alone.
    region.districts[0].bands = {};
    // A district lists the facilities it leaves out, where a facility lists months. That the list
    // is not empty is what makes the counts print.
    region.districts[0].left_out.set("P1", {"Lake Health Centre"});
    region.districts[0].ratio_counts.set("P1", {29.0, 60.0});
    region.districts[1].performance.set("P1", 50.0);
    region.districts[1].bands = {};
    // Kessa has counts but nothing left out, so it must print "50%" alone: having counts is not
    // enough.
    region.districts[1].ratio_counts.set("P1", {20.0, 40.0});
    // Dunor's AMTSL coverage includes a facility's AMTSL above its
    // deliveries and leaves a facility-month out: marked, with its counts.
    region.units[0].extra.set("district", "Dunor");
    region.units[0].performance.set("P4", 110.0);
    region.units[0].bands.set("P4", engine::RED);
    region.districts[0].performance.set("P4", 105.0);
    region.districts[0].left_out.set("P4", {"Lake Health Centre"});
    // 21 of 20 is the 105% set above. A value over 100 is wanted here, to see the sign, the counts
    // and ‡ together in one cell.
    region.districts[0].ratio_counts.set("P4", {21.0, 20.0});
    Scripted b(region, true);
    auto table = deck::performance_table(b);
    ASSERT_TRUE(table);
    // Looked up by name, so the checks do not depend on the order of the rows.
    std::map<std::string, std::string> p1, p4;
    for (const auto& row : (*table)["rows"]) {
        p1[row[0]["text"]] = row[1]["text"];
        p4[row[0]["text"]] = row[4]["text"];
    }
    EXPECT_EQ(p1["Dunor"], "48% (29/60)");
    EXPECT_EQ(p1["Kessa"], "50%");
    // The region's row counts from the facilities, 20 + 9 of 40 + 20. Adding up the districts'
    // counts would give 49 of 100 instead.
    EXPECT_EQ(p1["Region"], "48% (29/60)");
    EXPECT_EQ(p4["Dunor"], "\u2716 105% (21/20) \u2021");
}

TEST_F(RhDeck, AFrenchDeckElidesDeBeforeAVowel) {
    struct Case {
        const char* scope;
        const char* subtitle;
    };
    // One name begins with a vowel and takes d', the other with a consonant and keeps de.
    for (const Case& c : std::vector<Case>{{"Ash Vale", "District de santé d'Ash Vale"},
                                           {"Dunor", "District de santé de Dunor"}}) {
        review::Results r = results();
        r.dataset.scope = c.scope;
        // Set anew in each round because the end of the loop goes back to English, so the language
        // does not carry over from here.
        i18n::set_lang("fr");
        Builder fr(r, "fr", "stem");
        const Blocks blocks = deck::blocks(fr);
        ASSERT_FALSE(blocks.empty());
        EXPECT_EQ(blocks[0]["subtitle"], c.subtitle);
        // The footer repeats the cover's subtitle, elision included, and names the month in
        // French.
        EXPECT_EQ(deck::footer(fr), std::string("Revue santé de la reproduction · ") + c.subtitle + " · septembre 2026");
        i18n::set_lang("en");
    }
}

TEST_F(RhDeck, ScoreChartLeavesOutUnscoredItems) {
    // With no scored item there is nothing to draw, and the result is empty instead of a chart
    // without bars.
    EXPECT_FALSE(deck::score_chart({{"A", std::nullopt, engine::RED}}, "T", "C"));
    // A score of 0.0 is still a score and keeps its bar; only a missing one drops the item. C's
    // class has no bar colour of its own and gets the grey fallback.
    auto chart = deck::score_chart({{"A", 0.0, engine::RED}, {"B", std::nullopt, engine::GREEN}, {"C", 90, "light"}}, "T", "C");
    ASSERT_TRUE(chart);
    EXPECT_EQ(js((*chart)["categories"]), R"(["A","C"])");
    EXPECT_EQ(js((*chart)["series"][0]["colours"]), R"(["E06666","B0B7C0"])");
}

TEST_F(RhDeck, BlankLinesTable) {
    review::Results r = results();
    // Four facilities and two required lines are written to by index below, so fewer must stop the
    // test here.
    ASSERT_GE(r.units.size(), 4u);
    const auto& required = r.rules.required();
    ASSERT_GE(required.size(), 2u);
    for (auto& u : r.units) {
        // The low percentage together with no data is a trap: these facilities would fill the
        // table if the status were not looked at.
        u.status = engine::NO_DATA;
        u.completeness_pct = 40;  // never listed: not reported
    }
    auto prepare = [&](std::size_t k, std::string name, double pct, std::vector<std::pair<std::string, int>> blanks) {
        auto& u = r.units[k];
        u.unit = std::move(name);
        u.status = engine::REPORTED;
        u.completeness_pct = pct;
        // Emptied first, so that the blanks listed for a case are the only ones the facility has.
        u.missing_months = {};
        for (auto& [line, n] : blanks) u.missing_months.set(line, n);
    };
    // Beta and Alpha tie at 80 to test the order by folded name, and Alpha has no blank line
    // recorded, which should print as a dash.
    prepare(0, "beta Health Centre", 80, {{required[0], 1}, {required[1], 1}});
    prepare(1, "Alpha", 80, {});
    // So close to 100 that it counts as complete: the facility is not listed, even though a blank
    // line is recorded for it.
    prepare(2, "Whole", 99.9999999995, {{required[0], 1}});
    prepare(3, "Low", 40, {{required[1], 1}});
    Builder b(r, "en", "stem");
    auto table = deck::completeness_rows(b);
    ASSERT_TRUE(table);
    std::vector<std::string> names, lines;
    for (const auto& row : (*table)["rows"]) {
        names.push_back(row[0]["text"]);
        lines.push_back(row[2]["text"]);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Low", "Alpha", "beta HC"}));
    namespace texts = corvane::products::rh::texts;
    // A count of 1 reads as "Every month" in this review, and the lines are joined by commas in
    // the order of the required list.
    EXPECT_EQ(lines, (std::vector<std::string>{"Every month: " + texts::short_label(required[1]), "—",
                                               "Every month: " + texts::short_label(required[0]) + ", " +
                                                   texts::short_label(required[1])}));
    EXPECT_EQ(js((*table)["rows"][0][1]), R"({"text":"✖ 40%","fill":"FCA5A5","ink":"000000","bold":false})");
    EXPECT_EQ((*table)["rows"][0][0]["bold"], true);
    EXPECT_EQ((*table)["caption"], "Facilities that left required lines blank, September 2026, least complete first");

    // With each facility complete there is no row, so no table is made and the deck has no empty
    // slide to show.
    for (auto& u : r.units) u.completeness_pct = 100;
    Builder complete(r, "en", "stem");
    EXPECT_FALSE(deck::completeness_rows(complete));
}

TEST_F(RhDeck, DistrictActionPointsPerMonthMostUrgentFirst) {
    Builder b(results(), "en", "stem");
    Blocks actions = deck::action_points(b);
    // Each month of the dataset gets a table of its own, even in a review of a single month.
    ASSERT_EQ(actions.size(), b.ds.months.size());
    const Block& t = actions.front();
    EXPECT_EQ(t["title"], "Action points | September 2026");
    EXPECT_EQ(t["caption"], "What to correct for September 2026, one row per facility, most urgent first");
    EXPECT_EQ(js(t["header"]), R"(["Facility","Month","Priority","Issue → corrective action"])");
    EXPECT_EQ(t["min_size"], 12);
    // Rows in the order of urgency, class, score; each names its issues.
    int last_urgent = 1, last_order = -1;
    std::size_t with_issues = 0;
    // Counts the facilities with at least one issue in the month, straight from the builder. A
    // facility without issues must get no row.
    for (const auto& u : b.units) with_issues += !b.issues_for_month(u, b.ds.months.front()).empty();
    ASSERT_EQ(t["rows"].size(), with_issues);
    for (const auto& row : t["rows"]) {
        EXPECT_EQ(row[0]["bold"], true);
        EXPECT_EQ(row[1]["text"], "September 2026");
        std::string prio = row[2]["text"];
        int urgent = prio.find("Urgent") != std::string::npos ? 1 : 0;
        EXPECT_LE(urgent, last_urgent) << "urgent facilities come first";
        if (urgent) {
            EXPECT_EQ(row[2]["fill"], "FCA5A5");
        }
        // The class is read back from the printed word: red 0, not scored 1, yellow 2, otherwise
        // 3, the same order that engine_order gives. Urgent rows take -1, so they are all equal
        // among themselves.
        int order = urgent ? -1 : prio.find("Red") != std::string::npos ? 0 : prio.find("Not scored") != std::string::npos ? 1
                              : prio.find("Yellow") != std::string::npos ? 2 : 3;
        // Classes are compared only between neighbours of the same urgency. The first row after
        // the urgent ones starts a new run.
        if (urgent == last_urgent) {
            EXPECT_GE(order, last_order) << prio;
        }
        last_urgent = urgent;
        last_order = order;
        std::string text = row[3]["text"];
        // The issues share one cell, each starting with a bullet and joined to its action by an
        // arrow.
        EXPECT_EQ(text.rfind("• ", 0), 0u) << text;
        EXPECT_NE(text.find(" → "), std::string::npos);
        // The size is the number of keys in the cell: text alone, with no fill, ink or bold.
        EXPECT_EQ(row[3].size(), 1u) << "a plain cell";
    }
}
