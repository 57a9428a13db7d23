// The resource lines of the sample: the national tracer medicines' stock
// lines of the monthly report (stock measures and stock-out days), the
// hospitals' blood-safety lines, and two mass drug administrations against
// neglected tropical diseases, reported once a year with the bed-net
// campaign. Each element's values are drawn from its own UID, so these
// lines move no earlier figure.
#include "sample/catalogue.hpp"

namespace corvane::sample {

std::vector<Family> resource_families() {
    using F = Frequency;
    using S = Season;
    // Units a facility holds of each product at the start of a month; the
    // stock-out days are a share of that count.
    Family tracers{"rma_tracer_stock", "rma_i", "RMA2026_7.5_", "tracer_stock", F::monthly, S::flat, "",
                   {{"6", "Paracetamol 500 mg comprimé", 40.0},
                    {"7", "Cotrimoxazole 480 mg comprimé", 30.0},
                    {"8", "Metronidazole 250 mg comprimé", 30.0},
                    {"9", "Ceftriaxone 1 g injectable", 20.0},
                    {"10", "Salbutamol 100 µg aérosol", 10.0}},
                   true};
    tracers.from_month = 202601;
    // One product often out of stock: its availability stays under 90%.
    Family short_supply{"rma_tracer_short", "rma_i", "RMA2026_7.5_", "tracer_stock_short", F::monthly, S::flat, "",
                        {{"11", "Ibuprofene 400 mg comprimé", 40.0}},
                        true};
    short_supply.from_month = 202601;
    // Blood units at the hospitals and medical centres: not every unit
    // collected is tested to the norms.
    Family blood{"rma_blood", "rma_i", "RMA2026_7.6_", "default", F::monthly, S::flat, "hospital",
                 {{"1", "Nombre de poches de sang prelevees", 5.0},
                  {"2", "Nombre de poches de sang testees selon les normes", 0, 0, 0.93},
                  {"3", "Nombre de poches de sang transfusees", 0, 0, 0.88},
                  {"4", "Nombre de donneurs de sang testes au VIH", 0, 0, 0.97},
                  {"5", "Nombre de donneurs de sang testes positifs au VIH", 0, 3, 0.03}}};
    blood.from_month = 202601;
    return {
        std::move(tracers),
        std::move(short_supply),
        std::move(blood),
        // Lymphatic filariasis: the people treated at each distribution
        // point and those who were absent.
        {"camp_ntd_lf", "camp_ntd_lf", "MTN_FL_", "default", F::yearly, S::flat, "",
         {{"", "Population recensée pour le traitement de masse", 980.0},
          {"", "Personnes traitées à l'ivermectine et l'albendazole", 0, 0, 0.82},
          {"", "Personnes absentes lors de la distribution", 0, 0, 0.09}}},
        // Deworming of children, by age, sex and place of treatment.
        {"camp_ntd_sth", "camp_ntd_sth", "MTN_STH_", "default", F::yearly, S::flat, "",
         {{"", "Enfants de 1-4 ans déparasités", 140.0},
          {"", "Enfants de 5-14 ans déparasités", 260.0},
          {"", "Filles de 5-14 ans déparasitées", 0, 1, 0.51},
          {"", "Garçons de 5-14 ans déparasités", 0, 1, 0.49},
          {"", "Enfants déparasités à l'école", 0, 1, 0.7},
          {"", "Enfants déparasités dans la communauté", 0, 1, 0.3},
          {"", "Comprimés d'albendazole distribués", 0, 1, 1.02},
          {"", "Comprimés de mébendazole distribués", 0, 0, 0.6},
          {"", "Enseignants formés à la distribution", 1.2},
          {"", "Distributeurs communautaires mobilisés", 2.4}}},
    };
}

}  // namespace corvane::sample
