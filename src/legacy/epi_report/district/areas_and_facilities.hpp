#pragma once
// The district sections 4.1.4 to 4.1.11 of the immunisation (EPI) report:
// the antigens given at one contact, zero-dose children, malaria, HPV and
// tetanus vaccination by health area, performance by health facility with
// its antigen matrix and variable completeness, month by month within the
// period, and Penta 3 across years. Each builder takes the report context
// and returns the Markdown lines of its section, heading first; the report
// driver appends them in report order after section 4.1.3.
//
//   for (auto& line : epi_sections2::consistency(ctx)) report.push_back(std::move(line));
//
// A builder only reads the context and writes figures through its figure
// writer (none for a context without one); it keeps nothing between calls
// and catches nothing. The same-contact definitions live with the contact
// groups and are read here under the same names.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/epi_report/model/contacts.hpp"
#include "legacy/epi_report/text/context.hpp"

namespace corvane::legacy::epi_report::epi_sections2 {

using Lines = std::vector<std::string>;

using epi_contacts::CONSISTENCY_LIMIT;
using epi_contacts::contact_correction;
using epi_contacts::ContactGap;
using epi_contacts::ContactGroup;
using epi_contacts::FACILITY_TABLE_LIMIT;
using epi_contacts::SAME_CONTACT;
using epi_contacts::widest_unit;

// The sentence naming `code`, given at the group's visit but not compared
// with its antigens, with the widest spread among `units` were it compared
// too (`count_of` gives a unit's doses); closed by its full stop, in the
// report language. The report and the deck say it alike.
std::string left_out_of_contact(const ContactGroup& group, const std::string& code,
                                const std::vector<std::string>& units, const epi_contacts::CountOf& count_of);

// --- 4.1.4: the contacts whose scope totals disagree beyond the limit, one
// chart per contact by facility, and the per-facility finding.
Lines consistency(const report_context::Context& ctx);
// The charts of 4.1.4 (editable: each with its chart-data file), each with
// its widest facility's note and its source line; empty when none is drawn.
Lines _contact_figures(const report_context::Context& ctx);

// --- 4.1.5 to 4.1.8: the reference tables by health area.
Lines zero_dose(const report_context::Context& ctx);
// Against the chosen source's yearly 0-11 month population alone.
Lines malaria(const report_context::Context& ctx);
Lines hpv(const report_context::Context& ctx);
Lines tetanus(const report_context::Context& ctx);

// --- 4.1.9: facilities ranked by Penta 1, the dropout, HepB 0 and Penta 1
// findings over every facility, then the two landscape tables.
Lines by_facility(const report_context::Context& ctx);
// `shown` listed as given (neither sorted nor cut); `names` counts the
// truncation line and, for the completeness table, the finding's scope.
Lines _facility_antigen_matrix(const report_context::Context& ctx, const std::vector<std::string>& shown,
                               const std::vector<std::string>& names);
Lines _variable_completeness(const report_context::Context& ctx, const std::vector<std::string>& shown,
                             const std::vector<std::string>& names);

// --- 4.1.10: Penta 1 and Penta 3 by facility and month.
Lines by_month(const report_context::Context& ctx);

// --- 4.1.11: Penta 3 of the same period across the years of the history.
Lines five_years(const report_context::Context& ctx);
std::string _year_heading(int count);
// The calendar month numbers (1 to 12) any year of the history holds,
// ascending.
std::vector<int> aligned_year_months(const base::OrderedMap<const epi_data::Model*>& history);

// What the builders share.
namespace detail {
// A written picture's path as a figure line carries it: UTF-8, forward
// slashes on every system.
std::string figure_path(const std::filesystem::path& picture);
// Moves the lines of `from` to the end of `to`.
void append(Lines& to, Lines from);
// The request to the EPI Unit and its empty line.
void request(Lines& to, std::string_view note_en, std::string_view note_fr);
// The model's facilities by case-folded name; names equal once folded keep
// the model's order.
std::vector<std::string> by_folded_name(const epi_data::Model& model);
}  // namespace detail

}  // namespace corvane::legacy::epi_report::epi_sections2
