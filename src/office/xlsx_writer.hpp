#pragma once
// Writing .xlsx workbooks: titled sheets filled row by row, header styling,
// column widths, frozen panes and auto-filters. The workbook is kept in
// memory and written in one go by save().
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane::office {

// One value of an appended row: nothing (an empty cell, never 0), a number
// or a text.
using XlsxValue = std::variant<std::monostate, double, std::string>;
using XlsxRow = std::vector<XlsxValue>;

// Look of a cell. Colours are six hexadecimal digits RRGGBB.
struct XlsxStyle {
    bool bold = false;
    std::optional<std::string> font_colour;
    std::optional<std::string> fill;  // solid pattern in this colour
    // The usual header: bold white text on a solid fill.
    static XlsxStyle header(const std::string& fill_colour);
    bool operator==(const XlsxStyle&) const = default;
};

// Column number counted from 1 into its letters (1 -> "A", 28 -> "AB");
// ValueError outside 1..16384.
std::string column_letters(std::size_t column);
// Letters into the column number counted from 1; ValueError when the text
// is no column name.
std::size_t column_number(std::string_view letters);
// "B12" -> (12, 2), row and column counted from 1; ValueError otherwise.
std::pair<std::size_t, std::size_t> parse_cell_reference(std::string_view reference);

class XlsxSheet {
public:
    explicit XlsxSheet(std::string title);

    const std::string& title() const { return title_; }
    // Retitles the sheet; the workbook checks the name when it is saved
    // and when a sheet is added.
    void set_title(std::string title);

    // Appends a row below the last row (the first call fills row 1).
    void append(const XlsxRow& row);
    // The row number the next append fills (1 for an empty sheet).
    std::size_t next_row() const { return rows_.size() + 1; }
    // Last used row and column, 0 for an empty sheet.
    std::size_t max_row() const { return rows_.size(); }
    std::size_t max_column() const { return max_column_; }
    // "A1:<last column><last row>", "A1:A1" for an empty sheet.
    std::string used_range() const;

    // Styles every cell of a written row from column A to the row's last
    // cell (row counted from 1).
    void style_row(std::size_t row, const XlsxStyle& style);
    // Styles one cell ("B3"); an empty cell keeps its style as a blank.
    void style_cell(std::string_view reference, const XlsxStyle& style);

    // Writes a formula ("=SUM(C2:C9)") into one cell with its result, which
    // the file keeps as the cell's stored value (what readers that do not
    // calculate, and Excel before it recalculates, show). ValueError for a
    // result that is not finite.
    void set_formula(std::string_view reference, std::string formula, double result);

    // Width of a column ("A", "AB") in characters of the default font.
    void set_column_width(std::string_view letters, double width);
    // Freezes the rows above and the columns left of the cell ("A2": row 1).
    void freeze_panes(std::string_view reference);
    // Auto-filter over a range ("A1:E20"); a single cell reference is allowed.
    void set_auto_filter(std::string_view range);
    // Auto-filter over the used range as it stands now.
    void set_auto_filter() { set_auto_filter(used_range()); }

    // What was written, for the workbook and for tests.
    struct Cell {
        XlsxValue value;  // a formula's result, when `formula` is set
        std::optional<XlsxStyle> style;
        std::optional<std::string> formula;
    };
    const std::vector<std::vector<Cell>>& cells() const { return rows_; }
    const std::vector<std::pair<std::size_t, double>>& column_widths() const { return widths_; }
    const std::optional<std::pair<std::size_t, std::size_t>>& frozen_at() const { return frozen_; }
    const std::optional<std::string>& auto_filter() const { return filter_; }

private:
    Cell& cell_at(std::size_t row, std::size_t column);

    std::string title_;
    std::vector<std::vector<Cell>> rows_;
    std::size_t max_column_ = 0;
    std::vector<std::pair<std::size_t, double>> widths_;  // column from 1, width
    std::optional<std::pair<std::size_t, std::size_t>> frozen_;  // row, column of the top-left free cell
    std::optional<std::string> filter_;
};

class XlsxWorkbook {
public:
    // A workbook holding one initial sheet titled "Sheet".
    XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // The initial sheet (the first).
    XlsxSheet& active() { return *sheets_.front(); }
    // Adds a titled sheet after the existing ones; ValueError for a title
    // Excel refuses (empty, over 31 characters, one of []:*?/\, a leading or
    // trailing apostrophe) or one already used (letter case ignored).
    XlsxSheet& add_sheet(const std::string& title);
    std::size_t sheet_count() const { return sheets_.size(); }
    XlsxSheet& sheet(std::size_t index) { return *sheets_.at(index); }

    // The whole workbook as .xlsx bytes.
    std::string bytes() const;
    // Writes the workbook to a temporary file beside `path` and renames it
    // over `path`. The folder must exist. A file that cannot be replaced
    // (open in another program) gives FileLockedError and stays as it was.
    void save(const std::filesystem::path& path) const;

private:
    std::vector<std::unique_ptr<XlsxSheet>> sheets_;
};

// Checks a sheet title as Excel does; ValueError naming the title otherwise.
void check_sheet_title(const std::string& title);

}  // namespace corvane::office
