// The region's reviews on the shared sample region store, for the tests
// that read every scope's documents: a home of the test's own (its reports
// emptied, the store linked in) and the reviews of the region and of each
// district, run four at a time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "core/dhis2/reference.hpp"
#include "support/support.hpp"

namespace corvane::testing::dqr {

inline std::filesystem::path homes() { return output_dir("dqr-homes"); }

// A home of its own on the shared region store, its reports emptied.
inline std::filesystem::path region_home(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path home = homes() / name;
    fs::remove_all(home / "reports");
    fs::create_directories(home);
    if (!fs::exists(home / "corvane.db")) fs::create_symlink(homes() / "region" / "corvane.db", home / "corvane.db");
    return home;
}

// "REGION" then the region's districts.
inline std::vector<std::string> region_scopes() {
    std::vector<std::string> scopes{"REGION"};
    const auto districts = core::dhis2::reference::district_names();
    scopes.insert(scopes.end(), districts.begin(), districts.end());
    return scopes;
}

// The review of each scope in the home, four at a time; a review that fails
// is a fatal failure (callers wrap it in ASSERT_NO_FATAL_FAILURE).
inline void run_reviews(const std::filesystem::path& home, const std::vector<std::string>& scopes,
                        const std::string& period) {
    for (std::size_t at = 0; at < scopes.size(); at += 4) {
        std::vector<std::pair<std::string, std::future<CommandResult>>> runs;
        for (std::size_t i = at; i < scopes.size() && i < at + 4; ++i)
            runs.emplace_back(scopes[i], std::async(std::launch::async, [&home, &period, scope = scopes[i]] {
                                  return run_program(program_path("corvane-dqr"), {"epi", scope, period},
                                                     {{"CORVANE_HOME", base::path_text(home)}});
                              }));
        for (auto& [scope, run] : runs) {
            const auto r = run.get();
            ASSERT_EQ(r.status, 0) << scope << ": " << r.output;
        }
    }
}

}  // namespace corvane::testing::dqr
