// bench-indicators: times the indicator series against the sqlite3 shell's
// own full scan of the same months, in one run:
//   - each programme as one build_many over the whole region;
//   - every indicator of every programme from one reading;
//   - each programme for one district;
//   - the two ways into the table (by element, by month) for one programme
//     over the months and over their first month, beside the one chosen;
// each with its peak memory (resident set high-water mark, reset before
// each case), best of R runs.
//
//   bench-indicators [--store FILE] [--from YYYYMM] [--to YYYYMM] [--work DIR] [--runs R]
//                    [--district NAME] [--sqlite3 PROGRAM]
//
// Without --store the store is made first: the sample fetch files of the
// region and months are written with the sample generator and imported with
// the store importer into a data home under the work folder. When either
// fails, a synthetic store is written instead from the shipped catalogue
// (the elements the definitions read, every facility of the org-unit tree,
// three combinations per element).
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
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

// Months are YYYYMM numbers, both ends included. After December the year goes up and the month
// returns to 01: 202512 gives (2025 + 1) * 100 + 1 = 202601. The list is empty when first is after
// last, while main() takes front() and back() of it, so it needs first <= last.
std::vector<std::string> months_between(int first, int last) {
    std::vector<std::string> out;
    for (int m = first; m <= last;) {
        out.push_back(std::to_string(m));
        m = (m % 100 == 12) ? (m / 100 + 1) * 100 + 1 : m + 1;
    }
    return out;
}

// Writes the sample files and imports them in this process. No store path is passed to the
// importer, so main() must have set CORVANE_HOME before the call. An exception is reported and
// turned into false, which sends main() to the synthetic store instead of ending the run.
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
        // The summary holds names relative to the export folder, so the folder is put in front
        // before the importer gets them.
        for (const auto& name : summary.files) files.push_back(exports / name);
        start = Clock::now();
        const auto record = corvane::core::store::importer::import_files(files, false);
        std::printf("import: %lld rows read, %lld new (%.1f s)\n", static_cast<long long>(record.read),
                    static_cast<long long>(record.new_), since(start));
        // An import that ran without error but added no row also counts as failure, since there
        // would be nothing to time.
        return record.new_ > 0;
    } catch (const std::exception& e) {
        std::cerr << "sample store failed: " << e.what() << "\n";
        return false;
    }
}

// Fills a store directly, without fetch files or the importer. Values are written for each month,
// level 5 unit, readable element and combination, less about 15 in 100 left blank. With U units
// and E elements that is about U * E * 3 * 0.85 rows a month.
void make_synthetic_store(const fs::path& file, const std::vector<std::string>& months) {
    const auto& catalogue = metadata::load();
    const auto keep = registry::readable_ids(catalogue.elements);
    std::vector<std::string> combos;
    // Takes the first three combinations in the catalogue's order, or as many as there are if it
    // holds fewer.
    for (const auto& [id, name] : catalogue.combos) {
        combos.push_back(id);
        if (combos.size() == 3) break;
    }
    std::vector<db::OrgUnitRow> units = metadata::orgunit_rows();
    // The fixed seed makes the store repeatable. Blanks and values draw from this one generator,
    // so changing the order of the loops below, or adding a draw, changes the data that follows.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> value(0.0, 60.0);
    std::bernoulli_distribution blank(0.15);
    db::open_store(file, [&](db::Connection& conn) {
        db::put_orgunits(conn, units);
        db::put_elements(conn, catalogue.elements);
        db::put_combos(conn, catalogue.combos);
        std::vector<db::DataValueRow> rows;
        for (const auto& m : months) {
            // One month is gathered and written at a time, which bounds the memory held to a
            // month's rows; clear() keeps the vector's storage for the next one.
            rows.clear();
            for (const auto& u : units) {
                // Units without a level are passed over along with those of other levels; they are
                // still in the org-unit table written above.
                if (!u.level || *u.level != 5) continue;
                for (const auto& e : keep) {
                    for (const auto& c : combos) {
                        if (blank(rng)) continue;
                        // floor() turns the draw from 0 up to 60 into a whole number from 0 to 59.
                        rows.push_back({e, u.id, m, c, std::floor(value(rng)), m});
                    }
                }
            }
            db::put_values(conn, rows);
        }
    });
}

// Resident set high-water mark, reset to the current size (Linux).
void reset_peak() {
    // Free heap memory goes back to the system first. Otherwise pages left by the case before
    // would still be resident and would raise the mark that the next line resets.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A "VmHWM" or "VmRSS" line of /proc/self/status, in KiB.
long status_kib(const char* field) {
    // Returns -1 when the file cannot be read or has no such line. The colon must follow the name
    // directly, so a field whose name merely begins with the same letters does not match. atol()
    // skips the blanks before the number and stops at the unit after it.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0 && line.size() > std::strlen(field) && line[std::strlen(field)] == ':')
            return std::atol(line.c_str() + std::strlen(field) + 1);
    }
    return -1;
}

// The huge starting time makes the first run the best so far, whatever it takes.
struct Timing {
    double seconds = 1e300;  // best run
    long peak = 0;           // KiB, highest over the runs
    long above = 0;          // KiB over the resident size at the start
};

// Runs the work `runs` times and keeps the shortest time and the highest memory, which may come
// from different runs. The work must set its results afresh on each call, not add to them. With no
// runs the time stays at 1e300.
Timing measure(int runs, const std::function<void()>& work) {
    Timing t;
    for (int run = 0; run < runs; ++run) {
        reset_peak();
        // Read after the reset and before the work, this is the baseline for `above`: a start of
        // 40 MiB and a peak of 100 MiB give 60.
        const long start_kib = status_kib("VmRSS");
        const auto start = Clock::now();
        work();
        t.seconds = std::min(t.seconds, since(start));
        const long peak = status_kib("VmHWM");
        t.peak = std::max(t.peak, peak);
        t.above = std::max(t.above, peak - start_kib);
    }
    return t;
}

// Inside single quotes the shell takes everything literally except the quote itself. That one is
// written by closing the string, adding an escaped quote and opening it again, so it's becomes
// 'it'\''s'.
std::string shell_quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the indicator series against the sqlite3 shell's scan of the same months"};
    std::string store, work_dir, district_name, shell = "sqlite3";
    int first = 202501, last = 202512, runs = 3;
    bool synthetic = false;
    app.add_option("--store", store, "an existing store to read");
    app.add_option("--from", first, "first month")->capture_default_str();
    app.add_option("--to", last, "last month")->capture_default_str();
    app.add_option("--work", work_dir, "folder for the generated store (default: a temporary folder)");
    app.add_option("--runs", runs, "timed runs (best is quoted)")->capture_default_str();
    app.add_option("--district", district_name, "the district of the district case (default: the first held)");
    app.add_option("--sqlite3", shell, "the sqlite3 shell")->capture_default_str();
    app.add_flag("--synthetic", synthetic, "write the synthetic store without trying the sample generator");
    CLI11_PARSE(app, argc, argv);

    const std::vector<std::string> months = months_between(first, last);
    fs::path file;
    if (!store.empty()) {
        file = store;
    } else {
        const fs::path work = work_dir.empty() ? fs::temp_directory_path() / "bench-indicators" : fs::path(work_dir);
        // The whole work folder is emptied first, a folder given with --work included, so it must
        // hold nothing worth keeping. With --store this branch is not entered.
        fs::remove_all(work);
        fs::create_directories(work / "home");
        // Set before store_file() is asked for the path and before the importer runs, so that both
        // work with the new home. The last argument replaces a value already in the environment.
        setenv("CORVANE_HOME", (work / "home").c_str(), 1);
        file = corvane::core::paths::store_file();
        if (synthetic || !make_sample_store(work, first, last)) {
            // Clears away what a failed import may have left, so the synthetic store starts from
            // no file. Removing a file that does not exist is not an error here.
            fs::remove(file);
            const auto start = Clock::now();
            make_synthetic_store(file, months);
            std::printf("synthetic store (%.1f s)\n", since(start));
        }
    }

    db::Connection conn = db::connect(file);
    const auto stats = db::stats(conn);
    std::printf("store: %lld values, %lld elements, %lld org units, months %s..%s, %.0f MB\n",
                static_cast<long long>(stats.values), static_cast<long long>(stats.elements),
                static_cast<long long>(stats.orgunits), stats.first_month.value_or("-").c_str(),
                stats.last_month.value_or("-").c_str(), static_cast<double>(fs::file_size(file)) / 1e6);

    auto start = Clock::now();
    const auto& programmes = registry::load_all();
    std::printf("definitions: %zu programmes loaded (%.3f s)\n", programmes.size(), since(start));
    // The pointers refer to indicators inside `programmes`, itself a reference to the registry's
    // own collection, so nothing is copied.
    std::vector<const registry::Indicator*> every;
    for (const auto& [name, prog] : programmes)
        for (const auto& [key, ind] : prog.indicators) every.push_back(&ind);

    // The yardstick: the shell's own full scan of the same months.
    const std::string scan_sql = fmt::format(
        "SELECT count(*), sum(value) FROM data_value NOT INDEXED WHERE month BETWEEN '{}' AND '{}'", first, last);
    // NOT INDEXED in the statement keeps SQLite off the indexes, so it reads the table itself.
    // Path and statement are quoted separately, and the result is discarded so that printing it
    // costs nothing. Six-digit months sort the same as text and as numbers, which makes BETWEEN on
    // quoted values correct.
    const std::string command = shell + " -batch " + shell_quote(file.string()) + " " + shell_quote(scan_sql) + " >/dev/null";
    double scan = 1e300;
    // The time includes starting the shell and the sqlite3 process. As below, the best run counts,
    // so a first run that had to read from the disk does not set the yardstick.
    for (int run = 0; run < runs; ++run) {
        start = Clock::now();
        // The run ends here on failure, because every ratio printed later divides by this scan
        // time.
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "the sqlite3 shell failed: %s\n", command.c_str());
            return 1;
        }
        scan = std::min(scan, since(start));
    }
    struct rusage children {};
    // For children, ru_maxrss is the largest resident set among those already waited for, not
    // their sum. Linux gives it in KiB, hence the division by 1024.
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("\nsqlite3 shell, full scan of %s..%s (%s): %.2f s, peak %ld MiB\n", months.front().c_str(),
                months.back().c_str(), scan_sql.c_str(), scan, children.ru_maxrss / 1024);

    // The ratio is the case's best time over the scan's: 1.5 s against a scan of 3.0 s prints
    // 0.50x, and a figure above 1 means slower than the scan.
    auto report = [&](const std::string& what, const Timing& t, const std::string& extra = "") {
        std::printf("  %-44s %6.2f s  %5.2fx scan  peak %5ld MiB (+%ld)%s\n", what.c_str(), t.seconds,
                    t.seconds / scan, t.peak / 1024, t.above / 1024, extra.c_str());
    };

    std::printf("\nwhole region, %zu months, best of %d\n", months.size(), runs);
    for (const auto& [name, prog] : programmes) {
        std::vector<const registry::Indicator*> list;
        for (const auto& [key, ind] : prog.indicators) list.push_back(&ind);
        // Counted once outside the timed work, so this extra reading adds nothing to the time of
        // build_many.
        const std::size_t rows = compute::rows_read_by(conn, list, months, "REGION").size();
        std::size_t series = 0;
        const Timing t = measure(runs, [&] { series = compute::build_many(conn, prog, months, "REGION").size(); });
        report("build_many " + name, t, fmt::format("  {} series, {} rows", series, rows));
    }
    {
        std::size_t rows = 0, reported = 0;
        double reading = 1e300;
        // The values are read once into `held`, and each build() then gets a pointer to them.
        // `reading` keeps its own best over the runs, so it need not belong to the run whose total
        // is shown, and total less reading is only roughly the time spent on the series.
        const Timing t = measure(runs, [&] {
            const auto read_start = Clock::now();
            const compute::Rows held = compute::rows_read_by(conn, every, months, "REGION");
            reading = std::min(reading, since(read_start));
            rows = held.size();
            // Set back to zero in each run; otherwise three runs with 40 reported series would
            // show 120.
            reported = 0;
            for (const registry::Indicator* ind : every)
                reported += compute::build(conn, *ind, months, "REGION", &held).reported() ? 1 : 0;
        });
        report("every indicator, one reading", t,
               fmt::format("  {} series ({} reported), {} rows, reading {:.2f} s", every.size(), reported, rows, reading));
    }
    {
        std::size_t rows = 0;
        // No list of indicators is passed here, so this shows the cost of reading without a choice
        // of elements, to set beside the readings above.
        const Timing t = measure(runs, [&] { rows = compute::rows_for(conn, months, "REGION").size(); });
        report("rows_for, every element (no series)", t, fmt::format("  {} rows", rows));
    }

    std::string district = district_name;
    // Without --district the first one in the store's coverage map is used. If the map has none,
    // the name stays empty and the district cases are left out, here and in the comparison at the
    // end.
    if (district.empty()) {
        const auto held = db::coverage_map(conn);
        if (!held.empty() && !held.begin()->second.empty()) district = held.begin()->second.front();
    }
    if (!district.empty()) {
        std::printf("\ndistrict %s, %zu months, best of %d\n", district.c_str(), months.size(), runs);
        for (const auto& [name, prog] : programmes) {
            std::size_t series = 0;
            const Timing t = measure(runs, [&] { series = compute::build_many(conn, prog, months, district).size(); });
            report("build_many " + name, t, fmt::format("  {} series", series));
        }
    }

    // The two ways into the table, for the programme of most indicators.
    const registry::Programme* widest = nullptr;
    // The strict comparison keeps the first programme when several have the same number of
    // indicators. With no programmes the pointer stays null and the comparison is skipped.
    for (const auto& [name, prog] : programmes)
        if (!widest || prog.indicators.size() > widest->indicators.size()) widest = &prog;
    if (widest) {
        std::vector<const registry::Indicator*> list;
        for (const auto& [key, ind] : widest->indicators) list.push_back(&ind);
        const std::vector<std::string> one = {months.front()};
        std::printf("\nreading the values of %s (no series), best of %d\n", widest->name.c_str(), runs);
        struct Way {
            const char* name;
            compute::detail::Access access;
        };
        // The first entry leaves the choice to read_values and the other two force it, so a poor
        // choice shows as a "chosen" time well above the better of the two below it.
        const Way ways[] = {{"chosen", compute::detail::Access::automatic},
                            {"by element", compute::detail::Access::by_element},
                            {"by month", compute::detail::Access::by_month}};
        for (const auto* window : {&months, &one}) {
            // An absent district becomes an empty optional and is skipped. Two windows, two scopes
            // and three ways make 12 cases, or 6 with the region alone.
            for (const std::optional<std::string>& scope : {std::optional<std::string>("REGION"),
                                                            district.empty() ? std::nullopt : std::optional(district)}) {
                if (!scope) continue;
                for (const Way& way : ways) {
                    std::size_t rows = 0;
                    const Timing t = measure(runs, [&] {
                        rows = compute::detail::read_values(conn, *window, scope, &list, way.access).size();
                    });
                    // The row count stands beside each time, so it can be seen whether the three
                    // ways read the same amount for one scope and window.
                    report(fmt::format("{}, {} month(s), {}", *scope, window->size(), way.name), t,
                           fmt::format("  {} rows", rows));
                }
            }
        }
    }
    // No target is checked: slow results still end with 0, and the figures are for the reader to
    // judge.
    return 0;
}
