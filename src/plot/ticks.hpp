#pragma once
// Tick placement and tick label texts.
#include <functional>
#include <string>
#include <vector>

namespace corvane::plot {

// Picks at most `nbins` intervals of a "nice" step (one of `steps`, each
// between 1 and 10, times a power of ten) that cover [vmin, vmax]; returns
// the tick values from the first multiple of the step at or below vmin to
// the first at or above vmax (callers drop those outside the view).
struct MaxNLocator {
    int nbins = 0;  // 0: chosen from the axis length and the label size
    std::vector<double> steps{1, 2, 2.5, 5, 10};
    std::vector<double> ticks(double vmin, double vmax, int nbins_for_auto) const;
};

using TickFormatter = std::function<std::string(double)>;

// Plain numbers for a set of ticks: just as many decimals as the ticks need
// to read apart (at most 10), a true minus sign U+2212 before negative
// values, no thousands separator.
std::vector<std::string> plain_tick_labels(const std::vector<double>& ticks);

// One number with `decimals` decimals, U+2212 as the minus sign.
std::string plain_number(double value, int decimals);

}  // namespace corvane::plot
