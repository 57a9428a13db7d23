// What the district tool's fetch script shares with AI-Corvane's fetch
// builders: the DHIS2 address, the weeks of a month, the dataset UIDs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "core/dhis2/reference.hpp"
#include "core/periods.hpp"
#include "legacy/halvern/fetch/fetch_request.hpp"

namespace fetch_request = corvane::legacy::halvern::fetch_request;
namespace reference = corvane::core::dhis2::reference;
namespace periods = corvane::core::periods;

TEST(HalvernAgreement, OneDhis2Address) { EXPECT_EQ(fetch_request::dhis_address(), reference::DHIS_HOST); }

TEST(HalvernAgreement, WeeksOfEveryMonthOverThreeDecades) {
    // Counts the months compared, so that the check after the loops fails if a loop is cut short
    // and the test would otherwise pass on fewer months.
    int compared = 0;
    for (int year : {1, 1999, 2004, 2009, 2015, 2020, 2026, 2027, 2032, 2037, 2048, 9999}) {
        for (int month = 1; month <= 12; ++month) {
            // Pads the year to four digits: year 1 gives "000" + "1" + "01", so "000101", and 9999
            // gets no padding. The min keeps the unsigned subtraction from wrapping round for a
            // longer year.
            const std::string code = std::string(4 - std::min<std::size_t>(4, std::to_string(year).size()), '0') +
                                     std::to_string(year) + (month < 10 ? "0" : "") + std::to_string(month);
            EXPECT_EQ(fetch_request::weeks_of_month(code), periods::weeks_of_month(code)) << code;
            ++compared;
        }
    }
    for (int year = 2000; year <= 2030; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const std::string code = std::to_string(year) + (month < 10 ? "0" : "") + std::to_string(month);
            EXPECT_EQ(fetch_request::weeks_of_month(code), periods::weeks_of_month(code)) << code;
            ++compared;
        }
    }
    // Twelve listed years and the 31 years 2000 to 2030, of twelve months: 144 + 372 = 516.
    EXPECT_EQ(compared, 12 * 12 + 31 * 12);
    // Month 13, month 00, year 0 and letters in place of the month: both sides must refuse them
    // with the same error type.
    for (const char* bad : {"202613", "202600", "000001", "2026ab"}) {
        EXPECT_THROW(fetch_request::weeks_of_month(bad), corvane::base::ValueError) << bad;
        EXPECT_THROW(periods::weeks_of_month(bad), corvane::base::ValueError) << bad;
    }
}

TEST(HalvernAgreement, TheDatasetsTheScriptAsksFor) {
    // Copied into vectors of one type so that the two lists compare whatever containers hold them;
    // length and order must match too.
    EXPECT_EQ(std::vector<std::string_view>(fetch_request::MONTHLY_DS.begin(), fetch_request::MONTHLY_DS.end()),
              std::vector<std::string_view>(reference::RMA_DATASETS.begin(), reference::RMA_DATASETS.end()));
    EXPECT_EQ(std::vector<std::string_view>(fetch_request::WEEKLY_DS.begin(), fetch_request::WEEKLY_DS.end()),
              std::vector<std::string_view>(reference::WEEKLY_DATASETS.begin(), reference::WEEKLY_DATASETS.end()));
    // Tied to position: reordering RATE_DS breaks this line.
    EXPECT_EQ(fetch_request::RATE_DS[5], reference::dataset_uid("gas_pev"));
    EXPECT_EQ(fetch_request::POPULATION_DS, reference::dataset_uid("population"));
    // Checked one way: the reference list may hold further metrics.
    for (auto metric : fetch_request::RATE_METRICS)
        EXPECT_NE(std::find(reference::RATE_METRICS.begin(), reference::RATE_METRICS.end(), metric),
                  reference::RATE_METRICS.end())
            << metric;
}
