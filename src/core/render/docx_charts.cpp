// Native charts in Word documents, on top of the office chart writer.
#include "core/render/docx_charts.hpp"

#include <algorithm>
#include <cmath>

#include "base/error.hpp"
#include "base/json_read.hpp"
#include "base/text_forms.hpp"
#include "office/xml.hpp"

namespace corvane::core::render::docx_charts {

namespace {

// The series colours of the default Office theme (accents 1 to 6). A
// document of this writer carries no theme of its own, and without one some
// readers (LibreOffice) draw the bars without any fill; Word shows these
// same colours for a chart that names none.
constexpr const char* kThemeAccents[] = {"4472C4", "ED7D31", "A5A5A5", "FFC000", "5B9BD5", "70AD47"};

// The value must be finite and fit a long long, because the cast is undefined otherwise.
long long whole(double emu) { return static_cast<long long>(std::trunc(emu)); }

std::optional<double> json_number(const nlohmann::ordered_json& v) {
    if (v.is_null()) return std::nullopt;
    // Booleans are accepted as values too: true plots as 1 and false as 0.
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        double out = 0;
        const std::string& text = v.get_ref<const std::string&>();
        if (!base::parse_double(text, out)) throw base::ValueError("a chart value is not a number: " + base::quote_text(text));
        return out;
    }
    throw base::ValueError("a chart value must be a number, a text or null, not " + v.dump());
}

}  // namespace

std::string json_text(const nlohmann::ordered_json& value) {
    // A text is taken out directly, because dump() would put JSON quotes around it.
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    if (value.is_number_integer()) return value.dump();
    if (value.is_number_float()) return base::shortest_float_text(value.get<double>());
    // Only lists and objects get this far; the label is then their compact JSON.
    return value.dump();
}

int next_index(const office::Package& package, std::string_view folder, std::string_view stem, std::string_view ext) {
    // With folder "charts", stem "chart" and ext "xml" this asks the package for
    // "/word/charts/chart" and ".xml".
    return package.next_index("/word/" + std::string(folder) + "/" + std::string(stem), "." + std::string(ext));
}

xmlNodePtr inline_drawing(xmlDocPtr doc, std::string_view rel_id, double width, double height, std::string_view name,
                          int drawing_id) {
    std::string x;
    x.reserve(900);
    // The fragment is parsed on its own, so each prefix it uses (w, wp, a, c, r) has to be
    // declared inside it, whatever the document's root already declares.
    x += "<w:drawing xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";
    x += "<wp:inline xmlns:wp=\"";
    x += WP_NS;
    x += "\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">";
    x += "<wp:extent cx=\"" + std::to_string(whole(width)) + "\" cy=\"" + std::to_string(whole(height)) + "\"/>";
    // The name may hold caption text, where a quote or an ampersand would break the XML unless
    // escaped.
    x += "<wp:docPr id=\"" + std::to_string(drawing_id) + "\" name=\"" + office::xml::escape(name) + "\"/>";
    x += "<a:graphic xmlns:a=\"";
    x += A_NS;
    x += "\"><a:graphicData uri=\"";
    x += C_NS;
    x += "\"><c:chart xmlns:c=\"";
    x += C_NS;
    x += "\" xmlns:r=\"";
    x += R_NS;
    x += "\" r:id=\"" + office::xml::escape(rel_id) + "\"/></a:graphicData></a:graphic></wp:inline></w:drawing>";
    // The node hangs in no tree yet, so the caller must link it, or free it itself.
    return office::xml::parse_fragment(doc, x);
}

bool add_chart(od::Document& document, const od::Paragraph& paragraph, const std::vector<std::string>& categories,
               const Series& series, const ChartOptions& options) {
    office::BarChart chart;
    chart.categories = categories;
    for (const auto& [name, values] : series) {
        office::ChartSeries s;
        s.name = name;
        // Starting from one empty slot per category keeps all series the same length. With 4
        // categories, the values {1, inf} become {1, none, none, none}.
        s.values.assign(categories.size(), std::nullopt);
        for (std::size_t i = 0; i < values.size() && i < categories.size(); ++i)
            if (values[i] && std::isfinite(*values[i])) s.values[i] = values[i];
        // With no categories the slots are empty and none_of is true, so the series is dropped
        // here as well.
        if (std::none_of(s.values.begin(), s.values.end(), [](const auto& v) { return v.has_value(); })) continue;
        chart.series.push_back(std::move(s));
    }
    // This return has to come before add_chart_parts, so that a chart with nothing to draw leaves
    // no parts in the package.
    if (chart.categories.empty() || chart.series.empty()) return false;
    // Colours go by position among the series that were kept, so a dropped series shifts the later
    // ones. The seventh (i = 6) takes the first colour again; the 6 must match the length of
    // kThemeAccents.
    for (std::size_t i = 0; i < chart.series.size(); ++i) chart.series[i].fill = kThemeAccents[i % 6];
    chart.direction = options.type.direction;
    chart.grouping = options.type.grouping;
    double height = options.height;
    if (options.every_category) {
        constexpr double kEmuPerPoint = 12700;
        // The label helper works in points while the options are in EMU: a width of 5669280 goes
        // in as 446.4 points, and the extra height it returns is scaled back to EMU.
        height += office::label_every_category(chart, options.width / kEmuPerPoint) * kEmuPerPoint;
    }

    // The chart writer checks the data before it adds anything.
    office::ChartParts parts = office::add_chart_parts(document.package(), chart, "/word");
    // The drawing refers to the chart part only by this id, so the relationship has to exist
    // before the XML is built.
    const std::string rel_id = document.main_part().relate(*parts.chart, CHART_RT);
    od::Paragraph target = paragraph;
    od::Run run = target.add_run();
    // The drawing is parsed into the paragraph's own xmlDoc, so that it can be linked under the
    // new run without moving between documents.
    xmlAddChild(run.node(), inline_drawing(paragraph.node()->doc, rel_id, options.width, height,
                                           options.name + " " + std::to_string(parts.number),
                                           document.next_drawing_id()));
    return true;
}

bool add_chart(od::Document& document, const od::Paragraph& paragraph, const nlohmann::ordered_json& categories,
               const nlohmann::ordered_json& series, const ChartOptions& options) {
    std::vector<std::string> labels;
    if (!categories.is_null()) {
        if (!categories.is_array()) throw base::ValueError("chart categories must be a list");
        for (const auto& c : categories) labels.push_back(json_text(c));
    }
    // The pointers refer into `series`, which outlives this list, so no values are copied before
    // it is known that there is something to draw.
    std::vector<std::pair<std::string, const nlohmann::ordered_json*>> usable;
    if (!series.is_null()) {
        if (!series.is_object()) throw base::ValueError("chart series must be an object of name to values");
        for (auto it = series.begin(); it != series.end(); ++it) {
            if (!it.value().is_array()) throw base::ValueError("the values of series " + it.key() + " must be a list");
            const auto& values = it.value();
            if (std::any_of(values.begin(), values.end(), [](const auto& v) { return !v.is_null(); }))
                usable.emplace_back(it.key(), &values);
        }
    }
    // Wrong shapes have thrown by now, but single values are not yet converted: a text that is no
    // number raises no error when there are no categories.
    if (labels.empty() || usable.empty()) return false;
    Series converted;
    for (const auto& [name, values] : usable) {
        std::vector<std::optional<double>> numbers;
        numbers.reserve(values->size());
        // Every value is converted, even those past the last category that the other overload cuts
        // off, so a bad one there still throws.
        for (const auto& v : *values) numbers.push_back(json_number(v));
        converted.emplace_back(name, std::move(numbers));
    }
    return add_chart(document, paragraph, labels, converted, options);
}

bool add_chart_from_file(od::Document& document, const od::Paragraph& paragraph, const std::filesystem::path& file,
                         const ChartOptions& options) {
    std::error_code ec;
    // The error_code form returns false on a file system error instead of throwing outside the try
    // block.
    if (!std::filesystem::exists(file, ec)) return false;
    try {
        const nlohmann::ordered_json data = base::read_json(file);
        if (!data.is_object()) return false;
        // A default-constructed JSON value is null, which the JSON overload reads as an empty list
        // or no series.
        const nlohmann::ordered_json absent;
        const auto categories = data.find("categories");
        const auto series = data.find("series");
        return add_chart(document, paragraph, categories == data.end() ? absent : *categories,
                         series == data.end() ? absent : *series, options);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace corvane::core::render::docx_charts
