// halvern's figures and Word conversion at report scale: 100 charts of the
// seven kinds drawn and saved, then a 200-page report Markdown (60 figures,
// 100 graded tables) converted to Word. Prints the time of each.
//   bench-halvern-charts-docx [output folder]
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/word/make_docx.hpp"

namespace charts = corvane::legacy::halvern::charts;
namespace make_docx = corvane::legacy::halvern::make_docx;
namespace fs = std::filesystem;

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Numbering starts at 1, so labels(52, "W") gives W1 to W52. Callers pass the same n here as to
// values(), which keeps one label to a point.
std::vector<std::string> labels(std::size_t n, const char* stem) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(stem + std::to_string(i + 1));
    return out;
}

// Repeatable figures with no random source: seed 1 gives 49.5, then 102.5, 155.5 and so on. The
// remainder runs from 0 to 399, so results lie between 12.5 and 411.5. That holds for seeds of
// zero or more; a negative one could give a negative remainder.
std::vector<double> values(std::size_t n, int seed) {
    std::vector<double> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(double((seed * 37 + int(i) * 53) % 400) + 12.5);
    return out;
}

// Chart number k, one of the seven kinds in turn, at `path`.
void draw(int k, const fs::path& path) {
    const std::vector<std::string> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    switch (k % 7) {
        case 0: charts::trend_line(months, values(12, k), "Confirmed malaria cases by month", path); break;
        case 1:
            // Neighbouring seeds shift the second line by 37 before the remainder is taken, so the
            // two lines never coincide.
            charts::pair_lines(months, values(12, k), values(12, k + 1), "Completeness", "Timeliness",
                               "Monthly report completeness and timeliness", path, 80.0);
            break;
        case 2: {
            charts::NamedSeries s;
            for (const char* d : {"Paludisme", "Rougeole", "Chol\u00E9ra", "M\u00E9ningite"}) {
                std::vector<std::optional<double>> v;
                // s.size() grows by one after each set(), so the four diseases take seeds k to k +
                // 3 and get different curves. No week is left empty, although the series type
                // allows gaps.
                for (double x : values(52, k + int(s.size()))) v.push_back(x);
                s.set(d, v);
            }
            charts::multi_line(labels(52, "W"), s, "Weekly cases of notifiable diseases", path, "cases", 4);
            break;
        }
        case 3: {
            corvane::base::OrderedMap<double> m;
            const auto v = values(18, k);
            // The running number keeps the map's 18 keys distinct; without it they would all be
            // the same name.
            for (std::size_t i = 0; i < v.size(); ++i) m.set("Centre de sant\u00E9 int\u00E9gr\u00E9 " + std::to_string(i + 1), v[i]);
            charts::barh_facilities(m, "Consultations by facility", path);
            break;
        }
        case 4: {
            charts::Items items;
            const auto v = values(10, k);
            for (std::size_t i = 0; i < v.size(); ++i) items.emplace_back("Cause de consultation n\u00B0 " + std::to_string(i + 1), v[i]);
            charts::top_causes(items, "Leading causes of consultation", path);
            break;
        }
        case 5:
            charts::grouped_pair(labels(18, "CSI Thornwick "), values(18, k), values(18, k + 3), "ANC1", "ANC4",
                                 "First and fourth antenatal visits", path);
            break;
        // Reached for remainder 6, as chart numbers are not negative.
        default: {
            charts::Items items;
            const auto v = values(9, k);
            // Dividing by 4 brings the figures down to a percentage-like scale, from 3.125 to
            // 102.875, so a bar can pass 100. For k = 6 the first one is 234.5 / 4 = 58.625.
            for (std::size_t i = 0; i < v.size(); ++i) items.emplace_back("Antigen " + std::to_string(i + 1) + " (0-11 months)", v[i] / 4);
            charts::coverage_bars(items, "Immunisation coverage by antigen", path, 90);
        }
    }
}

// A report of 20 sections, 60 sub-sections (one figure each), 100 graded
// tables of 54 rows, paragraphs, bullets and notes between them (207 pages
// as LibreOffice lays it out).
std::string report_markdown(const std::string& figures) {
    // The text is the same on every call with the same argument, so timings of separate runs
    // compare like with like. `figures` goes into the image links as it stands, without a trailing
    // slash.
    std::string md = "# ANNUAL REPORT OF DUNOR HEALTH DISTRICT, 2025\n\n_Figures from DHIS2, generated 2026-01-15_\n\n";
    int tables = 0, figure = 0;
    for (int s = 1; s <= 20; ++s) {
        md += "## " + std::to_string(s) + ". SECTION " + std::to_string(s) + "\n\n";
        for (int u = 1; u <= 3; ++u) {
            md += "### " + std::to_string(s) + "." + std::to_string(u) + " SUB-SECTION\n\n";
            for (int p = 0; p < 16; ++p)
                md += "In 2025 the district recorded **1,234 visits** against 1,100 expected, a coverage of 112.2% "
                      "[above target]; the health areas of the north reported late in three months of the year, "
                      "and two facilities sent no report in December.\n";
            for (int b = 0; b < 4; ++b) md += "- Facility " + std::to_string(b + 1) + ": **95.0%** complete [check]\n";
            md += "_Source: monthly activity reports._\n\n";
            ++figure;
            // Sixty figures share seven image files: figure 6 links to fig6.png, figure 7 to
            // fig0.png and figure 8 to fig1.png. main() must have put fig0 to fig6 in place before
            // the conversion.
            md += "![Figure " + std::to_string(figure) + ": Chart of sub-section " + std::to_string(u) + "](" +
                  figures + "/fig" + std::to_string(figure % 7) + ".png)\n\n";
            // s * 3 drops out of the remainder, so the third sub-section gets one table and the
            // first two get two each. That is 5 tables a section and 100 over 20 sections; a
            // change to any of these counts alters the total that main() prints as fixed text.
            const int here = (s * 3 + u) % 3 == 0 ? 1 : 2;
            for (int t = 0; t < here && tables < 100; ++t, ++tables) {
                md += "| Facility | Expected | Done | Coverage | Trend |\n|---|---|---|---|---|\n";
                // The three grades take turns by row, which gives 18 rows of each in a table of
                // 54.
                for (int r = 0; r < 54; ++r)
                    md += "| Centre de sant\u00E9 " + std::to_string(r + 1) + " | 1,100 | **1,234** | " +
                          (r % 3 == 0 ? "{{G}} 95.0%" : r % 3 == 1 ? "{{Y}} 72.5%" : "{{R}} 41.0%") + " | up |\n";
                md += "\n";
            }
        }
    }
    while (tables < 100) {
        md += "| A | B |\n|---|---|\n| {{G}} 1 | 2 |\n\n";
        ++tables;
    }
    return md;
}

}  // namespace

int main(int argc, char** argv) {
    // Without an argument the same temporary folder is used every time, and files from an earlier
    // run are not cleared first.
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "bench-halvern-charts-docx";
    const fs::path figures = out / "figures" / "District_Dunor_2025";
    fs::create_directories(figures);

    draw(0, figures / "warm.png");  // fonts and caches loaded once, as in a report run
    auto start = std::chrono::steady_clock::now();
    // std::clock() counts processor time of the whole process, over all its threads, so it can
    // exceed the wall time if drawing runs in parallel.
    std::clock_t cpu = std::clock();
    double per_kind[7] = {};
    for (int k = 0; k < 100; ++k) {
        const auto one = std::chrono::steady_clock::now();
        draw(k, figures / ("chart" + std::to_string(k) + ".png"));
        per_kind[k % 7] += seconds_since(one);
    }
    const double charts_s = seconds_since(start);
    const char* kinds[] = {"trend_line", "pair_lines", "multi_line", "barh_facilities", "top_causes", "grouped_pair",
                           "coverage_bars"};
    // 100 is 14 times 7 plus 2, so kinds 0 and 1 are drawn 15 times and the others 14. These
    // divisors must follow if the number of charts changes.
    for (int k = 0; k < 7; ++k) std::printf("  %-16s %.1f ms a chart\n", kinds[k], per_kind[k] * 1000 / (k < 2 ? 15 : 14));
    // Seconds times 1000 ms over 100 charts is the factor 10: 0.65 s is 6.5 ms a chart.
    std::printf("100 charts of the seven kinds drawn and saved: %.3f s (%.1f ms a chart, %.1f ms CPU; target under 0.8 s)\n",
                charts_s, charts_s * 10, double(std::clock() - cpu) / CLOCKS_PER_SEC * 10);

    // The first seven charts, one of each kind, become the fig0 to fig6 that the report links to.
    // This happens between the two timed parts and counts in neither.
    for (int k = 0; k < 7; ++k)
        corvane::base::copy_file_replacing(figures / ("chart" + std::to_string(k) + ".png"),
                                           figures / ("fig" + std::to_string(k) + ".png"));
    const fs::path md = out / "District_Dunor_2025.md";
    // The link prefix is relative to the folder of the Markdown file, which is why it repeats the
    // `figures` path without `out`. Writing the file comes before the clock starts.
    corvane::base::write_file_atomic(md, report_markdown("figures/District_Dunor_2025"));
    // The converter's messages are held in memory and printed after the timing, so a slow terminal
    // does not add to it.
    std::ostringstream console;
    start = std::chrono::steady_clock::now();
    cpu = std::clock();
    make_docx::main(corvane::base::path_text(md), "", console);
    const double docx_s = seconds_since(start);
    std::printf("200-page report Markdown (60 figures, 100 graded tables) converted: %.3f s (%.3f s CPU; target under 1 s)\n",
                docx_s, double(std::clock() - cpu) / CLOCKS_PER_SEC);
    std::printf("%s", console.str().c_str());
    // The exit status lets a script check the targets: 0 needs both wall times under their limits,
    // and a conversion of exactly 1.0 s gives 1. Processor times are printed but not judged.
    return charts_s < 0.8 && docx_s < 1.0 ? 0 : 1;
}
