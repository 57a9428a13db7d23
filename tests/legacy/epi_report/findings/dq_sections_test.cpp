// The data-quality ranking and problems sections on the shared section
// deployment's 2026Q1 (Dunor, and the region), the context made as the
// report driver makes it: the model by the model build, the denominators by
// the microplan loader, and the build's memo beside it. Golden Markdown in
// both languages; the blocks rendered by the EPI Word renderer under
// build/test-output/epi/.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/config/clock.hpp"
#include "legacy/epi_report/findings/ranking.hpp"
#include "legacy/epi_report/grids/tracers.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "legacy/epi_report/word/docx.hpp"
#include "support/support.hpp"

namespace dq = corvane::legacy::epi_report::dq_ranking;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace ctxns = corvane::legacy::epi_report::report_context;
namespace targets = corvane::legacy::epi_report::targets;
namespace epi_docx = corvane::legacy::epi_report::epi_docx;
namespace epi_clock = corvane::legacy::epi_report::epi_clock;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace tracers = corvane::legacy::epi_report::tracers;
namespace fs = std::filesystem;
using namespace corvane::testing::epi;
using namespace corvane::testing::epi::report;
using Texts = std::vector<std::string>;

namespace {

// Ends every line with a newline, the last one too, and an empty entry becomes a blank line. The
// golden files and the Markdown given to the Word renderer are both made this way.
std::string text_of(const Texts& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// The headings the driver gives the two sections.
Texts headings(const std::string& scope, const std::string& lang) {
    // Position matters to the caller: the ranking's heading is first and the problems' second. Any
    // scope other than "REGION" is taken as a district and gets the facility headings.
    const bool fr = lang == "fr";
    if (scope == "REGION")
        return {fr ? "### 6.3 Classement de la qualit\u00e9 des donn\u00e9es par district"
                   : "### 6.3 Data quality ranking by district",
                fr ? "### 6.4 Probl\u00e8mes de qualit\u00e9 des donn\u00e9es par district et par mois"
                   : "### 6.4 Data quality problems by district and month"};
    return {fr ? "### 11.7 Classement de la qualit\u00e9 des donn\u00e9es par formation sanitaire"
               : "### 11.7 Data quality ranking by health facility",
            fr ? "### 11.8 Probl\u00e8mes de qualit\u00e9 des donn\u00e9es par formation et par mois"
               : "### 11.8 Data quality problems by facility and month"};
}

std::tm fixed_day() {
    // tm counts years from 1900 and months from 0, so month 3 is April and the day is 2 April
    // 2026, just after the quarter the tests report on. The fields not set stay zero.
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 3;
    t.tm_mday = 2;
    return t;
}

// Each test gets a freshly imported cache, and blocks() makes its own model, targets, context and
// memo from it, so a count of models built in one call owes nothing to an earlier one.
class EpiDqSections : public EpiReportDeployment {
protected:
    void SetUp() override {
        EpiReportDeployment::SetUp();
        usual_workbook();
        cache_ = import_all();
    }

    // The two sections of one scope and language, through one build's memo
    // (after the tracer block, with `tracer_block`).
    Texts blocks(const std::string& scope, const std::string& lang, int* built = nullptr, bool tracer_block = false) {
        // Held until the function returns, so the sections are all written in this language. The
        // context is told the language separately, below.
        ReportLanguage language(lang.c_str());
        ctxns::Memo memo(cache_);
        // The quarter's model is built straight from the cache and not through the memo, so it is
        // not part of the number that models_built() gives.
        const epi_data::Model model = epi_data::build(cache_, scope, "2026Q1");
        const targets::Targets t = targets::load(targets::MICROPLAN, scope, "2026");
        auto ctx = context_of(model, &t, lang);
        // The context keeps a plain pointer to the local memo and must not outlive this call; only
        // finished lines of text leave it.
        ctx.memo = &memo;
        const Texts titles = headings(scope, lang);
        Texts lines;
        if (tracer_block) {
            // Set only for the tracer block. It draws on the same memo as the two sections, so a
            // caller that counts models leaves the block out.
            ctx.history = epi_report::build_history(memo, scope, "2026Q1");
            lines = tracers::section(ctx, lang == "fr" ? "### 4.1.12 Vaccins traceurs par rapport aux ann\u00e9es pr\u00e9c\u00e9dentes"
                                                       : "### 4.1.12 Tracer vaccines compared with previous years");
        }
        // The ranking runs first and fills the memo; the problems section then finds its monthly
        // models there. The lines are appended in the order the report shows them.
        for (auto& line : dq::section(ctx, cache_, titles[0])) lines.push_back(std::move(line));
        for (auto& line : dq::problems_section(ctx, cache_, titles[1])) lines.push_back(std::move(line));
        // Read after both sections have run, since they are what makes the memo build.
        if (built) *built = memo.models_built();
        return lines;
    }

    std::shared_ptr<ingest::Cache> cache_;
};

}  // namespace

TEST_F(EpiDqSections, DistrictGolden) {
    for (const char* lang : {"en", "fr"}) expect_golden(text_of(blocks("Dunor", lang)), std::string("dq_dunor_") + lang + ".md");
    // "CSI Nord | Est" keeps one cell; its values were tested and none is an outlier.
    const auto rows = read_back(blocks("Dunor", "en"));
    ASSERT_GE(rows.size(), 3u);
    // The third row read back, the one ranked second. The bar in the facility's name comes out as
    // U+2223, since a plain one would split the Markdown cell in two. A leading {{G}}, {{Y}} or
    // {{R}} is the mark a cell carries.
    EXPECT_EQ(rows[2], (Texts{"2", "CSI Nord \u2223 Est", "{{G}}100%", "{{R}}33%", "{{R}}10%", "\u2014", "{{G}}100% (0)",
                              "{{Y}}60.8"}));
}

TEST_F(EpiDqSections, RegionGolden) {
    for (const char* lang : {"en", "fr"})
        expect_golden(text_of(blocks("REGION", lang)), std::string("dq_region_") + lang + ".md");
}

TEST_F(EpiDqSections, RankingAndProblemsShareTwelveOneMonthModels) {
    for (const char* scope : {"Dunor", "REGION"}) {
        int built = 0;
        blocks(scope, "en", &built);
        // One model for each of the twelve months before the quarter. Were the two sections not
        // sharing them, the count would be higher.
        EXPECT_EQ(built, 12) << scope;
    }
}

TEST_F(EpiDqSections, TheMemoChangesNothing) {
    for (const char* scope : {"Dunor", "REGION"}) {
        const epi_data::Model model = epi_data::build(cache_, scope, "2026Q1");
        // No targets are passed, so the comparison runs without denominators. The context is left
        // without a memo.
        const auto bare = context_of(model, nullptr);
        ctxns::Memo memo(cache_);
        // A copy that differs from the bare context in its memo alone, so any difference in the
        // output must come from the memo.
        auto held = bare;
        held.memo = &memo;
        EXPECT_EQ(dq::section(held, cache_, "### R"), dq::section(bare, cache_, "### R")) << scope;
        const dq::ProblemTable with = dq::problem_table(held, cache_);
        const dq::ProblemTable without = dq::problem_table(bare, cache_);
        EXPECT_EQ(with.header, without.header);
        EXPECT_EQ(with.rows, without.rows);
        EXPECT_EQ(with.caption, without.caption);
        const auto [rows, unit] = dq::rows_for(model, scope, memo);
        // rows_for and history take either the memo or the cache; both ways must give equal
        // results.
        EXPECT_EQ(rows, dq::rows_for(model, scope, cache_).first);
        EXPECT_EQ(dq::history(memo, scope, model.months), dq::history(cache_, scope, model.months));
        // The section, the problem table, rows_for and history have all drawn on this one memo,
        // and it still holds no more than the twelve months.
        EXPECT_EQ(memo.models_built(), 12);
    }
}

// The tracer, ranking and problem blocks of each scope and language as one
// document each (two periods compared), rendered by
// the EPI Word renderer; LibreOffice converts them all in one run and
// python-docx opens each.
TEST_F(EpiDqSections, TheBlocksRenderInWordAndOpenElsewhere) {
    // Fixes the day the report code sees, so the documents do not change with the day the test
    // runs.
    epi_clock::set_clock(fixed_day);
    epi_docx::Renderer renderer;
    std::vector<fs::path> documents;
    for (const char* scope : {"Dunor", "REGION"})
        for (const char* lang : {"en", "fr"}) {
            // Compared as a std::string, because two char pointers would compare by address.
            const std::string title = std::string(scope) == "REGION" ? "LOWMARCH REGION" : "DUNOR";
            Texts lines{"# EPI DATA REVIEW REPORT \u2014 " + title + " \u2014 QUARTER 1 2026", ""};
            for (auto& line : blocks(scope, lang, nullptr, true)) lines.push_back(std::move(line));
            // Scope and language are both in the name, as in dq_blocks_Dunor_en.md, so the four
            // documents do not overwrite one another.
            const fs::path md =
                corvane::testing::output_dir("epi") / ("dq_blocks_" + std::string(scope) + "_" + lang + ".md");
            corvane::base::write_file_atomic(md, text_of(lines));
            documents.push_back(renderer.render(md, scope, lang, std::nullopt));
            EXPECT_TRUE(fs::exists(documents.back())) << documents.back();
        }
    // The clock and the language are shared by the whole program, and the last document was
    // French. Both are put back here, before a skip below can end the test and leave them to the
    // next one.
    epi_clock::set_clock({});
    corvane::legacy::epi_report::i18n::set_lang("en");

    CORVANE_NATIVE_TOOLS_ONLY();
    // From here on outside programs are needed. A machine without them skips the rest, while the
    // checks on the rendered files have already been made.
    if (!corvane::testing::have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
    std::string log;
    const auto pdfs =
        corvane::testing::soffice_convert_all(documents, "pdf", corvane::testing::output_dir("epi/dq_blocks_pdf"), &log);
    // The loop below uses one index for both lists, so they must be equally long.
    ASSERT_EQ(pdfs.size(), documents.size()) << log;
    for (std::size_t i = 0; i < pdfs.size(); ++i) {
        // Each conversion may have failed by itself, so the entry is tested before the next line
        // reads through it.
        ASSERT_TRUE(pdfs[i]) << documents[i] << " did not convert: " << log;
        EXPECT_GT(corvane::testing::pdf_page_count(*pdfs[i]), 0) << documents[i];
    }
    const std::string python = "/usr/bin/python3";
    // A trial import: any exit status but 0 means the module cannot be loaded.
    if (corvane::testing::run_command(python + " -c 'import docx'").status != 0)
        GTEST_SKIP() << "python3-docx is not installed";
    for (const fs::path& doc : documents) {
        // Every table of the blocks read back whole: its rows and cells.
        const auto r = corvane::testing::run_command(
            python + " -c 'import docx,sys; d=docx.Document(sys.argv[1]); "
                     "print(sum(len(t.rows) for t in d.tables)); [c.text for t in d.tables for r in t.rows for c in r.cells]' " +
            corvane::testing::shell_quote(doc.string()));
        EXPECT_EQ(r.status, 0) << doc << ": " << r.output;
        // stoi takes the row count from the start of the output.
        EXPECT_GT(std::stoi(r.output), 3) << doc;
    }
}

TEST_F(EpiDqSections, TheHistoryHoldsOnlyTheMonthsAFacilityReported) {
    ctxns::Memo memo(cache_);
    // The twelve months before 2026Q1; CSB Pont reported from July 2025 only.
    const dq::History past = dq::history(memo, "Hollin", {"202601", "202602", "202603"});
    Texts months;
    for (const auto& [month, doses] : past.of("CSB Pont")) months.emplace_back(month);
    // A month without a report is left out altogether and not held as an empty entry, so this
    // facility has six entries where CSB Maro has twelve.
    EXPECT_EQ(months, (Texts{"202507", "202508", "202509", "202510", "202511", "202512"}));
    EXPECT_EQ(past.of("CSB Maro").size(), 12u);
    EXPECT_TRUE(past.of("CSI Alpha").empty());  // another district's
    // One model for each month of the window, however few of those months a facility reported in.
    EXPECT_EQ(memo.models_built(), 12);
    // For the second quarter, April 2025 to March 2026.
    const dq::History q2 = dq::history(memo, "Hollin", {"202604", "202605", "202606"});
    EXPECT_EQ(std::string(q2.of("CSB Maro").front().first), "202504");
    EXPECT_EQ(std::string(q2.of("CSB Maro").back().first), "202602");  // nothing in March
    // The two windows overlap from April to December 2025, and those nine models are reused. Only
    // January to March 2026 are new: 12 + 3 = 15.
    EXPECT_EQ(memo.models_built(), 15);
}
