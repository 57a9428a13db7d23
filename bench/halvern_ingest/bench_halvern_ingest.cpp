// bench-halvern-ingest: the district tool's ingestion of the whole region.
//
//   bench-halvern-ingest [--tree DIR] [--work DIR] [--keep]
//
// Without --tree, corvane-sample writes the whole-region sample home (a
// child process) with its district tree under the scratch folder. The
// tree's _metadata gets the reference bundle as the first-run setup gives
// it; then, in this process: the denominators step, one region-month
// parsed (202601), and the year 2025 parsed month by month and merged.
// Reported: the wall time of each step and the peak resident memory of
// this process. Targets: a region-month under 0.4 s, the year parsed and
// merged under 6 s, peak memory under 256 MB.
#include <ctime>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "../support/measure.hpp"
#include "../support/region_tree.hpp"
#include "base/files.hpp"
#include "legacy/halvern/program/setup_tool.hpp"
#include "legacy/halvern/read/aggregate_periods.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/parse.hpp"
#include "legacy/halvern/read/sweep.hpp"

namespace fs = std::filesystem;
namespace halvern = corvane::legacy::halvern;
using corvane::bench::Clock;
using corvane::bench::seconds_since;

int main(int argc, char** argv) {
    CLI::App app{"Times the district tool's parse and merge of the whole region"};
    std::string tree_arg, work_arg;
    bool keep = false;
    app.add_option("--tree", tree_arg, "a whole-region district tree already written (it is copied, not changed)");
    app.add_option("--work", work_arg, "scratch folder (default: a new one under the temporary folder)");
    app.add_flag("--keep", keep, "leave the scratch folder in place");
    CLI11_PARSE(app, argc, argv);

    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const fs::path work = corvane::bench::scratch_folder(work_arg, "bench-halvern");
    const fs::path tree = corvane::bench::region_tree(bin / "corvane-sample", tree_arg, work);
    if (tree.empty()) return 1;

    halvern::apppaths::set_DATA(tree);
    std::ostringstream quiet;
    halvern::setup_tool::copy_bundle(bin / "district" / "bootstrap" / "_metadata", halvern::apppaths::META(), true, quiet);
    for (const auto& e : fs::directory_iterator(tree / "_metadata"))
        if (e.path().filename().string().starts_with("denominators_")) fs::remove(e.path());

    corvane::bench::reset_peak();
    std::ostringstream log;
    auto start = Clock::now();
    halvern::generate::build_missing_denominators(log);
    const double denominators = seconds_since(start);

    // Processor time beside the wall time: the documents are written
    // through to the disk, which a busy machine makes wait.
    const auto cpu_since = [](std::clock_t from) { return static_cast<double>(std::clock() - from) / CLOCKS_PER_SEC; };
    start = Clock::now();
    std::clock_t cpu = std::clock();
    halvern::parse::aggregate("202601", log);
    const double month = seconds_since(start), month_cpu = cpu_since(cpu);

    std::vector<std::string> months;
    for (int m = 1; m <= 12; ++m) months.push_back("2025" + std::string(m < 10 ? "0" : "") + std::to_string(m));
    start = Clock::now();
    cpu = std::clock();
    for (const std::string& m : months) halvern::parse::aggregate(m, log);
    const double parsed = seconds_since(start);
    const auto merge_start = Clock::now();
    halvern::aggregate_periods::main("2025", months, log);
    const double merged = seconds_since(merge_start);
    const double year = seconds_since(start), year_cpu = cpu_since(cpu);

    std::cout << log.str();
    std::cout << "denominators 2025 and 2026:    " << denominators << " s\n"
              << "one region-month parsed:       " << month << " s (processor " << month_cpu << " s; target 0.4 s)\n"
              << "2025 parsed (12 months):       " << parsed << " s\n"
              << "2025 merged:                   " << merged << " s\n"
              << "2025 parsed and merged:        " << year << " s (processor " << year_cpu << " s; target 6 s)\n"
              << "peak resident memory:          " << corvane::bench::status_kb("VmHWM:") / 1024.0
              << " MB (target 256 MB)\n";
    if (!keep) fs::remove_all(work);
    return 0;
}
