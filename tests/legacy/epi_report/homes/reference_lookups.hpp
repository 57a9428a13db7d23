#pragma once
// The look-ups the regional report and the deck hand the reference grids,
// as the sample-home tests make them from one model and its denominators.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/ordered_map.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/epi_data.hpp"
#include "legacy/epi_report/epi_reference_tables.hpp"
#include "legacy/epi_report/targets.hpp"

namespace corvane::testing::epi {

namespace epi_data = legacy::epi_report::epi_data;
namespace ref = legacy::epi_report::epi_reference_tables;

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
