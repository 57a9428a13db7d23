// The denominators of the whole region on the files the program folder
// ships: the microplan's and the CIS extract's regional figures are the
// sums of their districts, and the join names exactly the areas the sample
// deployment leaves unjoined (in Dunor: one area in the workbook only, one
// in the tree only, one spelt otherwise, which joins).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json_read.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "office/xlsx_reader.hpp"
#include "support/support.hpp"

namespace office = corvane::office;

namespace targets = corvane::legacy::epi_report::targets;
namespace config = corvane::legacy::epi_report::epi_config;
using targets::Targets;
using targets::Values;

namespace {

Values sum_of_districts(const Targets& t) {
    Values sums;
    for (const auto& [name, values] : t.districts)
        for (const auto& [field, v] : values) targets::detail::add(sums, field, v);
    return sums;
}

// The area of Dunor the workbook leaves out: its fifth in the tree.
std::string dunor_area_in_the_tree_only() {
    const auto areas = config::health_areas_of(config::districts().at("Dunor"));
    return areas.size() > 4 ? areas[4].first : "";
}

}  // namespace

TEST(EpiRegionTargets, MicroplanRegionIsTheSumOfItsDistricts) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const Targets t = targets::load(targets::MICROPLAN, "REGION", "2025");
    EXPECT_EQ(t.year, "2025");
    EXPECT_EQ(t.year_substituted, "");
    ASSERT_EQ(t.districts.size(), config::districts().size());
    for (const auto& [name, values] : t.districts) {
        EXPECT_TRUE(config::districts().contains(name)) << name;
        EXPECT_EQ(values.size(), 8u) << name;
    }
    EXPECT_EQ(t.scope, sum_of_districts(t));
    // The workbook's own total line (no district name, so no district)
    // holds the same sums, column by column.
    const office::XlsxReader book(config::folders().HERE / "references" / targets::microplan_file_name());
    const auto sheet = targets::read_sheet(book.sheet("HD TARGETS"));
    ASSERT_FALSE(sheet.rows.empty());
    const Values total = targets::fields_from(sheet.header, sheet.rows.back());
    ASSERT_EQ(total.size(), 8u);
    for (const auto& [field, v] : total) EXPECT_EQ(t.get(field), v) << field;

    // Every health area of the region, one entry each, found by its name
    // within its own district: a name two districts hold (AS Renonel of
    // Hollin and of Yarrow) is two entries, the second under area_key.
    EXPECT_GT(t.areas.size(), 100u);
    for (const auto& [key, area] : t.areas) {
        EXPECT_TRUE(key == targets::join_key(area.name) || key == targets::area_key(area.name, area.district)) << key;
        EXPECT_EQ(t.area_entry(area.name, area.district), &area) << key;
        EXPECT_FALSE(area.name.starts_with("AS ")) << area.name;
        EXPECT_TRUE(t.districts.contains(area.district)) << area.district;
    }
    const targets::Area* hollin = t.area_entry("Renonel", "Hollin");
    const targets::Area* yarrow = t.area_entry("Renonel", "Yarrow");
    ASSERT_NE(hollin, nullptr);
    ASSERT_NE(yarrow, nullptr);
    EXPECT_NE(hollin, yarrow);
    EXPECT_EQ(t.area_entry("Renonel"), nullptr);
    EXPECT_EQ(t.unmatched_workbook, std::vector<std::string>{"Dunor Nord"});
    EXPECT_EQ(t.unmatched_tree, std::vector<std::string>{dunor_area_in_the_tree_only()});
}

// A district's load reads the same shipped files, under wine too.
TEST(EpiRegionTargets, MicroplanDunorNamesTheSameMismatches) {
    const Targets t = targets::load(targets::MICROPLAN, "Dunor");
    EXPECT_EQ(t.scope, *t.districts.find("Dunor"));
    EXPECT_EQ(t.districts.size(), config::districts().size());
    EXPECT_EQ(t.unmatched_workbook, std::vector<std::string>{"Dunor Nord"});
    EXPECT_EQ(t.unmatched_tree, std::vector<std::string>{dunor_area_in_the_tree_only()});
    for (const auto& [key, area] : t.areas) EXPECT_EQ(area.district, "Dunor");
    // No coverage denominators the workbook does not carry.
    for (const char* field : {"pregnant_women", "girls_9y", "boys_9y"}) EXPECT_EQ(t.get(field), std::nullopt);
}

TEST(EpiRegionTargets, CisRegionIsTheSumOfItsDistricts) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const Targets t = targets::load(targets::CIS, "REGION", "2026");
    EXPECT_EQ(t.year_substituted, "");
    ASSERT_EQ(t.districts.size(), config::districts().size());
    EXPECT_FALSE(t.districts.contains("REGION"));
    // The extract holds the girls of nine, the cohort HPV is given to, and
    // no boys of nine: the girls' target is their own cohort, never the
    // 10-14 band, and the boys have none.
    const auto doc = corvane::base::read_json(config::folders().METADATA / "cis_population_2026.json");
    EXPECT_FALSE(t.girls_on_band);
    for (const auto& [name, values] : t.districts) {
        EXPECT_EQ(values.size(), 8u) << name;
        const double* girls = values.find("girls_9y");
        ASSERT_NE(girls, nullptr) << name;
        EXPECT_EQ(*girls, doc.at(name).at("Population_Filles de 9 ans").get<double>()) << name;
        EXPECT_NE(*girls, doc.at(name).at("Population_Adolescents 10-14 ans Feminin").get<double>()) << name;
        EXPECT_EQ(values.find("boys_9y"), nullptr) << name;
    }
    EXPECT_EQ(t.scope, sum_of_districts(t));
    // The extract's regional roll-up, skipped by the load, agrees.
    const Values region = targets::cis_values(doc.at("REGION"));
    ASSERT_EQ(region.size(), 8u);
    for (const auto& [field, v] : region) EXPECT_EQ(t.get(field), v) << field;
    for (const char* field : {"children_3_11m", "population_official"}) EXPECT_EQ(t.get(field), std::nullopt);
    EXPECT_GT(t.areas.size(), 100u);
    for (const auto& [key, area] : t.areas) EXPECT_FALSE(area.name.starts_with("AS ")) << area.name;
    EXPECT_TRUE(t.unmatched_workbook.empty());
    EXPECT_TRUE(t.unmatched_tree.empty());

    // A year the deployment does not hold: the 2026 extract stands in.
    const Targets earlier = targets::load(targets::CIS, "REGION", "2024");
    EXPECT_EQ(earlier.year, "2024");
    EXPECT_EQ(earlier.year_substituted, "2026");
    EXPECT_EQ(earlier.scope, t.scope);
}
