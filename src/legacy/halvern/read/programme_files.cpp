/*
 * Turns district names into file-name parts, finds the files the programme readers need and reads
 * CSV exports by column name. A CsvExport takes its header while it is built; the caller then
 * looks up its column indexes once and calls next() before reading the cells of each row. What may
 * be lacking comes back as an absent value, while what a reader cannot do without throws.
 * check_export walks the same class, so its refusals are the ones a reader would meet.
 */
#include "legacy/halvern/read/programme_files.hpp"

#include <algorithm>
#include <system_error>

#include "base/error.hpp"
#include "base/file_names.hpp"
#include "base/files.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/read/apppaths.hpp"

namespace corvane::legacy::halvern::programme_files {

namespace fs = std::filesystem;

FileNotFound::FileNotFound(const fs::path& file)
    : std::runtime_error("No such file or directory: " + base::path_text(file)) {}

std::string district_key(std::string_view district) {
    std::string out(district);
    std::replace(out.begin(), out.end(), ' ', '_');
    return out;
}

bool literal_name_part(std::string_view text) {
    if (text.empty()) return false;
    if (text.find("..") != std::string_view::npos) return false;
    if (text.find_first_of("*?[]") != std::string_view::npos) return false;
    // A name that cleaning would alter is refused, not looked up in its altered form.
    return base::safe_file_part(text) == text;
}

std::optional<fs::path> file_if_present(const fs::path& folder, const std::string& name) {
    const fs::path file = folder / base::path_from(name);
    // With the error code the test does not throw, so a folder that cannot be reached reads as no
    // file.
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) return file;
    return std::nullopt;
}

namespace {

fs::path reference_file(const char* name) {
    const fs::path file = apppaths::META() / name;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) throw FileNotFound(file);
    return file;
}

std::string checked_text(const fs::path& file) {
    std::string text = base::read_file(file);
    if (!base::is_valid_utf8(text)) throw base::ValueError(base::path_text(file.filename()) + ": not UTF-8 text");
    return text;
}

}  // namespace

// The loader takes the folder, but the file is tested first, so that its absence surfaces as
// FileNotFound.
NameCatalogue element_names() { return load_elements(reference_file("all_dataelements.json").parent_path()); }

NameCatalogue combination_names() { return load_combos(reference_file("meta_bundle.json").parent_path()); }

std::string name_of(const NameCatalogue& names, const std::string& uid) {
    auto it = names.find(uid);
    return it == names.end() ? uid : it->second;
}

// The fields are built in the order the class declares them: the text must be loaded and checked
// before the reader is given it, so text_ has to stay declared above reader_.
CsvExport::CsvExport(const fs::path& file)
    : file_(base::path_text(file.filename())), text_(checked_text(file)), reader_(text_, file_) {
    while (reader_.next()) {
        if (reader_.size() == 0) continue;
        // Copied into strings of its own, because the header is still searched after the reader
        // has moved on to other records. A file without a record leaves it empty, and each column
        // lookup then gives npos.
        for (std::string_view field : reader_.fields()) header_.emplace_back(field);
        break;
    }
}

std::size_t CsvExport::column(std::string_view name) const {
    for (std::size_t i = 0; i < header_.size(); ++i)
        if (header_[i] == name) return i;
    return npos;
}

bool CsvExport::next() {
    while (reader_.next())
        if (reader_.size() > 0) return true;
    return false;
}

std::optional<std::string_view> CsvExport::cell(std::size_t index) const {
    if (index == npos || index >= reader_.size()) return std::nullopt;
    return reader_[index];
}

std::optional<std::string_view> CsvExport::required(std::size_t index, std::string_view name) const {
    // Thrown only when a row asks for the cell, so a file with a header and no rows passes
    // whatever its columns.
    if (index == npos) throw base::ValueError(file_ + ": no column '" + std::string(name) + "'");
    return cell(index);
}

void check_export(const fs::path& file, std::initializer_list<std::string_view> columns) {
    CsvExport csv(file);
    const std::size_t deleted = csv.column("deleted");
    // Deleted rows do not count, as readers may skip them before they ask for a column.
    bool counted_row = false;
    // Runs to the end even after a counted row is found, so that a malformed record further down
    // still throws.
    while (csv.next())
        if (!is_deleted(csv.cell(deleted))) counted_row = true;
    if (!counted_row) return;
    for (std::string_view name : columns) csv.required(csv.column(name), name);
}

std::optional<double> number(std::optional<std::string_view> cell) {
    double v = 0;
    if (!cell || !base::parse_double(*cell, v)) return std::nullopt;
    return v;
}

// An absent cell, and so an export without the column, means not deleted; "TRUE" or "1" does too.
bool is_deleted(std::optional<std::string_view> cell) { return cell && *cell == "true"; }

}  // namespace corvane::legacy::halvern::programme_files
