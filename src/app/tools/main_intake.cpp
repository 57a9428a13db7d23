// corvane-intake: hands the fetch files lying in the inbox over as
// Generate's intake does (the sample deployment's main job uses it).
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/inbox.hpp"
#include "base/platform.hpp"

int main(int argc, char** argv) {
    // UTF-8 arguments and console on every system (Windows hands argv over
    // in its ANSI code page).
    corvane::base::use_utf8_console();
    const std::vector<std::string> args = corvane::base::program_arguments(argc, argv);
    try {
        return corvane::app::inbox::main(args);
    } catch (const std::exception& e) {
        // What was moved stays in its import folder; what the store
        // committed stays committed.
        std::cout.flush();
        std::cerr << "corvane-intake: error: " << e.what() << "\n";
        return 1;
    }
}
