#pragma once
// JSON text laid out the way the scripting tools' JSON writer wrote it by
// default: one line, ", " between items and ": " between a key and its
// value, object members in their order, floats in their shortest
// round-trip form with at least one decimal digit ("1.0", "1e-05").
#include <string>

#include <nlohmann/json.hpp>

namespace corvane::base {

// With ensure_ascii, every character outside ASCII is written as a \uXXXX
// escape (surrogate pairs above U+FFFF); without it, characters are written
// as they are (UTF-8). Control characters are always escaped.
std::string py_json_dumps(const nlohmann::ordered_json& value, bool ensure_ascii = true);
// The text form a decoded JSON value had in those tools (their str()): a
// text as it is, null "None", true "True", whole numbers as digits, other
// numbers in their shortest form ("1.0"), lists and maps with their texts
// quoted as repr quotes them ("[1, 'a', None]", "{'k': 2.5}").
std::string py_str(const nlohmann::ordered_json& value);

}  // namespace corvane::base
