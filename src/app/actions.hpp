#pragma once
// Everything the desktop window decides, without a window: which products
// exist, which scopes and periods each accepts, how each is built, what the
// store holds and which fetch to run. The window lays out widgets and calls
// these; the packaged checks call the same builds.
//
//   const Product& p = product("malaria_review");
//   std::string period = check_period(period_from("202511"), p.period_kind, "en", p.ranges);
//   std::string scope = check_scope(p, "dunor");           // "Dunor"
//   BuildResult r = p.build({scope, period, "en"});       // r.docx names the letter
//
// Texts for the user come in English and French twins through T(lang, en,
// fr), with the language the caller holds: the window passes its interface
// language, a build its report language. A refusal of user input is a
// base::ValueError carrying one message in that language.
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/inbox.hpp"
#include "core/periods.hpp"
#include "core/store/db.hpp"
#include "core/store/importer.hpp"
#include "products/rh/data.hpp"

namespace corvane::app::actions {

// ---- Text twins -----------------------------------------------------------

// `fr` when `lang` begins with the lower-case letters "fr" ("fr", "fr-CM",
// "french"), else `en` ("FR", "en", "", none). Never reads the report
// language of the core.
std::string T(std::optional<std::string_view> lang, std::string_view en, std::string_view fr);

// ---- Build contract -------------------------------------------------------

// What the intake read in before a build: how many fetch files, the store's
// import record of its share, the names placed for the district tool, what
// the EPI cache reported, the requests the fetch said did not come through
// and the import folder (inbox.hpp).
using Intake = inbox::Summary;

// What a build is asked for. `source` reaches only a product with
// `sources` (a key of EPI_SOURCES).
struct BuildRequest {
    std::string scope;   // "REGION" or a district's own name (check_scope)
    std::string period;  // a standard period code (check_period)
    std::string lang = "en";
    bool draft = false;  // build a watermarked draft of an incomplete period
    std::string fmt = "docx";
    std::optional<std::string> source;
};

// What a build wrote. The member named like the requested format holds the
// written document; `imported` is set by the window's worker after the
// build returns, never by a build.
struct BuildResult {
    std::optional<std::filesystem::path> markdown;
    std::optional<std::filesystem::path> docx;
    std::optional<std::filesystem::path> pptx;
    std::optional<int> slides;
    std::optional<bool> draft;
    std::optional<int> findings;
    std::optional<std::vector<std::string>> notes;
    std::optional<std::filesystem::path> workbook;
    std::optional<std::vector<std::filesystem::path>> feedback;
    std::optional<Intake> imported;

    // The document written in `fmt` ("docx" or "pptx"), none for any other
    // text or when the member is absent.
    std::optional<std::filesystem::path> written(std::string_view fmt) const;
};

using BuildFn = BuildResult (*)(const BuildRequest&);
// The districts a product is built for, by their names in the org-unit tree
// its data was imported under.
using DistrictsFn = std::vector<std::string> (*)();

// ---- Catalogue ------------------------------------------------------------

// One report product. A value: equal when every field is equal.
struct Product {
    std::string key;
    std::string label_en;
    std::string label_fr;
    bool regional_only = false;
    std::string period_kind = "any";  // "any" or "year"
    BuildFn build = nullptr;
    bool district_only = false;
    std::vector<std::string> formats{"docx", "pptx"};
    bool ranges = false;
    std::vector<std::string> sources;
    // Null: the reference's district names.
    DistrictsFn districts = nullptr;

    std::string label(std::optional<std::string_view> lang) const;
    // The scopes the window offers: "REGION" alone for a regional product;
    // else the districts (of `districts`, else the reference's, in the
    // reference's order), after "REGION" unless the product is
    // district-only. A new list on each call.
    std::vector<std::string> scopes() const;

    bool operator==(const Product&) const = default;
};

// The catalogue, in the order of the window's product list; its first entry
// is the fallback of saved_product.
const std::vector<Product>& PRODUCTS();

// The product of a key (exact comparison). LookupError carrying the key
// when no product has it.
class LookupError : public std::out_of_range {
public:
    explicit LookupError(std::string key);
    const std::string& key() const { return key_; }

private:
    std::string key_;
};
const Product& product(std::string_view key);
const Product& product(std::string_view key, std::span<const Product> catalogue);

// The product key to open the window on, from the settings' value (none
// counts as ""): the key itself when a product has it exactly, else the
// first product's key. Never fails.
std::string saved_product(std::optional<std::string_view> key);
std::string saved_product(std::optional<std::string_view> key, std::span<const Product> catalogue);

// The population sources of the immunisation report, in order; the first
// is the default.
struct Source {
    std::string_view key;
    std::string_view label_en;
    std::string_view label_fr;
};
inline constexpr Source EPI_SOURCES[] = {
    {"microplan", "Microplan 2026", "Microplan 2026"},
    {"cis", "CIS population (DHIS2)", "Population CIS (DHIS2)"},
};
// The label of a source key in `lang`, or the key itself when no source
// has it.
std::string source_label(std::string_view key, std::optional<std::string_view> lang = "en");
// The key whose English label, French label or key equals `label` exactly;
// otherwise "microplan".
std::string source_key(std::string_view label);

// The RH review's line groups and their (English, French) labels.
struct ReadinessLabel {
    std::string_view group;
    std::string_view en;
    std::string_view fr;
};
inline constexpr ReadinessLabel READINESS_LABELS[] = {
    {"anc", "Antenatal care", "Consultations pr\u00e9natales"},
    {"deliveries", "AMTSL", "GATPA"},
    {"postnatal", "Postnatal care", "Consultations postnatales"},
    {"family_planning", "Family planning", "Planification familiale"},
    {"weekly_notifications", "Weekly death notifications (MAPE)",
     "Notifications hebdomadaires de d\u00e9c\u00e8s (MAPE)"},
    {"reporting_rates", "Facility reporting rates", "Taux de compl\u00e9tude par formation"},
    {"cross_checks", "Cross-check lines (X1\u2013X16, added October 2026)",
     "Lignes des contr\u00f4les crois\u00e9s (X1\u2013X16, ajout\u00e9es en octobre 2026)"},
};

// The sections of the district activity report that its deck leaves out,
// searched anywhere in a heading, letter case ignored.
inline constexpr std::string_view DISTRICT_DECK_SKIP[] = {
    "^1\\.\\s*INTRODUCTION", "SWOT",           "Action Plan",           "Plan d.action",
    "Administrative",        "Geograph",       "D\u00e9mograph|Demograph", "Human Resources|Ressources humaines",
};

// The packaged district program, district/halvern beside the resource root
// with the platform's program suffix (district/halvern.exe on Windows). The
// program always runs packaged, so the district tool's folder is that same
// district/ folder. Neither needs to exist.
const std::filesystem::path& DISTRICT_EXE();
const std::filesystem::path& DISTRICT_TOOL();

// ---- Builds -------------------------------------------------------------------

// The short deck of a report, written beside its Markdown under the same
// stem (.pptx), leaving out the sections whose heading matches one of
// `skip` (searched anywhere, letter case ignored). Returns the deck and its
// slide count; no Word document.
BuildResult deck_from_markdown(const std::filesystem::path& markdown, std::string_view lang, std::string_view footer,
                               std::string_view scope, const std::vector<std::string>& skip = {});

// What the immunisation report's refusal of an incomplete period names,
// month by month: a bare month code ("202602", spaces around it allowed)
// is a month with no imported data at all ("not imported"), "<district>
// <YYYYMM>" a district that sent nothing that month (its words joined by
// one blank). Each month's list keeps the refusal's order. Any other entry
// is refused as a whole: a ValueError "months with no data: " followed by
// every entry, unchanged, joined by ", ".
core::periods::Gaps epi_gaps(const std::vector<std::string>& months);

// ---- Period and scope checks ----------------------------------------------

// The two period boxes joined into one code: each trimmed and upper-cased;
// the first alone when the second is empty or the same, else first-last.
// Tests nothing.
std::string period_from(std::optional<std::string_view> first, std::optional<std::string_view> last = "");

// The period in standard form, or a ValueError worded in `lang`: the year
// message for a kind "year" that is not four digits, the general hint for
// anything that is no period, the run message (with a suggestion when one
// period of the year holds the months) for a run a product without ranges
// does not read.
std::string check_period(std::optional<std::string_view> text, std::string_view kind = "any",
                         std::optional<std::string_view> lang = "en", bool ranges = true);

// "REGION" or the district's own name, or a ValueError worded in `lang`.
// A product with `districts` also takes the names it offers (matched as
// the reference matches names), spelled as it offers them.
std::string check_scope(const Product& item, std::optional<std::string_view> scope,
                        std::optional<std::string_view> lang = "en");

// ---- Fetch pages and imports ------------------------------------------------

// Thin wrappers over the fetch builders and the intake: no check, no
// message, no catch; their results and failures are those of the called
// operation.

// The one bookmark for every report (fetch_any.js/.html); returns the page.
std::filesystem::path bookmark_page();
// The reference-metadata probe's bookmark page (metadata only).
std::filesystem::path reference_page();

// The fetch files waiting in Downloads and the inbox for the scope and
// period, read in; none when nothing was waiting.
std::optional<Intake> import_for(std::string_view scope, std::string_view period);
// Everything lying in the inbox, whatever its scope and period.
Intake import_inbox();

// The store importer over named files (raw copies kept), and every kept
// export read again under the definitions in force; their records and
// failures as the importer gives them.
core::store::importer::ImportRecord import_files(const std::vector<std::filesystem::path>& files);
core::store::importer::ImportRecord reimport();

// Month -> the districts the store holds no value for in it (the importer's
// `missing`).
using MissingDistricts = std::map<std::string, std::vector<std::string>>;
// A resume page written: the page, the period it fetches and the districts,
// sorted, each once.
struct Resume {
    std::filesystem::path page;
    std::string period;
    std::vector<std::string> districts;
    bool operator==(const Resume&) const = default;
};
// A regional fetch page limited to the districts missing in the latest year
// with gaps, over the shortest period holding that year's months; none, and
// nothing written, when no month or no district is left. A name that is no
// district of the region is refused by the fetch builder ("Unknown
// district(s): ...").
std::optional<Resume> missing_fetch_page(const MissingDistricts& missing);

// The shortest period a fetch accepts that holds every given month: the
// month itself for one; the first of YQ1..YQ4, YS1, YS2, Y holding them all
// for months of one year Y; none for no months or months of two years.
std::optional<std::string> smallest_period(std::vector<std::string> months);

// ---- Store status and readiness notes -----------------------------------

struct StoreSummary {
    bool empty = true;
    // What the store holds; absent when the store file does not exist.
    struct Held {
        core::store::db::StoreStats stats;
        core::store::db::CoverageMap coverage;
        std::map<std::string, int> partial;  // month -> districts it lacks (>= 1)
        int districts = 0;
        std::optional<std::string> last_import;
        bool definitions_current = true;
    };
    std::optional<Held> held;
};

// Reads the store of the data home on a connection of its own. With no
// store file: `empty` alone, and no file is created.
StoreSummary store_summary();

// The status panel's opening lines of a summary, in `lang`.
std::vector<std::string> summary_lines(const StoreSummary& summary, std::optional<std::string_view> lang = "en");

// One RH line group with months that hold no value (group, missing months
// ascending, months needed), as the RH review gives it.
using ReadinessRow = products::rh::data::ReadinessRow;
// One line per row, then the fetch to run; nothing for no rows.
std::vector<std::string> readiness_lines(const std::vector<ReadinessRow>& gaps, std::string_view scope,
                                         std::optional<std::string_view> lang = "en");

}  // namespace corvane::app::actions
