// Writes the district tool's browser-console fetch script, for the browser
// tests (the pipeline's own call, without the pipeline):
//
//   halvern-fetch-script DATA_HOME DISTRICT POPULATION_YEAR MONTH...
//
// The data home holds _metadata/orgunit_tree_LM.json; an empty population
// year leaves that block out. Prints the script's path; a refused district
// prints its message on the error stream, exit status 1.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/platform.hpp"
#include "legacy/halvern/fetch/fetch_request.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/tree_files.hpp"

namespace halvern = corvane::legacy::halvern;

int main(int argc, char** argv) {
    corvane::base::use_utf8_console();
    const std::vector<std::string> args = corvane::base::program_arguments(argc, argv);
    if (args.size() < 4) {
        std::cerr << "usage: halvern-fetch-script DATA_HOME DISTRICT POPULATION_YEAR MONTH...\n";
        return 2;
    }
    halvern::apppaths::set_DATA(corvane::base::path_from(args[0]));
    const std::vector<std::string> months(args.begin() + 3, args.end());
    try {
        std::cout << corvane::base::path_text(halvern::fetch_request::build(args[1], months, args[2])) << "\n";
        return 0;
    } catch (const halvern::Stop& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
