#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/held_folder.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using corvane::base::held_folder_lock;
using corvane::base::HeldFolder;

namespace {

constexpr std::chrono::seconds AT_ONCE{0};

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const fs::path& p : corvane::base::list_dir(folder)) out.push_back(corvane::base::path_text(p.filename()));
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Two builds at once (threads or processes alike: each holds its own lock)
// get folders of their own, numbered on, each with its lock beside it.
TEST(HeldFolder, TwoHoldersAtOnceGetFoldersOfTheirOwn) {
    corvane::testing::TempDir dir("held-folder");
    const fs::path parent = dir.path() / "LM_EPI_Dunor_2026Q1_microplan_en";
    const HeldFolder first(parent, AT_ONCE);
    const HeldFolder second(parent, AT_ONCE);
    EXPECT_NE(first.path(), second.path());
    EXPECT_EQ(first.path(), parent / "1");
    EXPECT_EQ(second.path(), parent / "2");
    EXPECT_TRUE(fs::is_directory(first.path()));
    EXPECT_TRUE(fs::is_directory(second.path()));
    EXPECT_EQ(held_folder_lock(second.path()), parent / "2.lock");
    EXPECT_EQ(names_in(parent), (std::vector<std::string>{"1", "1.lock", "2", "2.lock"}));
}

// A new claim removes nothing (the report on disk still links to an
// earlier build's folder until the new build replaces it). Clearing, once
// the new build's report is written, removes the folders nobody holds (an
// ended build's, a killed build's without its lock) and a lock whose folder
// is gone; it keeps a held folder and every name that is no number.
TEST(HeldFolder, ClearingRemovesOnlyWhatNobodyHolds) {
    corvane::testing::TempDir dir("held-folder");
    const fs::path parent = dir.path() / "REGION_2026Q1";
    fs::path ended;
    {
        const HeldFolder build(parent, AT_ONCE);
        corvane::base::write_file_atomic(build.path() / "fig01.png", "ended");
        ended = build.path();
    }
    std::optional<HeldFolder> held(std::in_place, parent, AT_ONCE);
    corvane::base::write_file_atomic(held->path() / "fig01.png", "held");
    fs::create_directories(parent / "5" / "inner");  // killed before its lock was taken
    corvane::base::write_file_atomic(parent / "9.lock", "");  // its folder already gone
    fs::create_directories(parent / "notes");
    fs::create_directories(parent / "7x");
    corvane::base::write_file_atomic(parent / "fig01.png", "other");
    const HeldFolder next(parent, AT_ONCE);
    EXPECT_EQ(next.path(), parent / "10");
    EXPECT_TRUE(fs::is_directory(ended)) << "a claim took an earlier build's pictures";
    {
        // A build that fails or is stopped before writing its report.
        const HeldFolder failed(parent, AT_ONCE);
    }
    EXPECT_TRUE(fs::exists(ended / "fig01.png"));
    next.clear_others();
    EXPECT_FALSE(fs::exists(ended));
    EXPECT_EQ(corvane::base::read_file(held->path() / "fig01.png"), "held");
    EXPECT_EQ(names_in(parent), (std::vector<std::string>{"10", "10.lock", "2", "2.lock", "7x", "fig01.png", "notes"}));
    // Let go, the held folder goes when the next build clears.
    held.reset();
    const HeldFolder after(parent, AT_ONCE);
    after.clear_others();
    EXPECT_FALSE(fs::exists(parent / "2"));
    EXPECT_FALSE(fs::exists(parent / "2.lock"));
    EXPECT_TRUE(fs::is_directory(next.path()));
}

// A folder changed a moment ago stays even when nobody holds it: its build
// may not have taken its lock yet, and a report of a moment ago links it.
TEST(HeldFolder, AFolderOfAMomentAgoStays) {
    corvane::testing::TempDir dir("held-folder");
    const fs::path parent = dir.path() / "Hollin_2026Q1";
    fs::path ended;
    {
        const HeldFolder build(parent);
        ended = build.path();
    }
    fs::create_directories(parent / "3");  // made, its lock not yet taken
    const HeldFolder next(parent);
    next.clear_others();
    EXPECT_TRUE(fs::is_directory(ended));
    EXPECT_TRUE(fs::is_directory(parent / "3"));
    EXPECT_EQ(next.path(), parent / "4");
}

TEST(HeldFolder, AParentThatCannotBeMadeThrows) {
    corvane::testing::TempDir dir("held-folder");
    corvane::base::write_file_atomic(dir.path() / "file", "x");
    EXPECT_THROW(HeldFolder(dir.path() / "file" / "figures"), fs::filesystem_error);
}
