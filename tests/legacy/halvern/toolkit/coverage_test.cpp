// Counts against population targets: the key coverage items of a period,
// and the same part of the year across five years.
#include <gtest/gtest.h>

#include "legacy/halvern/toolkit/report_tools_fixture.hpp"

namespace report = corvane::legacy::halvern::report;
using corvane::base::Regex;
using corvane::testing::document;
using corvane::testing::entry;
using corvane::testing::Json;

namespace {

const char* ANC = "Population_Femmes enceintes attendues";
const char* BIRTHS = "Population_LiveBirths (Naissance vivante)";
const char* INFANTS = "Population_0-11 mois";

Json bands(std::initializer_list<std::pair<const char*, Json>> values) {
    Json out = Json::object();
    for (const auto& [band, v] : values) out[band] = v;
    return out;
}

std::vector<std::string> labels_of(const std::vector<report::CoverageItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.label);
    return out;
}

class HalvernReportCoverage : public corvane::testing::ReportTree {
protected:
    // The district's band map of a year (none: no denominators file).
    void denominators(int year, const Json& district_bands) const {
        Json d = Json::object();
        d["District Dunor"] = district_bands;
        d["REGION"] = bands({{INFANTS, 99999}});
        d["_health_areas"] = Json::object();
        write("_metadata/denominators_" + std::to_string(year) + ".json", d.dump(1));
    }
    // A document of `period` counting `count` Penta 3 doses over two
    // facilities (and a lesser element the pattern also finds).
    void doses(const std::string& period, double count) const {
        put_doc(period, "District_Dunor",
                document("District Dunor", {entry("RMA2026_7.1 Penta 3 doses", "Fixe", 0, {{"F1", count / 2}}),
                                            entry("RMA2026_7.1 Penta 3 doses", "Mobile", 0, {{"F2", count / 2}}),
                                            entry("RMA2026_7.2 Penta3 ancien", "default", 1e6, {{"F1", 1}})}));
    }
    const Regex penta{"Penta ?3", Regex::IGNORECASE};
};

}  // namespace

TEST(HalvernReportCoverageItems, Table) {
    const Json list = Json::array({
        entry("RMA2026_3.1 Femmes enregistr\u00E9es en CPN1", "default", 40),
        entry("RMA2026_3.1 Femmes enregistr\u00E9es en CPN1", "Ado", 60),
        entry("RMA2026_3.2 CPN4 nombre", "default", 40),
        entry("RMA2026_3.3 CPN 4 autre", "default", 60),
        entry("RMA2026_7.1 Enfants ayant re\u00E7u le vaccin BCG", "default", 0),
        entry("RMA2026_7.2 PENTA3", "default", 330),
    });
    const Json dpop = bands({{ANC, 1200}, {BIRTHS, 0}, {INFANTS, 1200}});
    const auto items = report::coverage_items(list, dpop, 3);
    EXPECT_EQ(labels_of(items), (std::vector<std::string>{"ANC1 (1st ANC contact)", "ANC4 (4th ANC contact)", "Penta 3"}));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_DOUBLE_EQ(items[0].achieved, 100);  // one element: its rows add
    EXPECT_DOUBLE_EQ(items[1].achieved, 60);   // two elements: the larger
    EXPECT_DOUBLE_EQ(items[2].target, 300.0);
    EXPECT_DOUBLE_EQ(items[2].coverage, 110.0);  // not capped

    // BCG's band 0 gives no item though it matches; with births its zero
    // totals still give one.
    const auto with_births = report::coverage_items(list, bands({{BIRTHS, 120}}), 12);
    ASSERT_EQ(with_births.size(), 1u);
    EXPECT_EQ(with_births[0].label, "BCG");
    EXPECT_DOUBLE_EQ(with_births[0].achieved, 0);
    EXPECT_DOUBLE_EQ(with_births[0].coverage, 0.0);

    // months 0: a target of 0 and a coverage of 0 without a division.
    const auto none = report::coverage_items(list, dpop, 0);
    ASSERT_FALSE(none.empty());
    EXPECT_DOUBLE_EQ(none[0].target, 0.0);
    EXPECT_DOUBLE_EQ(none[0].coverage, 0.0);

    EXPECT_TRUE(report::coverage_items(list, Json::object(), 1).empty());
    EXPECT_TRUE(report::coverage_items(list, Json(), 1).empty());
    EXPECT_TRUE(report::coverage_items(Json::array(), dpop, 1).empty());
    EXPECT_TRUE(report::coverage_items(list, bands({{ANC, Json()}}), 1).empty());
}

TEST(HalvernReportCoverageItems, DosesOfTheTargetsAgeBandOnly) {
    // Penta 3 against the infants: the routine doses given at 0-11 months
    // (337 + 149), not those given at 12-23 months, nor the nomadic
    // population's; the same for BCG against the live births.
    const Json list = Json::array({
        entry("RMA2024_4.2_36.Nombre d'enfants vaccinés (Penta 3)", "Stratégie fixe, 0-11 mois", 337),
        entry("RMA2024_4.2_36.Nombre d'enfants vaccinés (Penta 3)", "Stratégie avancée, 0-11 mois", 149),
        entry("RMA2024_4.2_36.Nombre d'enfants vaccinés (Penta 3)", "Stratégie fixe, 12-23 mois", 44),
        entry("RMA2024_4.2_36.Nombre d'enfants vaccinés (Penta 3)", "Stratégie avancée, 12-23 mois", 25),
        entry("RMA2024_4.2_36.Nombre d'enfants vaccinés (Penta 3)", "Populations nomades, 0-11 mois", 7),
        entry("RMA2024_4.2_36.Nombre d'enfants rattrapés (Penta 3) (12-23 mois)", "Fixe", 24),
        entry("RMA2024_4.2_23.Nombre d'enfants ayant reçu le vaccin BCG (BCG)", "Stratégie fixe, 0-11 mois", 400),
        entry("RMA2024_4.2_23.Nombre d'enfants ayant reçu le vaccin BCG (BCG)", "Stratégie fixe, 12-23 mois", 67),
        // No age band in the category: every entry counts.
        entry("RMA2026_3.1 Femmes enregistrées en CPN1", "default", 500),
    });
    const auto items = report::coverage_items(list, bands({{ANC, 2400}, {BIRTHS, 3240}, {INFANTS, 2612}}), 3);
    ASSERT_EQ(labels_of(items), (std::vector<std::string>{"ANC1 (1st ANC contact)", "BCG", "Penta 3"}));
    EXPECT_DOUBLE_EQ(items[0].achieved, 500);
    EXPECT_DOUBLE_EQ(items[1].achieved, 400);
    EXPECT_DOUBLE_EQ(items[2].achieved, 486);
    EXPECT_NEAR(items[2].coverage, 74.4, 0.05);  // of 653, not 562 of 653 (86.0 %)

    // The second year's dose against the second year's children.
    const Json second = Json::array({
        entry("RMA2024_4.3_51.2ème dose de vaccin contre la Rougeole", "Stratégie fixe, 12-23 mois", 90),
        entry("RMA2024_4.3_51.2ème dose de vaccin contre la Rougeole", "Stratégie fixe, 24-35 mois", 10),
    });
    const report::Rows kept = report::target_rows(second, "Population_enfants 12-23 mois");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->at("total"), 90);
    // A target of no age in months keeps every entry.
    EXPECT_EQ(report::target_rows(second, ANC).size(), 2u);
}

TEST(HalvernReportCoverageItems, MonthsFraction) {
    struct Case {
        const char* period;
        double fraction;
    };
    const Case cases[] = {
        {"2026", 1.0},          {"2026S1", 0.5},        {"2026S2", 0.5},   {"2026Q4", 0.25},
        {"202603", 1.0 / 12.0}, {"202612", 1.0 / 12.0}, {"202613", 1.0},   {"2026q1", 1.0},
        {"", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        EXPECT_DOUBLE_EQ(report::months_fraction(c.period), c.fraction);
    }
}

TEST_F(HalvernReportCoverage, SamePartOfTheYearAcrossFiveYears) {
    for (int y = 2021; y <= 2026; ++y) denominators(y, bands({{INFANTS, 1200}}));
    struct Case {
        const char* period;
        std::vector<std::string> labels;
        double coverage;  // of 300 doses
    };
    const Case cases[] = {
        {"2026S1", {"S1 2022", "S1 2023", "S1 2024", "S1 2025", "S1 2026"}, 50.0},
        {"2026Q4", {"Q4 2022", "Q4 2023", "Q4 2024", "Q4 2025", "Q4 2026"}, 100.0},
        {"2026", {"2022", "2023", "2024", "2025", "2026"}, 25.0},
        // A month against one twelfth of each year's band.
        {"202603", {"Mar 2022", "Mar 2023", "Mar 2024", "Mar 2025", "Mar 2026"}, 300.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        const std::string suffix = std::string(c.period).substr(4);
        for (int y = 2021; y <= 2026; ++y) doses(std::to_string(y) + suffix, 300);
        const auto got = report::yearly_coverage("District_Dunor", penta, INFANTS, std::string_view(c.period));
        std::vector<std::string> labels;
        for (const auto& [label, coverage] : got) {
            labels.push_back(label);
            EXPECT_NEAR(coverage, c.coverage, 1e-9) << label;
        }
        EXPECT_EQ(labels, c.labels);
    }
}

TEST_F(HalvernReportCoverage, YearsLeftOut) {
    denominators(2022, bands({{INFANTS, 1000}}));
    denominators(2023, bands({{INFANTS, 0}}));
    // 2024 has a file without the district.
    write("_metadata/denominators_2024.json", "{\"District Other\": {\"Population_0-11 mois\": 5}}");
    denominators(2025, bands({{ANC, 1000}}));
    denominators(2026, bands({{INFANTS, 1000}}));
    // 2022 from its months: 202201 and 202203, 450 doses in all.
    doses("202201", 200);
    doses("202203", 250);
    for (int y = 2023; y <= 2026; ++y) doses(std::to_string(y) + "S1", 450);
    // 2027: a document, no denominators file.
    doses("2027S1", 450);
    put_doc("2026S1", "District_Dunor",
            document("District Dunor", {entry("RMA2026_7.1 Penta 3 doses", "Fixe", 9, {{"F1", 0}})}));

    const auto got = report::yearly_coverage("District_Dunor", penta, INFANTS, std::string_view("2026S1"));
    ASSERT_EQ(got.size(), 1u);  // 2023 band 0, 2024 no district, 2025 no band, 2026 count 0
    EXPECT_EQ(got[0].first, "S1 2022");
    EXPECT_DOUBLE_EQ(got[0].second, 90.0);
    // Every year of the span left out: an empty list.
    EXPECT_TRUE(report::yearly_coverage("District_Dunor", penta, INFANTS, std::string_view("2027S1")).empty());

    EXPECT_TRUE(report::yearly_coverage("District_Dunor", penta, INFANTS, std::string_view("2022S1"), 1).size() == 1u);
    EXPECT_TRUE(report::yearly_coverage("District_Dunor", penta, INFANTS, std::string_view("2023S1"), 1).empty());
    EXPECT_TRUE(report::yearly_coverage("District_Dunor", penta, INFANTS, std::string_view("2022S1"), 0).empty());
    for (const char* bad : {"", "S12026", "202", "20x6S1"})
        EXPECT_TRUE(report::yearly_coverage("District_Dunor", penta, INFANTS, std::string_view(bad)).empty()) << bad;
    EXPECT_TRUE(report::yearly_coverage("District_Dunor", penta, INFANTS, std::nullopt).empty());

    // A malformed denominators file is not caught.
    write("_metadata/denominators_2026.json", "{");
    EXPECT_THROW(report::yearly_coverage("District_Dunor", penta, INFANTS, std::string_view("2026S1"), 1),
                 corvane::base::ValueError);
}
