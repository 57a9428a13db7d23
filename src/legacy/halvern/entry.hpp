#pragma once
// The entry of the district tool: `halvern DATA_HOME [SCOPE PERIOD LANG]`.
// It sets the data home from the first word, runs the first-run setup
// without output, then sweeps the Downloads folder into the data tree
// (which ends with the denominators step).
#include <string>
#include <vector>

namespace corvane::legacy::halvern {

// `args` without the program name. Returns the exit status: 0 after a
// normal run and after the usage (--help, or no word); errors are thrown.
int run_entry(const std::vector<std::string>& args);

}  // namespace corvane::legacy::halvern
