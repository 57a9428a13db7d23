#include "legacy/halvern/read/apppaths.hpp"

#include <optional>
#include <system_error>

#include "base/platform.hpp"

namespace corvane::legacy::halvern::apppaths {

namespace fs = std::filesystem;

namespace {
// Set by the entry on the main thread before any step runs; read only after.
std::optional<fs::path>& data_home() {
    static std::optional<fs::path> value;
    return value;
}
}  // namespace

const fs::path& RES() {
    static const fs::path value = base::program_folder();
    return value;
}

fs::path DATA() {
    if (data_home()) return *data_home();
    return base::user_home() / "LM-Halvern-Reports";
}

void set_DATA(const fs::path& data_home_path) { data_home() = data_home_path; }

void reset_DATA() { data_home().reset(); }

fs::path ROOT() { return DATA(); }

fs::path META() { return ROOT() / "_metadata"; }

fs::path DOWNLOADS() { return base::user_home() / "Downloads"; }

}  // namespace corvane::legacy::halvern::apppaths
