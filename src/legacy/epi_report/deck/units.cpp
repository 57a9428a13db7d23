// The deck's units: which districts, health areas or facilities a deck
// compares, what they are called, how many facilities the tree holds for
// the scope, and the period's month labels. Stateless: every call
// recomputes from the context.
#include <set>

#include "base/unicode.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/deck/deck.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::epi_pptx {

namespace {

using i18n::T;

// Names each once (exact text), sorted by the case-folded name.
std::vector<std::string> units_sorted(const std::vector<std::string>& names) {
    std::vector<std::string> unique;
    std::set<std::string, std::less<>> seen;
    for (const std::string& name : names)
        if (seen.insert(name).second) unique.push_back(name);
    return epi_config::by_folded_name(std::move(unique));
}

}  // namespace

bool is_regional(const Context& ctx) {
    const std::string upper = base::to_upper(ctx.scope);
    return upper == "REGION" || upper == "LOWMARCH";
}

std::array<std::string, 3> unit_words(const Context& ctx) {
    if (is_regional(ctx)) return {T("district", "district"), T("District", "District"), T("districts", "districts")};
    return {T("health area", "aire de sant\u00e9"), T("Health Area", "Aire de sant\u00e9"), T("health areas", "aires de sant\u00e9")};
}

std::vector<std::string> _districts(const Context& ctx) {
    std::vector<std::string> names;
    if (is_regional(ctx)) {
        if (ctx.targets)
            for (const auto& [district, values] : ctx.targets->districts) names.push_back(district);
        for (const auto& [district, doses] : ctx.model.districts) names.push_back(district);
        return units_sorted(names);
    }
    // The district's health areas, the rows of the report's own area tables.
    return epi_reference_tables::areas_of(ctx);
}

std::vector<std::string> _facility_units(const Context& ctx) {
    if (is_regional(ctx)) return _districts(ctx);
    return ctx.model.vaccinating_facilities(ctx.scope);
}

std::vector<std::string> _trend_units(const Context& ctx) {
    return is_regional(ctx) ? _districts(ctx) : _facility_units(ctx);
}

int _tree_count(const Context& ctx, const FacilityCounter& facilities_of) {
    int counted = 0;
    std::set<std::string> homes;
    if (is_regional(ctx)) {
        for (const std::string& district : _districts(ctx)) {
            counted += facilities_of(district);
            homes.insert(base::casefold(district));
        }
    } else {
        counted = facilities_of(ctx.scope);
        homes.insert(base::casefold(ctx.scope));
    }
    if (counted != 0) return counted;
    // The tree knows no such district: the facilities of the run's data.
    int named = 0;
    for (const auto& [facility, district] : ctx.model.facility_district)
        if (homes.contains(base::casefold(district))) ++named;
    if (named != 0) return named;
    return static_cast<int>(ctx.model.facility_district.size());
}

int _tree_count(const Context& ctx) {
    return _tree_count(ctx, [](std::string_view district) { return epi_config::facilities_of(district); });
}

int _vaccinating_of(const Context& ctx, std::string_view district) {
    return static_cast<int>(ctx.model.vaccinating_facilities(district).size());
}

std::pair<std::vector<std::string>, std::vector<std::string>> _month_labels(const Context& ctx) {
    std::vector<std::string> labels;
    labels.reserve(ctx.model.months.size());
    for (const std::string& month : ctx.model.months) {
        const std::vector<std::string> words = base::split_whitespace(periods::label(month, ctx.lang));
        labels.push_back(words.empty() ? std::string() : words.front());
    }
    return {ctx.model.months, std::move(labels)};
}

}  // namespace corvane::legacy::epi_report::epi_pptx
