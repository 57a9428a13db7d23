#include "legacy/halvern/toolkit/part_whole.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "base/error.hpp"
#include "base/markdown_safe.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/parse.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/death_causes.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/patterns.hpp"

namespace corvane::legacy::halvern::report {

namespace {

// The form a line belongs to: the code its name opens with, before the
// first underscore ("RMA2026", "VURU", "PALU"); empty for a name without.
std::string_view form_of_line(std::string_view element) {
    const std::size_t cut = element.find('_');
    if (cut == std::string_view::npos || cut == 0) return {};
    const std::string_view code = element.substr(0, cut);
    const bool is_code = std::all_of(code.begin(), code.end(), [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
    return is_code ? code : std::string_view();
}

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

// The deaths section 16 gives a cause, per facility (death_causes.hpp).
// The pair's own lines are the morbidity block's Deces_<cause>: a programme
// block's line of the same deaths is a second reading of them, which a sum
// of lines would count twice (section 16 and its regional columns read
// death_cause_line).
FacilityMap deaths_given_a_cause_of(const Entries& e) { return deaths_given_a_cause(e, MonthEntries{e}); }
bool morbidity_death_line(std::string_view element) {
    const auto m = MORBIDITY_RX().match(element);
    return m && m->str(1) == "Deces";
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

// The women received at ANC1 on each form that holds such a line: the
// reproductive-health form's ("Nombre de femmes enceintes enregistrées en
// CPN 1", or its older wording), the malaria forms' ("Consultation Prénatale
// (CPN1)", "PALU_Femmes enceintes enregistrées en CPN1").
const base::Regex& first_contact_any_form_rx() {
    static const base::Regex rx(
        R"(Nombre de femmes enceintes enregistr[ée]es en CPN ?1(?!\d)|Consultation Pr[ée]natale \(CPN ?1\)|)"
        R"(enregistr[ée]es en CPN1|CPN1 \(1er contact\) au cours)",
        base::Regex::IGNORECASE);
    return rx;
}
// The reproductive-health form's line alone, on which its screening lines
// are counted.
bool rh_first_contact_line(std::string_view element) {
    static const base::Regex rx(R"(Nombre de femmes enceintes enregistr[ée]es en CPN ?1(?!\d))",
                                base::Regex::IGNORECASE);
    return rx.contains(element);
}
// The line of either form a share of women received at ANC1 may be counted
// against where its part's form holds it: the reproductive-health one, or
// the malaria form that also holds ANC4 and the LLINs.
bool first_contact_line_of_a_form(std::string_view element) {
    static const base::Regex vuru(R"(Consultation Pr[ée]natale \(CPN ?1\))", base::Regex::IGNORECASE);
    return rh_first_contact_line(element) || vuru.contains(element);
}

// The malaria monthly report names its lines under two codes, its
// antenatal register's ("PALU_Femmes enceintes enregistrées en CPN1 …") and
// its malaria block's ("VURU_1.10.Nombre total de femmes enceintes reçues en
// CPN …"): one form, told here by one code.
std::string_view report_of_line(std::string_view element) {
    const std::string_view code = form_of_line(element);
    return code == "PALU" ? std::string_view("VURU") : code;
}

// The pregnant women received at ANC on the form of the ANC1 line counted,
// each facility-month's first contacts a part of that form's women received
// that month; none where that form holds no such total (the other form's
// total counts other visits).
FacilityMap women_received_beside_anc1(const Entries& e) {
    const std::optional<std::string> anc1 = counted_element(e, ANC1_RX());
    if (!anc1 || report_of_line(*anc1).empty()) return {};
    Rows on_form;
    for (const Json* entry : e) {
        const std::string& element = entry->at("element").get_ref<const std::string&>();
        if (ANC_TOTAL_RX().contains(element) && report_of_line(element) == report_of_line(*anc1))
            on_form.push_back(entry);
    }
    const std::optional<std::string> total = counted_element(on_form, ANC_TOTAL_RX());
    if (!total) return {};
    return facility_totals_rx(e, one_line_rx(*total));
}

template <const base::Regex& (*RX)()>
FacilityMap first_contacts_on_form_of(const Entries& e) {
    return anc1_women_on_form_of(e, RX());
}

// The women received at ANC1 that each facility-month's ANC4 is held
// against: the ANC1 of the form that facility-month's ANC4 is counted on
// (anc4_form_of_months), on that form's ANC1 line. A facility-month that
// sent ANC4 on neither form adds no whole, nor one counted on a form its
// ANC4 is not.
FacilityMap first_contacts_beside_anc4(const Entries& e) {
    FacilityMap out;
    // The ANC1 line of each form's counted ANC4 line.
    const auto anc1_line_of_form = [&](bool later) -> std::optional<std::string> {
        Rows anc4;
        for (const Json* entry : e)
            if (const std::string& element = entry->at("element").get_ref<const std::string&>();
                ANC4_RX().contains(element) && later_form_line(ANC4_RX(), element) == later)
                anc4.push_back(entry);
        const std::optional<std::string> line = counted_element(anc4, ANC4_RX());
        if (!line) return std::nullopt;
        const std::string_view form = form_of_line(*line);
        if (form.empty()) return std::nullopt;
        Rows on_form;
        for (const Json* entry : e) {
            const std::string& element = entry->at("element").get_ref<const std::string&>();
            if (first_contact_any_form_rx().contains(element) && form_of_line(element) == form)
                on_form.push_back(entry);
        }
        return counted_element(on_form, first_contact_any_form_rx());
    };
    const FormsCounted forms = forms_counted(e, ANC4_RX());
    for (const bool later : {false, true})
        if (const std::optional<std::string> line = anc1_line_of_form(later))
            for (const auto& [facility, v] : on_counted_form(e, *line, later ? forms.later : forms.first)) {
                const double* held = out.find(facility);
                out.set(facility, (held ? *held : 0.0) + v);
            }
    return out;
}

// The table. A pair's sides are counted as the section that prints it
// counts them; `used_in` says where it stands.
const DeclaredPair PAIRS[] = {
    {"syphilis_tested", "syphilis tests", "tests de syphilis", "women received at ANC1",
     "femmes reçues en CPN1", best_line<SYPH_ANC_RX>, first_contacts_on_form_of<SYPH_ANC_RX>, on_line<SYPH_ANC_RX>,
     rh_first_contact_line,
     "section 3: the syphilis testing share, its judgement, the facilities' chart and the lowest facility; the "
     "regional section 3 columns",
     false, nullptr, SYPH_ANC_RX},
    {"haemoglobin_measured", "women whose haemoglobin was measured", "femmes ayant eu un dosage de l'hémoglobine",
     "women received at ANC1", "femmes reçues en CPN1", best_line<HB_ANC_RX>, first_contacts_on_form_of<HB_ANC_RX>,
     on_line<HB_ANC_RX>, rh_first_contact_line,
     "section 3: the haemoglobin share and its judgement, the performance chart; the regional section 3 columns",
     false, nullptr, HB_ANC_RX},
    {"hepatitis_b_screened", "women screened for hepatitis B", "femmes dépistées à l'hépatite B",
     "women received at ANC1", "femmes reçues en CPN1", best_line<HEPB_ANC_RX>, first_contacts_on_form_of<HEPB_ANC_RX>,
     on_line<HEPB_ANC_RX>, rh_first_contact_line,
     "section 3: the hepatitis B share and its judgement, the performance chart; the regional section 3 columns",
     false, nullptr, HEPB_ANC_RX},
    {"anc_visits", "women received at ANC1 to ANC4", "femmes reçues de la CPN1 à la CPN4",
     "pregnant women received at ANC", "femmes enceintes reçues en CPN", all_lines<ANC_VISITS_RX>,
     best_line<ANC_TOTAL_RX>, on_line<ANC_VISITS_RX>, on_line<ANC_TOTAL_RX>,
     "section 3: the women received at ANC and the facility that received most; the regional section 3 "
     "column"},
    {"anc1_received", "women received at ANC1", "femmes reçues en CPN1", "pregnant women received at ANC",
     "femmes enceintes reçues en CPN", anc1_women, women_received_beside_anc1, on_line<ANC1_RX>,
     on_line<ANC_TOTAL_RX>,
     "section 3: ANC1, its share of the expected pregnancies; the key coverage table, its ranking and chart; "
     "section 9's women received at ANC1; the regional section 3 column and key coverage",
     false, nullptr, nullptr, true},
    {"anc4_followed", "women followed up to ANC4", "femmes suivies jusqu'à la CPN4", "women received at ANC1",
     "femmes reçues en CPN1", best_line<ANC4_RX>, first_contacts_beside_anc4, on_line<ANC4_RX>,
     first_contact_line_of_a_form, "section 3: the ANC drop-off rate, ANC4 against ANC1 on the form of ANC4", false,
     nullptr, ANC4_RX},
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
    {"breastfeeding_initiated", "mothers who initiated breastfeeding", "mères ayant initié l'allaitement",
     "deliveries conducted", "accouchements réalisés", best_line<EBF_INIT48_RX>, facility_deliveries,
     on_line<EBF_INIT48_RX>, on_line<DELIV_FAC_RX>, "section 5: the share of the deliveries and its chart"},
    {"vitamin_a_post_partum", "mothers given vitamin A post partum", "mères ayant reçu la vitamine A en post-partum",
     "deliveries conducted", "accouchements réalisés", best_line<VITA_PP_RX>, facility_deliveries,
     on_line<VITA_PP_RX>, on_line<DELIV_FAC_RX>, "section 5: the share of the deliveries and its chart"},
    {"iron_folic_post_partum", "mothers given iron/folic acid post partum",
     "mères ayant reçu le fer/acide folique en post-partum", "deliveries conducted", "accouchements réalisés",
     best_line<IRON_PP_RX>, facility_deliveries, on_line<IRON_PP_RX>, on_line<DELIV_FAC_RX>,
     "section 5: the share of the deliveries and its chart"},
    {"caesareans", "caesarean sections", "césariennes", "deliveries conducted", "accouchements réalisés",
     best_line<CSEC_RX>, facility_deliveries, on_line<CSEC_RX>, on_line<DELIV_FAC_RX>,
     "section 4: the caesarean section rate of the deliveries"},
    {"pnc_day6_10", "women given a post-natal consultation (day 6–10)",
     "femmes ayant bénéficié d'une consultation postnatale (jour 6–10)", "deliveries conducted",
     "accouchements réalisés", best_line<PNC_MOTHER_RX>, facility_deliveries, on_line<PNC_MOTHER_RX>,
     on_line<DELIV_FAC_RX>, "section 5: the share of the deliveries, its judgement and its chart"},
    {"pnc_week6", "women seen at the sixth-week post-natal consultation",
     "femmes vues à la consultation postnatale de la 6e semaine", "deliveries conducted", "accouchements réalisés",
     best_line<PNC_MOTHER_W6_RX>, facility_deliveries, on_line<PNC_MOTHER_W6_RX>, on_line<DELIV_FAC_RX>,
     "section 5: the share of the deliveries and its chart; the regional section 5 column"},
    {"newborn_pnc48", "newborns given post-natal care within 48 hours",
     "nouveau-nés ayant bénéficié de soins postnatals dans les 48 heures", "live births recorded",
     "naissances vivantes enregistrées", best_line<NB_PNC48_RX>, best_line<LIVEB_FAC_RX>, on_line<NB_PNC48_RX>,
     on_line<LIVEB_FAC_RX>, "section 6: the 48-hour coverage, its judgement and its chart"},
    {"newborn_pnc6_10", "newborns followed between day 6 and 10", "nouveau-nés suivis entre le jour 6 et le jour 10",
     "live births recorded", "naissances vivantes enregistrées", best_line<NB_PNC610_RX>, best_line<LIVEB_FAC_RX>,
     on_line<NB_PNC610_RX>, on_line<LIVEB_FAC_RX>, "section 6: the day 6–10 follow-up share and its chart"},
    {"birth_declarations", "birth declarations transmitted", "déclarations de naissance transmises",
     "live births recorded", "naissances vivantes enregistrées", birth_declarations, best_line<LIVEB_FAC_RX>,
     on_line<CIVREG_RX>, on_line<LIVEB_FAC_RX>,
     "sections 4 and 13: the declared share, its judgement, the weakest facility; the regional section 13 "
     "column and its ranking",
     true},
    {"llins_at_anc", "LLINs given at ANC", "MILDA remises en CPN", "women received at ANC1",
     "femmes reçues en CPN1", llins_at_anc, first_contacts_on_form_of<MAL_MILDA_ANC_RX>, on_line<MAL_MILDA_ANC_RX>,
     first_contact_line_of_a_form,
     "section 8: the LLIN share of the women received at ANC1, its grade and the performance chart; the regional "
     "section 3 column",
     false, nullptr, MAL_MILDA_ANC_RX},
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
     "positives over the tests of its form)",
     // Held band by band (age, sex, pregnancy): positives of a band whose
     // tests-done cell the facility did not send are counted over no test,
     // though its other bands' tests may cover them in the sums. A facility
     // that records no RDT done is counted on its cases confirmed over its
     // cases tested, held band by band alike.
     false, MAL_TDRDONE_RX, nullptr, false, true, "malaria_confirmed"},
    {"malaria_act", "confirmed simple cases treated with ACTs", "cas simples confirmés traités par ACT",
     "confirmed simple cases", "cas simples confirmés", act_treated_cases, malaria_simple_confirmed,
     act_treated_line, simple_confirmed_line,
     "section 8: the ACT treatment share, its bar and the indicator table's grade"},
    {"malaria_injectables", "confirmed severe cases treated with injectables",
     "cas graves confirmés traités par injectables", "confirmed severe cases", "cas graves confirmés",
     severe_treated_cases, severe_confirmed_cases, severe_treated_line, severe_confirmed_line,
     "section 8: the injectable treatment share, its bar and the indicator table's grade"},
    {"malaria_consultations", "malaria consultations", "consultations pour paludisme", "all-cause consultations",
     "consultations toutes causes", all_lines<MAL_CONS_RX>, all_cause_consultations, on_line<MAL_CONS_RX>,
     on_line<ALL_CONS_RX>,
     "sections 8 and 14: the share of all consultations malaria takes, and that of the leading cause; the "
     "regional section 14 column",
     false, ALL_CONS_RX},
    {"hiv_results", "persons who collected their results", "personnes ayant retiré leurs résultats",
     "persons tested", "personnes testées", all_lines<HIV_RESULTS_RX>, all_lines<HIV_TESTED_RX>,
     on_line<HIV_RESULTS_RX>, on_line<HIV_TESTED_RX>, "section 9: the share of results collected"},
    {"hiv_positive", "persons newly tested positive", "personnes nouvellement testées positives", "persons tested",
     "personnes testées", all_lines<HIV_NEWPOS_RX>, all_lines<HIV_TESTED_RX>, on_line<HIV_NEWPOS_RX>,
     on_line<HIV_TESTED_RX>, "section 9: the positivity rate; the regional section 9 columns"},
    {"tb_hiv_tested", "TB patients tested for HIV", "patients TB testés pour le VIH", "TB patients on treatment",
     "patients TB sous traitement", all_lines<TB_HIVTEST_RX>, all_lines<TB_TREAT_RX>, on_line<TB_HIVTEST_RX>,
     on_line<TB_TREAT_RX>, "section 10: the TB-HIV share and its judgement; the regional section 10 columns"},
    {"tb_presumptive", "presumptive TB cases", "cas présumés de TB", "persons screened for TB",
     "personnes chez qui la TB a été recherchée", all_lines<TB_PRESUM_RX>, all_lines<TB_SCREEN_RX>,
     on_line<TB_PRESUM_RX>, on_line<TB_SCREEN_RX>, "section 10: the TB cascade; the regional section 10 columns"},
    {"tb_lab_tested", "presumptive TB cases tested at the laboratory", "cas présumés de TB testés au laboratoire",
     "presumptive TB cases", "cas présumés de TB", all_lines<TB_LABTEST_RX>, all_lines<TB_PRESUM_RX>,
     on_line<TB_LABTEST_RX>, on_line<TB_PRESUM_RX>, "section 10: the TB cascade; the regional section 10 columns"},
    {"tb_lab_positive", "presumptive TB cases tested positive", "cas présumés de TB testés positifs",
     "presumptive TB cases tested at the laboratory", "cas présumés de TB testés au laboratoire",
     all_lines<TB_TESTPOS_RX>, all_lines<TB_LABTEST_RX>, on_line<TB_TESTPOS_RX>, on_line<TB_LABTEST_RX>,
     "section 10: the TB cascade; the regional section 10 columns"},
    {"tb_hiv_arv", "HIV-positive TB patients on ARV", "patients TB VIH+ sous ARV", "HIV-positive TB patients",
     "patients TB VIH+", all_lines<TB_HIVARV_RX>, all_lines<TB_HIVPOS_RX>, on_line<TB_HIVARV_RX>,
     on_line<TB_HIVPOS_RX>,
     "section 10: the HIV-positive TB patients and those of them on ARV, no gap read from them; the regional "
     "section 10 columns"},
    {"tb_hiv_cpt", "HIV-positive TB patients on cotrimoxazole", "patients TB VIH+ sous cotrimoxazole",
     "HIV-positive TB patients", "patients TB VIH+", all_lines<TB_CPT_RX>, all_lines<TB_HIVPOS_RX>,
     on_line<TB_CPT_RX>, on_line<TB_HIVPOS_RX>,
     "section 10: the HIV-positive TB patients and those of them on cotrimoxazole, no CPT gap read from them; the "
     "regional section 10 columns"},
    {"deaths_by_cause", "deaths attributed to a cause", "décès attribués à une cause", "deaths recorded",
     "décès enregistrés", deaths_given_a_cause_of, recorded_deaths, morbidity_death_line, recorded_deaths_line,
     "section 16: the deaths attributed to identified causes against the deaths recorded, and each cause a "
     "facility past them counts; the regional section 16 columns; section 8's proportional mortality",
     true},
};

}  // namespace

std::span<const DeclaredPair> declared_pairs() { return PAIRS; }

const DeclaredPair& declared_pair(std::string_view id) {
    for (const DeclaredPair& pair : PAIRS)
        if (pair.id == id) return pair;
    throw base::ValueError("no declared pair " + std::string(id));
}

namespace {

// The pairs whose part is counted from the same events as its whole, in
// the same month and on the same register: a woman received at her first
// to fourth antenatal contact of the women received that month, a test done of the suspected
// cases received, a positive of the tests done, a treatment of the cases
// confirmed, a malaria consultation of the consultations, an assisted
// delivery, a delivery with active management of the third stage or a
// caesarean of the deliveries, a new positive of the persons tested, a
// presumptive TB case of the persons screened for TB. A
// month in which such a part exceeds a whole of some count is past it,
// whatever the period's other months add (keep_months_past_whole). Any
// other pair's part may fall in a later month than its whole (a woman
// followed to ANC4, tested or given a net at a later visit; a post-natal
// visit; results collected later; a TB patient tested while on treatment; a
// presumptive TB case tested at the laboratory the month after it was found)
// or count women the whole leaves out (the mothers given vitamin A, iron or
// breastfeeding support after delivering elsewhere; an HIV-positive TB
// patient put on ARV or cotrimoxazole in a later month than the test), and
// is held on the period's sums.
constexpr std::string_view HELD_BY_MONTH[] = {"anc_visits", "anc1_received", "test_before_treat", "malaria_positive",   "malaria_act",
                                              "malaria_injectables", "malaria_consultations", "assisted_deliveries",
                                              "amtsl",             "caesareans",         "hiv_positive",
                                              "tb_presumptive"};
bool held_by_month(const DeclaredPair& pair) {
    return std::find(std::begin(HELD_BY_MONTH), std::end(HELD_BY_MONTH), pair.id) != std::end(HELD_BY_MONTH);
}

// Where a period's document keeps, on each entry of a pair's whole, the
// facility-months its months' documents hold past that whole
// (keep_months_past_whole): pair id -> [[facility, month, part, whole or
// null for a whole left blank], ...].
constexpr std::string_view MONTHS_PAST_KEY = "_months_past_whole";
// And, of a pair whose blank whole is a gap (blank_whole_is_a_gap), the
// facility-months whose whole was left blank or sent as 0 beside its part:
// pair id -> [[facility, month, part], ...]. The period's sums add that part
// to no whole of its month, and the pair holds the sums without it.
constexpr std::string_view MONTHS_BESIDE_GAP_KEY = "_months_part_beside_no_whole";

// Facility -> the part its months recorded beside a whole left blank or
// sent as 0, as the entries of the pair's whole keep it.
FacilityMap parts_beside_gaps(const DeclaredPair& pair, const Entries& indicators) {
    FacilityMap out;
    if (!pair.blank_whole_is_a_gap) return out;
    std::set<std::pair<std::string, std::string>> seen;
    for (const Json* entry : indicators) {
        const auto kept = entry->find(MONTHS_BESIDE_GAP_KEY);
        if (kept == entry->end() || !kept->is_object()) continue;
        if (!pair.whole_line(entry->at("element").get_ref<const std::string&>())) continue;
        const auto of_pair = kept->find(std::string(pair.id));
        if (of_pair == kept->end() || !of_pair->is_array()) continue;
        for (const Json& item : *of_pair) {
            const std::string& place = item.at(0).get_ref<const std::string&>();
            if (!item.at(2).is_number() || !seen.emplace(place, item.at(1).get<std::string>()).second) continue;
            const double* held = out.find(place);
            out.set(place, (held ? *held : 0.0) + item.at(2).get<double>());
        }
    }
    return out;
}

struct MonthPast {
    std::string month;
    std::optional<double> part;   // none: a value that held no number
    std::optional<double> whole;  // none: left blank
    std::string band;             // the band of a pair held per band; empty otherwise
};
using MonthsPast = std::map<std::string, std::vector<MonthPast>>;  // facility -> its months, ascending

// What the entries of the lines `on` finds keep of the pair's months.
template <typename On>
MonthsPast months_kept(const DeclaredPair& pair, const Entries& indicators, const On& on) {
    MonthsPast out;
    std::set<std::pair<std::string, std::string>> seen;
    for (const Json* entry : indicators) {
        const auto kept = entry->find(MONTHS_PAST_KEY);
        if (kept == entry->end() || !kept->is_object()) continue;
        if (!on(entry->at("element").get_ref<const std::string&>())) continue;
        const auto of_pair = kept->find(std::string(pair.id));
        if (of_pair == kept->end() || !of_pair->is_array()) continue;
        for (const Json& item : *of_pair) {
            const std::string& place = item.at(0).get_ref<const std::string&>();
            const std::string& month = item.at(1).get_ref<const std::string&>();
            const std::string band = item.size() > 4 && item.at(4).is_string() ? item.at(4).get<std::string>() : "";
            if (!seen.emplace(place, month + "\n" + band).second) continue;
            MonthPast past{month, std::nullopt, std::nullopt, band};
            if (item.at(2).is_number()) past.part = item.at(2).get<double>();
            if (item.at(3).is_number()) past.whole = item.at(3).get<double>();
            out[place].push_back(std::move(past));
        }
    }
    for (auto& [place, months] : out)
        std::sort(months.begin(), months.end(), [](const MonthPast& a, const MonthPast& b) {
            return std::tie(a.month, a.band) < std::tie(b.month, b.band);
        });
    return out;
}

// What the entries of the pair's whole keep of its months.
MonthsPast months_past_of(const DeclaredPair& pair, const Entries& indicators) {
    return months_kept(pair, indicators, pair.whole_line);
}

// "under 5" ("<5ans"): the band a count of a pair held per band is of;
// empty for a pair held on its sums.
std::string band_text(const std::string& band) {
    if (band.empty() || band == "default") return {};
    return base::line_safe(shown_category(band));
}

// The entries of the pair's part and of the whole's lines `of_whole` finds,
// split by band in order of first entering.
template <typename OfWhole>
std::vector<std::pair<std::string, Rows>> rows_by_band(const DeclaredPair& pair, const Entries& indicators,
                                                       const OfWhole& of_whole) {
    std::vector<std::pair<std::string, Rows>> out;
    for (const Json* entry : indicators) {
        const std::string& element = entry->at("element").get_ref<const std::string&>();
        if (!of_whole(element) && !pair.part_line(element)) continue;
        const auto category = entry->find("category");
        const std::string band = category != entry->end() && category->is_string() ? category->get<std::string>() : "";
        auto at = std::find_if(out.begin(), out.end(), [&](const auto& held) { return held.first == band; });
        if (at == out.end()) at = out.insert(out.end(), {band, Rows{}});
        at->second.push_back(entry);
    }
    return out;
}

// The entries of each band of a pair held per band (DeclaredPair::
// band_whole), in order of first entering: the part's lines of that band,
// and of the whole only the one line the whole counts over every band, so
// that a band reads the whole the figures read. Empty for a pair held on
// its sums.
std::vector<std::pair<std::string, Rows>> pair_bands(const DeclaredPair& pair, const Entries& indicators) {
    if (!pair.band_whole) return {};
    const std::optional<std::string> whole_line = counted_element(indicators, pair.band_whole());
    return rows_by_band(pair, indicators,
                        [&](const std::string& element) { return whole_line && element == *whole_line; });
}

// Each band's part and whole, per facility, as pair_bands splits them.
struct BandSides {
    std::string band;
    FacilityMap part, whole;
};
std::vector<BandSides> band_sides(const DeclaredPair& pair, const Entries& indicators) {
    std::vector<BandSides> out;
    for (const auto& [band, rows] : pair_bands(pair, indicators)) {
        const Entries entries(rows);
        out.push_back({band, pair.part(entries), pair.whole(entries)});
    }
    return out;
}

// The facilities the pair's figures count on another pair's lines
// (DeclaredPair::bands_elsewhere_of): those that sent no figure of the
// pair's own whole, or one of 0.
bool counted_elsewhere(const FacilityMap& own_whole, const std::string& place) {
    const double* of = own_whole.find(place);
    return !of || *of == 0;
}

// The form a line is sent on, by the codes its name opens with
// ("VURU_2026" of "VURU_2026_3.4.Nombre …", "VURU" of "VURU_3.1.Nombre …").
std::string form_codes_of(std::string_view element) {
    std::string out;
    for (std::size_t at = 0; at < element.size();) {
        const std::size_t cut = element.find('_', at);
        if (cut == std::string_view::npos) break;
        const std::string_view code = element.substr(at, cut - at);
        const bool is_code = !code.empty() && std::all_of(code.begin(), code.end(), [](unsigned char c) {
            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        });
        if (!is_code) break;
        out += (out.empty() ? "" : "_") + std::string(code);
        at = cut + 1;
    }
    return out;
}

// Each band of the other pair's lines, its part at those facilities alone,
// and its whole on every line of it. A band is a category option combo: a
// part's cell is held only in a band its form's lines of the whole hold
// too, so that it meets the tests of the same band of the same form. A
// cell of a band the whole's lines do not split alike (the under-5s by sex
// beside tests of the under-5s) matches no one band of the whole, and is
// left to the sums. Empty for a pair counted on its own lines alone.
std::vector<BandSides> bands_elsewhere(const DeclaredPair& pair, const Entries& indicators) {
    std::vector<BandSides> out;
    if (pair.bands_elsewhere_of.empty()) return out;
    const DeclaredPair& other = declared_pair(pair.bands_elsewhere_of);
    const FacilityMap own_whole = pair.whole(indicators);
    const auto category_of = [](const Json* entry) {
        const auto category = entry->find("category");
        return category != entry->end() && category->is_string() ? category->get<std::string>() : std::string();
    };
    std::set<std::pair<std::string, std::string>> whole_bands;  // (form, band)
    for (const Json* entry : indicators)
        if (const std::string& element = entry->at("element").get_ref<const std::string&>(); other.whole_line(element))
            whole_bands.emplace(form_codes_of(element), category_of(entry));
    Rows matched;
    for (const Json* entry : indicators) {
        const std::string& element = entry->at("element").get_ref<const std::string&>();
        if (other.whole_line(element) ||
            (other.part_line(element) && whole_bands.contains({form_codes_of(element), category_of(entry)})))
            matched.push_back(entry);
    }
    for (const auto& [band, rows] : rows_by_band(other, Entries(matched), other.whole_line)) {
        const Entries entries(rows);
        BandSides side{band, FacilityMap{}, other.whole(entries)};
        for (const auto& [place, n] : other.part(entries))
            if (counted_elsewhere(own_whole, place)) side.part.set(place, n);
        out.push_back(std::move(side));
    }
    return out;
}

// Every band a pair's figures are held on: its own, and the other pair's
// where it counts a facility there.
std::vector<BandSides> bands_held(const DeclaredPair& pair, const Entries& indicators) {
    std::vector<BandSides> out = band_sides(pair, indicators);
    for (BandSides& side : bands_elsewhere(pair, indicators)) out.push_back(std::move(side));
    return out;
}

// The lines a pair keeps the months of its bands elsewhere on: the other
// pair's whole, where it is not the pair's own.
bool keeps_elsewhere_on(const DeclaredPair& pair, std::string_view element) {
    return !pair.bands_elsewhere_of.empty() && !pair.whole_line(element) &&
           declared_pair(pair.bands_elsewhere_of).whole_line(element);
}

// The months the pair's own lines keep, and those kept of its bands
// elsewhere at the facilities it counts there.
MonthsPast months_held(const DeclaredPair& pair, const Entries& indicators) {
    MonthsPast out = months_past_of(pair, indicators);
    if (pair.bands_elsewhere_of.empty()) return out;
    const FacilityMap own_whole = pair.whole(indicators);
    const auto on_other = [&](std::string_view element) { return keeps_elsewhere_on(pair, element); };
    for (auto& [place, months] : months_kept(pair, indicators, on_other)) {
        if (!counted_elsewhere(own_whole, place)) continue;
        std::vector<MonthPast>& held = out[place];
        held.insert(held.end(), months.begin(), months.end());
        std::sort(held.begin(), held.end(), [](const MonthPast& a, const MonthPast& b) {
            return std::tie(a.month, a.band) < std::tie(b.month, b.band);
        });
    }
    return out;
}

// "; Feb 2026: 15 of 0, Mar 2026: 5 of no figure sent" (" ; février 2026 :
// 15 sur 0, …"): the months of a period in which the facility's part
// passed its whole, which the period's sums may hide.
std::string months_past_text(const std::vector<MonthPast>& months) {
    std::string out;
    for (const MonthPast& m : months) {
        const std::string band = band_text(m.band);
        out += std::string(out.empty() ? i18n::T("; ", " ; ") : ", ") + month_text(m.month) +
               (band.empty() ? std::string() : ", " + band) + i18n::T(": ", " : ") +
               (m.part ? fmt(*m.part)
                       : i18n::T("a value that held no number,", "une valeur qui ne tenait aucun nombre,")) +
               (m.whole ? i18n::T(" of ", " sur ") + fmt(*m.whole) : i18n::T(" of no figure sent", " sur aucun chiffre envoyé"));
    }
    return out;
}

// The facilities whose lines of the pair's whole hold a count that cannot
// be (below zero, or one no register holds): their whole is no whole.
std::set<std::string> wholes_to_validate(const DeclaredPair& pair, const Entries& indicators) {
    std::set<std::string> out;
    for (const Json* entry : indicators) {
        if (!pair.whole_line(entry->at("element").get_ref<const std::string&>())) continue;
        const auto at = entry->find("facilities");
        if (at == entry->end() || !at->is_object()) continue;
        for (const auto& [place, value] : at->items())
            if (value.is_number() && (value.get<double>() < 0 || value.get<double>() >= SUSPECT_VALUE))
                out.insert(place);
    }
    return out;
}

// The facilities of one document (a period's or a month's) that left the
// pair's whole blank, or sent it as 0, beside a part they recorded, with
// that part: a whole of 0 beside a part recorded is no count of none, as
// the register that holds the part holds the whole, and 0 is a line left
// out as a blank is. A part that cannot be (below zero, or a cell that held
// no number: none) was recorded all the same, whatever it was meant to be,
// and the whole beside it is no more a count of none. One rule for a
// period's document and for each of its months (keep_months_past_whole),
// for a pair's sums and for each band of a pair held per band; the cells
// that held no number are the pair's, read with its sums only.
std::vector<std::pair<std::string, std::optional<double>>> left_blank_beside_part(const DeclaredPair& pair,
                                                                                  const Json& doc,
                                                                                  const FacilityMap& part,
                                                                                  const FacilityMap& whole,
                                                                                  bool cells_of_no_number) {
    std::vector<std::pair<std::string, std::optional<double>>> out;
    const auto left_out = [&](const std::string& place) {
        const double* of = whole.find(place);
        return !of || *of == 0;
    };
    std::set<std::string> seen;
    for (const auto& [place, n] : part)
        if (n != 0 && left_out(place) && seen.insert(place).second) out.emplace_back(place, n);
    if (!cells_of_no_number) return out;
    if (const auto cells = doc.find(std::string(parse::NO_NUMBER_CELLS)); cells != doc.end() && cells->is_array())
        for (const Json& cell : *cells)
            if (cell.is_object() && pair.part_line(cell.value("element", ""))) {
                const std::string place = cell.value("facility", "");
                if (!place.empty() && left_out(place) && seen.insert(place).second)
                    out.emplace_back(place, std::nullopt);
            }
    return out;
}

// " of 12" (" sur 12"), " of no figure sent" for a whole left blank, " of
// -5,000, a figure to validate" for one that cannot be.
std::string of_whole_text(const double* of, bool doubtful) {
    // A whole left blank is no whole of 0, nor one to validate.
    if (!of) return i18n::T(" of no figure sent", " sur aucun chiffre envoyé");
    return i18n::T(" of ", " sur ") + fmt(*of) +
           (doubtful ? i18n::T(", a figure to validate", ", un chiffre à valider") : std::string());
}

PairOver pair_over_of(const DeclaredPair& pair, const FacilityMap& part, const FacilityMap& whole,
                      std::string_view within, const std::set<std::string>& doubtful_wholes,
                      const MonthsPast& months_past = {}, const std::vector<BandSides>& bands = {},
                      const FacilityMap& beside_gaps = {}) {
    PairOver out;
    // No facility sent the whole's line: the whole is missing, and nothing
    // is past it.
    if (whole.empty()) return out;
    const std::string in = within.empty() ? std::string() : base::line_safe(within) + ", ";
    for (const auto& [place, n] : part) {
        const double* of = whole.find(place);
        if (!of && pair.whole_sent) continue;
        // A whole left blank or sent as 0 is a month the whole lacks.
        if ((!of || *of == 0) && pair.blank_whole_is_a_gap) continue;
        const double w = of ? *of : 0;
        // The part of the months whose whole was such a gap is held against
        // no whole.
        const double n_held = n - value_or_zero(beside_gaps, place);
        const bool doubtful = of && doubtful_wholes.contains(place);
        // A month of the period in which the part passed its whole (its
        // whole left blank, say) is past it, whatever the period's sums.
        const auto months = months_past.find(place);
        const bool past_in_months = months != months_past.end() && !months->second.empty();
        // A band of a pair held per band in which the part passed its
        // whole, which the facility's other bands hide in its sums.
        std::string past_in_bands;
        for (const BandSides& band : bands) {
            // No facility sent the band's whole: missing there, not blank.
            if (band.whole.empty()) continue;
            const double* bn = band.part.find(place);
            if (!bn || *bn <= 0) continue;
            const double* bof = band.whole.find(place);
            if (bof && (pair.band_past_only_where_lacking ? *bof != 0 : *bn <= *bof)) continue;
            past_in_bands += std::string(i18n::T("; ", " ; ")) + band_text(band.band) + i18n::T(": ", " : ") +
                             fmt(*bn) + of_whole_text(bof, false);
        }
        if (n > 0 && (n_held > w || doubtful || past_in_months || !past_in_bands.empty())) {
            // A month past a whole of some count is named where the
            // period's sums hide it; one left blank is named always.
            std::vector<MonthPast> named;
            if (past_in_months)
                for (const MonthPast& m : months->second)
                    if (n <= w || !m.whole || *m.whole == 0) named.push_back(m);
            out.facilities.push_back(place);
            out.listed += (out.listed.empty() ? "" : ", ") + in + base::line_safe(place) + " (" + fmt(n) +
                          of_whole_text(of, doubtful) + (n > w ? std::string() : past_in_bands) +
                          (named.empty() ? std::string() : months_past_text(named)) + ")";
        }
    }
    const double p = sum(part), w = sum(whole);
    out.part_sum = p;
    out.whole_sum = w;
    // Of a pair whose blank whole is a gap, the sums hold the part only
    // where a whole of some count stands beside it.
    double p_held = p;
    if (pair.blank_whole_is_a_gap) {
        p_held = 0;
        for (const auto& [place, n] : part)
            if (const double* of = whole.find(place); of && *of != 0) p_held += n - value_or_zero(beside_gaps, place);
    }
    out.total_over = p > 0 && p_held > w && (w > 0 || !pair.whole_sent || !whole.empty());
    return out;
}

}  // namespace

PairOver pair_over(const DeclaredPair& pair, const FacilityMap& part, const FacilityMap& whole,
                   std::string_view within) {
    return pair_over_of(pair, part, whole, within, {});
}

PairOver pair_over(const DeclaredPair& pair, const FacilityMap& part, const FacilityMap& whole,
                   const Entries& indicators, std::string_view within) {
    return pair_over_of(pair, part, whole, within, wholes_to_validate(pair, indicators),
                        months_held(pair, indicators), bands_held(pair, indicators),
                        parts_beside_gaps(pair, indicators));
}

PairOver pair_over(const DeclaredPair& pair, const Entries& indicators, std::string_view within) {
    return pair_over_of(pair, pair.part(indicators), pair.whole(indicators), within,
                        wholes_to_validate(pair, indicators), months_held(pair, indicators),
                        bands_held(pair, indicators), parts_beside_gaps(pair, indicators));
}

// What each facility recorded on the malaria form's antenatal lines in the
// months it sent no ANC4 on the reproductive-health form, kept on the
// period's entries of those lines (element and category alike), so that
// the period counts each facility-month's ANC4, and the ANC1 it is held
// against, on the form that facility-month sent it on (facility_totals_rx).
void keep_months_on_later_form(Json& doc, const std::vector<std::pair<std::string, const Json*>>& months) {
    if (months.size() < 2 || !doc.contains("indicators")) return;
    using Cell = std::pair<std::string, std::string>;  // (element, category)
    std::map<Cell, FacilityMap> alone;                 // -> facility values
    // The ANC1 lines ANC4 is held against: each facility-month on the form
    // its ANC4 is counted on, by the same choice as ANC4 itself.
    std::map<Cell, FacilityMap> beside;
    const auto add_to = [](FacilityMap& of, const std::string& facility, double v) {
        const double* held = of.find(facility);
        of.set(facility, (held ? *held : 0.0) + v);
    };
    for (const auto& [month, month_doc] : months) {
        if (!month_doc || !month_doc->contains("indicators")) continue;
        const Json& entries = month_doc->at("indicators");
        const FormsCounted forms = forms_counted(Entries(entries), ANC4_RX());
        for (const Json& entry : entries) {
            const std::string& element = entry.at("element").get_ref<const std::string&>();
            const bool later = later_form_antenatal_line(element);
            const bool anc1 = first_contact_any_form_rx().contains(element);
            if (!later && !anc1) continue;
            const Cell cell{element, entry.at("category").get<std::string>()};
            FacilityMap* of = later ? &alone[cell] : nullptr;
            FacilityMap* counted = anc1 ? &beside[cell] : nullptr;
            const std::set<std::string>& counted_here = later ? forms.later : forms.first;
            if (const auto at = entry.find("facilities"); at != entry.end() && at->is_object())
                for (const auto& [facility, v] : at->items()) {
                    if (!v.is_number()) continue;
                    if (of && !forms.first.contains(facility)) add_to(*of, facility, v.get<double>());
                    if (counted && counted_here.contains(facility)) add_to(*counted, facility, v.get<double>());
                }
        }
    }
    const auto kept_of = [](const FacilityMap& values) {
        Json kept = Json::object();
        for (const auto& [facility, v] : values) kept[facility] = v;
        return kept;
    };
    for (Json& entry : doc["indicators"]) {
        if (!entry.is_object() || !entry.contains("element") || !entry.contains("category")) continue;
        const Cell cell{entry["element"].get<std::string>(), entry["category"].get<std::string>()};
        if (const auto at = alone.find(cell); at != alone.end())
            entry[std::string(LATER_FORM_ALONE_KEY)] = kept_of(at->second);
        if (const auto at = beside.find(cell); at != beside.end())
            entry[std::string(ON_COUNTED_FORM_KEY)] = kept_of(at->second);
    }
}

void keep_months_past_whole(Json& doc, const std::vector<std::pair<std::string, const Json*>>& months) {
    if (months.size() < 2 || !doc.contains("indicators")) return;
    keep_months_on_later_form(doc, months);
    // Pair id -> the line each month's whole was read on -> its
    // facility-months. A pair whose whole is counted on the ANC1 line of its
    // part's form keeps them on that line's entries alone (under any year of
    // its form's code), so that the other form's ANC1 (that a screening share
    // is taken of) carries no whole it was not; any other pair, and a month
    // whose whole was read on no one line, keeps them on every line of the
    // whole (the key "").
    std::map<std::string_view, std::map<std::string, Json>> kept;
    std::map<std::string_view, Json> beside_gaps;  // pair id -> the parts beside a whole that was a gap
    // Pair id -> the facility-months of its bands held on another pair's
    // lines (DeclaredPair::bands_elsewhere_of), kept on that pair's whole.
    std::map<std::string_view, Json> kept_elsewhere;
    for (const auto& [month, month_doc] : months) {
        if (!month_doc || !month_doc->contains("indicators")) continue;
        const Entries entries(indicators(*month_doc));
        for (const DeclaredPair& pair : PAIRS) {
            // A pair whose whole is sent on its own (the live births a
            // declaration is made of, the tests a confirmation counts) may
            // take its part in another month than its whole.
            if (pair.whole_sent) continue;
            std::string whole_line;
            if (pair.whole_on_form_of)
                if (const std::optional<std::string> line = anc1_line_on_form_of(entries, pair.whole_on_form_of()))
                    whole_line = year_free(*line);
            // A pair held per band is kept band by band, the cells that
            // held no number with the pair's sums.
            const auto keep = [&](const FacilityMap& part, const FacilityMap& whole, const std::string& band,
                                  bool cells_of_no_number, const FacilityMap* held_above = nullptr,
                                  bool elsewhere = false) {
                if (whole.empty()) return;  // no facility sent it that month: missing, not blank
                const auto hold = [&](const std::string& place, const std::optional<double>& n) {
                    const double* of = whole.find(place);
                    Json item = Json::array({place, month});
                    item.push_back(n ? Json(*n) : Json(nullptr));
                    item.push_back(of ? Json(*of) : Json(nullptr));
                    if (!band.empty()) item.push_back(band);
                    if (elsewhere) {
                        auto [at, fresh] = kept_elsewhere.try_emplace(pair.id, Json::array());
                        at->second.push_back(std::move(item));
                        return;
                    }
                    auto [at, fresh] = kept[pair.id].try_emplace(whole_line, Json::array());
                    at->second.push_back(std::move(item));
                };
                // A whole left blank, or none recorded, beside the part the
                // same register holds, as the month's own report finds it.
                for (const auto& [place, n] : left_blank_beside_part(pair, *month_doc, part, whole, cells_of_no_number))
                    if (!pair.blank_whole_is_a_gap)
                        hold(place, n);
                    else if (n) {
                        auto [at, fresh] = beside_gaps.try_emplace(pair.id, Json::array());
                        at->second.push_back(Json::array({place, month, *n}));
                    }
                // A part above a whole of some count, in a month, of a pair
                // whose part is counted from the month's own events: the
                // facility's month is past its whole as its own report finds
                // it, whatever the other months add.
                if (held_by_month(pair))
                    for (const auto& [place, n] : held_above ? *held_above : part)
                        if (const double* of = whole.find(place); of && *of > 0 && n > *of) hold(place, n);
            };
            const std::vector<BandSides> sides = band_sides(pair, entries);
            if (sides.empty())
                keep(pair.part(entries), pair.whole(entries), "", true);
            else if (pair.band_past_only_where_lacking) {
                // Each band where its whole lacks it; the sums where the
                // part's exceed the whole's.
                const FacilityMap none, sums = pair.part(entries);
                for (const BandSides& side : sides) keep(side.part, side.whole, side.band, false, &none);
                keep(FacilityMap{}, pair.whole(entries), "", true, &sums);
            } else {
                for (const BandSides& side : sides) keep(side.part, side.whole, side.band, false);
                keep(FacilityMap{}, pair.whole(entries), "", true);
            }
            // The bands held on another pair's lines, each where its whole
            // lacks it, as the pair's own.
            const FacilityMap none;
            for (const BandSides& side : bands_elsewhere(pair, entries))
                keep(side.part, side.whole, side.band, false, &none, true);
        }
    }
    if (kept.empty() && beside_gaps.empty() && kept_elsewhere.empty()) return;
    for (Json& entry : doc["indicators"]) {
        if (!entry.is_object()) continue;
        const auto at = entry.find("element");
        if (at == entry.end() || !at->is_string()) continue;
        // A copy: a member added to the entry moves its others.
        const std::string element = at->get<std::string>();
        for (const auto& [id, of_lines] : kept) {
            if (!declared_pair(id).whole_line(element)) continue;
            Json items = Json::array();
            for (const auto& [line, held] : of_lines)
                if (line.empty() || line == year_free(element))
                    for (const Json& item : held) items.push_back(item);
            if (!items.empty()) entry[std::string(MONTHS_PAST_KEY)][std::string(id)] = std::move(items);
        }
        for (const auto& [id, items] : beside_gaps)
            if (declared_pair(id).whole_line(element))
                entry[std::string(MONTHS_BESIDE_GAP_KEY)][std::string(id)] = items;
        for (const auto& [id, items] : kept_elsewhere)
            if (keeps_elsewhere_on(declared_pair(id), element))
                entry[std::string(MONTHS_PAST_KEY)][std::string(id)] = items;
    }
}

namespace {

// A period's month documents of a district, each beside its month (none for
// a month with no document), for the keeping steps above.
struct PeriodMonths {
    std::vector<std::optional<Json>> docs;
    std::vector<std::pair<std::string, const Json*>> kept;
    PeriodMonths(std::string_view district_file, std::string_view period) {
        const std::vector<std::string> months = Trend::months_of(period);
        docs.reserve(months.size());
        for (const std::string& month : months) {
            docs.push_back(load(district_file, month));
            kept.emplace_back(month, docs.back() ? &*docs.back() : nullptr);
        }
    }
};

}  // namespace

void keep_months_on_later_form(Json& doc, std::string_view district_file, std::string_view period) {
    if (Trend::months_of(period).size() < 2 || !doc.contains("indicators")) return;
    keep_months_on_later_form(doc, PeriodMonths(district_file, period).kept);
}

void keep_months_past_whole(Json& doc, std::string_view district_file, std::string_view period) {
    keep_months_past_whole(doc, PeriodMonths(district_file, period).kept);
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

std::optional<std::string> anc1_line_on_form_of(const Entries& indicators, const base::Regex& part) {
    const std::optional<std::string> counted = counted_element(indicators, part);
    if (!counted) return std::nullopt;
    const std::string_view form = form_of_line(*counted);
    if (form.empty()) return std::nullopt;
    Rows on_form;
    for (const Json* entry : indicators) {
        const std::string& element = entry->at("element").get_ref<const std::string&>();
        if (first_contact_any_form_rx().contains(element) && form_of_line(element) == form) on_form.push_back(entry);
    }
    return counted_element(on_form, first_contact_any_form_rx());
}

FacilityMap anc1_women_on_form_of(const Entries& indicators, const base::Regex& part) {
    if (const std::optional<std::string> line = anc1_line_on_form_of(indicators, part))
        return facility_totals_rx(indicators, one_line_rx(*line));
    return anc1_women(indicators);
}

std::vector<const DeclaredPair*> pairs_of_line(std::string_view element) {
    std::vector<const DeclaredPair*> out;
    for (const DeclaredPair& pair : PAIRS)
        if (pair.part_line(element) || pair.whole_line(element)) out.push_back(&pair);
    return out;
}

std::string parts_over_wholes_note(const Rows& rows, std::string_view places, const PairSide& side,
                                   const PairNamed& named) {
    const auto of_side = [&](const Json& entry, const DeclaredPair& pair, bool part) {
        if (side) return side(entry, pair, part);
        const auto element = entry.find("element");
        if (element == entry.end() || !element->is_string()) return false;
        return part ? pair.part_line(element->get_ref<const std::string&>())
                    : pair.whole_line(element->get_ref<const std::string&>());
    };
    const auto added = [&](const DeclaredPair& pair, bool part) {
        FacilityMap out;
        for (const Json* entry : rows) {
            if (!of_side(*entry, pair, part)) continue;
            const auto at = entry->find(std::string(places));
            if (at == entry->end() || !at->is_object()) continue;
            for (const auto& [place, value] : at->items()) {
                if (!value.is_number() || (part && named && named(pair, place))) continue;
                if (double* held = out.find(place)) *held += value.get<double>();
                else out.set(place, value.get<double>());
            }
        }
        return out;
    };
    std::vector<std::string> what;
    for (const DeclaredPair& pair : PAIRS) {
        const FacilityMap part = added(pair, true);
        // A whole the table holds no line of is missing (shown elsewhere,
        // or not sent), and nothing is past it.
        const FacilityMap whole = added(pair, false);
        if (part.empty() || whole.empty()) continue;
        const std::string list = parts_over(part, whole, pair.whole_sent || pair.blank_whole_is_a_gap);
        if (!list.empty())
            what.push_back(i18n::T("more " + std::string(pair.part_en) + " than " + std::string(pair.whole_en) + ": ",
                                   "plus " + i18n::elide("de", std::string(pair.part_fr)) + " que " +
                                       i18n::elide("de", std::string(pair.whole_fr)) + " : ") +
                           list);
    }
    if (what.empty()) return {};
    return figure_to_validate(reasons_text(what));
}

PairOver reaching(const Json& doc, const Rows& rows, const DeclaredPair& pair, PairOver over) {
    if (!over.any()) return over;
    // The pair's part lines among the rows: of a figure two forms carry,
    // read on the later form's line alone, the figure counts those cells
    // only in the facility-months it sent no line of the first form.
    std::vector<std::string> later_lines;
    bool first_form_held = false, other_part = false;
    for (const Json* entry : rows) {
        const auto at = entry->find("element");
        if (at == entry->end() || !at->is_string()) continue;
        const std::string& element = at->get_ref<const std::string&>();
        const bool two_forms = ANC4_RX().contains(element);
        if (two_forms && !later_form_line(ANC4_RX(), element)) first_form_held = true;
        if (!pair.part_line(element)) continue;
        if (two_forms && later_form_line(ANC4_RX(), element)) {
            if (std::find(later_lines.begin(), later_lines.end(), element) == later_lines.end())
                later_lines.push_back(element);
        } else
            other_part = true;
    }
    if (other_part || later_lines.empty() || !first_form_held || over.facilities.empty()) return over;
    const Entries entries(indicators(doc));
    const std::set<std::string> first_form = on_first_form(entries, ANC4_RX());
    std::set<std::string> counted_later;
    for (const std::string& line : later_lines)
        for (const auto& [facility, v] : later_form_alone(entries, line, first_form)) counted_later.insert(facility);
    std::erase_if(over.facilities, [&](const std::string& place) { return !counted_later.contains(place); });
    if (over.facilities.empty()) over.total_over = false;
    return over;
}

std::vector<PartPast> parts_past_whole(const Json& doc, const Rows& rows) {
    std::vector<PartPast> out;
    if (rows.empty()) return out;
    std::optional<Entries> entries;
    for (const DeclaredPair& pair : PAIRS) {
        // The deaths given a cause add every cause's line: section 16 marks
        // the sum and each cause a facility past the deaths recorded counts;
        // a programme section's own deaths stand as they are.
        if (pair.id == "deaths_by_cause") continue;
        const bool of_part = std::any_of(rows.begin(), rows.end(), [&](const Json* entry) {
            const auto element = entry->find("element");
            return element != entry->end() && element->is_string() && pair.part_line(element->get_ref<const std::string&>());
        });
        if (!of_part) continue;
        if (!entries) entries.emplace(indicators(doc));
        if (PairOver over = reaching(doc, rows, pair, pair_over(pair, *entries)); over.any())
            out.push_back({&pair, std::move(over)});
    }
    return out;
}

namespace {

// Whether the rows read hold a line of the pair's whole: of a whole
// counted on one line of a form, that line (the other form's line of the
// same figure is no whole of the pair).
bool rows_hold_whole(const Rows& rows, const DeclaredPair& pair, std::optional<Entries>& entries, const Json& doc) {
    const auto whole_line = [&](const Json* entry) {
        const auto element = entry->find("element");
        return element != entry->end() && element->is_string() &&
               pair.whole_line(element->get_ref<const std::string&>());
    };
    if (!std::any_of(rows.begin(), rows.end(), whole_line)) return false;
    if (!pair.whole_on_form_of) return true;
    if (!entries) entries.emplace(indicators(doc));
    const std::optional<std::string> counted = anc1_line_on_form_of(*entries, pair.whole_on_form_of());
    if (!counted) return true;
    return std::any_of(rows.begin(), rows.end(), [&](const Json* entry) {
        return whole_line(entry) && entry->at("element").get_ref<const std::string&>() == *counted;
    });
}

}  // namespace

std::set<std::string> wholes_left_blank(const Json& doc, const Rows& rows) {
    // The wholes kept in the same register as their parts (a pair whose
    // whole need not be sent on its own): a facility that records the part
    // kept the whole, and a blank is a line left out.
    std::set<std::string> out;
    std::optional<Entries> entries;
    for (const DeclaredPair& pair : PAIRS) {
        if (pair.whole_sent || pair.blank_whole_is_a_gap) continue;
        if (!rows_hold_whole(rows, pair, entries, doc)) continue;
        if (!entries) entries.emplace(indicators(doc));
        const FacilityMap whole = pair.whole(*entries);
        if (whole.empty()) continue;  // no facility sent it: missing, not blank
        for (const auto& [place, n] : left_blank_beside_part(pair, doc, pair.part(*entries), whole, true))
            out.insert(place);
        // A pair held per band: a band's whole left blank, or sent as 0,
        // beside that band's part, which the facility's other bands hide.
        for (const BandSides& band : band_sides(pair, *entries))
            if (!band.whole.empty())  // no facility sent the band's whole: missing, not blank
                for (const auto& [place, n] : left_blank_beside_part(pair, doc, band.part, band.whole, false))
                    out.insert(place);
        // A month of the period in which it was left blank, or sent as 0:
        // the period's whole lacks that month's. Of a whole counted on one
        // form's ANC1 line, as the months kept on the rows' line say.
        for (const auto& [place, months] : months_past_of(pair, pair.whole_on_form_of ? Entries(rows) : *entries))
            if (std::any_of(months.begin(), months.end(), [](const MonthPast& m) { return !m.whole || *m.whole == 0; }))
                out.insert(place);
    }
    return out;
}

std::set<std::string> wholes_past(const Json& doc, const Rows& rows) {
    std::set<std::string> out;
    std::optional<Entries> entries;
    for (const DeclaredPair& pair : PAIRS) {
        if (!rows_hold_whole(rows, pair, entries, doc)) continue;
        if (!entries) entries.emplace(indicators(doc));
        const PairOver over = pair_over(pair, *entries);
        out.insert(over.facilities.begin(), over.facilities.end());
    }
    return out;
}

std::vector<std::string> wholes_past_reasons(const Json& doc, const Rows& rows, std::string_view besides) {
    std::vector<std::string> out;
    std::optional<Entries> entries;
    for (const DeclaredPair& pair : PAIRS) {
        if (pair.id == besides || !rows_hold_whole(rows, pair, entries, doc)) continue;
        if (!entries) entries.emplace(indicators(doc));
        if (const PairOver over = pair_over(pair, *entries); !over.facilities.empty())
            out.push_back(pair_reason(pair, over));
    }
    return out;
}

std::set<std::string> facilities_past_whole(const Json& doc, const Rows& rows) {
    std::set<std::string> out;
    for (const PartPast& past : parts_past_whole(doc, rows))
        out.insert(past.over.facilities.begin(), past.over.facilities.end());
    return out;
}

}  // namespace corvane::legacy::halvern::report
