// bench-intake: one Generate's intake of a whole region's year against the
// store importer alone on the same files.
//
//   bench-intake [--work DIR] [--keep]
//
// corvane-sample writes the sample deployment's whole-region files of 2025
// (as the sample home holds them: monthly, immunisation-management, weekly,
// rates, population and the manifest). corvane-import (a child process, a
// fresh data home) imports the CSV files; then, in this process with fresh
// homes, the same files are copied into Downloads and import_for("REGION",
// "2025") moves, imports and hands them out. Reported: both wall times, the
// intake's own share (its wall time less the store import it ran), and the
// peak resident memory of each (the child's, and this process's).
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/inbox.hpp"
#include "base/files.hpp"

namespace fs = std::filesystem;

namespace {

std::string quote(const fs::path& p) { return "'" + p.string() + "'"; }

void run(const std::string& command) {
    const int status = std::system(command.c_str());
    if (status != 0) {
        std::cerr << "command failed (" << status << "): " << command << "\n";
        std::exit(1);
    }
}

double peak_mb(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the fetch-file intake of a whole region's year against corvane-import"};
    std::string work_arg;
    bool keep = false;
    app.add_option("--work", work_arg, "scratch folder (default: a new one under the temporary folder)");
    app.add_flag("--keep", keep, "leave the scratch folder in place");
    CLI11_PARSE(app, argc, argv);

    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const fs::path work = work_arg.empty() ? fs::temp_directory_path() / "bench-intake" : fs::path(work_arg);
    fs::remove_all(work);
    const fs::path files_dir = work / "files";
    run(quote(bin / "corvane-sample") + " exports --out " + quote(files_dir) +
        " --scope REGION --from 202501 --to 202512 > /dev/null");
    std::vector<fs::path> csv;
    std::uintmax_t bytes = 0;
    for (const auto& e : fs::directory_iterator(files_dir)) {
        bytes += fs::file_size(e.path());
        if (e.path().extension() == ".csv") csv.push_back(e.path());
    }
    std::cout << "files: " << csv.size() << " CSV and a manifest, " << bytes / 1000000 << " MB\n";

    // corvane-import alone, in a child process with a data home of its own.
    std::string command = "CORVANE_HOME=" + quote(work / "import-home") + " " + quote(bin / "corvane-import");
    for (const auto& f : csv) command += " " + quote(f);
    command += " > /dev/null";
    const double child_before = peak_mb(RUSAGE_CHILDREN);
    auto start = std::chrono::steady_clock::now();
    run(command);
    const double import_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double import_peak = peak_mb(RUSAGE_CHILDREN);
    (void)child_before;

    // The intake, in this process.
    const fs::path user = work / "user";
    fs::create_directories(user / "Downloads");
    for (const auto& e : fs::directory_iterator(files_dir))
        fs::copy_file(e.path(), user / "Downloads" / e.path().filename());
    setenv("HOME", user.c_str(), 1);
    setenv("CORVANE_HOME", (work / "intake-home").c_str(), 1);
    setenv("CORVANE_DISTRICT_HOME", (work / "halvern").c_str(), 1);
    setenv("CORVANE_EPI_HOME", (work / "epi").c_str(), 1);
    const double self_before = peak_mb(RUSAGE_SELF);
    start = std::chrono::steady_clock::now();
    const auto summary = corvane::app::inbox::import_for("REGION", "2025");
    const double intake_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double intake_peak = peak_mb(RUSAGE_SELF);
    if (!summary || !summary->store || !summary->store->errors.empty()) {
        std::cerr << "the intake imported nothing or met an error row\n";
        return 1;
    }
    const double store_share = summary->store->seconds;

    std::printf("corvane-import: %.2f s, peak %.0f MB\n", import_seconds, import_peak);
    std::printf("import_for:     %.2f s (%+.1f%% of corvane-import), peak %.0f MB (%+.0f MB; %.0f MB before)\n",
                intake_seconds, 100.0 * (intake_seconds - import_seconds) / import_seconds, intake_peak,
                intake_peak - import_peak, self_before);
    std::printf("  store import %.1f s, the intake's own share %.2f s; %lld files, %zu placed for the district tool\n",
                store_share, intake_seconds - store_share, static_cast<long long>(summary->files),
                summary->halvern.size());
    if (!keep) fs::remove_all(work);
    return 0;
}
