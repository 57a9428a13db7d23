// The HIV programme's lines of the monthly report (the CNLS testing cascade,
// the active file, the mother-to-child transmission cascade) and its
// non-communicable disease lines (new cases, deaths, home-visit screening,
// talks; diabetes consultations are among the morbidity causes). Each element's
// values are drawn from its own UID, so these lines move no earlier figure.
#include "sample/catalogue.hpp"

namespace corvane::sample {

std::vector<Family> hiv_ncd_families() {
    using F = Frequency;
    using S = Season;
    return {
        // The testing cascade. The fourth line's "parmi les personnes
        // nouvellement testées positives" is not the third line: a look-up of
        // the new positives must pass it by.
        {"cnls_testing", "rma_i", "CNLS_5.2.1_", "default", F::monthly, S::flat, "",
         {{"1", "Nombre de personnes testees dans le mois", 4.2},
          {"2", "Nombre de personnes ayant retiré leurs résultats", 0, 0, 0.93},
          {"3", "Nombre de personnes nouvellement testées positives", 0, 0, 0.035},
          {"4", "Nombre de personnes mise sous traitement parmi les personnes nouvellement testées positives", 0, 2,
           0.9},
          {"5", "Nombre total de personnes mis sous TARV", 0, 2, 1.2}}},
        // The active file: a head count of the month, not events.
        {"cnls_active_file", "rma_i", "CNLS_5.2.2_", "default", F::monthly, S::flat, "",
         {{"1", "Nombre de PVVIH sous ARV ayant reçu le traitement du mois (file active)", 3.1}}},
        {"cnls_pmtct", "rma_i", "CNLS_5.3_", "default", F::monthly, S::flat, "",
         {{"1", "Nombre de FEC déjà connues VIH+ au moment de la CPN1", 0.05},
          {"2", "Nombre de FEC VIH+ qui ont initié la TARV sur site", 0.035},
          {"3", "Nombre de FEC VIH+ déjà sous TARV au moment de la CPN1", 0.045},
          {"4", "Nombre de femmes VIH+ ayant accouché dans la formation", 0.06},
          {"5", "Nombre d'enfants nés de mères VIH+ dans la FOSA", 0, 3, 1.0},
          {"6", "Nombre d'enfants exposés ayant débuté l'ARV prophylactique (NVP)", 0, 4, 0.95},
          {"7", "Nombre d'enfants exposés dépistés par PCR entre 6 et 8 semaines", 0, 4, 0.7}}},
        {"rma_ncd", "rma_i", "RMA2026_5.10_", "default", F::monthly, S::flat, "",
         {{"1", "Nouveaux cas de diabète de type 1", 0.02},
          {"2", "Nouveaux cas de diabète de type 2", 0.14},
          {"3", "Nombre de décès liés au diabète", 0.025},
          {"4", "Nombre de personnes dépistées de diabète lors des VAD", 1.4},
          {"5", "Nombre de personnes dépistées de l'HTA lors des VAD", 1.7}}},
        {"rma_ncd_talks", "rma_i", "RMA2026_5.10_", "default", F::monthly, S::flat, "",
         {{"6", "Nombre de causeries éducatives réalisées sur le diabète et l'HTA", 0.8}},
         true},
    };
}

}  // namespace corvane::sample
