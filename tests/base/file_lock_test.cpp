// The hold of a lock file: one holder at a time, in one process as between
// processes, and free again once its holder ends, however it ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "base/file_lock.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using corvane::base::FileLock;

TEST(FileLock, OneHolderAtATime) {
    corvane::testing::TempDir dir;
    const fs::path file = dir.path() / ".tree.lock";
    std::optional<FileLock> first = FileLock::try_take(file);
    ASSERT_TRUE(first);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(FileLock::try_take(file));
    // Moved, the hold goes with it.
    std::optional<FileLock> moved = std::move(first);
    first.reset();
    EXPECT_FALSE(FileLock::try_take(file));
    moved.reset();
    std::optional<FileLock> again = FileLock::try_take(file);
    EXPECT_TRUE(again);
    // The file stays when let go of; its folder must exist.
    again.reset();
    EXPECT_TRUE(fs::exists(file));
    EXPECT_THROW(FileLock::try_take(dir.path() / "missing" / ".tree.lock"), fs::filesystem_error);
}

#ifndef _WIN32
TEST(FileLock, AHolderKilledLetsGo) {
    corvane::testing::TempDir dir;
    const fs::path file = dir.path() / ".tree.lock";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::optional<FileLock> held = FileLock::try_take(file);
        const char said = held ? 'y' : 'n';
        (void)!write(ready[1], &said, 1);
        for (;;) pause();
    }
    char said = 0;
    ASSERT_EQ(read(ready[0], &said, 1), 1);
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ(said, 'y');
    EXPECT_FALSE(FileLock::try_take(file));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(FileLock::try_take(file));
}
#endif
