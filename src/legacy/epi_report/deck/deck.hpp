#pragma once
// The EPI performance deck: a 16:9 PowerPoint presentation reviewing
// routine immunisation for one scope and period, drawn slide after slide on
// a Deck, and the deck's units (districts for the region, health areas or
// vaccinating facilities for a district) that its grids, charts and
// sentences have a row for.
//
//   epi_pptx::Deck deck;
//   deck.title("EPI PERFORMANCE REVIEW", "Lowmarch Region", "January to June 2026", "");
//   deck.table("Routine performance", grid.headers, grid.rows, {.source = epi_pptx::_src_both(ctx)});
//   deck.chart("Completeness", months, series, {.source = epi_pptx::_src_dhis2(ctx)});
//   deck.save(path);
//
// Every slide method appends its slide at once, so the calls' order is the
// slides' order; nothing is moved or removed afterwards. A slide the monthly
// DHIS2 import cannot fill is still drawn (a gap slide, counted in `gaps`),
// and a missing figure is never drawn as zero: absent chart values stay
// empty points. Every table and chart states its source in the line under
// it. Errors of the presentation writer reach the caller unchanged; the
// slide already added stays in the deck.
//
// Slides are written through office::SlideWriter (a deck runs to well over
// a hundred slides). Texts follow the EPI report language (i18n::set_lang).
// A deck belongs to one build's thread; nothing here takes a lock.
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "legacy/epi_report/text/context.hpp"
#include "office/pptx.hpp"

namespace corvane::legacy::epi_report::epi_config {
class TreeFacilities;
}
namespace corvane::legacy::epi_report::ingest_epi {
struct Cache;
}

namespace corvane::legacy::epi_report::epi_pptx {

using office::Emu;
using report_context::Context;

// ---------------------------------------------------------------------------
// Page, type and colours

inline constexpr Emu SLIDE_W = 12192000;  // 13.333 in
inline constexpr Emu SLIDE_H = 6858000;   // 7.5 in
inline constexpr Emu MARGIN = 502920;     // 0.55 in, either side of every full-width box
inline constexpr Emu FULL_WIDTH = SLIDE_W - 2 * MARGIN;
inline constexpr Emu CHART_TOP = 1234440;  // 1.35 in: a chart's frame, under the slide's heading

inline constexpr std::string_view BODY_FONT = "Maiandra GD";
inline constexpr std::string_view TITLE_FONT = "Berlin Sans FB";  // the cover's title only

inline constexpr std::string_view INK = "1F2A44";
inline constexpr std::string_view ACCENT = "374C80";
inline constexpr std::string_view MUTED = "52514E";
inline constexpr std::string_view RED = "C00000";
inline constexpr std::string_view WHITE = "FFFFFF";

// The default series colours of native charts: the fills of the grades G,
// B, R and Y (formatting::GRADE_FILL, so a chart's first colours are the
// graded cells' own), then purple.
const std::vector<std::string>& SERIES_COLOURS();

// One slide per antigen, in this order; three lists that happen to agree.
inline constexpr std::array<std::string_view, 4> EQUITY_ANTIGENS{"Penta1", "Penta3", "MR1", "MR2"};
inline constexpr std::array<std::string_view, 4> VARIABLE_ANTIGENS{"Penta1", "Penta3", "MR1", "MR2"};
inline constexpr std::array<std::string_view, 4> TREND_ANTIGENS{"Penta1", "Penta3", "MR1", "MR2"};

// The context slide's planning split: this share of a target for the fixed
// strategy, the rest for the advanced one.
inline constexpr double FIXED_SHARE = 0.75;
// A problem's figures are shown whole up to this many characters.
inline constexpr std::size_t SLIDE_FIGURES = 90;

// ---------------------------------------------------------------------------
// The deck

using Slide = office::SlideWriter;

// The look of a text box beyond its text, top and size (given by name:
// `{.colour = RED, .height = office::inches(1.2)}`).
struct TextLook {
    std::string_view font = BODY_FONT;
    std::string_view colour = INK;
    bool bold = false;
    office::Align align = office::Align::left;
    Emu height = 822960;  // 0.9 in
    bool italic = false;
};

// What rides under a grid or a chart: the caller's remark and the source of
// its figures (folded into one line by _with_source).
struct TableNotes {
    std::optional<std::string> note = std::nullopt;
    std::optional<std::string> source = std::nullopt;
    // What the units a slide holds lack, said after the note: given the
    // first cells of the slide's rows, in order, the text that names them
    // ("" when none lacks anything). A grid over several slides says on
    // each what its own rows lack, so no slide names a unit it does not show.
    std::function<std::string(const std::vector<std::string>& units)> units_note = nullptr;
};

// A chart's series in legend order: name, then one value per category
// (absent: an empty point).
using Series = std::vector<std::pair<std::string, std::vector<std::optional<double>>>>;

struct ChartOptions {
    office::BarGrouping kind = office::BarGrouping::clustered;  // or stacked
    std::optional<std::string> note = std::nullopt;
    // RRGGBB, a leading "#" allowed; absent or empty: SERIES_COLOURS.
    std::optional<std::vector<std::string>> colours = std::nullopt;
    std::optional<std::string> source = std::nullopt;
    // The value axis reaches high enough over the tallest bar that the top
    // of the plot stays free for a call-out (_point_at).
    bool callout_room = false;
    // What the value axis counts, written beside it; and a count of whole
    // things (health areas) steps by whole numbers.
    std::optional<std::string> value_title = std::nullopt;
    bool whole_counts = false;
};

class Deck {
public:
    // A new presentation at SLIDE_W x SLIDE_H, no slide yet.
    Deck();
    Deck(const Deck&) = delete;
    Deck& operator=(const Deck&) = delete;

    office::Presentation prs;
    std::size_t blank = office::Presentation::kBlankLayout;  // every slide's layout
    std::vector<std::string> gaps;  // titles of the gap slides, in drawing order
    int charts = 0;                 // native charts drawn
    // A district deck's labels, set once before the first slide; none on
    // the regional deck.
    std::optional<std::string> total_label;
    std::optional<std::string> unit_header;
    std::optional<std::string> facility_header;
    std::optional<std::set<std::string>> facility_names;
    // A draft's note, set before the first slide: one bold red line under
    // the cover's period line and centred above every other slide's
    // heading. None (or empty) on a deck that is no draft.
    std::optional<std::string> draft_note;
    // The crest the cover shows when a file stands there: the assets
    // folder's kolvara_logo.png unless told otherwise.
    std::filesystem::path crest;
    // The antigen the trend slide's monthly look-up answers for: each trend
    // slide sets it just before it makes its look-up (_monthly_of).
    std::string monthly_antigen;
    // The org-unit tree's facilities, read at the first call for this deck
    // and kept with it; tree_reads counts the reads.
    const epi_config::TreeFacilities& tree();
    int tree_reads = 0;

    // A new slide on the blank layout, after the last one.
    Slide& _slide();
    // One full-width, word-wrapped text box holding `text` as one run.
    void _text(Slide& slide, std::string_view text, Emu top, double size, const TextLook& look = {});
    // The slide heading: 0.35 in from the top, 28 pt bold in ACCENT.
    void _heading(Slide& slide, std::string_view title);
    // An italic note, 0.8 in high.
    void _note(Slide& slide, std::string_view text, Emu top, std::string_view colour = MUTED, double size = 14);
    // Writes one run of `text` into the cell's first paragraph (after what
    // it holds) with the deck's margins; a leading strong grade marker
    // becomes the cell's fill and ink, "[...]" is red italic, a header is
    // white on ACCENT.
    void _cell(office::TableCellText& cell, std::string_view text, double size, bool bold = false,
               bool header = false) const;

    // The cover, a section divider, the plan ((level, text) entries) and a
    // list of bullets; each one slide.
    void title(std::string_view title, std::string_view region, std::string_view period,
               std::optional<std::string_view> generated = std::nullopt);
    void section(std::string_view number, std::string_view title);
    void outline(std::string_view title, const std::vector<std::pair<int, std::string>>& entries);
    void bullets(std::string_view title, const std::vector<std::string>& items);
    // A grid on one slide, whatever its length (a long one in smaller
    // type); a district deck relabels the first header and the total row.
    Slide& table(std::string_view title, const std::vector<std::string>& headers,
                 const std::vector<std::vector<std::string>>& rows, const TableNotes& notes = {});
    // How many of `rows`, in order, each slide of a grid too long for one
    // slide takes: as few slides as hold the rows and the note whole at a
    // size `table` can step down to, none of more than 28 rows (one rule
    // for every deck), as even as they can be. One count (all the rows)
    // when they fit one slide, or when not even one row a slide would.
    std::vector<std::size_t> table_pages(const std::vector<std::string>& headers,
                                         const std::vector<std::vector<std::string>>& rows,
                                         const TableNotes& notes = {}) const;
    // A list of units too long for one slide at a legible size, spread over
    // as many slides as table_pages gives, each with the grid's headers and
    // its note, titled with its page ("Trend analysis Penta 1 (2/3)"); the
    // total row, last, on the last page. One slide as `table` draws it
    // when the rows fit one.
    void paged_table(std::string_view title, const std::vector<std::string>& headers,
                     const std::vector<std::vector<std::string>>& rows, const TableNotes& notes = {});
    // A native column chart whose data travel in its embedded workbook; a
    // slide with nothing to plot says so and counts no chart.
    Slide& chart(std::string_view title, const std::vector<std::string>& categories, const Series& series,
                 const ChartOptions& options = {});
    // A slide for data the import cannot supply, telling the EPI Unit where
    // the figures are (`where` as given, in the report language).
    void gap(std::string_view title, std::string_view where);

    // Writes the whole presentation; returns the path it was given.
    const std::filesystem::path& save(const std::filesystem::path& path);

    std::size_t slide_count() const { return prs.slide_count(); }

private:
    std::shared_ptr<const epi_config::TreeFacilities> tree_;
};

// Equal parts of `total` that add up to it exactly (the last takes the
// rest): the column widths and row heights of a table.
std::vector<Emu> equal_parts(Emu total, std::size_t count);

// ---------------------------------------------------------------------------
// Source lines

// "DHIS2 monthly activity report, <period>".
std::string _src_dhis2(const Context& ctx);
// The run's denominator record with the year of its figures
// (narrative::targets_name).
std::string _src_denominator(const Context& ctx);
// "DHIS2, <period>; denominators from the <denominator source>".
std::string _src_both(const Context& ctx);
// The same for a grid whose denominators are one field's: the record that
// field is read from (the CIS extract standing in for one the run's source
// lacks).
std::string _src_both(const Context& ctx, std::string_view field);
// The note with "Source: <source>" folded in after "  |  ", or that label
// alone; without a source the note unchanged (absent stays absent).
std::optional<std::string> _with_source(const std::optional<std::string>& note,
                                        const std::optional<std::string>& source);

// ---------------------------------------------------------------------------
// Deck units
//
// What a grid, chart or sentence has a row for: a district in the regional
// deck; a health area in a district deck, or one of its vaccinating
// facilities in the grids kept per facility and on the trend slides. A unit
// is its exact name; lists are sorted by the case-folded name. Every call
// recomputes from the context.

// The scope upper-cased is "REGION" or "LOWMARCH" (nothing trimmed).
bool is_regional(const Context& ctx);
// Singular, title form and plural, in the report language.
std::array<std::string, 3> unit_words(const Context& ctx);
// The rows of every grid: the districts of the denominators and of the
// data, or the district's health areas of both.
std::vector<std::string> _districts(const Context& ctx);
// The rows of the grids kept per facility: the districts, or the
// district's vaccinating facilities.
std::vector<std::string> _facility_units(const Context& ctx);
// The rows of the trend slides.
std::vector<std::string> _trend_units(const Context& ctx);

// How many facilities the org-unit tree places under one district
// (epi_config::facilities_of, which reads the tree at every call; a deck
// hands in a counter that reads it once).
using FacilityCounter = std::function<int(std::string_view district)>;
// The facilities of the org-unit tree for the scope; when the tree knows
// no such district, the facilities of the run's data under it, then all of
// them.
int _tree_count(const Context& ctx, const FacilityCounter& facilities_of);
int _tree_count(const Context& ctx);
// The facilities of a district a report is expected from: those with doses
// in the period, less the confirmed non-vaccinating ones.
int _vaccinating_of(const Context& ctx, std::string_view district);
// The period's months (YYYYMM) and, at the same places, their names without
// the year in the report language.
std::pair<std::vector<std::string>, std::vector<std::string>> _month_labels(const Context& ctx);

// ---------------------------------------------------------------------------
// The whole deck

// What a written deck holds.
struct BuildResult {
    std::string pptx;        // the path written, as text
    std::size_t slides = 0;  // slides in the saved file
    int charts = 0;          // native charts drawn
    std::size_t gaps = 0;    // gap slides
};

// Writes the performance deck of one run to `out_path`, its slides in the
// reference deck's order: cover, plan, context, then every builder of the
// deck, the data-quality problem slides only when `parsed` is given (an
// empty cache is given), and the closing slide. `source` names the run's
// denominators in the report language, for the cover and the context
// slide. A non-empty `draft_note` marks every slide of a draft: one bold
// red line under the cover's period line and centred above the heading of
// every other slide; without one the deck carries no mark. Nothing is
// caught: a failing builder or save reaches the caller and leaves no file
// (the file is written only at the end).
BuildResult build(const Context& ctx, std::string_view source, const std::filesystem::path& out_path,
                  const std::shared_ptr<ingest_epi::Cache>& parsed = nullptr,
                  std::optional<std::string_view> draft_note = std::nullopt);

}  // namespace corvane::legacy::epi_report::epi_pptx
