#pragma once
// Pieces of file names made from outside text (a DHIS2 district name, a
// language code typed by a user). Every product that puts such a text into
// a file name passes it through safe_file_part(), so that no name can
// reach another folder or be refused by Windows.
#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::base {

// The longest piece safe_file_part() gives, in bytes: with a product's
// words, a period and a suffix around it a file name stays well within
// the 255 bytes (or UTF-16 units) that file systems allow.
inline constexpr std::size_t kFilePartMaxBytes = 96;

// `text` with every path separator ("/", "\\"), every character Windows
// forbids in a name (< > : " | ? *) and every control character (U+0000
// to U+001F, U+007F) replaced by "_". A piece made only of dots ("." or
// "..") has its dots replaced too, and so have the dots and blanks that end
// a piece (Windows drops them). Everything else (blanks, letters with
// accents, hyphens) is kept, so ordinary names keep their look.
// A piece longer than kFilePartMaxBytes keeps its beginning (cut between
// characters) and ends in "~" and eight hexadecimal digits of a hash of the
// whole piece, so that two long names sharing their beginning stay apart.
// The same text always gives the same piece, and a piece given back goes
// through unchanged, so a name made on writing is found on reading.
std::string safe_file_part(std::string_view text);

// A file name without the bracketed number a browser adds to a repeated
// download: "LM_202607_Dunor (1).csv" gives "LM_202607_Dunor.csv"; only the
// last such number before the suffix goes (blanks before it too). The
// suffix is what follows the last point, unless that point is the first or
// the last character.
std::string without_copy_number(std::string_view name);

}  // namespace corvane::base
