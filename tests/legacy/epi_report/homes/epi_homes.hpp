#pragma once
// The EPI tool homes of the CTest fixtures epi_dunor_home and
// epi_region_home (tests/legacy/epi_report/homes): sample homes whose
// January 2025 to June 2026 went once through the intake's EPI feed.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "support/support.hpp"

namespace corvane::testing::epi {

// "dunor" or "region": the folder of that sample home (its data home in
// home/, the EPI tool home in epi/).
inline std::filesystem::path epi_sample_root(const char* which) { return output_dir("epi-homes") / which; }
// The EPI tool home: what CORVANE_EPI_HOME names for a run on it.
inline std::filesystem::path epi_dunor_home() { return epi_sample_root("dunor") / "epi"; }
inline std::filesystem::path epi_region_home() { return epi_sample_root("region") / "epi"; }

// A load of the parsed cache of an EPI tool home of its own (a test may
// change its cells), with the EPI folders left as they were.
inline std::shared_ptr<legacy::epi_report::ingest_epi::Cache> loaded_cache(const std::filesystem::path& epi_home) {
    namespace config = legacy::epi_report::epi_config;
    namespace ingest = legacy::epi_report::ingest_epi;
    const config::Folders saved = config::folders();
    config::redirect_parsed(epi_home / "data" / "parsed");
    auto cache = std::make_shared<ingest::Cache>(ingest::load_parsed());
    config::set_folders(saved);
    return cache;
}
// The parsed cache of an EPI tool home, loaded once per home for the
// process.
inline std::shared_ptr<legacy::epi_report::ingest_epi::Cache> home_cache(const std::filesystem::path& epi_home) {
    static std::map<std::filesystem::path, std::shared_ptr<legacy::epi_report::ingest_epi::Cache>> loaded;
    auto& cache = loaded[epi_home];
    if (!cache) cache = loaded_cache(epi_home);
    return cache;
}
inline std::shared_ptr<legacy::epi_report::ingest_epi::Cache> dunor_cache() { return home_cache(epi_dunor_home()); }

// The reports the EPI tool writes go to `reports` while the object lives;
// the folders before come back when it goes, a failed assertion included.
class ReportsIn {
public:
    explicit ReportsIn(const std::filesystem::path& reports) : saved_(legacy::epi_report::epi_config::folders()) {
        legacy::epi_report::epi_config::redirect_reports(reports);
    }
    ~ReportsIn() { legacy::epi_report::epi_config::set_folders(saved_); }
    ReportsIn(const ReportsIn&) = delete;
    ReportsIn& operator=(const ReportsIn&) = delete;

private:
    legacy::epi_report::epi_config::Folders saved_;
};

// The landscape runs of the Markdown: a landscape marker opens one, unless
// only a few lines (at most four, no table or figure) stand since the page
// turned back to portrait after an earlier landscape run.
inline long landscape_runs(const std::vector<std::string>& lines) {
    long runs = 0;
    bool landscape = false;
    long since_portrait = -1;  // lines since a portrait marker after a landscape run; -1: none
    for (const auto& line : lines) {
        if (line == "[[PAGE:LANDSCAPE]]") {
            const bool tiny = since_portrait >= 0 && since_portrait <= 4;
            if (!landscape && !tiny) ++runs;
            landscape = true;
            since_portrait = -1;
        } else if (line == "[[PAGE:PORTRAIT]]") {
            if (landscape) since_portrait = 0;
            landscape = false;
        } else if (!line.empty() && since_portrait >= 0) {
            since_portrait = line.starts_with("|") || line.starts_with("![") ? 99 : since_portrait + 1;
        }
    }
    return runs;
}

}  // namespace corvane::testing::epi
