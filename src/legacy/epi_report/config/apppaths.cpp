#include "legacy/epi_report/config/apppaths.hpp"

#include <system_error>

#include "base/platform.hpp"

namespace corvane::legacy::epi_report::apppaths {

namespace fs = std::filesystem;

namespace {
// Fixed when the program loads.
[[maybe_unused]] const bool fixed_at_start = (RES(), DATA(), true);
}  // namespace

const fs::path& RES() {
    static const fs::path value = base::program_folder();
    return value;
}

const fs::path& DATA() {
    // A packaged program keeps its EPI data in the user's profile; a run
    // from a source tree would keep it beside the modules, which our native
    // programs never do.
    static const fs::path value = FROZEN ? base::user_home() / "LM-EPI-Reports" : RES();
    return value;
}

}  // namespace corvane::legacy::epi_report::apppaths
