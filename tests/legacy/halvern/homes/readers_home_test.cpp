// The programme readers on the sample district homes: every reader finds
// its data for the districts it is asked about, named with and without a
// blank.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "legacy/halvern/homes/homes.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/campaigns.hpp"
#include "legacy/halvern/read/pnlt.hpp"
#include "legacy/halvern/read/rates.hpp"
#include "legacy/halvern/read/weekly.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace apppaths = corvane::legacy::halvern::apppaths;
namespace campaigns = corvane::legacy::halvern::campaigns;
namespace pnlt = corvane::legacy::halvern::pnlt;
namespace rates = corvane::legacy::halvern::rates;
namespace weekly = corvane::legacy::halvern::weekly;
namespace t = corvane::testing;

namespace {

// A copy of the home's tree with the reference metadata the first run
// copies in, as the tool's data home for the object's life.
class ReaderHome {
public:
    explicit ReaderHome(const fs::path& sample) : tmp_("halvern-readers") {
        t::halvern::copy_district_tree(sample / "district", tmp_.path(), {"_weekly", "_pnlt", "2025", "2026"});
        apppaths::set_DATA(tmp_.path());
        rates::forget();
    }
    ~ReaderHome() {
        rates::forget();
        apppaths::reset_DATA();
    }

private:
    t::TempDir tmp_;
};

void expect_every_reader_finds(const std::string& district) {
    SCOPED_TRACE(district);
    const auto monthly = rates::mar_summary(district, {"202601", "202602", "202603"});
    ASSERT_TRUE(monthly.comp && monthly.timely);
    EXPECT_GT(*monthly.comp, 50);
    EXPECT_LE(*monthly.timely, *monthly.comp);
    EXPECT_EQ(monthly.series.size(), 3u);
    const auto weeks = rates::weekly_summary(district, 2026);
    ASSERT_TRUE(weeks.comp);
    EXPECT_GT(*weeks.comp, 50);
    EXPECT_GE(weeks.series.size(), 20u);

    const auto data = weekly::load(district, 2026);
    EXPECT_GE(data.weeks.size(), 20u);
    EXPECT_EQ(data.weeks.front(), "2026W1");
    ASSERT_TRUE(data.cases.contains("Paludisme"));
    EXPECT_TRUE(data.events.contains("Accouchements"));
    const auto ranked = weekly::totals(data);
    ASSERT_FALSE(ranked.empty());
    EXPECT_EQ(ranked.front().disease, "Paludisme");
    EXPECT_GT(ranked.front().cases, 0);

    const auto camp = campaigns::load(district, "2025");
    ASSERT_GE(camp.size(), 2u);
    EXPECT_EQ(camp[0].campaign_label, campaigns::CAMPAIGN_DATASETS[0].label);
    EXPECT_EQ(camp[1].campaign_label, campaigns::CAMPAIGN_DATASETS[1].label);
    // The bed-net campaign's lines of both forms: the nets, the households
    // served and the people covered under the distribution, the households
    // counted under the census, none under both.
    ASSERT_EQ(camp[0].rows.size(), 5u);
    ASSERT_EQ(camp[1].rows.size(), 2u);
    for (const auto& census : camp[1].rows) {
        EXPECT_NE(census.element_name.find("dénombrés"), std::string::npos) << census.element_name;
        EXPECT_GT(census.facilities, 0u);
        for (const auto& distribution : camp[0].rows) EXPECT_NE(distribution.element_name, census.element_name);
    }
    for (const auto& distribution : camp[0].rows) EXPECT_GT(distribution.facilities, 0u);

    // The current year's cohort is not evaluated yet: the year before.
    const auto cohort = pnlt::load(district, "2026");
    ASSERT_TRUE(cohort);
    EXPECT_EQ(cohort->year, 2025);
    EXPECT_GT(cohort->cohort_all, cohort->cohort_bact);
    EXPECT_GT(cohort->cohort_bact, 0);
    ASSERT_TRUE(cohort->outcomes.contains("Cured"));
    EXPECT_GT(cohort->cured_bact, 0);
    EXPECT_LE(cohort->cured_bact, *cohort->outcomes.find("Cured"));
    // No 2027 export and nothing in 2026's: two years back stands in.
    EXPECT_EQ(pnlt::load(district, "2027Q1")->year, 2025);
}

}  // namespace

TEST(HalvernDunorHome, EveryReaderFindsTheDistrictsData) {
    ReaderHome home(t::halvern::dunor_sample());
    expect_every_reader_finds("Dunor");
    // The home holds Dunor's exports only.
    EXPECT_TRUE(campaigns::load("Ash Vale", "2025").empty());
    EXPECT_FALSE(pnlt::load("Ash Vale", "2026"));
}

TEST(HalvernRegionHome, EveryReaderFindsDunorAndAshVale) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    ReaderHome home(t::halvern::region_sample());
    expect_every_reader_finds("Dunor");
    expect_every_reader_finds("Ash Vale");
}
