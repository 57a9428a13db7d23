#pragma once
// The bar charts of the review's performance section: one PNG per call,
// units down the vertical axis (the first unit given at the top), values
// along the horizontal one.
//
//   charts::ranked_bars({{"IHC Alpha", 12.5, engine::GREEN}}, dir / "x_cs.png", "Caesarean sections, %",
//                       {.lines = {5, 15, 20}});
//
// Every figure is 6.4 inches wide at 200 dpi (1280 pixels), "DejaVu Sans"
// 7 pt, and grows by a fixed step per unit. A missing value is never drawn
// as a zero-length bar: ranked and stacked bars take present values only,
// grouped bars leave an absent value's slot empty. Only the PNG is written,
// no chart data beside it, so the figure stays a picture in the document.
// Nothing is caught: a class that is no class word, or a file that cannot be
// written, reaches the caller.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plot/figure.hpp"

namespace corvane::products::rh::charts {

inline constexpr double WIDTH = 6.4;  // inches
inline constexpr double DPI = 200;
inline constexpr double PER = 0.16;          // inches per unit, ranked and stacked bars
inline constexpr double PER_GROUPED = 0.24;  // inches per unit, grouped bars
inline constexpr std::string_view REFERENCE = "#6B7280";

// Bar fill and edge of a class word (absent: as grey); std::invalid_argument
// for a word that is no class word.
std::string_view fill(std::optional<std::string_view> cls);
std::string_view stroke(std::optional<std::string_view> cls);
// Colours of grouped series and of stacked groups, repeated after the last.
inline constexpr std::string_view SERIES[] = {"#1F3B57", "#4A7AB0", "#A8C4E2"};
inline constexpr std::string_view GROUPS[] = {"#1F3B57", "#4A7AB0", "#16A34A", "#9CA3AF", "#CA8A04", "#A8C4E2"};

// The figure height in inches: max(1.5, count x per + 0.8).
double height(std::size_t count, double per = PER);
// The tallest a chart is drawn: placed at the review's text width it stands,
// with its caption, within an A4 portrait page's body, at its own size (a
// taller one would be shrunk to fit, its 7 pt labels with it).
inline constexpr double MOST_HEIGHT = 8.7;  // inches
// The most units one chart of that step holds within MOST_HEIGHT; a caller
// with more draws several charts.
std::size_t most_units(double per = PER);

struct Ranked {
    std::string label;
    double value = 0;
    std::optional<std::string_view> cls;
};
struct RankedOptions {
    std::vector<double> lines{};
    std::optional<double> limit{};
    // (class word, text), in legend order; empty: no legend.
    std::vector<std::pair<std::string_view, std::string>> legend{};
};
// (series name, one value per unit); an absent value leaves its slot empty.
using Series = std::vector<std::pair<std::string, std::vector<std::optional<double>>>>;
// (group name, one share in percent per unit).
using Groups = std::vector<std::pair<std::string, std::vector<double>>>;

// Grouped bars above `limit` are values that cannot happen: each is filled
// and edged as the red class, and the legend gains `label` for them.
struct Impossible {
    double limit = 0;
    std::string label;
};

// The figures before they are saved (the tests read positions off them).
std::unique_ptr<plot::Figure> ranked_figure(const std::vector<Ranked>& rows, const std::string& xlabel,
                                            const RankedOptions& options = {});
std::unique_ptr<plot::Figure> grouped_figure(const std::vector<std::string>& units, const Series& series,
                                             const std::string& xlabel, std::optional<double> line = std::nullopt,
                                             const std::optional<Impossible>& impossible = std::nullopt);
std::unique_ptr<plot::Figure> stacked_figure(const std::vector<std::string>& units, const Groups& groups,
                                             const std::string& xlabel);

// Creates the folder of `path` with its parents, fits the layout, writes the
// PNG at 200 dpi (an older file is replaced) and returns `path`.
std::filesystem::path save(plot::Figure& figure, const std::filesystem::path& path);

// Each draws, writes `path` and returns it.
std::filesystem::path ranked_bars(const std::vector<Ranked>& rows, const std::filesystem::path& path,
                                  const std::string& xlabel, const RankedOptions& options = {});
std::filesystem::path grouped_bars(const std::vector<std::string>& units, const Series& series,
                                   const std::filesystem::path& path, const std::string& xlabel,
                                   std::optional<double> line = std::nullopt,
                                   const std::optional<Impossible>& impossible = std::nullopt);
std::filesystem::path stacked_shares(const std::vector<std::string>& units, const Groups& groups,
                                     const std::filesystem::path& path, const std::string& xlabel);

}  // namespace corvane::products::rh::charts
