// Charts of every kind the report modules draw, written to
// build/test-output/plot/ and read back: pixel size, resolution, crop and
// sampled colours.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/error.hpp"
#include "plot/figure.hpp"
#include "plot/png.hpp"
#include "support/support.hpp"

namespace plot = corvane::plot;
namespace fs = std::filesystem;
using std::nullopt;
using std::optional;

namespace {

// Each chart test draws into a plot::Figure, passes it to save() and then probes the picture that
// was read back. Saved holds what save() gathered: the size and crop offset reported by the
// writer, the PNG header, the decoded pixels and the resolution. at_data() and any_near() send a
// data point through the axes' current transform and that crop offset to a pixel, so axes and
// layout must not change between saving and probing. The review charts are saved uncropped and
// have a pixel size known beforehand, which expect_png() checks; the district and immunisation
// charts are cropped to their content, so expect_tight_crop() measures their margins instead. The
// PlotFigure tests at the end cover axis limits, layout, legend placement, repeatability and
// refused input.
struct Saved {
    fs::path path;
    plot::SavedSize size;
    plot::PngInfo info;
    plot::Image image;
    double dpi = 0;
};

// Writes the figure and reads the same file twice, once for its header and once for its pixels, so
// the tests judge what is on disk and not what the renderer held in memory.
Saved save(plot::Figure& fig, const std::string& name, plot::SaveOptions options) {
    Saved s;
    s.path = corvane::testing::output_dir("plot") / name;
    s.size = fig.save_png(s.path, options);
    s.info = plot::png_info(s.path);
    s.image = plot::Image::load(s.path);
    // Without a resolution in the options the figure's style decides; at_data() needs the same
    // number to turn inches into pixels.
    s.dpi = options.dpi.value_or(fig.style().dpi);
    return s;
}

// The pixel under a data point of `axes`.
plot::Pixel at_data(const Saved& s, const plot::Figure& fig, const plot::Axes& axes, double x, double y) {
    // transform() gives fractions of the figure counted from the bottom left. Multiplied by the
    // figure's size they are inches; the crop's left and top offsets come off before the scaling
    // by dpi. Image rows run downwards, hence 1 - fy. On an uncropped figure 6.4 inches wide at
    // 200 dpi, fx = 0.5 gives column 640.
    auto [fx, fy] = axes.transform(x, y);
    double px = (fx * fig.width() - s.size.left) * s.dpi;
    double py = ((1 - fy) * fig.height() - s.size.top) * s.dpi;
    // Rounding down picks the pixel that contains the point.
    return s.image.at(int(std::floor(px)), int(std::floor(py)));
}

bool near_colour(plot::Pixel p, const std::string& hex, int tolerance) {
    plot::Rgba c = plot::parse_colour(hex);
    // The parsed colour has channels from 0 to 1, the pixel from 0 to 255. The channels are
    // compared one by one and opacity is ignored.
    int r = int(std::lround(c.r * 255)), g = int(std::lround(c.g * 255)), b = int(std::lround(c.b * 255));
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

::testing::AssertionResult is_colour(plot::Pixel p, const std::string& hex, int tolerance = 3) {
    if (near_colour(p, hex, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << p.r << "," << p.g << "," << p.b << ") is not " << hex;
}

// Used for exact comparison, unlike is_colour(), and as the background that content_box() looks
// past.
const plot::Pixel kWhite{255, 255, 255, 255};

// Whether a pixel of about that colour lies within `radius` pixels of a data point.
bool any_near(const Saved& s, const plot::Figure& fig, const plot::Axes& axes, double x, double y,
              const std::string& hex, int radius = 4, int tolerance = 40) {
    auto [fx, fy] = axes.transform(x, y);
    // The same mapping as in at_data(), kept as a pixel position so that the neighbours can be
    // searched.
    int px = int(std::floor((fx * fig.width() - s.size.left) * s.dpi));
    int py = int(std::floor(((1 - fy) * fig.height() - s.size.top) * s.dpi));
    // The search area is a square: radius 4 covers 9 x 9 pixels. Text is thin and its edges blend
    // into the background, hence the wide default tolerance of 40.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (near_colour(s.image.at(px + dx, py + dy), hex, tolerance)) return true;
    return false;
}

// The crop keeps `pad` inches of white around the content: nothing is cut,
// and the margin is the pad (plus at most the blank part of a text's line
// box, such as the descent below labels without descenders).
void expect_tight_crop(const Saved& s, double pad_inches) {
    plot::Image::Box box = s.image.content_box(kWhite);
    // 0.1 inch at 150 dpi is 15 pixels, so each of the four margins must lie between 13 and 23.
    int pad = int(std::lround(pad_inches * s.dpi));
    for (int margin : {box.left, box.top, s.image.width() - box.right, s.image.height() - box.bottom}) {
        EXPECT_GE(margin, pad - 2) << s.path;
        EXPECT_LE(margin, pad + 8) << s.path;
    }
}

// The size is checked in three places that must agree: what the writer reported, what the PNG
// header says and what was decoded.
void expect_png(const Saved& s, int width, int height, double dpi) {
    EXPECT_EQ(s.size.width, width);
    EXPECT_EQ(s.size.height, height);
    EXPECT_EQ(s.info.width, width);
    EXPECT_EQ(s.info.height, height);
    EXPECT_EQ(s.image.width(), width);
    EXPECT_EQ(s.image.height(), height);
    // In a helper, ASSERT returns from the helper alone. That is enough to protect the dereference
    // below, while the calling test goes on.
    ASSERT_TRUE(s.info.dpi);
    EXPECT_NEAR(*s.info.dpi, dpi, 0.05);  // stored as whole pixels per metre
}

// ------------------------------------------------------------ compact review charts

plot::Style review_style() {
    // No resolution is set in this style; the charts that use it pass 200 dpi when they save.
    plot::Style st;
    st.font_size = 7;
    st.spines = {true, false, true, false};
    return st;
}

// Height in inches: a share for each bar and 0.8 for axis and legend, but at least 1.5. Ten bars
// give 10 x 0.16 + 0.8 = 2.4; three would give 1.28 and are raised to 1.5.
double review_height(std::size_t count, double per = 0.16) { return std::max(1.5, double(count) * per + 0.8); }

}  // namespace

TEST(PlotCharts, RankedHorizontalBarsWithLegendAboveAndFullFigure) {
    struct Row {
        std::string name;
        double value;
        std::string fill, edge;
    };
    const std::vector<Row> rows = {
        {"CSI Abki Nord", 2.1, "#FCA5A5", "#DC2626"},  {"Hôpital de district", 4.0, "#FDE68A", "#CA8A04"},
        {"CS Bélarron", 6.5, "#BBF7D0", "#16A34A"},     {"CMA Norensin", 7.2, "#BBF7D0", "#16A34A"},
        {"CSI Belonronvale", 8.8, "#BBF7D0", "#16A34A"}, {"CS Sallow-Vérenne", 9.9, "#BBF7D0", "#16A34A"},
        {"CSI Lamedan", 11.0, "#BBF7D0", "#16A34A"},    {"CSI Fen-Holt", 12.5, "#FDE68A", "#CA8A04"},
        {"CS Dalïo", 16.4, "#FDE68A", "#CA8A04"},       {"CMA Bélonda", 19.0, "#E5E7EB", "#9CA3AF"},
    };
    const std::size_t n = rows.size();
    plot::Figure fig(6.4, review_height(n), review_style());
    plot::Axes& ax = fig.axes();
    std::vector<double> pos, vals;
    std::vector<std::string> fills, edges, names;
    for (std::size_t k = 0; k < n; ++k) {
        // The y axis grows upwards, so the first of ten rows gets position 9 and lands on top.
        pos.push_back(double(n - 1 - k));
        vals.push_back(rows[k].value);
        fills.push_back(rows[k].fill);
        edges.push_back(rows[k].edge);
        names.push_back(rows[k].name);
    }
    // Fills and edges are matched to the bars by index, so the vectors must be filled in the same
    // order as the positions.
    ax.barh(pos, vals, {.thickness = 0.7, .colours = fills, .edge_colours = edges, .edge_width = 0.7});
    const double top = 20;
    for (std::size_t k = 0; k < n; ++k) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", rows[k].value);
        // The label starts 0.2 data units right of the bar's end, centred on the bar.
        ax.text(rows[k].value + 0.01 * top, pos[k], text, {.size = 6, .va = plot::VAlign::Center});
    }
    for (double x : {5.0, 15.0, 20.0}) ax.axvline(x, {.colour = "#6B7280", .width = 0.7, .dash = plot::Dash::Dashed});
    ax.set_yticks(pos, names);
    // The limit of 22 leaves room right of the reference line at 20.
    ax.set_xlim(0, 1.1 * top);
    ax.set_xlabel("Taux de césarienne (%)");
    // The anchor is given in fractions of the plot area: its top edge, halfway along. LowerCenter
    // places the legend's bottom centre there, so it stands above the bars.
    ax.legend({.loc = plot::LegendLoc::LowerCenter,
               .bbox_to_anchor = std::pair{0.5, 1.0},
               .font_size = 6,
               .ncol = 3,
               .frame = false,
               .entries = {{.label = "Rouge", .fill = "#FCA5A5", .edge = "#DC2626"},
                           {.label = "Jaune", .fill = "#FDE68A", .edge = "#CA8A04"},
                           {.label = "Vert", .fill = "#BBF7D0", .edge = "#16A34A"}}});
    // Run after the labels and the legend exist, because it makes room for them inside the figure;
    // without it they could reach past the edge of this uncropped picture.
    fig.tight_layout();
    Saved s = save(fig, "ranked_bars.png", {.dpi = 200});
    // 6.4 x 200 = 1280 pixels wide and 2.4 x 200 = 480 high.
    expect_png(s, 1280, 480, 200);
    // The first row is the top bar, the last the bottom one.
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, rows[0].value / 2, double(n - 1)), "#FCA5A5"));
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, rows[n - 1].value / 2, 0.0), "#E5E7EB"));
    // Between two bars there is only the white face; beyond the figure's content too.
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 1.0, 0.5), "#ffffff"));
    EXPECT_EQ(s.image.at(0, 0), kWhite);
    EXPECT_EQ(s.image.at(s.image.width() - 1, s.image.height() - 1), kWhite);
    // The legend and the labels lie inside the figure after the tight layout.
    plot::Image::Box box = s.image.content_box(kWhite);
    EXPECT_GT(box.left, 0);
    EXPECT_GT(box.top, 0);
    EXPECT_LT(box.bottom, s.image.height());
    // Limits set by hand come back as given, with no margin added.
    EXPECT_EQ(ax.xaxis().view_limits(), (std::pair{0.0, 22.0}));
}

TEST(PlotCharts, GroupedBarsLeaveAnAbsentSlotEmpty) {
    const std::vector<std::string> units = {"Boranvel", "Cité des Tilleuls", "Ithola", "Lamedan"};
    const std::vector<std::pair<std::string, std::vector<optional<double>>>> series = {
        {"Dans les 48 h", {{62.0}, {48.5}, nullopt, {71.0}}},
        {"Dans les 7 jours", {{40.0}, {30.0}, {22.0}, {55.0}}},
        {"Dans les 42 jours", {{20.0}, {18.0}, {10.0}, nullopt}},
    };
    const char* colours[] = {"#1F3B57", "#4A7AB0", "#A8C4E2"};
    const std::size_t n = units.size(), count = series.size();
    plot::Figure fig(6.4, review_height(n, 0.24), review_style());
    plot::Axes& ax = fig.axes();
    // The bars of a unit share 0.8 of the distance between two units, which leaves a gap of 0.2
    // between groups. With three series each bar is about 0.267 thick.
    const double width = 0.8 / double(count);
    for (std::size_t s = 0; s < count; ++s) {
        std::vector<double> pos, vals;
        for (std::size_t i = 0; i < n; ++i) {
            // An absent value is skipped, not drawn as zero. The slot stays free because the
            // position depends on the series and unit indexes, not on how many bars came before.
            if (!series[s].second[i]) continue;
            // n - 1 - i puts the first unit on top, and count - 1 - s the first series on top
            // within its group. Subtracting 0.4 moves to the group's lower edge, and half a width
            // to the middle of the slot. For the first unit and series: 3 + 2 x 0.267 - 0.4 +
            // 0.133 = 3.267.
            pos.push_back(double(n - 1 - i) + double(count - 1 - s) * width - 0.4 + width / 2);
            vals.push_back(*series[s].second[i]);
        }
        if (!pos.empty()) ax.barh(pos, vals, {.thickness = width, .colour = colours[s % 3], .label = series[s].first});
    }
    ax.axvline(50, {.colour = "#6B7280", .width = 0.7, .dash = plot::Dash::Dashed});
    std::vector<double> ticks;
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < n; ++i) {
        ticks.push_back(double(i));
        // Ticks run from the bottom up, so the names are taken from the back: tick 0 gets
        // "Lamedan".
        labels.push_back(units[n - 1 - i]);
    }
    ax.set_yticks(ticks, labels);
    ax.set_xlabel("Couverture (%)");
    ax.legend({.loc = plot::LegendLoc::LowerCenter, .bbox_to_anchor = std::pair{0.5, 1.0}, .font_size = 6,
               .ncol = int(count), .frame = false});
    fig.tight_layout();
    Saved s = save(fig, "grouped_bars.png", {.dpi = 200});
    // Four units at 0.24 each plus 0.8 make 1.76 inches, or 352 pixels at 200 dpi.
    expect_png(s, 1280, 352, 200);
    // The automatic value axis starts at zero (the bars' base) and covers the
    // longest bar with a margin.
    auto [lo, hi] = ax.xaxis().view_limits();
    EXPECT_EQ(lo, 0);
    // The end away from the base takes 5% of the range: 71 x 1.05 = 74.55. The reference line at
    // 50 lies inside and changes nothing.
    EXPECT_NEAR(hi, 71.0 * 1.05, 1e-9);
    // Ithola (third unit, position 1): no 48-hour bar, the other two stay.
    double y_top = 1 + 2 * width - 0.4 + width / 2;
    // The middle slot of the same unit, one bar width lower.
    double y_mid = 1 + width - 0.4 + width / 2;
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 10, y_top), "#ffffff"));
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 10, y_mid), "#4A7AB0"));
    // The top slot of the first unit, at position 3, does hold a bar, so the white found above
    // comes from the missing value and not from a wrong position.
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 10, 3 + 2 * width - 0.4 + width / 2), "#1F3B57"));
}

TEST(PlotCharts, StackedShares) {
    const std::vector<std::string> units = {"Dalïo", "Norlo", "Boranvel"};
    const std::vector<std::pair<std::string, std::vector<double>>> groups = {
        {"Injectables", {40, 20, 10}}, {"Implants", {35, 50, 30}}, {"Pilule", {25, 30, 60}}};
    const char* colours[] = {"#1F3B57", "#4A7AB0", "#16A34A", "#9CA3AF", "#CA8A04", "#A8C4E2"};
    const std::size_t n = units.size();
    plot::Figure fig(6.4, review_height(n), review_style());
    plot::Axes& ax = fig.axes();
    // start holds the running end of each unit's stack and begins at zero.
    std::vector<double> pos, start(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) pos.push_back(double(n - 1 - i));
    for (std::size_t g = 0; g < groups.size(); ++g) {
        ax.barh(pos, groups[g].second, {.thickness = 0.7, .base = start, .colour = colours[g % 6], .label = groups[g].first});
        // Raised after the bars are drawn, so each segment begins where the previous one ended.
        // Adding first would shift the stack by a segment.
        for (std::size_t i = 0; i < n; ++i) start[i] += groups[g].second[i];
    }
    ax.set_yticks(pos, units);
    // The three shares of each unit add up to 100, for example 40 + 35 + 25, so the stacks fill
    // the axis exactly.
    ax.set_xlim(0, 100);
    ax.set_xlabel("Part des méthodes (%)");
    ax.legend({.loc = plot::LegendLoc::LowerCenter, .bbox_to_anchor = std::pair{0.5, 1.0}, .font_size = 6, .ncol = 6,
               .frame = false});
    fig.tight_layout();
    Saved s = save(fig, "stacked_shares.png", {.dpi = 200});
    // Three units would need 1.28 inches, so the minimum height of 1.5 applies: 300 pixels.
    expect_png(s, 1280, 300, 200);
    // Dalïo's segments end at 40, 75 and 100.
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 20, 2), "#1F3B57"));
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 57, 2), "#4A7AB0"));
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 88, 2), "#16A34A"));
}

// ------------------------------------------------------------ district activity charts

namespace {

plot::Style district_style() {
    plot::Style st;
    st.font_family = "DejaVu Sans";
    st.font_size = 9;
    st.text_colour = "#0b0b0b";
    st.axes_edge_colour = "#c3c2b7";
    st.axes_label_colour = "#898781";
    st.tick_colour = "#898781";
    // Switches the grid on for the whole plot; the charts finished with district_finish() turn it
    // off again on their category axis.
    st.grid = true;
    st.grid_colour = "#e1e0d9";
    st.grid_width = 0.6;
    st.dpi = 150;
    return st;
}

// The closing step the district charts share: a title at the left, no upper or right spine, and
// the grid under the data. With the grid on top, a probe inside a bar could meet a grid line
// instead of the bar's colour.
void district_finish(plot::Axes& ax, const std::string& title) {
    ax.set_title(title, {.loc = plot::TitleLoc::Left, .size = 10, .colour = "#0b0b0b", .pad = 8});
    ax.set_spine_visible(plot::Spine::Top, false);
    ax.set_spine_visible(plot::Spine::Right, false);
    ax.set_axisbelow(plot::AxisBelow::Yes);
}

// Cropping makes the picture as large as its content plus 0.1 inch on each side. The pixel size
// then depends on the text, so these charts are judged by their margins.
const plot::SaveOptions kCropped{.dpi = 150, .tight = true, .pad_inches = 0.1};

}  // namespace

TEST(PlotCharts, FacilityBarsCroppedWithTitleAndValueLabels) {
    std::vector<std::pair<std::string, double>> items = {{"CSI Melva Porgo", 120}, {"CS Yalna", 845},
                                                         {"Hôpital régional annexe", 12345}, {"CMA Ithola", 3020}};
    // Sorted upwards because position 0 is at the bottom: the largest value ends on top. The
    // stable sort keeps equal values in their given order.
    std::stable_sort(items.begin(), items.end(), [](auto& a, auto& b) { return a.second < b.second; });
    const std::size_t n = items.size();
    plot::Figure fig(6.6, std::max(1.6, 0.28 * double(n) + 0.7), district_style());
    plot::Axes& ax = fig.axes();
    std::vector<double> pos, vals;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < n; ++i) {
        pos.push_back(double(i));
        vals.push_back(items[i].second);
        names.push_back(items[i].first);
    }
    ax.barh(pos, vals, {.thickness = 0.62, .colour = "#008300"});
    ax.set_yticks(pos, names);
    double vmax = 12345;
    // These match the values after sorting: 120, 845, 3020, 12345.
    const char* texts[] = {"120", "845", "3,020", "12k"};
    for (std::size_t i = 0; i < n; ++i)
        ax.text(vals[i] + 0.012 * vmax, double(i), texts[i], {.size = 8, .colour = "#0b0b0b", .va = plot::VAlign::Center});
    // The extra 12% leaves room for the value labels to the right of the longest bar.
    ax.set_xlim(0, 1.12 * vmax);
    plot::MaxNLocator five;
    five.nbins = 5;
    ax.xaxis().set_locator(five);
    ax.yaxis().set_grid(false);
    district_finish(ax, "Consultations par formation sanitaire");
    Saved s = save(fig, "facility_bars.png", kCropped);
    ASSERT_TRUE(s.info.dpi);
    EXPECT_NEAR(*s.info.dpi, 150, 0.05);
    EXPECT_EQ(s.info.width, s.size.width);
    // The figure itself is 6.6 x 150 = 990 pixels wide. The crop follows the content, so long
    // facility names may make the picture wider; the bound allows 200 more.
    EXPECT_LT(s.size.width, 990 + 200);
    expect_tight_crop(s, 0.1);
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 6000, 3), "#008300"));
    // Halfway along the shortest bar, which is 120 long on an axis of almost 14000.
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 60, 0), "#008300"));
    EXPECT_EQ(s.image.at(1, 1), kWhite);
    // At most five intervals: ticks 0, 5000, 10000 within 0..13826.4.
    std::vector<double> ticks;
    // Each visible tick is a pair of position and label; the positions are compared here.
    for (const auto& t : ax.xaxis().visible_ticks()) ticks.push_back(t.first);
    EXPECT_EQ(ticks, (std::vector<double>{0, 5000, 10000}));
}

TEST(PlotCharts, PairedBarsWithLegendLowerRight) {
    // Two bars per facility, the first series above, the largest sum on top.
    const std::vector<std::string> names = {"CS Noranvarde", "CSI Morsin", "Hôpital Ravensholt"};
    const std::vector<double> a = {35, 120, 410}, b = {12, 0, 260};
    const std::size_t n = names.size();
    plot::Figure fig(6.6, std::max(1.8, 0.42 * double(n) + 0.8), district_style());
    plot::Axes& ax = fig.axes();
    std::vector<double> ya, yb, ticks;
    for (std::size_t y = 0; y < n; ++y) {
        // Centres 0.21 above and below the tick with a thickness of 0.38 leave a gap: the upper
        // bar covers 0.02 to 0.40 and the lower one -0.40 to -0.02.
        ya.push_back(double(y) + 0.21);
        yb.push_back(double(y) - 0.21);
        ticks.push_back(double(y));
    }
    // barh() returns a number for the series, which bar_label() needs below to attach the texts to
    // the right bars.
    std::size_t first = ax.barh(ya, a, {.thickness = 0.38, .colour = "#2a78d6", .label = "CPN1"});
    std::size_t second = ax.barh(yb, b, {.thickness = 0.38, .colour = "#1baf7a", .label = "CPN4"});
    const double vmax = 410;
    std::vector<std::string> la, lb;
    for (double v : a) la.push_back(std::to_string(int(v)));
    for (double v : b) lb.push_back(std::to_string(int(v)));
    ax.bar_label(first, la, 2, {.size = 7, .colour = "#0b0b0b"});
    ax.bar_label(second, lb, 2, {.size = 7, .colour = "#0b0b0b"});
    ax.set_yticks(ticks, names);
    ax.set_xlim(0, 1.14 * vmax);
    ax.yaxis().set_grid(false);
    ax.legend({.loc = plot::LegendLoc::LowerRight, .font_size = 8, .frame = false});
    district_finish(ax, "CPN1 et CPN4 par formation sanitaire");
    Saved s = save(fig, "paired_bars.png", kCropped);
    expect_tight_crop(s, 0.1);
    // The facility at tick 2 has bars of 410 and 260, so x = 200 lies inside both, at 2.21 and
    // 1.79.
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 200, 2.21), "#2a78d6"));
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 200, 1.79), "#1baf7a"));
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 6, -0.21), "#1baf7a"));
    // The zero-length bar of Morsin draws nothing, but its label "0" stands at the axis.
    EXPECT_TRUE(any_near(s, fig, ax, 8, 1 - 0.21, "#0b0b0b", 6, 90));
    // The legend sits in the lower right corner: its swatches are there.
    auto swatch_in = [&](double x0, double x1, double y0, double y1) {
        // Walks over the rectangle in steps of a fortieth of each side, looking for a pixel in the
        // colour of the second series.
        for (double x = x0; x <= x1; x += (x1 - x0) / 40)
            for (double y = y0; y <= y1; y += (y1 - y0) / 40)
                if (near_colour(at_data(s, fig, ax, x, y), "#1baf7a", 3)) return true;
        return false;
    };
    // The right quarter of the axis begins at about 350, far beyond the bars of the lowest
    // facility, so green found there belongs to the legend.
    EXPECT_TRUE(swatch_in(0.75 * 1.14 * vmax, 1.14 * vmax, -0.6, 0.4));
    // The same columns at the top facility, whose green bar ends at 260, must hold no swatch.
    EXPECT_FALSE(swatch_in(0.75 * 1.14 * vmax, 1.14 * vmax, 1.4, 2.4));
}

TEST(PlotCharts, CoverageColumnsRotatedAndWrappedLabels) {
    // Two sizes, one for each branch of the labelling below: nine names are slanted, five are
    // wrapped over three lines.
    for (int count : {9, 5}) {
        std::vector<std::pair<std::string, double>> items;
        const char* names[] = {"Penta 3", "RR 1", "VPO 3", "BCG", "VAR", "Pneumo 3", "Rota 2", "VPI", "HepB 0"};
        for (int i = 0; i < count; ++i) items.push_back({names[i], 55.0 + 6.5 * i});
        const double target = 90;
        plot::Figure fig(6.6, 3.0, district_style());
        plot::Axes& ax = fig.axes();
        std::vector<double> pos, vals;
        std::vector<std::string> labels;
        for (int i = 0; i < count; ++i) {
            pos.push_back(i);
            vals.push_back(items[i].second);
            labels.push_back(count > 8 ? items[i].first : items[i].first + "\n(0-11\nmois)");
        }
        ax.bar(pos, vals, {.thickness = 0.58, .colour = "#008300"});
        ax.axhline(target, {.colour = "#52514e", .width = 1.2, .dash = plot::Dash::Dashed, .zorder = 3});
        ax.text(count - 0.4, target, " cible 90%", {.size = 8, .colour = "#52514e", .ha = plot::HAlign::Right,
                                                     .va = plot::VAlign::Bottom});
        // The values rise with the index, so the last is the largest: 107 for nine columns. With
        // five it is 81, and the target of 90 sets the scale instead.
        double m = std::max(vals.back(), target);
        std::vector<std::string> value_labels;
        for (double v : vals) {
            char t[32];
            std::snprintf(t, sizeof t, "%.1f%%", v);
            value_labels.push_back(t);
        }
        for (int i = 0; i < count; ++i)
            ax.text(i, vals[i] + 0.015 * m, value_labels[i], {.size = 8, .ha = plot::HAlign::Center});
        ax.set_xticks(pos, labels);
        if (count > 8) ax.xaxis().set_tick_label_style({.size = 8, .rotation = 30, .ha = plot::HAlign::Right});
        else ax.xaxis().set_tick_label_style({.size = 8});
        // 18% of headroom holds the value labels: the axis ends at 126.26 for nine columns and at
        // 106.2 for five.
        ax.set_ylim(0, 1.18 * m);
        ax.set_ylabel("couverture %");
        ax.xaxis().set_grid(false);
        district_finish(ax, "Couverture vaccinale par antigène");
        Saved s = save(fig, "coverage_columns_" + std::to_string(count) + ".png", kCropped);
        expect_tight_crop(s, 0.1);
        EXPECT_TRUE(is_colour(at_data(s, fig, ax, 0, 20), "#008300"));
        // The dashed target line is drawn over the bars: somewhere along it
        // inside the first bar the line's colour shows.
        bool line_over_bar = false;
        // The line is dashed, so a single probe could fall into a gap; small steps make sure that
        // some of them meet a dash.
        for (double x = -0.25; x <= 0.25; x += 0.01)
            line_over_bar = line_over_bar || is_colour(at_data(s, fig, ax, x, target), "#52514e", 40);
        EXPECT_TRUE(line_over_bar);
    }
}

TEST(PlotCharts, TrendLineWithMarkersAndPeakLabels) {
    const std::vector<double> values = {5, 9, 9, 3, 6, 7};
    const std::vector<std::string> months = {"Jan", "Fév", "Mar", "Avr", "Mai", "Juin"};
    plot::Figure fig(6.6, 2.6, district_style());
    plot::Axes& ax = fig.axes();
    std::vector<double> x;
    for (std::size_t i = 0; i < values.size(); ++i) x.push_back(double(i));
    ax.plot(x, values, {.colour = "#2a78d6", .width = 2, .marker = plot::Marker::Circle, .marker_size = 4});
    // Labels go to the first point, to the peak and to the last point. The value 9 occurs twice,
    // and its first place, index 1, gets the label.
    for (std::size_t i : {std::size_t(0), std::size_t(1), values.size() - 1})
        ax.text(double(i), values[i], std::to_string(int(values[i])),
                {.size = 8, .colour = "#0b0b0b", .ha = plot::HAlign::Center, .va = plot::VAlign::Bottom, .offset_y = 7});
    ax.set_xticks(x, months);
    ax.xaxis().set_tick_label_style({.size = 8});
    // Fixes the lower end alone; nullopt leaves the upper end automatic.
    ax.set_ylim(0, nullopt);
    ax.xaxis().set_grid(false);
    district_finish(ax, "Consultations prénatales (CPN1)");
    Saved s = save(fig, "trend_line.png", kCropped);
    expect_tight_crop(s, 0.1);
    // Both neighbours are 9, so the line is level there and its midpoint lies exactly on it.
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 1.5, 9), "#2a78d6"));
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 3, 3), "#2a78d6"));
    auto [lo, hi] = ax.yaxis().view_limits();
    EXPECT_EQ(lo, 0);
    EXPECT_NEAR(hi, 9 + 0.05 * 6, 1e-9);  // the top has the margin of the data range (3..9)
}

TEST(PlotCharts, PairLinesWithTargetAndLegendLowerLeft) {
    const std::vector<double> a = {78, 85, 90, 95, 88, 92}, b = {60, 72, 70, 81, 79, 85};
    plot::Figure fig(6.6, 2.8, district_style());
    plot::Axes& ax = fig.axes();
    std::vector<double> x = {0, 1, 2, 3, 4, 5};
    ax.plot(x, a, {.colour = "#2a78d6", .width = 2, .marker = plot::Marker::Circle, .marker_size = 4,
                   .label = "Complétude"});
    ax.plot(x, b, {.colour = "#1baf7a", .width = 2, .marker = plot::Marker::Circle, .marker_size = 4,
                   .label = "Promptitude"});
    ax.axhline(80, {.colour = "#52514e", .width = 1.1, .dash = plot::Dash::Dashed});
    // The last point is at 5, so 5.6 lies right of it. The text is right-aligned and ends there,
    // standing on the target line.
    ax.text(6 - 0.4, 80, " cible 80%", {.size = 8, .colour = "#52514e", .ha = plot::HAlign::Right,
                                         .va = plot::VAlign::Bottom});
    ax.set_xticks(x, {"Jan", "Fév", "Mar", "Avr", "Mai", "Juin"});
    ax.set_ylim(0, 1.2 * 95);
    ax.set_ylabel("%");
    ax.xaxis().set_grid(false);
    ax.legend({.loc = plot::LegendLoc::LowerLeft, .font_size = 8, .frame = false});
    district_finish(ax, "Complétude et promptitude des rapports");
    Saved s = save(fig, "pair_lines.png", kCropped);
    expect_tight_crop(s, 0.1);
    // Halfway between two points the line passes through their mean: 92.5 between 90 and 95, and
    // 66 between 60 and 72 below.
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 2.5, (90 + 95) / 2.0), "#2a78d6"));
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 0.5, 66), "#1baf7a"));
    // 1.2 x 95 = 114, taken as set without a further margin.
    EXPECT_EQ(ax.yaxis().view_limits(), (std::pair{0.0, 114.0}));
}

TEST(PlotCharts, MultiLineBreaksAtAbsentValues) {
    std::vector<double> x;
    std::vector<std::string> weeks;
    for (int i = 0; i < 12; ++i) {
        x.push_back(i);
        weeks.push_back("S" + std::to_string(i + 1));
    }
    std::vector<optional<double>> malaria(12, 40.0), cholera(12, 10.0);
    malaria[5] = nullopt;   // a week without report: a gap, never a dive to zero
    cholera[8] = nullopt;
    cholera[10] = nullopt;  // week 9 stands alone between two gaps
    plot::Figure fig(6.6, 2.9, district_style());
    plot::Axes& ax = fig.axes();
    ax.plot(x, malaria, {.colour = "#2a78d6", .width = 1.8, .marker = plot::Marker::Circle, .marker_size = 2.5,
                         .label = "Paludisme"});
    ax.plot(x, cholera, {.colour = "#1baf7a", .width = 1.8, .marker = plot::Marker::Circle, .marker_size = 2.5,
                         .label = "Choléra"});
    std::vector<double> ticks;
    std::vector<std::string> labels;
    // Each fourth week gets a tick, which gives S1, S5 and S9.
    for (int i = 0; i < 12; i += 4) {
        ticks.push_back(i);
        labels.push_back(weeks[i]);
    }
    ax.set_xticks(ticks, labels);
    ax.xaxis().set_tick_label_style({.size = 7});
    ax.set_ylim(0, nullopt);
    ax.set_ylabel("cas");
    ax.xaxis().set_grid(false);
    ax.legend({.loc = plot::LegendLoc::UpperRight, .font_size = 8, .frame = false});
    district_finish(ax, "Courbe épidémique hebdomadaire");
    Saved s = save(fig, "multi_line.png", kCropped);
    expect_tight_crop(s, 0.1);
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 2.5, 40), "#2a78d6"));
    // In a check that a colour is absent, a wide tolerance is the stricter choice: even a faint,
    // blended trace of the line would fail it.
    EXPECT_FALSE(is_colour(at_data(s, fig, ax, 5.0, 40), "#2a78d6", 60));  // the gap
    EXPECT_FALSE(is_colour(at_data(s, fig, ax, 5.0, 0.2), "#2a78d6", 60)); // no line to zero
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 9, 10), "#1baf7a"));        // the lone marker
    // Half steps on either side of the lone week: no line may lead from it towards an absent
    // neighbour.
    EXPECT_FALSE(is_colour(at_data(s, fig, ax, 9.5, 10), "#1baf7a", 60));
    EXPECT_FALSE(is_colour(at_data(s, fig, ax, 8.5, 10), "#1baf7a", 60));
}

// ------------------------------------------------------------ immunisation report charts

namespace {

plot::Style epi_style() {
    plot::Style st;
    // A list of families in order of preference, so that the chart can still be drawn where the
    // first is not installed.
    st.font_family = "Segoe UI, DejaVu Sans, Arial";
    st.font_size = 9;
    st.axes_edge_colour = "#B7C4CF";
    st.axes_label_colour = "#17324D";
    st.title_size = 10.5;
    st.title_bold = true;
    st.grid = true;
    st.grid_colour = "#E3EAF0";
    st.grid_width = 0.8;
    st.dpi = 150;
    return st;
}

double epi_width(std::size_t categories, double per) { return std::min(13.0, std::max(6.4, double(categories) * per)); }

// The tests run from the top down and the first match wins. The bounds belong to the green and
// yellow bands: 110 and 80 are green, 50 is yellow and 49.9 red.
std::string band(double v) {
    if (v > 110) return "#00B0F0";
    if (v >= 80) return "#00B050";
    if (v >= 50) return "#FFFF00";
    return "#FF0000";
}

// Thousands with a narrow no-break space, one decimal when not whole.
std::string french_number(double v) {
    bool whole = v == std::floor(v);
    char buf[64];
    // Formats the absolute value, so that the grouping below sees digits alone; the sign is put
    // back at the end.
    std::snprintf(buf, sizeof buf, whole ? "%.0f" : "%.1f", std::fabs(v));
    std::string digits = buf, frac;
    // Splits off the decimals and gives them a comma, so they take no part in the grouping.
    if (auto dot = digits.find('.'); dot != std::string::npos) {
        frac = "," + digits.substr(dot + 1);
        digits = digits.substr(0, dot);
    }
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in front of a digit when the number of digits still to come, itself
        // included, is a multiple of three. For 52000 that is at index 2, with three left: 52,
        // then 000. The i > 0 test keeps 120 from starting with a separator.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += "\u202F";
        out += digits[i];
    }
    // Negative values get the true minus sign U+2212, not a hyphen.
    return (v < 0 ? "\u2212" : "") + out + frac;
}

}  // namespace

TEST(PlotCharts, CoverageBandsWithObjectiveLegendAndUprightLabels) {
    std::vector<std::string> labels;
    std::vector<double> values;
    for (int i = 0; i < 13; ++i) {
        labels.push_back("Aire de santé " + std::to_string(i + 1));
        // The values run from 35 to 35 + 9 x 12 = 143, so each of the four bands occurs.
        values.push_back(35.0 + 9.0 * i);
    }
    // Thirteen areas at 0.42 would need 5.46 inches, so the minimum width of 6.4 applies.
    plot::Figure fig(epi_width(labels.size(), 0.42), 3.4, epi_style());
    plot::Axes& ax = fig.axes();
    std::vector<double> x;
    std::vector<std::string> colours;
    for (std::size_t i = 0; i < values.size(); ++i) {
        x.push_back(double(i));
        colours.push_back(band(values[i]));
    }
    ax.bar(x, values, {.thickness = 0.68, .colours = colours});
    ax.axhline(90, {.colour = "#1F4E78", .width = 1.2, .dash = plot::Dash::Dashed, .label = "Objectif 90 %"});
    // The bars carry no label, so the objective line is the one entry in the legend.
    ax.legend({.loc = plot::LegendLoc::UpperRight, .font_size = 8, .frame = false});
    ax.set_title("Couverture en Penta 1 par aire de santé");
    ax.set_ylabel("Couverture (%)");
    ax.set_ylim(0, std::max(120.0, 1.12 * values.back()));
    ax.set_xticks(x, labels);
    // Upright labels keep thirteen long names from running into each other.
    ax.xaxis().set_tick_label_style({.rotation = 90});
    ax.set_axisbelow(plot::AxisBelow::Yes);
    fig.tight_layout();
    Saved s = save(fig, "coverage_bands.png", kCropped);
    expect_tight_crop(s, 0.1);
    // One probe for each band: column 0 is 35, column 3 is 62, column 6 is 89 and column 12 is
    // 143.
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 0, 10), "#FF0000"));
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 3, 30), "#FFFF00"));
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 6, 30), "#00B050"));
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 12, 100), "#00B0F0"));
    // 1.12 x 143 = 160.16 is above 120.
    EXPECT_NEAR(ax.yaxis().view_limits().second, 160.16, 1e-9);
}

TEST(PlotCharts, DropoutBarsWithZeroLineAndAutomaticLegend) {
    const std::vector<double> values = {-8.0, 2.0, 5.0, 7.5, 12.0, 18.0};
    plot::Figure fig(6.4, 3.4, epi_style());
    plot::Axes& ax = fig.axes();
    std::vector<double> x = {0, 1, 2, 3, 4, 5};
    std::vector<std::string> colours = {"#00B0F0", "#00B050", "#00B050", "#FFFF00", "#FF0000", "#FF0000"};
    ax.bar(x, values, {.thickness = 0.68, .colours = colours});
    // Without a label the zero line stays out of the legend, unlike the limit line below.
    ax.axhline(0, {.colour = "#5B6B7A", .width = 1.0});
    ax.axhline(10, {.colour = "#1F4E78", .width = 1.1, .dash = plot::Dash::Dashed, .label = "Limite acceptable 10 %"});
    ax.set_title("Taux d'abandon Penta 1 – Penta 3");
    ax.set_ylabel("Abandon (%)");
    ax.set_xticks(x, {"Bélonda", "Dalïo", "Norlo", "Lamedan", "Ithola", "Bordélin"});
    // No place is given, so the legend chooses one itself.
    ax.legend({.font_size = 8, .frame = false});
    ax.set_axisbelow(plot::AxisBelow::Yes);
    fig.tight_layout();
    Saved s = save(fig, "dropout_bars.png", kCropped);
    expect_tight_crop(s, 0.1);
    // The bar hangs below zero, so the probe lies at -2, between the base and the end at -8.
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 0, -2), "#00B0F0"));
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 5, 15), "#FF0000"));
    // Negative bars: the automatic axis takes a margin below the lowest bar
    // and stops at its top end at 18 + 5% of the range.
    auto [lo, hi] = ax.yaxis().view_limits();
    // The range is 18 + 8 = 26 and 5% of it is 1.3, which gives limits of -9.3 and 19.3. With bars
    // on both sides of the base, both ends take the margin.
    EXPECT_NEAR(lo, -8 - 0.05 * 26, 1e-9);
    EXPECT_NEAR(hi, 18 + 0.05 * 26, 1e-9);
    // Negative tick labels carry a true minus sign.
    bool minus = false;
    // rfind() with start 0 can match at the beginning alone, so this tests for a prefix.
    for (const auto& t : ax.yaxis().visible_ticks()) minus = minus || t.second.rfind("\u2212", 0) == 0;
    EXPECT_TRUE(minus);
}

TEST(PlotCharts, YearLinesWithGapsFrenchTicksAndSlantedMonths) {
    const std::vector<std::string> months = {"janv.", "févr.", "mars", "avr.", "mai", "juin",
                                             "juil.", "août", "sept.", "oct.", "nov.", "déc."};
    std::map<std::string, std::vector<optional<double>>> by_year;
    std::vector<std::pair<std::string, std::vector<optional<double>>>> years = {
        {"2022", std::vector<optional<double>>(12, nullopt)},  // nothing reported: skipped, keeps its colour
        {"2023", {}},
        {"2024", {}}};
    for (int m = 0; m < 12; ++m) {
        years[1].second.push_back(52000.0 + 500 * m);
        // May of 2024 is absent; its neighbours are 56600 in April and 57000 in June.
        years[2].second.push_back(m == 4 ? optional<double>() : optional<double>(56000.0 + 200 * m));
    }
    const char* series_colours[] = {"#FF0000", "#FFFF00", "#00B050", "#00B0F0", "#7030A0", "#8A99A8"};
    plot::Figure fig(epi_width(months.size(), 0.8), 3.4, epi_style());
    plot::Axes& ax = fig.axes();
    std::vector<double> x;
    for (int m = 0; m < 12; ++m) x.push_back(m);
    for (std::size_t k = 0; k < years.size(); ++k) {
        bool any = false;
        for (const auto& v : years[k].second) any = any || v.has_value();
        // Leaves out a year without values before it is plotted, so it gets no legend entry. The
        // colour still follows k, so 2023 is yellow even though it is the first line drawn.
        if (!any) continue;
        ax.plot(x, years[k].second, {.colour = series_colours[k % 6], .width = 1.8, .marker = plot::Marker::Circle,
                                     .marker_size = 4, .label = years[k].first});
    }
    ax.set_title("Penta 3 : comparaison sur cinq ans");
    ax.set_ylabel("Doses administrées");
    ax.yaxis().set_formatter(french_number);
    ax.set_xticks(x, months);
    ax.xaxis().set_tick_label_style({.rotation = 45});
    ax.legend({.font_size = 8, .frame = false});
    ax.set_axisbelow(plot::AxisBelow::Yes);
    fig.tight_layout();
    Saved s = save(fig, "year_lines.png", kCropped);
    expect_tight_crop(s, 0.1);
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 0.5, 52250), "#FFFF00"));
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 1.5, 56300), "#00B050"));
    // A line drawn straight from April to June would pass through 56800 in May, so its colour must
    // be missing there.
    EXPECT_FALSE(is_colour(at_data(s, fig, ax, 4.0, 56800), "#00B050", 60));
    bool narrow_space = false;
    // The separator shows that the axis used french_number() for its tick labels.
    for (const auto& t : ax.yaxis().visible_ticks()) narrow_space = narrow_space || t.second.find("\u202F") != std::string::npos;
    EXPECT_TRUE(narrow_space);
}

TEST(PlotCharts, GroupedColumnsAndStackedColumnsWithSegmentCounts) {
    const std::vector<std::string> categories = {"CSI Abki", "CS Balya", "CMA Dalïo", "CSI Nalinlin"};
    {
        const std::vector<std::pair<std::string, std::vector<optional<double>>>> series = {
            {"Penta 1", {{120.0}, {95.0}, {210.0}, {64.0}}},
            {"VPO 1", {nullopt, nullopt, nullopt, nullopt}},  // keeps its empty slot
            {"Pneumo 1", {{118.0}, {90.0}, {205.0}, nullopt}}};
        const char* colours[] = {"#FF0000", "#FFFF00", "#00B050"};
        plot::Figure fig(epi_width(categories.size(), 0.62), 3.4, epi_style());
        plot::Axes& ax = fig.axes();
        const double w = 0.8 / double(series.size());
        for (std::size_t k = 0; k < series.size(); ++k) {
            std::vector<double> xs, hs;
            for (std::size_t i = 0; i < categories.size(); ++i)
                if (series[k].second[i]) {
                    // Subtracting 0.4 moves to the group's left edge, and k + 0.5 widths to the
                    // middle of slot k. The formula uses k, so a series without values leaves its
                    // slot free and does not pull the next one over.
                    xs.push_back(double(i) - 0.4 + w * (double(k) + 0.5));
                    hs.push_back(*series[k].second[i]);
                }
            // A series without any value is not passed on, so it has no legend entry either.
            if (!xs.empty()) ax.bar(xs, hs, {.thickness = w, .colour = colours[k], .label = series[k].first});
        }
        ax.set_xticks({0, 1, 2, 3}, categories);
        ax.set_title("Doses du premier contact par formation sanitaire");
        ax.set_ylabel("Doses");
        ax.legend({.font_size = 8, .frame = false});
        ax.set_axisbelow(plot::AxisBelow::Yes);
        fig.tight_layout();
        Saved s = save(fig, "grouped_columns.png", kCropped);
        expect_tight_crop(s, 0.1);
        EXPECT_TRUE(is_colour(at_data(s, fig, ax, 2 - 0.4 + w * 0.5, 100), "#FF0000"));
        EXPECT_TRUE(is_colour(at_data(s, fig, ax, 2 - 0.4 + w * 1.5, 100), "#ffffff", 30));  // empty slot (grid may cross)
        EXPECT_TRUE(is_colour(at_data(s, fig, ax, 2 - 0.4 + w * 2.5, 100), "#00B050"));
        // The shortest column is 64, yet the axis begins at the columns' base.
        EXPECT_EQ(ax.yaxis().view_limits().first, 0);
    }
    {
        const std::vector<std::pair<std::string, std::vector<double>>> series = {
            {"< 50 %", {3, 1, 0, 2}}, {"50-79 %", {0, 2, 4, 1}}, {"80-100 %", {5, 3, 6, 2}}, {"> 100 %", {0, 0, 0, 0}}};
        const char* colours[] = {"#FF0000", "#FFFF00", "#00B050", "#00B0F0"};
        plot::Figure fig(epi_width(categories.size(), 0.62), 3.6, epi_style());
        plot::Axes& ax = fig.axes();
        std::vector<double> x = {0, 1, 2, 3}, base(4, 0.0);
        for (std::size_t k = 0; k < series.size(); ++k) {
            // base is passed as it stands before this series is added, so the segment sits on the
            // sum of the earlier ones.
            ax.bar(x, series[k].second, {.thickness = 0.7, .base = base, .colour = colours[k], .label = series[k].first});
            for (std::size_t i = 0; i < 4; ++i) {
                double h = series[k].second[i];
                // A segment of zero height gets no count; its "0" would stand on the border
                // between its neighbours.
                if (h != 0)
                    ax.text(double(i), base[i] + h / 2, std::to_string(int(h)),
                            {.size = 7, .colour = "#17324D", .ha = plot::HAlign::Center, .va = plot::VAlign::Center});
                // Comes last, because the bars and the label above both need the old base.
                base[i] += h;
            }
        }
        ax.set_xticks(x, categories);
        ax.set_title("Équité de la couverture vaccinale Penta 3");
        ax.set_ylabel("Nombre d aires de sante");
        ax.legend({.font_size = 8, .frame = false});
        ax.set_axisbelow(plot::AxisBelow::Yes);
        fig.tight_layout();
        Saved s = save(fig, "stacked_columns.png", kCropped);
        expect_tight_crop(s, 0.1);
        // First district: 3, 0, 5, 0 -> red to 3, green from 3 to 8.
        EXPECT_TRUE(is_colour(at_data(s, fig, ax, -0.25, 0.5), "#FF0000"));
        // The columns are 0.7 wide and reach from -0.35 to 0.35, so -0.25 is inside the bar but
        // clear of the count printed at its centre.
        EXPECT_TRUE(is_colour(at_data(s, fig, ax, -0.25, 7.5), "#00B050"));
        EXPECT_TRUE(any_near(s, fig, ax, 0, 1.5, "#17324D"));  // the count "3" at the segment centre
        EXPECT_FALSE(any_near(s, fig, ax, 0, 3.0, "#17324D"));  // no count for the empty band
    }
}

// ------------------------------------------------------------ library behaviour

TEST(PlotFigure, AutomaticLimitsWithMarginsAndBarBases) {
    // One row of the table: a function that draws on fresh axes and the limits that must follow on
    // x and y.
    struct Case {
        std::string what;
        std::function<void(plot::Axes&)> draw;
        std::pair<double, double> x, y;
    };
    // The rule behind the numbers: 5% of the data range is added at each end, except at the base
    // of bars. Five columns 0.8 thick reach from -0.4 to 4.4, a range of 4.8, so x runs from -0.64
    // to 4.64, while y runs from the base 0 to 10.5.
    const std::vector<Case> cases = {
        {"columns", [](plot::Axes& ax) { ax.bar({0, 1, 2, 3, 4}, {2, 4, 6, 8, 10}); }, {-0.64, 4.64}, {0, 10.5}},
        {"bars", [](plot::Axes& ax) { ax.barh({0, 1}, {50, 100}, {.thickness = 0.5}); }, {0, 105}, {-0.325, 1.325}},
        {"line", [](plot::Axes& ax) { ax.plot({0, 1, 2}, std::vector<double>{1, 3, 2}); }, {-0.1, 2.1}, {0.9, 3.1}},
        {"line with a reference above",
         [](plot::Axes& ax) {
             ax.plot({0, 1}, std::vector<double>{0, 10});
             // The reference line counts towards the range: 0 to 20 instead of 0 to 10, hence a
             // margin of 1 at both ends.
             ax.axhline(20);
         },
         {-0.05, 1.05}, {-1, 21}},
        {"nothing drawn", [](plot::Axes&) {}, {0, 1}, {0, 1}},
        {"one point", [](plot::Axes& ax) { ax.scatter({2}, {0}); }, {1.9, 2.1}, {-0.05, 0.05}},
        {"fixed range of zero height",
         [](plot::Axes& ax) {
             ax.bar({0}, {3});
             // Equal ends would leave a range of zero to divide by; the axis is widened by 0.5 on
             // each side.
             ax.set_ylim(10, 10);
         },
         {-0.44, 0.44}, {9.5, 10.5}},
        {"one side fixed", [](plot::Axes& ax) {
             ax.plot({0, 1}, std::vector<double>{4, 8});
             // The upper margin comes from the data range of 4 to 8, not from the fixed 0: 8 +
             // 0.05 x 4 = 8.2.
             ax.set_ylim(0, nullopt);
         },
         {-0.05, 1.05}, {0, 8.2}},
    };
    for (const Case& c : cases) {
        plot::Figure fig(4, 3);
        c.draw(fig.axes());
        // The limits can be asked for without rendering or saving the figure.
        auto x = fig.axes().xaxis().view_limits(), y = fig.axes().yaxis().view_limits();
        EXPECT_NEAR(x.first, c.x.first, 1e-9) << c.what;
        EXPECT_NEAR(x.second, c.x.second, 1e-9) << c.what;
        EXPECT_NEAR(y.first, c.y.first, 1e-9) << c.what;
        EXPECT_NEAR(y.second, c.y.second, 1e-9) << c.what;
    }
}

TEST(PlotFigure, InvertedCategoryAxisPutsTheFirstBarOnTop) {
    plot::Figure fig(4, 2, plot::Style{.dpi = 100});
    plot::Axes& ax = fig.axes();
    ax.barh({0, 1, 2}, {3, 2, 1}, {.colours = {"#ff0000", "#00ff00", "#0000ff"}});
    ax.set_yticks({0, 1, 2}, {"premier", "deuxième", "troisième"});
    ax.invert_yaxis();
    fig.tight_layout();
    // With empty options the picture is not cropped and takes the style's 100 dpi, so 4 x 2 inches
    // become 400 x 200 pixels.
    Saved s = save(fig, "inverted_bars.png", {});
    expect_png(s, 400, 200, 100);
    auto [fx0, fy0] = ax.transform(0.5, 0);
    auto [fx2, fy2] = ax.transform(0.5, 2);
    // Fractions count from the bottom, so the larger one is higher: category 0 stands above
    // category 2.
    EXPECT_GT(fy0, fy2);
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 0.5, 0), "#ff0000"));
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 0.5, 2), "#0000ff"));
}

TEST(PlotFigure, StackedPlotAreasAndScatter) {
    // The last argument asks for two plot areas, one above the other; axes(0) is the upper one.
    plot::Figure fig(5, 5, plot::Style{}, 2);
    ASSERT_EQ(fig.axes_count(), 2u);
    fig.axes(0).bar({0, 1, 2}, {5, 7, 3}, {.colour = "#aa0000"});
    fig.axes(0).set_title("Haut");
    fig.axes(1).scatter({0, 1, 2}, {1, 2, 3}, {.size = 200, .colour = "#0000aa"});
    fig.axes(1).set_xlabel("Bas");
    fig.tight_layout();
    // Index 1 is an area's lower edge and index 3 its height, so the bottom of the upper area must
    // lie above the top of the lower one.
    EXPECT_GT(fig.axes(0).position()[1], fig.axes(1).position()[1] + fig.axes(1).position()[3]);
    // Resolution and padding are left out here: the first comes from the style, and the default
    // padding has to be 0.1 inch for the check below to hold.
    Saved s = save(fig, "stacked_areas.png", {.tight = true});
    expect_tight_crop(s, 0.1);
    EXPECT_TRUE(is_colour(at_data(s, fig, fig.axes(0), 1, 3), "#aa0000"));
    EXPECT_TRUE(is_colour(at_data(s, fig, fig.axes(1), 1, 2), "#0000aa"));
}

TEST(PlotFigure, BestLegendPlaceAvoidsTheData) {
    // Tall bars on the right: the legend goes to the upper left.
    plot::Figure fig(5, 3, plot::Style{.dpi = 100});
    plot::Axes& ax = fig.axes();
    ax.bar({0, 1, 2, 3, 4, 5}, {1, 1, 2, 9, 10, 10}, {.colour = "#888888", .label = "série"});
    // The legend's entry has a colour used nowhere else in the chart, so its pixels show where the
    // legend was put.
    ax.legend({.entries = {{.label = "repère", .fill = "#ff00ff"}}});
    Saved s = save(fig, "legend_best.png", {});
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < s.image.height(); ++y)
        for (int x = 0; x < s.image.width(); ++x)
            if (near_colour(s.image.at(x, y), "#ff00ff", 10)) {
                // Adds up the positions of the matching pixels; divided by n they give the centre
                // of the swatch.
                sx += x;
                sy += y;
                ++n;
            }
    // Ends the test before the divisions by n if no swatch was drawn.
    ASSERT_GT(n, 0);
    auto [left, top] = ax.transform(0, 10);
    auto [right, bottom] = ax.transform(5, 0);
    // 5 x 3 inches at 100 dpi are 500 x 300 pixels. The middle of the data area is the mean of two
    // opposite corners, with y turned over because image rows run downwards.
    double mid_x = (left + right) / 2 * 500, mid_y = (1 - (top + bottom) / 2) * 300;
    EXPECT_LT(sx / n, mid_x);
    EXPECT_LT(sy / n, mid_y);
}

TEST(PlotFigure, SameChartSamePixelsAndErrors) {
    // Builds the figure from scratch on each call, so equal results mean that nothing from the
    // clock, from chance or from an earlier drawing enters the PNG bytes.
    auto draw = [] {
        plot::Figure fig(3, 2);
        fig.axes().bar({0, 1}, {1, 2}, {.label = "Complétude"});
        fig.axes().set_title("Évolution − test");
        fig.axes().legend();
        return fig.render_png({.dpi = 120, .tight = true});
    };
    EXPECT_EQ(draw(), draw());

    corvane::testing::TempDir dir;
    plot::Figure fig(3, 2);
    fig.axes().bar({0}, {1});
    fs::path missing = dir.path() / "absent" / "chart.png";
    // save_png() does not create a missing folder: it throws and leaves neither the file nor the
    // folder behind.
    EXPECT_THROW(fig.save_png(missing), std::system_error);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_FALSE(fs::exists(missing.parent_path()));

    // Lists that belong together must have the same length: positions and heights here, points and
    // values or ticks and labels below.
    EXPECT_THROW(fig.axes().bar({0, 1}, {1}), corvane::base::ValueError);
    EXPECT_THROW(fig.axes().plot({0, 1}, std::vector<double>{1}), corvane::base::ValueError);
    EXPECT_THROW(fig.axes().set_xticks({0, 1}, {"a"}), corvane::base::ValueError);
    EXPECT_THROW(fig.axes().bar({0}, {1}, {.colour = "rouge"}), corvane::base::ValueError);
    EXPECT_THROW(plot::Figure(0, 2), corvane::base::ValueError);
}

TEST(PlotFigure, BarLabelsAlphaSpineColourAndLegendBelow) {
    plot::Figure fig(4, 3, plot::Style{.dpi = 100});
    plot::Axes& ax = fig.axes();
    // One positive and one negative bar in the same series, so that labels and transparency are
    // checked in both directions.
    std::size_t bars = ax.barh({0, 1}, {4, -2}, {.colour = "#000000", .alpha = 0.5, .label = "moitié"});
    ax.bar_label(bars, {"4,0", "\u22122,0"}, 3, {.size = 12, .colour = "#0000ff"});
    ax.set_spine_colour(plot::Spine::Left, "#ff0000");
    ax.set_xlim(-4, 6);
    // The anchor lies 0.15 of the plot area's height below its lower edge, and UpperCenter hangs
    // the legend from that point.
    ax.legend({.loc = plot::LegendLoc::UpperCenter, .bbox_to_anchor = std::pair{0.5, -0.15}, .ncol = 2,
               .frame = false});
    fig.tight_layout();
    Saved s = save(fig, "labels_alpha_legend_below.png", {.tight = true});
    expect_tight_crop(s, 0.1);
    // Half-transparent black on white is mid grey.
    EXPECT_TRUE(is_colour(at_data(s, fig, ax, 2, 0), "#808080", 2));
    // The labels stand beyond the ends of the bars: right of a positive
    // bar, left of a negative one.
    EXPECT_TRUE(any_near(s, fig, ax, 4.75, 0, "#0000ff", 6, 80));
    // Just inside the end of the positive bar there must be no label text.
    EXPECT_FALSE(any_near(s, fig, ax, 3.5, 0, "#0000ff", 3, 80));
    EXPECT_TRUE(any_near(s, fig, ax, -2.8, 1, "#0000ff", 6, 80));
    // The left spine is red: the plot area's left edge, halfway up.
    auto [fx, fy] = ax.transform(-4, 0.5);
    // The mapping of at_data() written out for 100 dpi. The column is rounded to the nearest
    // because the spine straddles the edge, and one pixel on either side is tried as well.
    int px = int(std::lround((fx * fig.width() - s.size.left) * 100)), py = int(((1 - fy) * fig.height() - s.size.top) * 100);
    bool red = false;
    for (int dx = -1; dx <= 1; ++dx) red = red || near_colour(s.image.at(px + dx, py), "#ff0000", 60);
    EXPECT_TRUE(red);
    // The legend sits below the plot area and the x tick labels, inside the crop.
    auto [bx, by] = ax.transform(0, -0.6);
    (void)bx;
    bool swatch_below = false;
    // The bars reach down to -0.4 and the margin is 5% of 1.8, so the axis ends at -0.49; y = -0.6
    // is therefore already below the plot area.
    int axis_bottom = int(((1 - by) * fig.height() - s.size.top) * 100);
    // Starts 20 pixels further down to pass the tick labels. The legend swatch shares the bars'
    // half-transparent black, hence the same grey.
    for (int y = axis_bottom + 20; y < s.image.height(); ++y)
        for (int x = 0; x < s.image.width(); ++x) swatch_below = swatch_below || near_colour(s.image.at(x, y), "#808080", 2);
    EXPECT_TRUE(swatch_below);
}

TEST(PlotFigure, EmptySeriesStillDrawAFigure) {
    {
        // No rows: the reference lines and the axis title remain.
        plot::Figure fig(6.4, 1.5, review_style());
        plot::Axes& ax = fig.axes();
        // Empty lists are accepted and draw no bars; they are not an error.
        ax.barh({}, {}, {.thickness = 0.7});
        ax.axvline(5, {.colour = "#6B7280", .width = 0.7, .dash = plot::Dash::Dashed});
        ax.set_yticks({}, {});
        ax.set_xlim(0, 1.1);
        ax.set_xlabel("Taux (%)");
        fig.tight_layout();
        Saved s = save(fig, "empty_bars.png", {.dpi = 200});
        expect_png(s, 1280, 300, 200);
    }
    {
        // A series without points keeps its legend entry; no ticks at all.
        plot::Figure fig(6.6, 2.9, district_style());
        plot::Axes& ax = fig.axes();
        // The element type is spelled out because an empty brace list would not tell which kind of
        // values is meant.
        ax.plot({}, std::vector<optional<double>>{}, {.colour = "#2a78d6", .label = "Rougeole"});
        ax.set_xticks({}, {});
        ax.set_ylim(0, nullopt);
        ax.legend({.loc = plot::LegendLoc::UpperRight, .font_size = 8, .frame = false});
        Saved s = save(fig, "empty_line.png", kCropped);
        EXPECT_GT(s.size.width, 0);
        // With no data to measure, the automatic upper end falls back to 1 while the lower one
        // keeps the 0 that was set.
        EXPECT_EQ(ax.yaxis().view_limits(), (std::pair{0.0, 1.0}));
        // An empty tick list replaces the automatic ticks instead of bringing them back.
        EXPECT_TRUE(ax.xaxis().visible_ticks().empty());
    }
}
