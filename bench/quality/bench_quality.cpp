// bench-quality: the data-quality engine over the whole sample region.
//
//   bench-quality [--work DIR] [--store FILE] [--from YYYYMM] [--to YYYYMM] [--programme epi] [--runs R]
//                 [--dump FILE]
//
// Without --store, a region store over 2024-01..2025-12 (or --store-from and
// --store-to: the sample home's 2025-01..2026-06) is written once by
// the sample generator and imported into DIR/home (default
// build/bench-quality), then kept for later runs. The series of the period
// (default 2025), of the twelve months before it (the baseline) and of the
// same months a year earlier are built first, outside the timing; then the
// outlier test on every indicator, every rule and every measure run on one
// thread, timed, with the memory they add beyond the series. --dump writes
// every finding of the first run, one a line, to compare two builds.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "core/indicators/compute.hpp"
#include "core/indicators/registry.hpp"
#include "core/paths.hpp"
#include "core/periods.hpp"
#include "core/quality/checks.hpp"
#include "core/quality/performance.hpp"
#include "core/store/db.hpp"
#include "core/store/importer.hpp"
#include "sample/exports.hpp"
#include "../support/measure.hpp"

namespace fs = std::filesystem;
namespace db = corvane::core::store::db;
namespace compute = corvane::core::indicators::compute;
namespace registry = corvane::core::indicators::registry;
namespace checks = corvane::core::quality::checks;
namespace perf = corvane::core::quality::performance;

namespace {

using corvane::bench::status_kb;
using corvane::bench::reset_peak;

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Moves a YYYYMM month by a number of months, either way. The month is first made zero-based, so
// that years can be carried by dividing by 12. For 202501 and -1, m is -1, the year drops by (11 +
// 1) / 12 = 1 and m wraps to 11, giving 202412. For 202501 and -12 the result is 202401.
int shift(int month, int by) {
    int y = month / 100, m = month % 100 - 1 + by;
    // Integer division rounds towards zero, so a negative m needs its own branch to round down; m
    // / 12 would give 0 for -1 and leave the year unchanged.
    y += m >= 0 ? m / 12 : -((11 - m) / 12);
    // The remainder of a negative number is negative or zero in C++, so 12 is added before the
    // second remainder to land in 0..11.
    m = ((m % 12) + 12) % 12;
    return y * 100 + m + 1;
}

// Both ends are included, and the months come back as YYYYMM strings.
std::vector<std::string> months_between(int first, int last) {
    return corvane::core::periods::months_for(std::to_string(first) + "-" + std::to_string(last));
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the data-quality engine over the whole sample region"};
    std::string work_dir = "build/bench-quality", store, programme_name = "epi", dump;
    int first = 202501, last = 202512, runs = 3, store_first = 202401, store_last = 202512;
    app.add_option("--work", work_dir, "folder of the kept store")->capture_default_str();
    app.add_option("--store", store, "an existing store to read instead");
    app.add_option("--from", first, "first month of the period")->capture_default_str();
    app.add_option("--to", last, "last month of the period")->capture_default_str();
    app.add_option("--programme", programme_name, "definition file")->capture_default_str();
    app.add_option("--runs", runs, "timed runs")->capture_default_str();
    app.add_option("--dump", dump, "file to write the first run's findings to");
    app.add_option("--store-from", store_first, "first month of a generated store")->capture_default_str();
    app.add_option("--store-to", store_last, "last month of a generated store")->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    // A store given by --store is read where it is; CORVANE_HOME is then left alone and nothing is
    // generated.
    fs::path file = store;
    if (file.empty()) {
        const fs::path work = fs::absolute(work_dir);
        // Must come before store_file() and the import, so that both work on the home inside the
        // work folder rather than the user's own.
        setenv("CORVANE_HOME", (work / "home").c_str(), 1);
        file = corvane::core::paths::store_file();
        // A store already in the folder is reused as it stands: --store-from and --store-to count
        // only when none exists. To bench another range, use another --work folder or delete the
        // store.
        if (!fs::exists(file)) {
            auto start = Clock::now();
            corvane::sample::Options o;
            o.first_month = store_first;
            o.last_month = store_last;
            o.weekly = false;
            o.manifest = false;
            const auto summary = corvane::sample::write_exports(o, work / "exports");
            std::vector<fs::path> files;
            for (const auto& name : summary.files) files.push_back(work / "exports" / name);
            const auto record = corvane::core::store::importer::import_files(files, false);
            // The exports are needed only for the import, so they go once it has returned; the
            // store is what later runs read.
            fs::remove_all(work / "exports");
            std::printf("store written: %llu values generated, %lld imported (%.1f s)\n",
                        static_cast<unsigned long long>(summary.values), static_cast<long long>(record.new_), since(start));
        }
    }

    const auto& programme = registry::programme(programme_name);
    const auto period = months_between(first, last);
    // The twelve months that end just before the period, whatever the period's length: a period
    // starting in 202501 gets 202401 to 202412.
    const auto baseline = months_between(shift(first, -12), shift(first, -1));
    std::vector<std::string> last_year;
    // Keeps the length and order of the period, each month moved back one year. For a full
    // calendar year these are the same months as the baseline; for a shorter period they differ.
    for (const auto& m : period) last_year.push_back(std::to_string(shift(std::stoi(m), -12)));

    db::Connection conn = db::connect(file);
    auto start = Clock::now();
    const auto series = compute::build_many(conn, programme, period);
    // Records which data element each indicator of the period was read from. Passing the pins to
    // both older builds ties them to the same elements, so that a comparison over time doesn't mix
    // two sources of one indicator.
    compute::ElementPins pins;
    for (const auto& [key, s] : series) pins[key] = s.element_id;
    const auto history = compute::build_many(conn, programme, baseline, std::nullopt, &pins);
    const auto previous = compute::build_many(conn, programme, last_year, std::nullopt, &pins);
    std::size_t facilities = 0;
    // Indicators may be reported by different numbers of facilities, so the largest count is
    // shown.
    for (const auto& [key, s] : series) facilities = std::max(facilities, s.by_facility.size());
    std::printf("series: %zu indicators, up to %zu facilities, %s..%s with baseline and last year (%.1f s, untimed)\n",
                series.size(), facilities, period.front().c_str(), period.back().c_str(), since(start));

    const auto measures = perf::measures(programme.performance);
    // Taken from the last month, so a period that crosses a new year is assessed under the later
    // year.
    const int year = std::stoi(period.back().substr(0, 4));
    for (int run = 0; run < runs; ++run) {
        // Read before the peak is reset and before any work, so that the difference from the peak
        // at the end is what this run added. Without the reset, a later run could report the peak
        // of an earlier one or of building the series.
        const long rss_before = status_kb("VmRSS:");
        reset_peak();
        start = Clock::now();
        const std::clock_t cpu_start = std::clock();
        // A fresh review for each run, so findings don't pile up. The same object goes through all
        // three steps: the outlier test and the rules add to it, and the measures are then
        // assessed with it, so this order has to stay.
        checks::Review review;
        checks::outliers(series, period, history, review);
        const double t_outliers = since(start);
        checks::run_rules(programme.rules, series, review, "facility", "REGION", &history,
                          static_cast<int>(period.size()));
        // All readings count from one start, so each step's time is the reading less the steps
        // before it.
        const double t_rules = since(start) - t_outliers;
        std::size_t rows = 0;
        // A measure for which assess returns nothing adds no rows.
        for (const auto& m : measures)
            if (auto r = perf::assess(m, series, previous, programme.rules, review, year)) rows += r->facilities.size();
        const double total = since(start);
        const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
        // Read before the printing and the dump below, so that their buffers don't count as the
        // engine's memory.
        const long peak = status_kb("VmHWM:");
        std::printf("run %d: %.3f s, CPU %.3f s (outliers %.3f, rules %.3f, measures %.3f); %zu findings, %zu not assessed, "
                    "%zu facility rows; memory beyond the series %.1f MB\n",
                    run + 1, total, cpu, t_outliers, t_rules, total - t_outliers - t_rules, review.findings.size(),
                    review.not_assessed.size(), rows, (peak - rss_before) / 1024.0);
        // The inputs don't change between runs, so the breakdown and the dump are made once,
        // outside the timed part.
        if (run == 0) {
            std::map<std::string, std::pair<int, int>> by_check;
            for (const auto& f : review.findings) {
                auto& c = by_check[f.check];
                // The map entry starts at two zeros on first use. Any severity other than
                // "extreme" is counted as moderate.
                ++(f.severity == "extreme" ? c.first : c.second);
            }
            // The map lists the checks in name order, so the breakdown reads alike from one build
            // to the next.
            for (const auto& [check, n] : by_check)
                std::printf("  %-34s %6d extreme %6d moderate\n", check.c_str(), n.first, n.second);
            for (const auto& n : review.not_assessed) std::printf("  not assessed %s: %s\n", n.check.c_str(), n.reason_en.c_str());
            if (!dump.empty()) {
                // Binary mode writes line ends unchanged, so that dumps can be compared byte for
                // byte.
                std::ofstream out(dump, std::ios::binary);
                // Findings are written in the order the engine made them, so a change of order
                // shows up as a difference too. A finding without a period gets "-", which keeps
                // the number of tab-separated fields the same.
                for (const auto& f : review.findings)
                    out << f.dimension << '\t' << f.check << '\t' << f.unit << '\t' << f.unit_level << '\t' << f.severity
                        << '\t' << f.period.value_or("-") << '\t' << f.values.dump() << '\t' << f.what_en << '\t'
                        << f.what_fr << '\n';
                for (const auto& n : review.not_assessed)
                    out << "not assessed\t" << n.check << '\t' << n.reason_en << '\t' << n.reason_fr << '\n';
            }
        }
    }
    return 0;
}
