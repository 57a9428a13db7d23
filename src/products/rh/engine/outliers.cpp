// Outlier tests against a facility's own history: modified z-score on the
// median and the median absolute deviation.
#include <algorithm>
#include <cmath>

#include "products/rh/engine/engine.hpp"

namespace corvane::products::rh::engine {

using variables::Setting;

// Takes its own copy because the sort reorders it; the caller's sequence is untouched. No values
// give BLANK.
double median(std::vector<double> values) {
    if (values.empty()) return BLANK;
    std::sort(values.begin(), values.end());
    std::size_t mid = values.size() / 2;
    if (values.size() % 2 == 1) return values[mid];
    // With an even count the two middle values are averaged: 2, 4, 10, 20 has mid 2 and gives (4 +
    // 10) / 2 = 7.
    return (values[mid - 1] + values[mid]) / 2;
}

namespace {

// A history's median and median absolute deviation: the same for every
// month tested against it.
struct Spread {
    double median = BLANK;
    double mad = BLANK;
};

// Runs median twice, first on the values, then on their distances from that median. For 10, 12,
// 14, 16, 40 the median is 14, the distances are 4, 2, 0, 2, 26 and mad is 2, so the single 40
// barely widens the spread.
Spread spread(std::span<const double> history) {
    Spread out;
    out.median = median(std::vector<double>(history.begin(), history.end()));
    std::vector<double> deviations;
    deviations.reserve(history.size());
    for (double x : history) deviations.push_back(std::fabs(x - out.median));
    out.mad = median(std::move(deviations));
    return out;
}

OutlierTest test_against(double value, const Spread& past, const Rules& rules) {
    const double limit = rules.number(Setting::OUTLIER_Z);
    const double extreme = rules.number(Setting::OUTLIER_Z_EXTREME);
    const double small = rules.number(Setting::OUTLIER_SMALL_N);
    OutlierTest out;
    out.median = past.median;
    // Both sides must be small to skip the test: a rise from a small median to a large value, or a
    // fall the other way, is still judged. The median is returned even so.
    if (value < small && out.median < small) return out;
    const double mad = past.mad;
    // mad is 0 when more than half of the history equals the median, and the division below would
    // then have no usable result. The change itself is judged instead, against 5 or half the
    // median, whichever is larger: on a median of 30, 45 is flagged and 44 is not. z is not set on
    // this path and the severity is never "extreme".
    if (mad == 0) {
        double moved = std::fabs(value - out.median);
        out.flagged = value != out.median && moved >= std::max(5.0, out.median * 0.5);
        if (out.flagged) out.severity = "outlier";
        return out;
    }
    // The sign is kept, so a fall gives a negative z and both comparisons below use its absolute
    // value. Value 26 on median 14 and mad 2 gives 0.6745 * 12 / 2 = 4.047.
    out.z = 0.6745 * (value - out.median) / mad;
    if (std::fabs(*out.z) <= limit) return out;
    out.flagged = true;
    out.severity = std::fabs(*out.z) > extreme ? "extreme" : "outlier";
    return out;
}

}  // namespace

// Works out the spread on every call and does not consult OUTLIER_MIN_HISTORY; outliers applies
// that minimum itself and reuses one spread for all months of a variable.
OutlierTest outlier(double value, std::span<const double> history, const Rules& rules) {
    return test_against(value, spread(history), rules);
}

namespace {

// The fewest history values a variable needs. A setting below 1 would send
// an empty history to the median; it reads as 1, for the walk and the count
// alike.
double min_history(const Rules& rules) { return std::max(1.0, rules.number(Setting::OUTLIER_MIN_HISTORY)); }

// Blank months are dropped, so the size of the result is the number of months with a figure, which
// callers compare with min_history. A position past the end of a month's values reads as blank.
std::vector<double> past_values(const MonthValues& history, std::size_t position) {
    std::vector<double> past;
    for (const auto& [month, values] : history) {
        double x = position < values.size() ? values.at(position) : BLANK;
        if (!blank(x)) past.push_back(x);
    }
    return past;
}

double period_value(const Values& values, std::size_t position) {
    return position < values.size() ? values.at(position) : BLANK;
}

}  // namespace

// Results are grouped by required variable, then by month in the order of the map. names and
// positions run in parallel: names[k] labels the value at positions[k].
std::vector<Outlier> outliers(std::string_view unit, const MonthValues& months, const MonthValues& history,
                              const Rules& rules) {
    std::vector<Outlier> out;
    const double minimum = min_history(rules);
    const auto& names = rules.required();
    const auto& positions = rules.required_positions();
    for (std::size_t k = 0; k < positions.size(); ++k) {
        auto position = static_cast<std::size_t>(positions[k]);
        auto past = past_values(history, position);
        if (static_cast<double>(past.size()) < minimum) continue;
        const Spread around = spread(past);
        for (const auto& [month, values] : months) {
            double x = period_value(values, position);
            if (blank(x)) continue;
            auto test = test_against(x, around, rules);
            if (test.flagged) {
                out.push_back(Outlier{std::string(unit), names[k], month, x, test.median, test.z, test.severity});
            }
        }
    }
    return out;
}

// Uses the same minimum and blank tests as outliers, so the flagged count cannot exceed this one
// on the same input. Values passed over as small are counted too.
long long outliers_tested(const MonthValues& months, const MonthValues& history, const Rules& rules) {
    long long tested = 0;
    const double minimum = min_history(rules);
    for (int p : rules.required_positions()) {
        auto position = static_cast<std::size_t>(p);
        if (static_cast<double>(past_values(history, position).size()) < minimum) continue;
        for (const auto& [month, values] : months) tested += !blank(period_value(values, position));
    }
    return tested;
}

// One variable with enough history is sufficient. When this is false, outliers finds nothing and
// outliers_tested gives 0 on the same history.
bool outlier_history(const MonthValues& history, const Rules& rules) {
    const double minimum = min_history(rules);
    for (int p : rules.required_positions())
        if (static_cast<double>(past_values(history, static_cast<std::size_t>(p)).size()) >= minimum) return true;
    return false;
}

// A month is a gap unless at least one history has a non-blank figure for a required variable in
// it. Gaps keep the order of history_months, and null histories are skipped.
std::vector<std::string> history_gaps(std::span<const std::string> history_months,
                                      std::span<const MonthValues* const> histories, const Rules& rules) {
    std::vector<std::string> out;
    const auto& positions = rules.required_positions();
    for (const auto& month : history_months) {
        bool held = false;
        for (const MonthValues* history : histories) {
            if (history == nullptr) continue;
            auto it = history->find(month);
            if (it == history->end()) continue;
            held = std::any_of(positions.begin(), positions.end(), [&](int p) {
                return !blank(period_value(it->second, static_cast<std::size_t>(p)));
            });
            if (held) break;
        }
        if (!held) out.push_back(month);
    }
    return out;
}

}  // namespace corvane::products::rh::engine
