// The whole performance deck: its spine in the reference deck's order, the
// cover, plan, dividers and closing slide drawn here and every other group
// of slides by its builder.
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/deck/deck.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/model/contacts.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::epi_pptx {

namespace {

using i18n::T;

// The region's second partner programme, as the plan names it.
constexpr std::string_view SECOND_PARTNER = "PAVIR";

// Level 0, 1 or 2 sets each entry's size (20, 16 or 14 pt) and indent in Deck::outline, with only
// level 0 bold and in ACCENT. The list is fixed text, not read from the deck.section calls in
// build, so a section added or renumbered there has to be changed here too. T follows the report
// language, so the entries are made anew at each call rather than kept.
std::vector<std::pair<int, std::string>> plan_entries() {
    // Starts with its own space, so " (FPP, PAVIR)" is appended straight to the title in either
    // language.
    const std::string partners = std::string(" (FPP, ") + std::string(SECOND_PARTNER) + ")";
    return {
        {0, T("I. CONTEXT", "I. CONTEXTE")},
        {0, T("II. VACCINATION SERVICE OFFER", "II. OFFRE DE SERVICE DE VACCINATION")},
        {1, T("ANALYSIS OF VACCINATION OFFER BY HD", "ANALYSE DE L'OFFRE DE VACCINATION PAR DS")},
        {1, T("IMPLEMENTATION RATE OF VACCINATION STRATEGIES (FIXED, ADVANCED/MOBILE)",
              "TAUX DE MISE EN \u0152UVRE DES STRAT\u00c9GIES (FIXE, AVANC\u00c9E/MOBILE)")},
        {0, T("III. PERFORMANCE ANALYSIS", "III. ANALYSE DE LA PERFORMANCE")},
        {1, T("DATA QUALITY (COMPLETENESS and PROMPTNESS)", "QUALIT\u00c9 DES DONN\u00c9ES (COMPL\u00c9TUDE et PROMPTITUDE)")},
        {1, T("ANALYSIS OF VACCINATION COVERAGE", "ANALYSE DE LA COUVERTURE VACCINALE")},
        {1, T("ZERO DOSE CHILD MONITORING", "SUIVI DES ENFANTS Z\u00c9RO DOSE")},
        {1, T("VACCINE EQUITY", "\u00c9QUIT\u00c9 VACCINALE")},
        {2, T("Equity PENTA 1", "\u00c9quit\u00e9 PENTA 1")},
        {2, T("EQUITY PENTA 3", "\u00c9QUIT\u00c9 PENTA 3")},
        {2, T("MR 1 EQUITY", "\u00c9QUIT\u00c9 MR 1")},
        {0, T("IV. ANALYSIS OF VACCINES ADMINISTERED AT THE SAME TIME",
              "IV. ANALYSE DES VACCINS ADMINISTR\u00c9S AU M\u00caME MOMENT")},
        {0, T("V. MANAGEMENT OF VACCINES", "V. GESTION DES VACCINS")},
        {0, T("VI. ANALYSIS OF ROUTINE DATA FROM OTHER VACCINATION ACTIVITIES" + partners,
              "VI. ANALYSE DES DONN\u00c9ES DE ROUTINE DES AUTRES ACTIVIT\u00c9S" + partners)},
        {0, T("VII. SWOT ANALYSIS", "VII. ANALYSE SWOT")},
    };
}

// "birth contact" / "contact de la naissance": the group's phrase in the
// report language, placed as each language places it.
std::string contact_label(const epi_contacts::ContactGroup& group) {
    return T(group.phrase + " contact", "contact " + group.phrase);
}

// A district deck's labels, set before its first slide.
void label_district_deck(Deck& deck, const Context& ctx) {
    // grid_texts puts this in the first column wherever a cell holds TOTAL_ROW.
    deck.total_label = base::to_upper(ctx.scope);
    // Replaces a grid's first header only when that reads HD, DISTRICT or DISTRICTS once
    // upper-cased; other headers stay as the builder gave them.
    deck.unit_header = T("HEALTH AREA", "AIRE DE SANT\u00c9");
    // Chosen over unit_header when the first cell of a grid's first row is one of facility_names,
    // so it has no effect without that set.
    deck.facility_header = T("HEALTH FACILITY", "FORMATION SANITAIRE");
    // Held in a local so that both iterators below come from the same vector.
    const std::vector<std::string> names = ctx.model.facility_names();
    deck.facility_names = std::set<std::string>(names.begin(), names.end());
}

}  // namespace

BuildResult build(const Context& ctx, std::string_view source, const std::filesystem::path& out_path,
                  const std::shared_ptr<ingest_epi::Cache>& parsed, std::optional<std::string_view> draft_note) {
    Deck deck;
    // On the regional deck these labels stay absent, and grid_texts then keeps the builders' own
    // headers and total row.
    if (!is_regional(ctx)) label_district_deck(deck, ctx);
    // Has to stand before the first slide: _slide and title read the note as they draw, so slides
    // drawn earlier would carry no mark.
    if (draft_note && !draft_note->empty()) deck.draft_note = std::string(*draft_note);
    const std::string region = base::to_upper(ctx.scope_label());
    const std::string period = ctx.period_label();
    const std::string source_line =
        T("Denominator source: " + std::string(source) + ". Generated from the DHIS2 import.",
          "Source des d\u00e9nominateurs : " + std::string(source) + ". G\u00e9n\u00e9r\u00e9 depuis l'import DHIS2.");

    // Must be the first slide drawn. The deck knows its cover by a slide count of zero, and puts a
    // draft's note under the period line there instead of at the top edge.
    deck.title(T("PERFORMANCE OF ROUTINE VACCINATION", "PERFORMANCE DE LA VACCINATION SYST\u00c9MATIQUE"), region, period,
               source_line);
    deck.outline(T("Plan", "Plan"), plan_entries());
    _context(deck, ctx, source);

    deck.section("II", T("Vaccination service offer", "Offre de service de vaccination"));
    if (is_regional(ctx)) _service_offer(deck, ctx);
    _completeness(deck, ctx);
    _strategy_slides(deck, ctx);
    _talks_slide(deck, ctx);
    for (const auto antigen : VARIABLE_ANTIGENS) _variable_completeness(deck, ctx, antigen);
    // A loop of its own, so the slides run through all antigens for completeness first and then
    // through all of them again for trends.
    for (const auto antigen : TREND_ANTIGENS) _trend(deck, ctx, antigen);

    deck.section("III", T("Performance analysis", "Analyse de la performance"));
    _performance(deck, ctx);
    _hpv_slide(deck, ctx);
    _pregnant_women_slide(deck, ctx);
    _malaria_slide(deck, ctx);
    _unvaccinated_slide(deck, ctx);
    for (const auto antigen : EQUITY_ANTIGENS) _equity(deck, ctx, antigen);
    _tracers(deck, ctx);

    deck.section("IV", T("Vaccines administered at the same contact", "Vaccins administr\u00e9s au m\u00eame contact"));
    // The groups' order is the slides' order; with no group the divider would be followed directly
    // by section V.
    for (const epi_contacts::ContactGroup& group : epi_contacts::SAME_CONTACT())
        _simultaneous(deck, ctx, group.antigens, contact_label(group));

    deck.section("V", T("Vaccine management", "Gestion des vaccins"));
    _vaccine_management_slides(deck, ctx);

    deck.section("VI", T("Other vaccination activities", "Autres activit\u00e9s de vaccination"));
    _other_activities_slide(deck);
    // The plan's section VII gets no divider call here; the SWOT follows the other activities
    // directly.
    _swot(deck, ctx);
    _priority_actions(deck, ctx);
    // Only a missing cache drops the problem slides; an empty one is read.
    if (parsed) _problem_slides(deck, ctx, parsed);

    // No longer the first slide, so a draft's note stands at its top edge; nullopt leaves out the
    // source line that the cover shows.
    deck.title(T("THANK YOU", "MERCI"), region, period, std::nullopt);
    deck.save(out_path);
    // Gap slides are counted in slides as well as in gaps, while a chart slide with nothing to
    // plot adds to slides but not to charts.
    return {.pptx = base::path_text(out_path),
            .slides = deck.slide_count(),
            .charts = deck.charts,
            .gaps = deck.gaps.size()};
}

}  // namespace corvane::legacy::epi_report::epi_pptx
