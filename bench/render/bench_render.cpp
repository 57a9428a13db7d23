// Renders a report of about 100 pages (headings, paragraphs, boxes, lists,
// graded tables with tiles, symbol grids in landscape sections, pictures
// and native charts from chart-data sidecars) from its Markdown file, and
// reports how long the rendering and the writing-in of the contents lists
// take.
//
//   bench-render [CHAPTERS=40] [FOLDER] [RUNS=7]
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "core/i18n.hpp"
#include "core/render/markdown.hpp"
#include "core/render/refresh.hpp"
#include "core/render/render.hpp"
#include "plot/png.hpp"

namespace fs = std::filesystem;
namespace d = corvane::core::render::docx;

namespace {

// CPU time of this process in milliseconds (the rendering is single-threaded,
// so this is its own time, whatever else the machine is doing).
double cpu_ms() {
    std::timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Draws a simple bar picture so that the report has real images to embed. Pixels are stored row by
// row, three bytes each, with no padding between rows; the row length passed to the encoder relies
// on that.
void picture(const fs::path& file, int width, int height) {
    // The cast makes the whole product size_t, so that large pictures don't overflow int. The same
    // holds for the pixel offset below.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* px = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            // Bars are 40 pixels wide with gaps of 40, and their tops slope because the height
            // depends on x. In a picture 400 high, x = 0 is filled below y = 380 and x = 90 below
            // y = 290, while x = 50 falls in a gap.
            const bool bar = (x / 40) % 2 == 0 && y > height - (x % 160) - 20;
            px[0] = bar ? 68 : 250;
            px[1] = bar ? 114 : 250;
            px[2] = bar ? 196 : 250;
        }
    corvane::base::write_file_atomic(
        file, corvane::plot::encode_png_rgb(rgb.data(), width, height, static_cast<std::size_t>(width) * 3, 96));
}

// The report picks from this list with % 10, so the list must keep ten entries or those divisors
// must change with it.
const char* kGrades[] = {"{{G}}", "{{Y}}", "{{R}}", "{{B}}", "{{g}}", "{{y}}", "{{r}}", "{{n}}", "{{a}}", ""};

// Builds the Markdown from the chapter count alone, so that each run renders the same text and
// timings can be compared. The figure paths written here are relative and must match the files
// that main creates.
std::string report(int chapters) {
    std::string md = "# Quarterly activity report: Dunor health district\n\n";
    for (int c = 1; c <= chapters; ++c) {
        const std::string n = std::to_string(c);
        md += "## " + n + ". Programme area " + n + "\n\n";
        // Percentages stay between 70 and 99; chapter 1 starts with 70 + 7 = 77.
        for (int p = 0; p < 3; ++p)
            md += "Completeness of the monthly reports reached **" + std::to_string(70 + (c * 7 + p) % 30) +
                  "%** in the quarter; the health areas below the target must confirm [the missing months] "
                  "and send the corrected registers before the next review meeting of the district team.\n\n";
        md += "> Figures for the last month are provisional until the district validates them.\n";
        md += ">! **Action:** complete the register of [facility name] and check the tally sheets.\n\n";
        for (int b = 0; b < 5; ++b) md += "- Finding " + std::to_string(b + 1) + " of area " + n + "\n";
        md += "1. Train the data clerks\n2. Check the registers\n3. Report back\n\n";
        md += "### " + n + ".1 Indicators by health area\n\n*Table: Indicators of area " + n + "*\n";
        md += "| Health area | Expected | Received | Completeness | Timeliness | Stock-outs |\n";
        md += "|---|---:|---:|---:|---:|---:|\n";
        // The grades move on with both row and chapter, and the second column is three steps ahead
        // of the first, so the cells vary: chapter 1 starts with entries 1 and 4 of the list. Rows
        // 0, 7, 14 and 21 carry a placeholder instead of a stock-out number.
        for (int r = 0; r < 24; ++r)
            md += "| Health area " + std::to_string(r + 1) + " | " + std::to_string(30 + r) + " | " +
                  std::to_string(25 + r) + " | " + kGrades[(r + c) % 10] + " " + std::to_string(80 + r % 20) +
                  "% | " + kGrades[(r + c + 3) % 10] + " " + std::to_string(60 + r) + "% | " +
                  (r % 7 ? std::to_string(r % 4) : "[to be completed]") + " |\n";
        // Fixed text, not a sum of the rows above.
        md += "| **Total** | 1,000 | 940 | **94%** | 81% | 12 |\n\n";
        md += "*Table: Key figures of area " + n + "*\n| Reporting | Timeliness | Stocks |\n|---|---|---|\n";
        md += "| {{G}} 95%<br>Completeness | {{Y}} 78%<br>Timeliness | {{R}} 12<br>Stock-outs |\n\n";
        md += "![Monthly consultations, area " + n + "](figures/chart" + n + ".png)\n\n";
        md += "![Coverage map, area " + n + "](figures/map.png)\n\n";
        // Every fifth chapter adds a landscape section with a grid of 30 facilities by 24 checks,
        // so the default 40 chapters hold eight of them. The page is turned back to portrait at
        // the end, or the next chapters would stay landscape.
        if (c % 5 == 0) {
            md += "[[PAGE:LANDSCAPE]]\n\n### " + n + ".2 Checks by facility\n\n[[MATRIX]]\n*Table: Checks of area " + n +
                  "*\n| Facility |";
            for (int k = 1; k <= 24; ++k) md += " C" + std::to_string(k) + " |";
            md += "\n|---|" + std::string() + "\n";
            for (int r = 0; r < 30; ++r) {
                md += "| Facility number " + std::to_string(r + 1) + " |";
                // A cross goes where row and column add up to a multiple of 9, such as columns 9
                // and 18 of the first row; the other cells get a tick.
                for (int k = 1; k <= 24; ++k) md += (r + k) % 9 ? " \u2713 |" : " {{r}} \u2717 |";
                md += "\n";
            }
            md += "\n[[PAGE:PORTRAIT]]\n\n";
        } else {
            md += "[[BREAK]]\n\n";
        }
    }
    return md;
}

}  // namespace

int main(int argc, char** argv) {
    const int chapters = argc > 1 ? std::stoi(argv[1]) : 40;  // about 100 pages
    // At least one run, because the minimum and median at the end read from the vectors and an
    // empty one has no element to read.
    const int runs = argc > 3 ? std::max(1, std::stoi(argv[3])) : 7;
    const fs::path dir = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "bench-render";
    // Created before the first picture is written; the report itself goes into the parent folder,
    // so that its relative figure paths lead here.
    fs::create_directories(dir / "figures");
    picture(dir / "figures/map.png", 600, 400);
    for (int c = 1; c <= chapters; ++c) {
        const fs::path png = dir / ("figures/chart" + std::to_string(c) + ".png");
        picture(png, 800, 400);
        if (c % 2 == 0) continue;  // every other chart stays a picture
        fs::path sidecar = png;
        // The sidecar has the picture's name with another extension, so chart1.png goes with
        // chart1.json. One District value is null, which puts a missing month into the chart data.
        sidecar.replace_extension(".json");
        corvane::base::write_file_atomic(
            sidecar, R"({"categories": ["Jan", "Feb", "Mar"], "series": {"District": [120, null, 140], )"
                     R"("Region": [100, 110, 130]}, "title": "Consultations", "ylabel": "Visits"})");
    }
    const fs::path md = dir / "report.md";
    corvane::base::write_file_atomic(md, report(chapters));

    std::vector<double> render_ms, render_cpu_ms, seed_ms;
    fs::path out;
    for (int run = 0; run < runs; ++run) {
        const double c0 = cpu_ms();
        auto t0 = std::chrono::steady_clock::now();
        // Runs alternate between English and French, starting with English, so the default seven
        // runs make four English and three French reports. The timings of both languages go into
        // the same lists.
        out = d::render(md, "Dunor", run % 2 ? "fr" : "en",
                        {.cover = d::Cover{.programme_en = "Activity report", .details = {{"Period", "2026Q3"}}},
                         .watermark = "DRAFT", .running_header = "Dunor \u00B7 2026Q3", .running_footer = "KOLVARA"});
        auto t1 = std::chrono::steady_clock::now();
        // Read before refresh_fields, so that the CPU figure covers the rendering alone, like the
        // wall time from t0 to t1.
        render_cpu_ms.push_back(cpu_ms() - c0);
        // Works on the file that render has just written, so it has to follow the rendering in
        // each run and is timed separately.
        d::refresh_fields(out, {.word = nullptr});
        auto t2 = std::chrono::steady_clock::now();
        render_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        seed_ms.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    // Where the time of one rendering goes.
    {
        using clock = std::chrono::steady_clock;
        auto ms = [](clock::time_point a, clock::time_point b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        // The steps below call the renderer directly, without the language argument that render
        // takes, so the language is set here and doesn't depend on which run came last.
        corvane::core::i18n::set_lang("en");
        auto t0 = clock::now();
        auto lines = corvane::core::render::markdown::split_lines(corvane::base::read_file(md));
        auto t1 = clock::now();
        double body = 0, save = 0, front = 0, free = 0;
        {
            // Held by pointer so that its release can be timed: reset() below destroys the
            // renderer between two clock readings, instead of at the end of the block where
            // nothing would measure it.
            auto r = std::make_unique<d::Renderer>(d::DISTRICT_PROFILE, dir);
            // Comes before the body, because the cover opens the document. Its time includes
            // constructing the renderer.
            r->front_matter("Title", "Dunor", d::Cover{}, "2026-12-19", std::nullopt);
            auto t2 = clock::now();
            r->body(lines);
            auto t3 = clock::now();
            // Saved under a name of its own, so that the report measured by the runs above isn't
            // overwritten.
            r->document().save(dir / "phases.docx");
            auto t4 = clock::now();
            r.reset();
            auto t5 = clock::now();
            front = ms(t1, t2);
            body = ms(t2, t3);
            save = ms(t3, t4);
            free = ms(t4, t5);
        }
        std::printf("phases: read %.1f ms, set-up and cover %.1f ms, body %.1f ms, save %.1f ms, release %.1f ms\n",
                    ms(t0, t1), front, body, save, free);
    }
    // Once sorted, the first element is the minimum and the one at size / 2 the median: index 3 of
    // seven runs, or the upper of the two middle values for an even count. The lists are sorted
    // separately, so the lowest wall and CPU times may belong to different runs.
    std::sort(render_ms.begin(), render_ms.end());
    std::sort(render_cpu_ms.begin(), render_cpu_ms.end());
    std::sort(seed_ms.begin(), seed_ms.end());
    // Describes the last run's document, after its contents lists were written in.
    std::printf("report: %s (%d chapters, %.0f KiB Markdown, %.0f KiB .docx)\n", out.string().c_str(), chapters,
                static_cast<double>(fs::file_size(md)) / 1024, static_cast<double>(fs::file_size(out)) / 1024);
    std::printf("render: min %.1f ms, median %.1f ms (CPU min %.1f ms, median %.1f ms)\n", render_ms.front(),
                render_ms[render_ms.size() / 2], render_cpu_ms.front(), render_cpu_ms[render_cpu_ms.size() / 2]);
    std::printf("lists written in: min %.1f ms, median %.1f ms\n", seed_ms.front(), seed_ms[seed_ms.size() / 2]);
    return 0;
}
