// bench-epi-targets: the immunisation report's denominators of the whole
// region, on the files the program folder ships (the 2026 microplan and the
// CIS extract of 2026).
//
//   bench-epi-targets [--runs 20]
//
// Each source is loaded once cold (the microplan's first load also reads
// the org-unit tree and the catalogues for its join, once per process),
// then `runs` times; the median and the slowest of those are printed.
// Targets: a REGION load under 50 ms from the microplan, 10 ms from the CIS
// extract. Measured (Release, the sample deployment's files):
//   microplan REGION   cold 24 ms (the tree read for the join), then 3.3 ms
//   cis REGION 2026    cold 0.6 ms, then 0.5 ms
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "../support/measure.hpp"
#include "legacy/epi_report/targets/targets.hpp"

namespace targets = corvane::legacy::epi_report::targets;
using corvane::bench::Clock;

namespace {

void measure(const char* label, int runs, const std::function<targets::Targets()>& load) {
    auto start = Clock::now();
    const targets::Targets first = load();
    const double cold = corvane::bench::seconds_since(start);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        start = Clock::now();
        const targets::Targets t = load();
        times.push_back(corvane::bench::seconds_since(start));
    }
    std::sort(times.begin(), times.end());
    const double median = times.empty() ? cold : times[times.size() / 2];
    const double slowest = times.empty() ? cold : times.back();
    std::printf("%-28s cold %7.2f ms  median %7.2f ms  slowest %7.2f ms  (%zu districts, %zu areas)\n", label,
                cold * 1e3, median * 1e3, slowest * 1e3, first.districts.size(), first.areas.size());
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the EPI denominators of the whole region"};
    int runs = 20;
    app.add_option("--runs", runs, "timed loads after the cold one");
    CLI11_PARSE(app, argc, argv);
    measure("microplan REGION", runs, [] { return targets::load(targets::MICROPLAN, "REGION", "2026"); });
    measure("cis REGION 2026", runs, [] { return targets::load(targets::CIS, "REGION", "2026"); });
    std::printf("peak %.0f MB\n", corvane::bench::peak_mb());
    return 0;
}
