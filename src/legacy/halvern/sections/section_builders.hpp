#pragma once
// The builders of the report's sections 3 to 19 and 20 and of its
// recommendations. A builder returns the body of its section (never the
// section's own "## " heading; "### " sub-headings may open parts of it),
// its own no-data line when the period has none of its data, and draws its
// figures through the report's one Figures, so numbers run on in report
// order. Errors propagate: they end the report before its file is written.
//
// Until a section's own builder is written, the one here returns an empty
// body (an empty list of recommendations): a no-data line would say "no
// data" where the data are there. The outline's heading and empty line
// stand either way.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/ordered_map.hpp"
#include "legacy/halvern/read/campaigns.hpp"
#include "legacy/halvern/read/weekly.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/report_tools.hpp"

namespace corvane::legacy::halvern::report {

using Lines = std::vector<std::string>;
using PrevDoc = std::optional<Json>;

// Maternal, newborn and reproductive health (3, 4, 5, 6, 6b, 13).
Lines prenatal_section(const Json& doc, const Json& dpop, int months, Figures& figs, Trend& trend,
                       const PrevDoc& prev_doc, const std::string& plabel, const std::string& dname);
Lines deliveries_section(const Json& doc, const Json& dpop, int months, Figures& figs, Trend& trend,
                         const PrevDoc& prev_doc, const std::string& plabel, const std::string& dname);
// With the period's `trend`, the cells of the lines they count left blank
// in a month a facility sent its report are named under the section.
Lines postnatal_mother_section(const Json& doc, Figures& figs, const std::string& plabel, Trend* trend = nullptr);
Lines postnatal_newborn_section(const Json& doc, Figures& figs, const std::string& plabel, Trend* trend = nullptr);
// The low-birth-weight newborns the kangaroo-care share counts from months
// whose form held them but no kangaroo-care figure, which the share counts
// as none (whole_without_parts): the share is to validate, named with them,
// and no action is drawn from it.
LikeForLike kangaroo_months_lacking(Trend& trend);
Lines family_planning_section(const Json& doc, const Json& dpop, int months, Figures& figs, Trend& trend,
                              const std::string& plabel);
Lines civil_status_section(const Json& doc, Figures& figs, Trend& trend, const std::string& plabel);

// Immunisation (7); of the profile it reads the facilities' health areas.
Lines immunization_section(const Json& doc, const Json& dpop, int months, Figures& figs, Trend& trend,
                           const PrevDoc& prev_doc, const std::string& plabel, const std::string& dname,
                           const Json& profile);

// Diseases and surveillance (8, 9, 10, 11, 12, 14 to 16).
Lines malaria_section(const Json& doc, const Json& dpop, int months, Figures& figs, Trend& trend,
                      const PrevDoc& prev_doc, const std::string& plabel, const std::string& dname);
Lines hiv_section(const Json& doc, const Json& dpop, int months, Figures& figs, Trend& trend, const PrevDoc& prev_doc,
                  const std::string& plabel, const std::string& dname);
Lines tb_section(const Json& doc, const Json& dpop, int months, Figures& figs, Trend& trend, const PrevDoc& prev_doc,
                 const std::string& plabel, const std::string& dname);
// Reads the weekly exports of `year` and keeps the weeks of `period`. The
// district's profile tells the months of its rainy season, if it gives them.
// `mr2_to_validate`: the district's one figure of the second measles dose
// (section 7's MR1 → MR2 rate, immunization::mr2_dropout_to_validate) is to
// validate, so the measles reading draws nothing from that dose's uptake.
Lines surveillance_section(Figures& figs, const std::string& plabel, const std::string& dname,
                           const std::string& year, const std::string& period, const Json& profile = Json::object(),
                           bool mr2_to_validate = false);

// A district's weekly surveillance as section 11 counts it: the weekly
// exports of `year` (year_weekly), the weeks of `period`'s months kept
// (every week for a year), each (element, week, org unit, combination)
// once, the diseases told apart by their English label (period_weekly).
// The regional report's section 11 repeats each district's figures from
// it, each district's year read once for a period and the previous one. No
// element catalogue yet, or no export: no weeks.
struct PeriodWeekly {
    weekly::WeeklyData data;
    base::OrderedMap<std::string> french;  // label -> first source name met
};
weekly::WeeklyData year_weekly(const std::string& dname, const std::string& year);
PeriodWeekly period_weekly(const weekly::WeeklyData& year_data, const std::string& period);

// What a district's weekly totals of a period count as nothing, facilities
// named by the org-unit tree (an id the tree does not name, by its id; two
// facilities of one name, each with its id):
// - the facility-weeks not received: in each week of the period the
//   summary holds and the weekly reporting rates expected the district's
//   reports in, the facilities that sent the weekly form in some week of
//   the twelve months up to the period's end but not that week, but those
//   the district profile has closed by the week's month (`closed`; none
//   when the rates hold no week of the district);
// - the cells of each disease's lines exported blank, counted as nothing;
// - the facility-weeks whose cases came without the disease's death line,
//   their deaths counted as nothing.
struct WeeklyGaps {
    std::map<std::string, std::vector<std::string>> not_received;  // facility -> week codes
    std::size_t expected = 0;  // the facility-weeks the rates expected in those weeks
    std::size_t lacking = 0;   // how many of them did not come
    // English label -> the cells of its case lines (of its death lines)
    // left blank, each cell named by the disease as `shown` gives it.
    std::map<std::string, BlankCells> blank_cases, blank_deaths;
    // English label -> the disease as `shown` gave it, those with a cell.
    std::map<std::string, std::string> shown;
    // English label -> facility -> the weeks its case line held cases while
    // no row of the label's death lines came from it, for the labels whose
    // death lines some facility-week sent: deaths counted as nothing.
    std::map<std::string, std::map<std::string, std::vector<std::string>>> without_deaths;
    // More than half of the expected facility-weeks did not come.
    bool mostly() const { return expected > 0 && 2 * lacking > expected; }
    // The cells of the labels given: of their case lines, and of their
    // death lines with `deaths`.
    BlankCells blank_of(const std::vector<std::string>& labels, bool deaths = true) const;
};
WeeklyGaps weekly_gaps(const PeriodWeekly& weekly, const std::string& district, const std::string& period,
                       const std::function<std::string(const std::string& label)>& shown,
                       const Closures& closed = {});

// The months (1 to 12, in the season's order) of the rainy season that a
// district profile's geography text gives as "rainy season (April to
// October)" (or "saison des pluies (avril à octobre)"); empty when it gives
// none.
std::vector<int> rainy_season_months(const Json& profile);
Lines ncd_section(const Json& doc, const Json& dpop, int months, Figures& figs, Trend& trend, const PrevDoc& prev_doc,
                  const std::string& plabel, const std::string& dname);
// `kind` "Cons", "Hospi" or "Deces"; `noun` the English word of its
// sentences ("consultations", "hospitalizations", "death"). `by_month`: the
// period's month documents (month_entries), where a choice between two
// lines of the same deaths is made per facility and month; null, the
// period's document alone. `trend`, when given, tells the months a count of
// the table lacks (the early neonatal deaths; for consultations and
// hospitalisations the facility-months the causes' totals lack), named under it.
Lines causes_section(const Json& doc, const std::string& kind, const std::string& noun, Figures& figs,
                     const std::string& plabel, const MonthEntries* by_month = nullptr, Trend* trend = nullptr);
// Every death of the period, as section 16 counts them: the facilities'
// all-cause death lines, or the deaths it attributes to a cause (the
// morbidity block's and the programme blocks') when those are more, which
// `from_causes` says, so that a share of them names the base it stands on.
// `ind`: a document's "indicators" list; `by_month` as for causes_section.
struct AllDeaths {
    double deaths = 0;
    bool from_causes = false;
};
AllDeaths deaths_of_all_causes(const Json& ind, const MonthEntries* by_month = nullptr);

// Resources and finance (7b, 17, 18, 19, 20) and the recommendations.
Lines campaigns_section(const Json& doc, const std::string& dname, const std::string& period,
                        const std::string& plabel, Figures& figs, Trend& trend);
// The cells a campaign's lines left blank, counted as nothing by their
// figures, as section 7b names them under a campaign's table: each unit
// under its name in the org-unit tree (with its id where two units share
// one; its id alone where the tree names none), each cell under its line's
// name and its export's period ("Clinique Verola (2025: Population
// registered for mass treatment)").
BlankCells campaign_blank_cells(const std::vector<campaigns::ElementRow>& rows);
// `gaps` and `blank`: what the finance figures count as nothing, as
// finance_section takes them (the State subsidies are one of its lines).
Lines uhc_section(const Json& doc, Figures& figs, const std::string& plabel, const MissingMonths& gaps = {},
                  const BlankCells& blank = {});
// The national tracer medicines of block 7.5, one per display name: the
// stock-out days summed over the period, the units that report the drug
// (a line with a positive total) and those that record stock-out days.
// `units`: the entries' map of them, "facilities" in a district's document,
// "districts" in the region's.
struct DrugStock {
    double rupt = 0;
    std::set<std::string> facs;
    std::set<std::string> so;
};
base::OrderedMap<DrugStock> drug_stocks(const Json& doc, std::string_view units);
// The tracer medicine a line of block 7.5 records, by the name drug_stocks
// gives it; none for any other line.
std::optional<std::string> tracer_medicine(const std::string& element);
// The facility-months a drug's stock-out days lack, each facility that
// reports its line with the months it sent none of it: no form, a form
// without the line, or a form that holds the line with its stock-out cell
// left blank (a cell left blank, as every note names it). Section 18 counts
// each drug's days over the others; the regional report names, under each
// drug's column, what its districts' cells lack by this one step.
MissingMonths stockout_gaps(Trend& trend, const std::string& drug);
// The same for a count over all the drugs (the tracer medicines out of
// stock): the facility-months in which a facility sent none of the drugs'
// lines it reports (lacking_every).
MissingMonths tracers_stock_gaps(Trend& trend, const std::vector<std::string>& drugs);
Lines drugs_section(const Json& doc, const Json& dpop, int months, Figures& figs, Trend& trend,
                    const PrevDoc& prev_doc, const std::string& plabel, const std::string& dname);
// With the period's `trend`, the cells of the lines its counts print left
// blank in a month a facility sent its report are named under the section.
Lines blood_section(const Json& doc, Figures& figs, const std::string& plabel, Trend* trend = nullptr);
// A district's finance lines as section 20 counts them: the revenue earned
// (loans left out), the loans received, the expenditure; the previous
// month's balance is none of them, and an entry of 10^12 FCFA or more is a
// keying error left out of every sum, kept in `left_out` (its line's name
// as the report shows it, and its amount) so that the page can name it.
// `revenue`: whether any revenue line is among them. A sum that leaves an
// entry out lacks a line the facilities sent: `earned_short`, `loans_short`
// and `spent_short` say which sums do, each a figure to validate.
inline constexpr double FINANCE_ENTRY_BOUND = 1e12;  // FCFA; an entry at or above it is left out
struct FinanceLeftOut {
    std::string line;
    double amount = 0;
};
struct FinanceTotals {
    double earned = 0, loans = 0, spent = 0;
    bool revenue = false;
    std::vector<FinanceLeftOut> left_out;
    bool earned_short = false, loans_short = false, spent_short = false;
};
FinanceTotals finance_totals(const std::vector<Json>& finance);
// The note beside a total that names the entries its sums left out, with
// the bound: `who` the district of each list (empty in a district's own
// report), the lists in that order. Empty when none was left out.
std::string finance_left_out_note(const std::vector<std::pair<std::string, std::vector<FinanceLeftOut>>>& left_out);
// The entries section 20 receives: the document's finance lines (FINANCE_RX)
// with a non-zero total, in document order.
std::vector<Json> finance_entries(const Json& doc);

// The cells the district's facilities left blank on the finance lines its
// sums count (revenue and expenditure, not the previous month's balance),
// in a month they sent their monthly report, each named as section 20 names
// its line. `earned_only`: the revenue lines but the loans, what a
// district's revenue counts.
BlankCells finance_cells_left_blank(Trend& trend, bool earned_only = false);
// The facility-months the district's finance lines lack, what sections 17
// and 20 name beside their figures (missing_months over FINANCE_RX).
MissingMonths finance_months_missing(Trend& trend);
// Of those, the cells of the finance line `element` is counted on.
BlankCells finance_line_cells(const BlankCells& blank, const std::string& element);
// What a finance figure adds after it for the facility-months its lines
// lack, as district_missing_note counts them: "These totals count nothing
// for 5 facility-months not received: …." (`one_amount`: "This amount
// counts nothing for …"); empty when none lacks a month.
std::string finance_gaps_sentence(const MissingMonths& gaps, bool one_amount);

// `finance`: the entries of section 8.4 of the form with a non-zero total;
// `gaps`: the facility-months the finance lines lack, named beside the
// totals (most of them missing: the totals are to validate, no judgement);
// `blank`: the finance cells left blank (finance_cells_left_blank), counted
// as nothing, named under the paragraph and beside the leading line whose
// total counts one.
Lines finance_section(const std::vector<Json>& finance, Figures& figs, const std::string& plabel,
                      const PrevDoc& prev_doc, const MissingMonths& gaps = {}, const BlankCells& blank = {});
// At most ten texts in the report language, most urgent first. With the
// period's `trend`, a share whose part line its forms lack beside its whole
// draws no action.
Lines recommendations(const Json& doc, const Json& dpop, int months, const std::vector<std::string>& facs,
                      const Json& profile, Trend* trend = nullptr);

// One finding of the data-quality checks: what is wrong (English in both
// languages), what it is about and the offending number, as plain texts (a
// table that shows them passes them through cell_safe).
struct QualityAlert {
    std::string issue;
    std::string where;
    std::string value;
    bool operator==(const QualityAlert&) const = default;
};
// The findings of the plausibility checks over one district's document:
// implausibly large counts (the 15 largest), antigen coverage above 120% of
// the period's target, far more third than first pentavalent doses at a
// facility, more positive malaria rapid tests than tests done; in that order.
std::vector<QualityAlert> data_quality_alerts(const Json& doc, const Json& dpop, int months);

}  // namespace corvane::legacy::halvern::report
