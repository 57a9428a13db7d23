// Word tables: grid and widths, styles, layout, borders, shading, rows,
// merges and cleared cells.
#include <gtest/gtest.h>

#include "base/error.hpp"
#include "docx_samples_test.hpp"
#include "office/docx.hpp"
#include "office/xml.hpp"
#include "office_test_support.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using namespace corvane::office::docx;
using corvane::testing::ooxml::unzip;
using corvane::testing::ooxml::Xml;
namespace office = corvane::office;
using namespace corvane::testing::office_tests;

// The text width comes from the section, so the margins are set before the table is added. The
// same section then supplies the expected sum.
TEST(DocxTableTest, NewTableSpansTheTextWidthInEqualColumns) {
    Document doc;
    Section s = doc.first_section();
    s.set_margins(inches(0.39), inches(1.18), inches(1), inches(1));
    Table t = doc.add_table(7, 3);
    EXPECT_EQ(t.row_count(), 7);
    EXPECT_EQ(t.column_count(), 3);
    long long sum = 0;
    // Each of the three widths is converted to twips on its own and may drop a fraction, so the
    // sum can miss the text width by a twip or two.
    for (Emu w : t.column_widths()) sum += to_twips(w);
    EXPECT_NEAR(sum, to_twips(s.text_width()), 2);
    // The table stands before the body's section properties.
    EXPECT_TRUE(office::xml::is(xmlNextElementSibling(t.node()), "w:sectPr"));
    // WordprocessingML wants at least one paragraph in a cell, so even an untouched cell must hold
    // one, along with its own width.
    for (const Row& r : t.rows())
        for (const Cell& c : r.cells()) {
            EXPECT_EQ(c.paragraphs().size(), 1u);
            EXPECT_TRUE(office::xml::child(c.tcPr(), "w:tcW"));
        }
    // "Heading 1" is a paragraph style, so a table must refuse it. Indices count from 0: in a 7 x
    // 3 table, row 7 and column 3 are the first ones past the end.
    EXPECT_THROW(t.set_style("Heading 1"), corvane::base::ValueError);
    EXPECT_THROW(t.cell(7, 0), corvane::base::ValueError);
    EXPECT_THROW(t.cell(0, 3), corvane::base::ValueError);
}

TEST(DocxTableTest, PropertiesMergesAndClearedCells) {
    fs::path path = corvane::office::samples::write_table_document(out_dir());
    Xml d(path, "word/document.xml");
    // XPath counts from 1, and the parentheses make [1] apply to the whole result. Only direct
    // children of the body match, so the table nested in the third one does not shift the
    // numbering.
    const std::string t1 = "(//w:body/w:tbl)[1]";
    EXPECT_EQ(d.str("string(" + t1 + "/w:tblPr/w:tblStyle/@w:val)"), "TableGrid");
    EXPECT_EQ(d.str("string(" + t1 + "/w:tblPr/w:tblLayout/@w:type)"), "fixed");
    EXPECT_EQ(d.str("string(" + t1 + "/w:tblPr/w:tblW/@w:type)"), "dxa");
    EXPECT_EQ(d.str("string(" + t1 + "/w:tblPr/w:tblW/@w:w)"), std::to_string(to_twips_truncated(mm(120))));
    // Widths are cut, not rounded: 50 mm is 1,800,000 EMU, which at 635 per twip is 2834.6 and is
    // stored as 2834.
    EXPECT_EQ(d.str("string(" + t1 + "/w:tblGrid/w:gridCol[1]/@w:w)"), std::to_string(to_twips_truncated(mm(50))));
    EXPECT_EQ(d.str("string(" + t1 + "/w:tblPr/w:tblCellMar/w:left/@w:w)"), "60");
    // Header row: repeated, not split, exact height.
    const std::string r1 = t1 + "/w:tr[1]";
    EXPECT_EQ(d.str("string(" + r1 + "/w:trPr/w:tblHeader/@w:val)"), "true");
    EXPECT_EQ(d.str("string(" + r1 + "/w:trPr/w:cantSplit/@w:val)"), "true");
    EXPECT_EQ(d.str("string(" + r1 + "/w:trPr/w:trHeight/@w:hRule)"), "exact");
    // Row heights are in twips, so 400 is 20 pt.
    EXPECT_EQ(d.str("string(" + r1 + "/w:trPr/w:trHeight/@w:val)"), "400");
    EXPECT_EQ(d.str("string(" + t1 + "/w:tr[2]/w:trPr/w:trHeight/@w:hRule)"), "atLeast");
    EXPECT_EQ(d.count(r1 + "/w:tc/w:tcPr/w:shd[@w:val='clear' and @w:color='auto' and @w:fill='4F81BD']"), 3);
    EXPECT_EQ(d.count(r1 + "/w:tc/w:p/w:r/w:rPr/w:color[@w:val='FFFFFF']"), 3);
    // Cell properties.
    const std::string r2 = t1 + "/w:tr[2]";
    EXPECT_EQ(d.str("string(" + r2 + "/w:tc[1]/w:tcPr/w:textDirection/@w:val)"), "btLr");
    EXPECT_EQ(d.str("string(" + r2 + "/w:tc[2]/w:tcPr/w:vAlign/@w:val)"), "center");
    // Only the sides that were set are written; left and right must be absent, not present with an
    // empty value.
    EXPECT_EQ(d.child_names(r2 + "/w:tc[3]/w:tcPr/w:tcBorders"), (std::vector<std::string>{"top", "bottom"}));
    EXPECT_EQ(d.str("string(" + r2 + "/w:tc[3]/w:tcPr/w:tcBorders/w:bottom/@w:color)"), "FFFFFF");
    // Border sizes count eighths of a point, so 24 is a 3 pt line.
    EXPECT_EQ(d.str("string(" + r2 + "/w:tc[3]/w:tcPr/w:tcBorders/w:top/@w:sz)"), "24");
    EXPECT_EQ(d.child_names(r2 + "/w:tc[3]/w:tcPr/w:tcMar"), (std::vector<std::string>{"top", "left", "right"}));
    // Horizontal merge: one cell with gridSpan 2, the text of both.
    const std::string r3 = t1 + "/w:tr[3]";
    // The three grid columns are now covered by two cells, spanning 2 + 1.
    EXPECT_EQ(d.count(r3 + "/w:tc"), 2);
    EXPECT_EQ(d.str("string(" + r3 + "/w:tc[1]/w:tcPr/w:gridSpan/@w:val)"), "2");
    // The merged width is the sum of the cut widths, 2834 + 2267 = 5101. Cutting 90 mm in one go
    // would give 5102, so the order of adding and converting matters.
    EXPECT_EQ(d.str("string(" + r3 + "/w:tc[1]/w:tcPr/w:tcW/@w:w)"),
              std::to_string(to_twips_truncated(mm(50)) + to_twips_truncated(mm(40))));
    EXPECT_EQ(d.count(r3 + "/w:tc[1]/w:p"), 2);
    EXPECT_EQ(d.str("string(" + r3 + "/w:tc[1]/w:p[2])"), "gone into the first");
    // Vertical merge: restart above, continue below, text moved up.
    EXPECT_EQ(d.str("string(" + r3 + "/w:tc[2]/w:tcPr/w:vMerge/@w:val)"), "restart");
    const std::string r4 = t1 + "/w:tr[4]";
    // A vertical merge keeps a cell in every row. The last grid column is therefore cell 2 in row
    // 3, where two cells became one, but cell 3 here.
    EXPECT_EQ(d.str("string(" + r4 + "/w:tc[3]/w:tcPr/w:vMerge/@w:val)"), "continue");
    EXPECT_EQ(d.str("string(" + r4 + "/w:tc[3])"), "");
    EXPECT_EQ(d.str("string(" + r3 + "/w:tc[2])"), "topbelow");
    // A cleared cell keeps its shading and width, and one empty paragraph.
    EXPECT_EQ(d.str("string(" + r4 + "/w:tc[1]/w:tcPr/w:shd/@w:fill)"), "E7E9EE");
    EXPECT_EQ(d.count(r4 + "/w:tc[1]/w:tcPr/w:tcW"), 1);
    EXPECT_EQ(d.count(r4 + "/w:tc[1]/w:p"), 1);
    EXPECT_EQ(d.str("string(" + r4 + "/w:tc[1])"), "");
    // Second table: the accent style, autofit, an added row.
    const std::string t2 = "(//w:body/w:tbl)[2]";
    // The file stores the style's id, which has no spaces, not its display name.
    EXPECT_EQ(d.str("string(" + t2 + "/w:tblPr/w:tblStyle/@w:val)"), "LightGrid-Accent3");
    EXPECT_EQ(d.str("string(" + t2 + "/w:tblPr/w:tblLayout/@w:type)"), "autofit");
    EXPECT_EQ(d.count(t2 + "/w:tr"), 4);
    EXPECT_EQ(d.str("string(" + t2 + "/w:tr[4]/w:tc[1])"), "Added row");
    // Third table: no borders, centred, a nested table followed by a paragraph.
    const std::string t3 = "(//w:body/w:tbl)[3]";
    // Six nil borders here and six names below together show that no edge is missing and none is
    // drawn.
    EXPECT_EQ(d.count(t3 + "/w:tblPr/w:tblBorders/*[@w:val='nil']"), 6);
    EXPECT_EQ(d.child_names(t3 + "/w:tblPr/w:tblBorders"),
              (std::vector<std::string>{"top", "left", "bottom", "right", "insideH", "insideV"}));
    EXPECT_EQ(d.str("string(" + t3 + "/w:tblPr/w:jc/@w:val)"), "center");
    // A cell has to end with a paragraph, so a nested table cannot be its last child.
    EXPECT_EQ(d.count(t3 + "/w:tr[1]/w:tc[1]/w:tbl"), 1);
    EXPECT_TRUE(office::xml::is(
        xmlNextElementSibling(d.nodes(t3 + "/w:tr[1]/w:tc[1]/w:tbl").front()), "w:p"));
    // The full list also shows that no tblStyle is written for this table.
    EXPECT_EQ(d.child_names(t3 + "/w:tblPr"),
              (std::vector<std::string>{"tblW", "jc", "tblBorders", "tblLayout", "tblLook"}));
    EXPECT_EQ(d.child_names(t3 + "/w:tr[2]/w:tc[2]/w:tcPr"), (std::vector<std::string>{"tcW", "shd", "vAlign"}));
}

TEST(DocxTableTest, CellLookupFollowsSpansAndVerticalMerges) {
    Document doc;
    Table t = doc.add_table(3, 4);
    t.cell(0, 0).set_text("a");
    // The merge covers rows 0 to 1 and columns 1 to 2. All four positions must lead to the same
    // top left cell, although row 1 keeps a continuation cell of its own in the XML.
    Cell merged = t.merge(0, 1, 1, 2);
    merged.first_paragraph().add_run("m");
    // Cells are compared by their XML node, which tells whether two lookups found the same
    // element.
    EXPECT_EQ(t.cell(0, 1).node(), merged.node());
    EXPECT_EQ(t.cell(0, 2).node(), merged.node());
    EXPECT_EQ(t.cell(1, 2).node(), merged.node());
    EXPECT_EQ(t.cell(1, 1).node(), merged.node());
    EXPECT_NE(t.cell(1, 3).node(), merged.node());
    EXPECT_EQ(merged.grid_span(), 2);
    EXPECT_EQ(merged.vertical_merge(), "restart");
    // Row 1 has three cells for four columns: column 0, columns 1 to 2 as one, and column 3.
    EXPECT_EQ(t.row(1).cells().size(), 3u);
    // A range that cuts a merged cell is refused.
    EXPECT_THROW(t.merge(0, 2, 0, 3), corvane::base::ValueError);
    // Row 5 lies outside the three rows, so the range is refused rather than clipped.
    EXPECT_THROW(t.merge(0, 0, 5, 0), corvane::base::ValueError);
}
