// bench-epi-ranking: the EPI report's data-quality ranking, problem table
// and tracer-vaccine block for the whole region and for each of its
// districts.
//
//   bench-epi-ranking --epi-home DIR [--period 2026S1] [--runs N]
//
// DIR is an EPI tool home holding the region's January 2025 to June 2026
// cache (the CTest fixture's build/test-output/epi-homes/region/epi serves).
// Timed apart, once: the cache load, and for REGION and every district the
// period's model, the twelve one-month models before it, the same period of
// earlier years and the microplan's denominators (through each build's
// memo, as the report driver makes them). Timed, the mean of N runs with
// those held: the tracer block, the ranking section and the problems
// section of REGION, and of the 21 districts together. Targets: REGION
// under 150 ms, the districts together under 200 ms.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "../support/measure.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/findings/ranking.hpp"
#include "legacy/epi_report/grids/tracers.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace fs = std::filesystem;
namespace config = corvane::legacy::epi_report::epi_config;
namespace dq = corvane::legacy::epi_report::dq_ranking;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace ctxns = corvane::legacy::epi_report::report_context;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace targets = corvane::legacy::epi_report::targets;
namespace tracers = corvane::legacy::epi_report::tracers;
namespace i18n = corvane::legacy::epi_report::i18n;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
using corvane::bench::Clock;
using corvane::bench::seconds_since;

namespace {

// One report build's models, made before the timing.
struct Build {
    std::string scope;
    std::unique_ptr<ctxns::Memo> memo;
    const epi_data::Model* model = nullptr;
    epi_report::History history;
    std::optional<ctxns::Context> ctx;
};

// The sections of one build; returns the lines written.
std::size_t blocks(const Build& b, const std::shared_ptr<ingest::Cache>& cache) {
    const bool region = b.scope == "REGION";
    const auto tracer_block = tracers::section(*b.ctx, "### 4.1.12 Tracer vaccines compared with previous years");
    auto lines = dq::section(*b.ctx, cache, region ? "### 6.3 Data quality ranking by district"
                                                   : "### 11.7 Data quality ranking by health facility");
    const auto problems = dq::problems_section(*b.ctx, cache, region ? "### 6.4 Data quality problems by district and month"
                                                                     : "### 11.8 Data quality problems by facility and month");
    return tracer_block.size() + lines.size() + problems.size();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the EPI report's data-quality ranking and problem table on the whole region and its districts"};
    std::string epi_arg;
    std::string period = "2026S1";
    int runs = 10;
    app.add_option("--epi-home", epi_arg, "an EPI tool home holding the region's 18-month cache")->required();
    app.add_option("--period", period, "the report period");
    app.add_option("--runs", runs, "timed runs (their mean is printed)");
    CLI11_PARSE(app, argc, argv);

    auto start = Clock::now();
    config::redirect_parsed(fs::path(epi_arg) / "data" / "parsed");
    auto cache = std::make_shared<ingest::Cache>(ingest::load_parsed());
    std::printf("cache load                                   %9.1f ms\n", seconds_since(start) * 1000);

    std::vector<Build> builds;
    const auto add = [&](const std::string& scope) {
        Build b{.scope = scope, .memo = std::make_unique<ctxns::Memo>(cache), .model = nullptr, .history = {},
                .ctx = std::nullopt};
        b.model = &b.memo->model(scope, period);
        b.history = epi_report::build_history(*b.memo, scope, period);
        const targets::Targets& t = b.memo->targets(targets::MICROPLAN, scope, "2026");
        b.ctx.emplace(ctxns::Context{.model = *b.model, .targets = &t, .findings = nullptr, .figures = nullptr,
                                     .scope = scope, .period = period, .lang = "en", .history = b.history});
        b.ctx->memo = b.memo.get();
        dq::history(*b.memo, scope, b.model->months);  // the twelve earlier months
        builds.push_back(std::move(b));
    };
    start = Clock::now();
    add("REGION");
    std::printf("REGION models (%d) and denominators          %9.1f ms\n", builds[0].memo->models_built(),
                seconds_since(start) * 1000);
    start = Clock::now();
    std::vector<std::string> districts;
    for (const auto& [district, doses] : builds[0].model->districts) districts.push_back(district);
    for (const auto& district : districts) add(district);
    std::printf("%zu districts' models and denominators         %9.1f ms\n", districts.size(),
                seconds_since(start) * 1000);
    std::printf("REGION %s: %zu vaccinating facilities, %zu districts\n", period.c_str(),
                builds[0].model->vaccinating_facilities("REGION").size(), districts.size());

    {
        const Build& r = builds[0];
        auto t0 = Clock::now();
        for (int i = 0; i < runs; ++i) dq::history(*r.memo, "REGION", r.model->months);
        std::printf("  REGION history                             %9.3f ms\n", seconds_since(t0) / runs * 1000);
        t0 = Clock::now();
        for (int i = 0; i < runs; ++i) dq::rows_for(*r.model, "REGION", *r.memo);
        std::printf("  REGION rows                                %9.3f ms\n", seconds_since(t0) / runs * 1000);
        t0 = Clock::now();
        for (int i = 0; i < runs; ++i) dq::problem_table(*r.ctx, cache);
        std::printf("  REGION problem table                       %9.3f ms\n", seconds_since(t0) / runs * 1000);
        t0 = Clock::now();
        for (int i = 0; i < runs; ++i) tracers::section(*r.ctx, "### T");
        std::printf("  REGION tracer block                        %9.3f ms\n", seconds_since(t0) / runs * 1000);
        t0 = Clock::now();
        for (int i = 0; i < runs; ++i) r.model->vaccinating_facilities("REGION");
        std::printf("  REGION vaccinating facilities              %9.3f ms\n", seconds_since(t0) / runs * 1000);
    }
    int over = 0;
    for (const char* lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        for (auto& b : builds) b.ctx->lang = lang;
        std::printf("-- %s\n", lang);
        std::size_t lines = 0;
        start = Clock::now();
        for (int i = 0; i < runs; ++i) lines = blocks(builds[0], cache);
        const double region = seconds_since(start) / runs;
        std::printf("REGION tracers, ranking and problems         %9.3f ms  %zu lines (target 150 ms)%s\n",
                    region * 1000, lines, region < 0.150 ? "" : "  OVER");
        lines = 0;
        start = Clock::now();
        for (int i = 0; i < runs; ++i) {
            lines = 0;
            for (std::size_t d = 1; d < builds.size(); ++d) lines += blocks(builds[d], cache);
        }
        const double together = seconds_since(start) / runs;
        std::printf("%zu districts' tracers, ranking and problems %9.3f ms  %zu lines (target 200 ms)%s\n",
                    builds.size() - 1, together * 1000, lines, together < 0.200 ? "" : "  OVER");
        over += (region < 0.150 ? 0 : 1) + (together < 0.200 ? 0 : 1);
    }
    i18n::set_lang("en");
    return over;
}
