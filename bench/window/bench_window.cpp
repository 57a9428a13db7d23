// bench-window: the window's start on a data home, from the construction of
// the window to the event loop's first idle pass (the layout drawn, the
// store summary written), run under a virtual X server:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" bench-window --home DIR [--runs R]
//
// The home is normally the whole-region sample home that bench-app writes
// (build/bench-app/home).
#include <tcl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/window/tk_view.hpp"

namespace w = corvane::app::window;

int main(int argc, char** argv) {
    CLI::App app{"Times the window's start on a data home"};
    std::string home = "build/bench-app/home";
    int runs = 5;
    app.add_option("--home", home, "the data home")->capture_default_str();
    app.add_option("--runs", runs, "starts timed (the median is shown)")->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    setenv("CORVANE_HOME", home.c_str(), 1);

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        Tcl_Interp* interp = w::make_interpreter();
        const auto start = std::chrono::steady_clock::now();
        double seconds = 0;
        {
            w::TkWindow window(interp, w::default_services(), w::Desktop{[](const auto&) {}, [](const auto&) {}});
            // The first idle pass: every pending redraw and geometry
            // computation done.
            window.eval("update idletasks");
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            window.eval("destroy .");
        }
        Tcl_DeleteInterp(interp);
        times.push_back(seconds);
    }
    std::sort(times.begin(), times.end());
    std::cout << fmt::format("construction to the first idle pass: median {:.0f} ms, worst {:.0f} ms ({} runs)\n",
                             times[times.size() / 2] * 1000, times.back() * 1000, runs);
    return 0;
}
