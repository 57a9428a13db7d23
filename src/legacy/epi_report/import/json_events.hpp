#pragma once
// The events of one JSON text read as a stream, for the parsed cache's
// reader: a region's eighteen months are close to a gigabyte of JSON, read
// at every import and every report, and a general parser reading through an
// input stream takes several times the two seconds a report may spend on
// it. This reader does the least a strict reader must: it checks the whole
// grammar (structure, strings and their escapes, UTF-8, numbers, literals,
// nothing after the value) and hands each event to a handler, whose
// functions return false to stop the reading there:
//
//   start_object() end_object() start_array() end_array()
//   key(std::string_view) string(std::string&) number(double) boolean(bool) null()
//
// A handler may also offer, for texts that repeat:
//
//   const std::string* expected_string()   bytes a text value may repeat
//   bool same_string()                     the value repeated them
//   bool known_string(std::string_view)    the value's bytes, when they lie
//                                          in the buffer; true takes them
//   void raw_string(std::string_view)      the bytes of the value about to
//                                          be handed to string()
//   std::string_view expected_key()        the key likely to come next (a
//                                          key without escapes), or empty
//
// The bytes are those between the quotes, escapes undecoded; a value that
// repeats bytes seen decoded before is taken as read, neither decoded nor
// checked again.
//
// Nesting takes no stack frames, however deep. A text that is no JSON
// throws base::ValueError "<source>: not JSON at byte <n>: <what>".
#include <charconv>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "base/json_escape.hpp"
#include "base/unicode.hpp"

namespace corvane::legacy::epi_report::ingest_epi::detail {

class JsonEvents {
public:
    // `refill` fills up to `capacity` bytes and returns how many; 0 at the end.
    using Refill = std::function<std::size_t(char* into, std::size_t capacity)>;

    JsonEvents(Refill refill, std::string source) : refill_(std::move(refill)), source_(std::move(source)) {
        buffer_.resize(1 << 20);
    }

    // Bytes of the text read so far.
    std::size_t offset() const { return consumed_ + pos_; }

    template <class Handler>
    void run(Handler& h) {
        enum Ctx : char { OBJECT, ARRAY };
        std::vector<Ctx> stack;
        for (;;) {
            // A value.
            int c = next_non_space();
            bool go = true;
            bool opened = false;
            switch (c) {
            case '{':
                go = h.start_object();
                stack.push_back(OBJECT);
                opened = true;
                break;
            case '[':
                go = h.start_array();
                stack.push_back(ARRAY);
                opened = true;
                break;
            case '"':
                if constexpr (requires { h.expected_string(); }) {
                    if (const std::string* want = h.expected_string(); want != nullptr && repeats(*want)) {
                        pos_ += want->size() + 1;
                        go = h.same_string();
                        break;
                    }
                    if (const auto raw = closed_text(); raw && h.known_string(*raw)) {
                        pos_ += raw->size() + 1;
                        break;
                    }
                    const std::size_t start = pos_, before = consumed_;
                    read_string(text_);
                    if (consumed_ == before) h.raw_string(std::string_view(buffer_.data() + start, pos_ - 1 - start));
                } else {
                    read_string(text_);
                }
                go = h.string(text_);
                break;
            case 't': literal("rue"), go = h.boolean(true); break;
            case 'f': literal("alse"), go = h.boolean(false); break;
            case 'n': literal("ull"), go = h.null(); break;
            default:
                if (c == '-' || (c >= '0' && c <= '9')) {
                    go = h.number(read_number(static_cast<char>(c)));
                } else {
                    fail(c < 0 ? "the text ends where a value should be" : "no value begins here");
                }
            }
            if (!go) return;
            if (opened) {
                // The first member, or the container closed at once.
                c = next_non_space();
                if (stack.back() == OBJECT) {
                    if (c == '}') {
                        stack.pop_back();
                        if (!h.end_object()) return;
                    } else {
                        if (!member_key(c, h)) return;
                        continue;
                    }
                } else {
                    if (c == ']') {
                        stack.pop_back();
                        if (!h.end_array()) return;
                    } else {
                        // At the text's end there is nothing to step back over.
                        if (c >= 0) unget();
                        continue;
                    }
                }
            }
            // After a value: a comma, or closings.
            for (;;) {
                if (stack.empty()) {
                    if (next_non_space() >= 0) fail("more text after the value");
                    return;
                }
                c = next_non_space();
                if (c == ',') {
                    if (stack.back() == OBJECT && !member_key(next_non_space(), h)) return;
                    break;
                }
                if (c == '}' && stack.back() == OBJECT) {
                    stack.pop_back();
                    if (!h.end_object()) return;
                } else if (c == ']' && stack.back() == ARRAY) {
                    stack.pop_back();
                    if (!h.end_array()) return;
                } else {
                    fail(stack.back() == OBJECT ? "expected ',' or '}'" : "expected ',' or ']'");
                }
            }
        }
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw base::ValueError(source_ + ": not JSON at byte " + std::to_string(consumed_ + pos_) + ": " + what);
    }

    int get() {
        if (pos_ == end_ && !fill()) return -1;
        return static_cast<unsigned char>(buffer_[pos_++]);
    }
    void unget() { --pos_; }
    bool fill() {
        consumed_ += end_;
        pos_ = 0;
        end_ = refill_(buffer_.data(), buffer_.size());
        return end_ > 0;
    }
    int next_non_space() {
        for (;;) {
            const int c = get();
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return c;
        }
    }
    void literal(const char* rest) {
        for (const char* p = rest; *p; ++p)
            if (get() != *p) fail("not a literal");
    }

    template <class Handler>
    bool member_key(int c, Handler& h) {
        if (c != '"') fail("expected a key");
        if constexpr (requires { h.expected_key(); }) {
            if (const std::string_view want = h.expected_key(); !want.empty() && repeats(want)) {
                pos_ += want.size() + 1;
                if (next_non_space() != ':') fail("expected ':'");
                return h.key(want);
            }
        }
        read_string(text_);
        if (next_non_space() != ':') fail("expected ':'");
        return h.key(text_);
    }

    // The text at hand (after its opening quote) is `raw` and its closing
    // quote, all of it in the buffer. The quote after bytes that once
    // closed a text closes this one too.
    bool repeats(std::string_view raw) const {
        return end_ - pos_ > raw.size() && buffer_[pos_ + raw.size()] == '"' &&
               std::memcmp(buffer_.data() + pos_, raw.data(), raw.size()) == 0;
    }

    // The bytes after an opening quote up to the quote that closes the
    // text, when the buffer holds it.
    std::optional<std::string_view> closed_text() const {
        for (std::size_t from = pos_; from < end_;) {
            const void* found = std::memchr(buffer_.data() + from, '"', end_ - from);
            if (found == nullptr) return std::nullopt;
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
            std::size_t backslashes = 0;
            while (at - backslashes > pos_ && buffer_[at - backslashes - 1] == '\\') ++backslashes;
            if (backslashes % 2 == 0) return std::string_view(buffer_.data() + pos_, at - pos_);
            from = at + 1;
        }
        return std::nullopt;
    }

    unsigned hex4() {
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = get();
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
            else fail("a \\u escape without four hexadecimal digits");
        }
        return v;
    }

    // The string after its opening quote, unescaped, into `out`.
    void read_string(std::string& out) {
        out.clear();
        bool beyond_ascii = false;
        for (;;) {
            // The plain run up to a quote, a backslash or a byte to look at.
            std::size_t start = pos_, i = pos_;
            while (i < end_) {
                const auto b = static_cast<unsigned char>(buffer_[i]);
                if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80) break;
                ++i;
            }
            out.append(buffer_.data() + start, i - start);
            pos_ = i;
            const int c = get();
            if (c < 0) fail("a text that never ends");
            if (c == '"') break;
            if (c < 0x20) fail("a control character inside a text");
            if (c != '\\') {
                // Beyond ASCII, or the first byte after a refill.
                beyond_ascii = beyond_ascii || c >= 0x80;
                out.push_back(static_cast<char>(c));
                continue;
            }
            // An escape.
            const int e = get();
            if (const auto simple = base::json_escaped_char(e)) {
                out.push_back(*simple);
            } else if (e == 'u') {
                base::append_json_unicode_escape(
                    out, [&] { return hex4(); }, [&] { return get() == '\\' && get() == 'u'; },
                    [&](const char* what) { fail(what); });
            } else {
                fail("an unknown escape");
            }
        }
        if (beyond_ascii && !base::is_valid_utf8(out)) fail("a text that is not UTF-8");
    }

    double read_number(char first) {
        number_.assign(1, first);
        for (;;) {
            const int c = get();
            if ((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
                number_.push_back(static_cast<char>(c));
            } else {
                if (c >= 0) unget();
                break;
            }
        }
        // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
        const std::string& s = number_;
        std::size_t i = s[0] == '-' ? 1 : 0;
        const auto digits = [&] {
            const std::size_t from = i;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
            return i - from;
        };
        const std::size_t int_start = i;
        const std::size_t n = digits();
        if (n == 0 || (n > 1 && s[int_start] == '0')) fail("a malformed number");
        if (i < s.size() && s[i] == '.') {
            ++i;
            if (digits() == 0) fail("a malformed number");
        }
        if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            ++i;
            if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
            if (digits() == 0) fail("a malformed number");
        }
        if (i != s.size()) fail("a malformed number");
        double v = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || end != s.data() + s.size()) fail("a number out of range: " + s);
        return v;
    }

    Refill refill_;
    std::string source_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, end_ = 0, consumed_ = 0;
    std::string text_, number_;
};

}  // namespace corvane::legacy::epi_report::ingest_epi::detail
