#include "core/store/importer.hpp"
#include "base/platform.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <exception>
#include <stdexcept>
#include <iostream>
#include <mutex>
#include <numeric>
#include <ostream>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include <CLI/CLI.hpp>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/metadata.hpp"
#include "core/dhis2/reference.hpp"
#include "core/dhis2/reference_probe.hpp"
#include "core/indicators/registry.hpp"
#include "core/paths.hpp"
#include "core/store/migrate.hpp"

namespace corvane::core::store::importer {

namespace fs = std::filesystem;

namespace {

std::string local_stamp() { return base::format_time(base::local_time_now(), "%Y%m%d-%H%M%S"); }

double round1(double seconds) { return std::round(seconds * 10.0) / 10.0; }

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

ImportRow error_row(const fs::path& file, std::string message) {
    ImportRow row;
    row.file = file;
    row.kind = "error";
    row.error = std::move(message);
    return row;
}

bool is_six_digits(const std::string& text) {
    return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string to_lower_ascii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// ".json" (any case): a reference probe file; anything else an export.
bool is_reference_path(const fs::path& path) { return to_lower_ascii(base::path_text(path.extension())) == ".json"; }

// The writes of one file, inside a savepoint of their own: when anything
// fails part way, the file's rows and its log line are taken back before the
// error goes on, so the caller's transaction holds nothing of the file.
class FileSavepoint {
public:
    explicit FileSavepoint(Connection& conn) : conn_(conn) {
        // Inside an open transaction, so that releasing it never commits.
        if (!conn_.in_transaction()) conn_.exec("BEGIN");
        conn_.exec("SAVEPOINT import_file");
    }
    ~FileSavepoint() {
        if (!done_ && conn_.is_open()) {
            try {
                conn_.exec("ROLLBACK TO import_file; RELEASE import_file");
            } catch (...) {
                // The transaction is already gone (the engine rolled it back).
            }
        }
    }
    void release() {
        conn_.exec("RELEASE import_file");
        done_ = true;
    }
    FileSavepoint(const FileSavepoint&) = delete;
    FileSavepoint& operator=(const FileSavepoint&) = delete;

private:
    Connection& conn_;
    bool done_ = false;
};

// Reads and keeps a reference probe file; the row, or the error row.
ImportRow probe_reference(const fs::path& path) {
    dhis2::reference_probe::Summary summary;
    try {
        const std::string bytes = base::read_file(path);
        const std::string_view text = base::strip_bom(bytes);
        if (!base::is_valid_utf8(text)) {
            throw base::ValueError(base::path_text(path.filename()) + " cannot be read as UTF-8 text.");
        }
        if (!dhis2::reference_probe::is_reference_file(text)) {
            throw base::ValueError(base::path_text(path.filename()) +
                                   " is a JSON file but not an CORVANE reference file.");
        }
        summary = dhis2::reference_probe::save(text, base::path_text(path.filename()));
    } catch (const base::ValueError& e) {
        return error_row(path, e.what());
    } catch (const std::system_error& e) {
        return error_row(path, e.what());
    }
    ImportRow row;
    row.file = path;
    row.kind = "reference";
    row.read = summary.elements;
    return row;
}

void log_row(Connection& conn, const ImportRow& row) {
    db::log_import(conn, base::path_text(row.file), row.kind, row.months, row.read, row.new_);
}

ImportRow import_reference(Connection& conn, const fs::path& path) {
    ImportRow row = probe_reference(path);
    if (row.error) return row;
    FileSavepoint savepoint(conn);
    log_row(conn, row);
    savepoint.release();
    return row;
}

// The months an export's rows cover, noted as they are read.
class FileMonths {
public:
    void add(const db::DataValueRow& row) {
        // The rows of a month mostly come together.
        if (row.month && !row.month->empty() && (last_ == nullptr || *last_ != *row.month)) {
            last_ = &*values_.insert(*row.month).first;
        }
    }
    void add(const db::RateRow& row) {
        if (is_six_digits(row.period)) rates_.insert(row.period);
    }
    // A rates file covers the months of its monthly periods; a data file or
    // a bundle those of its data values (a bundle's rates add none).
    std::vector<std::string> of(const std::string& kind) const {
        const std::set<std::string>& months = kind == "reporting_rate" ? rates_ : values_;
        return {months.begin(), months.end()};
    }

private:
    std::set<std::string> values_;  // months of the data values
    std::set<std::string> rates_;   // six-digit periods of the rates
    const std::string* last_ = nullptr;
};

// Files read on a thread of their own, one after the other in their order,
// while the caller's thread writes their rows: reading (decoding, the
// file's table of keys for its repeats) no longer adds to the writes' time.
// What a file gave comes over through a queue of at most `ahead` rows: its
// rows in batches, each kind in file order, then its end, carrying its row
// (kind, months, clashes; no counts) or its error row. So the store
// receives exactly the rows, in the order, that reading and writing in turn
// would give it. For a run (`run` set), a given path that is no regular
// file ends as "no such file", each file is first copied into the run's raw
// folder when one is given and the copy read, and a ".json" file is handed
// over as a reference probe for the taker to read, as the run would take
// them one by one. An error
// that ends the run (a failed copy, an error of no file's own) comes out of
// next() once everything read before it has been taken; when the writer
// stops first, the reader is stopped at its next hand-over.
class FileReader {
public:
    struct Item {
        std::vector<db::DataValueRow> values;
        std::vector<db::RateRow> rates;
        std::optional<ImportRow> end;  // set on a file's last item
        // A reference probe file (its path in `end`), which the taker reads:
        // keeping it changes what the process holds of the reference.
        bool probe = false;
    };
    struct Run {
        std::optional<fs::path> raw_folder;
    };

    FileReader(std::vector<fs::path> files, std::optional<KeepSet> keep, std::optional<Run> run, std::size_t ahead)
        : files_(std::move(files)), keep_(std::move(keep)), run_(std::move(run)), ahead_(ahead),
          thread_([this] { read_all(); }) {}
    ~FileReader() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // The next item, or false once every file has ended.
    bool next(Item& item) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !ready_.empty() || done_; });
        if (ready_.empty()) {
            if (failed_) std::rethrow_exception(failed_);
            return false;
        }
        item = std::move(ready_.front());
        ready_.pop_front();
        queued_ -= item.values.size() + item.rates.size();
        changed_.notify_all();
        return true;
    }

private:
    static constexpr std::size_t BATCH_ROWS = 4096;
    struct Stopped {};

    void hand_over(Item&& item) {
        const std::size_t rows = item.values.size() + item.rates.size();
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return queued_ + rows <= ahead_ || queued_ == 0 || stopped_; });
        if (stopped_) throw Stopped{};
        queued_ += rows;
        ready_.push_back(std::move(item));
        changed_.notify_all();
    }

    void read_all() {
        std::exception_ptr failed;
        try {
            for (const fs::path& given : files_) read_one(given);
        } catch (const Stopped&) {
        } catch (...) {
            failed = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        failed_ = failed;
        done_ = true;
        changed_.notify_all();
    }

    void read_one(const fs::path& given) {
        fs::path path = given;
        if (run_) {
            std::error_code ec;
            if (!fs::is_regular_file(given, ec)) return end(error_row(given, "no such file"));
            if (run_->raw_folder) path = detail::keep_copy(given, *run_->raw_folder);
            if (is_reference_path(path)) {
                Item item;
                item.end.emplace().file = path;
                item.probe = true;
                return hand_over(std::move(item));
            }
        }
        Item filling;
        filling.values.reserve(BATCH_ROWS);
        FileMonths months;
        const auto added = [&] {
            if (filling.values.size() + filling.rates.size() < BATCH_ROWS) return;
            hand_over(std::move(filling));
            filling = Item();
            filling.values.reserve(BATCH_ROWS);
        };
        dhis2::ingest::RowSink sink;
        sink.value = [&](const db::DataValueRow& row) {
            months.add(row);
            filling.values.push_back(row);
            added();
        };
        sink.rate = [&](const db::RateRow& row) {
            months.add(row);
            filling.rates.push_back(row);
            added();
        };
        dhis2::ingest::StreamResult parsed;
        try {
            parsed = dhis2::ingest::for_each_value(path, keep_, sink);
        } catch (const base::ValueError& e) {
            return end(error_row(path, e.what()));
        } catch (const std::system_error& e) {
            return end(error_row(path, e.what()));
        }
        ImportRow row;
        row.file = path;
        row.kind = parsed.kind;
        row.months = months.of(parsed.kind);
        row.clashes = std::move(parsed.clashes);
        filling.end = std::move(row);
        hand_over(std::move(filling));
    }

    void end(ImportRow row) {
        Item item;
        item.end = std::move(row);
        hand_over(std::move(item));
    }

    const std::vector<fs::path> files_;
    const std::optional<KeepSet> keep_;
    const std::optional<Run> run_;
    const std::size_t ahead_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> ready_;
    std::size_t queued_ = 0;  // rows in ready_
    bool done_ = false;       // the reader has ended
    bool stopped_ = false;    // the writer wants no more
    std::exception_ptr failed_;
    std::thread thread_;  // last: it starts once everything above stands
};

ImportRow import_export(Connection& conn, const fs::path& path, const std::optional<KeepSet>& keep) {
    // The export is read once and its rows written as they are read, inside
    // the file's savepoint: a refusal or read error (raised before the first
    // row) leaves nothing written; any later failure takes the file's rows
    // back with the savepoint.
    FileSavepoint savepoint(conn);
    db::ValueWriter values(conn);
    db::RateWriter rates(conn);
    FileReader reader({path}, keep, std::nullopt, 8 * 4096);
    FileReader::Item item;
    while (reader.next(item)) {
        for (const db::DataValueRow& row : item.values) values.add(row);
        for (const db::RateRow& row : item.rates) rates.add(row);
        if (!item.end) continue;
        if (item.end->error) return std::move(*item.end);
        const db::WriteCount v = values.finish();
        const db::WriteCount r = rates.finish();
        ImportRow row = std::move(*item.end);
        row.read = v.offered + r.offered;
        row.new_ = v.added + r.added;
        log_row(conn, row);
        savepoint.release();
        return row;
    }
    throw std::logic_error("the export reader ended without the file's end");
}

// The files of a run are written in groups of whole files, a group's data
// values in key order once all of its files are read. The table is
// clustered on its key, which leads with the element, while exports come a
// district and a month at a time: one file's rows lie all over the table,
// and once a store of the region's size outgrows the page cache each file
// wrote most of its pages again. In key order a group passes over the
// table once. The files are read ahead on the reader's thread, up to about
// a group's rows, while a group is written.
// What the store receives is what writing the files in turn gives it: rows
// of one key keep their file order (the later one wins), and the file that
// counts a key as new is the one whose row came first. A file that fails to
// read adds nothing to the group. A file larger than a group is written on
// its own, in sorted chunks inside its own savepoint, after the files
// before it. The import-log lines are written with their group, in file
// order.
std::size_t group_rows = std::size_t{1} << 19;

class GroupedImport {
public:
    GroupedImport(Connection& conn, std::vector<ImportRow>& rows) : conn_(conn), rows_(rows) {}

    // Reads every file of `reader` into groups, writes each group when it
    // is full, and appends each file's row to `rows`; a row's counts are in
    // once its group is written (finish() at the latest).
    void read(FileReader& reader) {
        FileReader::Item item;
        while (reader.next(item)) {
            take(item);
            if (item.probe) item.end = probe_reference(item.end->file);
            if (item.end) end_file(std::move(*item.end));
        }
    }

    // Writes what the group holds.
    void finish() { write_group(values_.size()); }

private:
    // The rows of an item of the file being read. A file that outgrows the
    // group has the files before it written, then goes on alone.
    void take(FileReader::Item& item) {
        for (db::DataValueRow& row : item.values) values_.push_back(std::move(row));
        for (db::RateRow& row : item.rates) rates_.push_back(std::move(row));
        if (values_.size() < group_rows) return;
        if (!alone_) {
            write_group(first_);
            first_ = 0;
            alone_.emplace(conn_);
        }
        write_alone();
    }

    void write_alone() {
        alone_written_ += static_cast<std::int64_t>(values_.size());
        write_sorted(values_.size(), [&](std::size_t) { ++alone_added_; });
        values_.clear();
    }

    // The end of the file being read, with its row.
    void end_file(ImportRow row) {
        if (row.error) {
            // Nothing of the file stays in the group, nor in the store.
            values_.resize(first_);
            alone_.reset();
        } else if (alone_) {
            write_alone();
            const db::WriteCount r = db::put_rates(conn_, rates_);
            row.read = alone_written_ + r.offered;
            row.new_ = alone_added_ + r.added;
            log_row(conn_, row);
            alone_->release();
            alone_.reset();
        } else {
            pending_.push_back({rows_.size(), first_, values_.size(), std::move(rates_)});
        }
        rows_.push_back(std::move(row));
        first_ = values_.size();
        rates_.clear();
        alone_written_ = 0;
        alone_added_ = 0;
    }

    // A file read into the group: its row, its data values
    // (values_[first, end)) and its rates.
    struct Pending {
        std::size_t row = 0;
        std::size_t first = 0, end = 0;
        std::vector<db::RateRow> rates;
    };

    // Writes values_[0, end) in key order, rows of one key in their order;
    // `added(i)` for each row whose key the store did not hold.
    template <class Added>
    void write_sorted(std::size_t end, Added&& added) {
        db::ValueWriter writer(conn_);
        for (const std::uint32_t i : key_order(end)) {
            if (writer.add(values_[i])) added(i);
        }
        writer.finish();
    }

    // The positions of values_[0, end) in key order (element, org unit,
    // period, combination, each compared as the store compares texts), equal
    // keys in their order. Each field's distinct texts are ranked first, so
    // that the sort compares one number per row instead of four texts.
    std::vector<std::uint32_t> key_order(std::size_t end) const {
        using Field = std::string db::DataValueRow::*;
        static constexpr std::array<Field, 4> FIELDS = {&db::DataValueRow::element_id, &db::DataValueRow::orgunit_id,
                                                        &db::DataValueRow::period, &db::DataValueRow::combo_id};
        std::vector<std::uint64_t> keys(end, 0);
        unsigned shift = 64;
        for (const Field field : FIELDS) {
            std::unordered_map<std::string_view, std::uint32_t> rank;
            for (std::size_t i = 0; i < end; ++i) rank.emplace(values_[i].*field, 0);
            std::vector<std::string_view> texts;
            texts.reserve(rank.size());
            for (const auto& [text, unused] : rank) texts.push_back(text);
            std::sort(texts.begin(), texts.end());
            for (std::uint32_t r = 0; r < texts.size(); ++r) rank[texts[r]] = r;
            unsigned bits = 1;
            while ((std::uint64_t{1} << bits) < texts.size()) ++bits;
            if (bits > shift) return text_order(end);  // more distinct texts than a key holds
            shift -= bits;
            for (std::size_t i = 0; i < end; ++i) keys[i] |= std::uint64_t{rank.find(values_[i].*field)->second} << shift;
        }
        std::vector<std::uint32_t> order(end);
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
        return order;
    }

    std::vector<std::uint32_t> text_order(std::size_t end) const {
        std::vector<std::uint32_t> order(end);
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            const db::DataValueRow& x = values_[a];
            const db::DataValueRow& y = values_[b];
            if (const int c = x.element_id.compare(y.element_id); c != 0) return c < 0;
            if (const int c = x.orgunit_id.compare(y.orgunit_id); c != 0) return c < 0;
            if (const int c = x.period.compare(y.period); c != 0) return c < 0;
            return x.combo_id < y.combo_id;
        });
        return order;
    }

    // Writes the files read so far, whose values are values_[0, end).
    void write_group(std::size_t end) {
        if (pending_.empty()) return;
        FileSavepoint savepoint(conn_);
        std::vector<std::uint32_t> owner(end);
        for (std::size_t p = 0; p < pending_.size(); ++p) {
            std::fill(owner.begin() + static_cast<std::ptrdiff_t>(pending_[p].first),
                      owner.begin() + static_cast<std::ptrdiff_t>(pending_[p].end), static_cast<std::uint32_t>(p));
        }
        std::vector<std::int64_t> added(pending_.size(), 0);
        write_sorted(end, [&](std::size_t i) { ++added[owner[i]]; });
        for (std::size_t p = 0; p < pending_.size(); ++p) {
            Pending& file = pending_[p];
            ImportRow& row = rows_[file.row];
            if (row.kind != "reference") {
                const db::WriteCount r = db::put_rates(conn_, file.rates);
                row.read = static_cast<std::int64_t>(file.end - file.first) + r.offered;
                row.new_ = added[p] + r.added;
            }
            log_row(conn_, row);
        }
        savepoint.release();
        values_.erase(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(end));
        pending_.clear();
    }

    Connection& conn_;
    std::vector<ImportRow>& rows_;
    std::vector<db::DataValueRow> values_;
    std::vector<Pending> pending_;
    // The file being read: where its values begin, its rates, and once it
    // writes alone its savepoint and what it wrote.
    std::size_t first_ = 0;
    std::vector<db::RateRow> rates_;
    std::optional<FileSavepoint> alone_;
    std::int64_t alone_written_ = 0;
    std::int64_t alone_added_ = 0;
};

// The first `count` characters of a UTF-8 text.
std::string first_chars(const std::string& text, std::size_t count) {
    std::u32string chars = base::to_u32(text);
    if (chars.size() <= count) return text;
    chars.resize(count);
    return base::to_utf8(chars);
}

}  // namespace

std::string usage_error(const CLI::App* app, const CLI::Error& e) {
    // The usage line of the help, then the reason.
    const std::string help = app->help();
    std::string usage;
    const std::size_t at = help.find("Usage:");
    if (at != std::string::npos) usage = help.substr(at, help.find('\n', at) - at) + "\n";
    return usage + app->get_name() + ": error: " + e.what() + "\n";
}

std::optional<int> parse_command(CLI::App& app, const std::vector<std::string>& args, std::ostream& out,
                                 std::ostream& err) {
    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e, out, err);
        err << usage_error(&app, e);
        return 2;
    }
    return std::nullopt;
}

namespace detail {

fs::path keep_copy(const fs::path& source, const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path target = base::first_free_name(folder, source.filename());
    // copy_file keeps the bytes and the permission bits; the modification
    // time is carried over after.
    fs::copy_file(source, target, fs::copy_options::none);
    fs::last_write_time(target, fs::last_write_time(source));
    fs::permissions(target, fs::status(source).permissions(), fs::perm_options::replace);
    return target;
}

std::size_t set_group_rows(std::size_t rows) { return std::exchange(group_rows, std::max<std::size_t>(rows, 1)); }

}  // namespace detail

KeepSet keep_set() {
    const auto& catalogue = dhis2::metadata::load();
    return indicators::registry::readable_ids(catalogue.elements);
}

void prepare(Connection& conn) {
    const auto& catalogue = dhis2::metadata::load();
    const std::vector<db::OrgUnitRow> units = dhis2::metadata::orgunit_rows();
    db::put_orgunits(conn, units);
    db::put_elements(conn, catalogue.elements);
    db::put_combos(conn, catalogue.combos);
    conn.commit();
}

std::map<std::string, std::vector<std::string>> missing_districts(Connection& conn,
                                                                  std::span<const std::string> months) {
    const db::CoverageMap coverage = db::coverage_map(conn);
    const std::vector<std::string> districts = dhis2::reference::district_names();
    std::map<std::string, std::vector<std::string>> out;
    for (const std::string& month : std::set<std::string>(months.begin(), months.end())) {
        std::vector<std::string>& lacking = out[month];
        const auto held = coverage.find(month);
        for (const std::string& district : districts) {
            if (held == coverage.end() ||
                std::find(held->second.begin(), held->second.end(), district) == held->second.end()) {
                lacking.push_back(district);
            }
        }
    }
    return out;
}

ImportRow import_file(Connection& conn, const fs::path& path, const std::optional<KeepSet>& keep) {
    if (is_reference_path(path)) return import_reference(conn, path);
    return import_export(conn, path, keep);
}

ImportRecord import_files(const std::vector<fs::path>& files, bool keep_raw) {
    paths::ensure_dirs();
    const KeepSet keep = keep_set();
    const fs::path run_folder = paths::raw_dir() / local_stamp();
    const auto start = std::chrono::steady_clock::now();

    ImportRecord record;
    db::open_store([&](Connection& conn) {
        prepare(conn);
        if (!db::get_meta(conn, db::FINGERPRINT_KEY)) {
            db::set_meta(conn, db::FINGERPRINT_KEY, indicators::registry::fingerprint());
        }
        db::DeferredIndexes indexes(conn);
        GroupedImport group(conn, record.files);
        FileReader reader(files, keep, FileReader::Run{keep_raw ? std::optional(run_folder) : std::nullopt},
                          group_rows);
        group.read(reader);
        group.finish();
        indexes.finish();
        conn.commit();
        std::set<std::string> months;
        for (const ImportRow& row : record.files) months.insert(row.months.begin(), row.months.end());
        record.months.assign(months.begin(), months.end());
        for (auto& [month, lacking] : missing_districts(conn, record.months)) {
            if (!lacking.empty()) record.missing.emplace(month, std::move(lacking));
        }
    });
    for (std::size_t i = 0; i < record.files.size(); ++i) {
        const ImportRow& row = record.files[i];
        record.read += row.read;
        record.new_ += row.new_;
        if (row.error) record.errors.push_back(i);
    }
    if (keep_raw) record.raw_folder = run_folder;
    record.seconds = round1(seconds_since(start));
    return record;
}

ImportRecord reimport() {
    // Oldest data first, so that on a key held twice the newer value is
    // the one kept: the older tools' trees (whose history predates this
    // store), then the raw copies, stamped folder by stamped folder.
    std::vector<fs::path> files = migrate::candidate_files(paths::LEGACY_DISTRICT());
    for (fs::path& p : migrate::candidate_files(paths::LEGACY_EPI())) files.push_back(std::move(p));

    std::vector<fs::path> raw;
    std::error_code ec;
    const fs::path raw_root = paths::raw_dir();
    if (fs::is_directory(raw_root, ec)) {
        for (auto it = fs::recursive_directory_iterator(raw_root); it != fs::recursive_directory_iterator(); ++it) {
            // Names matching *.csv as the platform matches names (case kept).
            if (it->is_regular_file() && base::name_has_suffix(base::path_text(it->path().filename()), ".csv")) {
                raw.push_back(it->path());
            }
        }
    }
    std::sort(raw.begin(), raw.end());
    files.insert(files.end(), raw.begin(), raw.end());

    ImportRecord record = import_files(files, false);
    db::open_store([](Connection& conn) {
        db::set_meta(conn, db::FINGERPRINT_KEY, indicators::registry::fingerprint());
    });
    return record;
}

void print_record(const ImportRecord& record, std::ostream& out) {
    for (const ImportRow& row : record.files) {
        const std::string name = base::path_text(row.file.filename());
        if (row.error) {
            out << "  FAILED  " << name << ": " << first_chars(*row.error, 140) << "\n";
        } else if (row.kind == "reference") {
            out << "  kept    " << name << ": reference metadata for " << row.read << " elements\n";
        } else {
            out << "  ok      " << name << ": " << base::group_digits(std::to_string(row.read)) << " rows, "
                << base::group_digits(std::to_string(row.new_)) << " new, " << row.kind << ", ";
            if (row.months.empty()) {
                out << "no months";
            } else {
                out << row.months.front() << ".." << row.months.back();
            }
            out << "\n";
        }
    }
    out << "\n"
        << record.files.size() << " file(s), " << base::group_digits(std::to_string(record.read)) << " rows read, "
        << base::group_digits(std::to_string(record.new_)) << " new, in " << base::format_fixed(record.seconds, 1)
        << "s\n";
    std::error_code ec;
    if (record.raw_folder && fs::is_directory(*record.raw_folder, ec)) {
        out << "Raw copies kept in " << base::path_text(*record.raw_folder) << "\n";
    }
    for (const auto& [month, districts] : record.missing) {
        out << "  " << month << ": the store still holds no data for " << districts.size() << " district(s): ";
        for (std::size_t i = 0; i < districts.size(); ++i) out << (i == 0 ? "" : ", ") << districts[i];
        out << "\n";
    }
}

int main(const std::vector<std::string>& args) {
    CLI::App app("Import fetched DHIS2 files.", "corvane-import");
    // A "/..." argument is a path, never an option (CLI11 takes it for one on Windows).
    app.allow_windows_style_options(false);
    app.failure_message(usage_error);
    std::vector<std::string> files;
    bool reimport_flag = false;
    app.add_option("files", files, "paths of fetched DHIS2 export files");
    app.add_flag("--reimport", reimport_flag, "read every kept raw file again under current definitions");
    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
        if (!reimport_flag && files.empty()) {
            throw CLI::ValidationError("name the files to import, or pass --reimport");
        }
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e, std::cout, std::cerr);
        return status == 0 ? 0 : 2;
    }
    ImportRecord record;
    if (reimport_flag) {
        record = reimport();
    } else {
        std::vector<fs::path> paths;
        for (const std::string& f : files) paths.push_back(base::path_from(f));
        record = import_files(paths, true);
    }
    print_record(record, std::cout);
    std::cout.flush();
    return record.errors.empty() ? 0 : 1;
}

}  // namespace corvane::core::store::importer
