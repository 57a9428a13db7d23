// Section 6 of the regional report: the opening block, the regional grids of
// 6.1 fed by five look-ups bound to the run, the two same-contact figures,
// the equity grids, Penta 3 across years, and 6.2 (landscape throughout).
#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/district/stocks_to_actions.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/regional/regional.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/word/figures.hpp"

namespace corvane::legacy::epi_report::epi_regional {

using i18n::T;

namespace {

// Writes section 6 in report order, from the opening block through the grids and figures of 6.1 to
// the malaria and caught-up blocks of 6.2. _vaccination first reads the district list, the CIS
// record and the completeness once, then wraps them in small look-up functions that it hands to
// the grid builders, so the tables share one rule for doses and one for targets. Those functions
// refer to locals of _vaccination and must not outlive the call. The area map starts empty and has
// to be filled before the equity grids ask for it.
struct SameContactGroup {
    std::string_view en;
    std::string_view fr;
    std::vector<std::string_view> antigens;
};

const std::array<SameContactGroup, 2>& contact_groups() {
    // Built on first use and shared afterwards. The names are views of string literals, which last
    // as long as the program, so handing out a reference is enough.
    static const std::array<SameContactGroup, 2> groups{{
        {"second contact", "deuxi\u00e8me contact", {"OPV1", "Penta1", "PCV1", "Rota1"}},
        {"fourth contact", "quatri\u00e8me contact", {"OPV3", "Penta3", "PCV3"}},
    }};
    return groups;
}

constexpr std::array<std::string_view, 2> EQUITY_ANTIGENS{"Penta3", "MR1"};

// Home district -> its health areas, from the chosen source's area records.
std::map<std::string, std::set<std::string>, std::less<>> vaccination_area_map(const Context& ctx) {
    std::map<std::string, std::set<std::string>, std::less<>> homes;
    // The set drops repeated areas and puts them in order, which fixes the order in which the
    // equity grids receive them.
    for (auto& [district, area] : epi_reference_tables::area_rows_by_district(ctx))
        homes[district].insert(std::move(area));
    return homes;
}

void add_lines(Lines& lines, Lines more) { epi_sections3::detail::append(lines, std::move(more)); }

void add_marker(Lines& lines, std::string text) {
    lines.push_back(std::move(text));
    // The blank line keeps a heading or page marker from running into the block that follows.
    lines.emplace_back();
}

}  // namespace

Lines _vaccination(const Context& ctx) {
    const epi_data::Model& model = ctx.model;
    const std::vector<std::string> districts = _districts(ctx);
    // May be null, so each use below tests it first.
    const targets::Targets* cis = _cis_targets(ctx);
    const Completeness counted = _counted_completeness(ctx);

    // Names are matched case-folded, and a district or antigen not held gives an empty value
    // rather than 0.
    const DistrictAntigenValue value_of = [&model](const std::string& district, const std::string& antigen) -> Value {
        const auto& values = _district_values(model.districts, district);
        const double* held = values.find(antigen);
        // A district whose doses stand on a cell below zero or of no number
        // holds a figure to validate, which every grid built on it marks.
        return formatting::or_to_validate(held ? Value(*held) : std::nullopt,
                                          model.district_dose_below_zero(district, antigen));
    };
    const DistrictAntigenValue target_of = [&ctx, cis](const std::string& district, const std::string& field) {
        const Value own = _target(ctx, district, field);
        // The run's own target wins whenever it is held, even a stored 0, because the test is for
        // presence and not for size. The CIS figure steps in one district and one field at a time,
        // so a column can mix both sources.
        if (own || !cis) return own;
        return _cis_prorated(ctx, *cis, district, field);
    };
    const epi_reference_tables::UnitValue completeness_of = [&counted](const std::string& district) -> Value {
        const auto held = counted.find(district);
        // A district that expects no reports has no entry and so gives none, which keeps it apart
        // from a district at 0 percent.
        return held == counted.end() ? std::nullopt : Value(held->second);
    };
    std::map<std::string, std::set<std::string>, std::less<>> area_map;
    // Captures the map by reference while it is still empty; the assignment made before the equity
    // grids is what it later reads. The look-up is by exact name, unlike the case-folded ones
    // above, and an unknown district gives an empty list.
    const epi_reference_tables::AreasOf areas_of = [&area_map](const std::string& district) {
        const auto held = area_map.find(district);
        if (held == area_map.end()) return std::vector<std::string>{};
        return std::vector<std::string>(held->second.begin(), held->second.end());
    };
    // The doses are checked for a figure to validate before the coverage is taken, so the mark
    // reaches the percentage. The denominator is surviving infants whichever antigen is asked for.
    const DistrictAntigenValue area_coverage = [&ctx, &model](const std::string& area, const std::string& antigen) {
        return formatting::coverage(
            formatting::or_to_validate(model.area(area, antigen), model.area_dose_below_zero(area, antigen)),
            ctx.area_target(area, "surviving_infants"));
    };

    Lines lines;
    add_marker(lines, T("## 6. Vaccination performance", "## 6. Performance vaccinale"));
    // Held in a named variable because the opening block takes its address.
    const epi_reference_tables::ScopeTotal region = epi_reference_tables::scope_total(ctx);
    add_lines(lines, _headline(ctx, districts, value_of, target_of, counted, &region));
    // Landscape starts after the opening block and lasts until the portrait marker at the end, so
    // blocks added for the wide tables belong between the two.
    add_marker(lines, "[[PAGE:LANDSCAPE]]");
    add_lines(lines, epi_reference_tables::routine_performance(ctx, districts, value_of, target_of, completeness_of,
                                                               epi_data::counted_reports(model, ctx.scope).share()));

    add_marker(lines, T("### 6.1.3 Adolescent vaccination", "### 6.1.3 Vaccination des adolescents"));
    add_lines(lines, epi_reference_tables::hpv(ctx, districts, value_of, target_of));

    add_marker(lines, T("### 6.1.4 Vaccination of pregnant women", "### 6.1.4 Vaccination des femmes enceintes"));
    add_lines(lines, epi_reference_tables::pregnant_women(ctx, districts, value_of, target_of));
    // Said only when the CIS record actually gave a district its target.
    const bool from_cis = cis && std::any_of(districts.begin(), districts.end(), [&](const std::string& district) {
                              return !_target(ctx, district, "pregnant_women") &&
                                     _cis_prorated(ctx, *cis, district, "pregnant_women");
                          });
    if (from_cis)
        add_marker(lines, T("*The pregnant-women target is taken from " + narrative::from_targets(cis) +
                                ", the only source that carries it.*",
                            "*La cible femmes enceintes provient " + narrative::from_targets(cis) +
                                ", seule source qui la comporte.*"));

    add_marker(lines, T("### 6.1.5 Children not vaccinated with Penta 1", "### 6.1.5 Enfants non vaccin\u00e9s au Penta 1"));
    add_lines(lines, epi_reference_tables::unvaccinated(ctx, districts, value_of, target_of));

    add_marker(lines, T("### 6.1.6 Vaccines administered at the same contact",
                        "### 6.1.6 Vaccins administr\u00e9s au m\u00eame contact"));
    for (const SameContactGroup& group : contact_groups()) {
        figures::Series series;
        for (const std::string_view antigen : group.antigens) {
            figures::Values values;
            // One value per district, empty ones included, keeps each series in step with the
            // district names given to the chart. Skipping a missing value would shift the later
            // bars to the wrong district.
            for (const auto& district : districts) values.push_back(value_of(district, std::string(antigen)));
            series.set(epi_reference_tables::label_of(antigen), std::move(values));
        }
        // Without a figure writer the heading stands alone and the report goes on.
        if (!ctx.figures) continue;
        const std::string contact = T(group.en, group.fr);
        const auto path = ctx.figures->grouped_bars(
            districts, series,
            T("Vaccines administered at the " + contact + " by district",
              "Vaccins administr\u00e9s au " + contact + " par district"),
            "Doses");
        // A chart that yields no path is left out, and the next group is still tried.
        if (path)
            add_lines(lines, formatting::figure(base::path_text(*path),
                                                T("Vaccines administered at the " + contact,
                                                  "Vaccins administr\u00e9s au " + contact)));
    }

    add_marker(lines, T("### 6.1.7 Equity in Penta 3 and MR 1", "### 6.1.7 \u00c9quit\u00e9 en Penta 3 et MR 1"));
    // Must come before the loop below: until this assignment areas_of finds no areas for any
    // district.
    area_map = vaccination_area_map(ctx);
    for (const std::string_view antigen : EQUITY_ANTIGENS)
        add_lines(lines, epi_reference_tables::equity(ctx, antigen, districts, areas_of, area_coverage));

    add_marker(lines, T("### 6.1.8 Comparison of children vaccinated in Penta 3 across years",
                        "### 6.1.8 Comparaison des enfants vaccin\u00e9s au Penta 3 selon les ann\u00e9es"));
    add_lines(lines, _multi_year(ctx, "Penta3", districts));

    add_lines(lines, _malaria(ctx));
    add_lines(lines, _caught_up(ctx, districts));
    // Restores portrait for the sections that follow; without it they would stay in landscape.
    add_marker(lines, "[[PAGE:PORTRAIT]]");
    return lines;
}

}  // namespace corvane::legacy::epi_report::epi_regional
