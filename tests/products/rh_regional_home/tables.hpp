#pragma once
// The tables of a written review document or deck as a reader finds them,
// for the tests that read the documents of the whole-region sample home.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/ooxml.hpp"

namespace rh_tables {

namespace fs = std::filesystem;
using corvane::testing::ooxml::Xml;

// One table of a written document: its caption (the text after "Table N: ",
// empty when it has none) and its cells, the header row first.
struct Table {
    std::string caption;
    std::vector<std::vector<std::string>> rows;
};

// A cell's text, its paragraphs and line breaks as new lines (a tile is
// "41", a break, then "facilities reviewed"); `ns` is the prefix of the
// package's markup ("w" in Word, "a" in a deck).
inline std::string cell_text(const Xml& x, xmlNodePtr cell, const std::string& ns) {
    std::string out;
    bool first = true;
    for (xmlNodePtr p : x.nodes(".//" + ns + ":p", cell)) {
        if (!first) out += "\n";
        first = false;
        for (xmlNodePtr piece : x.nodes(".//" + ns + ":t | .//" + ns + ":br", p)) {
            if (std::strcmp(reinterpret_cast<const char*>(piece->name), "br") == 0) {
                out += "\n";
            } else {
                xmlChar* text = xmlNodeGetContent(piece);
                if (text != nullptr) out += reinterpret_cast<const char*>(text);
                xmlFree(text);
            }
        }
    }
    return out;
}

// The cells of a table, row by row.
inline std::vector<std::vector<std::string>> table_rows(const Xml& x, xmlNodePtr tbl, const std::string& ns) {
    std::vector<std::vector<std::string>> rows;
    for (xmlNodePtr tr : x.nodes(ns + ":tr", tbl)) {
        std::vector<std::string> row;
        for (xmlNodePtr tc : x.nodes(ns + ":tc", tr)) row.push_back(cell_text(x, tc, ns));
        rows.push_back(std::move(row));
    }
    return rows;
}

inline std::string caption_of(std::string text) {
    const std::size_t colon = text.find(": ");
    if (text.rfind("Table", 0) != 0 || colon == std::string::npos) return {};
    return text.substr(colon + 2);
}

// Every table of a Word document's body, each with the caption paragraph
// written right above it.
inline std::vector<Table> word_tables(const Xml& body) {
    std::vector<Table> out;
    for (xmlNodePtr tbl : body.nodes("//w:tbl[not(ancestor::w:tbl)]"))
        out.push_back({caption_of(body.str("string(preceding-sibling::w:p[1])", tbl)), table_rows(body, tbl, "w")});
    return out;
}

// Every table of every slide of a deck, each with its slide's title.
inline std::vector<Table> deck_tables(const fs::path& pptx) {
    std::vector<Table> out;
    const auto names = corvane::testing::ooxml::zip_names(pptx);
    for (std::size_t k = 1;; ++k) {
        const std::string name = "ppt/slides/slide" + std::to_string(k) + ".xml";
        if (std::find(names.begin(), names.end(), name) == names.end()) break;
        Xml slide(pptx, name);
        const std::string title = slide.str("string((//p:sp)[1])");
        for (xmlNodePtr tbl : slide.nodes("//a:tbl")) out.push_back({title, table_rows(slide, tbl, "a")});
    }
    return out;
}

// A cell as compared: its grade symbol and spaces taken off.
inline std::string plain(std::string text) {
    for (const char* mark : {"\u2714 ", "\u2716 ", "! ", "\u2013 ", "**"}) {
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, std::strlen(mark));
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n')) text.erase(0, 1);
    return text;
}

// The first number of a text, thousands separators (",", narrow no-break
// space) skipped; none for the dash or no digit.
inline std::optional<double> figure(const std::string& text) {
    std::string digits;
    bool started = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            started = true;
        } else if (started && c == '.' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
            digits += c;
        } else if (started && c == ',' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
        } else if (started && text.compare(i, 3, "\u202F") == 0) {
            i += 2;
        } else if (started) {
            break;
        }
    }
    if (digits.empty()) return std::nullopt;
    return std::stod(digits);
}

inline const Table* find_table(const std::vector<Table>& tables, const std::string& caption_start) {
    for (const auto& table : tables)
        if (table.caption.rfind(caption_start, 0) == 0) return &table;
    return nullptr;
}

inline int column(const Table& table, const std::string& header) {
    const auto& head = table.rows.front();
    for (std::size_t c = 0; c < head.size(); ++c)
        if (head[c] == header) return static_cast<int>(c);
    return -1;
}

// ---- the review's Markdown

// The lines of a text, the last one too when it ends with none.
inline std::vector<std::string> markdown_lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// The cells of a Markdown table line ("| a | b |").
inline std::vector<std::string> markdown_cells(const std::string& line) {
    std::vector<std::string> out;
    const std::string inner = line.substr(2, line.size() - 4);
    std::size_t at = 0;
    for (std::size_t bar; (bar = inner.find(" | ", at)) != std::string::npos; at = bar + 3)
        out.push_back(inner.substr(at, bar - at));
    out.push_back(inner.substr(at));
    return out;
}

// Every table of the Markdown: its caption (the "*Table: …*" line) and its
// rows, the header first.
inline std::vector<Table> markdown_tables(const std::vector<std::string>& lines) {
    std::vector<Table> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("*Table: ", 0) != 0) continue;
        Table table{lines[i].substr(8, lines[i].size() - 9), {}};
        std::size_t k = i + 1;
        if (k < lines.size() && lines[k] == "[[MATRIX]]") ++k;
        for (; k < lines.size() && lines[k].rfind("|", 0) == 0; ++k)
            if (lines[k].rfind("|---", 0) != 0) table.rows.push_back(markdown_cells(lines[k]));
        if (!table.rows.empty()) out.push_back(std::move(table));
    }
    return out;
}

}  // namespace rh_tables
