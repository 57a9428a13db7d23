// The reporting figures of a model: reports expected, received and received
// on time per dataset and month, for the scope, each district and each
// facility, from the cache's reporting-rate rows; and the expected
// facilities that sent no dose.
//
// A fetch asks the districts and then their facilities, so one district's
// dataset-month can come twice: once as the district's own row (its org
// unit is the district) and once as its facilities' rows. The district's
// own row is its figure; its facilities' rows stand in for it only where it
// has none, so the district and the scope never count the same reports
// twice, and no district becomes a facility of its own.
#include <algorithm>
#include <array>

#include "base/unicode.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/model/model.hpp"

namespace corvane::legacy::epi_report::epi_data {

namespace {

// The sums of one unit, dataset and month, each none until a row adds to
// it, with the last DHIS2 percentages read for it.
struct Tally {
    std::optional<double> have;     // ACTUAL_REPORTS
    std::optional<double> want;     // EXPECTED_REPORTS
    std::optional<double> punctual; // ACTUAL_REPORTS_ON_TIME
    std::optional<double> rate;     // REPORTING_RATE
    std::optional<double> rate_on_time;  // REPORTING_RATE_ON_TIME

    // Whether the scope and district levels show it (an on-time count alone
    // is not enough there).
    bool shown() const { return have || want || rate || rate_on_time; }
};
using DatasetTally = base::OrderedMap<base::OrderedMap<Tally>>;  // dataset -> month -> tally

enum class Metric { actual, expected, on_time, rate, rate_on_time, other };

Metric metric_of(std::string_view name) {
    if (name == "ACTUAL_REPORTS") return Metric::actual;
    if (name == "EXPECTED_REPORTS") return Metric::expected;
    if (name == "ACTUAL_REPORTS_ON_TIME") return Metric::on_time;
    if (name == "REPORTING_RATE") return Metric::rate;
    if (name == "REPORTING_RATE_ON_TIME") return Metric::rate_on_time;
    return Metric::other;
}

// The names a counts map holds at most: actual, expected, on_time_actual, on_time.
constexpr std::size_t kCountNames = 4;

void plus(std::optional<double>& sum, double value) { sum = sum.value_or(0) + value; }

// One row into a tally; the percentages only where the level keeps them.
void add(Tally& tally, Metric metric, double value, bool percentages) {
    switch (metric) {
    case Metric::actual: plus(tally.have, value); break;
    case Metric::expected: plus(tally.want, value); break;
    case Metric::on_time: plus(tally.punctual, value); break;
    case Metric::rate:
        if (percentages) tally.rate = value;
        break;
    case Metric::rate_on_time:
        if (percentages) tally.rate_on_time = value;
        break;
    case Metric::other: break;
    }
}

// The figures of one unit (the scope, or one district) from its tally.
void settle(const DatasetTally& tally, Percents& completeness, Percents& timeliness, UnitCounts& counts) {
    for (const auto& [dataset, months] : tally) {
        for (const auto& [month, t] : months) {
            if (!t.shown()) continue;
            if (t.want && *t.want != 0) entry(completeness, dataset).set(month, t.have.value_or(0) / *t.want * 100.0);
            else if (t.rate) entry(completeness, dataset).set(month, *t.rate);
            if (t.rate_on_time) entry(timeliness, dataset).set(month, *t.rate_on_time);
            Counts& record = entry(entry(counts, dataset), month);
            record.reserve(kCountNames);
            if (t.have) record.set("actual", *t.have);
            if (t.want) record.set("expected", *t.want);
            if (t.punctual) record.set("on_time_actual", *t.punctual);
            if (t.rate_on_time && t.want) record.set("on_time", t.punctual ? *t.punctual : *t.rate_on_time * *t.want / 100.0);
        }
    }
}

// A district's dataset and month, as names of the cache.
using OwnKey = std::array<ingest::Name, 3>;

}  // namespace

void _attach_rates(Model& model, const ingest::Cache& parsed, std::string_view scope, const std::set<std::string>& wanted) {
    const bool region = base::to_upper(scope) == "REGION";
    const std::string folded_scope = region ? std::string() : base::casefold(scope);
    // Each name judged once: a cache holds every month's rates of the region.
    std::vector<signed char> in_period(parsed.names.size(), -1);
    std::vector<signed char> in_scope(parsed.names.size(), -1);
    const auto judge = [&](std::vector<signed char>& answers, ingest::Name name, const auto& test) {
        signed char& answer = answers[name];
        if (answer < 0) answer = test(parsed.text(name)) ? 1 : 0;
        return answer == 1;
    };
    std::vector<const ingest::RateRow*> rows;
    for (const ingest::RateRow& row : parsed.rates) {
        if (!judge(in_period, row.period, [&](std::string_view period) { return wanted.contains(std::string(period)); }))
            continue;
        if (!region && !judge(in_scope, row.district, [&](std::string_view d) { return base::casefold(d) == folded_scope; }))
            continue;
        rows.push_back(&row);
    }
    _attach_rates(model, parsed, rows);
}

void _attach_rates(Model& model, const ingest::Cache& parsed, const std::vector<const ingest::RateRow*>& rows) {
    // Which rows are a district's own (its org unit is the district).
    base::TextMap<char> district_ids;
    for (const auto& [district, uid] : epi_config::districts()) district_ids.emplace(uid, 1);
    std::vector<signed char> is_district(parsed.names.size(), -1);
    std::vector<bool> own;
    own.reserve(rows.size());
    std::set<OwnKey> owned;  // district, dataset and month with an own row
    for (const ingest::RateRow* row : rows) {
        signed char& district_id = is_district[row->orgunit_id];
        if (district_id < 0) district_id = district_ids.find(parsed.text(row->orgunit_id)) != district_ids.end() ? 1 : 0;
        const bool is_own = !parsed.text(row->district).empty() && district_id == 1;
        own.push_back(is_own);
        if (is_own) owned.insert(OwnKey{row->district, row->dataset, row->period});
    }

    DatasetTally scope_tally;
    base::OrderedMap<DatasetTally> district_tally;
    base::OrderedMap<DatasetTally> facility_tally;
    // The rows of one unit's dataset and month come together (one a
    // metric): their tallies are found once for the run. (Only a new key
    // moves the entries of a map, and within a run only its own keys come.)
    const ingest::RateRow* run = nullptr;
    Tally* facility_at = nullptr;
    Tally* district_at = nullptr;
    Tally* scope_at = nullptr;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ingest::RateRow& row = *rows[i];
        const Metric metric = metric_of(parsed.text(row.metric));
        if (metric == Metric::other) continue;
        const double value = row.value;
        if (run == nullptr || row.orgunit_id != run->orgunit_id || row.facility != run->facility ||
            row.district != run->district || row.dataset != run->dataset || row.period != run->period) {
            run = &row;
            facility_at = district_at = scope_at = nullptr;
            const std::string_view dataset = parsed.text(row.dataset);
            const std::string_view month = parsed.text(row.period);
            const std::string_view district = parsed.text(row.district);
            // A unit under a district stands in for it only where the
            // district gave no row of its own.
            const bool counts_up = own[i] || district.empty() || !owned.contains(OwnKey{row.district, row.dataset, row.period});
            if (!own[i]) {
                const std::string_view facility = model.keys.facility(parsed, row);
                if (!facility.empty()) {
                    facility_at = &entry(entry(entry(facility_tally, facility), dataset), month);
                    if (!district.empty()) model.facility_rate_district.set(std::string(facility), std::string(district));
                }
            }
            if (counts_up) {
                if (!district.empty()) district_at = &entry(entry(entry(district_tally, district), dataset), month);
                scope_at = &entry(entry(scope_tally, dataset), month);
            }
        }
        if (facility_at) add(*facility_at, metric, value, false);
        if (district_at) add(*district_at, metric, value, true);
        if (scope_at) add(*scope_at, metric, value, true);
    }

    settle(scope_tally, model.completeness, model.timeliness, model.reporting_counts);
    for (const auto& [district, tally] : district_tally) {
        Percents completeness, timeliness;
        UnitCounts counts;
        settle(tally, completeness, timeliness, counts);
        if (!counts.empty()) {
            // A district is shown in all three maps or none, completeness
            // and timeliness only where they have a figure.
            if (!completeness.empty()) model.district_completeness.set(district, std::move(completeness));
            if (!timeliness.empty()) model.district_timeliness.set(district, std::move(timeliness));
            model.district_reporting_counts.set(district, std::move(counts));
        }
    }
    for (const auto& [facility, tally] : facility_tally) {
        UnitCounts counts;
        for (const auto& [dataset, months] : tally) {
            for (const auto& [month, t] : months) {
                if (!t.have && !t.want && !t.punctual) continue;
                Counts& record = entry(entry(counts, dataset), month);
                record.reserve(kCountNames);
                if (t.have) record.set("actual", *t.have);
                if (t.want) record.set("expected", *t.want);
                if (t.punctual) {
                    record.set("on_time_actual", *t.punctual);
                    record.set("on_time", *t.punctual);
                }
            }
        }
        if (!counts.empty()) model.facility_reporting_counts.set(facility, std::move(counts));
    }
}

}  // namespace corvane::legacy::epi_report::epi_data
