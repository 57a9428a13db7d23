#pragma once
// Column widths of a fixed-width table under which no header breaks inside
// a word: each column is at least as wide as the longest word of its header
// set in the header's font, measured by the TextMeasurer, plus the cell's
// side padding. Narrower columns take the room they lack from the columns
// that have room to spare, in proportion to that spare room, so the table
// keeps its width; when the columns cannot all be that wide within it, the
// header's font steps down half a point at a time.
//
//   auto fit = fit_headers(text_measurer(), {"Rank", "Proportional morbidity"}, {30, 60}, {"Calibri", 8.5, true}, 9);
//   // fit.widths: points, summing to 90; fit.size: the header font size
#include <string>
#include <vector>

#include "office/text_measure.hpp"

namespace corvane::office {

struct HeaderFit {
    std::vector<double> widths;  // the same unit as the widths given, same total
    double size = 0;             // the header's font size, points
    bool fits = true;            // false: no size from min_size up fits every word
};

// `widths` and `padding` (the cell's left and right margins together) in
// points. The font never steps below `min_size`; at that size the columns
// share out the table's width in proportion to what they need. ValueError
// when the headers and widths differ in number.
HeaderFit fit_headers(const TextMeasurer& measurer, const std::vector<std::string>& headers,
                      const std::vector<double>& widths, TextFont font, double padding, double min_size = 6);

// The same for a whole table, body cells as well as headers: each column at
// least as wide as the longest word of any of its cells, rows[r][c], all set
// in `font` (a row shorter than the others leaves its last cells empty).
// For readers that keep the widths written (LibreOffice), under which a
// figure or a name in a body cell would otherwise break as a header would.
//
//   auto fit = fit_cells(text_measurer(), {{"District", "Doses"}, {"Ash Vale", "47,785"}}, {40, 40},
//                        {"Calibri", 8, true}, 10.8);
HeaderFit fit_cells(const TextMeasurer& measurer, const std::vector<std::vector<std::string>>& rows,
                    const std::vector<double>& widths, TextFont font, double padding, double min_size = 6);

// Columns wider than their longest cell set on one line keep only that
// width and give the rest to the columns whose cells wrap, in proportion to
// the room each lacks for its own longest line, as a reader fitting the
// columns to their contents does; the table keeps its width, a column that
// gives room never gets narrower than its longest cell on one line, and a
// column that wraps never narrower than it was. Nothing moves when no cell
// wraps or no column has room to spare. `fit` as fit_cells returned it for the
// same rows, font and padding.
//
//   auto fit = fit_cells(measurer, rows, equal, font, padding);
//   widen_wrapped(measurer, rows, fit, font, padding);  // a name column widens, a "Y" column narrows
void widen_wrapped(const TextMeasurer& measurer, const std::vector<std::vector<std::string>>& rows, HeaderFit& fit,
                   TextFont font, double padding);

// The width, in points, to break a text at when measuring the lines it
// takes in a box `room` points wide, so that no reader sets it on more
// lines: Word and LibreOffice set the same fonts up to a few per cent wider
// than pango, so a line that just fits by pango's measure may break there.
// The same slack the column widths above keep; never below one point.
double wrap_room(double room);

// The width, in points, of the widest blank-separated word of a text.
double longest_word(const TextMeasurer& measurer, const std::string& text, const TextFont& font);

}  // namespace corvane::office
