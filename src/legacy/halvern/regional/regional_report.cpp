// The regional report's entry: the run values computed once, the opening
// sections, the key coverage and staffing blocks, sections 3 to 19 as
// district league tables, health financing, the blank tables and the
// synthesis, and the file written at the very end.
#include "legacy/halvern/regional/regional_report.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <map>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "base/file_names.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/markdown_safe.hpp"
#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/labels.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/campaigns.hpp"
#include "legacy/halvern/read/parse.hpp"
#include "legacy/halvern/read/programme_files.hpp"
#include "legacy/halvern/read/tree_files.hpp"
#include "legacy/halvern/regional/district_rows.hpp"
#include "legacy/halvern/report.hpp"
#include "legacy/halvern/report_outline.hpp"
#include "legacy/halvern/sections/immunization_blocks.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/death_causes.hpp"
#include "legacy/halvern/toolkit/part_whole.hpp"
#include "legacy/halvern/toolkit/patterns.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::regional_report {

namespace fs = std::filesystem;

namespace {

using i18n::T;
using i18n::TT;
using report::fmt;
using report::H2;
using Lines = std::vector<std::string>;

constexpr std::string_view TOTAL_BAND = "Population_Totale (les deux sexe)";
constexpr std::string_view PREGNANT_BAND = "Population_Femmes enceintes attendues";
constexpr std::string_view INFANT_BAND = "Population_0-11 mois";

// The values every block of one regional report reads.
struct RegionRun {
    std::string period;
    std::optional<std::string> prev_period;
    Json doc;
    std::optional<Json> prev_doc;
    Json rpop = Json::object();
    std::set<std::string> dists;
    int months = 1;
    std::string plabel;
    std::optional<report::Figures> figs;
    report::UsedSet used;
    report::Rows finance;
    std::list<Json> made;  // entries the report makes itself (their addresses stay)
    DistrictDocs district_docs;
    DistrictWeekly district_weekly;
    // District (without "District ") -> the declared pairs its own
    // document holds past their whole (made once, on first use).
    std::optional<std::map<std::string, std::vector<std::pair<const report::DeclaredPair*, report::PairOver>>>> past;
    // District -> the lines of its deaths counted into a cause its own
    // section 16 marks (a facility past the deaths it recorded counts it).
    std::map<std::string, std::set<std::string>> past_death_lines;
    // (Stored district, month) -> element -> the facilities holding a value
    // on it in the district's own document of the month, none without one:
    // what the months a ranked figure lacks are read from (made on first
    // use, the months before the period's not kept whole).
    // Facilities by their place in `facility_names` of their district, so
    // that a year of months stays small.
    std::map<std::pair<std::string, std::string>, std::optional<std::map<std::string, std::vector<std::uint32_t>>>>
        holders;
    std::map<std::string, std::vector<std::string>> facility_names;  // stored district -> its facilities met
    // District (as the report names it) -> the health areas whose
    // facilities its document counts but whose population the year's file
    // lacks: the region's population lacks them too.
    std::vector<std::pair<std::string, std::vector<std::string>>> population_gaps;
    // The districts (as the report names them) whose counts the regional
    // document holds but of which the year's population holds no figure:
    // the region's population leaves them out.
    std::vector<std::string> districts_without_population;
    // Stored district -> its facilities closed, by the month they closed
    // (the district profiles): months no figure lacks.
    std::map<std::string, report::Closures> closures;
    // Stored district -> the dose cells its facilities left blank in a
    // month they sent, as its own section 7 reads them: over every age band
    // (key "") and over each target's band (made on first use).
    std::map<std::string, std::map<std::string, report::BlankCells>> blank_cells;
    // Stored district -> what its weekly totals of the period count as
    // nothing, as its own section 11 reads it (made on first use).
    std::map<std::string, report::WeeklyGaps> weekly_lacking;
    // Stored district -> its months, read for the cells its facilities left
    // blank (made on first use).
    std::map<std::string, std::unique_ptr<report::Trend>> blank_trends;
    // Stored district -> every cell its facilities left blank on any line
    // of the monthly report, each named by its element ("element\x1fcategory"),
    // read with the dose cells.
    std::map<std::string, report::BlankCells> left_blank;
    Lines L;
};

// Whether a district's band map holds a population figure at all.
bool region_district_peopled(const Json& denoms, const std::string& stored) {
    if (!denoms.is_object()) return false;
    const auto bands = denoms.find(stored);
    if (bands == denoms.end() || !bands->is_object()) return false;
    for (const auto& item : bands->items())
        if (item.key().starts_with("Population_") && item.value().is_number()) return true;
    return false;
}

// The districts of `dists` (stored keys, in their order) the year's
// population holds no figure of, as the report names them.
std::vector<std::string> region_districts_without_population(const Json& denoms,
                                                             const std::set<std::string>& dists) {
    std::vector<std::string> out;
    for (const std::string& stored : dists)
        if (!region_district_peopled(denoms, stored)) out.push_back(district_name(stored));
    return out;
}

// "the districts A, B" / "les districts A, B" (names through line_safe).
std::string region_districts_text(const std::vector<std::string>& districts) {
    std::string list;
    for (const std::string& d : districts) list += (list.empty() ? "" : ", ") + base::line_safe(d);
    if (districts.size() == 1) return T("the district " + list, "le district " + list);
    return T("the districts " + list, "les districts " + list);
}

// The districts whose population lacks health areas whose facilities
// their own document of the period counts, by the districts' profiles.
std::vector<std::pair<std::string, std::vector<std::string>>> region_population_gaps(const Json& denoms,
                                                                                     const std::string& period,
                                                                                     const report::Options& options) {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    const fs::path file = options.profile_file ? *options.profile_file : apppaths::res("district_profiles.json");
    if (!denoms.is_object() || !fs::exists(file)) return out;
    const Json profiles = base::parse_json_nan(base::read_file(file), base::path_text(file.filename()));
    if (!profiles.is_object()) return out;
    std::vector<std::string> keys;
    for (const auto& item : denoms.items())
        if (item.key() != "REGION") keys.push_back(item.key());
    std::sort(keys.begin(), keys.end());
    for (const std::string& key : keys) {
        const auto profile = profiles.find(key);
        if (profile == profiles.end()) continue;
        const auto doc = report::load(report::district_file(key), period);
        if (!doc || doc->empty()) continue;
        if (auto areas = report::areas_without_population(denoms.at(key), *profile, *doc); !areas.empty())
            out.emplace_back(district_name(key), std::move(areas));
    }
    return out;
}

// Each district's closed facilities, as its profile gives them.
std::map<std::string, report::Closures> region_closures(const std::set<std::string>& dists,
                                                        const report::Options& options) {
    std::map<std::string, report::Closures> out;
    const fs::path file = options.profile_file ? *options.profile_file : apppaths::res("district_profiles.json");
    if (!fs::exists(file)) return out;
    const Json profiles = base::parse_json_nan(base::read_file(file), base::path_text(file.filename()));
    if (!profiles.is_object()) return out;
    for (const std::string& stored : dists)
        if (const auto profile = profiles.find(stored); profile != profiles.end())
            if (report::Closures closed = report::closures_of(*profile); !closed.empty())
                out.emplace(stored, std::move(closed));
    return out;
}

// "Ash Vale: a population that lacks the health areas A, B, whose
// facilities' counts it divides; …"
std::string region_population_gap_text(const RegionRun& run) {
    std::string out;
    for (const auto& [district, areas] : run.population_gaps)
        out += (out.empty() ? "" : T("; ", " ; ")) + base::line_safe(district) + T(": ", " : ") +
               report::population_gap_reason(areas);
    return out;
}

double region_total_of(const Json& entry) { return entry.at("total").get<double>(); }
const std::string& region_element_of(const Json& entry) { return entry.at("element").get_ref<const std::string&>(); }

// A population band of a band map as fmt writes it; an absent band is
// missing (the dash), not 0.
bool region_band_held(const Json& bands, std::string_view band) {
    auto it = bands.find(band);
    return it != bands.end() && !it->is_null();
}

std::string region_band_text(const Json& bands, std::string_view band) {
    auto it = bands.find(band);
    if (it == bands.end() || it->is_null()) return "\u2014";
    if (it->is_string()) return fmt(it->get<std::string>());
    return fmt(it->get<double>());
}

std::size_t nonzero_entries(const Json& doc) {
    std::size_t n = 0;
    for (const Json* entry : Entries(report::indicators(doc))) n += region_total_of(*entry) != 0;
    return n;
}

void append_lines(Lines& L, const Lines& more) { L.insert(L.end(), more.begin(), more.end()); }

void opening_sections(RegionRun& run, const Json& denoms) {
    auto& L = run.L;
    const std::string n = std::to_string(run.dists.size());
    const std::string generated = run.doc.value("generated", std::string());
    const std::string date = generated.substr(0, std::min<std::size_t>(10, generated.size()));
    // A regional population that leaves out districts whose counts the
    // report holds is not the region's: its figures are to validate.
    const bool short_of = !run.districts_without_population.empty();
    const auto tag = [&](std::string_view band) {
        return report::validate_tag(short_of && region_band_held(run.rpop, band));
    };
    const std::string tot = region_band_text(run.rpop, TOTAL_BAND);
    const std::string preg = region_band_text(run.rpop, PREGNANT_BAND) + tag(PREGNANT_BAND);
    const std::string inf = region_band_text(run.rpop, INFANT_BAND) + tag(INFANT_BAND);

    L.push_back(T("# LOWMARCH REGION — ACTIVITY REPORT, PERIOD " + run.plabel,
                  "# RÉGION DU BASMARCHE — RAPPORT D'ACTIVITÉS, PÉRIODE " + run.plabel));
    L.push_back(T("**Regional Delegation of Public Health** — generated " + date +
                      " — deterministic figures from DHIS2, aggregated from " + n +
                      (run.dists.size() == 1 ? " district." : " districts."),
                  "**Délégation Régionale de la Santé Publique** — généré le " + date +
                      " — chiffres déterministes issus de DHIS2, agrégés sur " + n + " " +
                      std::string(i18n::agree(static_cast<double>(run.dists.size()), "district.", "districts."))));
    L.push_back("");
    L.push_back(H2("1. INTRODUCTION"));
    L.push_back(T("Regional target population: **" + tot + "**" + tag(TOTAL_BAND) + " (pregnant women expected " +
                      preg + ", infants 0-11m " + inf + "). Districts reporting this period: **" + n + "/21**.",
                  "Population cible régionale : **" + tot + "**" + tag(TOTAL_BAND) + " (femmes enceintes attendues " +
                      preg + ", nourrissons 0-11m " + inf + "). Districts ayant rapporté cette période : **" + n +
                      "/21**."));
    const std::string year = run.period.substr(0, std::min<std::size_t>(4, run.period.size()));
    if (const std::string note = report::population_note(run.rpop, year); !note.empty()) L.push_back(note);
    L.push_back("");
    L.push_back(T("### District population overview", "### Aperçu de la population par district"));
    L.push_back(T("| DISTRICT | Total population | Expected pregnancies | Infants 0-11m |",
                  "| DISTRICT | Population totale | Grossesses attendues | Nourrissons 0-11m |"));
    L.push_back("|---|---|---|---|");
    std::vector<std::string> keys;
    if (denoms.is_object())
        for (const auto& item : denoms.items())
            if (item.key() != "REGION") keys.push_back(item.key());
    std::sort(keys.begin(), keys.end());  // UTF-8 byte order is code-point order
    for (const std::string& key : keys) {
        const Json& bands = denoms.at(key);
        static const Json no_bands = Json::object();
        const Json& band_map = bands.is_object() ? bands : no_bands;
        L.push_back("| " + base::cell_safe(district_name(key)) + " | " + region_band_text(band_map, TOTAL_BAND) +
                    " | " + region_band_text(band_map, PREGNANT_BAND) + " | " +
                    region_band_text(band_map, INFANT_BAND) + " |");
    }
    L.push_back("| **" + T("REGION", "RÉGION") + "** | **" + tot + "**" + tag(TOTAL_BAND) + " | **" +
                region_band_text(run.rpop, PREGNANT_BAND) + "**" + tag(PREGNANT_BAND) + " | **" +
                region_band_text(run.rpop, INFANT_BAND) + "**" + tag(INFANT_BAND) + " |");
    // The districts whose population lacks areas their facilities report
    // from: said under the table, not left out silently.
    if (!run.population_gaps.empty()) {
        L.push_back("");
        L.push_back(report::figure_to_validate(T("the demography of the districts whose population lacks areas — ",
                                                 "la démographie des districts dont la population ne compte pas "
                                                 "des aires — ") +
                                               region_population_gap_text(run)));
    }
    // And those it holds no figure of at all: named, not dropped silently.
    if (!run.districts_without_population.empty()) {
        const std::string which = region_districts_text(run.districts_without_population);
        const bool one = run.districts_without_population.size() == 1;
        L.push_back("");
        L.push_back(report::figure_to_validate(
            T("the regional population, which leaves out " + which + ": the population file of " + year +
                  " holds no population of " + (one ? "it" : "them") + ", while the regional figures count " +
                  (one ? "its" : "their") + " facilities",
              "la population régionale, qui ne compte pas " + which + " : le fichier de population de " + year +
                  " n'en donne aucune population, alors que les chiffres régionaux comptent " +
                  (one ? "ses" : "leurs") + " formations")));
    }

    L.push_back("");
    L.push_back(H2("2. COMPLETENESS AND TIMELINESS OF REPORTS"));
    L.push_back(T("- Districts reporting: **" + n + "/21**", "- Districts ayant rapporté : **" + n + "/21**"));
    // Entries that hold what cannot be make the count one to validate.
    static const base::Regex every_line(".");
    const std::string nz_tag = report::validate_tag(!report::lines_doubt(run.doc, every_line, "districts").empty());
    const std::string nz = std::to_string(nonzero_entries(run.doc));
    std::string bullet = T("- Non-zero regional indicator entries: **" + nz + "**" + nz_tag,
                           "- Entrées d'indicateurs régionaux non nulles : **" + nz + "**" + nz_tag);
    if (run.prev_doc) {
        const std::string pnz = std::to_string(nonzero_entries(*run.prev_doc));
        bullet += T(" (previous period: " + pnz + ")", " (période précédente : " + pnz + ")");
    }
    L.push_back(bullet);
    L.push_back("");
}

const std::map<std::string, std::vector<std::pair<const report::DeclaredPair*, report::PairOver>>>& past_pairs(
    RegionRun& run);

// Whether a regional coverage counts a district's figure that its own
// document holds past the whole of a declared pair (a line the coverage is
// counted from is the pair's part), or a whole one of its facilities left
// blank while its part is counted (report::wholes_left_blank) or recorded
// below it (report::wholes_past), or a facility's third Penta doses past
// its first ones (report::third_doses_doubted). Such a coverage is to
// validate, as the district's own is; the district's section names the
// facilities.
bool coverage_counts_a_part_past(RegionRun& run, const report::CoverageItem& item) {
    for (const CoveragePair& coverage : COVERAGE_PAIRS) {
        if (coverage.label != item.label) continue;
        const base::Regex rx(coverage.pattern, base::Regex::IGNORECASE);
        const auto& past = past_pairs(run);
        for (const std::string& stored : run.dists) {
            const Json* doc = run.district_docs.doc(run.period, stored);
            if (!doc) continue;
            report::Rows rows;
            for (const Json* entry : report::Entries(report::indicators(*doc)))
                if (rx.contains(entry->value("element", ""))) rows.push_back(entry);
            // A pair past its whole whose doubted cells the district's
            // figure counts, as its own key table reads it.
            if (const auto held = past.find(district_name(stored)); held != past.end())
                for (const auto& [pair, over] : held->second)
                    if (pair->id != "deaths_by_cause" &&
                        std::any_of(rows.begin(), rows.end(),
                                    [&, pair = pair](const Json* entry) {
                                        return pair->part_line(entry->value("element", ""));
                                    }) &&
                        report::reaching(*doc, rows, *pair, over).any())
                        return true;
            if (!report::wholes_left_blank(*doc, rows).empty() || !report::wholes_past(*doc, rows).empty() ||
                !report::third_doses_doubted(*doc, rows).empty())
                return true;
        }
    }
    return false;
}

// The facility-months a regional total counted from the lines `line`
// accepts lacks: each district with how many its figure lacks (those with
// one), and whether most of the region's are missing.
struct TotalGaps {
    std::vector<std::pair<std::string, report::MonthsLacking>> districts;
    bool mostly = false;
};
// `named`, when given: district (as the report names it) -> the cells left
// blank that a note names with their cells, not counted again.
TotalGaps total_gaps(RegionRun& run, const std::function<bool(const std::string&)>& line,
                     const std::map<std::string, report::BlankCells>* named = nullptr);
report::BlankCells line_cells_left_blank(RegionRun& run, const std::string& stored, const Key& column,
                                         std::string name);

// Of the cells of `blank`, left blank on `element`, those of the categories
// a target of `band` counts (target_rows), named `name`.
report::BlankCells band_cells(const report::BlankCells& blank, const std::string& element, std::string_view band,
                              const std::string& name) {
    report::BlankCells out;
    for (const auto& [facility, months] : blank.of)
        for (const auto& [month, cells] : months)
            for (const std::string& cell : cells) {
                const std::string category = cell.substr(cell.find('\x1f') + 1);
                const Json entry = {{"element", element}, {"category", category}};
                if (!report::target_rows(report::Rows{&entry}, band).empty())
                    out.of[facility][month].insert(name + '\x1f' + category);
            }
    return out;
}

// A key coverage of a figure two forms carry (ANC4) counts, as each
// district's own key table does, each facility-month on the form it was
// sent on: summed over the districts' own documents, where the region's
// export holds each form's line apart.
void count_on_two_forms(RegionRun& run, std::vector<report::CoverageItem>& cov) {
    for (report::CoverageItem& item : cov)
        for (const CoveragePair& row : COVERAGE_PAIRS) {
            if (row.label != item.label) continue;
            const base::Regex rx(row.pattern, base::Regex::IGNORECASE);
            if (!read_on_two_forms(rx)) continue;
            double achieved = 0;
            bool counted = false;
            for (const std::string& stored : run.dists) {
                const Json* doc = run.district_docs.doc(run.period, stored);
                if (!doc) continue;
                counted = true;
                achieved += report::sum(
                    report::facility_totals_rx(report::target_rows(report::indicators(*doc), row.band), rx));
            }
            if (!counted) continue;
            item.achieved = achieved;
            item.coverage = item.target != 0 ? 100.0 * achieved / item.target : 0.0;
            item.line.clear();
            item.on_two_forms = true;
        }
}

void key_coverage_block(RegionRun& run) {
    std::vector<report::CoverageItem> cov =
        report::coverage_items(report::indicators(run.doc), run.rpop, run.months);
    if (cov.empty()) return;
    count_on_two_forms(run, cov);
    auto& figs = *run.figs;
    std::vector<bool> doubtful = report::coverage_to_validate_flags(run.doc, cov, "districts");
    for (std::size_t i = 0; i < cov.size(); ++i)
        if (!doubtful[i] && coverage_counts_a_part_past(run, cov[i])) doubtful[i] = true;
    // The coverages counted from lines that hold what cannot be: the note
    // under the table gives that reason for these only.
    const std::vector<bool> counted_from_doubt = doubtful;
    // Each total counts as nothing the months its districts' facilities did
    // not send: named under the table by district (each district's own
    // table names the facilities), and a total most of whose facility-months
    // are missing is to validate, not ranked.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, report::MonthsLacking>>>> lacking;
    std::vector<std::string> mostly;
    // The cells each district's facilities left blank on a total's line
    // (of its target's band), counted as nothing: named under the table
    // within their district, their months there alone. A dose total that
    // counts one is to validate, its count and coverage marked, not ranked,
    // as the district's own key table marks it.
    std::map<std::string, report::BlankCells> blank_of;  // stored district -> its cells
    std::vector<bool> counts_blank(cov.size(), false);
    for (std::size_t i = 0; i < cov.size(); ++i) {
        std::map<std::string, report::BlankCells> named;  // district -> the total's cells
        // A total read on both forms' ANC4 lines names the cells of both.
        std::vector<std::string> counted_lines;
        if (cov[i].on_two_forms) {
            for (const Json& entry : run.doc.at("indicators"))
                if (const std::string& element = region_element_of(entry);
                    ANC4_RX().contains(element) &&
                    std::find(counted_lines.begin(), counted_lines.end(), element) == counted_lines.end())
                    counted_lines.push_back(element);
        } else if (!cov[i].line.empty()) {
            counted_lines.push_back(cov[i].line);
        }
        for (const std::string& stored : run.dists) {
            report::BlankCells cells;
            for (const std::string& line : counted_lines)
                cells.add(band_cells(line_cells_left_blank(run, stored, {line, std::string(ALL_AGES)}, {}), line,
                                     cov[i].band, TT(cov[i].label)));
            if (cells.of.empty()) continue;
            if (report::dose_coverage(cov[i])) {
                doubtful[i] = true;
                counts_blank[i] = true;
            }
            blank_of[stored].add(cells);
            named.emplace(district_name(stored), std::move(cells));
        }
        TotalGaps gaps = total_gaps(
            run,
            [&item = cov[i]](const std::string& element) {
                return item.on_two_forms ? ANC4_RX().contains(element) : element == item.line;
            },
            &named);
        if (gaps.mostly) {
            doubtful[i] = true;
            mostly.push_back(TT(cov[i].label));
        }
        lacking.emplace_back(TT(cov[i].label), std::move(gaps.districts));
    }
    // Over a regional population that lacks areas whose facilities are
    // counted, every coverage is to validate.
    if (!run.population_gaps.empty() || !run.districts_without_population.empty())
        doubtful.assign(cov.size(), true);
    charts::Items items;
    std::vector<std::string> marked;
    for (std::size_t i = 0; i < cov.size(); ++i) {
        items.emplace_back(TT(cov[i].label), cov[i].coverage);
        if (doubtful[i]) marked.push_back(TT(cov[i].label));
    }
    // The figure line, or the note that it could not be drawn.
    std::vector<std::string> figure;
    const bool drawn = report::add_figure(
        figs, figure,
        T("Regional coverage of key indicators against population targets, " + run.plabel,
          "Couverture régionale des indicateurs clés par rapport aux cibles démographiques, " + run.plabel) +
            report::caption_to_validate(marked),
        [&](const std::filesystem::path& png) {
            return charts::coverage_bars(items,
                                         T("Key coverage indicators, Lowmarch Region, " + run.plabel,
                                           "Indicateurs clés de couverture, Région du Basmarche, " + run.plabel),
                                         png, 100.0, marked);
        });
    // Only the coverages that can be are ranked.
    const report::CoverageItem* best = report::strongest_coverage(cov, doubtful);
    const report::CoverageItem* worst = report::weakest_coverage(cov, doubtful);
    const std::string fig = std::to_string(figs.n);
    auto& L = run.L;
    L.push_back(T("### KEY COVERAGE INDICATORS (REGION)", "### INDICATEURS CLÉS DE COUVERTURE (RÉGION)"));
    const std::string where = T(drawn ? "figure " + fig : std::string("the table below"),
                                drawn ? "à la figure " + fig : std::string("dans le tableau ci-dessous"));
    if (best && best == worst && cov.size() == 1) {
        // One coverage is neither the strongest nor the weakest.
        const std::string only = "**" + TT(best->label) + "** (" + i18n::fpct(best->coverage, 1) + ")";
        L.push_back(T("Regional coverage against period-adjusted population targets is shown in " + where + ": " +
                          only + ".",
                      "La couverture régionale par rapport aux cibles démographiques ajustées à la période est "
                      "présentée " +
                          where + " : " + only + "."));
    } else if (best && best == worst) {
        // One coverage left to rank is neither the strongest nor the weakest.
        const std::string only = "**" + TT(best->label) + "** (" + i18n::fpct(best->coverage, 1) + ")";
        L.push_back(T("Regional coverage against period-adjusted population targets is shown in " + where +
                          "; of the designated indicators only " + only + " is not a figure to validate.",
                      "La couverture régionale par rapport aux cibles démographiques ajustées à la période est "
                      "présentée " +
                          where + " ; des indicateurs désignés, seul " + only + " n'est pas un chiffre à valider."));
    } else if (best) {
        const std::string best_text = "**" + TT(best->label) + "** (" + i18n::fpct(best->coverage, 1) + ")";
        const std::string worst_text = "**" + TT(worst->label) + "** (" + i18n::fpct(worst->coverage, 1) + ")";
        // The coverages left out of the ranking, named.
        const std::string left_out = report::not_ranked_sentence(marked);
        L.push_back(T("Regional coverage against period-adjusted population targets is shown in " + where +
                          ": strongest on " + best_text + ", weakest on " + worst_text + "." + left_out,
                      "La couverture régionale par rapport aux cibles démographiques ajustées à la période est "
                      "présentée " +
                          where + " : meilleure sur " + best_text + ", plus faible sur " + worst_text + "." +
                          left_out));
    } else {
        L.push_back(T("Regional coverage against period-adjusted population targets is shown in " + where +
                          "; every coverage of the designated indicators is a figure to validate.",
                      "La couverture régionale par rapport aux cibles démographiques ajustées à la période est "
                      "présentée " +
                          where + " ; chaque couverture des indicateurs désignés est un chiffre à valider."));
    }
    L.insert(L.end(), figure.begin(), figure.end());
    L.push_back("");
    L.push_back(TT("| Coverage indicator | Achieved | Period target | Coverage |"));
    L.push_back("|---|---|---|---|");
    for (std::size_t i = 0; i < cov.size(); ++i)
        L.push_back("| " + TT(cov[i].label) + " | " + fmt(cov[i].achieved) +
                    report::validate_tag(counts_blank[i] || report::coverage_count_doubtful(run.doc, cov[i], "districts") ||
                                         coverage_counts_a_part_past(run, cov[i])) +
                    " | " + i18n::fnum(cov[i].target, 0) +
                    " | **" + i18n::fpct(cov[i].coverage, 1) + "**" + report::validate_tag(doubtful[i]) + " |");
    L.push_back("");
    if (const std::string note = coverage_to_validate(cov, counted_from_doubt); !note.empty()) {
        L.push_back(note);
        L.push_back("");
    }
    if (const std::string note = report::region_missing_totals_note(lacking); !note.empty()) {
        L.push_back(note);
        L.push_back("");
    }
    std::vector<std::pair<std::string, report::BlankCells>> blank_cells;
    for (const std::string& stored : run.dists)
        if (const auto at = blank_of.find(stored); at != blank_of.end()) blank_cells.emplace_back(stored, at->second);
    if (const std::string note = report::region_blank_table_note(blank_cells); !note.empty()) {
        L.push_back(note);
        L.push_back("");
    }
    if (const std::string note = report::mostly_missing_totals_note(mostly); !note.empty()) {
        L.push_back(note);
        L.push_back("");
    }
    if (!run.population_gaps.empty()) {
        L.push_back(report::figure_to_validate(T("every coverage, counted against a regional population that lacks "
                                                 "health areas of its districts — ",
                                                 "chaque couverture, rapportée à une population régionale qui ne "
                                                 "compte pas des aires de santé de ses districts — ") +
                                               region_population_gap_text(run)));
        L.push_back("");
    }
    if (!run.districts_without_population.empty()) {
        const std::string which = region_districts_text(run.districts_without_population);
        L.push_back(report::figure_to_validate(
            T("every coverage, counted against a regional population that leaves out " + which +
                  ", whose facilities' counts it divides",
              "chaque couverture, rapportée à une population régionale qui ne compte pas " + which +
                  ", dont elle divise les effectifs des formations")));
        L.push_back("");
    }
}

// A head count, the HIV active file, a stock, a monthly need and a
// balance carried over are counts at a date or per month: a period's figure
// is not their sum over its months. The entry of a period takes, district
// by district, the value of the latest month whose document records one (a
// recorded 0 included: a stock-out, a post left empty), as the district
// report takes its staff and active file from the last month that holds
// them. A district whose value comes from an earlier month than the
// period's last keeps that month under "as_of"; one that no month document
// holds is left out, never shown with its summed figure.
bool count_at_a_date(const Json& entry) {
    const std::string& element = region_element_of(entry);
    return STAFF_RX().match(element) || HIV_FILEACTIVE_RX().contains(element) ||
           at_date_or_need(report::key_of(entry)) ||
           (FINANCE_RX().match(element) && SOLDE_RX().contains(report::label(element)));
}

void counts_at_the_last_month(RegionRun& run) {
    const std::vector<std::string> months = report::Trend::months_of(run.period);
    if (months.empty()) return;  // a month's own figures
    std::vector<Json> docs;  // latest month first
    report::MonthDocs latest_first;
    for (auto m = months.rbegin(); m != months.rend(); ++m)
        if (std::optional<Json> d = report::load("REGION", *m); d && d->contains("indicators")) {
            docs.push_back(std::move(*d));
            latest_first.emplace_back(*m, nullptr);
        }
    for (std::size_t i = 0; i < docs.size(); ++i) latest_first[i].second = &docs[i];
    for (Json& entry : run.doc.at("indicators")) {
        if (!count_at_a_date(entry)) continue;
        const report::Key key = report::key_of(entry);
        const auto merged = entry.find("districts");
        if (merged == entry.end() || !merged->is_object()) continue;
        Json districts = Json::object(), as_of = Json::object();
        double total = 0;
        for (const auto& item : merged->items()) {
            const auto v = report::latest_recorded(latest_first, key, &item.key());
            if (!v) continue;
            districts[item.key()] = v->value;
            total += v->value;
            if (v->month != months.back()) as_of[item.key()] = v->month;
        }
        entry["total"] = total;
        entry["districts_reporting"] = districts.size();
        entry["districts"] = std::move(districts);
        if (!as_of.empty()) entry["as_of"] = std::move(as_of);
    }
}

// The line under a table of counts at a date: the month they are taken at,
// and each district whose latest value is of an earlier month, with that
// month. Empty for a month's report and for entries of no count at a date.
std::string as_of_note(const RegionRun& run, const report::Rows& rows) {
    const std::vector<std::string> months = report::Trend::months_of(run.period);
    if (months.empty()) return {};
    bool any = false;
    std::map<std::string, std::string> earlier;  // district -> the earliest month one of its values is of
    for (const Json* entry : rows) {
        if (!count_at_a_date(*entry)) continue;
        any = true;
        if (const auto as_of = entry->find("as_of"); as_of != entry->end() && as_of->is_object())
            for (const auto& [district, month] : as_of->items()) {
                std::string& held = earlier[district_name(district)];
                if (held.empty() || month.get<std::string>() < held) held = month.get<std::string>();
            }
    }
    if (!any) return {};
    std::string list;
    for (const auto& [district, month] : earlier)
        list += (list.empty() ? "" : ", ") + base::line_safe(district) + " (" + report::month_text(month) + ")";
    const std::string last = report::month_text(months.back());
    const std::string en = "_Staff, stocks, needs, balances and the active file: as of " + last;
    const std::string fr = "_Effectifs, stocks, besoins, soldes et file active : situation " + i18n::elide("de", last);
    if (list.empty()) return T(en + "._", fr + "._");
    return T(en + "; a district that recorded none then shows its latest month: " + list + "._",
             fr + " ; un district qui n'en a rien enregistré montre son dernier mois : " + list + "._");
}

// The lines under the active file's table on what its districts' counts
// leave out, one a district, each named as the district's own report names
// them (active_file_left_out): the facilities that recorded the file
// earlier in the period but not in the month the district's count is taken
// at, with their last count and month, and those whose cells were left
// blank. None for a month's report, which names none either.
std::vector<std::string> active_file_left_out_notes(RegionRun& run) {
    const std::vector<std::string> months = report::Trend::months_of(run.period);
    if (months.empty()) return {};
    std::vector<std::string> out;
    for (const std::string& stored : run.dists) {
        report::MonthDocs latest_first;
        for (auto m = months.rbegin(); m != months.rend(); ++m)
            if (const Json* d = run.district_docs.doc(*m, stored); d && d->contains("indicators"))
                latest_first.emplace_back(*m, d);
        const report::ActiveFileLeftOut left_out = report::active_file_left_out(latest_first);
        if (std::string note = report::missing_note(left_out.missing, left_out.as_of, "patients", "patients", stored);
            !note.empty())
            out.push_back(std::move(note));
    }
    return out;
}

bool staff_in_post(const Json& entry) {
    static const base::Regex in_post(R"(En\s*[Pp]oste)", base::Regex::IGNORECASE);
    return STAFF_RX().match(entry.at("element").get_ref<const std::string&>()) &&
           in_post.contains(entry.at("category").get_ref<const std::string&>());
}

// The lines under the staffing table on what its counts leave out, each
// district's named as its own report names them (staff_left_out): the
// facilities not counted in the month the district's count is taken at,
// the staff cells left blank that month, and the facilities that sent that
// month's report without staff lines; then the districts of which the
// table holds no staff figure at all.
std::vector<std::string> staff_left_out_notes(RegionRun& run, const report::Rows& staff) {
    std::vector<std::string> months = report::Trend::months_of(run.period);
    const bool month_period = months.empty();
    if (month_period) months.push_back(run.period);
    std::vector<std::string> missing, without;
    std::vector<std::pair<std::string, report::BlankCells>> blank;
    std::vector<std::string> no_figure;
    for (const std::string& stored : run.dists) {
        if (std::none_of(staff.begin(), staff.end(), [&](const Json* entry) {
                const auto districts = entry->find("districts");
                return districts != entry->end() && districts->is_object() && districts->contains(stored);
            }))
            no_figure.push_back(district_name(stored));
        report::MonthDocs latest_first;
        std::string as_of;  // the latest month whose document holds a staff line
        for (auto m = months.rbegin(); m != months.rend(); ++m) {
            const Json* d = run.district_docs.doc(*m, stored);
            if (!d) continue;
            latest_first.emplace_back(*m, d);
            const Entries entries(report::indicators(*d));
            if (as_of.empty() && std::any_of(entries.begin(), entries.end(),
                                             [](const Json* entry) { return staff_in_post(*entry); }))
                as_of = *m;
        }
        if (as_of.empty()) continue;
        std::function<std::optional<Json>(const std::string&)> earlier;
        if (month_period)
            earlier = [&](const std::string& month) { return report::load(report::district_file(stored), month); };
        // A district whose staff lines hold what cannot be (a cell that held
        // no number among them) marks its notes, as its own report marks them.
        bool doubt = false;
        if (const Json* own = run.district_docs.doc(run.period, stored))
            for (const Json* entry : Entries(report::indicators(*own)))
                if (staff_in_post(*entry) && !report::lines_doubt(*own, report::Rows{entry}).empty()) {
                    doubt = true;
                    break;
                }
        const std::string tag = report::validate_tag(doubt);
        const auto closed = run.closures.find(stored);
        const report::StaffLeftOut left_out =
            report::staff_left_out(latest_first, earlier, staff_in_post, as_of,
                                   closed == run.closures.end() ? report::Closures{} : closed->second);
        if (std::string note = report::missing_note(left_out.missing, as_of, "staff", "personnels", stored);
            !note.empty())
            missing.push_back(note + tag);
        if (!left_out.blank.of.empty()) blank.emplace_back(stored, left_out.blank);
        if (std::string note = report::staff_without_lines_note(left_out.without_lines, as_of, stored); !note.empty())
            without.push_back(note + tag);
    }
    std::vector<std::string> out = std::move(missing);
    if (std::string note = report::region_blank_table_note(blank); !note.empty()) out.push_back(std::move(note));
    out.insert(out.end(), without.begin(), without.end());
    if (!no_figure.empty()) {
        std::string names;
        for (const std::string& name : no_figure) names += (names.empty() ? "" : ", ") + base::line_safe(name);
        out.push_back(T("_Region totals without the districts that sent no figure: " + names + "._",
                        "_Totaux régionaux sans les districts qui n'ont envoyé aucun chiffre : " + names + "._"));
    }
    return out;
}

// The as-of line of a league table, over the entries of its columns.
std::string table_note(const RegionRun& run, const report::Rows& rows, const DistrictTable& table) {
    const std::set<std::string> banded = banded_elements(rows);
    report::Rows in_columns;
    for (const Json* entry : rows)
        if (std::find(table.cols.begin(), table.cols.end(), column_key(*entry, banded)) != table.cols.end())
            in_columns.push_back(entry);
    return as_of_note(run, in_columns);
}

// The staffing table; its entries, then the finance entries, are set aside
// from sections 3 to 19.
void staffing_block(RegionRun& run) {
    report::Rows staff;
    for (const Json* entry : Entries(report::indicators(run.doc)))
        if (STAFF_RX().match(region_element_of(*entry)) && region_total_of(*entry) != 0) staff.push_back(entry);
    if (!staff.empty()) {
        std::stable_sort(staff.begin(), staff.end(),
                         [](const Json* x, const Json* y) { return region_total_of(*x) > region_total_of(*y); });
        auto& L = run.L;
        L.push_back(T("### Staffing (RMA 9.1, region-wide)", "### Effectifs (RMA 9.1, à l'échelle régionale)"));
        L.push_back(T("| Category | Count | Districts |", "| Catégorie | Effectif | Districts |"));
        L.push_back("|---|---|---|");
        // A staff category whole ("…generaliste/infirmier principal"): the
        // table's columns fit their words.
        for (const Json* entry : staff) {
            const auto reporting = entry->find("districts_reporting");
            const std::string districts =
                reporting != entry->end() && reporting->is_number()
                    ? std::to_string(reporting->get<long long>())
                    : std::to_string(entry->contains("districts") ? entry->at("districts").size() : 0);
            // A count of cells that cannot be is marked where it stands.
            const bool doubt = !report::lines_doubt(run.doc, report::Rows{entry}, "districts").empty();
            L.push_back("| " + base::cell_safe(report::disp(region_element_of(*entry))) + " | " +
                        fmt(region_total_of(*entry)) + report::validate_tag(doubt) + " | " + districts + " |");
        }
        if (const std::string note = as_of_note(run, staff); !note.empty()) L.push_back(note);
        for (const std::string& note : staff_left_out_notes(run, staff)) L.push_back(note);
        L.push_back("");
    }
    run.used.insert(staff.begin(), staff.end());
    for (const Json* entry : Entries(report::indicators(run.doc)))
        if (FINANCE_RX().match(region_element_of(*entry)) && region_total_of(*entry) != 0)
            run.finance.push_back(entry);
    run.used.insert(run.finance.begin(), run.finance.end());
}

const std::vector<base::Regex>& section_patterns() {
    static const std::vector<base::Regex> compiled = [] {
        std::vector<base::Regex> out;
        for (const Section& section : SECTIONS) out.emplace_back(section.pattern, base::Regex::IGNORECASE);
        return out;
    }();
    return compiled;
}

// Section 7b: the campaigns each district's report lists, from the same
// exports. A campaign's cell is the figure the district's report headlines
// it with (campaigns::headline). That line can differ from one district to
// the next: the total adds the cells only when every district's headline is
// the same line, and is "—" otherwise, as no one quantity sums them; a
// note under the table then names each line with its districts. A
// district without the campaign shows "—"; one whose exports record no
// campaign is named under the table, as the totals hold nothing of it. The
// cells left blank on the headline lines, counted as nothing, are named
// with their districts. False when no district has one.
bool campaigns_block(RegionRun& run) {
    struct Column {
        FacilityMap headline;          // district -> its headline figure
        std::set<std::string> lines;   // the elements of those figures
        // Element -> the districts headlined with it, in the table's order.
        std::map<std::string, std::vector<std::string>> districts_of;
    };
    base::OrderedMap<Column> by_campaign;
    std::set<std::string> reporting;
    std::vector<std::string> without;  // districts whose exports record no campaign
    std::vector<std::pair<std::string, report::BlankCells>> blank_cells;
    for (const std::string& stored : run.dists) {
        const std::string district = district_name(stored);
        std::vector<campaigns::Campaign> list;
        try {
            list = campaigns::load(report::title_case(report::district_display_name(stored)), run.period);
        } catch (const programme_files::FileNotFound&) {
            // No element catalogue yet: the district report says so itself.
            continue;
        }
        if (list.empty()) without.push_back(district);
        report::BlankCells blank;
        for (const campaigns::Campaign& c : list) {
            Column* column = by_campaign.find(c.campaign_label);
            if (!column) column = &by_campaign.set(c.campaign_label, Column{});
            const campaigns::ElementRow& lead = campaigns::headline(c);
            column->headline.set(district, lead.total);
            column->lines.insert(lead.element_name);
            column->districts_of[lead.element_name].push_back(district);
            reporting.insert(district);
            blank.add(report::campaign_blank_cells({lead}));
        }
        if (!blank.of.empty()) blank_cells.emplace_back(T("District ", "District ") + district, std::move(blank));
    }
    if (by_campaign.empty()) return false;
    auto& L = run.L;
    std::string names;
    std::vector<std::pair<std::string, const Column*>> cols;  // campaign label, its column
    // In the campaigns' own order, as the district reports list them.
    for (const campaigns::CampaignDataset& dataset : campaigns::CAMPAIGN_DATASETS) {
        const std::string label(dataset.label);
        const Column* found = by_campaign.find(label);
        if (!found) continue;
        names += (names.empty() ? "" : ", ") + T(label, dataset.label_fr);
        cols.emplace_back(label, found);
    }
    const std::string n = std::to_string(by_campaign.size()), k = std::to_string(reporting.size());
    L.push_back(T("The districts' campaign exports record **" + n + "** supplementary campaign(s) in **" + k +
                      "/21** districts: " + base::line_safe(names) + ".",
                  "Les exports de campagnes des districts enregistrent **" + n + "** campagne(s) "
                      "supplémentaire(s) dans **" + k + "/21** districts : " + base::line_safe(names) + "."));
    L.push_back("");
    std::string header = "| DISTRICT |", separator = "|---|";
    for (const auto& [label, column] : cols) {
        header += " " + base::cell_safe(T(label, campaigns::french_label(label))) + " |";
        separator += "---|";
    }
    L.push_back(header);
    L.push_back(separator);
    for (const std::string& district : reporting) {
        std::string line = "| " + base::cell_safe(district) + " |";
        for (const auto& [label, column] : cols) {
            const double* v = column->headline.find(district);
            line += " " + (v ? fmt(*v) : std::string("\u2014")) + " |";
        }
        L.push_back(line);
    }
    std::string total = "| **" + T("REGION TOTAL", "TOTAL RÉGION") + "** |";
    for (const auto& [label, column] : cols)
        total += " " + (column->lines.size() == 1 ? "**" + fmt(report::sum(column->headline)) + "**"
                                                   : std::string("\u2014")) +
                 " |";
    L.push_back(total);
    L.push_back("");
    // Why a total is "—": its cells are different lines.
    std::string mixed;
    for (const auto& [label, column] : cols) {
        if (column->lines.size() < 2) continue;
        std::string lines;
        for (const auto& [element, districts] : column->districts_of) {
            std::string names;
            for (const std::string& d : districts) names += (names.empty() ? "" : ", ") + base::line_safe(d);
            lines += (lines.empty() ? "" : ", ") + base::line_safe(report::disp(element)) + " (" + names + ")";
        }
        mixed += (mixed.empty() ? "" : T("; ", " ; ")) + base::line_safe(T(label, campaigns::french_label(label))) +
                 T(": ", " : ") + lines;
    }
    if (!mixed.empty())
        L.insert(L.end(), {T("_No region total where the districts headline a campaign with different lines, which "
                             "add up to no one quantity: " + mixed + "._",
                             "_Pas de total régional là où les districts présentent une campagne par des lignes "
                             "différentes, qui ne s'additionnent en aucune quantité : " + mixed + "._"),
                           ""});
    if (!without.empty()) {
        std::string names;
        for (const std::string& d : without) names += (names.empty() ? "" : ", ") + base::line_safe(d);
        const bool one = without.size() == 1;
        L.insert(L.end(), {T(std::string("_Not in the table nor in its totals, no campaign being recorded in ") +
                                 (one ? "its" : "their") + " campaign exports (or none sent): " + names + "._",
                             std::string(one ? "_Absent" : "_Absents") +
                                 " du tableau et de ses totaux, aucune campagne n'étant enregistrée dans " +
                                 (one ? "ses" : "leurs") + " exports de campagnes (ou aucun envoyé) : " + names + "._"),
                           ""});
    }
    if (const std::string note = report::region_blank_table_note(blank_cells); !note.empty())
        L.insert(L.end(), {note, ""});
    return true;
}

// Section 18's lead, as its district counterpart's: the national tracer
// medicines that record stock-out days, district by district (a district
// that reports them without any stock-out counts 0). Its total is the sum
// of the districts' counts, as every column's total row is; the number of
// medicines out of stock in at least one district, which the paragraph
// gives, is `out`. Null when no district reports a tracer medicine.
struct StockoutLead {
    const Json* entry = nullptr;
    std::size_t tracked = 0;
    std::size_t out = 0;
};
StockoutLead stockout_lead(RegionRun& run) {
    Json districts = Json::object();
    std::size_t tracked = 0, out = 0;
    for (const auto& [name, drug] : report::drug_stocks(run.doc, "districts")) {
        if (drug.facs.empty()) continue;
        ++tracked;
        out += !drug.so.empty();
        for (const std::string& d : drug.facs)
            if (!districts.contains(d)) districts[d] = 0.0;
        for (const std::string& d : drug.so)
            if (drug.facs.contains(d)) districts[d] = districts[d].get<double>() + 1;
    }
    if (tracked == 0) return {};
    double by_districts = 0;
    for (const auto& [d, n] : districts.items()) by_districts += n.get<double>();
    run.made.push_back(made_entry(STOCKOUT_LEAD, by_districts, std::move(districts)));
    return {&run.made.back(), tracked, out};
}

// The doubt of section 18's lead: the districts whose count of tracer
// medicines out of stock holds a cell that cannot be on a tracer medicine's
// own lines (no other line of the section), and whether the region's count
// of medicines out of stock could change with them: a medicine with such a
// cell that no other district records out of stock.
struct StockoutDoubt {
    std::set<std::string> districts;  // as the report names them
    bool total = false;
};
StockoutDoubt stockout_doubt(const RegionRun& run) {
    std::map<std::string, std::set<std::string>> by_medicine;  // medicine -> stored districts
    for (const Json& entry : report::indicators(run.doc)) {
        const std::string& element = region_element_of(entry);
        const std::optional<std::string> medicine = report::tracer_medicine(element);
        if (!medicine) continue;
        const auto districts = entry.find("districts");
        if (districts == entry.end() || !districts->is_object()) continue;
        for (const auto& [district, value] : districts->items())
            if (value.is_number() && (value.get<double>() < 0 || value.get<double>() >= report::SUSPECT_VALUE))
                by_medicine[*medicine].insert(district);
    }
    if (const auto cells = run.doc.find(std::string(parse::NO_NUMBER_CELLS)); cells != run.doc.end() && cells->is_array())
        for (const Json& cell : *cells)
            if (cell.is_object())
                if (const std::optional<std::string> medicine = report::tracer_medicine(cell.value("element", "")))
                    by_medicine[*medicine].insert(cell.value("district", ""));
    StockoutDoubt out;
    const auto drugs = report::drug_stocks(run.doc, "districts");
    for (const auto& [medicine, districts] : by_medicine) {
        for (const std::string& d : districts) out.districts.insert(district_name(d));
        const report::DrugStock* drug = drugs.find(medicine);
        const bool out_elsewhere = drug && std::any_of(drug->so.begin(), drug->so.end(), [&](const std::string& d) {
                                       return !districts.contains(d);
                                   });
        out.total = out.total || !out_elsewhere;
    }
    return out;
}

// Section 18's paragraph: the district report's count of tracer medicines
// with a stock-out, then the districts with the most and the fewest (or the
// one count of them all).
// A district whose tracer medicines' lines hold what cannot be (`doubtful`)
// is not ranked; the region's count is to validate when `total_doubtful`.
// A district ranked whose medicines' lines lack facility-months has what
// `gap_notes` holds for it beside its count; where the sentence names a tie,
// the named districts' gaps go into one note instead (`tie_note`, which the
// section writes under its table; appended to the paragraph when null).
std::string stockout_paragraph(const StockoutLead& lead, const FacilityMap& dt, const std::string& plabel,
                               const std::set<std::string>& doubtful, bool total_doubtful,
                               const std::map<std::string, std::string>& gap_notes, std::string* tie_note) {
    const std::string tag = report::validate_tag(total_doubtful);
    const std::string tracked = std::to_string(lead.tracked), out = std::to_string(lead.out);
    const std::string count = std::to_string(dt.size());
    std::string text = T("The districts tracked **" + tracked + "** national tracer medicines in " + plabel + " (" +
                             count + "/21 districts); **" + out + "**" + tag + " experienced at least one stockout.",
                         "Les districts ont suivi **" + tracked + "** " +
                             std::string(i18n::agree(static_cast<double>(lead.tracked), "médicament traceur national",
                                                     "médicaments traceurs nationaux")) +
                             " en " + plabel + " (" + count + "/21 districts) ; **" + out + "**" + tag + " " +
                             std::string(i18n::agree(static_cast<double>(lead.out), "a connu", "ont connu")) +
                             " au moins une rupture.");
    const FacilityMap ranked = report::without_places(dt, doubtful);
    if (ranked.size() >= 2) {
        // Every district of a tie is named, at the top and at the bottom.
        const std::vector<std::string> top = report::largest_keys(ranked), bottom = report::smallest_keys(ranked);
        const TieWording tie = tie_wording(ranked, top, bottom, gap_notes, ranked.size() == dt.size());
        const double most = ranked.at(top.front()), fewest = ranked.at(bottom.front());
        std::vector<std::string> unranked;
        for (const auto& [district, value] : dt)
            if (doubtful.contains(district)) unranked.push_back(district);
        if (most == fewest)
            text += " " + T((unranked.empty() ? "Every district" : "Every district ranked") + std::string(" had **") +
                                fmt(most) + "** of them out of stock.",
                            (unranked.empty() ? "Chaque district" : "Chaque district classé") +
                                std::string(" en a eu **") + fmt(most) + "** en rupture.");
        else if (tie.all_but_one_top)
            // All districts but one share the most: no ranking, one count.
            text += " " + T(tie.every_en + " but " + base::line_safe(bottom.front()) + " had **" + fmt(most) +
                                "** of them out of stock; " + base::line_safe(bottom.front()) + " had " +
                                fmt(fewest) + ".",
                            tie.every_fr + " sauf " + base::line_safe(bottom.front()) + " en ont eu **" + fmt(most) +
                                "** en rupture ; " + base::line_safe(bottom.front()) + " en a eu " + fmt(fewest) +
                                ".");
        else if (tie.all_but_one_bottom)
            text += " " + T("**" + base::line_safe(top.front()) + "** had the most out of stock (" + fmt(most) +
                                "); " + tie.other_en + " had " + fmt(fewest) + ".",
                            "**" + base::line_safe(top.front()) + "** en a eu le plus en rupture (" + fmt(most) +
                                ") ; " + tie.other_fr + " en ont eu " + fmt(fewest) + ".");
        else {
            // A tie's districts with their gaps after its one figure.
            const auto at = [&](const std::vector<std::string>& names, double value, std::string_view mark) {
                return names.size() == 1 ? report::tied_places(names, fmt(value), mark, tie.beside)
                                         : report::names_joined(names, mark) + " (" + fmt(value) +
                                               tie.within(names) + ")";
            };
            text += " " + T("Tracer medicines out of stock by district: most in " + at(top, most, "**") +
                                ", fewest in " + at(bottom, fewest, "") + ".",
                            "Médicaments traceurs en rupture par district : le plus à " + at(top, most, "**") +
                                ", le moins à " + at(bottom, fewest, "") + ".");
        }
        text += report::not_ranked_sentence(unranked);
        if (tie_note) *tie_note = tie.note;
        else if (!tie.note.empty()) text += " " + tie.note;
    }
    return text;
}

// The regional document's lines of the weekly surveillance form (MAPE) not
// claimed yet, as section 11's pattern finds them.
report::Rows weekly_form_lines(const RegionRun& run) {
    for (std::size_t i = 0; i < SECTIONS.size(); ++i)
        if (section_key(SECTIONS[i].heading) == "11.")
            return report::section_rows(run.doc, section_patterns()[i], run.used);
    return {};
}

// The counts below zero of the lines the section's district figures are
// counted from, in each district's own document, as its report's note names
// them ("<line> (District Dunor, Kelba: -500)"): a facility's count below
// zero can vanish from the district's figure (the larger of two forms'
// lines, the other with no value), so the row alone would not show it.
std::string district_lines_below_zero(RegionRun& run, const std::vector<const DistrictFigure*>& figures) {
    std::string out;
    for (const std::string& stored : run.dists) {
        const Json* doc = run.district_docs.doc(run.period, stored);
        if (!doc) continue;
        report::Rows rows;
        for (const Json* entry : report::Entries(report::indicators(*doc)))
            if (counted_by(figures, entry->at("element").get_ref<const std::string&>())) rows.push_back(entry);
        if (const std::string listed = report::below_zero(rows, "facilities", stored); !listed.empty())
            out += (out.empty() ? "" : T("; ", " ; ")) + listed;
    }
    return out;
}

// The districts (without "District ") whose figure in a league-table column
// is counted from a cell that cannot be: for a district figure, a cell of
// the lines it is counted from, in the region's document or among the
// district's own facilities (whose sum can hide a count below zero); for a
// line's column, a cell of that line that held no number (the table reads
// the line's values itself), or a whole of a declared pair that one of the
// district's facilities left blank while its part is counted, in the period
// or one of its months (report::wholes_left_blank). A cell of any other
// line of the section is no doubt of the column's.
// The districts (without "District ") whose cell of a league-table column
// is a whole of a declared pair that one of their facilities left blank
// while its part is counted, in the period or one of its months
// (report::wholes_left_blank), or recorded below its part
// (report::wholes_past): of the lines a district figure is counted from, or
// of the column's own line. Such a whole is doubted, as the district's own
// report doubts it. `left_blank_only`: the wholes left blank alone.
std::set<std::string> column_whole_doubted(RegionRun& run, const Key& column, bool left_blank_only = false) {
    std::set<std::string> out;
    const DistrictFigure* figure = district_figure(column.first);
    if (!figure && report::pairs_of_line(column.first).empty()) return out;
    for (const std::string& stored : run.dists)
        if (const Json* doc = run.district_docs.doc(run.period, stored)) {
            report::Rows rows;
            for (const Json* entry : report::Entries(report::indicators(*doc))) {
                const std::string& element = entry->at("element").get_ref<const std::string&>();
                if (figure ? counted_by({figure}, element) : element == column.first) rows.push_back(entry);
            }
            if (!report::wholes_left_blank(*doc, rows).empty() ||
                (!left_blank_only && !report::wholes_past(*doc, rows).empty()))
                out.insert(district_name(stored));
        }
    return out;
}

std::set<std::string> column_doubt(RegionRun& run, const Key& column) {
    std::set<std::string> out = column_whole_doubted(run, column);
    if (const DistrictFigure* figure = district_figure(column.first)) {
        // The doubt of the lines the figure counts, as the district's own
        // section marks it.
        const std::vector<const base::Regex*> lines = counted_lines(*figure);
        for (const std::string& district : report::places_to_validate(run.doc, lines, "districts"))
            out.insert(district_name(district));
        for (const std::string& stored : run.dists)
            if (const Json* doc = run.district_docs.doc(run.period, stored))
                if (!report::places_to_validate(*doc, lines).empty()) out.insert(district_name(stored));
        return out;
    }
    const auto cells = run.doc.find(std::string(parse::NO_NUMBER_CELLS));
    if (cells == run.doc.end() || !cells->is_array()) return out;
    for (const Json& cell : *cells)
        if (cell.is_object() && cell.value("element", "") == column.first &&
            (column.second == ALL_AGES || cell.value("category", "") == column.second))
            out.insert(district_name(cell.value("district", "")));
    return out;
}

// A stored district's months, read for the cells its facilities left blank
// and for the facility-months its lines lack (made on first use). It knows
// the district's closed facilities, as the district's own months do: a
// month after a facility closed is none its lines lack.
report::Trend& blank_trend(RegionRun& run, const std::string& stored) {
    std::unique_ptr<report::Trend>& trend = run.blank_trends[stored];
    if (!trend) {
        trend = std::make_unique<report::Trend>(report::district_file(stored), run.period);
        if (const auto closed = run.closures.find(stored); closed != run.closures.end())
            trend->set_closures(closed->second);
    }
    return *trend;
}

// The cells a district's facilities left blank, read from its months once:
// section 7's dose cells over every age band (key "") and over each
// target's band, and every cell of the monthly report's lines.
std::map<std::string, report::BlankCells>& district_blank_cells(RegionRun& run, const std::string& stored) {
    auto [at, fresh] = run.blank_cells.try_emplace(stored);
    std::map<std::string, report::BlankCells>& of_band = at->second;
    if (!fresh) return of_band;
    report::Trend& trend = blank_trend(run, stored);
    // The district's period entries, whose lines the dose figures count.
    report::BlankCells all;
    if (const Json* period_doc = run.district_docs.doc(run.period, stored); period_doc != nullptr) {
        const report::Entries counted = report::indicators(*period_doc);
        const bool fr = i18n::is_fr();
        all = report::immunization::dose_cells_left_blank(trend, fr, counted);
        if (!all.of.empty())
            for (const Antigen& a : ANTIGENS)
                if (!of_band.contains(std::string(a.band)))
                    of_band.emplace(std::string(a.band),
                                    report::immunization::dose_cells_left_blank(trend, fr, counted, a.band));
    }
    of_band.emplace("", std::move(all));
    run.left_blank[stored] = report::named_cells_left_blank(
        trend, [](const std::string& e) -> std::optional<std::string> { return e; },
        [](const std::string& e) { return report::monthly_report_element(e); });
    return of_band;
}

// The cells a district's facilities left blank on the line a column sums,
// in a month they sent their monthly report, named after the column's line
// (of the column's category, for a column of one); a cell recorded under
// last year's form counts as recorded. A count at a date (a stock, the
// active file) reads only the month the district's figure is taken at.
report::BlankCells line_cells_left_blank(RegionRun& run, const std::string& stored, const Key& column,
                                         std::string name = {}) {
    std::map<std::string, report::BlankCells>& of_line = district_blank_cells(run, stored);
    const std::string& element = column.first;
    if (name.empty()) name = lead_name({element, "default"}, labels::UNCUT);
    // Kept by the name too: a figure's column names the cells of the line it
    // counts after itself, the line's own column after the line.
    const std::string key = '\x02' + column.first + '\x1f' + column.second + '\x1f' + name;
    if (const auto at = of_line.find(key); at != of_line.end()) return at->second;
    // The line under any year of its form's code.
    const base::Regex rx = report::line_any_year_rx(element);
    std::optional<std::string> taken_at;
    if (const std::vector<std::string> months = report::Trend::months_of(run.period); !months.empty())
        for (const Json& entry : run.doc.at("indicators"))
            if (region_element_of(entry) == element &&
                (column.second == ALL_AGES || entry.at("category").get_ref<const std::string&>() == column.second) &&
                count_at_a_date(entry)) {
                const auto as_of = entry.find("as_of");
                taken_at = as_of != entry.end() && as_of->is_object() && as_of->contains(stored)
                               ? as_of->at(stored).get<std::string>()
                               : months.back();
                break;
            }
    report::BlankCells out;
    for (const auto& [facility, months] : run.left_blank[stored].of)
        for (const auto& [month, cells] : months) {
            if (taken_at && month != *taken_at) continue;
            for (const std::string& cell : cells) {
                const std::size_t cut = cell.find('\x1f');
                const std::string category = cell.substr(cut + 1);
                if (rx.contains(cell.substr(0, cut)) && (column.second == ALL_AGES || category == column.second))
                    out.of[facility][month].insert(name + '\x1f' + category);
            }
        }
    return of_line.emplace(key, std::move(out)).first->second;
}

// A district's weekly totals' facility-weeks not received (but those of
// its facilities closed) and cells left blank in the period, as its own
// section 11 names them.
const report::WeeklyGaps& district_weekly_gaps(RegionRun& run, const std::string& stored) {
    if (const auto at = run.weekly_lacking.find(stored); at != run.weekly_lacking.end()) return at->second;
    const report::PeriodWeekly weekly = report::period_weekly(
        run.district_weekly.year(stored, run.period.substr(0, std::min<std::size_t>(4, run.period.size()))),
        run.period);
    const auto shown = [&](const std::string& label) {
        const std::string* french = weekly.french.find(label);
        return i18n::is_fr() && french ? *french : label;
    };
    const auto closed = run.closures.find(stored);
    return run.weekly_lacking
        .emplace(stored, report::weekly_gaps(weekly, district_name(stored), run.period, shown,
                                             closed == run.closures.end() ? report::Closures{} : closed->second))
        .first->second;
}

// The cells a district's facilities left blank on the lines a section 11
// weekly column (its cases or its deaths of one disease) sums.
report::BlankCells weekly_column_cells(RegionRun& run, const std::string& stored, const Key& column) {
    const report::WeeklyGaps& gaps = district_weekly_gaps(run, stored);
    for (const auto& [label, shown] : gaps.shown)
        for (const auto& [prefix, cells] :
             {std::pair{T("Weekly cases: ", "Cas hebdomadaires : "), &gaps.blank_cases},
              std::pair{T("Weekly deaths: ", "Décès hebdomadaires : "), &gaps.blank_deaths}})
            if (column.first == std::string(NAMED_COLUMN) + prefix + shown)
                if (const auto at = cells->find(label); at != cells->end()) return at->second;
    return {};
}

// The dose cells a district's facilities left blank that a section 7
// column counts as nothing, as the district's own section 7 names them: the
// Penta 3 doses over their target's age band, as its coverage counts them;
// a line's column the cells of its own dose line (of its category, for a
// column of one).
report::BlankCells column_cells_left_blank(RegionRun& run, const std::string& stored, const Key& column) {
    std::map<std::string, report::BlankCells>& of_band = district_blank_cells(run, stored);
    const bool fr = i18n::is_fr();
    if (column.first == PENTA3_LEAD)
        for (const Antigen& a : ANTIGENS)
            if (a.name == "Penta 3") {
                const auto band = of_band.find(std::string(a.band));
                return band == of_band.end() ? report::BlankCells{} : band->second.of_doses({"Penta 3"});
            }
    // A district figure counted on one line, on the line the district's own
    // document counts, named as its column is.
    if (const DistrictFigure* figure = district_figure(column.first)) {
        // One counted over several lines (a form's lines by sex or band, two
        // forms' lines), on the lines the district's own sections read its
        // cells on, each cell named after its own line.
        if (figure->parts != nullptr) {
            std::map<std::string, report::BlankCells>& of_line = run.blank_cells[stored];
            const std::string key = '\x03' + column.first;
            if (const auto at = of_line.find(key); at != of_line.end()) return at->second;
            report::BlankCells out = report::figure_cells_left_blank(
                blank_trend(run, stored), figure->parts(),
                [](const std::string& element) -> std::optional<std::string> {
                    return lead_name({element, "default"}, labels::UNCUT);
                },
                figure->reported);
            return of_line.emplace(key, std::move(out)).first->second;
        }
        const Json* doc = run.district_docs.doc(run.period, stored);
        if (doc == nullptr) return {};
        const std::optional<std::string> counted =
            report::counted_element(report::indicators(*doc), *figure->sources.front());
        if (!counted) return {};
        return line_cells_left_blank(run, stored, {*counted, std::string(ALL_AGES)},
                                     lead_name({column.first, "default"}, labels::UNCUT));
    }
    if (column.first.starts_with(NAMED_COLUMN)) return weekly_column_cells(run, stored, column);
    if (column.first.starts_with('\x01')) return {};
    // The dose line a cell of the column's element is named after, as
    // cells_left_blank names it: the first that finds it.
    const std::vector<report::DoseLine> lines = report::immunization::dose_lines(fr);
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [&](const report::DoseLine& l) { return l.rx->contains(column.first); });
    // A column of a dose's other line (vulnerable populations, catch-up) is
    // no line the dose figures count: its own cells.
    const Json* period_doc = run.district_docs.doc(run.period, stored);
    const auto counted = line == lines.end() || period_doc == nullptr
                             ? std::nullopt
                             : report::counted_element(report::indicators(*period_doc), *line->rx);
    if (!counted || report::year_free(*counted) != report::year_free(column.first))
        return line_cells_left_blank(run, stored, column);
    if (of_band.at("").of.empty()) return {};
    report::BlankCells out = of_band.at("").of_doses({line->name});
    if (column.second == ALL_AGES) return out;
    const std::string cell = line->name + '\x1f' + column.second;
    for (auto facility = out.of.begin(); facility != out.of.end();) {
        for (auto month = facility->second.begin(); month != facility->second.end();) {
            std::erase_if(month->second, [&](const std::string& c) { return c != cell; });
            month = month->second.empty() ? facility->second.erase(month) : std::next(month);
        }
        facility = facility->second.empty() ? out.of.erase(facility) : std::next(facility);
    }
    return out;
}

// The districts (without "District ") whose cell of a column of BCG, Penta 3
// or MR1 doses counts a dose cell one of their facilities left blank: a
// figure to validate, as the district's own key table and section 7 mark
// those dose totals.
std::set<std::string> doses_counting_blank(RegionRun& run, const Key& column) {
    std::set<std::string> out;
    const bool fr = i18n::is_fr();
    const std::string bcg = report::immunization::antigen_name("BCG", fr),
                      mr1 = report::immunization::antigen_name("MR1", fr);
    const std::vector<std::string_view> doses{bcg, "Penta 3", mr1};
    for (const std::string& stored : run.dists)
        if (!column_cells_left_blank(run, stored, column).of_doses(doses).of.empty())
            out.insert(district_name(stored));
    return out;
}

// The facilities holding a value on each element of a district's own
// document of the month; none when it has no document.
const std::optional<std::map<std::string, std::vector<std::uint32_t>>>& month_holders(RegionRun& run,
                                                                                     const std::string& stored,
                                                                                     const std::string& month) {
    const auto [at, fresh] = run.holders.try_emplace({stored, month});
    if (!fresh) return at->second;
    std::vector<std::string> in_period = report::Trend::months_of(run.period);
    if (in_period.empty()) in_period.push_back(run.period);
    // The period's months are kept by the district documents (other blocks
    // read them); an earlier month is read for this alone and let go.
    std::optional<Json> own;
    const Json* doc = nullptr;
    if (std::find(in_period.begin(), in_period.end(), month) != in_period.end()) {
        doc = run.district_docs.doc(month, stored);
    } else if ((own = report::load(report::district_file(stored), month)) && own->contains("indicators")) {
        doc = &*own;
    }
    if (doc == nullptr) return at->second;
    std::vector<std::string>& names = run.facility_names[stored];
    std::map<std::string, std::uint32_t> index;
    for (std::uint32_t i = 0; i < names.size(); ++i) index.emplace(names[i], i);
    auto& held = at->second.emplace();
    for (const Json& entry : report::indicators(*doc)) {
        const auto facilities = entry.find("facilities");
        if (facilities == entry.end() || !facilities->is_object()) continue;
        auto& of = held[entry.at("element").get<std::string>()];
        for (const auto& item : facilities->items()) {
            if (!item.value().is_number()) continue;
            const auto [place, added] = index.emplace(item.key(), static_cast<std::uint32_t>(names.size()));
            if (added) names.push_back(item.key());
            of.push_back(place->second);
        }
    }
    return at->second;
}

// The facility-months a district's figure lacks: the months of the period
// in which a facility that reports the lines `line` accepts sent none.
report::MissingMonths district_gaps(RegionRun& run, const std::string& stored,
                                    const std::function<bool(const std::string&)>& line, const std::string& period) {
    static const report::Closures NONE;
    const auto closed = run.closures.find(stored);
    // The facilities that sent, in a month, a line `keep` accepts.
    const auto holders = [&](const std::function<bool(const std::string&)>& keep) {
        return [&run, &stored, keep](const std::string& month) -> std::optional<std::set<std::string>> {
            const auto& held = month_holders(run, stored, month);
            if (!held) return std::nullopt;
            const std::vector<std::string>& names = run.facility_names[stored];
            std::set<std::string> out;
            for (const auto& [element, facilities] : *held)
                if (keep(element))
                    for (const std::uint32_t i : facilities) out.insert(names[i]);
            return out;
        };
    };
    // Then the facilities that sent their monthly report, with or without
    // the lines, and those whose form of the period's month left a cell of
    // the lines blank.
    std::vector<std::string> in_period = report::Trend::months_of(run.period);
    if (in_period.empty()) in_period.push_back(run.period);
    const auto blank_of = [&run, &stored, &line,
                           in_period](const std::string& month) -> std::optional<std::set<std::string>> {
        if (std::find(in_period.begin(), in_period.end(), month) == in_period.end()) return std::nullopt;
        const Json* doc = run.district_docs.doc(month, stored);
        if (doc == nullptr) return std::nullopt;
        return report::facilities_leaving_blank(*doc, line);
    };
    return report::missing_months(period, holders(line), closed == run.closures.end() ? NONE : closed->second,
                                  holders([](const std::string& element) {
                                      return report::monthly_report_element(element);
                                  }),
                                  blank_of);
}

// The lines a regional column is counted from in a district's months: a
// district figure's sources, a line's own element; none for section 18's
// stock-outs and the weekly lines, not read from the month documents.
std::function<bool(const std::string&)> column_lines(const Key& column) {
    if (const DistrictFigure* figure = district_figure(column.first)) {
        // Read on the lines the figure counts, as the district's own section
        // reads its months: a facility-month holding only another form's
        // line of it is one the figure lacks.
        const std::vector<const base::Regex*> sources = counted_lines(*figure);
        return [sources](const std::string& element) {
            return std::any_of(sources.begin(), sources.end(),
                               [&](const base::Regex* rx) { return rx->contains(element); });
        };
    }
    if (column.first.starts_with('\x01') || column.first.starts_with(NAMED_COLUMN)) return {};
    return [element = column.first](const std::string& e) { return e == element; };
}

// What a ranking of the districts on `column` adds beside each district
// whose figure lacks facility-months, and the districts most of whose
// facility-months are missing (figures to validate, not ranked).
struct DistrictGaps {
    std::map<std::string, std::string> notes;  // district (as the report names it) -> note
    // District (as the report names it) -> the gaps its note names.
    std::map<std::string, report::MissingMonths> of;
    // District -> how many facility-months its figure lacks (those with one).
    std::map<std::string, report::MonthsLacking> counts;
    // District -> the facility-months its notes name as forms that came
    // without the lines (facility -> months; those with one).
    std::map<std::string, std::map<std::string, std::vector<std::string>>> without_line;
    std::set<std::string> mostly;
    // The region's facility-months on the lines, over every district, and
    // how many of them are missing.
    report::FacilityMonths region;
    // District -> its gaps in this period against the previous one's (with
    // a previous period).
    std::map<std::string, report::LikeForLike> compared;
};
// The district figures counted on one line of their pattern, the line each
// district's own document counts (facility_totals_rx): a district's months
// are read on that line, not on another form's line of the same figure.
const base::Regex* one_line_source(const Key& column) {
    const DistrictFigure* figure = district_figure(column.first);
    if (figure == nullptr || figure->sources.size() != 1) return nullptr;
    using Of = report::FacilityMap (*)(const Entries&);
    for (const Of of : {Of(report::anc1_women), Of(report::llins_at_anc), Of(report::facility_deliveries),
                        Of(report::birth_declarations), Of(report::all_cause_consultations)})
        if (figure->of == of) return figure->sources.front();
    return nullptr;
}

// Adds a district's gaps (`district` as the report names it) to `out`.
void add_district_gaps(DistrictGaps& out, const std::string& district, const report::MissingMonths& gaps) {
    if (std::string note = report::district_missing_note(gaps); !note.empty()) out.notes[district] = std::move(note);
    out.of[district] = gaps;
    if (const report::MonthsLacking lacking = report::months_lacking_of(gaps); lacking.total() > 0)
        out.counts[district] = lacking;
    if (!gaps.without_line.empty()) out.without_line[district] = gaps.without_line;
    const report::FacilityMonths months = report::facility_months(gaps, gaps.reporting);
    if (months.mostly()) out.mostly.insert(district);
    out.region += months;
}

// `counted_on`, when given, is the pattern of a figure counted on one of its
// lines: each district's months are read on the line its own document of
// the period counts.
DistrictGaps district_gaps_of(RegionRun& run, const std::function<bool(const std::string&)>& line,
                              bool against_previous = false, const base::Regex* counted_on = nullptr) {
    DistrictGaps out;
    if (!line) return out;
    // Each element is tested once, whatever district and month hold it.
    std::unordered_map<std::string, bool> tested;
    const auto on_line = [&](const std::string& element) {
        auto at = tested.find(element);
        if (at == tested.end()) at = tested.emplace(element, line(element)).first;
        return at->second;
    };
    for (const std::string& stored : run.dists) {
        std::optional<std::string> counted;
        if (counted_on != nullptr)
            if (const Json* doc = run.district_docs.doc(run.period, stored))
                counted = report::counted_element(report::indicators(*doc), *counted_on);
        const std::function<bool(const std::string&)> district_line = [&](const std::string& element) {
            return counted ? element == *counted : on_line(element);
        };
        const report::MissingMonths gaps = district_gaps(run, stored, district_line, run.period);
        const std::string district = district_name(stored);
        add_district_gaps(out, district, gaps);
        if (against_previous && run.prev_period)
            out.compared[district] =
                report::like_for_like(gaps, district_gaps(run, stored, district_line, *run.prev_period));
    }
    return out;
}

// Section 18's facility-months, read by the district's own step
// (stockout_gaps): stored district -> tracer medicine -> what its line
// lacks in the district's months, for every medicine a district reports.
using StockGaps = std::map<std::string, std::map<std::string, report::MissingMonths>>;
StockGaps stock_gaps_of(RegionRun& run) {
    std::vector<std::string> drugs;
    for (const auto& [name, drug] : report::drug_stocks(run.doc, "districts"))
        if (!drug.facs.empty()) drugs.push_back(name);
    StockGaps out;
    for (const std::string& stored : run.dists)
        for (const std::string& drug : drugs) out[stored][drug] = report::stockout_gaps(blank_trend(run, stored), drug);
    return out;
}

// The count of tracer medicines out of stock lacks, in a district, the
// facility-months in which a facility sent none of the medicines' lines.
DistrictGaps stockout_lead_gaps(const StockGaps& of) {
    DistrictGaps out;
    for (const auto& [stored, drugs] : of) {
        std::vector<report::MissingMonths> each;
        for (const auto& [drug, gaps] : drugs) each.push_back(gaps);
        add_district_gaps(out, district_name(stored), report::lacking_every(each));
    }
    return out;
}

// The note under section 18's table: each column with what each district's
// cell lacks, the facility-months its line lacks there (the district's own
// report names the facilities): a tracer medicine's as the district's
// section 18 reads them, any other line's on its own element.
std::string stock_columns_note(RegionRun& run, const StockGaps& of, const std::vector<Key>& cols) {
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, report::MonthsLacking>>>> rows;
    for (const Key& column : cols) {
        if (column.first.starts_with('\x01') || column.first.starts_with(NAMED_COLUMN)) continue;
        const std::optional<std::string> medicine = report::tracer_medicine(column.first);
        const std::function<bool(const std::string&)> line = medicine ? nullptr : column_lines(column);
        if (!medicine && !line) continue;
        std::vector<std::pair<std::string, report::MonthsLacking>> districts;
        for (const auto& [stored, drugs] : of) {
            const auto at = medicine ? drugs.find(*medicine) : drugs.end();
            if (medicine && at == drugs.end()) continue;
            const report::MonthsLacking lacking = report::months_lacking_of(
                medicine ? at->second : district_gaps(run, stored, line, run.period));
            if (lacking.total() > 0) districts.emplace_back(district_name(stored), lacking);
        }
        rows.emplace_back(lead_name(column, labels::UNCUT), std::move(districts));
    }
    return report::region_missing_totals_note(rows);
}

// The districts whose own report marks the count a column repeats as a
// figure to validate because most of its facility-months are missing: the
// counts it judges on them, each over the lines of its pattern, as the
// district counts it (none for a column of another figure).
std::set<std::string> column_mostly_missing(RegionRun& run, const Key& column) {
    for (const base::Regex* rx : report::counts_judged_on_months())
        if (rx->contains(column.first))
            return district_gaps_of(run, [rx](const std::string& element) { return rx->contains(element); }).mostly;
    return {};
}

TotalGaps total_gaps(RegionRun& run, const std::function<bool(const std::string&)>& line,
                     const std::map<std::string, report::BlankCells>* named) {
    DistrictGaps gaps = district_gaps_of(run, line);
    if (named != nullptr)
        for (const auto& [district, cells] : *named) {
            const auto of = gaps.of.find(district);
            if (of == gaps.of.end()) continue;
            const report::MonthsLacking lacking =
                report::months_lacking_of(report::without_cells_named(of->second, cells));
            if (lacking.total() > 0)
                gaps.counts[district] = lacking;
            else
                gaps.counts.erase(district);
        }
    return {{gaps.counts.begin(), gaps.counts.end()}, gaps.region.mostly()};
}

// The same for section 11's weekly columns, counted from each district's
// weekly summary: the weeks of the period it holds no value of, named, and
// the districts that lack most of them.
DistrictGaps weekly_gaps_of(RegionRun& run, bool against_previous = false) {
    DistrictGaps out;
    const auto year_of = [](const std::string& period) { return period.substr(0, std::min<std::size_t>(4, period.size())); };
    for (const std::string& stored : run.dists) {
        const report::PeriodWeekly weekly =
            report::period_weekly(run.district_weekly.year(stored, year_of(run.period)), run.period);
        // No weekly export: the district stands in no weekly column.
        if (weekly.data.weeks.empty()) continue;
        std::size_t expected = 0;
        const std::vector<std::string> lacking = report::weeks_missing(run.period, weekly.data.weeks, &expected);
        const std::string district = district_name(stored);
        // The weeks no facility's report came in, then the facility-weeks
        // not received in the weeks the summary holds.
        const report::WeeklyGaps& facility_weeks = district_weekly_gaps(run, stored);
        if (std::string note =
                report::weeks_missing_note(lacking) + report::facility_weeks_note(facility_weeks.not_received);
            !note.empty())
            out.notes[district] = std::move(note);
        if (2 * lacking.size() > expected || facility_weeks.mostly()) out.mostly.insert(district);
        // Against the previous period, the weeks either summary lacks: a
        // change is counted over the districts that hold every week of both.
        if (against_previous && run.prev_period) {
            const report::PeriodWeekly before = report::period_weekly(
                run.district_weekly.year(stored, year_of(*run.prev_period)), *run.prev_period);
            out.compared[district] = report::weeks_like_for_like(
                district, lacking, report::weeks_missing(*run.prev_period, before.data.weeks));
        }
    }
    return out;
}

// The declared pairs past their whole in each district's own document: its
// facilities or its sums, as its own report marks them.
const std::map<std::string, std::vector<std::pair<const report::DeclaredPair*, report::PairOver>>>& past_pairs(
    RegionRun& run) {
    if (run.past) return *run.past;
    run.past.emplace();
    for (const std::string& stored : run.dists) {
        const Json* doc = run.district_docs.doc(run.period, stored);
        if (!doc) continue;
        const Entries entries(report::indicators(*doc));
        const std::string district = district_name(stored);
        // The deaths given a cause as the district's section 16 counts
        // them, month by month.
        report::MonthEntries months;
        for (const std::string& month : report::Trend::months_of(run.period))
            if (const Json* d = run.district_docs.doc(month, stored)) months.emplace_back(report::indicators(*d));
        if (months.empty()) months.push_back(entries);
        // Its facilities named within it as the other notes name them
        // ("District Dunor, Abusa").
        for (const report::DeclaredPair& pair : report::declared_pairs())
            if (report::PairOver over = pair.id == "deaths_by_cause"
                                            ? report::deaths_past_recorded(entries, months, stored)
                                            : report::pair_over(pair, entries, stored);
                over.any()) {
                if (pair.id == "deaths_by_cause")
                    run.past_death_lines[district] = report::death_lines_past_recorded(entries, months, over);
                (*run.past)[district].emplace_back(&pair, std::move(over));
            }
    }
    return *run.past;
}

// Whether a regional column counts a district's deaths that its own
// section 16 marks: a line of them, or a district figure counted from one.
bool death_column_past(const RegionRun& run, const std::string& district, const Key& column) {
    const auto at = run.past_death_lines.find(district);
    if (at == run.past_death_lines.end()) return false;
    if (const DistrictFigure* figure = district_figure(column.first))
        return std::any_of(at->second.begin(), at->second.end(), [&](const std::string& element) {
            return std::any_of(figure->sources.begin(), figure->sources.end(),
                               [&](const base::Regex* rx) { return rx->contains(element); });
        });
    return at->second.contains(column.first);
}

// Whether a regional column shows the part of the pair (the figure that
// passes its whole): a line the part is counted from, or the district
// figure of the part.
bool column_of_part(const Key& column, const report::DeclaredPair& pair) {
    if (const DistrictFigure* figure = district_figure(column.first)) return figure->of == pair.part;
    return pair.part_line(column.first);
}

// Whether a regional column shows the whole of the pair: a line the whole
// is counted from, or the district figure of the whole.
bool column_of_whole(const Key& column, const report::DeclaredPair& pair) {
    if (const DistrictFigure* figure = district_figure(column.first)) return figure->of == pair.whole;
    return pair.whole_line(column.first);
}

// The note under a league table naming, for each declared pair of its
// columns, the districts whose own figures are past its whole and their
// facilities that are; empty when none is. A column of the whole whose
// cell lacks what a facility left blank, or sent as 0, beside its part is
// marked for that part: the note names it, though the part's own column
// is not shown. A column of deaths counted into a cause a district's own
// section 16 marks (its TB or diabetes deaths) is marked for the deaths
// given a cause: the note names that pair's facilities of the districts it
// marks.
std::string pairs_past_note(RegionRun& run, const std::vector<Key>& cols) {
    const auto& past = past_pairs(run);
    std::vector<std::string> what;
    for (const report::DeclaredPair& pair : report::declared_pairs()) {
        const bool side_shown = std::any_of(cols.begin(), cols.end(), [&](const Key& col) {
            return column_of_part(col, pair) ||
                   (column_of_whole(col, pair) && !column_whole_doubted(run, col).empty());
        });
        const auto deaths_marked = [&](const std::string& district) {
            return pair.id == "deaths_by_cause" && std::any_of(cols.begin(), cols.end(), [&](const Key& col) {
                       return death_column_past(run, district, col);
                   });
        };
        if (!side_shown &&
            std::none_of(past.begin(), past.end(), [&](const auto& held) { return deaths_marked(held.first); }))
            continue;
        std::string list;
        for (const auto& [district, pairs] : past)
            for (const auto& [declared, over] : pairs) {
                if (declared != &pair || (!side_shown && !deaths_marked(district))) continue;
                const std::string at = !over.listed.empty()
                                           ? over.listed
                                           : base::line_safe(district) + " (" + fmt(over.part_sum) +
                                                 T(" of ", " sur ") + fmt(over.whole_sum) + ")";
                list += (list.empty() ? "" : ", ") + at;
            }
        if (!list.empty())
            what.push_back(T("more " + std::string(pair.part_en) + " than " + std::string(pair.whole_en) +
                                 ", which the districts' figures count: ",
                             "plus " + i18n::elide("de", std::string(pair.part_fr)) + " que " + i18n::elide("de", std::string(pair.whole_fr)) +
                                 ", que les chiffres des districts comptent : ") +
                           list);
    }
    if (what.empty()) return {};
    return report::figure_to_validate(report::reasons_text(what));
}

// The note naming the districts' cells marked because most of the
// facility-months of the count they repeat are missing, as each district's
// own report marks that count: "_Figure to validate: counts most of whose
// facility-months are missing, as each district's own report marks them:
// Dunor (Persons tested for HIV, …), …._"; empty when none is.
std::string mostly_missing_cells_note(const std::map<std::string, std::vector<std::string>>& columns_of) {
    std::string list;
    for (const auto& [district, columns] : columns_of) {
        std::string named;
        for (const std::string& column : columns) named += (named.empty() ? "" : ", ") + base::line_safe(column);
        list += (list.empty() ? "" : ", ") + base::line_safe(district) + " (" + named + ")";
    }
    if (list.empty()) return {};
    return report::figure_to_validate(
        T("counts most of whose facility-months are missing, as each district's own report marks them: " + list,
          "effectifs dont la plupart des mois de formation manquent, comme le rapport de chaque district les marque : " +
              list));
}

// The note under a league table whose Penta 3 column counts a district
// whose facility records third Penta doses past what its first ones
// explain (report::third_doses_doubted): each such facility within its
// district, as the district's own section 7 names it; empty when none does.
std::string third_doses_past_note(RegionRun& run, const std::vector<Key>& cols) {
    if (std::none_of(cols.begin(), cols.end(), [](const Key& col) { return col.first == PENTA3_LEAD; })) return {};
    std::string list;
    for (const std::string& stored : run.dists)
        if (const Json* doc = run.district_docs.doc(run.period, stored))
            if (const std::string listed = report::third_doses_listed(Entries(report::indicators(*doc)), stored);
                !listed.empty())
                list += (list.empty() ? "" : ", ") + listed;
    return report::third_doses_note(list);
}

// Whether an entry of a league table counts a side of a declared pair (its
// part, or its whole): a line that side is counted from, or the district
// figure of that side.
bool entry_of_side(const Json& entry, const report::DeclaredPair& pair, bool part) {
    const std::string& element = region_element_of(entry);
    if (const DistrictFigure* figure = district_figure(element)) return figure->of == (part ? pair.part : pair.whole);
    return part ? pair.part_line(element) : pair.whole_line(element);
}

// The note under a league table naming the districts whose row holds the
// part of a declared pair past its whole ("District Dunor (5,004 of 8)"),
// where the district's own document does not already show it (its
// facilities are then named by pairs_past_note); empty when none does.
std::string pairs_past_in_rows_note(RegionRun& run, const report::Rows& rows) {
    const auto& past = past_pairs(run);
    return report::parts_over_wholes_note(
        rows, "districts", entry_of_side, [&](const report::DeclaredPair& pair, const std::string& district) {
            const auto held = past.find(district_name(district));
            return held != past.end() && std::any_of(held->second.begin(), held->second.end(),
                                                     [&](const auto& p) { return p.first == &pair; });
        });
}

// The note under section 16's table for its columns of stillbirths and
// early neonatal deaths: each district with the facility-months its count
// lacks (a form sent without the line, or no form), counted by district as
// the finance totals' are (the district's own section 16 names the
// facilities of its early neonatal deaths); empty when none lacks one.
std::string death_counts_missing_note(RegionRun& run, const report::Rows& rows) {
    struct Count {
        const char *en, *fr;
        std::vector<const base::Regex*> lines;
    };
    const Count counts[] = {
        {"stillbirths", "mort-nés", {&STILLB_RX(), &STILLB_PART_RX()}},
        {"early neonatal deaths (first 24h)", "décès néonatals précoces (24 premières heures)", {&NEODEATH24_RX()}},
    };
    std::string parts;
    for (const Count& count : counts) {
        const auto on_line = [&](const std::string& element) {
            return std::any_of(count.lines.begin(), count.lines.end(),
                               [&](const base::Regex* rx) { return rx->contains(element); });
        };
        // Whether or not the table has room for its column, the section
        // holds the count.
        if (std::none_of(rows.begin(), rows.end(), [&](const Json* entry) { return on_line(region_element_of(*entry)); }))
            continue;
        // A district whose cells of the count cannot be (one below zero, or
        // that held no number) may lack a month only for that cell: its
        // count of months is to validate too.
        std::set<std::string> doubtful;
        for (const std::string& district : report::places_to_validate(run.doc, count.lines, "districts"))
            doubtful.insert(district_name(district));
        std::string list;
        for (const std::string& stored : run.dists)
            if (const std::size_t n = report::months_lacking(district_gaps(run, stored, on_line, run.period)); n > 0)
                list += (list.empty() ? "" : ", ") + base::line_safe(district_name(stored)) + " (" +
                        std::to_string(n) + ")" + report::validate_tag(doubtful.contains(district_name(stored)));
        if (list.empty()) continue;
        parts += (parts.empty() ? "" : T("; ", " ; ")) + T(std::string(count.en) + " in ", std::string(count.fr) + " à ") + list;
    }
    if (parts.empty()) return {};
    return T("_Facility-months missing from the districts' counts, counted as none: " + parts + "._",
             "_Mois de formation absents des comptes des districts, comptés pour aucun : " + parts + "._");
}

void programme_sections(RegionRun& run) {
    auto& L = run.L;
    auto& figs = *run.figs;
    const Json* prev = run.prev_doc ? &*run.prev_doc : nullptr;
    // The monthly files' copy of the weekly form's lines belongs to section
    // 11, which shows the weekly figures themselves: claimed before any
    // section, so that none whose pattern also finds one (a malaria or a
    // deliveries line) shows it beside its own figures.
    const report::Rows weekly_lines = weekly_form_lines(run);
    run.used.insert(weekly_lines.begin(), weekly_lines.end());
    for (std::size_t i = 0; i < SECTIONS.size(); ++i) {
        const std::string_view key = section_key(SECTIONS[i].heading);
        report::Rows rows = report::section_rows(run.doc, section_patterns()[i], run.used);
        L.push_back(H2(SECTIONS[i].heading));
        // The campaigns have their own exports, which no element pattern
        // finds in the regional document.
        if (key == "7b." && rows.empty() && campaigns_block(run)) continue;
        Json prev_figures = {{"indicators", Json::array()}};
        if (key == "11.") {
            // The weekly surveillance as each district's report counts it,
            // from its weekly exports, not the monthly files' copy of them
            // (claimed above and not shown).
            for (Json& entry : weekly_entries(run.district_weekly, run.dists, run.period)) {
                run.made.push_back(std::move(entry));
                rows.push_back(&run.made.back());
            }
            if (run.prev_period)
                for (Json& entry : weekly_entries(run.district_weekly, run.dists, *run.prev_period))
                    prev_figures["indicators"].push_back(std::move(entry));
        }
        if (rows.empty()) {
            // A section whose only cells held no number has no data, but
            // the cells are named as every section names them.
            const std::vector<const base::Regex*> own{&section_patterns()[i]};
            if (const std::string note = report::no_number_note(run.doc, own); !note.empty()) {
                L.insert(L.end(), {note, ""});
                continue;
            }
            // One line of the list that the file shows as two.
            L.push_back(T("_No non-zero data reported in DHIS2 for this period._\n",
                          "_Aucune donnée non nulle rapportée dans DHIS2 pour cette période._\n"));
            continue;
        }
        run.used.insert(rows.begin(), rows.end());
        const std::vector<const base::Regex*> lead_patterns = section_lead(SECTIONS[i].heading);
        // The section's district figures first; the lines they are counted
        // from are then no columns of their own.
        report::Rows shown;
        std::vector<const DistrictFigure*> present;  // the figures some district's document holds
        bool figures_lead = false;
        for (const DistrictFigure& figure : district_figures()) {
            if (figure.section != key) continue;
            if (std::optional<Json> entry = district_figure_entry(run.district_docs, run.dists, figure, run.period)) {
                run.made.push_back(std::move(*entry));
                shown.push_back(&run.made.back());
                present.push_back(&figure);
                figures_lead = figures_lead || figure.leads;
                if (run.prev_period)
                    if (std::optional<Json> before =
                            district_figure_entry(run.district_docs, run.dists, figure, *run.prev_period,
                                                  run.period))
                        prev_figures["indicators"].push_back(std::move(*before));
            }
        }
        for (const Json* entry : rows) {
            const std::string& element = region_element_of(*entry);
            if (counted_by(present, element)) continue;
            if (figures_lead && std::any_of(lead_patterns.begin(), lead_patterns.end(),
                                            [&](const base::Regex* rx) { return rx->contains(element); }))
                continue;
            shown.push_back(entry);
        }
        StockoutLead stockouts;
        if (key == "18." && (stockouts = stockout_lead(run)).entry) shown.insert(shown.begin(), stockouts.entry);
        // The districts whose section lines hold a cell that cannot be: the
        // notes name them all.
        std::vector<const base::Regex*> lines{&section_patterns()[i]};
        for (const DistrictFigure* figure : present) lines.insert(lines.end(), figure->sources.begin(), figure->sources.end());
        std::set<std::string> doubtful;
        for (const std::string& district : report::places_to_validate(run.doc, lines, "districts"))
            doubtful.insert(district_name(district));
        // The stock-out count's doubt is that of the tracer medicines' own
        // cells, each medicine's apart.
        const StockoutDoubt stockouts_doubt = stockouts.entry ? stockout_doubt(run) : StockoutDoubt{};
        // A column's doubt is that of the lines its figure is counted from,
        // and of no other line of the section.
        std::map<Key, std::set<std::string>> column_doubts;
        const auto doubt_of = [&](const Key& column) -> const std::set<std::string>& {
            auto at = column_doubts.find(column);
            if (at != column_doubts.end()) return at->second;
            if (column.first == STOCKOUT_LEAD) return column_doubts.emplace(column, stockouts_doubt.districts).first->second;
            // A column of BCG, Penta 3 or MR1 doses also doubts the cells
            // that count a dose cell left blank.
            std::set<std::string> doubt = column_doubt(run, column);
            doubt.merge(doses_counting_blank(run, column));
            return column_doubts.emplace(column, std::move(doubt)).first->second;
        };
        // A district's cell of a side of a declared pair that its own
        // figures hold past its whole is a figure to validate.
        const auto& past = past_pairs(run);
        // The deaths given a cause mark each column of deaths counted into a
        // cause the district's own section 16 marks, in whatever section it
        // stands (its malaria, TB, maternal or diabetes deaths too), as the
        // district's own figure of those deaths is marked.
        const CellToValidate past_whole = [&past, &run](const std::string& district, const Key& column) {
            const auto at = past.find(district);
            return at != past.end() && std::any_of(at->second.begin(), at->second.end(), [&](const auto& held) {
                       if (held.first->id == "deaths_by_cause") return death_column_past(run, district, column);
                       return column_of_part(column, *held.first);
                   });
        };
        // A district most of whose facility-months are missing on the
        // lines of a count its own report judges on them: a figure to
        // validate in whichever column repeats the count, as its own report
        // marks it, not only in the one ranked.
        std::map<Key, std::set<std::string>> mostly_missing;
        const auto mostly_of = [&](const Key& column) -> const std::set<std::string>& {
            auto at = mostly_missing.find(column);
            if (at == mostly_missing.end())
                at = mostly_missing.emplace(column, column_mostly_missing(run, column)).first;
            return at->second;
        };
        // A district whose figure counts a facility's cell that cannot be
        // carries the mark in that figure's cell, as in the sentence.
        const CellToValidate marked = [&](const std::string& district, const Key& column) {
            return past_whole(district, column) || doubt_of(column).contains(district) ||
                   mostly_of(column).contains(district);
        };
        // A cell that lacks a whole its facility left blank leaves the
        // choice and order of the columns open, as a cell of no number does
        // (a whole recorded below its part is a count all the same).
        std::map<Key, std::set<std::string>> left_blank;
        const CellToValidate left_open = [&](const std::string& district, const Key& column) {
            auto at = left_blank.find(column);
            if (at == left_blank.end()) at = left_blank.emplace(column, column_whole_doubted(run, column, true)).first;
            return at->second.contains(district);
        };
        const DistrictTable table = district_table(shown, 8, lead_patterns, &run.doc, marked, left_open);
        std::set<std::string> lead_doubt = doubt_of(table.cols.front());
        lead_doubt.insert(table.lead_open.begin(), table.lead_open.end());
        // A made column's previous figure is among the previous period's
        // made entries, a line's in the previous regional document.
        const bool made_lead = table.cols.front().first.starts_with('\x01') ||
                               table.cols.front().first.starts_with(NAMED_COLUMN);
        const Json* prev_of_lead = made_lead ? (prev ? &prev_figures : nullptr) : prev;
        // A district ranked on a figure that lacks facility-months has them
        // named; one that lacks most of them is to validate, not ranked. Its
        // change against the previous period is told by the gaps of both.
        // Section 18's count of medicines out of stock is counted from the
        // tracer medicines' own lines.
        // Section 11's weekly columns from the districts' weekly summaries.
        const bool weekly_lead = key == "11." && table.cols.front().first.starts_with(NAMED_COLUMN);
        const StockGaps stock_gaps = stockouts.entry ? stock_gaps_of(run) : StockGaps{};
        DistrictGaps gaps =
            stockouts.entry ? stockout_lead_gaps(stock_gaps)
            : weekly_lead   ? weekly_gaps_of(run, prev_of_lead != nullptr)
                          : district_gaps_of(run, column_lines(table.cols.front()), prev_of_lead != nullptr,
                                             one_line_source(table.cols.front()));
        lead_doubt.insert(gaps.mostly.begin(), gaps.mostly.end());
        const std::set<std::string>& lead_mostly = mostly_of(table.cols.front());
        lead_doubt.insert(lead_mostly.begin(), lead_mostly.end());
        // The cells a district's facilities left blank on the lines a column
        // sums, counted as nothing, named beside the district where its
        // figure is ranked and under the table (section 7's dose cells as
        // its own section 7 names them).
        std::vector<std::pair<std::string, report::BlankCells>> blank_cells;
        for (const std::string& stored : run.dists) {
            report::BlankCells cells;
            for (const Key& column : table.cols) {
                const report::BlankCells of_column = column_cells_left_blank(run, stored, column);
                // Beside the ranked district, a facility-month its note names
                // as a form without the line is not named again for its cells;
                // the months the note names with their cells are named there
                // alone.
                if (column == table.cols.front()) {
                    const std::string district = district_name(stored);
                    const auto without = gaps.without_line.find(district);
                    const report::BlankCells beside =
                        without == gaps.without_line.end() ? of_column
                                                           : report::unnamed_as_without_line(of_column, without->second);
                    if (const std::string note = report::blank_note(beside, report::blank_facilities(beside));
                        !note.empty()) {
                        if (const auto at = gaps.of.find(district); at != gaps.of.end())
                            gaps.notes[district] =
                                report::district_missing_note(report::without_cells_named(at->second, beside));
                        gaps.notes[district] += note;
                    }
                }
                cells.add(of_column);
            }
            if (!cells.of.empty()) blank_cells.emplace_back(stored, std::move(cells));
        }
        const FacilityMap dt = district_totals(shown, table.cols.front());
        std::vector<std::string> lead_marked;
        for (const auto& [district, value] : dt)
            if (past_whole(district, table.cols.front())) lead_marked.push_back(district);
        // A tie's facility-months not received stand in one note, the
        // first under the table, not inside the sentence's list of names.
        std::string tie_note;
        L.push_back(stockouts.entry ? stockout_paragraph(stockouts, dt, run.plabel, lead_doubt,
                                                         stockouts_doubt.total || !table.lead_open.empty(), gaps.notes,
                                                         &tie_note)
                                    : regional_report::narrative(shown, table.by_el, table.cols, prev_of_lead,
                                                                 run.plabel, lead_doubt, past_whole, gaps.notes,
                                                                 gaps.compared, &tie_note));
        if (dt.size() >= 2) {
            // The chart's title line holds a shorter name than its caption.
            const std::string title = lead_name(table.cols.front(), 56);
            const std::string lead = lead_name(table.cols.front(), labels::UNCUT);
            std::vector<std::string> drawn_doubtful;
            for (const auto& [district, value] : dt)
                if (lead_doubt.contains(district) || value < 0 || value >= report::SUSPECT_VALUE ||
                    std::find(lead_marked.begin(), lead_marked.end(), district) != lead_marked.end())
                    drawn_doubtful.push_back(district);
            report::add_figure(figs, L,
                               base::line_safe(T(lead + " — district league table, " + run.plabel,
                                                 lead + " — classement des districts, " + run.plabel)) +
                                   report::caption_to_validate(drawn_doubtful),
                               [&](const std::filesystem::path& png) {
                                   return charts::barh_facilities(dt,
                                                                  T(title + " by district, " + run.plabel,
                                                                    title + " par district, " + run.plabel),
                                                                  png, drawn_doubtful);
                               });
        }
        append_lines(L, table.lines);
        if (!tie_note.empty()) L.push_back(tie_note);
        if (!table.choice_note.empty()) L.push_back(table.choice_note);
        if (const std::string note = table_note(run, shown, table); !note.empty()) L.push_back(note);
        if (!table.lacking_note.empty()) L.insert(L.end(), {"", table.lacking_note});
        if (stockouts.entry)
            if (const std::string note = stock_columns_note(run, stock_gaps, table.cols); !note.empty())
                L.insert(L.end(), {"", note});
        if (const std::string note = report::region_blank_table_note(blank_cells); !note.empty())
            L.insert(L.end(), {"", note});
        if (std::any_of(table.cols.begin(), table.cols.end(),
                        [](const Key& col) { return HIV_FILEACTIVE_RX().contains(col.first); }))
            for (const std::string& note : active_file_left_out_notes(run)) L.push_back(note);
        // A district's count below zero stands in its row as computed; the
        // note names the district and the line, and the facilities' counts
        // below zero that its figures are counted from.
        std::string below = report::below_zero(shown, "districts");
        if (const std::string raw = district_lines_below_zero(run, present); !raw.empty())
            below += (below.empty() ? "" : T("; ", " ; ")) + raw;
        if (const std::string note = report::counts_below_zero_note(below); !note.empty())
            L.insert(L.end(), {"", note});
        // So is a district's count that no register holds, which marks the
        // district's cells.
        if (const std::string note = report::suspect_places_note(run.doc, lines, "districts"); !note.empty())
            L.insert(L.end(), {"", note});
        // A facility's value that held no number is left out of its
        // district's row, and named.
        if (const std::string note = report::no_number_note(run.doc, lines); !note.empty())
            L.insert(L.end(), {"", note});
        // The declared pairs decide: a district's row past the whole, and
        // the districts whose own figures are.
        if (const std::string note = pairs_past_in_rows_note(run, shown); !note.empty())
            L.insert(L.end(), {"", note});
        if (const std::string note = pairs_past_note(run, table.cols); !note.empty()) L.insert(L.end(), {"", note});
        {
            std::map<std::string, std::vector<std::string>> mostly_cells;  // district -> its columns so marked
            for (const Key& column : table.cols) {
                const std::set<std::string>& mostly = mostly_of(column);
                if (mostly.empty()) continue;
                for (const auto& [district, value] : district_totals(shown, column))
                    if (mostly.contains(district))
                        mostly_cells[district].push_back(lead_name(column, labels::UNCUT));
            }
            if (const std::string note = mostly_missing_cells_note(mostly_cells); !note.empty())
                L.insert(L.end(), {"", note});
        }
        if (const std::string note = third_doses_past_note(run, table.cols); !note.empty())
            L.insert(L.end(), {"", note});
        if (key == "16.")
            if (const std::string note = death_counts_missing_note(run, shown); !note.empty())
                L.insert(L.end(), {"", note});
        L.push_back("");
    }
}

// Section 20: each district's revenue, loans and expenditure as its own
// report's section 20 counts them (its finance lines, by the same
// function), the region's sums in one paragraph, the revenue chart, and the
// table of the region's finance lines, a balance being the last month's.
void finance_block(RegionRun& run) {
    auto& L = run.L;
    L.push_back(T("## 20. HEALTH FINANCING (RMA 8.4, FCFA)", "## 20. FINANCEMENT DE LA SANTÉ (RMA 8.4, FCFA)"));
    // district -> its finance lines, each with the district's value as its total
    std::map<std::string, std::vector<Json>> lines;
    for (const Json* entry : run.finance)
        if (auto d = entry->find("districts"); d != entry->end() && d->is_object())
            for (const auto& item : d->items())
                if (item.value().is_number() && item.value().get<double>() != 0)
                    lines[item.key()].push_back({{"element", entry->at("element")},
                                                 {"category", entry->at("category")},
                                                 {"total", item.value()}});
    FacilityMap dist_rev;
    double loans = 0, spent = 0;
    // Each district's entries its own report leaves out, named as it does.
    std::vector<std::pair<std::string, std::vector<report::FinanceLeftOut>>> left_out;
    // A region's sum that leaves out a district's entry lacks what its
    // facilities sent: to validate, as the district's own sums are; and a
    // district whose revenue leaves one out leads on nothing.
    bool earned_short = false, loans_short = false, spent_short = false;
    std::set<std::string> short_of;
    for (const auto& [stored, finance] : lines) {
        const report::FinanceTotals totals = report::finance_totals(finance);
        if (!totals.left_out.empty()) left_out.emplace_back(district_name(stored), totals.left_out);
        earned_short = earned_short || totals.earned_short;
        loans_short = loans_short || totals.loans_short;
        // A district left without revenue brings no expenditure either.
        spent_short = spent_short || totals.spent_short || (!totals.revenue && totals.earned_short && totals.spent != 0);
        if (totals.earned_short) short_of.insert(district_name(stored));
        if (!totals.revenue) continue;
        dist_rev.set(district_name(stored), totals.earned);
        loans += totals.loans;
        spent += totals.spent;
    }
    // The districts whose finance cells (a facility's, in the district's own
    // document) cannot be: their figures, and the region's sums that add
    // them, are to validate.
    std::set<std::string> doubtful;
    for (const std::string& d : report::places_to_validate(run.doc, FINANCE_RX(), "districts"))
        doubtful.insert(district_name(d));
    for (const auto& [stored, finance] : lines)
        if (const Json* doc = run.district_docs.doc(run.period, stored);
            doc && report::lines_doubtful(*doc, FINANCE_RX()))
            doubtful.insert(district_name(stored));
    const std::string tag = report::validate_tag(!doubtful.empty() || earned_short);
    const std::string loans_tag = report::validate_tag(!doubtful.empty() || loans_short);
    const std::string spent_tag = report::validate_tag(!doubtful.empty() || spent_short);
    const std::string left_out_note = report::finance_left_out_note(left_out);
    if (dist_rev.empty()) {
        L.push_back(T("_No revenue data reported this period._", "_Aucune donnée de recettes rapportée cette période._"));
        if (!left_out_note.empty()) L.insert(L.end(), {"", left_out_note});
        L.push_back("");
        return;
    }
    const double grand = report::sum(dist_rev);
    // The district that leads is one whose revenue holds most of its
    // facility-months; the months its figure lacks are named beside it.
    const DistrictGaps gaps = district_gaps_of(run, [](const std::string& element) {
        return FINANCE_RX().match(element).has_value();
    });
    // A district whose revenue is to validate (a cell that cannot be, an
    // entry left out) leads on nothing and is named; one that lacks most of
    // its facility-months leads only when every other does.
    const auto unranked = [&](const std::string& district) {
        return doubtful.contains(district) || short_of.contains(district);
    };
    auto hi = dist_rev.end();
    for (const bool mostly_too : {false, true}) {
        for (auto it = dist_rev.begin(); it != dist_rev.end(); ++it)
            if (!unranked(it->first) && (mostly_too || !gaps.mostly.contains(it->first)) &&
                (hi == dist_rev.end() || it->second > hi->second))
                hi = it;
        if (hi != dist_rev.end()) break;
    }
    std::vector<std::string> left_unranked;
    for (const auto& [district, amount] : dist_rev)
        if (unranked(district)) left_unranked.push_back(district);
    for (const std::string& district : short_of)
        if (!dist_rev.contains(district)) left_unranked.push_back(district);
    // The cells a district's facilities left blank on the finance lines its
    // sums count, counted as nothing, as its own section 20 names them: those
    // of its revenue beside it where it leads, every one under the table.
    std::map<std::string, std::string> stored_of;
    std::vector<std::pair<std::string, report::BlankCells>> blank_cells;
    for (const std::string& stored : run.dists) {
        stored_of[district_name(stored)] = stored;
        if (report::BlankCells cells = report::finance_cells_left_blank(blank_trend(run, stored)); !cells.of.empty())
            blank_cells.emplace_back(stored, std::move(cells));
    }
    std::string led_en, led_fr;
    if (hi != dist_rev.end()) {
        const auto gap = gaps.notes.find(hi->first);
        std::string blank;
        if (const auto stored = stored_of.find(hi->first); stored != stored_of.end()) {
            report::BlankCells earned = report::finance_cells_left_blank(blank_trend(run, stored->second), true);
            if (const auto without = gaps.without_line.find(hi->first); without != gaps.without_line.end())
                earned = report::unnamed_as_without_line(earned, without->second);
            blank = report::blank_note(earned, report::blank_facilities(earned));
        }
        const std::string name = base::line_safe(hi->first),
                          amount = fmt(hi->second) + " FCFA" + report::validate_tag(gaps.mostly.contains(hi->first)) +
                                   (gap == gaps.notes.end() ? std::string() : gap->second) + blank;
        led_en = ", led by **" + name + "** (" + amount + ")";
        led_fr = ", en tête **" + name + "** (" + amount + ")";
    }
    const std::string not_ranked = report::not_ranked_sentence(left_unranked);
    std::string text = T("Health facilities of the region recorded total revenue of **" + fmt(grand) + " FCFA**" + tag +
                             " for " + run.plabel + led_en + ".",
                         "Les formations sanitaires de la région ont enregistré des recettes totales de **" +
                             fmt(grand) + " FCFA**" + tag + " pour " + run.plabel + led_fr + ".") +
                       not_ranked;
    if (loans != 0)
        text += T(" In addition, " + fmt(loans) + " FCFA" + loans_tag + " was received as loans.",
                  " En outre, " + fmt(loans) + " FCFA" + loans_tag + " ont été reçus sous forme d'emprunts.");
    if (spent != 0)
        text += T(" Recorded expenditure totalled **" + fmt(spent) + " FCFA**" + spent_tag + ".",
                  " Les dépenses enregistrées ont totalisé **" + fmt(spent) + " FCFA**" + spent_tag + ".");
    // The months a facility sent no finance line count as nothing in the
    // region's sums, as in each district's own: named after them.
    std::vector<std::pair<std::string, report::MonthsLacking>> lacking;
    for (const auto& [district, count] : gaps.counts)
        if (dist_rev.contains(district)) lacking.emplace_back(district, count);
    text += report::region_totals_missing_sentence(lacking);
    L.push_back(text);
    if (!left_out_note.empty()) L.insert(L.end(), {"", left_out_note});
    if (dist_rev.size() > 1) {
        auto& figs = *run.figs;
        report::add_figure(figs, L,
                           T("Health facility revenue by district (FCFA), " + run.plabel,
                             "Recettes des formations sanitaires par district (FCFA), " + run.plabel),
                           [&](const std::filesystem::path& png) {
                               return charts::barh_facilities(dist_rev,
                                                              T("Revenue by district (FCFA), " + run.plabel,
                                                                "Recettes par district (FCFA), " + run.plabel),
                                                              png);
                           });
    }
    if (!run.finance.empty()) {
        const CellToValidate marked = [&](const std::string& district, const Key&) {
            return doubtful.contains(district);
        };
        const DistrictTable table = district_table(run.finance, 8, {}, &run.doc, marked);
        append_lines(L, table.lines);
        if (!table.choice_note.empty()) L.push_back(table.choice_note);
        if (const std::string note = table_note(run, run.finance, table); !note.empty()) L.push_back(note);
        if (!table.lacking_note.empty()) L.insert(L.end(), {"", table.lacking_note});
    }
    if (const std::string note = report::region_blank_table_note(blank_cells); !note.empty())
        L.insert(L.end(), {"", note});
    L.push_back("");
}

std::string replaced_all(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The hand-filled tables' introductions as the regional office's: the
// partners support the region, the projects are the region's, the regional
// team fills them in.
std::string regional_intro(const ManualTable& table) {
    if (table.intro.starts_with("Active partners"))
        return T("Active partners supporting the region and their interventions (to be completed by the regional "
                 "team).",
                 "Partenaires actifs appuyant la région et leurs interventions (à compléter par l'équipe régionale).");
    if (table.intro.starts_with("Infrastructure projects"))
        return T("Infrastructure projects carried out or ongoing in the region during the period (to be completed by "
                 "the regional team).",
                 "Projets d'infrastructure réalisés ou en cours dans la région durant la période (à compléter par "
                 "l'équipe régionale).");
    return replaced_all(replaced_all(TT(table.intro), "district team", "regional team"), "l'équipe de district",
                        "l'équipe régionale");
}

void closing_blocks(RegionRun& run) {
    auto& L = run.L;
    for (const ManualTable& table : MANUAL_TABLES) {
        L.push_back(H2(table.heading));
        const std::string intro = regional_intro(table);
        L.push_back("_" + intro + "_");
        L.push_back("");
        std::string header = "|", separator = "|", blank = "|";
        for (std::string_view column : table.columns) {
            header += " " + TT(column) + " |";
            separator += "---|";
            blank += "   |";
        }
        L.push_back(header);
        L.push_back(separator);
        for (int i = 0; i < table.empty_rows; ++i) L.push_back(blank);
        L.push_back("");
    }

    L.push_back(H2("23. SYNTHESIS, SWOT & ACTION PLAN"));
    L.push_back(T("_Regional synthesis, SWOT analysis and action plan — to be completed at the regional review "
                  "meeting._",
                  "_Synthèse régionale, analyse SWOT et plan d'action — à compléter lors de la réunion de revue "
                  "régionale._"));
    L.push_back("");
    L.push_back("### " + TT("SWOT Analysis"));
    for (std::string_view head : {"| Strengths | Weaknesses |", "| Opportunities | Threats |"}) {
        L.push_back(TT(head));
        L.push_back("|---|---|");
        for (int i = 0; i < 4; ++i) L.push_back("|  |  |");
        L.push_back("");
    }
    L.push_back(T("### Regional Action Plan", "### Plan d'action régional"));
    L.push_back(TT("| S/N | Problem identified | Planned action | Responsible | Deadline | Success indicator |"));
    L.push_back("|---|---|---|---|---|---|");
    for (int i = 0; i < 10; ++i) L.push_back("|   |   |   |   |   |   |");
    L.push_back("");
}

report::Written write_regional_report(const RegionRun& run, std::ostream& out) {
    const fs::path out_dir = apppaths::data("reports");
    fs::create_directories(out_dir);
    clear_abandoned_temporaries(out_dir);
    const fs::path path = out_dir / base::path_from("REGION_" + base::safe_file_part(run.period) +
                                                    (i18n::is_fr() ? "_fr" : "") + ".md");
    std::string text;
    for (std::size_t i = 0; i < run.L.size(); ++i) {
        if (i) text += '\n';
        text += run.L[i];
    }
    base::write_file_atomic(path, base::text_file_line_ends(text));
    run.figs->clear_others();
    out << "report: " << base::path_text(path) << " (" << run.L.size() << " lines)\n";
    return {path, std::move(text), run.figs->hold()};
}

}  // namespace

std::string period_label(std::string_view period) {
    const std::string year(period.substr(0, std::min<std::size_t>(4, period.size())));
    if (period.size() == 6 && base::is_ascii_digits(period)) return std::string(period.substr(4, 2)) + "/" + year;
    if (period.size() == 4) return T("YEAR " + std::string(period), "ANNÉE " + std::string(period));
    return report::part_of_year(period.substr(std::min<std::size_t>(4, period.size()))) + "/" + year;
}

report::Written main(std::string_view period_view, std::optional<std::string_view> prev_period,
                     std::string_view lang, std::ostream& out, const report::Options& options) {
    i18n::set_lang(lang);
    RegionRun run;
    run.period = std::string(period_view);

    std::optional<Json> doc = report::load("REGION", run.period);
    if (!doc || doc->empty()) throw Stop("missing REGION.json for " + run.period + " — run parse first");
    run.doc = std::move(*doc);
    if (prev_period && !prev_period->empty()) {
        run.prev_doc = report::load("REGION", *prev_period);
        if (run.prev_doc) run.prev_period = std::string(*prev_period);
    }
    const std::string year = run.period.substr(0, std::min<std::size_t>(4, run.period.size()));
    const Json denoms = base::read_json(apppaths::META() / base::path_from("denominators_" + year + ".json"));
    if (denoms.is_object())
        if (auto r = denoms.find("REGION"); r != denoms.end() && r->is_object()) run.rpop = *r;

    for (const Json* entry : Entries(report::indicators(run.doc)))
        if (auto d = entry->find("districts"); d != entry->end() && d->is_object())
            for (const auto& item : d->items()) run.dists.insert(item.key());
    if (auto m = run.doc.find("months_included"); m != run.doc.end() && m->is_number()) run.months = m->get<int>();
    run.plabel = period_label(run.period);
    run.population_gaps = region_population_gaps(denoms, run.period, options);
    run.closures = region_closures(run.dists, options);
    run.districts_without_population = region_districts_without_population(denoms, run.dists);

    opening_sections(run, denoms);
    counts_at_the_last_month(run);
    run.figs.emplace("REGION", run.period);
    key_coverage_block(run);
    staffing_block(run);
    programme_sections(run);
    finance_block(run);
    closing_blocks(run);
    return write_regional_report(run, out);
}

}  // namespace corvane::legacy::halvern::regional_report
