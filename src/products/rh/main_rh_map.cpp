// corvane-rh-map: the RH review's mapping command (see mapping::main).
#include <iostream>
#include <string>
#include <vector>

#include "products/rh/mapping.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return corvane::products::rh::mapping::main(args, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "corvane-rh-map: " << e.what() << "\n";
        return 1;
    }
}
