#pragma once
// Runs another program and waits for it, without a shell: the arguments
// reach the program exactly as given, blanks and quotes included, on POSIX
// systems (posix_spawn) and on Windows (CreateProcessW with a command line
// quoted the way the C runtime splits it).
//
//   auto r = base::run_process("soffice", {"--headless", "--convert-to", "pdf", file},
//                              {.timeout = std::chrono::seconds(180)});
//   if (r.exit_code != 0) ... r.output ...
//
// What the program writes to standard output and standard error comes back
// together in `output` (or apart, with `separate_errors`); its standard
// input is empty.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane::base {

struct ProcessOptions {
    // Variables to set (or, with nullopt, remove) in the child's environment;
    // the rest is this process's environment. This process's own is untouched.
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
    // The child's working folder; empty keeps this process's.
    std::filesystem::path working_dir;
    // The child is ended when it runs longer; `timed_out` then says so.
    std::optional<std::chrono::milliseconds> timeout;
    // Standard error into `errors` instead of `output`.
    bool separate_errors = false;
};

struct ProcessResult {
    int exit_code = -1;       // -1 when it could not start or did not exit normally
    bool started = false;     // false when the program could not be started at all
    bool timed_out = false;
    std::string output;       // standard output (and standard error, unless separated)
    std::string errors;       // standard error, with `separate_errors`
};

// Runs `program` (a path, or a bare name looked up on PATH) with `args`.
// Never throws for the child's failures; they are in the result.
ProcessResult run_process(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const ProcessOptions& options = {});

// One Windows command line for a program and its arguments, each quoted so
// that CommandLineToArgvW and the C runtime give it back unchanged (UTF-8).
std::string windows_command_line(const std::vector<std::string>& argv);

}  // namespace corvane::base
