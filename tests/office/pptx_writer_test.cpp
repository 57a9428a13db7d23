// The presentation writer: the default template, a deck that uses every
// feature (reopened and checked on its XML, rendered by LibreOffice), and
// the refusals.
#include <gtest/gtest.h>

#include <cairo.h>

#include <fstream>
#include <memory>

#include "base/error.hpp"
#include "base/files.hpp"
#include "office/errors.hpp"
#include "office/pptx.hpp"
#include "office/xml.hpp"
#include "office/xlsx_reader.hpp"
#include "office_test_support.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using namespace corvane::office;
using corvane::base::ValueError;
namespace t = corvane::testing;
namespace ooxml = corvane::testing::ooxml;
using ooxml::Xml;
namespace office_tests = corvane::testing::office_tests;

namespace {

// A PNG of the given pixel size.
fs::path make_png(const fs::path& dir, int w, int h) {
    // The size in the name keeps the 400x200 and 100x300 images apart when they share a directory.
    fs::path file = dir / ("image_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.09, 0.16, 0.23);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.91, 0.51, 0.23);
    // Paints the top left quarter in a second colour, so a flipped or turned picture shows in a
    // rendered deck. Dividing by 2.0 keeps the half of an odd size exact.
    cairo_rectangle(cr, 0, 0, w / 2.0, h / 2.0);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, corvane::base::path_text(file).c_str());  // UTF-8 on Windows too
    cairo_surface_destroy(s);
    return file;
}

// Set by write_feature_deck and compared with the page count of the rendered PDF, so it means
// something only after a deck was written in the same process.
std::size_t g_slides = 0;

// A deck that uses every feature of the writer.
fs::path write_feature_deck() {
    // Each caller writes the deck anew to the same path. The tests find things by position, slide
    // 3 for the table or slide 4 for the chart, so a slide put in between shifts the part names
    // they read.
    fs::path dir = t::own_output_dir("office");
    fs::path wide = make_png(dir, 400, 200);
    Presentation prs(12191695, 6858000);

    // 1: shapes and text boxes.
    PptxSlide s1 = prs.add_slide();
    // The first shape on the slide, and so named "Rectangle 1", which is how the test finds it. It
    // runs over the full slide width, and its colour is in lower case to cover the change to upper
    // case.
    PptxShape band = s1.add_shape(ShapeKind::rect, 0, inches(2.25), prs.slide_width(), inches(3.15));
    band.set_fill("17293b");
    band.set_no_line();
    band.set_no_effects();
    PptxShape card = s1.add_shape(ShapeKind::round_rect, inches(0.5), inches(0.3), inches(3), inches(1.2));
    card.set_fill("FDF1E4");
    card.set_line("E8833A", points(1.5));
    card.set_no_effects();
    PptxShape arrow = s1.add_shape(ShapeKind::down_arrow, inches(5), inches(0.3), inches(0.6), inches(1.2));
    arrow.set_no_fill();
    // No width is given here, and the saved outline must then carry no w attribute at all.
    arrow.set_line("D9D4CB");
    // Both ends have the same y, so the connector is saved with a height of 0, which must be
    // accepted.
    PptxShape rule = s1.add_line(inches(0.5), inches(1.02), inches(12.833), inches(1.02));
    rule.set_line("E8833A", 28000);
    PptxShape title = s1.add_text_box(inches(0.9), inches(2.45), inches(11.8), inches(1.2));
    PptxTextFrame tf = title.text_frame();
    tf.set_word_wrap(true);
    tf.set_anchor(Anchor::middle);
    tf.set_auto_fit(AutoFit::none);
    tf.set_insets(0, 0, 0, 0);
    PptxParagraph p0 = tf.first_paragraph();
    p0.set_alignment(Align::center);
    RunStyle head;
    head.size = 36;
    head.bold = true;
    head.colour = "FFFFFF";
    head.font = "Cambria";
    p0.add_run("Immunisation review ", head);
    RunStyle it;
    it.size = 8.5;
    it.italic = true;
    it.colour = "d5dee8";
    p0.add_run("2026", it);
    PptxParagraph p1 = tf.add_paragraph();
    p1.set_level(2);
    p1.set_space_before(6);
    p1.set_space_after(5);
    // Set after the spacing before and after, although a:lnSpc has to come first in a:pPr. The
    // test checks the order in the file, so the setters must place their elements by schema and
    // not by call order.
    p1.set_line_spacing(1.1);
    p1.add_run("first line\nsecond line");
    PptxParagraph p2 = tf.add_paragraph();
    p2.set_level(8);
    // The paragraph has no run, so its size can be stated only on the end mark, saved as
    // a:endParaRPr.
    p2.set_end_size(8.5);
    PptxShape note = s1.add_text_box(inches(0.5), inches(6), inches(12.3), inches(0.5));
    note.text_frame().set_auto_fit(AutoFit::shrink_text);
    note.text_frame().first_paragraph().add_run("Source: DHIS2 & <microplan>");

    // 2: pictures.
    PptxSlide s2 = prs.add_slide();
    s2.add_picture(wide, inches(12.12), inches(0.2), std::nullopt, inches(0.75));
    s2.add_picture(wide, inches(1), inches(1.25), inches(7), inches(2));

    // 3: a table.
    PptxSlide s3 = prs.add_slide();
    // Four rows share 3 inches, which gives 685800 each; only row 0 is changed below.
    PptxTable table = s3.add_table(4, 3, inches(0.5), inches(1.25), inches(12.333), inches(3));
    // The three widths add up to 11277295, the same as inches(12.333), the width asked for above.
    table.set_column_width(0, 5000000);
    table.set_column_width(1, 3000000);
    table.set_column_width(2, 3277295);
    table.set_row_height(0, 400000);
    table.set_first_row(true);
    table.set_band_row(false);
    table.set_style_id(kDefaultTableStyle);
    // Joins columns 1 and 2 of the header row. Cell (0, 2) stays in the grid and can still be
    // reached, which the loop below relies on when it styles all three columns.
    table.merge_across(0, 1, 2);
    const char* header[] = {"District", "Coverage", ""};
    for (std::size_t c = 0; c < 3; ++c) {
        PptxTableCell cell = table.cell(0, c);
        cell.set_fill("17293B");
        cell.set_margins(45000, 45000, 18000, 18000);
        cell.set_anchor(Anchor::middle);
        RunStyle w;
        w.size = 12;
        w.bold = true;
        w.colour = "FFFFFF";
        cell.text_frame().first_paragraph().add_run(header[c], w);
    }
    for (std::size_t r = 1; r < 4; ++r)
        for (std::size_t c = 0; c < 3; ++c) {
            PptxTableCell cell = table.cell(r, c);
            // Rows 1 and 3 are white and row 2 is tinted. Banding from the table style is switched
            // off above, so these fills alone make the stripes.
            cell.set_fill(r % 2 ? "FFFFFF" : "F6F3EE");
            cell.text_frame().set_word_wrap(true);
            cell.text_frame().first_paragraph().add_run("R" + std::to_string(r) + "C" + std::to_string(c));
            // The last column gets a second paragraph, which shows that a cell can hold more than
            // one and that each keeps its own alignment and end size.
            if (c == 2) {
                PptxParagraph more = cell.text_frame().add_paragraph();
                more.set_alignment(Align::center);
                more.add_run("second paragraph");
                more.set_end_size(8.5);
            }
        }

    // 4: a native chart.
    PptxSlide s4 = prs.add_slide();
    BarChart chart;
    chart.categories = {"Dunor", "Kel", "Lowmarch"};
    chart.direction = BarDirection::bar;
    chart.categories_top_to_bottom = true;
    // The second value is absent and the third is a real zero. The two must stay different down to
    // the embedded workbook, where one is an empty cell and the other a 0.
    chart.series.push_back({"Penta 3", {91.5, std::nullopt, 0.0}, "00B050", {{2, "FF0000"}}, std::nullopt});
    chart.series.push_back({"MR 1", {80.0, 75.0, 60.0}, "", {}, std::nullopt});
    DataLabels labels;
    labels.number_format = "0";
    labels.position = "outEnd";
    labels.font_size = 9;
    chart.labels = labels;
    chart.legend = LegendPosition::bottom;
    chart.value_min = 0;
    chart.value_max = 100;
    chart.gridline_color = "E3E6EA";
    chart.text_size = 11;
    chart.font = "Calibri";
    s4.add_chart(chart, inches(0.5), inches(1.25), inches(12.333), inches(5.4));

    // 5: a slide on another layout, still without copied placeholders.
    prs.add_slide(1);
    g_slides = prs.slide_count();

    fs::path out = dir / "deck_features.pptx";
    prs.save(out);
    return out;
}

}  // namespace

// Saves a deck without slides and checks the parts that come from the template: slide size, text
// styles, layouts, master, table styles, theme and content types.
TEST(PptxWriter, DefaultTemplate) {
    t::TempDir dir;
    Presentation prs;
    EXPECT_EQ(prs.slide_count(), 0u);
    // An assertion that ends the test, since the layout names below are asked for by index. The
    // valid indexes are 0 to 10, so 11 is the first one refused.
    ASSERT_EQ(prs.layout_count(), 11u);
    EXPECT_EQ(prs.layout_name(6), "Blank");
    EXPECT_EQ(prs.layout_name(0), "Title Slide");
    EXPECT_THROW(prs.layout_name(11), ValueError);
    fs::path file = dir.path() / "empty.pptx";
    prs.save(file);

    Xml pres = Xml::lenient(file, "ppt/presentation.xml");
    ASSERT_TRUE(pres.ok()) << pres.text();
    EXPECT_EQ(pres.str("/p:presentation/p:sldSz/@cx"), "12192000");
    EXPECT_EQ(pres.str("/p:presentation/p:sldSz/@cy"), "6858000");
    // With no slides the list element is left out altogether; it isn't written empty.
    EXPECT_EQ(pres.count("/p:presentation/p:sldIdLst"), 0);
    // The default text style indents the nine outline levels.
    for (int level = 1; level <= 9; ++level)
        EXPECT_EQ(pres.str("/p:presentation/p:defaultTextStyle/a:lvl" + std::to_string(level) + "pPr/@marL"),
                  std::to_string(457200 * (level - 1)));

    // Layout index 6 is part number 7. Slides added without an index use this layout, and the deck
    // test finds slideLayout7.xml in the relationships of slide 1.
    Xml blank = Xml::lenient(file, "ppt/slideLayouts/slideLayout7.xml");
    ASSERT_TRUE(blank.ok());
    EXPECT_EQ(blank.str("/p:sldLayout/@type"), "blank");
    EXPECT_EQ(blank.str("/p:sldLayout/p:cSld/@name"), "Blank");
    EXPECT_EQ(blank.count("//p:sp"), 0);
    Xml title_layout = Xml::lenient(file, "ppt/slideLayouts/slideLayout1.xml");
    EXPECT_GT(title_layout.count("//p:ph"), 0);

    Xml master = Xml::lenient(file, "ppt/slideMasters/slideMaster1.xml");
    ASSERT_TRUE(master.ok());
    EXPECT_EQ(master.count("/p:sldMaster/p:sldLayoutIdLst/p:sldLayoutId"), 11);
    EXPECT_EQ(master.count("/p:sldMaster/p:txStyles/p:bodyStyle/a:lvl9pPr"), 1);
    // Level 9 is indented by eight steps: 8 * 457200 = 3657600.
    EXPECT_EQ(master.str("/p:sldMaster/p:txStyles/p:otherStyle/a:lvl9pPr/@marL"), "3657600");

    Xml styles = Xml::lenient(file, "ppt/tableStyles.xml");
    ASSERT_TRUE(styles.ok());
    // The feature deck's table refers to a style by this id, so the template has to define it
    // here.
    EXPECT_EQ(styles.count("/a:tblStyleLst/a:tblStyle[@styleId='{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}']/a:firstRow"), 1);
    EXPECT_EQ(styles.count("/a:tblStyleLst/a:tblStyle/a:band1H"), 1);
    Xml theme = Xml::lenient(file, "ppt/theme/theme1.xml");
    EXPECT_EQ(theme.str("//a:minorFont/a:latin/@typeface"), "Calibri");
    EXPECT_EQ(theme.count("//a:fmtScheme/a:fillStyleLst/*"), 3);

    Xml types = Xml::lenient(file, "[Content_Types].xml");
    // Without an override a part gets only the default type of its extension, and a reader could
    // not tell the presentation part from other XML.
    EXPECT_EQ(types.count("//ct:Override[@PartName='/ppt/presentation.xml']"), 1);
    EXPECT_EQ(types.count("//ct:Override[@PartName='/ppt/tableStyles.xml']"), 1);

    // The slide size is a parameter.
    Presentation other(12191695, 6858000);
    // Saved over the first deck at the same path, so the file read next is the new one.
    other.save(file);
    EXPECT_EQ(Xml::lenient(file, "ppt/presentation.xml").str("/p:presentation/p:sldSz/@cx"), "12191695");
    // There are 914400 EMU to an inch, so a width of 100 is far too small for a slide.
    EXPECT_THROW(Presentation(100, 6858000), ValueError);
}

// Reads the saved deck part by part, following the relationships where one part points to another,
// down to the workbook inside the chart.
TEST(PptxWriter, DeckUsesEveryFeature) {
    fs::path file = write_feature_deck();
    Xml pres = Xml::lenient(file, "ppt/presentation.xml");
    EXPECT_EQ(pres.count("/p:presentation/p:sldIdLst/p:sldId"), 5);
    EXPECT_EQ(pres.str("/p:presentation/p:sldSz/@cx"), "12191695");

    Xml rels1 = Xml::lenient(file, "ppt/slides/_rels/slide1.xml.rels");
    // Slide 1 was added without a layout index and slide 5 with index 1; the relationship is where
    // that choice is stored.
    EXPECT_EQ(rels1.str("//rel:Relationship[contains(@Type,'slideLayout')]/@Target"), "../slideLayouts/slideLayout7.xml");
    Xml rels5 = Xml::lenient(file, "ppt/slides/_rels/slide5.xml.rels");
    EXPECT_EQ(rels5.str("//rel:Relationship[contains(@Type,'slideLayout')]/@Target"), "../slideLayouts/slideLayout2.xml");
    // The layout has shapes of its own, but they are not copied to the slide.
    EXPECT_EQ(Xml::lenient(file, "ppt/slides/slide5.xml").count("//p:sp"), 0);

    Xml s1 = Xml::lenient(file, "ppt/slides/slide1.xml");
    ASSERT_TRUE(s1.ok()) << s1.text();
    const std::string band = "//p:sp[p:nvSpPr/p:cNvPr/@name='Rectangle 1']/p:spPr";
    EXPECT_EQ(s1.str(band + "/a:prstGeom/@prst"), "rect");
    EXPECT_EQ(s1.str(band + "/a:solidFill/a:srgbClr/@val"), "17293B");  // lower-case digits accepted
    EXPECT_EQ(s1.count(band + "/a:ln/a:noFill"), 1);
    EXPECT_EQ(s1.count(band + "/a:effectLst[not(*)]"), 1);
    EXPECT_EQ(s1.str(band + "/a:xfrm/a:off/@y"), std::to_string(inches(2.25)));
    EXPECT_EQ(s1.str(band + "/a:xfrm/a:ext/@cx"), "12191695");
    // Schema order inside the shape properties: xfrm, geometry, fill, line, effects.
    EXPECT_EQ(s1.str("name(" + band + "/*[3])"), "a:solidFill");
    EXPECT_EQ(s1.str("name(" + band + "/*[4])"), "a:ln");
    EXPECT_EQ(s1.str("name(" + band + "/*[5])"), "a:effectLst");
    const std::string card = "//p:sp[p:spPr/a:prstGeom/@prst='roundRect']/p:spPr";
    // 1.5 points at 12700 EMU each make 19050.
    EXPECT_EQ(s1.str(card + "/a:ln/@w"), "19050");
    EXPECT_EQ(s1.str(card + "/a:ln/a:solidFill/a:srgbClr/@val"), "E8833A");
    const std::string arrow = "//p:sp[p:spPr/a:prstGeom/@prst='downArrow']/p:spPr";
    EXPECT_EQ(s1.count(arrow + "/a:noFill"), 1);
    EXPECT_EQ(s1.count(arrow + "/a:ln/@w"), 0);  // default outline width
    EXPECT_EQ(s1.str("//p:cxnSp/p:spPr/a:prstGeom/@prst"), "line");
    EXPECT_EQ(s1.str("//p:cxnSp/p:spPr/a:ln/@w"), "28000");
    EXPECT_EQ(s1.str("//p:cxnSp/p:spPr/a:xfrm/a:ext/@cy"), "0");

    // The first text box on the slide, the title; the note at the bottom is the second and is
    // checked further down with [2].
    const std::string box = "//p:sp[p:nvSpPr/p:cNvSpPr/@txBox='1'][1]/p:txBody";
    EXPECT_EQ(s1.str(box + "/a:bodyPr/@wrap"), "square");
    EXPECT_EQ(s1.str(box + "/a:bodyPr/@anchor"), "ctr");
    EXPECT_EQ(s1.str(box + "/a:bodyPr/@lIns"), "0");
    EXPECT_EQ(s1.count(box + "/a:bodyPr/a:noAutofit"), 1);
    EXPECT_EQ(s1.count(box + "/a:bodyPr/a:spAutoFit"), 0);
    EXPECT_EQ(s1.str(box + "/a:p[1]/a:pPr/@algn"), "ctr");
    // Sizes are stored in hundredths of a point: 36 becomes 3600 and 8.5 becomes 850. Paragraph
    // spacing uses the same unit, so 6 points become 600.
    EXPECT_EQ(s1.str(box + "/a:p[1]/a:r[1]/a:rPr/@sz"), "3600");
    EXPECT_EQ(s1.str(box + "/a:p[1]/a:r[1]/a:rPr/@b"), "1");
    EXPECT_EQ(s1.str(box + "/a:p[1]/a:r[1]/a:rPr/a:solidFill/a:srgbClr/@val"), "FFFFFF");
    EXPECT_EQ(s1.str(box + "/a:p[1]/a:r[1]/a:rPr/a:latin/@typeface"), "Cambria");
    // The blank at the end has to survive, or the two runs would read "review2026".
    EXPECT_EQ(s1.str(box + "/a:p[1]/a:r[1]/a:t"), "Immunisation review ");
    EXPECT_EQ(s1.str(box + "/a:p[1]/a:r[2]/a:rPr/@sz"), "850");
    EXPECT_EQ(s1.str(box + "/a:p[1]/a:r[2]/a:rPr/@i"), "1");
    EXPECT_EQ(s1.str(box + "/a:p[1]/a:r[2]/a:rPr/a:solidFill/a:srgbClr/@val"), "D5DEE8");
    EXPECT_EQ(s1.str(box + "/a:p[2]/a:pPr/@lvl"), "2");
    EXPECT_EQ(s1.str(box + "/a:p[2]/a:pPr/a:spcBef/a:spcPts/@val"), "600");
    EXPECT_EQ(s1.str(box + "/a:p[2]/a:pPr/a:spcAft/a:spcPts/@val"), "500");
    // Proportional line spacing is stored in thousandths of a percent: 1.1 is 110%, or 110000.
    EXPECT_EQ(s1.str(box + "/a:p[2]/a:pPr/a:lnSpc/a:spcPct/@val"), "110000");
    EXPECT_EQ(s1.str("name(" + box + "/a:p[2]/a:pPr/*[1])"), "a:lnSpc");
    // A line feed inside a run is a line break between two runs.
    EXPECT_EQ(s1.count(box + "/a:p[2]/a:r"), 2);
    EXPECT_EQ(s1.count(box + "/a:p[2]/a:br"), 1);
    EXPECT_EQ(s1.str(box + "/a:p[2]/a:r[2]/a:t"), "second line");
    EXPECT_EQ(s1.str(box + "/a:p[3]/a:pPr/@lvl"), "8");
    EXPECT_EQ(s1.str(box + "/a:p[3]/a:endParaRPr/@sz"), "850");
    EXPECT_EQ(s1.count("//p:sp[p:nvSpPr/p:cNvSpPr/@txBox='1'][2]/p:txBody/a:bodyPr/a:normAutofit"), 1);
    EXPECT_EQ(s1.str("//a:t[starts-with(., 'Source')]"), "Source: DHIS2 & <microplan>");
    // Shape ids are unique on the slide.
    EXPECT_EQ(s1.count("//p:cNvPr"), 7);  // the group and six shapes
    // Looks for an id that already occurred earlier in the document; none may be found.
    EXPECT_EQ(s1.count("//p:cNvPr[@id = preceding::p:cNvPr/@id]"), 0);

    Xml s2 = Xml::lenient(file, "ppt/slides/slide2.xml");
    EXPECT_EQ(s2.count("//p:pic"), 2);
    // 0.75 inch high on a 2:1 image: 1.5 inches wide.
    EXPECT_EQ(s2.str("//p:pic[1]/p:spPr/a:xfrm/a:ext/@cx"), std::to_string(inches(1.5)));
    EXPECT_EQ(s2.str("//p:pic[1]/p:spPr/a:xfrm/a:ext/@cy"), std::to_string(inches(0.75)));
    EXPECT_EQ(s2.str("//p:pic[1]/p:spPr/a:xfrm/a:off/@x"), std::to_string(inches(12.12)));
    EXPECT_EQ(s2.str("//p:pic[2]/p:spPr/a:xfrm/a:ext/@cx"), std::to_string(inches(7)));
    EXPECT_EQ(s2.str("//p:pic[2]/p:spPr/a:xfrm/a:ext/@cy"), std::to_string(inches(2)));
    // The same image twice is stored once.
    EXPECT_EQ(s2.str("//p:pic[1]/p:blipFill/a:blip/@r:embed"), s2.str("//p:pic[2]/p:blipFill/a:blip/@r:embed"));
    Xml rels2 = Xml::lenient(file, "ppt/slides/_rels/slide2.xml.rels");
    EXPECT_EQ(rels2.str("//rel:Relationship[contains(@Type,'/image')]/@Target"), "../media/image1.png");
    Xml types = Xml::lenient(file, "[Content_Types].xml");
    // Images are typed by their extension, one entry for all PNG parts.
    EXPECT_EQ(types.str("//ct:Default[@Extension='png']/@ContentType"), "image/png");

    Xml s3 = Xml::lenient(file, "ppt/slides/slide3.xml");
    const std::string tbl = "//p:graphicFrame/a:graphic/a:graphicData/a:tbl";
    EXPECT_EQ(s3.str("//p:graphicFrame/a:graphic/a:graphicData/@uri"), "http://schemas.openxmlformats.org/drawingml/2006/table");
    EXPECT_EQ(s3.str(tbl + "/a:tblPr/@firstRow"), "1");
    EXPECT_EQ(s3.count(tbl + "/a:tblPr/@bandRow"), 0);
    EXPECT_EQ(s3.str(tbl + "/a:tblPr/a:tableStyleId"), "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}");
    EXPECT_EQ(s3.count(tbl + "/a:tblGrid/a:gridCol"), 3);
    EXPECT_EQ(s3.str(tbl + "/a:tblGrid/a:gridCol[1]/@w"), "5000000");
    EXPECT_EQ(s3.str(tbl + "/a:tr[1]/@h"), "400000");
    EXPECT_EQ(s3.str(tbl + "/a:tr[2]/@h"), std::to_string(inches(3) / 4));
    // The frame follows the grid.
    EXPECT_EQ(s3.str("//p:graphicFrame/p:xfrm/a:ext/@cx"), "11277295");
    // 400000 + 3 * 685800 = 2457400, less than the 3 inches asked for when the table was made,
    // because row 0 was made lower afterwards.
    EXPECT_EQ(s3.str("//p:graphicFrame/p:xfrm/a:ext/@cy"), std::to_string(400000 + 3 * (inches(3) / 4)));
    EXPECT_EQ(s3.str(tbl + "/a:tr[1]/a:tc[2]/@gridSpan"), "2");
    EXPECT_EQ(s3.str(tbl + "/a:tr[1]/a:tc[3]/@hMerge"), "1");
    const std::string head = tbl + "/a:tr[1]/a:tc[1]";
    EXPECT_EQ(s3.str(head + "/a:tcPr/@marL"), "45000");
    EXPECT_EQ(s3.str(head + "/a:tcPr/@marT"), "18000");
    EXPECT_EQ(s3.str(head + "/a:tcPr/@anchor"), "ctr");
    EXPECT_EQ(s3.str(head + "/a:tcPr/a:solidFill/a:srgbClr/@val"), "17293B");
    EXPECT_EQ(s3.str(head + "/a:txBody/a:p/a:r/a:t"), "District");
    // The cell's fill, margins and anchor were set before its text was added, yet a:txBody must
    // come first in a:tc.
    EXPECT_EQ(s3.str("name(" + head + "/*[1])"), "a:txBody");
    EXPECT_EQ(s3.str("name(" + head + "/*[2])"), "a:tcPr");
    // XPath counts from 1, so this is the cell with r = 2 and c = 2: a tinted row and the column
    // with two paragraphs.
    const std::string body = tbl + "/a:tr[3]/a:tc[3]";
    EXPECT_EQ(s3.str(body + "/a:tcPr/a:solidFill/a:srgbClr/@val"), "F6F3EE");
    EXPECT_EQ(s3.count(body + "/a:txBody/a:p"), 2);
    EXPECT_EQ(s3.str(body + "/a:txBody/a:p[2]/a:pPr/@algn"), "ctr");
    EXPECT_EQ(s3.str(body + "/a:txBody/a:p[2]/a:endParaRPr/@sz"), "850");
    EXPECT_EQ(s3.str(body + "/a:txBody/a:bodyPr/@wrap"), "square");

    Xml s4 = Xml::lenient(file, "ppt/slides/slide4.xml");
    EXPECT_EQ(s4.str("//p:graphicFrame/a:graphic/a:graphicData/@uri"), "http://schemas.openxmlformats.org/drawingml/2006/chart");
    // The frame holds only a relationship id. The slide's relationships lead from it to the chart
    // part, and the chart's own relationships lead to the workbook. Each id must be found before
    // the next step makes sense, hence the assertions.
    std::string chart_rid = s4.str("//p:graphicFrame//c:chart/@r:id");
    ASSERT_FALSE(chart_rid.empty());
    Xml rels4 = Xml::lenient(file, "ppt/slides/_rels/slide4.xml.rels");
    std::string chart_target = office_tests::rel_target(rels4, chart_rid);
    EXPECT_EQ(chart_target, "../charts/chart1.xml");
    Xml chart = Xml::lenient(file, "ppt/charts/chart1.xml");
    ASSERT_TRUE(chart.ok());
    std::string ext_rid = chart.str("//c:externalData/@r:id");
    ASSERT_FALSE(ext_rid.empty());
    Xml chart_rels = Xml::lenient(file, "ppt/charts/_rels/chart1.xml.rels");
    std::string workbook = office_tests::rel_target(chart_rels, ext_rid);
    ASSERT_FALSE(workbook.empty());
    // The embedded workbook holds the numbers; the absent one is an empty cell.
    std::string wb_name = "ppt/embeddings/" + workbook.substr(workbook.rfind('/') + 1);
    std::string bytes = ooxml::try_zip_entry(file, wb_name).value_or("");
    ASSERT_FALSE(bytes.empty()) << wb_name;
    t::TempDir dir;
    // The bytes go to a temporary file so that XlsxReader can open the workbook by path.
    corvane::base::write_file_atomic(dir.path() / "embedded.xlsx", bytes);
    XlsxReader embedded(dir.path() / "embedded.xlsx");
    const auto& sheet = embedded.sheet(embedded.sheet_names().front());
    // Row 1 is the header and column B the first series, so B2 to B4 are Dunor, Kel and Lowmarch.
    EXPECT_EQ(sheet.cell("B2").as_number(), 91.5);
    EXPECT_TRUE(sheet.cell("B3").empty());
    EXPECT_EQ(sheet.cell("B4").as_number(), 0.0);
    EXPECT_EQ(types.count("//ct:Override[@PartName='/ppt/charts/chart1.xml']"), 1);
    // openpyxl opens the embedded workbook too.
    if (t::run_command("/usr/bin/python3 -c 'import openpyxl'").status == 0) {
        fs::path copy = t::own_output_dir("office") / "deck_features_chart1.xlsx";
        corvane::base::write_file_atomic(copy, bytes);
        auto r = t::run_command("/usr/bin/python3 -c \"import sys, openpyxl; ws = openpyxl.load_workbook(sys.argv[1]).active; "
                                "print(ws['A2'].value, ws['B2'].value, ws['B3'].value)\" " + t::shell_quote(copy.string()));
        EXPECT_EQ(r.status, 0) << r.output;
        // openpyxl gives None for an empty cell, so the absent value must appear as None and not
        // as 0.
        EXPECT_NE(r.output.find("Dunor 91.5 None"), std::string::npos) << r.output;
    }

    // Every part is valid XML.
    for (const auto& name : ooxml::zip_names(file)) {
        // The package also holds a PNG and a workbook, which are not XML and are left out here.
        if (name.ends_with(".xml") || name.ends_with(".rels")) {
            EXPECT_TRUE(Xml::lenient(file, name).ok()) << name;
        }
    }
}

// Nothing is saved here: the handles are asked for what was just set through them or through
// another handle to the same shape.
TEST(PptxWriter, HandlesReadWhatWasWritten) {
    Presentation prs;
    PptxSlide slide = prs.add_slide();
    EXPECT_EQ(slide.number(), 1u);
    EXPECT_EQ(slide.layout_name(), "Blank");
    EXPECT_EQ(slide.shape_count(), 0u);
    PptxShape box = slide.add_text_box(100, 200, 300, 400);
    EXPECT_EQ(box.left(), 100);
    EXPECT_EQ(box.top(), 200);
    EXPECT_EQ(box.width(), 300);
    EXPECT_EQ(box.height(), 400);
    // The shape group has id 1, so the first shape gets 2, while the number in its name starts at
    // 1.
    EXPECT_EQ(box.id(), 2);
    EXPECT_EQ(box.name(), "TextBox 1");
    PptxTextFrame tf = box.text_frame();
    tf.first_paragraph().add_run("one");
    tf.add_paragraph().add_run("two\nthree");
    EXPECT_EQ(tf.paragraph_count(), 2u);
    // text() gives a line feed both between paragraphs and for a break inside one, so two
    // paragraphs come back as three lines.
    EXPECT_EQ(tf.text(), "one\ntwo\nthree");
    EXPECT_EQ(tf.paragraph(1).runs().size(), 2u);
    EXPECT_EQ(tf.paragraph(1).runs()[1].text(), "three");
    // Control characters are dropped, broken UTF-8 mended.
    PptxRun odd = tf.add_paragraph().add_run(std::string("a\x01") + "b\xff");
    // The control character is gone, and the lone byte ff, which UTF-8 never contains, has become
    // U+FFFD. The input is joined from two literals because a b right after \x01 would be read as
    // part of the hex escape.
    EXPECT_EQ(odd.text(), "ab\xef\xbf\xbd");
    PptxRun r = tf.first_paragraph().runs()[0];
    r.set_size(14);
    r.set_bold(true);
    r.set_italic(false);
    r.set_colour("1f2a37");
    r.set_font("Calibri");
    r.set_colour("5B6B7A");  // replaces, not adds
    // The fill and the font are child elements, while size, bold and italic are attributes. A
    // second fill element would make this 3.
    EXPECT_EQ(xmlChildElementCount(xml::child(r.node(), "a:rPr")), 2u);
    PptxTable table = slide.add_table(2, 4, 0, 0, 4000, 1000);
    EXPECT_EQ(table.rows(), 2u);
    EXPECT_EQ(table.columns(), 4u);
    // The frame is shared out evenly: 4000 over four columns and 1000 over two rows.
    EXPECT_EQ(table.column_width(3), 1000);
    EXPECT_EQ(table.row_height(1), 500);
    EXPECT_EQ(slide.shape_count(), 2u);
    // Names are numbered across all kinds of shape, so the first table is number 2 because a text
    // box came before it.
    EXPECT_EQ(table.frame().name(), "Table 2");
    PptxSlide second = prs.add_slide();
    EXPECT_EQ(second.number(), 2u);
    EXPECT_EQ(prs.slide_count(), 2u);
    EXPECT_EQ(prs.slide(0).shape_count(), 2u);
}

// Each refused call is followed by others on the same slide or table, so a refusal must leave the
// handles usable.
TEST(PptxWriter, Refusals) {
    t::TempDir dir;
    Presentation prs;
    EXPECT_THROW(prs.add_slide(11), ValueError);
    PptxSlide slide = prs.add_slide();
    PptxShape shape = slide.add_shape(ShapeKind::rect, 0, 0, 10, 10);
    // An empty text, one digit too few, one too many, letters that aren't hexadecimal, and a
    // leading hash sign.
    for (const char* bad : {"", "12345", "1234567", "GGGGGG", "#17293B"}) EXPECT_THROW(shape.set_fill(bad), ValueError) << bad;
    EXPECT_EQ(rgb_hex("e8833a"), "E8833A");
    EXPECT_THROW(slide.add_shape(ShapeKind::rect, 0, 0, -1, 10), ValueError);
    PptxParagraph p = shape.text_frame().first_paragraph();
    EXPECT_THROW(p.set_level(9), ValueError);
    EXPECT_THROW(p.set_level(-1), ValueError);
    RunStyle huge;
    // The file format ends at 4000 points, so 5000 can't be stored.
    huge.size = 5000;
    EXPECT_THROW(p.add_run("x", huge), ValueError);
    PptxShape line = slide.add_line(0, 0, 10, 10);
    // A line is saved as a connector, p:cxnSp, which has no text body.
    EXPECT_THROW(line.text_frame(), ValueError);
    PptxTable table = slide.add_table(2, 3, 0, 0, 300, 200);
    // Columns run from 0 to 2, so a merge up to 3 leaves the table.
    EXPECT_THROW(table.merge_across(0, 1, 3), ValueError);
    // This merge is accepted and takes column 1, so the next one, from 1 to 2, overlaps it and is
    // refused.
    table.merge_across(0, 0, 1);
    EXPECT_THROW(table.merge_across(0, 1, 2), ValueError);
    EXPECT_THROW(table.cell(2, 0), ValueError);
    EXPECT_THROW(slide.add_table(0, 3, 0, 0, 1, 1), ValueError);
    EXPECT_THROW(slide.add_picture(dir.path() / "missing.png", 0, 0, std::nullopt, 100), ValueError);
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next line reads it. The file exists and has the right extension, so the refusal must
    // come from its content.
    std::ofstream(dir.path() / "fake.png") << "not an image";
    EXPECT_THROW(slide.add_picture(dir.path() / "fake.png", 0, 0, std::nullopt, 100), ValueError);
}

// Saves three decks with different slide counts to one path, so the count read back tells which of
// them is in the file.
TEST(PptxWriter, SaveReplacesAndRefusesALockedFile) {
    t::TempDir dir;
    fs::path file = dir.path() / "deck.pptx";
    Presentation one;
    one.add_slide();
    one.save(file);
    Presentation two;
    two.add_slide();
    two.add_slide();
    two.save(file);
    EXPECT_EQ(Xml::lenient(file, "ppt/presentation.xml").count("//p:sldId"), 2);
    std::string before = corvane::base::read_file(file);
    // LibreOffice puts a file with this name pattern next to a document it has open, and save
    // takes its presence as a lock.
    std::ofstream(dir.path() / ".~lock.deck.pptx#") << "user";
    Presentation three;
    EXPECT_THROW(three.save(file), FileLockedError);
    // The refused save must leave the old deck as it was, byte for byte.
    EXPECT_EQ(corvane::base::read_file(file), before);
    fs::remove(dir.path() / ".~lock.deck.pptx#");
    // The same object saves once the lock is gone, so the failed attempt did not spoil it. It has
    // no slides, hence the 0.
    three.save(file);
    EXPECT_EQ(Xml::lenient(file, "ppt/presentation.xml").count("//p:sldId"), 0);
}

TEST(PptxWriter, PictureProportions) {
    t::TempDir dir;
    fs::path tall = make_png(dir.path(), 100, 300);
    Presentation prs;
    PptxSlide slide = prs.add_slide();
    PptxShape by_height = slide.add_picture(tall, 0, 0, std::nullopt, inches(3));
    // The image is 100x300 pixels, so 3 inches of height give 1 inch of width, and below 2 inches
    // of width give 6 of height.
    EXPECT_EQ(by_height.width(), inches(1));
    EXPECT_EQ(by_height.height(), inches(3));
    PptxShape by_width = slide.add_picture(tall, 0, 0, inches(2), std::nullopt);
    EXPECT_EQ(by_width.height(), inches(6));
    PptxShape native = slide.add_picture(tall, 0, 0, std::nullopt, std::nullopt);
    // With neither side given, one pixel counts as 1/72 inch: 100 * 914400 / 72 = 1270000.
    EXPECT_EQ(native.width(), 100 * kEmuPerInch / 72);
    // 13.333 * 914400 is 12191695.2, and the fraction is dropped. This is the slide width used for
    // the feature deck.
    EXPECT_EQ(inches(13.333), 12191695);
    EXPECT_EQ(points(8.5), 107950);
}

TEST(PptxWriter, LibreOfficeRendersTheDeck) {
    CORVANE_NATIVE_TOOLS_ONLY();
    if (!t::have_soffice()) GTEST_SKIP() << "LibreOffice missing";
    // Writing the deck here also sets g_slides, which the last check needs, so the test doesn't
    // depend on another one having run first.
    fs::path file = write_feature_deck();
    std::string log;
    auto pdf = t::soffice_convert(file, "pdf", t::own_output_dir("office/pdf"), &log);
    // Has to end the test on failure, because the result is dereferenced on the next line; the
    // converter's log explains what went wrong.
    ASSERT_TRUE(pdf) << log;
    EXPECT_EQ(t::pdf_page_count(*pdf), static_cast<int>(g_slides));
}
