/*
 * Builds five Word documents in code, on text, tables, sections, pictures and charts, and saves
 * each under a given directory for other programs to open. Each writer creates its own Document,
 * fills it and saves it last, so the writers share no document and can run in any order. Picture
 * data comes from memory, either drawn with cairo or taken from a fixed byte array, and one chart
 * description serves as the base for variants. Some input is deliberately awkward: raw XML
 * elements in the wrong order, bytes that XML or UTF-8 forbids, and characters that need escaping.
 */
#include "docx_samples_test.hpp"

#include <stdexcept>

#include <cairo.h>

#include "office/docx.hpp"
#include "office/xml.hpp"
#include "base/files.hpp"

namespace corvane::office::samples {

namespace fs = std::filesystem;
using namespace corvane::office::docx;

namespace {

// jpeg() takes the length from sizeof, so the array must hold the picture's bytes and nothing
// else, without a terminator.
const unsigned char kJpeg[] = {
  0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01,
  0x01, 0x01, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0xff, 0xdb, 0x00, 0x43,
  0x00, 0x08, 0x06, 0x06, 0x07, 0x06, 0x05, 0x08, 0x07, 0x07, 0x07, 0x09,
  0x09, 0x08, 0x0a, 0x0c, 0x14, 0x0d, 0x0c, 0x0b, 0x0b, 0x0c, 0x19, 0x12,
  0x13, 0x0f, 0x14, 0x1d, 0x1a, 0x1f, 0x1e, 0x1d, 0x1a, 0x1c, 0x1c, 0x20,
  0x24, 0x2e, 0x27, 0x20, 0x22, 0x2c, 0x23, 0x1c, 0x1c, 0x28, 0x37, 0x29,
  0x2c, 0x30, 0x31, 0x34, 0x34, 0x34, 0x1f, 0x27, 0x39, 0x3d, 0x38, 0x32,
  0x3c, 0x2e, 0x33, 0x34, 0x32, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x09, 0x09,
  0x09, 0x0c, 0x0b, 0x0c, 0x18, 0x0d, 0x0d, 0x18, 0x32, 0x21, 0x1c, 0x21,
  0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32,
  0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32,
  0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32,
  0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32,
  0x32, 0x32, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x00, 0x2f, 0x00, 0x22, 0x03,
  0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xff, 0xc4, 0x00,
  0x1f, 0x00, 0x00, 0x01, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00,
  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
  0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0xff, 0xc4, 0x00, 0xb5, 0x10, 0x00,
  0x02, 0x01, 0x03, 0x03, 0x02, 0x04, 0x03, 0x05, 0x05, 0x04, 0x04, 0x00,
  0x00, 0x01, 0x7d, 0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21,
  0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81,
  0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24,
  0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
  0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a,
  0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56,
  0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a,
  0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86,
  0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
  0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3,
  0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6,
  0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9,
  0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1,
  0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa, 0xff, 0xc4, 0x00,
  0x1f, 0x01, 0x00, 0x03, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
  0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
  0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0xff, 0xc4, 0x00, 0xb5, 0x11, 0x00,
  0x02, 0x01, 0x02, 0x04, 0x04, 0x03, 0x04, 0x07, 0x05, 0x04, 0x04, 0x00,
  0x01, 0x02, 0x77, 0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31,
  0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22, 0x32, 0x81, 0x08,
  0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15,
  0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
  0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39,
  0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55,
  0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
  0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84,
  0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
  0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa,
  0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4,
  0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7,
  0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea,
  0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa, 0xff, 0xda, 0x00,
  0x0c, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3f, 0x00, 0xf7,
  0xec, 0x1d, 0xd9, 0xc9, 0xc7, 0xa5, 0x2d, 0x14, 0x50, 0x01, 0x45, 0x14,
  0x50, 0x01, 0x45, 0x14, 0x50, 0x01, 0x45, 0x14, 0x50, 0x01, 0x45, 0x14,
  0x50, 0x01, 0x45, 0x14, 0x50, 0x01, 0x45, 0x14, 0x50, 0x01, 0x45, 0x14,
  0x50, 0x01, 0x45, 0x14, 0x50, 0x07, 0xff, 0xd9
};

// Cairo may call this several times for one picture, so the data is appended rather than assigned.
// The closure is the std::string whose address png() passes, and the explicit length keeps zero
// bytes.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Paints a pale background, then a blue rectangle half as wide and half as high, centred. For 200
// by 100 the rectangle starts at (50, 25) and measures 100 by 50. The result is the encoded PNG
// file, not raw pixels.
std::string png(int width, int height) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.95);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
    // Dividing by 4.0 and 2.0 keeps fractions, so sizes that do not divide evenly stay centred.
    cairo_rectangle(cr, width / 4.0, height / 4.0, width / 2.0, height / 2.0);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::string out;
    cairo_surface_write_to_png_stream(s, append_bytes, &out);
    // The stream is written from the surface, so the surface must outlive that call even though
    // the drawing context is already gone.
    cairo_surface_destroy(s);
    return out;
}

// The length is passed because the data contains zero bytes. Built as a C string, it would stop at
// the fifth byte and hold only four.
std::string jpeg() { return std::string(reinterpret_cast<const char*>(kJpeg), sizeof kJpeg); }

BarChart chart() {
    BarChart c;
    c.categories = {"Dunor", "Ilvane", "Marrec"};
    // Each series has one entry per category. The nullopt is a missing value, whereas the 0.0 in
    // the second series is a real zero, so a writer has to keep the two apart.
    c.series = {{"2024", {3.0, std::nullopt, 5.0}, "4472C4", {}, std::nullopt},
                {"2025", {4.5, 2.0, 0.0}, "ED7D31", {{1, "C00000"}}, std::nullopt}};
    DataLabels labels;
    labels.number_format = "0.0";
    labels.position = "outEnd";
    labels.font_size = 8;
    c.labels = labels;
    c.legend = LegendPosition::bottom;
    c.value_min = 0;
    // The largest value is 5.0, so a fixed top of 10 leaves room for labels placed beyond the bar
    // ends.
    c.value_max = 10;
    c.gridline_color = "D9D9D9";
    c.category_tick_size = 9;
    c.value_tick_size = 8;
    c.text_size = 10;
    c.font = "Calibri";
    c.gap_width = 80;
    // A negative overlap leaves a gap between neighbouring bars of one category, which only makes
    // sense while they stand side by side.
    c.overlap = -10;
    return c;
}

fs::path write_text_document(const fs::path& dir) {
    Document doc;
    Section first = doc.first_section();
    first.set_page_size(mm(210), mm(297));
    first.set_margins(inches(0.39), inches(1.18), inches(1), inches(1));
    // Word picks the font for East Asian text from a separate attribute, so it is named in
    // addition to the main font.
    doc.require_style("Normal").set_font("Calibri").set_size(10).set_font_attr("eastAsia", "Calibri");
    doc.require_style("Normal").set_space_after(6).set_line_spacing(1.12);
    doc.require_style("Heading 1").set_font("Aptos Display").set_size(20).set_color("0F4761").set_bold(false);
    doc.require_style("Heading 2").set_bold(true).set_font_attr("asciiTheme", "");
    doc.require_style("Caption").set_font("Calibri").set_size(9).set_color("0E2841").set_italic(false);
    doc.require_style("Heading 3").set_keep_with_next(true).set_space_before(14);

    doc.add_paragraph("REPORT TITLE", "Title");
    Paragraph toc = doc.add_paragraph();
    // The instruction collects heading levels 1 to 3. The second argument is the text a reader
    // shows until the field is updated.
    toc.add_field(" TOC \\o \"1-3\" \\h \\z \\u ", "Right-click and choose Update Field to build the table of contents here.");
    doc.add_heading("First  heading", 1);
    Paragraph body = doc.add_paragraph();
    // A left indent of 6 mm with a hanging indent of 6 mm starts the first line at 0 and the
    // following lines at 6 mm.
    body.set_alignment(Align::justify).set_indent_left(mm(6)).set_indent_hanging(mm(6)).set_space_before(2)
        .set_space_after(4).set_keep_with_next().set_line_spacing(1.0);
    body.add_run("Bold ").set_bold(true);
    // An explicit false is different from leaving italic unset, which would inherit the value from
    // the style.
    body.add_run("not italic").set_italic(false);
    body.add_run(" under").set_underline();
    // WordprocessingML needs a space-preserving mark for the outer blanks to survive. It also
    // stores sizes in half points, so 8.5 becomes 17 and remains exact.
    body.add_run("  spaced  ").set_size(8.5).set_color("C00000").set_font("Cambria").set_char_spacing(-4);
    // Tabs and line breaks have elements of their own in WordprocessingML, so this one string has
    // to become several pieces.
    body.add_run("tab\there\nnext line");
    Paragraph ruled = doc.add_paragraph("Ruled heading", "Heading 2");
    ruled.set_bottom_border(Border{"single", 8, 2, "F28C28"}).set_page_break_before(true);
    doc.add_paragraph("A bullet", "List Bullet");
    doc.add_paragraph("A number", "List Number");
    Paragraph caption = doc.add_paragraph({}, "Caption");
    caption.set_keep_with_next();
    caption.add_run("Table ");
    Run seq = caption.add_run();
    // Builds the field by hand instead of through add_field(). The order is fixed: begin,
    // instruction, separator, result, end. With the runs around it, the caption reads "Table 1:
    // Doses given".
    seq.add_field_begin(false).add_instr_text(" SEQ Table \\* ARABIC ").add_field_separate().add_result_text("1")
        .add_field_end();
    caption.add_run(": Doses given");
    Paragraph several = doc.add_paragraph("Split field: ");
    several.add_field(" NUMPAGES ", "1", FieldOptions{true, false});
    doc.add_page_break();
    Paragraph shaded = doc.add_paragraph("Shaded paragraph");
    shaded.set_shading("DDEEFF");
    // Raw elements added out of schema order by a caller.
    xmlNodePtr ppr = shaded.pPr();
    // The schema places w:keepNext before w:shd, but the shading was set first, so this append
    // reverses them.
    office::xml::set_attr(office::xml::append(ppr, "w:keepNext"), "w:val", "1");
    // front() needs at least one run, which the text given to add_paragraph() provides.
    xmlNodePtr rpr = shaded.runs().front().rPr();
    office::xml::append(rpr, "w:b");
    // The schema wants w:rFonts ahead of w:b, so this pair is reversed as well.
    office::xml::set_attr(office::xml::append(rpr, "w:rFonts"), "w:ascii", "Arial");

    // Data with a control character and a broken UTF-8 sequence.
    doc.add_paragraph("Bell\x07 and \xC3( bytes");

    // Another handle to the section already configured through first. This document has just one
    // section, so its header and footer apply throughout.
    Section s = doc.first_section();
    HeaderFooter header = s.header();
    Paragraph hp = header.first_paragraph();
    hp.set_alignment(Align::center);
    hp.add_run("DRAFT").set_bold(true).set_size(10).set_color("C00000");
    Paragraph running = header.add_paragraph();
    running.set_alignment(Align::center);
    running.add_run("Running line").set_size(8).set_color("52514E");
    Paragraph fp = s.footer().first_paragraph();
    fp.set_alignment(Align::center);
    fp.add_run("Footer \xC2\xB7 Page ");
    fp.add_field(" PAGE ", "1");
    fp.add_run(" of ");
    fp.add_field(" NUMPAGES ", "1");
    // Comes after all the additions so that the runs created by add_field() get the same size and
    // colour as the plain text.
    for (Run& r : fp.runs()) r.set_size(8).set_color("52514E");
    doc.set_update_fields_on_open();
    CoreProperties core;
    core.title = "Text sample";
    core.creator = "AI-Corvane";
    doc.set_core_properties(core);
    fs::path out = dir / "text.docx";
    doc.save(out);
    return out;
}

fs::path write_table_document(const fs::path& dir) {
    Document doc;
    Table grid = doc.add_table(4, 3);
    grid.set_style("Table Grid");
    grid.set_autofit(false);
    // With autofit off the column widths are meant to hold. They add up to 50 + 40 + 30 = 120 mm,
    // matching the table width set next.
    grid.set_column_widths({mm(50), mm(40), mm(30)});
    grid.set_width(mm(120));
    grid.set_cell_margins(30, 60, 30, 60);
    // An exact height does not grow with the content, so text taller than 20 pt would be cut off.
    grid.row(0).set_header().set_cant_split().set_height(pt(20), RowHeightRule::exact);
    grid.row(1).set_height(pt(14));
    for (int c = 0; c < 3; ++c) {
        Cell cell = grid.cell(0, c);
        cell.set_shading("4F81BD");
        cell.set_text("Head " + std::to_string(c));
        // Formatting follows set_text() because front() needs the run that the text creates.
        cell.first_paragraph().runs().front().set_bold(true).set_color("FFFFFF");
    }
    grid.cell(1, 0).set_text("vertical").set_text_direction("btLr");
    grid.cell(1, 1).set_text("centred").set_vertical_alignment(VAlign::center);
    // Bottom is listed before top, while the schema puts the top border first.
    grid.cell(1, 2).set_borders({{"bottom", {"single", 4, 0, "FFFFFF"}}, {"top", {"single", 24, 0, "2E75B6"}}});
    grid.cell(1, 2).set_margins(0, 100, -1, 100);
    grid.cell(2, 0).set_text("merged across");
    grid.cell(2, 1).set_text("gone into the first");
    // The arguments are the row and column of two corners: (2,0) to (2,1) merges across, and (2,2)
    // to (3,2) below merges down. Both cells of each pair are filled beforehand, so the merge has
    // text to deal with.
    grid.merge(2, 0, 2, 1);
    grid.cell(2, 2).set_text("top");
    grid.cell(3, 2).set_text("below");
    grid.merge(2, 2, 3, 2);
    grid.cell(3, 0).set_shading("E7E9EE");
    grid.cell(3, 0).set_text("cleared");
    // WordprocessingML requires a cell to contain a paragraph, so clearing must not leave the cell
    // without one.
    grid.cell(3, 0).clear();

    // Word joins tables that directly follow each other, so an empty paragraph keeps them apart.
    doc.add_paragraph();
    Table light = doc.add_table(3, 2);
    light.set_style("Light Grid Accent 3");
    light.set_autofit(true);
    light.cell(0, 0).set_text("Indicator");
    light.cell(0, 1).set_text("Value");
    light.cell(1, 0).set_text("Coverage");
    light.cell(1, 1).set_text("93.5%");
    // Makes a fourth row in a table created with three. Only its first cell gets text, so the
    // second covers an empty cell.
    Row added = light.add_row();
    added.cell(0).set_text("Added row");

    doc.add_paragraph();
    Table plain = doc.add_table(2, 2);
    plain.set_all_borders(Border{"nil", 0, 0, "auto"});
    plain.set_alignment(Align::center);
    // A cell may not end with a table in WordprocessingML, so a paragraph has to follow the nested
    // one.
    Table nested = plain.cell(0, 0).add_table(1, 2);
    nested.set_all_borders(Border{"single", 4, 0, "808080"});
    nested.cell(0, 0).set_text("nested");
    // A caller's raw properties in the wrong order.
    office::xml::append(plain.tblPr(), "w:tblLayout");
    // Looks up the layout element again by name to set its type.
    office::xml::set_attr(office::xml::child(plain.tblPr(), "w:tblLayout"), "w:type", "fixed");
    xmlNodePtr tcpr = plain.cell(1, 1).tcPr();
    office::xml::set_attr(office::xml::append(tcpr, "w:vAlign"), "w:val", "bottom");
    // Appended after w:vAlign, although the schema puts w:shd first.
    xmlNodePtr shd = office::xml::append(tcpr, "w:shd");
    office::xml::set_attr(shd, "w:fill", "FFF2CC");
    office::xml::set_attr(shd, "w:val", "clear");
    fs::path out = dir / "tables.docx";
    doc.save(out);
    return out;
}

// Four sections follow one another: portrait with the shared header, landscape, portrait with its
// own headers, and a continuous one. A section without its own header shows that of the section
// before it.
fs::path write_section_document(const fs::path& dir) {
    Document doc;
    Section s0 = doc.first_section();
    s0.set_margins(inches(0.39), inches(1.18), inches(1), inches(1));
    s0.header().first_paragraph().add_run("Shared header");
    s0.footer().first_paragraph().add_field(" PAGE ", "1");
    doc.add_paragraph("Portrait page");
    Section land = doc.add_section();
    // The file format stores orientation and page size separately, so width and height are swapped
    // here as well as the orientation being set.
    land.set_orientation(Orientation::landscape).set_page_size(mm(297), mm(210));
    land.set_margins(inches(1), inches(1), inches(0.39), inches(1.18));
    doc.add_paragraph("Landscape page");
    Section own = doc.add_section();
    own.set_orientation(Orientation::portrait).set_page_size(mm(210), mm(297));
    own.set_margins(inches(0.39), inches(1.18), inches(1), inches(1));
    // The link is cut before text is added, so that the text belongs to this section and not to
    // the shared header.
    own.header().set_linked_to_previous(false);
    own.header().first_paragraph().add_run("Own header");
    // Word ignores a first-page header unless this setting is on.
    own.set_different_first_page();
    own.header(HeaderKind::first_page).set_linked_to_previous(false);
    own.header(HeaderKind::first_page).first_paragraph().add_run("First page header");
    own.set_page_numbers("lowerRoman", 1);
    // This second call meets numbering that is already present. The schema allows one w:pgNumType
    // per section, so decimal from 3 has to replace roman from 1.
    own.set_page_numbers("decimal", 3);
    doc.add_paragraph("Third section");
    Section cont = doc.add_section(SectionStart::continuous);
    (void)cont;
    doc.add_paragraph("Continuous section");
    fs::path out = dir / "sections.docx";
    doc.save(out);
    return out;
}

fs::path write_picture_document(const fs::path& dir) {
    Document doc;
    fs::path png_file = dir / "sample-picture.png";
    {
        std::string bytes = png(200, 100);
        // The file must exist before add_picture() is given its path. The other pictures are
        // handed over as bytes and need no file.
        corvane::base::write_file_atomic(png_file, bytes);
    }
    Paragraph p = doc.add_paragraph();
    p.set_alignment(Align::center);
    p.add_picture(png_file, inches(3));
    doc.add_paragraph().add_picture_bytes(jpeg(), inches(1));
    // 1.5 by 0.5 inches is a ratio of 3:1 for a 2:1 picture, so this one is stretched on purpose.
    doc.add_paragraph().add_picture(png_file, inches(1.5), inches(0.5));  // same bytes: one media part
    Table t = doc.add_table(1, 2);
    t.cell(0, 1).first_paragraph().add_picture_bytes(png(60, 60), inches(1.15));
    t.cell(0, 0).first_paragraph().add_run("KOLVARA").set_bold(true);
    HeaderFooter h = doc.first_section().header();
    // A floating and an inline picture share one header paragraph. Header pictures are resolved
    // through the header part's own relationships, not those of the main document.
    h.first_paragraph().add_anchored_picture(png(300, 300), inches(4));
    h.first_paragraph().add_picture_bytes(png(40, 20), inches(0.5));
    fs::path out = dir / "pictures.docx";
    doc.save(out);
    return out;
}

fs::path write_chart_document(const fs::path& dir) {
    Document doc;
    doc.add_paragraph("Column chart");
    doc.add_paragraph().add_chart(chart(), inches(6.2), inches(3.2));
    // A fresh copy, so the changes below do not touch the first chart.
    BarChart bars = chart();
    bars.direction = BarDirection::bar;
    bars.grouping = BarGrouping::stacked;
    // Horizontal bar charts otherwise list their categories from the bottom up.
    bars.categories_top_to_bottom = true;
    // Stacked segments must line up, so the side-by-side gap of -10 is dropped.
    bars.overlap.reset();
    // The dereference relies on chart() having set labels. Its outside-end position is not valid
    // for stacked bars, hence the centre.
    bars.labels->position = "ctr";
    bars.legend = LegendPosition::right;
    bars.title = "Doses & coverage";
    // The ampersands in the title and here must be escaped in XML, as must the double quotes
    // inside a double-quoted attribute.
    doc.add_paragraph().add_chart(bars, inches(6), inches(3), "Bars \"quoted\" & more");
    BarChart plain;
    plain.categories = {"2023", "2024"};
    // All values are zero and no axis limits are set, so the data gives no range to scale from.
    plain.series = {{"Zeros", {0.0, 0.0}, "", {}, std::nullopt}};
    plain.legend.reset();
    plain.value_gridlines = false;
    doc.add_paragraph().add_chart(plain, inches(4), inches(2));
    fs::path out = dir / "charts.docx";
    doc.save(out);
    return out;
}

// A braced list is evaluated left to right, so files are written and returned in this order. If
// one writer throws, no paths are returned, though files already saved remain.
std::vector<fs::path> write_all(const fs::path& dir) {
    return {write_text_document(dir), write_table_document(dir), write_section_document(dir),
            write_picture_document(dir), write_chart_document(dir)};
}

}  // namespace corvane::office::samples
