// Renders and saves a whole-region, whole-year meeting deck: 40 fitted
// dashboards of 21 rows, 20 continuing tables of 300 rows, 20 charts of 21
// categories and 10 tile grids, with the text between them; reports the
// wall and CPU time of building and saving it, and the peak memory.
//
//   bench-slides [RUNS=7] [FOLDER] [ROWS=300]  (rows of each continuing table)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/render/slides.hpp"

namespace fs = std::filesystem;
namespace slides = corvane::core::render::slides;
using slides::Block;

namespace {

// Processor time of the whole process, summed over its threads, in milliseconds. Only the
// difference between two calls is used; it can exceed the wall time when several threads are busy.
double cpu_ms() {
    std::timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Order matters here: the first three are the strong colours that chart() picks with i % 3, the
// last three the pale ones that grid() picks from index 3 on. dashboard() and long_table() wrap
// over all six, so a change of length needs their modulus changed too.
const char* kFills[] = {"00B050", "FFFF00", "FF0000", "BBF7D0", "FDE68A", "FCA5A5"};

std::string district(int i) { return "District of the region number " + std::to_string(i + 1); }

// Builds one table of seven columns by 21 rows. The dashboard number n shifts the completeness
// figures and the fills, so dashboards next to each other differ.
Block dashboard(int n) {
    Block header = Block::array({"District", "Expected", "Received", "Completeness", "Timeliness", "Stock-outs", "Validated"});
    Block rows = Block::array();
    for (int r = 0; r < 21; ++r) {
        Block row = Block::array();
        row.push_back({{"text", district(r)}});
        row.push_back({{"text", std::to_string(300 + r)}});
        row.push_back({{"text", std::to_string(280 + r)}});
        // The fill follows the row index, not the percentage. For r = 5 and n = 3 the text is 88%
        // and the fill is index 2, FF0000.
        row.push_back({{"text", std::to_string(80 + (r + n) % 20) + "%"}, {"fill", kFills[(r + n) % 6]}, {"ink", "000000"}});
        row.push_back({{"text", std::to_string(60 + r) + "%"}, {"fill", kFills[(r + n + 2) % 6]}});
        row.push_back({{"text", std::to_string(r % 5)}});
        row.push_back({{"text", r % 3 ? "**yes**" : "_no_"}});
        rows.push_back(std::move(row));
    }
    // The group spans, 2 and 4, add up to one less than the seven header columns. The legend keys
    // repeat the six codes of kFills and must change with them.
    return Block{{"kind", "table"},
                 {"caption", "Completeness dashboard " + std::to_string(n + 1)},
                 {"header", header},
                 {"rows", rows},
                 {"first_bold", true},
                 {"groups", Block::array({Block::array({"Reports", 2}), Block::array({"Quality", 4})})},
                 {"fit", true},
                 {"legend_keys", Block::parse(R"([["Colour",[["00B050","on target"],["FFFF00","to watch"],["FF0000","off target"]]],
                                                  ["Pale",[["BBF7D0","acceptable"],["FDE68A","review"],["FCA5A5","critical"]]]])")}};
}

Block long_table(int n, int row_count) {
    Block rows = Block::array();
    for (int r = 0; r < row_count; ++r) {
        // Every eleventh row, from the first, carries a line break in its last cell, so some rows
        // need two lines of text: 28 of the default 300.
        rows.push_back(Block::array({Block{{"text", "Health facility " + std::to_string(r + 1) + " of district " + std::to_string(n % 21 + 1)}},
                                     Block{{"text", std::to_string(10 + r % 90)}},
                                     Block{{"text", std::to_string(r % 7)}},
                                     Block{{"text", std::to_string(50 + r % 50) + "%"}, {"fill", kFills[r % 6]}},
                                     Block{{"text", r % 11 ? "complete" : "late\nreport"}}}));
    }
    return Block{{"kind", "table"},
                 {"caption", "Facilities of district " + std::to_string(n + 1)},
                 {"header", Block::array({"Facility", "Cases", "Deaths", "Testing", "Status"})},
                 {"rows", rows},
                 {"min_size", 12}};
}

// Categories, values and colours are filled in step, one entry each per district, so that position
// i means the same district in all three.
Block chart(int n) {
    Block categories = Block::array();
    Block values = Block::array();
    Block colours = Block::array();
    for (int i = 0; i < 21; ++i) {
        categories.push_back(district(i));
        // A missing score is pushed as null rather than skipped, which would move later scores to
        // the wrong district. For n = 0 the gaps fall at i = 0, 9 and 18. Other scores run from
        // 40.0 to 99.9, within the maximum of 100: i = 20 and n = 19 give 74.9.
        if ((i + n) % 9 == 0) values.push_back(nullptr);
        else values.push_back(40.0 + ((i * 37 + n * 11) % 600) / 10.0);
        colours.push_back(i % 4 ? kFills[i % 3] : "");
    }
    return Block{{"kind", "chart"},
                 {"title", "Performance score " + std::to_string(n + 1)},
                 {"categories", categories},
                 {"series", Block::array({Block{{"name", "Score"}, {"values", values}, {"colours", colours}}})},
                 {"caption", "Score out of 100"},
                 {"maximum", 100},
                 {"legend", "Green: on target; yellow: to watch; red: off target"}};
}

// Three rows of four tiles, numbered across by r * 4 + i. The last tile of grid 9 reads 80%,
// Indicator 12, with fill index 5.
Block grid(int n) {
    Block rows = Block::array();
    for (int r = 0; r < 3; ++r) {
        Block row = Block::array();
        for (int i = 0; i < 4; ++i)
            row.push_back({{"figure", std::to_string(80 + (r * 4 + i + n) % 20) + "%"},
                           {"label", "Indicator " + std::to_string(r * 4 + i + 1)},
                           {"sub", "of the expected reports"},
                           {"fill", kFills[3 + (i + r) % 3]},
                           {"ink", "000000"}});
        rows.push_back(std::move(row));
    }
    return Block{{"kind", "tilegrid"}, {"rows", rows}};
}

// Puts the same 21 blocks in each of ten sections after the cover, 211 in all whatever row_count
// is; that only lengthens the tables.
slides::Blocks deck(int row_count) {
    slides::Blocks b;
    b.push_back({{"kind", "cover"}, {"kicker", "Regional meeting"}, {"title", "Data quality review 2026"},
                 {"subtitle", "All districts"}, {"period", "January to December 2026"},
                 {"details", Block::array({Block::array({"Districts", "21"}), Block::array({"Facilities", "1 240"})})}});
    for (int s = 0; s < 10; ++s) {
        b.push_back({{"kind", "h1"}, {"text", std::to_string(s + 1) + ". Programme area " + std::to_string(s + 1)}});
        b.push_back({{"kind", "para"}, {"text", "Completeness of the monthly reports reached **87%** over the year; the districts below the target must confirm the missing months."}});
        b.push_back({{"kind", "box"}, {"text", "**Action:** complete the registers before the next review."}, {"style", "action"}});
        b.push_back(grid(s));
        for (int k = 0; k < 4; ++k) {
            b.push_back({{"kind", "h2"}, {"text", std::to_string(s + 1) + "." + std::to_string(k + 1) + " Dashboard"}});
            // s * 4 + k runs from 0 to 39 without repeats, so each dashboard has its own caption
            // number; s * 2 + k does the same for the 20 charts and tables.
            b.push_back(dashboard(s * 4 + k));
            b.push_back({{"kind", "small"}, {"text", "Source: monthly reports in DHIS2."}});
        }
        for (int k = 0; k < 2; ++k) {
            b.push_back(chart(s * 2 + k));
            b.push_back(long_table(s * 2 + k, row_count));
        }
        b.push_back({{"kind", "bullets"}, {"title", "Next steps"}, {"items", Block::array({"Train the clerks", "Check the registers", "Report back"})}});
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    // At least one run is forced because the report reads the first and middle timings, which an
    // empty list does not have. Text that is not a number makes stoi throw.
    const int runs = argc > 1 ? std::max(1, std::stoi(argv[1])) : 7;
    const fs::path dir = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "bench-slides";
    fs::create_directories(dir);
    const int row_count = argc > 3 ? std::max(1, std::stoi(argv[3])) : 300;
    // Built once, before any clock starts, so the timings leave out the making of the blocks.
    const slides::Blocks blocks = deck(row_count);
    std::vector<double> wall, cpu;
    slides::Written w;
    for (int run = 0; run < runs; ++run) {
        const double c0 = cpu_ms();
        const auto t0 = std::chrono::steady_clock::now();
        // Even runs write in English and odd ones in French, so the figures mix both languages:
        // four and three of the default seven. Each run reuses the same file name, and w keeps the
        // last result.
        w = slides::write(blocks, dir / "meeting.pptx", "Lowmarch region, 2026", run % 2 ? "fr" : "en", "REGION");
        const auto t1 = std::chrono::steady_clock::now();
        cpu.push_back(cpu_ms() - c0);
        wall.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    // Where the time of one deck goes.
    {
        using clock = std::chrono::steady_clock;
        auto ms = [](clock::time_point a, clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
        auto t0 = clock::now();
        auto d = std::make_unique<slides::Deck>("Lowmarch region, 2026", "en", "REGION");
        d->render(blocks);
        auto t1 = clock::now();
        std::string bytes = d->presentation().bytes();
        auto t2 = clock::now();
        // Released by hand so that the deck's destruction falls between two clock readings; at the
        // end of the scope it would go unmeasured.
        d.reset();
        auto t3 = clock::now();
        std::printf("phases: render %.1f ms, package %.1f ms, release %.1f ms\n", ms(t0, t1), ms(t1, t2), ms(t2, t3));
    }
    // The two lists are sorted separately, so the lowest wall time and the lowest CPU time may
    // come from different runs. With an even number of runs the median printed is the upper of the
    // middle two.
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("deck: %s, %zu blocks, %zu slides, %.0f KiB\n", w.pptx.c_str(), blocks.size(), w.slides,
                static_cast<double>(fs::file_size(w.pptx)) / 1024);
    std::printf("render and save: min %.1f ms, median %.1f ms (CPU min %.1f ms, median %.1f ms); peak RSS %ld MB\n",
                wall.front(), wall[wall.size() / 2], cpu.front(), cpu[cpu.size() / 2], ru.ru_maxrss / 1024);
    return 0;
}
