// Section 3: malaria incidence and deaths by health area (by district in the
// regional letter), from the health-area population.
#include <map>

#include "core/i18n.hpp"
#include "products/malaria/document.hpp"

namespace corvane::products::malaria::document {

namespace i18n = core::i18n;
using engine::AreaRow;
using i18n::T;

namespace {

// One row of several areas: counts and population added, the rates then
// computed from the sums, never averaged.
AreaRow merged(const std::string& name, const std::vector<const AreaRow*>& rows) {
    AreaRow out;
    out.name = name;
    out.district = rows.front()->district;
    for (const AreaRow* a : rows) {
        out.population = out.population.value_or(0) + a->population.value_or(0);
        if (a->confirmed) out.confirmed = out.confirmed.value_or(0) + *a->confirmed;
        if (a->deaths) out.deaths = out.deaths.value_or(0) + *a->deaths;
        out.facilities += a->facilities;
        out.reporting += a->reporting;
    }
    return out;
}

std::vector<std::string> line(const AreaRow& a) {
    const Number incidence = a.incidence(), death_rate = a.death_rate();
    return {a.name,
            num(static_cast<double>(a.reporting)) + " / " + num(static_cast<double>(a.facilities)),
            num(a.population),
            num(a.confirmed),
            incidence ? num(incidence, 1) : std::string(DASH),
            num(a.deaths),
            death_rate ? num(death_rate, 1) : std::string(DASH)};
}

}  // namespace

void Letter::area_rates() {
    if (r.areas.empty()) return;
    const bool regional = r.regional();
    // By district (regional) or area name, code point order; an area without
    // a district groups under the empty name, which sorts first.
    std::map<std::string, std::vector<const AreaRow*>> groups;
    std::vector<const AreaRow*> all;
    for (const AreaRow& a : r.areas) {
        groups[regional ? a.district.value_or("") : a.name].push_back(&a);
        all.push_back(&a);
    }
    std::vector<std::vector<std::string>> body;
    for (const auto& [key, rows] : groups) body.push_back(line(merged(key, rows)));
    body.push_back(line(merged("Total", all)));

    const std::string& source = r.population_source;
    const std::string source_text =
        source == "dhis2"   ? T("DHIS2 CIS denominators", "d\u00E9nominateurs CIS de DHIS2")
        : source == "mixed" ? T("DHIS2 CIS denominators, completed from the CIS population extract",
                                "d\u00E9nominateurs CIS de DHIS2, compl\u00E9t\u00E9s par l'extrait de population CIS")
                            : T("the CIS population extract", "l'extrait de population CIS");
    const std::string unit = regional ? "district" : T("health area", "aire de sant\u00E9");
    const std::string& year = r.population_year;
    word::TableOptions o;
    o.right = {1, 2, 3, 4, 5, 6};
    o.first_bold = true;
    o.row_fills = std::vector<std::optional<std::string>>(body.size(), std::nullopt);
    o.row_fills->back() = "E8EEF3";
    w.table(T("Malaria incidence and deaths by " + unit + ", " + month,
              "Incidence et d\u00E9c\u00E8s du paludisme par " + unit + ", " + month),
            {regional ? "District" : T("Health area", "Aire de sant\u00E9"),
             T("Facilities with cases data", "Formations avec donn\u00E9es de cas"), "Population " + year,
             T("Confirmed cases", "Cas confirm\u00E9s"), T("Incidence per 1,000", "Incidence pour 1 000"),
             T("Malaria deaths", "D\u00E9c\u00E8s palustres"), T("Deaths per 100,000", "D\u00E9c\u00E8s pour 100 000")},
            body, {34, 18, 24, 22, 24, 22, static_cast<double>(word::TEXT_W - 144)}, o);
    w.small(T("Confirmed cases are simple and severe, RDT and microscopy, over " + month +
                  "; the rates are for that period, not annualised. Population: " + source_text + ", " + year +
                  ", total population of each " + unit +
                  ". A facility's cases count in the health area it belongs to in DHIS2. Where not every facility stored "
                  "its confirmed cases, the rate is understated until they are entered.",
              "Les cas confirm\u00E9s sont simples et graves, TDR et microscopie, sur " + month +
                  " ; les taux portent sur cette p\u00E9riode et ne sont pas annualis\u00E9s. Population : " + source_text +
                  ", " + year + ", population totale de chaque " + unit +
                  ". Les cas d'une formation comptent dans l'aire de sant\u00E9 \u00E0 laquelle elle appartient dans "
                  "DHIS2. Lorsque toutes les formations n'ont pas saisi leurs cas confirm\u00E9s, le taux est "
                  "sous-estim\u00E9 jusqu'\u00E0 leur saisie."));
}

}  // namespace corvane::products::malaria::document
