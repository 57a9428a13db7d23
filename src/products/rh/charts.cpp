// The performance section's bar charts on the chart library.
#include "products/rh/charts.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "base/files.hpp"
#include "base/text_forms.hpp"
#include "products/rh/engine/records.hpp"

namespace corvane::products::rh::charts {

namespace {

// The colours are views of string literals, which live as long as the program, so the views that
// fill() and stroke() hand out never dangle.
struct ClassColours {
    std::string_view cls, fill, stroke;
};
// The fills are the pale grade markers of the report's cells.
constexpr std::array<ClassColours, 4> CLASS_COLOURS = {{
    {engine::GREEN, "#BBF7D0", "#16A34A"},
    {engine::YELLOW, "#FDE68A", "#CA8A04"},
    {engine::RED, "#FCA5A5", "#DC2626"},
    {engine::GREY, "#E5E7EB", "#9CA3AF"},
}};

// A linear search over the four rows. An absent class is looked up as grey, while an unknown word
// throws instead of taking a default colour, so a new class word needs its own row in the table
// first.
const ClassColours& colours_of(std::optional<std::string_view> cls) {
    std::string_view word = cls.value_or(engine::GREY);
    for (const auto& c : CLASS_COLOURS)
        if (c.cls == word) return c;
    throw std::invalid_argument("no chart colour for the class '" + std::string(word) + "'");
}

constexpr double EDGE = 0.7;         // points: ranked bars' edges and the reference lines
constexpr double LABEL_SIZE = 6;     // value labels and legends

plot::Style style() {
    plot::Style s;
    s.font_family = "DejaVu Sans";
    s.font_size = 7;
    s.spines = {true, false, true, false};  // left, right, bottom, top
    s.dpi = DPI;
    return s;
}

// The width is fixed and the height comes from the number of units, so the step passed here must
// be the one a caller gives to most_units when it splits a long list.
std::unique_ptr<plot::Figure> figure(std::size_t count, double per) {
    return std::make_unique<plot::Figure>(WIDTH, height(count, per), style());
}

void reference_line(plot::Axes& ax, double x) {
    ax.axvline(x, {.colour = std::string(REFERENCE), .width = EDGE, .dash = plot::Dash::Dashed});
}

// The legend centred above the plot area, one row of `ncol` entries.
plot::LegendStyle legend_above(int ncol) {
    return {.loc = plot::LegendLoc::LowerCenter,
            .bbox_to_anchor = {{0.5, 1.0}},
            .font_size = LABEL_SIZE,
            .ncol = ncol,
            .frame = false};
}

// Positions n - 1 (top) down to 0 and the labels in the same order.
void unit_ticks(plot::Axes& ax, const std::vector<std::string>& units) {
    std::vector<double> positions;
    const std::size_t n = units.size();
    // The subtraction is done on unsigned numbers but cannot wrap, because i stays below n. Three
    // units give the positions 2, 1 and 0, the same ones the bar loops compute.
    for (std::size_t i = 0; i < n; ++i) positions.push_back(double(n - 1 - i));
    ax.set_yticks(positions, units);
}

}  // namespace

std::string_view fill(std::optional<std::string_view> cls) { return colours_of(cls).fill; }
std::string_view stroke(std::optional<std::string_view> cls) { return colours_of(cls).stroke; }

double height(std::size_t count, double per) { return std::max(1.5, double(count) * per + 0.8); }

// The inverse of height(), rounded down. With the step 0.16, 7.9 / 0.16 = 49.4 gives 49 units;
// with 0.24 it gives 32, since a 33rd would need 8.72 inches. The step must be above zero.
std::size_t most_units(double per) { return static_cast<std::size_t>(std::floor((MOST_HEIGHT - 0.8) / per)); }

std::unique_ptr<plot::Figure> ranked_figure(const std::vector<Ranked>& rows, const std::string& xlabel,
                                            const RankedOptions& options) {
    auto fig = figure(rows.size(), PER);
    plot::Axes& ax = fig->axes();
    const std::size_t n = rows.size();
    std::vector<double> positions, values;
    std::vector<std::string> fills, strokes, labels;
    for (std::size_t k = 0; k < n; ++k) {
        // Rows are drawn in the order received; nothing is sorted here, so the ranking is the
        // caller's work.
        positions.push_back(double(n - 1 - k));
        values.push_back(rows[k].value);
        fills.emplace_back(fill(rows[k].cls));
        strokes.emplace_back(stroke(rows[k].cls));
        labels.push_back(rows[k].label);
    }
    // With no rows the bar call is skipped, yet the axis, the reference lines and the legend are
    // still set, so an empty list gives an empty chart.
    if (n > 0)
        ax.barh(positions, values,
                {.thickness = 0.7, .colours = fills, .edge_colours = strokes, .edge_width = EDGE});
    // The right end of the scale is the largest of 1, the optional limit, the values and the
    // reference lines. The limit can only widen the axis, never cut a longer bar, and the floor of
    // 1 keeps the axis from having no width when all values are zero.
    double top = std::max(1.0, options.limit.value_or(0.0));
    for (double v : values) top = std::max(top, v);
    for (double x : options.lines) top = std::max(top, x);
    for (double x : options.lines) reference_line(ax, x);
    // Labels stand 1% of the scale to the right of the bar's end, and the axis runs 10% past the
    // scale to leave them room. With a longest bar of 12.5 and lines at 5, 15 and 20, the scale is
    // 20, the offset 0.2 and the axis ends at 22.
    for (std::size_t k = 0; k < n; ++k)
        ax.text(values[k] + 0.01 * top, positions[k], base::format_fixed(values[k], 1),
                {.size = LABEL_SIZE, .va = plot::VAlign::Center});
    ax.set_yticks(positions, labels);
    ax.set_xlim(0.0, 1.1 * top);
    ax.set_xlabel(xlabel);
    if (!options.legend.empty()) {
        // One column per entry keeps the legend on a single row.
        plot::LegendStyle legend = legend_above(int(options.legend.size()));
        for (const auto& [cls, text] : options.legend)
            legend.entries.push_back(
                {.label = text, .fill = std::string(fill(cls)), .edge = std::string(stroke(cls))});
        ax.legend(legend);
    }
    return fig;
}

std::unique_ptr<plot::Figure> grouped_figure(const std::vector<std::string>& units, const Series& series,
                                             const std::string& xlabel, std::optional<double> line,
                                             const std::optional<Impossible>& impossible) {
    auto fig = figure(units.size(), PER_GROUPED);
    plot::Axes& ax = fig->axes();
    const std::size_t n = units.size();
    const std::size_t count = series.size();
    // The bars of one unit share 0.8 of its step, leaving a gap of 0.2 to the next unit. The lower
    // bound of 1 prevents a division by zero when there is no series.
    const double width = 0.8 / double(std::max<std::size_t>(count, 1));
    // The legend names every series drawn, the impossible swatch last when a
    // bar took it.
    plot::LegendStyle legend = legend_above(int(count));
    bool any_impossible = false;
    for (std::size_t s = 0; s < count; ++s) {
        const auto& [label, values] = series[s];
        const std::string colour(SERIES[s % std::size(SERIES)]);
        std::vector<double> positions, lengths, over_positions, over_lengths;
        // A series shorter than the unit list leaves the remaining slots empty, and values beyond
        // the last unit are ignored.
        for (std::size_t i = 0; i < n && i < values.size(); ++i) {
            if (!values[i]) continue;
            // The centre of the bar, with the first series uppermost. For the top one of three
            // units and two series, the width is 0.4 and the centres are 2 + 0.4 - 0.4 + 0.2 = 2.2
            // and 1.8, evenly about the tick at 2.
            const double at = double(n - 1 - i) + double(count - 1 - s) * width - 0.4 + width / 2;
            // Strictly above: a value equal to the limit is drawn as an ordinary bar.
            const bool over = impossible && *values[i] > impossible->limit;
            (over ? over_positions : positions).push_back(at);
            (over ? over_lengths : lengths).push_back(*values[i]);
        }
        // A series without values gets no legend entry but keeps its slot, because the width and
        // the offsets use the full count.
        if (positions.empty() && over_positions.empty()) continue;
        if (!positions.empty()) ax.barh(positions, lengths, {.thickness = width, .colour = colour, .label = label});
        if (!over_positions.empty()) {
            any_impossible = true;
            // These bars carry no label, so the swatch added after the loop is what explains them.
            ax.barh(over_positions, over_lengths,
                    {.thickness = width, .colour = std::string(fill(engine::RED)),
                     .edge_colour = std::string(stroke(engine::RED)), .edge_width = EDGE});
        }
        legend.entries.push_back({.label = label, .fill = colour});
    }
    if (line) reference_line(ax, *line);
    unit_ticks(ax, units);
    ax.set_xlabel(xlabel);
    if (any_impossible) {
        legend.entries.push_back(
            {.label = impossible->label, .fill = std::string(fill(engine::RED)), .edge = std::string(stroke(engine::RED))});
        // The column count is set anew, since empty series dropped out and the swatch came in.
        legend.ncol = int(legend.entries.size());
    } else {
        // The series drawn, from their labels.
        legend.entries.clear();
    }
    ax.legend(legend);
    return fig;
}

std::unique_ptr<plot::Figure> stacked_figure(const std::vector<std::string>& units, const Groups& groups,
                                             const std::string& xlabel) {
    auto fig = figure(units.size(), PER);
    plot::Axes& ax = fig->axes();
    const std::size_t n = units.size();
    std::vector<double> positions;
    for (std::size_t i = 0; i < n; ++i) positions.push_back(double(n - 1 - i));
    // The left end of the next segment for each unit. It grows after each group, so shares of 30
    // and 50 are drawn from 0 to 30 and from 30 to 80.
    std::vector<double> start(n, 0.0);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto& [label, shares] = groups[g];
        // Shares are cut or padded with zeros to the number of units, because lengths, positions
        // and starts must match one to one.
        std::vector<double> lengths(shares.begin(), shares.begin() + long(std::min(n, shares.size())));
        lengths.resize(n, 0.0);
        if (n > 0)
            ax.barh(positions, lengths,
                    {.thickness = 0.7, .base = start, .colour = std::string(GROUPS[g % std::size(GROUPS)]),
                     .label = label});
        for (std::size_t i = 0; i < n; ++i) start[i] += lengths[i];
    }
    unit_ticks(ax, units);
    // The axis is fixed whatever the shares add up to; nothing is scaled to make a unit reach 100.
    ax.set_xlim(0.0, 100.0);
    ax.set_xlabel(xlabel);
    ax.legend(legend_above(6));
    return fig;
}

std::filesystem::path save(plot::Figure& figure, const std::filesystem::path& path) {
    // A bare file name has an empty parent path, and there is then no folder to create.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    figure.tight_layout();
    figure.save_png(path, {.dpi = DPI});
    return path;
}

std::filesystem::path ranked_bars(const std::vector<Ranked>& rows, const std::filesystem::path& path,
                                  const std::string& xlabel, const RankedOptions& options) {
    auto fig = ranked_figure(rows, xlabel, options);
    return save(*fig, path);
}

std::filesystem::path grouped_bars(const std::vector<std::string>& units, const Series& series,
                                   const std::filesystem::path& path, const std::string& xlabel,
                                   std::optional<double> line, const std::optional<Impossible>& impossible) {
    auto fig = grouped_figure(units, series, xlabel, line, impossible);
    return save(*fig, path);
}

std::filesystem::path stacked_shares(const std::vector<std::string>& units, const Groups& groups,
                                     const std::filesystem::path& path, const std::string& xlabel) {
    auto fig = stacked_figure(units, groups, xlabel);
    return save(*fig, path);
}

}  // namespace corvane::products::rh::charts
