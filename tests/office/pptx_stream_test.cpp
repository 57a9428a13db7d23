// Slides written as text: the same shapes as the DOM handles make, read
// back from the saved deck, mixed with DOM slides, and the refusals.
#include <gtest/gtest.h>

#include <cairo.h>

#include "base/error.hpp"
#include "base/files.hpp"
#include "office/pptx.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using namespace corvane::office;
using corvane::base::ValueError;
namespace t = corvane::testing;
using corvane::testing::ooxml::Xml;

namespace {

// The image is left unpainted, since only its pixel size matters to the checks. That size is part
// of the file name, so images of different sizes in one directory don't overwrite each other.
fs::path png(const fs::path& dir, int w, int h) {
    fs::path file = dir / ("stream_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_surface_write_to_png(s, corvane::base::path_text(file).c_str());
    cairo_surface_destroy(s);
    return file;
}

// Sets bold and italic explicitly even when false. The colour is in lower case while the checks
// expect 1F2A37, so every run styled here also covers the change to upper case.
RunStyle style(double size, bool bold = false) {
    RunStyle s;
    s.size = size;
    s.bold = bold;
    s.italic = false;
    s.colour = "1f2a37";
    s.font = "Calibri";
    return s;
}

}  // namespace

// Puts one of each shape on a streamed slide behind a DOM slide, saves, and reads the package
// back. The checks depend on the order of the calls: it fixes the shape ids, the [1] and [2]
// positions in the paths and the slide part numbers.
TEST(PptxStream, ShapesReadBackAsTheDomWritesThem) {
    fs::path dir = t::own_output_dir("office");
    fs::path image = png(dir, 200, 100);
    Presentation prs(12191695, 6858000);
    prs.add_slide().add_text_box(0, 0, 100, 100).text_frame().first_paragraph().add_run("dom slide");
    // The DOM slide took number 1, so this writer is slide 2 and ends up in slide2.xml. Nothing
    // closes or flushes the writer; prs.save picks up what was written through the reference.
    SlideWriter& w = prs.add_slide_writer();
    EXPECT_EQ(w.number(), 2u);
    w.rectangle(10, 20, 30, 40, "e8833a");
    // The counterpart of the rectangle above: an outline colour and no fill colour, where the
    // first has a fill and no outline.
    w.rectangle(1, 2, 3, 4, "", "d9d4cb");
    // Two paragraphs: the first has two runs, centred, with 5 points after it and an end size of
    // 8.5; the second has no runs but must still be written as a paragraph. The first run has
    // characters that XML needs escaped, the second a line feed.
    w.text_box(100, 200, 300, 400,
               {{{{"plain & <b>", style(16)}, {"bold\nbroken", style(16, true)}}, Align::center, 5.0, 8.5}, {}},
               Anchor::middle);
    // Only the height is given, so the width comes from the 200x100 pixels: 914400 * 200 / 100 =
    // 1828800.
    w.picture(image, 5, 6, std::nullopt, 914400);
    // With both sides given the picture is stretched to 50x60, whatever its proportions.
    w.picture(image, 7, 8, 50, 60);
    TableCellText head;
    head.paragraphs = {{{{"Head", style(12, true)}}, Align::center, std::nullopt, 12.0}};
    head.fill = "2e4f7e";
    // A span of 2 covers the next cell, yet the row passed to the table still lists that cell, as
    // a default TableCellText. It is read back with hMerge, because the grid needs one a:tc per
    // column.
    head.span = 2;
    TableCellText plain;
    plain.paragraphs = {{{{"x", style(12)}}, Align::inherit, std::nullopt, std::nullopt}};
    plain.margins = std::array<Emu, 4>{45000, 45000, 18000, 18000};
    plain.anchor = Anchor::middle;
    plain.word_wrap = true;
    w.table(1000, 2000, {100, 200}, {300, 400}, {{head, TableCellText{}}, {plain, plain}});
    BarChart chart;
    chart.direction = BarDirection::bar;
    chart.categories = {"A", "B"};
    chart.series = {ChartSeries{"S", {1.0, std::nullopt}, "", {}, std::nullopt}};
    w.chart(chart, 0, 0, 500, 500);
    prs.add_slide_writer();  // an empty one

    fs::path file = dir / "stream_shapes.pptx";
    prs.save(file);
    EXPECT_EQ(Xml(file, "ppt/presentation.xml").count("//p:sldId"), 3);
    Xml first(file, "ppt/slides/slide1.xml");
    EXPECT_EQ(first.str("//a:t"), "dom slide");
    Xml x(file, "ppt/slides/slide2.xml");
    // Id 1 belongs to the slide's shape group. Then come the two rectangles (2, 3), the text box
    // (4), the pictures (5, 6), the table (7) and the chart (8), in the order they were written.
    EXPECT_EQ(x.strs("//p:cNvPr/@id"), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    // The outer parentheses matter: they gather the matches first, so that a [1] or [2] added
    // later counts through the whole slide and not within each parent.
    const std::string rect = "(//p:sp[not(p:nvSpPr/p:cNvSpPr/@txBox)])";
    EXPECT_EQ(x.str(rect + "[1]/p:spPr/a:solidFill/a:srgbClr/@val"), "E8833A");
    EXPECT_EQ(x.str(rect + "[1]/p:spPr/a:xfrm/a:ext/@cy"), "40");
    EXPECT_EQ(x.count(rect + "[1]/p:spPr/a:ln/a:noFill"), 1);
    EXPECT_EQ(x.count(rect + "[1]/p:spPr/a:effectLst[not(*)]"), 1);
    EXPECT_EQ(x.count(rect + "[2]/p:spPr/a:noFill"), 1);
    EXPECT_EQ(x.str(rect + "[2]/p:spPr/a:ln/a:solidFill/a:srgbClr/@val"), "D9D4CB");
    const std::string box = "//p:sp[p:nvSpPr/p:cNvSpPr/@txBox]";
    EXPECT_EQ(x.str(box + "/p:txBody/a:bodyPr/@anchor"), "ctr");
    EXPECT_EQ(x.str(box + "/p:txBody/a:bodyPr/@wrap"), "square");
    EXPECT_EQ(x.count(box + "/p:txBody/a:bodyPr/a:spAutoFit"), 1);
    EXPECT_EQ(x.count(box + "//a:p"), 2);
    // The string value of a paragraph joins its text nodes, and a break adds nothing to it, hence
    // "boldbroken" without a gap. The next check looks for the a:br itself.
    EXPECT_EQ(x.str(box + "//a:p[1]"), "plain & <b>boldbroken");
    EXPECT_EQ(x.count(box + "//a:p[1]/a:br"), 1);
    EXPECT_EQ(x.str(box + "//a:p[1]/a:pPr/@algn"), "ctr");
    EXPECT_EQ(x.str(box + "//a:p[1]/a:pPr/a:spcAft/a:spcPts/@val"), "500");
    EXPECT_EQ(x.str(box + "//a:p[1]/a:endParaRPr/@sz"), "850");
    // The line feed splits the second run in two, so r[2] is "bold" and r[3] is "broken".
    EXPECT_EQ(x.str(box + "//a:p[1]/a:r[2]/a:rPr/@b"), "1");
    EXPECT_EQ(x.str(box + "//a:p[1]/a:r[1]/a:rPr/@sz"), "1600");
    EXPECT_EQ(x.str(box + "//a:p[1]/a:r[1]/a:rPr/a:solidFill/a:srgbClr/@val"), "1F2A37");
    EXPECT_EQ(x.str(box + "//a:p[1]/a:r[1]/a:rPr/a:latin/@typeface"), "Calibri");
    // Pictures: one media part for the two, the first at its proportions.
    EXPECT_EQ(x.count("//p:pic"), 2);
    EXPECT_EQ(x.str("(//p:pic)[1]/p:spPr/a:xfrm/a:ext/@cx"), "1828800");
    EXPECT_EQ(x.str("(//p:pic)[2]/p:spPr/a:xfrm/a:ext/@cy"), "60");
    int media = 0;
    // rfind with position 0 can match only at the start of the name, which makes it a prefix test;
    // the bool adds 0 or 1.
    for (const auto& n : t::ooxml::zip_names(file)) media += n.rfind("ppt/media/", 0) == 0;
    EXPECT_EQ(media, 1);
    Xml rels(file, "ppt/slides/_rels/slide2.xml.rels");
    EXPECT_EQ(rels.count("//rel:Relationship[contains(@Type,'/image')]"), 1);
    EXPECT_EQ(rels.count("//rel:Relationship[contains(@Type,'/chart')]"), 1);
    // The table: widths, heights, the merge, fills, margins.
    EXPECT_EQ(x.strs("//a:gridCol/@w"), (std::vector<std::string>{"100", "200"}));
    EXPECT_EQ(x.strs("//a:tr/@h"), (std::vector<std::string>{"300", "400"}));
    // The frame is as wide as its columns together: 100 + 200.
    EXPECT_EQ(x.str("//p:graphicFrame[.//a:tbl]/p:xfrm/a:ext/@cx"), "300");
    EXPECT_EQ(x.str("//a:tr[1]/a:tc[1]/@gridSpan"), "2");
    EXPECT_EQ(x.str("//a:tr[1]/a:tc[2]/@hMerge"), "1");
    EXPECT_EQ(x.str("//a:tr[1]/a:tc[1]/a:tcPr/a:solidFill/a:srgbClr/@val"), "2E4F7E");
    EXPECT_EQ(x.str("//a:tr[2]/a:tc[1]/a:tcPr/@marL"), "45000");
    EXPECT_EQ(x.str("//a:tr[2]/a:tc[1]/a:tcPr/@anchor"), "ctr");
    EXPECT_EQ(x.str("//a:tr[2]/a:tc[1]/a:txBody/a:bodyPr/@wrap"), "square");
    EXPECT_EQ(x.count("//c:chart"), 1);
    EXPECT_TRUE(t::ooxml::try_zip_entry(file, "ppt/charts/chart1.xml").has_value());
    Xml empty(file, "ppt/slides/slide3.xml");
    EXPECT_EQ(empty.count("//p:spTree/*"), 2);  // the group's own properties only
}

// Each call breaks one rule: a digit that isn't hexadecimal, a negative width, a row with fewer
// cells than columns, fewer rows than heights, a span wider than the grid, a missing image, and a
// layout index the template doesn't have.
TEST(PptxStream, Refusals) {
    Presentation prs;
    SlideWriter& w = prs.add_slide_writer();
    EXPECT_THROW(w.rectangle(0, 0, 1, 1, "12345G"), ValueError);
    EXPECT_THROW(w.rectangle(0, 0, -1, 1, ""), ValueError);
    EXPECT_THROW(w.table(0, 0, {10, 10}, {10}, {{TableCellText{}}}), ValueError);
    EXPECT_THROW(w.table(0, 0, {10}, {10, 10}, {{TableCellText{}}}), ValueError);
    TableCellText wide;
    wide.span = 3;
    EXPECT_THROW(w.table(0, 0, {10, 10}, {10}, {{wide, TableCellText{}}}), ValueError);
    EXPECT_THROW(w.picture("/nowhere/none.png", 0, 0, std::nullopt, 10), ValueError);
    EXPECT_THROW(prs.add_slide_writer(40), ValueError);
}

// Outline levels as PptxParagraph::set_level writes them: level 0 is no
// attribute, 1 to 8 an lvl, anything else refused.
TEST(PptxStream, ParagraphOutlineLevels) {
    // No level and level 0 both read back as an empty lvl; has_ppr tells them apart, since level 0
    // still writes an a:pPr element.
    struct Case {
        std::optional<int> level;
        const char* lvl;  // the attribute read back, "" for none
        bool has_ppr;
    };
    const Case cases[] = {{std::nullopt, "", false}, {0, "", true}, {1, "1", true}, {3, "3", true}, {8, "8", true}};
    Presentation prs;
    SlideWriter& w = prs.add_slide_writer();
    std::vector<TextParagraph> ps;
    for (const Case& c : cases) {
        TextParagraph p;
        p.runs = {{"entry", style(14)}};
        p.level = c.level;
        ps.push_back(p);
    }
    w.text_box(0, 0, 100, 100, ps);
    const fs::path file = t::own_output_dir("office/stream") / "levels.pptx";
    prs.save(file);
    Xml slide(file, "ppt/slides/slide1.xml");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // All paragraphs sit in one text box in the order of the cases, and XPath counts from 1,
        // so case 0 is paragraph 1.
        const std::string p = "(//a:p)[" + std::to_string(i + 1) + "]";
        EXPECT_EQ(slide.str(p + "/a:pPr/@lvl"), cases[i].lvl) << i;
        EXPECT_EQ(slide.count(p + "/a:pPr"), cases[i].has_ppr ? 1 : 0) << i;
    }
    // The nearest values on either side of the accepted range 0 to 8.
    for (int bad : {-1, 9}) {
        TextParagraph p;
        p.level = bad;
        EXPECT_THROW(w.text_box(0, 0, 10, 10, {p}), ValueError) << bad;
    }
}

// A shape refused half-way leaves nothing of itself on the slide: the
// shapes before and after it are read back, and the slide stays XML.
TEST(PptxStream, RefusedShapeLeavesTheSlideWhole) {
    Presentation prs;
    SlideWriter& w = prs.add_slide_writer();
    w.rectangle(0, 0, 10, 10, "112233");
    TextParagraph bad_level;
    bad_level.runs = {{"x", style(12)}};
    bad_level.level = 12;
    EXPECT_THROW(w.text_box(0, 0, 10, 10, {bad_level}), ValueError);
    TextParagraph bad_colour;
    bad_colour.runs = {{"x", style(12)}};
    // Six characters, so the length is right and only the digits are wrong.
    bad_colour.runs[0].style.colour = "nohex!";
    EXPECT_THROW(w.text_box(0, 0, 10, 10, {bad_colour}), ValueError);
    TableCellText good;
    TableCellText odd;
    odd.fill = "zz0000";
    // The bad fill is in the second cell, behind a good one, so a table that is already partly
    // valid has to vanish as a whole.
    EXPECT_THROW(w.table(0, 0, {10, 10}, {10}, {{good, odd}}), ValueError);
    EXPECT_THROW(w.table(0, 0, {10, 10}, {10, 10}, {{good, good}, {good}}), ValueError);
    EXPECT_THROW(w.rectangle(0, 0, 10, 10, "112233", "line?"), ValueError);
    TextParagraph after;
    after.runs = {{"after", style(12)}};
    w.text_box(0, 0, 10, 10, {after});
    const fs::path file = t::own_output_dir("office/stream") / "refused.pptx";
    prs.save(file);
    Xml slide(file, "ppt/slides/slide1.xml");
    // The first rectangle and the last text box; any remnant of the five refused shapes would
    // raise this count or the next.
    EXPECT_EQ(slide.count("//p:sp"), 2);
    EXPECT_EQ(slide.count("//p:graphicFrame"), 0);
    EXPECT_EQ(slide.str("//p:sp[2]//a:t"), "after");
}

// A preset shape written as text reads back as the DOM's add_shape makes
// it: its geometry, its name, its fill and outline, an empty text.
TEST(PptxStream, PresetShapes) {
    Presentation prs;
    SlideWriter& w = prs.add_slide_writer();
    w.shape(ShapeKind::down_arrow, 1441704, 1371600, 256032, 685800, "C00000");
    w.shape(ShapeKind::ellipse, 0, 0, 10, 10, "", "112233");
    EXPECT_THROW(w.shape(ShapeKind::triangle, 0, 0, -1, 10, ""), ValueError);
    const fs::path file = t::own_output_dir("office/stream") / "presets.pptx";
    prs.save(file);
    Xml slide(file, "ppt/slides/slide1.xml");
    EXPECT_EQ(slide.count("//p:sp"), 2);
    EXPECT_EQ(slide.strs("//p:sp/p:spPr/a:prstGeom/@prst"), (std::vector<std::string>{"downArrow", "ellipse"}));
    // The number in the name counts shapes from 1, and so does not follow the id, where the group
    // holds 1.
    EXPECT_EQ(slide.str("(//p:sp)[1]/p:nvSpPr/p:cNvPr/@name"), "Down Arrow 1");
    EXPECT_EQ(slide.str("(//p:sp)[1]/p:spPr/a:xfrm/a:off/@x"), "1441704");
    EXPECT_EQ(slide.str("(//p:sp)[1]/p:spPr/a:solidFill/a:srgbClr/@val"), "C00000");
    EXPECT_EQ(slide.count("(//p:sp)[1]/p:spPr/a:ln/a:noFill"), 1);
    EXPECT_EQ(slide.str("(//p:sp)[1]/p:txBody"), "");
    EXPECT_EQ(slide.count("(//p:sp)[2]/p:spPr/a:noFill"), 1);
    EXPECT_EQ(slide.str("(//p:sp)[2]/p:spPr/a:ln/a:solidFill/a:srgbClr/@val"), "112233");
}
