// The window's fetch pages and imports: the wrappers reach the fetch
// builders and the intake, and the resume page for the districts an import
// left missing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/actions.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "core/dhis2/fetch.hpp"
#include "core/dhis2/fetch_all.hpp"
#include "core/dhis2/reference_probe.hpp"
#include "core/paths.hpp"
#include "products/fetch_reads.hpp"
#include "intake_support.hpp"

namespace a = corvane::app::actions;
namespace fs = std::filesystem;
namespace fetch = corvane::core::dhis2::fetch;
using corvane::base::read_file;
using corvane::testing::intake::Homes;
using corvane::testing::intake::names_in;
using corvane::testing::intake::put;

// Both wrappers return the path of the page they wrote, in the fetch folder, and each page has a
// script of the same stem beside it.
TEST(FetchPages, BookmarkAndProbePagesAreTheBuildersOwn) {
    Homes homes;
    const fs::path page = a::bookmark_page();
    EXPECT_EQ(page, corvane::core::paths::fetch_dir() / "fetch_any.html");
    // The page carries the fetch-all script, not the chooser.
    EXPECT_EQ(read_file(corvane::core::paths::fetch_dir() / "fetch_any.js"), corvane::core::dhis2::fetch_all::build_script(corvane::products::fetch_reads()));
    const fs::path probe = a::reference_page();
    EXPECT_EQ(probe, corvane::core::paths::fetch_dir() / "reference_probe.html");
    // An exact listing: writing the second page leaves the first in place, and neither call drops
    // any other file in the folder.
    EXPECT_EQ(names_in(corvane::core::paths::fetch_dir()),
              (std::vector<std::string>{"fetch_any.html", "fetch_any.js", "reference_probe.html",
                                        "reference_probe.js"}));
}

TEST(FetchPages, ImportsPassTheIntakeOn) {
    Homes homes;
    // Nothing waiting: absent, not an empty summary, and no import folder.
    EXPECT_FALSE(a::import_for("Dunor", "202601").has_value());
    EXPECT_FALSE(fs::exists(homes.inbox() / "imported"));
    // Unlike import_for, this call returns a plain Intake, so an empty inbox shows as zero files
    // with store, epi and moved_to all unset.
    const a::Intake none = a::import_inbox();
    EXPECT_EQ(none.files, 0);
    EXPECT_FALSE(none.store || none.epi || none.moved_to);

    put(homes.downloads() / "CORVANE_rates_202601_Dunor.csv",
        "dx,period,orgunit,value\nDSxxxxxxxxx.REPORTING_RATE,202601,ouDunor0001,100\n");
    // Same period, other district: only the name's last part tells this file from Dunor's, so a
    // match on the period alone would take both and make the count 2.
    put(homes.downloads() / "CORVANE_rates_202601_Hollin.csv", "dx,period,orgunit,value\n");
    const auto got = a::import_for("Dunor", "202601");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->files, 1);
    // ASSERT, not EXPECT: the next line dereferences moved_to.
    ASSERT_TRUE(got->moved_to.has_value());
    EXPECT_TRUE(fs::exists(corvane::base::path_from(*got->moved_to) / "CORVANE_rates_202601_Dunor.csv"));
    // Hollin's file was not for this run.
    EXPECT_TRUE(fs::exists(homes.downloads() / "CORVANE_rates_202601_Hollin.csv"));
}

// The period is the narrowest that covers the latest year's missing months: 202502 and 202503 give
// 2025Q1, 202501 and 202511 lie in different quarters and give 2025, and a lone 202604 stays a
// month. The districts of those months are merged, sorted and named once, so Dunor, missing in two
// months, appears once. Earlier years are dropped: with 202512 and 202601 only Dunor of 2026
// remains.
TEST(FetchPages, ResumePageFetchesTheLatestYearsMissingDistricts) {
    struct Case {
        const char* label;
        a::MissingDistricts missing;
        // No value means that no page is expected; districts is then not compared.
        std::optional<std::string> period;
        std::vector<std::string> districts;
    };
    // In the case "latest year lists no district", 202501 has an empty list, yet 2025 still counts
    // as the latest year: there is no fall back to Dunor in 202412.
    const std::vector<Case> cases = {
        {"empty", {}, std::nullopt, {}},
        {"quarter of three districts", {{"202502", {"Hollin"}}, {"202503", {"Dunor", "Ash Vale"}}}, "2025Q1",
         {"Ash Vale", "Dunor", "Hollin"}},
        {"latest year only", {{"202512", {"Hollin"}}, {"202601", {"Dunor"}}}, "202601", {"Dunor"}},
        {"whole year", {{"202501", {"Dunor"}}, {"202511", {"Dunor", "Hollin"}}}, "2025", {"Dunor", "Hollin"}},
        {"latest year lists no district", {{"202412", {"Dunor"}}, {"202501", {}}}, std::nullopt, {}},
        {"one district stays regional", {{"202604", {"Barrow-Fen"}}}, "202604", {"Barrow-Fen"}},
    };
    for (const auto& c : cases) {
        // New homes for each case, since the listings below are exact and an earlier case's pages
        // would break them.
        Homes homes;
        const auto got = a::missing_fetch_page(c.missing);
        if (!c.period) {
            EXPECT_FALSE(got.has_value()) << c.label;
            EXPECT_TRUE(names_in(corvane::core::paths::fetch_dir()).empty()) << c.label;
            continue;
        }
        ASSERT_TRUE(got.has_value()) << c.label;
        EXPECT_EQ(got->period, *c.period) << c.label;
        EXPECT_EQ(got->districts, c.districts) << c.label;
        // A regional run limited to the districts: the builder's resume page.
        const fs::path want = corvane::core::paths::fetch_dir() / ("fetch_REGION_resume_" + *c.period + ".html");
        EXPECT_EQ(got->page, want) << c.label;
        EXPECT_EQ(read_file(want), read_file(fetch::write_page("REGION", *c.period, c.districts))) << c.label;
        // Still one page and one script, though write_page was just called again: the same scope
        // and period give the same names.
        EXPECT_EQ(names_in(corvane::core::paths::fetch_dir()),
                  (std::vector<std::string>{"fetch_REGION_resume_" + *c.period + ".html",
                                            "fetch_REGION_resume_" + *c.period + ".js"}))
            << c.label;
    }
}

TEST(FetchPages, ResumePageRefusesANameThatIsNoDistrict) {
    Homes homes;
    // Catching by hand lets the message be compared too; an exception of another type escapes and
    // fails the test.
    try {
        // One unknown name refuses the whole request, valid Dunor included, and the message lists
        // just the unknown one.
        a::missing_fetch_page({{"202601", {"Dunor", "Atlantis"}}});
        FAIL() << "no refusal";
    } catch (const corvane::base::ValueError& e) {
        EXPECT_EQ(std::string(e.what()), "Unknown district(s): ['Atlantis']");
    }
    // The refusal comes before anything is written, so no page for Dunor alone is left behind.
    EXPECT_TRUE(names_in(corvane::core::paths::fetch_dir()).empty());
}
