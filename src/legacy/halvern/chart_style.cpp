/*
 * Gives the charts their shared look and their way to disk. A drawing function starts from
 * new_figure, which applies the one shared style, adds its content, then calls set_title and
 * finish; saved lays the result out and writes it, or passes on that there was nothing to draw.
 */
#include "legacy/halvern/chart_style.hpp"

#include <cmath>

#include "base/pytext.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/i18n.hpp"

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

// Built on first use and kept for the rest of the program, so the reference stays valid.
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

void set_title(plot::Axes& ax, const std::string& title) {
    ax.set_title(title, {.loc = plot::TitleLoc::Left, .size = 10, .colour = std::string(INK), .pad = 8});
}

// With the axis below, grid lines run behind the bars rather than across them.
void finish(plot::Axes& ax) {
    ax.set_spine_visible(plot::Spine::Top, false);
    ax.set_spine_visible(plot::Spine::Right, false);
    ax.set_axisbelow(plot::AxisBelow::Yes);
}

// The layout must come before writing, as it makes room for tick labels and titles.
plot::SavedSize save(plot::Figure& figure, const std::filesystem::path& path) {
    figure.tight_layout();
    return figure.save_png(path, {.dpi = DPI, .tight = true, .background = "#ffffff"});
}

// A null figure means nothing to draw: no file is written and the caller gets no path.
std::optional<std::filesystem::path> saved(std::unique_ptr<plot::Figure> figure, const std::filesystem::path& path) {
    if (!figure) return std::nullopt;
    save(*figure, path);
    return path;
}

// Counts code points, not bytes, so an accented letter is never split. A shortened text gets no
// mark that it was cut.
std::string first_chars(std::string_view text, std::size_t n) {
    std::u32string cps = base::to_u32(text);
    if (cps.size() <= n) return std::string(text);
    cps.resize(n);
    return base::to_utf8(cps);
}

}  // namespace corvane::legacy::halvern::charts
