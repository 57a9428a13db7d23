// bench-malaria: times the malaria review's store reader (load) and its
// engine (evaluate, quality_scores with the scorecard order and ranks) on a
// data home's store, and reports the peak memory of the process.
//
//   bench-malaria --home DIR [--scope REGION] [--period 202507-202606] [--runs 3]
//
// DIR is a data home (CORVANE_HOME) holding an imported store, such as the
// sample home that scripts/sample-run imports; the district tool's tree is
// taken from CORVANE_DISTRICT_HOME as the review takes it.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <CLI/CLI.hpp>

#include "core/store/db.hpp"
#include "products/malaria/data.hpp"
#include "products/malaria/engine.hpp"

namespace db = corvane::core::store::db;
namespace data = corvane::products::malaria::data;
namespace engine = corvane::products::malaria::engine;

namespace {

// Uses the monotonic clock, so a change to the system time during a run can't distort a figure.
double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads the process's high-water mark of resident memory, which Linux gives in kilobytes, hence
// the division by 1024. The mark never falls, so each reading covers everything the process has
// done so far, not just the last step. The struct starts zeroed, so a failed call would read as 0.
long peak_mb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the malaria review's load and evaluate on a data home's store."};
    std::string home, scope = "REGION", period = "202507-202606";
    int runs = 3;
    // A negative count means that the option wasn't given; load is then called without a reader
    // count. A count of 0 or more is passed on as it is.
    int readers = -1;
    app.add_option("--home", home, "data home holding corvane.db")->required();
    app.add_option("--scope", scope)->capture_default_str();
    app.add_option("--period", period)->capture_default_str();
    app.add_option("--runs", runs)->capture_default_str();
    app.add_option("--readers", readers, "reader threads of the load (default: the load's own choice)");
    CLI11_PARSE(app, argc, argv);

    db::Connection conn = db::connect(std::filesystem::path(home) / "corvane.db");
    double best_load = 1e9, best_eval = 1e9, best_quality = 1e9, cpu_load = 1e9, cpu_eval = 1e9;
    std::size_t cells = 0;
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        // std::clock adds up the processor time of all threads, so with several readers the CPU
        // figure can exceed the wall time.
        std::clock_t cpu = std::clock();
        const data::Dataset d = readers < 0 ? data::load(conn, scope, period)
                                            : data::load(conn, scope, period, static_cast<std::size_t>(readers));
        best_load = std::min(best_load, seconds_since(start));
        cpu_load = std::min(cpu_load, static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC);
        // Taken before evaluate first runs. As the peak never falls, this is the one moment when
        // it shows the load without the engine's own memory.
        if (run == 0) std::printf("peak RSS after the first load %ld MB\n", peak_mb());
        // Reset on each run, so the total stays that of one load. The counting sits between the
        // timed steps and is charged to neither.
        cells = 0;
        for (const auto& [unit, months] : d.values)
            for (const auto& [month, cell] : months) cells += cell.size();
        start = std::chrono::steady_clock::now();
        cpu = std::clock();
        // The review is built from this run's own dataset; the steps below read it without loading
        // or evaluating again.
        const engine::Review r = engine::evaluate(d);
        best_eval = std::min(best_eval, seconds_since(start));
        cpu_eval = std::min(cpu_eval, static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC);
        start = std::chrono::steady_clock::now();
        auto scores = engine::quality_scores(r);
        std::vector<engine::Number> overall;
        for (const auto& q : scores) overall.push_back(q.overall());
        auto ranks = engine::competition_ranks(overall);
        // The scorecard's order as the letter takes it: each row's sort key
        // worked out once, then the rows sorted on them.
        std::vector<std::pair<engine::SortKey, const engine::ScoreRow*>> keyed;
        // The pointers stored below refer to rows inside r.period_rows, which is const and
        // outlives them within this run. Sorting therefore moves keys and pointers, not whole
        // rows.
        keyed.reserve(r.period_rows.size());
        for (const auto& row : r.period_rows) keyed.emplace_back(engine::score_order(row), &row);
        // Compares the keys alone; comparing whole pairs would fall back on pointer addresses when
        // keys tie. The stable sort leaves tied rows in the engine's order.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Filled in sorted order, so key_ranks receives the keys as the scorecard lists its rows.
        std::vector<std::optional<double>> keys;
        for (const auto& [key, row] : keyed) keys.push_back(engine::rank_key(*row));
        auto row_ranks = engine::key_ranks(keys);
        best_quality = std::min(best_quality, seconds_since(start));
        // Printed after the last timing of the run, so formatting costs nothing in the figures.
        // The temporary strings behind c_str() live until the printf call ends.
        if (run == 0) {
            std::printf("%s %s: %zu facilities, %zu months held, %zu line values, simple confirmed %s, "
                        "consultation sources vuru %d rma %d, population %s (%zu areas), %zu area rows, "
                        "%zu recurring, %zu ranked\n",
                        scope.c_str(), period.c_str(), d.units.size(), d.held_months.size(), cells,
                        r.totals.get("simple_confirmed") ? std::to_string(*r.totals.get("simple_confirmed")).c_str() : "-",
                        d.consultation_sources.at("vuru"), d.consultation_sources.at("rma"),
                        d.population_source.c_str(), d.population.size(), r.areas.size(), r.persistent.size(),
                        ranks.size() + row_ranks.size());
        }
    }
    // Each figure is the lowest over the runs on its own, so the best load, its CPU time and the
    // best evaluate may come from different runs, and load+evaluate is the sum of two such
    // minimums. The rate divides the last run's count of line values by the best load time.
    std::printf("load %.3f s (%.0f line values/s; CPU %.3f s), evaluate %.3f s (CPU %.3f s), load+evaluate %.3f s, "
                "quality scores and ranks %.4f s; peak RSS %ld MB\n",
                best_load, static_cast<double>(cells) / best_load, cpu_load, best_eval, cpu_eval, best_load + best_eval,
                best_quality, peak_mb());
    return 0;
}
