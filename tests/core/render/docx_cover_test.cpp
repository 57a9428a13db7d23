// The cover page, the three front-matter lists and the list reader.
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

// A body paragraph after the letterhead as the cover writes it.
struct Line {
    // The order of the members matters, as the expected lines are written as positional lists:
    // text, size, bold, italic, colour, space after.
    std::string text;
    int half_points = 0;  // 0: an empty paragraph (no run)
    bool bold = false;
    bool italic = false;
    std::string colour;
    int after = 0;  // twentieths of a point
    friend bool operator==(const Line&, const Line&) = default;
};
// Prints the fields with short labels, so that a failed comparison of a whole cover shows which
// paragraph differs and in what.
std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "{\"" << l.text << "\" sz=" << l.half_points << " b=" << l.bold << " i=" << l.italic
              << " c=" << l.colour << " after=" << l.after << "}";
}

// Formats come from the first run alone, while the text is that of the whole paragraph. A
// paragraph without a run returns early with the defaults, so it equals Line{} whatever its
// spacing.
Line read_line(const Xml& x, xmlNodePtr p) {
    Line l;
    l.text = x.str("string(.)", p);
    if (x.count("w:r", p) == 0) return l;
    l.half_points = static_cast<int>(x.number("w:r[1]/w:rPr/w:sz/@w:val", p));
    // Matches the bare w:b element. A w:b with w:val='0' means not bold and must not count.
    l.bold = x.count("w:r[1]/w:rPr/w:b[not(@w:val)]", p) == 1;
    l.italic = x.count("w:r[1]/w:rPr/w:i[not(@w:val)]", p) == 1;
    l.colour = x.str("w:r[1]/w:rPr/w:color/@w:val", p);
    l.after = static_cast<int>(x.number("w:pPr/w:spacing/@w:after", p));
    // Checked here and not stored in Line, so each cover line or list title with a run is tested
    // for centring without a field in the expected values.
    EXPECT_EQ(x.str("w:pPr/w:jc/@w:val", p), "center") << l.text;
    return l;
}

// Takes the first table of the body as the letterhead and returns what follows it in document
// order. The filter on paragraphs and tables leaves out the w:sectPr that closes the body, so the
// size of the result can be compared with a count of visible blocks.
std::vector<xmlNodePtr> body_after_letterhead(const Xml& x) {
    return x.nodes("//w:body/w:tbl[1]/following-sibling::*[self::w:p or self::w:tbl]");
}

// Wants exactly one run, holding a page break. A paragraph with other runs beside the break does
// not count.
bool is_page_break(const Xml& x, xmlNodePtr node) {
    return x.count("self::w:p[count(w:r)=1 and w:r/w:br[@w:type='page']]", node) == 1;
}

TEST(DocxCover, EnglishCoverWithBannerProgrammeAndLists) {
    // The language is a setting outside the renderer and is read while the text is written, so it
    // has to be set before front_matter().
    i18n::set_lang("en");
    d::Renderer r(d::DISTRICT_PROFILE, ".");
    // Both languages are filled in; the English report must pick only the English programme and
    // signatory.
    d::Cover cover{.programme_en = "Malaria programme", .programme_fr = "Programme paludisme",
                   .signatory_en = "The district medical officer", .signatory_fr = "Le m\xC3\xA9" "decin chef"};
    r.front_matter("MALARIA DATA REVIEW", "Dunor", cover, "2026-12-19", std::string("DRAFT: months missing"));
    auto file = save_output(r.document(), "cover_english.docx");
    Xml x(file, "word/document.xml");
    auto nodes = body_after_letterhead(x);
    std::vector<Line> lines;
    std::size_t i = 0;
    // Stops at the first page break and leaves i on it; the checks of the list pages below carry
    // on from that index.
    for (; i < nodes.size() && !is_page_break(x, nodes[i]); ++i) lines.push_back(read_line(x, nodes[i]));
    const Line blank{};
    // Six empty paragraphs, the title and banner, six more, then programme, signatory and date: 17
    // lines. Sizes are in half-points, so 40 is 20 pt, and a space after of 240 is 12 pt.
    std::vector<Line> expected(6, blank);
    expected.push_back({"MALARIA DATA REVIEW", 40, true, false, "0F4761", 240});
    expected.push_back({"DRAFT: months missing", 22, true, false, "C00000", 240});
    for (int k = 0; k < 6; ++k) expected.push_back(blank);
    expected.push_back({"Malaria programme", 24, true, false, "", 40});
    expected.push_back({"The district medical officer", 22, false, false, "", 40});
    expected.push_back({"Report generated on 2026-12-19", 20, false, true, "52514E", 120});
    EXPECT_EQ(lines, expected);

    // Then the page break, and the three list pages.
    ASSERT_LT(i, nodes.size());
    // Each title is paired with its exact field code. The contents field collects heading levels 1
    // to 3, the other two the captions numbered under "Table" and "Figure".
    const std::vector<std::pair<std::string, std::string>> lists = {
        {"TABLE OF CONTENTS", " TOC \\o \"1-3\" \\h \\z \\u "},
        {"LIST OF TABLES", " TOC \\h \\z \\c \"Table\" "},
        {"LIST OF FIGURES", " TOC \\h \\z \\c \"Figure\" "},
    };
    const std::string names[] = {"table of contents", "list of tables", "list of figures"};
    // Steps over the page break that ends the cover.
    ++i;
    for (std::size_t k = 0; k < lists.size(); ++k) {
        SCOPED_TRACE(lists[k].first);
        // Each list takes three nodes: title, field paragraph and page break. The check keeps
        // nodes[i + 2] inside the vector.
        ASSERT_LE(i + 3, nodes.size());
        EXPECT_EQ(read_line(x, nodes[i]), (Line{lists[k].first, 28, true, false, "0F4761", 120}));
        // With a heading style the title would be collected by the contents field and appear in
        // its own list.
        EXPECT_EQ(x.count("w:pPr/w:pStyle", nodes[i]), 0);  // not a heading style
        xmlNodePtr fieldp = nodes[i + 1];
        EXPECT_EQ(x.count("w:r", fieldp), 1);
        EXPECT_EQ(x.str("w:r/w:instrText", fieldp), lists[k].second);
        // A dirty field asks the word processor to rebuild it on opening; until then the
        // placeholder below is what a reader sees.
        EXPECT_EQ(x.str("w:r/w:fldChar[1]/@w:dirty", fieldp), "true");
        EXPECT_EQ(x.str("w:r/w:t", fieldp), "Right-click and choose Update Field to build the " + names[k] + " here.");
        EXPECT_TRUE(is_page_break(x, nodes[i + 2]));
        i += 3;
    }
    EXPECT_EQ(i, nodes.size());  // nothing else; no section break either
    // A section break would show up as a w:sectPr inside a paragraph. None is there, so the body
    // that follows stays in the section of the cover.
    EXPECT_EQ(x.count("//w:body/w:p/w:pPr/w:sectPr"), 0);
}

TEST(DocxCover, FrenchCoverWithDetailsTightensAndAddsTheTable) {
    i18n::set_lang("fr");
    d::Renderer r(d::REGIONAL_PROFILE, ".");
    // The French programme name is left empty and no signatory is given in either language, to
    // tell an empty line from a missing one.
    d::Cover cover{.programme_en = "Only English", .details = {{"Source", "DHIS2"}, {"Districts", "12"}}};
    r.front_matter("REVUE", "REGION", cover, "2026-01-31", std::nullopt);
    // The setting outlives the renderer, so it is put back for the tests that run after this one.
    i18n::set_lang("en");
    auto file = save_output(r.document(), "cover_french_details.docx");
    Xml x(file, "word/document.xml");
    auto nodes = body_after_letterhead(x);
    ASSERT_GE(nodes.size(), 12u);
    std::vector<Line> lines;
    for (std::size_t i = 0; i < 10; ++i) lines.push_back(read_line(x, nodes[i]));
    const Line blank{};
    // With details the two groups of six empty paragraphs shrink to three. The programme line has
    // no text but does have a run of size 24, so it differs from blank; the signatory gets no line
    // at all. That makes ten paragraphs, which puts the table at index 10.
    const std::vector<Line> expected = {
        blank, blank, blank, {"REVUE", 40, true, false, "374C80", 240}, blank, blank, blank,
        // Only an English programme: the French report shows an empty line.
        {"", 24, true, false, "", 40},
        {"Rapport g\xC3\xA9n\xC3\xA9r\xC3\xA9 le 2026-01-31", 20, false, true, "52514E", 120},
        blank,
    };
    EXPECT_EQ(lines, expected);
    xmlNodePtr t = nodes[10];
    ASSERT_EQ(x.str("local-name()", t), "tbl");
    EXPECT_EQ(x.count("w:tblPr/w:tblStyle", t), 0);
    EXPECT_EQ(x.count("w:tr", t), 2);
    EXPECT_EQ(x.count("w:tblGrid/w:gridCol", t), 2);
    EXPECT_EQ(x.str("w:tr[1]/w:tc[1]", t), "Source");
    EXPECT_EQ(x.str("w:tr[2]/w:tc[2]", t), "12");
    EXPECT_EQ(x.count("w:tr/w:tc[1]/w:p/w:r/w:rPr/w:b[not(@w:val)]", t), 2);
    // The value column switches bold off explicitly, where the label column carries the bare
    // element; both counts are 2, one for each detail row.
    EXPECT_EQ(x.count("w:tr/w:tc[2]/w:p/w:r/w:rPr/w:b[@w:val='0']", t), 2);
    // 18 half-points is 9 pt, for all four cells of the two rows.
    EXPECT_EQ(x.count("w:tr/w:tc/w:p/w:r[w:rPr/w:sz/@w:val='18']", t), 4);
    EXPECT_EQ(x.count("w:tr/w:tc/w:p/w:pPr/w:jc", t), 0);  // default left alignment
    EXPECT_TRUE(is_page_break(x, nodes[11]));
    // French list headings and placeholders.
    EXPECT_EQ(x.str("string(.)", nodes[12]), "TABLE DES MATI\xC3\x88RES");
    // From index 12 the lists repeat in steps of three: titles at 12, 15 and 18, field paragraphs
    // at 13, 16 and 19.
    EXPECT_EQ(x.str("w:r/w:t", nodes[13]),
              "Clic droit puis Mettre \xC3\xA0 jour les champs pour construire la table des mati\xC3\xA8res ici.");
    EXPECT_EQ(x.str("string(.)", nodes[15]), "LISTE DES TABLEAUX");
    EXPECT_EQ(x.str("w:r/w:t", nodes[16]),
              "Clic droit puis Mettre \xC3\xA0 jour les champs pour construire la liste des tableaux ici.");
    EXPECT_EQ(x.str("string(.)", nodes[18]), "LISTE DES FIGURES");
    EXPECT_EQ(x.str("w:r/w:t", nodes[19]),
              "Clic droit puis Mettre \xC3\xA0 jour les champs pour construire la liste des figures ici.");
    EXPECT_TRUE(d::still_placeholder(file));
}

TEST(DocxCover, NoContentsEndsWithTheCoverPage) {
    i18n::set_lang("en");
    d::Renderer r(d::DISTRICT_PROFILE, ".");
    // The banner argument is present here but holds an empty text, unlike std::nullopt in the
    // other tests; both must leave the banner out.
    r.front_matter("T", "Dunor", d::Cover{.contents = false}, "2026-12-19", std::string());
    auto file = save_output(r.document(), "cover_no_contents.docx");
    Xml x(file, "word/document.xml");
    auto nodes = body_after_letterhead(x);
    // Six blanks, the title, six blanks, the date line and the page break: 15 nodes. No programme
    // line appears, since the cover names none in either language.
    ASSERT_EQ(nodes.size(), 6u + 1 + 6 + 1 + 1);  // no banner for an empty watermark
    EXPECT_TRUE(is_page_break(x, nodes.back()));
    EXPECT_EQ(x.count("//w:instrText"), 0);
    // Without list fields there is no placeholder left to replace.
    EXPECT_FALSE(d::still_placeholder(file));
}

TEST(DocxListEntries, HeadingsTablesAndFiguresInOrder) {
    i18n::set_lang("en");
    d::Renderer r(d::DISTRICT_PROFILE, ".");
    // Puts the cover title and three list titles in the document; none of them may turn up among
    // the headings.
    r.front_matter("Cover title", "Dunor", d::Cover{}, "2026-12-19", std::nullopt);
    od::Document& doc = r.document();
    doc.add_paragraph("1. Introduction", "Heading 1");
    // The two blanks and the tab must each come back as one blank in the list entry.
    r.caption("Table", "Completeness  by\tdistrict");
    doc.add_table(1, 1).cell(0, 0).set_text("cell text");
    doc.add_paragraph("   ", "Heading 2");  // only blanks: skipped
    doc.add_paragraph("1.1 Method", "Heading 2");
    r.caption("Figure", "Trend");
    // Typed by hand with the French label while the language is English: the reader accepts both
    // labels whatever the current language.
    doc.add_paragraph("Tableau 3 : en fran\xC3\xA7" "ais", "Caption");
    // The Caption style alone is not enough, the text must begin with a table or figure label. The
    // plain paragraph after it shows the reverse: a label without the style is skipped too.
    doc.add_paragraph("Map 1: not listed", "Caption");
    doc.add_paragraph("Table in a plain paragraph");
    // Level 4 is listed here although the contents field stops at level 3.
    doc.add_paragraph("Deep", "Heading 4");
    // A heading cut into two runs, with two blanks at the seam and a line break inside, has to
    // read as "Split over runs".
    od::Paragraph split = doc.add_paragraph({}, "Heading 3");
    split.add_run("Split ");
    split.add_run(" over\nruns");
    auto file = save_output(doc, "list_entries.docx");

    // Reads the saved file and not the document in memory, so the entries must survive the save.
    auto reopened = od::Document::open(file);
    d::ListEntries e = d::list_entries(*reopened);
    EXPECT_EQ(e.headings, (std::vector<std::string>{"1. Introduction", "1.1 Method", "Deep", "Split over runs"}));
    EXPECT_EQ(e.tables, (std::vector<std::string>{"Table 1: Completeness by district", "Tableau 3 : en fran\xC3\xA7" "ais"}));
    EXPECT_EQ(e.figures, (std::vector<std::string>{"Figure 1: Trend"}));
}

}  // namespace
