#pragma once
// The RH review document: one `Builder` per document turns a review's
// `Results` into report Markdown, section by section, and `write` puts the
// Markdown in the reports folder and renders it into Word (or hands the
// builder to the review deck).
//
//   auto paths = document::write(results, "fr", "", "", "docx");
//   paths.at("docx");  // .../reports/RH_DQ_Dunor_202606_fr.docx
//
// Every figure comes from the engine through the results; the document only
// chooses what to show. A blank is printed as the dash, never as 0. Every
// section appends to whatever list `lines` holds at the moment (the deck
// swaps in an empty list to capture one section). Facility and district
// names reach the Markdown only through cell_safe / line_safe.
#include <array>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/held_folder.hpp"
#include "products/rh/review.hpp"

namespace corvane::products::rh::document {

using review::Results;

inline constexpr std::string_view PREVIEW_WATERMARK =
    "TEST GENERATION: the MPDSR mapping is not yet confirmed by the DMO. Not for circulation.";
inline constexpr std::string_view PREVIEW_WATERMARK_FR =
    "GÉNÉRATION D'ESSAI : la correspondance SDMPR n'est pas encore validée par le MCD. Ne pas diffuser.";

// ---- cells -------------------------------------------------------------------

// A blank value printed.
inline constexpr std::string_view DASH = "\u2014";
inline constexpr int MAX_URGENT = 8;

// Class word -> grade marker letter / symbol; std::invalid_argument for a
// word that is no class word.
std::string_view mark(std::string_view cls);
std::string_view symbol(std::string_view cls);
// Check status -> class word, and its worst-first rank (HARD 0 … OK 4).
std::string_view status_class(engine::Status status);
int status_rank(engine::Status status);
// Class word -> rank in the action plan (red, grey, yellow, green); -1 for
// another word.
int priority_order(std::string_view cls);
// Scored check id -> "7.1" … "7.15"; empty for another id.
std::string_view check_heading(std::string_view id);
// Check ids, in catalogue order, as a sentence of the report language names
// them: three or more in a row of the catalogue as one run ("C1 to C9"),
// the families (C, M, X) apart unless `across` ("C1 to C9 and M1 to M6",
// across: "C1 to M6"); empty for no id.
std::string check_span(const std::vector<std::string_view>& ids, bool across = false);

// A coloured cell: marker, symbol (unless `symbol` is false and there is a
// text), text. Without a class: the text, or the dash.
std::string shade(std::optional<std::string_view> cls, std::string_view text = "", bool symbol = true);
// A number / a percentage in the report language; the dash for a blank
// (nullopt or NaN).
std::string num(std::optional<double> value, int dec = 0);
std::string pc(std::optional<double> value, int dec = 1);
// A count in the report's number format (31,149; French 31 149 with a
// narrow no-break space).
std::string count_text(long long n);
// A count and its word, the singular for exactly 1: "1 facility",
// "31,149 facilities".
std::string counted(long long n, std::string_view one_en, std::string_view many_en, std::string_view one_fr,
                    std::string_view many_fr);
// "Red" / "Rouge" … "Not scored" / "Non noté"; std::invalid_argument for
// "light" or another word.
std::string class_word(std::string_view cls);

// Facility results worst data quality first: scored before unscored, lowest
// score first, then the name case-folded.
std::vector<const engine::UnitResult*> worst_first(const std::vector<const engine::UnitResult*>& units);

// A facility name as sentences and cells show it: shortened, and made safe
// for one line / for one table cell.
std::string shown_name(std::string_view name);
std::string cell_name(std::string_view name);
// The mean of the scored facilities' scores to one decimal; none when no
// facility is scored.
std::optional<double> mean_score(const std::vector<engine::UnitResult>& units);

// The correction of an action key: a check's fix, a short action, an
// action sentence, else the key itself.
std::string fix(std::string_view key);

// The value of a compared line: a variable's total, or one of the sums
// "_METHOD_SUM", "_TOTAL_BIRTHS", "_MATERNAL_DEATHS", "_PERINATAL_DEATHS";
// none where a part that counts is blank.
std::optional<double> derived(const Values& totals, const variables::Rules& rules, std::string_view name);
// The short column label of a compared line.
std::string pair_short(std::string_view name);
// B - A signed ("+2", "-2", "0"), the dash when a side is blank.
std::string check_difference(std::optional<double> a, std::optional<double> b);
// The graded Result cell of a period check (none: not assessed).
std::string check_result(const engine::PeriodCheck* check);
// A check's mark in the overview matrix: marker and symbol alone.
std::string matrix_mark(const engine::PeriodCheck* check);

// A class of a rate (the engine's maternal_band, perinatal_band).
using Band = std::function<std::optional<std::string_view>(std::optional<double>, const variables::Rules&)>;
// A notification or review rate: "n/a" with no death, grey "not reported"
// for a blank rate, else the graded percentage.
std::string response_cell(std::optional<double> rate, const Band& band, std::optional<double> deaths,
                          const variables::Rules& rules);
// A period count beside its window rate: "3 (67%)".
std::string count_rate(std::optional<double> count, std::optional<double> rate, const Band& band,
                       std::optional<double> deaths, const variables::Rules& rules);
// Fresh + macerated stillbirths + early neonatal deaths; "2 + — + 1" when
// some of the three are blank.
std::string perinatal_count_cell(const Values& totals);
// "3 facilities with none of these are not in this table." (empty for 0).
std::string none_omitted(std::optional<long long> count, std::string_view one_en, std::string_view many_en,
                         std::string_view one_fr, std::string_view many_fr);

// The register code at the front of a DHIS2 element name
// ("RMA2024_3.1.1_1.1" of "RMA2024_3.1.1_1.1. Women seen"); without such a
// code, the name's first 30 characters.
std::string element_code(std::string_view name);

// One column of the data quality ranking: its header and the share it shows.
struct RankColumn {
    std::string_view en, fr;
    std::optional<double> (engine::QualityRank::*share)() const;
};

// An issue of a facility: its sentence and its action key.
using Issue = std::pair<std::string, std::string>;

// ---- the builder ---------------------------------------------------------------

using Blank = std::optional<double>;

class Builder {
public:
    Builder(const Results& results, std::string lang, std::string stem);
    // The builder reads the results it was made from: never a temporary.
    Builder(const Results&& results, std::string lang, std::string stem) = delete;
    virtual ~Builder() = default;
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    const Results& r;
    const variables::Rules& rules;
    const data::Dataset& ds;
    const std::string lang;
    const std::string stem;
    // The document's Markdown; the deck swaps in another list to capture a
    // section, so nothing may keep a reference to it across an append.
    std::vector<std::string> lines;
    const std::vector<engine::UnitResult>& units;
    std::string label;
    bool monthly = false;
    bool mpdsr_mapped = false;
    bool deaths_held = false;
    bool mpdsr_on = false;
    Values district_window;
    engine::Mpdsr district_mpdsr;
    // The scope's ratios, each over the facility-months that hold both of
    // its lines, and per ratio its two lines over those months.
    engine::Indicators district_perf;
    base::OrderedMap<engine::RatioCounts> district_counts;
    // Per ratio, the facilities that leave a month out of it.
    base::OrderedMap<std::vector<std::string>> district_left_out;
    std::vector<const engine::UnitResult*> reporting_units;
    std::vector<const engine::Outlier*> outliers;
    std::map<std::string, std::vector<const engine::Outlier*>, std::less<>> outliers_by_unit;
    // Empty on a district builder; the regional builder lists its districts,
    // which makes the coverage phrase and the mortality caption regional.
    std::vector<std::string> district_names;
    // Today's local date, as section 2 states it; the writer passes its own.
    std::function<std::tm()> clock;
    // The ranking columns of section 9, in table order.
    static const std::array<RankColumn, 7> RANK_COLUMNS;

    // ---- line primitives ----
    void add(std::initializer_list<std::string_view> given);
    void add(std::string_view line);
    void para(std::string_view text);
    void note(std::string_view text);
    void action(std::string_view text);
    void figure(std::string_view caption, const std::filesystem::path& path);
    void table(std::string_view caption, const std::vector<std::string>& header,
               const std::vector<std::vector<std::string>>& rows, const std::vector<int>& right = {},
               bool matrix = false);
    // The folder of this build's chart pictures, one of its own under the
    // figures folder (base::HeldFolder under figures/<stem>/), claimed at
    // the first call and held while the builder lives: another build of
    // the same review at the same time neither replaces nor clears them.
    std::filesystem::path figure_dir() const;
    // Once the review that links to this build's pictures is written: the
    // folders of other builds that no build holds any longer go.
    void clear_other_figures() const {
        if (figures_) figures_->clear_others();
    }

    // ---- questions ----
    // True for the regional builder (every row a district), even with no
    // district.
    virtual bool regional() const { return false; }
    const engine::Reporting* reporting(std::string_view unit) const;
    std::string month_names(const std::vector<std::string>& months) const;
    // The months a report was not submitted, as a status names them: the
    // months no form came ("Jan, Feb"), then, form by form, those in which
    // that form did not while another did ("RMA II, Mar; RMA III, Feb").
    // Over one month only the forms missing are named.
    std::string not_sent_months(const engine::Reporting& rep) const;
    // One form's months not received while another form was: "RMA III, Feb".
    std::string form_not_sent(const engine::Reporting& rep, std::size_t form) const;
    // Whether RMA II, the form of every line of this review, was not
    // received in the month while another form was.
    bool rh_form_missing(std::string_view unit, std::string_view month) const;
    std::string_view unit_class(const engine::UnitResult& unit) const;
    bool urgent(const engine::UnitResult& unit) const;
    std::string_view priority(const engine::UnitResult& unit) const;
    // The facility's flagged period checks, HARD first, each group by id.
    std::vector<std::pair<std::string_view, const engine::PeriodCheck*>> flagged(
        const engine::UnitResult& unit) const;
    // Its M4 result when the weekly report notified a death the RMA lacks.
    const engine::PeriodCheck* notified_not_on_rma(const engine::UnitResult& unit) const;
    // The sentence of a check, with its month's label over several months.
    std::string check_comment(const engine::PeriodCheck& check, std::string_view id) const;

    // ---- the outline and its sections ----
    virtual std::vector<std::string>& build();
    virtual void abbreviations();
    virtual void summary();
    virtual void method();
    virtual void performance();
    virtual void deaths();
    virtual void reporting_section();
    virtual void completeness();
    // The regional report's sections 5 and 7 (nothing in a district's).
    virtual void reports() {}
    virtual void checks_by_district() {}
    virtual void checks();
    virtual void extra_checks();
    virtual void zero_only();
    virtual void unusual();
    virtual void dq_ranking();
    virtual void conclusions();
    virtual void plan();
    virtual void overview_matrix();
    virtual std::vector<std::string> key_findings();
    // (text, who), most urgent first.
    virtual std::vector<std::pair<std::string, std::string>> urgent_items();
    // (expected, received, on time) over every facility's report rows of the
    // months, blanks adding 0, each taken to the nearest whole number.
    std::array<long long, 3> pooled_rates(const std::vector<std::string>& months) const;

    // ---- section 2 ----
    // (English, French) phrase naming the facilities covered.
    virtual std::pair<std::string, std::string> where_() const;
    // The table of checks, rules and severities, and the scoring paragraph.
    void method_checks_();
    // Whether a scored check runs: its lines are mapped (C8 also needs a
    // method line, M5 a perinatal notification or review line).
    bool check_runs_(std::string_view cid) const;
    // The scored checks some facility of the review was judged on, in
    // catalogue order: the checks a sentence names as run.
    std::vector<std::string_view> scored_checks_run() const;

    // ---- section 4 ----
    void mortality_table();
    // The value cell of a mortality ratio at scale "100,000" or "1,000".
    std::string ratio_cell_(const engine::Rate& rate, std::string_view scale) const;
    // The paragraph saying where each death count comes from.
    std::string death_sources_(const engine::Mpdsr& mp, const Values& totals) const;
    void facility_deaths();

    // ---- section 6 ----
    // The required, mapped lines in variable order, those absent from the
    // form included.
    std::vector<std::string> required_lines() const;
    // One grid cell: tick, dash or filled/total months.
    std::string filled_mark(const engine::UnitResult& unit, std::string_view name) const;

    // ---- section 8 ----
    // How many of the facilities that reported had the history the outlier
    // test needs, and how many reported.
    std::pair<std::size_t, std::size_t> outlier_coverage() const;
    // The paragraphs saying that the outlier test could not run for some or
    // all of the facilities that reported: how many were tested, why the
    // others were not and which months to fetch. Empty when every facility
    // that reported was tested.
    std::vector<std::string> outliers_not_assessed() const;
    // The sentence for no outlier found: the plain one when every facility
    // that reported was tested, one naming how many were tested when only
    // some were, empty when none was.
    std::string no_outlier_sentence() const;

    // ---- section 9 ----
    // The rows to rank (names shortened for display) and the word heading
    // the name column.
    virtual std::pair<std::vector<engine::QualityRank>, std::string> quality_rows() const;
    // The note under the ranking table, naming what its columns measure.
    std::string rank_note(const std::vector<const RankColumn*>& columns) const;

    // The running-text label of a review variable.
    std::string var_label(std::string_view name) const;
    // No figure at all in the period (status no_data, every total blank or 0).
    bool sent_nothing(const engine::UnitResult& unit) const;
    // A weekly death notification in the period (no monthly report needed).
    bool notified_weekly(const engine::UnitResult& unit) const;
    // The facility's reports over the period: a status cell naming the
    // months at fault, a symbol alone, a one-word cell.
    std::string report_status(std::string_view unit) const;
    std::string rep_symbol(std::string_view unit) const;
    std::string rep_cell(std::string_view unit) const;

    // The facilities in the order of their actions: urgent first, then by
    // priority class (red, grey, yellow, green), score (none as 0) and the
    // name case-folded.
    std::vector<const engine::UnitResult*> plan_order() const;

    // ---- issues of one facility ----
    std::vector<Issue> issues(const engine::UnitResult& u) const;
    std::vector<Issue> issues_for_month(const engine::UnitResult& u, const std::string& month) const;
    std::string check_sentence(std::string_view cid, const engine::Check& check) const;
    // The required lines left blank ("ANC4 2/6, FP methods 9/15" with
    // `months`), and a month's blank-lines sentence.
    std::string blank_list(const engine::UnitResult& unit, bool months) const;
    std::string blank_issue(const std::vector<std::string>& missing) const;
    // The months on which an incomplete maternal death is raised.
    std::set<std::string> mpdsr_action_months(const engine::UnitResult& u) const;

    // ---- tiles ----
    std::string tile(std::optional<std::string_view> cls, std::string_view value, std::string_view label) const;
    std::vector<std::string> indicator_tiles() const;
    // Whether the district's (the region's) figure of `key` includes facility
    // values called impossible, which section 1 marks ‡ as section 3 does;
    // and the notes naming them for the figures section 1 prints.
    bool built_on_impossible(std::string_view key) const;
    std::vector<std::string> summary_built_on_notes() const;
    std::vector<std::string> closing_tiles() const;

private:
    mutable std::unique_ptr<base::HeldFolder> figures_;

protected:
    // The document's title line (both builders share it).
    void title_line();
    Values district_window_() const;
    std::size_t fp_required_() const;
};

// ---- the writer ------------------------------------------------------------------

// What the writer takes from outside: the local time (HHMM of a deck retry,
// the cover's date) and the deck writer (builder, target, language,
// watermark) -> {"pptx", "slides"}; without one, the review deck.
struct WriteHooks {
    using Deck = std::function<std::map<std::string, std::string>(Builder&, const std::filesystem::path&,
                                                                  std::string_view, std::string_view)>;
    std::function<std::tm()> clock;
    Deck deck;
};

// "RH_DQ_" + scope (spaces to "_", characters no file name may hold to "_")
// + "_" + period + "_" + lang + suffix.
std::string stem(std::string_view scope, std::string_view period, std::string_view lang, std::string_view suffix);
// The builder of the results' scope (the regional one for "REGION"). The
// results must outlive it.
std::unique_ptr<Builder> make_builder(const Results& results, std::string_view lang, std::string stem);
// The cover's four detail rows, in the report language already set.
std::vector<std::pair<std::string, std::string>> cover_details(const Results& results, std::string_view lang,
                                                               const std::tm& now);

// Writes <stem>.md in the reports folder, then the Word document beside it
// (or, for fmt "pptx", the deck: once more as <stem>_HHMM.pptx when the
// target is locked). Returns {"markdown", "docx"} or {"markdown", "docx"
// (empty), "pptx", "slides"}. Errors of the sections reach the caller before
// any file is written; a Word document that cannot be saved ends with the
// renderer's error, the Markdown staying.
std::map<std::string, std::string> write(const Results& results, std::string_view lang = "en",
                                         std::string_view watermark = "", std::string_view suffix = "",
                                         std::string_view fmt = "docx", const WriteHooks& hooks = {});

}  // namespace corvane::products::rh::document
