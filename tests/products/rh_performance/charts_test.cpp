// The performance section's charts, written to build/test-output/rh_charts/
// and read back: size and resolution, positions, axis ranges, legends, and
// sampled fill and edge colours.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "plot/colour.hpp"
#include "plot/png.hpp"
#include "products/rh/charts.hpp"
#include "products/rh/engine/records.hpp"
#include "support/support.hpp"

namespace charts = corvane::products::rh::charts;
namespace engine = corvane::products::rh::engine;
namespace plot = corvane::plot;
namespace fs = std::filesystem;
using std::nullopt;

namespace {

// A saved chart: its figure (for data positions) and its decoded pixels.
struct Drawn {
    std::unique_ptr<plot::Figure> fig;
    plot::Image image;
    plot::PngInfo info;

    // The pixel under a data point.
    plot::Pixel at(double x, double y) const {
        auto [fx, fy] = fig->axes().transform(x, y);
        int px = int(std::floor(fx * fig->width() * charts::DPI));
        int py = int(std::floor((1 - fy) * fig->height() * charts::DPI));
        return image.at(px, py);
    }
    // Where the plot area's top edge lies, in pixel rows.
    int plot_top() const {
        auto pos = fig->axes().position();
        return int(std::floor((1 - (pos[1] + pos[3])) * fig->height() * charts::DPI));
    }
};

Drawn saved(std::unique_ptr<plot::Figure> fig, const std::string& name) {
    fs::path path = corvane::testing::output_dir("rh_charts") / name;
    EXPECT_EQ(charts::save(*fig, path), path);
    return {std::move(fig), plot::Image::load(path), plot::png_info(path)};
}

bool is(plot::Pixel p, std::string_view hex, int tolerance = 3) {
    plot::Rgba c = plot::parse_colour(hex);
    return std::abs(p.r - int(std::lround(c.r * 255))) <= tolerance &&
           std::abs(p.g - int(std::lround(c.g * 255))) <= tolerance &&
           std::abs(p.b - int(std::lround(c.b * 255))) <= tolerance;
}

// The first column, in rows [top, bottom), holding a pixel of that colour;
// -1 when there is none.
int first_column(const plot::Image& image, std::string_view hex, int top, int bottom) {
    for (int x = 0; x < image.width(); ++x)
        for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
            if (is(image.at(x, y), hex)) return x;
    return -1;
}

}  // namespace

TEST(RhCharts, HeightPerUnit) {
    struct C {
        std::size_t count;
        double per, inches;
    };
    for (const auto& c : std::vector<C>{{0, 0.16, 1.5},
                                        {4, 0.16, 1.5},
                                        {5, 0.16, 1.6},
                                        {10, 0.16, 2.4},
                                        {30, 0.16, 5.6},
                                        {0, 0.24, 1.5},
                                        {2, 0.24, 1.5},
                                        {3, 0.24, 1.52},
                                        {10, 0.24, 3.2}})
        EXPECT_NEAR(charts::height(c.count, c.per), c.inches, 1e-9) << c.count << " x " << c.per;
    EXPECT_DOUBLE_EQ(charts::height(7), charts::height(7, charts::PER));
}

// Ten ranked units: 1280 x 480 pixels at 200 dpi, the first at the top,
// each bar filled and edged with its class's colours (no class: as grey).
TEST(RhCharts, RankedBarsSizeOrderAndClassColours) {
    std::vector<charts::Ranked> rows;
    const std::vector<std::optional<std::string_view>> classes = {engine::RED, engine::YELLOW, engine::GREEN,
                                                                  engine::GREY, nullopt};
    for (int k = 0; k < 10; ++k) rows.push_back({"Unit " + std::to_string(k), 10.0 + k, classes[k % 5]});
    Drawn d = saved(charts::ranked_figure(rows, "Rate", {.lines = {5, 15, 20}}), "ranked_ten.png");
    EXPECT_EQ(d.info.width, 1280);
    EXPECT_EQ(d.info.height, 480);
    ASSERT_TRUE(d.info.dpi);
    EXPECT_NEAR(*d.info.dpi, 200, 0.05);
    const auto& ticks = d.fig->axes().yaxis().visible_ticks();
    ASSERT_EQ(ticks.size(), 10u);
    for (const auto& [position, label] : ticks) EXPECT_EQ(label, "Unit " + std::to_string(9 - int(position)));
    for (int k = 0; k < 10; ++k) {
        double y = 9 - k;
        EXPECT_TRUE(is(d.at(3, y), charts::fill(classes[k % 5]))) << k;  // clear of the lines
        // The edge at the bar's end, 0.7 pt (about two pixels) wide.
        bool edged = false;
        auto [fx, fy] = d.fig->axes().transform(rows[k].value, y);
        int px = int(std::floor(fx * d.fig->width() * charts::DPI));
        int py = int(std::floor((1 - fy) * d.fig->height() * charts::DPI));
        for (int dx = -2; dx <= 2; ++dx) edged = edged || is(d.image.at(px + dx, py), charts::stroke(classes[k % 5]), 12);
        EXPECT_TRUE(edged) << k;
    }
    // Lines 5, 15, 20 and rates up to 19: the axis runs to 1.1 x 20.
    EXPECT_EQ(d.fig->axes().xaxis().view_limits(), (std::pair<double, double>{0, 22}));
}

TEST(RhCharts, ClassColourTables) {
    struct C {
        std::optional<std::string_view> cls;
        const char *fill, *stroke;
    };
    for (const auto& c : std::vector<C>{{engine::GREEN, "#BBF7D0", "#16A34A"},
                                        {engine::YELLOW, "#FDE68A", "#CA8A04"},
                                        {engine::RED, "#FCA5A5", "#DC2626"},
                                        {engine::GREY, "#E5E7EB", "#9CA3AF"},
                                        {nullopt, "#E5E7EB", "#9CA3AF"}}) {
        EXPECT_EQ(charts::fill(c.cls), c.fill);
        EXPECT_EQ(charts::stroke(c.cls), c.stroke);
    }
    EXPECT_THROW(charts::fill("light"), std::invalid_argument);
    EXPECT_THROW(charts::ranked_figure({{"A", 1, "purple"}}, "x"), std::invalid_argument);
}

// The value axis reaches 1.1 x the largest of the values, the lines, the
// limit and 1.
TEST(RhCharts, RankedAxisRange) {
    struct C {
        std::vector<double> values, lines;
        std::optional<double> limit;
        double high;
    };
    for (const auto& c : std::vector<C>{{{0, 0, 0}, {}, nullopt, 1.1},
                                        {{0.5}, {}, 0.0, 1.1},
                                        {{45, 100}, {50, 80}, 100.0, 110},
                                        {{120}, {50, 80}, 100.0, 132},
                                        {{3, 12}, {5, 15, 20}, nullopt, 22},
                                        {{}, {5, 15, 20}, nullopt, 22}}) {
        std::vector<charts::Ranked> rows;
        for (double v : c.values) rows.push_back({"U", v, engine::GREEN});
        auto fig = charts::ranked_figure(rows, "x", {.lines = c.lines, .limit = c.limit});
        auto [lo, hi] = fig->axes().xaxis().view_limits();
        EXPECT_DOUBLE_EQ(lo, 0);
        EXPECT_NEAR(hi, c.high, 1e-9);
    }
    // No row at all still writes a 1.5-inch figure.
    Drawn d = saved(charts::ranked_figure({}, "Rate", {.lines = {5, 15, 20}}), "ranked_empty.png");
    EXPECT_EQ(d.info.width, 1280);
    EXPECT_EQ(d.info.height, 300);
}

// A legend reads left to right in its order, above the plot area, with the
// class's swatches; without one no swatch is drawn.
TEST(RhCharts, RankedLegendAboveInOrder) {
    std::vector<charts::Ranked> rows = {{"A", 30, engine::GREY}, {"B", 60, engine::GREY}};
    charts::RankedOptions with = {.lines = {50, 80},
                                  .limit = 100,
                                  .legend = {{engine::RED, "Red <50"},
                                             {engine::YELLOW, "Yellow 50\u2013<80"},
                                             {engine::GREEN, "Green \u226580"}}};
    Drawn d = saved(charts::ranked_figure(rows, "Score", with), "ranked_legend.png");
    int top = d.plot_top();
    int red = first_column(d.image, charts::fill(engine::RED), 0, top);
    int yellow = first_column(d.image, charts::fill(engine::YELLOW), 0, top);
    int green = first_column(d.image, charts::fill(engine::GREEN), 0, top);
    ASSERT_GE(red, 0);
    EXPECT_LT(red, yellow);
    EXPECT_LT(yellow, green);
    EXPECT_GE(first_column(d.image, charts::stroke(engine::RED), 0, top), 0);
    for (const auto& legend : {std::vector<std::pair<std::string_view, std::string>>{}}) {
        Drawn none = saved(charts::ranked_figure(rows, "Score", {.lines = {50, 80}, .limit = 100, .legend = legend}),
                           "ranked_no_legend.png");
        EXPECT_EQ(first_column(none.image, charts::fill(engine::RED), 0, none.image.height()), -1);
        EXPECT_EQ(first_column(none.image, charts::fill(engine::GREEN), 0, none.image.height()), -1);
    }
}

// Grouped bars: the first series on top of each unit's band, an absent
// value an empty slot, a series absent everywhere neither drawn nor in the
// legend, a fourth series in the first colour again.
TEST(RhCharts, GroupedBarsSlotsAndColours) {
    std::vector<std::string> units = {"Top", "Bottom"};
    charts::Series series = {{"One", {40, 20}}, {"Two", {nullopt, 30}}, {"Three", {nullopt, nullopt}},
                             {"Four", {50, 10}}};
    Drawn d = saved(charts::grouped_figure(units, series, "% of deliveries", 80.0), "grouped.png");
    EXPECT_EQ(d.info.width, 1280);
    EXPECT_EQ(d.info.height, 300);  // two units: max(1.5, 2 x 0.24 + 0.8)
    const double width = 0.8 / 4;
    auto slot = [&](int unit, int s) { return (1 - unit) + (3 - s) * width - 0.4 + width / 2; };
    EXPECT_TRUE(is(d.at(20, slot(0, 0)), charts::SERIES[0]));
    EXPECT_TRUE(is(d.at(5, slot(0, 1)), "#FFFFFF")) << "an absent value leaves its slot empty";
    EXPECT_TRUE(is(d.at(15, slot(1, 1)), charts::SERIES[1]));
    EXPECT_TRUE(is(d.at(5, slot(1, 2)), "#FFFFFF"));
    EXPECT_TRUE(is(d.at(25, slot(0, 3)), charts::SERIES[0])) << "the fourth series takes the first colour";
    EXPECT_GT(d.at(0, 0).a, 0);
    // The first unit is at the top.
    auto ticks = d.fig->axes().yaxis().visible_ticks();
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(ticks[0].first == 1 ? ticks[0].second : ticks[1].second, "Top");
    // The third series has no swatch: its colour appears nowhere.
    EXPECT_EQ(first_column(d.image, charts::SERIES[2], 0, d.image.height()), -1);
    // The axis starts at zero and covers the bars and the line.
    auto [lo, hi] = d.fig->axes().xaxis().view_limits();
    EXPECT_DOUBLE_EQ(lo, 0);
    EXPECT_GE(hi, 80);
    // Without a line the axis covers the bars only.
    auto fig = charts::grouped_figure(units, series, "x");
    EXPECT_LT(fig->axes().xaxis().view_limits().second, 80);
}

// Grouped bars above the limit cannot happen: each is drawn in the red
// class's fill, the others in their series' colour, and the legend above
// the plot gains the red swatch only when a bar took it, keeping the swatch
// of a series whose every bar is red.
TEST(RhCharts, GroupedBarsAboveTheLimitAreRed) {
    const charts::Impossible impossible{100.000000001, "Above deliveries: impossible"};
    struct Case {
        const char* name;
        charts::Series series;  // two units
        std::vector<std::vector<bool>> red;  // per series, per unit
    };
    const std::vector<Case> cases = {
        {"one bar above", {{"One", {40, 185}}, {"Two", {90, 30}}}, {{false, true}, {false, false}}},
        {"exactly 100 is not above", {{"One", {100, 20}}, {"Two", {100.0000000005, 30}}},
         {{false, false}, {false, false}}},
        {"every bar of a series above", {{"One", {40, 60}}, {"Two", {120, 343}}}, {{false, false}, {true, true}}},
    };
    std::vector<std::string> units = {"Top", "Bottom"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Drawn d = saved(charts::grouped_figure(units, c.series, "% of deliveries", 80.0, impossible),
                        std::string("grouped_impossible_") + c.name + ".png");
        const double width = 0.8 / 2;
        auto slot = [&](int unit, int s) { return (1 - unit) + (1 - s) * width - 0.4 + width / 2; };
        bool any = false;
        for (int s = 0; s < 2; ++s)
            for (int unit = 0; unit < 2; ++unit) {
                const bool red = c.red[std::size_t(s)][std::size_t(unit)];
                any = any || red;
                EXPECT_TRUE(is(d.at(10, slot(unit, s)), red ? charts::fill(engine::RED) : charts::SERIES[s]))
                    << "series " << s << " unit " << unit;
            }
        // The legend: both series' swatches, and the red one when a bar is red.
        const int top = d.plot_top();
        EXPECT_NE(first_column(d.image, charts::SERIES[0], 0, top), -1);
        EXPECT_NE(first_column(d.image, charts::SERIES[1], 0, top), -1);
        EXPECT_EQ(first_column(d.image, charts::fill(engine::RED), 0, top) != -1, any);
    }
}

// Stacked shares: segments in group order from the left, 40 + 35 + 25
// ending at 100, the axis 0 to 100, a seventh group in the first colour.
TEST(RhCharts, StackedSharesEndAtHundred) {
    std::vector<std::string> units = {"A", "B"};
    charts::Groups groups = {{"g1", {40, 10}}, {"g2", {35, 10}}, {"g3", {25, 10}}, {"g4", {0, 10}},
                             {"g5", {0, 10}},  {"g6", {0, 10}},  {"g7", {0, 40}}};
    Drawn d = saved(charts::stacked_figure(units, groups, "% of new acceptors"), "stacked.png");
    EXPECT_EQ(d.info.width, 1280);
    EXPECT_EQ(d.fig->axes().xaxis().view_limits(), (std::pair<double, double>{0, 100}));
    EXPECT_TRUE(is(d.at(20, 1), charts::GROUPS[0]));
    EXPECT_TRUE(is(d.at(57.5, 1), charts::GROUPS[1]));
    EXPECT_TRUE(is(d.at(87.5, 1), charts::GROUPS[2]));
    EXPECT_TRUE(is(d.at(99.5, 1), charts::GROUPS[2])) << "A's shares end at 100";
    for (int g = 0; g < 6; ++g) EXPECT_TRUE(is(d.at(5 + 10 * g, 0), charts::GROUPS[g])) << g;
    EXPECT_TRUE(is(d.at(80, 0), charts::GROUPS[0])) << "the seventh group takes the first colour";
    // Six groups have their swatches above the plot area in group order,
    // on one row.
    groups.pop_back();
    Drawn six = saved(charts::stacked_figure(units, groups, "% of new acceptors"), "stacked_six.png");
    int top = six.plot_top();
    std::vector<int> columns;
    for (int g = 0; g < 6; ++g) columns.push_back(first_column(six.image, charts::GROUPS[g], 0, top));
    EXPECT_GE(columns[0], 0);
    for (int g = 1; g < 6; ++g) EXPECT_LT(columns[g - 1], columns[g]) << g;
}

// Saving creates the folder with its parents, replaces an older file and
// returns the path it was given; only the PNG is written.
TEST(RhCharts, SaveCreatesTheFolderAndWritesOnlyThePng) {
    corvane::testing::TempDir dir;
    fs::path path = dir.path() / "reports" / "figures" / "S_cs.png";
    fs::create_directories(dir.path() / "reports");
    corvane::base::write_file_atomic(dir.path() / "reports" / "keep.txt", "x");
    EXPECT_EQ(charts::ranked_bars({{"A", 5, engine::GREEN}}, path, "Rate"), path);
    fs::create_directories(path.parent_path());
    corvane::base::write_file_atomic(path, "old");
    EXPECT_EQ(charts::stacked_shares({"A"}, {{"g", {100}}}, path, "x"), path);
    EXPECT_EQ(plot::png_info(path).width, 1280);
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(path.parent_path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}
