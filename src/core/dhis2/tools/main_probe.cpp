// corvane-probe: writes the reference-probe bookmark and its page, and
// prints the page's path.
#include <exception>
#include <iostream>

#include "base/platform.hpp"
#include "core/dhis2/reference_probe.hpp"

int main() {
    // The page's path is printed in UTF-8 on every system.
    corvane::base::use_utf8_console();
    try {
        return corvane::core::dhis2::reference_probe::main();
    } catch (const std::exception& e) {
        std::cerr << "corvane-probe: " << e.what() << "\n";
        return 1;
    }
}
