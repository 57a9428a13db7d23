// The EPI Word renderer, read back as Word would read its documents: the
// fixture report (tests/legacy/epi_report/docx/report.md, every construct
// the renderer reads or keeps as text) under both profiles, in English and
// in French, with and without a draft note and the crest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numeric>

#include "base/files.hpp"
#include "legacy/epi_report/config/clock.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/word/docx.hpp"
#include "office/errors.hpp"
#include "office/text_measure.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace {

namespace fs = std::filesystem;
namespace epi = corvane::legacy::epi_report;
namespace docx = epi::epi_docx;
using corvane::testing::ooxml::Xml;

const std::string kDraft = "DRAFT: March 2026 lacks two district-months; its percentages read low.";

struct Variant {
    std::string name;
    std::string scope;
    std::string lang;
    std::optional<std::string> draft;
    bool crest;
};

// Test names and messages show the variant's name.
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

const std::vector<Variant>& variants() {
    static const std::vector<Variant> all = {
        {"district_en", "Dunor", "en", std::nullopt, true},
        {"district_fr_draft", "Dunor", "fr", kDraft, false},
        {"regional_en_draft", "Lowmarch", "en", kDraft, true},
        {"regional_fr", "REGION", "FR", std::nullopt, false},
    };
    return all;
}

fs::path fixture_dir() { return corvane::testing::source_dir() / "tests/legacy/epi_report/docx"; }
fs::path out_dir() { return corvane::testing::output_dir("epi/docx"); }

// The tests of this file may run side by side in several processes: a copy
// already in place is left alone, a new one appears whole.
void copy_over(const fs::path& from, const fs::path& to) {
    const std::string bytes = corvane::base::read_file(from);
    std::error_code ec;
    if (fs::exists(to, ec) && corvane::base::read_file(to) == bytes) return;
    fs::create_directories(to.parent_path());
    corvane::base::write_file_atomic(to, bytes);
}

std::tm fixed_day() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    return t;
}

// The pictures and sidecars the fixture names, beside its copies: fig01 with
// a good sidecar, fig02 with a broken one, fig03 without, fig04 under a
// folder whose name holds a parenthesis; fig99 is missing.
void lay_out_figures(const fs::path& dir) {
    const fs::path picture = corvane::testing::source_dir() / "assets" / "kolvara_logo.png";
    for (const char* name : {"fig01.png", "fig02.png", "fig03.png"}) copy_over(picture, dir / "figures" / name);
    copy_over(picture, dir / corvane::base::path_from("Health (2026)") / "fig04.png");
    copy_over(fixture_dir() / "fig01.json", dir / "figures" / "fig01.json");
    copy_over(fixture_dir() / "fig02.json", dir / "figures" / "fig02.json");
}

// The crest folder in force for the object's life.
class ScopedAssets {
public:
    explicit ScopedAssets(const fs::path& folder) : saved_(epi::epi_config::folders()) {
        auto values = saved_;
        values.ASSETS = folder;
        epi::epi_config::set_folders(values);
    }
    ~ScopedAssets() { epi::epi_config::set_folders(saved_); }

private:
    epi::epi_config::Folders saved_;
};

fs::path no_crest_dir() {
    fs::path dir = out_dir() / "no-assets";
    fs::create_directories(dir);
    return dir;
}

fs::path render(const fs::path& md, const std::string& scope, const std::string& lang,
                const std::optional<std::string>& draft, bool crest) {
    ScopedAssets assets(crest ? corvane::testing::source_dir() / "assets" : no_crest_dir());
    epi::epi_clock::set_clock(fixed_day);
    docx::Renderer renderer;
    fs::path out = renderer.render(md, scope, lang, draft);
    epi::epi_clock::set_clock({});
    epi::i18n::set_lang("en");
    return out;
}

// The fixture rendered once per variant, shared by the tests below.
const fs::path& rendered(const Variant& v) {
    static std::map<std::string, fs::path> done;
    auto it = done.find(v.name);
    if (it != done.end()) return it->second;
    // A folder of the test's own: the processes that render one variant for
    // different tests side by side never replace a file another one reads
    // (which Windows refuses).
    const fs::path dir = corvane::testing::own_output_dir("epi/docx");
    lay_out_figures(dir);
    const fs::path md = dir / (v.name + ".md");
    copy_over(fixture_dir() / "report.md", md);
    return done.emplace(v.name, render(md, v.scope, v.lang, v.draft, v.crest)).first->second;
}

bool regional(const Variant& v) { return v.scope != "Dunor"; }
const docx::Profile& profile_of(const Variant& v) { return regional(v) ? docx::REGIONAL_PROFILE : docx::DISTRICT_PROFILE; }

long twips(double inches) { return std::lround(inches * 1440); }

// The text a reader shows of each node: its w:t only (no field instruction).
std::vector<std::string> shown(const Xml& doc, const std::string& expr) {
    std::vector<std::string> out;
    for (xmlNodePtr n : doc.nodes(expr)) {
        std::string text;
        for (const std::string& t : doc.strs(".//w:t", n)) text += t;
        out.push_back(std::move(text));
    }
    return out;
}

std::string page_text(const fs::path& pdf, int page) {
    return corvane::testing::run_command("pdftotext -layout -f " + std::to_string(page) + " -l " +
                                         std::to_string(page) + " " + corvane::testing::shell_quote(pdf.string()) +
                                         " -")
        .output;
}

class EpiDocx : public ::testing::TestWithParam<Variant> {};

INSTANTIATE_TEST_SUITE_P(Fixture, EpiDocx, ::testing::ValuesIn(variants()),
                         [](const auto& info) { return info.param.name; });

TEST_P(EpiDocx, PagesOfPortraitAndTurnedLandscapeSections) {
    const Variant& v = GetParam();
    const auto& [left, right, top, bottom] = profile_of(v).margins;
    Xml doc(rendered(v), "word/document.xml");
    ASSERT_EQ(doc.count("//w:sectPr"), 3);  // the first, the landscape marker, the portrait marker
    struct Page {
        std::string orient;
        long w, h, left, right, top, bottom;
    };
    const Page pages[3] = {{"", 11906, 16838, twips(left), twips(right), twips(top), twips(bottom)},
                           {"landscape", 16838, 11906, twips(top), twips(bottom), twips(left), twips(right)},
                           {"", 11906, 16838, twips(left), twips(right), twips(top), twips(bottom)}};
    for (int i = 0; i < 3; ++i) {
        const std::string s = "(//w:sectPr)[" + std::to_string(i + 1) + "]";
        const Page& p = pages[i];
        EXPECT_EQ(doc.str(s + "/w:pgSz/@w:orient"), p.orient) << i;
        EXPECT_EQ(doc.number(s + "/w:pgSz/@w:w"), p.w) << i;
        EXPECT_EQ(doc.number(s + "/w:pgSz/@w:h"), p.h) << i;
        EXPECT_EQ(doc.number(s + "/w:pgMar/@w:left"), p.left) << i;
        EXPECT_EQ(doc.number(s + "/w:pgMar/@w:right"), p.right) << i;
        EXPECT_EQ(doc.number(s + "/w:pgMar/@w:top"), p.top) << i;
        EXPECT_EQ(doc.number(s + "/w:pgMar/@w:bottom"), p.bottom) << i;
    }
}

TEST_P(EpiDocx, StylesAndHeadingsCarryTheProfile) {
    const Variant& v = GetParam();
    const docx::Profile& profile = profile_of(v);
    Xml styles(rendered(v), "word/styles.xml");
    auto style = [](const std::string& id) { return "//w:style[@w:styleId='" + id + "']/w:rPr"; };
    EXPECT_EQ(styles.str(style("Normal") + "/w:rFonts/@w:ascii"), profile.body_font);
    EXPECT_EQ(styles.number(style("Normal") + "/w:sz/@w:val"), profile.body_size * 2);
    for (const auto& [level, look] : profile.headings) {
        const std::string h = style("Heading" + std::to_string(level));
        EXPECT_EQ(styles.str(h + "/w:rFonts/@w:ascii"), profile.heading_font) << level;
        EXPECT_EQ(styles.number(h + "/w:sz/@w:val"), look.size * 2) << level;
        EXPECT_EQ(styles.str(h + "/w:color/@w:val"), look.colour.hex()) << level;
        ASSERT_EQ(styles.count(h + "/w:b"), 1) << level;
        // Not bold is written out, whatever the template's heading says.
        EXPECT_EQ(styles.str(h + "/w:b/@w:val"), look.bold ? "" : "0") << level;
    }
    EXPECT_EQ(styles.str(style("Caption") + "/w:rFonts/@w:ascii"), profile.body_font);
    EXPECT_EQ(styles.number(style("Caption") + "/w:sz/@w:val"), profile.caption_size * 2);
    EXPECT_EQ(styles.str(style("Caption") + "/w:color/@w:val"), profile.caption_colour.hex());

    Xml doc(rendered(v), "word/document.xml");
    auto headings = [&](int level) {
        return doc.strs("//w:body/w:p[w:pPr/w:pStyle/@w:val='Heading" + std::to_string(level) + "']");
    };
    // The title line is on the cover only; "###" alone is an empty heading.
    EXPECT_EQ(headings(1), (std::vector<std::string>{"1. Background", "A **bold** heading", "A later level-one heading"}));
    EXPECT_EQ(headings(2), (std::vector<std::string>{"1.1 Sub-section", ""}));
    EXPECT_EQ(headings(3), (std::vector<std::string>{"Coverage by health area"}));
    EXPECT_EQ(headings(4), (std::vector<std::string>{"Fifth depth", "Sixth depth"}));
    for (const auto& [level, look] : profile.headings) {
        const std::string runs = "//w:body/w:p[w:pPr/w:pStyle/@w:val='Heading" + std::to_string(level) + "']/w:r";
        ASSERT_GT(doc.count(runs), 0) << level;
        EXPECT_EQ(doc.count(runs + "/w:rPr/w:b"), doc.count(runs)) << level;
        EXPECT_EQ(doc.count(runs + "/w:rPr/w:b[@w:val='0']"), look.bold ? 0 : doc.count(runs)) << level;
        EXPECT_EQ(doc.count(runs + "/w:rPr/w:rFonts[@w:ascii='" + profile.heading_font + "']"), doc.count(runs));
        EXPECT_EQ(doc.count(runs + "/w:rPr/w:color[@w:val='" + look.colour.hex() + "']"), doc.count(runs));
    }
}

TEST_P(EpiDocx, LetterheadCoverAndContentsLists) {
    const Variant& v = GetParam();
    Xml doc(rendered(v), "word/document.xml");
    const std::string head = "(//w:body/w:tbl)[1]";
    EXPECT_EQ(doc.count(head + "/w:tr"), 7);
    EXPECT_EQ(doc.count(head + "/w:tblGrid/w:gridCol"), 3);
    EXPECT_EQ(doc.count(head + "/w:tblPr/w:tblStyle"), 0);
    EXPECT_EQ(doc.str(head + "/w:tblPr/w:tblLayout/@w:type"), "autofit");
    // The middle column is one cell merged down the seven rows.
    EXPECT_EQ(doc.count(head + "/w:tr/w:tc[2]/w:tcPr/w:vMerge"), 7);
    EXPECT_EQ(doc.str(head + "/w:tr[1]/w:tc[2]/w:tcPr/w:vMerge/@w:val"), "restart");
    if (v.crest) {
        EXPECT_EQ(doc.str(head + "/w:tr[1]/w:tc[2]//wp:extent/@cx"), "1051560");
    } else {
        EXPECT_EQ(doc.str(head + "/w:tr[1]/w:tc[2]"), "KOLVARA");
        EXPECT_EQ(doc.count(head + "/w:tr[1]/w:tc[2]//w:r/w:rPr/w:b"), 1);
        EXPECT_EQ(doc.count(head + "/w:tr[1]/w:tc[2]//w:r/w:rPr/w:sz"), 0);
    }
    EXPECT_EQ(doc.str(head + "/w:tr[5]/w:tc[1]"), regional(v) ? "R\u00C9GION DU BASMARCHE" : "DISTRICT DE SANT\u00C9 DE DUNOR");
    EXPECT_EQ(doc.str(head + "/w:tr[5]/w:tc[3]"), regional(v) ? "LOWMARCH REGION" : "DUNOR HEALTH DISTRICT");
    for (int row : {2, 3, 4, 6}) EXPECT_EQ(doc.count(head + "/w:tr[" + std::to_string(row) + "]/w:tc[1]/w:p"), 2);

    const bool fr = v.lang != "en";
    const std::vector<std::string> body = shown(doc, "//w:body/w:p");
    auto has = [&](const std::string& text) { return std::find(body.begin(), body.end(), text) != body.end(); };
    EXPECT_EQ(body.front(), "");
    EXPECT_EQ(body.at(6), "District EPI report \u2013 Dunor");
    EXPECT_EQ(body.at(7), v.draft ? *v.draft : "");
    EXPECT_TRUE(has(fr ? "Programme \u00C9largi de Vaccination" : "Expanded Programme on Immunisation"));
    EXPECT_TRUE(has(fr ? "Rapport g\u00E9n\u00E9r\u00E9 le 2026-03-05" : "Report generated on 2026-03-05"));
    EXPECT_TRUE(has(fr ? "Chef de Service PEV R\u00E9gional : ______________________________"
                       : "Regional EPI Officer: ______________________________"));

    // Four page breaks, all before the body: cover, contents, figures, tables.
    EXPECT_EQ(doc.count("//w:br[@w:type='page']"), 4);
    EXPECT_EQ(doc.count("//w:p[w:r/w:br[@w:type='page']][4]/following-sibling::w:p[w:pPr/w:pStyle]"),
              doc.count("//w:body/w:p[w:pPr/w:pStyle]"));
    std::vector<std::string> tocs;
    for (const std::string& instr : doc.strs("//w:instrText"))
        if (instr.rfind(" TOC", 0) == 0) tocs.push_back(instr);
    EXPECT_EQ(tocs, (std::vector<std::string>{R"( TOC \o "1-3" \h \z \u )", R"( TOC \h \z \c "Figure" )",
                                              R"( TOC \h \z \c "Table" )"}));
    const std::vector<std::string> lists = {fr ? "TABLE DES MATI\u00C8RES" : "TABLE OF CONTENTS",
                                            fr ? "LISTE DES FIGURES" : "LIST OF FIGURES",
                                            fr ? "LISTE DES TABLEAUX" : "LIST OF TABLES"};
    for (const std::string& name : lists) EXPECT_TRUE(has(name)) << name;
    // The lists' entries stand in their fields' results: no placeholder is left.
    for (const std::string& text : body) {
        EXPECT_EQ(text.find("Update Field"), std::string::npos) << text;
        EXPECT_EQ(text.find("Mettre \u00E0 jour les champs"), std::string::npos) << text;
    }
    Xml settings(rendered(v), "word/settings.xml");
    EXPECT_EQ(settings.count("//w:updateFields"), 1);
    EXPECT_EQ(settings.str("//w:updateFields/@w:val"), "true");
}

TEST_P(EpiDocx, BannerInTheFirstHeaderOnly) {
    const Variant& v = GetParam();
    const fs::path file = rendered(v);
    Xml doc(file, "word/document.xml");
    std::vector<std::string> headers;
    for (const std::string& name : corvane::testing::ooxml::zip_names(file))
        if (name.rfind("word/header", 0) == 0) headers.push_back(name);
    if (!v.draft) {
        EXPECT_EQ(doc.count("//w:headerReference"), 0);
        EXPECT_TRUE(headers.empty());
        return;
    }
    EXPECT_EQ(doc.count("//w:headerReference"), 1);
    EXPECT_EQ(doc.count("(//w:sectPr)[1]/w:headerReference[@w:type='default']"), 1);
    EXPECT_EQ(doc.count("//w:titlePg"), 0);
    ASSERT_EQ(headers.size(), 1u);
    Xml header(file, headers.front());
    EXPECT_EQ(header.str("/w:hdr"), *v.draft);
    EXPECT_EQ(header.str("//w:p/w:pPr/w:jc/@w:val"), "center");
    EXPECT_EQ(header.count("//w:r/w:rPr/w:b"), 1);
    EXPECT_EQ(header.str("//w:r/w:rPr/w:sz/@w:val"), "20");
    EXPECT_EQ(header.str("//w:r/w:rPr/w:color/@w:val"), "C00000");
    EXPECT_EQ(header.count("//w:pict"), 0);
}

// Each caption's number is its SEQ field's result, counted as the document
// is written, so that the lists written into the front matter and a reader
// that updates no field show it.
TEST_P(EpiDocx, CaptionsAreNumberedSeqFields) {
    const Variant& v = GetParam();
    const docx::Profile& profile = profile_of(v);
    Xml doc(rendered(v), "word/document.xml");
    const std::string captions = "//w:body/w:p[w:pPr/w:pStyle/@w:val='Caption']";
    // A French document says "Tableau" and puts a blank before the colon;
    // the sequences keep their names either way.
    const bool fr = v.lang == "fr" || v.lang == "FR";
    const std::string table = fr ? "Tableau " : "Table ";
    const std::string colon = fr ? " : " : ": ";
    EXPECT_EQ(shown(doc, captions), (std::vector<std::string>{
                                      table + "1" + colon + "Penta coverage by health area",
                                      table + "2" + colon + "Eight columns", table + "3" + colon + "Nine columns",
                                      "Figure 1" + colon + "Doses by facility",
                                      "Figure 2" + colon + "Completeness by facility", "Figure 3" + colon,
                                      "Figure 4" + colon + "Under a folder with a parenthesis"}));
    for (xmlNodePtr p : doc.nodes(captions)) {
        EXPECT_EQ(doc.str("w:pPr/w:jc/@w:val", p), "center");
        EXPECT_EQ(Xml::child_names(doc.nodes("w:r[2]", p).at(0)),
                  (std::vector<std::string>{"rPr", "fldChar", "instrText", "fldChar", "t", "fldChar"}));
        EXPECT_EQ(doc.str("w:r[2]/w:fldChar[1]/@w:fldCharType", p), "begin");
        EXPECT_EQ(doc.str("w:r[2]/w:fldChar[2]/@w:fldCharType", p), "separate");
        EXPECT_EQ(doc.str("w:r[2]/w:fldChar[3]/@w:fldCharType", p), "end");
        EXPECT_EQ(doc.str("w:r[2]/w:instrText/@xml:space", p), "preserve");
        EXPECT_EQ(doc.count("w:r/w:rPr/w:sz[@w:val='" + std::to_string(int(profile.caption_size * 2)) + "']", p), 3);
        EXPECT_EQ(doc.count("w:r/w:rPr/w:color[@w:val='" + profile.caption_colour.hex() + "']", p), 3);
        EXPECT_EQ(doc.count("w:r[3]/w:rPr/w:i", p), 1);
    }
    const auto instr = doc.strs(captions + "/w:r[2]/w:instrText");
    EXPECT_EQ(std::count(instr.begin(), instr.end(), " SEQ Table \\* ARABIC "), 3);
    EXPECT_EQ(std::count(instr.begin(), instr.end(), " SEQ Figure \\* ARABIC "), 4);
}

TEST_P(EpiDocx, TablesHeaderRowsFillsAndSizes) {
    const Variant& v = GetParam();
    const docx::Profile& profile = profile_of(v);
    Xml doc(rendered(v), "word/document.xml");
    // The letterhead, the captioned table, the one after its blank line, 8
    // and 9 columns, the one after a figure; the all-separator table and the
    // indented one are not written.
    ASSERT_EQ(doc.count("//w:body/w:tbl"), 6);
    for (int t = 2; t <= 6; ++t) {
        const std::string tbl = "(//w:body/w:tbl)[" + std::to_string(t) + "]";
        EXPECT_EQ(doc.str(tbl + "/w:tr[1]/w:trPr/w:tblHeader/@w:val"), "true") << t;
        EXPECT_EQ(doc.count(tbl + "/w:tr[position()>1]/w:trPr/w:tblHeader"), 0) << t;
        EXPECT_EQ(doc.str(tbl + "/w:tblPr/w:tblStyle/@w:val"), "TableGrid") << t;
        EXPECT_EQ(doc.str(tbl + "/w:tblPr/w:tblLayout/@w:type"), "autofit") << t;
        // The columns share the text width of the table's section (where a
        // cell wraps, the columns with room to spare give it to that cell's
        // column); a section's properties close it.
        long total = 0;
        for (const std::string& w : doc.strs(tbl + "/w:tblGrid/w:gridCol/@w:w")) total += std::stol(w);
        const std::string page = "(" + tbl + "/following::w:sectPr)[1]";
        EXPECT_NEAR(total,
                    doc.number(page + "/w:pgSz/@w:w") - doc.number(page + "/w:pgMar/@w:left") -
                        doc.number(page + "/w:pgMar/@w:right"),
                    doc.count(tbl + "/w:tblGrid/w:gridCol")) << t;
    }
    // The table after the blank line follows the first directly and takes
    // no caption; its indented continuation row is a row.
    EXPECT_EQ(doc.str("local-name((//w:body/w:tbl)[3]/preceding-sibling::*[1])"), "tbl");
    EXPECT_EQ(doc.count("(//w:body/w:tbl)[3]/w:tr"), 2);
    EXPECT_EQ(doc.str("(//w:body/w:tbl)[3]/w:tr[2]/w:tc[1]"), "an indented");

    const std::string t = "(//w:body/w:tbl)[2]";
    EXPECT_EQ(doc.count(t + "/w:tblGrid/w:gridCol"), 5);
    EXPECT_EQ(doc.count(t + "/w:tr"), 4);
    auto cell = [&](int row, int col) { return t + "/w:tr[" + std::to_string(row) + "]/w:tc[" + std::to_string(col) + "]"; };
    auto fill = [&](int row, int col) { return doc.str(cell(row, col) + "/w:tcPr/w:shd/@w:fill"); };
    auto colour = [&](int row, int col) { return doc.str(cell(row, col) + "//w:r/w:rPr/w:color/@w:val"); };
    auto bold = [&](int row, int col) { return doc.str(cell(row, col) + "//w:r/w:rPr/w:b/@w:val") != "0"; };
    auto italic = [&](int row, int col) { return doc.count(cell(row, col) + "//w:r/w:rPr/w:i") == 1; };
    // Header: its fill and ink, a graded header cell its grade's, a bracketed
    // one bold red italic over the header fill; the missing cells filled too.
    EXPECT_EQ(fill(1, 1), profile.header_fill);
    EXPECT_EQ(colour(1, 1), profile.header_ink.hex());
    EXPECT_EQ(doc.str(cell(1, 2)), "Penta\u00a01");
    EXPECT_EQ(fill(1, 2), "00B050");
    EXPECT_EQ(colour(1, 2), "FFFFFF");
    EXPECT_EQ(fill(1, 3), profile.header_fill);
    EXPECT_EQ(colour(1, 3), "C00000");
    EXPECT_TRUE(bold(1, 3) && italic(1, 3));
    EXPECT_EQ(fill(1, 5), profile.header_fill);
    EXPECT_EQ(fill(2, 5), "");
    // Body: grades by their letter; no fill for a marker after the text or
    // in lower case; a bracketed cell red italic, not bold; one wrapped in
    // stars bold in the table's colour.
    EXPECT_EQ(doc.str(cell(2, 2)), "85%");
    EXPECT_EQ(fill(2, 2), "00B050");
    EXPECT_TRUE(bold(2, 2));
    EXPECT_EQ(fill(2, 3), "FFFF00");
    EXPECT_EQ(colour(2, 3), "000000");
    EXPECT_EQ(doc.str(cell(2, 4)), "12");
    EXPECT_TRUE(bold(2, 4));
    EXPECT_EQ(fill(2, 4), "");
    EXPECT_EQ(doc.str(cell(3, 1)), "Balda");
    EXPECT_EQ(fill(3, 2), "FF0000");
    EXPECT_EQ(colour(3, 2), "FFFFFF");
    EXPECT_EQ(doc.str(cell(3, 3)), "[to be confirmed]");
    EXPECT_EQ(colour(3, 3), "C00000");
    EXPECT_TRUE(italic(3, 3));
    EXPECT_FALSE(bold(3, 3));
    EXPECT_EQ(fill(3, 4), "00B0F0");
    EXPECT_EQ(colour(3, 4), "000000");
    EXPECT_EQ(doc.str(cell(4, 2)), "85% {{G}}");
    EXPECT_EQ(fill(4, 2), "");
    EXPECT_EQ(doc.str(cell(4, 3)), "{{g}} 50");
    EXPECT_EQ(fill(4, 3), "");
    EXPECT_EQ(doc.str(cell(4, 4)), "[kept bold]");
    EXPECT_TRUE(bold(4, 4));
    EXPECT_FALSE(italic(4, 4));
    EXPECT_EQ(colour(4, 4), "");

    // Sizes by column count: up to eight the table size, nine the wide one.
    auto sizes = [&](int table) {
        auto all = doc.strs("(//w:body/w:tbl)[" + std::to_string(table) + "]//w:r/w:rPr/w:sz/@w:val");
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        return all;
    };
    const std::string narrow = std::to_string(int(profile.table_size * 2));
    const std::string wide = std::to_string(int(profile.table_size_wide * 2));
    EXPECT_EQ(sizes(2), std::vector<std::string>{narrow});
    EXPECT_EQ(sizes(4), std::vector<std::string>{narrow});
    EXPECT_EQ(sizes(5), std::vector<std::string>{wide});
    EXPECT_EQ(doc.count("(//w:body/w:tbl)[5]//w:r/w:rPr/w:rFonts[@w:ascii='" + profile.table_font + "']"), 18);
}

TEST_P(EpiDocx, FiguresChartsPicturesAndTheNotice) {
    const Variant& v = GetParam();
    const fs::path file = rendered(v);
    Xml doc(file, "word/document.xml");
    // The good sidecar gives the one chart, at the landscape text width and
    // 0.52 of it high; the broken one falls back to its picture.
    ASSERT_EQ(doc.count("//c:chart"), 1);
    const std::string inline_chart = "//wp:inline[.//c:chart]";
    const long long cx = std::stoll(doc.str(inline_chart + "/wp:extent/@cx"));
    const long long cy = std::stoll(doc.str(inline_chart + "/wp:extent/@cy"));
    const auto& [left, right, top, bottom] = profile_of(v).margins;
    EXPECT_EQ(cx, (16838 - twips(top) - twips(bottom)) * 635);
    EXPECT_EQ(cy, cx * 52 / 100);
    EXPECT_EQ(doc.str(inline_chart + "/wp:docPr/@name"), "Doses by facility 1");
    const std::string chart = corvane::testing::ooxml::zip_entry(file, "word/charts/chart1.xml");
    EXPECT_NE(chart.find("Compl\u00E9tude"), std::string::npos);
    EXPECT_EQ(chart.find("Promptitude"), std::string::npos);  // no value: left out
    EXPECT_TRUE(corvane::testing::ooxml::try_zip_entry(file, "word/embeddings/Microsoft_Excel_Sheet1.xlsx"));
    EXPECT_FALSE(corvane::testing::ooxml::try_zip_entry(file, "word/charts/chart2.xml"));
    // Pictures: the broken sidecar's, the one without a sidecar, the one
    // under "Health (2026)"; and the crest.
    EXPECT_EQ(doc.count("//w:body//pic:pic"), 3 + (v.crest ? 1 : 0));

    const std::string notice = v.lang == "en" ? "[Figure missing: A missing picture]"
                                              : "[Figure manquante : A missing picture]";
    const std::string p = "//w:body/w:p[. = '" + notice + "']";
    ASSERT_EQ(doc.count(p), 1);
    EXPECT_EQ(doc.str(p + "/w:r/w:rPr/w:color/@w:val"), "C00000");
    EXPECT_EQ(doc.count(p + "/w:r/w:rPr/w:i"), 1);
    EXPECT_EQ(doc.count(p + "/w:pPr/w:jc"), 0);
    EXPECT_EQ(doc.count(p + "/following-sibling::w:p[1][w:pPr/w:pStyle]"), 0);  // no caption
}

TEST_P(EpiDocx, OtherLinesBecomeParagraphsAndItems) {
    const Variant& v = GetParam();
    Xml doc(rendered(v), "word/document.xml");
    const std::vector<std::string> body = doc.strs("//w:body/w:p[not(w:pPr/w:pStyle)]");
    auto has = [&](const std::string& text) { return std::find(body.begin(), body.end(), text) != body.end(); };
    for (const char* text : {"\xEF\xBB\xBF# A line after the byte-order mark", "[[BREAK]]", "[[MATRIX]]",
                             "> A note box line", ">! An action box line",
                             "Source: DHIS2 monthly activity report, March 2026", "A line with <br> inside", "---",
                             "[[page:landscape]]", "  [[PAGE:LANDSCAPE]]", "-", "2.A point followed by a letter",
                             "   | an indented | first row |", "The last paragraph.", "*Table: A first caption*"})
        EXPECT_EQ(has(text), std::string(text) != "*Table: A first caption*") << text;
    EXPECT_EQ(doc.strs("//w:body/w:p[w:pPr/w:pStyle/@w:val='ListBullet']"),
              (std::vector<std::string>{"A bullet item with bold", "An indented bullet"}));
    EXPECT_EQ(doc.strs("//w:body/w:p[w:pPr/w:pStyle/@w:val='ListNumber']"),
              (std::vector<std::string>{"A numbered item"}));

    // Bold and bracketed spans, in text order.
    const std::string rich = "//w:body/w:p[starts-with(., 'Plain words')]/w:r";
    EXPECT_EQ(doc.strs(rich), (std::vector<std::string>{"Plain words ", "a bold span", " between ", "[a gap to fill]",
                                                         " and the rest."}));
    EXPECT_EQ(doc.count("(" + rich + ")[2]/w:rPr/w:b"), 1);
    EXPECT_EQ(doc.str("(" + rich + ")[4]/w:rPr/w:color/@w:val"), "C00000");
    EXPECT_EQ(doc.count("(" + rich + ")[4]/w:rPr/w:i"), 1);
    EXPECT_EQ(doc.count("(" + rich + ")[1]/w:rPr"), 0);
    const std::string note = "//w:body/w:p[starts-with(., '[For the EPI Unit')]/w:r";
    ASSERT_EQ(doc.count(note), 1);
    EXPECT_EQ(doc.count(note + "/w:rPr/w:b"), 1);
    EXPECT_EQ(doc.count(note + "/w:rPr/w:color"), 0);
    EXPECT_EQ(doc.count("//w:body/w:p[starts-with(., 'An **unclosed')]/w:r"), 1);
    EXPECT_EQ(doc.strs("//w:body/w:p[. = '[[BREAK]]']/w:r"), (std::vector<std::string>{"[[BREAK]", "]"}));
}

TEST(EpiDocxRender, ProfileInForceBelongsToTheRenderer) {
    EXPECT_EQ(&docx::profile_for("REGION"), &docx::REGIONAL_PROFILE);
    EXPECT_EQ(&docx::profile_for("region"), &docx::REGIONAL_PROFILE);
    EXPECT_EQ(&docx::profile_for("Lowmarch"), &docx::REGIONAL_PROFILE);
    EXPECT_EQ(&docx::profile_for("Basmarche"), &docx::REGIONAL_PROFILE);
    EXPECT_EQ(&docx::profile_for("REGION "), &docx::DISTRICT_PROFILE);
    EXPECT_EQ(&docx::profile_for("Dunor"), &docx::DISTRICT_PROFILE);
    EXPECT_EQ(docx::DISTRICT_PROFILE.heading_colour(), (docx::Rgb{15, 71, 97}));
    EXPECT_EQ(docx::REGIONAL_PROFILE.heading_colour(), (docx::Rgb{55, 76, 128}));

    const fs::path dir = out_dir();
    const fs::path md = dir / "a.b.md";
    corvane::base::write_file_atomic(md, "");
    docx::Renderer renderer;
    EXPECT_EQ(&renderer.profile(), &docx::DISTRICT_PROFILE);
    ScopedAssets assets(no_crest_dir());
    EXPECT_EQ(renderer.render(md, "Lowmarch", "fr"), dir / "a.b.docx");
    EXPECT_EQ(&renderer.profile(), &docx::REGIONAL_PROFILE);
    docx::Renderer other;  // a second renderer keeps its own
    EXPECT_EQ(&other.profile(), &docx::DISTRICT_PROFILE);
    // An empty file: front matter only, under the fallback title.
    Xml fr(dir / "a.b.docx", "word/document.xml");
    EXPECT_EQ(fr.str("//w:body/w:p[7]"), "RAPPORT DE REVUE DES DONN\u00C9ES PEV");
    EXPECT_EQ(fr.count("//w:body/w:tbl"), 1);
    EXPECT_EQ(fr.count("//w:sectPr"), 1);
    renderer.render(md, "Dunor", "en");
    EXPECT_EQ(&renderer.profile(), &docx::DISTRICT_PROFILE);
    Xml en(dir / "a.b.docx", "word/document.xml");
    EXPECT_EQ(en.str("//w:body/w:p[7]"), "EPI DATA REVIEW REPORT");
    epi::i18n::set_lang("en");
}

// A column narrower than its longest word takes the room it lacks from the
// others, the table keeping its width: a reader that keeps the widths
// written (LibreOffice) breaks no word. Columns whose words fit stay equal.
TEST(EpiDocxRender, ColumnsHoldTheirLongestWord) {
    const fs::path dir = corvane::testing::own_output_dir("epi/docx-columns");
    const fs::path md = dir / "wide.md";
    std::string header = "| Antigen |", row = "| Immunisation |", rule = "|---|";
    for (int i = 1; i <= 20; ++i) {
        header += " Rota " + std::string(1, static_cast<char>('a' + i - 1)) + " |";
        row += " 90% |";
        rule += "---|";
    }
    corvane::base::write_file_atomic(md, "# Title\n\n[[PAGE:LANDSCAPE]]\n\n" + header + "\n" + rule + "\n" + row +
                                             "\n\n| Area | Births |\n|---|---|\n| Lower Kelron | 626 |\n");
    const fs::path out = render(md, "Dunor", "en", std::nullopt, false);
    Xml doc(out, "word/document.xml");
    const std::string wide = "//w:body/w:tbl[count(w:tblGrid/w:gridCol)=21]";
    ASSERT_EQ(doc.count(wide), 1);
    std::vector<long> widths;
    for (const std::string& w : doc.strs(wide + "/w:tblGrid/w:gridCol/@w:w")) widths.push_back(std::stol(w));
    const long total = std::accumulate(widths.begin(), widths.end(), 0L);
    EXPECT_NEAR(total, doc.number("sum(" + wide + "/w:tr[1]/w:tc/w:tcPr/w:tcW/@w:w)"), 0.5);
    // The landscape text width, shared out again to within a twip a column
    // (the equal columns are rounded to whole twips).
    const std::string page = "//w:body/w:sectPr";
    const long text_width = std::lround(doc.number(page + "/w:pgSz/@w:w") - doc.number(page + "/w:pgMar/@w:left") -
                                        doc.number(page + "/w:pgMar/@w:right"));
    EXPECT_EQ(doc.str(page + "/w:pgSz/@w:orient"), "landscape");
    EXPECT_NEAR(total, text_width, 21);
    const corvane::office::TextFont bold{docx::DISTRICT_PROFILE.table_font, docx::DISTRICT_PROFILE.table_size_wide, true};
    // A wide table's cells have narrower side margins than the style's.
    EXPECT_EQ(doc.str(wide + "/w:tblPr/w:tblCellMar/w:left/@w:w"), "54");
    EXPECT_EQ(doc.str(wide + "/w:tblPr/w:tblCellMar/w:right/@w:w"), "54");
    const double need = corvane::office::text_measurer().width("Immunisation", bold) + 2 * 2.7;
    EXPECT_GE(widths[0] / 20.0, need) << "the first column holds \"Immunisation\" whole";
    EXPECT_GT(widths[0], widths[1]);
    EXPECT_EQ(std::count(widths.begin() + 1, widths.end(), widths[1]), 20) << "the others give up alike";
    const std::string narrow = "//w:body/w:tbl[count(w:tblGrid/w:gridCol)=2]";
    ASSERT_EQ(doc.count(narrow), 1);
    const auto two = doc.strs(narrow + "/w:tblGrid/w:gridCol/@w:w");
    EXPECT_EQ(two[0], two[1]) << "no cell wraps: the columns stay equal";
    EXPECT_EQ(doc.count(narrow + "/w:tblPr/w:tblCellMar"), 0) << "the style's margins";
}

// A small report of the given body, rendered in its own folder.
fs::path render_body(const std::string& folder, const std::string& body) {
    const fs::path dir = corvane::testing::own_output_dir("epi/" + folder);
    const fs::path md = dir / "body.md";
    corvane::base::write_file_atomic(md, "# Title\n\n" + body);
    return render(md, "Dunor", "en", std::nullopt, false);
}

// The remarks the sections write between single stars (the source under a
// table, the generation line, the one who acts) read in italics; no star of
// the Markdown reaches the page. A star that opens no span stays.
TEST(EpiDocxRender, StarredSpansReadInItalicsWithoutTheirStars) {
    const fs::path out = render_body("docx-emphasis",
                                     "*Source: DHIS2 monthly activity report, March 2026*\n\n"
                                     "*Generated on 2026-03-05. Denominator source: 2026 microplan. Language: English.*\n\n"
                                     "1. Hold the missed sessions \u2014 *District EPI focal point*.\n\n"
                                     "- Check the stock \u2014 *Health area chief* and **bold** too\n\n"
                                     "Three *spans* in *one* line *here*; 2025* keeps its mark, as does 2 * 3.\n");
    Xml doc(out, "word/document.xml");
    std::string all;
    for (const std::string& t : doc.strs("//w:body//w:t")) all += t + "\n";
    EXPECT_EQ(all.find("*Source"), std::string::npos) << all;
    EXPECT_EQ(all.find("*District"), std::string::npos) << all;
    EXPECT_EQ(all.find("point*"), std::string::npos) << all;
    EXPECT_EQ(all.find("*spans"), std::string::npos) << all;
    EXPECT_NE(all.find("2025*"), std::string::npos) << all;
    EXPECT_NE(all.find("2 * 3"), std::string::npos) << all;
    auto italic = [&](const std::string& text) {
        return doc.count("//w:body//w:r[w:rPr/w:i and w:t = '" + text + "']");
    };
    EXPECT_EQ(italic("Source: DHIS2 monthly activity report, March 2026"), 1);
    EXPECT_EQ(italic("Generated on 2026-03-05. Denominator source: 2026 microplan. Language: English."), 1);
    EXPECT_EQ(italic("District EPI focal point"), 1);
    EXPECT_EQ(italic("Health area chief"), 1);
    for (const char* word : {"spans", "one", "here"}) EXPECT_EQ(italic(word), 1) << word;
    EXPECT_EQ(doc.count("//w:body//w:r[w:rPr/w:b and not(w:rPr/w:i) and w:t = 'bold']"), 1);
    EXPECT_EQ(doc.count("//w:body//w:r[w:rPr/w:i and starts-with(w:t, ' in ')]"), 0);
}

// A source line whose source is itself a bold remark for the EPI Unit (the
// regional grids the unit completes) reads in italics, the remark bold too,
// with none of its stars.
TEST(EpiDocxRender, AStarredLineHoldingABoldSpanReadsWithoutItsStars) {
    const fs::path out = render_body("docx-emphasis-bold",
                                     "*Source: **[not in the DHIS2 export - completed by the EPI Unit from its own "
                                     "records]***\n\n"
                                     "*Source: a list, **bold** in the middle*\n");
    Xml doc(out, "word/document.xml");
    std::string all;
    for (const std::string& t : doc.strs("//w:body//w:t")) all += t;
    EXPECT_EQ(all.find('*'), std::string::npos) << all;
    EXPECT_EQ(doc.count("//w:body//w:r[w:rPr/w:i and w:t = 'Source: ']"), 1);
    EXPECT_EQ(doc.count("//w:body//w:r[w:rPr/w:i and w:rPr/w:b and w:t = '[not in the DHIS2 export - completed by the "
                        "EPI Unit from its own records]']"),
              1);
    EXPECT_EQ(doc.count("//w:body//w:r[w:rPr/w:i and w:rPr/w:b and w:t = 'bold']"), 1);
    EXPECT_EQ(doc.count("//w:body//w:r[w:rPr/w:i and w:t = ' in the middle']"), 1);
}

// A cell's antigen and its number, and a figure and its percent sign, are
// never broken apart inside a narrow column: they are joined by no-break
// spaces, and the column holds them whole.
TEST(EpiDocxRender, AnAntigenAndItsNumberOrAFigureAndItsSignStayTogether) {
    std::string header = "| HD |", rule = "|---|", row = "| Ash Vale |";
    for (int i = 0; i < 20; ++i) {
        header += " PENTA " + std::to_string(i % 3 + 1) + " |";
        rule += "---|";
        row += " (75 %) |";
    }
    const fs::path out = render_body("docx-unbroken", header + "\n" + rule + "\n" + row + "\n");
    Xml doc(out, "word/document.xml");
    EXPECT_EQ(doc.str("(//w:body/w:tbl)[last()]/w:tr[1]/w:tc[2]"), "PENTA\u00a01");
    EXPECT_EQ(doc.str("(//w:body/w:tbl)[last()]/w:tr[2]/w:tc[2]"), "(75\u00a0%)");
    EXPECT_EQ(doc.str("(//w:body/w:tbl)[last()]/w:tr[2]/w:tc[1]"), "Ash Vale");
}

// Body cells as well as headers: under the widths written (the ones
// LibreOffice keeps), every column holds the widest word of any of its
// cells, measured in the font and size its runs carry; a table whose
// figures cannot all fit at the table's size steps its text down.
TEST(EpiDocxRender, BodyCellsHoldTheirWidestFigure) {
    std::string header = "|", rule = "|", row = "|", names = "|";
    for (int i = 0; i < 14; ++i) {
        header += " " + std::string(1, char('a' + i)) + " |";
        rule += "---|";
        row += " 1,247,785.20 |";
        names += i == 0 ? " LOWMARCH |" : " 9 |";
    }
    const fs::path out = render_body("docx-body-cells", header + "\n" + rule + "\n" + row + "\n" + names + "\n");
    Xml doc(out, "word/document.xml");
    const std::string tbl = "//w:body/w:tbl[count(w:tblGrid/w:gridCol)=14]";
    ASSERT_EQ(doc.count(tbl), 1);
    const double size = doc.number("(" + tbl + "//w:r/w:rPr/w:sz/@w:val)[1]") / 2;
    EXPECT_LT(size, docx::DISTRICT_PROFILE.table_size_wide) << "the figures fit only at a smaller size";
    EXPECT_EQ(doc.count(tbl + "//w:r/w:rPr/w:sz[@w:val!='" + std::to_string(int(size * 2)) + "']"), 0);
    const auto widths = doc.strs(tbl + "/w:tblGrid/w:gridCol/@w:w");
    const corvane::office::TextFont bold{docx::DISTRICT_PROFILE.table_font, size, true};
    const auto& measurer = corvane::office::text_measurer();
    for (std::size_t c = 0; c < widths.size(); ++c) {
        const std::string word = doc.str("(" + tbl + "/w:tr[2]/w:tc)[" + std::to_string(c + 1) + "]");
        EXPECT_GE(std::stol(widths[c]) / 20.0, measurer.width(word, bold) + 2 * 2.7) << c << " " << word;
    }
    EXPECT_GE(std::stol(widths[0]) / 20.0, measurer.width("LOWMARCH", bold) + 2 * 2.7);
}

// A column whose cells would wrap (a facility's name) takes the room that
// columns of short cells ("Y", a count) do not use, as Word's fitting to
// contents would give it: in a reader that keeps the widths written the
// names stand on one line and the table takes fewer pages.
TEST(EpiDocxRender, NamesTakeTheRoomShortColumnsLeave) {
    std::string header = "| Health facility |", rule = "|---|", body;
    for (int i = 1; i <= 12; ++i) {
        header += " Rota " + std::to_string(i) + " |";
        rule += "---|";
    }
    for (const char* name : {"Lower Kelron Integrated Health Centre", "Ralma Health Centre"}) {
        body += "| " + std::string(name) + " |";
        for (int i = 1; i <= 12; ++i) body += " Y |";
        body += "\n";
    }
    Xml doc(render_body("docx-names", header + "\n" + rule + "\n" + body), "word/document.xml");
    const std::string tbl = "//w:body/w:tbl[count(w:tblGrid/w:gridCol)=13]";
    ASSERT_EQ(doc.count(tbl), 1);
    std::vector<double> widths;
    for (const std::string& w : doc.strs(tbl + "/w:tblGrid/w:gridCol/@w:w")) widths.push_back(std::stol(w) / 20.0);
    const double size = doc.number("(" + tbl + "//w:r/w:rPr/w:sz/@w:val)[1]") / 2;
    const corvane::office::TextFont bold{docx::DISTRICT_PROFILE.table_font, size, true};
    const auto& measurer = corvane::office::text_measurer();
    EXPECT_GE(widths[0], measurer.width("Lower Kelron Integrated Health Centre", bold) + 2 * 2.7)
        << "the longest name on one line";
    for (std::size_t c = 1; c < widths.size(); ++c) {
        EXPECT_LT(widths[c], widths[0]) << c;
        EXPECT_GE(widths[c], measurer.width("Rota " + std::to_string(c), bold) + 2 * 2.7) << c;
    }
}

// Rows do not split between pages and the header row repeats on each page
// a table runs onto; headings and table captions keep with what follows
// them, a figure with its caption below it.
TEST(EpiDocxRender, RowsStayWholeAndHeadingsKeepWithWhatFollows) {
    const fs::path out = render_body("docx-keep",
                                     "## 1. Background\n\n### 1.1 Coverage\n\n*Table: Coverage by area*\n\n"
                                     "| Area | Penta 1 |\n|---|---|\n| Abwa | 85% |\n| Balda | 40% |\n\n"
                                     "#### Doses\n\n![Doses by facility](missing/none.png)\n");
    Xml doc(out, "word/document.xml");
    const std::string tbl = "(//w:body/w:tbl)[2]";
    EXPECT_EQ(doc.count(tbl + "/w:tr"), 3);
    EXPECT_EQ(doc.count(tbl + "/w:tr[w:trPr/w:cantSplit]"), 3);
    EXPECT_EQ(doc.str(tbl + "/w:tr[1]/w:trPr/w:tblHeader/@w:val"), "true");
    const std::string headings = "//w:body/w:p[starts-with(w:pPr/w:pStyle/@w:val, 'Heading')]";
    EXPECT_EQ(doc.count(headings), 3);
    EXPECT_EQ(doc.count(headings + "[w:pPr/w:keepNext]"), 3);
    EXPECT_EQ(doc.count("//w:body/w:p[w:pPr/w:pStyle/@w:val='Caption' and w:pPr/w:keepNext]"), 1);
}

// A heading never ends a page alone: the few lines between it and the
// table or figure it opens (a lead sentence, an instruction, the caption)
// keep with what follows them down to that table's first row, through a
// heading below it; a heading before a longer text keeps with its first
// paragraph only.
TEST(EpiDocxRender, AHeadingGoesOverleafWithTheLinesDownToItsTable) {
    const std::string table = "| Vaccine | Doses |\n|---|---|\n| BCG | 12 |\n";
    struct Case {
        const char* folder;
        std::string lead;
        int loose;  // paragraphs between the heading and the table left free
    };
    const std::vector<Case> cases{
        {"docx-lead-caption", "Stock is presented in the table below.\n\n*Table: Stock by vaccine*\n\n", 0},
        {"docx-lead-lines", "Stock is presented below.\n\n[For the EPI Unit: complete each activity]\n\n", 0},
        {"docx-lead-items", "Two points:\n\n- first\n- second\n\n*Table: Stock by vaccine*\n\n", 0},
        {"docx-lead-subheading", "Three parts below.\n\n#### 5.2.1 Vaccines\n\nBy vaccine:\n\n", 0},
        {"docx-lead-long", "One.\n\nTwo.\n\nThree.\n\nFour.\n\nFive.\n\n", 5},
    };
    for (const Case& c : cases) {
        Xml doc(render_body(c.folder, "Before.\n\n### 5.2 Vaccine stock\n\n" + c.lead + table + "\nAfter.\n"),
                "word/document.xml");
        const std::string between =
            "//w:body/w:p[preceding-sibling::w:p[w:pPr/w:pStyle/@w:val='Heading2'] and "
            "following-sibling::w:tbl[.//w:t='BCG']]";
        ASSERT_GT(doc.count(between), 0) << c.folder;
        EXPECT_EQ(doc.count("//w:body/w:p[w:pPr/w:pStyle/@w:val='Heading2'][w:pPr/w:keepNext]"), 1) << c.folder;
        EXPECT_EQ(doc.count(between + "[not(w:pPr/w:keepNext)]"), c.loose) << c.folder;
        // The paragraphs around stay free.
        EXPECT_EQ(doc.count("//w:body/w:p[.//w:t='Before.' or .//w:t='After.'][w:pPr/w:keepNext]"), 0) << c.folder;
    }
}

// A short table goes whole to the page that holds it (every row kept with
// the next); a long one, or one of few but tall rows, keeps its first and
// its last rows together, so no few rows stand alone at a page's foot or
// overleaf.
TEST(EpiDocxRender, AShortTableStaysWholeALongOneLeavesNoFewRowsAlone) {
    std::string short_table = "| Area | Penta 1 |\n|---|---|\n", long_table = short_table;
    for (int i = 0; i < 4; ++i) short_table += "| A" + std::to_string(i) + " | 85% |\n";
    for (int i = 0; i < 29; ++i) long_table += "| B" + std::to_string(i) + " | 85% |\n";
    // Few rows, but each of many lines: kept whole, it would leave most of
    // a page blank before it.
    std::string tall_table = short_table;
    std::string words;
    for (int w = 0; w < 90; ++w) words += " reading";
    for (int i = 4; i < 11; ++i) tall_table += "| A" + std::to_string(i) + " |" + words + " |\n";
    const fs::path out =
        render_body("docx-keep-rows", short_table + "\nText\n\n" + long_table + "\nText\n\n" + tall_table);
    Xml doc(out, "word/document.xml");
    const auto kept = [&](const std::string& table) {
        std::vector<int> rows;
        const int n = doc.count(table + "/w:tr");
        for (int r = 1; r <= n; ++r)
            if (doc.count(table + "/w:tr[" + std::to_string(r) + "]/w:tc[1]/w:p/w:pPr/w:keepNext") > 0) rows.push_back(r);
        return rows;
    };
    EXPECT_EQ(kept("(//w:body/w:tbl)[last()-2]"), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(kept("(//w:body/w:tbl)[last()-1]"), (std::vector<int>{1, 2, 3, 27, 28, 29}));
    EXPECT_EQ(kept("(//w:body/w:tbl)[last()]"), (std::vector<int>{1, 2, 3, 9, 10, 11}));
}

TEST(EpiDocxRender, FigureKeepsWithItsCaption) {
    const fs::path dir = corvane::testing::own_output_dir("epi/docx-keep-figure");
    lay_out_figures(dir);
    const fs::path md = dir / "figure.md";
    corvane::base::write_file_atomic(md, "# Title\n\n![Doses by facility](figures/fig03.png)\n");
    Xml doc(render(md, "Dunor", "en", std::nullopt, false), "word/document.xml");
    const std::string caption = "//w:body/w:p[w:pPr/w:pStyle/@w:val='Caption']";
    ASSERT_EQ(doc.count(caption), 1);
    EXPECT_EQ(doc.count(caption + "/preceding-sibling::w:p[1][w:pPr/w:keepNext and .//w:drawing]"), 1);
}

// A page marker right after another (a section that ends turned back to
// portrait, the next that opens in landscape), or a few lines between them
// (a table's notes, the next heading), leave no page of their own: the
// landscape pages go on; a larger portrait block between them turns the
// page twice.
TEST(EpiDocxRender, MarkersInARowLeaveNoBlankPage) {
    const std::string landscape_tables = "Portrait text.\n\n[[PAGE:LANDSCAPE]]\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n";
    const std::string tail = "[[PAGE:LANDSCAPE]]\n\n*Table: Held for the next table*\n\n"
                             "| c | d |\n|---|---|\n| 3 | 4 |\n\n[[PAGE:PORTRAIT]]\n\nLast words.\n";
    struct Case {
        const char* folder;
        std::string between;
        int sections;
    };
    const std::vector<Case> cases{
        {"docx-markers", "[[PAGE:PORTRAIT]]\n\n", 3},
        {"docx-markers-notes", "[[PAGE:PORTRAIT]]\n\nA note.\n\n*Source: here*\n\n### 4.1.10 Next\n\n", 3},
        {"docx-markers-text", "[[PAGE:PORTRAIT]]\n\nOne.\n\nTwo.\n\nThree.\n\nFour.\n\nFive.\n\n", 5},
    };
    for (const Case& c : cases) {
        Xml doc(render_body(c.folder, landscape_tables + c.between + tail), "word/document.xml");
        // The first page, one landscape section (or two, the portrait one
        // between), the closing portrait one.
        ASSERT_EQ(doc.count("//w:sectPr"), c.sections) << c.folder;
        EXPECT_EQ(doc.str("(//w:sectPr)[2]/w:pgSz/@w:orient"), "landscape");
        EXPECT_EQ(doc.number("(//w:sectPr)[2]/w:pgSz/@w:w"), 16838);
        EXPECT_EQ(doc.str("(//w:sectPr)[" + std::to_string(c.sections - 1) + "]/w:pgSz/@w:orient"), "landscape");
        EXPECT_EQ(doc.str("(//w:sectPr)[last()]/w:pgSz/@w:orient"), "");
        // Every section but the first holds something of its own.
        EXPECT_EQ(doc.count("//w:body/w:p[w:pPr/w:sectPr][preceding-sibling::*[1][self::w:p[w:pPr/w:sectPr]]]"), 0);
    }
    // A marker of the orientation in force turns nothing and ends no page:
    // the text after it goes on where the text before it ended.
    Xml same(render_body("docx-markers-same", "One.\n\n[[PAGE:PORTRAIT]]\n\n### 11.2 Next\n\nTwo.\n\n" +
                                                  landscape_tables + "[[PAGE:LANDSCAPE]]\n\nThree.\n"),
             "word/document.xml");
    EXPECT_EQ(same.count("//w:sectPr"), 2) << "the first page's and the landscape one";
    EXPECT_EQ(same.str("(//w:sectPr)[last()]/w:pgSz/@w:orient"), "landscape");
}

// The contents lists show their entries when the document is made (a
// reader that updates no field shows them), and keep their fields for Word.
TEST(EpiDocxRender, ContentsListsShowTheirEntries) {
    const fs::path dir = corvane::testing::own_output_dir("epi/docx-lists");
    lay_out_figures(dir);
    const fs::path md = dir / "lists.md";
    corvane::base::write_file_atomic(md, "# Title\n\n## 1. Background\n\n### 1.1 Coverage\n\n*Table: Coverage by area*\n\n"
                                         "| Area | Penta 1 |\n|---|---|\n| Abwa | 85% |\n\n"
                                         "![Doses by facility](figures/fig03.png)\n");
    const fs::path out = render(md, "Dunor", "fr", std::nullopt, false);
    Xml doc(out, "word/document.xml");
    std::string all;
    for (const std::string& t : doc.strs("//w:body//w:t")) all += t + "\n";
    EXPECT_EQ(all.find("Update Field"), std::string::npos) << all;
    EXPECT_EQ(all.find("Mettre \u00E0 jour les champs"), std::string::npos) << all;
    int tocs = 0;
    for (const std::string& instr : doc.strs("//w:instrText")) tocs += instr.rfind(" TOC", 0) == 0 ? 1 : 0;
    EXPECT_EQ(tocs, 3);
    EXPECT_EQ(doc.count("//w:body/w:p[.//w:instrText[starts-with(., ' TOC \\o')]]//w:t[. = '1. Background']"), 1);
    // The document is French: its captions, and so the lists' entries, say
    // "Tableau" and put a blank before the colon.
    EXPECT_EQ(doc.count("//w:body/w:p[.//w:instrText[contains(., '\"Table\"')]]//w:t[. = 'Tableau 1 : Coverage by area']"),
              1);
    EXPECT_EQ(doc.count("//w:body/w:p[.//w:instrText[contains(., '\"Figure\"')]]//w:t[. = 'Figure 1 : Doses by facility']"),
              1);
}

TEST(EpiClock, TodayFollowsTheClockInForce) {
    epi::epi_clock::set_clock(fixed_day);
    EXPECT_EQ(epi::epi_clock::today(), "2026-03-05");
    epi::epi_clock::set_clock({});
    const std::string today = epi::epi_clock::today();
    ASSERT_EQ(today.size(), 10u);
    EXPECT_EQ(today[4], '-');
    EXPECT_EQ(today[7], '-');
}

TEST(EpiDocxRender, LockedTargetRaisesAndLeavesEverythingWhole) {
    const fs::path dir = out_dir();
    const fs::path md = dir / "locked.md";
    corvane::base::write_file_atomic(md, "# Locked\n\nFirst version.\n");
    ScopedAssets assets(no_crest_dir());
    docx::Renderer renderer;
    const fs::path target = renderer.render(md, "Dunor");
    const std::string before = corvane::base::read_file(target);

    corvane::base::write_file_atomic(md, "# Locked\n\nSecond version.\n");
    const fs::path lock = dir / ".~lock.locked.docx#";
    corvane::base::write_file_atomic(lock, "someone,host,01.01.2026 10:00,\n");
    try {
        renderer.render(md, "Dunor");
        ADD_FAILURE() << "a locked document was replaced";
    } catch (const corvane::office::FileLockedError& e) {
        EXPECT_EQ(e.path(), target);
        EXPECT_NE(std::string(e.what()).find("locked.docx"), std::string::npos) << e.what();
    }
    fs::remove(lock);
    EXPECT_EQ(corvane::base::read_file(target), before);
    EXPECT_EQ(corvane::base::read_file(md), "# Locked\n\nSecond version.\n");
    // No other name was tried.
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = corvane::base::path_text(entry.path().filename());
        if (name.find("locked") != std::string::npos) EXPECT_TRUE(name == "locked.md" || name == "locked.docx") << name;
    }
}

TEST(EpiDocxRender, FolderThatRefusesTheDocumentRaisesLocked) {
    CORVANE_NATIVE_TOOLS_ONLY();
    const fs::path dir = out_dir() / "refused";
    fs::create_directories(dir);
    const fs::path md = dir / "report.md";
    corvane::base::write_file_atomic(md, "# Refused\n\nText.\n");
    fs::remove(dir / "report.docx");
    ScopedAssets assets(no_crest_dir());
    namespace t = corvane::testing;
    if (t::run_command("chattr +i " + t::shell_quote(dir.string())).status != 0) GTEST_SKIP() << "no chattr";
    struct Unfreeze {
        fs::path dir;
        ~Unfreeze() { t::run_command("chattr -i " + t::shell_quote(dir.string())); }
    } unfreeze{dir};
    docx::Renderer renderer;
    try {
        renderer.render(md, "Dunor");
        ADD_FAILURE() << "saved into an immutable folder";
    } catch (const corvane::office::FileLockedError& e) {
        EXPECT_EQ(e.path(), dir / "report.docx");
    }
    EXPECT_FALSE(fs::exists(dir / "report.docx"));
    EXPECT_EQ(corvane::base::read_file(md), "# Refused\n\nText.\n");
}

TEST(EpiDocxRender, BadMarkdownEndsTheCall) {
    const fs::path dir = out_dir();
    docx::Renderer renderer;
    EXPECT_THROW(renderer.render(dir / "missing.md", "Dunor"), std::exception);
    corvane::base::write_file_atomic(dir / "latin1.md", "# Caf\xE9\n");
    EXPECT_THROW(renderer.render(dir / "latin1.md", "Dunor"), std::exception);
    EXPECT_FALSE(fs::exists(dir / "latin1.docx"));
}

TEST(EpiDocxTools, PythonDocxOpensEveryDocument) {
    CORVANE_NATIVE_TOOLS_ONLY();
    const std::string script =
        "import docx,sys\n"
        "for f in sys.argv[1:]:\n"
        "    d=docx.Document(f)\n"
        "    print(len(d.sections), d.sections[1].orientation, len(d.tables), len(d.inline_shapes))\n";
    std::vector<fs::path> files;
    for (const Variant& v : variants()) files.push_back(rendered(v));
    const std::string out = corvane::testing::run_python(script, files);
    for (const Variant& v : variants()) {
        const std::string line = "3 LANDSCAPE (1) 6 " + std::to_string(3 + (v.crest ? 1 : 0) + 1);
        EXPECT_NE(out.find(line), std::string::npos) << v.name << "\n" << out;
    }
}

TEST(EpiDocxTools, LibreOfficeConvertsEachProfileLanguageAndDraft) {
    CORVANE_NATIVE_TOOLS_ONLY();
    if (!corvane::testing::have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
    std::vector<fs::path> files;
    for (const Variant& v : variants()) files.push_back(rendered(v));
    const fs::path pdf_dir = out_dir() / "pdf";
    std::string log;
    const auto pdfs = corvane::testing::soffice_convert_all(files, "pdf", pdf_dir, &log);
    ASSERT_EQ(pdfs.size(), files.size());
    for (std::size_t i = 0; i < pdfs.size(); ++i) {
        const Variant& v = variants()[i];
        ASSERT_TRUE(pdfs[i]) << v.name << "\n" << log;
        const int pages = corvane::testing::pdf_page_count(*pdfs[i]);
        EXPECT_GE(pages, 7) << v.name;  // cover, three lists, portrait, landscape, portrait
        EXPECT_NE(page_text(*pdfs[i], 1).find("DAZARURE RI RIVAZIRI"), std::string::npos) << v.name;
        EXPECT_NE(page_text(*pdfs[i], 5).find("Background"), std::string::npos) << v.name;
        if (v.draft)
            for (int page = 1; page <= pages; ++page)
                EXPECT_NE(page_text(*pdfs[i], page).find("DRAFT: March 2026"), std::string::npos)
                    << v.name << " page " << page;
        // A few pages to look at.
        const fs::path png = out_dir() / "png" / v.name;
        fs::create_directories(png.parent_path());
        corvane::testing::run_command("pdftoppm -png -r 40 -f 1 -l " + std::to_string(std::min(pages, 7)) + " " +
                                      corvane::testing::shell_quote(pdfs[i]->string()) + " " +
                                      corvane::testing::shell_quote(png.string()));
    }
}

}  // namespace
