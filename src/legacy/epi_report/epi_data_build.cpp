// The model build: one pass over the value rows of the period's months
// (through the cache's month index) sums the routine doses at every level,
// every other row goes to the non-dose collector; then the present and
// absent months, the reporting figures and the stock cards.
#include <algorithm>
#include <unordered_map>

#include "base/error.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/epi_config.hpp"
#include "legacy/epi_report/epi_data.hpp"
#include "legacy/epi_report/periods.hpp"

namespace corvane::legacy::epi_report::epi_data {

namespace {

bool region_scope(std::string_view scope) { return base::to_upper(scope) == "REGION"; }

// What the configuration's classifiers say of the cache's elements and
// category combinations, asked once per name within one call: a region's
// year is millions of rows of a few hundred elements.
class Classes {
public:
    explicit Classes(const ingest::Cache& cache) : cache_(cache) {}

    // The antigen key of an element, or none for an element that is no dose.
    const std::optional<std::string>& antigen(ingest::Name element) {
        auto found = antigens_.find(element);
        if (found == antigens_.end())
            found = antigens_.emplace(element, epi_config::indicator_for(cache_.maybe(element))).first;
        return found->second;
    }
    // Whether a dose row of this antigen, element and category counts.
    bool routine(const std::string& antigen, ingest::Name element, ingest::Name category) {
        const std::uint64_t key = (static_cast<std::uint64_t>(element) << 32) | category;
        auto found = routine_.find(key);
        if (found == routine_.end())
            found = routine_.emplace(key, epi_config::counts_as_routine(antigen, cache_.maybe(element), cache_.maybe(category)))
                        .first;
        return found->second;
    }
    // The antigen of a counted dose row, or none.
    const std::string* counted(const ingest::ValueRow& row) {
        const std::optional<std::string>& key = antigen(row.element);
        if (!key || !routine(*key, row.element, row.category)) return nullptr;
        return &*key;
    }

private:
    const ingest::Cache& cache_;
    std::unordered_map<ingest::Name, std::optional<std::string>> antigens_;
    std::unordered_map<std::uint64_t, bool> routine_;
};

// The months of a calendar year that the cache holds.
std::set<std::string> months_of_year(const ingest::Cache& parsed, std::string_view year) {
    std::set<std::string> out;
    for (const std::string& month : parsed.months)
        if (month.starts_with(year)) out.insert(month);
    return out;
}

}  // namespace

Model build(const std::shared_ptr<ingest::Cache>& parsed, std::string_view scope, std::string_view period) {
    std::vector<std::string> months = periods::months_for(std::string(period));
    const std::set<std::string> wanted(months.begin(), months.end());
    Model model{std::string(scope), std::string(period), months};
    model.cache = parsed;
    const ingest::Cache& cache = *parsed;

    // The rows of the period's months in period order (a set of YYYYMM
    // texts iterates in calendar order), within a month in cache order.
    const std::vector<const ingest::ValueRow*> rows = rows_for(*parsed, wanted);
    std::vector<const ingest::ValueRow*> in_scope;
    ScopeTest relevant(scope);
    for (const ingest::ValueRow* row : rows)
        if (relevant(cache, *row)) in_scope.push_back(row);
    model.keys = UnitKeys(cache, in_scope);

    Classes doses(cache);
    std::set<std::string> seen_months;
    for (const ingest::ValueRow* row : in_scope) {
        const std::string* antigen = doses.counted(*row);
        if (antigen == nullptr) {
            if (!doses.antigen(row->element))
                _collect_other(model, *row, cache.text(row->element), cache.text(row->category));
            continue;  // a dose row outside the routine rule counts nowhere
        }
        const double value = row->value;
        const std::string_view month = cache.text(row->month);
        const std::string_view facility = model.keys.facility(cache, *row);
        const std::string_view area = model.keys.area(cache, *row);
        const std::string_view district = cache.text(row->district);
        seen_months.emplace(month);
        const std::string_view member = model.intern(facility);

        _add(model.indicators, *antigen, value);
        _add(entry(model.month_totals, month), *antigen, value);
        if (!area.empty()) {
            _add(entry(model.health_areas, area), *antigen, value);
            _add(entry(entry(model.area_months, area), month), *antigen, value);
        }
        if (!facility.empty()) {
            _add(entry(model.facilities, facility), *antigen, value);
            _add(entry(entry(model.facility_months, facility), month), *antigen, value);
            if (!area.empty()) model.facility_area.set(std::string(facility), std::string(area));
            if (!district.empty()) model.facility_district.set(std::string(facility), std::string(district));
        }
        if (!district.empty()) {
            _add(entry(model.districts, district), *antigen, value);
            _add(entry(entry(model.district_months, district), month), *antigen, value);
            entry(entry(model.district_month_facilities, district), month).insert(member);
            entry(entry(entry(model.district_month_filled, district), month), *antigen).insert(member);
        }
        if (!area.empty()) {
            entry(entry(model.area_month_facilities, area), month).insert(member);
            entry(entry(entry(model.area_month_filled, area), month), *antigen).insert(member);
        }
        entry(model.reporting_facilities, month).insert(member);
    }

    model.months_present.assign(seen_months.begin(), seen_months.end());
    for (const std::string& month : months)
        if (!seen_months.contains(month)) model.months_absent.push_back(month);

    if (region_scope(scope)) {
        // Any value row of a district makes it present in its month: a
        // stock or cold-chain row as much as a dose.
        std::map<std::string_view, std::set<std::string_view>> seen_by_month;
        for (const ingest::ValueRow* row : rows) {
            const std::string_view district = cache.text(row->district);
            if (!district.empty()) seen_by_month[cache.text(row->month)].insert(district);
        }
        std::vector<std::string> expected;
        for (const auto& [district, uid] : epi_config::districts()) expected.push_back(district);
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        for (const std::string& month : months) {
            if (!seen_months.contains(month)) continue;
            const auto& seen = seen_by_month[month];
            for (const std::string& district : expected)
                if (!seen.contains(district)) model.district_months_absent.emplace_back(district, month);
        }
    }

    _attach_rates(model, cache, scope, wanted);
    _finish_stocks(model);
    return model;
}

std::map<int, double> month_totals_for(ingest::Cache& parsed, std::string_view antigen, std::string_view year) {
    std::map<int, double> totals;
    Classes doses(parsed);
    for (const ingest::ValueRow* row : rows_for(parsed, months_of_year(parsed, year))) {
        const std::string* key = doses.counted(*row);
        if (key == nullptr || *key != antigen) continue;
        const std::string_view month = parsed.text(row->month);
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        if (month.size() < 6 || !digit(month[4]) || !digit(month[5]))
            throw base::ValueError("not a month: " + std::string(month));
        totals[(month[4] - '0') * 10 + (month[5] - '0')] += row->value;
    }
    return totals;
}

std::map<int, double> month_totals_for(ingest::Cache& parsed, std::string_view antigen, int year) {
    return month_totals_for(parsed, antigen, std::to_string(year));
}

base::OrderedMap<double> year_totals(ingest::Cache& parsed, std::string_view antigen, std::string_view year) {
    base::OrderedMap<double> totals;
    const std::set<std::string> months = months_of_year(parsed, year);
    if (months.empty()) return totals;
    Classes doses(parsed);
    for (const ingest::ValueRow* row : rows_for(parsed, months)) {
        const std::string_view district = parsed.text(row->district);
        if (district.empty()) continue;
        const std::string* key = doses.counted(*row);
        if (key == nullptr || *key != antigen) continue;
        _add(totals, district, row->value);
    }
    return totals;
}

base::OrderedMap<double> year_totals(ingest::Cache& parsed, std::string_view antigen, int year) {
    return year_totals(parsed, antigen, std::to_string(year));
}

}  // namespace corvane::legacy::epi_report::epi_data
