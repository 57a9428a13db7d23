/*
 * Walks one or more folder trees for CSV exports and feeds them one by one through the importer
 * into the store, committing as it goes. Each tree is listed and sorted on its own, the lists are
 * joined in root order and cut by the limit, and a dry run ends there with the file count.
 * Otherwise one open_store call covers the catalogues, the definitions fingerprint and then the
 * files, all read with a single keep set. Counts, months, clashes and failed rows gather in a
 * Summary, which main() prints before it opens the store again for its totals.
 */
#include "core/store/migrate.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <ostream>
#include <system_error>

#include <CLI/CLI.hpp>

#include "base/files.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/metadata.hpp"
#include "core/indicators/registry.hpp"
#include "core/paths.hpp"

namespace corvane::core::store::migrate {

namespace fs = std::filesystem;

// Compared with whole path components, letter case included: a folder "out" is skipped, "Out" or
// "output" is not.
const std::set<std::string> SKIP_DIRS = {"figures", "selftest",      "out",     "parsed", "inputs",
                                         "__pycache__", "fetch_scripts", "reports", "targets"};
// Entries must be lower case with their dot, because the file's suffix is lowered before the
// lookup.
const std::set<std::string> DATA_SUFFIXES = {".csv"};

namespace {

// Counted in files, failed ones included. An interrupted run loses at most the files since the
// last commit.
constexpr std::int64_t COMMIT_EVERY = 25;

constexpr const char* DESCRIPTION =
    "One-time import of the two legacy caches into the single store.\n"
    "\n"
    "The district tool has kept its exports under ~/LM-Halvern-Reports since 2021 and the EPI tool under\n"
    "~/LM-EPI-Reports since 2026. Both hold the same kind of export, fetched once and parsed twice by the\n"
    "two tools, and each holds months that the other lacks: the district archive goes back to 2021, and the\n"
    "EPI tool's raw folder holds a regional fetch for July 2026 that the district archive never received.\n"
    "So both trees are read.\n"
    "\n"
    "Nothing is deleted or changed under the older tools' folders: they are only read, so both older tools\n"
    "keep working while the store is proved against them. Duplicates are left to the store's key, never\n"
    "decided by file names: LM_202401_HISTDunor.csv and LM_202401_Dunor.csv both lie in the district\n"
    "archive, and all 10,355 rows of the first are also in the second; importing both without the key would\n"
    "double every Dunor figure for that month.\n"
    "\n"
    "Only fetched data is taken: files under the older tools' output folders (figures, reports, parsed\n"
    "caches, self-tests and the like) are skipped by folder name.\n"
    "\n"
    "    corvane-migrate --dry-run\n"
    "    corvane-migrate\n";

// Changes A to Z only. The bytes of multi-byte UTF-8 characters lie outside that range, so such
// text passes through intact.
std::string lower_ascii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The name's suffix from its last dot, unless that dot is its first or
// last character (".csv" and "data." have none).
std::string suffix_of(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {};
    return name.substr(dot);
}

// Orders paths component by component without regard to ASCII case. Comparing whole strings would
// put "a-b/x.csv" before "a/x.csv", since '-' sorts below '/'; here "a" is compared with "a-b"
// first, so the files of folder "a" come first.
bool path_less(const fs::path& a, const fs::path& b) {
    auto ia = a.begin();
    auto ib = b.begin();
    for (; ia != a.end() && ib != b.end(); ++ia, ++ib) {
        const std::string ca = lower_ascii(base::path_text(*ia));
        const std::string cb = lower_ascii(base::path_text(*ib));
        if (ca != cb) return ca < cb;
    }
    // One path ran out while all shared components were equal: the shorter one, the parent, goes
    // first.
    if ((ia == a.end()) != (ib == b.end())) return ia == a.end();
    return a < b;  // equal apart from letter case: a fixed order all the same
}

// The first `count` characters of a UTF-8 text.
std::string first_chars(const std::string& text, std::size_t count) {
    // Cutting is done on code points, since a cut on bytes could split a multi-byte character and
    // leave invalid UTF-8.
    std::u32string chars = base::to_u32(text);
    if (chars.size() <= count) return text;
    chars.resize(count);
    return base::to_utf8(chars);
}

std::string grouped(std::int64_t n) { return base::group_digits(std::to_string(n)); }

// The steady clock keeps durations right when the system time is changed during a run.
double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Lists the files below `root` that have a data suffix and lie under no skipped folder, in
// path_less order. A root that is missing or is not a folder gives an empty list, so a machine
// with only one of the trees still works.
std::vector<fs::path> candidate_files(const fs::path& root) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_regular_file()) continue;
        const fs::path& p = it->path();
        if (!DATA_SUFFIXES.contains(lower_ascii(suffix_of(base::path_text(p.filename()))))) continue;
        // Every component of the path is tested, those of the root itself included, so a root
        // lying below a folder named "reports" yields nothing.
        const bool skipped = std::any_of(p.begin(), p.end(),
                                         [](const fs::path& part) { return SKIP_DIRS.contains(base::path_text(part)); });
        if (!skipped) out.push_back(p);
    }
    // Directory iteration has no guaranteed order. Sorting makes the import order, and with it the
    // files a limit selects, the same on each run over an unchanged tree.
    std::sort(out.begin(), out.end(), path_less);
    return out;
}

Summary run(bool dry_run, std::optional<std::int64_t> limit, const std::vector<fs::path>& roots) {
    return run(dry_run, limit, roots, std::cout);
}

// With no roots given, the two legacy trees are read, district first. A dry run still creates the
// data folders and loads the catalogue, but returns before the store is opened.
Summary run(bool dry_run, std::optional<std::int64_t> limit, const std::vector<fs::path>& given_roots,
            std::ostream& out) {
    const std::vector<fs::path> roots =
        given_roots.empty() ? std::vector<fs::path>{paths::LEGACY_DISTRICT(), paths::LEGACY_EPI()} : given_roots;
    paths::ensure_dirs();
    const auto& catalogue = dhis2::metadata::load();
    // Worked out once, so that every file of the run is filtered by the same definitions.
    const importer::KeepSet keep = indicators::registry::readable_ids(catalogue.elements);

    std::vector<fs::path> work;
    for (const fs::path& root : roots) {
        std::vector<fs::path> found = candidate_files(root);
        out << "  " << base::path_text(root) << ": " << found.size() << " CSV files\n";
        work.insert(work.end(), found.begin(), found.end());
    }
    // No limit and a limit of 0 both take all files. A negative limit drops files from the end: of
    // 10 files, 3 keeps the first 3, 20 keeps all 10, -3 keeps the first 7 and -12 keeps none.
    if (limit && *limit != 0) {
        const auto size = static_cast<std::int64_t>(work.size());
        const std::int64_t keep_n = *limit > 0 ? std::min(*limit, size) : std::max<std::int64_t>(0, size + *limit);
        work.resize(static_cast<std::size_t>(keep_n));
    }

    Summary summary;
    summary.files = static_cast<std::int64_t>(work.size());
    if (dry_run) {
        summary.dry_run = true;
        return summary;
    }

    const auto start = std::chrono::steady_clock::now();
    std::set<std::string> months;
    db::open_store([&](Connection& conn) {
        importer::prepare(conn);
        const std::size_t units = dhis2::metadata::orgunit_rows().size();
        // prepare() has already committed its own rows, so the fingerprint needs the commit that
        // follows.
        db::set_meta(conn, db::FINGERPRINT_KEY, indicators::registry::fingerprint());
        conn.commit();
        const std::size_t elements = catalogue.elements.size();
        out << "  metadata: " << units << " org units, " << elements << " elements\n";
        // An empty catalogue would divide by zero. For example, 50 kept of 2,000 elements prints
        // as 2.5%.
        const double share = elements == 0 ? 0.0 : static_cast<double>(keep.size()) / elements * 100.0;
        out << "  filter:   " << grouped(static_cast<std::int64_t>(keep.size())) << " of "
            << grouped(static_cast<std::int64_t>(elements)) << " elements are read by a definition file ("
            << base::format_fixed(share, 1) << "%)\n";
        for (std::size_t i = 0; i < work.size(); ++i) {
            const std::int64_t index = static_cast<std::int64_t>(i) + 1;
            importer::ImportRow row = importer::import_file(conn, work[i], keep);
            // A failed file adds to no count and does not stop the loop; its row is kept whole for
            // the closing report.
            if (row.error) {
                summary.errors.push_back(std::move(row));
            } else {
                summary.read += row.read;
                summary.new_ += row.new_;
                months.insert(row.months.begin(), row.months.end());
                const std::string name = base::path_text(work[i].filename());
                // A clash carries only its key and two values, so the file name is stored beside
                // it for the report.
                for (auto& clash : row.clashes) summary.clashes.push_back({name, std::move(clash)});
            }
            // import_file() never commits, so the imported rows become permanent here. The second
            // test catches the last, incomplete group: 60 files commit after 25, 50 and 60.
            if (index % COMMIT_EVERY == 0 || index == summary.files) {
                conn.commit();
                out << "  [" << index << "/" << summary.files << "] " << grouped(summary.read) << " rows read, "
                    << grouped(summary.new_) << " new, " << static_cast<std::int64_t>(std::nearbyint(seconds_since(start))) << "s"
                    << std::endl;
            }
        }
    });
    // The set has dropped repeats and sorted the months, which lets main() print the front and
    // back as first and last.
    summary.months.assign(months.begin(), months.end());
    // Rounded to one decimal: 12.34 becomes 123.4, then 123, then 12.3.
    summary.seconds = std::round(seconds_since(start) * 10.0) / 10.0;
    return summary;
}

// Returns 0 on success, after the help or after a dry run, 1 when some file failed and 2 on a
// usage error.
int main(const std::vector<std::string>& args) {
    CLI::App app(DESCRIPTION, "corvane-migrate");
    // A "/..." argument is a path, never an option (CLI11 takes it for one on Windows).
    app.allow_windows_style_options(false);
    app.failure_message(importer::usage_error);
    bool dry_run = false;
    std::optional<std::int64_t> limit;
    app.add_flag("--dry-run", dry_run, "count the files that would be imported, import none");
    app.add_option("--limit", limit, "import only the first N files (for a trial run)");
    try {
        // CLI11 takes arguments from the back of the vector it is given, so they must be handed
        // over in reverse.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // The help request also arrives as a ParseError, with exit status 0. CLI11's various other
        // codes are all reduced to 2.
        const int status = app.exit(e, std::cout, std::cerr);
        return status == 0 ? 0 : 2;
    }
    std::cout << "Store: " << base::path_text(paths::store_file()) << "\n";
    const Summary summary = run(dry_run, limit);
    if (summary.dry_run) {
        std::cout << "\nDry run: " << summary.files << " files would be imported.\n";
        return 0;
    }
    std::cout << "\n"
              << summary.files << " files, " << grouped(summary.read) << " rows read, " << grouped(summary.new_)
              << " new, in " << base::format_fixed(summary.seconds.value_or(0.0), 1) << "s\n";
    if (!summary.months.empty()) {
        std::cout << "Months: " << summary.months.front() << " to " << summary.months.back() << " ("
                  << summary.months.size() << " held)\n";
    }
    if (!summary.clashes.empty()) {
        std::cout << "\n"
                  << summary.clashes.size()
                  << " repeated key(s) carried two different values; the store kept the first of each:\n";
        // Prints ten at most; the heading above carries the full count.
        for (std::size_t i = 0; i < summary.clashes.size() && i < 10; ++i) {
            const ClashRecord& c = summary.clashes[i];
            const dhis2::Clash::Key& key = c.clash.key;
            std::cout << "  " << c.file << ": (" << base::quote_text(key.element_id) << ", "
                      << base::quote_text(key.orgunit_id) << ", " << base::quote_text(key.period) << ", "
                      << base::quote_text(key.combo_id) << ") " << base::shortest_float_text(c.clash.held) << " vs "
                      << base::shortest_float_text(c.clash.found) << "\n";
        }
    }
    if (!summary.errors.empty()) {
        std::cout << "\n" << summary.errors.size() << " file(s) could not be read:\n";
        for (std::size_t i = 0; i < summary.errors.size() && i < 10; ++i) {
            const importer::ImportRow& row = summary.errors[i];
            std::cout << "  " << base::path_text(row.file.filename()) << ": " << first_chars(row.error.value_or(""), 120)
                      << "\n";
        }
        // With 13 failed files, ten are listed and this line says "and 3 more".
        if (summary.errors.size() > 10) std::cout << "  and " << summary.errors.size() - 10 << " more\n";
    }
    // These figures come from the store itself, not from the summary, so they also count what it
    // held before this run.
    db::open_store([](Connection& conn) {
        const db::StoreStats s = db::stats(conn);
        auto line = [](const char* key, const std::string& value) {
            std::string padded = key;
            // Pads short labels to 12 characters so that the values line up; a longer label would
            // be printed uncut.
            if (padded.size() < 12) padded.resize(12, ' ');
            std::cout << "  " << padded << " " << value << "\n";
        };
        line("values", grouped(s.values));
        line("rates", grouped(s.rates));
        line("elements", grouped(s.elements));
        line("orgunits", grouped(s.orgunits));
        line("months", grouped(s.months));
        line("first_month", s.first_month.value_or("None"));
        line("last_month", s.last_month.value_or("None"));
    });
    // A migration that could not read some of its files did not complete:
    // say so in the status as well as in the list above.
    return summary.errors.empty() ? 0 : 1;
}

}  // namespace corvane::core::store::migrate
