#include "sample/catalogue.hpp"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>

#include "core/dhis2/fetch_all.hpp"
#include "core/dhis2/reference.hpp"
#include "sample/malaria_form.hpp"
#include "sample/prng.hpp"

namespace corvane::sample {

namespace ref = corvane::core::dhis2::reference;
namespace fetch_all = corvane::core::dhis2::fetch_all;

namespace {

using F = Frequency;
using S = Season;

// Category combinations and the usual share of each option combination.
std::vector<ComboSet> make_combo_sets() {
    std::vector<ComboSet> sets{
        {"default", "default", {{"default", 1.0}}},
        {"age2", "Tranches d'âge (<5ans, >=5ans)", {{"<5ans", 0.42}, {">=5ans", 0.58}}},
        {"malaria",
         "Paludisme (âge et grossesse)",
         {{"<5ans", 0.44}, {">=5ans (sans femmes enceintes)", 0.48}, {"Femmes enceintes", 0.08}}},
        {"sex", "Sexe", {{"Masculin", 0.48}, {"Féminin", 0.52}}},
        {"staff", "Situation du personnel", {{"En poste", 1.0}}},
        {"epi",
         "Stratégie et âge (vaccination)",
         {{"Stratégie fixe, 0-11 mois", 0.62},
          {"Stratégie avancée, 0-11 mois", 0.28},
          {"Stratégie fixe, 12-23 mois", 0.05},
          {"Stratégie avancée, 12-23 mois", 0.03},
          {"Populations nomades, 0-11 mois", 0.02}}},
        {"epi_2y",
         "Stratégie (deuxième année)",
         {{"Stratégie fixe, 12-23 mois", 0.66},
          {"Stratégie avancée, 12-23 mois", 0.30},
          {"Stratégie fixe, 24-35 mois", 0.04}}},
        {"strategy",
         "Stratégie (fixe, avancée, mobile)",
         {{"Fixe", 0.64}, {"Avancée", 0.28}, {"Mobile", 0.08}}},
        {"activity", "Activités (planifiées, réalisées)", {{"Planifiées", 0.52}, {"Réalisées", 0.48}}},
        {"aefi", "Gravité des MAPI", {{"Non grave", 0.9}, {"Grave", 0.1}}},
        {"stock",
         "Mouvements de stock",
         {{"Stock au début du mois", 1.0},
          {"Quantité reçue", 0.62},
          {"Quantité consommée", 0.58},
          {"Stock à la fin du mois", 1.04},
          {"Stock perdu", 0.02},
          {"Nombre de jours de rupture", 0.004},
          {"Besoin mensuel", 1.1}}},
    };
    for (auto& set : malaria_form::combo_sets()) sets.push_back(std::move(set));
    // TB treatment outcomes (appended last: the combinations before keep
    // their places).
    sets.push_back({"tb_outcome",
                    "Résultat du traitement de la tuberculose",
                    {{"Guéri", 0.62},
                     {"Traitement terminé", 0.2},
                     {"Échec", 0.02},
                     {"Décédé", 0.05},
                     {"Perdu de vue", 0.06},
                     {"Non évalué", 0.03},
                     {"Transféré", 0.02}}});
    // Health talks and the 2026 form's community activities also count the
    // people they reached. The first two shares are the activity set's, so
    // the talks keep the figures they had.
    sets.push_back({"talks",
                    "Activités (planifiées, réalisées, sensibilisées)",
                    {{"Planifiées", 0.52}, {"Réalisées", 0.48}, {"Sensibilisées", 11.0}}});
    // The tracer medicines' stock: the measures of a month and its days
    // without stock (the first at about one day in three facility-months,
    // the second at about five days a facility-month).
    sets.push_back({"tracer_stock",
                    "Mouvements de stock (médicaments traceurs)",
                    {{"Stock au début du mois", 1.0},
                     {"Quantité consommée", 0.6},
                     {"Stock à la fin du mois", 0.95},
                     {"Nombre de jours de rupture", 0.008}}});
    sets.push_back({"tracer_stock_short",
                    "Mouvements de stock (médicaments traceurs en tension)",
                    {{"Stock au début du mois", 1.0},
                     {"Quantité consommée", 0.8},
                     {"Stock à la fin du mois", 0.5},
                     {"Nombre de jours de rupture", 0.125}}});
    // Defaulter tracing: the children lost to follow-up are those the
    // facility plans to trace, the children found (and the zero-dose
    // children met) those its search reached. One option each, so every
    // line keeps its figure.
    sets.push_back({"tracing_planned", "Recherche active (à rechercher)", {{"Planifiées", 1.0}}});
    sets.push_back({"tracing_done", "Recherche active (réalisée)", {{"Réalisées", 1.0}}});
    return sets;
}

// The immunisation lines added after the first catalogue: the 2026 form's
// community activities and defaulter tracing, the remaining adverse-event
// and stock lines, the cold chain's equipment total, a catch-up and a
// vulnerable-population dose line. They come after every other family and
// their values are drawn by element UID, so no earlier figure moves.
std::vector<Family> epi_families() {
    Family activities{"rma_epi_activity_2026", "rma_iii", "RMA2026_4.1_", "talks", F::monthly, S::flat, "",
                      {{"17", "Nombre de personnels vaccinateurs", 3.0},
                       {"18", "Nombre de réunions villageoises", 2.0},
                       {"19", "Nombre de séances de vaccination en milieu scolaire", 1.0},
                       {"20", "Nombre de visites à domicile", 6.0},
                       {"21", "Nombre de visites de plaidoyer", 1.0},
                       {"22", "Nombre de réunions de plaidoyer", 0.5}},
                      true};
    activities.from_month = 202601;
    Family defaulters{"rma_epi_defaulters_2026", "rma_iii", "RMA2026_4.1_", "tracing_done", F::monthly, S::flat, "",
                      {{"6", "Nombre d'enfants perdus de vue récupérés (0-11 mois)", 1.1},
                       {"7", "Nombre d'enfants zéro dose (0-11 mois)", 0.8},
                       {"8", "Nombre d'enfants zéro dose récupérés (0-11 mois)", 0.5},
                       {"10", "Nombre d'enfants perdus de vue récupérés (12-23 mois)", 0.6},
                       {"11", "Nombre d'enfants zéro dose (12-23 mois)", 0.5},
                       {"12", "Nombre d'enfants zéro dose récupérés (12-23 mois)", 0.3},
                       {"14", "Nombre d'enfants perdus de vue récupérés (24-59 mois)", 0.3},
                       {"15", "Nombre d'enfants zéro dose (24-59 mois)", 0.3},
                       {"16", "Nombre d'enfants zéro dose récupérés (24-59 mois)", 0.2}},
                      true};
    defaulters.from_month = 202601;
    Family aefi_2026{"rma_aefi_2026", "rma_iii", "RMA2026_4.8_", "aefi", F::monthly, S::flat, "",
                     {{"14", "Nombre de MAPI notifiées après la vitamine A", 0.01}}};
    aefi_2026.from_month = 202601;
    return {
        {"rma_epi_defaulters_24_59", "rma_iii", "RMA2024_4.1_", "tracing_planned", F::monthly, S::flat, "",
         {{"13", "Nombre d'enfants perdus de vue (24-59 mois)", 0.5}},
         true},
        std::move(activities),
        std::move(defaulters),
        {"rma_epi_catchup", "rma_iii", "RMA2024_4.2_", "strategy", F::monthly, S::flat, "",
         {{"36", "Nombre d'enfants rattrapés (Penta 3) (12-23 mois)", 0.3}}},
        {"rma_epi_vulnerable", "rma_iii", "RMA2024_4.2_", "epi", F::monthly, S::flat, "",
         {{"34", "Nombre d'enfants vaccinés (Penta 1) - populations vulnérables", 0.2}}},
        {"rma_cold_chain_total", "rma_iii", "RMA2024_4.7_", "default", F::monthly, S::flat, "",
         {{"71", "Nombre total de réfrigérateurs", 1.4}},
         true},
        {"rma_aefi_more", "rma_iii", "RMA2024_4.8_", "aefi", F::monthly, S::flat, "",
         {{"3", "Nombre de MAPI notifiées après le vaccin Rota", 0.01},
          {"4", "Nombre de MAPI notifiées après VPO", 0.01},
          {"5", "Nombre de MAPI notifiées après VPI", 0.01},
          {"7", "Nombre de MAPI notifiées après VAA", 0.01},
          {"8", "Nombre de MAPI notifiées après PCV-13", 0.01},
          {"9", "Nombre de MAPI notifiées après le vaccin antipaludique", 0.01},
          {"10", "Nombre de MAPI notifiées après Td", 0.01},
          {"12", "Nombre de MAPI notifiées après VPH", 0.01}}},
        std::move(aefi_2026),
        // Receipts as the first vaccine stock lines' (MenA, without a dose
        // line, keeps its drawn consumption).
        {"rma_vaccine_stock_more", "rma_iii", "RMA2024_7.3_", "stock", F::monthly, S::flat, "",
         {{"3", "HepB", 0.4},
          {"7", "VPI", 10.0},
          {"10", "MenA", 2.0},
          {"11", "Td", 10.0},
          {"12", "HPV", 2.5},
          {"14", "Paludisme (RTS,S)", 10.0}}},
    };
}

// The district report's tuberculosis lines (screening cascade, TB/HIV,
// resistance, child contacts' prevention, deaths), more causes of the
// morbidity block, named as the report's cause table names them (diabetes
// among the consultations), and the deaths of hypertensive patients and of
// heart failure. They come after every other family and their values are
// drawn by element UID, so no earlier figure moves.
std::vector<Family> tb_and_causes_families() {
    return {
        {"rma_tb_cascade", "rma_i", "RMA2026_5.6_", "default", F::monthly, S::flat, "",
         {{"2", "Nombre de personnes chez qui on a recherché la TB", 1.6},
          {"3", "Nombre de cas présumés de TB parmi les personnes examinées", 0, 0, 0.16},
          {"4", "Nombre de cas présumés de TB testés au Laboratoire", 0, 1, 0.85},
          {"5", "Nombre de cas présumés de TB testés positifs", 0, 2, 0.22},
          {"6", "Nombre de décès liés à la tuberculose", 0.02},
          {"7", "Nombre de patients TB ayant effectué le test du VIH", 0.055},
          {"8", "Nombre de patients TB positifs au test du VIH", 0, 5, 0.2},
          {"9", "Nombre de patients TB VIH+ (nouveau et connu positif) sous ARV", 0, 6, 0.9},
          {"10", "Nombre de patients TB VIH+ (nouveau et connu positif) sous cotrimoxazole", 0, 6, 0.75},
          {"11", "Nombre de patients résistants à la Rifampicine qui ont commencés un traitement de deuxième ligne",
           0.012},
          {"12", "Nombre d'enfants contacts patients sous traitement préventif", 0.05}}},
        {"rma_morbidity_more", "rma_i", "RMA2026_5.1_", "age2", F::monthly, S::rains, "",
         {{"12", "Cons_Diabete", 0.35},
          {"13", "Cons_Lesions traumatiques", 0.9},
          {"14", "Cons_Anemies nutritionnelles", 0.5},
          {"15", "Cons_Fievre typhoide", 0.6},
          {"16", "Cons_Infections dont le mode de transmission est essentiellement sexuel", 0.7},
          {"17", "Cons_Maladies de l'oesophage, de l'estomac et du duodenum", 0.8},
          {"18", "Hospi_Maladies diarrheiques", 0.12},
          {"19", "Hospi_Anemies nutritionnelles", 0.06},
          {"20", "Hospi_Maladies hypertensives", 0.05},
          {"21", "Deces_Affections aigues des voies respiratoires inferieures", 0.045},
          {"22", "Deces_Tuberculose", 0.035},
          {"23", "Deces_Anemies nutritionnelles", 0.035}}},
        {"rma_programme_deaths", "rma_i", "RMA2026_5.8_", "default", F::monthly, S::flat, "",
         {{"1", "Nombre de décès de patients hypertendus", 0.025},
          {"2", "Nombre de décès d'insuffisance cardiaque", 0.025}}},
        // The older form's all-cause deaths, which facilities still fill:
        // more deaths recorded than any cause explains.
        {"rma_deaths_old_form", "rma_i", "RMA2024_2.1_", "default", F::monthly, S::flat, "",
         {{"7", "Nombre total de décès enregistrés au cours du mois", 0.3}}},
    };
}

// One description per element family. Element names follow the ministry's
// forms: the form-version prefix, the section and line number, a point and
// the French text of the line. The immunisation sections kept the 2024
// numbering for most lines.
std::vector<Family> make_families() {
    std::vector<Family> all{
        // Monthly activity report I: attendance, morbidity, malaria,
        // essential medicines, finance and staff.
        {"rma_attendance", "rma_i", "RMA2026_2.1_", "age2", F::monthly, S::flat, "",
         {{"1", "Nombre total de consultations", 38.0},
          {"2", "Nombre total de personnes hospitalisées", 0, 0, 0.05},
          {"3", "Nombre de nouveaux cas", 0, 0, 0.8},
          {"7", "Nombre total de décès survenus dans la fosa", 0, 1, 0.025}}},
        // The causes are named as the district report's cause table names
        // them; renamed lines keep the UIDs of their earlier names
        // (respiratory infections, diarrhoea, pneumonia, malnutrition), and
        // so their values.
        {"rma_morbidity", "rma_i", "RMA2026_5.1_", "age2", F::monthly, S::rains, "",
         {{"1", "Cons_Paludisme", 6.5},
          {"2", "Cons_Affections aigues des voies respiratoires superieures", 5.2, -1, 0, "NFQtMFw29J7"},
          {"3", "Cons_Maladies diarrheiques", 3.1, -1, 0, "fQgGA5UKDlo"},
          {"4", "Cons_Affections aigues des voies respiratoires inferieures", 2.4, -1, 0, "eYb2UIKhGCT"},
          {"5", "Cons_Maladies hypertensives", 1.1},
          {"6", "Cons_Tuberculose", 0.08},
          {"7", "Cons_Malnutrition", 0.4, -1, 0, "EfnLAZxBBM0"},
          {"8", "Hospi_Paludisme", 0.9},
          {"9", "Hospi_Affections aigues des voies respiratoires inferieures", 0, 3, 0.08, "SjYEhTkfw7U"},
          {"10", "Deces_Paludisme", 0, 7, 0.03},
          {"11", "Deces_Maladies hypertensives", 0, 4, 0.01}}},
        {"rma_malaria", "rma_i", "RMA2026_6.1_", "malaria", F::monthly, S::malaria, "",
         {{"1", "Nombre de cas suspects de paludisme", 14.0},
          {"2", "Nombre de cas suspects testés (TDR ou GE)", 0, 0, 0.93},
          {"3", "Nombre de cas de paludisme confirmés", 0, 1, 0.55},
          {"4", "Nombre de cas de paludisme simple traités par ACT", 0, 2, 0.92},
          {"5", "Nombre de cas de paludisme grave", 0, 2, 0.07},
          {"6", "Nombre de décès dus au paludisme", 0, 4, 0.02}}},
        {"rma_malaria_prevention", "rma_i", "RMA2026_6.2_", "default", F::monthly, S::flat, "",
         {{"1", "Nombre de MILDA distribuées en routine", 2.6},
          {"2", "Nombre de TDR utilisés", 11.5}}},
        {"rma_medicines", "rma_i", "RMA2026_7.5_", "default", F::monthly, S::flat, "",
         {{"1", "ACT_Nombre de jours de rupture", 0.4},
          {"2", "Amoxicilline_Nombre de jours de rupture", 0.6},
          {"3", "SRO-Zinc_Nombre de jours de rupture", 0.5},
          {"4", "TDR_Nombre de jours de rupture", 0.3},
          {"5", "Ocytocine_Nombre de jours de rupture", 0.4}},
         true},
        // Revenue and expenditure under the form's own line names; they keep
        // the UIDs (and so the values) of their earlier names
        // ("Recettes_Consultations", "Dépenses_Personnel", ...).
        {"rma_revenue", "rma_i", "RMA2026_8.4.1_", "default", F::monthly, S::flat, "",
         {{"1", "Consultations", 21000.0, -1, 0, "JNrRoCI4Vku"},
          {"2", "Pharmacie", 46000.0, -1, 0, "gw7L3M1xo0X"},
          {"3", "Hospitalisation", 9000.0, -1, 0, "B3td2oUAadS"}}},
        {"rma_expenditure", "rma_i", "RMA2026_8.4.2_", "default", F::monthly, S::flat, "",
         {{"1", "Salaires payé par la FOSA", 30000.0, -1, 0, "E9mp2Di6Wam"},
          {"2", "Médicament et réactifs de laboratoires", 38000.0, -1, 0, "gVmn4ZRlnkd"},
          {"3", "Fonctionnement (Eau, électricité, Fournitures et petits matériels, …)", 7000.0, -1, 0,
           "FB61DL7nvHB"}}},
        // Staff in post per category, named as the district tool's staff
        // table names them.
        {"rma_staff", "rma_i", "RMA2026_9.1_", "staff", F::monthly, S::flat, "",
         {{"1", "Medecin generaliste", 0.3},
          {"2", "Medecin specialiste", 0.05},
          {"3", "Pharmacien", 0.08},
          {"4", "Chirurgiens-dentistes", 0.03},
          {"5", "Sage-femme / maïeuticien", 0.9},
          {"6", "Kinésie thérapeute", 0.04},
          {"7", "Infirmier Diplome d'Etat (IDE) generaliste/infirmier principal", 1.6},
          {"8", "Infirmier Superieur", 0.4},
          {"9", "Infirmier Diplome d'Etat (IDE) Specialise", 0.2},
          {"10", "Technicien Medico Sanitaire (TMS)", 0.7},
          {"11", "Aides soignants", 2.4},
          {"12", "Agent Technique Medico Sanitaire (ATMS)", 1.2}},
         true},
        // Monthly activity report III: routine immunisation.
        // The session and talk lines keep the UIDs of their earlier names
        // ("Nombre de séances de ...", "Nombre de causeries éducatives en
        // stratégie ..."), and so their values.
        {"rma_epi_activity", "rma_iii", "RMA2024_4.1_", "activity", F::monthly, S::flat, "",
         {{"1", "Nombre de séance de vaccination en stratégie fixe", 8.0, -1, 0, "RlTZBzyKdV0"},
          {"2", "Nombre de séance de vaccination en stratégie avancée", 4.0, -1, 0, "LvpDgb6VvyZ"}},
         true},
        // The talks, under the same family key: one more option for the
        // people reached.
        {"rma_epi_activity", "rma_iii", "RMA2024_4.1_", "talks", F::monthly, S::flat, "",
         {{"3", "Nombre de Causeries Educatives en séance de vaccination (stratégie fixe)", 4.0, -1, 0, "zRySysZZYor"},
          {"4", "Nombre de Causeries Educatives en séance de vaccination (stratégie avancée)", 2.0, -1, 0,
           "KOPgGr5GRe3"}},
         true},
        {"rma_epi_defaulters", "rma_iii", "RMA2024_4.1_", "tracing_planned", F::monthly, S::flat, "",
         {{"5", "Nombre d'enfants perdus de vue (0-11 mois)", 1.6},
          {"9", "Nombre d'enfants perdus de vue (12-23 mois)", 0.9}},
         true},
        {"rma_epi", "rma_iii", "RMA2024_4.2_", "epi", F::monthly, S::flat, "",
         // Renamed lines keep the UIDs of their earlier names (BCG, HepB0,
         // the VPI and PCV-13 doses, RR1, yellow fever), and so their values.
         {{"23", "Nombre d'enfants ayant reçu le vaccin BCG (BCG)", 3.3, -1, 0, "DqwQHxQY6De"},
          // The hepatitis B birth dose goes to the babies of positive
          // mothers only: a small share of BCG.
          {"24", "Nombre d'enfants ayant reçu le vaccin HepB0 (HepB0)", 0, 0, 0.06, "xvWKM65ktm6"},
          {"25", "Nombre d'enfants vaccinés (VPO0)", 2.8},
          {"26", "Nombre d'enfants vaccinés (vaccin VPO1)", 3.1},
          {"27", "Nombre d'enfants vaccinés (vaccin VPO2)", 3.0},
          {"28", "Nombre d'enfants vaccinés (vaccin VPO3)", 2.85},
          {"29", "Nombre d'enfants vaccinés (vaccin VPI 1)", 2.9, -1, 0, "dYDt6eMd384"},
          {"30", "Nombre d'enfants vaccinés (vaccin VPI 2)", 2.4, -1, 0, "qtAgaMv6ak7"},
          {"31", "Nombre d'enfants vaccinés (RTS,S 1)", 1.7},
          {"32", "Nombre d'enfants vaccinés (RTS,S 2)", 1.5},
          {"33", "Nombre d'enfants vaccinés (RTS,S 3)", 1.3},
          {"34", "Nombre d'enfants vaccinés (Penta 1)", 3.15},
          {"35", "Nombre d'enfants vaccinés (Penta 2)", 3.0},
          {"36", "Nombre d'enfants vaccinés (Penta 3)", 2.9},
          {"37", "Nombre d'enfants vaccinés (PCV-13-1)", 3.1, -1, 0, "WBcjL7kFiMu"},
          {"38", "Nombre d'enfants vaccinés (PCV-13-2)", 3.0, -1, 0, "GvVQNSl6DzZ"},
          {"39", "Nombre d'enfants vaccinés (PCV-13-3)", 2.85, -1, 0, "CorS33kvJfF"},
          {"40", "Nombre d'enfants vaccinés (Rota 1)", 3.05},
          {"41", "Nombre d'enfants vaccinés (Rota 2)", 2.9},
          {"42", "Nombre d'enfants vaccinés (Rota 3)", 2.6},
          {"43", "Nombre d'enfants ayant reçu la 1ère dose de vaccin contre la Rougeole-Rubéole (RR1)", 2.8, -1, 0,
           "HvKvxTghvuw"},
          {"44", "Nombre d'enfants vaccinés contre la fièvre jaune (VAA)", 2.75, -1, 0, "XgvuBtw83Wf"}}},
        {"rma_epi_2y", "rma_iii", "RMA2024_4.3_", "epi_2y", F::monthly, S::flat, "",
         {{"51", "Nombre d'enfants ayant reçu la 2ème dose de vaccin contre la Rougeole-Rubéole (RR2)", 2.2, -1, 0,
           "MgRmET0pztt"}}},
        {"rma_epi_2026", "rma_iii", "RMA2026_4.3_", "epi_2y", F::monthly, S::flat, "",
         {{"59", "Nombre d'enfants vaccinés (RTS,S 4)", 0.9}}},
        {"rma_hpv", "rma_iii", "RMA2026_4.4_", "default", F::monthly, S::flat, "",
         {{"60", "Filles de 9 ans vaccinées contre le VPH en stratégie fixe", 0.9},
          {"61", "Garçons de 9 ans vaccinés contre le VPH en stratégie fixe", 0.5}}},
        {"rma_td", "rma_iii", "RMA2026_4.5_", "strategy", F::monthly, S::flat, "",
         {{"64", "Femmes enceintes vaccinées (Td1)", 2.0},
          {"65", "Femmes enceintes ayant reçu la 2nde dose de Tétanos Diphterie (Td2)", 1.7, -1, 0, "OdhPFm2bOjh"},
          {"66", "Femmes vaccinées (Td3)", 0.7},
          {"67", "Femmes vaccinées (Td4)", 0.4},
          {"68", "Femmes vaccinées (Td5)", 0.2}}},
        {"rma_cold_chain", "rma_iii", "RMA2024_4.7_", "default", F::monthly, S::flat, "",
         {{"72", "Nombre de réfrigérateurs fonctionnels", 1.0},
          {"73", "Température minimale relevée", 3.2},
          {"74", "Température maximale relevée", 7.1},
          {"75", "Nombre d'alarmes de température basse", 0.2},
          {"76", "Nombre d'alarmes de température haute", 0.3},
          {"77", "Nombre de boîtes de sécurité utilisées", 2.0},
          {"78", "Nombre de boîtes de sécurité détruites", 0, 5, 0.9}},
         true},
        {"rma_aefi", "rma_iii", "RMA2024_4.8_", "aefi", F::monthly, S::flat, "",
         {{"1", "Nombre de MAPI notifiées après BCG", 0.01},
          {"2", "Nombre de MAPI notifiées après le pentavalent", 0.02},
          {"6", "Nombre de MAPI notifiées après RR", 0.01}}},
        // The receipts of each vaccine: its doses given and those lost in
        // opened vials (the stock cards, exports.cpp).
        {"rma_vaccine_stock", "rma_iii", "RMA2024_7.3_", "stock", F::monthly, S::flat, "",
         {{"1", "B.C.G", 9.0},
          {"2", "VPO", 23.0},
          {"4", "DTC-HepB-Hib", 17.0},
          {"5", "PNEUMO", 16.0},
          {"6", "Rota", 15.0},
          {"8", "RR", 12.0},
          {"9", "VAA", 6.5}}},
        // Immunisation management (vaccine management dataset).
        {"gas_pev", "gas_pev", "PEV_GAS_DS.", "default", F::monthly, S::flat, "",
         {{"", "Nombre d'alarmes Basses", 0.2},
          {"", "Nombre d'alarmes Temp hautes", 0.3},
          {"", "Nombre d'équipements de chaîne du froid fonctionnels", 1.1},
          {"", "Température minimale", 3.1},
          {"", "Température maximale", 7.3},
          {"", "Doses de vaccins reçues", 180.0},
          {"", "Doses de vaccins utilisées", 0, 5, 0.9}},
         true},
        // Population estimates, one value a facility and year; the rate is
        // the share of the catchment in per mille.
        {"population", "population", "Population_", "default", F::yearly, S::flat, "",
         // The district tool's demographic bands are named as the
         // ministry's population dataset names them. "Femmes enceintes
         // attendues" keeps its UID, and the definitions that read
         // "Population_Femmes enceintes" still find it; "12-23 mois" stays
         // for the EPI definitions, which do not read its "enfants" twin.
         {{"", "Totale (les deux sexe)", 1000.0},
          {"", "LiveBirths (Naissance vivante)", 40.5},
          {"", "0-11 mois", 37.8},
          {"", "12-23 mois", 36.0},
          {"", "Femmes enceintes attendues", 42.0, -1, 0, "Pf8WPjdQAwc"},
          {"", "Femmes en Age de Procreer (FAP 15-49 ans)", 228.0, -1, 0, "Nh5ELRG04pQ"},
          {"", "Filles de 9 ans", 13.5},
          {"", "enfants 0-59 mois", 172.0},
          {"", "enfants 12-23 mois", 36.0}}},
        // Weekly surveillance (MAPE) and its laboratory confirmation.
        {"mape", "mape_weekly", "MAPE_", "age2", F::weekly, S::malaria, "",
         {{"", "Paludisme_Cas suspects", 3.2},
          {"", "Paludisme_Cas confirmés", 0, 0, 0.55},
          {"", "Rougeole_Cas suspects", 0.02},
          {"", "Choléra_Cas suspects", 0.01},
          {"", "Paralysie flasque aiguë_Cas", 0.002},
          {"", "Décès_Paludisme", 0, 1, 0.01}}},
        {"mape_lab", "mape_confirmation", "MAPE_Confirmation_", "default", F::weekly, S::malaria, "",
         {{"", "Paludisme_TDR réalisés", 3.0},
          {"", "Paludisme_TDR positifs", 0, 0, 0.52}}},
    };
    for (auto& fam : malaria_form::families()) all.push_back(std::move(fam));
    for (auto& fam : rh_families()) all.push_back(std::move(fam));
    // The monthly report's total of facility deliveries, the line the district
    // tool's coverage table reads; the register sets it to the assisted
    // deliveries (rh_register.cpp). Not a reproductive-health review line.
    all.push_back({"rma_delivery_total", "rma_ii", "RMA2026_3.1.2_", "default", F::monthly, S::flat, "",
                   {{"4", "Nombre total d'accouchements effectues dans la formation sanitaire", 2.9}}});
    // The bed-net mass campaign, one report a distribution point and year:
    // households counted and served, nets handed out, people covered. No
    // review reads it; the district health report's full fetch carries it.
    all.push_back({"camp_llin", "camp_llin", "CAMP2026_1_", "default", F::yearly, S::flat, "",
                   {{"1", "Ménages dénombrés lors du recensement", 190.0},
                    {"2", "Ménages servis au site de distribution", 0, 0, 0.94},
                    {"3", "Moustiquaires imprégnées remises aux ménages", 0, 1, 1.8},
                    {"4", "Personnes couvertes par les moustiquaires remises", 0, 2, 1.85}}});
    // The TB programme's treatment cohort, reported each quarter by the
    // diagnostic and treatment centres (hospitals and medical centres):
    // the cases registered and their outcomes.
    all.push_back({"pnlt_cohort", "pnlt_cohort", "PNLT2026_C_", "sex", F::quarterly, S::flat, "hospital",
                   {{"1", "Cas de tuberculose toutes formes enregistrés", 1.2},
                    {"2", "Cohorte_Guéris", 0, 0, 0.62},
                    {"3", "Cohorte_Traitement terminé", 0, 0, 0.2},
                    {"4", "Cohorte_Échec thérapeutique", 0, 0, 0.03},
                    {"5", "Cohorte_Décédés en cours de traitement", 0, 0, 0.05},
                    {"6", "Cohorte_Traitement interrompu", 0, 0, 0.06}}});
    // The weekly form's district-summary lines, suspected cases and deaths
    // of each notifiable disease (blanks of the disease written as "_"),
    // which the district activity report's surveillance table reads. Zeros
    // are not stored: most weeks of most diseases have none. Malaria deaths
    // have no summary line: the weekly malaria-deaths indicator takes every
    // element named Décès_Paludisme, and the form's own line is counted
    // already.
    all.push_back({"mape_ds_palu", "mape_weekly", "MAPE16_DS_", "default", F::weekly, S::malaria, "",
                   {{"", "Cas_Paludisme", 3.0}},
                   false, false, 0, 0, false, true});
    all.push_back({"mape_ds", "mape_weekly", "MAPE16_DS_", "default", F::weekly, S::flat, "",
                   {{"", "Cas_Fièvres_typhoides", 0.1},
                    {"", "Décès_Fièvres_typhoides", 0, 0, 0.002},
                    {"", "Cas_Syndrome_grippal", 0.3},
                    {"", "Décès_Syndrome_grippal", 0, 2, 0.001},
                    {"", "Cas_Diarrhée_avec_deshydration", 0.15},
                    {"", "Décès_Diarrhée_avec_deshydration", 0, 4, 0.004},
                    {"", "Cas_Diarrhée_sanglante", 0.05},
                    {"", "Décès_Diarrhée_sanglante", 0, 6, 0.003},
                    {"", "Cas_Morsures_de_chien", 0.03},
                    {"", "Cas_Morsures_de_serpent", 0.02},
                    {"", "Décès_Morsures_de_serpent", 0, 9, 0.02},
                    {"", "Cas_SRAS", 0.02},
                    {"", "Décès_SRAS", 0, 11, 0.03},
                    {"", "Cas_COVID19", 0.01},
                    {"", "Décès_COVID19", 0, 13, 0.02},
                    {"", "Cas_Rougeole", 0.02},
                    {"", "Décès_Rougeole", 0, 15, 0.01},
                    {"", "Cas_Fièvres_Jaune", 0.003},
                    {"", "Décès_Fièvres_Jaune", 0, 17, 0.05},
                    {"", "Cas_PFA", 0.002},
                    {"", "Cas_Envenimation", 0.01},
                    {"", "Décès_Envenimation", 0, 20, 0.02},
                    {"", "Cas_Dengue", 0.005},
                    {"", "Décès_Dengue", 0, 22, 0.01},
                    {"", "Cas_Choléra", 0.01},
                    {"", "Décès_Choléra", 0, 24, 0.03},
                    {"", "Cas_Méningite", 0.005},
                    {"", "Décès_Méningite", 0, 26, 0.08},
                    {"", "Cas_Tétanos_néonatal", 0.001},
                    {"", "Décès_Tétanos_néonatal", 0, 28, 0.3},
                    {"", "Cas_Coqueluche", 0.004},
                    {"", "Décès_Coqueluche", 0, 30, 0.01},
                    {"", "Cas_Monkey_pox", 0.002},
                    {"", "Décès_Monkey_pox", 0, 32, 0.01},
                    {"", "Cas_Ulcère_de_Buruli", 0.001},
                    {"", "Cas_Lèpre", 0.001},
                    {"", "Cas_Pian", 0.002},
                    // A maternal-event tracker the weekly form carries beside the diseases.
                    {"", "Cas_Accouchements", 0.6}},
                   false, false, 0, 0, false, true});
    // The bed-net campaign's own lines (MILDA: the long-lasting nets), as
    // the district activity report's campaign section finds them.
    all.push_back({"camp_milda", "camp_llin", "CAMP_MILDA_", "default", F::yearly, S::flat, "",
                   {{"", "Ménages dénombrés", 190.0},
                    {"", "MILDA distribuées aux ménages", 0, 0, 1.8},
                    {"", "Personnes couvertes par les MILDA", 0, 1, 1.85}}});
    // The TB programme's cohort report (PNLT 4.2): the cases registered a
    // quarter, and their treatment outcomes by outcome combination.
    all.push_back({"pnlt_42_cohort", "pnlt_cohort", "PNLT_4.2_TB_R_", "default", F::quarterly, S::flat, "hospital",
                   {{"", "Cohorte_Nouveaux cas confirmés bactériologiquement", 0.7},
                    {"", "Cohorte_Nouveaux cas diagnostiqués cliniquement", 0.35},
                    {"", "Cohorte_Cas extrapulmonaires", 0.15}}});
    // The cohort registered in a year is evaluated the year after: the
    // current year's cohort report carries nothing yet.
    all.back().until_month = 202512;
    all.push_back({"pnlt_42_results", "pnlt_cohort", "PNLT_4.2_TB_R_", "tb_outcome", F::quarterly, S::flat, "hospital",
                   {{"", "Résultats_Nouveaux cas confirmés bactériologiquement", 0.68},
                    {"", "Résultats_Nouveaux cas diagnostiqués cliniquement", 0.34},
                    {"", "Résultats_Cas extrapulmonaires", 0.15}}});
    all.back().until_month = 202512;
    for (auto& fam : epi_families()) all.push_back(std::move(fam));
    // The monthly report's TB line of patients put on treatment, which the
    // district activity report follows over the years. Appended last: no
    // earlier element moves.
    all.push_back({"rma_tb_treatment", "rma_i", "RMA2026_5.6_", "default", F::monthly, S::flat, "",
                   {{"1", "Nombre de patients TB mis sous traitement", 0.06}}});
    for (auto& fam : hiv_ncd_families()) all.push_back(std::move(fam));
    for (auto& fam : tb_and_causes_families()) all.push_back(std::move(fam));
    // Relapses join the cohort report's confirmed cases, so that the
    // registered cohort holds the cases whose outcomes it reports.
    all.push_back({"pnlt_42_relapses", "pnlt_cohort", "PNLT_4.2_TB_R_", "default", F::quarterly, S::flat, "hospital",
                   {{"", "Cohorte_Rechutes (cas confirmés bactériologiquement)", 0.35}}});
    all.back().until_month = 202512;
    for (auto& fam : finance_families()) all.push_back(std::move(fam));
    for (auto& fam : resource_families()) all.push_back(std::move(fam));
    for (auto& fam : regional_families()) all.push_back(std::move(fam));
    return all;
}

// Seasonal factor in per mille by calendar month (January first): malaria
// peaks with the long rains, diarrhoea and respiratory infections a little
// earlier.
constexpr int SEASON_MALARIA[12] = {760, 640, 620, 720, 900, 1080, 1280, 1430, 1480, 1330, 1000, 820};
constexpr int SEASON_RAINS[12] = {880, 820, 860, 980, 1120, 1200, 1220, 1160, 1080, 980, 900, 860};

}  // namespace

int season_factor(Season s, int month) {
    switch (s) {
        case Season::malaria: return SEASON_MALARIA[(month - 1) % 12];
        case Season::rains: return SEASON_RAINS[(month - 1) % 12];
        case Season::flat: break;
    }
    return 1000;
}

bool carried_in(const Family& family, int month) {
    if (family.no_data) return false;
    if (family.from_month && month < family.from_month) return false;
    if (family.until_month && month > family.until_month) return false;
    return true;
}

const std::vector<Family>& families() {
    static const std::vector<Family> all = make_families();
    return all;
}

const std::vector<Dataset>& datasets() {
    static const std::vector<Dataset> all = [] {
        static constexpr std::pair<std::string_view, std::string_view> names[] = {
            {"rma_i", "RMA I - Rapport mensuel d'activités (consultations et paludisme)"},
            {"rma_ii", "RMA II - Rapport mensuel d'activités (santé de la reproduction)"},
            {"rma_iii", "RMA III - Rapport mensuel d'activités (vaccination)"},
            {"gas_pev", "GAS PEV - Gestion des vaccins et de la logistique"},
            {"mape_weekly", "MAPE - Surveillance hebdomadaire"},
            {"mape_confirmation", "MAPE - Confirmation hebdomadaire"},
            {"mape_monthly", "MAPE - Synthèse mensuelle"},
            {"routine_immunisation", "PEV de routine - Synthèse"},
            {"population", "Population cible"},
            {"rta_ssd", "RTA SSD - Rapport trimestriel des districts"},
        };
        std::vector<Dataset> out;
        for (const auto& ds : ref::DATASETS) {
            std::string_view name = ds.key;
            for (const auto& [k, v] : names)
                if (k == ds.key) name = v;
            out.push_back({ds.key, ds.uid, name});
        }
        out.push_back({"camp_llin", fetch_all::CAMPAIGN_DATASETS[0], "CAMP MILDA - Distribution de masse des moustiquaires"});
        out.push_back({"pnlt_cohort", fetch_all::PNLT_DATASETS[0], "PNLT - Cohortes trimestrielles de traitement de la tuberculose"});
        out.push_back({"camp_ntd_lf", fetch_all::CAMPAIGN_DATASETS[2], "MTN - Traitement de masse de la filariose lymphatique"});
        out.push_back({"camp_ntd_sth", fetch_all::CAMPAIGN_DATASETS[5], "MTN - Déparasitage de masse (géohelminthiases)"});
        return out;
    }();
    return all;
}

std::string_view dataset_key(std::string_view uid) {
    for (const auto& d : datasets())
        if (d.uid == uid) return d.key;
    return {};
}

const std::vector<ComboSet>& combo_sets() {
    static const std::vector<ComboSet> all = make_combo_sets();
    return all;
}

std::string uid_for(std::string_view kind, std::string_view name) {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr char alnum[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uint64_t state = fnv1a(name, fnv1a(kind));
    std::string uid;
    uid.push_back(letters[splitmix64(state) % 52]);
    while (uid.size() < 11) uid.push_back(alnum[splitmix64(state) % 62]);
    return uid;
}

std::optional<std::size_t> Catalogue::find(std::string_view family, std::string_view code) const {
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto& e = elements[i];
        if (e.family->key == family && e.family->lines[e.line].code == code) return i;
    }
    return std::nullopt;
}

namespace {

Catalogue build_catalogue() {
    Catalogue cat;
    std::map<std::string, std::size_t> combo_index;
    std::set<std::string> uids;
    auto add_combo = [&](std::string_view name) {
        auto it = combo_index.find(std::string(name));
        if (it != combo_index.end()) return it->second;
        Combo c{std::string(name), name == "default" ? std::string(DEFAULT_COMBO_UID) : uid_for("coc", name)};
        if (!uids.insert(c.uid).second) throw std::logic_error("sample catalogue: UID collision " + c.uid);
        cat.combos.push_back(c);
        combo_index.emplace(std::string(name), cat.combos.size() - 1);
        return cat.combos.size() - 1;
    };
    cat.default_combo = add_combo("default");
    for (const auto& set : combo_sets())
        for (const auto& c : set.combos) add_combo(c.name);

    for (const auto& fam : families()) {
        const ComboSet* set = nullptr;
        for (const auto& s : combo_sets())
            if (s.key == fam.combo_set) set = &s;
        if (!set) throw std::logic_error("sample catalogue: unknown combination set " + std::string(fam.combo_set));
        const std::size_t first = cat.elements.size();
        for (std::size_t i = 0; i < fam.lines.size(); ++i) {
            const Line& line = fam.lines[i];
            Element e;
            e.name = std::string(fam.prefix) + std::string(line.code) + (line.code.empty() ? "" : ".") +
                     std::string(line.label);
            // The total population keeps the UID the district tool and the
            // malaria review know it by; the RH lines carry the self-test's.
            e.uid = !line.uid.empty()                                 ? std::string(line.uid)
                    : e.name == "Population_Totale (les deux sexe)" ? std::string(TOTAL_POPULATION_UID)
                                                                      : uid_for("de", e.name);
            if (!uids.insert(e.uid).second) throw std::logic_error("sample catalogue: UID collision " + e.uid);
            e.code = std::string(fam.key) + "_" + (line.code.empty() ? std::to_string(i + 1) : std::string(line.code));
            e.family = &fam;
            e.line = i;
            e.parent = line.parent < 0 ? -1 : static_cast<int>(first) + line.parent;
            for (const auto& c : set->combos) {
                e.combos.push_back(combo_index.at(std::string(c.name)));
                e.shares.push_back(c.share);
            }
            cat.elements.push_back(std::move(e));
        }
    }
    return cat;
}

}  // namespace

const Catalogue& catalogue() {
    static const Catalogue cat = build_catalogue();
    return cat;
}

// ---------------------------------------------------------------------------
// The org-unit tree.

namespace {

// Place names of the region: two or three syllables, capitalised.
std::string place_name(Rng& rng) {
    static constexpr std::string_view first[] = {
        "Bal", "Bel", "Bor", "Cal", "Cor", "Dal", "Den", "Dor", "Fal", "Fen", "Gal", "Gor", "Hal", "Har",
        "Kel", "Kor", "Lam", "Len", "Mar", "Mel", "Mor", "Nal", "Nor", "Ol", "Pel", "Por", "Ral", "Ren",
        "Sal", "Sel", "Tal", "Tor", "Val", "Ver", "Wil", "Yal", "Ab", "Eb", "Ith", "Um"};
    static constexpr std::string_view middle[] = {"a", "e", "i", "o", "u", "an", "en", "in", "on", "ar", "er", "or"};
    static constexpr std::string_view last[] = {
        "ba", "bi", "da", "de", "do", "ga", "go", "ka", "ki", "la", "le", "lo", "ma", "mi", "na", "ne",
        "no", "ra", "re", "ro", "sa", "si", "ta", "te", "to", "va", "wa", "ya", "dan", "gal", "kon", "lin",
        "mor", "nel", "ron", "sin", "tan", "var", "vel", "win"};
    std::string n(first[rng.between(0, std::size(first) - 1)]);
    if (rng.chance(0.45)) n += middle[rng.between(0, std::size(middle) - 1)];
    n += last[rng.between(0, std::size(last) - 1)];
    return n;
}

std::string date_text(int year, int month, int day) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT00:00:00.000", year, month, day);
    return buf;
}

Tree build_tree() {
    Tree t;
    Rng rng(fnv1a("Lowmarch org-unit tree, 2026"));
    std::set<std::string> used_names;
    std::set<std::string> used_ids;
    auto unique_place = [&]() {
        for (;;) {
            std::string n = place_name(rng);
            if (used_names.insert(n).second) return n;
        }
    };
    auto add = [&](OrgUnit u) {
        if (!used_ids.insert(u.id).second) throw std::logic_error("sample tree: UID collision " + u.id);
        t.units.push_back(std::move(u));
        return static_cast<int>(t.units.size()) - 1;
    };

    OrgUnit region;
    region.id = std::string(ref::REGION_ID);
    region.name = "Region " + std::string(ref::REGION_NAME);
    region.level = ref::LEVEL_REGION;
    region.opening_date = date_text(1972, 1, 1);
    const int region_index = add(region);
    for (const auto& d : ref::DISTRICTS) used_names.insert(std::string(d.name));

    t.facilities_of_district.resize(ref::DISTRICTS.size());
    for (std::size_t di = 0; di < ref::DISTRICTS.size(); ++di) {
        const auto& d = ref::DISTRICTS[di];
        const bool client = d.name == "Dunor";
        OrgUnit du;
        du.id = std::string(d.uid);
        du.name = "District " + std::string(d.name);
        du.level = ref::LEVEL_DISTRICT;
        du.parent = region_index;
        du.district = static_cast<int>(di);
        du.opening_date = date_text(1985, 1, 1);
        const int d_index = add(du);

        // The client district is a small one; the others hold five to eight
        // health areas of five to ten facilities.
        const int areas = client ? 5 : static_cast<int>(rng.between(5, 8));
        bool hospital_done = false;
        for (int a = 0; a < areas; ++a) {
            // The first area is the district seat and carries the district's
            // name; some others are named after a part of town.
            std::string area_name;
            if (a == 0)
                area_name = std::string(d.name) + " Ville";
            else if (rng.chance(0.12))
                area_name = std::string(rng.chance(0.5) ? "Upper " : "Lower ") + unique_place();
            else
                area_name = unique_place();
            OrgUnit ha;
            ha.name = "AS " + area_name;
            ha.id = uid_for("ou", ha.name);
            ha.level = ref::LEVEL_HEALTH_AREA;
            ha.parent = d_index;
            ha.district = static_cast<int>(di);
            ha.opening_date = date_text(1990, 1, 1);
            const int ha_index = add(ha);
            t.units[ha_index].health_area = ha_index;

            const int count = client ? 6 : static_cast<int>(rng.between(5, 10));
            for (int f = 0; f < count; ++f) {
                OrgUnit fu;
                fu.level = ref::LEVEL_FACILITY;
                fu.parent = ha_index;
                fu.district = static_cast<int>(di);
                fu.health_area = ha_index;
                const std::string place = f == 0 ? area_name : unique_place();
                const double pick = rng.uniform();
                if (a == 0 && !hospital_done) {
                    fu.kind = FacilityKind::hospital;
                    fu.name = std::string(d.name) + " District Hospital";
                    hospital_done = true;
                } else if (f == 0 || pick < 0.55) {
                    fu.kind = FacilityKind::integrated;
                    fu.name = place + " Integrated Health Centre";
                } else if (pick < 0.78) {
                    fu.kind = FacilityKind::centre;
                    fu.name = place + " Health Centre";
                } else if (pick < 0.83) {
                    fu.kind = FacilityKind::medical_centre;
                    fu.name = "CMA " + place;
                } else if (pick < 0.92) {
                    fu.kind = FacilityKind::confessional;
                    static constexpr std::string_view faith[] = {"Baptist Health Centre ", "Catholic Health Centre ",
                                                                 "Sacred Heart Health Centre ", "Presbyterian Health Centre "};
                    fu.name = std::string(faith[rng.between(0, 3)]) + place;
                } else {
                    fu.kind = FacilityKind::private_clinic;
                    static constexpr std::string_view priv[] = {"Clinique ", "Polyclinic ", "Good Care Centre "};
                    fu.name = std::string(priv[rng.between(0, 2)]) + place;
                }
                fu.id = uid_for("ou", std::string(d.name) + "/" + fu.name);
                switch (fu.kind) {
                    case FacilityKind::hospital: fu.population = static_cast<int>(rng.between(9000, 16000)); break;
                    case FacilityKind::medical_centre: fu.population = static_cast<int>(rng.between(6000, 11000)); break;
                    case FacilityKind::integrated: fu.population = static_cast<int>(rng.between(2500, 9000)); break;
                    case FacilityKind::centre: fu.population = static_cast<int>(rng.between(1500, 5000)); break;
                    default: fu.population = static_cast<int>(rng.between(800, 3500)); break;
                }
                if (client) fu.population = fu.population * 2 / 5;
                fu.reliability = fu.kind == FacilityKind::private_clinic ? 0.70 + 0.2 * rng.uniform()
                                                                          : 0.86 + 0.14 * rng.uniform();
                fu.opening_date = date_text(static_cast<int>(rng.between(1975, 2015)), static_cast<int>(rng.between(1, 12)), 1);
                // About one facility in a hundred closed during the sample
                // years (never in the client district, whose figures the
                // packaged checks know).
                // Outside the client district some confessional facilities
                // carry only the abbreviation of their health network. Names
                // change after the UID is made, which keeps it.
                if (!client && fu.kind == FacilityKind::confessional) {
                    const std::uint64_t h = fnv1a(fu.id, 0x4e37);
                    if (h % 3 == 0) fu.name = std::string(h % 2 == 0 ? "LMF" : "KCS") + " Health Centre " + place;
                }
                if (!client && f > 0 && rng.chance(0.012)) {
                    const int year = static_cast<int>(rng.between(2025, 2026));
                    const int month = static_cast<int>(rng.between(1, year == 2026 ? 5 : 12));
                    fu.closed = year * 100 + month;
                    // DHIS2 marks a closed unit in its name, and a few as
                    // deleted.
                    fu.name += fnv1a(fu.id, 0xde1) % 4 == 0 ? " (del)" : " (Closed)";
                }
                const int fi = add(fu);
                t.facilities_of_district[di].push_back(fi);
            }
        }
    }
    // DHIS2 names are not unique across districts: one health area and one
    // facility of Yarrow carry the names of Hollin's (their UIDs stay their
    // own), so that nothing may tell them apart by name.
    auto district_of = [&](std::string_view name) {
        for (std::size_t i = 0; i < ref::DISTRICTS.size(); ++i)
            if (ref::DISTRICTS[i].name == name) return static_cast<int>(i);
        return -1;
    };
    const int hollin = district_of("Hollin"), yarrow = district_of("Yarrow");
    auto second_area = [&](int district) {
        int seen = 0;
        for (std::size_t i = 0; i < t.units.size(); ++i)
            if (t.units[i].level == ref::LEVEL_HEALTH_AREA && t.units[i].district == district && ++seen == 2)
                return static_cast<int>(i);
        throw std::logic_error("sample tree: a district without a second area");
    };
    t.units[second_area(yarrow)].name = t.units[second_area(hollin)].name;
    t.units[t.facilities_of_district[yarrow][3]].name = t.units[t.facilities_of_district[hollin][3]].name;
    return t;
}

// At most 50 bytes, cut before a character, as DHIS2's short names are.
std::string short_name(const std::string& name) {
    if (name.size() <= 50) return name;
    std::size_t n = 50;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    return name.substr(0, n);
}

std::string path_of(const Tree& t, int index) {
    std::vector<int> chain;
    for (int i = index; i >= 0; i = t.units[i].parent) chain.push_back(i);
    std::string p;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p += "/" + t.units[*it].id;
    return p;
}

}  // namespace

const Tree& tree() {
    static const Tree t = build_tree();
    return t;
}

// ---------------------------------------------------------------------------
// The metadata documents.

nlohmann::ordered_json elements_document() {
    const auto& cat = catalogue();
    auto out = nlohmann::ordered_json::array();
    for (const auto& e : cat.elements) {
        const ComboSet* set = nullptr;
        for (const auto& s : combo_sets())
            if (s.key == e.family->combo_set) set = &s;
        nlohmann::ordered_json j;
        j["id"] = e.uid;
        j["name"] = e.name;
        j["shortName"] = short_name(e.name);
        j["code"] = e.code;
        j["valueType"] = "INTEGER_ZERO_OR_POSITIVE";
        j["aggregationType"] = e.family->dataset == "population" ? "AVERAGE" : "SUM";
        j["domainType"] = "AGGREGATE";
        j["categoryCombo"] = {{"id", set->key == "default" ? std::string("bjDvmb4bfuf") : uid_for("cc", set->key)}};
        out.push_back(std::move(j));
    }
    return out;
}

nlohmann::ordered_json bundle_document() {
    const auto& cat = catalogue();
    nlohmann::ordered_json doc;
    auto combos = nlohmann::ordered_json::array();
    for (const auto& c : cat.combos) combos.push_back({{"id", c.uid}, {"name", c.name}});
    doc["categoryOptionCombos"] = std::move(combos);

    auto ccs = nlohmann::ordered_json::array();
    for (const auto& s : combo_sets()) {
        nlohmann::ordered_json cc;
        cc["id"] = s.key == "default" ? std::string("bjDvmb4bfuf") : uid_for("cc", s.key);
        cc["name"] = s.name;
        auto members = nlohmann::ordered_json::array();
        for (const auto& c : s.combos)
            for (const auto& combo : cat.combos)
                if (combo.name == c.name) members.push_back({{"id", combo.uid}});
        cc["categoryOptionCombos"] = std::move(members);
        ccs.push_back(std::move(cc));
    }
    doc["categoryCombos"] = std::move(ccs);

    auto sets = nlohmann::ordered_json::array();
    for (const auto& ds : datasets()) {
        nlohmann::ordered_json j;
        j["id"] = std::string(ds.uid);
        j["name"] = std::string(ds.name);
        std::string period = "Monthly";
        auto elements = nlohmann::ordered_json::array();
        for (const auto& e : cat.elements) {
            if (e.family->dataset != ds.key) continue;
            elements.push_back({{"dataElement", {{"id", e.uid}}}});
            if (e.family->frequency == Frequency::weekly) period = "Weekly";
            if (e.family->frequency == Frequency::quarterly) period = "Quarterly";
            if (e.family->frequency == Frequency::yearly) period = "Yearly";
        }
        if (ds.key == "rta_ssd") period = "Quarterly";
        j["periodType"] = period;
        j["dataSetElements"] = std::move(elements);
        sets.push_back(std::move(j));
    }
    doc["dataSets"] = std::move(sets);
    return doc;
}

nlohmann::ordered_json tree_document() {
    const auto& t = tree();
    auto out = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < t.units.size(); ++i) {
        const auto& u = t.units[i];
        nlohmann::ordered_json j;
        j["id"] = u.id;
        j["name"] = u.name;
        j["shortName"] = short_name(u.name);
        j["level"] = u.level;
        if (u.parent >= 0) j["parent"] = {{"id", t.units[u.parent].id}};
        j["path"] = path_of(t, static_cast<int>(i));
        j["openingDate"] = u.opening_date;
        if (u.closed) j["closedDate"] = date_text(*u.closed / 100, *u.closed % 100, 1);
        out.push_back(std::move(j));
    }
    return out;
}

std::string document_text(const nlohmann::ordered_json& doc) { return doc.dump(1) + "\n"; }

}  // namespace corvane::sample
