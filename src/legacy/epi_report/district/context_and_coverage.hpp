#pragma once
// The district sections 1 to 4.1.3 of the immunisation (EPI) report. Each
// takes the report context and returns the Markdown lines of its section,
// heading first; the report driver appends them in report order.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/text/context.hpp"

namespace corvane::legacy::epi_report::epi_sections {

// --- Sections 1 to 4.1.2: background, objectives, communication, session
// planning, completeness and timeliness, and their reporting rules.
//
//   i18n::set_lang("en");
//   lines = epi_sections::background(ctx);  // "## 1. Background", ...
//
// Names from DHIS2 enter sentences through markdown::line_safe; the tables
// pass theirs through formatting::table. A section reads the context and
// its model and changes nothing.

using Lines = std::vector<std::string>;

// Appends a block's lines to a section's.
void append_lines(Lines& lines, Lines block);
// Names from DHIS2 for a sentence: the first `limit` of them, each made safe
// for a Markdown line, joined by ", ", then how many more were left out
// (", and 9 more" / ", et 9 autres").
std::string sentence_names(const std::vector<std::string>& names, std::size_t limit);

// The rules the sections apply facility by facility. Each reads the model
// as it stands when called and keeps nothing.

// The facilities that reported a dose in some month of the period, less
// those confirmed not to vaccinate (section 1's count of reporting
// facilities, the count of the completeness tables and of the deck).
int facilities_reporting(const epi_data::Model& model);

// One communication activity of section 3: its key and its two labels.
struct Activity {
    std::string_view key;
    std::string_view en;
    std::string_view fr;
};
// The seven activities of section 3, in table order, a fresh list.
std::vector<Activity> wanted_activities();
// Per activity, in order, its entry of Model::activities, or none.
std::vector<const epi_data::States*> activity_entries(const epi_data::Model& model,
                                                      const std::vector<Activity>& wanted);
// At least one of those entries is present and not empty.
bool communication_reported(const epi_data::Model& model, const std::vector<Activity>& wanted);
// Activities below their plan as (label, rate), lowest rate first, equal
// rates in the order given; each written "label (rate)", joined by ", ".
std::string shortfall_names(std::vector<std::pair<std::string, double>> shortfalls);

// 1 when the facility (exact name) is among the month's reporting
// facilities, else 0; a month without an entry has none.
int reported_in(const epi_data::Model& model, std::string_view facility, std::string_view month);
// The months of the period the facility reported, one 1 each, in order.
std::vector<int> reported_months(const epi_data::Model& model, std::string_view facility);
// The facility's reports of the period as the completeness counts them
// (epi_data::month_reports): received, and expected.
int _received(const epi_data::Model& model, std::string_view facility);
int _expected(const epi_data::Model& model, std::string_view facility);
// The facility's reporting counts, the first key that matches its name
// case-folded, as found (even empty); none when no key matches.
const epi_data::UnitCounts* _held(const epi_data::Model& model, std::string_view facility);
// Its on-time count, at most the reports it sent; none without one.
std::optional<double> _on_time(const epi_data::Model& model, std::string_view facility);
// The same at most `received`, the reports it sent as already counted.
std::optional<double> _on_time(const epi_data::Model& model, std::string_view facility, double received);
// The reports expected by the dataset that count comes from; or none.
std::optional<double> _basis(const epi_data::Model& model, std::string_view facility);

// The facility's record of an activity key ("sessions_fixed", ...): always
// a map, empty when the facility or the key has none.
epi_data::States activity_of(const epi_data::Model& model, std::string_view facility, std::string_view key);

// A health area's Penta 1 to Penta 3 dropout in percent, unrounded and
// negative when more finished; none when Penta 1 is absent or zero or
// Penta 3 absent.
std::optional<double> area_dropout(std::optional<double> one, std::optional<double> three);
// The limit of the dropout named "SDOR" (the first such; 7).
double sdor_limit();

// The sections.

// "## 1. Background": unit, period, denominator source and prorating, the
// target populations of the scope and its health areas, who reported.
Lines background(const report_context::Context& ctx);
// "## 2. Objectives": the standing objectives and the objective by antigen.
Lines objectives(const report_context::Context& ctx);
// "## 3. Communication": the seven activities, the shortfalls, rumours.
Lines communication(const report_context::Context& ctx);
// The activity table's rows, one per wanted activity, reported or not.
std::vector<std::vector<std::string>> _activity_rows(const report_context::Context& ctx,
                                                     const std::vector<Activity>& wanted);
// The sentence on the activities below 90% of their plan, or the one that
// every activity reached it, or nothing.
Lines _realisation_commentary(const report_context::Context& ctx, const std::vector<Activity>& wanted);
// "## 4. Vaccination performance" and "### 4.1.1": reports by facility and
// month, the facilities left out or partial, and the on-time summary.
Lines completeness(const report_context::Context& ctx);
// "### 4.1.2": fixed and outreach sessions by facility, and the facilities
// short of their fixed plan or without one.
Lines sessions(const report_context::Context& ctx);

// --- Section 4.1.3: coverage by antigen, by health area, the lowest areas
// and the commentary.

// The whole section 4.1.3 of a district: the coverage table of the routine
// antigens, its colour-band note and chart, then the commentary, the HepB 0
// note, the comparison with the nearest earlier year, the health-area table,
// the wide health-area grid and the lowest-coverage areas.
Lines coverage_by_antigen(const report_context::Context& ctx);

// The sentence on the HepB 0 doses, which carry no coverage; empty when
// nothing was recorded (a recorded 0 gives the sentence).
Lines _hepb0_note(const report_context::Context& ctx);

// Penta 1, Penta 3 and MR 1 against the nearest earlier year of the history,
// then the reporting-basis note once; empty when no tracer compares.
Lines _district_movement(const report_context::Context& ctx);

// The district's coverage grid by health area on a landscape page, then its
// objective-row note, the colour-band note and the DHIS2 source; empty when
// the district has no health area.
Lines _reference_coverage_matrix(const report_context::Context& ctx);

// The sentence naming the objectives of the grid's objective row.
Lines _district_objective_note();

// (label, coverage) pairs sorted by coverage (highest or lowest first,
// equal coverages in input order), the first `limit` written as
// "Label (12.3%)" and joined with ", ", then ", and N antigens more".
std::string _named_antigens(const std::vector<std::pair<std::string, double>>& pairs, bool highest_first,
                            std::size_t limit = 8);

// The sentences on the antigens that reached the objective, fell short, lie
// above the implausible line, or have no coverage (HepB 0 aside); `labels`
// and `values` are read pairwise.
Lines _coverage_commentary(const report_context::Context& ctx, const std::vector<std::string>& labels,
                           const std::vector<std::optional<double>>& values);

// "#### Coverage by health area": Penta 1, Penta 3 and their dropout by
// area, the total and objective rows, the dropout finding and the chart;
// empty when the model holds no health area.
Lines _coverage_by_area(const report_context::Context& ctx);

// The `show` areas of lowest Penta 1 coverage with every routine antigen's
// coverage, on a landscape page; empty when no area has a Penta 1 coverage.
Lines _lowest_coverage_areas(const report_context::Context& ctx, std::size_t show = 5);

}  // namespace corvane::legacy::epi_report::epi_sections
