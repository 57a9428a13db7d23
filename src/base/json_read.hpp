#pragma once
// The one way a JSON file is read: every reader of a probe, a metadata
// bundle, a manifest, a definition or a settings file goes through
// parse_json(), so that each refuses a bad file with the same words and none
// can be made to overflow its stack.
//
//   const auto value = base::parse_json(text, base::path_text(path.filename()));
//
// Nesting deeper than JSON_MAX_DEPTH is refused while parsing, before any
// deeper value is built: the library copies, compares and writes values
// recursively, and a file nested a hundred thousand levels (a few hundred
// kilobytes) would otherwise overflow the stack of whoever walks it (1 MB
// on the Windows main thread). The deepest file the programs ship or write
// nests six levels.
#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

namespace corvane::base {

// Arrays and objects inside one another: a file nesting this many levels is
// read, one more is refused.
inline constexpr int JSON_MAX_DEPTH = 200;

// The value of a JSON text read from the file `file` names (the name every
// message begins with). Throws base::ValueError:
//   "<file>: JSON nested deeper than 200 levels"
//   "<file>: number out of range: 1e99999"
//   "<file>: not JSON at line 3, column 7: <what the parser found>"
// A byte-order mark and bad UTF-8 are the caller's to refuse first (the
// readers differ on them); the parser itself steps over one mark.
nlohmann::ordered_json parse_json(std::string_view text, std::string_view file);

// The file read whole and parsed, named in messages by its path
// (path_text). A file that cannot be read throws std::system_error.
nlohmann::ordered_json read_json(const std::filesystem::path& path);

// A JSON text as the scripting tools' reader took it, for the files those
// tools' successors write (py_json_dumps): the words NaN, Infinity and
// -Infinity are numbers; a number too large for a double is infinite, one
// too small zero; a later member of an object replaces an earlier one of the
// same key, in its place. Refused, with base::ValueError naming `file`: a
// byte-order mark ("<file>: begins with a byte-order mark"), bad UTF-8,
// anything that is not one JSON value with blanks around it, nesting past
// JSON_MAX_DEPTH.
nlohmann::ordered_json parse_json_nan(std::string_view text, std::string_view file);

}  // namespace corvane::base
