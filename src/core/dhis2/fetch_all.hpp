#pragma once
// The fetch-all bookmark: the one bookmark that downloads, in one run, what
// every chosen report needs. Its configuration (districts, health areas,
// keep lists, report table, size model, DHIS2 query pieces) rides inside
// the script, so one saved bookmark serves every scope, period and choice.
//
//   auto page = fetch_all::write_page(products::fetch_reads());  // fetch_scripts/fetch_any.{js,html}
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvane::core::dhis2::fetch_all {

// A report the user can tick: its key and its English and French labels,
// in dialog order.
struct Report {
    std::string_view key;
    std::string_view en;
    std::string_view fr;
};
inline constexpr std::array<Report, 4> REPORTS{{
    {"district", "District health report (every section)", "Rapport de sant\u00e9 du district (toutes les sections)"},
    {"malaria", "Malaria data review", "Revue des donn\u00e9es du paludisme"},
    {"rh", "Reproductive health review", "Revue de la sant\u00e9 de la reproduction"},
    {"epi", "EPI (immunisation) report", "Rapport PEV (vaccination)"},
}};

// Megabytes per district and month, by size key, in order.
struct Size {
    std::string_view key;
    double megabytes;
};
inline constexpr std::array<Size, 7> SIZE_MB{{
    {"full", 1.9},
    {"malaria", 0.2},
    {"rh", 0.08},
    {"epi", 0.09},
    {"weekly_full", 1.0},
    {"weekly_rh", 0.02},
    {"rates", 0.01},
}};
inline constexpr int SECONDS_PER_REQUEST = 4;

// The yearly campaign and TB datasets.
inline constexpr std::array<std::string_view, 7> CAMPAIGN_DATASETS{
    "KV819NG1DHV", "yBpuE3iSqTK", "SETLTdGBuz7", "v3QprGlBLpP", "YnA8xYvGMqm", "fjvvR4KqmTX", "g8tZo77DIgR"};
inline constexpr std::array<std::string_view, 4> PNLT_DATASETS{"OyutuMOPgkt", "lYNYevNTO7B", "rSfhnkAdm5y",
                                                               "kiODgwGG9I2"};

// The estimate of one run.
struct Estimate {
    bool full = false;    // the district report is ticked: unfiltered
    bool weekly = false;  // weekly forms fetched
    bool gas = false;     // immunisation-management form fetched
    double megabytes = 0; // rounded to one decimal
    int requests = 0;
    int minutes = 0;
    int files = 0;
};

// The size and request estimate for the ticked reports over `districts`
// districts, `months` months and `weeks` ISO weeks; unknown keys are ignored.
Estimate plan(const std::vector<std::string>& reports, int districts, int months, int weeks);

// A report's own rule for elements beyond what its indicator definitions
// read, told from the element's name (the malaria review's register lines).
// This layer knows no product: the program that writes the pages hands the
// products' rules in (products/fetch_reads.hpp gathers them).
// The rule of "epi" is the EPI import's own keep rule: its list takes every
// element the rule reads (epi_readable), whatever the store keeps.
using ElementRule = std::function<bool(std::string_view element_name)>;
struct NameRule {
    std::string_view report;  // the keep list it adds to: "malaria", "rh" or "epi"
    ElementRule reads;
};
using NameRules = std::vector<NameRule>;

// For malaria, rh and epi: the element UIDs each filtered fetch keeps,
// sorted by code point: what the definitions read, and the elements a rule
// of `reads` takes, as far as the store keeps them.
std::map<std::string, std::vector<std::string>> keep_lists(const NameRules& reads);

// The element UIDs of the catalogue that the EPI report reads, by the EPI
// import's own rule, which the caller hands in (this layer knows no EPI
// module). Computed at the first call and held for the life of the
// process: later calls return the same set.
const std::set<std::string>& epi_readable(const ElementRule& rule);

// A district's name as the fetch files write it: every blank becomes "_";
// hyphens, letter case and everything else stay ("Ash Vale" gives
// "Ash_Vale", "Barrow-Fen" stays). The district tool writes its file names
// the same way, so fetched files never need renaming.
std::string legacy_key(std::string_view district);

// The configuration object, in its fixed member order.
nlohmann::ordered_json configuration(const NameRules& reads);

// The bookmark script, ending with one line feed.
std::string build_script(const NameRules& reads);

// Writes fetch_any.js and fetch_any.html (the data-home folders made first)
// and returns the page.
std::filesystem::path write_page(const NameRules& reads);

}  // namespace corvane::core::dhis2::fetch_all
