// Coverage equity: health areas counted by coverage band, for the deck's
// equity chart columns and for the regional report's equity section.
#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/word/figures.hpp"

namespace corvane::legacy::epi_report::epi_reference_tables {

namespace {

// Sorts health areas into the coverage bands of EQUITY_BANDS and presents the counts as chart
// columns and as report text. Each tally starts from a map holding every band at zero, and later
// lookups dereference the result of find without checking it, so that seeding has to come first.
// equity fills one tally per district, feeds the same numbers to the chart series, then adds the
// tallies up for the bullets and the closing note. The per-district tallies and the series both
// follow the order of the districts argument, which is what ties a count back to its name.
BandCounts zero_counts() {
    BandCounts counts;
    for (const auto& band : EQUITY_BANDS) counts.set(std::string(band.label), 0);
    return counts;
}

// Expects counts to come from zero_counts, since the label found must already be a key. A coverage
// that falls in no band changes nothing.
void count_in(BandCounts& counts, Value coverage) {
    if (const auto band = equity_band_of(coverage)) ++*counts.find(*band);
}

// Distinct names, ascending by case-folded form.
std::vector<std::string> sorted_folded(const std::set<std::string>& names) {
    // The set has removed exact duplicates only, and its own order is case-sensitive, hence the
    // second ordering.
    return epi_config::by_folded_name({names.begin(), names.end()});
}

struct BandPhrase {
    std::string_view en;
    std::string_view fr;
};
// Read by the same index as EQUITY_BANDS, so both must keep the same length and order: entry 0
// words the lowest band, entry 3 the one above 100%.
inline constexpr std::array<BandPhrase, 4> BAND_PHRASES{{
    {"less than 50%", "inf\u00e9rieures \u00e0 50 %"},
    {"between 50%-79%", "entre 50 % et 79 %"},
    {"between 80%-100%", "entre 80 % et 100 %"},
    {"above 100%", "sup\u00e9rieures \u00e0 100 %"},
}};

}  // namespace

// A name without a coverage enters no band, so the counts can add up to less than the number of
// names. A coverage of 0 is a value and is counted. A name listed twice counts twice.
BandCounts band_counts(const std::vector<std::string>& names, const UnitValue& coverage_of) {
    BandCounts counts = zero_counts();
    for (const auto& name : names)
        if (const Value coverage = coverage_of(name)) count_in(counts, coverage);
    return counts;
}

// Outside a regional report there is one column, headed by the scope in capitals, and
// district_names is taken as the list of areas; area_rows is not read. In a regional report each
// district gets its own column, filled from area_rows.
EquityColumns equity_columns(std::string_view scope, const std::vector<std::pair<std::string, std::string>>& area_rows,
                             const std::vector<std::string>& district_names, bool regional) {
    EquityColumns out;
    if (!regional) {
        const std::string label = base::to_upper(scope);
        out.labels.push_back(label);
        out.areas.set(label, sorted_folded(std::set<std::string>(district_names.begin(), district_names.end())));
        return out;
    }
    std::map<std::string, std::set<std::string>> by_district;
    // Keyed by the case-folded district, so rows spelled "Alpha" and "ALPHA" fill one set, while
    // the column label keeps the spelling of district_names.
    for (const auto& [district, area] : area_rows) by_district[base::casefold(district)].insert(area);
    for (const auto& district : district_names) {
        out.labels.push_back(district);
        const auto found = by_district.find(base::casefold(district));
        // A district without rows still gets an empty list, so every label has its entry in areas.
        out.areas.set(district, found == by_district.end() ? std::vector<std::string>{} : sorted_folded(found->second));
    }
    return out;
}

formatting::Lines equity(const report_context::Context& ctx, std::string_view antigen,
                         const std::vector<std::string>& districts, const AreasOf& areas_of_district,
                         const UnitAntigenValue& area_coverage) {
    // An area that reported nothing has no coverage: counting it as 0 would
    // put it below 50 %, so it is counted apart, and the bands add up to the
    // areas with a coverage.
    const std::string code(antigen);
    long long without_data = 0;
    // An area most of whose period's reports were not received has figures
    // that measure no period: counted in no band, and named.
    const auto gaps_of = area_gaps_of(ctx.model, ctx.scope);
    std::vector<std::string> left_out;
    std::vector<BandCounts> by_district;
    by_district.reserve(districts.size());
    figures::Series series;
    // Every legend is entered before any district is read, so the lookup below finds it and the
    // bands keep the order of EQUITY_BANDS.
    for (const auto& band : EQUITY_BANDS) series.set(equity_band_legend(band.label), {});
    for (const auto& district : districts) {
        BandCounts counts = zero_counts();
        for (const auto& area : areas_of_district(district)) {
            if (gaps_of(area).mostly_missing) {
                left_out.push_back(area);
                // Skips before the coverage is read, so the area is not added to without_data
                // either.
                continue;
            }
            const Value coverage = area_coverage(area, code);
            if (!coverage) ++without_data;
            count_in(counts, coverage);
        }
        // Zero counts are pushed too: each band needs one value per district for its bars to line
        // up with the district names.
        for (const auto& [label, count] : counts)
            series.find(equity_band_legend(label))->push_back(static_cast<double>(count));
        by_district.push_back(std::move(counts));
    }
    BandCounts totals = zero_counts();
    // The denominator of the bullets is the sum of the band counts, not the number of areas
    // listed: bands of 3, 2, 4 and 1 give 10, whatever was left out.
    long long areas_total = 0;
    for (const auto& counts : by_district)
        for (const auto& [label, count] : counts) {
            *totals.find(label) += count;
            areas_total += count;
        }

    const std::string name = label_of(antigen);
    const std::string title =
        i18n::T("Equity in " + name + " vaccination coverage", "\u00c9quit\u00e9 de la couverture vaccinale " + name);
    formatting::Lines lines;
    // The chart is optional: without a figure maker or a picture, the text starts at the source
    // line. The figure is assigned to lines, not appended, so this has to run before anything is
    // added.
    if (ctx.figures)
        if (const auto png = ctx.figures->stacked_bars(districts, series, title,
                                                       i18n::T("Number of health areas", "Nombre d'aires de sant\u00e9")))
            lines = formatting::figure(base::path_text(*png), title);
    for (auto& line : narrative::dhis2_source(ctx.period_label())) lines.push_back(std::move(line));

    for (std::size_t b = 0; b < EQUITY_BANDS.size(); ++b) {
        const int count = *totals.find(EQUITY_BANDS[b].label);
        // With no area in any band the share is 0 instead of a division by zero; 3 areas of 4 give
        // 75.
        const double share =
            areas_total == 0 ? 0.0 : static_cast<double>(count) / static_cast<double>(areas_total) * 100;
        // One decimal, in the report language's way ("75.4%", "75,4 %").
        const std::string counted = "- " + std::to_string(count) + "/" + std::to_string(areas_total);
        const std::string shown = formatting::pct(share, 1);
        lines.push_back(
            i18n::T(counted + " HA had coverages " + std::string(BAND_PHRASES[b].en) + " (" + shown + ")",
                    counted + " AS ont des couvertures " + std::string(BAND_PHRASES[b].fr) + " (" + shown + ")"));
    }
    if (without_data > 0) {
        const std::string n = std::to_string(without_data);
        lines.push_back(i18n::T("- " + n + " HA without data (no doses or no target), counted in no band",
                                "- " + n + " AS sans donn\u00e9es (pas de doses ou pas de cible), compt\u00e9es dans aucune "
                                "classe"));
    }
    if (const std::string named = narrative::left_out_of_bands(left_out); !named.empty()) lines.push_back("- " + named);
    // The blank line closes the bullet list, so the note does not run on from the last bullet.
    lines.emplace_back();

    // Returns positions in districts, for those with at least one area in the band. A district
    // with areas in several bands is returned for each, so below, middle and over can add up to
    // more than n.
    const auto districts_with = [&](std::size_t band) {
        std::vector<std::size_t> out;
        for (std::size_t d = 0; d < districts.size(); ++d)
            if (*by_district[d].find(EQUITY_BANDS[band].label) > 0) out.push_back(d);
        return out;
    };
    const std::size_t below = districts_with(0).size();
    const std::size_t middle = districts_with(1).size();
    const std::size_t over = districts_with(3).size();
    const std::size_t n = districts.size();
    std::string upper;
    for (const std::size_t d : districts_with(2)) {
        if (!upper.empty()) upper += ", ";
        upper += core::render::markdown::line_safe(districts[d]) + " (" +
                 std::to_string(*by_district[d].find(EQUITY_BANDS[2].label)) + i18n::T(" HA)", " AS)");
    }
    if (upper.empty()) upper = i18n::T("none", "aucun");
    // With no district the share of districts over 100% is 0 ("0/0 (0%)").
    const std::string share_over =
        n == 0 ? "0" : base::format_fixed(static_cast<double>(over) / static_cast<double>(n) * 100, 0);
    const std::string N = std::to_string(n);
    // "All" only of some districts: none is not all of them.
    const bool all_below = n > 0 && below == n;
    const std::string en = (all_below ? std::string("All") : std::to_string(below)) + " of the " + N +
                           " health districts had health areas below 50% coverage" + (all_below ? " (100%)" : "") +
                           ". " + std::to_string(middle) + "/" + N +
                           " had areas between 50% and 79%. Areas between 80% and 100% were found in: " + upper + ". " +
                           std::to_string(over) + "/" + N + " (" + share_over + "%) had areas above 100% for " + name +
                           ".";
    const std::string fr = (all_below ? "Tous les " + N : std::to_string(below) + "/" + N) +
                           " districts comptent des aires en de\u00e7\u00e0 de 50 % de couverture. " + std::to_string(middle) +
                           "/" + N + " ont des aires entre 50 % et 79 %. Aires entre 80 % et 100 % : " + upper + ". " +
                           std::to_string(over) + "/" + N + " (" + share_over +
                           " %) ont des aires au-dessus de 100 % pour " + name + ".";
    for (auto& line : narrative::note(en, fr)) lines.push_back(std::move(line));
    return lines;
}

}  // namespace corvane::legacy::epi_report::epi_reference_tables
