// Native charts: the chart XML, its embedded workbook, the parts and their
// placement in a Word paragraph.
#include <gtest/gtest.h>

#include "base/error.hpp"
#include "docx_samples_test.hpp"
#include "office/chart.hpp"
#include "office/docx.hpp"
#include "office/package.hpp"
#include "office/text_measure.hpp"
#include "office/xml.hpp"
#include "office_test_support.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"
#include "base/files.hpp"

namespace fs = std::filesystem;
namespace office = corvane::office;
using corvane::testing::ooxml::unzip;
using corvane::testing::ooxml::Xml;
using namespace corvane::testing::office_tests;

// Builds bar charts and reads back, by XPath, the chart XML, the embedded workbook and the package
// parts made from them. Most tests start from the shared sample chart, whose first series lacks
// its middle value, or from units_chart, and change the fields they are about. The fitting calls,
// label_every_category and fit_data_labels, alter the chart itself, so they have to run before
// chart_xml turns it into text. The placement test instead writes a whole document to out_dir()
// and follows relationship ids from drawing to chart to workbook.
TEST(ChartXmlTest, CachesCategoriesAndValuesLeavingAbsentPointsOut) {
    office::BarChart c = office::samples::chart();
    Xml x(office::chart_xml(c, "rId1"));
    EXPECT_EQ(x.str("string(//c:barDir/@val)"), "col");
    EXPECT_EQ(x.str("string(//c:grouping/@val)"), "clustered");
    EXPECT_EQ(x.str("string(//c:gapWidth/@val)"), "80");
    EXPECT_EQ(x.str("string(//c:overlap/@val)"), "-10");
    EXPECT_EQ(x.count("//c:ser"), 2);
    // The parentheses make [1] count over the whole document; without them XPath would apply the
    // index within each parent element.
    const std::string s1 = "(//c:ser)[1]";
    EXPECT_EQ(x.str("string(" + s1 + "/c:tx/c:strRef/c:f)"), "Sheet1!$B$1");
    EXPECT_EQ(x.str("string(" + s1 + "/c:tx//c:v)"), "2024");
    // Row 1 holds the series names, so three categories fill rows 2 to 4. The formulas must name
    // the cells that chart_workbook fills.
    EXPECT_EQ(x.str("string(" + s1 + "/c:cat/c:strRef/c:f)"), "Sheet1!$A$2:$A$4");
    EXPECT_EQ(x.str("string(" + s1 + "/c:cat//c:ptCount/@val)"), "3");
    EXPECT_EQ(x.str("string(" + s1 + "/c:cat//c:pt[@idx='2']/c:v)"), "Marrec");
    EXPECT_EQ(x.str("string(" + s1 + "/c:val/c:numRef/c:f)"), "Sheet1!$B$2:$B$4");
    // The point count stays at the number of categories even though one point is left out, and idx
    // keeps the true position, so the third value still has idx 2 and lines up with "Marrec".
    EXPECT_EQ(x.str("string(" + s1 + "/c:val//c:ptCount/@val)"), "3");
    EXPECT_EQ(x.count(s1 + "/c:val//c:pt"), 2);  // the absent middle value has no point
    EXPECT_EQ(x.count(s1 + "/c:val//c:pt[@idx='1']"), 0);
    EXPECT_EQ(x.str("string(" + s1 + "/c:val//c:pt[@idx='2']/c:v)"), "5");
    EXPECT_EQ(x.str("string(" + s1 + "/c:spPr/a:solidFill/a:srgbClr/@val)"), "4472C4");
    const std::string s2 = "(//c:ser)[2]";
    EXPECT_EQ(x.str("string(" + s2 + "/c:val/c:numRef/c:f)"), "Sheet1!$C$2:$C$4");
    EXPECT_EQ(x.str("string(" + s2 + "/c:val//c:pt[@idx='0']/c:v)"), "4.5");
    EXPECT_EQ(x.str("string(" + s2 + "/c:val//c:pt[@idx='2']/c:v)"), "0");  // zero is a value
    // A c:dPt recolours one bar of a series. Its idx counts from zero, so 1 is the middle
    // category.
    EXPECT_EQ(x.str("string(" + s2 + "/c:dPt[c:idx/@val='1']/c:spPr/a:solidFill/a:srgbClr/@val)"), "C00000");
    // Data labels, legend, axes, text.
    EXPECT_EQ(x.str("string(//c:barChart/c:dLbls/c:numFmt/@formatCode)"), "0.0");
    // Zero makes the labels use the format code given here instead of following the number format
    // of the workbook cells.
    EXPECT_EQ(x.str("string(//c:barChart/c:dLbls/c:numFmt/@sourceLinked)"), "0");
    EXPECT_EQ(x.str("string(//c:barChart/c:dLbls/c:dLblPos/@val)"), "outEnd");
    EXPECT_EQ(x.str("string(//c:barChart/c:dLbls/c:showVal/@val)"), "1");
    // Text sizes in DrawingML are hundredths of a point, so 800 is 8 pt and the 1000 checked
    // further down is 10 pt.
    EXPECT_EQ(x.str("string(//c:barChart/c:dLbls/c:txPr//a:defRPr/@sz)"), "800");
    EXPECT_EQ(x.str("string(//c:legend/c:legendPos/@val)"), "b");
    EXPECT_EQ(x.str("string(//c:valAx/c:scaling/c:min/@val)"), "0");
    EXPECT_EQ(x.str("string(//c:valAx/c:scaling/c:max/@val)"), "10");
    // The schema fixes this sequence, with max ahead of min, and a strict reader may reject the
    // chart when it differs.
    EXPECT_EQ(x.child_names("//c:valAx/c:scaling"), (std::vector<std::string>{"orientation", "max", "min"}));
    EXPECT_EQ(x.str("string(//c:valAx/c:majorGridlines//a:srgbClr/@val)"), "D9D9D9");
    EXPECT_EQ(x.str("string(//c:catAx/c:txPr//a:defRPr/@sz)"), "900");
    EXPECT_EQ(x.str("string(//c:valAx/c:txPr//a:defRPr/@sz)"), "800");
    EXPECT_EQ(x.str("string(/c:chartSpace/c:txPr//a:defRPr/@sz)"), "1000");
    EXPECT_EQ(x.str("string(/c:chartSpace/c:txPr//a:latin/@typeface)"), "Calibri");
    // An absent value then shows as a missing bar and is not drawn as zero, which matches leaving
    // its point out of the cache.
    EXPECT_EQ(x.str("string(//c:dispBlanksAs/@val)"), "gap");
    EXPECT_EQ(x.str("string(/c:chartSpace/c:externalData/@r:id)"), "rId1");
    // Element order at the top and inside the chart.
    EXPECT_EQ(x.child_names("/c:chartSpace"),
              (std::vector<std::string>{"date1904", "lang", "roundedCorners", "chart", "txPr", "externalData"}));
    EXPECT_EQ(x.child_names("/c:chartSpace/c:chart"),
              (std::vector<std::string>{"autoTitleDeleted", "plotArea", "legend", "plotVisOnly", "dispBlanksAs"}));
    // The second series is the one looked at because it has a recoloured point, and c:dPt has to
    // stand after invertIfNegative and before the categories.
    auto ser = x.child_names(s2);
    EXPECT_EQ(ser, (std::vector<std::string>{"idx", "order", "tx", "spPr", "invertIfNegative", "dPt", "cat", "val"}));
    // Without a workbook relationship, no external data.
    EXPECT_EQ(Xml(office::chart_xml(c, "")).count("//c:externalData"), 0);
}

// Horizontal bars put the categories on the left axis, where the first one would stand at the
// bottom by default; the maxMin orientation turns that round.
TEST(ChartXmlTest, HorizontalStackedBarsReadTopToBottom) {
    office::BarChart c = office::samples::chart();
    c.direction = office::BarDirection::bar;
    c.grouping = office::BarGrouping::stacked;
    // With no overlap given, the writer has to choose one for stacked bars. At 100 the segments of
    // a category lie in one line; any less would set them side by side.
    c.overlap.reset();
    c.categories_top_to_bottom = true;
    c.legend.reset();
    // The ampersand must be escaped in the XML. Reading it back through the parser shows both that
    // the XML is well formed and that the text is unchanged.
    c.title = "A & B";
    Xml x(office::chart_xml(c, "rId1"));
    EXPECT_EQ(x.str("string(//c:barDir/@val)"), "bar");
    EXPECT_EQ(x.str("string(//c:grouping/@val)"), "stacked");
    EXPECT_EQ(x.str("string(//c:overlap/@val)"), "100");
    EXPECT_EQ(x.str("string(//c:catAx/c:scaling/c:orientation/@val)"), "maxMin");
    EXPECT_EQ(x.str("string(//c:catAx/c:axPos/@val)"), "l");
    // Reversing the categories would carry the value axis to the top. Crossing at the maximum
    // category, which now stands lowest, keeps it at the bottom.
    EXPECT_EQ(x.str("string(//c:valAx/c:crosses/@val)"), "max");
    EXPECT_EQ(x.count("//c:legend"), 0);
    EXPECT_EQ(x.str("string(//c:title//a:t)"), "A & B");
}

// Each series needs one entry per category, absent or not. The length has to be checked before the
// first part is added, or a refused chart would leave a half-built package behind.
TEST(ChartXmlTest, RefusesSeriesOfTheWrongLength) {
    office::BarChart c = office::samples::chart();
    c.series[0].values.pop_back();
    EXPECT_THROW(office::chart_xml(c, ""), corvane::base::ValueError);
    office::Package pkg;
    EXPECT_THROW(office::add_chart_parts(pkg, c, "/word"), corvane::base::ValueError);
    EXPECT_TRUE(pkg.parts().empty());  // nothing added
    office::BarChart empty;
    EXPECT_FALSE(office::chart_has_data(empty));
    empty.categories = {"a"};
    // One category and one series, but the single value is absent. Having data therefore takes at
    // least one real value, not just a series with entries.
    empty.series = {{"s", {std::nullopt}, "", {}, std::nullopt}};
    EXPECT_FALSE(office::chart_has_data(empty));
    EXPECT_TRUE(office::chart_has_data(office::samples::chart()));
}

// The workbook must agree with the cell ranges written in the chart XML, since those ranges are
// what a reader loads when someone edits the chart's data.
TEST(ChartWorkbookTest, OneSheetCategoriesDownColumnAAbsentValuesEmpty) {
    corvane::testing::TempDir dir;
    fs::path xlsx = dir.path() / "data.xlsx";
    {
        std::string bytes = office::chart_workbook(office::samples::chart());
        corvane::base::write_file_atomic(xlsx, bytes);
    }
    auto parts = unzip(xlsx);
    Xml wb(parts.at("xl/workbook.xml"));
    EXPECT_EQ(wb.count("//x:sheet"), 1);
    EXPECT_EQ(wb.str("string(//x:sheet/@name)"), "Sheet1");
    Xml sheet(parts.at("xl/worksheets/sheet1.xml"));
    Xml strings(parts.at("xl/sharedStrings.xml"));
    // A cell of type "s" holds an index into the shared strings, not the text itself. That index
    // counts from zero and XPath from one, so a stored 0 reads (//x:si)[1]. Other cells give their
    // value as it stands.
    auto cell_text = [&](const std::string& ref) {
        std::string t = sheet.str("string(//x:c[@r='" + ref + "']/@t)");
        std::string v = sheet.str("string(//x:c[@r='" + ref + "']/x:v)");
        if (t == "s") return strings.str("string((//x:si)[" + std::to_string(std::stoi(v) + 1) + "]/x:t)");
        return v;
    };
    EXPECT_EQ(cell_text("B1"), "2024");
    EXPECT_EQ(cell_text("C1"), "2025");
    EXPECT_EQ(cell_text("A2"), "Dunor");
    EXPECT_EQ(cell_text("A4"), "Marrec");
    EXPECT_EQ(cell_text("B2"), "3");
    EXPECT_EQ(sheet.count("//x:c[@r='B3']"), 0);  // absent: no cell
    EXPECT_EQ(cell_text("C4"), "0");
    // The corner cell above the categories and left of the series names has no content, so it is
    // not written at all.
    EXPECT_EQ(sheet.count("//x:c[@r='A1']"), 0);
}

// Three charts in one document show that part names, relationships and drawing ids stay distinct
// and that each drawing leads to its own chart.
TEST(ChartPlacementTest, ChartPartsRelationshipsAndInlineDrawing) {
    fs::path path = corvane::office::samples::write_chart_document(out_dir());
    auto parts = unzip(path);
    for (int n = 1; n <= 3; ++n) {
        std::string chart = "word/charts/chart" + std::to_string(n) + ".xml";
        ASSERT_TRUE(parts.count(chart)) << chart;
        ASSERT_TRUE(parts.count("word/embeddings/Microsoft_Excel_Sheet" + std::to_string(n) + ".xlsx"));
        Xml cr(parts.at("word/charts/_rels/chart" + std::to_string(n) + ".xml.rels"));
        EXPECT_EQ(cr.str("string(//rel:Relationship/@Type)"), office::reltype::package);
        // Relationship targets are relative to the folder of the part that owns them: from
        // word/charts, one step up and into embeddings gives word/embeddings.
        EXPECT_EQ(cr.str("string(//rel:Relationship/@Target)"),
                  "../embeddings/Microsoft_Excel_Sheet" + std::to_string(n) + ".xlsx");
        Xml c(parts.at(chart));
        // This id is looked up in the chart's own relationships, not in those of the document, so
        // all three charts may use the same id without a clash.
        EXPECT_EQ(c.str("string(//c:externalData/@r:id)"), cr.str("string(//rel:Relationship/@Id)"));
    }
    Xml types(parts.at("[Content_Types].xml"));
    EXPECT_EQ(types.count("//ct:Override[@PartName='/word/charts/chart1.xml' and @ContentType='" +
                          std::string(office::content_type::chart) + "']"),
              1);
    // Workbooks get their content type by file extension, so a single Default entry serves all
    // three, while a chart part needs an Override under its own name.
    EXPECT_EQ(types.count("//ct:Default[@Extension='xlsx' and @ContentType='" + std::string(office::content_type::xlsx) +
                          "']"),
              1);
    Xml d(parts.at("word/document.xml"));
    Xml rels(parts.at("word/_rels/document.xml.rels"));
    ASSERT_EQ(d.count("//wp:inline"), 3);
    // Extents are in EMU, 914400 to the inch: 5669280 is 6.2 inches wide and the height below,
    // 2926080, is 3.2 inches.
    EXPECT_EQ(d.str("string((//wp:inline)[1]/wp:extent/@cx)"), "5669280");
    EXPECT_EQ(d.str("string((//wp:inline)[1]/wp:extent/@cy)"), "2926080");
    EXPECT_EQ(d.str("string((//wp:inline)[1]/wp:docPr/@name)"), "Chart 1");
    EXPECT_EQ(d.str("string((//wp:inline)[2]/wp:docPr/@name)"), "Bars \"quoted\" & more");
    // The set drops duplicates, so a repeated drawing id would leave fewer than three entries.
    std::set<std::string> ids;
    for (xmlNodePtr n : d.nodes("//wp:docPr")) ids.insert(corvane::office::xml::attr(n, "id").value_or(""));
    EXPECT_EQ(ids.size(), 3u);
    for (int i = 1; i <= 3; ++i) {
        std::string base = "(//wp:inline)[" + std::to_string(i) + "]/a:graphic/a:graphicData";
        EXPECT_EQ(d.str("string(" + base + "/@uri)"), office::ns::c);
        // The drawing holds just a relationship id; the document's relationships turn it into the
        // chart part, and the order of the drawings must match the chart numbers.
        std::string rid = d.str("string(" + base + "/c:chart/@r:id)");
        EXPECT_EQ(rel_target(rels, rid), "charts/chart" + std::to_string(i) + ".xml");
        EXPECT_EQ(rels.str("string(//rel:Relationship[@Id='" + rid + "']/@Type)"), office::reltype::chart);
    }
    // A package already holding charts 1 and 3 gets number 2 next.
    office::Package pkg;
    // The gap matters here: counting the parts and adding one would give 3, which is taken, so the
    // lowest free number has to be searched for.
    pkg.add_part("/word/charts/chart1.xml", office::content_type::chart, "<c/>");
    pkg.add_part("/word/charts/chart3.xml", office::content_type::chart, "<c/>");
    office::ChartParts added = office::add_chart_parts(pkg, office::samples::chart(), "/word");
    EXPECT_EQ(added.number, 2);
    EXPECT_EQ(added.chart->name(), "/word/charts/chart2.xml");
    EXPECT_EQ(added.workbook->name(), "/word/embeddings/Microsoft_Excel_Sheet2.xlsx");
    // The same parts under a presentation's folder.
    office::ChartParts slide = office::add_chart_parts(pkg, office::samples::chart(), "/ppt");
    // Numbers are counted per folder, so /ppt starts at 1 although the same package already holds
    // charts 1 to 3 under /word.
    EXPECT_EQ(slide.chart->name(), "/ppt/charts/chart1.xml");
    EXPECT_EQ(slide.workbook->name(), "/ppt/embeddings/Microsoft_Excel_Sheet1.xlsx");
    EXPECT_EQ(slide.chart->rels().all().front().target, "../embeddings/Microsoft_Excel_Sheet1.xlsx");
}

namespace {

// A clustered column chart of `categories` units named "<stem> <n>", each
// series holding `value` for every unit.
office::BarChart units_chart(std::size_t categories, const std::string& stem, std::size_t series, double value) {
    office::BarChart c;
    // Names count from one: the stem "Ash" with three categories gives "Ash 1", "Ash 2" and "Ash
    // 3".
    for (std::size_t i = 0; i < categories; ++i) c.categories.push_back(stem + " " + std::to_string(i + 1));
    for (std::size_t s = 0; s < series; ++s) {
        office::ChartSeries one;
        one.name = "S" + std::to_string(s + 1);
        // One value per category keeps the series at the length that chart_xml insists on.
        one.values.assign(categories, value);
        c.series.push_back(std::move(one));
    }
    c.text_size = 11;
    return c;
}

}  // namespace

// The room for a category is roughly the frame width divided by their number, and the length of
// the names decides whether level text fits into it.
TEST(ChartXmlTest, EveryCategoryLabelledLevelWhileItFitsUprightOtherwise) {
    struct Case {
        std::size_t categories;
        const char* stem;
        double frame_width;  // points
        const char* rotation;  // of the category labels' text, "" for level
        double size;           // of the category labels, points
        bool taller;           // the upright labels take room under the plot
    };
    // Per category that is 600 / 3 = 200 points for the first case, 880 / 21, about 42, for the
    // second, and 446 / 40, about 11, for the third. The last is so narrow that even upright text
    // has to shrink from 11 points.
    const Case cases[] = {
        {3, "Ash", 600, "0", 11, false},
        {21, "Barrow-Fen", 880, "-5400000", 11, true},
        // Forty long names in a page's width: upright and smaller.
        {40, "Belonron Integrated Health Centre", 446, "-5400000", 8, true},
    };
    for (const Case& k : cases) {
        office::BarChart c = units_chart(k.categories, k.stem, 2, 10);
        // The result is the room the labels need under the plot, above zero when they stand
        // upright. The call also stores its choices in the chart.
        const double below = office::label_every_category(c, k.frame_width);
        Xml x(office::chart_xml(c, ""));
        const std::string what = std::to_string(k.categories) + " x " + k.stem;
        EXPECT_EQ(x.str("string(//c:catAx/c:tickLblSkip/@val)"), "1") << what;
        EXPECT_EQ(x.child_names("//c:catAx").back(), "noMultiLvlLbl") << what;
        // Rotation is counted in 60000ths of a degree, so -5400000 is a quarter turn anticlockwise
        // and the text reads upwards.
        EXPECT_EQ(x.str("string(//c:catAx/c:txPr/a:bodyPr/@rot)"), k.rotation) << what;
        // The size in the table is an upper limit in points, compared in hundredths: 8 allows at
        // most 800.
        EXPECT_LE(x.number("number(//c:catAx/c:txPr//a:defRPr/@sz)"), k.size * 100) << what;
        EXPECT_EQ(below > 0, k.taller) << what;
    }
    // Left alone, the reader decides and no skip is written.
    EXPECT_EQ(Xml(office::chart_xml(units_chart(3, "Ash", 2, 10), "")).count("//c:tickLblSkip"), 0);
}

// Figures are tried level first in effect: three wide categories keep them level, crowded ones
// turn them upright, and bars too thin for either lose their labels.
TEST(ChartXmlTest, FiguresOverBarsStayClearOfTheirNeighbours) {
    struct Case {
        std::size_t categories, series;
        double value;
        const char* rotation;  // "" level, "-5400000" upright
        bool labelled;
        int gap_width_at_most;
    };
    // In the last case a category has 880 / 120, about 7.3 points, for five bars. Even without
    // gaps a bar is under 1.5 points wide, far less than a line of text.
    const Case cases[] = {
        {3, 2, 1234, "", true, 150},
        {21, 3, 2417, "-5400000", true, 150},
        {21, 4, 2417, "-5400000", true, 80},
        // Bars thinner than a line of the smallest figures keep none.
        {120, 5, 2417, "", false, 150},
    };
    for (const Case& k : cases) {
        office::BarChart c = units_chart(k.categories, "Unit", k.series, k.value);
        office::DataLabels labels;
        labels.number_format = "0";
        labels.font_size = 9;
        c.labels = labels;
        office::fit_data_labels(c, 880, 6);
        const std::string what = std::to_string(k.categories) + " x " + std::to_string(k.series);
        ASSERT_EQ(c.labels.has_value(), k.labelled) << what;
        Xml x(office::chart_xml(c, ""));
        // Narrowing the gap between categories widens the bars. Four series on 21 categories need
        // this more than three do, hence the tighter limit of 80.
        EXPECT_LE(c.gap_width, k.gap_width_at_most) << what;
        if (!k.labelled) {
            EXPECT_EQ(x.count("//c:barChart/c:dLbls"), 0) << what;
            continue;
        }
        EXPECT_EQ(x.str("string(//c:barChart/c:dLbls/c:txPr/a:bodyPr/@rot)"), k.rotation) << what;
        // Upright figures: a line of them no wider than a bar.
        if (std::string(k.rotation).empty()) continue;
        const double slot = 880 * office::PLOT_SHARE / static_cast<double>(k.categories);
        // The gap is a percentage of one bar's width, so a category spans its bars plus gap / 100
        // more. Four series with a gap of 80 share the slot among 4.8 bar widths.
        const double bar = slot / (static_cast<double>(k.series) + c.gap_width / 100.0);
        office::TextFont font;
        font.size = x.number("number(//c:barChart/c:dLbls/c:txPr//a:defRPr/@sz)") / 100;
        // Once turned upright, a figure takes up its line height across the bar, not its text
        // width, so this is the measure that has to fit.
        EXPECT_LE(office::text_measurer().line_height(font), bar) << what;
        EXPECT_EQ(x.str("string(//c:barChart/c:dLbls/c:dLblPos/@val)"), "outEnd") << what;
    }
}
