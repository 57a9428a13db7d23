#pragma once
// Look-ups for the EPI reference grids given as tables: a missing entry is
// absent, never zero.
#include <map>
#include <string>

#include "legacy/epi_report/grids/reference_tables.hpp"

namespace corvane::testing::epi {

namespace grids = legacy::epi_report::epi_reference_tables;

// unit -> key -> figure.
using Table = std::map<std::string, std::map<std::string, grids::Value>>;

inline grids::UnitAntigenValue lookup(const Table& table) {
    return [table](const std::string& unit, const std::string& key) -> grids::Value {
        const auto u = table.find(unit);
        if (u == table.end()) return std::nullopt;
        const auto k = u->second.find(key);
        return k == u->second.end() ? std::nullopt : k->second;
    };
}

// unit -> figure.
inline grids::UnitValue per_unit(const std::map<std::string, grids::Value>& table) {
    return [table](const std::string& unit) -> grids::Value {
        const auto it = table.find(unit);
        return it == table.end() ? std::nullopt : it->second;
    };
}

}  // namespace corvane::testing::epi
