#pragma once
// The DHIS2 data elements of the district activity report, found by their
// French names: one compiled pattern per line or family of lines a section
// counts. No element is ever looked up by identifier.
//
//   for (const auto& e : doc.indicators) if (ANC1_RX().contains(e.element)) ...
//   if (auto m = MORBIDITY_RX().match(e.element)) kind = m->str(1), cause = m->str(2);
//
// Unless said otherwise a pattern ignores letter case (Unicode folding: É
// and é are one letter, é and e are not) and is searched anywhere in the
// element name, a dot taking one character (a straight or typographic
// apostrophe alike). The few case-sensitive ones, and those matched at the
// start of the name or in the category name, say so. Each is compiled
// once per process, on first use, and is safe to share between threads.
// The staffing and finance prefixes and the key coverage patterns are with
// the outline (report_outline.hpp).
#include <array>
#include <string_view>

#include "base/regex.hpp"

namespace corvane::legacy::halvern {

// --- Antenatal care -------------------------------------------------------
const base::Regex& ANC1_RX();       // women registered at CPN1, either wording
const base::Regex& ANC4_RX();       // fourth antenatal contact, "CPN4" or "CPN 4"
const base::Regex& ANC_TOTAL_RX();  // all pregnant women received at antenatal care
// The malaria form's women received at their first to fourth antenatal
// contact ("Consultation Prénatale (CPN1)" ... "(CPN4)"): each woman its
// total of the month (ANC_TOTAL_RX) counts is at one of them.
const base::Regex& ANC_VISITS_RX();
const base::Regex& TD2_RX();        // second tetanus-diphtheria dose (unaccented "Diphterie")
const base::Regex& SYPH_ANC_RX();   // syphilis tests (unaccented "effectue")
const base::Regex& HB_ANC_RX();     // haemoglobin measured
const base::Regex& HEPB_ANC_RX();   // hepatitis B screening
// The fourth contact is carried by two forms, each on a line of its own:
// the reproductive-health form ("...reçues en CPN 4") and the malaria form
// ("Consultation Prénatale (CPN4)"). Each facility-month's figure is read
// on the reproductive-health form's line where that facility sent it that
// month, else on the malaria form's line where it sent that
// (facility_totals_rx, matching.hpp): a facility-month is missing only when
// it sent neither. True when `element` is a line that `rx` finds on a form
// read only after another (the malaria form's, for ANC4_RX or a pattern of
// the same text); false for every other pattern.
bool later_form_line(const base::Regex& rx, std::string_view element);
// Whether `rx` (ANC4_RX, or a pattern of the same text) finds a figure two
// forms carry, read per facility-month on the form read first, else on the
// later one.
bool read_on_two_forms(const base::Regex& rx);
// A line of the malaria form's antenatal block ("VURU_1.6.Consultation
// Prénatale (CPN1)" ... "(CPN4)"): a period's document keeps, on each of its
// entries, what the facilities recorded on it in the months they sent no
// ANC4 on the reproductive-health form (keep_months_past_whole).
bool later_form_antenatal_line(std::string_view element);

// --- Pentavalent doses, short or long vaccine name ------------------------
const base::Regex& PENTA1_RX();
const base::Regex& PENTA3_RX();

// --- Deliveries, deaths around birth, birth registration -------------------
// Those written without accent classes find the unaccented wording only.
const base::Regex& DELIV_FAC_RX();   // deliveries in the facility
const base::Regex& MATDEATH_RX();    // maternal deaths
const base::Regex& NEODEATH24_RX();  // neonatal deaths in the first 24 hours
const base::Regex& STILLB_RX();      // stillbirths
const base::Regex& STILLB_PART_RX(); // the fresh and the macerated stillbirths, one line each (2026 form)
const base::Regex& CSEC_RX();        // caesarean sections
const base::Regex& LIVEB_FAC_RX();   // live births in the facility
const base::Regex& CIVREG_RX();      // birth declarations transmitted
const base::Regex& ASSISTED_DELIV_RX();  // deliveries assisted by skilled staff (2026 form)
const base::Regex& AMTSL_RX();           // deliveries with active management of the third stage

// --- Post-natal care of the mother, first 48 hours --------------------------
const base::Regex& PNC_MOTHER_RX();
const base::Regex& VITA_PP_RX();
const base::Regex& IRON_PP_RX();
const base::Regex& PNC_MOTHER_W6_RX();  // the sixth-week consultation
const base::Regex& MOTHER_STAY48_RX();  // "48h" or "48 h"
const base::Regex& EBF_COUNSEL48_RX();
const base::Regex& EBF_INIT48_RX();

// --- Post-natal care of the newborn --------------------------------------------
const base::Regex& NB_PNC48_RX();  // "48h" only, no blank before the h
const base::Regex& NB_PNC610_RX();
const base::Regex& KMC_RX();
const base::Regex& LBW_RX();

// --- Malaria ----------------------------------------------------------------
// The 2026 forms split some figures over several lines while some facilities
// still fill the combined one; MALARIA_PAIRS below ties each combined
// pattern to its split twin. MAL_SUSP_RX and MAL_SEVCONF_RX want their
// wording at the end of the name (trailing blanks allowed).
const base::Regex& MAL_SUSP_RX();
const base::Regex& MAL_SUSP_SPLIT_RX();
const base::Regex& MAL_TESTED_RX();
const base::Regex& MAL_TESTED_SPLIT_RX();
const base::Regex& MAL_TDRPOS_RX();  // one line per Plasmodium species
const base::Regex& MAL_TDRDONE_RX();  // the 2026 form's total, not the laboratory register's
const base::Regex& MAL_SIMPLEPOS_RX();
const base::Regex& MAL_ACT_RX();
const base::Regex& MAL_ACT_DRUGS_RX();
const base::Regex& MAL_SEVCONF_RX();
const base::Regex& MAL_SEVCONF_SPLIT_RX();
const base::Regex& MAL_SEVTREAT_RX();
const base::Regex& MAL_SEVTREAT_DRUGS_RX();  // medicine name of at most 40 characters
const base::Regex& MAL_CONS_RX();
const base::Regex& MAL_DEATH_RX();
const base::Regex& MAL_TPI2_RX();
const base::Regex& MAL_TPI3_RX();
// LLINs given to pregnant women at ANC, on the malaria form or the monthly
// report's antenatal lines.
const base::Regex& MAL_MILDA_ANC_RX();
// The morbidity block's consultation lines, one per cause (section 14).
const base::Regex& CAUSE_CONS_RX();
const base::Regex& CAUSE_HOSPI_RX();  // the hospitalisation lines, one per cause (section 15)
const base::Regex& ALL_CONS_RX();  // all-cause consultations, the denominator of sections 8 and 14
// Confirmed simple malaria on the older form, one line for both tests; the
// wording ends the name (the supervision's recount of it does not).
const base::Regex& MAL_SIMPLECONF_RX();
// Malaria deaths on the morbidity block (Deces_Paludisme): the same deaths
// as MAL_DEATH_RX's lines, so a facility counts with the larger reading.
const base::Regex& MAL_DEATH_CAUSE_RX();

// (combined line, split lines) of one malaria figure: a facility counts
// once, with the larger of the two sums.
struct PatternPair {
    const base::Regex& combined;
    const base::Regex& split;
};
const std::array<PatternPair, 5>& MALARIA_PAIRS();

// --- HIV and PMTCT ------------------------------------------------------------
const base::Regex& HIV_TESTED_RX();
const base::Regex& HIV_RESULTS_RX();
const base::Regex& HIV_NEWPOS_RX();  // not after "parmi les " (that line is HIV_NEWTREAT_RX's)
const base::Regex& HIV_NEWTREAT_RX();
const base::Regex& HIV_ONART_RX();
const base::Regex& HIV_FILEACTIVE_RX();  // a head count for the month, not events
const base::Regex& PMTCT_KNOWNPOS_RX();
const base::Regex& PMTCT_INIT_RX();
const base::Regex& PMTCT_ALREADY_RX();
const base::Regex& PMTCT_DELIV_RX();
const base::Regex& PMTCT_BORN_RX();
const base::Regex& PMTCT_NVP_RX();
const base::Regex& PMTCT_PCR_RX();

// --- Tuberculosis ---------------------------------------------------------------
const base::Regex& TB_SCREEN_RX();
const base::Regex& TB_PRESUM_RX();
const base::Regex& TB_LABTEST_RX();
const base::Regex& TB_TESTPOS_RX();
const base::Regex& TB_TREAT_RX();
const base::Regex& TB_DEATH_RX();
const base::Regex& TB_HIVTEST_RX();
const base::Regex& TB_HIVPOS_RX();
const base::Regex& TB_HIVARV_RX();
const base::Regex& TB_CPT_RX();
const base::Regex& TB_RR_RX();
const base::Regex& TB_CHILD_TPT_RX();
const base::Regex& TB_DEATH_CAUSE_RX();  // the morbidity block's Deces_Tuberculose

// --- Non-communicable diseases --------------------------------------------------
const base::Regex& DIAB_CONS_RX();
const base::Regex& DIAB_NEW_RX();
const base::Regex& DIAB_DEATH_RX();
const base::Regex& DIAB_SCREEN_RX();
const base::Regex& HTA_SCREEN_RX();
const base::Regex& HTA_CONS_RX();
const base::Regex& NCD_TALKS_RX();
// The two readings DIAB_DEATH_RX finds: the programme block's line and the
// morbidity block's Deces_Diabete.
const base::Regex& DIAB_DEATH_LINE_RX();
const base::Regex& DIAB_DEATH_CAUSE_RX();

// --- Causes of consultation, hospitalisation and death --------------------------
// Case-sensitive, matched at the start of the name: group 1 the kind
// ("Cons", "Hospi", "Deces"), group 2 the cause.
const base::Regex& MORBIDITY_RX();
const base::Regex& HTADEATH_RX();
// The morbidity block's line of the hypertensive deaths HTADEATH_RX's lines count.
const base::Regex& HTA_DEATH_CAUSE_RX();
const base::Regex& CARDIACDEATH_RX();
const base::Regex& TOTALDEATH_OLD_RX();
const base::Regex& TOTALDEATH_NEW_RX();

// --- Child health and immunisation --------------------------------------------
// The antigens of section 7: label, pattern text (compiled ignoring case by
// the section when it runs) and the population band of its target.
struct Antigen {
    std::string_view name;
    std::string_view pat;
    std::string_view band;
};
extern const std::array<Antigen, 11> ANTIGENS;

const base::Regex& MR1_RX();
const base::Regex& MR2_RX();  // "2ième", "2ème" or "2eme"
const base::Regex& BCG_RX();
const base::Regex& OPV1_RX();
const base::Regex& PCV1_RX();
// MONTH_BAND_RX, searched in a category or a population band name: the age
// band in months it names ("Stratégie fixe, 0-11 mois"), groups 1 and 2 its
// first and last month. OUTSIDE_ROUTINE_RX, searched in an element or
// category name: doses given to nomadic or vulnerable populations, which
// the programme counts apart from its routine target.
const base::Regex& MONTH_BAND_RX();
const base::Regex& OUTSIDE_ROUTINE_RX();
const base::Regex& CONSUMED_CAT_RX();  // searched in the category name
// The stock card's opening balance and the doses received in the month,
// searched in the category name of the same stock lines.
const base::Regex& OPENING_CAT_RX();
const base::Regex& RECEIVED_CAT_RX();
const base::Regex& PENTA_ADMIN_RX();   // bracketed Penta doses 1 to 3
const base::Regex& PCV_ADMIN_RX();
const base::Regex& RR_ADMIN_RX();  // every measles-rubella dose
const base::Regex& FIXED_SESS_RX();
const base::Regex& MOBILE_SESS_RX();
const base::Regex& TALKS_RX();
// The columns of the sessions and talks lines (planned, held, people
// reached), and the held one, searched in the category name.
const base::Regex& ACTIVITY_CAT_RX();
const base::Regex& HELD_CAT_RX();

// Vaccine wastage: the antigen's line of the stock block 7.3 (its
// quantity-consumed category gives the doses consumed) and the pattern of
// the doses administered.
struct WastageAntigen {
    std::string_view label_a;
    const base::Regex& stock_rx;
    const base::Regex& admin_rx;
};
const std::array<WastageAntigen, 4>& WASTAGE_ANTIGENS();

// Supplementary campaigns: an antigen and the pattern whose largest
// element's monthly series is searched for surges.
struct CampaignAntigen {
    std::string_view lbl;
    const base::Regex& rx;
};
const std::array<CampaignAntigen, 4>& CAMPAIGN_ANTIGENS();

// --- Family planning ------------------------------------------------------------
const base::Regex& FP_VISITS_RX();
const base::Regex& FP_NEW_RX();
const base::Regex& FP_COUNSEL_RX();
const base::Regex& FP_PP_RX();
const base::Regex& FP_METHOD_RX();  // group 1: the method, everything after the underscore

// --- Civil status, universal health coverage ----------------------------------
const base::Regex& CIVREG_DEATH_RX();
const base::Regex& CSU_SUBSIDY_RX();  // state subsidies, either apostrophe

// --- Essential drugs --------------------------------------------------------------
const base::Regex& ESSENTIAL_RX();    // case-sensitive: block 7.5 of the RMA
// The tracer medicines; zinc, fer and the ACT (CTA) as whole words, which an
// underscore ends as a blank does ("SRO-Zinc_Nombre de jours de rupture").
const base::Regex& TRACER_RX();
const base::Regex& RUPTURE_CAT_RX();  // searched in the category name
// Stock-out days written in the element's name under the default category
// ("Amoxicilline_Nombre de jours de rupture"): group 1 is the drug.
const base::Regex& RUPTURE_ELEMENT_RX();

// --- Blood safety: unaccented names only ---------------------------------------------
const base::Regex& BLOOD_COLLECTED_RX();
const base::Regex& BLOOD_TRANSFUSED_RX();
const base::Regex& BLOOD_TESTED_NORMS_RX();
const base::Regex& BLOOD_DONOR_HIV_RX();
const base::Regex& BLOOD_DONOR_HIVPOS_RX();

// --- Health financing ---------------------------------------------------------------
// REV_RX and EXP_RX: case-sensitive, matched at the start of the name.
// SOLDE_RX is searched in the name without its form code (label()).
const base::Regex& REV_RX();
const base::Regex& EXP_RX();
const base::Regex& SOLDE_RX();

// --- Regional league table ------------------------------------------------------------
// AT_DATE_OR_NEED_RX, searched in an element or category name: a stock at a
// date or a need, which is not added over months and never leads a section.
// AGE_BAND_RX, matched against a whole category name: one age band (or the
// pregnant women of the malaria forms, "PALU_Femmes enceintes" on the
// consultation and hospitalisation lines) or one vaccination strategy, whose
// figures add up to all ages and strategies.
const base::Regex& AT_DATE_OR_NEED_RX();
// REGION_MAL_SUSP_RX: the suspected malaria cases of any form, all of them
// (not the split simple or severe lines), which the malaria section leads with.
const base::Regex& REGION_MAL_SUSP_RX();
// REGION_MAL_TESTED_RX: the regional form's own line of the suspected cases tested.
const base::Regex& REGION_MAL_TESTED_RX();
// CIVREG_CENTRE_RX: the births the civil status centre itself records, not
// the declarations the maternities transmit (CIVREG_RX).
const base::Regex& CIVREG_CENTRE_RX();
const base::Regex& AGE_BAND_RX();

}  // namespace corvane::legacy::halvern
