#include "legacy/epi_report/text/vocabulary.hpp"

#include "base/unicode.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::epi_vocabulary {

using i18n::T;

std::string label_of(std::string_view code) {
    // The one label made of words has its French twin.
    if (code == "YF") return T("Yellow fever", "Fi\u00e8vre jaune");
    for (const auto& [key, label] : DOSE_LABELS)
        if (key == code) return std::string(label);
    return std::string(code);
}

std::vector<std::string> title_block(const report_context::Context& ctx) {
    std::string scope;
    if (base::to_upper(ctx.scope) == "REGION") {
        scope = T("LOWMARCH REGION", "R\u00c9GION DU BASMARCHE");
    } else {
        const std::string name = base::to_upper(core::render::markdown::line_safe(ctx.scope));
        scope = T(name + " HEALTH DISTRICT", "DISTRICT DE SANT\u00c9 " + base::to_upper(i18n::de_name(name)));
    }
    const std::string period = base::to_upper(ctx.period_label());
    const std::string heading = T("EPI DATA REVIEW REPORT \u2014 " + scope + " \u2014 " + period,
                                  "RAPPORT DE REVUE DES DONN\u00c9ES PEV \u2014 " + scope + " \u2014 " + period);
    return {"# " + heading, std::string()};
}

epi_config::UidMap _all_districts() { return epi_config::districts(); }

}  // namespace corvane::legacy::epi_report::epi_vocabulary
