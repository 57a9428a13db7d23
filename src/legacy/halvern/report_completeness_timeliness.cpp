// Section 2 of the report, the completeness and timeliness of reports, which
// the entry writes itself before the outline: the monthly activity reports'
// rates of the period (a sentence and, over two months or more, a figure of
// both by month), then the weekly epidemiological reports' (a sentence and a
// table graded against the 90 % and 80 % targets). Without the monthly rates
// fetched, one sentence counts the facilities and non-zero entries instead.
#include <string>
#include <vector>

#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/rates.hpp"
#include "legacy/halvern/report.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"

namespace corvane::legacy::halvern::report {

namespace {

using i18n::T;
using i18n::TT;

// A percentage of a sentence: one decimal and "%" in English, the French
// number, an ordinary space and "%" in French.
std::string sentence_pct(double v) {
    // The rate is already on the 0 to 100 scale, as the comparisons with 90 and 80 below need:
    // 87.5 gives "87.5%" in English, and 0.875 would not be scaled up.
    return i18n::is_fr() ? i18n::fnum(v, 1) + " %" : base::format_fixed(v, 1) + "%";
}

}  // namespace

// Needs ctx.trend and ctx.figs filled, which main does before it calls any part. The monthly rates
// come first and decide whether the rest is written; the weekly part then ends early when there
// are no weeks, or no rate to grade.
void completeness_and_timeliness(Context& ctx) {
    auto& L = ctx.L;
    L.push_back("");
    L.push_back(H2("2. COMPLETENESS AND TIMELINESS OF REPORTS"));

    // One key serves both the monthly and the weekly lookups. "District Dunor" becomes "Dunor",
    // while a unit written with an underscore stays whole; a document without an org unit gives an
    // empty key.
    const std::string key = rates_district(ctx.doc.value("orgunit", std::string()));
    // A period whose trend lists no months is looked up under its own code, so the summary is
    // asked for at least one period.
    const std::vector<std::string> rate_periods =
        ctx.trend->months().empty() ? std::vector<std::string>{ctx.period} : ctx.trend->months();
    const rates::RateSummary mar = rates::mar_summary(key, rate_periods);
    // An absent completeness is what tells that the rates are missing; a rate of 0 is a value and
    // goes on to the sentences below.
    if (!mar.comp) {
        std::size_t nonzero = 0;
        // A negative total counts as non-zero too, and an entry without a total throws, which ends
        // the build.
        for (const Json& entry : indicators(ctx.doc))
            if (entry.at("total").get<double>() != 0) ++nonzero;
        const std::string n_facs = std::to_string(ctx.facs.size());
        L.push_back(T("**" + n_facs + "** facilities transmitted data for " + ctx.plabel + " (" +
                          i18n::fnum(nonzero) +
                          " non-zero indicator entries). Reporting-rate data not yet fetched for this period — run "
                          "the rates fetch to complete this section.",
                      "**" + n_facs + "** formations ont transmis des données pour " + ctx.plabel + " (" +
                          i18n::fnum(nonzero) +
                          " entrées d'indicateurs non nulles). Les taux de rapportage ne sont pas encore récupérés "
                          "pour cette période — lancez la récupération des taux pour compléter cette section."));
        // Leaves the whole section, so the weekly reports are not looked up either when the
        // monthly rates are missing.
        return;
    }
    // Only comp was tested above: reading timely relies on the summary giving both rates or
    // neither.
    const double comp = *mar.comp, timely = *mar.timely;
    L.push_back(H3("Monthly Activity Reports (MAR)"));
    // Both targets are inclusive and tested on the unrounded rate: 90 reads "meeting", 89.5
    // "below". In the French timeliness the article belongs to the chosen words ("les" or "des"),
    // because "80 % recommandés" follows directly.
    L.push_back(T("Completeness of MAR reports for the district in " + ctx.plabel + " was **" +
                      sentence_pct(comp) + "**, " + (comp >= 90 ? "meeting" : "below") +
                      " the 90% target. Timeliness was **" + sentence_pct(timely) + "**, " +
                      (timely >= 80 ? "meeting" : "below") +
                      " the recommended 80% — facilities submitting late should be reminded of the reporting "
                      "deadline at each coordination meeting.",
                  "La complétude des RMA pour le district en " + ctx.plabel + " était de **" + sentence_pct(comp) +
                      "**, " + (comp >= 90 ? "atteignant" : "en deçà de") + " la cible de 90 %. La promptitude était de **" +
                      sentence_pct(timely) + "**, " + (timely >= 80 ? "atteignant les" : "en deçà des") +
                      " 80 % recommandés — les formations en retard devraient être rappelées à l'échéance de "
                      "transmission à chaque réunion de coordination."));

    // A single month would give a line of one point, so the sentence stands alone then.
    if (mar.series.size() >= 2) {
        std::vector<std::string> labels;
        std::vector<double> comps, timelies;
        // The three lists are filled in one pass, so the same index is the same month in each.
        for (const auto& [month, values] : mar.series) {
            // Characters 5 and 6 of the month code are the month: "202608" gives "08", read in
            // base ten as 8. A code too short to hold them throws.
            labels.push_back(month_abbr(std::stoi(month.substr(4, 2))));
            comps.push_back(values.first);
            timelies.push_back(values.second);
        }
        Figures& figs = *ctx.figs;
        // The drawing function receives the picture's path from add_figure and captures the lists
        // by reference, so it has to run before this block ends.
        add_figure(figs, L,
                   T("Completeness and timeliness of monthly reports, " + ctx.plabel,
                     "Complétude et promptitude des rapports mensuels, " + ctx.plabel),
                   [&](const std::filesystem::path& png) {
                       return charts::pair_lines(labels, comps, timelies, T("Completeness", "Complétude"),
                                                 T("Timeliness", "Promptitude"),
                                                 T("MAR completeness and timeliness by month, " + ctx.plabel,
                                                   "Complétude et promptitude des RMA par mois, " + ctx.plabel),
                                                 png, 80.0);
                   });
    }

    // The period's weeks only, as section 11 counts them; a year takes all
    // of its weeks.
    const auto week_months = kept_week_months(ctx.period);
    // The list of months is used whenever there is one; only its absence widens the lookup to the
    // whole year, by the year's four characters.
    const rates::RateSummary weekly =
        week_months ? rates::weekly_summary(key, *week_months) : rates::weekly_summary(key, ctx.year);
    // Tested before the heading is written, so that a period without weeks shows no empty
    // sub-section.
    if (weekly.series.empty()) return;
    L.push_back("");
    L.push_back(H3("Weekly Epidemiological Surveillance Reports"));
    if (!weekly.comp) {
        // Weeks were fetched, but without a count of expected reports no
        // rate can be given.
        L.push_back(T("Completeness and timeliness of weekly epidemiological reports: **n/a** (the weekly rates hold "
                      "no expected reports for " + ctx.plabel + ").",
                      "Complétude et promptitude des rapports épidémiologiques hebdomadaires : **n/a** (les taux "
                      "hebdomadaires ne comptent aucun rapport attendu pour " + ctx.plabel + ")."));
        L.push_back("");
        // The same header as the graded table further down; a column changed in one has to be
        // changed in the other, with its separator and rows. The period heads the value column in
        // capitals, "March 2026" as "MARCH 2026".
        L.push_back("| " + TT("Weekly EPD report") + " | " + base::to_upper(ctx.plabel) + " | " + TT("OBSERVATION") +
                    " | " + TT("SOLUTION") + " |");
        L.push_back("|---|---|---|---|");
        // With no rate there is nothing to judge, so the observation and the solution hold a dash
        // and the value is never shown as 0.
        L.push_back("| " + TT("Completeness") + " | n/a | \u2014 | \u2014 |");
        L.push_back("| " + TT("Timeliness") + " | n/a | \u2014 | \u2014 |");
        return;
    }
    // As with the monthly rates, timeliness is taken to be present whenever completeness is.
    const double wcomp = *weekly.comp, wtimely = *weekly.timely;
    // Only timeliness is judged in this sentence; completeness is stated here and held against its
    // 90 % target in the table.
    L.push_back(T("Completeness of weekly epidemiological reports stood at **" + sentence_pct(wcomp) +
                      "** with a timeliness of **" + sentence_pct(wtimely) + "**" +
                      (wtimely < 80 ? " — no facility group meets the 80% timeliness target; coaching on early "
                                      "notification should continue."
                                    : " — the district meets the 80% timeliness target."),
                  "La complétude des rapports épidémiologiques hebdomadaires s'élevait à **" + sentence_pct(wcomp) +
                      "** avec une promptitude de **" + sentence_pct(wtimely) + "**" +
                      (wtimely < 80 ? " — aucun groupe de formations n'atteint la cible de promptitude de 80 % ; le "
                                      "coaching sur la notification précoce doit se poursuivre."
                                    : " — le district atteint la cible de promptitude de 80 %.")));
    L.push_back("");
    L.push_back("| " + TT("Weekly EPD report") + " | " + base::to_upper(ctx.plabel) + " | " + TT("OBSERVATION") +
                " | " + TT("SOLUTION") + " |");
    L.push_back("|---|---|---|---|");
    // The grade, the observation and the solution each test the same unrounded rate, so a changed
    // target must be changed in all three. At 85 the row reads "Below 90% target" and asks for
    // weekly reporting by all facilities.
    L.push_back("| " + TT("Completeness") + " | " + grade(i18n::fpct(wcomp), wcomp, 90, 70) + " | " +
                TT(wcomp >= 90 ? "On target" : "Below 90% target") + " | " +
                TT(wcomp >= 90 ? "Maintain performance" : "Encourage weekly reporting by all facilities") + " |");
    // The bound of 80 is the one the sentence above uses, from the other side: 79.5 falls below in
    // both places and 80 meets the target in both.
    L.push_back("| " + TT("Timeliness") + " | " + grade(i18n::fpct(wtimely), wtimely, 80, 60) + " | " +
                TT(wtimely >= 80 ? "On target" : "Below 80% target") + " | " +
                TT(wtimely >= 80 ? "Maintain performance" : "Coach facilities on early (Monday) notification") +
                " |");
}

}  // namespace corvane::legacy::halvern::report
