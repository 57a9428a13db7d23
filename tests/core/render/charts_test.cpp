// Native charts in Word documents: what is drawn, the parts and
// relationships one chart adds, numbering, drawing ids, the inline drawing
// and the embedded workbook.
#include <gtest/gtest.h>

#include "base/error.hpp"
#include "base/files.hpp"
#include "core/render/docx_charts.hpp"
#include "office/xlsx_reader.hpp"
#include "render_support.hpp"

namespace dc = corvane::core::render::docx_charts;
namespace od = corvane::office::docx;
namespace fs = std::filesystem;
using corvane::testing::docx_read::Xml;
using corvane::testing::docx_read::zip_entry;
using corvane::testing::docx_read::zip_names;
using json = nlohmann::ordered_json;
using Lines = std::vector<std::string>;

namespace {

std::size_t part_count(od::Document& doc) { return doc.package().parts().size(); }

// The tests read the saved file back instead of the document in memory, so the writing of the
// package is covered too.
fs::path save(od::Document& doc, const std::string& name) {
    fs::path out = corvane::testing::output_dir("render/charts") / name;
    doc.save(out);
    return out;
}

// With nothing to draw, add_chart returns false and leaves no trace: no new part, no run in the
// paragraph and no chart relationship.
TEST(DocxCharts, NothingToDrawChangesNothing) {
    struct Case {
        std::string name;
        json categories, series;
    };
    // Series that are all null or empty count as nothing to draw. The last case holds the text
    // "abc", but without categories no value has a place, so it is not an error; the next test has
    // the same text under two categories and expects an exception.
    const std::vector<Case> cases = {
        {"no categories", nullptr, json::parse(R"({"A": [1, 2]})")},
        {"empty categories", json::array(), json::parse(R"({"A": [1, 2]})")},
        {"no series", json::parse(R"(["x", "y"])"), nullptr},
        {"all absent", json::parse(R"(["x", "y"])"), json::parse(R"({"A": [null, null], "B": []})")},
        {"unreadable but nothing to place", json::array(), json::parse(R"({"A": ["abc"]})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        od::Document doc;
        od::Paragraph p = doc.add_paragraph();
        const std::size_t parts = part_count(doc);
        EXPECT_FALSE(dc::add_chart(doc, p, c.categories, c.series));
        EXPECT_EQ(part_count(doc), parts);
        EXPECT_EQ(p.runs().size(), 0u);
        // Checked apart from the part count, because a relationship left behind would not change
        // that count.
        EXPECT_TRUE(doc.main_part().rels().of_type(std::string(dc::CHART_RT)).empty());
    }
}

TEST(DocxCharts, UnreadableValuesFailBeforeTheDocumentChanges) {
    // The four shapes are text that is no number, a nested list, a bare number in place of a list,
    // and a list in place of the object of series. In the first two a good value comes before the
    // bad one, so values must all be read before the document is touched.
    for (const char* series : {R"({"A": [1, "abc"]})", R"({"A": [1, [2]]})", R"({"A": 3})", R"([1, 2])"}) {
        SCOPED_TRACE(series);
        od::Document doc;
        od::Paragraph p = doc.add_paragraph();
        const std::size_t parts = part_count(doc);
        EXPECT_THROW(dc::add_chart(doc, p, json::parse(R"(["x", "y"])"), json::parse(series)),
                     corvane::base::ValueError);
        EXPECT_EQ(part_count(doc), parts);
        EXPECT_EQ(p.runs().size(), 0u);
    }
}

TEST(DocxCharts, DataGapsAndLabels) {
    od::Document doc;
    od::Paragraph p = doc.add_paragraph();
    // Categories may mix numbers and text and are written as text. A numeric string such as "12.5"
    // is accepted as a value.
    ASSERT_TRUE(dc::add_chart(doc, p, json::parse(R"([2023, 2024, "Q3"])"),
                              json::parse(R"({"Absent": [null, null, null], "Zeros": [0, 0, 0],
                                              "Mixed": [3, null, "12.5"]})")));
    fs::path file = save(doc, "gaps.docx");
    Xml chart(file, "word/charts/chart1.xml");
    // The all-absent series is left out; the others keep their order.
    EXPECT_EQ(chart.strs("//c:ser/c:tx//c:v"), (Lines{"Zeros", "Mixed"}));
    EXPECT_EQ(chart.strs("//c:ser[1]/c:cat//c:pt/c:v"), (Lines{"2023", "2024", "Q3"}));
    // Zeros are real points and are written out, unlike nulls; a series of zeros is therefore
    // drawn while an all-null one is not.
    EXPECT_EQ(chart.strs("//c:ser[1]/c:val//c:pt/c:v"), (Lines{"0", "0", "0"}));
    // The null leaves a hole in the indexes instead of shifting later points: 12.5 keeps index 2
    // and stays under "Q3".
    EXPECT_EQ(chart.strs("//c:ser[2]/c:val//c:pt/@idx"), (Lines{"0", "2"}));
    EXPECT_EQ(chart.strs("//c:ser[2]/c:val//c:pt/c:v"), (Lines{"3", "12.5"}));
    // Together with the missing point, this makes a reader show a break and not a drop to zero.
    EXPECT_EQ(chart.str("//c:dispBlanksAs/@val"), "gap");
    // Theme colours written out, so that readers without the theme fill the bars.
    EXPECT_EQ(chart.strs("//c:ser/c:spPr/a:solidFill/a:srgbClr/@val"), (Lines{"4472C4", "ED7D31"}));
    EXPECT_EQ(chart.str("//c:barChart/c:barDir/@val"), "col");
    EXPECT_EQ(chart.str("//c:barChart/c:grouping/@val"), "clustered");

    // The workbook: categories down A from row 2, one column per series,
    // an absent value an empty cell.
    fs::path workbook = corvane::testing::output_dir("render/charts") / "gaps.xlsx";
    // The workbook is copied out of the document into a file of its own, because the reader is
    // opened on a path.
    corvane::base::write_file_atomic(workbook, zip_entry(file, "word/embeddings/Microsoft_Excel_Sheet1.xlsx"));
    corvane::office::XlsxReader reader(workbook);
    ASSERT_EQ(reader.sheet_names(), (Lines{"Sheet1"}));
    const auto& sheet = reader.sheet("Sheet1");
    EXPECT_EQ(sheet.cell("A2").text_form(), "2023");
    // Row 1 holds the series names, so the category at index i sits in row i + 2, and the third
    // one is in A4.
    EXPECT_EQ(sheet.cell("A4").text_form(), "Q3");
    EXPECT_EQ(sheet.cell("B1").text_form(), "Zeros");
    // Columns follow the series that are drawn: Absent takes none, so Mixed is in C and not D.
    EXPECT_EQ(sheet.cell("C1").text_form(), "Mixed");
    EXPECT_EQ(sheet.cell("C2").text_form(), "3");
    EXPECT_EQ(sheet.cell("C3").text_form(), "");
    EXPECT_EQ(sheet.cell("C4").text_form(), "12.5");
}

TEST(DocxCharts, PartsRelationshipsAndUniqueDrawings) {
    od::Document doc;
    // A picture first, so charts have to find ids beyond it.
    fs::path png = corvane::testing::output_dir("render/charts") / "dot.png";
    corvane::testing::render_fixture::write_png(png, 20, 10);
    doc.add_paragraph().add_picture(png, od::inches(1));
    od::Paragraph p = doc.add_paragraph();
    const json cats = json::parse(R"(["a", "b"])");
    const json series = json::parse(R"({"S": [1, 2]})");
    ASSERT_TRUE(dc::add_chart(doc, p, cats, series));
    // The fractional width is cut to 5669280, not rounded up, which is also the default width seen
    // on the first chart. The name holds a quote, an ampersand and angle brackets, which must
    // survive being written as an XML attribute.
    ASSERT_TRUE(dc::add_chart(doc, p, cats, series, {.width = 5669280.9, .name = "A & \"B\" <c>"}));
    ASSERT_TRUE(dc::add_chart(doc, doc.add_paragraph(), cats, series, {.width = 100, .height = 50}));
    fs::path file = save(doc, "three_charts.docx");

    Xml body(file, "word/document.xml");
    // Two charts in one paragraph sit in two runs, in call order.
    EXPECT_EQ(body.count("//w:body/w:p[2]/w:r/w:drawing"), 2);
    // A drawing's name is the given name, or "Chart", followed by the number of the chart.
    EXPECT_EQ(body.strs("//wp:inline[.//c:chart]/wp:docPr/@name"),
              (Lines{"Chart 1", "A & \"B\" <c> 2", "Chart 3"}));
    Lines ids = body.strs("//wp:docPr/@id");
    // One picture and three charts make four drawings. Ids must be unique across both kinds, which
    // the set below confirms by keeping all four.
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 4u);
    EXPECT_EQ(body.strs("//wp:inline[.//c:chart]/wp:extent/@cx"), (Lines{"5669280", "5669280", "100"}));
    EXPECT_EQ(body.strs("//wp:inline[.//c:chart]/wp:extent/@cy"), (Lines{"2926080", "2926080", "50"}));
    // The order matters as well as the presence: the schema defines the children of an inline
    // drawing as a sequence.
    EXPECT_EQ(Xml::child_names(body.nodes("//wp:inline[.//c:chart]")[0]),
              (Lines{"extent", "docPr", "graphic"}));
    EXPECT_EQ(body.str("//wp:inline[.//c:chart]/a:graphic/a:graphicData/@uri"), std::string(dc::C_NS));

    Xml rels(file, "word/_rels/document.xml.rels");
    Xml types(file, "[Content_Types].xml");
    const Lines names = zip_names(file);
    // Follows the links of each chart from the document to the chart part and on to its workbook.
    // Both ids are read from the relationship files and then looked for in the XML, so no
    // particular id value is assumed.
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const std::string chart = "word/charts/chart" + std::to_string(n) + ".xml";
        const std::string workbook = "embeddings/Microsoft_Excel_Sheet" + std::to_string(n) + ".xlsx";
        EXPECT_NE(std::find(names.begin(), names.end(), chart), names.end());
        EXPECT_NE(std::find(names.begin(), names.end(), "word/" + workbook), names.end());
        // document -> chart, with the id the drawing names
        const std::string rid = rels.str("//rel:Relationship[@Target='charts/chart" + std::to_string(n) + ".xml']/@Id");
        EXPECT_EQ(rels.str("//rel:Relationship[@Id='" + rid + "']/@Type"), std::string(dc::CHART_RT));
        EXPECT_EQ(body.count("//c:chart[@r:id='" + rid + "']"), 1);
        // chart -> workbook, named again by c:externalData
        Xml chart_rels(file, "word/charts/_rels/chart" + std::to_string(n) + ".xml.rels");
        // Relationship targets are relative to the folder of the part that owns them. The chart
        // lives in word/charts, so its workbook is reached through "../embeddings".
        const std::string wid = chart_rels.str("//rel:Relationship[@Target='../" + workbook + "']/@Id");
        EXPECT_FALSE(wid.empty());
        EXPECT_EQ(chart_rels.str("//rel:Relationship[@Id='" + wid + "']/@Type"), std::string(dc::PACKAGE_RT));
        Xml part(file, chart);
        EXPECT_EQ(part.str("/c:chartSpace/c:externalData/@r:id"), wid);
        EXPECT_EQ(types.count("//*[local-name()='Override'][@PartName='/" + chart + "'][@ContentType='" +
                              std::string(dc::CHART_CT) + "']"),
                  1);
    }
    // Chart parts are declared one by one, but the workbooks share a single default for their
    // extension, which must not be repeated for each chart.
    EXPECT_EQ(types.count("//*[local-name()='Default'][@Extension='xlsx'][@ContentType='" + std::string(dc::XLSX_CT) +
                          "']"),
              1);
}

TEST(DocxCharts, NumbersFillGaps) {
    od::Document doc;
    auto& pkg = doc.package();
    pkg.add_part("/word/charts/chart1.xml", std::string(dc::CHART_CT), "<c:chartSpace/>");
    pkg.add_part("/word/charts/chart3.xml", std::string(dc::CHART_CT), "<c:chartSpace/>");
    // The lowest free number is used, not the highest plus one: with 1 and 3 taken it is 2, and
    // once 2 is filled it is 4.
    EXPECT_EQ(dc::next_index(pkg, "charts", "chart", "xml"), 2);
    ASSERT_TRUE(dc::add_chart(doc, doc.add_paragraph(), json::parse(R"(["a"])"), json::parse(R"({"S": [1]})")));
    EXPECT_TRUE(pkg.has_part("/word/charts/chart2.xml"));
    // No workbook existed before, yet this one gets number 2: it takes the number of its chart
    // instead of being counted separately.
    EXPECT_TRUE(pkg.has_part("/word/embeddings/Microsoft_Excel_Sheet2.xlsx"));
    EXPECT_EQ(dc::next_index(pkg, "charts", "chart", "xml"), 4);

    od::Document other;
    auto& p2 = other.package();
    for (const char* name : {"/word/charts/chart01.xml", "/word/charts/chart.xml", "/word/charts/chartEx1.xml",
                             "/word/charts/chart2.xmlx"})
        p2.add_part(name, "application/xml", "<x/>");
    // The answer 2 means that 1 counts as taken although no part is named exactly chart1.xml,
    // while chart2.xmlx does not take 2 because its extension differs.
    EXPECT_EQ(dc::next_index(p2, "charts", "chart", "xml"), 2);
}

TEST(DocxCharts, TypedSeriesAndChartType) {
    od::Document doc;
    // Series lengths need not match the two categories: Short leaves its second point absent, and
    // the third value of Long is dropped. NaN is treated like a missing value, so the last series
    // has nothing to draw and is left out.
    dc::Series series = {{"Short", {1.0}}, {"Long", {1.0, 2.0, 3.0}}, {"NaN", {std::nan(""), std::nullopt}}};
    ASSERT_TRUE(dc::add_chart(doc, doc.add_paragraph(), Lines{"a", "b"}, series,
                              {.type = {.direction = corvane::office::BarDirection::bar,
                                        .grouping = corvane::office::BarGrouping::stacked}}));
    fs::path file = save(doc, "typed.docx");
    Xml chart(file, "word/charts/chart1.xml");
    EXPECT_EQ(chart.strs("//c:ser/c:tx//c:v"), (Lines{"Short", "Long"}));
    EXPECT_EQ(chart.strs("//c:ser[1]/c:val//c:pt/@idx"), (Lines{"0"}));
    EXPECT_EQ(chart.strs("//c:ser[2]/c:val//c:pt/c:v"), (Lines{"1", "2"}));
    EXPECT_EQ(chart.str("//c:barChart/c:barDir/@val"), "bar");
    EXPECT_EQ(chart.str("//c:barChart/c:grouping/@val"), "stacked");
}

TEST(DocxCharts, EveryCategoryLabelledAndTheChartTallerForUprightLabels) {
    od::Document doc;
    Lines units;
    dc::Series series = {{"BCG", {}}, {"OPV 0", {}}};
    for (int i = 1; i <= 24; ++i) {
        units.push_back("Facility " + std::to_string(i) + " Integrated Health Centre");
        series[0].second.push_back(30.0 + i);
        series[1].second.push_back(20.0 + i);
    }
    // Three charts are compared: long names without the option, the same names with it, and two
    // short names with it. Only the second should grow, so neither the option nor the long names
    // are enough alone.
    ASSERT_TRUE(dc::add_chart(doc, doc.add_paragraph(), units, series));
    ASSERT_TRUE(dc::add_chart(doc, doc.add_paragraph(), units, series, {.every_category = true}));
    ASSERT_TRUE(dc::add_chart(doc, doc.add_paragraph(), Lines{"a", "b"}, {{"S", {1.0, 2.0}}}, {.every_category = true}));
    fs::path file = save(doc, "every_category.docx");
    Xml body(file, "word/document.xml");
    const Lines heights = body.strs("//wp:inline[.//c:chart]/wp:extent/@cy");
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_EQ(heights[0], "2926080");
    // There are 12700 EMU in a point, so the chart must be more than 100 points taller than the
    // default, that is above 4196080.
    EXPECT_GT(std::stod(heights[1]), 2926080 + 12700 * 100);  // the long names stand upright under the plot
    EXPECT_EQ(heights[2], "2926080");                       // two short ones lie level
    Xml left(file, "word/charts/chart1.xml");
    // Without the option no skip is written, which leaves the choice of labels to the program that
    // opens the file.
    EXPECT_EQ(left.count("//c:catAx/c:tickLblSkip"), 0);
    Xml every(file, "word/charts/chart2.xml");
    EXPECT_EQ(every.str("//c:catAx/c:tickLblSkip/@val"), "1");
    // Angles are in 60000ths of a degree, so -5400000 is a quarter turn, -90 degrees.
    EXPECT_EQ(every.str("//c:catAx/c:txPr/a:bodyPr/@rot"), "-5400000");
    Xml level(file, "word/charts/chart3.xml");
    EXPECT_EQ(level.str("//c:catAx/c:tickLblSkip/@val"), "1");
    EXPECT_EQ(level.str("//c:catAx/c:txPr/a:bodyPr/@rot"), "0");
}

// Numbers keep the form they had in the JSON: 2023 stays whole, while 2023.0 keeps its decimal. A
// boolean gets a capital letter, and null becomes empty text instead of the word "null".
TEST(DocxCharts, JsonTexts) {
    EXPECT_EQ(dc::json_text(json("Jan")), "Jan");
    EXPECT_EQ(dc::json_text(json(2023)), "2023");
    EXPECT_EQ(dc::json_text(json(2023.0)), "2023.0");
    EXPECT_EQ(dc::json_text(json(12.5)), "12.5");
    EXPECT_EQ(dc::json_text(json(true)), "True");
    EXPECT_EQ(dc::json_text(json(nullptr)), "");
}

}  // namespace
