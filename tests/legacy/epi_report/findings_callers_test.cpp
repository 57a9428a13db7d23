// The zero-dose, birth-dose, malaria-vaccine and blank-variable findings on
// the rows their report sections build from a model and its denominators:
// a quarter of Dunor and of the region, imported from a small export, built
// by the model build, with the CIS extract's surviving infants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "legacy/epi_report/epi_data.hpp"
#include "legacy/epi_report/epi_vocabulary.hpp"
#include "legacy/epi_report/findings.hpp"
#include "legacy/epi_report/findings_support.hpp"
#include "legacy/epi_report/targets.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace findings = corvane::legacy::epi_report::findings;
namespace targets = corvane::legacy::epi_report::targets;
namespace voc = corvane::legacy::epi_report::epi_vocabulary;
using findings::Lines;
using namespace corvane::testing::epi;

namespace {

using Lang = ReportLanguage;
using Value = findings::Value;

// GoogleTest constructs a new fixture for each test, so every test below imports its own cache and
// none sees what another did with it. The tests differ in the scope they build from it, either
// "Dunor" or "REGION".
class EpiFindingsCallers : public FindingsDeployment {
protected:
    // Dunor: Alpha (target 100 a quarter) 130 Penta 1 at D01; Beta (200)
    // 150 at D09; Gamma (120) only BCG at D15. HepB 0 against BCG: D01 60
    // of 120, D02 59 of 120, D09 5 of none. Malaria doses at D01 and D09.
    // Hollin: H01 150 Penta 1 (its target exactly), HepB 0 30 of 40 BCG.
    void SetUp() override {
        // Overriding SetUp replaces the inherited one, so it has to be called by name. It runs
        // first, before anything is imported.
        FindingsDeployment::SetUp();
        // January 2026. The doses dated 202602 and 202603 fall in the same quarter, so a build for
        // 2026Q1 adds them in: the fourth malaria dose counts although it was given a month after
        // the first.
        const std::string m = "202601";
        // Dunor's district sums follow from these lines: Penta 1 is 130 + 150 = 280, HepB 0 is 60
        // + 59 + 5 = 124 and BCG is 40 + 120 + 120 = 280. Changing one dose moves the expected
        // text of several tests below.
        cache_ = cache_of(dose("elPenta1001", m, dunor(1), 130) + dose("elPenta1001", m, dunor(9), 150) +
                          dose("elBCG000001", m, dunor(15), 40) + dose("elHepB00001", m, dunor(1), 60) +
                          dose("elBCG000001", m, dunor(1), 120) + dose("elHepB00001", m, dunor(2), 59) +
                          dose("elBCG000001", m, dunor(2), 120) + dose("elHepB00001", m, dunor(9), 5) +
                          dose("elRtss10001", m, dunor(1), 40) + dose("elRtss40001", "202602", dunor(1), 10) +
                          dose("elRtss10001", m, dunor(9), 30) + dose("elRtss20001", m, dunor(9), 20) +
                          dose("elRtss30001", "202603", dunor(9), 35) + dose("elPenta1001", m, hollin(1), 150) +
                          dose("elHepB00001", m, hollin(1), 30) + dose("elBCG000001", m, hollin(1), 40));
    }
    std::shared_ptr<ingest::Cache> cache_;
};

// A district's surviving infants over the quarter.
Value quarter_target(const targets::Targets& t, const std::string& district) {
    // An unknown district and a district without this figure both end as an absent value, not as
    // 0, so the finding can tell a missing target from a real one.
    const auto* values = t.districts.find(district);
    const double* yearly = values ? values->find("surviving_infants") : nullptr;
    if (!yearly) return std::nullopt;
    // Three months of a yearly figure: 2,400 a year gives 600 for the quarter. This is the
    // district's own entry, not the sum of its health areas, whose three targets come to 420.
    return *yearly * 3 / 12.0;
}

Value district_doses(const epi_data::Model& model, const std::string& district, const char* antigen) {
    const auto* doses = model.districts.find(district);
    const double* held = doses ? doses->find(antigen) : nullptr;
    // The explicit Value gives both branches a common type, since a plain double and std::nullopt
    // have none.
    return held ? Value(*held) : std::nullopt;
}

}  // namespace

TEST_F(EpiFindingsCallers, ZeroDoseOfADistrictsHealthAreas) {
    const epi_data::Model model = epi_data::build(cache_, "Dunor", "2026Q1");
    // Targets are loaded for the year, while the model covers one quarter. The variable is
    // declared before ctx, which is given its address.
    const targets::Targets t = targets::load(targets::CIS, "Dunor", "2026");
    const auto ctx = context_of(model, &t);
    std::vector<findings::ZeroDoseRow> rows;
    for (const auto& area : model.area_names())
        rows.push_back({area, ctx.area_target(area, "surviving_infants"), model.area(area, "Penta1")});
    // Stops the test here if an area is missing, because the next lines index the third row.
    ASSERT_EQ(rows.size(), 3U);
    // The third row is Gamma, which has a target but recorded BCG alone: the target is present and
    // the Penta 1 count is absent, not zero.
    EXPECT_EQ(rows[2].target, 120.0);
    EXPECT_EQ(rows[2].penta1, std::nullopt);
    {
        Lang en("en");
        EXPECT_EQ(findings::zero_dose(rows, "health area", "aire"),
                  (Lines{"170 children the period expected were not reached by Penta 1, 40.5% of the target.", "",
                         "100.0% of them are in 2 health areas: Gamma (120), Beta (50). A shortfall this "
                         "concentrated is a smaller problem to work on than the total makes it look.",
                         "",
                         "2 health areas missed more than 10% of their target, the line above which the cell is "
                         "shaded red: Gamma (100.0%), Beta (25.0%).",
                         "",
                         "1 health area recorded more Penta 1 than their target and are left out of that count "
                         "rather than subtracted from it: Alpha. Letting a negative remainder cancel a real "
                         "shortfall elsewhere would understate the total.",
                         ""}));
    }
    {
        Lang fr("fr");
        const Lines lines = findings::zero_dose(rows, "health area", "aire");
        // Checked before indexing. Sentences alternate with empty lines, so index 2 is the second
        // sentence.
        ASSERT_EQ(lines.size(), 8U);
        EXPECT_EQ(lines[2], "100,0\u202F% d'entre eux se trouvent dans 2 aire(s) : Gamma (120), Beta (50). Un deficit "
                            "aussi concentre est un probleme plus circonscrit que le total ne le laisse croire.");
    }
}

TEST_F(EpiFindingsCallers, ZeroDoseOfTheRegionsDistricts) {
    const epi_data::Model model = epi_data::build(cache_, "REGION", "2026Q1");
    const targets::Targets t = targets::load(targets::CIS, "REGION", "2026");
    std::vector<findings::ZeroDoseRow> rows;
    // Target and doses are both looked up by the name the model uses, so a district spelled
    // differently in the targets would get an absent target.
    for (const auto& [district, doses] : model.districts)
        rows.push_back({district, quarter_target(t, district), district_doses(model, district, "Penta1")});
    ASSERT_EQ(rows.size(), 2U);
    Lang en("en");
    // Dunor reached 280 of 600, so it misses 320, or 53.3%. Hollin meets its 150 exactly and adds
    // nothing to the shortfall, but its target stays in the base: 320 of 750 is 42.7%.
    EXPECT_EQ(findings::zero_dose(rows, "health district", "district"),
              (Lines{"320 children the period expected were not reached by Penta 1, 42.7% of the target.", "",
                     "100.0% of them are in 1 health district: Dunor (320). A shortfall this concentrated is a "
                     "smaller problem to work on than the total makes it look.",
                     "",
                     "1 health district missed more than 10% of their target, the line above which the cell is "
                     "shaded red: Dunor (53.3%).",
                     ""}));
}

TEST_F(EpiFindingsCallers, BirthDoseOfADistrictsFacilitiesAndOfTheRegionsDistricts) {
    const char* const tail =
        ". The birth dose goes only to babies born to hepatitis B positive mothers, so a count this close to BCG "
        "would mean half or more of the mothers delivering there were positive. That may be so, and some "
        "facilities have recorded the dose for every newborn instead. Confirm which, because these doses are in "
        "every HepB 0 figure in this report.";
    Lang en("en");
    const epi_data::Model dunor_model = epi_data::build(cache_, "Dunor", "2026Q1");
    std::vector<findings::BirthDoseRow> facilities;
    for (const auto& name : dunor_model.facility_names())
        facilities.push_back({name, dunor_model.facility(name, "HepB0"), dunor_model.facility(name, "BCG")});
    // One facility qualifies, at exactly the limit. D02 stands at 49.2%, D09 has HepB 0 but no BCG
    // to compare it with, and D15 has BCG but no HepB 0.
    EXPECT_EQ(findings::hepb0_recorded_universally(facilities),
              (Lines{std::string("1 unit records HepB 0 at 50% of their BCG or above: CSI D01 (60 against 120 BCG, "
                                 "50%)") +
                         tail,
                     ""}));

    const epi_data::Model region = epi_data::build(cache_, "REGION", "2026Q1");
    std::vector<findings::BirthDoseRow> districts;
    for (const auto& [district, doses] : region.districts)
        districts.push_back(
            {district, district_doses(region, district, "HepB0"), district_doses(region, district, "BCG")});
    // Sums can hide what a single facility shows. Dunor has 124 of 280, or 44.3%, and is not
    // flagged although D01 is, while Hollin's 30 of 40 is 75%.
    EXPECT_EQ(findings::hepb0_recorded_universally(districts),
              (Lines{std::string("1 unit records HepB 0 at 50% of their BCG or above: Hollin (30 against 40 BCG, "
                                 "75%)") +
                         tail,
                     ""}));
}

TEST_F(EpiFindingsCallers, MalariaSeriesOfADistrictsHealthAreas) {
    const epi_data::Model model = epi_data::build(cache_, "Dunor", "2026Q1");
    findings::Counts totals;
    // All four doses go into the totals, because the first sentence lists each of them. The rows
    // by unit below carry the first and fourth alone, which is what the distance compares.
    for (const char* key : {"RTSS1", "RTSS2", "RTSS3", "RTSS4"}) totals.set(key, model.total(key));
    corvane::base::OrderedMap<findings::Counts> by_unit;
    for (const auto& area : model.area_names())
        by_unit.set(area, findings::Counts{{"RTSS1", model.area(area, "RTSS1")}, {"RTSS4", model.area(area, "RTSS4")}});
    Lang en("en");
    // The totals are 40 + 30 = 70 first doses and 10 fourth doses, so 60 of 70, or 85.7%, fewer.
    // Beta has no fourth dose recorded and is expected as 0 of 30, ahead of Alpha's 10 of 40.
    // Gamma gave no first dose and is not named.
    EXPECT_EQ(findings::malaria_series(totals, by_unit, "health area", "aire"),
              (Lines{"Doses recorded: VAP 1 70, VAP 2 20, VAP 3 35, VAP 4 10.", "",
                     "85.7% fewer fourth doses than first were recorded over the period. The fourth dose falls much "
                     "later than the first, so children given a first dose in these months are not yet due a "
                     "fourth: this is not a cohort dropout and should not be read as one. It is still the distance "
                     "between starting the series here and finishing it.",
                     "", "The distance is widest in Beta (100.0%, 0 of 30), Alpha (75.0%, 10 of 40).", ""}));
}

TEST_F(EpiFindingsCallers, BlankVariablesOfADistrictsFacilityTable) {
    const epi_data::Model model = epi_data::build(cache_, "Dunor", "2026Q1");
    std::vector<findings::BlankRow> rows;
    // One row for each pair of facility and antigen, holding whether a value exists and not how
    // large it is, so a recorded zero would count as filled in.
    for (const auto& facility : model.facility_names())
        for (const auto antigen : voc::DOSE_ORDER)
            rows.push_back({facility, voc::label_of(antigen), model.facility(facility, antigen).has_value()});
    Lang en("en");
    // D15 filled in one column and has 19 blank, so the table has 20 columns. D01 has 17 blank,
    // which leaves BCG, HepB 0 and Penta 1: its malaria doses are not among the columns counted.
    // The OPV columns are blank at all four facilities, hence the 4 beside each.
    EXPECT_EQ(findings::blank_variables(rows),
              (Lines{"The variables left blank most often are OPV 0 (4), OPV 1 (4), OPV 2 (4), OPV 3 (4). Each figure "
                     "is the number of facilities with that column blank in the table above, not a count of months. "
                     "They fall most on CSI D15 (19), CSI D02 (18), CSI D09 (18), CSI D01 (17). A column empty for a "
                     "facility is a different problem from a report that never arrived.",
                     ""}));
}
