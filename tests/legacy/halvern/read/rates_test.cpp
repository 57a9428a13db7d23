// Reporting rates: completeness and timeliness weighted by the expected
// reports, read once per process.
#include <gtest/gtest.h>

#include "base/error.hpp"
#include "legacy/halvern/read/rates.hpp"
#include "legacy/halvern/read/reader_fixture.hpp"

namespace rates = corvane::legacy::halvern::rates;

namespace {

// row() writes its fields in this order. The reader goes by the column names, as a test below with
// shuffled columns shows.
const char* HEADER = "dx,period,orgunit,district,value\n";

// The rates are held for the whole process, so a test that writes files must do so before its
// first look-up, or call forget() again.
class HalvernRates : public corvane::testing::ReaderTree {
protected:
    // Drops what an earlier test in the same process may have loaded.
    HalvernRates() { rates::forget(); }
    // Keeps this tree's figures from reaching tests that run later, including those of other
    // fixtures.
    ~HalvernRates() override { rates::forget(); }

    // One rate row: dataset.metric, period, district, value.
    static std::string row(const std::string& dx, const std::string& period, const std::string& district,
                           const std::string& value) {
        return dx + "," + period + ",ou1," + district + "," + value + "\n";
    }
    // which indexes MAR_DATASETS unchecked. The dx is the dataset, a dot and the metric.
    static std::string rma(int which, const std::string& metric, const std::string& period,
                           const std::string& value, const std::string& district = "Dunor") {
        return row(std::string(rates::MAR_DATASETS[which]) + "." + metric, period, district, value);
    }
};

}  // namespace

TEST_F(HalvernRates, WeightedAcrossDatasets) {
    // Completeness is reports received over expected, 100 * (9 + 10) / 20 = 95; the given
    // REPORTING_RATE is not needed. Timeliness has no count of its own, so each dataset's rate is
    // weighted by its expected reports: (80 * 10 + 100 * 10) / 20 = 90. Blanks around a number are
    // ignored.
    write("_metadata/reporting_rates_202601.csv",
          std::string(HEADER) + rma(0, "EXPECTED_REPORTS", "202601", "10") + rma(0, "ACTUAL_REPORTS", "202601", "9") +
              rma(0, "REPORTING_RATE_ON_TIME", "202601", "80") + rma(0, "REPORTING_RATE", "202601", "90") +
              rma(1, "EXPECTED_REPORTS", "202601", "10") + rma(1, "ACTUAL_REPORTS", "202601", "10") +
              rma(1, "REPORTING_RATE_ON_TIME", "202601", " 100 "));
    const auto s = rates::mar_summary("Dunor", {"202601"});
    ASSERT_TRUE(s.comp && s.timely);
    EXPECT_DOUBLE_EQ(*s.comp, 95);
    EXPECT_DOUBLE_EQ(*s.timely, 90);
    ASSERT_EQ(s.series.size(), 1u);
    EXPECT_DOUBLE_EQ(s.series.at("202601").first, 95);
    EXPECT_DOUBLE_EQ(s.series.at("202601").second, 90);
}

TEST_F(HalvernRates, OverallIsNotTheMeanOfPeriods) {
    // The two periods asked for first stand at 100 and 50 per cent. Their mean would be 75, but
    // the sums give 25 of 40, or 62.5.
    write("_metadata/reporting_rates_q1.csv",
          std::string(HEADER) + rma(0, "EXPECTED_REPORTS", "202601", "10") + rma(0, "ACTUAL_REPORTS", "202601", "10") +
              rma(2, "EXPECTED_REPORTS", "202602", "30") + rma(2, "ACTUAL_REPORTS", "202602", "15") +
              rma(2, "EXPECTED_REPORTS", "202603", "5") + rma(2, "ACTUAL_REPORTS", "202603", "6"));
    // 202601 is named twice and must count once; counted twice it would give 35 of 50, or 70.
    const auto s = rates::mar_summary("Dunor", {"202602", "202601", "202601"});
    ASSERT_TRUE(s.comp);
    EXPECT_DOUBLE_EQ(*s.comp, 62.5);
    // Reports were expected but no on-time rate is held, so timeliness is 0, not empty.
    EXPECT_DOUBLE_EQ(*s.timely, 0);
    EXPECT_EQ(s.series.size(), 2u);
    // Every period with an empty list; 12 of 10 stays above 100.
    const auto all = rates::mar_summary("Dunor", {});
    EXPECT_EQ(all.series.size(), 3u);
    EXPECT_DOUBLE_EQ(all.series.at("202603").first, 120);
    // Summed over the three periods: 10 + 15 + 6 received of 10 + 30 + 5 expected.
    EXPECT_DOUBLE_EQ(*all.comp, 100.0 * 31 / 45);
}

TEST_F(HalvernRates, DistrictNamesAreExact) {
    write("_metadata/reporting_rates_x.csv", std::string(HEADER) + rma(0, "EXPECTED_REPORTS", "202601", "4", "Ash Vale") +
                                                 rma(0, "ACTUAL_REPORTS", "202601", "3", "Ash Vale"));
    EXPECT_DOUBLE_EQ(*rates::mar_summary("Ash Vale", {"202601"}).comp, 75);
    // Case, a trailing blank, an underscore and a missing space each make another name. No folding
    // is done here, unlike the PNLT file names, where a space matches an underscore.
    for (const char* other : {"ash vale", "Ash Vale ", "Ash_Vale", "AshVale"}) {
        SCOPED_TRACE(other);
        const auto s = rates::mar_summary(other, {"202601"});
        // An unknown district gives empty values, so it cannot be mistaken for one that reported
        // nothing.
        EXPECT_FALSE(s.comp);
        EXPECT_FALSE(s.timely);
        EXPECT_TRUE(s.series.empty());
    }
    // No look-up adds a district.
    EXPECT_EQ(rates::load().size(), 1u);
}

TEST_F(HalvernRates, LaterFileWinsAndNothingAdds) {
    // Files are merged metric by metric in name order. The second replaces the 2 with 7 and leaves
    // the expected 10 of the first in place, hence 70.
    write("_metadata/reporting_rates_a.csv", std::string(HEADER) + rma(0, "EXPECTED_REPORTS", "202601", "10") +
                                                 rma(0, "ACTUAL_REPORTS", "202601", "2"));
    write("_metadata/reporting_rates_b.csv", std::string(HEADER) + rma(0, "ACTUAL_REPORTS", "202601", "7"));
    // Not a rate file by its name.
    write("_metadata/rates_reporting_c.csv", std::string(HEADER) + rma(0, "ACTUAL_REPORTS", "202601", "9"));
    EXPECT_DOUBLE_EQ(*rates::mar_summary("Dunor", {"202601"}).comp, 70);
}

TEST_F(HalvernRates, RowsWithoutANumberAreDropped) {
    // The columns are shuffled and orgunit is left out. The empty and "n/a" values are skipped, as
    // is the blank line. Expected and received are summed separately over the datasets, so 10 from
    // the first and 5 from the second give 50.
    write("_metadata/reporting_rates_a.csv",
          "district,value,period,dx\n"
          "Dunor,10,202601," + std::string(rates::MAR_DATASETS[0]) + ".EXPECTED_REPORTS\n"
          "Dunor,,202601," + std::string(rates::MAR_DATASETS[0]) + ".ACTUAL_REPORTS\n"
          "Dunor,n/a,202601," + std::string(rates::MAR_DATASETS[0]) + ".ACTUAL_REPORTS\n"
          "\n"
          "Dunor,5,202601," + std::string(rates::MAR_DATASETS[1]) + ".ACTUAL_REPORTS\n");
    EXPECT_DOUBLE_EQ(*rates::mar_summary("Dunor", {"202601"}).comp, 50);
}

TEST_F(HalvernRates, ADotSplitsOnce) {
    write("_metadata/reporting_rates_a.csv", std::string(HEADER) + row("X.A.B", "202601", "Dunor", "3"));
    // The figures are nested by district, dataset, period and metric. Only the first dot splits,
    // so the metric keeps the second one.
    EXPECT_DOUBLE_EQ(rates::load().at("Dunor").at("X").find("202601")->at("A.B"), 3);
}

TEST_F(HalvernRates, NoExpectedReports) {
    write("_metadata/reporting_rates_a.csv", std::string(HEADER) + rma(0, "ACTUAL_REPORTS", "202601", "3"));
    // With nothing expected there is no divisor, so the overall values stay empty. The period
    // still appears in the series, with zeros in place of rates.
    const auto s = rates::mar_summary("Dunor", {"202601"});
    EXPECT_FALSE(s.comp);
    EXPECT_FALSE(s.timely);
    ASSERT_EQ(s.series.size(), 1u);
    EXPECT_EQ(s.series.at("202601"), std::make_pair(0.0, 0.0));
}

TEST_F(HalvernRates, NoFolderNoFile) {
    // No rate file has been written, and that is an empty result, not an error.
    const auto s = rates::mar_summary("Dunor", {});
    EXPECT_FALSE(s.comp);
    EXPECT_TRUE(rates::load().empty());
}

TEST_F(HalvernRates, BrokenFilesFailTheLoadAndCacheNothing) {
    struct Case {
        const char* what;
        std::string text;
    };
    // One fault per file. A row that ends before its value is an error, while an empty value is
    // merely dropped. In the last case the byte f4 opens a longer UTF-8 sequence that the r after
    // it cannot continue.
    const Case cases[] = {
        {"dx without a dot", std::string(HEADER) + row("uMHYwNtFfLyEXPECTED", "202601", "Dunor", "3")},
        {"no value column", "dx,period,district\nX.A,202601,Dunor\n"},
        {"no district column", "dx,period,value\nX.A,202601,3\n"},
        {"a row ending before its value", std::string(HEADER) + "X.A,202601,ou1,Dunor\n"},
        {"not UTF-8", std::string(HEADER) + row("X.A", "202601", "Dun\xf4r", "3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed from the second turn on: the mended file of the turn before is still held, and
        // load() would return it without reading the broken one.
        rates::forget();
        write("_metadata/reporting_rates_a.csv", c.text);
        // There is no forget() between this failure and the look-up below, so that look-up proves
        // the failed load left nothing behind.
        EXPECT_THROW(rates::load(), corvane::base::ValueError);
        // Mended, the file is read afresh.
        write("_metadata/reporting_rates_a.csv", std::string(HEADER) + rma(0, "EXPECTED_REPORTS", "202601", "4") +
                                                     rma(0, "ACTUAL_REPORTS", "202601", "1"));
        EXPECT_DOUBLE_EQ(*rates::mar_summary("Dunor", {"202601"}).comp, 25);
    }
}

TEST_F(HalvernRates, ReadOncePerProcess) {
    write("_metadata/reporting_rates_a.csv", std::string(HEADER) + rma(0, "EXPECTED_REPORTS", "202601", "4") +
                                                 rma(0, "ACTUAL_REPORTS", "202601", "2"));
    EXPECT_DOUBLE_EQ(*rates::mar_summary("Dunor", {"202601"}).comp, 50);
    // Read now, this file would raise the rate to 4 of 4; the answer stays at 50 because the files
    // were read at the first look-up.
    write("_metadata/reporting_rates_b.csv", std::string(HEADER) + rma(0, "ACTUAL_REPORTS", "202601", "4"));
    EXPECT_DOUBLE_EQ(*rates::mar_summary("Dunor", {"202601"}).comp, 50);
    // Both calls must return a reference to the same held map, not a copy.
    EXPECT_EQ(&rates::load(), &rates::load());
}

TEST_F(HalvernRates, WeeksOfTheYearOnly) {
    const std::string mape(rates::WEEKLY_DATASETS[0]), conf(rates::WEEKLY_DATASETS[1]);
    // For 2026 the weeks give 5 + 10 of 20, or 75, and on-time rates of (40 * 10 + 100 * 10) / 20
    // = 70. Week 52 of 2025 would lift completeness if let in, and the monthly row would add 100
    // expected reports and a third week.
    write("_metadata/reporting_rates_w.csv",
          std::string(HEADER) + row(mape + ".EXPECTED_REPORTS", "2025W52", "Dunor", "10") +
              row(mape + ".ACTUAL_REPORTS", "2025W52", "Dunor", "10") +
              row(mape + ".EXPECTED_REPORTS", "2026W2", "Dunor", "10") +
              row(mape + ".ACTUAL_REPORTS", "2026W2", "Dunor", "5") +
              row(mape + ".REPORTING_RATE_ON_TIME", "2026W2", "Dunor", "40") +
              row(conf + ".EXPECTED_REPORTS", "2026W10", "Dunor", "10") +
              row(conf + ".ACTUAL_REPORTS", "2026W10", "Dunor", "10") +
              row(conf + ".REPORTING_RATE_ON_TIME", "2026W10", "Dunor", "100") +
              // Monthly rows do not count as weeks.
              row(std::string(rates::MAR_DATASETS[0]) + ".EXPECTED_REPORTS", "2026W3", "Dunor", "100"));
    const auto s = rates::weekly_summary("Dunor", 2026);
    ASSERT_TRUE(s.comp);
    EXPECT_DOUBLE_EQ(*s.comp, 75);
    EXPECT_DOUBLE_EQ(*s.timely, 70);
    ASSERT_EQ(s.series.size(), 2u);
    // The weeks are sorted as text, so W10 comes before W2; the series is not in calendar order.
    EXPECT_EQ(s.series.begin()->first, "2026W10");
    // The year may also be given as text. value() throws on an empty result, which would fail the
    // test.
    EXPECT_DOUBLE_EQ(rates::weekly_summary("Dunor", "2025").comp.value(), 100);
    // A year with none of its weeks held gives nothing, not other years'.
    const auto none = rates::weekly_summary("Dunor", 2027);
    EXPECT_FALSE(none.comp);
    EXPECT_FALSE(none.timely);
    EXPECT_TRUE(none.series.empty());
}
