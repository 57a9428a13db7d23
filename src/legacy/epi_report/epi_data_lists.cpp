// Which facilities the report counts (those that reported a dose, less the
// ones confirmed not to vaccinate) and which the unit still has to look at
// (expected by the tree, silent in the data).
#include "base/unicode.hpp"
#include "legacy/epi_report/epi_config.hpp"
#include "legacy/epi_report/epi_data.hpp"

namespace corvane::legacy::epi_report::epi_data {

namespace {

bool regional(std::string_view scope) { return scope.empty() || base::to_upper(scope) == "REGION"; }

}  // namespace

std::vector<std::string> Model::vaccinating_facilities(std::string_view scope_) const {
    const std::set<std::string> confirmed = epi_config::non_vaccinating();
    const bool region = regional(scope_);
    const std::string wanted = region ? std::string() : base::casefold(scope_);
    std::vector<std::string> names;
    for (const auto& [key, doses] : facilities) {
        // The unit's list names facilities as the tree does: a key made
        // unique is matched by the facility's own name.
        if (confirmed.count(epi_config::folded_name(keys.facility_name(key))) != 0) continue;
        if (!region) {
            const std::string* district = facility_district.find(key);
            if (base::casefold(district ? *district : std::string()) != wanted) continue;
        }
        names.push_back(key);
    }
    return epi_config::by_folded_name(std::move(names));
}

base::OrderedMap<std::vector<std::string>> Model::facilities_awaiting_by_district() const {
    // A facility that reported answers for its own district's expected
    // facility of that name, not for a namesake elsewhere; one whose
    // district the rows did not give answers for every district.
    std::set<std::string> reported;  // folded name \x1f folded district
    std::set<std::string> anywhere;  // folded name
    for (const auto& [key, doses] : facilities) {
        const std::string name = epi_config::folded_name(keys.facility_name(key));
        if (const std::string* district = facility_district.find(key))
            reported.insert(name + '\x1f' + base::casefold(*district));
        else
            anywhere.insert(name);
    }
    base::OrderedMap<std::vector<std::string>> out;
    for (const auto& [district, expected] : epi_config::facility_names_by_district()) {
        const std::string folded_district = base::casefold(district);
        std::vector<std::string> awaiting;
        for (const auto& name : expected) {
            const std::string folded = epi_config::folded_name(name);
            if (anywhere.count(folded) != 0 || reported.count(folded + '\x1f' + folded_district) != 0) continue;
            awaiting.push_back(name);
        }
        if (!awaiting.empty()) out.set(district, epi_config::by_folded_name(std::move(awaiting)));
    }
    return out;
}

}  // namespace corvane::legacy::epi_report::epi_data
