// halvern's figures, written to build/test-output/halvern/charts/ and read
// back: size before and after the crop, resolution, white background and
// sampled colours, with the rules each chart decides as tables of cases.
// This program runs from bin/district/, as the district tool does, so every
// chart here is drawn with the font set found from there.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/fonts/font_map.hpp"
#include "base/ordered_map.hpp"
#include "base/platform.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "plot/png.hpp"
#include "plot/text.hpp"
#include "support/support.hpp"

namespace charts = corvane::legacy::halvern::charts;
namespace plot = corvane::plot;
namespace fs = std::filesystem;
namespace i18n = corvane::legacy::halvern::i18n;

namespace {

// French for the life of the object, English again afterwards.
struct French {
    // The language is a global setting, so an object of this type must outlive the calls that
    // should see French. Two of them must not be nested: the end of the inner one already switches
    // back to English.
    French() { i18n::set_lang("fr"); }
    ~French() { i18n::set_lang("en"); }
};

fs::path out_dir() { return corvane::testing::output_dir("halvern/charts"); }

// A figure as written to disk: where it lies, what the save reported about its size and crop, and
// the picture decoded from the file again.
struct Drawn {
    fs::path path;
    plot::SavedSize size;
    plot::Image image;
};

// Loads the picture from the file and not from the figure, so the pixel checks see what a reader
// of the file would see. The reported size is kept because colour_near needs its crop offsets. A
// second save under the same name replaces the first.
Drawn save(plot::Figure& fig, const std::string& name) {
    Drawn d;
    d.path = out_dir() / name;
    d.size = charts::save(fig, d.path);
    d.image = plot::Image::load(d.path);
    return d;
}

// Compares channel by channel after bringing the parsed colour from 0..1 to 0..255. The tolerance
// holds for each of red, green and blue on its own, and the pixel's alpha is not looked at.
bool near_colour(plot::Pixel p, std::string_view hex, int tolerance) {
    plot::Rgba c = plot::parse_colour(std::string(hex));
    int r = int(std::lround(c.r * 255)), g = int(std::lround(c.g * 255)), b = int(std::lround(c.b * 255));
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

// Whether a pixel of that colour lies within `radius` pixels of a data point.
bool colour_near(const Drawn& d, plot::Figure& fig, double x, double y, std::string_view hex, int radius = 3,
                 int tolerance = 6) {
    // Data coordinates become fractions of the figure, then inches, then pixels of the cropped
    // picture. The crop offset is taken off before scaling: at 150 pixels an inch, a point 3.3
    // inches from the left of a figure cropped by 0.1 lies at pixel 480. The y fraction counts
    // from the bottom and image rows from the top, hence 1 - fy.
    auto [fx, fy] = fig.axes().transform(x, y);
    int px = int(std::floor((fx * fig.width() - d.size.left) * charts::DPI));
    int py = int(std::floor(((1 - fy) * fig.height() - d.size.top) * charts::DPI));
    // Searches a square, not a circle: the default radius of 3 covers 7 x 7 pixels. One matching
    // pixel is enough, which absorbs rounding of the position and smoothed edges.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            int qx = px + dx, qy = py + dy;
            // Near the edge of the picture part of the square lies outside it, and those pixels
            // must not be read.
            if (qx < 0 || qy < 0 || qx >= d.image.width() || qy >= d.image.height()) continue;
            if (near_colour(d.image.at(qx, qy), hex, tolerance)) return true;
        }
    return false;
}

// A place in data coordinates and the colour expected there; a larger radius loosens the position.
struct Sample {
    double x, y;
    std::string_view colour;
    int radius = 3;
};

std::vector<std::string> months(std::size_t n) {
    static const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::vector<std::string> out;
    // Starts again at "Jan" after twelve names, so n may exceed a year.
    for (std::size_t i = 0; i < n; ++i) out.emplace_back(names[i % 12]);
    return out;
}

std::vector<std::string> weeks(std::size_t n) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back("W" + std::to_string(i + 1));
    return out;
}

std::vector<std::string> facilities(std::size_t n) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back("CSI Thornwick Nord " + std::to_string(i + 1));
    return out;
}

// Four low series and one very high one over 52 weeks. Series k repeats the seven values 10 + 5k
// to 16 + 5k, so week index 3 gives 13, 18, 23 and 28 for the first four, the points that
// draw_cases samples. The fifth is 5,000 throughout, so drawing it would show at once in the value
// axis.
charts::NamedSeries five_diseases() {
    charts::NamedSeries s;
    const char* names[] = {"Paludisme", "Rougeole", "Choléra", "Méningite", "Fièvre jaune"};
    for (int k = 0; k < 5; ++k) {
        std::vector<std::optional<double>> v;
        for (int w = 0; w < 52; ++w) v.push_back(k == 4 ? 5000.0 : double(10 + 5 * k + (w % 7)));
        // One missing week inside the second series: a gap in a series has to be drawn without an
        // error.
        if (k == 1) v[20] = std::nullopt;
        s.set(names[k], v);
    }
    return s;
}

// Values rise with the index from 5, so the last item is the largest: ten items with a step of 3
// end at 5 + 27 = 32. draw_cases relies on this to know which bar is on top.
charts::Items named(std::size_t n, double step, const std::string& stem) {
    charts::Items out;
    for (std::size_t i = 0; i < n; ++i) out.emplace_back(stem + " " + std::to_string(i + 1), 5 + step * double(i));
    return out;
}

// The same rising values with a step of 10, as a map in insertion order: ten facilities run from 5
// to 95.
corvane::base::OrderedMap<double> totals(std::size_t n) {
    corvane::base::OrderedMap<double> m;
    for (const auto& [name, v] : named(n, 10, "CSI Thornwick Nord")) m.set(name, v);
    return m;
}

std::vector<double> series(std::size_t n, double start, double step) {
    std::vector<double> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back(start + step * double(i));
    return v;
}

// Nine items, because the tick labels change form between eight and nine. The order matters: the
// tests below address "CPN4 (4th ANC contact)" as index 3 and "Assisted deliveries" as index 5,
// and take the first eight as the shorter set.
const charts::Items kCoverage = {{"Penta 3 (0-11 months)", 95},  {"Measles/RR1", 72.5}, {"BCG", 88},
                                 {"CPN4 (4th ANC contact)", 101}, {"Vitamin A", 60},    {"Assisted deliveries", 45.5},
                                 {"CPN1 (1st ANC contact)", 99},  {"Penta 1", 120},     {"ANC4 (% of expected) total", 87.5}};

// n must not exceed the number of items, since the end iterator is not checked.
charts::Items first(const charts::Items& items, std::size_t n) { return {items.begin(), items.begin() + long(n)}; }

// One of the seven draws: the figure it builds, the chart call that writes
// the same figure, the height its formula gives, and colours to find.
struct DrawCase {
    std::string name;
    std::function<std::unique_ptr<plot::Figure>()> figure;
    std::function<charts::Path(const fs::path&)> chart;
    // In inches, before the crop.
    double height;
    std::vector<Sample> samples;
};

// Builds the table for EachDrawWritesItsFigure. The two callables of a case must be given the same
// arguments, since their output is compared byte for byte. They capture by value because they run
// after this function has returned and its locals are gone.
std::vector<DrawCase> draw_cases() {
    using charts::AQUA, charts::BLUE, charts::GREEN, charts::TARGET, charts::SERIES;
    // The highest value, 9, comes twice, and the sampled points are one of the peaks and the
    // lowest value.
    const std::vector<double> trend{5, 9, 9, 3, 4, 6};
    const std::vector<double> a{70, 85, 95, 90}, b{60, 75, 80, 82};
    std::vector<DrawCase> cases = {
        {"trend_line", [=] { return charts::trend_line_figure(months(6), trend, "ANC1 by month"); },
         [=](const fs::path& p) { return charts::trend_line(months(6), trend, "ANC1 by month", p); }, 2.6,
         {{1, 9, BLUE}, {3, 3, BLUE}}},
        {"pair_lines",
         [=] { return charts::pair_lines_figure(months(4), a, b, "Completeness", "Timeliness", "Reports", 80.0); },
         [=](const fs::path& p) {
             return charts::pair_lines(months(4), a, b, "Completeness", "Timeliness", "Reports", p, 80.0);
         },
         2.8, {{2, 95, BLUE}, {0, 60, AQUA}, {0.5, 80, TARGET, 8}}},
        {"multi_line", [] { return charts::multi_line_figure(weeks(52), five_diseases(), "Weekly cases", "cases", 4); },
         [](const fs::path& p) { return charts::multi_line(weeks(52), five_diseases(), "Weekly cases", p, "cases", 4); },
         2.9, {{3, 13, SERIES[0]}, {3, 18, SERIES[1]}, {3, 23, SERIES[2]}, {3, 28, SERIES[3]}}},
    };
    // One bar and ten bars, to check the height both for the smallest chart and for one that has
    // grown with its rows.
    for (std::size_t n : {1u, 10u}) {
        const std::string tag = "_" + std::to_string(n);
        // The largest value, whose bar is the top row, n - 1. The sample is taken halfway along
        // that bar: for ten facilities at x = 47.5 in row 9, for ten causes at x = 16.
        const double top = 5 + 10 * double(n - 1), top_cause = 5 + 3 * double(n - 1);
        cases.push_back({"barh_facilities" + tag, [n] { return charts::barh_facilities_figure(totals(n), "Visits"); },
                         [n](const fs::path& p) { return charts::barh_facilities(totals(n), "Visits", p); },
                         n == 1 ? 1.6 : 3.5, {{top / 2, double(n - 1), GREEN}}});
        cases.push_back({"top_causes" + tag, [n] { return charts::top_causes_figure(named(n, 3, "Cause"), "Causes"); },
                         [n](const fs::path& p) { return charts::top_causes(named(n, 3, "Cause"), "Causes", p); },
                         n == 1 ? 1.6 : 3.7, {{top_cause / 2, double(n - 1), GREEN}}});
        // Two bars share a row, the first series 0.21 above its centre and the second 0.21 below.
        // For ten facilities the last values are 37 and 23, so the samples lie at (18.5, 9.21) and
        // (11.5, 8.79).
        const double last_a = 10 + 3 * double(n - 1), last_b = 5 + 2 * double(n - 1);
        cases.push_back(
            {"grouped_pair" + tag,
             [n] {
                 return charts::grouped_pair_figure(facilities(n), series(n, 10, 3), series(n, 5, 2), "ANC1", "ANC4",
                                                    "ANC visits");
             },
             [n](const fs::path& p) {
                 return charts::grouped_pair(facilities(n), series(n, 10, 3), series(n, 5, 2), "ANC1", "ANC4",
                                             "ANC visits", p);
             },
             n == 1 ? 1.8 : 5.0,
             {{last_a / 2, double(n - 1) + 0.21, BLUE}, {last_b / 2, double(n - 1) - 0.21, AQUA}}});
    }
    // Eight and nine bars lie on the two sides of the change in tick labels, and the height stays
    // 3.0 for both. The sample at (1, 30) is inside the bar of 72.5; the one at (3, 90) lies
    // within the bar of 101, so the target line has to show on top of it.
    for (std::size_t n : {8u, 9u})
        cases.push_back({"coverage_bars_" + std::to_string(n),
                         [n] { return charts::coverage_bars_figure(first(kCoverage, n), "Coverage", 90); },
                         [n](const fs::path& p) { return charts::coverage_bars(first(kCoverage, n), "Coverage", p, 90); },
                         3.0, {{1, 30, GREEN}, {3, 90, TARGET, 6}}});
    return cases;
}

}  // namespace

// Runs each case twice, once through the figure and once through the chart call, and compares the
// two files. The figure is needed as well as the file because it alone can turn data coordinates
// into pixels for the colour samples.
TEST(HalvernCharts, EachDrawWritesItsFigure) {
    for (const auto& c : draw_cases()) {
        SCOPED_TRACE(c.name);
        auto fig = c.figure();
        // Stops here on a null figure, which the next lines would dereference.
        ASSERT_TRUE(fig);
        EXPECT_NEAR(fig->height(), c.height, 1e-9);
        // 990 pixels wide and as high as the formula before the crop.
        const plot::PngInfo whole = plot::png_info(std::string_view(fig->render_png({.dpi = charts::DPI})));
        EXPECT_EQ(whole.width, 990);
        // Rounded rather than truncated, as the product is a floating-point number: 2.6 inches at
        // 150 pixels an inch must give 390, even if the product falls a hair short.
        EXPECT_EQ(whole.height, int(std::lround(c.height * charts::DPI)));

        // Saved under a name of its own, so that the chart call below cannot overwrite the file it
        // is compared with.
        const Drawn d = save(*fig, c.name + "_figure.png");
        const fs::path path = out_dir() / (c.name + ".png");
        const charts::Path written = c.chart(path);
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, path);
        // The chart call writes the very figure, byte for byte.
        EXPECT_EQ(corvane::base::read_file(path), corvane::base::read_file(d.path));
        const plot::PngInfo info = plot::png_info(path);
        // Must be present before it is read on the next line. PNG keeps the resolution as a whole
        // number of pixels a metre, so 150 comes back as 5906 x 0.0254 = 150.01, which the
        // tolerance allows for.
        ASSERT_TRUE(info.dpi);
        EXPECT_NEAR(*info.dpi, 150, 0.05);  // stored as 5906 pixels a metre
        EXPECT_EQ(info.width, d.image.width());
        // An upper bound with some room: the crop follows the content, so the result may be up to
        // 59 pixels wider than the uncropped 990 and still pass.
        EXPECT_LT(info.width, 990 + 60);  // cropped to the content
        // The four corners must be opaque white: a transparent background would fail on the alpha
        // value even if it looked white in a viewer.
        for (auto [x, y] : {std::pair{0, 0}, {d.image.width() - 1, 0}, {0, d.image.height() - 1},
                            {d.image.width() - 1, d.image.height() - 1}})
            EXPECT_EQ(d.image.at(x, y), (plot::Pixel{255, 255, 255, 255})) << x << "," << y;
        for (const auto& s : c.samples)
            EXPECT_TRUE(colour_near(d, *fig, s.x, s.y, s.colour, s.radius)) << s.colour << " at " << s.x << "," << s.y;
    }
}

// Covers one bar chart and one line chart. Anything that differs between runs, such as a time
// stamp written into the file, would break the comparison.
TEST(HalvernCharts, TheSameCallTwiceGivesTheSameBytes) {
    const fs::path p1 = out_dir() / "twice_1.png", p2 = out_dir() / "twice_2.png";
    ASSERT_TRUE(charts::coverage_bars(kCoverage, "Coverage", p1, 90));
    ASSERT_TRUE(charts::coverage_bars(kCoverage, "Coverage", p2, 90));
    EXPECT_EQ(corvane::base::read_file(p1), corvane::base::read_file(p2));
    const charts::NamedSeries s = five_diseases();
    // Writes over the two coverage files, which have been compared by now.
    ASSERT_TRUE(charts::multi_line(weeks(52), s, "Weekly", p1, "cases", 4));
    ASSERT_TRUE(charts::multi_line(weeks(52), s, "Weekly", p2, "cases", 4));
    EXPECT_EQ(corvane::base::read_file(p1), corvane::base::read_file(p2));
}

TEST(HalvernCharts, InputTooShortDrawsNothing) {
    // The smallest inputs that give no chart. Lines need two points, bars need one item, and a
    // pair of series needs a facility that is not zero in both. For multi_line it is the missing
    // series that counts: one series without points is still drawn, as a later test shows.
    const std::vector<std::pair<std::string, std::function<charts::Path(const fs::path&)>>> cases = {
        {"trend_line one value", [](const fs::path& p) { return charts::trend_line({"Jan"}, {5}, "t", p); }},
        {"trend_line no value", [](const fs::path& p) { return charts::trend_line({}, {}, "t", p); }},
        {"pair_lines one value",
         [](const fs::path& p) { return charts::pair_lines({"Jan"}, {5}, {4}, "a", "b", "t", p, 80.0); }},
        {"multi_line empty map", [](const fs::path& p) { return charts::multi_line({}, {}, "t", p); }},
        {"barh_facilities empty", [](const fs::path& p) { return charts::barh_facilities({}, "t", p); }},
        {"top_causes empty", [](const fs::path& p) { return charts::top_causes({}, "t", p); }},
        {"grouped_pair all zero",
         [](const fs::path& p) { return charts::grouped_pair({"A", "B"}, {0, 0}, {0, 0}, "a", "b", "t", p); }},
        {"grouped_pair empty", [](const fs::path& p) { return charts::grouped_pair({}, {}, {}, "a", "b", "t", p); }},
        {"coverage_bars empty", [](const fs::path& p) { return charts::coverage_bars({}, "t", p); }},
    };
    for (const auto& [name, call] : cases) {
        SCOPED_TRACE(name);
        const fs::path p = out_dir() / "null.png";
        // Cases share one file name, so a file left by an earlier case or an earlier run must go
        // first; otherwise the check that nothing was written would say nothing about this call.
        fs::remove(p);
        // An empty result, not an exception, tells the caller that there is no picture to place.
        EXPECT_FALSE(call(p));
        EXPECT_FALSE(fs::exists(p));
    }
}

TEST(HalvernCharts, AMissingFolderFailsAndLeavesNoFile) {
    const fs::path dir = out_dir() / "no-such-folder";
    // An earlier run may have left the folder behind, and then the calls would succeed.
    fs::remove_all(dir);
    EXPECT_THROW(charts::trend_line(months(3), {1, 2, 3}, "t", dir / "x.png"), std::system_error);
    EXPECT_THROW(charts::coverage_bars(kCoverage, "t", dir / "x.png"), std::system_error);
    // The charts do not create the folder on the way to failing.
    EXPECT_FALSE(fs::exists(dir));
}

TEST(HalvernCharts, ShapesThatDoNotFitAreErrors) {
    const fs::path p = out_dir() / "shape.png";
    // Removed once, before the calls: none of them may write it, so a single check at the end
    // covers all five.
    fs::remove(p);
    // Two labels for three values. Unlike input that is too short, which gives an empty result,
    // lengths that disagree are a caller's mistake and throw.
    EXPECT_THROW(charts::trend_line(months(2), {1, 2, 3}, "t", p), corvane::base::ValueError);
    EXPECT_THROW(charts::pair_lines(months(3), {1, 2, 3}, {1, 2}, "a", "b", "t", p), corvane::base::ValueError);
    // Three week labels against series of 52 values.
    EXPECT_THROW(charts::multi_line(weeks(3), five_diseases(), "t", p), corvane::base::ValueError);
    // The shapes fit here; it is the tick step of 0 that is refused, since it would never advance
    // along the axis.
    EXPECT_THROW(charts::multi_line(weeks(52), five_diseases(), "t", p, "cases", 0), corvane::base::ValueError);
    // One name, two values in the first series and one in the second.
    EXPECT_THROW(charts::grouped_pair({"A"}, {1, 2}, {1}, "a", "b", "t", p), corvane::base::ValueError);
    EXPECT_FALSE(fs::exists(p));
}

TEST(HalvernCharts, ValueLabelFormat) {
    // Whole numbers below 10,000 are written in full and others with one decimal; from 10,000 on
    // it is whole thousands with "k", from a million one decimal with "M". The size decides before
    // rounding, so 9999.96 gives "10,000.0" and 999999 gives "1,000k". Exact halves go to the even
    // digit: 12500 gives "12k", 13500 gives "14k" and 35.25 gives "35.2". Negative numbers choose
    // their form by absolute value.
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "0"},          {7.0, "7"},          {-1500, "-1,500"},   {9999, "9,999"},     {1234.5, "1,234.5"},
        {35.25, "35.2"},   {9999.96, "10,000.0"}, {10000, "10k"},    {12345, "12k"},      {12500, "12k"},
        {13500, "14k"},    {999500, "1,000k"},  {999999, "1,000k"},  {1000000, "1.0M"},   {1250000, "1.2M"},
        {2345678, "2.3M"}, {0.04, "0.0"},       {-12345, "-12k"},    {-2345678, "-2.3M"}, {-0.5, "-0.5"},
    };
    for (const auto& [v, label] : cases) EXPECT_EQ(charts::fmt(v), label) << v;
}

TEST(HalvernCharts, TrendLineLabelsFirstLastAndFirstHighest) {
    // The indices come in rising order without repeats. With {5, 9, 9, 3} the first 9 gets the
    // label, hence 0, 1, 3. Where the highest is also the first or the last value, as in {9, 1, 2}
    // or {4, 1, 8}, two labels are left.
    const std::vector<std::pair<std::vector<double>, std::vector<std::size_t>>> cases = {
        {{5, 9, 9, 3}, {0, 1, 3}}, {{1, 2}, {0, 1}}, {{4, 1, 8}, {0, 2}}, {{9, 1, 2}, {0, 2}}, {{3, 3, 3}, {0, 2}},
    };
    for (const auto& [values, at] : cases) EXPECT_EQ(charts::labelled_points(values), at);
    std::vector<std::string> texts;
    const std::vector<double> values{5, 9, 9, 3};
    // The same step from index to text that gives the labels "5", "9" and "3": the second 9 stays
    // unlabelled.
    for (std::size_t i : charts::labelled_points(values)) texts.push_back(charts::fmt(values[i]));
    EXPECT_EQ(texts, (std::vector<std::string>{"5", "9", "3"}));
    EXPECT_EQ(charts::fmt(12345), "12k");
    // No unit: no value-axis title, the axis starts at 0.
    auto fig = charts::trend_line_figure(months(4), values, "t");
    EXPECT_EQ(fig->axes().yaxis().view_limits().first, 0);
}

TEST(HalvernCharts, PairLinesAxisTopAndTargetLabel) {
    // The top is 1.2 times the highest value: 95 gives 114 and 50 gives 60. A missing target and a
    // target of 0 give the same axis.
    EXPECT_DOUBLE_EQ(charts::pair_axis_top({70, 95}, {60, 80}, 80.0), 114);
    EXPECT_DOUBLE_EQ(charts::pair_axis_top({30, 50}, {20, 40}, std::nullopt), 60);
    EXPECT_DOUBLE_EQ(charts::pair_axis_top({30, 50}, {20, 40}, 0.0), 60);
    // Checks that the figure really uses the computed top, with a target and without one.
    auto with = charts::pair_lines_figure(months(2), {70, 95}, {60, 80}, "a", "b", "t", 80.0);
    auto limits = with->axes().yaxis().view_limits();
    EXPECT_DOUBLE_EQ(limits.first, 0);
    EXPECT_DOUBLE_EQ(limits.second, 114);
    auto without = charts::pair_lines_figure(months(2), {30, 50}, {20, 40}, "a", "b", "t");
    EXPECT_DOUBLE_EQ(without->axes().yaxis().view_limits().second, 60);
    EXPECT_EQ(charts::target_label(80, "%"), " target 80%");
    EXPECT_EQ(charts::target_label(0, "%"), " target 0%");
    // The target is written without decimals, and the half in 92.5 goes to the even 92. The unit
    // is appended as given, so its leading space has to come from the caller.
    EXPECT_EQ(charts::target_label(92.5, " visits"), " target 92 visits");
}

TEST(HalvernCharts, MultiLineDrawsFourSeriesAndTicksEveryFourthWeek) {
    auto fig = charts::multi_line_figure(weeks(52), five_diseases(), "t", "cases", 4);
    // The fifth series (5,000 a week) is not drawn: the axis stays low.
    EXPECT_LT(fig->axes().yaxis().view_limits().second, 100);
    const auto ticks = fig->axes().xaxis().visible_ticks();
    // Every fourth of 52 weeks: positions 0, 4, ... 48, which makes 13, the last being W49.
    // Asserted before the loop so that a wrong count is reported by itself.
    ASSERT_EQ(ticks.size(), 13u);
    for (std::size_t k = 0; k < ticks.size(); ++k) {
        EXPECT_DOUBLE_EQ(ticks[k].first, double(4 * k));
        EXPECT_EQ(ticks[k].second, "W" + std::to_string(4 * k + 1));
    }
    // The last position may coincide with the last point: 9 is the last index of ten.
    EXPECT_EQ(charts::tick_positions(10, 3), (std::vector<std::size_t>{0, 3, 6, 9}));
    EXPECT_TRUE(charts::tick_positions(0, 4).empty());
    // One empty series: a chart with no points and no ticks.
    charts::NamedSeries empty;
    // A map with one name and no values differs from an empty map: the first gives a picture, the
    // second gives none.
    empty.set("Paludisme", {});
    const fs::path p = out_dir() / "multi_line_empty.png";
    ASSERT_TRUE(charts::multi_line({}, empty, "t", p));
    EXPECT_TRUE(fs::exists(p));
}

TEST(HalvernCharts, CoverageLabels) {
    // A bracketed part goes together with the space before it, wherever it stands and however many
    // there are, so no double space is left. A bracket that is never closed stays in the text.
    const std::vector<std::pair<std::string, std::string>> brackets = {
        {"Penta 3 (0-11 months)", "Penta 3"},
        {"ANC4 (% of expected) total", "ANC4 total"},
        {"BCG", "BCG"},
        {"A (x) B (y)", "A B"},
        {"Open (bracket", "Open (bracket"},
    };
    for (const auto& [in, out] : brackets) EXPECT_EQ(charts::without_brackets(in), out) << in;

    // Lines hold at most 12 characters and break at spaces and after hyphens, not at a slash.
    // "Anti-tetanus" has exactly 12 and fits; "Mother-to-child" has 15 and breaks after
    // "Mother-to-". A single letter behind a hyphen is not split off: "Sub-Saharan-x" breaks after
    // "Sub-" although "Sub-Saharan-" would fit. Tabs and newlines count as spaces, leading spaces
    // before a word are kept, and a text of spaces alone becomes empty.
    const std::vector<std::pair<std::string, std::string>> wraps = {
        {"Assisted deliveries", "Assisted\ndeliveries"},
        {"Measles/RR1", "Measles/RR1"},
        {"Penta 3", "Penta 3"},
        {"Post-natal consultations", "Post-natal\nconsultations"},
        {"Anti-tetanus vaccination", "Anti-tetanus\nvaccination"},
        {"Extraordinarily", "Extraordinarily"},
        {"Well-child check-ups", "Well-child\ncheck-ups"},
        {"Mother-to-child transmission", "Mother-to-\nchild\ntransmission"},
        {"Three-quarters-full", "Three-\nquarters-\nfull"},
        {"Sub-Saharan-x", "Sub-\nSaharan-x"},
        {"ab-cd-ef-gh-ij-kl", "ab-cd-ef-gh-\nij-kl"},
        {"Anti-tuberculosis", "Anti-\ntuberculosis"},
        {"HPV-1 vaccine", "HPV-1\nvaccine"},
        {"a\tb\nc", "a b c"},
        {"", ""},
        {"   ", ""},
        {"  lead", "  lead"},
        {"Couverture vaccinale", "Couverture\nvaccinale"},
        // A word longer than the line stays whole, on a line of its own.
        {"Breastfeeding", "Breastfeeding"},
        {"Accouchements assistés", "Accouchements\nassistés"},
        {"Early breastfeeding", "Early\nbreastfeeding"},
        {"Consultations prénatales", "Consultations\nprénatales"},
    };
    for (const auto& [in, out] : wraps) EXPECT_EQ(charts::wrap(in, 12), out) << in;

    std::vector<std::string> nine;
    for (const auto& [label, v] : kCoverage) nine.push_back(label);
    const std::vector<std::string> eight(nine.begin(), nine.begin() + 8);
    // The brackets go in the longer set too, where the labels are not wrapped.
    EXPECT_EQ(charts::coverage_tick_labels(nine)[3], "CPN4");
    EXPECT_EQ(charts::coverage_tick_labels(nine)[5], "Assisted deliveries");
    // With eight bars the same label is wrapped, since it stands upright below its bar and has
    // little width.
    EXPECT_EQ(charts::coverage_tick_labels(eight)[5], "Assisted\ndeliveries");
    // Nine bars turn the labels by 30 degrees and align them right, so that their ends meet the
    // ticks; eight leave them level. The size is the same for both.
    EXPECT_EQ(charts::coverage_tick_style(9).rotation, 30);
    EXPECT_EQ(charts::coverage_tick_style(9).ha, plot::HAlign::Right);
    EXPECT_EQ(charts::coverage_tick_style(9).size, 8);
    EXPECT_EQ(charts::coverage_tick_style(8).rotation, 0);
    EXPECT_EQ(charts::coverage_tick_style(8).size, 8);
    auto fig = charts::coverage_bars_figure(first(kCoverage, 8), "t", 90);
    // The wrapped text must reach the axis itself and not just come out of the helper.
    EXPECT_EQ(fig->axes().xaxis().visible_ticks()[5].second, "Assisted\ndeliveries");

    EXPECT_EQ(charts::coverage_value_label(87.5), "87.5%");
    EXPECT_EQ(charts::coverage_value_label(100), "100.0%");
    // The value axis ends at 1.18 x the larger of the values and the target.
    EXPECT_DOUBLE_EQ(charts::coverage_bars_figure({{"a", 50}, {"b", 60}}, "t", 90)->axes().yaxis().view_limits().second,
                     1.18 * 90);
    // Here the value is larger than the target: 1.18 x 120 = 141.6.
    EXPECT_DOUBLE_EQ(charts::coverage_bars_figure({{"a", 120}}, "t", 90)->axes().yaxis().view_limits().second, 141.6);
}

TEST(HalvernCharts, LargeValueTicksTakeTheBarsLabelForm) {
    // Revenue of millions of FCFA: full digits ran into one another.
    const charts::Items revenue{{"Pharmacie", 35'400'000}, {"Consultations", 16'000'000}, {"Hospitalisation", 7'000'000}};
    // Filled with one value in the millions and one far below, since the axis form has to follow
    // the large one.
    corvane::base::OrderedMap<double> facilities;
    facilities.set("Abusa", 2'400'000);
    facilities.set("Borlo", 89'000);
    struct Case {
        const char* lang;
        bool causes;
        std::vector<std::string> labels;
    };
    // The expected ticks stop at the last round step inside the axis: 35.4 million gives 35.0M and
    // 2.4 million gives 2.0M. Zero stays a bare "0" in both languages, and French changes the
    // decimal sign alone.
    const Case cases[] = {
        {"en", true, {"0", "5.0M", "10.0M", "15.0M", "20.0M", "25.0M", "30.0M", "35.0M"}},
        {"fr", true, {"0", "5,0M", "10,0M", "15,0M", "20,0M", "25,0M", "30,0M", "35,0M"}},
        {"en", false, {"0", "1.0M", "2.0M"}},
        {"fr", false, {"0", "1,0M", "2,0M"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + (c.causes ? " causes" : " facilities"));
        // The language must be set before the figure is built and stay set while the ticks are
        // read. It is global, so it is put back to English after the loop; tests that run later in
        // this program expect English.
        i18n::set_lang(c.lang);
        auto fig = c.causes ? charts::top_causes_figure(revenue, "t") : charts::barh_facilities_figure(facilities, "t");
        std::vector<std::string> labels;
        for (const auto& tick : fig->axes().xaxis().visible_ticks()) labels.push_back(tick.second);
        EXPECT_EQ(labels, c.labels);
    }
    i18n::set_lang("en");
    // Below ten thousand the plain numbers stay.
    auto small = charts::top_causes_figure({{"a", 8000}, {"b", 3000}}, "t");
    // Written "8000" without a separator, unlike the label at a bar, which fmt would write as
    // "8,000".
    EXPECT_EQ(small->axes().xaxis().visible_ticks().back().second, "8000");
}

TEST(HalvernCharts, BarsSortedStablyAndNamesCut) {
    const std::string forty = "Centre de Santé Intégré de Thornwick-Nord";  // 41 characters
    // Counts characters, not bytes: the accented letters take two bytes each in UTF-8, so a byte
    // count would give more than 41.
    ASSERT_EQ(corvane::base::length_u32(forty), 41u);
    corvane::base::OrderedMap<double> m;
    m.set("B first", 7);
    m.set(forty, 3);
    m.set("A second", 7);
    auto fig = charts::barh_facilities_figure(m, "t");
    const auto ticks = fig->axes().yaxis().visible_ticks();
    ASSERT_EQ(ticks.size(), 3u);
    // The smallest value is the lowest row, although it was put in second. The facility chart cuts
    // names at 32 characters, which here falls after "Thorn", inside a word.
    EXPECT_EQ(ticks[0].second, charts::first_chars(forty, 32));
    EXPECT_EQ(ticks[1].second, "B first");  // equal values: the first given is lower
    EXPECT_EQ(ticks[2].second, "A second");
    // The axis leaves 12 % beyond the longest bar, room for the label at its end: 1.12 x 7 = 7.84.
    EXPECT_DOUBLE_EQ(fig->axes().xaxis().view_limits().second, 1.12 * 7);
    auto causes = charts::top_causes_figure({{forty, 3}}, "t");
    // Causes have a longer limit than facilities: all 41 characters stay.
    EXPECT_EQ(causes->axes().yaxis().visible_ticks()[0].second, forty);
    // All zero: the value axis runs to 1.12.
    auto zeros = charts::barh_facilities_figure({{"A", 0}, {"B", 0}}, "t");
    // A largest value of 0 would leave an axis of no length, so it is treated as 1.
    EXPECT_DOUBLE_EQ(zeros->axes().xaxis().view_limits().second, 1.12);
    // A facility with 0 in one series stays; one with 0 in both goes.
    auto pair = charts::grouped_pair_figure({"None", "One", "Both"}, {0, 0, 4}, {0, 3, 2}, "a", "b", "t");
    const auto names = pair->axes().yaxis().visible_ticks();
    // "None" is dropped before the rows are numbered, so the two that remain fill rows 0 and 1.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].second, "One");
    EXPECT_EQ(names[1].second, "Both");
    // The axis follows the largest single bar and not the sum of a facility's two: 1.14 x 4 =
    // 4.56.
    EXPECT_DOUBLE_EQ(pair->axes().xaxis().view_limits().second, 1.14 * 4);
}

// What each chart shows, as its picture carries it: every value drawn with
// the label written at it and its colour; a facility's bar that is a figure
// to validate apart from the others' green, in the series its legend names,
// labelled with its own value.
TEST(HalvernCharts, EachPictureCarriesTheValuesAndLabelsItShows) {
    // One entry of the data stored inside the picture: the unrounded value beside the text that
    // was written for it.
    struct Value {
        std::string name, series;
        double value;
        std::string label, colour;
    };
    struct Case {
        std::string name;
        std::function<charts::Path(const fs::path&)> chart;
        std::vector<Value> values;
    };
    const std::string green(charts::GREEN), amber(charts::YELLOW), blue(charts::BLUE), aqua(charts::AQUA);
    // 233.33..., above 100 and not a round number, so the stored value and its label "233.3"
    // differ.
    const double calaba = 100.0 * 189 / 81;
    // The expected values follow the order of drawing, not of input: facility bars from the lowest
    // row up, so CSI Porna with 9.5 comes before the others, and a grouped pair lists the whole
    // first series before the second. Coverage bars and lines keep the order given.
    const Case cases[] = {
        {"barh_to_validate",
         [&](const fs::path& p) {
             // The last argument names the facilities whose figures need validating; both names
             // must match keys of the map.
             return charts::barh_facilities({{"CMA Calaba", calaba}, {"CSI Reninle", 106.5}, {"CSI Porna", 9.5}}, "t",
                                            p, {"CMA Calaba", "CSI Reninle"});
         },
         {{"CSI Porna", "", 9.5, "9.5", green},
          {"CSI Reninle", "figure to validate", 106.5, "106.5", amber},
          {"CMA Calaba", "figure to validate", calaba, "233.3", amber}}},
        {"barh_plain",
         [](const fs::path& p) { return charts::barh_facilities({{"A", 12345}, {"B", 7}}, "t", p); },
         {{"B", "", 7, "7", green}, {"A", "", 12345, "12k", green}}},
        {"coverage_values",
         [](const fs::path& p) {
             // The stored name keeps its brackets, although the tick label under the bar drops
             // them.
             return charts::coverage_bars({{"Penta 3 (0-11 months)", 87.5}, {"BCG", 101}}, "t", p);
         },
         {{"Penta 3 (0-11 months)", "", 87.5, "87.5%", green}, {"BCG", "", 101, "101.0%", green}}},
        {"coverage_to_validate",
         [](const fs::path& p) {
             // The mark comes from the names passed in and not from the value: in the case above,
             // 101 stays green without it.
             return charts::coverage_bars({{"PNC 48h", 106.9}, {"PNC day 6-10", 61.6}}, "t", p, 100.0, {"PNC 48h"});
         },
         {{"PNC 48h", "figure to validate", 106.9, "106.9%", amber}, {"PNC day 6-10", "", 61.6, "61.6%", green}}},
        {"grouped_values",
         [](const fs::path& p) { return charts::grouped_pair({"One", "Two"}, {4, 1}, {3, 0}, "a", "b", "t", p); },
         {{"Two", "a", 1, "1", blue},
          {"One", "a", 4, "4", blue},
          {"Two", "b", 0, "0", aqua},
          {"One", "b", 3, "3", aqua}}},
        {"trend_values",
         [](const fs::path& p) { return charts::trend_line({"Jan", "Feb", "Mar"}, {5, 9, 3}, "t", p); },
         {{"Jan", "", 5, "5", blue}, {"Feb", "", 9, "9", blue}, {"Mar", "", 3, "3", blue}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = out_dir() / (c.name + ".png");
        ASSERT_TRUE(c.chart(path));
        // Read from the finished file, which proves that the data survives writing and cropping.
        const auto texts = plot::png_texts(corvane::base::read_file(path));
        // The key is looked up again below with at(), which would throw if it were missing.
        ASSERT_TRUE(texts.contains(std::string(charts::CHART_DATA)));
        const auto data = nlohmann::json::parse(texts.at(std::string(charts::CHART_DATA)));
        EXPECT_EQ(data.at("title"), "t");
        // Equal sizes are required before the loop indexes both lists.
        ASSERT_EQ(data.at("values").size(), c.values.size());
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            const auto& v = data.at("values").at(i);
            EXPECT_EQ(v.at("name"), c.values[i].name) << i;
            EXPECT_EQ(v.at("series"), c.values[i].series) << i;
            EXPECT_DOUBLE_EQ(v.at("value").get<double>(), c.values[i].value) << i;
            EXPECT_EQ(v.at("label"), c.values[i].label) << i;
            EXPECT_EQ(v.at("colour"), c.values[i].colour) << i;
        }
    }
    // The bars to validate are drawn amber, the others green, and the
    // legend names the amber ones.
    corvane::base::OrderedMap<double> shares;
    // CMA Calaba has the larger value and so becomes row 1, with CSI Porna below it in row 0.
    shares.set("CMA Calaba", calaba);
    shares.set("CSI Porna", 9.5);
    auto fig = charts::barh_facilities_figure(shares, "t", {"CMA Calaba"});
    const Drawn d = save(*fig, "barh_to_validate_colours.png");
    // Samples the middle of a bar, away from its edges and its label: x = 116.7 for the upper one
    // and 4.75 for the lower.
    EXPECT_TRUE(colour_near(d, *fig, calaba / 2, 1, charts::YELLOW));
    EXPECT_FALSE(colour_near(d, *fig, calaba / 2, 1, charts::GREEN));
    EXPECT_TRUE(colour_near(d, *fig, 9.5 / 2, 0, charts::GREEN));
}

TEST(HalvernCharts, FontsComeFromTheProgramFolder) {
    // This program lies in bin/district/, as the district tool does: the one
    // font set of the program folder is found one level up.
    const fs::path exe_dir = corvane::base::executable_dir();
    EXPECT_EQ(exe_dir.filename(), "district");
    // Rules out a second font set beside the program, which would let the lookup succeed without
    // going up a level.
    EXPECT_FALSE(fs::exists(exe_dir / "corvane" / "fonts"));
    // Asks whether both paths lead to the same folder, so a path spelt with ".." still matches.
    EXPECT_TRUE(fs::equivalent(corvane::base::fonts::shipped_font_dir(),
                               corvane::testing::bin_dir() / "corvane" / "fonts"));
    const plot::Font font{"DejaVu Sans", 9};
    // Accents, dashes, arrows, signs and the ligature that French reports use must all have a
    // glyph in the shipped font; a missing one would be drawn as a box.
    EXPECT_EQ(plot::unknown_glyphs("Fièvre, Décès, Côte – — … → ≥ × œ ç É", font), 0);
}

// A French report's charts write their numbers as its text does: decimal
// comma, no-break spaces between groups and before "%".
TEST(HalvernCharts, FrenchChartsWriteFrenchNumbers) {
    EXPECT_EQ(charts::coverage_axis_title(), "coverage %");
    {
        // Lives to the end of this block, so the check after it sees English again.
        French fr;
        EXPECT_EQ(charts::target_label(80, "%"), " cible 80\u00A0%");
        EXPECT_EQ(charts::target_label(90, "%"), " cible 90\u00A0%");
        // Two no-break spaces: one groups the thousands, the other stands before the percent sign.
        EXPECT_EQ(charts::target_label(1500, "%"), " cible 1\u00A0500\u00A0%");
        EXPECT_EQ(charts::coverage_axis_title(), "couverture %");
        EXPECT_EQ(charts::coverage_value_label(87.5), "87,5\u00A0%");
        EXPECT_EQ(charts::coverage_value_label(90), "90,0\u00A0%");
        EXPECT_EQ(charts::fmt(1234.5), "1\u00A0234,5");
        EXPECT_EQ(charts::fmt(8495), "8\u00A0495");
        // The suffix follows without a space, and the half still goes to the even digit.
        EXPECT_EQ(charts::fmt(1250000), "1,2M");
        const fs::path p = out_dir() / "coverage_bars_fr.png";
        // Both charts are also drawn in French, so that their accented titles and labels pass
        // through the whole path to the file.
        ASSERT_TRUE(charts::coverage_bars(kCoverage, "Couverture vaccinale", p, 90));
        ASSERT_TRUE(charts::pair_lines(months(4), {70, 85, 95, 90}, {60, 75, 80, 82}, "Complétude", "Promptitude",
                                       "Rapports", out_dir() / "pair_lines_fr.png", 80.0));
    }
    // The label follows the language in force at the time of the call.
    EXPECT_EQ(charts::target_label(80, "%"), " target 80%");
}

namespace {

// A data rectangle of plot area 0 as a box in points from the figure's
// top-left corner, as Figure::boxes gives the texts.
plot::Box data_box(plot::Figure& fig, double x0, double y0, double x1, double y1) {
    // The transform gives fractions counted from the bottom, while boxes count from the top, so
    // the larger fraction becomes the top edge. With 72 points an inch, a figure 3.0 inches high
    // has 216 points, and a fraction of 0.75 lies 54 points from the top. Taking min and max lets
    // the two corners come in either order.
    auto [ax, ay] = fig.axes().transform(x0, y0);
    auto [bx, by] = fig.axes().transform(x1, y1);
    const double w = fig.width() * 72, h = fig.height() * 72;
    return {std::min(ax, bx) * w, (1 - std::max(ay, by)) * h, std::max(ax, bx) * w, (1 - std::min(ay, by)) * h};
}

// The height of a data value in the same points from the top, for comparing a horizontal line with
// text boxes. The x passed in does not matter, as only the y result is used.
double data_y(plot::Figure& fig, double y) { return (1 - fig.axes().transform(0, y).second) * fig.height() * 72; }

// Values closely around the targets used below, where the bar tops, their labels and the target
// line compete for the same space. The value 86.0 is also one of the targets.
const charts::Items kAroundTarget = {
    {"BCG", 95.2}, {"Penta 3", 86.0}, {"Polio 3", 90.4}, {"VAR1", 99.1}, {"Measles/RR1", 112.5}};

}  // namespace

TEST(HalvernCharts, NoBarCoversTheTargetLabel) {
    // Bars just below the target, a single bar just above it, a low bar before a high one, and all
    // bars far above: the free place for the label is different for each set.
    for (const charts::Items& items :
         {kAroundTarget, charts::Items{{"Measles/RR1", 104.0}}, charts::Items{{"BCG", 80}, {"Measles", 130}},
          charts::Items{{"BCG", 130}, {"Penta 3", 140}, {"Measles", 125}}}) {
        auto fig = charts::coverage_bars_figure(items, "Coverage", 100);
        save(*fig, "coverage_target_label.png");
        const plot::AxesBoxes b = fig->boxes();
        // The target label is the first text of the plot; the value labels follow in the order of
        // the bars.
        const plot::Box label = b.texts.at(0);
        for (std::size_t i = 0; i < items.size(); ++i) {
            // The bar is rebuilt from its data: 0.29 to either side of its index, from 0 up to its
            // value. This has to match the width the chart draws.
            const plot::Box bar = data_box(*fig, double(i) - 0.29, 0, double(i) + 0.29, items[i].second);
            EXPECT_FALSE(bar.overlaps(label)) << items[i].first;
        }
        for (std::size_t i = 1; i < b.texts.size(); ++i) EXPECT_FALSE(b.texts[i].overlaps(label)) << i;
        // Nor is it crossed by its own line, which ends at the plot's edge.
        const double line = data_y(*fig, 100);
        // A label right of the plot may stand level with the line, which has ended there. Inside
        // the plot the line must miss it, with half a point allowed at its upper and lower edge.
        if (label.left < b.area.right) EXPECT_FALSE(line > label.top + 0.5 && line < label.bottom - 0.5);
    }
    // The same for the target of two series drawn as lines: it stands where
    // no point of theirs can be, right of the plot area.
    auto lines = charts::pair_lines_figure(months(4), {70, 82, 95, 99}, {60, 80, 81, 98}, "a", "b", "t", 80.0);
    save(*lines, "pair_lines_target_label.png");
    const plot::AxesBoxes b = lines->boxes();
    // At or beyond the right edge of the plot area, so no point of either series can reach it.
    EXPECT_GE(b.texts.at(0).left, b.area.right);
}

TEST(HalvernCharts, ValueLabelsStayInsideThePlotBelowTheTitle) {
    struct Case {
        std::string name;
        std::function<std::unique_ptr<plot::Figure>()> make;
    };
    // Each case puts a label high up: a peak inside the line, a highest value at its end, a bar
    // far above its target, and a bar just below the target line.
    const std::vector<Case> cases = {
        {"trend_line_peak", [] { return charts::trend_line_figure(months(4), {5, 900, 300, 3}, "Deliveries"); }},
        {"trend_line_last", [] { return charts::trend_line_figure(months(3), {5, 9, 12}, "Deliveries", "visits"); }},
        {"coverage_high", [] { return charts::coverage_bars_figure({{"BCG", 250}, {"VAR1", 90}}, "Coverage", 90); }},
        {"coverage_target", [] { return charts::coverage_bars_figure({{"BCG", 99.5}}, "Coverage", 100); }},
    };
    for (const auto& c : cases) {
        auto fig = c.make();
        save(*fig, c.name + ".png");
        const plot::AxesBoxes b = fig->boxes();
        // A figure may have no title, so this is asserted before the box is read.
        ASSERT_TRUE(b.title) << c.name;
        // Positions grow downwards, so the title's bottom edge must be the smaller number.
        EXPECT_LE(b.title->bottom, b.area.top) << c.name;
        for (const plot::Box& t : b.texts) {
            if (t.left >= b.area.right) continue;  // a target label beside the plot
            EXPECT_GE(t.top, b.area.top) << c.name;
            EXPECT_FALSE(t.overlaps(*b.title)) << c.name;
        }
    }
}

TEST(HalvernCharts, TheTargetLineCrossesNoValueLabel) {
    // The line moves through the values: 86.0 lies exactly on top of the Penta 3 bar, 95.0 just
    // below BCG's 95.2, and 90.0 just below Polio 3's 90.4.
    for (const double target : {80.0, 86.0, 90.0, 95.0, 100.0}) {
        auto fig = charts::coverage_bars_figure(kAroundTarget, "Coverage", target);
        save(*fig, "coverage_target_line.png");
        const plot::AxesBoxes b = fig->boxes();
        const double line = data_y(*fig, target);
        // Five value labels and the target's. The loop starts at 1 and looks up bar i - 1, so any
        // other count would pair labels with the wrong bars or run past the items.
        ASSERT_EQ(b.texts.size(), kAroundTarget.size() + 1);
        for (std::size_t i = 1; i < b.texts.size(); ++i) {
            const plot::Box& t = b.texts[i];
            // Touching the upper or lower edge counts as crossing.
            EXPECT_FALSE(line >= t.top && line <= t.bottom) << kAroundTarget[i - 1].first << " at " << target;
            // A label moved off the line still stands above its own bar.
            const plot::Box bar = data_box(*fig, double(i - 1) - 0.29, 0, double(i - 1) + 0.29,
                                           kAroundTarget[i - 1].second);
            EXPECT_LE(t.bottom, bar.top) << kAroundTarget[i - 1].first << " at " << target;
        }
    }
}

TEST(HalvernCharts, ALongTitleWrapsInsteadOfSqueezingThePlot) {
    // Held for the whole test, since the number labels that share the space are then written in
    // French.
    const French french;
    const std::string long_title =
        "Couverture vaccinale des enfants de 0 à 11 mois par antigène, tous les districts de la région, "
        "premier trimestre 2026";
    const charts::Items items = {{"BCG", 95.2}, {"Penta 3", 86.0}, {"VAR1", 99.1}};
    auto short_one = charts::coverage_bars_figure(items, "Couverture", 90);
    auto long_one = charts::coverage_bars_figure(items, long_title, 90);
    save(*short_one, "title_short.png");
    save(*long_one, "title_long.png");
    const plot::AxesBoxes s = short_one->boxes(), l = long_one->boxes();
    // The title may take height from the plot but not width; one point of difference is allowed.
    EXPECT_NEAR(l.area.right - l.area.left, s.area.right - s.area.left, 1.0);
    ASSERT_TRUE(l.title);
    EXPECT_LE(l.title->right, l.area.right + 0.5);
    EXPECT_LE(l.title->bottom, l.area.top);
    // Makes sure that the title was long enough to wrap; otherwise the checks above would hold
    // without testing anything.
    EXPECT_NE(long_one->axes().title().find('\n'), std::string::npos);

    corvane::base::OrderedMap<double> districts;
    for (const char* d : {"Dunor", "Ash Vale", "Pellham", "Belonron"}) districts.set(d, 1200);
    auto bars = charts::barh_facilities_figure(districts, long_title);
    save(*bars, "title_long_barh.png");
    const plot::AxesBoxes r = bars->boxes();
    // Horizontal bars also give up width to the names on the left, so a minimum share is asked
    // for: 0.6 of the figure's width, about 285 of 475 points at 6.6 inches.
    EXPECT_GT(r.area.right - r.area.left, 0.6 * charts::WIDTH * 72);
}

TEST(HalvernCharts, TitlesWrapBetweenWholeWords) {
    const plot::Font font{"DejaVu Sans", 10, false};
    // The line width is measured from a word, not given in points, so the cases hold for whatever
    // widths the font has. "Consultation" fits exactly; one more letter, as in "Consultations", is
    // already too wide.
    const double twelve = plot::measure_text("Consultation", font).width;
    // A word wider than the line is left whole and the next one starts a new line. Runs of spaces
    // shrink to one and leading spaces go, unlike in wrap, which keeps them before a word.
    const std::vector<std::pair<std::string, std::string>> wraps = {
        {"Consultation", "Consultation"},
        {"Consultations prénatales", "Consultations\nprénatales"},
        {"a b", "a b"},
        {"Accouchements", "Accouchements"},  // wider than the line: whole, alone
        {"  two   spaces ", "two spaces"},
        {"", ""},
    };
    for (const auto& [in, out] : wraps) EXPECT_EQ(charts::wrap_to_width(in, twelve, font), out) << in;
}
