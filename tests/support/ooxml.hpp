#pragma once
// Reading a written OOXML package back as a reader would: the zip entries
// through libzip and each XML part through libxml2, queried with XPath
// with the usual prefixes registered.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <libxml/tree.h>
#include <libxml/xpath.h>

namespace corvane::testing::ooxml {

// The bytes of one zip entry; throws std::runtime_error when the file cannot
// be opened or the entry is missing or unreadable.
std::string zip_entry(const std::filesystem::path& file, const std::string& name);
// The same, or nullopt when the file cannot be opened or has no such entry.
std::optional<std::string> try_zip_entry(const std::filesystem::path& file, const std::string& name);
// The entry names of a zip file in stored order; throws when it cannot be opened.
std::vector<std::string> zip_names(const std::filesystem::path& file);
// Every entry of a zip file, name -> bytes; throws when it cannot be opened.
std::map<std::string, std::string> unzip(const std::filesystem::path& file);
// Writes a zip file holding the given entries in order (a later entry of the
// same name replaces an earlier one); throws when it cannot be written.
void write_zip(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& entries);

// One XML part with the prefixes w, r, wp, a, pic, c, p, rel, ct, cp, dc,
// dcterms, x and s (both SpreadsheetML main) and xml registered. Expressions
// are evaluated at the root element unless a node is given.
class Xml {
public:
    // Parses the bytes; throws std::runtime_error when not well-formed.
    explicit Xml(const std::string& bytes);
    // Parses one entry of a zip file; throws when missing or not well-formed.
    Xml(const std::filesystem::path& file, const std::string& entry);
    // Never throws on a missing entry or malformed bytes: ok() says whether the
    // part was read and parsed, text() holds the bytes read ("" when missing).
    // Queries on a part that is not ok() throw.
    static Xml lenient(const std::string& bytes);
    static Xml lenient(const std::filesystem::path& file, const std::string& entry);
    ~Xml();
    Xml(Xml&& other) noexcept;
    Xml& operator=(Xml&&) = delete;
    Xml(const Xml&) = delete;
    Xml& operator=(const Xml&) = delete;

    bool ok() const { return doc_ != nullptr; }
    const std::string& text() const { return text_; }

    // The string value of an expression (the first node's text for a node set).
    std::string str(const std::string& expr, xmlNodePtr at = nullptr) const;
    double number(const std::string& expr, xmlNodePtr at = nullptr) const;
    // Number of nodes an expression selects (0 when it is not a node set).
    int count(const std::string& expr, xmlNodePtr at = nullptr) const;
    std::vector<xmlNodePtr> nodes(const std::string& expr, xmlNodePtr at = nullptr) const;
    // The string values of every node of a node set.
    std::vector<std::string> strs(const std::string& expr, xmlNodePtr at = nullptr) const;
    // Local names of the element children of a node, in order.
    static std::vector<std::string> child_names(xmlNodePtr n);
    // Local names of the element children of the first node an expression
    // selects; empty when it selects none.
    std::vector<std::string> child_names(const std::string& expr) const;
    // Attribute names of a node, in order ("w:val" style, prefix included).
    static std::vector<std::string> attr_names(xmlNodePtr n);
    xmlDocPtr doc() const { return doc_; }

private:
    Xml() = default;
    void parse(bool strict);
    xmlXPathObjectPtr eval(const std::string& expr, xmlNodePtr at) const;

    std::string text_;
    xmlDocPtr doc_ = nullptr;
    xmlXPathContextPtr ctx_ = nullptr;
};

// Every text run of every slide of a deck, one a line, in the order of the
// zip's entries.
std::string slide_texts(const std::filesystem::path& pptx);

}  // namespace corvane::testing::ooxml
