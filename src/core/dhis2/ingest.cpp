#include "core/dhis2/ingest.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "base/csv.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/text_forms.hpp"
#include "base/text_hash.hpp"
#include "base/unicode.hpp"
#include "core/periods.hpp"

namespace corvane::core::dhis2::ingest {

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";

// ------------------------------------------------------------ white space

inline bool ascii_space(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1c && c <= 0x1f);
}

// Decodes the code point that starts at s[i] (a lead byte >= 0xC0); returns
// its length in `len`, or 0 for a bad sequence.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t& len) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (n == 0 || i + n > s.size()) {
        len = 0;
        return 0;
    }
    char32_t cp = c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            len = 0;
            return 0;
        }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    len = n;
    return cp;
}

std::string_view lstrip_view(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (!ascii_space(c)) break;
            ++i;
            continue;
        }
        std::size_t len = 0;
        const char32_t cp = decode_at(s, i, len);
        if (len == 0 || !base::is_space(cp)) break;
        i += len;
    }
    return s.substr(i);
}

std::string_view rstrip_view(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0) {
        const auto c = static_cast<unsigned char>(s[end - 1]);
        if (c < 0x80) {
            if (!ascii_space(c)) break;
            --end;
            continue;
        }
        // Back to the lead byte of the last character.
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && end - start < 4) --start;
        std::size_t len = 0;
        const char32_t cp = decode_at(s, start, len);
        if (len == 0 || start + len != end || !base::is_space(cp)) break;
        end = start;
    }
    return s.substr(0, end);
}

inline std::string_view strip_view(std::string_view s) {
    // Fast exit for the usual cell with nothing around it.
    if (s.empty()) return s;
    const auto f = static_cast<unsigned char>(s.front());
    const auto b = static_cast<unsigned char>(s.back());
    if (f > ' ' && f < 0x80 && b > ' ' && b < 0x80) return s;
    return rstrip_view(lstrip_view(s));
}

std::string_view skip_boms(std::string_view text) {
    while (text.substr(0, BOM.size()) == BOM) text.remove_prefix(BOM.size());
    return text;
}

// UTF-8 validity, with a fast pass over the ASCII text exports mostly are.
bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if ((word & 0x8080808080808080ULL) != 0) break;
        i += 8;
    }
    while (i < n && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    // Everything before i is ASCII, so i starts a character.
    return i == n || base::is_valid_utf8(s.substr(i));
}

// ------------------------------------------------------------ lines

// Length of the line break starting at s[i], 0 when none: the breaks
// that end a line of an export's text (LF, CR, CR LF, VT, FF, FS, GS,
// RS, NEL, LS, PS).
inline std::size_t break_at(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    switch (c) {
    case '\n': case 0x0b: case 0x0c: case 0x1c: case 0x1d: case 0x1e:
        return 1;
    case '\r':
        return (i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
    case 0xC2:
        return (i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85) ? 2 : 0;
    case 0xE2:
        return (i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
                (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9))
                   ? 3
                   : 0;
    default:
        return 0;
    }
}

// Calls fn(line) for every line of the text, breaks removed; no empty line
// after a final break.
template <class Fn>
void for_each_line(std::string_view s, Fn&& fn) {
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t len = break_at(s, i);
        if (len == 0) {
            ++i;
            continue;
        }
        fn(s.substr(start, i - start));
        i += len;
        start = i;
    }
    if (start < s.size()) fn(s.substr(start));
}

std::string_view first_line(std::string_view s, bool& found) {
    found = false;
    if (s.empty()) return {};
    found = true;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (break_at(s, i) != 0) return s.substr(0, i);
    }
    return s;
}

// ------------------------------------------------------------ header

std::string header_name(std::string_view cell) {
    std::string_view t = strip_view(cell);
    while (!t.empty() && t.front() == '"') t.remove_prefix(1);
    while (!t.empty() && t.back() == '"') t.remove_suffix(1);
    for (char c : t) {
        if (static_cast<unsigned char>(c) >= 0x80) return base::to_lower(t);
    }
    std::string out(t);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The header's columns by name: for each name asked for, every column that
// carries it, last first (a record shorter than a later column falls back to
// an earlier one, as pairing header and record cells does).
class Columns {
public:
    explicit Columns(std::span<const std::string_view> header) {
        names_.reserve(header.size());
        for (std::string_view cell : header) names_.push_back(header_name(cell));
    }

    using Alias = std::vector<std::size_t>;  // column positions, last first
    using Field = std::vector<Alias>;        // aliases in the order tried

    Field field(std::initializer_list<std::string_view> aliases) const {
        Field out;
        for (std::string_view name : aliases) {
            Alias cols;
            for (std::size_t i = names_.size(); i-- > 0;) {
                if (names_[i] == name) cols.push_back(i);
            }
            if (!cols.empty()) out.push_back(std::move(cols));
        }
        return out;
    }

    // The cell the record pairs with the name (trimmed), or none when the
    // record is too short for every column of that name.
    static std::optional<std::string_view> cell(const Alias& alias, std::span<const std::string_view> record) {
        for (std::size_t col : alias) {
            if (col < record.size()) return strip_view(record[col]);
        }
        return std::nullopt;
    }

    // The first alias whose cell is non-empty, else the empty text.
    static std::string_view first(const Field& field, std::span<const std::string_view> record) {
        for (const Alias& alias : field) {
            std::optional<std::string_view> c = cell(alias, record);
            if (c && !c->empty()) return *c;
        }
        return {};
    }

    // The cell of the one name, or none.
    static std::optional<std::string_view> single(const Field& field, std::span<const std::string_view> record) {
        if (field.empty()) return std::nullopt;
        return cell(field.front(), record);
    }

private:
    std::vector<std::string> names_;
};

// ------------------------------------------------------------ numbers

bool plain_number_chars(std::string_view s) {
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+')) return false;
    }
    return true;
}

std::optional<double> number_of(std::string_view raw) {
    std::string_view t = strip_view(raw);
    std::string unquoted;
    if (std::memchr(t.data(), '"', t.size()) != nullptr) {
        unquoted.reserve(t.size());
        for (char c : t) {
            if (c != '"') unquoted.push_back(c);
        }
        t = strip_view(unquoted);
    }
    if (t.empty()) return std::nullopt;
    if (plain_number_chars(t)) {
        std::string_view body = t;
        if (body.front() == '+' && body.size() > 1 && body[1] != '+' && body[1] != '-') body.remove_prefix(1);
        double v = 0.0;
        const auto res = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
        if (res.ec == std::errc() && res.ptr == body.data() + body.size()) return v;
        if (res.ec != std::errc::result_out_of_range) return std::nullopt;
    }
    // inf, nan, out-of-range and anything unusual: the general reader.
    double v = 0.0;
    if (base::parse_double(t, v)) return v;
    return std::nullopt;
}

bool six_digits(std::string_view s) {
    if (s.size() != 6) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool is_true_word(std::string_view s) {
    if (s.size() != 4) return false;
    static constexpr char word[] = "true";
    for (std::size_t i = 0; i < 4; ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// ------------------------------------------------------------ keep filter


// The keep set as a hash set of views into it (the set outlives the parse).
class KeepFilter {
public:
    explicit KeepFilter(const std::optional<KeepSet>& keep) : active_(keep.has_value()) {
        if (active_) {
            ids_.reserve(keep->size() * 2);
            for (const std::string& id : *keep) ids_.insert(id);
        }
    }
    bool keeps(std::string_view element) const { return !active_ || ids_.find(element) != ids_.end(); }

private:
    bool active_;
    std::unordered_set<std::string_view, base::TextHash, std::equal_to<>> ids_;
};

// ------------------------------------------------------------ key table

// First value per data value key. Keys live in one byte arena; the slots
// hold the entry number with part of the hash beside it, so probing past
// other keys rarely touches their entries. Open addressing, linear probing,
// at most half full.
class KeyTable {
public:
    explicit KeyTable(std::size_t expected) {
        std::size_t size = 1024;
        while (size < expected * 2) size *= 2;
        slots_.assign(size, 0);
        entries_.reserve(expected);
    }

    // Returns the held value of the key, or stores `value` under it and
    // returns none.
    std::optional<double> first_or_put(const std::array<std::string_view, 4>& key, double value) {
        const std::uint64_t h = hash(key);
        const auto tag = static_cast<std::uint32_t>(h >> 32);
        std::size_t mask = slots_.size() - 1;
        std::size_t i = static_cast<std::size_t>(h) & mask;
        while (slots_[i] != 0) {
            const std::uint64_t slot = slots_[i];
            if (static_cast<std::uint32_t>(slot) == tag) {
                const Entry& e = entries_[(slot >> 32) - 1];
                if (same(e, key)) return e.held;
            }
            i = (i + 1) & mask;
        }
        Entry e;
        e.off = arena_.size();
        for (std::size_t k = 0; k < 4; ++k) {
            e.len[k] = static_cast<std::uint32_t>(key[k].size());
            arena_.append(key[k]);
        }
        e.held = value;
        e.hash = h;
        entries_.push_back(e);
        slots_[i] = (static_cast<std::uint64_t>(entries_.size()) << 32) | tag;
        if (entries_.size() * 2 > slots_.size()) grow();
        return std::nullopt;
    }

private:
    struct Entry {
        std::size_t off;
        std::uint32_t len[4];
        double held;
        std::uint64_t hash;
    };

    // FNV-1a over the four parts, each closed by a separator byte, with a
    // final mix so the low bits that pick the slot are well spread.
    static std::uint64_t hash(const std::array<std::string_view, 4>& key) {
        std::uint64_t h = 0xcbf29ce484222325ULL;
        for (std::string_view part : key) {
            for (char c : part) {
                h ^= static_cast<unsigned char>(c);
                h *= 0x100000001b3ULL;
            }
            h ^= 0xFF;
            h *= 0x100000001b3ULL;
        }
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        h ^= h >> 33;
        return h;
    }

    bool same(const Entry& e, const std::array<std::string_view, 4>& key) const {
        std::size_t off = e.off;
        for (std::size_t k = 0; k < 4; ++k) {
            if (e.len[k] != key[k].size()) return false;
            if (key[k].size() != 0 && std::memcmp(arena_.data() + off, key[k].data(), key[k].size()) != 0) return false;
            off += e.len[k];
        }
        return true;
    }

    void grow() {
        std::vector<std::uint64_t> bigger(slots_.size() * 2, 0);
        const std::size_t mask = bigger.size() - 1;
        for (std::size_t n = 0; n < entries_.size(); ++n) {
            const std::uint64_t h = entries_[n].hash;
            std::size_t i = static_cast<std::size_t>(h) & mask;
            while (bigger[i] != 0) i = (i + 1) & mask;
            bigger[i] = (static_cast<std::uint64_t>(n + 1) << 32) | static_cast<std::uint32_t>(h >> 32);
        }
        slots_.swap(bigger);
    }

    std::string arena_;
    std::vector<Entry> entries_;
    std::vector<std::uint64_t> slots_;
};

// Lines in a text: an upper bound on its records, to size tables once.
std::size_t line_count(std::string_view text) {
    std::size_t n = 1;
    const char* p = text.data();
    const char* end = p + text.size();
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr) {
        ++n;
        ++p;
    }
    return n;
}

// ------------------------------------------------------------ parsers

// Month of a period, remembering the last period asked (exports come
// grouped by period).
class MonthOf {
public:
    const std::optional<std::string>& operator()(std::string_view period) {
        if (!has_ || period != last_) {
            last_.assign(period);
            has_ = true;
            if (six_digits(period)) {
                month_ = last_;
            } else {
                month_ = periods::month_of_week(period);
            }
        }
        return month_;
    }

private:
    bool has_ = false;
    std::string last_;
    std::optional<std::string> month_;
};

// Reads a dataValueSets text, calling on_value(row) for every kept row
// (the row object is reused between calls) and appending clashes. Returns
// the number of rows handed over.
template <class OnValue>
std::size_t scan_values(std::string_view text, const KeepFilter& keep, OnValue&& on_value,
                        std::vector<Clash>& clashes, std::size_t expected) {
    if (strip_view(text).empty()) return 0;
    base::CsvReader reader(text);
    if (!reader.next()) return 0;
    const Columns columns(reader.fields());
    const Columns::Field element_f = columns.field({"dataelement", "dataelementid", "data element"});
    const Columns::Field orgunit_f = columns.field({"orgunit", "organisationunit", "orgunitid"});
    const Columns::Field period_f = columns.field({"period", "pe"});
    const Columns::Field value_f = columns.field({"value"});
    const Columns::Field deleted_f = columns.field({"deleted"});
    const Columns::Field combo_f = columns.field({"categoryoptioncombo", "categoryoptioncomboid"});
    if (element_f.empty() || orgunit_f.empty() || period_f.empty() || value_f.empty()) return 0;

    KeyTable held(expected);
    MonthOf month_of;
    DataValueRow row;
    std::size_t count = 0;
    while (reader.next()) {
        const std::span<const std::string_view> rec = reader.fields();
        if (rec.empty()) continue;
        const std::string_view element = Columns::first(element_f, rec);
        if (element.empty()) continue;
        const std::string_view orgunit = Columns::first(orgunit_f, rec);
        if (orgunit.empty()) continue;
        const std::string_view period = Columns::first(period_f, rec);
        if (period.empty()) continue;
        const std::optional<std::string_view> value_cell = Columns::single(value_f, rec);
        if (!value_cell) continue;
        const std::optional<double> value = number_of(*value_cell);
        if (!value) continue;
        if (const std::optional<std::string_view> deleted = Columns::single(deleted_f, rec);
            deleted && is_true_word(*deleted)) {
            continue;
        }
        if (!keep.keeps(element)) continue;
        std::string_view combo = Columns::first(combo_f, rec);
        if (combo.empty()) combo = "default";

        if (const std::optional<double> first = held.first_or_put({element, orgunit, period, combo}, *value)) {
            if (*first != *value) {
                clashes.push_back(Clash{{std::string(element), std::string(orgunit), std::string(period),
                                         std::string(combo)},
                                        *first,
                                        *value});
            }
            continue;
        }
        row.element_id.assign(element);
        row.orgunit_id.assign(orgunit);
        row.period.assign(period);
        row.combo_id.assign(combo);
        row.value = *value;
        row.month = month_of(period);
        on_value(row);
        ++count;
    }
    return count;
}

template <class OnRate>
std::size_t scan_rates(std::string_view text, OnRate&& on_rate) {
    if (strip_view(text).empty()) return 0;
    base::CsvReader reader(text);
    if (!reader.next()) return 0;
    const Columns columns(reader.fields());
    const Columns::Field value_f = columns.field({"value"});
    const Columns::Field dx_f = columns.field({"dx"});
    const Columns::Field orgunit_f = columns.field({"orgunit", "ou"});
    const Columns::Field period_f = columns.field({"period", "pe"});
    if (value_f.empty() || dx_f.empty()) return 0;

    RateRow row;
    std::size_t count = 0;
    while (reader.next()) {
        const std::span<const std::string_view> rec = reader.fields();
        if (rec.empty()) continue;
        const std::optional<std::string_view> value_cell = Columns::single(value_f, rec);
        if (!value_cell) continue;
        const std::optional<double> value = number_of(*value_cell);
        if (!value) continue;
        const std::string_view dx = Columns::single(dx_f, rec).value_or(std::string_view());
        const std::size_t dot = dx.find('.');
        const std::string_view dataset = dot == std::string_view::npos ? dx : dx.substr(0, dot);
        const std::string_view metric = dot == std::string_view::npos ? std::string_view() : dx.substr(dot + 1);
        const std::string_view orgunit = Columns::first(orgunit_f, rec);
        const std::string_view period = Columns::first(period_f, rec);
        if (dataset.empty() || orgunit.empty() || period.empty()) continue;
        row.dataset_id.assign(dataset);
        row.metric.assign(metric.empty() ? std::string_view("REPORTING_RATE") : metric);
        row.period.assign(period);
        row.orgunit_id.assign(orgunit);
        row.value = *value;
        on_rate(row);
        ++count;
    }
    return count;
}

bool is_bundle(std::string_view text) {
    return text.find(BUNDLE_MARKER) != std::string_view::npos || text.substr(0, FILE_MARKER.size()) == FILE_MARKER;
}

void refuse_html(std::string_view text, const std::filesystem::path& path) {
    const std::string_view t = lstrip_view(text);
    if (!t.empty() && t.front() == '<') throw base::ValueError(html_refusal(base::path_text(path.filename())));
}

// Parses the decoded export text of a file: the kind, with the rows handed
// over. A text that ends inside a quoted field is refused (the rows handed
// over before that are the caller's to take back).
template <class OnValue, class OnRate>
std::string dispatch(const std::filesystem::path& path, std::string_view text, const std::optional<KeepSet>& keep,
                     OnValue&& on_value, OnRate&& on_rate, std::vector<Clash>& clashes) {
    const KeepFilter filter(keep);
    const auto refuse = [&](const base::CsvError& e, std::string_view part) {
        return base::ValueError(cut_refusal(base::path_text(path.filename()), e.line(), part));
    };
    if (is_bundle(text)) {
        std::size_t values = 0;
        std::size_t rates = 0;
        std::vector<Clash> found;
        for (const auto& [name, body] : split_bundle(text)) {
            try {
                if (looks_like_rates(body)) {
                    rates += scan_rates(body, on_rate);
                } else {
                    values += scan_values(body, filter, on_value, found, line_count(body));
                }
            } catch (const base::CsvError& e) {
                throw refuse(e, name);
            }
        }
        if (rates > 0 && values == 0) return "reporting_rate";
        clashes.insert(clashes.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
        return "bundle";
    }
    try {
        if (looks_like_rates(text)) {
            scan_rates(text, on_rate);
            return "reporting_rate";
        }
        scan_values(text, filter, on_value, clashes, line_count(text));
    } catch (const base::CsvError& e) {
        throw refuse(e, {});
    }
    return "data_value";
}

}  // namespace

// ------------------------------------------------------------ text readers

std::vector<HeaderRow> rows(std::string_view text) {
    std::vector<HeaderRow> out;
    if (strip_view(text).empty()) return out;
    // U+FEFF marks at the very start (the CSV reader skips them too).
    text = skip_boms(text);
    base::CsvReader reader(text);
    if (!reader.next()) return out;
    std::vector<std::string> header;
    for (std::string_view cell : reader.fields()) header.push_back(header_name(cell));
    while (reader.next()) {
        const std::span<const std::string_view> rec = reader.fields();
        if (std::all_of(rec.begin(), rec.end(), [](std::string_view f) { return f.empty(); })) continue;
        HeaderRow row;
        const std::size_t n = std::min(header.size(), rec.size());
        for (std::size_t i = 0; i < n; ++i) row[header[i]] = std::string(strip_view(rec[i]));
        out.push_back(std::move(row));
    }
    return out;
}

std::optional<double> number(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    return number_of(*value);
}

bool looks_like_rates(std::string_view text) {
    text = skip_boms(text);
    bool found = false;
    const std::string_view line = first_line(text, found);
    if (!found) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        std::string_view piece = line.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                                     : comma - start);
        if (header_name(piece) == "dx") return true;
        if (comma == std::string_view::npos) return false;
        start = comma + 1;
    }
}

namespace detail {

std::string column(const HeaderRow& row, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        const auto it = row.find(name);
        if (it != row.end() && !it->second.empty()) return it->second;
    }
    return {};
}

}  // namespace detail

// ------------------------------------------------------------ row parsers

DataValues parse_data_values_checked(std::string_view text, const std::optional<KeepSet>& keep) {
    DataValues out;
    const KeepFilter filter(keep);
    const std::size_t expected = line_count(text);
    out.rows.reserve(expected);
    scan_values(text, filter, [&](const DataValueRow& row) { out.rows.push_back(row); }, out.clashes, expected);
    return out;
}

std::vector<DataValueRow> parse_data_values(std::string_view text, const std::optional<KeepSet>& keep) {
    return parse_data_values_checked(text, keep).rows;
}

std::vector<RateRow> parse_rates(std::string_view text) {
    std::vector<RateRow> out;
    scan_rates(text, [&](const RateRow& row) { out.push_back(row); });
    return out;
}

std::vector<std::string> months_covered(std::span<const DataValueRow> rows) {
    std::vector<std::string> out;
    const std::string* last = nullptr;  // rows come in runs of one month
    for (const DataValueRow& row : rows) {
        if (!row.month || row.month->empty()) continue;
        if (last != nullptr && *last == *row.month) continue;
        last = &*row.month;
        out.push_back(*row.month);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// ------------------------------------------------------------ files

std::string html_refusal(std::string_view file_name) {
    return std::string(file_name) +
           " is an HTML page, not a CSV export. The DHIS2 session had probably expired when it was fetched; "
           "log in and fetch it again.";
}

std::string read_export_text(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        throw std::system_error(std::make_error_code(std::errc::is_a_directory), base::path_text(path));
    }
    std::string text = base::read_file(path);
    if (!valid_utf8(text)) text = base::decode_utf8_lossy(text);
    if (std::string_view(text).substr(0, BOM.size()) == BOM) text.erase(0, BOM.size());
    // CR LF and lone CR become LF, moving the text between CRs in blocks.
    std::size_t r = text.find('\r');
    if (r != std::string::npos) {
        const std::size_t n = text.size();
        std::size_t w = r;
        while (r < n) {
            // text[r] is a CR.
            text[w++] = '\n';
            ++r;
            if (r < n && text[r] == '\n') ++r;
            const void* next = r < n ? std::memchr(text.data() + r, '\r', n - r) : nullptr;
            const std::size_t stop = next ? static_cast<std::size_t>(static_cast<const char*>(next) - text.data()) : n;
            if (stop > r) {
                std::memmove(text.data() + w, text.data() + r, stop - r);
                w += stop - r;
            }
            r = stop;
        }
        text.resize(w);
    }
    return text;
}

std::string cut_refusal(std::string_view file_name, std::size_t line, std::string_view part) {
    std::string out = std::string(file_name) + " ends inside the quoted field opened on line " + std::to_string(line);
    if (!part.empty()) out += " of its part " + std::string(part);
    return out + ": the file was cut short; fetch it again.";
}

ParseResult parse_file(const std::filesystem::path& path, const std::optional<KeepSet>& keep) {
    const std::string text = read_export_text(path);
    refuse_html(text, path);
    ParseResult out;
    // One row per line at most; pages reserved and never written cost
    // nothing, and the list is never copied while it grows.
    out.values.reserve(line_count(text));
    std::vector<RateRow> rates;
    out.kind = dispatch(
        path, text, keep, [&](const DataValueRow& row) { out.values.push_back(row); },
        [&](const RateRow& row) { rates.push_back(row); }, out.clashes);
    out.rates = std::move(rates);
    return out;
}

StreamResult for_each_value(const std::filesystem::path& path, const std::optional<KeepSet>& keep,
                            const RowSink& sink) {
    const std::string text = read_export_text(path);
    refuse_html(text, path);
    StreamResult out;
    out.kind = dispatch(
        path, text, keep,
        [&](const DataValueRow& row) {
            ++out.values;
            if (sink.value) sink.value(row);
        },
        [&](const RateRow& row) {
            ++out.rates;
            if (sink.rate) sink.rate(row);
        },
        out.clashes);
    return out;
}

base::OrderedMap<std::string> split_bundle(std::string_view text) {
    base::OrderedMap<std::string> out;
    std::optional<std::string> name;
    std::vector<std::string_view> buffer;
    const auto store = [&]() {
        if (!name || name->empty() || buffer.empty()) return;
        std::size_t size = buffer.size();
        for (std::string_view line : buffer) size += line.size();
        std::string body;
        body.reserve(size);
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            if (i > 0) body.push_back('\n');
            body.append(buffer[i]);
        }
        out.set(*name, std::move(body));
    };
    for_each_line(text, [&](std::string_view line) {
        if (line.substr(0, FILE_MARKER.size()) == FILE_MARKER) {
            store();
            name = std::string(strip_view(line.substr(FILE_MARKER.size())));
            buffer.clear();
        } else if (line.substr(0, BUNDLE_MARKER.size()) == BUNDLE_MARKER) {
            // The bundle line carries nothing this reader needs.
        } else if (name) {
            buffer.push_back(line);
        }
    });
    store();
    return out;
}

}  // namespace corvane::core::dhis2::ingest
