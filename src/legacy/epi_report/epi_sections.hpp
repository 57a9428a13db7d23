#pragma once
// The district sections 1 to 4.1.3 of the immunisation (EPI) report. Each
// takes the report context and returns the Markdown lines of its section,
// heading first; the report driver appends them in report order.
#include <string>
#include <vector>

#include "legacy/epi_report/report_context.hpp"

namespace corvane::legacy::epi_report::epi_sections {

// --- Sections 1 to 4.1.2: background, objectives, communication, session
// planning, completeness and timeliness, and their reporting rules.

// --- Section 4.1.3: coverage by antigen, by health area, the lowest areas
// and the commentary.

// The whole section 4.1.3 of a district: the coverage table of the routine
// antigens, its colour-band note and chart, then the commentary, the HepB 0
// note, the comparison with the nearest earlier year, the health-area table,
// the wide health-area grid and the lowest-coverage areas.
std::vector<std::string> coverage_by_antigen(const report_context::Context& ctx);

// The sentence on the HepB 0 doses, which carry no coverage; empty when
// nothing was recorded (a recorded 0 gives the sentence).
std::vector<std::string> _hepb0_note(const report_context::Context& ctx);

// Penta 1, Penta 3 and MR 1 against the nearest earlier year of the history,
// then the reporting-basis note once; empty when no tracer compares.
std::vector<std::string> _district_movement(const report_context::Context& ctx);

// The district's coverage grid by health area on a landscape page, then its
// objective-row note, the colour-band note and the DHIS2 source; empty when
// the district has no health area.
std::vector<std::string> _reference_coverage_matrix(const report_context::Context& ctx);

// The sentence naming the objectives of the grid's objective row.
std::vector<std::string> _district_objective_note();

// (label, coverage) pairs sorted by coverage (highest or lowest first,
// equal coverages in input order), the first `limit` written as
// "Label (12.3%)" and joined with ", ", then ", and N antigens more".
std::string _named_antigens(const std::vector<std::pair<std::string, double>>& pairs, bool highest_first,
                            std::size_t limit = 8);

// The sentences on the antigens that reached the objective, fell short, lie
// above the implausible line, or have no coverage (HepB 0 aside); `labels`
// and `values` are read pairwise.
std::vector<std::string> _coverage_commentary(const report_context::Context& ctx,
                                              const std::vector<std::string>& labels,
                                              const std::vector<std::optional<double>>& values);

// "#### Coverage by health area": Penta 1, Penta 3 and their dropout by
// area, the total and objective rows, the dropout finding and the chart;
// empty when the model holds no health area.
std::vector<std::string> _coverage_by_area(const report_context::Context& ctx);

// The `show` areas of lowest Penta 1 coverage with every routine antigen's
// coverage, on a landscape page; empty when no area has a Penta 1 coverage.
std::vector<std::string> _lowest_coverage_areas(const report_context::Context& ctx, std::size_t show = 5);

}  // namespace corvane::legacy::epi_report::epi_sections
