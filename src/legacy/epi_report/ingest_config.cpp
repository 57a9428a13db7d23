/*
 * Hands the import its folders and the region's district names, taken from the configuration and
 * the reference table at each call, with nothing kept here between calls.
 */
#include "legacy/epi_report/ingest_config.hpp"

#include "core/dhis2/reference.hpp"
#include "legacy/epi_report/epi_config.hpp"
#include "legacy/epi_report/ingest_epi.hpp"

namespace corvane::legacy::epi_report::ingest_epi {

namespace detail {

std::filesystem::path metadata_folder() { return epi_config::folders().METADATA; }
std::filesystem::path parsed_folder() { return epi_config::folders().PARSED; }
std::filesystem::path raw_folder() { return epi_config::folders().RAW; }
void ensure_dirs() { epi_config::ensure_dirs(); }

// In the table's own order; import_paths sorts its copy, then reports as missing each name that no
// incoming value row's district matches byte for byte.
std::vector<std::string> district_names() {
    std::vector<std::string> out;
    for (const auto& d : core::dhis2::reference::DISTRICTS) out.emplace_back(d.name);
    return out;
}

}  // namespace detail

// Only the empty name fails: a single space passes.
bool is_readable(std::string_view element_name) { return !element_name.empty(); }

}  // namespace corvane::legacy::epi_report::ingest_epi
