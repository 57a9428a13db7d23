// Lines only the regional activity report reads: births declared at the
// civil registry (worded with the births before the declaration, which the
// birth-declaration line of the delivery block is not) and the beneficiaries
// of the maternal health voucher, a count outside the finance block. Each
// element's values are drawn from its own UID, so these lines move no
// earlier figure.
#include "sample/catalogue.hpp"

namespace corvane::sample {

std::vector<Family> regional_families() {
    using F = Frequency;
    using S = Season;
    return {
        {"rma_civil_registry", "rma_i", "RMA2026_3.5_", "default", F::monthly, S::flat, "",
         {{"1", "Nombre de naissances déclarées au centre d'état civil", 2.1}}},
        {"rma_health_voucher", "rma_i", "RMA2026_8.5_", "default", F::monthly, S::flat, "",
         {{"1", "Nombre de bénéficiaires du chèque santé pris en charge", 0.6}}},
    };
}

}  // namespace corvane::sample
