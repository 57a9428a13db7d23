// The deck's data slides: table cells and their grade shading, grids,
// native charts, gap slides, and the source lines under them.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/unicode.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/deck/deck.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"
#include "office/column_fit.hpp"
#include "office/table_pages.hpp"
#include "office/text_measure.hpp"

namespace corvane::legacy::epi_report::epi_pptx {

namespace {

using i18n::T;

constexpr Emu kCellSideMargin = 27432;  // 0.03 in

std::string grid_ink_hex(const formatting::Ink& ink) {
    char out[8];
    std::snprintf(out, sizeof out, "%02X%02X%02X", ink.red & 0xFF, ink.green & 0xFF, ink.blue & 0xFF);
    return out;
}

std::string grid_no_data() {
    return T("No data was returned for this period.", "Aucune donn\u00e9e retourn\u00e9e pour cette p\u00e9riode.");
}

bool grid_bracketed(std::string_view text) {
    return text.size() >= 2 && text.front() == '[' && text.back() == ']';
}

// Font size of a whole grid by its body rows: a long grid gets smaller type,
// never a second slide.
double grid_font_size(std::size_t rows) { return rows <= 10 ? 12 : rows <= 16 ? 10 : 8; }

// The smallest size a grid's text steps down to so that its words fit.
constexpr double kMinGridSize = 6;
// The most rows a slide of a paged grid holds, in every deck alike: the
// rows that stand at 8 pt in the grid's area under a two-line header and
// its note. A longer grid goes on to another slide whatever its cells
// hold, so a figure that changes never moves another unit's row.
constexpr std::size_t kMostRowsASlide = 28;
// Where the note under a grid may end: the slide's foot, less a margin.
constexpr Emu kNoteFloor = SLIDE_H - 91440;  // 0.1 in
// Between a grid's last row and the note under it.
constexpr Emu kNoteGap = 45720;  // 0.05 in

// A grid's note stands here unless its rows reach lower.
constexpr Emu kNoteTop = 5943600;  // 6.5 in
// The value axis of a chart with a call-out reaches this many times its
// tallest bar: the top third of the plot stays free for the call-out and
// the figures over the bars.
constexpr double kCalloutRoom = 1.5;

// The round figure at or above `value` an axis can end on (1, 1.2, 1.5, 2,
// 2.5, 3, 4, 5, 6 or 8 times a power of ten).
double round_scale_up(double value) {
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (const double step : {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0})
        if (step * power >= value * (1 - 1e-12)) return step * power;
    return 10 * power;
}

double points_of(Emu length) { return static_cast<double>(length) / 12700.0; }
Emu emu_of(double points) { return static_cast<Emu>(points * 12700.0 + 0.5); }

// A grid laid out from its measured text: columns each as wide as the
// longest word of any of its cells (set bold, as a header or a graded
// figure is), the size stepped down until every word fits its column, a
// column whose cells wrap widened from the room the others have to spare,
// and the rows as tall as their wrapped text makes them, the rest of
// `height` shared out among them.
struct GridLayout {
    std::vector<Emu> widths;
    std::vector<Emu> heights;
    double size = 0;
    Emu total_height() const {
        Emu sum = 0;
        for (Emu h : heights) sum += h;
        return sum;
    }
};

// Over the lines of a row, for the readers' rounding of a row's height to
// their own units (the cells have no top or bottom margin).
constexpr double kRowAllowance = 0.5;  // points

// The height the note's box takes (its default 14-point italic text
// wrapped across the full width, the box's insets included).
Emu note_height(const std::string& text) {
    const office::TextMeasurer& measurer = office::text_measurer();
    const office::TextFont font{std::string(BODY_FONT), 14, false, true};
    const std::size_t lines = measurer.line_count(text, font, office::wrap_room(points_of(FULL_WIDTH) - 14.4));
    return emu_of(static_cast<double>(lines) * measurer.line_height(font) + 7.2);
}

GridLayout grid_layout(const std::vector<std::vector<std::string>>& texts, std::size_t columns, double size,
                       Emu height) {
    const office::TextMeasurer& measurer = office::text_measurer();
    const double padding = 2 * points_of(kCellSideMargin);
    std::vector<double> equal;
    for (Emu w : equal_parts(FULL_WIDTH, columns)) equal.push_back(points_of(w));
    office::HeaderFit fit = office::fit_cells(measurer, texts, equal, {std::string(BODY_FONT), size, true}, padding,
                                              std::min(size, kMinGridSize));
    const office::TextFont font{std::string(BODY_FONT), fit.size, true};
    office::widen_wrapped(measurer, texts, fit, font, padding);
    GridLayout layout;
    layout.size = fit.size;
    // Widths in whole EMU that add up to the table's width.
    Emu given = 0;
    for (std::size_t c = 0; c < fit.widths.size(); ++c) {
        layout.widths.push_back(c + 1 < fit.widths.size() ? emu_of(fit.widths[c]) : FULL_WIDTH - given);
        given += layout.widths.back();
    }
    // A line as the readers space it (the measurer's line height is the
    // office programs' single spacing), each cell's text broken a little
    // short of its column so that no reader sets it on more lines.
    const double line = measurer.line_height(font);
    Emu measured = 0;
    for (const auto& row : texts) {
        std::size_t lines = 1;
        for (std::size_t c = 0; c < row.size(); ++c)
            lines = std::max(lines, measurer.line_count(row[c], font,
                                                        office::wrap_room(points_of(layout.widths[c]) - padding)));
        layout.heights.push_back(emu_of(static_cast<double>(lines) * line + kRowAllowance));
        measured += layout.heights.back();
    }
    // Rows shorter than the area share what is left of it alike.
    if (measured < height) {
        const Emu share = (height - measured) / static_cast<Emu>(texts.size());
        for (Emu& h : layout.heights) h += share;
        layout.heights.back() += height - measured - share * static_cast<Emu>(texts.size());
    }
    return layout;
}

// Where a grid's rows and the line under them stand on a slide: the rows
// from the top, the text stepped down from the size its row count gives
// until the rows and the line both end on the slide (`fits`); a grid too
// long for any size keeps that first size and equal rows over the area.
struct GridPlace {
    GridLayout layout;
    bool fits = false;
    Emu line_top = 0;  // the line's top, when there is a line
    Emu line_height = 0;
};

constexpr Emu kGridTop = 1234440;  // 1.35 in

GridPlace place_grid(const std::vector<std::vector<std::string>>& shown, bool has_note,
                     const std::optional<std::string>& line) {
    const bool any_line = line && !line->empty();
    const std::size_t body_rows = shown.size() - 1;
    const Emu height = office::inches(has_note ? 5.0 : 5.4);
    // A note too long to end on the slide from its usual place stands
    // higher, the rows' area shortened to match.
    const Emu below = any_line ? note_height(*line) : 0;
    const Emu preferred = any_line ? std::min(kNoteTop, kNoteFloor - below) : kNoteTop;
    const Emu area = any_line ? std::min(height, preferred - kNoteGap - kGridTop) : height;
    const auto note_top = [&](const GridLayout& l) {
        return std::max(preferred, kGridTop + l.total_height() + kNoteGap);
    };
    const auto ends_on_slide = [&](const GridLayout& l) {
        return (any_line ? note_top(l) + below : kGridTop + l.total_height()) <= kNoteFloor;
    };
    const std::size_t columns = shown.front().size();
    const GridLayout first = grid_layout(shown, columns, grid_font_size(body_rows), area);
    GridPlace place{first};
    while (!ends_on_slide(place.layout) && place.layout.size - 0.5 >= kMinGridSize - 1e-9)
        place.layout = grid_layout(shown, columns, place.layout.size - 0.5, area);
    place.fits = ends_on_slide(place.layout);
    if (!place.fits) {
        place.layout = first;
        place.layout.heights = equal_parts(height, body_rows + 1);
    }
    place.line_top = place.fits ? note_top(place.layout) : preferred;
    place.line_height = below;
    return place;
}

// A grid's headers and body as its cells show them: a regional grid's
// district column headed as what a district deck's rows really are (its
// health areas, or its facilities) and the regional total row under the
// deck's own total label.
struct GridTexts {
    std::vector<std::string> labels;
    std::vector<std::vector<std::string>> values;
    // The header row, then the body, grade markers left out.
    std::vector<std::vector<std::string>> shown;
};

GridTexts grid_texts(const Deck& deck, const std::vector<std::string>& headers,
                     const std::vector<std::vector<std::string>>& rows) {
    const std::size_t columns = headers.size();
    GridTexts out;
    out.labels.resize(columns);
    for (std::size_t c = 0; c < columns; ++c) {
        std::string label = headers[c];
        if (c == 0 && deck.unit_header) {
            const std::string upper = base::to_upper(label);
            if (upper == "HD" || upper == "DISTRICT" || upper == "DISTRICTS") {
                const bool facilities = deck.facility_header && deck.facility_names && !rows.empty() &&
                                        !rows.front().empty() && deck.facility_names->contains(rows.front().front());
                label = facilities ? *deck.facility_header : *deck.unit_header;
            }
        }
        out.labels[c] = formatting::unbroken(epi_vocabulary::column_header(label));
    }
    out.values.assign(rows.size(), std::vector<std::string>(columns));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < columns && c < rows[r].size(); ++c) {
            std::string_view value = rows[r][c];
            if (c == 0 && deck.total_label && value == epi_reference_tables::TOTAL_ROW) value = *deck.total_label;
            out.values[r][c] = formatting::unbroken(std::string(value));
        }
    out.shown.push_back(out.labels);
    for (const auto& row : out.values) {
        out.shown.emplace_back();
        for (const std::string& value : row) out.shown.back().emplace_back(formatting::split_grade(value).second);
    }
    return out;
}

// The note of a slide holding `rows` of a grid: the caller's, then what
// the units of those rows lack (TableNotes::units_note).
std::optional<std::string> page_note(const TableNotes& notes, std::vector<std::vector<std::string>>::const_iterator first,
                                     std::vector<std::vector<std::string>>::const_iterator last) {
    if (!notes.units_note) return notes.note;
    std::vector<std::string> units;
    for (auto row = first; row != last; ++row)
        if (!row->empty()) units.push_back(row->front());
    const std::string lacking = notes.units_note(units);
    if (lacking.empty()) return notes.note;
    if (!notes.note || notes.note->empty()) return lacking;
    return *notes.note + " " + lacking;
}

}  // namespace

std::vector<Emu> equal_parts(Emu total, std::size_t count) {
    std::vector<Emu> parts(count, total / static_cast<Emu>(count));
    parts.back() += total - parts.front() * static_cast<Emu>(count);
    return parts;
}

// ---------------------------------------------------------------------------
// Cells and grids

void Deck::_cell(office::TableCellText& cell, std::string_view text, double size, bool bold, bool header) const {
    cell.margins = std::array<Emu, 4>{kCellSideMargin, kCellSideMargin, 0, 0};
    const auto [grade, plain] = formatting::split_grade(text);
    if (grade) cell.fill = std::string(formatting::GRADE_FILL.at(*grade));
    else if (header) cell.fill = std::string(ACCENT);
    // Otherwise the table style's own shading shows.

    office::RunStyle style;
    style.size = size;
    style.bold = bold || grade.has_value();
    style.font = std::string(BODY_FONT);
    if (grade) {
        style.colour = grid_ink_hex(formatting::GRADE_INK.at(*grade));
    } else if (grid_bracketed(plain)) {
        // A remark for the EPI Unit.
        style.colour = std::string(RED);
        style.italic = true;
    } else {
        style.colour = std::string(header ? WHITE : INK);
    }
    if (cell.paragraphs.empty()) cell.paragraphs.emplace_back();
    cell.paragraphs.front().runs.push_back({plain, std::move(style)});
}

Slide& Deck::table(std::string_view title, const std::vector<std::string>& headers,
                   const std::vector<std::vector<std::string>>& rows, const TableNotes& notes) {
    Slide& slide = _slide();
    _heading(slide, title);
    if (rows.empty()) {
        _note(slide, grid_no_data(), office::inches(1.6));
        return slide;
    }
    const std::optional<std::string> own_note = page_note(notes, rows.begin(), rows.end());
    const bool has_note = own_note && !own_note->empty();
    const std::size_t columns = headers.size();
    const std::optional<std::string> line = _with_source(own_note, notes.source);
    const bool any_line = line && !line->empty();
    if (columns == 0) {
        if (any_line) _note(slide, *line, kNoteTop);
        return slide;
    }
    const GridTexts texts = grid_texts(*this, headers, rows);
    // The note goes under the last row: the text steps down until the rows
    // and the note both end on the slide.
    const GridPlace place = place_grid(texts.shown, has_note, line);
    const GridLayout& layout = place.layout;

    std::vector<std::vector<office::TableCellText>> cells(rows.size() + 1,
                                                          std::vector<office::TableCellText>(columns));
    for (std::size_t c = 0; c < columns; ++c) _cell(cells[0][c], texts.labels[c], layout.size, true, true);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < columns; ++c) _cell(cells[r + 1][c], texts.values[r][c], layout.size);
    slide.table(MARGIN, kGridTop, layout.widths, layout.heights, cells);

    if (any_line) {
        // The box, as its text, ends on the slide.
        const Emu line_top = place.line_top;
        _text(slide, *line, line_top, 14,
              {.colour = MUTED,
               .height = std::min(std::max(office::inches(0.8), place.line_height),
                                  std::max<Emu>(SLIDE_H - line_top, 0)),
               .italic = true});
    }
    return slide;
}

std::vector<std::size_t> Deck::table_pages(const std::vector<std::string>& headers,
                                           const std::vector<std::vector<std::string>>& rows,
                                           const TableNotes& notes) const {
    if (rows.empty() || headers.empty()) return {rows.size()};
    const GridTexts texts = grid_texts(*this, headers, rows);
    const auto placed = [&](std::size_t first, std::size_t count) {
        // Each slide's note names what its own rows lack.
        const auto from = rows.begin() + static_cast<std::ptrdiff_t>(first);
        const std::optional<std::string> own_note =
            page_note(notes, from, from + static_cast<std::ptrdiff_t>(count));
        const bool has_note = own_note && !own_note->empty();
        const std::optional<std::string> line = _with_source(own_note, notes.source);
        std::vector<std::vector<std::string>> shown{texts.shown.front()};
        shown.insert(shown.end(), texts.shown.begin() + 1 + static_cast<std::ptrdiff_t>(first),
                     texts.shown.begin() + 1 + static_cast<std::ptrdiff_t>(first + count));
        return place_grid(shown, has_note, line);
    };
    const std::vector<std::size_t> counts = office::fewest_pages(rows.size(), [&](std::size_t first, std::size_t count) {
        return count <= kMostRowsASlide && placed(first, count).fits;
    });
    if (counts.empty()) return {rows.size()};
    return counts;
}

void Deck::paged_table(std::string_view title, const std::vector<std::string>& headers,
                       const std::vector<std::vector<std::string>>& rows, const TableNotes& notes) {
    const std::vector<std::size_t> counts = table_pages(headers, rows, notes);
    if (counts.size() <= 1) {
        table(title, headers, rows, notes);
        return;
    }
    // Every page heads its first column as the first page does, whatever
    // row a later page begins with.
    std::vector<std::string> shown = headers;
    shown.front() = grid_texts(*this, headers, rows).labels.front();
    std::size_t at = 0;
    for (std::size_t page = 0; page < counts.size(); ++page) {
        const std::vector<std::vector<std::string>> part(rows.begin() + static_cast<std::ptrdiff_t>(at),
                                                         rows.begin() + static_cast<std::ptrdiff_t>(at + counts[page]));
        at += counts[page];
        table(std::string(title) + office::page_suffix(page + 1, counts.size()), shown, part, notes);
    }
}

// ---------------------------------------------------------------------------
// Charts

Slide& Deck::chart(std::string_view title, const std::vector<std::string>& categories, const Series& series,
                   const ChartOptions& options) {
    Slide& slide = _slide();
    _heading(slide, title);

    office::BarChart chart;
    chart.categories = categories;
    chart.grouping = options.kind;
    chart.legend = office::LegendPosition::bottom;
    chart.text_size = 11;
    chart.font = std::string(BODY_FONT);
    office::DataLabels labels;
    labels.number_format = "0";
    labels.source_linked = false;
    labels.font_size = 9;
    chart.labels = labels;

    std::vector<std::string> palette;
    if (options.colours && !options.colours->empty()) {
        for (const std::string& colour : *options.colours) {
            std::string_view hex = colour;
            while (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
            palette.push_back(office::rgb_hex(hex));  // ValueError for a text that is no colour
        }
    } else {
        palette = SERIES_COLOURS();
    }
    // No series is dropped: one without values keeps its legend entry and
    // its colour, and an absent value stays an empty point.
    for (std::size_t i = 0; i < series.size(); ++i) {
        office::ChartSeries s;
        s.name = series[i].first;
        s.values = series[i].second;
        // A bar cannot say "To validate": a figure to validate is drawn as
        // no bar, and the slide's table or text says what it is.
        for (auto& value : s.values)
            if (formatting::is_to_validate(value)) value.reset();
        s.fill = palette[i % palette.size()];
        chart.series.push_back(std::move(s));
    }
    if (!office::chart_has_data(chart)) {
        _note(slide, grid_no_data(), office::inches(1.6));
        return slide;
    }
    // Every category named under its bars, and the bars' figures clear of
    // their neighbours', whatever the count of units.
    const double frame_width = static_cast<double>(FULL_WIDTH) / static_cast<double>(office::inches(1.0)) * 72.0;
    office::label_every_category(chart, frame_width, 7);
    office::fit_data_labels(chart, frame_width, 6);
    if (options.value_title) chart.value_title = *options.value_title;
    if (options.whole_counts) {
        // The tallest stack (or bar): under ten, one step a unit.
        double tallest = 0;
        const std::size_t n = chart.categories.size();
        for (std::size_t i = 0; i < n; ++i) {
            double stack = 0;
            for (const auto& s : chart.series)
                if (i < s.values.size() && s.values[i])
                    stack = options.kind == office::BarGrouping::stacked ? stack + *s.values[i]
                                                                          : std::max(stack, *s.values[i]);
            tallest = std::max(tallest, stack);
        }
        if (tallest < 10) chart.value_major_unit = 1;
    }
    if (options.callout_room) {
        double tallest = 0;
        for (const auto& s : chart.series)
            for (const auto& v : s.values)
                if (v) tallest = std::max(tallest, *v);
        if (tallest > 0) {
            chart.value_min = 0;
            chart.value_max = round_scale_up(tallest * kCalloutRoom);
        }
    }
    // The note or source line stands under the chart's frame, never over its
    // legend.
    const auto line = _with_source(options.note, options.source);
    const bool has_line = line && !line->empty();
    slide.chart(chart, MARGIN, CHART_TOP, FULL_WIDTH, office::inches(has_line ? 4.9 : 5.4));
    ++charts;
    if (has_line) _note(slide, *line, office::inches(6.4));
    return slide;
}

// ---------------------------------------------------------------------------
// Gaps and sources

void Deck::gap(std::string_view title, std::string_view where) {
    Slide& slide = _slide();
    _heading(slide, title);
    const std::string w(where);
    _text(slide, T("[For the EPI Unit: " + w + "]", "[Pour le Service PEV : " + w + "]"), office::inches(1.6), 16,
          {.colour = RED, .height = office::inches(1.2)});
    gaps.emplace_back(title);
}

std::string _src_dhis2(const Context& ctx) {
    const std::string period = ctx.period_label();
    return T("DHIS2 monthly activity report, " + period, "rapport mensuel d'activit\u00e9s DHIS2, " + period);
}

std::string _src_denominator(const Context& ctx) { return narrative::targets_name(ctx.targets); }

namespace {

std::string src_both_of(const Context& ctx, const targets::Targets* held) {
    const std::string period = ctx.period_label();
    return T("DHIS2, " + period + "; denominators from " + narrative::from_targets(held),
             "DHIS2, " + period + " ; d\u00e9nominateurs " + narrative::from_targets(held));
}

}  // namespace

std::string _src_both(const Context& ctx) { return src_both_of(ctx, ctx.targets); }

std::string _src_both(const Context& ctx, std::string_view field) {
    const targets::Targets* held = narrative::targets_of_field(ctx, field);
    return src_both_of(ctx, held ? held : ctx.targets);
}

std::optional<std::string> _with_source(const std::optional<std::string>& note,
                                        const std::optional<std::string>& source) {
    if (!source || source->empty()) return note;
    std::string label = T("Source: ", "Source : ") + *source;
    if (!note || note->empty()) return label;
    return *note + "  |  " + label;
}

}  // namespace corvane::legacy::epi_report::epi_pptx
