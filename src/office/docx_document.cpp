// The document: package and main part, styles by name, sections with their
// headers and footers, settings, fields, opening and saving.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "base/error.hpp"
#include "base/unicode.hpp"
#include "office/docx.hpp"
#include "office/docx_internal.hpp"
#include "office/docx_template.hpp"
#include "office/xml.hpp"

namespace corvane::office::docx {

using detail::attr_int;
using detail::on_off;
using detail::set_on_off;
using detail::set_twips;

namespace fs = std::filesystem;

// ---- Units ----

Emu inches(double v) { return static_cast<Emu>(v * kEmuPerInch); }
// The fraction is cut off, not rounded: 0.1 mm is 3600 EMU exactly, but 0.00005 pt (0.635 EMU)
// becomes 0.
Emu pt(double v) { return static_cast<Emu>(v * kEmuPerPoint); }
Emu mm(double v) { return static_cast<Emu>(v * kEmuPerMm); }
Emu twips(long long v) { return static_cast<Emu>(v * kEmuPerTwip); }
// std::llround rounds halves away from zero. One millimetre is 36000 EMU, or 56.69 twips, which
// gives 57 here and 56 in to_twips_truncated, so the two must not be mixed where widths have to
// add up.
long long to_twips(Emu v) { return std::llround(static_cast<double>(v) / kEmuPerTwip); }
long long to_twips_truncated(Emu v) { return v / kEmuPerTwip; }
// Works from the truncated EMU value, so a size between two half-points goes down: 10.75 pt is
// 136525 EMU, which makes 21.5 half-points and is stored as 21.
int half_points(double points) {
    Emu e = pt(points);
    return static_cast<int>(static_cast<double>(e) / kEmuPerPoint * 2);
}

namespace {

// Names Word stores in lower case for its built-in styles, against the
// names readers show.
const std::pair<const char*, const char*> kStyleAliases[] = {
    {"caption", "Caption"},       {"footer", "Footer"},         {"header", "Header"},
    {"heading 1", "Heading 1"},   {"heading 2", "Heading 2"},   {"heading 3", "Heading 3"},
    {"heading 4", "Heading 4"},   {"heading 5", "Heading 5"},   {"heading 6", "Heading 6"},
    {"heading 7", "Heading 7"},   {"heading 8", "Heading 8"},   {"heading 9", "Heading 9"},
    {"toc 1", "TOC 1"},           {"toc 2", "TOC 2"},           {"toc 3", "TOC 3"},
    {"table of figures", "Table of Figures"},
};

// The match is exact and case-sensitive; a name outside the table comes back unchanged, so custom
// styles keep their own spelling.
std::string ui_name(const std::string& internal) {
    for (const auto& [in, ui] : kStyleAliases)
        if (internal == in) return ui;
    return internal;
}

// Index and lookups both build their keys here, which makes style names case-insensitive. If one
// side used another folding, styles would be present but not found.
std::string key_of(std::string_view name) { return base::casefold(name); }



// The w:type value of a header or footer reference. Writing a reference and searching for one both
// use it, so the two cannot drift apart.
const char* kind_name(HeaderKind k) {
    switch (k) {
        case HeaderKind::first_page: return "first";
        case HeaderKind::even_page: return "even";
        case HeaderKind::primary: break;
    }
    return "default";
}



}  // namespace

// ---- Document ----

struct Document::Cache {
    // While this is true, the two maps below are taken as complete. They hold raw nodes of the
    // styles tree, so code that adds or removes a w:style element must clear the flag, or lookups
    // miss the new style or return a freed node.
    bool styles_indexed = false;
    std::unordered_map<std::string, xmlNodePtr> by_name;  // casefolded name as readers show it
    std::unordered_map<std::string, xmlNodePtr> by_id;
    // The hash just picks the bucket; the bytes themselves are compared before a part is reused.
    // The map starts empty and is filled by add_image_part, so pictures that came with an opened
    // file are not matched.
    std::unordered_map<std::size_t, std::vector<Part*>> images;  // by hash of the bytes
    int next_drawing_id = 0;                                     // 0: not scanned yet
};

// Each part is added to the package first and then related: the main part to the package, the
// other three to the main part. Readers find parts through these relationships, so a part without
// one would be stored but not used.
Document::Document() : cache_(std::make_unique<Cache>()) {
    Part& main = package_.add_part("/word/document.xml", content_type::wml_document, detail::default_document_xml());
    package_.relate(main, reltype::office_document);
    // Points into package_, which goes on receiving parts below and later, so the package has to
    // keep its parts at fixed addresses.
    main_ = &main;
    Part& styles = package_.add_part("/word/styles.xml", content_type::wml_styles, detail::default_styles_xml());
    main.relate(styles, reltype::styles);
    Part& numbering =
        package_.add_part("/word/numbering.xml", content_type::wml_numbering, detail::default_numbering_xml());
    main.relate(numbering, reltype::numbering);
    Part& settings = package_.add_part("/word/settings.xml", content_type::wml_settings, detail::default_settings_xml());
    main.relate(settings, reltype::settings);
    main.xml();
    CoreProperties core;
    core.creator = "AI-Corvane";
    package_.set_core_properties(core);
}

// The package is moved into the member before the main part is looked up, so main_ points into
// this document's own package and not into the argument.
Document::Document(Package pkg) : package_(std::move(pkg)), cache_(std::make_unique<Cache>()) {
    main_ = package_.related_part(reltype::office_document);
    // A substring test, so the main content types of documents and of templates both pass, while a
    // workbook or a presentation is refused.
    if (!main_ || main_->content_type().find("wordprocessingml") == std::string::npos)
        throw base::ValueError("not a word-processing document");
    xmlNodePtr root = main_->root();
    // Checking for w:body here is what lets body() be used without a null check in the rest of the
    // class.
    if (!root || !xml::is(root, "w:document") || !xml::child(root, "w:body"))
        throw base::ValueError("not a word-processing document: no document body");
}

// Defined here because Cache is an incomplete type in the header, and std::unique_ptr needs the
// complete type to delete it.
Document::~Document() = default;

// The try block covers the constructor alone: its ValueError gets the path put in front, while
// errors from Package::open pass through as they are. The constructor is private, so
// std::make_unique could not call it.
std::unique_ptr<Document> Document::open(const fs::path& path) {
    Package pkg = Package::open(path);
    try {
        return std::unique_ptr<Document>(new Document(std::move(pkg)));
    } catch (const base::ValueError& e) {
        throw base::ValueError(base::path_text(path) + ": " + e.what());
    }
}

xmlNodePtr Document::body() const { return xml::child(main_->root(), "w:body"); }

// Walks back from the last node over whitespace, comments and the section properties to the first
// real block. A body of w:tbl, w:sectPr gives true; w:tbl, w:p, w:sectPr gives false, as does an
// empty body.
bool Document::ends_in_table() const {
    xmlNodePtr n = body()->last;
    while (n && (n->type != XML_ELEMENT_NODE || xml::is(n, "w:sectPr"))) n = n->prev;
    return n && xml::is(n, "w:tbl");
}

Paragraph Document::add_paragraph(std::string_view text, std::string_view style_name) {
    return body_container().add_paragraph(text, style_name);
}

Paragraph Document::add_heading(std::string_view text, int level) {
    // Level 0 is the "Title" style and levels 1 to 9 are "Heading 1" to "Heading 9"; the check
    // runs first, so a bad level adds nothing to the body.
    if (level < 0 || level > 9) throw base::ValueError("heading level must be 0 to 9");
    return add_paragraph(text, level == 0 ? std::string("Title") : "Heading " + std::to_string(level));
}

Table Document::add_table(int rows, int cols, std::optional<Emu> width) {
    return body_container().add_table(rows, cols, width);
}

Paragraph Document::add_page_break() {
    Paragraph p = add_paragraph();
    p.add_page_break();
    return p;
}

std::vector<Paragraph> Document::paragraphs() const {
    std::vector<Paragraph> out;
    // A handle needs a non-const Document because it can edit, so the paragraphs returned from
    // this const method can still change the document.
    for (xmlNodePtr p : xml::children(body(), "w:p")) out.emplace_back(const_cast<Document*>(this), p);
    return out;
}

std::vector<Paragraph> Document::all_paragraphs() const {
    std::vector<Paragraph> out;
    // Looks at any depth, so paragraphs in nested tables come too, each at its place in document
    // order.
    for (xmlNodePtr p : xml::descendants(body(), "w:p")) out.emplace_back(const_cast<Document*>(this), p);
    return out;
}

std::vector<Table> Document::tables() const {
    std::vector<Table> out;
    for (xmlNodePtr t : xml::children(body(), "w:tbl")) out.emplace_back(const_cast<Document*>(this), t);
    return out;
}

// A section's properties stand at its end: in the paragraph that closes it, or for the last
// section directly in the body. With two closing paragraphs the indexes are 0 and 1, and the
// body's own properties get 2.
std::vector<Section> Document::sections() {
    std::vector<Section> out;
    int i = 0;
    for (xmlNodePtr p : xml::children(body(), "w:p"))
        if (xmlNodePtr s = xml::child(xml::child(p, "w:pPr"), "w:sectPr")) out.emplace_back(this, s, i++);
    // Created when missing, so the list has at least one entry and first_section() and
    // last_section() can take front() and back() unchecked.
    out.emplace_back(this, xml::get_or_add(body(), "w:sectPr"), i);
    return out;
}

Section Document::last_section() { return sections().back(); }

// The existing body-level properties become the new section and a copy closes the old one. A
// Section handle taken earlier for the last section therefore points at the new section
// afterwards; fetch it again through sections() to reach the old one.
Section Document::add_section(SectionStart start) {
    xmlNodePtr sentinel = xml::get_or_add(body(), "w:sectPr");
    // The section that ends here keeps its properties (and references) in
    // a paragraph at the end of the body.
    xmlNodePtr closing = xml::insert(body(), "w:p");
    // A deep copy, taken before the references are removed below, so that the closed section keeps
    // its header and footer.
    xmlNodePtr copy = xmlDocCopyNode(sentinel, main_->xml(), 1);
    xml::place(xml::get_or_add(closing, "w:pPr"), copy);
    // The new last section shows the previous headers and footers.
    xml::remove_children(sentinel, "w:headerReference");
    // Only the references go. Page size, margins, a different first page and page-number settings
    // stay, so a start number set on the old section makes the new one restart as well until
    // set_page_numbers replaces it.
    xml::remove_children(sentinel, "w:footerReference");
    // Read again after the closing paragraph is in place, so the index counts it: in a document of
    // one section the new one gets index 1.
    Section s = last_section();
    // Also needed for new_page, because the copied properties may carry the old section's w:type,
    // which this call then removes.
    s.set_start(start);
    return s;
}

// Takes the first related styles part. If there is none, the default styles are added and related,
// under the next free name when an unrelated part already holds /word/styles.xml.
Part* Document::styles_part() {
    Part* p = nullptr;
    auto rel = main_->related_of_type(reltype::styles);
    if (!rel.empty()) p = rel.front();
    if (!p) {
        p = &package_.add_part(package_.has_part("/word/styles.xml") ? package_.next_part_name("/word/styles", ".xml")
                                                                   : "/word/styles.xml",
                               content_type::wml_styles, detail::default_styles_xml());
        main_->relate(*p, reltype::styles);
        // The index has to be built from the new part's tree before the next lookup.
        cache_->styles_indexed = false;
    }
    return p;
}

// Builds both maps in one pass over the styles, if they are out of date. It reads through
// xml_for_reading, so looking up a style does not by itself mark the styles part as edited.
void Document::index_styles() {
    if (cache_->styles_indexed) return;
    cache_->by_name.clear();
    cache_->by_id.clear();
    xmlNodePtr root = xmlDocGetRootElement(styles_part()->xml_for_reading());
    for (xmlNodePtr s : xml::children(root, "w:style")) {
        std::string id = xml::attr(s, "w:styleId").value_or("");
        // A style without a w:name is filed under its id, so it can still be looked up by name.
        std::string name = xml::attr(xml::child(s, "w:name"), "w:val").value_or(id);
        cache_->by_id.emplace(id, s);
        // emplace keeps the first entry, so of two styles whose names differ only in case, the
        // earlier one in the part is the one found.
        cache_->by_name.emplace(key_of(ui_name(name)), s);
    }
    cache_->styles_indexed = true;
}

std::optional<Style> Document::style(std::string_view name) {
    index_styles();
    std::string key = key_of(name);
    auto it = cache_->by_name.find(key);
    if (it == cache_->by_name.end()) return std::nullopt;
    return Style(this, it->second);
}

Style Document::require_style(std::string_view name) {
    auto s = style(name);
    if (!s) throw base::ValueError("no style named \"" + std::string(name) + "\" in the document");
    return *s;
}

std::vector<Style> Document::styles() {
    std::vector<Style> out;
    xmlNodePtr root = xmlDocGetRootElement(styles_part()->xml_for_reading());
    for (xmlNodePtr s : xml::children(root, "w:style")) out.emplace_back(this, s);
    return out;
}

// A taken name wins whatever its type: asking for a table style called like an existing paragraph
// style returns the paragraph style unchanged, and `based_on` is then ignored.
Style Document::add_style(std::string_view name, std::string_view type, std::string_view based_on) {
    if (auto s = style(name)) return *s;
    xmlNodePtr root = xmlDocGetRootElement(styles_part()->xml());  // marks the part edited
    std::string id;
    // The id is the name without spaces, numbered when taken: "Table Note" gives "TableNote", then
    // "TableNote1", then "TableNote2". The style() call above has already brought by_id up to date
    // for this check.
    for (char c : name)
        if (c != ' ') id += c;
    if (id.empty()) id = "Style";
    std::string candidate = id;
    for (int n = 1; cache_->by_id.count(candidate); ++n) candidate = id + std::to_string(n);
    xmlNodePtr s = xml::append(root, "w:style");
    xml::set_attr(s, "w:type", type);
    xml::set_attr(s, "w:styleId", candidate);
    xml::set_attr(xml::insert(s, "w:name"), "w:val", name);
    // An unknown base is left out without an error. The index does not yet hold the new style, so
    // a style named as its own base gets no w:basedOn pointing at itself.
    if (!based_on.empty())
        if (auto base = style(based_on)) xml::set_attr(xml::insert(s, "w:basedOn"), "w:val", base->id());
    // Makes Word list the style in its style gallery.
    xml::insert(s, "w:qFormat");
    // Cleared last, after the base lookup, so the next lookup rebuilds the index with the new
    // style in it.
    cache_->styles_indexed = false;
    return Style(this, s);
}

// A style of the right name but the wrong type counts as missing. The name index holds one style
// per name, so a later one of the wanted type is not searched for.
std::string Document::style_id_for(std::string_view name, std::string_view type) {
    auto s = style(name);
    if (!s || (!type.empty() && s->type() != type))
        throw base::ValueError("no " + (type.empty() ? std::string() : std::string(type) + " ") + "style named \"" +
                               std::string(name) + "\" in the document");
    return s->id();
}

// An id with no style comes back as itself, so callers get something to show for a dangling
// reference.
std::string Document::style_name_for(std::string_view id) {
    index_styles();
    auto it = cache_->by_id.find(std::string(id));
    if (it == cache_->by_id.end()) return std::string(id);
    return Style(this, it->second).name();
}

// Takes the first style of the type marked as default. Without one, paragraphs fall back to
// "Normal" and other types to an empty string.
std::string Document::default_style_name(std::string_view type) {
    xmlNodePtr root = xmlDocGetRootElement(styles_part()->xml_for_reading());
    for (xmlNodePtr s : xml::children(root, "w:style")) {
        auto d = xml::attr(s, "w:default");
        if (xml::attr(s, "w:type").value_or("") == type && d && (*d == "1" || *d == "true"))
            return Style(this, s).name();
    }
    return type == "paragraph" ? "Normal" : "";
}

xmlNodePtr Document::settings() {
    auto rel = main_->related_of_type(reltype::settings);
    Part* p = rel.empty() ? nullptr : rel.front();
    if (!p) {
        p = &package_.add_part(package_.has_part("/word/settings.xml") ? package_.next_part_name("/word/settings", ".xml")
                                                                     : "/word/settings.xml",
                               content_type::wml_settings, detail::default_settings_xml());
        main_->relate(*p, reltype::settings);
    }
    return p->root();
}

// Turning it off removes the element; turning it on reuses an existing one, so repeated calls
// leave a single w:updateFields.
void Document::set_update_fields_on_open(bool on) {
    xmlNodePtr s = settings();
    if (!on) {
        xml::remove_children(s, "w:updateFields");
        return;
    }
    xml::set_attr(xml::get_or_add(s, "w:updateFields"), "w:val", "true");
}

// Compares the xmlDoc that owns the node with each part's tree. is_parsed() is asked first, since
// a part not yet parsed cannot own the node and need not be parsed to find out. A node of no known
// tree is answered with the main part.
Part* Document::part_of(xmlNodePtr node) {
    if (!node) return main_;
    xmlDocPtr d = node->doc;
    if (main_->is_parsed() && main_->xml_for_reading() == d) return main_;
    for (Part* p : package_.parts())
        if (p->is_parsed() && p->xml_for_reading() == d) return p;
    return main_;
}

// Goes through the body first, then the headers, then the footers. A complex field is recorded at
// its end mark, so a nested field comes before the one around it, and a field that is never closed
// is not listed.
std::vector<FieldRef> Document::fields() {
    std::vector<FieldRef> out;
    std::vector<xmlNodePtr> roots{main_->root()};
    for (const char* type : {reltype::header, reltype::footer})
        for (Part* p : main_->related_of_type(type)) roots.push_back(xmlDocGetRootElement(p->xml_for_reading()));
    for (xmlNodePtr root : roots) {
        // Complex fields: begin ... instrText ... separate ... result ... end,
        // possibly nested; a stack of open fields.
        struct Open {
            FieldRef ref;
            bool in_result = false;
        };
        // Fresh for each part, so a field left open in the body cannot swallow text from a header.
        std::vector<Open> stack;
        std::function<void(xmlNodePtr, xmlNodePtr)> walk = [&](xmlNodePtr n, xmlNodePtr para) {
            for (xmlNodePtr c = n->children; c; c = c->next) {
                if (c->type != XML_ELEMENT_NODE) continue;
                // The nearest enclosing paragraph is handed down to the children; for a complex
                // field, the one holding the begin mark is kept even if the field ends in a later
                // paragraph.
                xmlNodePtr p = xml::is(c, "w:p") ? c : para;
                if (xml::is(c, "w:fldChar")) {
                    std::string t = xml::attr(c, "w:fldCharType").value_or("");
                    if (t == "begin") {
                        Open o;
                        o.ref.begin = c;
                        o.ref.paragraph = p;
                        stack.push_back(o);
                    } else if (t == "separate" && !stack.empty()) {
                        stack.back().in_result = true;
                    } else if (t == "end" && !stack.empty()) {
                        out.push_back(stack.back().ref);
                        stack.pop_back();
                    }
                    continue;
                }
                if (xml::is(c, "w:instrText")) {
                    // Text goes to the innermost open field alone. For " IF " { " PAGE " shows "3"
                    // } " > 2 " the inner field gets " PAGE " and "3", and the outer instruction
                    // reads " IF  > 2 ".
                    if (!stack.empty() && !stack.back().in_result) stack.back().ref.instruction += xml::text(c);
                    continue;
                }
                if (xml::is(c, "w:t")) {
                    if (!stack.empty() && stack.back().in_result) stack.back().ref.result += xml::text(c);
                    continue;
                }
                if (xml::is(c, "w:fldSimple")) {
                    FieldRef ref;
                    ref.instruction = xml::attr(c, "w:instr").value_or("");
                    // A simple field carries its instruction as an attribute and its result as the
                    // text below it. The walk does not go inside, so that text is not added to a
                    // surrounding field's result either.
                    for (xmlNodePtr t : xml::descendants(c, "w:t")) ref.result += xml::text(t);
                    ref.begin = c;
                    ref.paragraph = p;
                    out.push_back(ref);
                    continue;
                }
                walk(c, p);
            }
        };
        walk(root, nullptr);
    }
    return out;
}

// Scans the body, headers and footers once, on the first call, and counts up from there: with 7 as
// the highest id found, the calls return 8, 9 and so on. Ids written into raw elements after that
// scan are not seen, so such elements should take theirs from here.
int Document::next_drawing_id() {
    if (cache_->next_drawing_id == 0) {
        int highest = 0;
        std::vector<Part*> parts{main_};
        for (const char* type : {reltype::header, reltype::footer})
            for (Part* p : main_->related_of_type(type)) parts.push_back(p);
        for (Part* p : parts)
            for (xmlNodePtr d : xml::descendants(xmlDocGetRootElement(p->xml_for_reading()), "wp:docPr"))
                highest = std::max<int>(highest, static_cast<int>(attr_int(d, "id")));
        // At least 1, because the search starts from 0, so the value cannot be mistaken for "not
        // scanned yet".
        cache_->next_drawing_id = highest + 1;
    }
    return cache_->next_drawing_id++;
}

// The same bytes added twice share one part, and the extension and content type of the second call
// are then ignored. The hash is taken before the bytes are moved into the new part.
Part& Document::add_image_part(std::string bytes, const std::string& extension, const std::string& ct) {
    std::size_t h = std::hash<std::string>{}(bytes);
    for (Part* p : cache_->images[h])
        if (p->bytes() == bytes) return *p;
    Part& p = package_.add_part(package_.next_part_name("/word/media/image", "." + extension), ct, std::move(bytes));
    cache_->images[h].push_back(&p);
    return p;
}

xmlNodePtr Document::parse_fragment(std::string_view xml_text) { return xml::parse_fragment(main_->xml(), xml_text); }

// Both ways of saving run this first, so raw elements added through node() end up in schema order.
// Parts that were never parsed have no tree that could have been changed and are left alone.
void Document::prepare_for_save() {
    xml::normalize_order(main_->root());
    for (Part* p : package_.parts())
        if (p != main_ && p->is_parsed()) xml::normalize_order(xmlDocGetRootElement(p->xml_for_reading()));
}

std::string Document::to_bytes() {
    prepare_for_save();
    return package_.to_bytes();
}

void Document::save(const fs::path& path) {
    prepare_for_save();
    package_.save(path);
}

// ---- Style ----

// Every change to a style goes through rPr() or pPr(), which mark the
// styles part as edited so that it is written again.
xmlNodePtr Style::rPr() const {
    doc_->styles_part()->xml();
    // Creates the element when missing, which is why the getters below look it up with xml::child
    // instead: asking for a font must not add an empty w:rPr.
    return xml::get_or_add(node_, "w:rPr");
}
xmlNodePtr Style::pPr() const {
    doc_->styles_part()->xml();
    return xml::get_or_add(node_, "w:pPr");
}

std::string Style::name() const {
    auto n = xml::attr(xml::child(node_, "w:name"), "w:val");
    // Falls back to the id as index_styles does, so the name shown is one that style() can find.
    return ui_name(n ? *n : id());
}
std::string Style::id() const { return xml::attr(node_, "w:styleId").value_or(""); }
std::string Style::type() const { return xml::attr(node_, "w:type").value_or("paragraph"); }

Style& Style::set_font(std::string_view name) {
    xmlNodePtr f = xml::get_or_add(rPr(), "w:rFonts");
    xml::set_attr(f, "w:ascii", name);
    xml::set_attr(f, "w:hAnsi", name);
    return *this;
}
Style& Style::set_font_attr(std::string_view attr, std::string_view value) {
    xml::set_attr(xml::get_or_add(rPr(), "w:rFonts"), "w:" + std::string(attr), value);
    return *this;
}
Style& Style::set_size(double points) {
    xml::set_attr(xml::get_or_add(rPr(), "w:sz"), "w:val", std::to_string(half_points(points)));
    return *this;
}
Style& Style::set_color(std::string_view rgb) {
    if (rgb.empty()) {
        xml::remove_children(rPr(), "w:color");
        return *this;
    }
    xmlNodePtr c = xml::get_or_add(rPr(), "w:color");
    xml::set_attr(c, "w:val", rgb);
    // A theme colour takes precedence over w:val in Word, so the new colour would not show if
    // these attributes stayed.
    for (const char* a : {"w:themeColor", "w:themeShade", "w:themeTint"}) xml::remove_attr(c, a);
    return *this;
}
Style& Style::set_bold(std::optional<bool> on) {
    set_on_off(rPr(), "w:b", on);
    return *this;
}
Style& Style::set_italic(std::optional<bool> on) {
    set_on_off(rPr(), "w:i", on);
    return *this;
}
Style& Style::set_space_before(double points) {
    detail::set_spacing(pPr(), "w:before", points);
    return *this;
}
Style& Style::set_space_after(double points) {
    detail::set_spacing(pPr(), "w:after", points);
    return *this;
}
Style& Style::set_line_spacing(double multiple) {
    detail::set_line_multiple(pPr(), multiple);
    return *this;
}
Style& Style::set_keep_with_next(bool on) {
    set_on_off(pPr(), "w:keepNext", on);
    return *this;
}
// Tells what this style sets itself, here and in the getters below; a value inherited from the
// style it is based on gives nullopt.
std::optional<std::string> Style::font() const {
    return xml::attr(xml::child(xml::child(node_, "w:rPr"), "w:rFonts"), "w:ascii");
}
std::optional<int> Style::size_half_points() const {
    auto v = xml::attr(xml::child(xml::child(node_, "w:rPr"), "w:sz"), "w:val");
    if (!v) return std::nullopt;
    return std::stoi(*v);
}
std::optional<std::string> Style::color() const {
    return xml::attr(xml::child(xml::child(node_, "w:rPr"), "w:color"), "w:val");
}
std::optional<bool> Style::bold() const { return on_off(xml::child(node_, "w:rPr"), "w:b"); }
std::optional<bool> Style::italic() const { return on_off(xml::child(node_, "w:rPr"), "w:i"); }

// ---- Section ----

Section& Section::set_page_size(Emu width, Emu height) {
    xmlNodePtr s = xml::get_or_add(node_, "w:pgSz");
    set_twips(s, "w:w", width);
    set_twips(s, "w:h", height);
    return *this;
}
// A missing size reads as A4, 11906 by 16838 twips.
Emu Section::page_width() const { return twips(attr_int(xml::child(node_, "w:pgSz"), "w:w", 11906)); }
Emu Section::page_height() const { return twips(attr_int(xml::child(node_, "w:pgSz"), "w:h", 16838)); }
// Changes just the w:orient mark and does not swap width and height, so a landscape page also
// needs set_page_size with the longer side as its width.
Section& Section::set_orientation(Orientation o) {
    xmlNodePtr s = xml::get_or_add(node_, "w:pgSz");
    if (o == Orientation::landscape)
        xml::set_attr(s, "w:orient", "landscape");
    else
        xml::remove_attr(s, "w:orient");
    return *this;
}
Orientation Section::orientation() const {
    return xml::attr(xml::child(node_, "w:pgSz"), "w:orient").value_or("") == "landscape" ? Orientation::landscape
                                                                                           : Orientation::portrait;
}
Section& Section::set_margins(Emu left, Emu right, Emu top, Emu bottom) {
    xmlNodePtr m = xml::get_or_add(node_, "w:pgMar");
    set_twips(m, "w:top", top);
    set_twips(m, "w:right", right);
    set_twips(m, "w:bottom", bottom);
    set_twips(m, "w:left", left);
    // The schema requires these attributes on w:pgMar, so they are filled in when absent; values
    // already set, for example by set_header_footer_distance, are kept. 708 twips are about 12.5
    // mm.
    for (auto [a, v] : {std::pair{"w:header", 708}, {"w:footer", 708}, {"w:gutter", 0}})
        if (!xml::attr(m, a)) xml::set_attr(m, a, std::to_string(v));
    return *this;
}
Section& Section::set_header_footer_distance(Emu header, Emu footer) {
    xmlNodePtr m = xml::get_or_add(node_, "w:pgMar");
    set_twips(m, "w:header", header);
    set_twips(m, "w:footer", footer);
    return *this;
}
Emu Section::left_margin() const { return twips(attr_int(xml::child(node_, "w:pgMar"), "w:left", 1440)); }
Emu Section::right_margin() const { return twips(attr_int(xml::child(node_, "w:pgMar"), "w:right", 1440)); }
Emu Section::top_margin() const { return twips(attr_int(xml::child(node_, "w:pgMar"), "w:top", 1440)); }
Emu Section::bottom_margin() const { return twips(attr_int(xml::child(node_, "w:pgMar"), "w:bottom", 1440)); }
// With the default page and margins this is 11906 - 1440 - 1440 = 9026 twips, or 5731510 EMU.
Emu Section::text_width() const { return page_width() - left_margin() - right_margin(); }

Section& Section::set_start(SectionStart s) {
    // Starting on a new page is what a missing w:type means, so the element is removed instead of
    // written; start() reads its absence the same way.
    if (s == SectionStart::new_page) {
        xml::remove_children(node_, "w:type");
        return *this;
    }
    const char* v = s == SectionStart::continuous ? "continuous"
                    : s == SectionStart::odd_page ? "oddPage"
                    : s == SectionStart::even_page ? "evenPage"
                                                   : "nextColumn";
    xml::set_attr(xml::get_or_add(node_, "w:type"), "w:val", v);
    return *this;
}
SectionStart Section::start() const {
    std::string v = xml::attr(xml::child(node_, "w:type"), "w:val").value_or("nextPage");
    if (v == "continuous") return SectionStart::continuous;
    if (v == "oddPage") return SectionStart::odd_page;
    if (v == "evenPage") return SectionStart::even_page;
    if (v == "nextColumn") return SectionStart::new_column;
    // Reached for "nextPage" and for any value not known above.
    return SectionStart::new_page;
}
Section& Section::set_different_first_page(bool on) {
    set_on_off(node_, "w:titlePg", on ? std::optional<bool>(true) : std::nullopt);
    return *this;
}
Section& Section::set_page_numbers(std::string_view format, std::optional<int> start) {
    // Removing the old element drops its start number too: after ("lowerRoman", 1), a call with
    // ("decimal") alone continues the count instead of restarting it.
    xml::remove_children(node_, "w:pgNumType");
    xmlNodePtr n = xml::insert(node_, "w:pgNumType");
    if (!format.empty()) xml::set_attr(n, "w:fmt", format);
    if (start) xml::set_attr(n, "w:start", std::to_string(*start));
    return *this;
}
// Makes a handle and changes nothing yet; a definition is created when the content is first asked
// for.
HeaderFooter Section::header(HeaderKind kind) { return HeaderFooter(doc_, node_, false, kind); }
HeaderFooter Section::footer(HeaderKind kind) { return HeaderFooter(doc_, node_, true, kind); }

// ---- HeaderFooter ----

namespace {
// A reference without w:type counts as the default kind. The kinds are kept apart, so a first-page
// header is not found when the primary one is asked for.
xmlNodePtr reference_of(xmlNodePtr sectPr, bool footer, HeaderKind kind) {
    for (xmlNodePtr r : xml::children(sectPr, footer ? "w:footerReference" : "w:headerReference"))
        if (xml::attr(r, "w:type").value_or("default") == kind_name(kind)) return r;
    return nullptr;
}
}  // namespace

// Null when the section has no reference of this kind or when its r:id leads to no part; callers
// treat both as having no definition.
Part* HeaderFooter::own_part() const {
    xmlNodePtr ref = reference_of(sectPr_, footer_, kind_);
    if (!ref) return nullptr;
    return doc_->main_part().related(xml::attr(ref, "r:id").value_or(""));
}

bool HeaderFooter::is_linked_to_previous() const { return own_part() == nullptr; }

Part* HeaderFooter::add_definition() {
    Package& pkg = doc_->package();
    std::string name = pkg.next_part_name(footer_ ? "/word/footer" : "/word/header", ".xml");
    Part& p = pkg.add_part(name, footer_ ? content_type::wml_footer : content_type::wml_header,
                           detail::default_header_xml(footer_));
    p.xml();
    // The relationship comes before the reference because its id is what the reference stores in
    // r:id.
    std::string rid = doc_->main_part().relate(p, footer_ ? reltype::footer : reltype::header);
    xmlNodePtr ref = xml::insert(sectPr_, footer_ ? "w:footerReference" : "w:headerReference");
    xml::set_attr(ref, "w:type", kind_name(kind_));
    xml::set_attr(ref, "r:id", rid);
    return &p;
}

void HeaderFooter::set_linked_to_previous(bool linked) {
    xmlNodePtr ref = reference_of(sectPr_, footer_, kind_);
    if (linked) {
        if (ref) {
            // xmlFreeNode does not detach a node from its tree, so it must be unlinked first or
            // the section would keep pointers to freed memory. The header part and its
            // relationship remain in the package.
            xmlUnlinkNode(ref);
            xmlFreeNode(ref);
        }
        return;
    }
    if (!own_part()) {
        // Removed before the new definition is added, so the section does not end up with two
        // references of the same kind.
        if (ref) {  // a reference to a missing part
            xmlUnlinkNode(ref);
            xmlFreeNode(ref);
        }
        add_definition();
    }
}

// With four sections and a header defined in section 1, asking section 3 looks at 2, then at 1,
// and returns that part. Writing to it therefore changes sections 1, 2 and 3 alike; call
// set_linked_to_previous(false) first to change one section alone.
Part* HeaderFooter::part() {
    if (Part* own = own_part()) return own;
    // The definition shown: the nearest earlier section's; the first
    // section gets one when none has it.
    std::vector<Section> secs = doc_->sections();
    int index = -1;
    for (const auto& s : secs)
        if (s.node() == sectPr_) index = s.index();
    for (int i = index - 1; i >= 0; --i) {
        HeaderFooter prior(doc_, secs[static_cast<std::size_t>(i)].node(), footer_, kind_);
        if (Part* p = prior.own_part()) return p;
    }
    // The new definition goes on the first section, from where the later ones inherit it. Putting
    // it on the section asked for would leave the earlier ones without a header.
    HeaderFooter first(doc_, index <= 0 ? sectPr_ : secs.front().node(), footer_, kind_);
    return first.add_definition();
}

xmlNodePtr HeaderFooter::node() { return part()->root(); }

Paragraph HeaderFooter::first_paragraph() {
    xmlNodePtr root = node();
    xmlNodePtr p = xml::child(root, "w:p");
    // A header may hold just a table; the paragraph is then added after it.
    if (!p) p = xml::append(root, "w:p");
    return Paragraph(doc_, p);
}

Paragraph HeaderFooter::add_paragraph(std::string_view text, std::string_view style_name) {
    return container().add_paragraph(text, style_name);
}

// Goes through node(), so even listing the paragraphs creates an empty header or footer when there
// is none; is_linked_to_previous() asks without adding anything.
std::vector<Paragraph> HeaderFooter::paragraphs() { return container().paragraphs(); }

}  // namespace corvane::office::docx
