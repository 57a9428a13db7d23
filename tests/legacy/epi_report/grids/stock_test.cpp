// The deck's vaccine-management pages and a district's stock table: what
// was used against what was recorded, wastage of the sums in the total
// row, dashes for what no record carries.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace ref = corvane::legacy::epi_report::epi_reference_tables;
namespace fmt = corvane::legacy::epi_report::formatting;
using Names = std::vector<std::string>;
using Row = std::vector<std::string>;
using Value = std::optional<double>;
using Record = ref::StockRecord;

namespace {

// Compared as a whole cell, and also joined to a colour marker for the coloured dash in the stock
// grid.
const std::string D(fmt::DASH);

}  // namespace

TEST(EpiVaccineManagementGrid, UsedAgainstRecordedAndWastageOfTheSums) {
    corvane::testing::epi::ReportLanguage lang("en");
    // Taken from the real page table, so this test also pins the titles, the order of the groups
    // and the antigens each one sums.
    const auto& page = ref::MANAGEMENT_PAGES()[0].groups;  // BCG, OPV, Penta
    // Stock is keyed by vaccine (OPV, Penta) but doses by antigen (OPV1, Penta1); the group ties
    // the two together.
    const std::map<std::pair<std::string, std::string>, Record> stock{
        {{"Alder", "BCG"}, {{"used", 481}}},
        {{"Alder", "OPV"}, {{"used", 0}}},
        {{"Birch", "BCG"}, {{"used", 1000}, {"received", 1200}}},
        {{"Birch", "Penta"}, {}},  // an empty record
    };
    const std::map<std::pair<std::string, std::string>, double> doses{{{"Alder", "BCG"}, 615},
                                                                      {{"Alder", "OPV1"}, 10},
                                                                      {{"Alder", "OPV3"}, 5},
                                                                      {{"Birch", "BCG"}, 900},
                                                                      {{"Cedar", "Penta1"}, 7}};
    // No record (nullopt) and an empty record are different answers here, yet both must print a
    // dash: Cedar has the first, Birch's Penta the second.
    const auto stock_of = [&](const std::string& unit, const std::string& key) -> std::optional<Record> {
        const auto found = stock.find({unit, key});
        if (found == stock.end()) return std::nullopt;
        return found->second;
    };
    // An antigen nobody recorded comes back empty, not as 0. Alder's Penta doses are therefore a
    // dash, while its OPV sum simply skips what is missing.
    const auto doses_of = [&](const std::string& unit, const std::string& antigen) -> Value {
        const auto found = doses.find({unit, antigen});
        return found == doses.end() ? Value() : Value(found->second);
    };
    const auto grid = ref::vaccine_management_grid({"Alder", "Birch", "Cedar"}, stock_of, doses_of, page);
    // "Doses recorded" and "Wastage" repeat under each vaccine, so a column can be told apart only
    // by its position.
    EXPECT_EQ(grid.headers, (Names{"HD", "B.C.G. Qty used", "Doses recorded", "Wastage", "OPV Qty used",
                                   "Doses recorded", "Wastage", "Penta Qty used", "Doses recorded", "Wastage"}));
    struct Case {
        std::size_t row;
        Row cells;
    };
    // Wastage is (used - recorded) / used, printed without a percent sign: Birch's (1000 - 900) /
    // 1000 gives 10. The 1,200 received plays no part. The total works on the sums, so Alder's
    // excess of doses turns it to "To validate" although Birch alone is green. Penta's doses still
    // print and add up where no used quantity is known.
    const Case cases[] = {
        // 481 used against 615 children is no wastage rate but a figure to
        // validate, red; a used quantity of 0 prints 0 and has no wastage;
        // OPV1 and OPV3 alone make 15.
        {0, {"Alder", "481", "615", "{{R}}To validate", "0", "15", D, D, D, D}},
        {1, {"Birch", "1,000", "900", "{{G}}10", D, D, D, D, D, D}},
        {2, {"Cedar", D, D, D, D, D, D, D, "7", D}},
        // The sums: 1,481 used against 1,515 recorded; no unit used Penta.
        {3, {"LOWMARCH", "1,481", "1,515", "{{R}}To validate", "0", "15", D, D, "7", D}},
    };
    ASSERT_EQ(grid.rows.size(), 4u);
    for (const auto& c : cases) EXPECT_EQ(grid.rows[c.row], c.cells) << c.row;
}

// Unlike the service and strategy grids, whose totals start at 0, these totals stay dashes until
// some unit supplies a value.
TEST(EpiVaccineManagementGrid, NoUnitsGiveADashedTotalRow) {
    const auto& page = ref::MANAGEMENT_PAGES()[1].groups;  // MR, HPV, malaria
    const auto grid = ref::vaccine_management_grid(
        {}, [](const std::string&, const std::string&) { return std::optional<Record>(); },
        [](const std::string&, const std::string&) { return Value(); }, page);
    // Index 7 opens the third group: one name column, then three columns for each of the two
    // groups before it.
    EXPECT_EQ(grid.headers[7], "Malaria Vaccine (VAP) Qty used");
    EXPECT_EQ(grid.rows, (std::vector<Row>{{"LOWMARCH", D, D, D, D, D, D, D, D, D}}));
    // A group without antigen keys records no doses.
    const std::vector<ref::VaccineGroup> empty_group{{"X", "X", {}}};
    // The doses lookup would answer 1 to any antigen, so the dash shows it added nothing. With 5
    // used and no doses known, wastage is a dash, not 100.
    const auto none = ref::vaccine_management_grid(
        {"A"},
        [](const std::string&, const std::string&) {
            return std::optional<Record>(Record{{"used", 5}});
        },
        [](const std::string&, const std::string&) { return Value(1.0); }, empty_group);
    EXPECT_EQ(none.rows[0], (Row{"A", "5", D, D}));
}

TEST(EpiStockGrid, SixMovementsPerVaccine) {
    corvane::testing::epi::ReportLanguage lang("fr");
    // BCG is a full record whose figures agree: 1200 + 500 - 650 = 1050. OPV holds two of the six
    // movements, which must land in the Used and Stock-out columns by key, not by position.
    const std::map<std::string, Record> held{
        {"BCG",
         {{"opening", 1200}, {"received", 500}, {"used", 650}, {"closing", 1050}, {"lost", 0}, {"stockout_days", 0}}},
        {"OPV", {{"used", 40}, {"stockout_days", -2}}},
        {"Penta", {}},
    };
    const auto stock_of = [&](const std::string& key) -> std::optional<Record> {
        const auto found = held.find(key);
        if (found == held.end()) return std::nullopt;
        return found->second;
    };
    // One row per vaccine asked for, in that order, and no total row: four names give four rows.
    const auto grid = ref::stock_grid({"BCG", "OPV", "Penta", "MR"}, stock_of);
    EXPECT_EQ(grid.headers,
              (Names{"Antigen", "Opening stock", "Received", "Used", "Closing stock", "Lost", "Stock-out days"}));
    ASSERT_EQ(grid.rows.size(), 4u);
    // French groups thousands with a narrow no-break space, U+202F, so a plain space would not
    // match. A recorded 0 prints as 0; the dash is kept for a movement the record lacks.
    EXPECT_EQ(grid.rows[0], (Row{"BCG", "1\u202f200", "500", "650", "1\u202f050", "0", "0"}));
    // A negative number of stock-out days is not printed: the cell is a dash in red, which sets it
    // apart from the plain dash of a value never reported.
    EXPECT_EQ(grid.rows[1], (Row{"OPV", D, D, "40", D, D, std::string(fmt::RED) + D}));
    EXPECT_EQ(grid.rows[2], (Row{"Penta", D, D, D, D, D, D}));
    EXPECT_EQ(grid.rows[3], (Row{"MR", D, D, D, D, D, D}));
    // With no vaccine the table is empty, as there is no total row to remain.
    EXPECT_TRUE(ref::stock_grid({}, stock_of).rows.empty());
}

// The flows keep their own names as keys, and the closing stock, a separate field of the bucket,
// joins them under "closing".
TEST(EpiStockGrid, RecordOfAModelBucket) {
    epi_data::StockBucket bucket;
    bucket.flows.set("received", 10);
    bucket.flows.set("used", 7);
    bucket.closing = 3;
    const Record record = ref::stock_record(bucket);
    // An opening of 3 - 10 + 7 = 0 could be worked out, but the key stays absent, and stock_grid
    // prints an absent key as a dash, not as 0.
    EXPECT_EQ(record.find("opening"), nullptr);  // the identity did not hold it
    EXPECT_EQ(*record.find("received"), 10);
    EXPECT_EQ(*record.find("used"), 7);
    EXPECT_EQ(*record.find("closing"), 3);
}
