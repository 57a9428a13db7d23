// halvern: the district tool's console program.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "base/platform.hpp"
#include "legacy/halvern/program/entry.hpp"
#include "legacy/halvern/read/tree_files.hpp"

// Fontconfig keeps the font patterns of the chart text's process-wide font
// map until the process ends; the sanitized build's leak check would report
// them at exit and turn every run with a chart into a failure (and, said
// quietly, keep the last lines of the output for halvern's own words).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
    // UTF-8 arguments and console on every system.
    corvane::base::use_utf8_console();
    const std::vector<std::string> args = corvane::base::program_arguments(argc, argv);
    try {
        return corvane::legacy::halvern::run_entry(args);
    } catch (const corvane::legacy::halvern::Stop& e) {
        std::cout.flush();
        std::cerr << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        // What was written before the failure stays and is reused next run.
        std::cout.flush();
        std::cerr << "halvern: error: " << e.what() << "\n";
        return 1;
    } catch (...) {
        std::cout.flush();
        std::cerr << "halvern: error: unexpected failure\n";
        return 1;
    }
}
