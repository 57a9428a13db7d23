#include <gtest/gtest.h>

#include <system_error>

#include "base/files.hpp"
#include "support/support.hpp"

using namespace corvane::base;

TEST(Files, AtomicWriteReplacesWholeFileAndLeavesNoTemporaries) {
    corvane::testing::TempDir dir;
    auto target = dir.path() / "out.txt";
    write_file_atomic(target, "first");
    write_file_atomic(target, "second version");
    EXPECT_EQ(read_file(target), "second version");
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) { (void)e; ++n; }
    EXPECT_EQ(n, 1);
    EXPECT_THROW(read_file(dir.path() / "missing"), std::system_error);
    EXPECT_THROW(read_file(dir.path()), std::system_error);
    EXPECT_THROW(write_file_atomic(dir.path() / "no" / "such" / "folder.txt", "x"), std::system_error);
}
