// bench-malaria-letter: times the malaria feedback letter alone, beyond the
// review engine, on the reviews the engine computes from a data home:
//   - the REGION 2026Q1 letter: Markdown, Word document, contents written in;
//   - its deck;
//   - the 2026Q1 letter of the district with the most facilities;
// CPU and wall time, best of R runs, and the peak resident memory.
//
//   bench-malaria-letter [--home DIR] [--period P] [--runs R]
//
// The data home is --home, else CORVANE_HOME (scripts/sample-run leaves the
// whole sample home in build/sample-run/home); without either, the sample
// fetch files of 2025-01..2026-06 are written and imported into a home under
// the build folder first. The letters are written into a scratch reports
// folder, never into the home's own.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include <CLI/CLI.hpp>

#include "core/store/db.hpp"
#include "core/store/importer.hpp"
#include "products/malaria/data.hpp"
#include "products/malaria/document.hpp"
#include "products/malaria/engine.hpp"
#include "sample/exports.hpp"

namespace fs = std::filesystem;
namespace db = corvane::core::store::db;
namespace engine = corvane::products::malaria::engine;
namespace data = corvane::products::malaria::data;
namespace document = corvane::products::malaria::document;

namespace {

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

struct Best {
    double wall = 1e99, cpu = 1e99;
};

template <class F>
Best best_of(int runs, F&& f) {
    Best b;
    for (int i = 0; i < runs; ++i) {
        const auto w0 = std::chrono::steady_clock::now();
        const double c0 = cpu_seconds();
        f();
        b.cpu = std::min(b.cpu, cpu_seconds() - c0);
        b.wall = std::min(b.wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count());
    }
    return b;
}

long peak_mib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

fs::path sample_home(const fs::path& work) {
    const fs::path home = work / "home";
    if (fs::exists(home / "corvane.db")) return home;
    setenv("CORVANE_HOME", home.c_str(), 1);
    corvane::sample::Options opt;
    opt.first_month = 202501;
    opt.last_month = 202606;
    const auto summary = corvane::sample::write_exports(opt, work / "exports");
    std::vector<fs::path> files;
    for (const auto& name : summary.files) files.push_back(work / "exports" / name);
    corvane::core::store::importer::import_files(files, false);
    return home;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Times the malaria feedback letter on the reviews of a data home.");
    std::string home_arg, period = "2026Q1";
    int runs = 3;
    app.add_option("--home", home_arg, "data home holding the store");
    app.add_option("--period", period, "review period");
    app.add_option("--runs", runs, "runs per case (best kept)");
    CLI11_PARSE(app, argc, argv);

    const fs::path work = fs::absolute("build/bench-malaria-letter");
    fs::create_directories(work);
    fs::path home;
    if (!home_arg.empty()) home = home_arg;
    else if (const char* env = std::getenv("CORVANE_HOME"); env && *env) home = env;
    else home = sample_home(work);
    const fs::path store = home / "corvane.db";
    std::printf("store: %s\n", store.c_str());

    const auto t0 = std::chrono::steady_clock::now();
    auto review_of = [&](const std::string& scope) {
        return db::open_store(store, [&](db::Connection& conn) { return engine::evaluate(data::load(conn, scope, period)); });
    };
    const engine::Review region = review_of("REGION");
    std::map<std::string, int> per_district;
    for (const auto& u : region.units) ++per_district[u.district.value_or("")];
    std::string largest;
    for (const auto& [d, n] : per_district)
        if (!d.empty() && (largest.empty() || n > per_district[largest])) largest = d;
    const engine::Review district = review_of(largest);
    std::printf("reviews: REGION %zu facilities, %s %zu facilities (engine %.2f s)\n", region.units.size(),
                largest.c_str(), district.units.size(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

    // The letters go into a scratch home so the real reports stay as they are.
    setenv("CORVANE_HOME", (work / "letters").c_str(), 1);
    const Best word = best_of(runs, [&] { document::write(region, "en"); });
    std::printf("REGION %s letter (.md, .docx, contents): %.3f s CPU, %.3f s wall\n", period.c_str(), word.cpu, word.wall);
    const Best deck = best_of(runs, [&] { document::write(region, "en", "pptx"); });
    std::printf("REGION %s deck (.md, .pptx): %.3f s CPU, %.3f s wall\n", period.c_str(), deck.cpu, deck.wall);
    const Best big = best_of(runs, [&] { document::write(district, "en"); });
    std::printf("%s %s letter: %.3f s CPU, %.3f s wall\n", largest.c_str(), period.c_str(), big.cpu, big.wall);
    std::printf("peak memory: %ld MiB\n", peak_mib());
    return 0;
}
