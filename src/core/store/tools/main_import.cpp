// corvane-import: imports fetched DHIS2 files into the store, or reads every
// kept raw file again (--reimport).
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "base/platform.hpp"
#include "core/store/importer.hpp"

int main(int argc, char** argv) {
    // UTF-8 arguments and console on every system (Windows hands argv over
    // in its ANSI code page).
    corvane::base::use_utf8_console();
    const std::vector<std::string> args = corvane::base::program_arguments(argc, argv);
    try {
        return corvane::core::store::importer::main(args);
    } catch (const std::exception& e) {
        // Nothing of the interrupted run was committed past its last commit.
        std::cout.flush();
        std::cerr << "corvane-import: error: " << e.what() << "\n";
        return 1;
    }
}
