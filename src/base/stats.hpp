#pragma once
// Mean and population standard deviation of a list of doubles, computed on
// the exact values: the sum and the squared deviations are held as exact
// binary fractions and rounded once, so identical values give a deviation
// of exactly 0, any other list a positive one, and boundaries such as "two
// standard deviations away" hold exactly on ratios as well as on counts.
#include <span>

namespace corvane::base {

struct MeanDeviation {
    double mean = 0.0;       // the exact mean, correctly rounded
    double deviation = 0.0;  // square root of the correctly rounded population variance
};

// The mean and the population standard deviation (squared differences over
// the number of values). An empty list gives zeros. Values must be finite.
MeanDeviation mean_pstdev(std::span<const double> values);

}  // namespace corvane::base
