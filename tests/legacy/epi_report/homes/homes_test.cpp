// The shared EPI sample homes: written and fed once by EpiHomes.Dunor and
// EpiHomes.Region, then what the feed left in them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/inbox.hpp"
#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "sample/exports.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
namespace config = corvane::legacy::epi_report::epi_config;
using corvane::base::path_text;

namespace {

// The fetch files of the home, handed to the EPI feed as the intake hands
// them: the monthly and immunisation-management files as data, the rates
// files as rates, under the label of the run's manifest.
void make(const char* which, const std::string& scope) {
    const fs::path root = t::epi::epi_sample_root(which);
    fs::remove_all(root);
    const fs::path home = root / "home";
    t::ScopedEnv corvane_home("CORVANE_HOME", path_text(home));
    t::ScopedEnv epi_home("CORVANE_EPI_HOME", path_text(root / "epi"));
    corvane::sample::Options o;
    o.scope = scope;
    o.weekly = false;
    o.population = false;
    o.manifest = false;
    const fs::path downloads = root / "downloads";
    const auto written = corvane::sample::write_exports(o, downloads);
    std::vector<fs::path> data, rates;
    for (const auto& name : written.files) {
        if (name.starts_with("CORVANE_rates_")) rates.push_back(downloads / name);
        else if (name.starts_with("LM_") || name.starts_with("CORVANE_GAS_")) data.push_back(downloads / name);
    }
    ASSERT_FALSE(data.empty());
    ASSERT_FALSE(rates.empty());
    const std::string key = scope == "REGION" ? "REGION" : scope;
    const config::Folders saved = config::folders();
    const auto stats = corvane::app::inbox::feed_epi(data, rates, "202501-202606_" + key);
    config::set_folders(saved);
    ASSERT_TRUE(stats);
    EXPECT_EQ((*stats)["months"].size(), 18u);
    fs::remove_all(downloads);
}

ingest::Cache load(const fs::path& epi_home) {
    const config::Folders saved = config::folders();
    config::redirect_parsed(epi_home / "data" / "parsed");
    auto cache = ingest::load_parsed();
    config::set_folders(saved);
    return cache;
}

}  // namespace

TEST(EpiHomes, Dunor) { make("dunor", "Dunor"); }

TEST(EpiHomes, Region) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    make("region", "REGION");
}

TEST(EpiSampleHomes, DunorHoldsItsEighteenMonths) {
    const auto cache = load(t::epi::epi_dunor_home());
    EXPECT_EQ(cache.months.size(), 18u);
    EXPECT_EQ(cache.months.front(), "202501");
    EXPECT_EQ(cache.months.back(), "202606");
    EXPECT_EQ(cache.districts, std::vector<std::string>{"Dunor"});
    EXPECT_FALSE(cache.values.empty());
    EXPECT_FALSE(cache.rates.empty());
    EXPECT_FALSE(cache.fixture);
    // Raw copies of every fed file, the rates under their staged name.
    EXPECT_TRUE(fs::exists(t::epi::epi_dunor_home() / "data" / "raw" / "LM_202601_Dunor.csv"));
    EXPECT_TRUE(fs::exists(t::epi::epi_dunor_home() / "data" / "raw" / "rates_202501-202606_Dunor.csv"));
}

TEST(EpiSampleHomes, RegionHoldsEveryDistrict) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto cache = load(t::epi::epi_region_home());
    EXPECT_EQ(cache.months.size(), 18u);
    EXPECT_EQ(cache.districts.size(), 21u);
    EXPECT_FALSE(cache.rates.empty());
}
