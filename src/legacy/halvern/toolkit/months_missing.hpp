#pragma once
// The months a facility's figure lacks. A facility that recorded a figure's
// lines in some month of the twelve up to the end of the report period is
// one that reports them; a month of the period whose document holds none of
// its values on those lines is missing from its total, which then counts
// that month as nothing. A ranking, a category or a judgement of a
// facility's or a health area's figure names those months beside it, and a
// figure most of whose facility-months are missing is a figure to validate.
// Every section reads the months missing here.
//
//   const MissingMonths gaps = missing_months(trend, PENTA3_RX());
//   s += safe(area) + " (" + fpct(cov, 0) + missing_note(gaps, facilities_of_area) + ")";
//
// A month without a document of the district is no month to miss (the
// report's readiness names it); months are read through the report's Trend,
// each once.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "legacy/halvern/toolkit/report_tools.hpp"

namespace corvane::legacy::halvern::report {

struct MissingMonths {
    // The period's months that have a document (YYYYMM, ascending).
    std::vector<std::string> months;
    // Facility -> the months of `months` in which it recorded none of the
    // lines (ascending); only facilities that lack one.
    std::map<std::string, std::vector<std::string>> lacking;
    // Of those, the months in which its monthly report came all the same
    // (a value on another line of the month's forms): the line was left off
    // its forms, not a form never received (ascending; only facilities with
    // one). The notes name the two apart.
    std::map<std::string, std::vector<std::string>> without_line;
    // Of those, the months in which its form came with a cell of the lines
    // exported blank (the month document's parse::BLANK_CELLS): a cell left
    // blank, counted as nothing, neither a form not received nor a line left
    // off the form (ascending; only facilities with one; none of them in
    // `without_line`).
    std::map<std::string, std::vector<std::string>> left_blank;
    // The facilities that recorded the lines in some month of the twelve up
    // to the period's end.
    std::vector<std::string> reporting;
    // Facility -> the months of `months` it sent nothing in, closed (the
    // profile's closures): no month of a total lacks them. A facility that
    // no longer reports the lines is listed too.
    std::map<std::string, std::vector<std::string>> closed;
    // Of those, the month each closed (the profile's), which a form it
    // still sent after may precede.
    std::map<std::string, std::string> closed_since;
};

// Facility -> the first month it was closed (YYYYMM), read from the
// district profile's remark "Closed since YYYY-MM"; facilities open, or
// with another remark, are not listed.
using Closures = std::map<std::string, std::string>;
Closures closures_of(const Json& profile);

// The months each reporting facility of the district lacks on the lines
// the patterns find (a value on any of them counts).
MissingMonths missing_months(Trend& trend, const std::vector<const base::Regex*>& lines);
MissingMonths missing_months(Trend& trend, const base::Regex& lines);

// The facilities whose form the month document `doc` lists a cell of the
// lines `line` accepts exported blank in (parse::BLANK_CELLS).
// The facilities that hold a number on an entry `keep` takes.
std::set<std::string> facilities_holding(const Json& doc, const std::function<bool(const Json&)>& keep);
std::set<std::string> facilities_leaving_blank(const Json& doc, const std::function<bool(const std::string&)>& line);
// The same where a line is told by its element and its category (a drug's
// stock-out days beside its other cells): `cell` takes the blank cell's
// record, with its "element" (and, where the export gave one, "category").
std::set<std::string> facilities_leaving_blank_cells(const Json& doc, const std::function<bool(const Json&)>& cell);

// The period's months: a year's, a quarter's or a semester's, or the month
// itself.
std::vector<std::string> period_months(const std::string& period);

// The months a period's figures are read over to tell who reports: the
// twelve months up to the period's last month (a year's period, its own).
std::vector<std::string> months_read(std::string_view period);

// The same as missing_months over what another reader keeps (the regional
// report, of each district's own months): `held_of` gives, for a month,
// the facilities that hold a value on the lines, or nothing when the month
// has no document; `sent_of`, when given, the facilities that sent their
// monthly report that month (a value on any line of the monthly forms),
// which tells a line left off a form from a form not received; `blank_of`,
// when given, the facilities whose form that month exported a cell of the
// lines blank, which tells a cell left blank from both.
using HeldOf = std::function<std::optional<std::set<std::string>>(const std::string& month)>;
MissingMonths missing_months(std::string_view period, const HeldOf& held_of, const Closures& closed = {},
                             const HeldOf& sent_of = {}, const HeldOf& blank_of = {});

// What a ranking adds beside a place whose total counts `facilities`,
// the months no form came named apart from those whose forms came without
// the lines: "; no form received from Umivar IHC (Oct 2025, Nov 2025);
// forms without the line from CMA Ebtan (Dec 2025)" (" ; aucun formulaire
// reçu d'Umivar IHC (octobre 2025, novembre 2025) ; formulaires sans la
// ligne de CMA Ebtan (décembre 2025)"), then the months whose forms left
// a cell of the lines blank: "; cells left blank, counted as nothing: Verda
// IHC (Apr 2026)" (" ; cellules laissées vides, comptées comme nulles :
// …"); names through line_safe; empty when none of them lacks a month.
std::string missing_note(const MissingMonths& gaps, const std::vector<std::string>& facilities);
// The two kinds of facility-months a count lacks, each list already made:
// "no form received from A; forms without the line from B" ("aucun
// formulaire reçu de A ; formulaires sans la ligne de B"), either alone
// where the other is empty; empty when both are.
std::string forms_lacking_text(const std::string& not_received, const std::string& without_line);

// The same beside a facility ranked on its own figure: "; no form received
// for Oct 2025; forms without the line for Nov 2025; cells left blank,
// counted as nothing, for Dec 2025" (" ; aucun formulaire reçu pour octobre
// 2025 ; formulaires sans la ligne pour novembre 2025 ; cellules laissées
// vides, comptées comme nulles, pour décembre 2025"); empty when it lacks
// no month.
std::string missing_note(const MissingMonths& gaps, const std::string& facility);

// The note under a table of facilities whose counts lack months: "_Months
// missing from the counts of the table, counted as nothing: no form
// received from Umivar IHC (Oct 2025), …._" (names through line_safe);
// empty when none of `facilities` lacks a month.
std::string missing_table_note(const MissingMonths& gaps, const std::vector<std::string>& facilities);

// The note under a table of district totals (one row a figure, each over
// every facility that reports its lines) naming the facility-months each
// total lacks, rows of the same gaps together: "_Months missing from the
// totals of the table, counted as nothing: ANC1, ANC4: no form received
// from Umivar IHC (Oct 2025); BCG: …._" (labels as given, names through
// line_safe); empty when no row lacks a month.
std::string missing_totals_note(const std::vector<std::pair<std::string, MissingMonths>>& rows);

// The same under a paragraph of district counts (one label a count, each
// over every facility that reports its lines): "_Months missing from the
// counts above, counted as nothing: family-planning visits, new acceptors:
// no form received from Umivar IHC (Oct 2025); …._" (labels as given, names
// through line_safe); empty when no count lacks a month.
std::string missing_counts_note(const std::vector<std::pair<std::string, MissingMonths>>& rows);

// The note under a table whose figures are counted over the facility-months
// that sent their lines (not over every facility-month), naming the others
// for each row: "_Facility-months that sent no figure on the lines, left out
// of the table's figures: ACT, Amoxicillin: no form received from Umivar
// IHC (Oct 2025); …._" (labels as given, names through line_safe); empty
// when no row lacks a month.
std::string left_out_months_note(const std::vector<std::pair<std::string, MissingMonths>>& rows);

// The facility-months a figure counted over several lines lacks, each line
// read by its own gaps (`each`, over the same months): those in which a
// facility sent none of the lines it reports. Such a month is one no form
// came in where no line's form came, a cell left blank where one of the
// lines' cells was, and otherwise a form without the lines. Empty for none.
MissingMonths lacking_every(const std::vector<MissingMonths>& each);

// How many facility-months a district's figure lacks: those no form came
// in, those whose forms came without the lines, and those whose forms left
// a cell of the lines blank.
struct MonthsLacking {
    std::size_t not_received = 0, without_line = 0, left_blank = 0;
    MonthsLacking(std::size_t none = 0, std::size_t without = 0, std::size_t blank = 0)
        : not_received(none), without_line(without), left_blank(blank) {}
    std::size_t total() const { return not_received + without_line + left_blank; }
};
MonthsLacking months_lacking_of(const MissingMonths& gaps);

// The same under a table of regional totals, each district with how many
// facility-months the total lacks there (its own report names the
// facilities): "_Months missing from the totals of the table, counted as
// nothing: ANC1, ANC4: 5 facility-months not received: Ash Vale (3), Dunor
// (2), and 2 facility-months of forms without the line: Dunor (2); BCG:
// …._" (then ", and 1 facility-month of cells left blank: Dunor (1)";
// labels as given, names through line_safe); empty when no row lacks a
// month.
std::string region_missing_totals_note(
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, MonthsLacking>>>>& rows);

// The note under a table of totals naming those most of whose
// facility-months are missing: "_Figure to validate: totals most of whose
// facility-months were not received, neither graded nor ranked: ANC1._";
// empty for none.
std::string mostly_missing_totals_note(const std::vector<std::string>& labels);

// What a regional ranking adds beside a district whose total lacks
// facility-months: "; 3 facility-months not received: Umivar IHC (Oct
// 2025, Nov 2025), CMA Ebtan (Dec 2025)" (" ; 3 mois de formation non
// reçus : …"), then those whose forms came without the lines: "; 1
// facility-month of forms without the line: Selonkon IHC (Dec 2025)"
// (" ; 1 mois de formation dont le formulaire est venu sans la ligne :
// …"), then those whose forms left a cell of the lines blank: "; cells
// left blank, counted as nothing: Verda IHC (Apr 2026)" (" ; cellules
// laissées vides, comptées comme nulles : …"), names through line_safe;
// empty when none lacks a month.
std::string district_missing_note(const MissingMonths& gaps);

// The note under a regional sentence whose tie of several districts is no
// ranking (every district at one figure, or all of them but one): each
// named district's facility-months not received, as district_missing_note
// gives them (`notes`: district -> that note, in the order the sentence
// names them), in one line rather than inside the list of names:
// "_Counted as nothing in the districts' figures above: Dunor — 1
// facility-month not received: Borlo (Jun 2026); …_".
// Empty when no named district lacks a month.
std::string named_districts_missing_note(const std::vector<std::pair<std::string, std::string>>& notes);
// The same list beside the figure of a tie the sentence ranks, each named
// district with what it lacks: "; Dunor — 1 facility-month not received:
// Borlo (Jun 2026); Ash Vale — …" (FR " ; Dunor — …"); empty when none
// lacks a month.
std::string named_districts_missing_text(const std::vector<std::pair<std::string, std::string>>& notes);

// The facility-months of `facilities` (those among the reporting ones, in
// the months they were open) and how many of them are missing; counts of
// several places add up, so a region's total is judged over its districts'.
struct FacilityMonths {
    std::size_t expected = 0, lacking = 0;
    FacilityMonths& operator+=(const FacilityMonths& other) {
        expected += other.expected;
        lacking += other.lacking;
        return *this;
    }
    // More than half of them missing: the figure is to validate.
    bool mostly() const { return expected > 0 && 2 * lacking > expected; }
};
FacilityMonths facility_months(const MissingMonths& gaps, const std::vector<std::string>& facilities);

// Whether more than half of the facility-months of `facilities` (those
// among the reporting ones, in the months they were open) are missing: the
// figure is to validate.
bool mostly_missing(const MissingMonths& gaps, const std::vector<std::string>& facilities);

// The facilities that report the lines (in the months read) but sent none
// of the period's months they were open in, among those `ranked` does not
// hold (ascending): a ranking of the facilities' figures leaves them out
// unseen, so it names them beside the ones it leaves out as mostly missing.
//
//   for (const std::string& f : sent_none_of(gaps, [&](const std::string& n) { return fac.contains(n); }))
//       unranked.insert(f);
std::vector<std::string> sent_none_of(const MissingMonths& gaps, const std::function<bool(const std::string&)>& ranked);

// The note under a ranking that leaves out `facilities` for sending no
// figure for most of the period (or none of it), each with the months it
// lacks: "_Figure to validate: facilities that sent no delivery figure for
// most of the period, not ranked: CS Gamma (no form received for Mar 2026)._"
// (`what` the figure's noun in both languages, "delivery" and
// "d'accouchement"); names through line_safe, empty for none.
//
//   out.push_back(not_ranked_months_note(gaps, left_out, "delivery", "d'accouchement"));
std::string not_ranked_months_note(const MissingMonths& gaps, const std::vector<std::string>& facilities,
                                   std::string_view what_en, std::string_view what_fr);

// The facilities `ranked` holds that closed during the period: open in
// some of its months, closed from one of them on (the profile's closures,
// closures_of). Their total counts the months they were open only, so a
// ranking of totals over the period leaves them out and names them with
// closed_sentence (ascending).
//
//   const std::vector<std::string> closed = closed_during(gaps, [&](const std::string& n) { return fac.contains(n); });
//   sentence += closed_sentence(gaps, closed);
std::vector<std::string> closed_during(const MissingMonths& gaps, const std::function<bool(const std::string&)>& ranked);
// " Not ranked, closed during the period: Polyclinic Balorma (closed since
// Aug 2025)." (" Hors classement, fermée durant la période : … (fermée
// depuis août 2025)."), names through line_safe; empty for none.
std::string closed_sentence(const MissingMonths& gaps, const std::vector<std::string>& closed);

// A total set against the previous period's compares as it stands only when
// neither lacks a facility-month; otherwise a rise or a fall could be no
// more than the months one of them counts as nothing. `now` and `before`
// are the gaps of the two periods on the same lines.
struct LikeForLike {
    // Neither period's months say a facility-month is missing (or one of
    // them has no month document to tell).
    bool alike = true;
    // Otherwise: the facilities that reported the lines in every month of
    // both periods (ascending), what a change is counted over...
    std::vector<std::string> held_by_both;
    // ...and the others, each with the months it lacks in either period
    // (a month it was closed is none of them)...
    std::vector<std::pair<std::string, std::vector<std::string>>> left_out;
    // ...among them those closed in some of the months compared, with the
    // month each closed (YYYYMM): their two totals are not of the same
    // months. One closed in every month of both is in neither list.
    std::map<std::string, std::string> closed_since;
    // The gaps are weeks of a district's weekly summary, not facility-months.
    bool in_weeks = false;
};
LikeForLike like_for_like(const MissingMonths& now, const MissingMonths& before);

// The same period of an earlier year, which a comparison across years sets
// a period against like for like: `period` ("2026Q2", "202604", "2026")
// with the year its label ends with ("Q2 2022", "04 2022"); none for a
// label that ends with no year.
std::optional<std::string> same_period_in_year(std::string_view period, std::string_view year_label);

// The years of a series across years (their labels, as the series names
// them, `period` the report's) whose totals of the lines lack a
// facility-month, in the series' order: a course read through them could
// be no more than the months they count as nothing. A month of a year with
// no document of the district (months_without_document, before `from`,
// by default the period's first month: the report's own months and those
// still to come are not judged) is one no facility sent. Each year is read
// as `trend`'s district, with its closures; its months are read once.
std::vector<std::string> years_lacking_months(const Trend& trend, std::string_view period,
                                              const std::vector<std::string>& labels, const base::Regex& lines,
                                              std::string_view from = {});
// What a series' sentence says after its first and last figures where such
// years lie between them: "; the total of Q1 2024 lacks facility-months,
// counted as nothing, so no course is read across the years." (FR " ; il
// manque au total de T1 2024 des mois de formation, comptés comme nuls :
// aucune évolution n'est lue entre les années."); empty for none.
std::string years_lacking_text(const std::vector<std::string>& labels);

// The same for a district's weekly summary, which names no facility: the
// district is counted where it holds every week of both periods, and
// otherwise left out with the weeks it lacks in either (`lacking_before`
// first, as weeks_missing gives them).
LikeForLike weeks_like_for_like(const std::string& district, const std::vector<std::string>& lacking_now,
                                const std::vector<std::string>& lacking_before);

// A reading across the months of one period (a peak month, a spike) holds
// only over the facilities that sent the lines in each of them: `alike`
// when none lacks a month, else those that sent every month and the others
// with the months they lack.
LikeForLike every_month(const MissingMonths& gaps);

// The places a like-for-like comparison leaves out, with their months:
// "CSI Beta (Nov 2025), CSI Gamma (Feb 2026)", a closed one with its
// closure: "CSI Delta (closed since Aug 2025)" (FR "(fermée depuis août
// 2025)"; names through line_safe).
std::string left_out_text(const LikeForLike& compared);

// A rate over a whole (the births a perinatal rate is taken over) whose
// parts (the stillbirths, the early neonatal deaths) a facility reports
// counts as nothing the months in which its form came with the whole's
// lines and none of a part's: those facility-months, each facility with
// the months it lacks a part in while its whole is counted, in `left_out`
// (for left_out_text; `alike` when none).
//
//   const LikeForLike lacking = whole_without_parts({&stillbirths, &neonatal}, births);
//   if (!lacking.alike) rate += "(figure to validate) … " + left_out_text(lacking);
LikeForLike whole_without_parts(const std::vector<const MissingMonths*>& parts, const MissingMonths& whole);

// The facility-months a count (the stillbirths, the early neonatal deaths)
// lacks, each facility that reports its line with the months it sent none
// of it: the months its form came with the other lines `form` finds (the
// births) but without this one, and the months no form came. "forms
// without the line from CSI Beta (Feb 2026); no form received from CS Gamma
// (Mar 2026)" (" formulaires sans la ligne de CSI Beta (février 2026) ;
// aucun formulaire reçu de CS Gamma (mars 2026)"), names through
// line_safe; empty when the count lacks no month.
//
//   const std::string lacking = count_gaps_text(missing_months(trend, NEODEATH24_RX()), births);
std::string count_gaps_text(const MissingMonths& count, const MissingMonths& form);

// A dose line's cells (its category options: fixed or outreach, an age
// band) that a facility's form left blank. A facility that recorded a
// number in a cell in some month of the twelve up to the period's end
// reports it; a month of the period whose form came with the dose lines (a
// value on one of `form`) but exported that cell blank (the month
// document's parse::BLANK_CELLS) counts it as nothing, which its totals do
// not say. A cell recorded as 0 is a figure, and a zero DHIS2 did not
// store (no row at all) no blank. Only cells of `band`'s age band are read
// when one is given (target_rows), as a coverage counts them.
//
//   const BlankCells blank = cells_left_blank(trend, {{"Penta 1", &PENTA1_RX()}}, dose_form);
//   if (blank.left(facility)) cell = rate + validate_tag(true);
struct DoseLine {
    std::string name;  // as a note names the dose: "Penta 1"
    const base::Regex* rx;
};
struct BlankCells {
    // Facility -> month (YYYYMM) -> the cells left blank that month: the
    // dose's name and the cell's category, '\x1f' between them (a note
    // names them "Penta 1 [fixed strategy, 0-11 months]").
    std::map<std::string, std::map<std::string, std::set<std::string>>> of;
    bool left(const std::string& facility) const { return of.contains(facility); }
    bool any_of(const std::vector<std::string>& facilities) const;
    // The cells of the doses named only.
    BlankCells of_doses(const std::vector<std::string_view>& doses) const;
    // Adds the cells of `more`.
    void add(const BlankCells& more);
};
BlankCells cells_left_blank(Trend& trend, const std::vector<DoseLine>& lines,
                            const std::vector<const base::Regex*>& form, std::string_view band = {});
// A line's name without the year of its form's code ("RMA2026_7.1_6…" and
// "RMA2025_7.1_6…" are one line), so that a cell recorded under last year's
// form reports it this year too; the name itself when it has no such code.
std::string year_free(const std::string& element);
// A pattern that finds exactly this line under any year of its form's code.
base::Regex line_any_year_rx(const std::string& element);
// The same where the form is told by a test of the element: a line of the
// monthly report reads its cells in the months the facility sent that report
// (monthly_report_element).
BlankCells cells_left_blank(Trend& trend, const std::vector<DoseLine>& lines,
                            const std::function<bool(const std::string&)>& form, std::string_view band = {});
// The same over every line `name_of` gives a name (nothing for an element of
// no line the figure counts), each cell named after its own line: the
// finance lines as section 20 names them, or the several lines a district
// figure is counted from.
using LineName = std::function<std::optional<std::string>(const std::string& element)>;
// Which cells of a line a facility reports. A dose line's cells are told
// apart by what the facility offers (no outreach, no session for an age
// band): it reports a cell it recorded a number in over the months read
// (`cell`). A line kept by age, sex and pregnancy (the malaria form's)
// holds every band of the people a facility sees: a facility that recorded
// a number anywhere on the line over those months reports each of its
// cells (`line`), so that a band it left blank in a month, never filled
// before, is still a cell counted as nothing.
enum class ReportedBy { cell, line };
BlankCells named_cells_left_blank(Trend& trend, const LineName& name_of,
                                  const std::function<bool(const std::string&)>& form, std::string_view band = {},
                                  ReportedBy reported = ReportedBy::cell);
// The facilities with their cells: "Belule IHC (Aug 2025: Penta 1 [fixed
// strategy, 0-11 months])", a weekly form's cell under its week's code
// ("Belule IHC (2026W5: Measles)"; names through line_safe); empty when
// none of `facilities` left one.
std::string blank_cells_text(const BlankCells& blank, const std::vector<std::string>& facilities);
// What a figure adds beside it: "; cells left blank, counted as nothing:
// Belule IHC (…)" (" ; cellules laissées vides, comptées comme nulles :
// …"); empty when none of `facilities` left one.
std::string blank_note(const BlankCells& blank, const std::vector<std::string>& facilities);
// The facilities a ranking of their figures leaves out for a cell left
// blank: those of `ranked`'s keys (in its order) whose figure counts a cell
// of `blank`, a cell counted as nothing, whichever of its lines (the part
// or the whole of a share) and whatever the period. A facility's figure
// that reads such a cell is no figure to call highest or lowest, in a
// quarter (where its other months still count) as in a month; every
// ranking of the facilities' figures in the district's sections reads it
// so, and names them beside it with not_ranked_blank_sentence.
//
//   const std::vector<std::string> blank_out = ranked_over_blank(shares, blank);
//   const FacilityMap rankable = without_places(shares, {blank_out.begin(), blank_out.end()});
//   sentence += not_ranked_sentence(unranked) + not_ranked_blank_sentence(blank, blank_out);
std::vector<std::string> ranked_over_blank(const FacilityMap& ranked, const BlankCells& blank);
// What the ranking adds after its sentence for them, each once with its
// cells: " Not ranked, cells left blank, counted as nothing: Belule IHC (Aug
// 2025: syphilis tests)." (" Hors classement, cellules laissées vides,
// comptées comme nulles : Belule IHC (août 2025 : tests de syphilis).");
// names through line_safe, empty for none.
std::string not_ranked_blank_sentence(const BlankCells& blank, const std::vector<std::string>& facilities);
// The note under a table or a figure: "_Cells left blank in the forms,
// counted as nothing: Belule IHC (…)._"; empty when none left one.
std::string blank_table_note(const BlankCells& blank, const std::vector<std::string>& facilities);
// The same note under a regional table, each facility named within its
// district as the region's other notes name them: "_Cells left blank in the
// forms, counted as nothing: District Dunor, Belule IHC (…)._" (district
// label as given, then its cells); empty when no district's facility left
// one.
std::string region_blank_table_note(const std::vector<std::pair<std::string, BlankCells>>& districts);
// The cells but those of the facility-months a note names as forms that
// came without the line (`without_line`, facility -> months, as
// MissingMonths::without_line holds them): a line the form came without,
// its cell exported blank, is named once, as a form without the line.
BlankCells unnamed_as_without_line(const BlankCells& blank,
                                   const std::map<std::string, std::vector<std::string>>& without_line);
// The gaps without the facility-months of cells left blank (`left_blank`)
// that `named` names with their cells, for a figure whose blank-cells note
// names them: each named once.
MissingMonths without_cells_named(MissingMonths gaps, const BlankCells& named);
// The cells of one month's document (`month`, YYYYMM) exported blank
// (parse::BLANK_CELLS) that `cell` takes (the blank cell's record, with its
// "element" and "category"), each named after its line's display name: a
// count taken as of that month (the staff in post) counts them as nothing.
BlankCells month_cells_left_blank(const Json& doc, const std::string& month,
                                  const std::function<bool(const Json&)>& cell);
// Every facility that left a cell blank (ascending).
std::vector<std::string> blank_facilities(const BlankCells& blank);

// The cells a section's counted lines (each named as the section's notes
// name it: "ANC1", "sixth-week visit") hold blank in a month the facility
// sent its monthly report, counted as nothing by the section's figures;
// one step for every section whose figures are sums of report lines. Each
// line is read on the one element the period's `indicators` count it on
// (counted_line_rx), so that a blank cell of another form's line of the
// same figure is not named; on its pattern where no element lists a
// facility. A figure two forms carry (ANC4) is read on both forms' lines,
// and a cell left blank on one form's line is named only where that
// facility-month's figure is not counted on the other's (the step every
// cell of such a line goes through: named_cells_left_blank).
//
//   const BlankCells blank = counted_cells_left_blank(trend, rows, {{T("ANC1", "CPN1"), &ANC1_RX()}});
//   where += missing_note(gaps, name) + blank_note(blank, {name});
//   out.push_back(blank_table_note(blank, blank_facilities(blank)));
BlankCells counted_cells_left_blank(Trend& trend, const Entries& indicators, const std::vector<DoseLine>& lines);
// The same for figures summed over every line their patterns find.
BlankCells counted_cells_left_blank(Trend& trend, const std::vector<DoseLine>& lines);
// A figure counted over several lines: each part (the simple confirmed
// cases, the severe ones) counted at a facility on the larger of its forms'
// readings (the older form's combined line against the 2026 form's split
// lines; the TB register's deaths against the cause-of-death line), the
// parts added. Part -> form -> the form's lines.
using FigureParts = std::vector<std::vector<std::vector<const base::Regex*>>>;
// The cells such a figure counts as nothing: those its facilities left
// blank on its lines in a month they sent their monthly report, each named
// by `name_of` (an element of no line of the figure is never asked). A cell
// of a form's line in a month the facility's part is read on another form
// (whose reading is the larger, this form's blank cells read as nothing) is
// no cell of the figure: the figure counts the other form's reading. Beside
// another form's 0 it is named: the figure might have read it. The district's
// sections and the regional report name a district figure's cells by this
// one step.
//
// The malaria figures read their lines' cells as lines kept by band
// (ReportedBy::line).
//
//   const BlankCells blank = figure_cells_left_blank(trend, suspected_malaria_lines(), line_name);
BlankCells figure_cells_left_blank(Trend& trend, const FigureParts& parts, const LineName& name_of,
                                   ReportedBy reported = ReportedBy::cell);
// The cells a total counted on one line (facility_totals_rx: the one
// element the period's `indicators` count `rx` on, under any year of its
// form's code) counts as nothing, each named after its own line
// (own_line_name), as figure_cells_left_blank names a figure's; on the
// pattern's lines where no entry lists a facility.
//
//   const BlankCells blank = counted_line_cells_left_blank(trend, Entries(ind), MAL_TPI2_RX());
BlankCells counted_line_cells_left_blank(Trend& trend, const Entries& indicators, const base::Regex& rx);
// A cause line of the morbidity form named by its kind and its cause:
// "Deaths: Tuberculosis" ("Décès : Tuberculose"); empty for another line.
std::string cause_line_name(const std::string& element);
// A line's name as the notes of a figure counted over several lines give
// it, in both reports: a cause line's as cause_line_name gives it, any
// other's display name.
std::optional<std::string> own_line_name(const std::string& element);

// What a district total (over every facility that reports its lines) adds
// beside it where it is judged: the facility-months it lacks, as
// missing_note names them, then its cells left blank, as blank_note does:
// "; no form received from Umivar IHC (Oct 2025); cells left blank, counted
// as nothing: Belule IHC (Aug 2025: new acceptors)"; empty when it lacks
// none.
//
//   share += "**" + pct(n, target) + "**" + bracketed(total_gaps_note(gaps, blank));
std::string total_gaps_note(const MissingMonths& gaps, const BlankCells& blank);
// A note of the kind above as a bracket after a figure: " (no form received
// from …)"; empty for an empty note.
std::string bracketed(const std::string& note);

// A district count over every facility that reports its lines, with what
// it counts as nothing: the facility-months no form came in or whose forms
// came without the lines, and the cells its facilities' monthly forms left
// blank. A count most of whose facility-months are missing is to validate,
// and nothing is judged from it.
//
//   const CountGaps pcr = count_gaps(trend, PMTCT_PCR_RX(), T("PCR-tested infants", "…"));
//   share += judged_gaps({&pcr, &born});
struct CountGaps {
    std::string label;  // in the report's language: "new acceptors"
    MissingMonths gaps;
    BlankCells blank;
    bool mostly = false;
};
CountGaps count_gaps(Trend& trend, const base::Regex& lines, std::string label);
// The same for a count whose cells left blank the section names in a note
// of its own (`named`, each cell under the count's label): the count holds
// no cells, and the months of those cells are left to that note (they
// still count towards the months missing).
//
//   const BlankCells blank = counted_cells_left_blank(trend, rows, lines);
//   const CountGaps cons = count_gaps(trend, {&DIAB_CONS_RX()}, T("diabetes consultations", "…"), blank);
CountGaps count_gaps(Trend& trend, const std::vector<const base::Regex*>& lines, std::string label,
                     const BlankCells& named);
// A district count on one line, read on the one element the period's
// `indicators` count it on (facility_totals_rx; a coverage's target rows,
// target_rows): the facility-months it lacks, and the cells its facilities
// left blank, each named after its own line (counted_line_cells_left_blank),
// a month whose cell is named with the cells named there alone. The
// section that judges the count and the priority action drawn from it read
// its months by this one step, so that both name the same.
//
//   const CountGaps tpi3 = counted_line_gaps(trend, Entries(ind), MAL_TPI3_RX(), T("IPT3", "TPI3"));
//   text += action_pct(coverage) + judged_gaps({&tpi3});
CountGaps counted_line_gaps(Trend& trend, const Entries& indicators, const base::Regex& rx, std::string label);
// The same with its cells named under the count's label ("Penta 3", "live
// births"), as the sections whose figures are sums of report lines name
// them (counted_cells_left_blank, count_gaps over them).
CountGaps labelled_count_gaps(Trend& trend, const Entries& indicators, const base::Regex& rx, std::string label);
// The lines whose district count the district report judges so, each count
// over the lines one pattern finds: the HIV testing and PMTCT counts, the
// family-planning counts, the deliveries and their caesareans, the live
// births and the declarations, the TB cascade, the non-communicable
// disease counts and the blood units and donors (not the deaths: a death
// line is sent only in a month with a death, so a form without it cannot be
// told from a month of none).
// Wherever another report repeats one of these
// counts (a district's cell of the regional tables), most of its
// facility-months missing makes it the same figure to validate.
const std::vector<const base::Regex*>& counts_judged_on_months();
// What a judged figure drawn from `counts` adds after it: " (no form received
// from …; cells left blank, counted as nothing: …)" for one count, each
// labelled for several: " (PCR-tested infants: no form received from …;
// exposed infants: forms without the line from …)"; with `within`, for a
// figure already in brackets: "; no form received from …"; empty when none
// lacks a month or a cell.
std::string judged_gaps(const std::vector<const CountGaps*>& counts, bool within = false);
// The notes under a paragraph of counts: their months missing
// (missing_counts_note), their cells left blank (blank_table_note) and,
// where most of a count's facility-months are missing, that it is to
// validate; each note after an empty line, none when nothing lacks.
std::vector<std::string> counts_gaps_notes(const std::vector<const CountGaps*>& counts);
// Whether a share of `part` over `whole` counts a cell of the part left
// blank in a facility-month the whole holds (a facility that reports the
// whole's lines, its month not missing from them): that facility's whole
// stands over a part counted as nothing, so the share is to validate, its
// cells named with the count's, and nothing is read from it.
//
//   if (part_blank_beside_whole(gaps.results, gaps.tested)) results_tag = validate_tag(true);
bool part_blank_beside_whole(const CountGaps& part, const CountGaps& whole);

// A share's whole counted in a facility-month whose form came with it but
// without the share's own line (not a cell of it left blank, which the
// blank-cells notes name): the share counts that month's whole over no
// part, and is to validate. Each share's facility-months so, for the note
// under its section; `alike` when none (or without the period's months).
//
//   PartsLacking parts(trend, DELIV_FAC_RX());
//   if (!parts.of(T("vitamin A", "vitamine A"), VITA_PP_RX()).alike) share.to_validate = true;
//   out.push_back(parts.note(T("deliveries", "accouchements")));
struct PartsLacking {
    // The shares of `whole`, whose facility-months are read once, at the
    // first share; none without `trend`.
    PartsLacking(Trend* trend, const base::Regex& whole);
    LikeForLike of(const std::string& label, const base::Regex& part);
    // "_Figure to validate: deliveries counted in the shares above from
    // months whose form held no figure of the share's line, which the share
    // counts as none: breastfeeding initiated: Porle (Sep 2025); …._" (the
    // French participle agreeing with a feminine whole); empty for none.
    std::string note(const std::string& whole, bool feminine_fr = false) const;

private:
    Trend* trend_;
    const base::Regex* whole_rx_;
    std::optional<MissingMonths> whole_;
    // Label -> the facility-months, in the order the shares are read.
    std::vector<std::pair<std::string, LikeForLike>> shares_;
};

// How many facility-months `gaps` lacks.
std::size_t months_lacking(const MissingMonths& gaps);

// What a region's sums add after them for the facility-months their
// districts lack, each district with its count (its own report names the
// facilities): " These totals count nothing for 5 facility-months not
// received: Ash Vale (3), Dunor (2)." (" Ces totaux ne comptent rien pour 5
// mois de formation non reçus : …"), the forms without the lines counted
// apart as region_missing_totals_note does; names through line_safe; empty
// when none lacks a month.
std::string region_totals_missing_sentence(const std::vector<std::pair<std::string, MonthsLacking>>& districts);

// The weeks of `period` a district's weekly summary lacks: the ISO weeks
// whose Thursday falls in the period's months (every week of a year) that
// `held` (week codes "2026W5") holds no value of, as codes, in order.
// `expected`, when given, receives how many weeks the period has.
std::vector<std::string> weeks_missing(std::string_view period, const std::vector<std::string>& held,
                                       std::size_t* expected = nullptr);

// What a regional ranking adds beside a district whose weekly figure lacks
// weeks: "; 2 weeks not received: 2026W5, 2026W9" (" ; 2 semaines non
// reçues : …"); empty for none.
std::string weeks_missing_note(const std::vector<std::string>& weeks);

// The facilities whose weekly report did not come in weeks it was expected,
// each with its weeks (facility -> week codes): "Belule IHC (2026W5,
// 2026W7), Verda IHC (2026W6)" (names through line_safe); empty for none.
std::string facility_weeks_text(const std::map<std::string, std::vector<std::string>>& lacking);

// What a weekly total adds beside it where it is ranked or judged: "; 3
// facility-weeks not received: Belule IHC (2026W5, 2026W7), Verda IHC
// (2026W6)" (" ; 3 semaines de formation non reçues : …"); empty for none.
std::string facility_weeks_note(const std::map<std::string, std::vector<std::string>>& lacking);

}  // namespace corvane::legacy::halvern::report
