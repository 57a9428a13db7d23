// corvane-rh: the RH review command (see review::main).
#include <iostream>
#include <string>
#include <vector>

#include "products/rh/review.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return corvane::products::rh::review::main(args, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "corvane-rh: " << e.what() << "\n";
        return 1;
    }
}
