// Period labels and what the data tree holds for a period.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "legacy/halvern/read/readiness.hpp"
#include "legacy/halvern/read/tree_files.hpp"
#include "legacy/halvern/read/tree_support.hpp"

namespace generate = corvane::legacy::halvern::generate;
using corvane::legacy::halvern::Stop;
using corvane::testing::halvern::ScratchTree;

namespace {
// Both ends are included and a one-digit month gets a leading zero: ("2025", 9, 10) gives 202509
// and 202510. With first above last the list is empty.
std::vector<std::string> months(const std::string& year, int first, int last) {
    std::vector<std::string> out;
    for (int m = first; m <= last; ++m) out.push_back(year + (m < 10 ? "0" : "") + std::to_string(m));
    return out;
}
}  // namespace

// A label of six digits is a single month and expands to no list, even 202513, whose month does
// not exist. Years, quarters and halves expand to their months in order: quarter n starts at month
// 3n - 2, so Q3 gives 7 to 9.
TEST(HalvernPeriods, MonthsOfEachLabel) {
    struct Case {
        const char* label;
        std::vector<std::string> months;
    };
    const std::vector<Case> cases = {
        {"202507", {}},
        {"202513", {}},
        {"2025", months("2025", 1, 12)},
        {"2026Q1", months("2026", 1, 3)},
        {"2026Q2", months("2026", 4, 6)},
        {"2025Q3", months("2025", 7, 9)},
        {"2025Q4", months("2025", 10, 12)},
        {"2025S1", months("2025", 1, 6)},
        {"2025S2", months("2025", 7, 12)},
    };
    for (const Case& c : cases) EXPECT_EQ(generate::months_of(c.label), c.months) << c.label;
}

// months_of and missing_months throw Stop on these labels, while prev_of answers nullopt. A caller
// that asks prev_of first therefore gets no error from a bad label.
TEST(HalvernPeriods, RefusedLabelsStopTheRunAndHaveNoComparison) {
    for (const char* label : {"2025Q5", "2025Q0", "2025S3", "2025q1", "25Q1", "202501-202503", " 2025", "2025 ", "",
                              "20251", "2025s1", "2025H1"}) {
        SCOPED_TRACE(label);
        try {
            generate::months_of(label);
            ADD_FAILURE() << "accepted";
        } catch (const Stop& e) {
            // The message quotes the label exactly as given, so the blank in " 2025" or an empty
            // label stays visible between the quotes.
            EXPECT_EQ(std::string(e.what()),
                      "unrecognised period '" + std::string(label) + "' (use YYYYMM, YYYY, YYYYQn or YYYYSn)");
        }
        EXPECT_THROW(generate::missing_months(label), Stop);
        EXPECT_EQ(generate::prev_of(label), std::nullopt);
    }
}

// The comparison period is the one just before, of the same kind, stepping over the year where
// needed: 2025Q1 gives 2024Q4 and 202601 gives 202512. 202600 has six digits but no month 0 to
// step back from, so it gives nullopt.
TEST(HalvernPeriods, ComparisonPeriods) {
    struct Case {
        const char* label;
        std::optional<std::string> prev;
    };
    const std::vector<Case> cases = {
        {"202601", "202512"}, {"202511", "202510"}, {"202608", "202607"}, {"202510", "202509"},
        {"2025", "2024"},     {"2025Q1", "2024Q4"}, {"2025Q3", "2025Q2"}, {"2025Q4", "2025Q3"},
        {"2025S1", "2024S2"}, {"2025S2", "2025S1"}, {"202600", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(generate::prev_of(c.label), c.prev) << c.label;
}

// The steps share one tree and build on each other: each block counts on the files put by the
// blocks before it, so their order matters.
TEST(HalvernReadiness, OutputExportsAndMissingMonths) {
    ScratchTree tree;
    EXPECT_EQ(generate::out_dir("2025Q4"), tree.root() / "2025Q4" / "out");
    EXPECT_FALSE(generate::has_output("202507"));
    EXPECT_FALSE(generate::has_csvs("202507"));
    EXPECT_EQ(generate::missing_months("202507"), std::vector<std::string>{"202507"});

    // An export of another month in the folder does not count.
    tree.put("202507/LM_202508_Dunor.csv", "x");
    tree.put("202507/notes.txt", "x");
    EXPECT_FALSE(generate::has_csvs("202507"));
    tree.put("202507/LMWK_202507_Dunor.csv", "x");
    EXPECT_TRUE(generate::has_csvs("202507"));
    EXPECT_TRUE(generate::missing_months("202507").empty());

    // This month has a document but no export. REGION.json is enough for has_output, yet it is no
    // district document, so even the empty name finds nothing here.
    tree.put("202508/out/REGION.json", "{}");
    EXPECT_TRUE(generate::has_output("202508"));
    EXPECT_TRUE(generate::district_files("202508").empty());
    EXPECT_EQ(generate::find_district("Dunor", "202508"), std::nullopt);
    EXPECT_EQ(generate::find_district("", "202508"), std::nullopt);

    // A quarter whose months all have documents or exports misses none,
    // though it has no documents itself.
    tree.put("202509/LM_202509_Ash_Vale.csv", "x");
    // July counts through its LMWK export, August through REGION.json and September through this
    // export. The year then misses the other nine months.
    EXPECT_FALSE(generate::has_output("2025Q3"));
    EXPECT_TRUE(generate::missing_months("2025Q3").empty());
    EXPECT_EQ(generate::missing_months("2025"), (std::vector<std::string>{"202501", "202502", "202503", "202504",
                                                                          "202505", "202506", "202510", "202511",
                                                                          "202512"}));
    // Asking creates nothing.
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "2025Q3"));
}

// An exact name, whatever its case and with or without the District prefix, wins over a partial
// one: "bar" gives District_Bar although District_Abar sorts first and contains it. A partial name
// takes the first match in sorted order, so "ba" gives District_Abar, and so does the empty name.
TEST(HalvernReadiness, FindDistrictByTypedName) {
    ScratchTree tree;
    for (const char* name : {"District_Dunor.json", "REGION.json", "District_Foo_Bar.json", "District_Abar.json",
                             "District_Bar.json", "District_Zeta.json", "District_alpha.json", "notes.txt"})
        tree.put(std::string("202601/out/") + name, "{}");
    // The order is by character code, which puts capitals before small letters: District_alpha
    // comes after District_Zeta.
    EXPECT_EQ(generate::district_files("202601"),
              (std::vector<std::string>{"District_Abar", "District_Bar", "District_Dunor", "District_Foo_Bar",
                                        "District_Zeta", "District_alpha"}));
    struct Case {
        const char* typed;
        std::optional<std::string> found;
    };
    const std::vector<Case> cases = {
        {"Dunor", "District_Dunor"},        {"dunor", "District_Dunor"},        {"DUNOR", "District_Dunor"},
        {"District_Dunor", "District_Dunor"}, {"district_dunor", "District_Dunor"},
        {"District Dunor", "District_Dunor"}, {"dun", "District_Dunor"},        {"Kor", std::nullopt},
        {"foo bar", "District_Foo_Bar"},    {"bar", "District_Bar"},            {"ba", "District_Abar"},
        {"", "District_Abar"},
    };
    for (const Case& c : cases) EXPECT_EQ(generate::find_district(c.typed, "202601"), c.found) << c.typed;
}
