// The window's entry points to the fetch cycle: the imports, and the
// shortest period a fetch accepts for a set of months.
#include <algorithm>
#include <set>
#include <string>

#include "app/actions.hpp"
#include "core/periods.hpp"

namespace corvane::app::actions {

namespace periods = core::periods;

core::store::importer::ImportRecord import_files(const std::vector<std::filesystem::path>& files) {
    return core::store::importer::import_files(files, true);
}

core::store::importer::ImportRecord reimport() { return core::store::importer::reimport(); }

std::optional<std::string> smallest_period(std::vector<std::string> months) {
    std::sort(months.begin(), months.end());
    months.erase(std::unique(months.begin(), months.end()), months.end());
    if (months.empty()) return std::nullopt;
    if (months.size() == 1) return months.front();
    const std::string year = months.front().substr(0, 4);
    for (const auto& m : months)
        if (m.substr(0, 4) != year) return std::nullopt;
    for (const char* tail : {"Q1", "Q2", "Q3", "Q4", "S1", "S2", ""}) {
        const std::string candidate = year + tail;
        const auto held = periods::months_for(candidate);
        const std::set<std::string> set(held.begin(), held.end());
        if (std::all_of(months.begin(), months.end(), [&](const std::string& m) { return set.count(m) > 0; }))
            return candidate;
    }
    return std::nullopt;
}

}  // namespace corvane::app::actions
