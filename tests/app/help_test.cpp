// Every program of the build, asked for --help on an empty scratch home:
// its usage, status 0, and not one file or folder made anywhere it could
// write (the data home, the district and EPI tool homes, the user's home,
// the working folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using corvane::base::path_text;
using corvane::testing::TempDir;

namespace {

// The installed programs, as the build lists them ("a,b,c").
std::vector<std::string> programs() {
    std::vector<std::string> out;
    const std::string all = CORVANE_PROGRAMS;
    std::size_t start = 0;
    while (start <= all.size()) {
        const auto end = std::min(all.find(',', start), all.size());
        if (end > start) out.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Every entry below `root`, relative.
std::set<std::string> tree(const fs::path& root) {
    std::set<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        out.insert(path_text(fs::relative(entry.path(), root)));
    return out;
}

}  // namespace

TEST(Help, EveryProgramPrintsItsUsageAndWritesNothing) {
    const auto names = programs();
    // The window, the intake, the probe and the console reports at least.
    for (const char* expected : {"AI-Corvane", "corvane-intake", "corvane-probe", "corvane-fetch", "corvane-import"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    for (const std::string& name : names) {
        TempDir scratch("help");
        for (const char* folder : {"home", "user", "work"}) fs::create_directories(scratch.path() / folder);
        const std::set<std::string> before = tree(scratch.path());
        auto env = corvane::testing::home_env(scratch.path() / "user");
        env.push_back({"CORVANE_HOME", path_text(scratch.path() / "home")});
        env.push_back({"CORVANE_DISTRICT_HOME", path_text(scratch.path() / "district")});
        env.push_back({"CORVANE_EPI_HOME", path_text(scratch.path() / "epi")});
        env.push_back({"DISPLAY", std::nullopt});  // a window could not open
        const auto r = corvane::testing::run_program(corvane::testing::program_path(name), {"--help"}, env, true,
                                                     scratch.path() / "work");
        EXPECT_EQ(r.status, 0) << name << "\n" << r.output << r.errors;
        EXPECT_NE(r.output.find("Usage"), std::string::npos) << name << "\n" << r.output;
        EXPECT_EQ(r.errors, "") << name;
        EXPECT_EQ(tree(scratch.path()), before) << name;
    }
}
