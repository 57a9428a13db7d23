/*
 * Builds the inputs of the importer tests: export texts held in strings, files on disk and whole
 * program folders. The catalogue switches decide which metadata and definitions later imports see,
 * and that choice holds for the process until the other switch is called. The CSV and JSON
 * builders only join strings, so a test can put odd bytes around or inside their result before
 * write() stores it.
 */
#include "fixtures.hpp"

#include <fstream>

#include "core/dhis2/metadata.hpp"
#include "core/indicators/registry.hpp"
#include "core/paths.hpp"
#include "support/support.hpp"

namespace corvane::testing::store {

namespace fs = std::filesystem;

namespace {
// This folder of the source tree, found from this file's own path so that
// the fixtures do not depend on the test environment.
fs::path here() { return fs::path(__FILE__).parent_path(); }
}  // namespace

fs::path data_dir() { return here() / "data"; }

// The registry is reset after its folder is changed, so that nothing read from the former folder
// outlives the switch.
void use_fixture_catalogue() {
    core::dhis2::metadata::detail::set_metadata_dir(data_dir() / "metadata");
    core::indicators::registry::set_definitions(data_dir() / "definitions");
    core::indicators::registry::reset();
}

// The metadata folder goes back by clearing the override, while the definitions folder has to be
// named outright.
void use_shipped_catalogue() {
    core::dhis2::metadata::detail::set_metadata_dir(std::nullopt);
    core::indicators::registry::set_definitions(core::paths::res("core", "indicators", "definitions"));
    core::indicators::registry::reset();
}

std::string values_csv(const std::vector<Value>& values) {
    std::string out =
        "\"dataelement\",\"period\",\"orgunit\",\"categoryoptioncombo\",\"attributeoptioncombo\",\"value\","
        "\"storedby\",\"lastupdated\",\"comment\",\"followup\",\"deleted\"\r\n";
    for (const Value& v : values) {
        // Cells are joined as given, without doubling quotes, and the comment cell is left empty
        // whatever v.comment holds.
        out += "\"" + v.element + "\",\"" + v.period + "\",\"" + v.orgunit + "\",\"" + v.combo +
               "\",\"HllvX50cXC0\",\"" + v.value + "\",\"admin\",\"2026-02-03T10:00:00.000\",\"\",\"false\",\"" +
               v.deleted + "\"\r\n";
    }
    return out;
}

std::string plain_values_csv(const std::vector<Value>& values) {
    std::string out =
        "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value,storedby,lastupdated,comment,"
        "followup,deleted";
    for (const Value& v : values) {
        // The line end comes before each row, which leaves none after the last. The comment goes
        // in verbatim, so a test can pass a quoted cell or one whose quote never closes.
        out += "\n" + v.element + "," + v.period + "," + v.orgunit + "," + v.combo + ",HllvX50cXC0," + v.value +
               ",admin,2026-02-03T10:00:00.000," + v.comment + ",false," + v.deleted;
    }
    return out;
}

std::string rates_csv(const std::vector<Rate>& rates) {
    std::string out = "dx,pe,ou,value\r\n";
    for (const Rate& r : rates) out += r.dx + "," + r.period + "," + r.orgunit + "," + r.value + "\r\n";
    return out;
}

fs::path write(const fs::path& file, const std::string& bytes) {
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    // Binary mode keeps CR LF and LF as given on every platform.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    return file;
}

std::string probe_json(int elements) {
    std::string items;
    for (int i = 0; i < elements; ++i) {
        if (i > 0) items += ",";
        items += "{\"id\":\"el" + std::to_string(i) + "\",\"zeroIsSignificant\":false}";
    }
    return "{\"corvane_reference\":\"rh\",\"dataElements\":[" + items +
           "],\"orgUnits\":[{\"id\":\"fcDunorAlp1\",\"organisationUnitGroups\":[]}]}";
}

// The copies do not overwrite, so a file already present under the folder makes them throw: pass a
// fresh folder. The parent folders are made first because fs::copy creates only the last level of
// its target.
fs::path program_folder(const fs::path& where, const std::vector<std::string>& names, bool with_schema) {
    fs::create_directories(where / "corvane" / "core" / "store");
    fs::create_directories(where / "corvane" / "core" / "indicators");
    for (const std::string& name : names)
        place_program(bin_dir() / program_file_name(name), where / program_file_name(name));
    if (with_schema) {
        fs::copy_file(here() / ".." / ".." / ".." / "src" / "core" / "store" / "schema.sql",
                      where / "corvane" / "core" / "store" / "schema.sql");
    }
    fs::copy(data_dir() / "metadata", where / "corvane" / "metadata");
    fs::copy(data_dir() / "definitions", where / "corvane" / "core" / "indicators" / "definitions");
    return where;
}

}  // namespace corvane::testing::store
