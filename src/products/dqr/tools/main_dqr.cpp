// corvane-dqr: the data quality review from the command line.
#include <string>
#include <vector>

#include "products/dqr/build.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return corvane::products::dqr::main(args);
}
