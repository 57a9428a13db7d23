#pragma once
// PNG charts drawn with cairo and pango.
//
// The model is the usual one of scientific plotting: a Figure of a size in
// inches holds one or more Axes (plot areas) stacked top to bottom; each Axes
// maps data coordinates to its rectangle, has an x and a y Axis (limits,
// ticks, tick labels, axis title), four spines, a title and a legend, and
// holds the drawn series. Lengths of lines, fonts, pads and offsets are in
// points (1/72 inch); sizes of figures and save pads are in inches; bar
// thickness is in data units. Artists are drawn in order of their zorder
// (patches 1, lines 2, texts 3, legend 5 by default; equal zorders in the
// order they were added).
//
// Defaults follow the usual plotting conventions: 100 dpi, 10 pt text,
// titles 1.2 x the text size with a 6 pt pad, 3.5 pt ticks, 0.8 pt spines,
// 1.5 pt lines with 6 pt markers, bars 0.8 wide centred on their position,
// 5% margins at automatic limits (none beyond a bar's base), legends at the
// best place with a light frame, PNGs saved whole or cropped to the content
// with a 0.1 inch pad.
//
// How the usual calls read here:
//   fig, ax = subplots(figsize=(w, h))     Figure fig(w, h, style); Axes& ax = fig.axes();
//   ax.barh(y, v, height=, left=, color=,  ax.barh(y, v, {.thickness, .base, .colour / .colours,
//           edgecolor=, linewidth=, label=)           .edge_colour(s), .edge_width, .label})
//   ax.plot(x, y, marker="o", ms=, lw=)    ax.plot(x, y, {.width, .marker = Marker::Circle, .marker_size})
//   ax.axhline(y, ls="--", color=, lw=)    ax.axhline(y, {.colour, .width, .dash = Dash::Dashed})
//   ax.text(x, y, s, ha=, va=, fontsize=)  ax.text(x, y, s, {.size, .ha, .va})
//   ax.annotate(s, (x, y), xytext=(0, 7),  ax.text(x, y, s, {.offset_y = 7})
//               textcoords="offset points")
//   ax.set_yticks(p, labels)               ax.set_yticks(p, labels)
//   plt.xticks(rotation=30, ha="right")    ax.xaxis().set_tick_label_style({.rotation = 30, .ha = HAlign::Right})
//   ax.set_ylim(bottom=0)                  ax.set_ylim(0, std::nullopt)
//   ax.xaxis.set_major_locator(MaxNLocator(5))  ax.xaxis().set_locator({.nbins = 5})
//   ax.yaxis.set_major_formatter(f)        ax.yaxis().set_formatter(f)
//   ax.grid(axis="y", visible=False)       ax.grid(false, "y")
//   ax.set_axisbelow(True)                 ax.set_axisbelow(AxisBelow::Yes)
//   ax.spines["top"].set_visible(False)    ax.set_spine_visible(Spine::Top, false)
//   ax.legend(loc="lower center", bbox_to_anchor=(0.5, 1), ncol=3, frameon=False, fontsize=6)
//                                          ax.legend({.loc = LegendLoc::LowerCenter, .bbox_to_anchor = {{0.5, 1}},
//                                                     .font_size = 6, .ncol = 3, .frame = false})
//   ax.set_title(t, loc="left", pad=8)     ax.set_title(t, {.loc = TitleLoc::Left, .pad = 8})
//   fig.tight_layout()                     fig.tight_layout()
//   fig.savefig(p, dpi=150, bbox_inches="tight", pad_inches=0.1)
//                                          fig.save_png(p, {.dpi = 150, .tight = true, .pad_inches = 0.1})
//
// Nothing here is global: every Figure carries its own Style, so two figures
// drawn one after another share no state. A Figure is used from one thread.
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "plot/colour.hpp"
#include "plot/ticks.hpp"

namespace corvane::plot {

// Figure-wide defaults (the settings a plotting library keeps in its style
// sheet). Sizes in points.
struct Style {
    // A family name or a comma-separated list tried in order (fontconfig
    // falls back to a sans-serif face when none is installed).
    std::string font_family = "DejaVu Sans";
    double font_size = 10;                     // every text whose size is not set
    std::string text_colour = "#000000";
    std::string axes_edge_colour = "#000000";  // spines
    double axes_line_width = 0.8;
    std::string axes_label_colour = "#000000"; // axis titles
    double axes_label_pad = 4;                 // axis title to tick labels
    std::array<bool, 4> spines{true, true, true, true};  // left, right, bottom, top shown
    std::string tick_colour = "#000000";       // tick marks and tick labels
    double tick_length = 3.5, tick_width = 0.8, tick_pad = 3.5;
    std::optional<double> tick_label_size{};     // default font_size
    bool grid = false;                         // grid lines at the major ticks of both axes
    std::string grid_colour = "#b0b0b0";
    double grid_width = 0.8;
    double grid_alpha = 1;
    std::optional<double> title_size{};          // default 1.2 x font_size
    bool title_bold = false;
    std::string title_colour{};                  // empty: text_colour
    double title_pad = 6;                      // points between the plot area and the title's baseline
    double x_margin = 0.05, y_margin = 0.05;   // share of the data range added at automatic limits
    double line_width = 1.5;
    double marker_size = 6;
    std::optional<double> legend_font_size{};    // default font_size
    double dpi = 100;                          // layout and default save resolution
};

enum class Dash { Solid, Dashed, Dotted, DashDot };
enum class Marker { None, Circle };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Baseline, Bottom };
enum class Coords { Data, AxesFraction };

// Default colour of the n-th series that sets none (the common ten-colour cycle).
std::string cycle_colour(std::size_t n);

// bar(x, heights, BarStyle) and barh(y, widths, BarStyle).
struct BarStyle {
    double thickness = 0.8;            // bar width (bar) or bar height (barh), in data units
    std::vector<double> base{};          // bottom (bar) / left (barh) of each bar; empty: all 0
    std::string colour{};                // fill of every bar; empty: the next cycle colour
    std::vector<std::string> colours{};  // fill per bar, overrides `colour`
    std::string edge_colour{};           // empty: no edge
    std::vector<std::string> edge_colours{};
    double edge_width = 1.0;           // points, when an edge colour is set
    double alpha = 1;
    std::string label{};                 // legend entry; empty: none
    double zorder = 1;
};

// plot(x, y, LineStyle): a line through the present points.
struct LineStyle {
    std::string colour{};                // empty: the next cycle colour
    std::optional<double> width{};       // default Style::line_width
    Dash dash = Dash::Solid;
    Marker marker = Marker::None;
    std::optional<double> marker_size{}; // diameter in points; default Style::marker_size
    double alpha = 1;
    std::string label{};
    double zorder = 2;
};

// axhline / axvline: a line across the plot area at one data value.
struct RefLineStyle {
    std::string colour = "#1f77b4";      // the first cycle colour (the cycle does not advance)
    std::optional<double> width{};       // default Style::line_width
    Dash dash = Dash::Solid;
    double alpha = 1;
    std::string label{};
    double zorder = 2;
    double from = 0, to = 1;           // extent along the other axis, as axes fractions
};

// scatter(x, y, ScatterStyle): filled circles.
struct ScatterStyle {
    double size = 36;                  // marker area in points squared (diameter = sqrt(size))
    std::string colour{};                // empty: the next cycle colour
    std::string edge_colour{};           // empty: no edge
    double edge_width = 1.0;
    double alpha = 1;
    std::string label{};
    double zorder = 1;
};

struct TextStyle {
    std::optional<double> size{};        // default Style::font_size
    std::string colour{};                // empty: Style::text_colour
    bool bold = false;
    HAlign ha = HAlign::Left;
    VAlign va = VAlign::Baseline;
    double rotation = 0;               // degrees, counter-clockwise
    Coords coords = Coords::Data;
    double offset_x = 0, offset_y = 0; // points, added after placing (y up)
    double zorder = 3;
};

// Tick labels of one axis.
struct TickLabelStyle {
    std::optional<double> size{};        // default Style::tick_label_size or font_size
    double rotation = 0;               // degrees, counter-clockwise
    std::optional<HAlign> ha{};          // default centre (x axis) / right (y axis)
    std::string colour{};                // empty: Style::tick_colour
};

struct LabelStyle {
    std::optional<double> size{};
    std::string colour{};                // empty: Style::axes_label_colour
    bool bold = false;
    std::optional<double> pad{};         // default Style::axes_label_pad
};

enum class TitleLoc { Left, Center, Right };
struct TitleStyle {
    TitleLoc loc = TitleLoc::Center;
    std::optional<double> size{};        // default Style::title_size
    std::optional<bool> bold{};          // default Style::title_bold
    std::string colour{};
    std::optional<double> pad{};         // default Style::title_pad
};

enum class LegendLoc {
    Best, UpperRight, UpperLeft, LowerLeft, LowerRight, Right,
    CenterLeft, CenterRight, LowerCenter, UpperCenter, Center
};

// An explicit legend entry (a swatch of a bar or a piece of line).
struct LegendEntry {
    std::string label{};
    bool patch = true;                 // a filled rectangle; false: a line
    std::string fill{};                  // patch fill or line colour
    std::string edge{};                  // patch edge; empty: none
    double edge_width = 1.0;
    Dash dash = Dash::Solid;           // line entries
    double line_width = 1.5;
    Marker marker = Marker::None;
    double marker_size = 6;
    double alpha = 1;
};

struct LegendStyle {
    LegendLoc loc = LegendLoc::Best;
    // A point in axes fractions at which the `loc` corner of the legend is
    // placed (such as LowerCenter at {0.5, 1.0}: the legend centred above the
    // plot area; UpperCenter at {0.5, -0.15}: below it).
    std::optional<std::pair<double, double>> bbox_to_anchor{};
    std::optional<double> font_size{};   // default Style::legend_font_size or font_size
    int ncol = 1;
    bool frame = true;
    std::vector<LegendEntry> entries{};  // empty: the labelled series, in drawing order
};

class Axes;

// One axis of an Axes: limits, ticks and the axis title.
class Axis {
public:
    // Fixed limits; either side may stay automatic.
    void set_lim(std::optional<double> low, std::optional<double> high);
    // Fixed tick positions, with their labels (empty: formatted numbers). A
    // label may hold line feeds.
    void set_ticks(std::vector<double> positions, std::vector<std::string> labels = {});
    void set_locator(MaxNLocator locator);
    void set_formatter(TickFormatter formatter);
    void set_tick_label_style(TickLabelStyle style) { tick_label_style_ = std::move(style); }
    void set_label(std::string text, LabelStyle style = {});
    // Grid lines at this axis's ticks (lines across the other axis).
    void set_grid(bool on) { grid_ = on; }
    void set_inverted(bool inverted) { inverted_ = inverted; }
    // Share of the data range added at each automatic limit.
    void set_margin(double margin) { margin_ = margin; }
    void set_tick_marks(bool shown) { tick_marks_ = shown; }

    // The limits the axis uses when drawn (after autoscaling), low first.
    std::pair<double, double> view_limits() const;
    // The tick positions and labels drawn within the limits.
    std::vector<std::pair<double, std::string>> visible_ticks() const;

private:
    friend class Axes;
    friend class Figure;
    friend struct Renderer;
    bool horizontal_ = true;
    const Axes* owner_ = nullptr;
    std::optional<double> low_, high_;
    std::optional<std::vector<double>> fixed_ticks_;
    std::vector<std::string> fixed_labels_;
    MaxNLocator locator_;
    TickFormatter formatter_;
    TickLabelStyle tick_label_style_;
    std::string label_;
    LabelStyle label_style_;
    std::optional<bool> grid_;
    bool inverted_ = false;
    std::optional<double> margin_;
    bool tick_marks_ = true;
    double length_pt_ = 400;  // the axis length at the last layout, for automatic tick counts
};

enum class Spine { Left = 0, Right = 1, Bottom = 2, Top = 3 };
enum class AxisBelow { Yes, Lines, No };  // grid and ticks beneath all data / above patches only / above all

struct Artist;

class Axes {
public:
    explicit Axes(const Style* style);
    ~Axes();
    Axes(const Axes&) = delete;
    Axes& operator=(const Axes&) = delete;

    Axis& xaxis() { return x_; }
    Axis& yaxis() { return y_; }
    const Axis& xaxis() const { return x_; }
    const Axis& yaxis() const { return y_; }

    // Series. Returns the index of the series, for bar_label.
    std::size_t bar(const std::vector<double>& x, const std::vector<double>& heights, BarStyle style = {});
    std::size_t barh(const std::vector<double>& y, const std::vector<double>& widths, BarStyle style = {});
    // A line through the points with a value; an absent value (or NaN)
    // breaks the line, so a lone value between gaps is a lone marker.
    void plot(const std::vector<double>& x, const std::vector<std::optional<double>>& y, LineStyle style = {});
    void plot(const std::vector<double>& x, const std::vector<double>& y, LineStyle style = {});
    void scatter(const std::vector<double>& x, const std::vector<double>& y, ScatterStyle style = {});
    void axhline(double y, RefLineStyle style = {});
    void axvline(double x, RefLineStyle style = {});
    void text(double x, double y, std::string text, TextStyle style = {});
    // Writes labels[i] at the outer end of bar i of series `bar_series`,
    // `padding` points beyond it (above a vertical bar, right of a
    // horizontal one; the other way for negative values).
    void bar_label(std::size_t bar_series, const std::vector<std::string>& labels, double padding = 0,
                   TextStyle style = {});

    // Shorthands for the two axes.
    void set_xlim(std::optional<double> low, std::optional<double> high) { x_.set_lim(low, high); }
    void set_ylim(std::optional<double> low, std::optional<double> high) { y_.set_lim(low, high); }
    void set_xticks(std::vector<double> p, std::vector<std::string> l = {}) { x_.set_ticks(std::move(p), std::move(l)); }
    void set_yticks(std::vector<double> p, std::vector<std::string> l = {}) { y_.set_ticks(std::move(p), std::move(l)); }
    void set_xlabel(std::string text, LabelStyle style = {}) { x_.set_label(std::move(text), std::move(style)); }
    void set_ylabel(std::string text, LabelStyle style = {}) { y_.set_label(std::move(text), std::move(style)); }
    void invert_yaxis() { y_.set_inverted(true); }
    // Grid lines at the ticks of the x axis ("x"), the y axis ("y") or both.
    void grid(bool on, const std::string& which = "both");
    void set_axisbelow(AxisBelow below) { axis_below_ = below; }

    void set_spine_visible(Spine spine, bool shown) { spine_shown_[int(spine)] = shown; }
    void set_spine_colour(Spine spine, std::string colour) { spine_colour_[int(spine)] = std::move(colour); }

    void set_title(std::string text, TitleStyle style = {});
    const std::string& title() const { return title_; }
    const TitleStyle& title_style() const { return title_style_; }
    void legend(LegendStyle style = {});

    // Position of the plot area in figure fractions (left, bottom, width,
    // height), as set by the figure or by tight_layout.
    void set_position(double left, double bottom, double width, double height);
    std::array<double, 4> position() const { return position_; }
    // A data point in figure fractions (0,0 bottom-left, 1,1 top-right) under
    // the current limits and position.
    std::pair<double, double> transform(double x, double y) const;

private:
    friend class Figure;
    friend class Axis;
    friend struct Renderer;
    const Style* style_;
    Axis x_, y_;
    std::vector<std::unique_ptr<Artist>> artists_;
    std::size_t next_colour_ = 0;
    std::array<bool, 4> spine_shown_;
    std::array<std::string, 4> spine_colour_;
    AxisBelow axis_below_ = AxisBelow::Lines;
    std::string title_;
    TitleStyle title_style_;
    std::optional<LegendStyle> legend_;
    std::array<double, 4> position_{0.125, 0.11, 0.775, 0.77};
    std::string take_colour(const std::string& given);
};

// A figure that cannot be drawn into an image: one side over what an image
// surface holds (MAX_IMAGE_SIDE pixels), more pixels than MAX_IMAGE_PIXELS,
// or a surface the drawing library refused. The chart is still whole; only
// its image cannot be made.
class RenderError : public base::ValueError {
public:
    explicit RenderError(const std::string& message) : base::ValueError(message) {}
};
inline constexpr int MAX_IMAGE_SIDE = 32767;          // cairo's image surfaces, each side
inline constexpr double MAX_IMAGE_PIXELS = 400e6;     // about 1.6 GB of pixels

struct SaveOptions {
    std::optional<double> dpi{};        // default the figure's Style::dpi
    bool tight = false;                 // crop to the drawn content
    double pad_inches = 0.1;            // kept around the content when cropping
    std::string background = "#ffffff";
};

struct SavedSize {
    int width = 0, height = 0;          // pixels
    // Where the image's top-left corner lies on the figure, in inches from
    // the figure's top-left corner (not zero when cropped).
    double left = 0, top = 0;
};

// A box in points from the figure's top-left corner (y grows downwards).
struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool overlaps(const Box& b) const { return left < b.right && b.left < right && top < b.bottom && b.top < bottom; }
};

// Where a plot area, its title and the texts of its data (in the order they
// were added) lie under the current position and limits.
struct AxesBoxes {
    Box area;
    std::optional<Box> title;
    std::vector<Box> texts;
};

class Figure {
public:
    // A figure of `width` x `height` inches with `rows` plot areas stacked
    // top to bottom (one by default).
    Figure(double width, double height, Style style = {}, int rows = 1);
    ~Figure();
    Figure(const Figure&) = delete;
    Figure& operator=(const Figure&) = delete;

    Axes& axes(std::size_t row = 0) { return *axes_.at(row); }
    std::size_t axes_count() const { return axes_.size(); }
    const Style& style() const { return style_; }
    double width() const { return width_; }
    double height() const { return height_; }

    // Moves the plot areas so that their ticks, labels, titles, legends and
    // texts fit inside the figure with `pad` x font size points to spare.
    void tight_layout(double pad = 1.08);
    // The boxes of plot area `row` as they would be drawn now.
    AxesBoxes boxes(std::size_t row = 0);
    // Draws the figure into PNG bytes, with the resolution in the file.
    // Throws RenderError when the image cannot be made (far-off content
    // stretches a cropped image past the limits above).
    std::string render_png(const SaveOptions& options, SavedSize* size = nullptr);
    // Writes the PNG (atomically: a failed write leaves no file behind) and
    // returns its pixel size. Throws std::system_error when it cannot be
    // written (for instance when the folder does not exist), RenderError as
    // render_png, before any file is touched.
    SavedSize save_png(const std::filesystem::path& path, const SaveOptions& options = {});

    // A text the image carries beside its pixels, not drawn (an iTXt chunk
    // under `keyword`, see add_png_text): what a chart shows, for a reader
    // of the picture. A keyword set twice keeps the later text.
    void set_text(const std::string& keyword, std::string text);
    const std::vector<std::pair<std::string, std::string>>& texts() const { return texts_; }

private:
    double width_, height_;
    Style style_;
    std::vector<std::unique_ptr<Axes>> axes_;
    std::vector<std::pair<std::string, std::string>> texts_;
};

}  // namespace corvane::plot
