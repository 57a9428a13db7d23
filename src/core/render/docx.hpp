#pragma once
// The Word report renderer: one Renderer builds one Word document from a
// report's Markdown, to one profile. This header holds the renderer object
// and the small writers it and the products share: the letterhead, centred
// cover lines, Word fields, captions, cell shading, summary tiles, symbol
// grids, note boxes, inline rich text, the banner and the running header
// and footer, and the readers of a saved report's lists and placeholders.
//
// The table, figure, heading and body writers of the Renderer are defined
// beside the Markdown walk (tables.cpp, figures.cpp, markdown.cpp); their
// declarations stand here with the rest of the class.
//
// Lengths are EMU (914400 per inch) unless twips are named; table widths are
// stored in twips (1440 per inch, 635 EMU).
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/i18n.hpp"
#include "core/render/grades.hpp"
#include "core/render/profiles.hpp"
#include "office/docx.hpp"

namespace corvane::core::render::docx {

// The records and constants of the renderer, under this module's name too.
using grades::Rgb;
using profiles::ACTION_PROFILE;
using profiles::BOX_FILL;
using profiles::Cover;
using profiles::DISTRICT_PROFILE;
using profiles::EN_LINES;
using profiles::FR_LINES;
using profiles::GRADE_BOLD;
using profiles::GRADE_FILL;
using profiles::GRADE_INK;
using profiles::GRADE_RX;
using profiles::GREY;
using profiles::HeadingLook;
using profiles::Profile;
using profiles::RED;
using profiles::REGIONAL_PROFILE;
using profiles::REGIONAL_SCOPES;
using profiles::SELF_TEST_WATERMARK;

namespace od = office::docx;

// True when the scope, upper-cased and not trimmed, is one of
// REGIONAL_SCOPES ("region", "Lowmarch" yes; " REGION" no).
bool is_regional(std::string_view scope);
// REGIONAL_PROFILE for a regional scope, else DISTRICT_PROFILE.
const Profile& profile_for(std::string_view scope);

// A length in EMU as twips, truncated toward zero (914400 -> 1440, 634 -> 0).
long long dxa(od::Emu length);

// Appends to the paragraph one run holding a whole complex field: begin
// (dirty), the instruction (kept as given, blanks included), separate, the
// placeholder as the shown result, end. The run has no properties.
void field(const od::Paragraph& paragraph, std::string_view instruction, std::string_view placeholder);

// Appends to the cell's properties a new w:shd (val "clear", then fill).
// Earlier shading is neither looked for nor removed.
void shade(const od::Cell& cell, std::string_view fill);

// A summary tile: the cell keeps only its properties and gets the figure
// (14 pt bold) over the label (8 pt, not bold), both centred with 2 pt
// before and 1 pt after, in `font` and `colour`; the cell is vertically
// centred. No fill: the caller shades it.
void paint_tile(const od::Cell& cell, std::string_view figure, std::string_view label, std::string_view font,
                const Rgb& colour);

// Column widths of a symbol grid fitted to the section's text width W
// (twips) for n grid columns: symbol columns s = max((3W/4)/(n-1), 420),
// giving way to the name column when W-1655 leaves 360 per symbol column;
// the name column takes the rest, f = W - s(n-1). The name column is never
// narrower than kMinNameColumn: when the rest falls short, the symbol
// columns shrink first to make room, down to kMinSymbolColumn, so the grid
// keeps to W whenever f >= kMinNameColumn and s >= kMinSymbolColumn fit
// in it (on the district page W = 9645: up to 40 columns). When even the
// minimums do not fit, every column keeps its minimum and the grid is wider
// than W: `total` says how wide, and is the table width written.
// nullopt when n < 2 or W <= 0 (the table is left as it is).
struct GridWidths {
    long long first = 0;  // name column
    long long other = 0;  // each symbol column
    long long total = 0;  // first + other * (n - 1)
};
// Half an inch: a short facility name per line at 6.5 pt.
inline constexpr long long kMinNameColumn = 720;
// A mark, or two bold characters of the grid's 6.5-pt text (a letter pair
// such as "NA", a two-digit figure), between its 1.4-pt cell margins.
inline constexpr long long kMinSymbolColumn = 225;
std::optional<GridWidths> symbol_grid_widths(long long usable_twips, int columns);
// Fixes the grid's layout: fixed layout, table width, grid columns and every
// cell's width in twips, cell margins of 28 twips on every side.
void fit_symbol_matrix(const od::Table& table, const od::Section& section);

// Asks Word to update every field when it opens the file (w:updateFields
// appended to the settings).
void update_fields_on_open(od::Document& document);

// Appends the text to the paragraph as runs: "**x**" bold (without the
// stars), "[x]" red italic (brackets kept), the rest plain; no empty run.
void rich(const od::Paragraph& paragraph, std::string_view text);
// The same, with every single-starred span (markdown::INLINE_EMPHASIS_RX,
// "*Source: ...*") in italics without its stars.
void rich_emphasis(const od::Paragraph& paragraph, std::string_view text);

// The bilingual letterhead block for the scope at the end of the document:
// 7 rows x 3 columns, French lines left, the crest (or the bold word
// "KOLVARA" without the crest file) merged down the middle, English lines
// right. Returns the table.
od::Table letterhead(od::Document& document, std::string_view scope, double size = 9);
namespace detail {
// The same with the crest picture taken from `crest` (tests use a missing
// file to see the word instead).
od::Table letterhead(od::Document& document, std::string_view scope, double size, const std::filesystem::path& crest);
}  // namespace detail

// A centred paragraph of one run, appended to the document body.
od::Paragraph centered(od::Document& document, std::string_view text, double size, bool bold = false,
                       std::optional<Rgb> colour = std::nullopt, bool italic = false, double space_after = 6);

// The word a caption shows before its number in a report of `language`: the
// sequence's own name ("Table", "Figure") in English, its French word in
// French ("Tableau"; "Figure" stays). The SEQ field keeps the name, by which
// the lists of tables and figures collect the captions.
std::string caption_word(const i18n::Language& language, std::string_view label);

// Headings, table captions and figure captions of the body's paragraphs, in
// document order (whitespace runs collapsed, empty texts skipped).
struct ListEntries {
    std::vector<std::string> headings;
    std::vector<std::string> tables;
    std::vector<std::string> figures;
};
ListEntries list_entries(const od::Document& document);

// True when a paragraph directly in the saved document's body still shows a
// list placeholder ("Update Field" or "Mettre à jour les champs"). The
// reader's error when the file cannot be read.
bool still_placeholder(const std::filesystem::path& path);

// The placeholder phrases the lists are found by.
inline constexpr std::string_view kPlaceholderEn = "Update Field";
inline constexpr std::string_view kPlaceholderFr = "Mettre \u00E0 jour les champs";

// One contents list of the front matter.
struct ContentsList {
    std::string_view heading_en;
    std::string_view heading_fr;
    std::string_view instruction;  // with a blank before and after
    std::string_view name_en;
    std::string_view name_fr;
};
extern const std::array<ContentsList, 3> CONTENTS_LISTS;  // contents, tables, figures

// The renderer of one Word document.
class Renderer {
public:
    // A blank document set up to the profile (first section and styles);
    // `base` is the folder relative picture paths are taken from.
    Renderer(const Profile& profile, std::filesystem::path base);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    const Profile& profile() const { return profile_; }
    const std::filesystem::path& base() const { return base_; }
    od::Document& document() { return document_; }
    // Label -> last caption number given.
    const std::map<std::string, int>& sequence() const { return sequence_; }

    // A new A4 section on a new page: "LANDSCAPE" (exactly) turns page and
    // margins; anything else is portrait with the profile's margins.
    void page_section(std::string_view orientation);
    // The section being written, still empty, turned to that orientation
    // instead: two page markers in a row make one new page, not a blank one.
    void turn_section(std::string_view orientation);
    // A numbered caption "<label> <n>: <text>" whose number is a SEQ field.
    od::Paragraph caption(std::string_view label, std::string_view text);
    // The same caption in the words of another language: `shown` in place of
    // the label ("Tableau"), whose name the SEQ field keeps (the lists
    // collect it by that name), and `colon` after the number (" : ").
    od::Paragraph caption(std::string_view label, std::string_view text, std::string_view shown,
                          std::string_view colon);
    // The caption in the words of a report's language: "Table 1: text" in
    // English, "Tableau 1 : text" in French (caption_word).
    od::Paragraph caption(const i18n::Language& language, std::string_view label, std::string_view text);
    // A picture (or the native chart of its ".json" sidecar) with its
    // caption below; a missing picture gives a red placeholder line.
    void figure(std::string_view caption, std::string_view path);
    // One pipe table (its Markdown lines), with its caption above. With a
    // legend (the paragraph that follows it), the last row keeps with it.
    void table(const std::vector<std::string>& rows, const std::optional<std::string>& caption, bool matrix = false,
               bool legend = false);
    // A one-cell shaded box of rich text, kind "note" or "action".
    void box(std::string_view text, std::string_view kind = "note");
    // A heading paragraph of depth 1 to 4 in the profile's heading look.
    od::Paragraph heading(std::string_view text, int depth);
    void letterhead(std::string_view scope);
    // The cover and, when the cover asks for them, the three list pages.
    void front_matter(std::string_view title, std::string_view scope, const Cover& cover, std::string_view generated,
                      const std::optional<std::string>& watermark);
    // The red banner at the top of every page.
    void watermark(std::string_view text);
    // The grey running line (when header is non-empty) and the footer with
    // "Page N of M" (when footer is given, even empty).
    void running_text(const std::optional<std::string>& header, const std::optional<std::string>& footer);
    // The report body from the Markdown lines.
    void body(const std::vector<std::string>& lines);

private:
    void apply_profile();

    const Profile profile_;
    std::filesystem::path base_;
    od::Document document_;
    std::map<std::string, int> sequence_;
};

}  // namespace corvane::core::render::docx
