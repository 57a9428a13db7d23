// corvane-fetch: writes the DHIS2 fetch bookmark pages (the one bookmark for
// every report, or the one-run page of a scope and period).
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "core/dhis2/fetch.hpp"

int main(int argc, char** argv) {
    try {
        return corvane::core::dhis2::fetch::main(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "corvane-fetch: " << e.what() << "\n";
        return 1;
    }
}
