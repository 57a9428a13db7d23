// The health-area look-ups of a district report: the area rows merged from
// the denominators and the model, the doses and prorated targets per area
// (the region's CIS figure where the microplan has none) and the reporting
// completeness of an area against its facilities in the tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/import/ingest_support.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace ref = corvane::legacy::epi_report::epi_reference_tables;
namespace targets = corvane::legacy::epi_report::targets;
namespace periods = corvane::legacy::epi_report::periods;
namespace config = corvane::legacy::epi_report::epi_config;
using Names = std::vector<std::string>;
using Value = std::optional<double>;

namespace {

epi_data::Model model_of(const std::string& scope, const std::string& period) {
    return epi_data::Model(scope, period, periods::months_for(period));
}

targets::Area area(const char* name, const char* district,
                   std::initializer_list<std::pair<const char*, double>> values) {
    targets::Area a;
    a.name = name;
    a.district = district;
    for (const auto& [field, v] : values) a.values.set(field, v);
    return a;
}

void add_area(targets::Targets& t, const char* key, targets::Area a) { t.areas.set(key, std::move(a)); }

// A small tree: AS Nord holds four open facilities and a closed one.
class EpiAreaHelpers : public corvane::testing::epi::IngestDeployment {
protected:
    void write_metadata() override {
        IngestDeployment::write_metadata();
        corvane::testing::epi::put(res() / "metadata" / "orgunit_tree_LM.json", R"J([
 {"id": "BxcwVS7acCS", "name": "Lowmarch", "level": 2},
 {"id": "dDunor00001", "name": "District Dunor", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "aNord000001", "name": "AS Nord", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "fN100000001", "name": "CSI N1", "level": 5, "parent": {"id": "aNord000001"}},
 {"id": "fN200000001", "name": "CSI N2", "level": 5, "parent": {"id": "aNord000001"}},
 {"id": "fN300000001", "name": "CSI N3", "level": 5, "parent": {"id": "aNord000001"}},
 {"id": "fN400000001", "name": "CSI N4", "level": 5, "parent": {"id": "aNord000001"}},
 {"id": "fN500000001", "name": "CSI N5 (Closed)", "level": 5, "parent": {"id": "aNord000001"}}
])J");
    }
    // The region's CIS extract of 2026: Dunor's AS Upper Ridge carries
    // pregnant women and a surviving-infants figure of its own.
    void extract() const {
        corvane::testing::epi::put(config::folders().METADATA / "cis_population_2026.json", R"({
 "District Dunor": {"Population_0-11 mois": 5000, "_health_areas": {
   "AS Upper Ridge": {"Population_Femmes enceintes attendues": 240, "Population_0-11 mois": 999},
   "AS Nord": {}}}})");
    }
};

}  // namespace

TEST(EpiAreasOf, MergesTheSourceAndTheModelSortedByFoldedName) {
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    add_area(t, "upperridge", area("Upper Ridge", "Dunor", {{"surviving_infants", 600}}));
    add_area(t, "lowerridge", area("Lower Ridge", "DUNOR", {}));
    add_area(t, "keyonly", area("", "dunor", {}));
    add_area(t, "ash", area("Ash", "Ash Vale", {}));
    auto model = model_of("Dunor", "2026Q1");
    model.health_areas.set("UpperRidge", {{"Penta1", 4}});
    model.health_areas.set("Upper Ridge", {{"Penta1", 1}});
    model.health_areas.set("alpha", {{"Penta1", 0}});

    // Differently written forms of one area are two rows; one written
    // identically in both counts once; a record without its name gives its key.
    const auto ctx = corvane::testing::epi::context_of(model, &t);
    EXPECT_EQ(ref::areas_of(ctx), (Names{"alpha", "keyonly", "Lower Ridge", "Upper Ridge", "UpperRidge"}));

    // The region matches no source area: the model's areas alone.
    auto region = model_of("REGION", "2026Q1");
    region.health_areas.set("Zed", {{"BCG", 1}});
    region.health_areas.set("ash", {{"BCG", 1}});
    EXPECT_EQ(ref::areas_of(corvane::testing::epi::context_of(region, &t)), (Names{"ash", "Zed"}));

    // A district without data gets the source's areas; with neither, none.
    const auto hollin_model = model_of("Ash Vale", "2026Q1");
    EXPECT_EQ(ref::areas_of(corvane::testing::epi::context_of(hollin_model, &t)), Names{"Ash"});
    const auto nowhere = model_of("Nowhere", "2026Q1");
    EXPECT_TRUE(ref::areas_of(corvane::testing::epi::context_of(nowhere, &t)).empty());
    EXPECT_TRUE(ref::areas_of(corvane::testing::epi::context_of(nowhere, nullptr)).empty());
}

// The workbook writes an area in capitals, the tree and the data another
// way: one area, one row, one target in the total; a workbook area the tree
// does not hold is named under the table, never a row adding its target.
TEST(EpiAreasOf, OneRowPerAreaWhateverTheSpellingAndNoneForAWorkbookAreaOutsideTheTree) {
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    add_area(t, targets::join_key("PORTA").c_str(), area("PORTA", "Dunor", {{"surviving_infants", 120}}));
    add_area(t, targets::join_key("BÉLAIR").c_str(), area("BÉLAIR", "Dunor", {{"surviving_infants", 240}}));
    add_area(t, targets::join_key("Dunor Nord").c_str(), area("Dunor Nord", "Dunor", {{"surviving_infants", 480}}));
    t.unmatched_workbook = {"Dunor Nord"};
    t.unmatched_tree = {"Kella"};
    auto model = model_of("Dunor", "2026Q1");
    model.health_areas.set("AS Porta", {{"Penta1", 39}});
    model.health_areas.set("Belair", {{"Penta1", 50}});
    model.health_areas.set("Kella", {{"Penta1", 7}});
    const auto ctx = corvane::testing::epi::context_of(model, &t);

    EXPECT_EQ(ref::areas_of(ctx), (Names{"AS Porta", "Belair", "Kella"}));
    const auto helpers = ref::area_helpers(ctx);
    EXPECT_EQ(helpers.target_of("AS Porta", "surviving_infants"), 30.0);
    EXPECT_EQ(helpers.target_of("Belair", "surviving_infants"), 60.0);

    // The zero-dose grid's total holds each target once: 30 + 60.
    const ref::Grid grid = ref::unvaccinated_grid(ref::areas_of(ctx), helpers.value_of, helpers.target_of);
    ASSERT_EQ(grid.rows.size(), 4U);
    EXPECT_EQ(grid.rows.back()[1], "90");

    std::string note;
    for (const auto& line : ref::unmatched_areas_note(ctx)) note += line + "\n";
    EXPECT_NE(note.find("Not in the table: Dunor Nord"), std::string::npos) << note;
    EXPECT_NE(note.find("No target in the denominator workbook: Kella"), std::string::npos) << note;
}

// The equity counts of the regional report and of the deck read one list:
// each area named as the data names it, so that its doses are found, and
// no workbook area the tree lacks (it would count as an area below 50 %).
TEST(EpiAreaRowsByDistrict, TheDataSpellingAndNoAreaOutsideTheTree) {
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    add_area(t, targets::join_key("PORTA").c_str(), area("PORTA", "Dunor", {{"surviving_infants", 120}}));
    add_area(t, targets::join_key("Dunor Nord").c_str(), area("Dunor Nord", "Dunor", {{"surviving_infants", 480}}));
    add_area(t, targets::join_key("Kella").c_str(), area("Kella", "Pellham", {{"surviving_infants", 60}}));
    t.unmatched_workbook = {"Dunor Nord"};
    auto model = model_of("REGION", "2026Q1");
    model.health_areas.set("Porta", {{"Penta3", 39}});
    const auto ctx = corvane::testing::epi::context_of(model, &t);
    using Rows = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ref::area_rows_by_district(ctx), (Rows{{"Dunor", "Porta"}, {"Pellham", "Kella"}}));
}

TEST_F(EpiAreaHelpers, MicroplanTargetsFallBackOnTheRegionsCisFigure) {
    extract();
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    add_area(t, "upperridge", area("Upper Ridge", "Dunor", {{"surviving_infants", 600}}));
    auto model = model_of("Dunor", "2026Q1");
    model.health_areas.set("UpperRidge", {{"Penta1", 0}});
    const auto ctx = corvane::testing::epi::context_of(model, &t);
    const auto helpers = ref::area_helpers(ctx);

    struct Case {
        const char* area;
        const char* field;
        Value expected;
    };
    const Case cases[] = {
        {"Upper Ridge", "surviving_infants", 150.0},  // the run's own 600 over a quarter
        {"UpperRidge", "surviving_infants", 150.0},   // the same join key
        {"Upper Ridge", "pregnant_women", 60.0},      // the CIS figure 240 x 3 / 12
        {"upper-ridge", "pregnant_women", 60.0},     {"Nord", "pregnant_women", std::nullopt},  // an empty CIS record
        {"Nowhere", "pregnant_women", std::nullopt},                                            // no area anywhere
        {"Upper Ridge", "girls_9y", std::nullopt},  // a field neither carries
    };
    for (const auto& c : cases) EXPECT_EQ(helpers.target_of(c.area, c.field), c.expected) << c.area << " " << c.field;

    EXPECT_EQ(helpers.value_of("UpperRidge", "Penta1"), 0.0);  // a recorded zero stays zero
    EXPECT_EQ(helpers.value_of("UpperRidge", "BCG"), std::nullopt);
    EXPECT_EQ(helpers.value_of("Upper Ridge", "Penta1"), std::nullopt);  // the model's name exactly

    // The extract is read once for the build: later look-ups, and a second
    // set of them, answer from what was loaded.
    std::filesystem::remove(config::folders().METADATA / "cis_population_2026.json");
    const auto again = ref::area_helpers(ctx);
    EXPECT_EQ(again.target_of("Upper Ridge", "pregnant_women"), 60.0);
    EXPECT_EQ(ctx.regional_cis(), ctx.regional_cis());
}

TEST_F(EpiAreaHelpers, CisTargetsAreNotLookedUpTwice) {
    extract();
    targets::Targets t;
    t.source = std::string(targets::CIS);
    add_area(t, "upperridge", area("Upper Ridge", "Dunor", {{"surviving_infants", 1200}}));
    const auto model = model_of("Dunor", "2026Q1");
    const auto ctx = corvane::testing::epi::context_of(model, &t);
    const auto helpers = ref::area_helpers(ctx);
    EXPECT_EQ(ctx.regional_cis(), nullptr);
    EXPECT_EQ(helpers.target_of("Upper Ridge", "surviving_infants"), 300.0);
    EXPECT_EQ(helpers.target_of("Upper Ridge", "pregnant_women"), std::nullopt);
}

TEST_F(EpiAreaHelpers, MissingExtractLeavesTheMicroplanAlone) {
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    add_area(t, "upperridge", area("Upper Ridge", "Dunor", {{"surviving_infants", 600}}));
    const auto model = model_of("Dunor", "2026Q1");
    const auto ctx = corvane::testing::epi::context_of(model, &t);
    const auto helpers = ref::area_helpers(ctx);
    EXPECT_EQ(helpers.target_of("Upper Ridge", "surviving_infants"), 150.0);
    EXPECT_EQ(helpers.target_of("Upper Ridge", "pregnant_women"), std::nullopt);
}

// An area's completeness counts the reports its district's does: each
// expected facility filed under it owes one a month (DHIS2 gave no figure
// here), received in a month it reported a dose.
TEST_F(EpiAreaHelpers, CompletenessCountsTheReportsOfTheAreasExpectedFacilities) {
    auto model = model_of("Dunor", "2026Q1");
    for (const char* f : {"CSI N1", "CSI N2", "CSI N3", "CSI N4", "CSI Other"}) {
        model.facility_area.set(f, "AS Nord");
        model.facility_district.set(f, "Dunor");
        epi_data::entry(model.facilities, f).set("Penta1", 1);
    }
    model.facility_area.set("CSI N2", "as nord");  // the area's name compared by its join key
    model.facility_area.set("CSI Other", "AS Sud");
    const auto report = [&](const char* month, std::initializer_list<const char*> facilities) {
        epi_data::NameSet names;
        for (const char* f : facilities) names.insert(model.intern(f));
        model.reporting_facilities.set(month, names);
    };
    report("202601", {"CSI N1", "CSI N2", "CSI N3", "CSI N4"});
    report("202602", {"CSI N1", "CSI N2", "CSI N3", "CSI N4", "CSI Other"});
    report("202603", {"CSI N1", "CSI N2"});
    const auto ctx = corvane::testing::epi::context_of(model, nullptr);
    const auto helpers = ref::area_helpers(ctx);

    // Four facilities over three months: 12 expected, 10 received.
    const Value share = helpers.completeness_of("AS Nord");
    ASSERT_TRUE(share);
    EXPECT_DOUBLE_EQ(*share, 10.0 / 12.0 * 100.0);
    EXPECT_NEAR(*share, 83.3333, 1e-3);
    const Value south = helpers.completeness_of("AS Sud");
    ASSERT_TRUE(south);
    EXPECT_DOUBLE_EQ(*south, 100.0 / 3.0);
    EXPECT_EQ(helpers.completeness_of("AS Est"), std::nullopt);  // no expected facility under it
}
