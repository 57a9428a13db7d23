// The corvane-rh command: the self-test summary, its modes and its refusals,
// with HOME a temporary folder.
#include <gtest/gtest.h>

#include "base/files.hpp"
#include "support/support.hpp"

using corvane::testing::TempDir;

namespace {

struct Run {
    int status;
    std::string output;
};

Run rh(const TempDir& home, const std::string& args, bool with_data_home = false) {
    auto env = corvane::testing::home_env(home.path());
    env.emplace_back("CORVANE_HOME", with_data_home ? std::optional<std::string>(corvane::base::path_text(
                                                          home.path() / "CORVANE/selftest/rh"))
                                                    : std::nullopt);
    auto r = corvane::testing::run_program(corvane::testing::program_path("corvane-rh"), corvane::testing::words(args),
                                           env);
    return {r.status, r.output};
}

}  // namespace

TEST(RhCommand, SelfTestSummaryInEveryMode) {
    TempDir home;
    const std::string golden =
        corvane::base::read_file(corvane::testing::source_dir() / "tests/products/rh_review/selftest_summary.txt");
    for (const char* args : {"--selftest --console", "--selftest --console --lang fr",
                             "--selftest --preview-mpdsr --console", "Dunor 202606 --selftest --console"}) {
        auto r = rh(home, args);
        EXPECT_EQ(r.status, 0) << args << "\n" << r.output;
        EXPECT_EQ(r.output, golden) << args;
    }
    EXPECT_TRUE(std::filesystem::exists(home.path() / "CORVANE/selftest/rh/corvane.db"));
}

TEST(RhCommand, UsageErrorsAndRefusals) {
    TempDir home;
    struct Case {
        const char* args;
        int status;
        const char* text;
    };
    rh(home, "--selftest --console");
    for (const auto& c : std::vector<Case>{
             {"Dunor", 2, "give a district and a period, or --selftest"},
             {"", 2, "give a district and a period, or --selftest"},
             {"Dunor 202606 --lang de", 2, "--lang"},
             {"Dunor 202606 --nope", 2, "--nope"},
             {"Sample 203001 --console", 2, "  203001 is not over yet; a review covers a finished period.\n"},
             {"Nowhere 202606 --console", 2,
              "  No facility of Nowhere was expected to report in 202606 or reported anything in it.\n"},
             {"Sample 202609", 0, "  Word: "},
         }) {
        auto r = rh(home, c.args, true);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.text), std::string::npos) << c.args << "\n" << r.output;
    }
}

// The help names both kinds of scope, as its own examples use them.
TEST(RhCommand, HelpNamesTheRegionAsAScope) {
    TempDir home;
    auto r = rh(home, "--help");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("a district name, or REGION for the whole region"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("corvane-rh REGION 2026Q1"), std::string::npos) << r.output;
}
