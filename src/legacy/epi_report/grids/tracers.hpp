#pragma once
// The tracer vaccines (Penta 1, Penta 3, MR 1, MR 2) beside the same period
// of earlier years: the doses of each year with the change between the last
// two years held, the coverage of each year over its own population where
// the run's source holds one, and the notes that qualify both. Every EPI
// report carries the block; the performance deck lays the same tables out
// on a slide.
//
//   const auto lines = tracers::section(ctx, "### 4.1.12 Tracer vaccines compared with previous years");
//   const auto [header, rows] = tracers::dose_table(ctx);
//
// The years compared are the context's history (oldest first, the report's
// own period last), or the report's period alone. A year whose import lacks
// a month carries a star; a year whose population is not held is divided by
// the 2026 figures and named in a note. Missing stays missing: a dash, never
// 0. Nothing is written and nothing is kept between calls; with the build's
// memo the denominators of a year are loaded once per build.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"

namespace corvane::legacy::epi_report::tracers {

using Lines = std::vector<std::string>;
using Rows = std::vector<std::vector<std::string>>;

// One row per code in both tables, in this order.
inline constexpr const auto& TRACERS = epi_reference_tables::TRACER_VACCINES;

struct DoseTable {
    std::vector<std::string> header;
    Rows rows;
};

struct CoverageTable {
    std::vector<std::string> header;
    Rows rows;
    // The years (four characters) divided by another year's population, in
    // the order of the compared periods.
    std::vector<std::string> borrowed;
};

// The heading, the dose table and the coverage table with their captions,
// then the notes, each followed by an empty line. `heading` comes complete,
// in the report language.
Lines section(const report_context::Context& ctx, std::string_view heading);
// "Vaccine", a year label per compared period and, with two or more, the
// change between the last two; one row of counts per tracer.
DoseTable dose_table(const report_context::Context& ctx);
// The same year labels, no change column; a coverage cell per tracer and
// period, the target prorated over the months the period code covers.
CoverageTable coverage_table(const report_context::Context& ctx);
// At most three lines: nothing earlier held, a year short of a month, the
// years divided by another year's population.
Lines notes(const report_context::Context& ctx, const std::vector<std::string>& borrowed);

// ---- the steps, for the tests

// The compared periods: the history's codes in ascending text order, or the
// report's period alone.
std::vector<std::string> _years(const report_context::Context& ctx);
// The model of a compared period: its history entry, the run's model for
// the report's own period, otherwise none.
const epi_data::Model* _model(const report_context::Context& ctx, std::string_view period);
// The period's year, starred when its model lists an absent month.
std::string _year_label(const report_context::Context& ctx, std::string_view period);
// "+200 (+20%)", "-3 (-0%)", "0 (0%)", "+150" after a zero, the dash when
// either total is absent.
std::string _change(std::optional<double> now, std::optional<double> before);

// The denominators of one compared period and the year they are really for.
struct Denominators {
    std::shared_ptr<const targets::Targets> held;
    std::string year;
};
// The run's source (MICROPLAN unless the run's denominators are the CIS
// extract's), the context's scope and the period's year.
Denominators _targets_for(const report_context::Context& ctx, std::string_view period);

}  // namespace corvane::legacy::epi_report::tracers
