// 6.2: the malaria vaccine by health area of the districts that introduced
// it, and the blank grid of children caught up in intensified activities.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/unicode.hpp"
#include "legacy/epi_report/district/stocks_to_actions.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/regional/regional.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"

namespace corvane::legacy::epi_report::epi_regional {

using i18n::T;

namespace {

// Builds the two blocks of 6.2 as report lines. The malaria block walks the sorted health areas
// once, keeps those whose home district introduced the vaccine, and gathers table rows, dose
// totals and per-area counts in the same pass, so the table and the findings under it rest on the
// same figures. The caught-up block reads no doses and prints a grid of dashes with a note on how
// to complete it. The order of these codes matters: positions in the dose arrays, the table
// columns and the totals all follow it.
constexpr std::array<std::string_view, 4> VAP_DOSE_CODES{"RTSS1", "RTSS2", "RTSS3", "RTSS4"};

// The first district (in the map's order) whose areas hold the area.
std::string malaria_home(const AreasByDistrict& by_district, const std::string& area) {
    // An area listed under several districts goes to the first alone, so its doses enter the table
    // and the totals once. The match is exact, and an area no district holds gives an empty name.
    for (const auto& [district, areas] : by_district)
        if (areas.contains(area)) return district;
    return {};
}

}  // namespace

Lines _malaria(const Context& ctx) {
    const epi_data::Model& model = ctx.model;
    Lines lines{T("### 6.2.1 Introduction of the malaria vaccine (VAP)",
                  "### 6.2.1 Introduction du vaccin antipaludique (VAP)"),
                ""};
    const AreasByDistrict by_district = _areas_by_district(model);

    std::vector<std::string> areas;
    for (const auto& [area, _] : model.health_areas) areas.push_back(area);
    // Names that fold to the same form keep the model's order, because the sort is stable.
    std::stable_sort(areas.begin(), areas.end(), [](const std::string& a, const std::string& b) {
        return base::casefold(a) < base::casefold(b);
    });

    std::vector<std::vector<std::string>> rows;
    // The district report's and the deck's target: each area's whole-year
    // 0-11 month population; the total row the introducing districts' own
    // figures, as the deck's rows of those districts.
    std::array<Value, 4> totals{};
    // Keeps each area's first and fourth dose for the findings, apart from the rows, which hold
    // formatted text only.
    base::OrderedMap<findings::Counts> by_area;
    for (const auto& area : areas) {
        const std::string district = malaria_home(by_district, area);
        // Skipping here, before any dose is read, keeps the other districts' areas out of the
        // rows, the totals and the findings alike.
        if (!epi_reference_tables::introduced_malaria_vaccine(district)) continue;
        const Value target = epi_reference_tables::malaria_area_target(ctx, area);
        // The area under its own name: the district stands beside it.
        std::vector<std::string> row{district, std::string(model.keys.area_name(area))};
        std::array<Value, 4> given{};
        for (std::size_t dose = 0; dose < VAP_DOSE_CODES.size(); ++dose) {
            given[dose] = model.area(area, VAP_DOSE_CODES[dose]);
            // A total stays empty until some area holds the dose, then missing areas add nothing:
            // none, 40 and 25 give 65, while four areas without the dose leave it empty and not 0.
            if (given[dose]) totals[dose] = totals[dose].value_or(0.0) + *given[dose];
            row.push_back(formatting::num(given[dose]));
        }
        // A second loop is needed because the columns run four counts first, then four
        // percentages. The same area target divides all four doses.
        for (std::size_t dose = 0; dose < VAP_DOSE_CODES.size(); ++dose)
            row.push_back(formatting::coverage_cell(given[dose], target));
        rows.push_back(std::move(row));
        // Indexes 0 and 3 are RTSS1 and RTSS4 in VAP_DOSE_CODES. The key is the model's own area
        // key, not the display name shown in the row.
        by_area.set(area, findings::Counts{{"RTSS1", given[0]}, {"RTSS4", given[3]}});
    }

    // The blank second cell stands in the HA column, so the row has 2 + 4 + 4 = 10 cells like the
    // others.
    std::vector<std::string> total_row{std::string(epi_reference_tables::TOTAL_ROW), ""};
    for (const Value& total : totals) total_row.push_back(formatting::num(total));
    // The base is asked for separately and is not the sum of the area targets above, so the total
    // percentages need not follow from the rows' targets.
    const Value base = epi_reference_tables::malaria_scope_target(ctx);
    for (const Value& doses : totals) total_row.push_back(formatting::coverage_cell(doses, base));
    // Added even when no area qualified, so the table has at least this row.
    rows.push_back(std::move(total_row));

    epi_sections3::detail::append(
        lines, narrative::lead("Malaria vaccine coverage by health area is presented in the table below.",
                               "La couverture du vaccin antipaludique par aire de sant\u00e9 est pr\u00e9sent\u00e9e dans le "
                               "tableau ci-dessous."));
    epi_sections3::detail::append(
        lines, formatting::table({"HD", "HA", "VAP1", "VAP2", "VAP3", "VAP4", "VAP1 %", "VAP2 %", "VAP3 %", "VAP4 %"},
                                 rows,
                                 T("Vaccination coverage of Malaria Vaccine, " + ctx.period_label(),
                                   "Couverture vaccinale du vaccin antipaludique, " + ctx.period_label())));
    findings::Counts regional;
    for (std::size_t dose = 0; dose < VAP_DOSE_CODES.size(); ++dose)
        regional.set(std::string(VAP_DOSE_CODES[dose]), totals[dose].value_or(0.0));
    epi_sections3::detail::append(lines, findings::malaria_series(regional, by_area, "health area", "aire"));
    // This finding is given the whole model, not the rows kept above.
    epi_sections3::detail::append(lines, findings::fourth_doses_left_out(ctx.model));
    epi_sections3::detail::append(
        lines, narrative::note("The target is the whole year's 0-11 month population, as in the district reports and "
                               "the deck, so a coverage here is not comparable with the prorated coverages elsewhere "
                               "in this report.",
                               "La cible est la population annuelle de 0-11 mois, comme dans les rapports de district "
                               "et la pr\u00e9sentation : une couverture ici n'est pas comparable aux couvertures "
                               "proratis\u00e9es ailleurs dans ce rapport."));
    epi_sections3::detail::append(lines, narrative::dhis2_source(ctx.period_label()));
    return lines;
}

// The context is left unnamed because nothing is read from it; the rows depend on the district
// list alone, and an empty list gives a table without rows.
Lines _caught_up(const Context& /*ctx*/, const std::vector<std::string>& districts) {
    Lines lines{T("### 6.2.2 Intensified vaccination activities", "### 6.2.2 Activit\u00e9s de vaccination intensifi\u00e9es"),
                ""};
    std::vector<std::vector<std::string>> rows;
    for (const auto& district : districts) {
        std::vector<std::string> row{district};
        // Five antigens and the total make six dashes, which with the district name fill the seven
        // headed columns. Adding a column means changing this count too.
        row.insert(row.end(), 6, formatting::dash());
        rows.push_back(std::move(row));
    }
    epi_sections3::detail::append(
        lines, formatting::table({"HD", "BCG", "PENTA 1", "PENTA 3", "MR 1", "MR 2", T("Total caught up", "Total rattrap\u00e9")},
                                 rows,
                                 T("Number of Children Caught-up through Supported Activities",
                                   "Nombre d'enfants rattrap\u00e9s par les activit\u00e9s appuy\u00e9es")));
    epi_sections3::detail::append(
        lines, narrative::note("The monthly activity report does not separate doses given through supported or "
                               "intensified activities from routine doses, so this grid cannot be computed from "
                               "the DHIS2 extract.",
                               "Le rapport mensuel d'activit\u00e9s ne distingue pas les doses administr\u00e9es lors des "
                               "activit\u00e9s appuy\u00e9es des doses de routine : cette grille ne peut \u00eatre calcul\u00e9e \u00e0 "
                               "partir de l'extraction DHIS2."));
    lines.push_back(formatting::for_the_unit(
        "complete the caught-up figures from the partner and PIRI/FPP activity reports",
        "compl\u00e9ter les effectifs rattrap\u00e9s \u00e0 partir des rapports d'activit\u00e9s des partenaires et PIRI/FPP"));
    // The note is pushed as a single line, so the blank line after it is added here to separate it
    // from whatever the caller writes next.
    lines.emplace_back();
    return lines;
}

}  // namespace corvane::legacy::epi_report::epi_regional
