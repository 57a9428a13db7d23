#pragma once
// CSV reading and writing.
//
// Dialect (the one DHIS2 exports and spreadsheet programs write): fields are
// separated by commas; a field may be enclosed in double quotes and may then
// hold commas, double quotes (written twice) and line breaks; a double quote
// inside an unquoted field is an ordinary character; text after a closing
// quote and before the next separator is kept as it stands ("ab"cd gives
// abcd). Records end at LF, at a CR LF pair or at a lone CR (outside
// quotes); line breaks inside quotes are kept exactly as written. Blanks
// around a field are part of the field. An empty line is a record with no
// fields. A final record needs no line break after it. A quoted field that
// is never closed is refused: next() throws CsvError naming the line where
// its quote opens. Such a text was cut short (a record split at a line break
// inside its quotes, a file ended early), and reading on would take the rest
// of the text for one field. Nothing else in the text makes the reader fail.
//
// Byte-order marks (U+FEFF, EF BB BF) at the very start of the text are
// skipped, however many there are.
//
// CsvReader walks the records of a text one at a time, handing each out as a
// span of string_views. The views point into the text itself, or, for a
// field that needed unquoting, into a scratch buffer the reader reuses; they
// stay valid until the next call of next(). After the first few records the
// reader allocates nothing more (its buffers only grow to the longest
// record), so it suits imports of millions of records.
//
// CsvWriter writes records in the same dialect: a field is quoted when it
// holds a comma, a double quote, a CR or an LF (Quoting::minimal, the
// default) or always (Quoting::all); records end with the given line end
// ("\r\n" by default). It appends to a string, or buffers and flushes to an
// output stream.
#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace corvane::base {

// A quoted field that never closes: the text ends inside its quotes.
class CsvError : public ValueError {
public:
    // "a quoted field opened on line N is never closed"
    explicit CsvError(std::size_t line);
    // The same error told with more context around it.
    CsvError(const std::string& message, std::size_t line) : ValueError(message), line_(line) {}
    // 1-based line of the text (lines end at LF, CR LF or a lone CR) on
    // which the field's opening quote stands.
    std::size_t line() const { return line_; }

private:
    std::size_t line_;
};

class CsvReader {
public:
    // `text` must outlive the reader. `source`, when given, names the text
    // in front of the reader's error messages.
    explicit CsvReader(std::string_view text, std::string source = {});

    // Reads the next record. Returns false at the end of the text, when
    // fields() is then empty. Throws CsvError at a quoted field that is
    // never closed.
    bool next();

    // The fields of the record last read (empty for an empty line).
    std::span<const std::string_view> fields() const { return fields_; }
    std::size_t size() const { return fields_.size(); }
    std::string_view operator[](std::size_t i) const { return fields_[i]; }

    // 1-based number of the record last read (0 before the first).
    std::size_t record_number() const { return record_; }

private:
    // A field whose bytes lie in scratch_ (it needed unquoting): its view
    // is made once the record is complete, scratch_ then no longer moving.
    struct Piece {
        std::size_t field;
        std::size_t off;
        std::size_t len;
    };

    std::string_view text_;
    std::string source_;
    std::size_t pos_ = 0;
    std::size_t record_ = 0;
    std::string scratch_;
    std::vector<Piece> pieces_;
    std::vector<std::string_view> fields_;
};

// Every record of a text as owned strings (for small texts and tests).
std::vector<std::vector<std::string>> read_csv(std::string_view text);

enum class Quoting { minimal, all };

// The text of one field as the writer writes it.
std::string quote_field(std::string_view field, Quoting quoting = Quoting::minimal);

class CsvWriter {
public:
    // Appends to `out`.
    explicit CsvWriter(std::string& out, Quoting quoting = Quoting::minimal, std::string_view line_end = "\r\n");
    // Buffers and writes to `out` whenever the buffer passes 64 KiB, on
    // flush() and when the writer goes away.
    explicit CsvWriter(std::ostream& out, Quoting quoting = Quoting::minimal, std::string_view line_end = "\r\n");
    ~CsvWriter();
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    // Adds one field to the record being written.
    CsvWriter& field(std::string_view text);
    // Ends the record being written (a record with no field is an empty
    // line).
    void end_row();
    // One whole record.
    void row(std::initializer_list<std::string_view> fields);
    template <class Range>
    void row(const Range& fields) {
        for (const auto& f : fields) field(std::string_view(f));
        end_row();
    }
    // Writes what is buffered to the stream (nothing to do for a string).
    void flush();

private:
    std::string own_;
    std::string* out_;
    std::ostream* stream_ = nullptr;
    Quoting quoting_;
    std::string line_end_;
    std::size_t count_ = 0;  // fields of the record being written
    bool empty_ = false;     // its last field was empty
};

}  // namespace corvane::base
