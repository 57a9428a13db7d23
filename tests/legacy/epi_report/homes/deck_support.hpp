#pragma once
// What the deck's slide tests and its benchmark share: a district deck's
// labels and the first slides drawn in the reference deck's order.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/unicode.hpp"
#include "legacy/epi_report/deck/deck.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::testing::epi {

// A district deck's total label, unit and facility headers and facility
// names; nothing on the regional deck.
inline void set_district_labels(legacy::epi_report::epi_pptx::Deck& deck,
                                const legacy::epi_report::report_context::Context& ctx) {
    namespace pptx = legacy::epi_report::epi_pptx;
    namespace i18n = legacy::epi_report::i18n;
    if (pptx::is_regional(ctx)) return;
    deck.total_label = base::to_upper(ctx.scope);
    deck.unit_header = i18n::T("HEALTH AREA", "AIRE DE SANT\u00c9");
    deck.facility_header = i18n::T("HEALTH FACILITY", "FORMATION SANITAIRE");
    const auto names = ctx.model.facility_names();
    deck.facility_names = std::set<std::string>(names.begin(), names.end());
}

// The context, service offer (regional deck), completeness, strategy and
// talks, variable completeness and trend slides; with `dividers`, the
// dividers between them; then the coverage grids, vaccine management and
// the other activities' gap slide.
inline void draw_first_slides(legacy::epi_report::epi_pptx::Deck& deck,
                              const legacy::epi_report::report_context::Context& ctx, std::string_view source,
                              bool dividers) {
    namespace pptx = legacy::epi_report::epi_pptx;
    namespace i18n = legacy::epi_report::i18n;
    const auto divider = [&](const char* number, const char* en, const char* fr) {
        if (dividers) deck.section(number, i18n::T(en, fr));
    };
    pptx::_context(deck, ctx, source);
    divider("II", "Vaccination service offer", "Offre de service de vaccination");
    if (pptx::is_regional(ctx)) pptx::_service_offer(deck, ctx);
    pptx::_completeness(deck, ctx);
    pptx::_strategy_slides(deck, ctx);
    pptx::_talks_slide(deck, ctx);
    for (auto antigen : pptx::VARIABLE_ANTIGENS) pptx::_variable_completeness(deck, ctx, antigen);
    for (auto antigen : pptx::TREND_ANTIGENS) pptx::_trend(deck, ctx, antigen);
    divider("III", "Performance analysis", "Analyse de la performance");
    pptx::_hpv_slide(deck, ctx);
    pptx::_pregnant_women_slide(deck, ctx);
    pptx::_malaria_slide(deck, ctx);
    pptx::_unvaccinated_slide(deck, ctx);
    divider("V", "Vaccine management", "Gestion des vaccins");
    pptx::_vaccine_management_slides(deck, ctx);
    divider("VI", "Other vaccination activities", "Autres activit\u00e9s de vaccination");
    pptx::_other_activities_slide(deck);
}

}  // namespace corvane::testing::epi
