// Cell shading, note and action boxes, and inline rich text.
#include <gtest/gtest.h>

#include "core/render/docx.hpp"
#include "docx_xpath.hpp"
#include "office/xml.hpp"

namespace d = corvane::core::render::docx;
namespace od = corvane::office::docx;
using corvane::testing::docx_read::save_output;
using corvane::testing::docx_read::Xml;

namespace {

// One run as a test sees it: text and the three formats rich() sets.
struct R {
    // The expected lists below leave trailing members out, so {"text"} means a plain run and
    // {"text", false, true} a red italic one.
    std::string text;
    bool bold = false;
    bool red_italic = false;
    // Lets EXPECT_EQ compare whole vectors of runs, so a missing, extra or misplaced run fails as
    // well as a wrong format.
    friend bool operator==(const R&, const R&) = default;
};

// Found by GoogleTest through the argument's namespace, so a failed comparison prints the runs in
// readable form instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const R& r) {
    return os << "{\"" << r.text << "\"" << (r.bold ? " bold" : "") << (r.red_italic ? " red-italic" : "") << "}";
}

// An unset property reads as off: a run with no bold element and one with bold switched off both
// come back as bold == false.
std::vector<R> read_runs(const od::Paragraph& p) {
    std::vector<R> out;
    for (const od::Run& run : p.runs()) {
        R r{run.text()};
        r.bold = run.bold().value_or(false);
        bool italic = run.italic().value_or(false);
        bool red = run.color().value_or("") == "C00000";
        // R holds a single flag for the pair, so a run that is only red or only italic would read
        // as plain text. Checking the two against each other here makes that half-formatted run
        // fail.
        EXPECT_EQ(italic, red) << "italic and red go together: " << r.text;
        r.red_italic = italic && red;
        out.push_back(r);
    }
    return out;
}

TEST(DocxRich, RunsFromBoldSpansAndGaps) {
    struct Case {
        std::string text;
        std::vector<R> runs;
    };
    // Bold marks are dropped from the output while square brackets stay in it. The span that opens
    // first wins: bold text keeps a bracket pair as plain characters, and a bracket pair keeps its
    // stars. A bracket span ends at the first closing bracket, so "[outer [inner] rest]" gives
    // "[outer [inner]" in red and " rest]" plain. Marks without a partner or with nothing between
    // them stay as text.
    const std::vector<Case> cases = {
        {"Bold for **spans**, red italic for [spans the unit must complete].",
         {{"Bold for "}, {"spans", true}, {", red italic for "}, {"[spans the unit must complete]", false, true}, {"."}}},
        {"**bold**, [to complete]", {{"bold", true}, {", "}, {"[to complete]", false, true}}},
        {"", {}},
        {"plain text only", {{"plain text only"}}},
        {"**a [gap] inside**", {{"a [gap] inside", true}}},
        {"[gap with **stars**]", {{"[gap with **stars**]", false, true}}},
        {"a ** lone", {{"a ** lone"}}},
        {"an [ open", {{"an [ open"}}},
        {"empty [] pair", {{"empty [] pair"}}},
        {"****", {{"****"}}},
        {"*single*", {{"*single*"}}},
        {"**one** and **two**", {{"one", true}, {" and "}, {"two", true}}},
        {"[outer [inner] rest]", {{"[outer [inner]", false, true}, {" rest]"}}},
        {"see [the guide](http://x/y)", {{"see "}, {"[the guide]", false, true}, {"(http://x/y)"}}},
        {"  lead and trail  ", {{"  lead and trail  "}}},
        {"tab\there", {{"tab\there"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        od::Document doc;
        od::Paragraph p = doc.add_paragraph();
        d::rich(p, c.text);
        EXPECT_EQ(read_runs(p), c.runs);
        // A text that begins or ends with a span, such as "**bold**, [to complete]", has nothing
        // before or after it, and that nothing must not become a run.
        for (const od::Run& run : p.runs()) EXPECT_FALSE(run.text().empty());
    }
}

TEST(DocxRich, PlainRunsHaveNoPropertiesAndKeepTheirBlanks) {
    od::Document doc;
    od::Paragraph p = doc.add_paragraph();
    // Added before rich() to show that it appends to a paragraph and does not clear it.
    p.add_run("kept");
    d::rich(p, "a **b** c\td");
    auto file = save_output(doc, "rich_runs.docx");
    Xml x(file, "word/document.xml");
    auto runs = x.nodes("//w:body/w:p[1]/w:r");
    // "kept", "a ", "b" and " c\td" make four. ASSERT rather than EXPECT, because the lines below
    // index up to runs[3].
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(x.str("w:t", runs[0]), "kept");  // existing runs stay in place
    EXPECT_EQ(x.count("w:rPr", runs[1]), 0);
    EXPECT_EQ(x.str("w:t", runs[1]), "a ");
    // XML readers of the format may trim blanks at the edge of w:t unless this attribute is set,
    // which would join "a " to the bold word after it.
    EXPECT_EQ(x.str("w:t/@xml:space", runs[1]), "preserve");
    EXPECT_EQ(x.count("w:rPr/w:b", runs[2]), 1);
    // The tab becomes a w:tab element inside the same run, so the first w:t ends before it and
    // holds only " c".
    EXPECT_EQ(x.str("w:t[1]", runs[3]), " c");
    EXPECT_EQ(x.count("w:tab", runs[3]), 1);
    EXPECT_EQ(x.count("w:rPr", runs[3]), 0);
}

TEST(DocxShade, AppendsOneClearShadingWithTwoAttributes) {
    od::Document doc;
    od::Table t = doc.add_table(1, 2);
    od::Cell cell = t.cell(0, 0);
    // Set before shading on purpose: vAlign comes after shd in the schema, so an appended shd sits
    // out of order in the tree and the save has to sort it.
    cell.set_vertical_alignment(od::VAlign::center);
    d::shade(cell, "00B050");
    // In the tree: the last child of the cell properties, after the width
    // and vertical alignment already there.
    EXPECT_EQ(corvane::office::xml::qname(cell.tcPr()->last), "w:shd");
    auto file = save_output(doc, "shade_cell.docx");
    Xml x(file, "word/document.xml");
    auto shd = x.nodes("//w:tc[1]/w:tcPr/w:shd");
    ASSERT_EQ(shd.size(), 1u);
    // Lists the attribute names exactly, so an additional one such as w:color would fail even with
    // the right fill.
    EXPECT_EQ(Xml::attr_names(shd[0]), (std::vector<std::string>{"w:val", "w:fill"}));
    EXPECT_EQ(x.str("@w:val", shd[0]), "clear");
    EXPECT_EQ(x.str("@w:fill", shd[0]), "00B050");
    // Shading belongs to the one cell passed in; its neighbour in the row stays untouched.
    EXPECT_EQ(x.count("//w:tc[2]/w:tcPr/w:shd"), 0);
    // Saved in schema order: width, shading, vertical alignment.
    EXPECT_EQ(Xml::child_names(x.nodes("//w:tc[1]/w:tcPr")[0]), (std::vector<std::string>{"tcW", "shd", "vAlign"}));
}

TEST(DocxBox, NoteAndActionBoxes) {
    d::Renderer r(d::DISTRICT_PROFILE, ".");
    r.box("Check the **register** of [facility]", "action");
    r.box(" two blanks kept one");
    // A kind that is not known falls back to the note fill, as does a call without a kind; see the
    // fills expected below.
    r.box("unknown kind", "warning");
    // Boxes added from here on belong to a landscape section, so the fourth one must take its
    // width from that page and not from the portrait one.
    r.page_section("LANDSCAPE");
    r.box("wide note", "note");
    auto file = save_output(r.document(), "boxes.docx");
    Xml x(file, "word/document.xml");
    auto tables = x.nodes("//w:body/w:tbl");
    ASSERT_EQ(tables.size(), 4u);
    const char* fills[] = {"FFF4D6", "EEF2F7", "EEF2F7", "EEF2F7"};
    // Portrait text width 11906 - 562 - 1699; landscape 16838 - 1440 - 1440.
    const int widths[] = {9645, 9645, 9645, 13958};
    // The same shape is checked for each box; only the fill and the width differ, looked up by the
    // order of the box() calls.
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(i);
        xmlNodePtr t = tables[i];
        EXPECT_EQ(x.str("w:tblPr/w:tblStyle/@w:val", t), "TableGrid");
        EXPECT_EQ(x.str("w:tblPr/w:tblW/@w:type", t), "auto");
        EXPECT_EQ(x.count("w:tblGrid/w:gridCol", t), 1);
        EXPECT_EQ(x.number("w:tblGrid/w:gridCol/@w:w", t), widths[i]);
        // The grid column and the cell both state the width, and they have to agree with the text
        // width of the section.
        EXPECT_EQ(x.number("w:tr/w:tc/w:tcPr/w:tcW/@w:w", t), widths[i]);
        EXPECT_EQ(x.count("w:tr", t), 1);
        EXPECT_EQ(x.count("w:tr/w:tc", t), 1);
        EXPECT_EQ(x.count("w:tr/w:tc/w:p", t), 1);
        EXPECT_EQ(x.str("w:tr/w:tc/w:tcPr/w:shd/@w:fill", t), fills[i]);
        // The not() also matches a run that has no size at all, so a count of zero means each run
        // states 20 half-points itself.
        EXPECT_EQ(x.count("w:tr/w:tc/w:p/w:r[not(w:rPr/w:sz/@w:val='20')]", t), 0);  // body size 10 pt
        // The spacer paragraph after each box.
        EXPECT_EQ(x.count("following-sibling::*[1][self::w:p]", t), 1);
        // 40 twentieths of a point is 2 pt. The paragraph has no run, so it serves only as a gap.
        EXPECT_EQ(x.number("following-sibling::w:p[1]/w:pPr/w:spacing/@w:after", t), 40);
        EXPECT_EQ(x.count("following-sibling::w:p[1]/w:pPr/w:spacing/@w:before", t), 0);
        EXPECT_EQ(x.count("following-sibling::w:p[1]/w:r", t), 0);
    }
    auto runs = x.nodes("w:tr/w:tc/w:p/w:r", tables[0]);
    // "Check the ", "register", " of " and "[facility]": box text passes through the same bold and
    // bracket rules as rich().
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(x.str("w:t", runs[1]), "register");
    EXPECT_EQ(x.count("w:rPr/w:b", runs[1]), 1);
    EXPECT_EQ(x.str("w:t", runs[3]), "[facility]");
    EXPECT_EQ(x.str("w:rPr/w:color/@w:val", runs[3]), "C00000");
    EXPECT_EQ(x.str("string(w:tr/w:tc/w:p)", tables[1]), " two blanks kept one");
}

// Word and LibreOffice draw two tables with nothing between them as one: a
// box, or a table without a caption, straight after a table starts with a
// paragraph of its own, so the box is never drawn as the table's last row.
TEST(DocxBox, ABoxOrATableAfterATableStandsApart) {
    d::Renderer r(d::DISTRICT_PROFILE, ".");
    // The line of dashes makes no row of its own, so these three lines give a table of two rows.
    r.table({"| District | Deliveries |", "|---|---:|", "| Dunor | 12 |"}, std::nullopt);
    r.box("**Interpretation.** Dunor delivers.");
    r.table({"| a | b |", "|---|---|", "| 1 | 2 |"}, std::nullopt);
    // Two tables in a row with no box between them, the second case that needs a paragraph of its
    // own.
    r.table({"| c | d |", "|---|---|", "| 3 | 4 |"}, std::nullopt);
    auto file = save_output(r.document(), "box_after_table.docx");
    Xml x(file, "word/document.xml");
    EXPECT_EQ(x.count("//w:body/w:tbl"), 4);
    // Selects a table whose very next sibling is another table. A paragraph anywhere else would
    // not help, hence the [1] before the test for w:tbl.
    EXPECT_EQ(x.count("//w:body/w:tbl[following-sibling::*[1][self::w:tbl]]"), 0);
    // The box keeps its one row; the first table its header and its row.
    EXPECT_EQ(x.count("//w:body/w:tbl[1]/w:tr"), 2);
    EXPECT_EQ(x.count("//w:body/w:tbl[2]/w:tr"), 1);
}

}  // namespace
