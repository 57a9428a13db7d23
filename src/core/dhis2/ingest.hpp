#pragma once
// Reading fetched DHIS2 exports into store rows.
//
// Three shapes of file arrive from a fetch:
//   - a dataValueSets CSV export (the data): data_value rows;
//   - an analytics reporting-rate extract, told by a `dx` column in its
//     header: reporting_rate rows;
//   - a fetch bundle: one text carrying several such CSVs one after the
//     other, each behind a section head "#### FILE: <name>", usually after a
//     bundle line "#### LM-EPI-BUNDLE ...".
// parse_file() is the one entry the importer calls per file; the text-level
// readers below are what it is built of.
//
// Rules every reader keeps: an empty cell is missing, never zero (an explicit
// 0 stays 0); a row without element, org unit or period, without a numeric
// value, marked deleted or of an element outside the keep set gives no row;
// a key met twice keeps its first value, and a later different value is
// reported as a clash. Content never makes a reader fail but in two ways,
// each a base::ValueError: an HTML page saved in place of an export is
// refused, and so is a text that ends inside a quoted field (the CSV
// reader's base::CsvError: the file was cut short, and its rows are not to
// be trusted). A file that cannot be read lets the system's error
// (std::system_error) through.
//
// The row types are those of core/dhis2/rows.hpp.
//
// Speed: the data-value reader goes over the text once with the streaming
// CSV reader, resolves its columns from the header once, keeps the key map
// as an open-addressing table over one byte arena (no allocation per row
// beyond the row itself) and tests the keep set through a hash set.
// for_each_value() hands the rows to a callback as they are read instead of
// building the list, for an importer that writes while it reads; its rows,
// clashes and kind are exactly those of parse_file().
//
// Nothing here keeps state between calls; every function may run on any
// thread.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/ordered_map.hpp"
#include "core/dhis2/rows.hpp"

namespace corvane::core::dhis2::ingest {

// The bundle line and the section head of a fetch bundle.
inline constexpr std::string_view BUNDLE_MARKER = "#### LM-EPI-BUNDLE";
inline constexpr std::string_view FILE_MARKER = "#### FILE: ";

// Element ids whose data values are kept; no set keeps every element.
using KeepSet = std::set<std::string>;

// One CSV record keyed by its header: lower-cased, trimmed header names to
// trimmed cell texts. A key is absent when the record had fewer cells.
using HeaderRow = std::map<std::string, std::string, std::less<>>;

// ------------------------------------------------------- text readers

// The header-keyed rows of a CSV text, in file order. Leading byte-order
// marks are dropped; the first record is the header (each cell trimmed,
// stripped of leading and trailing double quotes, lower-cased); records with
// no fields or only empty fields are skipped; a record longer than the
// header loses its surplus cells; of two header cells with one name the
// later column is kept.
std::vector<HeaderRow> rows(std::string_view text);

// A cell as a number, or none: none in gives none; blanks at both ends and
// every double quote are removed; the empty text is none (missing, not
// zero); otherwise the text must be a decimal number in ordinary notation
// (sign, digits, point, exponent; inf and nan are read too). A decimal
// comma, a thousands separator or a word gives none.
std::optional<double> number(std::optional<std::string_view> value);

// True when the first line of the text (byte-order marks skipped) names a
// `dx` column; quotes are not honoured on that line.
bool looks_like_rates(std::string_view text);

// --------------------------------------------------------- row parsers

// A dataValueSets export's rows and the clashes among them.
struct DataValues {
    std::vector<DataValueRow> rows;  // file order, one per distinct key
    std::vector<Clash> clashes;      // file order
};

// The data_value rows of a dataValueSets CSV text; clashes dropped.
std::vector<DataValueRow> parse_data_values(std::string_view text, const std::optional<KeepSet>& keep = std::nullopt);
// The rows and the clashes.
DataValues parse_data_values_checked(std::string_view text, const std::optional<KeepSet>& keep = std::nullopt);

// The reporting_rate rows of an analytics rate extract, repeats included.
std::vector<RateRow> parse_rates(std::string_view text);

// The distinct months (YYYYMM) of the rows, ascending; rows without a month
// add none.
std::vector<std::string> months_covered(std::span<const DataValueRow> rows);

// ------------------------------------------------------------- files

// What one file gave. kind is "data_value", "reporting_rate" or "bundle";
// the file's rows are `values` followed by `rates` (a data_value result has
// no rates, a reporting_rate result no values and no clashes).
struct ParseResult {
    std::string kind;
    std::vector<DataValueRow> values;
    std::vector<RateRow> rates;
    std::vector<Clash> clashes;
};

// The message of the refusal of an HTML page saved in place of an export,
// for the file name given (last path component, with its extension).
std::string html_refusal(std::string_view file_name);

// The message of the refusal of a file whose text ends inside a quoted
// field (a record cut at a line break its quotes held), naming the line of
// the opening quote, and in a bundle the part it stands in (its lines
// counted from the part's first).
std::string cut_refusal(std::string_view file_name, std::size_t line, std::string_view part = {});

// Reads one fetched file whole (UTF-8, one leading byte-order mark dropped,
// bad bytes read as U+FFFD, CR LF and lone CR turned into LF) and parses it:
//   - text beginning with "<" after blanks: base::ValueError(html_refusal);
//   - a quoted field that never closes: base::ValueError(cut_refusal), the
//     rows handed over before it to be taken back by the caller;
//   - a bundle (BUNDLE_MARKER anywhere, or FILE_MARKER at the very start):
//     each section as rates or data values; "reporting_rate" when it gave
//     rates and no data values, else "bundle";
//   - a rate extract: "reporting_rate";
//   - anything else: "data_value".
// A file that cannot be read throws std::system_error.
ParseResult parse_file(const std::filesystem::path& path, const std::optional<KeepSet>& keep = std::nullopt);

// The sections of a bundle text: section name to its body (the body's lines
// joined with LF), in the order each name first occurs; a later section of
// the same name replaces the body in place. Bundle lines, lines before the
// first section head, sections with an empty name and sections without
// lines are dropped.
base::OrderedMap<std::string> split_bundle(std::string_view text);

// ---------------------------------------------------- streaming form

// Receivers of the rows of a file as they are read. A row handed over is
// valid only during the call (the reader reuses it). Either may be empty.
struct RowSink {
    std::function<void(const DataValueRow&)> value;
    std::function<void(const RateRow&)> rate;
};

// What a streamed file gave besides its rows.
struct StreamResult {
    std::string kind;             // as ParseResult::kind
    std::size_t values = 0;       // data_value rows handed over
    std::size_t rates = 0;        // reporting_rate rows handed over
    std::vector<Clash> clashes;
};

// parse_file() without building the lists: the same checks and refusals,
// the rows handed to `sink` in file order (in a bundle, section by section,
// so a bundle's rates may come before some of its data values).
StreamResult for_each_value(const std::filesystem::path& path, const std::optional<KeepSet>& keep,
                            const RowSink& sink);

// The text of a file as parse_file() reads it (decoded, one byte-order mark
// dropped, line ends made LF).
std::string read_export_text(const std::filesystem::path& path);

namespace detail {
// The text of the first of `names` that the row holds with a non-empty
// cell, else the empty text.
std::string column(const HeaderRow& row, std::initializer_list<std::string_view> names);
}  // namespace detail

}  // namespace corvane::core::dhis2::ingest
