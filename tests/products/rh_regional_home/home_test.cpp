// corvane-rh REGION on the whole-region sample home: the regional review
// documents it writes, read back as a reader would (XPath, LibreOffice,
// python-docx), and the regional content the sample plants.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <fstream>

#include "base/files.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
using t::ooxml::Xml;

namespace {

// The store the fixture rh_region_home builds.
fs::path region_store() { return t::output_dir("rh-region-home") / "region" / "corvane.db"; }

// A home with its own copy of that store (other tests run commands on the
// shared one at the same time) and reports of its own.
struct Home {
    t::TempDir dir{"rh-regional-home"};
    Home() { fs::copy_file(region_store(), dir.path() / "corvane.db"); }
    fs::path reports() const { return dir.path() / "reports"; }
    t::CommandResult rh(const std::string& args) const {
        auto env = t::home_env(dir.path());
        env.emplace_back("CORVANE_HOME", corvane::base::path_text(dir.path()));
        return t::run_program(t::program_path("corvane-rh"), t::words(args), env);
    }
};

std::string python(const std::string& script, const std::vector<fs::path>& args) {
    return t::run_python(script, args);
}

// python-docx: the regional headings, the tile grid and the district table.
const char* DOCX_CHECK = R"(
import sys, docx
path, lang = sys.argv[1], sys.argv[2]
d = docx.Document(path)
errors = []
fr = lang == 'fr'
heads = [p.text for p in d.paragraphs if p.style.name.startswith('Heading')]
for h in (['1. Synthèse', '5. Transmission des rapports par district', '8. Valeurs aberrantes par district',
           'Annexe A. Plan d’actions par district (à compléter)'] if fr else
          ['1. Executive summary', '5. Report submission by district', '8. Outliers by district',
           'Annex A. Action plan by district (to be completed)']):
    if h not in heads: errors.append('heading ' + h)
if not [t for t in d.tables if len(t.rows) == 3 and len(t.columns) == 4]: errors.append('tiles')
if not [t for t in d.tables if t.rows and t.rows[0].cells[0].text == 'District' and len(t.columns) == 6]:
    errors.append('district table')
print('ok' if not errors else ' / '.join(errors))
)";

// The orientation of the section a paragraph holding `text` ends in ("" is
// portrait); the contents lists are passed over.
std::string orientation_after(const Xml& body, const std::string& text) {
    return body.str("string((//w:p[not(.//w:instrText[contains(., 'TOC')])][contains(., '" + text +
                    "')]/following::w:sectPr)[1]/w:pgSz/@w:orient)");
}

// The runs of four or more digits of a text that no number format wrote:
// neither grouped ("31,149", French "31 149" with a narrow no-break space)
// nor a year (1900 to 2100) nor a month code (YYYYMM), nor inside a code
// (RMA2024_3.1.1, 2026Q2); figure lines (their picture paths) are passed
// over.
std::vector<std::string> unformatted_counts(const std::string& markdown) {
    std::string text;
    for (std::size_t at = 0; at < markdown.size();) {
        std::size_t end = markdown.find('\n', at);
        if (end == std::string::npos) end = markdown.size();
        if (markdown.compare(at, 2, "![") != 0) text += markdown.substr(at, end - at) + "\n";
        at = end + 1;
    }
    std::vector<std::string> out;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    auto word = [&](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || digit(c); };
    for (std::size_t i = 0; i < text.size();) {
        if (!digit(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && digit(text[end])) ++end;
        const std::string run = text.substr(i, end - i);
        const bool joined_before = i > 0 && (word(text[i - 1]) || text[i - 1] == '.' || text[i - 1] == ',');
        const bool joined_after = end < text.size() && (word(text[end]) || (text[end] == '.' && end + 1 < text.size() &&
                                                                              digit(text[end + 1])));
        const bool grouped_before = i >= 3 && text.compare(i - 3, 3, "\u202F") == 0;
        const int n = run.size() <= 6 ? std::stoi(run) : -1;
        const bool year = run.size() == 4 && n >= 1900 && n <= 2100;
        const bool month = run.size() == 6 && n / 100 >= 1900 && n / 100 <= 2100 && n % 100 >= 1 && n % 100 <= 12;
        if (run.size() >= 4 && !joined_before && !joined_after && !grouped_before && !year && !month)
            out.push_back(run);
        i = end;
    }
    return out;
}

// The paragraph that stands right under each table of the Markdown (its
// legend), and the caption of each figure, as their first words.
struct Placed {
    std::vector<std::string> legends, figures;
};
Placed legends_and_figures(const std::string& md) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < md.size();) {
        std::size_t end = md.find('\n', at);
        if (end == std::string::npos) end = md.size();
        lines.push_back(md.substr(at, end - at));
        at = end + 1;
    }
    auto words = [](std::string text, std::size_t count) {
        for (std::size_t at; (at = text.find("**")) != std::string::npos;) text.erase(at, 2);
        std::size_t end = 0;
        for (std::size_t n = 0; n < count && end != std::string::npos; ++n) end = text.find(' ', end + 1);
        return text.substr(0, end);
    };
    Placed out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].rfind("![", 0) == 0) out.figures.push_back(words(lines[k].substr(2, lines[k].find(']') - 2), 3));
        if (lines[k].rfind("|", 0) != 0 || (k + 1 < lines.size() && lines[k + 1].rfind("|", 0) == 0)) continue;
        std::size_t next = k + 1;
        while (next < lines.size() && lines[next].empty()) ++next;
        if (next == lines.size()) continue;
        const std::string& l = lines[next];
        if (l.empty() || std::string("#|[!>*-").find(l.front()) != std::string::npos ||
            std::isdigit(static_cast<unsigned char>(l.front())))
            continue;
        out.legends.push_back(words(l, 3));
    }
    return out;
}

// Pages of the PDF as pdftotext lays them out, their running header lines
// left out.
std::vector<std::string> pdf_pages(const fs::path& pdf, const t::TempDir& dir) {
    const fs::path txt = dir.path() / "pages.txt";
    auto done = t::run_command("pdftotext -layout " + t::shell_quote(pdf.string()) + " " + t::shell_quote(txt.string()));
    EXPECT_EQ(done.status, 0) << done.output;
    const std::string all = corvane::base::read_file(txt);
    std::vector<std::string> pages;
    for (std::size_t at = 0; at <= all.size();) {
        std::size_t end = all.find('\f', at);
        if (end == std::string::npos) end = all.size();
        std::string page, line;
        for (std::size_t k = at; k <= end; ++k) {
            if (k < end && all[k] != '\n') {
                line += all[k];
                continue;
            }
            if (line.find("RH performance and data quality") == std::string::npos &&
                line.find("Performance et qualité des données SR") == std::string::npos)
                page += line + "\n";
            line.clear();
        }
        pages.push_back(page);
        at = end + 1;
    }
    return pages;
}

// Whether text stands on the page above the line that holds `words` (a
// legend under the last row of its table).
bool below_something(const std::string& page, const std::string& words) {
    const std::size_t at = page.find(words);
    if (at == std::string::npos) return true;
    const std::size_t line = page.rfind('\n', at);
    return line != std::string::npos && page.find_first_not_of(" \n") < line;
}

// Whether the page holds a figure caption ("Figure 2: " and the words).
bool captioned(const std::string& page, const std::string& words) {
    for (std::size_t at = page.find(": " + words); at != std::string::npos; at = page.find(": " + words, at + 1)) {
        const std::size_t line = page.rfind('\n', at);
        const std::size_t from = line == std::string::npos ? 0 : line + 1;
        if (page.substr(from, at - from).find("Figure") != std::string::npos) return true;
    }
    return false;
}

// The pages (from 1) that hold a picture, as pdfimages lists them.
std::set<std::size_t> picture_pages(const fs::path& pdf) {
    auto listed = t::run_command("pdfimages -list " + t::shell_quote(pdf.string()));
    EXPECT_EQ(listed.status, 0) << listed.output;
    std::set<std::size_t> out;
    std::size_t at = 0;
    for (int line = 0; at < listed.output.size(); ++line) {
        std::size_t end = listed.output.find('\n', at);
        if (end == std::string::npos) end = listed.output.size();
        const std::string row = listed.output.substr(at, end - at);
        at = end + 1;
        if (line < 2 || row.find(" image ") == std::string::npos) continue;
        out.insert(static_cast<std::size_t>(std::stoul(row)));
    }
    return out;
}

// No page of the converted document opens with a table's legend, and each
// figure's caption stands on a page that holds a picture (the figures are
// pictures): a legend stays with its table's last row, a caption with its
// figure.
void pages_hold(const fs::path& pdf, const std::string& md) {
    t::TempDir dir("rh-regional-pages");
    const auto pages = pdf_pages(pdf, dir);
    const auto pictures = picture_pages(pdf);
    const Placed placed = legends_and_figures(md);
    EXPECT_FALSE(placed.legends.empty());
    EXPECT_FALSE(placed.figures.empty());
    for (std::size_t n = 0; n < pages.size(); ++n) {
        const bool contents = pages[n].find("LIST OF FIGURES") != std::string::npos ||
                              pages[n].find("LISTE DES FIGURES") != std::string::npos;
        for (const auto& words : placed.legends)
            EXPECT_TRUE(below_something(pages[n], words)) << "page " << n + 1 << " opens with the legend: " << words;
        for (const auto& words : placed.figures) {
            if (contents || !captioned(pages[n], words)) continue;
            EXPECT_TRUE(pictures.count(n + 1)) << "page " << n + 1 << " holds a caption without its figure: " << words;
        }
    }
}

struct Expect {
    std::string args, stem, lang, programme, header;
    std::vector<std::string> in_order;  // Markdown texts, in this order
};

void check_region(const Expect& e) {
    Home h;
    auto r = h.rh(e.args);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("  Word: "), std::string::npos) << r.output;
    const fs::path md = h.reports() / (e.stem + ".md"), docx = h.reports() / (e.stem + ".docx");
    ASSERT_TRUE(fs::exists(md)) << md;
    ASSERT_TRUE(fs::exists(docx)) << docx;
    for (const auto& f : {md, docx})
        corvane::base::copy_file_replacing(f, t::output_dir("rh") / f.filename());

    const std::string text = corvane::base::read_file(md);
    EXPECT_EQ(unformatted_counts(text), std::vector<std::string>{}) << "every count in the number format";
    std::size_t at = 0;
    for (const auto& want : e.in_order) {
        std::size_t found = text.find(want, at);
        EXPECT_NE(found, std::string::npos) << "not found (in order): " << want;
        if (found != std::string::npos) at = found;
    }

    const bool fr = e.lang == "fr";
    Xml body(docx, "word/document.xml");
    const std::string all = body.str("string(/)");
    EXPECT_NE(all.find(e.programme), std::string::npos) << e.programme;
    std::string headers;
    for (const auto& name : t::ooxml::zip_names(docx))
        if (name.rfind("word/header", 0) == 0) headers += Xml(docx, name).str("string(/)") + "\n";
    EXPECT_NE(headers.find(e.header), std::string::npos) << headers;
    // Section 7 (with its cross-check table) landscape, back to portrait for
    // section 8; Annex A landscape to the end.
    EXPECT_EQ(orientation_after(body, fr ? "6. Complétude des éléments obligatoires"
                                         : "6. Completeness of required data elements"),
              "");
    EXPECT_EQ(orientation_after(body, fr ? "7. Où sont les problèmes" : "7. Where the problems are"), "landscape");
    EXPECT_EQ(orientation_after(body, fr ? "8. Valeurs aberrantes par district" : "8. Outliers by district"), "");
    EXPECT_EQ(orientation_after(body, fr ? "Annexe A. Plan" : "Annex A. Action plan"), "landscape");
    EXPECT_EQ(body.str("string((//w:sectPr)[last()]/w:pgSz/@w:orient)"), "landscape");
    EXPECT_EQ(all.find("Update Field"), std::string::npos);
    if (!t::native_tools()) return;  // read natively afterwards
    EXPECT_EQ(python(DOCX_CHECK, {docx, e.lang}), "ok\n");
    if (t::have_soffice()) {
        t::TempDir out("rh-regional-pdf");
        std::string log;
        const auto pdf = t::soffice_convert(docx, "pdf", out.path(), &log);
        ASSERT_TRUE(pdf) << log;
        EXPECT_GT(t::pdf_page_count(*pdf), 0);
        corvane::base::copy_file_replacing(*pdf, t::output_dir("rh") / pdf->filename());
        pages_hold(*pdf, text);
    }
}

}  // namespace

// The year 2025: every group of the priority recommendations, in order,
// and each regional table with content.
TEST(RhRegionalHome, Region2025) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    check_region({"REGION 2025",
                  "RH_DQ_REGION_2025_en",
                  "en",
                  "Lowmarch Region \u00B7 ",
                  "RH performance and data quality \u2013 Lowmarch Region \u2013 ",
                  {"### 1.2 Priority recommendations", "**RMA reports received below 80%**: ", " (red); ",
                   "% or more of facilities in ", "*Table: RMA reports by district, ",
                   "*Table: Completeness by district, ", "*Table: Facilities flagged by check and district, ",
                   "*Table: Cross-checks flagged outside the score, ", "## 8. Outliers by district",
                   "*Table: Action plan by district"}});
}

// With the MPDSR lines confirmed (the preview), the year gives the groups
// of the priority recommendations its figures support, in order, and the
// district death table.
TEST(RhRegionalHome, Region2025PreviewRecommendations) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    Home h;
    auto r = h.rh("REGION 2025 --preview-mpdsr");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string text = corvane::base::read_file(h.reports() / "RH_DQ_REGION_2025_en_TEST.md");
    std::size_t at = 0;
    for (const std::string want :
         {"### 1.2 Priority recommendations", "maternal death awaiting notification or review at ",
          "death notified weekly but not on the RMA at ", "**RMA reports received below 80%**: ", " (red); ", "% or more of facilities in ",
          "*Table: Deaths, notification and review by district, ", "[[PAGE:LANDSCAPE]]",
          "*Table: Action plan by district"}) {
        std::size_t found = text.find(want, at);
        EXPECT_NE(found, std::string::npos) << "not found (in order): " << want;
        if (found != std::string::npos) at = found;
    }
    // The 2025 form has no fresh or macerated stillbirth lines, so the
    // perinatal count (stillbirths fresh + macerated + early neonatal) is
    // missing and no district is said to review too few perinatal deaths.
    EXPECT_EQ(text.find("**Perinatal deaths not fully reviewed**"), std::string::npos);
    // The mortality summary of section 4.1 is captioned for the region.
    const fs::path docx = h.reports() / "RH_DQ_REGION_2025_en_TEST.docx";
    corvane::base::copy_file_replacing(docx, t::output_dir("rh") / docx.filename());
    Xml body(docx, "word/document.xml");
    EXPECT_EQ(body.count("//w:p[w:pPr/w:pStyle/@w:val='Caption'][contains(., 'Regional mortality and MPDSR summary, ')]"),
              1);
}

TEST(RhRegionalHome, SecondQuarterInFrench) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    check_region({"REGION 2026Q2 --lang fr",
                  "RH_DQ_REGION_2026Q2_fr",
                  "fr",
                  "Région du Basmarche \u00B7 ",
                  "Performance et qualité des données SR \u2013 Région du Basmarche \u2013 ",
                  {"*Table: Qualité des données par district, ", "### 1.2 Recommandations prioritaires",
                   "*Table: RMA par district, ", "*Table: Formations signalées par contrôle et district, ",
                   "*Table: Plan d'actions par district"}});
}
