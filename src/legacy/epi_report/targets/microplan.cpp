// The microplan workbook source: the district and health-area sheets of the
// shipped 2026 microplan, value columns found by their header texts, cells
// read as the values stored in the file (a formula's cached result).
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/reference.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/targets/targets.hpp"

namespace corvane::legacy::epi_report::targets {

namespace fs = std::filesystem;
using office::XlsxCell;

namespace {

constexpr std::string_view DISTRICT_SHEET = "HD TARGETS";
constexpr std::string_view AREA_SHEET = "HA TARGETS";
constexpr std::size_t DISTRICT_COLUMN = 1;  // B
constexpr std::size_t AREA_COLUMN = 2;      // C

std::optional<std::string_view> field_of_header(std::string_view header) {
    for (const auto& [text, field] : MICROPLAN_FIELDS)
        if (text == header) return field;
    return std::nullopt;
}

// A name cell's text: an empty cell, an empty text, a zero or a false truth
// value give "" (a sheet's blank names come in all of these).
std::string name_text(const std::vector<XlsxCell>& row, std::size_t column) {
    if (column >= row.size()) return {};
    const XlsxCell& cell = row[column];
    if (cell.is_number() && *cell.as_number() == 0) return {};
    if (cell.is_boolean() && !cell.as_boolean()) return {};
    return cell.text_form();
}

fs::path workbook_path() {
    const fs::path here = epi_config::folders().HERE;
    const fs::path name = base::path_from(microplan_file_name());
    std::error_code ec;
    if (fs::exists(here / name, ec)) return here / name;
    return here / "references" / name;
}

}  // namespace

SheetRows read_sheet(const office::XlsxReadSheet& sheet) {
    std::vector<std::vector<XlsxCell>> rows = sheet.rows();
    if (rows.empty()) throw base::ValueError("sheet " + base::quote_text(sheet.name()) + " has no rows");
    SheetRows out;
    out.header.reserve(rows.front().size());
    for (const XlsxCell& cell : rows.front()) out.header.push_back(base::to_lower(base::strip(cell.text_form())));
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        const bool stored = std::any_of(row.begin(), row.end(), [](const XlsxCell& c) { return !c.empty(); });
        if (stored) out.rows.push_back(std::move(rows[r]));
    }
    return out;
}

Values fields_from(const std::vector<std::string>& header, const std::vector<XlsxCell>& row) {
    Values out;
    const std::size_t n = std::min(header.size(), row.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto field = field_of_header(header[i]);
        if (!field) continue;
        if (const auto v = number(row[i])) out.set(std::string(*field), *v);
    }
    return out;
}

namespace {

// The workbook's names of a district, best first: the name its org unit
// bore in the reference the microplan was drawn under, then the scope as
// given. A district renamed in DHIS2 since keeps its targets, and two that
// swapped names are still told apart by their UIDs.
std::vector<std::string> workbook_names_of(std::string_view scope) {
    std::vector<std::string> out;
    try {
        const epi_config::UidMap tree = epi_config::districts();
        if (const std::string* uid = tree.find(scope))
            if (auto drawn = core::dhis2::reference::district_of_uid(*uid)) out.push_back(base::casefold(*drawn));
    } catch (const std::system_error&) {
    } catch (const base::ValueError&) {
        // No tree to read: the scope's own name alone.
    }
    out.push_back(base::casefold(scope));
    return out;
}

}  // namespace

Targets load_microplan(std::string_view scope, std::string_view year) {
    const office::XlsxReader book(workbook_path());
    Targets result{.source = std::string(MICROPLAN), .year = std::string(year)};

    const SheetRows district_rows = read_sheet(book.sheet(DISTRICT_SHEET));
    for (const auto& row : district_rows.rows) {
        std::string name = detail::district_name(name_text(row, DISTRICT_COLUMN));
        if (name.empty()) continue;
        // A repeated district: the later row's values, in the first one's place.
        result.districts.set(std::move(name), fields_from(district_rows.header, row));
    }

    const bool region = detail::is_region(scope);
    std::string wanted = base::casefold(scope);
    if (region) {
        for (const auto& [name, values] : result.districts)
            for (const auto& [field, v] : values) detail::add(result.scope, field, v);
    } else {
        const Values* chosen = nullptr;
        for (const std::string& candidate : workbook_names_of(scope)) {
            for (const auto& [name, values] : result.districts)
                if (base::casefold(name) == candidate) {
                    chosen = &values;
                    break;
                }
            if (chosen) {
                wanted = candidate;
                break;
            }
        }
        if (!chosen) throw base::ValueError("No microplan targets for " + base::quote_text(scope));
        result.scope = *chosen;
    }

    const SheetRows area_rows = read_sheet(book.sheet(AREA_SHEET));
    for (const auto& row : area_rows.rows) {
        std::string district = detail::district_name(name_text(row, DISTRICT_COLUMN));
        std::string area = detail::area_name(name_text(row, AREA_COLUMN));
        if (area.empty()) continue;
        if (!region && base::casefold(district) != wanted) continue;
        // A later row of the same area of the district replaces the earlier
        // one whole; an area of the same name in another district is its own.
        Values values = fields_from(area_rows.header, row);
        Area& entry = result.add_area(area, district);
        entry = Area{std::move(values), std::move(area), std::move(district)};
    }

    std::set<std::string> workbook_keys;
    for (const auto& [key, entry] : result.areas) workbook_keys.insert(key);
    record_join_failures(result, scope, workbook_keys);
    return result;
}

}  // namespace corvane::legacy::epi_report::targets
