#include "legacy/epi_report/findings/quality.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "legacy/epi_report/text/context.hpp"

namespace corvane::legacy::epi_report::quality {

namespace {

// The one denominator every health area is measured against: that of Penta 1.
constexpr std::string_view DENOMINATOR = "surviving_infants";

// The name a source entry goes by in the findings: its own, else its key.
const std::string& source_name(const std::string& key, const targets::Area& entry) {
    return entry.name.empty() ? key : entry.name;
}

}  // namespace

bool Findings::any() const {
    return !no_denominator.empty() || !no_data.empty() || !implausible.empty() || !missing_months.empty() ||
           !negative_dropout.empty() || !unmatched_workbook.empty() || !unmatched_tree.empty();
}

std::vector<std::string> areas_to_validate(const epi_data::Model& model, std::string_view antigen) {
    std::set<std::string> areas;
    for (const epi_data::DoseBelowZero& cell : model.doses_below_zero)
        if (cell.antigen == antigen)
            if (const std::string* area = model.facility_area.find(cell.facility)) areas.insert(*area);
    return {areas.begin(), areas.end()};
}

Findings assess(const epi_data::Model& model, const targets::Targets& target_set) {
    Findings found;
    found.missing_months = model.months_absent;
    found.unmatched_workbook = target_set.unmatched_workbook;
    found.unmatched_tree = target_set.unmatched_tree;

    // Every target covers the whole period, months without data included.
    const int months = model.months.empty() ? 1 : static_cast<int>(model.months.size());
    // Code-point order, each name once.
    const std::vector<std::string> reporting = model.area_names();
    // The source's areas that a reporting area joins, each within its own
    // district.
    std::set<const targets::Area*> reported;
    for (const auto& area : reporting)
        if (const targets::Area* entry = report_context::area_entry(model, target_set, area)) reported.insert(entry);

    // Denominators and implausibility; a Penta 1 sum over a cell to validate
    // is no coverage to judge.
    const std::vector<std::string> unjudged = areas_to_validate(model, "Penta1");
    for (const auto& area : reporting) {
        const targets::Area* entry = report_context::area_entry(model, target_set, area);
        const formatting::Value target = entry ? entry->prorated(DENOMINATOR, months) : std::nullopt;
        if (!target) {
            found.no_denominator.push_back(area);
            continue;
        }
        if (std::find(unjudged.begin(), unjudged.end(), area) != unjudged.end()) continue;
        const formatting::Value coverage = formatting::coverage(model.area(area, "Penta1"), target);
        if (coverage && *coverage >= IMPLAUSIBLE_COVERAGE) found.implausible.push_back({area, *coverage, *target});
    }

    // Denominators without data, in the order of the source's own names.
    std::vector<std::pair<std::string, const targets::Area*>> entries;
    for (const auto& [key, entry] : target_set.areas) entries.emplace_back(source_name(key, entry), &entry);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, entry] : entries)
        if (!reported.contains(entry)) found.no_data.push_back(name);

    // More third doses than first, whatever the denominator; not of an area
    // whose either count is to validate.
    std::vector<std::string> either = areas_to_validate(model, "Penta3");
    either.insert(either.end(), unjudged.begin(), unjudged.end());
    for (const auto& area : reporting) {
        if (std::find(either.begin(), either.end(), area) != either.end()) continue;
        const formatting::Value first = model.area(area, "Penta1");
        const formatting::Value third = model.area(area, "Penta3");
        if (!first || !third || *first == 0 || *third == 0 || !(*third > *first)) continue;
        found.negative_dropout.push_back({area, (*first - *third) / *first * 100.0});
    }
    return found;
}

}  // namespace corvane::legacy::epi_report::quality
