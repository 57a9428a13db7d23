// The bilingual letterhead block and the centred cover lines.
#include <gtest/gtest.h>

#include "core/i18n.hpp"
#include "core/paths.hpp"
#include "core/render/docx.hpp"
#include "docx_xpath.hpp"
#include "office/image.hpp"

namespace d = corvane::core::render::docx;
namespace od = corvane::office::docx;
namespace fs = std::filesystem;
using corvane::testing::docx_read::save_output;
using corvane::testing::docx_read::Xml;

namespace {

// The expected rule line is one three-byte character repeated twelve times. It is spelled in
// escapes so that the comparison does not depend on the encoding of the source file.
const std::string kRule =
    "\xE2\x80\x94\xE2\x80\x94\xE2\x80\x94\xE2\x80\x94\xE2\x80\x94\xE2\x80\x94"
    "\xE2\x80\x94\xE2\x80\x94\xE2\x80\x94\xE2\x80\x94\xE2\x80\x94\xE2\x80\x94";

// The paragraphs of one side cell as (text, bold, italic, colour, size).
struct Run {
    std::string text;
    // side_cell() can also report "unset" for a run without w:b. No expected run has that value,
    // so leaving the weight to inheritance fails the test.
    std::string bold;    // "on", "off"
    bool italic;
    std::string colour;  // "" or RRGGBB
    int half_points;
    // The defaulted comparison lets a whole cell be checked with one EXPECT_EQ on vectors.
    friend bool operator==(const Run&, const Run&) = default;
};
// GoogleTest prints values through this operator when a comparison fails. It finds it because it
// stands in the same namespace as Run.
std::ostream& operator<<(std::ostream& os, const Run& r) {
    return os << "{" << r.text << " b=" << r.bold << " i=" << r.italic << " c=" << r.colour << " sz=" << r.half_points
              << "}";
}

// Checks the format that all paragraphs of a side cell share while reading them, and returns what
// differs between them.
std::vector<Run> side_cell(const Xml& x, xmlNodePtr tc) {
    std::vector<Run> out;
    for (xmlNodePtr p : x.nodes("w:p", tc)) {
        EXPECT_EQ(x.str("w:pPr/w:jc/@w:val", p), "center");
        EXPECT_EQ(x.str("w:pPr/w:spacing/@w:after", p), "0");
        // The reads below would take the first run alone, so a second run in the paragraph has to
        // be caught here.
        EXPECT_EQ(x.count("w:r", p), 1);
        Run r;
        r.text = x.str("w:r/w:t", p);
        // The on spellings are tested first, because the second test matches any w:b and would
        // report a bold run as off.
        r.bold = x.count("w:r/w:rPr/w:b[not(@w:val) or @w:val='1' or @w:val='true']", p) ? "on"
                 : x.count("w:r/w:rPr/w:b", p)                                              ? "off"
                                                                                            : "unset";
        r.italic = x.count("w:r/w:rPr/w:i", p) > 0;
        r.colour = x.str("w:r/w:rPr/w:color/@w:val", p);
        r.half_points = static_cast<int>(x.number("w:r/w:rPr/w:sz/@w:val", p));
        out.push_back(r);
    }
    return out;
}

// Builds what side_cell() should return for the seven rows: the outer index is the table row, the
// inner one the paragraph in that row. Rows 2, 3, 4 and 6 have a rule under their line, the scope
// goes into row 5, and the lines of rows 6 and 7 are empty.
std::vector<std::vector<Run>> expected_side(const std::array<std::string_view, 4>& lines, const std::string& scope,
                                            int hp) {
    auto line = [&](std::string_view t, bool bold, bool italic = false) {
        return Run{std::string(t), bold ? "on" : "off", italic, "", hp};
    };
    // The rule is the only part with a colour of its own; text lines expect none and inherit
    // theirs.
    const Run rule{kRule, "off", false, "52514E", hp};
    return {
        {line(lines[0], true)},
        {line(lines[1], false, true), rule},
        {line(lines[2], true), rule},
        {line(lines[3], true), rule},
        {line(scope, true)},
        {line("", false), rule},
        {line("", false)},
    };
}

TEST(DocxLetterhead, DistrictBlockRowsRulesAndFormats) {
    od::Document doc;
    // No size is passed, so the default applies: 18 half points, or 9 pt.
    od::Table table = d::letterhead(doc, "Dunor");
    EXPECT_EQ(table.row_count(), 7);
    auto file = save_output(doc, "letterhead_district.docx");
    Xml x(file, "word/document.xml");
    xmlNodePtr t = x.nodes("//w:body/w:tbl")[0];
    EXPECT_EQ(x.count("w:tblPr/w:tblStyle", t), 0);       // no style: no borders
    EXPECT_EQ(x.count(".//w:tblBorders|.//w:tcBorders", t), 0);
    EXPECT_EQ(x.str("w:tblPr/w:tblLayout/@w:type", t), "autofit");
    auto cols = x.nodes("w:tblGrid/w:gridCol", t);
    ASSERT_EQ(cols.size(), 3u);
    // Three equal columns over the text width of the default page (9026).
    for (xmlNodePtr c : cols) EXPECT_NEAR(x.number("@w:w", c), 9026.0 / 3, 1);
    auto rows = x.nodes("w:tr", t);
    ASSERT_EQ(rows.size(), 7u);

    // The scope is passed as "Dunor" and must come out in capitals, with a different word order on
    // the French and the English side.
    auto fr = expected_side(d::FR_LINES, "DISTRICT DE SANT\xC3\x89 DE DUNOR", 18);
    auto en = expected_side(d::EN_LINES, "DUNOR HEALTH DISTRICT", 18);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        auto tcs = x.nodes("w:tc", rows[i]);
        ASSERT_EQ(tcs.size(), 3u);
        EXPECT_EQ(side_cell(x, tcs[0]), fr[i]);
        EXPECT_EQ(side_cell(x, tcs[2]), en[i]);
        // The middle cells are merged down all seven rows to make one tall cell for the crest. The
        // first row starts the merge and the others continue it.
        EXPECT_EQ(x.str("w:tcPr/w:vMerge/@w:val", tcs[1]), i == 0 ? "restart" : "continue");
    }
}

// The first half passes a path that does not exist and so reaches the fallback word on every
// machine. The second half needs the real picture.
TEST(DocxLetterhead, CrestPictureOrTheWord) {
    od::Document doc;
    corvane::testing::TempDir tmp;
    d::detail::letterhead(doc, "Dunor", 9, tmp.path() / "no_crest.png");
    auto file = save_output(doc, "letterhead_no_crest.docx");
    Xml x(file, "word/document.xml");
    xmlNodePtr middle = x.nodes("//w:tbl/w:tr[1]/w:tc[2]")[0];
    EXPECT_EQ(x.count(".//w:drawing", middle), 0);
    EXPECT_EQ(x.str("w:p/w:r/w:t", middle), "KOLVARA");
    EXPECT_EQ(x.count("w:p/w:r/w:rPr/w:b", middle), 1);
    // The fallback word has no size of its own and takes the document's.
    EXPECT_EQ(x.count("w:p/w:r/w:rPr/w:sz", middle), 0);
    EXPECT_EQ(x.str("w:p/w:pPr/w:jc/@w:val", middle), "center");

    fs::path crest = corvane::core::paths::res("assets", "kolvara_logo.png");
    // GTEST_SKIP returns from the test, but the fallback checks above have already run, so a
    // missing picture skips the picture part alone.
    if (!fs::exists(crest)) GTEST_SKIP() << "crest picture " << crest << " not installed yet: picture not checked";
    od::Document with;
    d::letterhead(with, "Dunor");
    auto file2 = save_output(with, "letterhead_crest.docx");
    Xml y(file2, "word/document.xml");
    // The pointer now refers to the second file, so it must be read through y and no longer
    // through x.
    middle = y.nodes("//w:tbl/w:tr[1]/w:tc[2]")[0];
    EXPECT_EQ(y.count(".//w:drawing/wp:inline", middle), 1);
    EXPECT_EQ(y.count(".//w:t[.='KOLVARA']", middle), 0);
    // The width is fixed at 1.15 inches (1051560 / 914400).
    EXPECT_EQ(y.number(".//wp:extent/@cx", middle), 1051560);
    auto info = corvane::office::read_image_info_file(crest);
    // The height follows from the pixel proportions of the picture, with 2 EMU of room for
    // rounding.
    EXPECT_NEAR(y.number(".//wp:extent/@cy", middle), 1051560.0 * info.height_px / info.width_px, 2);
    // The picture part travels in the package.
    std::string rid = y.str(".//a:blip/@r:embed", middle);
    // The drawing holds just a relationship id. Word can't show the picture unless that id leads
    // to an image entry in the rels part.
    Xml rels(file2, "word/_rels/document.xml.rels");
    EXPECT_EQ(rels.count("//rel:Relationship[@Id='" + rid + "' and contains(@Type,'/image')]"), 1);
}

// The region's names match in any case but must match in full. " Region " with its blanks is
// therefore treated as a district name, and the blanks are kept in the output. Capitals must work
// for accented letters too.
TEST(DocxLetterhead, ScopeLines) {
    struct Case {
        std::string scope, fr, en;
    };
    const Case cases[] = {
        {"REGION", "R\xC3\x89GION DU BASMARCHE", "LOWMARCH REGION"},
        {"region", "R\xC3\x89GION DU BASMARCHE", "LOWMARCH REGION"},
        {"LOWMARCH", "R\xC3\x89GION DU BASMARCHE", "LOWMARCH REGION"},
        {"Lowmarch", "R\xC3\x89GION DU BASMARCHE", "LOWMARCH REGION"},
        {"BASMARCHE", "R\xC3\x89GION DU BASMARCHE", "LOWMARCH REGION"},
        {"Dunor", "DISTRICT DE SANT\xC3\x89 DE DUNOR", "DUNOR HEALTH DISTRICT"},
        {" Region ", "DISTRICT DE SANT\xC3\x89 DE  REGION ", " REGION  HEALTH DISTRICT"},
        {"K\xC3\xA9lvi", "DISTRICT DE SANT\xC3\x89 DE K\xC3\x89LVI", "K\xC3\x89LVI HEALTH DISTRICT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scope);
        od::Document doc;
        od::Table t = d::letterhead(doc, c.scope);
        // Row 4 is the fifth row, with French in column 0 and English in column 2.
        EXPECT_EQ(t.cell(4, 0).text(), c.fr);
        EXPECT_EQ(t.cell(4, 2).text(), c.en);
    }
}

// The block shows both languages at once, so the interface language must not change its text. The
// profile decides the size alone, which is checked run by run while the texts are collected.
TEST(DocxLetterhead, SameBlockInBothLanguagesAtTheProfileSize) {
    auto block = [](const std::string& lang, const d::Profile& profile) {
        corvane::core::i18n::set_lang(lang);
        d::Renderer r(profile, ".");
        r.letterhead("Dunor");
        std::vector<std::string> texts;
        od::Table t = r.document().tables().at(0);
        for (int row = 0; row < 7; ++row)
            for (int col : {0, 2})
                for (const od::Paragraph& p : t.cell(row, col).paragraphs()) {
                    for (const od::Run& run : p.runs()) {
                        // The profile holds points and the run half points, so doubling before the
                        // cast keeps half sizes: 9.5 would become 19. A run without a size reads
                        // as 0 and fails.
                        EXPECT_EQ(run.size_half_points().value_or(0), static_cast<int>(profile.letterhead_size * 2));
                        texts.push_back(run.text());
                    }
                }
        return texts;
    };
    auto en = block("en", d::ACTION_PROFILE);
    auto fr = block("fr", d::DISTRICT_PROFILE);
    // The language outlives the lambda, so it is set back to English for whatever runs next.
    corvane::core::i18n::set_lang("en");
    EXPECT_EQ(en, fr);
    // Empty lines count as well, since they are written as runs with empty text: 2 * 11 = 22.
    EXPECT_EQ(en.size(), 2u * (7 + 4));  // seven lines and four rules on each side
}

TEST(DocxCentered, OneCentredRunWithExplicitFormats) {
    od::Document doc;
    // The arguments turn into file units as 20 pt = 40 half points, 12 pt after = 240 twips, and
    // the colour 15, 71, 97 = 0F4761.
    d::centered(doc, "Title", 20, true, d::Rgb{15, 71, 97}, false, 12);
    // The short form shows the defaults: not bold, no colour and 6 pt after, which is 120 twips.
    d::centered(doc, "plain", 10);
    auto file = save_output(doc, "centered_lines.docx");
    Xml x(file, "word/document.xml");
    auto ps = x.nodes("//w:body/w:p");
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(x.str("w:pPr/w:jc/@w:val", ps[0]), "center");
    EXPECT_EQ(x.number("w:pPr/w:spacing/@w:after", ps[0]), 240);
    EXPECT_EQ(x.number("w:r/w:rPr/w:sz/@w:val", ps[0]), 40);
    EXPECT_EQ(x.str("w:r/w:rPr/w:color/@w:val", ps[0]), "0F4761");
    EXPECT_EQ(x.count("w:r/w:rPr/w:b[not(@w:val)]", ps[0]), 1);
    // Italic is written as an explicit off, so a style that is italic can't change the line.
    EXPECT_EQ(x.str("w:r/w:rPr/w:i/@w:val", ps[0]), "0");
    EXPECT_EQ(x.number("w:pPr/w:spacing/@w:after", ps[1]), 120);
    EXPECT_EQ(x.str("w:r/w:rPr/w:b/@w:val", ps[1]), "0");
    // Without a given colour no element is written, and the text keeps the colour of its style.
    EXPECT_EQ(x.count("w:r/w:rPr/w:color", ps[1]), 0);
}

}  // namespace
