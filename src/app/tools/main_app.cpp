// AI-Corvane: the desktop program, and its packaged checks with --smoke.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/entry.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return corvane::app::entry(args, [] {
            std::cout << corvane::app::COMMAND_LINES;
            return 2;
        });
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "AI-Corvane: error: " << e.what() << "\n";
        return 1;
    }
}
