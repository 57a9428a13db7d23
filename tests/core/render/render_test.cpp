// Rendering a report file: the title, the language, the profile, the
// banner and running texts, the target's name, refusals; and the fixture
// report that uses every construct of the dialect, rendered under each
// profile, in both languages, with and without a cover and a banner,
// reopened, its lists written in, converted by LibreOffice and opened by
// python-docx.
#include <gtest/gtest.h>

#include <set>

#include "base/error.hpp"
#include "base/files.hpp"
#include "core/i18n.hpp"
#include "core/render/docx.hpp"
#include "core/render/refresh.hpp"
#include "core/render/render.hpp"
#include "office/docx.hpp"
#include "render_support.hpp"

namespace d = corvane::core::render::docx;
namespace od = corvane::office::docx;
namespace fs = std::filesystem;
namespace i18n = corvane::core::i18n;
using corvane::base::read_file;
using corvane::base::write_file_atomic;
using corvane::testing::docx_read::Xml;
using corvane::testing::docx_read::zip_entry;
using corvane::testing::docx_read::zip_names;
using Lines = std::vector<std::string>;

namespace {

// The folder carries the name of the running test, so two tests of this suite never write into the
// same place. It works only inside a test body, since current_test_info() is null elsewhere.
fs::path test_dir() {
    fs::path dir = corvane::testing::output_dir(
        "render/file/" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Emptied before use: a document left by an earlier run would otherwise answer the checks that
    // a refused render wrote nothing.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Shared by all tests that render, because d::render changes the process-wide language and leaves
// it changed.
class RenderFile : public ::testing::Test {
protected:
    // Without this a test that ends on a French render would hand French to the next test in the
    // same process, and the results would depend on the order of the tests.
    void TearDown() override { i18n::set_lang("en"); }
};

// The shown text of the body's direct paragraphs, empty ones left out.
Lines body_lines(const fs::path& docx) {
    auto doc = od::Document::open(docx);
    Lines out;
    for (const od::Paragraph& p : doc->paragraphs())
        if (!p.text().empty()) out.push_back(p.text());
    return out;
}

// The cover title: the 20 pt paragraph.
std::string cover_title(const fs::path& docx) {
    Xml x(docx, "word/document.xml");
    // Word stores sizes in half-points, so 20 pt is written as 40. The title has no paragraph
    // style and is told from other centred lines by that size alone; a second centred 20 pt line
    // on the cover would break this lookup.
    auto nodes = x.nodes("//w:body/w:p[not(w:pPr/w:pStyle)][w:pPr/w:jc/@w:val='center'][w:r/w:rPr/w:sz/@w:val='40']");
    // The count comes back as text, for example "<0 titles>", so a failed comparison shows what
    // was found. It also keeps a missing title apart from a title paragraph that is present but
    // empty, which the "empty" case needs.
    if (nodes.size() != 1) return "<" + std::to_string(nodes.size()) + " titles>";
    return x.str(".", nodes[0]);
}

TEST_F(RenderFile, TitleLine) {
    struct Case {
        std::string name;
        std::string markdown;
        std::string lang;
        std::string title;
    };
    // The title is the first line that starts with "#" and a blank. "#Passed over" lacks the
    // blank, so "Later one" wins; "# " alone counts and gives an empty title instead of moving on
    // to "Next". Leading spaces or a byte-order mark stop a line from counting, and the fallback
    // word of the language is used.
    const std::vector<Case> cases = {
        {"fallback fr", "Some text\n## Section\n", "fr", "RAPPORT"},
        {"fallback en", "", "en", "REPORT"},
        {"not first", "intro\n## Section\n# The Title\n# Later\n", "en", "The Title"},
        {"against its text", "#Passed over\n# Later one\n", "en", "Later one"},
        {"blanks", "#    Spaced title   \n", "en", "Spaced title"},
        {"empty", "# \n# Next\n", "en", ""},
        {"indented", "  # Indented\n", "en", "REPORT"},
        {"byte-order mark", "\xEF\xBB\xBF# Marked\n", "en", "REPORT"},
    };
    fs::path dir = test_dir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file_atomic(dir / "r.md", c.markdown);
        // Each case overwrites the same r.md and r.docx; the returned path is the document just
        // written, so it must be read before the next turn of the loop.
        fs::path out = d::render(dir / "r.md", "Dunor", c.lang);
        EXPECT_EQ(cover_title(out), c.title);
    }
    // The first line with one "#" is passed over in the body; a later "# "
    // line is a heading of depth 1.
    write_file_atomic(dir / "r.md", "#Passed over\n# Later one\n## Two\n");
    Lines lines = body_lines(d::render(dir / "r.md", "Dunor"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Later one"), 2);  // cover and heading
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Passed over"), 0);
    // A title under a byte-order mark stays a paragraph of the body.
    write_file_atomic(dir / "r.md", "\xEF\xBB\xBF# Marked\n");
    lines = body_lines(d::render(dir / "r.md", "Dunor"));
    // Nothing is written after the body, so the last line that is not empty is the marked one.
    // That "# " is still in its text shows that it was not taken as a heading.
    EXPECT_EQ(lines.back(), "\xEF\xBB\xBF# Marked");
}

TEST_F(RenderFile, LanguageAndCover) {
    fs::path dir = test_dir();
    write_file_atomic(dir / "r.md", "no title here\n");
    const std::string today = d::detail::today();
    // An assertion, not an expectation: the string goes into the generated line looked for in each
    // case below, so a wrong one would only repeat the same failure.
    ASSERT_EQ(today.size(), 10u);
    struct Case {
        std::string lang;
        bool fr;
    };
    // Case, a region suffix and the English word "French" are all accepted as French. An empty or
    // another language falls back to English without an error.
    for (const Case& c : {Case{"fr", true}, Case{"FR", true}, Case{"fr-CA", true}, Case{"French", true},
                          Case{"en", false}, Case{"", false}, Case{"de", false}}) {
        SCOPED_TRACE(c.lang);
        fs::path out = d::render(dir / "r.md", "Dunor", c.lang);
        // The second half of the contract: callers that translate text after a render get the
        // language of that render. TearDown of the fixture exists because of this.
        EXPECT_EQ(i18n::get_lang(), c.fr ? "fr" : "en");  // left set after the call
        Lines lines = body_lines(out);
        const std::string generated = (c.fr ? "Rapport g\u00E9n\u00E9r\u00E9 le " : "Report generated on ") + today;
        EXPECT_NE(std::find(lines.begin(), lines.end(), generated), lines.end());
        EXPECT_EQ(cover_title(out), c.fr ? "RAPPORT" : "REPORT");
        // The three list pages follow the cover.
        Lines heads = c.fr ? Lines{"TABLE DES MATI\u00C8RES", "LISTE DES TABLEAUX", "LISTE DES FIGURES"}
                           : Lines{"TABLE OF CONTENTS", "LIST OF TABLES", "LIST OF FIGURES"};
        for (const std::string& h : heads) EXPECT_NE(std::find(lines.begin(), lines.end(), h), lines.end()) << h;
        // A plain search in the raw part, so it depends on the exact spelling of prefix, attribute
        // and quotes. The same setting is looked up by XPath further down.
        EXPECT_EQ(std::string(zip_entry(out, "word/settings.xml")).find("w:updateFields w:val=\"true\"") !=
                      std::string::npos,
                  true);
    }
    // Without the lists the body follows the cover, and the document still
    // asks for its fields to be updated.
    fs::path out = d::render(dir / "r.md", "Dunor", "en", {.cover = d::Cover{.contents = false}});
    Xml x(out, "word/document.xml");
    EXPECT_EQ(x.count("//w:instrText"), 0);
    Xml s(out, "word/settings.xml");
    EXPECT_EQ(s.count("//w:updateFields[@w:val='true']"), 1);
    // A document without lists has no placeholder to replace, so it must not be reported as
    // waiting for a refresh.
    EXPECT_FALSE(d::still_placeholder(out));
}

TEST_F(RenderFile, ProfileFromTheScope) {
    fs::path dir = test_dir();
    write_file_atomic(dir / "r.md", "# T\n## H\n");
    struct Case {
        std::string scope;
        std::optional<d::Profile> profile;
        std::string body_font;
    };
    // Scope names are compared without regard to case but are not trimmed: "region" gets the
    // regional font, while " REGION" with its leading blank is treated like a district. A profile
    // given in the options wins over the scope, as the last case shows.
    for (const Case& c : {Case{"region", std::nullopt, "Gill Sans MT"}, Case{"Lowmarch", std::nullopt, "Gill Sans MT"},
                          Case{"Dunor", std::nullopt, "Calibri"}, Case{" REGION", std::nullopt, "Calibri"},
                          Case{"REGION", d::ACTION_PROFILE, "Calibri"}}) {
        SCOPED_TRACE(c.scope);
        fs::path out = d::render(dir / "r.md", c.scope, "en", {.profile = c.profile});
        Xml styles(out, "word/styles.xml");
        EXPECT_EQ(styles.str("//w:style[@w:styleId='Normal']//w:rFonts/@w:ascii"), c.body_font);
        Xml x(out, "word/document.xml");
        // The heading font and margin are compared with the profile that should apply, so a change
        // of a profile does not break them. Only the body font is pinned as a literal.
        const d::Profile& expected = c.profile ? *c.profile : d::profile_for(c.scope);
        EXPECT_EQ(x.str("//w:p[w:pPr/w:pStyle/@w:val='Heading1']//w:rFonts/@w:ascii"), expected.heading_font);
        // The first margin is the left one, in inches; twips are 1/1440 inch, so a margin of 1
        // inch would read 1440. The sectPr directly under the body describes the last section,
        // here the only one.
        EXPECT_EQ(x.number("//w:body/w:sectPr/w:pgMar/@w:left"),
                  od::to_twips(od::inches(expected.margins[0])));
    }
}

TEST_F(RenderFile, BannerAndRunningTexts) {
    fs::path dir = test_dir();
    write_file_atomic(dir / "r.md", "# T\n## A\n[[PAGE:LANDSCAPE]]\n## B\n");
    // Lists the zip entries whose names start with "word/" and the prefix; rfind with position 0
    // is a starts-with test. The parts are found by name because their numbers are not fixed by
    // this test.
    auto parts_of = [](const fs::path& out, const std::string& prefix) {
        Lines n;
        for (const std::string& name : zip_names(out))
            if (name.rfind("word/" + prefix, 0) == 0) n.push_back(name);
        return n;
    };
    // Nothing asked: no header, no footer, no page numbers.
    fs::path none = d::render(dir / "r.md", "Dunor", "en", {.watermark = "", .running_header = ""});
    EXPECT_TRUE(parts_of(none, "header").empty());
    EXPECT_TRUE(parts_of(none, "footer").empty());
    EXPECT_EQ(Xml(none, "word/document.xml").count("//w:p[w:r/w:rPr/w:color/@w:val='C00000']"), 0);

    // An empty footer text: the page words and the two numbers alone.
    fs::path pages = d::render(dir / "r.md", "Dunor", "fr", {.running_footer = ""});
    ASSERT_EQ(parts_of(pages, "footer").size(), 1u);
    EXPECT_TRUE(parts_of(pages, "header").empty());
    Xml f(pages, "word/" + parts_of(pages, "footer")[0].substr(5));
    EXPECT_EQ(f.strs("//w:instrText"), (Lines{" PAGE ", " NUMPAGES "}));
    // Both "1" texts are the stored results that stand in the file until the fields are
    // calculated.
    EXPECT_EQ(f.strs("//w:t"), (Lines{"Page ", "1", " sur ", "1"}));

    // A banner, a running line and a footer text, on every section.
    const std::string banner = "DRAFT: March is missing";
    fs::path all = d::render(dir / "r.md", "Dunor", "en",
                             {.watermark = banner, .running_header = "Dunor \u00B7 2026Q1", .running_footer = "KOLVARA"});
    Xml x(all, "word/document.xml");
    // The [[PAGE:LANDSCAPE]] line closes one section and opens another, so one marker makes two
    // sections.
    EXPECT_EQ(x.count("//w:sectPr"), 2);
    // A section without its own header reference inherits the header of the section before it. A
    // second reference would mean a second header part that could drift from the first.
    EXPECT_EQ(x.count("//w:sectPr/w:headerReference"), 1);  // the landscape section shows the same header
    ASSERT_EQ(parts_of(all, "header").size(), 1u);
    Xml h(all, "word/" + parts_of(all, "header")[0].substr(5));
    // The order matters: the banner stands above the running line, and the two colour checks below
    // address the paragraphs by position.
    EXPECT_EQ(h.strs("//w:p"), (Lines{banner, "Dunor \u00B7 2026Q1"}));
    EXPECT_EQ(h.str("//w:p[1]//w:color/@w:val"), "C00000");
    EXPECT_EQ(h.str("//w:p[2]//w:color/@w:val"), d::GREY.hex());
    Xml ft(all, "word/" + parts_of(all, "footer")[0].substr(5));
    // The separator is part of the run with the footer text. With an empty footer text, as above,
    // it is missing too.
    EXPECT_EQ(ft.strs("//w:t"), (Lines{"KOLVARA \u00B7 ", "Page ", "1", " of ", "1"}));
    // The banner under the cover title, 11 pt bold red.
    EXPECT_EQ(x.count("//w:body/w:p[.='" + banner + "'][w:r/w:rPr/w:sz/@w:val='22'][w:r/w:rPr/w:color/@w:val='C00000']"),
              1);
}

TEST_F(RenderFile, TargetNameAndRefusals) {
    fs::path dir = test_dir();
    write_file_atomic(dir / "report.v2.md", "# T\n");
    // Only the last extension is replaced, so "report.v2.md" becomes "report.v2.docx" and not
    // "report.docx". A name without an extension gets one added.
    EXPECT_EQ(d::render(dir / "report.v2.md", "Dunor"), dir / "report.v2.docx");
    write_file_atomic(dir / "plain", "# T\n");
    EXPECT_EQ(d::render(dir / "plain", "Dunor"), dir / "plain.docx");
    EXPECT_TRUE(fs::exists(dir / "plain.docx"));

    // A relative path is taken from the working folder.
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    fs::path relative = d::render("plain", "Dunor");
    fs::current_path(before);
    // The answer stays relative as the input was; it is not made absolute on the way.
    EXPECT_EQ(relative, fs::path("plain.docx"));

    // Invalid UTF-8: an error, and the earlier document stays as it was.
    const std::string earlier = read_file(dir / "plain.docx");
    // The byte C3 announces a two-byte character, but 28 is a plain bracket and cannot continue
    // it. The title line before it is valid, so the text must be refused as a whole and not cut at
    // the bad byte.
    write_file_atomic(dir / "plain", "# T\n\xC3\x28 broken\n");
    EXPECT_THROW(d::render(dir / "plain", "Dunor"), corvane::base::ValueError);
    // Compared byte for byte: the refusal has to come before the target is touched.
    EXPECT_EQ(read_file(dir / "plain.docx"), earlier);
    // A surrogate written as UTF-8 is no valid text either.
    write_file_atomic(dir / "surrogate.md", "# T \xED\xA0\x80\n");
    EXPECT_THROW(d::render(dir / "surrogate.md", "Dunor"), corvane::base::ValueError);
    EXPECT_FALSE(fs::exists(dir / "surrogate.docx"));
    // A missing file.
    EXPECT_ANY_THROW(d::render(dir / "absent.md", "Dunor"));
    EXPECT_FALSE(fs::exists(dir / "absent.docx"));
    // A target that cannot be written (here a folder of that name).
    fs::create_directories(dir / "blocked.docx");
    write_file_atomic(dir / "blocked.md", "# T\n");
    // The kind of error is left open here, as for the missing file; what counts is that the call
    // does not report success.
    EXPECT_ANY_THROW(d::render(dir / "blocked.md", "Dunor"));
    EXPECT_TRUE(fs::is_directory(dir / "blocked.docx"));
}

// ---- The fixture report, every variant ----

struct Variant {
    std::string name;
    std::string scope;
    // Empty means that the scope chooses the profile.
    std::optional<d::Profile> profile;
    // Points at one of the named profiles and owns nothing. It is kept apart from the option above
    // so that a wrong choice by scope is noticed.
    const d::Profile* look;  // the profile the document should have
    std::string lang;
    // True fills in the cover's programme, signatory and details and adds a running header and
    // footer. False still gives the default cover with its title and list pages.
    bool cover;
    bool banner;
};

// Builds 3 looks x 2 languages x 2 covers x 2 banners = 24 variants in a fixed order. The names,
// such as "district_en_nocover", become file names and must stay unique.
std::vector<Variant> variants() {
    std::vector<Variant> out;
    struct P {
        std::string name, scope;
        std::optional<d::Profile> profile;
        const d::Profile* look;
    };
    // The action profile is not reached through a scope: it uses the same scope as the district
    // variant and is passed explicitly.
    for (const P& p : {P{"district", "Dunor", std::nullopt, &d::DISTRICT_PROFILE},
                       P{"regional", "REGION", std::nullopt, &d::REGIONAL_PROFILE},
                       P{"action", "Dunor", d::ACTION_PROFILE, &d::ACTION_PROFILE}})
        for (const char* lang : {"en", "fr"})
            for (bool cover : {false, true})
                for (bool banner : {false, true})
                    out.push_back({p.name + "_" + lang + (cover ? "_cover" : "_nocover") + (banner ? "_banner" : ""),
                                   p.scope, p.profile, p.look, lang, cover, banner});
    return out;
}

// Used both to render and to check, so the two cannot differ. The text goes into an XPath string
// in single quotes and must stay free of apostrophes.
std::string banner_text(const Variant& v) {
    return v.lang == "fr" ? "BROUILLON : mois manquants" : "DRAFT: months missing";
}

fs::path render_variant(const fs::path& dir, const Variant& v) {
    fs::path md = dir / ("report_" + v.name + ".md");
    // The document takes its name from the source file, so each variant needs its own copy;
    // rendering report.md directly would make all variants overwrite one document.
    corvane::base::copy_file_replacing(dir / "report.md", md);
    d::RenderOptions options;
    options.profile = v.profile;
    if (v.banner) options.watermark = banner_text(v);
    if (v.cover) {
        // Both languages are filled in each time, and the language of the render picks one. The
        // check accepts either text but wants exactly one of them.
        options.cover = d::Cover{.programme_en = "Data quality programme",
                                 .programme_fr = "Programme qualit\u00E9 des donn\u00E9es",
                                 .signatory_en = "The regional delegate",
                                 .signatory_fr = "Le d\u00E9l\u00E9gu\u00E9 r\u00E9gional",
                                 .details = {{"Period", "2026Q3"}, {"Facilities", "41"}}};
        options.running_header = "Dunor \u00B7 2026Q3";
        options.running_footer = "KOLVARA";
    } else if (v.banner) {
        // A banner without a filled cover gets a footer of page numbers alone. With neither, no
        // footer is asked for, and check_rendered relies on this when it expects a footer part.
        options.running_footer = "";
    }
    return d::render(md, v.scope, v.lang, options);
}

// Document order, without the cover's own lines. Both the entries collected from the body and the
// lines written into the contents list are compared with this.
const Lines kHeadings = {"1. Summary", "1.1 Key figures", "Pale grades", "2. Figures", "3. Facilities",
                         "4. Next steps", "Deep heading at depth four"};
const Lines kTables = {"Key figures of the period", "Summary tiles", "Review grades", "Checks by facility",
                       "Monthly reports"};
const Lines kFigures = {"Monthly consultations", "Coverage by health area", "Stock levels", "Reports by year"};

// The captions as a document of that language shows them: "Table 1: ..." in
// English, "Tableau 1 : ..." in French ("Figure" is the same word).
Lines numbered(const std::string& label, const Lines& texts, const std::string& lang) {
    const bool fr = lang == "fr";
    const std::string shown = fr && label == "Table" ? "Tableau" : label;
    Lines out;
    for (std::size_t i = 0; i < texts.size(); ++i)
        out.push_back(shown + " " + std::to_string(i + 1) + (fr ? " : " : ": ") + texts[i]);
    return out;
}

// Returns the first header or footer part, or an empty string, which check_rendered reads as
// "there is none".
std::string header_part(const fs::path& file, const std::string& kind) {
    for (const std::string& name : zip_names(file))
        if (name.rfind("word/" + kind, 0) == 0 && name.find(".xml") != std::string::npos && name.find("_rels") == std::string::npos)
            return name;
    return {};
}

// Checks a freshly rendered document before its lists are written in, since it looks for their
// placeholders. It returns nothing because the ASSERT macros leave a function with a bare return.
void check_rendered(const fs::path& file, const Variant& v) {
    const d::Profile& p = *v.look;
    Xml x(file, "word/document.xml");

    // Sections: portrait, landscape with the margins turned, portrait.
    ASSERT_EQ(x.count("//w:sectPr"), 3);
    auto twips = [](double in) { return static_cast<double>(od::to_twips(od::inches(in))); };
    // The order of the margins is left, right, top, bottom; the turned section below depends on
    // it.
    const auto& [l, r, t, b] = p.margins;
    const double a4w = static_cast<double>(od::to_twips(od::mm(210))), a4h = static_cast<double>(od::to_twips(od::mm(297)));
    for (int s : {1, 2, 3}) {
        SCOPED_TRACE("section " + std::to_string(s));
        const std::string at = "(//w:sectPr)[" + std::to_string(s) + "]";
        const bool land = s == 2;
        EXPECT_EQ(x.str(at + "/w:pgSz/@w:orient"), land ? "landscape" : "");
        EXPECT_EQ(x.number(at + "/w:pgSz/@w:w"), land ? a4h : a4w);
        EXPECT_EQ(x.number(at + "/w:pgSz/@w:h"), land ? a4w : a4h);
        // The margins turn with the sheet: left takes the portrait top, right the bottom, top the
        // left and bottom the right. With unequal margins a mere swap of width and height would
        // fail here.
        EXPECT_EQ(x.number(at + "/w:pgMar/@w:left"), land ? twips(t) : twips(l));
        EXPECT_EQ(x.number(at + "/w:pgMar/@w:right"), land ? twips(b) : twips(r));
        EXPECT_EQ(x.number(at + "/w:pgMar/@w:top"), land ? twips(l) : twips(t));
        EXPECT_EQ(x.number(at + "/w:pgMar/@w:bottom"), land ? twips(r) : twips(b));
        if (s > 1) {
            // Sections 2 and 3 take over header and footer from the first section, so banner and
            // page numbers run through the turned pages as well.
            EXPECT_EQ(x.count(at + "/w:headerReference|" + at + "/w:footerReference"), 0);
            // A new page (the default when no type is written).
            const std::string type = x.str(at + "/w:type/@w:val");
            EXPECT_TRUE(type.empty() || type == "nextPage") << type;
        }
    }

    // The banner and the running texts on every page.
    const std::string header = header_part(file, "header");
    const std::string footer = header_part(file, "footer");
    const bool has_header = v.banner || v.cover;
    EXPECT_EQ(!header.empty(), has_header);
    if (has_header) {
        Xml h(file, header);
        Lines lines;
        if (v.banner) lines.push_back(banner_text(v));
        if (v.cover) lines.push_back("Dunor \u00B7 2026Q3");
        // Only paragraphs with a run are compared, so an empty paragraph in the header part does
        // no harm. The banner comes first when both lines are there.
        EXPECT_EQ(h.strs("//w:p[w:r]"), lines);
        if (v.banner) {
            EXPECT_EQ(h.str("//w:p[1]/w:r/w:rPr/w:color/@w:val"), "C00000");
            EXPECT_EQ(h.count("//w:p[1]/w:r/w:rPr/w:b"), 1);
        }
    }
    EXPECT_EQ(!footer.empty(), v.banner || v.cover);
    if (!footer.empty()) {
        Xml f(file, footer);
        EXPECT_EQ(f.strs("//w:instrText"), (Lines{" PAGE ", " NUMPAGES "}));
        const std::string of = v.lang == "fr" ? " sur " : " of ";
        const Lines expected = v.cover ? Lines{"KOLVARA \u00B7 ", "Page ", "1", of, "1"} : Lines{"Page ", "1", of, "1"};
        EXPECT_EQ(f.strs("//w:t"), expected);
    }

    // The three list fields and their placeholders.
    EXPECT_EQ(x.strs("//w:instrText[starts-with(., ' TOC')]"),
              (Lines{" TOC \\o \"1-3\" \\h \\z \\u ", " TOC \\h \\z \\c \"Table\" ", " TOC \\h \\z \\c \"Figure\" "}));
    // A dirty field is one Word recalculates when the document is opened.
    EXPECT_EQ(x.count("//w:fldChar[@w:fldCharType='begin'][@w:dirty='true']"), 3);
    const std::string hint = v.lang == "fr" ? "Mettre \u00E0 jour les champs" : "Update Field";
    EXPECT_EQ(x.count("//w:body/w:p[w:r/w:instrText[starts-with(., ' TOC')]][contains(., '" + hint + "')]"), 3);

    // Captions numbered by SEQ fields.
    EXPECT_EQ(x.count("//w:instrText[.=' SEQ Table \\* ARABIC ']"), 5);
    EXPECT_EQ(x.count("//w:instrText[.=' SEQ Figure \\* ARABIC ']"), 4);
    auto reopened = od::Document::open(file);
    // Collects headings and captions from the reopened file, so this also shows that the written
    // numbers can be read back.
    const d::ListEntries lists = d::list_entries(*reopened);
    EXPECT_EQ(lists.headings, kHeadings);
    EXPECT_EQ(lists.tables, numbered("Table", kTables, v.lang));
    EXPECT_EQ(lists.figures, numbered("Figure", kFigures, v.lang));
    const std::string missing = v.lang == "fr" ? "[Figure manquante : A lost chart]" : "[Figure missing: A lost chart]";
    // The lost picture leaves this line in its place and takes no number: it is absent from
    // kFigures, and only four figure captions are counted.
    EXPECT_EQ(x.count("//w:body/w:p[.='" + missing + "']"), 1);

    // Shading: every grade, both boxes, the header rows.
    const std::vector<std::pair<std::string, int>> fills = {
        {"00B050", 2}, {"FFFF00", 3}, {"FF0000", 2}, {"00B0F0", 1}, {"BBF7D0", 2}, {"FDE68A", 1},
        {"FCA5A5", 2}, {"E5E7EB", 1}, {"F3F4F6", 1}, {"EEF2F7", 1}, {"FFF4D6", 1}};
    for (const auto& [fill, n] : fills) EXPECT_EQ(x.count("//w:shd[@w:fill='" + fill + "']"), n) << fill;
    // One addend for each Markdown table, its number of columns. The 13 is the symbol grid and the
    // 10 the wide table.
    EXPECT_EQ(x.count("//w:tr[1]/w:tc/w:tcPr/w:shd[@w:fill='" + p.header_fill + "']"), 3 + 3 + 2 + 13 + 10);

    // Header rows repeat, no row splits (the Markdown tables only).
    EXPECT_EQ(x.count("//w:tr/w:trPr/w:tblHeader[@w:val='true']"), 5);
    // The same count as the line before, now limited to first rows: together they show that no
    // later row is marked as a header.
    EXPECT_EQ(x.count("//w:tr[1]/w:trPr/w:tblHeader"), 5);
    // One addend for each table again, this time its rows including the header; the 4 and the 3
    // return below as 4 * 13 and 30 cells.
    EXPECT_EQ(x.count("//w:tr/w:trPr/w:cantSplit[@w:val='true']"), 6 + 3 + 6 + 4 + 3);
    // Tiles, the symbol grid and the wide table.
    EXPECT_EQ(x.count("//w:tc[count(w:p)=2][w:p[1]/w:r/w:rPr/w:sz/@w:val='28']"), 3);
    EXPECT_EQ(x.count("//w:tbl[w:tblPr/w:tblLayout/@w:type='fixed']"), 1);
    EXPECT_EQ(x.count("//w:tbl[w:tblPr/w:tblLayout/@w:type='fixed']//w:r/w:rPr/w:sz[@w:val='13']"), 4 * 13);
    // Doubled because of the half-points: a size of 7.5 would be looked up as "15". The cast needs
    // a size in whole or half points.
    const std::string wide = std::to_string(static_cast<int>(p.table_size_wide * 2));
    // Three rows of ten cells. The symbol grid also has a tenth column, but its runs are 13
    // half-points, so they stay out of the count as long as the wide size is not 6.5 pt.
    EXPECT_EQ(x.count("//w:tbl[w:tr[1]/w:tc[10]]//w:r/w:rPr/w:sz[@w:val='" + wide + "']"), 30);

    // Native charts: two, with their workbooks, unique drawing ids.
    for (int n : {1, 2}) {
        const std::string chart = "word/charts/chart" + std::to_string(n) + ".xml";
        Xml c(file, chart);
        Xml cr(file, "word/charts/_rels/chart" + std::to_string(n) + ".xml.rels");
        // The chart names its workbook by relationship id, so the id must be the one that leads to
        // the sheet of the same number. A crossed pair would open the wrong data for editing.
        EXPECT_EQ(c.str("//c:externalData/@r:id"),
                  cr.str("//rel:Relationship[@Target='../embeddings/Microsoft_Excel_Sheet" + std::to_string(n) +
                         ".xlsx']/@Id"));
    }
    EXPECT_EQ(x.count("//c:chart"), 2);
    EXPECT_EQ(x.strs("//wp:inline[.//c:chart]/wp:docPr/@name"), (Lines{"Monthly consultations 1", "Reports by year 2"}));
    Lines ids = x.strs("//wp:docPr/@id");
    EXPECT_EQ(ids.size(), 5u);  // the crest, two pictures, two charts
    // A set drops duplicates, so equal sizes mean that no two drawings share an id.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    // The landscape chart is as wide as the landscape text.
    EXPECT_EQ(x.number("//wp:inline[.//c:chart][wp:docPr/@name='Reports by year 2']/wp:extent/@cx"),
              (a4h - twips(t) - twips(b)) * 635);

    // The cover.
    EXPECT_EQ(x.count("//w:body/w:p[.='Data quality programme' or .='Programme qualit\u00E9 des donn\u00E9es']"),
              v.cover ? 1 : 0);
    EXPECT_EQ(x.count("//w:body/w:p[.='" + banner_text(v) + "']"), v.banner ? 1 : 0);
    EXPECT_EQ(x.count("//w:body/w:tbl[w:tr[1]/w:tc[1]='Period']"), v.cover ? 1 : 0);
    Xml s(file, "word/settings.xml");
    EXPECT_EQ(s.count("//w:updateFields[@w:val='true']"), 1);
}

// The lines the lists pages hold after they were written in.
void check_written_in(const fs::path& file, const std::string& lang) {
    auto doc = od::Document::open(file);
    std::vector<Lines> lists;
    for (const od::Paragraph& p : doc->paragraphs()) {
        std::string text = p.text();
        bool toc = false;
        // A paragraph belongs to a list when a field with a TOC instruction starts in it.
        // Paragraph and fields come from the same open document, so their nodes can be compared
        // directly.
        for (const auto& f : doc->fields())
            if (f.paragraph == p.node() && f.instruction.find(" TOC ") == 0) toc = true;
        if (!toc) continue;
        Lines lines;
        std::size_t start = 0;
        // The list is one paragraph with a line break between entries. The loop cuts at each
        // break, and the piece after the last one is added below; "A", break, "B" gives two lines.
        for (std::size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
            lines.push_back(text.substr(start, at - start));
        lines.push_back(text.substr(start));
        lists.push_back(lines);
    }
    // Exactly three lists, in this order: an extra or missing one fails as well as a wrong entry.
    EXPECT_EQ(lists, (std::vector<Lines>{kHeadings, numbered("Table", kTables, lang), numbered("Figure", kFigures, lang)}));
    EXPECT_FALSE(d::still_placeholder(file));
}

// Uses a fixed folder in place of the test's name and leaves report.md in it, the file that
// render_variant copies.
fs::path prepare(const std::string& sub) {
    fs::path dir = corvane::testing::output_dir(sub);
    fs::remove_all(dir);
    corvane::testing::render_fixture::prepare_report(dir);
    return dir;
}

TEST_F(RenderFile, FixtureUnderEveryVariant) {
    fs::path dir = prepare("render/e2e");
    for (const Variant& v : variants()) {
        SCOPED_TRACE(v.name);
        fs::path file = render_variant(dir, v);
        EXPECT_EQ(file, dir / ("report_" + v.name + ".docx"));
        // Has to run before the refresh, which replaces the placeholder texts that this check
        // counts.
        check_rendered(file, v);
        // False is the expected answer even though the lists are filled in, as the next check
        // proves from the file.
        EXPECT_FALSE(d::refresh_fields(file));
        check_written_in(file, v.lang);
    }
}

TEST_F(RenderFile, LibreOfficeConvertsAndPythonDocxOpens) {
    CORVANE_NATIVE_TOOLS_ONLY();
    if (!corvane::testing::have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
    fs::path dir = prepare("render/e2e-convert");
    std::vector<fs::path> files;
    for (const Variant& v : variants()) {
        files.push_back(render_variant(dir, v));
        // Written in before the conversion, so that the contents page read further down holds the
        // headings and not the placeholder.
        d::refresh_fields(files.back());
    }
    // One LibreOffice run converts them all.
    fs::path pdf_dir = dir / "pdf";
    fs::create_directories(pdf_dir);
    // A user profile of its own keeps this run apart from a LibreOffice that is already open. The
    // object must live until the command has ended.
    corvane::testing::TempDir profile("lo-profile");
    // A conversion that hangs is ended after 600 seconds with a status other than 0, which the
    // assertion below turns into a failure.
    std::string cmd = "timeout 600 soffice --headless --norestore --nolockcheck -env:UserInstallation=file://" +
                      profile.path().string() + " --convert-to pdf --outdir " +
                      corvane::testing::shell_quote(pdf_dir.string());
    for (const fs::path& f : files) cmd += " " + corvane::testing::shell_quote(f.string());
    auto converted = corvane::testing::run_command(cmd);
    ASSERT_EQ(converted.status, 0) << converted.output;
    // Built a second time in the same fixed order, so index i names the variant of files[i].
    const std::vector<Variant> all = variants();
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(all[i].name);
        fs::path pdf = pdf_dir / (files[i].stem().string() + ".pdf");
        ASSERT_TRUE(fs::exists(pdf)) << converted.output;
        const int pages = corvane::testing::pdf_page_count(pdf);
        EXPECT_GE(pages, 8);  // cover, three lists, body over several pages
        // Page 2 alone, the first after the cover; the final dash sends the text to standard
        // output.
        auto text = corvane::testing::run_command("pdftotext -layout -f 2 -l 2 " +
                                                  corvane::testing::shell_quote(pdf.string()) + " -");
        // The contents page shows the headings written in.
        EXPECT_NE(text.output.find("1.1 Key figures"), std::string::npos) << text.output;
        EXPECT_NE(text.output.find("Deep heading at depth four"), std::string::npos);
    }

    // Prints one line for each file. The second section must be the landscape one, which
    // python-docx prints as "LANDSCAPE (1)".
    std::string script =
        "import docx,sys\n"
        "for f in sys.argv[1:]:\n"
        "    d=docx.Document(f)\n"
        "    heads=[p.text for p in d.paragraphs if p.style.name.startswith('Heading')]\n"
        "    print(len(d.sections), d.sections[1].orientation, len(d.tables), len(d.inline_shapes), heads[0], heads[-1])\n";
    std::string py = "/usr/bin/python3 -c " + corvane::testing::shell_quote(script);
    for (const fs::path& f : files) py += " " + corvane::testing::shell_quote(f.string());
    auto opened = corvane::testing::run_command(py);
    ASSERT_EQ(opened.status, 0) << opened.output;
    std::size_t lines = 0;
    // Counts the lines with three sections and a landscape second one; a file for which either is
    // wrong lowers the count below the number of files.
    for (std::size_t at = opened.output.find("3 LANDSCAPE (1) "); at != std::string::npos;
         at = opened.output.find("3 LANDSCAPE (1) ", at + 1))
        ++lines;
    EXPECT_EQ(lines, files.size()) << opened.output;
    EXPECT_NE(opened.output.find("1. Summary Deep heading at depth four"), std::string::npos) << opened.output;
}

}  // namespace
