// Frozen content: elements replaced by the text they serialize to, written
// unchanged when the part is saved.
#include <gtest/gtest.h>

#include "office/xml.hpp"

namespace xml = corvane::office::xml;

namespace {

// A body of five paragraphs, each a run with properties added out of
// schema order and a text that needs escaping.
xmlDocPtr sample() {
    xmlDocPtr doc = xml::new_document("w:document", {"w", "r"});
    xmlNodePtr body = xml::append(xmlDocGetRootElement(doc), "w:body");
    for (int i = 0; i < 5; ++i) {
        xmlNodePtr p = xml::append(body, "w:p");
        xmlNodePtr r = xml::append(p, "w:r");
        xmlNodePtr pr = xml::append(r, "w:rPr");
        xml::set_attr(xml::append(pr, "w:sz"), "w:val", "20");
        xml::set_attr(xml::append(pr, "w:rFonts"), "w:ascii", "Arial \"A\"");
        xml::set_text(xml::append(r, "w:t"), "row " + std::to_string(i) + " <&> \t end");
    }
    return doc;
}

std::vector<xmlNodePtr> paragraphs(xmlDocPtr doc) {
    return xml::children(xml::child(xmlDocGetRootElement(doc), "w:body"), "w:p");
}

}  // namespace

TEST(XmlFreeze, WritesWhatTheElementsWouldHave) {
    struct Case {
        std::size_t first, last;
    };
    for (const Case c : {Case{0, 0}, Case{1, 3}, Case{0, 4}, Case{4, 4}}) {
        xmlDocPtr doc = sample();
        xml::normalize_order(xmlDocGetRootElement(doc));
        const std::string whole = xml::serialize(doc);
        xmlFreeDoc(doc);

        doc = sample();
        const auto ps = paragraphs(doc);
        xml::freeze(ps[c.first], ps[c.last]);
        // The elements are gone from the tree; the others stay.
        EXPECT_EQ(paragraphs(doc).size(), 5 - (c.last - c.first + 1)) << c.first << ".." << c.last;
        xml::normalize_order(xmlDocGetRootElement(doc));
        EXPECT_EQ(xml::serialize(doc), whole) << c.first << ".." << c.last;
        xmlFreeDoc(doc);
    }
}

TEST(XmlFreeze, NeighbouringFrozenRunsAndAddedElementsKeepTheirPlace) {
    xmlDocPtr doc = sample();
    xml::normalize_order(xmlDocGetRootElement(doc));
    std::string want = xml::serialize(doc);
    xmlFreeDoc(doc);
    const std::string tail = "<w:p/></w:body></w:document>";
    want.replace(want.size() - std::string("</w:body></w:document>").size(), std::string::npos, tail);

    doc = sample();
    auto ps = paragraphs(doc);
    xml::freeze(ps[0], ps[1]);
    xml::freeze(ps[2], ps[2]);
    xml::freeze(ps[3], ps[4]);
    // Appended after frozen text, an element is not merged into it.
    xml::append(xml::child(xmlDocGetRootElement(doc), "w:body"), "w:p");
    EXPECT_EQ(paragraphs(doc).size(), 1u);
    EXPECT_EQ(xml::serialize(doc), want);
    xmlFreeDoc(doc);
}
