// Health-area rows: confirmed cases and malaria deaths of each area that
// has a population, beside it. A facility on its own never gets an
// incidence; a facility without an area, or an area without a population,
// is in no row.
#include <algorithm>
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
    std::unordered_map<std::string, std::vector<const UnitResult*>> members;
    for (const auto& r : units) {
        auto it = by_id.find(r.id);
        if (it == by_id.end() || !it->second->area_id) continue;
        if (population.contains(*it->second->area_id)) members[*it->second->area_id].push_back(&r);
    }
    static const std::vector<int> confirmed = [] {
        std::vector<int> out;
        for (const auto& k : CONFIRMED) out.push_back(lines::key_id(k));
        return out;
    }();
    static const int deaths_id = lines::key_id("malaria_deaths");
    std::set<std::string> started;
    for (const auto& u : dataset.units) {
        if (!u.area_id) continue;
        auto m = members.find(*u.area_id);
        if (m == members.end() || !started.insert(*u.area_id).second) continue;
        AreaRow row;
        row.area_id = *u.area_id;
        bool any_confirmed = false, any_deaths = false;
        double conf = 0, deaths = 0;
        for (const UnitResult* r : m->second) {
            bool reports = false;
            double count = 0;
            for (int id : confirmed)
                if (auto v = r->values.get(id)) {
                    reports = true;
                    count += *v;
                }
            if (reports) {
                ++row.reporting;
                any_confirmed = true;
                conf += count;
            }
            if (auto d = r->values.get(deaths_id)) {
                any_deaths = true;
                deaths += *d;
            }
        }
        if (any_confirmed) row.confirmed = conf;
        if (any_deaths) row.deaths = deaths;
        std::string name = u.area.value_or("");
        if (name.starts_with("AS ")) name = name.substr(3);
        name = base::strip(name);
        row.name = name.empty() ? *u.area_id : name;
        row.district = u.district;
        row.population = *population.find(*u.area_id);
        row.facilities = static_cast<int>(m->second.size());
        rows.push_back(std::move(row));
    }
    std::vector<std::pair<std::pair<std::string, std::string>, std::size_t>> keys;
    for (std::size_t i = 0; i < rows.size(); ++i)
        keys.push_back({{base::casefold(rows[i].district.value_or("")), base::casefold(rows[i].name)}, i});
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<AreaRow> sorted;
    for (const auto& k : keys) sorted.push_back(std::move(rows[k.second]));
    return sorted;
}

}  // namespace corvane::products::malaria::engine
