// bench-store: times corvane-import on a region-scale dataValueSets export
// (about a million data values in one file) against the sqlite3 shell
// importing the same CSV (.import into a staging table, then one INSERT OR
// REPLACE ... SELECT) into two tables: a plain table with the same key, and
// the store's own data_value table as schema.sql makes it. Then times the
// sample's whole import: corvane-sample's data home of the region, its
// inbox imported by corvane-import into a fresh store.
//
//   bench-store [--values N] [--runs R] [--sample-runs S] [--work DIR] [--keep]
//
// The export is made of corvane-sample's region files (district by district,
// month after month) joined into one file under one header, when
// corvane-sample is built beside this program; otherwise it is generated
// here from the shipped catalogue (elements the definitions read,
// facilities of the org-unit tree, consecutive months, DHIS2's header and
// quoting). Either way it holds only rows of elements the definitions read,
// so every importer stores the same rows.
//
// Each program is timed as a whole (wall clock, and the processor time of
// the child); the runs take turns, and the minimum and the median of each
// are printed with the load average, as the machine may be shared.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "core/store/importer.hpp"
#include "core/dhis2/metadata.hpp"
#include "base/files.hpp"
#include "core/store/db.hpp"

namespace fs = std::filesystem;
namespace db = corvane::core::store::db;

namespace {

std::string quote(const std::string& text) { return "'" + text + "'"; }

// One timed run of a program: wall seconds and the processor seconds (user
// and system) it used.
struct Timing {
    double wall = 0.0;
    double cpu = 0.0;
};

double children_cpu() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

Timing run_timed(const std::string& command) {
    const double cpu_before = children_cpu();
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
        std::cerr << "command failed (" << status << "): " << command << "\n";
        std::exit(1);
    }
    return {seconds, children_cpu() - cpu_before};
}

std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// The runs of one program: minimum and median of the wall and processor
// times.
struct Series {
    std::vector<Timing> runs;
    static double min_of(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }
    static double median_of(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
    }
    std::vector<double> walls() const {
        std::vector<double> out;
        for (const Timing& t : runs) out.push_back(t.wall);
        return out;
    }
    std::vector<double> cpus() const {
        std::vector<double> out;
        for (const Timing& t : runs) out.push_back(t.cpu);
        return out;
    }
    double min_wall() const { return min_of(walls()); }
    double median_wall() const { return median_of(walls()); }
    double min_cpu() const { return min_of(cpus()); }
    double median_cpu() const { return median_of(cpus()); }
    std::string line(const char* name) const {
        return fmt::format("  {:<34} wall min {:6.2f} s, median {:6.2f} s; processor min {:6.2f} s, median {:6.2f} s",
                           name, min_wall(), median_wall(), min_cpu(), median_cpu());
    }
};

std::int64_t count_rows(const fs::path& file, const char* table) {
    db::Connection conn(file);
    auto st = conn.prepare(std::string("SELECT COUNT(*) FROM ") + table);
    st.step();
    return st.integer(0);
}

std::vector<std::string> month_codes(int first_year, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(fmt::format("{:04d}{:02d}", first_year + i / 12, i % 12 + 1));
    return out;
}

// Writes `target` rows in DHIS2's dataValueSets CSV layout, period by
// period and facility by facility, as the server orders an export.
std::int64_t generate_export(const fs::path& file, std::int64_t target) {
    const auto keep = corvane::core::store::importer::keep_set();
    std::vector<std::string> elements(keep.begin(), keep.end());
    std::vector<std::string> facilities;
    for (const db::OrgUnitRow& unit : corvane::core::dhis2::metadata::orgunit_rows()) {
        if (unit.level && *unit.level == 5) facilities.push_back(unit.id);
    }
    if (elements.empty() || facilities.empty()) {
        std::cerr << "the catalogue offers no kept element or no facility to generate from\n";
        std::exit(1);
    }
    const std::vector<std::string> combos = {"", "HllvX50cXC0", "rQLFnNXXIL0"};
    const std::int64_t per_month = static_cast<std::int64_t>(elements.size() * facilities.size() * combos.size());
    const int months_needed = static_cast<int>((target + per_month - 1) / per_month);
    const std::vector<std::string> months = month_codes(2024, std::max(1, months_needed));

    std::ofstream out(file, std::ios::binary);
    out << "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value,storedby,lastupdated,comment,"
           "followup,deleted\r\n";
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 400);
    std::int64_t written = 0;
    for (const std::string& month : months) {
        for (const std::string& facility : facilities) {
            for (const std::string& element : elements) {
                for (const std::string& combo : combos) {
                    if (written == target) return written;
                    out << '"' << element << "\",\"" << month << "\",\"" << facility << "\",\"" << combo
                        << "\",\"HllvX50cXC0\",\"" << value(random) << "\",\"bench\",\"2025-01-15T10:00:00.000\","
                        << ",\"false\",\"false\"\r\n";
                    ++written;
                }
            }
        }
    }
    return written;
}

// Joins corvane-sample's region exports into one file of `target` rows of
// kept elements; returns the rows written, or -1 when corvane-sample is not
// there.
std::int64_t sample_export(const fs::path& bin, const fs::path& work, const fs::path& file, std::int64_t target) {
    const fs::path sample = bin / "corvane-sample";
    if (!fs::exists(sample)) return -1;
    const fs::path folder = work / "sample";
    const std::string command = quote(sample.string()) + " exports --out " + quote(folder.string()) +
                                " --scope REGION --from 202301 --to 202612 --no-gas --no-weekly --no-rates"
                                " --no-population --no-manifest > /dev/null";
    if (std::system(command.c_str()) != 0) return -1;
    std::vector<fs::path> parts;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".csv") parts.push_back(entry.path());
    }
    std::sort(parts.begin(), parts.end());
    const auto keep = corvane::core::store::importer::keep_set();
    std::ofstream out(file, std::ios::binary);
    std::int64_t written = 0;
    bool header = false;
    for (const fs::path& part : parts) {
        std::ifstream in(part, std::ios::binary);
        std::string line;
        if (!std::getline(in, line)) continue;
        if (!header) {
            out << line << "\n";
            header = true;
        }
        while (written < target && std::getline(in, line)) {
            std::string element = line.substr(0, line.find(','));
            std::erase(element, '"');
            if (!keep.contains(element)) continue;
            out << line << "\n";
            ++written;
        }
        if (written == target) break;
    }
    fs::remove_all(folder);
    return written;
}

// Writes the shell's script: the CSV into a staging table, the table
// `create` makes, then one INSERT OR REPLACE from the staging table.
void write_shell_script(const fs::path& script, const fs::path& csv, const std::string& create) {
    const char* insert =
        "INSERT OR REPLACE INTO data_value SELECT dataelement, orgunit, period, "
        "CASE WHEN categoryoptioncombo = '' THEN 'default' ELSE categoryoptioncombo END, CAST(value AS REAL), "
        "CASE WHEN length(period) = 6 THEN period END FROM staging "
        "WHERE lower(deleted) <> 'true' AND value <> '';";
    std::ofstream s(script);
    s << ".bail on\n.mode csv\n.import " << csv.string() << " staging\n"
      << create << "\nBEGIN;\n" << insert << "\nCOMMIT;\n";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Times corvane-import against the sqlite3 shell on one region-scale export, then the sample's "
                 "whole import.",
                 "bench-store");
    std::int64_t values = 1'000'000;
    int runs = 3;
    int sample_runs = 1;
    fs::path work = fs::temp_directory_path() / "corvane-bench-store";
    bool keep = false;
    app.add_option("--values", values, "data values in the export");
    app.add_option("--runs", runs, "timed runs of each importer on the export")->check(CLI::PositiveNumber);
    app.add_option("--sample-runs", sample_runs, "timed imports of the sample's data home (0: none)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--work", work, "working folder");
    app.add_flag("--keep", keep, "keep the working folder");
    CLI11_PARSE(app, argc, argv);

    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const fs::path importer = bin / "corvane-import";
    if (!fs::exists(importer)) {
        std::cerr << "corvane-import is not built beside bench-store\n";
        return 1;
    }
    std::cout << "load average at start: " << load_average() << "\n";
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path csv = work / "LM_REGION_export.csv";
    std::int64_t rows = sample_export(bin, work, csv, values);
    const bool from_sample = rows >= 0;
    if (!from_sample) rows = generate_export(csv, values);
    std::cout << "export: " << csv << " (" << (from_sample ? "corvane-sample region files joined" : "generated")
              << "), " << rows << " data values, " << fs::file_size(csv) / (1024 * 1024) << " MiB\n";

    // The shell's two tables: a plain one with the store's key, and the
    // store's own (its schema script, which makes data_value with its month
    // index, and the store's other tables, empty).
    const std::string plain_table =
        "CREATE TABLE data_value (element_id TEXT NOT NULL, orgunit_id TEXT NOT NULL, period TEXT NOT NULL, "
        "combo_id TEXT NOT NULL, value REAL, month TEXT, PRIMARY KEY (element_id, orgunit_id, period, combo_id));";
    const std::string store_table = corvane::base::read_file(db::SCHEMA());
    const fs::path plain_script = work / "shell-plain.sql";
    const fs::path store_script = work / "shell-store.sql";
    write_shell_script(plain_script, csv, plain_table);
    write_shell_script(store_script, csv, store_table);

    Series ours, plain, store;
    std::int64_t ours_rows = 0, plain_rows = 0, store_rows = 0;
    const fs::path home = work / "home";
    const fs::path shell_db = work / "shell.db";
    for (int run = 0; run < runs; ++run) {
        fs::remove_all(home);
        ours.runs.push_back(run_timed("CORVANE_HOME=" + quote(home.string()) + " " + quote(importer.string()) + " " +
                                      quote(csv.string()) + " > " + quote((work / "import.log").string())));
        ours_rows = count_rows(home / "corvane.db", "data_value");

        fs::remove(shell_db);
        plain.runs.push_back(run_timed("sqlite3 " + quote(shell_db.string()) + " < " + quote(plain_script.string())));
        plain_rows = count_rows(shell_db, "data_value");

        fs::remove(shell_db);
        store.runs.push_back(run_timed("sqlite3 " + quote(shell_db.string()) + " < " + quote(store_script.string())));
        store_rows = count_rows(shell_db, "data_value");
        std::cout << fmt::format("run {}: corvane-import {:.2f} s, sqlite3 shell plain table {:.2f} s, "
                                 "store's table {:.2f} s (load {})\n",
                                 run + 1, ours.runs.back().wall, plain.runs.back().wall, store.runs.back().wall,
                                 load_average());
    }
    fs::remove(shell_db);
    // The same file once more into the filled store: every key is held.
    const Timing again = run_timed("CORVANE_HOME=" + quote(home.string()) + " " + quote(importer.string()) + " " +
                                   quote(csv.string()) + " > " + quote((work / "import-again.log").string()));
    std::cout << fmt::format("corvane-import again into the filled store (all keys held): {:.2f} s\n", again.wall);
    std::cout << fmt::format("rows stored: corvane-import {}, sqlite3 shell {} and {}\n", ours_rows, plain_rows,
                             store_rows);
    std::cout << "of " << runs << " run(s):\n"
              << ours.line("corvane-import") << "\n"
              << plain.line("sqlite3 shell, plain table") << "\n"
              << store.line("sqlite3 shell, the store's table") << "\n";
    std::cout << fmt::format(
        "ratio to the shell's plain table: median {:.2f}, min to min {:.2f}; to the store's table: median {:.2f}, "
        "min to min {:.2f} (target <= 0.70)\n",
        ours.median_wall() / plain.median_wall(), ours.min_wall() / plain.min_wall(),
        ours.median_wall() / store.median_wall(), ours.min_wall() / store.min_wall());

    // The sample's whole import: its data home written once, then its inbox
    // imported into a fresh store each run.
    const fs::path sample = bin / "corvane-sample";
    if (sample_runs > 0 && fs::exists(sample)) {
        const fs::path sample_home = work / "sample-home";
        const Timing made = run_timed(quote(sample.string()) + " home --out " + quote(sample_home.string()) +
                                      " > " + quote((work / "sample-home.log").string()));
        std::string files;
        std::int64_t count = 0;
        std::vector<fs::path> inbox;
        for (const auto& entry : fs::directory_iterator(sample_home / "inbox")) {
            if (entry.path().extension() == ".csv") inbox.push_back(entry.path());
        }
        std::sort(inbox.begin(), inbox.end());
        for (const fs::path& file : inbox) {
            files += " " + quote(file.string());
            ++count;
        }
        std::cout << fmt::format("sample home written in {:.1f} s: {} files in its inbox\n", made.wall, count);
        Series whole;
        const fs::path import_home = work / "sample-import";
        for (int run = 0; run < sample_runs; ++run) {
            fs::remove_all(import_home);
            whole.runs.push_back(run_timed("CORVANE_HOME=" + quote(import_home.string()) + " " +
                                           quote(importer.string()) + files + " > " +
                                           quote((work / "sample-import.log").string())));
            std::cout << fmt::format("sample import run {}: {:.2f} s (load {})\n", run + 1, whole.runs.back().wall,
                                     load_average());
        }
        std::cout << fmt::format("sample import: {} values stored\n",
                                 count_rows(import_home / "corvane.db", "data_value"))
                  << whole.line("corvane-import of the sample inbox") << " (target < 40 s)\n";
    } else if (sample_runs > 0) {
        std::cout << "corvane-sample is not built beside bench-store: no sample import\n";
    }
    std::cout << "load average at end: " << load_average() << "\n";
    if (!keep) fs::remove_all(work);
    return 0;
}
