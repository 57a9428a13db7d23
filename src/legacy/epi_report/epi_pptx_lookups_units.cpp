// The deck units the look-ups stand on, until the deck module's own units
// land beside them.
#include <algorithm>
#include <set>

#include "base/unicode.hpp"
#include "legacy/epi_report/epi_config.hpp"
#include "legacy/epi_report/epi_pptx_lookups.hpp"

namespace corvane::legacy::epi_report::epi_pptx {

// Resolves which units a deck lists from its scope. A regional scope yields districts and any
// other scope yields health areas, or vaccinating facilities through _facility_units; names come
// from the targets and the model together, since either may hold one the other lacks.
bool is_regional(const Context& ctx) {
    const std::string upper = base::to_upper(ctx.scope);
    return upper == "REGION" || upper == "LOWMARCH";
}

std::vector<std::string> _districts(const Context& ctx) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    const auto add = [&](const std::string& name) {
        // Only an exact repeat is dropped; spellings that differ in case both stay.
        if (seen.insert(name).second) names.push_back(name);
    };
    if (is_regional(ctx)) {
        if (ctx.targets)
            for (const auto& [name, values] : ctx.targets->districts) add(name);
        for (const auto& [name, doses] : ctx.model.districts) add(name);
    } else {
        const std::string home = base::casefold(ctx.scope);
        if (ctx.targets)
            for (const auto& [key, area] : ctx.targets->areas)
                if (base::casefold(area.district) == home) add(area.name.empty() ? key : area.name);
        for (const std::string& name : ctx.model.area_names()) add(name);
    }
    return epi_config::by_folded_name(std::move(names));
}

std::vector<std::string> _facility_units(const Context& ctx) {
    return is_regional(ctx) ? _districts(ctx) : ctx.model.vaccinating_facilities(ctx.scope);
}

// The count follows the model's own scope rule, so an empty district or "REGION" counts the
// facilities of every district.
int _vaccinating_of(const Context& ctx, std::string_view district) {
    return static_cast<int>(ctx.model.vaccinating_facilities(district).size());
}

}  // namespace corvane::legacy::epi_report::epi_pptx
