#pragma once
// The stock problems of a district's facilities that every list of
// problems names (the data-quality problem table, the deck's priority
// actions, the findings items of the conclusion, recommendations and action
// plan): each vaccine with more doses given than its card's quantity used,
// and each stock figure below zero.
#include <string>
#include <string_view>
#include <vector>

#include "legacy/epi_report/model/model.hpp"

namespace corvane::legacy::epi_report::findings {

// One stock figure of a facility's card below zero in a month of the period:
// a month the card closed below zero, or another of its cells sent below
// zero (an opening, a quantity received, used or lost).
struct StockBelowZero {
    std::string month;     // YYYYMM
    std::string vaccine;   // the card's key
    std::string movement;  // "closing", or the cell's movement ("" when its category names none)
    double value = 0.0;
};

// Those of one facility (its key), in period order, within a month the
// closings first, then the other cells in the order the rows came.
std::vector<StockBelowZero> stock_below_zero(const epi_data::Model& model, std::string_view facility);
// The figure as a list of problems prints it, in the report language:
// "Penta -204", or "Penta (opening stock) -46" for a cell other than a
// closing.
std::string below_zero_figure(const StockBelowZero& below);

// One stock problem of one facility: the observation (a clause without a
// final stop naming the vaccine and the figures, not the facility, which the
// lists put before it) and the correction it asks for (a sentence without a
// final stop), in the report language.
struct StockProblem {
    std::string kind;  // "given_above_used" or "stock_below_zero", never translated
    std::string facility;
    std::string observation;
    std::string correction;
};
// The observation after its facility, as the text shown for it: "CMA Ebtan:
// Penta doses given exceed …" ("CMA Ebtan : doses Penta …" in French).
std::string with_facility(std::string_view shown, const StockProblem& problem);
// Those of the facilities, facility by facility in the order given: each
// vaccine of epi_reference_tables::STOCK_CARD_GROUPS with more doses given
// than used, then the figures of the card below zero in one problem.
std::vector<StockProblem> stock_problems(const epi_data::Model& model, const std::vector<std::string>& facilities);

}  // namespace corvane::legacy::epi_report::findings
