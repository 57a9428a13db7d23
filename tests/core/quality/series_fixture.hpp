/*
 * Builds indicator series in memory from nested maps, so that tests can state their figures inline
 * without a store. The work happens in make_series, which derives facility totals and district
 * totals from monthly values; totals feeds it one month per facility, and monthly produces the
 * month map for a single facility.
 */
#pragma once
// Small hand-built indicator series for the engine's tests.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/indicators/compute.hpp"

namespace corvane::testing {

using indicators_series = core::indicators::compute::Series;

// facility -> month -> value; districts by facility (optional).
using Grid = std::map<std::string, std::map<std::string, double>>;

inline core::indicators::compute::Series make_series(const std::string& label, const Grid& grid,
                                                     const std::map<std::string, std::string>& districts = {},
                                                     const std::string& label_fr = "") {
    core::indicators::registry::Indicator ind;
    ind.key = label;
    ind.label_en = label;
    ind.label_fr = label_fr.empty() ? label : label_fr;
    core::indicators::compute::Series s(ind);
    std::map<std::string, double> district_sums;
    for (const auto& [facility, months] : grid) {
        base::OrderedMap<double> by_month;
        double sum = 0.0;
        for (const auto& [month, v] : months) {
            by_month.set(month, v);
            sum += v;
        }
        // A facility without months is left out altogether, so it reads as absent and not as a
        // total of zero.
        if (months.empty()) continue;
        s.facility_months.set(facility, by_month);
        s.by_facility.set(facility, sum);
        auto d = districts.find(facility);
        // A facility that is unmapped, or mapped to an empty name, keeps its own total but adds to
        // no district.
        if (d != districts.end() && !d->second.empty()) {
            s.facility_district.set(facility, d->second);
            district_sums[d->second] += sum;
        }
    }
    // Written after the loop, once each sum is complete; the std::map hands the districts over in
    // name order.
    for (const auto& [d, v] : district_sums) s.by_district.set(d, v);
    return s;
}

// One facility-total per facility, all in one month.
inline core::indicators::compute::Series totals(const std::string& label, const std::map<std::string, double>& values,
                                                const std::map<std::string, std::string>& districts = {}) {
    Grid g;
    for (const auto& [f, v] : values) g[f]["202601"] = v;
    return make_series(label, g, districts);
}

// `values` over consecutive months from 202501.
inline std::map<std::string, double> monthly(const std::vector<double>& values, int first = 202501) {
    std::map<std::string, double> out;
    int m = first;
    for (double v : values) {
        out[std::to_string(m)] = v;
        // December rolls over to January: 202512 % 100 is 12, so the next month is (2025 + 1) *
        // 100 + 1 = 202601.
        m = m % 100 == 12 ? (m / 100 + 1) * 100 + 1 : m + 1;
    }
    return out;
}

}  // namespace corvane::testing
