#pragma once
// The one visual system of halvern's PNG figures: the palette, the style
// every figure starts from, the short value-label format and the finishing
// step. One hue (GREEN) for a single magnitude, BLUE then AQUA for two
// series, SERIES in order for up to four; values written beside bars and
// points rather than read off an axis; a thin light grid beneath the data,
// along the value axis only; near-black text, grey axis furniture, dark grey
// dashed reference lines.
//
// A chart call: check its input (return nothing, touching no file, when it
// is too short), new_figure, draw, set_title, finish, save (which releases
// nothing but the caller's figure when it goes out of scope).
//
// The style is an immutable object made once; each figure copies it, so two
// charts drawn one after another share no drawing state. Texts are drawn in
// "DejaVu Sans" from the programs' shipped font set, off-screen.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plot/figure.hpp"
#include "plot/text.hpp"

namespace corvane::legacy::halvern::charts {

inline constexpr std::string_view GREEN = "#008300";     // magnitude bars
inline constexpr std::string_view BLUE = "#2a78d6";      // the trend line; first of two series
inline constexpr std::string_view AQUA = "#1baf7a";      // second of two series
inline constexpr std::string_view YELLOW = "#eda100";    // third colour of SERIES; a bar that is a figure to validate
inline constexpr std::array<std::string_view, 4> SERIES = {"#2a78d6", "#1baf7a", "#eda100", "#008300"};
inline constexpr std::string_view INK = "#0b0b0b";       // texts, titles, value labels
inline constexpr std::string_view MUTED = "#898781";     // axis labels, ticks and tick labels
inline constexpr std::string_view GRID = "#e1e0d9";      // grid lines
inline constexpr std::string_view BASELINE = "#c3c2b7";  // the left and bottom axis lines
inline constexpr std::string_view TARGET = "#52514e";    // reference lines and their labels

inline constexpr double WIDTH = 6.6;  // inches: 990 pixels before the crop
inline constexpr double DPI = 150;

// The style defaults of every figure (9 pt text, grid on both axes, 150 dpi).
const plot::Style& style();

// A figure WIDTH x `height` inches with one plot area, in the shared style.
std::unique_ptr<plot::Figure> new_figure(double height);

// The value label of a bar or a point: 1.2M, 12k, 1,234.5, 7, in both report
// languages (comma groups, point decimals; ties to even; thousands that
// round up stay thousands: 999999 gives 1,000k).
std::string fmt(double v);

// The title left-aligned over the plot area, 10 pt INK, 8 pt above it.
void set_title(plot::Axes& ax, const std::string& title);

// Hides the top and right axis lines and puts grid and ticks beneath the
// data.
void finish(plot::Axes& ax);

// Lays the figure out: a title wider than its plot area wrapped between
// words to the plot's width (never squeezing the plot), then the value axis
// raised until every text of the data lies below the top of the plot area.
void lay_out(plot::Figure& figure);

// A text over lines no wider than `width_pt` points in `font`, broken
// between words only; a word wider than a line stands on a line of its own.
std::string wrap_to_width(const std::string& text, double width_pt, const plot::Font& font);

// Lays the figure out (lay_out) and writes it at `path` as a 150 dpi PNG cropped to
// its content on white; no folder is made. The file is replaced whole or
// left as it was (a missing folder throws std::system_error). Returns the
// image's pixel size and where it lies on the figure.
plot::SavedSize save(plot::Figure& figure, const std::filesystem::path& path);

// One value a chart draws: the category it stands at (a bar's name, a
// period), its series (empty in a chart of one), the value, the label
// written at it (empty where none is) and the colour it is drawn in.
struct Shown {
    std::string name, series;
    double value = 0;
    std::string label, colour;
};
// The keyword of the picture's text that holds what its chart shows.
inline constexpr std::string_view CHART_DATA = "chart-data";
// Sets on the figure, as the text its PNG carries under CHART_DATA, what it
// shows: one JSON object {"title": title, "values": [{"name", "series",
// "value", "label", "colour"}, ...]} in the order drawn. A reader of the
// picture alone (a test of the documents) reads the values and the labels
// the chart shows.
void record(plot::Figure& figure, const std::string& title, const std::vector<Shown>& shown);
// save when there is a figure: `path`, else nothing.
std::optional<std::filesystem::path> saved(std::unique_ptr<plot::Figure> figure, const std::filesystem::path& path);

// The first `n` characters (code points) of a text.
std::string first_chars(std::string_view text, std::size_t n);

}  // namespace corvane::legacy::halvern::charts
