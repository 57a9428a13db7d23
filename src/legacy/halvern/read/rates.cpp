#include "legacy/halvern/read/rates.hpp"

#include <cmath>
#include <mutex>

#include "base/error.hpp"
#include "base/files.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/programme_files.hpp"
#include "legacy/halvern/read/tree_files.hpp"
#include "legacy/halvern/read/weekly.hpp"

namespace corvane::legacy::halvern::rates {

namespace fs = std::filesystem;
namespace pf = programme_files;

namespace {

std::optional<RateMap>& cache() {
    static std::optional<RateMap> value;
    return value;
}

// Reports built side by side read the one map: the first reads the files.
std::mutex& cache_lock() {
    static std::mutex lock;
    return lock;
}

void read_rate_file(const fs::path& file, RateMap& into) {
    pf::CsvExport csv(file);
    const std::size_t dx = csv.column("dx"), period = csv.column("period"), district = csv.column("district"),
                      value = csv.column("value");
    while (csv.next()) {
        const std::string item(csv.required(dx, "dx").value_or(""));
        const auto dot = item.find('.');
        if (dot == std::string::npos)
            throw base::ValueError(base::path_text(file.filename()) + ": the dx '" + item + "' has no '.'");
        const auto value_cell = csv.required(value, "value");
        if (!value_cell)
            throw base::ValueError(base::path_text(file.filename()) + ": a row ends before its value");
        const auto v = pf::number(value_cell);
        const std::string period_code(csv.required(period, "period").value_or(""));
        const std::string district_name(csv.required(district, "district").value_or(""));
        if (!v) continue;
        PeriodMap& periods = into[district_name][item.substr(0, dot)];
        MetricMap* metrics = periods.find(period_code);
        if (!metrics) metrics = &periods.set(period_code, {});
        (*metrics)[item.substr(dot + 1)] = *v;
    }
}

// Completeness and timeliness, percent, of counts over the expected
// reports; none without a count of expected reports (zero, negative, or
// so small that the rate would be infinite) or when a count is no finite
// number: a rate without its denominator is shown as missing.
std::optional<std::pair<double, double>> rates_of(double received, double on_time, double expected) {
    if (!(expected > 0)) return std::nullopt;
    const double comp = 100 * received / expected, timely = 100 * on_time / expected;
    if (!std::isfinite(comp) || !std::isfinite(timely)) return std::nullopt;
    return std::pair{comp, timely};
}

double metric(const MetricMap& metrics, const char* name) {
    auto it = metrics.find(name);
    return it == metrics.end() ? 0.0 : it->second;
}

// The reports on time of one dataset and period: the count when the file
// holds it, else the on-time rate times the expected reports, taken to the
// nearest whole report. The rate comes rounded to a tenth of a percent, so
// its product alone is off by a fraction of a report, and summed over the
// forms that fraction would move the pooled rate.
double reports_on_time(const MetricMap& metrics, double expected) {
    if (auto it = metrics.find("ACTUAL_REPORTS_ON_TIME"); it != metrics.end()) return it->second;
    return std::round(metric(metrics, "REPORTING_RATE_ON_TIME") * expected / 100);
}

const DatasetMap& district_map(const std::string& district) {
    static const DatasetMap empty;
    const RateMap& all = load();
    auto it = all.find(district);
    return it == all.end() ? empty : it->second;
}

}  // namespace

void check_file(const fs::path& file) {
    RateMap scratch;
    read_rate_file(file, scratch);
}

const RateMap& load() {
    const std::lock_guard<std::mutex> hold(cache_lock());
    if (!cache()) {
        RateMap read;
        for (const fs::path& file : list_matching(apppaths::META(), "reporting_rates_", ".csv"))
            read_rate_file(file, read);
        cache() = std::move(read);
    }
    return *cache();
}

void forget() {
    const std::lock_guard<std::mutex> hold(cache_lock());
    cache().reset();
}

RateSummary aggregate(const DatasetMap& per_ds, const std::set<std::string>& periods,
                      std::span<const std::string_view> datasets) {
    struct Sums {
        double received = 0, expected = 0, on_time = 0;
    };
    Sums total;
    std::map<std::string, Sums> by_period;
    for (std::string_view dataset : datasets) {
        auto found = per_ds.find(std::string(dataset));
        if (found == per_ds.end()) continue;
        for (const auto& [period, metrics] : found->second) {
            if (!periods.empty() && !periods.count(period)) continue;
            const double expected = metric(metrics, "EXPECTED_REPORTS");
            const double received = metric(metrics, "ACTUAL_REPORTS");
            const double on_time = reports_on_time(metrics, expected);
            total.received += received;
            total.expected += expected;
            total.on_time += on_time;
            Sums& p = by_period[period];
            p.received += received;
            p.expected += expected;
            p.on_time += on_time;
        }
    }
    RateSummary out;
    if (const auto rates = rates_of(total.received, total.on_time, total.expected)) {
        out.comp = rates->first;
        out.timely = rates->second;
    }
    for (const auto& [period, s] : by_period)
        out.series[period] = rates_of(s.received, s.on_time, s.expected).value_or(std::pair{0.0, 0.0});
    return out;
}

RateSummary mar_summary(const std::string& district, const std::vector<std::string>& periods) {
    return aggregate(district_map(district), std::set<std::string>(periods.begin(), periods.end()), MAR_DATASETS);
}

RateSummary weekly_summary(const std::string& district, std::string_view year) {
    const DatasetMap& per_ds = district_map(district);
    const std::string prefix = std::string(year) + "W";
    std::set<std::string> weeks;
    for (std::string_view dataset : WEEKLY_DATASETS) {
        auto found = per_ds.find(std::string(dataset));
        if (found == per_ds.end()) continue;
        for (const auto& [period, metrics] : found->second)
            if (period.rfind(prefix, 0) == 0) weeks.insert(period);
    }
    // Without a week of the year nothing is counted: other years' weeks
    // would pass for this year's.
    if (weeks.empty()) return {};
    return aggregate(per_ds, weeks, WEEKLY_DATASETS);
}

RateSummary weekly_summary(const std::string& district, const std::set<int>& months) {
    const DatasetMap& per_ds = district_map(district);
    std::set<std::string> weeks;
    for (std::string_view dataset : WEEKLY_DATASETS) {
        auto found = per_ds.find(std::string(dataset));
        if (found == per_ds.end()) continue;
        for (const auto& [period, metrics] : found->second)
            if (months.contains(weekly::thursday_month(period))) weeks.insert(period);
    }
    if (weeks.empty()) return {};
    return aggregate(per_ds, weeks, WEEKLY_DATASETS);
}

RateSummary weekly_summary(const std::string& district, int year) {
    const std::string text = std::to_string(year);
    return weekly_summary(district, std::string_view(text));
}

}  // namespace corvane::legacy::halvern::rates
