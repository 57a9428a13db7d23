#pragma once
// Scratch homes for the intake tests: HOME and USERPROFILE (whose Downloads
// may lie on a tmpfs, another volume than the data home, on Linux), CORVANE_HOME,
// CORVANE_DISTRICT_HOME and CORVANE_EPI_HOME, each a fresh folder.
#include <filesystem>
#include <memory>
#include <string>

#include "support/support.hpp"

namespace corvane::testing::intake {

class Homes {
public:
    // With on_tmpfs, HOME lies under /dev/shm when the machine has one.
    explicit Homes(bool on_tmpfs = false);
    ~Homes();
    Homes(const Homes&) = delete;
    Homes& operator=(const Homes&) = delete;

    std::filesystem::path downloads() const { return user_ / "Downloads"; }
    std::filesystem::path data() const { return root_.path() / "corvane"; }
    std::filesystem::path inbox() const { return data() / "inbox"; }
    std::filesystem::path halvern() const { return root_.path() / "halvern"; }
    std::filesystem::path epi() const { return root_.path() / "epi"; }

private:
    TempDir root_;
    std::filesystem::path user_;
    bool own_user_ = false;
    std::unique_ptr<ScopedHome> home_;
    std::unique_ptr<ScopedEnv> env_[3];
};

// Writes bytes into a file (its folder created) with a modification time
// `age_seconds` before now; returns the path.
std::filesystem::path put(const std::filesystem::path& file, const std::string& bytes, double age_seconds = 0);

// The names of the entries of a folder, sorted; empty when it does not exist.
std::vector<std::string> names_in(const std::filesystem::path& folder);

}  // namespace corvane::testing::intake
