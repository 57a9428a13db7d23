// Quarters, semesters and years merged from their months.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/json_write.hpp"
#include "legacy/halvern/read/aggregate_periods.hpp"
#include "legacy/halvern/read/tree_support.hpp"

namespace fs = std::filesystem;
namespace aggregate_periods = corvane::legacy::halvern::aggregate_periods;
using corvane::testing::halvern::expect_golden;
using corvane::testing::halvern::fixtures;
using corvane::testing::halvern::ScratchTree;

namespace {
// The fixture's month folders land directly under the root, where the merge looks for
// `<month>/out`. The root may already exist, since a recursive copy adds to a folder that is
// there.
void put_fixture_months(const ScratchTree& tree) {
    fs::copy(fixtures() / "merge", tree.root(), fs::copy_options::recursive);
}
}  // namespace

TEST(HalvernMerge, QuarterEqualsItsGoldenDocuments) {
    ScratchTree tree;
    put_fixture_months(tree);
    // A document that no month holds is put in the output folder first, to show that a merge does
    // not clear the folder: the file keeps its text and is not among the 3 unit files reported.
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

// The month list is not checked against the period: a quarter may get no months, and a year may
// get three entries with one repeated and one absent. Neither case throws.
TEST(HalvernMerge, MonthsAreTakenAsGiven) {
    ScratchTree tree;
    put_fixture_months(tree);
    std::ostringstream out;
    // No month: the folder is made, nothing written.
    aggregate_periods::main("2026Q2", {}, out);
    EXPECT_TRUE(fs::is_directory(tree.root() / "2026Q2" / "out"));
    EXPECT_TRUE(fs::is_empty(tree.root() / "2026Q2" / "out"));
    EXPECT_EQ(out.str(), "2026Q2: merged 0 months into 0 unit files -> " +
                             corvane::base::path_text(tree.root() / "2026Q2" / "out") + "\n");
    // A month given twice counts twice; months without folders are no error.
    aggregate_periods::main("2026", {"202602", "202602", "202611"}, out);
    const std::string ash = corvane::base::read_file(tree.root() / "2026" / "out" / "District_Ash_Vale.json");
    // Three entries were given, but 202611 has no folder and 202602 stands twice, so 2 are
    // included. The total of 2e+16 is likewise February's figure added to itself, written in
    // exponent form.
    EXPECT_NE(ash.find("\"months_included\": 2"), std::string::npos);
    EXPECT_NE(ash.find("\"total\": 2e+16"), std::string::npos);
}

// Each document here breaks one thing: the bytes, the JSON, a required key or the type of a value.
// A null or a number held as text is refused, not read as 0, since a sum that left it out would
// look complete.
TEST(HalvernMerge, BadMonthlyDocumentsStopTheMerge) {
    struct Case {
        const char* what;
        std::string doc;
    };
    // The document behind the byte-order mark is otherwise whole, and an empty "indicators" list
    // is allowed, as District_A shows. The mark alone is therefore what gets it refused.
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
        // A sound document for the unit that comes first by name, so the fault is met after one
        // unit has already been merged.
        tree.put("202601/out/District_A.json", R"({"orgunit": "A", "level": "district", "indicators": []})");
        tree.put("202601/out/District_B.json", c.doc);
        std::ostringstream out;
        EXPECT_THROW(aggregate_periods::main("2026Q1", {"202601"}, out), corvane::base::ValueError);
        // Units are written one by one, and a failure does not take back those already written:
        // District_A stands while District_B is missing. A partly filled folder is therefore a
        // possible state after an error, and the empty output is the sign that the merge did not
        // finish.
        EXPECT_TRUE(fs::exists(tree.root() / "2026Q1" / "out" / "District_A.json"));
        EXPECT_FALSE(fs::exists(tree.root() / "2026Q1" / "out" / "District_B.json"));
        EXPECT_EQ(out.str(), "");
    }
}

TEST(HalvernMerge, TakesMonthlyDocumentsAsTheirWholeReadingGivesThem) {
    // Repeated keys (the later value in the earlier's place), facilities out
    // of order and written with escapes, a month naming other facilities,
    // numbers as words and booleans.
    const std::string january =
        R"({"orgunit": "District A", "level": "district", "indicators": [{"element": "x"}], "indicators": [)"
        R"({"element": "Cases", "element_id": "e1", "category": "default", "total": 1, "total": 5.5,)"
        R"( "facilities": {"Zeta": 9}, "facilities": {"Zeta": 1.25, "Alpha": 2, "Zeta": 3.5, "Caf\u00e9 \"N\"": true}},)"
        R"( {"element": "Cases", "element_id": "e1", "category": "f", "total": NaN, "facilities": {}},)"
        R"( {"element": "Deaths", "category": "default", "total": -0.0, "facilities": {"Beta": -0.0}}]})";
    // February's "orgunit" and "level" differ from January's on purpose: the merged document keeps
    // the first month's. Its second "Cases" entry has no "element_id", so it stays apart from e1
    // and its Omega does not reach e1's facilities.
    const std::string february =
        R"({"level": "x", "orgunit": "y", "indicators": [{"category": "default", "element": "Cases",)"
        R"( "element_id": "e1", "total": 2, "facilities": {"Alpha": 0.125, "Beta": 4, "Caf\u00e9 \"N\"": 1}},)"
        R"( {"element": "Cases", "category": "default", "total": 1, "facilities": {"Omega": 1}}]})";
    ScratchTree tree;
    tree.put("202601/out/District_A.json", january);
    tree.put("202602/out/District_A.json", february);
    std::ostringstream out;
    aggregate_periods::main("2026Q1", {"202601", "202602"}, out);
    using corvane::base::parse_json_nan;
    // The same two texts are parsed whole and merged in memory, giving the reference for what main
    // wrote from the files. The NaN-tolerant parser is needed because January holds a bare NaN,
    // which standard JSON does not allow.
    const auto merged =
        aggregate_periods::merge_docs({parse_json_nan(january, "1"), parse_json_nan(february, "2")}, "2026Q1", "facilities");
    // Compared as bytes, so a faster or partial way of reading in main must agree with the whole
    // parse on repeated keys, escapes, signed zeros and number format.
    EXPECT_EQ(corvane::base::read_file(tree.root() / "2026Q1" / "out" / "District_A.json"),
              corvane::base::data_tree_json(merged));
    EXPECT_EQ(merged["months_included"], 2);
    EXPECT_EQ(merged["orgunit"], "District A");
    // Alpha is 2 + 0.125 = 2.125, kept as 2.12 at two decimals. Café is true + 1 = 2.0, a boolean
    // counting as 1. Zeta is January's last value, 3.5, not 9 or 1.25. The names come out sorted,
    // though January gave Zeta first.
    EXPECT_EQ(merged["indicators"][0]["facilities"].dump(),
              R"({"Alpha":2.12,"Beta":4.0,"Café \"N\"":2.0,"Zeta":3.5})");
}

// Every month's document of a unit is read before any is merged. January's entry can be parsed but
// lacks keys, February is no JSON at all, and the error is February's.
TEST(HalvernMerge, AMonthThatCannotBeReadIsToldBeforeAnEarlierMonthsFault) {
    ScratchTree tree;
    tree.put("202601/out/District_A.json", R"({"orgunit": "A", "level": "d", "indicators": [{"element": "a"}]})");
    tree.put("202602/out/District_A.json", "{");
    std::ostringstream out;
    try {
        aggregate_periods::main("2026Q1", {"202601", "202602"}, out);
        ADD_FAILURE() << "merged";
    } catch (const corvane::base::ValueError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("202602"), std::string::npos) << what;
        EXPECT_NE(what.find("not JSON"), std::string::npos) << what;
    }
    // February now reads well, so the same call gets as far as January's entry and reports that
    // fault instead.
    tree.put("202602/out/District_A.json", R"({"orgunit": "A", "level": "d", "indicators": []})");
    try {
        aggregate_periods::main("2026Q1", {"202601", "202602"}, out);
        ADD_FAILURE() << "merged";
    } catch (const corvane::base::ValueError& e) {
        // At this stage the message names the file and the period being built, not the month at
        // fault. The entry also lacks "total" and "facilities"; the missing "category" is the one
        // told.
        EXPECT_EQ(std::string(e.what()), "District_A.json of 2026Q1: an entry without \"category\"");
    }
}
