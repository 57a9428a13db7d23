#pragma once
// The malaria feedback letter's layout. One Writer serves one letter: the
// sections call its operations in reading order, and every call writes its
// Word content straight into an A4 document, then records at most one slide
// block in `blocks`, then appends the matching report Markdown lines to
// `md`. One pass over the sections thus yields the Word letter, its
// Markdown twin and the blocks of its deck. The content is the caller's;
// the Writer decides only the look, and validates nothing: an error of the
// document layer or a bad argument reaches the caller, and what was added
// before it stays.
//
//   word::Writer w;
//   w.cover("Dunor", "Malaria data review", "Feedback Report", sub, period, details);
//   w.h1("1. Summary");
//   w.table("Key figures", {"Indicator", "Value"}, rows, {72, 38});
//   w.save(reports / "letter.docx");
//
// Lengths are millimetres, font sizes and spacing points, border sizes
// eighths of a point. Colours are either hex texts ("17293B", what fills and
// borders take) or Rgb values (what run colours take).
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "office/docx.hpp"

namespace corvane::products::malaria::word {

namespace od = office::docx;

// A deck block: key order kept, keys may be added after the fact.
using Block = nlohmann::ordered_json;

// A font colour.
struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    std::string hex() const;  // six upper-case digits
    bool operator==(const Rgb&) const = default;
};

// Palette (hex texts for fills and borders, Rgb for text).
inline constexpr std::string_view NAVY = "17293B";
inline constexpr Rgb NAVY_TEXT{23, 41, 59};
inline constexpr std::string_view ORANGE = "E8833A";
inline constexpr Rgb RUST{180, 83, 42};
inline constexpr Rgb SLATE{74, 90, 110};
inline constexpr Rgb GREY{107, 107, 107};
inline constexpr Rgb WHITE{255, 255, 255};
inline constexpr Rgb RED{192, 0, 0};
inline constexpr Rgb BAND_BLUE{46, 94, 140};
inline constexpr std::string_view STRIPE = "F6F3EE";
inline constexpr std::string_view TILE = "F3EFE8";
inline constexpr std::string_view NOTE_FILL = "E8EEF3";
inline constexpr std::string_view ACTION_FILL = "FDF1E4";
inline constexpr std::string_view RULE = "D9D4CB";
// Fills of ranks 1, 2 and 3.
inline constexpr std::array<std::string_view, 3> MEDALS{"F2C94C", "D5D8DC", "E0A872"};
inline constexpr std::string_view HEAD_FONT = "Cambria";
inline constexpr std::string_view BODY_FONT = "Calibri";
inline constexpr int PAGE_W = 210;
inline constexpr int MARGIN = 20;
inline constexpr int TEXT_W = PAGE_W - 2 * MARGIN;  // the text column, 170 mm

// One table or dashboard cell. `ink` is given when the fill is dark.
struct Cell {
    Cell() = default;
    Cell(std::string text_, std::optional<std::string> fill_ = std::nullopt,
         std::optional<std::string> ink_ = std::nullopt, bool bold_ = false)
        : text(std::move(text_)), fill(std::move(fill_)), ink(std::move(ink_)), bold(bold_) {}
    std::string text;
    std::optional<std::string> fill;
    std::optional<std::string> ink;
    bool bold = false;
    bool operator==(const Cell&) const = default;
};

// A cell text of a Markdown pipe table: "|" becomes "/", a line feed a
// blank; nothing else changes.
std::string md_cell(std::string_view text);
// Hex text to a colour; case does not matter.
Rgb rgb(std::string_view hex_text);

// Millimetres as twips, by way of whole EMU (10 mm -> 567, 12.5 -> 709).
long long mm_twips(double mm);

struct TableOptions {
    std::vector<int> right;  // right-aligned columns
    bool first_bold = false;  // column bold_col in bold RUST
    std::optional<std::vector<std::optional<std::string>>> row_fills;  // one per body row
    std::map<std::pair<int, int>, Cell> cell_fills;  // (body row, column) overrides
    double size = 9;
    int bold_col = 0;
};

// A dashboard row: the unit's label and its value cells.
using GridRow = std::pair<std::string, std::vector<Cell>>;
// A legend group: heading and (fill, label) keys.
using LegendGroup = std::pair<std::string, std::vector<std::pair<std::string, std::string>>>;

struct GridOptions {
    bool vertical_header = false;  // value headings bottom to top, 30 mm high
    std::vector<LegendGroup> legend;
    std::string style = "dashboard";  // "scorecard" or the dashboard look
    double size = 6.2;
};

class Writer {
public:
    // A new A4 letter with the letter's page set-up and styles.
    Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    std::unique_ptr<od::Document> doc;
    std::vector<std::string> md;
    std::vector<Block> blocks;
    int tables = 0;   // numbered table captions so far
    int figures = 0;  // numbered figure captions so far
    std::string unit_label = "Unit";  // heading of every grid's unit column

    // Pages.
    void cover(std::string_view scope, std::string_view kicker, std::string_view title, std::string_view subtitle,
               std::string_view period, const std::vector<std::pair<std::string, std::string>>& details);
    void front_lists(std::string_view contents, std::string_view tables_heading, std::string_view figures_heading,
                     std::string_view hint);
    void abbreviations(std::string_view heading, const std::vector<std::pair<std::string, std::string>>& pairs);
    void start_body(std::string_view running);

    // Text. Rich text: "**bold**" spans, "[placeholder]" spans in red italic.
    void h1(std::string_view text, bool new_page = false);
    void h2(std::string_view text, bool new_page = false);
    void para(std::string_view text, bool bold = false, bool italic = false, std::optional<double> size = std::nullopt);
    void small(std::string_view text);
    void bullets(const std::vector<std::string>& items, std::optional<std::string> title = std::nullopt);
    void numbered(const std::vector<std::pair<std::string, std::string>>& items);
    void page_break();

    // Highlights.
    void box(std::string_view text, std::string_view kind = "note");
    // At least one tile (figure, label, sub); base::ValueError for none.
    void tiles(const std::vector<std::array<std::string, 3>>& items);
    void signature(const std::vector<std::string>& lines);

    // Tables. An empty caption writes no caption and takes no number.
    void table(std::optional<std::string> caption, const std::vector<std::string>& header,
               const std::vector<std::vector<std::string>>& rows, const std::vector<double>& widths,
               const TableOptions& options = {});
    // title: the dark part and the pink part of the band; groups: (label,
    // span) over the value columns. base::ValueError when a group or a row
    // runs past the columns (the table already added stays; nothing else is
    // recorded).
    void grid(std::string_view caption, const std::pair<std::string, std::string>& title,
              const std::optional<std::vector<std::pair<std::string, int>>>& groups,
              const std::vector<std::string>& header, const std::vector<GridRow>& rows,
              const std::optional<GridRow>& total, const std::vector<double>& widths, const GridOptions& options = {});

    // Writes the Word letter at `path` and returns it. office::FileLockedError
    // when the file is held by another program; no folder is made.
    std::filesystem::path save(const std::filesystem::path& path);
    // Writes the contents lists into their placeholders (see
    // core::render::docx::seed_contents); before save.
    void seed_contents();

    // The numbered caption paragraph ("Table" left above, "Figure" centred
    // below; "Tableau" in a French letter). Word only.
    void caption(std::string_view label, std::string_view text, bool center);

private:
    void front_heading(std::string_view text);
    void heading(std::string_view text, int level, bool new_page);
};

// The column widths (mm) and header font size (points) of a table whose
// header is set bold at `size` in cells with `margin_mm` left and right: no
// header breaks inside a word, the other columns giving way or the header's
// font stepping down (office::fit_headers). Widths of another count than
// the header are kept as given.
struct HeaderLayout {
    std::vector<double> widths;
    double size = 0;
    bool fits = true;  // false: some header word is wider than its column at every size
};
HeaderLayout header_layout(const std::vector<std::string>& header, const std::vector<double>& widths_mm, double size,
                           double margin_mm);

// Building blocks of the layout, exposed for the tests. Each writes the
// named WordprocessingML elements at their schema position.
namespace detail {
// Edge name ("top", "left", ...) to (hex colour, size in eighths of a point;
// 0 is no line), in writing order.
using Edges = std::vector<std::pair<std::string, std::pair<std::string, int>>>;
void shade(od::Cell cell, std::string_view fill);
// One edge element per entry, in the given order, into the holder `tag`
// (w:tcBorders or w:tblBorders) of `element`.
void borders(xmlNodePtr element, const Edges& edges,
             std::string_view tag = "w:tcBorders");
void cell_borders(od::Cell cell, const Edges& edges);
void table_borders(od::Table table, std::string_view colour = RULE, int size = 4);
void no_borders(od::Table table);
void fixed(od::Table table, const std::vector<double>& widths_mm);
void margins(od::Table table, double mm);
void repeat_header(od::Row row);
void no_split(od::Row row);
void vertical(od::Cell cell);
od::Run field(od::Paragraph paragraph, std::string_view instruction, std::string_view shown);
void page_numbers(od::Section section, std::string_view fmt, int start);

void spacing(od::Paragraph paragraph, double before = 0, double after = 0, std::optional<double> line = std::nullopt);
od::Run run(od::Paragraph paragraph, std::string_view text, std::optional<double> size = std::nullopt,
            bool bold = false, bool italic = false, std::optional<Rgb> colour = std::nullopt,
            std::string_view font = {});
void rich(od::Paragraph paragraph, std::string_view text, std::optional<double> size = std::nullopt,
          std::optional<Rgb> colour = std::nullopt);
void bottom_rule(od::Paragraph paragraph, std::string_view colour = ORANGE, int size = 8);
// The pieces rich() writes: spans and the stretches between them.
std::vector<std::string> rich_pieces(std::string_view text);
}  // namespace detail

}  // namespace corvane::products::malaria::word
