// corvane-rh: the RH review command (see review::main).
#include <iostream>
#include <string>
#include <vector>

#include "base/platform.hpp"
#include "products/rh/review.hpp"

int main(int argc, char** argv) {
    // UTF-8 arguments on every system (Windows hands argv over in its ANSI
    // code page).
    const std::vector<std::string> args = corvane::base::program_arguments(argc, argv);
    try {
        return corvane::products::rh::review::main(args, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "corvane-rh: " << e.what() << "\n";
        return 1;
    }
}
