// Two districts that each hold a health area of one name (AS Maro of Dunor
// and AS Maro of Hollin), with their own doses and their own targets: the
// model, the denominators, the regional zero-dose rows, the data-quality
// findings and the deck's look-ups keep them apart, each under its own
// district.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "legacy/epi_report/deck/lookups.hpp"
#include "legacy/epi_report/findings/quality.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/import/ingest_support.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "office/xlsx_writer.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace ref = corvane::legacy::epi_report::epi_reference_tables;
namespace targets = corvane::legacy::epi_report::targets;
namespace quality = corvane::legacy::epi_report::quality;
namespace pptx = corvane::legacy::epi_report::epi_pptx;
namespace office = corvane::office;
using corvane::testing::epi::put;
using Value = std::optional<double>;

namespace {

// Dunor: AS Maro (CSI Maro, CSI Kelba). Hollin: AS Maro (CSB Maro), AS Lac
// (CSI Lac).
constexpr const char* TREE = R"J([
 {"id": "BxcwVS7acCS", "name": "Lowmarch", "level": 2},
 {"id": "dDunor00001", "name": "District Dunor", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "dHollin0001", "name": "District Hollin", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "aMaroD00001", "name": "AS Maro", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "aMaroH00001", "name": "AS Maro", "level": 4, "parent": {"id": "dHollin0001"}},
 {"id": "aLacH000001", "name": "AS Lac", "level": 4, "parent": {"id": "dHollin0001"}},
 {"id": "fMaroD00001", "name": "CSI Maro", "level": 5, "parent": {"id": "aMaroD00001"}},
 {"id": "fKelbaD0001", "name": "CSI Kelba", "level": 5, "parent": {"id": "aMaroD00001"}},
 {"id": "fMaroH00001", "name": "CSB Maro", "level": 5, "parent": {"id": "aMaroH00001"}},
 {"id": "fLacH000001", "name": "CSI Lac", "level": 5, "parent": {"id": "aLacH000001"}}
])J";

// The region's CIS extract, Hollin first: the girls' band of each AS Maro
// its own.
constexpr const char* EXTRACT = R"({
 "District Hollin": {"Population_0-11 mois": 800, "_health_areas": {
   "AS Maro": {"Population_Adolescents 10-14 ans Feminin": 300},
   "AS Lac": {"Population_Adolescents 10-14 ans Feminin": 200}}},
 "District Dunor": {"Population_0-11 mois": 1500, "_health_areas": {
   "AS Maro": {"Population_Adolescents 10-14 ans Feminin": 500}}}})";

class EpiSameNameAreas : public corvane::testing::epi::IngestDeployment {
protected:
    void write_metadata() override {
        IngestDeployment::write_metadata();
        put(res() / "metadata" / "orgunit_tree_LM.json", TREE);
        put(res() / "metadata" / "cis_population_2026.json", EXTRACT);
        write_workbook();
    }

    // Surviving infants a year: Dunor's Maro 400, Hollin's Maro 320 and Lac
    // 160 (a quarter: 100, 80 and 40).
    void write_workbook() const {
        const auto t = [](const char* text) { return office::XlsxValue(std::string(text)); };
        const auto n = [](double v) { return office::XlsxValue(v); };
        office::XlsxWorkbook book;
        auto& hd = book.active();
        hd.set_title("HD TARGETS");
        hd.append({t("Region"), t("District sanitaire"), t("0_11_mois estimees")});
        hd.append({t("LM"), t("District Dunor"), n(1200)});
        hd.append({t("LM"), t("District Hollin"), n(900)});
        auto& ha = book.add_sheet("HA TARGETS");
        ha.append({t("Region"), t("District sanitaire"), t("Aire de sant\u00e9"), t("0_11_mois estimees")});
        ha.append({t("LM"), t("District Dunor"), t("AS Maro"), n(400)});
        ha.append({t("LM"), t("District Hollin"), t("AS Maro"), n(320)});
        ha.append({t("LM"), t("District Hollin"), t("AS Lac"), n(160)});
        const auto where = res() / "references" / "microplan_targets_2026.xlsx";
        std::filesystem::create_directories(where.parent_path());
        book.save(where);
    }

    // Penta 1 each month of 2026Q1: Dunor's Maro 10 + 5, Hollin's Maro 20,
    // Lac 8 (a quarter: 45, 60 and 24); Dunor's Maro silent when asked.
    std::shared_ptr<corvane::testing::epi::ingest::Cache> imported(bool dunor_silent = false) {
        std::string lines;
        for (const char* month : {"202601", "202602", "202603"})
            for (const auto& [unit, value] :
                 {std::pair{"fMaroD00001", 10}, {"fKelbaD0001", 5}, {"fMaroH00001", 20}, {"fLacH000001", 8}}) {
                const std::string_view id = unit;
                if (dunor_silent && (id == "fMaroD00001" || id == "fKelbaD0001")) continue;
                lines += std::string("elPenta1001,") + month + "," + unit + ",coFixe00001,," + std::to_string(value) +
                         ",,,,false,false\n";
            }
        corvane::testing::epi::ingest::import_paths({file("LM_2026Q1.csv", corvane::testing::epi::export_of(lines))});
        return std::make_shared<corvane::testing::epi::ingest::Cache>(corvane::testing::epi::ingest::load_parsed());
    }
};

}  // namespace

TEST_F(EpiSameNameAreas, TheRegionKeepsEachDistrictsAreaWithItsOwnDosesAndTarget) {
    const auto cache = imported();
    const epi_data::Model region = epi_data::build(cache, "REGION", "2026Q1");
    EXPECT_EQ(region.area_names(), (std::vector<std::string>{"Lac", "Maro (Dunor)", "Maro (Hollin)"}));
    EXPECT_EQ(region.area("Maro (Dunor)", "Penta1"), 45.0);
    EXPECT_EQ(region.area("Maro (Hollin)", "Penta1"), 60.0);

    // Three areas of the workbook: two of them AS Maro.
    const targets::Targets plan = targets::load_microplan("REGION", "2026");
    EXPECT_EQ(plan.areas.size(), 3u);
    EXPECT_TRUE(plan.unmatched_workbook.empty());
    EXPECT_TRUE(plan.unmatched_tree.empty());

    // Each row its own district's target and doses: no area without Penta 1,
    // and each district's zero-dose children are its own (Dunor 100 - 45;
    // Hollin 80 - 60 and 40 - 24).
    const auto ctx = corvane::testing::epi::context_of(region, &plan);
    const std::vector<ref::AreaZeroDoseRow> rows = ref::area_zero_dose_rows(ctx);
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        EXPECT_TRUE(row.target) << row.district << " " << row.area;
        EXPECT_TRUE(row.penta1) << row.district << " " << row.area;
    }
    const ref::ZeroDoseOf zero = ref::zero_dose_by_area(rows);
    EXPECT_EQ(zero("Dunor").count, 55.0);
    EXPECT_EQ(zero("Dunor").base, 100.0);
    EXPECT_EQ(zero("Hollin").count, 36.0);
    EXPECT_EQ(zero("Hollin").base, 120.0);

    // Every workbook area is one that reported.
    EXPECT_TRUE(quality::assess(region, plan).no_data.empty());
}

TEST_F(EpiSameNameAreas, ADistrictReadsItsOwnAreasFiguresOfTheRegionsExtract) {
    const auto cache = imported();
    const epi_data::Model hollin = epi_data::build(cache, "Hollin", "2026Q1");
    const targets::Targets plan = targets::load_microplan("Hollin", "2026");
    const auto ctx = corvane::testing::epi::context_of(hollin, &plan);

    // The girls' band the microplan lacks comes from Hollin's AS Maro of the
    // region's extract (300 a year), never Dunor's (500).
    const ref::AreaHelpers report = ref::area_helpers(ctx);
    const pptx::GridHelpers deck = pptx::_grid_helpers(ctx);
    EXPECT_EQ(report.target_of("Maro", "girls_9y"), 75.0);
    EXPECT_EQ(deck.target_of("Maro", "girls_9y"), 75.0);
    EXPECT_EQ(report.target_of("Maro", "surviving_infants"), 80.0);

    // Hollin's AS Maro holds one facility of the tree, which reported every
    // month.
    EXPECT_EQ(report.completeness_of("Maro"), 100.0);
}

// Dunor's AS Maro silent: the region's model names Hollin's AS Maro "Maro"
// alone, and Dunor's row stands apart from it, with its own target and no
// doses (so it is named among the areas without Penta 1), never with
// Hollin's.
TEST_F(EpiSameNameAreas, ASilentAreaOfOneNameTakesNothingFromTheOther) {
    const auto cache = imported(true);
    const epi_data::Model region = epi_data::build(cache, "REGION", "2026Q1");
    EXPECT_EQ(region.area_names(), (std::vector<std::string>{"Lac", "Maro"}));
    const targets::Targets plan = targets::load_microplan("REGION", "2026");
    const auto ctx = corvane::testing::epi::context_of(region, &plan);

    using Rows = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ref::area_rows_by_district(ctx), (Rows{{"Dunor", "Maro (Dunor)"}, {"Hollin", "Maro"}, {"Hollin", "Lac"}}));
    const std::vector<ref::AreaZeroDoseRow> rows = ref::area_zero_dose_rows(ctx);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].district, "Dunor");
    EXPECT_EQ(rows[0].target, 100.0);
    EXPECT_EQ(rows[0].penta1, std::nullopt);
    EXPECT_EQ(rows[1].target, 80.0);
    EXPECT_EQ(rows[1].penta1, 60.0);
    const ref::ZeroDoseOf zero = ref::zero_dose_by_area(rows);
    EXPECT_EQ(zero("Dunor").count, std::nullopt);
    EXPECT_EQ(zero("Hollin").count, 36.0);
}
