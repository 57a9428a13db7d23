/*
 * Splits CSV text into records and writes records back in the same dialect. The reader makes one
 * forward pass, each call of next() resuming at pos_. A field that can be shown as it stands
 * becomes a view into the text; one with doubled quotes or text after its closing quote is
 * assembled in scratch_. The writer sends each field through append_quoted() to out_, which is
 * either the caller's string or its own buffer, emptied into the stream by flush(). Fields must be
 * followed by end_row(), which writes the line end and resets the count that places the commas.
 */
#include "base/csv.hpp"

#include <cstring>
#include <ostream>
#include <utility>

namespace corvane::base {

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";
constexpr std::size_t FLUSH_AT = 64 * 1024;

// Characters that end an unquoted field.
struct StopTable {
    // Indexed by byte value, hence the casts to unsigned char: a plain char may be negative for
    // bytes from 0x80 up. The double quote is not a stop, so a"b without enclosing quotes stays
    // one field.
    bool stop[256] = {};
    constexpr StopTable() {
        stop[static_cast<unsigned char>(',')] = true;
        stop[static_cast<unsigned char>('\n')] = true;
        stop[static_cast<unsigned char>('\r')] = true;
    }
};
constexpr StopTable STOPS;

inline bool is_stop(char c) { return STOPS.stop[static_cast<unsigned char>(c)]; }

// 1-based line on which `pos` stands, lines ending at LF, CR LF or a lone CR.
std::size_t line_at(std::string_view text, std::size_t pos) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < pos; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
    }
    return line;
}

bool needs_quotes(std::string_view field) {
    for (char c : field) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
    }
    return false;
}

void append_quoted(std::string& out, std::string_view field, Quoting quoting) {
    if (quoting == Quoting::minimal && !needs_quotes(field)) {
        out.append(field);
        return;
    }
    out.push_back('"');
    std::size_t start = 0;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '"') {
            // Copies the run up to and including the quote, then adds the second quote. For a"b
            // the runs are a" and b, giving "a""b" with the enclosing quotes.
            out.append(field.substr(start, i + 1 - start));
            out.push_back('"');
            start = i + 1;
        }
    }
    out.append(field.substr(start));
    out.push_back('"');
}

}  // namespace

// ---------------------------------------------------------------- reader

CsvError::CsvError(std::size_t line)
    : ValueError("a quoted field opened on line " + std::to_string(line) + " is never closed"), line_(line) {}

CsvReader::CsvReader(std::string_view text, std::string source) : text_(text), source_(std::move(source)) {
    while (text_.substr(pos_, BOM.size()) == BOM) pos_ += BOM.size();
}

bool CsvReader::next() {
    // Clearing scratch_ here is what ends the life of the views handed out for the previous
    // record.
    pieces_.clear();
    fields_.clear();
    scratch_.clear();
    const char* d = text_.data();
    const std::size_t n = text_.size();
    std::size_t i = pos_;
    if (i >= n) return false;
    // Counted before the empty-line checks, so empty lines have record numbers too.
    ++record_;

    // An empty line: a record without fields.
    if (d[i] == '\n') {
        pos_ = i + 1;
        return true;
    }
    if (d[i] == '\r') {
        ++i;
        if (i < n && d[i] == '\n') ++i;
        pos_ = i;
        return true;
    }

    for (;;) {
        if (i < n && d[i] == '"') {
            // Quoted field: runs to the closing quote; a doubled quote is
            // one quote. Text after the closing quote up to the separator is
            // kept as it stands.
            const std::size_t opening = i;
            ++i;
            std::size_t seg = i;
            bool copied = false;
            // Fields of one record share scratch_, so each remembers where its own bytes begin.
            std::size_t scratch_start = scratch_.size();
            std::size_t view_off = i, view_len = 0;
            for (;;) {
                const void* hit = (i < n) ? std::memchr(d + i, '"', n - i) : nullptr;
                if (hit == nullptr) {
                    const CsvError error(line_at(text_, opening));
                    if (source_.empty()) throw error;
                    throw CsvError(source_ + ": " + error.what(), error.line());
                }
                const std::size_t q = static_cast<std::size_t>(static_cast<const char*>(hit) - d);
                // In "a""b" the quote at offset 2 is followed by another: a" goes to scratch_ and
                // the scan resumes at offset 4. The quote at 5 then closes the field, and b is
                // appended to make a"b.
                if (q + 1 < n && d[q + 1] == '"') {
                    // Doubled quote: keep one.
                    scratch_.append(d + seg, q + 1 - seg);
                    copied = true;
                    i = q + 2;
                    seg = i;
                    continue;
                }
                if (copied) {
                    scratch_.append(d + seg, q - seg);
                } else {
                    view_off = seg;
                    view_len = q - seg;
                }
                i = q + 1;
                break;
            }
            std::size_t tail = i;
            while (i < n && !is_stop(d[i])) ++i;
            // For "ab"cd the two parts are not adjacent in the text, so ab is first copied to
            // scratch_ and cd appended behind it. When a doubled quote was met, the first part is
            // already there.
            if (i > tail) {
                if (!copied) {
                    scratch_.append(d + view_off, view_len);
                    copied = true;
                }
                scratch_.append(d + tail, i - tail);
            }
            if (copied) {
                // Takes the index before the empty placeholder is added, so the piece points at
                // that placeholder.
                pieces_.push_back({fields_.size(), scratch_start, scratch_.size() - scratch_start});
                fields_.emplace_back();
            } else {
                fields_.emplace_back(d + view_off, view_len);
            }
        } else {
            const std::size_t start = i;
            while (i < n && !is_stop(d[i])) ++i;
            fields_.emplace_back(d + start, i - start);
        }

        if (i >= n) break;
        if (d[i] == ',') {
            ++i;
            continue;  // a comma at the very end gives a last empty field
        }
        // Line end.
        if (d[i] == '\r') {
            ++i;
            if (i < n && d[i] == '\n') ++i;
        } else {
            ++i;
        }
        break;
    }
    pos_ = i;

    // Later appends may reallocate scratch_, so views into it are made only now that the record is
    // complete.
    for (const Piece& p : pieces_) fields_[p.field] = std::string_view(scratch_).substr(p.off, p.len);
    return true;
}

std::vector<std::vector<std::string>> read_csv(std::string_view text) {
    std::vector<std::vector<std::string>> out;
    CsvReader reader(text);
    while (reader.next()) {
        std::vector<std::string>& record = out.emplace_back();
        record.reserve(reader.size());
        // Copies each field, since the next call of next() would invalidate the views.
        for (std::string_view f : reader.fields()) record.emplace_back(f);
    }
    return out;
}

// ---------------------------------------------------------------- writer

std::string quote_field(std::string_view field, Quoting quoting) {
    std::string out;
    append_quoted(out, field, quoting);
    return out;
}

CsvWriter::CsvWriter(std::string& out, Quoting quoting, std::string_view line_end)
    : out_(&out), quoting_(quoting), line_end_(line_end) {}

// out_ points into this very object, so a copied writer would append to the buffer of the one it
// was copied from; the class forbids copying.
CsvWriter::CsvWriter(std::ostream& out, Quoting quoting, std::string_view line_end)
    : out_(&own_), stream_(&out), quoting_(quoting), line_end_(line_end) {
    own_.reserve(FLUSH_AT + 4096);
}

CsvWriter::~CsvWriter() {
    try {
        flush();
    } catch (...) {
        // A stream that throws on write reports it through its own state.
    }
}

CsvWriter& CsvWriter::field(std::string_view text) {
    if (count_ > 0) out_->push_back(',');
    // Counts empty fields too, so a comma follows an empty first field.
    ++count_;
    empty_ = text.empty();
    append_quoted(*out_, text, quoting_);
    return *this;
}

void CsvWriter::end_row() {
    // A record of one empty field is written "" so that it does not read
    // back as an empty line.
    if (count_ == 1 && empty_ && quoting_ == Quoting::minimal) out_->append("\"\"");
    out_->append(line_end_);
    count_ = 0;
    // Checked only at the end of a record, so a record longer than FLUSH_AT is held whole until
    // then.
    if (stream_ != nullptr && own_.size() >= FLUSH_AT) flush();
}

void CsvWriter::row(std::initializer_list<std::string_view> fields) {
    for (std::string_view f : fields) field(f);
    end_row();
}

void CsvWriter::flush() {
    if (stream_ == nullptr || own_.empty()) return;
    stream_->write(own_.data(), static_cast<std::streamsize>(own_.size()));
    own_.clear();
}

}  // namespace corvane::base
