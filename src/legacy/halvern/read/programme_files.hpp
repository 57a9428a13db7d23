#pragma once
// What the programme readers (reporting rates, weekly surveillance,
// campaigns, TB cohorts) share: the district key their export names carry,
// the search for those files, the element catalogue and the reading of a
// DHIS2 CSV export by column name. Nothing here writes.
//
// District names become file-name parts the way the fetch script and the
// intake write them: every blank becomes "_" ("Ash Vale" -> "Ash_Vale").
// The key is matched literally: a name holding a path separator, "..", a
// wildcard or a character Windows refuses in names finds no file, so no
// name can reach outside the data tree or stand for other districts' files.
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/csv.hpp"
#include "legacy/halvern/read/metadata.hpp"

namespace corvane::legacy::halvern::programme_files {

// A file the reader needs is not there (the element catalogue when a
// reader needs it); callers that treat this as "not yet fetched" catch
// exactly this.
class FileNotFound : public std::runtime_error {
public:
    explicit FileNotFound(const std::filesystem::path& file);
};

// The district's name as the export names carry it: blanks as "_".
std::string district_key(std::string_view district);

// Whether a text may stand as it is inside a file name: not empty, no path
// separator, no wildcard ("*", "?", "[", "]"), no ".." and nothing
// base::safe_file_part would change.
bool literal_name_part(std::string_view text);

// `folder`/`name` when a regular file stands there.
std::optional<std::filesystem::path> file_if_present(const std::filesystem::path& folder, const std::string& name);

// The element catalogue, META()/all_dataelements.json, and the category
// option combinations of META()/meta_bundle.json, as UID -> name (the
// metadata module's readers). FileNotFound when the file is missing;
// base::ValueError when it is malformed.
NameCatalogue element_names();
NameCatalogue combination_names();

// The catalogue's name of a UID, or the UID itself.
std::string name_of(const NameCatalogue& names, const std::string& uid);

// A CSV export read row by row with its cells picked by header name
// (exactly as spelled). Empty lines are skipped. The file must be UTF-8
// (base::ValueError otherwise); a byte-order mark is stepped over.
class CsvExport {
public:
    explicit CsvExport(const std::filesystem::path& file);

    // The index of a header column, or npos when the header lacks it.
    std::size_t column(std::string_view name) const;
    // Reads the next data row; false at the end.
    bool next();
    // The current row's cell at a column index; absent when the header
    // lacks the column (npos) or the row ends before it.
    std::optional<std::string_view> cell(std::size_t index) const;
    // The cell of a column the reader needs: base::ValueError naming the
    // file and the column when the header lacks it; absent when the row
    // ends before it.
    std::optional<std::string_view> required(std::size_t index, std::string_view name) const;

    // The record number of the current row (the header is 1).
    std::size_t line() const { return reader_.record_number(); }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    std::string file_;
    std::string text_;
    base::CsvReader reader_;
    std::vector<std::string> header_;
};

// Reads a whole export as its reader would and refuses it, with the
// reader's base::ValueError, when the reader would: text that is not
// UTF-8, a quoted field never closed, or a header without one of
// `columns` while the file holds a row that is not deleted. The check
// comes before a new export replaces the one the data tree holds.
void check_export(const std::filesystem::path& file, std::initializer_list<std::string_view> columns);

// A cell read as a real: blanks around it allowed, decimal point and
// exponent forms; absent for an empty or missing cell or one that holds no
// number.
std::optional<double> number(std::optional<std::string_view> cell);

// Whether a deleted cell marks the row deleted: exactly "true".
bool is_deleted(std::optional<std::string_view> cell);

}  // namespace corvane::legacy::halvern::programme_files
