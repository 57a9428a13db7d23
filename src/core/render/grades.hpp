#pragma once
// Cell grade markers: the colour a table cell of a report takes, shared by
// every writer (Word documents and slides), so one table means the same
// colours wherever it is shown.
//
// A cell text may begin with a marker "{{X}}" (X one of G Y R B, the strong
// scheme with bold text, or g y r n a, the pale scheme of the RH review);
// the marker and the blanks after it are removed before the text is shown.
//
//   letter  fill    ink              bold   meaning
//   G       00B050  white            yes    green
//   Y       FFFF00  black            yes    yellow
//   R       FF0000  white            yes    red
//   B       00B0F0  black            yes    blue, over target
//   g       BBF7D0  black            no     acceptable
//   y       FDE68A  black            no     review
//   r       FCA5A5  black            no     critical
//   n       E5E7EB  (55, 65, 81)     no     not assessable, not scored or missing
//   a       F3F4F6  (107, 114, 128)  no     not applicable
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "base/regex.hpp"

namespace corvane::core::render::grades {

// A colour as red, green and blue from 0 to 255.
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    // Six upper-case hexadecimal digits, "C00000".
    std::string hex() const;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The marker at the very start of a cell text, with the whitespace after
// it; group 1 is the letter.
inline constexpr std::string_view GRADE_PATTERN = R"(^\{\{([GYRBgyrna])\}\}\s*)";

// Letter -> cell fill, six hexadecimal digits.
extern const std::map<char, std::string> GRADE_FILL;
// Letter -> text colour.
extern const std::map<char, Rgb> GRADE_INK;
// Letters whose cell text is bold: B, G, R, Y.
extern const std::set<char> GRADE_BOLD;

// The grade letter of a cell text (absent without a marker) and the text
// without the marker and the whitespace after it. Without a marker the text
// comes back exactly as given (an absent text stays absent); only the first
// marker is removed.
std::pair<std::optional<char>, std::optional<std::string>> split_grade(std::optional<std::string_view> text);

}  // namespace corvane::core::render::grades
