/*
 * Turns an axis range into round tick values, and tick values into label text. The locator tries
 * steps from small to large and keeps the first that covers the range in few enough intervals. The
 * labeller finds one decimal count that suits the whole list, then formats each tick with it.
 */
#include "plot/ticks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace corvane::plot {

std::vector<double> MaxNLocator::ticks(double vmin, double vmax, int nbins_for_auto) const {
    if (!std::isfinite(vmin) || !std::isfinite(vmax)) return {};
    if (vmin > vmax) std::swap(vmin, vmax);
    int bins = std::max(1, nbins > 0 ? nbins : nbins_for_auto);
    double range = vmax - vmin;
    if (range <= 0) {
        // Equal limits are widened so the logarithm below gets a positive range: 50 becomes 45 to
        // 55, and 0 becomes -1 to 1.
        double v = vmin == 0 ? 1 : std::fabs(vmin) * 0.1;
        vmin -= v;
        vmax += v;
        range = vmax - vmin;
    }
    double raw = range / bins;
    double scale = std::pow(10.0, std::floor(std::log10(raw)));
    std::vector<double> candidates;
    for (double mult : {0.1, 1.0, 10.0})
        for (double s : steps) candidates.push_back(s * scale * mult);
    std::sort(candidates.begin(), candidates.end());
    // For 0 to 97 in 5 bins, step 10 needs 10 intervals and 20 needs 5, so the ticks run from 0 to
    // 100.
    for (double step : candidates) {
        if (step <= 0) continue;
        // Without this slack, rounding error at a limit lying on a multiple could add an extra
        // interval.
        double eps = step * 1e-9;
        double lo = std::floor((vmin + eps) / step);
        double hi = std::ceil((vmax - eps) / step);
        if (hi - lo > bins) continue;
        std::vector<double> out;
        for (double k = lo; k <= hi + 0.5; k += 1) {
            double v = k * step;
            if (std::fabs(v) < step * 1e-10) v = 0;
            out.push_back(v);
        }
        return out;
    }
    return {vmin, vmax};
}

std::string plain_number(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(value));
    std::string text = buf;
    // A negative value that rounds to zero loses its sign: -0.004 at two decimals gives 0.00.
    bool zero = text.find_first_not_of("0.") == std::string::npos;
    if (value < 0 && !zero) return "\u2212" + text;
    return text;
}

std::vector<std::string> plain_tick_labels(const std::vector<double>& ticks) {
    int decimals = 0;
    for (; decimals < 10; ++decimals) {
        double unit = std::pow(10.0, -decimals);
        bool ok = true;
        for (double t : ticks) {
            double r = std::round(t / unit) * unit;
            // For 0, 2.5 and 5, whole numbers fail at 2.5, so all three get one decimal.
            if (std::fabs(r - t) > unit * 1e-6 + std::fabs(t) * 1e-12) {
                ok = false;
                break;
            }
        }
        if (ok) break;
    }
    std::vector<std::string> out;
    out.reserve(ticks.size());
    for (double t : ticks) out.push_back(plain_number(t, decimals));
    return out;
}

}  // namespace corvane::plot
