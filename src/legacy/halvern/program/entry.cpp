#include "legacy/halvern/program/entry.hpp"

#include <iostream>
#include <stdexcept>

#include "base/files.hpp"
#include "legacy/halvern/program/generate.hpp"
#include "legacy/halvern/program/setup_tool.hpp"
#include "legacy/halvern/read/apppaths.hpp"

namespace corvane::legacy::halvern {

const char* const USAGE =
    "Usage: halvern DATA_HOME [SCOPE [PERIOD]] [LANG]\n"
    "\n"
    "Writes a district's or the region's activity report from the DHIS2 exports\n"
    "saved in the data tree DATA_HOME.\n"
    "\n"
    "  DATA_HOME  the data tree: the month folders with their exports and\n"
    "             parsed documents, _metadata, and the reports folder\n"
    "  SCOPE      a district (e.g. Dunor), ALL (every district, then the region)\n"
    "             or REGION (the regional report only); asked when left out\n"
    "  PERIOD     YYYYMM, YYYY, YYYYQn or YYYYSn (202601 when only SCOPE is given)\n"
    "  LANG       en or fr (en when left out)\n"
    "\n"
    "It writes <district>_<period>.md and .docx (REGION_<period> for the region,\n"
    "_fr before the extension in French) into DATA_HOME/reports. When a\n"
    "district's months are missing it writes a fetch script into\n"
    "DATA_HOME/fetch_scripts instead and says how to run it in your browser.\n"
    "\n"
    "  -h, --help  print this text and exit\n";

int run_entry(const std::vector<std::string>& args) {
    // Asked for help, the program only says how it is run: no data home is
    // set up and nothing is written.
    const auto asks_help = [](const std::string& word) { return word == "-h" || word == "--help"; };
    if (!args.empty() && (asks_help(args[0]) || (args.size() >= 2 && asks_help(args[1])))) {
        std::cout << USAGE;
        return 0;
    }
    if (args.empty())
        throw std::invalid_argument("no data home given; run it as: halvern DATA_HOME SCOPE PERIOD LANG");
    // The data home first: every path of the run is built from it.
    apppaths::set_DATA(base::path_from(args[0]));
    // The words are checked (or asked for) before the setup and the sweep
    // write anything: a refused period, language or district leaves the
    // data home as it was.
    const generate::Command command =
        generate::read_command(std::vector<std::string>(args.begin() + 1, args.end()), std::cin, std::cout);
    generate::check_scope(command, setup_tool::SRC() / "orgunit_tree_LM.json");
    setup_tool::main(true);
    generate::main(command, std::cout);
    return 0;
}

}  // namespace corvane::legacy::halvern
