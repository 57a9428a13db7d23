#pragma once
// Sample documents and readers shared by the word-processing tests: each
// writer puts one document that exercises a group of features into a
// folder, and the rendering test converts every one of them.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "office/chart.hpp"

namespace corvane::office::samples {

// A PNG of the given size (drawn with cairo) and a small JPEG (34 x 47 px).
std::string png(int width, int height);
std::string jpeg();
// A two-series chart with an absent value.
BarChart chart();

std::filesystem::path write_text_document(const std::filesystem::path& dir);
std::filesystem::path write_table_document(const std::filesystem::path& dir);
std::filesystem::path write_section_document(const std::filesystem::path& dir);
std::filesystem::path write_picture_document(const std::filesystem::path& dir);
std::filesystem::path write_chart_document(const std::filesystem::path& dir);
// All of the above.
std::vector<std::filesystem::path> write_all(const std::filesystem::path& dir);

// The entries of a zip file (libzip), name -> bytes.
std::map<std::string, std::string> unzip(const std::filesystem::path& path);

// One XML part parsed, queried by XPath with the usual prefixes (w, r, wp,
// a, pic, c, ct, rel, cp, dc, dcterms, x for SpreadsheetML).
class XmlView {
public:
    explicit XmlView(const std::string& bytes);
    ~XmlView();
    XmlView(const XmlView&) = delete;
    XmlView& operator=(const XmlView&) = delete;
    std::vector<xmlNodePtr> nodes(const std::string& xpath) const;
    int count(const std::string& xpath) const;
    // The string value of an XPath expression ("string(//w:t)").
    std::string value(const std::string& xpath) const;
    // Local names of the element children of the first node matched.
    std::vector<std::string> child_names(const std::string& xpath) const;

private:
    xmlDocPtr doc_;
    xmlXPathContextPtr ctx_;
};

}  // namespace corvane::office::samples
