/*
 * Collects the cells of titled sheets in memory and turns them into .xlsx bytes through
 * libxlsxwriter. The methods of a sheet check their input at once and throw ValueError before
 * storing it. Rows and columns are counted from 1 in references and stored ranges, and write()
 * subtracts 1 where the library counts from 0. A cell keeps only small numbers for its style and
 * formula, which point into lists held by the sheet. write() goes over the sheets in order, builds
 * the book in a scratch folder and reads the finished file back.
 */
#include "office/xlsx_writer.hpp"

#include <xlsxwriter.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <system_error>


#include "base/error.hpp"
#include "base/files.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "office/errors.hpp"
#include "office/package.hpp"

namespace corvane::office {

namespace fs = std::filesystem;
using base::ValueError;

namespace {

// The largest sheet the xlsx format allows. Column 16384 is "XFD", so a valid column name has at
// most three letters, a limit column_number relies on.
constexpr std::size_t kMaxColumns = 16384;
constexpr std::size_t kMaxRows = 1048576;

// Takes bare digits in either letter case, without a leading '#'. "FF8000" gives 0xFF8000, the
// red-green-blue number libxlsxwriter expects. It also serves as a plain check: check_style calls
// it only for the exception.
std::uint32_t parse_colour(const std::string& hex) {
    if (hex.size() != 6) throw ValueError("Not a colour of six hexadecimal digits: " + base::quote_text(hex));
    std::uint32_t v = 0;
    for (char c : hex) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else throw ValueError("Not a colour of six hexadecimal digits: " + base::quote_text(hex));
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}

// Run when a style is applied, so a bad colour is reported at that call and not later in write(),
// where parse_colour runs again to get the number.
void check_style(const XlsxStyle& style) {
    if (style.font_colour) parse_colour(*style.font_colour);
    if (style.fill) parse_colour(*style.fill);
}

// Turns an error code of libxlsxwriter into a ValueError, with `what` naming the step that failed.
void check(lxw_error err, const std::string& what) {
    if (err != LXW_NO_ERROR) throw ValueError(what + ": " + lxw_strerror(err));
}

}  // namespace

// The fill colour is not checked here; style_row and style_cell do that when the style is used.
XlsxStyle XlsxStyle::header(const std::string& fill_colour) {
    XlsxStyle s;
    s.bold = true;
    s.font_colour = "FFFFFF";
    s.fill = fill_colour;
    return s;
}

std::string column_letters(std::size_t column) {
    if (column < 1 || column > kMaxColumns) throw ValueError("Column number out of range: " + std::to_string(column));
    std::string out;
    while (column > 0) {
        // Letters form a base-26 number without a zero digit, hence the minus 1 here and in the
        // division. For 28: 27 % 26 = 1 gives 'B', 27 / 26 = 1 is left, which gives 'A', so "AB".
        // For 26: 25 gives 'Z' and nothing is left.
        std::size_t rem = (column - 1) % 26;
        out.insert(out.begin(), static_cast<char>('A' + rem));
        column = (column - 1) / 26;
    }
    return out;
}

// The reverse of column_letters, in either letter case: "AB" is 1 * 26 + 2 = 28. The limit of
// three letters keeps the sum small, and the check after the loop refuses names such as "ZZZ"
// (18278) that are short enough but past the last column.
std::size_t column_number(std::string_view letters) {
    if (letters.empty() || letters.size() > 3) throw ValueError("Not a column name: " + base::quote_text(std::string(letters)));
    std::size_t n = 0;
    for (char c : letters) {
        char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (u < 'A' || u > 'Z') throw ValueError("Not a column name: " + base::quote_text(std::string(letters)));
        n = n * 26 + static_cast<std::size_t>(u - 'A' + 1);
    }
    if (n > kMaxColumns) throw ValueError("Not a column name: " + base::quote_text(std::string(letters)));
    return n;
}

// Reads optional '$', letters, optional '$', digits, and nothing after them, so "$B$12" gives (12,
// 2) just as "B12" does. The result has the row first, the opposite of the written order. Letters
// that name no column, as in "XFE1", throw from column_number with only the letters quoted.
std::pair<std::size_t, std::size_t> parse_cell_reference(std::string_view reference) {
    std::string_view ref = reference;
    auto bad = [&] { return ValueError("Not a cell reference: " + base::quote_text(std::string(reference))); };
    std::size_t i = 0;
    if (i < ref.size() && ref[i] == '$') ++i;
    std::size_t start = i;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) ++i;
    if (i == start) throw bad();
    std::size_t column = column_number(ref.substr(start, i - start));
    if (i < ref.size() && ref[i] == '$') ++i;
    // Refuses a missing row as in "B", row 0, and leading zeros as in "B012".
    if (i >= ref.size() || ref[i] == '0') throw bad();
    std::size_t row = 0;
    for (; i < ref.size(); ++i) {
        if (ref[i] < '0' || ref[i] > '9') throw bad();
        row = row * 10 + static_cast<std::size_t>(ref[i] - '0');
        // Tested after each digit, so a long run of digits stops here before `row` can overflow.
        if (row > kMaxRows) throw bad();
    }
    return {row, column};
}

void check_sheet_title(const std::string& title) {
    auto bad = [&](const std::string& why) { return ValueError("Invalid sheet title " + base::quote_text(title) + ": " + why); };
    if (title.empty()) throw bad("it is empty");
    if (!base::is_valid_utf8(title)) throw bad("it is not valid UTF-8");
    // Counts characters, not bytes, which needs the UTF-8 check above to have passed.
    if (base::length_u32(title) > 31) throw bad("it is longer than 31 characters");
    if (title.find_first_of("[]:*?/\\") != std::string::npos) throw bad("it holds one of []:*?/\\");
    if (title.front() == '\'' || title.back() == '\'') throw bad("it begins or ends with an apostrophe");
}

// ---------------------------------------------------------------- sheet

XlsxSheet::XlsxSheet(std::string title) : title_(std::move(title)) {}

// Checks the title by itself only. A sheet does not know its neighbours, so a clash with another
// title shows up in XlsxWorkbook::write.
void XlsxSheet::set_title(std::string title) {
    check_sheet_title(title);
    title_ = std::move(title);
}

void XlsxSheet::append(const XlsxRow& row) { append(XlsxRow(row)); }

// Takes the values out of `row`. The sheet changes only after the last value has passed, so a
// refused row leaves it as it was, though values before the refused one have already been moved
// out.
void XlsxSheet::append(XlsxRow&& row) {
    if (rows_.size() >= kMaxRows) throw ValueError("Sheet " + base::quote_text(title_) + " is full");
    if (row.size() > kMaxColumns) throw ValueError("A row longer than 16384 cells");
    std::vector<Cell> cells;
    cells.reserve(row.size());
    for (auto& v : row) {
        if (const double* d = std::get_if<double>(&v); d && !std::isfinite(*d))
            throw ValueError("A cell number that is not finite in sheet " + base::quote_text(title_));
        if (const std::string* s = std::get_if<std::string>(&v)) {
            if (!base::is_valid_utf8(*s)) throw ValueError("A cell text that is not valid UTF-8 in sheet " + base::quote_text(title_));
            if (base::length_u32(*s) > 32767) throw ValueError("A cell text longer than 32767 characters");
        }
        // Style 0 stands for no style; style_number counts from 1 and never hands it out.
        cells.push_back(Cell{std::move(v), 0});
    }
    // Trailing empty cells still widen the used range, as they were given.
    if (row.size() > max_column_) max_column_ = row.size();
    rows_.push_back(std::move(cells));
}

// The width is that of the widest row, so shorter rows are covered too.
std::string XlsxSheet::used_range() const {
    std::size_t r = rows_.empty() ? 1 : rows_.size();
    std::size_t c = max_column_ == 0 ? 1 : max_column_;
    return "A1:" + column_letters(c) + std::to_string(r);
}

// Grows the sheet until the cell exists; row and column must be at least 1. Asking for C5 in an
// empty sheet creates four empty rows and a fifth of three cells, so the next append fills row 6.
// The reference holds only until the rows grow again.
XlsxSheet::Cell& XlsxSheet::cell_at(std::size_t row, std::size_t column) {
    while (rows_.size() < row) rows_.emplace_back();
    auto& r = rows_[row - 1];
    if (r.size() < column) r.resize(column);
    if (column > max_column_) max_column_ = column;
    return r[column - 1];
}

// Equal styles share one number within a sheet. Entries are only added at the end, so numbers
// already stored in cells keep their meaning.
std::uint32_t XlsxSheet::style_number(const XlsxStyle& style) {
    for (std::size_t i = 0; i < styles_.size(); ++i)
        if (styles_[i] == style) return static_cast<std::uint32_t>(i + 1);
    styles_.push_back(style);
    return static_cast<std::uint32_t>(styles_.size());
}

// Styles the cells the row has at this moment; none are added, and an empty row stays empty.
void XlsxSheet::style_row(std::size_t row, const XlsxStyle& style) {
    check_style(style);
    if (row < 1 || row > rows_.size()) throw ValueError("Row " + std::to_string(row) + " of sheet " + base::quote_text(title_) + " is not written");
    const std::uint32_t number = style_number(style);
    for (auto& c : rows_[row - 1]) c.style = number;
}

// The style and the reference are both checked before cell_at, which may enlarge the sheet.
void XlsxSheet::style_cell(std::string_view reference, const XlsxStyle& style) {
    check_style(style);
    auto [row, column] = parse_cell_reference(reference);
    const std::uint32_t number = style_number(style);
    cell_at(row, column).style = number;
}

void XlsxSheet::set_formula(std::string_view reference, std::string formula, double result) {
    if (!std::isfinite(result)) throw ValueError("A formula result must be a finite number: " + base::format_general(result));
    auto [row, column] = parse_cell_reference(reference);
    Cell& cell = cell_at(row, column);
    // The cell must hold a double whenever it has a formula, because write() reads the result with
    // std::get<double>. Any earlier value is replaced.
    cell.value = result;
    // Formula numbers count from 1. A cell that already has a formula reuses its entry, so setting
    // it again does not lengthen the list.
    if (cell.formula) {
        formulas_[cell.formula - 1] = std::move(formula);
    } else {
        formulas_.push_back(std::move(formula));
        cell.formula = static_cast<std::uint32_t>(formulas_.size());
    }
}

void XlsxSheet::set_column_width(std::string_view letters, double width) {
    if (!std::isfinite(width) || width < 0 || width > 255) throw ValueError("Column width out of range: " + base::format_general(width));
    std::size_t col = column_number(letters);
    // A column has at most one entry; the last width given wins.
    for (auto& w : widths_)
        if (w.first == col) {
            w.second = width;
            return;
        }
    widths_.emplace_back(col, width);
}

void XlsxSheet::freeze_panes(std::string_view reference) {
    frozen_ = parse_cell_reference(reference);
}

void XlsxSheet::set_auto_filter(std::string_view range) {
    std::string text(range);
    auto colon = text.find(':');
    auto first = parse_cell_reference(text.substr(0, colon));
    auto last = colon == std::string::npos ? first : parse_cell_reference(text.substr(colon + 1));
    if (last.first < first.first || last.second < first.second) throw ValueError("Not a cell range: " + base::quote_text(text));
    // Stored in one plain form, always with a colon, which write() relies on when it splits the
    // range: "$a$1:e20" becomes "A1:E20" and a lone "B3" becomes "B3:B3".
    filter_ = column_letters(first.second) + std::to_string(first.first) + ":" + column_letters(last.second) + std::to_string(last.first);
}

// ---------------------------------------------------------------- workbook

XlsxWorkbook::XlsxWorkbook() { sheets_.push_back(std::make_unique<XlsxSheet>("Sheet")); }

// The reference stays valid when more sheets are added, since the vector holds pointers to the
// sheets.
XlsxSheet& XlsxWorkbook::add_sheet(const std::string& title) {
    check_sheet_title(title);
    for (const auto& s : sheets_)
        if (base::casefold(s->title()) == base::casefold(title)) throw ValueError("A sheet titled " + base::quote_text(title) + " already exists");
    sheets_.push_back(std::make_unique<XlsxSheet>(title));
    return *sheets_.back();
}

std::string XlsxWorkbook::bytes() const { return write(sheets_, false); }

// Empties each sheet's cells and formulas once they are handed to the library, which avoids
// holding two copies of a large book. The sheets have no rows afterwards, and if writing fails
// midway the sheets already done have lost theirs.
std::string XlsxWorkbook::take_bytes() { return write(sheets_, true); }

std::string XlsxWorkbook::write(const std::vector<std::unique_ptr<XlsxSheet>>& sheets, bool let_go) {
    // Titles may have been changed after the sheets were added.
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        check_sheet_title(sheets[i]->title());
        for (std::size_t j = 0; j < i; ++j)
            if (base::casefold(sheets[i]->title()) == base::casefold(sheets[j]->title()))
                throw ValueError("A sheet titled " + base::quote_text(sheets[i]->title()) + " already exists");
    }
    base::ScratchDir scratch("corvane-xlsx");
    fs::path file = scratch.path() / "book.xlsx";
    lxw_workbook_options options{};
    // libxlsxwriter takes UTF-8 names on Windows too.
    std::string tmpdir = base::path_text(scratch.path());
    // The options hold only a pointer, so the folder name needs a named string that outlives this
    // call.
    options.tmpdir = tmpdir.data();
    lxw_workbook* book = workbook_new_opt(base::path_text(file).c_str(), &options);
    if (!book) throw std::system_error(ENOMEM, std::generic_category(), "workbook");
    // Closes the book when an exception leaves the function early. It is declared after `scratch`,
    // so the book is closed while the scratch folder object still exists.
    struct Closer {
        lxw_workbook* book;
        ~Closer() {
            if (book) workbook_close(book);
        }
    } closer{book};

    // One library format for each distinct style in the whole book, shared between sheets. Style
    // numbers are per sheet, so the search compares the styles themselves.
    std::vector<std::pair<XlsxStyle, lxw_format*>> formats;
    auto format_for = [&](const XlsxStyle* style) -> lxw_format* {
        if (!style) return nullptr;
        for (auto& f : formats)
            if (f.first == *style) return f.second;
        lxw_format* fmt = workbook_add_format(book);
        if (style->bold) format_set_bold(fmt);
        if (style->font_colour) format_set_font_color(fmt, parse_colour(*style->font_colour));
        if (style->fill) {
            format_set_pattern(fmt, LXW_PATTERN_SOLID);
            format_set_fg_color(fmt, parse_colour(*style->fill));
        }
        formats.emplace_back(*style, fmt);
        return fmt;
    };

    for (const auto& sheet : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(book, sheet->title().c_str());
        if (!ws) throw ValueError("Invalid sheet title " + base::quote_text(sheet->title()));
        const auto& rows = sheet->cells();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                const auto& cell = rows[r][c];
                lxw_format* fmt = format_for(sheet->style_of(cell));
                auto row = static_cast<lxw_row_t>(r);
                auto col = static_cast<lxw_col_t>(c);
                // Must come before the number case: a formula cell also holds a double, and would
                // otherwise be written as its bare result.
                if (const std::string* formula = sheet->formula_of(cell)) {
                    check(worksheet_write_formula_num(ws, row, col, formula->c_str(), fmt,
                                                      std::get<double>(cell.value)),
                          "Writing a formula");
                } else if (const double* d = std::get_if<double>(&cell.value)) {
                    check(worksheet_write_number(ws, row, col, *d, fmt), "Writing a number");
                } else if (const std::string* s = std::get_if<std::string>(&cell.value)) {
                    check(worksheet_write_string(ws, row, col, s->c_str(), fmt), "Writing a text");
                } else if (fmt) {
                    check(worksheet_write_blank(ws, row, col, fmt), "Writing a cell");
                }
            }
        }
        // The rows are not read again past this point. Widths, frozen panes and the filter are
        // kept apart from them and are still needed below.
        if (let_go) {
            sheet->rows_ = {};
            sheet->formulas_ = {};
            sheet->max_column_ = 0;
        }
        for (const auto& [col, width] : sheet->column_widths()) {
            auto c = static_cast<lxw_col_t>(col - 1);
            check(worksheet_set_column(ws, c, c, width, nullptr), "Setting a column width");
        }
        // The library takes the count of frozen rows and columns: "A2" is (2, 1), which gives 1
        // row and 0 columns.
        if (const auto& f = sheet->frozen_at())
            worksheet_freeze_panes(ws, static_cast<lxw_row_t>(f->first - 1), static_cast<lxw_col_t>(f->second - 1));
        if (const auto& range = sheet->auto_filter()) {
            auto colon = range->find(':');
            auto a = parse_cell_reference(range->substr(0, colon));
            auto b = parse_cell_reference(range->substr(colon + 1));
            check(worksheet_autofilter(ws, static_cast<lxw_row_t>(a.first - 1), static_cast<lxw_col_t>(a.second - 1),
                                       static_cast<lxw_row_t>(b.first - 1), static_cast<lxw_col_t>(b.second - 1)),
                  "Setting the auto-filter");
        }
    }
    // Disarms the closer first, as workbook_close also frees the book and must run once only. The
    // file is complete only after this call, so reading it comes last.
    closer.book = nullptr;
    lxw_error err = workbook_close(book);
    if (err != LXW_NO_ERROR) throw std::system_error(EIO, std::generic_category(), std::string("workbook: ") + lxw_strerror(err));
    return base::read_file(file);
}

void XlsxWorkbook::save(const fs::path& path) const {
    // The bytes are complete before the target file is touched, and the sheets keep their cells,
    // so the workbook can be changed and saved again.
    save_file_bytes(path, bytes());
}

}  // namespace corvane::office
