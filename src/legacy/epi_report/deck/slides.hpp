#pragma once
// The first slide builders of the EPI performance deck: the context slide,
// the service offer, completeness and timeliness, variable completeness,
// trends, and the grid slides the deck's driver draws between them
// (strategies, health talks, HPV, pregnant women, malaria vaccine,
// unvaccinated children, vaccine management and the other activities' gap
// slide).
//
//   epi_pptx::Deck deck;
//   epi_pptx::_context(deck, ctx, "2026 microplan");
//   for (auto antigen : epi_pptx::TREND_ANTIGENS) epi_pptx::_trend(deck, ctx, antigen);
//
// Each builder appends its slides to the deck in the reference deck's order
// and returns nothing; it catches no error. A grid of units goes on over as
// many slides as its rows need at a legible size (Deck::paged_table: a
// district's forty-odd facilities), each page titled with its number. Every figure comes from the
// context; a missing one stays missing (a dash, no bar), never zero.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/epi_report/deck/deck.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"

namespace corvane::legacy::epi_report::dq_ranking {
struct ProblemTable;
}

namespace corvane::legacy::epi_report::epi_pptx {

// ---- the driver's grids

// The facilities of a unit a report is expected from, for the strategy
// grids: a district's vaccinating facilities on the regional deck (the one
// rule of the context slide), 1 for each facility of a district deck.
epi_reference_tables::CountOf _vaccinating_count(const Context& ctx);
// The surviving-infant target of a whole year from the period's share.
epi_reference_tables::UnitValue _yearly_target(const Context& ctx);
// On a district deck, the note naming what the health areas of a slide's
// rows lack: the months their facilities sent no report in, as the report
// names them under its tables (epi_reference_tables::area_gaps_note); none
// on the regional deck, whose rows are districts.
std::function<std::string(const std::vector<std::string>& units)> _area_gaps(const Context& ctx);
// On a district deck, the figures of the health areas whose period is
// mostly missing marked as to validate in their rows
// (epi_reference_tables::mark_mostly_missing, row first + i being units[i]).
void _mark_mostly_missing(const Context& ctx, const std::vector<std::string>& units,
                          const std::vector<std::string>& headers, std::vector<std::vector<std::string>>& rows,
                          std::size_t first = 0);
// A slide's note followed by the note on its "To validate" cells
// (formatting::to_validate_note), when its rows hold any.
std::string with_to_validate(std::string note, const std::vector<std::vector<std::string>>& rows);

// Fixed, then outreach strategy (two slides).
void _strategy_slides(Deck& deck, const Context& ctx);
void _talks_slide(Deck& deck, const Context& ctx);
void _hpv_slide(Deck& deck, const Context& ctx);
void _pregnant_women_slide(Deck& deck, const Context& ctx);
void _malaria_slide(Deck& deck, const Context& ctx);
void _unvaccinated_slide(Deck& deck, const Context& ctx);
// One slide per page of the vaccine-management grid, or more when its rows
// do not fit one (Deck::table_pages), numbered through.
void _vaccine_management_slides(Deck& deck, const Context& ctx);
// The gap slide of the other vaccination activities.
void _other_activities_slide(Deck& deck);

// ---- context and service offer

// The scope's counts, the items only the microplan holds, and the period's
// targets split between fixed and advanced strategy. `source` is printed
// as given.
void _context(Deck& deck, const Context& ctx, std::string_view source);
// Facilities held and vaccinating by district and ownership (regional
// deck).
void _service_offer(Deck& deck, const Context& ctx);

// ---- reporting

// The completeness and timeliness chart, then its table.
void _completeness(Deck& deck, const Context& ctx);
// One antigen's variable filled among the reporting facilities, by month.
void _variable_completeness(Deck& deck, const Context& ctx, std::string_view antigen);
// One antigen's doses by month, the months far from a unit's median red.
void _trend(Deck& deck, const Context& ctx, std::string_view antigen);

// ---- analysis

// Reporting completeness, the coverage of every routine antigen and the
// three dropout rates per unit, under the objectives and above the pooled
// total.
void _performance(Deck& deck, const Context& ctx);
// One antigen's health areas counted per coverage band, one stacked column
// per district (the district alone on a district deck).
void _equity(Deck& deck, const Context& ctx, std::string_view antigen);
// The tracer vaccines' doses, then their coverage, against the same period
// of earlier years (two slides).
void _tracers(Deck& deck, const Context& ctx);
// The doses of one contact's antigens side by side per unit; the unit whose
// counts disagree the most is named, and pointed at when the gap is wide.
// `label` is the contact's name in the report language.
void _simultaneous(Deck& deck, const Context& ctx, const std::vector<std::string>& antigens,
                   std::string_view label);
// A red down arrow and its caption over category `index` (from 0) of the
// chart just drawn on `slide`; nothing without an index or categories.
void _point_at(Deck& deck, Slide& slide, const std::vector<std::string>& categories, std::optional<int> index,
               std::string_view caption);

// ---- SWOT and actions

// The strengths, weaknesses, opportunities and threats the run's Penta 3
// coverage and reporting show, for the EPI Unit to accept or replace.
void _swot(Deck& deck, const Context& ctx);
// Every correction the run's figures name, seven bullets to a slide.
void _priority_actions(Deck& deck, const Context& ctx);
// The report's data-quality problems, eight rows to a slide; no slide when
// there is none. `parsed` gives the ranking its earlier months.
void _problem_slides(Deck& deck, const Context& ctx, const std::shared_ptr<ingest_epi::Cache>& parsed);
// The same slides over a problem table already made.
void _problem_slides(Deck& deck, const Context& ctx, const dq_ranking::ProblemTable& table);
// A problem's figures as a slide cell shows them: whole up to SLIDE_FIGURES
// characters, else its leading parts (the first always) and how many more.
std::string _short_figures(std::string_view text);

}  // namespace corvane::legacy::epi_report::epi_pptx
