// The reproductive-health lines of the Lowmarch forms: the RH sections of the
// monthly activity report (RMA II), the deaths section with its 2026 split
// of stillbirths, the weekly death notifications (MAPE), the IDSR
// maternal-death line, and catalogue entries that share their wording but
// carry no data. The lines the RH self-test stores carry the self-test's
// element UIDs, so the shipped catalogue, the sample home and the self-test
// share one set of RH elements.
#include "sample/catalogue.hpp"

namespace corvane::sample {

// Builds the table that the register code in this document works from, returning a fresh vector on
// each call. The register finds lines by family key and line code, and throws logic_error when one
// it needs is absent, so renaming a key or code used there breaks it at run time. Membership
// matters too: the keys returned here decide which lines count as reproductive health, so a family
// added here is also zeroed or left blank by the planted cases that cover every such line, and is
// reported as read by the review.
std::vector<Family> rh_families() {
    using F = Frequency;
    using S = Season;
    return {
        {"rma_anc", "rma_ii", "RMA2026_3.1.1_1.", "default", F::monthly, S::flat, "",
         {{"1", "Nombre de femmes enceintes enregistrées en CPN 1", 3.5, -1, 0, "CD9kaxYlBJz"},
          {"2", "Nombre de femmes enceintes enregistrées en CPN 2", 0, 0, 0.84},
          {"3", "Nombre de femmes enceintes enregistrées en CPN 3", 0, 1, 0.8},
          {"4", "Nombre de femmes enceintes reçues en CPN 4", 0, 0, 0.56, "vjcW5oMGXtK"},
          {"5", "Nombre de femmes enceintes reçues en CPN 5 et plus", 0, 3, 0.45},
          {"6", "Nombre de femmes enceintes vues en CPN1 au premier trimestre", 0, 0, 0.38},
          {"7", "Nombre de femmes enceintes ayant reçu le TPIg3", 0, 0, 0.61, "jV7zlrz8kgy"},
          {"8", "Nombre de MILDA remises aux femmes enceintes en CPN", 0, 0, 1.0, "n94w97WVd2I"},
          {"9", "Nombre de femmes enceintes testées pour le VIH en CPN", 0, 0, 0.78},
          {"10", "Nombre de femmes enceintes ayant reçu le TPIg1", 0, 0, 0.9, "Cf16e6FmTzX"},
          {"11", "Nombre de femmes enceintes ayant reçu le TPIg2", 0, 9, 0.83, "drO822KakJ6"},
          {"12", "Nombre de femmes enceintes ayant reçu le TPIg4 et plus", 0, 6, 0.5, "hx3bltFK9C8"},
          {"13", "Nombre de femmes enceintes avec hypertension artérielle", 0, 0, 0.06},
          {"14", "Nombre de femmes enceintes avec HTA et protéinurie", 0, 12, 0.3},
          {"15", "Nombre de femmes enceintes en détresse respiratoire", 0, 0, 0.02},
          {"16", "Nombre de femmes enceintes en détresse respiratoire mises sous oxygène", 0, 14, 0.7},
          {"17", "Nombre de femmes enceintes dépistées positives à la syphilis", 0, 0, 0.03},
          {"18", "Nombre de femmes enceintes traitées pour la syphilis", 0, 16, 0.9},
          {"19", "Nombre de femmes enceintes dépistées à l'hépatite B en CPN", 0, 0, 0.5, "TKf1ULexlUK"},
          {"20", "Nombre de femmes enceintes positives à l'hépatite B", 0, 18, 0.06},
          // The screening lines the district report reads (appended: the
          // lines before keep their places).
          {"21", "Nombre total de femmes en CPN ayant effectue un test de syphilis", 0, 0, 0.72},
          {"22", "Nombre de femmes enceintes ayant eu un dosage du taux d'hémoglobine en CPN", 0, 0, 0.58}}},
        {"rma_delivery", "rma_ii", "RMA2026_3.1.2_", "default", F::monthly, S::flat, "",
         {{"1", "Nombre d'accouchements assistés en FOSA", 2.9, -1, 0, "hFnN33b2Wyf"},
          {"2", "Naissances vivantes enregistrees dans la formation", 0, 0, 0.98, "Or0dTqyc6px"},
          {"3", "Nombre d'accouchements avec GATPA", 0, 0, 0.84, "TmW2kSjLMu6"},
          {"5", "Nombre de déclarations de naissances transmises", 0, 1, 0.71},
          {"7", "Nombre d'accouchements à domicile (communauté)", 0, 0, 0.2, "az35HR0MXOp"},
          {"8", "Nombre de complications obstétricales prises en charge", 0, 0, 0.12, "k7cnGwlT8NR"},
          {"9", "Nombre d'accouchements avec GATPA par carbétocine", 0, 2, 0.1},
          {"10", "Nombre de femmes en hypoxémie du post-partum", 0, 0, 0.02},
          {"11", "Nombre de femmes en hypoxémie du post-partum mises sous oxygène", 0, 7, 0.8},
          {"12", "Nombre d'avortements pris en charge", 0, 0, 0.05},
          {"13", "Nombre de nouveau-nés en asphyxie", 0, 1, 0.04},
          {"14", "Nombre de nouveau-nés en asphyxie réanimés", 0, 10, 0.85},
          {"15", "Nombre de nouveau-nés prématurés", 0, 1, 0.06},
          {"16", "Nombre de nouveau-nés en hypoxémie", 0, 1, 0.03},
          {"17", "Nombre de décès de nouveau-nés en hypoxémie", 0, 13, 0.1},
          {"18", "Nombre de femmes ayant accouché et ayant passé au moins 48 heures dans la formation", 0, 0, 0.8,
           "hDCN0wMGzg7"}}},
        // Low birth weight and kangaroo care: the same section, a family of
        // their own so that the register's redrawn delivery shares keep
        // their draws.
        {"rma_birth_weight", "rma_ii", "RMA2026_3.1.2_", "default", F::monthly, S::flat, "",
         {{"19", "Naissances vivantes de petit poids (moins de 2500 g)", 0.3},
          {"20", "Nombre de nouveau-nés de petit poids pris en charge par la méthode kangourou", 0, 0, 0.45}}},
        {"rma_surgery", "rma_ii", "RMA2026_3.1.3_", "default", F::monthly, S::flat, "hospital",
         {{"1", "Nombre de cesariennes realisees", 1.1, -1, 0, "YDRal6qwUuc"},
          {"2", "Nombre de déclarations de décès transmises", 0.3}}},
        {"rma_postnatal", "rma_ii", "RMA2026_3.1.4_", "default", F::monthly, S::flat, "",
         {{"1", "Nombre d'accouchées ayant reçu un counseling sur l'allaitement maternel exclusif dans les 48 heures",
           2.6, -1, 0, "umCCxOO2kh3"},
          {"2", "Nombre de femmes ayant bénéficié d'une consultation post natale entre le 6e et le 10e jour", 0, 0,
           0.7, "JGkKI3vSxgH"},
          {"3", "Nombre de femmes en post partum ayant bénéficié d'une consultation post natale à la 6e semaine", 0,
           0, 0.5, "UwwG4dNKUlm"},
          {"4", "Nombre de nouveau-nés ayant bénéficié d'au moins une consultation post natale dans les 48h", 0, 0,
           0.9, "F2Yydw4fazY"},
          {"5", "Nombre de nouveau-né ayant bénéficié d'une consultation post natale entre le sixième et le dixième jour",
           0, 0, 0.65, "WjN1bSkeNyv"},
          // The post-partum supplements and the first feed (appended).
          {"6", "Nombre de femmes ayant reçu la vitamine A en post partum", 0, 0, 0.82},
          {"7", "Nombre de femmes ayant reçu le Fer/Acide Folique en post partum", 0, 0, 0.86},
          {"8", "Nombre de femmes ayant initié un allaitement maternel en postpartum immédiat", 0, 0, 0.9}}},
        {"rma_fp", "rma_ii", "RMA2026_3.2_", "default", F::monthly, S::flat, "",
         {{"1", "Nombre de clients conseillés en planification familiale", 4.1, -1, 0, "oEctveYy7uv"},
          {"2", "Nombre de nouvelles acceptatrices de planification familiale", 0, 0, 0.42, "paVqAETXSmk"},
          {"3", "Nombre de visite (consultation) de Planification Familiale", 0, 0, 0.8, "A264uv5KKmR"},
          {"4", "Nombre de femmes ayant débuté une méthode de planning familial en post-partum", 0, 0, 0.09},
          {"5", "Nombre de femmes ayant débuté une méthode de planification familiale après avortement", 0, 0, 0.02},
          {"6", "Méthode de contraception_Pilule progestative", 0, 1, 0.1, "Epa0CKKgSTM"},
          {"7", "Méthode de contraception_Pilule oestroprogestative", 0, 1, 0.12, "NSm2YjVmJ28"},
          {"8", "Méthode de contraception_Pilule du lendemain", 0, 1, 0.04, "TNlYAKuCnBS"},
          {"9", "Méthode de contraception_Injectable intramusculaire", 0, 1, 0.24, "J9u4kdRQ9rR"},
          {"10", "Méthode de contraception_Injectable sous-cutané", 0, 1, 0.12, "FKI6lJqlch9"},
          {"11", "Méthode de contraception_Implant Implanon", 0, 1, 0.12, "JfYBkthMANI"},
          {"12", "Méthode de contraception_Implant Jadelle", 0, 1, 0.04, "L6sElDIypO2"},
          {"13", "Méthode de contraception_Implant Levoplan", 0, 1, 0.02, "akpvIESEONi"},
          {"14", "Méthode de contraception_DIU au cuivre", 0, 1, 0.04, "mfgYQwsukg1"},
          {"15", "Méthode de contraception_DIU hormonal", 0, 1, 0.01, "NEpVPPDcc5q"},
          {"16", "Méthode de contraception_Ligature des trompes", 0, 1, 0.005, "SqYyALXHuul"},
          {"17", "Méthode de contraception_Vasectomie", 0, 1, 0.002, "f4QNo5va6SC"},
          {"18", "Méthode de contraception_Préservatif masculin", 0, 1, 0.12, "REwyqucXJqV"},
          {"19", "Méthode de contraception_Préservatif féminin", 0, 1, 0.01, "EgNfwW32WoX"},
          {"20", "Méthode de contraception_Méthode naturelle", 0, 1, 0.04, "Jym4Za6UXWR"}}},
        // The deaths section. Until December 2025 the form had one stillbirth
        // line; from January 2026 it splits fresh and macerated stillbirths.
        {"rma_deaths", "rma_ii", "RMA2026_5.8.3_", "default", F::monthly, S::flat, "",
         {{"15", "Nombre de deces maternels enregistres dans la formation sanitaire", 0.005, -1, 0, "jj6uK32WUTD"},
          {"16", "Nombre de décès maternels survenus dans la communauté", 0.002, -1, 0, "HzA3ivRh1SJ"},
          {"17", "Nombre de décès maternels revus (audités)", 0, 0, 1.05, "ToQMe8ZyrGZ"},
          {"18", "Nombre de décès maternels par cause enregistrée", 0, 0, 1.0},
          {"20", "Nombre de Décès Néonataux survenus au cours des 24 premières heures", 0.05, -1, 0, "Tc7OmW907XJ"},
          {"21", "Nombre de décès néonatals entre le 1er et le 6e jour", 0.04, -1, 0, "DcZd7EtUD6X"},
          {"22", "Nombre de décès néonatals entre le 7e et le 27e jour", 0.03, -1, 0, "fZZo6aggDT3"},
          {"24", "Nombre de décès néonatals revus", 0, 4, 0.5, "IEQEzKcJjaT"},
          {"25", "Nombre de décès néonatals de la première semaine en soins postnatals", 0, 4, 1.0}},
         false, false, 0, 0, false, true},
        {"rma_stillbirths", "rma_ii", "RMA2026_5.8.3_", "default", F::monthly, S::flat, "",
         {{"26", "Nombre de Mort-nés enregistrés dans la formation sanitaire, frais", 0.05, -1, 0, "vTMvb9wXvae"},
          {"27", "Nombre de Mort-nés enregistrés dans la formation sanitaire, macérés", 0.04, -1, 0, "nfmvjUaNIIl"},
          {"23", "Nombre de mort-nés revus", 0, 0, 0.5, "vUv01sazKMC"}},
         false, false, 202601, 0, false, true},
        {"rma_stillbirths_2024", "rma_ii", "RMA2024_5.8.3_", "default", F::monthly, S::flat, "",
         {{"19", "Nombre de Mort-nés enregistrés dans la formation sanitaire (total)", 0.09, -1, 0, "sXmep8hWviM"}},
         false, false, 0, 202512, false, true},
        {"rma_idsr", "rma_i", "RMA2026_5.9_", "default", F::monthly, S::flat, "",
         {{"1", "IDSR_Décès maternels notifiés", 0.006}}},
        // Weekly notifications of deaths (MAPE).
        {"mape_deaths", "mape_weekly", "MAPE16_H_", "default", F::weekly, S::flat, "",
         {{"25", "Décès maternels notifiés", 0.003, -1, 0, "bLPIkQ8tYKS"},
          {"26", "Décès périnatals notifiés", 0.03, -1, 0, "kTGN0aw2Z0C"},
          {"31", "Décès néonatals précoces notifiés", 0.02}},
         false, false, 0, 0, false, true},
        // Entries of the catalogue that share the death wording and carry no
        // value: another programme's copies and lines set aside.
        {"rh_decoys", "rma_ii", "", "default", F::monthly, S::flat, "",
         {{"", "PBF_Décès maternels revus"},
          {"", "CRVS_Décès maternels déclarés à l'état civil"},
          {"", "CRVS_Mort-nés déclarés"},
          {"", "Décès maternels notifiés (delete)"},
          {"", "CPN_Décès maternels pendant la grossesse"}},
         false, false, 0, 0, true},
    };
}

}  // namespace corvane::sample
