// The report's key coverage block, which the entry writes itself after
// section 2 and before the outline: the coverage of the designated
// indicators against their period-adjusted population targets as a bar
// figure, a sentence naming the strongest and the weakest, and the table
// (achieved, period target, graded coverage). A coverage to validate is
// marked, never graded nor ranked. It also sets aside the
// document's non-zero finance entries, which section 20 receives.
#include <string>
#include <vector>

#include "base/text_forms.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/report.hpp"
#include "legacy/halvern/report_outline.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "base/markdown_safe.hpp"
#include "base/regex.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::report {

namespace {

using i18n::T;
using i18n::TT;

// The lines an indicator's total is counted on: its one line, or both
// forms' lines of a figure two forms carry, each facility-month counted on
// the one it sent (a facility-month that sent neither is missing).
base::Regex coverage_lines(const CoverageItem& item) {
    if (!item.line.empty()) return one_line_rx(item.line);
    if (item.on_two_forms) return base::Regex(ANC4_RX().pattern(), base::Regex::IGNORECASE);
    return base::Regex("(?!)");
}

}  // namespace

void key_coverage(Context& ctx) {
    auto& L = ctx.L;
    L.push_back("");
    const std::vector<CoverageItem> cov = coverage_items(indicators(ctx.doc), ctx.dpop, ctx.months);
    if (!cov.empty()) {
        Figures& figs = *ctx.figs;
        std::vector<bool> doubtful = coverage_to_validate_flags(ctx.doc, cov);
        // Over a population that lacks areas whose facilities are counted,
        // every coverage is to validate.
        const std::vector<std::string> gap = areas_without_population(ctx.dpop, ctx.profile, ctx.doc);
        if (!gap.empty()) doubtful.assign(cov.size(), true);
        const std::vector<bool> counted_from_doubt = doubtful;
        // Each total counts as nothing the months its facilities did not
        // send: named under the table, and a total most of whose
        // facility-months are missing is to validate, neither graded nor
        // ranked.
        std::vector<std::pair<std::string, MissingMonths>> lacking;
        std::vector<std::string> mostly;
        if (ctx.trend)
            for (std::size_t i = 0; i < cov.size(); ++i) {
                MissingMonths gaps = missing_months(*ctx.trend, coverage_lines(cov[i]));
                if (mostly_missing(gaps, gaps.reporting)) {
                    doubtful[i] = true;
                    mostly.push_back(TT(cov[i].label));
                }
                lacking.emplace_back(TT(cov[i].label), std::move(gaps));
            }
        // The cells each total's facilities left blank on its line (of its
        // target's band) in a month they sent their monthly report, counted
        // as nothing: named under the table, their months there alone. A
        // dose total that counts one is to validate, its count and its
        // coverage marked, neither graded nor ranked, as section 7 marks it.
        BlankCells blank;
        std::vector<bool> counts_blank(cov.size(), false);
        if (ctx.trend)
            for (std::size_t i = 0; i < cov.size(); ++i) {
                if (cov[i].line.empty() && !cov[i].on_two_forms) continue;
                const base::Regex rx = coverage_lines(cov[i]);
                const BlankCells of_item = cells_left_blank(
                    *ctx.trend, {{TT(cov[i].label), &rx}},
                    [](const std::string& element) { return monthly_report_element(element); }, cov[i].band);
                lacking[i].second = without_cells_named(std::move(lacking[i].second), of_item);
                if (!of_item.of.empty() && dose_coverage(cov[i])) {
                    doubtful[i] = true;
                    counts_blank[i] = true;
                }
                blank.add(of_item);
            }
        charts::Items items;
        std::vector<std::string> marked;
        for (std::size_t i = 0; i < cov.size(); ++i) {
            items.emplace_back(TT(cov[i].label), cov[i].coverage);
            if (doubtful[i]) marked.push_back(TT(cov[i].label));
        }
        const std::string district_name = title_case(ctx.dname);
        // The figure line, or the note that it could not be drawn.
        Lines figure;
        const bool drawn = add_figure(
            figs, figure,
            T("Coverage of key indicators against population targets, " + ctx.plabel,
              "Couverture des indicateurs clés par rapport aux cibles démographiques, " + ctx.plabel) +
                caption_to_validate(marked),
            [&](const std::filesystem::path& png) {
                return charts::coverage_bars(items,
                                             T("Key coverage indicators, " + district_name + " HD, " + ctx.plabel,
                                               "Indicateurs clés de couverture, " + district_name + " DS, " +
                                                   ctx.plabel),
                                             png, 100.0, marked);
            });
        // Only the coverages that can be are ranked.
        const CoverageItem* best = strongest_coverage(cov, doubtful);
        const CoverageItem* worst = weakest_coverage(cov, doubtful);
        const std::string fig = std::to_string(figs.n);
        L.push_back(H3("KEY COVERAGE INDICATORS"));
        const std::string where = T(drawn ? "figure " + fig : std::string("the table below"),
                                    drawn ? "à la figure " + fig : std::string("dans le tableau ci-dessous"));
        // One coverage left to rank is neither the strongest nor the weakest.
        if (best && best == worst && cov.size() == 1)
            L.push_back(T("Coverage against period-adjusted population targets is summarised in " + where + ": **" +
                              TT(best->label) + "** at **" + base::format_fixed(best->coverage, 1) + "%**.",
                          "La couverture par rapport aux cibles démographiques ajustées à la période est résumée " +
                              where + " : **" + TT(best->label) + "** avec **" + i18n::fnum(best->coverage, 1) +
                              " %**."));
        else if (best && best == worst)
            L.push_back(T("Coverage against period-adjusted population targets is summarised in " + where +
                              ". Of the designated indicators only **" + TT(best->label) + "**, at **" +
                              base::format_fixed(best->coverage, 1) + "%**, is not a figure to validate.",
                          "La couverture par rapport aux cibles démographiques ajustées à la période est résumée " +
                              where + ". Des indicateurs désignés, seul **" + TT(best->label) + "**, avec **" +
                              i18n::fnum(best->coverage, 1) + " %**, n'est pas un chiffre à valider."));
        else if (best)
            L.push_back(T("Coverage against period-adjusted population targets is summarised in " + where +
                              ". The strongest performance was **" + TT(best->label) + "** at **" +
                              base::format_fixed(best->coverage, 1) + "%**, while **" + TT(worst->label) +
                              "** stood at only **" + base::format_fixed(worst->coverage, 1) +
                              "%**, the weakest of the designated indicators.",
                          "La couverture par rapport aux cibles démographiques ajustées à la période est résumée " +
                              where + ". La meilleure performance revient à **" + TT(best->label) + "** avec **" +
                              i18n::fnum(best->coverage, 1) + " %**, tandis " +
                              i18n::elide("que", "**" + TT(worst->label)) + "** n'atteint que **" +
                              i18n::fnum(worst->coverage, 1) + " %**, le plus faible des indicateurs désignés."));
        else
            L.push_back(T("Coverage against period-adjusted population targets is summarised in " + where +
                              "; every coverage of the designated indicators is a figure to validate.",
                          "La couverture par rapport aux cibles démographiques ajustées à la période est résumée " +
                              where + " ; chaque couverture des indicateurs désignés est un chiffre à valider."));
        // The coverages left out of the ranking, named beside it: those
        // counted from figures to validate and those past their target.
        std::vector<std::string> unranked;
        for (std::size_t i = 0; i < cov.size(); ++i)
            if (doubtful[i]) unranked.push_back(TT(cov[i].label));
        // After the ranking's sentence; with no ranking, the sentence says
        // every coverage is to validate.
        if (best) L.back() += not_ranked_sentence(unranked);
        L.insert(L.end(), figure.begin(), figure.end());
        L.push_back("");
        L.push_back(TT("| Coverage indicator | Achieved | Period target | Coverage |"));
        L.push_back("|---|---|---|---|");
        for (std::size_t i = 0; i < cov.size(); ++i) {
            const CoverageItem& item = cov[i];
            const std::string coverage = doubtful[i] ? i18n::fpct(item.coverage) + validate_tag(true)
                                                     : grade(i18n::fpct(item.coverage), item.coverage, 90, 60);
            L.push_back("| " + TT(item.label) + " | " + fmt(item.achieved) +
                        validate_tag(counts_blank[i] || coverage_count_doubtful(ctx.doc, item)) + " | " + i18n::fnum(item.target, 0) +
                        " | " + coverage + " |");
        }
        L.push_back("");
        if (const std::string note = coverage_to_validate(cov, counted_from_doubt); !note.empty()) {
            L.push_back(note);
            L.push_back("");
        }
        if (const std::string note = missing_totals_note(lacking); !note.empty()) {
            L.push_back(note);
            L.push_back("");
        }
        if (const std::string note = blank_table_note(blank, blank_facilities(blank)); !note.empty()) {
            L.push_back(note);
            L.push_back("");
        }
        if (const std::string note = mostly_missing_totals_note(mostly); !note.empty()) {
            L.push_back(note);
            L.push_back("");
        }
        if (!gap.empty()) {
            L.push_back(figure_to_validate(T("every coverage, counted against ", "chaque couverture, rapportée à ") +
                                           population_gap_reason(gap)));
            L.push_back("");
        }
    }
    ctx.finance = finance_entries(ctx.doc);
}

}  // namespace corvane::legacy::halvern::report
