#pragma once
// The look-ups the regional report and the deck hand the reference grids,
// as the sample-home tests and the grid benchmark make them from one model
// and its denominators.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/ordered_map.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"

namespace corvane::testing::epi {

namespace epi_data = legacy::epi_report::epi_data;
namespace ref = legacy::epi_report::epi_reference_tables;

// The region's districts, in the tree's order.
inline std::vector<std::string> region_districts() {
    std::vector<std::string> out;
    for (const auto& [name, uid] : legacy::epi_report::epi_config::districts()) out.push_back(name);
    return out;
}

// A district's doses of an antigen over the model's period.
inline ref::UnitAntigenValue district_doses(const epi_data::Model& model) {
    return [&model](const std::string& district, const std::string& antigen) -> ref::Value {
        const auto* held = model.districts.find(district);
        const double* value = held ? held->find(antigen) : nullptr;
        return value ? ref::Value(*value) : std::nullopt;
    };
}

// A district's denominator of a field prorated to the model's months.
inline ref::UnitAntigenValue district_prorated(const epi_data::Model& model,
                                               const legacy::epi_report::targets::Targets& denominators) {
    return [&model, &denominators](const std::string& district, const std::string& field) -> ref::Value {
        const auto* held = denominators.districts.find(district);
        const double* value = held ? held->find(field) : nullptr;
        if (!value || model.months.empty()) return std::nullopt;
        return *value * static_cast<double>(model.months.size()) / 12.0;
    };
}

// Reports received over reports expected, of the dataset expecting the
// most reports over the period.
inline ref::UnitValue district_completeness(const epi_data::Model& model) {
    return [&model](const std::string& district) -> ref::Value {
        const auto* counts = model.district_reporting_counts.find(district);
        if (!counts) return std::nullopt;
        double best = 0, received = 0;
        for (const auto& [dataset, months] : *counts) {
            double expected = 0, actual = 0;
            for (const auto& [month, figures] : months) {
                if (const double* e = figures.find("expected")) expected += *e;
                if (const double* a = figures.find("actual")) actual += *a;
            }
            if (expected > best) best = expected, received = actual;
        }
        return best > 0 ? ref::Value(received / best * 100.0) : std::nullopt;
    };
}

// The health areas the denominators file under exactly that district
// name, distinct and sorted (the equity section's areas of a district).
inline std::vector<std::string> areas_filed_under(const legacy::epi_report::targets::Targets& held,
                                                  const std::string& district) {
    std::set<std::string> names;
    for (const auto& [key, area] : held.areas)
        if (area.district == district) names.insert(area.name.empty() ? key : area.name);
    return {names.begin(), names.end()};
}

// The facilities the model places in a district, names compared folded.
inline std::vector<std::string> facilities_in(const epi_data::Model& model, const std::string& district) {
    std::vector<std::string> out;
    const std::string wanted = base::casefold(district);
    for (const auto& [facility, placed] : model.facility_district)
        if (base::casefold(placed) == wanted) out.push_back(facility);
    return out;
}

// A unit's figures of one activity; empty when it has none.
inline base::OrderedMap<double> activity_in(const base::OrderedMap<epi_data::Activities>& held, const std::string& unit,
                                            const std::string& key) {
    if (const auto* acts = held.find(unit))
        if (const auto* states = acts->find(key)) return *states;
    return {};
}

// A unit's stock record of one vaccine, or none.
inline std::optional<ref::StockRecord> stock_in(const base::OrderedMap<epi_data::Stock>& held, const std::string& unit,
                                                const std::string& key) {
    if (const auto* vaccines = held.find(unit))
        if (const auto* bucket = vaccines->find(key)) return ref::stock_record(*bucket);
    return std::nullopt;
}

}  // namespace corvane::testing::epi
