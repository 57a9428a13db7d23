// Quarters, semesters and years merged from their months.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "base/error.hpp"
#include "base/files.hpp"
#include "legacy/halvern/aggregate_periods.hpp"
#include "legacy/halvern/tree_support.hpp"

namespace fs = std::filesystem;
namespace aggregate_periods = corvane::legacy::halvern::aggregate_periods;
using corvane::testing::halvern::expect_golden;
using corvane::testing::halvern::fixtures;
using corvane::testing::halvern::ScratchTree;

namespace {
// Copies what lies inside the fixture's merge folder straight into the scratch root, so its
// subfolders end up where the merge looks for months. The recursive option is needed for the
// nested files to come along.
void put_fixture_months(const ScratchTree& tree) {
    fs::copy(fixtures() / "merge", tree.root(), fs::copy_options::recursive);
}
}  // namespace

TEST(HalvernMerge, QuarterEqualsItsGoldenDocuments) {
    ScratchTree tree;
    put_fixture_months(tree);
    // Belongs to none of the three units merged below. The check at the end shows that the merge
    // replaces files one by one and does not empty an existing output folder first.
    tree.put("2026Q1/out/District_Old.json", "left as it was");
    std::ostringstream out;
    aggregate_periods::main("2026Q1", {"202601", "202602", "202603"}, out);
    const fs::path dir = tree.root() / "2026Q1" / "out";
    EXPECT_EQ(out.str(), "2026Q1: merged 3 months into 3 unit files -> " + corvane::base::path_text(dir) + "\n");
    expect_golden(dir / "District_Dunor.json", "merge/District_Dunor.json");
    expect_golden(dir / "District_Ash_Vale.json", "merge/District_Ash_Vale.json");
    expect_golden(dir / "REGION.json", "merge/REGION.json");
    EXPECT_EQ(corvane::base::read_file(dir / "District_Old.json"), "left as it was");
}

TEST(HalvernMerge, MonthsAreTakenAsGiven) {
    ScratchTree tree;
    put_fixture_months(tree);
    // Both runs write to this one stream, so the first summary has to be compared before the
    // second run appends its own.
    std::ostringstream out;
    // No month: the folder is made, nothing written.
    aggregate_periods::main("2026Q2", {}, out);
    EXPECT_TRUE(fs::is_directory(tree.root() / "2026Q2" / "out"));
    EXPECT_TRUE(fs::is_empty(tree.root() / "2026Q2" / "out"));
    EXPECT_EQ(out.str(), "2026Q2: merged 0 months into 0 unit files -> " +
                             corvane::base::path_text(tree.root() / "2026Q2" / "out") + "\n");
    // A month given twice counts twice; months without folders are no error.
    aggregate_periods::main("2026", {"202602", "202602", "202611"}, out);
    // Searched as text, so the way a number is written matters too: the sum has to appear as
    // 2e+16. Of the three months named only the two mentions of 202602 count, hence 2 months
    // included.
    const std::string ash = corvane::base::read_file(tree.root() / "2026" / "out" / "District_Ash_Vale.json");
    EXPECT_NE(ash.find("\"months_included\": 2"), std::string::npos);
    EXPECT_NE(ash.find("\"total\": 2e+16"), std::string::npos);
}

TEST(HalvernMerge, BadMonthlyDocumentsStopTheMerge) {
    struct Case {
        const char* what;
        std::string doc;
    };
    // Each document has a single fault and is otherwise well formed, so the error can only come
    // from the fault named.
    const std::vector<Case> cases = {
        {"byte-order mark", "\xEF\xBB\xBF{\"orgunit\": \"x\", \"level\": \"district\", \"indicators\": []}"},
        {"not JSON", "{"},
        {"no indicators", R"({"orgunit": "x", "level": "district"})"},
        {"no orgunit", R"({"level": "district", "indicators": []})"},
        {"no total", R"({"orgunit": "x", "level": "d", "indicators": [{"element": "a", "category": "b", "facilities": {}}]})"},
        {"text total", R"({"orgunit": "x", "level": "d", "indicators": [{"element": "a", "category": "b", "total": "1", "facilities": {}}]})"},
        {"null value", R"({"orgunit": "x", "level": "d", "indicators": [{"element": "a", "category": "b", "total": 1, "facilities": {"f": null}}]})"},
        {"no map", R"({"orgunit": "x", "level": "d", "indicators": [{"element": "a", "category": "b", "total": 1}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchTree tree;
        // A valid neighbour with no indicators. It must be on disk although District_B then fails:
        // units are written one at a time, and a throw does not take back those already finished.
        tree.put("202601/out/District_A.json", R"({"orgunit": "A", "level": "district", "indicators": []})");
        tree.put("202601/out/District_B.json", c.doc);
        std::ostringstream out;
        EXPECT_THROW(aggregate_periods::main("2026Q1", {"202601"}, out), corvane::base::ValueError);
        EXPECT_TRUE(fs::exists(tree.root() / "2026Q1" / "out" / "District_A.json"));
        EXPECT_FALSE(fs::exists(tree.root() / "2026Q1" / "out" / "District_B.json"));
        // The summary is printed after the last unit, so a stopped merge prints nothing.
        EXPECT_EQ(out.str(), "");
    }
}
