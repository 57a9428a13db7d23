#include "legacy/halvern/homes/homes.hpp"

#include <sstream>

#include "base/files.hpp"

#include "legacy/halvern/setup_tool.hpp"
#include "support/support.hpp"

namespace corvane::testing::halvern {

namespace fs = std::filesystem;

fs::path dunor_sample() { return output_dir("halvern") / "dunor"; }
fs::path region_sample() { return output_dir("halvern") / "region"; }

namespace {
// The folder's files with their modification times (the population
// exports are read newest first).
void copy_folder(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / fs::relative(entry.path(), from);
        if (entry.is_directory()) fs::create_directories(target);
        else if (entry.is_regular_file()) corvane::base::copy_file_keep_time(entry.path(), target);
    }
}
}  // namespace

void copy_district_tree(const fs::path& district, const fs::path& to, const std::vector<std::string>& folders) {
    copy_folder(district / "_metadata", to / "_metadata");
    for (const std::string& f : folders)
        if (fs::exists(district / f)) copy_folder(district / f, to / f);
    std::ostringstream quiet;
    corvane::legacy::halvern::setup_tool::copy_bundle(source_dir() / "metadata", to / "_metadata", true, quiet);
}

}  // namespace corvane::testing::halvern
