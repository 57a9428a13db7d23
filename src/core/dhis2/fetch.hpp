#pragma once
// The one-run fetch: the plan of one fixed run (a scope and a period), the
// bookmark script that fetches it inside the user's logged-in DHIS2 tab,
// its help page, and the lookups the bookmark builders share.
//
//   auto page = fetch::write_page("REGION", "2026Q1");  // fetch_REGION_2026Q1.{js,html}
//
// The program never talks to DHIS2 itself: the script does, with the tab's
// own session. Templates are filled in one pass (base::fill): a value inserted is
// never searched for tokens again, so a DHIS2 name that reads like a token
// stays as it is. Every text bound for a page is HTML-escaped.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/template_fill.hpp"
#include "core/dhis2/fetch_all.hpp"

namespace corvane::core::dhis2::fetch {

// Pairs in a fixed order (an ordered map of ids to names).
using Names = std::vector<std::pair<std::string, std::string>>;

// Districts fetched together and written as one file.
inline constexpr int BATCH_DISTRICTS = 5;

// One fixed run, worked out once.
struct Plan {
    std::string scope;                 // as passed
    std::string period;                // as passed
    std::vector<std::string> months;   // YYYYMM, calendar order
    std::vector<std::string> weeks;    // the weeks of each month in turn (repeats kept)
    Names ou;                          // district UID -> district name, fetch order
    std::vector<std::pair<std::string, Names>> areas;  // district UID -> its health areas
    std::vector<std::string> keep;     // element UIDs some definition reads, code-point order
    bool want_gas = false;
    bool want_population = false;
    std::string label;                 // names the run's script, page and files
    bool want_weekly = false;

    int batches() const;
    int downloads() const;
    int requests() const;
};

// Works out one run. base::ValueError for a bad period (the period rules'
// message), "Unknown district: <scope>" for a district scope that names no
// district, "Unknown district(s): ['a', 'b']" for names of `only` (a
// regional run) that name none. A non-empty `only` narrows a regional run
// and labels it "<scope>_resume".
Plan plan(std::string_view scope, std::string_view period,
          const std::optional<std::vector<std::string>>& only = std::nullopt, bool population = false);

// The health areas (level 4) under a district UID: UID -> the health-area
// name, or the unit's name when it has none; empty for an unknown id.
Names areas_of(std::string_view district_id);
// The element UIDs of a dataset in the shipped bundle (read afresh).
std::set<std::string> dataset_elements(std::string_view dataset_id);
// The elements of the immunisation-management dataset, and of the weekly
// MAPE form.
std::set<std::string> gas_elements();
std::set<std::string> weekly_elements();
// The reporting-rate items of datasets: "<uid>.<metric>" for every metric,
// joined by ";".
std::string rate_dx(const std::vector<std::string_view>& datasets);

// The query of datasets: "dataSet=<uid>" for each, joined by "&".
std::string dataset_query(const std::vector<std::string_view>& datasets);

// The scope as the fixed-run page writes it into file names: every blank,
// then every hyphen, becomes "_"; nothing else changes (no trimming, case
// kept). "Barrow-Fen" gives "Barrow_Fen".
std::string scope_key(std::string_view scope);

// ------------------------------------------------------------ scripts

// A script as a javascript: bookmark: full-line // comments dropped, the
// rest joined by line feeds and percent-encoded (only letters, digits and
// _ . - ~ stay).
std::string bookmarklet_href(std::string_view script);

// Tokens and their values, in order; the scripts and pages are filled by
// base::fill (base/template_fill.hpp).
using Tokens = base::Tokens;

// The nine tokens the one-run and chooser scripts share.
Tokens common_tokens(const std::vector<std::string>& keep, bool want_gas, bool want_weekly);

// The CSV record reading of every script that filters an export by its
// rows (so that a kept row is kept whole, a comment's line breaks with it):
// the token __CSV_RECORDS__, which stands on a line of its own in such a
// template, and the script text that takes its place.
Tokens::value_type csv_records_token();

// HTML text escaping for the pages: & < > " ' as character references.
std::string html_escape(std::string_view text);

// The host of the DHIS2 address (DHIS_HOST without its scheme and path).
std::string dhis_host_name();

// The one-run script of a plan, ending with one line feed.
std::string build_script(const Plan& run);

// Writes fetch_<label>_<period>.js and .html into the fetch-scripts folder
// (made when missing) and returns the page. A refused plan throws before
// anything is written.
std::filesystem::path write_page(std::string_view scope, std::string_view period,
                                 const std::optional<std::vector<std::string>>& only = std::nullopt,
                                 bool population = false);

// The one bookmark for every report (fetch_any.js/.html), with the products'
// rules for what they read by name; returns the page.
std::filesystem::path write_universal_page(const fetch_all::NameRules& reads);

// The chooser bookmark: the one-run script with a dialog that asks for the
// scope and the period on every click; it carries every district, its
// health areas and the keep list. Ends with one line feed.
std::string build_universal_script();
// Writes the chooser as fetch_any.js and fetch_any.html (replacing the
// fetch-all pair, which write_universal_page writes back) and returns the
// page.
std::filesystem::path write_scope_page();

// The fetch builder's command line (arguments after the program name), the
// products' rules for the one bookmark handed in; returns the exit status.
int main(const std::vector<std::string>& args, const fetch_all::NameRules& reads);

namespace detail {
// The DHIS2 address the pages show; a test may put another in its place
// (empty restores the setting).
void set_dhis_host(std::optional<std::string> host);
const std::string& dhis_host();
}  // namespace detail

}  // namespace corvane::core::dhis2::fetch
