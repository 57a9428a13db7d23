// The EPI report modules' resource and data roots.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/platform.hpp"
#include "core/paths.hpp"
#include "legacy/epi_report/config/apppaths.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace apppaths = corvane::legacy::epi_report::apppaths;
using corvane::testing::ScopedEnv;
using corvane::testing::ScopedHome;
using corvane::testing::TempDir;

TEST(EpiAppPaths, RootsOfTheInstalledProgram) {
    EXPECT_TRUE(apppaths::FROZEN);
    const fs::path program_dir = fs::weakly_canonical(corvane::base::executable_dir());
    EXPECT_EQ(apppaths::RES(), program_dir);
    // The core resources sit one folder below the EPI root, so the two roots differ by exactly
    // that level.
    EXPECT_EQ(apppaths::RES(), corvane::core::paths::RES().parent_path());
    EXPECT_EQ(apppaths::DATA().filename(), "LM-EPI-Reports");
    EXPECT_EQ(apppaths::DATA(), corvane::core::paths::LEGACY_EPI());

    // Without arguments the helpers return the bare root; otherwise each argument becomes one
    // further path component.
    EXPECT_EQ(apppaths::res(), apppaths::RES());
    EXPECT_EQ(apppaths::res("metadata", "orgunit_tree_LM.json"), apppaths::RES() / "metadata" / "orgunit_tree_LM.json");
    EXPECT_EQ(apppaths::data(), apppaths::DATA());
    EXPECT_EQ(apppaths::data("data", "parsed"), apppaths::DATA() / "data" / "parsed");
}

TEST(EpiAppPaths, DataRootIgnoresTheEpiHomeAndLaterHomeChanges) {
    TempDir tmp;
    // Taken before the overrides below, so it is the value the later call has to repeat.
    const fs::path before = apppaths::DATA();
    ScopedEnv epi("CORVANE_EPI_HOME", (tmp.path() / "epi").string());
    ScopedHome home(tmp.path());
    // Shows that the override is in force for the core paths; without this, an unchanged DATA
    // would prove little.
    EXPECT_EQ(corvane::core::paths::epi_home(), tmp.path() / "epi");
    EXPECT_EQ(apppaths::DATA(), before);
    // Nothing is created by asking.
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

