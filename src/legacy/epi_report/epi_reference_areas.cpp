// The health-area look-ups of a district report: its areas as rows, and
// per area the doses, the denominators and the reporting completeness the
// regional grids ask of a district.
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/unicode.hpp"
#include "legacy/epi_report/epi_config.hpp"
#include "legacy/epi_report/epi_reference_tables.hpp"
#include "legacy/epi_report/targets.hpp"

namespace corvane::legacy::epi_report::epi_reference_tables {

std::vector<std::string> areas_of(const report_context::Context& ctx) {
    const std::string scope = base::casefold(ctx.scope);
    std::set<std::string> names;
    if (ctx.targets)
        for (const auto& [key, area] : ctx.targets->areas)
            if (base::casefold(area.district) == scope) names.insert(area.name.empty() ? key : area.name);
    for (auto& name : ctx.model.area_names()) names.insert(std::move(name));

    return epi_config::by_folded_name({names.begin(), names.end()});
}

AreaHelpers area_helpers(const report_context::Context& ctx) {
    const auto held = std::make_shared<const report_context::Context>(ctx);
    // Under the CIS source there is no fallback; otherwise the build's one
    // regional extract, loaded at the first build of these look-ups.
    const targets::Targets* fallback = held->regional_cis();

    AreaHelpers helpers;
    helpers.value_of = [held](const std::string& area, const std::string& antigen) {
        return held->model.area(area, antigen);
    };
    helpers.target_of = [held, fallback](const std::string& area, const std::string& field) -> Value {
        if (const Value own = held->area_target(area, field)) return own;
        if (!fallback) return std::nullopt;
        // The region's figure, prorated as the run's own would be.
        return fallback->area_prorated(area, field, held->month_count());
    };
    helpers.completeness_of = [held](const std::string& area) -> Value {
        const double expected = static_cast<double>(epi_config::facilities_of_area(area)) * held->month_count();
        if (expected == 0) return std::nullopt;
        const std::string wanted = base::casefold(area);
        std::set<std::string_view> facilities;
        for (const auto& [facility, facility_area] : held->model.facility_area)
            if (base::casefold(facility_area) == wanted) facilities.insert(facility);
        double received = 0;
        for (const auto& [month, reporting] : held->model.reporting_facilities)
            for (const auto facility : reporting) received += facilities.contains(facility) ? 1 : 0;
        return received / expected * 100.0;
    };
    return helpers;
}

}  // namespace corvane::legacy::epi_report::epi_reference_tables
