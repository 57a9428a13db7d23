// A year's population exports into its denominators file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/denominators.hpp"
#include "legacy/halvern/read/metadata.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "legacy/halvern/report.hpp"

namespace fs = std::filesystem;
namespace denominators = corvane::legacy::halvern::denominators;
using corvane::testing::halvern::expect_golden;
using corvane::testing::halvern::fixtures;
using corvane::testing::halvern::put_fixture_metadata;
using corvane::testing::halvern::ScratchTree;

namespace {
// The file's modification time `hours` before now.
void aged(const fs::path& file, int hours) {
    // A larger `hours` makes an older file: 72 puts it three days back, 24 one day. Counting back
    // from the file clock keeps the files of one tree in a fixed order, however quickly they were
    // copied.
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(hours));
}

// Leaves Dunor's export two days newer than the region's, the order most tests here rely on. Call
// it once per tree: copy_file refuses a target that already exists.
void put_population(const ScratchTree& tree) {
    for (const char* name : {"POPULATION_2026_LM.csv", "POPULATION_2026_Dunor.csv"})
        fs::copy_file(fixtures() / "population" / name, tree.meta() / name);
    // The ages are set after the copying, since two files copied one after the other would
    // otherwise have times too close to order them reliably.
    aged(tree.meta() / "POPULATION_2026_LM.csv", 72);
    aged(tree.meta() / "POPULATION_2026_Dunor.csv", 24);
}
}  // namespace

// Follows needs_build through its states around one build: exports without a denominators file, a
// file just built, an export newer than the file, and a year with no exports.
TEST(HalvernDenominators, YearEqualsItsGoldenFile) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    put_population(tree);
    EXPECT_TRUE(denominators::needs_build("2026"));
    std::ostringstream out;
    denominators::main("2026", out);
    const fs::path file = tree.meta() / "denominators_2026.json";
    // The 249 includes Dunor's newer export; with that export made the older one, a later test
    // gets 243 from the same two files.
    EXPECT_EQ(out.str(), "denominators for 3 districts + REGION -> " + corvane::base::path_text(file) +
                             "\nregion total population: 249\n");
    expect_golden(file, "denominators/denominators_2026.json");
    EXPECT_FALSE(denominators::needs_build("2026"));
    // A newer export of the year makes it stale again.
    fs::last_write_time(tree.meta() / "POPULATION_2026_Dunor.csv", fs::last_write_time(file) + std::chrono::seconds(5));
    // The export was set five seconds past the built file's own time, not past the clock, so the
    // result depends neither on how fast the test runs nor on how finely the file system keeps
    // times.
    EXPECT_TRUE(denominators::needs_build("2026"));
    // put_population brings exports of 2026 alone. With nothing to build 2025 from, its absent
    // denominators file is no reason to build.
    EXPECT_FALSE(denominators::needs_build("2025"));
}

// By name Dunor's file would come first ("D" before "L"). Ageing it to 96 hours against the
// region's 72 makes the two orders differ, so reading by name would fail here.
TEST(HalvernDenominators, NewestExportFirstWhateverItsName) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    put_population(tree);
    // The district's revision older than the region's export: the region's
    // figures hold.
    aged(tree.meta() / "POPULATION_2026_Dunor.csv", 96);
    const auto files = denominators::population_files("2026");
    // An ASSERT, because the next line reads files[0], which an empty list does not have.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename(), "POPULATION_2026_LM.csv");
    std::ostringstream out;
    denominators::main("2026", out);
    EXPECT_NE(out.str().find("region total population: 243\n"), std::string::npos) << out.str();
}

TEST(HalvernDenominators, EachDistrictNamesTheExportsItsFiguresCameFrom) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    put_population(tree);
    std::ostringstream out;
    denominators::main("2026", out);
    const auto doc = corvane::base::read_json(tree.meta() / "denominators_2026.json");
    // Dunor's newer one-district export stands in for the region's.
    bool dunor = false;
    // The loop takes in the REGION entry as well as the districts, so the region must name its
    // sources too.
    for (const auto& [key, bands] : doc.items()) {
        ASSERT_TRUE(bands.contains("_sources")) << key;
        const auto& names = bands.at("_sources");
        ASSERT_TRUE(names.is_array()) << key;
        ASSERT_FALSE(names.empty()) << key;
        if (key.find("Dunor") != std::string::npos) {
            dunor = true;
            // The export whose figures won comes first in the list; for Dunor that is the file 24
            // hours old, ahead of the one 72 hours old.
            EXPECT_EQ(names.front(), "POPULATION_2026_Dunor.csv") << key;
        }
    }
    // Without this check the test would pass even if no key held "Dunor" and the comparison in the
    // loop had never run.
    EXPECT_TRUE(dunor);
    EXPECT_EQ(doc.at("REGION").at("_sources"),
              (nlohmann::ordered_json{"POPULATION_2026_Dunor.csv", "POPULATION_2026_LM.csv"}));
    // The report's note names them; their underscores would leave its
    // italic marks showing in the Word document, so it stands upright.
    namespace report = corvane::legacy::halvern::report;
    // The notes below are compared as English text, so the language is fixed here instead of left
    // to whatever is set when the test starts.
    corvane::legacy::halvern::i18n::set_lang("en");
    EXPECT_EQ(report::population_note(doc.at("REGION"), "2026"),
              "Population figures and coverage targets: POPULATION_2026_Dunor.csv, POPULATION_2026_LM.csv (2026).");
    // A file name without an underscore keeps the italic marks around the whole note, which shows
    // that the upright form depends on the names and not on the note itself.
    EXPECT_EQ(report::population_note(nlohmann::ordered_json{{"_sources", {"Population Dunor.csv"}}}, "2026"),
              "_Population figures and coverage targets: Population Dunor.csv (2026)._");
    // An entry without "_sources" gives an empty note, not a sentence with no file in it.
    EXPECT_EQ(report::population_note(nlohmann::ordered_json::object(), "2026"), "");
}

// A unit counts as its own ancestor at its own level: F1 at level 5 gives "CSI Alpha" and D1 at
// level 3 gives "District Dunor". A level below the unit (D1 at 4), or a walk that finds no
// district (RG at 3), gives no name.
TEST(HalvernDenominators, AncestorsByLevel) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    const auto units = corvane::legacy::halvern::load_tree(tree.meta());
    struct Case {
        const char* unit;
        int level;
        // nullopt means that no name is found at that level; an empty id gives it too, not an
        // exception.
        std::optional<std::string> name;
    };
    const std::vector<Case> cases = {
        {"F1", 3, "District Dunor"}, {"F1", 4, "Aire Nord"}, {"F1", 5, "CSI Alpha"}, {"H2", 4, "Aire Sud"},
        {"H2", 3, "District Dunor"}, {"D1", 3, "District Dunor"}, {"D1", 4, std::nullopt}, {"RG", 3, std::nullopt},
        {"XX", 3, std::nullopt},     {"F7", 3, std::nullopt},      {"F8", 3, std::nullopt},  {"F9", 3, std::nullopt},
        {"F9", 4, std::nullopt},     {"", 3, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(corvane::legacy::halvern::ancestor_of(c.unit, units, c.level), c.name) << c.unit << " " << c.level;
}

TEST(HalvernDenominators, FailuresWriteNothing) {
    struct Case {
        const char* what;
        std::string csv;
    };
    // The first case has every column it needs, but F1's value is blank and RG belongs to no
    // district, so nothing is left to count and that alone is an error. "inf" and "nan" are texts
    // that common number parsers accept, so they need a refusal of their own.
    const std::vector<Case> cases = {
        {"no counted row", "dataelement,orgunit,value\nP1,F1,\nP1,RG,5\n"},
        {"no value column", "dataelement,orgunit\nP1,F1\n"},
        {"no orgunit column", "dataelement,value\nP1,5\n"},
        {"infinite", "dataelement,orgunit,value\nP1,F1,inf\n"},
        {"not a number", "dataelement,orgunit,value\nP1,F1,nan\n"},
        {"not UTF-8", "dataelement,orgunit,value\nP1,F1,5\xff\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh tree for each case, so that a file left by one case cannot hide or cause the
        // result of the next.
        ScratchTree tree;
        put_fixture_metadata(tree);
        corvane::testing::halvern::write_bytes(tree.meta() / "POPULATION_2025_LM.csv", c.csv);
        std::ostringstream out;
        EXPECT_THROW(denominators::main("2025", out), corvane::base::ValueError);
        EXPECT_FALSE(fs::exists(tree.meta() / "denominators_2025.json"));
        // The summary is held back until the build has succeeded, so a failed run prints nothing
        // that could be taken for a result.
        EXPECT_EQ(out.str(), "");
    }
}

TEST(HalvernDenominators, NegativeFigureRefusedWithItsLine) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    corvane::testing::halvern::write_bytes(tree.meta() / "POPULATION_2025_LM.csv",
                                           "dataelement,orgunit,value\nP2,F1,12\nP2,F2,-2416\n");
    std::ostringstream out;
    try {
        denominators::main("2025", out);
        // Reached if main returns normally; without it a run that threw nothing would skip the
        // message check.
        ADD_FAILURE() << "a negative population figure was taken";
    } catch (const corvane::base::ValueError& e) {
        EXPECT_STREQ(e.what(), "POPULATION_2025_LM.csv, line 3: a negative population figure (-2416)");
    }
    EXPECT_FALSE(fs::exists(tree.meta() / "denominators_2025.json"));
}

// P2 is not the element the summary's total is read from. The run still succeeds and says "None",
// which keeps a missing total apart from a total of 0.
TEST(HalvernDenominators, WithoutTheTotalElementTheSummarySaysNone) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    corvane::testing::halvern::write_bytes(tree.meta() / "POPULATION_2025_LM.csv",
                                           "dataelement,orgunit,value\nP2,F1,12\n");
    std::ostringstream out;
    denominators::main("2025", out);
    EXPECT_NE(out.str().find("region total population: None\n"), std::string::npos);
    // F1's single 12 appears three times: for its district, for its health area "Aire Nord" and
    // for REGION. Districts without a figure get no entry. The whole text is compared, so the
    // one-space indent, the key order and the missing final line end are all part of the format.
    EXPECT_EQ(corvane::base::read_file(tree.meta() / "denominators_2025.json"),
              corvane::base::text_file_line_ends(
                  "{\n \"District Dunor\": {\n  \"Population_Femmes enceintes (4%)\": 12,\n  \"_health_areas\": {\n"
                  "   \"Aire Nord\": {\n    \"Population_Femmes enceintes (4%)\": 12\n   }\n  },\n"
                  "  \"_sources\": [\n   \"POPULATION_2025_LM.csv\"\n  ]\n },\n"
                  " \"REGION\": {\n  \"Population_Femmes enceintes (4%)\": 12,\n"
                  "  \"_sources\": [\n   \"POPULATION_2025_LM.csv\"\n  ]\n }\n}"));
}
