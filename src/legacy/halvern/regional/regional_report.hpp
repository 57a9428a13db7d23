#pragma once
// The regional activity report: the district report's outline written once
// for the whole region from the region-wide document of a period, one row
// per district where the district report has one per facility, without
// recommendations or sign-off.
//
//   regional_report::main("2026Q1", "2025Q4", "fr");
//   // reads ROOT()/2026Q1/out/REGION.json (and 2025Q4's), the denominators
//   // of 2026, writes DATA()/reports/REGION_2026Q1_fr.md with its figures in
//   // DATA()/reports/figures/REGION_2026Q1_fr/<n>/ and prints
//   // "report: <path> (<N> lines)"
//
// The lines are kept in memory and the file is written at the very end: a
// run that stops leaves no report file (figures drawn before it stay). A
// period without a regional document, or with an empty one, is a Stop
// before anything is created. A missing denominators file or malformed
// JSON ends the build with its own error. The report language is
// process-wide and stays set after the call; one report at a time.
#include <functional>
#include <cstddef>
#include <iostream>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/halvern/report.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/report_tools.hpp"

namespace corvane::legacy::halvern::regional_report {

using report::Entries;
using report::FacilityMap;
using report::Json;
using report::Key;
using report::KeyTotals;

// The result holds the build's figures folder until the caller lets go of
// it (report::Written). `options` tells where the district profiles are read
// from (the facilities' health areas, against which each district's
// population is told complete or not).
report::Written main(std::string_view period, std::optional<std::string_view> prev_period = {},
                     std::string_view lang = "en", std::ostream& out = std::cout,
                     const report::Options& options = {});

// The period label: 01/2026 for 202601, YEAR 2025 (ANNÉE 2025) for 2025,
// Q1/2026 for 2026Q1, S2/2026 for 2026S2.
std::string period_label(std::string_view period);

// The category of a league-table column that adds an element's age bands
// (under 5, 5 and over, pregnant women): the figure for all ages.
inline constexpr std::string_view ALL_AGES = "\x01all ages";

// The element of section 18's first column, which no DHIS2 name takes: per
// district, how many national tracer medicines record stock-out days, the
// count the district report's section 18 leads with.
inline constexpr std::string_view STOCKOUT_LEAD = "\x01tracer medicines out of stock";

// The elements of the columns that hold a figure the district report's
// sections lead with, each district's own report's figure (section 4's
// deliveries, section 7's Penta 3 doses, section 8's suspected and confirmed
// malaria cases, section 14's all-cause consultations). Like STOCKOUT_LEAD,
// no DHIS2 name takes them; such a column leads its table, in the order of
// the entries (district_rows.hpp: the figures that lead).
inline constexpr std::string_view DELIVERIES_LEAD = "\x01" "deliveries in facility";
inline constexpr std::string_view PENTA3_LEAD = "\x01" "Penta 3 doses";
inline constexpr std::string_view SUSPECTED_MALARIA_LEAD = "\x01" "suspected malaria cases";
inline constexpr std::string_view CONFIRMED_MALARIA_LEAD = "\x01" "confirmed malaria cases";
// Section 8's suspected cases tested, each district's own report's figure.
inline constexpr std::string_view TESTED_MALARIA = "\x01" "suspected cases tested";
inline constexpr std::string_view CONSULTATIONS_LEAD = "\x01" "all-cause consultations";
// Section 3's women received at their first antenatal contact, those
// followed up to the fourth (each facility-month on the form it sent it on),
// and the LLINs given to them (which the district's malaria section shows), section
// 10's TB deaths, section 13's birth declarations and section 16's deaths
// recorded of all causes: each district's own report's figure too.
inline constexpr std::string_view ANC1_WOMEN = "\x01" "women received at ANC1";
inline constexpr std::string_view ANC4_WOMEN = "\x01" "women followed up to ANC4";
inline constexpr std::string_view LLINS_AT_ANC = "\x01" "LLINs given at ANC";
inline constexpr std::string_view TB_DEATHS = "\x01" "TB deaths";
inline constexpr std::string_view BIRTH_DECLARATIONS = "\x01" "birth declarations transmitted";
inline constexpr std::string_view RECORDED_DEATHS = "\x01" "deaths recorded";

// Whether an indicator key is a stock at a date or a need (its element or
// its category names one).
bool at_date_or_need(const Key& key);

// The elements of the entries whose every category is an age band: their
// bands add up to one column for all ages.
std::set<std::string> banded_elements(const Entries& rows);

// The league-table column of an entry: its key, the category taken into
// ALL_AGES for an element of `banded`.
Key column_key(const Json& entry, const std::set<std::string>& banded);

// A column's name as the section shows it: a weekly surveillance line by
// its disease ("Suspected cases: Influenza-like illness"), any other by
// report::disp at `width`; "(all ages)" after an ALL_AGES column.
std::string column_name(const Key& key, std::size_t width);

// A column's name with the band it holds alone ("… [<5ans]"), as a
// section's paragraph and chart name their leading column: column_name, then
// the category in brackets unless it is "default" or ALL_AGES.
std::string lead_name(const Key& key, std::size_t width);

// A stored district name with every "District " taken out.
std::string district_name(std::string_view stored);

// The district league table of a set of regional entries.
struct DistrictTable {
    // Header, separator, one line per district (stored names in code-point
    // order), the bold region-total line.
    std::vector<std::string> lines;
    // The columns: the `max_cols` largest keys by the districts' values
    // above zero and below SUSPECT_VALUE; a finance line's or a contact
    // field's key by its regional total, left out when that is
    // SUSPECT_VALUE or more (the largest of all are kept when every key is).
    std::vector<Key> cols;
    // The regional total of every key of the entries.
    KeyTotals by_el;
    // The districts (without "District ") whose cells of the leading column
    // below zero or without a number, counted as they may have been meant,
    // would give the table another leading column: the paragraph's figure
    // is to validate with them. A cell of another column that could lead
    // leaves the order to validate, and the leading figure as it stands.
    std::set<std::string> lead_open;
    // The note under the table when a cell to validate could change the
    // columns shown or their order: it names each such column with the
    // districts (without "District ") whose cells could move it. Empty
    // otherwise.
    std::string choice_note;
    // The note under the table naming, for each column some district sent
    // no figure of (its cell "—") while others did, how many districts the
    // total counts and those it lacks. Empty when no column lacks one.
    std::string lacking_note;
};
// A district without a value in a column shows "—"; the total line holds
// the entries' own regional totals. `rows` must not be empty.
// `lead`: the patterns of the figure the district report's counterpart
// section leads with; the largest column whose element one of them finds
// comes first (the others keep their order). The columns of the report's own
// leading figures (STOCKOUT_LEAD, the district figures that lead,
// district_rows.hpp) always come first, in the order of the entries.
// A district's cell that cannot be as it stands (below zero, SUSPECT_VALUE
// or more, or, with the region's document `doc`, counted without a
// facility's cell that held no number) carries the mark to validate, as
// does the total line's cell of its column. So do the cells `to_validate`
// (district without "District ", column) tells: figures to validate, such
// as a side of a declared pair that the district's figures hold past its
// whole. The head is no figure and stays bare: `choice_note` names the
// cells below zero, without a number or to validate that, counted as they
// may have been meant (a cell to validate as any count a register holds,
// or none), would change the columns shown or their order, and those past
// a bound in a column the table leaves out.
using CellToValidate = std::function<bool(const std::string& district, const Key& column)>;
// `left_open`: the cells that lack what one of the district's facilities
// left blank (a whole of a declared pair it counts the part of): counted
// as they may have been meant (any count a register holds), as a cell that
// held no number is, they leave the table's choice of columns, its order
// and its lead to validate when they would change them.
DistrictTable district_table(const Entries& rows, std::size_t max_cols = 8,
                             const std::vector<const base::Regex*>& lead = {}, const Json* doc = nullptr,
                             const CellToValidate& to_validate = {}, const CellToValidate& left_open = {});

// The patterns of the figure a section's district counterpart leads with
// (deliveries, Penta 3 doses, suspected malaria cases, consultations); none
// for the other sections.
std::vector<const base::Regex*> section_lead(std::string_view heading);

// District (without "District ") -> the summed values of the entries with
// exactly this key, districts in order of first appearance.
FacilityMap district_totals(const Entries& rows, const Key& key);

// How a regional most/least sentence words its ranked districts (`top`
// those of the highest figure, `bottom` of the lowest; `all_ranked` when
// no district of the column was left unranked). No district's
// facility-months not received stand inside a list of names: `beside`
// gives each district's `gap_notes` beside its figure where the sentence
// names one district at that figure, and none in a list. A tie the
// sentence ranks (the districts that share the lead, or the least) has
// its districts' gaps beside its one figure, after the value, each named
// district with its own (`within`: "; Dunor — 1 facility-month not
// received: …"); a tie that is no ranking (every district ranked at one
// figure, all of them but one) has them in `note`
// (named_districts_missing_note), under the sentence, instead. A tie of
// three or more districts that holds all ranked but one is no ranking:
// `all_but_one_top` / `all_but_one_bottom` tell the sentence to name the
// one apart ("every district but …", `every_*`; "every other district",
// `other_*`).
struct TieWording {
    std::function<std::string(const std::string&)> beside;
    std::function<std::string(const std::vector<std::string>&)> within;
    std::string note;
    bool all_but_one_top = false, all_but_one_bottom = false;
    std::string every_en, every_fr, other_en, other_fr;
};
TieWording tie_wording(const report::FacilityMap& ranked, const std::vector<std::string>& top,
                       const std::vector<std::string>& bottom, const std::map<std::string, std::string>& gap_notes,
                       bool all_ranked = true);

// The section's paragraph: the leading column (named by lead_name), its
// regional total and the number of districts that reported it, the
// district that reported most and least (two or more districts), and the
// change against the previous period's total of the same key when that is
// present and not 0. `cols` must not be empty.
// A district whose figure cannot be as it stands (a value below zero or of
// SUSPECT_VALUE or more, one of `doubtful`, names without "District ", or
// one whose leading figure `to_validate` tells) is not ranked, and the
// regional total and its change that count it are marked.
// A district ranked whose figure lacks facility-months has what
// `gap_notes` holds for it beside its figure (district_missing_note), or,
// where the sentence names a tie, in one note (`tie_note`, which the section
// writes under its table; added to the paragraph when null; tie_wording).
// Where `compared` (district -> its gaps in this period and the previous
// one) tells a district's two figures lack different facility-months, the
// change is counted over the districts whose facilities sent the line in
// every month of both periods, the others named with the facility-months
// they lack; with none such, no change is drawn.
std::string narrative(const Entries& rows, const KeyTotals& by_el, const std::vector<Key>& cols,
                      const Json* prev_doc, std::string_view plabel, const std::set<std::string>& doubtful = {},
                      const CellToValidate& to_validate = {},
                      const std::map<std::string, std::string>& gap_notes = {},
                      const std::map<std::string, report::LikeForLike>& compared = {},
                      std::string* tie_note = nullptr);

}  // namespace corvane::legacy::halvern::regional_report
