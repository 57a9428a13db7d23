// bench-halvern: the district tool's reports of a whole region's year.
//
//   bench-halvern [--tree DIR] [--work DIR] [--threads N] [--keep] [--log]
//
// Without --tree, corvane-sample writes the whole-region sample home (a
// child process) with its district tree under the scratch folder; a tree
// given is copied, not changed. The tree gets the reference bundle and its
// denominators as a start of halvern gives them, and no indicator document
// of 2025. Then, in this process, the steps `halvern DATA ALL 2025 en`
// takes:
//   cold: the 12 months of 2025 parsed, the year merged, then the 21
//         district reports and the regional one, each Markdown (its
//         sections and charts) then its Word document (the prose rewrite in
//         between, off without its settings file);
//   warm: the same 22 reports again, the months and the year now parsed
//         and merged (the documents found, timed apart).
// The reports are built as `ALL` builds them, on the pipeline's worker
// threads (--threads N sets their number; 0, the default, is the
// pipeline's own choice).
// Reported: the wall time of the reports together and, summed over the
// threads, the time of each stage (the documents read, the Markdown with
// its charts, the Word conversion), the totals, the figures of each
// report, the slowest report and the peak resident memory of this
// process. Targets: cold under 15 s, warm under 8 s, peak memory under
// 512 MB; the exit status is 1 when one is missed.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "../support/measure.hpp"
#include "../support/region_tree.hpp"
#include "base/files.hpp"
#include "legacy/halvern/program/ai_narrative.hpp"
#include "legacy/halvern/program/generate.hpp"
#include "legacy/halvern/program/setup_tool.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/readiness.hpp"
#include "legacy/halvern/read/sweep.hpp"
#include "legacy/halvern/regional/regional_report.hpp"
#include "legacy/halvern/report.hpp"
#include "legacy/halvern/word/make_docx.hpp"

namespace fs = std::filesystem;
namespace halvern = corvane::legacy::halvern;
using corvane::bench::Clock;
using corvane::bench::seconds_since;

namespace {

const std::string YEAR = "2025";

struct Reports {
    double wall = 0;                    // the reports together
    double reading = 0, markdown = 0, word = 0;  // summed over the threads
    double slowest = 0;  // one report's Markdown and Word together
    std::string slowest_name;
    int count = 0;
    std::vector<std::pair<std::string, int>> figures;  // report, its pictures
};

// The pictures a report drew: the PNG files of its figure folder.
int figures_of(const fs::path& md) {
    const fs::path dir = md.parent_path() / "figures" / md.stem();
    int n = 0;
    if (fs::is_directory(dir))
        for (const auto& entry : fs::directory_iterator(dir)) n += entry.path().extension() == ".png" ? 1 : 0;
    return n;
}

// The period's document of one report read as the report reads it (the
// reports read it again themselves).
double reading_time(const std::string& file) {
    const auto start = Clock::now();
    const auto doc = halvern::report::load_period_doc(file, YEAR);
    const double seconds = seconds_since(start);
    if (!doc) std::fprintf(stderr, "no document of %s for %s\n", file.c_str(), YEAR.c_str());
    return seconds;
}

// The prose rewrite of a report file, then its Word document.
double word_time(const fs::path& md, std::ostream& log) {
    const auto start = Clock::now();
    halvern::ai_narrative::enhance_file(md, log);
    halvern::make_docx::main(corvane::base::path_text(md), "", log);
    return seconds_since(start);
}

// One report's stages, written by the thread that built it.
struct Timed {
    std::string name;
    fs::path md;
    double reading = 0, markdown = 0, word = 0;
};

// What `ALL` makes of the year: each district's report as run_district
// makes it, then the regional one as run_region does, each job timed in
// its stages, all run as the pipeline runs them.
Reports build_reports(const std::optional<std::string>& prev, std::ostream& log) {
    std::optional<std::string_view> previous;
    if (prev) previous = *prev;
    std::vector<halvern::generate::ReportJob> jobs = halvern::generate::region_jobs(YEAR, prev, "en");
    const std::vector<std::string> districts = halvern::generate::district_files(YEAR);
    std::vector<Timed> timed(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        Timed& t = timed[i];
        t.name = i < districts.size() ? districts[i] : "REGION";
        t.md = halvern::apppaths::data("reports", t.name + "_" + YEAR + ".md");
        jobs[i].build = [&t, previous](std::ostream& out) {
            t.reading = reading_time(t.name);
            const auto start = Clock::now();
            if (t.name == "REGION")
                halvern::regional_report::main(YEAR, previous, "en", out);
            else
                halvern::report::main(t.name, YEAR, previous, "en", out);
            t.markdown = seconds_since(start);
            t.word = word_time(t.md, out);
        };
    }
    Reports r;
    const auto start = Clock::now();
    halvern::generate::run_jobs(jobs, "en", log);
    r.wall = seconds_since(start);
    for (const Timed& t : timed) {
        r.reading += t.reading;
        r.markdown += t.markdown;
        r.word += t.word;
        if (t.markdown + t.word > r.slowest) {
            r.slowest = t.markdown + t.word;
            r.slowest_name = t.name;
        }
        r.figures.emplace_back(t.name, figures_of(t.md));
        ++r.count;
    }
    return r;
}

void print_reports(const char* run, const Reports& r) {
    std::printf("  %s: %d reports in %.3f s on %u threads; summed over the threads: documents read %.3f s, "
                "Markdown with charts %.3f s, Word conversions %.3f s (slowest %s, %.3f s)\n",
                run, r.count, r.wall, halvern::generate::report_workers(), r.reading, r.markdown, r.word,
                r.slowest_name.c_str(), r.slowest);
}

void print_figures(const Reports& r) {
    std::string line = "  figures per report:";
    int total = 0;
    for (const auto& [name, n] : r.figures) {
        line += " " + name + " " + std::to_string(n) + ",";
        total += n;
    }
    line.back() = '\n';
    std::printf("%s  figures in all: %d\n", line.c_str(), total);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the district tool's 21 district reports and the regional one of a whole region's year"};
    std::string tree_arg, work_arg;
    bool keep = false, show_log = false;
    unsigned threads = 0;
    app.add_option("--tree", tree_arg, "a whole-region district tree already written (it is copied, not changed)");
    app.add_option("--work", work_arg, "scratch folder (default: a new one under the temporary folder)");
    app.add_option("--threads", threads, "worker threads of the reports (0: the pipeline's choice)");
    app.add_flag("--keep", keep, "leave the scratch folder in place");
    app.add_flag("--log", show_log, "print what the steps printed");
    CLI11_PARSE(app, argc, argv);

    // This program sits in the district tool's folder, corvane-sample one
    // folder up.
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const fs::path work = corvane::bench::scratch_folder(work_arg, "bench-halvern");
    const fs::path tree = corvane::bench::region_tree(bin.parent_path() / "corvane-sample", tree_arg, work);
    if (tree.empty()) return 1;

    // As a start of halvern: the bundle, then the denominators step that
    // ends the sweep of Downloads (not swept here: it is the user's).
    halvern::apppaths::set_DATA(tree);
    halvern::generate::set_report_workers(threads);
    std::ostringstream log;
    halvern::setup_tool::copy_bundle(halvern::setup_tool::SRC(), halvern::apppaths::META(), true, log);
    auto start = Clock::now();
    halvern::generate::build_missing_denominators(log);
    std::printf("setup (bundle in place, denominators step): %.3f s, not counted below\n", seconds_since(start));
    std::vector<std::string> months = halvern::generate::months_of(YEAR);
    months.push_back(YEAR);
    for (const std::string& period : months) fs::remove_all(halvern::generate::out_dir(period));
    months.pop_back();

    corvane::bench::reset_peak();
    const auto cold_start = Clock::now();
    start = Clock::now();
    for (const std::string& m : months) halvern::generate::ensure_period(m, log);
    const double parsed = seconds_since(start);
    start = Clock::now();
    if (!halvern::generate::ensure_period(YEAR, log)) {
        std::cerr << "no data for " << YEAR << " in " << tree.string() << "\n";
        return 1;
    }
    // The year before, as the pipeline looks for it (the sample has none).
    std::optional<std::string> prev = halvern::generate::prev_of(YEAR);
    if (prev && !halvern::generate::has_output(*prev) && !halvern::generate::ensure_period(*prev, log)) prev.reset();
    const double merged = seconds_since(start);
    const Reports cold = build_reports(prev, log);
    const double cold_total = seconds_since(cold_start);
    const double cold_peak = corvane::bench::status_kb("VmHWM:") / 1024.0;

    corvane::bench::reset_peak();
    const auto warm_start = Clock::now();
    start = Clock::now();
    halvern::generate::ensure_period(YEAR, log);
    const double found = seconds_since(start);
    const Reports warm = build_reports(prev, log);
    const double warm_total = seconds_since(warm_start);
    const double warm_peak = corvane::bench::status_kb("VmHWM:") / 1024.0;

    if (show_log) std::cout << log.str();
    std::printf("cold: %.3f s (target 15 s)\n", cold_total);
    std::printf("  12 months of %s parsed: %.3f s\n", YEAR.c_str(), parsed);
    std::printf("  %s merged: %.3f s\n", YEAR.c_str(), merged);
    print_reports("reports", cold);
    std::printf("  peak resident memory: %.1f MB (target 512 MB)\n", cold_peak);
    std::printf("warm: %.3f s (target 8 s)\n", warm_total);
    std::printf("  documents of %s found: %.3f s\n", YEAR.c_str(), found);
    print_reports("reports", warm);
    print_figures(warm);
    std::printf("  peak resident memory: %.1f MB (target 512 MB)\n", warm_peak);
    if (!keep) fs::remove_all(work);
    const bool met = cold_total < 15 && warm_total < 8 && cold_peak < 512 && warm_peak < 512;
    return met && cold.count == 22 && warm.count == 22 ? 0 : 1;
}
