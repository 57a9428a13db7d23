/*
 * Checks the letter writer from both of its outputs: the markdown lines and JSON blocks it records
 * as calls come in, and the Word file it saves. Short calls go through a helper that gives each
 * one a fresh writer, so numbering starts at 1 and rows cannot affect one another. A longer demo
 * letter is built in one place, saved, and then read back part by part with XPath, so its texts
 * and figures must stay in step with those checks. Further tests cover caption language, saving to
 * awkward paths, header widths and the spacing between neighbouring tables. The interface language
 * is set outside the writer, so the test that changes it puts English back.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/error.hpp"
#include "base/files.hpp"
#include "core/i18n.hpp"
#include "office/column_fit.hpp"
#include "office/errors.hpp"
#include "products/malaria/bands.hpp"
#include "products/malaria/writer.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace word = corvane::products::malaria::word;
namespace bands = corvane::products::malaria::bands;
using corvane::testing::ooxml::Xml;
using word::Cell;
using word::Writer;

namespace {

using Lines = std::vector<std::string>;

// The md lines and blocks a call added to a fresh writer.
struct Recorded {
    Lines md;
    std::string block;  // the one block's JSON, or "" for none
};

// Runs one call on a new writer and copies out what it left. A call is expected to add one block
// or none; the check does not stop the test, so with two blocks the first is still returned and
// compared.
Recorded record(const std::function<void(Writer&)>& call) {
    Writer w;
    call(w);
    Recorded r{w.md, ""};
    EXPECT_LE(w.blocks.size(), 1u);
    if (!w.blocks.empty()) r.block = w.blocks.front().dump();
    return r;
}

}  // namespace

// In each row the pieces joined together give the input back, markers included. Only a closed pair
// is cut out: the lone ** in "one ** only" stays plain text, and the trailing one in "**x** y**"
// stays with " y**". The marker that opens first wins, so a bracket inside bold, or bold inside a
// bracket, is not split again. Empty text gives no pieces at all, not one empty piece.
TEST(WriterPrimitives, RichPieces) {
    struct Case {
        const char* text;
        Lines pieces;
    } cases[] = {
        {"a **b** c [d] e", {"a ", "**b**", " c ", "[d]", " e"}},
        {"**all**", {"**all**"}},
        {"", {}},
        {"one ** only", {"one ** only"}},
        {"open [ no close", {"open [ no close"}},
        {"**x** y**", {"**x**", " y**"}},
        {"**a [b] c**", {"**a [b] c**"}},
        {"[a **b** c]", {"[a **b** c]"}},
        {"[]", {"[]"}},
        {"****", {"****"}},
        {"**a\nb** c", {"**a\nb** c"}},
        {"[a\nb]", {"[a\nb]"}},
    };
    for (const auto& c : cases) EXPECT_EQ(word::detail::rich_pieces(c.text), c.pieces) << c.text;
}

// A twip is 1/1440 inch, so the length is mm * 1440 / 25.4, rounded to the nearest whole number:
// 10 mm is 566.93 and gives 567, while 0.2 mm is 11.34 and gives 11.
TEST(WriterPrimitives, MillimetresToTwipsAndColours) {
    struct Case {
        double mm;
        long long twips;
    } cases[] = {{10, 567}, {12.5, 709}, {1.6, 91}, {0.8, 45}, {0.4, 23}, {0.2, 11}, {170, 9638}, {30, 1701}};
    for (const auto& c : cases) EXPECT_EQ(word::mm_twips(c.mm), c.twips) << c.mm;
    // Hex digits are accepted in either case and come back in upper case, so colours compare equal
    // however they were typed.
    EXPECT_EQ(word::rgb("e8833a"), word::rgb("E8833A"));
    EXPECT_EQ(word::rgb("e8833a").hex(), "E8833A");
    // Five digits, or six characters that are not all hex, throw instead of giving some default
    // colour.
    EXPECT_THROW(word::rgb("12345"), std::invalid_argument);
    EXPECT_THROW(word::rgb("GG0000"), std::invalid_argument);
    // A pipe would end a markdown table cell and a line feed would end its row, so they become a
    // slash and a space. A carriage return passes through unchanged.
    EXPECT_EQ(word::md_cell("a|b\nc\rd"), "a/b c\rd");
    // Text width in millimetres. It agrees with the page setup checked further down: 11906 - 2 *
    // 1134 = 9638 twips, which is also what 170 mm converts to.
    EXPECT_EQ(word::TEXT_W, 170);
    EXPECT_EQ(word::MEDALS[0], "F2C94C");
    EXPECT_EQ(word::MEDALS[2], "E0A872");
    // A default cell has no text, no fill, no ink and no bold; the grids below rely on this when
    // they give a cell just its text.
    EXPECT_EQ(Cell{}, (Cell{"", std::nullopt, std::nullopt, false}));
}

// Each row pairs one call with the exact markdown and the exact JSON text it must record. Because
// the JSON is compared as a string, the order of keys and the difference between null and "" both
// count: bullets without a title record null, bullets with an empty title record "".
TEST(WriterRecords, MarkdownLinesAndBlocksOfEachCall) {
    struct Case {
        const char* name;
        std::function<void(Writer&)> call;
        Lines md;
        std::string block;
    };
    // The cover case captures this by reference, so it has to live as long as the list of cases
    // that runs it.
    const std::vector<std::pair<std::string, std::string>> details{{"Prepared by", "[Name], Officer"},
                                                                     {"Scope", "6 facilities"}};
    // Some calls leave only part of a record, and an empty expectation here is deliberate. Front
    // lists, the body start and page breaks record nothing; abbreviations and signatures add
    // markdown but no block. The cover's scope goes to the block and not to the markdown. A bold
    // paragraph wraps its whole text, inner marks included, hence "**All **x****".
    std::vector<Case> cases = {
        {"cover", [&](Writer& w) { w.cover("Dunor", "Malaria data review", "Feedback Report", "", "Period: X", details); },
         {"# Malaria data review: Feedback Report", "", "", "", "Period: X", "", "- Prepared by: [Name], Officer",
          "- Scope: 6 facilities", ""},
         R"({"kind":"cover","kicker":"Malaria data review","title":"Feedback Report","subtitle":"","period":"Period: X","details":[["Prepared by","[Name], Officer"],["Scope","6 facilities"]],"scope":"Dunor"})"},
        {"cover without details", [](Writer& w) { w.cover("REGION", "k", "t", "s", "p", {}); },
         {"# k: t", "", "s", "", "p", "", ""},
         R"({"kind":"cover","kicker":"k","title":"t","subtitle":"s","period":"p","details":[],"scope":"REGION"})"},
        {"front lists", [](Writer& w) { w.front_lists("C", "T", "F", "hint"); }, {}, ""},
        {"abbreviations", [](Writer& w) { w.abbreviations("Abbreviations", {{"ACT", "Therapy"}, {"U5", "Under five"}}); },
         {"## Abbreviations", "", "- ACT: Therapy", "- U5: Under five", ""}, ""},
        {"no abbreviations", [](Writer& w) { w.abbreviations("Abbr", {}); }, {"## Abbr", "", ""}, ""},
        {"body", [](Writer& w) { w.start_body("running"); }, {}, ""},
        {"h1", [](Writer& w) { w.h1("1. Summary", true); }, {"## 1. Summary", ""}, R"({"kind":"h1","text":"1. Summary"})"},
        {"empty h1", [](Writer& w) { w.h1(""); }, {"## ", ""}, R"({"kind":"h1","text":""})"},
        {"h2", [](Writer& w) { w.h2("3.1 **x**"); }, {"### 3.1 **x**", ""}, R"({"kind":"h2","text":"3.1 **x**"})"},
        {"para", [](Writer& w) { w.para("a **b** [c]"); }, {"a **b** [c]", ""}, R"({"kind":"para","text":"a **b** [c]"})"},
        {"bold para", [](Writer& w) { w.para("All **x**", true); }, {"**All **x****", ""},
         R"({"kind":"para","text":"**All **x****"})"},
        {"italic para", [](Writer& w) { w.para("note", false, true, 8); }, {"note", ""}, R"({"kind":"para","text":"note"})"},
        {"empty para", [](Writer& w) { w.para(""); }, {"", ""}, R"({"kind":"para","text":""})"},
        {"small", [](Writer& w) { w.small("Source: [x]"); }, {"Source: [x]", ""}, R"({"kind":"small","text":"Source: [x]"})"},
        {"bullets with title", [](Writer& w) { w.bullets({"one", "**two**"}, "Title"); },
         {"**Title**", "", "- one", "- **two**", ""}, R"({"kind":"bullets","items":["one","**two**"],"title":"Title"})"},
        {"bullets, empty title", [](Writer& w) { w.bullets({"one"}, ""); }, {"- one", ""},
         R"({"kind":"bullets","items":["one"],"title":""})"},
        {"no bullets", [](Writer& w) { w.bullets({}); }, {""}, R"({"kind":"bullets","items":[],"title":null})"},
        {"numbered", [](Writer& w) { w.numbered({{"Lead", "rest [x]"}, {"Two", ""}}); },
         {"1. **Lead** rest [x]", "2. **Two** ", ""}, R"({"kind":"numbered","items":["**Lead** rest [x]","**Two** "]})"},
        {"no numbered", [](Writer& w) { w.numbered({}); }, {""}, R"({"kind":"numbered","items":[]})"},
        {"page break", [](Writer& w) { w.page_break(); }, {}, ""},
        {"note", [](Writer& w) { w.box("**Lead:** text"); }, {"> **Lead:** text", ""},
         R"({"kind":"box","text":"**Lead:** text","style":"note"})"},
        {"action", [](Writer& w) { w.box("**Do:** it", "Note"); }, {">! **Do:** it", ""},
         R"({"kind":"box","text":"**Do:** it","style":"action"})"},
        {"empty note", [](Writer& w) { w.box(""); }, {"> ", ""}, R"({"kind":"box","text":"","style":"note"})"},
        {"tiles", [](Writer& w) { w.tiles({{"50.0%", "Rate", "1 of 2"}, {"3", "Bad", ""}}); },
         {"| **50.0%** Rate (1 of 2) | **3** Bad () |", "|---|---|", ""},
         R"({"kind":"tiles","items":[["50.0%","Rate","1 of 2"],["3","Bad",""]]})"},
        {"signature", [](Writer& w) { w.signature({"Place, date", "[Name]", "Title"}); },
         {"Place, date", "[Name]", "Title", ""}, ""},
        {"no signature", [](Writer& w) { w.signature({}); }, {""}, ""},
        {"table", [](Writer& w) {
             word::TableOptions o;
             o.first_bold = true;
             // One entry per body row, the header not counted. The empty first entry leaves row 0
             // without a fill, and the second colours both cells of row 1.
             o.row_fills = std::vector<std::optional<std::string>>{std::nullopt, "FBE3D3"};
             // The key is body row, then column, both from zero, so this is the cell holding
             // "1\n2". It takes fill, ink and bold from here but keeps the row's own text; the
             // empty text of this cell does not replace it.
             o.cell_fills[{0, 1}] = Cell{"", "F2C94C", "FFFFFF", true};
             // The two records treat text differently. The markdown keeps the bold marks and
             // cleans the separators, giving "**A** HC" and "Value/x", while the block drops the
             // marks from body cells and keeps the raw pipe and line feed.
             w.table("Key **figures**", {"Facility", "Value|x"}, {{"**A** HC", "1\n2"}, {"B", "3"}}, {60, 40}, o);
         },
         {"*Table: Key **figures***", "| Facility | Value/x |", "|---|---|", "| **A** HC | 1 2 |", "| B | 3 |", ""},
         R"({"kind":"table","caption":"Table 1. Key **figures**","header":["Facility","Value|x"],"rows":[[{"text":"A HC","fill":null,"ink":null,"bold":true},{"text":"1\n2","fill":"F2C94C","ink":"FFFFFF","bold":true}],[{"text":"B","fill":"FBE3D3","ink":null,"bold":true},{"text":"3","fill":"FBE3D3","ink":null,"bold":false}]],"first_bold":true})"},
        {"table without caption, bold column 1", [](Writer& w) {
             word::TableOptions o;
             o.first_bold = true;
             // Naming column 1 as the bold column overrides the first-column setting above, so the
             // block reports first_bold as false although the option was set to true.
             o.bold_col = 1;
             w.table(std::nullopt, {"#", "Name"}, {}, {10, 50}, o);
         },
         {"| # | Name |", "|---|---|", ""}, R"({"kind":"table","caption":null,"header":["#","Name"],"rows":[],"first_bold":false})"},
        {"grid", [](Writer& w) {
             // The label heads a grid's first column and must be set before the grid call that
             // uses it.
             w.unit_label = "Unité";
             word::GridOptions o;
             o.legend = {{"Ratio", {{"A9D8A0", "[0–1]"}, {"D9D9D9", "NA"}}}, {"Rate", {{"4CAF50", "0"}}}};
             // The group "Check 1" spans both value columns. The three widths are one for the unit
             // column and one for each value column. The total row has a single cell for two
             // columns, which is accepted and recorded as it is, in bold.
             w.grid("Dash", {"DARK", "pink"}, std::vector<std::pair<std::string, int>>{{"Check 1", 2}}, {"A", "B"},
                    {{"Unit|1", {Cell{"5", "FF0000", "FFFFFF"}, Cell{"6"}}}}, word::GridRow{"Total", {Cell{"11"}}},
                    {30, 10, 10}, o);
         },
         {"*Figure: Dash*", "| Unité | A | B |", "|---|---|---|", "| Unit/1 | 5 | 6 |", "| Total | 11 |", ""},
         R"({"kind":"table","caption":"Figure 1. Dash","header":["Unité","A","B"],"header_fill":"4A6FA5","rows":[[{"text":"Unit|1","bold":true},{"text":"5","fill":"FF0000","ink":"FFFFFF","bold":false},{"text":"6","fill":null,"ink":null,"bold":false}],[{"text":"Total","bold":true},{"text":"11","fill":null,"ink":null,"bold":true}]],"legend":"Ratio: [0–1], NA     Rate: 0","legend_keys":[["Ratio",[["A9D8A0","[0–1]"],["D9D9D9","NA"]]],["Rate",[["4CAF50","0"]]]],"groups":[["Check 1",2]],"band":"DARK - pink"})"},
        {"scorecard grid", [](Writer& w) {
             word::GridOptions o;
             // The style changes the recorded header fill: 5B6B9A here against 4A6FA5 for the
             // default grid above.
             o.style = "scorecard";
             // With an empty second part the band is just "Window", with no trailing dash, unlike
             // "DARK - pink" above. The missing groups are recorded as null and the missing legend
             // as an empty string and an empty list.
             w.grid("Annex", {"Window", ""}, std::nullopt, {"C"}, {{"F", {Cell{"100"}}}}, std::nullopt, {46, 15.5}, o);
         },
         {"*Figure: Annex*", "| Unit | C |", "|---|---|", "| F | 100 |", ""},
         R"({"kind":"table","caption":"Figure 1. Annex","header":["Unit","C"],"header_fill":"5B6B9A","rows":[[{"text":"F","bold":true},{"text":"100","fill":null,"ink":null,"bold":false}]],"legend":"","legend_keys":[],"groups":null,"band":"Window"})"},
    };
    for (const Case& c : cases) {
        const Recorded r = record(c.call);
        EXPECT_EQ(r.md, c.md) << c.name;
        EXPECT_EQ(r.block, c.block) << c.name;
    }
}

// Tables and figures are numbered separately, and an empty caption uses up no number.
TEST(WriterRecords, CountersAndUnitLabel) {
    Writer w;
    EXPECT_EQ(w.unit_label, "Unit");
    EXPECT_TRUE(w.md.empty());
    w.unit_label = "Unité";
    w.table("One", {"a"}, {{"1"}}, {10});
    // This table is still recorded as a block, but it does not count: the next one is "Table 2"
    // although it is the third table, at index 2 of the blocks.
    w.table("", {"a"}, {{"1"}}, {10});
    w.table("Two", {"a"}, {{"1"}}, {10});
    w.grid("G", {"d", ""}, std::nullopt, {"x"}, {}, std::nullopt, {10, 10});
    EXPECT_EQ(w.tables, 2);
    EXPECT_EQ(w.figures, 1);
    EXPECT_EQ(w.blocks[2]["caption"], "Table 2. Two");
    EXPECT_EQ(w.blocks[3]["caption"], "Figure 1. G");
    // The label belongs to one writer, so changing it above does not carry over to a new one.
    Writer fresh;
    EXPECT_EQ(fresh.unit_label, "Unit");
}

// Bad shapes must be refused before anything is numbered or recorded; otherwise a caller that
// catches the error would go on with a gap in the figure numbers or half a record.
TEST(WriterRecords, BadGridsStopBeforeRecording) {
    Writer w;
    // The group claims 3 columns but there are 2 headers. The spans of the groups have to match
    // the value columns.
    EXPECT_THROW(w.grid("G", {"d", ""}, std::vector<std::pair<std::string, int>>{{"g", 3}}, {"a", "b"}, {},
                        std::nullopt, {10, 10, 10}),
                 corvane::base::ValueError);
    // Two cells under a single header: a row may not hold more cells than there are columns.
    EXPECT_THROW(w.grid("G", {"d", ""}, std::nullopt, {"a"}, {{"u", {Cell{"1"}, Cell{"2"}}}}, std::nullopt, {10, 10}),
                 corvane::base::ValueError);
    EXPECT_THROW(w.tiles({}), corvane::base::ValueError);
    EXPECT_EQ(w.figures, 0);
    EXPECT_TRUE(w.blocks.empty());
    EXPECT_TRUE(w.md.empty());
}

namespace {

// A letter that uses every operation, as the sections would.
fs::path write_demo() {
    // The order of calls sets the sections of the document: cover first, then lists and
    // abbreviations, then the body from start_body on. The checks below find tables and runs by
    // the texts given here, so a changed word can make a lookup fail.
    Writer w;
    w.unit_label = "Unit";
    w.cover("Dunor", "Malaria data review", "Feedback Report", "Completeness and coherence", "Reporting period: Q1",
            {{"Prepared by", "[Name], District Medical Officer"}, {"Date of issue", "18 October 2026"},
             {"Scope", "6 health facilities"}, {"Data sources", "DHIS2"}, {"Distribution", "Heads of facilities"}});
    w.front_lists("Table of contents", "List of tables", "List of figures",
                  "Right-click and choose Update Field to build this list.");
    w.abbreviations("Abbreviations", {{"ACT", "Artemisinin-based combination therapy"}, {"U5", "Children under five"}});
    w.start_body("Dunor Health District \u00B7 Malaria data review feedback \u00B7 January 2026");
    w.h1("1. Summary");
    w.tiles({{"83.3%", "Reporting rate", "5 of 6 facilities reported"},
             {"91.0%", "Clinical completeness", "District total"},
             {"67\u2013100%", "Logistics completeness", "ACTs, RDTs, SP, MILDA"},
             {"2", "Facilities with incoherent data", "At least one check failed"}});
    w.para("Only **2 of 6 facilities** submitted a complete report; [check] the rest.");
    w.box("**Recognised for a clean month:** Alpha HC.");
    w.para("All corrections must be entered.", true);
    w.h1("2. The month in numbers");
    word::TableOptions o;
    // Columns count from zero, so this right-aligns "Value".
    o.right = {1};
    // Row 1, "Suspected", gets the incoherent fill across its cells. The empty entries leave the
    // other rows to the normal striping, so the saved table shows a stripe on row 3 and none on
    // row 0.
    o.row_fills = std::vector<std::optional<std::string>>{std::nullopt, std::string(bands::ROW_INCOHERENT), std::nullopt,
                                                          std::nullopt};
    o.first_bold = true;
    // Row 2, column 1 is the value of "Tested". Its neighbours stay unfilled, which shows that a
    // cell fill does not spread along the row.
    o.cell_fills[{2, 1}] = Cell{"", std::string(word::MEDALS[0]), std::nullopt, true};
    // The widths add up to the full text width: 72 + 38 + 60 = 170 mm.
    w.table("Key malaria service figures", {"Indicator", "Value", "Comment"},
            {{"Consultations", "1,234", ""}, {"Suspected", "456", "37% of consultations"}, {"Tested", "400", ""},
             {"Deaths", "\u2014", "Death lines not in this extract"}},
            {72, 38, word::TEXT_W - 110}, o);
    w.small("No facility filled the total lines.");
    w.h2("2.1 Detail", false);
    w.bullets({"First **point**", "Second [value]"}, "Key observations");
    w.numbered({{"Enter", "every figure"}, {"Check", "the totals"}});
    std::vector<word::GridRow> rows;
    for (const char* name : {"Alpha HC", "Beta IHC", "Gamma HC"}) {
        std::vector<Cell> cells;
        // One share from the low end, one from the middle and one from the top, so that a single
        // row shows three different fills and both ink colours. The cells read 20, 60 and 100.
        for (double s : {0.2, 0.6, 1.0})
            cells.push_back(Cell{std::to_string(static_cast<int>(s * 100)), bands::completeness_fill(s),
                                 bands::completeness_ink(s)});
        rows.push_back({name, cells});
    }
    word::GridOptions completeness;
    completeness.vertical_header = true;
    completeness.legend = {{"Completeness", bands::COMPLETENESS_LEGEND}};
    // Word stores sizes in half-points: 5.8 pt is 11.6, and the saved runs carry 11.
    completeness.size = 5.8;
    w.grid("Clinical completeness", {"DHIS2 completeness", "malaria form"}, std::nullopt, {"Cases", "Tests", "ACT"}, rows,
           word::GridRow{"Grand total", {Cell{"60"}, Cell{"60"}, Cell{"60"}}}, {40, 43.3, 43.3, 43.3}, completeness);
    word::GridOptions coherence;
    coherence.legend = {{"Ratio", bands::RATIO_LEGEND_GE}, {"Incoherence rate", bands::RATE_LEGEND}};
    coherence.size = 5.6;
    // Gives the fill and the ink for a ratio that breaks the "at least" rule; they colour just the
    // B/A cell below, where 13 / 10 is 1.30.
    auto [rf, ri] = bands::ratio_cell("incoherent", 1.3, "ge");
    // The group's span of 4 matches the four headers, as the grid requires, and the widths come to
    // 50 + 4 * 30 = 170 mm.
    w.grid("Tests and cases", {"Coherence", "tests"}, std::vector<std::pair<std::string, int>>{{"Tested >= positive", 4}},
           {"A", "B", "B/A", "Rate"}, {{"Alpha HC", {Cell{"10"}, Cell{"13"}, Cell{"1.30", rf, ri}, Cell{"100%"}}}},
           word::GridRow{"Total", {Cell{"10"}, Cell{"13"}, Cell{"1.30"}, Cell{"100%"}}}, {50, 30, 30, 30, 30}, coherence);
    w.page_break();
    w.h1("Annex. VURU surveillance scorecard");
    // Affects the grids made from here on; the two above keep "Unit". It is put back after the
    // scorecard.
    w.unit_label = "Organisation unit / Data";
    word::GridOptions score;
    score.style = "scorecard";
    score.size = 7;
    w.grid("Scorecard", {"January 2026", ""}, std::nullopt, {"Completeness", "Positivity"},
           {{"Alpha HC", {Cell{"100"}, Cell{"45"}}}}, std::nullopt, {46, 15.5, 15.5}, score);
    w.unit_label = "Unit";
    w.signature({"Dunor, 18 October 2026", "[Name]", "District Medical Officer"});
    const fs::path out = corvane::testing::output_dir("malaria") / "writer_demo.docx";
    EXPECT_EQ(w.save(out), out);
    // Writes the recorded markdown beside the Word file, one line feed after each line. The lambda
    // is called on the spot to build the text.
    corvane::base::write_file_atomic(out.parent_path() / "writer_demo.md", [&] {
        std::string text;
        for (const auto& l : w.md) text += l + "\n";
        return text;
    }());
    return out;
}

}  // namespace

TEST(WriterDocument, DemoLetterReadsBackAsWordWouldShowIt) {
    const fs::path file = write_demo();
    Xml doc(file, "word/document.xml");
    // Three sections: cover, front matter (roman), body (arabic from 1).
    const auto sects = doc.nodes("//w:sectPr");
    // Stops the test here if the count is wrong, since the sections are indexed below.
    ASSERT_EQ(sects.size(), 3u);
    for (xmlNodePtr s : sects) {
        // Sizes are in twips: 11906 by 16838 is A4, 1134 is a 20 mm margin and 1020 is 18 mm.
        EXPECT_EQ(doc.str("w:pgSz/@w:w", s), "11906");
        EXPECT_EQ(doc.str("w:pgSz/@w:h", s), "16838");
        EXPECT_EQ(doc.str("w:pgMar/@w:left", s), "1134");
        EXPECT_EQ(doc.str("w:pgMar/@w:right", s), "1134");
        EXPECT_EQ(doc.str("w:pgMar/@w:top", s), "1134");
        EXPECT_EQ(doc.str("w:pgMar/@w:bottom", s), "1020");
    }
    EXPECT_EQ(doc.count("w:pgNumType", sects[0]), 0);
    EXPECT_EQ(doc.str("w:pgNumType/@w:fmt", sects[1]), "lowerRoman");
    EXPECT_EQ(doc.str("w:pgNumType/@w:start", sects[1]), "1");
    EXPECT_EQ(doc.str("w:pgNumType/@w:fmt", sects[2]), "decimal");
    EXPECT_EQ(doc.str("w:pgNumType/@w:start", sects[2]), "1");
    // The cover carries neither header nor footer, and the front matter has a footer only; the
    // running header starts with the body.
    EXPECT_EQ(doc.count("w:headerReference", sects[0]) + doc.count("w:footerReference", sects[0]), 0);
    EXPECT_EQ(doc.count("w:headerReference", sects[1]), 0);
    EXPECT_EQ(doc.count("w:footerReference", sects[1]), 1);
    EXPECT_EQ(doc.count("w:titlePg", sects[1]), 0);
    ASSERT_EQ(doc.count("w:headerReference", sects[2]), 1);
    // A field marked dirty is refreshed by Word when the file is opened; none may carry that mark.
    EXPECT_EQ(doc.count("//w:fldChar[@w:dirty]", nullptr), 0);

    // The body's header: the running line over its thin rule; the footer
    // "Page " and the PAGE field.
    Xml rels(file, "word/_rels/document.xml.rels");
    // Finds the file of a section's header or footer: the section holds just a relationship id,
    // and the relationships part maps that id to a target, taken here as relative to the word
    // folder.
    auto part_of = [&](xmlNodePtr sect, const char* kind) {
        const std::string id = doc.str(std::string("w:") + kind + "Reference/@r:id", sect);
        return "word/" + rels.str("//rel:Relationship[@Id='" + id + "']/@Target");
    };
    Xml header(file, part_of(sects[2], "header"));
    EXPECT_EQ(header.str("string(//w:p)"), "Dunor Health District \u00B7 Malaria data review feedback \u00B7 January 2026");
    EXPECT_EQ(header.str("//w:p/w:pPr/w:jc/@w:val"), "right");
    EXPECT_EQ(header.str("//w:pBdr/w:bottom/@w:color"), "D0D0D0");
    // Border widths are in eighths of a point, so 4 is half a point. Font sizes are in
    // half-points, so the 16 below is 8 pt.
    EXPECT_EQ(header.str("//w:pBdr/w:bottom/@w:sz"), "4");
    EXPECT_EQ(header.str("//w:r/w:rPr/w:sz/@w:val"), "16");
    Xml body_footer(file, part_of(sects[2], "footer"));
    EXPECT_EQ(body_footer.str("//w:r[1]/w:t"), "Page ");
    EXPECT_EQ(body_footer.str("//w:r[1]/w:rPr/w:color/@w:val"), "6B6B6B");
    EXPECT_EQ(body_footer.str("//w:instrText"), " PAGE ");
    // The run with "1" is the stored result of the PAGE field, shown until the number is worked
    // out. It has the size of the text before it but no colour of its own.
    EXPECT_EQ(body_footer.str("//w:r[w:t='1']/w:rPr/w:sz/@w:val"), "16");
    EXPECT_EQ(body_footer.count("//w:r[w:t='1']/w:rPr/w:color"), 0);
    Xml front_footer(file, part_of(sects[1], "footer"));
    EXPECT_EQ(front_footer.str("//w:instrText"), " PAGE ");
    EXPECT_EQ(front_footer.str("//w:p/w:pPr/w:jc/@w:val"), "center");

    // Styles.
    Xml styles(file, "word/styles.xml");
    EXPECT_EQ(styles.str("//w:style[@w:styleId='Normal']/w:rPr/w:rFonts/@w:ascii"), "Calibri");
    EXPECT_EQ(styles.str("//w:style[@w:styleId='Normal']/w:rPr/w:rFonts/@w:eastAsia"), "Calibri");
    EXPECT_EQ(styles.str("//w:style[@w:styleId='Normal']/w:rPr/w:sz/@w:val"), "20");
    EXPECT_EQ(styles.str("//w:style[@w:styleId='Normal']/w:pPr/w:spacing/@w:after"), "120");
    // With the "auto" rule the line value is in 240ths of a line, so 269 is about 1.12 lines. The
    // 120 above is in twips, 6 pt.
    EXPECT_EQ(styles.str("//w:style[@w:styleId='Normal']/w:pPr/w:spacing/@w:line"), "269");
    EXPECT_EQ(styles.str("//w:style[@w:styleId='Normal']/w:pPr/w:spacing/@w:lineRule"), "auto");
    const char* sizes[] = {"32", "26", "22"};
    for (int level = 1; level <= 3; ++level) {
        const std::string s = "//w:style[@w:styleId='Heading" + std::to_string(level) + "']/w:rPr/";
        EXPECT_EQ(styles.str(s + "w:rFonts/@w:ascii"), "Cambria");
        EXPECT_EQ(styles.str(s + "w:rFonts/@w:hAnsi"), "Cambria");
        // A theme font takes precedence over a named one in Word, so a leftover theme attribute
        // would hide Cambria.
        EXPECT_EQ(styles.count(s + "w:rFonts/@w:asciiTheme"), 0);
        EXPECT_EQ(styles.str(s + "w:sz/@w:val"), sizes[level - 1]);
        EXPECT_EQ(styles.count(s + "w:b"), 1);
        EXPECT_EQ(styles.str(s + "w:color/@w:val"), "17293B");
    }
    // An explicit 0 switches italic off, whatever the style would otherwise inherit.
    EXPECT_EQ(styles.str("//w:style[@w:styleId='Caption']/w:rPr/w:i/@w:val"), "0");
    EXPECT_EQ(styles.str("//w:style[@w:styleId='Caption']/w:rPr/w:sz/@w:val"), "18");
    EXPECT_EQ(styles.str("//w:style[@w:styleId='Caption']/w:rPr/w:color/@w:val"), "262626");

    // The three lists with their hint, then the captions numbered per label.
    const auto instr = doc.strs("//w:body//w:instrText");
    std::vector<std::string> tocs, seqs;
    for (const auto& i : instr) {
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        // The leading space is part of the field code.
        if (i.rfind(" TOC", 0) == 0) tocs.push_back(i);
        if (i.rfind(" SEQ", 0) == 0) seqs.push_back(i);
    }
    EXPECT_EQ(tocs, (Lines{" TOC \\o \"1-2\" \\h \\z \\u ", " TOC \\h \\z \\c \"Table\" ", " TOC \\h \\z \\c \"Figure\" "}));
    EXPECT_EQ(doc.count("//w:p[w:r/w:instrText[starts-with(., ' TOC')]][w:r/w:t='Right-click and choose Update Field "
                        "to build this list.']"),
              3);
    // One captioned table and three grids, in document order. The sequence name after SEQ is what
    // the \c switch of a list field collects by, so the two must stay the same.
    EXPECT_EQ(seqs, (Lines{" SEQ Table \\* ARABIC ", " SEQ Figure \\* ARABIC ", " SEQ Figure \\* ARABIC ",
                           " SEQ Figure \\* ARABIC "}));
    // The fifth run of a caption holds the stored field result, so the numbers are already right
    // before Word updates anything.
    EXPECT_EQ(doc.strs("//w:p[w:pPr/w:pStyle/@w:val='Caption'][w:r/w:instrText[contains(., 'Figure')]]/w:r[5]/w:t"),
              (Lines{"1", "2", "3"}));
    EXPECT_EQ(doc.str("//w:p[w:pPr/w:pStyle/@w:val='Caption'][1]/w:pPr/w:keepNext/@w:val"), "");
    EXPECT_EQ(doc.count("//w:p[w:pPr/w:pStyle/@w:val='Heading1']"), 3);
    EXPECT_EQ(doc.count("//w:p[w:pPr/w:pStyle/@w:val='Heading1']/w:pPr/w:pBdr/w:bottom[@w:color='E8833A']"), 3);

    // The data table: repeating navy header, rows that do not split, widths
    // from millimetres, stripes, row and cell fills, the bold rust column.
    xmlNodePtr data = doc.nodes("//w:tbl[w:tr[1]/w:tc[1]//w:t='Indicator']").at(0);
    EXPECT_EQ(doc.str("w:tr[1]/w:trPr/w:tblHeader/@w:val", data), "true");
    EXPECT_EQ(doc.count("w:tr[position()>1]/w:trPr/w:cantSplit", data), 4);
    // 72, 38 and 60 mm in twips. The grid and the cells must agree, and with the fixed layout Word
    // does not resize columns to fit their content.
    EXPECT_EQ(doc.strs("w:tblGrid/w:gridCol/@w:w", data), (Lines{"4082", "2154", "3402"}));
    EXPECT_EQ(doc.strs("w:tr[2]/w:tc/w:tcPr/w:tcW/@w:w", data), (Lines{"4082", "2154", "3402"}));
    EXPECT_EQ(doc.str("w:tblPr/w:tblLayout/@w:type", data), "fixed");
    // The cell padding: 91 twips is 1.6 mm at the sides and 45 is 0.8 mm at the top. The header
    // width test below counts on the same 1.6 mm.
    EXPECT_EQ(doc.str("w:tblPr/w:tblCellMar/w:left/@w:w", data), "91");
    EXPECT_EQ(doc.str("w:tblPr/w:tblCellMar/w:top/@w:w", data), "45");
    EXPECT_EQ(doc.str("w:tr[1]/w:tc[1]/w:tcPr/w:shd/@w:fill", data), "17293B");
    EXPECT_EQ(doc.count("w:tr[2]/w:tc/w:tcPr/w:shd", data), 0);
    // Row 1 is table row 2 in XPath terms of the body and row 3 with the header, so body row n is
    // tr[n + 2]. The row fill wins over the stripe that body row 3 shows below.
    EXPECT_EQ(doc.strs("w:tr[3]/w:tc/w:tcPr/w:shd/@w:fill", data), (Lines{"FBE3D3", "FBE3D3", "FBE3D3"}));
    EXPECT_EQ(doc.strs("w:tr[4]/w:tc/w:tcPr/w:shd/@w:fill", data), (Lines{"F2C94C"}));
    EXPECT_EQ(doc.strs("w:tr[5]/w:tc/w:tcPr/w:shd/@w:fill", data), (Lines{"F6F3EE", "F6F3EE", "F6F3EE"}));
    EXPECT_EQ(doc.str("w:tr[2]/w:tc[1]//w:r/w:rPr/w:color/@w:val", data), "B4532A");
    EXPECT_EQ(doc.str("w:tr[2]/w:tc[2]/w:p/w:pPr/w:jc/@w:val", data), "right");

    // The completeness grid: band over all columns, vertical headings in a
    // row exactly 30 mm high, gradient fills, white ink on the dark ends.
    xmlNodePtr grid = doc.nodes("//w:tbl[w:tr[1]//w:t='DHIS2 completeness']").at(0);
    // Four is the unit column plus the three value columns.
    EXPECT_EQ(doc.str("w:tr[1]/w:tc[1]/w:tcPr/w:gridSpan/@w:val", grid), "4");
    EXPECT_EQ(doc.str("w:tr[1]/w:tc[1]/w:tcPr/w:shd/@w:fill", grid), "E7E9EE");
    EXPECT_EQ(doc.str("w:tr[2]/w:trPr/w:trHeight/@w:val", grid), "1701");
    EXPECT_EQ(doc.str("w:tr[2]/w:trPr/w:trHeight/@w:hRule", grid), "exact");
    // Three, not four: the unit heading stays horizontal.
    EXPECT_EQ(doc.count("w:tr[2]/w:tc/w:tcPr/w:textDirection[@w:val='btLr']", grid), 3);
    EXPECT_EQ(doc.strs("w:tr[3]/w:tc/w:tcPr/w:shd/@w:fill", grid), (Lines{"C0283A", "F69A4F", "4A9E5C"}));
    EXPECT_EQ(doc.str("w:tr[3]/w:tc[2]//w:color/@w:val", grid), "FFFFFF");
    EXPECT_EQ(doc.str("w:tr[3]/w:tc[3]//w:color/@w:val", grid), "1A1A1A");
    EXPECT_EQ(doc.str("w:tr[3]/w:tc[2]//w:sz/@w:val", grid), "11");
    // A bold element without a value means on, so this counts real bold and passes over runs that
    // switch it off.
    EXPECT_EQ(doc.count("w:tr[last()]/w:tc[position()>1]//w:r/w:rPr/w:b[not(@w:val)]", grid), 3);
    // Each paragraph of the grid is tied to the next, which holds the table together on a page
    // with the legend and caption that follow it.
    EXPECT_EQ(doc.count(".//w:p[not(w:pPr/w:keepNext)]", grid), 0);
    // The legend line and the centred caption follow it.
    xmlNodePtr legend = doc.nodes("following-sibling::w:p[1]", grid).at(0);
    EXPECT_EQ(doc.str("w:r[1]/w:t", legend), "Completeness: ");
    // The legend key is a square character coloured with the fill it explains, not a shaded cell.
    EXPECT_EQ(doc.str("w:r[2]/w:t", legend), "\u25A0");
    EXPECT_EQ(doc.str("w:r[2]/w:rPr/w:color/@w:val", legend), "C0283A");
    EXPECT_EQ(doc.str("following-sibling::w:p[2]/w:pPr/w:pStyle/@w:val", grid), "Caption");

    // The coherence grid: one group cell over its four columns, the unit
    // cell merged down over the group and header rows.
    xmlNodePtr coh = doc.nodes("//w:tbl[w:tr[1]//w:t='Coherence']").at(0);
    EXPECT_EQ(doc.str("w:tr[2]/w:tc[2]/w:tcPr/w:gridSpan/@w:val", coh), "4");
    EXPECT_EQ(doc.str("w:tr[2]/w:tc[2]//w:t", coh), "Tested >= positive");
    EXPECT_EQ(doc.str("w:tr[2]/w:tc[1]/w:tcPr/w:vMerge/@w:val", coh), "restart");
    // A missing value and "continue" mean the same for a vertical merge, so either form is
    // accepted.
    EXPECT_EQ(doc.count("w:tr[3]/w:tc[1]/w:tcPr/w:vMerge[not(@w:val) or @w:val='continue']", coh), 1);
    EXPECT_EQ(doc.str("w:tr[2]/w:tc[1]//w:t", coh), "Unit");
    // The unit column is cell 1, so cell 4 is B/A, the one given the ratio colours.
    EXPECT_EQ(doc.str("w:tr[4]/w:tc[4]/w:tcPr/w:shd/@w:fill", coh), "FFC000");

    // The scorecard annex grid: its own unit heading and lavender labels.
    xmlNodePtr sc = doc.nodes("//w:tbl[w:tr[1]//w:t='January 2026']").at(0);
    EXPECT_EQ(doc.str("w:tr[2]/w:tc[1]//w:t", sc), "Organisation unit / Data");
    EXPECT_EQ(doc.str("w:tr[3]/w:tc[1]/w:tcPr/w:shd/@w:fill", sc), "E3E7F3");
    EXPECT_EQ(doc.str("w:tr[3]/w:tc[2]/w:p/w:pPr/w:jc/@w:val", sc), "right");

    // Cover band and tiles.
    xmlNodePtr band = doc.nodes("//w:tbl[.//w:t='MALARIA DATA REVIEW']").at(0);
    EXPECT_EQ(doc.str(".//w:tcBorders/w:left/@w:sz", band), "48");
    EXPECT_EQ(doc.str(".//w:tcBorders/w:left/@w:color", band), "E8833A");
    // 3969 twips is 70 mm, and "atLeast" lets the band grow when the title needs more room. The
    // border size 48 is 6 pt and the letter spacing 40 is 2 pt.
    EXPECT_EQ(doc.str("w:tr/w:trPr/w:trHeight/@w:val", band), "3969");
    EXPECT_EQ(doc.str("w:tr/w:trPr/w:trHeight/@w:hRule", band), "atLeast");
    EXPECT_EQ(doc.str(".//w:r[w:t='MALARIA DATA REVIEW']/w:rPr/w:spacing/@w:val", band), "40");
    xmlNodePtr tiles = doc.nodes("//w:tbl[.//w:t='Reporting rate']").at(0);
    EXPECT_EQ(doc.strs(".//w:tcBorders/w:top/@w:color", tiles), (Lines{"2E5E8C", "17293B", "E8833A", "D9622B"}));
    // Four equal tiles share the text width: 170 / 4 = 42.5 mm, or 2409 twips.
    EXPECT_EQ(doc.strs("w:tblGrid/w:gridCol/@w:w", tiles), (Lines{"2409", "2409", "2409", "2409"}));
    // The cover's bracketed name in red italic, the note's lead in band blue.
    EXPECT_EQ(doc.str("//w:r[w:t='[Name]']/w:rPr/w:color/@w:val"), "C00000");
    // Two such runs: one from the cover's "Prepared by" detail, where the bracket is split from
    // the words after it, and one from the signature.
    EXPECT_EQ(doc.count("//w:r[w:t='[Name]']/w:rPr/w:i[not(@w:val)]"), 2);
    EXPECT_EQ(doc.str("//w:r[w:t='Recognised for a clean month:']/w:rPr/w:color/@w:val"), "2E5E8C");
    // The signature's second line is bold throughout.
    EXPECT_EQ(doc.count("//w:p[w:r/w:t='[Name]'][not(ancestor::w:tbl)]/w:r/w:rPr/w:b[not(@w:val)]"), 1);
}

// A French letter shows its tables as "Tableau"; the punctuation and the
// sequence names stay, so the lists still collect every caption.
TEST(WriterDocument, CaptionsInTheLettersLanguage) {
    struct Case {
        std::string lang, table, toc;
    };
    for (const Case& c : {Case{"en", "Table", "Right-click and choose Update Field to build this list."},
                          Case{"fr", "Tableau", "Clic droit puis Mettre \u00E0 jour les champs pour construire cette liste."}}) {
        SCOPED_TRACE(c.lang);
        // The language is not a property of the writer, so it has to be set before the captions
        // are made.
        corvane::core::i18n::set_lang(c.lang);
        Writer w;
        w.front_lists("Contents", "Tables", "Figures", c.toc);
        w.start_body("Dunor");
        w.table("Key figures", {"Indicator", "Value"}, {{"Tested", "400"}}, {80, 40});
        w.table("Checks", {"Check", "Result"}, {{"C1", "ok"}}, {80, 40});
        // Adds a numbered caption without a grid, which takes the next figure number just as a
        // grid would.
        w.caption("Figure", "Completeness dashboard", true);
        // Writes the captions made so far into the lists, so it comes after the last caption and
        // before the save. The demo letter skips it and therefore still shows the hint there.
        w.seed_contents();
        const fs::path file = w.save(corvane::testing::output_dir("malaria_letter") / ("captions_" + c.lang + ".docx"));
        // Put back straight after the save, so that a failing check below cannot leave other tests
        // running in French.
        corvane::core::i18n::set_lang("en");

        Xml doc(file, "word/document.xml");
        Lines shown;
        for (xmlNodePtr p : doc.nodes("//w:body/w:p[w:pPr/w:pStyle/@w:val='Caption']")) {
            std::string text;
            // A caption is spread over several runs, with its number in a field, so the pieces are
            // joined before comparing.
            for (const std::string& t : doc.strs(".//w:t", p)) text += t;
            shown.push_back(text);
        }
        EXPECT_EQ(shown, (Lines{c.table + " 1. Key figures", c.table + " 2. Checks", "Figure 1. Completeness dashboard"}));
        EXPECT_EQ(doc.strs("//w:instrText[starts-with(., ' SEQ')]"),
                  (Lines{" SEQ Table \\* ARABIC ", " SEQ Table \\* ARABIC ", " SEQ Figure \\* ARABIC "}));
        // The list of tables, written in, names both tables.
        const std::string list = "//w:body/w:p[.//w:instrText[contains(., '\"Table\"')]]";
        EXPECT_EQ(doc.strs(list + "//w:t"), (Lines{c.table + " 1. Key figures", c.table + " 2. Checks"}));
    }
}

TEST(WriterDocument, LibreOfficeOpensTheDemo) {
    // The converter is optional on a machine; without it the test is skipped and does not fail.
    if (!corvane::testing::have_soffice()) GTEST_SKIP() << "no LibreOffice";
    const fs::path file = write_demo();
    std::string log;
    auto pdf = corvane::testing::soffice_convert(file, "pdf", file.parent_path(), &log);
    // Must stop here on failure, because the path is dereferenced next; the converter's log
    // becomes the message.
    ASSERT_TRUE(pdf) << log;
    EXPECT_GE(corvane::testing::pdf_page_count(*pdf), 4);
}

// Saving does not use the writer up: the same content can go to a second path, and after a refused
// save more text can be added and saved under another name.
TEST(WriterSave, SavesTwiceRefusesMissingFoldersAndReportsLockedFiles) {
    corvane::testing::TempDir dir;
    Writer w;
    w.para("hello");
    EXPECT_EQ(w.save(dir.path() / "a.docx"), dir.path() / "a.docx");
    EXPECT_EQ(w.save(dir.path() / "b.docx"), dir.path() / "b.docx");
    EXPECT_EQ(Xml(dir.path() / "a.docx", "word/document.xml").str("//w:t"), "hello");
    EXPECT_EQ(Xml(dir.path() / "b.docx", "word/document.xml").str("//w:t"), "hello");
    // A missing folder is an error and is not created on the way.
    EXPECT_THROW(w.save(dir.path() / "missing" / "c.docx"), std::system_error);
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    // LibreOffice leaves a file of this name beside a document it has open. Its presence alone
    // makes the save report a lock, even though a.docx could be written a moment ago.
    corvane::base::write_file_atomic(dir.path() / ".~lock.a.docx#", "user");
    EXPECT_THROW(w.save(dir.path() / "a.docx"), corvane::office::FileLockedError);
    w.para("still usable");
    EXPECT_NO_THROW(w.save(dir.path() / "a_1437.docx"));
}

namespace {

// The scorecard table's columns as the section gives them: six value
// columns of 17.8 mm beside a 52 mm facility column.
const std::vector<std::string> kScoreHeader{"Rank",
                                            "Facility",
                                            "MAR completeness",
                                            "MAR promptness",
                                            "Positivity rate",
                                            "Proportional morbidity",
                                            "Proportional mortality",
                                            "Severe cases"};

// Widths in millimetres: 11 + 52 + 6 * 17.83 = 170, the full text width, so a wider heading has to
// take its room from another column.
std::vector<double> score_widths() {
    std::vector<double> widths{11, 52};
    for (int i = 0; i < 6; ++i) widths.push_back((word::TEXT_W - 63) / 6.0);
    return widths;
}

}  // namespace

TEST(WriterLayout, NoHeaderBreaksInsideAWord) {
    const auto& m = corvane::office::text_measurer();
    struct Case {
        const char* name;
        std::vector<std::string> header;
        std::vector<double> widths;
        double size;
    };
    const Case cases[] = {
        {"the scorecard at 8.5 pt", kScoreHeader, score_widths(), 8.5},
        {"French headers", {"Rang", "Formation", "Compl\u00E9tude RMA", "Promptitude RMA", "Taux de positivit\u00E9",
                            "Morbidit\u00E9 proportionnelle", "Mortalit\u00E9 proportionnelle", "Cas graves"},
         score_widths(), 8.5},
        {"wide enough already", {"Indicator", "Value", "Comment"}, {72, 38, 60}, 9},
    };
    // Points per millimetre; widths are given in millimetres but text is measured in points.
    constexpr double kPt = 72.0 / 25.4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto head = word::header_layout(c.header, c.widths, c.size, 1.6);
        ASSERT_EQ(head.widths.size(), c.widths.size());
        double total = 0, given = 0;
        for (std::size_t i = 0; i < c.widths.size(); ++i) {
            total += head.widths[i];
            given += c.widths[i];
            // Measured in bold at the size the layout returns, not the size asked for, because
            // that is the size the header is set in.
            const double word = corvane::office::longest_word(m, c.header[i], {"Calibri", head.size, true});
            // The 3.2 mm is the 1.6 mm padding on both sides. A 17.83 mm column is about 50.5 pt,
            // which leaves about 41.5 pt for its longest word.
            EXPECT_GE(head.widths[i] * kPt, word + 3.2 * kPt) << c.header[i];
        }
        // Room may move between columns but the table as a whole keeps its width; the tolerance
        // covers rounding in the sums.
        EXPECT_NEAR(total, given, 1e-6);
    }
    // A table whose widths are already wide enough keeps them.
    EXPECT_EQ(word::header_layout({"Indicator", "Value", "Comment"}, {72, 38, 60}, 9, 1.6).widths,
              (std::vector<double>{72, 38, 60}));

    // The Word table carries the widths and the header size.
    Writer w;
    w.table("Scorecard", kScoreHeader, {{"1", "Alpha", "100", "100", "50", "10", "0", "5"}}, score_widths(),
            [] { word::TableOptions o; o.size = 8.5; return o; }());
    const auto head = word::header_layout(kScoreHeader, score_widths(), 8.5, 1.6);
    const auto widths = w.doc->tables().back().column_widths();
    ASSERT_EQ(widths.size(), kScoreHeader.size());
    for (std::size_t i = 0; i < widths.size(); ++i)
        EXPECT_EQ(widths[i], word::mm_twips(head.widths[i]) * corvane::office::docx::kEmuPerTwip) << kScoreHeader[i];
    EXPECT_GT(head.widths[3], score_widths()[3]);  // "completeness" needed more room
    EXPECT_LT(head.widths[1], score_widths()[1]);  // the facility column gave it
}

// Word joins two tables that follow each other with nothing in between, and a box is itself a
// table, so a paragraph has to stand between them.
TEST(WriterLayout, ABoxAfterATableStandsApart) {
    Writer w;
    w.table("Findings", {"Facility", "Month", "Finding", "Action required"}, {{"Alpha", "March 2026", "Blank", "Enter"}},
            {30, 30, 50, 60});
    w.box("**Action:** Complete every variable.", "action");
    w.box("**Note:** A second box.", "note");
    const fs::path file = corvane::testing::output_dir("malaria/writer") / "box_after_table.docx";
    w.save(file);
    Xml doc(file, "word/document.xml");
    // The findings table, a paragraph, the first box: three blocks, never
    // one table of two parts; a box after a box's own spacing paragraph too.
    const auto tables = doc.nodes("/w:document/w:body/w:tbl");
    ASSERT_EQ(tables.size(), 3u);
    for (xmlNodePtr t : tables) {
        // The first table opens the body and has nothing before it to check.
        if (t == tables.front()) continue;
        // On this axis [1] is the nearest element before the table, not the first in the body.
        EXPECT_EQ(doc.str("local-name(preceding-sibling::*[1])", t), "p");
    }
    // One row shows that the first box took in no rows from the findings table.
    EXPECT_EQ(doc.count("w:tr", tables[1]), 1);
}
