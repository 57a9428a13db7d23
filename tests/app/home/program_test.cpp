// AI-Corvane from its command line: the packaged checks on the Dunor sample
// home, the usage, and the errors outside the checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/smoke.hpp"
#include "base/files.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using corvane::testing::bin_dir;
using corvane::testing::run_command;
using corvane::testing::shell_quote;
using corvane::testing::TempDir;

namespace {

const fs::path HOME_DIR = CORVANE_APP_HOME;

std::string program() { return shell_quote((bin_dir() / "AI-Corvane").string()); }

std::vector<std::string> lines_of(const fs::path& file) {
    const std::string all = corvane::base::read_file(file);
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < all.size()) {
        auto end = all.find("\r\n", start);
        if (end == std::string::npos) end = all.size();
        out.push_back(all.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

}  // namespace

TEST(Program, SmokeOnTheDunorHomeAllPasses) {
    TempDir dir("app-program");
    const fs::path out = dir.path() / "smoke.txt";
    const auto r = run_command("env -u DISPLAY CORVANE_HOME=" + shell_quote(HOME_DIR.string()) +
                               " CORVANE_DISTRICT_HOME=" + shell_quote((dir.path() / "district").string()) +
                               " CORVANE_EPI_HOME=" + shell_quote((dir.path() / "epi").string()) + " " + program() +
                               " --smoke " + shell_quote(out.string()));
    ASSERT_EQ(r.status, 0) << r.output << corvane::base::read_file(out);
    const auto lines = lines_of(out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "program " + fs::canonical(bin_dir() / "AI-Corvane").string() + "  home " + HOME_DIR.string());
    EXPECT_TRUE(lines[1].starts_with("PASS  resources: ")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with(" RH variables")) << lines[1];
    EXPECT_EQ(lines[2], "PASS  window imports: Tk 8.6");
    // One row per product build, in the table's order, then the verdict.
    const auto& rows = corvane::app::smoke::BUILDS();
    ASSERT_EQ(lines.size(), 4 + rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_TRUE(lines[3 + i].starts_with("PASS  " + rows[i].name() + ": ")) << lines[3 + i];
    EXPECT_EQ(lines.back(), "ALL PASSED");
}

TEST(Program, CommandLines) {
    TempDir dir("app-program");
    struct Case {
        std::string args;
        int status;
        std::string output_starts;
    };
    const std::vector<Case> cases = {
        {"--smoke", 2, "The packaged program's own checks: AI-Corvane.exe --smoke RESULT_FILE\n"},
        {"--smoke " + shell_quote((dir.path() / "no" / "folder" / "out.txt").string()), 1, ""},
    };
    for (const auto& c : cases) {
        const auto r = run_command("cd " + shell_quote(dir.path().string()) + " && " + program() + " " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
        EXPECT_TRUE(r.output.starts_with(c.output_starts)) << c.args << "\n" << r.output;
        if (c.status == 1) {
            EXPECT_TRUE(r.output.starts_with("AI-Corvane: error: ")) << r.output;
        }
    }
    // No result file was ever written for the usage or the window's line.
    EXPECT_FALSE(fs::exists(dir.path() / "out.txt"));

    // Arguments after the result file are ignored.
    const auto r = run_command("CORVANE_HOME=" + shell_quote(HOME_DIR.string()) + " " + program() + " --smoke " +
                               shell_quote((dir.path() / "one.txt").string()) + " " +
                               shell_quote((dir.path() / "two.txt").string()));
    EXPECT_TRUE(fs::exists(dir.path() / "one.txt")) << r.output;
    EXPECT_FALSE(fs::exists(dir.path() / "two.txt"));
}
