#pragma once
// Small pieces the section builders share: picking a facility from a map by
// its largest or smallest value (the first met wins a tie), a yearly band
// pro-rated to the period, a paragraph of sentences, and drawing one figure
// that either adds its figure line or gives its number back.
//
//   Lines out;
//   add_figure(figs, out, caption, [&](const fs::path& png) { return charts::trend_line(l, v, title, png); });
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/report_tools.hpp"

namespace corvane::legacy::halvern::report {

// The key holding the largest (smallest) value; the first in map order
// among equal values. The map must not be empty (base::ValueError).
const std::string& first_largest_key(const FacilityMap& map);
const std::string& first_smallest_key(const FacilityMap& map);

// Every key holding the largest (smallest) value, in map order: a ranking
// that calls one place highest or lowest names each place of a tie, never
// the first met alone. Empty for an empty map.
std::vector<std::string> largest_keys(const FacilityMap& map);
std::vector<std::string> smallest_keys(const FacilityMap& map);
// The leading names of a ranking in order whose value equals the first's
// (the last's, with `from_end`, listed from the end).
std::vector<std::string> tied_at_end(const std::vector<std::pair<std::string, double>>& ranked, bool from_end);

// The places of a tie with their one figure, each name line-safe and set
// between `mark`s: "**A**, **B** and **C** (33%)" (FR "… et …"). A place
// whose count lacks months (`note` gives "; no figure for …" or "") carries
// them beside its name: "**A** (no figure for Jan 2026) and **B** (33%)". One
// place alone: "**A** (33%; no figure for Jan 2026)".
std::string tied_places(const std::vector<std::string>& names, const std::string& value, std::string_view mark,
                        const std::function<std::string(const std::string&)>& note = {});
// The names of a tie without the figure, each with the months it lacks:
// "**A** (no figure for Jan 2026) and **B**".
std::string tied_names(const std::vector<std::string>& names, std::string_view mark,
                       const std::function<std::string(const std::string&)>& note = {});
// Texts already written, joined: "A, B and C" (FR "A, B et C").
std::string listed(const std::vector<std::string>& texts);
// The names alone: "**A**, **B** and **C**".
std::string names_joined(const std::vector<std::string>& names, std::string_view mark);

// A yearly population band of `dpop` over the months of the period:
// band x months / 12, unrounded; 0 when the band is absent or not a number.
double period_target(const Json& dpop, std::string_view band, int months);

// How a series goes from one value to the next: down at every step, up at
// every step, or neither (also for fewer than two values). A trend word
// ("steadily", "consistent") is for the first two only.
enum class Course { falling, rising, uneven };
Course course_of(const std::vector<double>& values);
// The values of the years, in their order.
std::vector<double> values_of(const std::vector<YearFigure>& years);

// " The denominator jumps between <year> and <year>: ..." (with its leading
// blank) naming the largest change of the target between two consecutive
// years of `years` when it is more than a tenth, and which way it moves the
// figure (`figure`: "the coverage", "the rate" and their French twins); ""
// when no change is that large.
std::string target_jump_sentence(const std::vector<YearFigure>& years, std::string_view figure_en,
                                 std::string_view figure_fr);

// The sum over the facilities of the indicators whose names match `rx`.
double rows_total(const Json& rows, const base::Regex& rx);
// The same, none when no facility reports the line: a line absent from the
// period is missing, never a recorded 0.
std::optional<double> rows_total_if_reported(const Json& rows, const base::Regex& rx);
// A count as a sentence or a cell shows it: fmt, or "—" when missing.
std::string fmt_or_dash(std::optional<double> value);
// The same over every matching element, their values added.
double rows_total_all(const Json& rows, const base::Regex& rx);

// Per facility the largest reading of any one element the patterns find
// (an element's categories added): for one quantity that several forms
// record on lines of their own, where adding the lines would count the
// same events twice.
FacilityMap largest_reading(const Entries& indicators, const std::vector<const base::Regex*>& patterns);

// A period's entries month by month (MonthEntries): the "indicators" of
// each month's document of the period, in month order (trend.months()); for
// a month, or a period none of whose months has a document left, the
// period's own document `doc` alone. The entries stay in the documents.
MonthEntries month_entries(Trend& trend, const Json& doc);
// A line a section reads, and its name in each language.
struct NamedLine {
    const base::Regex* rx;
    std::string_view en, fr;
};
// The names (report language) of the lines no entry of which lists a
// facility: the period's export holds no row of them, so their figures are
// missing, not zero.
std::vector<std::string> absent_lines(const Entries& rows, const std::vector<NamedLine>& lines);
// The note that the period's export holds no row of these lines (empty for
// none): "_The DHIS2 export of May 2026 holds no row of the lines of …:
// these figures are missing, not zero._".
std::string absent_lines_note(const std::vector<std::string>& names, const std::string& plabel);

// A section's no-data line (`en`, `fr` without the closing "._"); where
// the export holds no row of any of the section's lines it says so, those
// lines being missing, not zero.
std::string no_data_line(std::string_view en, std::string_view fr, bool no_row);

// The monthly series of a pattern counted on one line in every month: the
// line shared_line gives for the period's document against its months'
// documents, by Trend::series_element; empty where the months hold no line
// in common, so that no month is drawn on another form's line.
Series one_line_series(Trend& trend, const Json& doc, const base::Regex& rx);

// Per facility of `of` over the period's entries, the months' figures of
// `of` added. Where `of` chooses between two forms' lines (the larger
// reading), it then chooses for each facility and month: a facility that
// filled one form in January and the other in February and March counts
// all three months, not the larger side alone. Month documents that are
// missing or older than the period's leave the months short: a facility
// never counts less than the period's own reading.
FacilityMap month_by_month(const Entries& period, const MonthEntries& months,
                           const std::function<FacilityMap(const Entries&)>& of);

// The deaths of malaria, tuberculosis and diabetes, one figure each for
// every section that shows them: the programme block's line or lines and
// the morbidity block's Deces_<cause>, the larger reading per facility.
FacilityMap malaria_deaths(const Entries& indicators);
FacilityMap tb_deaths(const Entries& indicators);
FacilityMap diabetes_deaths(const Entries& indicators);

// The older and the 2026 form of one malaria line, per facility the larger.
FacilityMap malaria_both_forms(const Entries& indicators, const base::Regex& older, const base::Regex& split);

// Confirmed simple malaria cases per facility, on either form: the older
// form's one line or the 2026 form's RDT and microscopy lines, the larger.
FacilityMap malaria_simple_confirmed(const Entries& indicators);

// The counts a district report gives a section's first sentence, which the
// regional report repeats as the district's row: per facility, empty when
// the entries hold none of the lines. Suspected malaria cases (either
// form, the larger reading), confirmed malaria cases (simple and severe),
// all-cause consultations and facility deliveries (the best single
// element), and the doses of an antigen of ANTIGENS by its name, counted
// in its target's age band (target_rows; base::ValueError for a name the
// table does not hold).
FacilityMap suspected_malaria(const Entries& indicators);
// The suspected cases tested, on either form (the larger reading).
FacilityMap tested_malaria(const Entries& indicators);
FacilityMap confirmed_malaria(const Entries& indicators);
FacilityMap all_cause_consultations(const Entries& indicators);
FacilityMap facility_deliveries(const Entries& indicators);
FacilityMap antigen_doses(const Entries& indicators, std::string_view antigen);

// More of the district report's figures that the regional report repeats
// as each district's row, per facility, empty when the entries hold none of
// the lines: the pregnant women received at their first antenatal contact
// and the birth declarations transmitted to the civil registry (the best
// single element each), the TB deaths of tb_deaths, and the deaths the
// facilities recorded of all causes (the 2024 form's line and the 2026
// form's, per facility the larger: a facility that filled both counts once).
FacilityMap anc1_women(const Entries& indicators);
FacilityMap birth_declarations(const Entries& indicators);
FacilityMap recorded_deaths(const Entries& indicators);
// The lines the figures above that are counted over several lines read,
// part by part and form by form as each function takes them: the
// suspected, tested and confirmed malaria cases, the TB deaths (the TB
// register's line against the cause-of-death line) and the deaths recorded.
// The cells each counts as nothing are read on them (figure_cells_left_blank).
const FigureParts& suspected_malaria_lines();
const FigureParts& tested_malaria_lines();
const FigureParts& confirmed_malaria_lines();
const FigureParts& tb_deaths_lines();
// The malaria deaths, each line its own form (the monthly report's, the
// malaria form's, the cause-of-death line), as malaria_deaths counts a
// facility on the largest of its lines' readings.
const FigureParts& malaria_deaths_lines();
const FigureParts& recorded_deaths_lines();
// The LLINs given to pregnant women at ANC, which the malaria section shows
// as a share of the women received at ANC1 and the regional report repeats:
// the best single element of the malaria form's line and the monthly
// report's antenatal line (two records of the same nets).
FacilityMap llins_at_anc(const Entries& indicators);

// The vaccination sessions or health talks that the lines `rx` finds count
// as held, per facility: a line split into planned, held and reached
// (its categories, ACTIVITY_CAT_RX) counts its held column alone
// (HELD_CAT_RX), a line of one column counts whole; of the lines found, the
// one element that holds the most (facility_totals_rx).
FacilityMap held_activity(const Entries& indicators, const base::Regex& rx);

// Stillbirths per facility: the one total line (the best single element,
// as before 2026), or the fresh and the macerated stillbirths added where
// the form records them apart; the larger of the two readings.
FacilityMap stillbirths(const Entries& indicators);

// The shares above 100 of a map of percentages, in its order, as a note to
// validate names them: "A (103%), B (138%)" (names through line_safe, shares
// with `decimals`, one more where those would write 100); empty when none
// is.
std::string above_hundred(const FacilityMap& shares, int decimals = 0);

// Under a key coverage table, the note to validate the indicators whose
// coverage passes 100 % of their population target or lies below zero, and
// those `counted_from_doubt` flags otherwise (coverage_to_validate_flags:
// counted from lines that hold what cannot be), with one decimal as the
// table; empty when none is.
std::string coverage_to_validate(const std::vector<CoverageItem>& items,
                                 const std::vector<bool>& counted_from_doubt = {});

// The note beside a count at a date that names the facilities it leaves
// out (missing_facilities): how many, what their last reports held, in
// `unit_en` / `unit_fr` ("staff", "personnels"), and each with its value
// and month, those no form came from apart from those whose form came
// without the lines: "_Not counted in Mar 2026: 2 facilities, whose last
// reports held 9 staff — no form received from A (4, Feb 2026); forms
// without the line from B (5, Feb 2026)._", then those whose form left
// the lines' cells blank: "; cells left blank, counted as nothing: C (3,
// Feb 2026)"; empty when none is. `as_of`: the month the count is taken at.
// `district`: the district a regional note names them in, after the month
// ("_Not counted in Mar 2026, Dunor: 2 facilities, …"); none in the
// district's own report.
std::string missing_note(const std::vector<MissingFacility>& missing, const std::string& as_of,
                         std::string_view unit_en, std::string_view unit_fr, std::string_view district = {});

// What a district's staff in post, counted as of `as_of`, leaves out: the
// facilities that recorded staff before and none that month
// (missing_facilities), those closed by then apart; the staff cells the
// month's document left blank, counted as nothing, but for those
// facilities' (none of whose staff the month counts); and the facilities
// of that month that sent its monthly report without a staff line and
// none before either (ascending). The district's report and the region's
// staffing table name the same facilities from it.
struct StaffLeftOut {
    std::vector<MissingFacility> missing;
    BlankCells blank;
    std::vector<std::string> without_lines;
};
// `latest_first`: the period's months with their documents. `earlier`, when
// set, loads a district document of a month before them: a month's own
// report looks for the facilities in the twelve months before it (a longer
// period looks in its own months). `in_post`: an entry of the staff lines.
StaffLeftOut staff_left_out(const MonthDocs& latest_first,
                            const std::function<std::optional<Json>(const std::string& month)>& earlier,
                            const std::function<bool(const Json&)>& in_post, const std::string& as_of,
                            const Closures& closures);
// The note on the facilities that sent the month's report without staff
// lines: "_Not counted in Sep 2025: 2 facilities that sent that month's
// report without staff lines, whose staff are missing, not zero — A, B._"
// (names through line_safe, `district` after the month as missing_note
// puts it); empty for none.
std::string staff_without_lines_note(const std::vector<std::string>& facilities, const std::string& as_of,
                                     std::string_view district = {});
// What a district's HIV active file, counted as of the latest month whose
// document records it (`as_of`; empty when none does), leaves out: the
// facilities that recorded it earlier in the period's months
// (`latest_first`) and not that month (missing_facilities). The district's
// report and the region's table name the same facilities from it.
struct ActiveFileLeftOut {
    std::string as_of;
    std::vector<MissingFacility> missing;
};
ActiveFileLeftOut active_file_left_out(const MonthDocs& latest_first);
// The words a chart of the count adds to its caption for the same
// facilities: ", Mar 2026 without the 3 facilities not counted that
// month"; empty when none is.
std::string missing_caption(const std::vector<MissingFacility>& missing, const std::string& as_of);

// The sentences joined by single blanks.
std::string paragraph(const std::vector<std::string>& sentences);

// Takes the next figure number and draws at its path. A chart that drew
// adds the figure line of `caption` to `out` and gives true; one that drew
// nothing gives its number back, adds nothing and gives false. A chart
// whose image cannot be made (plot::RenderError: a value far off the
// others stretches it past what an image holds) gives its number back too,
// adds figure_left_out of `caption` instead and gives false: the report is
// still written.
bool add_figure(Figures& figs, std::vector<std::string>& out, std::string_view caption,
                const std::function<charts::Path(const std::filesystem::path&)>& draw);

// The note that stands where a figure could not be drawn, naming it by its
// caption (as Figures::md takes it) and saying why.
std::string figure_left_out(std::string_view caption);

// The counts below zero that a report names for checking: "<line>
// (<where>: -500)" for each entry of `rows` with a facility (a district,
// in the regional document) below zero, in the order of the entries; empty
// when none is. A count below zero is no count. With `within` (a district
// whose facilities `rows` holds), each place reads "<within>, <where>".
std::string below_zero(const Rows& rows, std::string_view places = "facilities", std::string_view within = {});
// The note to validate of a list of below_zero's; empty when it is.
std::string counts_below_zero_note(std::string_view list);
// Under a section, the note to validate the counts below zero of the
// entries of `doc` whose element `rx` finds (below_zero); empty when none
// is.
std::string below_zero_note(const Entries& indicators, const base::Regex& rx, std::string_view places = "facilities");
std::string below_zero_note(const Rows& rows, std::string_view places = "facilities");

// The places where a part exceeds its whole, as a note to validate names
// them, in the order of `parts`: "CMA Calaba (189 of 81)"; with `within`
// (the district the places lie in) "District Cresswold, CMA Calaba (189 of
// 81)". A whole left blank is named so ("Kelba (32 of no figure sent)"),
// and with `whole_recorded` is exceeded by nothing; a whole below zero is
// named as one to validate ("Kelba (22 of -5,000, a figure to validate)").
// Empty when no place's part does.
std::string parts_over(const FacilityMap& parts, const FacilityMap& wholes, bool whole_recorded,
                       std::string_view within = {});

// Place -> the values of the entries whose element `of` takes, added
// (`places`: "facilities", or "districts" in the region's document).
FacilityMap by_place(const Rows& rows, bool (*of)(std::string_view), std::string_view places);

}  // namespace corvane::legacy::halvern::report
