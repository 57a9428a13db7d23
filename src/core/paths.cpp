#include "core/paths.hpp"

#include <system_error>

#include "base/platform.hpp"

namespace corvane::core::paths {

namespace fs = std::filesystem;

namespace {

// The program folder, absolute with links resolved. The resource root lies
// in its `corvane` folder both in the installed tree and in the build's
// bin/ folder, which mirrors it.
fs::path program_dir() { return base::program_folder(); }

fs::path env_or_home(const char* variable, const char* default_name) {
    if (auto value = base::env_path(variable)) return *value;
    return base::user_home() / default_name;
}

// The start-up values are computed when the program loads, as the other
// modules expect of fixed values; the function-local statics also keep
// them safe to read from other modules' start-up code.
[[maybe_unused]] const bool fixed_at_start = (RES(), LEGACY_DISTRICT(), LEGACY_EPI(), true);

}  // namespace

const fs::path& RES() {
    static const fs::path value = program_dir() / "corvane";
    return value;
}

const fs::path& LEGACY_DISTRICT() {
    static const fs::path value = base::user_home() / "LM-Halvern-Reports";
    return value;
}

const fs::path& LEGACY_EPI() {
    static const fs::path value = base::user_home() / "LM-EPI-Reports";
    return value;
}

fs::path home() { return env_or_home("CORVANE_HOME", "CORVANE"); }

fs::path store_file() { return home() / "corvane.db"; }
fs::path raw_dir() { return home() / "raw"; }
fs::path reports_dir() { return home() / "reports"; }
fs::path figures_dir() { return home() / "reports" / "figures"; }
fs::path fetch_dir() { return home() / "fetch_scripts"; }
fs::path inbox_dir() { return home() / "inbox"; }

fs::path halvern_home() { return env_or_home("CORVANE_DISTRICT_HOME", "LM-Halvern-Reports"); }
fs::path epi_home() { return env_or_home("CORVANE_EPI_HOME", "LM-EPI-Reports"); }

void ensure_dirs() {
    // Each folder from a fresh home(), in this order; the first failure
    // stops the walk with the system's error.
    fs::create_directories(home());
    fs::create_directories(raw_dir());
    fs::create_directories(reports_dir());
    fs::create_directories(figures_dir());
    fs::create_directories(fetch_dir());
    fs::create_directories(inbox_dir());
}

}  // namespace corvane::core::paths
