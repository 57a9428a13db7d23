#pragma once
// The program entry of AI-Corvane: a first argument of exactly "--smoke"
// runs the packaged checks with the arguments after it; exactly "--help"
// prints the command lines and does nothing else; anything else opens the
// window, every argument ignored.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::app {

inline constexpr std::string_view SMOKE_SWITCH = "--smoke";
inline constexpr std::string_view HELP_SWITCH = "--help";

// The two command lines of the program, one a line.
extern const std::string_view COMMAND_LINES;

// `args` are the arguments after the program's name; `window` opens the
// window and returns the exit status. Returns the exit status.
int entry(const std::vector<std::string>& args, const std::function<int()>& window);

}  // namespace corvane::app
