#pragma once
// The importer: brings fetched DHIS2 files into the store.
//
// Every file of a run is first copied unchanged into the run's raw folder
// (raw/<YYYYmmdd-HHMMSS>/ under the data home) and the copy is read, so the
// re-import can read it again when a new definition file widens the import
// filter. Data values are kept only for the elements some indicator
// definition reads (the keep set); reporting rates and the reference probe
// are not filtered.
//
// Commits: prepare() commits the org-unit tree and catalogues; a run then
// commits once after its last file, so all files of one run stand or fall
// together. import_file() writes its file inside a savepoint of its own: a
// file that fails part way leaves nothing of itself behind, whatever the
// caller then does with the transaction. A run reads its files ahead of its
// writes and writes their data values in groups of files, each group in key
// order inside a savepoint (a file that fails to read adds nothing to its
// group), with the same rows, counts and log lines as writing the files in
// turn; a run into an empty store builds the month index after its rows.
// An interrupted process leaves the store as it was at the last commit.
//
// A missing, unreadable or refused file never stops a run: it becomes an
// import row carrying its error text. Database errors, a failed raw copy and
// a failure to load the catalogue or the definitions end the run.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/dhis2/ingest.hpp"
#include "core/store/db.hpp"

namespace CLI {
class App;
class Error;
}  // namespace CLI

namespace corvane::core::store::importer {

// Element identifiers whose data values are kept; no value keeps every
// element.
using KeepSet = dhis2::ingest::KeepSet;

// What one file gave.
struct ImportRow {
    std::filesystem::path file;  // the file read: its raw copy when copies are kept
    std::string kind;            // data_value, reporting_rate, bundle, reference, or error
    std::int64_t read = 0;       // rows offered (a reference file: its element count)
    std::int64_t new_ = 0;       // rows the store did not hold before
    std::vector<std::string> months;            // YYYYMM covered, ascending, each once
    std::vector<dhis2::Clash> clashes;            // repeated keys with two values
    std::optional<std::string> error;           // why the file was not imported
};

// What one run gave.
struct ImportRecord {
    std::vector<ImportRow> files;  // one per given file, in the given order
    std::int64_t read = 0;
    std::int64_t new_ = 0;
    std::vector<std::string> months;  // every month of any row, ascending
    // Months (ascending) in which some district of the region has no data
    // value in the store, with those districts in the region's order.
    std::map<std::string, std::vector<std::string>> missing;
    std::vector<std::size_t> errors;  // positions in `files` of the failed rows
    std::optional<std::filesystem::path> raw_folder;  // the run's raw folder (it may not exist)
    double seconds = 0.0;  // wall clock from the store's opening, one decimal
};

// Imports `files` in order over a connection of its own (see the commits
// above). With keep_raw each file is first copied into the run's raw folder
// and the copy read.
ImportRecord import_files(const std::vector<std::filesystem::path>& files, bool keep_raw = true);

// Reads one file into the store over `conn` with the keep set `keep`:
// ".json" (any case) as a reference-metadata probe, anything else as a CSV
// export. Writes one import-log line for a file it imported; never commits.
ImportRow import_file(Connection& conn, const std::filesystem::path& path,
                      const std::optional<KeepSet>& keep = std::nullopt);

// Writes the org-unit tree and the element and combination catalogues, then
// commits.
void prepare(Connection& conn);

// For every distinct month of `months`, ascending: the districts of the
// region (in the region's order) that hold no data value in that month; a
// month that lacks none maps to an empty list.
std::map<std::string, std::vector<std::string>> missing_districts(Connection& conn,
                                                                  std::span<const std::string> months);

// The keep set of the definitions in force over the shipped element
// catalogue.
KeepSet keep_set();

// Reads every retained export again under the definitions in force, without
// new raw copies: the older tools' trees first, then the raw copies, oldest
// import first, so that newer data replaces older data of the same key.
// Then records the current definitions fingerprint.
ImportRecord reimport();

// The console report of a record (one line per file, totals, the raw folder
// when it exists, the districts still missing per month).
void print_record(const ImportRecord& record, std::ostream& out);

// The importer's command line; `args` are the arguments after the program
// name. Returns 0, 1 when a file failed, 2 on a usage error.
int main(const std::vector<std::string>& args);

// How the store's command lines refuse their arguments (on the error
// stream): the usage line, then "<program>: error: <message>".
std::string usage_error(const CLI::App* app, const CLI::Error& e);
// Parses the arguments (in order, without the program name): nothing when
// they parse, else the status to end with: 0 after the help (printed on
// `out`), 2 after a usage error (printed on `err`).
std::optional<int> parse_command(CLI::App& app, const std::vector<std::string>& args, std::ostream& out,
                                 std::ostream& err);

namespace detail {
// Copies `source` into `folder` (created when missing) under its own name or
// the first free stem_N.suffix, bytes, modification time and permission bits
// unchanged; returns the copy's path.
std::filesystem::path keep_copy(const std::filesystem::path& source, const std::filesystem::path& folder);
// How many data values a run gathers before it writes them (about half a
// million); set once before a run starts, for tests that need groups of a
// few rows. Returns the value it replaces.
std::size_t set_group_rows(std::size_t rows);
}  // namespace detail

}  // namespace corvane::core::store::importer
