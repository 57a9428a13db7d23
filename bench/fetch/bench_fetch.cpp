// bench-fetch: how long the three bookmark scripts take to build, how long
// the EPI fetch pages take to write (into a scratch EPI data folder), and
// the estimate of the whole-region year that browser_run.mjs fetches.
//
//   bench-fetch [ROUNDS]
//
// First the catalogue and the definitions are read (what every script reads
// once per process), then each script is built once cold and ROUNDS times
// more (default 20); the median and the slowest of those are printed, in
// milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/dhis2/fetch.hpp"
#include "core/dhis2/fetch_all.hpp"
#include "core/dhis2/metadata.hpp"
#include "core/dhis2/reference.hpp"
#include "core/dhis2/reference_probe.hpp"
#include "core/indicators/registry.hpp"
#include "core/periods.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/fetch/bookmark.hpp"
#include "legacy/epi_report/fetch/history.hpp"
#include "legacy/epi_report/fetch/pages.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "products/fetch_reads.hpp"

#include "../support/region_tree.hpp"

namespace fetch = corvane::core::dhis2::fetch;
namespace fetch_all = corvane::core::dhis2::fetch_all;
namespace epi = corvane::legacy::epi_report;

namespace {

double ms_of(const std::function<std::string()>& build, std::size_t& bytes) {
    const auto t0 = std::chrono::steady_clock::now();
    bytes = build().size();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::stoi(argv[1])) : 20;
    struct Script {
        const char* name;
        std::function<std::string()> build;
    };
    const Script scripts[] = {
        {"fetch_any (fetch-all)", [] { return fetch_all::build_script(corvane::products::fetch_reads()); }},
        {"fetch_any (chooser)", fetch::build_universal_script},
        {"reference_probe", corvane::core::dhis2::reference_probe::build_script},
        // The EPI pages as the program writes them: script, then page.
        {"EPI page REGION 2026Q1", [] { return corvane::base::read_file(epi::epi_fetch::build_page("REGION", "2026Q1")); }},
        {"EPI bookmark", [] { return corvane::base::read_file(epi::epi_bookmark::build_universal_page()); }},
        {"EPI history", [] { return corvane::base::read_file(epi::fetch_history::build_page()); }},
    };
    // The EPI pages go to a scratch data folder, removed at the end.
    const auto epi_saved = epi::epi_config::folders();
    const auto epi_scratch = corvane::bench::scratch_folder("", "bench-fetch-epi");
    epi::epi_config::set_folders(epi::epi_config::folders_for(epi_saved.HERE, epi_scratch));
    {
        const auto t0 = std::chrono::steady_clock::now();
        const auto& catalogue = corvane::core::dhis2::metadata::load();
        corvane::core::indicators::registry::readable_ids(catalogue.elements);
        epi::ingest_epi::metadata();
        std::printf("catalogue and definitions read, readable ids classified: %.1f ms\n",
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::printf("%-24s %9s %9s %9s %9s\n", "script", "bytes", "cold ms", "median", "slowest");
    for (const auto& s : scripts) {
        std::size_t bytes = 0;
        const double cold = ms_of(s.build, bytes);
        std::vector<double> times;
        for (int i = 0; i < rounds; ++i) times.push_back(ms_of(s.build, bytes));
        std::sort(times.begin(), times.end());
        std::printf("%-24s %9zu %9.1f %9.1f %9.1f\n", s.name, bytes, cold, times[times.size() / 2], times.back());
    }
    epi::epi_config::set_folders(epi_saved);
    std::error_code ignored;
    corvane::base::remove_tree(epi_scratch, ignored);
    // The run browser_run.mjs makes: the region, 2025, malaria, RH and EPI.
    int weeks = 0;
    const auto months = corvane::core::periods::months_for("2025");
    std::vector<std::string> seen;
    for (const auto& m : months)
        for (const auto& w : corvane::core::periods::weeks_of_month(m))
            if (std::find(seen.begin(), seen.end(), w) == seen.end()) seen.push_back(w);
    weeks = static_cast<int>(seen.size());
    const auto e = fetch_all::plan({"malaria", "rh", "epi"},
                                   static_cast<int>(corvane::core::dhis2::reference::DISTRICTS.size()),
                                   static_cast<int>(months.size()), weeks);
    std::printf("estimate REGION 2025 malaria+rh+epi: %d requests, %d files, %.1f MB, %d minutes\n", e.requests,
                e.files, e.megabytes, e.minutes);
    return 0;
}
