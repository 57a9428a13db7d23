// Which facilities the report counts (those that reported a dose, less the
// ones confirmed not to vaccinate), whose reports its completeness expects
// (those, and every facility DHIS2 expected an immunisation report from)
// and which the unit still has to look at (expected by the tree, silent in
// the data and in DHIS2's expected reports).
#include <algorithm>
#include <set>

#include "base/unicode.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/model/model.hpp"

namespace corvane::legacy::epi_report::epi_data {

namespace {

bool regional(std::string_view scope) { return scope.empty() || base::to_upper(scope) == "REGION"; }

// The facilities DHIS2 expected an immunisation report from in the period.
std::vector<std::string> expected_by_dhis2(const Model& m) {
    std::vector<std::string> keys;
    for (const auto& [key, counts] : m.facility_reporting_counts)
        if (expects_immunisation_reports(&counts)) keys.push_back(key);
    return keys;
}

// The facilities that reported a dose or that DHIS2 expected a report from,
// as the awaiting lists judge them: such a facility answers for its own
// district's expected facility of that name, not for a namesake elsewhere;
// one whose district the rows did not give answers for every district.
class Reported {
public:
    explicit Reported(const Model& m) {
        for (const auto& [key, doses] : m.facilities) add(m, key);
        for (const std::string& key : expected_by_dhis2(m)) add(m, key);
    }
    // `folded_name` through epi_config::folded_name, `folded_district`
    // through base::casefold.
    bool in(const std::string& folded_district, const std::string& folded_name) const {
        return anywhere_.count(folded_name) != 0 || in_district_.count(folded_name + '\x1f' + folded_district) != 0;
    }

private:
    void add(const Model& m, std::string_view key) {
        std::string name = epi_config::folded_name(m.keys.facility_name(key));
        if (const std::string* district = home_district(m, key))
            in_district_.insert(name + '\x1f' + base::casefold(*district));
        else
            anywhere_.insert(std::move(name));
    }

    std::set<std::string> in_district_;  // folded name \x1f folded district
    std::set<std::string> anywhere_;     // folded name
};

}  // namespace

namespace {

// The keys of `candidates` in the scope, less the confirmed non-vaccinating
// ones, each once, ordered by case-folded name.
std::vector<std::string> counted_in_scope(const Model& m, std::string_view scope, std::vector<std::string> candidates) {
    const std::set<std::string> confirmed = epi_config::non_vaccinating();
    const bool region = regional(scope);
    const std::string wanted = region ? std::string() : base::casefold(scope);
    std::set<std::string> seen;
    std::vector<std::string> names;
    for (std::string& key : candidates) {
        // The unit's list names facilities as the tree does: a key made
        // unique is matched by the facility's own name.
        if (confirmed.count(epi_config::folded_name(m.keys.facility_name(key))) != 0) continue;
        if (!region) {
            const std::string* district = home_district(m, key);
            if (base::casefold(district ? *district : std::string()) != wanted) continue;
        }
        if (seen.insert(key).second) names.push_back(std::move(key));
    }
    return epi_config::by_folded_name(std::move(names));
}

}  // namespace

std::vector<std::string> Model::vaccinating_facilities(std::string_view scope_) const {
    std::vector<std::string> reported;
    reported.reserve(facilities.size());
    for (const auto& [key, doses] : facilities) reported.push_back(key);
    return counted_in_scope(*this, scope_, std::move(reported));
}

std::vector<std::string> Model::expected_facilities(std::string_view scope_) const {
    std::vector<std::string> candidates;
    candidates.reserve(facilities.size());
    for (const auto& [key, doses] : facilities) candidates.push_back(key);
    for (std::string& key : expected_by_dhis2(*this)) candidates.push_back(std::move(key));
    return counted_in_scope(*this, scope_, std::move(candidates));
}

base::OrderedMap<std::vector<std::string>> Model::facilities_awaiting_by_district() const {
    const Reported reported(*this);
    base::OrderedMap<std::vector<std::string>> out;
    for (const auto& [district, expected] : epi_config::facility_names_by_district()) {
        const std::string folded_district = base::casefold(district);
        std::vector<std::string> awaiting;
        for (const auto& name : expected)
            if (!reported.in(folded_district, epi_config::folded_name(name))) awaiting.push_back(name);
        if (!awaiting.empty()) out.set(district, epi_config::by_folded_name(std::move(awaiting)));
    }
    return out;
}

std::vector<std::string> Model::facilities_awaiting_confirmation(std::string_view scope_) const {
    // (district folded, name) of the scope's expected facilities, in order.
    std::vector<std::pair<std::string, std::string>> expected;
    if (regional(scope_)) {
        for (const auto& [district, names] : epi_config::facility_names_by_district())
            for (const auto& name : names) expected.emplace_back(base::casefold(district), name);
    } else {
        for (auto& name : epi_config::facility_names_of(scope_)) expected.emplace_back(base::casefold(scope_), std::move(name));
    }
    const Reported reported(*this);
    std::vector<std::pair<std::string, std::string>> awaiting;  // folded, as given
    std::set<std::string> listed;
    for (auto& [district, name] : expected) {
        std::string folded = epi_config::folded_name(name);
        if (reported.in(district, folded) || !listed.insert(folded).second) continue;
        awaiting.emplace_back(std::move(folded), std::move(name));
    }
    std::stable_sort(awaiting.begin(), awaiting.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    out.reserve(awaiting.size());
    for (auto& [folded, name] : awaiting) out.push_back(std::move(name));
    return out;
}

}  // namespace corvane::legacy::epi_report::epi_data
