#pragma once
// One-time import of the two older tools' caches into the single store.
//
// The district tool's tree (~/LM-Halvern-Reports) and the EPI tool's tree
// (~/LM-EPI-Reports) hold the same kind of export, each with months the
// other lacks, so both are read. Nothing under them is changed; no raw copy
// is made (the trees stay where they are as retained exports, and the
// re-import reads them again through candidate_files). Duplicates are left
// to the store's key. Only fetched data is taken: files below the older
// tools' output folders are skipped by folder name.
//
// Commits: after the preparation and fingerprint, then after every 25th
// file and the last, so a failure later on keeps the batches before it.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/store/importer.hpp"

namespace corvane::core::store::migrate {

// Folder names whose files are the older tools' output, not fetched data;
// matched against every component of a path, letter case included.
extern const std::set<std::string> SKIP_DIRS;
// File suffixes taken as fetched data (compared lower-cased).
extern const std::set<std::string> DATA_SUFFIXES;

// A repeated key with two values, and the file (its name) it was found in.
struct ClashRecord {
    std::string file;
    dhis2::Clash clash;
};

struct Summary {
    std::int64_t files = 0;  // work-list length after the limit
    std::int64_t read = 0;   // over the files that were read
    std::int64_t new_ = 0;
    std::vector<importer::ImportRow> errors;  // rows of the unreadable files
    std::vector<ClashRecord> clashes;          // empty after a dry run
    std::vector<std::string> months;           // distinct, ascending
    std::optional<double> seconds;             // none after a dry run
    bool dry_run = false;
};

// Every fetched-data file below `root` (a file whose lower-cased suffix is in
// DATA_SUFFIXES and no component of whose path is in SKIP_DIRS), sorted by
// the lower-cased paths compared component by component; empty when `root`
// is no folder.
std::vector<std::filesystem::path> candidate_files(const std::filesystem::path& root);

// Imports every candidate file of `roots` (none or empty: the district tree
// then the EPI tree), printing progress to `out`. A positive `limit` keeps
// the first files of the work list, a negative one drops as many from its
// end, 0 keeps all. A dry run only counts and never opens the store.
Summary run(bool dry_run = false, std::optional<std::int64_t> limit = std::nullopt,
            const std::vector<std::filesystem::path>& roots = {});
Summary run(bool dry_run, std::optional<std::int64_t> limit, const std::vector<std::filesystem::path>& roots,
            std::ostream& out);

// The migration's command line (`args` after the program name): --dry-run,
// --limit N. Returns 0, or 1 when some file could not be read (and lists
// them), 2 on a usage error.
int main(const std::vector<std::string>& args);

}  // namespace corvane::core::store::migrate
