#pragma once
// Slide decks: a list of deck blocks becomes one 16:9 PowerPoint deck of
// editable text boxes, native tables and native bar charts, and a report's
// Markdown is read back into such blocks.
//
//   slides::Blocks blocks = {{{"kind", "cover"}, {"title", "Malaria review"}},
//                            {{"kind", "para"}, {"text", "Completeness reached **85%**."}}};
//   slides::Written w = slides::write(blocks, out / "review.pptx", "Dunor, 2026Q1", "en", "Dunor");
//   // w.pptx is the path as given, w.slides the slide count (closing slide included)
//
// Slide breaks, box heights and column widths rest on character counts
// against fixed line widths and budgets; a list, and the rows of a table,
// are also measured with the shipped fonts (office::TextMeasurer), never
// given less height than a reader draws them at. A list that does not fit
// the body continues on a next slide titled "(continued)", as a table
// does; a table set to fit one slide that does not fit it at the smallest
// size goes over as few numbered slides ("(1/2)") as hold it. Any other
// block, and a table row, is never divided between slides. A deck block that is malformed (no "kind", a missing required key
// (MissingKey), a bad colour, a tiles item not of three, an unreadable
// picture) stops the deck with base::ValueError and no file is written; a
// target held by another program raises office::FileLockedError and the
// file that was there stays as it was. Nothing here touches process-wide
// state; a Deck belongs to the one thread that builds it.
#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "office/pptx.hpp"

namespace corvane::core::render::slides {

using Emu = office::Emu;

// One unit of a deck: an object with "kind" ("cover", "h1", "h2", "para",
// "small", "box", "bullets", "numbered", "tiles", "tilegrid", "table",
// "chart", "picture" or "closing") and the keys of that kind. Key order is
// kept; keys a kind does not read are ignored; a default applies only to an
// absent key (a present null is passed on). A non-text value where a text
// is wanted is shown in its text form (base::value_text).
using Block = nlohmann::ordered_json;
using Blocks = std::vector<Block>;

// A block without a key its kind requires (or without "kind").
class MissingKey : public base::ValueError {
public:
    explicit MissingKey(const std::string& key)
        : base::ValueError("A deck block has no " + quoted(key) + "."), key_(key) {}
    const std::string& key() const { return key_; }

private:
    static std::string quoted(const std::string& key) { return "\"" + key + "\""; }
    std::string key_;
};

// What write() and from_markdown() return: the deck's path as the caller
// gave it, and its slide count.
struct Written {
    std::string pptx;
    std::size_t slides = 0;
};

// ---- Geometry, palette, fonts and budgets (lengths in EMU: inches times
// 914,400, truncated).
constexpr Emu in(double inches) { return static_cast<Emu>(inches * 914400.0); }
constexpr Emu pt(double points) { return static_cast<Emu>(points * 12700.0); }

inline constexpr Emu SLIDE_W = in(13.333);  // 12,191,695
inline constexpr Emu SLIDE_H = in(7.5);     // 6,858,000
inline constexpr Emu LEFT = in(0.5);
inline constexpr Emu TOP = in(1.25);
inline constexpr Emu BODY_W = in(12.333);
inline constexpr Emu BODY_H = in(5.75);

inline constexpr std::string_view NAVY = "17293B";
inline constexpr std::string_view ORANGE = "E8833A";
inline constexpr std::string_view INK = "1F2A37";
inline constexpr std::string_view MUTED = "5B6B7A";
inline constexpr std::string_view STRIPE = "F6F3EE";
inline constexpr std::string_view NOTE = "E8EEF3";
inline constexpr std::string_view ACTION = "FDF1E4";
inline constexpr std::string_view RULE = "D9D4CB";
inline constexpr std::string_view TILE = "F3EFE8";
inline constexpr std::string_view HEAD_FONT = "Cambria";
inline constexpr std::string_view BODY_FONT = "Calibri";

inline constexpr double TEXT_SIZE = 16;
inline constexpr long LINE_CHARS = 105;
inline constexpr std::size_t SLIDE_LINES = 15;
inline constexpr std::array<double, 12> FIT_SIZES = {14, 13, 12, 11, 10, 9, 8.5, 8, 7.5, 7, 6.5, 6};

// Scope texts (trimmed, upper-cased) that stand for the whole region on the
// cover's letterhead; the empty text among them, so a deck without a scope
// carries the regional letterhead.
inline constexpr std::array<std::string_view, 4> REGIONAL_SCOPES = {"", "REGION", "LOWMARCH", "BASMARCHE"};

// The sections a district activity report's meeting deck leaves out.
extern const std::vector<std::string> DISTRICT_DECK_SKIP;

// ---- Text helpers

// Writes one line of text into a paragraph as runs: "**bold**" and
// "_italic_" spans (an underscore inside a word is no marker) become bold
// and italic runs without their markers; every run gets the size, colour,
// font, and bold/italic when forced or marked.
void runs(office::PptxParagraph paragraph, std::string_view text, double size, std::string_view colour = INK,
          bool bold = false, std::string_view font = BODY_FONT, bool italic = false);
// The same runs as records, for text laid out in one go.
std::vector<office::TextRun> text_runs(std::string_view text, double size, std::string_view colour = INK,
                                       bool bold = false, std::string_view font = BODY_FONT, bool italic = false);
// Estimated lines of a text at `chars` characters a line (code points,
// markers and line feeds included; at least 1; chars below 1 count as 1).
std::size_t lines(std::string_view text, long chars = LINE_CHARS);
// The text without its emphasis markers (underscores inside words stay).
std::string plain(std::string_view text);
// The height a word-wrapped text box `width` wide takes for the paragraphs,
// measured with the shipped fonts, its default insets included: each
// paragraph set in its widest run's look (largest size, bold when any run
// is), line feeds starting new lines, its space after added.
Emu text_height(const std::vector<office::TextParagraph>& paragraphs, Emu width);
// The first `count` sentences of a text, joined by single blanks.
std::string sentences(std::string_view text, std::size_t count);

// ---- Tables


// A colour key (the "legend_keys" of a table block) laid out in lines.
struct SwatchItem {
    bool head = false;   // a group heading, else a coloured square and its label
    std::string text;    // heading or label
    std::string fill;    // the square's colour (keys only)
    Emu width = 0;
};
using SwatchLine = std::vector<SwatchItem>;
std::vector<SwatchLine> swatch_layout(const Block& keys);

// A deck cell from one report Markdown table cell: a leading grade marker
// gives "fill" and "ink", "<br>" a line break, "**" the bold flag; the
// marker and every "**" leave "text".
Block cell(std::string_view text);

// ---- Markdown read back

// The cell texts of one pipe-table line (at least one; an escaped pipe stays
// in its cell with its backslash).
std::vector<std::string> row(std::string_view line);
// True when no body cell of a table block holds text other than blanks.
bool blank_table(const Block& block);
// The deck blocks of a report's Markdown; relative figure paths are joined
// under `base` (the working folder when absent or empty). Never fails.
Blocks blocks_from_markdown(std::string_view text, const std::optional<std::filesystem::path>& base = std::nullopt);
// A short deck for a meeting: per section its title, the first sentences
// of its paragraphs, its first two short tables (set to fit) and its lists.
// Sections and subsections whose heading holds a `skip` pattern (searched,
// without regard to case) are left out. ValueError for a bad pattern.
Blocks brief(const Blocks& blocks, const std::vector<std::string>& skip = {}, std::size_t max_rows = 16,
             std::size_t bullets_per_section = 3);

// ---- The deck

// Pending text waiting for a content slide.
struct Pending {
    std::string kind;                  // "subhead", "para", "small", "box", "bullets", "numbered"
    std::string text;
    std::vector<std::string> items;
    std::optional<std::string> title;  // a list's title line; a box's style
    std::size_t first = 1;             // the number of a list's first item (above 1: a continued list)
};

struct TableCell {
    std::string text;
    std::string fill;  // empty: the row's stripe
    std::string ink;   // empty: the table's ink
    bool bold = false;
};

struct KeyGroup {
    std::string heading;
    std::vector<std::pair<std::string, std::string>> pairs;  // (fill, label)
};

struct TableSpec {
    std::optional<std::string> caption;
    std::vector<std::string> header;  // empty: no header row
    std::vector<std::vector<TableCell>> rows;
    bool first_bold = false;
    std::string header_fill = std::string(NAVY);
    std::string legend;
    std::vector<std::pair<std::string, std::size_t>> groups;  // (label, span)
    bool fit = false;  // one slide at the largest size that holds it, else numbered slides
    std::optional<double> min_size;
    std::optional<std::string> title;
    std::vector<KeyGroup> legend_keys;
};

struct SeriesSpec {
    std::string name;
    std::vector<std::optional<double>> values;  // one per category, absent: no bar
    std::optional<std::string> colour;          // the whole series
    std::vector<std::string> colours;           // per bar ("" = "7A8794"); empty: automatic
};

struct ChartSpec {
    std::vector<std::string> categories;  // top to bottom
    std::vector<SeriesSpec> series;
    std::string caption;
    std::optional<double> maximum;
    std::string number_format = "0";
    std::string legend;
    std::optional<std::string> title;
};

// A figure tile; absent texts draw nothing, no fill means the default look.
struct TileSpec {
    std::string figure;
    std::string label;
    std::string sub;
    std::string fill;
    std::string ink;
};

class Deck {
public:
    // A deck with the crest looked up among the shipped resources
    // (assets/kolvara_logo.png) each time a slide wants it.
    explicit Deck(std::string footer = "", std::string lang = "en", std::string scope = "", bool dividers = false);
    // The same with the crest picture taken from `crest` (a missing file
    // draws slides without it).
    Deck(std::string footer, std::string lang, std::string scope, bool dividers, std::filesystem::path crest);
    Deck(const Deck&) = delete;
    Deck& operator=(const Deck&) = delete;

    // The French text when the deck's language is exactly "fr".
    std::string T(std::string_view en, std::string_view fr) const;

    // Lays the blocks out in order, then flushes the text still waiting.
    void render(const Blocks& blocks);
    // Flushes, adds the closing slide unless there is one, creates the
    // target's folders and writes the deck (temporary file, then rename).
    std::filesystem::path save(const std::filesystem::path& path);

    // The operations the blocks call.
    void cover(const std::string& kicker, const std::string& title, const std::string& subtitle = "",
               const std::string& period = "", const std::vector<std::pair<std::string, std::string>>& details = {},
               const std::string& scope = "");
    void divider(const std::string& title);
    void subheading(const std::string& title);
    void add_text(const std::string& kind, const std::string& text = "", const std::vector<std::string>& items = {},
                  const std::optional<std::string>& title = std::nullopt);
    void tiles(const std::vector<TileSpec>& items);
    void tilegrid(const std::vector<std::vector<TileSpec>>& rows);
    void table(const TableSpec& spec);
    void chart(const ChartSpec& spec);
    void picture(const std::filesystem::path& path, const std::string& caption = "");
    void closing();
    void flush();

    std::size_t count() const { return count_; }
    bool closed() const { return closed_; }
    const std::string& section() const { return section_; }
    const std::string& heading() const { return heading_; }
    const std::string& period() const { return period_; }
    const std::vector<Pending>& pending() const { return pending_; }
    office::Presentation& presentation() { return prs_; }

private:
    using Slide = office::SlideWriter;
    struct Tail {
        Slide* slide;
        Emu bottom;
    };

    std::optional<std::filesystem::path> crest() const;
    Slide& new_slide();
    void box(Slide& slide, Emu left, Emu top, Emu width, Emu height, std::string_view fill, std::string_view line = {});
    void place_picture(Slide& slide, const std::filesystem::path& path, Emu left, Emu top, Emu height);
    void text(Slide& slide, Emu left, Emu top, Emu width, Emu height, std::string_view text, double size,
              std::string_view colour = INK, bool bold = false, std::string_view font = BODY_FONT,
              office::Align align = office::Align::left, office::Anchor anchor = office::Anchor::top, bool italic = false);
    Slide& content_slide(const std::string& title);
    void letterhead(Slide& slide, const std::string& scope);
    void note(Slide& slide, Emu top, Emu height, const Pending& block, double size = TEXT_SIZE);
    void list(Slide& slide, Emu top, Emu height, const Pending& block);
    // The list block's paragraphs and the height its box takes, measured.
    std::vector<office::TextParagraph> list_paragraphs(const Pending& block) const;
    Emu list_height(const Pending& block) const;
    // The height flush gives a pending block: its estimate, or for a list
    // its measured height.
    Emu block_height(const Pending& block) const;
    // Past the line budget, the block just added goes to the next slide
    // (and alone, when it is over the budget by itself).
    void keep_budget();
    // A list added item by item: as many as fit the body under what waits,
    // the rest continuing on the next slides.
    void add_list(const std::string& kind, const std::vector<std::string>& items,
                  const std::optional<std::string>& title);
    std::size_t pending_lines() const;
    void clear();
    std::vector<Pending> take_intro();
    void swatches(Slide& slide, Emu top, const std::vector<KeyGroup>& keys);
    static office::TableCellText table_cell(std::string_view text, double size, std::string_view fill,
                                            std::string_view ink, bool bold, bool center = false);
    void render_block(const Block& block);

    std::string lang_;
    office::Presentation prs_;
    std::string footer_;
    std::string scope_;
    bool dividers_ = false;
    std::string section_;
    std::string heading_;
    std::string period_;
    std::vector<Pending> pending_;
    std::optional<Tail> tail_;
    std::size_t count_ = 0;
    bool closed_ = false;
    std::optional<std::filesystem::path> crest_file_;  // the seam; nullopt: the shipped crest
};

// Estimated lines of one pending block.
std::size_t block_lines(const Pending& block);
// The rows of a table block ("rows": a list of rows of cell maps) as cells;
// MissingKey for a cell map without "text", ValueError for a row that is no
// list or a cell that is no map.
std::vector<std::vector<TableCell>> table_rows(const Block& rows);
// Relative column widths from the lengths of each column's texts and its
// header (4 to 30 for the first column, 4 to 46 for the others).
std::vector<double> weights(const std::vector<std::string>& header, const std::vector<std::vector<TableCell>>& rows,
                            std::size_t columns);
// The layout of a colour key given as records.
std::vector<SwatchLine> swatch_layout(const std::vector<KeyGroup>& keys);

// ---- Entries

// One deck from the blocks, saved to `path`, with its closing slide.
Written write(const Blocks& blocks, const std::filesystem::path& path, std::string_view footer = "",
              std::string_view lang = "en", std::string_view scope = "", bool dividers = false);
// A report's Markdown file (UTF-8) read back into blocks, its pictures
// resolved beside it, cut to the meeting brief when `short_deck` (with
// `skip`), and written as write() does. ValueError for a file that is not
// UTF-8; the system's error for one that cannot be read.
Written from_markdown(const std::filesystem::path& markdown_path, const std::filesystem::path& pptx_path,
                      std::string_view footer = "", std::string_view lang = "en", std::string_view scope = "",
                      bool short_deck = true, const std::vector<std::string>& skip = {});

namespace detail {
// write() and from_markdown() with the crest picture taken from `crest`.
Written write(const Blocks& blocks, const std::filesystem::path& path, std::string_view footer, std::string_view lang,
              std::string_view scope, bool dividers, const std::filesystem::path& crest);
Written from_markdown(const std::filesystem::path& markdown_path, const std::filesystem::path& pptx_path,
                      std::string_view footer, std::string_view lang, std::string_view scope, bool short_deck,
                      const std::vector<std::string>& skip, const std::filesystem::path& crest);
}  // namespace detail

}  // namespace corvane::core::render::slides
