#pragma once
// Unicode helpers on UTF-8 texts, through ICU.
#include <string>
#include <string_view>
#include <vector>

namespace corvane::base {

// Full case folding ("Straße" -> "strasse").
std::string casefold(std::string_view text);
// Full upper and lower casing over the whole character set.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);
// Title case: every letter that follows a letter in lower case, every other
// letter in its title form ("DUNOR-NORD" -> "Dunor-Nord", "ÉTA" -> "Éta",
// "l'ANNÉE" -> "L'Année"), full mappings ("ß" first -> "Ss").
std::string to_title(std::string_view text);
// Orders two texts by code point (UTF-8 byte order is code-point order for
// valid texts, so this is a plain byte comparison made explicit).
int compare_code_points(std::string_view a, std::string_view b);

// White space as the data files' texts mean it (Unicode White_Space
// plus the ASCII separators \x1c-\x1f).
bool is_space(char32_t c);
// Removes white space at both ends / the start / the end.
std::string strip(std::string_view text);
std::string lstrip(std::string_view text);
std::string rstrip(std::string_view text);
// Splits on runs of white space, dropping empty pieces.
std::vector<std::string> split_whitespace(std::string_view text);

// True when quote_text writes a character as it is (not a control,
// separator other than the ASCII space, surrogate, private-use or
// unassigned character).
bool is_printable(char32_t c);

// True for a text of one or more ASCII digits and nothing else.
inline bool is_ascii_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Decodes the UTF-8 sequence that starts at text[i] into cp and returns its
// length in bytes, or 0 when the bytes there are no valid sequence (an
// overlong form, a surrogate, a truncated or stray byte).
std::size_t decode_utf8_at(std::string_view text, std::size_t i, char32_t& cp);

// Decodes UTF-8, replacing every undecodable byte sequence with U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);
// Drops a leading UTF-8 byte-order mark.
std::string_view strip_bom(std::string_view text);
// True when the bytes are valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

// Code points of a UTF-8 text (invalid bytes become U+FFFD) and back.
std::u32string to_u32(std::string_view text);
std::string to_utf8(std::u32string_view text);
void append_utf8(std::string& out, char32_t c);
// Number of code points.
std::size_t length_u32(std::string_view text);

// Canonical composition (NFC) and compatibility decomposition (NFKD).
std::string normalize_nfc(std::string_view text);
std::string normalize_nfkd(std::string_view text);
// Removes combining marks after NFKD ("Équipe" -> "Equipe").
std::string strip_accents(std::string_view text);

}  // namespace corvane::base
