// The tracer-vaccine block of Dunor and of the whole region for 2026S1 on
// the shared sample homes: 2025 and 2026 compared with the change, 2025
// named as borrowed under the microplan, under the CIS extract only a year
// whose extract is missing, the memo's block equal to one built without it,
// and the blocks rendered by the EPI Word renderer for a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/grids/tracers.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/word/docx.hpp"

namespace fs = std::filesystem;
namespace config = corvane::legacy::epi_report::epi_config;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace epi_docx = corvane::legacy::epi_report::epi_docx;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace formatting = corvane::legacy::epi_report::formatting;
namespace i18n = corvane::legacy::epi_report::i18n;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
namespace report_context = corvane::legacy::epi_report::report_context;
namespace targets = corvane::legacy::epi_report::targets;
namespace tracers = corvane::legacy::epi_report::tracers;
using Names = std::vector<std::string>;
using Lines = std::vector<std::string>;

namespace {

// Under the 2026 microplan, 2025 is divided by the workbook, and the 2025
// CIS extract the sample ships is named as held: the note never asks for
// an extract that stands in the metadata already.
std::string microplan_2025() {
    return "The 2026 microplan holds no targets for 2025: that year is divided by the 2026 microplan's, so its "
           "coverage shows how the doses moved, not the share of that year's children reached. The CIS population "
           "extract of 2025 is held: a report on the CIS source divides each year by its own population.";
}
// Under the CIS extract without its 2025 file, the 2026 one stands in.
std::string cis_without_2025() {
    return "No CIS population extract is held for 2025: that year is divided by the 2026 CIS population extract "
           "(cis_population_2026.json), so its coverage shows how the doses moved, not the share of that year's "
           "children reached. Adding that year's CIS population extract makes it exact.";
}

// The metadata folder seen with only the 2026 CIS extract in it, until the
// end of the scope.
class Without2025Extract {
public:
    Without2025Extract() : saved_(config::folders()) {
        config::Folders folders = saved_;
        fs::create_directories(scratch_.path());
        fs::copy_file(saved_.METADATA / "cis_population_2026.json", scratch_.path() / "cis_population_2026.json");
        folders.METADATA = scratch_.path();
        config::set_folders(folders);
    }
    ~Without2025Extract() { config::set_folders(saved_); }

private:
    config::Folders saved_;
    corvane::testing::TempDir scratch_{"epi-tracers-metadata"};
};

void write_block(const Lines& block, const std::string& scope, const std::string& lang) {
    Lines lines{"# EPI DATA REVIEW REPORT \u2014 " + scope + " \u2014 2026S1", ""};
    lines.insert(lines.end(), block.begin(), block.end());
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    const fs::path md = corvane::testing::output_dir("epi") / ("tracers_" + scope + "_2026S1_" + lang + ".md");
    corvane::base::write_file_atomic(md, text);
    epi_docx::Renderer renderer;
    EXPECT_TRUE(fs::exists(renderer.render(md, scope, lang)));
    i18n::set_lang("en");
}

// A 2026S1 context of the scope in English.
report_context::Context context(const epi_data::Model& model, const targets::Targets& t, const std::string& scope,
                                const epi_report::History& history, report_context::Memo* memo) {
    return {.model = model,
            .targets = &t,
            .findings = nullptr,
            .figures = nullptr,
            .scope = scope,
            .period = "2026S1",
            .lang = "en",
            .history = history,
            .memo = memo};
}

// Every check of one scope's 2026S1 block.
void check_scope(const std::shared_ptr<ingest::Cache>& cache, const std::string& scope, const char* heading_en,
                 const char* heading_fr) {
    report_context::Memo memo(cache);
    const epi_report::History history = epi_report::build_history(memo, scope, "2026S1");
    Names kept;
    for (const auto& [period, model] : history) kept.push_back(period);
    ASSERT_EQ(kept, (Names{"2025S1", "2026S1"})) << scope;
    const epi_data::Model& model = memo.model(scope, "2026S1");
    const targets::Targets& microplan = memo.targets(targets::MICROPLAN, scope, "2026");
    const report_context::Context ctx = context(model, microplan, scope, history, &memo);

    const tracers::DoseTable doses = tracers::dose_table(ctx);
    EXPECT_EQ(doses.header, (Names{"Vaccine", "2025", "2026", "Change 2025 to 2026"})) << scope;
    ASSERT_EQ(doses.rows.size(), 4u);
    const epi_data::Model& earlier = *history.at("2025S1");
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string_view code = tracers::TRACERS[i];
        const auto& row = doses.rows[i];
        ASSERT_EQ(row.size(), 4u);
        EXPECT_EQ(row[1], formatting::num(earlier.total(code))) << scope << " " << code;
        EXPECT_EQ(row[2], formatting::num(model.total(code))) << scope << " " << code;
        EXPECT_EQ(row[3], tracers::_change(model.total(code), earlier.total(code))) << scope << " " << code;
    }
    // The pentavalent doses are held in both years, so they are compared.
    for (std::size_t i : {0u, 1u}) EXPECT_NE(doses.rows[i][3], formatting::DASH) << scope;

    // The microplan is 2026's: 2025 is borrowed, 2026 is not. Every month
    // of both halves was imported, so no year carries a star.
    const tracers::CoverageTable coverage = tracers::coverage_table(ctx);
    EXPECT_EQ(coverage.header, (Names{"Vaccine", "2025", "2026"})) << scope;
    EXPECT_EQ(coverage.borrowed, Names{"2025"}) << scope;
    EXPECT_EQ(tracers::notes(ctx, coverage.borrowed), Lines{microplan_2025()}) << scope;
    for (std::size_t i : {0u, 1u}) EXPECT_TRUE(coverage.rows[i][2].starts_with("{{")) << scope;

    // Under the CIS extract the sample holds both years' extracts: nothing
    // is borrowed. Without the 2025 one, 2025 alone is.
    const targets::Targets& cis = memo.targets(targets::CIS, scope, "2026");
    const report_context::Context cis_ctx = context(model, cis, scope, history, nullptr);
    EXPECT_TRUE(tracers::coverage_table(cis_ctx).borrowed.empty()) << scope;
    EXPECT_TRUE(tracers::notes(cis_ctx, {}).empty()) << scope;
    {
        const Without2025Extract only_2026;
        const tracers::CoverageTable short_of_one = tracers::coverage_table(cis_ctx);
        EXPECT_EQ(short_of_one.borrowed, Names{"2025"}) << scope;
        EXPECT_EQ(tracers::notes(cis_ctx, short_of_one.borrowed), Lines{cis_without_2025()})
            << scope;
    }

    // The block through the memo equals the block built without it.
    const epi_data::Model fresh_2025 = epi_data::build(cache, scope, "2025S1");
    const epi_data::Model fresh_2026 = epi_data::build(cache, scope, "2026S1");
    const targets::Targets fresh_targets = targets::load(targets::MICROPLAN, scope, "2026");
    epi_report::History fresh_history;
    fresh_history.set("2025S1", &fresh_2025);
    fresh_history.set("2026S1", &fresh_2026);
    const report_context::Context fresh = context(fresh_2026, fresh_targets, scope, fresh_history, nullptr);
    EXPECT_EQ(tracers::section(ctx, heading_en), tracers::section(fresh, heading_en)) << scope;

    write_block(tracers::section(ctx, heading_en), scope, "en");
    i18n::set_lang("fr");
    report_context::Context french = ctx;
    french.lang = "fr";
    const Lines block_fr = tracers::section(french, heading_fr);
    EXPECT_EQ(block_fr[2], "*Table: Vaccins traceurs : doses administr\u00e9es au semestre 1 2026 et les "
                           "ann\u00e9es pr\u00e9c\u00e9dentes*");
    write_block(block_fr, scope, "fr");
}

}  // namespace

TEST(EpiTracersHome, Dunor2026S1) {
    check_scope(corvane::testing::epi::home_cache(corvane::testing::epi::epi_dunor_home()), "Dunor",
                "### 4.1.12 Tracer vaccines compared with previous years",
                "### 4.1.12 Vaccins traceurs compar\u00e9s aux ann\u00e9es pr\u00e9c\u00e9dentes");
}

TEST(EpiTracersHome, Region2026S1) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    check_scope(corvane::testing::epi::home_cache(corvane::testing::epi::epi_region_home()), "REGION",
                "### 6.5 Tracer vaccines compared with previous years",
                "### 6.5 Vaccins traceurs compar\u00e9s aux ann\u00e9es pr\u00e9c\u00e9dentes");
}
