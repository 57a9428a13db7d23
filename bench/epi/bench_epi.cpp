// bench-epi: the immunisation report build end to end on the whole region,
// every build in one process.
//
//   bench-epi --epi-home DIR
//
// DIR is an EPI tool home holding the region's January 2025 to June 2026
// cache (the CTest fixture's build/test-output/epi-homes/region/epi serves).
// The cache is loaded once, timed on its own; then, in English under the
// microplan, the builds: Dunor 202601 document, Dunor 2026Q2 deck, REGION
// 2025 and 2026S1 document and deck, and the 21 districts' 2026Q1
// documents. Each build reports its whole time, the time its own model
// and history took with the models its memo made, and its own share (the
// whole less those models). Targets: the build's own share under 0.15 s for
// the Dunor document, 1.2 s for the REGION 2026S1 document and 0.8 s for
// its deck; the REGION 2026S1 document under 5 s end to end (the cache load
// included); the peak memory at most the loaded cache's plus 500 MB. The
// reports go to a scratch folder removed at the end.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/measure.hpp"
#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace fs = std::filesystem;
namespace config = corvane::legacy::epi_report::epi_config;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace i18n = corvane::legacy::epi_report::i18n;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
using corvane::bench::Clock;
using corvane::bench::seconds_since;

namespace {

struct Run {
    std::string scope;
    std::string period;
    std::string output;  // "docx" or "pptx"
    double target = 0;   // the build's own share, seconds; 0 for none
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the EPI report build on the whole region"};
    std::string epi_arg;
    app.add_option("--epi-home", epi_arg, "an EPI tool home holding the region's 18-month cache")->required();
    CLI11_PARSE(app, argc, argv);

    corvane::base::ScratchDir scratch("bench-epi");
    config::redirect_parsed(fs::path(epi_arg) / "data" / "parsed");
    config::redirect_reports(scratch.path() / "reports");

    const double before_load = corvane::bench::peak_mb();
    auto start = Clock::now();
    const auto cache = std::make_shared<ingest::Cache>(ingest::load_parsed());
    const double load = seconds_since(start);
    const double loaded_mb = corvane::bench::status_kb("VmRSS:") / 1024.0;
    std::printf("cache load %9.3f s  %zu value rows, resident %.0f MB (%.0f MB before)\n", load, cache->values.size(),
                loaded_mb, before_load);

    std::vector<Run> runs{{"Dunor", "202601", "docx", 0.15},  {"Dunor", "2026Q2", "pptx", 0},
                          {"REGION", "2025", "docx", 0},      {"REGION", "2025", "pptx", 0},
                          {"REGION", "2026S1", "docx", 1.2},  {"REGION", "2026S1", "pptx", 0.8}};
    for (const auto& [district, uid] : config::districts()) runs.push_back({district, "2026Q1", "docx", 0});

    int over = 0;
    double districts_total = 0, districts_own = 0;
    int district_runs = 0;
    std::printf("%-28s %-5s %9s %9s %9s %7s %8s %7s\n", "build", "out", "whole s", "models s", "own s", "models",
                "figures", "slides");
    for (const auto& run : runs) {
        epi_report::Timings timings;
        const auto built = epi_report::generate(cache, run.scope, run.period, "en", "microplan", false,
                                                {run.output}, &timings);
        const double own = timings.total_seconds - timings.model_seconds;
        const bool late = run.target > 0 && own >= run.target;
        over += late ? 1 : 0;
        std::printf("%-28s %-5s %9.3f %9.3f %9.3f %7d %8d %7d%s\n", (run.scope + " " + run.period).c_str(),
                    run.output.c_str(), timings.total_seconds, timings.model_seconds, own, timings.models_built,
                    built.figures, built.slides, late ? "  OVER" : "");
        if (run.scope == "REGION" && run.period == "2026S1" && run.output == "docx") {
            const double end_to_end = load + timings.total_seconds;
            std::printf("  REGION 2026S1 document end to end (cache load included) %.3f s (target 5 s)%s\n", end_to_end,
                        end_to_end < 5.0 ? "" : "  OVER");
            over += end_to_end < 5.0 ? 0 : 1;
        }
        if (run.period == "2026Q1") {
            districts_total += timings.total_seconds;
            districts_own += own;
            ++district_runs;
        }
    }
    if (district_runs)
        std::printf("%d districts 2026Q1 documents: %.3f s in all, own share %.3f s, mean %.3f s a build\n",
                    district_runs, districts_total, districts_own, districts_total / district_runs);
    const double peak = corvane::bench::peak_mb();
    const bool heavy = peak > loaded_mb + 500;
    std::printf("peak resident %.0f MB; the loaded cache's %.0f MB plus 500 MB allowed%s\n", peak, loaded_mb,
                heavy ? "  OVER" : "");
    over += heavy ? 1 : 0;
    i18n::set_lang("en");
    return over;
}
