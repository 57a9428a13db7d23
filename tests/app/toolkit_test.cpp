// The window's toolkit starts from the program folder on every system: with
// no TCL_LIBRARY or TK_LIBRARY given, Tcl and Tk find their scripts (on
// Windows those beside the programs, named by the start-up itself).
#include <gtest/gtest.h>

#include "app/toolkit.hpp"
#include "base/files.hpp"
#include "base/platform.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using corvane::testing::ScopedEnv;

TEST(Toolkit, StartsOnTheScriptsItShipsWith) {
    ScopedEnv tcl("TCL_LIBRARY", std::nullopt);
    ScopedEnv tk("TK_LIBRARY", std::nullopt);
    EXPECT_EQ(corvane::app::check_toolkit(), "Tk 8.6");
#ifdef _WIN32
    const fs::path shipped = corvane::base::executable_dir() / "corvane";
    EXPECT_EQ(corvane::base::env_path("TCL_LIBRARY"), shipped / "tcl8.6");
    EXPECT_EQ(corvane::base::env_path("TK_LIBRARY"), shipped / "tk8.6");
#endif
}

TEST(Toolkit, LeavesScriptFoldersTheUserNamed) {
    // A folder given by the user stands, even a wrong one: the check names it.
    corvane::testing::TempDir dir("toolkit");
    ScopedEnv tk("TK_LIBRARY", corvane::base::path_text(dir.path()));
    try {
        corvane::app::check_toolkit();
        ADD_FAILURE() << "an empty Tk folder passed";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Tk script library missing: " + corvane::base::path_text(dir.path())),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(corvane::base::env_text("TK_LIBRARY"), corvane::base::path_text(dir.path()));
}
