#pragma once
// The EPI tool homes of the CTest fixtures epi_dunor_home and
// epi_region_home (tests/legacy/epi_report/homes): sample homes whose
// January 2025 to June 2026 went once through the intake's EPI feed.
#include <filesystem>

#include "support/support.hpp"

namespace corvane::testing::epi {

// "dunor" or "region": the folder of that sample home (its data home in
// home/, the EPI tool home in epi/).
inline std::filesystem::path epi_sample_root(const char* which) { return output_dir("epi-homes") / which; }
// The EPI tool home: what CORVANE_EPI_HOME names for a run on it.
inline std::filesystem::path epi_dunor_home() { return epi_sample_root("dunor") / "epi"; }
inline std::filesystem::path epi_region_home() { return epi_sample_root("region") / "epi"; }

}  // namespace corvane::testing::epi
