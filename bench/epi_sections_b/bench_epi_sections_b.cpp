// bench-epi-sections-b: the district EPI report's sections 4.1.4 to 10 for
// every district of the region over 2025.
//
//   bench-epi-sections-b --epi-home DIR [--runs N] [--lang en|fr]
//
// DIR is an EPI tool home holding the region's January 2025 to June 2026
// cache (the CTest fixture's build/test-output/epi-homes/region/epi serves).
// Untimed: the cache load and, for each district, its 2025 model, the
// microplan's denominators, the data-quality findings and the same period
// of earlier years (the build's memo), each built once. Timed, the mean of
// N runs: for the 21 districts, each with a figure writer of its own, the
// sections 4.1.4 to 4.1.11 with their figures and chart sidecars, then
// sections 5 to 7, the findings items and sections 8 to 10. A district's
// models are dropped once its runs are done, as one report build drops
// them. Targets: under 1.2 s a run and 250 MB peak. The figures go to a
// scratch folder removed at the end.
#include <CLI/CLI.hpp>
#include <array>
#include <iterator>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/measure.hpp"
#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/district/areas_and_facilities.hpp"
#include "legacy/epi_report/district/stocks_to_actions.hpp"
#include "legacy/epi_report/findings/quality.hpp"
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
namespace figures = corvane::legacy::epi_report::figures;
namespace i18n = corvane::legacy::epi_report::i18n;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
namespace quality = corvane::legacy::epi_report::quality;
namespace ctxns = corvane::legacy::epi_report::report_context;
namespace s2 = corvane::legacy::epi_report::epi_sections2;
namespace s3 = corvane::legacy::epi_report::epi_sections3;
namespace targets = corvane::legacy::epi_report::targets;
using corvane::bench::Clock;
using corvane::bench::seconds_since;

namespace {

constexpr const char* PERIOD = "2025";

// What one district's build holds before its sections run.
struct District {
    std::string name;
    std::shared_ptr<const epi_data::Model> model;
    targets::Targets targets;
    quality::Findings findings;
    epi_report::History history;
};

using Builder = s2::Lines (*)(const ctxns::Context&);
constexpr Builder SECTIONS_4[] = {&s2::consistency, &s2::zero_dose, &s2::malaria,  &s2::hpv,
                                  &s2::tetanus,     &s2::by_facility, &s2::by_month, &s2::five_years};
constexpr Builder SECTIONS_5_7[] = {&s3::stocks, &s3::surveillance, &s3::outbreak};
using Closing = s3::Lines (*)(const ctxns::Context&, const std::vector<s3::FindingItem>&);
constexpr Closing SECTIONS_8_10[] = {&s3::conclusion, &s3::recommendations, &s3::action_plan};

constexpr const char* SECTION_NAMES[] = {
    "4.1.4 consistency", "4.1.5 zero-dose", "4.1.6 malaria", "4.1.7 HPV", "4.1.8 tetanus", "4.1.9 by facility",
    "4.1.10 by month", "4.1.11 Penta 3 across years", "5 stocks", "6 surveillance", "7 outbreak",
    "findings items", "8 conclusion", "9 recommendations", "10 action plan"};
constexpr std::size_t SECTION_COUNT = std::size(SECTION_NAMES);

struct RunCount {
    std::size_t lines = 0;
    std::size_t items = 0;
    int figures = 0;
    std::array<double, SECTION_COUNT> seconds{};  // per builder, summed over the districts
};

RunCount run_all(const std::vector<District>& districts, ctxns::Memo& memo, const std::string& lang) {
    RunCount count;
    for (const auto& d : districts) {
        figures::Figures writer(d.name, PERIOD);
        ctxns::Context ctx{.model = *d.model,
                           .targets = &d.targets,
                           .findings = &d.findings,
                           .figures = &writer,
                           .scope = d.name,
                           .period = PERIOD,
                           .lang = lang,
                           .history = d.history,
                           .memo = &memo};
        std::size_t at = 0;
        const auto timed = [&](const auto& build) {
            const Clock::time_point start = Clock::now();
            build();
            count.seconds[at++] += seconds_since(start);
        };
        for (const auto section : SECTIONS_4) timed([&] { count.lines += section(ctx).size(); });
        for (const auto section : SECTIONS_5_7) timed([&] { count.lines += section(ctx).size(); });
        std::vector<s3::FindingItem> items;
        timed([&] { items = s3::collect_findings(ctx); });
        count.items += items.size();
        for (const auto section : SECTIONS_8_10) timed([&] { count.lines += section(ctx, items).size(); });
        count.figures += writer.count();
    }
    return count;
}

// The pictures and chart-data files under a folder.
std::pair<int, int> files_under(const fs::path& folder) {
    int pictures = 0, sidecars = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto ext = entry.path().extension();
        if (ext == ".png") ++pictures;
        else if (ext == ".json") ++sidecars;
    }
    return {pictures, sidecars};
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the district EPI report's sections 4.1.4 to 10 for the 21 districts over 2025"};
    std::string epi_arg;
    std::string lang = "en";
    int runs = 5;
    app.add_option("--epi-home", epi_arg, "an EPI tool home holding the region's 18-month cache")->required();
    app.add_option("--runs", runs, "timed runs (their mean is printed)");
    app.add_option("--lang", lang, "the report language, en or fr");
    CLI11_PARSE(app, argc, argv);

    corvane::base::ScratchDir scratch("bench-epi-sections-b");
    config::redirect_parsed(fs::path(epi_arg) / "data" / "parsed");
    config::Folders folders = config::folders();
    folders.FIGURES = scratch.path();
    config::set_folders(folders);
    i18n::set_lang(lang);

    const Clock::time_point setup = Clock::now();
    auto cache = std::make_shared<ingest::Cache>(ingest::load_parsed());
    std::printf("cache (untimed): %.2f s, %.1f MB resident\n", seconds_since(setup),
                corvane::bench::status_kb("VmRSS:") / 1024.0);

    // One district at a time: its models are built (untimed) and dropped
    // once its sections have run N times, so that the region's 21 models
    // are never held together.
    RunCount count;
    std::array<double, SECTION_COUNT> by_section{};
    double total = 0;
    double building = 0;
    int models = 0;
    for (const auto& [name, id] : config::districts()) {
        const Clock::time_point built = Clock::now();
        ctxns::Memo memo(cache);
        District d{.name = name, .model = memo.shared_model(name, PERIOD), .targets = {}, .findings = {}, .history = {}};
        d.targets = targets::load(targets::MICROPLAN, name, PERIOD);
        d.findings = quality::assess(*d.model, d.targets);
        d.history = epi_report::build_history(memo, name, PERIOD);
        building += seconds_since(built);
        models += memo.models_built();
        const std::vector<District> one{std::move(d)};
        RunCount district;
        for (int r = 0; r < runs; ++r) {
            const Clock::time_point start = Clock::now();
            district = run_all(one, memo, lang);
            total += seconds_since(start);
            for (std::size_t i = 0; i < SECTION_COUNT; ++i) by_section[i] += district.seconds[i];
        }
        count.lines += district.lines;
        count.items += district.items;
        count.figures += district.figures;
    }
    std::printf("models (untimed): %d for %zu districts of %s, %.2f s\n", models, config::districts().size(), PERIOD,
                building);
    for (std::size_t i = 0; i < SECTION_COUNT; ++i)
        std::printf("  %-28s %8.1f ms\n", SECTION_NAMES[i], by_section[i] / runs * 1000.0);
    const auto [pictures, sidecars] = files_under(scratch.path());
    const double mean = total / runs;
    const double peak = corvane::bench::peak_mb();
    std::printf("sections 4.1.4 to 10 (%s): %zu lines, %zu findings items, %d figures (%d pictures, %d sidecars on "
                "disk)\n",
                lang.c_str(), count.lines, count.items, count.figures, pictures, sidecars);
    std::printf("mean of %d runs: %.3f s (target < 1.2 s) %s\n", runs, mean, mean < 1.2 ? "OK" : "OVER");
    std::printf("peak resident: %.1f MB (target < 250 MB) %s\n", peak, peak < 250 ? "OK" : "OVER");
    return 0;
}
