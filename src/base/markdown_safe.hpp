#pragma once
// Outside text (DHIS2 names, user input) made safe for the report Markdown
// that both programs write. The dialect has no escapes: such text goes
// through cell_safe() before it is put in a table cell and through
// line_safe() before it is put in any other line.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/regex.hpp"

namespace corvane::base {

// What stands in place of "|" in outside text: U+2223 DIVIDES, which looks
// like a bar but does not split a cell.
inline constexpr std::string_view kBarStandIn = "\u2223";

// The length in bytes of the line boundary that starts at text[i] (LF, CR,
// CR LF as one, VT, FF, U+001C..U+001E, U+0085, U+2028, U+2029), or 0.
std::size_t line_boundary_at(std::string_view text, std::size_t i);

// Outside text made safe for any one line of a report: every line boundary
// becomes one blank, so the text can never end its line and start a
// construct of its own. Everything else is kept as it is: text put at the
// very start of a line can still open one ("# ...", "| ...", "> ..."), so
// write it after the line's own marker or words ("- " + line_safe(name)).
std::string line_safe(std::string_view text);
// Outside text made safe for a table cell: line_safe(), and every "|"
// replaced by kBarStandIn, so "CSI Dunor | Nord" stays one cell showing
// "CSI Dunor ∣ Nord".
std::string cell_safe(std::string_view text);

// The figure line of a picture, written the one way both programs read it:
// "![" + caption + "](" + path + ")", the path as it is. The plain form
// ends its path at the first ")", so a path holding one (a data home under
// "Health (2026)", a district named "Dunor (Nord)") is written between
// angle brackets instead, "![caption](<path>)" as in CommonMark; so is a
// path that itself begins with "<" and ends with ">", which would otherwise
// lose them. Every other path keeps the plain form. A path that would need
// the brackets and holds ">)" (no Windows path can) has no form: none. The
// caption is taken as it is (the system's own text, without "]").
std::optional<std::string> figure_line(std::string_view caption, std::string_view path);

// The two forms of a figure line as readers take them, the bracketed form
// tried first; groups "caption" and "path" (the brackets left out).
//   ^!\[(?P<caption>[^\]]*)\]\(<(?P<path>(?:(?!>\)).)+)>\)\s*$
//   ^!\[(?P<caption>[^\]]*)\]\((?P<path>[^)]+)\)\s*$
const Regex& FIGURE_BRACKETED_RX();
const Regex& FIGURE_PLAIN_RX();

}  // namespace corvane::base
