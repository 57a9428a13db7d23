// The figure set of a run: its folder, numbering and saving, the house
// style and the chart-data file. The drawings are in figure_charts.cpp.
#include "legacy/epi_report/word/figures.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "base/file_names.hpp"
#include "base/files.hpp"
#include "base/held_folder.hpp"
#include "base/json_write.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/text/i18n.hpp"

#include <nlohmann/json.hpp>

namespace corvane::legacy::epi_report::figures {

namespace fs = std::filesystem;

namespace {

plot::Style make_style() {
    plot::Style s;
    // Tried in order; only the shipped DejaVu Sans is there on any system.
    s.font_family = "Segoe UI,DejaVu Sans,Arial";
    s.font_size = 9;
    s.axes_edge_colour = "#B7C4CF";
    s.axes_label_colour = "#17324D";
    s.title_size = 10.5;
    s.title_bold = true;
    s.grid = true;
    s.grid_colour = "#E3EAF0";
    s.grid_width = 0.8;
    s.dpi = DPI;
    return s;
}

// The largest whole double that is still exact: beyond it "whole" says
// nothing about how the value was meant.
constexpr double EXACT_WHOLE = 9007199254740992.0;

nlohmann::ordered_json number_or_null(const std::optional<double>& value) {
    if (!value || !std::isfinite(*value)) return nullptr;
    const double v = *value;
    if (v == std::trunc(v) && std::fabs(v) <= EXACT_WHOLE) return static_cast<std::int64_t>(v);
    return v;
}

// The names an earlier run's set left: its pictures and chart-data files.
bool earlier_figure_file(const fs::path& file) {
    const std::string name = base::path_text(file.filename());
    const std::string key = base::file_name_key(name);
    return key.starts_with("fig") && (base::name_has_suffix(name, ".png") || base::name_has_suffix(name, ".json"));
}

// The folder of every run of one report, scope and period: FIGURES (as it
// stands now) joined with the stem, or the scope (blanks as "_"), "_" and
// the period, made safe as a file name.
fs::path figures_run_parent(std::string_view scope, std::string_view period, std::string_view stem) {
    std::string name(stem);
    if (name.empty()) {
        name.assign(scope);
        std::replace(name.begin(), name.end(), ' ', '_');
        name += '_';
        name += period;
    }
    // Read now: a rebinding made before the run takes effect.
    return epi_config::folders().FIGURES / base::path_from(base::safe_file_part(name));
}

}  // namespace

const plot::Style& style() {
    static const plot::Style s = make_style();
    return s;
}

double _width(std::size_t categories, double per_category) {
    return std::min(std::max(double(categories) * per_category, 6.4), MAX_WIDTH_INCHES);
}

std::string _thousands(double value) { return i18n::fnum(value); }

std::string_view coverage_band(double value) {
    if (value > 110) return BAND_BLUE;
    if (value >= 80) return BAND_GREEN;
    if (value >= 50) return BAND_YELLOW;
    return BAND_RED;
}

std::string_view dropout_band(double value) {
    if (value < 0) return BAND_BLUE;
    if (value > 10) return BAND_RED;
    if (value > 5) return BAND_YELLOW;
    return BAND_GREEN;
}

std::string chart_data(const std::vector<std::string>& categories, const Series& series, std::string_view title,
                       std::string_view ylabel) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    doc["categories"] = categories;
    nlohmann::ordered_json by_name = nlohmann::ordered_json::object();
    for (const auto& [name, values] : series) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& v : values) list.push_back(number_or_null(v));
        by_name[name] = std::move(list);
    }
    doc["series"] = std::move(by_name);
    doc["title"] = std::string(title);
    doc["ylabel"] = std::string(ylabel);
    return base::json_line(doc, false);
}

fs::path chart_data_path(const fs::path& png) {
    fs::path data = png;
    data.replace_extension(".json");
    return data;
}

plot::SavedSize save(plot::Figure& figure, const fs::path& path) {
    figure.tight_layout();
    return figure.save_png(path, {.dpi = DPI, .tight = true, .background = "#ffffff"});
}

Figures::Figures(std::string_view scope, std::string_view period, std::string_view stem)
    : held_(figures_run_parent(scope, period, stem)), folder_(held_.path()) {
    // Pictures the earlier layout drew straight into the run's folder; an
    // old chart-data file would otherwise be taken for a picture's data.
    for (const fs::path& file : base::list_dir(folder_.parent_path())) {
        std::error_code ec;
        if (fs::is_directory(fs::symlink_status(file, ec)) || !earlier_figure_file(file)) continue;
        fs::remove(file);
    }
}

Figures::~Figures() = default;

fs::path Figures::_next() {
    ++count_;
    std::string number = std::to_string(count_);
    if (number.size() < 2) number.insert(0, "0");
    return folder_ / base::path_from("fig" + number + ".png");
}

std::optional<fs::path> Figures::_save(std::unique_ptr<plot::Figure> figure) {
    if (!figure) return std::nullopt;
    fs::path path = _next();  // taken before anything is written, and not given back
    save(*figure, path);
    return path;
}

std::optional<fs::path> Figures::coverage_bars(const std::vector<std::string>& labels, const Values& values,
                                               const std::string& title, std::optional<double> objective) {
    return _save(coverage_bars_figure(labels, values, title, objective));
}

std::optional<fs::path> Figures::dropout_bars(const std::vector<std::string>& labels, const Values& values,
                                              const std::string& title) {
    return _save(dropout_bars_figure(labels, values, title));
}

std::optional<fs::path> Figures::month_lines(const std::vector<std::string>& months, const Series& series,
                                             const std::string& title, const std::string& ylabel) {
    return _save(month_lines_figure(months, series, title, ylabel));
}

std::optional<fs::path> Figures::year_lines(const std::vector<std::string>& months, const Series& by_year,
                                            const std::string& title, const std::string& ylabel) {
    return month_lines(months, by_year, title, ylabel);
}

std::optional<fs::path> Figures::grouped_bars(const std::vector<std::string>& categories, const Series& series,
                                              const std::string& title, const std::string& ylabel, bool editable) {
    std::optional<fs::path> png = _save(grouped_bars_figure(categories, series, title, ylabel));
    if (png && editable) {
        try {
            base::write_file_atomic(chart_data_path(*png), chart_data(categories, series, title, ylabel));
        } catch (const std::system_error&) {
            // The Word document then places the picture.
        }
    }
    return png;
}

std::optional<fs::path> Figures::stacked_bars(const std::vector<std::string>& categories, const Series& series,
                                              const std::string& title, const std::string& ylabel) {
    return _save(stacked_bars_figure(categories, series, title, ylabel));
}

}  // namespace corvane::legacy::epi_report::figures
