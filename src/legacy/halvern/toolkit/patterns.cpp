/*
 * Turns the French wording of report lines into regular expressions that are compiled when first
 * asked for, and groups some of them into small tables. A macro writes the accessors as functions
 * that each own a static object, so the references they return stay valid for the life of the
 * process and the tables can hold them directly. Callers search element or category names through
 * these references. For the fourth antenatal contact, small predicates tell from a pattern's text
 * and an element's name whether a line belongs to the form read second. The routine antigen table
 * holds plain text instead and compiles nothing itself.
 */
#include "legacy/halvern/toolkit/patterns.hpp"

namespace corvane::legacy::halvern {

namespace {
// With case ignored, a short word also turns up inside longer ones: "ACT" is in "Ringer lactate".
// TRACER_RX therefore fences zinc, fer, ACT and CTA with lookarounds that refuse a letter or digit
// on either side but let an underscore through. A plain \b would not do, because an underscore
// counts as a word character and leaves no boundary between "_" and "Zinc". A new short name added
// to that pattern needs the same fence.
constexpr unsigned ICASE = base::Regex::IGNORECASE;
// For patterns that begin with a form code and take its section number as the key. MORBIDITY_RX on
// "RMA2024_5.1_12.Hospi_Paludisme" gives "Hospi" and "Paludisme"; since case counts, group 1 can
// be nothing but "Cons", "Hospi" or "Deces" in that spelling and can be compared as plain text.
// The year is left open as four digits, so a new year's form needs no change here, while a
// renumbered section does. The stock line patterns further down also begin with a form code but
// ignore case.
constexpr unsigned EXACT = base::Regex::NONE;
}  // namespace

// One accessor per pattern: compiled on first use, kept for the process.
#define HALVERN_PATTERN(NAME, FLAGS, TEXT)       \
    const base::Regex& NAME() {                  \
        static const base::Regex rx(TEXT, FLAGS); \
        return rx;                               \
    }

// Antenatal care.
HALVERN_PATTERN(ANC1_RX, ICASE, R"(enregistr[ée]es en CPN1|CPN1 \(1er contact\) au cours)")
HALVERN_PATTERN(ANC4_RX, ICASE, "CPN ?4")
HALVERN_PATTERN(ANC_TOTAL_RX, ICASE, "Nombre total de femmes enceintes re[çc]ues en CPN")
HALVERN_PATTERN(ANC_VISITS_RX, ICASE, R"(Consultation Pr[ée]natale \(CPN ?[1-4]\))")
HALVERN_PATTERN(TD2_RX, ICASE, "2nde dose de T[ée]tanos Diphterie")
HALVERN_PATTERN(SYPH_ANC_RX, ICASE, "Nombre total de femmes en CPN ayant effectue un test de syphilis")
HALVERN_PATTERN(HB_ANC_RX, ICASE, "taux d.h[ée]moglobine en CPN")
HALVERN_PATTERN(HEPB_ANC_RX, ICASE, "enceintes d[ée]pist[ée]es [àa] l.h[ée]patite B en CPN")

bool later_form_antenatal_line(std::string_view element) {
    // The malaria form's antenatal lines ("VURU_1.9.Consultation Prénatale (CPN4)").
    static const base::Regex malaria_form(R"(Consultation Pr[ée]natale \(CPN)", ICASE);
    // The search may start anywhere, so the form's own numbering in front of the wording does not
    // matter. The text stops after "(CPN" on purpose of scope: any contact passes, so "(CPN1)"
    // gives true as well as "(CPN4)", whereas "reçues en CPN 4" gives false for want of the
    // "Consultation" wording. ANC_VISITS_RX is narrower, as it also wants a digit from 1 to 4 and
    // the closing bracket.
    return malaria_form.contains(element);
}

// Compares the two texts character by character, not what they find: "CPN ?4" gives true, "CPN4"
// gives false although both find "CPN4" in a name. Flags take no part in the comparison. Whoever
// edits the text of ANC4_RX must edit its copies in the same way, or those copies are from then on
// treated as patterns read on a single form. Comparing addresses instead would fail for every
// separately compiled copy.
bool read_on_two_forms(const base::Regex& rx) {
    // Held by pattern text, so that a pattern compiled again from the same
    // text (the key coverage table's) keeps the same order.
    return rx.pattern() == ANC4_RX().pattern();
}

// Does not check that the pattern finds the element; the caller is expected to have matched it
// already. With ANC4_RX, "Consultation Prénatale (CPN4)" gives true and "reçues en CPN 4" gives
// false, but "Consultation Prénatale (CPN1)" also gives true, because the second test accepts any
// contact of that block. A pattern with another text, such as ANC1_RX, gives false whatever the
// element is.
bool later_form_line(const base::Regex& rx, std::string_view element) {
    // The text comparison comes first because it is cheap and turns away other patterns before any
    // search is run on the element. Swapping the two tests would give the same answer at the cost
    // of one search per call.
    return read_on_two_forms(rx) && later_form_antenatal_line(element);
}

// Pentavalent doses.
HALVERN_PATTERN(PENTA1_RX, ICASE, "Penta ?1|DTC.?HepB.?Hib ?1")
HALVERN_PATTERN(PENTA3_RX, ICASE, "Penta ?3|DTC.?HepB.?Hib ?3")

// Deliveries, deaths around birth and birth registration.
HALVERN_PATTERN(DELIV_FAC_RX, ICASE, "Nombre total d.accouchements effectues dans la formation sanitaire")
HALVERN_PATTERN(MATDEATH_RX, ICASE, "deces maternels enregistres dans la formation")
HALVERN_PATTERN(NEODEATH24_RX, ICASE, "D[ée]c[èe]s N[ée]onataux survenus au cours des 24")
HALVERN_PATTERN(STILLB_RX, ICASE, "Mort-n[ée]s enregistr[ée]s dans la formation")
HALVERN_PATTERN(STILLB_PART_RX, ICASE, "Mort-n[ée]s enregistr[ée]s dans la formation sanitaire, (frais|mac[ée]r[ée]s)")
HALVERN_PATTERN(CSEC_RX, ICASE, "cesariennes realisees")
HALVERN_PATTERN(LIVEB_FAC_RX, ICASE, "Naissances vivantes enregistrees dans la formation")
HALVERN_PATTERN(CIVREG_RX, ICASE, "d[ée]clarations de naissances transmises")
HALVERN_PATTERN(ASSISTED_DELIV_RX, ICASE, "accouchements assist[ée]s en FOSA")
HALVERN_PATTERN(AMTSL_RX, ICASE, "accouchements avec GATPA")

// Post-natal care of the mother and the first 48 hours.
HALVERN_PATTERN(PNC_MOTHER_RX, ICASE, "femmes ayant b[ée]n[ée]fici[ée] d.une consultation post natale")
HALVERN_PATTERN(VITA_PP_RX, ICASE, "vitamine A en post partum")
HALVERN_PATTERN(IRON_PP_RX, ICASE, "Fer/Acide Folique en post partum")
HALVERN_PATTERN(PNC_MOTHER_W6_RX, ICASE,
                "post partum ayant b[ée]n[ée]fici[ée].{0,5}d.une consultation post natales? [àa] la 6")
HALVERN_PATTERN(MOTHER_STAY48_RX, ICASE, "ayant accouch[ée] et ayant pass[ée] au moins 48 ?h")
HALVERN_PATTERN(EBF_COUNSEL48_RX, ICASE, "counseling sur l.allaitement maternel exclusif dans les 48")
HALVERN_PATTERN(EBF_INIT48_RX, ICASE, "initi[ée] un allaitement maternel en postpartum imm[ée]diat")

// Post-natal care of the newborn.
HALVERN_PATTERN(NB_PNC48_RX, ICASE,
                "nouveau-n[ée]s ayant b[ée]n[ée]fici[ée] d.au moins une consultation post natale dans les 48h")
HALVERN_PATTERN(NB_PNC610_RX, ICASE,
                "nouveau-n[ée] ayant b[ée]n[ée]fici[ée] d.une consultation post natale entre le sixi[èe]me")
HALVERN_PATTERN(KMC_RX, ICASE, "pris en charge par la m[ée]thode kangourou")
HALVERN_PATTERN(LBW_RX, ICASE, "Naissances vivantes de petit poids")

// Malaria.
HALVERN_PATTERN(MAL_SUSP_RX, ICASE, R"(cas suspects de paludisme \(simple ou grave\)\s*$)")
HALVERN_PATTERN(MAL_SUSP_SPLIT_RX, ICASE,
                R"(cas suspects de paludisme simple \(paludisme simple clinique\)|)"
                R"(cas hospitalis[ée]s pour suspicion de paludisme grave)")
HALVERN_PATTERN(MAL_TESTED_RX, ICASE, R"(ayant [ée]t[ée] test[ée]s \(tout type)")
HALVERN_PATTERN(MAL_TESTED_SPLIT_RX, ICASE,
                R"(cas suspects de paludisme \(simple et grave\) test[ée]s par )"
                R"((Test de Diagnostic Rapide|microscopie))")
HALVERN_PATTERN(MAL_TDRPOS_RX, ICASE, R"(TDR positifs? \(Plasmodium)")
HALVERN_PATTERN(MAL_TDRDONE_RX, ICASE, R"(Nombre total de TDR r[ée]alis[ée]s\s*$)")
HALVERN_PATTERN(MAL_SIMPLEPOS_RX, ICASE, "paludisme simple avec (TDR positif|microscopie positive)")
HALVERN_PATTERN(MAL_ACT_RX, ICASE, "simple confirm[ée]s et trait[ée]s par les ACT")
HALVERN_PATTERN(MAL_ACT_DRUGS_RX, ICASE,
                "paludisme simple confirm[ée]s trait[ée]s (avec|par) (la combinaison|les autres ACT)")
HALVERN_PATTERN(MAL_SEVCONF_RX, ICASE, R"(hospitalisation pour paludisme grave confirm[ée]\s*$)")
HALVERN_PATTERN(MAL_SEVCONF_SPLIT_RX, ICASE, "hospitalisation pour paludisme grave confirm[ée] par (TDR|microscopie)")
HALVERN_PATTERN(MAL_SEVTREAT_RX, ICASE, "grave confirm[ée]s trait[ée]s par les antipaludiques injecta")
HALVERN_PATTERN(MAL_SEVTREAT_DRUGS_RX, ICASE,
                "paludisme grave confirm[ée]?s? trait[ée]?s? avec .{0,40}injectable")
HALVERN_PATTERN(MAL_CONS_RX, ICASE, "Cons_Paludisme")
HALVERN_PATTERN(MAL_DEATH_RX, ICASE, "d[ée]c[èe]s d[ûu]s? au paludisme|d[ée]c[ée]d[ée]es pour paludisme")
HALVERN_PATTERN(MAL_TPI2_RX, ICASE, "TPI ?2 en CPN")
HALVERN_PATTERN(MAL_TPI3_RX, ICASE, "TPI ?3 en CPN")
HALVERN_PATTERN(MAL_MILDA_ANC_RX, ICASE, R"(\(MILDA\) distr|MILDA remises aux femmes enceintes)")
HALVERN_PATTERN(CAUSE_CONS_RX, EXACT, R"(RMA\d{4}_5\.1_\d+\.Cons_)")
HALVERN_PATTERN(CAUSE_HOSPI_RX, EXACT, R"(RMA\d{4}_5\.1_\d+\.Hospi_)")
HALVERN_PATTERN(ALL_CONS_RX, ICASE, R"(consultations pour maladie \(toutes causes|Nombre total de consultations\s*$)")

HALVERN_PATTERN(MAL_SIMPLECONF_RX, ICASE, R"(paludisme simple avec test positif\s*$)")
HALVERN_PATTERN(MAL_DEATH_CAUSE_RX, ICASE, R"(Deces_Paludisme\s*$)")

const std::array<PatternPair, 5>& MALARIA_PAIRS() {
    // Built inside the function so that its ten patterns are compiled on the first call and not at
    // program start. In each row the combined pattern comes first and the split one second; both
    // have the same type, so a swapped row still compiles. The two wordings must stay apart or one
    // line would be read on both sides. MAL_SEVCONF_RX does this with its end anchor: "paludisme
    // grave confirmé" is found by it, "paludisme grave confirmé par TDR" only by its split twin.
    // In the treatment rows, "et traités" against "traités", or "par" against "avec", does the
    // same.
    static const std::array<PatternPair, 5> pairs = {{
        {MAL_SUSP_RX(), MAL_SUSP_SPLIT_RX()},
        {MAL_TESTED_RX(), MAL_TESTED_SPLIT_RX()},
        {MAL_SEVCONF_RX(), MAL_SEVCONF_SPLIT_RX()},
        {MAL_ACT_RX(), MAL_ACT_DRUGS_RX()},
        {MAL_SEVTREAT_RX(), MAL_SEVTREAT_DRUGS_RX()},
    }};
    // The table is static and constant, so the reference can be kept and read from several
    // threads. The language makes simultaneous first calls wait for the initialisation to end, so
    // no caller sees a half-filled table. The same holds for the two antigen tables below.
    return pairs;
}

// HIV and PMTCT.
HALVERN_PATTERN(HIV_TESTED_RX, ICASE, R"(CNLS_5\.2\.1_1\. ?Nombre de personnes testees dans le mois)")
HALVERN_PATTERN(HIV_RESULTS_RX, ICASE, "personnes ayant retir[ée] leurs r[ée]sultats")
HALVERN_PATTERN(HIV_NEWPOS_RX, ICASE, "(?<!parmi les )personnes nouvellement test[ée]es positives")
HALVERN_PATTERN(HIV_NEWTREAT_RX, ICASE, "mise sous traitement parmi les personnes nouvellement")
HALVERN_PATTERN(HIV_ONART_RX, ICASE, "personnes mis sous TARV")
HALVERN_PATTERN(HIV_FILEACTIVE_RX, ICASE, R"(PVVIH sous ARV ayant re[çc]u le traitement du mois \(file active\))")
HALVERN_PATTERN(PMTCT_KNOWNPOS_RX, ICASE, R"(FEC d[ée]j[àa] connues VIH\+ au moment)")
HALVERN_PATTERN(PMTCT_INIT_RX, ICASE, R"(FEC VIH\+ qui ont initi[ée] la TARV sur site)")
HALVERN_PATTERN(PMTCT_ALREADY_RX, ICASE, R"(FEC VIH\+ d[ée]j[àa] sous TARV au moment)")
HALVERN_PATTERN(PMTCT_DELIV_RX, ICASE, R"(femmes VIH\+ ayant accouch[ée] dans la formation)")
HALVERN_PATTERN(PMTCT_BORN_RX, ICASE, R"(enfants n[ée]s de m[èe]res VIH\+ dans la FOSA)")
HALVERN_PATTERN(PMTCT_NVP_RX, ICASE, R"(d[ée]but[ée] l.ARV prophylactique \(NVP)")
HALVERN_PATTERN(PMTCT_PCR_RX, ICASE, "d[ée]pist[ée]s par PCR entre 6 et 8 semaines")

// Tuberculosis.
HALVERN_PATTERN(TB_SCREEN_RX, ICASE,
                "personnes? chez qui on a recherch[ée] (la TB|les signes et sympt[ôo]mes de la TB)")
HALVERN_PATTERN(TB_PRESUM_RX, ICASE,
                "cas pr[ée]sum[ée]s de TB parmi les personnes|personnes pr[ée]sentant au moins un signe ou "
                "sympt[ôo]me de la TB")
HALVERN_PATTERN(TB_LABTEST_RX, ICASE, "cas pr[ée]sum[ée]s de TB test[ée]s au Laboratoire")
HALVERN_PATTERN(TB_TESTPOS_RX, ICASE, "cas pr[ée]sum[ée]s de TB test[ée]s positifs")
HALVERN_PATTERN(TB_TREAT_RX, ICASE, "patients TB mis sous traitement")
HALVERN_PATTERN(TB_DEATH_RX, ICASE, "d[ée]c[èe]s li[ée]s [àa] la tubercul")
HALVERN_PATTERN(TB_HIVTEST_RX, ICASE, "patients TB ayant effectu[ée] le test du VIH")
HALVERN_PATTERN(TB_HIVPOS_RX, ICASE, "patients TB positifs au test du VIH")
HALVERN_PATTERN(TB_HIVARV_RX, ICASE, R"(patients TB VIH\+ (\(nouveau et connu positif\) )?sous ARV)")
HALVERN_PATTERN(TB_CPT_RX, ICASE, R"(patients TB (VIH\+ (\(nouveau et connu positif\) )?)?sous cotrimoxazole)")
HALVERN_PATTERN(TB_RR_RX, ICASE, "r[ée]sistants [àa] la Rifampicine qui ont commenc[ée]s")
HALVERN_PATTERN(TB_CHILD_TPT_RX, ICASE, "enfants contacts patients sous traitement pr[ée]ventif")
HALVERN_PATTERN(TB_DEATH_CAUSE_RX, ICASE, R"(Deces_Tuberculose\s*$)")

// Non-communicable diseases.
HALVERN_PATTERN(DIAB_CONS_RX, ICASE, "Cons_Diabete")
HALVERN_PATTERN(DIAB_NEW_RX, ICASE, "Nouveaux cas de diab[èe]te de type")
HALVERN_PATTERN(DIAB_DEATH_RX, ICASE, "D[ée]c[èe]s li[ée]s au diab[èe]te|Deces_Diabete")
HALVERN_PATTERN(DIAB_SCREEN_RX, ICASE, "d[ée]pist[ée]es de diab[èe]te lors des VAD")
HALVERN_PATTERN(HTA_SCREEN_RX, ICASE, "d[ée]pist[ée]es de l.HTA lors des VAD")
HALVERN_PATTERN(HTA_CONS_RX, ICASE, "Cons_(Maladies )?hypertensi|Cons_HTA")
HALVERN_PATTERN(NCD_TALKS_RX, ICASE, "causeries [ée]ducatives r[ée]alis[ée]es sur le diab[èe]te")
HALVERN_PATTERN(DIAB_DEATH_LINE_RX, ICASE, "D[ée]c[èe]s li[ée]s au diab[èe]te")
HALVERN_PATTERN(DIAB_DEATH_CAUSE_RX, ICASE, "Deces_Diab[èe]te")

// Causes of consultation, hospitalisation and death.
HALVERN_PATTERN(MORBIDITY_RX, EXACT, R"(RMA\d{4}_5\.1_\d+\.(Cons|Hospi|Deces)_(.+))")
HALVERN_PATTERN(HTADEATH_RX, ICASE, "d[ée]c[èe]s d.{0,2}Urgence Hypertensive|d[ée]c[èe]s de patients hypertendus")
HALVERN_PATTERN(HTA_DEATH_CAUSE_RX, ICASE, "Deces_(Maladies )?hypertensi|Deces_HTA")
HALVERN_PATTERN(CARDIACDEATH_RX, ICASE, "d[ée]c[èe]s d.{0,2}insuffisance cardiaque")
HALVERN_PATTERN(TOTALDEATH_OLD_RX, ICASE, "Nombre total de d[ée]c[èe]s enregistr[ée]s au cours du mois")
HALVERN_PATTERN(TOTALDEATH_NEW_RX, ICASE, "Nombre total de d[ée]c[èe]s survenus dans la fosa")

// Child health and immunisation.
constexpr std::array<Antigen, 11> ANTIGENS = {{
    {"BCG", "vaccin BCG", "Population_LiveBirths (Naissance vivante)"},
    {"HepB0", "vaccin HepB0", "Population_LiveBirths (Naissance vivante)"},
    {"OPV3", "vaccin VPO3", "Population_0-11 mois"},
    {"IPV1", "vaccin VPI ?1", "Population_0-11 mois"},
    {"Penta 1", R"(Penta 1\))", "Population_0-11 mois"},
    {"Penta 3", R"(Penta 3\))", "Population_0-11 mois"},
    {"PCV13-3", "PCV-13-3", "Population_0-11 mois"},
    {"Rota 2", "Rota 2", "Population_0-11 mois"},
    {"MR1", "1[eè]re dose de vaccin contre la Roug", "Population_0-11 mois"},
    {"MR2", "2(i[èe]me|[èe]me|eme) dose de vaccin contre la Roug", "Population_enfants 12-23 mois"},
    {"Yellow fever", "vaccin[ée]s contre la fi[èe]vre jaune", "Population_0-11 mois"},
}};

// This text also stands in the MR1 row of ANTIGENS, as do those of MR2_RX and BCG_RX in theirs.
// The table keeps text so that it can be a compile-time constant, which a compiled pattern cannot
// be here. Change both places together, or the code using the table and the code using the
// accessor will count different lines. RR_ADMIN_RX leaves out the dose number and so finds the
// lines of both doses.
HALVERN_PATTERN(MR1_RX, ICASE, "1[eè]re dose de vaccin contre la Roug")
HALVERN_PATTERN(MR2_RX, ICASE, "2(i[èe]me|[èe]me|eme) dose de vaccin contre la Roug")
HALVERN_PATTERN(BCG_RX, ICASE, "vaccin BCG")
HALVERN_PATTERN(OPV1_RX, ICASE, "vaccin VPO1")
HALVERN_PATTERN(PCV1_RX, ICASE, "PCV-13-1")
HALVERN_PATTERN(MONTH_BAND_RX, ICASE, R"((\d{1,2})\s*-\s*(\d{1,2})\s*mois)")
HALVERN_PATTERN(OUTSIDE_ROUTINE_RX, ICASE, "vuln[ée]rab|nomade")
HALVERN_PATTERN(CONSUMED_CAT_RX, ICASE, "Quantit[ée] consomm")
HALVERN_PATTERN(OPENING_CAT_RX, ICASE, "Stock au d[ée]but")
HALVERN_PATTERN(RECEIVED_CAT_RX, ICASE, "Quantit[ée] re[çc]ue")
HALVERN_PATTERN(PENTA_ADMIN_RX, ICASE, R"(\(Penta ?[123]\))")
HALVERN_PATTERN(PCV_ADMIN_RX, ICASE, "PCV-13-[123]")
HALVERN_PATTERN(RR_ADMIN_RX, ICASE, "dose de vaccin contre la Roug")
HALVERN_PATTERN(FIXED_SESS_RX, ICASE, "s[ée]ance de vaccination en strat[ée]gie fixe")
HALVERN_PATTERN(MOBILE_SESS_RX, ICASE, "s[ée]ance de vaccination en strat[ée]gie avanc[ée]e")
HALVERN_PATTERN(TALKS_RX, ICASE, "Causeries Educatives en s[ée]ance de vaccination")
HALVERN_PATTERN(ACTIVITY_CAT_RX, ICASE, R"(^\s*(planifi[ée]e?s?|r[ée]alis[ée]e?s?|sensibilis[ée]e?s?)\s*$)")
HALVERN_PATTERN(HELD_CAT_RX, ICASE, R"(^\s*r[ée]alis[ée]e?s?\s*$)")

namespace {
// These accessors have internal linkage and are reached through the two tables that follow. A
// stock pattern ties the line's number in block 7.3 to the start of the vaccine's name:
// "RMA2026_7.3_4.DTC" is found, but the same name under number 5 is not. A form that renumbers its
// stock lines therefore yields no match at all, not a wrong vaccine.
HALVERN_PATTERN(PENTA_STOCK_RX, ICASE, R"(RMA\d{4}_7\.3_4\.DTC)")
HALVERN_PATTERN(PCV_STOCK_RX, ICASE, R"(RMA\d{4}_7\.3_5\.PNEUMO)")
HALVERN_PATTERN(BCG_STOCK_RX, ICASE, R"(RMA\d{4}_7\.3_1\.B\.C\.G)")
HALVERN_PATTERN(RR_STOCK_RX, ICASE, R"(RMA\d{4}_7\.3_8\.RR)")
HALVERN_PATTERN(YELLOW_FEVER_RX, ICASE, "vaccin[ée]s contre la fi[èe]vre jaune")
HALVERN_PATTERN(OPV_ANY_RX, ICASE, "vaccin VPO[0-3]")
}  // namespace

// Sets one stock line per vaccine against the doses given from it. The stock pattern carries no
// dose number, so the administered pattern has to take in the whole series: PENTA_ADMIN_RX finds
// "(Penta 1)", "(Penta2)" and "(Penta 3)", and PCV_ADMIN_RX likewise covers doses 1 to 3. With one
// dose number alone, the others would be missing from the figure compared with consumption. BCG
// has no numbered doses in its wording, so BCG_RX serves as it is.
const std::array<WastageAntigen, 4>& WASTAGE_ANTIGENS() {
    // Each row is label, stock pattern, administered pattern; the last two share a type, so the
    // compiler does not notice an exchange. The labels are views of string literals, which last as
    // long as the program. A label built at run time would leave a dangling view.
    static const std::array<WastageAntigen, 4> rows = {{
        {"Penta", PENTA_STOCK_RX(), PENTA_ADMIN_RX()},
        {"PCV-13", PCV_STOCK_RX(), PCV_ADMIN_RX()},
        {"BCG", BCG_STOCK_RX(), BCG_RX()},
        {"Measles/RR", RR_STOCK_RX(), RR_ADMIN_RX()},
    }};
    return rows;
}

// The measles row follows the first dose alone, while the wastage row with the same label takes
// every measles-rubella dose: "2ème dose de vaccin contre la Rougeole" is found there and not
// here. The label is therefore no key for joining the two tables. The OPV row goes the other way
// and finds VPO0 to VPO3 through one pattern.
const std::array<CampaignAntigen, 4>& CAMPAIGN_ANTIGENS() {
    // The row count is written in the header, in the definition and here, and the three must
    // agree. Rows hold references, which cannot be left unbound, so dropping a row without
    // lowering the count does not compile.
    static const std::array<CampaignAntigen, 4> rows = {{
        {"Measles/RR", MR1_RX()},
        {"BCG", BCG_RX()},
        {"Yellow fever", YELLOW_FEVER_RX()},
        {"OPV", OPV_ANY_RX()},
    }};
    return rows;
}

// Family planning.
HALVERN_PATTERN(FP_VISITS_RX, ICASE, R"(visite \(consultation\) de Planification Familiale)")
HALVERN_PATTERN(FP_NEW_RX, ICASE, "nouvelles acceptatrices de planification familiale")
HALVERN_PATTERN(FP_COUNSEL_RX, ICASE, "clients conseill[ée]s en planification familiale")
HALVERN_PATTERN(FP_PP_RX, ICASE, "d[ée]but[ée] une m[ée]thode de planning familial en post")
HALVERN_PATTERN(FP_METHOD_RX, ICASE, "M[ée]thode de contraception_(.+)")

// Civil status and universal health coverage.
HALVERN_PATTERN(CIVREG_DEATH_RX, ICASE, "d[ée]clarations de d[ée]c[èe]s transmises")
HALVERN_PATTERN(CSU_SUBSIDY_RX, ICASE, R"(Subventions et subsides de l.[ée]tat \(BIP/BF/CSU\))")

// Essential drugs.
HALVERN_PATTERN(ESSENTIAL_RX, EXACT, R"(RMA\d{4}_7\.5_)")
HALVERN_PATTERN(TRACER_RX, ICASE,
                R"(amoxicilline|paracetamol|ocytocine|sulfate de magn|ceftriaxone|metronidazole|gentamicin|)"
                R"(r[ée]hydratation|(?<![^\W_])(?:zinc|fer|ACT|CTA)(?![^\W_])|cotrimoxazole|art[ée]m[ée]ther|)"
                R"(lum[ée]fantrine|acide folique|diazepam|salbutamol|omeprazole|ibuprofene)")
HALVERN_PATTERN(RUPTURE_CAT_RX, ICASE, "rupture")
HALVERN_PATTERN(RUPTURE_ELEMENT_RX, ICASE, "^(.*?)_[^_]*jours de rupture")

// Blood safety.
HALVERN_PATTERN(BLOOD_COLLECTED_RX, ICASE, "poches de sang prelevees")
HALVERN_PATTERN(BLOOD_TRANSFUSED_RX, ICASE, "poches de sang transfusees")
HALVERN_PATTERN(BLOOD_TESTED_NORMS_RX, ICASE, "poches de sang testees selon les normes")
HALVERN_PATTERN(BLOOD_DONOR_HIV_RX, ICASE, "donneurs de sang testes au VIH")
HALVERN_PATTERN(BLOOD_DONOR_HIVPOS_RX, ICASE, "donneurs de sang testes positifs au VIH|poches de sang positives au VIH")

// Health financing.
HALVERN_PATTERN(REV_RX, EXACT, R"(RMA\d{4}_8\.4\.1_)")
HALVERN_PATTERN(EXP_RX, EXACT, R"(RMA\d{4}_8\.4\.2_)")
HALVERN_PATTERN(SOLDE_RX, ICASE, "Solde mois pr[ée]c[ée]dent")

// The regional league table's columns.
HALVERN_PATTERN(AT_DATE_OR_NEED_RX, ICASE,
                R"(stock (au d[ée]but|[àa] la fin|initial|final|disponible)|besoins?\b|\bSDU\b|stock th[ée]orique)")
HALVERN_PATTERN(REGION_MAL_SUSP_RX, ICASE, R"(cas suspects de paludisme( \(simple ou grave\))?\s*$)")
HALVERN_PATTERN(CIVREG_CENTRE_RX, ICASE, "naissances d[ée]clar[ée]es au centre d'[ée]tat civil")
HALVERN_PATTERN(REGION_MAL_TESTED_RX, ICASE, R"(Nombre de cas suspects test[ée]s \(TDR ou GE\)\s*$)")
HALVERN_PATTERN(AGE_BAND_RX, ICASE,
                R"(^\s*(<\s*\d+\s*ans|>=\s*\d+\s*ans( \(sans femmes enceintes\))?|(PALU_)?femmes enceintes|\d+\s*-\s*\d+\s*(mois|ans)|\d+\s*ans et plus|moins de \d+\s*ans|(strat[ée]gie )?(fixe|avanc[ée]e|mobile)(, \d+\s*-\s*\d+\s*mois)?|populations nomades(, \d+\s*-\s*\d+\s*mois)?)\s*$)")

#undef HALVERN_PATTERN

}  // namespace corvane::legacy::halvern
