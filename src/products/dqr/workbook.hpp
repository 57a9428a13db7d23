#pragma once
// The facility workbook: every facility, indicator, finding and performance
// figure of one review in four sheets a supervisor can sort and filter. An
// absent figure is an empty cell, never 0 and never a dash.
#include <filesystem>
#include <optional>
#include <string>

#include "base/ordered_map.hpp"
#include "products/dqr/review.hpp"

namespace corvane::products::dqr {

struct Place {
    std::optional<std::string> district;
    std::optional<std::string> area;
};

// Every facility the series name, first seen first, with the first
// non-empty district and health area met in series order.
base::OrderedMap<Place> facilities(const SeriesMap& series);

// The workbook's file contents, in the language already set (it sets no
// process-wide state, so it may run on a worker beside the documents).
std::string workbook_bytes(const Run& run);

// Writes the workbook at `target` (its folder created) and returns it.
// office::FileLockedError when the file is open elsewhere.
std::filesystem::path write_workbook(const std::filesystem::path& target, const Run& run);
// Writes contents made by workbook_bytes, as write_workbook does.
std::filesystem::path save_workbook(const std::filesystem::path& target, std::string_view bytes);

}  // namespace corvane::products::dqr
