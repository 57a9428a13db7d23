// The program entry's first-argument rule, with the window replaced by a
// recorder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/entry.hpp"

// Each row runs the entry once with its own arguments, and the row's argument list labels any
// failure.
TEST(Entry, OnlyAnExactFirstSmokeRunsTheChecksAndAnExactHelpPrintsTheUsage) {
    struct Case {
        std::vector<std::string> args;
        bool window;
        int status;
    };
    const std::vector<Case> cases = {
        {{}, true, 0},
        {{"--smoke"}, false, 2},  // no file named: the usage, no window
        {{"--Smoke", "out.txt"}, true, 0},
        {{"x", "--smoke", "out.txt"}, true, 0},
        {{"-smoke"}, true, 0},
        {{"--smoke "}, true, 0},
        {{"--help"}, false, 0},  // the command lines, no window
        {{"--help", "--smoke", "out.txt"}, false, 0},
        {{"x", "--help"}, true, 0},
        {{"--Help"}, true, 0},
    };
    for (const auto& c : cases) {
        // A count, not a flag, so a window opened twice fails as well.
        int windows = 0;
        testing::internal::CaptureStdout();
        // The recorder returns 0, so the 2 expected for a lone "--smoke" can only come from the
        // entry itself.
        const int status = corvane::app::entry(c.args, [&] {
            ++windows;
            return 0;
        });
        // Ends the capture before the checks, so their failure messages still reach the console.
        const std::string out = testing::internal::GetCapturedStdout();
        std::string label;
        // Brackets make a trailing blank visible: "[--smoke ]".
        for (const auto& a : c.args) label += "[" + a + "]";
        EXPECT_EQ(windows, c.window ? 1 : 0) << label;
        EXPECT_EQ(status, c.status) << label;
        // front() needs an argument: the empty row expects a window, so it stops at the first
        // test.
        if (!c.window && c.args.front() == "--smoke") {
            EXPECT_TRUE(out.starts_with("The packaged program's own checks: ")) << label;
        } else if (!c.window) {
            EXPECT_EQ(out, "Usage:\n" + std::string(corvane::app::COMMAND_LINES)) << label;
        }
    }
}
