// The main job's hand-over (scripts/sample-run runs corvane-intake on the
// sample home it wrote), on the small Dunor sample home: afterwards the
// fetch files lie in one import folder, the store and the district tool
// hold them, and Generate's intake finds nothing to take for any scope or
// period of the sample.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/actions.hpp"
#include "app/inbox.hpp"
#include "base/files.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace inbox = corvane::app::inbox;
using corvane::base::path_text;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;

namespace {

std::vector<fs::path> files_in(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const fs::path& entry : corvane::base::list_dir(folder))
        if (fs::is_regular_file(entry)) out.push_back(entry);
    return out;
}

}  // namespace

TEST(MainJobHandOver, LeavesNothingForGeneratesIntake) {
    TempDir dir("handover");
    const fs::path home = dir.path() / "home", user = dir.path() / "user";
    fs::create_directories(home);
    fs::create_directories(user);
    // The sample's fetch files as corvane-sample wrote them, not yet in any
    // store.
    fs::copy(fs::path(CORVANE_APP_HOME) / "inbox", home / "inbox", fs::copy_options::recursive);
    const std::size_t written = files_in(home / "inbox").size();
    ASSERT_GT(written, 10u);

    auto env = corvane::testing::home_env(user);
    env.push_back({"CORVANE_HOME", path_text(home)});
    env.push_back({"CORVANE_DISTRICT_HOME", path_text(dir.path() / "district")});
    env.push_back({"CORVANE_EPI_HOME", path_text(dir.path() / "epi")});
    const auto r = corvane::testing::run_program(corvane::testing::program_path("corvane-intake"), {}, env);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(r.output.starts_with("Handed over " + std::to_string(written) + " file(s); they now lie in " +
                                     path_text(home / "inbox" / "imported")))
        << r.output;

    ScopedEnv data_home("CORVANE_HOME", path_text(home));
    ScopedEnv district("CORVANE_DISTRICT_HOME", path_text(dir.path() / "district"));
    ScopedEnv epi("CORVANE_EPI_HOME", path_text(dir.path() / "epi"));
    corvane::testing::ScopedHome user_home(user);
    // Every file in one import folder; the inbox holds nothing else.
    EXPECT_TRUE(inbox::pending().empty());
    const auto folders = corvane::base::list_dir(home / "inbox" / "imported");
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(files_in(folders[0]).size(), written);
    EXPECT_EQ(files_in(home / "inbox").size(), 0u);
    // The store took them, and the district tool got its months.
    const auto summary = corvane::app::actions::store_summary();
    ASSERT_TRUE(summary.held);
    EXPECT_FALSE(summary.empty);
    EXPECT_TRUE(fs::exists(dir.path() / "district" / "202511"));

    // Generate's intake, for the region and the district, over the sample's
    // months: nothing waits, nothing is moved, no import folder is made.
    for (const char* scope : {"REGION", "Dunor"})
        for (const char* period : {"2025", "2026", "202511", "2026Q1", "202501-202606"})
            EXPECT_FALSE(inbox::import_for(scope, period)) << scope << " " << period;
    EXPECT_EQ(corvane::base::list_dir(home / "inbox" / "imported").size(), 1u);

    // Run again, the hand-over finds nothing either.
    const auto again = corvane::testing::run_program(corvane::testing::program_path("corvane-intake"), {}, env);
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.output, "No fetch file lies in " + path_text(home / "inbox") + ".\n");
}
