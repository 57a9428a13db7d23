// bench-indicators: builds every indicator of every programme for the whole
// sample region over twelve months, from one store reading per programme,
// and reports the time of each step.
//
//   bench-indicators [--store FILE] [--from YYYYMM] [--to YYYYMM] [--work DIR] [--runs R]
//
// Without --store the store is made first: the sample fetch files of the
// region and months are written with the sample generator and imported with
// the store importer into a data home under the work folder. When either
// fails, a synthetic store is written instead from the shipped catalogue
// (the elements the definitions read, every facility of the org-unit tree,
// three combinations per element).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "core/dhis2/metadata.hpp"
#include "core/indicators/compute.hpp"
#include "core/indicators/registry.hpp"
#include "core/paths.hpp"
#include "core/store/db.hpp"
#include "core/store/importer.hpp"
#include "sample/exports.hpp"

namespace fs = std::filesystem;
namespace db = corvane::core::store::db;
namespace compute = corvane::core::indicators::compute;
namespace registry = corvane::core::indicators::registry;
namespace metadata = corvane::core::dhis2::metadata;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::vector<std::string> months_between(int first, int last) {
    std::vector<std::string> out;
    for (int m = first; m <= last;) {
        out.push_back(std::to_string(m));
        m = (m % 100 == 12) ? (m / 100 + 1) * 100 + 1 : m + 1;
    }
    return out;
}

bool make_sample_store(const fs::path& work, int first, int last) {
    try {
        const fs::path exports = work / "exports";
        corvane::sample::Options opt;
        opt.first_month = first;
        opt.last_month = last;
        auto start = Clock::now();
        const auto summary = corvane::sample::write_exports(opt, exports);
        std::printf("sample exports: %zu files, %llu values (%.1f s)\n", summary.files.size(),
                    static_cast<unsigned long long>(summary.values), since(start));
        std::vector<fs::path> files;
        for (const auto& name : summary.files) files.push_back(exports / name);
        start = Clock::now();
        const auto record = corvane::core::store::importer::import_files(files, false);
        std::printf("import: %lld rows read, %lld new (%.1f s)\n", static_cast<long long>(record.read),
                    static_cast<long long>(record.new_), since(start));
        return record.new_ > 0;
    } catch (const std::exception& e) {
        std::cerr << "sample store failed: " << e.what() << "\n";
        return false;
    }
}

void make_synthetic_store(const fs::path& file, const std::vector<std::string>& months) {
    const auto& catalogue = metadata::load();
    const auto keep = registry::readable_ids(catalogue.elements);
    std::vector<std::string> combos;
    for (const auto& [id, name] : catalogue.combos) {
        combos.push_back(id);
        if (combos.size() == 3) break;
    }
    std::vector<db::OrgUnitRow> units = metadata::orgunit_rows();
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> value(0.0, 60.0);
    std::bernoulli_distribution blank(0.15);
    db::open_store(file, [&](db::Connection& conn) {
        db::put_orgunits(conn, units);
        db::put_elements(conn, catalogue.elements);
        db::put_combos(conn, catalogue.combos);
        std::vector<db::DataValueRow> rows;
        for (const auto& m : months) {
            rows.clear();
            for (const auto& u : units) {
                if (!u.level || *u.level != 5) continue;
                for (const auto& e : keep) {
                    for (const auto& c : combos) {
                        if (blank(rng)) continue;
                        rows.push_back({e, u.id, m, c, std::floor(value(rng)), m});
                    }
                }
            }
            db::put_values(conn, rows);
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times every indicator of every programme over the sample region"};
    std::string store, work_dir;
    int first = 202501, last = 202512, runs = 3;
    bool synthetic = false;
    app.add_option("--store", store, "an existing store to read");
    app.add_option("--from", first, "first month")->capture_default_str();
    app.add_option("--to", last, "last month")->capture_default_str();
    app.add_option("--work", work_dir, "folder for the generated store (default: a temporary folder)");
    app.add_option("--runs", runs, "timed runs")->capture_default_str();
    app.add_flag("--synthetic", synthetic, "write the synthetic store without trying the sample generator");
    CLI11_PARSE(app, argc, argv);

    const std::vector<std::string> months = months_between(first, last);
    fs::path file;
    if (!store.empty()) {
        file = store;
    } else {
        const fs::path work = work_dir.empty() ? fs::temp_directory_path() / "bench-indicators" : fs::path(work_dir);
        fs::remove_all(work);
        fs::create_directories(work / "home");
        setenv("CORVANE_HOME", (work / "home").c_str(), 1);
        file = corvane::core::paths::store_file();
        if (synthetic || !make_sample_store(work, first, last)) {
            fs::remove(file);
            const auto start = Clock::now();
            make_synthetic_store(file, months);
            std::printf("synthetic store (%.1f s)\n", since(start));
        }
    }

    db::Connection conn = db::connect(file);
    const auto stats = db::stats(conn);
    std::printf("store: %lld values, %lld elements, %lld org units, months %s..%s\n",
                static_cast<long long>(stats.values), static_cast<long long>(stats.elements),
                static_cast<long long>(stats.orgunits), stats.first_month.value_or("-").c_str(),
                stats.last_month.value_or("-").c_str());

    auto start = Clock::now();
    const auto& programmes = registry::load_all();
    std::printf("definitions: %zu programmes loaded (%.3f s)\n", programmes.size(), since(start));

    // Every indicator of every programme from one reading of the store.
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        const auto run_start = Clock::now();
        const compute::Rows rows = compute::rows_for(conn, months, "REGION");
        const double read_seconds = since(run_start);
        std::size_t series = 0, reported = 0;
        std::string unreported;
        for (const auto& [name, prog] : programmes) {
            for (const auto& [key, ind] : prog.indicators) {
                const auto s = compute::build(conn, ind, months, "REGION", &rows);
                ++series;
                reported += s.reported() ? 1 : 0;
                if (!s.reported()) unreported += " " + name + "." + key;
            }
        }
        if (run == 0 && !unreported.empty()) std::printf("unreported:%s\n", unreported.c_str());
        const double total = since(run_start);
        best = std::min(best, total);
        std::printf("run %d: %zu series (%zu reported) from %zu rows in %.2f s: store reading %.2f s, series %.2f s\n",
                    run + 1, series, reported, rows.size(), total, read_seconds, total - read_seconds);
    }

    // The same through build_many, the way the reports call it.
    start = Clock::now();
    std::size_t many = 0;
    for (const auto& [name, prog] : programmes) many += compute::build_many(conn, prog, months, "REGION").size();
    std::printf("build_many once per programme (a reading each), whole region, %zu months: %zu series in %.2f s\n",
                months.size(), many, since(start));
    std::printf("best run, every indicator from one reading: %.2f s\n", best);

    // One district, as a district report reads it.
    const auto districts = db::coverage_map(conn);
    if (!districts.empty() && !districts.begin()->second.empty()) {
        const std::string district = districts.begin()->second.front();
        start = Clock::now();
        std::size_t n = 0;
        for (const auto& [name, prog] : programmes) n += compute::build_many(conn, prog, months, district).size();
        std::printf("build_many once per programme, district %s: %zu series in %.2f s\n", district.c_str(), n,
                    since(start));
    }
    return 0;
}
