// The grid slides the deck's driver draws from the reference grids: the
// strategies, health talks, HPV, pregnant women, malaria vaccine,
// unvaccinated children and vaccine management, and the gap slide of the
// other vaccination activities.
#include "legacy/epi_report/deck/slides.hpp"

#include <memory>
#include <string>
#include <vector>

#include "base/unicode.hpp"
#include "legacy/epi_report/deck/lookups.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::epi_pptx {

namespace {

namespace ref = epi_reference_tables;
using i18n::T;

// The units whose rows the per-facility grids keep, and the activity and
// stock records of the deck's level.
const base::OrderedMap<epi_data::Activities>& deck_activities(const Context& ctx) {
    return is_regional(ctx) ? ctx.model.district_activities : ctx.model.facility_activities;
}

ref::ActivityOf activity_lookup(const Context& ctx) {
    const auto& records = deck_activities(ctx);
    return [&records](const std::string& unit, const std::string& key) {
        const epi_data::Activities* held = records.find(unit);
        if (!held) return epi_data::States{};
        const epi_data::States* states = held->find(key);
        return states ? *states : epi_data::States{};
    };
}

void strategy_slide(Deck& deck, const Context& ctx, std::string_view title, std::string_view key,
                    std::string_view plan_label, std::string_view done_label) {
    const ref::Grid grid =
        ref::strategy_grid(_facility_units(ctx), activity_lookup(ctx), _vaccinating_count(ctx), key, plan_label,
                           done_label);
    deck.paged_table(title, grid.headers, grid.rows, {.source = _src_dhis2(ctx)});
}

}  // namespace

std::function<std::string(const std::vector<std::string>& units)> _area_gaps(const Context& ctx) {
    if (is_regional(ctx)) return nullptr;
    return [helpers = ref::area_helpers(ctx)](const std::vector<std::string>& units) {
        const formatting::Lines lines = ref::area_gaps_note(units, helpers);
        return lines.empty() ? std::string() : lines.front();
    };
}

void _mark_mostly_missing(const Context& ctx, const std::vector<std::string>& units,
                          const std::vector<std::string>& headers, std::vector<std::vector<std::string>>& rows,
                          std::size_t first) {
    if (is_regional(ctx)) return;
    ref::mark_mostly_missing(rows, headers, units, ref::area_helpers(ctx), first);
}

std::string with_to_validate(std::string note, const std::vector<std::vector<std::string>>& rows) {
    const std::string more = formatting::to_validate_note(rows);
    return more.empty() ? note : note + " " + more;
}

// ---------------------------------------------------------------------------
// Look-ups of the driver's grids

epi_reference_tables::CountOf _vaccinating_count(const Context& ctx) {
    if (!is_regional(ctx)) return [](const std::string&) { return 1.0; };
    // The deck's one rule for vaccinating facilities: confirmed
    // non-vaccinating ones never count, as on the context slide.
    const auto held = std::make_shared<const Context>(ctx);
    return [held](const std::string& unit) { return static_cast<double>(_vaccinating_of(*held, unit)); };
}

epi_reference_tables::UnitValue _yearly_target(const Context& ctx) {
    // The reports' one malaria target: a district's or an area's own.
    const auto held = std::make_shared<const Context>(ctx);
    if (is_regional(*held))
        return [held](const std::string& unit) { return ref::malaria_district_target(*held, unit); };
    return [held](const std::string& unit) { return ref::malaria_area_target(*held, unit); };
}

// ---------------------------------------------------------------------------
// The slides

void _strategy_slides(Deck& deck, const Context& ctx) {
    strategy_slide(deck, ctx,
                   T("Rate of Implementation of Fixed Vaccination Strategies",
                     "Taux de mise en \u0153uvre des strat\u00e9gies fixes"),
                   "sessions_fixed", "Fixed sessions planned", "Fixed sessions realized");
    strategy_slide(deck, ctx,
                   T("Rate of Implementation of Outreach and Advanced Strategies",
                     "Taux de mise en \u0153uvre des strat\u00e9gies avanc\u00e9es et mobiles"),
                   "sessions_outreach", "Outreach Plan", "Outreach realized");
}

void _talks_slide(Deck& deck, const Context& ctx) {
    const ref::Grid grid = ref::talks_grid(_facility_units(ctx), activity_lookup(ctx));
    deck.paged_table(T("Communication: health talks in fixed and outreach strategies",
                 "Communication : causeries en strat\u00e9gie fixe et avanc\u00e9e"),
               grid.headers, grid.rows, {.source = _src_dhis2(ctx)});
}

void _hpv_slide(Deck& deck, const Context& ctx) {
    const GridHelpers grid_of = _grid_helpers(ctx);
    // A district deck's total row is the district's own figure, as in its report.
    const ref::ScopeTotal district = ref::scope_total_with_cis(ctx);
    const std::vector<std::string> units = _districts(ctx);
    ref::HpvGrid grid = ref::hpv_grid(units, grid_of.value_of, grid_of.target_of, ctx.month_count(),
                                      is_regional(ctx) ? nullptr : &district,
                                      is_regional(ctx) ? nullptr : &grid_of.yearly_target_of);
    _mark_mostly_missing(ctx, units, grid.headers, grid.rows);
    deck.paged_table(T("HPV Vaccination", "Vaccination HPV"), grid.headers, grid.rows,
               {.note = ref::hpv_population_note(ctx, grid),
                .source = _src_both(ctx, "girls_9y"),
                .units_note = _area_gaps(ctx)});
}

void _pregnant_women_slide(Deck& deck, const Context& ctx) {
    const GridHelpers grid_of = _grid_helpers(ctx);
    const ref::ScopeTotal district = ref::scope_total_with_cis(ctx);
    const std::vector<std::string> units = _districts(ctx);
    ref::Grid grid = ref::pregnant_women_grid(units, grid_of.value_of, grid_of.target_of,
                                              is_regional(ctx) ? nullptr : &district);
    _mark_mostly_missing(ctx, units, grid.headers, grid.rows);
    deck.paged_table(T("Vaccination of Pregnant Women", "Vaccination des femmes enceintes"), grid.headers, grid.rows,
               {.source = _src_both(ctx, "pregnant_women"), .units_note = _area_gaps(ctx)});
}

void _malaria_slide(Deck& deck, const Context& ctx) {
    const GridHelpers grid_of = _grid_helpers(ctx);
    // The regional rows are the districts that introduced the vaccine, as in
    // the report: the others' targets are no part of its coverage.
    std::vector<std::string> units = _districts(ctx);
    if (is_regional(ctx))
        std::erase_if(units, [](const std::string& unit) { return !ref::introduced_malaria_vaccine(unit); });
    ref::Grid grid = ref::malaria_deck_grid(units, grid_of.value_of, _yearly_target(ctx), ref::TOTAL_ROW,
                                            ref::malaria_scope_target(ctx));
    _mark_mostly_missing(ctx, units, grid.headers, grid.rows);
    std::string note = with_to_validate(T("The target is the whole year's 0-11 month population, as the reference "
                                          "uses for this antigen.",
                                          "La cible est la population annuelle de 0-11 mois, comme la "
                                          "r\u00e9f\u00e9rence l'utilise pour cet antig\u00e8ne."),
                                        grid.rows);
    // The fourth doses the count leaves out, said as the report says them.
    if (const formatting::Lines left_out = findings::fourth_doses_left_out(ctx.model); !left_out.empty())
        note += " " + left_out.front();
    deck.paged_table(T("Malaria Vaccination Coverage", "Couverture de la vaccination antipaludique"), grid.headers,
               grid.rows, {.note = note, .source = _src_both(ctx), .units_note = _area_gaps(ctx)});
}

void _unvaccinated_slide(Deck& deck, const Context& ctx) {
    const GridHelpers grid_of = _grid_helpers(ctx);
    // A regional deck's districts show the zero-dose children their own
    // reports give: counted over their health areas.
    const bool regional = is_regional(ctx);
    const ref::ZeroDoseOf by_area = ref::zero_dose_by_area(regional ? ref::area_zero_dose_rows(ctx)
                                                                     : std::vector<ref::AreaZeroDoseRow>{});
    // A district deck's total row adds its health areas' targets, as its
    // report's table does.
    const std::vector<std::string> units = _districts(ctx);
    ref::Grid grid = ref::unvaccinated_grid(units, grid_of.value_of, grid_of.target_of, regional ? &by_area : nullptr);
    _mark_mostly_missing(ctx, units, grid.headers, grid.rows);
    // A district's figures add its health areas' (the total row of a
    // district deck, each row of a regional one): the note says so, and
    // which targets the zero-dose share is of.
    const std::string note =
        T("Zero dose is a health area's target less its Penta 1, under-vaccinated its Penta 1 less its Penta 3. A "
          "district's children and target add those of its health areas, as its own report counts them, so its "
          "zero-dose figure is not its target less its Penta 1 and its share is of the targets of the areas counted.",
          "Z\u00e9ro dose = cible d'une aire de sant\u00e9 moins son Penta 1 ; insuffisamment vaccin\u00e9s = son Penta 1 "
          "moins son Penta 3. Les enfants et la cible d'un district additionnent ceux de ses aires de sant\u00e9, "
          "comme dans son propre rapport : son chiffre z\u00e9ro dose n'est pas sa cible moins son Penta 1, et sa "
          "part est rapport\u00e9e aux cibles des aires compt\u00e9es.");
    deck.paged_table(T("Children Not Vaccinated with Penta 1", "Enfants non vaccin\u00e9s au Penta 1"), grid.headers, grid.rows,
               {.note = note, .source = _src_both(ctx), .units_note = _area_gaps(ctx)});
}

void _vaccine_management_slides(Deck& deck, const Context& ctx) {
    // A district deck's rows are facilities, a regional one's districts:
    // each unit's own stock and every dose it gave.
    const ref::WastageLookups lookups = ref::wastage_lookups(ctx.model, is_regional(ctx));
    const TableNotes notes{
        .note = T("Wastage is the quantity consumed less the doses recorded, over the quantity consumed; the doses "
                  "recorded are every dose given of the vaccine, at any age, in any strategy and population. Where more "
                  "doses were recorded as given than as consumed, or where a facility's stock card closed a month "
                  "below zero (more used than held), the cell reads \"To validate\": a figure to check with the "
                  "unit, not a wastage rate. Where a card holds another stock figure below zero, or one that is no "
                  "number, its quantity used and its wastage read \"To validate\".",
                  "La perte est la quantit\u00e9 consomm\u00e9e moins les doses enregistr\u00e9es, rapport\u00e9e \u00e0 la "
                  "quantit\u00e9 consomm\u00e9e ; les doses enregistr\u00e9es sont toutes les doses du vaccin "
                  "administr\u00e9es, \u00e0 tout \u00e2ge, dans toute strat\u00e9gie et population. Quand plus de doses sont enregistr\u00e9es comme administr\u00e9es que "
                  "consomm\u00e9es, ou quand la fiche de stock d'une formation se cl\u00f4t sous z\u00e9ro un mois (plus "
                  "utilis\u00e9 que d\u00e9tenu), la case indique \"\u00c0 valider\" : un chiffre \u00e0 v\u00e9rifier avec "
                  "l'unit\u00e9, et non un taux de perte. Quand une fiche porte un autre chiffre de stock "
                  "n\u00e9gatif, ou un chiffre qui n'est pas un nombre, sa quantit\u00e9 consomm\u00e9e et sa perte "
                  "indiquent \"\u00c0 valider\"."),
        .source = _src_dhis2(ctx)};
    // Each page of columns goes on over as many slides as its rows need
    // (a district's facilities), the slides numbered through.
    struct Part {
        std::string label_en, label_fr;
        std::vector<std::string> headers;
        std::vector<std::vector<std::string>> rows;
    };
    std::vector<Part> parts;
    const auto units = _facility_units(ctx);
    for (const auto& page : ref::MANAGEMENT_PAGES()) {
        const ref::Grid grid = ref::vaccine_management_grid(units, lookups.stock_of, lookups.doses_of, page.groups);
        auto next = grid.rows.begin();
        for (const std::size_t count : deck.table_pages(grid.headers, grid.rows, notes)) {
            const auto end = next + static_cast<std::ptrdiff_t>(count);
            parts.push_back({std::string(page.title), std::string(page.title_fr), grid.headers, {next, end}});
            next = end;
        }
    }
    for (std::size_t n = 0; n < parts.size(); ++n) {
        const std::string numbers = " (" + std::to_string(n + 1) + "/" + std::to_string(parts.size()) + ")";
        deck.table(T("Vaccine and Input Management " + parts[n].label_en + numbers,
                     "Gestion des vaccins et intrants " + parts[n].label_fr + numbers),
                   parts[n].headers, parts[n].rows, notes);
    }
}

void _other_activities_slide(Deck& deck) {
    deck.gap(T("Children vaccinated in supported districts", "Enfants vaccin\u00e9s dans les districts appuy\u00e9s"),
             T("complete the supported-district figures from the partner reporting system, which is not DHIS2",
               "compl\u00e9ter les chiffres des districts appuy\u00e9s \u00e0 partir du syst\u00e8me de rapport du "
               "partenaire, qui n'est pas DHIS2"));
}

}  // namespace corvane::legacy::epi_report::epi_pptx
