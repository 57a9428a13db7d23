// The data-quality checks' rows: implausible counts (the 15 largest, the
// facilities named), antigen coverage above 120%, more third than first
// pentavalent doses and more positive than done malaria tests at their
// floors and bounds, the order of the checks and the French run.
#include <gtest/gtest.h>

#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/sections/maternal_fixture.hpp"

namespace i18n = corvane::legacy::halvern::i18n;
using namespace corvane::testing::maternal;
using corvane::testing::document;
using corvane::testing::entry;
using corvane::testing::Json;
using corvane::testing::nb;
using Alert = corvane::legacy::halvern::report::QualityAlert;

namespace {

// The tests pass these full element names to the checks, code prefix and accents included. A
// changed character would stop an element being recognised, and the tests that expect no row would
// then pass for the wrong reason.
const std::string PENTA1 = "RMA2024_4.2_34.Nombre d'enfants vaccinés (Penta 1)";
const std::string PENTA3 = "RMA2024_4.2_36.Nombre d'enfants vaccinés (Penta 3)";
const std::string BCG = "RMA2024_4.2_23.Nombre d'enfants ayant reçu le vaccin BCG (BCG)";
const std::string RDT_DONE = "VURU_2026_4.17.Nombre total de TDR réalisés";
const std::string POS_PF = "VURU_2026_4.14.TDR positifs (Plasmodium falciparum seulement)";
const std::string POS_MIXED = "VURU_2026_4.15.TDR positifs (Plasmodium falciparum et autres espèces)";
const std::string BIRTHS = "Population_LiveBirths (Naissance vivante)";
const std::string INFANTS = "Population_0-11 mois";

// Compared as whole strings against the issue of each alert, so rewording a message in the report
// must be matched here.
const std::string IMPLAUSIBLE = "Implausibly large count (date/number keyed in the value field)";
const std::string COVERAGE = "Antigen coverage over 120% (target under-estimated or over-reporting)";
const std::string DROPOUT = "Negative Penta1→Penta3 dropout (more 3rd than 1st doses)";
const std::string POSITIVITY = "Malaria positivity over 100% (positives exceed tests done)";

class HalvernQualityAlerts : public corvane::testing::EnglishAfterEach {
protected:
    // With the default empty dpop there is no target population, so coverage stays silent and a
    // test can look at the other checks alone.
    static std::vector<Alert> run(const std::vector<Json>& rows, const Json& dpop = Json::object(), int months = 1) {
        return report::data_quality_alerts(document("District Dunor", rows), dpop, months);
    }
};

}  // namespace

TEST_F(HalvernQualityAlerts, NoFindingNoRow) {
    EXPECT_TRUE(run({}).empty());
    // Near misses for three checks: 1200 infants a year make a target of 100 a month, so coverage
    // is 100% and 90%, the dropout is positive, and 50 tests have no positives against them.
    EXPECT_TRUE(run({row(PENTA1, {{ALPHA, 100}}), row(PENTA3, {{ALPHA, 90}}), row(RDT_DONE, {{ALPHA, 50}})},
                    bands({{INFANTS, 1200}}))
                    .empty());
}

TEST_F(HalvernQualityAlerts, ImplausibleCountsTheFifteenLargestWithTwoFacilities) {
    std::vector<Json> rows;
    // Twenty entries of a million and more; two share a total.
    for (int i = 0; i < 20; ++i) {
        const double total = 1000000.0 + 1000.0 * (i == 19 ? 18 : i);
        rows.push_back(entry("RMA2026_2.1_" + std::to_string(i + 10) + ".Ligne numéro " + std::to_string(i),
                             "default", total, {{ALPHA, total - 2}, {BETA, 1}, {GAMMA, 1}}));
    }
    // Finance lines and contact fields are not counts.
    rows.push_back(entry("RMA2026_8.4.1_1.Consultations", "default", 9e9, {{ALPHA, 9e9}}));
    // Both amounts exceed 1,018,000, so if either were let through it would take the first row and
    // break the checks below.
    rows.push_back(entry("RMA2026_1.1_1.Téléphone du responsable", "default", 6e8, {{ALPHA, 6e8}}));
    const auto alerts = run(rows);
    ASSERT_EQ(alerts.size(), 15u);
    EXPECT_EQ(alerts[0], (Alert{IMPLAUSIBLE, "Ligne numéro 18 — CSI Alpha, CSI Beta", "1,018,000"}));
    EXPECT_EQ(alerts[1].where, "Ligne numéro 19 — CSI Alpha, CSI Beta");
    EXPECT_EQ(alerts[14].where, "Ligne numéro 5 — CSI Alpha, CSI Beta");
    for (const auto& a : alerts) EXPECT_EQ(a.issue, IMPLAUSIBLE);
}

TEST_F(HalvernQualityAlerts, ImplausibleCountOfOneFacilityOrNoneAndALongName) {
    const std::string long_name =
        "RMA2026_2.1_9.Nombre de quelque chose de très long qui dépasse largement la largeur";
    const auto alerts = run({entry(long_name, "default", 3000000, {{DELTA, 3000000}}),
                             entry("RMA2026_2.1_8.Autre ligne", "default", 2000000, {})});
    ASSERT_EQ(alerts.size(), 2u);
    // Left French by the word rules: the DHIS2 name whole, never cut.
    EXPECT_EQ(alerts[0].where, "Nombre de quelque chose de très long qui dépasse largement la largeur — CMA Delta");
    // With no facility to name, the row is still written and the separator is left with nothing
    // after it.
    EXPECT_EQ(alerts[1].where, "Autre ligne — ");
    EXPECT_EQ(alerts[1].value, "2,000,000");
}

TEST_F(HalvernQualityAlerts, AntigenCoverageAboveOneHundredTwenty) {
    struct Case {
        const char* what;
        double bcg;
        Json dpop;
        int months;
        std::string value;  // empty: no row
    };
    // The band is a yearly figure: 12000 births over one month give a target of 1000, so 1200
    // doses are exactly 120% and raise nothing. The limit is tested before rounding, so 120.4% is
    // reported though it prints as 120%. Over three months the target is 3000, and 3700 doses give
    // 123%.
    const Case cases[] = {
        {"exactly 120", 1200, bands({{BIRTHS, 12000}}), 1, ""},
        {"120.4 is written 120%", 1204, bands({{BIRTHS, 12000}}), 1, "120%"},
        {"a quarter's target", 3700, bands({{BIRTHS, 12000}}), 3, "123%"},
        {"no band", 5000, Json::object(), 1, ""},
        {"a band of 0", 5000, bands({{BIRTHS, 0}}), 1, ""},
        {"no month", 5000, bands({{BIRTHS, 12000}}), 0, ""},
    };
    for (const auto& c : cases) {
        const auto alerts = run({row(BCG, {{ALPHA, c.bcg}})}, c.dpop, c.months);
        if (c.value.empty()) {
            EXPECT_TRUE(alerts.empty()) << c.what;
        } else {
            // A fatal assertion, because the next line indexes the first alert; a failure here
            // also skips the remaining cases.
            ASSERT_EQ(alerts.size(), 1u) << c.what;
            EXPECT_EQ(alerts[0], (Alert{COVERAGE, "BCG", c.value})) << c.what;
        }
    }
}

TEST_F(HalvernQualityAlerts, PentavalentDosesAtTheirFloorAndBound) {
    // Parentheses are needed: with braces the string would hold two characters, not fifty.
    const std::string fifty(50, 'x');
    // Alpha, with 9 first doses, is under the floor of 10. Beta's (10 - 12) / 10 is -20%, which is
    // still tolerated, while Gamma's 13 gives -30%. Delta has no third doses and CSI Omega no
    // first doses, so neither gets a row.
    const auto alerts = run({row(PENTA1, {{ALPHA, 9}, {BETA, 10}, {GAMMA, 10}, {fifty, 20}, {DELTA, 10}}),
                             row(PENTA3, {{ALPHA, 30}, {BETA, 12}, {GAMMA, 13}, {fifty, 50}, {"CSI Omega", 99}})});
    // The fifty-character name is cut to 40, and the -150% row comes second, so rows are not
    // sorted by severity.
    const std::vector<Alert> expected{{DROPOUT, GAMMA, "-30%"}, {DROPOUT, std::string(40, 'x'), "-150%"}};
    EXPECT_EQ(alerts, expected);
}

TEST_F(HalvernQualityAlerts, MalariaTestsAtTheirFloorAndBound) {
    // Alpha has 19 tests, one below the floor of 20, and Beta's 20 of 20 is exactly 100%, not over
    // it. Gamma exceeds its tests only when both positive lines are added: 11 + 10 = 21 of 20, or
    // 105%. Delta shows that the mixed line alone is enough, with 50 of 40.
    const auto alerts = run({row(RDT_DONE, {{ALPHA, 19}, {BETA, 20}, {GAMMA, 20}, {DELTA, 40}}),
                             row(POS_PF, {{ALPHA, 40}, {BETA, 20}, {GAMMA, 11}, {"CSI Omega", 99}}),
                             row(POS_MIXED, {{GAMMA, 10}, {DELTA, 50}})});
    const std::vector<Alert> expected{{POSITIVITY, GAMMA, "105%"}, {POSITIVITY, DELTA, "125%"}};
    EXPECT_EQ(alerts, expected);
}

TEST_F(HalvernQualityAlerts, ChecksInOrderAndTheFrenchRun) {
    // The rows are given in a different order from the expected alerts, so the result has to
    // follow the order of the checks. Alpha sits exactly on both floors, 20 tests and 10 first
    // doses.
    const std::vector<Json> rows{
        row(RDT_DONE, {{ALPHA, 20}}),
        row(POS_PF, {{ALPHA, 30}}),
        row(PENTA1, {{ALPHA, 10}}),
        row(PENTA3, {{ALPHA, 25}}),
        entry("RMA2026_2.1_9.Autre ligne", "default", 2024011, {{BETA, 2024011}}),
    };
    // A target of 10 a month: Penta 1 at 100% is no finding, Penta 3 at 250% is.
    const Json dpop = bands({{INFANTS, 120}});
    for (const std::string lang : {"en", "fr"}) {
        // The language is set outside the call to run, and the loop ends with it on French.
        i18n::set_lang(lang);
        const auto alerts = run(rows, dpop);
        // Only the digit grouping of the large count changes with the language; issue texts, names
        // and percentages are expected to be the same in both runs.
        const std::vector<Alert> expected{
            {IMPLAUSIBLE, "Autre ligne — CSI Beta", lang == "fr" ? nb("2_024_011") : "2,024,011"},
            {COVERAGE, "Penta 3", "250%"},
            {DROPOUT, ALPHA, "-150%"},
            {POSITIVITY, ALPHA, "150%"},
        };
        EXPECT_EQ(alerts, expected) << lang;
    }
}
