// bench-epi-docx-render: the EPI Word renderer on a regional year report.
//
//   bench-epi-docx-render [folder]
//
// Writes into `folder` (default: a temporary folder, removed afterwards) a
// Markdown shaped like the region's year review: 11 sections, 45 graded
// tables of 21 rows and 5 to 23 columns, eight facility tables of 60 rows,
// landscape pairs around the widest tables, 14 figures of which 5 carry a
// chart-data file, and the paragraphs, items and notes between them. The
// pictures are drawn before the clock starts. Then renders it five times
// (English and French in turn, the last a draft) and prints the fastest and
// slowest call and the peak resident memory.
// Targets: every render under 0.5 s, peak under 200 MB.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/measure.hpp"
#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/word/docx.hpp"
#include "plot/png.hpp"

namespace fs = std::filesystem;
namespace epi = corvane::legacy::epi_report;
using corvane::bench::Clock;
using corvane::bench::seconds_since;

namespace {

// The counts below are caps that the loops in report() must reach. Graded tables run out in
// section 6, figures in section 7 and facility tables in section 9, so fewer than nine sections
// would leave the facility tables short of 8.
constexpr int kSections = 11;
constexpr int kGradedTables = 45;
constexpr int kGradedRows = 20;  // under the header
constexpr int kFacilityTables = 8;
constexpr int kFacilityRows = 60;
constexpr int kFigures = 14;
constexpr int kSidecars = 5;

// Each marker ends in a space because the value is appended straight after it. The empty fifth
// entry gives an ungraded cell. The tables index with % 5, so that divisor must follow any change
// in length.
const char* const kGrades[] = {"{{G}} ", "{{Y}} ", "{{R}} ", "{{B}} ", ""};

// A 10 x 5.2 inch chart picture at 150 dpi: bars on white.
std::string chart_png(int seed) {
    const int w = 1500, h = 780;
    // Every byte starts at 255, so the background is already white and the loops paint only the
    // bars.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3, 255);
    for (int bar = 0; bar < 12; ++bar) {
        // The top lies between rows 80 and 579 and the bars end at row 720, so each bar is at
        // least 141 pixels tall whatever the seed.
        const int top = 80 + (bar * 37 + seed * 53) % 500;
        for (int y = top; y < h - 60; ++y)
            for (int x = 100 + bar * 110; x < 170 + bar * 110; ++x) {
                unsigned char* px = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
                px[0] = static_cast<unsigned char>(30 + bar * 15);
                px[1] = 120;
                px[2] = 200;
            }
    }
    return corvane::plot::encode_png_rgb(rgb.data(), w, h, static_cast<std::size_t>(w) * 3, 150);
}

// Builds the chart data as JSON by hand: 12 categories and three series of 12 values. An absent
// point is written as null, not left out, so every series stays as long as the category list. With
// seed 2, the first series has its null at i = 7, since 7 + 0 + 2 = 9.
std::string sidecar(int seed) {
    std::string out = "{\"categories\": [";
    for (int i = 0; i < 12; ++i) out += (i ? ", " : "") + std::string("\"District ") + std::to_string(i + 1) + "\"";
    out += "], \"series\": {";
    for (int s = 0; s < 3; ++s) {
        out += (s ? ", " : "") + std::string("\"Antigen ") + std::to_string(s + 1) + "\": [";
        for (int i = 0; i < 12; ++i)
            out += (i ? ", " : "") + ((i + s + seed) % 9 == 0 ? std::string("null") : std::to_string(60 + (i * 7 + s * 11) % 50));
        out += "]";
    }
    return out + "}, \"title\": \"Coverage\", \"ylabel\": \"%\"}";
}

// Appends one captioned table to md. The column count includes the District column, so the loops
// over antigens start at 1. The table number n also shifts the cell values, so tables of the same
// width still differ.
std::string graded_table(int n, int columns, std::string& md) {
    md += "*Table: Coverage by district, table " + std::to_string(n) + "*\n\n";
    md += "| District";
    for (int c = 1; c < columns; ++c) md += " | Antigen " + std::to_string(c);
    md += " |\n|---";
    for (int c = 1; c < columns; ++c) md += "|---:";
    md += "|\n";
    for (int r = 0; r < kGradedRows; ++r) {
        md += "| " + (r + 1 == kGradedRows ? std::string("**Region**") : "District " + std::to_string(r + 1));
        for (int c = 1; c < columns; ++c) {
            // For table 1, second row, first antigen: 31 + 17 + 7 = 55, and 55 % 5 = 0, so the
            // cell reads "{{G}} 55.1%". The decimal is only the column number. Multiples of 23,
            // zero included, become a dash with no grade.
            const int v = (r * 31 + c * 17 + n * 7) % 130;
            md += " | ";
            md += v % 23 == 0 ? "\u2014" : kGrades[v % 5] + std::to_string(v) + "." + std::to_string(c % 10) + "%";
        }
        md += " |\n";
    }
    return md += "\n*Source: DHIS2 monthly activity report, January to December 2025*\n\n";
}

void facility_table(int n, std::string& md) {
    md += "*Table: Reporting by health facility, part " + std::to_string(n) + "*\n\n";
    md += "| Facility | Health area | Expected | Received | Completeness | On time | Timeliness | Fixed | Outreach | Sessions | Comment |\n";
    md += "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---|\n";
    for (int r = 0; r < kFacilityRows; ++r) {
        const int v = (r * 13 + n * 5) % 110;
        // Received runs from 12 down to 10 and on time from 10 down to 7, so on time never exceeds
        // received. With n = 1 and r = 9, v is 122 % 110 = 12, which gives "{{R}} 12%" and "{{B}}
        // 6%".
        md += "| CSI Facility " + std::to_string(n * 100 + r) + " | Area " + std::to_string(r % 9) + " | 12 | " +
              std::to_string(12 - r % 3) + " | " + kGrades[v % 5] + std::to_string(v) + "% | " +
              std::to_string(10 - r % 4) + " | " + kGrades[(v + 1) % 5] + std::to_string(v / 2) + "% | " +
              std::to_string(r % 12) + " | " + std::to_string(r % 7) + " | " + std::to_string(r % 19) + " | " +
              (r % 11 == 0 ? "[to be confirmed]" : "") + " |\n";
    }
    md += "\n";
}

std::string report(const fs::path& figures) {
    std::string md = "# EPI REGIONAL REVIEW \u2013 LOWMARCH, 2025\n\n";
    // These counters run across the whole report, so numbering continues from one section to the
    // next.
    int table = 0, facility = 0, figure = 0;
    for (int s = 1; s <= kSections; ++s) {
        md += "## " + std::to_string(s) + ". Section " + std::to_string(s) + "\n\n";
        md += "The region's districts reported **" + std::to_string(90 + s) +
              "%** of the expected reports; [For the EPI Unit: confirm the session plans].\n\n";
        md += "- Coverage held in most districts.\n- Dropout rose in [two districts].\n1. Plan the catch-up.\n\n";
        for (int k = 0; k < 5 && table < kGradedTables; ++k) {
            md += "### " + std::to_string(s) + "." + std::to_string(k + 1) + " Part\n\n";
            // The width comes from the count before it is incremented: the third table has table =
            // 2, so 5 + 14 = 19 columns, and it opens a landscape pair of 19 and 21. A pair uses
            // two table numbers in one pass, so section 1 holds seven tables in five parts.
            const int columns = 5 + (table * 7) % 19;  // 5 to 23
            const bool wide = columns > 16;
            if (wide) md += "[[PAGE:LANDSCAPE]]\n\n";
            graded_table(++table, columns, md);
            if (wide) {
                graded_table(++table, std::min(23, columns + 2), md);  // the pair shares the page
                md += "[[PAGE:PORTRAIT]]\n\n";
            }
            if (table > kGradedTables) break;
        }
        // Odd sections up to 5 take one table each, section 7 takes two, section 8 one and section
        // 9 two, which makes 8.
        if (facility < kFacilityTables && s % 2 == 1) facility_table(++facility, md);
        if (facility < kFacilityTables && s > 6) facility_table(++facility, md);
        for (int k = 0; k < 2 && figure < kFigures; ++k) {
            ++figure;
            char name[32];
            std::snprintf(name, sizeof name, "fig%02d.png", figure);
            md += "![Figure of section " + std::to_string(s) + "](" + corvane::base::path_text(figures / name) + ")\n\n";
        }
        md += "> A note on the data of this section.\n\n";
    }
    return md;
}

}  // namespace

int main(int argc, char** argv) {
    const bool temporary = argc < 2;
    const fs::path dir = temporary ? fs::temp_directory_path() / "corvane-bench-epi-docx" : fs::path(argv[1]);
    // Only the figures folder is cleared, so pictures or chart data from an earlier run cannot
    // linger while other files in a folder given by the caller are kept.
    fs::remove_all(dir / "figures");
    fs::create_directories(dir / "figures");
    for (int i = 1; i <= kFigures; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "fig%02d", i);
        corvane::base::write_file_atomic(dir / "figures" / (std::string(name) + ".png"), chart_png(i));
        // Picks figures 2, 5, 8, 11 and 14, where i / 3 runs from 0 to 4, which is exactly
        // kSidecars files.
        if (i % 3 == 2 && i / 3 < kSidecars)
            corvane::base::write_file_atomic(dir / "figures" / (std::string(name) + ".json"), sidecar(i));
    }
    const fs::path md = dir / "LM_EPI_REGION_2025_MICROPLAN_en.md";
    // The picture links are relative, and the pictures sit in the figures folder beside this
    // Markdown.
    corvane::base::write_file_atomic(md, report(fs::path("figures")));

    epi::epi_docx::Renderer renderer;
    // There is no warm-up run, so the first, cold render counts towards the slowest time and the
    // target.
    double fastest = 1e9, slowest = 0;
    // Comes after the pictures are drawn, so that their pixel buffers, about 3.5 MB each, stay out
    // of the peak read after the loop.
    corvane::bench::reset_peak();
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        const std::optional<std::string> draft =
            run == 4 ? std::optional<std::string>("DRAFT: two district-months are missing.") : std::nullopt;
        renderer.render(md, "REGION", run % 2 ? "fr" : "en", draft);
        const double took = seconds_since(start);
        fastest = std::min(fastest, took);
        slowest = std::max(slowest, took);
    }
    const double peak = static_cast<double>(corvane::bench::status_kb("VmHWM:")) / 1024.0;
    // The size must be read before the temporary folder is removed below.
    const auto size = fs::file_size(epi::epi_docx::target_of(md));
    std::printf("render of a regional year report (%zu KB Markdown, %ju KB document)\n",
                static_cast<std::size_t>(fs::file_size(md) / 1024), static_cast<std::uintmax_t>(size / 1024));
    std::printf("  fastest %8.1f ms, slowest %8.1f ms  (target 500 ms)%s\n", fastest * 1000, slowest * 1000,
                slowest < 0.5 ? "" : "  OVER");
    std::printf("  peak resident %6.1f MB  (target 200 MB)%s\n", peak, peak < 200 ? "" : "  OVER");
    if (temporary) fs::remove_all(dir);
    // The exit status uses the same strict limits as the OVER marks, so a slowest render of
    // exactly 0.5 s fails.
    return slowest < 0.5 && peak < 200 ? 0 : 1;
}
