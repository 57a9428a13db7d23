// bench-dqr: the data quality review of the whole region over a year,
//
//   bench-dqr [--home DIR] [--period 2025] [--scope REGION] [--runs 1]
//
// on the quality benchmark's 24-month region store (bench-quality writes it
// under build/bench-quality/home). Prints the time of each stage (the store
// read, the three windows, the engine, Markdown, Word, workbook), the
// processor time, the peak memory, the load average, the findings and, when
// LibreOffice is installed, the document's page count.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <CLI/CLI.hpp>

#include "base/files.hpp"
#include "products/dqr/build.hpp"
#include "../support/measure.hpp"

namespace fs = std::filesystem;

namespace {

using corvane::bench::status_kb;

int page_count(const fs::path& docx) {
    const fs::path out = fs::temp_directory_path() / "bench-dqr-pdf";
    fs::create_directories(out);
    const std::string cmd = "timeout 900 soffice --headless --norestore -env:UserInstallation=file://" +
                            (out / "profile").string() + " --convert-to pdf --outdir '" + out.string() + "' '" +
                            docx.string() + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return 0;
    const fs::path pdf = out / (docx.stem().string() + ".pdf");
    const std::string info = "pdfinfo '" + pdf.string() + "' 2>/dev/null | awk '/^Pages:/ {print $2}' > '" +
                             (out / "pages.txt").string() + "'";
    if (std::system(info.c_str()) != 0) return 0;
    std::ifstream in(out / "pages.txt");
    int pages = 0;
    in >> pages;
    return pages;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the data quality review over the benchmark region store"};
    std::string home = "build/bench-quality/home", period = "2025", scope = "REGION";
    bool pages = true;
    app.add_option("--home", home, "data home holding corvane.db")->capture_default_str();
    app.add_option("--period", period)->capture_default_str();
    app.add_option("--scope", scope)->capture_default_str();
    app.add_flag("!--no-pages", pages, "skip the LibreOffice page count");
    CLI11_PARSE(app, argc, argv);
    setenv("CORVANE_HOME", fs::absolute(home).c_str(), 1);
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpu_start = std::clock();
    const auto r = corvane::products::dqr::build("epi", scope, period, "en", true);
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    // The machine's load beside the figures: on a shared machine a wall
    // time means little without it.
    double load = 0.0;
    std::ifstream("/proc/loadavg") >> load;
    std::printf("corvane-dqr epi %s %s: %.2f s (processor %.2f s, all threads), peak memory %.0f MB, load %.1f\n",
                scope.c_str(), period.c_str(), total, cpu, status_kb("VmHWM:") / 1024.0, load);
    for (const auto& [stage, s] : r.seconds) std::printf("  %-16s %7.2f s\n", stage.c_str(), s);
    std::printf("findings %zu (extreme %zu, moderate %zu), not assessed %zu, facilities %zu\n", r.findings, r.extreme,
                r.moderate, r.not_assessed, r.facilities);
    std::printf("markdown %.1f MB, docx %.1f MB\n", fs::file_size(r.markdown) / 1e6, fs::file_size(r.docx) / 1e6);
    if (pages) std::printf("document pages: %d\n", page_count(r.docx));
    return 0;
}
