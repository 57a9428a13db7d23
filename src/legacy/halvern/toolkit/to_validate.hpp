#pragma once
// Figures to validate. A figure that cannot be as it stands is printed as
// computed, marked where it stands, with its reason in the note under its
// section; a share, rate or comparison computed from one is a figure to
// validate too, and no grade, target comparison or recommendation is drawn
// from either. This module decides, for every section and both reports,
// what cannot be on the lines a figure is counted from:
//   - a facility's count below zero (a district's, in the regional
//     document);
//   - a count of SUSPECT_VALUE or more (contact fields and finance lines
//     aside), which no register holds;
//   - a cell that held no number, which the month's parse left out of the
//     line and listed in the district's document (parse::NO_NUMBER_CELLS);
// and, of a share whose part cannot exceed its whole, a share above 100 %.
//
//   const Checked deliveries = checked_count(doc, DELIV_FAC_RX());
//   const Checked stay = checked_share(checked_count(doc, MOTHER_STAY48_RX()), deliveries);
//   s = bold_share(stay, 0) + " of women ...";
//   if (may_judge(stay) && *stay.value < 80) s += " — early discharges ...";
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/halvern/toolkit/report_tools.hpp"

namespace corvane::legacy::halvern::report {

// A figure as the report computes with it, and whether it is to validate.
struct Checked {
    std::optional<double> value;  // none: not available (a share of no whole)
    bool to_validate = false;
};

// What cannot be on the entries of `rows` (a document's entries, or those a
// section selects), as a note to validate names it, the reasons joined by
// "; ": "counts below zero, which no count can be: <below_zero>",
// "values that held no number, left out of the figures: <facility>, <line>,
// <month>: '<value>'" (the cells of `doc` on those lines), "counts of
// 1,000,000 or more, which no register holds: <line> (<total>)". Empty when
// nothing is. `places` is "facilities" in a district's document, "districts"
// in the region's; `within` names the district whose facilities they are.
std::string lines_doubt(const Json& doc, const Rows& rows, std::string_view places = "facilities",
                        std::string_view within = {});
// The same over the entries of `doc` whose element `rx` finds.
std::string lines_doubt(const Json& doc, const base::Regex& rx, std::string_view places = "facilities");
// Whether a figure counted from those lines is to validate: lines_doubt
// has a reason, or, in a district's document, a line is the part of a
// declared pair that the document holds past its whole (parts_past_whole:
// the pair's own section names it), so that the mark the pair gives its
// part reaches every count, coverage, rate, trend and ranking counted from
// it, or a line is a whole a facility left blank while its part is counted
// (wholes_left_blank), or the whole of a declared pair whose part exceeds it
// (wholes_past): every figure built on that whole (its total, a coverage,
// each share taken of it, a ranking) is to validate; or a line is a Penta 3
// line of a facility whose third doses are past what its first ones
// explain (third_doses_doubted). `places` "districts" (the region's
// document): lines_doubt alone, the regional report asking each district's
// own document for its pairs and its third doses.
bool lines_doubtful(const Json& doc, const Rows& rows, std::string_view places = "facilities");
bool lines_doubtful(const Json& doc, const base::Regex& rx, std::string_view places = "facilities");
// Reasons to validate as one note gives them, joined by "; ".
std::string reasons_text(const std::vector<std::string>& reasons);
// The note under a section for lines_doubt; empty when that is.
std::string lines_to_validate_note(const Json& doc, const base::Regex& rx, std::string_view places = "facilities");
// The same over the lines any of the patterns finds, each line named once.
std::string lines_to_validate_note(const Json& doc, const std::vector<const base::Regex*>& lines);

// The note naming the cells of `doc` that held no number on the lines the
// patterns find (in the region's document, each with its district); empty
// when none did.
std::string no_number_note(const Json& doc, const std::vector<const base::Regex*>& lines);

// A figure counted from the lines `rx` finds (a facilities' sum, say), to
// validate when they hold anything that cannot be.
Checked checked_value(double value, const Json& doc, const base::Regex& rx);
// The district count of the lines `rx` finds (rows_total: the best single
// element) and whether they hold anything that cannot be.
Checked checked_count(const Json& doc, const base::Regex& rx);
// The same over every matching element, their values added (rows_total_all).
Checked checked_count_all(const Json& doc, const base::Regex& rx);

// 100 x part / whole, none when the whole is 0; to validate when either is
// or the whole is below zero (the share is then printed as computed, as the
// count is), and, with `bounded` (a part that cannot exceed its whole),
// when the share is above 100 or below zero.
Checked checked_share(const Checked& part, const Checked& whole, bool bounded = true);
// `per` x count / population (a rate per 100,000), none without a
// population above zero; to validate when the count is.
Checked checked_rate(const Checked& count, double per, double population);

// The facilities of a period's entries whose third Penta doses exceed
// their first ones by more than the children given a first dose can
// explain: at least THIRD_DOSES_FIRST_FLOOR first doses, and more than
// THIRD_DOSES_OVER_FIRST times as many third ones, every age band and
// strategy counted. A third dose goes to a child given its first a month
// or two before, so a period's third doses a little above its first ones
// are timing (a negative dropout, to validate as a dropout alone); more
// than twice as many cannot come from the children of one cohort, and one
// of the two counts is wrong. The third dose is the one every coverage,
// trend and ranking of the report reads, so each figure counted from such
// a facility's Penta 3 lines is to validate (places_to_validate,
// lines_doubtful), at every level, and its Penta 1 stands as it is. (The
// data-quality check lists the wider set of facilities past 1.2 times
// their first doses, for checking.)
inline constexpr double THIRD_DOSES_FIRST_FLOOR = 10;
inline constexpr double THIRD_DOSES_OVER_FIRST = 2;
struct ThirdPastFirst {
    std::string facility;
    double first = 0, third = 0;
};
std::vector<ThirdPastFirst> third_doses_past_first(const Entries& indicators);
// Those facilities, when one of `rows` is a Penta 3 line (a figure counted
// from them counts the third doses); none otherwise.
std::set<std::string> third_doses_doubted(const Json& doc, const Rows& rows);
// Those facilities as a note lists them, "Pelka IHC (605 of 180)" (with
// `within`, the district they lie in: "District Ravensholt, Pelka IHC (605
// of 180)"), joined by ", "; empty when none is.
std::string third_doses_listed(const Entries& indicators, std::string_view within = {});
// The note to validate naming them: "more Penta 3 doses than the Penta 1
// doses they follow can explain (more than twice as many), which every
// Penta 3 figure counts: Pelka IHC (605 of 180)"; empty for an empty list.
std::string third_doses_note(std::string_view listed);

// The places of `doc` (facilities; districts in the region's document,
// `places` "districts") whose value on a line `rx` finds cannot be as it
// stands: a count below zero, one of SUSPECT_VALUE or more (contact fields
// and finance lines aside), a cell that held no number, or, in a district's
// document, a whole left blank while its part is counted
// (wholes_left_blank), or third Penta doses past the first ones
// (third_doses_doubted). (A facility past
// the whole of a declared pair is named by the section of the pair, which
// ranks it on none of the pair's figures: pair_over.) A figure of such
// a place built on those lines is to validate; no ranking, grade or
// category is drawn from it, and the figures of every other place stand as
// they are.
std::set<std::string> places_to_validate(const Json& doc, const base::Regex& rx,
                                         std::string_view places = "facilities");
// The same over several lines' patterns, the places joined.
std::set<std::string> places_to_validate(const Json& doc, const std::vector<const base::Regex*>& lines,
                                         std::string_view places = "facilities");
// The note naming each place of `doc` (a district, in the region's
// document) whose value on a line the patterns find is a count no register
// holds (SUSPECT_VALUE or more; contact fields and finance lines aside),
// with its line and value: "counts of 1,000,000 or more, which no register
// holds: <line> (<place>: <value>)"; empty when none is.
std::string suspect_places_note(const Json& doc, const std::vector<const base::Regex*>& lines,
                                std::string_view places = "facilities");
// `map` without the places of `doubtful`: what a ranking is drawn from.
FacilityMap without_places(const FacilityMap& map, const std::set<std::string>& doubtful);
// What a ranking adds after its sentence for the places it leaves out as
// figures to validate: " Not ranked, as figures to validate: A, B." (" Not
// ranked, as a figure to validate: A." for one; the names through
// line_safe); empty when it leaves none out. A sentence of its own, so that
// it reads as no mark on the figures the ranking names.
std::string not_ranked_sentence(const std::vector<std::string>& names);
// The same after a category's judgement for the places given no category
// as figures to validate: " Given no category, as figures to validate: A,
// B." (FR " Sans catégorie, chiffres à valider : A, B."); empty for none.
std::string no_category_sentence(const std::vector<std::string>& names);

// The health areas of the district profile `profile` whose facilities the
// document `doc` counts (a facility with a value on any line) and whose
// population the district's band map `bands` does not hold (its
// "_health_areas" lacks the area, or holds it without a population), in
// the profile's order: a coverage, rate or notification counted over those
// facilities against that population is a figure to validate. Empty when
// the profile or the map names no area.
std::vector<std::string> areas_without_population(const Json& bands, const Json& profile, const Json& doc);
// Records those areas in the band map (under "_areas_without_population")
// and gives them back from it, so that a section reading only the band map
// knows them; none recorded for none.
void mark_population_gap(Json& bands, const std::vector<std::string>& areas);
std::vector<std::string> population_gap(const Json& bands);
// The reason a note gives for them: "a population that lacks the health
// areas A, B, whose facilities' counts it divides"; empty for none.
std::string population_gap_reason(const std::vector<std::string>& areas);
// Keeps the profile's facilities and their health areas in the band map
// (under "_facility_areas"), so that a section reading only the band map
// can tell which counted areas another year's population lacks.
void keep_facility_areas(Json& bands, const Json& profile);
// The areas another year's band map `year_bands` lacks (or holds empty)
// whose facilities that year's document `year_doc` counts, by the
// facilities' areas kept in `bands`; empty when none were kept.
std::vector<std::string> year_population_gap(const Json& bands, const Json& year_bands, const Json& year_doc);
// The months of a year of a series that the district holds no document of,
// as they stand beside its figure: " (no form received for Apr 2022, May
// 2022)" (" (aucun formulaire reçu pour avril 2022, mai 2022)"); empty for
// none.
std::string year_absent_text(const YearFigure& year);
// Whether a year's figure is to validate: its population lacks counted
// areas, its own report marks it, or more than half of its months have no
// document.
bool year_to_validate(const YearFigure& year);
// The figure of a year of a series across years as it is printed: the
// months it has no document of named beside it, then what its total lacks
// (YearFigure::lacking), marked when year_to_validate.
std::string year_figure_text(const YearFigure& year, const std::string& shown);
// Whether a year of the series is counted against a population that lacks
// areas whose facilities it counts: no trend is drawn from such a series.
bool any_population_gap(const std::vector<YearFigure>& years);
// Whether a year of the series is one its own report marks, or one most of
// whose months have no document: no course is read from such a series
// either.
bool any_year_doubtful(const std::vector<YearFigure>& years);
// Whether a year of the series lacks a month's document: its total counts
// that month as nothing for every facility, so no course is read through
// it (years_lacking_months names it).
bool any_year_absent_months(const std::vector<YearFigure>& years);
// What the caption of a series across years adds for its years to
// validate (year_to_validate): " — figure to
// validate: Q1 2022, Q1 2025"; empty for none.
std::string years_caption_to_validate(const std::vector<YearFigure>& years);
// The note under such a series: each of those years, the areas its
// population lacks, and that no trend is drawn ("the coverages of Q1 2022,
// Q1 2023, counted against a population that lacks the health areas A, B,
// whose facilities' counts it divides; no trend is drawn from them");
// empty when no year lacks any.
std::string years_gap_note(const std::vector<YearFigure>& years, std::string_view figures_en,
                           std::string_view figures_fr);

// The key coverage items that are figures to validate, by position: a
// coverage above 100 % of its population target or below zero, or one
// counted from lines that hold what cannot be (lines_doubt of its pattern).
std::vector<bool> coverage_to_validate_flags(const Json& doc, const std::vector<CoverageItem>& items,
                                             std::string_view places = "facilities");
// Whether the achieved count of a key coverage item is counted from lines
// that hold what cannot be (its table cell is marked as the coverage is).
bool coverage_count_doubtful(const Json& doc, const CoverageItem& item, std::string_view places = "facilities");
// Of the items not flagged, the one of the highest (lowest) coverage, the
// first met on equal ones; none when every item is flagged.
const CoverageItem* strongest_coverage(const std::vector<CoverageItem>& items, const std::vector<bool>& flags);
const CoverageItem* weakest_coverage(const std::vector<CoverageItem>& items, const std::vector<bool>& flags);

// A share whose part cannot exceed its whole (tests done of cases
// received, declarations of live births) that lies above 100 or below 0:
// no such share can be.
bool share_cannot_be(double share);
// A table cell of such a share: graded (grade) while it can be; one that
// cannot be is marked, graded no more.
std::string graded_share(std::string_view text, double value, double green_at, double amber_at,
                         bool reverse = false);
// The places of a map of such shares that cannot be, in its order: the
// bars a chart draws apart and its caption names (caption_to_validate).
std::vector<std::string> shares_to_validate(const FacilityMap& shares);

// What a chart's caption adds for the items it draws that are figures to
// validate: " — figure to validate: A, B" (the names through line_safe);
// empty when none is.
std::string caption_to_validate(const std::vector<std::string>& names);

// " (figure to validate)" (" (chiffre à valider)") after a figure to
// validate, "" after any other.
std::string validate_tag(const Checked& figure);
std::string validate_tag(bool to_validate);
// A share as a percentage with `decimals` (i18n::fpct; one more for a share
// just above 100 that they would write 100), "n/a" ("n/d") when it is not
// available.
std::string share_text(const Checked& share, int decimals = 1);
// The share as a sentence prints it: in bold, then its mark
// ("**71.2%** (figure to validate)").
std::string bold_share(const Checked& share, int decimals = 1);
// Whether a grade, target comparison or recommendation may be drawn from
// a figure: it has a value and is not to validate.
bool may_judge(const Checked& figure);

}  // namespace corvane::legacy::halvern::report
