/*
 * Covers the check that refuses an unfinished or unreadable period, down to the exact message, and
 * the short text summary of an evaluated review.
 */
#include <gtest/gtest.h>

#include "base/error.hpp"
#include "builder.hpp"
#include "products/malaria/review.hpp"

namespace review = corvane::products::malaria::review;
namespace engine = corvane::products::malaria::engine;

namespace {

TEST(MalariaReview, PeriodMustBeOver) {
    struct Case {
        const char* period;
        const char* refusal;  // "" when accepted
    };
    // With 202603 as the last finished month, 2026Q1 ends on it and passes, while 2026Q2 runs to
    // June and is refused. Case and outer blanks do not matter to the reading. The "not over"
    // message repeats the period as typed, the "Unrecognised" one in capitals.
    const Case cases[] = {
        {"202603", ""},
        {"202604", "202604 is not over yet; a review covers a finished period."},
        {"2026Q1", ""},
        {"2026q1 ", ""},
        {"2026Q2", "2026Q2 is not over yet; a review covers a finished period."},
        {" 2026q2", " 2026q2 is not over yet; a review covers a finished period."},
        {"2026S1", "2026S1 is not over yet; a review covers a finished period."},
        {"2026", "2026 is not over yet; a review covers a finished period."},
        {"202601-202603", ""},
        {"abc", "Unrecognised period 'ABC'. Use YYYYMM, YYYYQn, YYYYSn, YYYY or a range YYYYMM-YYYYMM."},
    };
    for (const auto& c : cases) {
        try {
            review::check_period(c.period, "202603");
            // Reached when nothing was thrown, so a case that expects a refusal fails here.
            EXPECT_STREQ(c.refusal, "") << c.period;
        } catch (const corvane::base::ValueError& e) {
            EXPECT_EQ(std::string(e.what()), c.refusal) << c.period;
        }
    }
}

TEST(MalariaReview, SummaryLines) {
    const auto r = engine::evaluate(corvane::testing::malaria::sample("202511"));
    // The priority counts (2 + 2 + 1 + 1) and the other counts (1 + 2 + 1 + 1 + 1) each add up to
    // the six facilities.
    EXPECT_EQ(review::summary(r),
              "  Dunor 202511: 6 facilities.\n"
              "  empty 1, priority:clarify 2, priority:no_data 2, priority:none 1, priority:several 1, reported 2, "
              "silent 1, unassigned 1, unreceived 1\n");
    // With no facilities the line of counts is still printed, as its indent alone.
    engine::Review none;
    none.scope = "Dunor";
    none.period = "202511";
    EXPECT_EQ(review::summary(none), "  Dunor 202511: 0 facilities.\n  \n");
}

}  // namespace
