#pragma once
// Native bar and column charts (DrawingML c:chartSpace) with the workbook
// that holds their numbers, independent of the document that shows them:
// the word-processing writer places a chart inline in a paragraph, the
// presentation writer in a slide's graphic frame.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "office/package.hpp"

namespace corvane::office {

enum class BarDirection { column, bar };  // vertical columns, horizontal bars
enum class BarGrouping { clustered, stacked, percent_stacked };
enum class LegendPosition { right, left, top, bottom, top_right };

struct DataLabels {
    bool show_value = true;
    std::string number_format = "General";  // "0", "0.0", "0%"; linked to the source when "General"
    // Whether the labels follow the source's number format; when unset,
    // linked exactly for "General" (or an empty format).
    std::optional<bool> source_linked;
    // "outEnd", "inEnd", "ctr", "inBase" (stacked charts take the last three);
    // empty leaves Office's default.
    std::string position;
    std::optional<double> font_size;  // points
    std::string color;                // RRGGBB, empty: default
    bool bold = false;
    // Degrees clockwise, as DrawingML turns text (-90 reads bottom to top);
    // unset leaves the labels level.
    std::optional<double> rotation;
};

struct ChartSeries {
    std::string name;
    // One value per category; nullopt is an absent value: an empty workbook
    // cell and no point in the value cache, shown as a gap.
    std::vector<std::optional<double>> values;
    std::string fill;                           // RRGGBB for the whole series; empty: the theme's
    std::map<std::size_t, std::string> point_fills;  // category index -> RRGGBB
    std::optional<DataLabels> labels;           // overrides the chart's data labels
};

struct BarChart {
    std::vector<std::string> categories;
    std::vector<ChartSeries> series;

    BarDirection direction = BarDirection::column;
    BarGrouping grouping = BarGrouping::clustered;
    int gap_width = 150;          // percent of a bar's width
    std::optional<int> overlap;   // -100..100; stacked charts default to 100
    // Horizontal bars read top to bottom in category order (the category axis
    // reversed, the value axis kept at the bottom).
    bool categories_top_to_bottom = false;

    std::optional<DataLabels> labels;  // data labels of every series
    std::optional<LegendPosition> legend = LegendPosition::right;  // nullopt: no legend
    std::optional<double> legend_font_size;

    std::optional<double> value_min;
    std::optional<double> value_max;
    std::optional<double> value_major_unit;
    std::string value_title;          // what the value axis counts, beside it; empty: none
    std::string value_number_format;  // empty: linked to the source
    bool value_gridlines = true;
    std::string gridline_color;       // RRGGBB, empty: default
    bool value_axis_visible = true;
    std::optional<double> category_tick_size;  // points
    // Every how many categories a label is written (1: every one); unset
    // leaves it to the reader, which drops labels that would touch.
    std::optional<int> category_label_skip;
    // The category labels turned by so many degrees (-90: upright, read
    // bottom to top); unset leaves them to the reader.
    std::optional<double> category_label_rotation;
    std::optional<double> value_tick_size;

    std::optional<double> text_size;  // chart-wide text size, points
    std::string font;                 // chart-wide latin typeface, empty: the theme's
    std::string title;                // empty: no title
    std::optional<double> title_size;
};

// True when the chart has at least one category and one series with a
// value that is not absent.
bool chart_has_data(const BarChart& chart);

// The share of a chart frame's width its plot takes, as the fits below
// reckon it: the value axis and its figures take the rest.
inline constexpr double PLOT_SHARE = 0.9;

// Labels every category of the chart, in a frame `frame_width` points wide:
// level at the category text size when the widest label fits its
// category's share of the plot, otherwise upright at the largest size, from
// the category text size or `upright_size` if smaller down to `min_size`,
// whose line fits that share (long names standing upright take less of the
// plot's height in a smaller size). Returns the length, in points, the
// upright labels take below the plot (0 when they lie level), so that the
// caller can make the chart taller.
double label_every_category(BarChart& chart, double frame_width, double min_size = 6, double upright_size = 9);

// The figures over a clustered chart's bars set so that neighbours do not
// run into each other: level when the widest fits its bar, else upright at
// a size whose line fits the bar (no smaller than `min_size`), the gaps
// between categories narrowed first when that is still too tight; a bar
// too thin for `min_size` keeps no figures (the axis reads them). Other
// charts, or charts without figures, are left as they are.
void fit_data_labels(BarChart& chart, double frame_width, double min_size = 6);

// The c:chartSpace XML. `workbook_rel_id` names the chart part's
// relationship to its embedded workbook (c:externalData); empty writes no
// c:externalData. Raises base::ValueError when a series does not have one
// value per category.
std::string chart_xml(const BarChart& chart, std::string_view workbook_rel_id);

// The embedded workbook: one sheet "Sheet1", the categories down column A
// from row 2, one column per series from B with its name in row 1, absent
// values as empty cells.
std::string chart_workbook(const BarChart& chart);

// The cell ranges the chart XML refers to ("Sheet1!$B$2:$B$4").
std::string series_name_ref(std::size_t series_index);
std::string series_values_ref(std::size_t series_index, std::size_t categories);
std::string categories_ref(std::size_t categories);

struct ChartParts {
    Part* chart = nullptr;     // "<folder>/charts/chart<N>.xml"
    Part* workbook = nullptr;  // "<folder>/embeddings/Microsoft_Excel_Sheet<N>.xlsx"
    int number = 0;            // N
};

// Adds the chart part and its workbook under `folder` ("/word" or "/ppt"),
// related to each other; the caller relates its own part to the chart
// (reltype::chart) and places the graphic frame.
ChartParts add_chart_parts(Package& package, const BarChart& chart, std::string_view folder);

// The a:graphic element text that shows a chart (a:graphicData holding
// c:chart r:id), for a wp:inline or a p:graphicFrame.
std::string chart_graphic_xml(std::string_view chart_rel_id);

}  // namespace corvane::office
