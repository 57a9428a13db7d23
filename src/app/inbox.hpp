#pragma once
// The fetch-file intake: at the start of every Generate it takes the files
// the fetch bookmark downloaded for the chosen scope and period out of
// Downloads and the inbox, moves them into a new stamped import folder and
// hands each consumer its share: the local store, the district tool's data
// tree and the EPI report's cache.
//
//   if (auto summary = inbox::import_for("Ash Vale", "2026Q1")) { ... }
//
// A file is recognised by its name alone (FETCH_NAME). Of several copies of
// one fetch name (a browser's " (1)" repeats) the newest is kept and the
// others go to the import folder's `older` folder; nothing is ever
// overwritten there, and no import folder is reused or deleted.
//
// Nothing is caught: the first failure ends the import and reaches the
// caller, and what was done before it stays done (files moved stay in the
// import folder, rows the store committed stay). Runs on the one worker
// thread; it keeps no state between calls.
#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "core/store/importer.hpp"

namespace corvane::app::inbox {

// The fetch-file name grammar, matched against a whole stem, letter case
// counting. Shapes, tried in order: monthly (LM_/CORVANE_/CORVANE_GAS_,
// month, key that never ends in _part<digits>), older part
// (CORVANE_<period>_<key>_part<N>), rates, manifest, weekly, yearly
// (CAMP_/PNLT_), population, the fixed-run population file
// (CORVANE_POPULATION_<year>_<key>) and the probe file CORVANE_reference.
// Keys may hold "_" (a district written with blanks as "_").
const base::Regex& FETCH_NAME();

// The name prefixes of data files, in order.
inline constexpr std::array<std::string_view, 6> DATA_PREFIXES{"LM_",   "CORVANE_", "MAPEWK_",
                                                               "CAMP_", "PNLT_",    "POPULATION_"};

// What one import did. Absent values are those that did not happen: `store`
// only in the empty form, `epi` when the EPI cache was not fed, `moved_to`
// in the empty form.
struct Summary {
    std::int64_t files = 0;  // files handed in, of every class
    std::optional<core::store::importer::ImportRecord> store;
    std::vector<std::string> halvern;           // names placed for the district tool
    std::optional<nlohmann::ordered_json> epi;  // the EPI import's statistics
    std::vector<std::string> reports;           // report keys the manifests name, sorted, each once
    std::vector<std::string> missing;           // the manifests' missing requests, in manifest order
    std::optional<std::string> moved_to;        // the import folder, as UTF-8 text
};

// ------------------------------------------------------------ names

// A file name (the last component of a path) without the bracketed number a
// browser adds to a repeated download: "LM_202607_Dunor (1).csv" gives
// "LM_202607_Dunor.csv"; only the last such number goes.
std::string clean_name(std::string_view name);

// The months a period code covers, as a set; empty for a code the period
// rules refuse (a week code included).
std::set<std::string> label_months(std::string_view label);

// True when the file name serves the scope (a district or REGION, any case)
// and the period: a fetch suffix (.csv/.json, any case), a stem FETCH_NAME
// takes, a key the scope takes (a district takes its own key in any of its
// written forms, REGION and LM; the region takes every key) and at least one
// month in common. The probe file serves every scope and period.
bool matches(std::string_view name, std::string_view scope, std::string_view period);

// The user's Downloads folder: the home folder joined with Downloads
// (neither tested nor created).
std::filesystem::path downloads_dir();

// The fetch files lying directly in Downloads, then in the inbox, that serve
// the scope and period, in listing order (repeats and same names in both
// folders all listed). A missing folder yields nothing.
std::vector<std::filesystem::path> waiting(std::string_view scope, std::string_view period);

// The .csv and .json files (suffix in any case) lying directly in the
// inbox, ordered by file name with letter case ignored.
std::vector<std::filesystem::path> pending();

// The fetch manifests among `files` (names beginning CORVANE_fetch_ with the
// suffix .json exactly), parsed, in the given order. A file that is not
// UTF-8 (a byte-order mark included), not JSON, or not a JSON object is
// passed over. A file that cannot be read throws.
std::vector<nlohmann::ordered_json> manifests(const std::vector<std::filesystem::path>& files);

// ------------------------------------------------------------ the run

// Moves the fetch files waiting for the scope and period into a new import
// folder (the newest copy of each fetch name under that name, the others
// into `older`) and hands them out. Nothing waiting: nothing, and nothing is
// created.
std::optional<Summary> import_for(std::string_view scope, std::string_view period);

// Moves every data file lying in the inbox, under its own name, into a new
// import folder and hands them out; the empty summary when there is none.
// The data-home folders exist afterwards in either case.
Summary import_inbox();

// ------------------------------------------------------------ the command

// corvane-intake, given the arguments after the program's name: the
// hand-over of import_inbox from a command line, for a data home filled
// without the window (the sample deployment's main job). Prints what each
// consumer took; a Generate afterwards finds none of those files waiting.
// 0 when every file was read, 1 when the store failed to read one, 2 for a
// usage error; "--help" prints the usage and touches nothing.
int main(const std::vector<std::string>& args);

// ------------------------------------------------------------ consumers

// Copies the files the district tool reads into its data tree (monthly
// exports by month, campaign exports by year, TB, weekly, population), writes
// reporting_rates_<label>.csv of the district rows of `rates_files` into
// _metadata when something was placed, and deletes the tool's parsed
// outputs (out/*.json) of every period holding a newly copied month.
// Returns the names placed, in order.
std::vector<std::string> place_for_halvern(const std::vector<std::filesystem::path>& files,
                                           const std::vector<std::filesystem::path>& rates_files,
                                           const std::string& label);

// The district tool's rates file: the header "dx,period,orgunit,district,value"
// and every row of the exports whose orgunit is a district, named as the
// district table names it; lines end with "\n". ValueError for an export
// that is not UTF-8 or whose district row lacks a dx, period or value column.
std::string district_rates(const std::vector<std::filesystem::path>& rates_files);

// Feeds the EPI report's cache under the EPI tool home: points the EPI
// configuration's parsed cache at data/parsed and its raw copies at
// data/raw (both made), catches up a home the first intakes left with files
// in data/raw and no cache, stages the rates files in inbox/_epi as
// rates_<label>.csv, rates_<label>_1.csv, ..., and imports the data files and
// the staged rates, raw copies kept; the staging folder is removed
// afterwards, whatever happened. Returns the import's statistics.
std::optional<nlohmann::ordered_json> feed_epi(const std::vector<std::filesystem::path>& data_files,
                                               const std::vector<std::filesystem::path>& rates_files,
                                               const std::string& label);

namespace detail {

// The label of one manifest, or none when it gives none: "<period>_<scope>",
// an absent or non-text value written "None". Only a period "None" or a code
// the period rules accept, and a scope "None", REGION or a district's key,
// give a label: a manifest's text goes into file names.
std::optional<std::string> manifest_label(const nlohmann::ordered_json& manifest);

// Hands the files of one import folder (`done`) out to the store, the
// district tool and the EPI cache; returns the summary.
Summary hand_out(const std::vector<std::filesystem::path>& files, const std::filesystem::path& done);

// Creates a new import folder under inbox/imported named by the stamp
// clock's local time (YYYYMMDD-HHMMSS, then -1 to -999); throws
// std::runtime_error "no free import folder under <root>" when all 1000
// names are taken.
std::filesystem::path new_folder();

// Seams for tests (set on the main thread, before any worker): the clock of
// the folder stamps and the file move. An empty function restores the
// default (local time; base::move_file).
void set_clock(std::function<std::tm()> clock);
void set_mover(std::function<void(const std::filesystem::path&, const std::filesystem::path&)> mover);

}  // namespace detail

}  // namespace corvane::app::inbox
