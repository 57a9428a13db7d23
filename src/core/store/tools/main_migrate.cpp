// corvane-migrate: one-time import of the older tools' caches into the store.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "core/store/migrate.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return corvane::core::store::migrate::main(args);
    } catch (const std::exception& e) {
        // The batches committed before the error stay in the store.
        std::cout.flush();
        std::cerr << "corvane-migrate: error: " << e.what() << "\n";
        return 1;
    }
}
