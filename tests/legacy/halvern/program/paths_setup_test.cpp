// The district tool's roots and its first-run setup.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/files.hpp"
#include "base/platform.hpp"
#include "legacy/halvern/program/setup_tool.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace apppaths = corvane::legacy::halvern::apppaths;
namespace setup_tool = corvane::legacy::halvern::setup_tool;
using corvane::testing::ScopedHome;
using corvane::testing::TempDir;

namespace {

// Checks where the data home, the bundled resources and Downloads resolve, and how the reference
// data reaches the data tree. The path tests put a temporary folder in place of the user's home
// and read the roots back; the data home given to set_DATA stays in force between calls, so this
// guard's destructor resets it even when a test stops early. The copy tests hand copy_bundle
// explicit folders and a stream, so they need no home at all. The last test runs the built program
// and looks at the tree it leaves.
struct DataHomeReset {
    ~DataHomeReset() { apppaths::reset_DATA(); }
};

// Parent folders come first because ofstream creates none. Binary mode keeps the bytes exact, and
// the unnamed stream closes at the end of its statement, so the file is complete before the caller
// goes on.
void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(HalvernPaths, DefaultsFollowTheUsersHome) {
    TempDir tmp;
    ScopedHome home(tmp.path());
    // Declared after home and tmp, so it is destroyed before them and the reset runs while both
    // still exist.
    DataHomeReset reset;
    // Clears any data home set earlier in the process, so that the defaults are what gets
    // measured.
    apppaths::reset_DATA();
    EXPECT_TRUE(apppaths::FROZEN);
    // Paths compare by their text, so the expected folder is put in the same canonical form that
    // RES returns.
    EXPECT_EQ(apppaths::RES(), fs::weakly_canonical(corvane::base::executable_dir()));
    EXPECT_EQ(apppaths::res(), apppaths::RES());
    EXPECT_EQ(apppaths::res("bootstrap", "_metadata"), apppaths::RES() / "bootstrap" / "_metadata");
    EXPECT_EQ(apppaths::DATA(), tmp.path() / "LM-Halvern-Reports");
    EXPECT_EQ(apppaths::ROOT(), apppaths::DATA());
    EXPECT_EQ(apppaths::META(), tmp.path() / "LM-Halvern-Reports" / "_metadata");
    EXPECT_EQ(apppaths::DOWNLOADS(), tmp.path() / "Downloads");
    EXPECT_EQ(setup_tool::DEST(), apppaths::META());
    EXPECT_EQ(setup_tool::SRC(), apppaths::RES() / "bootstrap" / "_metadata");
    // Asking creates nothing.
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

TEST(HalvernPaths, TheDataHomeMovesTheWholeTreeButNotDownloads) {
    TempDir tmp;
    ScopedHome home(tmp.path());
    DataHomeReset reset;
    struct Case {
        const char* data_home;
    };
    for (const Case& c : {Case{"district"}, Case{""}, Case{"relative/home"}}) {
        SCOPED_TRACE(c.data_home);
        // A case with text is joined under tmp, so even "relative/home" becomes tmp/relative/home
        // here; a case without text gives an empty path. The unjoined relative home is tried after
        // the loop.
        const fs::path given = c.data_home[0] ? tmp.path() / c.data_home : fs::path();
        apppaths::set_DATA(given);
        EXPECT_EQ(apppaths::DATA(), given);
        EXPECT_EQ(apppaths::data(), given);
        EXPECT_EQ(apppaths::data("reports", "figures"), given / "reports" / "figures");
        EXPECT_EQ(apppaths::ROOT(), given);
        EXPECT_EQ(apppaths::META(), given / "_metadata");
        EXPECT_EQ(setup_tool::DEST(), given / "_metadata");
        // Downloads hangs off the user's home, not the data home, so it stays the same for each
        // case.
        EXPECT_EQ(apppaths::DOWNLOADS(), tmp.path() / "Downloads");
    }
    // A relative home stays relative; nothing made absolute.
    apppaths::set_DATA("relative/home");
    EXPECT_EQ(apppaths::data("reports"), fs::path("relative/home") / "reports");
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

TEST(HalvernSetup, CopiesTheBundleOnceAndNeverOverwrites) {
    TempDir tmp;
    const fs::path src = tmp.path() / "bootstrap" / "_metadata";
    const fs::path dest = tmp.path() / "home" / "LM-Halvern-Reports" / "_metadata";
    write(src / "orgunit_tree_LM.json", "[]");
    write(src / "all_dataelements.json", "[1]");
    write(src / "Zeta.json", "z");
    // One level down, to show that only the bundle's top level is copied.
    write(src / "sub" / "inner.json", "x");
    // Whole seconds: a copy on Windows keeps its source's time to the second.
    const fs::file_time_type old_time =
        std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() - std::chrono::hours(48));
    // Two days back, so that a copy keeping its source's time can be told from one stamped with
    // the time of copying.
    fs::last_write_time(src / "orgunit_tree_LM.json", old_time);

    std::ostringstream first;
    // Three top-level files count and sub/inner.json does not. Neither dest nor its parents exist
    // yet, so the call has to create the whole chain.
    EXPECT_EQ(setup_tool::copy_bundle(src, dest, false, first), 3);
    EXPECT_EQ(first.str(), "[setup] Reference data ready in " + corvane::base::path_text(dest) + " (3 new file(s)).\n");
    EXPECT_EQ(corvane::base::read_file(dest / "all_dataelements.json"), "[1]");
    EXPECT_EQ(fs::last_write_time(dest / "orgunit_tree_LM.json"), old_time);
    EXPECT_FALSE(fs::exists(dest / "sub")) << "sub-folders are neither copied nor entered";

    // A changed bundle file never replaces the one in place; a deleted one
    // comes back; a folder of a bundle file's name counts as existing.
    write(src / "all_dataelements.json", "[2]");
    fs::remove(dest / "Zeta.json");
    fs::create_directories(dest / "meta_bundle.json");
    write(src / "meta_bundle.json", "{}");
    std::ostringstream second;
    // Of the four top-level names, two files are still in place and meta_bundle.json is taken by a
    // folder, so only the deleted Zeta.json counts: 1.
    EXPECT_EQ(setup_tool::copy_bundle(src, dest, false, second), 1);
    EXPECT_EQ(corvane::base::read_file(dest / "all_dataelements.json"), "[1]");
    EXPECT_EQ(corvane::base::read_file(dest / "Zeta.json"), "z");
    EXPECT_TRUE(fs::is_directory(dest / "meta_bundle.json"));
    EXPECT_NE(second.str().find("(1 new file(s))."), std::string::npos);

    std::ostringstream third;
    // The bundle's "[2]" still differs from the "[1]" in place, yet nothing is new: existence
    // decides, not content.
    EXPECT_EQ(setup_tool::copy_bundle(src, dest, false, third), 0);
    EXPECT_NE(third.str().find("(0 new file(s))."), std::string::npos);
    std::ostringstream quiet;
    EXPECT_EQ(setup_tool::copy_bundle(src, dest, true, quiet), 0);
    EXPECT_EQ(quiet.str(), "");
}

TEST(HalvernSetup, AMissingBundleCreatesTheFolderAndSaysWhatIsNeeded) {
    TempDir tmp;
    const fs::path dest = tmp.path() / "LM-Halvern-Reports" / "_metadata";
    std::ostringstream loud;
    EXPECT_EQ(setup_tool::copy_bundle(tmp.path() / "none", dest, false, loud), 0);
    EXPECT_TRUE(fs::is_directory(dest));
    EXPECT_EQ(loud.str(),
              "[setup] No bundled reference data found (bootstrap/_metadata is missing).\n"
              "[setup] Your ~/LM-Halvern-Reports/_metadata must contain orgunit_tree_LM.json,\n"
              "        all_dataelements.json and denominators_*.json to generate reports \xE2\x80\x94\n"
              "        ask whoever gave you this tool for the reference-data bundle.\n");
    // Removes the folder the loud call made, so the check at the end proves that the quiet call
    // creates it too.
    fs::remove_all(tmp.path() / "LM-Halvern-Reports");
    std::ostringstream quiet;
    EXPECT_EQ(setup_tool::copy_bundle(tmp.path() / "none", dest, true, quiet), 0);
    EXPECT_EQ(quiet.str(), "");
    EXPECT_TRUE(fs::is_directory(dest));
}

TEST(HalvernSetup, AFileInTheWayOfTheDestinationFails) {
    TempDir tmp;
    write(tmp.path() / "LM-Halvern-Reports", "not a folder");
    std::ostringstream out;
    // The parent of the destination is a regular file, so the folder cannot be made. The quiet
    // flag silences messages only; the error still reaches the caller.
    EXPECT_THROW(setup_tool::copy_bundle(tmp.path(), tmp.path() / "LM-Halvern-Reports" / "_metadata", true, out),
                 fs::filesystem_error);
}

TEST(HalvernProgram, SetsUpTheDataTreeFromItsBundle) {
    TempDir tmp;
    const fs::path exe = corvane::testing::bin_dir() / "district" / corvane::testing::program_file_name("halvern");
    ASSERT_TRUE(fs::exists(exe));
    // The program's bundle has to sit beside the executable. Asserting it first makes a bad build
    // layout fail here and not as a puzzling missing file later.
    ASSERT_TRUE(fs::exists(exe.parent_path() / "bootstrap" / "_metadata" / "orgunit_tree_LM.json"));
    // The single argument is the data home. The user's home points to a different folder, so a
    // tree built in the default place would show up there.
    const auto result = corvane::testing::run_program(exe, {corvane::base::path_text(tmp.path() / "district")},
                                                      corvane::testing::home_env(tmp.path() / "user"));
    EXPECT_EQ(result.status, 0) << result.output;
    // With only a data home the pipeline asks for the scope first (and its
    // input is empty: the defaults' fetch script follows).
    EXPECT_TRUE(result.output.starts_with("District name (or ALL / REGION) [Dunor]: ")) << result.output;
    for (const char* name : {"orgunit_tree_LM.json", "all_dataelements.json", "meta_bundle.json"}) {
        EXPECT_TRUE(fs::exists(tmp.path() / "district" / "_metadata" / name)) << name;
    }
    // The default tree under the user's home must not appear once a data home is given.
    EXPECT_FALSE(fs::exists(tmp.path() / "user" / "LM-Halvern-Reports"));
}
