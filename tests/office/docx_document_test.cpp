// Word documents: the default template, styles by name, sections, headers
// and footers, settings, core properties, saving and reading back.
#include <gtest/gtest.h>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/unicode.hpp"
#include "docx_samples_test.hpp"
#include "office/docx.hpp"
#include "office/xml.hpp"
#include "office_test_support.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using namespace corvane::office::docx;
using corvane::testing::ooxml::unzip;
using corvane::testing::ooxml::Xml;
namespace office = corvane::office;
using namespace corvane::testing::office_tests;

// Builds, saves and reopens Word documents through the docx model, then checks both the XML in the
// saved parts and what the model reads back. The usual path is a sample or a new Document, a save
// to disk, unzip, and XPath on single parts, so the save has to come before any look at the parts.
// Samples go to the shared out_dir(), while tests that need a folder with nothing else in it use a
// TempDir. Some tests change the XML nodes directly, to show that saving and reading do not depend
// on the model's own setters.
TEST(DocxTemplateTest, DefinesTheNamedStylesAndTheirNumbering) {
    Document doc;
    struct Case {
        const char* name;
        const char* id;
        const char* type;
    };
    // The last entry asks for "heading 2" in lower case and must find the same style as "Heading
    // 2" would, because callers use one spelling and files may store the other.
    for (const Case& c : {Case{"Normal", "Normal", "paragraph"}, Case{"Heading 1", "Heading1", "paragraph"},
                          Case{"Heading 9", "Heading9", "paragraph"}, Case{"Title", "Title", "paragraph"},
                          Case{"Caption", "Caption", "paragraph"}, Case{"List Bullet", "ListBullet", "paragraph"},
                          Case{"List Number", "ListNumber", "paragraph"}, Case{"Table Grid", "TableGrid", "table"},
                          Case{"Light Grid Accent 3", "LightGrid-Accent3", "table"},
                          Case{"heading 2", "Heading2", "paragraph"}}) {
        auto s = doc.style(c.name);
        ASSERT_TRUE(s) << c.name;
        EXPECT_EQ(s->id(), c.id);
        EXPECT_EQ(s->type(), c.type);
        EXPECT_EQ(doc.style_id_for(c.name), c.id);
    }
    EXPECT_EQ(doc.style_name_for("Heading3"), "Heading 3");
    EXPECT_EQ(doc.style_name_for("Caption"), "Caption");
    // Word has nine heading levels. An unknown name gives an empty result from style(), whereas
    // require_style() throws, so callers choose how a missing style is handled.
    EXPECT_FALSE(doc.style("Heading 10"));
    EXPECT_THROW(doc.require_style("No Such Style"), corvane::base::ValueError);
    // The style exists but is a table style, so a lookup by name alone would accept it; the type
    // has to be compared too.
    EXPECT_THROW(doc.add_paragraph("x", "Table Grid"), corvane::base::ValueError);  // not a paragraph style

    fs::path path = out_dir() / "template.docx";
    doc.save(path);
    auto parts = unzip(path);
    Xml styles(parts.at("word/styles.xml"));
    // The file stores the built-in name in lower case, although the model calls the style "Heading
    // 1".
    EXPECT_EQ(styles.str("string(//w:style[@w:styleId='Heading1']/w:name/@w:val)"), "heading 1");
    // Outline levels count from zero, so Heading 1 is level 0.
    EXPECT_EQ(styles.str("string(//w:style[@w:styleId='Heading1']/w:pPr/w:outlineLvl/@w:val)"), "0");
    // There must be exactly one default per style type: paragraphs and tables that name no style
    // fall back on it.
    EXPECT_EQ(styles.count("//w:style[@w:type='paragraph' and @w:default='1']"), 1);
    EXPECT_EQ(styles.count("//w:style[@w:type='table' and @w:default='1']"), 1);
    // Six borders are the four outer edges plus the inner horizontal and vertical lines, which
    // together draw a full grid.
    EXPECT_EQ(styles.count("//w:style[@w:styleId='TableGrid']/w:tblPr/w:tblBorders/*"), 6);
    Xml numbering(parts.at("word/numbering.xml"));
    // A list style reaches its marker in two steps: its numId names a w:num, which points to the
    // abstractNum holding the format of each level. A broken link at either step yields an empty
    // string here.
    std::string bullet_num = styles.str("string(//w:style[@w:styleId='ListBullet']/w:pPr/w:numPr/w:numId/@w:val)");
    std::string abs = numbering.str("string(//w:num[@w:numId='" + bullet_num + "']/w:abstractNumId/@w:val)");
    EXPECT_EQ(numbering.str("string(//w:abstractNum[@w:abstractNumId='" + abs + "']/w:lvl[@w:ilvl='0']/w:numFmt/@w:val)"),
              "bullet");
    std::string number_num = styles.str("string(//w:style[@w:styleId='ListNumber']/w:pPr/w:numPr/w:numId/@w:val)");
    abs = numbering.str("string(//w:num[@w:numId='" + number_num + "']/w:abstractNumId/@w:val)");
    EXPECT_EQ(numbering.str("string(//w:abstractNum[@w:abstractNumId='" + abs + "']/w:lvl[@w:ilvl='0']/w:numFmt/@w:val)"),
              "decimal");
    Xml document(parts.at("word/document.xml"));
    // Page sizes are in twips, 1440 to the inch. A4 is 210 by 297 mm, which rounds to 11906 by
    // 16838.
    EXPECT_EQ(document.str("string(//w:body/w:sectPr/w:pgSz/@w:w)"), "11906");
    EXPECT_EQ(document.str("string(//w:body/w:sectPr/w:pgSz/@w:h)"), "16838");
    Xml types(parts.at("[Content_Types].xml"));
    for (const char* part : {"/word/document.xml", "/word/styles.xml", "/word/numbering.xml", "/word/settings.xml",
                             "/docProps/core.xml"})
        EXPECT_EQ(types.count(std::string("//ct:Override[@PartName='") + part + "']"), 1) << part;
    Xml rels(parts.at("word/_rels/document.xml.rels"));
    // The core properties are related from the package root, not from the document part, so they
    // do not add to this count.
    EXPECT_EQ(rels.count("//rel:Relationship"), 3);
}

// The sample sets fonts, sizes, colours and spacing on styles; the checks show the stored units
// and the difference between a property switched off and one not written.
TEST(DocxStyleTest, StyleSettersWriteRunAndParagraphProperties) {
    fs::path path = corvane::office::samples::write_text_document(out_dir());
    Xml styles(path, "word/styles.xml");
    const std::string normal = "//w:style[@w:styleId='Normal']";
    // Word picks a font by the script of the text, so one font name has to be written to each of
    // these slots for the whole text to use it.
    EXPECT_EQ(styles.str("string(" + normal + "/w:rPr/w:rFonts/@w:ascii)"), "Calibri");
    EXPECT_EQ(styles.str("string(" + normal + "/w:rPr/w:rFonts/@w:hAnsi)"), "Calibri");
    EXPECT_EQ(styles.str("string(" + normal + "/w:rPr/w:rFonts/@w:eastAsia)"), "Calibri");
    // Sizes are stored in half-points: 20 is 10 pt, and the 40 of Heading 1 is 20 pt.
    EXPECT_EQ(styles.str("string(" + normal + "/w:rPr/w:sz/@w:val)"), "20");
    EXPECT_EQ(styles.str("string(" + normal + "/w:pPr/w:spacing/@w:after)"), "120");
    // With the rule "auto" the line value is in 240ths of a line, so 269 is about 1.12 lines.
    // Under another rule the same number would mean twips.
    EXPECT_EQ(styles.str("string(" + normal + "/w:pPr/w:spacing/@w:line)"), "269");
    EXPECT_EQ(styles.str("string(" + normal + "/w:pPr/w:spacing/@w:lineRule)"), "auto");
    const std::string h1 = "//w:style[@w:styleId='Heading1']";
    EXPECT_EQ(styles.str("string(" + h1 + "/w:rPr/w:rFonts/@w:ascii)"), "Aptos Display");
    EXPECT_EQ(styles.str("string(" + h1 + "/w:rPr/w:sz/@w:val)"), "40");
    EXPECT_EQ(styles.str("string(" + h1 + "/w:rPr/w:color/@w:val)"), "0F4761");
    // A missing element would let bold come through from a parent style; only an explicit 0 turns
    // it off.
    EXPECT_EQ(styles.str("string(" + h1 + "/w:rPr/w:b/@w:val)"), "0");  // explicitly off
    // An element without a value means on, so bold is written here as a bare w:b.
    EXPECT_EQ(styles.count("//w:style[@w:styleId='Heading2']/w:rPr/w:b[not(@w:val)]"), 1);
    EXPECT_EQ(styles.count("//w:style[@w:styleId='Heading2']/w:rPr/w:rFonts[@w:asciiTheme='']"), 1);
    EXPECT_EQ(styles.str("string(//w:style[@w:styleId='Caption']/w:rPr/w:i/@w:val)"), "0");
    EXPECT_EQ(styles.count("//w:style[@w:styleId='Heading3']/w:pPr/w:keepNext"), 1);
    // Paragraph spacing is in twentieths of a point: 280 is 14 pt, and the 120 after a Normal
    // paragraph is 6 pt.
    EXPECT_EQ(styles.str("string(//w:style[@w:styleId='Heading3']/w:pPr/w:spacing/@w:before)"), "280");
    // Run properties of every style in schema order: rFonts, b, i, color, sz.
    for (const char* id : {"Normal", "Heading1", "Heading2", "Caption"})
        expect_in_schema_order("w:rPr", styles.child_names(std::string("//w:style[@w:styleId='") + id + "']/w:rPr"), id);
    // Style read-back through the model.
    auto doc = Document::open(path);
    EXPECT_EQ(doc->require_style("Heading 1").font(), "Aptos Display");
    EXPECT_EQ(doc->require_style("Heading 1").size_half_points(), 40);
    EXPECT_EQ(doc->require_style("Heading 1").bold(), false);
    EXPECT_EQ(doc->require_style("Heading 1").color(), "0F4761");
}

// Lengths are held in EMU, of which a twip has 635 and an inch 914400. Both the truncating and the
// rounding conversion are pinned, because they differ by one twip on common sizes.
TEST(DocxUnitsTest, LengthsRoundAsWordStoresThem) {
    EXPECT_EQ(inches(1), 914400);
    EXPECT_EQ(to_twips_truncated(914400), 1440);
    // One EMU short of a full twip already gives 0, while 1270 is exactly two twips.
    EXPECT_EQ(to_twips_truncated(634), 0);
    EXPECT_EQ(to_twips_truncated(1270), 2);
    // 210 mm is 7560000 EMU, or 11905.5 twips: cut off it gives 11905, rounded it gives the 11906
    // that the page width uses.
    EXPECT_EQ(to_twips_truncated(mm(210)), 11905);
    EXPECT_EQ(to_twips(mm(210)), 11906);
    EXPECT_EQ(to_twips(inches(0.39)), 562);
    EXPECT_EQ(half_points(8.5), 17);
    EXPECT_EQ(half_points(10), 20);
    // Half-points are cut off, not rounded: 9.3 pt is 18.6 half-points and becomes 18.
    EXPECT_EQ(half_points(9.3), 18);
    EXPECT_EQ(half_points(20), 40);
}

// The document has four sections. A section without a header reference shows the header of the
// section before it, and much of this test is about when a reference is written and when it is
// left out.
TEST(DocxSectionTest, SectionsCopyPropertiesAndShareHeaders) {
    fs::path path = corvane::office::samples::write_section_document(out_dir());
    auto parts = unzip(path);
    Xml d(parts.at("word/document.xml"));
    // Three closing paragraphs plus the body's own section properties.
    ASSERT_EQ(d.count("//w:body/w:p/w:pPr/w:sectPr"), 3);
    ASSERT_EQ(d.count("//w:body/w:sectPr"), 1);
    // Word keeps a section's properties in the last paragraph of that section, and those of the
    // final section directly in the body. Four sections therefore give three paragraphs with
    // w:sectPr and one in the body.
    const std::string s1 = "(//w:body/w:p/w:pPr/w:sectPr)[1]";
    const std::string s2 = "(//w:body/w:p/w:pPr/w:sectPr)[2]";
    const std::string s3 = "(//w:body/w:p/w:pPr/w:sectPr)[3]";
    const std::string s4 = "//w:body/w:sectPr";
    EXPECT_EQ(d.str("string(" + s1 + "/w:pgMar/@w:left)"), "562");
    EXPECT_EQ(d.str("string(" + s1 + "/w:pgMar/@w:right)"), "1699");
    EXPECT_EQ(d.count(s1 + "/w:headerReference[@w:type='default']"), 1);
    EXPECT_EQ(d.count(s1 + "/w:footerReference[@w:type='default']"), 1);
    // The landscape section shows the first section's header and footer.
    EXPECT_EQ(d.count(s2 + "/w:headerReference"), 0);
    EXPECT_EQ(d.count(s2 + "/w:footerReference"), 0);
    EXPECT_EQ(d.str("string(" + s2 + "/w:pgSz/@w:orient)"), "landscape");
    // Landscape needs width and height swapped as well as the orient attribute, since the
    // attribute does not turn the page by itself.
    EXPECT_EQ(d.str("string(" + s2 + "/w:pgSz/@w:w)"), "16838");
    EXPECT_EQ(d.str("string(" + s2 + "/w:pgSz/@w:h)"), "11906");
    EXPECT_EQ(d.str("string(" + s2 + "/w:pgMar/@w:top)"), "562");
    EXPECT_EQ(d.count(s2 + "/w:type"), 0);  // new page, the default
    // The third section has headers of its own, a first-page header, one pgNumType.
    EXPECT_EQ(d.count(s3 + "/w:headerReference[@w:type='default']"), 1);
    EXPECT_EQ(d.count(s3 + "/w:headerReference[@w:type='first']"), 1);
    // A first-page header is shown only when the section also carries titlePg, so the two have to
    // be written together.
    EXPECT_EQ(d.count(s3 + "/w:titlePg"), 1);
    // Number format and start value are attributes of one element. Setting both must reuse it, as
    // the schema allows no second pgNumType.
    EXPECT_EQ(d.count(s3 + "/w:pgNumType"), 1);
    EXPECT_EQ(d.str("string(" + s3 + "/w:pgNumType/@w:fmt)"), "decimal");
    EXPECT_EQ(d.str("string(" + s3 + "/w:pgNumType/@w:start)"), "3");
    // The section follows a landscape one whose properties it copies, so going back to portrait
    // has to take the orient attribute away.
    EXPECT_EQ(d.count(s3 + "/w:pgSz[@w:orient]"), 0);
    EXPECT_EQ(d.str("string(" + s4 + "/w:type/@w:val)"), "continuous");
    EXPECT_EQ(d.count(s4 + "/w:headerReference"), 0);
    // Section properties in schema order.
    for (const std::string& s : {s1, s2, s3, s4}) expect_in_schema_order("w:sectPr", d.child_names(s), s);
    // Header parts, their relationships and content types.
    Xml rels(parts.at("word/_rels/document.xml.rels"));
    // Three header parts are the default header of the first section and the default and
    // first-page headers of the third. Linked sections add none, and the single footer belongs to
    // the first.
    EXPECT_EQ(rels.count("//rel:Relationship[@Type='" + std::string(office::reltype::header) + "']"), 3);
    EXPECT_EQ(rels.count("//rel:Relationship[@Type='" + std::string(office::reltype::footer) + "']"), 1);
    Xml types(parts.at("[Content_Types].xml"));
    EXPECT_EQ(types.count("//ct:Override[@ContentType='" + std::string(office::content_type::wml_header) + "']"), 3);
    // From the reference id to the relationship target to the part itself. Targets are relative to
    // the document's folder, hence the "word/" in front.
    std::string own_id = d.str("string(" + s3 + "/w:headerReference[@w:type='default']/@r:id)");
    std::string target = rel_target(rels, own_id);
    Xml own(parts.at("word/" + target));
    EXPECT_EQ(own.str("string(//w:t)"), "Own header");

    // The model: text width, linking, reading back.
    auto doc = Document::open(path);
    auto secs = doc->sections();
    ASSERT_EQ(secs.size(), 4u);
    // Text width is the page width less both side margins, 11906 - 562 - 1699 = 9645 twips.
    EXPECT_EQ(to_twips(secs[0].text_width()), 11906 - 562 - 1699);
    EXPECT_EQ(secs[1].orientation(), Orientation::landscape);
    EXPECT_FALSE(secs[0].header().is_linked_to_previous());
    EXPECT_TRUE(secs[1].header().is_linked_to_previous());
    EXPECT_FALSE(secs[2].header().is_linked_to_previous());
    EXPECT_EQ(secs[3].start(), SectionStart::continuous);
    // Writing into a linked header writes into the one it shows.
    EXPECT_EQ(secs[1].header().first_paragraph().text(), "Shared header");
    // The link goes to the nearest earlier section with a header of its own, so the fourth section
    // shows that of the third and not the first one's.
    EXPECT_EQ(secs[3].header().first_paragraph().text(), "Own header");
}

// The order of the children of w:settings is fixed by the schema, so updateFields cannot simply go
// at the end. The test covers both the setter and an element appended by hand.
TEST(DocxSettingsTest, UpdateFieldsGoesBeforeCompatibility) {
    Document doc;
    doc.set_update_fields_on_open();
    doc.set_update_fields_on_open();  // once only
    fs::path path = out_dir() / "settings.docx";
    doc.save(path);
    Xml s(path, "word/settings.xml");
    EXPECT_EQ(s.count("//w:updateFields[@w:val='true']"), 1);
    auto names = s.child_names("/w:settings");
    // The lambda holds names by reference, so it searches the new list after names is assigned
    // again below. A name that is not found gives the length of the list, past every real
    // position.
    auto pos = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(pos("defaultTabStop"), pos("updateFields"));
    EXPECT_LT(pos("updateFields"), pos("compat"));

    // A caller that appends the element as the last child of the settings
    // still gets a valid order once the document is saved.
    Document raw;
    // This goes round the setter and leaves the element behind compat, so putting it in its place
    // is left to save().
    office::xml::set_attr(office::xml::append(raw.settings(), "w:updateFields"), "w:val", "true");
    raw.save(path);
    Xml r(path, "word/settings.xml");
    names = r.child_names("/w:settings");
    EXPECT_EQ(r.count("//w:updateFields"), 1);
    EXPECT_LT(pos("updateFields"), pos("compat"));
    EXPECT_NE(names.back(), "updateFields");
}

// Reading back must give the text as a reader sees it: styles by name, tabs and breaks as
// characters, and fields by their result.
TEST(DocxReadBackTest, ParagraphsStylesTextAndFields) {
    fs::path path = corvane::office::samples::write_text_document(out_dir());
    auto doc = Document::open(path);
    auto paras = doc->paragraphs();
    // The tests below index into this list, so a shorter one has to end the test here.
    ASSERT_GE(paras.size(), 8u);
    EXPECT_EQ(paras[0].style_name(), "Title");
    EXPECT_EQ(paras[0].text(), "REPORT TITLE");
    EXPECT_EQ(paras[2].style_name(), "Heading 1");
    // The two spaces survive only if the text element is marked to preserve whitespace.
    EXPECT_EQ(paras[2].text(), "First  heading");
    EXPECT_EQ(paras[3].style_name(), "Normal");
    EXPECT_EQ(paras[3].text(), "Bold not italic under  spaced  tab\there\nnext line");
    EXPECT_NE(paras[1].text().find("Update Field"), std::string::npos);  // the field's shown result
    EXPECT_EQ(paras[1].text().find("TOC"), std::string::npos);           // not its instruction
    auto fields = doc->fields();
    std::vector<std::string> instructions;
    for (const auto& f : fields) instructions.push_back(f.instruction);
    // Instructions are compared with their leading and trailing spaces, which shows that fields()
    // returns them untrimmed.
    EXPECT_NE(std::find(instructions.begin(), instructions.end(), " TOC \\o \"1-3\" \\h \\z \\u "), instructions.end());
    EXPECT_NE(std::find(instructions.begin(), instructions.end(), " SEQ Table \\* ARABIC "), instructions.end());
    EXPECT_NE(std::find(instructions.begin(), instructions.end(), " PAGE "), instructions.end());
    EXPECT_EQ(std::count(instructions.begin(), instructions.end(), " NUMPAGES "), 2);
    for (const auto& f : fields) {
        // This loop would pass without any matching field; the search for the same instruction
        // above makes sure there is one.
        if (f.instruction == " SEQ Table \\* ARABIC ") {
            EXPECT_EQ(f.result, "1");
        }
    }
    EXPECT_EQ(doc->core_properties().title, "Text sample");
    // Characters XML cannot carry were dropped or replaced, not written.
    bool found = false;
    for (const Paragraph& p : paras) {
        std::string t = p.text();
        // rfind with position 0 is a test for a prefix, here used to pick out the one paragraph of
        // interest.
        if (t.rfind("Bell", 0) != 0) continue;
        found = true;
        EXPECT_EQ(t.find('\x07'), std::string::npos);
        EXPECT_TRUE(corvane::base::is_valid_utf8(t)) << t;
        EXPECT_NE(t.find(" and "), std::string::npos);
    }
    // Without this flag the checks in the loop would pass unnoticed if the paragraph were gone
    // altogether.
    EXPECT_TRUE(found);
}

// Editing text may change the main document part and nothing else. The edit is made on a copy, so
// the source remains for comparison.
TEST(DocxReadBackTest, EditInPlaceKeepsOtherPartsUnchanged) {
    fs::path source = corvane::office::samples::write_text_document(out_dir());
    fs::path path = out_dir() / "edited.docx";
    corvane::base::copy_file_replacing(source, path);
    auto before = unzip(path);
    {
        auto doc = Document::open(path);
        // Write entries into the contents placeholder, as the contents
        // writer does: the text element rewritten, then break + text.
        for (Paragraph& p : doc->paragraphs()) {
            if (p.text().find("Update Field") == std::string::npos) continue;
            for (xmlNodePtr t : p.text_elements()) {
                if (office::xml::text(t).find("Update Field") == std::string::npos) continue;
                // Without this attribute Word may drop or collapse the extra whitespace in the
                // text.
                office::xml::set_attr(t, "xml:space", "preserve");
                office::xml::set_text(t, "First  heading");
                // The break and the second text go at the end of the same run, so they keep its
                // formatting and stay within the same field result and paragraph.
                xmlNodePtr run = t->parent;
                office::xml::append(run, "w:br");
                xmlNodePtr t2 = office::xml::append(run, "w:t");
                office::xml::set_attr(t2, "xml:space", "preserve");
                office::xml::set_text(t2, "Ruled heading");
            }
        }
        doc->save(path);
    }
    auto after = unzip(path);
    for (const auto& [name, bytes] : before) {
        ASSERT_TRUE(after.count(name)) << name;
        if (name == "word/document.xml") continue;
        // The comparison is byte for byte, so even writing an untouched part out again with
        // different whitespace or attribute order would fail.
        EXPECT_EQ(after.at(name), bytes) << name << " changed";
    }
    // The loop above shows that no part was lost; the equal count shows that none was added.
    EXPECT_EQ(after.size(), before.size());
    auto doc = Document::open(path);
    EXPECT_EQ(doc->paragraphs()[1].text(), "First  heading\nRuled heading");
    // A line break does not start a new paragraph, so the count must match that of the source.
    EXPECT_EQ(doc->paragraphs().size(), Document::open(source)->paragraphs().size());
}

// Three ways to fail: a file that is no package, a sound package of another kind, and no file at
// all. The last raises a system error, so callers can tell a missing file from a wrong one.
TEST(DocxReadBackTest, RefusesWhatIsNoWordDocument) {
    corvane::testing::TempDir dir;
    corvane::base::write_file_atomic(dir.path() / "login.docx", "<html><body>Sign in</body></html>");
    EXPECT_THROW(Document::open(dir.path() / "login.docx"), corvane::base::ValueError);
    office::Package pkg;
    // The package has a proper main-document relationship, so opening it gets as far as the main
    // part, and the refusal has to come from what that part is.
    pkg.relate(pkg.add_part("/ppt/presentation.xml",
                            "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml",
                            "<p:presentation xmlns:p='http://schemas.openxmlformats.org/presentationml/2006/main'/>"),
               office::reltype::office_document);
    pkg.save(dir.path() / "deck.docx");
    EXPECT_THROW(Document::open(dir.path() / "deck.docx"), corvane::base::ValueError);
    EXPECT_THROW(Document::open(dir.path() / "missing.docx"), std::system_error);
}

// Saving over a document that is open elsewhere must fail before the target is touched, and must
// leave neither a changed file nor a leftover one.
TEST(DocxSaveTest, LockedTargetRaisesAndKeepsTheOldDocument) {
    corvane::testing::TempDir dir;
    fs::path path = dir.path() / "Report.docx";
    Document first;
    first.add_paragraph("first");
    first.save(path);
    std::string before = corvane::base::read_file(path);
    // A lock file of this name beside a document marks it as open in an office program. It is
    // found by name, which is why saving under another name in the same folder works.
    corvane::base::write_file_atomic(dir.path() / ".~lock.Report.docx#", "user,host");
    Document second;
    second.add_paragraph("second");
    EXPECT_THROW(second.save(path), office::FileLockedError);
    EXPECT_EQ(corvane::base::read_file(path), before);
    // Another name is free.
    second.save(dir.path() / "Report (2).docx");
    EXPECT_EQ(Document::open(dir.path() / "Report (2).docx")->paragraphs().front().text(), "second");
    // No temporary file left behind.
    int files = 0;
    // The comparison yields 0 or 1, so the sum is the number of files ending in .tmp, after both
    // the refused save and the successful ones.
    for (const auto& e : fs::directory_iterator(dir.path())) files += e.path().extension() == ".tmp";
    EXPECT_EQ(files, 0);
}
