// bench-epi-sections-a: the district sections 1 to 4.1.3 of the EPI report
// for every district of the region over 2025.
//
//   bench-epi-sections-a --epi-home DIR [--runs N]
//
// DIR is an EPI tool home holding the region's January 2025 to June 2026
// cache (the CTest fixture's build/test-output/epi-homes/region/epi serves).
// Untimed: the cache load and, per district, its 2025 model, its microplan
// denominators and its history, each through one memo as the report build
// makes them; then one run of the sections (its time is printed apart).
// Timed, the mean of N runs: for each district a figure writer of its own
// and the sections, with section 4.1.3's two charts (42 figures for 21
// districts), with each section's share; then the same without a figure
// writer. Targets: a run under 0.5 s, and the peak resident memory of the
// process, inputs included, under 200 MB (the region's cache is about
// 90 MB of it, the districts' models about 70 MB). The figures go to a
// scratch folder removed at the end.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../support/measure.hpp"
#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/district/context_and_coverage.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/word/figures.hpp"

namespace fs = std::filesystem;
namespace config = corvane::legacy::epi_report::epi_config;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace sections = corvane::legacy::epi_report::epi_sections;
namespace figures = corvane::legacy::epi_report::figures;
namespace i18n = corvane::legacy::epi_report::i18n;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
namespace ctxns = corvane::legacy::epi_report::report_context;
namespace targets = corvane::legacy::epi_report::targets;
using corvane::bench::Clock;
using corvane::bench::seconds_since;

namespace {

// One district's report inputs, made before the timing.
struct District {
    std::string name;
    const epi_data::Model* model = nullptr;
    const targets::Targets* targets = nullptr;
    epi_report::History history;
};

// The sections in the order the report driver appends them, each with
// the seconds it took over a run (every district).
struct Section {
    const char* name;
    sections::Lines (*build)(const ctxns::Context&);
    double seconds = 0;
};

std::vector<Section> district_sections() {
    return {
        {"1 background", sections::background},       {"2 objectives", sections::objectives},
        {"3 communication", sections::communication}, {"4.1.1 completeness", sections::completeness},
        {"4.1.2 sessions", sections::sessions},       {"4.1.3 coverage (two charts)", sections::coverage_by_antigen}};
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the EPI district sections 1 to 4.1.3 for every district over 2025"};
    std::string epi_arg;
    int runs = 5;
    app.add_option("--epi-home", epi_arg, "an EPI tool home holding the region's 18-month cache")->required();
    app.add_option("--runs", runs, "timed runs (their mean is printed)");
    CLI11_PARSE(app, argc, argv);

    corvane::base::ScratchDir scratch("bench-epi-sections-a");
    config::redirect_parsed(fs::path(epi_arg) / "data" / "parsed");
    config::Folders folders = config::folders();
    folders.FIGURES = scratch.path();
    config::set_folders(folders);

    auto cache = std::make_shared<ingest::Cache>(ingest::load_parsed());
    const double cache_mb = static_cast<double>(corvane::bench::status_kb("VmRSS:")) / 1024.0;
    ctxns::Memo memo(cache);
    std::vector<District> districts;
    for (const auto& [name, id] : config::districts()) {
        District d;
        d.name = name;
        d.model = &memo.model(name, "2025");
        d.targets = &memo.targets(targets::MICROPLAN, name, "2025");
        d.history = epi_report::build_history(memo, name, "2025");
        districts.push_back(std::move(d));
    }
    const double inputs_mb = static_cast<double>(corvane::bench::status_kb("VmRSS:")) / 1024.0;
    std::printf("2025: %zu districts, %d models, %d denominators built before the timing\n", districts.size(),
                memo.models_built(), memo.targets_loaded());
    std::printf("resident: %.0f MB with the cache, %.0f MB with every district's models\n", cache_mb, inputs_mb);

    int over = 0;
    for (const char* lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        // The contexts are made once, as the report build makes one per
        // report; their regional CIS look-up is loaded on its first use.
        std::vector<ctxns::Context> contexts;
        for (const auto& d : districts)
            contexts.push_back(ctxns::Context{.model = *d.model,
                                              .targets = d.targets,
                                              .findings = nullptr,
                                              .figures = nullptr,
                                              .scope = d.name,
                                              .period = "2025",
                                              .lang = lang,
                                              .history = d.history,
                                              .memo = &memo});
        double total = 0;
        double slowest = 0;
        int drawn = 0;
        std::size_t lines = 0;
        // One untimed run first: the font map of the first chart and each
        // context's regional CIS look-up are made once per process and build.
        const auto warm_start = Clock::now();
        for (auto& ctx : contexts) {
            figures::Figures writer(ctx.scope, "2025", "bench_" + ctx.scope + "_" + lang);
            ctx.figures = &writer;
            for (const auto& step : district_sections()) step.build(ctx);
            ctx.figures = nullptr;
        }
        const double warm = seconds_since(warm_start);
        std::vector<Section> steps = district_sections();
        corvane::bench::reset_peak();
        for (int run = 0; run < runs; ++run) {
            const auto start = Clock::now();
            drawn = 0;
            lines = 0;
            for (auto& ctx : contexts) {
                figures::Figures writer(ctx.scope, "2025", "bench_" + ctx.scope + "_" + lang);
                ctx.figures = &writer;
                for (auto& step : steps) {
                    const auto at = Clock::now();
                    lines += step.build(ctx).size();
                    step.seconds += seconds_since(at);
                }
                ctx.figures = nullptr;
                drawn += writer.count();
            }
            const double seconds = seconds_since(start);
            total += seconds;
            if (seconds > slowest) slowest = seconds;
        }
        const double peak = static_cast<double>(corvane::bench::status_kb("VmHWM:")) / 1024.0;
        const double grown = peak - inputs_mb;
        const double mean = total / runs;
        // The same sections without a figure writer: what the two charts
        // of each district cost is the difference.
        const auto bare_start = Clock::now();
        for (int run = 0; run < runs; ++run)
            for (const auto& ctx : contexts)
                for (const auto& step : district_sections()) step.build(ctx);
        const double bare = seconds_since(bare_start) / runs;
        std::printf("-- %s: %zu lines, %d figures a run\n", lang, lines, drawn);
        for (const auto& step : steps) std::printf("  %-34s %9.1f ms\n", step.name, step.seconds / runs * 1000);
        std::printf("%-36s %9.3f s  (target 0.5 s)%s\n", "mean of a run, every district", mean,
                    mean < 0.5 ? "" : "  OVER");
        std::printf("%-36s %9.3f s\n", "first run (untimed)", warm);
        std::printf("%-36s %9.3f s\n", "slowest run", slowest);
        std::printf("%-36s %9.3f s\n", "mean of a run without figures", bare);
        std::printf("%-36s %9.0f MB (target 200 MB), %.0f MB above the inputs%s\n", "peak resident, timed runs", peak,
                    grown, peak < 200 ? "" : "  OVER");
        over += (mean < 0.5 ? 0 : 1) + (peak < 200 ? 0 : 1);
    }
    i18n::set_lang("en");
    return over;
}
