#pragma once
// The data-quality ranking of the immunisation (EPI) report and its list of
// problems by facility and month.
//
// Every unit of a report (a district's vaccinating facilities, or the
// region's districts) is scored on five shares out of 100: months reported,
// reports on time, antigens recorded, coherence checks passed and values that
// are not outliers against the facility's own twelve months before the
// period. The ranking orders the units by the mean of the shares they can be
// measured on; the problem list names, month by month, what each facility
// should correct, and counts the same problems by district for the region.
//
//   report_context::Memo memo(cache);
//   const auto lines = dq_ranking::section(ctx, cache, "### 11.7 Data quality ranking by health facility");
//
// A share that cannot be measured is absent: it prints as a dash and stays
// out of the mean, never counted as 0 or 100. The earlier months come from
// one-month models built through the build's memo (Context::memo), so the
// ranking and the problem table of one build share them.
//
// The definitions, by subject: ranking_history.cpp (the months before the
// period and every facility's doses over them), ranking_outliers.cpp (the
// outlier test), ranking_rows.cpp (the scored rows of a scope),
// ranking.cpp (the ranking and its section), ranking_problems.cpp (the
// problem list and table); ranking_internal.hpp holds what they share.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ordered_map.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/formatting.hpp"

namespace corvane::legacy::epi_report::dq_ranking {

using formatting::Lines;
using formatting::Value;
using Cache = std::shared_ptr<ingest_epi::Cache>;

// ---------------------------------------------------------------- history and outliers

// Earlier months in a facility's history.
inline constexpr int HISTORY_MONTHS = 12;
// The fewest earlier values of an antigen before its values are tested.
inline constexpr int MIN_HISTORY = 6;
// The modified z-score a value must exceed to be an outlier.
inline constexpr double Z_LIMIT = 3.5;
// Doses under which a value and its usual level are both too small to
// judge; also the least move that counts when the history never varies.
inline constexpr double SMALL = 5.0;

// One facility's earlier months: month -> its antigen -> doses map, in
// month order, read in place from the maps that hold them.
using Past = std::vector<std::pair<std::string_view, const epi_data::Doses*>>;
// A facility's months held in a map of that form (which must outlive it).
Past past_of(const epi_data::MonthDoses& months);

// Facility -> month -> antigen -> doses over the months before a period;
// only what carries data has an entry. It keeps the one-month models its
// doses are read from.
struct History {
    std::vector<std::shared_ptr<const epi_data::Model>> models;
    base::OrderedMap<Past> facilities;

    bool empty() const { return facilities.empty(); }
    // A facility's months, or an empty list.
    const Past& of(std::string_view facility) const;
    // The same facilities, months and doses.
    bool operator==(const History& other) const;
};

// The `count` months before `first` (only its first six characters read),
// oldest first; none for a count of 0 or less. Throws on a code whose year
// or month is not digits.
std::vector<std::string> previous_months(std::string_view first, int count = HISTORY_MONTHS);

// Every facility's doses of the scope over the HISTORY_MONTHS months before
// the first of `months` (which must not be empty), one one-month model per
// earlier month, each built through the memo.
History history(report_context::Memo& memo, std::string_view scope, const std::vector<std::string>& months);
// The same from a memo of its own over `parsed`.
History history(const Cache& parsed, std::string_view scope, const std::vector<std::string>& months);

// The median (the mean of the two middle values for an even count); the
// series must not be empty.
double median(std::vector<double> values);

// Whether a dose departs from a facility's own series (at least one value):
// never when the value and the series' median are both under SMALL; for a
// series that never varies, a move of at least SMALL and half the median;
// otherwise a modified z-score above Z_LIMIT, in either direction.
bool is_outlier(double value, const std::vector<double>& past);

// ---------------------------------------------------------------- scored rows

// One unit's data-quality counts. A count that cannot be taken stays 0 and
// the share built on it is then absent.
struct Row {
    std::string name;     // the facility as the model writes it, or the district (DASH for none)
    int months = 0;       // reports DHIS2 expected (epi_data::month_reports); a district's, all its facilities'
    int received = 0;     // of those, the months in which the facility reported
    double on_time = 0.0;        // reports on time, capped at received and at the basis
    double on_time_basis = 0.0;  // reports the dataset giving on_time expected
    int recorded = 0;     // antigens of DOSE_ORDER with any value in the period
    int antigens = 0;     // antigens looked at (20)
    int passed = 0;       // coherence checks passed
    int checks = 0;       // coherence checks run
    int outliers = 0;     // tested values found to be outliers
    int tested = 0;       // values tested

    // 100 * part / whole, absent when whole is 0 or absent.
    static Value share(Value part, Value whole);
    Value received_pct() const;
    Value on_time_pct() const;
    Value recorded_pct() const;
    Value coherence_pct() const;
    Value outlier_free() const;
    // The five shares in column order, absent ones included.
    std::vector<Value> parts() const;
    // The mean of the shares present, unrounded; absent when none is.
    Value overall() const;

    bool operator==(const Row&) const = default;
};

// One facility's row from the model and its own history (its entry of
// `history`, or an empty list).
Row facility_row(const epi_data::Model& model, std::string_view name, const Past& past);
// A row whose counts are the sums of the rows' counts.
Row combine(std::string name, const std::vector<Row>& rows);

// The rows of the scope and the title of their unit column: a district's
// vaccinating facilities, or the region's districts (facilities without a
// district under DASH, last), the history built once through the memo.
std::pair<std::vector<Row>, std::string> rows_for(const epi_data::Model& model, std::string_view scope,
                                                  report_context::Memo& memo);
std::pair<std::vector<Row>, std::string> rows_for(const epi_data::Model& model, std::string_view scope,
                                                  const Cache& parsed);

// ---------------------------------------------------------------- the ranking section

// One share column of the ranking table.
struct Column {
    std::string_view en;
    std::string_view fr;
    Value (Row::*share)() const;
};
inline constexpr std::array<Column, 5> COLUMNS{{
    {"Reports received", "Rapports re\u00e7us", &Row::received_pct},
    {"On time", "\u00c0 temps", &Row::on_time_pct},
    {"Antigens recorded", "Antig\u00e8nes renseign\u00e9s", &Row::recorded_pct},
    {"Coherence checks", "Contr\u00f4les de coh\u00e9rence", &Row::coherence_pct},
    {"Values not outliers", "Valeurs non aberrantes", &Row::outlier_free},
}};

struct Ranked {
    std::optional<int> rank;  // none exactly when the row has no overall share
    Row row;
};

// The rows best first (those without an overall share last, by case-folded
// name), ranked on the overall share as printed with one decimal: equal
// printed shares share a rank, and the next rank skips the places tied.
std::vector<Ranked> ranked(const std::vector<Row>& rows);

// The ranking section under `heading`: the table and its explanation, or
// the sentence that no unit could be ranked.
Lines section(const report_context::Context& ctx, const Cache& parsed, std::string_view heading);

// ---------------------------------------------------------------- problems by facility and month

struct Problem {
    std::string month;       // YYYYMM, one of the period's
    std::string problem;     // the kind, in the report language
    std::string figures;     // what shows it
    std::string correction;  // what the facility should do
    bool operator==(const Problem&) const = default;
};

// The display label of an antigen code.
std::string _label(std::string_view code);

// The antigens a facility recorded in some month of the period and left
// blank in another month it reported, month by month in the period's order
// (a month without such an antigen has no entry): the problem list's
// "antigen left blank", which a check over the whole period cannot see.
struct MonthBlanks {
    std::string month;                // YYYYMM
    std::vector<std::string> codes;   // antigen codes, in DOSE_ORDER
    bool operator==(const MonthBlanks&) const = default;
};
std::vector<MonthBlanks> antigens_left_blank(const epi_data::Model& model, std::string_view name);

// One facility's problems, month by month in the period's order: a month
// without report alone, otherwise its negative dropouts, same-contact gaps,
// antigens left blank and outliers, in that order; after either, its stock
// card closing the month below zero (the vaccines and closings).
std::vector<Problem> monthly_problems(const epi_data::Model& model, std::string_view name, const Past& past);

struct ProblemTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::string caption;
};

// Every problem of the scope's vaccinating facilities, one row each (a
// district), or the problems counted by district and month (the region,
// most first). Names stand as the model writes them; formatting::table
// makes them safe for Markdown.
ProblemTable problem_table(const report_context::Context& ctx, const Cache& parsed);
// The problems section under `heading`.
Lines problems_section(const report_context::Context& ctx, const Cache& parsed, std::string_view heading);

}  // namespace corvane::legacy::epi_report::dq_ranking
