#pragma once
// The EPI fetch pages: the script that fetches one scope and period of
// immunisation data inside the user's logged-in DHIS2 tab, and its
// instructions page, which carries the script as a bookmark link and says
// how many requests and files the run makes.
//
//   const auto page = epi_fetch::build_page("REGION", "2026Q1");  // fetch_EPI_REGION_2026Q1.{js,html}
//
// The program never talks to DHIS2: the script does, with the tab's own
// session. Templates are filled in one pass (base::fill): a value inserted
// is never searched for tokens again, so an org-unit name that reads like a
// token stays as it is. A value bound for a script is JSON (ASCII, \u
// escapes), a value bound for a page HTML-escaped. The script is written
// before its page; nothing is caught, and a file written stays.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/template_fill.hpp"

namespace corvane::legacy::epi_report::epi_fetch {

// Org-unit ids and names in a fixed order (id -> name).
using Names = std::vector<std::pair<std::string, std::string>>;
// The districts a regional run is narrowed to; none (or empty) for all.
using Only = std::optional<std::vector<std::string>>;

// Org units gathered into one downloaded file; the script's batch loop
// holds the same number.
inline constexpr int BATCH_DISTRICTS = 5;

// The org units a run fetches, and the health areas each one is split into
// when a district-wide request fails.
struct Targets {
    Names ou;                                          // district id -> name, fetch order
    std::vector<std::pair<std::string, Names>> areas;  // one entry per ou, same order: area id -> name

    bool operator==(const Targets&) const = default;
};

// ------------------------------------------------------------ targets and counts
//
// Each reads the configuration afresh and keeps nothing.

// REGION (in any case, not trimmed) is every district of the configuration,
// or those `only` names (matched case-folded, configuration order, each
// once); any other scope is the one district whose name it is in any case
// (`only` ignored). base::ValueError "Unknown district: <scope>" for a scope
// that names none, "unknown district(s): ['a', 'b']" (case-folded, sorted)
// for names of `only` the configuration lacks.
Targets targets(std::string_view scope, const Only& only = std::nullopt);
// Files the run hands to the browser: one per batch of BATCH_DISTRICTS
// districts, the rates file, and the population file when asked for. The
// period is not read.
int download_count(std::string_view scope, std::string_view period, bool population = false,
                   const Only& only = std::nullopt);
// Requests the run makes: two dataset groups per district and month, the
// one rates request, and one population request per district when asked
// for. The targets are resolved before the period is read, so a scope error
// comes first.
int request_count(std::string_view scope, std::string_view period, bool population = false,
                  const Only& only = std::nullopt);

// ------------------------------------------------------------ the script

// The UIDs of the catalogue's elements the EPI report reads, in code-point
// order: the rows the script keeps.
std::vector<std::string> keep_list();
// The reporting-rate items: "<dataset>.<metric>" for each rate dataset and
// metric, joined by ";".
std::string rate_items();
// The label of a run's downloads: the scope key, with "_resume" after it
// for a regional run narrowed by a non-empty `only`.
std::string run_label(std::string_view scope, const Only& only = std::nullopt);

// What one run writes into the script.
struct ScriptRun {
    std::string label;                // SCOPE, in every download name
    std::string period;               // PERIOD, as the caller wrote it
    std::vector<std::string> months;  // YYYYMM, in order
    std::string pop_year;             // the population fetch's year
    Targets targets;
    bool population = false;
    // The units whose reporting rates the run asks for, when not the
    // targets' own: a resumed regional run asks for every district's, since
    // the run it resumes loses its one rates request with the session
    // whichever districts it names.
    std::optional<Names> rate_units;
};
// The run of one scope and period, resolved from the configuration (the
// period's errors first, then the targets').
ScriptRun script_run(std::string_view scope, std::string_view period, bool population = false,
                     const Only& only = std::nullopt);

// The fetch template's tokens and their values: the run's, the fixed
// queries and keep list, the DHIS2 host's name, and `chooser` in the
// chooser slot (empty for a fixed run).
base::Tokens script_tokens(const ScriptRun& run, std::string_view chooser = {});
// The fetch template filled in one pass from script_tokens; `chooser` is
// inserted whole and never searched for tokens. std::logic_error "fetch
// template left unsubstituted tokens: ['__X__']" when a token still stands
// in the template's own text.
std::string fill_script(const ScriptRun& run, std::string_view chooser = {});

// The fetch-script folder's name of a run's script: fetch_EPI_<scope
// key>_<period>.js (the scope key through the file-name sanitiser).
std::string script_file_name(std::string_view scope, std::string_view period);

// Writes the fixed-run script into the fetch-script folder (made with the
// other EPI folders) and returns its path; an existing file is replaced.
// Nothing is written when the period, the scope, `only` or the catalogue is
// refused.
std::filesystem::path build_script(std::string_view scope, std::string_view period, bool population = false,
                                   const Only& only = std::nullopt);

// ------------------------------------------------------------ the page

// "the whole region" for REGION in any case, else the scope as written.
std::string scope_label(std::string_view scope);
// The instructions page of a run, its link `href` (the script's bookmark).
std::string page_text(std::string_view scope, std::string_view period, bool population, const Only& only,
                      std::string_view href);
// Writes the script (build_script), then beside it the page (.html), and
// returns the page's path. The script stays when the page fails.
std::filesystem::path build_page(std::string_view scope, std::string_view period, bool population = false,
                                 const Only& only = std::nullopt);

// The text files as the platform's text mode writes them (CR LF on
// Windows), UTF-8 without a byte-order mark, replacing a file there.
void write_text_file(const std::filesystem::path& path, std::string_view text);

}  // namespace corvane::legacy::epi_report::epi_fetch
