#pragma once
// Reading .xlsx workbooks: sheets by name, cells by reference, the values
// stored in the file (a formula cell gives its cached result), dates told
// apart from numbers by their number format.
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane::office {

// A date or date-time cell, from its serial number and the workbook's date
// system. `serial` keeps the stored number.
struct XlsxDate {
    int year = 1900, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, microsecond = 0;
    double serial = 0;
    // "YYYY-MM-DD", or "YYYY-MM-DD HH:MM:SS" when the time is not midnight.
    std::string iso() const;
    bool operator==(const XlsxDate&) const = default;
};

// An error value stored in a cell, such as "#DIV/0!".
struct XlsxError {
    std::string code;
    bool operator==(const XlsxError&) const = default;
};

// One cell value as stored.
class XlsxCell {
public:
    enum class Kind { Empty, Number, Text, Boolean, Date, Error };

    XlsxCell() = default;
    static XlsxCell number(double value, bool integral);
    static XlsxCell text(std::string value);
    static XlsxCell boolean(bool value);
    static XlsxCell date(XlsxDate value);
    static XlsxCell error(std::string code);

    Kind kind() const { return kind_; }
    bool empty() const { return kind_ == Kind::Empty; }
    bool is_number() const { return kind_ == Kind::Number; }
    bool is_text() const { return kind_ == Kind::Text; }
    bool is_boolean() const { return kind_ == Kind::Boolean; }
    bool is_date() const { return kind_ == Kind::Date; }
    bool is_error() const { return kind_ == Kind::Error; }

    // The value of a number cell (nullopt for other kinds).
    std::optional<double> as_number() const;
    // True when a number cell was stored without a fraction or exponent
    // ("12", not "12.0" or "1.2E1").
    bool integral() const { return integral_; }
    const std::string& as_text() const { return text_; }  // text or error code
    bool as_boolean() const { return boolean_; }
    const XlsxDate& as_date() const { return date_; }
    // The value's text form: a text as it is, an integral number without a
    // fraction ("12"), another number in its shortest round-trip form
    // ("12.5", "1.0e+20"), "True"/"False", a date by iso(), an error by its
    // code, and "" for an empty cell.
    std::string text_form() const;

private:
    Kind kind_ = Kind::Empty;
    double number_ = 0;
    bool integral_ = false;
    bool boolean_ = false;
    std::string text_;
    XlsxDate date_;
};

class XlsxReadSheet {
public:
    const std::string& name() const { return name_; }
    // The cell at a reference ("B12"), empty when none is stored; ValueError
    // for a text that is no reference.
    const XlsxCell& cell(std::string_view reference) const;
    // The cell at a row and column counted from 1.
    const XlsxCell& at(std::size_t row, std::size_t column) const;
    // Last row and last column holding a stored cell (0 when none).
    std::size_t max_row() const { return max_row_; }
    std::size_t max_column() const { return max_column_; }
    // Rows 1..max_row, each holding the cells of columns A..max_column.
    std::vector<std::vector<XlsxCell>> rows() const;

private:
    friend class XlsxReader;
    std::string name_;
    std::map<std::pair<std::size_t, std::size_t>, XlsxCell> cells_;
    std::size_t max_row_ = 0, max_column_ = 0;
};

class XlsxReader {
public:
    // Reads the whole workbook. A file that cannot be read or is no .xlsx
    // workbook gives ValueError naming the file.
    explicit XlsxReader(const std::filesystem::path& path);
    ~XlsxReader();
    XlsxReader(const XlsxReader&) = delete;
    XlsxReader& operator=(const XlsxReader&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Sheet names in workbook order.
    std::vector<std::string> sheet_names() const;
    bool has_sheet(std::string_view name) const;
    // The sheet of that exact name; ValueError naming the sheet and the file
    // when there is none.
    const XlsxReadSheet& sheet(std::string_view name) const;
    // True when the workbook counts dates from 1904.
    bool date1904() const { return date1904_; }

private:
    std::filesystem::path path_;
    std::vector<std::unique_ptr<XlsxReadSheet>> sheets_;
    bool date1904_ = false;
};

// True for a number format code that shows a date or a time: d, m, y, h or
// s outside quoted texts, brackets and escaped characters.
bool is_date_format_code(std::string_view code);
// True for the built-in number formats that show dates (14-22, 45-47).
bool is_builtin_date_format(int id);
// A serial day number in the 1900 (or 1904) date system as a date.
XlsxDate date_from_serial(double serial, bool date1904 = false);

}  // namespace corvane::office
