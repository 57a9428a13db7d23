#pragma once
// What the immunisation (EPI) report build needs beside its sections: the
// refusal of a period with months that carry no data, the same period of
// earlier years for the sections that compare years, the note under the
// report's title, and the form of the scope in the output file names.
//
//   report_context::Memo memo(cache);
//   const auto history = epi_report::build_history(memo, "Dunor", "2026Q1");
//   // {"2025Q1": ..., "2026Q1": ...}, or empty when fewer than two carry data
//   epi_report::_slug("Nord-Est Ville");  // "Nord_Est_Ville"
//
// And the build itself: one report for one scope and period, the Markdown
// first, then the Word document and the performance deck as asked.
//
//   const auto built = epi_report::generate("Dunor", "202601", "en", "cis", false, {"docx"});
//   // built.markdown: <REPORTS>/LM_EPI_Dunor_202601_cis_en.md, built.docx beside it
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/ordered_map.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"

namespace corvane::legacy::epi_report::epi_report {

// How many preceding years of the same period a history tries.
inline constexpr int HISTORY_YEARS = 4;

// The refusal of a report whose period has months without data. Not a
// ValueError: a handler of bad input does not catch it. `months` is the list
// it was made with: a bare month code (YYYYMM) is a month without data, a
// district name, a blank and a month code a district that did not report
// that month. Its message is English whatever the report language.
class MissingMonths : public std::runtime_error {
public:
    explicit MissingMonths(std::vector<std::string> months);

    std::vector<std::string> months;
};

// Period code -> the scope's model for that period, oldest first.
using History = base::OrderedMap<const epi_data::Model*>;

// The same period in each of the HISTORY_YEARS preceding years and the
// period itself, each kept when at least one of its months carries data
// for the scope, oldest first, keyed by the candidate's code (the period
// exactly as given). Empty unless two or more are kept. The models are the
// memo's, built once per build; a period that cannot be shifted or a model
// build that fails reaches the caller.
History build_history(report_context::Memo& memo, std::string_view scope, std::string_view period);

// The lines under the report's title, in the report language: the
// generation line, the note that another year's CIS population stands in
// (when it does) and the prorating note (for more than one month), each
// followed by an empty line. `source` is the run's denominator source key;
// any key but the microplan's is named as the CIS population dataset.
std::vector<std::string> _preamble(const report_context::Context& ctx, std::string_view source);

// The scope as the output file names carry it: every blank and every
// hyphen an underscore, nothing else changed.
std::string _slug(std::string_view scope);

// ---------------------------------------------------------------------------
// The build

// What one build wrote, with a short summary of the run, in this order.
struct Generated {
    std::string markdown;               // the Markdown file's path
    std::optional<std::string> docx;    // the Word document's path, when asked for
    std::optional<std::string> pptx;    // the deck's path, when asked for
    int slides = 0;                     // the deck's slides, 0 without a deck
    int deck_charts = 0;                // the deck's native charts, 0 without a deck
    int figures = 0;                    // figure pictures drawn in this run
    std::string scope;                  // as requested
    std::string period;
    std::string source;
    std::string lang;
    bool draft = false;                 // the documents carry a draft note
    bool fixture = false;               // the cache is self-test fixture data
    std::string population_year_substituted;  // the year whose population stood in, or ""
    // Why the list of the cells that held no number beside the cache could
    // not be read (the build went on without those cells), or "".
    std::string unread_why;
    std::vector<std::string> months_absent;   // YYYYMM codes without data
    std::vector<std::string> district_months_absent;  // "<district> <YYYYMM>", the model's order
    int findings = 0;                   // findings items of the run
    int areas = 0;                      // health areas with doses
    int facilities = 0;                 // facilities with doses
};

// The renderings generate makes besides the Markdown when not told.
inline const std::vector<std::string> DEFAULT_OUTPUTS{"docx", "pptx"};

// Where the time of one build went (a benchmark reads it; the build does
// not need it).
struct Timings {
    double load_seconds = 0;    // reading the parsed cache
    double model_seconds = 0;   // every model the build's memo made: the run's, its history's, the sections'
    double total_seconds = 0;   // the whole call
    int models_built = 0;       // models the build's memo made
};

// Builds one immunisation report of `scope` (a district name, or REGION in
// any letter case) for `period` in `lang`, its denominators from `source`
// ("microplan" or "cis"): the Markdown file <REPORTS>/<stem>.md, then, as
// `outputs` holds "docx" and "pptx", the Word document beside it and the
// deck <REPORTS>/<stem>.pptx, each only after the one before succeeded. The
// stem is LM_EPI_<scope>_<period>_<source>_<lang> (FIXTURE_ in front for
// self-test data), each piece safe as a file name.
//
// Refuses, before any report file is written or the figure folder is
// touched: no imported data (ingest_epi::NoDataImported), a period no month
// of which carries data (base::ValueError, also for a draft), and months or
// district-months without data (MissingMonths) unless `allow_draft`, which
// then builds a draft marked as one on the document and on the deck. Any
// other error reaches the caller unchanged, a locked target as
// office::FileLockedError; files already written stay.
//
// Sets the EPI report language (not restored). One build at a time in a
// process.
Generated generate(std::string_view scope, std::string_view period, std::string_view lang = "en",
                   std::string_view source = targets::MICROPLAN, bool allow_draft = false,
                   const std::vector<std::string>& outputs = DEFAULT_OUTPUTS);

// The same build over a cache already loaded (`parsed`, which the build's
// models then index); `timings`, when given, is filled as the build goes.
Generated generate(std::shared_ptr<ingest_epi::Cache> parsed, std::string_view scope, std::string_view period,
                   std::string_view lang = "en", std::string_view source = targets::MICROPLAN,
                   bool allow_draft = false, const std::vector<std::string>& outputs = DEFAULT_OUTPUTS,
                   Timings* timings = nullptr);

// ---- the steps, for the tests

// The output stem: LM_EPI_ + _slug(scope) + "_" + period + "_" + source +
// "_" + lang, FIXTURE_ in front for self-test data; every piece through
// base::safe_file_part, so no value reaches another folder.
std::string _stem(std::string_view scope, std::string_view period, std::string_view source, std::string_view lang,
                  bool fixture);
// The note that marks a build over missing months (each named by its
// label in `lang`) or, when no month is missing, over missing
// district-months (six named, then how many more) as a draft; none when
// nothing is missing. Without `allow_draft`, MissingMonths with the month
// codes, or with "<district> <YYYYMM>" per pair, instead.
std::optional<std::string> _draft_note(const epi_data::Model& model, std::string_view lang, bool allow_draft);
// The regional canvas with `ranking` before its first line that starts
// with "## 7." (at its end when none does).
std::vector<std::string> _with_ranking(std::vector<std::string> canvas, std::vector<std::string> ranking);

}  // namespace corvane::legacy::epi_report::epi_report
