// The scan of a cache file in the writer's form, and the copy of the rows an
// import keeps.
//
// The form is checked byte for byte as the scan goes: the keys and
// separators of the layout, every text exactly as json_line escapes it
// (printable ASCII as it is, the short escapes of ", \, \n, \r, \t, \b and
// \f, every other character below U+0020 or from U+007F up as \u and four
// lower-case digits, above U+FFFF as a surrogate pair), every number as
// append_cache_number writes it. Rows mostly repeat the bytes of the row
// before in a field; those are compared, not checked again.
#include "legacy/epi_report/import/splice.hpp"

#include <algorithm>
#include <charconv>
#include <type_traits>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/text_hash.hpp"

namespace corvane::legacy::epi_report::ingest_epi::detail {

namespace {

[[noreturn]] void not_writer_form() { throw NotWriterForm(); }

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

unsigned lower_hex4(const char* p) {
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = p[i];
        if (!is_lower_hex(c)) not_writer_form();
        v = (v << 4) | static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return v;
}

// The end of a text token at `p` (its opening quote) in the writer's form,
// or nullptr when the bytes before `limit` do not reach it.
const char* text_token_end(const char* p, const char* limit) {
    const char* q = p + 1;
    for (;;) {
        if (q >= limit) return nullptr;
        const auto c = static_cast<unsigned char>(*q);
        if (c == '"') return q + 1;
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            ++q;
            continue;
        }
        if (c != '\\') not_writer_form();
        if (limit - q < 2) return nullptr;
        const char e = q[1];
        if (e == '"' || e == '\\' || e == 'n' || e == 'r' || e == 't' || e == 'b' || e == 'f') {
            q += 2;
            continue;
        }
        if (e != 'u') not_writer_form();
        if (limit - q < 6) return nullptr;
        const unsigned u = lower_hex4(q + 2);
        if (u >= 0xDC00 && u <= 0xDFFF) not_writer_form();
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (limit - q < 12) return nullptr;
            if (q[6] != '\\' || q[7] != 'u') not_writer_form();
            const unsigned low = lower_hex4(q + 8);
            if (low < 0xDC00 || low > 0xDFFF) not_writer_form();
            q += 12;
            continue;
        }
        // What has a short escape, or is printable ASCII, is never a \u.
        const bool short_form = u == '\b' || u == '\t' || u == '\n' || u == '\f' || u == '\r';
        if (short_form || (u >= 0x20 && u < 0x7F)) not_writer_form();
        q += 6;
    }
}

// The end of a null or a text at `p`, nullptr when the bytes before `limit`
// do not reach it.
const char* field_token_end(const char* p, const char* limit) {
    if (p >= limit) return nullptr;
    if (*p == '"') return text_token_end(p, limit);
    if (*p != 'n') not_writer_form();
    if (limit - p < 4) return nullptr;
    if (std::memcmp(p, "null", 4) != 0) not_writer_form();
    return p + 4;
}

bool is_number_byte(char c) { return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; }

// Whole figures of up to fifteen digits (exact in a double) and ".0": what
// the writer gives for them, without a round trip.
bool is_plain_whole(std::string_view raw) {
    std::size_t i = raw.starts_with('-') ? 1 : 0;
    const std::size_t digits_start = i;
    while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9') ++i;
    const std::size_t digits = i - digits_start;
    if (digits == 0 || digits > 15 || raw.substr(i) != ".0") return false;
    if (raw[digits_start] == '0') return digits == 1 && digits_start == 0;  // "0.0"; never "-0.0" nor "01.0"
    return true;
}

// The end of a number at `p` in the writer's form.
const char* number_token_end(const char* p, const char* limit, std::string& scratch) {
    const char* q = p;
    while (q < limit && is_number_byte(*q)) ++q;
    if (q >= limit) return nullptr;
    const std::string_view raw(p, static_cast<std::size_t>(q - p));
    if (is_plain_whole(raw)) return q;
    double v = 0;
    const auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
    if (ec != std::errc() || end != raw.data() + raw.size()) not_writer_form();
    scratch.clear();
    append_cache_number(scratch, v);
    if (scratch != raw) not_writer_form();
    return q;
}

// `text` at `p`: its end, nullptr when the bytes before `limit` do not hold
// it whole.
const char* literal_end(const char* p, const char* limit, std::string_view text) {
    if (static_cast<std::size_t>(limit - p) < text.size()) {
        if (std::memcmp(p, text.data(), static_cast<std::size_t>(limit - p)) != 0) not_writer_form();
        return nullptr;
    }
    if (std::memcmp(p, text.data(), text.size()) != 0) not_writer_form();
    return p + text.size();
}

// Where a row's fields lie among its keys.
constexpr std::size_t key_at(const auto& keys, std::string_view key) {
    std::size_t at = 0;
    while (keys[at] != key) ++at;
    return at;
}
// What the replacement rule decides a row by, and the facility the
// statistics count.
constexpr std::size_t VALUE_MONTH = key_at(CACHE_VALUE_FIELDS, "month");
constexpr std::size_t VALUE_DISTRICT = key_at(CACHE_VALUE_FIELDS, "district");
constexpr std::size_t VALUE_PERIOD = key_at(CACHE_VALUE_FIELDS, "period");
constexpr std::size_t VALUE_FACILITY = key_at(CACHE_VALUE_FIELDS, "facility");
constexpr std::size_t RATE_PERIOD = key_at(CACHE_RATE_FIELDS, "period");
constexpr std::size_t RATE_DISTRICT = key_at(CACHE_RATE_FIELDS, "district");

}  // namespace

struct CacheSplicer::Scan {
    // One key of a row: its bytes in the row before (the key and its value),
    // and, for the keys the merge reads, the value's name.
    struct Field {
        std::string last;
        Name name = ABSENT;
        bool named = false;
        base::TextMap<Name> names;  // token bytes -> name
    };

    Scan(std::istream& in, Names& names, std::string source, ReadTo read_to)
        : in_(in), names_(names), source_(std::move(source)), read_to_(std::move(read_to)), buffer_(8u << 20) {}

    CacheSplicer::Header header() {
        CacheSplicer::Header h;
        literal("{\"scopes\": [");
        list(h.scopes);
        literal("], \"bundle_periods\": [");
        list(h.bundle_periods);
        literal("], \"months\": [");
        list(h.months);
        literal("], \"districts\": [");
        list(h.districts);
        literal("], \"values\": [");
        months_ = h.months;
        districts_ = h.districts;
        return h;
    }
    template <class Keep>
    bool copy(bool rates, const Keep& keep, const Sink& sink) {
        if (rates) literal("], \"rates\": [");
        sink_ = &sink;
        wrote_ = false;
        rows(rates, keep);
        flush_kept();
        sink_ = nullptr;
        return wrote_;
    }
    void finish() {
        literal("]}");
        if (pos_ < end_ || more()) not_writer_form();
        if (sorted_texts(row_months_) != months_ || sorted_texts(row_districts_) != districts_) not_writer_form();
    }

    std::int64_t values_kept = 0, rates_kept = 0;
    std::vector<Name> facilities_kept;

private:
    // Parses one piece at the buffer's position with `parse(p, limit)`,
    // which returns its end or nullptr when the buffer ends first; refills
    // and tries again until it fits.
    // Returns where the piece begins in the buffer.
    template <class Parse>
    std::size_t piece(const Parse& parse) {
        for (;;) {
            const char* start = buffer_.data() + pos_;
            const char* end = parse(start, buffer_.data() + end_);
            if (end != nullptr) {
                const std::size_t at = pos_;
                pos_ += static_cast<std::size_t>(end - start);
                return at;
            }
            if (!more()) not_writer_form();
        }
    }
    void literal(std::string_view text) {
        piece([&](const char* p, const char* limit) { return literal_end(p, limit, text); });
    }
    // The byte at the position, or -1 at the end of the file.
    int peek() {
        if (pos_ == end_ && !more()) return -1;
        return static_cast<unsigned char>(buffer_[pos_]);
    }
    // More bytes after those unread: false at the end of the file. The
    // rows kept so far go to the sink first, as the unread bytes move to
    // the buffer's start.
    bool more() {
        if (eof_) return false;
        flush_kept();
        if (pos_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
            end_ -= pos_;
            pos_ = 0;
        }
        if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // one piece longer than the buffer
        in_.read(buffer_.data() + end_, static_cast<std::streamsize>(buffer_.size() - end_));
        if (in_.bad()) throw std::system_error(EIO, std::generic_category(), source_);
        const auto n = static_cast<std::size_t>(in_.gcount());
        read_ += n;
        if (read_to_) read_to_(read_);
        end_ += n;
        if (n == 0) eof_ = true;
        return n > 0;
    }

    // The texts of a header list, decoded.
    void list(std::vector<std::string>& out) {
        if (peek() == ']') return;
        for (;;) {
            piece([&](const char* p, const char* limit) -> const char* {
                if (p < limit && *p != '"') not_writer_form();
                const char* end = p < limit ? text_token_end(p, limit) : nullptr;
                if (end != nullptr) out.push_back(nlohmann::json::parse(p, end).get<std::string>());
                return end;
            });
            if (peek() != ',') return;
            literal(", ");
        }
    }

    template <class Keep>
    void rows(bool rates, const Keep& keep) {
        if (peek() == ']') return;
        const auto& keys = rates ? rate_keys_ : value_keys_;
        auto& fields = rates ? rate_fields_ : value_fields_;
        for (std::size_t f = 0; f < keys.size(); ++f) fields[f].named = is_read(f, rates);
        // The keys from the org unit on (from the period on in a rate row)
        // mostly hold the bytes they held in the row before: one comparison
        // for all of them.
        const std::size_t tail = rates ? 2 : 3;
        std::string& last_tail = rates ? rate_tail_ : value_tail_;
        bool kept = false;
        bool decided = false;
        Name month = ABSENT, district = ABSENT, period = ABSENT;
        for (;;) {
            const std::size_t begin = piece([&](const char* p, const char* limit) -> const char* {
                for (std::size_t f = 0; f < tail; ++f) {
                    p = field(p, limit, keys[f], fields[f]);
                    if (p == nullptr) return nullptr;
                }
                const std::size_t n = last_tail.size();
                if (n > 0 && static_cast<std::size_t>(limit - p) >= n && std::memcmp(p, last_tail.data(), n) == 0) {
                    p += n;
                } else {
                    const char* tail_start = p;
                    for (std::size_t f = tail; f < keys.size(); ++f) {
                        p = field(p, limit, keys[f], fields[f]);
                        if (p == nullptr) return nullptr;
                    }
                    last_tail.assign(tail_start, p);
                }
                p = literal_end(p, limit, ", \"value\": ");
                if (p == nullptr) return nullptr;
                p = number_token_end(p, limit, number_scratch_);
                if (p == nullptr) return nullptr;
                return literal_end(p, limit, "}");
            });
            const Name m = rates ? ABSENT : fields[VALUE_MONTH].name;
            const Name d = rates ? fields[RATE_DISTRICT].name : fields[VALUE_DISTRICT].name;
            const Name pd = rates ? fields[RATE_PERIOD].name : fields[VALUE_PERIOD].name;
            if (!decided || m != month || d != district || pd != period) {
                month = m, district = d, period = pd;
                decided = true;
                if constexpr (std::is_invocable_v<Keep, Name, Name, Name>) kept = keep(m, d, pd);
                else kept = keep(pd, d);
                if (!rates) {
                    mark(row_months_, m);
                    mark(row_districts_, d);
                }
                facility_noted_ = false;
            }
            if (kept) {
                keep_row(begin, pos_);
                if (rates) {
                    ++rates_kept;
                } else {
                    ++values_kept;
                    if (!facility_noted_ || fields[VALUE_FACILITY].name != facilities_kept.back()) {
                        facilities_kept.push_back(fields[VALUE_FACILITY].name);
                        facility_noted_ = true;
                    }
                }
            }
            if (peek() != ',') return;
            literal(", ");
        }
    }
    // Whether the merge reads key `f` of a row.
    static bool is_read(std::size_t f, bool rates) {
        return rates ? (f == RATE_PERIOD || f == RATE_DISTRICT)
                     : (f == VALUE_MONTH || f == VALUE_DISTRICT || f == VALUE_PERIOD || f == VALUE_FACILITY);
    }

    // The kept rows waiting in the buffer, [kept_from_, kept_to_): a row
    // that follows them at once joins them, ", " between.
    void keep_row(std::size_t from, std::size_t to) {
        if (kept_to_ > kept_from_ && kept_to_ + 2 == from) {
            kept_to_ = to;
            return;
        }
        flush_kept();
        kept_from_ = from;
        kept_to_ = to;
    }
    void flush_kept() {
        if (kept_to_ == kept_from_) return;
        if (wrote_) (*sink_)(", ");
        (*sink_)(std::string_view(buffer_.data() + kept_from_, kept_to_ - kept_from_));
        wrote_ = true;
        kept_from_ = kept_to_ = 0;
    }

    static void mark(std::vector<char>& marks, Name name) {
        if (name >= marks.size()) marks.resize(name + 1u, 0);
        marks[name] = 1;
    }
    // The texts marked, the empty one left out, sorted.
    std::vector<std::string> sorted_texts(const std::vector<char>& marks) const {
        std::vector<std::string> out;
        for (std::size_t n = 1; n < marks.size(); ++n)
            if (marks[n] && !names_.text(static_cast<Name>(n)).empty()) out.emplace_back(names_.text(static_cast<Name>(n)));
        std::sort(out.begin(), out.end());
        return out;
    }

    // A field's value at `p`: the same bytes as in the row before, or a new
    // token checked and, for a key the merge reads, named.
    const char* field(const char* p, const char* limit, std::string_view key, Field& f) {
        const std::size_t n = f.last.size();
        if (n > 0 && static_cast<std::size_t>(limit - p) >= n && std::memcmp(p, f.last.data(), n) == 0) return p + n;
        const char* start = p;
        p = literal_end(p, limit, key);
        if (p == nullptr) return nullptr;
        const char* end = field_token_end(p, limit);
        if (end == nullptr) return nullptr;
        f.last.assign(start, end);
        if (f.named) {
            const std::string_view raw(p, static_cast<std::size_t>(end - p));
            const auto it = f.names.find(raw);
            if (it != f.names.end()) {
                f.name = it->second;
            } else {
                f.name = raw == "null" ? ABSENT : names_.intern(nlohmann::json::parse(raw).get<std::string>());
                f.names.emplace(std::string(raw), f.name);
            }
        }
        return end;
    }

    static std::vector<std::string> keys_of(const auto& fields) {
        std::vector<std::string> keys;
        for (std::size_t f = 0; f < fields.size(); ++f)
            keys.push_back(std::string(f == 0 ? "{\"" : ", \"") + std::string(fields[f]) + "\": ");
        return keys;
    }

    std::istream& in_;
    Names& names_;
    std::string source_;
    ReadTo read_to_;
    std::uint64_t read_ = 0;  // bytes read from the file
    std::vector<char> buffer_;
    std::size_t pos_ = 0, end_ = 0;
    bool eof_ = false;
    const Sink* sink_ = nullptr;
    bool wrote_ = false;  // some row of the list went to the sink
    std::size_t kept_from_ = 0, kept_to_ = 0;
    bool facility_noted_ = false;
    std::vector<std::string> months_, districts_;  // the header's
    std::vector<char> row_months_, row_districts_;  // the rows', marked by name
    const std::vector<std::string> value_keys_ = keys_of(CACHE_VALUE_FIELDS);
    const std::vector<std::string> rate_keys_ = keys_of(CACHE_RATE_FIELDS);
    std::array<Field, 9> value_fields_;
    std::array<Field, 9> rate_fields_;
    std::string value_tail_, rate_tail_;  // the bytes of the keys compared at once, in the row before
    std::string number_scratch_;
};

CacheSplicer::CacheSplicer(std::istream& in, Names& names, std::string source, ReadTo read_to)
    : scan_(std::make_unique<Scan>(in, names, std::move(source), std::move(read_to))) {}
CacheSplicer::~CacheSplicer() = default;

CacheSplicer::Header CacheSplicer::header() { return scan_->header(); }
bool CacheSplicer::copy_values(const KeepValue& keep, const Sink& sink) { return scan_->copy(false, keep, sink); }
bool CacheSplicer::copy_rates(const KeepRate& keep, const Sink& sink) { return scan_->copy(true, keep, sink); }
void CacheSplicer::finish() { scan_->finish(); }
std::int64_t CacheSplicer::values_kept() const { return scan_->values_kept; }
std::int64_t CacheSplicer::rates_kept() const { return scan_->rates_kept; }
const std::vector<Name>& CacheSplicer::facilities_kept() const { return scan_->facilities_kept; }

}  // namespace corvane::legacy::epi_report::ingest_epi::detail
