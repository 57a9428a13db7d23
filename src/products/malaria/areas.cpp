// Health-area rows: confirmed cases and malaria deaths of each area, beside
// its population where the population files hold one. Every facility of the
// review counts in one row, so the rows add up to the scope's figures; an
// area without a population keeps its counts and has no rate. A facility on
// its own never gets an incidence.
#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "base/unicode.hpp"
#include "products/malaria/engine.hpp"

namespace corvane::products::malaria::engine {

std::vector<AreaRow> area_rows(const data::Dataset& dataset, const std::vector<UnitResult>& units) {
    const auto& population = dataset.population;
    std::vector<AreaRow> rows;
    if (population.size() == 0) return rows;
    std::unordered_map<std::string, const data::Unit*> by_id;
    for (const auto& u : dataset.units) by_id[u.id] = &u;
    // Every facility counts in its area, with or without a population, so
    // that the rows add up to the scope's own figures; a facility without
    // an area counts in the row of the empty area id.
    std::unordered_map<std::string, std::vector<const UnitResult*>> members;
    for (const auto& r : units) {
        auto it = by_id.find(r.id);
        if (it == by_id.end()) continue;
        members[it->second->area_id.value_or("")].push_back(&r);
    }
    static const int deaths_id = lines::key_id("malaria_deaths");
    std::set<std::string> started;
    for (const auto& u : dataset.units) {
        const std::string area_id = u.area_id.value_or("");
        auto m = members.find(area_id);
        if (m == members.end() || !started.insert(area_id).second) continue;
        AreaRow row;
        row.area_id = area_id;
        bool any_deaths = false;
        double deaths = 0;
        for (const UnitResult* r : m->second) {
            if (const Number count = confirmed_of(r->values)) {
                ++row.reporting;
                row.confirmed = row.confirmed.value_or(0) + *count;
            }
            if (auto d = r->values.get(deaths_id)) {
                any_deaths = true;
                deaths += *d;
            }
        }
        if (any_deaths) row.deaths = deaths;
        std::string name = u.area.value_or("");
        if (name.starts_with("AS ")) name = name.substr(3);
        name = base::strip(name);
        row.name = name.empty() ? area_id : name;
        row.district = u.district;
        if (!area_id.empty())
            if (const double* people = population.find(area_id)) row.population = *people;
        row.facilities = static_cast<int>(m->second.size());
        rows.push_back(std::move(row));
    }
    // By district, then area name; the facilities without an area last.
    std::vector<std::pair<std::tuple<std::string, bool, std::string>, std::size_t>> keys;
    for (std::size_t i = 0; i < rows.size(); ++i)
        keys.push_back({{base::casefold(rows[i].district.value_or("")), rows[i].area_id.empty(), base::casefold(rows[i].name)}, i});
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<AreaRow> sorted;
    for (const auto& k : keys) sorted.push_back(std::move(rows[k.second]));
    return sorted;
}

}  // namespace corvane::products::malaria::engine
