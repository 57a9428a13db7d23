// The Tcl/Tk libraries the window links, and their script folders: a Tcl
// interpreter starts on them and finds Tk's scripts. On Windows the script
// folders are the program folder's (corvane/tcl8.6, corvane/tk8.6), which
// the window names through TCL_LIBRARY and TK_LIBRARY before it starts Tcl.
#include <gtest/gtest.h>

#include <tcl.h>

#include <filesystem>
#include <string>

#include "base/files.hpp"
#include "base/platform.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;

TEST(TclTk, InterpreterStartsOnTheShippedScripts) {
#ifdef _WIN32
    const fs::path res = corvane::base::executable_dir() / "corvane";
    ASSERT_TRUE(fs::exists(res / "tcl8.6" / "init.tcl")) << "Tcl's scripts beside the programs";
    ASSERT_TRUE(fs::exists(res / "tk8.6" / "tk.tcl")) << "Tk's scripts beside the programs";
    corvane::testing::ScopedEnv tcl("TCL_LIBRARY", corvane::base::path_text(res / "tcl8.6"));
    corvane::testing::ScopedEnv tk("TK_LIBRARY", corvane::base::path_text(res / "tk8.6"));
#endif
    Tcl_FindExecutable(nullptr);
    Tcl_Interp* interp = Tcl_CreateInterp();
    ASSERT_NE(interp, nullptr);
    EXPECT_EQ(Tcl_Init(interp), TCL_OK) << Tcl_GetStringResult(interp);
    ASSERT_EQ(Tcl_Eval(interp, "info patchlevel"), TCL_OK);
    EXPECT_TRUE(std::string(Tcl_GetStringResult(interp)).starts_with("8.6")) << Tcl_GetStringResult(interp);
    // Tk's own scripts are where its library variable will point.
    ASSERT_EQ(Tcl_Eval(interp, "file exists [file join $tcl_library init.tcl]"), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "1");
    Tcl_DeleteInterp(interp);
}
