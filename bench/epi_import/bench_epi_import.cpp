// bench-epi-import: the EPI bundle import on the whole region.
//
//   bench-epi-import [--work DIR] [--keep] [--month-runs N]
//
// The sample deployment's region files are written once, then each case
// runs in a child process of its own (so each peak memory is its own), into
// its own EPI tool home:
//   1. 2025 as the intake hands it: 252 LM_ and 252 CORVANE_GAS_ files and
//      the rates file, through the intake's EPI feed, into an empty home;
//   2. the same year as five bundles, into an empty home;
//   3. one region month into the cache of January 2025 to June 2026 (made
//      first, untimed);
//   4. load_parsed of that cache.
// Targets: 1 and 2 each under 4 s and 400 MB, 3 under 2.5 s, 4 under 2 s and
// 500 MB. --month-runs makes the cache and times case 3 that many times
// over, its time being mostly the disk's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "../support/measure.hpp"
#include "app/inbox.hpp"
#include "base/files.hpp"
#include "base/platform.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "sample/exports.hpp"

namespace fs = std::filesystem;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
namespace config = corvane::legacy::epi_report::epi_config;
using corvane::bench::Clock;

namespace {

struct Files {
    std::vector<fs::path> data, rates, all;
};

Files write(const fs::path& dir, int first, int last, bool bundles) {
    corvane::sample::Options o;
    o.scope = "REGION";
    o.first_month = first;
    o.last_month = last;
    o.weekly = false;
    o.population = false;
    o.manifest = false;
    o.bundles = bundles;
    o.gas = !bundles;  // a bundle carries the monthly report and the rates
    const auto summary = corvane::sample::write_exports(o, dir);
    Files f;
    for (const auto& name : summary.files) {
        const fs::path p = dir / name;
        f.all.push_back(p);
        if (name.starts_with("CORVANE_rates_")) f.rates.push_back(p);
        else f.data.push_back(p);
    }
    return f;
}

// The processor time so far: in the program and in the system for it.
struct Cpu {
    double user = 0, system = 0;
};
Cpu cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return {sec(u.ru_utime), sec(u.ru_stime)};
}

// Runs `work` in a child process pointed at the EPI home `epi` and prints
// its wall time and peak memory under `label`.
void measure(const std::string& label, const fs::path& work_dir, const fs::path& epi,
             const std::function<std::string()>& work) {
    // Each case times its own reads and writes only: what the sample files
    // and the cases before left unwritten (the raw copies an import keeps)
    // goes to the disk first, else the system writes it out during this case.
    ::sync();
    std::cout.flush();
    const pid_t child = fork();
    if (child == 0) {
        corvane::base::set_env("CORVANE_HOME", corvane::base::path_text(work_dir / "home"));
        corvane::base::set_env("CORVANE_EPI_HOME", corvane::base::path_text(epi));
        config::redirect_parsed(epi / "data" / "parsed");
        config::set_raw(epi / "data" / "raw");
        corvane::bench::reset_peak();
        const auto start = Clock::now();
        const Cpu cpu_start = cpu_seconds();
        const std::string detail = work();
        const double s = corvane::bench::seconds_since(start);
        // The processor time beside the wall time: on a busy machine the
        // wall time says more of the machine than of the import.
        const Cpu cpu = cpu_seconds();
        std::printf("%-44s %6.2f s (%5.2f s cpu, %4.2f s system)  %7.0f MB peak  %s\n", label.c_str(), s,
                    cpu.user + cpu.system - cpu_start.user - cpu_start.system, cpu.system - cpu_start.system,
                    static_cast<double>(corvane::bench::status_kb("VmHWM:")) / 1024.0, detail.c_str());
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << label << ": the child failed (" << status << ")\n";
        std::exit(1);
    }
}

std::string rows_of(const ingest::ImportStats& s) {
    return std::to_string(s.rows) + " value rows, " + std::to_string(s.rate_rows) + " rate rows";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the EPI bundle import on the whole region"};
    std::string work_arg;
    bool keep = false;
    int month_runs = 1;
    app.add_option("--work", work_arg, "scratch folder (default: a new one under the temporary folder)");
    app.add_flag("--keep", keep, "leave the scratch folder in place");
    app.add_option("--month-runs", month_runs, "how many times to time one region month into the cache")
        ->check(CLI::Range(1, 100));
    CLI11_PARSE(app, argc, argv);
    const fs::path work = work_arg.empty() ? fs::temp_directory_path() / "bench-epi-import" : fs::path(work_arg);
    fs::remove_all(work);
    // The EPI data root is fixed from the home folder: a scratch one.
    corvane::base::set_env("HOME", corvane::base::path_text(work / "user"));

    std::cout << "writing the sample files..." << std::endl;
    const Files year = write(work / "year", 202501, 202512, false);
    const Files bundles = write(work / "bundles", 202501, 202512, true);
    const Files history = write(work / "history", 202501, 202606, false);
    const Files june = write(work / "june", 202606, 202606, false);
    std::cout << "2025: " << year.data.size() << " data files and " << year.rates.size() << " rates file; "
              << bundles.all.size() << " bundles\n";

    const auto feed = [](const Files& f, const char* label) {
        const auto stats = corvane::app::inbox::feed_epi(f.data, f.rates, label);
        return std::to_string((*stats)["rows"].get<long>()) + " value rows, " +
               std::to_string((*stats)["rate_rows"].get<long>()) + " rate rows";
    };
    measure("2025 as the intake hands it, empty home", work, work / "epi-year", [&] { return feed(year, "2025_REGION"); });
    measure("2025 as five bundles, empty home", work, work / "epi-bundles",
            [&] { return rows_of(ingest::import_paths(bundles.all)); });
    const fs::path epi_history = work / "epi-history";
    for (int run = 0; run < month_runs; ++run) {
        fs::remove_all(epi_history);
        measure("(untimed) January 2025 to June 2026", work, epi_history,
                [&] { return feed(history, "202501-202606_REGION"); });
        if (run == 0)
            std::cout << "cache: " << fs::file_size(epi_history / "data" / "parsed" / "epi_values.json") / 1000000
                      << " MB\n";
        measure("one region month into the 18-month cache", work, epi_history,
                [&] { return feed(june, "202606_REGION"); });
    }
    measure("load_parsed of the 18-month cache", work, epi_history, [&] {
        const auto cache = ingest::load_parsed();
        return std::to_string(cache.values.size()) + " value rows, " + std::to_string(cache.names.size()) + " names";
    });
    if (!keep) fs::remove_all(work);
    return 0;
}
