#pragma once
// Editable native charts inside Word documents: the chart part and its
// embedded workbook (made by the office chart writer, the one the slide
// decks use), the relationships that tie them to the document, and the
// inline drawing that shows the chart in a paragraph.
//
// Every drawing gets an id of its own within the document, and the chart
// part names its workbook (c:externalData), so Word opens the file cleanly
// and can edit the chart's data.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "office/chart.hpp"
#include "office/docx.hpp"

namespace corvane::core::render::docx_charts {

namespace od = office::docx;

inline constexpr std::string_view CHART_CT = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
inline constexpr std::string_view XLSX_CT = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
inline constexpr std::string_view CHART_RT = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
inline constexpr std::string_view PACKAGE_RT =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/package";
inline constexpr std::string_view C_NS = "http://schemas.openxmlformats.org/drawingml/2006/chart";
inline constexpr std::string_view A_NS = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view R_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view WP_NS = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";

// One of the chart writer's bar chart kinds; the default is clustered columns.
struct ChartType {
    office::BarDirection direction = office::BarDirection::column;
    office::BarGrouping grouping = office::BarGrouping::clustered;
};

struct ChartOptions {
    ChartType type{};
    double width = 5669280;   // EMU (6.2 inches); a fraction is dropped
    double height = 2926080;  // EMU (3.2 inches)
    std::string name = "Chart";  // the drawing is named "<name> <N>"
    // Every category labelled (office::label_every_category), the chart
    // made taller by what upright labels take; otherwise the reader may
    // leave out labels that would touch.
    bool every_category = false;
};

// A series as the products hold it: its name and one value per category,
// nullopt for a value that is missing (drawn as a gap, never as zero).
using Series = std::vector<std::pair<std::string, std::vector<std::optional<double>>>>;

// Puts an editable chart at the end of `paragraph`: true when a chart was
// added, false when there is nothing to draw (no category, or no series
// with a value), in which case nothing changes. Series whose values are all
// missing are left out; a series shorter than the categories is padded
// with missing values, a longer one cut to them. Values that are not
// finite count as missing. Each series is filled with the colour the
// default Office theme gives it (blue, orange, grey, gold, light blue,
// green, then again), so every reader shows the bars alike.
bool add_chart(od::Document& document, const od::Paragraph& paragraph, const std::vector<std::string>& categories,
               const Series& series, const ChartOptions& options = {});

// The same from chart data read as JSON (a chart-data sidecar): categories
// a list of anything (each shown as its text; null counts as an empty
// list), series an object of name -> list of values, each a number, a text
// that reads as a number, or null (null counts as no series). Any other
// value is a base::ValueError, raised before the document is touched.
bool add_chart(od::Document& document, const od::Paragraph& paragraph, const nlohmann::ordered_json& categories,
               const nlohmann::ordered_json& series, const ChartOptions& options = {});

// The same from a chart-data file beside a picture (a JSON object; its
// "categories" and "series" are read as above, a missing key as null):
// false, and the document unchanged, when the file is missing, cannot be
// read, is no JSON object, holds nothing to draw or data the chart cannot
// use.
bool add_chart_from_file(od::Document& document, const od::Paragraph& paragraph, const std::filesystem::path& file,
                         const ChartOptions& options = {});

// The first free N for a part "/word/<folder>/<stem>N.<ext>" (gaps are
// filled: with chart1 and chart3 present it is 2).
int next_index(const office::Package& package, std::string_view folder, std::string_view stem, std::string_view ext);

// The w:drawing element (an inline chart of the given size, drawing id and
// name, showing the chart related as rel_id), parsed into `doc`, unlinked.
xmlNodePtr inline_drawing(xmlDocPtr doc, std::string_view rel_id, double width, double height, std::string_view name,
                          int drawing_id);

// A JSON value as its text on a chart: a text as it is, whole numbers
// without a fraction ("2023"), other numbers in their shortest form,
// true/false as "True"/"False", null as the empty text.
std::string json_text(const nlohmann::ordered_json& value);

}  // namespace corvane::core::render::docx_charts
