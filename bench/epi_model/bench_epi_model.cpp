// bench-epi-model: the EPI report model on the whole region's cache.
//
//   bench-epi-model [--epi-home DIR] [--work DIR] [--keep]
//
// The cache of January 2025 to June 2026 of the sample region (that of an
// EPI tool home given, or one fed here from the sample's files, untimed) is
// loaded once, its load timed apart; then, on that one cache:
//   1. build of REGION 2025, the first build (the month index made with it)
//      and again; peak memory beyond the loaded cache;
//   2. build of Dunor 202601 with the index built, the mean of 50;
//   3. the 30 builds of one district report: its period twice, the same
//      period of the 4 earlier years, the 12 months before it twice;
//   4. facilities_awaiting_by_district of the REGION 2025 model, after the
//      org-unit tree and the non-vaccinating list are read (their first
//      read, once per process, timed apart as the cache's load is).
// Targets: 1 under 0.5 s and 200 MB, 2 under 2 ms, 3 under 0.1 s, 4 under
// 10 ms. The load average and the process's CPU time are printed beside
// the wall times (the machine may be shared).
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "../support/measure.hpp"
#include "app/inbox.hpp"
#include "base/files.hpp"
#include "base/platform.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "sample/exports.hpp"

namespace fs = std::filesystem;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
namespace config = corvane::legacy::epi_report::epi_config;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace periods = corvane::legacy::epi_report::periods;
using corvane::bench::Clock;

namespace {

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return s(usage.ru_utime) + s(usage.ru_stime);
}

std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

double mb(long kb) { return static_cast<double>(kb) / 1024.0; }

// Runs `work` `times` times and prints the wall time of one run (the mean)
// and the CPU time it took.
template <class F>
double timed(const char* label, int times, F&& work) {
    const double cpu = cpu_seconds();
    const auto start = Clock::now();
    std::string detail;
    for (int i = 0; i < times; ++i) detail = work();
    const double wall = corvane::bench::seconds_since(start) / times;
    const double used = (cpu_seconds() - cpu) / times;
    std::printf("%-52s %9.3f ms  (cpu %8.3f ms)  %s\n", label, wall * 1000, used * 1000, detail.c_str());
    std::fflush(stdout);
    return wall;
}

std::string summary(const epi_data::Model& m) {
    const auto penta = m.total("Penta1");
    return std::to_string(m.facilities.size()) + " facilities, Penta1 " +
           (penta ? std::to_string(static_cast<long>(*penta)) : std::string("none"));
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the EPI report model on the whole region's cache"};
    std::string epi_arg, work_arg;
    bool keep = false;
    app.add_option("--epi-home", epi_arg, "an EPI tool home holding the region's 18-month cache (default: fed here)");
    app.add_option("--work", work_arg, "scratch folder (default: a new one under the temporary folder)");
    app.add_flag("--keep", keep, "leave the scratch folder in place");
    CLI11_PARSE(app, argc, argv);
    const fs::path work = work_arg.empty() ? fs::temp_directory_path() / "bench-epi-model" : fs::path(work_arg);
    fs::remove_all(work);
    corvane::base::set_env("HOME", corvane::base::path_text(work / "user"));
    corvane::base::set_env("CORVANE_HOME", corvane::base::path_text(work / "home"));

    fs::path epi = epi_arg.empty() ? work / "epi" : fs::path(epi_arg);
    if (epi_arg.empty()) {
        std::cout << "writing and feeding the region's January 2025 to June 2026 (untimed)..." << std::endl;
        corvane::sample::Options o;
        o.weekly = false;
        o.population = false;
        o.manifest = false;
        o.campaigns = false;
        o.tb = false;
        const auto written = corvane::sample::write_exports(o, work / "downloads");
        std::vector<fs::path> data, rates;
        for (const auto& name : written.files)
            (name.starts_with("CORVANE_rates_") ? rates : data).push_back(work / "downloads" / name);
        corvane::base::set_env("CORVANE_EPI_HOME", corvane::base::path_text(epi));
        config::redirect_parsed(epi / "data" / "parsed");
        config::set_raw(epi / "data" / "raw");
        corvane::app::inbox::feed_epi(data, rates, "202501-202606_REGION");
        fs::remove_all(work / "downloads");
        fs::remove_all(epi / "data" / "raw");
    }
    config::redirect_parsed(epi / "data" / "parsed");
    std::cout << "load average " << load_average() << "\n";

    std::shared_ptr<ingest::Cache> cache;
    timed("load_parsed of the 18-month cache", 1, [&] {
        cache = std::make_shared<ingest::Cache>(ingest::load_parsed());
        return std::to_string(cache->values.size()) + " value rows, " + std::to_string(cache->rates.size()) + " rate rows";
    });
    const long loaded_kb = corvane::bench::status_kb("VmRSS:");
    std::printf("resident after the load: %.0f MB\n", mb(loaded_kb));
    corvane::bench::reset_peak();

    std::unique_ptr<epi_data::Model> region;
    timed("REGION 2025, first build (month index made)", 1, [&] {
        region = std::make_unique<epi_data::Model>(epi_data::build(cache, "REGION", "2025"));
        return summary(*region);
    });
    std::printf("peak beyond the loaded cache: %.0f MB (month index and one model)\n",
                mb(corvane::bench::status_kb("VmHWM:") - loaded_kb));
    timed("REGION 2025, again", 1, [&] {
        region.reset();
        region = std::make_unique<epi_data::Model>(epi_data::build(cache, "REGION", "2025"));
        return summary(*region);
    });
    std::printf("peak beyond the loaded cache: %.0f MB\n", mb(corvane::bench::status_kb("VmHWM:") - loaded_kb));
    std::printf("resident with the model: %.0f MB\n", mb(corvane::bench::status_kb("VmRSS:")));
    timed("the tree and the list read (once per process)", 1, [&] {
        return std::to_string(config::facility_names_by_district().size()) + " districts";
    });
    timed("facilities_awaiting_by_district, REGION 2025", 1, [&] {
        const auto awaiting = region->facilities_awaiting_by_district();
        std::size_t n = 0;
        for (const auto& [district, names] : awaiting) n += names.size();
        return std::to_string(awaiting.size()) + " districts, " + std::to_string(n) + " facilities";
    });
    timed("Dunor 202601 (index built), mean of 50", 50,
          [&] { return summary(epi_data::build(cache, "Dunor", "202601")); });

    // One district report: its period twice, the same period of the four
    // earlier years, and the twelve months before it twice.
    const std::string period = "2026Q1";
    std::vector<std::string> report{period, period};
    for (const auto& earlier : periods::previous_years(period, 4)) report.push_back(earlier);
    for (int pass = 0; pass < 2; ++pass)
        for (int m = 202501; m <= 202512; ++m) report.push_back(std::to_string(m));
    timed("the 30 builds of the Dunor 2026Q1 report", 1, [&] {
        double penta = 0;
        for (const auto& p : report) penta += epi_data::build(cache, "Dunor", p).total("Penta1").value_or(0);
        return std::to_string(report.size()) + " builds, Penta1 " + std::to_string(static_cast<long>(penta));
    });
    std::cout << "load average " << load_average() << "\n";
    region.reset();
    cache.reset();
    if (!keep) fs::remove_all(work);
    return 0;
}
