#pragma once
// The national malaria programme's monthly form (VURU) in the sample: its
// element families and combinations, and the drawing of one facility-month
// of it. Kept apart from the other families so the form's rules (the older
// combined lines through 2025, the 2026 split form, the statuses and the
// irregularities the review must meet) live in one place.
//
// The form's values are drawn from one set of counts per age band (suspects,
// tests, positives by test, treatments), so the lines agree with each other
// except where an irregularity is planted on purpose, at low rates.
#include <cstdint>
#include <optional>
#include <vector>

#include "sample/catalogue.hpp"

namespace corvane::sample::malaria_form {

// The client district's month of the known malaria figures: simple
// confirmed cases over its 30 facilities, and the facility-months whose
// consultations come from the activity report alone.
inline constexpr int KNOWN_MONTH = 202511;
inline constexpr long KNOWN_SIMPLE_CONFIRMED = 384;
inline constexpr int KNOWN_RMA_CONSULTATIONS = 2;

std::vector<ComboSet> combo_sets();
std::vector<Family> families();

// Whether a facility writes the form in a month: with its activity report
// as a rule; sometimes without it (values without a received report), at
// times not with it (an empty malaria section), and once more in the month
// a closed facility closed (a late entry).
bool writes(const OrgUnit& f, int month, std::uint64_t seed, bool reported_rma, bool known);

// Draws the form of one facility-month into `vals` (one row of values per
// catalogue element, -1 for a cell not written, STORED_ZERO for a zero that
// must be stored) and appends the elements drawn to `elements`.
void draw(const Catalogue& cat, const OrgUnit& f, int month, double population, std::uint64_t seed,
          std::vector<std::vector<long>>& vals, std::vector<std::size_t>& elements);

// Brings the client district's simple confirmed cases of KNOWN_MONTH to
// KNOWN_SIMPLE_CONFIRMED and leaves exactly KNOWN_RMA_CONSULTATIONS of its
// reporting facilities without the form's consultations; returns the
// elements whose cells must be written without irregularities.
std::vector<std::size_t> pin_known(const Catalogue& cat, std::vector<std::vector<std::vector<long>>*>& facility_vals);

// The catalogue index of a malaria-form element by line key, or none.
std::optional<std::size_t> element_of(const Catalogue& cat, std::string_view key);

}  // namespace corvane::sample::malaria_form
