// Pipe tables drawn as Word tables: header row, separators and right
// alignment, column count, sizes, grades and tiles, gaps, row flags,
// captions and symbol grids.
#include <gtest/gtest.h>

#include "core/render/docx.hpp"
#include "render_support.hpp"

namespace d = corvane::core::render::docx;
using corvane::testing::docx_read::Xml;
using Lines = std::vector<std::string>;

namespace {

std::string draw(const Lines& rows, const std::optional<std::string>& caption = std::nullopt, bool matrix = false,
                 const d::Profile& profile = d::DISTRICT_PROFILE) {
    d::Renderer r(profile, ".");
    r.table(rows, caption, matrix);
    return corvane::testing::render_fixture::body_xml(r);
}

// Cell (row, col) from 1 of the first table.
std::string cell(int row, int col) {
    return "//w:body/w:tbl[1]/w:tr[" + std::to_string(row) + "]/w:tc[" + std::to_string(col) + "]";
}

TEST(Tables, HeaderRowSeparatorAndRightAlignment) {
    Xml x(draw({"| A | B |", "|---|---:|", "| x | 12 |"}));
    EXPECT_EQ(x.count("//w:tbl/w:tr"), 2);
    EXPECT_EQ(x.count("//w:tbl/w:tblGrid/w:gridCol"), 2);
    EXPECT_EQ(x.str("//w:tblPr/w:tblStyle/@w:val"), "TableGrid");
    EXPECT_EQ(x.str("//w:tblPr/w:tblLayout/@w:type"), "autofit");
    for (int c = 1; c <= 2; ++c) {
        EXPECT_EQ(x.str(cell(1, c) + "/w:tcPr/w:shd/@w:fill"), "F2F2F2");
        EXPECT_EQ(x.count(cell(1, c) + "//w:rPr/w:b[not(@w:val)]"), 1);
        EXPECT_EQ(x.str(cell(1, c) + "//w:rPr/w:color/@w:val"), "000000");
        EXPECT_EQ(x.count(cell(1, c) + "//w:jc"), 0);  // a header keeps the style's alignment
        EXPECT_EQ(x.count(cell(2, c) + "/w:tcPr/w:shd"), 0);
        EXPECT_EQ(x.count(cell(2, c) + "//w:rPr/w:color"), 0);
        EXPECT_EQ(x.count(cell(2, c) + "//w:rPr/w:b[@w:val='0']"), 1);
        EXPECT_EQ(x.str(cell(2, c) + "//w:rFonts/@w:ascii"), "Calibri");
        EXPECT_EQ(x.str(cell(2, c) + "//w:sz/@w:val"), "16");
    }
    EXPECT_EQ(x.count(cell(2, 1) + "//w:jc"), 0);
    EXPECT_EQ(x.str(cell(2, 2) + "//w:jc/@w:val"), "right");
    // Repeated header row, no row broken across pages.
    EXPECT_EQ(x.count("//w:tr[1]/w:trPr/w:tblHeader[@w:val='true']"), 1);
    EXPECT_EQ(x.count("//w:tr/w:trPr/w:tblHeader"), 1);
    EXPECT_EQ(x.count("//w:tr/w:trPr/w:cantSplit[@w:val='true']"), 2);

    // Without its separator: the same cells and header, no right alignment.
    Xml y(draw({"| A | B |", "| x | 12 |"}));
    EXPECT_EQ(y.strs("//w:tc"), (Lines{"A", "B", "x", "12"}));
    EXPECT_EQ(y.str(cell(1, 1) + "/w:tcPr/w:shd/@w:fill"), "F2F2F2");
    EXPECT_EQ(y.count("//w:jc"), 0);
}

TEST(Tables, SeparatorRows) {
    // Every separator row is dropped; only the first one aligns.
    Xml x(draw({"| a | b |", "|---|---:|", "| 1 | 2 |", "|---:|---|", "| 3 | 4 |"}));
    EXPECT_EQ(x.strs("//w:tc"), (Lines{"a", "b", "1", "2", "3", "4"}));
    EXPECT_EQ(x.strs("//w:tc[w:p/w:pPr/w:jc/@w:val='right']"), (Lines{"2", "4"}));
    // Left and centred markers align nothing.
    Xml c(draw({"| a | b |", "|:---:|:---|", "| 1 | 2 |"}));
    EXPECT_EQ(c.count("//w:jc"), 0);
    // Two dashes are no separator; an empty cell spoils one.
    Xml t(draw({"|--|", "| --- | | --- |"}));
    EXPECT_EQ(t.strs("//w:tc"), (Lines{"--", "", "", "---", "", "---"}));
    // A table of separators only writes nothing, not even its caption.
    Xml n(draw({"|---|---|"}, std::string("Never shown")));
    EXPECT_EQ(n.count("//w:body/*[not(self::w:sectPr)]"), 0);
}

TEST(Tables, ColumnsAndSizes) {
    Xml x(draw({"| a | b |", "| 1 | 2 | 3 | 4 | 5 |", "| x | y | z |"}));
    EXPECT_EQ(x.count("//w:tblGrid/w:gridCol"), 5);
    EXPECT_EQ(x.count("//w:tr[1]/w:tc"), 5);
    EXPECT_EQ(x.count("//w:tr[1]/w:tc/w:tcPr/w:shd[@w:fill='F2F2F2']"), 5);  // missing header cells too
    EXPECT_EQ(x.strs("//w:tr[3]/w:tc"), (Lines{"x", "y", "z", "", ""}));

    struct Case {
        int columns;
        const d::Profile* profile;
        double size;
    };
    for (const Case& c : {Case{8, &d::DISTRICT_PROFILE, 8}, Case{9, &d::DISTRICT_PROFILE, 6},
                          Case{8, &d::REGIONAL_PROFILE, 10}, Case{9, &d::REGIONAL_PROFILE, 8},
                          Case{9, &d::ACTION_PROFILE, 7}}) {
        SCOPED_TRACE(c.profile->name + " " + std::to_string(c.columns));
        std::string wide = "|";
        for (int i = 0; i < c.columns; ++i) wide += " h |";
        Xml w(draw({wide, "| short row |"}, std::nullopt, false, *c.profile));
        const std::string half = std::to_string(static_cast<int>(c.size * 2));
        // Every cell of both rows, the padded ones of the short row included.
        EXPECT_EQ(w.count("//w:r/w:rPr/w:sz"), 2 * c.columns);
        EXPECT_EQ(w.count("//w:r/w:rPr/w:sz[@w:val='" + half + "']"), 2 * c.columns);
        EXPECT_EQ(w.str("//w:r/w:rPr/w:rFonts/@w:ascii"), c.profile->table_font);
        EXPECT_EQ(w.str(cell(1, 1) + "/w:tcPr/w:shd/@w:fill"), c.profile->header_fill);
        EXPECT_EQ(w.str(cell(1, 1) + "//w:color/@w:val"), c.profile->header_ink.hex());
    }
    // A profile without a header fill shades no header cell.
    d::Profile plain = d::DISTRICT_PROFILE;
    plain.header_fill = "";
    Xml p(draw({"| A |", "| b |"}, std::nullopt, false, plain));
    EXPECT_EQ(p.count("//w:shd"), 0);
}

TEST(Tables, CellTexts) {
    struct Case {
        std::string cell;
        std::string text;   // shown text, line breaks as "\n"
        std::string fill;   // "" for none
        std::string ink;    // "" for none
        bool bold;
        bool italic;
    };
    const std::vector<Case> cases = {
        {"{{G}} 95%", "95%", "00B050", "FFFFFF", true, false},
        {"{{Y}} 78%", "78%", "FFFF00", "000000", true, false},
        {"{{R}} 12", "12", "FF0000", "FFFFFF", true, false},
        {"{{B}} 104%", "104%", "00B0F0", "000000", true, false},
        {"{{g}} 95%", "95%", "BBF7D0", "000000", false, false},
        {"{{y}} !", "!", "FDE68A", "000000", false, false},
        {"{{r}} x", "x", "FCA5A5", "000000", false, false},
        {"{{n}}", "", "E5E7EB", "374151", false, false},
        {"{{a}} n/a", "n/a", "F3F4F6", "6B7280", false, false},
        {"{{g}} **bold**", "bold", "BBF7D0", "000000", true, false},
        {"{{G}}{{R}} two", "{{R}} two", "00B050", "FFFFFF", true, false},
        {"x {{G}}", "x {{G}}", "", "", false, false},
        {"{{X}} no", "{{X}} no", "", "", false, false},
        {"**Total** 240", "Total 240", "", "", true, false},
        {"[to be completed]", "[to be completed]", "", "C00000", false, true},
        {"{{G}} [to be completed]", "[to be completed]", "00B050", "FFFFFF", true, false},
        {"**[x]**", "[x]", "", "", true, false},
        {"see [x]", "see [x]", "", "", false, false},
        {"{{Y}} 1. Train<br>2. Check<br>3. Report", "1. Train\n2. Check\n3. Report", "FFFF00", "000000", true, false},
        {"one<br>two", "one\ntwo", "", "", false, false},
        {"a *single* star", "a *single* star", "", "", false, false},
        {"-", "-", "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        Xml x(draw({"| H | V |", "| row | " + c.cell + " |"}));
        const std::string at = cell(2, 2);
        EXPECT_EQ(x.count(at + "/w:p"), 1);
        EXPECT_EQ(x.count(at + "/w:p/w:r"), 1);
        std::string text;
        for (xmlNodePtr n : x.nodes(at + "/w:p/w:r/*")) {
            std::string name = reinterpret_cast<const char*>(n->name);
            if (name == "t") text += x.str(".", n);
            if (name == "br") text += "\n";
        }
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(x.str(at + "/w:tcPr/w:shd/@w:fill"), c.fill);
        EXPECT_EQ(x.count(at + "/w:tcPr/w:shd"), c.fill.empty() ? 0 : 1);
        EXPECT_EQ(x.str(at + "//w:rPr/w:color/@w:val"), c.ink);
        EXPECT_EQ(x.count(at + "//w:rPr/w:b[not(@w:val)]"), c.bold ? 1 : 0);
        EXPECT_EQ(x.count(at + "//w:rPr/w:b[@w:val='0']"), c.bold ? 0 : 1);
        EXPECT_EQ(x.count(at + "//w:rPr/w:i"), c.italic ? 1 : 0);
    }
}

TEST(Tables, LongTablesKeepEveryRowInOrder) {
    // Rows are written in batches of finished rows: the batch edges, a
    // lone last row and the header's repetition hold across them.
    for (const int body_rows : {199, 200, 201, 450}) {
        SCOPED_TRACE(body_rows);
        Lines rows{"| Unit | Check | N |", "|---|---|---:|"};
        Lines texts{"Unit", "Check", "N"};
        for (int i = 0; i < body_rows; ++i) {
            const std::string n = std::to_string(i);
            rows.push_back("| Unit " + n + " <&> | " + (i % 7 ? "outlier" : "[missing]") + " | " + n + " |");
            for (const std::string& t : {"Unit " + n + " <&>", std::string(i % 7 ? "outlier" : "[missing]"), n})
                texts.push_back(t);
        }
        Xml x(draw(rows));
        EXPECT_EQ(x.count("//w:tbl"), 1);
        EXPECT_EQ(x.count("//w:tbl/w:tr"), body_rows + 1);
        EXPECT_EQ(x.strs("//w:tc"), texts);
        EXPECT_EQ(x.count("//w:tr/w:trPr/w:tblHeader"), 1);
        EXPECT_EQ(x.count("//w:tr[1]/w:trPr/w:tblHeader[@w:val='true']"), 1);
        EXPECT_EQ(x.count("//w:tr/w:trPr/w:cantSplit[@w:val='true']"), body_rows + 1);
        EXPECT_EQ(x.count("//w:tc[3]//w:jc[@w:val='right']"), body_rows);
        EXPECT_EQ(x.count("//w:tc//w:i"), (body_rows + 6) / 7);
        EXPECT_EQ(x.str(cell(body_rows + 1, 1) + "/w:tcPr/w:tcW/@w:w"), x.str("//w:tblGrid/w:gridCol[1]/@w:w"));
    }
}

// Body rows of one shape are written from the markup of one row built in
// the tree; a row whose text that markup cannot hold (kept spaces) is built
// whole. Both give the same markup but for the text itself.
TEST(Tables, RowsOfOneShapeAreWrittenAsTheRowsBuiltWhole) {
    const std::string shape = "| {{G}} 95% | **Total** | [to be completed] |  | {{r}} ";
    const std::string xml = draw({"| A | B | C | D | E | F |", "|---|---|---|---|---|---:|",
                                  shape + "x | \u00C9cole <b> & \"c\" |", shape + "x | a  b |",
                                  shape + "y | D\u00E9j\u00E0 &amp; |"});
    std::vector<std::string> rows;
    for (std::size_t at = xml.find("<w:tr>"); at != std::string::npos; at = xml.find("<w:tr>", at + 1))
        rows.push_back(xml.substr(at, xml.find("</w:tr>", at) + 7 - at));
    ASSERT_EQ(rows.size(), 4u);
    auto with_text = [](std::string row, const std::string& from, const std::string& to) {
        const std::size_t at = row.rfind(from);
        return at == std::string::npos ? std::string("(no " + from + ")") : row.replace(at, from.size(), to);
    };
    const std::string built_whole = with_text(rows[2], "<w:t xml:space=\"preserve\">a  b</w:t>", "<w:t>TEXT</w:t>");
    EXPECT_EQ(with_text(rows[1], "<w:t>\u00C9cole &lt;b&gt; &amp; \"c\"</w:t>", "<w:t>TEXT</w:t>"), built_whole);
    const std::string other =
        with_text(with_text(rows[3], "<w:t>D\u00E9j\u00E0 &amp;amp;</w:t>", "<w:t>TEXT</w:t>"), "<w:t>y</w:t>", "<w:t>x</w:t>");
    EXPECT_EQ(other, built_whole);
}

// An ordinary table starts at widths that follow its text: the long
// column gets the room, no column is narrower than its longest word, the
// header may wrap between its words, and the columns fill the text width.
TEST(Tables, StartWidthsFollowTheMeasuredText) {
    const std::string element = "RMA2024_4.2_34.Nombre d'enfants vaccin\u00E9s (Penta 1) en strat\u00E9gie fixe et avanc\u00E9e";
    d::Renderer r(d::DISTRICT_PROFILE, ".");
    r.table({"| Indicator | Facilities reporting | Element read |", "|---|---:|---|", "| Penta 1 | 24 | " + element + " |",
             "| Penta 2 | 3 | RMA2024_4.2_35.Nombre |"},
            std::nullopt);
    Xml x(corvane::testing::render_fixture::body_xml(r));
    const corvane::office::docx::Section section = r.document().last_section();
    std::vector<long long> widths;
    for (const auto& w : x.strs("//w:tblGrid/w:gridCol/@w:w")) widths.push_back(std::stoll(w));
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_GT(widths[2], widths[0] + widths[1]);
    EXPECT_LT(widths[1], widths[2] / 3);  // "Facilities reporting" wraps
    // "RMA2024_4.2_34.Nombre" on one line at 8 pt takes well over an inch.
    EXPECT_GT(widths[2], 1440);
    long long total = 0;
    for (long long w : widths) total += w;
    const long long usable = d::dxa(section.page_width() - section.left_margin() - section.right_margin());
    EXPECT_NEAR(static_cast<double>(total), static_cast<double>(usable), 3.0);
    // Every cell of a column takes its column's width.
    for (int c = 1; c <= 3; ++c)
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(x.number(cell(row, c) + "/w:tcPr/w:tcW/@w:w"), widths[static_cast<std::size_t>(c - 1)]);
}

TEST(Tables, SummaryTiles) {
    Xml x(draw({"| {{R}}  12<br>Stock-outs | H2 |", "| {{R}}  12<br>**Stock**-outs | {{G}} **95%** <br> Complete |"}));
    // In the header row the same text is an ordinary cell.
    EXPECT_EQ(x.count(cell(1, 1) + "/w:p"), 1);
    EXPECT_EQ(x.count(cell(1, 1) + "//w:br"), 1);
    EXPECT_EQ(x.str(cell(1, 1) + "/w:tcPr/w:shd/@w:fill"), "FF0000");
    EXPECT_EQ(x.str(cell(1, 1) + "//w:color/@w:val"), "FFFFFF");
    // In a body row: figure over label, centred, in the grade's ink on its fill.
    for (auto [col, figure, label, fill, ink] : {std::tuple{1, "12", "Stock-outs", "FF0000", "FFFFFF"},
                                                 std::tuple{2, "95%", "Complete", "00B050", "FFFFFF"}}) {
        SCOPED_TRACE(figure);
        const std::string at = cell(2, col);
        EXPECT_EQ(x.strs(at + "/w:p"), (Lines{figure, label}));
        EXPECT_EQ(x.strs(at + "/w:p/w:r/w:rPr/w:sz/@w:val"), (Lines{"28", "16"}));
        EXPECT_EQ(x.count(at + "/w:p[1]/w:r/w:rPr/w:b[not(@w:val)]"), 1);
        EXPECT_EQ(x.count(at + "/w:p[2]/w:r/w:rPr/w:b[@w:val='0']"), 1);
        EXPECT_EQ(x.count(at + "/w:p/w:pPr/w:jc[@w:val='center']"), 2);
        EXPECT_EQ(x.count(at + "/w:p/w:r/w:rPr/w:color[@w:val='" + std::string(ink) + "']"), 2);
        EXPECT_EQ(x.str(at + "/w:tcPr/w:shd/@w:fill"), fill);
        EXPECT_EQ(x.str(at + "/w:tcPr/w:vAlign/@w:val"), "center");
        EXPECT_EQ(x.str(at + "/w:p[1]/w:r/w:rPr/w:rFonts/@w:ascii"), "Calibri");
    }
}

TEST(Tables, CaptionsCountCaptionedTablesOnly) {
    d::Renderer r(d::DISTRICT_PROFILE, ".");
    r.table({"| a |"}, std::string("Stock by month"));
    r.table({"| b |"}, std::nullopt);
    r.table({"| c |"}, std::string(""));
    r.table({"| d |"}, std::string("Second"));
    Xml x(corvane::testing::render_fixture::body_xml(r));
    std::vector<std::string> captions;
    for (xmlNodePtr p : x.nodes("//w:body/w:p[w:pPr/w:pStyle/@w:val='Caption']")) {
        std::string text;
        for (const std::string& t : x.strs(".//w:t", p)) text += t;
        captions.push_back(text);
        // The caption stands directly above its table.
        EXPECT_EQ(x.count("following-sibling::*[1][self::w:tbl]", p), 1);
    }
    EXPECT_EQ(captions, (Lines{"Table 1: Stock by month", "Table 2: Second"}));
    EXPECT_EQ(x.strs("//w:instrText"), (Lines{" SEQ Table \\* ARABIC ", " SEQ Table \\* ARABIC "}));
    EXPECT_EQ(x.count("//w:body/w:tbl"), 4);
}

TEST(Tables, SymbolGrid) {
    Lines rows = {"| Facility | C1 | C2 | C3 |", "|---|---|---:|---|", "| CSI Alpha | \u2713 | {{r}} \u2717 | \u2713 |"};
    d::Renderer r(d::DISTRICT_PROFILE, ".");
    r.table(rows, std::nullopt, true);
    Xml x(corvane::testing::render_fixture::body_xml(r));
    corvane::office::docx::Section section = r.document().last_section();
    EXPECT_EQ(x.str("//w:tblPr/w:tblLayout/@w:type"), "fixed");
    EXPECT_EQ(x.count("//w:tblPr/w:tblLayout"), 1);
    EXPECT_EQ(x.count("//w:r/w:rPr/w:sz[@w:val='13']"), 8);
    EXPECT_EQ(x.count("//w:tc/w:p/w:pPr/w:spacing[@w:before='0'][@w:after='0']"), 8);
    EXPECT_EQ(x.count("//w:tc/w:tcPr/w:vAlign[@w:val='center']"), 8);
    // Symbol columns centred, header included; the name column is not.
    EXPECT_EQ(x.count("//w:tr/w:tc[position()>1]/w:p/w:pPr/w:jc[@w:val='center']"), 6);
    EXPECT_EQ(x.count("//w:tr/w:tc[1]//w:jc"), 0);
    EXPECT_EQ(x.count("//w:jc[@w:val='right']"), 0);
    // Fitted to the portrait text width of the district profile.
    const long long usable = d::dxa(section.page_width() - section.left_margin() - section.right_margin());
    EXPECT_GT(usable, 9000);
    EXPECT_EQ(x.number("//w:tblPr/w:tblW/@w:w"), usable);
    auto widths = x.strs("//w:tblGrid/w:gridCol/@w:w");
    ASSERT_EQ(widths.size(), 4u);
    EXPECT_EQ(widths[1], widths[2]);
    EXPECT_GT(std::stoll(widths[0]), std::stoll(widths[1]));
    EXPECT_EQ(x.count("//w:tr/w:trPr/w:cantSplit"), 2);
    EXPECT_EQ(x.count("//w:tr[1]/w:trPr/w:tblHeader"), 1);
}

}  // namespace
