// bench-epi-canvas: the body of the regional EPI report (sections 1 to 11)
// for REGION 2026S1 on the whole region.
//
//   bench-epi-canvas --epi-home DIR [--runs N] [--source microplan|cis]
//
// DIR is an EPI tool home holding the region's January 2025 to June 2026
// cache (the CTest fixture's build/test-output/epi-homes/region/epi serves).
// Untimed, as the report driver prepares a build: the cache load, the
// build's memo, the REGION 2026S1 model, its denominators, its findings and
// its history of earlier years. Timed, in English and in French, the mean
// of N builds, each on a context of its own (so each reads the CIS record
// afresh, as a build does): once without a figure writer and once drawing
// its figures. Targets: under 100 ms without figures, under 200 ms with
// them; the CIS record read once per build. The figures go to a scratch
// folder removed at the end.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "../support/measure.hpp"
#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/findings/quality.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/regional/regional.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/word/figures.hpp"

namespace fs = std::filesystem;
namespace config = corvane::legacy::epi_report::epi_config;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace figures = corvane::legacy::epi_report::figures;
namespace i18n = corvane::legacy::epi_report::i18n;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
namespace quality = corvane::legacy::epi_report::quality;
namespace regional = corvane::legacy::epi_report::epi_regional;
namespace ctxns = corvane::legacy::epi_report::report_context;
namespace targets = corvane::legacy::epi_report::targets;
using corvane::bench::Clock;
using corvane::bench::seconds_since;

int main(int argc, char** argv) {
    CLI::App app{"Times the regional EPI report's body, sections 1 to 11"};
    std::string epi_arg;
    std::string source = std::string(targets::MICROPLAN);
    int runs = 10;
    app.add_option("--epi-home", epi_arg, "an EPI tool home holding the region's 18-month cache")->required();
    app.add_option("--runs", runs, "timed builds of each kind (their mean is printed)");
    app.add_option("--source", source, "the denominator source: microplan or cis");
    CLI11_PARSE(app, argc, argv);
    if (runs < 1) runs = 1;

    corvane::base::ScratchDir scratch("bench-epi-canvas");
    config::redirect_parsed(fs::path(epi_arg) / "data" / "parsed");
    config::Folders folders = config::folders();
    folders.FIGURES = scratch.path();
    config::set_folders(folders);

    const std::string period = "2026S1";
    auto cache = std::make_shared<ingest::Cache>(ingest::load_parsed());
    ctxns::Memo memo(cache);
    const epi_data::Model& region = memo.model("REGION", period);
    const targets::Targets& denominators = memo.targets(source, "REGION", "2026");
    const quality::Findings found = quality::assess(region, denominators);
    const epi_report::History history = epi_report::build_history(memo, "REGION", period);
    std::printf("REGION %s (%s): %zu districts, %zu facilities, %zu years in the history\n", period.c_str(),
                source.c_str(), region.districts.size(), region.facilities.size(), history.size());

    int over = 0;
    for (const char* lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        const auto time_builds = [&](figures::Figures* writer, int& reads, std::size_t& lines) {
            reads = 0;
            double seconds = 0;
            for (int i = 0; i < runs; ++i) {
                const ctxns::Context ctx{.model = region,
                                         .targets = &denominators,
                                         .findings = &found,
                                         .figures = writer,
                                         .scope = "REGION",
                                         .period = period,
                                         .lang = lang,
                                         .history = history,
                                         .memo = &memo};
                const auto start = Clock::now();
                lines = regional::build(ctx, source).size();
                seconds += seconds_since(start);
                reads += ctx.regional_cis_loaded->loads;
            }
            return seconds / runs;
        };
        int plain_reads = 0, drawn_reads = 0;
        std::size_t plain_lines = 0, drawn_lines = 0;
        const double plain = time_builds(nullptr, plain_reads, plain_lines);
        figures::Figures writer("REGION", period, std::string("bench_canvas_") + lang);
        const double drawn = time_builds(&writer, drawn_reads, drawn_lines);
        const int per_build = writer.count() / runs;
        std::printf("-- %s\n", lang);
        std::printf("  %-34s %9.3f ms  %zu lines (target 100 ms)%s\n", "without figures", plain * 1000, plain_lines,
                    plain < 0.100 ? "" : "  OVER");
        std::printf("  %-34s %9.3f ms  %zu lines, %d figures a build (target 200 ms)%s\n", "with its figures",
                    drawn * 1000, drawn_lines, per_build, drawn < 0.200 ? "" : "  OVER");
        std::printf("  %-34s %9.2f\n", "CIS record reads per build", (plain_reads + drawn_reads) / (2.0 * runs));
        const bool once = source == targets::CIS ? plain_reads + drawn_reads == 0 : plain_reads + drawn_reads == 2 * runs;
        over += (plain < 0.100 ? 0 : 1) + (drawn < 0.200 ? 0 : 1) + (once ? 0 : 1);
    }
    i18n::set_lang("en");
    return over;
}
