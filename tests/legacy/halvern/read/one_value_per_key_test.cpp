// One value per DHIS2 key in every reader of data-value exports: the
// month's parse, the weekly, campaign, TB cohort and population readers,
// each run on the same table of exports, its figure counted by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/json_read.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/campaigns.hpp"
#include "legacy/halvern/read/denominators.hpp"
#include "legacy/halvern/read/parse.hpp"
#include "legacy/halvern/read/pnlt.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "legacy/halvern/read/weekly.hpp"

namespace fs = std::filesystem;
namespace halvern = corvane::legacy::halvern;
using corvane::testing::halvern::put_fixture_metadata;
using corvane::testing::halvern::ScratchTree;

namespace {

// One exported row of the fixture's one element at Dunor's CSI Alpha (F1):
// the period is the first of the reader's two ("p1") or its second ("p2").
struct Row {
    std::string value;
    std::string period = "p1";
    std::string org_unit = "F1";
    std::string category = "C1";
    std::string attribute = "A1";
    bool deleted = false;
};
using Export = std::vector<Row>;

struct Case {
    const char* what;
    std::vector<Export> exports;  // in the order the reader reads them
    double figure;                // the element's figure, counted by hand
};

Row again(std::string value) { return {std::move(value)}; }

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"the same value twice in one export", {{again("10"), again("10")}}, 10},
        {"met again in one export with another value: the first stays", {{again("10"), again("12")}}, 10},
        {"the same value in two exports", {{again("10")}, {again("10")}}, 10},
        {"another value in the later export: the first stays", {{again("10")}, {again("12")}}, 10},
        {"a deleted row, then the value", {{{"99", "p1", "F1", "C1", "A1", true}, again("10")}}, 10},
        {"a value that is no number, then the value", {{again("x"), again("10")}}, 10},
        {"another attribute option combination: two values", {{again("10"), {"5", "p1", "F1", "C1", "A2"}}}, 15},
        {"another category option combination: two values", {{again("10"), {"5", "p1", "F1", "C2"}}}, 15},
        {"another org unit: two values", {{again("10"), {"5", "p1", "F5"}}}, 15},
        {"another period: two values", {{again("10"), {"5", "p2"}}}, 15},
    };
    return table;
}

// What a reader needs of the table: the element its figure reads, the
// texts of the two periods, where each export goes and the figure read.
struct Reader {
    const char* name;
    const char* element_name;
    std::string p1, p2;
    // The relative path of the i-th export; all exports into one file (in
    // their order) for a reader that reads one file.
    std::function<std::string(std::size_t)> file;
    std::function<std::optional<double>()> figure;
};

const char* HEADER = "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value,deleted\n";

std::string text_of(const Export& rows, const Reader& reader) {
    std::string text;
    for (const Row& r : rows)
        text += std::string("X1,") + (r.period == "p1" ? reader.p1 : reader.p2) + "," + r.org_unit + "," + r.category +
                "," + r.attribute + "," + r.value + "," + (r.deleted ? "true" : "false") + "\n";
    return text;
}

// The tree of one case: the fixture's metadata with the reader's element
// as X1, both combinations named as the TB reader's "cured", the exports.
void write_case(const ScratchTree& tree, const Reader& reader, const Case& c) {
    put_fixture_metadata(tree);
    tree.put("_metadata/all_dataelements.json",
             std::string("[{\"id\": \"X1\", \"name\": \"") + reader.element_name + "\"}]");
    tree.put("_metadata/meta_bundle.json", "{\"categoryOptionCombos\": [{\"id\": \"C1\", \"name\": \"Guéri\"},"
                                           " {\"id\": \"C2\", \"name\": \"Guérison, Féminin\"}]}");
    std::vector<std::pair<std::string, std::string>> files;
    for (std::size_t i = 0; i < c.exports.size(); ++i) {
        const std::string name = reader.file(i);
        if (!files.empty() && files.back().first == name) files.back().second += text_of(c.exports[i], reader);
        else files.emplace_back(name, HEADER + text_of(c.exports[i], reader));
    }
    const auto now = fs::file_time_type::clock::now();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path path = tree.put(corvane::base::path_from(files[i].first), files[i].second);
        // The population reader reads the newest export first: the first is.
        fs::last_write_time(path, now - std::chrono::hours(1 + static_cast<int>(i)));
    }
}

void expect_each_case(const Reader& reader) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(std::string(reader.name) + ": " + c.what);
        ScratchTree tree;
        write_case(tree, reader, c);
        const std::optional<double> figure = reader.figure();
        ASSERT_TRUE(figure);
        EXPECT_DOUBLE_EQ(*figure, c.figure);
    }
}

}  // namespace

TEST(HalvernOneValuePerKey, MonthlyParse) {
    // The rule the other readers follow: the month's indicator documents.
    expect_each_case({"monthly", "Consultations totales", "202607", "202606",
                      [](std::size_t i) { return "202607/LM_202607_Dunor_" + std::to_string(i) + ".csv"; },
                      []() -> std::optional<double> {
                          std::ostringstream quiet;
                          halvern::parse::aggregate("202607", quiet);
                          const auto doc = corvane::base::read_json(halvern::apppaths::ROOT() / "202607" / "out" /
                                                                    "District_Dunor.json");
                          double total = 0;
                          for (const auto& entry : doc.at("indicators")) total += entry.at("total").get<double>();
                          return total;
                      }});
}

TEST(HalvernOneValuePerKey, WeeklySurveillance) {
    expect_each_case({"weekly", "MAPE16_DS_Cas_Paludisme", "2026W1", "2026W2",
                      [](std::size_t i) { return "_weekly/MAPEWK_Dunor_" + std::to_string(i) + ".csv"; },
                      []() -> std::optional<double> {
                          const auto rows = halvern::weekly::totals(halvern::weekly::load("Dunor", 2026));
                          if (rows.empty()) return std::nullopt;
                          return rows.front().cases;
                      }});
}

TEST(HalvernOneValuePerKey, Campaigns) {
    // The year's export and the shared folder's, read in that order.
    expect_each_case({"campaigns", "CAMP_MILDA distribuées", "2026", "2026Q1",
                      [](std::size_t i) {
                          return std::string(i == 0 ? "2026" : "_campaigns") + "/CAMP_2026_Dunor.csv";
                      },
                      []() -> std::optional<double> {
                          const auto list = halvern::campaigns::load("Dunor", "2026");
                          if (list.empty()) return std::nullopt;
                          return halvern::campaigns::headline(list.front()).total;
                      }});
    // A key whose first value is 0 holds 0: the later 5 is not its value.
    ScratchTree tree;
    put_fixture_metadata(tree);
    tree.put("_metadata/all_dataelements.json", "[{\"id\": \"X1\", \"name\": \"CAMP_MILDA distribuées\"}]");
    tree.put("2026/CAMP_2026_Dunor.csv", std::string(HEADER) + "X1,2026,F1,C1,A1,0,false\nX1,2026,F1,C1,A1,5,false\n");
    EXPECT_TRUE(halvern::campaigns::load("Dunor", "2026").empty());
}

TEST(HalvernOneValuePerKey, TbCohort) {
    // One export a year: the table's exports one after the other in it.
    expect_each_case({"TB cohort", "PNLT_4.2_TB_R Résultats nouveaux cas confirmés bactériologiquement", "2026Q1",
                      "2026Q2", [](std::size_t) { return std::string("_pnlt/PNLT_2026_Dunor.csv"); },
                      []() -> std::optional<double> {
                          const auto cohort = halvern::pnlt::load("Dunor", "2026");
                          if (!cohort) return std::nullopt;
                          EXPECT_DOUBLE_EQ(*cohort->outcomes.find("Cured"), cohort->cured_bact);
                          return cohort->cured_bact;
                      }});
}

TEST(HalvernOneValuePerKey, Population) {
    expect_each_case({"population", "Population_Totale (les deux sexe)", "2026", "202601",
                      [](std::size_t i) { return "_metadata/POPULATION_2026_" + std::to_string(i) + ".csv"; },
                      []() -> std::optional<double> {
                          std::ostringstream quiet;
                          halvern::denominators::main("2026", quiet);
                          const auto doc = corvane::base::read_json(halvern::denominators::denominators_file("2026"));
                          return doc.at("District Dunor").at("Population_Totale (les deux sexe)").get<double>();
                      }});
}
