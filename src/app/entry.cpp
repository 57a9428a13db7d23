#include "app/entry.hpp"

#include <iostream>

#include "app/smoke.hpp"

namespace corvane::app {

const std::string_view COMMAND_LINES =
    "AI-Corvane.exe                       opens the window\n"
    "AI-Corvane.exe --smoke RESULT_FILE   runs the packaged checks into RESULT_FILE\n"
    "AI-Corvane.exe --help                prints these lines\n";

int entry(const std::vector<std::string>& args, const std::function<int()>& window) {
    if (!args.empty() && args.front() == SMOKE_SWITCH)
        return smoke::main(std::vector<std::string>(args.begin() + 1, args.end()));
    // Asked how to use it, the program answers and touches nothing: no
    // window, so no settings file and no data home.
    if (!args.empty() && args.front() == HELP_SWITCH) {
        std::cout << "Usage:\n" << COMMAND_LINES;
        std::cout.flush();
        return 0;
    }
    return window();
}

}  // namespace corvane::app
