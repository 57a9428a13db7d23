#pragma once
// The immunisation (EPI) report's configuration: its DHIS2 identifiers, its
// folders, the look-ups on the shipped org-unit tree, the list of facilities
// confirmed not to vaccinate, and the classifiers that read an element name
// and a category name as an antigen dose, an activity, a defaulter count, a
// cold-chain reading, an adverse event or a stock movement.
//
// Folders are one object, read as a copy at the moment of use: the desktop
// program moves the parsed cache, the raw copies, the list and the reports
// into its own homes before an import or a build, and every later reader
// sees the change.
//
//   epi_config::redirect_parsed(epi_home / "data" / "parsed");
//   const auto cache = epi_config::folders().PARSED / "epi_values.json";
//
// Identifiers are the core reference's (the EPI reads seven datasets of it).
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ordered_map.hpp"
#include "core/dhis2/reference.hpp"

namespace corvane::legacy::epi_report::epi_config {

// ---------------------------------------------------------------------------
// Identifiers

using core::dhis2::reference::Dataset;

// The datasets the EPI report fetches and reads, in this order.
inline constexpr std::array<Dataset, 7> DATASETS{{
    {"rma_i", core::dhis2::reference::dataset_uid("rma_i")},
    {"rma_ii", core::dhis2::reference::dataset_uid("rma_ii")},
    {"rma_iii", core::dhis2::reference::dataset_uid("rma_iii")},
    {"gas_pev", core::dhis2::reference::dataset_uid("gas_pev")},
    {"mape_weekly", core::dhis2::reference::dataset_uid("mape_weekly")},
    {"mape_confirmation", core::dhis2::reference::dataset_uid("mape_confirmation")},
    {"population", core::dhis2::reference::dataset_uid("population")},
}};

// The UID of one of DATASETS' keys ("" for another key).
constexpr std::string_view dataset_uid(std::string_view key) {
    for (const auto& d : DATASETS)
        if (d.key == key) return d.uid;
    return {};
}

using core::dhis2::reference::GAS_DATASETS;
using core::dhis2::reference::RATE_DATASETS;
using core::dhis2::reference::RATE_METRICS;
using core::dhis2::reference::RMA_DATASETS;
using core::dhis2::reference::WEEKLY_DATASETS;

using core::dhis2::reference::DHIS_HOST;
using core::dhis2::reference::REGION_ID;
using core::dhis2::reference::REGION_NAME;

// ---------------------------------------------------------------------------
// Folders

// Where the read-only resources lie and where the EPI report writes.
struct Folders {
    std::filesystem::path HERE;           // the resource root: orgunits_2026.json, references/
    std::filesystem::path METADATA;       // the org-unit tree, catalogues, populations, the list's seed
    std::filesystem::path ASSETS;         // kolvara_logo.png
    std::filesystem::path DATA_HOME;      // data/ of the EPI data root
    std::filesystem::path RAW;            // raw copies of imported files
    std::filesystem::path PARSED;         // the parsed cache epi_values.json
    std::filesystem::path FETCH_SCRIPTS;  // the older EPI fetch pages
    std::filesystem::path REPORTS;        // written documents
    std::filesystem::path FIGURES;        // chart images, one folder per scope and period
    std::filesystem::path NON_VACCINATING_FILE;  // the unit's list
    std::filesystem::path NON_VACCINATING_SEED;  // the shipped first copy of it

    bool operator==(const Folders&) const = default;
};

// The values the configuration loads with, for a resource root and an EPI
// data root: HERE the resource root, METADATA and ASSETS inside it; data/
// with raw/, parsed/, fetch_scripts/ and non_vaccinating.json, and reports/
// with figures/, inside the data root. Pure path arithmetic.
Folders folders_for(const std::filesystem::path& resource_root, const std::filesystem::path& data_root);

// The values in force (a copy; apppaths' roots until something replaces them).
Folders folders();
// Replaces every value at once (a caller that restores an earlier state).
void set_folders(const Folders& values);
// RAW becomes `folder` (the intake's raw copies); nothing is created.
void set_raw(const std::filesystem::path& folder);
// NON_VACCINATING_FILE becomes `file` (the desktop build's list); nothing
// is created.
void set_non_vaccinating_file(const std::filesystem::path& file);

// Creates DATA_HOME, RAW, PARSED, FETCH_SCRIPTS, REPORTS and FIGURES (with
// missing parents), in this order, at their current values; then, when no
// file stands at NON_VACCINATING_FILE and the seed exists, copies the seed's
// text there. A folder that cannot be made throws
// std::filesystem::filesystem_error (the later ones are not attempted); the
// copy's file-system errors are ignored (no list file then), a seed that is
// not UTF-8 throws base::ValueError. An existing list is never overwritten.
void ensure_dirs();
// PARSED becomes `folder` (relative to the working folder when relative),
// then the folder is created with its parents. The value is set first, even
// when the creation fails.
void redirect_parsed(const std::filesystem::path& folder);
// REPORTS becomes `folder` and FIGURES its figures/, then ensure_dirs().
void redirect_reports(const std::filesystem::path& folder);

}  // namespace corvane::legacy::epi_report::epi_config
