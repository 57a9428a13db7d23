// The RH review's text tables and the functions that read them.
#include "products/rh/texts.hpp"

#include <stdexcept>

#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "core/i18n.hpp"

namespace corvane::products::rh::texts {

namespace {

// Holds the titles of C1 to C9 and M1 to M6; the X rows carry theirs inside EXTRA, and CHECK_TITLE
// joins the two. A new scored check needs a row here, in scored_rules, in scored_fixes, in
// CHECK_FLAG and in CHECK_PAIR. Nothing but the id ties these tables together, so a row left out
// of one of them still compiles, and find then returns null for that id.
const std::vector<Entry>& scored_titles() {
    // A function-local static is built on the first call, once even if several threads arrive
    // together, and the returned reference stays valid until the program ends. It also lets one
    // table be built from others, as CHECK_TITLE is from this one and EXTRA, without depending on
    // the order in which globals are initialised.
    static const std::vector<Entry> table = {
        {"C1", {"ANC1 vs ANC4", "CPN1 et CPN4"}},
        {"C2", {"ANC1 vs LLIN distributed", "CPN1 et MILDA distribuées"}},
        {"C3", {"Deliveries vs AMTSL", "Accouchements et GATPA"}},
        {"C4", {"Deliveries vs breastfeeding counselling within 48 hours", "Accouchements et counseling AME dans les 48 h"}},
        {"C5", {"Caesarean sections vs deliveries", "Césariennes et accouchements"}},
        {"C6", {"Obstetric complications vs deliveries", "Complications obstétricales et accouchements"}},
        {"C7", {"FP counselled vs new acceptors", "PF : conseillées et nouvelles acceptrices"}},
        {"C8", {"FP method sum vs new acceptors", "PF : somme des méthodes et nouvelles acceptrices"}},
        {"C9", {"PNC day 6–10 vs deliveries", "CPoN du 6e au 10e jour et accouchements"}},
        {"M1", {"Births vs deliveries", "Naissances et accouchements"}},
        {"M2", {"Early neonatal deaths vs live births", "Décès néonatals précoces et naissances vivantes"}},
        {"M3", {"Maternal deaths reviewed vs deaths", "Décès maternels revus et décès"}},
        {"M4", {"Maternal deaths notified weekly vs monthly deaths", "Décès maternels notifiés (hebdomadaire) et décès (mensuel)"}},
        {"M5", {"Perinatal deaths reviewed or notified vs deaths", "Décès périnatals revus ou notifiés et décès"}},
        {"M6", {"RMA vs IDSR maternal deaths", "Décès maternels RMA et SIMR"}},
    };
    return table;
}

// These are wordings and nothing here evaluates them, so a changed limit must be rewritten in both
// languages. "Incoherent" goes with Hard in CHECK_FLAG and "review" with Soft. As M1 is worded,
// both conditions must hold for a review: 12 births for 10 deliveries is 120% and 2 more, so it
// qualifies; 11 for 10 is only 1 more, and 105 for 100 is 5 more but only 105%, so neither does.
const std::vector<Entry>& scored_rules() {
    static const std::vector<Entry> table = {
        {"C1", {"ANC4 > ANC1: review (unusual for routine cohort flow)", "CPN4 > CPN1 : à vérifier (inhabituel pour une cohorte)"}},
        {"C2", {"LLIN > ANC1: incoherent; LLIN < ANC1: review", "MILDA > CPN1 : incohérent ; MILDA < CPN1 : à vérifier"}},
        {"C3", {"AMTSL > deliveries: incoherent; blank with deliveries: not assessable", "GATPA > accouchements : incohérent ; vide avec accouchements : non évaluable"}},
        {"C4", {"Proxy > deliveries: incoherent (none given is a performance gap, not a data error)", "Indicateur > accouchements : incohérent (aucun est un problème de performance)"}},
        {"C5", {"Caesareans > deliveries: incoherent", "Césariennes > accouchements : incohérent"}},
        {"C6", {"Complications > deliveries: review (may include women who did not deliver)", "Complications > accouchements : à vérifier (peut inclure des femmes n'ayant pas accouché)"}},
        {"C7", {"New acceptors > counselled: incoherent", "Nouvelles acceptrices > conseillées : incohérent"}},
        {"C8", {"New acceptors > method sum: incoherent (fewer is acceptable)", "Nouvelles acceptrices > somme des méthodes : incohérent (moins est acceptable)"}},
        {"C9", {"PNC day 6–10 > deliveries: incoherent (none given is a performance gap, not a data error)", "CPoN J6–J10 > accouchements : incohérent (aucune est un problème de performance)"}},
        {"M1", {"Births < deliveries: incoherent; > 110% and ≥ 2 more: review", "Naissances < accouchements : incohérent ; > 110 % et ≥ 2 de plus : à vérifier"}},
        {"M2", {"Early neonatal deaths > live births: incoherent", "Décès néonatals précoces > naissances vivantes : incohérent"}},
        {"M3", {"Reviewed > deaths: review (may be a death from the previous month)", "Revus > décès : à vérifier (peut être un décès du mois précédent)"}},
        {"M4", {"Weekly notified > monthly deaths: review", "Notifiés (hebdo.) > décès (mensuel) : à vérifier"}},
        {"M5", {"Reviewed or notified > perinatal deaths: review", "Revus ou notifiés > décès périnatals : à vérifier"}},
        {"M6", {"RMA ≠ IDSR: review", "RMA ≠ SIMR : à vérifier"}},
    };
    return table;
}

}  // namespace

// Severity of the scored checks. C2 and M1 carry both levels because their two directions differ:
// LLIN above ANC1 is incoherent while LLIN below it is a matter for review, and births below
// deliveries are incoherent while a marked excess is for review. The X checks have no row, so
// find(CHECK_FLAG(), "X1") is null; their severity is told only by the words "impossible" or
// "verify" in the rule text of EXTRA.
const std::vector<Entry>& CHECK_FLAG() {
    static const std::vector<Entry> table = {
        {"C1", {"Soft", "À vérifier"}},
        {"C2", {"Hard/Soft", "Impossible / à vérifier"}},
        {"C3", {"Hard", "Impossible"}},
        {"C4", {"Hard", "Impossible"}},
        {"C5", {"Hard", "Impossible"}},
        {"C6", {"Soft", "À vérifier"}},
        {"C7", {"Hard", "Impossible"}},
        {"C8", {"Hard", "Impossible"}},
        {"C9", {"Hard", "Impossible"}},
        {"M1", {"Hard/Soft", "Impossible / à vérifier"}},
        {"M2", {"Hard", "Impossible"}},
        {"M3", {"Soft", "À vérifier"}},
        {"M4", {"Soft", "À vérifier"}},
        {"M5", {"Soft", "À vérifier"}},
        {"M6", {"Soft", "À vérifier"}},
    };
    return table;
}

namespace {

// Short corrective steps, one for each scored check, joined with those of the X rows in CHECK_FIX.
// M4 and M6 share one text on purpose of meaning: both set weekly notifications against the
// monthly RMA, so the same reconciliation settles either. If the wording of one changes, look at
// the other.
const std::vector<Entry>& scored_fixes() {
    static const std::vector<Entry> table = {
        {"C1", {"Recount ANC1 and ANC4 in the ANC register", "Recompter CPN1 et CPN4 dans le registre CPN"}},
        {"C2", {"Reconcile LLIN tally sheet with ANC1 register", "Rapprocher la fiche MILDA du registre CPN1"}},
        {"C3", {"Reconcile AMTSL tally with the delivery register", "Rapprocher le pointage GATPA du registre d'accouchement"}},
        {"C4", {"Check <48h counselling entries against deliveries", "Vérifier le counseling <48 h par rapport aux accouchements"}},
        {"C5", {"Reconcile theatre register with maternity register", "Rapprocher le registre du bloc de celui de la maternité"}},
        {"C6", {"Check whether non-delivering women were counted", "Vérifier si des femmes n'ayant pas accouché sont comptées"}},
        {"C7", {"Recount counselled clients and new acceptors", "Recompter conseillées et nouvelles acceptrices"}},
        {"C8", {"Record the method given to every new acceptor", "Enregistrer la méthode de chaque nouvelle acceptrice"}},
        {"C9", {"Recount PNC day 6–10 against deliveries", "Recompter les CPoN J6–J10 par rapport aux accouchements"}},
        {"M1", {"Reconcile births (live + stillbirths) with deliveries", "Rapprocher naissances (vivantes + mort-nés) et accouchements"}},
        {"M2", {"Recheck early neonatal deaths and live births", "Revérifier décès néonatals précoces et naissances vivantes"}},
        {"M3", {"Check review register: death from previous month?", "Vérifier le registre des revues : décès du mois précédent ?"}},
        {"M4", {"Reconcile weekly notifications with the RMA", "Rapprocher les notifications hebdomadaires du RMA"}},
        {"M5", {"Reconcile perinatal review/notification counts", "Rapprocher les revues/notifications périnatales"}},
        {"M6", {"Reconcile weekly notifications with the RMA", "Rapprocher les notifications hebdomadaires du RMA"}},
    };
    return table;
}

}  // namespace

// Names the two lines that each check sets side by side, for the scored checks and the X checks
// alike. Names that begin with an underscore, such as _METHOD_SUM or _TOTAL_BIRTHS, have no row in
// SHORT, GRID or LONG, so short_label and long_label hand them back unchanged and grid cuts
// _METHOD_SUM to "_MET".
const std::vector<std::pair<std::string_view, LinePair>>& CHECK_PAIR() {
    // The order of the two names isn't uniform and can't be read from the title. In the X rows the
    // part comes first and the total second, matching part and total in EXTRA. In the C and M rows
    // the line compared against usually comes first: C5 lists DELIVERIES_HF before CAESAREAN
    // although its title says the reverse. C8 is the exception, with FP_NEW_ACCEPTORS first and
    // its upper bound _METHOD_SUM second. M5 names the reviewed count alone, though its message
    // also quotes the notified one.
    static const std::vector<std::pair<std::string_view, LinePair>> table = {
        {"C1", {"ANC1", "ANC4"}},
        {"C2", {"ANC1", "LLIN_DISTRIBUTED"}},
        {"C3", {"DELIVERIES_HF", "AMTSL"}},
        {"C4", {"DELIVERIES_HF", "EBF_COUNSEL_48H"}},
        {"C5", {"DELIVERIES_HF", "CAESAREAN"}},
        {"C6", {"DELIVERIES_HF", "OBST_COMPLICATIONS"}},
        {"C7", {"FP_COUNSELLED", "FP_NEW_ACCEPTORS"}},
        {"C8", {"FP_NEW_ACCEPTORS", "_METHOD_SUM"}},
        {"C9", {"DELIVERIES_HF", "PNC_6_10_DAYS"}},
        {"M1", {"DELIVERIES_HF", "_TOTAL_BIRTHS"}},
        {"M2", {"LIVE_BIRTHS", "NEONATAL_DEATHS_EARLY"}},
        {"M3", {"_MATERNAL_DEATHS", "MAT_DEATHS_REVIEWED"}},
        {"M4", {"_MATERNAL_DEATHS", "MAT_DEATHS_NOTIFIED"}},
        {"M5", {"_PERINATAL_DEATHS", "PERINATAL_DEATHS_REVIEWED"}},
        {"M6", {"_MATERNAL_DEATHS", "IDSR_MAT_DEATHS"}},
        {"X1", {"ANC1_FIRST_TRIMESTER", "ANC1"}},
        {"X2", {"BP_HIGH_PROTEINURIA", "BP_HIGH"}},
        {"X3", {"RESP_DISTRESS_ANC_OXYGEN", "RESP_DISTRESS_ANC"}},
        {"X4", {"SYPHILIS_TREATED", "SYPHILIS_DIAGNOSED"}},
        {"X5", {"HEPB_POSITIVE", "HEPB_SCREENED"}},
        {"X6", {"AMTSL_CARBETOCIN", "DELIVERIES_HF"}},
        {"X7", {"PP_HYPOXAEMIA_OXYGEN", "PP_HYPOXAEMIA"}},
        {"X8", {"FP_POSTPARTUM_WOMEN", "DELIVERIES_HF"}},
        {"X9", {"FP_POSTABORTION_WOMEN", "ABORTIONS"}},
        {"X10", {"ASPHYXIA_RESUSCITATED", "ASPHYXIA"}},
        {"X11", {"PREMATURE", "LIVE_BIRTHS"}},
        {"X12", {"MD_CAUSES", "_MATERNAL_DEATHS"}},
        {"X13", {"NND_FIRST_WEEK_PNC", "NEONATAL_DEATHS_EARLY"}},
        {"X14", {"MAT_DEATHS_HF", "DEATHS_TOTAL_FACILITY"}},
        {"X15", {"MAPE_EARLY_NEONATAL_DEATHS", "NEONATAL_DEATHS_EARLY"}},
        {"X16", {"NN_HYPOXAEMIC_DEATHS", "NN_HYPOXAEMIA"}},
    };
    return table;
}

// Everything worded about an X check sits in one row, so adding a check here feeds CHECK_TITLE,
// CHECK_RULE and CHECK_FIX through completed, and also pair_labels and extra_message through
// extra_row. Only its two line names live elsewhere, in CHECK_PAIR, and must be added there under
// the same id.
const std::vector<std::pair<std::string_view, ExtraRow>>& EXTRA() {
    // Each row is filled by position: title, part label, total label, rule, fix. All five are
    // English and French pairs of the same type, so two swapped entries compile and merely show
    // the wrong text. The part and total labels are set in the middle of a sentence by
    // extra_message, which is why they are short and mostly in lower case. X12 and X13 are about
    // two counts that differ, not just a part above its total.
    static const std::vector<std::pair<std::string_view, ExtraRow>> table = {
        {"X1",
         {{"ANC1 before 12 weeks vs ANC1", "CPN1 avant 12 semaines et CPN1"}, {"ANC1 <12 wk", "CPN1 <12 sem."}, {"ANC1", "CPN1"},
          {"ANC1 before 12 weeks > ANC1: impossible", "CPN1 < 12 sem. > CPN1 : impossible"}, {"Recount first-trimester ANC1 in the ANC register", "Recompter les CPN1 du premier trimestre"}}},
        {"X2",
         {{"BP >140/90 with proteinuria vs BP >140/90", "TA > 140/90 avec protéinurie et TA > 140/90"}, {"BP+proteinuria", "TA+protéinurie"}, {"BP >140/90", "TA > 140/90"},
          {"With proteinuria > all high BP: impossible", "Avec protéinurie > toutes TA élevées : impossible"}, {"Recheck the high blood pressure tally", "Revérifier le pointage des TA élevées"}}},
        {"X3",
         {{"Respiratory distress given oxygen vs respiratory distress", "Détresse respiratoire sous oxygène et détresse respiratoire"}, {"given oxygen", "sous oxygène"}, {"in distress", "en détresse"},
          {"Given oxygen > in distress: impossible", "Sous oxygène > en détresse : impossible"}, {"Recheck the oxygen register", "Revérifier le registre d'oxygène"}}},
        {"X4",
         {{"Syphilis treated vs diagnosed", "Syphilis traitée et diagnostiquée"}, {"treated", "traitées"}, {"diagnosed", "diagnostiquées"},
          {"Treated > diagnosed: verify (may include earlier cases)", "Traitées > diagnostiquées : à vérifier"}, {"Reconcile syphilis treatment with diagnoses", "Rapprocher traitements et diagnostics de syphilis"}}},
        {"X5",
         {{"Hepatitis B positive vs screened", "Hépatite B positive et dépistée"}, {"HepB positive", "HépB positives"}, {"screened", "dépistées"},
          {"Positive > screened: impossible", "Positives > dépistées : impossible"}, {"Recheck hepatitis B screening results", "Revérifier les résultats de dépistage hépatite B"}}},
        {"X6",
         {{"AMTSL with carbetocin vs deliveries", "GATPA + carbétocine et accouchements"}, {"AMTSL+carbetocin", "GATPA+carbétocine"}, {"deliveries", "accouchements"},
          {"AMTSL with carbetocin > deliveries: impossible", "GATPA + carbétocine > accouchements : impossible"}, {"Reconcile carbetocin use with the delivery register", "Rapprocher la carbétocine du registre d'accouchement"}}},
        {"X7",
         {{"Postpartum hypoxaemia given oxygen vs hypoxaemia", "Hypoxémie du post partum sous oxygène et hypoxémie"}, {"given oxygen", "sous oxygène"}, {"hypoxaemia", "hypoxémie"},
          {"Given oxygen > hypoxaemia: impossible", "Sous oxygène > hypoxémie : impossible"}, {"Recheck the postpartum oxygen register", "Revérifier le registre d'oxygène du post partum"}}},
        {"X8",
         {{"Women given postpartum FP vs deliveries", "PF du post partum et accouchements"}, {"postpartum FP", "PF post partum"}, {"deliveries", "accouchements"},
          {"Postpartum FP > deliveries: verify (women delivered elsewhere?)", "PF post partum > accouchements : à vérifier"}, {"Check postpartum FP entries against deliveries", "Vérifier la PF post partum par rapport aux accouchements"}}},
        {"X9",
         {{"Post-abortion FP vs abortions", "PF post avortement et avortements"}, {"post-abortion FP", "PF post avortement"}, {"abortions", "avortements"},
          {"Post-abortion FP > abortions: verify", "PF post avortement > avortements : à vérifier"}, {"Reconcile post-abortion FP with abortion cases", "Rapprocher la PF post avortement des avortements"}}},
        {"X10",
         {{"Asphyxiated newborns resuscitated vs asphyxiated", "Asphyxiés réanimés et asphyxiés"}, {"resuscitated", "réanimés"}, {"asphyxiated", "asphyxiés"},
          {"Resuscitated > asphyxiated: impossible", "Réanimés > asphyxiés : impossible"}, {"Recheck the newborn resuscitation register", "Revérifier le registre de réanimation néonatale"}}},
        {"X11",
         {{"Premature newborns vs live births", "Prématurés et naissances vivantes"}, {"premature", "prématurés"}, {"live births", "naissances vivantes"},
          {"Premature > live births: impossible", "Prématurés > naissances vivantes : impossible"}, {"Recount premature births in the delivery register", "Recompter les prématurés dans le registre"}}},
        {"X12",
         {{"Causes of maternal death vs maternal deaths", "Causes de décès maternel et décès maternels"}, {"causes", "causes"}, {"maternal deaths", "décès maternels"},
          {"Causes ≠ deaths, or a death with no cause: verify", "Causes ≠ décès, ou décès sans cause : à vérifier"}, {"Record one cause for each maternal death", "Enregistrer une cause pour chaque décès maternel"}}},
        {"X13",
         {{"Early newborn deaths: newborn section vs death section", "Décès néonatals précoces : section nouveau-né et section décès"}, {"newborn section", "section nouveau-né"}, {"death section", "section décès"},
          {"The two parts of the RMA differ: verify", "Les deux parties du RMA diffèrent : à vérifier"}, {"Make both RMA sections carry the same newborn deaths", "Faire concorder les deux sections du RMA"}}},
        {"X14",
         {{"Maternal deaths vs all facility deaths", "Décès maternels et total des décès"}, {"maternal deaths", "décès maternels"}, {"all deaths", "tous décès"},
          {"Maternal deaths > all deaths: impossible", "Décès maternels > total des décès : impossible"}, {"Reconcile the death register with the maternal deaths", "Rapprocher le registre des décès des décès maternels"}}},
        {"X15",
         {{"Early newborn deaths notified weekly vs RMA", "Décès néonatals précoces notifiés (hebdo.) et RMA"}, {"notified weekly", "notifiés hebdo."}, {"RMA", "RMA"},
          {"Weekly > monthly, or notified weekly and not on the RMA: verify", "Hebdo. > mensuel, ou absent du RMA : à vérifier"}, {"Reconcile weekly newborn death notifications with the RMA", "Rapprocher les notifications néonatales du RMA"}}},
        {"X16",
         {{"Deaths of hypoxaemic newborns vs hypoxaemic newborns", "Décès de nouveau-nés hypoxémiques et hypoxémiques"}, {"deaths", "décès"}, {"hypoxaemic", "hypoxémiques"},
          {"Deaths > hypoxaemic newborns: impossible", "Décès > nouveau-nés hypoxémiques : impossible"}, {"Recheck newborn hypoxaemia and death entries", "Revérifier hypoxémie et décès néonatals"}}},
    };
    return table;
}

// Compact labels for a line name, and the base of the other two label functions: long_label falls
// back on this table, and grid shortens its entries when GRID has no row. Some labels lean on
// their surroundings: MAT_DEATHS_NOTIFIED is just "notified", which reads properly only next to a
// label that says which deaths are meant.
const std::vector<Entry>& SHORT() {
    static const std::vector<Entry> table = {
        {"ANC1", {"ANC1", "CPN1"}},
        {"ANC4", {"ANC4", "CPN4"}},
        {"LLIN_DISTRIBUTED", {"LLIN", "MILDA"}},
        {"DELIVERIES_HF", {"Deliv.", "Acc."}},
        {"AMTSL", {"AMTSL", "GATPA"}},
        {"CAESAREAN", {"CS", "Cés."}},
        {"OBST_COMPLICATIONS", {"Compl.", "Compl."}},
        {"EBF_COUNSEL_48H", {"EBF 48h", "AME 48h"}},
        {"FP_VISITS", {"FP vis.", "PF vis."}},
        {"FP_COUNSELLED", {"FP couns.", "PF cons."}},
        {"FP_NEW_ACCEPTORS", {"FP new", "PF nouv."}},
        {"FP_PROGESTIN_PILL", {"PoP", "PoP"}},
        {"FP_ESTRO_PROGESTIN_PILL", {"COC", "COC"}},
        {"FP_MORNING_AFTER", {"EC", "PdL"}},
        {"FP_IM_INJECTION", {"IM", "IM"}},
        {"FP_SC_INJECTION", {"SC", "SC"}},
        {"FP_IMPLANT_IMPLANON", {"Impl.I", "Impl.I"}},
        {"FP_IMPLANT_JADELLE", {"Impl.II", "Impl.II"}},
        {"FP_IMPLANT_LEVOPLAN", {"Impl.III", "Impl.III"}},
        {"FP_IUD_COPPER", {"IUD Cu", "DIU Cu"}},
        {"FP_IUD_HORMONAL", {"IUD H", "DIU H"}},
        {"FP_TUBAL_LIGATION", {"TL", "LT"}},
        {"FP_VASECTOMY", {"Vas.", "Vas."}},
        {"FP_MALE_CONDOM", {"M cond", "Pr. M"}},
        {"FP_FEMALE_CONDOM", {"F cond", "Pr. F"}},
        {"FP_NATURAL_METHOD", {"Nat.", "Nat."}},
        {"LIVE_BIRTHS", {"LB", "NV"}},
        {"STILLBIRTH_FRESH", {"SB fr", "MN fr"}},
        {"STILLBIRTH_MACERATED", {"SB mac", "MN mac"}},
        {"MAT_DEATHS_HF", {"Mat d", "DM"}},
        {"NEONATAL_DEATHS_EARLY", {"ENND", "DNP"}},
        {"PNC_6_10_DAYS", {"PNC d6–10", "CPoN J6–10"}},
        {"PNC_6_WEEKS", {"PNC 6 wk", "CPoN 6 sem."}},
        {"DELIVERIES_COMMUNITY", {"Comm. deliv.", "Acc. comm."}},
        {"IPT1", {"IPTp1", "TPIg1"}},
        {"IPT2", {"IPTp2", "TPIg2"}},
        {"IPT3", {"IPTp3", "TPIg3"}},
        {"IPT4_PLUS", {"IPTp4+", "TPIg4+"}},
        {"MAT_DEATHS_COMMUNITY", {"Mat d comm.", "DM comm."}},
        {"MAT_DEATHS_NOTIFIED", {"notified", "notifiés"}},
        {"MAT_DEATHS_REVIEWED", {"reviewed", "revus"}},
        {"NEONATAL_DEATHS_LATE", {"LNND", "DNT"}},
        {"PERINATAL_DEATHS_NOTIFIED", {"perinatal notified", "périnatals notifiés"}},
        {"PERINATAL_DEATHS_REVIEWED", {"perinatal reviewed", "périnatals revus"}},
    };
    return table;
}

// Very narrow labels that grid returns whole, without its cut to four characters. A row is needed
// where the cut would make two names alike. The three implants, "Impl.I", "Impl.II" and
// "Impl.III", would all become "Impl", hence Im1, Im2 and Im3. In French both PNC lines would
// become "CPoN", hence the fifth letter in "CPoNj" and "CPoNs".
const std::vector<Entry>& GRID() {
    static const std::vector<Entry> table = {
        {"ANC1", {"ANC1", "CPN1"}},
        {"ANC4", {"ANC4", "CPN4"}},
        {"LLIN_DISTRIBUTED", {"LLIN", "MILD"}},
        {"DELIVERIES_HF", {"Del", "Acc"}},
        {"AMTSL", {"AMT", "GAT"}},
        {"CAESAREAN", {"CS", "Ces"}},
        {"OBST_COMPLICATIONS", {"Cmp", "Cmp"}},
        {"EBF_COUNSEL_48H", {"EBF", "AME"}},
        {"FP_VISITS", {"FPv", "PFv"}},
        {"FP_COUNSELLED", {"FPc", "PFc"}},
        {"FP_NEW_ACCEPTORS", {"FPn", "PFn"}},
        {"FP_PROGESTIN_PILL", {"PoP", "PoP"}},
        {"FP_ESTRO_PROGESTIN_PILL", {"COC", "COC"}},
        {"FP_MORNING_AFTER", {"EC", "PdL"}},
        {"FP_IM_INJECTION", {"IM", "IM"}},
        {"FP_SC_INJECTION", {"SC", "SC"}},
        {"FP_IMPLANT_IMPLANON", {"Im1", "Im1"}},
        {"FP_IMPLANT_JADELLE", {"Im2", "Im2"}},
        {"FP_IMPLANT_LEVOPLAN", {"Im3", "Im3"}},
        {"FP_IUD_COPPER", {"IUDc", "DIUc"}},
        {"FP_IUD_HORMONAL", {"IUDh", "DIUh"}},
        {"FP_TUBAL_LIGATION", {"TL", "LT"}},
        {"FP_VASECTOMY", {"Vas", "Vas"}},
        {"FP_MALE_CONDOM", {"Mc", "PrM"}},
        {"FP_FEMALE_CONDOM", {"Fc", "PrF"}},
        {"FP_NATURAL_METHOD", {"Nat", "Nat"}},
        {"LIVE_BIRTHS", {"LB", "NV"}},
        {"STILLBIRTH_FRESH", {"SBf", "MNf"}},
        {"STILLBIRTH_MACERATED", {"SBm", "MNm"}},
        {"MAT_DEATHS_HF", {"MD", "DM"}},
        {"NEONATAL_DEATHS_EARLY", {"END", "DNP"}},
        {"PNC_6_10_DAYS", {"PNCd", "CPoNj"}},
        {"PNC_6_WEEKS", {"PNC6", "CPoNs"}},
        // Whole: four letters would head the three doses alike.
        {"IPT1", {"IPTp1", "TPIg1"}},
        {"IPT2", {"IPTp2", "TPIg2"}},
        {"IPT3", {"IPTp3", "TPIg3"}},
        {"IPT4_PLUS", {"IPTp4+", "TPIg4+"}},
    };
    return table;
}

// Full wordings for the lines whose short label is too terse to stand in a sentence. Lines without
// a row here, such as the single FP methods, fall back on SHORT through long_label: FP_VASECTOMY
// gives "Vas.". A new line therefore needs a SHORT row first, and one here only if it must be
// spelled out.
const std::vector<Entry>& LONG() {
    static const std::vector<Entry> table = {
        {"ANC1", {"ANC first contact", "CPN1"}},
        {"ANC4", {"ANC fourth visit", "CPN4"}},
        {"LLIN_DISTRIBUTED", {"LLINs to pregnant women", "MILDA aux femmes enceintes"}},
        {"DELIVERIES_HF", {"Deliveries in the facility", "Accouchements en FOSA"}},
        {"AMTSL", {"AMTSL", "GATPA"}},
        {"CAESAREAN", {"Caesarean sections", "Césariennes"}},
        {"OBST_COMPLICATIONS", {"Obstetric complications", "Complications obstétricales"}},
        {"EBF_COUNSEL_48H", {"Breastfeeding counselling within 48 hours", "Counseling allaitement maternel exclusif dans les 48 h"}},
        {"FP_VISITS", {"FP visits", "Visites PF"}},
        {"FP_COUNSELLED", {"FP clients counselled", "Clientes PF conseillées"}},
        {"FP_NEW_ACCEPTORS", {"FP new acceptors", "Nouvelles acceptrices PF"}},
        {"LIVE_BIRTHS", {"Live births", "Naissances vivantes"}},
        {"STILLBIRTH_FRESH", {"Fresh stillbirths", "Mort-nés frais"}},
        {"STILLBIRTH_MACERATED", {"Macerated stillbirths", "Mort-nés macérés"}},
        {"MAT_DEATHS_HF", {"Maternal deaths in the facility", "Décès maternels en FOSA"}},
        {"NEONATAL_DEATHS_EARLY", {"Early neonatal deaths (0–6 days)", "Décès néonatals précoces (0–6 j)"}},
        {"PERINATAL_DEATHS_REVIEWED", {"Perinatal deaths reviewed (stillbirths + neonatal deaths reviewed)", "Décès périnatals revus (morti-naissances + décès néonatals revus)"}},
    };
    return table;
}

// Finding texts by code, with numbered places that message fills. The number is the position in
// the caller's argument list, not the order in the sentence, so a translation may move the places
// around but must keep their numbers. A code's row and the code that supplies its figures must
// change together, since a place without a figure makes message return the template unfilled.
const std::vector<Entry>& MESSAGE() {
    // What {0} stands for depends on the code. In anc4_gt_anc1 it is the difference: ANC1 of 40
    // and ANC4 of 45 take the single figure 5. In method_sum_mismatch the order is method sum, new
    // acceptors, difference, so 12, 10, 2 reads "Method sum 12 vs new acceptors 10 (difference
    // +2)". In new_gt_method_sum the new acceptors come first. The pnc48 codes speak of
    // breastfeeding counselling, the line EBF_COUNSEL_48H of check C4.
    static const std::vector<Entry> table = {
        {"missing", {"Input missing", "Donnée manquante"}},
        {"deliveries_missing", {"Deliveries missing", "Accouchements manquants"}},
        {"no_deliveries", {"No deliveries", "Aucun accouchement"}},
        {"no_maternal_death", {"No maternal death", "Aucun décès maternel"}},
        {"no_perinatal_death", {"No perinatal death", "Aucun décès périnatal"}},
        {"anc4_gt_anc1", {"ANC4 higher than ANC1 by {0}", "CPN4 supérieure à la CPN1 de {0}"}},
        {"llin_gt_anc1", {"LLIN exceeds ANC1 by {0}", "MILDA supérieures à la CPN1 de {0}"}},
        {"llin_lt_anc1", {"LLIN lower than ANC1 by {0}; verify every ANC1 client received an LLIN", "MILDA inférieures à la CPN1 de {0} ; vérifier que chaque CPN1 a reçu sa MILDA"}},
        {"amtsl_gt_deliveries", {"AMTSL greater than deliveries by {0}", "GATPA supérieure aux accouchements de {0}"}},
        {"amtsl_missing", {"AMTSL missing where deliveries were reported", "GATPA manquante alors que des accouchements sont rapportés"}},
        {"pnc48_missing", {"Deliveries reported but breastfeeding counselling within 48 hours is missing", "Accouchements rapportés mais counseling AME dans les 48 h manquant"}},
        {"pnc48_gt_deliveries", {"Breastfeeding counselling within 48 hours exceeds deliveries by {0}", "Counseling AME dans les 48 h supérieur aux accouchements de {0}"}},
        {"pnc48_zero", {"Deliveries reported but breastfeeding counselling within 48 hours = 0", "Accouchements rapportés mais counseling AME dans les 48 h = 0"}},
        {"cs_gt_deliveries", {"Caesareans exceed deliveries by {0}", "Césariennes supérieures aux accouchements de {0}"}},
        {"complications_gt_deliveries", {"Complications exceed deliveries by {0}", "Complications supérieures aux accouchements de {0}"}},
        {"new_gt_counselled", {"New acceptors exceed counselled by {0}", "Nouvelles acceptrices supérieures aux conseillées de {0}"}},
        {"method_sum_mismatch", {"Method sum {0} vs new acceptors {1} (difference {2:+d})", "Somme des méthodes {0} pour {1} nouvelles acceptrices (écart {2:+d})"}},
        {"new_gt_method_sum", {"New acceptors {0} exceed the method sum {1}", "Nouvelles acceptrices {0} supérieures à la somme des méthodes {1}"}},
        {"pnc610_gt_deliveries", {"PNC day 6–10 exceeds deliveries by {0}", "CPoN J6–J10 supérieure aux accouchements de {0}"}},
        {"no_pnc_6_10", {"Deliveries reported but no PNC day 6–10", "Accouchements rapportés mais aucune CPoN J6–J10"}},
        {"births_lt_deliveries", {"Births ({0}) fewer than deliveries ({1})", "Naissances ({0}) inférieures aux accouchements ({1})"}},
        {"births_gt_deliveries", {"Births ({0}) exceed deliveries ({1}) by {2}", "Naissances ({0}) supérieures aux accouchements ({1}) de {2}"}},
        {"enn_gt_live_births", {"Early neonatal deaths ({0}) exceed live births ({1})", "Décès néonatals précoces ({0}) supérieurs aux naissances vivantes ({1})"}},
        {"md_reviewed_gt_deaths", {"{0} maternal death(s) reviewed vs {1} reported; verify, or a death from the previous month", "{0} décès maternel(s) revu(s) pour {1} rapporté(s) ; vérifier, ou décès du mois précédent"}},
        {"md_notified_gt_deaths", {"{0} maternal death(s) notified weekly vs {1} on the RMA", "{0} décès maternel(s) notifié(s) en hebdomadaire pour {1} au RMA"}},
        {"md_notified_not_on_rma", {"{0} maternal death(s) notified in the weekly report, none on the RMA", "{0} décès maternel(s) notifié(s) en hebdomadaire, aucun au RMA"}},
        {"perinatal_counts_gt_deaths", {"Perinatal reviewed {0} / notified {1} vs {2} deaths; verify", "Périnatals revus {0} / notifiés {1} pour {2} décès ; vérifier"}},
        {"rma_vs_idsr", {"RMA reports {0} maternal death(s), IDSR notified {1}", "RMA : {0} décès maternel(s), SIMR : {1} notifié(s)"}},
    };
    return table;
}

// Sentences shared by all X checks; {p} and {t} take the part and total labels of the check's
// EXTRA row, so sixteen checks need only four texts. For X1 with 12 and 10, x_gt reads "ANC1 <12
// wk 12 exceeds ANC1 10".
const std::vector<Entry>& EXTRA_MESSAGE() {
    // In x_part_missing the only figure, {0}, belongs to the total, as the part is blank: X12 with
    // 2 gives "maternal deaths 2 but causes left blank". These codes have no row in MESSAGE, so
    // they must go through extra_message with an X id; message would return the bare code.
    static const std::vector<Entry> table = {
        {"x_gt", {"{p} {0} exceeds {t} {1}", "{p} {0} dépasse {t} {1}"}},
        {"x_ne", {"{p} {0} differs from {t} {1}", "{p} {0} diffère de {t} {1}"}},
        {"x_part_missing", {"{t} {0} but {p} left blank", "{t} {0} mais {p} vide"}},
        {"x_not_on_rma", {"{0} notified weekly, none on the RMA", "{0} notifié(s) en hebdomadaire, aucun au RMA"}},
    };
    return table;
}

// Full recommendations by action key. They hold no placeholders and can be shown as picked,
// without fill. The keys are separate from those of MESSAGE even where they are spelled alike:
// anc4_gt_anc1, cs_gt_deliveries and complications_gt_deliveries exist in both tables with
// different texts, so a lookup must name the right table.
const std::vector<Entry>& ACTION() {
    // Limits appear here as plain words and are not computed from anything, so they have to be
    // kept in step with whatever selects the key. As worded, anc4_gap means strictly less than
    // half: 19 ANC4 for 40 ANC1 (47.5%) fits and 20 for 40 does not. cs_high includes its limit: 8
    // caesareans in 40 deliveries is exactly 20% and fits.
    static const std::vector<Entry> table = {
        {"missing_required", {"Required RH variables are blank. Verify the register and enter 0 where there was no event before validation.", "Des variables SR obligatoires sont vides. Vérifier le registre et saisir 0 en l'absence d'événement avant validation."}},
        {"anc4_gt_anc1", {"ANC4 is higher than ANC1, which is unusual for routine cohort flow. Recheck ANC register tallying and DHIS2 entry.", "La CPN4 dépasse la CPN1, ce qui est inhabituel pour une cohorte. Revérifier le pointage du registre CPN et la saisie DHIS2."}},
        {"anc4_gap", {"ANC4 is less than 50% of ANC1. Review continuity of ANC follow-up, appointment system and possible data entry errors.", "La CPN4 est inférieure à 50 % de la CPN1. Revoir la continuité du suivi CPN, le système de rendez-vous et d'éventuelles erreurs de saisie."}},
        {"delivery_no_pnc", {"Facility deliveries were reported but no PNC 6–10 days was reported. Verify PNC register completion and strengthen postnatal appointment tracking.", "Des accouchements sont rapportés sans CPoN J6–J10. Vérifier le remplissage du registre CPoN et renforcer le suivi des rendez-vous postnatals."}},
        {"cs_gt_deliveries", {"Caesarean sections exceed reported facility deliveries. Reconcile theatre, maternity and monthly report figures.", "Les césariennes dépassent les accouchements rapportés. Rapprocher les chiffres du bloc, de la maternité et du rapport mensuel."}},
        {"fp_counsel_lt_new", {"FP new acceptors exceed clients counselled. Verify FP counselling register and method uptake tally.", "Les nouvelles acceptrices PF dépassent les clientes conseillées. Vérifier le registre de counseling PF et le pointage des méthodes."}},
        {"fp_sum_mismatch", {"New acceptors exceed the methods recorded. Record the method given to every new acceptor in the method tally.", "Les nouvelles acceptrices dépassent les méthodes enregistrées. Enregistrer la méthode de chaque nouvelle acceptrice dans le pointage."}},
        {"llin_mismatch", {"LLIN distributed differs from ANC1. Recheck ANC register, LLIN tally sheet and DHIS2 entry.", "Les MILDA distribuées diffèrent de la CPN1. Revérifier le registre CPN, la fiche de pointage MILDA et la saisie DHIS2."}},
        {"amtsl_mismatch", {"AMTSL is greater than deliveries or missing where deliveries were reported. Reconcile maternity register and AMTSL tally.", "La GATPA dépasse les accouchements ou manque alors que des accouchements sont rapportés. Rapprocher le registre de maternité et le pointage GATPA."}},
        {"pnc48_issue", {"Delivery was reported but the mother–newborn <48h proxy is missing or incoherent. Verify immediate postnatal counselling/follow-up documentation.", "Accouchement rapporté mais l'indicateur mère–nouveau-né <48 h manque ou est incohérent. Vérifier la documentation du counseling postnatal immédiat."}},
        {"cs_high", {"Caesarean rate is ≥20%. Review clinical indications, referral pattern and data entry accuracy.", "Le taux de césarienne est ≥ 20 %. Revoir les indications cliniques, les références et l'exactitude de la saisie."}},
        {"complications_gt_deliveries", {"Obstetric complications exceed deliveries. Verify whether non-delivering women (abortion, ectopic) are included and reconcile registers.", "Les complications obstétricales dépassent les accouchements. Vérifier si des femmes n'ayant pas accouché (avortement, GEU) sont incluses et rapprocher les registres."}},
        {"zero_only", {"Zero-only report: verify whether this reflects true zero events, service not offered, or incomplete reporting.", "Rapport uniquement à zéro : vérifier s'il s'agit d'une absence réelle d'événements, d'un service non offert ou d'un rapport incomplet."}},
        {"no_data", {"No RH data reported: confirm the RMA report was submitted and entered in DHIS2.", "Aucune donnée SR : confirmer que le RMA a été transmis et saisi dans DHIS2."}},
        {"rh_form_missing", {"RMA II, the form of every RH line, was not submitted while the month's other RMA forms were. Obtain the report and enter it in DHIS2; its lines are not zeros.", "Le RMA II, formulaire de toutes les lignes SR, n'a pas été transmis alors que les autres RMA du mois l'ont été. Obtenir le rapport et le saisir dans DHIS2 ; ses lignes ne sont pas des zéros."}},
        {"form_missing", {"An RMA form was not submitted while the month's other RMA forms were. Obtain the report and enter it in DHIS2.", "Un formulaire RMA n'a pas été transmis alors que les autres RMA du mois l'ont été. Obtenir le rapport et le saisir dans DHIS2."}},
        {"not_reported_rate", {"Monthly RMA report not submitted / late. Follow up submission and timeliness with the facility in-charge.", "RMA non transmis ou en retard. Suivre la transmission et la promptitude avec le responsable de la formation."}},
        {"outlier", {"Value is far from the facility's usual level. Verify against the source register before validation.", "Valeur très éloignée du niveau habituel de la formation. Vérifier dans le registre source avant validation."}},
        {"births_vs_deliveries", {"Births (live + stillbirths) do not match deliveries. Reconcile the delivery register with birth outcomes.", "Les naissances (vivantes + mort-nés) ne correspondent pas aux accouchements. Rapprocher le registre d'accouchement des issues."}},
        {"nnd_gt_lb", {"Early neonatal deaths exceed live births. Verify the neonatal register and DHIS2 entry.", "Les décès néonatals précoces dépassent les naissances vivantes. Vérifier le registre néonatal et la saisie DHIS2."}},
        {"mpdsr_counts", {"Deaths reviewed/notified exceed deaths reported. Reconcile the MPDSR register with the RMA and the weekly report.", "Les décès revus/notifiés dépassent les décès rapportés. Rapprocher le registre SDMPR du RMA et du rapport hebdomadaire."}},
        {"rma_vs_idsr", {"RMA and IDSR maternal death counts differ. Reconcile weekly notifications with the monthly report.", "Les décès maternels du RMA et du SIMR diffèrent. Rapprocher les notifications hebdomadaires du rapport mensuel."}},
        {"maternal_death", {"Maternal death reported. Confirm 24h notification, conduct the facility MPDSR review within 7 days and follow up the response actions.", "Décès maternel rapporté. Confirmer la notification sous 24 h, conduire la revue SDMPR de la formation sous 7 jours et suivre les actions de riposte."}},
        {"md_not_notified", {"Maternal death not (fully) notified in the weekly report. Notify the district MPDSR focal point immediately.", "Décès maternel non (entièrement) notifié dans le rapport hebdomadaire. Notifier immédiatement le point focal SDMPR du district."}},
        {"md_not_reviewed", {"Maternal death not (fully) reviewed. Convene the facility MPDSR committee and send the review report to the district.", "Décès maternel non (entièrement) revu. Réunir le comité SDMPR de la formation et transmettre le rapport de revue au district."}},
        {"perinatal_not_reviewed", {"Perinatal deaths not reviewed. Schedule perinatal death reviews and document response actions.", "Décès périnatals non revus. Programmer les revues des décès périnatals et documenter les actions de riposte."}},
        {"perinatal_not_notified", {"Perinatal deaths on the RMA not all notified in the weekly report. Reconcile the weekly notifications with the maternity register.", "Les décès périnatals du RMA ne sont pas tous notifiés dans le rapport hebdomadaire. Rapprocher les notifications du registre de maternité."}},
        {"silent_deaths", {"No death or stillbirth reported for ≥6 months despite deliveries. Verify the maternity and neonatal registers for unreported deaths.", "Aucun décès ni mort-né rapporté depuis ≥ 6 mois malgré des accouchements. Vérifier les registres de maternité et néonatal pour des décès non rapportés."}},
        {"good", {"No major issue: data are coherent for the reviewed variables. Maintain register verification before monthly submission.", "Pas de problème majeur : données cohérentes pour les variables revues. Maintenir la vérification des registres avant la transmission mensuelle."}},
        {"extra_check", {"Two register lines that must agree do not. Check both against the source register and correct DHIS2.", "Deux lignes du registre qui doivent concorder diffèrent. Vérifier les deux dans le registre source et corriger DHIS2."}},
    };
    return table;
}

// Brief forms for a subset of the ACTION keys; each key here also exists there. The reverse
// doesn't hold: cs_high and maternal_death, for example, have no brief form, so a lookup must be
// ready for null from find and choose another text.
const std::vector<Entry>& SHORT_ACTION() {
    static const std::vector<Entry> table = {
        {"no_data", {"Confirm the RMA was submitted and entered", "Confirmer la transmission et la saisie du RMA"}},
        {"zero_only", {"Confirm services were offered; correct the entry", "Confirmer l'offre de services ; corriger la saisie"}},
        {"rh_form_missing", {"Obtain the RMA II report and enter it in DHIS2", "Obtenir le RMA II et le saisir dans DHIS2"}},
        {"form_missing", {"Obtain the report and enter it in DHIS2", "Obtenir le rapport et le saisir dans DHIS2"}},
        {"not_reported_rate", {"Follow up submission with the in-charge", "Suivre la transmission avec le responsable"}},
        {"md_not_notified", {"Notify the district MPDSR focal point now", "Notifier sans délai le point focal SDMPR"}},
        {"md_not_reviewed", {"Hold the facility MPDSR review within 7 days", "Tenir la revue SDMPR sous 7 jours"}},
        {"missing_required", {"Fill the blanks; enter 0 where there was no event", "Compléter ; saisir 0 en l'absence d'événement"}},
        {"outlier", {"Check the value against the register", "Vérifier la valeur dans le registre"}},
        {"silent_deaths", {"Check registers for unrecorded deaths", "Rechercher des décès non enregistrés"}},
        {"good", {"Maintain register verification before monthly submission", "Maintenir la vérification du registre avant la transmission mensuelle"}},
        {"extra_check", {"Check both lines against the register", "Vérifier les deux lignes dans le registre"}},
    };
    return table;
}

namespace {

// The scored rows, then the cross-check rows from EXTRA.
std::vector<Entry> completed(const std::vector<Entry>& scored, Pair ExtraRow::*member) {
    // Starts from a copy, since the scored table is a shared constant, and keeps its rows in
    // front. The result is therefore ordered C1 to C9, M1 to M6, X1 to X16. Should an id ever
    // appear in both sources, find would return the scored row because it stops at the first
    // match.
    std::vector<Entry> out = scored;
    // The member pointer chooses which text of the row is taken, so one function serves titles,
    // rules and fixes. Calling EXTRA() here builds that table if nothing has used it yet.
    for (const auto& [id, row] : EXTRA()) out.emplace_back(id, row.*member);
    return out;
}

}  // namespace

// Titles of all 31 checks: the 15 scored ones followed by the 16 from EXTRA.
const std::vector<Entry>& CHECK_TITLE() {
    // The join runs once, on the first call. Later calls return the same vector, so pointers that
    // find gives into it stay valid.
    static const std::vector<Entry> table = completed(scored_titles(), &ExtraRow::title);
    return table;
}
// Joined like CHECK_TITLE, with the same ids in the same order. To change the rule text of an X
// check, edit its EXTRA row; for a C or M check, edit scored_rules.
const std::vector<Entry>& CHECK_RULE() {
    static const std::vector<Entry> table = completed(scored_rules(), &ExtraRow::rule);
    return table;
}
// Joined like CHECK_TITLE. The fix is the short step for one check, whereas ACTION holds the
// longer recommendations under keys of their own, not under check ids.
const std::vector<Entry>& CHECK_FIX() {
    static const std::vector<Entry> table = completed(scored_fixes(), &ExtraRow::fix);
    return table;
}

// Looks a key up by walking the table from the front, which suits tables of a few dozen rows and
// leaves them free to keep a meaningful order. The match is exact, including case. The result
// points into the table passed in, so that table must outlive the pointer; the tables returned by
// reference in this namespace do, but a temporary vector would not.
const Pair* find(const std::vector<Entry>& table, std::string_view key) {
    for (const auto& [k, v] : table) {
        // The binding refers to the stored row, not to a copy, because the loop takes it by const
        // reference. With a plain auto this would return the address of a local that is gone after
        // the call.
        if (k == key) return &v;
    }
    // Null is an ordinary answer, not an error: the label functions use it to fall back on another
    // table or on the name itself. Callers must test it before dereferencing.
    return nullptr;
}

// The one place where a language is chosen for these texts. Both wordings are handed to T on each
// call and nothing is cached here, so the tables can be built once and hold both languages side by
// side.
std::string pick(const Pair& pair) { return core::i18n::T(pair.en, pair.fr); }

namespace {

// Finds the EXTRA row of an X check. Null for any other id, including C1 to M6, and that is how
// extra_message and pair_labels tell the two families apart.
const ExtraRow* extra_row(std::string_view cid) {
    for (const auto& [id, row] : EXTRA()) {
        if (id == cid) return &row;
    }
    return nullptr;
}

// Fills {n}, {n:+d}, {p} and {t}; none when a placeholder names a figure
// that is not there or a brace opens or closes no placeholder.
std::optional<std::string> fill(std::string_view tmpl, std::span<const long long> args,
                                const std::optional<std::pair<std::string, std::string>>& labels) {
    // The result is written to a separate string and never scanned again, so a brace inside an
    // inserted label wouldn't be taken for a placeholder. Copying byte by byte keeps accented
    // letters whole, because in UTF-8 no byte of a multi-byte character equals a brace.
    std::string out;
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        char c = tmpl[i];
        // A closing brace met here has no opening one, since the jump below steps over the brace
        // that ends a placeholder. There is no escape for a literal brace, so a text that needs
        // one can't go through this function.
        if (c == '}') return std::nullopt;
        if (c != '{') {
            out += c;
            continue;
        }
        // Takes the nearest closing brace. With a doubled opening such as "{ {0}" the field
        // becomes " {0", which fails the digit test further down, so nested braces are refused as
        // well.
        std::size_t close = tmpl.find('}', i);
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view field = tmpl.substr(i + 1, close - i - 1);
        // Moves to the closing brace; the loop's own increment then steps past it. This must come
        // before the branches below, which continue the loop and would otherwise read the field
        // again as plain text.
        i = close;
        // Label places count only when labels were given. Without them "p" and "t" fall through to
        // the digit test and the whole fill fails, rather than leaving a gap in the sentence.
        if (labels && field == "p") {
            out += labels->first;
            continue;
        }
        if (labels && field == "t") {
            out += labels->second;
            continue;
        }
        bool sign = false;
        // Asking for more than three characters means at least one must stand before ":+d". "2:+d"
        // becomes field "2" with a sign, while a bare ":+d" is left as it is and refused by the
        // digit test.
        if (field.size() > 3 && field.substr(field.size() - 3) == ":+d") {
            sign = true;
            field.remove_suffix(3);
        }
        // An empty "{}" is refused too, as places are numbered explicitly. After this test stoul
        // gets nothing but digits, so it can't fail for want of a number.
        if (field.empty() || field.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
        std::size_t n = std::stoul(std::string(field));
        // A place beyond the last figure fails the whole fill: {2} needs at least three arguments.
        // Surplus arguments are ignored, so a caller may pass more figures than a text uses.
        if (n >= args.size()) return std::nullopt;
        // Zero counts as positive and is written "+0". A negative figure gets no extra sign, as
        // to_string already writes its minus: 2 gives "+2" and -3 gives "-3".
        if (sign && args[n] >= 0) out += '+';
        out += std::to_string(args[n]);
    }
    return out;
}

}  // namespace

// Turns a finding code into a sentence in the chosen language, and answers with some text for each
// kind of miss instead of an error. The steps are find in MESSAGE, pick the language, then fill
// the figures in the order the row expects.
std::string message(std::optional<std::string_view> code, std::span<const long long> args) {
    // No code, or an empty one, means there is nothing to say, which is different from an unknown
    // code.
    if (!code || code->empty()) return "";
    const Pair* pair = find(MESSAGE(), *code);
    // An unknown code is shown as it stands, so a code added without a MESSAGE row appears in the
    // output under its own name instead of vanishing.
    if (pair == nullptr) return std::string(*code);
    std::string tmpl = pick(*pair);
    // If fill refuses, the template itself is returned with its braces visible, so the sentence
    // still shows what was found even though its figures are lacking.
    return fill(tmpl, args, std::nullopt).value_or(tmpl);
}

// Lets callers write the figures in braces, as in message("births_lt_deliveries", {8, 10}), which
// gives "Births (8) fewer than deliveries (10)". The span borrows the list's array, which lives
// until the call ends; that is enough because the result is a string of its own.
std::string message(std::optional<std::string_view> code, std::initializer_list<long long> args) {
    return message(code, std::span<const long long>(args.begin(), args.size()));
}

// Wording for an X check, with its own labels put into the shared sentence. It can be called for
// any check id, since whatever doesn't belong to the X family is passed on to message.
std::string extra_message(std::string_view cid, std::optional<std::string_view> code, std::span<const long long> args) {
    const ExtraRow* row = extra_row(cid);
    // The code is tested before it is dereferenced; a missing one gives a null pair and ends as an
    // empty string through message.
    const Pair* pair = code ? find(EXTRA_MESSAGE(), *code) : nullptr;
    // Both parts are needed: an EXTRA row for the labels and an EXTRA_MESSAGE row for the
    // sentence. An X check may therefore use a general code: X5 with "missing" finds no shared
    // sentence and gets "Input missing" from MESSAGE. A scored id such as C1 has no labels and
    // goes the same way.
    if (row == nullptr || pair == nullptr) return message(code, args);
    std::string tmpl = pick(*pair);
    // Sentence and labels are picked within the same call, so they come out in the same language.
    // As in message, a failed fill returns the raw template, here with {p} and {t} still in it.
    return fill(tmpl, args, std::make_pair(pick(row->part), pick(row->total))).value_or(tmpl);
}

// The braced-list form of the function above, with the same borrowing of the list for the length
// of the call.
std::string extra_message(std::string_view cid, std::optional<std::string_view> code,
                          std::initializer_list<long long> args) {
    return extra_message(cid, code, std::span<const long long>(args.begin(), args.size()));
}

// Gives the part and total labels of an X check in that order, already in the chosen language. X5
// gives "HepB positive" and "screened".
std::optional<std::pair<std::string, std::string>> pair_labels(std::string_view cid) {
    const ExtraRow* row = extra_row(cid);
    // C and M checks have no such labels and give no value; for them the line names in CHECK_PAIR
    // can be turned into labels with short_label or long_label.
    if (row == nullptr) return std::nullopt;
    return std::make_pair(pick(row->part), pick(row->total));
}

// Returns the SHORT label, or the name itself when there is none, so a line without a label is
// still identifiable. It is also the fallback of grid and long_label, so a change here shows in
// both.
std::string short_label(std::string_view name) {
    const Pair* entry = find(SHORT(), name);
    return entry ? pick(*entry) : std::string(name);
}

// Label for a very narrow space. A GRID row is used first; otherwise the short label is squeezed
// and cut: DELIVERIES_COMMUNITY has the short label "Comm. deliv.", which becomes "Commdeliv" and
// then "Comm".
std::string grid(std::string_view name) {
    // Returned before the cut, so rows longer than four characters, such as "IPTp4+", stay whole.
    if (const Pair* entry = find(GRID(), name)) return pick(*entry);
    std::string text;
    // Spaces and dots are dropped before the cut so that the four places go to letters and digits.
    // In French "DM comm." becomes "DMcomm" and then "DMco"; cut first, it would keep the space
    // and lose a letter.
    for (char c : short_label(name)) {
        if (c != ' ' && c != '.') text += c;
    }
    // Covers a label made up of nothing but spaces and dots, which would leave the heading blank.
    // An empty name still gives an empty result.
    if (text.empty()) text = std::string(name);
    // The cut is made on code points, not bytes, because the French labels have accented letters
    // that take two bytes in UTF-8. "périnatals" keeps "péri", which is five bytes; a cut at four
    // bytes would lose the "i", and in other words could split a letter in two.
    std::u32string cps = base::to_u32(text);
    // The size test matters: resize on a shorter text would lengthen it with null characters
    // instead of leaving it alone.
    if (cps.size() > 4) cps.resize(4);
    return base::to_utf8(cps);
}

// Falls back in two steps, from LONG to SHORT and then to the name itself, so it gives some text
// for any line. LIVE_BIRTHS gives "Live births", while IPT1, which has no long form, gives
// "IPTp1".
std::string long_label(std::string_view name) {
    const Pair* entry = find(LONG(), name);
    return entry ? pick(*entry) : short_label(name);
}

// Shortens the English facility types inside a name and leaves the rest of it: "Sample Integrated
// Health Centre" becomes "Sample IHC" and "Sample Health Center" becomes "Sample HC". Both
// spellings are accepted. "Health Centres" is left as it is, since the final "s" is a word
// character.
std::string facility(std::string_view name) {
    // Whole words only: no letter, digit or underscore on either side.
    static const base::Regex integrated(R"((?<!\w)Integrated Health Cent(?:re|er)(?!\w))");
    // Both patterns are static so that they are compiled on the first call and reused, as
    // compiling a pattern costs far more than applying it to a short name.
    static const base::Regex centre(R"((?<!\w)Health Cent(?:re|er)(?!\w))");
    // The longer phrase must be replaced first. The other way round, "Integrated Health Centre"
    // would turn into "Integrated HC", and the longer pattern would no longer find anything. The
    // inserted "IHC" holds nothing that the second pattern matches, so it passes through
    // unchanged.
    return centre.sub("HC", integrated.sub("IHC", name));
}

}  // namespace corvane::products::rh::texts
