// The regional report's body on the whole region's sample home, built as
// the report driver builds it (the build's memo, the run's denominators,
// its findings and its history): section 1's measured rows and section 5's
// adverse-event and district tables and figure carry the figures DHIS2
// holds, for REGION 2026S1 and 2025 under the microplan and the CIS
// extract; REGION 2026S1 rendered through the EPI Word renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/findings/quality.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/homes/reference_lookups.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/regional/regional.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "legacy/epi_report/word/docx.hpp"
#include "legacy/epi_report/word/figures.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace epi_docx = corvane::legacy::epi_report::epi_docx;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace figures = corvane::legacy::epi_report::figures;
namespace quality = corvane::legacy::epi_report::quality;
namespace regional = corvane::legacy::epi_report::epi_regional;
namespace ctxns = corvane::legacy::epi_report::report_context;
namespace targets = corvane::legacy::epi_report::targets;
namespace t = corvane::testing;
using corvane::testing::epi::rows_under_caption;
using Texts = std::vector<std::string>;

namespace {

// The dash a table cell shows in place of a figure. The tests below compare cells with it to tell
// a measured value from a blank.
constexpr const char* EM = "\u2014";

// One regional build of the home, as the driver prepares it.
struct RegionalBuild {
    // Declared first because members are initialised in declaration order: model, denominators and
    // history are all obtained from this memo, so moving it below them would use it before it is
    // built.
    ctxns::Memo memo;
    const epi_data::Model& model;
    // Looked up by year, not period: the first four characters of "2026S1" give "2026", while
    // "2025" is already the year.
    const targets::Targets& denominators;
    // Assessed from the two references above, so it has to stay below them.
    quality::Findings found;
    epi_report::History history;
    figures::Figures writer;
    Texts body;

    // `test` names the figures folder: each test's builds draw into one
    // no other test's build writes.
    RegionalBuild(const std::string& test, const std::string& period, std::string_view source)
        : memo(t::epi::home_cache(t::epi::epi_region_home())),
          model(memo.model("REGION", period)),
          denominators(memo.targets(source, "REGION", period.substr(0, 4))),
          found(quality::assess(model, denominators)),
          history(epi_report::build_history(memo, "REGION", period)),
          writer("REGION", period, "regional-canvas-" + test + "-" + period + "-" + std::string(source)) {
        // The context lives only as long as the constructor and points at this object's own
        // members, so what the tests need from it is copied into body and cis_reads before it
        // goes.
        const ctxns::Context ctx{.model = model,
                                 .targets = &denominators,
                                 .findings = &found,
                                 .figures = &writer,
                                 .scope = "REGION",
                                 .period = period,
                                 .lang = "en",
                                 .history = history,
                                 .memo = &memo};
        body = regional::build(ctx, source);
        // Read after the build, since the sections raise this count as they load the extract. It
        // is reached through a pointer, which is how a const context can still carry it.
        cis_reads = ctx.regional_cis_loaded->loads;
    }
    int cis_reads = 0;
};

}  // namespace

// Runs the four pairs of period and source, and looks tables up in the Markdown lines by the start
// of their caption, so rewording a caption breaks the lookup.
TEST(EpiRegionalCanvasHome, SectionsOneAndFiveCarryWhatDhis2Holds) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    for (const std::string period : {"2026S1", "2025"})
        for (const std::string_view source : {targets::MICROPLAN, targets::CIS}) {
            SCOPED_TRACE(period + " " + std::string(source));
            // The language is set outside the context, and the captions searched for below are
            // English, so it is set before each build.
            corvane::legacy::epi_report::i18n::set_lang("en");
            const RegionalBuild run("sections", period, source);
            // Exactly one line may open section 7. Its subsections do not count, because "### 7.1"
            // has a third # where the prefix has a space.
            EXPECT_EQ(std::count_if(run.body.begin(), run.body.end(),
                                    [](const std::string& line) { return line.starts_with("## 7."); }),
                      1);
            // The CIS record is read once in a microplan build, never in a CIS one.
            EXPECT_EQ(run.cis_reads, source == targets::CIS ? 0 : 1);
            const auto framework = rows_under_caption(run.body, "Programme performance framework, ");
            // Stops the test on a wrong size, which keeps the row indexes below in range.
            ASSERT_EQ(framework.size(), 7u);
            // Columns five to eight of the first six rows must hold figures; the seventh row is
            // not checked. The message counts from one, so r = 0, c = 4 is reported as row 1
            // column 5.
            for (std::size_t r = 0; r < 6; ++r)
                for (std::size_t c = 4; c < 8; ++c) EXPECT_NE(framework[r][c], EM) << "row " << r + 1 << " column " << c + 1;
            const auto aefi = rows_under_caption(run.body, "AEFI by severity and antigen, ");
            EXPECT_GE(aefi.size(), 12u);
            // One filled cell in the fourth column is enough, so rows without events may keep
            // their dash.
            EXPECT_TRUE(std::any_of(aefi.begin(), aefi.end(), [](const Texts& row) { return row[3] != EM; }));
            // The sample's severe events fall in 2026.
            if (period == "2026S1")
                EXPECT_TRUE(std::any_of(aefi.begin(), aefi.end(),
                                        [](const Texts& row) { return row[2].starts_with("{{R}}"); }))
                    << "a severe event";
            const auto districts = rows_under_caption(run.body, "Data completeness and timeliness, ");
            // A lower bound, so the table may hold more rows than districts. It also catches an
            // empty table, over which the loop below would pass without checking anything.
            EXPECT_GE(districts.size(), t::epi::region_districts().size());
            for (const auto& row : districts) {
                EXPECT_NE(row[1], EM) << row[0];
                EXPECT_NE(row[2], EM) << row[0];
                EXPECT_NE(row[5], EM) << row[0];
            }
            // The prefix ends at the opening bracket, so the picture's path, which varies with the
            // build, is left out of the match.
            EXPECT_TRUE(std::any_of(run.body.begin(), run.body.end(), [](const std::string& line) {
                return line.starts_with("![Reporting completeness and timeliness by district](");
            }));
        }
}

// Takes the half-year only, under both sources, and follows the body from Markdown lines to a file
// on disk to the Word document's XML.
TEST(EpiRegionalCanvasHome, RendersThroughTheWordRenderer) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    for (const std::string_view source : {targets::MICROPLAN, targets::CIS}) {
        corvane::legacy::epi_report::i18n::set_lang("en");
        const RegionalBuild run("render", "2026S1", source);
        std::string text;
        for (const auto& line : run.body) text += line + "\n";
        // The source is part of the name, so the second pass does not overwrite the first one's
        // file.
        const fs::path md = t::own_output_dir("epi/regional-canvas") / ("regional_canvas_" + std::string(source) + ".md");
        corvane::base::write_file_atomic(md, text);
        epi_docx::Renderer renderer;
        const fs::path docx = renderer.render(md, "REGION", "en");
        ASSERT_TRUE(fs::exists(docx));
        const t::ooxml::Xml doc(docx, "word/document.xml");
        const auto pictures = std::count_if(run.body.begin(), run.body.end(),
                                            [](const std::string& line) { return line.starts_with("!["); });
        // Without at least one picture in the Markdown, the comparison with the document's
        // drawings would hold even at zero.
        EXPECT_GE(pictures, 1);
        // At least as many drawings as picture lines: a picture dropped in rendering fails here,
        // while extra drawings are allowed.
        EXPECT_GE(doc.count("//w:drawing"), static_cast<int>(pictures)) << source;
        EXPECT_GE(doc.count("//w:sectPr/w:pgSz[@w:orient='landscape']"), 2) << source;
    }
    // Leaves the shared language setting at English after the last render.
    corvane::legacy::epi_report::i18n::set_lang("en");
}
