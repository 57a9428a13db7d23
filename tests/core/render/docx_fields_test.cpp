// Word fields, numbered captions, the update-on-open setting and the test
// for placeholder sentences left in a saved report.
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "core/i18n.hpp"
#include "core/render/docx.hpp"
#include "docx_xpath.hpp"

namespace d = corvane::core::render::docx;
namespace od = corvane::office::docx;
using corvane::testing::docx_read::save_output;
using corvane::testing::docx_read::Xml;

namespace {

// The run added first shows that field() appends to the paragraph. The begin, separate and end
// marks, the instruction and the result all share one w:r, so the paragraph ends with two runs and
// not six.
TEST(DocxFields, FieldIsOneRunOfFiveChildren) {
    od::Document doc;
    od::Paragraph p = doc.add_paragraph();
    p.add_run("before");
    d::field(p, " PAGE ", "1");
    auto file = save_output(doc, "fields_page.docx");
    Xml x(file, "word/document.xml");
    auto runs = x.nodes("//w:body/w:p[1]/w:r");
    // This must be an ASSERT, since runs[1] is read straight after it.
    ASSERT_EQ(runs.size(), 2u);
    xmlNodePtr r = runs[1];
    EXPECT_EQ(Xml::child_names(r), (std::vector<std::string>{"fldChar", "instrText", "fldChar", "t", "fldChar"}));
    EXPECT_EQ(x.str("w:fldChar[1]/@w:fldCharType", r), "begin");
    // The dirty mark tells Word that the stored result is out of date and has to be worked out
    // again when the file is opened.
    EXPECT_EQ(x.str("w:fldChar[1]/@w:dirty", r), "true");
    EXPECT_EQ(x.str("w:instrText", r), " PAGE ");
    // The blanks around PAGE belong to the instruction, and without xml:space="preserve" a reader
    // may drop them. The result "1" has no outer blanks, so its w:t goes without the attribute, as
    // checked below.
    EXPECT_EQ(x.str("w:instrText/@xml:space", r), "preserve");
    EXPECT_EQ(x.str("w:fldChar[2]/@w:fldCharType", r), "separate");
    EXPECT_EQ(x.str("w:t", r), "1");
    EXPECT_EQ(x.count("w:t/@xml:space", r), 0);
    EXPECT_EQ(x.str("w:fldChar[3]/@w:fldCharType", r), "end");
}

// The renderer keeps one count per label: the second Table caption becomes 2 although a Figure
// caption stands between, and the Figure starts at 1.
TEST(DocxFields, CaptionsNumberTablesAndFiguresApart) {
    // The expected captions are English, so the language is fixed before any caption is written.
    corvane::core::i18n::set_lang("en");
    d::Renderer r(d::DISTRICT_PROFILE, ".");
    r.caption("Table", "Completeness by district");
    r.caption("Figure", "Trend");
    // Caption text is taken literally: the double space is not collapsed and the asterisks do not
    // turn into bold.
    r.caption("Table", "Second  table with **stars**");
    auto file = save_output(r.document(), "fields_captions.docx");
    Xml x(file, "word/document.xml");
    // A paragraph refers to its style by id, here "Caption", while styles.xml also gives the style
    // a name, "caption" in lower case.
    auto caps = x.nodes("//w:body/w:p[w:pPr/w:pStyle/@w:val='Caption']");
    ASSERT_EQ(caps.size(), 3u);
    EXPECT_EQ(x.str("string(w:pPr/w:jc/@w:val)", caps[0]), "center");
    EXPECT_EQ(x.count("w:pPr/w:keepNext", caps[0]), 1);
    // Shown text: the field result counts, its instruction does not.
    auto shown = [&](xmlNodePtr p) {
        std::string out;
        for (const auto& t : x.strs(".//w:t", p)) out += t;
        return out;
    };
    EXPECT_EQ(shown(caps[0]), "Table 1: Completeness by district");
    EXPECT_EQ(shown(caps[1]), "Figure 1: Trend");
    EXPECT_EQ(shown(caps[2]), "Table 2: Second  table with **stars**");
    // The C++ literal holds one backslash. Word counts a SEQ field by its identifier, so Table and
    // Figure stay separate sequences when Word renumbers them too.
    EXPECT_EQ(x.str("w:r[2]/w:instrText", caps[0]), " SEQ Table \\* ARABIC ");
    EXPECT_EQ(x.str("w:r[2]/w:instrText", caps[1]), " SEQ Figure \\* ARABIC ");
    // Unlike the PAGE field above, the number is already counted by the renderer, so the field
    // carries no dirty mark.
    EXPECT_EQ(x.count("w:r[2]/w:fldChar[@w:dirty]", caps[0]), 0);
    // With formatting the run gains an rPr, which the schema wants as the first child of a run,
    // before the field parts.
    EXPECT_EQ(Xml::child_names(x.nodes("w:r[2]", caps[2])[0]),
              (std::vector<std::string>{"rPr", "fldChar", "instrText", "fldChar", "t", "fldChar"}));
    // Three runs, each at the caption size and colour; only the tail italic.
    ASSERT_EQ(x.count("w:r", caps[0]), 3);
    for (int i = 1; i <= 3; ++i) {
        std::string run = "w:r[" + std::to_string(i) + "]";
        // w:sz counts half points, so 18 means 9 pt.
        EXPECT_EQ(x.number(run + "/w:rPr/w:sz/@w:val", caps[0]), 18) << i;
        EXPECT_EQ(x.str(run + "/w:rPr/w:color/@w:val", caps[0]), "0E2841") << i;
        EXPECT_EQ(x.count(run + "/w:rPr/w:i", caps[0]), i == 3 ? 1 : 0) << i;
    }
}

// Caption alignment and colour come from the profile: the same call that is centred under the
// district profile is left-aligned here.
TEST(DocxFields, ActionProfileCaptionsAreLeftAligned) {
    d::Renderer r(d::ACTION_PROFILE, ".");
    r.caption("Table", "Plan");
    auto file = save_output(r.document(), "fields_caption_action.docx");
    Xml x(file, "word/document.xml");
    EXPECT_EQ(x.str("//w:p[w:pPr/w:pStyle/@w:val='Caption']/w:pPr/w:jc/@w:val"), "left");
    EXPECT_EQ(x.str("//w:p[w:pPr/w:pStyle/@w:val='Caption']/w:r[1]/w:rPr/w:color/@w:val"), "1F3B57");
}

// The schema allows at most one w:updateFields in the settings, so the exact count matters as much
// as the value.
TEST(DocxFields, UpdateFieldsOnOpenIsWrittenOnce) {
    d::Renderer r(d::DISTRICT_PROFILE, ".");
    d::update_fields_on_open(r.document());
    auto file = save_output(r.document(), "fields_update_on_open.docx");
    Xml s(file, "word/settings.xml");
    EXPECT_EQ(s.count("/w:settings/w:updateFields"), 1);
    EXPECT_EQ(s.str("/w:settings/w:updateFields/@w:val"), "true");
}

// The search is case-sensitive and runs on the text of body paragraphs. A field's result counts as
// such text, but its instruction does not, nor do table cells and footers.
TEST(DocxFields, StillPlaceholderLooksOnlyAtBodyParagraphs) {
    struct Case {
        // The name also becomes part of the output file name, so it must be unique and hold only
        // characters that a file name allows.
        std::string name;
        std::function<void(od::Document&)> build;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"english_body",
         [](od::Document& doc) {
             d::field(doc.add_paragraph(), " TOC \\h \\z \\c \"Table\" ",
                      "Right-click and choose Update Field to build the list of tables here.");
         },
         true},
        {"french_body",
         [](od::Document& doc) {
             doc.add_paragraph("Clic droit puis Mettre \xC3\xA0 jour les champs pour construire ici.");
         },
         true},
        {"in_table_cell",
         [](od::Document& doc) { doc.add_table(1, 1).cell(0, 0).set_text("choose Update Field here"); }, false},
        {"in_footer",
         [](od::Document& doc) {
             // The body gets harmless text, so the placeholder words stand in the footer alone.
             doc.last_section().footer().first_paragraph().add_run("choose Update Field here");
             doc.add_paragraph("body");
         },
         false},
        {"lower_case", [](od::Document& doc) { doc.add_paragraph("right-click, update field"); }, false},
        {"only_instruction",
         [](od::Document& doc) { d::field(doc.add_paragraph(), " Update Field ", "entries"); }, false},
        {"split_over_runs",
         [](od::Document& doc) {
             // Neither run holds the whole phrase, so a match needs the runs of a paragraph joined
             // before the search.
             od::Paragraph p = doc.add_paragraph();
             p.add_run("choose Update ");
             p.add_run("Field to build");
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        od::Document doc;
        c.build(doc);
        // still_placeholder() takes a path and not a Document, so every case goes through a real
        // save.
        auto file = save_output(doc, "fields_placeholder_" + c.name + ".docx");
        EXPECT_EQ(d::still_placeholder(file), c.expected);
    }
}

// A file that can't be read must throw. A plain false would look the same as a finished report
// without placeholders.
TEST(DocxFields, StillPlaceholderRaisesOnUnreadableFile) {
    corvane::testing::TempDir tmp;
    EXPECT_ANY_THROW(d::still_placeholder(tmp.path() / "missing.docx"));
    auto junk = tmp.path() / "junk.docx";
    { std::ofstream(junk) << "not a zip"; }
    // The stream was a temporary, closed at the end of its statement, so the bytes are on disk by
    // now.
    EXPECT_ANY_THROW(d::still_placeholder(junk));
}

}  // namespace
