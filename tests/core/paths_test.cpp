// The data homes and resource roots: every home follows its variable at the
// moment of the call, the fixed roots do not, and only ensure_dirs() creates
// anything.
#include "core/paths.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/platform.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace paths = corvane::core::paths;
using corvane::testing::ScopedEnv;
using corvane::testing::ScopedHome;
using corvane::testing::TempDir;

namespace {

// Every folder below a root, relative to it.
std::vector<std::string> folders_below(const fs::path& root) {
    // Lists whatever lies below the root, plain files as well as folders, so a stray file also
    // breaks a comparison with an expected list.
    std::vector<std::string> out;
    // The iterator throws on a path that does not exist, so a missing root is answered with the
    // same empty list as an empty one.
    if (!fs::exists(root)) return out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // The generic form uses forward slashes on each platform, so "reports/figures" compares
        // equal on Windows too.
        out.push_back(fs::relative(entry.path(), root).generic_string());
    }
    // Directory iteration has no fixed order. Sorting lets the callers compare with a literal
    // list, in which "reports" comes before "reports/figures".
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(Paths, DefaultHomesLieInTheUsersHomeFolder) {
    TempDir user;
    ScopedHome home(user.path());
    ScopedEnv data("CORVANE_HOME", std::nullopt);
    ScopedEnv district("CORVANE_DISTRICT_HOME", std::nullopt);
    ScopedEnv epi("CORVANE_EPI_HOME", "");  // empty counts as unset

    EXPECT_EQ(paths::home(), user.path() / "CORVANE");
    EXPECT_EQ(paths::store_file(), user.path() / "CORVANE" / "corvane.db");
    EXPECT_EQ(paths::halvern_home(), user.path() / "LM-Halvern-Reports");
    EXPECT_EQ(paths::epi_home(), user.path() / "LM-EPI-Reports");
    {
        // The check above ran with CORVANE_HOME absent. Here it is present but empty, which has to
        // lead to the same default folder.
        ScopedEnv empty("CORVANE_HOME", "");
        EXPECT_EQ(paths::home(), user.path() / "CORVANE");
    }
    // Asking creates nothing.
    EXPECT_TRUE(folders_below(user.path()).empty());
}

TEST(Paths, EveryFolderFollowsCorvaneHomeAtTheMomentOfTheCall) {
    TempDir first;
    TempDir second;
    // The three fixed roots are read before the loop touches CORVANE_HOME, so a root that did
    // follow the variable would differ from these copies.
    const fs::path res = paths::RES();
    const fs::path legacy_district = paths::LEGACY_DISTRICT();
    const fs::path legacy_epi = paths::LEGACY_EPI();

    // Two roots are needed: a home remembered from the first call would pass the first round and
    // fail the second.
    for (const fs::path& root : {first.path(), second.path()}) {
        ScopedEnv data("CORVANE_HOME", root.string());
        EXPECT_EQ(paths::home(), root);
        EXPECT_EQ(paths::store_file(), root / "corvane.db");
        EXPECT_EQ(paths::raw_dir(), root / "raw");
        EXPECT_EQ(paths::reports_dir(), root / "reports");
        EXPECT_EQ(paths::figures_dir(), root / "reports" / "figures");
        EXPECT_EQ(paths::fetch_dir(), root / "fetch_scripts");
        EXPECT_EQ(paths::inbox_dir(), root / "inbox");
        // The fixed roots stay as they were.
        EXPECT_EQ(paths::RES(), res);
        EXPECT_EQ(paths::LEGACY_DISTRICT(), legacy_district);
        EXPECT_EQ(paths::LEGACY_EPI(), legacy_epi);
    }
    EXPECT_TRUE(paths::FROZEN);
}

TEST(Paths, ValuesAreUsedExactlyAsWritten) {
    // A tilde, a relative path, a dollar reference and a Windows path with a space: each has to
    // come back as the same text, neither expanded nor made absolute.
    for (const char* value : {"~/corvane-data", "relative/home", "$HOME/x", "C:\\Users\\x y\\CORVANE"}) {
        ScopedEnv data("CORVANE_HOME", value);
        ScopedEnv district("CORVANE_DISTRICT_HOME", value);
        ScopedEnv epi("CORVANE_EPI_HOME", value);
        EXPECT_EQ(paths::home(), fs::path(value));
        EXPECT_EQ(paths::halvern_home(), fs::path(value));
        EXPECT_EQ(paths::epi_home(), fs::path(value));
        EXPECT_EQ(paths::store_file(), fs::path(value) / "corvane.db");
    }
}

TEST(Paths, LegacyRootsIgnoreTheToolHomes) {
    TempDir other;
    ScopedEnv district("CORVANE_DISTRICT_HOME", (other.path() / "district").string());
    ScopedEnv epi("CORVANE_EPI_HOME", (other.path() / "epi").string());
    EXPECT_EQ(paths::halvern_home(), other.path() / "district");
    EXPECT_EQ(paths::epi_home(), other.path() / "epi");
    // Only the last part of the name is compared, because the parent folder depends on the account
    // running the test. The next check then ties both roots to one shared parent.
    EXPECT_EQ(paths::LEGACY_DISTRICT().filename(), "LM-Halvern-Reports");
    EXPECT_EQ(paths::LEGACY_EPI().filename(), "LM-EPI-Reports");
    EXPECT_EQ(paths::LEGACY_DISTRICT().parent_path(), paths::LEGACY_EPI().parent_path());

    // Fixed at start-up: a later change of the user's home folder moves
    // neither.
    const fs::path before = paths::LEGACY_DISTRICT();
    ScopedHome home(other.path());
    EXPECT_EQ(paths::LEGACY_DISTRICT(), before);
    // The temporary folder is now the user's home, so this would fail if the root were worked out
    // again at the call.
    EXPECT_NE(paths::LEGACY_DISTRICT().parent_path(), other.path());
}

TEST(Paths, ResourceRootIsTheCorvaneFolderBesideTheProgram) {
    // Path equality compares the text of the parts and does not consult the disk, so the expected
    // folder must first be brought to its resolved form.
    const fs::path program_dir = fs::weakly_canonical(corvane::base::executable_dir());
    EXPECT_EQ(paths::RES(), program_dir / "corvane");
    EXPECT_EQ(paths::res(), paths::RES());
    EXPECT_EQ(paths::res("assets", "app_icon.ico"), paths::RES() / "assets" / "app_icon.ico");
    EXPECT_EQ(paths::res(std::string("metadata"), fs::path("meta_bundle.json")),
              paths::RES() / "metadata" / "meta_bundle.json");
    // None of these parts has to exist: res() only joins what it is given, whether literals,
    // strings or paths.
    EXPECT_EQ(paths::res("no", "such", "file.txt"), paths::RES() / "no/such/file.txt");
    // The build's bin/ folder mirrors the installed tree.
    if (const auto bin = corvane::base::env_path("CORVANE_BIN_DIR")) {
        // Runs only when CORVANE_BIN_DIR is set; without it the test rests on the checks above.
        EXPECT_EQ(paths::RES(), fs::weakly_canonical(*bin / "corvane"));
    }
}

TEST(Paths, EnsureDirsCreatesTheHomeAndItsFiveFolders) {
    TempDir tmp;
    // Neither "deep" nor "home" exists yet, so the missing parents have to be created as well.
    const fs::path root = tmp.path() / "deep" / "home";
    ScopedEnv data("CORVANE_HOME", root.string());
    paths::ensure_dirs();
    // Written in the sorted order that folders_below returns.
    const std::vector<std::string> expected{"fetch_scripts", "inbox", "raw", "reports", "reports/figures"};
    EXPECT_EQ(folders_below(root), expected);
    // A second call finds each folder in place; it must neither throw nor add anything.
    EXPECT_NO_THROW(paths::ensure_dirs());
    EXPECT_EQ(folders_below(root), expected);

    // A later change of CORVANE_HOME is followed.
    const fs::path moved = tmp.path() / "moved";
    ScopedEnv again("CORVANE_HOME", moved.string());
    paths::ensure_dirs();
    EXPECT_EQ(folders_below(moved), expected);
}

TEST(Paths, EnsureDirsStopsAtAFileInTheWay) {
    TempDir tmp;
    const fs::path root = tmp.path() / "home";
    fs::create_directories(root);
    // The stream is a temporary that closes at the end of this statement, so the file is on disk
    // before ensure_dirs runs.
    std::ofstream(root / "reports") << "not a folder";
    ScopedEnv data("CORVANE_HOME", root.string());
    EXPECT_THROW(paths::ensure_dirs(), fs::filesystem_error);
    // What is left behind shows the order of work: raw is made before reports, fetch_scripts and
    // inbox after it. The failure undoes nothing, so raw stays.
    EXPECT_TRUE(fs::is_directory(root / "raw"));
    EXPECT_TRUE(fs::is_regular_file(root / "reports"));
    EXPECT_FALSE(fs::exists(root / "fetch_scripts"));
    EXPECT_FALSE(fs::exists(root / "inbox"));
}
