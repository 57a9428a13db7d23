// The one catalogue of both programs for the district report's tuberculosis
// and principal-causes sections: every TB pattern finds exactly its sample
// line, the morbidity causes carry the report's cause-table names (the
// renamed ones under their old UIDs), and the cohort report of the current
// year is not entered yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/regex.hpp"
#include "legacy/halvern/labels.hpp"
#include "legacy/halvern/toolkit/patterns.hpp"
#include "sample/catalogue.hpp"

namespace hv = corvane::legacy::halvern;
using corvane::base::Regex;
using namespace corvane::sample;

namespace {

// Leaves out families without data, so a pattern whose sole match carries no values counts as
// finding nothing. The names come in catalogue order.
std::vector<std::string> tb_causes_found_by(const Regex& rx) {
    std::vector<std::string> out;
    for (const auto& e : catalogue().elements)
        if (!e.family->no_data && rx.search(e.name)) out.push_back(e.name);
    return out;
}

}  // namespace

TEST(SampleTbAndCausesLines, EveryTuberculosisPatternFindsOneLine) {
    // Deaths from all causes have two patterns, one for each form, and each must find its own
    // line. A pattern wide enough to match both forms would fail the count of one.
    const std::vector<std::pair<const char*, const Regex*>> patterns = {
        {"screened", &hv::TB_SCREEN_RX()},     {"presumptive", &hv::TB_PRESUM_RX()},
        {"lab tested", &hv::TB_LABTEST_RX()},  {"tested positive", &hv::TB_TESTPOS_RX()},
        {"on treatment", &hv::TB_TREAT_RX()},  {"deaths", &hv::TB_DEATH_RX()},
        {"HIV tested", &hv::TB_HIVTEST_RX()},  {"HIV positive", &hv::TB_HIVPOS_RX()},
        {"on ARV", &hv::TB_HIVARV_RX()},       {"on cotrimoxazole", &hv::TB_CPT_RX()},
        {"rifampicin resistant", &hv::TB_RR_RX()}, {"child contacts", &hv::TB_CHILD_TPT_RX()},
        {"hypertensive deaths", &hv::HTADEATH_RX()}, {"heart-failure deaths", &hv::CARDIACDEATH_RX()},
        {"all-cause deaths, older form", &hv::TOTALDEATH_OLD_RX()},
        {"all-cause deaths, newer form", &hv::TOTALDEATH_NEW_RX()},
    };
    for (const auto& [what, rx] : patterns) EXPECT_EQ(tb_causes_found_by(*rx).size(), 1u) << what;
}

TEST(SampleTbAndCausesLines, MorbidityCausesUnderTheCauseTableNames) {
    // Groups the causes by the first part of the name: "RMA2026_5.1_12.Cons_Diabete" gives the
    // kind "Cons" from group 1 and the cause "Diabete" from group 2.
    std::map<std::string, std::vector<std::string>> by_kind;
    for (const auto& e : catalogue().elements) {
        if (e.family->no_data) continue;
        const auto m = hv::MORBIDITY_RX().match(e.name);
        if (!m) continue;
        const std::string cause = m->str(2);
        // The cause text is the key into the English names, so it must match the table letter for
        // letter; a different spelling in the catalogue would find no entry.
        EXPECT_TRUE(hv::labels::CAUSES_EN.contains(cause)) << e.name;
        by_kind[m->str(1)].push_back(cause);
    }
    // A kind without any line gives an empty list here, so the check fails with a size of 0.
    EXPECT_GE(by_kind["Cons"].size(), 10u);
    EXPECT_GE(by_kind["Hospi"].size(), 4u);
    EXPECT_GE(by_kind["Deces"].size(), 4u);
    // Diabetes also has lines of its own in section 5.10, and this makes sure that the
    // consultations are not entered twice as a cause.
    EXPECT_EQ(std::count(by_kind["Cons"].begin(), by_kind["Cons"].end(), "Diabete"), 1);
    // The diabetes consultations the NCD section reads are that one line.
    EXPECT_EQ(tb_causes_found_by(hv::DIAB_CONS_RX()), std::vector<std::string>{"RMA2026_5.1_12.Cons_Diabete"});

    const std::map<std::string, std::string> kept = {
        {"RMA2026_5.1_2.Cons_Affections aigues des voies respiratoires superieures", "NFQtMFw29J7"},
        {"RMA2026_5.1_3.Cons_Maladies diarrheiques", "fQgGA5UKDlo"},
        {"RMA2026_5.1_4.Cons_Affections aigues des voies respiratoires inferieures", "eYb2UIKhGCT"},
        {"RMA2026_5.1_7.Cons_Malnutrition", "EfnLAZxBBM0"},
        {"RMA2026_5.1_9.Hospi_Affections aigues des voies respiratoires inferieures", "SjYEhTkfw7U"},
    };
    std::map<std::string, std::string> uid_of;
    for (const auto& e : catalogue().elements) uid_of[e.name] = e.uid;
    // An element that lost its name reads as an empty UID and fails here, with the expected name
    // in the message.
    for (const auto& [name, uid] : kept) EXPECT_EQ(uid_of[name], uid) << name;
}

TEST(SampleTbAndCausesLines, CurrentYearsCohortReportNotEnteredYet) {
    for (const auto& fam : families()) {
        // Both conditions are needed to single out this report: the dataset alone may hold
        // families with other prefixes.
        if (fam.dataset != "pnlt_cohort" || fam.prefix != "PNLT_4.2_TB_R_") continue;
        // Adds the family's key to any failure below, since the two checks do not say which family
        // they were run on.
        SCOPED_TRACE(std::string(fam.key));
        // The same family must carry values in October 2025 and none in January 2026, so the
        // answer has to depend on the month and not on the family alone.
        EXPECT_TRUE(carried_in(fam, 202510));
        EXPECT_FALSE(carried_in(fam, 202601));
    }
}
