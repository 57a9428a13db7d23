#pragma once
// What keeps a heading or a caption of an EPI Word document with what it
// introduces, read back from word/document.xml.
#include <string>
#include <vector>

#include "support/ooxml.hpp"

namespace corvane::testing::epi {

// The paragraphs of the body that could end a page apart from what they
// introduce: a heading or a table's caption without keep-with-next, a
// figure not kept with its caption below it, and any paragraph between a
// heading and the table it opens (a few paragraphs on, no page marker
// between) that lets the heading go without its table.
inline std::vector<std::string> stranded_paragraphs(const corvane::testing::ooxml::Xml& body) {
    constexpr std::size_t kLead = 5;
    const auto style = [&](xmlNodePtr n) { return body.str("string(w:pPr/w:pStyle/@w:val)", n); };
    const auto kept = [&](xmlNodePtr n) { return body.count("w:pPr/w:keepNext", n) > 0; };
    const auto text = [&](xmlNodePtr n) { return body.str("string(.)", n); };
    const std::vector<xmlNodePtr> blocks = body.nodes("//w:body/*[self::w:p or self::w:tbl]");
    std::vector<std::string> out;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const xmlNodePtr b = blocks[i];
        if (body.count("self::w:tbl", b) > 0) continue;
        const std::string st = style(b);
        if ((st.starts_with("Heading") || (st == "Caption" && text(b).starts_with("Table"))) && !kept(b))
            out.push_back("not kept: " + text(b));
        if (st == "Caption" && text(b).starts_with("Figure") && i > 0 &&
            body.count(".//w:drawing", blocks[i - 1]) > 0 && !kept(blocks[i - 1]))
            out.push_back("figure apart from its caption: " + text(b));
        if (!st.starts_with("Heading")) continue;
        std::size_t j = i + 1;
        while (j < blocks.size() && j <= i + kLead && body.count("self::w:p[not(w:pPr/w:sectPr)]", blocks[j]) > 0) ++j;
        if (j < blocks.size() && j <= i + kLead && body.count("self::w:tbl", blocks[j]) > 0)
            for (std::size_t k = i + 1; k < j; ++k)
                if (!kept(blocks[k])) out.push_back("after " + text(b) + ", not kept: " + text(blocks[k]));
    }
    return out;
}

}  // namespace corvane::testing::epi
