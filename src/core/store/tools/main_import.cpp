// corvane-import: imports fetched DHIS2 files into the store, or reads every
// kept raw file again (--reimport).
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "core/store/importer.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return corvane::core::store::importer::main(args);
    } catch (const std::exception& e) {
        // Nothing of the interrupted run was committed past its last commit.
        std::cout.flush();
        std::cerr << "corvane-import: error: " << e.what() << "\n";
        return 1;
    }
}
