#pragma once
// The escapes of a JSON text, for the readers that decode JSON themselves.
#include <optional>
#include <string>

#include "base/unicode.hpp"

namespace corvane::base {

// The character a one-letter escape stands for (\" \\ \/ \b \f \n \r \t),
// or none.
inline std::optional<char> json_escaped_char(int letter) {
    switch (letter) {
    case '"': return '"';
    case '\\': return '\\';
    case '/': return '/';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return std::nullopt;
    }
}

// Appends the character of a \u escape, its "\u" already read: `hex4()`
// reads four hex digits, `take_backslash_u()` takes the "\u" a low
// surrogate's escape must start with, and `fail(what)` throws.
template <class Hex4, class TakeBackslashU, class Fail>
void append_json_unicode_escape(std::string& out, Hex4&& hex4, TakeBackslashU&& take_backslash_u, Fail&& fail) {
    char32_t cp = hex4();
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        if (!take_backslash_u()) fail("a lone surrogate escape");
        const char32_t low = hex4();
        if (low < 0xDC00 || low > 0xDFFF) fail("a lone surrogate escape");
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
        fail("a lone surrogate escape");
    }
    append_utf8(out, cp);
}

}  // namespace corvane::base
