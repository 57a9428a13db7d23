// corvane-probe: writes the reference-probe bookmark and its page, and
// prints the page's path.
#include <exception>
#include <iostream>

#include "base/platform.hpp"
#include "core/dhis2/reference_probe.hpp"

int main(int argc, char** argv) {
    // The page's path is printed in UTF-8 on every system.
    corvane::base::use_utf8_console();
    try {
        return corvane::core::dhis2::reference_probe::main(corvane::base::program_arguments(argc, argv));
    } catch (const std::exception& e) {
        std::cerr << "corvane-probe: " << e.what() << "\n";
        return 1;
    }
}
