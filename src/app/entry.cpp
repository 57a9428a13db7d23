#include "app/entry.hpp"

#include "app/smoke.hpp"

namespace corvane::app {

const std::string_view COMMAND_LINES =
    "AI-Corvane.exe                       opens the window\n"
    "AI-Corvane.exe --smoke RESULT_FILE   runs the packaged checks into RESULT_FILE\n";

int entry(const std::vector<std::string>& args, const std::function<int()>& window) {
    if (!args.empty() && args.front() == SMOKE_SWITCH)
        return smoke::main(std::vector<std::string>(args.begin() + 1, args.end()));
    return window();
}

}  // namespace corvane::app
