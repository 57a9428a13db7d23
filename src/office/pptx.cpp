/*
 * Builds and edits PowerPoint presentations as DrawingML trees stored in an Open Packaging
 * package. The Presentation constructor lays down the fixed parts (master, layouts, theme,
 * property parts), and a new slide becomes one more part related to its layout and to the
 * presentation. Slide, shape, table, paragraph and run objects are thin handles that read and
 * write the libxml2 nodes directly, so they are usable only while the Presentation and those nodes
 * live. Slides made through a SlideWriter take another path: their XML is put into the part when
 * bytes() or save() runs, and both also write the slide list and slide size afresh.
 */
#include "office/pptx.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "office/image.hpp"
#include "office/pptx_internal.hpp"
#include "office/pptx_template.hpp"
#include "office/xml.hpp"

namespace corvane::office {

namespace fs = std::filesystem;
using base::ValueError;
namespace tpl = pptx_template;
using namespace pptx_detail;

namespace {

namespace ct {
// Content types that package.hpp's content_type list does not hold; theme and the like are taken
// from there.
constexpr const char* presentation = "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
constexpr const char* slide = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";
constexpr const char* layout = "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml";
constexpr const char* master = "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml";
constexpr const char* pres_props = "application/vnd.openxmlformats-officedocument.presentationml.presProps+xml";
constexpr const char* view_props = "application/vnd.openxmlformats-officedocument.presentationml.viewProps+xml";
constexpr const char* table_styles = "application/vnd.openxmlformats-officedocument.presentationml.tableStyles+xml";
}  // namespace ct

namespace rt {
constexpr const char* pres_props = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/presProps";
constexpr const char* view_props = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/viewProps";
constexpr const char* table_styles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/tableStyles";
}  // namespace rt

using Order = std::vector<std::string_view>;

// The schema fixes the sequence of child elements, and PowerPoint may refuse a file that breaks
// it. ordered() uses the positions in this list and its siblings below, so a name added here must
// go at its schema place, not at the end.
const Order& ppr_order() {
    static const Order o = {"a:lnSpc", "a:spcBef", "a:spcAft", "a:buClrTx", "a:buClr", "a:buSzTx", "a:buSzPct",
                            "a:buSzPts", "a:buFontTx", "a:buFont", "a:buNone", "a:buAutoNum", "a:buChar", "a:buBlip",
                            "a:tabLst", "a:defRPr", "a:extLst"};
    return o;
}
// Shared by runs and line breaks. The fill stands before the typeface: a:solidFill has position 2
// and a:latin position 14, so a colour set after the font still lands in front of it.
const Order& rpr_order() {
    static const Order o = {"a:ln",     "a:noFill",  "a:solidFill", "a:gradFill", "a:blipFill", "a:pattFill",
                            "a:grpFill", "a:effectLst", "a:effectDag", "a:highlight", "a:uLnTx", "a:uLn",
                            "a:uFillTx", "a:uFill",   "a:latin",     "a:ea",       "a:cs",       "a:sym",
                            "a:hlinkClick", "a:hlinkMouseOver", "a:rtl", "a:extLst"};
    return o;
}
const Order& body_order() {
    static const Order o = {"a:prstTxWarp", "a:noAutofit", "a:normAutofit", "a:spAutoFit", "a:scene3d", "a:sp3d",
                            "a:flatTx", "a:extLst"};
    return o;
}
// The outline a:ln comes after the shape's own fill here, whereas in a table cell's properties the
// border lines come before the fill. The two lists cannot stand in for each other.
const Order& sppr_order() {
    static const Order o = {"a:xfrm",     "a:custGeom", "a:prstGeom", "a:noFill",   "a:solidFill", "a:gradFill",
                            "a:blipFill", "a:pattFill", "a:grpFill",  "a:ln",       "a:effectLst", "a:effectDag",
                            "a:scene3d",  "a:sp3d",     "a:extLst"};
    return o;
}
const Order& ln_order() {
    static const Order o = {"a:noFill", "a:solidFill", "a:gradFill", "a:pattFill", "a:prstDash", "a:custDash",
                            "a:round",  "a:bevel",     "a:miter",    "a:headEnd",  "a:tailEnd",  "a:extLst"};
    return o;
}
const Order& tcpr_order() {
    static const Order o = {"a:lnL",     "a:lnR",      "a:lnT",     "a:lnB",      "a:lnTlToBr", "a:lnBlToTr",
                            "a:cell3D",  "a:noFill",   "a:solidFill", "a:gradFill", "a:blipFill", "a:pattFill",
                            "a:grpFill", "a:headers",  "a:extLst"};
    return o;
}
// The fill elements exclude one another, so set_fill_in removes all of these before it writes one.
// Names that a given parent cannot hold simply match nothing.
const Order kFills = {"a:noFill", "a:solidFill", "a:gradFill", "a:blipFill", "a:pattFill", "a:grpFill"};
// Also a set of alternatives: a:bodyPr may hold one of them at most.
const Order kAutoFits = {"a:noAutofit", "a:normAutofit", "a:spAutoFit"};

// Position of a node's name in the list. An element the list does not know ranks after all known
// ones, so known elements are inserted ahead of it.
int rank(const Order& order, xmlNodePtr node) {
    for (std::size_t i = 0; i < order.size(); ++i)
        if (xml::is(node, order[i])) return static_cast<int>(i);
    return static_cast<int>(order.size());
}

// The child `qname` of parent, created at its place in `order` when missing.
xmlNodePtr ordered(xmlNodePtr parent, std::string_view qname, const Order& order) {
    // An existing child is returned as it is, content included. Callers that want an empty element
    // must remove the old one first.
    if (xmlNodePtr existing = xml::child(parent, qname)) return existing;
    xmlNodePtr node = xml::create(parent->doc, qname);
    // A name that is not in the order list keeps -1, and the new node then goes before the first
    // element child, since any rank is greater.
    int r = -1;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] == qname) r = static_cast<int>(i);
    for (xmlNodePtr c = parent->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        // The first child that ranks strictly higher marks the place. With a:xfrm (0), a:prstGeom
        // (2) and a:ln (9) present, a new a:solidFill (4) goes just before a:ln.
        if (rank(order, c) > r) {
            xmlAddPrevSibling(c, node);
            return node;
        }
    }
    xmlAddChild(parent, node);
    return node;
}

void remove_named(xmlNodePtr parent, const Order& names) {
    for (auto name : names) xml::remove_children(parent, name);
}

// Replaces the fill of a properties element with a solid colour or none.
void set_fill_in(xmlNodePtr props, const Order& order, std::optional<std::string> rgb) {
    // Clearing first also makes ordered() create a fresh a:solidFill, so the colour appended below
    // is its only child.
    remove_named(props, kFills);
    if (rgb) {
        xmlNodePtr fill = ordered(props, "a:solidFill", order);
        xml::set_attr(xml::append(fill, "a:srgbClr"), "val", *rgb);
    } else {
        // An explicit a:noFill differs from having no fill element: without one the shape or line
        // would take its fill from its style or from what it inherits.
        ordered(props, "a:noFill", order);
    }
}

std::string emu_text(Emu v) { return std::to_string(v); }

// Zero passes. Only sizes, widths, margins and insets go through this check; positions may be
// negative, as a shape can lie partly off the slide.
void check_length(Emu v, const char* what) {
    if (v < 0) throw ValueError(std::string("A negative ") + what + ": " + std::to_string(v));
}

// The text in attrs follows the element name directly, so it must bring its own leading space, as
// the flip attributes built in add_line do.
std::string xfrm(Emu x, Emu y, Emu w, Emu h, const std::string& attrs = {}) {
    return "<a:xfrm" + attrs + "><a:off x=\"" + emu_text(x) + "\" y=\"" + emu_text(y) + "\"/><a:ext cx=\"" + emu_text(w) +
           "\" cy=\"" + emu_text(h) + "\"/></a:xfrm>";
}

// The transform sits in a different place by kind of shape: inside p:spPr for shapes, pictures and
// connectors, as p:xfrm directly under a graphic frame, and inside p:grpSpPr for groups. The
// result is null when the shape carries no transform, as with a placeholder that takes its
// position from the layout.
xmlNodePtr frame_xfrm(xmlNodePtr shape) {
    if (xmlNodePtr sp_pr = xml::child(shape, "p:spPr")) return xml::child(sp_pr, "a:xfrm");
    if (xmlNodePtr x = xml::child(shape, "p:xfrm")) return x;
    if (xmlNodePtr g = xml::child(shape, "p:grpSpPr")) return xml::child(g, "a:xfrm");
    return nullptr;
}

// A null node, a missing attribute and text that does not start with a number all read as 0, so a
// result of 0 does not prove that the file holds a value.
Emu attr_emu(xmlNodePtr node, std::string_view name) {
    if (!node) return 0;
    auto v = xml::attr(node, name);
    return v ? std::atoll(v->c_str()) : 0;
}

}  // namespace

Emu inches(double value) { return static_cast<Emu>(value * static_cast<double>(kEmuPerInch)); }
Emu points(double value) { return static_cast<Emu>(value * static_cast<double>(kEmuPerPoint)); }

// Takes exactly six digits with no leading "#" and returns them in upper case: "1f4e79" becomes
// "1F4E79".
std::string rgb_hex(std::string_view colour) {
    std::string s(colour);
    if (s.size() != 6) throw ValueError("Not a colour of six hexadecimal digits: " + base::quote_text(s));
    for (char& c : s) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
        // The message quotes the argument rather than s, because s may already be partly in upper
        // case at this point.
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            throw ValueError("Not a colour of six hexadecimal digits: " + base::quote_text(std::string(colour)));
    }
    return s;
}

// ---------------------------------------------------------------- runs

namespace {
// Serves a:r and a:br alike. The properties must be the first child, ahead of a:t, so a new
// element is put before whatever is there. Language and the dirty flag are set only on creation;
// existing properties keep theirs.
xmlNodePtr run_properties(xmlNodePtr r) {
    if (xmlNodePtr rpr = xml::child(r, "a:rPr")) return rpr;
    xmlNodePtr rpr = xml::create(r->doc, "a:rPr");
    if (r->children) xmlAddPrevSibling(r->children, rpr);
    else xmlAddChild(r, rpr);
    xml::set_attr(rpr, "lang", "en-US");
    xml::set_attr(rpr, "dirty", "0");
    return rpr;
}

// Only the fields that hold a value are written; the rest of the run's formatting stays. A bold or
// italic of false is written as "0" rather than dropped, which switches off a setting inherited
// from the layout or master. The sz attribute counts hundredths of a point, so 18 points are
// stored as 1800.
void apply_style(xmlNodePtr rpr, const RunStyle& style) {
    if (style.size) xml::set_attr(rpr, "sz", std::to_string(centipoints(*style.size, "text size")));
    if (style.bold) xml::set_attr(rpr, "b", *style.bold ? "1" : "0");
    if (style.italic) xml::set_attr(rpr, "i", *style.italic ? "1" : "0");
    if (style.colour) set_fill_in(rpr, rpr_order(), rgb_hex(*style.colour));
    if (style.font) xml::set_attr(ordered(rpr, "a:latin", rpr_order()), "typeface", *style.font);
}
}  // namespace

std::string PptxRun::text() const {
    xmlNodePtr t = xml::child(node_, "a:t");
    return t ? xml::text(t) : "";
}
// This setter and the ones below fill one field of an otherwise empty RunStyle, so apply() changes
// that one setting and leaves the others alone.
void PptxRun::set_size(double size_pt) {
    RunStyle s;
    s.size = size_pt;
    apply(s);
}
void PptxRun::set_bold(bool on) {
    RunStyle s;
    s.bold = on;
    apply(s);
}
void PptxRun::set_italic(bool on) {
    RunStyle s;
    s.italic = on;
    apply(s);
}
void PptxRun::set_colour(std::string_view rgb) {
    RunStyle s;
    s.colour = std::string(rgb);
    apply(s);
}
void PptxRun::set_font(std::string_view typeface) {
    RunStyle s;
    s.font = std::string(typeface);
    apply(s);
}
void PptxRun::apply(const RunStyle& style) { apply_style(run_properties(node_), style); }

// ---------------------------------------------------------------- paragraphs

namespace {
// As with run properties, a:pPr has to come before all other children of the paragraph, so it is
// inserted at the front when missing.
xmlNodePtr paragraph_properties(xmlNodePtr p) {
    if (xmlNodePtr ppr = xml::child(p, "a:pPr")) return ppr;
    xmlNodePtr ppr = xml::create(p->doc, "a:pPr");
    if (p->children) xmlAddPrevSibling(p->children, ppr);
    else xmlAddChild(p, ppr);
    return ppr;
}

// Inserts a paragraph child before a:endParaRPr, if any.
void add_to_paragraph(xmlNodePtr p, xmlNodePtr node) {
    // a:endParaRPr must stay the last child. Runs added after set_end_size would otherwise follow
    // it and break the schema order.
    if (xmlNodePtr end = xml::child(p, "a:endParaRPr")) xmlAddPrevSibling(end, node);
    else xmlAddChild(p, node);
}
}  // namespace

// A run cannot hold a line break, so the text is cut at each line feed and an a:br is put between
// the pieces. "a\nb" gives a run "a", a break and a run "b"; empty text still gives one empty run,
// and a trailing line feed ends in an empty run. The breaks get the same style as the text. The
// returned handle covers the last piece only, so later changes through it do not reach the earlier
// ones.
PptxRun PptxParagraph::add_run(std::string_view text, const RunStyle& style) {
    std::string clean = clean_text(text);
    xmlNodePtr last = nullptr;
    std::size_t start = 0;
    for (;;) {
        std::size_t lf = clean.find('\n', start);
        std::string piece = clean.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
        xmlNodePtr r = xml::create(node_->doc, "a:r");
        add_to_paragraph(node_, r);
        apply_style(run_properties(r), style);
        xml::set_text(xml::append(r, "a:t"), piece);
        last = r;
        if (lf == std::string::npos) break;
        xmlNodePtr br = xml::create(node_->doc, "a:br");
        add_to_paragraph(node_, br);
        apply_style(run_properties(br), style);
        start = lf + 1;
    }
    return PptxRun(last);
}

std::vector<PptxRun> PptxParagraph::runs() const {
    std::vector<PptxRun> out;
    for (xmlNodePtr r : xml::children(node_, "a:r")) out.emplace_back(r);
    return out;
}

// Fields such as a slide number count as text here, though runs() does not list them, so this can
// be longer than the runs joined together. Breaks come back as line feeds, which reverses the
// split made by add_run.
std::string PptxParagraph::text() const {
    std::string out;
    for (xmlNodePtr c = node_->children; c; c = c->next) {
        if (xml::is(c, "a:r") || xml::is(c, "a:fld")) {
            if (xmlNodePtr t = xml::child(c, "a:t")) out += xml::text(t);
        } else if (xml::is(c, "a:br")) {
            out += '\n';
        }
    }
    return out;
}

void PptxParagraph::set_alignment(Align align) {
    xmlNodePtr ppr = paragraph_properties(node_);
    const char* v = align_value(align);
    // A null value stands for no alignment of its own: the attribute is removed and the paragraph
    // inherits again.
    if (v) xml::set_attr(ppr, "algn", v);
    else xml::remove_attr(ppr, "algn");
}

// Levels count from 0, the format's default, so level 0 is stored by leaving the attribute out.
void PptxParagraph::set_level(int level) {
    if (level < 0 || level > 8) throw ValueError("Outline level out of range 0..8: " + std::to_string(level));
    xmlNodePtr ppr = paragraph_properties(node_);
    if (level == 0) xml::remove_attr(ppr, "lvl");
    else xml::set_attr(ppr, "lvl", std::to_string(level));
}

namespace {
void set_spacing(xmlNodePtr p, std::string_view which, double pts) {
    xmlNodePtr ppr = paragraph_properties(p);
    // The old element goes as a whole because it may hold a percentage instead of points, and only
    // one of the two is allowed. Its replacement is then empty and takes a single a:spcPts.
    xml::remove_children(ppr, which);
    xmlNodePtr spc = ordered(ppr, which, ppr_order());
    xml::set_attr(xml::append(spc, "a:spcPts"), "val", std::to_string(centipoints(pts, "paragraph spacing")));
}
}  // namespace

void PptxParagraph::set_space_before(double pts) { set_spacing(node_, "a:spcBef", pts); }
void PptxParagraph::set_space_after(double pts) { set_spacing(node_, "a:spcAft", pts); }

void PptxParagraph::set_line_spacing(double lines) {
    // The finiteness test is needed for NaN, which would slip past both range comparisons.
    if (!std::isfinite(lines) || lines <= 0 || lines > 10) throw ValueError("Not a line spacing: " + base::format_general(lines));
    xmlNodePtr ppr = paragraph_properties(node_);
    xml::remove_children(ppr, "a:lnSpc");
    xmlNodePtr spc = ordered(ppr, "a:lnSpc", ppr_order());
    // Stored in thousandths of a percent: 1.5 lines give 150000. Rounding keeps a product that
    // falls just short of a whole number from ending up one unit low.
    xml::set_attr(xml::append(spc, "a:spcPct"), "val", std::to_string(static_cast<long long>(std::llround(lines * 100000))));
}

// These properties belong to the paragraph's end mark and so set the height of a paragraph without
// text, which has no run to carry a size.
void PptxParagraph::set_end_size(double size_pt) {
    xmlNodePtr end = xml::child(node_, "a:endParaRPr");
    if (!end) {
        end = xml::append(node_, "a:endParaRPr");
        xml::set_attr(end, "lang", "en-US");
        xml::set_attr(end, "dirty", "0");
    }
    xml::set_attr(end, "sz", std::to_string(centipoints(size_pt, "text size")));
}

// ---------------------------------------------------------------- text frames

std::size_t PptxTextFrame::paragraph_count() const { return xml::children(node_, "a:p").size(); }

PptxParagraph PptxTextFrame::paragraph(std::size_t index) const {
    auto ps = xml::children(node_, "a:p");
    // Index 0 works even in a frame without paragraphs: one is created, so a const call can change
    // the tree. Any other index beyond the end throws.
    if (ps.empty() && index == 0) return PptxParagraph(xml::append(node_, "a:p"));
    if (index >= ps.size()) throw ValueError("No paragraph " + std::to_string(index) + " in the text frame");
    return PptxParagraph(ps[index]);
}

PptxParagraph PptxTextFrame::add_paragraph() { return PptxParagraph(xml::append(node_, "a:p")); }

// Line feeds go between paragraphs, not after the last one. A break inside a paragraph reads as a
// line feed too, so the two cannot be told apart in the result.
std::string PptxTextFrame::text() const {
    std::string out;
    bool first = true;
    for (xmlNodePtr p : xml::children(node_, "a:p")) {
        if (!first) out += '\n';
        out += PptxParagraph(p).text();
        first = false;
    }
    return out;
}

// Creates a:bodyPr at the front of the text body when it is missing, as the list style and
// paragraphs must follow it. The method is const for the handle only; the tree may change.
xmlNodePtr PptxTextFrame::body_properties() const {
    if (xmlNodePtr b = xml::child(node_, "a:bodyPr")) return b;
    xmlNodePtr b = xml::create(node_->doc, "a:bodyPr");
    if (node_->children) xmlAddPrevSibling(node_->children, b);
    else xmlAddChild(node_, b);
    return b;
}

void PptxTextFrame::set_word_wrap(bool on) { xml::set_attr(body_properties(), "wrap", on ? "square" : "none"); }

void PptxTextFrame::set_anchor(Anchor anchor) {
    if (const char* v = anchor_value(anchor)) xml::set_attr(body_properties(), "anchor", v);
    else xml::remove_attr(body_properties(), "anchor");
}

void PptxTextFrame::set_auto_fit(AutoFit fit) {
    xmlNodePtr b = body_properties();
    // The three modes exclude one another, so the old one is removed before the new one is
    // written. For inherit, the removal is the whole job.
    remove_named(b, kAutoFits);
    switch (fit) {
        case AutoFit::none: ordered(b, "a:noAutofit", body_order()); break;
        case AutoFit::shrink_text: ordered(b, "a:normAutofit", body_order()); break;
        case AutoFit::resize_shape: ordered(b, "a:spAutoFit", body_order()); break;
        case AutoFit::inherit: break;
    }
}

void PptxTextFrame::set_insets(Emu left, Emu top, Emu right, Emu bottom) {
    // All four values are checked before the first attribute is written, so a negative one leaves
    // the frame unchanged.
    for (Emu v : {left, top, right, bottom}) check_length(v, "inset");
    xmlNodePtr b = body_properties();
    xml::set_attr(b, "lIns", emu_text(left));
    xml::set_attr(b, "tIns", emu_text(top));
    xml::set_attr(b, "rIns", emu_text(right));
    xml::set_attr(b, "bIns", emu_text(bottom));
}

// ---------------------------------------------------------------- shapes

int PptxShape::id() const {
    // The element that wraps p:cNvPr is named differently for each kind of shape (p:nvSpPr,
    // p:nvPicPr and so on), so each direct child is tried instead of a fixed name. For a group
    // this finds its own id, since member shapes keep theirs one level deeper. Without any p:cNvPr
    // the id is 0.
    for (xmlNodePtr nv = node_->children; nv; nv = nv->next)
        if (nv->type == XML_ELEMENT_NODE)
            if (xmlNodePtr c = xml::child(nv, "p:cNvPr")) return std::atoi(xml::attr(c, "id").value_or("0").c_str());
    return 0;
}

std::string PptxShape::name() const {
    for (xmlNodePtr nv = node_->children; nv; nv = nv->next)
        if (nv->type == XML_ELEMENT_NODE)
            if (xmlNodePtr c = xml::child(nv, "p:cNvPr")) return xml::attr(c, "name").value_or("");
    return {};
}

Emu PptxShape::left() const { return attr_emu(xml::child(frame_xfrm(node_), "a:off"), "x"); }
Emu PptxShape::top() const { return attr_emu(xml::child(frame_xfrm(node_), "a:off"), "y"); }
Emu PptxShape::width() const { return attr_emu(xml::child(frame_xfrm(node_), "a:ext"), "cx"); }
Emu PptxShape::height() const { return attr_emu(xml::child(frame_xfrm(node_), "a:ext"), "cy"); }

// Graphic frames (tables, charts) and groups have no p:spPr, so the fill, line and effect setters
// throw for them.
xmlNodePtr PptxShape::sp_pr() const {
    xmlNodePtr s = xml::child(node_, "p:spPr");
    if (!s) throw ValueError("The shape " + base::quote_text(name()) + " has no shape properties");
    return s;
}

void PptxShape::set_fill(std::string_view rgb) { set_fill_in(sp_pr(), sppr_order(), rgb_hex(rgb)); }
void PptxShape::set_no_fill() { set_fill_in(sp_pr(), sppr_order(), std::nullopt); }

// Colour and width are checked before a:ln is created or changed. Without a width the existing one
// stays, or the style's applies when the line has none.
void PptxShape::set_line(std::string_view rgb, std::optional<Emu> width) {
    std::string colour = rgb_hex(rgb);
    if (width) check_length(*width, "line width");
    xmlNodePtr ln = ordered(sp_pr(), "a:ln", sppr_order());
    if (width) xml::set_attr(ln, "w", emu_text(*width));
    set_fill_in(ln, ln_order(), colour);
}

// Keeps the a:ln element with an explicit a:noFill inside. Deleting the element instead would
// bring back the line of the shape's style.
void PptxShape::set_no_line() {
    xmlNodePtr ln = ordered(sp_pr(), "a:ln", sppr_order());
    set_fill_in(ln, ln_order(), std::nullopt);
}

// An empty a:effectLst means no effects at all, while a missing one would let the style's effects
// through. a:effectDag is the other form of the same setting and has to go.
void PptxShape::set_no_effects() {
    xmlNodePtr s = sp_pr();
    xml::remove_children(s, "a:effectDag");
    xmlNodePtr e = ordered(s, "a:effectLst", sppr_order());
    while (e->children) {
        xmlNodePtr c = e->children;
        // xmlFreeNode does not detach a node from its parent, so it must be unlinked first;
        // otherwise e->children would still point at freed memory.
        xmlUnlinkNode(c);
        xmlFreeNode(c);
    }
}

bool PptxShape::has_text_frame() const { return xml::child(node_, "p:txBody") != nullptr; }

PptxTextFrame PptxShape::text_frame() {
    if (xmlNodePtr t = xml::child(node_, "p:txBody")) return PptxTextFrame(t);
    // Only p:sp has a place for a text body; pictures, connectors, frames and groups are turned
    // away.
    if (!xml::is(node_, "p:sp")) throw ValueError("The shape " + base::quote_text(name()) + " cannot hold text");
    xmlNodePtr t = xml::append(node_, "p:txBody");
    // The body must hold these in this order, with at least one paragraph, even when there is no
    // text yet.
    xml::append(t, "a:bodyPr");
    xml::append(t, "a:lstStyle");
    xml::append(t, "a:p");
    return PptxTextFrame(t);
}

// ---------------------------------------------------------------- tables

PptxTextFrame PptxTableCell::text_frame() const {
    // Created on demand like a shape's text body, but put at the front, because a:tcPr, if
    // present, has to follow it.
    xmlNodePtr t = xml::child(node_, "a:txBody");
    if (!t) {
        t = xml::create(node_->doc, "a:txBody");
        if (node_->children) xmlAddPrevSibling(node_->children, t);
        else xmlAddChild(node_, t);
        xml::append(t, "a:bodyPr");
        xml::append(t, "a:lstStyle");
        xml::append(t, "a:p");
    }
    return PptxTextFrame(t);
}

// Cell properties come after the text and before any a:extLst, hence the search for the latter.
xmlNodePtr PptxTableCell::properties() const {
    if (xmlNodePtr p = xml::child(node_, "a:tcPr")) return p;
    xmlNodePtr p = xml::create(node_->doc, "a:tcPr");
    if (xmlNodePtr ext = xml::child(node_, "a:extLst")) xmlAddPrevSibling(ext, p);
    else xmlAddChild(node_, p);
    return p;
}

void PptxTableCell::set_fill(std::string_view rgb) { set_fill_in(properties(), tcpr_order(), rgb_hex(rgb)); }

// The arguments run left, right, top, bottom, unlike set_insets, which takes left, top, right,
// bottom. All share one type, so the compiler does not catch a mix-up.
void PptxTableCell::set_margins(Emu left, Emu right, Emu top, Emu bottom) {
    for (Emu v : {left, right, top, bottom}) check_length(v, "cell margin");
    xmlNodePtr p = properties();
    xml::set_attr(p, "marL", emu_text(left));
    xml::set_attr(p, "marR", emu_text(right));
    xml::set_attr(p, "marT", emu_text(top));
    xml::set_attr(p, "marB", emu_text(bottom));
}

void PptxTableCell::set_anchor(Anchor anchor) {
    if (const char* v = anchor_value(anchor)) xml::set_attr(properties(), "anchor", v);
    else xml::remove_attr(properties(), "anchor");
}

// The mere presence of gridSpan counts, whatever its value. merge_across writes it on the leftmost
// cell of a span.
bool PptxTableCell::is_merge_origin() const { return xml::attr(node_, "gridSpan").has_value(); }
// True for the cells hidden under a span to their left. They remain in the row as elements.
bool PptxTableCell::is_spanned() const { return xml::attr(node_, "hMerge").value_or("0") == "1"; }

namespace {
xmlNodePtr table_grid(xmlNodePtr tbl) { return xml::child(tbl, "a:tblGrid"); }
xmlNodePtr table_props(xmlNodePtr tbl) {
    if (xmlNodePtr p = xml::child(tbl, "a:tblPr")) return p;
    xmlNodePtr p = xml::create(tbl->doc, "a:tblPr");
    // a:tblPr is the first child of the table, ahead of the column grid, and the insertion relies
    // on the table having some child already.
    xmlAddPrevSibling(tbl->children, p);
    return p;
}
// A side passed as nullopt keeps its value. Does nothing when the frame has no extent to update.
void set_frame_extent(xmlNodePtr frame, std::optional<Emu> cx, std::optional<Emu> cy) {
    xmlNodePtr ext = xml::child(frame_xfrm(frame), "a:ext");
    if (!ext) return;
    if (cx) xml::set_attr(ext, "cx", emu_text(*cx));
    if (cy) xml::set_attr(ext, "cy", emu_text(*cy));
}
}  // namespace

std::size_t PptxTable::rows() const { return xml::children(tbl_, "a:tr").size(); }
std::size_t PptxTable::columns() const { return xml::children(table_grid(tbl_), "a:gridCol").size(); }

// Cells covered by a merge still have their a:tc in the row, so the index is the grid column and
// does not shift after merge_across.
PptxTableCell PptxTable::cell(std::size_t row, std::size_t column) const {
    auto trs = xml::children(tbl_, "a:tr");
    if (row >= trs.size()) throw ValueError("No table row " + std::to_string(row));
    auto tcs = xml::children(trs[row], "a:tc");
    if (column >= tcs.size()) throw ValueError("No table column " + std::to_string(column));
    return PptxTableCell(tcs[column]);
}

Emu PptxTable::column_width(std::size_t column) const {
    auto cols = xml::children(table_grid(tbl_), "a:gridCol");
    if (column >= cols.size()) throw ValueError("No table column " + std::to_string(column));
    return attr_emu(cols[column], "w");
}

Emu PptxTable::row_height(std::size_t row) const {
    auto trs = xml::children(tbl_, "a:tr");
    if (row >= trs.size()) throw ValueError("No table row " + std::to_string(row));
    return attr_emu(trs[row], "h");
}

void PptxTable::set_column_width(std::size_t column, Emu width) {
    check_length(width, "column width");
    auto cols = xml::children(table_grid(tbl_), "a:gridCol");
    if (column >= cols.size()) throw ValueError("No table column " + std::to_string(column));
    xml::set_attr(cols[column], "w", emu_text(width));
    // The frame's width is set to the sum of the columns so that both agree. With columns of 100,
    // 200 and 300, setting the middle one to 50 makes the frame 450 wide; the other columns do not
    // give way.
    Emu total = 0;
    for (xmlNodePtr c : cols) total += attr_emu(c, "w");
    set_frame_extent(frame_, total, std::nullopt);
}

void PptxTable::set_row_height(std::size_t row, Emu height) {
    check_length(height, "row height");
    auto trs = xml::children(tbl_, "a:tr");
    if (row >= trs.size()) throw ValueError("No table row " + std::to_string(row));
    xml::set_attr(trs[row], "h", emu_text(height));
    // The same for the height: the frame follows the sum of the rows, and the other rows keep
    // theirs.
    Emu total = 0;
    for (xmlNodePtr r : trs) total += attr_emu(r, "h");
    set_frame_extent(frame_, std::nullopt, total);
}

// Off is the default for this flag and for the banding flag below, so switching off removes the
// attribute.
void PptxTable::set_first_row(bool on) {
    if (on) xml::set_attr(table_props(tbl_), "firstRow", "1");
    else xml::remove_attr(table_props(tbl_), "firstRow");
}

void PptxTable::set_band_row(bool on) {
    if (on) xml::set_attr(table_props(tbl_), "bandRow", "1");
    else xml::remove_attr(table_props(tbl_), "bandRow");
}

void PptxTable::set_style_id(std::string_view style_id) {
    xmlNodePtr props = table_props(tbl_);
    xml::remove_children(props, "a:tableStyleId");
    // An empty id leaves the table without a style reference.
    if (!style_id.empty()) xml::set_text(xml::append(props, "a:tableStyleId"), style_id);
}

// Merges cells of one row from first_column to last_column, both included. Merging columns 1 to 3
// sets gridSpan to 3 on cell 1 and hMerge on cells 2 and 3. The text of the covered cells stays in
// the tree.
void PptxTable::merge_across(std::size_t row, std::size_t first_column, std::size_t last_column) {
    if (last_column < first_column || last_column >= columns())
        throw ValueError("Not a column span of the table: " + std::to_string(first_column) + ".." + std::to_string(last_column));
    // The whole span is tested before anything is written, so an overlap with an earlier merge
    // throws and leaves the row unchanged.
    for (std::size_t c = first_column; c <= last_column; ++c) {
        PptxTableCell tc = cell(row, c);
        if (tc.is_merge_origin() || tc.is_spanned()) throw ValueError("Table cells merged twice");
    }
    // A span of one column is valid but needs no attributes; a gridSpan here would make
    // is_merge_origin() true for an unmerged cell.
    if (first_column == last_column) return;
    xml::set_attr(cell(row, first_column).node(), "gridSpan", std::to_string(last_column - first_column + 1));
    for (std::size_t c = first_column + 1; c <= last_column; ++c) xml::set_attr(cell(row, c).node(), "hMerge", "1");
}

// ---------------------------------------------------------------- slides

std::size_t PptxSlide::number() const {
    // Slide numbers count from 1 in presentation order, while Presentation::slide counts from 0.
    // The result is 0 when the part is not in the list.
    for (std::size_t i = 0; i < owner_->slides_.size(); ++i)
        if (owner_->slides_[i] == part_) return i + 1;
    return 0;
}

std::string PptxSlide::layout_name() const {
    // A slide names its layout through a relationship, not in its XML. The position found in
    // layouts_ also indexes layout_names_, so the two vectors must grow together.
    auto rels = part_->related_of_type(reltype::slide_layout);
    if (rels.empty()) return {};
    for (std::size_t i = 0; i < owner_->layouts_.size(); ++i)
        if (owner_->layouts_[i] == rels.front()) return owner_->layout_names_[i];
    return {};
}

xmlNodePtr PptxSlide::shape_tree() const {
    // Goes through root(), which marks the part as edited, so even a call that only reads, such as
    // shapes(), makes the slide be serialized again on save.
    xmlNodePtr csld = xml::child(part_->root(), "p:cSld");
    return xml::child(csld, "p:spTree");
}

// One more than the highest id on the slide, found by scanning all descendants so that shapes
// inside groups count as well. The scan starts from 1, so the first id handed out is at least 2;
// the default names use id - 1 and can then start at 1.
int PptxSlide::next_shape_id() const {
    int top = 1;
    for (xmlNodePtr c : xml::descendants(shape_tree(), "p:cNvPr"))
        top = std::max(top, std::atoi(xml::attr(c, "id").value_or("0").c_str()));
    return top + 1;
}

// Shapes added later are drawn on top, so the new node goes to the end of the tree, though before
// a p:extLst, which must stay last. The fragment needs to be complete, with its id already set by
// next_shape_id().
xmlNodePtr PptxSlide::append_shape_xml(const std::string& text) {
    xmlNodePtr tree = shape_tree();
    xmlNodePtr node = xml::parse_fragment(part_->xml(), text);
    xmlNodePtr ext = xml::child(tree, "p:extLst");
    if (ext) xmlAddPrevSibling(ext, node);
    else xmlAddChild(tree, node);
    return node;
}

// Lists the direct children in drawing order, back to front. A group counts as one shape and its
// members are not listed; the tree's own property elements are passed over.
std::vector<PptxShape> PptxSlide::shapes() const {
    std::vector<PptxShape> out;
    for (xmlNodePtr c = shape_tree()->children; c; c = c->next)
        if (xml::is(c, "p:sp") || xml::is(c, "p:pic") || xml::is(c, "p:graphicFrame") || xml::is(c, "p:cxnSp") ||
            xml::is(c, "p:grpSp"))
            out.emplace_back(c);
    return out;
}

// Outline, fill and text colour come from the p:style references to the theme, so the shape
// follows the theme until set_fill or set_line writes an explicit value, which takes precedence.
// The single paragraph is empty and centred, ready for text_frame().
PptxShape PptxSlide::add_shape(ShapeKind kind, Emu left, Emu top, Emu width, Emu height) {
    check_length(width, "width");
    check_length(height, "height");
    int id = next_shape_id();
    std::string s = "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + shape_base_name(kind) + " " +
                    std::to_string(id - 1) + "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>" + xfrm(left, top, width, height) +
                    "<a:prstGeom prst=\"" + preset_name(kind) + "\"><a:avLst/></a:prstGeom></p:spPr>"
                    "<p:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"><a:shade val=\"50000\"/></a:schemeClr></a:lnRef>"
                    "<a:fillRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:fillRef>"
                    "<a:effectRef idx=\"0\"><a:schemeClr val=\"accent1\"/></a:effectRef>"
                    "<a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef></p:style>"
                    "<p:txBody><a:bodyPr rtlCol=\"0\" anchor=\"ctr\"/><a:lstStyle/><a:p><a:pPr algn=\"ctr\"/></a:p></p:txBody></p:sp>";
    return PptxShape(append_shape_xml(s));
}

// Unlike add_shape it has no p:style, has an explicit a:noFill, and uses a:spAutoFit, which asks
// PowerPoint to fit the box height to the text.
PptxShape PptxSlide::add_text_box(Emu left, Emu top, Emu width, Emu height) {
    check_length(width, "width");
    check_length(height, "height");
    int id = next_shape_id();
    std::string s = "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"TextBox " + std::to_string(id - 1) +
                    "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>" + xfrm(left, top, width, height) +
                    "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr>"
                    "<p:txBody><a:bodyPr wrap=\"square\" rtlCol=\"0\"><a:spAutoFit/></a:bodyPr><a:lstStyle/><a:p/></p:txBody></p:sp>";
    return PptxShape(append_shape_xml(s));
}

PptxShape PptxSlide::add_line(Emu x1, Emu y1, Emu x2, Emu y2) {
    int id = next_shape_id();
    // An extent cannot be negative, so the direction is kept in flips while the box runs from the
    // smaller to the larger coordinates. A line from (500, 100) to (200, 400) gets offset (200,
    // 100), extent 300 by 300 and flipH.
    std::string flips;
    if (x2 < x1) flips += " flipH=\"1\"";
    if (y2 < y1) flips += " flipV=\"1\"";
    std::string s = "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Straight Connector " +
                    std::to_string(id - 1) + "\"/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr><p:spPr>" +
                    xfrm(std::min(x1, x2), std::min(y1, y2), std::llabs(x2 - x1), std::llabs(y2 - y1), flips) +
                    "<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom></p:spPr>"
                    "<p:style><a:lnRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:lnRef>"
                    "<a:fillRef idx=\"0\"><a:schemeClr val=\"accent1\"/></a:fillRef>"
                    "<a:effectRef idx=\"0\"><a:schemeClr val=\"accent1\"/></a:effectRef>"
                    "<a:fontRef idx=\"minor\"><a:schemeClr val=\"tx1\"/></a:fontRef></p:style></p:cxnSp>";
    return PptxShape(append_shape_xml(s));
}

PptxShape PptxSlide::add_picture(const fs::path& image, Emu left, Emu top, std::optional<Emu> width,
                                 std::optional<Emu> height) {
    // Loading and the length checks come before image_part and relate, so a file that cannot be
    // loaded or a negative size adds nothing to the package.
    Picture picture = load_picture(image);
    if (width) check_length(*width, "width");
    if (height) check_length(*height, "height");
    auto [w, h] = picture_size(picture.info, width, height);
    // A picture used twice is stored once, and on the same slide relate() also hands back the same
    // relationship id; only the p:pic element is new.
    Part* media = owner_->image_part(picture.bytes, picture.info.extension, picture.info.content_type);
    std::string rid = part_->relate(*media, reltype::image);
    return PptxShape(append_shape_xml(picture_xml(next_shape_id(), rid, image, left, top, w, h)));
}

PptxTable PptxSlide::add_table(std::size_t rows, std::size_t columns, Emu left, Emu top, Emu width, Emu height) {
    if (rows < 1 || columns < 1 || rows > 1000 || columns > 1000)
        throw ValueError("A table needs 1 to 1000 rows and columns, not " + std::to_string(rows) + " x " + std::to_string(columns));
    check_length(width, "width");
    check_length(height, "height");
    int id = next_shape_id();
    // Whole-number division: 1000 over 3 columns gives 333 each, 999 in total, while the frame
    // keeps 1000. The first set_column_width call sets the frame to the sum of the columns.
    Emu col_w = width / static_cast<Emu>(columns);
    Emu row_h = height / static_cast<Emu>(rows);
    std::string s = "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Table " +
                    std::to_string(id - 1) + "\"/><p:cNvGraphicFramePr><a:graphicFrameLocks noGrp=\"1\"/></p:cNvGraphicFramePr>"
                    "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"" + emu_text(left) + "\" y=\"" + emu_text(top) +
                    "\"/><a:ext cx=\"" + emu_text(width) + "\" cy=\"" + emu_text(height) + "\"/></p:xfrm>"
                    "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl>"
                    "<a:tblPr firstRow=\"1\" bandRow=\"1\"><a:tableStyleId>" + std::string(kDefaultTableStyle) +
                    "</a:tableStyleId></a:tblPr><a:tblGrid>";
    for (std::size_t c = 0; c < columns; ++c) s += "<a:gridCol w=\"" + emu_text(col_w) + "\"/>";
    s += "</a:tblGrid>";
    std::string cell = "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p/></a:txBody><a:tcPr/></a:tc>";
    for (std::size_t r = 0; r < rows; ++r) {
        s += "<a:tr h=\"" + emu_text(row_h) + "\">";
        for (std::size_t c = 0; c < columns; ++c) s += cell;
        s += "</a:tr>";
    }
    s += "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    xmlNodePtr frame = append_shape_xml(s);
    // The handle keeps both nodes: the table for its cells, and the frame because its extent has
    // to follow the column widths and row heights.
    xmlNodePtr tbl = xml::descendants(frame, "a:tbl").front();
    return PptxTable(frame, tbl);
}

PptxShape PptxSlide::add_chart(const BarChart& chart, Emu left, Emu top, Emu width, Emu height) {
    check_length(width, "width");
    check_length(height, "height");
    // The chart lives in parts of its own under /ppt; the slide holds only a frame that points to
    // it by relationship id.
    ChartParts parts = add_chart_parts(owner_->package_, chart, "/ppt");
    std::string rid = part_->relate(*parts.chart, reltype::chart);
    return PptxShape(append_shape_xml(chart_frame_xml(next_shape_id(), rid, left, top, width, height)));
}

// ---------------------------------------------------------------- presentation

Presentation::Presentation(Emu slide_width, Emu slide_height) : slide_width_(0), slide_height_(0) {
    // Must come first: it throws on a bad size before any part exists, and the layout and master
    // XML below are generated from the stored size.
    set_slide_size(slide_width, slide_height);
    presentation_ = &package_.add_part("/ppt/presentation.xml", ct::presentation);
    package_.relate(*presentation_, reltype::office_document);
    // Added without content, because the master's XML lists its layouts by relationship id and
    // those ids exist only after the loop below.
    master_ = &package_.add_part("/ppt/slideMasters/slideMaster1.xml", ct::master);
    std::vector<std::string> layout_ids;
    const auto& specs = tpl::layouts();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        Part& layout = package_.add_part("/ppt/slideLayouts/slideLayout" + std::to_string(i + 1) + ".xml", ct::layout,
                                         tpl::layout_xml(i, slide_width_, slide_height_));
        // The relation is needed both ways: a layout names its master, and the master lists its
        // layouts. Only the ids from the master's side go into XML here.
        layout.relate(*master_, reltype::slide_master);
        layout_ids.push_back(master_->relate(layout, reltype::slide_layout));
        layouts_.push_back(&layout);
        layout_names_.push_back(specs[i].name);
    }
    Part& theme = package_.add_part("/ppt/theme/theme1.xml", content_type::theme, tpl::theme_xml());
    master_->relate(theme, reltype::theme);
    // Replacing the bytes does not touch the part's relationships, so the ids collected in the
    // loop stay valid. layout_ids is in the order of the template's layouts.
    master_->set_bytes(tpl::master_xml(layout_ids, slide_width_, slide_height_));

    presentation_->relate(*master_, reltype::slide_master);
    Part& props = package_.add_part("/ppt/presProps.xml", ct::pres_props, tpl::pres_props_xml());
    Part& view = package_.add_part("/ppt/viewProps.xml", ct::view_props, tpl::view_props_xml());
    Part& styles = package_.add_part("/ppt/tableStyles.xml", ct::table_styles, tpl::table_styles_xml());
    presentation_->relate(props, rt::pres_props);
    presentation_->relate(view, rt::view_props);
    presentation_->relate(theme, reltype::theme);
    presentation_->relate(styles, rt::table_styles);
    write_presentation_part();
}

Presentation::~Presentation() = default;

// Both values are checked before either is stored, so a failed call keeps the old size. The size
// reaches p:sldSz when write_presentation_part next runs.
void Presentation::set_slide_size(Emu width, Emu height) {
    // The range the presentation format allows: 1 to 56 inches.
    for (Emu v : {width, height})
        if (v < 914400 || v > 51206400) throw ValueError("Slide size out of range: " + std::to_string(v) + " EMU");
    slide_width_ = width;
    slide_height_ = height;
}

std::string Presentation::layout_name(std::size_t index) const {
    if (index >= layout_names_.size()) throw ValueError("No slide layout " + std::to_string(index));
    return layout_names_[index];
}

// Shared by both ways of adding a slide. The layout index is checked before the part is created.
// The order of slides_ is the order of the slides in the presentation, whatever the part names
// say.
Part& Presentation::new_slide_part(std::size_t layout) {
    if (layout >= layouts_.size())
        throw ValueError("No slide layout " + std::to_string(layout) + " (the template has " + std::to_string(layouts_.size()) + ")");
    // Slides are only appended: the next number is free unless parts were
    // named by hand.
    std::string name = "/ppt/slides/slide" + std::to_string(slides_.size() + 1) + ".xml";
    if (package_.has_part(name)) name = package_.next_part_name("/ppt/slides/slide", ".xml");
    Part& slide = package_.add_part(name, ct::slide, tpl::slide_xml());
    slide.relate(*layouts_[layout], reltype::slide_layout);
    presentation_->relate(slide, reltype::slide);
    slides_.push_back(&slide);
    return slide;
}

PptxSlide Presentation::add_slide(std::size_t layout) { return PptxSlide(this, &new_slide_part(layout)); }

// The writer is held by unique_ptr, so the returned reference stays valid when writers_ grows. It
// belongs to the Presentation and must not be used after it.
SlideWriter& Presentation::add_slide_writer(std::size_t layout) {
    Part& part = new_slide_part(layout);
    writers_.push_back(std::make_unique<SlideWriter>(this, &part));
    return *writers_.back();
}

PptxSlide Presentation::slide(std::size_t index) const {
    if (index >= slides_.size()) throw ValueError("No slide " + std::to_string(index));
    // The handle needs a non-const owner, because adding a picture or chart to a slide changes the
    // package. A slide from a const Presentation can therefore still be edited.
    return PptxSlide(const_cast<Presentation*>(this), slides_[index]);
}

Part* Presentation::image_part(const std::string& bytes, const std::string& extension, const std::string& content_type) {
    // Compares the full contents, so equal bytes share one part even when they come from different
    // files, and the extension and type of the first use are kept.
    for (const auto& [held, part] : images_)
        if (held == bytes) return part;
    // The fallback applies to the part name and the registered default extension; the part still
    // gets the content type passed in.
    std::string ext = extension.empty() ? "png" : extension;
    package_.set_default_content_type(ext, content_type);
    Part& part = package_.add_part(package_.next_part_name("/ppt/media/image", "." + ext), content_type, bytes);
    images_.emplace_back(bytes, &part);
    return &part;
}

// Rebuilds the whole presentation part from the current members, so it can run any number of
// times. relate() reuses the existing relationship to the master and to each slide, which keeps
// the ids stable from one call to the next.
void Presentation::write_presentation_part() {
    std::string master_rid = presentation_->relate(*master_, reltype::slide_master);
    std::string s = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<p:presentation ") +
                    tpl::kPresentationNs + " saveSubsetFonts=\"1\"><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"" +
                    master_rid + "\"/></p:sldMasterIdLst>";
    // The list is left out altogether when there are no slides, as in the call from the
    // constructor.
    if (!slides_.empty()) {
        s += "<p:sldIdLst>";
        // Ids are given out anew at each write in slide order: 256, 257 and so on. The order of
        // these entries is the order in which the slides are shown.
        unsigned id = 256;
        for (Part* slide : slides_)
            s += "<p:sldId id=\"" + std::to_string(id++) + "\" r:id=\"" + presentation_->relate(*slide, reltype::slide) + "\"/>";
        s += "</p:sldIdLst>";
    }
    s += "<p:sldSz cx=\"" + emu_text(slide_width_) + "\" cy=\"" + emu_text(slide_height_) +
         "\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/>" + tpl::default_text_style_xml() + "</p:presentation>";
    presentation_->set_bytes(s);
}

void Presentation::write_slide_writers() {
    // Replaces the entire content of the part. Changes made to such a slide through slide() are
    // lost here, and since set_bytes drops the parsed tree, node handles taken from it earlier
    // must not be used afterwards.
    for (const auto& w : writers_) w->part()->set_bytes(w->xml());
}

// Both steps are needed before the package is read out: without them it would lack the writers'
// content and any slide added since the last write. save() does the same and differs only in the
// target.
std::string Presentation::bytes() {
    write_slide_writers();
    write_presentation_part();
    return package_.to_bytes();
}

void Presentation::save(const fs::path& path) {
    write_slide_writers();
    write_presentation_part();
    package_.save(path);
}

}  // namespace corvane::office
