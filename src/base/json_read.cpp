#include "base/json_read.hpp"

#include <algorithm>

#include "base/error.hpp"
#include "base/files.hpp"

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
