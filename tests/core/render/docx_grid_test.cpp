// Summary tiles and fixed-width symbol grids.
#include <gtest/gtest.h>

#include "core/render/docx.hpp"
#include "docx_xpath.hpp"
#include "office/text_measure.hpp"
#include "office/xml.hpp"

namespace d = corvane::core::render::docx;
namespace od = corvane::office::docx;
using corvane::testing::docx_read::save_output;
using corvane::testing::docx_read::Xml;

namespace {

// paint_tile() replaces all content of the cell, the marker text and the nested table included,
// but keeps the cell properties. The cell is shaded first so that the test can see the fill
// survive.
TEST(DocxTile, FigureOverLabelInTheGradeInk) {
    od::Document doc;
    od::Table t = doc.add_table(2, 2);
    // cell() counts rows and columns from 0 while XPath counts from 1, so this is tr[2]/tc[1]
    // below.
    od::Cell cell = t.cell(1, 0);
    cell.set_text("{{G}} **85%**<br>Completeness");
    cell.add_table(1, 1);  // a nested table goes too
    d::shade(cell, "00B050");
    d::paint_tile(cell, "85%", "Completeness", "Calibri", d::GRADE_INK.at('G'));
    auto file = save_output(doc, "tile.docx");
    Xml x(file, "word/document.xml");
    xmlNodePtr tc = x.nodes("//w:body/w:tbl/w:tr[2]/w:tc[1]")[0];
    // The properties must come first in a w:tc, and the two paragraphs are all that is left of the
    // content.
    EXPECT_EQ(Xml::child_names(tc), (std::vector<std::string>{"tcPr", "p", "p"}));
    EXPECT_EQ(x.str("w:tcPr/w:shd/@w:fill", tc), "00B050");  // properties stay
    EXPECT_EQ(x.str("w:tcPr/w:vAlign/@w:val", tc), "center");
    struct Line {
        std::string text;
        int half_points;
        std::string bold;
    };
    // Sizes are half points, so the figure is 14 pt and the label 8 pt. An empty bold value stands
    // for a w:b without w:val, which means on, and "0" for an explicit off.
    const Line lines[] = {{"85%", 28, ""}, {"Completeness", 16, "0"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(lines[i].text);
        xmlNodePtr p = x.nodes("w:p", tc)[static_cast<std::size_t>(i)];
        EXPECT_EQ(x.str("w:pPr/w:jc/@w:val", p), "center");
        // Spacing is in twips, 20 to the point: 2 pt before and 1 pt after.
        EXPECT_EQ(x.number("w:pPr/w:spacing/@w:before", p), 40);
        EXPECT_EQ(x.number("w:pPr/w:spacing/@w:after", p), 20);
        ASSERT_EQ(x.count("w:r", p), 1);
        EXPECT_EQ(x.str("w:r/w:t", p), lines[i].text);
        EXPECT_EQ(x.str("w:r/w:rPr/w:rFonts/@w:ascii", p), "Calibri");
        EXPECT_EQ(x.number("w:r/w:rPr/w:sz/@w:val", p), lines[i].half_points);
        // This count is needed beside the next check, because an empty w:val alone would not tell
        // a bare w:b from a missing one.
        EXPECT_EQ(x.count("w:r/w:rPr/w:b", p), 1);
        EXPECT_EQ(x.str("w:r/w:rPr/w:b/@w:val", p), lines[i].bold);
        EXPECT_EQ(x.str("w:r/w:rPr/w:color/@w:val", p), "FFFFFF");
    }
}

// An empty label keeps its paragraph, so a tile has two lines whatever its text.
TEST(DocxTile, EmptyLabelStillGivesTwoParagraphs) {
    od::Document doc;
    od::Cell cell = doc.add_table(1, 1).cell(0, 0);
    d::paint_tile(cell, "12", "", "Arial", d::GRADE_INK.at('n'));
    ASSERT_EQ(cell.paragraphs().size(), 2u);
    EXPECT_EQ(cell.paragraphs()[1].text(), "");
    // value_or turns a missing colour into an ordinary mismatch instead of an access to an empty
    // optional.
    EXPECT_EQ(cell.paragraphs()[0].runs()[0].color().value_or(""), "374151");
}

// The symbol columns share one whole number of twips and the name column takes what is left. For
// 9000 over 5 columns, four columns of 1687 use 6748, which leaves 2252. The total is then exactly
// the usable width, with no twips lost to rounding.
TEST(DocxGrid, WidthsFollowTheFittingRule) {
    struct Case {
        long long usable;
        int columns;
        long long other, first;
    };
    // Where the name column keeps at least its minimum, the widths are those
    // of the fitting rule unchanged.
    const Case cases[] = {
        {9000, 2, 6750, 2250}, {9000, 5, 1687, 2252},   {9000, 20, 386, 1666}, {9645, 20, 420, 1665},
        {9645, 23, 363, 1659}, {13958, 20, 550, 3508},  {9645, 3, 3616, 2413},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.usable) + " x " + std::to_string(c.columns));
        auto w = d::symbol_grid_widths(c.usable, c.columns);
        // The result is an optional, so it has to be asserted before it is dereferenced.
        ASSERT_TRUE(w);
        EXPECT_EQ(w->other, c.other);
        EXPECT_EQ(w->first, c.first);
        EXPECT_EQ(w->total, c.usable);
    }
    // With fewer than two columns there is no symbol column to size, and without a positive width
    // nothing to share out. Both give an empty result, which callers must handle.
    EXPECT_FALSE(d::symbol_grid_widths(9000, 1));
    EXPECT_FALSE(d::symbol_grid_widths(0, 5));
    EXPECT_FALSE(d::symbol_grid_widths(-10, 5));
}

// The expected numbers follow from minimums of 720 for the name and 225 for a symbol. For 9645
// over 40 columns, (9645 - 720) / 39 gives 228, and the name column gets 9645 - 39 * 228 = 753.
// With 41 columns the minimums need 720 + 40 * 225 = 9720, so the total grows to that.
TEST(DocxGrid, NameColumnNeverFallsBelowItsMinimum) {
    struct Case {
        long long usable;
        int columns;
        long long other, first, total;
    };
    // The plain rule would give these name columns 160, -240, 0, -6735,
    // -15, -742, -15135, -6315 and -7155 twips: the symbol columns shrink
    // instead, and only when they reach their own minimum does the grid grow
    // past the text width.
    const Case cases[] = {
        {1000, 3, 225, 720, 1170},   {9000, 23, 376, 728, 9000},  {9240, 23, 387, 726, 9240},
        {9645, 40, 228, 753, 9645},  {9645, 24, 388, 721, 9645},  {13958, 36, 378, 728, 13958},
        {9645, 60, 225, 720, 13995}, {9645, 39, 234, 753, 9645},  {9645, 41, 225, 720, 9720},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.usable) + " x " + std::to_string(c.columns));
        auto w = d::symbol_grid_widths(c.usable, c.columns);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->other, c.other);
        EXPECT_EQ(w->first, c.first);
        EXPECT_EQ(w->total, c.total);
        EXPECT_GE(w->first, d::kMinNameColumn);
        EXPECT_GE(w->other, d::kMinSymbolColumn);
        // The total has to be the real sum of the columns, since the table width and the grid are
        // both written from these numbers.
        EXPECT_EQ(w->first + w->other * (c.columns - 1), w->total);
    }
    // Every column count from 2 to 80 on the district and landscape pages:
    // the grid keeps to the text width exactly when the minimums fit in it.
    for (long long usable : {9645LL, 13958LL, 9000LL, 1500LL})
        for (int n = 2; n <= 80; ++n) {
            auto w = d::symbol_grid_widths(usable, n);
            ASSERT_TRUE(w);
            EXPECT_GE(w->first, d::kMinNameColumn) << usable << " x " << n;
            EXPECT_GE(w->other, d::kMinSymbolColumn) << usable << " x " << n;
            // On the 9645 page the switch lies between 40 columns, whose minimums need 9495, and
            // 41, which need 9720. At 1500 it already comes between 4 columns (1395) and 5 (1620).
            const bool minimums_fit = d::kMinNameColumn + d::kMinSymbolColumn * (n - 1) <= usable;
            EXPECT_EQ(w->total == usable, minimums_fit) << usable << " x " << n;
            // Together with the line above this also rules out a grid narrower than the text.
            EXPECT_EQ(w->total > usable, !minimums_fit) << usable << " x " << n;
            if (!minimums_fit) {
                // A grid that has to grow takes the sum of the minimums and not a twip more.
                EXPECT_EQ(w->total, d::kMinNameColumn + d::kMinSymbolColumn * (n - 1));
            }
        }
}

// A grid of `cols` columns and 3 rows in the renderer's last section.
xmlNodePtr fitted_grid(d::Renderer& r, int cols, const std::string& name, std::unique_ptr<Xml>& out) {
    od::Table t = r.document().add_table(3, cols);
    // Autofit and a wide margin on one cell are set beforehand, so the tests can see that fitting
    // replaces existing settings and does not add a second element beside them.
    t.set_autofit(true);
    t.cell(0, 0).set_margins(100, 100, 100, 100);
    for (int c = 0; c < cols; ++c) t.cell(1, c).set_text(c == 0 ? "Facility" : "\xE2\x9C\x93");
    // The width to fill comes from the section that holds the table. The table was just added at
    // the end, so that is the last section.
    d::fit_symbol_matrix(t, r.document().last_section());
    auto file = save_output(r.document(), name);
    // The returned node belongs to the tree owned by out. It is valid while out holds this object,
    // and a second call with the same pointer frees the earlier tree and its nodes.
    out = std::make_unique<Xml>(file, "word/document.xml");
    return out->nodes("//w:body/w:tbl[last()]")[0];
}

// The widths add up as 1665 + 19 * 420 = 9645. They have to appear in three places that agree: the
// table width, the grid and every cell.
TEST(DocxGrid, TwentyColumnsOnTheDistrictPage) {
    d::Renderer r(d::DISTRICT_PROFILE, ".");  // text width 11906 - 562 - 1699 = 9645
    std::unique_ptr<Xml> x;
    xmlNodePtr t = fitted_grid(r, 20, "grid_20_columns.docx", x);
    // Under a fixed layout Word keeps to the written widths and does not resize columns to their
    // content.
    EXPECT_EQ(x->str("w:tblPr/w:tblLayout/@w:type", t), "fixed");
    EXPECT_EQ(x->count("w:tblPr/w:tblLayout", t), 1);
    EXPECT_EQ(x->count("w:tblPr/w:tblW", t), 1);
    EXPECT_EQ(x->number("w:tblPr/w:tblW/@w:w", t), 9645);
    EXPECT_EQ(x->str("w:tblPr/w:tblW/@w:type", t), "dxa");
    auto cols = x->nodes("w:tblGrid/w:gridCol", t);
    ASSERT_EQ(cols.size(), 20u);
    EXPECT_EQ(x->number("@w:w", cols[0]), 1665);
    for (std::size_t i = 1; i < cols.size(); ++i) EXPECT_EQ(x->number("@w:w", cols[i]), 420);
    EXPECT_EQ(x->number("sum(w:tblGrid/w:gridCol/@w:w)", t), 9645);
    // All three rows are checked, although the helper puts text into the middle one alone, so
    // empty cells must be fitted too.
    for (xmlNodePtr tr : x->nodes("w:tr", t)) {
        auto tcs = x->nodes("w:tc", tr);
        ASSERT_EQ(tcs.size(), 20u);
        for (std::size_t i = 0; i < tcs.size(); ++i) {
            EXPECT_EQ(x->number("w:tcPr/w:tcW/@w:w", tcs[i]), i == 0 ? 1665 : 420);
            EXPECT_EQ(x->str("w:tcPr/w:tcW/@w:type", tcs[i]), "dxa");
            ASSERT_EQ(x->count("w:tcPr/w:tcMar", tcs[i]), 1);  // replaced, not added
            xmlNodePtr mar = x->nodes("w:tcPr/w:tcMar", tcs[i])[0];
            EXPECT_EQ(x->count("*", mar), 4);
            EXPECT_EQ(x->count("*[@w:w='28' and @w:type='dxa']", mar), 4);
            for (const char* side : {"w:top", "w:bottom"}) EXPECT_EQ(x->count(side, mar), 1);
            // The side margins may be written under either pair of names, left and right or start
            // and end, but one side must not appear under both.
            EXPECT_EQ(x->count("w:left|w:start", mar), 1);
            EXPECT_EQ(x->count("w:right|w:end", mar), 1);
        }
    }
}

TEST(DocxGrid, LandscapeAndCrowdedGrids) {
    d::Renderer r(d::DISTRICT_PROFILE, ".");
    // The new section becomes the last one, so the grid is fitted to the landscape width: 3508 +
    // 19 * 550 = 13958.
    r.page_section("LANDSCAPE");  // 16838 - 1440 - 1440 = 13958
    std::unique_ptr<Xml> x;
    xmlNodePtr t = fitted_grid(r, 20, "grid_landscape.docx", x);
    EXPECT_EQ(x->number("w:tblGrid/w:gridCol[1]/@w:w", t), 3508);
    EXPECT_EQ(x->number("w:tblGrid/w:gridCol[2]/@w:w", t), 550);

    // A grid of 60 columns on a portrait page, more than fit at their
    // minimums: the name column keeps its minimum and the table, grid and
    // cells agree on the wider total.
    d::Renderer crowded(d::DISTRICT_PROFILE, ".");
    // Reusing x frees the landscape tree, so the old t is dead from here on. The same statement
    // gives it a node of the new tree.
    t = fitted_grid(crowded, 60, "grid_crowded.docx", x);
    EXPECT_EQ(x->number("w:tblGrid/w:gridCol[1]/@w:w", t), d::kMinNameColumn);
    EXPECT_GT(x->number("w:tblGrid/w:gridCol[1]/@w:w", t), 0);
    EXPECT_EQ(x->number("sum(w:tblGrid/w:gridCol/@w:w)", t), x->number("w:tblPr/w:tblW/@w:w", t));
    EXPECT_EQ(x->number("w:tr[1]/w:tc[1]/w:tcPr/w:tcW/@w:w", t), d::kMinNameColumn);
    EXPECT_EQ(x->count("//w:tcW[@w:w<=0]"), 0);
    EXPECT_EQ(x->count("//w:gridCol[@w:w<=0]"), 0);
    // That is 720 + 59 * 225 = 13995, wider than the 9645 of the text.
    EXPECT_EQ(x->number("w:tblPr/w:tblW/@w:w", t), d::kMinNameColumn + 59 * d::kMinSymbolColumn);
}

// A check-by-facility grid of 40 columns written through the Markdown body
// on the district page: the table stays inside the text width, and its
// width, grid and cell widths agree.
TEST(DocxGrid, FortyColumnsStayInsideTheDistrictTextWidth) {
    d::Renderer r(d::DISTRICT_PROFILE, ".");
    std::string header = "| Facility", rule = "|---", row = "| Centre de santé de Kelby-Ouest";
    // Column 0 holds the facility name, so counting from 1 to 39 makes 40 columns. The three
    // strings grow together, since header, rule and row need the same number of cells.
    for (int c = 1; c < 40; ++c) {
        header += " | C" + std::to_string(c);
        rule += "|:---:";
        // The conditional is evaluated before the append: columns divisible by 3 get NA, the
        // others a mark.
        row += c % 3 ? " | \xE2\x9C\x93" : " | NA";
    }
    // The [[MATRIX]] line stands directly before the table, and the closing bar is added here
    // because the loop leaves each line open.
    r.body({"[[MATRIX]]", header + " |", rule + "|", row + " |", row + " |"});
    auto file = save_output(r.document(), "grid_40_columns_district.docx");
    Xml x(file, "word/document.xml");
    // The text width is read back from the saved section, so the comparison below uses the page as
    // written and not a number repeated from the profile.
    const double text_width = x.number("//w:body/w:sectPr/w:pgSz/@w:w") - x.number("//w:body/w:sectPr/w:pgMar/@w:left") -
                              x.number("//w:body/w:sectPr/w:pgMar/@w:right");
    ASSERT_EQ(text_width, 9645);
    xmlNodePtr t = x.nodes("//w:body/w:tbl[last()]")[0];
    ASSERT_EQ(x.count("w:tblGrid/w:gridCol", t), 40);
    EXPECT_EQ(x.str("w:tblPr/w:tblLayout/@w:type", t), "fixed");
    EXPECT_EQ(x.str("w:tblPr/w:tblW/@w:type", t), "dxa");
    EXPECT_LE(x.number("w:tblPr/w:tblW/@w:w", t), text_width);
    // If these sums differed, a reader could lay out the table by one width and its cells by
    // another.
    EXPECT_EQ(x.number("sum(w:tblGrid/w:gridCol/@w:w)", t), x.number("w:tblPr/w:tblW/@w:w", t));
    for (xmlNodePtr tr : x.nodes("w:tr", t))
        EXPECT_EQ(x.number("sum(w:tc/w:tcPr/w:tcW/@w:w)", tr), x.number("w:tblPr/w:tblW/@w:w", t));
    EXPECT_GE(x.number("w:tblGrid/w:gridCol[1]/@w:w", t), d::kMinNameColumn);
    EXPECT_EQ(x.count("w:tblGrid/w:gridCol[@w:w < 225]", t), 0);
}

// The symbol columns' minimum holds what grids carry: a mark or two bold
// characters of the grid's 6.5-pt text (a graded cell is bold) between the
// 28-twip cell margins.
TEST(DocxGrid, MinimumSymbolColumnHoldsTwoCharacters) {
    const auto& measure = corvane::office::text_measurer();
    const corvane::office::TextFont font{"Calibri", 6.5, true, false};
    for (const char* symbol : {"\xE2\x9C\x93", "\xE2\x9C\x97", "NA", "99", "OK", "NR", "\xE2\x97\x8F", "\xE2\x80\x94"}) {
        // The measured width is in points, so it is multiplied by 20 for twips. The two margins
        // take 56 of the 225 twips, which leaves 169, or 8.45 pt, for the text.
        const double twips = measure.width(symbol, font) * 20 + 2 * 28;
        EXPECT_LE(twips, d::kMinSymbolColumn) << symbol;
    }
}

// One column gives no widths, so fitting must stop before it changes anything. The autofit layout
// set by the helper stays, and so do the cell margins.
TEST(DocxGrid, OneColumnGridIsLeftAlone) {
    d::Renderer r(d::DISTRICT_PROFILE, ".");
    std::unique_ptr<Xml> x;
    xmlNodePtr t = fitted_grid(r, 1, "grid_one_column.docx", x);
    EXPECT_EQ(x->str("w:tblPr/w:tblLayout/@w:type", t), "autofit");
    EXPECT_EQ(x->str("w:tblPr/w:tblW/@w:type", t), "auto");
    EXPECT_EQ(x->count(".//w:tcPr/w:tcMar/w:top[@w:w='28']", t), 0);
}

TEST(DocxGrid, TableWithoutGridIsLeftAlone) {
    d::Renderer r(d::DISTRICT_PROFILE, ".");
    od::Table t = r.document().add_table(1, 3);
    // A table without a grid has no columns to fit.
    xmlNodePtr grid = corvane::office::xml::child(t.node(), "w:tblGrid");
    // xmlUnlinkNode takes the node out of the tree without freeing it, and xmlFreeNode frees it
    // without unlinking. The order matters: freeing first would leave the tree pointing at
    // released memory.
    xmlUnlinkNode(grid);
    xmlFreeNode(grid);
    // The table has three columns and a usable page, so the missing grid is the one reason to
    // leave it alone. The call must neither fail nor create a new grid.
    d::fit_symbol_matrix(t, r.document().last_section());
    EXPECT_EQ(corvane::office::xml::child(t.node(), "w:tblGrid"), nullptr);
}

}  // namespace
