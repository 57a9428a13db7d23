// The parsed cache file: written and read as a stream, so that a region's
// eighteen months never stand in memory twice (once as JSON text or a JSON
// tree, once as rows).
//
// The layout is fixed: one line, ", " between items, ": " after a key, the
// keys of the header lists, then "values" and "rates", rows with every field
// of their record in order, numbers in their shortest form (base::shortest_float_text),
// every character beyond ASCII as a \uXXXX escape.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <type_traits>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_write.hpp"
#include "base/text_forms.hpp"
#include "base/text_hash.hpp"
#include "legacy/epi_report/import/config.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/import/json_events.hpp"
#include "legacy/epi_report/import/splice.hpp"

namespace corvane::legacy::epi_report::ingest_epi {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// ---------------------------------------------------------------- groups

namespace {

std::uint64_t packed_pair(Name a, Name b) { return (static_cast<std::uint64_t>(a) << 32) | b; }

template <class Fields, class Index>
Group group_in(std::vector<Fields>& table, Index& index, const typename Index::key_type& key, const Fields& fields) {
    if (fields == Fields{}) return 0;
    const auto [it, added] = index.try_emplace(key, static_cast<Group>(table.size()));
    if (added) table.push_back(fields);
    return it->second;
}

}  // namespace

std::size_t Names::UnitKeyHash::operator()(const RowUnit& u) const noexcept {
    std::uint64_t x = packed_pair(u.orgunit_id, u.facility) * 0x9E3779B97F4A7C15ull ^ packed_pair(u.health_area, u.district);
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    return static_cast<std::size_t>(x);
}

Group Names::group(const RowElement& fields) {
    return group_in(elements_, element_index_, packed_pair(fields.element_id, fields.element), fields);
}
Group Names::group(const RowUnit& fields) { return group_in(units_, unit_index_, fields, fields); }
Group Names::group(const RowPeriod& fields) {
    return group_in(periods_, period_index_, packed_pair(fields.period, fields.month), fields);
}

// ---------------------------------------------------------------- the file

namespace {

constexpr const auto& VALUE_FIELDS = detail::CACHE_VALUE_FIELDS;
constexpr const auto& RATE_FIELDS = detail::CACHE_RATE_FIELDS;

std::array<Name, 7> fields_of(const Names&, const RateRow& r) {
    return {r.dataset, r.metric, r.period, r.orgunit_id, r.facility, r.health_area, r.district};
}
// A value row's fields as read, in the file's order, before they are
// grouped into the row.
using ValueFields = std::array<Name, 9>;
std::array<Name*, 9> slots_of(ValueFields& f) {
    return {&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8]};
}
std::array<Name*, 7> slots_of(RateRow& r) {
    return {&r.dataset, &r.metric, &r.period, &r.orgunit_id, &r.facility, &r.health_area, &r.district};
}

class Writer {
public:
    Writer(const Names& names, const std::function<void(std::string_view)>& sink) : names_(names), sink_(sink) {
        escaped_.resize(names.size());
        buffer_.reserve(CHUNK + 4096);
    }
    ~Writer() = default;

    void raw(std::string_view s) {
        buffer_.append(s);
        if (buffer_.size() >= CHUNK) flush();
    }
    void text_list(const char* key, const std::vector<std::string>& list) {
        key_of(key);
        raw("[");
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0) raw(", ");
            raw(base::json_line(json(list[i])));
        }
        raw("]");
    }
    // The rows of a list; `ahead` writes rows of its own before them.
    template <class Row, std::size_t N>
    void rows(const char* key, const std::vector<Row>& rows, const std::array<std::string_view, N>& fields,
              const detail::RowsBefore& ahead) {
        key_of(key);
        raw("[");
        bool after = false;
        if (ahead) {
            flush();
            after = ahead(sink_);
        }
        // What comes before each field's text: `{"element_id": `, then
        // `, "element": ` and so on.
        std::array<std::string, N> before;
        for (std::size_t f = 0; f < N; ++f) before[f] = std::string(f == 0 ? "{\"" : ", \"") + std::string(fields[f]) + "\": ";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i > 0 || after) buffer_.append(", ");
            if constexpr (std::is_same_v<Row, ValueRow>) {
                // A value row's groups, each written once in full and
                // copied after.
                const ValueRow& r = rows[i];
                buffer_.append(group_text(elements_, r.element_group, before, 0, 2));
                buffer_.append(escaped(r.category));
                buffer_.append(group_text(units_, r.unit_group, before, 3, 7));
                buffer_.append(group_text(periods_, r.period_group, before, 7, 9));
            } else {
                const auto names = fields_of(names_, rows[i]);
                for (std::size_t f = 0; f < N; ++f) {
                    buffer_.append(before[f]);
                    buffer_.append(escaped(names[f]));
                }
            }
            buffer_.append(", \"value\": ");
            detail::append_cache_number(buffer_, rows[i].value);
            raw("}");
        }
        raw("]");
    }
    void flush() {
        if (!buffer_.empty()) sink_(buffer_);
        buffer_.clear();
    }

private:
    static constexpr std::size_t CHUNK = 8u << 20;

    // The text of a value row's fields [from, to) for its group `g`, and,
    // for a group that ends before the category, the category's key.
    template <std::size_t N>
    const std::string& group_text(std::vector<std::string>& texts, Group g, const std::array<std::string, N>& before,
                                  std::size_t from, std::size_t to) {
        if (g >= texts.size()) texts.resize(g + 1u);
        std::string& held = texts[g];
        if (held.empty()) {
            const RowElement& e = names_.element_group(from == 0 ? g : 0);
            const RowUnit& u = names_.unit_group(from == 3 ? g : 0);
            const RowPeriod& p = names_.period_group(from == 7 ? g : 0);
            const std::array<Name, 9> fields{e.element_id, e.element, ABSENT, u.orgunit_id, u.facility,
                                             u.health_area, u.district, p.period, p.month};
            for (std::size_t f = from; f < to; ++f) held.append(before[f]).append(escaped(fields[f]));
            if (to == 2) held.append(before[2]);
        }
        return held;
    }

    void key_of(const char* key) {
        raw(first_ ? "{\"" : ", \"");
        first_ = false;
        raw(key);
        raw("\": ");
    }
    const std::string& escaped(Name name) {
        std::string& held = escaped_[name];
        if (held.empty()) held = name == ABSENT ? "null" : base::json_line(json(std::string(names_.text(name))));
        return held;
    }

    const Names& names_;
    const std::function<void(std::string_view)>& sink_;
    std::vector<std::string> escaped_;
    std::vector<std::string> elements_, units_, periods_;  // the text of each group met, by index
    std::string buffer_;
    bool first_ = true;
};

// Builds a cache from the parser's events, without a JSON tree: the header
// lists as texts, each row straight into its record. A key the cache has no
// use for (at the top or in a row) is stepped over, whatever it holds; a
// cache's key that holds something of another shape refuses the file.
class CacheReader {
public:
    // `total` is the text's length in bytes, when known (else 0).
    CacheReader(Cache& cache, std::string source, bool lists_only, const detail::JsonEvents& events, std::size_t total)
        : cache_(cache), source_(std::move(source)), lists_only_(lists_only), events_(events), total_(total) {}

    bool null() { return scalar(Scalar::null); }
    bool boolean(bool b) { return scalar(b ? Scalar::yes : Scalar::no); }
    bool string(std::string& s) { return scalar(Scalar::text, &s); }
    // Within a row, the key the cache's order puts next.
    std::string_view expected_key() const {
        if (skip_ > 0 || in_ != In::row) return {};
        const std::size_t next = static_cast<std::size_t>(field_index_ + 1);
        const std::size_t fields = member_ == Member::values ? VALUE_FIELDS.size() : RATE_FIELDS.size();
        if (next == fields) return "value";
        if (next > fields) return {};
        return member_ == Member::values ? VALUE_FIELDS[next] : RATE_FIELDS[next];
    }

    // Within a row, the text a field held in the row before.
    const std::string* expected_string() {
        pending_ = false;
        if (skip_ > 0 || in_ != In::row || field_ == nullptr) return nullptr;
        const Last& last = last_of();
        return last.held ? &last.raw : nullptr;
    }
    bool same_string() {
        *field_ = last_of().name;
        return true;
    }
    // Within a row, bytes the field held in an earlier row.
    bool known_string(std::string_view raw) {
        if (skip_ > 0 || in_ != In::row || field_ == nullptr) return false;
        auto& seen = seen_[member_ == Member::values ? 0 : 1][static_cast<std::size_t>(field_index_)];
        const auto it = seen.find(raw);
        if (it == seen.end()) return false;
        Last& last = last_of();
        last.raw.assign(raw);
        last.name = it->second;
        last.held = true;
        *field_ = it->second;
        return true;
    }
    void raw_string(std::string_view raw) {
        if (skip_ > 0 || in_ != In::row || field_ == nullptr) return;
        pending_raw_.assign(raw);
        pending_ = true;
    }
    bool number(double v) {
        if (skip_ > 0 || stepping_over()) return true;
        if (in_ == In::row && value_key_) {
            if (member_ == Member::values) cache_.values.back().value = v;
            else cache_.rates.back().value = v;
            has_value_ = true;
            return true;
        }
        refuse("a number where " + where() + " holds none");
    }


    bool start_object() {
        if (skip_ > 0 || stepping_over()) return ++skip_, true;
        if (in_ == In::start) return in_ = In::cache, true;
        if (in_ == In::rows) {
            if (member_ == Member::values) {
                make_room(cache_.values);
                cache_.values.emplace_back();
                fields_.fill(ABSENT);
            } else {
                make_room(cache_.rates);
                cache_.rates.emplace_back();
            }
            has_value_ = false;
            return in_ = In::row, true;
        }
        refuse("an object where " + where() + " holds none");
    }
    bool end_object() {
        if (skip_ > 0) return --skip_, true;
        if (in_ == In::row) {
            if (!has_value_) refuse("a row of \"" + key_ + "\" without a number under \"value\"");
            if (member_ == Member::values) group_row(cache_.values.back());
            return in_ = In::rows, true;
        }
        in_ = In::done;
        return true;
    }
    bool start_array() {
        if (skip_ > 0 || stepping_over()) return ++skip_, true;
        if (in_ == In::cache) {
            if (member_ == Member::list) return in_ = In::list, true;
            if (member_ == Member::values || member_ == Member::rates) return in_ = In::rows, true;
        }
        refuse("a list where " + where() + " holds none");
    }
    bool end_array() {
        if (skip_ > 0) return --skip_, true;
        const bool list = in_ == In::list;
        if (in_ == In::rows) {
            // No room beyond the rows: a region's rows are most of what a
            // report holds.
            if (member_ == Member::values) cache_.values.shrink_to_fit();
            else cache_.rates.shrink_to_fit();
        }
        in_ = In::cache;
        // available() needs the two lists alone.
        if (list && lists_only_ && (key_ == "months" || key_ == "districts") && ++lists_read_ == 2) return false;
        return true;
    }
    bool key(std::string_view k) {
        if (skip_ > 0) return true;
        if (in_ == In::cache) {
            key_ = k;
            list_ = nullptr;
            if (k == "scopes") list_ = &cache_.scopes;
            else if (k == "bundle_periods") list_ = &cache_.bundle_periods;
            else if (k == "months") list_ = &cache_.months;
            else if (k == "districts") list_ = &cache_.districts;
            // A key met twice: its later value counts, as a general parser keeps it.
            if (list_ != nullptr) list_->clear();
            if (k == "values" && !lists_only_) cache_.values.clear();
            if (k == "rates" && !lists_only_) cache_.rates.clear();
            rows_from_ = events_.offset();
            estimated_ = false;
            member_ = list_ != nullptr            ? Member::list
                      : lists_only_               ? Member::unused
                      : k == "values"             ? Member::values
                      : k == "rates"              ? Member::rates
                      : k == "fixture"            ? Member::fixture
                                                  : Member::unused;
        } else if (in_ == In::row) {
            value_key_ = k == "value";
            field_index_ = member_ == Member::values ? index_of(k, VALUE_FIELDS, field_index_ + 1)
                                                      : index_of(k, RATE_FIELDS, field_index_ + 1);
            field_ = nullptr;
            if (field_index_ >= 0) {
                field_ = member_ == Member::values ? slots_of(fields_)[field_index_]
                                                   : slots_of(cache_.rates.back())[field_index_];
            }
        }
        return true;
    }
    void finish() const {
        if (in_ != In::done && !(lists_only_ && lists_read_ == 2)) refuse("not a JSON object");
    }

private:
    enum class In { start, cache, list, rows, row, done };
    enum class Scalar { null, yes, no, text, other };
    enum class Member { unused, list, values, rates, fixture };
    struct Last {
        std::string raw;  // the bytes between the quotes, when `held`
        Name name = ABSENT;
        bool held = false;
    };

    // Rows are as many as their bytes so far say the rest of the text holds:
    // once a list has a few thousand, room for that many is made at once,
    // rather than doubling (a region's rows would stand twice in memory
    // while they move, and leave up to half as much room unused).
    template <class Row>
    void make_room(std::vector<Row>& rows) {
        if (rows.size() < rows.capacity() || rows.size() < 4096 || estimated_ || total_ == 0) return;
        estimated_ = true;
        const std::size_t read = events_.offset() - rows_from_;
        if (read == 0 || total_ <= events_.offset()) return;
        const double per_byte = static_cast<double>(rows.size()) / static_cast<double>(read);
        const auto expected = static_cast<std::size_t>(per_byte * static_cast<double>(total_ - rows_from_) * 1.01);
        if (expected > rows.size()) rows.reserve(expected + 1024);
    }

    // A value row's groups, from the fields read; rows that follow one
    // another mostly share them.
    template <class Fields>
    struct LastGroup {
        Fields fields;
        Group group = 0;
    };
    template <class Fields>
    Group group_of(const Fields& fields, LastGroup<Fields>& last) {
        if (!(fields == last.fields)) last = {fields, cache_.names.group(fields)};
        return last.group;
    }
    void group_row(ValueRow& row) {
        const ValueFields& f = fields_;
        row.element_group = group_of(RowElement{f[0], f[1]}, last_element_);
        row.category = f[2];
        row.unit_group = group_of(RowUnit{f[3], f[4], f[5], f[6]}, last_unit_);
        row.period_group = group_of(RowPeriod{f[7], f[8]}, last_period_);
    }

    // The field named `k`, looked for first where the cache's order puts
    // the next key (`expected`), then among them all.
    template <std::size_t N>
    static int index_of(std::string_view k, const std::array<std::string_view, N>& fields, int expected) {
        if (expected >= 0 && expected < static_cast<int>(N) && fields[static_cast<std::size_t>(expected)] == k)
            return expected;
        for (std::size_t f = 0; f < N; ++f)
            if (fields[f] == k) return static_cast<int>(f);
        return -1;
    }

    // Rows that follow one another mostly share their facility, area,
    // district, period and month: a field's text whose bytes are those the
    // same field held in the row before takes that row's name, neither
    // decoded nor looked up again.
    Last& last_of() { return last_[member_ == Member::values ? 0 : 1][static_cast<std::size_t>(field_index_)]; }
    Name intern_field(const std::string& text) {
        Last& last = last_of();
        last.name = cache_.names.intern(text);
        last.held = pending_;
        if (pending_) {
            seen_[member_ == Member::values ? 0 : 1][static_cast<std::size_t>(field_index_)].emplace(pending_raw_,
                                                                                                  last.name);
            last.raw.swap(pending_raw_);
        }
        pending_ = false;
        return last.name;
    }

    std::string where() const { return in_ == In::start ? "a parsed cache" : "\"" + key_ + "\""; }
    [[noreturn]] void refuse(const std::string& what) const {
        throw base::ValueError(source_ + ": not a parsed cache: " + what);
    }

    // The value about to come is one the cache has no use for.
    bool stepping_over() const {
        return (in_ == In::cache && (member_ == Member::unused || member_ == Member::fixture)) ||
               (in_ == In::row && field_ == nullptr && !value_key_);
    }

    bool scalar(Scalar kind, const std::string* text = nullptr) {
        if (skip_ > 0 || stepping_over()) {
            if (skip_ == 0 && in_ == In::cache && member_ == Member::fixture) cache_.fixture = kind == Scalar::yes;
            return true;
        }
        if (in_ == In::list && kind == Scalar::text) {
            list_->push_back(*text);
            return true;
        }
        if (in_ == In::row && field_ != nullptr && (kind == Scalar::text || kind == Scalar::null)) {
            *field_ = kind == Scalar::text ? intern_field(*text) : ABSENT;
            return true;
        }
        refuse(in_ == In::row && value_key_ ? "a value that is not a number" : "an entry of the wrong kind in " + where());
    }
    Cache& cache_;
    std::string source_;
    bool lists_only_;
    const detail::JsonEvents& events_;
    std::size_t total_;
    std::size_t rows_from_ = 0;  // where the current list of rows began
    bool estimated_ = false;     // its room made from that estimate
    In in_ = In::start;
    Member member_ = Member::unused;
    int skip_ = 0;  // depth inside a value stepped over
    std::string key_;
    std::vector<std::string>* list_ = nullptr;
    Name* field_ = nullptr;
    int field_index_ = -1;
    ValueFields fields_{};
    LastGroup<RowElement> last_element_;
    LastGroup<RowUnit> last_unit_;
    LastGroup<RowPeriod> last_period_;
    std::array<std::array<Last, 9>, 2> last_;
    // Each field's texts as the file wrote them, and their names.
    std::array<std::array<base::TextMap<Name>, 9>, 2> seen_;
    std::string pending_raw_;  // the bytes of the text being decoded
    bool pending_ = false;
    bool value_key_ = false;
    bool has_value_ = false;
    int lists_read_ = 0;
};

Cache read_from(const detail::JsonEvents::Refill& refill, const std::string& source, bool lists_only,
                std::size_t total) {
    Cache cache;
    detail::JsonEvents events(refill, source);
    CacheReader reader(cache, source, lists_only, events, total);
    events.run(reader);
    reader.finish();
    return cache;
}

}  // namespace

namespace detail {

void append_cache_number(std::string& out, double v) {
    if (v == std::trunc(v) && std::fabs(v) < 1e16 && !(v == 0 && std::signbit(v))) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(v)).ptr;
        out.append(digits, static_cast<std::size_t>(end - digits));
        out.append(".0");
    } else {
        out.append(base::shortest_float_text(v));
    }
}

void write_cache_after(const Cache& cache, const Sink& sink, const RowsBefore& values_before,
                       const RowsBefore& rates_before) {
    Writer w(cache.names, sink);
    w.text_list("scopes", cache.scopes);
    w.text_list("bundle_periods", cache.bundle_periods);
    w.text_list("months", cache.months);
    w.text_list("districts", cache.districts);
    w.rows("values", cache.values, VALUE_FIELDS, values_before);
    w.rows("rates", cache.rates, RATE_FIELDS, rates_before);
    w.raw("}");
    w.flush();
}

}  // namespace detail

void write_cache(const Cache& cache, const std::function<void(std::string_view)>& sink) {
    detail::write_cache_after(cache, sink, nullptr, nullptr);
}

Cache read_cache(std::string_view text, std::string_view source) {
    std::size_t at = 0;
    const auto refill = [&](char* into, std::size_t capacity) {
        const std::size_t n = std::min(capacity, text.size() - at);
        std::memcpy(into, text.data() + at, n);
        at += n;
        return n;
    };
    return read_from(refill, std::string(source), false, text.size());
}

fs::path cache_file() { return detail::parsed_folder() / "epi_values.json"; }
fs::path unread_file() { return detail::parsed_folder() / "epi_unread_values.json"; }

namespace detail {

// The cells of the file beside the cache, their names interned into `names`.
// A file that is no such list refuses to be read: a cell it held would
// otherwise go unnamed.
std::vector<UnreadValue> read_unread_file(const fs::path& file, Names& names) {
    const json doc = json::parse(base::read_file(file), nullptr, false);
    const auto refuse = [&file]() -> std::vector<UnreadValue> {
        throw base::ValueError(base::path_text(file) + ": not a list of the value cells that held no number");
    };
    if (!doc.is_object() || !doc.contains("unread_values") || !doc["unread_values"].is_array()) return refuse();
    std::vector<UnreadValue> out;
    for (const json& entry : doc["unread_values"]) {
        if (!entry.is_object()) return refuse();
        const auto name = [&](const char* key) -> Name {
            const auto it = entry.find(key);
            if (it == entry.end() || it->is_null()) return ABSENT;
            if (!it->is_string()) refuse();
            return names.intern(it->get<std::string>());
        };
        UnreadValue cell;
        cell.row.element_group = names.group(RowElement{name("element_id"), name("element")});
        cell.row.category = name("category");
        cell.row.unit_group =
            names.group(RowUnit{name("orgunit_id"), name("facility"), name("health_area"), name("district")});
        cell.row.period_group = names.group(RowPeriod{name("period"), name("month")});
        cell.text = name("text");
        if (cell.text == ABSENT) return refuse();
        out.push_back(cell);
    }
    return out;
}

// The file's text for these cells: one line of ASCII JSON.
std::string unread_text(const Cache& cache, const std::vector<UnreadValue>& cells) {
    json list = json::array();
    for (const UnreadValue& cell : cells) {
        const ValueRow& r = cell.row;
        const auto name = [&](Name n) { return n == ABSENT ? json(nullptr) : json(std::string(cache.text(n))); };
        json entry = json::object();
        entry["element_id"] = name(cache.element_id(r));
        entry["element"] = name(cache.element(r));
        entry["category"] = name(r.category);
        entry["orgunit_id"] = name(cache.orgunit_id(r));
        entry["facility"] = name(cache.facility(r));
        entry["health_area"] = name(cache.health_area(r));
        entry["district"] = name(cache.district(r));
        entry["period"] = name(cache.period(r));
        entry["month"] = name(cache.month(r));
        entry["text"] = name(cell.text);
        list.push_back(std::move(entry));
    }
    json doc = json::object();
    doc["unread_values"] = std::move(list);
    return base::json_line(doc);
}

Cache read_cache_file(const fs::path& file, bool lists_only) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::system_error(errno ? errno : EIO, std::generic_category(), base::path_text(file));
    const auto refill = [&](char* into, std::size_t capacity) {
        in.read(into, static_cast<std::streamsize>(capacity));
        if (in.bad()) throw std::system_error(EIO, std::generic_category(), base::path_text(file));
        return static_cast<std::size_t>(in.gcount());
    };
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    return read_from(refill, base::path_text(file), lists_only, ec ? 0 : static_cast<std::size_t>(size));
}

}  // namespace detail

Cache load_parsed() {
    const fs::path file = cache_file();
    std::error_code ec;
    if (!fs::exists(file, ec)) throw NoDataImported();
    Cache cache = detail::read_cache_file(file, false);
    const fs::path beside = unread_file();
    if (fs::exists(beside, ec)) {
        try {
            cache.unread = detail::read_unread_file(beside, cache.names);
        } catch (const base::ValueError& e) {
            cache.unread.clear();
            cache.unread_why = e.what();
        }
    }
    return cache;
}

Available available() {
    const fs::path file = cache_file();
    std::error_code ec;
    if (!fs::exists(file, ec)) return {};
    Cache lists = detail::read_cache_file(file, true);
    return {std::move(lists.months), std::move(lists.districts)};
}

}  // namespace corvane::legacy::epi_report::ingest_epi
