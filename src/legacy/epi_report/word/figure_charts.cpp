// The drawings of the figure set: coverage and dropout bars, month lines,
// grouped and stacked bars. Each returns its figure unsaved, or nothing
// when it has nothing to draw.
#include <algorithm>
#include <cmath>

#include "base/text_forms.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/word/figures.hpp"

namespace corvane::legacy::epi_report::figures {

namespace {

using i18n::T;

// A value that is set but NaN or infinite counts as absent too. The drawings filter through this
// test, so their minima, maxima and bar heights are worked out from finite numbers; a NaN would
// make those comparisons meaningless.
bool present(const std::optional<double>& value) { return value && std::isfinite(*value); }

// The remainder starts the palette again after its last colour, so no number of series reads past
// SERIES, but series that far apart share a colour.
std::string series_colour(std::size_t position) { return std::string(SERIES[position % SERIES.size()]); }

// Category i at x = i.
std::vector<double> positions(std::size_t n) {
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = double(i);
    return x;
}

// A series' values, one per category: absent where it has none, the
// surplus dropped.
Values per_category(const Values& values, std::size_t categories) {
    // The min keeps the end iterator inside the source, and resize then pads with empty optionals.
    // For 12 categories, 14 values lose the last two and 9 values gain three absent ones, so
    // callers can index the result by category without checking.
    Values out(values.begin(), values.begin() + long(std::min(values.size(), categories)));
    out.resize(categories);
    return out;
}

void category_ticks(plot::Axes& ax, const std::vector<std::string>& labels, std::size_t upright_after,
                    double rotation) {
    ax.set_xticks(positions(labels.size()), labels);
    // The limit is inclusive: with upright_after at 12, twelve labels keep the default style and a
    // thirteenth turns them all.
    if (labels.size() > upright_after) ax.xaxis().set_tick_label_style({.rotation = rotation});
}

void legend(plot::Axes& ax, plot::LegendLoc loc = plot::LegendLoc::Best) {
    ax.legend({.loc = loc, .font_size = 8, .frame = false});
}

// The labels and values of a bar chart whose values are present, in order;
// the surplus of the longer list is dropped.
struct Bars {
    std::vector<std::string> labels;
    std::vector<double> values;
};

// Label and value are pushed together, so the same index means the same bar in both lists. An
// absent value leaves no gap: A 70, B absent, C 90 gives A at x = 0 and C at x = 1.
Bars present_bars(const std::vector<std::string>& labels, const Values& values) {
    Bars bars;
    for (std::size_t i = 0; i < std::min(labels.size(), values.size()); ++i) {
        if (!present(values[i])) continue;
        bars.labels.push_back(labels[i]);
        bars.values.push_back(*values[i]);
    }
    return bars;
}

// One bar a label, each in its band's colour, ticks beneath.
std::unique_ptr<plot::Figure> band_bars(const Bars& bars, std::string_view (*band)(double)) {
    // The width follows the bars kept, not the labels given. 15 bars ask for 6.3 and get the 6.4
    // minimum of _width; 20 ask for 8.4, subject to MAX_WIDTH_INCHES.
    auto fig = std::make_unique<plot::Figure>(_width(bars.values.size(), 0.42), 3.4, style());
    plot::Axes& ax = fig->axes();
    std::vector<std::string> colours;
    // One colour per bar in the order of the values, since the bar call below matches the two
    // lists by index.
    for (double v : bars.values) colours.emplace_back(band(v));
    ax.bar(positions(bars.values.size()), bars.values, {.thickness = 0.68, .colours = colours});
    category_ticks(ax, bars.labels, 12, 90);
    ax.set_axisbelow(plot::AxisBelow::Yes);
    return fig;
}

}  // namespace

// Only the text is rounded to a whole number; the caller draws the line at the exact objective.
std::string objective_label(double objective) {
    const std::string at = base::format_fixed(objective, 0);
    return T("Objective " + at + "%", "Objectif " + at + " %");
}

std::unique_ptr<plot::Figure> coverage_bars_figure(const std::vector<std::string>& labels, const Values& values,
                                                   const std::string& title, std::optional<double> objective) {
    const Bars bars = present_bars(labels, values);
    // This must come before max_element below, which would otherwise dereference the end of an
    // empty list. Figures::_save turns the null into nullopt before taking a number, so an undrawn
    // chart leaves no hole in the file numbering.
    if (bars.values.empty()) return nullptr;
    auto fig = band_bars(bars, coverage_band);
    plot::Axes& ax = fig->axes();
    if (objective) {
        ax.axhline(*objective, {.colour = std::string(BLUE), .width = 1.2, .dash = plot::Dash::Dashed,
                                .label = objective_label(*objective)});
        // The bars carry no label of their own, so the legend is made only when the objective line
        // gives it an entry.
        legend(ax, plot::LegendLoc::UpperRight);
    }
    ax.set_title(title);
    ax.set_ylabel(T("Coverage (%)", "Couverture (%)"));
    const double highest = *std::max_element(bars.values.begin(), bars.values.end());
    // The axis reaches at least 120 and otherwise leaves 12% above the tallest bar: a highest
    // value of 95 gives 120, one of 150 gives 168.
    ax.set_ylim(0.0, std::max(120.0, 1.12 * highest));
    return fig;
}

std::unique_ptr<plot::Figure> dropout_bars_figure(const std::vector<std::string>& labels, const Values& values,
                                                  const std::string& title) {
    const Bars bars = present_bars(labels, values);
    if (bars.values.empty()) return nullptr;
    auto fig = band_bars(bars, dropout_band);
    plot::Axes& ax = fig->axes();
    // Dropout can be negative, and dropout_band gives such bars their own colour; this line marks
    // where they change side.
    ax.axhline(0, {.colour = "#5B6B7A", .width = 1.0});
    // The line sits on the edge used by dropout_band: exactly 10 is still BAND_YELLOW, and only a
    // value above it turns BAND_RED.
    ax.axhline(10, {.colour = std::string(BLUE), .width = 1.1, .dash = plot::Dash::Dashed,
                    .label = T("Acceptable limit 10%", "Limite acceptable 10 %")});
    ax.set_title(title);
    ax.set_ylabel(T("Dropout (%)", "Abandon (%)"));
    legend(ax);
    return fig;
}

std::unique_ptr<plot::Figure> month_lines_figure(const std::vector<std::string>& months, const Series& series,
                                                 const std::string& title, const std::string& ylabel) {
    if (months.empty() || series.empty()) return nullptr;
    auto fig = std::make_unique<plot::Figure>(_width(months.size(), 0.8), 3.4, style());
    plot::Axes& ax = fig->axes();
    const std::vector<double> x = positions(months.size());
    bool drawn = false;
    std::size_t position = 0;
    // Every series takes its slot, drawn or not, so a year keeps its colour
    // whatever the other years hold.
    for (const auto& [name, values] : series) {
        const std::size_t slot = position++;
        const Values line = per_category(values, months.size());
        // Skipping a series without values also keeps its name out of the legend.
        if (std::none_of(line.begin(), line.end(), present)) continue;
        ax.plot(x, line, {.colour = series_colour(slot), .width = 1.8, .marker = plot::Marker::Circle,
                          .marker_size = 4, .label = name});
        drawn = true;
    }
    if (!drawn) return nullptr;
    // Counts read from zero: two close points do not stand a chart apart
    // (a negative count, which the data can carry, stays in view).
    double lowest = 0;
    // Values are cut to the months again here, so a surplus value that was not drawn cannot lower
    // the axis. Lows of 40 and 55 leave the floor at 0; a low of -3 moves it to -3.
    for (const auto& entry : series)
        for (const auto& v : per_category(entry.second, months.size()))
            if (present(v)) lowest = std::min(lowest, *v);
    ax.set_ylim(lowest, std::nullopt);
    ax.set_title(title);
    ax.set_ylabel(ylabel);
    ax.yaxis().set_formatter(_thousands);
    category_ticks(ax, months, 6, 45);
    legend(ax);
    ax.set_axisbelow(plot::AxisBelow::Yes);
    return fig;
}

std::unique_ptr<plot::Figure> grouped_bars_figure(const std::vector<std::string>& categories, const Series& series,
                                                  const std::string& title, const std::string& ylabel) {
    if (categories.empty() || series.empty()) return nullptr;
    const bool any = std::any_of(series.begin(), series.end(), [&](const auto& entry) {
        const Values line = per_category(entry.second, categories.size());
        return std::any_of(line.begin(), line.end(), present);
    });
    // A zero is present, so a chart of zeros only is still drawn here, unlike in
    // stacked_bars_figure.
    if (!any) return nullptr;
    auto fig = std::make_unique<plot::Figure>(_width(categories.size(), 0.62), 3.4, style());
    plot::Axes& ax = fig->axes();
    // Every series has its slot in each group, also one with no value.
    const double w = 0.8 / double(series.size());
    bool drawn = false;
    std::size_t k = 0;
    for (const auto& [name, values] : series) {
        const std::size_t slot = k++;
        const Values line = per_category(values, categories.size());
        std::vector<double> x, heights;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (!present(line[i])) continue;
            // The group spans 0.8 around its tick and each bar is placed by its centre. With two
            // series w is 0.4, so category 3 has bars centred at 2.8 and 3.2, and 0.2 stays free
            // before the next group.
            x.push_back(double(i) - 0.4 + w * (double(slot) + 0.5));
            heights.push_back(*line[i]);
        }
        if (x.empty()) continue;
        ax.bar(x, heights, {.thickness = w, .colour = series_colour(slot), .label = name});
        drawn = true;
    }
    category_ticks(ax, categories, 12, 90);
    ax.set_title(title);
    ax.set_ylabel(ylabel);
    ax.yaxis().set_formatter(_thousands);
    if (drawn) legend(ax);
    ax.set_axisbelow(plot::AxisBelow::Yes);
    return fig;
}

std::unique_ptr<plot::Figure> stacked_bars_figure(const std::vector<std::string>& categories, const Series& series,
                                                  const std::string& title, const std::string& ylabel) {
    if (categories.empty() || series.empty()) return nullptr;
    const std::size_t n = categories.size();
    // An absent count stacks as nothing.
    std::vector<std::vector<double>> heights;
    bool any = false;
    for (const auto& entry : series) {
        std::vector<double> h(n, 0.0);
        const Values line = per_category(entry.second, n);
        for (std::size_t i = 0; i < n; ++i)
            if (present(line[i])) h[i] = *line[i];
        // The test is for a non-zero height, because absent counts have already become 0 and could
        // not be told from real zeros.
        any = any || std::any_of(h.begin(), h.end(), [](double v) { return v != 0; });
        heights.push_back(std::move(h));
    }
    if (!any) return nullptr;
    auto fig = std::make_unique<plot::Figure>(_width(n, 0.62), 3.6, style());
    plot::Axes& ax = fig->axes();
    const std::vector<double> x = positions(n);
    std::vector<double> bottom(n, 0.0);
    std::size_t k = 0;
    for (const auto& entry : series) {
        const std::vector<double>& h = heights[k];
        // The base is the running total of the series before, so bottom may only grow once this
        // bar and its numbers are placed. Heights 3 then 2 give bars from 0 to 3 and 3 to 5,
        // numbered at 1.5 and 4.
        ax.bar(x, h, {.thickness = 0.7, .base = bottom, .colour = series_colour(k), .label = entry.first});
        for (std::size_t i = 0; i < n; ++i) {
            if (h[i] != 0)
                ax.text(x[i], bottom[i] + h[i] / 2, base::format_fixed(h[i], 0),
                        {.size = 7, .colour = "#17324D", .ha = plot::HAlign::Center, .va = plot::VAlign::Center});
            bottom[i] += h[i];
        }
        ++k;
    }
    category_ticks(ax, categories, 12, 90);
    // Counts of health areas step by whole numbers.
    const double top = *std::max_element(bottom.begin(), bottom.end());
    if (top < 5) {
        std::vector<double> ticks;
        // Rounding up puts a tick at or above the tallest stack: a total of 3 gives 0 to 3, and
        // 2.5 gives the same.
        for (double t = 0; t <= std::ceil(top); ++t) ticks.push_back(t);
        ax.set_yticks(ticks);
    } else {
        ax.yaxis().set_locator({.steps = {1, 2, 5, 10}});
    }
    ax.set_title(title);
    ax.set_ylabel(ylabel);
    legend(ax);
    ax.set_axisbelow(plot::AxisBelow::Yes);
    return fig;
}

}  // namespace corvane::legacy::epi_report::figures
