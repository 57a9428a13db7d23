#include "legacy/halvern/toolkit/part_whole.hpp"

#include <algorithm>
#include <iterator>

#include "base/error.hpp"
#include "base/markdown_safe.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/patterns.hpp"

namespace corvane::legacy::halvern::report {

namespace {

template <const base::Regex& (*RX)()>
FacilityMap best_line(const Entries& e) {
    return facility_totals_rx(e, RX());
}
template <const base::Regex& (*RX)()>
FacilityMap all_lines(const Entries& e) {
    return totals_rx_all(e, RX());
}
template <const base::Regex& (*RX)()>
bool on_line(std::string_view element) {
    return RX().contains(element);
}

// The deaths the morbidity block gives a cause, per facility: every
// Deces_<cause> line added.
bool death_cause_line(std::string_view element) {
    const auto m = MORBIDITY_RX().match(element);
    return m && m->str(1) == "Deces";
}
FacilityMap deaths_given_a_cause(const Entries& e) {
    return by_place(Rows(e.begin(), e.end()), death_cause_line, "facilities");
}
bool recorded_deaths_line(std::string_view element) {
    return TOTALDEATH_OLD_RX().contains(element) || TOTALDEATH_NEW_RX().contains(element);
}
bool malaria_tested_line(std::string_view element) {
    return MAL_TESTED_RX().contains(element) || MAL_TESTED_SPLIT_RX().contains(element);
}
bool malaria_suspected_line(std::string_view element) {
    return MAL_SUSP_RX().contains(element) || MAL_SUSP_SPLIT_RX().contains(element);
}
bool malaria_confirmed_line(std::string_view element) {
    return MAL_SIMPLECONF_RX().contains(element) || MAL_SIMPLEPOS_RX().contains(element) ||
           MAL_SEVCONF_RX().contains(element) || MAL_SEVCONF_SPLIT_RX().contains(element);
}

// The treatments of confirmed cases against those cases, each side on
// either form, the larger reading per facility as the section counts it.
FacilityMap act_treated_cases(const Entries& e) { return malaria_both_forms(e, MAL_ACT_RX(), MAL_ACT_DRUGS_RX()); }
FacilityMap severe_treated_cases(const Entries& e) {
    return malaria_both_forms(e, MAL_SEVTREAT_RX(), MAL_SEVTREAT_DRUGS_RX());
}
FacilityMap severe_confirmed_cases(const Entries& e) {
    return malaria_both_forms(e, MAL_SEVCONF_RX(), MAL_SEVCONF_SPLIT_RX());
}
bool act_treated_line(std::string_view element) {
    return MAL_ACT_RX().contains(element) || MAL_ACT_DRUGS_RX().contains(element);
}
bool simple_confirmed_line(std::string_view element) {
    return MAL_SIMPLECONF_RX().contains(element) || MAL_SIMPLEPOS_RX().contains(element);
}
bool severe_treated_line(std::string_view element) {
    return MAL_SEVTREAT_RX().contains(element) || MAL_SEVTREAT_DRUGS_RX().contains(element);
}
bool severe_confirmed_line(std::string_view element) {
    return MAL_SEVCONF_RX().contains(element) || MAL_SEVCONF_SPLIT_RX().contains(element);
}

// The table. A pair's sides are counted as the section that prints it
// counts them; `used_in` says where it stands.
const DeclaredPair PAIRS[] = {
    {"syphilis_tested", "syphilis tests", "tests de syphilis", "women received at ANC1",
     "femmes reçues en CPN1", best_line<SYPH_ANC_RX>, anc1_women, on_line<SYPH_ANC_RX>, on_line<ANC1_RX>,
     "section 3: the syphilis testing share, its judgement, the facilities' chart and the lowest facility; the "
     "regional section 3 columns",
     true},
    {"assisted_deliveries", "assisted deliveries", "accouchements assistés", "deliveries conducted",
     "accouchements réalisés", best_line<ASSISTED_DELIV_RX>, facility_deliveries, on_line<ASSISTED_DELIV_RX>,
     on_line<DELIV_FAC_RX>,
     "section 4: the deliveries sentence and its ranking, the shares of the deliveries; the regional section 4 "
     "columns and ranking"},
    {"amtsl", "deliveries with active management of the third stage", "accouchements avec GATPA",
     "deliveries conducted", "accouchements réalisés", best_line<AMTSL_RX>, facility_deliveries, on_line<AMTSL_RX>,
     on_line<DELIV_FAC_RX>, "section 4 and the regional section 4, as the assisted deliveries"},
    {"stay48", "women who stayed 48 hours after delivery", "accouchées restées 48 heures", "deliveries conducted",
     "accouchements réalisés", best_line<MOTHER_STAY48_RX>, facility_deliveries, on_line<MOTHER_STAY48_RX>,
     on_line<DELIV_FAC_RX>, "section 4 and the regional section 4; section 5's share of the deliveries"},
    {"ebf_counselling", "women counselled on exclusive breastfeeding", "accouchées conseillées sur l'allaitement",
     "deliveries conducted", "accouchements réalisés", best_line<EBF_COUNSEL48_RX>, facility_deliveries,
     on_line<EBF_COUNSEL48_RX>, on_line<DELIV_FAC_RX>,
     "section 4 and the regional section 4; section 5's share of the deliveries"},
    {"birth_declarations", "birth declarations transmitted", "déclarations de naissance transmises",
     "live births recorded", "naissances vivantes enregistrées", birth_declarations, best_line<LIVEB_FAC_RX>,
     on_line<CIVREG_RX>, on_line<LIVEB_FAC_RX>,
     "sections 4 and 13: the declared share, its judgement, the weakest facility; the regional section 13 "
     "column and its ranking",
     true},
    {"test_before_treat", "suspected malaria cases tested", "cas suspects de paludisme testés",
     "suspected cases received", "cas suspects reçus", tested_malaria, suspected_malaria, malaria_tested_line,
     malaria_suspected_line,
     "section 8: the test-before-treat sentence and judgement, the indicator table's grade, the case-management "
     "chart, the facility table; the regional section 8 columns"},
    {"malaria_confirmed", "malaria cases confirmed", "cas de paludisme confirmés", "suspected cases tested",
     "cas suspects testés", confirmed_malaria, tested_malaria, malaria_confirmed_line, malaria_tested_line,
     "section 8: the confirmed cases; the regional section 8 columns", true},
    {"malaria_positive", "positive tests", "tests positifs", "tests done", "tests réalisés",
     all_lines<MAL_TDRPOS_RX>, all_lines<MAL_TDRDONE_RX>, on_line<MAL_TDRPOS_RX>, on_line<MAL_TDRDONE_RX>,
     "section 8: the test positivity rate, the facilities' chart and the highest facility (each facility's "
     "positives over the tests of its form)"},
    {"malaria_act", "confirmed simple cases treated with ACTs", "cas simples confirmés traités par ACT",
     "confirmed simple cases", "cas simples confirmés", act_treated_cases, malaria_simple_confirmed,
     act_treated_line, simple_confirmed_line,
     "section 8: the ACT treatment share, its bar and the indicator table's grade"},
    {"malaria_injectables", "confirmed severe cases treated with injectables",
     "cas graves confirmés traités par injectables", "confirmed severe cases", "cas graves confirmés",
     severe_treated_cases, severe_confirmed_cases, severe_treated_line, severe_confirmed_line,
     "section 8: the injectable treatment share, its bar and the indicator table's grade"},
    {"hiv_results", "persons who collected their results", "personnes ayant retiré leurs résultats",
     "persons tested", "personnes testées", all_lines<HIV_RESULTS_RX>, all_lines<HIV_TESTED_RX>,
     on_line<HIV_RESULTS_RX>, on_line<HIV_TESTED_RX>, "section 9: the share of results collected"},
    {"hiv_positive", "persons newly tested positive", "personnes nouvellement testées positives", "persons tested",
     "personnes testées", all_lines<HIV_NEWPOS_RX>, all_lines<HIV_TESTED_RX>, on_line<HIV_NEWPOS_RX>,
     on_line<HIV_TESTED_RX>, "section 9: the positivity rate; the regional section 9 columns"},
    {"tb_hiv_tested", "TB patients tested for HIV", "patients TB testés pour le VIH", "TB patients on treatment",
     "patients TB sous traitement", all_lines<TB_HIVTEST_RX>, all_lines<TB_TREAT_RX>, on_line<TB_HIVTEST_RX>,
     on_line<TB_TREAT_RX>, "section 10: the TB-HIV share and its judgement; the regional section 10 columns"},
    {"tb_lab_positive", "presumptive TB cases tested positive", "cas présumés de TB testés positifs",
     "presumptive TB cases tested at the laboratory", "cas présumés de TB testés au laboratoire",
     all_lines<TB_TESTPOS_RX>, all_lines<TB_LABTEST_RX>, on_line<TB_TESTPOS_RX>, on_line<TB_LABTEST_RX>,
     "section 10: the TB cascade; the regional section 10 columns"},
    {"deaths_by_cause", "deaths attributed to a cause", "décès attribués à une cause", "deaths recorded",
     "décès enregistrés", deaths_given_a_cause, recorded_deaths, death_cause_line, recorded_deaths_line,
     "section 16: the deaths attributed to identified causes against the deaths recorded; section 8's "
     "proportional mortality",
     true},
};

}  // namespace

std::span<const DeclaredPair> declared_pairs() { return PAIRS; }

const DeclaredPair& declared_pair(std::string_view id) {
    for (const DeclaredPair& pair : PAIRS)
        if (pair.id == id) return pair;
    throw base::ValueError("no declared pair " + std::string(id));
}

PairOver pair_over(const DeclaredPair& pair, const FacilityMap& part, const FacilityMap& whole,
                   std::string_view within) {
    PairOver out;
    // No facility sent the whole's line: the whole is missing, and nothing
    // is past it.
    if (whole.empty()) return out;
    const std::string in = within.empty() ? std::string() : base::line_safe(within) + ", ";
    for (const auto& [place, n] : part) {
        const double* of = whole.find(place);
        if (!of && pair.whole_sent) continue;
        const double w = of ? *of : 0;
        if (n > 0 && n > w) {
            out.facilities.push_back(place);
            out.listed += (out.listed.empty() ? "" : ", ") + in + base::line_safe(place) + " (" + fmt(n) +
                          i18n::T(" of ", " sur ") + fmt(w) + ")";
        }
    }
    const double p = sum(part), w = sum(whole);
    out.part_sum = p;
    out.whole_sum = w;
    out.total_over = p > 0 && p > w && (w > 0 || !pair.whole_sent || !whole.empty());
    return out;
}

PairOver pair_over(const DeclaredPair& pair, const Entries& indicators, std::string_view within) {
    return pair_over(pair, pair.part(indicators), pair.whole(indicators), within);
}

std::string pair_reason(const DeclaredPair& pair, const PairOver& over) {
    if (!over.any()) return {};
    const std::string more = i18n::T("more " + std::string(pair.part_en) + " than " + std::string(pair.whole_en),
                                     "plus " + i18n::elide("de", std::string(pair.part_fr)) + " que " + i18n::elide("de", std::string(pair.whole_fr)));
    if (!over.facilities.empty())
        return more + i18n::T(" at " + over.listed + ", which the figures count",
                              " à " + over.listed + ", que les chiffres comptent");
    return more + i18n::T(" in the figures' sums (", " dans les sommes des chiffres (") + fmt(over.part_sum) +
           i18n::T(" of ", " sur ") + fmt(over.whole_sum) + ")";
}

std::string pair_note(const DeclaredPair& pair, const PairOver& over) {
    const std::string reason = pair_reason(pair, over);
    return reason.empty() ? std::string() : figure_to_validate(reason);
}

Checked pair_checked(Checked figure, const PairOver& over) {
    figure.to_validate = figure.to_validate || over.any();
    return figure;
}

std::vector<const DeclaredPair*> pairs_of_line(std::string_view element) {
    std::vector<const DeclaredPair*> out;
    for (const DeclaredPair& pair : PAIRS)
        if (pair.part_line(element) || pair.whole_line(element)) out.push_back(&pair);
    return out;
}

}  // namespace corvane::legacy::halvern::report
