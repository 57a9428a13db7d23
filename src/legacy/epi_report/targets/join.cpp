// The health-area join between the microplan and the DHIS2 org-unit tree:
// the areas of the scope that fail to join on either side. An area that
// does not join looks on a chart like one without doses, yet needs another
// correction, so both sides are named.
#include <algorithm>

#include "base/unicode.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/targets/targets.hpp"

namespace corvane::legacy::epi_report::targets {

void record_join_failures(Targets& result, std::string_view scope, const std::set<std::string>& workbook_keys) {
    const ingest_epi::Metadata& meta = ingest_epi::metadata();
    const bool region = detail::is_region(scope);
    const std::string wanted = base::casefold(scope);

    // The tree's health areas of the scope by join key; of two units of one
    // key the later names it. The key carries no district: under REGION two
    // areas of one name in two districts are one key on each side.
    base::OrderedMap<std::string> tree_areas;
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
        std::string key = join_key(name);
        tree_areas.set(std::move(key), std::move(name));
    }

    std::vector<std::string> workbook_only, tree_only;
    for (const std::string& key : workbook_keys) {
        if (tree_areas.contains(key)) continue;
        const Area* entry = result.areas.find(key);
        workbook_only.push_back(entry ? entry->name : key);
    }
    for (const auto& [key, name] : tree_areas)
        if (!workbook_keys.contains(key)) tree_only.push_back(name);
    // By code point: capitals before small letters.
    std::sort(workbook_only.begin(), workbook_only.end());
    std::sort(tree_only.begin(), tree_only.end());
    result.unmatched_workbook = std::move(workbook_only);
    result.unmatched_tree = std::move(tree_only);
}

}  // namespace corvane::legacy::epi_report::targets
