#pragma once
// The report Markdown dialect that every product writes and the Word and
// slide writers read. It is line-based: every construct but a table is one
// line, a table is a run of consecutive "|" lines.
//
//   # Title                  the report's title (first "# " line; the cover shows it)
//   ## Section ... ######    headings, depth = number of "#" less one (1 to 4)
//   *Table: text*            caption of the next table
//   *text*                   a paragraph in italics (the whole line between single stars)
//   | a | b |                a pipe table; "|---|---:|" separator rows, "---:" right-aligns
//   [[MATRIX]]               the next table is a symbol grid
//   ![caption](file.png)     a figure (a file.json sidecar beside it makes a native chart)
//   ![caption](<file.png>)   the same, for a path the plain form cannot hold (figure_line)
//   [[BREAK]]                page break
//   [[PAGE:LANDSCAPE]]       a new section in that orientation (or PORTRAIT)
//   > text / >! text         a note box / an action box
//   - item, * item, 1. item  bullet and numbered items (one level)
//   anything else            a paragraph
//
// Inline: "**bold**" and "[a gap to fill in]" in paragraphs, items and boxes.
// In table cells: a leading grade marker "{{G}}", "<br>" line breaks (a
// graded cell with exactly one is a summary tile), "**" bolds the cell, and
// a cell "[...]" is a gap.
//
// The dialect has no escapes. Text that comes from outside (DHIS2 names,
// user input) must go through cell_safe() before it is put in a table cell
// and through line_safe() before it is put in any other line; a picture's
// path goes into its line through figure_line().
#include <string>
#include <string_view>
#include <vector>

#include "base/markdown_safe.hpp"
#include "base/regex.hpp"

namespace corvane::core::render::markdown {

// The patterns of the dialect, each compiled once, without flags.
const base::Regex& CAPTION_RX();  // ^\*Table:\s*(?P<text>.+?)\*\s*$
// A whole line set in italics: one star, a text that neither begins nor
// ends with a star or a blank, one star (tried after the caption).
const base::Regex& EMPHASIS_RX();  // ^\*(?P<text>[^*\s](?:.*[^*\s])?)\*$
// One starred span inside a line ("the focal point, *District EPI focal
// point*"): one star, a text that neither begins nor ends with a star or a
// blank and holds no star but those of whole bold spans ("*Source:
// **[...]***"), one star; neither star touches a letter, a digit or another
// star, so "2025*" and "**bold**" are no such span.
const base::Regex& INLINE_EMPHASIS_RX();
const base::Regex& BREAK_RX();    // ^\[\[BREAK\]\]$
const base::Regex& PAGE_RX();     // ^\[\[PAGE:(?P<orientation>PORTRAIT|LANDSCAPE)\]\]$
const base::Regex& MATRIX_RX();   // ^\[\[MATRIX\]\]$
const base::Regex& IMAGE_RX();    // ^!\[(?P<caption>[^\]]*)\]\((?P<path>[^)]+)\)\s*$
// The bracketed figure line, tried before IMAGE_RX: the path is what stands
// between "(<" and the first ">)", the brackets left out.
//   ^!\[(?P<caption>[^\]]*)\]\(<(?P<path>(?:(?!>\)).)+)>\)\s*$
const base::Regex& IMAGE_BRACKETED_RX();
const base::Regex& RICH_RX();     // \*\*(.+?)\*\*|(\[[^\]]+\])  (searched, not anchored)
const base::Regex& NUMBERED_RX();         // ^\d+\.\s   (is the line a numbered item)
const base::Regex& NUMBERED_MARKER_RX();  // ^\d+\.\s*  (the marker removed from it)

// The safe forms of outside text live in base (base/markdown_safe.hpp), so
// that the district tool shares them: kBarStandIn, line_safe(), cell_safe().
using base::cell_safe;
using base::kBarStandIn;
using base::line_safe;

// The figure line of a picture: "![" + caption + "](" + path + ")", the
// path as it is. The plain form ends its path at the first ")", so a path
// holding one (a data home under "Health (2026)") is written between angle
// brackets instead, "![caption](<path>)" as in CommonMark; so is a path that
// itself begins with "<" and ends with ">", which would otherwise lose them.
// Every other path keeps the plain form. A path that would need the brackets
// and holds ">)" (no Windows path can) has no form: ValueError. The caption
// is taken as it is (the system's own text, without "]").
std::string figure_line(std::string_view caption, std::string_view path);

// The file's text split into lines at every line boundary (those of
// base::line_boundary_at, CR LF counting as one); a boundary at the very end adds no empty
// last line.
std::vector<std::string> split_lines(std::string_view text);

// The cells of one table line: trimmed, every leading and trailing "|"
// removed, split at "|", each cell trimmed. "| a | b |" and "||a|b||" both
// give "a", "b"; a line of bars only gives one empty cell.
std::vector<std::string> split_cells(std::string_view row);
// True when every cell is ":?-{3,}:?" (and there is at least one).
bool is_separator(const std::vector<std::string>& cells);

}  // namespace corvane::core::render::markdown
