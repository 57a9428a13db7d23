// Header widths of fixed tables: no header breaks inside a word.
#include <gtest/gtest.h>

#include <numeric>

#include "base/error.hpp"
#include "office/column_fit.hpp"

namespace {

using corvane::office::fit_headers;
using corvane::office::longest_word;
using corvane::office::text_measurer;
using corvane::office::TextFont;

double sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

struct FitCase {
    const char* name;
    std::vector<std::string> headers;
    std::vector<double> widths;  // points
    double size;                 // the header font size asked
    bool steps_down;             // whether the size must step down
};

const FitCase kCases[] = {
    {"wide enough already", {"Rank", "Facility", "Positivity rate"}, {40, 150, 90}, 8.5, false},
    // The scorecard's six columns at 8.5 pt: "completeness" and
    // "Proportional" do not fit 50 pt, the facility column gives way.
    {"the others give way",
     {"Rank", "Facility", "MAR completeness", "MAR promptness", "Positivity rate", "Proportional morbidity",
      "Proportional mortality", "Severe cases"},
     {31, 147, 51, 51, 51, 51, 51, 51},
     8.5,
     false},
    {"the font steps down", {"Proportional", "Proportional", "Proportional"}, {50, 50, 50}, 11, true},
};

TEST(ColumnFit, NoHeaderBreaksInsideAWord) {
    const auto& m = text_measurer();
    for (const FitCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const TextFont font{"Calibri", c.size, true};
        const auto fit = fit_headers(m, c.headers, c.widths, font, 9);
        ASSERT_EQ(fit.widths.size(), c.widths.size());
        EXPECT_TRUE(fit.fits);
        EXPECT_NEAR(sum(fit.widths), sum(c.widths), 1e-6);
        EXPECT_EQ(fit.size < c.size, c.steps_down);
        const TextFont set{"Calibri", fit.size, true};
        for (std::size_t i = 0; i < c.headers.size(); ++i)
            EXPECT_GE(fit.widths[i], longest_word(m, c.headers[i], set) + 9) << c.headers[i];
        if (!c.steps_down && fit.widths == c.widths) continue;
        // A column that was wide enough is never made wider.
        for (std::size_t i = 0; i < c.widths.size(); ++i) {
            if (c.widths[i] >= longest_word(m, c.headers[i], set) * 1.03 + 10) {
                EXPECT_LE(fit.widths[i], c.widths[i] + 1e-9);
            }
        }
    }
}

TEST(ColumnFit, TooNarrowAtEverySize) {
    const auto& m = text_measurer();
    const auto fit = fit_headers(m, {"Incoherence", "Incoherence"}, {20, 20}, TextFont{"Calibri", 8, true}, 2, 6);
    EXPECT_FALSE(fit.fits);
    EXPECT_EQ(fit.size, 6.0);
    EXPECT_NEAR(sum(fit.widths), 40, 1e-9);
    EXPECT_THROW(fit_headers(m, {"a"}, {1, 2}, TextFont{}, 0), corvane::base::ValueError);
}

TEST(ColumnFit, LongestWord) {
    const auto& m = text_measurer();
    const TextFont f{"Calibri", 10, false};
    EXPECT_DOUBLE_EQ(longest_word(m, "a Proportional b", f), m.width("Proportional", f));
    EXPECT_DOUBLE_EQ(longest_word(m, "", f), 0.0);
}

}  // namespace

namespace {

// Body cells as well as headers: each column holds the widest word of any
// of its cells; a short row leaves its last cells out; the table keeps its
// width; a row longer than the columns is refused.
TEST(ColumnFit, EveryCellOfAColumnCounts) {
    using corvane::office::fit_cells;
    const auto& m = text_measurer();
    const TextFont font{"Calibri", 8, true};
    const std::vector<std::vector<std::string>> rows{
        {"HD", "Doses", "Rate"}, {"LOWMARCH", "47,785.20", "82.9%"}, {"Ash Vale"}, {"Dunor", "9"}};
    const std::vector<double> widths{40, 40, 100};
    const auto fit = fit_cells(m, rows, widths, font, 10.8, 6);
    EXPECT_TRUE(fit.fits);
    EXPECT_DOUBLE_EQ(fit.size, 8);
    EXPECT_NEAR(sum(fit.widths), 180, 1e-6);
    EXPECT_GE(fit.widths[0], longest_word(m, "LOWMARCH", font) + 10.8);
    EXPECT_GE(fit.widths[1], longest_word(m, "47,785.20", font) + 10.8);
    EXPECT_LT(fit.widths[2], 100) << "the column with room to spare gives way";

    // The same figures in a narrower table: the size steps down until they fit.
    const auto narrow = fit_cells(m, rows, {36, 36, 36}, font, 10.8, 5);
    EXPECT_TRUE(narrow.fits);
    EXPECT_LT(narrow.size, 8);
    const TextFont smaller{"Calibri", narrow.size, true};
    EXPECT_GE(narrow.widths[1], longest_word(m, "47,785.20", smaller) + 10.8);

    EXPECT_THROW(fit_cells(m, {{"a", "b", "c", "d"}}, widths, font, 10.8), corvane::base::ValueError);
}

// The columns whose cells wrap take the room the others leave, each what
// it lacks when there is enough, a share of it when there is not; nothing
// moves when no cell wraps, and the table keeps its width.
TEST(ColumnFit, WrappedCellsTakeTheRoomOthersLeave) {
    using corvane::office::fit_cells;
    using corvane::office::widen_wrapped;
    const auto& m = text_measurer();
    const TextFont font{"Calibri", 8, true};
    const std::string name = "Lower Kelron Integrated Health Centre";
    const std::vector<std::vector<std::string>> rows{{"Health facility", "BCG", "MR 1"}, {name, "Y", "Y"}};
    const double padding = 5.4;
    const double line = m.width(name, font) * 1.03 + 1 + padding;
    struct Case {
        const char* what;
        std::vector<double> widths;
        bool whole;  // the name then stands on one line
    };
    for (const Case& c : {Case{"room enough", {100, 100, 100}, true}, Case{"too little room", {60, 60, 60}, false}}) {
        auto fit = fit_cells(m, rows, c.widths, font, padding);
        const auto before = fit.widths;
        widen_wrapped(m, rows, fit, font, padding);
        EXPECT_NEAR(sum(fit.widths), sum(c.widths), 1e-6) << c.what;
        EXPECT_GT(fit.widths[0], before[0]) << c.what;
        EXPECT_EQ(fit.widths[0] >= line - 1e-6, c.whole) << c.what;
        for (std::size_t i = 1; i < 3; ++i) {
            EXPECT_LT(fit.widths[i], before[i]) << c.what;
            EXPECT_GE(fit.widths[i], m.width(rows[0][i], font) * 1.03 + 1 + padding - 1e-6) << c.what;
        }
    }
    const std::vector<std::vector<std::string>> short_cells{{"HD", "Doses"}, {"Dunor", "9"}};
    auto fit = fit_cells(m, short_cells, {60, 60}, font, padding);
    widen_wrapped(m, short_cells, fit, font, padding);
    EXPECT_EQ(fit.widths, (std::vector<double>{60, 60}));
}

}  // namespace
