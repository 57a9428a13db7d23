/*
 * Turns a JSON value into one line of text in either of two notations, each walking the value
 * recursively and appending to one shared string. py_json_dumps goes through write, which sends
 * strings and keys to write_string for escaping. py_str goes through write_str, which hands nested
 * values to write_repr; that one quotes strings and passes everything else back to write_str. So a
 * string is bare at the top and quoted inside a list or map.
 */
#include "base/pyjson.hpp"

#include <cmath>
#include <cstdio>

#include "base/pytext.hpp"
#include "base/unicode.hpp"

namespace corvane::base {

namespace {

void hex4(std::string& out, unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", v & 0xFFFFu);
    out += buf;
}

// Without ensure_ascii the text is handled byte by byte, and bytes from 0x80 up are copied, which
// keeps UTF-8 sequences whole. With it the text is decoded first, because escapes are made from
// code points and not from bytes.
void write_string(std::string& out, const std::string& text, bool ensure_ascii) {
    out.push_back('"');
    if (!ensure_ascii) {
        for (char ch : text) {
            // Where char is signed, bytes from 0x80 up are negative and would pass the c < 0x20
            // test below; the cast prevents that.
            const auto c = static_cast<unsigned char>(ch);
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    hex4(out, c);
                } else {
                    out.push_back(ch);
                }
            }
        }
    } else {
        for (char32_t c : to_u32(text)) {
            switch (c) {
            case U'"': out += "\\\""; break;
            case U'\\': out += "\\\\"; break;
            case U'\n': out += "\\n"; break;
            case U'\r': out += "\\r"; break;
            case U'\t': out += "\\t"; break;
            case U'\b': out += "\\b"; break;
            case U'\f': out += "\\f"; break;
            default:
                // 0x7F is escaped here although it is ASCII, while the branch above writes it as
                // it is.
                if (c < 0x20 || (c >= 0x7F && c <= 0xFFFF)) {
                    hex4(out, static_cast<unsigned>(c));
                } else if (c > 0xFFFF) {
                    // Splits the code point into a surrogate pair. For U+1F600, v is 0xF600; its
                    // upper bits give 0xD800 + 0x3D = 0xD83D and its lower ten bits 0xDC00 + 0x200
                    // = 0xDE00.
                    const char32_t v = c - 0x10000;
                    hex4(out, static_cast<unsigned>(0xD800 + (v >> 10)));
                    hex4(out, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
                } else {
                    out.push_back(static_cast<char>(c));
                }
            }
        }
    }
    out.push_back('"');
}

// Appends v and, by recursion, all it contains. The nesting depth of the value is thus the depth
// of the call stack.
void write(std::string& out, const nlohmann::ordered_json& v, bool ensure_ascii) {
    using T = nlohmann::ordered_json::value_t;
    switch (v.type()) {
    case T::null: out += "null"; break;
    case T::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case T::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
    // Kept apart from the signed case so that values above the int64 range, such as
    // 18446744073709551615, keep their digits.
    case T::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); break;
    case T::number_float: {
        const double d = v.get<double>();
        // JSON has no notation for these three values. They are written as bare words, which a
        // strict JSON parser rejects.
        if (std::isnan(d)) {
            out += "NaN";
        } else if (std::isinf(d)) {
            out += d < 0 ? "-Infinity" : "Infinity";
        } else {
            out += float_repr(d);
        }
        break;
    }
    case T::string: write_string(out, v.get_ref<const std::string&>(), ensure_ascii); break;
    case T::array: {
        out.push_back('[');
        bool first = true;
        for (const auto& item : v) {
            if (!first) out += ", ";
            first = false;
            write(out, item, ensure_ascii);
        }
        out.push_back(']');
        break;
    }
    case T::object: {
        out.push_back('{');
        bool first = true;
        // Iterators are used because the key is needed next to the value; they follow the
        // insertion order that ordered_json keeps.
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) out += ", ";
            first = false;
            write_string(out, it.key(), ensure_ascii);
            out += ": ";
            write(out, it.value(), ensure_ascii);
        }
        out.push_back('}');
        break;
    }
    // Neither kind has a JSON text, so both become null and the output stays well formed.
    case T::binary:
    case T::discarded:
        out += "null";
        break;
    }
}

}  // namespace

std::string py_json_dumps(const nlohmann::ordered_json& value, bool ensure_ascii) {
    std::string out;
    write(out, value, ensure_ascii);
    return out;
}

namespace {
// Declared ahead because write_str and write_repr call each other.
void write_repr(std::string& out, const nlohmann::ordered_json& value);

// Writes a string without quotes or escapes, which holds for the outermost value alone: "a" gives
// a, but ["a", null] gives ['a', None].
void write_str(std::string& out, const nlohmann::ordered_json& value) {
    using T = nlohmann::ordered_json::value_t;
    switch (value.type()) {
    case T::string: out += value.get_ref<const std::string&>(); return;
    case T::null: out += "None"; return;
    case T::boolean: out += value.get<bool>() ? "True" : "False"; return;
    // For whole numbers, signed or unsigned, dump() yields just the digits and a possible minus
    // sign.
    case T::number_integer:
    case T::number_unsigned: out += value.dump(); return;
    case T::number_float: out += float_repr(value.get<double>()); return;
    case T::array: {
        out.push_back('[');
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ", ";
            first = false;
            // Items go through write_repr, so that strings inside the list are quoted.
            write_repr(out, item);
        }
        out.push_back(']');
        return;
    }
    case T::object: {
        out.push_back('{');
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out += ", ";
            first = false;
            out += py_repr(it.key());
            out += ": ";
            write_repr(out, it.value());
        }
        out.push_back('}');
        return;
    }
    case T::binary:
    case T::discarded: out += "None"; return;
    }
}

// Strings are the one kind whose nested form differs; the rest goes back to write_str, which
// returns here for the members of lists and maps.
void write_repr(std::string& out, const nlohmann::ordered_json& value) {
    if (value.is_string()) out += py_repr(value.get_ref<const std::string&>());
    else write_str(out, value);
}
}  // namespace

std::string py_str(const nlohmann::ordered_json& value) {
    std::string out;
    write_str(out, value);
    return out;
}

}  // namespace corvane::base
