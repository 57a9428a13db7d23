#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/stats.hpp"

using corvane::base::mean_pstdev;

TEST(MeanPstdev, ExactOnEqualValuesRatiosAndMixedMagnitudes) {
    struct Case {
        std::vector<double> values;
        double mean, deviation;
    } cases[] = {
        {{}, 0.0, 0.0},
        {{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, 0.1, 0.0},
        {{1.0 / 3, 1.0 / 3, 1.0 / 3}, 1.0 / 3, 0.0},
        {{-2.5, -2.5}, -2.5, 0.0},
        {{10, 20, 10, 20, 10, 20}, 15.0, 5.0},
        {{1, 2, 3, 4}, 2.5, std::sqrt(1.25)},
        {{0.1, 0.2, 0.3}, 0.2, std::sqrt(2.0 / 300)},  // a running sum gives 0.20000000000000004
        {{1e20, 1.0, -1e20}, 1.0 / 3, std::sqrt(2e40 / 3)},
        {{3e9, 3e9 + 2}, 3e9 + 1, 1.0},  // whole, beyond the 32-bit path
        {{-7, 8, 1e6}, (1e6 + 1) / 3, std::sqrt(((3 * -7 - 1e6 - 1) * (3 * -7 - 1e6 - 1) + (24 - 1e6 - 1) * (24 - 1e6 - 1) + (3e6 - 1e6 - 1) * (3e6 - 1e6 - 1)) / 27)},
    };
    for (const auto& c : cases) {
        const auto r = mean_pstdev(c.values);
        EXPECT_EQ(r.mean, c.mean) << c.values.size();
        EXPECT_DOUBLE_EQ(r.deviation, c.deviation) << c.values.size();
        EXPECT_EQ(r.deviation == 0.0, c.deviation == 0.0);
    }
    // Not all equal: a positive deviation however close the values.
    EXPECT_GT(mean_pstdev(std::vector<double>{1.0, std::nextafter(1.0, 2.0)}).deviation, 0.0);
}
