#pragma once
// Reading a saved .docx back as a reader would: the zip entries through
// libzip and each XML part through libxml2, queried with XPath.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <zip.h>

#include "office/docx.hpp"
#include "support/support.hpp"

namespace corvane::testing::docx_read {

// The bytes of one zip entry; throws when the entry is missing.
inline std::string zip_entry(const std::filesystem::path& file, const std::string& name) {
    int err = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &err);
    if (!z) throw std::runtime_error("cannot open " + file.string());
    zip_stat_t st;
    if (zip_stat(z, name.c_str(), 0, &st) != 0) {
        zip_close(z);
        throw std::runtime_error("no entry " + name + " in " + file.string());
    }
    zip_file_t* f = zip_fopen(z, name.c_str(), 0);
    std::string out(st.size, '\0');
    zip_int64_t got = f ? zip_fread(f, out.data(), st.size) : -1;
    if (f) zip_fclose(f);
    zip_close(z);
    if (got != static_cast<zip_int64_t>(st.size)) throw std::runtime_error("cannot read " + name);
    return out;
}

inline std::vector<std::string> zip_names(const std::filesystem::path& file) {
    int err = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &err);
    if (!z) throw std::runtime_error("cannot open " + file.string());
    std::vector<std::string> out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) out.emplace_back(zip_get_name(z, i, 0));
    zip_close(z);
    return out;
}

// One XML part with the OOXML prefixes registered for XPath.
class Xml {
public:
    explicit Xml(const std::string& bytes) {
        doc_ = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "part.xml", nullptr, XML_PARSE_NONET);
        if (!doc_) throw std::runtime_error("part is not well-formed XML");
        ctx_ = xmlXPathNewContext(doc_);
        const char* ns[][2] = {
            {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
            {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
            {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
            {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
            {"pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
            {"c", "http://schemas.openxmlformats.org/drawingml/2006/chart"},
            {"rel", "http://schemas.openxmlformats.org/package/2006/relationships"},
            {"xml", "http://www.w3.org/XML/1998/namespace"},
        };
        for (auto& [p, uri] : ns)
            xmlXPathRegisterNs(ctx_, reinterpret_cast<const xmlChar*>(p), reinterpret_cast<const xmlChar*>(uri));
    }
    Xml(const std::filesystem::path& file, const std::string& entry) : Xml(zip_entry(file, entry)) {}
    ~Xml() {
        if (ctx_) xmlXPathFreeContext(ctx_);
        if (doc_) xmlFreeDoc(doc_);
    }
    Xml(const Xml&) = delete;
    Xml& operator=(const Xml&) = delete;

    // The string value of an expression (the first node's text for a node set).
    std::string str(const std::string& expr, xmlNodePtr at = nullptr) const {
        xmlXPathObjectPtr o = eval(expr, at);
        xmlChar* s = xmlXPathCastToString(o);
        std::string out = s ? reinterpret_cast<const char*>(s) : "";
        xmlFree(s);
        xmlXPathFreeObject(o);
        return out;
    }
    double number(const std::string& expr, xmlNodePtr at = nullptr) const {
        xmlXPathObjectPtr o = eval(expr, at);
        double v = xmlXPathCastToNumber(o);
        xmlXPathFreeObject(o);
        return v;
    }
    int count(const std::string& expr, xmlNodePtr at = nullptr) const {
        return static_cast<int>(number("count(" + expr + ")", at));
    }
    std::vector<xmlNodePtr> nodes(const std::string& expr, xmlNodePtr at = nullptr) const {
        xmlXPathObjectPtr o = eval(expr, at);
        std::vector<xmlNodePtr> out;
        if (o->nodesetval)
            for (int i = 0; i < o->nodesetval->nodeNr; ++i) out.push_back(o->nodesetval->nodeTab[i]);
        xmlXPathFreeObject(o);
        return out;
    }
    // The string values of every node of a node set.
    std::vector<std::string> strs(const std::string& expr, xmlNodePtr at = nullptr) const {
        std::vector<std::string> out;
        for (xmlNodePtr n : nodes(expr, at)) {
            xmlChar* s = xmlNodeGetContent(n);
            out.emplace_back(s ? reinterpret_cast<const char*>(s) : "");
            xmlFree(s);
        }
        return out;
    }
    // Local names of the element children of a node, in order.
    static std::vector<std::string> child_names(xmlNodePtr n) {
        std::vector<std::string> out;
        for (xmlNodePtr c = n ? n->children : nullptr; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE) out.emplace_back(reinterpret_cast<const char*>(c->name));
        return out;
    }
    // Attribute names of a node, in order ("w:val" style, prefix included).
    static std::vector<std::string> attr_names(xmlNodePtr n) {
        std::vector<std::string> out;
        for (xmlAttrPtr a = n ? n->properties : nullptr; a; a = a->next) {
            std::string name = a->ns && a->ns->prefix ? std::string(reinterpret_cast<const char*>(a->ns->prefix)) + ":" : "";
            out.push_back(name + reinterpret_cast<const char*>(a->name));
        }
        return out;
    }
    xmlDocPtr doc() const { return doc_; }

private:
    xmlXPathObjectPtr eval(const std::string& expr, xmlNodePtr at) const {
        ctx_->node = at ? at : xmlDocGetRootElement(doc_);
        xmlXPathObjectPtr o = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr.c_str()), ctx_);
        if (!o) throw std::runtime_error("bad XPath: " + expr);
        return o;
    }
    xmlDocPtr doc_ = nullptr;
    xmlXPathContextPtr ctx_ = nullptr;
};

// Saves the document under build/test-output/render/<name> and returns the
// path, so the file can be opened after the run.
inline std::filesystem::path save_output(office::docx::Document& document, const std::string& name) {
    std::filesystem::path out = output_dir("render") / name;
    document.save(out);
    return out;
}

}  // namespace corvane::testing::docx_read
