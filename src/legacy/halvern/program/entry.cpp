#include "legacy/halvern/program/entry.hpp"

#include <stdexcept>

#include "base/files.hpp"
#include "legacy/halvern/program/generate.hpp"
#include "legacy/halvern/program/setup_tool.hpp"
#include "legacy/halvern/read/apppaths.hpp"

namespace corvane::legacy::halvern {

int run_entry(const std::vector<std::string>& args) {
    if (args.empty())
        throw std::invalid_argument("no data home given; run it as: halvern DATA_HOME SCOPE PERIOD LANG");
    // The data home first: every path of the run is built from it.
    apppaths::set_DATA(base::path_from(args[0]));
    setup_tool::main(true);
    generate::main(std::vector<std::string>(args.begin() + 1, args.end()));
    return 0;
}

}  // namespace corvane::legacy::halvern
