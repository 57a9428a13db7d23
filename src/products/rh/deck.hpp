#pragma once
// The review-meeting deck of an RH review: a finished document builder
// (district or regional) turned into deck blocks and drawn by the slide
// deck writer.
//
//   auto& lines = builder.build();           // the report first
//   auto out = deck::write(builder, target, "fr", "");
//   out.at("slides");                         // "14"
//
// Nothing is recomputed. A slide either replays one of the builder's
// sections into a fresh list of lines (capture) and keeps part of what the
// section wrote, or reads the same results the sections read. The builder's
// own lines are the same list with the same content after the deck as
// before it, also when a section throws. Nothing is caught here: an error
// of a section ends the deck before any file is written; a locked target
// ends with the slide writer's office::FileLockedError.
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/render/slides.hpp"
#include "products/rh/document.hpp"
#include "products/rh/performance_section.hpp"

namespace corvane::products::rh::deck {

using core::render::slides::Block;
using core::render::slides::Blocks;
using document::Builder;

// Class word -> bar fill of the performance score chart.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> BAR = {{
    {engine::GREEN, "5BB974"},
    {engine::YELLOW, "F2C14E"},
    {engine::RED, "E06666"},
    {engine::GREY, "B0B7C0"},
}};
// The fills that mark a problem cell: pale yellow and pale red.
inline constexpr std::array<std::string_view, 2> PROBLEM_FILLS = {"FDE68A", "FCA5A5"};

// ---- capture and small helpers ----------------------------------------------

// One section of the builder, run on that builder.
using Section = void (Builder::*)();

// Runs the section into a fresh list and reads what it wrote back as deck
// blocks. The builder's `lines` is put back (the same list, untouched) on
// every way out, an exception included.
Blocks capture(Builder& builder, Section section);
// True for the regional builder.
bool regional(const Builder& builder);
// The table blocks among the blocks, in order.
Blocks tables_in(const Blocks& blocks);
// Sort position of a class word: red 0, grey 1, yellow 2, green 3, other 4.
int engine_order(std::optional<std::string_view> cls);
// The bar fill of a class word; grey's for another word.
std::string_view bar_fill(std::string_view cls);

// ---- performance --------------------------------------------------------------

// One row of the performance table: a facility that reported, or a district,
// made as the performance section makes its rows.
using PerfRow = performance_section::PerfRow;
struct PerfRows {
    std::vector<PerfRow> rows;
    std::string aggregate;  // the total row's label, in the report language
    std::string unit_word;  // "Facility" / "District", in the report language
};
PerfRows perf_rows(const Builder& builder);
// The merged performance table (lowest score first, a bold total row), or
// none when there is no row.
std::optional<Block> performance_table(const Builder& builder);

struct ChartItem {
    std::string label;
    std::optional<double> score;
    std::string_view cls;
};
// The ranked bar chart of the items that have a score, in the order given;
// none when no item has one.
std::optional<Block> score_chart(const std::vector<ChartItem>& items, std::string_view title,
                                 std::string_view caption);

// ---- where the problems are -------------------------------------------------------

// A row in which some cell has a problem fill.
bool problem(const Block& row);
// A copy of the table with its problem rows (every row with `keep_all`),
// its slide title and a smallest size of 11 points; none when no row is
// kept. A title of none leaves the slide writer's own heading.
std::optional<Block> titled(const Block& table, const std::optional<std::string>& title, bool keep_all = false);
// The district's required lines left blank, one row per facility that
// reported and is not complete; none when every such facility is.
std::optional<Block> completeness_rows(const Builder& builder);
// The problem tables: a district's problem rows, or a region's district
// tables whole.
Blocks where_problems_are(Builder& builder);

// ---- action points ------------------------------------------------------------------

// A district's action points, one table per month with an issue; a region's
// action plan cut to its four columns with content.
Blocks action_points(Builder& builder);

// ---- the deck -------------------------------------------------------------------------

// The summary's tile table as a tile grid.
Block tiles(const Block& table);
// The deck's blocks in slide order, the cover first. Writes no file.
Blocks blocks(Builder& builder, std::string_view watermark = "");
// The content slides' footer: the watermark first when there is one.
std::string footer(const Builder& builder, std::string_view watermark = "");
// Draws and saves the deck: {"pptx": the path as text, "slides": the count}.
std::map<std::string, std::string> write(Builder& builder, const std::filesystem::path& path, std::string_view lang,
                                         std::string_view watermark = "");

}  // namespace corvane::products::rh::deck
