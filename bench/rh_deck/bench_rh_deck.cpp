// bench-rh-deck: the RH review deck of one scope and period, timed apart
// from the review run and the report Markdown: the deck's blocks (the
// sections replayed and read back) and the drawn, saved .pptx.
//
//   bench-rh-deck [--store FILE] [--runs R] [--scope REGION] [--period 2025] [--lang en]
//
// The store defaults to the one bench-rh keeps (build/bench-rh/home); run
// bench-rh once to make it. Reports each run's times and the process's peak
// resident memory beyond the review's.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <CLI/CLI.hpp>

#include "core/i18n.hpp"
#include "products/rh/deck.hpp"
#include "products/rh/document.hpp"
#include "products/rh/review.hpp"
#include "products/rh/variables.hpp"

#include "../support/measure.hpp"

namespace fs = std::filesystem;
namespace rh = corvane::products::rh;

using corvane::bench::Clock;
using corvane::bench::peak_mb;
using corvane::bench::seconds_since;

int main(int argc, char** argv) {
    CLI::App app{"Times the RH review deck over the sample region"};
    std::string store = "build/bench-rh/home/corvane.db", scope = "REGION", period = "2025", lang = "en";
    int runs = 3;
    app.add_option("--store", store, "the store to read (bench-rh makes the default one)")->capture_default_str();
    app.add_option("--scope", scope, "scope")->capture_default_str();
    app.add_option("--period", period, "period")->capture_default_str();
    app.add_option("--lang", lang, "report language")->capture_default_str();
    app.add_option("--runs", runs, "timed runs")->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    if (!fs::exists(store)) {
        std::fprintf(stderr, "no store at %s: run bench-rh first\n", store.c_str());
        return 2;
    }
    const fs::path home = fs::absolute(fs::path(store).parent_path());
    setenv("CORVANE_HOME", home.c_str(), 1);
    corvane::core::i18n::set_lang(lang);

    auto start = Clock::now();
    const auto results = rh::review::run(scope, period, rh::variables::load().with_confirmed());
    const double run_peak = peak_mb();
    std::printf("review run: %.3f s (%zu facilities, %zu districts); peak %.0f MB\n", seconds_since(start),
                results.units.size(), results.districts.size(), run_peak);
    const fs::path out = home / "bench-deck";
    fs::create_directories(out);
    for (int run = 0; run < runs; ++run) {
        auto made = rh::document::make_builder(results, lang, "bench");
        auto& builder = *made;
        start = Clock::now();
        const auto& lines = builder.build();
        const double markdown_s = seconds_since(start);
        start = Clock::now();
        const auto blocks = rh::deck::blocks(builder);
        const double blocks_s = seconds_since(start);
        start = Clock::now();
        const auto written = rh::deck::write(builder, out / "bench.pptx", lang);
        const double deck_s = seconds_since(start);
        std::printf("run %d: Markdown %.3f s (%zu lines); deck blocks %.3f s (%zu blocks); "
                    "whole deck (blocks, drawing, saving) %.3f s "
                    "(%s slides, %ju bytes); peak %.0f MB (%.0f MB beyond the run)\n",
                    run + 1, markdown_s, lines.size(), blocks_s, blocks.size(), deck_s, written.at("slides").c_str(),
                    static_cast<std::uintmax_t>(fs::file_size(out / "bench.pptx")), peak_mb(), peak_mb() - run_peak);
    }
    fs::remove_all(out);
    return 0;
}
