#pragma once
// A saved deck slide's table read back row by row, and its texts.
#include <string>
#include <vector>

#include "support/ooxml.hpp"

namespace corvane::testing::epi {

// The cell texts of a slide's table, row by row.
inline std::vector<std::vector<std::string>> table_rows(const ooxml::Xml& slide) {
    std::vector<std::vector<std::string>> out;
    for (xmlNodePtr tr : slide.nodes("//a:tbl/a:tr")) {
        std::vector<std::string> row;
        for (xmlNodePtr tc : slide.nodes("a:tc", tr)) row.push_back(slide.str("string(.)", tc));
        out.push_back(std::move(row));
    }
    return out;
}

// Every paragraph's text of a slide, each followed by a line feed.
inline std::string slide_paragraphs(const ooxml::Xml& slide) {
    std::string out;
    for (xmlNodePtr p : slide.nodes("//a:p")) out += slide.str("string(.)", p) + "\n";
    return out;
}

}  // namespace corvane::testing::epi
