// bench-store: times corvane-import on a region-scale dataValueSets export
// (about a million data values in one file) against the sqlite3 shell
// importing the same CSV into a table with the same key (.import into a
// staging table, then INSERT OR REPLACE ... SELECT).
//
//   bench-store [--values N] [--runs R] [--work DIR] [--keep]
//
// The export is made of corvane-sample's region files (district by district,
// month after month) joined into one file under one header, when
// corvane-sample is built beside this program; otherwise it is generated
// here from the shipped catalogue (elements the definitions read,
// facilities of the org-unit tree, consecutive months, DHIS2's header and
// quoting). Either way it holds only rows of elements the definitions read,
// so both importers store the same rows.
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

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "core/store/importer.hpp"
#include "core/dhis2/metadata.hpp"
#include "core/store/db.hpp"

namespace fs = std::filesystem;
namespace db = corvane::core::store::db;

namespace {

std::string quote(const std::string& text) { return "'" + text + "'"; }

double run_timed(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
        std::cerr << "command failed (" << status << "): " << command << "\n";
        std::exit(1);
    }
    return seconds;
}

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

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Times corvane-import against the sqlite3 shell on one region-scale export.", "bench-store");
    std::int64_t values = 1'000'000;
    int runs = 3;
    fs::path work = fs::temp_directory_path() / "corvane-bench-store";
    bool keep = false;
    app.add_option("--values", values, "data values in the export");
    app.add_option("--runs", runs, "timed runs of each importer (the median is reported)");
    app.add_option("--work", work, "working folder");
    app.add_flag("--keep", keep, "keep the working folder");
    CLI11_PARSE(app, argc, argv);

    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const fs::path importer = bin / "corvane-import";
    if (!fs::exists(importer)) {
        std::cerr << "corvane-import is not built beside bench-store\n";
        return 1;
    }
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path csv = work / "LM_REGION_export.csv";
    std::int64_t rows = sample_export(bin, work, csv, values);
    const bool from_sample = rows >= 0;
    if (!from_sample) rows = generate_export(csv, values);
    std::cout << "export: " << csv << " (" << (from_sample ? "corvane-sample region files joined" : "generated")
              << "), " << rows << " data values, " << fs::file_size(csv) / (1024 * 1024) << " MiB\n";

    const char* shell_table =
        "CREATE TABLE data_value (element_id TEXT NOT NULL, orgunit_id TEXT NOT NULL, period TEXT NOT NULL, "
        "combo_id TEXT NOT NULL, value REAL, month TEXT, PRIMARY KEY (element_id, orgunit_id, period, combo_id));";
    const char* shell_insert =
        "INSERT OR REPLACE INTO data_value SELECT dataelement, orgunit, period, "
        "CASE WHEN categoryoptioncombo = '' THEN 'default' ELSE categoryoptioncombo END, CAST(value AS REAL), "
        "CASE WHEN length(period) = 6 THEN period END FROM staging "
        "WHERE lower(deleted) <> 'true' AND value <> '';";

    std::vector<double> ours, shell;
    std::int64_t ours_rows = 0, shell_rows = 0;
    for (int run = 0; run < runs; ++run) {
        const fs::path home = work / "home";
        fs::remove_all(home);
        ours.push_back(run_timed("CORVANE_HOME=" + quote(home.string()) + " " + quote(importer.string()) + " " +
                                 quote(csv.string()) + " > " + quote((work / "import.log").string())));
        ours_rows = count_rows(home / "corvane.db", "data_value");

        const fs::path shell_db = work / "shell.db";
        fs::remove(shell_db);
        const fs::path script = work / "shell.sql";
        {
            std::ofstream s(script);
            s << ".bail on\n.mode csv\n.import " << csv.string() << " staging\n"
              << shell_table << "\nBEGIN;\n" << shell_insert << "\nCOMMIT;\n";
        }
        shell.push_back(run_timed("sqlite3 " + quote(shell_db.string()) + " < " + quote(script.string())));
        shell_rows = count_rows(shell_db, "data_value");
        std::cout << fmt::format("run {}: corvane-import {:.2f} s, sqlite3 shell {:.2f} s\n", run + 1, ours.back(),
                                 shell.back());
    }
    // The same file once more into the filled store: every key is held.
    const double again = run_timed("CORVANE_HOME=" + quote((work / "home").string()) + " " +
                                   quote(importer.string()) + " " + quote(csv.string()) + " > " +
                                   quote((work / "import-again.log").string()));
    std::cout << fmt::format("corvane-import again into the filled store (all keys held): {:.2f} s\n", again);
    std::sort(ours.begin(), ours.end());
    std::sort(shell.begin(), shell.end());
    const double a = ours[ours.size() / 2];
    const double b = shell[shell.size() / 2];
    std::cout << fmt::format("rows stored: corvane-import {}, sqlite3 shell {}\n", ours_rows, shell_rows);
    std::cout << fmt::format("median of {}: corvane-import {:.2f} s, sqlite3 shell {:.2f} s, ratio {:.2f} (target <= 1.20)\n",
                             runs, a, b, a / b);
    if (!keep) fs::remove_all(work);
    return 0;
}
