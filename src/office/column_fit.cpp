/*
 * Divides a fixed total width among table columns so that single words are not broken, by
 * measuring text, lowering the font size in half-point steps and moving room from wide columns to
 * tight ones. fit_headers and fit_cells both gather their texts by column and hand them to
 * fit_texts; widen_wrapped can then refine that result at the size it chose. Slack is added to
 * measured widths throughout, and wrap_room is the inverse of that sum.
 */
#include "office/column_fit.hpp"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "base/error.hpp"

namespace corvane::office {

namespace {

// Word and LibreOffice set the same fonts a little wider or narrower than
// pango does; a column wider by this share and one point is never short.
constexpr double kSlack = 1.03;
constexpr double kSlackPt = 1.0;

}  // namespace

// A room of 104 gives (104 - 1) / 1.03 = 100, and text 100 wide needs 100 * 1.03 + 1 = 104. The
// floor of 1 keeps the result positive for tiny or negative rooms.
double wrap_room(double room) { return std::max(1.0, (room - kSlackPt) / kSlack); }

// Splits at spaces, tabs and newlines only. Runs of separators give empty pieces, which are
// skipped, and an empty text returns 0.
double longest_word(const TextMeasurer& measurer, const std::string& text, const TextFont& font) {
    double widest = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(" \n\t", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) widest = std::max(widest, measurer.width(std::string_view(text).substr(start, end - start), font));
        // For the last word this goes past text.size(), which ends the loop.
        start = end + 1;
    }
    return widest;
}

namespace {

// Each column's words: the texts of its cells, any number of them.
using ColumnTexts = std::vector<std::vector<std::string_view>>;

// Lowers the size until the columns' needs fit the total together, then shifts widths; the sum of
// the widths stays the same on each path.
HeaderFit fit_texts(const TextMeasurer& measurer, const ColumnTexts& texts, const std::vector<double>& widths,
                    TextFont font, double padding, double min_size) {
    const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
    const std::size_t n = widths.size();
    std::vector<double> need(n);
    for (;;) {
        for (std::size_t i = 0; i < n; ++i) {
            double widest = 0;
            for (std::string_view text : texts[i]) widest = std::max(widest, longest_word(measurer, std::string(text), font));
            need[i] = widest * kSlack + kSlackPt + padding;
        }
        const double needed = std::accumulate(need.begin(), need.end(), 0.0);
        if (needed <= total + 1e-9) break;
        // Checked before stepping, so the size does not go below min_size: with a minimum of 6,
        // 6.5 still steps to 6, but 6 stops.
        if (font.size - 0.5 < min_size - 1e-9) {
            // No size fits: each column its share of what all need.
            HeaderFit fit{std::vector<double>(n), font.size, false};
            // With a total of 100 and needs of 80 and 120, the columns get 40 and 60.
            for (std::size_t i = 0; i < n; ++i) fit.widths[i] = total * need[i] / needed;
            return fit;
        }
        font.size -= 0.5;
    }
    // Widths 30 and 70 with needs 40 and 50 lack 10 and have 20 to spare; the result is 40 and 60.
    // As the needs fit the total, the spare room covers the lack.
    double lacking = 0, spare = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (widths[i] < need[i]) lacking += need[i] - widths[i];
        else spare += widths[i] - need[i];
    }
    HeaderFit fit{widths, font.size};
    if (lacking <= 0) return fit;
    for (std::size_t i = 0; i < n; ++i)
        fit.widths[i] = widths[i] < need[i] ? need[i] : widths[i] - lacking * (widths[i] - need[i]) / spare;
    return fit;
}

}  // namespace

HeaderFit fit_headers(const TextMeasurer& measurer, const std::vector<std::string>& headers,
                      const std::vector<double>& widths, TextFont font, double padding, double min_size) {
    if (headers.size() != widths.size()) throw base::ValueError("fit_headers: one width per header");
    ColumnTexts texts(widths.size());
    // Stores views into the caller's strings, which outlive the call.
    for (std::size_t i = 0; i < headers.size(); ++i) texts[i].push_back(headers[i]);
    return fit_texts(measurer, texts, widths, std::move(font), padding, min_size);
}

HeaderFit fit_cells(const TextMeasurer& measurer, const std::vector<std::vector<std::string>>& rows,
                    const std::vector<double>& widths, TextFont font, double padding, double min_size) {
    ColumnTexts texts(widths.size());
    for (const auto& row : rows) {
        if (row.size() > widths.size()) throw base::ValueError("fit_cells: a row with more cells than columns");
        // Short rows are allowed; a column without texts needs just the slack point and its
        // padding.
        for (std::size_t c = 0; c < row.size(); ++c) texts[c].push_back(row[c]);
    }
    return fit_texts(measurer, texts, widths, std::move(font), padding, min_size);
}

// Expects the padding the fit was made with, and replaces the font's size with the fitted one.
void widen_wrapped(const TextMeasurer& measurer, const std::vector<std::vector<std::string>>& rows, HeaderFit& fit,
                   TextFont font, double padding) {
    font.size = fit.size;
    const std::size_t n = fit.widths.size();
    // Each column's longest cell on one line.
    std::vector<double> line(n, 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size() && c < n; ++c)
            line[c] = std::max(line[c], measurer.width(row[c], font) * kSlack + kSlackPt + padding);
    double spare = 0, lacking = 0;
    for (std::size_t c = 0; c < n; ++c) {
        if (fit.widths[c] > line[c]) spare += fit.widths[c] - line[c];
        else lacking += line[c] - fit.widths[c];
    }
    // Also keeps the divisions below from dividing by zero.
    if (lacking <= 1e-9 || spare <= 1e-9) return;
    // All of the lack made good, or each its share of the spare room.
    const double given = std::min(spare, lacking);
    const double left = spare - given;
    for (std::size_t c = 0; c < n; ++c) {
        if (fit.widths[c] > line[c]) {
            const double own = fit.widths[c] - line[c];
            fit.widths[c] = line[c] + left * own / spare;
        } else {
            fit.widths[c] += given * (line[c] - fit.widths[c]) / lacking;
        }
    }
}

}  // namespace corvane::office
