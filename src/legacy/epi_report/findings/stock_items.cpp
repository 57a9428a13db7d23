// The findings items of a district's stock problems: the ones its data
// quality problem table and its deck's priority actions name, so that the
// conclusion, the recommendations and the action plan name them too.
#include <string>
#include <vector>

#include "base/unicode.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/district/stocks_to_actions.hpp"
#include "legacy/epi_report/findings/stock_problems.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::epi_sections3::detail {

void stock_items(const report_context::Context& ctx, std::vector<FindingItem>& items) {
    // The region's lists count by district; its findings name no facility.
    if (base::casefold(ctx.scope) == "region") return;
    for (const findings::StockProblem& found :
         findings::stock_problems(ctx.model, ctx.model.vaccinating_facilities(ctx.scope))) {
        const std::string shown = core::render::markdown::line_safe(found.facility);
        items.push_back({found.kind, findings::with_facility(shown, found),
                         i18n::T("At " + shown + ", " + first_lower(found.correction),
                                 "\u00c0 " + shown + ", " + first_lower(found.correction)),
                         i18n::T("District EPI focal point", "Point focal PEV du district")});
    }
}

}  // namespace corvane::legacy::epi_report::epi_sections3::detail
