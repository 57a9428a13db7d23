#pragma once
// The fixed DHIS2 facts of the Lowmarch deployment: the server address, the
// region and its districts, the datasets the system reads, the reporting-rate
// metrics, the org-unit levels and the download batch size. Every identifier
// is written once here; everything else takes it from here.
//
// UIDs are 11 letters and digits and are compared exactly (case-sensitive).
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::core::dhis2::reference {

// Base address of the ministry DHIS2 server: scheme and host only, no path,
// no trailing slash. A deployment setting: a build for another server sets
// the compile definition CORVANE_DHIS_HOST (for instance through
// CMAKE_CXX_FLAGS); the shipped default lies under example.org.
extern const std::string DHIS_HOST;
// Root of the Web API: DHIS_HOST followed by "/api".
extern const std::string API;

inline constexpr std::string_view REGION_ID = "BxcwVS7acCS";
inline constexpr std::string_view REGION_NAME = "Lowmarch";

// One district: its plain name (without "District " before it, as the
// store's org-unit rows write it) and its level-3 org-unit UID.
struct District {
    std::string_view name;
    std::string_view uid;
};

// The 21 health districts of the region, in alphabetical order of name.
inline constexpr std::array<District, 21> DISTRICTS{{
    {"Ash Vale", "cat9ag498dy"},
    {"Barrow-Fen", "T5bl5GhcqrG"},
    {"Brindle", "i0qx020vorw"},
    {"Calder Moss", "NIvVaP3Rjdm"},
    {"Cresswold", "SlPUxYu3JvQ"},
    {"Dunor", "vB7KUdDWdM8"},
    {"Elmsworth", "TVWzZRBb0WL"},
    {"Farrowby", "aAUvFMZ44k8"},
    {"Garth-Oriel", "cRvicmQivfn"},
    {"Hollin", "Sqy3Vl6OG0f"},
    {"Kestrel Ford", "LzIe36ygvsG"},
    {"Lanmere", "gEckRGM13UB"},
    {"Mirebank", "EDVvmEgKFGt"},
    {"Nethercombe", "g4t7dmWwKj2"},
    {"Orrin", "v2BSBnmPYyG"},
    {"Pellham", "f1KuTe0EWot"},
    {"Ravensholt", "nG3ZoVsbZZX"},
    {"Sallow-Brook", "vAAWzEqWBcA"},
    {"Thornwick", "yT1K3Za9sRc"},
    {"Upper Wendle", "k4bMtwK5yDU"},
    {"Yarrow", "Ki0dqroZ8bB"},
}};

// One dataset: its key and its UID.
struct Dataset {
    std::string_view key;
    std::string_view uid;
};

inline constexpr std::array<Dataset, 10> DATASETS{{
    {"rma_i", "uMHYwNtFfLy"},
    {"rma_ii", "m6NgYco0pWd"},
    {"rma_iii", "kjcYuq9TbbQ"},
    {"gas_pev", "ID0UyBC3Cs9"},
    {"mape_weekly", "CU76ZDS1fYv"},
    {"mape_confirmation", "RWPCsYjjfkV"},
    {"mape_monthly", "AYShMj4iKcT"},
    {"routine_immunisation", "OjxQo1oQpgL"},
    {"population", "SJQJQSkVjNl"},
    {"rta_ssd", "uNPxXurZuNp"},
}};

// The UID of a dataset key. An unknown key is a programming error: in a
// constant expression it does not compile, at run time it gives "".
constexpr std::string_view dataset_uid(std::string_view key) {
    for (const auto& d : DATASETS)
        if (d.key == key) return d.uid;
    return {};
}

// The three monthly activity report (RMA) forms.
inline constexpr std::array<std::string_view, 3> RMA_DATASETS{
    dataset_uid("rma_i"), dataset_uid("rma_ii"), dataset_uid("rma_iii")};
// The immunisation management dataset.
inline constexpr std::array<std::string_view, 1> GAS_DATASETS{dataset_uid("gas_pev")};
// The weekly MAPE surveillance forms, also the datasets of the weekly rates.
inline constexpr std::array<std::string_view, 2> WEEKLY_DATASETS{
    dataset_uid("mape_weekly"), dataset_uid("mape_confirmation")};
// The datasets of the monthly reporting rates: RMA_DATASETS then GAS_DATASETS.
inline constexpr std::array<std::string_view, 4> RATE_DATASETS{
    RMA_DATASETS[0], RMA_DATASETS[1], RMA_DATASETS[2], GAS_DATASETS[0]};

// The DHIS2 reporting-rate metrics.
inline constexpr std::array<std::string_view, 5> RATE_METRICS{
    "REPORTING_RATE", "REPORTING_RATE_ON_TIME", "ACTUAL_REPORTS",
    "ACTUAL_REPORTS_ON_TIME", "EXPECTED_REPORTS"};

inline constexpr int LEVEL_REGION = 2;
inline constexpr int LEVEL_DISTRICT = 3;
inline constexpr int LEVEL_HEALTH_AREA = 4;
inline constexpr int LEVEL_FACILITY = 5;

// Districts per download batch of a generated fetch.
inline constexpr int FETCH_BATCH_SIZE = 5;

// The scope word that stands for the whole region (not a district key).
inline constexpr std::string_view REGION_SCOPE = "REGION";

// The matching key of a district name: case-folded (full Unicode folding),
// every blank and every hyphen-minus removed. Input is not trimmed here.
std::string matching_key(std::string_view name);

// The DISTRICTS key that a name as a person types it designates (trimmed,
// case-folded, blanks and hyphens ignored), or none. A missing value
// matches no district.
std::optional<std::string> district_name(std::optional<std::string_view> name);

// The UID of the district that district_name finds, or none.
std::optional<std::string> district_id(std::optional<std::string_view> name);

// A scope as the store, the file names and the documents write it: "REGION"
// (any case, blanks around), a DISTRICTS key, or the trimmed input.
std::string scope_name(std::optional<std::string_view> scope);

// All DISTRICTS keys in code-point order (a new list).
std::vector<std::string> district_names();

// The district name of a level-3 UID (exact comparison), or none.
std::optional<std::string> district_of_uid(std::string_view uid);

}  // namespace corvane::core::dhis2::reference
