// The deck's data slides: table cells and their grade shading, grids,
// native charts, gap slides, and the source lines under them.
#include <cstdio>

#include "base/unicode.hpp"
#include "legacy/epi_report/epi_pptx.hpp"
#include "legacy/epi_report/epi_reference_tables.hpp"
#include "legacy/epi_report/formatting.hpp"
#include "legacy/epi_report/i18n.hpp"
#include "legacy/epi_report/periods.hpp"

namespace corvane::legacy::epi_report::epi_pptx {

namespace {

using i18n::T;

// Lays out the deck's table, chart and gap slides and words the sources named under them. Each
// builder takes a new slide from _slide, sets its heading, then adds either its body or the
// no-data note. A table passes its labels and values through _cell, which alone decides shading
// and ink. The _src_ functions phrase a source in the report language, and _with_source joins it
// to the note for the line at the foot. The deck carries state between slides: charts counts the
// charts placed and gaps collects the titles of gap slides.
constexpr Emu kCellSideMargin = 27432;  // 0.03 in

std::string grid_ink_hex(const formatting::Ink& ink) {
    // Six hex digits and the terminator fit in eight bytes because each channel is masked to two
    // digits: 255, 0, 16 gives "FF0010".
    char out[8];
    std::snprintf(out, sizeof out, "%02X%02X%02X", ink.red & 0xFF, ink.green & 0xFF, ink.blue & 0xFF);
    return out;
}

std::string grid_no_data() {
    return T("No data was returned for this period.", "Aucune donnee retournee pour cette periode.");
}

bool grid_bracketed(std::string_view text) {
    // The size test comes first because front and back may not be called on an empty text.
    return text.size() >= 2 && text.front() == '[' && text.back() == ']';
}

// Font size of a whole grid by its body rows: a long grid gets smaller type,
// never a second slide.
double grid_font_size(std::size_t rows) { return rows <= 10 ? 12 : rows <= 16 ? 10 : 8; }

}  // namespace

// Integer division leaves a remainder, which the last part takes so that the parts add up to the
// total exactly: 10 in 3 parts gives 3, 3, 4. The count must be at least 1, since it is the
// divisor and back needs an element.
std::vector<Emu> equal_parts(Emu total, std::size_t count) {
    std::vector<Emu> parts(count, total / static_cast<Emu>(count));
    parts.back() += total - parts.front() * static_cast<Emu>(count);
    return parts;
}

// ---------------------------------------------------------------------------
// Cells and grids

void Deck::_cell(office::TableCellText& cell, std::string_view text, double size, bool bold, bool header) const {
    cell.margins = std::array<Emu, 4>{kCellSideMargin, kCellSideMargin, 0, 0};
    // A grade found in the text outranks the header look: it sets the fill, forces bold and picks
    // the ink, whatever the caller passed.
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
    // The run goes into the first paragraph, so one is made when the cell has none.
    if (cell.paragraphs.empty()) cell.paragraphs.emplace_back();
    cell.paragraphs.front().runs.push_back({plain, std::move(style)});
}

Slide& Deck::table(std::string_view title, const std::vector<std::string>& headers,
                   const std::vector<std::vector<std::string>>& rows, const TableNotes& notes) {
    Slide& slide = _slide();
    _heading(slide, title);
    // Returning here also protects the header loop, which reads rows.front(). Such a slide carries
    // no source line.
    if (rows.empty()) {
        _note(slide, grid_no_data(), office::inches(1.6));
        return slide;
    }
    const bool has_note = notes.note && !notes.note->empty();
    // With a note the grid ends at 1.35 + 5.0 = 6.35 inches, above the line placed at 6.5.
    const Emu height = office::inches(has_note ? 5.0 : 5.4);
    const double size = grid_font_size(rows.size());
    const std::size_t columns = headers.size();

    // One row more than the data, for the headers; data row r therefore lands in cells[r + 1].
    std::vector<std::vector<office::TableCellText>> cells(rows.size() + 1,
                                                          std::vector<office::TableCellText>(columns));
    for (std::size_t c = 0; c < columns; ++c) {
        std::string label = headers[c];
        // A regional grid's district column names what a district deck's
        // rows really are: its health areas, or its facilities.
        if (c == 0 && unit_header) {
            const std::string upper = base::to_upper(label);
            if (upper == "HD" || upper == "DISTRICT" || upper == "DISTRICTS") {
                // The first row alone decides for the column: if its name is a known facility the
                // label is the facility one, otherwise the unit one. The emptiness test guards the
                // inner front().
                const bool facilities = facility_header && facility_names && !rows.front().empty() &&
                                        facility_names->contains(rows.front().front());
                label = facilities ? *facility_header : *unit_header;
            }
        }
        _cell(cells[0][c], label, size, true, true);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        for (std::size_t c = 0; c < columns; ++c) {
            // The headers fix the width: a shorter row is filled with blank cells, and values past
            // the last header are not shown.
            std::string_view value = c < row.size() ? std::string_view(row[c]) : std::string_view();
            if (c == 0 && total_label && value == epi_reference_tables::TOTAL_ROW) value = *total_label;
            _cell(cells[r + 1][c], value, size);
        }
    }
    if (columns > 0)
        slide.table(MARGIN, office::inches(1.35), equal_parts(FULL_WIDTH, columns),
                    equal_parts(height, rows.size() + 1), cells);

    if (const auto line = _with_source(notes.note, notes.source); line && !line->empty())
        _note(slide, *line, office::inches(6.5));
    return slide;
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
    // An empty colour list counts as none given, which also keeps the palette from being empty
    // when the modulo below uses its size.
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
        // Colours repeat when series outnumber them: with three colours, the fourth series takes
        // the first again.
        s.fill = palette[i % palette.size()];
        chart.series.push_back(std::move(s));
    }
    // Tested before the chart is placed, so a slide with only the no-data note does not raise the
    // chart count.
    if (!office::chart_has_data(chart)) {
        _note(slide, grid_no_data(), office::inches(1.6));
        return slide;
    }
    const bool has_note = options.note && !options.note->empty();
    slide.chart(chart, MARGIN, office::inches(1.35), FULL_WIDTH, office::inches(has_note ? 4.9 : 5.4));
    ++charts;
    if (const auto line = _with_source(options.note, options.source); line && !line->empty())
        _note(slide, *line, office::inches(6.4));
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
    return T("DHIS2 monthly activity report, " + period, "rapport mensuel d'activites DHIS2, " + period);
}

std::string _src_denominator(const Context& ctx) {
    // Without targets the source is empty, so the wording falls through to the microplan of the
    // period's year.
    const std::string source = ctx.targets ? ctx.targets->source : std::string();
    if (base::casefold(source) == "cis") return T("CIS population dataset", "base de population CIS");
    const std::string year = periods::year_of(ctx.period);
    return T(year + " microplan", "microplan " + year);
}

std::string _src_both(const Context& ctx) {
    const std::string period = ctx.period_label();
    const std::string denominator = _src_denominator(ctx);
    return T("DHIS2, " + period + "; denominators from the " + denominator,
             "DHIS2, " + period + " ; denominateurs du " + denominator);
}

std::optional<std::string> _with_source(const std::optional<std::string>& note,
                                        const std::optional<std::string>& source) {
    // An absent or empty source hands the note back untouched, so the result may be nullopt or an
    // empty text; table and chart test for both. Note "N" with source "S" gives "N  |  Source: S"
    // in English.
    if (!source || source->empty()) return note;
    std::string label = T("Source: ", "Source : ") + *source;
    if (!note || note->empty()) return label;
    return *note + "  |  " + label;
}

}  // namespace corvane::legacy::epi_report::epi_pptx
