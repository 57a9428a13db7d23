// Tables of the deck: column weights, sizes, rows cut into slides, the
// native cells, header groups, colour keys and the room they take.
#include <gtest/gtest.h>

#include "slides_support.hpp"

namespace sf = corvane::testing::slides_fixture;
namespace slides = corvane::core::render::slides;
using sf::Block;
using sf::Blocks;
using sf::Opened;
using sf::Rect;
using sf::Xml;

namespace {

// Inches to EMU, 914,400 to the inch, so the layouts below can be read in inches: in(0.25) is
// 228,600.
long long in(double x) { return slides::in(x); }

Block text_cell(const std::string& t) { return Block{{"text", t}}; }

// A table block of `rows` rows of `columns` cells "r<i>c<j>" (or `fill`).
Block table(std::size_t columns, std::size_t rows, const std::string& fill_text = "") {
    // Header and body texts carry their own position ("H2", "r5c2"), so a test can tell which row
    // landed on which slide. An empty fill_text selects these position texts; any other value goes
    // into all the body cells alike.
    Block header = Block::array();
    for (std::size_t c = 0; c < columns; ++c) header.push_back("H" + std::to_string(c));
    Block body = Block::array();
    for (std::size_t r = 0; r < rows; ++r) {
        Block row = Block::array();
        for (std::size_t c = 0; c < columns; ++c)
            row.push_back(text_cell(fill_text.empty() ? "r" + std::to_string(r) + "c" + std::to_string(c) : fill_text));
        body.push_back(row);
    }
    return Block{{"kind", "table"}, {"header", header}, {"rows", body}};
}

// Body rows of each slide of a deck made of one table (the closing slide left out).
std::vector<int> rows_per_slide(const Opened& deck, int header_rows = 1) {
    // Slides count from 1, and stopping before slide_count() drops the closing slide: a count of 3
    // reads slides 1 and 2. The header repeats on each slide, hence the subtraction per slide and
    // not once.
    std::vector<int> out;
    for (int n = 1; n < deck.slide_count(); ++n) out.push_back(deck.slide(n).count("//a:tbl/a:tr") - header_rows);
    return out;
}

std::vector<slides::TableCell> cells(const std::vector<std::string>& texts) {
    std::vector<slides::TableCell> out;
    for (const auto& t : texts) out.push_back({t, "", "", false});
    return out;
}

}  // namespace

// A weight is a width in characters, with a floor of 4. "Completeness" gives 12 from its longest
// word, while an empty or missing header gives 4. In the first column 40 and 69 characters both
// end at 30; in the second, 60 end at 46.
TEST(SlidesTable, Weights) {
    struct Case {
        std::string name;
        std::vector<std::string> header;
        std::vector<std::vector<std::string>> rows;
        std::size_t columns;
        std::vector<double> weights;
    };
    // Lengths 1 to 10 expect 8, not 10, so one unusually long cell does not set the column. The
    // one-letter words keep the longest-word rule from deciding the result.
    std::vector<std::vector<std::string>> ten;
    for (int i = 1; i <= 10; ++i) {  // 1 to 10 characters, words of one
        std::string t;
        for (int k = 0; k < i; ++k) t += k % 2 ? ' ' : 'a';
        ten.push_back({t});
    }
    // The long header has 39 characters and 39 / 2.5 = 15.6, more than its longest word (6) or its
    // one-character cell. In the last case the row with too few cells is passed over: the 8
    // characters of "only one" leave the first column at 4.
    const std::vector<Case> cases = {
        {"no rows", {"Completeness", ""}, {}, 3, {12, 4, 4}},
        {"long header word", {"Completeness"}, {{"95%"}, {"90%"}}, 1, {12}},
        {"short header", {"X", "Cases"}, {{"a", "12"}, {"b", "1234"}}, 2, {4, 5}},
        {"caps", {}, {{std::string(40, 'n'), std::string(60, 's')}}, 2, {30, 46}},
        {"caps with words", {}, {{"a b c d e f g h i j k l m n o p q r s t u v w x y z aa bb cc dd ee ff", "x"}}, 2, {30, 4}},
        {"85th percentile", {}, ten, 1, {8}},
        {"header over 2.5", {"A fairly long header text of many words"}, {{"1"}}, 1, {15.6}},
        {"short rows skipped", {"A", "B"}, {{"only one"}, {"x", "yyyyyy"}}, 2, {4, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<slides::TableCell>> rows;
        for (const auto& r : c.rows) rows.push_back(cells(r));
        // The doubles are compared exactly. 39 / 2.5 divides two exactly held values and so rounds
        // to the same double as the literal 15.6; an equivalent formula such as 39 * 0.4 may
        // differ in the last bit.
        EXPECT_EQ(slides::weights(c.header, rows, c.columns), c.weights);
    }
    // Text is the one key a cell cannot go without: a cell with just a fill is refused, not drawn
    // blank.
    EXPECT_THROW(slides::table_rows(Block::parse(R"([[{"fill":"00B050"}]])")), slides::MissingKey);
}

// The column count picks the size and min_size can only raise it: 10 columns go up to 11 points,
// 14 columns to 8.5, but 4 columns with a minimum of 8 stay at 14. The sz attribute is in
// hundredths of a point.
TEST(SlidesTable, SizeFromColumnsAndMinimum) {
    const std::vector<std::tuple<std::size_t, double, std::string>> cases = {
        {4, 0, "1400"}, {5, 0, "1300"}, {6, 0, "1300"}, {7, 0, "1200"}, {8, 0, "1200"}, {9, 0, "1000"},
        {12, 0, "1000"}, {13, 0, "800"}, {10, 11, "1100"}, {4, 8, "1400"}, {14, 8.5, "850"},
    };
    for (const auto& [columns, min_size, sz] : cases) {
        SCOPED_TRACE(std::to_string(columns) + " columns, min " + std::to_string(min_size));
        Block b = table(columns, 2);
        if (min_size > 0) b["min_size"] = min_size;
        Opened deck = sf::write({b}, "table_size.pptx");
        Xml x = deck.slide(1);
        // The parentheses make last() pick the last cell of the whole table; without them it would
        // match the last cell of each row.
        EXPECT_EQ(x.str("(//a:tbl//a:tc)[last()]//a:rPr/@sz"), sz);
        // The end-of-paragraph size has to follow the run size, because an empty cell takes its
        // line height from it.
        EXPECT_EQ(x.str("(//a:tbl//a:tc)[last()]//a:endParaRPr/@sz"), sz);
    }
}

TEST(SlidesTable, RowsCutIntoSlides) {
    struct Case {
        std::string name;
        Block block;
        std::vector<int> rows;
    };
    // The caption moves the table down by 0.4 in, to 1.65 in, which is part of the row counts
    // below. A header and 16 one-line rows of 276,860 EMU end at about 6.80 in; a 17th row would
    // end at 7.10 in, past the 7.0 in that FitTables checks.
    auto captioned = [](Block b) {
        b["caption"] = "Rows";
        return b;
    };
    Block tall = table(4, 8, "a\nb\nc");  // three lines a row
    tall["caption"] = "Tall";
    // 34 rows would fall as 16, 16 and 2, so the last two slides share their 18 rows as 9 and 9. A
    // tail of 3 is left alone, and so is the 6 and 2 of the two-slide table. A table with no rows
    // still gets its slide, with the header.
    const std::vector<Case> cases = {
        {"sixteen fit", captioned(table(4, 16)), {16}},
        {"34 rows balance", captioned(table(4, 34)), {16, 9, 9}},
        {"35 rows", captioned(table(4, 35)), {16, 16, 3}},
        {"6 then 2 stays", tall, {6, 2}},
        {"no rows: the header alone", captioned(table(4, 0)), {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened deck = sf::write({c.block}, "table_rows.pptx");
        EXPECT_EQ(rows_per_slide(deck), c.rows);
    }
    // 14-point rows are 276,860 EMU; the header the same; widths equal.
    Opened deck = sf::write({captioned(table(4, 3))}, "table_geometry.pptx");
    Xml x = deck.slide(1);
    // A line is 14 * 1.2 * 12,700 = 213,360 EMU, and each row adds 63,500 once, however many lines
    // it has.
    EXPECT_EQ(x.strs("//a:tbl/a:tr/@h"), (std::vector<std::string>{"276860", "276860", "276860", "276860"}));
    // The 12.333 in of width are 11,277,295 EMU; a quarter is 2,819,323.75 and the fraction is
    // cut, leaving 3 EMU unused.
    EXPECT_EQ(x.strs("//a:gridCol/@w"), (std::vector<std::string>{"2819323", "2819323", "2819323", "2819323"}));
    EXPECT_EQ(sf::rect(x, "//p:graphicFrame").y, in(1.25) + in(0.4));
    EXPECT_EQ(sf::rect(x, sf::box_with("Rows")).y, in(1.25) - in(0.08));
    // 12 and 10 points.
    Opened twelve = sf::write({table(7, 1)}, "table_12.pptx");
    // On paper 12 * 1.2 * 12,700 is 182,880; the expected line is one EMU less, so rounding the
    // height to the nearest EMU would fail here. The 10-point line below comes out whole.
    EXPECT_EQ(twelve.slide(1).str("//a:tbl/a:tr[2]/@h"), std::to_string(182879 + 63500));
    Opened ten = sf::write({table(9, 1)}, "table_10.pptx");
    EXPECT_EQ(ten.slide(1).str("//a:tbl/a:tr[2]/@h"), std::to_string(152400 + 63500));
}

TEST(SlidesTable, RowLinesFromLineFeedsAndWidths) {
    // 4 equal columns at 14 points hold 30 characters a line.
    struct Case {
        std::string text;
        int lines;
    };
    // A line feed starts a new line even when nothing stands between two of them, so "abc\n\nabc"
    // takes 3. Otherwise the count rounds up: 61 characters are 30, 30 and 1.
    const std::vector<Case> cases = {
        {std::string(30, 'x'), 1}, {std::string(31, 'x'), 2}, {"ab\ncd", 2}, {"abc\n\nabc", 3}, {"", 1},
        {std::string(61, 'x'), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Opened deck = sf::write({table(4, 1, c.text)}, "table_lines.pptx");
        EXPECT_EQ(deck.slide(1).str("//a:tbl/a:tr[2]/@h"), std::to_string(213360 * c.lines + 63500));
    }
    // A header of 8 lines counts 6; a body row of 8 lines counts 8, never
    // less than a reader draws eight lines at (Carlito's 1.22 em a line,
    // 18,000 EMU of margin above and below).
    Block b = table(4, 1);
    // One cell of each row is tall and its neighbours have one line, so the heights below also
    // show that the tallest cell sets the row.
    b["header"][2] = "1\n2\n3\n4\n5\n6\n7\n8";
    b["rows"][0][3] = text_cell("1\n2\n3\n4\n5\n6\n7\n8");
    Opened deck = sf::write({b}, "table_tall_header.pptx");
    const std::vector<std::string> heights = deck.slide(1).strs("//a:tbl/a:tr/@h");
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_EQ(heights[0], std::to_string(213360 * 6 + 63500));
    const long long drawn = 8 * 14 * 1.22 * 12700 + 2 * 18000;
    // Eight lines by the row formula are 1,770,380 EMU and drawn is 1,771,328, so the two checks
    // accept 1,770,380 to 1,773,328. The 2,000 EMU leave room for rounding in the measurement, but
    // the row may not fall below the formula.
    EXPECT_GE(std::stoll(heights[1]), std::max<long long>(213360 * 8 + 63500, drawn - 2000));
    EXPECT_LE(std::stoll(heights[1]), std::max<long long>(213360 * 8 + 63500, drawn + 2000));
}

// A row whose words break onto more lines than their characters count
// (wide capitals, bold) is as tall as its lines as a reader breaks them.
TEST(SlidesTable, RowsAsTallAsTheirMeasuredLines) {
    // 30 characters a cell: one line by the count, two at 14-point bold
    // capitals in columns of equal weight, 2,819,323 EMU (222 pt) wide.
    Block b = table(4, 1);
    // Fifteen capitals, a space and fourteen more make exactly the 30 characters that count as one
    // line. All four cells are alike so that the columns keep equal weight.
    for (int c = 0; c < 4; ++c) b["rows"][0][c] = Block{{"text", "WWWWWWWWWWWWWWW WWWWWWWWWWWWWW"}, {"bold", true}};
    Opened deck = sf::write({b}, "table_measured_row.pptx");
    // Two measured lines are 433,832 EMU, against 276,860 for a row of one counted line.
    EXPECT_GE(std::stoll(deck.slide(1).str("//a:tbl/a:tr[2]/@h")), static_cast<long long>(2 * 14 * 1.22 * 12700));
}

TEST(SlidesTable, FitTables) {
    Block small = table(4, 3);
    small["fit"] = true;
    Opened a = sf::write({small}, "table_fit_small.pptx");
    EXPECT_EQ(a.slide(1).str("(//a:tbl//a:tc)[1]//a:rPr/@sz"), "1400");
    // 120 rows fit no slide even at 6 points: as few numbered slides as hold
    // them, the rows shared out evenly, each slide with its header and
    // title, all at the largest size at which every part fits.
    Block huge = table(4, 120);
    huge["fit"] = true;
    huge["min_size"] = 12;  // ignored for a dashboard
    huge["title"] = "Dashboard";
    huge["caption"] = "Every row";
    Opened b = sf::write({huge}, "table_fit_huge.pptx");
    // Four table slides and the closing one. With three, each would hold 41 rows of 91,440 +
    // 63,500 EMU at 6 points: 6.95 in of table before any room for title and caption.
    ASSERT_EQ(b.slide_count(), 5);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        // 120 rows over 4 slides are 30 each, plus the repeated header.
        EXPECT_EQ(b.slide(n).count("//a:tbl/a:tr"), 31);
        EXPECT_EQ(b.slide(n).str("(//a:tbl/a:tr)[1]/a:tc[1]"), "H0");
        EXPECT_EQ(b.slide(n).str("(//p:sp[p:nvSpPr/p:cNvSpPr/@txBox])[1]"), "Dashboard (" + std::to_string(n) + "/4)");
        EXPECT_NE(b.slide(n).str("string(/)").find("Every row"), std::string::npos);
        EXPECT_EQ(b.slide(n).str("(//a:tbl//a:tc)[1]//a:rPr/@sz"), "600");
        // The table ends in the body, above the footer.
        long long bottom = std::stoll(b.slide(n).str("//p:graphicFrame/p:xfrm/a:off/@y"));
        for (const std::string& h : b.slide(n).strs("//a:tbl/a:tr/@h")) bottom += std::stoll(h);
        EXPECT_LE(bottom, in(7.0));
    }
    // The last row of the data closes the last slide, so the cutting lost nothing at the end.
    EXPECT_EQ(b.slide(4).str("(//a:tbl/a:tr)[last()]/a:tc[1]"), "r119c0");
    // 21 rows under a one-line colour key and a caption: the first size that fits.
    Block dash = table(6, 21);
    dash["fit"] = true;
    dash["caption"] = "Dashboard";
    dash["legend_keys"] = Block::parse(R"([["Colour",[["00B050","on"],["FF0000","off"]]]])");
    Opened c = sf::write({dash}, "table_fit_dash.pptx");
    // Six columns would start at 13 points. The caption and the key line put the table at 2.01 in;
    // 22 rows at 10 points would end at about 7.20 in, at 9 points they end at about 6.84 in.
    EXPECT_EQ(c.slide(1).str("(//a:tbl//a:tc)[1]//a:rPr/@sz"), "900");
}

TEST(SlidesTable, CellsStripesAndFirstColumn) {
    Block b = table(3, 20);
    b["first_bold"] = true;
    // Body row i is a:tr[i + 2] on the first slide, since XPath counts from 1 and the header comes
    // first; this cell is read back as fill(x, 3, 2). The lower-case fill must come out in
    // capitals.
    b["rows"][1][1] = Block{{"text", "own"}, {"fill", "ff0000"}, {"ink", "FFFFFF"}, {"bold", true}};
    b["rows"][2][0] = Block{{"text", "lead"}, {"ink", "00B050"}};
    b["rows"][3] = Block::parse(R"([{"text":"short row"}])");
    b["title"] = "Stripes";
    Opened deck = sf::write({b}, "table_cells.pptx", "fr");
    Xml x = deck.slide(1);
    EXPECT_EQ(x.str("(//p:sp[p:nvSpPr/p:cNvSpPr/@txBox])[1]"), "Stripes");
    EXPECT_EQ(deck.slide(2).str("(//p:sp[p:nvSpPr/p:cNvSpPr/@txBox])[1]"), "Stripes  (suite)");
    auto fill = [&](const Xml& s, int tr, int tc) {
        return s.str("//a:tbl/a:tr[" + std::to_string(tr) + "]/a:tc[" + std::to_string(tc) + "]/a:tcPr/a:solidFill/a:srgbClr/@val");
    };
    auto run = [&](const Xml& s, int tr, int tc, const std::string& what) {
        return s.str("//a:tbl/a:tr[" + std::to_string(tr) + "]/a:tc[" + std::to_string(tc) + "]//a:r/a:rPr/" + what);
    };
    EXPECT_EQ(fill(x, 1, 1), "17293B");
    EXPECT_EQ(run(x, 1, 1, "a:solidFill/a:srgbClr/@val"), "FFFFFF");
    EXPECT_EQ(fill(x, 2, 2), "FFFFFF");
    EXPECT_EQ(fill(x, 3, 3), "F6F3EE");
    // The cell's own fill wins over the stripe that its neighbour in column 3 shows.
    EXPECT_EQ(fill(x, 3, 2), "FF0000");
    EXPECT_EQ(run(x, 3, 2, "@b"), "1");
    EXPECT_EQ(run(x, 2, 1, "a:solidFill/a:srgbClr/@val"), "B4532A");
    EXPECT_EQ(run(x, 2, 1, "@b"), "1");
    // An ink given on the cell also wins over the accent colour that first_bold puts on the first
    // column.
    EXPECT_EQ(run(x, 4, 1, "a:solidFill/a:srgbClr/@val"), "00B050");
    EXPECT_EQ(run(x, 2, 2, "a:solidFill/a:srgbClr/@val"), "1F2A37");
    EXPECT_EQ(run(x, 2, 2, "@b"), "0");
    EXPECT_EQ(x.str("//a:tbl/a:tr[5]/a:tc[3]"), "");  // past a short row's end, striped
    EXPECT_EQ(fill(x, 5, 3), "F6F3EE");
    EXPECT_EQ(x.str("//a:tbl/a:tr[2]/a:tc[1]/a:tcPr/@marL"), "45000");
    EXPECT_EQ(x.str("//a:tbl/a:tr[2]/a:tc[1]/a:tcPr/@marT"), "18000");
    EXPECT_EQ(x.str("//a:tbl/a:tr[2]/a:tc[1]/a:tcPr/@anchor"), "ctr");
    // Stripes restart on the next slide: its first body row is white.
    EXPECT_EQ(fill(deck.slide(2), 2, 2), "FFFFFF");
    EXPECT_EQ(fill(deck.slide(2), 3, 2), "F6F3EE");
}

TEST(SlidesTable, HeaderGroupsAndHeadlessTables) {
    Block b = table(7, 1);
    // Groups are laid from the second column on: A spans columns 2 and 3, B spans 4 to 6, and
    // columns 1 and 7 stay outside.
    b["groups"] = Block::parse(R"([["A",2],["B",3]])");
    b["header_fill"] = "2e4f7e";
    Opened deck = sf::write({b}, "table_groups.pptx");
    Xml x = deck.slide(1);
    EXPECT_EQ(x.count("//a:tbl/a:tr"), 3);
    EXPECT_EQ(x.strs("//a:tbl/a:tr[1]/a:tc/@gridSpan"), (std::vector<std::string>{"2", "3"}));
    // Cells covered by a span stay in the row, marked hMerge: one for A and two for B. That is why
    // B is found at a:tc[4] and not at a:tc[3].
    EXPECT_EQ(x.strs("//a:tbl/a:tr[1]/a:tc[@hMerge='1']/@hMerge").size(), 3u);
    EXPECT_EQ(x.str("//a:tbl/a:tr[1]/a:tc[2]"), "A");
    EXPECT_EQ(x.str("//a:tbl/a:tr[1]/a:tc[4]"), "B");
    EXPECT_EQ(x.str("//a:tbl/a:tr[1]/a:tc[2]/a:txBody/a:p/a:pPr/@algn"), "ctr");
    EXPECT_EQ(x.str("//a:tbl/a:tr[1]/a:tc[2]/a:tcPr/a:solidFill/a:srgbClr/@val"), "2E4F7E");
    EXPECT_EQ(x.str("//a:tbl/a:tr[1]/a:tc[7]/a:tcPr/a:solidFill/a:srgbClr/@val"), "2E4F7E");
    // The group row has the height of two lines, although "A" and "B" need one.
    EXPECT_EQ(x.str("//a:tbl/a:tr[1]/@h"), std::to_string(2 * 182879 + 63500));
    EXPECT_EQ(x.str("//a:tbl/a:tr[2]/a:tc[1]"), "H0");
    EXPECT_EQ(x.str("//a:tbl/a:tr[3]/a:tc[1]"), "r0c0");

    Block headless = table(2, 2);
    // A null header leaves out the header row itself; a group row can still stand directly above
    // the body.
    headless["header"] = nullptr;
    Opened h = sf::write({headless}, "table_headless.pptx");
    EXPECT_EQ(h.slide(1).count("//a:tbl/a:tr"), 2);
    EXPECT_EQ(h.slide(1).str("//a:tbl/a:tr[1]/a:tc[1]"), "r0c0");
    headless["groups"] = Block::parse(R"([["G",1]])");
    Opened hg = sf::write({headless}, "table_headless_groups.pptx");
    EXPECT_EQ(hg.slide(1).count("//a:tbl/a:tr"), 3);
    EXPECT_EQ(hg.slide(1).str("//a:tbl/a:tr[1]/a:tc[2]"), "G");
    EXPECT_EQ(hg.slide(1).str("//a:tbl/a:tr[2]/a:tc[1]"), "r0c0");
}

TEST(SlidesTable, ColourKeyLayout) {
    const std::vector<slides::KeyGroup> colour = {{"Colour", {{"BBF7D0", "on target"}, {"FDE68A", "to watch"}, {"FCA5A5", "off target"}}}};
    auto lines = slides::swatch_layout(colour);
    ASSERT_EQ(lines.size(), 1u);
    std::vector<long long> widths;
    for (const auto& item : lines[0]) widths.push_back(item.width);
    // The first item is the group's name, the others its swatches. The widths fit 0.25 in plus
    // 0.09 in a character for the name, and 0.42 in plus 0.075 in a character for a swatch: "on
    // target" is 0.42 + 9 * 0.075 = 1.095 in.
    EXPECT_EQ(widths, (std::vector<long long>{722376, 1001268, 932688, 1069848}));
    long long group = in(0.25);
    for (long long w : widths) group += w;
    EXPECT_EQ(group, 3954780);  // 4.325 in
    auto twice = colour;
    twice.push_back(colour[0]);
    EXPECT_EQ(slides::swatch_layout(twice).size(), 1u);
    auto thrice = twice;
    thrice.push_back(colour[0]);
    auto three = slides::swatch_layout(thrice);
    // Two groups take 8.65 in, three would take 12.975 in, more than the 12.333 in of width. A
    // group moves to the next line whole, its name with its swatches.
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[1].size(), 4u);
    const slides::KeyGroup french{"Couleur", {{"BBF7D0", "dans la cible"}, {"FDE68A", "\u00E0 surveiller"}, {"FCA5A5", "hors cible"}}};
    auto fr = slides::swatch_layout({french, french});
    ASSERT_EQ(fr.size(), 1u);
    long long fr_group = in(0.25);
    for (std::size_t i = 0; i < 4; ++i) fr_group += fr[0][i].width;
    // Characters are counted, not bytes: the sum is 5.015 in less the fractions cut from each
    // item. Counting the accented letter as two would add 0.075 in and fail.
    EXPECT_LT(fr_group, in(5.015));
    EXPECT_GT(fr_group, in(5.014));
    auto bare = slides::swatch_layout({slides::KeyGroup{"", {{"FFFFFF", ""}}}});
    EXPECT_EQ(bare[0][0].width, in(0.25));
    EXPECT_EQ(bare[0][1].width, in(0.42));
    EXPECT_TRUE(slides::swatch_layout(std::vector<slides::KeyGroup>{}).empty());
}

TEST(SlidesTable, ColourKeyDrawnAndReserved) {
    Block b = table(4, 1);
    b["caption"] = "Keyed";
    b["legend"] = "not drawn";
    // The key replaces the plain legend given beside it. Two groups fill the first line; the third
    // and the name of "Empty", which has no swatches, share the second.
    b["legend_keys"] = Block::parse(R"([["Colour",[["BBF7D0","on target"],["FDE68A","to watch"],["FCA5A5","off target"]]],
        ["Colour",[["BBF7D0","on target"],["FDE68A","to watch"],["FCA5A5","off target"]]],
        ["Colour",[["BBF7D0","on target"],["FDE68A","to watch"],["FCA5A5","off target"]]],
        ["Empty",[]]])");
    Opened deck = sf::write({b}, "table_keys.pptx");
    Xml x = deck.slide(1);
    EXPECT_EQ(x.count(sf::box_with("not drawn")), 0);
    const long long top = in(1.25) + in(0.4);
    const std::string heads = "//p:sp[p:nvSpPr/p:cNvSpPr/@txBox and normalize-space(string(p:txBody))='Colour:']";
    EXPECT_EQ(x.count(heads), 3);
    EXPECT_EQ(sf::rect(x, "(" + heads + ")[1]"), (Rect{in(0.5), top - in(0.05), 722376, in(0.3)}));
    EXPECT_EQ(sf::rect(x, "(" + heads + ")[3]").y, top - in(0.05) + in(0.32));
    EXPECT_EQ(sf::rect(x, sf::box_with("Empty:")).y, top - in(0.05) + in(0.32));
    const std::string square = "(//p:sp[not(p:nvSpPr/p:cNvSpPr/@txBox) and p:spPr/a:ln/a:solidFill])[1]";
    EXPECT_EQ(sf::rect(x, square), (Rect{in(0.5) + 722376, top - in(0.05) + in(0.07), in(0.18), in(0.18)}));
    EXPECT_EQ(x.str(square + "/p:spPr/a:ln/a:solidFill/a:srgbClr/@val"), "D9D4CB");
    // The label shares its item's width with the square: it starts 0.2 in into the item and is
    // narrower by as much.
    EXPECT_EQ(sf::rect(x, "(" + sf::box_with("on target") + ")[1]"),
              (Rect{in(0.5) + 722376 + in(0.2), top - in(0.05), 1001268 - in(0.2), in(0.3)}));
    // Two lines reserve 0.32 in each and 0.04 in.
    EXPECT_EQ(sf::rect(x, "//p:graphicFrame").y, top + in(0.32) * 2 + in(0.04));
    // A plain legend line reserves 0.36 in.
    Block legend = table(4, 1);
    legend["legend"] = "Plain legend";
    Opened l = sf::write({legend}, "table_legend.pptx");
    EXPECT_EQ(sf::rect(l.slide(1), sf::box_with("Plain legend")), (Rect{in(0.5), in(1.25) - in(0.08), in(12.333), in(0.35)}));
    EXPECT_EQ(sf::rect(l.slide(1), "//p:graphicFrame").y, in(1.25) + in(0.36));
}
