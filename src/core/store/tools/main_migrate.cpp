// corvane-migrate: one-time import of the older tools' caches into the store.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "base/platform.hpp"
#include "core/store/migrate.hpp"

int main(int argc, char** argv) {
    // UTF-8 arguments and console on every system (Windows hands argv over
    // in its ANSI code page).
    corvane::base::use_utf8_console();
    const std::vector<std::string> args = corvane::base::program_arguments(argc, argv);
    try {
        return corvane::core::store::migrate::main(args);
    } catch (const std::exception& e) {
        // The batches committed before the error stay in the store.
        std::cout.flush();
        std::cerr << "corvane-migrate: error: " << e.what() << "\n";
        return 1;
    }
}
