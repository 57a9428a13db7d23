#pragma once
// The findings of the immunisation (EPI) report: sentences that read
// several rows of a table together, or one table against another, and name
// the unit and the figure someone has to act on (stock-outs and losses,
// dropout, antigens of one visit, zero-dose children, birth doses, the
// movement against an earlier year, the malaria-vaccine series, blank
// variables, where the data-quality problems fall).
//
//   lines = formatting::table(headers, rows);
//   for (auto& line : findings::dropout(rows, {{"SDOR", 7.0}})) lines.push_back(std::move(line));
//
// Every function returns finding lines: for each finding, its sentence in
// the EPI report language (i18n::set_lang) and an empty line; an empty list
// when there is nothing to say, unless the function names an all-clear
// sentence. The French texts are written without accents. A finding says
// what the rows show, never a cause; absent figures remove rows or whole
// findings and are never read as 0 unless the function says so. Unit names
// reach the sentences through markdown::line_safe. Nothing here keeps state.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/ordered_map.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/narrative.hpp"

namespace corvane::legacy::epi_report::findings {

using formatting::Lines;
using formatting::Value;

// The default share of BCG (percent) from which hepb0_recorded_universally
// names a unit.
inline constexpr double HEPB0_UNIVERSAL_SHARE = 50.0;
// A unit's shortfall, in percent of its own target, above which zero_dose
// names it.
inline constexpr double ZERO_DOSE_LIMIT = 10.0;

// ---------------------------------------------------------------------------
// Rows the report sections hand over

// A dropout rate of one unit and one measure ("SDOR", "GDOR", "MRDR"); the
// rate in percent, absent where it cannot be computed, may be negative.
struct DropoutRow {
    std::string name;
    std::string measure;
    Value value;
    // The months the unit's figures lack, named beside its rate; empty for
    // none.
    std::string missing = {};
};
// Measure code -> limit in percent; a measure not held has the limit 10.
using DropoutLimits = std::map<std::string, double, std::less<>>;

// The gap (percent) between the antigens of one contact of one unit, the
// label of the antigen with the lower count ("" for none) and the phrase
// naming the contact ("" for none: "birth", "6-week" in English, "de la
// naissance" in French). Rows of one unit carry exactly the same text.
struct ContactRow {
    std::string unit;
    Value gap;
    std::string low;
    std::string contact{};
};

// One data-quality fault of one unit: the unit ("" when unknown) and a
// short description already in the report language ("" when none).
struct ProblemRow {
    std::string unit;
    std::string what;
};

// A unit's surviving-infants target for the period and its Penta 1 doses.
struct ZeroDoseRow {
    std::string unit;
    Value target;
    Value penta1;
    // The months the unit's figures lack (narrative::missing_reports),
    // named beside its figures wherever a sentence names it; empty for none.
    std::string missing = {};
};

// A unit's HepB 0 and BCG doses.
struct BirthDoseRow {
    std::string unit;
    Value hepb0;
    Value bcg;
};

// A unit noun as (singular, plural), each count taking the one it agrees
// with (narrative::agree).
using narrative::Noun;

// Antigen key -> count; a missing key or an absent value reads as 0.
using Counts = base::OrderedMap<Value>;

// Whether a unit recorded a value for an antigen (a recorded 0 is filled).
struct BlankRow {
    std::string unit;
    std::string antigen;
    bool filled;
};

// The months a check over the whole period cannot see: the facilities that
// left blank, in a month they reported, an antigen they recorded in another
// month, and how many such facility-months there are.
struct BlankMonths {
    std::size_t facilities = 0;
    std::size_t months = 0;
};

// ---------------------------------------------------------------------------
// Finding functions

// The first `limit` items joined with "; ", then "; and N more" ("; et N
// autres") when items were left out.
std::string _named(const std::vector<std::string>& items, std::size_t limit = 4);
// "; and 2 more" / ", and 2 more" ("; et 2 autres") after a list cut at
// `shown` of its `total` entries, `joiner` before it; nothing when none was
// cut.
std::string _remainder(std::size_t total, std::size_t shown, std::string_view joiner);

// The facilities whose stock card closed a month below zero (`by_facility`:
// facility -> its stock), each with its vaccines' closings and months, the
// first four named and how many more; none when no card did.
Lines below_zero_facilities(const base::OrderedMap<epi_data::Stock>& by_facility);
// The facilities whose stock rows the model left out (`left_out`: facility
// -> its district), having sent no report in the period: each named, with
// its district where `with_district`; none when there is none.
Lines stock_left_out(const base::OrderedMap<std::string>& left_out, bool with_district);
// The facilities a district's or the scope's opening (`opening`) and
// closing (`closing`) stock leave out, having sent no report in the
// period's first or last month: each named with the month of its first or
// last report, and its district where `with_district`; none when none is.
Lines levels_left_out(const base::OrderedMap<epi_data::Model::LevelLeftOut>& opening,
                      const base::OrderedMap<epi_data::Model::LevelLeftOut>& closing, bool with_district);
// The same for a region: the facility-months below zero counted by
// district (`by_district`: district -> its stock), the first four named.
Lines below_zero_districts(const base::OrderedMap<epi_data::Stock>& by_district);

// A unit's stock-out days (a facility's, a district's or the scope's): the
// days of every vaccine its stock holds, a vaccine no table shows (MenA)
// included, an absent figure counting 0. The one figure the district's
// report and the region's give for a unit, in vaccine-days.
double stockout_days(const epi_data::Stock& stock);

// How the table above the stock findings lays its vaccines out.
enum class StockTable { columns, rows };

// Up to four findings on vaccine stock, in this order: the vaccines that ran
// out, the doses lost, the vaccines that used more than they had (a vaccine
// without a receipt, opening balance or use is passed over), and the units
// (facility or district -> its stockout_days) the stock-out falls on.
// `held` is vaccine -> stock record in the caller's order; `months` the
// number of months of the period; an empty `by_unit` adds nothing.
// `shown` names the vaccines the table above has a row or column for
// (`table` says which; empty: every vaccine held): the stock-out and loss
// totals count every vaccine held and say how much of them falls on a
// vaccine the table does not show, and the units' sentence names those
// vaccines among the ones it sums, so that the totals, the units' figures
// and the table can be reconciled.
Lines stock(const epi_data::Stock& held, int months, const base::OrderedMap<double>& by_unit = {},
            const std::vector<std::string>& shown = {}, StockTable table = StockTable::columns);

// The rates above their limit (highest first) and the negative rates (in
// row order), or the all-clear sentence.
Lines dropout(const std::vector<DropoutRow>& rows, const DropoutLimits& limits = {});
// The same, where the units named in `to_validate` have a rate built on a
// dose cell to validate: each sentence says that they read "To validate"
// and stand against no limit (their rows are left out of `rows`).
Lines dropout(const std::vector<DropoutRow>& rows, const DropoutLimits& limits,
              const std::vector<std::string>& to_validate);

// The units whose widest same-visit gap exceeds `threshold` (widest first),
// then the antigen that is the lower count for at least two units and half
// of them; or the all-clear sentence.
Lines same_contact(const std::vector<ContactRow>& rows, double threshold = 10.0);

// "Where the problems fall": the units carrying at least one fault, the
// most affected, and those carrying more than one. `faults` says what the
// count counts, in English and French ("at least one " + it): by default
// "data-quality fault" / "probl\u00e8me de qualit\u00e9 des donn\u00e9es".
using Faults = std::pair<std::string_view, std::string_view>;
Lines quality_by_unit(const std::vector<ProblemRow>& rows, Noun unit_en = {"health facility", "health facilities"},
                      Noun unit_fr = {"formation", "formations"},
                      Faults faults = {"data-quality fault", "probl\u00e8me de qualit\u00e9 des donn\u00e9es"});

// How one antigen's scope total compares with the same period of an earlier
// year; empty when a model or a total is absent or zero, or when the two
// cover a different number of months with data. The subjects are doses, a
// plural the French verb agrees with.
Lines movement(const epi_data::Model* current, const epi_data::Model* earlier, std::string_view antigen,
               std::string_view subject_en, std::string_view subject_fr, std::string_view earlier_label);

// That a different number of facilities reported in the two periods; empty
// when a model is absent, the counts are equal or the earlier one is 0.
Lines reporting_basis_changed(const epi_data::Model* current, const epi_data::Model* earlier,
                              std::string_view earlier_label);

// The units whose HepB 0 count is at least `share` percent of their BCG.
Lines hepb0_recorded_universally(const std::vector<BirthDoseRow>& rows, double share = HEPB0_UNIVERSAL_SHARE);

// The children the period expected and Penta 1 did not reach, where they
// are (concentrated, spread, or neither, read off the share the largest
// shortfalls hold against the share of units they are), the units past
// ZERO_DOSE_LIMIT and the units above their target.
Lines zero_dose(const std::vector<ZeroDoseRow>& rows, Noun unit_en = {"health area", "health areas"},
                Noun unit_fr = {"aire", "aires"});

// How far through the four malaria-vaccine doses (RTSS1 to RTSS4 of
// `totals`) the doses get, and the units (unit -> RTSS1 and RTSS4 counts)
// where the first and fourth dose lie furthest apart. The nouns are not
// used by the sentences.
Lines malaria_series(const Counts& totals, const base::OrderedMap<Counts>& by_unit = {},
                     std::string_view unit_en = "health area", std::string_view unit_fr = "aire");
// What the fourth malaria-vaccine dose's count leaves out: the fourth doses
// DHIS2 holds that the routine rule does not count (another age band than
// the dose's own, or vulnerable and nomadic populations), by the band
// entered, and why. None when the model left none out.
Lines fourth_doses_left_out(const epi_data::Model& model);

// Which antigen columns units left blank most often, and which units left
// the most, or that none was left blank; then, when `in_months` holds any,
// the months left blank inside a period whose column is filled. The
// all-clear speaks of every month only when there is none of those. The
// nouns are not used by the sentences.
Lines blank_variables(const std::vector<BlankRow>& rows, std::string_view unit_en = "health facility",
                      std::string_view unit_fr = "formation", const BlankMonths& in_months = {});

}  // namespace corvane::legacy::epi_report::findings
