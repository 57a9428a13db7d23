/*
 * Wraps libxml2 trees of Office parts: finds, adds and reads nodes by names such as "w:pPr" and
 * writes trees out with its own serializer. Known prefixes are resolved through kPrefixes and
 * matched by namespace, so a document that uses other prefixes still matches. The tables of
 * orders() drive both place(), which puts a new child at its schema position, and
 * normalize_order(), which sorts containers later. freeze() and append_markup() keep finished
 * markup in text nodes named xmlStringTextNoenc, which dump_node copies as they are and the tree
 * functions cannot look into. Nodes returned unlinked belong to the caller until they are added to
 * a tree.
 */
#include "office/xml.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlsave.h>

#include "base/error.hpp"
#include "base/unicode.hpp"
#include "office/package.hpp"

namespace corvane::office::xml {

namespace {

struct Prefix {
    const char* prefix;
    const char* uri;
};

// The prefixes that names in this code are written with, whatever prefixes a document declares.
// The order tables use them as well, so a prefix changed here must be changed there too.
const Prefix kPrefixes[] = {
    {"w", ns::w},
    {"r", ns::r},
    {"wp", ns::wp},
    {"a", ns::a},
    {"pic", ns::pic},
    {"c", ns::c},
    {"p", ns::p},
    {"v", ns::v},
    {"o", ns::o},
    {"w10", ns::w10},
    {"mc", ns::mc},
    {"cp", ns::core_properties},
    {"dc", ns::dc},
    {"dcterms", ns::dcterms},
    {"dcmitype", ns::dcmitype},
    {"xsi", ns::xsi},
    {"wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
    {"w14", "http://schemas.microsoft.com/office/word/2010/wordml"},
    {"wp14", "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing"},
    {"m", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"ep", ns::extended_properties},
    {"vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"},
    {"ct", ns::content_types},
    {"rel", ns::relationships},
};

// Returns an empty string for no namespace but nullptr for one not in the table; canonical_qname
// falls back to the node's own prefix in the second case.
const char* canonical_prefix(const xmlChar* href) {
    if (!href) return "";
    for (const auto& p : kPrefixes)
        if (std::strcmp(p.uri, reinterpret_cast<const char*>(href)) == 0) return p.prefix;
    return nullptr;
}

// "w:val" gives ("w", "val") and "val" gives ("", "val"). Both parts are views into the argument
// and last only as long as it does.
std::pair<std::string_view, std::string_view> split(std::string_view qname) {
    auto colon = qname.find(':');
    if (colon == std::string_view::npos) return {{}, qname};
    return {qname.substr(0, colon), qname.substr(colon + 1)};
}

// The pointer is good only while the string lives. A temporary such as X(std::string(local)) lasts
// to the end of the full expression, long enough for a libxml2 call that copies the name.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

}  // namespace

// Makes text fit for XML 1.0: bytes that are not UTF-8 go through the lossy decoder, and control
// characters other than tab, LF and CR are dropped, so "a", 0x01, "b" becomes "ab". Plain ASCII
// without such characters takes the short way out after one scan.
std::string safe_text(std::string_view text) {
    bool clean = true;
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c >= 0x80) {
            clean = false;
            break;
        }
    if (clean) return std::string(text);
    std::string valid = base::is_valid_utf8(text) ? std::string(text) : base::decode_utf8_lossy(text);
    std::string out;
    out.reserve(valid.size());
    // Filtering byte by byte cannot split a character: the bytes of a multi-byte UTF-8 sequence
    // are all 0x80 or above and so pass.
    for (unsigned char c : valid)
        if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += static_cast<char>(c);
    return out;
}

namespace {

// Finds the declaration a name needs, or adds one. An empty prefix means no namespace and gives
// nullptr. The declaration returned may carry another prefix than the one asked for, as known
// prefixes are looked up by their URI.
xmlNsPtr find_or_declare(xmlDocPtr doc, xmlNodePtr context, std::string_view prefix) {
    if (prefix.empty()) return nullptr;
    std::string pfx(prefix);
    if (pfx == "xml") return xmlSearchNs(doc, context, X(pfx));
    const char* uri = namespace_of(prefix);
    if (!uri) {
        // A prefix outside kPrefixes is accepted only if the document declares it in scope of
        // `context`; there is no URI to declare it with.
        xmlNsPtr found = xmlSearchNs(doc, context, X(pfx));
        if (found) return found;
        throw base::ValueError("unknown XML namespace prefix: " + pfx);
    }
    const auto* href = reinterpret_cast<const xmlChar*>(uri);
    xmlNodePtr root = doc ? xmlDocGetRootElement(doc) : nullptr;
    // Declarations on the root are in scope everywhere: look there first.
    if (root)
        for (xmlNsPtr n = root->nsDef; n; n = n->next)
            if (n->href && std::strcmp(reinterpret_cast<const char*>(n->href), uri) == 0) return n;
    if (context) {
        if (xmlNsPtr found = xmlSearchNsByHref(doc, context, href)) return found;
    }
    // New declarations go on the root, so later calls for the same namespace find them in the loop
    // above and the document does not repeat them on each element.
    if (root) return xmlNewNs(root, href, X(pfx));
    if (context) return xmlNewNs(context, href, X(pfx));
    return nullptr;
}

// A small open-addressing table keyed by element name, looked up straight
// from a node's NUL-terminated name: these look-ups run for nearly every
// element written or saved, where a general hash map's cost shows.
template <class T>
class NameTable {
public:
    // The first value for a key stays; a later one is ignored.
    void emplace(std::string_view key, T value) {
        if (find(key)) return;
        // Keeps the table at most half full: 16 slots take 8 keys, and the ninth doubles them.
        // probe() and put() stop only at a free slot, so they depend on this.
        if ((count_ + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
        put(std::string(key), std::move(value));
    }
    const T* find(std::string_view key) const {
        if (slots_.empty()) return nullptr;
        std::uint32_t h = 2166136261u;
        for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return probe(h, key.data(), key.size());
    }
    // Hashes and measures the name in one pass. The hash must stay the same as in the other find()
    // and in put(), or stored keys would not be found.
    const T* find(const xmlChar* name) const {
        if (slots_.empty() || !name) return nullptr;
        std::uint32_t h = 2166136261u;
        const xmlChar* p = name;
        for (; *p; ++p) h = (h ^ *p) * 16777619u;
        return probe(h, reinterpret_cast<const char*>(name), static_cast<std::size_t>(p - name));
    }

private:
    struct Slot {
        std::string key;
        T value{};
        bool used = false;
    };
    const T* probe(std::uint32_t h, const char* key, std::size_t n) const {
        // Works as a mask because the number of slots is a power of two, starting at 16 and
        // doubling.
        const std::size_t mask = slots_.size() - 1;
        // Steps to the next slot on a clash and wraps round at the end. A free slot proves the key
        // is absent, which holds because keys are never removed.
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (!s.used) return nullptr;
            if (s.key.size() == n && std::memcmp(s.key.data(), key, n) == 0) return &s.value;
        }
    }
    void put(std::string key, T value) {
        std::uint32_t h = 2166136261u;
        for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = h & mask;
        while (slots_[i].used) i = (i + 1) & mask;
        slots_[i].key = std::move(key);
        slots_[i].value = std::move(value);
        slots_[i].used = true;
        ++count_;
    }
    // The slot of a key depends on the table size, so the used ones are put in afresh; put()
    // counts them again from 0. Pointers returned earlier by find() are no longer valid.
    void rehash(std::size_t size) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(size, Slot{});
        count_ = 0;
        for (Slot& s : old)
            if (s.used) put(std::move(s.key), std::move(s.value));
    }
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// Schema order of the children of the property containers, and the rank
// unknown children take. Names are given with their canonical prefixes.
struct Order {
    // Holds every listed child under its full name, including those outside the main namespace
    // such as "m:mathPr", which w_rank leaves out.
    std::unordered_map<std::string, int> rank;
    NameTable<int> w_rank;  // children of the main namespace by local name
    int unknown = INT_MAX;  // INT_MAX: an unknown child keeps the rank of the one before it
    bool sortable = true;   // false for content holders: only insertion uses the table
};

// Ranks follow the list: the first name gets 0, the next 1, and so on.
Order make_order(std::initializer_list<const char*> names, bool sortable = true, int unknown = INT_MAX) {
    Order o;
    int i = 0;
    for (const char* n : names) o.rank.emplace(n, i++);
    o.sortable = sortable;
    o.unknown = unknown;
    return o;
}

// For orders in which several names share a rank, which keeps such children in the sequence they
// already have.
Order make_ranked(std::initializer_list<std::pair<const char*, int>> names, bool sortable = true,
                  int unknown = INT_MAX) {
    Order o;
    for (const auto& [n, r] : names) o.rank.emplace(n, r);
    o.sortable = sortable;
    o.unknown = unknown;
    return o;
}

// Built once, on first use, and constant from then on. w_orders() keeps pointers into this table,
// so it must not change after it is built.
const std::unordered_map<std::string, Order>& orders() {
    static const std::unordered_map<std::string, Order> table = [] {
        std::unordered_map<std::string, Order> t;
        t["w:pPr"] = make_order({"w:pStyle", "w:keepNext", "w:keepLines", "w:pageBreakBefore", "w:framePr",
                                 "w:widowControl", "w:numPr", "w:suppressLineNumbers", "w:pBdr", "w:shd", "w:tabs",
                                 "w:suppressAutoHyphens", "w:kinsoku", "w:wordWrap", "w:overflowPunct",
                                 "w:topLinePunct", "w:autoSpaceDE", "w:autoSpaceDN", "w:bidi", "w:adjustRightInd",
                                 "w:snapToGrid", "w:spacing", "w:ind", "w:contextualSpacing", "w:mirrorIndents",
                                 "w:suppressOverlap", "w:jc", "w:textDirection", "w:textAlignment",
                                 "w:textboxTightWrap", "w:outlineLvl", "w:divId", "w:cnfStyle", "w:rPr",
                                 "w:sectPr", "w:pPrChange"});
        t["w:rPr"] = make_order({"w:rStyle", "w:rFonts", "w:b", "w:bCs", "w:i", "w:iCs", "w:caps", "w:smallCaps",
                                 "w:strike", "w:dstrike", "w:outline", "w:shadow", "w:emboss", "w:imprint",
                                 "w:noProof", "w:snapToGrid", "w:vanish", "w:webHidden", "w:color", "w:spacing",
                                 "w:w", "w:kern", "w:position", "w:sz", "w:szCs", "w:highlight", "w:u", "w:effect",
                                 "w:bdr", "w:shd", "w:fitText", "w:vertAlign", "w:rtl", "w:cs", "w:em", "w:lang",
                                 "w:eastAsianLayout", "w:specVanish", "w:oMath"});
        t["w:tblPr"] = make_order({"w:tblStyle", "w:tblpPr", "w:tblOverlap", "w:bidiVisual",
                                   "w:tblStyleRowBandSize", "w:tblStyleColBandSize", "w:tblW", "w:jc",
                                   "w:tblCellSpacing", "w:tblInd", "w:tblBorders", "w:shd", "w:tblLayout",
                                   "w:tblCellMar", "w:tblLook", "w:tblCaption", "w:tblDescription"});
        t["w:trPr"] = make_order({"w:cnfStyle", "w:divId", "w:gridBefore", "w:gridAfter", "w:wBefore", "w:wAfter",
                                  "w:cantSplit", "w:trHeight", "w:tblHeader", "w:tblCellSpacing", "w:jc",
                                  "w:hidden", "w:ins", "w:del", "w:trPrChange"});
        t["w:tcPr"] = make_order({"w:cnfStyle", "w:tcW", "w:gridSpan", "w:hMerge", "w:vMerge", "w:tcBorders",
                                  "w:shd", "w:noWrap", "w:tcMar", "w:textDirection", "w:tcFitText", "w:vAlign",
                                  "w:hideMark"});
        // Header and footer references share rank 0, so they may be mixed in any sequence ahead of
        // the rest.
        t["w:sectPr"] = make_ranked({{"w:headerReference", 0}, {"w:footerReference", 0}, {"w:footnotePr", 1},
                                     {"w:endnotePr", 2}, {"w:type", 3}, {"w:pgSz", 4}, {"w:pgMar", 5},
                                     {"w:paperSrc", 6}, {"w:pgBorders", 7}, {"w:lnNumType", 8},
                                     {"w:pgNumType", 9}, {"w:cols", 10}, {"w:formProt", 11}, {"w:vAlign", 12},
                                     {"w:noEndnote", 13}, {"w:titlePg", 14}, {"w:textDirection", 15},
                                     {"w:bidi", 16}, {"w:rtlGutter", 17}, {"w:docGrid", 18},
                                     {"w:printerSettings", 19}, {"w:sectPrChange", 20}});
        // The names for left and start, and for right and end, share a rank because they stand for
        // the same edge.
        auto edges = make_ranked({{"w:top", 0}, {"w:left", 1}, {"w:start", 1}, {"w:bottom", 2}, {"w:right", 3},
                                  {"w:end", 3}, {"w:insideH", 4}, {"w:insideV", 5}, {"w:tl2br", 6},
                                  {"w:tr2bl", 7}});
        t["w:tblBorders"] = edges;
        t["w:tcBorders"] = edges;
        t["w:tcMar"] = edges;
        t["w:tblCellMar"] = edges;
        t["w:pBdr"] = make_order({"w:top", "w:left", "w:bottom", "w:right", "w:between", "w:bar"});
        t["w:style"] = make_order({"w:name", "w:aliases", "w:basedOn", "w:next", "w:link", "w:autoRedefine",
                                   "w:hidden", "w:uiPriority", "w:semiHidden", "w:unhideWhenUsed", "w:qFormat",
                                   "w:locked", "w:personal", "w:personalCompose", "w:personalReply", "w:rsid",
                                   "w:pPr", "w:rPr", "w:tblPr", "w:trPr", "w:tcPr", "w:tblStylePr"});
        t["w:settings"] = make_order(
            {"w:writeProtection", "w:view", "w:zoom", "w:removePersonalInformation", "w:removeDateAndTime",
             "w:doNotDisplayPageBoundaries", "w:displayBackgroundShape", "w:printPostScriptOverText",
             "w:printFractionalCharacterWidth", "w:printFormsData", "w:embedTrueTypeFonts", "w:embedSystemFonts",
             "w:saveSubsetFonts", "w:saveFormsData", "w:mirrorMargins", "w:alignBordersAndEdges",
             "w:bordersDoNotSurroundHeader", "w:bordersDoNotSurroundFooter", "w:gutterAtTop",
             "w:hideSpellingErrors", "w:hideGrammaticalErrors", "w:activeWritingStyle", "w:proofState",
             "w:formsDesign", "w:attachedTemplate", "w:linkStyles", "w:stylePaneFormatFilter",
             "w:stylePaneSortMethod", "w:documentType", "w:mailMerge", "w:revisionView", "w:trackRevisions",
             "w:doNotTrackMoves", "w:doNotTrackFormatting", "w:documentProtection", "w:autoFormatOverride",
             "w:styleLockTheme", "w:styleLockQFSet", "w:defaultTabStop", "w:autoHyphenation",
             "w:consecutiveHyphenLimit", "w:hyphenationZone", "w:doNotHyphenateCaps", "w:showEnvelope",
             "w:summaryLength", "w:clickAndTypeStyle", "w:defaultTableStyle", "w:evenAndOddHeaders",
             "w:bookFoldRevPrinting", "w:bookFoldPrinting", "w:bookFoldPrintingSheets",
             "w:drawingGridHorizontalSpacing", "w:drawingGridVerticalSpacing",
             "w:displayHorizontalDrawingGridEvery", "w:displayVerticalDrawingGridEvery",
             "w:doNotUseMarginsForDrawingGridOrigin", "w:drawingGridHorizontalOrigin",
             "w:drawingGridVerticalOrigin", "w:doNotShadeFormData", "w:noPunctuationKerning",
             "w:characterSpacingControl", "w:printTwoOnOne", "w:strictFirstAndLastChars", "w:noLineBreaksAfter",
             "w:noLineBreaksBefore", "w:savePreviewPicture", "w:doNotValidateAgainstSchema", "w:saveInvalidXml",
             "w:ignoreMixedContent", "w:alwaysShowPlaceholderText", "w:doNotDemarcateInvalidXml",
             "w:saveXmlDataOnly", "w:useXSLTWhenSaving", "w:saveThroughXslt", "w:showXMLTags",
             "w:alwaysMergeEmptyNamespace", "w:updateFields", "w:hdrShapeDefaults", "w:footnotePr",
             "w:endnotePr", "w:compat", "w:docVars", "w:rsids", "m:mathPr", "w:attachedSchema",
             "w:themeFontLang", "w:clrSchemeMapping", "w:doNotIncludeSubdocsInStats",
             "w:doNotAutoCompressPictures", "w:forceUpgrade", "w:captions", "w:readModeInkLockDown",
             "w:smartTagType", "w:schemaLibrary", "w:shapeDefaults", "w:doNotEmbedSmartTags",
             "w:decimalSymbol", "w:listSeparator"});
        // Content holders: their property child comes first (the body's
        // section properties last); content keeps its order.
        t["w:p"] = make_ranked({{"w:pPr", 0}}, false, 1);
        // With unknown = 1 any child but the properties ranks after them. Adding w:rPr to a run
        // that holds text puts it in front, while a new piece of content goes to the end.
        t["w:r"] = make_ranked({{"w:rPr", 0}}, false, 1);
        t["w:tbl"] = make_ranked({{"w:tblPr", 0}, {"w:tblGrid", 1}}, false, 2);
        t["w:tr"] = make_ranked({{"w:tblPrEx", 0}, {"w:trPr", 1}}, false, 2);
        t["w:tc"] = make_ranked({{"w:tcPr", 0}}, false, 1);
        // The other way round: section properties rank 1 and everything else 0, so a new paragraph
        // is placed just before an existing w:sectPr.
        t["w:body"] = make_ranked({{"w:sectPr", 1}}, false, 0);
        t["w:docDefaults"] = make_order({"w:rPrDefault", "w:pPrDefault"});
        t["w:rPrDefault"] = make_order({"w:rPr"});
        t["w:pPrDefault"] = make_order({"w:pPr"});
        // Copies the "w:" names, without their prefix, into the fast table that child_rank and
        // rank_of read. It has to run after the last entry above is made.
        for (auto& [parent, o] : t)
            for (const auto& [child, r] : o.rank)
                if (child.compare(0, 2, "w:") == 0) o.w_rank.emplace(std::string_view(child).substr(2), r);
        return t;
    }();
    return table;
}

// The order tables of main-namespace parents by local name.
const NameTable<const Order*>& w_orders() {
    // Points at the Order objects inside orders() instead of copying them.
    static const NameTable<const Order*> table = [] {
        NameTable<const Order*> t;
        for (const auto& [parent, o] : orders())
            if (parent.compare(0, 2, "w:") == 0) t.emplace(std::string_view(parent).substr(2), &o);
        return t;
    }();
    return table;
}

bool in_w(xmlNodePtr n) {
    return n->ns && n->ns->href && std::strcmp(reinterpret_cast<const char*>(n->ns->href), ns::w) == 0;
}

// The name as the order tables spell it, whichever prefix the document uses. Namespaces outside
// kPrefixes keep the document's prefix. Nodes that are not elements give an empty string.
std::string canonical_qname(xmlNodePtr node) {
    if (!node || node->type != XML_ELEMENT_NODE) return {};
    std::string out;
    if (node->ns) {
        const char* pfx = canonical_prefix(node->ns->href);
        if (pfx == nullptr) pfx = node->ns->prefix ? reinterpret_cast<const char*>(node->ns->prefix) : "";
        if (*pfx) {
            out = pfx;
            out += ':';
        }
    }
    out += reinterpret_cast<const char*>(node->name);
    return out;
}

// Returns nullptr when the parent has no schema order here. The name is looked up first because
// that rules out most parents; the namespace check then rejects an element of another namespace
// with the same local name.
const Order* order_for(xmlNodePtr parent) {
    if (!parent || parent->type != XML_ELEMENT_NODE) return nullptr;
    const Order* const* o = w_orders().find(parent->name);
    if (!o || !in_w(parent)) return nullptr;
    return *o;
}

int rank_in(const Order& o, std::string_view child_qname) {
    auto it = o.rank.find(std::string(child_qname));
    return it == o.rank.end() ? o.unknown : it->second;
}

// Children in the main namespace take the table keyed by local name, which avoids building a
// string; others need their full canonical name.
int rank_of(const Order& o, xmlNodePtr child) {
    if (in_w(child)) {
        const int* r = o.w_rank.find(child->name);
        return r ? *r : o.unknown;
    }
    return rank_in(o, canonical_qname(child));
}

// Compares a NUL-terminated name with a view. The last test makes sure the name ends there:
// "tblPr" against "tbl" agrees in three characters but goes on with 'P'.
bool same_name(const xmlChar* name, std::string_view local) {
    const char* n = reinterpret_cast<const char*>(name);
    return std::strncmp(n, local.data(), local.size()) == 0 && n[local.size()] == '\0';
}

// Callers that test many nodes resolve `uri` once and pass it in. Without a prefix the node must
// have no namespace; with a prefix kPrefixes does not know, `uri` is null and the prefixes
// themselves are compared.
bool matches_uri(xmlNodePtr node, std::string_view prefix, const char* uri, std::string_view local) {
    if (!node || node->type != XML_ELEMENT_NODE) return false;
    if (!same_name(node->name, local)) return false;
    if (prefix.empty()) return node->ns == nullptr;
    if (!node->ns || !node->ns->href) return false;
    if (uri) return std::strcmp(uri, reinterpret_cast<const char*>(node->ns->href)) == 0;
    return node->ns->prefix && prefix == reinterpret_cast<const char*>(node->ns->prefix);
}

bool matches(xmlNodePtr node, std::string_view prefix, std::string_view local) {
    return matches_uri(node, prefix, prefix.empty() ? nullptr : namespace_of(prefix), local);
}

// Valid only for a parent in the main namespace, which order_for() and normalize_below() make sure
// of. Sharing the namespace pointer then settles the child's namespace without comparing strings.
int child_rank(const Order& o, xmlNodePtr parent, xmlNodePtr c) {
    if (c->ns == parent->ns) {  // the parent is in the main namespace, so is the child
        const int* r = o.w_rank.find(c->name);
        return r ? *r : o.unknown;
    }
    return rank_of(o, c);
}

// Puts the child elements in the order of their ranks. An unknown child takes the highest rank
// seen before it, so it stays behind its neighbour. In w:rPr, the children w:b (2), unknown,
// w:rStyle (0) rank 2, 2, 0 and end as w:rStyle, w:b, unknown.
void sort_children(xmlNodePtr parent, const Order& o) {
    // Most containers are in order already: check before collecting.
    int last = -1;
    bool sorted = true;
    for (xmlNodePtr c = parent->children; c && sorted; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        int r = child_rank(o, parent, c);
        // With no ranked child before it, an unknown one counts as 0 and stays near the front.
        if (r == INT_MAX) r = std::max(last, 0);
        if (r < last) sorted = false;
        last = std::max(last, r);
    }
    if (sorted) return;
    std::vector<std::pair<int, xmlNodePtr>> items;
    // The same ranking as in the first pass, which stopped at the first child out of order, so it
    // starts over here.
    last = -1;
    for (xmlNodePtr c = parent->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        int r = child_rank(o, parent, c);
        if (r == INT_MAX) r = std::max(last, 0);
        last = std::max(last, r);
        items.emplace_back(r, c);
    }
    // Stable, so children of equal rank, such as several header references, keep their sequence.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Each element is moved to the end in turn, which leaves them in sorted order. Nodes that are
    // not elements are not moved and end up in front of them.
    for (auto& [r, c] : items) {
        xmlUnlinkNode(c);
        xmlAddChild(parent, c);
    }
}

}  // namespace

// Returns a string that lives as long as the program, or nullptr for an unknown prefix. "xml" is
// answered apart because XML binds it by itself and it never needs a declaration.
const char* namespace_of(std::string_view prefix) {
    if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
    for (const auto& p : kPrefixes)
        if (prefix == p.prefix) return p.uri;
    return nullptr;
}

// Network access is off and the parser's size limits are lifted for large parts. Its messages are
// silenced, so the exception is the only report. The caller owns the document and frees it with
// xmlFreeDoc.
xmlDocPtr parse(std::string_view bytes) {
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR |
                                      XML_PARSE_NOWARNING);
    if (!doc) throw base::ValueError("not a well-formed XML part");
    return doc;
}

namespace {

// Characters that stop a plain run of text: the end of the string, and
// those that need a reference in text (&, <, >, CR) or in attribute values
// (also ", LF and tab).
struct EscapeTable {
    bool text[256] = {};
    bool attr[256] = {};
    EscapeTable() {
        // The terminating NUL counts as a stop, so the scan in Writer::escaped needs no separate
        // length test.
        text[0] = attr[0] = true;
        for (unsigned char c : {'&', '<', '>', '\r'}) text[c] = attr[c] = true;
        for (unsigned char c : {'"', '\n', '\t'}) attr[c] = true;
    }
};
const EscapeTable kEscape;

// The output of one serialization: a buffer written through a pointer, and
// the qualified names met so far. Names are keyed by their namespace and
// name pointers, which stay put while the tree is written (names of a
// parsed document are shared through its dictionary, so the cache hits
// nearly always).
class Writer {
public:
    // Starts with at least 65536 bytes, however small the expected size.
    explicit Writer(std::size_t expected = 0) {
        buf_.resize(std::max<std::size_t>(expected, 1 << 16));
        p_ = buf_.data();
        end_ = p_ + buf_.size();
    }

    [[gnu::always_inline]] void put(char c) {
        need(1);
        *p_++ = c;
    }
    [[gnu::always_inline]] void put(const char* s, std::size_t n) {
        need(n);
        std::memcpy(p_, s, n);
        p_ += n;
    }
    void put(std::string_view s) { put(s.data(), s.size()); }
    void put(const xmlChar* s) {
        if (s) put(reinterpret_cast<const char*>(s), std::strlen(reinterpret_cast<const char*>(s)));
    }

    // Copies plain runs in one piece and replaces only the characters that stop them. The quote,
    // LF and tab cases can be reached only for attributes, since the text table does not stop
    // there. A null text writes nothing.
    void escaped(const xmlChar* text, bool attribute) {
        if (!text) return;
        const bool* stop = attribute ? kEscape.attr : kEscape.text;
        const unsigned char* s = text;
        for (;;) {
            const unsigned char* run = s;
            while (!stop[*s]) ++s;
            put(reinterpret_cast<const char*>(run), static_cast<std::size_t>(s - run));
            switch (*s) {
                case 0: return;
                case '&': put("&amp;", 5); break;
                case '<': put("&lt;", 4); break;
                case '>': put("&gt;", 4); break;
                case '\r': put("&#13;", 5); break;
                case '"': put("&quot;", 6); break;
                case '\n': put("&#10;", 5); break;
                // Only the tab is left at this point.
                default: put("&#9;", 4); break;
            }
            ++s;
        }
    }

    // "prefix:name" of an element, or ` prefix:name="` of an attribute.
    void name(xmlNsPtr ns, const xmlChar* local, bool attribute) {
        // Keyed by addresses, not by letters. The low bits are shifted out because aligned
        // pointers have them in common.
        std::size_t h = (reinterpret_cast<std::uintptr_t>(ns) >> 4) * 31u + (reinterpret_cast<std::uintptr_t>(local) >> 3) +
                        (attribute ? 7u : 0u);
        Name& e = names_[h & (kNames - 1)];
        // A slot holds one name, and a clash simply overwrites it. The comparison must cover all
        // three parts, as the same name is written differently for an element and an attribute.
        if (e.local != local || e.ns != ns || e.attribute != attribute) fill(e, ns, local, attribute);
        if (e.len <= sizeof e.text) {
            // Names are short: one fixed-size copy, the pointer moved by the length.
            need(sizeof e.text);
            std::memcpy(p_, e.text, sizeof e.text);
            p_ += e.len;
            return;
        }
        if (attribute) put(' ');
        if (ns && ns->prefix) {
            put(ns->prefix);
            put(':');
        }
        put(local);
        if (attribute) put("=\"", 2);
    }

    // Cuts the buffer to what was written and gives it away, so the writer cannot be used
    // afterwards.
    std::string finish() {
        buf_.resize(static_cast<std::size_t>(p_ - buf_.data()));
        return std::move(buf_);
    }

private:
    [[gnu::always_inline]] void need(std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n) grow(n);
    }
    // Resizing may move the buffer, so both pointers are set again from the saved offset. At least
    // doubling keeps the number of copies small.
    void grow(std::size_t n) {
        std::size_t used = static_cast<std::size_t>(p_ - buf_.data());
        buf_.resize(std::max(buf_.size() * 2, used + n + 4096));
        p_ = buf_.data() + used;
        end_ = buf_.data() + buf_.size();
    }

    struct Name {
        xmlNsPtr ns = nullptr;
        const xmlChar* local = nullptr;
        bool attribute = false;
        std::size_t len = 0;  // more than sizeof text: written piece by piece
        char text[48];
    };
    // Builds the text once for later hits: the attribute "w:val" becomes ` w:val="`, 8 characters.
    // A longer name than fits leaves only its length, which sends name() to the piecewise writing.
    static void fill(Name& e, xmlNsPtr ns, const xmlChar* local, bool attribute) {
        e.ns = ns;
        e.local = local;
        e.attribute = attribute;
        std::string t = attribute ? " " : "";
        if (ns && ns->prefix) {
            t += reinterpret_cast<const char*>(ns->prefix);
            t += ':';
        }
        t += reinterpret_cast<const char*>(local);
        if (attribute) t += "=\"";
        e.len = t.size();
        if (e.len <= sizeof e.text) std::memcpy(e.text, t.data(), e.len);
    }
    // Must be a power of two, as name() masks the hash with kNames - 1.
    static constexpr std::size_t kNames = 512;
    std::string buf_;
    // Points into buf_ at the next free byte, with end_ just past the last. Up to finish(),
    // buf_.size() is the room available and not the length written.
    char* p_;
    char* end_;
    // Makes the object tens of kilobytes large, which is why the callers create it on the heap.
    Name names_[kNames];
};

// Writes one node and everything below it, without changing the tree. It calls itself for child
// elements, so the depth of calls follows the nesting of the document. Node types without a case
// write nothing.
void dump_node(Writer& out, xmlNodePtr node) {
    switch (node->type) {
        case XML_TEXT_NODE:
            // Frozen content is markup already (libxml2's own mark for text
            // written without escaping).
            if (node->name == xmlStringTextNoenc)
                out.put(node->content);
            else
                out.escaped(node->content, false);
            return;
        case XML_CDATA_SECTION_NODE:
            out.put("<![CDATA[", 9);
            out.put(node->content);
            out.put("]]>", 3);
            return;
        case XML_COMMENT_NODE:
            out.put("<!--", 4);
            out.put(node->content);
            out.put("-->", 3);
            return;
        case XML_PI_NODE:
            out.put("<?", 2);
            out.put(node->name);
            if (node->content) {
                out.put(' ');
                out.put(node->content);
            }
            out.put("?>", 2);
            return;
        case XML_ENTITY_REF_NODE:
            out.put('&');
            out.put(node->name);
            out.put(';');
            return;
        case XML_ELEMENT_NODE: break;
        default: return;
    }
    out.put('<');
    out.name(node->ns, node->name, false);
    // Declarations are kept apart from attributes in libxml2, so they are written by their own
    // loop. One without a prefix becomes a plain xmlns.
    for (xmlNsPtr n = node->nsDef; n; n = n->next) {
        out.put(" xmlns", 6);
        if (n->prefix) {
            out.put(':');
            out.put(n->prefix);
        }
        out.put("=\"", 2);
        out.escaped(n->href, true);
        out.put('"');
    }
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        out.name(a->ns, a->name, true);
        // The value of an attribute is a list of child nodes; entity references among them are
        // written back as references. An empty list gives an empty value.
        for (xmlNodePtr t = a->children; t; t = t->next) {
            if (t->type == XML_TEXT_NODE) {
                out.escaped(t->content, true);
            } else if (t->type == XML_ENTITY_REF_NODE) {
                out.put('&');
                out.put(t->name);
                out.put(';');
            }
        }
        out.put('"');
    }
    // Only an element without child nodes takes the short form. One holding an empty text node is
    // written with a start tag and an end tag.
    if (!node->children) {
        out.put("/>", 2);
        return;
    }
    out.put('>');
    for (xmlNodePtr c = node->children; c; c = c->next) dump_node(out, c);
    out.put("</", 2);
    out.name(node->ns, node->name, false);
    out.put('>');
}

// The length of the frozen content below a node.
std::size_t frozen_size(xmlNodePtr node) {
    std::size_t n = 0;
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE && c->name == xmlStringTextNoenc && c->content)
            n += std::strlen(reinterpret_cast<const char*>(c->content));
        else if (c->type == XML_ELEMENT_NODE)
            n += frozen_size(c);
    }
    return n;
}

}  // namespace

std::string serialize(xmlDocPtr doc) {
    // A direct writer: the parts hold elements, attributes, text and the odd
    // comment; this is several times faster than the general dumper on
    // large documents. Frozen content, most of a long document, is known
    // in length: the buffer starts at it with room for the rest, rather
    // than doubling past the document's size (twice its size in memory).
    std::size_t frozen = 0;
    // Does not put children in order; that is the task of normalize_order(), which has to run
    // before this if the tree needs it.
    for (xmlNodePtr c = doc->children; c; c = c->next) frozen += frozen_size(c);
    // One eighth is added for the rest: 800000 frozen bytes start with a buffer of 900000.
    auto out = std::make_unique<Writer>(frozen + frozen / 8);
    out->put(std::string_view("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"));
    for (xmlNodePtr c = doc->children; c; c = c->next) {
        // A document type declaration is not carried over to the output.
        if (c->type == XML_DTD_NODE) continue;
        dump_node(*out, c);
        // Comments and processing instructions beside the root get a line of their own; nothing is
        // added after the root.
        if (c->type != XML_ELEMENT_NODE) out->put('\n');
    }
    return out->finish();
}

// Replaces the siblings from `first` to `last` with one text node holding their markup, which
// takes far less memory than the nodes. `last` must be `first` or a later sibling, as the loop
// ends only there. Pointers to the replaced nodes are dead afterwards, and child() or
// descendants() no longer find what they held.
void freeze(xmlNodePtr first, xmlNodePtr last) {
    auto out = std::make_unique<Writer>();
    for (xmlNodePtr n = first;; n = n->next) {
        // The last chance to sort: normalize_order() sees only a text node later on.
        normalize_order(n);
        dump_node(*out, n);
        if (n == last) break;
    }
    // Written with the prefixes the nodes carry but without declarations made further up, so those
    // must stay in place on the ancestors.
    const std::string text = out->finish();
    xmlNodePtr frozen = xmlNewDocTextLen(first->doc, reinterpret_cast<const xmlChar*>(text.data()),
                                         static_cast<int>(text.size()));
    // The mark itself. dump_node compares this very address, so the shared libxml2 constant must
    // be assigned and not a copy of its letters.
    frozen->name = xmlStringTextNoenc;
    // Replaced rather than added beside: libxml2 merges a text node added
    // next to another into it, which would escape or join the markup.
    xmlNodePtr stop = last->next;
    // Takes `first` out of the tree without freeing it. The end of the range was read before this,
    // while `last` was still certain to exist.
    xmlReplaceNode(first, frozen);
    xmlFreeNode(first);
    for (xmlNodePtr n = frozen->next; n != stop;) {
        // Read before the node is freed. With first == last the loop does not run at all.
        xmlNodePtr next = n->next;
        xmlUnlinkNode(n);
        xmlFreeNode(n);
        n = next;
    }
}

// Gives the markup of one node without an XML declaration and leaves the node in the tree, though
// with the children of its containers put in order.
std::string markup(xmlNodePtr node) {
    auto out = std::make_unique<Writer>();
    normalize_order(node);
    dump_node(*out, node);
    return out->finish();
}

// Escapes the way Writer::escaped does for text, for markup assembled by hand. Quotes stay as they
// are, so it is meant for content between tags and not for attribute values.
void append_escaped(std::string& out, std::string_view text) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '\r': entity = "&#13;"; break;
            // Goes on with the loop and leaves `run` where it is, so plain characters are copied
            // later in one piece. For "a<b" the stop at 1 appends "a" and "&lt;" and sets `run` to
            // 2; the last line appends "b".
            default: continue;
        }
        out.append(text.substr(run, i - run));
        out.append(entity);
        run = i + 1;
    }
    out.append(text.substr(run));
}

// Adds ready-made markup as frozen content at the end of `parent`. It is written out exactly as
// given, so it must be well formed, have its children in schema order and use prefixes declared on
// an ancestor.
void append_markup(xmlNodePtr parent, std::string_view markup) {
    xmlNodePtr frozen = xmlNewDocTextLen(parent->doc, reinterpret_cast<const xmlChar*>(markup.data()),
                                         static_cast<int>(markup.size()));
    frozen->name = xmlStringTextNoenc;
    // Linked by hand: libxml2 would merge it into a text node before it.
    frozen->parent = parent;
    // Both directions and the parent's `last` have to be set, or later additions and the freeing
    // of the tree would miss the node. Its own `next` is null from creation.
    frozen->prev = parent->last;
    if (parent->last)
        parent->last->next = frozen;
    else
        parent->children = frozen;
    parent->last = frozen;
}

// Creates a document with an empty root, and the caller owns it. The root's namespace is declared
// first under the prefix given; `prefixes` are declared on the root too, so that content added
// later finds them there.
xmlDocPtr new_document(std::string_view root_qname, const std::vector<std::string_view>& prefixes) {
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    auto [prefix, local] = split(root_qname);
    xmlNodePtr root = xmlNewDocNode(doc, nullptr, X(std::string(local)), nullptr);
    xmlDocSetRootElement(doc, root);
    if (!prefix.empty()) {
        const char* uri = namespace_of(prefix);
        if (!uri) throw base::ValueError("unknown XML namespace prefix: " + std::string(prefix));
        xmlNsPtr ns = xmlNewNs(root, reinterpret_cast<const xmlChar*>(uri), X(std::string(prefix)));
        xmlSetNs(root, ns);
    }
    // A namespace the root has already is found and not declared twice, so the root's own prefix
    // may be listed again.
    for (auto p : prefixes) find_or_declare(doc, root, p);
    return doc;
}

// The node belongs to the document's namespaces but is not linked into its tree; the caller links
// it, for instance with place(), or frees it. A missing declaration is added to the root.
xmlNodePtr create(xmlDocPtr doc, std::string_view qname) {
    auto [prefix, local] = split(qname);
    xmlNsPtr ns = find_or_declare(doc, nullptr, prefix);
    return xmlNewDocNode(doc, ns, X(std::string(local)), nullptr);
}

// Adds at the very end and ignores the schema order; insert() is the one that respects it.
xmlNodePtr append(xmlNodePtr parent, std::string_view qname) {
    auto [prefix, local] = split(qname);
    xmlNsPtr ns = find_or_declare(parent->doc, parent, prefix);
    xmlNodePtr node = xmlNewDocNode(parent->doc, ns, X(std::string(local)), nullptr);
    return xmlAddChild(parent, node);
}

// Links `child` before the first sibling of higher rank, so it comes after those of the same rank.
// A w:jc added to a w:pPr that holds w:ind and w:rPr lands between the two. The siblings are
// expected to be in order already; they are not sorted here.
xmlNodePtr place(xmlNodePtr parent, xmlNodePtr child) {
    xmlNodePtr first = parent->children;
    while (first && first->type != XML_ELEMENT_NODE) first = first->next;
    // Text and comments do not count as something to order against.
    if (!first) return xmlAddChild(parent, child);  // nothing to order against
    const Order* o = order_for(parent);
    if (!o) return xmlAddChild(parent, child);
    int r = child_rank(*o, parent, child);
    // Nothing is known about the child's position, so the end is as good as any; normalize_order()
    // will leave it after the child before it.
    if (r == INT_MAX) return xmlAddChild(parent, child);
    int last = -1;
    for (xmlNodePtr c = parent->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        int cr = child_rank(*o, parent, c);
        // Ranks unknown siblings as sort_children does, so that both agree on the order.
        if (cr == INT_MAX) cr = std::max(last, 0);
        last = std::max(last, cr);
        if (cr > r) return xmlAddPrevSibling(c, child);
    }
    return xmlAddChild(parent, child);
}

xmlNodePtr insert(xmlNodePtr parent, std::string_view qname) {
    auto [prefix, local] = split(qname);
    xmlNsPtr ns = find_or_declare(parent->doc, parent, prefix);
    xmlNodePtr node = xmlNewDocNode(parent->doc, ns, X(std::string(local)), nullptr);
    return place(parent, node);
}

// Returns the first direct child of that name. A null parent gives nullptr, so calls can be
// nested: child(child(p, "w:pPr"), "w:jc") needs no test in between.
xmlNodePtr child(xmlNodePtr parent, std::string_view qname) {
    if (!parent) return nullptr;
    auto [prefix, local] = split(qname);
    const char* uri = prefix.empty() ? nullptr : namespace_of(prefix);
    for (xmlNodePtr c = parent->children; c; c = c->next)
        if (matches_uri(c, prefix, uri, local)) return c;
    return nullptr;
}

// Searches before it declares anything, so a hit leaves the document unchanged. A new child goes
// to its schema position. The parent must not be null, unlike for child().
xmlNodePtr get_or_add(xmlNodePtr parent, std::string_view qname) {
    auto [prefix, local] = split(qname);
    const char* uri = prefix.empty() ? nullptr : namespace_of(prefix);
    for (xmlNodePtr c = parent->children; c; c = c->next)
        if (matches_uri(c, prefix, uri, local)) return c;
    xmlNsPtr ns = find_or_declare(parent->doc, parent, prefix);
    xmlNodePtr node = xmlNewDocNode(parent->doc, ns, X(std::string(local)), nullptr);
    return place(parent, node);
}

// An empty name selects all child elements. The list is a snapshot, which lets remove_children
// unlink nodes while it goes through it.
std::vector<xmlNodePtr> children(xmlNodePtr parent, std::string_view qname) {
    std::vector<xmlNodePtr> out;
    if (!parent) return out;
    auto [prefix, local] = split(qname);
    const char* uri = prefix.empty() ? nullptr : namespace_of(prefix);
    for (xmlNodePtr c = parent->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (qname.empty() || matches_uri(c, prefix, uri, local)) out.push_back(c);
    }
    return out;
}

// Lists matches in document order, without `node` itself. Frozen content is a text node to this
// walk, so elements inside it are not found.
std::vector<xmlNodePtr> descendants(xmlNodePtr node, std::string_view qname) {
    std::vector<xmlNodePtr> out;
    if (!node) return out;
    auto [prefix, local] = split(qname);
    const char* uri = prefix.empty() ? nullptr : namespace_of(prefix);
    // Iterative pre-order walk below node.
    xmlNodePtr cur = node->children;
    while (cur) {
        if (cur->type == XML_ELEMENT_NODE && matches_uri(cur, prefix, uri, local)) out.push_back(cur);
        // Going down is limited to elements, because other node types may use `children` for
        // something else, as entity references do.
        if (cur->children && cur->type == XML_ELEMENT_NODE) {
            cur = cur->children;
            continue;
        }
        // Climbs until an ancestor has a next sibling. Meeting `node` again means its subtree is
        // done; without that test the walk would run on into the siblings of `node`.
        while (cur && !cur->next) {
            cur = cur->parent;
            if (cur == node) return out;
        }
        if (cur) cur = cur->next;
    }
    return out;
}

// An empty name removes all child elements and leaves text in place. The nodes are freed, so
// pointers to them must not be used again.
void remove_children(xmlNodePtr parent, std::string_view qname) {
    for (xmlNodePtr c : children(parent, qname)) {
        xmlUnlinkNode(c);
        xmlFreeNode(c);
    }
}

bool is(xmlNodePtr node, std::string_view qname) {
    auto [prefix, local] = split(qname);
    return matches(node, prefix, local);
}

// The name with the document's own prefix, unlike canonical_qname, so the same element may give
// different strings in two documents. To test a name, is() is the better choice.
std::string qname(xmlNodePtr node) {
    if (!node) return {};
    std::string out;
    if (node->ns && node->ns->prefix) {
        out = reinterpret_cast<const char*>(node->ns->prefix);
        out += ':';
    }
    out += reinterpret_cast<const char*>(node->name);
    return out;
}

// Sets or replaces an attribute after passing the value through safe_text. Escaping is left to the
// serializer, so the value is given as plain text. A prefix neither known nor declared in scope
// throws ValueError.
void set_attr(xmlNodePtr node, std::string_view qname, std::string_view value) {
    auto [prefix, local] = split(qname);
    std::string l(local), v = safe_text(value);
    xmlNsPtr ns = nullptr;
    if (!prefix.empty()) {
        // Most attributes share their element's namespace ("w:val" on w:jc).
        const char* uri = namespace_of(prefix);
        if (uri && node->ns && node->ns->href && node->ns->prefix && same_name(node->ns->prefix, prefix) &&
            std::strcmp(reinterpret_cast<const char*>(node->ns->href), uri) == 0)
            ns = node->ns;
        else
            ns = find_or_declare(node->doc, node, prefix);
    }
    // Look for the attribute here; a new one is created directly, which is
    // much cheaper than the general setter on large documents.
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        if (!same_name(a->name, l)) continue;
        // Compares URIs, since the same namespace may be declared twice under different pointers.
        bool same_ns = ns ? (a->ns && a->ns->href && std::strcmp(reinterpret_cast<const char*>(a->ns->href),
                                                                 reinterpret_cast<const char*>(ns->href)) == 0)
                          : a->ns == nullptr;
        if (!same_ns) continue;
        // The same value again (widths set once more by a later call): leave it.
        if (a->children && !a->children->next && a->children->type == XML_TEXT_NODE && a->children->content &&
            std::strcmp(reinterpret_cast<const char*>(a->children->content), v.c_str()) == 0)
            return;
        if (ns)
            xmlSetNsProp(node, ns, X(l), X(v));
        else
            xmlSetProp(node, X(l), X(v));
        return;
    }
    // These calls add without looking for an attribute of the same name. The loop above has shown
    // there is none; without it the element could get the same attribute twice.
    if (ns)
        xmlNewNsProp(node, ns, X(l), X(v));
    else
        xmlNewProp(node, X(l), X(v));
}

// Tells a missing attribute (nullopt) from an empty one (empty string). A prefix that is not in
// kPrefixes gives nullopt even if the document declares it.
std::optional<std::string> attr(xmlNodePtr node, std::string_view qname) {
    if (!node) return std::nullopt;
    auto [prefix, local] = split(qname);
    std::string l(local);
    xmlChar* v = nullptr;
    if (prefix.empty()) {
        v = xmlGetNoNsProp(node, X(l));
    } else {
        const char* uri = namespace_of(prefix);
        if (!uri) return std::nullopt;
        v = xmlGetNsProp(node, X(l), reinterpret_cast<const xmlChar*>(uri));
    }
    if (!v) return std::nullopt;
    std::string out(reinterpret_cast<const char*>(v));
    // libxml2 returns a copy of the value, which has to be released with its own function.
    xmlFree(v);
    return out;
}

// Does nothing when the attribute is absent or the prefix is unknown. xmlRemoveProp also frees the
// attribute.
void remove_attr(xmlNodePtr node, std::string_view qname) {
    auto [prefix, local] = split(qname);
    std::string l(local);
    xmlAttrPtr a = nullptr;
    if (prefix.empty()) {
        a = xmlHasNsProp(node, X(l), nullptr);
    } else if (const char* uri = namespace_of(prefix)) {
        a = xmlHasNsProp(node, X(l), reinterpret_cast<const xmlChar*>(uri));
    }
    if (a) xmlRemoveProp(a);
}

// Joins the text of all nodes below. Frozen content comes back as its markup, tags included,
// because libxml2 sees it as ordinary text.
std::string text(xmlNodePtr node) {
    if (!node) return {};
    xmlChar* c = xmlNodeGetContent(node);
    if (!c) return {};
    std::string out(reinterpret_cast<const char*>(c));
    xmlFree(c);
    return out;
}

// Removes and frees everything inside the element, child elements too, and leaves one text node.
void set_text(xmlNodePtr node, std::string_view text) {
    // xmlNodeSetContentLen expects entity-encoded input; add a raw text node.
    while (node->children) {
        xmlNodePtr c = node->children;
        xmlUnlinkNode(c);
        xmlFreeNode(c);
    }
    std::string safe = safe_text(text);
    xmlNodePtr t = xmlNewDocTextLen(node->doc, reinterpret_cast<const xmlChar*>(safe.data()),
                                    static_cast<int>(safe.size()));
    xmlAddChild(node, t);
}

// Parses in the context of the root, so the fragment may use the prefixes declared there without
// declaring them again. Returns the first element, unlinked, for the caller to place; other nodes,
// including further elements, are freed. A fragment with text alone throws.
xmlNodePtr parse_fragment(xmlDocPtr doc, std::string_view xml_text) {
    xmlNodePtr root = xmlDocGetRootElement(doc);
    xmlNodePtr list = nullptr;
    xmlParserErrors err = xmlParseInNodeContext(root, xml_text.data(), static_cast<int>(xml_text.size()),
                                                XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NONET, &list);
    if (err != XML_ERR_OK || !list) {
        if (list) xmlFreeNodeList(list);
        throw base::ValueError("not a well-formed XML fragment");
    }
    xmlNodePtr element = nullptr;
    for (xmlNodePtr c = list; c;) {
        // Read first, as unlinking clears the link to the next node.
        xmlNodePtr next = c->next;
        xmlUnlinkNode(c);
        if (!element && c->type == XML_ELEMENT_NODE)
            element = c;
        else
            xmlFreeNode(c);
        c = next;
    }
    if (!element) throw base::ValueError("XML fragment holds no element");
    return element;
}

namespace {
// A cheap test that rules out most elements before the table lookup: every
// sortable container's local name ends in "Pr" or starts with one of a few
// letters and is five or more characters long.
bool may_be_container(const xmlChar* name) {
    std::size_t n = std::strlen(reinterpret_cast<const char*>(name));
    // Wrong hits cost only a look-up, but a miss means the container is never sorted. A new
    // sortable entry in orders() must therefore pass this test: "pBdr", for example, passes by its
    // length of 4 and its first letter.
    if (n >= 3 && name[n - 2] == 'P' && name[n - 1] == 'r') return true;
    if (n < 4) return false;
    switch (name[0]) {
        case 't': case 'p': case 's': case 'd': case 'r': return true;
        default: return false;
    }
}

// `w_ns` is the last namespace found to be the main one: no namespace is
// freed while the tree is put in order, so the pointer stays good for the
// whole walk and spares comparing the namespace name on every container.
void normalize_below(xmlNodePtr n, xmlNsPtr& w_ns) {
    if (may_be_container(n->name)) {
        const Order* const* o = w_orders().find(n->name);
        // Content holders such as w:p have a table too but are skipped here, as sorting would move
        // content; only place() uses theirs.
        if (o && (*o)->sortable && n->ns && (n->ns == w_ns || in_w(n))) {
            w_ns = n->ns;
            // Done before the loop below, which then walks the children in their final order.
            // Sorting moves only direct children, so the levels below are unaffected.
            sort_children(n, **o);
        }
    }
    for (xmlNodePtr c = n->children; c; c = c->next) {
        // An element without children has nothing to sort and nothing below it.
        if (c->type != XML_ELEMENT_NODE || !c->children) continue;
        if (c->children->type == XML_TEXT_NODE && !c->children->next) continue;  // w:t and the like
        normalize_below(c, w_ns);
    }
}
}  // namespace

// Sorts the containers of a whole subtree, `root` included. Null and nodes that are not elements
// are ignored, which lets freeze() pass any sibling. Running it again changes nothing, as
// sort_children returns early on sorted children.
void normalize_order(xmlNodePtr root) {
    xmlNsPtr w_ns = nullptr;
    if (root && root->type == XML_ELEMENT_NODE) normalize_below(root, w_ns);
}

// Looks up the tables by canonical names. Returns -1 for an unlisted parent or child and does not
// apply the rank that unknown children get in place().
int order_rank(std::string_view parent_qname, std::string_view child_qname) {
    const auto& t = orders();
    auto it = t.find(std::string(parent_qname));
    if (it == t.end()) return -1;
    auto jt = it->second.rank.find(std::string(child_qname));
    return jt == it->second.rank.end() ? -1 : jt->second;
}

}  // namespace corvane::office::xml

namespace corvane::office::xml {

// For text put into markup by hand. It cleans the text with safe_text first and also replaces the
// double quote, so the result fits between double quotes as well as between tags. Tabs and line
// breaks pass unchanged.
std::string escape(std::string_view text) {
    const std::string safe = safe_text(text);
    std::string out;
    out.reserve(safe.size() + 16);
    for (char c : safe) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace corvane::office::xml
