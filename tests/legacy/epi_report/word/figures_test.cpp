// The EPI report's figure set, written under build/test-output/epi/figures/
// and read back: the run's folder and numbering, resolution and repeatable
// bytes, the sampled band and series colours, gaps and lone markers, the
// kept colour slots, axis ranges, label turns, tick texts, segment labels
// and the chart-data file byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/held_folder.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/word/figures.hpp"
#include "plot/colour.hpp"
#include "plot/png.hpp"
#include "plot/text.hpp"
#include "support/support.hpp"

namespace figures = corvane::legacy::epi_report::figures;
namespace config = corvane::legacy::epi_report::epi_config;
namespace i18n = corvane::legacy::epi_report::i18n;
namespace plot = corvane::plot;
namespace fs = std::filesystem;
using corvane::base::read_file;
using figures::Series;
using figures::Values;
using std::nullopt;

namespace {

// Labels count from 1 while the bars and ticks count from 0: names(7, "Area") ends at "Area 7",
// and its element 3 reads "Area 4".
std::vector<std::string> names(std::size_t n, const std::string& stem) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(stem + " " + std::to_string(i + 1));
    return out;
}

// Compares a decoded pixel with a hex colour channel by channel, after scaling the parsed 0 to 1
// parts to 0 to 255. The default tolerance of 3 suits the inside of a filled bar; thin lines,
// markers and glyphs blend with what lies behind them and need a wider one. Against "#FFFFFF", a
// tolerance of 30 takes channels from 225 up.
bool is(plot::Pixel p, std::string_view hex, int tolerance = 3) {
    plot::Rgba c = plot::parse_colour(std::string(hex));
    return std::abs(p.r - int(std::lround(c.r * 255))) <= tolerance &&
           std::abs(p.g - int(std::lround(c.g * 255))) <= tolerance &&
           std::abs(p.b - int(std::lround(c.b * 255))) <= tolerance;
}

// A saved figure with its decoded pixels, for reading colours under data
// points of its first plot area.
struct Drawn {
    // Stays null when the figure function had nothing to draw. pixel, at and near go through it,
    // so they need a figure that was really made.
    std::unique_ptr<plot::Figure> fig;
    // Besides the size, this holds where the saved picture begins within the figure, in inches
    // from the left and top edges. pixel subtracts both offsets.
    plot::SavedSize size;
    plot::Image image;

    // Goes from data to figure fraction, then to inches, then to pixels of the saved picture. At
    // 150 dots per inch, a fraction of 0.5 on a figure 6.4 inches wide, saved from 0.1 inch in,
    // gives (3.2 - 0.1) * 150 = column 465. The vertical fraction is turned over because figure
    // fractions rise from the bottom while picture rows count from the top.
    std::pair<int, int> pixel(double x, double y) const {
        auto [fx, fy] = fig->axes().transform(x, y);
        return {int(std::floor((fx * fig->width() - size.left) * figures::DPI)),
                int(std::floor(((1 - fy) * fig->height() - size.top) * figures::DPI))};
    }
    // Reads exactly one pixel and adds no range check of its own, so the point should lie inside
    // the saved picture. For thin or dashed marks near is the better probe, as a rounding of one
    // pixel can miss them.
    plot::Pixel at(double x, double y) const {
        auto [px, py] = pixel(x, y);
        return image.at(px, py);
    }
    // Whether a pixel of that colour lies within `r` pixels of a data point.
    bool near(double x, double y, std::string_view hex, int r, int tolerance = 40) const {
        // Searches a square of 2r + 1 pixels a side around the point, so r = 1 looks at 9 pixels
        // and r = 3 at 49. Pixels beyond the picture's edge are skipped and count as no match.
        // Used with EXPECT_FALSE, a larger r makes the check stricter; with EXPECT_TRUE it makes
        // it looser.
        auto [px, py] = pixel(x, y);
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                int cx = px + dx, cy = py + dy;
                if (cx >= 0 && cy >= 0 && cx < image.width() && cy < image.height() &&
                    is(image.at(cx, cy), hex, tolerance))
                    return true;
            }
        return false;
    }
    // Scans the whole picture, title, legend and tick labels included, not just the plot area. A
    // false result therefore also shows that the colour has no legend entry, and a true one may
    // come from the legend alone.
    bool anywhere(std::string_view hex, int tolerance = 3) const {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (is(image.at(x, y), hex, tolerance)) return true;
        return false;
    }
};

// Also the FIGURES folder while an EpiFigures test runs, so the numbered sets and the "charts"
// folder of drawn lie side by side in it.
fs::path out_dir() { return corvane::testing::output_dir("epi/figures"); }

// Saves under a fixed name and decodes the file again, so the colours checked are those on disk
// and not those in memory. A null figure is reported with EXPECT_TRUE, since gtest's ASSERT macros
// cannot be used in a function that returns a value; the early return then hands back an empty
// Drawn.
Drawn drawn(std::unique_ptr<plot::Figure> fig, const std::string& name) {
    EXPECT_TRUE(fig) << name;
    Drawn d{std::move(fig), {}, {}};
    if (!d.fig) return d;
    const fs::path path = out_dir() / "charts" / name;
    fs::create_directories(path.parent_path());
    // The save comes before any reading of positions: its result carries the offsets that pixel
    // needs to find a data point in the file.
    d.size = figures::save(*d.fig, path);
    d.image = plot::Image::load(path);
    return d;
}

// The figure folder pointed into the test output, English, and both
// restored afterwards.
class EpiFigures : public ::testing::Test {
protected:
    // The folders are copied before they are changed, so that TearDown can put back what stood
    // there. The figure sets take their root from this configuration, which is why it is set
    // before a test body makes one.
    void SetUp() override {
        saved_ = config::folders();
        config::Folders f = saved_;
        f.FIGURES = out_dir();
        config::set_folders(f);
        i18n::set_lang("en");
    }
    // Runs after a failed ASSERT as well, so a test may leave early in French or with its own
    // folders set. The language is not remembered from before: English is put back whatever it
    // was.
    void TearDown() override {
        config::set_folders(saved_);
        i18n::set_lang("en");
    }
    config::Folders saved_;
    // Takes the error of remove_tree where a test clears leftovers of an earlier run. The tests do
    // not read it, since the folder may simply not exist yet.
    std::error_code ignored_;
};

// Lists files and folders alike, by name. The sort makes the result independent of the order in
// which the file system hands out entries, and it goes by character: "fig10.png" comes before
// "fig100.png", and that before "fig11.png".
std::vector<std::string> folder_names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const fs::path& p : corvane::base::list_dir(folder)) out.push_back(corvane::base::path_text(p.filename()));
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(EpiFigureStyle, WidthPerCategory) {
    struct C {
        std::size_t n;
        double per, inches;
    };
    for (const auto& c : std::vector<C>{{0, 0.42, 6.4},
                                        {10, 0.42, 6.4},
                                        {20, 0.42, 8.4},
                                        {30, 0.42, 12.6},
                                        {31, 0.42, 13.0},
                                        {40, 0.42, 13.0},
                                        {12, 0.8, 9.6},
                                        {13, 0.62, 8.06}})
        EXPECT_NEAR(figures::_width(c.n, c.per), c.inches, 1e-9) << c.n << " x " << c.per;
}

// A bar's band reads as the table cell of the same grade; the equity
// columns' bands, lowest first, take the first four series colours.
TEST(EpiFigureStyle, BandColoursAreTheCellGrades) {
    namespace formatting = corvane::legacy::epi_report::formatting;
    // The table fills are stored without the leading "#", which the figure colours carry, so it is
    // added before comparing. A grade colour changed on one side only fails here.
    EXPECT_EQ(figures::BAND_GREEN, "#" + std::string(formatting::GRADE_FILL.at('G')));
    EXPECT_EQ(figures::BAND_YELLOW, "#" + std::string(formatting::GRADE_FILL.at('Y')));
    EXPECT_EQ(figures::BAND_RED, "#" + std::string(formatting::GRADE_FILL.at('R')));
    EXPECT_EQ(figures::BAND_BLUE, "#" + std::string(formatting::GRADE_FILL.at('B')));
    const auto& equity = corvane::legacy::epi_report::epi_reference_tables::EQUITY_COLOURS;
    // Goes by the size of the equity list, so a longer list would be compared with further series
    // colours too.
    for (std::size_t k = 0; k < equity.size(); ++k) EXPECT_EQ(figures::SERIES[k], equity[k]) << k;
    EXPECT_EQ(figures::SERIES[4], "#7030A0");
    EXPECT_EQ(figures::SERIES[5], figures::GREY);
}

TEST(EpiFigureStyle, BandsAtTheirBounds) {
    struct C {
        double v;
        std::string_view band;
    };
    // Each bound is tried together with a value 0.01 beside it, which fixes the side it belongs
    // to: 110 and 80 are still green, 50 is still yellow, and a band changes only past them.
    // Comparing with < in place of <= would turn one of these rows.
    for (const auto& c : std::vector<C>{{110.01, figures::BAND_BLUE},
                                        {110, figures::BAND_GREEN},
                                        {80, figures::BAND_GREEN},
                                        {79.99, figures::BAND_YELLOW},
                                        {50, figures::BAND_YELLOW},
                                        {49.99, figures::BAND_RED},
                                        {0, figures::BAND_RED}})
        EXPECT_EQ(figures::coverage_band(c.v), c.band) << c.v;
    // Dropout runs the other way, low being good: below zero is blue, 0 to 5 green, above 5 up to
    // 10 yellow, and beyond that red. The upper bounds 5 and 10 belong to the better band.
    for (const auto& c : std::vector<C>{{-0.01, figures::BAND_BLUE},
                                        {0, figures::BAND_GREEN},
                                        {5, figures::BAND_GREEN},
                                        {5.01, figures::BAND_YELLOW},
                                        {10, figures::BAND_YELLOW},
                                        {10.01, figures::BAND_RED}})
        EXPECT_EQ(figures::dropout_band(c.v), c.band) << c.v;
}

// The language is shared state, and this plain TEST has no fixture to restore it, so it sets
// English again itself. The checks are EXPECT and not ASSERT, so a failed one does not skip that
// last step.
TEST(EpiFigureStyle, TickTextsInTheReportLanguage) {
    i18n::set_lang("en");
    EXPECT_EQ(figures::_thousands(58181), "58,181");
    EXPECT_EQ(figures::_thousands(35.3), "35.3");
    EXPECT_EQ(figures::_thousands(0), "0");
    i18n::set_lang("fr");
    // French groups thousands with the narrow no-break space U+202F and writes a decimal comma;
    // both differ from the English texts above in bytes, not just in looks.
    EXPECT_EQ(figures::_thousands(58181), "58\u202F181");
    EXPECT_EQ(figures::_thousands(35.3), "35,3");
    i18n::set_lang("en");
}

TEST(EpiFigureStyle, ObjectiveLegendInBothLanguages) {
    i18n::set_lang("en");
    EXPECT_EQ(figures::objective_label(90.0), "Objective 90%");
    EXPECT_EQ(figures::objective_label(85), "Objective 85%");
    i18n::set_lang("fr");
    // The percent sign stands apart from the number in French and directly after it in English, so
    // the two labels differ in more than the word.
    EXPECT_EQ(figures::objective_label(85), "Objectif 85 %");
    i18n::set_lang("en");
}

// "Segoe UI" is no shipped font: the family list sets its texts exactly as
// DejaVu Sans does, on every system.
TEST(EpiFigureStyle, FamilyListLandsOnTheShippedDejaVuSans) {
    // Mixes accented letters, an em dash and the narrow space, the characters a French label is
    // likely to bring, so that the check for unknown glyphs below covers more than plain ASCII.
    const std::string text = "Couverture (%) \u2014 Complétude 58\u202F181";
    const plot::TextExtent house = plot::measure_text(text, {figures::style().font_family, 9});
    const plot::TextExtent dejavu = plot::measure_text(text, {"DejaVu Sans", 9});
    EXPECT_EQ(house.width, dejavu.width);
    EXPECT_EQ(house.height, dejavu.height);
    EXPECT_EQ(plot::unknown_glyphs(text, {figures::style().font_family, 9}), 0);
    EXPECT_EQ(figures::style().dpi, 150);
}

TEST_F(EpiFigures, CoverageBandColoursSampledFromThePicture) {
    // Values on both sides of the bounds 110, 80 and 50, with an absent one in the middle rather
    // than at the end, so that the closing up of the later bars can be seen.
    const Values values = {110, 110.01, nullopt, 80, 79.99, 50, 49.99};
    Drawn d = drawn(figures::coverage_bars_figure(names(7, "Area"), values, "Coverage"), "coverage_bands.png");
    // The absent value leaves no bar: six bars, the labels of the present ones.
    const auto ticks = d.fig->axes().xaxis().visible_ticks();
    // An ASSERT, as ticks[2] is read next. With the third area left out, "Area 4" moves up to
    // position 2, and the bars stand at 0 to 5 without a hole.
    ASSERT_EQ(ticks.size(), 6u);
    EXPECT_EQ(ticks[2].second, "Area 4");
    const std::vector<std::string_view> bands = {figures::BAND_GREEN,  figures::BAND_BLUE,   figures::BAND_GREEN,
                                                 figures::BAND_YELLOW, figures::BAND_YELLOW, figures::BAND_RED};
    const std::vector<double> heights = {110, 110.01, 80, 79.99, 50, 49.99};
    // Samples a third of the way up each bar: the highest point is 110.01 / 3 = 36.67, well inside
    // the fill and far below the objective line at 90.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(is(d.at(double(i), heights[i] / 3), bands[i])) << i;
    // No bar between two bars, nor above the bar.
    EXPECT_TRUE(is(d.at(0.5, 40), "#FFFFFF", 30));
    // The bar at 5 ends at 49.99, so 70 lies above it and still below the objective line.
    EXPECT_TRUE(is(d.at(5, 70), "#FFFFFF", 30));
    // The highest bar times 1.12 gives 123.2 here, more than the 120 that the axis has with lower
    // bars.
    EXPECT_EQ(d.fig->axes().yaxis().view_limits(), (std::pair<double, double>{0, 1.12 * 110.01}));
    // The dashed objective line at 90 in INK, beside the first bar.
    EXPECT_TRUE(d.near(0.5, 90, figures::INK, 10, 20));
}

TEST_F(EpiFigures, FigureSizesPerKind) {
    struct C {
        const char* kind;
        std::unique_ptr<plot::Figure> fig;
        double width, height;
    };
    const Series two = {{"a", Values(20, 3.0)}, {"b", Values(20, 4.0)}};
    // Filled with push_back because the figures are held by unique_ptr, and an initializer list
    // could only be copied from.
    std::vector<C> cases;
    cases.push_back({"coverage", figures::coverage_bars_figure(names(20, "A"), Values(20, 90.0), "T"), 8.4, 3.4});
    cases.push_back({"dropout", figures::dropout_bars_figure(names(10, "A"), Values(10, 4.0), "T"), 6.4, 3.4});
    cases.push_back({"months", figures::month_lines_figure(names(12, "M"), two, "T", "Y"), 9.6, 3.4});
    // Twenty categories at 8.4 would be the plain 0.42 inches each; with two series side by side a
    // category takes 0.62, hence 12.4. The months above take 0.8 each, 12 * 0.8 = 9.6, and forty
    // stacked bars reach the upper limit of 13.0.
    cases.push_back({"grouped", figures::grouped_bars_figure(names(20, "F"), two, "T", "Y"), 12.4, 3.4});
    cases.push_back({"stacked", figures::stacked_bars_figure(names(40, "D"), two, "T", "Y"), 13.0, 3.6});
    for (const auto& c : cases) {
        ASSERT_TRUE(c.fig) << c.kind;
        EXPECT_NEAR(c.fig->width(), c.width, 1e-9) << c.kind;
        EXPECT_EQ(c.fig->height(), c.height) << c.kind;
    }
}

// Tries both directions, more labels than values and more values than labels. In each case one
// pair remains, so the single tick "A" shows that neither a bar without a name nor a name without
// a bar is left.
TEST_F(EpiFigures, BarsPairLabelsAndValuesUpToTheShorterList) {
    for (const auto& [labels, values] : std::vector<std::pair<std::vector<std::string>, Values>>{
             {{"A", "B", "C"}, {50}}, {{"A"}, {50, 60, 70}}}) {
        std::vector<std::unique_ptr<plot::Figure>> figs;
        figs.push_back(figures::coverage_bars_figure(labels, values, "T"));
        figs.push_back(figures::dropout_bars_figure(labels, values, "T"));
        for (const auto& fig : figs) {
            ASSERT_TRUE(fig);
            const auto ticks = fig->axes().xaxis().visible_ticks();
            ASSERT_EQ(ticks.size(), 1u);
            EXPECT_EQ(ticks[0].second, "A");
        }
    }
}

TEST_F(EpiFigures, CoverageAxisRisesAboveTheHighestBar) {
    Drawn a = drawn(figures::coverage_bars_figure({"A", "B"}, {95, 40}, "Coverage"), "coverage_axis_95.png");
    // 95 * 1.12 is 106.4, less than the floor of 120, so the axis ends at exactly 120. In the
    // second picture 150 * 1.12 = 168 is more and takes over, compared with a small tolerance as
    // it is a computed product.
    EXPECT_EQ(a.fig->axes().yaxis().view_limits(), (std::pair<double, double>{0, 120}));
    Drawn b = drawn(figures::coverage_bars_figure({"A", "B"}, {150, 40}, "Coverage"), "coverage_axis_150.png");
    auto [low, high] = b.fig->axes().yaxis().view_limits();
    EXPECT_EQ(low, 0);
    EXPECT_NEAR(high, 168, 1e-9);
}

TEST_F(EpiFigures, NoObjectiveNoLineNorLegend) {
    Drawn d = drawn(figures::coverage_bars_figure({"A"}, {60}, "Coverage", nullopt), "coverage_no_objective.png");
    // Searches the entire picture, so it covers both the line and its legend entry. It also relies
    // on no title or label being set in a colour within 20 of INK. The picture with an objective
    // shows that the same search does find the line when there is one.
    EXPECT_FALSE(d.anywhere(figures::INK, 20));
    Drawn o = drawn(figures::coverage_bars_figure({"A"}, {60}, "Coverage", 85.0), "coverage_objective_85.png");
    EXPECT_TRUE(o.anywhere(figures::INK, 20));
}

TEST_F(EpiFigures, DropoutBandColoursSampledFromThePicture) {
    // One value per band and the bounds 5 and 10 themselves; the absent value comes last, so the
    // bars keep the positions 0 to 5 of their index.
    const Values values = {-4, 3, 5, 7, 10, 14, nullopt};
    Drawn d = drawn(figures::dropout_bars_figure(names(7, "Area"), values, "Dropout"), "dropout_bands.png");
    const std::vector<std::string_view> bands = {figures::BAND_BLUE,   figures::BAND_GREEN, figures::BAND_GREEN,
                                                 figures::BAND_YELLOW, figures::BAND_YELLOW, figures::BAND_RED};
    const std::vector<double> heights = {-4, 3, 5, 7, 10, 14};
    // A third of the height works for the negative bar too: -4 / 3 is -1.33, below zero and inside
    // the bar that hangs down.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(is(d.at(double(i), heights[i] / 3), bands[i])) << i;
    // The axis follows the bars and lines: below the negative bar, above 14.
    auto [low, high] = d.fig->axes().yaxis().view_limits();
    EXPECT_LT(low, -4);
    EXPECT_GT(high, 14);
    // The line at zero, looked for halfway between the first two bars, where no fill can hide it.
    EXPECT_TRUE(d.near(0.5, 0, "#5B6B7A", 3, 20));
}

TEST_F(EpiFigures, CategoryLabelsTurnPastTwelveBarsAndSixMonths) {
    // Turned labels take room beneath the plot area, which rises.
    auto bottom = [](const std::unique_ptr<plot::Figure>& fig) {
        fig->tight_layout();
        return fig->axes().position()[1];
    };
    const auto values = [](std::size_t n) { return Values(n, 85.0); };
    // Thirteen labels against twelve, the first count that turns against the last that does not.
    // The margin of 0.05 is 0.17 inch on a height of 3.4, so a tiny shift of the layout does not
    // pass for a turn.
    EXPECT_GT(bottom(figures::coverage_bars_figure(names(13, "Health area"), values(13), "C")),
              bottom(figures::coverage_bars_figure(names(12, "Health area"), values(12), "C")) + 0.05);
    EXPECT_GT(bottom(figures::dropout_bars_figure(names(13, "Health area"), values(13), "D")),
              bottom(figures::dropout_bars_figure(names(12, "Health area"), values(12), "D")) + 0.05);
    const auto series = [](std::size_t n) { return Series{{"A", Values(n, 4.0)}}; };
    EXPECT_GT(bottom(figures::grouped_bars_figure(names(13, "Facility"), series(13), "G", "Doses")),
              bottom(figures::grouped_bars_figure(names(12, "Facility"), series(12), "G", "Doses")) + 0.05);
    EXPECT_GT(bottom(figures::stacked_bars_figure(names(13, "District"), series(13), "S", "Areas")),
              bottom(figures::stacked_bars_figure(names(12, "District"), series(12), "S", "Areas")) + 0.05);
    // Lines turn their labels earlier, at seven months, and the shift asked for is smaller: 0.02
    // of the height.
    EXPECT_GT(bottom(figures::month_lines_figure(names(7, "September"), series(7), "M", "Doses")),
              bottom(figures::month_lines_figure(names(6, "September"), series(6), "M", "Doses")) + 0.02);
}

TEST_F(EpiFigures, MonthLineGapsLoneMarkerAndKeptColourSlot) {
    const std::vector<std::string> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun"};
    // The first series has a name but no value at all. If it were dropped before the colours are
    // given out, "2026" would be drawn in the first colour instead of the second.
    const Series series = {{"2025", {nullopt, nullopt, nullopt, nullopt, nullopt, nullopt}},
                           {"2026", {10, nullopt, 30, nullopt, 50, 60}}};
    Drawn d = drawn(figures::month_lines_figure(months, series, "Penta 3", "Doses"), "month_gaps.png");
    const std::string_view yellow = figures::SERIES[1];
    // The series without a value keeps its slot: the other is yellow, and
    // nothing is red.
    EXPECT_FALSE(d.anywhere(figures::BAND_RED, 40));
    EXPECT_TRUE(is(d.at(4, 50), yellow, 40));
    // A line from May to June, none from January to March across the gap
    // (nor down to zero), a lone marker in March.
    EXPECT_TRUE(d.near(4.5, 55, yellow, 1));
    // A line straight from January's 10 to March's 30 would pass through (0.5, 15) and (1, 20),
    // and an absent February read as zero would put a point at (1, 0). These three probes rule out
    // both readings.
    EXPECT_FALSE(d.near(0.5, 15, yellow, 3));
    EXPECT_FALSE(d.near(1, 20, yellow, 3));
    EXPECT_FALSE(d.near(1, 0, yellow, 3));
    EXPECT_TRUE(is(d.at(2, 30), yellow, 40));
    // Just beside the March marker and, below, halfway to May: (2.5, 40) lies on the line that
    // would join 30 and 50 across the missing April.
    EXPECT_FALSE(d.near(2.3, 30, yellow, 2));
    EXPECT_FALSE(d.near(2.5, 40, yellow, 3));
}

TEST_F(EpiFigures, MonthLinesPadAShortSeriesAndDropTheSurplus) {
    const std::vector<std::string> months = {"Jan", "Feb", "Mar", "Apr"};
    // Four months with one series of two values and one of five. The missing months count as
    // absent, not as zero or as the last value repeated: no line goes on at 20 past February.
    const Series series = {{"short", {10, 20}}, {"long", {5, 5, 5, 5, 900}}};
    Drawn d = drawn(figures::month_lines_figure(months, series, "Padded", "Doses"), "month_padded.png");
    EXPECT_TRUE(d.near(0.5, 15, figures::SERIES[0], 1));
    EXPECT_FALSE(d.near(2, 20, figures::SERIES[0], 3));
    // The fifth value is not drawn and does not stretch the axis.
    EXPECT_LT(d.fig->axes().yaxis().view_limits().second, 30);
}

TEST_F(EpiFigures, YearLinesInTheOrderOfTheMap) {
    const std::vector<std::string> months = {"Jan", "Feb", "Mar"};
    Series by_year;
    // Five flat lines at 10, 30, 50, 70 and 90, so a sample at any month tells the series apart by
    // height alone. They are set in rising order of year, which the colours then have to follow.
    for (int y = 0; y < 5; ++y) by_year.set(std::to_string(2022 + y), {10.0 + 20 * y, 10.0 + 20 * y, 10.0 + 20 * y});
    figures::Figures set("Dunor", "2026Q1", "year_lines");
    auto png = set.year_lines(months, by_year, "Penta 3 across years", "Doses");
    ASSERT_TRUE(png);
    Drawn d = drawn(figures::month_lines_figure(months, by_year, "Penta 3 across years", "Doses"), "year_lines.png");
    // The picture written by the numbered set equals, byte for byte, the one drawn and saved
    // directly, so what the other tests sample from such figures also holds for the set's output.
    EXPECT_EQ(read_file(*png), read_file(out_dir() / "charts" / "year_lines.png"));
    for (int y = 0; y < 5; ++y) EXPECT_TRUE(is(d.at(1, 10.0 + 20 * y), figures::SERIES[std::size_t(y)], 40)) << y;
    EXPECT_FALSE(set.year_lines(months, {{"2021", {nullopt, nullopt, nullopt}}}, "T", "Doses"));
    EXPECT_FALSE(set.month_lines({}, by_year, "T", "Doses"));
    EXPECT_FALSE(set.month_lines(months, {}, "T", "Doses"));
    // The three refused calls above took no number: the count is still that of the one picture
    // saved.
    EXPECT_EQ(set.count(), 1);
}

TEST_F(EpiFigures, FrenchValueTicksGroupWithTheNarrowSpace) {
    i18n::set_lang("fr");
    const std::vector<std::string> months = {"janv.", "févr.", "mars"};
    auto fig = figures::month_lines_figure(months, {{"Penta 1", {58181, 41000, 12500}}}, "Doses", "Doses");
    ASSERT_TRUE(fig);
    // The ticks are read after the layout, and each text is compared with fnum of its own
    // position. The flag then makes sure that at least one tick was large enough to be grouped,
    // without which the loop would prove little.
    fig->tight_layout();
    bool grouped = false;
    for (const auto& [at, label] : fig->axes().yaxis().visible_ticks()) {
        EXPECT_EQ(label, i18n::fnum(at));
        grouped = grouped || label.find("\u202F") != std::string::npos;
    }
    EXPECT_TRUE(grouped);
    i18n::set_lang("en");
    // Values below one need ticks with decimals. Finding "0.1" among them shows that the texts are
    // not rounded to whole numbers on a small scale.
    auto small = figures::grouped_bars_figure({"A", "B"}, {{"x", {0.1, 0.35}}}, "Rate", "Rate");
    small->tight_layout();
    bool decimal = false;
    for (const auto& [at, label] : small->axes().yaxis().visible_ticks()) {
        EXPECT_EQ(label, i18n::fnum(at));
        decimal = decimal || label == "0.1";
    }
    EXPECT_TRUE(decimal);
}

TEST_F(EpiFigures, GroupedBarsSlotsAroundEachTick) {
    const std::vector<std::string> cats = {"CSI A", "CSI B", "CSI C"};
    Series four;
    for (int k = 0; k < 4; ++k) four.set("Antigen " + std::to_string(k), {40, 40, 40});
    Drawn d = drawn(figures::grouped_bars_figure(cats, four, "Doses", "Doses"), "grouped_four.png");
    // A group is 0.8 wide around its tick, so four series get 0.2 each and their centres lie at i
    // - 0.3, i - 0.1, i + 0.1 and i + 0.3. Half the value, 20 of 40, is a point well inside each
    // bar.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(is(d.at(i - 0.3 + 0.2 * k, 20), figures::SERIES[std::size_t(k)])) << i << " " << k;
    // One series: a bar 0.8 wide centred on its tick, 0.2 between groups.
    Drawn one = drawn(figures::grouped_bars_figure(cats, {{"BCG", {40, 40, 40}}}, "Doses", "Doses"),
                      "grouped_one.png");
    // The bar reaches from 0.6 to 1.4, so 0.63 and 1.37 are just inside its edges, and 1.5 is the
    // middle of the gap to the next bar, which starts at 1.6.
    EXPECT_TRUE(is(one.at(1 - 0.37, 20), figures::SERIES[0]));
    EXPECT_TRUE(is(one.at(1 + 0.37, 20), figures::SERIES[0]));
    EXPECT_TRUE(is(one.at(1.5, 20), "#FFFFFF", 30));
}

TEST_F(EpiFigures, GroupedBarsAbsentValuesAndTheEmptySlot) {
    const std::vector<std::string> cats = {"CSI A", "CSI B"};
    const Series series = {{"Penta 1", {30, nullopt}}, {"Penta 2", {nullopt, nullopt}}, {"Penta 3", {20, 25}}};
    Drawn d = drawn(figures::grouped_bars_figure(cats, series, "Doses", "Doses"), "grouped_empty_slot.png");
    // Three slots of 0.267 each, counted with the series that has no value. Slot centres lie at
    // -0.267, 0 and 0.267 from the tick; with only two slots counted, the tick itself would be the
    // border between two bars instead of an empty place.
    const double w = 0.8 / 3;
    EXPECT_TRUE(is(d.at(0 - 0.4 + w * 0.5, 10), figures::SERIES[0]));
    EXPECT_TRUE(is(d.at(1 - 0.4 + w * 0.5, 10), "#FFFFFF", 30));  // absent: no bar
    EXPECT_TRUE(is(d.at(0, 10), "#FFFFFF", 30));                  // the middle slot stays empty
    EXPECT_TRUE(is(d.at(1 - 0.4 + w * 2.5, 10), figures::SERIES[2]));
    // Neither bars nor a legend entry in yellow.
    EXPECT_FALSE(d.anywhere(figures::SERIES[1], 40));
}

TEST_F(EpiFigures, SeventhSeriesTakesTheFirstColourAgain) {
    Series seven;
    for (int k = 0; k < 7; ++k) seven.set("S" + std::to_string(k), {50});
    Drawn d = drawn(figures::grouped_bars_figure({"One"}, seven, "Seven", "Doses"), "grouped_seven.png");
    // Seven slots of 0.114; the centre of the last is -0.4 + 0.114 * 6.5 = 0.343. The colours go
    // round after six, so index 6 reads colour 0 again.
    const double w = 0.8 / 7;
    for (int k = 0; k < 7; ++k)
        EXPECT_TRUE(is(d.at(-0.4 + w * (k + 0.5), 25), figures::SERIES[std::size_t(k) % 6])) << k;
    EXPECT_TRUE(is(d.at(-0.4 + w * 6.5, 25), figures::BAND_RED));
}

TEST_F(EpiFigures, GroupedAndStackedNothingToDraw) {
    figures::Figures set("Dunor", "2026Q1", "nothing_to_draw");
    EXPECT_FALSE(set.grouped_bars({}, {{"A", {1}}}, "T", "Y"));
    EXPECT_FALSE(set.grouped_bars({"A"}, {}, "T", "Y"));
    // Asks for chart data as well: a figure with nothing to draw must leave neither a picture nor
    // a data file, which the empty folder below confirms.
    EXPECT_FALSE(set.grouped_bars({"A", "B"}, {{"x", {nullopt, nullopt}}, {"y", {}}}, "T", "Y", true));
    // Stacked bars treat zeros like absent values, since a stack of nothing but zeros shows no
    // segment. Grouped bars do not: there a zero counts as something to report.
    EXPECT_FALSE(set.stacked_bars({"A", "B"}, {{"x", {0, nullopt}}, {"y", {0, 0}}}, "T", "Y"));
    EXPECT_FALSE(set.stacked_bars({}, {{"x", {1}}}, "T", "Y"));
    EXPECT_FALSE(set.coverage_bars({"A", "B"}, {nullopt, nullopt}, "T"));
    EXPECT_FALSE(set.dropout_bars({"A"}, {}, "T"));
    EXPECT_EQ(set.count(), 0);
    EXPECT_EQ(folder_names(set.folder()), std::vector<std::string>{});
    // A lone zero is a value: a bar of no height, numbered and saved, with a legend.
    Drawn legend_only = drawn(figures::grouped_bars_figure({"A", "B"}, {{"x", {0, nullopt}}}, "T", "Y"),
                              "grouped_lone_zero.png");
    // The bar has no height, so this colour can only come from the legend.
    EXPECT_TRUE(legend_only.anywhere(figures::SERIES[0]));
    auto zero = set.grouped_bars({"A", "B"}, {{"x", {0, nullopt}}}, "T", "Y");
    ASSERT_TRUE(zero);
    // The number is 01 although eight calls came before it, as a refused call leaves the count
    // alone.
    EXPECT_EQ(zero->filename(), "fig01.png");
    EXPECT_EQ(set.count(), 1);
}

TEST_F(EpiFigures, StackedSegmentsCountsAndLegend) {
    const std::vector<std::string> districts = {"Dunor", "Hollin"};
    const Series bands = {{"< 50%", {3, 1}}, {"50-79%", {0, 2}}, {"80-110%", {5, 4}}, {"> 110%", {0, 0}}};
    // Sampled beside the middle of the bar, at 0.25, because the counts are written at the middle
    // and their glyphs would disturb the fill.
    Drawn d = drawn(figures::stacked_bars_figure(districts, bands, "Equity", "Health areas"), "stacked_equity.png");
    // Dunor: 3 red from 0, 5 green from 3; the labels at 1.5 and 5.5.
    EXPECT_TRUE(is(d.at(0.25, 1.5), figures::SERIES[0]));
    EXPECT_TRUE(is(d.at(0.25, 5.5), figures::SERIES[2]));
    EXPECT_TRUE(is(d.at(0.25, 8.3), "#FFFFFF", 30));
    // The label sits at the middle of its segment: 3 / 2 = 1.5 for red, and 3 + 5 / 2 = 5.5 for
    // green. The wide tolerance allows for the blended edges of small digits.
    EXPECT_TRUE(d.near(0, 1.5, "#17324D", 4, 60));
    EXPECT_TRUE(d.near(0, 5.5, "#17324D", 4, 60));
    // No label for the empty bands at the boundary of the two segments.
    EXPECT_FALSE(d.near(0, 3.0, "#17324D", 6, 60));
    // Hollin: 1 red, 2 yellow, 4 green.
    EXPECT_TRUE(is(d.at(1.25, 2), figures::SERIES[1]));
    EXPECT_TRUE(is(d.at(1.25, 5), figures::SERIES[2]));
    EXPECT_GE(d.fig->axes().yaxis().view_limits().second, 8);
    // The band without an area in any district is in the legend all the same.
    EXPECT_TRUE(d.anywhere(figures::SERIES[3]));
}

TEST_F(EpiFigures, StackedPadsAShortSeriesAndDropsTheSurplus) {
    Drawn d = drawn(figures::stacked_bars_figure({"A", "B"}, {{"x", {4}}, {"y", {2, 3, 50}}}, "S", "Areas"),
                    "stacked_padded.png");
    // "x" has no value for B, so B's stack begins with "y" at zero and 1.5 is the middle of its 3.
    // The surplus 50 would have pushed the axis far beyond 10; the highest stack drawn is A's 4 +
    // 2 = 6.
    EXPECT_TRUE(is(d.at(1.25, 1.5), figures::SERIES[1]));
    EXPECT_LT(d.fig->axes().yaxis().view_limits().second, 10);
}

// The folder every run of one report, scope and period numbers its own
// folder in.
fs::path common_of(const figures::Figures& set) { return set.folder().parent_path(); }

TEST_F(EpiFigures, RunFolderAfterTheStemOrScopeAndPeriod) {
    const fs::path root = out_dir();
    // Without a stem the name is scope and period joined by an underscore, with the space in the
    // scope replaced as well. A stem, where given, is used instead of both.
    EXPECT_EQ(common_of(figures::Figures("North Ridge", "2024Q1")), root / "North_Ridge_2024Q1");
    EXPECT_EQ(common_of(figures::Figures("REGION", "2024Q1")), root / "REGION_2024Q1");
    EXPECT_EQ(common_of(figures::Figures("REGION", "2026Q1", "FIXTURE_LM_EPI_REGION_2026Q1_microplan_en")),
              root / "FIXTURE_LM_EPI_REGION_2026Q1_microplan_en");
    // English and French runs of one period draw into folders of their own.
    EXPECT_NE(common_of(figures::Figures("Dunor", "2026Q1", "LM_EPI_Dunor_2026Q1_microplan_en")),
              common_of(figures::Figures("Dunor", "2026Q1", "LM_EPI_Dunor_2026Q1_microplan_fr")));
    // A scope that names another folder stays a name inside the figure folder.
    for (const char* scope : {"../x", "a/b", "..\\x", ".."}) {
        figures::Figures set(scope, "2026Q1");
        EXPECT_EQ(common_of(set).parent_path(), root) << scope;
        EXPECT_TRUE(fs::is_directory(set.folder())) << scope;
    }
    // The stem ".." becomes two underscores, a plain name, and does not lead up to the parent.
    EXPECT_EQ(common_of(figures::Figures("..", "", "..")), root / "__");
}

TEST_F(EpiFigures, NoSetDeletesPicturesOutsideItsFolder) {
    config::Folders f = config::folders();
    f.FIGURES = out_dir() / "nested" / "figures";
    config::set_folders(f);
    // Placed one level above the figure folder, under a name that a new set deletes. Taken
    // literally, the stem ".." would make this very folder the one to clear.
    const fs::path outside = out_dir() / "nested" / "fig01.png";
    fs::create_directories(outside.parent_path());
    corvane::base::write_file_atomic(outside, "kept");
    for (const char* stem : {"..", "../..", "..\\.."}) {
        figures::Figures set("Dunor", "2026Q1", stem);
        EXPECT_EQ(common_of(set).parent_path(), f.FIGURES) << stem;
    }
    EXPECT_EQ(read_file(outside), "kept");
}

TEST_F(EpiFigures, AFolderThatCannotBeMadeStopsTheSet) {
    // A plain file stands where a parent folder would be needed, so the folder cannot be created
    // on any system. The constructor throws, and a report does not go on with a set that has
    // nowhere to write.
    const fs::path file = out_dir() / "not_a_folder";
    corvane::base::write_file_atomic(file, "x");
    config::Folders f = config::folders();
    f.FIGURES = file / "figures";
    config::set_folders(f);
    EXPECT_THROW(figures::Figures("Dunor", "2026Q1"), fs::filesystem_error);
}

TEST_F(EpiFigures, NewSetDeletesEarlierPicturesAndChartData) {
    const fs::path common = out_dir() / "LM_EPI_Hollin_2026Q1_microplan_en";
    // Takes away what an earlier run of this test left, so that the exact listing below depends on
    // this run alone.
    corvane::base::remove_tree(common, ignored_);
    // What a run of the earlier layout drew straight into the folder.
    fs::create_directories(common / "fig09.json");  // a folder, not a file: kept
    // The first three are numbered pictures or chart data and go, three digits included. The
    // others only resemble them: "figure.txt" has no number, "notes.png" another name, and
    // "old_fig01.png" does not begin with "fig".
    for (const char* name : {"fig01.png", "fig02.json", "fig100.png", "figure.txt", "notes.png", "old_fig01.png"})
        corvane::base::write_file_atomic(common / name, "x");
    figures::Figures set("Hollin", "2026Q1", "LM_EPI_Hollin_2026Q1_microplan_en");
    EXPECT_EQ(common_of(set), common);
    EXPECT_EQ(set.count(), 0);
    EXPECT_EQ(folder_names(set.folder()), std::vector<std::string>{});
    const std::string own = corvane::base::path_text(set.folder().filename());
    // The run's own folder and its lock file now stand beside what was kept. The list is in sorted
    // order, so it also relies on the folder's name sorting before "fig09.json".
    EXPECT_EQ(folder_names(common), (std::vector<std::string>{own, own + ".lock", "fig09.json", "figure.txt",
                                                               "notes.png", "old_fig01.png"}));
    auto png = set.coverage_bars({"A"}, {90}, "T");
    ASSERT_TRUE(png);
    EXPECT_EQ(*png, set.folder() / "fig01.png");
    EXPECT_EQ(set.count(), 1);
    // The config's folder is read when the set is made.
    config::Folders f = config::folders();
    // A set made after the change goes to the new root, under scope and period since this one has
    // no stem.
    f.FIGURES = out_dir() / "rebound";
    config::set_folders(f);
    EXPECT_EQ(common_of(figures::Figures("Hollin", "2026Q1")), out_dir() / "rebound" / "Hollin_2026Q1");
}

// Two runs of one report, scope and period at the same time (the window's
// and a command line's): the second neither clears nor replaces the
// pictures of the first, which its document still has to read.
TEST_F(EpiFigures, TwoRunsOfOneReportAtOnceKeepTheirOwnPictures) {
    figures::Figures first("Dunor", "2026Q1", "LM_EPI_Dunor_2026Q1_microplan_at_once");
    const auto a = first.coverage_bars({"A", "B"}, {95, 40}, "First");
    ASSERT_TRUE(a);
    // The bytes are kept in memory before the second set exists, to be compared after both have
    // drawn. The first set stays alive throughout and so still holds its folder.
    const std::string drawn = read_file(*a);
    figures::Figures second("Dunor", "2026Q1", "LM_EPI_Dunor_2026Q1_microplan_at_once");
    EXPECT_NE(second.folder(), first.folder());
    EXPECT_EQ(common_of(second), common_of(first));
    ASSERT_TRUE(fs::exists(*a)) << "the second run cleared the first's picture";
    const auto b = second.coverage_bars({"A"}, {60}, "Second");
    ASSERT_TRUE(b);
    // Numbering starts afresh in each run's folder, so both pictures have the same file name and
    // only the folder keeps them apart.
    EXPECT_EQ(b->filename(), "fig01.png");
    EXPECT_NE(*b, *a);
    EXPECT_EQ(read_file(*a), drawn) << "the second run replaced the first's picture";
    EXPECT_EQ(folder_names(first.folder()), std::vector<std::string>{"fig01.png"});
    EXPECT_EQ(folder_names(second.folder()), std::vector<std::string>{"fig01.png"});
}

// Folders do not pile up: a run removes the folders of earlier runs that no
// run holds any longer, once they have settled; a folder a run still holds,
// and one its run may have made a moment ago, stay.
TEST_F(EpiFigures, AnEarlierRunsFolderGoesOnceNoRunHoldsIt) {
#ifdef _WIN32
    // The folders are aged by setting their time, which the Windows build's
    // std::filesystem cannot do on a folder; HeldFolder's own tests hold the
    // same rules there.
    GTEST_SKIP() << "a folder's time cannot be set through std::filesystem on Windows";
#endif
    const std::string stem = "LM_EPI_Dunor_2026Q1_microplan_sweep";
    corvane::base::remove_tree(out_dir() / stem, ignored_);
    // Moves a folder's time back by an hour, to make it look settled without waiting. It has to
    // come after the last picture is written, as a new file in the folder sets its time again.
    const auto settle = [](const fs::path& folder) {
        fs::last_write_time(folder, fs::last_write_time(folder) - std::chrono::hours(1));
    };
    fs::path ended, recent;
    {
        figures::Figures run("Dunor", "2026Q1", stem);
        ASSERT_TRUE(run.coverage_bars({"A"}, {90}, "T"));
        ended = run.folder();
    }
    settle(ended);
    figures::Figures holding("Dunor", "2026Q1", stem);
    ASSERT_TRUE(holding.coverage_bars({"A"}, {90}, "T"));
    // Aged although still held, so that later only the hold, and not a recent time, can be what
    // keeps this folder.
    settle(holding.folder());
    // Making a new set does not remove the earlier folder, although it is released and old. That
    // waits for clear_others, so the pictures of the last report survive until the new run asks
    // for it.
    EXPECT_TRUE(fs::exists(ended)) << "a run took the pictures of the report it has not yet replaced";
    holding.clear_others();
    EXPECT_FALSE(fs::exists(ended)) << "an ended run's folder stayed";
    EXPECT_FALSE(fs::exists(corvane::base::held_folder_lock(ended)));
    {
        // The opposite case to the folder above: released, but not aged. Its recent time alone has
        // to keep it.
        figures::Figures run("Dunor", "2026Q1", stem);
        recent = run.folder();
    }
    figures::Figures next("Dunor", "2026Q1", stem);
    next.clear_others();
    EXPECT_TRUE(fs::exists(holding.folder() / "fig01.png")) << "a held folder was removed";
    EXPECT_TRUE(fs::is_directory(recent)) << "a folder of a moment ago was removed";
    // Numbers are not given again while a report may link to them.
    EXPECT_NE(next.folder(), ended);
    const std::string common = corvane::base::path_text(out_dir() / stem);
    // The folders of holding, recent and next, each with its lock file, make six entries; the
    // ended run's folder and lock are both gone.
    EXPECT_EQ(folder_names(out_dir() / stem).size(), 6u) << common;  // three folders and their locks
}

TEST_F(EpiFigures, HundredFiguresWithoutHolesAt150Dpi) {
    figures::Figures set("Dunor", "2025", "hundred");
    std::vector<fs::path> written;
    for (int k = 0; k < 100; ++k) {
        auto png = set.coverage_bars({"Penta 1"}, {double(40 + k)}, "Coverage");
        ASSERT_TRUE(png) << k;
        written.push_back(*png);
        // Nothing to draw takes no number.
        EXPECT_FALSE(set.coverage_bars({"Penta 1"}, {nullopt}, "Coverage"));
        EXPECT_EQ(set.count(), k + 1);
    }
    EXPECT_EQ(written.front().filename(), "fig01.png");
    EXPECT_EQ(written[8].filename(), "fig09.png");
    EXPECT_EQ(written[11].filename(), "fig12.png");
    EXPECT_EQ(written.back().filename(), "fig100.png");
    std::vector<std::string> expected;
    // Numbers are padded to two digits and simply grow to three at 100. The list is then sorted by
    // character, as folder_names does, since "fig100.png" does not come last that way.
    for (int k = 1; k <= 100; ++k) expected.push_back((k < 10 ? "fig0" : "fig") + std::to_string(k) + ".png");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder_names(set.folder()), expected);
    const plot::PngInfo info = plot::png_info(written.back());
    ASSERT_TRUE(info.dpi);
    // PNG stores the resolution as whole pixels per metre, so 150 dots per inch cannot be exact:
    // 5906 per metre reads back as 150.01.
    EXPECT_NEAR(*info.dpi, 150, 0.05);
}

TEST_F(EpiFigures, OneCallGivesIdenticalBytes) {
    figures::Figures set("Dunor", "2026Q1", "identical");
    const Series series = {{"Complétude", {81.5, nullopt, 40}}, {"Promptitude", {70, 65, nullopt}}};
    const std::vector<std::string> cats = {"Dunor", "Hollin", "Mirebank"};
    // The same call twice gives two files with different numbers, so equal bytes also mean that
    // neither the file's name nor the time of writing gets into the picture.
    auto a = set.grouped_bars(cats, series, "Complétude et promptitude", "%");
    auto b = set.grouped_bars(cats, series, "Complétude et promptitude", "%");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(read_file(*a), read_file(*b));
    auto c = set.stacked_bars(cats, series, "S", "Y");
    auto e = set.stacked_bars(cats, series, "S", "Y");
    ASSERT_TRUE(c && e);
    EXPECT_EQ(read_file(*c), read_file(*e));
}

TEST_F(EpiFigures, ChartDataByteForByte) {
    figures::Figures set("REGION", "2026Q1", "chart_data");
    const std::vector<std::string> cats = {"Dunor", "Hollin", "Mirebank"};
    const Series series = {{"Complétude", {81.5, nullopt, 40}}, {"Promptitude", {nullopt, nullopt, nullopt}}};
    auto plain = set.grouped_bars(cats, series, "Completeness", "%");
    ASSERT_TRUE(plain);
    // Chart data is written on request only; the first picture was drawn without asking for it and
    // has none. The data file of the second then shares its number, 02, and not a count of its
    // own.
    EXPECT_FALSE(fs::exists(set.folder() / "fig01.json"));
    auto png = set.grouped_bars(cats, series, "Completeness", "%", true);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->filename(), "fig02.png");
    EXPECT_EQ(figures::chart_data_path(*png), set.folder() / "fig02.json");
    // Absent values are written as null and whole ones without a decimal point, accents stay as
    // they are, and the series without any value is listed though it is not drawn.
    EXPECT_EQ(read_file(set.folder() / "fig02.json"),
              "{\"categories\": [\"Dunor\", \"Hollin\", \"Mirebank\"], \"series\": {\"Complétude\": [81.5, null, 40], "
              "\"Promptitude\": [null, null, null]}, \"title\": \"Completeness\", \"ylabel\": \"%\"}");
    // Every value, also past the last category; quotes and backslashes escaped.
    EXPECT_EQ(figures::chart_data({"A \"1\""}, {{"x\\y", {12, 93.5, 1e-05}}}, "T\u00E9", ""),
              "{\"categories\": [\"A \\\"1\\\"\"], \"series\": {\"x\\\\y\": [12, 93.5, 1e-05]}, \"title\": "
              "\"T\u00E9\", \"ylabel\": \"\"}");
}

TEST_F(EpiFigures, ChartDataThatCannotBeWrittenLeavesThePictureAlone) {
    figures::Figures set("REGION", "2026Q1", "chart_data_unwritable");
    // A folder where the chart-data file would go: it cannot be replaced.
    fs::create_directories(set.folder() / "fig01.json");
    auto png = set.grouped_bars({"A"}, {{"x", {3}}}, "T", "Y", true);
    ASSERT_TRUE(png);
    EXPECT_EQ(*png, set.folder() / "fig01.png");
    EXPECT_TRUE(fs::is_directory(set.folder() / "fig01.json"));
    EXPECT_TRUE(fs::is_empty(set.folder() / "fig01.json"));
    // The listing also shows that the failed write left no temporary file behind.
    EXPECT_EQ(folder_names(set.folder()), (std::vector<std::string>{"fig01.json", "fig01.png"}));
}

// Counts read from zero, and counts of health areas step by whole numbers:
// two close figures of one month do not fill the chart's height, and a
// district's few areas are not counted in halves.
TEST(EpiFiguresAxes, CountsFromZeroInWholeSteps) {
    // The two values lie 25 apart and far from zero, where an axis fitted closely to them would
    // start well above it.
    const Series years{{"2025", {154.0}}, {"2026", {179.0}}};
    const auto lines = figures::month_lines_figure({"January"}, years, "Penta 3", "Doses");
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->axes().yaxis().view_limits().first, 0.0);

    // One stack of 1 + 2 + 1 = 4 areas, low enough for steps of a half to be tempting. At least
    // two ticks are required first, so that the loop cannot pass on an empty axis.
    const Series bands{{"0-49", {1.0}}, {"50-79", {2.0}}, {"80-100", {1.0}}};
    const auto bars = figures::stacked_bars_figure({"Dunor"}, bands, "Equity", "Areas");
    ASSERT_TRUE(bars);
    const auto ticks = bars->axes().yaxis().visible_ticks();
    ASSERT_GE(ticks.size(), 2u);
    for (const auto& [value, label] : ticks) EXPECT_EQ(value, std::round(value)) << label;
}
