// The performance deck's drawing: the frame, cells and their grade shading,
// grids, charts, gap slides and source lines, the cover, dividers, plan and
// bullets, read back from the saved deck by XPath.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/deck/deck.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "office/pptx.hpp"
#include "office/text_measure.hpp"
#include "plot/png.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace deck = corvane::legacy::epi_report::epi_pptx;
namespace office = corvane::office;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace targets = corvane::legacy::epi_report::targets;
namespace t = corvane::testing;
using corvane::testing::epi::context_of;
using corvane::testing::epi::ReportLanguage;
using corvane::testing::ooxml::Xml;
using Value = std::optional<double>;

namespace {

// There are 914400 EMU in an inch, so in(0.5) is 457200. The cast drops any fraction instead of
// rounding, so expected values go through this same function rather than being typed as rounded
// numbers.
constexpr office::Emu in(double inches) { return static_cast<office::Emu>(inches * 914400); }

// A deck saved under the test's own output folder, read back slide by slide.
struct Saved {
    // Just the path is kept. slide() and part() build an Xml from the file on every call, so read
    // what a check needs before another save under the same name replaces the file.
    fs::path file;
    // Slide numbers start at 1, as the part names inside the package do, so loops over a
    // zero-based table of cases add one.
    Xml slide(int number) const { return Xml(file, "ppt/slides/slide" + std::to_string(number) + ".xml"); }
    Xml part(const std::string& name) const { return Xml(file, name); }
};

// The name becomes the file name in a folder that the tests here have in common by its path. Loops
// that reuse a name, such as "table_paged", therefore read their slides before the next pass
// saves.
Saved save(deck::Deck& d, const std::string& name) {
    const fs::path file = t::own_output_dir("epi/deck") / (name + ".pptx");
    // Compares addresses, not paths: save() has to hand back a reference to the very argument it
    // was given.
    EXPECT_EQ(&d.save(file), &file);
    return {file};
}

// XPath's string() of a node set takes its first node in document order, so this gives the first
// run's text under the shape, and "" when there is none. Where a box could hold more than one run,
// the runs have to be counted as well.
std::string text_of(const Xml& x, const std::string& shape) { return x.str("string(" + shape + "//a:t)"); }

// One full-width text box of one paragraph and one run, as drawn.
struct Box {
    const char* text;
    // Both in EMU, written with in(). The left edge and width are not fields because expect_box
    // holds them fixed for every box it is given.
    long long top, height;
    // In hundredths of a point, as the XML writes it: "1200" is 12 pt.
    const char* size;
    const char* font;
    const char* bold;
    const char* italic;  // "" when not written
    const char* colour;
    const char* align;
};

void expect_box(const Xml& x, int shape, const Box& b) {
    // The parentheses matter: (//p:sp)[2] is the second shape of the whole slide, while //p:sp[2]
    // would pick a second one among siblings of each parent. Pictures, tables and charts are other
    // elements, so they do not shift this number.
    const std::string sp = "(//p:sp)[" + std::to_string(shape) + "]";
    EXPECT_EQ(text_of(x, sp), b.text) << shape;
    // 502920 is the left margin, and 11186160 is what remains of the 12192000 slide width after
    // that margin on both sides: 12192000 - 2 x 502920.
    EXPECT_EQ(x.str(sp + "//a:off/@x"), "502920") << b.text;
    EXPECT_EQ(x.str(sp + "//a:off/@y"), std::to_string(b.top)) << b.text;
    EXPECT_EQ(x.str(sp + "//a:ext/@cx"), "11186160") << b.text;
    EXPECT_EQ(x.str(sp + "//a:ext/@cy"), std::to_string(b.height)) << b.text;
    EXPECT_EQ(x.str(sp + "//a:bodyPr/@wrap"), "square") << b.text;
    // One paragraph and one run together make the text compared above the whole text of the box,
    // since text_of stops at the first run.
    EXPECT_EQ(x.count(sp + "//a:p"), 1) << b.text;
    EXPECT_EQ(x.count(sp + "//a:r"), 1) << b.text;
    EXPECT_EQ(x.str(sp + "//a:pPr/@algn"), b.align) << b.text;
    EXPECT_EQ(x.str(sp + "//a:rPr/@sz"), b.size) << b.text;
    EXPECT_EQ(x.str(sp + "//a:rPr/a:latin/@typeface"), b.font) << b.text;
    EXPECT_EQ(x.str(sp + "//a:rPr/@b"), b.bold) << b.text;
    EXPECT_EQ(x.str(sp + "//a:rPr/@i"), b.italic) << b.text;
    EXPECT_EQ(x.str(sp + "//a:rPr/a:solidFill/a:srgbClr/@val"), b.colour) << b.text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Frame

TEST(EpiDeckFrame, NewDeckIsEmptyAndSixteenByNine) {
    deck::Deck d;
    EXPECT_EQ(d.slide_count(), 0u);
    EXPECT_TRUE(d.gaps.empty());
    EXPECT_EQ(d.charts, 0);
    // These four are optionals, tested for being set at all. A new deck has none of them, which is
    // the state where table() leaves headers and total rows as they were passed in.
    EXPECT_FALSE(d.total_label || d.unit_header || d.facility_header || d.facility_names);
    // A zero-based layout index: 6 is the seventh layout, which is why the slides' relationships
    // below point at slideLayout7.xml.
    EXPECT_EQ(d.blank, 6u);
    EXPECT_EQ(d.crest, corvane::legacy::epi_report::epi_config::folders().ASSETS / "kolvara_logo.png");
    // The first reference is used again after a second slide is added, so the deck must keep its
    // slides where they are when it grows. Storage that moved them would leave this reference
    // dangling.
    deck::Slide& first = d._slide();
    deck::Slide& second = d._slide();
    EXPECT_EQ(first.number(), 1u);
    EXPECT_EQ(second.number(), 2u);
    const Saved saved = save(d, "frame");
    const Xml prs = saved.part("ppt/presentation.xml");
    EXPECT_EQ(prs.str("//p:sldSz/@cx"), "12192000");
    EXPECT_EQ(prs.str("//p:sldSz/@cy"), "6858000");
    EXPECT_EQ(prs.count("//p:sldIdLst/p:sldId"), 2);
    for (int n : {1, 2}) {
        const Xml rels = saved.part("ppt/slides/_rels/slide" + std::to_string(n) + ".xml.rels");
        EXPECT_EQ(rels.str("//rel:Relationship[contains(@Type, 'slideLayout')]/@Target"),
                  "../slideLayouts/slideLayout7.xml");
        // The layout has no placeholders, so a new slide starts with no shape. The other tests
        // lean on this: their counts of p:sp are counts of the text boxes that the deck itself
        // drew.
        const Xml layout = saved.part("ppt/slideLayouts/slideLayout7.xml");
        EXPECT_EQ(layout.count("//p:ph"), 0);
        EXPECT_EQ(saved.slide(n).count("//p:sp"), 0);
    }
}

// The first four are the fills that the {{G}}, {{B}}, {{R}} and {{Y}} cell tags give, in that
// order, with a purple fifth. The order is part of the check, because charts hand these colours
// out by series position.
TEST(EpiDeckFrame, SeriesColoursFollowTheGrades) {
    EXPECT_EQ(deck::SERIES_COLOURS(), (std::vector<std::string>{"00B050", "00B0F0", "FF0000", "FFFF00", "7030A0"}));
}

TEST(EpiDeckFrame, TextHeadingAndNoteBoxes) {
    deck::Deck d;
    deck::Slide& s = d._slide();
    // An empty string still draws a box with one empty run, so shape 1 exists and the numbers of
    // the boxes after it hold.
    d._text(s, "", in(1), 12);
    d._heading(s, "Heading");
    d._note(s, "A note", in(6.5));
    d._text(s, "Centred", in(2), 18, {.colour = deck::RED, .bold = true, .align = office::Align::center});
    const Xml x = save(d, "text").slide(1);
    const char* body = "Maiandra GD";
    // Listed in drawing order, since shapes are found by position. The first row shows what _text
    // uses when no options are passed: 0.9 inches high, left aligned, neither bold nor italic,
    // with both flags written as "0".
    const Box boxes[] = {
        {"", in(1), in(0.9), "1200", body, "0", "0", "1F2A44", "l"},
        {"Heading", in(0.35), in(0.95), "2800", body, "1", "0", "374C80", "l"},
        {"A note", in(6.5), in(0.8), "1400", body, "0", "1", "52514E", "l"},
        {"Centred", in(2), in(0.9), "1800", body, "1", "0", "C00000", "ctr"},
    };
    ASSERT_EQ(x.count("//p:sp"), 4);
    for (std::size_t i = 0; i < std::size(boxes); ++i) expect_box(x, static_cast<int>(i) + 1, boxes[i]);
}

// ---------------------------------------------------------------------------
// Cells

TEST(EpiDeckCell, GradesBracketsAndHeaders) {
    struct Case {
        const char* text;
        bool header;
        bool bold;
        const char* fill;    // "" when not set
        const char* shown;
        const char* colour;
        bool bold_out;
        // Three states: no value means the run's italic was left unset, which is not the same as
        // being set to false. Only a cell drawn as a bracketed gap sets it to true.
        std::optional<bool> italic;
    };
    // A grade tag counts only at the very start and in capitals; it is removed with the spaces
    // after it, so "{{Y}}  80.0%" shows "80.0%". The grade's fill replaces the header fill, and
    // its text is bold, black on Y and B and white on R and G. Text that is wholly in brackets
    // turns red and italic, unless a tag comes first: "{{B}}[not in DHIS2 export]" keeps the plain
    // graded look. A bracket inside the text or left open changes nothing.
    const Case cases[] = {
        {"{{R}} 12", false, false, "FF0000", "12", "FFFFFF", true, std::nullopt},
        {"{{Y}}", false, false, "FFFF00", "", "000000", true, std::nullopt},
        {"{{G}}85.0%", false, false, "00B050", "85.0%", "FFFFFF", true, std::nullopt},
        {"{{G}}PENTA 1", true, true, "00B050", "PENTA 1", "FFFFFF", true, std::nullopt},
        {"[to complete]", true, true, "374C80", "[to complete]", "C00000", true, true},
        {"[not in DHIS2 export]", false, false, "", "[not in DHIS2 export]", "C00000", false, true},
        {"{{B}}[not in DHIS2 export]", false, false, "00B0F0", "[not in DHIS2 export]", "000000", true, std::nullopt},
        {"a [b] c", false, false, "", "a [b] c", "1F2A44", false, std::nullopt},
        {"[open", false, false, "", "[open", "1F2A44", false, std::nullopt},
        {"[open", true, true, "374C80", "[open", "FFFFFF", true, std::nullopt},
        {"{{g}}5", false, false, "", "{{g}}5", "1F2A44", false, std::nullopt},
        {"5 {{R}}", false, false, "", "5 {{R}}", "1F2A44", false, std::nullopt},
        {"", false, false, "", "", "1F2A44", false, std::nullopt},
        {"", true, true, "374C80", "", "FFFFFF", true, std::nullopt},
        {"{{Y}}  80.0%", false, true, "FFFF00", "80.0%", "000000", true, std::nullopt},
    };
    deck::Deck d;
    for (const Case& c : cases) {
        office::TableCellText cell;
        d._cell(cell, c.text, 10, c.bold, c.header);
        // ASSERT rather than EXPECT, because the next line reads through the optional, and the
        // later ones index into the paragraphs and runs.
        ASSERT_TRUE(cell.margins) << c.text;
        // Left, right, top, bottom in EMU, the same four that the saved tables show as marL, marR,
        // marT and marB. 27432 is 0.03 inch, or 2.16 pt.
        EXPECT_EQ(*cell.margins, (std::array<office::Emu, 4>{27432, 27432, 0, 0})) << c.text;
        EXPECT_EQ(cell.fill, c.fill) << c.text;
        ASSERT_EQ(cell.paragraphs.size(), 1u) << c.text;
        ASSERT_EQ(cell.paragraphs[0].runs.size(), 1u) << c.text;
        const office::TextRun& run = cell.paragraphs[0].runs[0];
        EXPECT_EQ(run.text, c.shown) << c.text;
        EXPECT_EQ(run.style.colour, c.colour) << c.text;
        EXPECT_EQ(run.style.bold, c.bold_out) << c.text;
        EXPECT_EQ(run.style.italic, c.italic) << c.text;
        EXPECT_EQ(run.style.size, 10.0) << c.text;
        EXPECT_EQ(run.style.font, "Maiandra GD") << c.text;
    }
}

// A second call extends the first paragraph instead of replacing it or opening another, so filling
// a cell twice by mistake would show both texts.
TEST(EpiDeckCell, AddsItsRunAfterWhatTheCellHolds) {
    deck::Deck d;
    office::TableCellText cell;
    d._cell(cell, "first", 12);
    d._cell(cell, "{{R}}second", 12);
    ASSERT_EQ(cell.paragraphs.size(), 1u);
    ASSERT_EQ(cell.paragraphs[0].runs.size(), 2u);
    EXPECT_EQ(cell.paragraphs[0].runs[0].text, "first");
    EXPECT_EQ(cell.paragraphs[0].runs[1].text, "second");
}

// ---------------------------------------------------------------------------
// Grids

namespace {

// Every second column value lies between 90 and 99 and carries a {{G}} tag, so a test can count
// one green cell for each data row.
std::vector<std::vector<std::string>> numbered_rows(int n) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < n; ++i) rows.push_back({"Unit " + std::to_string(i), "{{G}}" + std::to_string(90 + i % 10)});
    return rows;
}

}  // namespace

TEST(EpiDeckTable, FontByRowCountAllRowsOnOneSlide) {
    struct Case {
        int rows;
        const char* size;
    };
    // The pairs sit on both sides of each step: up to 10 rows at 12 pt, 11 to 16 at 10 pt, and
    // from 17 on at 8 pt. The 60-row case shows that table() itself does not split a grid;
    // paged_table does that.
    const Case cases[] = {{1, "1200"}, {10, "1200"}, {11, "1000"}, {16, "1000"}, {17, "800"}, {60, "800"}};
    deck::Deck d;
    // Each call adds its own slide, so case i is found on slide i + 1 of the one saved deck.
    for (const Case& c : cases) d.table("Grid " + std::to_string(c.rows), {"DISTRICT", "PENTA 1"}, numbered_rows(c.rows));
    EXPECT_EQ(d.slide_count(), std::size(cases));
    const Saved saved = save(d, "table_sizes");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Xml x = saved.slide(static_cast<int>(i) + 1);
        const Case& c = cases[i];
        // The header is a table row too, hence rows + 1 here and two cells for each of those rows
        // below.
        EXPECT_EQ(x.count("//a:tbl/a:tr"), c.rows + 1) << c.rows;
        EXPECT_EQ(x.count("//a:tbl/a:tr/a:tc"), 2 * (c.rows + 1)) << c.rows;
        // The two counts work together: all cells have the expected size and none has another, so
        // a table with mixed sizes fails.
        EXPECT_EQ(x.count("//a:tc//a:rPr[@sz='" + std::string(c.size) + "']"), 2 * (c.rows + 1)) << c.rows;
        EXPECT_EQ(x.count("//a:tc//a:rPr[@sz!='" + std::string(c.size) + "']"), 0) << c.rows;
        // A label and a one-digit number are joined by a no-break space, while a longer number
        // keeps its plain space. Ten rows end in "Unit 9" with the joined form; eleven end in
        // "Unit 10" with a plain space.
        const std::string last = (c.rows - 1 < 10 ? "Unit\u00a0" : "Unit ") + std::to_string(c.rows - 1);
        EXPECT_EQ(x.str("//a:tbl/a:tr[last()]/a:tc[1]//a:t"), last) << c.rows;
        // The table's place, style and flags; every cell's margins.
        EXPECT_EQ(x.str("//p:graphicFrame/p:xfrm/a:off/@x"), "502920");
        EXPECT_EQ(x.str("//p:graphicFrame/p:xfrm/a:off/@y"), std::to_string(in(1.35)));
        EXPECT_EQ(x.str("//p:graphicFrame/p:xfrm/a:ext/@cx"), "11186160");
        EXPECT_EQ(x.str("//p:graphicFrame/p:xfrm/a:ext/@cy"), std::to_string(in(5.4)));
        // The column widths add up to the frame's width and the row heights to its height with no
        // rounding left over, so the last column or row has to take up any remainder.
        EXPECT_EQ(x.number("sum(//a:tbl/a:tblGrid/a:gridCol/@w)"), 11186160.0);
        EXPECT_EQ(x.number("sum(//a:tbl/a:tr/@h)"), static_cast<double>(in(5.4)));
        EXPECT_EQ(x.str("//a:tblPr/a:tableStyleId"), "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}");
        EXPECT_EQ(x.str("//a:tblPr/@firstRow"), "1");
        EXPECT_EQ(x.str("//a:tblPr/@bandRow"), "1");
        const int cells = 2 * (c.rows + 1);
        EXPECT_EQ(x.count("//a:tcPr[@marL='27432' and @marR='27432' and @marT='0' and @marB='0']"), cells);
        // Header cells on the accent band in white; graded cells on their band.
        EXPECT_EQ(x.count("//a:tr[1]/a:tc/a:tcPr/a:solidFill/a:srgbClr[@val='374C80']"), 2);
        EXPECT_EQ(x.count("//a:tr[1]/a:tc//a:rPr/a:solidFill/a:srgbClr[@val='FFFFFF']"), 2);
        EXPECT_EQ(x.count("//a:tr[position()>1]/a:tc[2]/a:tcPr/a:solidFill/a:srgbClr[@val='00B050']"), c.rows);
        EXPECT_EQ(x.count("//a:tr[position()>1]/a:tc[1]/a:tcPr/a:solidFill"), 0);
        EXPECT_EQ(x.count("//a:tr[position()>1]/a:tc[1]//a:rPr/a:solidFill/a:srgbClr[@val='1F2A44']"), c.rows);
        // Ungraded body cells write b="0" rather than leaving it out, so their weight does not
        // hang on the table style.
        EXPECT_EQ(x.count("//a:tr[position()>1]/a:tc[1]//a:rPr[@b='0']"), c.rows);
    }
}

// One paging rule in every deck: no slide of a grid holds more than 28
// rows, so a district of 39 units is cut in two as one of 56 is, at 8 pt,
// and a grid of 28 stays whole.
TEST(EpiDeckTable, AGridIsPagedAtTwentyEightRowsASlide) {
    struct Case {
        int rows;
        std::vector<std::size_t> pages;
    };
    // The number of pages is the row count over 28, rounded up, and the rows are then shared out
    // evenly with any extra row going to the earlier page. 39 rows need 2 pages and give 20 and
    // 19, not 28 and 11; 57 need 3 and give 19 each.
    const Case cases[] = {{28, {28}}, {29, {15, 14}}, {39, {20, 19}}, {56, {28, 28}}, {57, {19, 19, 19}}};
    for (const Case& c : cases) {
        deck::Deck d;
        // table_pages tells the split without drawing, and paged_table draws it. Both are checked
        // against the same numbers, because a caller that plans by the first depends on the second
        // agreeing.
        EXPECT_EQ(d.table_pages({"DISTRICT", "PENTA 1"}, numbered_rows(c.rows)), c.pages) << c.rows;
        d.paged_table("Grid", {"DISTRICT", "PENTA 1"}, numbered_rows(c.rows));
        ASSERT_EQ(d.slide_count(), c.pages.size()) << c.rows;
        // The same file name is written on every pass, so its slides are read inside this loop,
        // before the next case overwrites it.
        const Saved saved = save(d, "table_paged");
        for (std::size_t page = 0; page < c.pages.size(); ++page) {
            const Xml x = saved.slide(static_cast<int>(page) + 1);
            // Each page has its own header row, hence the added one.
            EXPECT_EQ(x.count("//a:tbl/a:tr"), static_cast<int>(c.pages[page]) + 1) << c.rows;
            EXPECT_EQ(x.count("//a:tc//a:rPr[@sz < 800]"), 0) << c.rows << " page " << page + 1;
        }
    }
}

TEST(EpiDeckTable, NoteAndSourceFolding) {
    struct Case {
        std::optional<std::string> note;
        std::optional<std::string> source;
        const char* lang;
        long long height;
        const char* line;  // nullptr: no note under the grid
    };
    // An empty note or source counts as not given. With a note the grid is 5.0 inches high, with a
    // source alone 6.5 - 0.05 - 1.35 = 5.1, and with neither 5.4. French typography puts a space
    // before the colon of "Source :".
    const Case cases[] = {
        {"Remark", "DHIS2", "en", in(5.0), "Remark  |  Source: DHIS2"},
        // A source line alone: the rows end above it, not under it.
        {std::nullopt, "DHIS2", "en", in(6.5) - in(0.05) - in(1.35), "Source: DHIS2"},
        {"", "DHIS2", "en", in(6.5) - in(0.05) - in(1.35), "Source: DHIS2"},
        {"Remark", std::nullopt, "en", in(5.0), "Remark"},
        {"Remark", "", "en", in(5.0), "Remark"},
        {std::nullopt, std::nullopt, "en", in(5.4), nullptr},
        {"Remarque", "DHIS2", "fr", in(5.0), "Remarque  |  Source : DHIS2"},
    };
    for (const Case& c : cases) {
        // A named object, so that it lives through the whole pass. table() gets no language
        // argument, and the wording it draws follows the language set here, so this has to come
        // before the drawing.
        ReportLanguage lang(c.lang);
        deck::Deck d;
        d.table("Grid", {"DISTRICT"}, {{"Dunor"}}, {.note = c.note, .source = c.source});
        const Xml x = save(d, "table_note").slide(1);
        const std::string what = c.note.value_or("(none)") + " / " + c.source.value_or("(none)");
        EXPECT_EQ(x.str("//p:graphicFrame/p:xfrm/a:ext/@cy"), std::to_string(c.height)) << what;
        // With nothing to say, no empty box is drawn: the one shape left is the heading.
        if (!c.line) {
            EXPECT_EQ(x.count("//p:sp"), 1) << what;
            continue;
        }
        ASSERT_EQ(x.count("//p:sp"), 2) << what;
        EXPECT_EQ(text_of(x, "(//p:sp)[2]"), c.line) << what;
        EXPECT_EQ(x.str("(//p:sp)[2]//a:off/@y"), std::to_string(in(6.5))) << what;
        EXPECT_EQ(x.str("(//p:sp)[2]//a:rPr/@i"), "1") << what;
    }
}

// A grid's columns are sized from its measured text: no word of a cell
// breaks inside ("CONFESSIONAL", "Cresswold" over fourteen columns); each
// row is as tall as its wrapped text, so the reader does not grow it over
// the note; the note stands under the last row and ends on the slide.
TEST(EpiDeckTable, ColumnsHoldTheirWordsAndTheNoteStaysUnderTheRows) {
    std::vector<std::string> headers{"DISTRICT", "CONFESSIONAL", "EXPECTED REPORTS", "PENTA 1"};
    for (int i = 4; i < 14; ++i) headers.push_back("M" + std::to_string(i));
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 12; ++r) {
        // One very long name in a column of short ones makes the first data row wrap, which tests
        // the row heights as well as the column widths.
        std::vector<std::string> row{r == 0 ? "Cresswold Lower Kelron Integrated Health Centre of the Hills" : "Mireban",
                                     "{{G}} 47,785", "LOWMARCH", "75 %"};
        for (int i = 4; i < 14; ++i) row.push_back("9");
        rows.push_back(row);
    }
    deck::Deck d;
    d.table("Grid", headers, rows, {.note = "A colour note that explains the bands of the grid.", .source = "DHIS2"});
    const Xml x = save(d, "table_measured").slide(1);
    const auto& measurer = office::text_measurer();
    // The size is read from the deck instead of being assumed, because the widths are only
    // comparable with text measured at the size in use. The next check makes sure that the one
    // size holds for every cell.
    const double size = x.number("(//a:tc//a:rPr/@sz)[1]") / 100;
    EXPECT_EQ(x.count("//a:tc//a:rPr[@sz!='" + x.str("(//a:tc//a:rPr/@sz)[1]") + "']"), 0);
    // All cells are measured in bold, the weight of graded cells. The plain cells are held to the
    // same measure.
    const office::TextFont bold{std::string(deck::BODY_FONT), size, true};
    const auto widths = x.strs("//a:tbl/a:tblGrid/a:gridCol/@w");
    ASSERT_EQ(widths.size(), 14u);
    // Fourteen columns may each lose up to one EMU to rounding, hence the tolerance of 14.
    EXPECT_NEAR(x.number("sum(//a:tbl/a:tblGrid/a:gridCol/@w)"), 11186160.0, 14);
    // The left and right cell margins, from EMU to points at 12700 a point: 2 x 2.16 = 4.32 pt of
    // each column that text cannot use.
    const double padding = 2 * 27432 / 12700.0;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        const double column = std::stod(widths[c]) / 12700.0;
        for (int r = 1; r <= 13; ++r) {
            const std::string text = x.str("string(//a:tbl/a:tr[" + std::to_string(r) + "]/a:tc[" +
                                           std::to_string(c + 1) + "])");
            std::size_t start = 0;
            while (start < text.size()) {
                // Words end at a plain space only. A no-break space stays inside the word, so
                // "PENTA 1" in its joined form has to fit on one line as a whole.
                std::size_t end = text.find(' ', start);
                if (end == std::string::npos) end = text.size();
                const std::string word = text.substr(start, end - start);
                // Two spaces in a row would give an empty word, which would ask for nothing but
                // the padding and is passed over.
                if (!word.empty()) EXPECT_GE(column, measurer.width(word, bold) + padding) << word << " in " << c;
                start = end + 1;
            }
        }
    }
    // A label and its number, a figure and its percent sign, are one word.
    EXPECT_EQ(x.str("string(//a:tbl/a:tr[1]/a:tc[4])"), "PENTA\u00a01");
    EXPECT_EQ(x.str("string(//a:tbl/a:tr[2]/a:tc[4])"), "75\u00a0%");
    // Every row holds its wrapped text.
    const double line = measurer.line_height(bold);
    for (int r = 1; r <= 13; ++r) {
        // The tallest cell decides the row. The count starts at one because a row of empty cells
        // still takes a line.
        std::size_t lines = 1;
        for (std::size_t c = 0; c < widths.size(); ++c) {
            const std::string text = x.str("string(//a:tbl/a:tr[" + std::to_string(r) + "]/a:tc[" +
                                           std::to_string(c + 1) + "])");
            lines = std::max(lines, measurer.line_count(text, bold, std::stod(widths[c]) / 12700.0 - padding));
        }
        // At least, not exactly: rows may be stretched to fill the frame, but one shorter than its
        // text would be grown by the program that opens the deck and push the table down over the
        // note.
        EXPECT_GE(x.number("//a:tbl/a:tr[" + std::to_string(r) + "]/@h") / 12700.0, lines * line) << r;
    }
    // Taken from the sum of the row heights rather than from the frame's own height, since the
    // rows are what is drawn.
    const double bottom = x.number("//p:graphicFrame/p:xfrm/a:off/@y") + x.number("sum(//a:tbl/a:tr/@h)");
    ASSERT_EQ(x.count("//p:sp"), 2);
    const double note = x.number("(//p:sp)[2]//a:off/@y");
    EXPECT_GE(note, bottom);
    // Leaves 0.3 inch for the note's line above the slide's lower edge at 7.5 inches.
    EXPECT_LE(note + in(0.3), in(7.5));
}

// The note and source passed in are dropped along with the grid: the second box holds the no-data
// sentence and nothing else, in the report's language.
TEST(EpiDeckTable, NoRowsDrawsTheNoDataNoteOnly) {
    for (const char* lang : {"en", "fr"}) {
        ReportLanguage language(lang);
        deck::Deck d;
        d.table("Empty grid", {"DISTRICT", "PENTA 1"}, {}, {.note = "Remark", .source = "DHIS2"});
        const Xml x = save(d, "table_empty").slide(1);
        EXPECT_EQ(x.count("//p:graphicFrame"), 0);
        ASSERT_EQ(x.count("//p:sp"), 2);
        EXPECT_EQ(text_of(x, "(//p:sp)[1]"), "Empty grid");
        EXPECT_EQ(text_of(x, "(//p:sp)[2]"), std::string(lang) == "fr" ? "Aucune donn\u00e9e retourn\u00e9e pour cette p\u00e9riode."
                                                                       : "No data was returned for this period.");
        EXPECT_EQ(x.str("(//p:sp)[2]//a:off/@y"), std::to_string(in(1.6)));
    }
}

TEST(EpiDeckTable, DistrictDeckRelabelsTheFirstHeaderAndTheTotalRow) {
    struct Case {
        bool district_deck;
        std::vector<std::string> headers;
        std::string first_value;
        const char* first_header;  // as shown
        const char* second_header;
    };
    // The first header is replaced when the whole word is a form of "district" or "hd", in any
    // case seen here, so "HEALTH DISTRICT" and "Facility" stay. One known facility name in the
    // first column is enough to choose the facility header. "Beta" stands in every table and does
    // not count, since the set holds "CSI Beta": names must match in full.
    const Case cases[] = {
        {true, {"District", "District"}, "Alpha", "HEALTH AREA", "District"},
        {true, {"DISTRICTS", "x"}, "Alpha", "HEALTH AREA", "x"},
        {true, {"hd", "x"}, "Alpha", "HEALTH AREA", "x"},
        {true, {"district", "x"}, "CSI Alpha", "HEALTH FACILITY", "x"},
        {true, {"HEALTH DISTRICT", "x"}, "Alpha", "HEALTH DISTRICT", "x"},
        {true, {"Facility", "x"}, "CSI Alpha", "Facility", "x"},
        {false, {"District", "x"}, "CSI Alpha", "District", "x"},
    };
    for (const Case& c : cases) {
        deck::Deck d;
        // Without these four values the deck must leave everything alone, even when the header and
        // the facility name would match. That is the last case.
        if (c.district_deck) {
            d.total_label = "DUNOR";
            d.unit_header = "HEALTH AREA";
            d.facility_header = "HEALTH FACILITY";
            d.facility_names = std::set<std::string>{"CSI Alpha", "CSI Beta"};
        }
        // Row 1 of the saved table is the header, so these data rows are read back as rows 2 to 6.
        // The last one has a single cell, which shows that the total is relabelled in a short row
        // too.
        d.table("Grid", c.headers,
                {{c.first_value, "LOWMARCH"}, {"LOWMARCH", "1"}, {"Lowmarch", "2"}, {"Beta", "3"}, {"LOWMARCH"}});
        const Xml x = save(d, "table_labels").slide(1);
        EXPECT_EQ(x.str("//a:tr[1]/a:tc[1]//a:t"), c.first_header) << c.headers[0];
        EXPECT_EQ(x.str("//a:tr[1]/a:tc[2]//a:t"), c.second_header) << c.headers[0];
        const char* total = c.district_deck ? "DUNOR" : "LOWMARCH";
        EXPECT_EQ(x.str("//a:tr[2]/a:tc[2]//a:t"), "LOWMARCH");  // first column only
        EXPECT_EQ(x.str("//a:tr[3]/a:tc[1]//a:t"), total);
        EXPECT_EQ(x.str("//a:tr[4]/a:tc[1]//a:t"), "Lowmarch");  // case differs: kept
        EXPECT_EQ(x.str("//a:tr[6]/a:tc[1]//a:t"), total);
        EXPECT_EQ(x.count("//a:tr[3]/a:tc[1]//a:rPr[@b='0']"), 1);  // the total row is not bold of itself
    }
}

TEST(EpiDeckTable, ShortRowsPadLongRowsAreCut) {
    deck::Deck d;
    // The headers fix the number of columns. A row of one value gets two empty, unfilled cells in
    // the usual text colour, and of a row of five the values "4" and "5" are dropped. Leaving a
    // row short would give a table with uneven rows.
    d.table("Grid", {"A", "B", "C"}, {{"1"}, {"1", "2", "3", "4", "5"}, {"{{R}}7", "8", "9"}});
    const Xml x = save(d, "table_widths").slide(1);
    EXPECT_EQ(x.count("//a:tbl/a:tblGrid/a:gridCol"), 3);
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(x.count("//a:tr[" + std::to_string(row) + "]/a:tc"), 3) << row;
    EXPECT_EQ(x.str("//a:tr[2]/a:tc[3]//a:t"), "");
    EXPECT_EQ(x.count("//a:tr[2]/a:tc[3]/a:tcPr/a:solidFill"), 0);
    EXPECT_EQ(x.str("//a:tr[2]/a:tc[3]//a:rPr/a:solidFill/a:srgbClr/@val"), "1F2A44");
    EXPECT_EQ(x.str("//a:tr[3]/a:tc[3]//a:t"), "3");
    EXPECT_EQ(x.count("//a:t[.='4' or .='5']"), 0);
    EXPECT_EQ(x.str("//a:tr[4]/a:tc[1]/a:tcPr/a:solidFill/a:srgbClr/@val"), "FF0000");
    EXPECT_EQ(x.str("//a:tr[4]/a:tc[1]//a:rPr/@b"), "1");
    EXPECT_EQ(x.str("//a:tr[4]/a:tc[1]//a:t"), "7");
}

// ---------------------------------------------------------------------------
// Charts

namespace {

struct ChartCase {
    const char* name;
    std::vector<std::string> categories;
    deck::Series series;
    deck::ChartOptions options;
    // False when the slide should carry the no-data sentence in place of a chart.
    bool drawn;
};

}  // namespace

TEST(EpiDeckChart, WhatIsPlottedAndHow) {
    const Value none;
    // A chart is drawn as soon as one value is present, and a zero is a value, so the lone zero is
    // plotted. A series with no values is still listed when another series has some.
    const ChartCase cases[] = {
        {"empty categories", {}, {{"A", {}}}, {.note = "n", .source = "s"}, false},
        {"empty series", {"Jan", "Feb"}, {}, {}, false},
        {"all absent", {"Jan", "Feb"}, {{"A", {none, none}}, {"B", {none, none}}}, {.source = "s"}, false},
        {"lone zero", {"Jan", "Feb", "Mar"}, {{"A", {none, 0.0, none}}}, {}, true},
        {"series without values", {"Jan", "Feb"}, {{"A", {1.0, 85.6}}, {"B", {none, none}}}, {.note = "n"}, true},
        {"three on two colours",
         {"Jan"},
         {{"A", {1.0}}, {"B", {2.0}}, {"C", {3.0}}},
         {.kind = office::BarGrouping::stacked, .colours = std::vector<std::string>{"#1a2b3c", "445566"},
          .source = "DHIS2"},
         true},
        {"empty colours", {"Jan"}, {{"A", {1.0}}}, {.colours = std::vector<std::string>{}}, true},
    };
    deck::Deck d;
    for (const ChartCase& c : cases) d.chart(c.name, c.categories, c.series, c.options);
    // The counter goes up only for charts that were drawn, four of the seven, while every call
    // adds a slide. A chart without data is not recorded as a gap either.
    EXPECT_EQ(d.charts, 4);
    EXPECT_EQ(d.slide_count(), std::size(cases));
    EXPECT_TRUE(d.gaps.empty());
    const Saved saved = save(d, "charts");
    // Chart parts are numbered by drawn chart, not by slide: "lone zero" is on slide 4 and is
    // chart1.xml.
    int chart_number = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ChartCase& c = cases[i];
        const Xml x = saved.slide(static_cast<int>(i) + 1);
        EXPECT_EQ(text_of(x, "(//p:sp)[1]"), c.name);
        if (!c.drawn) {
            EXPECT_EQ(x.count("//p:graphicFrame"), 0) << c.name;
            ASSERT_EQ(x.count("//p:sp"), 2) << c.name;
            EXPECT_EQ(text_of(x, "(//p:sp)[2]"), "No data was returned for this period.") << c.name;
            EXPECT_EQ(x.str("(//p:sp)[2]//a:off/@y"), std::to_string(in(1.6))) << c.name;
            continue;
        }
        ++chart_number;
        const bool note = c.options.note && !c.options.note->empty();
        // With a line under it the chart ends at 1.35 + 4.9 = 6.25 inches, clear of the line at
        // 6.4. Without one it runs on to 6.75.
        const bool line = note || c.options.source;
        EXPECT_EQ(x.str("//p:graphicFrame/p:xfrm/a:off/@x"), "502920") << c.name;
        EXPECT_EQ(x.str("//p:graphicFrame/p:xfrm/a:off/@y"), std::to_string(in(1.35))) << c.name;
        // A source line alone shortens the chart as a note does: the line
        // stands under its frame, clear of the legend.
        EXPECT_EQ(x.str("//p:graphicFrame/p:xfrm/a:ext/@cy"), std::to_string(in(line ? 4.9 : 5.4))) << c.name;
        EXPECT_EQ(x.count("//p:sp"), line ? 2 : 1) << c.name;
        if (line) EXPECT_EQ(x.str("(//p:sp)[2]//a:off/@y"), std::to_string(in(6.4))) << c.name;

        const Xml chart = saved.part("ppt/charts/chart" + std::to_string(chart_number) + ".xml");
        EXPECT_EQ(chart.str("//c:barChart/c:barDir/@val"), "col") << c.name;
        EXPECT_EQ(chart.str("//c:barChart/c:grouping/@val"),
                  c.options.kind == office::BarGrouping::stacked ? "stacked" : "clustered")
            << c.name;
        EXPECT_EQ(chart.str("//c:legend/c:legendPos/@val"), "b") << c.name;
        EXPECT_EQ(chart.str("//c:legend/c:overlay/@val"), "0") << c.name;
        EXPECT_EQ(chart.str("/c:chartSpace/c:txPr//a:defRPr/@sz"), "1100") << c.name;
        EXPECT_EQ(chart.str("/c:chartSpace/c:txPr//a:latin/@typeface"), "Maiandra GD") << c.name;
        // The labels show whole numbers, so 85.6 reads 86. With sourceLinked at 0 the format holds
        // whatever format the workbook cells have.
        EXPECT_EQ(chart.str("//c:barChart/c:dLbls/c:numFmt/@formatCode"), "0") << c.name;
        EXPECT_EQ(chart.str("//c:barChart/c:dLbls/c:numFmt/@sourceLinked"), "0") << c.name;
        EXPECT_EQ(chart.str("//c:barChart/c:dLbls/c:showVal/@val"), "1") << c.name;
        EXPECT_EQ(chart.str("//c:barChart/c:dLbls/c:txPr//a:defRPr/@sz"), "900") << c.name;
        EXPECT_EQ(chart.count("//c:ser"), static_cast<int>(c.series.size())) << c.name;
        std::vector<std::string> expected_fills;
        // Just one case passes colours, so its normalised pair can stand here as the expected
        // palette.
        const std::vector<std::string> palette =
            c.options.colours && !c.options.colours->empty() ? std::vector<std::string>{"1A2B3C", "445566"}
                                                             : deck::SERIES_COLOURS();
        // With three series on two colours the third has index 2, and 2 % 2 = 0 gives it the first
        // colour again.
        for (std::size_t s = 0; s < c.series.size(); ++s) expected_fills.push_back(palette[s % palette.size()]);
        EXPECT_EQ(chart.strs("//c:ser/c:spPr/a:solidFill/a:srgbClr/@val"), expected_fills) << c.name;
        // Absent values are empty points: no point in the cache, no zero.
        for (std::size_t s = 0; s < c.series.size(); ++s) {
            const std::string ser = "//c:ser[" + std::to_string(s + 1) + "]";
            int present = 0;
            for (const Value& v : c.series[s].second) present += v ? 1 : 0;
            EXPECT_EQ(chart.count(ser + "/c:val//c:pt"), present) << c.name << " " << s;
            EXPECT_EQ(chart.str(ser + "/c:tx//c:v"), c.series[s].first) << c.name;
        }
    }
    // Point indexes start at zero, so index 1 is February: the value keeps its month although
    // January has no point before it.
    const Xml zero = saved.part("ppt/charts/chart1.xml");
    EXPECT_EQ(zero.str("//c:ser/c:val//c:pt/@idx"), "1");
    EXPECT_EQ(zero.str("//c:ser/c:val//c:pt/c:v"), "0");
}

// G is not a hexadecimal digit. The slide and its heading are drawn before the colours are
// checked, so they remain after the throw, while the chart counter does not move. A caller that
// catches the error has to reckon with the extra slide.
TEST(EpiDeckChart, ColourThatIsNoColourIsAnErrorAndTheSlideStays) {
    deck::Deck d;
    EXPECT_THROW(d.chart("Chart", {"Jan"}, {{"A", {1.0}}}, {.colours = std::vector<std::string>{"#12345G"}}),
                 corvane::base::ValueError);
    EXPECT_EQ(d.slide_count(), 1u);
    EXPECT_EQ(d.charts, 0);
    const Xml x = save(d, "chart_bad_colour").slide(1);
    EXPECT_EQ(text_of(x, "(//p:sp)[1]"), "Chart");
}

TEST(EpiDeckChart, EmbeddedWorkbookKeepsBlankCells) {
    CORVANE_NATIVE_TOOLS_ONLY();
    // GTEST_SKIP leaves the test at once, so a machine without openpyxl reports a skip and not a
    // failure.
    if (t::run_command("/usr/bin/python3 -c 'import openpyxl'").status != 0) GTEST_SKIP() << "openpyxl missing";
    const Value none;
    deck::Deck d;
    // Holds both kinds of emptiness next to a real zero: one month without a value, and a whole
    // series without any. The workbook must show None for these and 0 for March.
    d.chart("Completeness", {"Jan", "Feb", "Mar"}, {{"Completeness", {95.0, none, 0.0}}, {"Timeliness", {none, none, none}}});
    const Saved saved = save(d, "chart_workbook");
    const fs::path workbook = t::own_output_dir("epi/deck") / "chart_workbook.xlsx";
    // The workbook is an entry inside the saved deck's zip package. It is written out as a file of
    // its own because the script opens it by path.
    corvane::base::write_file_atomic(workbook, corvane::testing::ooxml::zip_entry(
                                                   saved.file, "ppt/embeddings/Microsoft_Excel_Sheet1.xlsx"));
    const std::string out = t::run_python(
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "print([[c.value for c in row] for row in ws.iter_rows(min_row=1, max_row=4, max_col=3)])\n",
        {workbook});
    // The sheet has an empty corner cell, the series names along the first row and the categories
    // down the first column.
    EXPECT_EQ(out, "[[None, 'Completeness', 'Timeliness'], ['Jan', 95, None], ['Feb', None, None], ['Mar', 0, None]]\n");
}

// ---------------------------------------------------------------------------
// Gaps and source lines

TEST(EpiDeckGap, RedInstructionForTheUnitAndCounted) {
    for (const char* lang : {"en", "fr"}) {
        ReportLanguage language(lang);
        deck::Deck d;
        d.gap("Cold chain", "the unit's quarterly inventory");
        // The same gap twice is on purpose: the list keeps both entries and each has its own
        // slide, so the number of gaps matches the number of gap slides. Slide 2, the repeated
        // one, is read back.
        d.gap("Cold chain", "the unit's quarterly inventory");
        EXPECT_EQ(d.gaps, (std::vector<std::string>{"Cold chain", "Cold chain"}));
        EXPECT_EQ(d.charts, 0);
        const Xml x = save(d, "gap").slide(2);
        ASSERT_EQ(x.count("//p:sp"), 2);
        EXPECT_EQ(text_of(x, "(//p:sp)[1]"), "Cold chain");
        // Only the words around the instruction are translated; the text passed in is shown as it
        // is.
        EXPECT_EQ(text_of(x, "(//p:sp)[2]"), std::string(lang) == "fr"
                                                 ? "[Pour le Service PEV : the unit's quarterly inventory]"
                                                 : "[For the EPI Unit: the unit's quarterly inventory]");
        EXPECT_EQ(x.str("(//p:sp)[2]//a:off/@y"), std::to_string(in(1.6)));
        EXPECT_EQ(x.str("(//p:sp)[2]//a:ext/@cy"), std::to_string(in(1.2)));
        EXPECT_EQ(x.str("(//p:sp)[2]//a:rPr/@sz"), "1600");
        EXPECT_EQ(x.str("(//p:sp)[2]//a:rPr/@b"), "0");
        // Unlike a bracketed table cell, which turns italic, this bracketed text is upright. It
        // has the same red.
        EXPECT_EQ(x.str("(//p:sp)[2]//a:rPr/@i"), "0");
        EXPECT_EQ(x.str("(//p:sp)[2]//a:rPr/a:solidFill/a:srgbClr/@val"), "C00000");
    }
}

TEST(EpiDeckSources, LinesInBothLanguages) {
    epi_data::Model model("REGION", "2026Q1", {"202601", "202602", "202603"});
    targets::Targets cis;
    cis.source = "CIS";
    targets::Targets microplan;
    microplan.source = "microplan";
    epi_data::Model across("REGION", "202511-202602", {"202511", "202512", "202601", "202602"});
    // A report of 2025 on the one workbook, whose figures are of 2026; and
    // the CIS extract of 2025, named by its year and its file.
    epi_data::Model last_year("REGION", "2025Q4", {"202510", "202511", "202512"});
    targets::Targets cis_2025;
    cis_2025.source = "cis";
    cis_2025.year = "2025";
    struct Case {
        // Pointers to the models and targets declared above, so those have to outlive the table.
        const epi_data::Model* model;
        const targets::Targets* targets;
        const char* lang;
        const char* denominator;
        const char* both_ends;
    };
    // A source of "CIS" or "cis" names the CIS extract, and with a year also the year and the
    // file. The microplan, which is also the choice when there are no targets, is named by its own
    // year, 2026, even for a report of 2025 or one across both years. French needs "de l'" before
    // the extrait and "du" before microplan, so the long form cannot be one fixed prefix plus the
    // short form.
    const Case cases[] = {
        {&model, &cis, "en", "CIS population extract", "; denominators from the CIS population extract"},
        {&model, &cis, "fr", "extrait de population CIS", " ; d\u00e9nominateurs de l'extrait de population CIS"},
        {&last_year, &microplan, "en", "2026 microplan", "; denominators from the 2026 microplan"},
        {&last_year, &microplan, "fr", "microplan 2026", " ; d\u00e9nominateurs du microplan 2026"},
        {&last_year, &cis_2025, "en", "2025 CIS population extract (cis_population_2025.json)",
         "; denominators from the 2025 CIS population extract (cis_population_2025.json)"},
        {&last_year, &cis_2025, "fr", "extrait de population CIS 2025 (cis_population_2025.json)",
         " ; d\u00e9nominateurs de l'extrait de population CIS 2025 (cis_population_2025.json)"},
        {&model, &microplan, "en", "2026 microplan", "; denominators from the 2026 microplan"},
        {&model, nullptr, "en", "2026 microplan", "; denominators from the 2026 microplan"},
        {&model, &microplan, "fr", "microplan 2026", " ; d\u00e9nominateurs du microplan 2026"},
        {&across, nullptr, "en", "2026 microplan", "; denominators from the 2026 microplan"},
    };
    for (const Case& c : cases) {
        ReportLanguage language(c.lang);
        const auto ctx = context_of(*c.model, c.targets, c.lang);
        // The period's wording is taken from the context rather than spelled out, so these checks
        // cover how the line is put together and not how a period is written.
        const std::string period = ctx.period_label();
        EXPECT_EQ(deck::_src_denominator(ctx), c.denominator) << c.lang;
        EXPECT_EQ(deck::_src_both(ctx), "DHIS2, " + period + c.both_ends) << c.lang;
        EXPECT_EQ(deck::_src_dhis2(ctx), std::string(c.lang) == "fr" ? "rapport mensuel d'activit\u00e9s DHIS2, " + period
                                                                     : "DHIS2 monthly activity report, " + period);
    }
}

TEST(EpiDeckSources, WithSource) {
    using Text = std::optional<std::string>;
    struct Case {
        Text note, source;
        const char* lang;
        Text folded;
    };
    // Without a source the note comes back unchanged, so no note stays no note and "" stays "". An
    // empty source counts as none. With a source, an empty note is left out together with the
    // separator.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "en", std::nullopt},
        {std::nullopt, "", "en", std::nullopt},
        {"", "DHIS2", "en", "Source: DHIS2"},
        {std::nullopt, "DHIS2", "en", "Source: DHIS2"},
        {"Note", "", "en", "Note"},
        {"", std::nullopt, "en", ""},
        {"Note", "DHIS2", "en", "Note  |  Source: DHIS2"},
        {"Note", "DHIS2", "fr", "Note  |  Source : DHIS2"},
    };
    for (const Case& c : cases) {
        ReportLanguage language(c.lang);
        EXPECT_EQ(deck::_with_source(c.note, c.source), c.folded) << c.note.value_or("-") << c.source.value_or("-");
    }
}

// ---------------------------------------------------------------------------
// Cover, divider, plan and bullets

namespace {

fs::path crest_png(const fs::path& dir) {
    // A uniform grey picture of 40 by 20 pixels at three bytes each. Its shape of two to one is
    // what counts: the cover test expects the crest to be twice as wide as it is high.
    std::vector<unsigned char> rgb(40 * 20 * 3, 0x80);
    const fs::path file = dir / "crest.png";
    corvane::base::write_file_atomic(file, corvane::plot::encode_png_rgb(rgb.data(), 40, 20, 40 * 3, 96));
    return file;
}

// A heading, then one list box at `top`, `height` high, of `paragraphs`
// paragraphs (an empty list: one empty paragraph, no run).
void expect_list_box(const Xml& x, double top, double height, int paragraphs) {
    // In a helper function a failed ASSERT leaves this function only; the calling test goes on
    // with its next line.
    ASSERT_EQ(x.count("//p:sp"), 2);
    EXPECT_EQ(x.str("(//p:sp)[2]//a:off/@y"), std::to_string(in(top)));
    EXPECT_EQ(x.str("(//p:sp)[2]//a:ext/@cy"), std::to_string(in(height)));
    EXPECT_EQ(x.str("(//p:sp)[2]//a:bodyPr/@wrap"), "square");
    // A text box needs at least one paragraph even when empty, so an empty list gives one
    // paragraph and no run.
    EXPECT_EQ(x.count("(//p:sp)[2]//a:p"), std::max(paragraphs, 1));
    EXPECT_EQ(x.count("(//p:sp)[2]//a:r"), paragraphs);
}

}  // namespace

TEST(EpiDeckCover, CrestTextsAndClosingLine) {
    const fs::path dir = t::own_output_dir("epi/deck");
    deck::Deck d;
    // The crest is looked at each time title() is called, so one deck can draw a cover with it and
    // then others without.
    d.crest = crest_png(dir);
    d.title("EPI PERFORMANCE REVIEW", "Lowmarch Region", "January to June 2026", "Prepared by the EPI Unit");
    // A crest file that does not exist is left out without an error, unlike one that exists and
    // cannot be read, which throws.
    d.crest = dir / "no_such_crest.png";
    d.title("EPI PERFORMANCE REVIEW", "Lowmarch Region", "January to June 2026", "");
    // Leaving out the closing line is the same as passing "": both covers have three boxes instead
    // of four.
    d.title("EPI PERFORMANCE REVIEW", "Lowmarch Region", "January to June 2026");
    const Saved saved = save(d, "cover");
    const Xml with = saved.slide(1);
    ASSERT_EQ(with.count("//p:pic"), 1);
    EXPECT_EQ(with.str("//p:pic//a:off/@x"), "502920");
    EXPECT_EQ(with.str("//p:pic//a:off/@y"), std::to_string(in(0.45)));
    EXPECT_EQ(with.str("//p:pic//a:ext/@cy"), std::to_string(in(1.05)));
    // The height is fixed at 1.05 inches and the width follows the picture's own proportions, 40
    // to 20, hence twice the height.
    EXPECT_EQ(with.str("//p:pic//a:ext/@cx"), std::to_string(2 * in(1.05)));
    const Box lines[] = {
        {"EPI PERFORMANCE REVIEW", in(1.9), in(2.4), "4800", "Berlin Sans FB", "1", "0", "374C80", "ctr"},
        {"Lowmarch Region", in(4.3), in(0.9), "3200", "Maiandra GD", "1", "0", "1F2A44", "ctr"},
        {"January to June 2026", in(5.2), in(0.9), "2400", "Maiandra GD", "0", "0", "52514E", "ctr"},
        {"Prepared by the EPI Unit", in(6.2), in(0.9), "1200", "Maiandra GD", "0", "1", "52514E", "ctr"},
    };
    ASSERT_EQ(with.count("//p:sp"), 4);
    for (std::size_t i = 0; i < std::size(lines); ++i) expect_box(with, static_cast<int>(i) + 1, lines[i]);
    for (int n : {2, 3}) {
        const Xml without = saved.slide(n);
        EXPECT_EQ(without.count("//p:pic"), 0);
        ASSERT_EQ(without.count("//p:sp"), 3);
        // The three lines stand where they do on the full cover: they do not move up when the
        // crest or the closing line is absent.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(without.str("(//p:sp)[" + std::to_string(i + 1) + "]//a:off/@y"), std::to_string(lines[i].top));
    }
}

TEST(EpiDeckCover, UnreadableCrestIsAnErrorAndTheSlideStays) {
    const fs::path dir = t::own_output_dir("epi/deck");
    const fs::path bad = dir / "not_a_picture.png";
    corvane::base::write_file_atomic(bad, "not a picture");
    deck::Deck d;
    d.crest = bad;
    // The file exists but is no picture. The slide is added before the crest is read, so it
    // remains in the deck after the throw.
    EXPECT_THROW(d.title("T", "R", "P", ""), corvane::base::ValueError);
    EXPECT_EQ(d.slide_count(), 1u);
}

TEST(EpiDeckDivider, TwoCentredLinesNoHeading) {
    deck::Deck d;
    d.section("II", "Routine immunisation");
    const Xml x = save(d, "divider").slide(1);
    ASSERT_EQ(x.count("//p:sp"), 2);
    EXPECT_EQ(text_of(x, "(//p:sp)[1]"), "II");
    EXPECT_EQ(x.str("(//p:sp)[1]//a:off/@y"), std::to_string(in(2.6)));
    EXPECT_EQ(x.str("(//p:sp)[1]//a:rPr/@sz"), "2400");
    EXPECT_EQ(x.str("(//p:sp)[1]//a:rPr/a:solidFill/a:srgbClr/@val"), "52514E");
    EXPECT_EQ(text_of(x, "(//p:sp)[2]"), "Routine immunisation");
    EXPECT_EQ(x.str("(//p:sp)[2]//a:off/@y"), std::to_string(in(3.2)));
    EXPECT_EQ(x.str("(//p:sp)[2]//a:ext/@cy"), std::to_string(in(1.6)));
    EXPECT_EQ(x.str("(//p:sp)[2]//a:rPr/@sz"), "3600");
    EXPECT_EQ(x.str("(//p:sp)[2]//a:rPr/a:solidFill/a:srgbClr/@val"), "374C80");
    // Counted over the whole slide: with two boxes, two bold runs and two centred paragraphs mean
    // that both lines have the style.
    EXPECT_EQ(x.count("//a:rPr[@b='1']"), 2);
    EXPECT_EQ(x.count("//a:pPr[@algn='ctr']"), 2);
}

TEST(EpiDeckPlan, LevelsZeroToThree) {
    struct Case {
        int level;
        const char* size;
        const char* bold;
        const char* colour;
        const char* after;
        const char* lvl;  // "" for level 0
    };
    // Level 0 is a part's title, bold and in the accent colour, with 6 pt after it; deeper levels
    // are plain, with 2 pt. Levels 2 and 3 look alike in type and differ in the written level.
    const Case cases[] = {
        {0, "2000", "1", "374C80", "600", ""},
        {1, "1600", "0", "1F2A44", "200", "1"},
        {2, "1400", "0", "1F2A44", "200", "2"},
        {3, "1400", "0", "1F2A44", "200", "3"},
    };
    std::vector<std::pair<int, std::string>> entries;
    for (const Case& c : cases) entries.emplace_back(c.level, "Entry " + std::to_string(c.level));
    deck::Deck d;
    d.outline("Plan", entries);
    d.outline("Empty plan", {});
    // The slide and heading are drawn before the level is refused, so the deck ends with three
    // slides and the third has its heading alone.
    EXPECT_THROW(d.outline("Bad plan", {{9, "too deep"}}), corvane::base::ValueError);
    EXPECT_EQ(d.slide_count(), 3u);
    const Saved saved = save(d, "plan");
    const Xml x = saved.slide(1);
    expect_list_box(x, 1.25, 5.6, 4);
    const std::string box = "(//p:sp)[2]";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string p = box + "//a:p[" + std::to_string(i + 1) + "]";
        EXPECT_EQ(x.str(p + "/a:r/a:t"), "Entry " + std::to_string(c.level));
        EXPECT_EQ(x.str(p + "/a:r/a:rPr/@sz"), c.size) << c.level;
        EXPECT_EQ(x.str(p + "/a:r/a:rPr/@b"), c.bold) << c.level;
        // The attribute is not written at all here, whereas the boxes drawn through _text carry
        // i="0". The "" tells the two apart.
        EXPECT_EQ(x.str(p + "/a:r/a:rPr/@i"), "") << c.level;
        EXPECT_EQ(x.str(p + "/a:r/a:rPr/a:solidFill/a:srgbClr/@val"), c.colour) << c.level;
        EXPECT_EQ(x.str(p + "/a:pPr/a:spcAft/a:spcPts/@val"), c.after) << c.level;
        EXPECT_EQ(x.str(p + "/a:pPr/@lvl"), c.lvl) << c.level;
        // The paragraphs set no margin, indent or bullet of their own, so the indentation comes
        // from the level alone.
        EXPECT_EQ(x.count(p + "/a:pPr/@marL | " + p + "/a:pPr/@indent | " + p + "/a:pPr/a:buChar"), 0) << c.level;
    }
    expect_list_box(saved.slide(2), 1.25, 5.6, 0);
    // The refused plan's slide stays, with its heading.
    EXPECT_EQ(saved.slide(3).count("//p:sp"), 1);
}

TEST(EpiDeckBullets, LongListsStepDownUntilTheyEndOnTheSlide) {
    // A regional deck's seven priority actions, six of two lines and one of four at 20 pt.
    const std::string two_lines =
        "Pellham : 2 formations sans donnee PEV, exclues de ses chiffres. Confirmer lesquelles vaccinent ; le "
        "rapport de district les nomme.";
    const std::string four_lines =
        "Dunor : ecart de 25% au contact de la naissance. Ouvrir le pointage et le registre de ce contact. La ou "
        "OPV 0 a ete administre sans etre enregistre, saisir ces doses. La ou OPV 0 etait en rupture ou n a pas "
        "ete propose, consigner le manque et planifier les doses manquantes.";
    std::vector<std::string> seven_long(6, two_lines);
    seven_long.push_back(four_lines);
    struct Case {
        std::vector<std::string> items;
        const char* size;   // of every bullet, hundredths of a point
        const char* after;  // the space after each
    };
    // The space after a bullet is half its type size: 10 pt at 20, 9 at 18 and 6 at 12. Seven
    // short actions stay at 20 pt, seven long ones step down to 18, and thirty reach the smallest
    // size, 12.
    std::vector<Case> cases;
    cases.push_back({std::vector<std::string>(7, "Action for the district team"), "2000", "1000"});
    cases.push_back({seven_long, "1800", "900"});
    std::vector<std::string> thirty;
    for (int i = 1; i <= 30; ++i) thirty.push_back("Action " + std::to_string(i) + " for the district team");
    cases.push_back({thirty, "1200", "600"});
    deck::Deck d;
    for (const Case& c : cases) d.bullets("Priority actions", c.items);
    d.bullets("No actions", {});
    EXPECT_EQ(d.slide_count(), cases.size() + 1);
    const Saved saved = save(d, "bullets");
    const auto& measure = corvane::office::text_measurer();
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        const Xml x = saved.slide(static_cast<int>(n) + 1);
        const int count = static_cast<int>(c.items.size());
        expect_list_box(x, 1.5, 5.2, count);
        const std::string box = "(//p:sp)[2]";
        EXPECT_EQ(x.count(box + "//a:rPr[@sz='" + std::string(c.size) + "']"), count) << n;
        // Bullets write neither flag, so a run with b="0" would fail here too.
        EXPECT_EQ(x.count(box + "//a:rPr[@b or @i]"), 0) << n;
        EXPECT_EQ(x.count(box + "//a:pPr/a:spcAft/a:spcPts[@val='" + std::string(c.after) + "']"), count) << n;
        EXPECT_EQ(x.count(box + "//a:pPr[@lvl] | " + box + "//a:buChar"), 0) << n;
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(x.str(box + "//a:p[" + std::to_string(i + 1) + "]/a:r/a:t"), "\u2022  " + c.items[i]) << n;
        // Set as a reader sets it, the list ends on the slide (but for the
        // thirty, which the smallest size cannot hold: the caller's to split).
        if (n == 2) continue;
        corvane::office::TextFont font;
        font.family = "Maiandra GD";
        font.size = std::stod(c.size) / 100;
        // From the box's top at 1.5 inches to the slide's end there are 432 pt. For the seven long
        // actions at 18 pt, 7.2 go to insets and 7 x 9 = 63 to gaps, which leaves 361.8 pt for the
        // lines. Thirty bullets at 12 pt would have 432 - 7.2 - 180 = 244.8 pt, about 8 a line,
        // which is too little.
        double points = 7.2;  // the box's insets above and below
        for (const auto& item : c.items)
            points += static_cast<double>(measure.line_count("\u2022  " + item, font, (11186160 - 182880) / 12700.0)) *
                          measure.line_height(font) +
                      font.size / 2;
        // The limit is the foot of the slide and not of the box: the box ends at 6.7 inches, and
        // text may run past it down to 7.5.
        EXPECT_LE(1.5 * 72 + points, 7.5 * 72) << n;
    }
    expect_list_box(saved.slide(static_cast<int>(cases.size()) + 1), 1.5, 5.2, 0);
}

// One LibreOffice conversion of a small deck of every slide kind: one page
// a slide.
TEST(EpiDeckRender, LibreOfficeGivesOnePagePerSlide) {
    CORVANE_NATIVE_TOOLS_ONLY();
    if (!t::have_soffice()) GTEST_SKIP() << "LibreOffice missing";
    const Value none;
    deck::Deck d;
    d.crest = crest_png(t::own_output_dir("epi/deck"));
    d.title("EPI PERFORMANCE REVIEW", "Lowmarch Region", "January to June 2026", "Prepared by the EPI Unit");
    d.outline("Plan", {{0, "I. Context"}, {1, "Service offer"}, {2, "Facilities"}, {0, "II. Routine immunisation"}});
    d.section("II", "Routine immunisation");
    d.table("Routine performance", {"DISTRICT", "PENTA 1", "PENTA 3"},
            {{"Dunor", "{{G}}92.0%", "{{Y}}81.0%"}, {"Hollin", "{{R}}40.0%", "[not in DHIS2 export]"},
             {"LOWMARCH", "{{B}}104.0%", "\u2014"}},
            {.note = "Coverage against the 2026 microplan", .source = "DHIS2 monthly activity report"});
    d.chart("Completeness and timeliness", {"Jan", "Feb", "Mar"},
            {{"Completeness", {95.0, 88.5, none}}, {"Timeliness", {80.0, none, 0.0}}}, {.source = "DHIS2"});
    d.gap("Cold chain", "the quarterly cold-chain inventory");
    d.bullets("Priority actions", {"Follow up the defaulters", "Complete the March reports"});
    const Saved saved = save(d, "small_deck");
    std::string log;
    const auto pdf = t::soffice_convert(saved.file, "pdf", t::own_output_dir("epi/deck"), &log);
    ASSERT_TRUE(pdf) << log;
    // Seven drawing calls above, seven pages. A table that grew past its slide does not add a
    // page, so this checks that the file opens and converts rather than how it is laid out.
    EXPECT_EQ(t::pdf_page_count(*pdf), 7);
}
