// The performance deck's per-unit look-ups: on-time reports, monthly doses
// (the antigen read at every call), the Penta 3 objective, the grids' doses,
// targets (the region's CIS figure where the run's source has none) and
// completeness, the pooled and per-unit reporting completeness and the note
// naming the facilities awaiting confirmation.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/deck/lookups.hpp"
#include "legacy/epi_report/import/ingest_support.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace pptx = corvane::legacy::epi_report::epi_pptx;
namespace ref = corvane::legacy::epi_report::epi_reference_tables;
namespace targets = corvane::legacy::epi_report::targets;
namespace periods = corvane::legacy::epi_report::periods;
namespace config = corvane::legacy::epi_report::epi_config;
using corvane::testing::epi::context_of;
using Value = std::optional<double>;

namespace {

// The period string alone fixes the months, and so the denominators the tests compute: 202601 is
// one month, 202601-202602 two, 2026Q1 three. The scope decides what a unit is: REGION keys the
// look-ups by district, a district's name by its facilities or health areas.
epi_data::Model model_of(const std::string& scope, const std::string& period) {
    return epi_data::Model(scope, period, periods::months_for(period));
}

// counts[unit][dataset][month] = {expected, on_time_actual (when given)}.
void add_counts(epi_data::UnitCounts& counts, const char* dataset, const char* month, double expected,
                std::optional<double> on_time) {
    // Both levels are made when they are missing, so repeated calls for one unit add months and
    // datasets in call order. The tie cases depend on that order.
    epi_data::Counts& c = epi_data::entry(epi_data::entry(counts, dataset), month);
    c.set("expected", expected);
    // Without a value the key stays absent instead of holding 0. NoCount uses this: its dataset
    // expects 4 reports and has no on-time count, and the look-up must still answer 0, not
    // nothing.
    if (on_time) c.set("on_time_actual", *on_time);
}

// A facility of a district that carried doses in these months.
void add_facility(epi_data::Model& m, const std::string& name, const std::string& district,
                  const std::vector<std::string>& months_reported, const std::string& area = "") {
    // Registered with a dose and a district even when months_reported is empty. Such a facility
    // still owes a report for each month of the period, as CSI B does in the district deck case of
    // the completeness tests.
    epi_data::entry(m.facilities, name).set("Penta1", 1);
    m.facility_district.set(name, district);
    if (!area.empty()) m.facility_area.set(name, area);
    // Each month a facility appears in is one report received, the numerator of completeness. Two
    // months for one facility are two reports. The names go in through the intern of the model
    // that holds them.
    for (const auto& month : months_reported) epi_data::entry(m.reporting_facilities, month).insert(m.intern(name));
}

}  // namespace

// ---------------------------------------------------------------------------
// On time

TEST(EpiDeckOnTime, RegionalCasesOfTheCountsMap) {
    auto m = model_of("REGION", "2026Q1");
    // The on-time counts of a dataset are added over its months: 8 + 9 = 17 for Dunor.
    add_counts(epi_data::entry(m.district_reporting_counts, "Dunor"), "RMA", "202601", 10, 8);
    add_counts(epi_data::entry(m.district_reporting_counts, "Dunor"), "RMA", "202602", 10, 9);
    // Equal after folding: the first inserted answers.
    add_counts(epi_data::entry(m.district_reporting_counts, "DUNOR"), "RMA", "202601", 10, 1);
    // A unit without a dataset and one whose dataset expects 0 reports both answer nothing. The 3
    // on-time reports of NoneExpected are therefore not returned.
    epi_data::entry(m.district_reporting_counts, "Empty");
    add_counts(epi_data::entry(m.district_reporting_counts, "NoneExpected"), "RMA", "202601", 0, 3);
    // A tie: the first dataset in map order stays.
    add_counts(epi_data::entry(m.district_reporting_counts, "Tie"), "First", "202601", 6, 2);
    add_counts(epi_data::entry(m.district_reporting_counts, "Tie"), "Second", "202601", 6, 5);
    add_counts(epi_data::entry(m.district_reporting_counts, "Tie"), "Larger", "202602", 7, std::nullopt);
    add_counts(epi_data::entry(m.district_reporting_counts, "NoCount"), "RMA", "202601", 4, std::nullopt);
    const auto ctx = context_of(m, nullptr);
    const auto on_time = pptx::_on_time_of(ctx);

    struct Case {
        const char* unit;
        Value expected;
    };
    const Case cases[] = {
        {"Dunor", 17}, {"DUNOR", 17}, {"dunor", 17}, {"Elsewhere", std::nullopt}, {"Empty", std::nullopt},
        {"NoneExpected", std::nullopt},
        {"Tie", 0},  // "Larger" expects 7: more than 6, no on-time count in any month
        {"NoCount", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(on_time(c.unit), c.expected) << c.unit;
}

// With no larger dataset to decide, both expect 6 and the first one's 2 is the answer. It is not
// Second's 5, nor 7: datasets compete for the answer and are not added together.
TEST(EpiDeckOnTime, TiedDatasetsGiveTheFirst) {
    auto m = model_of("REGION", "2026Q1");
    add_counts(epi_data::entry(m.district_reporting_counts, "Tie"), "First", "202601", 6, 2);
    add_counts(epi_data::entry(m.district_reporting_counts, "Tie"), "Second", "202601", 6, 5);
    const auto ctx = context_of(m, nullptr);
    EXPECT_EQ(pptx::_on_time_of(ctx)("Tie"), 2.0);
}

// A district scope reads facility_reporting_counts. The district's own 9 reports sit in the other
// map and must not come back under its name, while the facility's name is still matched without
// regard to case.
TEST(EpiDeckOnTime, ADistrictDeckKeysByFacility) {
    auto m = model_of("Dunor", "2026Q1");
    add_counts(epi_data::entry(m.facility_reporting_counts, "CSI Alpha"), "RMA", "202601", 1, 1);
    add_counts(epi_data::entry(m.district_reporting_counts, "Dunor"), "RMA", "202601", 9, 9);
    const auto ctx = context_of(m, nullptr);
    const auto on_time = pptx::_on_time_of(ctx);
    EXPECT_EQ(on_time("csi alpha"), 1.0);
    EXPECT_EQ(on_time("Dunor"), std::nullopt);
}

// ---------------------------------------------------------------------------
// Monthly

TEST(EpiDeckMonthly, ExactKeysAndTheAntigenOfTheMoment) {
    auto m = model_of("REGION", "2026Q1");
    auto& jan = epi_data::entry(epi_data::entry(m.district_months, "Dunor"), "202601");
    jan.set("Penta1", 12);
    jan.set("MR1", 0);
    epi_data::entry(epi_data::entry(m.district_months, "Dunor"), "202602");  // empty month record
    epi_data::entry(epi_data::entry(m.district_months, "Dunor"), "202603").set("BCG", 4);
    const auto ctx = context_of(m, nullptr);

    // The look-up refers to this variable and keeps no copy of its text. It has to outlive
    // monthly, and each assignment below changes what the same monthly answers.
    std::string antigen = "Penta1";
    const auto monthly = pptx::_monthly_of(ctx, antigen);
    EXPECT_EQ(monthly("Dunor", "202601"), 12.0);
    EXPECT_EQ(monthly("DUNOR", "202601"), std::nullopt);  // no folding
    EXPECT_EQ(monthly("Dunor", "202602"), std::nullopt);
    EXPECT_EQ(monthly("Dunor", "202603"), std::nullopt);  // recorded without the antigen
    EXPECT_EQ(monthly("Dunor", "202604"), std::nullopt);
    // The same look-up, once the deck holds another antigen.
    antigen = "MR1";
    // A recorded 0 comes back as 0. The months above that lack a record or the antigen gave
    // nothing, and the two must stay distinct.
    EXPECT_EQ(monthly("Dunor", "202601"), 0.0);
    antigen = "BCG";
    EXPECT_EQ(monthly("Dunor", "202603"), 4.0);
}

// With a district scope the doses come from facility_months. The district's 30 doses for the same
// month are present to show that they are not picked up.
TEST(EpiDeckMonthly, ADistrictDeckKeysByFacility) {
    auto m = model_of("Dunor", "2026Q1");
    epi_data::entry(epi_data::entry(m.facility_months, "CSI Alpha"), "202601").set("Penta1", 3);
    epi_data::entry(epi_data::entry(m.district_months, "Dunor"), "202601").set("Penta1", 30);
    const auto ctx = context_of(m, nullptr);
    // A named string, since the look-up reads it again at each call. A temporary passed in its
    // place would be gone before monthly is first used.
    const std::string antigen = "Penta1";
    const auto monthly = pptx::_monthly_of(ctx, antigen);
    EXPECT_EQ(monthly("CSI Alpha", "202601"), 3.0);
    EXPECT_EQ(monthly("Dunor", "202601"), std::nullopt);
}

// ---------------------------------------------------------------------------
// Penta 3 objective

TEST(EpiDeckPenta3Objective, TheShippedRowAndItsAbsence) {
    // The programme's one objective, whichever table is asked.
    EXPECT_EQ(pptx::_penta3_objective(), 90.0);
    // Neither key equals Penta3: the first has a space and the second is another antigen. Both
    // rows are passed over and the default of 90 answers, not 60 or 80.
    EXPECT_EQ(pptx::_penta3_objective({{"Penta 3", "PENTA 3", 60}, {"Penta1", "PENTA 1", 80}}), 90.0);
    // Two rows match exactly and the first one wins, so 60 is returned and the later 90 is not
    // reached.
    EXPECT_EQ(pptx::_penta3_objective({{"Penta3", "PENTA 3", 60}, {"Penta3", "PENTA 3", 90}}), 60.0);
    EXPECT_EQ(pptx::_penta3_objective({}), 90.0);
}

// ---------------------------------------------------------------------------
// Grid look-ups

namespace {

// The region's CIS extract of 2026 (written only by the tests that want it).
class EpiDeckGridHelpers : public corvane::testing::epi::IngestDeployment {
protected:
    // A test that does not call this has no regional CIS figure to fall back on. The tests call it
    // before they build the context whose look-ups should see the extract.
    void extract(const std::string& json) const {
        corvane::testing::epi::put(config::folders().METADATA / "cis_population_2026.json", json);
    }
    // The names carry the prefixes District and AS, which the models leave off, so the fallback
    // has to match without them. The figures are yearly. Dunor's 1,200 infants differ from the
    // microplan's 2,400 so that a result tells its source: over a quarter 600 comes from the
    // microplan, 300 would come from here.
    static constexpr const char* EXTRACT = R"J({
 "District Dunor": {"Population_0-11 mois": 1200, "Population_Femmes enceintes attendues": 480,
   "_health_areas": {"AS Upper Ridge": {"Population_Femmes enceintes attendues": 240,
                                         "Population_Totale (les deux sexe)": 1200}}},
 "District Hollin": {"Population_0-11 mois": 600}})J";
};

// No entry holds pregnant_women, so a request for it has to go to the CIS extract. Hollin holds a
// 0 for infants, which is a figure and not a gap: the extract's 600 must not replace it.
targets::Targets microplan() {
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    t.districts.set("Dunor", targets::Values{{"surviving_infants", 2400}});
    t.districts.set("Hollin", targets::Values{{"surviving_infants", 0}});
    targets::Area ridge;
    ridge.name = "Upper Ridge";
    ridge.district = "Dunor";
    ridge.values.set("surviving_infants", 120);
    // Areas are stored under a joined key, lower case and without the space, while name keeps the
    // readable form. That is how a request for "upper ridge" reaches this entry.
    t.areas.set("upperridge", ridge);
    return t;
}

}  // namespace

TEST_F(EpiDeckGridHelpers, RegionalCases) {
    extract(EXTRACT);
    auto m = model_of("REGION", "2026Q1");
    epi_data::entry(m.districts, "Dunor").set("Penta3", 0);
    // Four vaccinating facilities of Dunor over a quarter: 12 expected.
    add_facility(m, "CSI A", "Dunor", {"202601", "202602", "202603"});
    // Counted with Dunor despite the capitals. If the name were compared as written, the district
    // would have 7 reports of 9 instead of 10 of 12.
    add_facility(m, "CSI B", "DUNOR", {"202601", "202602", "202603"});
    add_facility(m, "CSI C", "Dunor", {"202601", "202602"});
    add_facility(m, "CSI D", "Dunor", {"202601", "202602"});
    // Hollin's facilities all carried data with no district recorded.
    epi_data::entry(m.reporting_facilities, "202601").insert(m.intern("CSI Stray"));
    // The context receives a pointer to these targets, so they have to stay alive for as long as
    // the look-ups are used.
    const targets::Targets t = microplan();
    const auto ctx = context_of(m, &t);
    const auto grid = pptx::_grid_helpers(ctx);

    EXPECT_EQ(grid.value_of("dunor", "Penta3"), 0.0);  // a stored 0
    EXPECT_EQ(grid.value_of("Dunor", "Penta1"), std::nullopt);
    EXPECT_EQ(grid.value_of("Nowhere", "Penta3"), std::nullopt);
    // The microplan's own figure, prorated over the quarter.
    EXPECT_EQ(grid.target_of("DUNOR", "surviving_infants"), 600.0);
    // A stored 0 ends the search.
    EXPECT_EQ(grid.target_of("Hollin", "surviving_infants"), 0.0);
    // The microplan lists the district without the field: the CIS figure.
    EXPECT_EQ(grid.target_of("Dunor", "pregnant_women"), 120.0);
    // Neither the microplan nor the extract lists this district. The answer is nothing, which a
    // slide can tell from a target of 0.
    EXPECT_EQ(grid.target_of("Nowhere", "pregnant_women"), std::nullopt);
    // Received: 3 + 3 + 2 + 2 = 10. Expected: four facilities times three months = 12. The result
    // is a percentage, about 83.3.
    EXPECT_NEAR(*grid.completeness_of("Dunor"), 10.0 / 12.0 * 100.0, 1e-9);
    EXPECT_EQ(grid.completeness_of("Hollin"), std::nullopt);  // no vaccinating facility
    EXPECT_EQ(grid.completeness_of("Nowhere"), std::nullopt);
}

TEST_F(EpiDeckGridHelpers, AMonthAndAYearOfACohort) {
    extract(EXTRACT);
    targets::Targets t = microplan();
    const auto month = model_of("REGION", "202601");
    const auto year = model_of("REGION", "2026");
    // The yearly cohort is scaled by the months covered: 2,400 / 12 = 200 for one month, and the
    // whole 2,400 for the year. The extract is present but not used, as the microplan has the
    // field; its 1,200 would have given 100.
    EXPECT_EQ(pptx::_grid_helpers(context_of(month, &t)).target_of("Dunor", "surviving_infants"), 200.0);
    EXPECT_EQ(pptx::_grid_helpers(context_of(year, &t)).target_of("Dunor", "surviving_infants"), 2400.0);
}

TEST_F(EpiDeckGridHelpers, NoExtractAndAMalformedOneGiveNoFallback) {
    targets::Targets t = microplan();
    {
        const auto m = model_of("REGION", "2026Q1");
        EXPECT_EQ(pptx::_grid_helpers(context_of(m, &t)).target_of("Dunor", "pregnant_women"), std::nullopt);
    }
    // An extract that cannot be parsed counts as none. No exception leaves the look-up, the field
    // that needed the fallback has no figure, and the microplan's own 2,400 still gives 600 for
    // the quarter.
    extract("{not json");
    const auto m = model_of("REGION", "2026Q1");
    EXPECT_EQ(pptx::_grid_helpers(context_of(m, &t)).target_of("Dunor", "pregnant_women"), std::nullopt);
    EXPECT_EQ(pptx::_grid_helpers(context_of(m, &t)).target_of("Dunor", "surviving_infants"), 600.0);
}

// When the run's targets already come from CIS, the extract is not consulted for gaps. It does
// hold 480 pregnant women for Dunor and 600 infants for Hollin, yet both requests answer nothing.
// The figure the run does hold is prorated as usual, 1,200 to 300.
TEST_F(EpiDeckGridHelpers, UnderTheCisSourceNothingFallsBack) {
    extract(EXTRACT);
    targets::Targets t;
    t.source = std::string(targets::CIS);
    t.districts.set("Dunor", targets::Values{{"surviving_infants", 1200}});
    const auto m = model_of("REGION", "2026Q1");
    const auto grid = pptx::_grid_helpers(context_of(m, &t));
    EXPECT_EQ(grid.target_of("Dunor", "surviving_infants"), 300.0);
    EXPECT_EQ(grid.target_of("Dunor", "pregnant_women"), std::nullopt);
    EXPECT_EQ(grid.target_of("Hollin", "surviving_infants"), std::nullopt);
}

TEST_F(EpiDeckGridHelpers, HealthAreaCases) {
    extract(EXTRACT);
    auto m = model_of("Dunor", "2026Q1");
    epi_data::entry(m.health_areas, "Upper Ridge").set("Penta1", 7);
    add_facility(m, "CSI A", "Dunor", {"202601", "202602", "202603"}, "Upper Ridge");
    // Grouped with Upper Ridge although the area is written in capitals. The area then has 3 + 1 =
    // 4 reports of two facilities times three months = 6.
    add_facility(m, "CSI B", "Dunor", {"202601"}, "UPPER RIDGE");
    const targets::Targets t = microplan();
    // In a district deck the units are health areas, and the three look-ups do not match names
    // alike. Targets and completeness ignore case, while value_of wants the exact name, unlike the
    // regional deck, where "dunor" finds Dunor.
    const auto grid = pptx::_grid_helpers(context_of(m, &t));
    EXPECT_EQ(grid.value_of("Upper Ridge", "Penta1"), 7.0);
    EXPECT_EQ(grid.value_of("upper ridge", "Penta1"), std::nullopt);  // exact names only
    EXPECT_EQ(grid.target_of("upper ridge", "surviving_infants"), 30.0);
    // Not in the microplan: the CIS area figure, prorated, a stock included.
    EXPECT_EQ(grid.target_of("Upper Ridge", "pregnant_women"), 60.0);
    // Taken from the area's total population in the extract: 1,200 × 3 / 12 = 300.
    EXPECT_EQ(grid.target_of("Upper Ridge", "population_estimated"), 300.0);
    EXPECT_EQ(grid.target_of("Lower Ridge", "pregnant_women"), std::nullopt);
    EXPECT_NEAR(*grid.completeness_of("upper ridge"), 4.0 / 6.0 * 100.0, 1e-9);
    EXPECT_EQ(grid.completeness_of("Lower Ridge"), std::nullopt);
}

// ---------------------------------------------------------------------------
// Reporting completeness

TEST(EpiDeckPeriodCompleteness, PooledNotAveraged) {
    // Dunor: five facilities over two months, 9 of 10 received; Hollin: one
    // facility, 1 of 2.
    auto m = model_of("REGION", "202601-202602");
    add_facility(m, "CSI A", "Dunor", {"202601", "202602"});
    add_facility(m, "CSI B", "Dunor", {"202601", "202602"});
    add_facility(m, "CSI C", "Dunor", {"202601", "202602"});
    // Its district is in capitals but it belongs to Dunor. Without it Dunor would have 7 reports
    // of 8, 87.5%, and not 9 of 10.
    add_facility(m, "CSI D", "DUNOR", {"202601", "202602"});
    add_facility(m, "CSI E", "Dunor", {"202601"});
    add_facility(m, "CSB H", "Hollin", {"202602"});
    // If this facility entered the pool, it would add one report received and two expected: 11 of
    // 14, about 78.6%.
    add_facility(m, "CSB X", "", {"202601"});  // belongs to no district
    epi_data::entry(m.districts, "Dunor").set("Penta1", 5);
    epi_data::entry(m.districts, "Hollin").set("Penta1", 1);
    const auto ctx = context_of(m, nullptr);
    // Stops the test when there is no figure, because the next line dereferences the optional and
    // that is undefined on an empty one.
    ASSERT_TRUE(pptx::_period_completeness(ctx));
    // Reports are added up before dividing: 9 + 1 of 10 + 2, about 83.3%. The mean of the two
    // districts' 90% and 50% would be 70%.
    EXPECT_NEAR(*pptx::_period_completeness(ctx), 10.0 / 12.0 * 100.0, 1e-9);
    const auto per_unit = pptx::_reporting_completeness(ctx);
    ASSERT_EQ(per_unit.size(), 2u);
    EXPECT_EQ(per_unit.begin()->first, "Dunor");
    EXPECT_NEAR(*per_unit.find("Dunor"), 90.0, 1e-9);
    EXPECT_NEAR(*per_unit.find("Hollin"), 50.0, 1e-9);
}

TEST(EpiDeckPeriodCompleteness, NoUnitNoMonthAndADistrictDeck) {
    const auto empty = model_of("REGION", "2026Q1");
    // With no unit there is nothing to divide by, so the pooled figure is absent and not 0, and
    // the per-unit map is empty.
    EXPECT_EQ(pptx::_period_completeness(context_of(empty, nullptr)), std::nullopt);
    EXPECT_EQ(pptx::_reporting_completeness(context_of(empty, nullptr)).size(), 0u);

    auto m = model_of("Dunor", "2026Q1");
    add_facility(m, "CSI A", "Dunor", {"202601", "202602"});
    // No month reported, but its three months are still expected. The pool is 2 of 6, and its own
    // completeness is 0, a figure and not a gap.
    add_facility(m, "CSI B", "Dunor", {});
    // Belongs to another district, so the Dunor deck leaves it out and lists two units.
    add_facility(m, "CSB H", "Hollin", {"202601"});
    const auto ctx = context_of(m, nullptr);
    EXPECT_NEAR(*pptx::_period_completeness(ctx), 2.0 / 6.0 * 100.0, 1e-9);
    const auto per_unit = pptx::_reporting_completeness(ctx);
    ASSERT_EQ(per_unit.size(), 2u);
    EXPECT_NEAR(*per_unit.find("CSI A"), 2.0 / 3.0 * 100.0, 1e-9);
    EXPECT_EQ(*per_unit.find("CSI B"), 0.0);
}

namespace {

// District Dunor holds five open facilities and a closed one.
class EpiDeckCompletenessNote : public corvane::testing::epi::IngestDeployment {
protected:
    // The base class writes its files first and the tree is put afterwards, so this tree is the
    // one that stands, whatever the base wrote under the same name.
    void write_metadata() override {
        IngestDeployment::write_metadata();
        corvane::testing::epi::put(res() / "metadata" / "orgunit_tree_LM.json", R"J([
 {"id": "BxcwVS7acCS", "name": "Lowmarch", "level": 2},
 {"id": "dDunor00001", "name": "District Dunor", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "aNord000001", "name": "AS Nord", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "fA000000001", "name": "CSI A", "level": 5, "parent": {"id": "aNord000001"}},
 {"id": "fB000000001", "name": "CSI B", "level": 5, "parent": {"id": "aNord000001"}},
 {"id": "fC000000001", "name": "CSI C", "level": 5, "parent": {"id": "aNord000001"}},
 {"id": "fD000000001", "name": "CSI D", "level": 5, "parent": {"id": "aNord000001"}},
 {"id": "fE000000001", "name": "CSI E", "level": 5, "parent": {"id": "aNord000001"}},
 {"id": "fF000000001", "name": "CSI F (Closed)", "level": 5, "parent": {"id": "aNord000001"}}
])J");
    }
    // The note for a Dunor model whose data carries these facilities.
    static std::string note(const std::vector<std::string>& reporting, const char* lang) {
        auto m = model_of("Dunor", "2026Q1");
        for (const auto& name : reporting) add_facility(m, name, "Dunor", {"202601"});
        // The language is given twice, here for the scope and in the context below. The object is
        // named so that it lives until the note has been built.
        const corvane::testing::epi::ReportLanguage language(lang);
        return pptx::_completeness_note(context_of(m, nullptr, lang));
    }
};

// The part of the note that does not depend on the facilities. When all five open ones carry data
// it is the whole note, with no sentence about exclusions.
constexpr const char* BASE_EN =
    "One report is expected from a facility in each month DHIS2 expects one of it, whether it reported or not. The "
    "on-time count is capped at the reports that facility sent. The percentage beside it is that count over the "
    "reports the timeliness dataset expects, which can be a wider set than the facilities counted for completeness.";
constexpr const char* BASE_FR =
    "Un rapport est attendu d'une formation chaque mois o\u00f9 DHIS2 en attend un, qu'elle ait rapport\u00e9 ou non. "
    "Le compte \u00e0 temps est plafonn\u00e9 aux rapports que la formation a envoy\u00e9s. Le pourcentage \u00e0 "
    "c\u00f4t\u00e9 est ce compte sur les rapports attendus par le jeu de donn\u00e9es de promptitude, qui peut "
    "\u00eatre plus large que les formations compt\u00e9es pour la compl\u00e9tude.";

}  // namespace

// The note names the tree's open facilities that carry no data. Up to three are all named; from
// four on, the first three are named and the rest counted, so four give "CSI A, CSI B, CSI C and 1
// more". One facility takes the singular wording. CSI F is closed and not counted: with CSI E
// alone reporting, four are missing, not five.
TEST_F(EpiDeckCompletenessNote, OneThreeAndFourFacilitiesInBothLanguages) {
    struct Case {
        std::vector<std::string> reporting;
        const char* lang;
        std::string expected;
    };
    const std::string en = BASE_EN;
    const std::string fr = BASE_FR;
    const Case cases[] = {
        {{"CSI A", "CSI B", "CSI C", "CSI D", "CSI E"}, "en", en},
        {{"CSI A", "CSI B", "CSI C", "CSI D"}, "en",
         en + " 1 facility carries no EPI data and is excluded: CSI E. [For the EPI Unit: confirm whether they "
              "vaccinate.]"},
        {{"CSI A", "CSI B", "CSI C", "CSI D"}, "fr",
         fr + " 1 formation sans donn\u00e9e PEV est exclue : CSI E. [Pour le Service PEV : confirmer si elles "
              "vaccinent.]"},
        {{"CSI A", "CSI E"}, "en",
         en + " 3 facilities carry no EPI data and are excluded: CSI B, CSI C, CSI D. [For the EPI Unit: confirm "
              "whether they vaccinate.]"},
        {{"CSI A", "CSI E"}, "fr",
         fr + " 3 formations sans donn\u00e9e PEV sont exclues : CSI B, CSI C, CSI D. [Pour le Service PEV : confirmer "
              "si elles vaccinent.]"},
        {{"CSI E"}, "en",
         en + " 4 facilities carry no EPI data and are excluded: CSI A, CSI B, CSI C and 1 more. [For the EPI "
              "Unit: confirm whether they vaccinate.]"},
        {{"CSI E"}, "fr",
         fr + " 4 formations sans donn\u00e9e PEV sont exclues : CSI A, CSI B, CSI C et 1 autre. [Pour le Service "
              "PEV : confirmer si elles vaccinent.]"},
    };
    // The cases have no names, but the language and the number of reporting facilities together
    // are different for each, which is enough to find the one that failed.
    for (const auto& c : cases) EXPECT_EQ(note(c.reporting, c.lang), c.expected) << c.lang << c.reporting.size();
}
