/*
 * Turns a scope and a period into a fetch script and its page, both written to the fetch-script
 * folder. Control runs from build_page to build_script, which resolves a ScriptRun, turns it into
 * tokens, fills the script template and writes the file; build_page then reads that file back to
 * make the bookmark link. The run's org units and the counts printed on the page come from
 * targets(), so script and page agree as long as the configuration stays the same between calls.
 * No result is kept from one call to the next.
 */
#include "legacy/epi_report/fetch/pages.hpp"

#include <algorithm>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "base/file_names.hpp"
#include "base/files.hpp"
#include "base/json_write.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/fetch.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/import/ingest.hpp"

namespace corvane::embedded {
// A const at namespace scope has internal linkage by default; `extern` makes these two names refer
// to definitions in another translation unit.
extern const std::string_view EPI_FETCH_JS;
extern const std::string_view EPI_FETCH_HTML;
}  // namespace corvane::embedded

namespace corvane::legacy::epi_report::epi_fetch {

namespace fs = std::filesystem;
namespace fetch = core::dhis2::fetch;
using json = nlohmann::ordered_json;

namespace {

// Has to stay in upper case, because fetch_is_region compares it with the upper-cased scope.
constexpr std::string_view FETCH_REGION = "REGION";

bool fetch_is_region(std::string_view scope) { return base::to_upper(scope) == FETCH_REGION; }

// The selection, the "_resume" label and the rate units share this test, so an empty list is a
// full run for each of them.
bool fetch_narrows(const Only& only) { return only && !only->empty(); }

// ordered_json keeps insertion order, so the fetch order survives into the script. An id met twice
// would keep its first place and take the later name.
json epi_fetch_names_json(const Names& names) {
    json out = json::object();
    for (const auto& [id, name] : names) out[id] = name;
    return out;
}

// The views borrow the characters behind `uids` and must not outlive them.
template <class Uids>
std::vector<std::string_view> epi_fetch_uids(const Uids& uids) {
    return {uids.begin(), uids.end()};
}

// The (name, id) pairs a run selects, in configuration order.
std::vector<std::pair<std::string, std::string>> fetch_selected_districts(std::string_view scope, const Only& only) {
    std::vector<std::pair<std::string, std::string>> out;
    if (fetch_is_region(scope)) {
        const auto districts = epi_config::districts();
        if (!fetch_narrows(only)) {
            for (const auto& [name, id] : districts) out.emplace_back(name, id);
            return out;
        }
        // Folding into a set merges names that differ only in case: {"b", "A", "a"} becomes {"a",
        // "b"}. It also sorts them, which gives the error message its order.
        std::set<std::string> wanted;
        for (const auto& name : *only) wanted.insert(base::casefold(name));
        std::set<std::string> known;
        for (const auto& [name, id] : districts) known.insert(base::casefold(name));
        std::vector<std::string> unknown;  // std::set keeps UTF-8 in code-point order
        for (const auto& name : wanted)
            if (!known.count(name)) unknown.push_back(name);
        // The unknown names are gathered before anything is selected, so one error lists them
        // together and a partly valid list never yields a smaller run.
        if (!unknown.empty()) {
            std::string shown = "[";
            for (std::size_t i = 0; i < unknown.size(); ++i) shown += (i ? ", " : "") + base::quote_text(unknown[i]);
            throw base::ValueError("unknown district(s): " + shown + "]");
        }
        for (const auto& [name, id] : districts)
            if (wanted.count(base::casefold(name))) out.emplace_back(name, id);
        return out;
    }
    // A single scope is looked up in orgunits(), not in the districts() list used for the region,
    // and the first match ends the search.
    const std::string folded = base::casefold(scope);
    for (const auto& [name, id] : epi_config::orgunits()) {
        if (base::casefold(name) == folded) {
            out.emplace_back(name, id);
            return out;
        }
    }
    throw base::ValueError("Unknown district: " + std::string(scope));
}

}  // namespace

// ------------------------------------------------------------ targets and counts

Targets targets(std::string_view scope, const Only& only) {
    Targets out;
    // The configuration pairs run name to id and are turned round here to id to name. A district
    // without health areas still gets an entry with an empty list, which keeps `areas` in step
    // with `ou`.
    for (const auto& [name, id] : fetch_selected_districts(scope, only)) {
        out.ou.emplace_back(id, name);
        Names areas;
        for (const auto& [area, area_id] : epi_config::health_areas_of(id)) areas.emplace_back(area_id, area);
        out.areas.emplace_back(id, std::move(areas));
    }
    return out;
}

int download_count(std::string_view scope, std::string_view /*period*/, bool population, const Only& only) {
    const int n = static_cast<int>(targets(scope, only).ou.size());
    // Integer division rounded up: 12 districts give (12 + 4) / 5 = 3 batches, 10 give 14 / 5 = 2.
    // With the rates file, 12 districts make 4 downloads, or 5 with population.
    const int batches = (n + BATCH_DISTRICTS - 1) / BATCH_DISTRICTS;
    return batches + 1 + (population ? 1 : 0);
}

// Three districts over three months give 3 * 3 * 2 + 1 = 19 requests, or 22 with population. No
// term covers the requests for single health areas, so the figure holds for a run in which no
// district has to be split.
int request_count(std::string_view scope, std::string_view period, bool population, const Only& only) {
    const int n = static_cast<int>(targets(scope, only).ou.size());
    const int m = static_cast<int>(periods::months_for(period).size());
    // Two dataset groups a district and month (activity reports, then
    // vaccine management) and the one rates request for the whole run.
    return n * m * 2 + 1 + (population ? n : 0);
}

// ------------------------------------------------------------ the script

std::vector<std::string> keep_list() {
    std::vector<std::string> out;
    for (const auto& [id, name] : ingest_epi::metadata().elements)
        if (ingest_epi::is_readable(name)) out.push_back(id);
    std::sort(out.begin(), out.end());  // byte order is code-point order in UTF-8
    return out;
}

std::string rate_items() { return fetch::rate_dx(epi_fetch_uids(epi_config::RATE_DATASETS)); }

// Both tests are needed: `only` has no effect on a single district, so it must not change that
// district's label either.
std::string run_label(std::string_view scope, const Only& only) {
    return fetch::scope_key(scope) + (fetch_is_region(scope) && fetch_narrows(only) ? "_resume" : "");
}

ScriptRun script_run(std::string_view scope, std::string_view period, bool population, const Only& only) {
    ScriptRun run;
    run.months = periods::months_for(period);
    run.targets = targets(scope, only);
    run.label = run_label(scope, only);
    run.period = std::string(period);
    run.pop_year = periods::year_of(period);
    run.population = population;
    // Calls targets() without `only`, so a region of 12 districts narrowed to 2 fetches data for 2
    // and rates for 12. In other runs the field stays unset and script_tokens writes null for it.
    if (fetch_is_region(scope) && fetch_narrows(only)) run.rate_units = targets(scope).ou;
    return run;
}

// Values go in as JSON text, which already carries its own quotes, so the template needs none
// around a token. `chooser` is the exception: it is inserted raw and must be valid script where it
// lands. The areas form a nested object, district id to area id to name.
base::Tokens script_tokens(const ScriptRun& run, std::string_view chooser) {
    json areas = json::object();
    for (const auto& [id, names] : run.targets.areas) areas[id] = epi_fetch_names_json(names);
    return {
        {"__CHOOSE__", std::string(chooser)},
        {"__KEEP__", base::json_line(json(keep_list()))},
        {"__SCOPE__", base::json_line(run.label)},
        {"__PERIOD__", base::json_line(run.period)},
        {"__MONTHS__", base::json_line(json(run.months))},
        {"__POP_YEAR__", base::json_line(run.pop_year)},
        {"__OU__", base::json_line(epi_fetch_names_json(run.targets.ou))},
        {"__AREAS__", base::json_line(areas)},
        {"__RMA_Q__", base::json_line(fetch::dataset_query(epi_fetch_uids(epi_config::RMA_DATASETS)))},
        {"__GAS_Q__", base::json_line(fetch::dataset_query(epi_fetch_uids(epi_config::GAS_DATASETS)))},
        {"__POP_Q__", base::json_line("dataSet=" + std::string(epi_config::dataset_uid("population")))},
        {"__RATE_DX__", base::json_line(rate_items())},
        {"__RATE_OU__", run.rate_units ? base::json_line(epi_fetch_names_json(*run.rate_units)) : "null"},
        {"__WANT_POPULATION__", run.population ? "true" : "false"},
        {"__HOST__", base::json_line(fetch::dhis_host_name())},
        // The record reader of the core fetch scripts: one reading of
        // DHIS2's CSV for every script.
        fetch::csv_records_token(),
    };
}

std::string fill_script(const ScriptRun& run, std::string_view chooser) {
    try {
        // script_tokens runs inside the try as well, so a logic_error raised while the values are
        // built gets the same "fetch " prefix. The type thrown on is plain std::logic_error, even
        // if a derived one was caught.
        return base::fill(embedded::EPI_FETCH_JS, script_tokens(run, chooser));
    } catch (const std::logic_error& e) {
        throw std::logic_error("fetch " + std::string(e.what()));
    }
}

// Neither `only` nor the population choice is part of the name, so a narrowed run replaces the
// script and page of the full run for the same scope and period. The extension is added after the
// sanitiser has run.
std::string script_file_name(std::string_view scope, std::string_view period) {
    return base::safe_file_part("fetch_EPI_" + fetch::scope_key(scope) + "_" + std::string(period)) + ".js";
}

fs::path build_script(std::string_view scope, std::string_view period, bool population, const Only& only) {
    // Comes before the run is resolved, so a refused scope or period can still leave newly made
    // folders behind, but no script.
    epi_config::ensure_dirs();
    const ScriptRun run = script_run(scope, period, population, only);
    // The whole text is built in memory before the write, so a failure while filling leaves an
    // earlier script as it was. Stripping first makes the file end in exactly one line break.
    const std::string script = base::strip(fill_script(run)) + "\n";
    const fs::path file = epi_config::folders().FETCH_SCRIPTS / base::path_from(script_file_name(scope, period));
    write_text_file(file, script);
    return file;
}

// ------------------------------------------------------------ the page

std::string scope_label(std::string_view scope) {
    return fetch_is_region(scope) ? "the whole region" : std::string(scope);
}

// `href` is inserted as given, while scope, period and host are escaped here, so the caller must
// pass a link already fit for HTML.
std::string page_text(std::string_view scope, std::string_view period, bool population, const Only& only,
                      std::string_view href) {
    const std::size_t units = targets(scope, only).ou.size();
    return base::fill(embedded::EPI_FETCH_HTML,
                      {
                          {"__SCOPE__", fetch::html_escape(scope_label(scope))},
                          {"__PERIOD__", fetch::html_escape(period)},
                          {"__HREF__", std::string(href)},
                          {"__HOST__", fetch::html_escape(fetch::detail::dhis_host())},
                          {"__REQUESTS__", std::to_string(request_count(scope, period, population, only))},
                          {"__FILES__", std::to_string(download_count(scope, period, population, only))},
                          {"__UNITS__", std::to_string(units)},
                      });
}

fs::path build_page(std::string_view scope, std::string_view period, bool population, const Only& only) {
    // Has to come first: the link is made from the file on disk, including the line ends
    // write_text_file gave it.
    const fs::path script = build_script(scope, period, population, only);
    // The link carries the script exactly as stored.
    const std::string href = fetch::bookmarklet_href(base::read_file(script));
    fs::path page = script;
    // Only the final ".js" is replaced, so page and script share one stem.
    page.replace_extension(".html");
    write_text_file(page, page_text(scope, period, population, only, href));
    return page;
}

void write_text_file(const fs::path& path, std::string_view text) {
    base::write_file_atomic(path, base::text_file_line_ends(text));
}

}  // namespace corvane::legacy::epi_report::epi_fetch
