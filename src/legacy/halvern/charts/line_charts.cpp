// Series over months or weeks as lines: trend_line, pair_lines, multi_line.
#include <algorithm>

#include "base/error.hpp"
#include "base/text_forms.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"

namespace corvane::legacy::halvern::charts {

namespace {

// Index i of a series sits at x = i. Tick positions and value texts use the same numbers, so
// points, ticks and labels line up.
std::vector<double> positions(std::size_t n) {
    std::vector<double> x;
    x.reserve(n);
    for (std::size_t i = 0; i < n; ++i) x.push_back(double(i));
    return x;
}

// The one-label-per-value charts call this before they make a figure, because their loops and
// period_ticks index the labels without a bounds check.
void need_labels(const std::vector<std::string>& labels, std::size_t n) {
    if (labels.size() != n)
        throw base::ValueError("a line chart of " + std::to_string(n) + " values was given " +
                               std::to_string(labels.size()) + " period labels");
}

// An empty `label` is for the chart that draws no legend; pair and multi charts pass the series
// name, which their legend needs.
plot::LineStyle line(std::string_view colour, double width, double marker, std::string label = {}) {
    return {.colour = std::string(colour),
            .width = width,
            .marker = plot::Marker::Circle,
            .marker_size = marker,
            .label = std::move(label)};
}

// Each position in `at` must be below labels.size(), since labels[i] is unchecked. Callers make
// sure of it first, through need_labels or a test on the last tick.
void period_ticks(plot::Axes& ax, const std::vector<std::size_t>& at, const std::vector<std::string>& labels,
                  double size) {
    std::vector<double> p;
    std::vector<std::string> l;
    for (std::size_t i : at) {
        p.push_back(double(i));
        l.push_back(labels[i]);
    }
    ax.set_xticks(p, l);
    ax.xaxis().set_tick_label_style({.size = size});
}

std::vector<std::size_t> every_position(std::size_t n) { return tick_positions(n, 1); }

plot::LegendStyle legend(plot::LegendLoc loc) { return {.loc = loc, .font_size = 8, .frame = false}; }

}  // namespace

// Picks the first, the highest and the last point, ascending and without repeats. Of equal maxima
// the earliest counts: {5, 9, 9, 2} gives 0, 1, 3. A falling series such as {3, 2, 1} has its top
// at 0 and gives 0, 2, so no point gets two texts.
std::vector<std::size_t> labelled_points(const std::vector<double>& values) {
    if (values.empty()) return {};
    const std::size_t last = values.size() - 1;
    const std::size_t top = std::size_t(std::max_element(values.begin(), values.end()) - values.begin());
    std::vector<std::size_t> at{0, top, last};
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    return at;
}

// A unit other than "%" is appended straight after the number, so a blank between them has to come
// with the unit. The leading blank keeps the word off the end of the target line.
std::string target_label(double target, std::string_view unit) {
    const std::string value = unit == "%" ? i18n::fpct(target, 0) : i18n::fnum(target, 0) + std::string(unit);
    return " " + i18n::T("target", "cible") + " " + value;
}

// Leaves a fifth of headroom above the highest value of both series and the target: with {40, 55},
// {60, 30} and a target of 80 the top is 96, without the target 72. The search starts at 0 when
// there is no target, so negative values cannot pull the top below the axis floor.
double pair_axis_top(const std::vector<double>& a, const std::vector<double>& b, std::optional<double> target) {
    double top = target.value_or(0.0);
    for (double v : a) top = std::max(top, v);
    for (double v : b) top = std::max(top, v);
    return 1.2 * top;
}

std::vector<std::size_t> tick_positions(std::size_t n, std::size_t every) {
    // A step of 0 would leave `i` where it is and the loop below would not end.
    if (every == 0) throw base::ValueError("a tick step must be at least 1");
    std::vector<std::size_t> at;
    // n = 10 with a step of 4 gives 0, 4, 8: the last position gets a tick only when the step
    // lands on it. n = 0 gives no tick.
    for (std::size_t i = 0; i < n; i += every) at.push_back(i);
    return at;
}

std::unique_ptr<plot::Figure> trend_line_figure(const std::vector<std::string>& period_labels,
                                                const std::vector<double>& values, const std::string& title,
                                                const std::string& unit) {
    // One point makes no line. This comes before the label check, so a short series yields a null
    // figure even when its labels do not match.
    if (values.size() < 2) return nullptr;
    const std::size_t n = values.size();
    need_labels(period_labels, n);
    auto fig = new_figure(2.6);
    plot::Axes& ax = fig->axes();
    ax.plot(positions(n), values, line(BLUE, 2, 4));
    // Holds every point for record(), with an empty label at first; the next loop fills in the
    // label of those whose value is also written on the chart.
    std::vector<Shown> shown;
    for (std::size_t i = 0; i < n; ++i) shown.push_back({period_labels[i], "", values[i], "", std::string(BLUE)});
    for (std::size_t i : labelled_points(values)) {
        // Centred on the point and anchored at its bottom edge, then shifted by 7, so the text
        // stands above the marker instead of on it.
        ax.text(double(i), values[i], fmt(values[i]),
                {.size = 8, .colour = std::string(INK), .ha = plot::HAlign::Center, .va = plot::VAlign::Bottom,
                 .offset_y = 7});
        shown[i].label = fmt(values[i]);
    }
    period_ticks(ax, every_position(n), period_labels, 8);
    // Only the lower end is fixed, at zero; the upper end is left unset.
    ax.set_ylim(0.0, std::nullopt);
    ax.grid(false, "x");
    if (!unit.empty()) ax.set_ylabel(unit);
    set_title(ax, title);
    finish(ax);
    record(*fig, title, shown);
    return fig;
}

std::unique_ptr<plot::Figure> pair_lines_figure(const std::vector<std::string>& period_labels,
                                                const std::vector<double>& series_a,
                                                const std::vector<double>& series_b, const std::string& name_a,
                                                const std::string& name_b, const std::string& title,
                                                std::optional<double> target, const std::string& unit) {
    // The first series alone decides whether there is a chart; when it is too short, the second is
    // not even compared with it.
    if (series_a.size() < 2) return nullptr;
    const std::size_t n = series_a.size();
    if (series_b.size() != n)
        throw base::ValueError("the second series has " + std::to_string(series_b.size()) + " values, not " +
                               std::to_string(n));
    need_labels(period_labels, n);
    auto fig = new_figure(2.8);
    plot::Axes& ax = fig->axes();
    ax.plot(positions(n), series_a, line(BLUE, 2, 4, name_a));
    ax.plot(positions(n), series_b, line(AQUA, 2, 4, name_b));
    if (target) {
        ax.axhline(*target, {.colour = std::string(TARGET), .width = 1.1, .dash = plot::Dash::Dashed});
        // At the line's right end, outside the plot area: no line or point
        // of the series can cover it.
        const auto [left, right] = ax.xaxis().view_limits();
        // Sets the limits just read, so that `right`, where the target text starts, is the edge
        // the axis was given.
        ax.set_xlim(left, right);
        // Left-aligned at the right edge, the text runs outwards from the plot, level with its
        // line.
        ax.text(right, *target, target_label(*target, unit),
                {.size = 8, .colour = std::string(TARGET), .ha = plot::HAlign::Left, .va = plot::VAlign::Center,
                 .offset_x = 2});
    }
    period_ticks(ax, every_position(n), period_labels, 8);
    // The target counts towards the top, so its line stays inside the axis even when both series
    // lie far below it.
    ax.set_ylim(0.0, pair_axis_top(series_a, series_b, target));
    ax.grid(false, "x");
    ax.set_ylabel(unit);
    ax.legend(legend(plot::LegendLoc::LowerLeft));
    set_title(ax, title);
    finish(ax);
    std::vector<Shown> shown;
    // All points of the first series come before those of the second, in the order the lines were
    // drawn. Labels stay empty because this chart writes no values beside its points.
    for (std::size_t i = 0; i < n; ++i) shown.push_back({period_labels[i], name_a, series_a[i], "", std::string(BLUE)});
    for (std::size_t i = 0; i < n; ++i) shown.push_back({period_labels[i], name_b, series_b[i], "", std::string(AQUA)});
    record(*fig, title, shown);
    return fig;
}

std::unique_ptr<plot::Figure> multi_line_figure(const std::vector<std::string>& period_labels,
                                                const NamedSeries& named_series, const std::string& title,
                                                const std::string& unit, std::size_t tick_every) {
    if (named_series.empty()) return nullptr;
    // The first series sets the length that the other drawn ones must have.
    const std::size_t n = named_series[0].second.size();
    // There is one colour per drawn series, so series beyond the size of SERIES are not checked,
    // drawn or recorded.
    const std::size_t drawn = std::min<std::size_t>(named_series.size(), SERIES.size());
    for (std::size_t k = 0; k < drawn; ++k)
        if (named_series[k].second.size() != n)
            throw base::ValueError("the series '" + named_series[k].first + "' has " +
                                   std::to_string(named_series[k].second.size()) + " values, not " +
                                   std::to_string(n));
    const std::vector<std::size_t> ticks = tick_positions(n, tick_every);
    // Ticks ascend, so testing the last one covers them all. With 10 values and a step of 4 the
    // last tick is 8 and nine labels are enough; position 9 is then recorded with an empty period.
    if (!ticks.empty() && period_labels.size() <= ticks.back())
        throw base::ValueError("a weekly chart with a tick at " + std::to_string(ticks.back()) + " was given " +
                               std::to_string(period_labels.size()) + " period labels");
    auto fig = new_figure(2.9);
    plot::Axes& ax = fig->axes();
    for (std::size_t k = 0; k < drawn; ++k)
        ax.plot(positions(n), named_series[k].second, line(SERIES[k], 1.8, 2.5, named_series[k].first));
    period_ticks(ax, ticks, period_labels, 7);
    ax.set_ylim(0.0, std::nullopt);
    ax.grid(false, "x");
    ax.set_ylabel(unit);
    // Where it covers the fewest points and lines: series near the top of
    // the axis would run under a legend fixed in its upper corner.
    ax.legend(legend(plot::LegendLoc::Best));
    set_title(ax, title);
    finish(ax);
    // An absent value is no point of its line.
    std::vector<Shown> shown;
    // The condition tests whether a value is present, not its size, so a 0 is still recorded.
    for (std::size_t k = 0; k < drawn; ++k)
        for (std::size_t i = 0; i < n; ++i)
            if (const std::optional<double>& v = named_series[k].second[i])
                shown.push_back({i < period_labels.size() ? period_labels[i] : std::string(), named_series[k].first,
                                 *v, "", std::string(SERIES[k])});
    record(*fig, title, shown);
    return fig;
}

// The null figure of a too short series goes on to saved() unchanged, as it does in the two
// functions below.
Path trend_line(const std::vector<std::string>& period_labels, const std::vector<double>& values,
                const std::string& title, const std::filesystem::path& path, const std::string& unit) {
    return saved(trend_line_figure(period_labels, values, title, unit), path);
}

Path pair_lines(const std::vector<std::string>& period_labels, const std::vector<double>& series_a,
                const std::vector<double>& series_b, const std::string& name_a, const std::string& name_b,
                const std::string& title, const std::filesystem::path& path, std::optional<double> target,
                const std::string& unit) {
    return saved(pair_lines_figure(period_labels, series_a, series_b, name_a, name_b, title, target, unit), path);
}

Path multi_line(const std::vector<std::string>& period_labels, const NamedSeries& named_series,
                const std::string& title, const std::filesystem::path& path, const std::string& unit,
                std::size_t tick_every) {
    return saved(multi_line_figure(period_labels, named_series, title, unit, tick_every), path);
}

}  // namespace corvane::legacy::halvern::charts
