/*
 * Turns codes, English column names, the region's row label and a report's context into the text a
 * reader sees in the report language. The lookups scan constant tables from the top, match whole
 * strings with case counted, and hand back their input when nothing matches, so an unknown code
 * shows as itself instead of failing. Most texts leave the choice of language to T, while
 * column_header asks for the language itself before it opens its French tables. Nothing is cached
 * here, so each call follows the language set at that moment.
 */
#include "legacy/epi_report/text/vocabulary.hpp"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "base/unicode.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::epi_vocabulary {

using i18n::T;

std::string label_of(std::string_view code) {
    // The one label made of words has its French twin.
    if (code == "YF") return T("Yellow fever", "Fi\u00e8vre jaune");
    // The YF entry of this table is not reached from here, as the test above has already answered
    // it. Matching is exact: "Penta3" gives "Penta 3", but "penta3" matches no key and comes back
    // as it is.
    for (const auto& [key, label] : DOSE_LABELS)
        if (key == code) return std::string(label);
    return std::string(code);
}

namespace {

// English column name -> its French twin.
constexpr std::array<std::pair<std::string_view, std::string_view>, 66> COLUMN_HEADERS_FR{{
    {"HD", "DS"},
    // The one antigen named by words has one French name, the one label_of
    // gives it, in every column as in every row.
    {"YF", "Fi\u00e8vre jaune"},
    {"HAs", "AS"},
    {"HA", "AS"},
    {"Target", "Cible"},
    {"PENTA1 vaccinated", "Vaccin\u00e9s PENTA1"},
    {"ZERO DOSE", "Z\u00c9RO DOSE"},
    {"% OF ZERO DOSE", "% DE Z\u00c9RO DOSE"},
    {"Under vaccinated", "Insuffisamment vaccin\u00e9s"},
    {"% OF under vaccinated", "% d'insuffisamment vaccin\u00e9s"},
    {"HPV BOYS TARGET/YR", "CIBLE HPV GAR\u00c7ONS/AN"},
    {"HPV GIRLS TARGET/YR", "CIBLE HPV FILLES/AN"},
    {"HPV BOYS VACCINATED", "GAR\u00c7ONS VACCIN\u00c9S HPV"},
    {"HPV GIRLS VACCINATED", "FILLES VACCIN\u00c9ES HPV"},
    {"HPV BOYS TARGET IN PERIOD", "CIBLE HPV GAR\u00c7ONS SUR LA P\u00c9RIODE"},
    {"HPV GIRLS TARGET IN PERIOD", "CIBLE HPV FILLES SUR LA P\u00c9RIODE"},
    {"% COVERAGE BOYS", "% COUVERTURE GAR\u00c7ONS"},
    {"% COVERAGE GIRLS", "% COUVERTURE FILLES"},
    {"PREGNANT WOMEN TARGET", "CIBLE FEMMES ENCEINTES"},
    {"EXPECTED REPORTS", "RAPPORTS ATTENDUS"},
    {"RECEIVED", "RE\u00c7US"},
    {"ON TIME / EXPECTED", "\u00c0 TEMPS / ATTENDUS"},
    {"ON TIME", "\u00c0 TEMPS"},
    {"MISSING REPORTS", "RAPPORTS MANQUANTS"},
    {"% COMPLETENESS", "% COMPL\u00c9TUDE"},
    {"Fixed planned", "Fixe planifi\u00e9es"},
    {"Fixed held", "Fixe r\u00e9alis\u00e9es"},
    {"Fixed rate", "Taux fixe"},
    {"Outreach planned", "Avanc\u00e9e planifi\u00e9es"},
    {"Outreach held", "Avanc\u00e9e r\u00e9alis\u00e9es"},
    {"Outreach rate", "Taux avanc\u00e9e"},
    {"Talks in fixed sessions", "Causeries en strat\u00e9gie fixe"},
    {"People sensitised (fixed)", "Personnes sensibilis\u00e9es (fixe)"},
    {"Talks in outreach", "Causeries en strat\u00e9gie avanc\u00e9e"},
    {"People sensitised (outreach)", "Personnes sensibilis\u00e9es (avanc\u00e9e)"},
    {"Total talks", "Total des causeries"},
    {"HEALTH AREA", "AIRE DE SANT\u00c9"},
    {"YEARLY TARGET", "CIBLE ANNUELLE"},
    {"HF", "FS"},
    {"Vaccinating HF", "FS vaccinantes"},
    {"%Vaccinating HF", "% FS vaccinantes"},
    {"PUBLIC HF", "FS PUBLIQUES"},
    {"PUBLIC Vaccinating", "PUBLIQUES vaccinantes"},
    {"PUBLIC %", "PUBLIQUES %"},
    {"PRIVATE LAY HF", "FS PRIV\u00c9ES LA\u00cfQUES"},
    {"PRIVATE Vaccinating", "PRIV\u00c9ES vaccinantes"},
    {"PRIVATE %", "PRIV\u00c9ES %"},
    {"CONFESSIONAL HF", "FS CONFESSIONNELLES"},
    {"CONFESSIONAL Vaccinating", "CONFESSIONNELLES vaccinantes"},
    {"CONFESSIONAL %", "CONFESSIONNELLES %"},
    {"Number of vaccinating HF", "Nombre de FS vaccinantes"},
    {"Fixed sessions planned", "S\u00e9ances fixes planifi\u00e9es"},
    {"Fixed sessions realized", "S\u00e9ances fixes r\u00e9alis\u00e9es"},
    {"Outreach Plan", "S\u00e9ances avanc\u00e9es planifi\u00e9es"},
    {"Outreach realized", "S\u00e9ances avanc\u00e9es r\u00e9alis\u00e9es"},
    {"% Realization", "% R\u00e9alisation"},
    {"Average number of sessions/HF", "Nombre moyen de s\u00e9ances/FS"},
    {"Antigen", "Antig\u00e8ne"},
    {"Opening stock", "Stock initial"},
    {"Received", "Re\u00e7u"},
    {"Used", "Utilis\u00e9"},
    {"Closing stock", "Stock final"},
    {"Lost", "Perdu"},
    {"Stock-out days", "Jours de rupture"},
    {"Doses recorded", "Doses enregistr\u00e9es"},
    {"Wastage", "Taux de perte"},
}};

// Columns whose English name ends with a fixed phrase after a vaccine's
// label ("BCG Qty used").
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> COLUMN_SUFFIXES_FR{{
    {" Qty used", " Qt\u00e9 utilis\u00e9e"},
}};

// The regional report's unvaccinated-children columns.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> REGION_COLUMNS_FR{{
    {"Target 0-11 months", "Cible 0-11 mois"},
    {"0-11 months vaccinated", "Vaccin\u00e9s 0-11 mois"},
    {"0-11 mths unvaccinated", "Non vaccin\u00e9s 0-11 mois"},
}};

}  // namespace

std::string column_header(std::string_view header) {
    // Any language but "fr" gets the English name, and the tables below are then never read.
    if (i18n::get_lang() != "fr") return std::string(header);
    for (const auto& [en, fr] : COLUMN_HEADERS_FR)
        if (header == en) return std::string(fr);
    for (const auto& [en, fr] : REGION_COLUMNS_FR)
        if (header == en) return std::string(fr);
    for (const auto& [en, fr] : COLUMN_SUFFIXES_FR)
        if (header.size() > en.size() && header.ends_with(en))
            return std::string(header.substr(0, header.size() - en.size())) + std::string(fr);
    return std::string(header);
}

// Compares the whole cell, so the name in other case, or with spaces or "**" around it, is not
// translated.
std::string row_label(std::string_view cell) {
    if (cell == "LOWMARCH") return T("LOWMARCH", "BASMARCHE");
    return std::string(cell);
}

std::vector<std::string> title_block(const report_context::Context& ctx) {
    std::string scope;
    // Compared in capitals, so "region" and "Region" also select the regional title; any other
    // scope is taken as a district's name.
    if (base::to_upper(ctx.scope) == "REGION") {
        scope = T("LOWMARCH REGION", "R\u00c9GION DU BASMARCHE");
    } else {
        const std::string name = base::to_upper(core::render::markdown::line_safe(ctx.scope));
        // T receives both wordings already built, so de_name runs in English reports too. Its
        // result is upper-cased again because the form it returns may hold small letters, even
        // though the name went in as capitals.
        scope = T(name + " HEALTH DISTRICT", "DISTRICT DE SANT\u00c9 " + base::to_upper(i18n::de_name(name)));
    }
    const std::string period = base::to_upper(ctx.period_label());
    // The scope is already in the report language here, so both wordings insert the same text.
    const std::string heading = T("EPI DATA REVIEW REPORT \u2014 " + scope + " \u2014 " + period,
                                  "RAPPORT DE REVUE DES DONN\u00c9ES PEV \u2014 " + scope + " \u2014 " + period);
    return {"# " + heading, std::string()};
}

epi_config::UidMap _all_districts() { return epi_config::districts(); }

}  // namespace corvane::legacy::epi_report::epi_vocabulary
