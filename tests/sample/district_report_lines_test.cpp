// The one catalogue of both programs: every element-name pattern of the
// district report's maternal, newborn and immunisation sections finds a
// sample element that carries values, the renamed lines kept their UIDs,
// and the population bands are named as the report reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/csv.hpp"
#include "base/error.hpp"
#include "base/regex.hpp"
#include "core/dhis2/reference.hpp"
#include "legacy/halvern/toolkit/patterns.hpp"
#include "sample/catalogue.hpp"
#include "sample/exports.hpp"

namespace hv = corvane::legacy::halvern;
using corvane::base::Regex;
using namespace corvane::sample;

namespace {

// The names of the catalogue's elements that carry values.
std::vector<std::string> carried_names() {
    // Whether an element carries values is decided by its family, not by the element. Lines
    // without data are left out because a pattern that found nothing else would give the report no
    // figures.
    std::vector<std::string> out;
    for (const auto& e : catalogue().elements)
        if (!e.family->no_data) out.push_back(e.name);
    return out;
}

// Searches anywhere in the name, so the form code in front need not be part of a pattern. The
// names come back in catalogue order, which the exact comparisons further down rely on.
std::vector<std::string> found_by(const Regex& rx) {
    std::vector<std::string> out;
    for (const auto& name : carried_names())
        if (rx.search(name)) out.push_back(name);
    return out;
}

}  // namespace

TEST(SampleDistrictReportLines, EveryMaternalAndImmunisationPatternFindsAnElement) {
    // Holds addresses, not copies, of the patterns. This works because the functions return
    // references to objects that outlive the call. The text beside each one serves the failure
    // message alone.
    const std::vector<std::pair<const char*, const Regex*>> patterns = {
        {"ANC1", &hv::ANC1_RX()},
        {"ANC4", &hv::ANC4_RX()},
        {"ANC total", &hv::ANC_TOTAL_RX()},
        {"TD2", &hv::TD2_RX()},
        {"syphilis", &hv::SYPH_ANC_RX()},
        {"haemoglobin", &hv::HB_ANC_RX()},
        {"hepatitis B", &hv::HEPB_ANC_RX()},
        {"Penta 1", &hv::PENTA1_RX()},
        {"Penta 3", &hv::PENTA3_RX()},
        {"deliveries", &hv::DELIV_FAC_RX()},
        {"maternal deaths", &hv::MATDEATH_RX()},
        {"neonatal deaths 24h", &hv::NEODEATH24_RX()},
        {"stillbirths", &hv::STILLB_RX()},
        {"caesareans", &hv::CSEC_RX()},
        {"live births", &hv::LIVEB_FAC_RX()},
        {"birth declarations", &hv::CIVREG_RX()},
        {"death declarations", &hv::CIVREG_DEATH_RX()},
        {"mother PNC", &hv::PNC_MOTHER_RX()},
        {"vitamin A", &hv::VITA_PP_RX()},
        {"iron", &hv::IRON_PP_RX()},
        {"mother PNC week 6", &hv::PNC_MOTHER_W6_RX()},
        {"stay 48h", &hv::MOTHER_STAY48_RX()},
        {"EBF counselling", &hv::EBF_COUNSEL48_RX()},
        {"EBF start", &hv::EBF_INIT48_RX()},
        {"newborn PNC 48h", &hv::NB_PNC48_RX()},
        {"newborn PNC day 6-10", &hv::NB_PNC610_RX()},
        {"KMC", &hv::KMC_RX()},
        {"LBW", &hv::LBW_RX()},
        {"FP visits", &hv::FP_VISITS_RX()},
        {"FP new", &hv::FP_NEW_RX()},
        {"FP counselled", &hv::FP_COUNSEL_RX()},
        {"FP post partum", &hv::FP_PP_RX()},
        {"FP method", &hv::FP_METHOD_RX()},
        {"MR1", &hv::MR1_RX()},
        {"MR2", &hv::MR2_RX()},
        {"BCG", &hv::BCG_RX()},
        {"OPV1", &hv::OPV1_RX()},
        {"PCV1", &hv::PCV1_RX()},
        {"Penta admin", &hv::PENTA_ADMIN_RX()},
        {"PCV admin", &hv::PCV_ADMIN_RX()},
        {"RR admin", &hv::RR_ADMIN_RX()},
        {"fixed sessions", &hv::FIXED_SESS_RX()},
        {"outreach sessions", &hv::MOBILE_SESS_RX()},
        {"talks", &hv::TALKS_RX()},
        {"TB put on treatment", &hv::TB_TREAT_RX()},
    };
    // Asks for at least one line, not exactly one: some patterns gather several lines. A pattern
    // that must find a fixed number is tested for that separately, as the talks are below.
    for (const auto& [what, rx] : patterns) EXPECT_FALSE(found_by(*rx).empty()) << what;

    // Each antigen of the coverage table, and each vaccine stock line of the
    // wastage table under its consumed quantity.
    for (const auto& antigen : hv::ANTIGENS) {
        // The coverage table stores its patterns as text and leaves case to the caller, whereas
        // the wastage table below already holds compiled ones.
        const Regex rx(antigen.pat, Regex::IGNORECASE);
        EXPECT_FALSE(found_by(rx).empty()) << antigen.name;
    }
    for (const auto& w : hv::WASTAGE_ANTIGENS()) EXPECT_FALSE(found_by(w.stock_rx).empty()) << w.label_a;
    bool consumed = false;
    // One matching combo is enough. Once it is found, the || skips the search for the rest.
    for (const auto& c : catalogue().combos) consumed = consumed || hv::CONSUMED_CAT_RX().search(c.name);
    EXPECT_TRUE(consumed);
}

TEST(SampleDistrictReportLines, SessionsAndTalksAreToldApart) {
    // A talk line must not pass for a session line: the report takes the
    // one matching element of the largest total, and talks count the
    // people reached.
    for (const auto* rx : {&hv::FIXED_SESS_RX(), &hv::MOBILE_SESS_RX()}) {
        const auto names = found_by(*rx);
        // Must be fatal, because the next line reads names[0]. It also settles the choice by
        // largest total, since there is a single candidate.
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].find("Causeries"), std::string::npos) << names[0];
    }
    // Two talk lines are expected, so a third one added to the catalogue, or a pattern grown too
    // wide, shows here.
    EXPECT_EQ(found_by(hv::TALKS_RX()).size(), 2u);
    // Penta 1 of the coverage table: the routine line and the
    // vulnerable-population line, nothing else.
    EXPECT_EQ(found_by(Regex(R"(Penta 1\))", Regex::IGNORECASE)).size(), 2u);
}

TEST(SampleDistrictReportLines, RenamedLinesKeepTheirUids) {
    // UIDs the values are drawn from: a rename that lost one would move
    // every figure of the line.
    const std::map<std::string, std::string> kept = {
        {"RMA2024_4.1_1.Nombre de séance de vaccination en stratégie fixe", "RlTZBzyKdV0"},
        {"RMA2024_4.2_39.Nombre d'enfants vaccinés (PCV-13-3)", "CorS33kvJfF"},
        {"RMA2024_4.3_51.Nombre d'enfants ayant reçu la 2ème dose de vaccin contre la Rougeole-Rubéole (RR2)",
         "MgRmET0pztt"},
        {"RMA2026_4.5_65.Femmes enceintes ayant reçu la 2nde dose de Tétanos Diphterie (Td2)", "OdhPFm2bOjh"},
        {"RMA2026_5.8.3_15.Nombre de deces maternels enregistres dans la formation sanitaire", "jj6uK32WUTD"},
        {"RMA2026_3.1.4_4.Nombre de nouveau-nés ayant bénéficié d'au moins une consultation post natale dans les 48h",
         "F2Yydw4fazY"},
        {"Population_Femmes en Age de Procreer (FAP 15-49 ans)", "Nh5ELRG04pQ"},
    };
    // The lookup goes from name to UID through operator[], which gives an empty string for a name
    // no longer in the catalogue. The comparison then fails and prints the name that was lost.
    std::map<std::string, std::string> uid_of;
    for (const auto& e : catalogue().elements) uid_of[e.name] = e.uid;
    for (const auto& [name, uid] : kept) EXPECT_EQ(uid_of[name], uid) << name;
}

TEST(SampleDistrictReportLines, PopulationBandsUnderTheReportsNames) {
    // Collects what the population dataset holds, whether or not the family carries data. The five
    // names below must be among them, but other bands may exist beside them.
    std::vector<std::string> bands;
    for (const auto& e : catalogue().elements)
        if (e.family->dataset == "population") bands.push_back(e.name);
    for (const char* band : {"Population_Femmes enceintes attendues", "Population_Femmes en Age de Procreer (FAP 15-49 ans)",
                             "Population_LiveBirths (Naissance vivante)", "Population_0-11 mois",
                             "Population_enfants 12-23 mois"})
        EXPECT_NE(std::find(bands.begin(), bands.end(), band), bands.end()) << band;
}

TEST(SampleDistrictReportLines, HistoryMonthsCarryTheFiveFollowedLinesOnly) {
    // history_export takes the district as its position in DISTRICTS, so the name is first turned
    // into an index. The -1 stays if the name is not found, and the fatal check after the loop
    // keeps it from being used as one.
    int dunor = -1;
    const auto& districts = corvane::core::dhis2::reference::DISTRICTS;
    for (std::size_t i = 0; i < districts.size(); ++i)
        if (districts[i].name == "Dunor") dunor = static_cast<int>(i);
    ASSERT_GE(dunor, 0);
    // Export rows identify an element by UID, while the patterns work on names, so this map leads
    // back from one to the other.
    std::map<std::string, std::string> name_of;
    for (const auto& e : catalogue().elements) name_of[e.uid] = e.name;
    // Returns the month's total per element name, summed over all rows of the export, and checks
    // the text on the way. Being a lambda that returns a value, it can hold EXPECT checks but no
    // ASSERT, which needs a void function.
    auto totals = [&](int month) {
        const std::string text = history_export(dunor, month, 1);
        // A second call with the same arguments must give the same text byte for byte, so the
        // figures may not depend on the clock or on earlier calls.
        EXPECT_EQ(text, history_export(dunor, month, 1)) << month;
        EXPECT_TRUE(text.starts_with(std::string(DATA_VALUE_HEADER) + "\n"));
        std::map<std::string, double> out;
        for (const auto& row : corvane::base::read_csv(text)) {
            // The size test comes first because the later ones read up to column 10. The header
            // row is skipped by its first cell, rows with "true" in column 10 are left out, and an
            // empty value is dropped before std::stod, which throws on an empty string.
            if (row.size() < 11 || row[0] == "dataelement" || row[10] == "true" || row[5].empty()) continue;
            EXPECT_EQ(row[1], std::to_string(month));
            // An element seen for the first time starts at 0, so rows of 4 and 6 for the same
            // element give 10. at() throws for a UID that the catalogue does not have, which fails
            // the test instead of adding a nameless line.
            out[name_of.at(row[0])] += std::stod(row[5]);
        }
        return out;
    };
    const auto first = totals(HISTORY_FIRST_MONTH);
    const auto last = totals(HISTORY_LAST_MONTH);
    EXPECT_EQ(first.size(), 5u);
    EXPECT_EQ(last.size(), 5u);
    // Each of the five patterns must find one of the five names, no more and no fewer. The exact
    // count guards against a pattern that takes in a second followed line.
    for (const Regex* rx : {&hv::ANC4_RX(), &hv::BCG_RX(), &hv::PENTA3_RX(), &hv::MR1_RX(), &hv::TB_TREAT_RX()}) {
        std::size_t found = 0;
        for (const auto& [name, total] : first) found += rx->search(name) ? 1 : 0;
        EXPECT_EQ(found, 1u);
    }
    // Uptake rose over the years: more of every vaccine dose at the end.
    double doses_first = 0, doses_last = 0;
    // The prefix picks the vaccine doses out of the five lines, so antenatal and tuberculosis
    // figures cannot hide a fall in doses or stand in for a rise.
    for (const auto& [name, total] : first) doses_first += name.starts_with("RMA2024_4.2_") ? total : 0;
    for (const auto& [name, total] : last) doses_last += name.starts_with("RMA2024_4.2_") ? total : 0;
    EXPECT_LT(doses_first, doses_last);
    // Two kinds of refusal: 202501 is a real month that the history does not serve, and 202113 has
    // a month number of 13. Both must throw rather than return an empty export.
    EXPECT_THROW(history_export(dunor, 202501, 1), corvane::base::ValueError);
    EXPECT_THROW(history_export(dunor, 202113, 1), corvane::base::ValueError);
}

TEST(SampleDistrictReportLines, HivAndNcdPatternsFindExactlyTheirLines) {
    // Lists the complete result for each pattern, in catalogue order, so a missing line, an extra
    // one or a changed spelling all fail. Most patterns have one line; new diabetes cases have
    // two, one for each type.
    const std::vector<std::pair<const Regex*, std::vector<std::string>>> expected = {
        {&hv::HIV_TESTED_RX(), {"CNLS_5.2.1_1.Nombre de personnes testees dans le mois"}},
        {&hv::HIV_RESULTS_RX(), {"CNLS_5.2.1_2.Nombre de personnes ayant retiré leurs résultats"}},
        // Not the fourth line, which holds the same words after "parmi les ".
        {&hv::HIV_NEWPOS_RX(), {"CNLS_5.2.1_3.Nombre de personnes nouvellement testées positives"}},
        {&hv::HIV_NEWTREAT_RX(),
         {"CNLS_5.2.1_4.Nombre de personnes mise sous traitement parmi les personnes nouvellement testées positives"}},
        {&hv::HIV_ONART_RX(), {"CNLS_5.2.1_5.Nombre total de personnes mis sous TARV"}},
        {&hv::HIV_FILEACTIVE_RX(),
         {"CNLS_5.2.2_1.Nombre de PVVIH sous ARV ayant reçu le traitement du mois (file active)"}},
        {&hv::PMTCT_KNOWNPOS_RX(), {"CNLS_5.3_1.Nombre de FEC déjà connues VIH+ au moment de la CPN1"}},
        {&hv::PMTCT_INIT_RX(), {"CNLS_5.3_2.Nombre de FEC VIH+ qui ont initié la TARV sur site"}},
        {&hv::PMTCT_ALREADY_RX(), {"CNLS_5.3_3.Nombre de FEC VIH+ déjà sous TARV au moment de la CPN1"}},
        {&hv::PMTCT_DELIV_RX(), {"CNLS_5.3_4.Nombre de femmes VIH+ ayant accouché dans la formation"}},
        {&hv::PMTCT_BORN_RX(), {"CNLS_5.3_5.Nombre d'enfants nés de mères VIH+ dans la FOSA"}},
        {&hv::PMTCT_NVP_RX(), {"CNLS_5.3_6.Nombre d'enfants exposés ayant débuté l'ARV prophylactique (NVP)"}},
        {&hv::PMTCT_PCR_RX(), {"CNLS_5.3_7.Nombre d'enfants exposés dépistés par PCR entre 6 et 8 semaines"}},
        {&hv::DIAB_CONS_RX(), {"RMA2026_5.1_12.Cons_Diabete"}},
        {&hv::DIAB_NEW_RX(),
         {"RMA2026_5.10_1.Nouveaux cas de diabète de type 1", "RMA2026_5.10_2.Nouveaux cas de diabète de type 2"}},
        {&hv::DIAB_DEATH_RX(), {"RMA2026_5.10_3.Nombre de décès liés au diabète"}},
        {&hv::DIAB_SCREEN_RX(), {"RMA2026_5.10_4.Nombre de personnes dépistées de diabète lors des VAD"}},
        {&hv::HTA_SCREEN_RX(), {"RMA2026_5.10_5.Nombre de personnes dépistées de l'HTA lors des VAD"}},
        {&hv::NCD_TALKS_RX(), {"RMA2026_5.10_6.Nombre de causeries éducatives réalisées sur le diabète et l'HTA"}},
        {&hv::HTA_CONS_RX(), {"RMA2026_5.1_5.Cons_Maladies hypertensives"}},
    };
    // The first expected name labels the failure, so no list in the table may be empty.
    for (const auto& [rx, names] : expected) EXPECT_EQ(found_by(*rx), names) << names.front();
    // The PMTCT lines are no ANC1 line of the maternal sections.
    for (const auto& name : found_by(hv::ANC1_RX())) EXPECT_FALSE(name.starts_with("CNLS_")) << name;
}
