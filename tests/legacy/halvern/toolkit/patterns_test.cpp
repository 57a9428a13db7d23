// The element-name patterns of the district report, family by family:
// names each must find and must not find (accents, capitals, both
// apostrophes, the look-behind, the case-sensitive prefixes matched at the
// start of the name, the category patterns).
#include <gtest/gtest.h>

#include <string>

#include "base/regex.hpp"
#include "legacy/halvern/toolkit/patterns.hpp"
#include "legacy/halvern/toolkit/report_tools.hpp"

namespace halvern = corvane::legacy::halvern;
namespace report = corvane::legacy::halvern::report;
using corvane::base::Regex;

namespace {

using Getter = const Regex& (*)();

// Each row holds the accessor function, not a Regex, so building a table fetches no pattern; the
// helpers call `rx()` when they reach the row. Rows are filled by position: pattern, name, then
// whether the pattern must be found in that name.
struct Case {
    Getter rx;
    std::string name;
    bool found;
};

// Every pattern is searched anywhere in the name unless its reader says
// otherwise; the anchored ones have their own table below.
void expect_search(const std::vector<Case>& cases) {
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch. A failure is
    // reported at this shared line whichever table it came from, so the pattern text and the name
    // in the message are what identify the row.
    for (const auto& c : cases)
        EXPECT_EQ(c.rx().contains(c.name), c.found) << c.rx().pattern() << "  in  " << c.name;
}

// Uses `match`, which has to succeed from the first character, where `expect_search` uses
// `contains`. A name such as "Total RMA2026_8.4.1_1.Recettes" tells the two apart: the form code
// is in it, but not at the start, so it must be refused here.
void expect_at_start(const std::vector<Case>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(c.rx().match(c.name).has_value(), c.found) << c.rx().pattern() << "  at  " << c.name;
}

// One indicator entry with its facility values, in the order given.
report::Json entry(const std::string& element, const std::string& category,
                   const std::vector<std::pair<std::string, double>>& facilities) {
    // "facilities" starts as an empty object, so an entry given no facilities still carries an
    // object there and a total of 0. The total written here is a placeholder until the loop has
    // added up the values.
    report::Json e = {{"element", element}, {"category", category}, {"total", 0.0}, {"facilities", report::Json::object()}};
    double total = 0;
    // Facility names must differ within one entry: the object keeps one value per key, while the
    // total adds every pair in the list. With {"A", 10} and {"B", 4} the entry holds A=10 and B=4
    // and the total becomes 14.
    for (const auto& [name, v] : facilities) {
        e["facilities"][name] = v;
        total += v;
    }
    e["total"] = total;
    return e;
}

// Copies the map into a vector in its iteration order, so that comparing with a literal list
// checks the order of the facilities as well as their values.
std::vector<std::pair<std::string, double>> items(const report::FacilityMap& map) {
    std::vector<std::pair<std::string, double>> out;
    for (const auto& [name, v] : map) out.emplace_back(name, v);
    return out;
}

// The unit is a string because an accented letter such as "é" takes more than one byte in UTF-8
// and does not fit a single char. A count of zero or less gives an empty string.
std::string repeat(const std::string& unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += unit;
    return out;
}

}  // namespace

TEST(HalvernPatterns, AntenatalLines) {
    using namespace halvern;
    // The first-visit line must not be taken for the fourth visit, hence the CPN1 name that
    // ANC4_RX has to refuse. Accent handling differs from pattern to pattern: ANC_TOTAL_RX takes
    // "reçues", "recues" and "REÇUES", while TD2_RX refuses "Diphtérie" and SYPH_ANC_RX refuses
    // "effectué". Making one of those more tolerant changes which report lines are counted, and
    // its false row here will fail.
    expect_search({
        {ANC1_RX, "Nombre de femmes enceintes enregistrees en CPN1 (1er contact) au cours du mois", true},
        {ANC1_RX, "Nombre de femmes enceintes enregistrées en CPN1", true},
        {ANC1_RX, "PALU_Nombre de femmes enceintes vues en CPN1 (1er contact) au cours du mois", true},
        {ANC1_RX, "Nombre de femmes enceintes vues en CPN1", false},
        {ANC4_RX, "Nombre de femmes enceintes enregistrees en CPN1 (1er contact) au cours du mois", false},
        {ANC4_RX, "Nombre de femmes enceintes vues en CPN4", true},
        {ANC4_RX, "Nombre de femmes enceintes vues en CPN 4", true},
        {ANC4_RX, "nombre de femmes enceintes vues en cpn4", true},
        {ANC_TOTAL_RX, "Nombre total de femmes enceintes reçues en CPN au cours du mois", true},
        {ANC_TOTAL_RX, "Nombre total de femmes enceintes recues en CPN au cours du mois", true},
        {ANC_TOTAL_RX, "NOMBRE TOTAL DE FEMMES ENCEINTES REÇUES EN CPN AU COURS DU MOIS", true},
        {TD2_RX, "Nombre de femmes enceintes ayant reçu la 2nde dose de Tétanos Diphterie", true},
        {TD2_RX, "Nombre de femmes enceintes ayant reçu la 2nde dose de Tétanos Diphtérie", false},
        {SYPH_ANC_RX, "Nombre total de femmes en CPN ayant effectue un test de syphilis", true},
        {SYPH_ANC_RX, "Nombre total de femmes en CPN ayant effectué un test de syphilis", false},
        {HB_ANC_RX, "Nombre de femmes ayant fait le taux d'hémoglobine en CPN", true},
        {HB_ANC_RX, "Nombre de femmes ayant fait le taux d’hemoglobine en CPN", true},
        {HEPB_ANC_RX, "Nombre de femmes enceintes dépistées à l’hépatite B en CPN", true},
        {HEPB_ANC_RX, "Nombre de femmes enceintes depistees a l'hepatite B en CPN", true},
        {HEPB_ANC_RX, "Nombre de femmes enceintes dépistées au VIH en CPN", false},
    });
}

TEST(HalvernPatterns, PentavalentDoses) {
    using namespace halvern;
    // Between the parts of DTC-HepB-Hib one hyphen, space or underscore may stand, or nothing at
    // all, but two hyphens are refused. The space before the dose number is optional in both the
    // Penta and the DTC spelling. Doses 1 and 3 must refuse each other's names, since each is read
    // as a separate count.
    expect_search({
        {PENTA3_RX, "Nombre d'enfants vaccinés (Penta3)", true},
        {PENTA3_RX, "Nombre d'enfants vaccinés (Penta 3)", true},
        {PENTA3_RX, "Enfants ayant reçu le DTC-HepB-Hib 3", true},
        {PENTA3_RX, "Enfants ayant reçu le DTC HepB Hib3", true},
        {PENTA3_RX, "Enfants ayant reçu le DTCHepBHib3", true},
        {PENTA3_RX, "ENFANTS AYANT REÇU LE DTC_HEPB_HIB 3", true},
        {PENTA3_RX, "Enfants ayant reçu le DTC--HepB-Hib 3", false},
        {PENTA3_RX, "Nombre d'enfants vaccinés (Penta 1)", false},
        {PENTA3_RX, "Enfants ayant reçu le DTC-HepB-Hib 1", false},
        {PENTA1_RX, "Nombre d'enfants vaccinés (Penta1)", true},
        {PENTA1_RX, "Enfants ayant reçu le DTC-HepB-Hib1", true},
        {PENTA1_RX, "Nombre d'enfants vaccinés (Penta 3)", false},
    });
}

TEST(HalvernPatterns, DeliveriesAndBirthRegistration) {
    using namespace halvern;
    // Either apostrophe is accepted in "d'accouchements", but leaving it out is not. Several of
    // these patterns find only the spelling without accents: "effectués", "décès maternels",
    // "césariennes" and "enregistrées" are all refused by their pattern, whereas NEODEATH24_RX and
    // CIVREG_RX take both spellings. STILLB_RX needs the hyphen, so "mort nés" is not found.
    // CIVREG_RX must stay on births, as the name about "décès" shows.
    expect_search({
        {DELIV_FAC_RX, "Nombre total d'accouchements effectues dans la formation sanitaire", true},
        {DELIV_FAC_RX, "Nombre total d’accouchements effectues dans la formation sanitaire", true},
        {DELIV_FAC_RX, "NOMBRE TOTAL D'ACCOUCHEMENTS EFFECTUES DANS LA FORMATION SANITAIRE", true},
        {DELIV_FAC_RX, "Nombre total d'accouchements effectués dans la formation sanitaire", false},
        {DELIV_FAC_RX, "Nombre total daccouchements effectues dans la formation sanitaire", false},
        {MATDEATH_RX, "Nombre de deces maternels enregistres dans la formation sanitaire", true},
        {MATDEATH_RX, "Nombre de décès maternels enregistres dans la formation sanitaire", false},
        {MATDEATH_RX, "Nombre de deces maternels enregistrés dans la formation sanitaire", false},
        {NEODEATH24_RX, "Nombre de Décès Néonataux survenus au cours des 24 premières heures", true},
        {NEODEATH24_RX, "NOMBRE DE DECES NEONATAUX SURVENUS AU COURS DES 24 PREMIERES HEURES", true},
        {STILLB_RX, "Nombre de Mort-nés enregistrés dans la formation", true},
        {STILLB_RX, "MORT-NÉS ENREGISTRÉS DANS LA FORMATION", true},
        {STILLB_RX, "Nombre de mort nés enregistrés dans la formation", false},
        {CSEC_RX, "Nombre de cesariennes realisees", true},
        {CSEC_RX, "Nombre de césariennes réalisées", false},
        {LIVEB_FAC_RX, "Nombre de Naissances vivantes enregistrees dans la formation", true},
        {LIVEB_FAC_RX, "Nombre de Naissances vivantes enregistrées dans la formation", false},
        {CIVREG_RX, "Nombre de déclarations de naissances transmises à l'état civil", true},
        {CIVREG_RX, "Nombre de DECLARATIONS DE NAISSANCES TRANSMISES", true},
        {CIVREG_RX, "Nombre de déclarations de décès transmises", false},
    });
}

TEST(HalvernPatterns, PostNatalCareOfTheMother) {
    using namespace halvern;
    // VITA_PP_RX wants "post partum" in two words and refuses "postpartum", while the name
    // EBF_INIT48_RX finds has it in one word, so the two spellings cannot be swapped between
    // patterns. For the sixth-week visit a bracketed "(1)" may stand between "beneficie" and
    // "d'une", but "(12)" may not. MOTHER_STAY48_RX takes both "48h" and "48 h".
    expect_search({
        {VITA_PP_RX, "Nombre de femmes ayant recu la vitamine A en post partum au cours du mois", true},
        {VITA_PP_RX, "Nombre de femmes ayant recu la vitamine A en postpartum", false},
        {IRON_PP_RX, "Nombre de femmes ayant reçu le Fer/Acide Folique en post partum", true},
        {PNC_MOTHER_RX, "Nombre de femmes ayant bénéficié d'une consultation post natale", true},
        {PNC_MOTHER_RX, "NOMBRE DE FEMMES AYANT BÉNÉFICIÉ D’UNE CONSULTATION POST NATALE", true},
        {PNC_MOTHER_W6_RX, "Femmes en post partum ayant bénéficié d'une consultation post natale à la 6ème semaine", true},
        {PNC_MOTHER_W6_RX, "Femmes en post partum ayant beneficie (1) d’une consultation post natales a la 6e semaine",
         true},
        {PNC_MOTHER_W6_RX, "Femmes en post partum ayant bénéficié (12) d'une consultation post natale à la 6ème semaine",
         false},
        {MOTHER_STAY48_RX, "Nombre de femmes ayant accouché et ayant passé au moins 48h", true},
        {MOTHER_STAY48_RX, "Nombre de femmes ayant accouche et ayant passe au moins 48 h", true},
        {EBF_COUNSEL48_RX, "Femmes ayant reçu le counseling sur l’allaitement maternel exclusif dans les 48 heures", true},
        {EBF_INIT48_RX, "Nombre de femmes ayant initié un allaitement maternel en postpartum immédiat", true},
        {EBF_INIT48_RX, "Nombre de femmes ayant initie un allaitement maternel en post partum immediat", false},
    });
}

TEST(HalvernPatterns, PostNatalCareOfTheNewborn) {
    using namespace halvern;
    // NB_PNC48_RX wants "48h" without a space, unlike the mother's 48-hour stay, which is found
    // either way. The last row gives LBW_RX the plain live-birth name: both lines begin with
    // "Nombre de Naissances vivantes", and the low-weight pattern must not pick up the general
    // count.
    expect_search({
        {NB_PNC48_RX, "Nombre de nouveau-nés ayant bénéficié d'au moins une consultation post natale dans les 48h", true},
        {NB_PNC48_RX, "Nombre de nouveau-nés ayant bénéficié d'au moins une consultation post natale dans les 48 h",
         false},
        {NB_PNC610_RX, "Nombre de nouveau-né ayant bénéficié d’une consultation post natale entre le sixième et le dixième jour",
         true},
        {NB_PNC610_RX, "NOUVEAU-NE AYANT BENEFICIE D'UNE CONSULTATION POST NATALE ENTRE LE SIXIEME", true},
        {KMC_RX, "Nouveau-nés pris en charge par la méthode kangourou", true},
        {KMC_RX, "Nouveau-nés pris en charge par la MÉTHODE KANGOUROU", true},
        {LBW_RX, "Nombre de Naissances vivantes de petit poids (< 2500 g)", true},
        {LBW_RX, "Nombre de Naissances vivantes enregistrees dans la formation", false},
    });
}

// Many malaria lines come in two forms, one combined figure and several split figures, with nearly
// the same wording. The rows therefore often give one name to both patterns and expect opposite
// answers, because a name found by both would be counted on both sides when the two forms are
// compared.
TEST(HalvernPatterns, MalariaLines) {
    using namespace halvern;
    // Patterns such as MAL_SUSP_RX, MAL_SIMPLECONF_RX and MAL_SEVCONF_RX allow trailing spaces but
    // no further words: "confirmé " is found, "confirmé par TDR" is left to the split pattern.
    // ALL_CONS_RX likewise takes the bare "Nombre total de consultations" but not "consultations
    // prénatales". The two `repeat` rows fix how much text may stand before "injectable": 40
    // accented letters pass and 41 fail, although each "é" takes two bytes in UTF-8.
    expect_search({
        {MAL_SUSP_RX, "PALU_Nombre de cas suspects de paludisme (simple ou grave)", true},
        {MAL_SUSP_RX, "PALU_Nombre de cas suspects de paludisme (simple ou grave)   ", true},
        {MAL_SUSP_RX, "PALU_Nombre de cas suspects de paludisme (simple ou grave) vus", false},
        {MAL_SUSP_SPLIT_RX, "Nombre de cas suspects de paludisme simple (paludisme simple clinique)", true},
        {MAL_SUSP_SPLIT_RX, "Nombre de cas hospitalisés pour suspicion de paludisme grave", true},
        {MAL_SUSP_SPLIT_RX, "PALU_Nombre de cas suspects de paludisme (simple ou grave)", false},
        {MAL_TESTED_RX, "Cas suspects ayant été testés (tout type de test)", true},
        {MAL_TESTED_SPLIT_RX, "Cas suspects de paludisme (simple et grave) testés par Test de Diagnostic Rapide", true},
        {MAL_TESTED_SPLIT_RX, "Cas suspects de paludisme (simple et grave) testes par microscopie", true},
        {MAL_TDRPOS_RX, "Nombre de TDR positifs (Plasmodium falciparum)", true},
        {MAL_TDRPOS_RX, "Nombre de TDR positif (Plasmodium vivax)", true},
        {MAL_TDRDONE_RX, "Nombre total de TDR réalisés", true},
        // The laboratory register's count of RDTs is not the form's total.
        {MAL_TDRDONE_RX, "VURU_4.18.Nombre total de TDR réalisés (registre du laboratoire)", false},
        {MAL_SIMPLEPOS_RX, "Cas de paludisme simple avec TDR positif", true},
        {MAL_SIMPLEPOS_RX, "Cas de paludisme simple avec microscopie positive", true},
        {MAL_SIMPLECONF_RX, "VURU_3.1.Nombre de cas de paludisme simple avec test positif", true},
        {MAL_SIMPLECONF_RX, "VURU_3.1.Nombre de cas de paludisme simple avec test positif  ", true},
        {MAL_SIMPLECONF_RX, "VURU_Supervision_Cas de paludisme simple avec test positif vérifiés", false},
        {MAL_DEATH_RX, "RMA2026_6.1_6.Nombre de décès dus au paludisme", true},
        {MAL_DEATH_RX, "VURU_5.2.Nombre de décès dû au paludisme", true},
        {MAL_DEATH_CAUSE_RX, "RMA2026_5.1_10.Deces_Paludisme", true},
        {STILLB_PART_RX, "RMA2026_5.8.3_27.Nombre de Mort-nés enregistrés dans la formation sanitaire, macérés", true},
        {STILLB_PART_RX, "RMA2024_5.8.3_19.Nombre de Mort-nés enregistrés dans la formation sanitaire (total)", false},
        {RUPTURE_ELEMENT_RX, "RMA2026_7.5_5.Ocytocine_Nombre de jours de rupture", true},
        {RUPTURE_ELEMENT_RX, "RMA2026_7.5_6.Paracetamol 500 mg comprimé", false},
        {MAL_ACT_RX, "Cas de paludisme simple confirmés et traités par les ACT", true},
        {MAL_ACT_DRUGS_RX, "Cas de paludisme simple confirmés traités avec la combinaison Artéméther-Luméfantrine", true},
        {MAL_ACT_DRUGS_RX, "Cas de paludisme simple confirmes traites par les autres ACT", true},
        {MAL_SEVCONF_RX, "Nombre d'hospitalisation pour paludisme grave confirmé", true},
        {MAL_SEVCONF_RX, "Nombre d'hospitalisation pour paludisme grave confirmé ", true},
        {MAL_SEVCONF_RX, "Nombre d'hospitalisation pour paludisme grave confirmé par TDR", false},
        {MAL_SEVCONF_SPLIT_RX, "Nombre d'hospitalisation pour paludisme grave confirmé par TDR", true},
        {MAL_SEVCONF_SPLIT_RX, "Nombre d'hospitalisation pour paludisme grave confirme par microscopie", true},
        {MAL_SEVTREAT_RX, "Cas de paludisme grave confirmés traités par les antipaludiques injectables", true},
        {MAL_SEVTREAT_DRUGS_RX, "Cas de paludisme grave confirmés traités avec Artésunate injectable", true},
        {MAL_SEVTREAT_DRUGS_RX, "Cas de paludisme grave confirme traite avec Quinine injectable", true},
        {MAL_SEVTREAT_DRUGS_RX, "paludisme grave confirmés traités avec " + repeat("é", 40) + "injectable", true},
        {MAL_SEVTREAT_DRUGS_RX, "paludisme grave confirmés traités avec " + repeat("é", 41) + "injectable", false},
        {MAL_CONS_RX, "RMA2026_5.1_1.Cons_Paludisme", true},
        {MAL_DEATH_RX, "Nombre de décès dû au paludisme", true},
        {MAL_DEATH_RX, "NOMBRE DE DÉCÈS DÛ AU PALUDISME", true},
        {MAL_DEATH_RX, "Nombre de deces du au paludisme", true},
        {MAL_TPI2_RX, "Femmes enceintes ayant reçu le TPI2 en CPN", true},
        {MAL_TPI2_RX, "Femmes enceintes ayant reçu le TPI 2 en CPN", true},
        {MAL_TPI2_RX, "Femmes enceintes ayant reçu le TPI 3 en CPN", false},
        {MAL_TPI3_RX, "Femmes enceintes ayant reçu le TPI3 en CPN", true},
        {MAL_TPI3_RX, "Femmes enceintes ayant reçu le TPI 3 en CPN", true},
        {MAL_MILDA_ANC_RX, "Moustiquaires imprégnées (MILDA) distribuées en CPN", true},
        {MAL_MILDA_ANC_RX, "MILDA distribuées en CPN", false},
        {ALL_CONS_RX, "Nombre total de consultations pour maladie (toutes causes confondues)", true},
        {ALL_CONS_RX, "Nombre de consultations pour maladie (toutes causes) hors paludisme", true},
        {ALL_CONS_RX, "Nombre total de consultations", true},
        {ALL_CONS_RX, "Nombre total de consultations  ", true},
        {ALL_CONS_RX, "Nombre total de consultations prénatales", false},
    });
}

TEST(HalvernPatterns, MalariaPairsTieEachCombinedLineToItsSplitLines) {
    const auto& pairs = halvern::MALARIA_PAIRS();
    // Addresses are compared, not pattern texts: the pair has to refer to the very object the
    // accessor returns, and the accessor has to return that same object on each call. A copy with
    // identical text would fail. Entry 0 is checked on both sides, entry 4 on its split side.
    EXPECT_EQ(&pairs[0].combined, &halvern::MAL_SUSP_RX());
    EXPECT_EQ(&pairs[0].split, &halvern::MAL_SUSP_SPLIT_RX());
    EXPECT_EQ(&pairs[4].split, &halvern::MAL_SEVTREAT_DRUGS_RX());
    // A combined line is never also one of its split lines.
    const char* combined[] = {
        "Nombre de cas suspects de paludisme (simple ou grave)",
        "Cas suspects ayant été testés (tout type de test)",
        "Nombre d'hospitalisation pour paludisme grave confirmé",
        "Cas de paludisme simple confirmés et traités par les ACT",
        "Cas de paludisme grave confirmés traités par les antipaludiques injectables",
    };
    // The names above stand in the same order as the pairs and are indexed by the pair's position.
    // The loop runs to `pairs.size()`, so a new pair needs its combined name added at the matching
    // place.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_TRUE(pairs[i].combined.contains(combined[i])) << combined[i];
        // If the split pattern also found the combined line, the split sum would take that figure
        // in as well. For a facility with 4 on the combined line and 3 + 3 on the split lines, the
        // split side would give 10 instead of 6, and the larger of the two sides would then be
        // wrong.
        EXPECT_FALSE(pairs[i].split.contains(combined[i])) << combined[i];
    }
}

TEST(HalvernPatterns, HivAndPmtctLines) {
    using namespace halvern;
    // The new-positives wording is contained whole in the treatment line, "mise sous traitement
    // parmi les personnes nouvellement testées positives", so HIV_NEWPOS_RX has to look at what
    // comes before it and refuse that name, in capitals too. Words after it are free, as in
    // "positives parmi les femmes". HIV_TESTED_RX is tied to code 5.2.1_1, with an optional space
    // after the dot, and must not take 5.2.1_11. In "VIH+" the plus is a literal character, so the
    // name without it is refused.
    expect_search({
        {HIV_TESTED_RX, "CNLS_5.2.1_1.Nombre de personnes testees dans le mois", true},
        {HIV_TESTED_RX, "CNLS_5.2.1_1. Nombre de personnes testees dans le mois", true},
        {HIV_TESTED_RX, "CNLS_5.2.1_1.Nombre de personnes testées dans le mois", false},
        {HIV_TESTED_RX, "CNLS_5.2.1_11.Nombre de personnes testees dans le mois", false},
        {HIV_RESULTS_RX, "Nombre de personnes ayant retiré leurs résultats", true},
        {HIV_NEWPOS_RX, "Nombre de personnes nouvellement testées positives", true},
        {HIV_NEWPOS_RX, "Nombre de mise sous traitement parmi les personnes nouvellement testées positives", false},
        {HIV_NEWPOS_RX, "MISE SOUS TRAITEMENT PARMI LES PERSONNES NOUVELLEMENT TESTEES POSITIVES", false},
        {HIV_NEWPOS_RX, "Nombre de personnes nouvellement testees positives parmi les femmes", true},
        {HIV_NEWTREAT_RX, "Nombre de mise sous traitement parmi les personnes nouvellement testées positives", true},
        {HIV_NEWTREAT_RX, "Nombre de personnes nouvellement testées positives", false},
        {HIV_ONART_RX, "Nombre de personnes mis sous TARV", true},
        {HIV_FILEACTIVE_RX, "Nombre de PVVIH sous ARV ayant reçu le traitement du mois (file active)", true},
        {HIV_FILEACTIVE_RX, "Nombre de PVVIH sous ARV ayant recu le traitement du mois (file active)", true},
        {PMTCT_KNOWNPOS_RX, "FEC déjà connues VIH+ au moment de la CPN", true},
        {PMTCT_KNOWNPOS_RX, "FEC déjà connues VIH au moment de la CPN", false},
        {PMTCT_INIT_RX, "FEC VIH+ qui ont initié la TARV sur site", true},
        {PMTCT_ALREADY_RX, "FEC VIH+ deja sous TARV au moment de la CPN", true},
        {PMTCT_DELIV_RX, "Nombre de femmes VIH+ ayant accouché dans la formation sanitaire", true},
        {PMTCT_BORN_RX, "Nombre d'enfants nés de mères VIH+ dans la FOSA", true},
        {PMTCT_NVP_RX, "Enfants exposés ayant débuté l’ARV prophylactique (NVP)", true},
        {PMTCT_PCR_RX, "Enfants exposés dépistés par PCR entre 6 et 8 semaines", true},
    });
}

TEST(HalvernPatterns, TuberculosisLines) {
    using namespace halvern;
    // The bracket "(nouveau et connu positif)" is optional after "VIH+". TB_HIVARV_RX insists on
    // "VIH+", while TB_CPT_RX also accepts the name without it, though then the bracket may not
    // stand alone: "patients TB (nouveau et connu positif) sous cotrimoxazole" is refused.
    // Spellings with and without accents, and singular and plural, appear in the rows that must be
    // found.
    expect_search({
        {TB_SCREEN_RX, "Nombre de personnes chez qui on a recherché la TB", true},
        {TB_SCREEN_RX, "Nombre de personne chez qui on a recherche les signes et symptômes de la TB", true},
        {TB_PRESUM_RX, "Nombre de cas présumés de TB parmi les personnes dépistées", true},
        {TB_PRESUM_RX, "Nombre de personnes présentant au moins un signe ou symptome de la TB", true},
        {TB_LABTEST_RX, "Nombre de cas présumés de TB testés au Laboratoire", true},
        {TB_TESTPOS_RX, "Nombre de cas presumes de TB testes positifs", true},
        {TB_TREAT_RX, "Nombre de patients TB mis sous traitement", true},
        {TB_DEATH_RX, "Nombre de décès liés à la tuberculose", true},
        {TB_DEATH_RX, "NOMBRE DE DÉCÈS LIÉS À LA TUBERCULOSE", true},
        {TB_HIVTEST_RX, "Nombre de patients TB ayant effectue le test du VIH", true},
        {TB_HIVPOS_RX, "Nombre de patients TB positifs au test du VIH", true},
        {TB_HIVARV_RX, "Nombre de patients TB VIH+ sous ARV", true},
        {TB_HIVARV_RX, "Nombre de patients TB VIH+ (nouveau et connu positif) sous ARV", true},
        {TB_HIVARV_RX, "Nombre de patients TB sous ARV", false},
        {TB_CPT_RX, "Nombre de patients TB VIH+ sous cotrimoxazole", true},
        {TB_CPT_RX, "Nombre de patients TB VIH+ (nouveau et connu positif) sous cotrimoxazole", true},
        {TB_CPT_RX, "Nombre de patients TB sous cotrimoxazole", true},
        {TB_CPT_RX, "Nombre de patients TB (nouveau et connu positif) sous cotrimoxazole", false},
        {TB_RR_RX, "Patients résistants à la Rifampicine qui ont commencés le traitement", true},
        {TB_CHILD_TPT_RX, "Nombre d'enfants contacts patients sous traitement préventif", true},
    });
}

TEST(HalvernPatterns, NonCommunicableDiseaseLines) {
    using namespace halvern;
    // DIAB_CONS_RX finds "Cons_Diabete" but not "Cons_Diabète", while DIAB_NEW_RX takes the word
    // with or without its accent. HTA_CONS_RX covers three wordings of one consultation line, and
    // the "Cons_" part matters: "Hospi_HTA" names the same illness but must be refused.
    // DIAB_DEATH_RX serves both the full sentence and the short "Deces_Diabete" form.
    expect_search({
        {DIAB_CONS_RX, "RMA2026_5.1_20.Cons_Diabete", true},
        {DIAB_CONS_RX, "RMA2026_5.1_20.Cons_Diabète", false},
        {DIAB_NEW_RX, "Nouveaux cas de diabète de type 2", true},
        {DIAB_NEW_RX, "NOUVEAUX CAS DE DIABETE DE TYPE 1", true},
        {DIAB_DEATH_RX, "Décès liés au diabète", true},
        {DIAB_DEATH_RX, "RMA2026_5.1_20.Deces_Diabete", true},
        {DIAB_SCREEN_RX, "Personnes dépistées de diabète lors des VAD", true},
        {HTA_SCREEN_RX, "Personnes dépistées de l’HTA lors des VAD", true},
        {HTA_SCREEN_RX, "Personnes depistees de l'HTA lors des VAD", true},
        {HTA_CONS_RX, "RMA2026_5.1_21.Cons_Maladies hypertensives", true},
        {HTA_CONS_RX, "RMA2026_5.1_21.Cons_hypertension", true},
        {HTA_CONS_RX, "RMA2026_5.1_21.Cons_HTA", true},
        {HTA_CONS_RX, "RMA2026_5.1_21.Hospi_HTA", false},
        {NCD_TALKS_RX, "Nombre de causeries éducatives réalisées sur le diabète", true},
    });
}

TEST(HalvernPatterns, CausesOfDeath) {
    using namespace halvern;
    // After "Décès d" HTADEATH_RX tolerates either apostrophe, none, or an apostrophe and a space,
    // but not the longer "dû à l'". CARDIACDEATH_RX refuses the longer turn "dues à l'" in the
    // same way. The old and new total-deaths lines differ in their ending, and the new pattern
    // must refuse the old wording so that the two can be told apart.
    expect_search({
        {HTADEATH_RX, "Décès d'Urgence Hypertensive", true},
        {HTADEATH_RX, "décès d’urgence hypertensive", true},
        {HTADEATH_RX, "Décès dUrgence Hypertensive", true},
        {HTADEATH_RX, "Décès d' Urgence Hypertensive", true},
        {HTADEATH_RX, "Décès dû à l'Urgence Hypertensive", false},
        {HTADEATH_RX, "Nombre de décès de patients hypertendus", true},
        {CARDIACDEATH_RX, "Décès d'insuffisance cardiaque", true},
        {CARDIACDEATH_RX, "Décès d’insuffisance cardiaque", true},
        {CARDIACDEATH_RX, "Décès dues à l'insuffisance cardiaque", false},
        {TOTALDEATH_OLD_RX, "Nombre total de décès enregistrés au cours du mois", true},
        {TOTALDEATH_OLD_RX, "Nombre total de deces enregistres au cours du mois", true},
        {TOTALDEATH_NEW_RX, "Nombre total de décès survenus dans la FOSA", true},
        {TOTALDEATH_NEW_RX, "Nombre total de décès enregistrés au cours du mois", false},
    });
}

TEST(HalvernPatterns, MorbidityLinesAtTheStartOfTheNameOnly) {
    using namespace halvern;
    // Case matters throughout the prefix: "rma2026", "cons_" and "CONS_" are all refused. The line
    // number may not be empty, as "5.1_." shows, and at least one character must follow "Cons_".
    // "Total " in front is refused because the match has to begin with the name.
    expect_at_start({
        {MORBIDITY_RX, "RMA2026_5.1_12.Cons_Paludisme simple", true},
        {MORBIDITY_RX, "RMA2025_5.1_3.Hospi_Rougeole", true},
        {MORBIDITY_RX, "RMA2026_5.1_40.Deces_Diabete", true},
        {MORBIDITY_RX, "RMA2026_5.1_12.cons_Paludisme simple", false},
        {MORBIDITY_RX, "RMA2026_5.1_12.CONS_Paludisme simple", false},
        {MORBIDITY_RX, "rma2026_5.1_12.Cons_Paludisme simple", false},
        {MORBIDITY_RX, "Total RMA2026_5.1_12.Cons_Paludisme simple", false},
        {MORBIDITY_RX, "RMA2026_5.1_12.Cons_", false},
        {MORBIDITY_RX, "RMA2026_5.1_.Cons_Paludisme", false},
    });
    // The name has an underscore and brackets inside the illness on purpose. Group 1 is the kind
    // of line, "Hospi", and group 2 is everything after the first underscore that follows it, so
    // "Diarrhée_sanglante (dysenterie)" must come back whole and not be cut at its own underscore.
    const std::string name = "RMA2026_5.1_7.Hospi_Diarrhée_sanglante (dysenterie)";
    const auto m = MORBIDITY_RX().match(name);
    // ASSERT stops the test here when nothing matched, since the lines below read the groups
    // through `m`.
    ASSERT_TRUE(m);
    EXPECT_EQ(m->str(1), "Hospi");
    EXPECT_EQ(m->str(2), "Diarrhée_sanglante (dysenterie)");
}

TEST(HalvernPatterns, ImmunisationLines) {
    using namespace halvern;
    // MR2_RX takes "2ième", "2ème" and "2eme" but not "2nde", the form TD2_RX is tested with.
    // RR_ADMIN_RX finds the first and the second measles dose, as it has to for doses given from
    // one vaccine stock, while MR1_RX refuses the second. PENTA_ADMIN_RX covers doses 1 to 3 and
    // needs the brackets, so "Penta 1" without them is refused; PCV_ADMIN_RX stops at dose 3 as
    // well. BCG_RX wants the "ayant reçu le vaccin" wording, not "vaccinés (BCG)".
    expect_search({
        {MR1_RX, "Nombre d'enfants ayant reçu la 1ère dose de vaccin contre la Rougeole-Rubéole (RR1)", true},
        {MR1_RX, "Nombre d'enfants ayant reçu la 1ere dose de vaccin contre la rougeole", true},
        {MR1_RX, "Nombre d'enfants ayant reçu la 2ème dose de vaccin contre la Rougeole", false},
        {MR2_RX, "Nombre d'enfants ayant reçu la 2ième dose de vaccin contre la Rougeole", true},
        {MR2_RX, "Nombre d'enfants ayant reçu la 2ème dose de vaccin contre la Rougeole", true},
        {MR2_RX, "Nombre d'enfants ayant reçu la 2eme dose de vaccin contre la Rougeole", true},
        {MR2_RX, "NOMBRE D'ENFANTS AYANT REÇU LA 2ÈME DOSE DE VACCIN CONTRE LA ROUGEOLE", true},
        {MR2_RX, "Nombre d'enfants ayant reçu la 2nde dose de vaccin contre la Rougeole", false},
        {RR_ADMIN_RX, "Nombre d'enfants ayant reçu la 1ère dose de vaccin contre la Rougeole", true},
        {RR_ADMIN_RX, "Nombre d'enfants ayant reçu la 2ème dose de vaccin contre la Rougeole", true},
        {BCG_RX, "Nombre d'enfants ayant reçu le vaccin BCG", true},
        {BCG_RX, "Nombre d'enfants vaccinés (BCG)", false},
        {OPV1_RX, "Nombre d'enfants ayant reçu le vaccin VPO1", true},
        {OPV1_RX, "Nombre d'enfants ayant reçu le vaccin VPO3", false},
        {PCV1_RX, "Nombre d'enfants vaccinés PCV-13-1", true},
        {PENTA_ADMIN_RX, "Enfants vaccinés (Penta1)", true},
        {PENTA_ADMIN_RX, "Enfants vaccinés (Penta 2)", true},
        {PENTA_ADMIN_RX, "Enfants vaccinés (PENTA 3)", true},
        {PENTA_ADMIN_RX, "Enfants vaccinés (Penta 4)", false},
        {PENTA_ADMIN_RX, "Enfants vaccinés Penta 1", false},
        {PCV_ADMIN_RX, "Enfants vaccinés PCV-13-3", true},
        {PCV_ADMIN_RX, "Enfants vaccinés PCV-13-4", false},
        {FIXED_SESS_RX, "Nombre de séance de vaccination en stratégie fixe", true},
        {FIXED_SESS_RX, "NOMBRE DE SÉANCE DE VACCINATION EN STRATÉGIE FIXE", true},
        {MOBILE_SESS_RX, "Nombre de seance de vaccination en strategie avancee", true},
        {MOBILE_SESS_RX, "Nombre de séance de vaccination en stratégie fixe", false},
        {TALKS_RX, "Nombre de Causeries Educatives en séance de vaccination", true},
    });
}

TEST(HalvernPatterns, AntigenTables) {
    using namespace halvern;
    // ASSERT because the checks below index the table up to row 9, which must not happen on a
    // shorter one.
    ASSERT_EQ(ANTIGENS.size(), 11u);
    // The table holds pattern text, not compiled objects, so a malformed pattern would show up
    // only when someone builds a Regex from it. Each row is compiled here, ignoring case, and the
    // row's name is printed if that throws.
    for (const auto& a : ANTIGENS) EXPECT_NO_THROW(Regex(a.pat, Regex::IGNORECASE)) << a.name;
    // Rows 0, 8 and 9 repeat patterns that also have an accessor. Comparing the texts keeps the
    // two in step: a change to BCG, MR1 or MR2 in one place alone fails here.
    EXPECT_EQ(ANTIGENS[0].pat, BCG_RX().pattern());
    EXPECT_EQ(ANTIGENS[8].pat, MR1_RX().pattern());
    EXPECT_EQ(ANTIGENS[9].pat, MR2_RX().pattern());
    EXPECT_EQ(ANTIGENS[9].band, "Population_enfants 12-23 mois");
    // The Penta rows want the closing bracket right after the dose number.
    const Regex penta1(ANTIGENS[4].pat, Regex::IGNORECASE);
    // This row is stricter than PENTA1_RX: the space before the number is required, so "(Penta1)"
    // is found by PENTA1_RX but not here. The bracket right after the digit is also what keeps
    // "(Penta 12)" from passing as dose 1.
    EXPECT_TRUE(penta1.contains("Enfants vaccinés (Penta 1)"));
    EXPECT_FALSE(penta1.contains("Enfants vaccinés (Penta 1 )"));
    EXPECT_FALSE(penta1.contains("Enfants vaccinés (Penta1)"));
    EXPECT_FALSE(penta1.contains("Enfants vaccinés (Penta 12)"));
    // Unlike the Penta row, the VPI row accepts the dose number with or without a space in front.
    const Regex ipv(ANTIGENS[3].pat, Regex::IGNORECASE);
    EXPECT_TRUE(ipv.contains("Enfants ayant reçu le vaccin VPI 1"));
    EXPECT_TRUE(ipv.contains("Enfants ayant reçu le vaccin VPI1"));

    // Each row pairs the pattern for doses given with the pattern for the vaccine's stock line.
    // The checks use fixed positions, 0 Penta, 1 Pneumo, 2 BCG and 3 measles-rubella, so
    // reordering the table means changing them. Address comparison makes sure the row uses the
    // shared pattern itself.
    const auto& wastage = WASTAGE_ANTIGENS();
    EXPECT_EQ(wastage[0].label_a, "Penta");
    EXPECT_EQ(&wastage[0].admin_rx, &PENTA_ADMIN_RX());
    EXPECT_EQ(&wastage[2].admin_rx, &BCG_RX());
    EXPECT_EQ(&wastage[3].admin_rx, &RR_ADMIN_RX());
    EXPECT_TRUE(wastage[0].stock_rx.contains("RMA2026_7.3_4.DTC-HepB-Hib"));
    EXPECT_TRUE(wastage[1].stock_rx.contains("RMA2026_7.3_5.PNEUMO 13"));
    EXPECT_TRUE(wastage[2].stock_rx.contains("RMA2026_7.3_1.B.C.G"));
    EXPECT_TRUE(wastage[2].stock_rx.contains("rma2026_7.3_1.b.c.g"));
    // The dots in "B.C.G" have to be literal. An unescaped dot stands for any character in a
    // regular expression, and "BXCXG" would then be found.
    EXPECT_FALSE(wastage[2].stock_rx.contains("RMA2026_7.3_1.BXCXG"));
    EXPECT_TRUE(wastage[3].stock_rx.contains("RMA2026_7.3_8.RR"));
    EXPECT_FALSE(wastage[3].stock_rx.contains("RMA2026_7.3_4.DTC-HepB-Hib"));

    // The first two campaign rows refer to the shared MR1 and BCG patterns. The yellow fever row
    // must take the name with accents and in plain capitals.
    const auto& campaigns = CAMPAIGN_ANTIGENS();
    EXPECT_EQ(&campaigns[0].rx, &MR1_RX());
    EXPECT_EQ(&campaigns[1].rx, &BCG_RX());
    EXPECT_TRUE(campaigns[2].rx.contains("Enfants vaccinés contre la fièvre jaune"));
    EXPECT_TRUE(campaigns[2].rx.contains("ENFANTS VACCINES CONTRE LA FIEVRE JAUNE"));
    // The polio campaign row covers the dose given at birth as well as later ones: 0, 1 and 3 are
    // found, in either case, and 4 is refused.
    for (const char* dose : {"vaccin VPO0", "vaccin VPO1", "Vaccin vpo3"}) EXPECT_TRUE(campaigns[3].rx.contains(dose));
    EXPECT_FALSE(campaigns[3].rx.contains("vaccin VPO4"));
}

TEST(HalvernPatterns, CategoryPatternsReadTheCategoryName) {
    // `opening` and `received` default to false and stand last, so the rows about consumption and
    // stock-outs can leave them out.
    struct Row {
        const char* element;
        const char* category;
        bool consumed;
        bool rupture;
        bool opening = false;
        bool received = false;
    };
    // Two rows put the telling words in the element and a neutral category beside them, such as
    // "Quantité consommée de BCG" with "Stock initial". All their flags are false, because a
    // pattern meant for categories has to judge by the category alone.
    const Row rows[] = {
        {"RMA2026_7.3_1.B.C.G", "Quantité consommée", true, false},
        {"RMA2026_7.3_1.B.C.G", "Quantite consommee", true, false},
        {"RMA2026_7.3_1.B.C.G", "QUANTITÉ CONSOMMÉE", true, false},
        {"Quantité consommée de BCG", "Stock initial", false, false},
        {"RMA2026_7.5_3.Amoxicilline", "Nombre de jours de rupture", false, true},
        {"Jours de rupture de l'amoxicilline", "Stock disponible", false, false},
        {"RMA2026_7.3_4.DTC-HepB-Hib", "Stock au début du mois", false, false, true, false},
        {"RMA2026_7.3_4.DTC-HepB-Hib", "Stock au debut du mois", false, false, true, false},
        {"RMA2026_7.3_4.DTC-HepB-Hib", "Stock à la fin du mois", false, false, false, false},
        {"RMA2026_7.3_4.DTC-HepB-Hib", "Quantité reçue", false, false, false, true},
        {"RMA2026_7.3_4.DTC-HepB-Hib", "Quantite recue", false, false, false, true},
    };
    // Every row goes through all four patterns, so a category has to be refused by the others as
    // well as found by its own. "Stock à la fin du mois" must be refused by all four, which keeps
    // closing stock from being read as opening stock. The element is used in the failure message
    // only.
    for (const auto& r : rows) {
        EXPECT_EQ(halvern::CONSUMED_CAT_RX().contains(r.category), r.consumed) << r.element << " / " << r.category;
        EXPECT_EQ(halvern::RUPTURE_CAT_RX().contains(r.category), r.rupture) << r.element << " / " << r.category;
        EXPECT_EQ(halvern::OPENING_CAT_RX().contains(r.category), r.opening) << r.element << " / " << r.category;
        EXPECT_EQ(halvern::RECEIVED_CAT_RX().contains(r.category), r.received) << r.element << " / " << r.category;
    }
}

TEST(HalvernPatterns, FamilyPlanningLines) {
    using namespace halvern;
    // FP_PP_RX needs an ending such as "post partum" or "post-abortum"; the same sentence without
    // it is refused. FP_METHOD_RX needs the underscore after "contraception" and at least one
    // character behind it, so neither an empty method nor a space in place of the underscore
    // passes.
    expect_search({
        {FP_VISITS_RX, "Nombre de visite (consultation) de Planification Familiale", true},
        {FP_NEW_RX, "Nombre de nouvelles acceptatrices de planification familiale", true},
        {FP_COUNSEL_RX, "Nombre de clients conseillés en planification familiale", true},
        {FP_COUNSEL_RX, "Nombre de clients conseilles en planification familiale", true},
        {FP_PP_RX, "Femmes ayant débuté une méthode de planning familial en post partum", true},
        {FP_PP_RX, "Femmes ayant debute une methode de planning familial en post-abortum", true},
        {FP_PP_RX, "Femmes ayant débuté une méthode de planning familial", false},
        {FP_METHOD_RX, "RMA2026_6.3_Méthode de contraception_Pilule progestative", true},
        {FP_METHOD_RX, "Methode de contraception_DIU", true},
        {FP_METHOD_RX, "Méthode de contraception_", false},
        {FP_METHOD_RX, "Méthode de contraception DIU", false},
    });
    // Group 1 runs to the end of the name. The inner underscore, the brackets and the trailing
    // space all stay in the captured method, so a caller that uses it as a label gets the space
    // too.
    const auto m = FP_METHOD_RX().search("RMA2026_6.3_Méthode de contraception_Implants II_(Jadelle) ");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->str(1), "Implants II_(Jadelle) ");
}

TEST(HalvernPatterns, CivilStatusAndUniversalCoverage) {
    using namespace halvern;
    // The death and birth declaration lines share their opening words, and the pattern for deaths
    // must refuse births just as CIVREG_RX refuses deaths. For the subsidy line the bracket has to
    // be complete: "(BIP/BF)" without CSU is refused, which keeps the pattern to lines that
    // mention that funding.
    expect_search({
        {CIVREG_DEATH_RX, "Nombre de déclarations de décès transmises à l'état civil", true},
        {CIVREG_DEATH_RX, "Nombre de declarations de deces transmises", true},
        {CIVREG_DEATH_RX, "Nombre de déclarations de naissances transmises", false},
        {CSU_SUBSIDY_RX, "RMA2026_8.4.1_5.Subventions et subsides de l’état (BIP/BF/CSU)", true},
        {CSU_SUBSIDY_RX, "RMA2026_8.4.1_5.Subventions et subsides de l'état (BIP/BF/CSU)", true},
        {CSU_SUBSIDY_RX, "SUBVENTIONS ET SUBSIDES DE L'ÉTAT (BIP/BF/CSU)", true},
        {CSU_SUBSIDY_RX, "Subventions et subsides de l'état (BIP/BF)", false},
    });
}

TEST(HalvernPatterns, EssentialAndTracerDrugs) {
    using namespace halvern;
    // ESSENTIAL_RX may be found after other words but is case-sensitive, and it takes section 7.5,
    // not 7.3. TRACER_RX looks for short names that also occur inside longer words, so it checks
    // the neighbours: "Zincate", "Infer" and "Contact_Nombre" are refused. An accented letter
    // counts as part of the word, as "zincé" and "Feré" show, but an underscore ends it. A plain
    // \b would treat the underscore as a word character and miss "ACT_Nombre" and "Fer_Nombre".
    expect_search({
        {ESSENTIAL_RX, "RMA2026_7.5_3.Amoxicilline 500 mg", true},
        {ESSENTIAL_RX, "Stock RMA2026_7.5_3.Amoxicilline", true},
        {ESSENTIAL_RX, "rma2026_7.5_3.Amoxicilline 500 mg", false},
        {ESSENTIAL_RX, "RMA2026_7.3_3.Amoxicilline 500 mg", false},
        {TRACER_RX, "Amoxicilline 500 mg", true},
        {TRACER_RX, "PARACETAMOL 500 mg", true},
        {TRACER_RX, "Paracétamol 500 mg", false},
        {TRACER_RX, "Sulfate de magnésium", true},
        {TRACER_RX, "Sels de réhydratation orale", true},
        {TRACER_RX, "Artéméther-Luméfantrine", true},
        {TRACER_RX, "Zinc 20 mg", true},
        {TRACER_RX, "Oxyde de zinc", true},
        {TRACER_RX, "Zincate", false},
        {TRACER_RX, "Oxyde zincé", false},
        {TRACER_RX, "Fer 200 mg", true},
        {TRACER_RX, "Sulfate ferreux", false},
        {TRACER_RX, "Infer 100", false},
        {TRACER_RX, "Feré", false},
        {TRACER_RX, "Ibuprofene 400 mg", true},
        {TRACER_RX, "Gentamicine 80 mg", true},
        {TRACER_RX, "Ciprofloxacine", false},
        // The monthly report's stock-out lines end the drug's name with "_".
        {TRACER_RX, "RMA2026_7.5_1.ACT_Nombre de jours de rupture", true},
        {TRACER_RX, "RMA2026_7.5_3.SRO-Zinc_Nombre de jours de rupture", true},
        {TRACER_RX, "Fer_Nombre de jours de rupture", true},
        {TRACER_RX, "CTA adulte", true},
        {TRACER_RX, "Actrapid", false},
        {TRACER_RX, "Contact_Nombre", false},
        {TRACER_RX, "RMA2026_7.5_4.TDR_Nombre de jours de rupture", false},
    });
}

TEST(HalvernPatterns, BloodSafetyFindsUnaccentedNamesOnly) {
    using namespace halvern;
    // The accented rows record current behaviour: a report that writes "prélevées" or "testés"
    // adds nothing to these figures. BLOOD_DONOR_HIVPOS_RX covers two wordings, donors tested
    // positive and bags found positive.
    expect_search({
        {BLOOD_COLLECTED_RX, "Nombre de poches de sang prelevees", true},
        {BLOOD_COLLECTED_RX, "Nombre de poches de sang prélevées", false},
        {BLOOD_TRANSFUSED_RX, "Nombre de poches de sang transfusees", true},
        {BLOOD_TRANSFUSED_RX, "Nombre de poches de sang transfusées", false},
        {BLOOD_TESTED_NORMS_RX, "Nombre de POCHES DE SANG TESTEES SELON LES NORMES", true},
        {BLOOD_TESTED_NORMS_RX, "Nombre de poches de sang testées selon les normes", false},
        {BLOOD_DONOR_HIV_RX, "Nombre de donneurs de sang testes au VIH", true},
        {BLOOD_DONOR_HIV_RX, "Nombre de donneurs de sang testés au VIH", false},
        {BLOOD_DONOR_HIVPOS_RX, "Nombre de donneurs de sang testes positifs au VIH", true},
        {BLOOD_DONOR_HIVPOS_RX, "Nombre de poches de sang positives au VIH", true},
        {BLOOD_DONOR_HIVPOS_RX, "Nombre de donneurs de sang testés positifs au VIH", false},
    });
}

TEST(HalvernPatterns, FinanceLinesAtTheStartOfTheNameOnly) {
    using namespace halvern;
    // Income is section 8.4.1 and spending is 8.4.2, and each pattern must refuse the other's
    // lines, or the two sides of the accounts would mix. The prefix is case-sensitive: neither
    // "rma2026" nor "Rma2026" is accepted.
    expect_at_start({
        {REV_RX, "RMA2026_8.4.1_1.Recettes des consultations", true},
        {REV_RX, "RMA2025_8.4.1_12.Autres recettes", true},
        {REV_RX, "rma2026_8.4.1_1.Recettes des consultations", false},
        {REV_RX, "Total RMA2026_8.4.1_1.Recettes", false},
        {REV_RX, "RMA2026_8.4.2_1.Achats de médicaments", false},
        {EXP_RX, "RMA2026_8.4.2_1.Achats de médicaments", true},
        {EXP_RX, "Rma2026_8.4.2_1.Achats de médicaments", false},
        {EXP_RX, "Depenses RMA2026_8.4.2_1", false},
        {EXP_RX, "RMA2026_8.4.1_1.Recettes", false},
    });
    // The balance pattern goes through the search helper because it ignores case and accents and
    // is not tied to a form code. The inserted "du" in "Solde du mois précédent" is enough for a
    // refusal.
    expect_search({
        {SOLDE_RX, "Solde mois précédent", true},
        {SOLDE_RX, "Solde mois precedent", true},
        {SOLDE_RX, "SOLDE MOIS PRÉCÉDENT", true},
        {SOLDE_RX, "Solde du mois précédent", false},
    });
}

TEST(HalvernPatterns, MalariaPairCountsEachFacilityOnceWithTheLargerSum) {
    // A reports on the combined line, C on the split lines, B on both.
    const report::Json indicators = report::Json::array({
        entry("PALU_Nombre de cas suspects de paludisme (simple ou grave)", "<5ans", {{"A", 10}, {"B", 4}}),
        entry("Nombre de cas suspects de paludisme simple (paludisme simple clinique)", "<5ans", {{"B", 3}, {"C", 5}}),
        entry("Nombre de cas hospitalisés pour suspicion de paludisme grave", ">=5ans", {{"B", 3}, {"C", 1}}),
    });
    // Position 0 is the pair for suspected cases, as checked in the test on the pairs themselves.
    const auto& pair = halvern::MALARIA_PAIRS()[0];
    const auto combined = report::totals_rx_all(indicators, pair.combined);
    // The split side adds up every matching line, across both wordings and both age groups: B has
    // 3 + 3 = 6 and C has 5 + 1 = 6. A has no split line. The combined side holds A with 10 and B
    // with 4.
    const auto split = report::totals_rx_all(indicators, pair.split);
    // `fac_max` keeps the larger side for each facility and keeps those found on one side alone. A
    // gives 10, B the larger of 4 and 6, and C gives 6. Adding the sides would count B twice, as
    // 10, and using the combined side alone would lose C. The list also fixes the order A, B, C.
    EXPECT_EQ(items(report::fac_max(combined, split)),
              (std::vector<std::pair<std::string, double>>{{"A", 10}, {"B", 6}, {"C", 6}}));
}

TEST(HalvernPatterns, CategoryPatternsSelectByTheCombination) {
    // All entries share facility F1 and have different values, so the result shows which were
    // taken. 100 is the right vaccine with the wrong category, 7 has the consumption words in the
    // element instead of the category, and 50 is the right category for another vaccine.
    const report::Json indicators = report::Json::array({
        entry("RMA2024_7.3_1.B.C.G", "Quantité consommée", {{"F1", 30}}),
        entry("RMA2024_7.3_1.B.C.G", "Stock au début du mois", {{"F1", 100}}),
        entry("RMA2024_7.3_1.B.C.G Quantité consommée", "default", {{"F1", 7}}),
        entry("RMA2024_7.3_4.DTC-HepB-Hib", "Quantité consommée", {{"F1", 50}}),
    });
    const auto& bcg = halvern::WASTAGE_ANTIGENS()[2];
    // Both patterns must agree on one entry, each on its own field, which leaves 30. Reading the
    // category words from the element as well would give 37, and ignoring the vaccine would give
    // 80.
    EXPECT_EQ(items(report::fac_by_cat(indicators, bcg.stock_rx, halvern::CONSUMED_CAT_RX())),
              (std::vector<std::pair<std::string, double>>{{"F1", 30}}));
    // The same trap for stock-outs: the second entry has "jours de rupture" in its element, but
    // its category is available stock. Its 90 units must not be added to the 4 days, so the result
    // stays 4.
    const report::Json drugs = report::Json::array({
        entry("RMA2026_7.5_2.Amoxicilline", "Nombre de jours de rupture", {{"F1", 4}}),
        entry("RMA2026_7.5_2.Amoxicilline_jours de rupture", "Stock disponible", {{"F1", 90}}),
    });
    EXPECT_EQ(items(report::fac_by_cat(drugs, halvern::ESSENTIAL_RX(), halvern::RUPTURE_CAT_RX())),
              (std::vector<std::pair<std::string, double>>{{"F1", 4}}));
}

TEST(HalvernPatterns, BalanceFoundInTheNameWithoutItsFormCode) {
    // `match` starts at the first character, so `report::label` has to take the form code off
    // before the balance pattern can succeed. The two names cover both shapes of code, one with a
    // line number and a dot, "8.4.1_1.", and one that ends in an underscore, "8.4_".
    for (const char* name : {"RMA2026_8.4.1_1.Solde mois précédent", "RMA2026_8.4_Solde mois precedent"})
        EXPECT_TRUE(halvern::SOLDE_RX().match(report::label(name))) << name;
}
