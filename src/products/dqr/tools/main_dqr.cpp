// corvane-dqr: the data quality review from the command line.
#include <string>
#include <vector>

#include "base/platform.hpp"
#include "products/dqr/build.hpp"

int main(int argc, char** argv) {
    // UTF-8 arguments and console on every system (Windows hands argv over
    // in its ANSI code page).
    corvane::base::use_utf8_console();
    return corvane::products::dqr::main(corvane::base::program_arguments(argc, argv));
}
