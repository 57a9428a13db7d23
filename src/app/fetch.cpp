// The window's entry points to the fetch cycle: the bookmark pages, the
// imports, and the shortest period a fetch accepts for a set of months.
#include <algorithm>
#include <set>
#include <string>

#include "app/actions.hpp"
#include "app/inbox.hpp"
#include "core/dhis2/fetch.hpp"
#include "core/dhis2/reference.hpp"
#include "core/dhis2/reference_probe.hpp"
#include "core/periods.hpp"
#include "products/fetch_reads.hpp"

namespace corvane::app::actions {

namespace periods = core::periods;

std::filesystem::path bookmark_page() { return core::dhis2::fetch::write_universal_page(products::fetch_reads()); }

std::filesystem::path reference_page() { return core::dhis2::reference_probe::write_page(); }

// Empty when no waiting file fits the scope and period, which differs from an import that ran.
std::optional<Intake> import_for(std::string_view scope, std::string_view period) {
    return inbox::import_for(scope, period);
}

Intake import_inbox() { return inbox::import_inbox(); }

core::store::importer::ImportRecord import_files(const std::vector<std::filesystem::path>& files) {
    return core::store::importer::import_files(files, true);
}

core::store::importer::ImportRecord reimport() { return core::store::importer::reimport(); }

// Takes the months by value, so sorting and removing duplicates leaves the caller's list alone.
// The months are "YYYYMM" texts, so text order is also time order. An empty list or months of two
// years give nothing, and a single month is its own shortest period.
std::optional<std::string> smallest_period(std::vector<std::string> months) {
    std::sort(months.begin(), months.end());
    months.erase(std::unique(months.begin(), months.end()), months.end());
    if (months.empty()) return std::nullopt;
    if (months.size() == 1) return months.front();
    const std::string year = months.front().substr(0, 4);
    for (const auto& m : months)
        if (m.substr(0, 4) != year) return std::nullopt;
    // The order makes the first hit the shortest: quarters, then semesters, then the empty tail
    // for the whole year. 202602 with 202604 fits no quarter and gives 2026S1; 202603 with 202610
    // gives 2026.
    for (const char* tail : {"Q1", "Q2", "Q3", "Q4", "S1", "S2", ""}) {
        const std::string candidate = year + tail;
        const auto held = periods::months_for(candidate);
        const std::set<std::string> set(held.begin(), held.end());
        if (std::all_of(months.begin(), months.end(), [&](const std::string& m) { return set.count(m) > 0; }))
            return candidate;
    }
    return std::nullopt;
}

std::optional<Resume> missing_fetch_page(const MissingDistricts& missing) {
    if (missing.empty()) return std::nullopt;
    // Only the latest year with gaps: the one the user is working on; older
    // gaps are not merged into its run.
    const std::string year = missing.rbegin()->first.substr(0, 4);
    // Gaps in 202511, 202601 and 202602 leave the two months of 2026, so the page asks for 2026Q1.
    // The districts are merged over those months: one that lacks a single month is still asked for
    // the whole period.
    std::vector<std::string> months;
    std::set<std::string> districts;
    for (const auto& [month, names] : missing) {
        if (month.substr(0, 4) != year) continue;
        months.push_back(month);
        districts.insert(names.begin(), names.end());
    }
    const auto period = smallest_period(months);
    if (!period || districts.empty()) return std::nullopt;
    std::vector<std::string> only(districts.begin(), districts.end());
    // The page must be written before `only` is moved into the result.
    auto page = core::dhis2::fetch::write_page(core::dhis2::reference::REGION_SCOPE, *period, only);
    return Resume{std::move(page), *period, std::move(only)};
}

}  // namespace corvane::app::actions
