// corvane-fetch: writes the DHIS2 fetch bookmark pages (the one bookmark for
// every report, or the one-run page of a scope and period).
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "base/platform.hpp"
#include "core/dhis2/fetch.hpp"
#include "products/fetch_reads.hpp"

int main(int argc, char** argv) {
    // UTF-8 arguments and console on every system (Windows hands argv over
    // in its ANSI code page).
    corvane::base::use_utf8_console();
    try {
        return corvane::core::dhis2::fetch::main(corvane::base::program_arguments(argc, argv),
                                                   corvane::products::fetch_reads());
    } catch (const std::exception& e) {
        std::cerr << "corvane-fetch: " << e.what() << "\n";
        return 1;
    }
}
