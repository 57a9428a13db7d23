#pragma once
// The toolkit of the district and regional activity reports: reading the
// parsed indicator documents of a month or of a longer period, following a
// quantity month by month, finding DHIS2 data elements by name pattern and
// totalling them per facility, the facility table and analytic paragraph of
// a section without a builder of its own, counts against population
// targets, number, grade and heading texts in the report's language, and
// the numbering of the report's figures.
//
//   report::Figures figs(district_file, period);
//   report::Trend trend(district_file, period);
//   const auto doc = report::load(district_file, period);   // none: no document
//   auto rows = report::section_rows(*doc, rx, used);
//   auto [n, png] = figs.next_path();
//   if (charts::trend_line(...labels..., png)) lines.push_back(figs.md(caption)); else figs.give_back();
//
// Absence is never an error here: a missing document, month, band or year
// is an absent value (std::nullopt, nullptr) or a shorter list, and the
// caller decides what it means. Input that exists but is malformed (a file
// that is not JSON, a document without "indicators", an entry without
// "element", "category" or "total") is not caught: base::ValueError or the
// JSON library's error reaches the caller and ends the build.
//
// Rankings are stable: items with equal values keep the order they were
// first met in. Nothing keeps state between calls except a Trend's month
// cache and a Figures' count; one report is built at a time on one thread.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/held_folder.hpp"
#include "base/ordered_map.hpp"
#include "base/regex.hpp"
#include "legacy/halvern/report_outline.hpp"
#include "legacy/halvern/toolkit/patterns.hpp"

namespace corvane::legacy::halvern::report {

using Json = nlohmann::ordered_json;

// ---- the report module's constants the toolkit reads (report_outline.hpp,
// patterns.hpp), and the one only it reads

using halvern::COVERAGE_PAIRS;  // the six key coverage indicators, in report order
using halvern::CoveragePair;
using halvern::FINANCE_RX;      // finance lines, matched at the start, case-sensitive
using halvern::MONTH_ABBR;      // "", "Jan" .. "Dec"
using halvern::MONTH_ABBR_FR;   // "", "Jan", "Fév" .. "Déc"
using halvern::MORBIDITY_RX;    // morbidity lines: group 1 the kind, group 2 the cause
using halvern::SUSPECT_VALUE;   // a total at or above it is an implausible count
// Contact and identity fields whose numbers are identifiers, not counts
// (searched anywhere, case-insensitive).
const base::Regex& STRING_RX();

// ---- entries and the maps made of them

// Selected entries of one loaded document, by identity: two entries with
// equal element and category stay two.
using Rows = std::vector<const Json*>;
// The entries already claimed by earlier sections (by identity).
using UsedSet = std::unordered_set<const Json*>;

// The entries an operation walks: a document's "indicators" list (a JSON
// array; base::ValueError for anything else) or a selection of entries.
// Either converts implicitly; the entries themselves are not copied.
class Entries {
public:
    Entries(const Json& list);  // NOLINT(google-explicit-constructor)
    Entries(const Rows& rows);  // NOLINT(google-explicit-constructor)
    Rows::const_iterator begin() const { return items_.begin(); }
    Rows::const_iterator end() const { return items_.end(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

private:
    Rows items_;
};

// The "indicators" list of a document (base::ValueError when it has none).
const Json& indicators(const Json& doc);

// A period's entries month by month, one list per month document.
using MonthEntries = std::vector<Entries>;

// Facility name -> summed value, facilities in order of first appearance,
// zero sums kept. Cause maps have the same form (cause -> total).
using FacilityMap = base::OrderedMap<double>;
// The value held for `key`, or 0 when the map has none.
double value_or_zero(const FacilityMap& map, std::string_view key);
// The sum of a map's values, and the largest of them (0 for an empty map).
double sum(const FacilityMap& map);
double largest(const FacilityMap& map);

// (element name, category option combination name) of an entry.
using Key = std::pair<std::string, std::string>;
Key key_of(const Json& entry);

// Key -> real number, keys in order of first appearance; reading a key it
// does not hold gives 0.
class KeyTotals {
public:
    void add(const Key& key, double value);
    double operator()(const Key& key) const;
    bool contains(const Key& key) const;
    const std::vector<std::pair<Key, double>>& items() const { return items_; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

private:
    std::vector<std::pair<Key, double>> items_;
    std::map<Key, std::size_t> index_;
};

// ---- indicator documents and period documents

// The document ROOT()/<period>/out/<district>.json as stored (an empty map
// included), or none when no file stands there. `district` is the district
// file stem (District_Dunor, REGION); both parts go through the shared file
// name sanitiser.
std::optional<Json> load(std::string_view district, std::string_view period);

// The district file stem of an org unit: its name with every blank as "_",
// through the shared sanitiser (the name its documents are written under).
std::string district_file(std::string_view orgunit);

// The period's own document when it exists and is not an empty map; else,
// for a quarter, semester or year, a map {"orgunit", "indicators"} built
// from its months' documents (orgunit of the latest month present, the
// months' entries concatenated in calendar order, nothing merged); none
// when no month contributed an entry. A month code looks at itself only.
std::optional<Json> load_period_doc(std::string_view district_file, std::string_view period);

// The months of a quarter, semester or year (YYYYMM, ascending) before
// `from` (YYYYMM, the report period's first month; empty for every month)
// that the district holds no document of: no form of theirs was received
// from any facility, so a figure of the period built from its months counts
// each of them as nothing. The report period's own months, which its
// readiness names, and months still to come are not judged. None when the
// period's own document was exported whole (no "months_included") or merged
// every month of it, and for a month code.
std::vector<std::string> months_without_document(std::string_view district_file, std::string_view period,
                                                 std::string_view from = {});
// The same given the period's document as load_period_doc or load gave it,
// which is not read again.
std::vector<std::string> months_without_document(std::string_view district_file, std::string_view period,
                                                 std::string_view from, const Json& period_doc);
// The first month (YYYYMM) of a period: a year's January, a quarter's or a
// semester's first month, a month itself; empty for any other code.
std::string first_month_of(std::string_view period);

// ---- monthly trends

// One label and one value per month that has a document, in month order.
struct Series {
    std::vector<std::string> labels;
    std::vector<double> values;
};

// Whether an entry is of the monthly forms, which make a month's report:
// the weekly surveillance lines (MAPE) are read into the same document, but
// a facility that sent only its weekly reports sent no report of the
// month. One rule for the facilities said to have sent nothing and for
// those that sent the month's report without staff lines, and for the
// months a figure lacks whose forms came without its lines.
bool monthly_report_line(const Json& entry);
// The same of a line's name.
bool monthly_report_element(std::string_view element);

// The monthly series of one district over the months of the report period.
// Each month's document is read at most once for the object's life (a
// month without one is looked up once too); a plain month has no months,
// so every series of a monthly report is empty.
class Trend {
public:
    Trend(std::string district, std::string_view period);

    // The months of a period, ascending: a year's twelve, a quarter's three
    // ("YYYYQn", n 1 to 4), a semester's six ("YYYYSn", n 1 or 2); an empty
    // list for a month and for any other code (2024q1, 2024Q5, 24Q1, "").
    static std::vector<std::string> months_of(std::string_view period);

    // The month's document, or nullptr when it has none (loaded once).
    const Json* doc(const std::string& month);

    // Labels are month_abbr of the month; a month whose document holds no
    // selected entry has its label and 0.
    // Entries whose element and category equal the key, summed.
    Series series(const Key& key);
    // Entries whose element the pattern finds anywhere, summed.
    Series series_rx(const base::Regex& rx);
    // Entries of exactly this element, every category, summed.
    Series series_element(const std::string& element);
    // Per month the largest per-element sum among the entries the pattern
    // finds (an element renamed mid-year is counted once, under whichever
    // name carries the month).
    Series series_rx_maxel(const base::Regex& rx);

    const std::string& district() const { return district_; }
    const std::vector<std::string>& months() const { return months_; }
    // The report period's code, as given.
    const std::string& period() const { return period_; }
    // How many month files have been looked up (tests).
    std::size_t lookups() const { return cache_.size(); }

    // Facility -> the first month it was closed (YYYYMM), as the district
    // profile says: from that month on it sends nothing, and no figure
    // lacks its months (closures_of, months_missing.hpp).
    const std::map<std::string, std::string>& closures() const { return closures_; }
    void set_closures(std::map<std::string, std::string> closures) { closures_ = std::move(closures); }
    // The same district over another period (the previous one, the same
    // months of an earlier year), with the same closures: a facility closed
    // before one of its months lacks none of them there either.
    Trend of_period(std::string_view period) const;

private:
    template <class Value>
    Series walk(const Value& value);

    std::map<std::string, std::optional<Json>> cache_;
    std::string district_;
    std::string period_;
    std::vector<std::string> months_;
    std::map<std::string, std::string> closures_;
};

// ---- counts at a date

// A head count, a stock, a monthly need, a balance or the active file is a
// count at a date: a period's figure is the reading of its latest month
// that records the line (a recorded 0 included: a post left empty), never
// the months' sum. Both reports take such a count through latest_recorded,
// the district from its own month documents, the region from each
// district's value in its month documents, and both say the month taken.

// A period's month documents, latest month first (months without a
// document left out).
using MonthDocs = std::vector<std::pair<std::string, const Json*>>;
struct DatedValue {
    double value = 0;
    std::string month;  // YYYYMM of the document it was read in
};
// The line `key` (element and category names) in the latest document that
// records it: in a district's document its entries' totals added, in the
// region's the value of `district` (a district file stem) in its entries;
// none when no document records it.
std::optional<DatedValue> latest_recorded(const MonthDocs& latest_first, const Key& key,
                                          const std::string* district = nullptr);
// The month a count is as of, as a sentence writes it: "Mar 2026" for
// 202603, "mars 2026" in French.
std::string month_text(std::string_view month);

// A facility that a count at a date leaves out: it recorded the count's
// lines in an earlier month of the period, but none in the month the count
// is taken at; with what its latest report of them held (its entries'
// values added) and that report's month.
// `form_came`: its monthly report of that month came all the same (a value
// on another line of the monthly forms), without the count's lines: a
// form without the line, not a form never received.
// `left_blank`: that form came with a cell of the count's lines exported
// blank (the month document's parse::BLANK_CELLS): a cell left blank,
// counted as nothing, neither of the two.
struct MissingFacility {
    std::string facility;
    double value = 0;
    std::string month;  // YYYYMM
    bool form_came = false;
    bool left_blank = false;
};
// The facilities of the documents before `as_of` (latest first, as
// latest_first holds them) that list a value in an entry `counts` finds,
// and that no such entry of `as_of`'s document lists; in the order first
// met (their latest months, latest first). Empty when `as_of` is no month
// of the list.
std::vector<MissingFacility> missing_facilities(const MonthDocs& latest_first,
                                                const std::function<bool(const Json&)>& counts,
                                                const std::string& as_of);

// ---- element matching and facility totals

// The element name without its programme numbering prefix
// ("^(RMA\d{4}|MAPE\d*|VURU|PNLT|CNLS|Cnls|CSU|GAS_PEV)[_ ]?[\d._]*\.?",
// case-sensitive), trimmed; the name itself (untrimmed) when nothing is left.
std::string label(std::string_view e);
// A name as a reader reads it: a dataset's code before it ("DS_",
// "CAMP_MILDA_", "MTN_FL_", "Cons_", "PALU_", "H_26.") dropped and its underscores made spaces
// ("DS_Cas_Syndrome_grippal": "Cas Syndrome grippal"); the name itself when
// nothing is left.
std::string readable(std::string_view name);
// The display name in the report language: French readable(label(e)),
// English labels::en(label(e), width), or, when no table holds a name with
// underscores, labels::en of its readable form. No raw key reaches a page.
std::string disp(std::string_view e, std::size_t width = 60);
// A category option as a column head shows it: its English name in an
// English report, else as DHIS2 names it, a dataset's code and underscores
// gone ("PALU_Femmes enceintes": "Femmes enceintes").
std::string shown_category(const std::string& category);

// The entries of a section: not in `used`, total not zero, element found by
// `rx`; the document's own entries, in document order. `used` is only read.
Rows section_rows(const Json& doc, const base::Regex& rx, const UsedSet& used);

// Element name -> the summed totals of its entries the pattern finds (every
// category), elements in order of first appearance.
FacilityMap element_totals(const Entries& indicators, const base::Regex& rx);
// Of a map keyed by the lines `rx` finds (element_totals'), the lines of
// the form a count is read on first (later_form_line, patterns.hpp): the
// map itself when it holds no line of that form, or the pattern gives no
// order.
FacilityMap first_form_lines(const FacilityMap& per_element, const base::Regex& rx);
// The matching element whose entries' totals sum largest (the first met on
// equal sums, zero and negative sums included); none when nothing matches.
std::optional<std::string> best_element(const Entries& indicators, const base::Regex& rx);
// The facility values of the entries with exactly this element and category.
FacilityMap facility_totals(const Entries& rows, const Key& key);
// On each entry of a later form's line of a figure two forms carry
// (read_on_two_forms), in a period's document: facility -> what it
// recorded on that entry in the months it sent no line of the form read
// first (keep_months_past_whole).
inline constexpr std::string_view LATER_FORM_ALONE_KEY = "_months_on_later_form_alone";
// The facility map of the one matching element whose facility values sum
// largest, counting only the values above zero and below SUSPECT_VALUE
// (the first to list a facility on equal sums); empty when no matching
// entry lists a facility. Entry totals play no part. A figure two forms
// carry (ANC4) is counted per facility-month instead: on the line of the
// form read first where the facility sent it, else on the later form's
// line (later_form_line, patterns.hpp).
FacilityMap facility_totals_rx(const Entries& indicators, const base::Regex& rx);
// The facilities that sent a line `rx` finds on the form read first
// (later_form_line): of a figure two forms carry, those whose figure is
// read on that form, in the months they sent it.
std::set<std::string> on_first_form(const Entries& indicators, const base::Regex& rx);
// Facility -> what it recorded on `line`, a later form's line of a figure
// two forms carry, in the months it sent no line of the first form:
// what a period's document keeps on the line's entries
// (LATER_FORM_ALONE_KEY); without it (a month's document), the line's
// values of the facilities `first_form` does not hold.
FacilityMap later_form_alone(const Entries& indicators, const std::string& line,
                             const std::set<std::string>& first_form);
// Of one month's entries of a figure two forms carry (`rx`, read_on_two_
// forms): the facilities whose figure is counted on the form read first
// (they sent a line of it) and those whose figure is counted on the later
// form (they sent its line and none of the first form's). A facility in
// neither sent the figure on no form that month.
struct FormsCounted {
    std::set<std::string> first, later;
};
FormsCounted forms_counted(const Entries& month_indicators, const base::Regex& rx);
// On each entry of a line read beside such a figure (the ANC1 lines ANC4 is
// held against), in a period's document: facility -> what it recorded on
// that entry in the months whose figure it counted on that line's form
// (keep_months_on_later_form).
inline constexpr std::string_view ON_COUNTED_FORM_KEY = "_months_figure_counted_on_form";
// Facility -> what it recorded on `line` in the facility-months whose
// figure is counted on that line's form: what a period's document keeps on
// the line's entries (ON_COUNTED_FORM_KEY); without it (a month's
// document), the line's values of the facilities `counted_here` holds
// (forms_counted's set of the line's form).
FacilityMap on_counted_form(const Entries& indicators, const std::string& line,
                            const std::set<std::string>& counted_here);
// The element facility_totals_rx counts; none when no matching entry lists
// a facility.
std::optional<std::string> counted_element(const Entries& indicators, const base::Regex& rx);
// A pattern that finds exactly this element's name.
base::Regex one_line_rx(const std::string& element);
// The line a total of `rx` is counted on (counted_element) as a pattern
// of its own, so that the months a total lacks are read on the line it
// counts, not on another form's line of the same figure; none when no
// matching entry lists a facility (read `rx` itself then). A figure two
// forms carry (read_on_two_forms) is counted on either form's line, and
// gives `rx` itself: a facility-month is missing only when it sent neither.
//
//   const std::optional<base::Regex> counted = counted_line_rx(rows, ANC_TOTAL_RX());
//   const MissingMonths gaps = missing_months(trend, counted ? *counted : ANC_TOTAL_RX());
std::optional<base::Regex> counted_line_rx(const Entries& indicators, const base::Regex& rx);
// Whether an entry of exactly this element lists a facility.
bool holds_line(const Entries& rows, const std::string& element);

// The line a figure of this period is set against other periods' figures
// on, so that every period counts the same line: the line this period
// counts (counted_element) when every other period holds it; else, of the
// pattern's lines of this period that every other period holds, the one
// counted_element picks among them; none when no line is held by all.
struct SharedLine {
    std::optional<std::string> counted;  // the line this period counts alone
    std::optional<std::string> line;     // the line counted in every period
    bool others_hold = false;            // every other period holds some line of the pattern
    // The periods are compared on another line than this period's own.
    bool other_line() const { return line && counted && *line != *counted; }
};
SharedLine shared_line(const Entries& now, const std::vector<Entries>& others, const base::Regex& rx);
// For its life, on its thread, facility_totals_rx counts the line that
// shared_line gives for the reference entries against the entries it is
// given, and gives no figure where the reference counts a line they do not
// share: a figure of another period is counted on this period's lines. The
// reference's entries stay where they are and must outlive the object.
class LinesCountedAs {
public:
    explicit LinesCountedAs(const Entries& reference);
    ~LinesCountedAs();
    LinesCountedAs(const LinesCountedAs&) = delete;
    LinesCountedAs& operator=(const LinesCountedAs&) = delete;

private:
    Entries reference_;
    const Entries* outer_;
};
// The facility values of every matching entry, whatever element or category.
FacilityMap totals_rx_all(const Entries& indicators, const base::Regex& rx);
// As totals_rx_all, over the entries whose element matches `el_rx` and whose
// category matches `cat_rx`.
FacilityMap fac_by_cat(const Entries& indicators, const base::Regex& el_rx, const base::Regex& cat_rx);
// Per facility of either map the larger reading (a missing one reads 0): the
// keys of `a` in their order, then those only in `b`.
FacilityMap fac_max(const FacilityMap& a, const FacilityMap& b);
// Cause -> summed total of the morbidity lines of one kind ("Cons", "Hospi",
// "Deces") with a total above 0: the cause as written in French, its
// English display name in English, trailing asterisks removed in both.
FacilityMap causes_en(const Entries& indicators, std::string_view kind);

// ---- facility table and data-entry suspects

struct FacilityTable {
    std::vector<std::string> lines;  // pipe table: header, separator, facilities, district total
    std::vector<Key> cols;           // the columns, largest district total first
    KeyTotals by_el;                 // district total of every key of the rows
};
// The facilities-by-indicator table of a section without a builder: the
// `max_cols` largest keys whose total is below SUSPECT_VALUE (the largest
// keys whatever their total when none is), every facility of the rows in
// code-point order (names cut to 34 characters, through cell_safe), a bold
// district-total row of the entries' own totals. Heads and words are the
// same in both languages; numbers follow fmt; a facility without a value
// for a column shows "—", a recorded 0 shows "0".
FacilityTable facility_table(const Entries& rows, std::size_t max_cols = 8);
// The entries totalling SUSPECT_VALUE or more that are neither finance lines
// nor contact fields, largest total first (stable).
Rows suspects(const Entries& indicators);

// ---- generic section narrative

// The analytic paragraph of a section without a builder, in English in both
// languages (numbers as fmt writes them): the headline (first) column's
// district total in `plabel`, the highest and lowest facility (or the one
// facility that reported it), and the change against `prev_doc` when that
// document holds the key with a non-zero total. Empty when `cols` is.
std::string narrative(const Entries& rows, const KeyTotals& by_el, const std::vector<Key>& cols,
                      const Json* prev_doc, std::string_view plabel);

// ---- coverage against population targets

// The entries of `indicators` that count toward a target of the population
// band `band`: where an entry names an age band in months (its category or
// its element), only the routine doses of the target's own band (0-11
// months for the infants and for the live births, 12-23 months for the
// children of the second year), not the doses of another age, the catch-up
// lines nor those of nomadic or vulnerable populations, as the immunisation
// report counts its routine doses. Entries that name no age band, and every
// entry for a target of no age in months, all count.
Rows target_rows(const Entries& indicators, std::string_view band);

struct CoverageItem {
    std::string label;
    double achieved = 0;  // largest per-element sum of the matching entries of target_rows (first_form_lines)
    double target = 0;    // yearly band population x months / 12
    double coverage = 0;  // 100 x achieved / target (0 when the target is 0), uncapped
    std::string line;     // the line `achieved` is counted on (the first of equal sums)
    std::string band;     // the population band of its target (target_rows)
    // `achieved` is a figure two forms carry, counted per facility-month on
    // either form's line (facility_totals_rx); `line` is then empty.
    bool on_two_forms = false;
};
// One item per row of COVERAGE_PAIRS whose band `dpop` holds with a non-zero
// value and whose pattern matches at least one entry, in table order.
// `dpop` is a band map (JSON object; null or empty gives no item).
std::vector<CoverageItem> coverage_items(const Entries& indicators, const Json& dpop, double months);
// Whether the item is a vaccine's dose total (BCG, Penta 3, MR1): section 7
// marks a dose total that counts a cell left blank, and the key tables read
// it alike; the antenatal and delivery counts name their blank cells under
// their sections and stand unmarked, there and in the key tables.
bool dose_coverage(const CoverageItem& item);

// One year of a series across years: its figure and the population it was
// counted against (the year's, before any share of the months).
struct YearFigure {
    std::string label;
    double value = 0;
    double target = 0;
    // The health areas whose facilities the year counts but whose
    // population the year's file lacks (when the caller asked for them).
    std::vector<std::string> gap;
    // The year's figure is one its own report marks to validate (its lines
    // hold what cannot be), when the caller asked: the series marks it too
    // and draws no course from it.
    bool doubtful = false;
    // The months of the year's period with no document of the district
    // (months_without_document), each a month not received from any
    // facility, and how many months the figure is counted over: with more
    // than half of them absent the figure is to validate.
    std::vector<std::string> absent;
    std::size_t months = 0;
    // What the year's total lacks, as it stands beside its figure where a
    // comparison reads it: the facility-months no form came in and the
    // cells left blank it counts as nothing (" (no form received from …;
    // cells left blank, counted as nothing: …)"); empty when the caller
    // named none.
    std::string lacking;
    bool mostly_absent() const { return months > 0 && 2 * absent.size() > months; }
};
// The years a comparison across years leaves out because their document
// counts none of its line but some of another line of the same quantity
// (`family`): their labels, oldest first.
struct YearsOnAnotherLine {
    const base::Regex* family = nullptr;
    std::vector<std::string> labels;
};
// Whether a year's own report marks the figure a series reads of it, given
// that year's document as its report reads it (keep_months_past_whole) and
// its period's code ("2024Q2"), whose months tell the cells its facilities
// left blank.
using YearDoubt = std::function<bool(const Json& year_doc, const std::string& year_period)>;
// The years of yearly_coverage with their targets, in the same order. With
// the report's band map `bands`, each year also names the areas its
// population lacks whose facilities it counts (year_population_gap); with
// `other_line`, the years left out for holding only another line of its
// family; with `doubtful`, each year is read as its own report reads it and
// is `doubtful` where that report marks its figure.
std::vector<YearFigure> yearly_coverage_rows(std::string_view district_file, const base::Regex& rx,
                                             std::string_view band, std::optional<std::string_view> period,
                                             int span = 5, const Json* bands = nullptr,
                                             YearsOnAnotherLine* other_line = nullptr,
                                             const YearDoubt& doubtful = {});
// (label, coverage %) of the same part of the year in each of the `span`
// years ending with the period's year, oldest first, usable years only. The
// year's count is the sum of facility_totals_rx over load_period_doc of
// year + suffix (target_rows of the band); its target is the band's population in that year's
// denominators file (under the document's orgunit) times the months the
// period covers over 12 (a month 1/12, a quarter 1/4, a semester 1/2, a
// year 1). Labels: "S1 2024", "Q4 2024", "Mar 2024" (French "mars 2024"), "2024". A period that
// does not begin with four digits gives an empty list.
std::vector<std::pair<std::string, double>> yearly_coverage(std::string_view district_file, const base::Regex& rx,
                                                            std::string_view band,
                                                            std::optional<std::string_view> period, int span = 5);
// The share of a year a period's target covers: months_of / 12 for a
// quarter or semester, 1/12 for a month code YYYYMM, 1 for a year and
// any other code.
double months_fraction(std::string_view period);
// Whether the period is one month: YYYYMM, its month 01 to 12.
bool is_month_code(std::string_view period);

// The months (YYYYMM) whose epidemiological weeks a quarter, semester or
// month holds (a week is the month's when its Thursday is); none for a
// year, which holds every week of the year, and for a code of no other
// kind.
std::optional<std::set<int>> kept_week_months(const std::string& period);

// ---- number formats, grades and headings

// i18n::fnum without decimals argument: "58,181", "35.3" (French with
// U+00A0 and a decimal comma). A text must hold a number.
std::string fmt(double v);
std::string fmt(std::string_view v);
// 100 x n / d with one decimal through i18n::fpct; "n/a" ("n/d") when d is
// 0 or none.
std::string pct(double n, std::optional<double> d);
// The same without decimals ("12%" for 1 of 8).
std::string share(double part, std::optional<double> whole);
// The report's note under a figure that the data cannot hold as it stands
// (a share above 100 %, more outcomes than cases): `what` names it, in the
// report language, without a closing stop. The figure itself is printed as
// computed; the note asks for it to be checked.
std::string figure_to_validate(std::string_view what);
// "{{G}}", "{{Y}}" or "{{R}}" then `text`: higher is better (G at or above
// green_at, Y at or above amber_at), or with `reverse` lower is better.
std::string grade(std::string_view text, double value, double green_at, double amber_at, bool reverse = false);
// A deviation rate (dropout, wastage): "—" when absent; otherwise the marker
// then the value as a percentage without decimals (7%, French 7 %): G for 0 to
// `good`, Y for -good to below 0 or above good to warn, R beyond.
std::string grade_dev(std::optional<double> value, double good = 10, double warn = 25);
// A deviation rate as a percentage with `decimals` (none unless told), but a
// rate below zero that would round to 0 takes the decimals that keep its
// sign: -0.34 is "-0.3%" (French "-0,3 %"), never "0%" or "-0%"; at one
// decimal -0.04 is "-0.04%", never "0.0%".
std::string deviation_text(double v, int decimals = 0);
// 100 x (a - b) / a; none when a is 0 or none.
std::optional<double> dropout(std::optional<double> a, double b);
// "## " / "### " and the heading in the report language (i18n::TT).
std::string H2(std::string_view en);
std::string H3(std::string_view en);
// The short month name of 0 to 12 in the report language (0: ""); other
// numbers throw base::ValueError.
std::string month_abbr(int m);
// A month as a sentence names it, from its month_abbr: French names it
// whole ("en date de mars", "culmine en février"), English keeps "Mar".
// Text that is not a month's abbreviation comes back unchanged.
std::string month_in_text(std::string_view abbr);
// The part of a year a period code names after its year ("Q1", "S2", "04")
// in the report language: a quarter is a "trimestre" in French ("T1"); a
// semester keeps its S; a month is named as month_in_text names it ("Apr",
// French "avril"), so that "04 2022" reads "Apr 2022".
std::string part_of_year(std::string_view part);

// ---- figure numbering

// The figures of one report: their numbers, picture paths and image lines.
// Each build draws into a folder of its own, one that no other build
// writes, clears or reads, even one of the same report running at the same
// time (the window's build and a command line's): a numbered folder
// (base::HeldFolder) under reports/figures/<district>_<period>[_fr] of the
// data home, made with its parents at construction and held while the set
// or a hold() taken from it lives. Folders of other builds that no build
// holds any longer go once a later build has written the report that
// replaces the one linking to them (clear_others). A part
// that took a number and then drew nothing gives it back (give_back, or
// n -= 1), so numbers in the prose, the image lines, the file names and
// Word's captions agree.
class Figures {
public:
    Figures(std::string_view district, std::string_view period);

    // The number of the last figure handed out (0 before the first).
    int n = 0;

    // n + 1 and the picture path dir / "figNN.png" (at least two digits).
    std::pair<int, std::filesystem::path> next_path();
    // "![Figure <n>: <caption>](<rel with forward slashes>/figNN.png)" for
    // the current n.
    std::string md(std::string_view caption) const;
    // n - 1: the last number handed out was not drawn.
    void give_back();

    // "figures" joined with the stem and the build's number, relative to
    // the reports folder.
    const std::filesystem::path& rel() const { return rel_; }
    const std::filesystem::path& dir() const { return dir_; }
    // The hold on the build's folder, for the step that renders the report
    // after the set is gone: the pictures stay the build's until it lets go.
    std::shared_ptr<const base::HeldFolder> hold() const { return held_; }
    // Removes the folders of other builds no build holds: called once this
    // build's report, which links to its own folder, is written.
    void clear_others() const { held_->clear_others(); }

private:
    std::shared_ptr<base::HeldFolder> held_;
    std::filesystem::path rel_;
    std::filesystem::path dir_;
};

// What a build of a report leaves for the step that renders it: the
// Markdown file written, the text this build wrote there (the file itself
// may by then hold another build's), and the hold on its figures folder.
struct Written {
    std::filesystem::path markdown;
    std::string text;
    std::shared_ptr<const base::HeldFolder> figures;
};

// "fig" + n zero-padded to two digits + ".png" (fig07.png, fig100.png).
std::string figure_file_name(int n);

}  // namespace corvane::legacy::halvern::report
