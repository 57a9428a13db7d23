// The report toolkit's read side: a district's document of a period, the
// months of a period, a longer period assembled from its months, and the
// monthly series that read each month once.
#include <gtest/gtest.h>

#include "legacy/halvern/toolkit/report_tools_fixture.hpp"

namespace report = corvane::legacy::halvern::report;
namespace i18n = corvane::legacy::halvern::i18n;
using corvane::testing::document;
using corvane::testing::entry;
using corvane::testing::Json;

namespace {

// Adds nothing to ReportTree. The tests that put files on disk use it for write and put_doc, while
// the tests of pure string functions use plain TEST.
class HalvernReportDocuments : public corvane::testing::ReportTree {};

// Joins the year to each two-digit month in the order given, so months("2024", {"01", "02"}) is
// 202401, 202402. Comparing with the result therefore checks order as well as content.
std::vector<std::string> months(const std::string& year, std::initializer_list<const char*> mm) {
    std::vector<std::string> out;
    for (const char* m : mm) out.push_back(year + m);
    return out;
}

}  // namespace

TEST(HalvernReportMonths, OfPeriodCodes) {
    struct Case {
        const char* period;
        std::vector<std::string> months;
    };
    // An empty list has two meanings here: a single month such as 202401 is not expanded, not even
    // to itself, and a malformed code gives no months instead of an error. The whole string has to
    // match, so a trailing space, a leading letter, a lower-case q or a quarter outside 1 to 4 is
    // enough to give none.
    const Case cases[] = {
        {"2024", months("2024", {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"})},
        {"2024Q1", months("2024", {"01", "02", "03"})},
        {"2024Q2", months("2024", {"04", "05", "06"})},
        {"2024Q3", months("2024", {"07", "08", "09"})},
        {"2024Q4", months("2024", {"10", "11", "12"})},
        {"2024S1", months("2024", {"01", "02", "03", "04", "05", "06"})},
        {"2025S2", months("2025", {"07", "08", "09", "10", "11", "12"})},
        {"202401", {}},
        {"2024q1", {}},
        {"2024Q5", {}},
        {"2024Q0", {}},
        {"2024S3", {}},
        {"24Q1", {}},
        {"2024-01", {}},
        {"2024Q1 ", {}},
        {"x2024", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        EXPECT_EQ(report::Trend::months_of(c.period), c.months);
    }
}

TEST_F(HalvernReportDocuments, LoadAsStoredOrNone) {
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(report::load("District_Dunor", "202401"));
    // Reading the capture also ends it. A missing document has to be silent as well as empty.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // An existing file holding an empty map is a result, unlike a missing file. It is
    // load_period_doc that treats the two alike.
    write("202401/out/District_Dunor.json", "{}");
    const auto empty = report::load("District_Dunor", "202401");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->is_object() && empty->empty());

    const Json doc = document("District Dunor", {entry("A", "default", 3)}, "202402");
    put_doc("202402", "District_Dunor", doc);
    EXPECT_EQ(report::load("District_Dunor", "202402"), doc);

    // Truncated JSON throws instead of passing for a missing document.
    write("202403/out/District_Dunor.json", "{\"orgunit\": ");
    EXPECT_THROW(report::load("District_Dunor", "202403"), corvane::base::ValueError);
}

TEST(HalvernReportDocumentsNames, DistrictFileStem) {
    EXPECT_EQ(report::district_file("District Dunor"), "District_Dunor");
    EXPECT_EQ(report::district_file("District Ash Vale"), "District_Ash_Vale");
    // The slash becomes an underscore just as a space does, while the dots stay, so the stem
    // remains a single path component.
    EXPECT_EQ(report::district_file("District ../Nord"), "District_.._Nord");
}

TEST_F(HalvernReportDocuments, PeriodDocumentOwnOrFromMonths) {
    // The semester's own document wins, whatever months exist.
    Json own = document("District Dunor", {entry("S", "default", 9)}, "2024S1");
    // A document built from months holds only orgunit and indicators, so this extra key shows that
    // the stored one comes back whole.
    own["months_included"] = 6;
    put_doc("2024S1", "District_Dunor", own);
    put_doc("202401", "District_Dunor", document("District Dunor", {entry("A", "default", 1)}));
    EXPECT_EQ(report::load_period_doc("District_Dunor", "2024S1"), own);

    // Without it: the months present, in calendar order, nothing merged.
    put_doc("202503", "District_Ash_Vale",
            document("District Ash Vale (new)", {entry("A", "default", 2), entry("B", "default", 5)}));
    // January is written after March, so the order expected below can't come from the order of
    // writing.
    put_doc("202501", "District_Ash_Vale", document("District Ash Vale", {entry("A", "default", 1)}));
    const auto built = report::load_period_doc("District_Ash_Vale", "2025S1");
    ASSERT_TRUE(built);
    Json expected = Json::object();
    // The name is taken from March, the last month present, not from January. Element A keeps its
    // two rows, 1 then 2, and is not summed to 3.
    expected["orgunit"] = "District Ash Vale (new)";
    expected["indicators"] = Json::array({entry("A", "default", 1), entry("A", "default", 2), entry("B", "default", 5)});
    EXPECT_EQ(*built, expected);
    EXPECT_EQ(built->size(), 2u);

    // An empty own document counts as absent.
    write("2025Q1/out/District_Ash_Vale.json", "{}");
    const auto quarter = report::load_period_doc("District_Ash_Vale", "2025Q1");
    ASSERT_TRUE(quarter);
    // One row from January and two from March; February has no document and is passed over.
    EXPECT_EQ((*quarter)["indicators"].size(), 3u);

    // No month, or months with empty lists or empty maps: none.
    EXPECT_FALSE(report::load_period_doc("District_Ash_Vale", "2025S2"));
    put_doc("202607", "District_Ash_Vale", document("District Ash Vale", {}));
    write("202608/out/District_Ash_Vale.json", "{}");
    EXPECT_FALSE(report::load_period_doc("District_Ash_Vale", "2026S2"));

    // A month looks at itself only.
    EXPECT_FALSE(report::load_period_doc("District_Ash_Vale", "202502"));
    EXPECT_TRUE(report::load_period_doc("District_Ash_Vale", "202501"));

    // A month document without indicators is not caught.
    write("202701/out/District_Ash_Vale.json", "{\"orgunit\": \"X\"}");
    // An empty map is skipped as a month, but a map with content must have its indicators key, or
    // the whole period fails.
    EXPECT_THROW(report::load_period_doc("District_Ash_Vale", "2027Q1"), corvane::base::ValueError);
}

TEST_F(HalvernReportDocuments, TrendOfAFullYear) {
    for (int m = 1; m <= 12; ++m) {
        const std::string month = "2024" + std::string(m < 10 ? "0" : "") + std::to_string(m);
        // Two categories of one element, so month m totals m + 1: 2 in January and 13 in December.
        put_doc(month, "District_Dunor", document("District Dunor", {entry("X", "c1", m), entry("X", "c2", 1)}));
    }
    report::Trend trend("District_Dunor", "2024");
    EXPECT_EQ(trend.months().size(), 12u);
    const auto s = trend.series_element("X");
    EXPECT_EQ(s.labels, (std::vector<std::string>{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
                                                  "Nov", "Dec"}));
    ASSERT_EQ(s.values.size(), 12u);
    EXPECT_DOUBLE_EQ(s.values[0], 2);
    EXPECT_DOUBLE_EQ(s.values[11], 13);

    // Month labels follow the language set in i18n, which is not an argument of Trend. The labels
    // expected above need English to be in force when the test starts.
    i18n::set_lang("fr");
    report::Trend fr("District_Dunor", "2024Q1");
    EXPECT_EQ(fr.series_element("X").labels, (std::vector<std::string>{"Jan", "F\u00E9v", "Mar"}));
}

TEST_F(HalvernReportDocuments, TrendSkipsMonthsWithoutDocument) {
    put_doc("202403", "District_Dunor", document("District Dunor", {entry("X", "default", 4)}));
    put_doc("202407", "District_Dunor", document("District Dunor", {entry("Y", "default", 4)}));
    report::Trend trend("District_Dunor", "2024");
    // The pair names an element and one of its categories. Positions in labels and values count
    // the months that have a document, not calendar months: July is at index 1.
    const auto s = trend.series({"X", "default"});
    EXPECT_EQ(s.labels, (std::vector<std::string>{"Mar", "Jul"}));
    EXPECT_EQ(s.values, (std::vector<double>{4, 0}));  // July holds no X: 0, label kept
}

TEST_F(HalvernReportDocuments, TrendReadsEachMonthOnceCounted) {
    put_doc("202404", "District_Dunor", document("District Dunor", {entry("X", "default", 1)}));
    put_doc("202406", "District_Dunor", document("District Dunor", {entry("X", "default", 2)}));
    report::Trend trend("District_Dunor", "2024Q2");
    EXPECT_EQ(trend.months(), months("2024", {"04", "05", "06"}));
    const corvane::base::Regex x{"^X$"};
    EXPECT_EQ(trend.series_rx(x).values, (std::vector<double>{1, 2}));
    // The missing May counts as a look-up too, so the count is the months of the period, not the
    // files found.
    EXPECT_EQ(trend.lookups(), 3u);
    // Files changed or added after the first look-up are not seen again.
    put_doc("202405", "District_Dunor", document("District Dunor", {entry("X", "default", 7)}));
    // A second read of April would now throw, so the unchanged values below show that the stored
    // document was used.
    write("202404/out/District_Dunor.json", "not JSON");
    EXPECT_EQ(trend.series_rx_maxel(x).values, (std::vector<double>{1, 2}));
    EXPECT_EQ(trend.series({"X", "default"}).values, (std::vector<double>{1, 2}));
    EXPECT_EQ(trend.series_element("X").values, (std::vector<double>{1, 2}));
    EXPECT_EQ(trend.lookups(), 3u);
    // Absence is remembered like a document: May stays null although its file now exists.
    EXPECT_EQ(trend.doc("202405"), nullptr);
    ASSERT_NE(trend.doc("202406"), nullptr);
    EXPECT_EQ((*trend.doc("202406"))["orgunit"], "District Dunor");
}

TEST_F(HalvernReportDocuments, TrendOfAMonthIsEmpty) {
    put_doc("202401", "District_Dunor", document("District Dunor", {entry("X", "default", 1)}));
    report::Trend trend("District_Dunor", "202401");
    // A single month has no months to expand to, so its existing document is never looked up and
    // the series stays empty.
    EXPECT_TRUE(trend.months().empty());
    const auto s = trend.series_element("X");
    EXPECT_TRUE(s.labels.empty());
    EXPECT_TRUE(s.values.empty());
    EXPECT_EQ(trend.lookups(), 0u);
}

TEST_F(HalvernReportDocuments, TrendSelections) {
    put_doc("202401", "District_Dunor",
            document("District Dunor", {entry("A old", "c1", 25), entry("A old", "c2", 15), entry("B new", "default", 38),
                                        entry("X", "c1", 10), entry("X", "c2", 5)}));
    report::Trend trend("District_Dunor", "2024Q1");
    const corvane::base::Regex ab{"old|new"};
    // Rows are added per element first, then the largest element is taken: A old is 25 + 15 = 40
    // against 38 for B new. Taking the largest single row would give 38.
    EXPECT_EQ(trend.series_rx_maxel(ab).values, (std::vector<double>{40}));
    // Every matching row is added, across elements: 40 + 38 = 78.
    EXPECT_EQ(trend.series_rx(ab).values, (std::vector<double>{78}));
    EXPECT_EQ(trend.series({"X", "c1"}).values, (std::vector<double>{10}));
    // Both categories of X are added, 10 + 5, where the pair above picks c1 alone.
    EXPECT_EQ(trend.series_element("X").values, (std::vector<double>{15}));
    const corvane::base::Regex none{"nothing"};
    // A pattern that finds nothing still gives January a value of 0, because the month has a
    // document. February and March have none and give no value.
    EXPECT_EQ(trend.series_rx_maxel(none).values, (std::vector<double>{0}));
    // The pattern's own flags decide letter case.
    EXPECT_EQ(trend.series_rx(corvane::base::Regex{"^x$"}).values, (std::vector<double>{0}));
    EXPECT_EQ(trend.series_rx(corvane::base::Regex{"^x$", corvane::base::Regex::IGNORECASE}).values,
              (std::vector<double>{15}));
}
