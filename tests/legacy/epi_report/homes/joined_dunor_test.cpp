// The district EPI report of Dunor's 2026Q1 on the shared Dunor home, its
// sections joined in the report's order (title and preamble, sections 1 to
// 4.1.12, 5 to 10, section 11 with the ranking and the problems) and
// rendered by the EPI Word renderer under build/test-output/epi/: the
// document reopens with the contact charts as native charts carrying their
// workbooks, the landscape pages of the facility and month tables, and
// every table's header row repeating; LibreOffice converts it and
// python-docx opens it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/config/clock.hpp"
#include "legacy/epi_report/district/areas_and_facilities.hpp"
#include "legacy/epi_report/district/context_and_coverage.hpp"
#include "legacy/epi_report/district/stocks_to_actions.hpp"
#include "legacy/epi_report/district/unit_support.hpp"
#include "legacy/epi_report/findings/quality.hpp"
#include "legacy/epi_report/findings/ranking.hpp"
#include "legacy/epi_report/grids/tracers.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"
#include "legacy/epi_report/docx_keeps.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "legacy/epi_report/word/docx.hpp"
#include "legacy/epi_report/word/figures.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace epi = corvane::legacy::epi_report;
using corvane::testing::epi::ReportLanguage;
using Texts = std::vector<std::string>;

namespace {

template <typename Section>
void append(Texts& lines, Section&& more) {
    for (auto& line : more) lines.push_back(std::move(line));
}

// The district form of the report, in the driver's order.
Texts district_report(const epi::report_context::Context& ctx, const epi::targets::Targets& t,
                      const epi::quality::Findings& found, const epi::dq_ranking::Cache& cache) {
    namespace s1 = epi::epi_sections;
    namespace s2 = epi::epi_sections2;
    namespace s3 = epi::epi_sections3;
    using epi::i18n::T;
    Texts lines = epi::epi_vocabulary::title_block(ctx);
    append(lines, epi::epi_report::_preamble(ctx, t.source));
    for (auto* section : {&s1::background, &s1::objectives, &s1::communication, &s1::completeness, &s1::sessions,
                          &s1::coverage_by_antigen, &s2::consistency, &s2::zero_dose, &s2::malaria, &s2::hpv,
                          &s2::tetanus, &s2::by_facility, &s2::by_month, &s2::five_years})
        append(lines, (*section)(ctx));
    append(lines, epi::tracers::section(ctx, T("### 4.1.12 Tracer vaccines compared with previous years",
                                               "### 4.1.12 Vaccins traceurs compar\u00e9s aux ann\u00e9es "
                                               "pr\u00e9c\u00e9dentes")));
    for (auto* section : {&s3::stocks, &s3::surveillance, &s3::outbreak}) append(lines, (*section)(ctx));
    const auto items = s3::collect_findings(ctx);
    for (auto* section : {&s3::conclusion, &s3::recommendations, &s3::action_plan}) append(lines, (*section)(ctx, items));
    epi::quality::Numbering numbering;
    append(lines, epi::quality::section(ctx.model, t, found, numbering));
    append(lines, epi::dq_ranking::section(ctx, cache,
                                           epi::quality::next_heading("Data quality ranking by health facility",
                                                                      "Classement de la qualit\u00e9 des "
                                                                      "donn\u00e9es par formation sanitaire",
                                                                      numbering)));
    append(lines, epi::dq_ranking::problems_section(
                      ctx, cache,
                      epi::quality::next_heading("Data quality problems by facility and month",
                                                 "Probl\u00e8mes de qualit\u00e9 des donn\u00e9es par formation et "
                                                 "par mois",
                                                 numbering)));
    return lines;
}

// The lines between the first that starts with `from` and the next that
// starts with `to`.
Texts between(const Texts& lines, const std::string& from, const std::string& to) {
    Texts out;
    bool in = false;
    for (const auto& line : lines) {
        if (line.starts_with(from)) in = true;
        else if (in && line.starts_with(to)) break;
        if (in) out.push_back(line);
    }
    return out;
}

long count_of(const Texts& lines, const std::string& start) {
    long n = 0;
    for (const auto& line : lines) n += line.starts_with(start) ? 1 : 0;
    return n;
}

// Dunor's 2026Q1 as the driver builds it, its figures under a folder of
// `stem`, written as Markdown into `out` and rendered there; the lines and
// the number of chart-data files beside the figures come back too.
struct Rendered {
    Texts lines;
    int sidecars = 0;
    fs::path doc;
};
Rendered rendered_quarter(const fs::path& out, const std::string& stem) {
    const auto cache = corvane::testing::epi::dunor_cache();
    Rendered r;
    ReportLanguage language("en");
    epi::report_context::Memo memo(cache);
    const auto& model = memo.model("Dunor", "2026Q1");
    const auto& t = memo.targets(epi::targets::MICROPLAN, "Dunor", "2026");
    const epi::quality::Findings found = epi::quality::assess(model, t);
    epi::figures::Figures figs("Dunor", "2026Q1", stem);
    auto ctx = corvane::testing::epi::context_of(model, &t, "en");
    ctx.findings = &found;
    ctx.figures = &figs;
    ctx.memo = &memo;
    ctx.history = epi::epi_report::build_history(memo, "Dunor", "2026Q1");
    epi::epi_clock::set_clock(corvane::testing::epi::sections2::cover_day);
    r.lines = district_report(ctx, t, found, cache);
    for (const auto& entry : fs::directory_iterator(figs.folder()))
        r.sidecars += entry.path().extension() == ".json" ? 1 : 0;
    const fs::path md = out / "epi_dunor_2026Q1_en.md";
    std::string text;
    for (const auto& line : r.lines) text += line + "\n";
    corvane::base::write_file_atomic(md, text);
    epi::epi_docx::Renderer renderer;
    r.doc = renderer.render(md, "Dunor", "en");
    epi::epi_clock::set_clock({});
    return r;
}

}  // namespace

TEST(EpiDunorJoined, TheQuarterRendersAsOneDocument) {
    const Rendered r = rendered_quarter(corvane::testing::own_output_dir("epi"), "joined_dunor");
    const Texts& lines = r.lines;
    const int sidecars = r.sidecars;
    const fs::path& doc = r.doc;
    // The sections stand in the report's order, each once.
    const std::vector<std::string> headings{"## 1. ",     "## 2. ",     "## 3. ",     "## 4. ",     "### 4.1.1 ",
                                            "### 4.1.2 ", "### 4.1.3 ", "### 4.1.4 ", "### 4.1.5 ", "### 4.1.6 ",
                                            "### 4.1.7 ", "### 4.1.8 ", "### 4.1.9 ", "### 4.1.10 ", "### 4.1.11 ",
                                            "### 4.1.12 ", "## 5. ",    "## 6. ",     "## 7. ",     "## 8. ",
                                            "## 9. ",     "## 10. ",    "## 11. "};
    std::size_t at = 0;
    for (const auto& heading : headings) {
        EXPECT_EQ(count_of(lines, heading), 1) << heading;
        while (at < lines.size() && !lines[at].starts_with(heading)) ++at;
        EXPECT_LT(at, lines.size()) << heading << " out of order";
    }
    // The facility tables of every antigen stand on landscape pages; the
    // quarter's month grids, of four columns, on the portrait page.
    EXPECT_GE(count_of(between(lines, "### 4.1.9 ", "### 4.1.10 "), "[[PAGE:LANDSCAPE]]"), 1);
    EXPECT_EQ(count_of(between(lines, "### 4.1.10 ", "### 4.1.11 "), "[[PAGE:LANDSCAPE]]"), 0);
    const long landscape_pages = corvane::testing::epi::landscape_runs(lines);
    EXPECT_LT(landscape_pages, count_of(lines, "[[PAGE:LANDSCAPE]]")) << "a table's notes take no portrait page";
    ASSERT_TRUE(fs::exists(doc));

    // The contact charts are native charts, each with its workbook.
    const auto native = corvane::testing::epi::sections2::native_charts(doc);
    EXPECT_EQ(sidecars, 5);
    EXPECT_EQ(native.charts, sidecars);
    EXPECT_EQ(native.workbooks, sidecars);
    // Every landscape run opens a landscape section; every table of the
    // Markdown repeats its header row.
    corvane::testing::ooxml::Xml body(doc, "word/document.xml");
    EXPECT_EQ(body.count("//w:sectPr[w:pgSz/@w:orient='landscape']"), landscape_pages);
    const long tables = count_of(lines, "|---");
    EXPECT_GE(body.count("//w:body/w:tbl"), tables);
    EXPECT_EQ(body.count("//w:body/w:tbl[w:tr[1]/w:trPr/w:tblHeader/@w:val='true']"), tables);
    // No heading or caption ends a page alone.
    EXPECT_EQ(corvane::testing::epi::stranded_paragraphs(body), std::vector<std::string>{});
}

TEST(EpiDunorJoined, LibreOfficeConvertsItAndPythonDocxOpensIt) {
    CORVANE_NATIVE_TOOLS_ONLY();
    // The document of the test above, written again in this test's folder.
    const fs::path doc = rendered_quarter(corvane::testing::own_output_dir("epi"), "joined_dunor_tools").doc;
    const fs::path out = doc.parent_path();
    const std::string script =
        "import docx,sys\n"
        "d=docx.Document(sys.argv[1])\n"
        "print('sections', len(d.sections), 'landscape', sum(1 for s in d.sections if s.orientation == 1),\n"
        "      'tables', len(d.tables))\n";
    const std::string opened = corvane::testing::run_python(script, {doc});
    EXPECT_NE(opened.find("sections "), std::string::npos) << opened;
    EXPECT_EQ(opened.find("Traceback"), std::string::npos) << opened;
    if (!corvane::testing::have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
    std::string log;
    const auto pdf = corvane::testing::soffice_convert(doc, "pdf", out / "pdf", &log);
    ASSERT_TRUE(pdf) << log;
    EXPECT_GE(corvane::testing::pdf_page_count(*pdf), 10);
}
