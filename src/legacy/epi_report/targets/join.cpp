// The health-area join between the microplan and the DHIS2 org-unit tree:
// the areas of the scope that fail to join on either side. An area that
// does not join looks on a chart like one without doses, yet needs another
// correction, so both sides are named.
#include <algorithm>
#include <map>
#include <utility>

#include "base/unicode.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/targets/targets.hpp"

namespace corvane::legacy::epi_report::targets {

void record_join_failures(Targets& result, std::string_view scope, const std::set<std::string>& workbook_keys) {
    const ingest_epi::Metadata& meta = ingest_epi::metadata();
    const bool region = detail::is_region(scope);
    const std::string wanted = base::casefold(scope);

    // An area on either side: the join key of its name, and under REGION its
    // district (case-folded), so that two areas of one name in two districts
    // join their own; a district scope holds one district.
    using Place = std::pair<std::string, std::string>;
    const auto place_of = [region](std::string_view district, std::string_view name) {
        return Place{region ? base::casefold(district) : std::string(), join_key(name)};
    };

    // The tree's health areas of the scope; of two units of one place the
    // later names it.
    std::map<Place, std::string> tree_areas;
    for (const std::string& id : meta.tree_order) {
        const ingest_epi::OrgUnit& unit = meta.tree.find(id)->second;
        if (unit.level != 4) continue;
        // An area whose parent is missing or unknown belongs to no district:
        // it takes part under REGION only.
        std::string district;
        if (const auto parent = meta.tree.find(unit.parent); !unit.parent.empty() && parent != meta.tree.end())
            district = detail::district_name(parent->second.name);
        if (!region && base::casefold(district) != wanted) continue;
        std::string name = detail::area_name(unit.name);
        tree_areas[place_of(district, name)] = std::move(name);
    }

    std::vector<std::string> workbook_only, tree_only;
    std::set<Place> workbook_places;
    for (const std::string& key : workbook_keys) {
        const Area* entry = result.areas.find(key);
        const std::string& name = entry && !entry->name.empty() ? entry->name : key;
        const Place place = place_of(entry ? std::string_view(entry->district) : std::string_view(), name);
        workbook_places.insert(place);
        if (!tree_areas.contains(place)) workbook_only.push_back(entry ? entry->name : key);
    }
    for (const auto& [place, name] : tree_areas)
        if (!workbook_places.contains(place)) tree_only.push_back(name);
    // By code point: capitals before small letters.
    std::sort(workbook_only.begin(), workbook_only.end());
    std::sort(tree_only.begin(), tree_only.end());
    result.unmatched_workbook = std::move(workbook_only);
    result.unmatched_tree = std::move(tree_only);
}

}  // namespace corvane::legacy::epi_report::targets
