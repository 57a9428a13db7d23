// The finance lines of the monthly report beside the first three revenue
// and expenditure lines: the previous month's balance (neither revenue nor
// expenditure), the State's subsidies, loans, the salaries the State pays
// and the hospitals' investments. The apostrophes are the form's own
// (U+2019). Each element's values are drawn from its own UID, so these
// lines move no earlier figure.
#include "sample/catalogue.hpp"

namespace corvane::sample {

std::vector<Family> finance_families() {
    using F = Frequency;
    using S = Season;
    return {
        {"rma_revenue_more", "rma_i", "RMA2026_8.4.1_", "default", F::monthly, S::flat, "",
         {{"4", "Solde mois précédent", 15000.0},
          {"5", "Subventions et subsides de l’état (BIP/BF/CSU)", 6000.0},
          {"6", "Emprunts", 2500.0}}},
        {"rma_expenditure_more", "rma_i", "RMA2026_8.4.2_", "default", F::monthly, S::flat, "",
         {{"4", "Salaires payé par l’Etat", 26000.0}}},
        // Equipment the hospitals and medical centres buy, the same amount
        // whatever their size: districts with several of them for few
        // inhabitants spend more than their facilities earn.
        {"rma_investments", "rma_i", "RMA2026_8.4.2_", "default", F::monthly, S::flat, "hospital",
         {{"5", "Investissements", 400000.0}},
         true},
    };
}

}  // namespace corvane::sample
