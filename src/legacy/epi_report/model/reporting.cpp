// A unit's on-time figures, read off one dataset, and the month-by-month
// completeness of the facility table.
#include <algorithm>

#include "legacy/epi_report/model/model.hpp"

namespace corvane::legacy::epi_report::epi_data {

namespace {

double count_of(const Counts& counts, std::string_view name) {
    const double* value = counts.find(name);
    return value == nullptr ? 0.0 : *value;
}

}  // namespace

const base::OrderedMap<Counts>* immunisation_months(const UnitCounts* counts_for_unit) {
    if (counts_for_unit == nullptr) return nullptr;
    for (const std::string_view uid : IMMUNISATION_DATASETS)
        if (const auto* months = counts_for_unit->find(uid)) {
            double expected = 0;
            for (const auto& [month, counts] : *months) expected += count_of(counts, "expected");
            if (expected > 0) return months;
        }
    return nullptr;
}

bool holds_immunisation_dataset(const UnitCounts* counts_for_unit) {
    if (counts_for_unit == nullptr) return false;
    for (const std::string_view uid : IMMUNISATION_DATASETS)
        if (counts_for_unit->find(uid) != nullptr) return true;
    return false;
}

std::pair<std::optional<double>, std::optional<double>> on_time_pair(const UnitCounts* counts_for_unit) {
    // Count, basis and share come from one dataset: summed over datasets, a
    // facility would count once per dataset. Every dataset of a facility
    // expects as many reports, so "the one expecting the most" falls to the
    // first met, a consultation form; the immunisation report's timeliness
    // is the immunisation form's. Counts holding no immunisation form at
    // all keep the rule of the most reports expected.
    if (holds_immunisation_dataset(counts_for_unit)) {
        const auto* months = immunisation_months(counts_for_unit);
        if (months == nullptr) return {std::nullopt, std::nullopt};
        double expected = 0;
        double punctual = 0;
        for (const auto& [month, counts] : *months) {
            expected += count_of(counts, "expected");
            punctual += count_of(counts, "on_time_actual");
        }
        return {punctual, expected};
    }
    double best_expected = 0;
    std::optional<double> on_time;
    if (counts_for_unit != nullptr) {
        for (const auto& [dataset, months] : *counts_for_unit) {
            double expected = 0;
            double punctual = 0;
            for (const auto& [month, counts] : months) {
                expected += count_of(counts, "expected");
                punctual += count_of(counts, "on_time_actual");
            }
            if (expected > best_expected) {
                best_expected = expected;
                on_time = punctual;
            }
        }
    }
    if (best_expected == 0 || !on_time) return {std::nullopt, std::nullopt};
    return {on_time, best_expected};
}

bool expects_immunisation_reports(const UnitCounts* counts_for_unit) {
    return immunisation_months(counts_for_unit) != nullptr;
}

std::optional<double> on_time_counted(const UnitCounts* counts_for_unit) { return on_time_pair(counts_for_unit).first; }

std::optional<double> on_time_basis(const UnitCounts* counts_for_unit) { return on_time_pair(counts_for_unit).second; }

std::optional<double> on_time_share(const UnitCounts* counts_for_unit) {
    const auto [on_time, basis] = on_time_pair(counts_for_unit);
    if (!on_time || !basis || *basis == 0) return std::nullopt;
    return *on_time / *basis * 100.0;
}

std::optional<double> shown_on_time(std::optional<double> on_time, std::optional<double> received) {
    // DHIS2's on-time count and the received count come from different
    // extracts: the first may exceed the second.
    if (!on_time) return std::nullopt;
    if (!received) return on_time;
    return std::min(*on_time, *received);
}

std::vector<std::pair<std::string, double>> facility_month_rates(const Model& model, std::string_view scope) {
    const std::vector<std::string> facilities = model.expected_facilities(scope);
    std::vector<std::pair<std::string, double>> out;
    if (facilities.empty()) return out;
    for (const std::string& month : model.months) {
        const NameSet* reported = model.reporting_facilities.find(month);
        std::size_t got = 0;
        if (reported != nullptr)
            for (const std::string& name : facilities) got += reported->count(name);
        out.emplace_back(month, static_cast<double>(got) / static_cast<double>(facilities.size()) * 100.0);
    }
    return out;
}

std::optional<double> CountedReports::share() const {
    if (expected == 0) return std::nullopt;
    return received / expected * 100.0;
}

CountedReports counted_reports(const Model& model, std::string_view scope) {
    const std::vector<std::string> facilities = model.expected_facilities(scope);
    CountedReports out;
    out.expected = static_cast<double>(facilities.size() * model.months.size());
    for (const std::string& month : model.months) {
        const NameSet* reported = model.reporting_facilities.find(month);
        if (reported == nullptr) continue;
        for (const std::string& name : facilities) out.received += static_cast<double>(reported->count(name));
    }
    return out;
}

}  // namespace corvane::legacy::epi_report::epi_data
