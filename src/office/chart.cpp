/*
 * Turns a bar or column chart description into DrawingML text and a matching xlsx workbook, and
 * stores the two as related parts of a package. The two label fitters change the chart in place
 * from measured text widths, so a caller that wants them runs them before the XML is built. The
 * XML names cells of the workbook and also caches their contents, so the cell layout written with
 * libxlsxwriter and the range helpers must agree: categories in column A, series i in column i +
 * 1, row 1 for names. Bad data raises base::ValueError before the package is touched.
 */
#include "office/chart.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <xlsxwriter.h>

#include "base/error.hpp"
#include "base/files.hpp"
#include "office/text_measure.hpp"
#include "office/xml.hpp"

namespace corvane::office {

namespace {


// Shortest text that reads back as the same double ("3", "12.5", "0.1").
std::string number_text(double v) {
    // Covers negative zero too, which to_chars would write as "-0".
    if (v == 0) return "0";
    char buf[64];
    // The shortest form of a double fits well within 64 characters, so the error code is not
    // looked at. to_chars writes no terminator, hence the string is built from the pointer range.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Counts in base 26 without a zero digit, which is why 1 is taken off before each division. Index
// 25 gives Z; index 26 starts at n = 27, yields A and leaves n = 1, which yields a second A: "AA".
std::string column_letters(std::size_t index) {  // 0 -> A
    std::string out;
    std::size_t n = index + 1;
    while (n > 0) {
        std::size_t rem = (n - 1) % 26;
        out.insert(out.begin(), static_cast<char>('A' + rem));
        n = (n - 1) / 26;
    }
    return out;
}

// Size in hundredths of a point, as DrawingML's sz.
std::string hundredths(double points) { return std::to_string(static_cast<long>(std::lround(points * 100))); }

std::string solid_fill(std::string_view rgb) {
    return "<a:solidFill><a:srgbClr val=\"" + xml::escape(rgb) + "\"/></a:solidFill>";
}

// DrawingML's angle: 60,000ths of a degree, clockwise.
std::string angle(double degrees) { return std::to_string(std::lround(degrees * 60000)); }

// A c:txPr with one default run format, its text turned by `rotation`
// degrees when given.
std::string text_props(std::optional<double> size, std::string_view font, std::string_view color = {},
                       std::optional<bool> bold = std::nullopt, std::optional<double> rotation = std::nullopt) {
    // With nothing set there is no element at all, so inherited text settings stay in force. A
    // rotation of 0 or a bold of false counts as set and is written out.
    if (!size && font.empty() && color.empty() && !bold && !rotation) return {};
    std::string out = "<c:txPr>";
    out += rotation ? "<a:bodyPr rot=\"" + angle(*rotation) + "\" vert=\"horz\"/>" : std::string("<a:bodyPr/>");
    out += "<a:lstStyle/><a:p><a:pPr><a:defRPr";
    if (size) out += " sz=\"" + hundredths(*size) + "\"";
    if (bold) out += std::string(" b=\"") + (*bold ? "1" : "0") + "\"";
    out += ">";
    // The schema fixes the order inside a:defRPr: the fill comes before a:latin.
    if (!color.empty()) out += solid_fill(color);
    if (!font.empty()) out += "<a:latin typeface=\"" + xml::escape(font) + "\"/>";
    out += "</a:defRPr></a:pPr><a:endParaRPr lang=\"en-US\"/></a:p></c:txPr>";
    return out;
}

// The children of c:dLbls follow the schema's sequence, so a new one has to go in at its proper
// place and not simply at the end.
std::string data_labels_xml(const DataLabels& d, const BarChart& chart) {
    std::string out = "<c:dLbls>";
    const bool general = d.number_format.empty() || d.number_format == "General";
    // An explicit source_linked wins; otherwise "0%" gives 0, while "General" and an empty format
    // give 1.
    const bool linked = d.source_linked.value_or(general);
    out += "<c:numFmt formatCode=\"" + xml::escape(d.number_format.empty() ? "General" : d.number_format) +
           "\" sourceLinked=\"" + (linked ? "1" : "0") + "\"/>";
    out += "<c:spPr><a:noFill/><a:ln><a:noFill/></a:ln></c:spPr>";
    std::optional<double> size = d.font_size ? d.font_size : chart.text_size;
    // A false bold is passed as unset, so the b attribute is left out instead of being written as
    // 0.
    out += text_props(size, chart.font, d.color, d.bold ? std::optional<bool>(true) : std::nullopt, d.rotation);
    if (!d.position.empty()) out += "<c:dLblPos val=\"" + xml::escape(d.position) + "\"/>";
    out += "<c:showLegendKey val=\"0\"/>";
    out += std::string("<c:showVal val=\"") + (d.show_value ? "1" : "0") + "\"/>";
    out += "<c:showCatName val=\"0\"/><c:showSerName val=\"0\"/><c:showPercent val=\"0\"/>"
           "<c:showBubbleSize val=\"0\"/>";
    out += "</c:dLbls>";
    return out;
}

// The right-hand case breaks out to the final return, which also gives a value outside the enum a
// valid answer.
const char* legend_pos(LegendPosition p) {
    switch (p) {
        case LegendPosition::left: return "l";
        case LegendPosition::top: return "t";
        case LegendPosition::bottom: return "b";
        case LegendPosition::top_right: return "tr";
        case LegendPosition::right: break;
    }
    return "r";
}

// Run first by both chart_xml and chart_workbook. chart_xml later indexes each series by category
// number without a bounds check and relies on the sizes being equal here. Absent values pass; NaN
// and infinity are refused because their text is not a number a chart cache can hold.
void validate(const BarChart& chart) {
    for (const auto& s : chart.series) {
        if (s.values.size() != chart.categories.size())
            throw base::ValueError("chart series \"" + s.name + "\" has " + std::to_string(s.values.size()) +
                                   " values for " + std::to_string(chart.categories.size()) + " categories");
        for (const auto& v : s.values)
            if (v && !std::isfinite(*v)) throw base::ValueError("chart series \"" + s.name + "\" holds a value that is not finite");
    }
}

// The c:barChart lists both ids and each axis names the other in c:crossAx, so the two must differ
// and be the same in all those places.
constexpr const char* kCatAxisId = "50010001";
constexpr const char* kValAxisId = "50010002";

}  // namespace

// Tests whether a value is present, not what it is, so a chart of zeros has data.
bool chart_has_data(const BarChart& chart) {
    if (chart.categories.empty()) return false;
    for (const auto& s : chart.series)
        for (const auto& v : s.values)
            if (v) return true;
    return false;
}

namespace {

// Without a chart typeface the family stays at TextFont's own default, so widths are then measured
// in that font.
TextFont chart_font(const BarChart& chart, double size) {
    TextFont font;
    if (!chart.font.empty()) font.family = chart.font;
    font.size = size;
    return font;
}

// The text a figure shows under the labels' number format: whole numbers
// for "0", the shortest form otherwise (close enough to measure by).
std::string figure_text(double value, const DataLabels& labels) {
    // Halves round away from zero, so 12.5 is measured as "13".
    if (labels.number_format == "0") return std::to_string(std::llround(value));
    return number_text(value);
}

}  // namespace

double label_every_category(BarChart& chart, double frame_width, double min_size, double upright_size) {
    // Set ahead of the guard below, so horizontal bars and charts with no usable width also get a
    // label for each category.
    chart.category_label_skip = 1;
    if (chart.categories.empty() || chart.direction != BarDirection::column || frame_width <= 0) return 0;
    const TextMeasurer& measure = text_measurer();
    // The width one category has: a 400 point frame with 8 categories gives 400 * 0.9 / 8 = 45
    // points.
    const double slot = frame_width * PLOT_SHARE / static_cast<double>(chart.categories.size());
    const double size = chart.category_tick_size.value_or(chart.text_size.value_or(10));
    const auto widest = [&](double at) {
        double out = 0;
        for (const auto& c : chart.categories) out = std::max(out, measure.width(c, chart_font(chart, at)));
        return out;
    };
    if (widest(size) <= slot) {
        // An explicit 0 is written as rot="0", whereas an unset rotation would leave the turning
        // to the reader. The text size is not changed on this path.
        chart.category_label_rotation = 0;
        return 0;
    }
    // The lower bound wins over both other sizes: 12 with the defaults starts at 9, but 5 starts
    // at 6. The loop then goes down by half points and stops at min_size even if the line is still
    // taller than the slot.
    double upright = std::max(std::min(size, upright_size), min_size);
    while (upright - 0.5 >= min_size && measure.line_height(chart_font(chart, upright)) > slot) upright -= 0.5;
    // Overwrites the caller's size, so a second call on the same chart starts from the reduced one
    // and does not grow back in a wider frame.
    chart.category_tick_size = upright;
    chart.category_label_rotation = -90;
    // Measured again at the final size; for text standing upright, its width is the height it
    // takes up.
    return widest(upright);
}

// Works on the chart-wide labels; labels set on a single series are neither measured nor changed.
void fit_data_labels(BarChart& chart, double frame_width, double min_size) {
    if (!chart.labels || !chart.labels->show_value || chart.grouping != BarGrouping::clustered ||
        chart.direction != BarDirection::column || chart.categories.empty() || chart.series.empty() ||
        frame_width <= 0)
        return;
    DataLabels& labels = *chart.labels;
    const TextMeasurer& measure = text_measurer();
    const double slot = frame_width * PLOT_SHARE / static_cast<double>(chart.categories.size());
    const auto series = static_cast<double>(chart.series.size());
    // A slot holds one bar per series plus a gap given in percent of a bar. With a slot of 45 and
    // two series, a gap of 150 gives 45 / 3.5, about 12.9 points, and a gap of 50 gives 45 / 2.5 =
    // 18.
    const auto bar_at = [&](int gap) { return slot / (series + gap / 100.0); };
    const double size = labels.font_size.value_or(chart.text_size.value_or(10));
    double widest = 0;
    for (const auto& s : chart.series)
        for (const auto& v : s.values)
            if (v) widest = std::max(widest, measure.width(figure_text(*v, labels), chart_font(chart, size)));
    // Figures that fit stay exactly as the caller set them. If all values are absent, widest is 0
    // and this returns too.
    if (widest <= bar_at(chart.gap_width)) return;
    // Upright, at the widest gap between categories that leaves the bars
    // room for a line of at least `min_size`.
    for (const int gap : {chart.gap_width, 80, 50, 30}) {
        // Keeps the gap from growing: a chart set to 40 tries 40 and then 30. As the sizes are the
        // inner loop, the text shrinks down to min_size at one gap before the next narrower gap is
        // tried.
        if (gap > chart.gap_width) continue;
        for (double at = size; at >= min_size - 1e-9; at -= 0.5)
            if (measure.line_height(chart_font(chart, at)) <= bar_at(gap)) {
                // The chart is changed only once a fitting pair of gap and size is found, so a
                // failed search leaves the gap as it was.
                chart.gap_width = gap;
                labels.font_size = at;
                labels.rotation = -90;
                // A position chosen by the caller is kept.
                if (labels.position.empty()) labels.position = "outEnd";
                return;
            }
    }
    // This ends the life of the object that the local reference `labels` refers to, so nothing
    // after this line may use it.
    chart.labels.reset();
}

// Column A holds the categories, hence i + 1: series 0 is named in $B$1.
std::string series_name_ref(std::size_t i) { return "Sheet1!$" + column_letters(i + 1) + "$1"; }
// Row 1 is the name, so the n values end in row n + 1: three categories in series 0 give
// $B$2:$B$4.
std::string series_values_ref(std::size_t i, std::size_t n) {
    std::string col = column_letters(i + 1);
    return "Sheet1!$" + col + "$2:$" + col + "$" + std::to_string(n + 1);
}
std::string categories_ref(std::size_t n) { return "Sheet1!$A$2:$A$" + std::to_string(n + 1); }

// Appends the elements in the sequence the chart schema prescribes, so the order of the statements
// is part of the format; moving one can make Office reject the chart. The chart itself is only
// read.
std::string chart_xml(const BarChart& chart, std::string_view workbook_rel_id) {
    validate(chart);
    const std::size_t n = chart.categories.size();
    const bool bar = chart.direction == BarDirection::bar;
    std::string x;
    // An estimate to save reallocations; longer text still grows the string.
    x.reserve(4096 + n * chart.series.size() * 64);
    x += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    x += "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    x += "<c:date1904 val=\"0\"/><c:lang val=\"en-US\"/><c:roundedCorners val=\"0\"/>";
    x += "<c:chart>";
    if (!chart.title.empty()) {
        // The title size goes on the paragraph's default properties and on the run itself, so both
        // agree.
        x += "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr";
        if (chart.title_size) x += " sz=\"" + hundredths(*chart.title_size) + "\"";
        x += "/></a:pPr><a:r><a:rPr lang=\"en-US\"";
        if (chart.title_size) x += " sz=\"" + hundredths(*chart.title_size) + "\"";
        x += ">";
        if (!chart.font.empty()) x += "<a:latin typeface=\"" + xml::escape(chart.font) + "\"/>";
        x += "</a:rPr><a:t>" + xml::escape(chart.title) + "</a:t></a:r></a:p></c:rich></c:tx>";
        x += "<c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"0\"/>";
    } else {
        // Without this Office may show the name of a lone series as an automatic title.
        x += "<c:autoTitleDeleted val=\"1\"/>";
    }
    x += "<c:plotArea><c:layout/>";
    x += "<c:barChart>";
    x += std::string("<c:barDir val=\"") + (bar ? "bar" : "col") + "\"/>";
    const char* grouping = chart.grouping == BarGrouping::clustered ? "clustered"
                           : chart.grouping == BarGrouping::stacked ? "stacked"
                                                                    : "percentStacked";
    x += std::string("<c:grouping val=\"") + grouping + "\"/>";
    // Keeps the points of one series in one colour; exceptions come from point_fills below.
    x += "<c:varyColors val=\"0\"/>";
    for (std::size_t i = 0; i < chart.series.size(); ++i) {
        const ChartSeries& s = chart.series[i];
        x += "<c:ser><c:idx val=\"" + std::to_string(i) + "\"/><c:order val=\"" + std::to_string(i) + "\"/>";
        // Besides the cell reference, the text itself is cached, so the chart can be drawn without
        // opening the workbook. Categories and values do the same.
        x += "<c:tx><c:strRef><c:f>" + series_name_ref(i) + "</c:f><c:strCache><c:ptCount val=\"1\"/>"
             "<c:pt idx=\"0\"><c:v>" + xml::escape(s.name) + "</c:v></c:pt></c:strCache></c:strRef></c:tx>";
        if (!s.fill.empty()) x += "<c:spPr>" + solid_fill(s.fill) + "</c:spPr>";
        // Keeps negative bars in the series colour. It is repeated for each point with its own
        // fill.
        x += "<c:invertIfNegative val=\"0\"/>";
        // The map yields ascending indices. A fill for a category that does not exist is skipped,
        // so no formatting refers to a missing point.
        for (const auto& [idx, fill] : s.point_fills) {
            if (idx >= n) continue;
            x += "<c:dPt><c:idx val=\"" + std::to_string(idx) +
                 "\"/><c:invertIfNegative val=\"0\"/><c:bubble3D val=\"0\"/><c:spPr>" + solid_fill(fill) +
                 "</c:spPr></c:dPt>";
        }
        if (s.labels) x += data_labels_xml(*s.labels, chart);
        x += "<c:cat><c:strRef><c:f>" + categories_ref(n) + "</c:f><c:strCache><c:ptCount val=\"" +
             std::to_string(n) + "\"/>";
        for (std::size_t k = 0; k < n; ++k)
            x += "<c:pt idx=\"" + std::to_string(k) + "\"><c:v>" + xml::escape(chart.categories[k]) + "</c:v></c:pt>";
        x += "</c:strCache></c:strRef></c:cat>";
        x += "<c:val><c:numRef><c:f>" + series_values_ref(i, n) +
             "</c:f><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"" + std::to_string(n) + "\"/>";
        // The count stays n while absent values write no point: 3, absent, 5 gives a count of 3
        // with points 0 and 2. The later values thus keep their categories.
        for (std::size_t k = 0; k < n; ++k)
            if (s.values[k])
                x += "<c:pt idx=\"" + std::to_string(k) + "\"><c:v>" + number_text(*s.values[k]) + "</c:v></c:pt>";
        x += "</c:numCache></c:numRef></c:val>";
        x += "</c:ser>";
    }
    if (chart.labels) x += data_labels_xml(*chart.labels, chart);
    x += "<c:gapWidth val=\"" + std::to_string(chart.gap_width) + "\"/>";
    // Stacked segments need full overlap to sit in one bar instead of side by side; an overlap set
    // by the caller takes precedence even there.
    std::optional<int> overlap = chart.overlap;
    if (!overlap && chart.grouping != BarGrouping::clustered) overlap = 100;
    if (overlap) x += "<c:overlap val=\"" + std::to_string(*overlap) + "\"/>";
    x += std::string("<c:axId val=\"") + kCatAxisId + "\"/><c:axId val=\"" + kValAxisId + "\"/>";
    x += "</c:barChart>";

    // Applies to horizontal bars alone; for columns the flag has no effect.
    const bool reversed = bar && chart.categories_top_to_bottom;
    // Category axis.
    x += std::string("<c:catAx><c:axId val=\"") + kCatAxisId + "\"/>";
    x += std::string("<c:scaling><c:orientation val=\"") + (reversed ? "maxMin" : "minMax") + "\"/></c:scaling>";
    x += "<c:delete val=\"0\"/>";
    x += std::string("<c:axPos val=\"") + (bar ? "l" : "b") + "\"/>";
    x += "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/>";
    x += "<c:majorTickMark val=\"out\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>";
    // The rotation set by label_every_category reaches the file here, with the axis's own size
    // taken before the chart-wide one.
    x += text_props(chart.category_tick_size ? chart.category_tick_size : chart.text_size, chart.font, {}, std::nullopt,
                    chart.category_label_rotation);
    x += std::string("<c:crossAx val=\"") + kValAxisId + "\"/><c:crosses val=\"autoZero\"/>";
    x += "<c:auto val=\"1\"/><c:lblAlgn val=\"ctr\"/><c:lblOffset val=\"100\"/>";
    if (chart.category_label_skip) x += "<c:tickLblSkip val=\"" + std::to_string(*chart.category_label_skip) + "\"/>";
    x += "<c:noMultiLvlLbl val=\"0\"/>";
    x += "</c:catAx>";
    // Value axis.
    x += std::string("<c:valAx><c:axId val=\"") + kValAxisId + "\"/>";
    x += "<c:scaling><c:orientation val=\"minMax\"/>";
    // The schema places c:max before c:min.
    if (chart.value_max) x += "<c:max val=\"" + number_text(*chart.value_max) + "\"/>";
    if (chart.value_min) x += "<c:min val=\"" + number_text(*chart.value_min) + "\"/>";
    x += "</c:scaling>";
    // The element says whether the axis is deleted, so the flag is inverted.
    x += std::string("<c:delete val=\"") + (chart.value_axis_visible ? "0" : "1") + "\"/>";
    x += std::string("<c:axPos val=\"") + (bar ? "b" : "l") + "\"/>";
    if (chart.value_gridlines) {
        x += "<c:majorGridlines>";
        // Line widths are in EMU, 12700 to a point, so 6350 is half a point.
        if (!chart.gridline_color.empty()) x += "<c:spPr><a:ln w=\"6350\">" + solid_fill(chart.gridline_color) + "</a:ln></c:spPr>";
        x += "</c:majorGridlines>";
    }
    // The rotation used for columns is -5400000 / 60000 = -90 degrees. The bold attribute is set
    // to 0 because Office otherwise sets axis titles in bold.
    if (!chart.value_title.empty()) {
        // Read upwards beside a column chart's axis, across under a bar chart's.
        x += std::string("<c:title><c:tx><c:rich><a:bodyPr") + (bar ? "" : " rot=\"-5400000\" vert=\"horz\"") +
             "/><a:lstStyle/><a:p><a:pPr><a:defRPr b=\"0\"/></a:pPr><a:r><a:rPr lang=\"en-US\" b=\"0\"";
        if (chart.text_size) x += " sz=\"" + hundredths(*chart.text_size) + "\"";
        x += ">";
        if (!chart.font.empty()) x += "<a:latin typeface=\"" + xml::escape(chart.font) + "\"/>";
        x += "</a:rPr><a:t>" + xml::escape(chart.value_title) + "</a:t></a:r></a:p></c:rich></c:tx>";
        x += "<c:overlay val=\"0\"/></c:title>";
    }
    if (chart.value_number_format.empty())
        x += "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/>";
    else
        x += "<c:numFmt formatCode=\"" + xml::escape(chart.value_number_format) + "\" sourceLinked=\"0\"/>";
    x += "<c:majorTickMark val=\"out\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>";
    x += text_props(chart.value_tick_size ? chart.value_tick_size : chart.text_size, chart.font);
    x += std::string("<c:crossAx val=\"") + kCatAxisId + "\"/>";
    // Reversing the category axis would carry the value axis to the top; crossing at the maximum
    // category brings it back to the bottom.
    x += std::string("<c:crosses val=\"") + (reversed ? "max" : "autoZero") + "\"/>";
    // Places categories between the tick marks, which leaves the first and last bars their full
    // width inside the plot.
    x += "<c:crossBetween val=\"between\"/>";
    if (chart.value_major_unit) x += "<c:majorUnit val=\"" + number_text(*chart.value_major_unit) + "\"/>";
    x += "</c:valAx>";
    x += "</c:plotArea>";
    if (chart.legend) {
        x += std::string("<c:legend><c:legendPos val=\"") + legend_pos(*chart.legend) + "\"/>";
        x += "<c:overlay val=\"0\"/>";
        x += text_props(chart.legend_font_size ? chart.legend_font_size : chart.text_size, chart.font);
        x += "</c:legend>";
    }
    // Absent points are shown as gaps and not as zeros, in line with the points left out of the
    // cache.
    x += "<c:plotVisOnly val=\"1\"/><c:dispBlanksAs val=\"gap\"/>";
    x += "</c:chart>";
    x += text_props(chart.text_size, chart.font);
    if (!workbook_rel_id.empty())
        x += "<c:externalData r:id=\"" + xml::escape(workbook_rel_id) + "\"><c:autoUpdate val=\"0\"/></c:externalData>";
    x += "</c:chartSpace>";
    return x;
}

// Checks the data itself, since it can be called without chart_xml.
std::string chart_workbook(const BarChart& chart) {
    validate(chart);
    // The workbook and libxlsxwriter's own temporary files go to a private
    // folder, named to it in UTF-8 (as it takes names on Windows too).
    base::ScratchDir scratch("corvane-chart");
    const std::filesystem::path path = scratch.path() / "chart.xlsx";
    // Kept in a named string because the options hold a bare pointer to its characters.
    std::string tmpdir = base::path_text(scratch.path());
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    lxw_workbook* wb = workbook_new_opt(base::path_text(path).c_str(), &options);
    if (!wb) throw base::ValueError("cannot create the chart workbook");
    // The name must match the "Sheet1!" prefix of the range helpers.
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
    // libxlsxwriter counts rows and columns from 0, so category 0 at row 1, column 0 lands in A2.
    for (std::size_t k = 0; k < chart.categories.size(); ++k)
        worksheet_write_string(ws, static_cast<lxw_row_t>(k + 1), 0, chart.categories[k].c_str(), nullptr);
    for (std::size_t i = 0; i < chart.series.size(); ++i) {
        const ChartSeries& s = chart.series[i];
        auto col = static_cast<lxw_col_t>(i + 1);
        worksheet_write_string(ws, 0, col, s.name.c_str(), nullptr);
        for (std::size_t k = 0; k < s.values.size(); ++k)
            if (s.values[k]) worksheet_write_number(ws, static_cast<lxw_row_t>(k + 1), col, *s.values[k], nullptr);
    }
    // Closing is what writes the file, and it also frees the workbook, so neither wb nor ws may be
    // used afterwards.
    lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) throw base::ValueError(std::string("cannot write the chart workbook: ") + lxw_strerror(err));
    return base::read_file(path);
}

ChartParts add_chart_parts(Package& package, const BarChart& chart, std::string_view folder) {
    // Strips trailing slashes, so "/word/" and "/word" give the same part names.
    std::string base(folder);
    while (!base.empty() && base.back() == '/') base.pop_back();
    // Everything that can fail on the data runs before the package changes.
    std::string workbook = chart_workbook(chart);
    // The text is thrown away; the call is made for the exceptions it may raise. The final text
    // has to wait, as it contains a relationship id that exists only once both parts do.
    chart_xml(chart, {});

    ChartParts out;
    out.number = package.next_index(base + "/charts/chart", ".xml");
    std::string wb_name = base + "/embeddings/Microsoft_Excel_Sheet" + std::to_string(out.number) + ".xlsx";
    // The workbook shares the chart's number when that name is free; otherwise it takes the next
    // free one, and out.number still refers to the chart.
    if (package.has_part(wb_name)) wb_name = package.next_part_name(base + "/embeddings/Microsoft_Excel_Sheet", ".xlsx");
    out.workbook = &package.add_part(wb_name, content_type::xlsx, std::move(workbook));
    // Added without content, since relating it to the workbook yields the id its XML needs.
    // out.workbook is used again after this second add_part, so parts must keep their addresses in
    // the package.
    out.chart = &package.add_part(base + "/charts/chart" + std::to_string(out.number) + ".xml", content_type::chart);
    std::string rel = out.chart->relate(*out.workbook, reltype::package);
    out.chart->set_bytes(chart_xml(chart, rel));
    return out;
}

// Declares its own namespaces, so the text can be placed in a host document that does not.
std::string chart_graphic_xml(std::string_view chart_rel_id) {
    return "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
           "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
           "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"" +
           xml::escape(chart_rel_id) + "\"/></a:graphicData></a:graphic>";
}

}  // namespace corvane::office
