// AI-Corvane: the desktop program, and its packaged checks with --smoke.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/entry.hpp"
#include "app/window/tk_view.hpp"
#include "base/platform.hpp"

namespace {

int open_window() {
    // Before any window exists: the toolkit measures the screen at start,
    // and the taskbar groups the first window it sees.
    corvane::base::make_dpi_aware();
    corvane::base::set_taskbar_identity("Velmora.AI-Corvane");
    Tcl_Interp* interp = corvane::app::window::make_interpreter();
    corvane::app::window::TkWindow app(interp, corvane::app::window::default_services());
    app.run();
    if (app.core().busy()) {
        // Closed during a job: end at once, without running destructors
        // under the live worker (the store commits per run, the writers save
        // through a temporary file).
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // UTF-8 arguments and console on every system (Windows hands argv over
    // in its ANSI code page).
    corvane::base::use_utf8_console();
    const std::vector<std::string> args = corvane::base::program_arguments(argc, argv);
    try {
        return corvane::app::entry(args, open_window);
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "AI-Corvane: error: " << e.what() << "\n";
        return 1;
    }
}
