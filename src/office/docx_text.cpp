// Paragraphs, runs, fields, pictures and charts, and the containers that
// hold paragraphs and tables.
#include <cmath>

#include "base/error.hpp"
#include "base/files.hpp"
#include "office/docx.hpp"
#include "office/docx_internal.hpp"
#include "office/image.hpp"
#include "office/xml.hpp"

namespace corvane::office::docx {

using detail::attr_int;
using detail::on_off;
using detail::set_on_off;
using detail::set_twips;

namespace {




// Tells whether XML whitespace handling could change the text: it begins or ends with a blank, or
// has two spaces in a row. "a b" gives false, while " a" and "a  b" give true. The test for empty
// text must come first, since front() and back() are undefined on an empty view.
bool needs_preserve(std::string_view t) {
    if (t.empty()) return false;
    auto sp = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    return sp(t.front()) || sp(t.back()) || t.find("  ") != std::string_view::npos;
}

// Without xml:space="preserve" Word drops blanks at the ends of a w:t, so words in neighbouring
// runs would stick together.
xmlNodePtr add_t(xmlNodePtr r, std::string_view text) {
    xmlNodePtr t = xml::append(r, "w:t");
    if (needs_preserve(text)) xml::set_attr(t, "xml:space", "preserve");
    xml::set_text(t, text);
    return t;
}

// Visible text below `node`, in document order.
void collect_text(xmlNodePtr node, std::string& out) {
    // The walk starts at the children, so the type of the starting node does not matter; Run::text
    // and Paragraph::text both use it.
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (xml::is(c, "w:t")) {
            out += xml::text(c);
        } else if (xml::is(c, "w:tab")) {
            // A tab stop definition lives in w:pPr/w:tabs, not reached here.
            out += '\t';
        } else if (xml::is(c, "w:br") || xml::is(c, "w:cr")) {
            // The break type is not looked at, so page and column breaks also become a newline.
            out += '\n';
        } else if (xml::is(c, "w:pPr") || xml::is(c, "w:rPr") || xml::is(c, "w:instrText") ||
                   xml::is(c, "w:delText")) {
            // Properties hold no visible text, a field instruction is code whose result stands in
            // a w:t of its own, and w:delText is text removed by a tracked change.
            continue;
        } else {
            // Other elements are searched through, so text inside runs, hyperlinks and similar
            // wrappers is found at whatever depth it sits.
            collect_text(c, out);
        }
    }
}


// Drawings are parsed as separate fragments before they join the document, so the fragment has to
// declare its prefixes itself. The leading space lets this follow "<w:drawing" directly.
constexpr const char* kDrawingNs =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// Builds the innermost picture element shared by inline and anchored pictures. The name and
// relationship id are escaped because they go into attribute values. The size is in EMU, 914400 to
// the inch, and must agree with the wp:extent that the caller writes around it.
std::string picture_graphic(int id, const std::string& name, const std::string& rid, Emu cx, Emu cy) {
    return "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
           "<pic:nvPicPr><pic:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + xml::escape(name) +
           "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + xml::escape(rid) +
           "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
           "<a:ext cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) +
           "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
           "</a:graphic>";
}

// The description is the alternative text of the drawing; when it is empty the attribute is left
// out instead of being written blank.
std::string doc_pr(int id, const std::string& name, const std::string& descr) {
    std::string s = "<wp:docPr id=\"" + std::to_string(id) + "\" name=\"" + xml::escape(name) + "\"";
    if (!descr.empty()) s += " descr=\"" + xml::escape(descr) + "\"";
    return s + "/>";
}

// What the markup builders need once the image is in the package: the relationship id, the size in
// EMU, the drawing id and the display name.
struct Placed {
    std::string rid;
    Emu cx, cy;
    int id;
    std::string name;
};

// Stores the image and relates it to the part that holds the paragraph, but adds nothing to the
// paragraph. The image data and the width are checked before the package is touched, so bad input
// throws with the document unchanged.
Placed place_picture(Document& doc, xmlNodePtr paragraph, std::string bytes, Emu width, std::optional<Emu> height,
                     const PictureOptions& options) {
    ImageInfo info = read_image_info(bytes);
    if (width <= 0) throw base::ValueError("a picture needs a positive width");
    // A missing height is derived from the physical size, not the pixel count, as the two
    // resolutions may differ. An image of 600 x 300 pixels at 300 x 150 dpi measures 2 x 2 inches,
    // so a width of 1828800 EMU gives the same height. A given height is used as it is, even if it
    // distorts the picture.
    Emu cy = height ? *height
                    : static_cast<Emu>(static_cast<double>(width) * (info.height_px / info.dpi_y) /
                                       (info.width_px / info.dpi_x));
    // The bytes are moved away here, so the image information has to be read earlier.
    Part& image = doc.add_image_part(std::move(bytes), info.extension, info.content_type);
    // A relationship id is valid only within the part that declares it. A picture in a header must
    // therefore be related from the header part and not from the main document.
    Part* owner = doc.part_of(paragraph);
    Placed p;
    p.rid = owner->relate(image, reltype::image);
    p.cx = width;
    p.cy = cy;
    p.id = doc.next_drawing_id();
    p.name = options.name.empty() ? "Picture " + std::to_string(p.id) : options.name;
    return p;
}

}  // namespace

// ---- Run ----

xmlNodePtr Run::rPr() const { return xml::get_or_add(node_, "w:rPr"); }

// Splits the text at control characters, because tabs and line breaks are elements of their own in
// a run. "a\tb\r\nc" becomes w:t "a", w:tab, w:t "b", w:br, w:t "c". The new elements go after
// whatever the run already holds.
Run& Run::add_text(std::string_view text) {
    std::size_t start = 0;
    // The loop goes one step past the last character so that the final piece is written by the
    // same code as the others.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\t' && text[i] != '\n' && text[i] != '\r') continue;
        // Nothing is written for an empty piece, for example between two tabs in a row.
        if (i > start) add_t(node_, text.substr(start, i - start));
        if (i < text.size()) {
            // A carriage return followed by a newline adds nothing itself, as the newline then
            // makes the break; "\r\n" thus gives one w:br and a lone "\r" also gives one.
            if (text[i] == '\t')
                xml::append(node_, "w:tab");
            else if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
                xml::append(node_, "w:br");
        }
        start = i + 1;
    }
    return *this;
}

// True when the text can stand in a single bare w:t: it needs no xml:space, no splitting into tabs
// and breaks, and xml::safe_text leaves it unchanged. Empty text counts as not plain.
bool Run::is_plain(std::string_view text) {
    if (text.empty() || needs_preserve(text)) return false;
    if (text.find_first_of("\t\n\r") != std::string_view::npos) return false;
    return xml::safe_text(text) == text;
}

// A w:br without a type is an ordinary line break, so only page and column breaks get the
// attribute.
Run& Run::add_break(Break kind) {
    xmlNodePtr br = xml::append(node_, "w:br");
    if (kind == Break::page) xml::set_attr(br, "w:type", "page");
    if (kind == Break::column) xml::set_attr(br, "w:type", "column");
    return *this;
}

Run& Run::add_tab() {
    xml::append(node_, "w:tab");
    return *this;
}

std::string Run::text() const {
    std::string out;
    collect_text(node_, out);
    return out;
}

// Replaces the content but keeps w:rPr, so the formatting carries over to the new text. Everything
// else in the run goes, including pictures and field marks.
Run& Run::set_text(std::string_view text) {
    for (xmlNodePtr c : xml::children(node_))
        if (!xml::is(c, "w:rPr")) {
            // xmlFreeNode does not detach a node, so it must be unlinked first or its neighbours
            // would keep pointers to freed memory.
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        }
    return add_text(text);
}

// The optional is handed on as it is, which keeps "not set" apart from an explicit false; the
// latter is needed to switch off bold that comes from a style.
Run& Run::set_bold(std::optional<bool> on) {
    set_on_off(rPr(), "w:b", on);
    return *this;
}
Run& Run::set_italic(std::optional<bool> on) {
    set_on_off(rPr(), "w:i", on);
    return *this;
}
// An empty style removes the element, so the run follows its style again, whereas "none" would
// state explicitly that there is no underline.
Run& Run::set_underline(std::string_view style) {
    if (style.empty()) {
        xml::remove_children(rPr(), "w:u");
        return *this;
    }
    xml::set_attr(xml::get_or_add(rPr(), "w:u"), "w:val", style);
    return *this;
}
Run& Run::set_size(double points) { return set_size_half_points(half_points(points)); }
// Half-points allow sizes such as 10.5 pt, written as 21. Only w:sz is set; the complex-script
// size w:szCs is not touched.
Run& Run::set_size_half_points(int hp) {
    xml::set_attr(xml::get_or_add(rPr(), "w:sz"), "w:val", std::to_string(hp));
    return *this;
}
// An empty colour removes the setting and lets the style decide.
Run& Run::set_color(std::string_view rgb) {
    if (rgb.empty()) {
        xml::remove_children(rPr(), "w:color");
        return *this;
    }
    xmlNodePtr c = xml::get_or_add(rPr(), "w:color");
    xml::set_attr(c, "w:val", rgb);
    // Word prefers a theme colour over w:val, so these attributes have to go or the new colour
    // would not show.
    for (const char* a : {"w:themeColor", "w:themeShade", "w:themeTint"}) xml::remove_attr(c, a);
    return *this;
}
// Covers Latin text only; the East Asian and complex-script fonts are set through set_font_attr,
// which takes the attribute name without its prefix, such as "eastAsia".
Run& Run::set_font(std::string_view name) {
    xmlNodePtr f = xml::get_or_add(rPr(), "w:rFonts");
    xml::set_attr(f, "w:ascii", name);
    xml::set_attr(f, "w:hAnsi", name);
    return *this;
}
Run& Run::set_font_attr(std::string_view attr, std::string_view value) {
    xml::set_attr(xml::get_or_add(rPr(), "w:rFonts"), "w:" + std::string(attr), value);
    return *this;
}
// The value is in twips, so 20 widens the gap between characters by one point. Inside w:rPr the
// w:spacing element means character spacing, unlike the element of the same name in w:pPr.
Run& Run::set_char_spacing(int tw) {
    xml::set_attr(xml::get_or_add(rPr(), "w:spacing"), "w:val", std::to_string(tw));
    return *this;
}
// The file refers to styles by id, so the display name is translated first.
Run& Run::set_style(std::string_view style_name) {
    xml::set_attr(xml::get_or_add(rPr(), "w:rStyle"), "w:val", doc_->style_id_for(style_name, "character"));
    return *this;
}
// The getters look up w:rPr with xml::child instead of calling rPr(), which would add the element
// to a run that has none.
std::optional<bool> Run::bold() const { return on_off(xml::child(node_, "w:rPr"), "w:b"); }
std::optional<bool> Run::italic() const { return on_off(xml::child(node_, "w:rPr"), "w:i"); }
// No value means that the run sets no size itself; its style or the document defaults may still do
// so. std::stoi throws if the attribute is not a number.
std::optional<int> Run::size_half_points() const {
    auto v = xml::attr(xml::child(xml::child(node_, "w:rPr"), "w:sz"), "w:val");
    if (!v) return std::nullopt;
    return std::stoi(*v);
}
std::optional<std::string> Run::color() const {
    return xml::attr(xml::child(xml::child(node_, "w:rPr"), "w:color"), "w:val");
}
std::optional<std::string> Run::font() const {
    return xml::attr(xml::child(xml::child(node_, "w:rPr"), "w:rFonts"), "w:ascii");
}

// A field is a sequence of marks: begin, instruction, separate, result, end. The add_field_
// methods write one mark each, and the caller must keep that order; Paragraph::add_field does so.
// The dirty flag asks Word to recompute the result when it opens the document.
Run& Run::add_field_begin(bool dirty) {
    xmlNodePtr f = xml::append(node_, "w:fldChar");
    xml::set_attr(f, "w:fldCharType", "begin");
    if (dirty) xml::set_attr(f, "w:dirty", "true");
    return *this;
}
// The whitespace is always kept, because spaces separate the field name from its switches and
// often surround the instruction.
Run& Run::add_instr_text(std::string_view instruction) {
    xmlNodePtr t = xml::append(node_, "w:instrText");
    xml::set_attr(t, "xml:space", "preserve");
    xml::set_text(t, instruction);
    return *this;
}
Run& Run::add_field_separate() {
    xml::set_attr(xml::append(node_, "w:fldChar"), "w:fldCharType", "separate");
    return *this;
}
Run& Run::add_field_end() {
    xml::set_attr(xml::append(node_, "w:fldChar"), "w:fldCharType", "end");
    return *this;
}
// Unlike add_text, this writes the text into exactly one w:t, without splitting it at tabs or line
// breaks.
Run& Run::add_result_text(std::string_view text) {
    xml::set_text(xml::append(node_, "w:t"), text);
    return *this;
}

// ---- Paragraph ----

xmlNodePtr Paragraph::pPr() const { return xml::get_or_add(node_, "w:pPr"); }

// Empty text still creates the run, without a w:t, so that callers can fill it with breaks, fields
// or drawings.
Run Paragraph::add_run(std::string_view text) {
    Run r(doc_, xml::append(node_, "w:r"));
    if (!text.empty()) r.add_text(text);
    return r;
}

// Lists only runs that are direct children. Runs inside a hyperlink are missing here, although
// text() includes their text.
std::vector<Run> Paragraph::runs() const {
    std::vector<Run> out;
    for (xmlNodePtr r : xml::children(node_, "w:r")) out.emplace_back(doc_, r);
    return out;
}

std::string Paragraph::text() const {
    std::string out;
    collect_text(node_, out);
    return out;
}

// Returns the w:t nodes at every depth, in contrast to runs(). The pointers refer to the live tree
// and dangle once clear() or Run::set_text frees the nodes.
std::vector<xmlNodePtr> Paragraph::text_elements() const { return xml::descendants(node_, "w:t"); }

// Keeps w:pPr, so style, alignment and spacing survive. Run objects obtained earlier point to
// freed nodes afterwards and must not be used.
Paragraph& Paragraph::clear() {
    for (xmlNodePtr c : xml::children(node_))
        if (!xml::is(c, "w:pPr")) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        }
    return *this;
}

Paragraph& Paragraph::set_style(std::string_view style_name) {
    std::string id = doc_->style_id_for(style_name, "paragraph");
    // The default paragraph style needs no reference.
    if (doc_->style_name_for(id) == doc_->default_style_name("paragraph")) {
        // Looked up with xml::child so that a paragraph without properties does not gain an empty
        // w:pPr.
        if (xmlNodePtr ppr = xml::child(node_, "w:pPr")) xml::remove_children(ppr, "w:pStyle");
        return *this;
    }
    xml::set_attr(xml::get_or_add(pPr(), "w:pStyle"), "w:val", id);
    return *this;
}

std::string Paragraph::style_name() const {
    auto id = xml::attr(xml::child(xml::child(node_, "w:pPr"), "w:pStyle"), "w:val");
    if (!id) return doc_->default_style_name("paragraph");
    return doc_->style_name_for(*id);
}

// The format's word for justified text is "both".
Paragraph& Paragraph::set_alignment(Align a) {
    const char* v = a == Align::center ? "center" : a == Align::right ? "right" : a == Align::justify ? "both" : "left";
    xml::set_attr(xml::get_or_add(pPr(), "w:jc"), "w:val", v);
    return *this;
}
Paragraph& Paragraph::set_indent_left(Emu v) {
    set_twips(xml::get_or_add(pPr(), "w:ind"), "w:left", v);
    return *this;
}
Paragraph& Paragraph::set_indent_right(Emu v) {
    set_twips(xml::get_or_add(pPr(), "w:ind"), "w:right", v);
    return *this;
}
// The first-line and hanging indents exclude each other, and Word lets w:hanging win when both are
// present. Each setter therefore removes the attribute of the other.
Paragraph& Paragraph::set_indent_hanging(Emu v) {
    xmlNodePtr ind = xml::get_or_add(pPr(), "w:ind");
    xml::remove_attr(ind, "w:firstLine");
    set_twips(ind, "w:hanging", v);
    return *this;
}
// A negative value means that the first line sticks out to the left, which the format expresses as
// a positive hanging indent. -228600 EMU, a quarter inch, thus becomes a hanging indent of that
// size.
Paragraph& Paragraph::set_indent_first_line(Emu v) {
    xmlNodePtr ind = xml::get_or_add(pPr(), "w:ind");
    if (v < 0) {
        xml::remove_attr(ind, "w:firstLine");
        set_twips(ind, "w:hanging", -v);
    } else {
        xml::remove_attr(ind, "w:hanging");
        set_twips(ind, "w:firstLine", v);
    }
    return *this;
}
Paragraph& Paragraph::set_space_before(double points) {
    detail::set_spacing(pPr(), "w:before", points);
    return *this;
}
Paragraph& Paragraph::set_space_after(double points) {
    detail::set_spacing(pPr(), "w:after", points);
    return *this;
}
Paragraph& Paragraph::set_line_spacing(double multiple) {
    detail::set_line_multiple(pPr(), multiple);
    return *this;
}
// The unit of w:line depends on w:lineRule: twips for "exact" and "atLeast", 240ths of a line for
// "auto". Both attributes must be written together, or 12 pt, which is 240 twips, could be read as
// single spacing.
Paragraph& Paragraph::set_line_spacing_exact(double points) {
    xmlNodePtr s = xml::get_or_add(pPr(), "w:spacing");
    set_twips(s, "w:line", pt(points));
    xml::set_attr(s, "w:lineRule", "exact");
    return *this;
}
// Differs from the exact form in that a line still grows when it holds something taller, such as
// an inline picture.
Paragraph& Paragraph::set_line_spacing_at_least(double points) {
    xmlNodePtr s = xml::get_or_add(pPr(), "w:spacing");
    set_twips(s, "w:line", pt(points));
    xml::set_attr(s, "w:lineRule", "atLeast");
    return *this;
}
Paragraph& Paragraph::set_keep_with_next(bool on) {
    set_on_off(pPr(), "w:keepNext", on);
    return *this;
}
Paragraph& Paragraph::set_keep_together(bool on) {
    set_on_off(pPr(), "w:keepLines", on);
    return *this;
}
Paragraph& Paragraph::set_page_break_before(bool on) {
    set_on_off(pPr(), "w:pageBreakBefore", on);
    return *this;
}
// The size is in eighths of a point, but the distance from the text is in whole points. Borders on
// the other sides stay as they are.
Paragraph& Paragraph::set_bottom_border(const Border& b) {
    xmlNodePtr e = xml::get_or_add(xml::get_or_add(pPr(), "w:pBdr"), "w:bottom");
    xml::set_attr(e, "w:val", b.val);
    xml::set_attr(e, "w:sz", std::to_string(b.size));
    xml::set_attr(e, "w:space", std::to_string(b.space));
    xml::set_attr(e, "w:color", b.color);
    return *this;
}
Paragraph& Paragraph::set_shading(std::string_view fill) {
    detail::set_shading(pPr(), fill);
    return *this;
}

Run Paragraph::add_page_break() {
    Run r = add_run();
    r.add_break(Break::page);
    return r;
}

// Writes the five field marks either into one run or into a run each. With separate runs the one
// holding the result is returned, so formatting applied to it affects the visible text; with
// single_run the returned run contains the whole field.
Run Paragraph::add_field(std::string_view instruction, std::string_view result, FieldOptions options) {
    if (options.single_run) {
        Run r = add_run();
        r.add_field_begin(options.dirty).add_instr_text(instruction).add_field_separate().add_result_text(result)
            .add_field_end();
        return r;
    }
    add_run().add_field_begin(options.dirty);
    add_run().add_instr_text(instruction);
    add_run().add_field_separate();
    Run shown = add_run();
    shown.add_result_text(result);
    add_run().add_field_end();
    return shown;
}

// Uses the file name as the picture name when the options give none, then hands over to
// add_picture_bytes.
Run Paragraph::add_picture(const std::filesystem::path& file, Emu width, std::optional<Emu> height,
                           const PictureOptions& options) {
    std::string bytes = base::read_file(file);
    PictureOptions o = options;
    if (o.name.empty()) o.name = base::path_text(file.filename());
    try {
        // The result is not used: the call is made early so that an error about the image data can
        // name the file. add_picture_bytes knows only the bytes, and its own errors, such as a
        // width that is not positive, carry no path.
        read_image_info(bytes);
    } catch (const base::ValueError& e) {
        throw base::ValueError(base::path_text(file) + ": " + e.what());
    }
    return add_picture_bytes(std::move(bytes), width, height, o);
}

// Places the picture in the line of text like a large character. place_picture runs first, so if
// it throws, no empty run is left in the paragraph.
Run Paragraph::add_picture_bytes(std::string bytes, Emu width, std::optional<Emu> height,
                                 const PictureOptions& options) {
    Placed p = place_picture(*doc_, node_, std::move(bytes), width, height, options);
    std::string x = std::string("<w:drawing") + kDrawingNs + "><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">" +
                    "<wp:extent cx=\"" + std::to_string(p.cx) + "\" cy=\"" + std::to_string(p.cy) + "\"/>" +
                    "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>" + doc_pr(p.id, p.name, options.description) +
                    "<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>" +
                    picture_graphic(p.id, p.name, p.rid, p.cx, p.cy) + "</wp:inline></w:drawing>";
    Run r = add_run();
    // The fragment is created for the same XML document, and xmlAddChild hands its ownership to
    // the tree.
    xmlAddChild(r.node(), xml::parse_fragment(node_->doc, x));
    return r;
}

// Floats the picture behind the text, centred on the page in both directions, with no text
// wrapping, as for a watermark. The run only anchors it: the picture appears on the page where
// this paragraph falls. The elements inside wp:anchor must keep their order.
Run Paragraph::add_anchored_picture(std::string bytes, Emu width, std::optional<Emu> height,
                                    const PictureOptions& options) {
    Placed p = place_picture(*doc_, node_, std::move(bytes), width, height, options);
    std::string x =
        std::string("<w:drawing") + kDrawingNs +
        "><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"0\" "
        "behindDoc=\"1\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
        "<wp:positionH relativeFrom=\"page\"><wp:align>center</wp:align></wp:positionH>"
        "<wp:positionV relativeFrom=\"page\"><wp:align>center</wp:align></wp:positionV>"
        "<wp:extent cx=\"" + std::to_string(p.cx) + "\" cy=\"" + std::to_string(p.cy) + "\"/>" +
        "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapNone/>" + doc_pr(p.id, p.name, options.description) +
        "<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>" +
        picture_graphic(p.id, p.name, p.rid, p.cx, p.cy) + "</wp:anchor></w:drawing>";
    Run r = add_run();
    xmlAddChild(r.node(), xml::parse_fragment(node_->doc, x));
    return r;
}

// The chart parts are created first, then related to the part holding this paragraph, because the
// drawing markup needs the relationship id. Unlike a picture, a chart without a name is numbered
// by its chart part and not by its drawing id.
Run Paragraph::add_chart(const BarChart& chart, Emu width, Emu height, std::string_view name) {
    ChartParts parts = add_chart_parts(doc_->package(), chart, "/word");
    Part* owner = doc_->part_of(node_);
    std::string rid = owner->relate(*parts.chart, reltype::chart);
    int id = doc_->next_drawing_id();
    std::string shown = name.empty() ? "Chart " + std::to_string(parts.number) : std::string(name);
    std::string x = std::string("<w:drawing") + kDrawingNs + "><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">" +
                    "<wp:extent cx=\"" + std::to_string(width) + "\" cy=\"" + std::to_string(height) + "\"/>" +
                    "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>" + doc_pr(id, shown, {}) +
                    "<wp:cNvGraphicFramePr/>" + chart_graphic_xml(rid) + "</wp:inline></w:drawing>";
    Run r = add_run();
    xmlAddChild(r.node(), xml::parse_fragment(node_->doc, x));
    return r;
}

// A section that ends before the end of the document keeps its w:sectPr in the properties of its
// last paragraph; the final section's stands directly in the body and is not seen here.
bool Paragraph::has_section_break() const { return xml::child(xml::child(node_, "w:pPr"), "w:sectPr") != nullptr; }

// The new paragraph comes directly after this one and does not take over its formatting. Repeated
// calls on the same paragraph give reverse order; to add several in sequence, call it on the
// paragraph returned last.
Paragraph Paragraph::insert_paragraph_after(std::string_view text, std::string_view style_name) {
    xmlNodePtr p = xml::create(node_->doc, "w:p");
    xmlAddNextSibling(node_, p);
    Paragraph out(doc_, p);
    if (!style_name.empty()) out.set_style(style_name);
    if (!text.empty()) out.add_run(text);
    return out;
}

// ---- BlockContainer ----

xmlNodePtr BlockContainer::insertion_anchor() const {
    // Only the body ends with section properties. For other containers the null result tells
    // add_paragraph to append at the end.
    if (!xml::is(node_, "w:body")) return nullptr;
    // The section properties close the body: look at the end first.
    for (xmlNodePtr c = node_->last; c; c = c->prev) {
        // Whitespace nodes after the last element are skipped. The first real element decides: if
        // it is not w:sectPr, the search from the end stops and the lookup below scans all
        // children.
        if (c->type != XML_ELEMENT_NODE) continue;
        if (xml::is(c, "w:sectPr")) return c;
        break;
    }
    return xml::child(node_, "w:sectPr");
}

// Word expects w:sectPr to be the last child of the body, so the paragraph goes in front of it
// when there is one.
Paragraph BlockContainer::add_paragraph(std::string_view text, std::string_view style_name) {
    xmlNodePtr p = xml::create(node_->doc, "w:p");
    if (xmlNodePtr anchor = insertion_anchor())
        xmlAddPrevSibling(anchor, p);
    else
        xmlAddChild(node_, p);
    Paragraph out(doc_, p);
    if (!style_name.empty()) out.set_style(style_name);
    if (!text.empty()) out.add_run(text);
    return out;
}

// Covers direct children only, so paragraphs inside table cells are not listed. The vector is a
// snapshot and does not follow later insertions.
std::vector<Paragraph> BlockContainer::paragraphs() const {
    std::vector<Paragraph> out;
    for (xmlNodePtr p : xml::children(node_, "w:p")) out.emplace_back(doc_, p);
    return out;
}

// As with paragraphs(), a table nested in another table's cell is not included.
std::vector<Table> BlockContainer::tables() const {
    std::vector<Table> out;
    for (xmlNodePtr t : xml::children(node_, "w:tbl")) out.emplace_back(doc_, t);
    return out;
}

}  // namespace corvane::office::docx
