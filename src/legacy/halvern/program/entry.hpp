#pragma once
// The entry of the district tool: `halvern DATA_HOME SCOPE PERIOD LANG`.
// The first word is the data home, taken unchanged (neither made absolute
// nor tested); every further word is read and checked by the pipeline
// (generate.hpp), then the first-run setup runs without output and the
// pipeline runs. The one option is a
// first word "-h" or "--help": the usage is printed and nothing else runs.
// Every other word is data.
#include <string>
#include <vector>

namespace corvane::legacy::halvern {

// `args` without the program name. Returns the exit status: 0 after a
// normal run or the usage, also when the run only wrote a fetch script. Without a data
// home it throws std::invalid_argument before anything is created; every
// other failure is thrown as well (a Stop carries the message to print).
int run_entry(const std::vector<std::string>& args);

}  // namespace corvane::legacy::halvern
