#pragma once
// The facility feedback sheets: one Word file per district (with its
// Markdown), one page per facility, for the district to send on. A page
// holds the facility's performance, its findings, the indicators it did
// not report while others did, and lines for its head's response.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "products/dqr/document.hpp"
#include "products/dqr/review.hpp"

namespace corvane::products::dqr {

inline constexpr std::size_t MAX_FINDINGS_PER_SHEET = 10;
inline constexpr std::size_t MAX_MISSING_PER_SHEET = 12;

// One facility's page.
Lines sheet(const std::string& unit, const std::string& district, const std::optional<std::string>& area, const Run& run);

// The file name part of a district: the shared sanitiser, blanks as "_".
std::string district_file_part(std::string_view district);

// Writes every district's pair into `folder`, named stem + "_feedback_" +
// district; returns the Word documents in the order written. Districts
// whose names fold alike form one group, named by the spelling that comes
// first in code-point order, so no two files differ only in case.
std::vector<std::filesystem::path> write_feedback(const std::filesystem::path& folder, const std::string& stem,
                                                  const Run& run);

}  // namespace corvane::products::dqr
