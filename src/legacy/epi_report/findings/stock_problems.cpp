// The stock problems every list of problems of a district names, read once
// here so that the lists agree.
#include "legacy/epi_report/findings/stock_problems.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::findings {

using i18n::T;

namespace {

// The movements of a stock cell as the stock table heads them.
std::string stock_problem_movement(std::string_view key) {
    if (key == "opening") return T("opening stock", "stock initial");
    if (key == "received") return T("received", "re\u00e7u");
    if (key == "used") return T("used", "utilis\u00e9");
    if (key == "closing") return T("closing stock", "stock final");
    if (key == "lost") return T("lost", "perdu");
    if (key == "stockout_days") return T("stock-out days", "jours de rupture");
    if (key == "ordered") return T("monthly need", "besoin mensuel");
    return std::string(key);
}

}  // namespace

// Reads two sources in turn, the months the facility's stock closed below zero and then the
// model's cells to validate, and leaves the order within a month to the sequence of these two
// loops.
std::vector<StockBelowZero> stock_below_zero(const epi_data::Model& model, std::string_view facility) {
    std::vector<StockBelowZero> found;
    // A facility with no stock entry skips only the closings; its cells to validate are still read
    // below.
    if (const epi_data::Stock* stock = model.facility_stock.find(facility))
        for (const auto& [vaccine, bucket] : *stock)
            for (const epi_data::BelowZero& below : bucket.months_below_zero)
                found.push_back({below.month, vaccine, "closing", below.closing});
    // This list covers the whole model, hence the test on the facility. A cell that carries text
    // is passed over even when its value is negative, and a value of exactly zero is not below
    // zero.
    for (const epi_data::StockCellToValidate& cell : model.stock_cells_to_validate)
        if (cell.facility == facility && cell.text.empty() && cell.value < 0)
            found.push_back({cell.month, cell.vaccine, cell.movement, cell.value});
    // Months are YYYYMM, so comparing them as text gives calendar order: "202312" comes before
    // "202401". The sort must stay stable, since the comparison ignores the movement and an
    // unstable one could put an opening before the closing of the same month.
    std::stable_sort(found.begin(), found.end(),
                     [](const StockBelowZero& a, const StockBelowZero& b) { return a.month < b.month; });
    return found;
}

std::string below_zero_figure(const StockBelowZero& below) {
    std::string vaccine = below.vaccine;
    // A vaccine without a French name keeps its key in both languages.
    if (const auto french = epi_reference_tables::french_vaccine_name(vaccine)) vaccine = T(vaccine, *french);
    const std::string movement =
        below.movement == "closing" || below.movement.empty() ? "" : " (" + stock_problem_movement(below.movement) + ")";
    return vaccine + movement + " " + formatting::num(below.value);
}

// The name comes apart from problem.facility so that a caller can pass it prepared for display, as
// stock_items does with its line_safe form.
std::string with_facility(std::string_view shown, const StockProblem& problem) {
    return std::string(shown) + T(": ", " : ") + problem.observation;
}

std::vector<StockProblem> stock_problems(const epi_data::Model& model, const std::vector<std::string>& facilities) {
    std::vector<StockProblem> problems;
    // Built once for the whole call, as the lookups depend on the model and not on the facility.
    const auto lookups = epi_reference_tables::wastage_lookups(model, false);
    for (const std::string& facility : facilities) {
        // One facility is passed at a time, so that each result can be put down to it.
        for (const auto& found : epi_reference_tables::given_above_used({facility}, lookups)) {
            const std::string given = formatting::num(found.given);
            const std::string used = formatting::num(found.used);
            problems.push_back({"given_above_used", facility,
                                T(found.vaccine + " doses given exceed doses consumed (" + given + " given, " + used +
                                      " used)",
                                  "doses " + found.vaccine +
                                      " administr\u00e9es sup\u00e9rieures aux doses consomm\u00e9es (" + given +
                                      " administr\u00e9es, " + used + " utilis\u00e9es)"),
                                T("Reconcile the stock card with the register",
                                  "Rapprocher la fiche de stock du registre")});
        }
        // Starts afresh for each facility; still empty after the loop, it means that no figure is
        // below zero.
        std::string figures;
        // Two figures join as "Penta -204 in …, Penta (opening stock) -46 in …", each followed by
        // the label of its month.
        for (const StockBelowZero& below : stock_below_zero(model, facility))
            figures += (figures.empty() ? "" : ", ") + below_zero_figure(below) + T(" in ", " en ") +
                       periods::label(below.month, i18n::get_lang());
        if (!figures.empty())
            problems.push_back({"stock_below_zero", facility,
                                T("stock below zero on the stock card (" + figures +
                                      "), which reads \"To validate\"",
                                  "stock n\u00e9gatif sur la fiche de stock (" + figures +
                                      "), qui est \"\u00c0 valider\""),
                                T("Check the doses used and received against the stock card",
                                  "V\u00e9rifier les doses utilis\u00e9es et re\u00e7ues sur la fiche de stock")});
    }
    return problems;
}

}  // namespace corvane::legacy::epi_report::findings
