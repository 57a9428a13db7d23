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
#include "base/pytext.hpp"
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

// An export read on a thread of its own while the caller's thread writes
// its rows: reading (decoding, the file's table of keys for its repeats) is
// about a sixth of a file's work, and beside the writes it no longer adds
// to their time. Rows come over in batches through
// a short queue, each kind in file order, so the store receives exactly the
// rows, in the order, that reading and writing in turn would give it. The
// reader's error (a refused file, a read error) comes out of finish() once
// the rows read before it have been taken; when the writer stops first, the
// reader is stopped at its next batch.
class ExportReader {
public:
    struct Batch {
        std::vector<db::DataValueRow> values;
        std::vector<db::RateRow> rates;
    };

    ExportReader(const fs::path& path, const std::optional<KeepSet>& keep)
        : thread_([this, path, &keep] { read(path, keep); }) {}
    ~ExportReader() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    ExportReader(const ExportReader&) = delete;
    ExportReader& operator=(const ExportReader&) = delete;

    // The next batch, or false once every batch has been taken.
    bool next(Batch& batch) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !ready_.empty() || done_; });
        if (ready_.empty()) return false;
        batch = std::move(ready_.front());
        ready_.pop_front();
        changed_.notify_all();
        return true;
    }
    // After the last batch: what the file gave, or the reader's error.
    dhis2::ingest::StreamResult finish() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_; });
        if (failed_) std::rethrow_exception(failed_);
        return std::move(result_);
    }

private:
    static constexpr std::size_t BATCH_ROWS = 4096;
    static constexpr std::size_t BATCHES_AHEAD = 8;
    struct Stopped {};

    void read(const fs::path& path, const std::optional<KeepSet>& keep) {
        Batch filling;
        filling.values.reserve(BATCH_ROWS);
        const auto hand_over = [&] {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return ready_.size() < BATCHES_AHEAD || stopped_; });
            if (stopped_) throw Stopped{};
            ready_.push_back(std::move(filling));
            filling = Batch();
            filling.values.reserve(BATCH_ROWS);
            changed_.notify_all();
        };
        const auto added = [&] {
            if (filling.values.size() + filling.rates.size() >= BATCH_ROWS) hand_over();
        };
        dhis2::ingest::RowSink sink;
        sink.value = [&](const db::DataValueRow& row) {
            filling.values.push_back(row);
            added();
        };
        sink.rate = [&](const db::RateRow& row) {
            filling.rates.push_back(row);
            added();
        };
        std::exception_ptr failed;
        dhis2::ingest::StreamResult result;
        try {
            result = dhis2::ingest::for_each_value(path, keep, sink);
            if (!filling.values.empty() || !filling.rates.empty()) hand_over();
        } catch (const Stopped&) {
        } catch (...) {
            failed = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        result_ = std::move(result);
        failed_ = failed;
        done_ = true;
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> ready_;
    bool done_ = false;     // the reader has ended
    bool stopped_ = false;  // the writer wants no more batches
    dhis2::ingest::StreamResult result_;
    std::exception_ptr failed_;
    std::thread thread_;  // last: it starts once everything above stands
};

// Reads an export on its reader thread, handing each batch to `take` on
// this thread; what the file gave besides its rows.
template <class Take>
dhis2::ingest::StreamResult read_export(const fs::path& path, const std::optional<KeepSet>& keep, Take&& take) {
    ExportReader reader(path, keep);
    ExportReader::Batch batch;
    while (reader.next(batch)) take(batch);
    return reader.finish();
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

// The row of an export read, before its counts.
ImportRow export_row(const fs::path& path, dhis2::ingest::StreamResult& parsed, const FileMonths& months) {
    ImportRow row;
    row.file = path;
    row.kind = parsed.kind;
    row.months = months.of(parsed.kind);
    row.clashes = std::move(parsed.clashes);
    return row;
}

ImportRow import_export(Connection& conn, const fs::path& path, const std::optional<KeepSet>& keep) {
    // The export is read once and its rows written as they are read, inside
    // the file's savepoint: a refusal or read error (raised before the first
    // row) leaves nothing written; any later failure takes the file's rows
    // back with the savepoint.
    FileSavepoint savepoint(conn);
    db::ValueWriter values(conn);
    db::RateWriter rates(conn);
    FileMonths months;
    dhis2::ingest::StreamResult parsed;
    try {
        parsed = read_export(path, keep, [&](const ExportReader::Batch& batch) {
            for (const db::DataValueRow& row : batch.values) {
                values.add(row);
                months.add(row);
            }
            for (const db::RateRow& row : batch.rates) {
                rates.add(row);
                months.add(row);
            }
        });
    } catch (const base::ValueError& e) {
        return error_row(path, e.what());
    } catch (const std::system_error& e) {
        return error_row(path, e.what());
    }
    const db::WriteCount v = values.finish();
    const db::WriteCount r = rates.finish();
    ImportRow row = export_row(path, parsed, months);
    row.read = v.offered + r.offered;
    row.new_ = v.added + r.added;
    log_row(conn, row);
    savepoint.release();
    return row;
}

// The files of a run are written in groups of whole files, a group's data
// values in key order once all of its files are read. The table is
// clustered on its key, which leads with the element, while exports come a
// district and a month at a time: one file's rows lie all over the table,
// and once a store of the region's size outgrows the page cache each file
// wrote most of its pages again. In key order a group passes over the
// table once.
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
    GroupedImport(Connection& conn, std::optional<KeepSet> keep, std::vector<ImportRow>& rows)
        : conn_(conn), keep_(std::move(keep)), rows_(rows) {}

    // Reads `path` into the group and appends its row to `rows`; the row's
    // counts are in once its group is written (finish() at the latest).
    void add(const fs::path& path) {
        if (is_reference_path(path)) {
            ImportRow row = probe_reference(path);
            if (!row.error) pending_.push_back({rows_.size(), values_.size(), values_.size(), {}});
            rows_.push_back(std::move(row));
            return;
        }
        std::size_t first = values_.size();
        std::vector<db::RateRow> rates;
        FileMonths months;
        std::optional<FileSavepoint> alone;  // the file outgrew the group
        std::vector<std::int64_t> added(1, 0);
        std::int64_t written = 0;
        dhis2::ingest::StreamResult parsed;
        try {
            parsed = read_export(path, keep_, [&](ExportReader::Batch& batch) {
                for (db::DataValueRow& row : batch.values) {
                    months.add(row);
                    values_.push_back(std::move(row));
                }
                for (db::RateRow& row : batch.rates) {
                    months.add(row);
                    rates.push_back(std::move(row));
                }
                if (values_.size() < group_rows) return;
                if (!alone) {
                    write_group(first);
                    first = 0;
                    alone.emplace(conn_);
                }
                written += static_cast<std::int64_t>(values_.size());
                write_sorted(values_.size(), [&](std::size_t) { ++added[0]; });
                values_.clear();
            });
        } catch (const base::ValueError& e) {
            values_.resize(first);
            rows_.push_back(error_row(path, e.what()));
            return;
        } catch (const std::system_error& e) {
            values_.resize(first);
            rows_.push_back(error_row(path, e.what()));
            return;
        }
        ImportRow row = export_row(path, parsed, months);
        if (alone) {
            written += static_cast<std::int64_t>(values_.size());
            write_sorted(values_.size(), [&](std::size_t) { ++added[0]; });
            values_.clear();
            const db::WriteCount r = db::put_rates(conn_, rates);
            row.read = written + r.offered;
            row.new_ = added[0] + r.added;
            log_row(conn_, row);
            alone->release();
            rows_.push_back(std::move(row));
            return;
        }
        pending_.push_back({rows_.size(), first, values_.size(), std::move(rates)});
        rows_.push_back(std::move(row));
        if (values_.size() >= group_rows) write_group(values_.size());
    }

    // Writes what the group holds.
    void finish() { write_group(values_.size()); }

private:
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
    const std::optional<KeepSet> keep_;
    std::vector<ImportRow>& rows_;
    std::vector<db::DataValueRow> values_;
    std::vector<Pending> pending_;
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
        GroupedImport group(conn, keep, record.files);
        for (const fs::path& given : files) {
            std::error_code ec;
            if (!fs::is_regular_file(given, ec)) {
                record.files.push_back(error_row(given, "no such file"));
                continue;
            }
            group.add(keep_raw ? detail::keep_copy(given, run_folder) : given);
        }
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
