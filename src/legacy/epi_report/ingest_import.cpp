// The import: fetched files read into rows and merged into the parsed cache.
//
// What an import replaces follows from its rows alone: a value row replaces
// the cached rows of its (month, district), or of its (period, district)
// when its period is no month or week; a rate row the cached rates of its
// (period, district), so that one district's fetch leaves the other
// districts' rates alone.
#include <algorithm>
#include <bit>
#include <set>
#include <unordered_set>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/platform.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/ingest_config.hpp"
#include "legacy/epi_report/ingest_epi.hpp"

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

std::vector<std::string> union_of(const std::vector<std::string>& held, const std::set<std::string>& added) {
    std::set<std::string> all(held.begin(), held.end());
    all.insert(added.begin(), added.end());
    return {all.begin(), all.end()};
}

// The previous cache, or an empty one. One that cannot be read as a cache
// is not taken for empty (the import would then wipe the history it holds):
// it is moved aside, under a stamped name beside it, once the import's own
// files have all been read.
struct Previous {
    Cache cache;
    bool unreadable = false;
    std::string why;
};

Previous read_previous(const fs::path& file) {
    Previous p;
    std::error_code ec;
    if (!fs::exists(file, ec)) return p;
    try {
        p.cache = detail::read_cache_file(file, false);
    } catch (const base::ValueError& e) {
        p.cache = Cache{};
        p.unreadable = true;
        p.why = e.what();
    }
    return p;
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

ImportStats import_paths(const std::vector<fs::path>& paths, bool keep_raw) {
    detail::ensure_dirs();
    const fs::path file = cache_file();
    Previous previous = read_previous(file);
    Cache& cache = previous.cache;
    Names& names = cache.names;

    ImportStats stats;
    std::vector<ValueRow> incoming;
    std::vector<RateRow> incoming_rates;
    std::set<std::string> scopes, bundle_periods;
    ExportMemo memo(names);
    for (const fs::path& path : paths) {
        const std::string text = text_of(base::read_file(path));
        read_header(text, scopes, bundle_periods);
        auto sections = bundle_sections(text);
        const std::string file_name = base::path_text(path.filename());
        if (sections.empty()) sections.set(file_name, SectionBody(std::string_view(text)));
        for (const auto& [name, section] : sections) {
            const std::string_view body = section.text();
            std::int64_t count = 0;
            if (name.starts_with("rates_")) {
                auto rows = parse_rates(body, memo);
                count = static_cast<std::int64_t>(rows.size());
                incoming_rates.insert(incoming_rates.end(), rows.begin(), rows.end());
            } else {
                auto rows = parse_data_values(body, memo);
                count = static_cast<std::int64_t>(rows.size());
                incoming.insert(incoming.end(), rows.begin(), rows.end());
            }
            stats.sections.set(name, count);
        }
        if (keep_raw) base::copy_file_replacing(path, detail::raw_folder() / path.filename());
    }
    if (previous.unreadable) stats.set_aside = set_aside(file);

    // What this import brings.
    std::unordered_set<std::uint64_t> month_keys, period_keys;
    std::set<std::string> districts_seen;
    for (const ValueRow& r : incoming) {
        const Name month = cache.month(r), district = cache.district(r);
        if (month != ABSENT && !names.text(month).empty()) {
            month_keys.insert(pair_key(month, district));
        } else {
            period_keys.insert(pair_key(cache.period(r), district));
        }
        if (district != ABSENT && !names.text(district).empty()) districts_seen.emplace(names.text(district));
    }
    stats.imported_months = sorted_distinct(cache, incoming, &Cache::month);

    // Values: the cached rows of other pairs, then this import's rows, the
    // last of each key winning, in their order.
    std::vector<ValueRow> values;
    values.reserve(cache.values.size() + incoming.size());
    for (const ValueRow& r : cache.values) {
        const Name month = cache.month(r), district = cache.district(r);
        const bool has_month = month != ABSENT && !names.text(month).empty();
        const bool replaced = has_month ? month_keys.count(pair_key(month, district)) > 0
                                        : period_keys.count(pair_key(cache.period(r), district)) > 0;
        if (!replaced) values.push_back(r);
    }
    {
        const auto value_key = [&cache](const ValueRow& r) -> Quad {
            return {cache.element_id(r), r.category, cache.orgunit_id(r), cache.month(r)};
        };
        KeysSeen<ValueRow, decltype(value_key)> seen(incoming, value_key);
        std::vector<ValueRow> winners;
        for (std::size_t i = incoming.size(); i-- > 0;)
            if (seen.insert(i)) winners.push_back(incoming[i]);
        values.insert(values.end(), winners.rbegin(), winners.rend());
    }
    incoming = {};
    cache.values = std::move(values);

    // Rates: the cached rows of other (period, district) pairs, then this
    // import's rows, the first of each key winning.
    std::unordered_set<std::uint64_t> rate_keys;
    for (const RateRow& r : incoming_rates)
        if (r.period != ABSENT && !names.text(r.period).empty()) rate_keys.insert(pair_key(r.period, r.district));
    std::vector<RateRow> rates;
    for (const RateRow& r : cache.rates)
        if (!rate_keys.count(pair_key(r.period, r.district))) rates.push_back(r);
    {
        KeysSeen<RateRow, Quad (*)(const RateRow&)> seen(incoming_rates, rate_key);
        for (std::size_t i = 0; i < incoming_rates.size(); ++i)
            if (seen.insert(i)) rates.push_back(incoming_rates[i]);
    }
    cache.rates = std::move(rates);

    cache.months = sorted_distinct(cache, cache.values, &Cache::month);
    cache.districts = sorted_distinct(cache, cache.values, &Cache::district);
    cache.scopes = union_of(cache.scopes, scopes);
    cache.bundle_periods = union_of(cache.bundle_periods, bundle_periods);
    cache.fixture = false;
    base::write_file_atomic(file, [&](const base::ByteSink& sink) {
        write_cache(cache, [&](std::string_view piece) {
            sink(piece);
            if (detail::after_cache_piece != nullptr) detail::after_cache_piece();
        });
    });

    stats.file = file;
    stats.rows = static_cast<std::int64_t>(cache.values.size());
    stats.rate_rows = static_cast<std::int64_t>(cache.rates.size());
    stats.months = cache.months;
    stats.districts = cache.districts;
    std::unordered_set<Name> facilities;
    for (const ValueRow& r : cache.values) {
        const Name facility = cache.facility(r);
        if (facility != ABSENT && !names.text(facility).empty()) facilities.insert(facility);
    }
    stats.facilities = static_cast<std::int64_t>(facilities.size());
    std::vector<std::string> region = detail::district_names();
    std::sort(region.begin(), region.end());
    for (const std::string& d : region)
        if (!districts_seen.count(d)) stats.districts_missing.push_back(d);
    return stats;
}

}  // namespace corvane::legacy::epi_report::ingest_epi
