/*
 * Reads and writes zip packages through libzip and queries their XML parts through libxml2. The
 * reading functions open the archive through a Reader for the length of one call, so no archive
 * stays open between calls. An Xml keeps the part's bytes in text_, and parse builds from them the
 * document and an XPath context that knows the fixed prefixes. The XPath queries all pass through
 * eval, which needs both. Node pointers handed out belong to the Xml's document and are valid only
 * as long as it lives.
 */
#include "support/ooxml.hpp"
#include "base/files.hpp"

#include <stdexcept>

#include <libxml/parser.h>
#include <libxml/xpathInternals.h>
#include <zip.h>

namespace corvane::testing::ooxml {

namespace fs = std::filesystem;

namespace {

// XPath 1.0 has no default namespace, so an unprefixed name matches only elements in no namespace:
// a relationship must be asked for as rel:Relationship even where the part writes it bare.
// Matching goes by URI, not by the part's own prefix, which is why x:c and s:c select the same
// cells.
const char* const kPrefixes[][2] = {
    {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
    {"c", "http://schemas.openxmlformats.org/drawingml/2006/chart"},
    {"p", "http://schemas.openxmlformats.org/presentationml/2006/main"},
    {"rel", "http://schemas.openxmlformats.org/package/2006/relationships"},
    {"ct", "http://schemas.openxmlformats.org/package/2006/content-types"},
    {"cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"dcterms", "http://purl.org/dc/terms/"},
    {"x", "http://schemas.openxmlformats.org/spreadsheetml/2006/main"},
    {"s", "http://schemas.openxmlformats.org/spreadsheetml/2006/main"},
    {"xml", "http://www.w3.org/XML/1998/namespace"},
};

// A zip opened read-only, closed on every path.
class Reader {
public:
    // A failed open leaves z_ null and does not throw; callers test get() before they use the
    // archive or call read().
    explicit Reader(const fs::path& file) {
        int err = 0;
        z_ = zip_open(corvane::base::path_text(file).c_str(), ZIP_RDONLY, &err);
    }
    ~Reader() {
        if (z_) zip_close(z_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    zip_t* get() const { return z_; }

    // The bytes of entry `index`, or nullopt when it cannot be read whole.
    std::optional<std::string> read(zip_uint64_t index) const {
        zip_stat_t st;
        if (zip_stat_index(z_, index, 0, &st) != 0) return std::nullopt;
        zip_file_t* f = zip_fopen_index(z_, index, 0);
        if (!f) return std::nullopt;
        // st.size is the uncompressed size, so the buffer holds the entire entry. An empty entry
        // skips zip_fread and comes back as "", not as nullopt.
        std::string out(static_cast<std::size_t>(st.size), '\0');
        zip_int64_t got = st.size ? zip_fread(f, out.data(), st.size) : 0;
        zip_fclose(f);
        // A failed read gives -1 and a short one less than st.size, so 3 bytes out of 5 end as
        // nullopt and not as a truncated string.
        if (got != static_cast<zip_int64_t>(st.size)) return std::nullopt;
        return out;
    }

private:
    zip_t* z_ = nullptr;
};

std::string no_entry(const fs::path& file, const std::string& name) {
    return "no entry " + name + " in " + file.string();
}

}  // namespace

// An entry that exists but cannot be read whole also gives nullopt, so the caller cannot tell it
// from a missing one.
std::optional<std::string> try_zip_entry(const fs::path& file, const std::string& name) {
    Reader z(file);
    if (!z.get()) return std::nullopt;
    zip_int64_t index = zip_name_locate(z.get(), name.c_str(), 0);
    if (index < 0) return std::nullopt;
    return z.read(static_cast<zip_uint64_t>(index));
}

// Takes the same steps as try_zip_entry, but each failure has its own message: the archive, the
// name or the data.
std::string zip_entry(const fs::path& file, const std::string& name) {
    Reader z(file);
    if (!z.get()) throw std::runtime_error("cannot open " + file.string());
    zip_int64_t index = zip_name_locate(z.get(), name.c_str(), 0);
    if (index < 0) throw std::runtime_error(no_entry(file, name));
    std::optional<std::string> bytes = z.read(static_cast<zip_uint64_t>(index));
    if (!bytes) throw std::runtime_error("cannot read " + name + " in " + file.string());
    return *bytes;
}

std::vector<std::string> zip_names(const fs::path& file) {
    Reader z(file);
    if (!z.get()) throw std::runtime_error("cannot open " + file.string());
    std::vector<std::string> out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z.get(), 0); ++i)
        out.emplace_back(zip_get_name(z.get(), static_cast<zip_uint64_t>(i), 0));
    return out;
}

// The map sorts by name, so the stored order is lost (zip_names keeps it), and of two entries with
// the same name the later wins. A single unreadable entry makes the whole call throw.
std::map<std::string, std::string> unzip(const fs::path& file) {
    Reader z(file);
    if (!z.get()) throw std::runtime_error("cannot open zip " + file.string());
    std::map<std::string, std::string> out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z.get(), 0); ++i) {
        auto index = static_cast<zip_uint64_t>(i);
        std::optional<std::string> bytes = z.read(index);
        if (!bytes) throw std::runtime_error("cannot read entry " + std::to_string(i) + " of " + file.string());
        out[zip_get_name(z.get(), index, 0)] = std::move(*bytes);
    }
    return out;
}

void write_zip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
    int err = 0;
    zip_t* z = zip_open(corvane::base::path_text(file).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) throw std::runtime_error("cannot create " + file.string());
    for (const auto& [name, data] : entries) {
        // The buffers live in `entries` until zip_close has written them.
        zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
        // Once added, src belongs to the archive; when adding fails it is still ours and has to be
        // freed here. zip_discard then drops the archive without writing it.
        if (!src || zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE) < 0) {
            if (src) zip_source_free(src);
            zip_discard(z);
            throw std::runtime_error("cannot add " + name + " to " + file.string());
        }
    }
    // The data is written only now. A failed zip_close leaves the archive open, so it must be
    // discarded to release it.
    if (zip_close(z) != 0) {
        zip_discard(z);
        throw std::runtime_error("cannot write " + file.string());
    }
}

Xml::Xml(const std::string& bytes) : text_(bytes) { parse(true); }

Xml::Xml(const fs::path& file, const std::string& entry) : text_(zip_entry(file, entry)) { parse(true); }

Xml Xml::lenient(const std::string& bytes) {
    Xml x;
    x.text_ = bytes;
    x.parse(false);
    return x;
}

// A missing entry and an empty one end alike: text_ is "" and there is no document.
Xml Xml::lenient(const fs::path& file, const std::string& entry) {
    Xml x;
    x.text_ = try_zip_entry(file, entry).value_or("");
    x.parse(false);
    return x;
}

// The pointers are taken out of other, so its destructor frees nothing and each document is freed
// once. Nodes already handed out stay valid, as the document itself does not move.
Xml::Xml(Xml&& other) noexcept
    : text_(std::move(other.text_)), doc_(std::exchange(other.doc_, nullptr)), ctx_(std::exchange(other.ctx_, nullptr)) {}

// The context refers to the document, so it goes first.
Xml::~Xml() {
    if (ctx_) xmlXPathFreeContext(ctx_);
    if (doc_) xmlFreeDoc(doc_);
}

// Without a recovery option libxml2 returns no document for malformed input, and empty text is not
// even tried. Strict callers get an exception; lenient ones are left with doc_ and ctx_ null, the
// state eval refuses. XML_PARSE_NONET keeps the parser from fetching anything over the network.
void Xml::parse(bool strict) {
    if (!text_.empty())
        doc_ = xmlReadMemory(text_.data(), static_cast<int>(text_.size()), "part.xml", nullptr, XML_PARSE_NONET);
    if (!doc_) {
        if (strict) throw std::runtime_error("part is not well-formed XML");
        return;
    }
    ctx_ = xmlXPathNewContext(doc_);
    if (!ctx_) throw std::runtime_error("cannot make an XPath context");
    for (const auto& [prefix, uri] : kPrefixes)
        xmlXPathRegisterNs(ctx_, reinterpret_cast<const xmlChar*>(prefix), reinterpret_cast<const xmlChar*>(uri));
}

xmlXPathObjectPtr Xml::eval(const std::string& expr, xmlNodePtr at) const {
    if (!doc_) throw std::runtime_error("part was not read: " + expr);
    // The node is set anew for each query, or one query would start where the last one did. It
    // governs relative paths only: with a node given, "//a:t" still searches the whole document,
    // while ".//a:t" stays below that node. As this changes the shared context, one Xml must not
    // be queried from two threads at once. The caller frees the result.
    ctx_->node = at ? at : xmlDocGetRootElement(doc_);
    xmlXPathObjectPtr o = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr.c_str()), ctx_);
    if (!o) throw std::runtime_error("bad XPath: " + expr);
    return o;
}

std::string Xml::str(const std::string& expr, xmlNodePtr at) const {
    xmlXPathObjectPtr o = eval(expr, at);
    xmlChar* s = xmlXPathCastToString(o);
    std::string out = s ? reinterpret_cast<const char*>(s) : "";
    xmlFree(s);
    xmlXPathFreeObject(o);
    return out;
}

// An expression that selects nothing gives NaN, not 0, so a comparison with an expected value
// fails.
double Xml::number(const std::string& expr, xmlNodePtr at) const {
    xmlXPathObjectPtr o = eval(expr, at);
    double v = xmlXPathCastToNumber(o);
    xmlXPathFreeObject(o);
    return v;
}

// Counts selected nodes, so pass "//w:p" here: "count(//w:p)" yields a number, not a node set, and
// would give 0.
int Xml::count(const std::string& expr, xmlNodePtr at) const { return static_cast<int>(nodes(expr, at).size()); }

std::vector<xmlNodePtr> Xml::nodes(const std::string& expr, xmlNodePtr at) const {
    xmlXPathObjectPtr o = eval(expr, at);
    std::vector<xmlNodePtr> out;
    // libxml2 may leave nodesetval null for an empty result. Freeing the object below releases the
    // list, while the elements it pointed to remain in the document.
    if (o->type == XPATH_NODESET && o->nodesetval)
        for (int i = 0; i < o->nodesetval->nodeNr; ++i) out.push_back(o->nodesetval->nodeTab[i]);
    xmlXPathFreeObject(o);
    return out;
}

std::vector<std::string> Xml::strs(const std::string& expr, xmlNodePtr at) const {
    std::vector<std::string> out;
    for (xmlNodePtr n : nodes(expr, at)) {
        // The content joins the text of all descendants: a paragraph with the runs "Hel" and "lo"
        // gives "Hello".
        xmlChar* s = xmlNodeGetContent(n);
        out.emplace_back(s ? reinterpret_cast<const char*>(s) : "");
        xmlFree(s);
    }
    return out;
}

std::vector<std::string> Xml::child_names(xmlNodePtr n) {
    std::vector<std::string> out;
    // A null node gives an empty list. Text and comments between the elements are passed over.
    for (xmlNodePtr c = n ? n->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) out.emplace_back(reinterpret_cast<const char*>(c->name));
    return out;
}

std::vector<std::string> Xml::child_names(const std::string& expr) const {
    std::vector<xmlNodePtr> found = nodes(expr);
    return found.empty() ? std::vector<std::string>{} : child_names(found.front());
}

std::vector<std::string> Xml::attr_names(xmlNodePtr n) {
    std::vector<std::string> out;
    // Namespace declarations are kept apart from properties by libxml2, so xmlns attributes are
    // not listed. The prefix is the one the part itself uses, not one from kPrefixes.
    for (xmlAttrPtr a = n ? n->properties : nullptr; a; a = a->next) {
        std::string name = a->ns && a->ns->prefix ? std::string(reinterpret_cast<const char*>(a->ns->prefix)) + ":" : "";
        out.push_back(name + reinterpret_cast<const char*>(a->name));
    }
    return out;
}

std::string slide_texts(const fs::path& pptx) {
    std::string all;
    for (const auto& name : zip_names(pptx)) {
        // Relationship parts such as ppt/slides/_rels/slide1.xml.rels fail this test. Slides come
        // as stored, so slide10 may precede slide2.
        if (!name.starts_with("ppt/slides/slide") || !name.ends_with(".xml")) continue;
        // The Xml is gone before the loop body runs; that works because strs returns copied
        // strings, where nodes would leave dangling pointers.
        for (const auto& t : Xml(pptx, name).strs("//a:t")) all += t + "\n";
    }
    return all;
}

}  // namespace corvane::testing::ooxml
