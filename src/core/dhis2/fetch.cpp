/*
 * Turns a scope and a period into a bookmarklet script and an HTML page that carries it. plan()
 * resolves the districts, months, weeks, health areas and element ids once; build_script() writes
 * them into the JavaScript template as JSON literals, and write_page() encodes that script into a
 * link and stores both files. main() is the command line on top, which falls back to the universal
 * page when no scope is given. The host override is shared state read while the texts are built,
 * so set_dhis_host() has to be called before them.
 */
#include "core/dhis2/fetch.hpp"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/json_write.hpp"
#include "base/template_fill.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/fetch_all.hpp"
#include "core/dhis2/metadata.hpp"
#include "core/dhis2/reference.hpp"
#include "core/indicators/registry.hpp"
#include "core/paths.hpp"
#include "core/periods.hpp"

namespace corvane::embedded {
extern const std::string_view FETCH_ONE_JS;
extern const std::string_view FETCH_ONE_HTML;
extern const std::string_view CSV_RECORDS_JS;
}  // namespace corvane::embedded

namespace corvane::core::dhis2::fetch {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// Empty means that the reference host applies. Being a function-local static, it is initialised on
// first use, whatever the order in which other static objects are set up.
std::optional<std::string>& host_override() {
    static std::optional<std::string> host;
    return host;
}

// The ordered JSON type keeps the keys in the order of the list. A repeated id keeps its first
// position but takes the last name.
json names_json(const Names& names) {
    json out = json::object();
    for (const auto& [id, name] : names) out[id] = name;
    return out;
}

template <std::size_t N>
std::vector<std::string_view> list(const std::array<std::string_view, N>& items) {
    return {items.begin(), items.end()};
}

// One common id is enough. An empty keep list gives false, which switches the matching download
// off in the plan.
bool share_any(const std::set<std::string>& a, const std::vector<std::string>& sorted_keep) {
    for (const auto& id : sorted_keep)
        if (a.count(id)) return true;
    return false;
}

}  // namespace

// ------------------------------------------------------------ the plan

int Plan::batches() const {
    // Division rounded up: 7 districts in batches of 3 would give (7 + 2) / 3 = 3. No districts
    // give 0.
    const int d = static_cast<int>(ou.size());
    return (d + BATCH_DISTRICTS - 1) / BATCH_DISTRICTS;
}

int Plan::downloads() const { return batches() + 1 + (want_population ? 1 : 0); }

int Plan::requests() const {
    const int d = static_cast<int>(ou.size());
    const int m = static_cast<int>(months.size());
    // plan() appends the weeks month by month, so a week listed under two months would stand twice
    // in the vector; the set counts it once.
    const std::set<std::string> distinct(weeks.begin(), weeks.end());
    const int w = static_cast<int>(distinct.size());
    // For 5 districts, 3 months and 13 distinct weeks with every option on: 5 * 3 * 2 + 4 + 5 + 5
    // * 13 = 104.
    return d * m * (want_gas ? 2 : 1) + 4 + (want_population ? d : 0) + (want_weekly ? d * w : 0);
}

Plan plan(std::string_view scope, std::string_view period, const std::optional<std::vector<std::string>>& only,
          bool population) {
    // The steps build on each other: the areas are looked up for the districts already in ou, and
    // both want flags that test elements need keep to be filled.
    Plan run;
    run.scope = std::string(scope);
    run.period = std::string(period);
    run.months = periods::months_for(period);
    const bool regional = base::to_upper(scope) == reference::REGION_SCOPE;
    // An empty list counts as no list, so it selects the whole region. For a single district the
    // list is ignored altogether.
    const bool narrowed = regional && only && !only->empty();
    if (regional) {
        std::set<std::string> chosen;
        if (narrowed) {
            // Unknown names are gathered rather than thrown at once, so one error reports them
            // all.
            std::vector<std::string> unknown;
            for (const auto& name : *only) {
                if (auto id = reference::district_id(name)) chosen.insert(*id);
                else unknown.push_back(name);
            }
            if (!unknown.empty()) {
                std::string shown = "[";
                for (std::size_t i = 0; i < unknown.size(); ++i) {
                    if (i) shown += ", ";
                    shown += base::quote_text(unknown[i]);
                }
                throw base::ValueError("Unknown district(s): " + shown + "]");
            }
        }
        // Walking the table instead of the caller's list gives the districts in table order, and a
        // name given twice still yields one entry.
        for (const auto& d : reference::DISTRICTS)
            if (!narrowed || chosen.count(std::string(d.uid))) run.ou.emplace_back(d.uid, d.name);
    } else {
        auto id = reference::district_id(scope);
        if (!id) throw base::ValueError("Unknown district: " + std::string(scope));
        for (const auto& d : reference::DISTRICTS)
            if (d.uid == *id) run.ou.emplace_back(d.uid, d.name);
    }
    const auto keep = indicators::registry::readable_ids(metadata::load().elements);
    // The suffix reaches the file names through the label, so a narrowed run does not overwrite
    // the page of the full region for the same period.
    run.label = scope_key(scope) + (narrowed ? "_resume" : "");
    for (const auto& month : run.months)
        for (auto& week : periods::weeks_of_month(month)) run.weeks.push_back(std::move(week));
    for (const auto& [id, name] : run.ou) run.areas.emplace_back(id, areas_of(id));
    run.keep.assign(keep.begin(), keep.end());  // std::set<std::string> sorts by code point
    run.want_gas = share_any(gas_elements(), run.keep);
    run.want_population = population;
    run.want_weekly = share_any(weekly_elements(), run.keep);
    return run;
}

Names areas_of(std::string_view district_id) {
    Names out;
    for (const auto& row : metadata::orgunit_rows()) {
        if (row.level != reference::LEVEL_HEALTH_AREA || row.parent_id != district_id) continue;
        // The health area's own label is preferred; when it is absent or empty the row's plain
        // name stands in, so an area is not dropped for lack of one.
        out.emplace_back(row.id, row.health_area && !row.health_area->empty() ? *row.health_area : row.name);
    }
    return out;
}

std::set<std::string> dataset_elements(std::string_view dataset_id) {
    // The bundle is read and parsed on each call, and plan() causes two: one for the gas set and
    // one for the weekly set.
    const json bundle = base::parse_json(
        base::read_file(metadata::detail::metadata_dir() / std::string(metadata::BUNDLE_FILE)), metadata::BUNDLE_FILE);
    std::set<std::string> out;
    auto sets = bundle.find("dataSets");
    // A missing dataSets list, an unknown dataset or one without members gives an empty set, which
    // share_any() turns into false. A member without its dataElement id throws instead, through
    // at().
    if (sets == bundle.end()) return out;
    for (const auto& ds : *sets) {
        if (ds.value("id", std::string()) != dataset_id) continue;
        auto members = ds.find("dataSetElements");
        if (members == ds.end()) return out;
        for (const auto& member : *members) out.insert(member.at("dataElement").at("id").get<std::string>());
        return out;
    }
    return out;
}

std::set<std::string> gas_elements() { return dataset_elements(reference::dataset_uid("gas_pev")); }

std::set<std::string> weekly_elements() { return dataset_elements(reference::dataset_uid("mape_weekly")); }

std::string rate_dx(const std::vector<std::string_view>& datasets) {
    // Pairs every dataset with every metric, dataset first: datasets A and B with metrics X and Y
    // would give A.X;A.Y;B.X;B.Y.
    std::string out;
    for (auto uid : datasets) {
        for (auto metric : reference::RATE_METRICS) {
            if (!out.empty()) out += ";";
            out.append(uid).append(".").append(metric);
        }
    }
    return out;
}

std::string dataset_query(const std::vector<std::string_view>& datasets) {
    // Repeats the parameter for each dataset, as in dataSet=A&dataSet=B. No leading separator is
    // written, and an empty list gives an empty text.
    std::string out;
    for (auto uid : datasets) {
        if (!out.empty()) out += "&";
        out += "dataSet=";
        out += uid;
    }
    return out;
}

std::string scope_key(std::string_view scope) {
    // DUNOR-NORD becomes DUNOR_NORD. Working byte by byte is enough, since a space or hyphen byte
    // does not occur inside a multi-byte UTF-8 sequence. Letter case stays as given.
    std::string out(scope);
    for (char& c : out)
        if (c == ' ' || c == '-') c = '_';
    return out;
}

// ------------------------------------------------------------ scripts

std::string bookmarklet_href(std::string_view script) {
    // First cuts the script into lines, then drops the comment lines, then percent-encodes the
    // rest behind the javascript: scheme.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= script.size()) {
        std::size_t end = script.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(script.substr(start));
            break;
        }
        lines.push_back(script.substr(start, end - start));
        // Steps over CR LF as one line end, so it does not leave an empty line between the two
        // characters.
        start = end + ((script[end] == '\r' && end + 1 < script.size() && script[end + 1] == '\n') ? 2 : 1);
        // A line end at the very end of the script opens no further line: "a\n" is one line, not
        // two.
        if (start == script.size()) break;
    }
    std::string joined;
    bool first = true;
    for (auto line : lines) {
        const std::size_t text = line.find_first_not_of(" \t\f\v");
        // Only lines that begin with the marker after their indent are dropped. A comment behind
        // code stays, and therefore the line breaks must stay too: without them it would swallow
        // the code that follows.
        if (text != std::string_view::npos && line.substr(text, 2) == "//") continue;
        if (!first) joined += '\n';
        joined += line;
        first = false;
    }
    static const char* HEX = "0123456789ABCDEF";
    std::string out = "javascript:";
    // The unsigned type matters: a negative char would be invalid for isalnum and would index HEX
    // below zero. Each byte of a multi-byte character is encoded on its own, so é becomes %C3%A9
    // and a space %20.
    for (unsigned char c : joined) {
        if (std::isalnum(c) || c == '_' || c == '.' || c == '-' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

Tokens common_tokens(const std::vector<std::string>& keep, bool want_gas, bool want_weekly) {
    std::vector<std::string_view> monthly = list(reference::RMA_DATASETS);
    // The gas datasets join the monthly rates only when the plan wants them, while the __GAS_Q__
    // query is filled in either way and goes with the __WANT_GAS__ flag.
    if (want_gas) monthly.insert(monthly.end(), reference::GAS_DATASETS.begin(), reference::GAS_DATASETS.end());
    return {
        {"__MAPE_Q__", base::json_line("dataSet=" + std::string(reference::dataset_uid("mape_weekly")))},
        {"__WANT_WEEKLY__", want_weekly ? "true" : "false"},
        {"__KEEP__", base::json_line(json(keep))},
        {"__RMA_Q__", base::json_line(dataset_query(list(reference::RMA_DATASETS)))},
        {"__GAS_Q__", base::json_line(dataset_query(list(reference::GAS_DATASETS)))},
        {"__POP_Q__", base::json_line("dataSet=" + std::string(reference::dataset_uid("population")))},
        {"__WANT_GAS__", want_gas ? "true" : "false"},
        {"__RATE_DX_MONTHLY__", base::json_line(rate_dx(monthly))},
        {"__RATE_DX_WEEKLY__", base::json_line(rate_dx(list(reference::WEEKLY_DATASETS)))},
    };
}

Tokens::value_type csv_records_token() {
    // The token's own line ends the inserted text.
    std::string_view text = embedded::CSV_RECORDS_JS;
    // The emptiness test comes first because back() is undefined on an empty view. At most one
    // line end is removed.
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    return {"__CSV_RECORDS__", std::string(text)};
}

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // A single pass over the input, so the ampersand of an entity just written is not escaped
    // again. Both kinds of quote are covered, which lets the result stand inside an attribute
    // value.
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#x27;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string dhis_host_name() {
    std::string_view host = detail::dhis_host();
    if (auto scheme = host.find("://"); scheme != std::string_view::npos) host.remove_prefix(scheme + 3);
    if (auto slash = host.find('/'); slash != std::string_view::npos) host = host.substr(0, slash);
    return std::string(host);
}

std::string build_script(const Plan& run) {
    json areas = json::object();
    // Keyed by district id, each value being an object of area id to area name in the order of the
    // plan.
    for (const auto& [id, names] : run.areas) areas[id] = names_json(names);
    Tokens tokens{
        {"__CHOOSE__", ""},
        {"__SCOPE__", base::json_line(run.label)},
        {"__PERIOD__", base::json_line(run.period)},
        {"__MONTHS__", base::json_line(json(run.months))},
        {"__WEEKS__", base::json_line(json(run.weeks))},
        {"__POP_YEAR__", base::json_line(periods::year_of(run.period))},
        {"__OU__", base::json_line(names_json(run.ou))},
        {"__AREAS__", base::json_line(areas)},
        {"__WANT_POPULATION__", run.want_population ? "true" : "false"},
    };
    for (auto& token : common_tokens(run.keep, run.want_gas, run.want_weekly)) tokens.push_back(std::move(token));
    tokens.emplace_back("__HOST__", base::json_line(dhis_host_name()));
    tokens.push_back(csv_records_token());
    // Stripping and then adding one line end makes the script end in exactly one, however the
    // template is laid out.
    return base::strip(base::fill(embedded::FETCH_ONE_JS, tokens)) + "\n";
}

fs::path write_page(std::string_view scope, std::string_view period, const std::optional<std::vector<std::string>>& only,
                    bool population) {
    // Planning comes before any directory or file is created, so an unknown district throws
    // without leaving output behind.
    const Plan run = plan(scope, period, only, population);
    const std::string script = build_script(run);
    const std::string shown = base::to_upper(scope) == reference::REGION_SCOPE ? "the whole region" : std::string(scope);
    // The typed texts and the host go through html_escape(). The link does not need it, since
    // percent-encoding has already replaced quotes, ampersands and angle brackets.
    const std::string page = base::fill(embedded::FETCH_ONE_HTML, {
                                                                 {"__SCOPE__", html_escape(shown)},
                                                                 {"__PERIOD__", html_escape(period)},
                                                                 {"__HREF__", bookmarklet_href(script)},
                                                                 {"__HOST__", html_escape(detail::dhis_host())},
                                                                 {"__REQUESTS__", std::to_string(run.requests())},
                                                                 {"__FILES__", std::to_string(run.downloads())},
                                                                 {"__UNITS__", std::to_string(run.ou.size())},
                                                             });
    const fs::path dir = paths::fetch_dir();
    fs::create_directories(dir);
    // The script and the page share one stem; scope DUNOR-NORD with period 202603 gives
    // fetch_DUNOR_NORD_202603. A second run for the same label and period replaces both files.
    const std::string stem = "fetch_" + run.label + "_" + std::string(period);
    base::write_file_atomic(dir / base::path_from(stem + ".js"), script);
    const fs::path html = dir / base::path_from(stem + ".html");
    base::write_file_atomic(html, page);
    return html;
}

fs::path write_universal_page(const fetch_all::NameRules& reads) { return fetch_all::write_page(reads); }

// Returns 0 after writing a page or showing the help, and 2 for a bad command line or a ValueError
// while planning.
int main(const std::vector<std::string>& args, const fetch_all::NameRules& reads) {
    CLI::App app{"Build the DHIS2 fetch page."};
    // A "/..." argument is a path, never an option (CLI11 takes it for one on Windows).
    app.allow_windows_style_options(false);
    app.name("corvane-fetch");
    std::string scope, period;
    std::vector<std::string> only;
    bool population = false;
    app.add_option("scope", scope, "a district name, or REGION");
    app.add_option("period", period, "YYYYMM, YYYYQn, YYYYSn or YYYY");
    // The list is open-ended and takes the plain words that follow it, so the scope and period
    // belong before it.
    app.add_option("--only", only, "resume: only these districts")->expected(0, -1);
    app.add_flag("--population", population);
    try {
        // CLI11's vector overload of parse() takes the arguments from the back, hence the reversed
        // copy.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
        // Thrown inside the try block so that a scope without a period is reported like any other
        // usage error, with the help text and exit code 2.
        if (!scope.empty() && period.empty())
            throw CLI::ValidationError("give a period as well as a scope, e.g. REGION 2026Q1");
    } catch (const CLI::ParseError& e) {
        // CLI11 also signals a help request by an exception, with exit code 0. It goes to standard
        // output, while real errors go to standard error.
        if (e.get_exit_code() == 0) {
            std::cout << app.help();
            return 0;
        }
        std::cerr << app.help() << "corvane-fetch: error: " << e.what() << "\n";
        return 2;
    }
    // Without a scope the universal page is written, and --only and --population have no effect.
    if (scope.empty()) {
        std::cout << base::path_text(write_universal_page(reads)) << "\n";
        return 0;
    }
    const std::optional<std::vector<std::string>> narrowed =
        only.empty() ? std::nullopt : std::optional<std::vector<std::string>>(only);
    Plan run;
    // This plan serves the error message and the summary. write_page() below makes its own from
    // the same arguments, so both calls must be given the same values.
    try {
        run = plan(scope, period, narrowed, population);
    } catch (const base::ValueError& e) {
        std::cout << "  " << e.what() << "\n";
        return 2;
    }
    std::cout << "  districts " << run.ou.size() << ", requests " << run.requests() << ", files " << run.downloads()
              << ", immunisation dataset " << (run.want_gas ? "yes" : "no (no definition reads it)")
              << ", weekly MAPE " << (run.want_weekly ? "yes" : "no (no definition reads it)") << "\n";
    std::cout << "  " << base::path_text(write_page(scope, period, narrowed, population)) << "\n";
    return 0;
}

namespace detail {

// Passing nullopt brings the reference host back.
void set_dhis_host(std::optional<std::string> host) { host_override() = std::move(host); }

// Returns a reference, into the override when one is set. A later set_dhis_host() changes or ends
// that text, so a caller that keeps it longer needs a copy, as dhis_host_name() makes.
const std::string& dhis_host() { return host_override() ? *host_override() : reference::DHIS_HOST; }

}  // namespace detail

}  // namespace corvane::core::dhis2::fetch
