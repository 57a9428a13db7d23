// corvane-probe: writes the reference-probe bookmark and its page, and
// prints the page's path.
#include <exception>
#include <iostream>

#include "core/dhis2/reference_probe.hpp"

int main() {
    try {
        return corvane::core::dhis2::reference_probe::main();
    } catch (const std::exception& e) {
        std::cerr << "corvane-probe: " << e.what() << "\n";
        return 1;
    }
}
