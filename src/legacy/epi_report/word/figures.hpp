#pragma once
// The figures of one immunisation (EPI) report run: a folder of the run's
// own under the EPI figure folder, PNG files numbered fig01.png, fig02.png,
// ... in the order they are saved, every one in the house style below.
// Two runs, also of one report at the same time, never share a folder.
//
//   figures::Figures figures("Dunor", "2026Q1", "LM_EPI_Dunor_2026Q1_microplan_en");
//   auto png = figures.coverage_bars({"BCG", "Penta 1"}, {93.5, std::nullopt}, "Coverage by antigen");
//   // png: <FIGURES>/LM_EPI_Dunor_2026Q1_microplan_en/<n>/fig01.png; figures.count() == 1
//
// A value that was not reported is left out of a chart (no bar, a gap in a
// line), never drawn as zero. A drawing operation with nothing to draw
// returns no path, writes no file and takes no number, so a run's numbers
// have no holes. An editable grouped chart also writes its numbers beside
// the picture (figNN.json), from which the Word document builds a native
// chart.
//
// Drawing is deterministic and depends on no installed font: texts are set
// in the programs' shipped set ("Segoe UI" is not shipped, so the family
// list lands on DejaVu Sans everywhere), and equal calls give equal bytes.
// A file-system or renderer error reaches the caller, except a chart-data
// file that cannot be written: that one is left out without a word and
// the picture stands alone.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/held_folder.hpp"
#include "base/ordered_map.hpp"
#include "plot/figure.hpp"

namespace corvane::legacy::epi_report::figures {

// The report's cell-grade colours, as bar bands and as the first series.
inline constexpr std::string_view BAND_GREEN = "#00B050";
inline constexpr std::string_view BAND_YELLOW = "#FFFF00";
inline constexpr std::string_view BAND_RED = "#FF0000";
inline constexpr std::string_view BAND_BLUE = "#00B0F0";
inline constexpr std::string_view INK = "#1F4E78";
inline constexpr std::string_view BLUE = INK;  // objective and limit lines
inline constexpr std::string_view GREY = "#8A99A8";
// Series n of a drawing takes SERIES[n % 6]: the seventh is red again.
inline constexpr std::array<std::string_view, 6> SERIES = {BAND_RED, BAND_YELLOW, BAND_GREEN,
                                                           BAND_BLUE, "#7030A0", GREY};
inline constexpr double MAX_WIDTH_INCHES = 13.0;
inline constexpr double DPI = 150;

using Values = std::vector<std::optional<double>>;
// Series by name, drawn and listed in the map's order.
using Series = base::OrderedMap<Values>;

// The house style every figure starts from (9 pt, bold 10.5 pt titles, a
// light grid, 150 dpi).
const plot::Style& style();

// `categories` x `per_category` inches, at least 6.4 and at most
// MAX_WIDTH_INCHES.
double _width(std::size_t categories, double per_category);

// A value-axis tick in the report language's number style: 58,181 and 35.3
// in English, 58 181 (U+202F) and 35,3 in French.
std::string _thousands(double value);

// The bar colours: coverage above 110 blue, from 80 green, from 50 yellow,
// else red; dropout below 0 blue, above 10 red, above 5 yellow, else green.
std::string_view coverage_band(double value);
std::string_view dropout_band(double value);

// The legend entry of the objective line: "Objective 90%", or in French
// "Objectif 90 %", the objective without decimals.
std::string objective_label(double objective);

// The chart-data file's text: one line of {"categories", "series",
// "title", "ylabel"}, ", " and ": " between items, characters outside
// ASCII as they are, null for an absent value, a whole value as an integer
// (40) and any other in its shortest form (81.5); every value of every
// series, also those beyond the last category.
std::string chart_data(const std::vector<std::string>& categories, const Series& series, std::string_view title,
                       std::string_view ylabel);

// Where the chart-data file of a picture lies: beside it, ".json" in place
// of ".png" (fig07.png: fig07.json).
std::filesystem::path chart_data_path(const std::filesystem::path& png);

// The figure of each drawing operation before it is saved (the tests read
// positions and limits off it); nullptr when there is nothing to draw.
std::unique_ptr<plot::Figure> coverage_bars_figure(const std::vector<std::string>& labels, const Values& values,
                                                   const std::string& title,
                                                   std::optional<double> objective = 90.0);
std::unique_ptr<plot::Figure> dropout_bars_figure(const std::vector<std::string>& labels, const Values& values,
                                                  const std::string& title);
// A series shorter than `months` lacks its last months; values past the
// last month are not drawn.
std::unique_ptr<plot::Figure> month_lines_figure(const std::vector<std::string>& months, const Series& series,
                                                 const std::string& title, const std::string& ylabel);
// The same padding as month_lines for a series that does not hold one value
// per category.
std::unique_ptr<plot::Figure> grouped_bars_figure(const std::vector<std::string>& categories, const Series& series,
                                                  const std::string& title, const std::string& ylabel);
std::unique_ptr<plot::Figure> stacked_bars_figure(const std::vector<std::string>& categories, const Series& series,
                                                  const std::string& title, const std::string& ylabel);

// Lays the figure out and writes it at `path` as a PNG at DPI, cropped to
// its content on white (replaced whole or left as it was); returns where
// the image lies on the figure. std::system_error when it cannot be written.
plot::SavedSize save(plot::Figure& figure, const std::filesystem::path& path);

class Figures {
public:
    // The run's folder, a folder of its own that no other run writes, clears
    // or reads, even one of the same report, scope and period running at
    // the same time: a numbered folder (base::HeldFolder) under FIGURES (as
    // it stands now) joined with the run's output stem, or without one with
    // the scope (blanks as "_"), "_" and the period, made safe as a file
    // name (base::safe_file_part) and created with its parents. The set
    // holds its folder while it lives; fig*.png pictures and fig*.json
    // chart-data files lying straight in the common folder are removed. A
    // folder that cannot be made or a file that cannot be deleted throws
    // std::filesystem::filesystem_error.
    Figures(std::string_view scope, std::string_view period, std::string_view stem = {});
    // Lets go of the folder: its pictures stay for the report that links them.
    ~Figures();
    // One set a run: a copy would number its figures a second time.
    Figures(const Figures&) = delete;
    Figures& operator=(const Figures&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // Once the run's report, which links to its folder, is written: removes
    // the folders of other runs that no run holds any longer (the report it
    // replaced linked to one of them).
    void clear_others() const { held_.clear_others(); }
    // The figures saved so far, also the number of the last.
    int count() const { return count_; }

    // One bar per present value, coloured by coverage_band, the dashed
    // objective line (with its legend) when an objective is given.
    std::optional<std::filesystem::path> coverage_bars(const std::vector<std::string>& labels, const Values& values,
                                                       const std::string& title,
                                                       std::optional<double> objective = 90.0);
    // One bar per present value, coloured by dropout_band, a zero line and
    // the dashed 10% limit.
    std::optional<std::filesystem::path> dropout_bars(const std::vector<std::string>& labels, const Values& values,
                                                      const std::string& title);
    // One line per series with a value; a series without one keeps its
    // colour slot.
    std::optional<std::filesystem::path> month_lines(const std::vector<std::string>& months, const Series& series,
                                                     const std::string& title, const std::string& ylabel);
    // month_lines with one series per year.
    std::optional<std::filesystem::path> year_lines(const std::vector<std::string>& months, const Series& by_year,
                                                    const std::string& title, const std::string& ylabel);
    // The series side by side in each category; with `editable` also the
    // chart-data file beside the picture.
    std::optional<std::filesystem::path> grouped_bars(const std::vector<std::string>& categories,
                                                      const Series& series, const std::string& title,
                                                      const std::string& ylabel, bool editable = false);
    // The series stacked in each category, each segment labelled with its
    // count.
    std::optional<std::filesystem::path> stacked_bars(const std::vector<std::string>& categories,
                                                      const Series& series, const std::string& title,
                                                      const std::string& ylabel);

private:
    std::filesystem::path _next();
    std::optional<std::filesystem::path> _save(std::unique_ptr<plot::Figure> figure);

    base::HeldFolder held_;
    std::filesystem::path folder_;
    int count_ = 0;
};

}  // namespace corvane::legacy::epi_report::figures
