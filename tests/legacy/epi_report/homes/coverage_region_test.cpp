// The lowest-coverage health areas of section 4.1.3 on the whole-region
// home: a district with more than five health areas holding a Penta 1
// coverage over 2025 shows its five lowest, lowest first, and counts the
// others in the sentence under the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/district/context_and_coverage.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace config = corvane::legacy::epi_report::epi_config;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace sections = corvane::legacy::epi_report::epi_sections;
namespace formatting = corvane::legacy::epi_report::formatting;
namespace targets = corvane::legacy::epi_report::targets;
namespace ctxns = corvane::legacy::epi_report::report_context;
namespace periods = corvane::legacy::epi_report::periods;
using namespace corvane::testing::epi;

// Recomputes the ranking from the model and the targets, independently of the section, then
// compares it with the table and the closing sentence that _lowest_coverage_areas writes for the
// same context.
TEST(EpiCoverageRegionHome, ADistrictOfManyAreasShowsItsFiveLowest) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    ReportLanguage language("en");
    ctxns::Memo memo(home_cache(epi_region_home()));
    int districts_seen = 0;
    for (const auto& [district, id] : config::districts()) {
        const epi_data::Model& model = memo.model(district, "2025");
        // The context is given the address of t, so t has to stay alive for as long as ctx is
        // used.
        const targets::Targets& t = memo.targets(targets::MICROPLAN, district, "2025");
        const auto ctx = context_of(model, &t, "en");
        std::vector<std::pair<double, std::string>> ranked;
        // An area whose coverage comes back empty is left out of the ranking, and so out of the
        // total the sentence quotes.
        for (const auto& area : model.area_names())
            if (const auto penta1 =
                    formatting::coverage(model.area(area, "Penta1"), ctx.area_target(area, "surviving_infants")))
                ranked.emplace_back(*penta1, area);
        // From here on ranked.size() - 5 is at least 1, so the unsigned subtraction below cannot
        // wrap.
        if (ranked.size() <= 5) continue;
        ++districts_seen;
        // Pairs compare by coverage first and area name second, so areas with equal coverage are
        // expected in name order.
        std::sort(ranked.begin(), ranked.end());
        const auto lines = sections::_lowest_coverage_areas(ctx);
        const auto rows = read_back(lines);
        // The header row and five areas; the header is why area i is read from row i + 1.
        ASSERT_EQ(rows.size(), 6u) << district;
        for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(rows[i + 1][0], ranked[i].second) << district;
        EXPECT_EQ(lines[2],
                  "*Table: Health areas with the lowest Penta 1 coverage, " + periods::label("2025", "en") + "*")
            << district;
        // With 8 ranked areas the sentence ends on "3 are not listed here and appear"; with 6 it
        // takes the singular, "1 is not listed here and appears".
        EXPECT_EQ(lines[lines.size() - 2],
                  "The 5 lowest of " + std::to_string(ranked.size()) + " health areas with a denominator are shown; " +
                      std::to_string(ranked.size() - 5) +
                      (ranked.size() - 5 == 1 ? " is not listed here and appears" : " are not listed here and appear") +
                      " in the table above.")
            << district;
    }
    // Without this the test would pass even if the loop had skipped every district.
    EXPECT_GT(districts_seen, 0);
}
