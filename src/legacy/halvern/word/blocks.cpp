// Tables, captions, figures and inline emphasis of the report body.
#include <algorithm>
#include <map>

#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/word/make_docx.hpp"
#include "office/column_fit.hpp"
#include "office/image.hpp"
#include "office/text_measure.hpp"
#include "office/xml.hpp"

namespace corvane::legacy::halvern::make_docx {

namespace {

const base::Regex& grade_rx() {
    static const base::Regex rx(R"(^\{\{([GYR])\}\}\s*)");
    return rx;
}
const base::Regex& rich_rx() {
    static const base::Regex rx(R"(\*\*(.+?)\*\*|(\[[^\]]+\]))");
    return rx;
}
const base::Regex& capnum_rx() {
    static const base::Regex rx(R"(^(Figure|Table)\s+\d+\s*:?\s*(.*)$)", base::Regex::IGNORECASE);
    return rx;
}

struct Grade {
    std::string_view fill, ink;
};
const std::map<char, Grade> GRADES = {
    {'G', {"C6EFCE", "006100"}},
    {'Y', {"FFEB9C", "9C6500"}},
    {'R', {"FFC7CE", "9C0006"}},
};

constexpr double CELL_SIZE = 8;
constexpr double MIN_CELL_SIZE = 6.5;  // a wide table's text steps down to this, no further
constexpr double CAPTION_SIZE = 8;
constexpr double FIGURE_WIDTH = 6.3;  // inches
// Left free below a picture of full height: its caption line and the space
// around it, so that picture and caption stand on one page.
constexpr double CAPTION_ROOM = 0.5;  // inches
// The table style's left and right cell margins together, in points.
constexpr double CELL_PADDING = 2 * 5.4;

// The cells of one table line: trimmed, outer pipes dropped, split at
// every other pipe, each trimmed.
std::vector<std::string> cells_of(std::string_view line) {
    std::string_view s = line;
    std::string trimmed = base::strip(s);
    std::size_t b = 0, e = trimmed.size();
    while (b < e && trimmed[b] == '|') ++b;
    while (e > b && trimmed[e - 1] == '|') --e;
    std::vector<std::string> cells;
    std::size_t start = b;
    for (std::size_t i = b; i <= e; ++i)
        if (i == e || trimmed[i] == '|') {
            cells.push_back(base::strip(std::string_view(trimmed).substr(start, i - start)));
            start = i + 1;
        }
    return cells;
}

bool separator_row(const std::vector<std::string>& cells) {
    static const base::Regex dashes("-{3,}");
    for (const auto& c : cells)
        if (!dashes.fullmatch(c)) return false;
    return true;
}

struct ColumnFit {
    std::vector<docx::Emu> widths;
    double size = CELL_SIZE;
};

// Column widths under which no word nor number of a cell breaks: each
// column at least as wide as the widest word it holds, set bold as the
// header and graded cells are; the others give up room in proportion to
// what they have to spare. A table too wide for that at the cell size sets
// its text a little smaller.
ColumnFit fit_columns(const std::vector<std::vector<std::string>>& grid, const std::vector<docx::Emu>& equal) {
    std::vector<std::string> words(equal.size());
    for (const auto& row : grid)
        for (std::size_t c = 0; c < row.size() && c < words.size(); ++c) {
            std::string cell = row[c];
            if (auto m = grade_rx().match(cell)) cell.erase(0, m->end());
            for (std::size_t at; (at = cell.find("**")) != std::string::npos;) cell.erase(at, 2);
            words[c].append(cell).push_back(' ');
        }
    std::vector<double> points;
    for (docx::Emu w : equal) points.push_back(double(w) / double(docx::kEmuPerPoint));
    const office::HeaderFit fit = office::fit_headers(office::text_measurer(), words, points,
                                                      {"Calibri", CELL_SIZE, true}, CELL_PADDING, MIN_CELL_SIZE);
    ColumnFit out;
    out.size = fit.size;
    for (double w : fit.widths) out.widths.push_back(docx::pt(w));
    return out;
}

}  // namespace

void shade_cell(docx::Cell& cell, std::string_view fill_hex) {
    cell.set_shading(fill_hex);
    // A plain fill: no pattern colour beside it.
    if (xmlNodePtr shd = office::xml::child(cell.tcPr(), "w:shd")) office::xml::remove_attr(shd, "w:color");
}

docx::Paragraph add_caption(docx::Document& doc, std::string_view label, std::string_view text) {
    docx::Paragraph p = doc.add_paragraph({}, "Caption");
    p.set_alignment(docx::Align::center);
    // A French document shows its tables as "Tableau"; the sequence keeps
    // its name, which the list of tables collects.
    const std::string shown = i18n::is_fr() && label == "Table" ? "Tableau" : std::string(label);
    p.add_run(shown + " ").set_size(CAPTION_SIZE).set_color(GRAY);
    // The number is Word's to compute: a field with no stored result, which
    // shows nothing until Word updates it.
    p.add_run()
        .set_size(CAPTION_SIZE)
        .set_color(GRAY)
        .add_field_begin()
        .add_instr_text(" SEQ " + std::string(label) + " \\* ARABIC ")
        .add_field_end();
    p.add_run(text).set_italic(true).set_size(CAPTION_SIZE).set_color(GRAY);
    return p;
}

TableShape add_table(docx::Document& doc, const std::vector<std::string>& rows, std::string_view caption_text) {
    std::vector<std::vector<std::string>> grid;
    for (const auto& line : rows) {
        std::vector<std::string> cells = cells_of(line);
        if (!separator_row(cells)) grid.push_back(std::move(cells));
    }
    TableShape shape;
    if (grid.empty()) return shape;
    // The caption stays on the page of the table's first rows.
    if (!caption_text.empty()) add_caption(doc, "Table", ": " + std::string(caption_text)).set_keep_with_next();
    const int cols = int(grid.front().size());
    docx::Table table = doc.add_table(int(grid.size()), cols);
    table.set_style("Light Grid Accent 3");
    const ColumnFit fit = fit_columns(grid, table.column_widths());
    table.set_column_widths(fit.widths);
    shape.size = fit.size;
    for (docx::Emu w : fit.widths) shape.widths.push_back(double(w) / double(docx::kEmuPerPoint));
    // A row never breaks across pages; the header row repeats on every page
    // the table reaches and never stands alone at the foot of one.
    for (docx::Row& row : table.rows()) row.set_cant_split();
    table.row(0).set_header();
    for (std::size_t ri = 0; ri < grid.size(); ++ri)
        for (std::size_t ci = 0; ci < grid[ri].size() && ci < std::size_t(cols); ++ci) {
            std::string value = grid[ri][ci];
            const Grade* grade = nullptr;
            if (auto m = grade_rx().match(value)) {
                grade = &GRADES.at(m->str(1)[0]);
                value.erase(0, m->end());
            }
            const bool had_bold = value.find("**") != std::string::npos;
            for (std::size_t at; (at = value.find("**")) != std::string::npos;) value.erase(at, 2);
            docx::Cell cell = table.cell(int(ri), int(ci));
            cell.clear();
            cell.first_paragraph().add_run(value);
            if (shape.cells.size() <= ri) shape.cells.resize(ri + 1);
            shape.cells[ri].push_back(value);
            if (grade) shade_cell(cell, grade->fill);
            for (docx::Paragraph& p : cell.paragraphs()) {
                if (ri == 0 && grid.size() > 1) p.set_keep_with_next();
                for (docx::Run& r : p.runs()) {
                    r.set_size(fit.size);
                    if (ri == 0 || had_bold) r.set_bold(true);
                    if (grade) r.set_color(grade->ink).set_bold(true);
                }
            }
        }
    shape.cells.resize(grid.size());
    return shape;
}

Extent figure_extent(double height_per_width, docx::Emu text_width, docx::Emu text_height) {
    const double room_w = double(std::min(docx::inches(FIGURE_WIDTH), text_width));
    const double room_h = double(text_height - docx::inches(CAPTION_ROOM));
    const double scale = height_per_width * room_w > room_h ? room_h / (height_per_width * room_w) : 1.0;
    return {docx::Emu(room_w * scale), docx::Emu(room_w * scale * height_per_width)};
}

void add_figure(docx::Document& doc, std::string_view caption, const std::filesystem::path& img_path) {
    const office::ImageInfo info = office::read_image_info_file(img_path);
    docx::Section section = doc.last_section();
    const double height_per_width = (info.height_px / info.dpi_y) / (info.width_px / info.dpi_x);
    add_figure(doc, caption, img_path,
               figure_extent(height_per_width, section.text_width(),
                             section.page_height() - section.top_margin() - section.bottom_margin()));
}

void add_figure(docx::Document& doc, std::string_view caption, const std::filesystem::path& img_path,
                const Extent& size) {
    docx::Paragraph p = doc.add_paragraph();
    p.set_alignment(docx::Align::center);
    // Kept with its caption below it.
    p.set_keep_with_next();
    p.add_picture(img_path, size.width, size.height);
    const std::string words = [&] {
        if (auto m = capnum_rx().match(caption)) return m->str(2);
        return std::string(caption);
    }();
    add_caption(doc, "Figure", ": " + words);
}

void emit_rich(docx::Paragraph& p, std::string_view text) {
    std::size_t last = 0;
    for (const base::Match& m : rich_rx().find_all(text)) {
        if (m.start() > last) p.add_run(text.substr(last, m.start() - last));
        if (m.group(1))
            p.add_run(*m.group(1)).set_bold(true);
        else
            p.add_run(*m.group(2)).set_italic(true).set_color(RED);
        last = m.end();
    }
    if (last < text.size()) p.add_run(text.substr(last));
}

}  // namespace corvane::legacy::halvern::make_docx
