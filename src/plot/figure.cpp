/*
 * Stores plotting calls as a list of artists per plot area and later turns them into a PNG through
 * cairo. Calls such as bar and plot check and keep data; places are worked out when
 * Renderer::layout measures ticks, texts and legend in points (1/72 inch, y down) into an
 * AxesLayout, which Renderer::draw then paints. tight_layout, boxes and render_png run that layout
 * afresh, so artists and limits may change between them. Plot areas share the figure's style by
 * pointer, and layout stores the axis lengths on which the choice of ticks depends.
 */
#include "plot/figure.hpp"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "base/error.hpp"
#include "base/files.hpp"
#include "plot/png.hpp"
#include "plot/text.hpp"

namespace corvane::plot {

// ---------------------------------------------------------------- artists

struct Artist {
    // The kind decides which of the fields below carry meaning. It has no default here, so each
    // function that makes an artist sets it first.
    enum class Kind { Bars, Line, Scatter, HLine, VLine, Text } kind;
    double zorder = 1;
    std::string label;
    // bars
    bool horizontal = false;
    // Parallel arrays with one entry per bar. A bar runs from base[i] to base[i] + len[i], and the
    // length may be negative: base 3 with length -2 covers 1 to 3.
    std::vector<double> pos, len, base;
    // In data units along the bar positions and centred on them: a bar at 2 with thickness 0.8
    // covers 1.6 to 2.4.
    double thickness = 0.8;
    // One colour per bar with the series alpha already multiplied in. An edge colour of zero alpha
    // means that no edge is stroked.
    std::vector<Rgba> fills, edges;
    // Kept as texts because legend entries carry colour texts, to which the legend applies the
    // alpha itself.
    std::string first_fill, first_edge;
    // In points, like the other widths and the marker size here; drawing multiplies them by the
    // pixel scale.
    double edge_width = 0;
    // lines, scatter points, reference lines
    std::vector<double> xs, ys;
    // Has the alpha multiplied in, while colour_text below stays as given. Building the legend
    // from this field would apply the alpha twice.
    Rgba colour;
    std::string colour_text;
    double width = 1.5;
    Dash dash = Dash::Solid;
    Marker marker = Marker::None;
    double marker_size = 6;
    double alpha = 1;
    Rgba edge;
    bool has_edge = false;
    // For a reference line, value is a data coordinate, but from and to are fractions of the plot
    // area's side: 0 to 0.5 on a vertical line covers the lower half.
    double value = 0, from = 0, to = 1;
    // texts
    std::string text;
    TextStyle text_style;
    // Data coordinates or fractions of the plot area, as text_style.coords says.
    double tx = 0, ty = 0;
};

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Starts inside out with infinite corners, so the first rectangle added to it sets all four sides
// and a box that received nothing reports itself empty.
struct Rect {
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;  // points, y down
    bool empty() const { return x1 < x0 || y1 < y0; }
    void add(const Rect& r) {
        // An inside-out rectangle with finite corners would still stretch the result, so empty
        // ones are left out.
        if (r.empty()) return;
        x0 = std::min(x0, r.x0);
        y0 = std::min(y0, r.y0);
        x1 = std::max(x1, r.x1);
        y1 = std::max(y1, r.y1);
    }
    // A single point makes a rectangle of zero size, which is not empty because the test in
    // empty() is strict.
    void add_point(double x, double y) { add(Rect{x, y, x, y}); }
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
    // Edges that merely touch count as overlapping, and so do rectangles of zero width or height,
    // such as bars of length 0.
    bool overlaps(const Rect& r) const { return !(r.x1 < x0 || r.x0 > x1 || r.y1 < y0 || r.y0 > y1); }
    bool contains(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// A text placed on the figure: its unrotated box starts at (ox, oy) and is
// turned by `rotation` degrees about that point.
struct PlacedText {
    std::string text;
    Font font;
    Rgba colour;
    TextAlign align = TextAlign::Left;
    double ox = 0, oy = 0, rotation = 0;
    Rect bbox;
    double zorder = 3;
};

// The side on which a text is anchored also becomes the alignment handed to draw_text.
TextAlign text_align(HAlign ha) {
    switch (ha) {
        case HAlign::Left: return TextAlign::Left;
        case HAlign::Center: return TextAlign::Center;
        case HAlign::Right: return TextAlign::Right;
    }
    return TextAlign::Left;
}

// Places a text so that its (rotated) box is aligned at the anchor as `ha`
// and `va` say; a baseline alignment of an unrotated text puts its first
// baseline on the anchor.
PlacedText place_text(std::string text, const Font& font, Rgba colour, double ax, double ay, HAlign ha, VAlign va,
                      double rotation) {
    // Measured here because the text is moved into the result at the end.
    TextExtent e = measure_text(text, font);
    double t = rotation * std::numbers::pi / 180.0;
    double c = std::cos(t), s = std::sin(t);
    double minx = kInf, maxx = -kInf, miny = kInf, maxy = -kInf;
    // Turns the four corners of the box about its origin and keeps their extremes. With y pointing
    // down, these signs turn anticlockwise: a 40 by 10 box at 90 degrees has c = 0 and s = 1, so
    // it spans x from 0 to 10 and y from -40 to 0.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {e.width, 0.0}, {0.0, e.height}, {e.width, e.height}}) {
        double rx = x * c + y * s;
        double ry = -x * s + y * c;
        minx = std::min(minx, rx);
        maxx = std::max(maxx, rx);
        miny = std::min(miny, ry);
        maxy = std::max(maxy, ry);
    }
    PlacedText p;
    p.font = font;
    p.colour = colour;
    p.align = text_align(ha);
    p.rotation = rotation;
    // rx and ry are the offset from the text's origin to the point of the turned box that must
    // land on the anchor.
    double rx = ha == HAlign::Left ? minx : ha == HAlign::Right ? maxx : (minx + maxx) / 2;
    double ry;
    switch (va) {
        case VAlign::Top: ry = miny; break;
        case VAlign::Bottom: ry = maxy; break;
        case VAlign::Center: ry = (miny + maxy) / 2; break;
        // A turned text has no level baseline to align, so the bottom of its turned box stands in
        // for it.
        case VAlign::Baseline: ry = rotation == 0 ? e.baseline : maxy; break;
        default: ry = miny;
    }
    // Continuing the 40 by 10 box at 90 degrees, aligned right and centred on (100, 200): rx is 10
    // and ry is -20, so the origin is (90, 220) and the box spans x 90 to 100 and y 180 to 220.
    p.ox = ax - rx;
    p.oy = ay - ry;
    p.bbox = Rect{p.ox + minx, p.oy + miny, p.ox + maxx, p.oy + maxy};
    // An empty text must not stretch the bounds it is added to, so its box is made empty. The test
    // has to come before the move below.
    if (text.empty()) p.bbox = Rect{};
    p.text = std::move(text);
    return p;
}

struct LegendItem {
    LegendEntry entry;
    PlacedText text;
    double hx = 0, hy = 0;  // left end and vertical centre of the handle
};

struct LegendBox {
    Rect box;
    bool frame = true;
    double font_size = 10;
    // These sizes are placeholders until layout_legend derives them from the font size.
    double handle_length = 20, handle_height = 7;
    std::vector<LegendItem> items;
};

struct AxesLayout {
    Rect area;
    // An inverted axis is expressed by swapping its two values, so xlo may be greater than xhi;
    // x() and y() below work either way round.
    double xlo = 0, xhi = 1, ylo = 0, yhi = 1;  // data values at the left / right and bottom / top edges
    // Data values with their labels; the position on the page comes from x() or y() when needed.
    std::vector<std::pair<double, std::string>> xticks, yticks;
    std::vector<PlacedText> decor;  // tick labels, axis titles
    std::optional<PlacedText> title;
    std::vector<PlacedText> texts;  // texts of the data
    std::optional<LegendBox> legend;
    // Bounds of the plot area together with its ticks, labels, title, texts and legend.
    // tight_layout and the cropping in render_png rely on it.
    Rect tight;
    // Linear map from data to points: with the area starting at 50 and 400 wide, and limits 0 to
    // 10, the value 2.5 lands at 150. Equal limits would divide by zero, which is why limits()
    // widens them.
    double x(double v) const { return area.x0 + (v - xlo) / (xhi - xlo) * area.width(); }
    // Subtracts from the bottom edge because larger data values go up while y in points grows
    // downwards.
    double y(double v) const { return area.y1 - (v - ylo) / (yhi - ylo) * area.height(); }
};

Rgba colour_or(const std::string& text, const std::string& fallback) {
    return parse_colour(text.empty() ? fallback : text);
}

}  // namespace

// Layout and drawing, with access to the private parts of the classes.
struct Renderer {
    static std::pair<double, double> limits(const Axis& axis);
    static std::vector<std::pair<double, std::string>> ticks(const Axis& axis);
    static AxesLayout layout(Axes& axes, Rect area);
    // Needs the area and the axis limits already in `l`, because the search for the best place
    // converts data through l.x and l.y.
    static void layout_legend(const Axes& axes, AxesLayout& l);
    // (ox, oy) is the point of the page, in points, that lands on pixel (0, 0); it is nonzero when
    // the page is cropped.
    static void draw(const Axes& axes, const AxesLayout& l, cairo_t* cr, double scale, double ox, double oy);
};

// ---------------------------------------------------------------- colours

std::string cycle_colour(std::size_t n) {
    static const char* const kCycle[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                         "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};
    // Wraps round after the last colour: n = 12 gives the third one. The divisor must equal the
    // number of entries in the table.
    return kCycle[n % 10];
}

// ---------------------------------------------------------------- Axis

void Axis::set_lim(std::optional<double> low, std::optional<double> high) {
    // A missing limit stays automatic. The check comes before the assignments, so a refused call
    // leaves the old limits in place.
    if ((low && !std::isfinite(*low)) || (high && !std::isfinite(*high)))
        throw base::ValueError("axis limits must be finite numbers");
    low_ = low;
    high_ = high;
}

void Axis::set_ticks(std::vector<double> positions, std::vector<std::string> labels) {
    // An empty label list means that the labels are derived from the positions. Otherwise the
    // counts must agree, since ticks() reads the label at the index of its position.
    if (!labels.empty() && labels.size() != positions.size())
        throw base::ValueError("tick labels (" + std::to_string(labels.size()) + ") do not match the ticks (" +
                               std::to_string(positions.size()) + ")");
    fixed_ticks_ = std::move(positions);
    fixed_labels_ = std::move(labels);
}

void Axis::set_locator(MaxNLocator locator) {
    locator_ = std::move(locator);
    // ticks() prefers fixed positions to the locator, so they have to go for the new locator to
    // take effect. Their labels go with them, as they belong to those positions.
    fixed_ticks_.reset();
    fixed_labels_.clear();
}

// Takes effect where the ticks have no fixed labels; those win over the formatter.
void Axis::set_formatter(TickFormatter formatter) { formatter_ = std::move(formatter); }

void Axis::set_label(std::string text, LabelStyle style) {
    label_ = std::move(text);
    label_style_ = std::move(style);
}

std::pair<double, double> Axis::view_limits() const { return Renderer::limits(*this); }

// The number of located ticks depends on the axis length stored by the latest layout, so the
// answer can change once the plot area is laid out again.
std::vector<std::pair<double, std::string>> Axis::visible_ticks() const { return Renderer::ticks(*this); }

// Finds the range of one axis from its fixed limits, or from the data plus a margin. Inversion is
// not applied here; layout and transform swap the ends themselves.
std::pair<double, double> Renderer::limits(const Axis& axis) {
    const Axes& axes = *axis.owner_;
    const bool is_x = axis.horizontal_;
    double dmin = kInf, dmax = -kInf;
    // Values that the margin may not cross when they lie at the end of the data, such as the zero
    // line under bars.
    std::vector<double> sticky;
    auto add = [&](double v) {
        if (!std::isfinite(v)) return;
        dmin = std::min(dmin, v);
        dmax = std::max(dmax, v);
    };
    for (const auto& a : axes.artists_) {
        switch (a->kind) {
            case Artist::Kind::Bars: {
                // Vertical bars stand along x and barh bars along y, so this holds for x with
                // horizontal unset and for y with it set. The other axis measures the lengths.
                bool category = a->horizontal != is_x;  // this axis runs along the bar positions
                for (std::size_t i = 0; i < a->pos.size(); ++i) {
                    if (category) {
                        add(a->pos[i] - a->thickness / 2);
                        add(a->pos[i] + a->thickness / 2);
                    } else {
                        add(a->base[i]);
                        add(a->base[i] + a->len[i]);
                        // The base of a bar is a hard edge for the automatic
                        // limits; an empty segment on top of a stack is not.
                        if (a->len[i] != 0 || a->base[i] == 0) sticky.push_back(a->base[i]);
                    }
                }
                break;
            }
            case Artist::Kind::Line:
            case Artist::Kind::Scatter:
                // A point counts just when both its coordinates are finite, as drawing skips it
                // otherwise: a missing y at x = 9 does not stretch the x axis to 9.
                for (std::size_t i = 0; i < a->xs.size(); ++i)
                    if (std::isfinite(a->xs[i]) && std::isfinite(a->ys[i])) add(is_x ? a->xs[i] : a->ys[i]);
                break;
            // A reference line widens the axis it is measured on and leaves the one it runs along
            // untouched.
            case Artist::Kind::HLine:
                if (!is_x) add(a->value);
                break;
            case Artist::Kind::VLine:
                if (is_x) add(a->value);
                break;
            // Texts do not widen the limits, so a label far outside the data leaves the scale
            // alone.
            case Artist::Kind::Text: break;
        }
    }
    if (axis.low_ && axis.high_) {
        // Two fixed limits are returned in the order given, without margin. A low above the high
        // therefore gives a reversed axis.
        if (*axis.low_ != *axis.high_) return {*axis.low_, *axis.high_};
        // A range of zero height cannot be drawn: widen it as for a single value.
        double v = std::fabs(*axis.low_);
        // Grows by 5 percent of the value: 5 to 5 becomes 4.75 to 5.25. Around zero a percentage
        // would add nothing, so a fixed 0.05 is used and 0 to 0 becomes -0.05 to 0.05.
        double grow = v < 1e-300 ? 0.05 : 0.05 * v;
        return {*axis.low_ - grow, *axis.high_ + grow};
    }
    double lo, hi;
    // The extremes are still crossed when no finite value was added; such an axis runs from 0 to
    // 1.
    if (dmin > dmax) {
        lo = 0;
        hi = 1;
    } else {
        // The axis's own margin wins over the one in the style. It is a fraction of the data range
        // and is added at both ends.
        double margin = axis.margin_ ? *axis.margin_ : (is_x ? axes.style_->x_margin : axes.style_->y_margin);
        double range = dmax - dmin;
        lo = dmin - margin * range;
        hi = dmax + margin * range;
        // Tolerance for rounding in sums such as base plus length, scaled to the size of the data
        // but at least 1e-12.
        double tiny = 1e-12 * std::max(1.0, std::max(std::fabs(dmin), std::fabs(dmax)));
        std::optional<double> lo_bound, hi_bound;
        // Picks the hard edges at the ends of the data. Bars from 0 to 10 with margin 0.05 give
        // -0.5 to 10.5 at first; the base 0 lies at the low end, so the range becomes 0 to 10.5.
        // Bars from 0 down to -4 are held at 0 on the high side in the same way. A base in the
        // middle of the data binds neither end.
        for (double s : sticky) {
            if (s <= dmin + tiny && (!lo_bound || s > *lo_bound)) lo_bound = s;
            if (s >= dmax - tiny && (!hi_bound || s < *hi_bound)) hi_bound = s;
        }
        if (lo_bound && lo < *lo_bound) lo = *lo_bound;
        if (hi_bound && hi > *hi_bound) hi = *hi_bound;
        // All data on one value, or clamping at both ends, leaves no range to draw, so it is
        // widened as above: a single value 5 gives 4.75 to 5.25.
        if (hi - lo <= tiny) {
            double v = std::max(std::fabs(lo), std::fabs(hi));
            double grow = v < 1e-300 ? 0.05 : 0.05 * v;
            lo -= grow;
            hi += grow;
        }
    }
    // One fixed limit replaces its own end, while the other end keeps the value worked out from
    // the data.
    if (axis.low_) lo = *axis.low_;
    if (axis.high_) hi = *axis.high_;
    // A single fixed limit can lie beyond the data: a low of 20 over data that end near 10 would
    // cross the ends, so the axis then runs from 20 to 21.
    if (hi <= lo && !(axis.low_ && axis.high_)) {
        if (axis.low_) hi = lo + 1;
        else lo = hi - 1;
    }
    return {lo, hi};
}

// Selects the ticks within the view limits and pairs them with labels. The vectors of positions
// and labels must stay in step, as they are joined by index at the end.
std::vector<std::pair<double, std::string>> Renderer::ticks(const Axis& axis) {
    auto [lo, hi] = limits(axis);
    // Fixed limits may come back in descending order, while the locator and the range tests here
    // work on an ascending pair.
    double a = std::min(lo, hi), b = std::max(lo, hi);
    // Slack that keeps a tick on the very edge despite rounding; for a range of 10 it is 1e-9.
    double eps = (b - a) * 1e-10;
    const Style& style = *axis.owner_->style_;
    std::vector<double> positions;
    std::vector<std::string> labels;
    if (axis.fixed_ticks_) {
        for (std::size_t i = 0; i < axis.fixed_ticks_->size(); ++i) {
            double p = (*axis.fixed_ticks_)[i];
            // A tick outside the view is dropped together with its label, so the remaining labels
            // do not shift to other ticks.
            if (p < a - eps || p > b + eps) continue;
            positions.push_back(p);
            if (!axis.fixed_labels_.empty()) labels.push_back(axis.fixed_labels_[i]);
        }
    } else {
        double size = axis.tick_label_style_.size.value_or(style.tick_label_size.value_or(style.font_size));
        // Allows about three font sizes per interval across and two upwards. At size 10, a
        // vertical axis of 100 points gives 100 / 20 = 5 intervals, while a horizontal one of 360
        // gives 12, which is cut to 9.
        int nbins = int(std::floor(axis.length_pt_ / (size * (axis.horizontal_ ? 3.0 : 2.0))));
        nbins = std::clamp(nbins, 1, 9);
        // The locator's positions are filtered too, so that one outside the limits is not drawn
        // beyond the plot area.
        for (double p : axis.locator_.ticks(a, b, nbins))
            if (p >= a - eps && p <= b + eps) positions.push_back(p);
    }
    // No labels in spite of fixed ones means that every fixed tick was out of view, so there is
    // nothing left to format.
    if (labels.empty() && !(axis.fixed_ticks_ && !axis.fixed_labels_.empty())) {
        if (axis.formatter_) {
            for (double p : positions) labels.push_back(axis.formatter_(p));
        } else {
            // Receives the positions together, whereas a custom formatter sees one value at a
            // time.
            labels = plain_tick_labels(positions);
        }
    }
    std::vector<std::pair<double, std::string>> out;
    for (std::size_t i = 0; i < positions.size(); ++i) out.emplace_back(positions[i], labels[i]);
    return out;
}

// ---------------------------------------------------------------- Axes

Axes::Axes(const Style* style) : style_(style), spine_shown_(style->spines) {
    x_.horizontal_ = true;
    y_.horizontal_ = false;
    // The axes reach the artists and the style through this pointer, so an Axes object must keep
    // its address. Figure ensures this by holding each one in a unique_ptr.
    x_.owner_ = this;
    y_.owner_ = this;
}

// Defined here, where Artist is a complete type, because deleting through the unique_ptr members
// needs its definition.
Axes::~Axes() = default;

// The cycle advances only when no colour is given: a series with its own colour does not use up a
// place.
std::string Axes::take_colour(const std::string& given) {
    if (!given.empty()) return given;
    return cycle_colour(next_colour_++);
}

namespace {

// Used for bars, whose numbers must be finite throughout. Lines and scatter points skip this
// check, since a value that is not finite marks a gap there.
void check_finite(const std::vector<double>& values, const char* what) {
    for (double v : values)
        if (!std::isfinite(v)) throw base::ValueError(std::string(what) + " must be finite numbers");
}

}  // namespace

// Returns the index of the new series in artists_, which bar_label takes to find it again.
// Positions are centres, and without bases the bars start at 0.
std::size_t Axes::bar(const std::vector<double>& x, const std::vector<double>& heights, BarStyle style) {
    if (x.size() != heights.size())
        throw base::ValueError("bar positions (" + std::to_string(x.size()) + ") and lengths (" +
                               std::to_string(heights.size()) + ") differ in number");
    if (!style.base.empty() && style.base.size() != x.size())
        throw base::ValueError("bar bases differ in number from the bars");
    check_finite(x, "bar positions");
    check_finite(heights, "bar lengths");
    check_finite(style.base, "bar bases");
    auto a = std::make_unique<Artist>();
    a->kind = Artist::Kind::Bars;
    a->horizontal = false;
    a->zorder = style.zorder;
    a->label = style.label;
    a->pos = x;
    a->len = heights;
    a->base = style.base.empty() ? std::vector<double>(x.size(), 0.0) : style.base;
    a->thickness = style.thickness;
    // With a list of colours the default cycle is left alone, so the next series without a colour
    // gets the one this series would have taken.
    std::string colour = style.colours.empty() ? take_colour(style.colour) : style.colour;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // A colour list shorter than the bars repeats: two colours over five bars give A B A B A.
        // Edge colours follow the same rule.
        const std::string& fill = style.colours.empty() ? colour : style.colours[i % style.colours.size()];
        a->fills.push_back(with_alpha(parse_colour(fill), style.alpha));
        std::string edge = style.edge_colours.empty() ? style.edge_colour
                                                      : style.edge_colours[i % style.edge_colours.size()];
        // An empty edge text is stored as transparent, which drawing reads as no edge.
        a->edges.push_back(edge.empty() ? Rgba{0, 0, 0, 0} : with_alpha(parse_colour(edge), style.alpha));
    }
    // The legend has a single patch per series, so it shows the colour of the first bar.
    a->first_fill = style.colours.empty() ? colour : style.colours.front();
    a->first_edge = style.edge_colours.empty() ? style.edge_colour : style.edge_colours.front();
    a->has_edge = !a->first_edge.empty() || !style.edge_colours.empty();
    a->edge_width = style.edge_width;
    a->alpha = style.alpha;
    // The artist joins the list after all its colours were parsed, so a bad colour text adds no
    // half-built series.
    artists_.push_back(std::move(a));
    return artists_.size() - 1;
}

std::size_t Axes::barh(const std::vector<double>& y, const std::vector<double>& widths, BarStyle style) {
    // Builds an ordinary series and then turns it: `y` becomes the positions and `widths` the
    // lengths, and layout and drawing swap the axes on seeing the flag.
    std::size_t index = bar(y, widths, std::move(style));
    artists_[index]->horizontal = true;
    return index;
}

void Axes::plot(const std::vector<double>& x, const std::vector<std::optional<double>>& y, LineStyle style) {
    std::vector<double> values;
    values.reserve(y.size());
    // A missing value becomes NaN, which the overload below keeps as a gap in the line.
    for (const auto& v : y) values.push_back(v ? *v : std::numeric_limits<double>::quiet_NaN());
    plot(x, values, std::move(style));
}

// Values that are not finite are accepted on purpose. They are ignored for the limits, and drawing
// lifts the pen at them.
void Axes::plot(const std::vector<double>& x, const std::vector<double>& y, LineStyle style) {
    if (x.size() != y.size())
        throw base::ValueError("line positions (" + std::to_string(x.size()) + ") and values (" +
                               std::to_string(y.size()) + ") differ in number");
    auto a = std::make_unique<Artist>();
    a->kind = Artist::Kind::Line;
    a->zorder = style.zorder;
    a->label = style.label;
    a->xs = x;
    a->ys = y;
    a->colour_text = take_colour(style.colour);
    a->colour = with_alpha(parse_colour(a->colour_text), style.alpha);
    a->width = style.width.value_or(style_->line_width);
    a->dash = style.dash;
    a->marker = style.marker;
    a->marker_size = style.marker_size.value_or(style_->marker_size);
    a->alpha = style.alpha;
    artists_.push_back(std::move(a));
}

void Axes::scatter(const std::vector<double>& x, const std::vector<double>& y, ScatterStyle style) {
    if (x.size() != y.size()) throw base::ValueError("scatter positions and values differ in number");
    auto a = std::make_unique<Artist>();
    a->kind = Artist::Kind::Scatter;
    a->zorder = style.zorder;
    a->label = style.label;
    a->xs = x;
    a->ys = y;
    a->colour_text = take_colour(style.colour);
    a->colour = with_alpha(parse_colour(a->colour_text), style.alpha);
    a->marker = Marker::Circle;
    // The size is the square of the diameter in points, so 36 gives a dot 6 points across. A
    // negative size counts as 0, which keeps the root defined.
    a->marker_size = std::sqrt(std::max(0.0, style.size));
    a->has_edge = !style.edge_colour.empty();
    // Without an edge colour the edge takes the fill's colour, so an edge width then simply
    // enlarges the dot.
    a->edge = a->has_edge ? with_alpha(parse_colour(style.edge_colour), style.alpha) : a->colour;
    a->edge_width = style.edge_width;
    a->alpha = style.alpha;
    artists_.push_back(std::move(a));
}

namespace {

// Shared by axhline and axvline. `value` is measured on y for a horizontal line and on x for a
// vertical one.
std::unique_ptr<Artist> ref_line(Artist::Kind kind, double value, const RefLineStyle& style, const Style& figure) {
    if (!std::isfinite(value)) throw base::ValueError("a reference line needs a finite position");
    auto a = std::make_unique<Artist>();
    a->kind = kind;
    a->value = value;
    a->zorder = style.zorder;
    a->label = style.label;
    a->colour_text = style.colour;
    // Reference lines take no colour from the cycle, and an empty colour text is refused by
    // parse_colour.
    a->colour = with_alpha(parse_colour(style.colour), style.alpha);
    a->width = style.width.value_or(figure.line_width);
    a->dash = style.dash;
    a->alpha = style.alpha;
    a->from = style.from;
    a->to = style.to;
    return a;
}

}  // namespace

void Axes::axhline(double y, RefLineStyle style) { artists_.push_back(ref_line(Artist::Kind::HLine, y, style, *style_)); }

void Axes::axvline(double x, RefLineStyle style) { artists_.push_back(ref_line(Artist::Kind::VLine, x, style, *style_)); }

void Axes::text(double x, double y, std::string text, TextStyle style) {
    if (!std::isfinite(x) || !std::isfinite(y)) throw base::ValueError("a text needs a finite position");
    auto a = std::make_unique<Artist>();
    a->kind = Artist::Kind::Text;
    // Has to be read before the style is moved into the artist below.
    a->zorder = style.zorder;
    a->tx = x;
    a->ty = y;
    a->text = std::move(text);
    a->text_style = std::move(style);
    artists_.push_back(std::move(a));
}

// Adds one text artist per bar at the bar's outer end. The coordinates, alignment and offsets of
// the given style are overwritten; the font, colour, rotation and z-order are kept.
void Axes::bar_label(std::size_t bar_series, const std::vector<std::string>& labels, double padding, TextStyle style) {
    if (bar_series >= artists_.size() || artists_[bar_series]->kind != Artist::Kind::Bars)
        throw base::ValueError("bar_label: no such bar series");
    const Artist bars = *artists_[bar_series];
    if (labels.size() != bars.pos.size()) throw base::ValueError("bar_label: one label per bar is needed");
    for (std::size_t i = 0; i < bars.pos.size(); ++i) {
        TextStyle s = style;
        s.coords = Coords::Data;
        bool negative = bars.len[i] < 0;
        // The end away from the base. With base 3 and length -5 it is at -2, and the label goes
        // beyond it on the negative side.
        double end = bars.base[i] + bars.len[i];
        if (bars.horizontal) {
            s.ha = negative ? HAlign::Right : HAlign::Left;
            s.va = VAlign::Center;
            s.offset_x = negative ? -padding : padding;
            s.offset_y = 0;
            text(end, bars.pos[i], labels[i], s);
        } else {
            s.ha = HAlign::Center;
            s.va = negative ? VAlign::Top : VAlign::Bottom;
            s.offset_x = 0;
            // Text offsets count upwards, so a positive padding lifts the label above a bar and a
            // negative one lowers it below.
            s.offset_y = negative ? -padding : padding;
            text(bars.pos[i], end, labels[i], s);
        }
    }
}

void Axes::grid(bool on, const std::string& which) {
    if (which == "x" || which == "both") x_.set_grid(on);
    if (which == "y" || which == "both") y_.set_grid(on);
    // An unknown word matches neither test above, so nothing was changed by the time this throws.
    if (which != "x" && which != "y" && which != "both") throw base::ValueError("grid: which is x, y or both");
}

void Axes::set_title(std::string text, TitleStyle style) {
    title_ = std::move(text);
    title_style_ = std::move(style);
}

void Axes::legend(LegendStyle style) {
    // layout_legend divides the entries by the number of columns, so zero must not get through.
    if (style.ncol < 1) throw base::ValueError("a legend needs at least one column");
    legend_ = std::move(style);
}

// Fractions of the figure measured from its lower left corner; area_of turns them into points from
// the top.
void Axes::set_position(double left, double bottom, double width, double height) {
    position_ = {left, bottom, width, height};
}

// Maps data to figure fractions with y upwards. On limits 0 to 10 in an area starting at 0.125 and
// 0.775 wide, x = 5 gives 0.125 + 0.5 * 0.775 = 0.5125.
std::pair<double, double> Axes::transform(double x, double y) const {
    auto [xlo, xhi] = Renderer::limits(x_);
    auto [ylo, yhi] = Renderer::limits(y_);
    if (x_.inverted_) std::swap(xlo, xhi);
    if (y_.inverted_) std::swap(ylo, yhi);
    return {position_[0] + (x - xlo) / (xhi - xlo) * position_[2], position_[1] + (y - ylo) / (yhi - ylo) * position_[3]};
}

// ---------------------------------------------------------------- layout

AxesLayout Renderer::layout(Axes& axes, Rect area) {
    const Style& st = *axes.style_;
    AxesLayout l;
    l.area = area;
    // Must come before the calls to ticks() below, which choose the number of intervals from these
    // lengths.
    axes.x_.length_pt_ = area.width();
    axes.y_.length_pt_ = area.height();
    auto [xlo, xhi] = limits(axes.x_);
    auto [ylo, yhi] = limits(axes.y_);
    // The swap happens in the map alone: limits and ticks are found as for an axis that is not
    // inverted, and l.x and l.y then mirror them.
    l.xlo = axes.x_.inverted_ ? xhi : xlo;
    l.xhi = axes.x_.inverted_ ? xlo : xhi;
    l.ylo = axes.y_.inverted_ ? yhi : ylo;
    l.yhi = axes.y_.inverted_ ? ylo : yhi;
    l.xticks = ticks(axes.x_);
    l.yticks = ticks(axes.y_);

    // Starts from the plot area, so the bounds cover it even without labels, and grows with
    // whatever is placed.
    Rect tight = area;
    auto tick_font = [&](const Axis& axis) {
        return Font{st.font_family, axis.tick_label_style_.size.value_or(st.tick_label_size.value_or(st.font_size)),
                    false};
    };
    // x tick labels below the plot area
    Rect xlabels;
    {
        const Axis& ax = axes.x_;
        double tick = ax.tick_marks_ ? st.tick_length : 0;
        // The tick marks stick out below the area, so their lower end belongs to the bounds even
        // when there are no tick labels.
        tight.add_point(area.x0, area.y1 + tick);
        Font f = tick_font(ax);
        Rgba c = colour_or(ax.tick_label_style_.colour, st.tick_colour);
        for (const auto& [v, text] : l.xticks) {
            PlacedText p = place_text(text, f, c, l.x(v), area.y1 + tick + st.tick_pad,
                                      ax.tick_label_style_.ha.value_or(HAlign::Center), VAlign::Top,
                                      ax.tick_label_style_.rotation);
            xlabels.add(p.bbox);
            l.decor.push_back(std::move(p));
        }
        if (!ax.label_.empty()) {
            // The axis title goes below the lowest tick label, however tall or turned those are.
            // Without labels it starts at the end of the tick marks.
            double top = std::max(xlabels.empty() ? area.y1 + tick : xlabels.y1, area.y1 + tick);
            Font lf{st.font_family, ax.label_style_.size.value_or(st.font_size), ax.label_style_.bold};
            l.decor.push_back(place_text(ax.label_, lf, colour_or(ax.label_style_.colour, st.axes_label_colour),
                                         (area.x0 + area.x1) / 2, top + ax.label_style_.pad.value_or(st.axes_label_pad),
                                         HAlign::Center, VAlign::Top, 0));
        }
    }
    // y tick labels left of the plot area
    {
        const Axis& ax = axes.y_;
        double tick = ax.tick_marks_ ? st.tick_length : 0;
        tight.add_point(area.x0 - tick, area.y1);
        Font f = tick_font(ax);
        Rgba c = colour_or(ax.tick_label_style_.colour, st.tick_colour);
        // Collects the tick label boxes so that the axis title can stand clear of the widest one.
        Rect ylabels;
        for (const auto& [v, text] : l.yticks) {
            PlacedText p = place_text(text, f, c, area.x0 - tick - st.tick_pad, l.y(v),
                                      ax.tick_label_style_.ha.value_or(HAlign::Right), VAlign::Center,
                                      ax.tick_label_style_.rotation);
            ylabels.add(p.bbox);
            l.decor.push_back(std::move(p));
        }
        if (!ax.label_.empty()) {
            // The mirror image of the x axis: the title's right edge keeps its distance from the
            // leftmost tick label.
            double right = std::min(ylabels.empty() ? area.x0 - tick : ylabels.x0, area.x0 - tick);
            Font lf{st.font_family, ax.label_style_.size.value_or(st.font_size), ax.label_style_.bold};
            // At 90 degrees the title reads upwards. Alignment works on the turned box, so Right
            // and Center refer to the box as it appears on the page.
            l.decor.push_back(place_text(ax.label_, lf, colour_or(ax.label_style_.colour, st.axes_label_colour),
                                         right - ax.label_style_.pad.value_or(st.axes_label_pad),
                                         (area.y0 + area.y1) / 2, HAlign::Right, VAlign::Center, 90));
        }
    }
    if (!axes.title_.empty()) {
        const TitleStyle& ts = axes.title_style_;
        Font f{st.font_family, ts.size.value_or(st.title_size.value_or(1.2 * st.font_size)),
               ts.bold.value_or(st.title_bold)};
        // The title's own colour comes first, then the style's title colour, then its general text
        // colour.
        Rgba c = parse_colour(!ts.colour.empty() ? ts.colour : !st.title_colour.empty() ? st.title_colour : st.text_colour);
        double x = ts.loc == TitleLoc::Left ? area.x0 : ts.loc == TitleLoc::Right ? area.x1 : (area.x0 + area.x1) / 2;
        HAlign ha = ts.loc == TitleLoc::Left ? HAlign::Left : ts.loc == TitleLoc::Right ? HAlign::Right : HAlign::Center;
        const double baseline = area.y0 - ts.pad.value_or(st.title_pad);
        if (axes.title_.find('\n') == std::string::npos) {
            l.title = place_text(axes.title_, f, c, x, baseline, ha, VAlign::Baseline, 0);
        } else {
            // A title over several lines stands on its last line, so that it
            // grows upwards rather than into the plot area.
            const TextExtent one = measure_text(axes.title_.substr(0, axes.title_.find('\n')), f);
            // A box aligned at its bottom would raise the last line by its descent, so that much
            // is added back. With a line height of 14 and a baseline at 11, the bottom goes 3
            // points lower and the last line stands where a one-line title would.
            l.title = place_text(axes.title_, f, c, x, baseline + (one.height - one.baseline), ha, VAlign::Bottom, 0);
        }
        tight.add(l.title->bbox);
    }
    for (const auto& a : axes.artists_) {
        if (a->kind != Artist::Kind::Text) continue;
        const TextStyle& ts = a->text_style;
        double x, y;
        // Data coordinates follow the axis limits. The other kind are fractions of the plot area,
        // with (0, 0) at its lower left and (1, 1) at its upper right.
        if (ts.coords == Coords::Data) {
            x = l.x(a->tx);
            y = l.y(a->ty);
        } else {
            x = area.x0 + a->tx * area.width();
            y = area.y1 - a->ty * area.height();
        }
        x += ts.offset_x;
        // Offsets are given in points with y upwards, hence the minus.
        y -= ts.offset_y;
        Font f{st.font_family, ts.size.value_or(st.font_size), ts.bold};
        PlacedText p = place_text(a->text, f, colour_or(ts.colour, st.text_colour), x, y, ts.ha, ts.va, ts.rotation);
        p.zorder = a->zorder;
        // Texts are not clipped when drawn, so one lying outside the plot area widens the bounds
        // too.
        tight.add(p.bbox);
        l.texts.push_back(std::move(p));
    }
    for (const auto& p : l.decor) tight.add(p.bbox);
    layout_legend(axes, l);
    if (l.legend) tight.add(l.legend->box);
    l.tight = tight;
    return l;
}

void Renderer::layout_legend(const Axes& axes, AxesLayout& l) {
    if (!axes.legend_) return;
    const Style& st = *axes.style_;
    const LegendStyle& ls = *axes.legend_;
    std::vector<LegendEntry> entries = ls.entries;
    // Entries given by the caller replace the automatic ones altogether; labelled artists are
    // consulted just when there are none.
    if (entries.empty()) {
        for (const auto& a : axes.artists_) {
            if (a->label.empty()) continue;
            LegendEntry e;
            e.label = a->label;
            // Passed on beside the raw colour text; draw_legend_handle multiplies the two.
            e.alpha = a->alpha;
            switch (a->kind) {
                case Artist::Kind::Bars:
                    e.patch = true;
                    e.fill = a->first_fill;
                    e.edge = a->first_edge;
                    e.edge_width = a->edge_width;
                    break;
                case Artist::Kind::Line:
                case Artist::Kind::HLine:
                case Artist::Kind::VLine:
                    e.patch = false;
                    e.fill = a->colour_text;
                    e.dash = a->dash;
                    e.line_width = a->width;
                    e.marker = a->marker;
                    e.marker_size = a->marker_size;
                    break;
                case Artist::Kind::Scatter:
                    e.patch = false;
                    e.fill = a->colour_text;
                    // Zero width makes the handle a lone marker with no line through it.
                    e.line_width = 0;
                    e.marker = Marker::Circle;
                    e.marker_size = a->marker_size;
                    break;
                // Goes on to the next artist, so the entry begun above is dropped.
                case Artist::Kind::Text: continue;
            }
            entries.push_back(std::move(e));
        }
    }
    // Without entries l.legend stays unset, and neither the bounds nor the drawing see a legend.
    if (entries.empty()) return;
    LegendBox box;
    const double fs = ls.font_size.value_or(st.legend_font_size.value_or(st.font_size));
    box.font_size = fs;
    box.frame = ls.frame;
    // The spacings follow the font size: at 10 points the border is 4, the gap between rows 5 and
    // that between handle and text 8, with handles 20 long.
    const double border_pad = 0.4 * fs, label_spacing = 0.5 * fs, handle_pad = 0.8 * fs;
    const double column_spacing = 2.0 * fs, axes_pad = 0.5 * fs;
    box.handle_length = 2.0 * fs;
    box.handle_height = 0.7 * fs;
    Font font{st.font_family, fs, false};
    Rgba text_colour = parse_colour(st.text_colour);

    // Entries fill the columns one after another; the first columns take one
    // entry more when they do not divide evenly.
    const std::size_t n = entries.size();
    // No more columns than entries, so each column has at least one. The `size() - 1` below relies
    // on this, being unsigned.
    const std::size_t ncol = std::min<std::size_t>(std::size_t(ls.ncol), n);
    std::vector<std::vector<std::size_t>> columns(ncol);
    {
        std::size_t at = 0;
        for (std::size_t c = 0; c < ncol; ++c) {
            // Seven entries in three columns are dealt out as 3, 2 and 2, because 7 % 3 = 1 gives
            // one extra to the first column.
            std::size_t take = n / ncol + (c < n % ncol ? 1 : 0);
            for (std::size_t k = 0; k < take; ++k) columns[c].push_back(at++);
        }
    }
    std::vector<TextExtent> extents;
    for (const auto& e : entries) extents.push_back(measure_text(e.label, font));
    // One height serves all rows, taken from the tallest label and at least the handle, so rows
    // line up across columns.
    double row_height = box.handle_height;
    for (const auto& e : extents) row_height = std::max(row_height, e.height);
    double width = 2 * border_pad, height = 0;
    std::vector<double> col_width(ncol, 0);
    for (std::size_t c = 0; c < ncol; ++c) {
        double text_width = 0;
        for (std::size_t i : columns[c]) text_width = std::max(text_width, extents[i].width);
        col_width[c] = box.handle_length + handle_pad + text_width;
        // At font size 10, one column with a label 50 wide takes 20 + 8 + 50 = 78, and the box is
        // 86 wide with both borders.
        width += col_width[c] + (c > 0 ? column_spacing : 0);
        // The box is as high as its tallest column, and there is one gap fewer than there are
        // rows.
        double h = double(columns[c].size()) * row_height + double(columns[c].size() - 1) * label_spacing;
        height = std::max(height, h);
    }
    height += 2 * border_pad;

    // Where the box goes: the `loc` corner at the anchor, kept axes_pad away.
    const Rect& area = l.area;
    auto place = [&](LegendLoc loc) {
        double cx0, cx1, ctop, cbottom;
        if (ls.bbox_to_anchor) {
            double px = area.x0 + ls.bbox_to_anchor->first * area.width();
            double py = area.y1 - ls.bbox_to_anchor->second * area.height();
            // The anchor is a single point, so the two edges lie on either side of it. With the
            // anchor at 100, a pad of 5 and a box 60 wide, a left box spans 105 to 165 and a right
            // one 35 to 95; a centred box spans 70 to 130, as the pads cancel out.
            cx0 = px + axes_pad;
            cx1 = px - axes_pad;
            ctop = py + axes_pad;
            cbottom = py - axes_pad;
        } else {
            cx0 = area.x0 + axes_pad;
            cx1 = area.x1 - axes_pad;
            ctop = area.y0 + axes_pad;
            cbottom = area.y1 - axes_pad;
        }
        int h = 0, v = 0;  // -1 left/top, 0 centre, 1 right/bottom
        switch (loc) {
            case LegendLoc::Best:
            case LegendLoc::UpperRight: h = 1; v = -1; break;
            case LegendLoc::UpperLeft: h = -1; v = -1; break;
            case LegendLoc::LowerLeft: h = -1; v = 1; break;
            case LegendLoc::LowerRight: h = 1; v = 1; break;
            case LegendLoc::Right:
            case LegendLoc::CenterRight: h = 1; v = 0; break;
            case LegendLoc::CenterLeft: h = -1; v = 0; break;
            case LegendLoc::LowerCenter: h = 0; v = 1; break;
            case LegendLoc::UpperCenter: h = 0; v = -1; break;
            case LegendLoc::Center: h = 0; v = 0; break;
        }
        // The left edge of the box: at the near edge, a box width before the far edge, or centred
        // between the two.
        double x0 = h < 0 ? cx0 : h > 0 ? cx1 - width : (cx0 + cx1) / 2 - width / 2;
        double y0 = v < 0 ? ctop : v > 0 ? cbottom - height : (ctop + cbottom) / 2 - height / 2;
        return Rect{x0, y0, x0 + width, y0 + height};
    };
    LegendLoc loc = ls.loc;
    if (loc == LegendLoc::Best) {
        // The first place, in the usual order, that covers the fewest data.
        std::vector<std::pair<double, double>> points;
        // Boxes of the bars in points. add_point sorts the corners, so negative lengths and
        // inverted axes need no special case.
        std::vector<Rect> bars;
        std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> segments;
        for (const auto& a : axes.artists_) {
            if (a->kind == Artist::Kind::Bars) {
                for (std::size_t i = 0; i < a->pos.size(); ++i) {
                    double p0 = a->pos[i] - a->thickness / 2, p1 = a->pos[i] + a->thickness / 2;
                    double v0 = a->base[i], v1 = a->base[i] + a->len[i];
                    Rect r;
                    if (a->horizontal) {
                        r.add_point(l.x(v0), l.y(p0));
                        r.add_point(l.x(v1), l.y(p1));
                    } else {
                        r.add_point(l.x(p0), l.y(v0));
                        r.add_point(l.x(p1), l.y(v1));
                    }
                    bars.push_back(r);
                }
            } else if (a->kind == Artist::Kind::Line || a->kind == Artist::Kind::Scatter) {
                std::optional<std::pair<double, double>> prev;
                for (std::size_t i = 0; i < a->xs.size(); ++i) {
                    if (!std::isfinite(a->xs[i]) || !std::isfinite(a->ys[i])) {
                        // Forgetting the previous point at a gap keeps a segment from being
                        // counted where no line is drawn.
                        prev.reset();
                        continue;
                    }
                    std::pair<double, double> p{l.x(a->xs[i]), l.y(a->ys[i])};
                    points.push_back(p);
                    // Scatter dots are not joined, so they add points but no segments.
                    if (prev && a->kind == Artist::Kind::Line) segments.push_back({*prev, p});
                    prev = p;
                }
            }
        }
        auto crosses = [](const Rect& r, std::pair<double, double> p, std::pair<double, double> q) {
            // Sampling is enough for a badness count.
            for (int k = 0; k <= 16; ++k) {
                double t = k / 16.0;
                if (r.contains(p.first + (q.first - p.first) * t, p.second + (q.second - p.second) * t)) return true;
            }
            return false;
        };
        const LegendLoc order[] = {LegendLoc::UpperRight,  LegendLoc::UpperLeft,  LegendLoc::LowerLeft,
                                   LegendLoc::LowerRight,  LegendLoc::Right,      LegendLoc::CenterLeft,
                                   LegendLoc::CenterRight, LegendLoc::LowerCenter, LegendLoc::UpperCenter,
                                   LegendLoc::Center};
        std::size_t best_badness = std::numeric_limits<std::size_t>::max();
        for (LegendLoc candidate : order) {
            Rect r = place(candidate);
            std::size_t badness = 0;
            // Each point, bar and segment that the box covers adds one. A line thus counts both
            // through its points and through its segments, including segments that pass over the
            // box between two points outside it.
            for (const auto& p : points) badness += r.contains(p.first, p.second);
            for (const auto& b : bars) badness += r.overlaps(b);
            for (const auto& s : segments) badness += crosses(r, s.first, s.second);
            // The strict comparison keeps the earlier place on a tie, so the order of the list
            // above is the order of preference.
            if (badness < best_badness) {
                best_badness = badness;
                loc = candidate;
                if (badness == 0) break;
            }
        }
    }
    box.box = place(loc);
    // The contents start inside the border; x then moves from column to column and y from row to
    // row.
    double x = box.box.x0 + border_pad;
    for (std::size_t c = 0; c < ncol; ++c) {
        double y = box.box.y0 + border_pad;
        for (std::size_t i : columns[c]) {
            LegendItem item;
            item.entry = entries[i];
            item.hx = x;
            // Handle and label are both centred on this height, which keeps them level when the
            // label is lower than the row.
            item.hy = y + row_height / 2;
            item.text = place_text(entries[i].label, font, text_colour, x + box.handle_length + handle_pad, item.hy,
                                   HAlign::Left, VAlign::Center, 0);
            box.items.push_back(std::move(item));
            y += row_height + label_spacing;
        }
        x += col_width[c] + column_spacing;
    }
    l.legend = std::move(box);
}

// ---------------------------------------------------------------- drawing

namespace {

// Turns points on the page into pixels. At scale 2 with the origin at 10, the point 60 lands on
// pixel 100.
struct Device {
    cairo_t* cr;
    double scale, ox, oy;
    double x(double pt) const { return (pt - ox) * scale; }
    double y(double pt) const { return (pt - oy) * scale; }
};

void set_colour(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// A device coordinate moved so that a line of `width` pixels has crisp edges.
double snap(double v, double width_px) {
    // A line of odd width is crisp when centred in a pixel, one of even width when centred between
    // two. For v = 10.3, width 1 gives 10.5 and width 2 gives 10. Widths under one pixel are
    // treated as 1.
    long w = std::lround(width_px);
    if (w < 1) w = 1;
    return (w % 2 == 1) ? std::floor(v) + 0.5 : std::round(v);
}

void set_dash(cairo_t* cr, Dash dash, double width_px) {
    double w = std::max(width_px, 1e-3);
    switch (dash) {
        case Dash::Solid: cairo_set_dash(cr, nullptr, 0, 0); break;
        case Dash::Dashed: {
            double d[] = {3.7 * w, 1.6 * w};
            cairo_set_dash(cr, d, 2, 0);
            break;
        }
        case Dash::Dotted: {
            double d[] = {1.0 * w, 1.65 * w};
            cairo_set_dash(cr, d, 2, 0);
            break;
        }
        case Dash::DashDot: {
            double d[] = {6.4 * w, 1.6 * w, 1.0 * w, 1.6 * w};
            cairo_set_dash(cr, d, 4, 0);
            break;
        }
    }
}

// A straight line across the device, snapped when it is horizontal or vertical.
void stroke_line(cairo_t* cr, double x0, double y0, double x1, double y1, double width_px, Rgba colour, Dash dash,
                 cairo_line_cap_t cap) {
    // Exact comparison is enough, because callers pass the same value for both ends of an upright
    // or level line. Slanted lines keep their coordinates.
    if (x0 == x1) x0 = x1 = snap(x0, width_px);
    if (y0 == y1) y0 = y1 = snap(y0, width_px);
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_line_width(cr, width_px);
    cairo_set_line_cap(cr, cap);
    set_dash(cr, dash, width_px);
    set_colour(cr, colour);
    cairo_stroke(cr);
    // The dash pattern is state of the context and would otherwise carry over to later strokes.
    cairo_set_dash(cr, nullptr, 0, 0);
}

void draw_placed(const Device& d, const PlacedText& p) {
    if (p.text.empty()) return;
    cairo_t* cr = d.cr;
    cairo_save(cr);
    // The order matters: first move to the text's origin in pixels, then scale so that draw_text
    // works in points, then turn about that origin.
    cairo_translate(cr, d.x(p.ox), d.y(p.oy));
    cairo_scale(cr, d.scale, d.scale);
    // A positive angle in cairo turns clockwise when y points down; the minus matches the
    // anticlockwise turn by which place_text computed the box.
    if (p.rotation != 0) cairo_rotate(cr, -p.rotation * std::numbers::pi / 180.0);
    set_colour(cr, p.colour);
    draw_text(cr, p.text, p.font, p.align);
    cairo_restore(cr);
}

void circle(cairo_t* cr, double x, double y, double diameter_px, Rgba fill, Rgba edge, double edge_px) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, diameter_px / 2, 0, 2 * std::numbers::pi);
    set_colour(cr, fill);
    if (edge_px > 0) {
        // Keeps the path so that the edge can follow it. The edge is centred on the rim, so a dot
        // of 6 pixels with an edge of 1 measures 7 across.
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, edge_px);
        set_colour(cr, edge);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
}

void draw_legend_handle(const Device& d, const LegendBox& box, const LegendItem& item) {
    cairo_t* cr = d.cr;
    const LegendEntry& e = item.entry;
    double x0 = d.x(item.hx), x1 = d.x(item.hx + box.handle_length), yc = d.y(item.hy);
    if (e.patch) {
        double h = box.handle_height * d.scale;
        // Rounded to whole pixels so that the small patch has sharp sides.
        double top = std::round(yc - h / 2), bottom = std::round(yc + h / 2);
        double l = std::round(x0), r = std::round(x1);
        cairo_new_path(cr);
        cairo_rectangle(cr, l, top, r - l, bottom - top);
        // An entry without a fill colour is drawn in black. The alpha is applied here because
        // entries hold raw colour texts.
        set_colour(cr, with_alpha(parse_colour(e.fill.empty() ? "#000000" : e.fill), e.alpha));
        cairo_fill_preserve(cr);
        if (!e.edge.empty() && e.edge_width > 0) {
            cairo_set_line_width(cr, e.edge_width * d.scale);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
            set_colour(cr, with_alpha(parse_colour(e.edge), e.alpha));
            cairo_stroke(cr);
        }
        // Filling with preserve leaves the path in place when no edge is stroked, so it is cleared
        // before the next shape.
        cairo_new_path(cr);
        return;
    }
    Rgba c = with_alpha(parse_colour(e.fill.empty() ? "#000000" : e.fill), e.alpha);
    if (e.line_width > 0)
        stroke_line(cr, x0, yc, x1, yc, e.line_width * d.scale, c, e.dash,
                    e.dash == Dash::Solid ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
    // The marker sits at the middle of the handle, on top of the line if there is one.
    if (e.marker == Marker::Circle) circle(cr, (x0 + x1) / 2, yc, e.marker_size * d.scale, c, c, 1.0 * d.scale);
}

}  // namespace

void Renderer::draw(const Axes& axes, const AxesLayout& l, cairo_t* cr, double scale, double ox, double oy) {
    const Style& st = *axes.style_;
    Device d{cr, scale, ox, oy};
    const double ax0 = d.x(l.area.x0), ax1 = d.x(l.area.x1), ay0 = d.y(l.area.y0), ay1 = d.y(l.area.y1);
    // A clip can only shrink until the state is restored, so callers wrap this in cairo_save and
    // cairo_restore. The path is cleared first because cairo_clip uses the whole current path.
    auto clip_to_area = [&] {
        cairo_new_path(cr);
        cairo_rectangle(cr, ax0, ay0, ax1 - ax0, ay1 - ay0);
        cairo_clip(cr);
    };

    struct Item {
        double z;
        std::size_t order;
        std::function<void()> draw;
    };
    std::vector<Item> items;
    // The functions hold references to the layout, the artists and locals of this call, so they
    // have to run before it returns, as they do in the loop at the end.
    auto push = [&](double z, std::function<void()> f) { items.push_back({z, items.size(), std::move(f)}); };

    // The plot area's face.
    push(-kInf, [&] {
        cairo_new_path(cr);
        cairo_rectangle(cr, ax0, ay0, ax1 - ax0, ay1 - ay0);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    });

    // Grid, tick marks, tick labels and axis titles.
    double axis_z = axes.axis_below_ == AxisBelow::Yes ? 0.5 : axes.axis_below_ == AxisBelow::Lines ? 1.5 : 2.5;
    // At 0.5 the axis parts lie below an artist of z-order 1, at 1.5 above it but below one of 2,
    // and at 2.5 above both.
    push(axis_z, [&] {
        Rgba grid = with_alpha(parse_colour(st.grid_colour), st.grid_alpha);
        double grid_px = st.grid_width * scale;
        cairo_save(cr);
        clip_to_area();
        // The axis's own setting, on or off, wins over the style's.
        if (axes.x_.grid_.value_or(st.grid))
            for (const auto& t : l.xticks)
                stroke_line(cr, d.x(l.x(t.first)), ay0, d.x(l.x(t.first)), ay1, grid_px, grid, Dash::Solid,
                            CAIRO_LINE_CAP_BUTT);
        if (axes.y_.grid_.value_or(st.grid))
            for (const auto& t : l.yticks)
                stroke_line(cr, ax0, d.y(l.y(t.first)), ax1, d.y(l.y(t.first)), grid_px, grid, Dash::Solid,
                            CAIRO_LINE_CAP_BUTT);
        // Ends the clipping before the tick marks and labels are drawn, as they lie outside the
        // plot area and would be cut away.
        cairo_restore(cr);
        Rgba tick = parse_colour(st.tick_colour);
        double tick_px = st.tick_width * scale, len = st.tick_length * scale;
        if (axes.x_.tick_marks_)
            for (const auto& t : l.xticks) {
                double x = d.x(l.x(t.first));
                // Tick marks point outwards by the full tick length, the same length that layout
                // allowed for.
                stroke_line(cr, x, ay1, x, ay1 + len, tick_px, tick, Dash::Solid, CAIRO_LINE_CAP_BUTT);
            }
        if (axes.y_.tick_marks_)
            for (const auto& t : l.yticks) {
                double y = d.y(l.y(t.first));
                stroke_line(cr, ax0 - len, y, ax0, y, tick_px, tick, Dash::Solid, CAIRO_LINE_CAP_BUTT);
            }
        for (const auto& p : l.decor) draw_placed(d, p);
    });

    // Spines.
    push(2.5, [&] {
        double w = st.axes_line_width * scale;
        for (int s = 0; s < 4; ++s) {
            if (!axes.spine_shown_[s]) continue;
            Rgba c = colour_or(axes.spine_colour_[s], st.axes_edge_colour);
            switch (Spine(s)) {
                // Square caps extend each spine by half its width, which fills the corner where
                // two spines meet.
                case Spine::Left: stroke_line(cr, ax0, ay0, ax0, ay1, w, c, Dash::Solid, CAIRO_LINE_CAP_SQUARE); break;
                case Spine::Right: stroke_line(cr, ax1, ay0, ax1, ay1, w, c, Dash::Solid, CAIRO_LINE_CAP_SQUARE); break;
                case Spine::Bottom: stroke_line(cr, ax0, ay1, ax1, ay1, w, c, Dash::Solid, CAIRO_LINE_CAP_SQUARE); break;
                case Spine::Top: stroke_line(cr, ax0, ay0, ax1, ay0, w, c, Dash::Solid, CAIRO_LINE_CAP_SQUARE); break;
            }
        }
    });

    for (const auto& owned : axes.artists_) {
        const Artist& a = *owned;
        switch (a.kind) {
            case Artist::Kind::Bars:
                push(a.zorder, [&] {
                    cairo_save(cr);
                    clip_to_area();
                    for (std::size_t i = 0; i < a.pos.size(); ++i) {
                        double p0 = a.pos[i] - a.thickness / 2, p1 = a.pos[i] + a.thickness / 2;
                        double v0 = a.base[i], v1 = a.base[i] + a.len[i];
                        double x0, x1, y0, y1;
                        if (a.horizontal) {
                            x0 = d.x(l.x(v0)); x1 = d.x(l.x(v1)); y0 = d.y(l.y(p0)); y1 = d.y(l.y(p1));
                        } else {
                            x0 = d.x(l.x(p0)); x1 = d.x(l.x(p1)); y0 = d.y(l.y(v0)); y1 = d.y(l.y(v1));
                        }
                        // A negative length, an inverted axis or the downward y can put the ends
                        // in reverse order; the rounding tests below expect them ascending.
                        if (x0 > x1) std::swap(x0, x1);
                        if (y0 > y1) std::swap(y0, y1);
                        // Whole pixels for crisp edges, unless that would hide a thin bar.
                        double sx0 = std::round(x0), sx1 = std::round(x1), sy0 = std::round(y0), sy1 = std::round(y1);
                        // A bar from 10.2 to 14.7 is drawn from 10 to 15. One from 10.2 to 10.4
                        // would round to nothing, so it keeps its exact edges and appears as a
                        // faint line, while a bar of zero width stays invisible.
                        if (sx1 > sx0 || x1 == x0) { x0 = sx0; x1 = sx1; }
                        if (sy1 > sy0 || y1 == y0) { y0 = sy0; y1 = sy1; }
                        cairo_new_path(cr);
                        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
                        set_colour(cr, a.fills[i]);
                        cairo_fill_preserve(cr);
                        if (a.edges[i].a > 0 && a.edge_width > 0) {
                            cairo_set_line_width(cr, a.edge_width * scale);
                            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
                            set_colour(cr, a.edges[i]);
                            cairo_stroke(cr);
                        }
                        cairo_new_path(cr);
                    }
                    cairo_restore(cr);
                });
                break;
            case Artist::Kind::Line:
                push(a.zorder, [&] {
                    cairo_save(cr);
                    clip_to_area();
                    double w = a.width * scale;
                    cairo_new_path(cr);
                    // Says whether the pen is down. After a gap the next good point starts a new
                    // stretch of the same path, so the line is not joined across missing values.
                    bool open = false;
                    for (std::size_t i = 0; i < a.xs.size(); ++i) {
                        if (!std::isfinite(a.xs[i]) || !std::isfinite(a.ys[i])) {
                            open = false;
                            continue;
                        }
                        double x = d.x(l.x(a.xs[i])), y = d.y(l.y(a.ys[i]));
                        if (open) cairo_line_to(cr, x, y);
                        else cairo_move_to(cr, x, y);
                        // A point with gaps on both sides leaves just a move in the path, which
                        // strokes nothing; it shows only through its marker.
                        open = true;
                    }
                    // A width of zero leaves the markers alone. The path built above is then
                    // discarded below instead of leaking into the first circle.
                    if (w > 0) {
                        cairo_set_line_width(cr, w);
                        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                        // Square caps would lengthen each dash and eat into the gaps, so broken
                        // lines end flush.
                        cairo_set_line_cap(cr, a.dash == Dash::Solid ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
                        set_dash(cr, a.dash, w);
                        set_colour(cr, a.colour);
                        cairo_stroke(cr);
                        cairo_set_dash(cr, nullptr, 0, 0);
                    }
                    cairo_new_path(cr);
                    // Markers come after the stroke so that they cover the line.
                    if (a.marker == Marker::Circle)
                        for (std::size_t i = 0; i < a.xs.size(); ++i)
                            if (std::isfinite(a.xs[i]) && std::isfinite(a.ys[i]))
                                circle(cr, d.x(l.x(a.xs[i])), d.y(l.y(a.ys[i])), a.marker_size * scale, a.colour,
                                       a.colour, 1.0 * scale);
                    cairo_restore(cr);
                });
                break;
            case Artist::Kind::Scatter:
                push(a.zorder, [&] {
                    cairo_save(cr);
                    clip_to_area();
                    for (std::size_t i = 0; i < a.xs.size(); ++i)
                        if (std::isfinite(a.xs[i]) && std::isfinite(a.ys[i]))
                            circle(cr, d.x(l.x(a.xs[i])), d.y(l.y(a.ys[i])), a.marker_size * scale, a.colour, a.edge,
                                   a.edge_width * scale);
                    cairo_restore(cr);
                });
                break;
            case Artist::Kind::HLine:
            case Artist::Kind::VLine:
                push(a.zorder, [&] {
                    cairo_save(cr);
                    clip_to_area();
                    double w = a.width * scale;
                    cairo_line_cap_t cap = a.dash == Dash::Solid ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT;
                    if (a.kind == Artist::Kind::HLine) {
                        double y = d.y(l.y(a.value));
                        // from and to run from left to right as fractions of the area's width.
                        stroke_line(cr, ax0 + a.from * (ax1 - ax0), y, ax0 + a.to * (ax1 - ax0), y, w, a.colour, a.dash,
                                    cap);
                    } else {
                        double x = d.x(l.x(a.value));
                        // from and to run upwards, so they are taken off the bottom edge: 0 to 0.5
                        // covers the lower half.
                        stroke_line(cr, x, ay1 - a.from * (ay1 - ay0), x, ay1 - a.to * (ay1 - ay0), w, a.colour, a.dash,
                                    cap);
                    }
                    cairo_restore(cr);
                });
                break;
            // Nothing to do here, as layout has already turned these artists into l.texts, which
            // are pushed below.
            case Artist::Kind::Text: break;
        }
    }
    // Drawn without clipping, so a label may reach over the edge of the plot area.
    for (const auto& p : l.texts) push(p.zorder, [&] { draw_placed(d, p); });
    if (l.title) push(3, [&] { draw_placed(d, *l.title); });

    if (l.legend) {
        // At 5 the legend covers the other parts drawn here, apart from artists given a higher
        // z-order.
        push(5, [&] {
            const LegendBox& box = *l.legend;
            if (box.frame) {
                double x0 = d.x(box.box.x0), x1 = d.x(box.box.x1), y0 = d.y(box.box.y0), y1 = d.y(box.box.y1);
                double r = 0.2 * box.font_size * scale;
                cairo_new_path(cr);
                // Four quarter circles, clockwise from the upper right corner. cairo joins the end
                // of one arc to the start of the next by a straight line, which makes the sides.
                cairo_arc(cr, x1 - r, y0 + r, r, -std::numbers::pi / 2, 0);
                cairo_arc(cr, x1 - r, y1 - r, r, 0, std::numbers::pi / 2);
                cairo_arc(cr, x0 + r, y1 - r, r, std::numbers::pi / 2, std::numbers::pi);
                cairo_arc(cr, x0 + r, y0 + r, r, std::numbers::pi, 1.5 * std::numbers::pi);
                cairo_close_path(cr);
                // Slightly see-through, so data under the legend still shows faintly.
                cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
                cairo_fill_preserve(cr);
                cairo_set_line_width(cr, 1.0 * scale);
                cairo_set_source_rgba(cr, 0.8, 0.8, 0.8, 0.8);
                cairo_stroke(cr);
            }
            for (const auto& item : box.items) {
                draw_legend_handle(d, box, item);
                draw_placed(d, item.text);
            }
        });
    }

    // Stability matters: items of equal z keep the order in which they were pushed. Spines thus
    // cover axis parts that are also at 2.5, and later series cover earlier ones.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.z < b.z; });
    for (const auto& item : items) item.draw();
}

// ---------------------------------------------------------------- Figure

Figure::Figure(double width, double height, Style style, int rows) : width_(width), height_(height), style_(std::move(style)) {
    // Written as a negated comparison so that NaN is refused as well.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
        throw base::ValueError("a figure needs a positive width and height");
    if (rows < 1) throw base::ValueError("a figure needs at least one plot area");
    if (!(style_.dpi > 0)) throw base::ValueError("a figure needs a positive resolution");
    // The usual subplot frame: left 0.125, right 0.9, bottom 0.11, top 0.88,
    // rows 0.2 of a row's height apart.
    double row = 0.77 / (rows + (rows - 1) * 0.2);
    // Rows are placed from the top down. For two rows, row = 0.77 / 2.2 = 0.35: the first spans
    // 0.53 to 0.88 and the second 0.11 to 0.46, with a gap of 0.07 between them.
    for (int i = 0; i < rows; ++i) {
        // Each plot area keeps the address of style_, so the figure has to stay where it is for as
        // long as they are in use.
        auto axes = std::make_unique<Axes>(&style_);
        double top = 0.88 - i * row * 1.2;
        axes->set_position(0.125, top - row, 0.775, row);
        axes_.push_back(std::move(axes));
    }
}

Figure::~Figure() = default;

namespace {

// Turns a position counted from the bottom into points counted from the top. In a figure 288
// points high, bottom 0.11 and height 0.77 give y from 34.56 to 256.32.
Rect area_of(const Axes& axes, double w_pt, double h_pt) {
    auto p = axes.position();
    return Rect{p[0] * w_pt, h_pt - (p[1] + p[3]) * h_pt, (p[0] + p[2]) * w_pt, h_pt - p[1] * h_pt};
}

}  // namespace

void Figure::tight_layout(double pad) {
    const double w = width_ * 72, h = height_ * 72, pad_pt = pad * style_.font_size;
    // Resizing an area can change its ticks and therefore the room their labels need, so the
    // margins are measured again on the new frame.
    for (int pass = 0; pass < 3; ++pass) {
        double left = 0, right = 0;
        std::vector<double> top(axes_.size()), bottom(axes_.size());
        for (std::size_t i = 0; i < axes_.size(); ++i) {
            Rect area = area_of(*axes_[i], w, h);
            AxesLayout l = Renderer::layout(*axes_[i], area);
            // The widest overhang on each side applies to all rows, so that their plot areas line
            // up. Top and bottom are kept per row.
            left = std::max(left, area.x0 - l.tight.x0);
            right = std::max(right, l.tight.x1 - area.x1);
            top[i] = std::max(0.0, area.y0 - l.tight.y0);
            bottom[i] = std::max(0.0, l.tight.y1 - area.y1);
        }
        double x0 = pad_pt + left, x1 = w - pad_pt - right;
        double rows = double(axes_.size());
        // One pad at each outer edge and one between neighbouring rows: two rows take three pads.
        // The overhangs are added next, and the rows share what is left equally.
        double used = 2 * pad_pt + (rows - 1) * pad_pt;
        for (std::size_t i = 0; i < axes_.size(); ++i) used += top[i] + bottom[i];
        double row_h = (h - used) / rows;
        if (x1 - x0 <= 1 || row_h <= 1) return;  // does not fit: keep the frame as it is
        double y = pad_pt;
        for (std::size_t i = 0; i < axes_.size(); ++i) {
            double t = y + top[i], b = t + row_h;
            // Works in points from the top, while positions count from the bottom, so the lower
            // edge `b` becomes 1 - b / h.
            axes_[i]->set_position(x0 / w, 1 - b / h, (x1 - x0) / w, row_h / h);
            y = b + bottom[i] + pad_pt;
        }
    }
}

// Measures one row without drawing it. The boxes are in points from the upper left corner of the
// full page, before any cropping; at() throws for a row that does not exist.
AxesBoxes Figure::boxes(std::size_t row) {
    Axes& axes = *axes_.at(row);
    AxesLayout l = Renderer::layout(axes, area_of(axes, width_ * 72, height_ * 72));
    auto box = [](const Rect& r) { return Box{r.x0, r.y0, r.x1, r.y1}; };
    AxesBoxes out;
    out.area = box(l.area);
    if (l.title) out.title = box(l.title->bbox);
    for (const auto& t : l.texts) out.texts.push_back(box(t.bbox));
    return out;
}

namespace {

// "1200 x 40000": a pixel size as the errors give it.
std::string pixel_size(double w, double h) {
    const auto whole = [](double v) {
        // Handled apart from the rest, as an infinite or undefined size has no digits to print.
        if (!std::isfinite(v)) return std::string("unbounded");
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return std::string(buf);
    };
    return whole(w) + " x " + whole(h);
}

}  // namespace

std::string Figure::render_png(const SaveOptions& options, SavedSize* size) {
    const double dpi = options.dpi.value_or(style_.dpi);
    if (!(dpi > 0) || !std::isfinite(dpi)) throw base::ValueError("a PNG needs a positive resolution");
    // Pixels per point: 144 dots per inch give 2.
    const double w = width_ * 72, h = height_ * 72, scale = dpi / 72.0;
    std::vector<AxesLayout> layouts;
    Rect content;
    for (auto& axes : axes_) {
        // All areas are laid out before anything is drawn, because the cropped page depends on the
        // bounds of every one. The layouts are kept so that drawing uses exactly what was
        // measured.
        layouts.push_back(Renderer::layout(*axes, area_of(*axes, w, h)));
        content.add(layouts.back().tight);
    }
    Rect page{0, 0, w, h};
    if (options.tight && !content.empty()) {
        double p = options.pad_inches * 72;
        // The page becomes the contents plus a border, so it can be smaller or larger than the
        // figure and may start at negative coordinates.
        page = Rect{content.x0 - p, content.y0 - p, content.x1 + p, content.y1 + p};
    }
    // Sizes in doubles first: a text placed far off the plot stretches the
    // cropped page past what an int, or an image surface, holds.
    const double want_w = std::max(1.0, std::round(page.width() * scale));
    const double want_h = std::max(1.0, std::round(page.height() * scale));
    // The sides are tested one by one and then as a product, since two sides within the limit can
    // still make too many pixels. This has to precede the conversion to int, which is undefined
    // for values out of range.
    if (!std::isfinite(want_w) || !std::isfinite(want_h) || want_w > MAX_IMAGE_SIDE || want_h > MAX_IMAGE_SIDE ||
        want_w * want_h > MAX_IMAGE_PIXELS)
        throw RenderError("the image would be too large: " + pixel_size(want_w, want_h) + " pixels (at most " +
                          std::to_string(MAX_IMAGE_SIDE) + " a side)");
    const int px_w = int(want_w), px_h = int(want_h);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, px_w, px_h);
    // cairo reports failure through the status of the returned surface rather than by a null
    // pointer, and such a surface is still to be destroyed.
    if (const cairo_status_t status = cairo_surface_status(surface); status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw RenderError("cannot make an image of " + pixel_size(want_w, want_h) +
                          " pixels: " + cairo_status_to_string(status));
    }
    cairo_t* cr = cairo_create(surface);
    if (const cairo_status_t status = cairo_status(cr); status != CAIRO_STATUS_SUCCESS) {
        // The context holds its own reference to the surface, so both are released before
        // throwing.
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        throw RenderError(std::string("cannot draw on the image: ") + cairo_status_to_string(status));
    }
    set_text_options(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    set_colour(cr, parse_colour(options.background));
    // The source operator replaces the pixels outright instead of blending with what is there; the
    // normal operator is put back for the drawing that follows.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // Passing the page's corner as origin shifts the drawing so that a cropped page starts at
    // pixel (0, 0).
    for (std::size_t i = 0; i < axes_.size(); ++i) Renderer::draw(*axes_[i], layouts[i], cr, scale, page.x0, page.y0);
    cairo_destroy(cr);
    // cairo requires a flush before the pixels are read directly.
    cairo_surface_flush(surface);
    std::string png = encode_png_xrgb32(cairo_image_surface_get_data(surface), px_w, px_h,
                                        std::size_t(cairo_image_surface_get_stride(surface)), dpi);
    // The pixel data belong to the surface, so it has to outlive the encoding above.
    cairo_surface_destroy(surface);
    for (const auto& [keyword, text] : texts_) png = add_png_text(png, keyword, text);
    // The offset is the page's corner in inches, so that callers can relate pixels to the full
    // figure: a crop starting 18 points in reports 0.25.
    if (size) *size = SavedSize{px_w, px_h, page.x0 / 72, page.y0 / 72};
    return png;
}

void Figure::set_text(const std::string& keyword, std::string text) {
    // A keyword is held once. Setting it again replaces the text in place, which keeps the order
    // in which the texts are written to the PNG.
    for (auto& [held, value] : texts_)
        if (held == keyword) {
            value = std::move(text);
            return;
        }
    texts_.emplace_back(keyword, std::move(text));
}

SavedSize Figure::save_png(const std::filesystem::path& path, const SaveOptions& options) {
    SavedSize size;
    // Rendering finishes before the file is written, so an image that is too large throws without
    // touching the path.
    std::string png = render_png(options, &size);
    base::write_file_atomic(path, png);
    return size;
}

}  // namespace corvane::plot
