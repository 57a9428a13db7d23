// Dunor's 2026Q1 report from its title to section 4.1.3, the sections in
// report order, rendered by the EPI Word renderer into
// build/test-output/epi/ and read back: its three landscape pages each turn
// back to portrait, every graded cell carries its grade's fill, both
// pictures stand over numbered captions; LibreOffice converts it once and
// python-docx opens it.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/config/clock.hpp"
#include "legacy/epi_report/district/context_and_coverage.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "legacy/epi_report/word/docx.hpp"
#include "legacy/epi_report/word/figures.hpp"
#include "support/ooxml.hpp"

namespace epi = corvane::legacy::epi_report;
namespace fs = std::filesystem;
using corvane::testing::ooxml::Xml;
using Texts = std::vector<std::string>;

namespace {

std::tm document_day() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 3;
    t.tm_mday = 2;
    return t;
}

// The report's lines up to section 4.1.3, as the report driver appends them.
Texts report_lines(const epi::report_context::Context& ctx) {
    namespace sections = epi::epi_sections;
    Texts lines = epi::epi_vocabulary::title_block(ctx);
    for (const auto& block : {epi::epi_report::_preamble(ctx, epi::targets::MICROPLAN), sections::background(ctx),
                              sections::objectives(ctx), sections::communication(ctx), sections::completeness(ctx),
                              sections::sessions(ctx), sections::coverage_by_antigen(ctx)})
        lines.insert(lines.end(), block.begin(), block.end());
    return lines;
}

// How many table cells of the Markdown open with each grade marker.
std::map<char, int> graded_cells(const Texts& lines) {
    std::map<char, int> graded;
    for (const auto& row : corvane::testing::epi::read_back(lines))
        for (const auto& cell : row)
            if (const auto [grade, rest] = epi::formatting::split_grade(cell); grade) ++graded[*grade];
    return graded;
}

}  // namespace

TEST(EpiSectionsDocument, DunorToSectionFourOneThreeRendersWhole) {
    epi::i18n::set_lang("en");
    const auto cache = corvane::testing::epi::dunor_cache();
    epi::report_context::Memo memo(cache);
    const epi::epi_data::Model& model = memo.model("Dunor", "2026Q1");
    const epi::targets::Targets& denominators = memo.targets(epi::targets::MICROPLAN, "Dunor", "2026");
    epi::figures::Figures figures("Dunor", "2026Q1", "sections-document");
    auto ctx = corvane::testing::epi::context_of(model, &denominators, "en");
    ctx.figures = &figures;
    ctx.memo = &memo;
    ctx.history = epi::epi_report::build_history(memo, "Dunor", "2026Q1");
    const Texts lines = report_lines(ctx);
    ASSERT_EQ(figures.count(), 2);

    const fs::path md = corvane::testing::own_output_dir("epi") / "sections_dunor_2026Q1.md";
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    corvane::base::write_file_atomic(md, text);
    epi::epi_clock::set_clock(document_day);
    const fs::path document = epi::epi_docx::Renderer().render(md, "Dunor", "en");
    epi::epi_clock::set_clock({});
    ASSERT_TRUE(fs::exists(document));

    Xml doc(document, "word/document.xml");
    // Every section break after a landscape one is portrait, the last included.
    const int sections = doc.count("//w:sectPr");
    int landscape = 0;
    for (int i = 1; i <= sections; ++i) {
        const std::string orient = doc.str("(//w:sectPr)[" + std::to_string(i) + "]/w:pgSz/@w:orient");
        if (orient != "landscape") continue;
        ++landscape;
        ASSERT_LT(i, sections);
        EXPECT_NE(doc.str("(//w:sectPr)[" + std::to_string(i + 1) + "]/w:pgSz/@w:orient"), "landscape") << i;
    }
    // Two landscape tables, the notes between them kept on their landscape
    // pages: one landscape section (the objectives stand on a portrait page).
    EXPECT_EQ(landscape, 1);

    // Each grade's cells, counted in the Markdown, carry its fill.
    const std::map<char, int> graded = graded_cells(lines);
    ASSERT_FALSE(graded.empty());
    for (const auto& [grade, cells] : graded) {
        const std::string fill(epi::formatting::GRADE_FILL.at(grade));
        EXPECT_EQ(doc.count("//w:tc[w:tcPr/w:shd/@w:fill='" + fill + "']"), cells) << grade;
    }
    EXPECT_EQ(doc.count("//w:t[contains(., '{{')]"), 0);

    // Two pictures in the body's own paragraphs (the crest stands in the
    // letterhead's table), each over its numbered figure caption.
    ASSERT_EQ(doc.count("//w:body/w:p[.//pic:pic]"), 2);
    for (int i = 1; i <= 2; ++i) {
        const std::string picture = "(//w:body/w:p[.//pic:pic])[" + std::to_string(i) + "]";
        EXPECT_NE(doc.str(picture + "/following-sibling::w:p[1]//w:instrText").find("SEQ Figure"), std::string::npos)
            << i;
    }

    CORVANE_NATIVE_TOOLS_ONLY();
    if (!corvane::testing::have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
    std::string log;
    const auto pdfs = corvane::testing::soffice_convert_all({document}, "pdf",
                                                            corvane::testing::own_output_dir("epi/sections_pdf"), &log);
    ASSERT_EQ(pdfs.size(), 1u);
    ASSERT_TRUE(pdfs[0]) << log;
    EXPECT_GT(corvane::testing::pdf_page_count(*pdfs[0]), 5);
    if (corvane::testing::run_command("/usr/bin/python3 -c 'import docx'").status != 0)
        GTEST_SKIP() << "python3-docx is not installed";
    const std::string out = corvane::testing::run_python(
        "import docx, sys\n"
        "d = docx.Document(sys.argv[1])\n"
        "print(len(d.sections), sum(1 for s in d.sections if s.orientation == 1), len(d.inline_shapes))\n",
        {document});
    // Its pictures: the two figures and the letterhead's crest.
    EXPECT_EQ(out, std::to_string(sections) + " 1 " + std::to_string(doc.count("//w:body//pic:pic")) + "\n") << out;
}
