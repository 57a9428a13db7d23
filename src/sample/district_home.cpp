// The district tool's data tree of a sample home, laid out from the home's
// fetch files as the intake lays it out (core::dhis2::district_tree), with
// the population files the tree kept from earlier fetches in place of the
// inbox's own, the weekly surveillance month exports, and the months the
// tree kept from before the fetch range.
#include <algorithm>

#include "base/files.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/district_tree.hpp"
#include "core/dhis2/fetch_all.hpp"
#include "core/dhis2/reference.hpp"
#include "sample/draws.hpp"
#include "sample/exports.hpp"

namespace corvane::sample {

namespace fs = std::filesystem;
namespace ref = corvane::core::dhis2::reference;

std::vector<std::string> write_district_home(const Options& options, const fs::path& inbox, const Summary& written,
                                             const fs::path& district_home) {
    // Every fetch file the district tool takes, and the rates export whose
    // district rows become its rates file, in writing order: whatever the
    // generator writes (campaign and TB exports included) lands where the
    // intake would put it.
    std::vector<fs::path> files, rates;
    for (const std::string& name : written.files) {
        if (base::to_lower(name).ends_with(".csv") == false) continue;
        (name.starts_with("CORVANE_rates_") ? rates : files).push_back(inbox / base::path_from(name));
    }
    const auto name = ref::district_name(options.scope);
    const bool region = ref::scope_name(options.scope) == "REGION" || !name;
    const std::string key = region ? std::string("REGION") : core::dhis2::fetch_all::legacy_key(*name);
    const std::string label = period_code(options.first_month, options.last_month) + "_" + key;
    std::vector<std::string> placed = core::dhis2::district_tree::place(files, rates, label, district_home);
    for (std::string& population : write_district_population(district_home))
        if (std::find(placed.begin(), placed.end(), population) == placed.end()) placed.push_back(std::move(population));
    std::vector<int> districts;
    if (region) {
        for (std::size_t i = 0; i < ref::DISTRICTS.size(); ++i) districts.push_back(static_cast<int>(i));
    } else {
        districts.push_back(district_index(*name));
    }
    // One file a district and month of [first, last], in the month's folder.
    const auto write_months = [&](std::string_view prefix, int first, int last, auto&& text_of) {
        for (int month = first; month <= last; month = next_month(month)) {
            const fs::path dir = district_home / std::to_string(month);
            fs::create_directories(dir);
            for (int d : districts) {
                const std::string file =
                    std::string(prefix) + std::to_string(month) + "_" +
                    core::dhis2::fetch_all::legacy_key(ref::DISTRICTS[static_cast<std::size_t>(d)].name) + ".csv";
                base::write_file_atomic(dir / file, text_of(d, month));
                placed.push_back(file);
            }
        }
    };
    // The weekly surveillance forms of each month of the fetch range, as the
    // tree's own month exports (the intake's fetch files do not carry them).
    if (options.weekly)
        write_months("LMWK_", options.first_month, options.last_month,
                     [&](int d, int month) { return weekly_month_export(d, month, options.seed); });
    // The months before the fetch range, one district-month at a time.
    write_months("LM_", HISTORY_FIRST_MONTH, HISTORY_LAST_MONTH,
                 [&](int d, int month) { return history_export(d, month, options.seed); });
    return placed;
}

}  // namespace corvane::sample
