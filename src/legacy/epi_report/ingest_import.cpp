// The import: fetched files read into rows and merged into the parsed cache.
//
// What an import replaces follows from its rows alone: a value row replaces
// the cached rows of its (month, district), or of its (period, district)
// when its period is no month or week; a rate row the cached rates of its
// (period, district), so that one district's fetch leaves the other
// districts' rates alone.
//
// A previous cache in the writer's form (the one every import leaves) is
// not read into rows: the rows it keeps are copied from its file as they
// stand while the new file is written, which is most of a one-month import
// into a region's eighteen months. Any other is read whole, as the rewrite
// of the same rows gives the same bytes.
#include <algorithm>
#include <bit>
#include <fstream>
#include <memory>
#include <set>
#include <unordered_set>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/platform.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/ingest_config.hpp"
#include "legacy/epi_report/ingest_epi.hpp"
#include "legacy/epi_report/ingest_splice.hpp"

namespace corvane::legacy::epi_report::ingest_epi {

namespace detail {
Cache read_cache_file(const std::filesystem::path& file, bool lists_only);
}

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

std::uint64_t pair_key(Name a, Name b) { return (static_cast<std::uint64_t>(a) << 32) | b; }

struct Quad {
    Name a, b, c, d;
    bool operator==(const Quad&) const = default;
};

// The keys met so far among an import's rows: the positions of their rows
// in a table by open addressing, at most half full, rather than a node for
// each of a region's two million rows.
template <class Row, class KeyOf>
class KeysSeen {
public:
    KeysSeen(const std::vector<Row>& rows, KeyOf key_of)
        : rows_(rows), key_of_(key_of), slots_(std::bit_ceil(std::max<std::size_t>(16, rows.size() * 2)), 0) {}

    // True the first time the key of rows[i] is offered.
    bool insert(std::size_t i) {
        const Quad key = key_of_(rows_[i]);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = spread(key) & mask;; at = (at + 1) & mask) {
            std::uint32_t& slot = slots_[at];
            if (slot == 0) {
                slot = static_cast<std::uint32_t>(i + 1);
                return true;
            }
            if (key_of_(rows_[slot - 1]) == key) return false;
        }
    }

private:
    static std::size_t spread(const Quad& q) {
        std::uint64_t x = pair_key(q.a, q.b) * 0x9E3779B97F4A7C15ull ^ pair_key(q.c, q.d);
        x ^= x >> 31;
        x *= 0xBF58476D1CE4E5B9ull;
        x ^= x >> 29;
        return static_cast<std::size_t>(x);
    }
    const std::vector<Row>& rows_;
    KeyOf key_of_;
    std::vector<std::uint32_t> slots_;  // row position + 1; 0 is free
};

Quad rate_key(const RateRow& r) { return {r.dataset, r.metric, r.period, r.orgunit_id}; }

// The text as the import reads a file: undecodable bytes replaced, every CR
// LF and lone CR an LF; a byte-order mark stays.
std::string text_of(std::string bytes) {
    std::string text = base::is_valid_utf8(bytes) ? std::move(bytes) : base::decode_utf8_lossy(bytes);
    if (text.find('\r') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool ends_line(std::string_view text, std::size_t at) {
    // The byte before `at` closes a line break (the last byte of a
    // multi-byte break included).
    const auto c = static_cast<unsigned char>(text[at - 1]);
    if (c == '\n' || c == '\v' || c == '\f' || (c >= 0x1c && c <= 0x1e)) return true;
    if (c == 0x85) return at >= 2 && static_cast<unsigned char>(text[at - 2]) == 0xC2;
    if (c == 0xA8 || c == 0xA9)
        return at >= 3 && static_cast<unsigned char>(text[at - 3]) == 0xE2 && static_cast<unsigned char>(text[at - 2]) == 0x80;
    return false;
}

// The scope= and period= tokens of the first bundle header line.
void read_header(std::string_view text, std::set<std::string>& scopes, std::set<std::string>& periods) {
    for (std::size_t at = text.find(BUNDLE_MARKER); at != std::string_view::npos; at = text.find(BUNDLE_MARKER, at + 1)) {
        if (at > 0 && !ends_line(text, at)) continue;
        std::size_t end = at;
        while (end < text.size()) {
            const auto c = static_cast<unsigned char>(text[end]);
            if (c == '\n' || c == '\v' || c == '\f' || (c >= 0x1c && c <= 0x1e)) break;
            if (c == 0xC2 && end + 1 < text.size() && static_cast<unsigned char>(text[end + 1]) == 0x85) break;
            if (c == 0xE2 && end + 2 < text.size() && static_cast<unsigned char>(text[end + 1]) == 0x80 &&
                (static_cast<unsigned char>(text[end + 2]) == 0xA8 || static_cast<unsigned char>(text[end + 2]) == 0xA9))
                break;
            ++end;
        }
        for (const std::string& token : base::split_whitespace(text.substr(at, end - at))) {
            if (token.starts_with("scope=")) scopes.insert(token.substr(6));
            if (token.starts_with("period=")) periods.insert(token.substr(7));
        }
        return;
    }
}

std::vector<std::string> sorted_distinct(const Cache& cache, const std::vector<ValueRow>& rows,
                                         Name (Cache::*field)(const ValueRow&) const) {
    std::unordered_set<Name> seen;
    for (const ValueRow& r : rows) {
        const Name n = (cache.*field)(r);
        if (n != ABSENT && !cache.text(n).empty()) seen.insert(n);
    }
    std::vector<std::string> out;
    out.reserve(seen.size());
    for (Name n : seen) out.emplace_back(cache.text(n));
    std::sort(out.begin(), out.end());
    return out;
}

// Names met, marked by index: the districts, months and facilities of the
// merged value rows, for the header lists and the statistics.
class NamesMet {
public:
    explicit NamesMet(const Names& names) : names_(names) {}
    void add(Name name) {
        if (name >= met_.size()) met_.resize(std::max<std::size_t>(name + 1u, names_.size()), 0);
        met_[name] = 1;
    }
    // The texts marked, without the empty one, sorted.
    std::vector<std::string> sorted() const {
        std::vector<std::string> out;
        for (std::size_t n = 1; n < met_.size(); ++n)
            if (met_[n] && !names_.text(static_cast<Name>(n)).empty()) out.emplace_back(names_.text(static_cast<Name>(n)));
        std::sort(out.begin(), out.end());
        return out;
    }
    std::int64_t count() const {
        std::int64_t c = 0;
        for (std::size_t n = 1; n < met_.size(); ++n) c += met_[n] && !names_.text(static_cast<Name>(n)).empty();
        return c;
    }

private:
    const Names& names_;
    std::vector<char> met_;
};

std::vector<std::string> union_of(const std::vector<std::string>& held, const std::set<std::string>& added) {
    std::set<std::string> all(held.begin(), held.end());
    all.insert(added.begin(), added.end());
    return {all.begin(), all.end()};
}

// The previous cache. One in the writer's form is opened, its header read
// and its rows left in the file, to be copied as the new one is written.
// Any other is read whole, or is an empty one. One that cannot be read as a
// cache is not taken for empty (the import would then wipe the history it
// holds): it is moved aside, under a stamped name beside it, once the
// import's own files have all been read.
struct Previous {
    Cache cache;
    std::ifstream in;
    // What is copied is not read again, and the file goes once the new one
    // is written: the system need not keep what the copy has read of it.
    std::unique_ptr<base::ReadOnce> read_once;
    std::unique_ptr<detail::CacheSplicer> splicer;  // with `in` open, in the writer's form as far as read
    detail::CacheSplicer::Header header;
    bool unreadable = false;
    std::string why;

    void close() {
        splicer.reset();
        read_once.reset();
        if (in.is_open()) in.close();
    }
};

void read_previous_whole(const fs::path& file, Previous& p) {
    p.close();
    p.cache = Cache{};
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    try {
        p.cache = detail::read_cache_file(file, false);
    } catch (const base::ValueError& e) {
        p.cache = Cache{};
        p.unreadable = true;
        p.why = e.what();
    }
}

void open_previous(const fs::path& file, Previous& p) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    if (detail::splice_previous_cache) {
        p.in.open(file, std::ios::binary);
        if (!p.in) throw std::system_error(errno ? errno : EIO, std::generic_category(), base::path_text(file));
        p.read_once = std::make_unique<base::ReadOnce>(file);
        p.splicer = std::make_unique<detail::CacheSplicer>(p.in, p.cache.names, base::path_text(file),
                                                           [once = p.read_once.get()](std::uint64_t n) { once->behind(n); });
        try {
            p.header = p.splicer->header();
            return;
        } catch (const detail::NotWriterForm&) {
        }
    }
    read_previous_whole(file, p);
}

// This import's files read: their rows, and the scopes and periods of their
// bundle headers.
struct Incoming {
    std::vector<ValueRow> values;
    std::vector<RateRow> rates;
    std::set<std::string> scopes, bundle_periods;
};

Incoming read_incoming(const std::vector<fs::path>& paths, bool keep_raw, Names& names, ImportStats& stats) {
    Incoming in;
    ExportMemo memo(names);
    for (const fs::path& path : paths) {
        const std::string text = text_of(base::read_file(path));
        read_header(text, in.scopes, in.bundle_periods);
        auto sections = bundle_sections(text);
        const std::string file_name = base::path_text(path.filename());
        if (sections.empty()) sections.set(file_name, SectionBody(std::string_view(text)));
        for (const auto& [name, section] : sections) {
            const std::string_view body = section.text();
            std::int64_t count = 0;
            if (name.starts_with("rates_")) {
                auto rows = parse_rates(body, memo);
                count = static_cast<std::int64_t>(rows.size());
                in.rates.insert(in.rates.end(), rows.begin(), rows.end());
            } else {
                auto rows = parse_data_values(body, memo);
                count = static_cast<std::int64_t>(rows.size());
                in.values.insert(in.values.end(), rows.begin(), rows.end());
            }
            stats.sections.set(name, count);
        }
        if (keep_raw) base::copy_file_replacing(path, detail::raw_folder() / path.filename());
    }
    return in;
}

// What an import's rows replace among the cached ones.
class Replaced {
public:
    Replaced(const Cache& cache, const std::vector<ValueRow>& values, const std::vector<RateRow>& rates)
        : names_(cache.names) {
        for (const ValueRow& r : values) {
            const Name month = cache.month(r), district = cache.district(r);
            if (has_month(month)) month_keys_.insert(pair_key(month, district));
            else period_keys_.insert(pair_key(cache.period(r), district));
        }
        for (const RateRow& r : rates)
            if (r.period != ABSENT && !names_.text(r.period).empty()) rate_keys_.insert(pair_key(r.period, r.district));
    }
    // A cached value row by its (month, district), or by its (period,
    // district) when it has no month.
    bool value(Name month, Name district, Name period) const {
        return has_month(month) ? month_keys_.count(pair_key(month, district)) > 0
                                : period_keys_.count(pair_key(period, district)) > 0;
    }
    bool rate(Name period, Name district) const { return rate_keys_.count(pair_key(period, district)) > 0; }

private:
    bool has_month(Name month) const { return month != ABSENT && !names_.text(month).empty(); }
    const Names& names_;
    std::unordered_set<std::uint64_t> month_keys_, period_keys_, rate_keys_;
};

// Of an import's value rows sharing a key, the last wins; the winners keep
// their order.
std::vector<ValueRow> value_winners(const Cache& cache, const std::vector<ValueRow>& incoming) {
    const auto value_key = [&cache](const ValueRow& r) -> Quad {
        return {cache.element_id(r), r.category, cache.orgunit_id(r), cache.month(r)};
    };
    KeysSeen<ValueRow, decltype(value_key)> seen(incoming, value_key);
    std::vector<ValueRow> winners;
    for (std::size_t i = incoming.size(); i-- > 0;)
        if (seen.insert(i)) winners.push_back(incoming[i]);
    std::reverse(winners.begin(), winners.end());
    return winners;
}
// Of its rate rows sharing a key, the first.
std::vector<RateRow> rate_winners(const std::vector<RateRow>& incoming) {
    KeysSeen<RateRow, Quad (*)(const RateRow&)> seen(incoming, rate_key);
    std::vector<RateRow> winners;
    for (std::size_t i = 0; i < incoming.size(); ++i)
        if (seen.insert(i)) winners.push_back(incoming[i]);
    return winners;
}

fs::path set_aside(const fs::path& file) {
    const std::string stamp = base::format_time(base::local_time_now(), "%Y%m%d-%H%M%S");
    const fs::path target =
        base::first_free_name(file.parent_path(), base::path_from("epi_values.unreadable-" + stamp + ".json"));
    fs::rename(file, target);
    return target;
}

}  // namespace

json ImportStats::to_json() const {
    json sections_json = json::object();
    for (const auto& [name, count] : sections) sections_json[name] = count;
    json out = json::object();
    out["file"] = base::path_text(file);
    out["sections"] = std::move(sections_json);
    out["rows"] = rows;
    out["rate_rows"] = rate_rows;
    out["imported_months"] = imported_months;
    out["months"] = months;
    out["districts"] = districts;
    out["districts_missing"] = districts_missing;
    out["facilities"] = facilities;
    if (set_aside) out["set_aside"] = base::path_text(*set_aside);
    return out;
}

namespace {

// The cache's bytes through a temporary file; `before` writes rows of the
// previous cache ahead of the new ones.
void write_through(const fs::path& file, const Cache& cache, const detail::RowsBefore& values_before,
                   const detail::RowsBefore& rates_before) {
    base::write_file_atomic(file, [&](const base::ByteSink& sink) {
        const detail::Sink piece = [&](std::string_view bytes) {
            sink(bytes);
            if (detail::after_cache_piece != nullptr) detail::after_cache_piece();
        };
        detail::write_cache_after(cache, piece, values_before, rates_before);
    });
}

// The merge with the previous cache's rows copied as its file has them.
// Throws detail::NotWriterForm, the new file given up, where the file
// departs from the writer's form.
void merge_spliced(const fs::path& file, Previous& previous, Incoming& incoming,
                   const std::set<std::string>& districts_seen, ImportStats& stats) {
    Cache& cache = previous.cache;
    const Replaced replaced(cache, incoming.values, incoming.rates);
    cache.values = value_winners(cache, incoming.values);
    cache.rates = rate_winners(incoming.rates);
    // A month or a district of the previous rows stays in the header: all
    // of its rows replaced, this import holds some of its rows.
    const std::set<std::string> months(stats.imported_months.begin(), stats.imported_months.end());
    const detail::CacheSplicer::Header& header = previous.header;
    cache.months = union_of(header.months, months);
    cache.districts = union_of(header.districts, districts_seen);
    cache.scopes = union_of(header.scopes, incoming.scopes);
    cache.bundle_periods = union_of(header.bundle_periods, incoming.bundle_periods);
    cache.fixture = false;

    detail::CacheSplicer& old = *previous.splicer;
    const auto keep_value = [&](Name month, Name district, Name period) { return !replaced.value(month, district, period); };
    const auto keep_rate = [&](Name period, Name district) { return !replaced.rate(period, district); };
    write_through(
        file, cache, [&](const detail::Sink& sink) { return old.copy_values(keep_value, sink); },
        [&](const detail::Sink& sink) {
            const bool any = old.copy_rates(keep_rate, sink);
            old.finish();
            // Closed before the new file takes its place (Windows renames no open file).
            previous.in.close();
            return any;
        });
    NamesMet facilities(cache.names);
    for (Name f : old.facilities_kept()) facilities.add(f);
    for (const ValueRow& r : cache.values) facilities.add(cache.facility(r));
    stats.rows = old.values_kept() + static_cast<std::int64_t>(cache.values.size());
    stats.rate_rows = old.rates_kept() + static_cast<std::int64_t>(cache.rates.size());
    stats.facilities = facilities.count();
    previous.close();
}

// The merge with the previous cache read whole.
void merge_whole(const fs::path& file, Previous& previous, Incoming& incoming, ImportStats& stats) {
    Cache& cache = previous.cache;
    const Replaced replaced(cache, incoming.values, incoming.rates);
    NamesMet months(cache.names), districts(cache.names), facilities(cache.names);
    std::vector<ValueRow> values;
    std::vector<ValueRow> winners = value_winners(cache, incoming.values);
    incoming.values = {};
    values.reserve(cache.values.size() + winners.size());
    for (const ValueRow& r : cache.values)
        if (!replaced.value(cache.month(r), cache.district(r), cache.period(r))) values.push_back(r);
    values.insert(values.end(), winners.begin(), winners.end());
    winners = {};
    cache.values = std::move(values);
    std::vector<RateRow> rates;
    for (const RateRow& r : cache.rates)
        if (!replaced.rate(r.period, r.district)) rates.push_back(r);
    const std::vector<RateRow> rate_rows = rate_winners(incoming.rates);
    rates.insert(rates.end(), rate_rows.begin(), rate_rows.end());
    cache.rates = std::move(rates);

    for (const ValueRow& r : cache.values) {
        months.add(cache.month(r));
        districts.add(cache.district(r));
        facilities.add(cache.facility(r));
    }
    cache.months = months.sorted();
    cache.districts = districts.sorted();
    cache.scopes = union_of(cache.scopes, incoming.scopes);
    cache.bundle_periods = union_of(cache.bundle_periods, incoming.bundle_periods);
    cache.fixture = false;
    write_through(file, cache, nullptr, nullptr);
    stats.rows = static_cast<std::int64_t>(cache.values.size());
    stats.rate_rows = static_cast<std::int64_t>(cache.rates.size());
    stats.facilities = facilities.count();
}

// What this import brings, before any merge: its months and the districts
// its value rows name.
std::set<std::string> read_brought(const Cache& cache, const Incoming& incoming, ImportStats& stats) {
    std::set<std::string> districts_seen;
    for (const ValueRow& r : incoming.values) {
        const Name district = cache.district(r);
        if (district != ABSENT && !cache.text(district).empty()) districts_seen.emplace(cache.text(district));
    }
    stats.imported_months = sorted_distinct(cache, incoming.values, &Cache::month);
    return districts_seen;
}

}  // namespace

ImportStats import_paths(const std::vector<fs::path>& paths, bool keep_raw) {
    detail::ensure_dirs();
    const fs::path file = cache_file();
    Previous previous;
    open_previous(file, previous);

    ImportStats stats;
    Incoming incoming = read_incoming(paths, keep_raw, previous.cache.names, stats);
    std::set<std::string> districts_seen = read_brought(previous.cache, incoming, stats);
    bool merged = false;
    if (previous.splicer) {
        try {
            merge_spliced(file, previous, incoming, districts_seen, stats);
            merged = true;
        } catch (const detail::NotWriterForm&) {
            // Past its header, the file is in another form: read it whole,
            // and this import's files again into its names.
            read_previous_whole(file, previous);
            stats = ImportStats{};
            incoming = read_incoming(paths, false, previous.cache.names, stats);
            districts_seen = read_brought(previous.cache, incoming, stats);
        }
    }
    if (!merged) {
        if (previous.unreadable) stats.set_aside = set_aside(file);
        merge_whole(file, previous, incoming, stats);
    }

    const Cache& cache = previous.cache;
    stats.file = file;
    stats.months = cache.months;
    stats.districts = cache.districts;
    std::vector<std::string> region = detail::district_names();
    std::sort(region.begin(), region.end());
    for (const std::string& d : region)
        if (!districts_seen.count(d)) stats.districts_missing.push_back(d);
    return stats;
}

}  // namespace corvane::legacy::epi_report::ingest_epi
