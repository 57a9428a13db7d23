// The priority actions that close the district report: ten fixed rules
// over the period's facility values, the district's denominators and its
// profile, each firing one action with an urgency rank (1 most urgent to 4);
// the actions come back by rank, equal ranks in rule order. The last rule,
// the data-review meeting, always fires.
//
// Coverage, dropout, declaration and kangaroo-care rules count one element
// per concept (the best-reported one: an older and a newer form line are not
// added up); the severe-malaria and tuberculosis rules add every matching
// element. A rule whose denominator is 0 or absent stays silent, and so does
// one whose figure is to validate (counted from lines that hold what cannot
// be, a share above 100 %, or a count most of whose facility-months are
// missing): no action is drawn from it. An action drawn from counts that
// lack facility-months names them beside its figure, as the section that
// judges the figure does. Thresholds compare the exact percentage; the text
// writes it without decimals.
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <set>

#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/sections/immunization_blocks.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/part_whole.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::report {

using i18n::T;

namespace {

constexpr std::string_view RECS_PREGNANT_BAND = "Population_Femmes enceintes attendues";
constexpr std::string_view RECS_INFANT_BAND = "Population_0-11 mois";
constexpr std::size_t MAX_RECOMMENDATIONS = 10;

struct RankedAction {
    int rank;
    std::string text;
};

// The percentage as the actions write it: no decimals.
std::string action_pct(double x) { return i18n::fpct(x, 0); }

// 100 x part / whole; none when the whole is 0.
std::optional<double> action_rate(double part, double whole) {
    if (whole == 0) return std::nullopt;
    return 100.0 * part / whole;
}

}  // namespace

Lines recommendations(const Json& doc, const Json& dpop, int months, const std::vector<std::string>& facs,
                      const Json& profile, Trend* trend) {
    const Json& ind = indicators(doc);
    const auto best = [&](const base::Regex& rx) { return rows_total(ind, rx); };
    const auto all = [&](const base::Regex& rx) { return rows_total_all(ind, rx); };
    // A coverage no facility recorded a value for is missing, not 0 %: its
    // rule stays silent.
    // Nor is one over a population that lacks areas whose facilities are
    // counted: no target is read from it.
    const bool population_lacks_areas = !population_gap(dpop).empty();
    const auto cov = [&](const base::Regex& rx, std::string_view band) -> std::optional<double> {
        if (population_lacks_areas) return std::nullopt;
        const FacilityMap counted = facility_totals_rx(target_rows(ind, band), rx);
        if (counted.empty()) return std::nullopt;
        return action_rate(sum(counted), period_target(dpop, band, months));
    };

    // Whether the lines of a rule's figure hold nothing that cannot be.
    const auto can_be = [&](std::initializer_list<const base::Regex*> lines) {
        return std::all_of(lines.begin(), lines.end(), [&](const base::Regex* rx) { return !lines_doubtful(doc, *rx); });
    };
    const auto share_can_be = [](const std::optional<double>& share) { return share && !share_cannot_be(*share); };

    // The months a rule's count lacks, read where the report's months are
    // given (none otherwise), as the count's section reads them.
    const auto count_of = [&](const Entries& rows, const base::Regex& rx, const std::string& en,
                              const std::string& fr) {
        return trend != nullptr ? labelled_count_gaps(*trend, rows, rx, T(en, fr)) : CountGaps{};
    };
    const auto mostly = [](std::initializer_list<const CountGaps*> counts) {
        return std::any_of(counts.begin(), counts.end(), [](const CountGaps* c) { return c->mostly; });
    };

    std::vector<RankedAction> recs;
    const auto fire = [&](int rank, const std::string& en, const std::string& fr) {
        recs.push_back({rank, T(en, fr)});
    };

    const Rows pregnant_rows = target_rows(ind, RECS_PREGNANT_BAND);
    const CountGaps anc4_c = count_of(pregnant_rows, ANC4_RX(), "ANC4", "CPN4");
    if (const auto anc4 = cov(ANC4_RX(), RECS_PREGNANT_BAND);
        anc4 && *anc4 < 50 && can_be({&ANC4_RX()}) && !mostly({&anc4_c}))
        fire(1,
             "Raise ANC4 coverage (currently " + action_pct(*anc4) + judged_gaps({&anc4_c}, true) +
                 ") by promoting early ANC1 booking and follow-up of pregnant women to the fourth visit.",
             "Relever la couverture en CPN4 (actuellement " + action_pct(*anc4) + judged_gaps({&anc4_c}, true) +
                 ") en promouvant un enregistrement précoce en CPN1 et le suivi des femmes enceintes jusqu'à la "
                 "quatrième visite.");

    // A figure section 7 marks for a cell left blank is one to validate
    // here too: its doses as the coverage counts them, its rate over every
    // band.
    const auto doses_can_be = [&](std::string_view antigen) {
        return trend == nullptr || !immunization::antigen_doses_to_validate(doc, *trend, antigen);
    };
    // The coverage's months as section 7 reads them; a cell of its band
    // left blank makes it one to validate (doses_can_be), and the cells of
    // the bands it does not count are no part of it.
    const CountGaps penta3_c = trend != nullptr ? count_gaps(*trend, {&PENTA3_RX()}, "Penta 3", BlankCells{}) : CountGaps{};
    if (const auto penta3 = cov(PENTA3_RX(), RECS_INFANT_BAND);
        penta3 && *penta3 < 90 && can_be({&PENTA3_RX()}) && doses_can_be("Penta 3") && !mostly({&penta3_c}))
        fire(1,
             "Bring Penta 3 coverage (" + action_pct(*penta3) + judged_gaps({&penta3_c}, true) +
                 ") to the ≥90% target through defaulter tracing and outreach in low-performing health areas.",
             "Porter la couverture Penta 3 (" + action_pct(*penta3) + judged_gaps({&penta3_c}, true) +
                 ") à la cible ≥90 % par la recherche des perdus de vue et des stratégies avancées dans les aires "
                 "peu performantes.");

    const double p1 = best(PENTA1_RX());
    const double p3 = best(PENTA3_RX());
    // A facility's third doses past its first ones, or a cell of either
    // left blank, make the district's dropout one to validate: nothing is
    // read from it.
    const CountGaps penta1_all = count_of(ind, PENTA1_RX(), "Penta 1", "Penta 1"),
                    penta3_all = count_of(ind, PENTA3_RX(), "Penta 3", "Penta 3");
    if (p1 != 0 && p3 != 0 && can_be({&PENTA1_RX(), &PENTA3_RX()}) && !mostly({&penta1_all, &penta3_all}) &&
        !immunization::pair_below_zero_at_a_facility(ind, PENTA1_RX(), PENTA3_RX()) &&
        (trend == nullptr ||
         !immunization::pair_to_validate(doc, *trend, PENTA1_RX(), PENTA3_RX(), "Penta 1", "Penta 3"))) {
        const double dr = 100.0 * (p1 - p3) / p1;
        const std::string lacking = judged_gaps({&penta1_all, &penta3_all}, true);
        if (dr > 10)
            fire(2,
                 "Reduce the Penta1→Penta3 dropout (" + action_pct(dr) + lacking +
                     ") with reminder and defaulter-tracking systems at facility level.",
                 "Réduire l'abandon Penta1→Penta3 (" + action_pct(dr) + lacking +
                     ") par des systèmes de rappel et de suivi des perdus de vue au niveau des formations.");
    }

    // The IPT3 count as the malaria section reads it, its cells named after
    // their own lines.
    const CountGaps tpi3_c =
        trend != nullptr ? counted_line_gaps(*trend, ind, MAL_TPI3_RX(), T("IPT3", "TPI3")) : CountGaps{};
    if (const auto tp = cov(MAL_TPI3_RX(), RECS_PREGNANT_BAND);
        tp && *tp < 60 && can_be({&MAL_TPI3_RX()}) && !mostly({&tpi3_c}))
        fire(2,
             "Strengthen malaria prevention in pregnancy — IPT3 is only " + action_pct(*tp) + judged_gaps({&tpi3_c}) +
                 " of expected pregnant women.",
             "Renforcer la prévention du paludisme pendant la grossesse — le TPI3 ne couvre que " + action_pct(*tp) +
                 judged_gaps({&tpi3_c}) + " des femmes enceintes attendues.");

    // The severe share's counts as the malaria section reads its confirmed
    // cases: a facility-month lacks a part where it sent none of the part's
    // lines, and the cells left blank are named after their own lines.
    const auto malaria_count = [&](const FigureParts& parts, const std::vector<const base::Regex*>& lines,
                                   const std::string& en, const std::string& fr) {
        if (trend == nullptr) return CountGaps{};
        CountGaps count = count_gaps(*trend, lines, T(en, fr), {});
        count.blank = figure_cells_left_blank(*trend, parts, own_line_name, ReportedBy::line);
        count.gaps = without_cells_named(std::move(count.gaps), count.blank);
        return count;
    };
    static const FigureParts severe_lines = {{{&MAL_SEVCONF_RX()}}};
    static const FigureParts simple_lines = {{{&MAL_SIMPLECONF_RX()}, {&MAL_SIMPLEPOS_RX()}}};
    const CountGaps severe_c = malaria_count(severe_lines, {&MAL_SEVCONF_RX()}, "severe confirmed cases",
                                             "cas graves confirmés"),
                    simple_c = malaria_count(simple_lines, {&MAL_SIMPLECONF_RX(), &MAL_SIMPLEPOS_RX()},
                                             "confirmed simple cases", "cas simples confirmés");
    const double sevconf = all(MAL_SEVCONF_RX());
    if (const auto sv = action_rate(sevconf, sum(malaria_simple_confirmed(ind)) + sevconf);
        sv && *sv > 30 && share_can_be(sv) && can_be({&MAL_SEVCONF_RX(), &MAL_SIMPLECONF_RX(), &MAL_SIMPLEPOS_RX()}) &&
        !mostly({&severe_c, &simple_c}))
        fire(1,
             "Address the high share of severe malaria (" + action_pct(*sv) + " of confirmed cases" +
                 judged_gaps({&severe_c, &simple_c}, true) +
                 ") with earlier diagnosis, prompt referral and community awareness.",
             "Réduire la part élevée du paludisme grave (" + action_pct(*sv) + " des cas confirmés" +
                 judged_gaps({&severe_c, &simple_c}, true) +
                 ") par un diagnostic plus précoce, une référence rapide et la sensibilisation communautaire.");

    const CountGaps civ_c = count_of(ind, CIVREG_RX(), "birth declarations", "déclarations de naissance"),
                    liveb_c = count_of(ind, LIVEB_FAC_RX(), "live births", "naissances vivantes");
    if (const auto cr = action_rate(best(CIVREG_RX()), best(LIVEB_FAC_RX()));
        cr && *cr < 80 && share_can_be(cr) && can_be({&CIVREG_RX(), &LIVEB_FAC_RX()}) &&
        !mostly({&civ_c, &liveb_c}) && !pair_over(declared_pair("birth_declarations"), Entries(ind)).any())
        fire(2,
             "Systematise birth declaration at maternities — only " + action_pct(*cr) +
                 judged_gaps({&civ_c, &liveb_c}) + " of facility live births are declared to the civil registry.",
             "Systématiser la déclaration des naissances aux maternités — seules " + action_pct(*cr) +
                 judged_gaps({&civ_c, &liveb_c}) +
                 " des naissances vivantes en formation sont déclarées à l'état civil.");

    // A facility of the profile that sent nothing is a non-reporting one,
    // unless it closed before the period's end (the profile's closures): a
    // closed facility has nothing to report.
    std::size_t silent = 0;
    if (profile.is_object())
        if (const auto expected = profile.find("facilities"); expected != profile.end() && expected->is_object()) {
            const std::set<std::string> reporting(facs.begin(), facs.end());
            const Closures closed = closures_of(profile);
            std::string period = trend != nullptr ? trend->period() : std::string();
            if (period.empty())
                if (const auto at = doc.find("period"); at != doc.end() && at->is_string()) period = at->get<std::string>();
            const std::vector<std::string> period_of = period_months(period);
            const auto closed_by_end = [&](const std::string& name) {
                const auto at = closed.find(name);
                // With no period to read it against, a closure is taken as past.
                return at != closed.end() && (period_of.empty() || at->second <= period_of.back());
            };
            for (const auto& [name, unused] : expected->items())
                silent += !reporting.contains(name) && !closed_by_end(name);
        }
    if (silent != 0)
        fire(1,
             "Verify the status of " + std::to_string(silent) +
                 " non-reporting facilities and restore their monthly reporting to complete the district picture.",
             silent == 1 ? "Vérifier le statut de la formation non rapportante et rétablir son rapportage mensuel "
                           "pour compléter le tableau du district."
                         : "Vérifier le statut des " + std::to_string(silent) +
                               " formations non rapportantes et rétablir leur rapportage mensuel pour compléter le "
                               "tableau du district.");

    const CountGaps hivtest_c =
                        count_of(ind, TB_HIVTEST_RX(), "TB patients tested for HIV", "patients TB testés pour le VIH"),
                    treat_c = count_of(ind, TB_TREAT_RX(), "TB patients put on treatment",
                                       "patients TB mis sous traitement");
    if (const auto ht = action_rate(all(TB_HIVTEST_RX()), all(TB_TREAT_RX()));
        ht && *ht < 90 && share_can_be(ht) && can_be({&TB_HIVTEST_RX(), &TB_TREAT_RX()}) &&
        !mostly({&hivtest_c, &treat_c}) && !pair_over(declared_pair("tb_hiv_tested"), Entries(ind)).any())
        fire(3,
             "Enforce systematic HIV testing of TB patients (currently " + action_pct(*ht) +
                 judged_gaps({&hivtest_c, &treat_c}, true) + ", below the 90% target).",
             "Rendre systématique le test VIH des patients tuberculeux (actuellement " + action_pct(*ht) +
                 judged_gaps({&hivtest_c, &treat_c}, true) + ", sous la cible de 90 %).");

    const CountGaps kmc_c = count_of(ind, KMC_RX(), "kangaroo care", "méthode Kangourou"),
                    lbw_c = count_of(ind, LBW_RX(), "low-birth-weight newborns", "nouveau-nés de faible poids");
    if (const auto kp = action_rate(best(KMC_RX()), best(LBW_RX()));
        kp && *kp < 50 && share_can_be(kp) && can_be({&KMC_RX(), &LBW_RX()}) && !mostly({&kmc_c, &lbw_c}) &&
        (trend == nullptr || kangaroo_months_lacking(*trend).alike))
        fire(3,
             "Promote Kangaroo Mother Care — only " + action_pct(*kp) + judged_gaps({&kmc_c, &lbw_c}) +
                 " of low-birth-weight newborns benefit from it.",
             "Promouvoir la méthode Kangourou — seuls " + action_pct(*kp) +
                 judged_gaps({&kmc_c, &lbw_c}) + " des nouveau-nés de faible poids de naissance en bénéficient.");

    // The report has no annex: the issues meant are those its sections flag.
    fire(4,
         "Hold the monthly district data-review meeting and correct the data-quality issues flagged before the next "
         "reporting cycle.",
         "Tenir la réunion mensuelle de revue des données du district et corriger les problèmes de qualité des "
         "données signalés avant le prochain cycle de rapportage.");

    std::stable_sort(recs.begin(), recs.end(), [](const auto& a, const auto& b) { return a.rank < b.rank; });
    Lines out;
    for (std::size_t i = 0; i < recs.size() && i < MAX_RECOMMENDATIONS; ++i) out.push_back(recs[i].text);
    return out;
}

}  // namespace corvane::legacy::halvern::report
