#pragma once
// The per-unit look-ups of the EPI performance deck: on-time reports,
// monthly doses and the Penta 3 objective; the doses, prorated targets and
// reporting completeness every reference grid of the deck reads; and the
// deck's pooled and per-unit reporting completeness with the note that
// explains it.
//
//   const auto grid = epi_pptx::_grid_helpers(ctx);
//   grid.target_of("Dunor", "surviving_infants");   // the period's share, or none
//   std::string antigen = "Penta1";                  // held by the deck being built
//   const auto monthly = epi_pptx::_monthly_of(ctx, antigen);
//   monthly("Dunor", "202601");                      // Penta1
//   antigen = "MR1";
//   monthly("Dunor", "202601");                      // MR1, the same look-up
//
// The look-ups answer at district level on the regional deck and at
// health-area (grids) or health-facility (on time, monthly) level on a
// district deck. Missing is never zero: every missing level gives none.
// They read the context and never change it; a look-up keeps a copy of the
// context, so what it points at must outlive the look-up.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ordered_map.hpp"
#include "legacy/epi_report/deck/deck.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/text/context.hpp"

namespace corvane::legacy::epi_report::epi_pptx {

using Value = std::optional<double>;

// ---------------------------------------------------------------------------
// On time, monthly and the Penta 3 objective

// A unit's on-time reports over the period (the counted reports of its
// dataset that expects the most), or none. Units match the counts' keys
// after case folding, the first key in map order answering.
epi_reference_tables::UnitValue _on_time_of(const Context& ctx);
// A unit's doses in a month of the antigen `antigen` holds at the moment of
// each call (read again at every call, never fixed when the look-up is
// made). Units and months are matched exactly; a recorded 0 is 0. The
// holder belongs to the deck being built and outlives the look-up.
epi_reference_tables::UnitMonthValue _monthly_of(const Context& ctx, const std::string& antigen);
// The Penta 3 objective of the routine performance row (75 as shipped).
double _penta3_objective();
// The same over any table of objectives: the first row keyed exactly
// "Penta3", else 75.
double _penta3_objective(const std::vector<epi_reference_tables::Column>& rows);

// ---------------------------------------------------------------------------
// Grid look-ups

struct GridHelpers {
    // The unit's doses of an antigen over the period.
    epi_reference_tables::UnitAntigenValue value_of;
    // The unit's denominator prorated to the period; where the run's own
    // source has none, the region's CIS figure prorated the same way.
    epi_reference_tables::UnitAntigenValue target_of;
    // A health area's the same over a whole year (none for a district).
    epi_reference_tables::UnitAntigenValue yearly_target_of;
    // Reports received over reports expected, in per cent, uncapped.
    epi_reference_tables::UnitValue completeness_of;
};
// The three look-ups of the context's level, settled once. The CIS
// fallback is the build's one regional extract (Context::regional_cis):
// none under the CIS source, none when it cannot be read, and nothing said.
GridHelpers _grid_helpers(const Context& ctx);
// The doses the same-contact slide and the priority actions compare: the
// grid's on the regional deck, each facility's own on a district deck; a
// count standing on a dose cell below zero or of no number is to validate
// (formatting::to_validate_value).
epi_reference_tables::UnitAntigenValue _contact_count_of(const Context& ctx);

// ---------------------------------------------------------------------------
// Reporting completeness

// A unit of the completeness slide with the reports it expects and
// received (epi_data::counted_reports; a facility, epi_data::month_reports:
// one in each month DHIS2 expects one of it).
struct CompletenessUnit {
    std::string name;
    double expected = 0;
    double received = 0;
};
// The completeness slide's units in order (the districts, or the
// district's expected facilities), a second unit of one folded name
// counting nothing.
std::vector<CompletenessUnit> _completeness_units(const Context& ctx);
// Received over expected reports of the whole scope, in per cent, pooled
// over the deck's units (never the mean of their shares); none when no
// report is expected.
Value _period_completeness(const Context& ctx);
// Unit -> received over expected, in per cent, for the units from which a
// report is expected, in unit order.
base::OrderedMap<double> _reporting_completeness(const Context& ctx);
// The note under the completeness table, in the report language: how
// reports are counted, then the facilities awaiting confirmation, if any.
std::string _completeness_note(const Context& ctx);

}  // namespace corvane::legacy::epi_report::epi_pptx
