// The EPI report modules' period module.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "legacy/epi_report/config/periods.hpp"

namespace periods = corvane::legacy::epi_report::periods;
using corvane::base::ValueError;
using Months = std::vector<std::string>;

TEST(EpiPeriods, SharedOperationsBehaveAsTheCoreOnes) {
    EXPECT_EQ(periods::MAX_RANGE_MONTHS, 36);
    // Outer blanks and a lower-case q are accepted.
    EXPECT_EQ(periods::months_for(" 2026q2 "), (Months{"202604", "202605", "202606"}));
    EXPECT_EQ(periods::months_for("202511-202602"), (Months{"202511", "202512", "202601", "202602"}));
    try {
        // Both ends count, so January 2024 to January 2027 is 37 months, one over the limit. The
        // try block is there to check the wording, which EXPECT_THROW cannot do.
        periods::months_for("202401-202701");
        ADD_FAILURE() << "no refusal";
    } catch (const ValueError& e) {
        EXPECT_STREQ(e.what(), "The range '202401-202701' is longer than 36 months.");
    }
    EXPECT_THROW(periods::months_for("2026Q5"), ValueError);
    // A range belongs to the year in which it ends.
    EXPECT_EQ(periods::year_of("202511-202602"), "2026");
    EXPECT_TRUE(periods::is_range("202603-202603"));
    // Even a range of one month keeps its range form, but it does not count as an aggregate.
    EXPECT_FALSE(periods::is_aggregate("202603-202603"));
    // January to April have passed; the current month, May, is not counted.
    EXPECT_EQ(periods::months_elapsed("2026", "202605"), 4);
    EXPECT_EQ(periods::previous_years("2026Q2", 4), (Months{"2022Q2", "2023Q2", "2024Q2", "2025Q2"}));
    // 2026W53 runs from 28 December 2026 to 3 January 2027. It is listed for January because it
    // reaches into it, while month_of_week below places it in December.
    EXPECT_EQ(periods::weeks_of_month("202701"), (Months{"2026W53", "2027W1", "2027W2", "2027W3", "2027W4"}));
    EXPECT_EQ(periods::weeks_for("202601").size(), 5u);
    EXPECT_EQ(periods::month_of_week("2026W53"), "202612");
    // By the ISO calendar 2025 has 52 weeks, so week 53 gives no month and no error.
    EXPECT_EQ(periods::month_of_week("2025W53"), std::nullopt);
    EXPECT_EQ(periods::label("202511-202602", "fr"), "novembre 2025 \u00e0 f\u00e9vrier 2026");
    // Without a language the label is English.
    EXPECT_EQ(periods::label("2026S1"), "Semester 1 2026");
    EXPECT_EQ(periods::MONTH_NAMES_FR[7], "ao\u00fbt");
    EXPECT_EQ(periods::MONTH_NAMES_EN[0], "January");
}

TEST(EpiPeriods, CoveringNeverGivesARange) {
    struct Case {
        Months months;
        std::optional<std::string> code;
    };
    // Repeats and order do not matter. A code comes back when the months are exactly one month,
    // one quarter or one semester: April to June in any order is 2026Q2, while April and May alone
    // have no code, although they are consecutive.
    const std::vector<Case> cases = {
        {{}, std::nullopt},
        {{"202604"}, "202604"},
        {{"202604", "202604"}, "202604"},
        {{"202606", "202604", "202605"}, "2026Q2"},
        {{"202607", "202608", "202609", "202610", "202611", "202612"}, "2026S2"},
        {{"202604", "202605"}, std::nullopt},
        {{"202511", "202512", "202601", "202602"}, std::nullopt},
        {{"202604", "202606"}, std::nullopt},
        // Without the unbroken test, entries that are no months are no
        // error here.
        {{"abcd01", "abcd02"}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(periods::covering(c.months), c.code) << (c.months.empty() ? "(none)" : c.months.front());
    }
}

