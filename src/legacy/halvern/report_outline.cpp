/*
 * Fixed tables that give the report its shape, with the French wording of its headings. They tie
 * section headings to the patterns their elements are found by, coverage labels to a count pattern
 * and a target population, and the hand-filled tables to their columns. Labels are held in English
 * and serve as lookup keys: as the program loads, the initialiser at the end hands the English and
 * French pairs to the i18n layer, so a label changed in one table must change in HEADING_TWINS
 * too. The tables are constants, and the two staff and finance patterns are compiled on first use.
 */
#include "legacy/halvern/report_outline.hpp"

#include <map>
#include <string>

#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/apppaths.hpp"

namespace corvane::legacy::halvern {

// Forwards to apppaths on each call and keeps no copy here, so the path is whatever apppaths
// answers at that moment.
std::filesystem::path ROOT() { return apppaths::ROOT(); }

// Each row pairs a heading with the alternatives that pick its elements. The patterns overlap:
// "décès déclarés" fits both section 13 and section 16, so a match in one row does not rule out
// another. Classes such as [ée] accept names typed with or without the accent, and \b keeps short
// codes like TB or RR from matching inside longer words. The extent must equal the number of rows:
// one too few does not compile, one too many adds a row with an empty pattern, which matches every
// name.
constexpr std::array<Section, 19> SECTIONS = {{
    {"3. PRENATAL CARE", "CPN|pr[ée]natale|femmes enceintes vues"},
    {"4. ASSISTED DELIVERIES", "accouchement|GATPA|partogramme"},
    {"5. POST-NATAL CARE OF THE MOTHER", "post.?natale?.*(femme|m[èe]re)|post.?partum"},
    {"6. POST-NATAL CARE OF THE NEWBORN", "nouveau.?n[ée].*post.?natale?|post.?natale?.*nouveau.?n[ée]"},
    {"6b. FAMILY PLANNING & CONTRACEPTION",
     "planification familiale|acceptatrices|M[ée]thode de contraception|planning familial"},
    {"7. CHILD HEALTH & IMMUNIZATION",
     R"(vaccin|BCG|Penta|VPO|VPI|\bRR\b|PCV|ROTA|HPV|MenA|\bTd\b|enfant.*(malnutrition|vitamine))"},
    // Matches no element name: the campaigns come from their own exports.
    {"7b. SUPPLEMENTARY HEALTH CAMPAIGNS", "__campaigns_placeholder__"},
    {"8. MALARIA", R"(palud|\bTDR\b|\bACT\b|MILDA|\bTPI\b)"},
    {"9. HIV/AIDS", "VIH|CNLS|ARV|PTME|PVVIH"},
    {"10. TUBERCULOSIS", R"(PNLT|tubercul|\bTB\b|TPB)"},
    {"11. WEEKLY EPIDEMIOLOGICAL SURVEILLANCE (MAPE)", "MAPE"},
    {"12. NON COMMUNICABLE DISEASES", "diab[èe]te|hypertension|HTA|drépanocytose|cancer|sant[ée] mentale"},
    {"13. CIVIL STATUS REGISTRATION", "naissance.*d[ée]clar|d[ée]c[èe]s.*d[ée]clar|acte de naissance"},
    {"14. PRINCIPAL CAUSES OF CONSULTATIONS", "consultation.*(toutes causes|maladie)|nouveaux cas"},
    {"15. PRINCIPAL CAUSES OF HOSPITALIZATION", "hospitalis"},
    {"16. PRINCIPAL CAUSES OF DEATH / MORTALITY", "d[ée]c[èe]s|mort.?n[ée]|mortinaissance"},
    {"17. UNIVERSAL HEALTH COVERAGE (CSU)", "CSU|ch[èe]que sant[ée]"},
    {"18. ESSENTIAL DRUGS & SUPPLIES", R"(RMA\d{4}_7\.5|rupture)"},
    {"19. BLOOD SAFETY", "poches de sang|donneur"},
}};

// Cuts the heading before its first space, full stop included: "7. CHILD HEALTH & IMMUNIZATION"
// gives "7." and "7b. SUPPLEMENTARY HEALTH CAMPAIGNS" gives "7b.", so the two stay distinct. A
// heading without a space comes back whole, since find then returns npos, and one that starts with
// a space gives an empty key. The result is a view into the caller's text and must not outlive it.
std::string_view section_key(std::string_view heading) { return heading.substr(0, heading.find(' ')); }

// Headings, introductions and column names here are English keys, each with a row in
// HEADING_TWINS. Rewording one means rewording its twin to match, or the pair no longer meets.
constexpr std::array<ManualTable, 2> MANUAL_TABLES = {{
    {"21. PARTNERS",
     "Active partners supporting the district and their interventions (to be completed by the district team).",
     {"S/N", "Partner / Organisation", "Domain of intervention", "Health areas covered", "Period"},
     8},
    {"22. INFRASTRUCTURAL DEVELOPMENT",
     "Infrastructure projects carried out or ongoing in the district during the period (to be completed by the "
     "district team).",
     {"S/N", "Project", "Health area / facility", "Progress", "Sponsor / Funding"},
     8},
}};

// Built on the first call and kept until the program ends, so the returned reference stays valid
// and later calls compile nothing. The underscore that closes the pattern keeps the number exact:
// "_9.1_" fits, "_9.10_" does not.
const base::Regex& STAFF_RX() {
    static const base::Regex rx(R"(RMA\d{4}_9\.1_)");
    return rx;
}

// Kept like STAFF_RX, but with no closing underscore, so whatever follows "_8.4" is accepted,
// deeper numbering such as "_8.4.1" included.
const base::Regex& FINANCE_RX() {
    static const base::Regex rx(R"(RMA\d{4}_8\.4)");
    return rx;
}

// Rows 1, 2 and 5 carry the texts of ANC1_RX, ANC4_RX and PENTA3_RX, rows
// 4 and 6 those of BCG_RX and MR1_RX; the second alternative of row 3
// begins the text of DELIV_FAC_RX.
constexpr std::array<CoveragePair, 6> COVERAGE_PAIRS = {{
    {"ANC1 (1st ANC contact)", R"(enregistr[ée]es en CPN1|CPN1 \(1er contact\) au cours)",
     "Population_Femmes enceintes attendues"},
    {"ANC4 (4th ANC contact)", "CPN ?4", "Population_Femmes enceintes attendues"},
    {"Deliveries in facility",
     "accouchements (effectu[ée]s|enregistr[ée]s) dans la formation sanitaire|Nombre total d.accouchements effectues",
     "Population_LiveBirths (Naissance vivante)"},
    {"BCG", "vaccin BCG", "Population_LiveBirths (Naissance vivante)"},
    {"Penta 3", "Penta ?3|DTC.?HepB.?Hib ?3", "Population_0-11 mois"},
    {"Measles/RR1", "1[eè]re dose de vaccin contre la Roug", "Population_0-11 mois"},
}};

// The empty first entry lets a month number from 1 to 12 index directly: MONTH_ABBR[3] is "Mar".
// Month 0 gives an empty text, and 13 is out of range.
constexpr std::array<std::string_view, 13> MONTH_ABBR = {
    "", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Widths vary: "Juin" and "Juil" need four letters because their first three are the same, and
// accented letters take more than one byte in UTF-8. Code that pads or cuts these must not assume
// three characters.
constexpr std::array<std::string_view, 13> MONTH_ABBR_FR = {
    "", "Jan", "Fév", "Mar", "Avr", "Mai", "Juin", "Juil", "Aoû", "Sep", "Oct", "Nov", "Déc"};
// Lower case, as French writes months within a sentence, unlike the capitalised English names;
// text that opens with one needs its own capital.
constexpr std::array<std::string_view, 13> MONTH_NAME_FR = {
    "",     "janvier", "février", "mars",    "avril",    "mai",     "juin",
    "juillet", "août",  "septembre", "octobre", "novembre", "décembre"};
constexpr std::array<std::string_view, 13> MONTH_NAME_EN = {
    "",     "January", "February", "March",     "April",   "May",      "June",
    "July", "August",  "September", "October", "November", "December"};

// English on the left, French on the right. The left side has to equal the text the builders pass,
// to the character: key_coverage hands over its table header as one whole line, pipes included. A
// header keeps the same number of columns in both languages, because the separator row under it is
// written once for both. Section headings keep their number, so section_key gives the same key in
// either language.
constexpr std::array<TextTwin, 73> HEADING_TWINS = {{
    // Section headings (level 2).
    {"1. INTRODUCTION", "1. INTRODUCTION"},
    {"2. COMPLETENESS AND TIMELINESS OF REPORTS", "2. COMPLÉTUDE ET PROMPTITUDE DES RAPPORTS"},
    {"3. PRENATAL CARE", "3. SOINS PRÉNATALS (CPN)"},
    {"4. ASSISTED DELIVERIES", "4. ACCOUCHEMENTS ASSISTÉS"},
    {"5. POST-NATAL CARE OF THE MOTHER", "5. SOINS POSTNATALS DE LA MÈRE"},
    {"6. POST-NATAL CARE OF THE NEWBORN", "6. SOINS POSTNATALS DU NOUVEAU-NÉ"},
    {"6b. FAMILY PLANNING & CONTRACEPTION", "6b. PLANIFICATION FAMILIALE & CONTRACEPTION"},
    {"7. CHILD HEALTH & IMMUNIZATION", "7. SANTÉ DE L'ENFANT & VACCINATION"},
    {"7b. SUPPLEMENTARY HEALTH CAMPAIGNS", "7b. CAMPAGNES DE SANTÉ SUPPLÉMENTAIRES"},
    {"8. MALARIA", "8. PALUDISME"},
    {"9. HIV/AIDS", "9. VIH/SIDA"},
    {"10. TUBERCULOSIS", "10. TUBERCULOSE"},
    {"11. WEEKLY EPIDEMIOLOGICAL SURVEILLANCE (MAPE)", "11. SURVEILLANCE ÉPIDÉMIOLOGIQUE HEBDOMADAIRE (MAPE)"},
    {"12. NON COMMUNICABLE DISEASES", "12. MALADIES NON TRANSMISSIBLES"},
    {"13. CIVIL STATUS REGISTRATION", "13. ENREGISTREMENT À L'ÉTAT CIVIL"},
    {"14. PRINCIPAL CAUSES OF CONSULTATIONS", "14. PRINCIPALES CAUSES DE CONSULTATION"},
    {"15. PRINCIPAL CAUSES OF HOSPITALIZATION", "15. PRINCIPALES CAUSES D'HOSPITALISATION"},
    {"16. PRINCIPAL CAUSES OF DEATH / MORTALITY", "16. PRINCIPALES CAUSES DE DÉCÈS / MORTALITÉ"},
    {"17. UNIVERSAL HEALTH COVERAGE (CSU)", "17. COUVERTURE SANTÉ UNIVERSELLE (CSU)"},
    {"18. ESSENTIAL DRUGS & SUPPLIES", "18. MÉDICAMENTS ESSENTIELS & INTRANTS"},
    {"19. BLOOD SAFETY", "19. SÉCURITÉ TRANSFUSIONNELLE"},
    {"20. HEALTH FINANCING (FCFA)", "20. FINANCEMENT DE LA SANTÉ (FCFA)"},
    {"21. PARTNERS", "21. PARTENAIRES"},
    {"22. INFRASTRUCTURAL DEVELOPMENT", "22. DÉVELOPPEMENT DES INFRASTRUCTURES"},
    {"23. SYNTHESIS, SWOT & ACTION PLAN", "23. SYNTHÈSE, ANALYSE SWOT & PLAN D'ACTION"},
    {"RECOMMENDATIONS", "RECOMMANDATIONS"},
    // Other headings (level 3).
    {"Geographical Aspect", "Aspect géographique"},
    {"Administrative Divisions", "Découpage administratif"},
    {"Demographic Information", "Données démographiques"},
    {"Human Resources", "Ressources humaines"},
    {"Monthly Activity Reports (MAR)", "Rapports Mensuels d'Activités (RMA)"},
    {"Weekly Epidemiological Surveillance Reports", "Rapports de surveillance épidémiologique hebdomadaire"},
    {"KEY COVERAGE INDICATORS", "INDICATEURS CLÉS DE COUVERTURE"},
    {"SWOT Analysis", "Analyse SWOT"},
    {"District Action Plan", "Plan d'action du district"},
    // Whole table header lines.
    {"| S/N | HEALTH AREA | HEALTH FACILITY | STATUS | CATEGORY | REMARK |",
     "| N° | AIRE DE SANTÉ | FORMATION SANITAIRE | STATUT | CATÉGORIE | OBSERVATION |"},
    {"| Category | Count | Facilities |", "| Catégorie | Effectif | Formations |"},
    {"| Coverage indicator | Achieved | Period target | Coverage |",
     "| Indicateur de couverture | Réalisé | Cible de la période | Couverture |"},
    {"| Strengths | Weaknesses |", "| Forces | Faiblesses |"},
    {"| Opportunities | Threats |", "| Opportunités | Menaces |"},
    {"| S/N | Problem identified | Planned action | Responsible | Deadline | Success indicator |",
     "| N° | Problème identifié | Action planifiée | Responsable | Échéance | Indicateur de succès |"},
    {"| S/N | Recommendation |", "| N° | Recommandation |"},
    // Columns of the demographic table.
    {"Health area", "Aire de santé"},
    {"Population", "Population"},
    {"Live Births", "Naissances vivantes"},
    {"0-11 months", "0-11 mois"},
    {"Pregnant Women Expected", "Femmes enceintes attendues"},
    {"Children 0-59 months", "Enfants 0-59 mois"},
    {"Children 12-23 months", "Enfants 12-23 mois"},
    // Key coverage labels ("BCG" and "Penta 3" stay as they are).
    {"ANC1 (1st ANC contact)", "CPN1 (1er contact)"},
    {"ANC4 (4th ANC contact)", "CPN4 (4e contact)"},
    {"Deliveries in facility", "Accouchements réalisés en formation"},
    {"Measles/RR1", "Rougeole/RR1"},
    // Completeness and timeliness tables; every blank an ordinary space.
    {"Completeness", "Complétude"},
    {"Timeliness", "Promptitude"},
    {"Weekly EPD report", "Rapport hebdomadaire (MAPE)"},
    {"On target", "Cible atteinte"},
    {"Below 90% target", "En deçà de la cible de 90 %"},
    {"Below 80% target", "En deçà de la cible de 80 %"},
    {"Maintain performance", "Maintenir la performance"},
    {"Encourage weekly reporting by all facilities",
     "Encourager la notification hebdomadaire par toutes les formations"},
    {"Coach facilities on early (Monday) notification",
     "Coacher les formations sur la notification précoce (le lundi)"},
    // The hand-filled tables.
    {"Active partners supporting the district and their interventions (to be completed by the district team).",
     "Partenaires actifs appuyant le district et leurs interventions (à compléter par l'équipe de district)."},
    {"Infrastructure projects carried out or ongoing in the district during the period (to be completed by the "
     "district team).",
     "Projets d'infrastructure réalisés ou en cours dans le district durant la période (à compléter par "
     "l'équipe de district)."},
    {"S/N", "N°"},
    {"Partner / Organisation", "Partenaire / Organisation"},
    {"Domain of intervention", "Domaine d'intervention"},
    {"Health areas covered", "Aires de santé couvertes"},
    {"Period", "Période"},
    {"Project", "Projet"},
    {"Health area / facility", "Aire de santé / formation"},
    {"Progress", "État d'avancement"},
    {"Sponsor / Funding", "Bailleur / Financement"},
}};

namespace {

// The twins are in the language layer before any report is built: this
// runs when the program loads, and this file is linked in by every user
// of the tables above.
const bool twins_registered = [] {
    // HEADING_TWINS is a compile-time constant, so it is already filled when this initialiser
    // runs, and the map takes its own string copies of both sides.
    std::map<std::string, std::string> twins;
    // emplace keeps the first of two equal keys and silently drops the second, so an English text
    // can have only one French wording. "S/N" and "Health area" are therefore single rows,
    // whichever table uses them.
    for (const auto& [en, fr] : HEADING_TWINS) twins.emplace(std::string(en), std::string(fr));
    // The order of initialisers across source files is not fixed, so a lookup made from another
    // file's initialiser may come before this call and miss the twins. Lookups made once main has
    // started the report find them.
    i18n::register_pairs(twins);
    return true;
}();

}  // namespace

}  // namespace corvane::legacy::halvern
