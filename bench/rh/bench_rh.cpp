// bench-rh: the RH review's store read over a region-year with its context
// (the year before as history), on a bench store of the sample region
// 202401..202512 generated and imported once and kept under the work folder,
// then the whole review with the MPDSR preview, in this process and as
// `corvane-rh ... --preview-mpdsr --console`.
//
//   bench-rh [--store FILE] [--work DIR] [--runs R] [--scope REGION] [--period 2025]
//            [--load-only] [--tally] [--dump FILE]
//
// Reports each run's wall time and the process's peak resident memory so
// far (so the whole review's own peak in this process is that of --runs 0).
// --dump writes every figure, rate, element read and outlier of the first
// run, to compare two builds' results.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>
#include <array>
#include <map>

#include <CLI/CLI.hpp>

#include "core/paths.hpp"
#include "core/store/db.hpp"
#include "core/store/importer.hpp"
#include "products/rh/data.hpp"
#include "products/rh/engine/engine.hpp"
#include "products/rh/review.hpp"
#include "products/rh/variables.hpp"
#include "sample/exports.hpp"

#include "../support/measure.hpp"

namespace fs = std::filesystem;
namespace db = corvane::core::store::db;
namespace data = corvane::products::rh::data;
namespace engine = corvane::products::rh::engine;
namespace variables = corvane::products::rh::variables;

namespace {

using corvane::bench::Clock;
using corvane::bench::peak_mb;
using corvane::bench::seconds_since;

// The bench store: the sample region's fetch files of 2024 and 2025,
// imported into <work>/home. Kept between runs; made when absent.
fs::path bench_store(const fs::path& work) {
    const fs::path home = work / "home";
    setenv("CORVANE_HOME", home.c_str(), 1);
    const fs::path file = corvane::core::paths::store_file();
    const fs::path done = work / "store.done";
    if (fs::exists(done) && fs::exists(file)) return file;
    fs::remove_all(work);
    fs::create_directories(home);
    corvane::sample::Options opt;
    opt.first_month = 202401;
    opt.last_month = 202512;
    auto start = Clock::now();
    const auto summary = corvane::sample::write_exports(opt, work / "exports");
    std::printf("sample exports: %zu files, %llu values (%.1f s)\n", summary.files.size(),
                static_cast<unsigned long long>(summary.values), seconds_since(start));
    std::vector<fs::path> files;
    for (const auto& name : summary.files) files.push_back(work / "exports" / name);
    start = Clock::now();
    const auto record = corvane::core::store::importer::import_files(files, false);
    std::printf("import: %lld rows (%.1f s)\n", static_cast<long long>(record.read), seconds_since(start));
    fs::remove_all(work / "exports");
    std::FILE* f = std::fopen(done.c_str(), "w");
    if (f) std::fclose(f);
    return file;
}

// Every figure of a dataset, one line each, to compare two builds' reads.
void dump(const data::Dataset& ds, const variables::Rules& rules, const fs::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return;
    for (const auto& u : ds.units) {
        std::fprintf(f, "unit %s|%s|%s|%s|%d\n", u.id.c_str(), u.name.c_str(), u.district.value_or("-").c_str(),
                     u.health_area.value_or("-").c_str(), u.surgery ? 1 : 0);
    }
    for (const auto& [name, months] : ds.values) {
        for (const auto& [month, v] : months) {
            std::fprintf(f, "v %s %s", name.c_str(), month.c_str());
            for (std::size_t i = 0; i < v.size(); ++i) std::fprintf(f, " %.17g", v.at(i));
            std::fprintf(f, "\n");
        }
    }
    for (const auto& [name, rates] : ds.rates) {
        for (const auto& [month, c] : rates) {
            std::fprintf(f, "r %s %s %.17g %.17g %.17g\n", name.c_str(), month.c_str(), c.expected, c.actual, c.on_time);
        }
    }
    for (const auto& [key, e] : ds.elements) {
        std::fprintf(f, "e %s %s %s\n", key.c_str(), e.first.value_or("-").c_str(), e.second.value_or("-").c_str());
    }
    for (const auto& n : ds.absent_from_form) std::fprintf(f, "absent %s\n", n.c_str());
    for (const auto& n : rules.unused()) std::fprintf(f, "unused %s\n", n.c_str());
    for (const auto& [u, m, v] : ds.zero_filled) std::fprintf(f, "zero %s %s %s\n", u.c_str(), m.c_str(), v.c_str());
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the RH review's store read (and its engine) over the sample region"};
    std::string store, work_dir = "build/bench-rh", scope = "REGION", period = "2025";
    int runs = 3;
    bool tally = false;
    std::string dump_file;
    bool load_only = false;
    app.add_option("--store", store, "an existing store to read");
    app.add_option("--work", work_dir, "folder of the kept bench store")->capture_default_str();
    app.add_option("--scope", scope, "scope")->capture_default_str();
    app.add_option("--period", period, "period")->capture_default_str();
    app.add_option("--runs", runs, "timed runs")->capture_default_str();
    app.add_flag("--tally", tally, "count the facilities each check passes, flags or cannot assess");
    app.add_option("--dump", dump_file, "write every figure of the first run's dataset to this file");
    app.add_flag("--load-only", load_only, "time the store read and the engine only, not the whole review");
    CLI11_PARSE(app, argc, argv);

    const fs::path file = store.empty() ? bench_store(fs::absolute(work_dir)) : fs::path(store);
    std::printf("store: %s\n", file.c_str());
    // The command first, while this process is small: a child's peak
    // memory counts what it shared with this process before its exec.
    if (!load_only) {
        const auto start = Clock::now();
        const fs::path program = fs::path(argv[0]).parent_path() / "corvane-rh";
        const std::string command = "CORVANE_HOME='" + file.parent_path().string() + "' '" + program.string() + "' " + scope +
                                    " " + period + " --preview-mpdsr --console > /dev/null";
        const int status = std::system(command.c_str());
        std::printf("whole review as corvane-rh: %.3f s (status %d); child peak %.0f MB\n", seconds_since(start), status,
                    peak_mb(RUSAGE_CHILDREN));
    }
    const variables::Rules base = variables::load().with_confirmed();
    for (int run = 0; run < runs; ++run) {
        db::Connection conn = db::connect(file);
        variables::Rules rules = base.with_confirmed();
        auto start = Clock::now();
        const auto ds = data::load(conn, scope, period, rules);
        const double load_s = seconds_since(start);
        const double load_peak = peak_mb();
        if (run == 0 && !dump_file.empty()) dump(ds, rules, dump_file);
        std::size_t cells = 0;
        for (const auto& [name, months] : ds.values) cells += months.size();
        start = Clock::now();
        std::size_t outliers = 0;
        std::vector<engine::UnitResult> units;
        for (const auto& u : ds.units) {
            auto months = ds.period_values(u.name);
            auto history = ds.history_values(u.name);
            units.push_back(engine::evaluate_unit(u.name, months, rules, u.surgery, ds.window_list(ds.window_months, u.name)));
            const auto found = engine::outliers(u.name, months, history, rules);
            outliers += found.size();
            if (run == 0 && !dump_file.empty()) {
                if (std::FILE* f = std::fopen(dump_file.c_str(), "a")) {
                    for (const auto& o : found) {
                        std::fprintf(f, "o %s %s %s %.17g %.17g %.17g %s\n", o.unit.c_str(), o.variable.c_str(),
                                     o.month.c_str(), o.value, o.median, o.z.value_or(-999), std::string(o.severity).c_str());
                    }
                    std::fclose(f);
                }
            }
            engine::outliers_tested(months, history, rules);
        }
        const double engine_s = seconds_since(start);
        // The engine part of the review from the loaded dataset: every
        // facility, outliers, reporting, districts, totals, then the ranks.
        data::Dataset copy = ds;
        start = Clock::now();
        const auto evaluated = corvane::products::rh::review::evaluate(std::move(copy), rules);
        const auto ranks = evaluated.quality_ranks();
        const double review_engine_s = seconds_since(start);
        if (tally && run == 0) {
            std::map<std::string, std::array<int, 3>> counts;  // ok, flagged, not assessable
            for (const auto& u : units) {
                for (const auto& [month, m] : u.monthly) {
                    for (auto e : m.checks) {
                        auto& c = counts[std::string(e.id)];
                        if (e.value.status == engine::Status::OK) ++c[0];
                        else if (e.value.flagged()) ++c[1];
                        else if (e.value.status == engine::Status::NAS) ++c[2];
                    }
                }
            }
            for (auto id : engine::ALL_CHECK_IDS) {
                auto c = counts[std::string(id)];
                std::printf("  %-4s ok %6d  flagged %6d  not assessable %6d\n", std::string(id).c_str(), c[0], c[1], c[2]);
            }
        }
        std::printf("run %d: load %.3f s (%zu facilities, %zu facility-months, %zu elements read); "
                    "peak %.0f MB; engine %.3f s (%zu outliers); review's engine part %.3f s (%zu districts, "
                    "%zu ranks); peak %.0f MB\n",
                    run + 1, load_s, ds.units.size(), cells, ds.elements.size(), load_peak, engine_s, outliers,
                    review_engine_s, evaluated.districts.size(), ranks.size(), peak_mb());
    }
    // Stage two: the whole review, in this process and as the command.
    if (!load_only) {
        auto start = Clock::now();
        auto results = corvane::products::rh::review::run(scope, period, base.with_confirmed());
        std::printf("whole review in-process: %.3f s (%zu facilities, %zu districts, %zu outliers); peak %.0f MB\n",
                    seconds_since(start), results.units.size(), results.districts.size(), results.outliers.size(), peak_mb());
    }
    return 0;
}
