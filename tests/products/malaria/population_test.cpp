/*
 * Checks how population figures for health areas are gathered from two sources: CSV files in the
 * tree's _metadata directory and one JSON extract in a separate metadata directory. Each test
 * writes its own sources through the fixture, then asks load for a year and a list of wanted
 * areas. It gets back a map from area id to figure and a word for the origin: "dhis2" for the
 * files, "cis" for the extract, "mixed" for both, or empty when nothing was found. The files come
 * first and the extract fills the gaps.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "base/error.hpp"
#include "base/files.hpp"
#include "products/malaria/population.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace population = corvane::products::malaria::population;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;

namespace {

// row() writes its fields in this column order; change the two together.
const std::string HEADER = "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value\n";

// The defaults make a row that counts for 2026. Tests pass another period or element to make one
// that must be passed over, and an empty value leaves the last field blank.
std::string row(const std::string& area, const std::string& value, const std::string& period = "2026",
                const std::string& element = "leipNkawHrh") {
    return element + "," + period + "," + area + ",HllvX50cXC0,HllvX50cXC0," + value + "\n";
}

// Gives each test two empty directories and points the loader at them, one through the environment
// and one through set_metadata. A test that writes nothing therefore has neither source.
class Population : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(tree_.path() / "_metadata");
        fs::create_directories(meta_.path());
        population::set_metadata(meta_.path());
    }
    // The metadata path is set outside the fixture and would outlive it, so it is cleared before
    // the directories go.
    void TearDown() override { population::set_metadata({}); }
    // The date is set after the write, since writing stamps the file with the current time. An age
    // of 10 puts it 240 hours back, which lets a test decide which file is newest.
    void file(const std::string& name, const std::string& text, int age_days = 0) {
        const fs::path p = tree_.path() / "_metadata" / name;
        corvane::base::write_file_atomic(p, text);
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(24 * age_days));
    }
    // The name is fixed, so a second call within a test replaces the first extract.
    void extract(const std::string& text) { corvane::base::write_file_atomic(meta_.path() / "cis_population_2026.json", text); }

    // tree_ must stay declared before env_: members are built in declaration order, and env_ reads
    // the path of tree_.
    TempDir tree_{"malaria-pop-tree"}, meta_{"malaria-pop-meta"};
    ScopedEnv env_{"CORVANE_DISTRICT_HOME", tree_.path().string()};
};

// Areas wanted by name, whatever their district.
std::vector<population::Area> areas(std::initializer_list<std::pair<std::string, std::string>> entries) {
    std::vector<population::Area> out;
    // The pairs come as name then id, while Area takes the id first.
    for (const auto& [name, id] : entries) out.push_back({id, name, std::nullopt});
    return out;
}

TEST_F(Population, NeitherSource) {
    auto [map, word] = population::load("2026", areas({{"AS A", "a"}}));
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(word, "");
}

TEST_F(Population, FilesNewestFirst) {
    file("POPULATION_2026_old.csv", HEADER + row("a", "100") + row("b", "200"), 10);
    // Saved by a spreadsheet with a byte-order mark: still read.
    file("POPULATION_2026_new.csv", "\xEF\xBB\xBF" + HEADER + row("a", "150") + row("a", "999") + row("c", "") +
                                        row("c", "30") + row("z", "0"), 1);
    // The newest file of all, but its name has nothing after the year. The next two fail on the
    // year in the name, then on the period or the element of their rows. Each offers a figure for
    // "d", which must stay absent.
    file("POPULATION_2026.csv", HEADER + row("d", "5"));
    file("POPULATION_2025_x.csv", HEADER + row("d", "5"));
    file("POPULATION_2026_other.csv", HEADER + row("d", "5", "2025") + row("d", "5", "2026", "otherElemnt"));
    auto [map, word] = population::load("2026", areas({{"AS A", "a"}, {"AS B", "b"}, {"AS C", "c"}, {"AS Z", "z"},
                                                       {"AS D", "d"}}));
    // The newer file wins over the 100 of the older one, and within it the first row wins over the
    // later 999.
    EXPECT_EQ(*map.find("a"), 150);
    // The newer file says nothing of "b", so the older one still supplies it.
    EXPECT_EQ(*map.find("b"), 200);
    // A blank value does not settle an area: the row after it gives 30.
    EXPECT_EQ(*map.find("c"), 30);
    // Zero is a figure like another and is kept, unlike a blank.
    EXPECT_EQ(*map.find("z"), 0);
    EXPECT_FALSE(map.contains("d"));
    EXPECT_EQ(word, "dhis2");
    // An area no facility lies in is left out.
    auto [only_a, w] = population::load("2026", areas({{"AS A", "a"}}));
    EXPECT_EQ(only_a.size(), 1u);
}

TEST_F(Population, ExtractFillsTheRest) {
    file("POPULATION_2026_LM.csv", HEADER + row("a", "100"));
    // The extract's 1 for AS A must lose to the file's 100. A figure may be a number or digits in
    // a string, null means none, and the plain number under "_total" must not upset the reading of
    // the districts. The "12 000" of AS X does no harm until that area is wanted.
    extract(R"j({"Dunor": {"_health_areas": {"AS A": {"Population_Totale (les deux sexe)": 1},
                                            "AS B": {"Population_Totale (les deux sexe)": "250"},
                                            "AS C": {"Population_Totale (les deux sexe)": null},
                                            "AS X": {"Population_Totale (les deux sexe)": "12 000"}}},
                "_total": 3})j");
    auto [map, word] = population::load("2026", areas({{"AS A", "a"}, {"AS B", "b"}, {"AS C", "c"}}));
    EXPECT_EQ(*map.find("a"), 100);
    EXPECT_EQ(*map.find("b"), 250);
    EXPECT_FALSE(map.contains("c"));
    // "a" came from the file and "b" from the extract, hence the word; "c" has no figure in
    // either.
    EXPECT_EQ(word, "mixed");
    fs::remove(tree_.path() / "_metadata" / "POPULATION_2026_LM.csv");
    EXPECT_EQ(population::load("2026", areas({{"AS B", "b"}})).second, "cis");
    // The word tells where figures were found, not which sources exist: the extract is there but
    // holds nothing for AS Q.
    EXPECT_EQ(population::load("2026", areas({{"AS Q", "q"}})).second, "");
    // A wanted figure with letters, or a malformed extract, fails the load.
    EXPECT_THROW(population::load("2026", areas({{"AS X", "x"}})), corvane::base::ValueError);
    // A byte-order mark, accepted in the CSV files, is refused in the extract. The array further
    // down is valid JSON but not an object of districts, and is refused too.
    extract("\xEF\xBB\xBF{}");
    EXPECT_THROW(population::load("2026", areas({{"AS B", "b"}})), corvane::base::ValueError);
    extract("[1, 2]");
    EXPECT_THROW(population::load("2026", areas({{"AS B", "b"}})), corvane::base::ValueError);
}

TEST_F(Population, AreasOfOneNameKeepTheirFigures) {
    // Two areas called "AS Kel" in two districts: the files, which name
    // areas by id, give each its own figure.
    file("POPULATION_2026_LM.csv", HEADER + row("kel1", "500") + row("kel2", "700"));
    auto [map, word] = population::load("2026", areas({{"AS Kel", "kel1"}, {"AS Kel", "kel2"}}));
    EXPECT_EQ(*map.find("kel1"), 500);
    EXPECT_EQ(*map.find("kel2"), 700);
}

// The extract lists each district's areas under the district: two areas
// called "AS Kel" in Hollin and Yarrow each take their own district's
// figure, in whichever order they are wanted, where a lookup by name alone
// gave both the one listed last. An area without a district, or of a
// district the extract does not list, still finds its name under any.
TEST_F(Population, TheExtractGivesEachDistrictItsOwnAreaOfOneName) {
    extract(R"j({"Hollin": {"_health_areas": {"AS Kel": {"Population_Totale (les deux sexe)": 19128}}},
                "Yarrow": {"_health_areas": {"AS Kel": {"Population_Totale (les deux sexe)": 35761},
                                             "AS Lone": {"Population_Totale (les deux sexe)": 400}}}})j");
    struct Case {
        const char* name;
        std::vector<population::Area> wanted;
        std::vector<std::pair<const char*, double>> figures;
    } const cases[] = {
        {"both districts", {{"kel1", "AS Kel", "Hollin"}, {"kel2", "AS Kel", "Yarrow"}}, {{"kel1", 19128}, {"kel2", 35761}}},
        {"Yarrow's first", {{"kel2", "AS Kel", "Yarrow"}, {"kel1", "AS Kel", "Hollin"}}, {{"kel1", 19128}, {"kel2", 35761}}},
        {"Hollin alone", {{"kel1", "AS Kel", "Hollin"}}, {{"kel1", 19128}}},
        {"no district, or one not listed",
         {{"lone1", "AS Lone", std::nullopt}, {"lone2", "AS Lone", "Brindle"}, {"lone3", "AS Lone", "Hollin"}},
         {{"lone1", 400}, {"lone2", 400}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [map, word] = population::load("2026", c.wanted);
        // The size check catches areas that should be left out. In the last case "lone3" asks for
        // AS Lone in Hollin, which the extract lists without that area, so Yarrow's 400 is not
        // borrowed and two figures remain for three wanted areas.
        EXPECT_EQ(map.size(), c.figures.size());
        for (const auto& [id, figure] : c.figures) {
            // ASSERT, because the next check dereferences what find returns.
            ASSERT_TRUE(map.contains(id)) << id;
            EXPECT_EQ(*map.find(id), figure) << id;
        }
        EXPECT_EQ(word, "cis");
    }
}

}  // namespace
