// The renderer's set-up: page geometry and styles from the profile, page
// sections, and the EMU-to-twips conversion of table widths.
#include <gtest/gtest.h>

#include "core/render/docx.hpp"
#include "docx_xpath.hpp"

namespace d = corvane::core::render::docx;
namespace od = corvane::office::docx;
using corvane::testing::docx_read::save_output;
using corvane::testing::docx_read::Xml;

namespace {

// Finds a style by its w:name, which XPath compares with case: "Normal" but "heading 1" and
// "caption". The name is pasted between single quotes, so it must not contain one.
std::string style_xpath(const std::string& name) { return "//w:style[w:name/@w:val='" + name + "']"; }

// Sizes and margins of one section in twips, 1440 to the inch. The initialisers rely on the member
// order, with left and right before top and bottom.
struct Geometry {
    std::string orient;  // "" for portrait
    int w, h, left, right, top, bottom;
};

// Paths are relative to the given w:sectPr, so one document can be checked section by section.
// EXPECT is used throughout, so one wrong margin does not hide the others.
void expect_section(const Xml& x, xmlNodePtr sect, const Geometry& g) {
    EXPECT_EQ(x.str("w:pgSz/@w:orient", sect), g.orient);
    EXPECT_EQ(x.number("w:pgSz/@w:w", sect), g.w);
    EXPECT_EQ(x.number("w:pgSz/@w:h", sect), g.h);
    EXPECT_EQ(x.number("w:pgMar/@w:left", sect), g.left);
    EXPECT_EQ(x.number("w:pgMar/@w:right", sect), g.right);
    EXPECT_EQ(x.number("w:pgMar/@w:top", sect), g.top);
    EXPECT_EQ(x.number("w:pgMar/@w:bottom", sect), g.bottom);
    // A section without w:type starts on the next page by default, so the check accepts a missing
    // element as well as an explicit nextPage.
    EXPECT_EQ(x.count("w:type[@w:val!='nextPage']", sect), 0);  // every section starts a new page
}

TEST(DocxFrame, DistrictProfileSetsPageAndStyles) {
    d::Renderer r(d::DISTRICT_PROFILE, ".");
    auto file = save_output(r.document(), "frame_district_styles.docx");
    Xml doc(file, "word/document.xml");
    auto sects = doc.nodes("//w:sectPr");
    // A document that has not been split has a single w:sectPr, the one at the end of the body.
    ASSERT_EQ(sects.size(), 1u);
    // 0.39 in = 561.6 twips, 1.18 in = 1699.2 twips: stored to the nearest.
    expect_section(doc, sects[0], {"", 11906, 16838, 562, 1699, 1440, 1440});
    EXPECT_EQ(doc.count("//w:body/w:p"), 0);  // construction writes no content

    Xml st(file, "word/styles.xml");
    auto normal = style_xpath("Normal");
    EXPECT_EQ(st.str(normal + "/w:rPr/w:rFonts/@w:ascii"), "Calibri");
    EXPECT_EQ(st.str(normal + "/w:rPr/w:rFonts/@w:hAnsi"), "Calibri");
    // Font sizes in styles are half points: 20 is 10 pt, and the 40 of heading 1 is 20 pt.
    EXPECT_EQ(st.number(normal + "/w:rPr/w:sz/@w:val"), 20);
    auto h1 = style_xpath("heading 1");
    EXPECT_EQ(st.str(h1 + "/w:rPr/w:rFonts/@w:ascii"), "Aptos Display");
    EXPECT_EQ(st.number(h1 + "/w:rPr/w:sz/@w:val"), 40);
    EXPECT_EQ(st.str(h1 + "/w:rPr/w:color/@w:val"), "0F4761");
    // A missing w:b would leave the weight to whatever the style inherits. The count therefore
    // proves that the element is there, and the next check that it says off.
    EXPECT_EQ(st.count(h1 + "/w:rPr/w:b"), 1);  // bold written explicitly off
    EXPECT_EQ(st.str(h1 + "/w:rPr/w:b/@w:val"), "0");
    EXPECT_EQ(st.number(style_xpath("heading 4") + "/w:rPr/w:sz/@w:val"), 24);
    auto cap = style_xpath("caption");
    EXPECT_EQ(st.str(cap + "/w:rPr/w:rFonts/@w:ascii"), "Calibri");
    EXPECT_EQ(st.number(cap + "/w:rPr/w:sz/@w:val"), 18);
    EXPECT_EQ(st.str(cap + "/w:rPr/w:color/@w:val"), "0E2841");
}

// The same set-up with a profile that differs by heading level: level 1 is explicitly not bold,
// levels 2 to 4 are bold.
TEST(DocxFrame, RegionalProfileBoldOnlyBelowLevelOne) {
    d::Renderer r(d::REGIONAL_PROFILE, ".");
    auto file = save_output(r.document(), "frame_regional_styles.docx");
    Xml st(file, "word/styles.xml");
    EXPECT_EQ(st.str(style_xpath("Normal") + "/w:rPr/w:rFonts/@w:ascii"), "Gill Sans MT");
    EXPECT_EQ(st.number(style_xpath("Normal") + "/w:rPr/w:sz/@w:val"), 24);
    EXPECT_EQ(st.str(style_xpath("heading 1") + "/w:rPr/w:b/@w:val"), "0");
    EXPECT_EQ(st.str(style_xpath("heading 1") + "/w:rPr/w:color/@w:val"), "374C80");
    for (int level = 2; level <= 4; ++level) {
        auto h = style_xpath("heading " + std::to_string(level));
        SCOPED_TRACE(h);
        EXPECT_EQ(st.count(h + "/w:rPr/w:b"), 1);
        // Bold can be switched on by a bare w:b or by a true value, so the check rules out the off
        // spellings and does not ask for one form of on.
        EXPECT_EQ(st.count(h + "/w:rPr/w:b[@w:val='0' or @w:val='false']"), 0);
        EXPECT_EQ(st.str(h + "/w:rPr/w:rFonts/@w:ascii"), "Tw Cen MT");
        EXPECT_EQ(st.str(h + "/w:rPr/w:color/@w:val"), "4A66AC");
    }
    // The caption takes the body font, not the heading font.
    EXPECT_EQ(st.str(style_xpath("caption") + "/w:rPr/w:rFonts/@w:ascii"), "Gill Sans MT");
    Xml doc(file, "word/document.xml");
    // 0.59 in = 849.6, 0.79 in = 1137.6, 0.47 in = 676.8, 0.57 in = 820.8 twips.
    expect_section(doc, doc.nodes("//w:sectPr")[0], {"", 11906, 16838, 850, 1138, 677, 821});
}

// page_section() closes the running section, and what is added next belongs to the new one. In the
// XML a section's w:sectPr comes after its content, so sects[0] describes the cover and sects[1]
// the wide page. The break sits in a paragraph of its own behind the text.
TEST(DocxFrame, PageSectionsTurnPageAndMargins) {
    d::Renderer r(d::DISTRICT_PROFILE, ".");
    r.document().add_paragraph("cover");
    r.page_section("LANDSCAPE");
    r.document().add_paragraph("wide");
    r.page_section("PORTRAIT");
    r.document().add_paragraph("narrow");
    r.page_section("PORTRAIT");  // unchanged orientation still starts a section
    r.document().add_paragraph("again");
    r.page_section("landscape");  // only the exact word turns the page
    r.document().add_paragraph("lower case");
    // Four calls on top of the initial section make five. The count is checked in the model here
    // and again in the saved XML below.
    ASSERT_EQ(r.document().sections().size(), 5u);
    auto file = save_output(r.document(), "frame_page_sections.docx");

    Xml doc(file, "word/document.xml");
    auto sects = doc.nodes("//w:sectPr");
    ASSERT_EQ(sects.size(), 5u);
    const Geometry portrait{"", 11906, 16838, 562, 1699, 1440, 1440};
    // Turning the page swaps width and height and moves the margins along: top and bottom 1440
    // become left and right, left 562 becomes top, and right 1699 becomes bottom.
    const Geometry landscape{"landscape", 16838, 11906, 1440, 1440, 562, 1699};
    expect_section(doc, sects[0], portrait);
    expect_section(doc, sects[1], landscape);
    expect_section(doc, sects[2], portrait);
    expect_section(doc, sects[3], portrait);
    expect_section(doc, sects[4], portrait);
    // Later sections have no header or footer of their own.
    for (std::size_t i = 1; i < sects.size(); ++i) {
        EXPECT_EQ(doc.count("w:headerReference", sects[i]), 0);
        EXPECT_EQ(doc.count("w:footerReference", sects[i]), 0);
    }
    // Each section's text stands before its break.
    EXPECT_EQ(doc.str("//w:body/w:p[w:pPr/w:sectPr][2]/preceding-sibling::w:p[1]"), "wide");
}

// One twip is 635 EMU (914400 / 1440), and the fraction is dropped, not rounded.
TEST(DocxFrame, DxaTruncatesTowardZero) {
    struct Case {
        od::Emu emu;
        long long twips;
    };
    // 210 mm is 7560000 EMU, or 11905.5 twips, and gives 11905, whereas the page width above is
    // stored to the nearest as 11906. For -634 the result is 0, where rounding down would give -1.
    const Case cases[] = {{914400, 1440}, {634, 0}, {635, 1}, {1270, 2}, {210 * 36000, 11905}, {-634, 0}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(d::dxa(c.emu), c.twips) << c.emu;
}

// The caption count belongs to the renderer object. The first renderer is still alive when the
// second is made, so a shared counter would show up as 3 in the last check.
TEST(DocxFrame, SequenceStartsEmptyInEveryRenderer) {
    d::Renderer first(d::DISTRICT_PROFILE, ".");
    first.caption("Table", "one");
    first.caption("Table", "two");
    EXPECT_EQ(first.sequence().at("Table"), 2);
    d::Renderer second(d::DISTRICT_PROFILE, ".");
    // A label has no entry until its first caption, so code reading the map must allow for a
    // missing key.
    EXPECT_TRUE(second.sequence().empty());
    second.caption("Table", "again");
    EXPECT_EQ(second.sequence().at("Table"), 1);
}

}  // namespace
