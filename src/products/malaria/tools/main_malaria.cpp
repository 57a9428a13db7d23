// corvane-malaria: runs one malaria data review from the console and writes
// its letter (or, with --console, prints its summary only).
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "products/malaria/review.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return corvane::products::malaria::review::main(args);
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "corvane-malaria: error: " << e.what() << "\n";
        return 1;
    }
}
