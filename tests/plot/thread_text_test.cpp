// Figures drawn on several threads at once, each through its own text
// state, come out as on one thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "plot/figure.hpp"
#include "plot/text.hpp"

namespace plot = corvane::plot;

namespace {

// A small figure with texts of two sizes, as PNG bytes.
std::string labelled_figure(int n) {
    plot::Figure fig(3.0, 1.6);
    plot::Axes& ax = fig.axes();
    std::vector<double> x, y;
    for (int i = 0; i < 5; ++i) {
        x.push_back(i);
        y.push_back((i * 7 + n) % 11);
    }
    ax.plot(x, y, {.colour = "#2a78d6", .width = 2});
    ax.text(2, y[2], "Consultations prénatales " + std::to_string(n), {.size = 8});
    ax.set_title("Figure " + std::to_string(n));
    fig.tight_layout();
    return fig.render_png({.dpi = 100});
}

TEST(PlotThreadText, FiguresDrawnSideBySideMatchOneThread) {
    constexpr int kFigures = 12;
    std::vector<std::string> alone;
    for (int n = 0; n < kFigures; ++n) alone.push_back(labelled_figure(n));
    const plot::TextExtent extent = plot::measure_text("Accouchements assistés", {.size = 9});

    // Sized up front, so each thread writes to elements of its own and needs no lock: thread 1 of
    // 0 to 3 draws figures 1, 5 and 9.
    std::vector<std::string> side_by_side(kFigures);
    std::vector<plot::TextExtent> extents(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int n = t; n < kFigures; n += 4) side_by_side[n] = labelled_figure(n);
            extents[t] = plot::measure_text("Accouchements assistés", {.size = 9});
            // Each thread lets go of its own text state as its last step, after its figures and
            // its measurement are done.
            plot::release_thread_text();
        });
    for (std::thread& thread : threads) thread.join();
    // Compared as a plain truth value, a mismatch reports the figure's number instead of dumping
    // two PNGs.
    for (int n = 0; n < kFigures; ++n) EXPECT_TRUE(side_by_side[n] == alone[n]) << n;
    for (const plot::TextExtent& e : extents) {
        // The four measurements must equal the main thread's exactly, so no tolerance is used.
        EXPECT_EQ(e.width, extent.width);
        EXPECT_EQ(e.height, extent.height);
        EXPECT_EQ(e.baseline, extent.baseline);
    }
}

TEST(PlotThreadText, ALetGoStateIsMadeAgain) {
    const std::string before = labelled_figure(3);
    // The next drawing has to build the state afresh and still give the same bytes.
    plot::release_thread_text();
    EXPECT_TRUE(labelled_figure(3) == before);
}

}  // namespace
