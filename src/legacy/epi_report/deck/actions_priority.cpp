// The priority-action slides: one bullet per correction the run's figures
// name (facilities without data, thin reporting, Penta 3 coverage, Penta 3
// above Penta 1, same-contact gaps, doses given above consumed, stock cards
// below zero), group by group, seven bullets to a slide.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/text_forms.hpp"
#include "office/table_pages.hpp"
#include "legacy/epi_report/deck/lookups.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/findings/stock_problems.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/model/contacts.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"

namespace corvane::legacy::epi_report::epi_pptx {

namespace {

using i18n::T;

// _priority_actions uses this figure three times, for the page count and for both ends of each
// slide's slice. It is a divisor there, so it must stay above zero.
constexpr std::size_t ACTIONS_PER_SLIDE = 7;
// Reporting below this share of the expected reports is listed.
constexpr double ACTIONS_REPORTING_BELOW = 80.0;
// Penta 3 coverage below this is listed, whatever the objective.
constexpr double ACTIONS_LOW_COVERAGE = 50.0;

// A percentage inside a sentence: no decimals, ties to even.
std::string action_percent(double value) { return base::format_fixed(value, 0); }

// The entries of a map by name in plain character-code order.
template <class V>
std::vector<std::pair<std::string, V>> actions_by_code(const base::OrderedMap<V>& map) {
    // The map is copied into pairs so that it keeps its own order while the copy is sorted.
    std::vector<std::pair<std::string, V>> out;
    for (const auto& [key, value] : map) out.emplace_back(key, value);
    // std::string compares byte by byte, so "Zeta" comes before "alpha", and a name starting with
    // an accented UTF-8 letter comes after every name starting with an ASCII one.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

// The regional deck gets one bullet per district, giving only a count and sending the reader to
// the district's report. Any other deck gets one bullet per facility of its scope, by name.
void facilities_without_data(const Context& ctx, std::vector<std::string>& actions) {
    if (is_regional(ctx)) {
        for (const auto& [district, waiting] : actions_by_code(ctx.model.facilities_awaiting_by_district())) {
            // The same size is held in two forms: a double for narrative::agree, which picks
            // between the singular and plural wordings, and a text without decimals for the
            // sentence itself.
            const double n = static_cast<double>(waiting.size());
            const std::string count = std::to_string(waiting.size());
            actions.push_back(T(district + ": " + count + " " +
                                    narrative::agree(n, "facility carries", "facilities carry") +
                                    " no EPI data and " + narrative::agree(n, "is", "are") +
                                    " excluded from its figures. " +
                                    narrative::agree(n, "Confirm whether it vaccinates; the district's own report names it.",
                                                     "Confirm which of them vaccinate; the district's own report names "
                                                     "them."),
                                district + " : " + count + " " +
                                    narrative::agree(n, "formation sans donn\u00e9e PEV, exclue",
                                                     "formations sans donn\u00e9e PEV, exclues") +
                                    " de ses chiffres. " +
                                    narrative::agree(n, "Confirmer si elle vaccine ; le rapport du district la nomme.",
                                                     "Confirmer lesquelles vaccinent ; le rapport du district les "
                                                     "nomme.")));
        }
        // Without this return the region would also list facilities one by one, after its district
        // counts.
        return;
    }
    for (const std::string& facility : ctx.model.facilities_awaiting_confirmation(ctx.scope))
        actions.push_back(T(facility + ": no EPI data for the period, and excluded from the figures. Confirm whether "
                                       "it vaccinates; if it does not, add it to the non-vaccinating list.",
                            facility + " : aucune donn\u00e9e PEV sur la p\u00e9riode, exclue des chiffres. Confirmer si elle "
                                       "vaccine ; sinon, l'ajouter \u00e0 la liste des formations non vaccinantes."));
}

void thin_reporting(const Context& ctx, std::vector<std::string>& actions) {
    for (const auto& [unit, rate] : actions_by_code(_reporting_completeness(ctx))) {
        // Both limits are strict: a unit at exactly 0 gets no bullet here, nor does one at exactly
        // 80. The condition is a negated range, so a rate that is not a number fails it and is
        // skipped too.
        if (!(rate > 0.0 && rate < ACTIONS_REPORTING_BELOW)) continue;
        const std::string shown = action_percent(rate);
        actions.push_back(
            T(unit + ": " + shown + "% of expected reports received. Trace the missing returns before the next review.",
              unit + " : " + shown +
                  "\u202f% des rapports attendus re\u00e7us. Rechercher les rapports manquants avant la prochaine revue."));
    }
}

// Two passes over the same units: the coverage bullets of all units come first, then the Penta 3
// above Penta 1 bullets. A unit gets at most one bullet from each pass, so it can appear twice.
void penta3_actions(const GridHelpers& grid, const std::vector<std::string>& units,
                    std::vector<std::string>& actions) {
    for (const std::string& unit : units) {
        // The branches below run in a fixed order. The empty result is dealt with first, which is
        // what allows the later ones to read *value. A coverage from 50 up to and including
        // IMPLAUSIBLE_ABOVE matches no branch and adds nothing.
        const std::optional<double> value =
            formatting::coverage(grid.value_of(unit, "Penta3"), grid.target_of(unit, "surviving_infants"));
        if (!value) {
            actions.push_back(T(unit + ": no denominator, so no coverage can be calculated. Confirm the target with "
                                       "the microplan.",
                                unit + " : aucun d\u00e9nominateur, donc aucune couverture calculable. Confirmer la cible "
                                       "avec le microplan."));
        } else if (*value > formatting::IMPLAUSIBLE_ABOVE) {
            const std::string shown = action_percent(*value);
            actions.push_back(T(unit + ": Penta 3 at " + shown +
                                    "%. Doses and denominator do not describe the same children; validate both.",
                                unit + " : Penta 3 \u00e0 " + shown +
                                    "\u202f%. Doses et d\u00e9nominateur ne d\u00e9crivent pas les m\u00eames enfants ; valider les deux."));
        } else if (*value < ACTIONS_LOW_COVERAGE) {
            const std::string shown = action_percent(*value);
            actions.push_back(T(unit + ": Penta 3 at " + shown + "%, below half the objective. Agree a catch-up plan.",
                                unit + " : Penta 3 \u00e0 " + shown +
                                    "\u202f%, sous la moiti\u00e9 de l'objectif. Convenir d'un plan de rattrapage."));
        }
    }
    // This pass compares recorded doses, not coverages, so a unit without a denominator is still
    // checked here.
    for (const std::string& unit : units) {
        const std::optional<double> first = grid.value_of(unit, "Penta1");
        const std::optional<double> third = grid.value_of(unit, "Penta3");
        // A missing or zero count on either side is skipped, as there are no two figures to
        // compare. With 120 Penta 1 and 131 Penta 3 the unit is listed; with 120 and 120 it is
        // not, and neither is it with 0 and 40.
        if (!first || !third || *first == 0 || *third == 0 || !(*third > *first)) continue;
        actions.push_back(T(unit + ": more Penta 3 than Penta 1 recorded. Check the register against the tally sheet.",
                            unit + " : plus de Penta 3 que de Penta 1 enregistr\u00e9s. V\u00e9rifier le registre contre la "
                                   "feuille de pointage."));
    }
}

// Each contact group adds at most one bullet, for the single unit widest_unit returns. Other units
// over the limit at the same contact are not listed.
void contact_actions(const std::vector<std::string>& facility_units, const epi_contacts::CountOf& contact_value,
                     std::vector<std::string>& actions) {
    for (const epi_contacts::ContactGroup& group : epi_contacts::SAME_CONTACT()) {
        const std::optional<epi_contacts::ContactGap> gap =
            epi_contacts::widest_unit(facility_units, contact_value, group.antigens);
        // The test for an empty gap must come first, since the spread is read through it. A spread
        // equal to CONSISTENCY_LIMIT is accepted; only a wider one is listed.
        if (!gap || gap->spread <= epi_contacts::CONSISTENCY_LIMIT) continue;
        const std::string low = epi_reference_tables::label_of(gap->low);
        std::string instruction = epi_contacts::contact_correction(group.phrase, low);
        // The instruction opens a sentence in the bullet, hence the capital. front() on an empty
        // string is undefined, so emptiness is tested first. The cast to unsigned char is needed
        // because std::toupper is undefined for negative values, which a plain char can hold for a
        // non-ASCII byte.
        if (!instruction.empty())
            instruction.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(instruction.front())));
        const std::string spread = action_percent(gap->spread);
        // Only the English text uses the instruction from contact_correction. The French one is
        // written out in full here, so a change of wording there has to be repeated by hand in
        // this string.
        actions.push_back(T(gap->unit + ": " + spread + "% gap at the " + group.phrase + " contact. " + instruction +
                                ".",
                            gap->unit + " : \u00e9cart de " + spread + "\u202f% au contact " + group.phrase +
                                ". Ouvrir le pointage et le registre de ce contact. L\u00e0 o\u00f9 " + low +
                                " a \u00e9t\u00e9 administr\u00e9 sans \u00eatre enregistr\u00e9, saisir ces doses. L\u00e0 o\u00f9 " + low +
                                " \u00e9tait en rupture ou n'a pas \u00e9t\u00e9 propos\u00e9, consigner le manque et planifier les doses "
                                "manquantes."));
    }
}

// Each vaccine of a unit whose doses given exceed the quantity used, and on
// a district deck each facility's stock card below zero: the stock problems
// the report's own lists name.
void stock_actions(const Context& ctx, const std::vector<std::string>& facility_units,
                   std::vector<std::string>& actions) {
    // A district deck takes its wording from findings::stock_problems, so the bullet is assembled
    // without T. The full stops are added here: a correction that already ended with one would
    // show two.
    if (!is_regional(ctx)) {
        for (const auto& found : findings::stock_problems(ctx.model, facility_units))
            actions.push_back(findings::with_facility(found.facility, found) + ". " + found.correction + ".");
        return;
    }
    // Only the regional deck gets this far, so is_regional is true in this call.
    const auto lookups = epi_reference_tables::wastage_lookups(ctx.model, is_regional(ctx));
    // One bullet per entry found, so a unit with several vaccines in excess has several bullets.
    // Both figures are formatted once and shared by the two languages.
    for (const auto& found : epi_reference_tables::given_above_used(facility_units, lookups)) {
        const std::string figures = formatting::num(found.given);
        const std::string used = formatting::num(found.used);
        actions.push_back(T(found.unit + ": " + found.vaccine + " doses given exceed doses consumed (" + figures +
                                " given, " + used + " used). Reconcile the stock card with the register.",
                            found.unit + " : doses " + found.vaccine +
                                " administr\u00e9es sup\u00e9rieures aux doses consomm\u00e9es (" + figures +
                                " administr\u00e9es, " + used +
                                " utilis\u00e9es). Rapprocher la fiche de stock du registre."));
    }
}

}  // namespace

// The helpers append to one shared list and nothing sorts it afterwards, so the order of the calls
// is the order on the slides. Coverage bullets go by the units of _districts, while the contact
// and stock ones go by those of _facility_units.
void _priority_actions(Deck& deck, const Context& ctx) {
    const GridHelpers grid = _grid_helpers(ctx);
    const std::vector<std::string> units = _districts(ctx);
    const std::vector<std::string> facility_units = _facility_units(ctx);
    // A district deck compares its facilities' own doses.
    const epi_contacts::CountOf contact_value(_contact_count_of(ctx));

    std::vector<std::string> actions;
    facilities_without_data(ctx, actions);
    thin_reporting(ctx, actions);
    penta3_actions(grid, units, actions);
    contact_actions(facility_units, contact_value, actions);
    stock_actions(ctx, facility_units, actions);
    // This must come after all the helpers and before the page count: with an empty list there
    // would be no page, and the deck would carry no priority slide at all.
    if (actions.empty())
        actions.push_back(T("No correction was identified from this period's figures.",
                            "Aucune correction identifi\u00e9e \u00e0 partir des chiffres de la p\u00e9riode."));

    // Division rounded up: 15 bullets give (15 + 6) / 7 = 3 slides, and 14 give 20 / 7 = 2. Groups
    // are not kept apart, so one slide can end a group and start the next.
    const std::size_t pages = (actions.size() + ACTIONS_PER_SLIDE - 1) / ACTIONS_PER_SLIDE;
    for (std::size_t page = 0; page < pages; ++page) {
        // The loop counts pages from 0, the suffix from 1.
        const std::string suffix = office::page_suffix(page + 1, pages);
        const auto begin = actions.begin() + static_cast<std::ptrdiff_t>(page * ACTIONS_PER_SLIDE);
        // The last slide may be short. With 15 bullets, page 2 starts at 14 and the minimum of 15
        // and 21 ends it at 15, leaving one bullet; without the minimum the iterator would run
        // past the end of the list.
        const auto end =
            actions.begin() + static_cast<std::ptrdiff_t>(std::min(actions.size(), (page + 1) * ACTIONS_PER_SLIDE));
        deck.bullets(T("Priority actions" + suffix, "Actions prioritaires" + suffix),
                     std::vector<std::string>(begin, end));
    }
}

}  // namespace corvane::legacy::epi_report::epi_pptx
