// bench-epi-deck: the EPI performance deck's drawing primitives on a
// synthetic deck of 150 slides, built and saved.
//
//   bench-epi-deck [--runs N]
//
// The deck: a cover, a plan, eight dividers, 40 grids of 60 rows (8 pt,
// eight columns of graded cells), 20 native charts of 21 categories (two
// series, absent points among them, each with its embedded workbook), 40
// bullet slides of twelve lines and 40 gap slides. Timed: the mean of N
// runs of building the deck and saving it to a scratch folder (removed at
// the end). Targets: under 0.4 s a deck, peak memory under 150 MB.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../support/measure.hpp"
#include "base/files.hpp"
#include "legacy/epi_report/deck/deck.hpp"

namespace fs = std::filesystem;
namespace deck = corvane::legacy::epi_report::epi_pptx;
using corvane::bench::Clock;
using corvane::bench::seconds_since;

namespace {

constexpr const char* kGrades[] = {"{{G}}", "{{Y}}", "{{R}}", "{{B}}", ""};

std::vector<std::vector<std::string>> grid_rows() {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 59; ++r) {
        std::vector<std::string> row{"Health area " + std::to_string(r + 1)};
        for (int c = 1; c < 8; ++c)
            row.push_back(std::string(kGrades[(r + c) % 5]) + std::to_string(40 + (r * 7 + c * 13) % 70) + ".0%");
        rows.push_back(std::move(row));
    }
    rows.push_back({"LOWMARCH", "{{G}}91.0%", "{{Y}}82.5%", "\u2014", "[not in DHIS2 export]", "0", "12", "7"});
    return rows;
}

std::size_t build_and_save(const fs::path& file) {
    static const std::vector<std::string> headers{"DISTRICT", "BCG",    "PENTA 1", "PENTA 3",
                                                  "MR 1",     "MR 2",   "YF",      "IPV 2"};
    static const std::vector<std::vector<std::string>> rows = grid_rows();
    std::vector<std::string> categories;
    for (int k = 0; k < 21; ++k) categories.push_back("Unit " + std::to_string(k + 1));
    deck::Series series(2);
    series[0].first = "Completeness";
    series[1].first = "Timeliness";
    for (int k = 0; k < 21; ++k) {
        series[0].second.push_back(k % 7 == 3 ? std::nullopt : std::optional<double>(60.0 + k * 1.7));
        series[1].second.push_back(k % 5 == 1 ? std::nullopt : std::optional<double>(k == 4 ? 0.0 : 50.0 + k));
    }
    std::vector<std::string> items;
    for (int i = 0; i < 12; ++i) items.push_back("Follow up the defaulters of health area " + std::to_string(i + 1));

    deck::Deck d;
    d.title("EPI PERFORMANCE REVIEW", "Lowmarch Region", "January to June 2026", "Prepared by the EPI Unit");
    d.outline("Plan", {{0, "I. Context"}, {1, "Service offer"}, {2, "Facilities"}, {0, "II. Routine"}});
    for (int part = 0; part < 8; ++part) {
        d.section("Part " + std::to_string(part + 1), "Section title");
        for (int i = 0; i < 5; ++i)
            d.table("Routine performance", headers, rows, {.note = "Coverage of the period", .source = "DHIS2"});
        for (int i = 0; i < 5; ++i) d.bullets("Priority actions", items);
        for (int i = 0; i < 5; ++i) d.gap("Cold chain", "the quarterly cold-chain inventory");
        if (part % 2 == 0)
            for (int i = 0; i < 5; ++i) d.chart("Completeness and timeliness", categories, series, {.source = "DHIS2"});
    }
    d.save(file);
    return d.slide_count();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the EPI performance deck's primitives on a synthetic 150-slide deck"};
    int runs = 5;
    app.add_option("--runs", runs, "timed runs (their mean is printed)");
    CLI11_PARSE(app, argc, argv);

    corvane::base::ScratchDir scratch("bench-epi-deck");
    const fs::path file = scratch.path() / "deck.pptx";
    build_and_save(file);  // warm: fonts of nothing, but the allocator and the template
    double total = 0;
    std::size_t slides = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        slides = build_and_save(file);
        total += seconds_since(start);
    }
    std::printf("synthetic deck: %zu slides, %.1f KB\n", slides, static_cast<double>(fs::file_size(file)) / 1024.0);
    std::printf("build and save: %.3f s (mean of %d; target 0.4 s)\n", total / runs, runs);
    std::printf("peak memory: %.1f MB (target 150 MB)\n", corvane::bench::peak_mb());
    return 0;
}
