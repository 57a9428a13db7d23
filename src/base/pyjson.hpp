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

}  // namespace corvane::base
