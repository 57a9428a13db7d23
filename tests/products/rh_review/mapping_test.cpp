// corvane-rh-map: the variable listing and the MPDSR page, with and without
// a store, and its usage errors.
#include <gtest/gtest.h>

#include "base/files.hpp"
#include "support/support.hpp"

using corvane::testing::TempDir;
namespace fs = std::filesystem;

namespace {

corvane::testing::CommandResult rh_map(const fs::path& home, const std::string& args, bool merge = true) {
    // Without `merge` the error stream is kept apart and left out.
    return corvane::testing::run_program(corvane::testing::program_path("corvane-rh-map"),
                                         corvane::testing::words(args),
                                         {{"CORVANE_HOME", corvane::base::path_text(home)}}, !merge);
}

std::string golden(const char* name) {
    return corvane::base::read_file(corvane::testing::source_dir() / "tests/products/rh_review" / name);
}

// A page the program wrote, its line ends as on Unix (Windows writes CR LF).
std::string page_text(const fs::path& page) {
    return corvane::testing::unix_lines(corvane::base::read_file(page));
}

// Every line but the third, which carries the date.
std::string without_date(const std::string& page) {
    std::string out;
    std::size_t start = 0;
    for (int line = 1; start < page.size(); ++line) {
        std::size_t end = page.find('\n', start);
        if (end == std::string::npos) end = page.size();
        if (line != 3) out += page.substr(start, end - start + 1);
        start = end + 1;
    }
    return out;
}

}  // namespace

TEST(RhMapping, CheckListsEveryVariableWithoutCreatingTheStore) {
    TempDir dir;
    const fs::path home = dir.path() / "home";
    auto r = rh_map(home, "--check", false);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, golden("mapping_check.txt"));
    EXPECT_FALSE(fs::exists(home / "corvane.db"));
}

TEST(RhMapping, DiscoverWritesThePageTheSameTwice) {
    TempDir dir;
    const fs::path home = dir.path() / "home";
    auto refused = rh_map(home, "--discover MPDSR");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.output, "  Only 'mpdsr' can be discovered, not 'MPDSR'.\n");
    EXPECT_FALSE(fs::exists(home));
    auto r = rh_map(home, "--discover mpdsr");
    EXPECT_EQ(r.status, 0) << r.output;
    const fs::path page = home / "reports" / "RH_MPDSR_mapping_to_confirm.md";
    EXPECT_NE(r.output.find("  Confirm each variable before the MPDSR sections are used."), std::string::npos);
    const std::string first = page_text(page);
    EXPECT_EQ(without_date(first), without_date(golden("mapping_mpdsr.md")));
    EXPECT_NE(first.find("Written 20"), std::string::npos);
    EXPECT_FALSE(fs::exists(home / "corvane.db"));
    rh_map(home, "--discover mpdsr");
    EXPECT_EQ(page_text(page), first);
}

TEST(RhMapping, UsageErrors) {
    TempDir dir;
    for (const char* args : {"", "--check --discover mpdsr", "--discover", "--check extra"}) {
        auto r = rh_map(dir.path(), args, false);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.output, "") << args;
    }
}
