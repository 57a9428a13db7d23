// bench-window: the window's start on a data home, from the construction of
// the window to the event loop's first idle pass (the layout drawn, the
// store summary written), and with --generate the event loop during a
// Generate (Malaria data review, Dunor, 202511, Word) that reads the
// month's fetch files waiting in the inbox, run under a virtual X server:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" bench-window --home DIR [--runs R] [--generate]
//
// The home is normally the whole-region sample home that bench-app writes
// (build/bench-app/home). A Generate moves the month's files to an import
// folder of the inbox; the bench puts them back after each run.
#include <tcl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/window/tk_view.hpp"

namespace w = corvane::app::window;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Puts the files a Generate took back into the inbox.
void restore_inbox(const fs::path& home) {
    const fs::path imported = home / "inbox" / "imported";
    std::error_code ec;
    if (!fs::exists(imported, ec)) return;
    for (const auto& folder : fs::directory_iterator(imported))
        for (const auto& file : fs::directory_iterator(folder.path()))
            fs::rename(file.path(), home / "inbox" / file.path().filename());
    fs::remove_all(imported);
}

struct GenerateRun {
    double longest_stall = 0;  // ms between two ticks of a 10 ms timer
    double job = 0;            // ms from the button to the outcome shown
    double summaries = 0;      // ms in store summaries on the window thread
    std::vector<double> each;  // ms of each of them
    double press = 0;          // ms in the button's own handler
};

GenerateRun generate_once(const fs::path& home) {
    GenerateRun out;
    w::Services services = w::default_services();
    // Timed on the window thread only (the job asks for one too, off it).
    services.store_summary = [&out, window_thread = std::this_thread::get_id()] {
        const auto start = Clock::now();
        auto summary = corvane::app::actions::store_summary();
        if (std::this_thread::get_id() == window_thread) {
            out.summaries += ms_since(start);
            out.each.push_back(ms_since(start));
        }
        return summary;
    };
    Tcl_Interp* interp = w::make_interpreter();
    {
        w::TkWindow window(interp, std::move(services), w::Desktop{[](const auto&) {}, [](const auto&) {}});
        window.eval("update");
        out.summaries = 0;  // the start's own summary is the start's figure
        out.each.clear();
        window.eval(".body.c0.card.grid.product set {Malaria data review}; ::corvane::product");
        window.eval("set ::corvane::v(scope) Dunor; set ::corvane::v(period) 202511; set ::corvane::v(period_to) {};"
                    "set ::corvane::v(output) docx");
        window.eval("set ::last 0; set ::maxgap 0;"
                    "proc tick {} { set now [clock milliseconds];"
                    " if {$::last} { set g [expr {$now - $::last}]; if {$g > $::maxgap} { set ::maxgap $g } };"
                    " set ::last $now; after 10 tick }; tick");
        const auto start = Clock::now();
        window.eval(".body.c1.card.row.generate invoke");
        out.press = ms_since(start);
        while (window.core().busy()) {
            while (Tcl_DoOneEvent(TCL_DONT_WAIT)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        out.job = ms_since(start);
        // Ticks after the outcome: a stall in showing it ends at the next one.
        const auto settle = Clock::now() + std::chrono::milliseconds(50);
        while (Clock::now() < settle) {
            while (Tcl_DoOneEvent(TCL_DONT_WAIT)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        out.longest_stall = std::stod(window.eval("set ::maxgap"));
        const std::string log = window.eval(".body.c3.card.log get 1.0 end");
        if (log.find("Word document: ") == std::string::npos) std::cerr << "the Generate wrote no document:\n" << log;
        window.eval("destroy .");
    }
    Tcl_DeleteInterp(interp);
    restore_inbox(home);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the window's start on a data home"};
    std::string home = "build/bench-app/home";
    int runs = 5;
    bool generate = false;
    app.add_option("--home", home, "the data home")->capture_default_str();
    app.add_option("--runs", runs, "starts timed (the median is shown)")->capture_default_str();
    app.add_flag("--generate", generate, "also time the event loop during a Generate");
    CLI11_PARSE(app, argc, argv);
    setenv("CORVANE_HOME", home.c_str(), 1);

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        Tcl_Interp* interp = w::make_interpreter();
        const auto start = Clock::now();
        double ms = 0;
        {
            w::TkWindow window(interp, w::default_services(), w::Desktop{[](const auto&) {}, [](const auto&) {}});
            // The first idle pass: every pending redraw and geometry
            // computation done.
            window.eval("update idletasks");
            ms = ms_since(start);
            window.eval("destroy .");
        }
        Tcl_DeleteInterp(interp);
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::cout << fmt::format("construction to the first idle pass: median {:.0f} ms, worst {:.0f} ms ({} runs)\n",
                             median(times), times.back(), runs);
    if (!generate) return 0;

    // The intake reads the user's Downloads too: an empty one of our own.
    const fs::path user = fs::temp_directory_path() / "bench-window-user";
    fs::create_directories(user / "Downloads");
    setenv("HOME", user.c_str(), 1);
    std::vector<double> stalls, jobs, summaries, presses;
    for (int i = 0; i < runs; ++i) {
        const GenerateRun r = generate_once(fs::absolute(home));
        stalls.push_back(r.longest_stall);
        jobs.push_back(r.job);
        summaries.push_back(r.summaries);
        presses.push_back(r.press);
        std::string each;
        for (double ms : r.each) each += fmt::format("{}{:.0f}", each.empty() ? "" : " + ", ms);
        std::cout << fmt::format("generate run {}: longest stall {:.0f} ms, job {:.0f} ms, summaries {:.0f} ms ({}), "
                                 "button {:.0f} ms\n",
                                 i + 1, r.longest_stall, r.job, r.summaries, each, r.press);
    }
    fs::remove_all(user);
    std::cout << fmt::format("generate: longest event-loop stall median {:.0f} ms, worst {:.0f} ms; the window "
                             "thread's summaries median {:.0f} ms ({} runs)\n",
                             median(stalls), *std::max_element(stalls.begin(), stalls.end()), median(summaries), runs);
    return 0;
}
