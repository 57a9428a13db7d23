// The district tool on the two sample district homes: the fixtures that
// write them, then the ingestion steps on copies of their trees.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "base/files.hpp"
#include "base/json_read.hpp"
#include "core/dhis2/reference.hpp"
#include "legacy/halvern/homes/homes.hpp"
#include "legacy/halvern/homes/region_documents.hpp"
#include "legacy/halvern/read/aggregate_periods.hpp"
#include "legacy/halvern/read/parse.hpp"
#include "legacy/halvern/read/readiness.hpp"
#include "legacy/halvern/read/sweep.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "products/malaria/population.hpp"
#include "sample/catalogue.hpp"
#include "sample/exports.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace generate = corvane::legacy::halvern::generate;
namespace parse = corvane::legacy::halvern::parse;
namespace aggregate_periods = corvane::legacy::halvern::aggregate_periods;
namespace t = corvane::testing;
using corvane::base::path_text;
using t::halvern::ScratchTree;
using Json = nlohmann::ordered_json;

namespace {

// corvane-sample home for a scope, the district tree beside the data home.
void write_sample(const fs::path& dir, const std::string& scope) {
    // An earlier run's folder goes first, so that a month or file it left behind cannot pass for
    // one written by this run.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // An ASSERT in this helper returns from the helper alone: after a failed run the calling test
    // still goes on with its next line.
    const auto r = t::run_program(t::program_path("corvane-sample"),
                                  {"home", "--scope", scope, "--out", path_text(dir / "home")},
                                  {{"CORVANE_DISTRICT_HOME", path_text(dir / "district")}});
    ASSERT_EQ(r.status, 0) << r.output;
    // A zero exit status does not show that the district tree was written beside the data home;
    // the folder of January 2026 does.
    ASSERT_TRUE(fs::is_directory(dir / "district" / "202601")) << r.output;
}

// Both bounds are included and the month is padded to two digits, as the folder names need:
// ("2025", 9, 11) gives 202509, 202510, 202511. A first above last gives an empty list.
std::vector<std::string> months(const std::string& year, int first, int last) {
    std::vector<std::string> out;
    for (int m = first; m <= last; ++m) out.push_back(year + (m < 10 ? "0" : "") + std::to_string(m));
    return out;
}

Json read_doc(const fs::path& file) { return corvane::base::parse_json_nan(corvane::base::read_file(file), path_text(file)); }

// The place in DISTRICTS is the index areas_of_district takes. The name must match exactly, case
// included; an unknown one gives -1, which no caller here checks for, as they pass a fixed name.
int district_index(std::string_view name) {
    const auto& ds = corvane::core::dhis2::reference::DISTRICTS;
    for (std::size_t i = 0; i < ds.size(); ++i)
        if (ds[i].name == name) return static_cast<int>(i);
    return -1;
}

// The planted 2026 figure of Dunor: its areas, the first revised by 37.
long dunor_2026_total() {
    // The 37 is added once, to the district's sum and not to each area: areas adding up to 10,000
    // give 10,037.
    long total = 0;
    for (int a : corvane::sample::areas_of_district(district_index("Dunor"))) total += corvane::sample::area_population(a, 2026);
    return total + 37;
}

// Parses the months, merges them under the label, and checks the merged
// region document against the months' documents.
void parse_and_merge(const std::string& label, const std::vector<std::string>& ms, std::size_t districts) {
    std::ostringstream out;
    // Every month is parsed before the merge, and each month's own REGION.json must stay in the
    // tree, since the sum below is taken from those files again.
    for (const std::string& m : ms) {
        SCOPED_TRACE(m);
        ASSERT_TRUE(generate::has_csvs(m));
        parse::aggregate(m, out);
        EXPECT_EQ(generate::district_files(m).size(), districts);
        EXPECT_TRUE(fs::exists(generate::out_dir(m) / "REGION.json"));
    }
    aggregate_periods::main(label, ms, out);
    EXPECT_TRUE(generate::has_output(label));
    EXPECT_EQ(generate::district_files(label).size(), districts);
    const Json merged = read_doc(generate::out_dir(label) / "REGION.json");
    // The merged document holds the number of months, not their names: 3 for 2026Q1, 12 for 2025.
    EXPECT_EQ(merged["months_included"], ms.size());
    // One element's merged total is the months' totals added.
    const Json& first = merged["indicators"][0];
    // Rows are matched on element and category together, as one element has a row for each
    // category. A month without the pair adds nothing, and the 0.01 leaves room for rounding in
    // the added decimals.
    double sum = 0;
    for (const std::string& m : ms) {
        const Json month = read_doc(generate::out_dir(m) / "REGION.json");
        for (const Json& e : month["indicators"])
            if (e["element"] == first["element"] && e["category"] == first["category"]) sum += e["total"].get<double>();
    }
    EXPECT_NEAR(first["total"].get<double>(), sum, 0.01) << first["element"];
    EXPECT_EQ(generate::find_district("Dunor", label), "District_Dunor");
}

// A scratch tree holding D's 2025 and first quarter of 2026, its
// denominators built by the sweep's step.
void copy_and_build_denominators(const fs::path& d, const ScratchTree& tree) {
    // Fifteen folders in all: the twelve months of 2025 and three of 2026, which are the months
    // the two merges of each test need.
    std::vector<std::string> folders = months("2025", 1, 12);
    for (const std::string& m : months("2026", 1, 3)) folders.push_back(m);
    t::halvern::copy_district_tree(d, tree.root(), folders);
    std::ostringstream out;
    // The step takes no path: it works on the scratch tree the caller has set up, so the copy has
    // to be in place before it runs.
    generate::build_missing_denominators(out);
    // The log is checked rather than the files alone, as it shows that this call built both years
    // and did not just find them there.
    EXPECT_NE(out.str().find("[denominators] built denominators_2025.json\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("[denominators] built denominators_2026.json\n"), std::string::npos) << out.str();
}

}  // namespace

// The Dunor tests below, and the quarter fixture in plantings_home_test.cpp, read what this one
// writes, so it has to run before them.
TEST(HalvernHomes, WriteDunor) { write_sample(t::halvern::dunor_sample(), "Dunor"); }

TEST(HalvernHomes, WriteRegion) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    write_sample(t::halvern::region_sample(), "REGION");
    // The region's fetch files are large, and only its tree is read.
    fs::remove_all(t::halvern::region_sample() / "home" / "inbox");
}

// The documents of the whole region's run that its cross-document tests
// read: written once, in English and in French.
TEST(HalvernHomes, WriteRegionDocuments) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    corvane::testing::region::write_quarter_documents();
    EXPECT_EQ(corvane::testing::region::quarter_documents().all.size(), 44u);
}

TEST(HalvernDunorHome, TreeAsTheIntakeLaysItOut) {
    const fs::path d = t::halvern::dunor_sample() / "district";
    for (const std::string& m : months("2025", 1, 12)) EXPECT_TRUE(fs::exists(d / m / ("LM_" + m + "_Dunor.csv"))) << m;
    for (const std::string& m : months("2026", 1, 6)) EXPECT_TRUE(fs::exists(d / m / ("LM_" + m + "_Dunor.csv"))) << m;
    EXPECT_TRUE(fs::exists(d / "_weekly" / "MAPEWK_Dunor_202501-202606.csv"));
    EXPECT_TRUE(fs::exists(d / "_metadata" / "reporting_rates_202501-202606_Dunor.csv"));
    // The earlier years are there for the report's views over five years, which read the same
    // quarter of each year.
    for (const std::string& m : months("2022", 1, 12)) EXPECT_TRUE(fs::exists(d / m / ("LM_" + m + "_Dunor.csv"))) << m;
    for (const std::string& m : months("2024", 1, 12)) EXPECT_TRUE(fs::exists(d / m / ("LM_" + m + "_Dunor.csv"))) << m;
    for (const char* p : {"POPULATION_2022_LM.csv", "POPULATION_2023_LM.csv", "POPULATION_2024_LM.csv",
                          "POPULATION_2025_LM.csv", "POPULATION_2026_LM.csv", "POPULATION_2026_Dunor.csv"})
        EXPECT_TRUE(fs::exists(d / "_metadata" / p)) << p;
    // The planted files keep their byte-order mark and their dates.
    EXPECT_TRUE(corvane::base::read_file(d / "_metadata" / "POPULATION_2026_LM.csv").starts_with("\xEF\xBB\xBF"));
    // The comparison is strict: a copy that stamped both files with one time would fail here.
    EXPECT_LT(fs::last_write_time(d / "_metadata" / "POPULATION_2026_LM.csv"),
              fs::last_write_time(d / "_metadata" / "POPULATION_2026_Dunor.csv"));
}

// Runs corvane-intake on a copy of the sample's inbox, then compares the district tree it writes
// with the sample's own, byte for byte and in both directions.
TEST(HalvernDunorHome, TheIntakeWritesTheSameTreeButForThePlantedPopulation) {
    t::TempDir scratch("halvern-intake");
    const fs::path sample = t::halvern::dunor_sample();
    fs::create_directories(scratch.path() / "home" / "inbox");
    for (const auto& e : fs::directory_iterator(sample / "home" / "inbox"))
        if (e.is_regular_file())
            corvane::base::copy_file_keep_time(e.path(), scratch.path() / "home" / "inbox" / e.path().filename());
    auto env = t::home_env(scratch.path());
    // All three homes lie inside the scratch folder, so the run leaves the sample the other tests
    // share as it was.
    env.push_back({"CORVANE_HOME", path_text(scratch.path() / "home")});
    env.push_back({"CORVANE_DISTRICT_HOME", path_text(scratch.path() / "district")});
    env.push_back({"CORVANE_EPI_HOME", path_text(scratch.path() / "epi")});
    const auto r = t::run_program(t::program_path("corvane-intake"), {}, env);
    ASSERT_EQ(r.status, 0) << r.output;
    // Keys are paths relative to the root, so that the files of two trees in different places meet
    // under one name.
    const auto files_of = [](const fs::path& root) {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file()) out[path_text(fs::relative(e.path(), root))] = corvane::base::read_file(e.path());
        return out;
    };
    auto intake = files_of(scratch.path() / "district");
    auto home = files_of(sample / "district");
    // The months before the fetch range are the tree's own (kept from
    // earlier fetches), as are its population files and the weekly forms'
    // month exports, which no fetch file carries.
    const auto weekly_month = [](const std::string& name) {
        return fs::path(name).filename().string().starts_with("LMWK_");
    };
    // The first part of the path is the month folder: "202201" for 202201/LM_202201_Dunor.csv.
    // Names of six digits sort as text in month order, so with a last history month of 202412 the
    // bound is 202413: 202412 is below it, 202501 is not.
    const auto tree_only = [&](const std::string& name) {
        const std::string folder = path_text(*fs::path(name).begin());
        return fs::path(name).filename().string().starts_with("POPULATION_") || weekly_month(name) ||
               (folder.size() == 6 && folder < std::to_string(corvane::sample::HISTORY_LAST_MONTH + 1));
    };
    std::size_t compared = 0;
    std::size_t history = 0, weekly_months = 0;
    for (const auto& [name, bytes] : home) {
        // This test stands before tree_only, which is true of the weekly files as well: the other
        // way round, the 18 of them would be counted as history, making 54 instead of 36.
        if (weekly_month(name)) {
            ++weekly_months;
            continue;
        }
        if (tree_only(name)) {
            history += !fs::path(name).filename().string().starts_with("POPULATION_");
            continue;
        }
        // A missing file has to stop the test here, as intake[name] would insert an empty entry
        // and report it as a difference in bytes.
        ASSERT_TRUE(intake.count(name)) << name;
        EXPECT_EQ(intake[name], bytes) << name;
        ++compared;
    }
    // The other direction: a file that the intake alone wrote fails too, population files
    // excepted.
    for (const auto& [name, bytes] : intake)
        if (!fs::path(name).filename().string().starts_with("POPULATION_")) EXPECT_TRUE(home.count(name)) << name;
    // The counts keep the loop from passing by skipping too much. January 2025 to June 2026 is 18
    // months with one LM_ file each, and the weekly file comes on top; 36 is one file a month over
    // three years.
    EXPECT_GT(compared, 18u);
    EXPECT_EQ(history, 36u);
    EXPECT_EQ(weekly_months, 18u);
}

TEST(HalvernDunorHome, MonthsParseQuarterAndYearMergeDenominatorsBuild) {
    ScratchTree tree;
    copy_and_build_denominators(t::halvern::dunor_sample() / "district", tree);
    const Json d2026 = read_doc(tree.meta() / "denominators_2026.json");
    // The expected total includes the revision of 37, so a plain sum of the areas' planted figures
    // would not pass.
    EXPECT_EQ(d2026["District Dunor"]["Population_Totale (les deux sexe)"], dunor_2026_total());
    // A missing band reads as 0 through value(), so it fails by name like an empty one instead of
    // throwing.
    for (const char* band : {"Population_LiveBirths (Naissance vivante)", "Population_0-11 mois",
                             "Population_Femmes enceintes attendues", "Population_enfants 0-59 mois",
                             "Population_enfants 12-23 mois"})
        EXPECT_GT(d2026["District Dunor"].value(band, 0), 0) << band;

    // Both programs show one population: every area's total as the malaria
    // review reads it from the same files.
    t::ScopedEnv district("CORVANE_DISTRICT_HOME", path_text(tree.root()));
    // Must come after CORVANE_DISTRICT_HOME is set above, so that the malaria side reads the same
    // scratch files as the denominators.
    const auto by_id = corvane::products::malaria::population::from_files("2026");
    const auto& units = corvane::sample::tree().units;
    std::size_t areas = 0;
    for (int a : corvane::sample::areas_of_district(district_index("Dunor"))) {
        const auto& area = units[static_cast<std::size_t>(a)];
        // The two programs key their areas differently, by id here and by name in the
        // denominators; the sample's unit gives both. The pointer is null for an unknown id, hence
        // the ASSERT before it is read.
        const double* figure = by_id.find(area.id);
        ASSERT_TRUE(figure) << area.name;
        EXPECT_EQ(d2026["District Dunor"]["_health_areas"][area.name]["Population_Totale (les deux sexe)"],
                  static_cast<long>(*figure))
            << area.name;
        ++areas;
    }
    // Without this count an empty list of areas would pass the loop unseen.
    EXPECT_EQ(areas, 5u);

    parse_and_merge("2026Q1", months("2026", 1, 3), 1);
    parse_and_merge("2025", months("2025", 1, 12), 1);
}

TEST(HalvernRegionHome, MonthsParseQuarterAndYearMergeDenominatorsBuild) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    ScratchTree tree;
    copy_and_build_denominators(t::halvern::region_sample() / "district", tree);
    const Json d2025 = read_doc(tree.meta() / "denominators_2025.json");
    const Json d2026 = read_doc(tree.meta() / "denominators_2026.json");
    // This counts the top-level entries of the denominators file, a different number from the 21
    // district documents expected of each merge below.
    EXPECT_EQ(d2025.size(), 22u);
    EXPECT_EQ(d2026["District Dunor"]["Population_Totale (les deux sexe)"], dunor_2026_total());
    // Two districts are missing from the 2026 exports: absent, never zero.
    EXPECT_TRUE(d2025.contains("District Thornwick"));
    EXPECT_FALSE(d2026.contains("District Thornwick"));
    EXPECT_FALSE(d2026.contains("District Upper Wendle"));
    EXPECT_TRUE(d2026.contains("District Ash Vale"));

    // Still 21, as for 2025: a district without 2026 denominators keeps its document in the
    // quarter.
    parse_and_merge("2026Q1", months("2026", 1, 3), 21);
    parse_and_merge("2025", months("2025", 1, 12), 21);
    // The look-up takes a name in lower case with a space and gives the form with capitals and
    // underscores that the files use.
    EXPECT_EQ(generate::find_district("ash vale", "2025"), "District_Ash_Vale");
}
