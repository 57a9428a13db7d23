/*
 * Decodes JSON text in two ways and turns what goes wrong into a ValueError that names the file
 * and, for bad syntax, the line and column. parse_json leaves the work to the nlohmann library and
 * refuses deep nesting from its callback. JsonCursor reads by hand over one position in the text,
 * also takes NaN and the infinities, and lets a caller walk a large document piece by piece:
 * next_kind, enter, then next_key or next_item until false, with value() for each part wanted
 * whole. Both ways keep the same depth limit.
 */
#include "base/json_read.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_escape.hpp"
#include "base/text_hash.hpp"
#include "base/unicode.hpp"

namespace corvane::base {

namespace {

using Json = nlohmann::ordered_json;

// Raised from the parser's callback at the first array or object past the
// limit, and turned into the file's refusal.
struct TooDeep {};

std::string prefixed(std::string_view file, const std::string& message) {
    return std::string(file) + ": " + message;
}

// The library's reason without its own heading ("[json.exception...] parse
// error at line 1, column 2: "): the line and column are given from the
// byte offset instead.
std::string reason_of(const Json::parse_error& e) {
    const std::string what = e.what();
    // The search starts at "column " so that the cut falls after the position, not at an earlier
    // ": ". A message without a column is cut at its first ": ", else after the bracketed heading.
    const std::size_t column = what.find("column ");
    const std::size_t colon = what.find(": ", column == std::string::npos ? 0 : column);
    if (colon != std::string::npos) return what.substr(colon + 2);
    const std::size_t bracket = what.find("] ");
    return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

std::string position_of(std::string_view text, std::size_t byte) {
    // The library counts the bytes read, the offending one included.
    const std::size_t at = std::min(text.size(), byte == 0 ? 0 : byte - 1);
    const std::string_view before = text.substr(0, at);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t last_break = before.rfind('\n');
    const std::size_t column = last_break == std::string_view::npos ? at + 1 : at - last_break;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The number text of the library's "number overflow parsing '1e99999'".
std::string number_of(const Json::out_of_range& e) {
    const std::string what = e.what();
    const std::size_t open = what.find('\'');
    const std::size_t close = what.rfind('\'');
    // With a single quote mark both searches find the same place, so the whole message is given
    // instead.
    if (open == std::string::npos || close <= open) return what;
    return what.substr(open + 1, close - open - 1);
}

}  // namespace

Json parse_json(std::string_view text, std::string_view file) {
    // The callback sees each array and object as it opens, at the depth of
    // its parent (0 for the outermost one), and nothing deeper than the
    // limit is ever built.
    const Json::parser_callback_t refuse_deep = [](int depth, Json::parse_event_t event, Json&) {
        const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        // The outermost container comes at depth 0, so exactly JSON_MAX_DEPTH levels pass and the
        // next one throws.
        if (opens && depth >= JSON_MAX_DEPTH) throw TooDeep{};
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), refuse_deep);
    } catch (const TooDeep&) {
        throw ValueError(prefixed(file, "JSON nested deeper than " + std::to_string(JSON_MAX_DEPTH) + " levels"));
    } catch (const Json::parse_error& e) {
        throw ValueError(prefixed(file, "not JSON at " + position_of(text, e.byte) + ": " + reason_of(e)));
    } catch (const Json::out_of_range& e) {
        throw ValueError(prefixed(file, "number out of range: " + number_of(e)));
    }
}

Json read_json(const std::filesystem::path& path) { return parse_json(read_file(path), path_text(path)); }

}  // namespace corvane::base

namespace corvane::base {

namespace {
// The plain run of a text: up to its closing quote, an escape or a
// control character.
std::size_t plain_run_end(std::string_view text, std::size_t pos) {
    // The cast matters where char is signed: bytes of 0x80 and above, as in any accented letter,
    // would be negative and end the run as if they were control characters.
    while (pos < text.size() && text[pos] != '"' && text[pos] != '\\' && static_cast<unsigned char>(text[pos]) >= 0x20)
        ++pos;
    return pos;
}
}  // namespace

JsonCursor::JsonCursor(std::string_view text, std::string_view file) : text_(text), file_(file) {
    // Tested before the UTF-8 check, which a byte-order mark passes. As the whole text is checked
    // here once, the string readers can copy its bytes without looking at them again.
    if (text.starts_with("\xEF\xBB\xBF")) throw ValueError(prefixed(file, "begins with a byte-order mark"));
    if (!is_valid_utf8(text)) throw ValueError(prefixed(file, "not UTF-8"));
}

// Looks without consuming: the bracket stays for enter() or value() to read. 0 stands both for a
// plain value and for the end of the text.
char JsonCursor::next_kind() {
    skip_blanks();
    if (pos_ >= text_.size()) return 0;
    const char c = text_[pos_];
    return c == '{' || c == '[' ? c : 0;
}

// Steps over one character unseen, so it may be called only when next_kind() has just returned a
// bracket. depth_ counts the containers entered and not yet closed.
void JsonCursor::enter() {
    refuse_depth(depth_);
    ++pos_;
    ++depth_;
    just_entered_ = true;
}

// Moves to the next member or past the closing bracket. A comma is due before every member but the
// first, which just_entered_ marks; it is cleared here, so that after an inner container closes
// the outer one asks for its comma. False means the container is closed and depth_ already
// lowered. The caller must have consumed the previous member whole, or the comma is not found.
bool JsonCursor::step_inside(char close) {
    skip_blanks();
    const bool first = just_entered_;
    just_entered_ = false;
    if (pos_ < text_.size() && text_[pos_] == close) {
        ++pos_;
        --depth_;
        return false;
    }
    if (!first) {
        if (pos_ >= text_.size() || text_[pos_] != ',') fail(std::string("expected ',' or '") + close + "'");
        ++pos_;
    }
    // A bracket right after the comma is not accepted here: in "[1,]" the value() that follows
    // meets ']' and fails.
    return true;
}

// Stops just after the colon, so the member's value must be read next. Repeated keys are each
// reported as they come, unlike in read_object, which keeps the last value.
bool JsonCursor::next_key(std::string_view& key) {
    if (!step_inside('}')) return false;
    skip_blanks();
    if (pos_ >= text_.size() || text_[pos_] != '"') fail("expected a quoted key");
    key = read_key();
    skip_blanks();
    if (pos_ >= text_.size() || text_[pos_] != ':') fail("expected ':' after a key");
    ++pos_;
    return true;
}

bool JsonCursor::next_item() { return step_inside(']'); }

Json JsonCursor::value() {
    skip_blanks();
    // Starting at depth_ makes the containers already entered count towards the limit.
    return read_value(depth_);
}

void JsonCursor::finish() {
    skip_blanks();
    if (pos_ != text_.size()) fail("text after the end of the value");
}

void JsonCursor::fail(const std::string& what) const {
    // position_of counts the offending byte as read.
    throw ValueError(prefixed(file_, "not JSON at " + position_of(text_, pos_ + 1) + ": " + what));
}

void JsonCursor::skip_blanks() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
        ++pos_;
    }
}

// On a mismatch pos_ does not move, so words can be tried one after another. What follows the word
// is left to the next reader: "truex" gives true, then fails at the x.
bool JsonCursor::take_word(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
}

void JsonCursor::refuse_depth(int depth) const {
    if (depth >= JSON_MAX_DEPTH)
        throw ValueError(prefixed(file_, "JSON nested deeper than " + std::to_string(JSON_MAX_DEPTH) + " levels"));
}

// Expects pos_ on the value's first character, blanks skipped. It calls itself through read_object
// and read_array, and refuse_depth keeps that recursion bounded.
Json JsonCursor::read_value(int depth) {
    if (pos_ >= text_.size()) fail("unexpected end of the text");
    const char c = text_[pos_];
    if (c >= '0' && c <= '9') return read_number();
    if (c == '{' || c == '[') {
        refuse_depth(depth);
        return c == '{' ? read_object(depth) : read_array(depth);
    }
    if (c == '"') return Json(read_string());
    if (take_word("true")) return Json(true);
    if (take_word("false")) return Json(false);
    if (take_word("null")) return Json(nullptr);
    if (take_word("NaN")) return Json(std::numeric_limits<double>::quiet_NaN());
    if (take_word("Infinity")) return Json(std::numeric_limits<double>::infinity());
    // Must come before the '-' case below, where read_number would refuse the word for lack of
    // digits.
    if (take_word("-Infinity")) return Json(-std::numeric_limits<double>::infinity());
    if (c == '-' || (c >= '0' && c <= '9')) return read_number();
    fail(std::string("unexpected character '") + c + "'");
}

Json JsonCursor::read_object(int depth) {
    ++pos_;
    Json out = Json::object();
    skip_blanks();
    if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        return out;
    }
    // The members in file order; a repeated key replaces the value in
    // its first place. Past a few members the keys are found through an
    // index, as a document's breakdown maps hold dozens. They gather in
    // a vector of movable pairs first (the object's own pairs hold a
    // constant key, which its growth would copy).
    std::vector<std::pair<std::string, Json>> members;
    TextMap<std::size_t> index;
    const auto place_of = [&](const std::string& key) -> std::size_t {
        // The 17th member is still placed by the plain search and leaves the index empty. Looking
        // up the 18th finds 17 members, builds the index from them all, and from then on each new
        // key is added as it arrives.
        if (members.size() <= 16) {
            for (std::size_t i = 0; i < members.size(); ++i)
                if (members[i].first == key) return i;
            return members.size();
        }
        if (index.empty())
            for (std::size_t i = 0; i < members.size(); ++i) index.emplace(members[i].first, i);
        auto it = index.find(key);
        return it == index.end() ? members.size() : it->second;
    };
    while (true) {
        skip_blanks();
        if (pos_ >= text_.size() || text_[pos_] != '"') fail("expected a quoted key");
        std::string key = read_string();
        skip_blanks();
        if (pos_ >= text_.size() || text_[pos_] != ':') fail("expected ':' after a key");
        ++pos_;
        skip_blanks();
        Json value = read_value(depth + 1);
        // Looked up only after the value is read. In {"a":1,"b":2,"a":3} the third key finds place
        // 0, so the result is a = 3, then b = 2.
        const std::size_t at = place_of(key);
        if (at < members.size()) {
            members[at].second = std::move(value);
        } else {
            // Before the member is appended: size() is still the place it will take, and `key` has
            // not been moved from yet.
            if (!index.empty()) index.emplace(key, members.size());
            members.emplace_back(std::move(key), std::move(value));
        }
        skip_blanks();
        if (pos_ < text_.size() && text_[pos_] == ',') {
            ++pos_;
            continue;
        }
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            // Appends straight to the vector beneath the ordered object, whose own insertion would
            // search for each key. This relies on `members` holding no key twice.
            auto& object = out.get_ref<Json::object_t&>();
            object.reserve(members.size());
            for (auto& [k, v] : members) object.emplace_back(std::move(k), std::move(v));
            return out;
        }
        fail("expected ',' or '}'");
    }
}

Json JsonCursor::read_array(int depth) {
    ++pos_;
    Json out = Json::array();
    skip_blanks();
    if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        return out;
    }
    while (true) {
        skip_blanks();
        // Also what refuses a trailing comma: after "[1," the ']' is no value.
        out.push_back(read_value(depth + 1));
        skip_blanks();
        if (pos_ < text_.size() && text_[pos_] == ',') {
            ++pos_;
            continue;
        }
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            return out;
        }
        fail("expected ',' or ']'");
    }
}

unsigned JsonCursor::hex4() {
    // Checked once for all four digits, so the loop can index without a test of its own.
    if (pos_ + 4 > text_.size()) fail("a \\u escape needs four hexadecimal digits");
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
        const char h = text_[pos_++];
        // Each digit moves the earlier ones up four bits: 00e9 goes 0, 0, 0xe, 0xe9.
        v <<= 4;
        if (h >= '0' && h <= '9') v |= static_cast<unsigned>(h - '0');
        else if (h >= 'a' && h <= 'f') v |= static_cast<unsigned>(h - 'a' + 10);
        else if (h >= 'A' && h <= 'F') v |= static_cast<unsigned>(h - 'A' + 10);
        else fail("a \\u escape needs four hexadecimal digits");
    }
    return v;
}

std::string JsonCursor::read_string() {
    ++pos_;  // the opening quote
    std::string out;
    while (true) {
        const std::size_t start = pos_;
        // Copies whole runs between escapes rather than single characters.
        pos_ = plain_run_end(text_, pos_);
        out.append(text_.substr(start, pos_ - start));
        if (pos_ >= text_.size()) fail("a text is never closed");
        const char c = text_[pos_];
        if (c == '"') {
            ++pos_;
            return out;
        }
        // The run ended at neither a quote nor a backslash, so this is a byte below 0x20, such as
        // a raw line break.
        if (c != '\\') fail("a control character inside a text");
        ++pos_;
        if (pos_ >= text_.size()) fail("a text is never closed");
        const char e = text_[pos_++];
        if (const auto simple = json_escaped_char(e)) {
            out.push_back(*simple);
        } else if (e == 'u') {
            append_json_unicode_escape(
                out, [&] { return hex4(); }, [&] { return take_word("\\u"); }, [&](const char* what) { fail(what); });
        } else {
            fail(std::string("unknown escape '\\") + e + "'");
        }
    }
}

std::string_view JsonCursor::read_key() {
    // A key without escapes is a view into the text; any other is decoded.
    const std::size_t end = plain_run_end(text_, pos_ + 1);
    if (end < text_.size() && text_[end] == '"') {
        const std::string_view key = text_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        return key;
    }
    // pos_ is still on the opening quote, so read_string starts afresh and raises the error if the
    // key is broken. The decoded text is stored in kept_ because the returned view needs
    // characters that outlast this call.
    return kept_.emplace_back(read_string());
}

Json JsonCursor::read_number() {
    const std::size_t start = pos_;
    auto digits = [&] {
        const std::size_t from = pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        return pos_ - from;
    };
    if (text_[pos_] == '-') ++pos_;
    // A leading zero stands alone: "012" ends after the 0, and the reader that follows fails at
    // the 1.
    if (pos_ < text_.size() && text_[pos_] == '0') {
        ++pos_;
    } else if (digits() == 0) {
        fail("a number needs digits");
    }
    bool integral = true;
    if (pos_ < text_.size() && text_[pos_] == '.') {
        ++pos_;
        integral = false;
        if (digits() == 0) fail("a number needs digits after its point");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        ++pos_;
        integral = false;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        if (digits() == 0) fail("a number needs digits in its exponent");
    }
    const std::string_view token = text_.substr(start, pos_ - start);
    // Whole numbers stay exact while they fit: 9223372036854775808 is one too large for int64 and
    // comes back as uint64. Past that range, or below the smallest int64, the number becomes a
    // double.
    if (integral) {
        std::int64_t i = 0;
        if (std::from_chars(token.data(), token.data() + token.size(), i).ec == std::errc()) return Json(i);
        std::uint64_t u = 0;
        if (std::from_chars(token.data(), token.data() + token.size(), u).ec == std::errc()) return Json(u);
    }
    double d = 0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), d);
    // from_chars leaves d untouched in this case, so the value has to come from elsewhere. Thus
    // 1e99999 reads as infinity here, where parse_json refuses it.
    if (result.ec == std::errc::result_out_of_range) {
        // Too large is infinite, too small zero, as strtod gives them.
        d = std::strtod(std::string(token).c_str(), nullptr);
    }
    return Json(d);
}

Json parse_json_nan(std::string_view text, std::string_view file) {
    JsonCursor cursor(text, file);
    Json value = cursor.value();
    // Without this, "1 2" would be read as 1 and the rest passed over.
    cursor.finish();
    return value;
}

}  // namespace corvane::base
