#include "legacy/halvern/charts/chart_style.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/i18n.hpp"
#include "plot/text.hpp"

namespace corvane::legacy::halvern::charts {

namespace {

plot::Style make_style() {
    plot::Style s;
    s.font_family = "DejaVu Sans";
    s.font_size = 9;
    s.text_colour = std::string(INK);
    s.axes_edge_colour = std::string(BASELINE);
    s.axes_label_colour = std::string(MUTED);
    s.tick_colour = std::string(MUTED);
    s.grid = true;
    s.grid_colour = std::string(GRID);
    s.grid_width = 0.6;
    s.title_colour = std::string(INK);
    s.dpi = DPI;
    return s;
}

}  // namespace

const plot::Style& style() {
    static const plot::Style s = make_style();
    return s;
}

std::unique_ptr<plot::Figure> new_figure(double height) {
    return std::make_unique<plot::Figure>(WIDTH, height, style());
}

// In the report's language: "8,495" and "1.5M" in English, "8 495" and
// "1,5M" in French.
std::string fmt(double v) {
    const double a = std::fabs(v);
    if (a >= 1'000'000) return i18n::fnum(v / 1'000'000, 1) + "M";
    if (a >= 10'000) return i18n::fnum(v / 1'000, 0) + "k";
    if (v == std::trunc(v)) return i18n::fnum(v, 0);
    return i18n::fnum(v, 1);
}

void record(plot::Figure& figure, const std::string& title, const std::vector<Shown>& shown) {
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (const Shown& v : shown)
        values.push_back({{"name", v.name}, {"series", v.series}, {"value", v.value}, {"label", v.label},
                          {"colour", v.colour}});
    figure.set_text(std::string(CHART_DATA), nlohmann::ordered_json{{"title", title}, {"values", values}}.dump(
                                                     -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void set_title(plot::Axes& ax, const std::string& title) {
    ax.set_title(title, {.loc = plot::TitleLoc::Left, .size = 10, .colour = std::string(INK), .pad = 8});
}

void finish(plot::Axes& ax) {
    ax.set_spine_visible(plot::Spine::Top, false);
    ax.set_spine_visible(plot::Spine::Right, false);
    ax.set_axisbelow(plot::AxisBelow::Yes);
}

std::string wrap_to_width(const std::string& text, double width_pt, const plot::Font& font) {
    std::istringstream words(text);
    std::string word, line, out;
    while (words >> word) {
        const std::string longer = line.empty() ? word : line + " " + word;
        if (line.empty() || plot::measure_text(longer, font).width <= width_pt) {
            line = longer;
        } else {
            out += (out.empty() ? "" : "\n") + line;
            line = word;
        }
    }
    if (!line.empty()) out += (out.empty() ? "" : "\n") + line;
    return out;
}

namespace {

constexpr double TITLE_SIZE = 10;
constexpr double TEXT_GAP = 2;  // points kept between a value label and the top of the plot area

// A title wider than the plot area would widen the figure's content to the
// right and squeeze the plot into what is left; it goes over lines of the
// plot's width instead. The width is the one the plot has without a title.
void wrap_titles(plot::Figure& figure) {
    for (std::size_t row = 0; row < figure.axes_count(); ++row) {
        plot::Axes& ax = figure.axes(row);
        const std::string title = ax.title();
        if (title.empty()) continue;
        const plot::TitleStyle kept = ax.title_style();
        ax.set_title("", kept);
        figure.tight_layout();
        const plot::Box area = figure.boxes(row).area;
        const plot::Font font{style().font_family, kept.size.value_or(TITLE_SIZE), false};
        ax.set_title(wrap_to_width(title, area.right - area.left, font), kept);
    }
}

// Value labels written above the highest bar or point must stay inside the
// plot area, below its title: the top of the value axis is raised until the
// highest label fits.
void room_above(plot::Figure& figure) {
    for (int pass = 0; pass < 6; ++pass) {
        bool raised = false;
        for (std::size_t row = 0; row < figure.axes_count(); ++row) {
            const plot::AxesBoxes b = figure.boxes(row);
            double highest = b.area.top + TEXT_GAP;
            for (const plot::Box& t : b.texts)
                if (t.right > b.area.left && t.left < b.area.right) highest = std::min(highest, t.top);
            const double over = b.area.top + TEXT_GAP - highest;
            if (over <= 0.01) continue;
            plot::Axis& y = figure.axes(row).yaxis();
            const auto [low, high] = y.view_limits();
            const double h = b.area.bottom - b.area.top;
            if (h <= over) continue;
            y.set_lim(low, low + (high - low) * h / (h - over));
            raised = true;
        }
        if (!raised) return;
        figure.tight_layout();
    }
}

}  // namespace

void lay_out(plot::Figure& figure) {
    wrap_titles(figure);
    figure.tight_layout();
    room_above(figure);
}

plot::SavedSize save(plot::Figure& figure, const std::filesystem::path& path) {
    lay_out(figure);
    return figure.save_png(path, {.dpi = DPI, .tight = true, .background = "#ffffff"});
}

std::optional<std::filesystem::path> saved(std::unique_ptr<plot::Figure> figure, const std::filesystem::path& path) {
    if (!figure) return std::nullopt;
    save(*figure, path);
    return path;
}

std::string first_chars(std::string_view text, std::size_t n) {
    std::u32string cps = base::to_u32(text);
    if (cps.size() <= n) return std::string(text);
    cps.resize(n);
    return base::to_utf8(cps);
}

}  // namespace corvane::legacy::halvern::charts
