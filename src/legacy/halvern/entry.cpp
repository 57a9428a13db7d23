/*
 * Turns the command's words into one run: it either prints the usage or points the program at a
 * data tree and runs setup and the sweep on it.
 */
#include "legacy/halvern/entry.hpp"

#include <iostream>

#include "base/files.hpp"
#include "legacy/halvern/apppaths.hpp"
#include "legacy/halvern/setup_tool.hpp"
#include "legacy/halvern/sweep.hpp"

namespace corvane::legacy::halvern {

int run_entry(const std::vector<std::string>& args) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cout << "usage: halvern DATA_HOME SCOPE PERIOD LANG\n"
                     "  DATA_HOME  the data tree: exports, indicator documents, _metadata, reports\n"
                     "  SCOPE      a district, ALL or REGION\n"
                     "  PERIOD     YYYYMM, YYYY, YYYYQn or YYYYSn\n"
                     "  LANG       en or fr\n";
        return 0;
    }
    // Has to come first: neither of the next two calls is handed a path.
    apppaths::set_DATA(base::path_from(args[0]));
    setup_tool::main(true);
    generate::ingest_downloads();
    return 0;
}

}  // namespace corvane::legacy::halvern
