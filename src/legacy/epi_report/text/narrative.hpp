#pragma once
// The prose around the immunisation (EPI) report's grids: the sentence that
// introduces a table, the findings read off it, its source line, and the
// fixed sentences (an empty table, a regional total, a gap in people, a
// movement against an earlier year, coverage resting on incomplete
// reporting, the highest and lowest rows, the rows across the colour bands).
//
// Every text has an English and a French twin, picked by the EPI report
// language when the function runs. A sentence block is the sentence and one
// empty line; an empty list means there is nothing to say. The sentences
// restate what a table shows and never state a cause; a figure above 100 is
// never presented as a performance.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/formatting.hpp"

namespace corvane::legacy::epi_report::narrative {

using formatting::Lines;
using formatting::Value;

// The semicolon between two clauses: "; " in English, " ; " in French,
// with the space French sets before it as in every other French sentence.
std::string clause_separator();
// What a figure lacks, to stand beside it: each facility's months not
// received joined by clause_separator ("Umivar IHC sent no report in
// October and November; CMA Ebtan sent no report in December"), the facility names
// made safe for a line. Months are named without their year when the
// period lies in one year. Empty when none is missing.
std::string missing_reports(const std::vector<epi_data::MissingReports>& missing,
                            const std::vector<std::string>& period_months);
// The same appended inside a figure's parentheses: clause_separator and
// the text, or nothing.
std::string with_missing(std::string_view missing);

// The areas a count by band leaves out because most of their period's
// reports were not received, named as the area notes name them: "Not
// counted in any band: most of the period's reports of Gamma were not
// received, so its figures are no measure of the period." Empty for none;
// the names made safe for a line.
std::string left_out_of_bands(const std::vector<std::string>& areas);

// A grid row: its name and its percentage (absent when it has none).
using Row = std::pair<std::string, Value>;
// A row noun as (singular, plural).
using Noun = std::pair<std::string_view, std::string_view>;

Lines lead(std::string_view english, std::string_view french);
Lines note(std::string_view english, std::string_view french);
// formatting::to_validate_note of the rows as note lines; none when no
// cell reads "To validate".
Lines to_validate_note(const std::vector<std::vector<std::string>>& rows);
// "*Source: ...*" ("*Source : ...*" in French) and an empty line; the English
// text stands in for an absent or empty French one.
Lines source(std::string_view english, std::optional<std::string_view> french = std::nullopt);
Lines dhis2_source(std::string_view period_label);

// A French period label (periods::label) with the words before it that a
// sentence needs: after "pour", "pour le trimestre 2 2026", "pour mars
// 2026", "pour 2026", "pour la p\u00e9riode de janvier \u00e0 mars 2026"; in
// place of "en", "au trimestre 2 2026", "en mars 2026", "en 2026", "sur la
// p\u00e9riode de janvier \u00e0 mars 2026".
std::string pour_period(std::string_view label);
std::string en_period(std::string_view label);

// Source texts for the table writer (without the word "Source").
// The DHIS2 monthly activity report of the context's period.
std::string src_dhis2(const report_context::Context& ctx);
// The run's denominator source: the CIS population dataset, or the one
// microplan workbook named by its own year (targets::MICROPLAN_YEAR, whatever
// the report's year), the microplan also for a context without denominators.
std::string src_targets(const report_context::Context& ctx);
// The DHIS2 report and the denominator source.
std::string src_both(const report_context::Context& ctx);
// A denominator record named as what its figures are, with their year:
// "2026 microplan", or "2025 CIS population extract (cis_population_2025.json)"
// (the extract's file, since the DHIS2 population dataset the store holds
// gives other figures). A null record reads as the microplan.
std::string targets_name(const targets::Targets* held);
// The same after "from" / "de": "the 2026 microplan", "du microplan 2026",
// "de l'extrait de population CIS 2025 (...)".
std::string from_targets(const targets::Targets* held);
// The record a field's denominators are read from: the run's own where it
// carries the field, else the CIS extract of the period's year that stands
// in for it (Context::regional_cis); null when neither carries it.
const targets::Targets* targets_of_field(const report_context::Context& ctx, std::string_view field);
// The DHIS2 report and the record the field's denominators come from.
std::string src_both(const report_context::Context& ctx, std::string_view field);
// The marker for figures the EPI Unit keeps outside DHIS2.
std::string src_unit();

// `singular` when |count| is 1, `plural` otherwise (0 included).
std::string agree(double count, std::string_view singular, std::string_view plural);

Lines nothing_reported(std::string_view subject_en, std::string_view subject_fr);
// A regional total; empty when the count is absent (a zero is written).
Lines totals(Value counted, std::string_view subject_en, std::string_view subject_fr,
             std::string_view period_label);
// The gap to the target in people; empty when either side is absent, the
// target is zero or the target is reached.
Lines shortfall(Value given, Value target, std::string_view subject_en, std::string_view subject_fr);

// How `current` compares with the same figure of an earlier year; empty
// when either is absent or zero. Within 1 percent it held level. The
// subjects are doses, a plural the French verb agrees with.
Lines movement(Value current, Value earlier, std::string_view subject_en, std::string_view subject_fr,
               std::string_view earlier_label);
// The rows whose low coverage (below FAIR_FROM) rests on a completeness
// below `floor`, lowest coverage first, at most five named. Only those low
// rows are looked up.
Lines unsafe_to_read(const std::vector<Row>& pairs, const std::function<Value(const std::string&)>& completeness_of,
                     Noun subject_en = {"district", "districts"}, Noun subject_fr = {"district", "districts"},
                     double floor = 80.0);
// The rows above 100, named apart as denominators to validate, then the
// highest and lowest of the others and their spread.
Lines extremes(const std::vector<Row>& pairs, std::string_view measure_en, std::string_view measure_fr);
// How the rows fall across the standard band (under 50, 50 to 79, 80 to
// 100), how many reached the objective, exceed 100 or carry no value.
Lines bands(const std::vector<Value>& values, Noun subject_en, Noun subject_fr, double objective = 90.0);

}  // namespace corvane::legacy::epi_report::narrative
