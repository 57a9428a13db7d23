#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

// Values that are not whole (k / 1024) take the exact path of big numbers.
// Their mean and variance are ratios of integers small enough to be held
// exactly as doubles, so one division of two doubles is the correctly
// rounded result the exact path must give.
TEST(MeanPstdev, ExactPathMatchesOneDivisionOfExactIntegers) {
    std::uint64_t state = 88172645463325252ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int round = 0; round < 3000; ++round) {
        const int n = 2 + static_cast<int>(next() % 23);
        const long long range = round % 3 == 0 ? 50 : round % 3 == 1 ? 40000 : 200000;
        std::vector<double> values;
        std::vector<long long> k;
        long long sum = 0;
        for (int i = 0; i < n; ++i) {
            long long v = static_cast<long long>(next() % (2 * range + 1)) - range;
            if (v % 1024 == 0) v += 1;  // never whole, so the exact path runs
            k.push_back(v);
            sum += v;
            values.push_back(static_cast<double>(v) / 1024.0);
        }
        __int128 squares = 0;
        for (long long v : k) {
            const __int128 d = static_cast<__int128>(n) * v - sum;
            squares += d * d;
        }
        const double cube = static_cast<double>(n) * n * n * 1024.0 * 1024.0;
        ASSERT_LT(squares, static_cast<__int128>(1) << 53);
        const auto r = mean_pstdev(values);
        ASSERT_EQ(r.mean, static_cast<double>(sum) / (1024.0 * n)) << round;
        ASSERT_EQ(r.deviation, std::sqrt(static_cast<double>(squares) / cube)) << round;
    }
}
