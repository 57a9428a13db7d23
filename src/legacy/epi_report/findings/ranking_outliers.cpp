// The outlier test: a value against a facility's own earlier months, by the
// median and the median absolute deviation of its series (a modified
// z-score), with the rules for small and never-varying series.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

#include "legacy/epi_report/findings/ranking.hpp"
#include "legacy/epi_report/findings/ranking_internal.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"

namespace corvane::legacy::epi_report::dq_ranking {

using detail::slot_of;
using detail::Usual;
using epi_vocabulary::DOSE_ORDER;

double median(std::vector<double> values) {
    if (values.empty()) throw std::invalid_argument("the median of no values");
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

detail::Usual::Usual(const std::vector<double>& past) : median(dq_ranking::median(past)) {
    std::vector<double> deviations;
    deviations.reserve(past.size());
    for (double x : past) deviations.push_back(std::fabs(x - median));
    mad = dq_ranking::median(std::move(deviations));
}

bool detail::Usual::outlier(double value) const {
    if (value < SMALL && median < SMALL) return false;
    if (mad == 0) return std::fabs(value - median) >= std::max(SMALL, median / 2.0);
    return std::fabs(0.6745 * (value - median) / mad) > Z_LIMIT;
}

std::vector<std::optional<Usual>> detail::usual_levels(const Past& past) {
    std::vector<std::optional<Usual>> levels(DOSE_ORDER.size());
    if (past.size() < static_cast<std::size_t>(MIN_HISTORY)) return levels;
    // Each month's doses read once, in month order, into the series of
    // their antigen.
    std::array<std::vector<double>, DOSE_ORDER.size()> series;
    for (const auto& [month, doses] : past)
        for (const auto& [code, value] : *doses)
            if (const std::size_t i = slot_of(code); i < series.size()) series[i].push_back(value);
    for (std::size_t i = 0; i < DOSE_ORDER.size(); ++i)
        if (static_cast<int>(series[i].size()) >= MIN_HISTORY) levels[i].emplace(series[i]);
    return levels;
}

bool is_outlier(double value, const std::vector<double>& past) { return Usual(past).outlier(value); }

}  // namespace corvane::legacy::epi_report::dq_ranking
