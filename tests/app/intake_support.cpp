/*
 * Sets up throwaway homes for the intake tests, writes dated files and lists folders. The user
 * folder is created at once. The data, district and EPI homes are just named in the environment,
 * so a test can check whether the intake made them.
 */
#include "intake_support.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>

#include "base/files.hpp"

namespace corvane::testing::intake {

namespace fs = std::filesystem;

Homes::Homes(bool on_tmpfs) : root_("corvane-intake") {
    user_ = root_.path() / "user";
#ifndef _WIN32
    if (on_tmpfs && fs::is_directory("/dev/shm")) {
        std::random_device rd;
        user_ = fs::path("/dev/shm") / ("corvane-intake-" + std::to_string(rd()) + std::to_string(rd()));
        own_user_ = true;
    }
#else
    (void)on_tmpfs;  // no tmpfs: one volume
#endif
    fs::create_directories(user_);
    home_ = std::make_unique<ScopedHome>(user_);
    env_[0] = std::make_unique<ScopedEnv>("CORVANE_HOME", base::path_text(data()));
    env_[1] = std::make_unique<ScopedEnv>("CORVANE_DISTRICT_HOME", base::path_text(halvern()));
    env_[2] = std::make_unique<ScopedEnv>("CORVANE_EPI_HOME", base::path_text(epi()));
}

Homes::~Homes() {
    if (own_user_) {
        std::error_code ec;
        // The folder under /dev/shm lies outside root_, so it needs a removal of its own.
        base::remove_tree(user_, ec);
    }
}

fs::path put(const fs::path& file, const std::string& bytes, double age_seconds) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    const auto when = fs::file_time_type::clock::now() -
                      std::chrono::duration_cast<fs::file_time_type::duration>(std::chrono::duration<double>(age_seconds));
    // Must follow the write: the temporary stream closes at the end of its statement, and a later
    // write would set the time anew.
    fs::last_write_time(file, when);
    return file;
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(base::path_text(e.path().filename()));
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace corvane::testing::intake
