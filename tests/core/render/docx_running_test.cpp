// The banner, the running header line and the footer with the page numbers.
#include <gtest/gtest.h>

#include "core/i18n.hpp"
#include "core/render/docx.hpp"
#include "docx_xpath.hpp"

namespace d = corvane::core::render::docx;
namespace od = corvane::office::docx;
namespace i18n = corvane::core::i18n;
using corvane::testing::docx_read::save_output;
using corvane::testing::docx_read::Xml;

namespace {

// The header or footer part the first section refers to, or "" when none.
std::string part_of(const std::filesystem::path& file, const std::string& kind) {
    // Section properties stand in document order, so the first w:sectPr belongs to section one
    // even when later sections exist. The reference holds only a relationship id, and the file
    // name comes from the relationships part.
    Xml doc(file, "word/document.xml");
    std::string rid = doc.str("(//w:sectPr)[1]/w:" + kind + "Reference[@w:type='default']/@r:id");
    if (rid.empty()) return "";
    Xml rels(file, "word/_rels/document.xml.rels");
    // Targets of document.xml are relative to the word folder, so a target "header1.xml" comes
    // back as "word/header1.xml", the name used inside the zip.
    return "word/" + rels.str("//rel:Relationship[@Id='" + rid + "']/@Target");
}

// One footer run as a reader meets it. A field's run fills both members, such as "1" with " PAGE
// ", while plain text leaves the instruction empty.
struct FooterRun {
    std::string text;     // shown text
    std::string instr;    // field instruction, when the run holds a field
    friend bool operator==(const FooterRun&, const FooterRun&) = default;
};
// GoogleTest prints mismatching runs through this operator; without it a failure would show raw
// bytes.
std::ostream& operator<<(std::ostream& os, const FooterRun& r) { return os << "{" << r.text << "|" << r.instr << "}"; }

// Reads the runs that are direct children of the paragraph, in order, and checks the look of each
// on the way, so every caller also tests size and colour.
std::vector<FooterRun> footer_runs(const Xml& x, xmlNodePtr p) {
    std::vector<FooterRun> out;
    for (xmlNodePtr r : x.nodes("w:r", p)) {
        // XPath string() of a missing element is the empty string, which is how a text run gets an
        // empty instruction.
        out.push_back({x.str("string(w:t)", r), x.str("string(w:instrText)", r)});
        // w:sz counts half-points, so 16 means 8 pt.
        EXPECT_EQ(x.number("w:rPr/w:sz/@w:val", r), 16);
        EXPECT_EQ(x.str("w:rPr/w:color/@w:val", r), "52514E");
    }
    return out;
}

// The banner and running text are set after all three sections exist, which shows that they reach
// the whole document and not just the section open at the time.
TEST(DocxRunning, BannerRunningLineAndFooterOnEveryPage) {
    i18n::set_lang("en");
    d::Renderer r(d::DISTRICT_PROFILE, ".");
    r.document().add_paragraph("cover");
    r.page_section("LANDSCAPE");
    r.document().add_paragraph("wide page");
    r.page_section("PORTRAIT");
    r.document().add_paragraph("back to portrait");
    r.watermark("DRAFT");
    r.running_text(std::string("Malaria review \xC2\xB7 Dunor"), std::string("Dunor 2026"));
    auto file = save_output(r.document(), "running_banner_header_footer.docx");

    Xml doc(file, "word/document.xml");
    auto sects = doc.nodes("//w:sectPr");
    // Two page_section calls cut the three paragraphs into three sections. This must hold before
    // sects is indexed below.
    ASSERT_EQ(sects.size(), 3u);
    EXPECT_EQ(doc.count("w:headerReference", sects[0]), 1);
    EXPECT_EQ(doc.count("w:footerReference", sects[0]), 1);
    EXPECT_EQ(doc.count("w:titlePg", sects[0]), 0);  // no separate first-page header
    // A section without references takes over the header and footer of the section before it, so
    // the absence of references here is what puts the same lines on the later pages.
    for (std::size_t i = 1; i < sects.size(); ++i) {
        EXPECT_EQ(doc.count("w:headerReference|w:footerReference", sects[i]), 0) << "section " << i;
    }

    Xml hdr(file, part_of(file, "header"));
    auto hps = hdr.nodes("/w:hdr/w:p");
    ASSERT_EQ(hps.size(), 2u);
    EXPECT_EQ(hdr.str("w:pPr/w:jc/@w:val", hps[0]), "center");
    EXPECT_EQ(hdr.count("w:r", hps[0]), 1);
    EXPECT_EQ(hdr.str("w:r/w:t", hps[0]), "DRAFT");
    // A w:b element without a value means bold is on. The running line below it carries the value
    // "0", which switches bold off explicitly.
    EXPECT_EQ(hdr.count("w:r/w:rPr/w:b[not(@w:val)]", hps[0]), 1);
    EXPECT_EQ(hdr.number("w:r/w:rPr/w:sz/@w:val", hps[0]), 20);
    EXPECT_EQ(hdr.str("w:r/w:rPr/w:color/@w:val", hps[0]), "C00000");
    // The union counts to zero only when the banner has no font of its own, no shading and no
    // border.
    EXPECT_EQ(hdr.count("w:r/w:rPr/w:rFonts|w:pPr/w:shd|w:pPr/w:pBdr", hps[0]), 0);
    EXPECT_EQ(hdr.str("w:pPr/w:jc/@w:val", hps[1]), "center");
    EXPECT_EQ(hdr.str("w:r/w:t", hps[1]), "Malaria review \xC2\xB7 Dunor");
    EXPECT_EQ(hdr.number("w:r/w:rPr/w:sz/@w:val", hps[1]), 16);
    EXPECT_EQ(hdr.str("w:r/w:rPr/w:color/@w:val", hps[1]), "52514E");
    EXPECT_EQ(hdr.str("w:r/w:rPr/w:b/@w:val", hps[1]), "0");

    Xml ftr(file, part_of(file, "footer"));
    auto fps = ftr.nodes("/w:ftr/w:p");
    ASSERT_EQ(fps.size(), 1u);
    EXPECT_EQ(ftr.str("w:pPr/w:jc/@w:val", fps[0]), "center");
    // The given text is joined to the page numbers by a middle dot. Each field run also stores a
    // "1" as its result, to be shown until the field is calculated.
    const std::vector<FooterRun> expected = {
        {"Dunor 2026 \xC2\xB7 ", ""}, {"Page ", ""}, {"1", " PAGE "}, {" of ", ""}, {"1", " NUMPAGES "}};
    EXPECT_EQ(footer_runs(ftr, fps[0]), expected);
    // A dirty field is recalculated when the document is opened; both PAGE and NUMPAGES need it,
    // as their stored results are fixed text.
    EXPECT_EQ(ftr.count("//w:fldChar[@w:fldCharType='begin' and @w:dirty='true']"), 2);
    // XPath counts from 1, so this is the "Page " run. Without the attribute its trailing blank
    // could be lost and the number would touch the word.
    EXPECT_EQ(ftr.str("w:r[2]/w:t/@xml:space", fps[0]), "preserve");
}

TEST(DocxRunning, HeaderAndFooterChoices) {
    struct Case {
        std::string name;
        std::string lang;
        std::optional<std::string> banner;
        std::optional<std::string> header;
        std::optional<std::string> footer;
        std::vector<std::string> header_lines;  // empty: no header part
        std::vector<FooterRun> footer_runs;     // empty: no footer part
    };
    // An absent footer and an empty one differ: nullopt gives no footer part, while "" still gives
    // the page numbers, only without the leading text and dot. An empty header gives no header
    // part.
    const std::vector<Case> cases = {
        {"no_banner", "en", std::nullopt, "Running line", std::string("F"), {"Running line"},
         {{"F \xC2\xB7 ", ""}, {"Page ", ""}, {"1", " PAGE "}, {" of ", ""}, {"1", " NUMPAGES "}}},
        {"header_without_footer", "en", std::nullopt, "Running line", std::nullopt, {"Running line"}, {}},
        {"empty_footer_only", "en", std::nullopt, std::string(), std::string(), {},
         {{"Page ", ""}, {"1", " PAGE "}, {" of ", ""}, {"1", " NUMPAGES "}}},
        {"french", "fr", std::nullopt, std::nullopt, std::string("Rapport"), {},
         {{"Rapport \xC2\xB7 ", ""}, {"Page ", ""}, {"1", " PAGE "}, {" sur ", ""}, {"1", " NUMPAGES "}}},
        {"french_self_test", "fr", std::string(d::SELF_TEST_WATERMARK), std::nullopt, std::nullopt,
         {std::string(d::SELF_TEST_WATERMARK)}, {}},
        {"banner_only_line", "en", std::string("B"), std::string("H"), std::nullopt, {"B", "H"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        i18n::set_lang(c.lang);
        d::Renderer r(d::DISTRICT_PROFILE, ".");
        r.document().add_paragraph("body");
        if (c.banner) r.watermark(*c.banner);
        r.running_text(c.header, c.footer);
        // The language is global, so it goes back to English before the checks, where a failing
        // ASSERT would leave the test early.
        i18n::set_lang("en");
        auto file = save_output(r.document(), "running_" + c.name + ".docx");
        std::string hp = part_of(file, "header");
        if (c.header_lines.empty()) {
            EXPECT_EQ(hp, "");
        } else {
            ASSERT_NE(hp, "");
            Xml hdr(file, hp);
            EXPECT_EQ(hdr.strs("/w:hdr/w:p"), c.header_lines);
        }
        std::string fp = part_of(file, "footer");
        if (c.footer_runs.empty()) {
            EXPECT_EQ(fp, "");
        } else {
            ASSERT_NE(fp, "");
            Xml ftr(file, fp);
            ASSERT_EQ(ftr.count("/w:ftr/w:p"), 1);
            EXPECT_EQ(footer_runs(ftr, ftr.nodes("/w:ftr/w:p")[0]), c.footer_runs);
        }
    }
}

}  // namespace

namespace {

TEST(DocxRunning, LaterSectionWithItsOwnHeaderIsWrittenToo) {
    i18n::set_lang("en");
    d::Renderer r(d::DISTRICT_PROFILE, ".");
    r.document().add_paragraph("first");
    r.page_section("LANDSCAPE");
    r.document().add_paragraph("own header");
    r.page_section("PORTRAIT");
    r.document().add_paragraph("linked again");
    auto sections = r.document().sections();
    // Unlinking gives the second section a header of its own, so writing to the first section's
    // header alone would leave its pages without the lines.
    sections[1].header().set_linked_to_previous(false);
    r.watermark("BANNER");
    r.running_text(std::string("Line"), std::nullopt);
    auto file = save_output(r.document(), "running_own_header.docx");
    Xml doc(file, "word/document.xml");
    auto sects = doc.nodes("//w:sectPr");
    ASSERT_EQ(sects.size(), 3u);
    // The third section stays linked and so repeats the second section's header.
    EXPECT_EQ(doc.count("w:headerReference", sects[2]), 0);
    Xml rels(file, "word/_rels/document.xml.rels");
    for (std::size_t i : {0u, 1u}) {
        SCOPED_TRACE(i);
        // part_of looks only at the first section, so the relationship is resolved here for each
        // of the two sections.
        std::string rid = doc.str("w:headerReference/@r:id", sects[i]);
        ASSERT_FALSE(rid.empty());
        Xml hdr(file, "word/" + rels.str("//rel:Relationship[@Id='" + rid + "']/@Target"));
        EXPECT_EQ(hdr.strs("/w:hdr/w:p"), (std::vector<std::string>{"BANNER", "Line"}));
    }
}

}  // namespace
