// The report's priority actions: every rule at its threshold and just past
// it, the exact value tested and the whole number written, one element per
// concept where the rule says so, the silent facilities of the profile, the
// order by urgency with the data-review meeting last, the French texts, and
// the months an action's counts lack named beside its figure.
#include <gtest/gtest.h>

#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/sections/maternal_fixture.hpp"

namespace i18n = corvane::legacy::halvern::i18n;
using namespace corvane::testing::maternal;
using corvane::testing::document;
using corvane::testing::Json;
using corvane::testing::nb;

namespace {

// The three Penta elements feed two rules: coverage compares third doses with the infant target,
// dropout compares them with first doses. Several cases therefore give only one of the elements,
// so that just one of the two rules can speak.
const std::string PENTA1 = "RMA2024_4.2_34.Nombre d'enfants vaccinés (Penta 1)";
const std::string PENTA3 = "RMA2024_4.2_36.Nombre d'enfants vaccinés (Penta 3)";
// A second element for the same third dose. With 500 in one form and 450 in the other, the
// coverage expected below is 50%, the larger of the two; their sum would be 95%, past the 90%
// target, and the rule would stay silent.
const std::string PENTA3_OLD = "RMA2024_4.2_99.Nombre d'enfants vaccinés (DTC-HepB-Hib 3)";
const std::string TPI3 = "VURU_1.3.Nombre de femmes enceintes ayant reçu la TPI 3 en CPN";
const std::string SEVCONF = "VURU_3.6.Nombre de cas d'hospitalisation pour paludisme grave confirmé";
// The simple cases come as two elements that are added, unlike the two Penta 3 ones: 40 severe
// with 30 by rapid test and 30 by microscopy is 40 of 100. With either element dropped the share
// would be 40 of 70, or 57%.
const std::string SIMPLE_RDT = "VURU_2026_3.4.Nombre de cas de paludisme simple avec TDR positif";
const std::string SIMPLE_MICRO = "VURU_2026_3.5.Nombre de cas de paludisme simple avec microscopie positive";
const std::string TB_TREAT = "RMA2026_5.6_1.Nombre de patients TB mis sous traitement";
const std::string TB_HIVTEST = "PNLT_2.3.Nombre de patients TB ayant effectué le test du VIH";
// Key of the population band that Penta 3 coverage is divided by. The band is a yearly number, so
// a run over three months compares the doses with 3/12 of it.
const std::string INFANTS = "Population_0-11 mois";

// The closing line of the list whatever else fires, and the whole list when no rule does. It is
// compared as a full string, so a change of wording in the report has to be made here and in the
// French texts spelled out in the tests.
const std::string MEETING =
    "Hold the monthly district data-review meeting and correct the data-quality issues flagged before the next "
    "reporting cycle.";

// Holds two static builders over the maternal fixture. Tests that need a document period or a
// trend call report::recommendations themselves, since run passes neither.
class HalvernRecommendations : public MaternalTree {
protected:
    // Runs the rules on a document made of the given rows. The defaults leave out every
    // denominator, reporting facility and profile entry, so a test switches on only the rules it
    // passes data for. Three months is the default, which turns a yearly band of 4,000 into a
    // target of 1,000. No trend is given, hence the figures expected from run carry no clause
    // about missing months.
    static report::Lines run(const std::vector<Json>& rows, const Json& dpop = Json::object(), int months = 3,
                             const std::vector<std::string>& facs = {}, const Json& profile = Json::object()) {
        return report::recommendations(document("District Dunor", rows), dpop, months, facs, profile);
    }
    // Builds a profile whose facilities are keys with empty objects as values; the names alone
    // decide who is expected to report. A test can add fields afterwards, as the closure test does
    // with a remark.
    static Json profile_of(const std::vector<std::string>& names) {
        Json p = Json::object();
        // Set before the loop so that an empty list of names still yields a facilities object and
        // not a profile without that key.
        p["facilities"] = Json::object();
        for (const auto& name : names) p["facilities"][name] = Json::object();
        return p;
    }
};

}  // namespace

// A line that belongs to no rule must not produce an action, and the list must still not be empty.
// Both languages are checked because the closing sentence is chosen by the language set at the
// time of the call.
TEST_F(HalvernRecommendations, NothingToGoOnLeavesTheMeetingAlone) {
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        const auto recs = run({row("RMA2026_9.9_1.Autre ligne", {{ALPHA, 5}})});
        // An assertion, not an expectation: the next line indexes the first element, which would
        // be undefined behaviour on an empty vector.
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_EQ(recs[0], lang == "fr" ? "Tenir la réunion mensuelle de revue des données du district et corriger "
                                          "les problèmes de qualité des données signalés avant le prochain cycle de "
                                          "rapportage."
                                        : MEETING);
    }
    // No denominators, no profile, no data at all.
    i18n::set_lang("en");
    // The profile passed here is a null Json, where run's default is an empty object; the rule on
    // silent facilities has to accept either and find nobody missing.
    EXPECT_EQ(run({}, Json::object(), 1, {}, Json()), report::Lines{MEETING});
}

TEST_F(HalvernRecommendations, ACoverageNoFacilityRecordedFiresNothing) {
    // Denominators for every band, but no line of ANC4, Penta 3 or IPT3:
    // those coverages are missing, not 0 %; a recorded 0 still fires.
    i18n::set_lang("en");
    // Both bands are present, so the silence checked next can't come from a missing denominator:
    // only the absent numerators explain it.
    const Json dpop = bands({{EXPECTED, 4000}, {INFANTS, 4000}});
    EXPECT_EQ(run({row("RMA2026_9.9_1.Autre ligne", {{ALPHA, 5}})}, dpop), report::Lines{MEETING});
    // A zero that was recorded is a figure: 0 of 1,000 is 0%, below the 60% threshold. ANC4 shares
    // the same band but has no line here, so two elements are expected, the IPT3 action and the
    // meeting.
    const auto recs = run({row(TPI3, {{ALPHA, 0}})}, dpop);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_NE(recs[0].find("IPT3 is only 0%"), std::string::npos) << recs[0];
}

// Each rule is tried exactly on its threshold, where it must be silent, and just past it, where it
// must fire. The cases also fix what is compared: the unrounded value decides, the rounded one is
// printed. That is why 49.6% fires and reads 50%, and a dropout of 10.1% fires and reads 10%.
TEST_F(HalvernRecommendations, EachRuleAtItsThresholdAndPastIt) {
    // One row of the table: the lines reported, the denominators, and the complete text of the
    // single action expected in front of the meeting.
    struct Case {
        const char* what;
        std::vector<Json> rows;
        Json dpop;
        std::string fired;  // empty: only the meeting
    };
    // A quarter: 4,000 expected pregnancies a year give a target of 1,000;
    // 4,000 infants a year one of 1,000.
    const Json pregnant = bands({{EXPECTED, 4000}});
    // 4,000 a year over three months is 1,000, so 900 doses sit exactly on the 90% target and 899
    // make 89.9%.
    const Json infants = bands({{INFANTS, 4000}});
    // For the rules that divide one reported count by another and need no population, and for
    // showing that a coverage rule is silent without its band.
    const Json none = Json::object();
    // The other rule of the pregnancy band kept silent.
    const Json ipt3_met = row(TPI3, {{BETA, 600}});
    // 500 of 1,000 is 50% and 600 of 1,000 is 60%: both companions lie on their own thresholds,
    // the lowest values that keep their rules quiet. Without them a pregnancy case would leave the
    // other coverage unrecorded and not show it as met.
    const Json anc4_met = row(ANC4, {{BETA, 500}});
    // Some traced rows. A band of 0 must give no coverage instead of a division by zero. Third
    // doses recorded as 0 give no dropout of 100%. With Beta at 20 and 25 the district has 1,020
    // first and 905 third doses, a dropout of 11.3% that would fire but for Beta's negative one.
    // Declarations of 72 for 110 births make 65%, yet Beta's 12 for 10 silences the rule.
    const Case cases[] = {
        {"ANC4 at 50", {row(ANC4, {{ALPHA, 500}}), ipt3_met}, pregnant, ""},
        {"ANC4 at 49.6 fires, written 50%", {row(ANC4, {{ALPHA, 496}}), ipt3_met}, pregnant,
         "Raise ANC4 coverage (currently 50%) by promoting early ANC1 booking and follow-up of pregnant women to the "
         "fourth visit."},
        {"ANC4 of a quarter: 300 of 1,000", {row(ANC4, {{ALPHA, 300}}), ipt3_met}, pregnant,
         "Raise ANC4 coverage (currently 30%) by promoting early ANC1 booking and follow-up of pregnant women to the "
         "fourth visit."},
        {"ANC4 without the band", {row(ANC4, {{ALPHA, 1}})}, none, ""},
        {"ANC4 with a band of 0", {row(ANC4, {{ALPHA, 1}})}, bands({{EXPECTED, 0}}), ""},
        {"Penta 3 at 90", {row(PENTA3, {{ALPHA, 900}})}, infants, ""},
        {"Penta 3 at 89.9", {row(PENTA3, {{ALPHA, 899}})}, infants,
         "Bring Penta 3 coverage (90%) to the ≥90% target through defaulter tracing and outreach in low-performing "
         "health areas."},
        {"Penta 3 of two forms: the larger element, not the sum",
         {row(PENTA3, {{ALPHA, 500}}), row(PENTA3_OLD, {{BETA, 450}})}, infants,
         "Bring Penta 3 coverage (50%) to the ≥90% target through defaulter tracing and outreach in low-performing "
         "health areas."},
        {"dropout of 10", {row(PENTA1, {{ALPHA, 100}}), row(PENTA3, {{ALPHA, 90}})}, none, ""},
        {"dropout above 10", {row(PENTA1, {{ALPHA, 1000}}), row(PENTA3, {{ALPHA, 899}})}, none,
         "Reduce the Penta1→Penta3 dropout (10%) with reminder and defaulter-tracking systems at facility level."},
        {"dropout without Penta 3", {row(PENTA1, {{ALPHA, 100}}), row(PENTA3, {{ALPHA, 0}})}, none, ""},
        {"negative dropout", {row(PENTA1, {{ALPHA, 80}}), row(PENTA3, {{ALPHA, 100}})}, none, ""},
        // Beta's third doses past its first ones make the district's
        // dropout (11.3%) one to validate.
        {"dropout above 10 over a facility below zero",
         {row(PENTA1, {{ALPHA, 1000}, {BETA, 20}}), row(PENTA3, {{ALPHA, 880}, {BETA, 25}})}, none, ""},
        {"IPT3 at 60", {row(TPI3, {{ALPHA, 600}}), anc4_met}, pregnant, ""},
        {"IPT3 recorded as 0 with the band: 0%", {row(TPI3, {{ALPHA, 0}}), anc4_met}, pregnant,
         "Strengthen malaria prevention in pregnancy — IPT3 is only 0% of expected pregnant women."},
        {"IPT3 absent: no coverage, no action", {anc4_met}, pregnant, ""},
        {"severe share of 30", {row(SEVCONF, {{ALPHA, 30}}), row(SIMPLE_RDT, {{ALPHA, 70}})}, none, ""},
        {"severe share of 40, every element added",
         {row(SEVCONF, {{ALPHA, 40}}), row(SIMPLE_RDT, {{ALPHA, 30}}), row(SIMPLE_MICRO, {{BETA, 30}})}, none,
         "Address the high share of severe malaria (40% of confirmed cases) with earlier diagnosis, prompt referral "
         "and community awareness."},
        {"declaration at 80", {row(LIVEB, {{ALPHA, 100}}), row(CIV, {{ALPHA, 80}})}, none, ""},
        {"declaration below 80", {row(LIVEB, {{ALPHA, 100}}), row(CIV, {{ALPHA, 79}})}, none,
         "Systematise birth declaration at maternities — only 79% of facility live births are declared to the civil "
         "registry."},
        {"declaration without live births", {row(CIV, {{ALPHA, 5}})}, none, ""},
        // A facility that declared more births than it recorded makes the
        // district's share a figure to validate: nothing is drawn from it.
        {"declaration below 80 counting a facility above its births",
         {row(LIVEB, {{ALPHA, 100}, {BETA, 10}}), row(CIV, {{ALPHA, 60}, {BETA, 12}})}, none, ""},
        {"TB HIV testing at 90", {row(TB_TREAT, {{ALPHA, 10}}), row(TB_HIVTEST, {{ALPHA, 9}})}, none, ""},
        {"TB HIV testing below 90", {row(TB_TREAT, {{ALPHA, 10}}), row(TB_HIVTEST, {{ALPHA, 8}})}, none,
         "Enforce systematic HIV testing of TB patients (currently 80%, below the 90% target)."},
        {"kangaroo care at 50", {row(LBW, {{ALPHA, 10}}), row(KMC, {{ALPHA, 5}})}, none, ""},
        {"kangaroo care below 50", {row(LBW, {{ALPHA, 10}}), row(KMC, {{ALPHA, 4}})}, none,
         "Promote Kangaroo Mother Care — only 40% of low-birth-weight newborns benefit from it."},
    };
    for (const auto& c : cases) {
        const auto recs = run(c.rows, c.dpop);
        // Must stop the case here when the list is empty, because back() and front() are called on
        // it below.
        ASSERT_FALSE(recs.empty()) << c.what;
        EXPECT_EQ(recs.back(), MEETING) << c.what;
        if (c.fired.empty()) {
            // The first line is printed on failure: when a rule fires against expectation, it
            // shows which one.
            EXPECT_EQ(recs.size(), 1u) << c.what << ": " << recs.front();
        } else {
            ASSERT_EQ(recs.size(), 2u) << c.what;
            // The full text is compared, so the printed percentage is checked together with the
            // decision to fire.
            EXPECT_EQ(recs[0], c.fired) << c.what;
        }
    }
}

// The silent facilities are found by name, not by subtracting two counts. The profile lists five
// and four reported, which would leave one; but Omega isn't among the five, so only three of them
// are accounted for and two remain.
TEST_F(HalvernRecommendations, SilentFacilitiesAreTheProfilesWithoutAnyValue) {
    // Gamma sent a zero: it reports. Delta and Epsilon sent nothing. Omega
    // is not in the profile.
    const auto recs = run({}, Json::object(), 3, {ALPHA, BETA, GAMMA, "CSI Omega"},
                          profile_of({ALPHA, BETA, GAMMA, DELTA, "CSI Epsilon"}));
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0], "Verify the status of 2 non-reporting facilities and restore their monthly reporting to "
                       "complete the district picture.");
    // Everyone in the profile reported, so the count is 0 and the action must vanish instead of
    // reading 0 facilities.
    EXPECT_EQ(run({}, Json::object(), 3, {ALPHA}, profile_of({ALPHA})).size(), 1u);
    // A profile that has a name and no facilities key at all expects nobody, and must be read
    // without failing.
    EXPECT_EQ(run({}, Json::object(), 3, {}, Json::object({{"name", "Dunor"}})).size(), 1u);
}

TEST_F(HalvernRecommendations, AFacilityClosedByThePeriodsEndIsNoNonReportingFacility) {
    // CS Gamma and CMA Delta sent nothing in October 2025. The profile has
    // Delta closed since August 2025: it has nothing to report, and only
    // Gamma is a non-reporting facility. Closed since 2025-10 (during the
    // month) it is no more one; closed only from 2025-11 on, it still was
    // open and silent in October.
    const auto profile = [&](const std::string& remark) {
        // Starts from three expected facilities and puts the remark on Delta only. Gamma has none,
        // which keeps it an open facility in every case.
        Json p = profile_of({ALPHA, GAMMA, DELTA});
        p["facilities"][DELTA]["remark"] = remark;
        return p;
    };
    struct Case {
        std::string lang, remark, action;
    };
    // The two languages treat a count of one differently: the English sentence keeps the number 1
    // in the same wording, while the French one drops the number and turns to the singular
    // throughout.
    const std::string one_en = "Verify the status of 1 non-reporting facilities and restore their monthly reporting "
                               "to complete the district picture.",
                      two_en = "Verify the status of 2 non-reporting facilities and restore their monthly reporting "
                               "to complete the district picture.",
                      one_fr = "Vérifier le statut de la formation non rapportante et rétablir son rapportage mensuel "
                               "pour compléter le tableau du district.",
                      two_fr = "Vérifier le statut des 2 formations non rapportantes et rétablir leur rapportage "
                               "mensuel pour compléter le tableau du district.";
    // The document's month is October 2025, so 2025-10 is the boundary: a closure in that very
    // month already removes Delta from the count, one in 2025-11 doesn't. The remark Open is the
    // control, a remark that must change nothing.
    const Case cases[] = {
        {"en", "Closed since 2025-08", one_en}, {"fr", "Closed since 2025-08", one_fr},
        {"en", "Closed since 2025-10", one_en}, {"fr", "Closed since 2025-10", one_fr},
        {"en", "Closed since 2025-11", two_en}, {"fr", "Closed since 2025-11", two_fr},
        {"en", "Open", two_en},                 {"fr", "Open", two_fr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + ", " + c.remark);
        i18n::set_lang(c.lang);
        // Called directly because the closure is judged against the document's period, here
        // 202510, which run has no parameter for. Alpha alone reported, so Gamma and Delta are the
        // candidates: two, or one when Delta counts as closed.
        const auto recs = report::recommendations(document("District Dunor", {}, "202510"), Json::object(), 1,
                                                  {ALPHA}, profile(c.remark));
        ASSERT_EQ(recs.size(), 2u);
        EXPECT_EQ(recs[0], c.action);
    }
    i18n::set_lang("en");
}

// The rows are listed in an order unlike the expected one, so the order of the result can't be
// that of the document. Actions are sorted by rank, and within a rank they keep the order of the
// rules.
TEST_F(HalvernRecommendations, ActionsComeByUrgencyRuleOrderWithinARank) {
    // Rules 1 (rank 1), 3 (2), 5 (1) and 8 (3) fire: 1, 5, 3, 8, then the meeting.
    const std::vector<Json> rows{row(ANC4, {{ALPHA, 100}}),      row(PENTA1, {{ALPHA, 100}}),
                                 row(PENTA3, {{ALPHA, 50}}),     row(SEVCONF, {{ALPHA, 40}}),
                                 row(SIMPLE_RDT, {{ALPHA, 60}}), row(TB_TREAT, {{ALPHA, 10}}),
                                 row(TB_HIVTEST, {{ALPHA, 5}}), row(TPI3, {{ALPHA, 0}})};
    // Only the pregnancy band is given. The 50 third doses can then feed the dropout rule, 50 of
    // 100 lost, while Penta 3 coverage has no target and stays out.
    const Json dpop = bands({{EXPECTED, 4000}});
    const auto recs = run(rows, dpop);
    ASSERT_EQ(recs.size(), 6u);  // and IPT3 (rank 2), recorded as 0
    // rfind with position 0 matches only at the start of the string, so these checks compare a
    // prefix: which action it is and its figure, not the whole sentence.
    EXPECT_EQ(recs[0].rfind("Raise ANC4 coverage (currently 10%)", 0), 0u);
    EXPECT_EQ(recs[1].rfind("Address the high share of severe malaria (40%", 0), 0u);
    EXPECT_EQ(recs[2].rfind("Reduce the Penta1→Penta3 dropout (50%)", 0), 0u);
    EXPECT_EQ(recs[3].rfind("Strengthen malaria prevention in pregnancy — IPT3 is only 0%", 0), 0u);
    EXPECT_EQ(recs[4].rfind("Enforce systematic HIV testing of TB patients (currently 50%", 0), 0u);
    EXPECT_EQ(recs[5], MEETING);

    // Every rule at once: ten actions, the meeting last.
    std::vector<Json> all = rows;
    // The added counts make two more shares fall short: 10 declarations for 100 births, and 1
    // newborn in kangaroo care of 10.
    for (const Json& more : {row(LIVEB, {{ALPHA, 100}}), row(CIV, {{ALPHA, 10}}), row(LBW, {{ALPHA, 10}}),
                             row(KMC, {{ALPHA, 1}})})
        all.push_back(more);
    // Two changes come in with the arguments: the infant band gives the 50 third doses a coverage
    // of 5%, and Beta, in the profile but not among the reporting facilities, becomes a silent
    // one. With the two added shares that makes nine rules and the meeting.
    const auto ten = run(all, bands({{EXPECTED, 4000}, {INFANTS, 4000}}), 3, {ALPHA}, profile_of({ALPHA, BETA}));
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_EQ(ten[0].rfind("Raise ANC4", 0), 0u);
    EXPECT_EQ(ten[1].rfind("Bring Penta 3", 0), 0u);
    EXPECT_EQ(ten[2].rfind("Address the high share", 0), 0u);
    EXPECT_EQ(ten[3].rfind("Verify the status of 1 ", 0), 0u);
    EXPECT_EQ(ten[4].rfind("Reduce the Penta1", 0), 0u);
    EXPECT_EQ(ten[5].rfind("Strengthen malaria", 0), 0u);
    EXPECT_EQ(ten[6].rfind("Systematise birth", 0), 0u);
    EXPECT_EQ(ten[7].rfind("Enforce systematic", 0), 0u);
    EXPECT_EQ(ten[8].rfind("Promote Kangaroo", 0), 0u);
    EXPECT_EQ(ten[9], MEETING);
}

// French must change the texts only. The figures are chosen as in the English cases, 496 of 1,000
// being printed as 50% though it lies below the threshold.
TEST_F(HalvernRecommendations, FrenchTextsInTheSameOrder) {
    i18n::set_lang("fr");
    // There is no Penta 1 line, so the 500 third doses raise the coverage action and no dropout.
    const std::vector<Json> rows{row(ANC4, {{ALPHA, 496}}), row(PENTA3, {{ALPHA, 500}}), row(LBW, {{ALPHA, 10}}),
                                 row(KMC, {{ALPHA, 4}}), row(TPI3, {{ALPHA, 0}})};
    // No facility is given as reporting and the profile holds one, which brings out the singular
    // French sentence.
    const auto recs = run(rows, bands({{EXPECTED, 4000}, {INFANTS, 4000}}), 3, {}, profile_of({DELTA}));
    const report::Lines expected{
        nb("Relever la couverture en CPN4 (actuellement 50_%) en promouvant un enregistrement précoce en CPN1 et le "
           "suivi des femmes enceintes jusqu'à la quatrième visite."),
        nb("Porter la couverture Penta 3 (50_%) à la cible ≥90 % par la recherche des perdus de vue et des "
           "stratégies avancées dans les aires peu performantes."),
        "Vérifier le statut de la formation non rapportante et rétablir son rapportage mensuel pour compléter le "
        "tableau du district.",
        nb("Renforcer la prévention du paludisme pendant la grossesse — le TPI3 ne couvre que 0_% des femmes "
           "enceintes attendues."),
        nb("Promouvoir la méthode Kangourou — seuls 40_% des nouveau-nés de faible poids de naissance en "
           "bénéficient."),
        "Tenir la réunion mensuelle de revue des données du district et corriger les problèmes de qualité des "
        "données signalés avant le prochain cycle de rapportage.",
    };
    // Comparing the two vectors at once checks the number of actions, their order and their
    // wording.
    EXPECT_EQ(recs, expected);
}

// The figures include some that don't fall on a whole percent, so the golden files also fix how
// they are written: third doses add up to 502.5, a coverage of 50.25% and a dropout of 49.75%, and
// IPT3 at 125 of 1,000 is exactly 12.5%. Two of the four facilities in the profile are silent,
// which calls for the plural sentence.
TEST_F(HalvernRecommendations, EveryRuleGoldenInBothLanguages) {
    // Every rule fires: ten actions by urgency, the meeting last.
    const std::vector<Json> rows{
        row(ANC4, {{ALPHA, 100}}),    row(PENTA1, {{ALPHA, 1000}}),  row(PENTA3, {{ALPHA, 500}, {BETA, 2.5}}),
        row(SEVCONF, {{ALPHA, 40}}),  row(SIMPLE_RDT, {{ALPHA, 60}}), row(TB_TREAT, {{ALPHA, 10}}),
        row(TB_HIVTEST, {{ALPHA, 5}}), row(LIVEB, {{ALPHA, 100}}),    row(CIV, {{ALPHA, 10}}),
        row(LBW, {{ALPHA, 10}}),      row(KMC, {{ALPHA, 1}}),         row(TPI3, {{ALPHA, 125}}),
    };
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        const auto recs = run(rows, bands({{EXPECTED, 4000}, {INFANTS, 4000}}), 3, {ALPHA, BETA},
                              profile_of({ALPHA, BETA, GAMMA, DELTA}));
        // Checked ahead of the golden comparison so that a rule that stopped firing is reported as
        // a count, with the language, before the texts are compared.
        ASSERT_EQ(recs.size(), 10u) << lang;
        expect_golden_lines(recs, lang == "fr" ? "recommendations_fr.md" : "recommendations.md");
    }
}

TEST_F(HalvernRecommendations, AnActionDrawnFromCountsThatLackMonthsNamesThemAndOneMostlyMissingStaysSilent) {
    // CSI Alpha, CSI Beta and CS Gamma report each rule's lines in January.
    // Beta's February form came with its ANC1 only (without the rule's
    // lines) and Gamma's March form was not received: the action names the
    // two facility-months beside its figure, each count's for a share of two.
    // Sent in January only (the other forms with their ANC1 alone), most of
    // the counts' facility-months are missing: the figure is to validate, and
    // no action is drawn from it.
    const auto months = [&](const std::vector<std::string>& lines, bool mostly) {
        // Writes the three monthly documents that the trend is later built on. Unless mostly is
        // set, the facilities that send the rule's lines are Alpha, Beta and Gamma in January,
        // Alpha and Gamma in February, Alpha and Beta in March: seven of nine facility-months.
        // With mostly set only January's three remain.
        for (const std::string m : {"202601", "202602", "202603"}) {
            const bool jan = m == "202601", feb = m == "202602";
            // Alpha is in every list of senders, so it is not among the facilities named in the
            // gaps.
            Values sent{{ALPHA, 1}};
            if (jan || (!mostly && !feb)) sent.push_back({BETA, 1});
            if (jan || (!mostly && feb)) sent.push_back({GAMMA, 1});
            std::vector<Json> rows;
            if (jan || !mostly)
                for (const std::string& line : lines) rows.push_back(row(line, sent));
            // The ANC1 line decides how a gap is worded. Beta has it in February, so a form came
            // and lacks the rule's line; Gamma has nothing at all in March, so no form was
            // received. With mostly set Gamma's ANC1 is kept in March too, and every gap is then a
            // form without the line.
            Values anc1{{ALPHA, 2}, {BETA, 2}};
            if (m != "202603" || mostly) anc1.push_back({GAMMA, 2});
            rows.push_back(row(ANC1, anc1));
            put_doc(m, "District_Dunor", document("District Dunor", rows, m));
        }
    };
    // As in the threshold cases, 4,000 a year is 1,000 for the quarter; the months' small values
    // play no part in that percentage.
    const Json pregnant = bands({{EXPECTED, 4000}});
    const Json infants = bands({{INFANTS, 4000}});
    const Json none = Json::object();
    // lines are the elements written into the monthly documents, which only determine the gaps.
    // quarter is the document handed to the rules, which determines the figure. The two don't have
    // to add up to each other.
    struct Case {
        std::string what, lang;
        std::vector<std::string> lines;
        std::vector<Json> quarter;
        Json dpop;
        std::string fired;
    };
    // The gaps as every English case expects them, forms not received first and forms without the
    // line after them.
    const std::string en_gaps =
        "no form received from CS Gamma (Mar 2026); forms without the line from CSI Beta (Feb 2026)";
    const std::string fr_gaps =
        "aucun formulaire reçu de CS Gamma (mars 2026) ; formulaires sans la ligne de CSI Beta (février 2026)";
    // A share has a numerator and a denominator, and each names its own gaps after its label. Here
    // both counts lack the same months, so the same text is repeated, joined by the separator of
    // the language.
    const auto two = [](const std::string& a, const std::string& b, const std::string& gaps, const std::string& sep) {
        return a + gaps + sep + b + gaps;
    };
    // The quarterly figures make each rule fire on its own: IPT3 at 600 or ANC4 at 500 is added to
    // keep the other pregnancy rule silent. The gaps go inside the parentheses of the figure when
    // there are some, as for ANC4, and open their own where the sentence has none, as for IPT3 and
    // the declarations.
    const Case cases[] = {
        {"ANC4", "en", {ANC4}, {row(ANC4, {{ALPHA, 300}}), row(TPI3, {{ALPHA, 600}})}, pregnant,
         "Raise ANC4 coverage (currently 30%; " + en_gaps +
             ") by promoting early ANC1 booking and follow-up of pregnant women to the fourth visit."},
        {"ANC4", "fr", {ANC4}, {row(ANC4, {{ALPHA, 300}}), row(TPI3, {{ALPHA, 600}})}, pregnant,
         nb("Relever la couverture en CPN4 (actuellement 30_% ; ") + fr_gaps +
             ") en promouvant un enregistrement précoce en CPN1 et le suivi des femmes enceintes jusqu'à la "
             "quatrième visite."},
        {"Penta 3", "en", {PENTA3}, {row(PENTA3, {{ALPHA, 500}})}, infants,
         "Bring Penta 3 coverage (50%; " + en_gaps +
             ") to the ≥90% target through defaulter tracing and outreach in low-performing health areas."},
        {"Penta 3", "fr", {PENTA3}, {row(PENTA3, {{ALPHA, 500}})}, infants,
         nb("Porter la couverture Penta 3 (50_% ; ") + fr_gaps +
             ") à la cible ≥90 % par la recherche des perdus de vue et des stratégies avancées dans les aires peu "
             "performantes."},
        {"dropout", "en", {PENTA1, PENTA3}, {row(PENTA1, {{ALPHA, 1000}}), row(PENTA3, {{ALPHA, 850}})}, none,
         "Reduce the Penta1→Penta3 dropout (15%; " + two("Penta 1: ", "Penta 3: ", en_gaps, "; ") +
             ") with reminder and defaulter-tracking systems at facility level."},
        {"dropout", "fr", {PENTA1, PENTA3}, {row(PENTA1, {{ALPHA, 1000}}), row(PENTA3, {{ALPHA, 850}})}, none,
         nb("Réduire l'abandon Penta1→Penta3 (15_% ; ") + two("Penta 1 : ", "Penta 3 : ", fr_gaps, " ; ") +
             ") par des systèmes de rappel et de suivi des perdus de vue au niveau des formations."},
        {"IPT3", "en", {TPI3}, {row(TPI3, {{ALPHA, 400}}), row(ANC4, {{ALPHA, 500}})}, pregnant,
         "Strengthen malaria prevention in pregnancy — IPT3 is only 40% (" + en_gaps +
             ") of expected pregnant women."},
        {"IPT3", "fr", {TPI3}, {row(TPI3, {{ALPHA, 400}}), row(ANC4, {{ALPHA, 500}})}, pregnant,
         nb("Renforcer la prévention du paludisme pendant la grossesse — le TPI3 ne couvre que 40_% (") + fr_gaps +
             ") des femmes enceintes attendues."},
        {"severe share", "en", {SEVCONF, SIMPLE_RDT}, {row(SEVCONF, {{ALPHA, 40}}), row(SIMPLE_RDT, {{ALPHA, 60}})},
         none,
         "Address the high share of severe malaria (40% of confirmed cases; " +
             two("severe confirmed cases: ", "confirmed simple cases: ", en_gaps, "; ") +
             ") with earlier diagnosis, prompt referral and community awareness."},
        {"severe share", "fr", {SEVCONF, SIMPLE_RDT}, {row(SEVCONF, {{ALPHA, 40}}), row(SIMPLE_RDT, {{ALPHA, 60}})},
         none,
         nb("Réduire la part élevée du paludisme grave (40_% des cas confirmés ; ") +
             two("cas graves confirmés : ", "cas simples confirmés : ", fr_gaps, " ; ") +
             ") par un diagnostic plus précoce, une référence rapide et la sensibilisation communautaire."},
        {"declarations", "en", {LIVEB, CIV}, {row(LIVEB, {{ALPHA, 100}}), row(CIV, {{ALPHA, 50}})}, none,
         "Systematise birth declaration at maternities — only 50% (" +
             two("birth declarations: ", "live births: ", en_gaps, "; ") +
             ") of facility live births are declared to the civil registry."},
        {"declarations", "fr", {LIVEB, CIV}, {row(LIVEB, {{ALPHA, 100}}), row(CIV, {{ALPHA, 50}})}, none,
         nb("Systématiser la déclaration des naissances aux maternités — seules 50_% (") +
             two("déclarations de naissance : ", "naissances vivantes : ", fr_gaps, " ; ") +
             ") des naissances vivantes en formation sont déclarées à l'état civil."},
        {"TB patients tested for HIV", "en", {TB_TREAT, TB_HIVTEST},
         {row(TB_TREAT, {{ALPHA, 10}}), row(TB_HIVTEST, {{ALPHA, 5}})}, none,
         "Enforce systematic HIV testing of TB patients (currently 50%; " +
             two("TB patients tested for HIV: ", "TB patients put on treatment: ", en_gaps, "; ") +
             ", below the 90% target)."},
        {"TB patients tested for HIV", "fr", {TB_TREAT, TB_HIVTEST},
         {row(TB_TREAT, {{ALPHA, 10}}), row(TB_HIVTEST, {{ALPHA, 5}})}, none,
         nb("Rendre systématique le test VIH des patients tuberculeux (actuellement 50_% ; ") +
             two("patients TB testés pour le VIH : ", "patients TB mis sous traitement : ", fr_gaps, " ; ") +
             ", sous la cible de 90 %)."},
        {"kangaroo care", "en", {KMC, LBW}, {row(LBW, {{ALPHA, 10}}), row(KMC, {{ALPHA, 4}})}, none,
         "Promote Kangaroo Mother Care — only 40% (" +
             two("kangaroo care: ", "low-birth-weight newborns: ", en_gaps, "; ") +
             ") of low-birth-weight newborns benefit from it."},
        {"kangaroo care", "fr", {KMC, LBW}, {row(LBW, {{ALPHA, 10}}), row(KMC, {{ALPHA, 4}})}, none,
         nb("Promouvoir la méthode Kangourou — seuls 40_% (") +
             two("méthode Kangourou : ", "nouveau-nés de faible poids : ", fr_gaps, " ; ") +
             ") des nouveau-nés de faible poids de naissance en bénéficient."},
    };
    for (const Case& c : cases)
        for (const bool mostly : {false, true}) {
            SCOPED_TRACE(c.what + ", " + c.lang + (mostly ? ", mostly missing" : ", two months missing"));
            // Has to run before the trend is built, because it replaces the monthly documents of
            // the pass before with those of this one.
            months(c.lines, mostly);
            i18n::set_lang(c.lang);
            // Built anew for each pass, so that nothing read for the former set of months can be
            // carried into this one.
            report::Trend trend("District_Dunor", "2026Q1");
            // The trend is the last argument and optional; giving it is what makes the gaps appear
            // in the text. No profile is passed, which leaves the rule on silent facilities out of
            // the count.
            const auto recs = report::recommendations(document("District Dunor", c.quarter), c.dpop, 3, {},
                                                      Json::object(), &trend);
            ASSERT_FALSE(recs.empty());
            if (mostly) {
                // The quarterly figures are those that fired in the other pass, so the silence
                // comes from the months alone: six of nine facility-months are missing.
                EXPECT_EQ(recs.size(), 1u) << recs.front();
            } else {
                ASSERT_EQ(recs.size(), 2u);
                EXPECT_EQ(recs[0], c.fired);
            }
        }
    i18n::set_lang("en");
}
