#pragma once
// The figures of the district and regional activity reports, one PNG per
// call in the shared style (chart_style.hpp), 6.6 inches wide at 150 dpi.
//
//   if (auto p = charts::trend_line(months, values, "ANC1 by month", dir / "fig03.png")) md += image_line(*p);
//
// Each function takes its data first, then the title and the path. It
// writes one PNG at `path` and returns `path`, or returns nothing and
// touches no file when its input is too short to draw. Titles, names, units
// and labels arrive in the report's language; only the target and axis
// words come from the language layer. Shapes that do not fit (label and
// value counts that differ, a tick step of 0) throw base::ValueError before
// any file is touched; a folder that does not exist throws
// std::system_error from the save and leaves no file.
//
// Each PNG carries what its chart shows, every value with its label and
// colour (record, chart_style.hpp), for a reader of the picture.
//
// The *_figure functions build the same figure without saving it (nullptr
// where the chart returns nothing), for the tests to read its axes.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ordered_map.hpp"
#include "legacy/halvern/charts/chart_style.hpp"
#include "plot/figure.hpp"

namespace corvane::legacy::halvern::charts {

using Path = std::optional<std::filesystem::path>;
using Items = std::vector<std::pair<std::string, double>>;
using NamedSeries = base::OrderedMap<std::vector<std::optional<double>>>;

// ---- line charts

// One BLUE line with its first, last and highest points labelled; nothing
// when `values` has fewer than two.
Path trend_line(const std::vector<std::string>& period_labels, const std::vector<double>& values,
                const std::string& title, const std::filesystem::path& path, const std::string& unit = "");
// Two series (BLUE, AQUA) with an optional dashed target line, labelled
// beside the plot at the line's end; nothing when `series_a` has fewer than
// two values.
Path pair_lines(const std::vector<std::string>& period_labels, const std::vector<double>& series_a,
                const std::vector<double>& series_b, const std::string& name_a, const std::string& name_b,
                const std::string& title, const std::filesystem::path& path,
                std::optional<double> target = std::nullopt, const std::string& unit = "%");
// Up to four named series in SERIES colours (later ones are not drawn), a
// tick every `tick_every` positions; an absent value breaks its line.
// Nothing when the map is empty.
Path multi_line(const std::vector<std::string>& period_labels, const NamedSeries& named_series,
                const std::string& title, const std::filesystem::path& path, const std::string& unit = "cases",
                std::size_t tick_every = 1);

std::unique_ptr<plot::Figure> trend_line_figure(const std::vector<std::string>& period_labels,
                                                const std::vector<double>& values, const std::string& title,
                                                const std::string& unit = "");
std::unique_ptr<plot::Figure> pair_lines_figure(const std::vector<std::string>& period_labels,
                                                const std::vector<double>& series_a,
                                                const std::vector<double>& series_b, const std::string& name_a,
                                                const std::string& name_b, const std::string& title,
                                                std::optional<double> target = std::nullopt,
                                                const std::string& unit = "%");
std::unique_ptr<plot::Figure> multi_line_figure(const std::vector<std::string>& period_labels,
                                                const NamedSeries& named_series, const std::string& title,
                                                const std::string& unit = "cases", std::size_t tick_every = 1);

// The positions trend_line labels: first, last and the first highest, each
// once, in ascending order.
std::vector<std::size_t> labelled_points(const std::vector<double>& values);
// " target 80%" (" cible 80%" in French): the target without decimals, no
// French number form; the target label of pair_lines and coverage_bars.
std::string target_label(double target, std::string_view unit);
// The top of pair_lines' value axis: 1.2 x the largest value of both series
// and the target.
double pair_axis_top(const std::vector<double>& a, const std::vector<double>& b, std::optional<double> target);
// multi_line's tick positions: 0, every, 2 x every, ... below n.
std::vector<std::size_t> tick_positions(std::size_t n, std::size_t every);

// ---- bar charts

// One GREEN bar per facility, longest at the top (a stable sort, so equal
// values keep their order, the first lower), names cut to 32 characters.
// Past 10,000 the value axis's ticks take the bars' label form (fmt).
// The facilities `to_validate` names (keys of the map) are figures to
// validate: their bars YELLOW, never the hue of a good figure, in a series
// the legend names "figure to validate" ("chiffre à valider"); every label
// is its bar's value. Nothing when the map is empty.
Path barh_facilities(const base::OrderedMap<double>& fac_totals, const std::string& title,
                     const std::filesystem::path& path, const std::vector<std::string>& to_validate = {});
// The same for a list of named quantities, names cut to 46 characters.
Path top_causes(const Items& items, const std::string& title, const std::filesystem::path& path,
                const std::vector<std::string>& to_validate = {});
// Two bars per facility (series_a BLUE above, series_b AQUA below), the
// largest sum at the top; facilities with 0 in both are dropped, and
// nothing is drawn when none is left.
Path grouped_pair(const std::vector<std::string>& fac_labels, const std::vector<double>& series_a,
                  const std::vector<double>& series_b, const std::string& name_a, const std::string& name_b,
                  const std::string& title, const std::filesystem::path& path);
// Vertical GREEN coverage bars against a dashed target line, in the given
// order; nothing when the list is empty. Each bar's value stands above it,
// or just above the target line when the line would cross it; the target's
// label stands above its line where no bar and no value label covers it
// (the right end first, then the left end, then over a bar from the
// right), else beside the plot at the line's end. The items `to_validate`
// names are drawn as barh_facilities draws its bars to validate.
Path coverage_bars(const Items& items, const std::string& title, const std::filesystem::path& path,
                   double target = 100.0, const std::vector<std::string>& to_validate = {});

std::unique_ptr<plot::Figure> barh_facilities_figure(const base::OrderedMap<double>& fac_totals,
                                                     const std::string& title,
                                                     const std::vector<std::string>& to_validate = {});
std::unique_ptr<plot::Figure> top_causes_figure(const Items& items, const std::string& title,
                                                const std::vector<std::string>& to_validate = {});
std::unique_ptr<plot::Figure> grouped_pair_figure(const std::vector<std::string>& fac_labels,
                                                  const std::vector<double>& series_a,
                                                  const std::vector<double>& series_b, const std::string& name_a,
                                                  const std::string& name_b, const std::string& title);
std::unique_ptr<plot::Figure> coverage_bars_figure(const Items& items, const std::string& title,
                                                   double target = 100.0,
                                                   const std::vector<std::string>& to_validate = {});

// Figure heights in inches for n bars (n facilities for grouped_pair).
double barh_facilities_height(std::size_t n);
double top_causes_height(std::size_t n);
double grouped_pair_height(std::size_t n);

// A coverage label without its bracketed parts ("Penta 3 (0-11 months)" is
// "Penta 3").
std::string without_brackets(std::string_view label);
// A text wrapped to lines of at most `width` characters, joined by line
// feeds: cut at white space (every white-space character counts as a
// space) and after a hyphen between letters; a longer piece fills the line
// and goes on on the next; white space at the start of every line but the
// first and at the end of every line dropped.
std::string wrap(std::string_view text, std::size_t width);
// The tick labels coverage_bars draws: without brackets, and wrapped at 12
// characters for 8 bars or fewer.
std::vector<std::string> coverage_tick_labels(const std::vector<std::string>& labels);
// Their style: 8 pt; rotated 30 degrees with the right end at the tick for
// more than 8 bars.
plot::TickLabelStyle coverage_tick_style(std::size_t n);
// The value-axis title, "coverage %" ("couverture %" in French).
std::string coverage_axis_title();
// "87.5%": one decimal and a point in both languages.
std::string coverage_value_label(double v);

}  // namespace corvane::legacy::halvern::charts
