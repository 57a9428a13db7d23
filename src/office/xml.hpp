#pragma once
// libxml2 helpers for the OOXML writers: elements named by qualified name
// ("w:pPr") with the well-known prefixes mapped to their namespaces, child
// lookup, attributes, text, and insertion of property children in the order
// the schema gives them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <libxml/tree.h>

namespace corvane::office::xml {

// The namespace name for a well-known prefix ("w", "r", "wp", "a", "pic",
// "c", "p", "v", "o", "w10", "mc", "xml", "cp", "dc", "dcterms", ...), or
// nullptr.
const char* namespace_of(std::string_view prefix);

// Parses XML bytes; base::ValueError when not well-formed.
xmlDocPtr parse(std::string_view bytes);
// Serializes with an XML declaration (UTF-8, standalone="yes").
std::string serialize(xmlDocPtr doc);
// Replaces the sibling elements first..last (in order, `last` reached from
// `first`) with the text they serialize to, put in order first and written
// as it stands when the document is saved: for finished content that is
// never looked into again (the rows of a long table), whose nodes would
// otherwise hold many times its size until the document goes. Readers of
// the tree no longer see the elements.
void freeze(xmlNodePtr first, xmlNodePtr last);
// The piecewise form of freeze, for content written as text from the start:
// the text an element serializes to (its children put in order first), the
// way a text node's content is written, and text added as the last child
// of `parent`, written as it stands when the document is saved.
std::string markup(xmlNodePtr node);
void append_escaped(std::string& out, std::string_view text);
void append_markup(xmlNodePtr parent, std::string_view markup);
// A new document whose root is `qname`, declaring the namespaces of the
// given prefixes on it (the root's own prefix always).
xmlDocPtr new_document(std::string_view root_qname, const std::vector<std::string_view>& prefixes = {});

// Creates an element named `qname` in `doc` (not linked anywhere). The
// prefix's namespace is taken from those declared on the document root,
// and declared on the root when missing.
xmlNodePtr create(xmlDocPtr doc, std::string_view qname);
// Creates `qname` and appends it as the last child of parent.
xmlNodePtr append(xmlNodePtr parent, std::string_view qname);
// Creates `qname` and inserts it among parent's children in schema order.
xmlNodePtr insert(xmlNodePtr parent, std::string_view qname);
// Links an existing (unlinked) node under parent in schema order.
xmlNodePtr place(xmlNodePtr parent, xmlNodePtr child);
// The first child named qname, or nullptr.
xmlNodePtr child(xmlNodePtr parent, std::string_view qname);
// The first child named qname, created in schema order when missing.
xmlNodePtr get_or_add(xmlNodePtr parent, std::string_view qname);
// Every child element named qname (every element child when qname is empty).
std::vector<xmlNodePtr> children(xmlNodePtr parent, std::string_view qname = {});
// Every descendant element named qname, in document order.
std::vector<xmlNodePtr> descendants(xmlNodePtr node, std::string_view qname);
// Removes (and frees) every child named qname.
void remove_children(xmlNodePtr parent, std::string_view qname);
// True when node is an element named qname.
bool is(xmlNodePtr node, std::string_view qname);
// "w:p" style name of an element (its prefix as declared; empty prefix
// gives the local name alone).
std::string qname(xmlNodePtr node);

// Attributes by qualified name ("w:val", "r:id", "xml:space" or a plain
// "cx").
void set_attr(xmlNodePtr node, std::string_view qname, std::string_view value);
std::optional<std::string> attr(xmlNodePtr node, std::string_view qname);
void remove_attr(xmlNodePtr node, std::string_view qname);

// Text as XML can carry it: invalid UTF-8 replaced, and the control
// characters XML 1.0 forbids (all below 0x20 but tab, line feed and carriage
// return) dropped, so that no value from the data makes a part unreadable.
// set_text and set_attr apply it.
std::string safe_text(std::string_view text);
// safe_text, then escaped for element text or a double-quoted attribute
// value of XML written as text (& < > ").
std::string escape(std::string_view text);

// The text of an element and every element below it.
std::string text(xmlNodePtr node);
// Replaces the element's children with one text node.
void set_text(xmlNodePtr node, std::string_view text);

// Parses an XML fragment (one element, namespaces declared in it or known
// to the document root) into a node owned by `doc`, not linked anywhere.
xmlNodePtr parse_fragment(xmlDocPtr doc, std::string_view xml_text);

// Puts the children of every property container below `root` (w:pPr,
// w:rPr, w:tblPr, w:tcPr, w:trPr, w:sectPr, border holders, ...) in schema
// order, keeping the relative order of equal-ranked children. The writers
// run it before saving, so raw elements added in any order still give a
// valid document.
void normalize_order(xmlNodePtr root);

// Position of a child name in its parent's schema order, or -1 when either
// is not in the order tables.
int order_rank(std::string_view parent_qname, std::string_view child_qname);

}  // namespace corvane::office::xml
