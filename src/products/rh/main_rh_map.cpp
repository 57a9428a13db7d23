// corvane-rh-map: the RH review's mapping command (see mapping::main).
#include <iostream>
#include <string>
#include <vector>

#include "base/platform.hpp"
#include "products/rh/mapping.hpp"

int main(int argc, char** argv) {
    // UTF-8 arguments on every system (Windows hands argv over in its ANSI
    // code page).
    const std::vector<std::string> args = corvane::base::program_arguments(argc, argv);
    try {
        return corvane::products::rh::mapping::main(args, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "corvane-rh-map: " << e.what() << "\n";
        return 1;
    }
}
