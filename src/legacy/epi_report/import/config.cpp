/*
 * Answers the import's questions about folders, districts and element names by asking epi_config
 * on every call, holding no state of its own.
 */
#include "legacy/epi_report/import/config.hpp"

#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/import/ingest.hpp"

namespace corvane::legacy::epi_report::ingest_epi {

namespace detail {

std::filesystem::path metadata_folder() { return epi_config::folders().METADATA; }
std::filesystem::path parsed_folder() { return epi_config::folders().PARSED; }
std::filesystem::path raw_folder() { return epi_config::folders().RAW; }
void ensure_dirs() { epi_config::ensure_dirs(); }

std::vector<std::string> district_names() {
    std::vector<std::string> out;
    // The uid is dropped and nothing is sorted here: import_paths sorts its own copy before it
    // lists the missing districts.
    for (const auto& [name, uid] : epi_config::districts()) out.push_back(name);
    return out;
}

}  // namespace detail

bool is_readable(std::string_view element_name) {
    // One classifier that recognises the name is enough; those after it are then not asked.
    return epi_config::indicator_for(element_name) || epi_config::activity_for(element_name) ||
           epi_config::defaulter_for(element_name) || epi_config::cold_chain_for(element_name) ||
           epi_config::aefi_for(element_name) || epi_config::stock_for(element_name);
}

}  // namespace corvane::legacy::epi_report::ingest_epi
