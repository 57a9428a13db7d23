// Whole documents built from the renderer's frame under each profile, in
// both languages, checked as readers see them: LibreOffice converts them to
// PDF (page count, where the body starts) and python-docx opens them.
#include <gtest/gtest.h>

#include "core/i18n.hpp"
#include "core/render/docx.hpp"
#include "docx_xpath.hpp"

namespace d = corvane::core::render::docx;
namespace od = corvane::office::docx;
namespace fs = std::filesystem;
namespace i18n = corvane::core::i18n;
using corvane::testing::docx_read::save_output;
using corvane::testing::docx_read::Xml;

namespace {

// A small graded table written with the renderer's cell writers: a header
// row, a row of tiles and a row of graded figures.
void graded_table(d::Renderer& r) {
    // The caption goes above its table and carries the number field counted as ' SEQ Table' in the
    // read-back test.
    r.caption("Table", "Key figures");
    od::Table t = r.document().add_table(3, 3);
    t.set_style(r.profile().table_style);
    const char* head[] = {"Indicator", "Completeness", "Timeliness"};
    for (int c = 0; c < 3; ++c) {
        od::Cell cell = t.cell(0, c);
        od::Run run = cell.first_paragraph().add_run(head[c]);
        run.set_color(r.profile().header_ink.hex());
        // Ink and fill come from the profile, so each variant writes its own header colours
        // through the same code.
        d::shade(cell, r.profile().header_fill);
    }
    t.cell(1, 0).first_paragraph().add_run("Tiles");
    // paint_tile() writes the text of the tile and shade() the background; the two calls need the
    // same grade letter to keep ink and fill matched.
    d::paint_tile(t.cell(1, 1), "85%", "Completeness", r.profile().table_font, d::GRADE_INK.at('G'));
    d::shade(t.cell(1, 1), d::GRADE_FILL.at('G'));
    d::paint_tile(t.cell(1, 2), "41%", "Timeliness", r.profile().table_font, d::GRADE_INK.at('R'));
    d::shade(t.cell(1, 2), d::GRADE_FILL.at('R'));
    t.cell(2, 0).first_paragraph().add_run("Pale");
    t.cell(2, 1).first_paragraph().add_run("review");
    d::shade(t.cell(2, 1), d::GRADE_FILL.at('y'));
    t.cell(2, 2).first_paragraph().add_run("n/a");
    d::shade(t.cell(2, 2), d::GRADE_FILL.at('a'));
    // Marks the first row as a header to repeat on each page. The read-back test counts one such
    // row for each of the three captioned tables.
    t.row(0).set_header(true);
    // Keeps a row in one piece at a page end, so a tile is not cut in two.
    for (od::Row row : t.rows()) row.set_cant_split(true);
}

// The count includes the name column: 26 gives one column of facility names and 25 of symbols.
void symbol_grid(d::Renderer& r, int columns) {
    r.caption("Table", "Checks by facility");
    od::Table t = r.document().add_table(4, columns);
    t.set_style(r.profile().table_style);
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < columns; ++c) {
            // The first column holds names and the first row "C1", "C2" and so on. Elsewhere the
            // second symbol appears when c + row divides by 3: row 1, column 2 gives 3 and takes
            // it, while row 1, column 1 gives 2 and takes the first.
            std::string text = c == 0 ? (row == 0 ? "Facility" : "Facility number " + std::to_string(row))
                                      : (row == 0 ? "C" + std::to_string(c) : (c + row) % 3 ? "\xE2\x9C\x93" : "\xE2\x9C\x97");
            od::Run run = t.cell(row, c).first_paragraph().add_run(text);
            // Half a point is the finest step the format stores, so 6.5 pt is written as 13
            // half-points.
            run.set_size(6.5);
        }
    t.row(0).set_header(true);
    // Runs after the cells are filled and takes the last section, the one the table was just added
    // to. For a landscape grid page_section() must therefore come before symbol_grid().
    d::fit_symbol_matrix(t, r.document().last_section());
}

struct Variant {
    // Part of the output file name, so it has to be unique. It also steers build(): a name
    // containing "details" gets the details table on its cover.
    std::string name;
    // Points at one of the profile constants and owns nothing.
    const d::Profile* profile;
    std::string lang;
    std::string scope;
    bool contents;
    // Used twice by build(), as the banner on the cover and as the watermark; std::nullopt leaves
    // out both.
    std::optional<std::string> watermark;
};

fs::path build(const Variant& v) {
    // Set before any text is written and put back to English before the save, so the choice does
    // not leak into other tests.
    i18n::set_lang(v.lang);
    d::Renderer r(*v.profile, ".");
    d::Cover cover{.programme_en = "Data quality programme", .programme_fr = "Programme qualit\xC3\xA9 des donn\xC3\xA9" "es",
                   .signatory_en = "Regional delegate", .signatory_fr = "Le d\xC3\xA9l\xC3\xA9gu\xC3\xA9 r\xC3\xA9gional",
                   .contents = v.contents};
    if (v.name.find("details") != std::string::npos) cover.details = {{"Source", "DHIS2"}, {"Facilities", "41"}};
    // The title stays in English for French variants too, which lets the PDF test look for "REVIEW
    // OF" in each of them.
    r.front_matter("REVIEW OF " + v.scope, v.scope, cover, "2026-12-19", v.watermark);
    od::Document& doc = r.document();
    // A marker text that appears once in the document body; the PDF test uses it to find the page
    // on which the body starts.
    doc.add_paragraph("BODY STARTS HERE", "Heading 1");
    od::Paragraph p = doc.add_paragraph();
    d::rich(p, "Completeness was **85%**; the unit must confirm [the missing months].");
    r.box("Note: figures are provisional.", "note");
    r.box("Action: **complete** the register of [facility].", "action");
    graded_table(r);
    doc.add_paragraph("Landscape part", "Heading 2");
    // The two page_section() calls split the document into three sections: portrait with the cover
    // and first body part, landscape with the grid of 26 columns, and portrait again.
    r.page_section("LANDSCAPE");
    symbol_grid(r, 26);
    r.page_section("PORTRAIT");
    doc.add_paragraph("Portrait again", "Heading 2");
    symbol_grid(r, 30);  // crowded: the name column keeps its minimum
    r.caption("Figure", "A figure caption");
    // The watermark and running text are set once all three sections exist. The PDF test looks for
    // both on the last page, which lies in the third section.
    if (v.watermark) r.watermark(*v.watermark);
    r.running_text(std::string("Review \xC2\xB7 ") + v.scope, std::string(v.scope));
    // Writes w:updateFields to the settings part, which asks the word processor to refresh the
    // fields when the file is opened.
    d::update_fields_on_open(doc);
    i18n::set_lang("en");
    return save_output(doc, "document_" + v.name + ".docx");
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. Each of the three profiles appears once in English and once in French, with contents and
// banners varied across them.
const std::vector<Variant>& variants() {
    static const std::vector<Variant> v = {
        {"district_en_contents", &d::DISTRICT_PROFILE, "en", "Dunor", true, std::nullopt},
        {"district_fr_banner", &d::DISTRICT_PROFILE, "fr", "Dunor", true, std::string("BROUILLON : mois manquants")},
        {"regional_fr_no_contents", &d::REGIONAL_PROFILE, "fr", "REGION", false, std::nullopt},
        {"regional_en_details_banner", &d::REGIONAL_PROFILE, "en", "Lowmarch", true, std::string("DRAFT")},
        {"action_en_no_contents_banner", &d::ACTION_PROFILE, "en", "Dunor", false,
         std::string(d::SELF_TEST_WATERMARK)},
        {"action_fr_contents", &d::ACTION_PROFILE, "fr", "Dunor", true, std::nullopt},
    };
    return v;
}

TEST(DocxDocument, EveryVariantReadsBack) {
    for (const auto& v : variants()) {
        SCOPED_TRACE(v.name);
        fs::path file = build(v);
        Xml x(file, "word/document.xml");
        // Two section breaks stored in paragraphs plus the one that closes the body.
        EXPECT_EQ(x.count("//w:sectPr"), 3);
        EXPECT_EQ(x.str("(//w:sectPr)[2]/w:pgSz/@w:orient"), "landscape");
        EXPECT_EQ(x.count("//w:instrText[starts-with(., ' TOC')]"), v.contents ? 3 : 0);
        // One number field for the graded table and one for each symbol grid. The details table on
        // the cover has no caption and adds none.
        EXPECT_EQ(x.count("//w:instrText[starts-with(., ' SEQ Table')]"), 3);
        EXPECT_EQ(x.count("//w:instrText[starts-with(., ' SEQ Figure')]"), 1);
        // A column squeezed to nothing would show here; the grid of 30 columns on a portrait page
        // is the likeliest to do it.
        EXPECT_EQ(x.count("//w:tcW[@w:w<=0]|//w:gridCol[@w:w<=0]"), 0);
        EXPECT_EQ(x.count("//w:shd[@w:fill='00B050']"), 1);
        // FFF4D6 is the fill of an action box and build() adds one such box, so no graded or
        // header cell may share the colour.
        EXPECT_EQ(x.count("//w:shd[@w:fill='FFF4D6']"), 1);
        EXPECT_EQ(x.count("//w:tr[w:trPr/w:tblHeader/@w:val='true']"), 3);
        EXPECT_EQ(x.count("//w:t[.='BODY STARTS HERE']"), 1);
        Xml s(file, "word/settings.xml");
        EXPECT_EQ(s.count("//w:updateFields[@w:val='true']"), 1);
        // The lists still hold their placeholder after the save, but only where the variant asked
        // for lists.
        EXPECT_EQ(d::still_placeholder(file), v.contents);
        auto reopened = od::Document::open(file);
        auto lists = d::list_entries(*reopened);
        // Headings come back in document order and without the titles of the cover and list pages,
        // since those carry no heading style.
        EXPECT_EQ(lists.headings, (std::vector<std::string>{"BODY STARTS HERE", "Landscape part", "Portrait again"}));
        EXPECT_EQ(lists.tables, (std::vector<std::string>{"Table 1: Key figures", "Table 2: Checks by facility",
                                                          "Table 3: Checks by facility"}));
        EXPECT_EQ(lists.figures, (std::vector<std::string>{"Figure 1: A figure caption"}));
    }
}

// Pages count from 1. Passing the same number as first and last limits the output to that page,
// and the closing dash sends it to standard output, where run_command() picks it up.
std::string pdf_page_text(const fs::path& pdf, int page) {
    auto r = corvane::testing::run_command("pdftotext -layout -f " + std::to_string(page) + " -l " +
                                           std::to_string(page) + " " + corvane::testing::shell_quote(pdf.string()) +
                                           " -");
    return r.output;
}

TEST(DocxDocument, LibreOfficeConvertsAndPython3DocxOpens) {
    CORVANE_NATIVE_TOOLS_ONLY();
    // A machine without LibreOffice skips the test instead of failing it.
    if (!corvane::testing::have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
    fs::path pdf_dir = corvane::testing::output_dir("render/pdf");
    for (const auto& v : variants()) {
        SCOPED_TRACE(v.name);
        // Built again here, so this test does not depend on the read-back test having run first.
        fs::path file = build(v);
        std::string log;
        auto pdf = corvane::testing::soffice_convert(file, "pdf", pdf_dir, &log);
        // Stops the whole test at the first variant that does not convert and shows the
        // converter's log.
        ASSERT_TRUE(pdf) << log;
        int pages = corvane::testing::pdf_page_count(*pdf);
        // The cover, the three list pages when asked for, then at least the
        // portrait body, the landscape page and the last portrait section.
        const int body_page = v.contents ? 5 : 2;
        // At least 7 pages with the lists and 4 without.
        EXPECT_GE(pages, body_page + 2);
        EXPECT_NE(pdf_page_text(*pdf, body_page).find("BODY STARTS HERE"), std::string::npos);
        // Together with the line above this pins the marker to one page: an extra blank page
        // before the body, or a lost page break, would fail one of the two.
        EXPECT_EQ(pdf_page_text(*pdf, body_page - 1).find("BODY STARTS HERE"), std::string::npos);
        std::string cover = pdf_page_text(*pdf, 1);
        EXPECT_NE(cover.find("DAZARURE RI RIVAZIRI"), std::string::npos) << cover;
        EXPECT_NE(cover.find("REVIEW OF"), std::string::npos);
        EXPECT_NE(cover.find("Page 1"), std::string::npos) << cover;  // the cover carries the footer too
        // The footer with its page fields and the running line on every page.
        std::string last = pdf_page_text(*pdf, pages);
        // The page field has to show the real number of the last page, so it must count on through
        // the sections and not restart.
        EXPECT_NE(last.find("Page " + std::to_string(pages)), std::string::npos) << last;
        EXPECT_NE(last.find("Review"), std::string::npos);
        if (v.watermark) {
            // Five characters are enough, "BROUI" for the French banner, and a short piece is less
            // likely to be broken up when the text is extracted.
            EXPECT_NE(last.find(v.watermark->substr(0, 5)), std::string::npos);
        }

        // Prints the section count, the orientation of the second section and the table count,
        // then the styles of the headings, then the last header paragraph of the first section.
        const std::string script =
            "import docx,sys\n"
            "d=docx.Document(sys.argv[1])\n"
            "print(len(d.sections), d.sections[1].orientation, len(d.tables))\n"
            "print('|'.join(p.style.name for p in d.paragraphs if p.style.name.startswith('Heading')))\n"
            "print(d.sections[0].header.paragraphs[-1].text)\n";
        // The script holds quotes and line breaks, so it is quoted to reach Python as a single
        // argument.
        auto r = corvane::testing::run_command("/usr/bin/python3 -c " + corvane::testing::shell_quote(script) + " " +
                                               corvane::testing::shell_quote(file.string()));
        ASSERT_EQ(r.status, 0) << r.output;
        // python-docx prints the orientation as a name with its value, hence "LANDSCAPE (1)". The
        // table count that follows differs between variants and is left out of the match.
        EXPECT_NE(r.output.find("3 LANDSCAPE (1)"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("Heading 1|Heading 2|Heading 2"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("Review"), std::string::npos) << r.output;
    }
}

}  // namespace
