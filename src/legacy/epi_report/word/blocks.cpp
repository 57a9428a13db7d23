// The EPI Word document's tables, numbered captions and figures.
#include <algorithm>

#include "base/files.hpp"
#include "core/render/docx_charts.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/word/docx.hpp"
#include "office/column_fit.hpp"
#include "office/text_measure.hpp"
#include "office/xml.hpp"

namespace corvane::legacy::epi_report::epi_docx {

namespace fs = std::filesystem;
namespace md = core::render::markdown;
namespace cd = core::render::docx;
namespace xml = office::xml;

namespace {

// More columns than this set the table's text at the profile's wide size.
constexpr std::size_t kWideColumns = 8;
// A table of up to this many rows (its header included), and no taller
// than this share of the page's text height, is kept on one page; any
// other keeps this many rows together at its head and at its foot. (A
// taller table kept whole would leave most of a page blank before it.)
constexpr std::size_t kKeepWholeRows = 15;
constexpr double kKeepWholeShare = 0.5;
constexpr std::size_t kKeptRows = 3;
// Each row's border and spacing over its lines of text, in points.
constexpr double kRowRule = 2;


// Every "**" taken out, left to right.
std::string without_stars(std::string_view text) {
    std::string out(text);
    for (std::size_t at = out.find("**"); at != std::string::npos; at = out.find("**", at)) out.erase(at, 2);
    return out;
}

// The cell's side margins of the table style, together, in points; a wide
// table, set in smaller type, has narrower ones (each side, in twips).
constexpr double kCellPadding = 2 * 5.4;
constexpr int kWideCellMargin = 54;

// The smallest size a table's text steps down to so that its widest words
// fit their columns.
constexpr double kMinTableSize = 5;

// Equal columns, except that a column narrower than the longest word of any
// of its cells (set bold, as a header or a graded figure is) takes the room
// it lacks from the others; when they cannot all fit, the text steps down.
// Then the columns with room to spare give it to those whose cells wrap (a
// facility's name beside columns of "Y"). Word fits the columns to their
// text when it opens the document; other readers (LibreOffice) keep the
// widths written, and would break the word.
office::HeaderFit column_widths(const std::vector<std::vector<std::string>>& texts, const std::vector<od::Emu>& equal,
                                const std::string& font, double size, double padding) {
    std::vector<double> points;
    for (od::Emu w : equal) points.push_back(static_cast<double>(w) / static_cast<double>(od::kEmuPerPoint));
    const office::TextFont bold{font, size, true};
    office::HeaderFit fit =
        office::fit_cells(office::text_measurer(), texts, points, bold, padding, std::min(size, kMinTableSize));
    office::widen_wrapped(office::text_measurer(), texts, fit, bold, padding);
    return fit;
}

// The table's height, in points, as a reader that keeps the widths written
// lays it out: each row as tall as its cell of most lines.
double table_height(const std::vector<std::vector<std::string>>& texts, const office::HeaderFit& fit,
                    const std::string& font, double padding) {
    const office::TextMeasurer& measurer = office::text_measurer();
    const office::TextFont bold{font, fit.size, true};
    const double line = measurer.line_height(bold);
    double height = 0;
    for (const auto& row : texts) {
        std::size_t lines = 1;
        for (std::size_t c = 0; c < row.size() && c < fit.widths.size(); ++c)
            lines = std::max(lines, measurer.line_count(row[c], bold, std::max(1.0, fit.widths[c] - padding)));
        height += static_cast<double>(lines) * line + kRowRule;
    }
    return height;
}

// The section being written: the one whose properties close the body
// (read directly, not by walking the body's earlier sections).
od::Section writing_section(od::Document& document) {
    return od::Section(&document, xml::get_or_add(document.body(), "w:sectPr"), 0);
}

std::string ink_of(char grade) {
    const formatting::Ink& ink = formatting::GRADE_INK.at(grade);
    return Rgb{ink.red, ink.green, ink.blue}.hex();
}

// The chart of the picture's sidecar, placed in the paragraph: false when
// there is no sidecar, nothing to draw, or anything about it fails (the
// picture is placed instead).
bool sidecar_chart(od::Document& document, const od::Paragraph& paragraph, const fs::path& picture, od::Emu width,
                   std::string_view caption) {
    fs::path sidecar = picture;
    sidecar.replace_extension(".json");
    core::render::docx_charts::ChartOptions options;
    options.width = static_cast<double>(width);
    options.height = static_cast<double>(width * kChartHeightPercent / 100);
    options.name = caption.empty() ? std::string("Chart") : std::string(caption);
    // A chart names every unit: the text speaks of any of them.
    options.every_category = true;
    return core::render::docx_charts::add_chart_from_file(document, paragraph, sidecar, options);
}

}  // namespace

// Numbered as it is written, so that the lists written into the front
// matter and a reader that does not update fields show the numbers.
// A French document says "Tableau 1 : ..." and "Figure 1 : ..."; the
// sequences keep their names, which the lists of tables and figures collect.
od::Paragraph Writer::caption(std::string_view label, std::string_view text) {
    return frame_.caption(i18n::language(), label, text);
}

void Writer::table(const std::vector<std::string>& lines, const std::optional<std::string>& caption) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(lines.size());
    for (const std::string& line : lines) {
        std::vector<std::string> cells = md::split_cells(line);
        if (!md::is_separator(cells)) rows.push_back(std::move(cells));
    }
    if (rows.empty()) return;
    if (caption && !caption->empty()) this->caption("Table", *caption);

    const Profile& look = profile();
    std::size_t columns = 1;
    for (const auto& cells : rows) columns = std::max(columns, cells.size());
    const double size = columns > kWideColumns ? look.table_size_wide : look.table_size;

    // The cell texts first: the columns and the size they fit set every run.
    struct Cell {
        std::string text;
        std::optional<char> grade;
        bool bold = false;
        bool bracketed = false;
    };
    std::vector<std::vector<Cell>> plan(rows.size());
    std::vector<std::vector<std::string>> texts(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            std::string_view text = c < rows[r].size() ? std::string_view(rows[r][c]) : std::string_view();
            Cell cell;
            if (text.starts_with("{{"))
                if (auto m = formatting::GRADE_RX().match(text)) {
                    cell.grade = m->str(1).front();
                    text.remove_prefix(m->end());
                }
            cell.bold = r == 0 || text.find("**") != std::string_view::npos;
            cell.bracketed = text.starts_with("[") && text.ends_with("]");
            cell.text = formatting::unbroken(without_stars(text));
            texts[r].push_back(cell.text);
            plan[r].push_back(std::move(cell));
        }
    }

    od::Table t = document().add_table(static_cast<int>(rows.size()), static_cast<int>(columns));
    t.set_style(look.table_style);
    t.set_autofit(true);
    const bool wide = columns > kWideColumns;
    if (wide) t.set_cell_margins(-1, kWideCellMargin, -1, kWideCellMargin);
    const double padding = wide ? 2 * kWideCellMargin / 20.0 : kCellPadding;
    const office::HeaderFit fit = column_widths(texts, t.column_widths(), look.table_font, size, padding);
    const std::vector<od::Row> table_rows = t.rows();
    const od::Section section = writing_section(document());
    const double text_height =
        static_cast<double>(section.page_height() - section.top_margin() - section.bottom_margin()) /
        static_cast<double>(od::kEmuPerPoint);
    const bool whole = rows.size() <= kKeepWholeRows &&
                       table_height(texts, fit, look.table_font, padding) <= kKeepWholeShare * text_height;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const bool header = r == 0;
        const std::vector<od::Cell> cells = table_rows[r].cells();
        for (std::size_t c = 0; c < columns; ++c) {
            const Cell& planned = plan[r][c];
            const od::Cell& cell = cells[c];
            if (planned.grade)
                cd::shade(cell, formatting::GRADE_FILL.at(*planned.grade));
            else if (header && !look.header_fill.empty())
                cd::shade(cell, look.header_fill);

            od::Run run = cell.first_paragraph().add_run(planned.text);
            run.set_font(look.table_font);
            run.set_size(fit.size);
            run.set_bold(planned.bold || planned.grade.has_value());
            if (planned.grade) {
                run.set_color(ink_of(*planned.grade));
            } else if (planned.bracketed) {
                run.set_color(RED.hex());
                run.set_italic(true);
            } else if (header) {
                run.set_color(look.header_ink.hex());
            }
        }
        // A row stays whole on one page.
        od::Row(table_rows[r]).set_cant_split(true);
        // A short table stays whole on one page; a long one takes at least
        // its first rows under its header and leaves no few last rows alone
        // overleaf (each row kept with the next).
        const std::size_t n = rows.size();
        const bool kept = whole || r < kKeptRows || r + kKeptRows + 1 >= n;
        if (kept && r + 1 < n)
            for (const od::Cell& cell : cells)
                for (od::Paragraph p : cell.paragraphs()) p.set_keep_with_next(true);
    }
    // The header row repeats at the top of every page the table runs onto.
    xml::set_attr(xml::append(table_rows.front().trPr(), "w:tblHeader"), "w:val", "true");
    std::vector<od::Emu> widths;
    for (double w : fit.widths) widths.push_back(od::pt(w));
    t.set_column_widths(widths);
}

void Writer::figure(std::string_view caption, std::string_view path) {
    fs::path file = base::path_from(path);
    if (!file.is_absolute()) file = frame_.base() / file;

    std::error_code ec;
    if (!fs::exists(file, ec)) {
        const std::string text(caption);
        od::Run r = document().add_paragraph().add_run(
            i18n::T("[Figure missing: " + text + "]", "[Figure manquante : " + text + "]"));
        r.set_color(RED.hex());
        r.set_italic(true);
        return;
    }

    od::Paragraph p = document().add_paragraph();
    p.set_alignment(od::Align::center);
    // Its caption, below it, goes with it to the next page.
    p.set_keep_with_next(true);
    const od::Section section = writing_section(document());
    const od::Emu width = section.page_width() - section.left_margin() - section.right_margin();
    if (!sidecar_chart(document(), p, file, width, caption)) p.add_picture(file, width);
    this->caption("Figure", caption);
}

}  // namespace corvane::legacy::epi_report::epi_docx
