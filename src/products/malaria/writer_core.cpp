// The Writer's page set-up, styles and saving, and the WordprocessingML
// primitives every layout operation is made of.
#include <cmath>
#include <cstdio>

#include "core/render/refresh.hpp"
#include "office/xml.hpp"
#include "products/malaria/writer.hpp"

namespace corvane::products::malaria::word {

namespace xml = office::xml;

// Colours, millimetre lengths and border lists are turned here into WordprocessingML properties,
// and the Writer's constructor applies page size, margins and styles to a new document. The
// helpers in detail change one cell, row, table, paragraph or section at a time and keep no state,
// so the Writer's methods combine them freely. Formatting that a later paragraph does not set for
// itself comes from the styles the constructor fills in. Saving writes only the document held in
// doc; the blocks and md records that other methods build are separate.
std::string Rgb::hex() const {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", r, g, b);
    return buf;
}

Rgb rgb(std::string_view hex_text) {
    auto digit = [&](std::size_t i) -> int {
        const char c = i < hex_text.size() ? hex_text[i] : '\0';
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw std::invalid_argument("not a colour: " + std::string(hex_text));
    };
    // The length is checked before any digit is read, so a leading "#" (seven characters) is
    // refused, as is a three-digit short form.
    if (hex_text.size() != 6) throw std::invalid_argument("not a colour: " + std::string(hex_text));
    // Two hex digits make one channel: "1F" gives 1 * 16 + 15 = 31.
    auto pair = [&](std::size_t i) { return static_cast<std::uint8_t>(digit(i) * 16 + digit(i + 1)); };
    return {pair(0), pair(2), pair(4)};
}

// A pipe would start a new cell and a line feed would end the row of a Markdown table, so each is
// replaced by one harmless character: "a|b" becomes "a/b".
std::string md_cell(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '|') c = '/';
        else if (c == '\n') c = ' ';
    }
    return out;
}

long long mm_twips(double mm) {
    // Whole EMU first, as the page lengths of the layer are kept.
    const auto emu = static_cast<long long>(mm * 36000.0);
    // A twip is 635 EMU and a millimetre 36000, so 1.6 mm is 57600 EMU, or 90.7 twips, rounded to
    // 91. The cast above cuts off any fraction of an EMU; only this step rounds to nearest.
    return std::llround(static_cast<double>(emu) / 635.0);
}

namespace detail {

void shade(od::Cell cell, std::string_view fill) { cell.set_shading(fill); }

void borders(xmlNodePtr element, const Edges& edges,
             std::string_view tag) {
    // An existing border holder is reused, so the element never gets a second one from here.
    xmlNodePtr holder = xml::child(element, tag);
    if (!holder) holder = xml::insert(element, tag);
    for (const auto& [name, edge] : edges) {
        xmlNodePtr e = xml::insert(holder, "w:" + name);
        // Each edge holds its colour first and its width second, in eighths of a point. Width 0
        // does not mean a hairline: it writes "nil", which removes the edge.
        xml::set_attr(e, "w:val", edge.second == 0 ? "nil" : "single");
        xml::set_attr(e, "w:sz", std::to_string(edge.second));
        xml::set_attr(e, "w:space", "0");
        xml::set_attr(e, "w:color", edge.first);
    }
}

void cell_borders(od::Cell cell, const Edges& edges) {
    borders(cell.tcPr(), edges, "w:tcBorders");
}

void table_borders(od::Table table, std::string_view colour, int size) {
    Edges edges;
    // The two inside edges draw the lines between cells; without them only the outer frame would
    // be ruled.
    for (const char* e : {"top", "left", "bottom", "right", "insideH", "insideV"})
        edges.push_back({e, {std::string(colour), size}});
    borders(table.tblPr(), edges, "w:tblBorders");
}

void no_borders(od::Table table) { table_borders(table, "FFFFFF", 0); }

// Widths go into the table grid and into every cell, so that the two agree. Cells are matched to
// widths by position, not by span, so call this before merging cells. If there are more columns
// than widths, or the reverse, the surplus is left alone.
void fixed(od::Table table, const std::vector<double>& widths_mm) {
    table.set_autofit(false);
    auto pair_widths = [&](const std::vector<xmlNodePtr>& nodes, auto&& set) {
        for (std::size_t i = 0; i < nodes.size() && i < widths_mm.size(); ++i) set(nodes[i], mm_twips(widths_mm[i]));
    };
    pair_widths(xml::children(xml::child(table.node(), "w:tblGrid"), "w:gridCol"),
                [](xmlNodePtr col, long long tw) { xml::set_attr(col, "w:w", std::to_string(tw)); });
    for (xmlNodePtr tr : xml::children(table.node(), "w:tr"))
        pair_widths(xml::children(tr, "w:tc"), [](xmlNodePtr tc, long long tw) {
            xmlNodePtr w = xml::get_or_add(xml::get_or_add(tc, "w:tcPr"), "w:tcW");
            xml::set_attr(w, "w:w", std::to_string(tw));
            xml::set_attr(w, "w:type", "dxa");
        });
}

void margins(od::Table table, double mm) {
    xmlNodePtr mar = xml::insert(table.tblPr(), "w:tblCellMar");
    // Top and bottom get half the side margin: 1.6 mm gives 45 twips above and below and 91 at
    // left and right.
    const long long half = mm_twips(mm / 2), whole = mm_twips(mm);
    for (auto [side, tw] : {std::pair{"w:top", half}, {"w:left", whole}, {"w:bottom", half}, {"w:right", whole}}) {
        xmlNodePtr e = xml::append(mar, side);
        xml::set_attr(e, "w:w", std::to_string(tw));
        xml::set_attr(e, "w:type", "dxa");
    }
}

void repeat_header(od::Row row) { row.set_header(true); }
void no_split(od::Row row) { row.set_cant_split(true); }
// "btLr" turns the text to read from bottom to top, which lets a long header stand in a narrow
// column.
void vertical(od::Cell cell) { cell.set_text_direction("btLr"); }

// The shown text is the stored result a reader sees until the field is updated. The run is
// returned so that callers can style it, as the page numbers do with set_size.
od::Run field(od::Paragraph paragraph, std::string_view instruction, std::string_view shown) {
    return paragraph.add_field(instruction, shown, od::FieldOptions{.dirty = false, .single_run = false});
}

void page_numbers(od::Section section, std::string_view fmt, int start) { section.set_page_numbers(fmt, start); }

}  // namespace detail

Writer::Writer() : doc(std::make_unique<od::Document>()) {
    od::Section section = doc->first_section();
    section.set_page_size(od::mm(PAGE_W), od::mm(297));
    section.set_margins(od::mm(MARGIN), od::mm(MARGIN), od::mm(20), od::mm(18));

    // Paragraphs written without a spacing call, such as those of Writer::para, rely on the 6 pt
    // after and the 1.12 line spacing set here.
    doc->require_style("Normal")
        .set_font(BODY_FONT)
        .set_size(10)
        .set_font_attr("eastAsia", BODY_FONT)
        .set_space_after(6)
        .set_line_spacing(1.12);
    // The template's headings name no theme font, so the Latin font set
    // here is the one Word shows.
    for (auto [level, size] : {std::pair{1, 16.0}, {2, 13.0}, {3, 11.0}})
        doc->require_style("Heading " + std::to_string(level))
            .set_font(HEAD_FONT)
            .set_size(size)
            .set_bold(true)
            .set_color(NAVY_TEXT.hex());
    doc->require_style("Caption").set_font(BODY_FONT).set_size(9).set_italic(false).set_color(Rgb{38, 38, 38}.hex());
}

// Only the document is passed on; blocks and md are not touched.
void Writer::seed_contents() { core::render::docx::seed_contents(*doc); }

std::filesystem::path Writer::save(const std::filesystem::path& path) {
    doc->save(path);
    return path;
}

}  // namespace corvane::products::malaria::word
