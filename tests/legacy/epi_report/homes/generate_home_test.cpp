// The report build on the whole region's sample home, every build once:
// Dunor 202601 and 2026Q2, REGION 2025 and 2026S1 (Word and deck, English,
// microplan), REGION 2026S1 in French under the CIS extract and a Dunor
// draft over a month without data. The district report holds its sections
// in order with the ranking and the problems numbered after section 11's
// parts; the regional body holds 6.3 to 6.5 right before section 7; the
// decks hold their slides in the reference order and the counts the build
// returns; the documents and decks read back by XPath. LibreOffice
// converts the Dunor 202601 and REGION 2026S1 document and deck (pictures
// of their first pages under build/test-output/epi/generate/png) and
// python-docx opens every document.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/generate_support.hpp"
#include "legacy/epi_report/homes/deck_rows.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace config = corvane::legacy::epi_report::epi_config;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace i18n = corvane::legacy::epi_report::i18n;
namespace ooxml = corvane::testing::ooxml;
using Texts = std::vector<std::string>;
using corvane::testing::epi::generated::count_of;
using corvane::testing::epi::generated::index_of;
using corvane::testing::epi::generated::markdown_lines;
using corvane::testing::epi::generated::parts_named;

namespace {

struct Build {
    const char* scope;
    const char* period;
    const char* lang;
    const char* source;
    bool draft;
};

std::string name_of(const Build& b) {
    return std::string(b.scope) + " " + b.period + " " + b.lang + " " + b.source + (b.draft ? " draft" : "");
}

// The texts of one slide, each run one item.
Texts slide_runs(const fs::path& pptx, int number) {
    return ooxml::Xml(pptx, "ppt/slides/slide" + std::to_string(number) + ".xml").strs("//a:t");
}

// Some table row between the line that starts with `from` and the next
// heading of its level or above carries a figure.
bool shows_figures(const Texts& lines, const std::string& from) {
    const std::size_t start = index_of(lines, from);
    const std::string level = from.substr(0, from.find(' ') + 1);
    for (std::size_t i = start + 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.starts_with("#") && line.find(' ') <= level.size() - 1) break;
        if (!line.starts_with("|") || line.starts_with("|---") || line.starts_with("| ---")) continue;
        // A digit in a cell after the first.
        for (std::size_t c = line.find('|', 1); c != std::string::npos && c + 1 < line.size();
             c = line.find('|', c + 1))
            if (line.find_first_of("0123456789", c) < line.find('|', c + 1)) return true;
    }
    return false;
}

// The district report: its 24 builders' openings in order, each once; the
// ranking and the problems the two parts after section 11's last.
void expect_district_order(const Texts& lines, bool single_month, const std::string& what) {
    const Texts headings{"## 1. ",      "## 2. ",      "## 3. ",      "## 4. ",      "### 4.1.1 ",  "### 4.1.2 ",
                         "### 4.1.3 ",  "### 4.1.4 ",  "### 4.1.5 ",  "### 4.1.6 ",  "### 4.1.7 ",  "### 4.1.8 ",
                         "### 4.1.9 ",  "### 4.1.10 ", "### 4.1.11 ", "### 4.1.12 ", "## 5. ",      "## 6. ",
                         "## 7. ",      "## 8. ",      "## 9. ",      "## 10. ",     "## 11. "};
    std::size_t at = 0;
    for (const auto& heading : headings) {
        EXPECT_EQ(count_of(lines, heading), 1) << what << ": " << heading;
        const std::size_t found = index_of(lines, heading, at);
        EXPECT_LT(found, lines.size()) << what << ": " << heading << " out of order";
        if (found < lines.size()) at = found;
    }
    Texts parts;
    for (std::size_t i = index_of(lines, "## 11. "); i < lines.size(); ++i)
        if (lines[i].starts_with("### 11.")) parts.push_back(lines[i]);
    ASSERT_GE(parts.size(), 3u) << what;
    EXPECT_EQ(parts[parts.size() - 2],
              "### 11." + std::to_string(parts.size() - 1) + " Data quality ranking by health facility")
        << what;
    EXPECT_EQ(parts.back(), "### 11." + std::to_string(parts.size()) + " Data quality problems by facility and month")
        << what;
    EXPECT_EQ(index_of(lines, "### 6.3 "), lines.size()) << what;
    // The sections DHIS2 feeds carry its figures.
    // (Within a single month there is no month-by-month table.)
    for (const char* section : {"### 4.1.1 ", "### 4.1.3 ", "### 4.1.9 ", "### 4.1.10 ", "### 4.1.12 "})
        if (!(single_month && section == std::string("### 4.1.10 ")))
            EXPECT_TRUE(shows_figures(lines, section)) << what << ": " << section;
}

// The regional body: 6.3, 6.4 and 6.5 in order, right before section 7.
void expect_regional_order(const Texts& lines, bool fr, const std::string& what) {
    const std::size_t ranking =
        index_of(lines, fr ? "### 6.3 Classement de la qualit\u00e9 des donn\u00e9es par district"
                           : "### 6.3 Data quality ranking by district");
    const std::size_t problems =
        index_of(lines, fr ? "### 6.4 Probl\u00e8mes de qualit\u00e9 des donn\u00e9es par district et par mois"
                           : "### 6.4 Data quality problems by district and month");
    const std::size_t tracers =
        index_of(lines, fr ? "### 6.5 Vaccins traceurs compar\u00e9s aux ann\u00e9es pr\u00e9c\u00e9dentes"
                           : "### 6.5 Tracer vaccines compared with previous years");
    const std::size_t seven = index_of(lines, "## 7.");
    EXPECT_LT(index_of(lines, "## 6."), ranking) << what;
    EXPECT_LT(ranking, problems) << what;
    EXPECT_LT(problems, tracers) << what;
    EXPECT_LT(tracers, seven) << what;
    ASSERT_LT(seven, lines.size()) << what;
    for (std::size_t i = tracers + 1; i < seven; ++i)
        EXPECT_FALSE(lines[i].starts_with("## ") || lines[i].starts_with("### ")) << what << ": " << lines[i];
    EXPECT_EQ(count_of(lines, "## 11."), 1) << what;
    EXPECT_EQ(index_of(lines, "### 4.1.1 "), lines.size()) << what;
    EXPECT_EQ(index_of(lines, "### 11.1 "), lines.size()) << what;
    for (const char* section : {"### 6.3 ", "### 6.5 "})
        EXPECT_TRUE(shows_figures(lines, section)) << what << ": " << section;
}

// The document: fields refreshed on opening, the three lists, a SEQ field
// in every caption, one landscape section per landscape marker, the banner
// on a draft only.
void expect_document(const fs::path& docx, const Texts& lines, const std::optional<std::string>& banner,
                     const std::string& what) {
    ooxml::Xml settings(docx, "word/settings.xml");
    EXPECT_EQ(settings.count("//w:updateFields"), 1) << what;
    EXPECT_EQ(settings.str("//w:updateFields/@w:val"), "true") << what;
    ooxml::Xml body(docx, "word/document.xml");
    int tocs = 0, tables = 0, figures = 0;
    for (const std::string& instr : body.strs("//w:instrText")) {
        tocs += instr.starts_with(" TOC") ? 1 : 0;
        tables += instr.find("SEQ Table") != std::string::npos ? 1 : 0;
        figures += instr.find("SEQ Figure") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(tocs, 3) << what;
    EXPECT_GT(tables, 0) << what;
    EXPECT_GT(figures, 0) << what;
    const std::string captions = "//w:body/w:p[w:pPr/w:pStyle/@w:val='Caption']";
    EXPECT_EQ(body.count(captions), tables + figures) << what;
    EXPECT_EQ(body.count(captions + "[.//w:instrText[contains(., 'SEQ ')]]"), tables + figures) << what;
    EXPECT_EQ(body.count("//w:sectPr[w:pgSz/@w:orient='landscape']"), corvane::testing::epi::landscape_runs(lines))
        << what;
    EXPECT_GT(count_of(lines, "[[PAGE:LANDSCAPE]]"), 0) << what;
    const std::string headers = corvane::testing::epi::generated::header_parts(docx);
    if (banner)
        EXPECT_NE(headers.find(*banner), std::string::npos) << what;
    else
        EXPECT_EQ(headers.find("DRAFT"), std::string::npos) << what;
}

// The deck: its rows in the reference order, the counts the build
// returned, the draft line on every slide of a draft and on no other.
void expect_deck(const fs::path& pptx, const epi_report::Generated& built, bool regional, bool fr,
                 const std::optional<std::string>& banner, const std::string& what) {
    const int slides = parts_named(pptx, "ppt/slides/slide");
    EXPECT_EQ(built.slides, slides) << what;
    EXPECT_EQ(built.deck_charts, parts_named(pptx, "ppt/charts/chart")) << what;
    EXPECT_GT(built.deck_charts, 0) << what;
    std::vector<Texts> runs;
    for (int n = 1; n <= slides; ++n) runs.push_back(slide_runs(pptx, n));
    // Rows 1 to 28 in the reference order, the service offer on the
    // regional deck only.
    const Texts headings = t::epi::deck_headings(pptx, static_cast<std::size_t>(slides), banner.has_value());
    const std::string problems = fr ? "Actions prioritaires : probl\u00e8mes de qualit\u00e9 par "
                                    : "Priority actions: data quality problems by ";
    const bool any_problems =
        std::any_of(headings.begin(), headings.end(), [&](const std::string& h) { return h.starts_with(problems); });
    {
        SCOPED_TRACE(what);
        t::epi::expect_deck_order(headings, t::epi::deck_order(regional, !fr, any_problems));
    }
    int marked = 0;
    for (const auto& texts : runs)
        for (const auto& text : texts) marked += banner && text == *banner ? 1 : 0;
    EXPECT_EQ(marked, banner ? slides : 0) << what;
    if (!banner)
        for (const auto& texts : runs)
            for (const auto& text : texts) EXPECT_FALSE(text.starts_with("DRAFT")) << what;
}

}  // namespace

TEST(EpiGenerateHome, EveryBuildOfTheRegionHome) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto cache = t::epi::home_cache(t::epi::epi_region_home());
    const fs::path out = t::own_output_dir("epi/generate");
    const t::epi::ReportsIn reports(out / "reports");

    const std::vector<Build> builds{
        {"Dunor", "202601", "en", "microplan", false},   {"Dunor", "2026Q2", "en", "microplan", false},
        {"REGION", "2025", "en", "microplan", false},    {"REGION", "2026S1", "en", "microplan", false},
        {"REGION", "2026S1", "fr", "cis", false},        {"Dunor", "202605-202607", "en", "microplan", true},
    };
    std::vector<epi_report::Generated> results;
    std::vector<fs::path> documents;
    for (const auto& b : builds) {
        const std::string what = name_of(b);
        const auto built = epi_report::generate(cache, b.scope, b.period, b.lang, b.source, b.draft);
        results.push_back(built);
        const bool regional = b.scope == std::string("REGION");
        const bool fr = b.lang == std::string("fr");
        EXPECT_EQ(built.draft, b.draft) << what;
        EXPECT_GT(built.figures, 0) << what;
        EXPECT_GT(built.areas, 0) << what;
        EXPECT_GT(built.facilities, 0) << what;
        const Texts lines = markdown_lines(built.markdown);
        if (regional)
            expect_regional_order(lines, fr, what);
        else
            expect_district_order(lines, b.period == std::string("202601"), what);
        std::optional<std::string> banner;
        if (b.draft) {
            EXPECT_EQ(built.months_absent, Texts{"202607"}) << what;
            banner = "DRAFT \u2014 no data for July 2026. Percentages understate the period.";
        }
        ASSERT_TRUE(built.docx && built.pptx) << what;
        documents.push_back(*built.docx);
        expect_document(*built.docx, lines, banner, what);
        expect_deck(*built.pptx, built, regional, fr, banner, what);
    }
    i18n::set_lang("en");

    // python-docx opens every document.
    std::vector<fs::path> args = documents;
    const std::string script =
        "import docx,sys\n"
        "for p in sys.argv[1:]:\n"
        "    d=docx.Document(p)\n"
        "    print('opened', len(d.paragraphs) > 0, len(d.tables))\n";
    const std::string opened = t::run_python(script, args);
    EXPECT_EQ(opened.find("Traceback"), std::string::npos) << opened;
    std::size_t count = 0;
    for (std::size_t at = opened.find("opened True"); at != std::string::npos; at = opened.find("opened True", at + 1))
        ++count;
    EXPECT_EQ(count, documents.size()) << opened;

    // LibreOffice: the Dunor 202601 and the REGION 2026S1 document and deck.
    if (!t::have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
    // Under names of their own: a document and its deck share a stem.
    const fs::path convert = out / "convert";
    fs::create_directories(convert);
    std::vector<fs::path> inputs;
    for (const std::size_t i : {std::size_t{0}, std::size_t{3}})
        for (const auto& [file, kind] : {std::pair{fs::path(*results[i].docx), "_document"},
                                         std::pair{fs::path(*results[i].pptx), "_deck"}}) {
            inputs.push_back(convert / corvane::base::path_from(corvane::base::path_text(file.stem()) + kind +
                                                                corvane::base::path_text(file.extension())));
            corvane::base::copy_file_replacing(file, inputs.back());
        }
    std::string log;
    const auto pdfs = t::soffice_convert_all(inputs, "pdf", out / "pdf", &log);
    ASSERT_EQ(pdfs.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) ASSERT_TRUE(pdfs[i]) << inputs[i] << "\n" << log;
    EXPECT_GE(t::pdf_page_count(*pdfs[0]), 10);
    EXPECT_EQ(t::pdf_page_count(*pdfs[1]), results[0].slides);
    EXPECT_GE(t::pdf_page_count(*pdfs[2]), 10);
    EXPECT_EQ(t::pdf_page_count(*pdfs[3]), results[3].slides);
    const fs::path pictures = out / "png";
    fs::create_directories(pictures);
    for (std::size_t i = 0; i < pdfs.size(); ++i) {
        const std::string stem = corvane::base::path_text(inputs[i].stem());
        const auto r = t::run_command("pdftoppm -png -r 50 -f 1 -l 3 " +
                                      t::shell_quote(corvane::base::path_text(*pdfs[i])) + " " +
                                      t::shell_quote(corvane::base::path_text(pictures / stem)));
        EXPECT_EQ(r.status, 0) << r.output;
    }
    int pngs = 0;
    for (const auto& entry : fs::directory_iterator(pictures)) pngs += entry.path().extension() == ".png" ? 1 : 0;
    EXPECT_GE(pngs, 8);
}
