#pragma once
// What the bundle import takes from the EPI configuration: its folders, the
// region's districts and the classifiers behind the keep rule.
#include <filesystem>
#include <string>
#include <vector>

namespace corvane::legacy::epi_report::ingest_epi::detail {

std::filesystem::path metadata_folder();
std::filesystem::path parsed_folder();
std::filesystem::path raw_folder();
// Creates the EPI folders.
void ensure_dirs();
// The region's district names, in the tree's order.
std::vector<std::string> district_names();

}  // namespace corvane::legacy::epi_report::ingest_epi::detail
