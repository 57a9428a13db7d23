/*
 * Decodes, checks, trims, splits and converts UTF-8 text, and uses ICU for case mapping,
 * normalization and character properties. The walking functions share one strict decoder that
 * returns 0 for a malformed sequence, and each decides what that means: stop, refuse, or step over
 * a single byte. Case mapping and normalization go through ICU's UTF-16 strings and back, with a
 * shortcut past ICU when case-mapped text is pure ASCII.
 */
#include "base/unicode.hpp"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace corvane::base {

namespace {

// ICU turns ill-formed bytes into U+FFFD here, so text that passes through it does not keep them.
icu::UnicodeString to_icu(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string from_icu(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Needs i < text.size(). Returns the bytes used, or 0 when no valid character starts at i, in
// which case cp may hold a partial value and must not be read. For E2 82 AC, cp goes 0x02, 0x82,
// 0x20AC and the result is 3.
std::size_t decode(std::string_view text, std::size_t i, char32_t& cp) {
    auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) { cp = b0; return 1; }
    std::size_t len = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; min = 0x10000; }
    else return 0;
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + len > text.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The minimum refuses overlong forms: C0 80 would give 0, below the 0x80 that two bytes must
    // reach. Surrogates and values past U+10FFFF are not characters in UTF-8 either.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// ICU owns the shared instance, so callers must not delete it.
const icu::Normalizer2& normalizer(bool nfc) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = nfc ? icu::Normalizer2::getNFCInstance(status)
                                    : icu::Normalizer2::getNFKDInstance(status);
    if (U_FAILURE(status) || n == nullptr) throw std::runtime_error("ICU normalizer unavailable");
    return *n;
}

}  // namespace

// quote_text relies on the 0 result to escape one byte and go on.
std::size_t decode_utf8_at(std::string_view text, std::size_t i, char32_t& cp) { return decode(text, i, cp); }

namespace {

bool is_ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// ASCII text folds, lowers and uppers letter by letter, as ICU would
// (facility and district names are mostly ASCII, and compared by the
// million).
std::string ascii_mapped(std::string_view text, char from, char to) {
    std::string out(text);
    // ASCII letter cases differ only in bit 0x20, so the same flip serves both directions: 'A'
    // 0x41 becomes 'a' 0x61. The range check keeps digits and punctuation unchanged.
    for (char& c : out)
        if (c >= from && c <= to) c = static_cast<char>(c ^ 0x20);
    return out;
}

}  // namespace

std::string casefold(std::string_view text) {
    if (is_ascii(text)) return ascii_mapped(text, 'A', 'Z');
    auto s = to_icu(text);
    // Full folding can lengthen the text: "ß" becomes "ss".
    s.foldCase(U_FOLD_CASE_DEFAULT);
    return from_icu(s);
}

std::string to_upper(std::string_view text) {
    if (is_ascii(text)) return ascii_mapped(text, 'a', 'z');
    auto s = to_icu(text);
    // The root locale keeps the result independent of the machine's language; "i" gives "I" even
    // under Turkish settings.
    s.toUpper(icu::Locale::getRoot());
    return from_icu(s);
}

std::string to_lower(std::string_view text) {
    if (is_ascii(text)) return ascii_mapped(text, 'A', 'Z');
    auto s = to_icu(text);
    s.toLower(icu::Locale::getRoot());
    return from_icu(s);
}

// Bytes compare as unsigned, and UTF-8 byte order equals code point order, so nothing needs
// decoding.
int compare_code_points(std::string_view a, std::string_view b) {
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool is_space(char32_t c) {
    // These four separator controls lack Unicode's White_Space property, so ICU alone would not
    // count them.
    if (c >= 0x1C && c <= 0x1F) return true;
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

std::string lstrip(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp;
        std::size_t len = decode(text, i, cp);
        if (len == 0 || !is_space(cp)) break;
        i += len;
    }
    return std::string(text.substr(i));
}

// Scans forward, noting the offset just after the last non-space character: "a b " ends with 3.
// Text of spaces alone leaves 0 and gives "".
std::string rstrip(std::string_view text) {
    std::size_t end = text.size();
    std::size_t i = 0, last_non_space = 0;
    while (i < text.size()) {
        char32_t cp;
        std::size_t len = decode(text, i, cp);
        // An invalid byte counts as non-space, so it is kept and trimming stops at it.
        if (len == 0) { len = 1; cp = 0xFFFD; }
        i += len;
        if (!is_space(cp)) last_non_space = i;
    }
    end = last_non_space;
    return std::string(text.substr(0, end));
}

std::string strip(std::string_view text) { return rstrip(lstrip(text)); }

std::vector<std::string> split_whitespace(std::string_view text) {
    std::vector<std::string> out;
    std::string cur;
    bool in_word = false;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        std::size_t len = decode(text, i, cp);
        if (len == 0) { len = 1; cp = 0xFFFD; }
        if (is_space(cp)) {
            // Only a space that ends a word pushes one, so leading or repeated spaces yield no
            // empty entries.
            if (in_word) { out.push_back(cur); cur.clear(); in_word = false; }
        } else {
            // Appends the original bytes, so an invalid byte stays in its word as it was.
            cur.append(text.substr(i, len));
            in_word = true;
        }
        i += len;
    }
    if (in_word) out.push_back(cur);
    return out;
}

bool is_printable(char32_t c) {
    // Must come before the switch, which refuses the other space separators, such as U+00A0.
    if (c == U' ') return true;
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_SPACE_SEPARATOR:
            return false;
        default:
            return true;
    }
}

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp;
        std::size_t len = decode(bytes, i, cp);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            // Moving one byte lets a valid character right after a broken sequence survive; a
            // truncated E2 82 gives two replacement characters.
            ++i;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

// Removes at most one mark and returns a view into the caller's text, which must outlive it.
std::string_view strip_bom(std::string_view text) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        // Runs of ASCII, eight bytes at a time (exports are nearly all ASCII).
        std::uint64_t word;
        // The mask tests the top bit of all eight bytes, whatever the byte order, and memcpy
        // permits an unaligned offset. A word with a high bit, or a tail under eight bytes, is
        // decoded one character at a time below.
        if (i + 8 <= bytes.size() && (std::memcpy(&word, bytes.data() + i, 8), (word & 0x8080808080808080ull) == 0)) {
            i += 8;
            continue;
        }
        char32_t cp;
        std::size_t len = decode(bytes, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::u32string to_u32(std::string_view text) {
    std::u32string out;
    // Each code point takes at least one byte, so this is enough room.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        std::size_t len = decode(text, i, cp);
        if (len == 0) { cp = 0xFFFD; len = 1; }
        out += cp;
        i += len;
    }
    return out;
}

// The value is not checked: a surrogate is written as three bytes that decode refuses. U+20AC
// becomes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string to_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) append_utf8(out, c);
    return out;
}

// Equals to_u32(text).size() without building the string, since an invalid byte counts as one here
// too.
std::size_t length_u32(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        std::size_t len = decode(text, i, cp);
        i += len == 0 ? 1 : len;
        ++n;
    }
    return n;
}

std::string normalize_nfc(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    auto out = normalizer(true).normalize(to_icu(text), status);
    // A failed normalization returns the input unchanged, while a missing normalizer throws.
    if (U_FAILURE(status)) return std::string(text);
    return from_icu(out);
}

std::string normalize_nfkd(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    auto out = normalizer(false).normalize(to_icu(text), status);
    if (U_FAILURE(status)) return std::string(text);
    return from_icu(out);
}

std::string strip_accents(std::string_view text) {
    std::string out;
    // NFKD splits "é" into "e" and U+0301, and the mark is then dropped. Letters without a
    // decomposition, such as "ø", stay; compatibility forms change too ("ﬁ" becomes "fi"), and
    // nothing is recomposed afterwards.
    for (char32_t c : to_u32(normalize_nfkd(text))) {
        if (u_charType(static_cast<UChar32>(c)) == U_NON_SPACING_MARK) continue;
        append_utf8(out, c);
    }
    return out;
}

}  // namespace corvane::base
