// Section 3: malaria incidence and deaths by health area (by district in the
// regional letter), from the health-area population.
#include <algorithm>
#include <map>

#include "core/i18n.hpp"
#include "products/malaria/document.hpp"

namespace corvane::products::malaria::document {

namespace i18n = core::i18n;
using engine::AreaRow;
using i18n::T;

namespace {

// One row of several areas: counts added, the rates then computed from the
// sums, never averaged. The rates divide the counts of the areas that have a
// population by their population; an area without one adds its counts to
// the row and nothing to its rates.
struct Merged {
    AreaRow all;    // every area's counts
    AreaRow rated;  // the areas with a population
};

// Needs at least one row, because the district is read from the first. Example: area A has 10,000
// people and 50 cases, area B has 10 cases and no population. `all` then holds 60 cases, `rated`
// holds 50 over 10,000, and the incidence is 5.0 per 1,000, not 6.0.
Merged merged(const std::string& name, const std::vector<const AreaRow*>& rows) {
    Merged out;
    out.all.name = out.rated.name = name;
    out.all.district = out.rated.district = rows.front()->district;
    // A sum stays empty until some area brings a value, so a count nobody stored remains missing
    // instead of turning into 0, while a stored 0 does make the sum present.
    auto add = [](AreaRow& into, const AreaRow& a) {
        if (a.population) into.population = into.population.value_or(0) + *a.population;
        if (a.confirmed) into.confirmed = into.confirmed.value_or(0) + *a.confirmed;
        if (a.deaths) into.deaths = into.deaths.value_or(0) + *a.deaths;
        into.facilities += a.facilities;
        into.reporting += a.reporting;
    };
    for (const AreaRow* a : rows) {
        add(out.all, *a);
        // An area with a population but no confirmed count still adds its population here, which
        // lowers the rate; the note under the table tells the reader so.
        if (a->population) add(out.rated, *a);
    }
    return out;
}

// Gives the seven cells in the order of the headers in area_rates(). Counts come from `all` and
// rates from `rated`, so cases divided by the population printed in the row can differ from the
// rate printed beside them. The population itself is the same in both, since an area without one
// adds nothing to it.
std::vector<std::string> line(const Merged& m) {
    const AreaRow& a = m.all;
    const Number incidence = m.rated.incidence(), death_rate = m.rated.death_rate();
    return {a.name,
            num(static_cast<double>(a.reporting)) + " / " + num(static_cast<double>(a.facilities)),
            num(a.population),
            num(a.confirmed),
            incidence ? num(incidence, 1) : std::string(DASH),
            num(a.deaths),
            death_rate ? num(death_rate, 1) : std::string(DASH)};
}

}  // namespace

// Writes nothing when there are no areas. Past that check every group, and the total, has at least
// one row, as merged() requires.
void Letter::area_rates() {
    if (r.areas.empty()) return;
    const bool regional = r.regional();
    // By district (regional) or area name, code point order; an area without
    // a district groups under the empty name, which sorts first.
    std::map<std::string, std::vector<const AreaRow*>> groups;
    // The groups and this list hold pointers into r.areas, which must not change while they are in
    // use.
    std::vector<const AreaRow*> all;
    std::vector<std::string> unpopulated;
    const std::string no_area = T("No health area", "Sans aire de sant\u00E9");
    for (const AreaRow& a : r.areas) {
        const std::string name = a.area_id.empty() && a.name.empty() ? no_area : a.name;
        // Areas that share a key become one row: all areas of a district in the regional letter,
        // and areas of the same name elsewhere.
        groups[regional ? a.district.value_or("") : name].push_back(&a);
        all.push_back(&a);
        // Lists area names even in the regional letter, where the rows are districts. Each name
        // goes in once, in the order first met.
        if (!a.population && std::find(unpopulated.begin(), unpopulated.end(), name) == unpopulated.end())
            unpopulated.push_back(name);
    }
    std::vector<std::vector<std::string>> body;
    for (const auto& [key, rows] : groups) body.push_back(line(merged(key, rows)));
    // The total is merged from the areas themselves, not from the rows above, so its rates come
    // from the full sums. It must be the last row, because the fill set below goes to the last
    // one.
    body.push_back(line(merged("Total", all)));

    const std::string& source = r.population_source;
    // Any source other than "dhis2" or "mixed" is described as the population extract.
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
    // One entry per body row, all without a fill except the total.
    o.row_fills = std::vector<std::optional<std::string>>(body.size(), std::nullopt);
    o.row_fills->back() = "E8EEF3";
    // The first six widths add up to 144 and the last column takes what is left of TEXT_W, so a
    // change to one of them must also change the 144.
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
    // Cases of an area the population files do not hold still count; only
    // its rates cannot be computed.
    if (!unpopulated.empty()) {
        // Chooses singular or plural wording by the number of distinct names: two areas of the
        // same name read as one.
        const bool one = unpopulated.size() == 1;
        const std::string list = names(unpopulated);
        w.small(T("No " + year + " population is held for " + list + ": " + (one ? "its" : "their") +
                      " confirmed cases and deaths count in the rows and the total, but " + (one ? "its" : "their") +
                      " incidence and death rate cannot be computed, and the rates of " +
                      (one ? "its row" : "their rows") + " and of the total are taken over the areas that have a "
                      "population.",
                  "Aucune population " + year + " n'est disponible pour " + list + " : " +
                      (one ? "ses" : "leurs") + " cas confirm\u00E9s et d\u00E9c\u00E8s comptent dans les lignes et le "
                      "total, mais " + (one ? "son incidence et son taux" : "leur incidence et leur taux") +
                      " de d\u00E9c\u00E8s ne peuvent pas \u00EAtre calcul\u00E9s ; les taux des lignes et du total "
                      "portent sur les aires qui ont une population."));
    }
}

}  // namespace corvane::products::malaria::document
