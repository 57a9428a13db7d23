// Runs that meet on one data tree: one killed part way and run again, two
// started at the same moment. Each leaves the tree as a run alone leaves
// it, and a run that has to wait for another says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/file_lock.hpp"
#include "base/files.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/program/generate.hpp"
#include "legacy/halvern/read/rates.hpp"
#include "legacy/halvern/read/tree_files.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace generate = corvane::legacy::halvern::generate;
using corvane::base::FileLock;
using corvane::base::path_text;
using corvane::base::read_file;
using t::halvern::ScratchTree;
using t::halvern::write_bytes;

namespace {

class HalvernOneTree : public ::testing::Test {
protected:
    ~HalvernOneTree() override {
        corvane::legacy::halvern::rates::forget();
        corvane::legacy::halvern::i18n::set_lang("en");
        generate::set_tree_wait(std::chrono::minutes(20));
    }
};

// The reference files, the report fixtures' denominators and rates, and
// January's exports of the fixtures.
void put_month(const ScratchTree& tree) {
    t::halvern::put_fixture_metadata(tree);
    for (const auto& entry : fs::directory_iterator(t::halvern::fixtures() / "report" / "tree" / "_metadata"))
        fs::copy_file(entry.path(), tree.meta() / entry.path().filename(), fs::copy_options::overwrite_existing);
    fs::create_directories(tree.root() / "202601");
    for (const auto& entry : fs::directory_iterator(t::halvern::fixtures() / "202601"))
        fs::copy_file(entry.path(), tree.root() / "202601" / entry.path().filename());
}

std::string run(const std::vector<std::string>& words) {
    std::istringstream in;
    std::ostringstream out;
    generate::main(words, in, out);
    return out.str();
}

// Every file of the tree, relative, but the figures (each build draws into
// a folder of its own, numbered); and every temporary, figures included.
struct Listing {
    std::vector<std::string> files, temporaries;
};
Listing listing(const fs::path& root) {
    Listing out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::string rel = path_text(fs::relative(entry.path(), root));
        std::replace(rel.begin(), rel.end(), '\\', '/');
        const std::string name = path_text(entry.path().filename());
        if (name.ends_with(".tmp")) out.temporaries.push_back(rel);
        if (!rel.starts_with("reports/figures/")) out.files.push_back(rel);
    }
    std::sort(out.files.begin(), out.files.end());
    return out;
}

}  // namespace

// What a run killed part way leaves (the parse's set of documents cut
// short, a temporary of each kind of file it was writing): the same command
// again leaves the folders as a run alone leaves them, without a temporary.
TEST_F(HalvernOneTree, ARunAfterAKilledOneLeavesWhatARunAloneLeaves) {
    std::vector<std::string> alone;
    {
        ScratchTree tree;
        put_month(tree);
        run({"Dunor", "202601"});
        alone = listing(tree.root()).files;
    }
    ASSERT_NE(std::find(alone.begin(), alone.end(), "reports/District_Dunor_202601.docx"), alone.end());

    struct Case {
        std::string killed;                         // where the run was
        std::map<std::string, std::string> left;    // what it left, relative to the tree
    };
    const std::vector<Case> cases = {
        {"parsing the month",
         {{"202601/out/.writing", ""}, {"202601/out/.District_Nethercombe.json.3141592653.tmp", "{\"orgunit\": \"Dis"}}},
        {"writing the region's document", {{"202601/out/.writing", ""}, {"202601/out/.REGION.json.7.tmp", "{"}}},
        {"writing the report", {{"reports/.District_Dunor_202601.md.271828.tmp", "# District"}}},
        {"writing the Word document", {{"reports/.District_Dunor_202601.docx.1.tmp", "PK"}}},
        {"writing a denominators file", {{"_metadata/.denominators_2026.json.42.tmp", "{\"REGION\""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.killed);
        ScratchTree tree;
        put_month(tree);
        run({"Dunor", "202601"});
        for (const auto& [file, bytes] : c.left) write_bytes(tree.root() / corvane::base::path_from(file), bytes);
        const std::string again = run({"Dunor", "202601"});
        EXPECT_NE(again.find("Done. Reports are in:"), std::string::npos) << again;
        const Listing after = listing(tree.root());
        EXPECT_EQ(after.files, alone);
        EXPECT_EQ(after.temporaries, std::vector<std::string>{});
    }
}

// A run that finds the tree held by another waits, says so, and moves
// nothing in until the other lets go; then it builds from what is there.
TEST_F(HalvernOneTree, ARunWaitsForTheRunUpdatingTheTree) {
    ScratchTree tree;
    put_month(tree);
    const std::string fresh = read_file(tree.root() / "202601" / "LM_202601_Dunor.csv");
    write_bytes(tree.downloads() / "LM_202601_Dunor.csv", fresh);
    write_bytes(tree.root() / "202601" / "LM_202601_Dunor.csv", "dataelement,period,orgunit,value\n");

    std::optional<FileLock> other = FileLock::try_take(tree.root() / generate::TREE_LOCK_FILE);
    ASSERT_TRUE(other);
    std::string printed;
    std::thread waiting([&] { printed = run({"Dunor", "202601"}); });
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // Nothing moved, nothing parsed while the other holds the tree.
    EXPECT_TRUE(fs::exists(tree.downloads() / "LM_202601_Dunor.csv"));
    EXPECT_FALSE(fs::exists(tree.root() / "202601" / "out"));
    other.reset();
    waiting.join();

    EXPECT_TRUE(printed.starts_with("[ingest] another halvern run is updating the data tree " +
                                    path_text(tree.root()) + "; waiting for it to finish.\n"))
        << printed;
    EXPECT_NE(printed.find("Done. Reports are in:"), std::string::npos) << printed;
    EXPECT_FALSE(fs::exists(tree.downloads() / "LM_202601_Dunor.csv"));
    EXPECT_EQ(read_file(tree.root() / "202601" / "LM_202601_Dunor.csv"), fresh);
    EXPECT_TRUE(fs::exists(tree.root() / "reports" / "District_Dunor_202601.docx"));
    // The tree is free again once the run is done.
    EXPECT_TRUE(FileLock::try_take(tree.root() / generate::TREE_LOCK_FILE));
}

// Held longer than a run waits, the tree is left as it was and the run
// says plainly why and what to do.
TEST_F(HalvernOneTree, ARunThatCannotHaveTheTreeInTimeChangesNothing) {
    ScratchTree tree;
    put_month(tree);
    write_bytes(tree.downloads() / "LM_202601_Dunor.csv", read_file(tree.root() / "202601" / "LM_202601_Dunor.csv"));
    const std::optional<FileLock> other = FileLock::try_take(tree.root() / generate::TREE_LOCK_FILE);
    ASSERT_TRUE(other);
    generate::set_tree_wait(std::chrono::milliseconds(300));
    std::istringstream in;
    std::ostringstream out;
    try {
        generate::main({"Dunor", "202601"}, in, out);
        ADD_FAILURE() << "the run did not stop";
    } catch (const corvane::legacy::halvern::Stop& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Another halvern run is still updating the data tree " + path_text(tree.root()) +
                      " (moving its exports in, parsing its months); this run changed nothing. Run it again once the "
                      "other one has finished.");
    }
    EXPECT_TRUE(fs::exists(tree.downloads() / "LM_202601_Dunor.csv"));
    EXPECT_FALSE(fs::exists(tree.root() / "202601" / "out"));
    EXPECT_FALSE(fs::exists(tree.root() / "reports"));
}

// Two runs of one month started together on one tree, let go at the same
// instant while a fresh export waits in Downloads: both build, the export
// is in the tree, the earlier one let go, and the report equals a run
// alone's.
TEST_F(HalvernOneTree, TwoRunsStartedTogetherBothBuildAsARunAlone) {
    ScratchTree tree;
    put_month(tree);
    const fs::path export_file = tree.root() / "202601" / "LM_202601_Dunor.csv";
    const std::string fresh = read_file(export_file);
    write_bytes(export_file, "dataelement,period,orgunit,value\n");
    write_bytes(tree.downloads() / "LM_202601_Dunor.csv", fresh);

    const auto program = [&] {
        return t::run_program(t::program_path("district/halvern"), {path_text(tree.root()), "Dunor", "202601", "en"},
                              t::home_env(tree.home()), true, tree.home());
    };
    t::CommandResult first, second;
    {
        // Both start while the tree is held, so that they meet at its door.
        std::optional<FileLock> gate = FileLock::try_take(tree.root() / generate::TREE_LOCK_FILE);
        ASSERT_TRUE(gate);
        std::thread a([&] { first = program(); });
        std::thread b([&] { second = program(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        gate.reset();
        a.join();
        b.join();
    }
    for (const t::CommandResult* r : {&first, &second}) {
        EXPECT_EQ(r->status, 0) << r->output << r->errors;
        EXPECT_EQ(r->errors, "");
        EXPECT_NE(r->output.find("Done. Reports are in:"), std::string::npos) << r->output;
    }
    // One of them moved the export in; neither lost it.
    EXPECT_FALSE(fs::exists(tree.downloads() / "LM_202601_Dunor.csv"));
    EXPECT_EQ(read_file(export_file), fresh);
    const Listing together = listing(tree.root());
    EXPECT_EQ(together.temporaries, std::vector<std::string>{});
    for (const std::string& file : together.files) EXPECT_FALSE(file.ends_with(".earlier")) << file;

    // A run alone on a tree as it was makes the same files.
    ScratchTree lone;
    put_month(lone);
    const t::CommandResult alone =
        t::run_program(t::program_path("district/halvern"), {path_text(lone.root()), "Dunor", "202601", "en"},
                       t::home_env(lone.home()), true, lone.home());
    ASSERT_EQ(alone.status, 0) << alone.output << alone.errors;
    EXPECT_EQ(together.files, listing(lone.root()).files);
    EXPECT_EQ(read_file(tree.root() / "202601" / "out" / "District_Dunor.json").size(),
              read_file(lone.root() / "202601" / "out" / "District_Dunor.json").size());
}
