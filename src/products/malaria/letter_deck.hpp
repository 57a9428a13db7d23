#pragma once
// The malaria letter's slides are fewer than its pages: deck_blocks() keeps
// every dashboard and scorecard on one slide, the findings tables at a
// readable size with a facility's repeated finding merged over its months,
// and the summary's own text; method notes, sources, long paragraphs after
// the summary and Word-only parts stay in the Word letter.
#include <string_view>
#include <vector>

#include "products/malaria/writer.hpp"

namespace corvane::products::malaria::document {

using word::Block;

// The second column heading of the month-by-month findings tables.
inline constexpr std::string_view MONTH_HEADS[] = {"Month", "Mois"};

// The blocks to draw, in order; the input is left as it is (a block that
// changes is copied).
std::vector<Block> deck_blocks(const std::vector<Block>& blocks);
// A four-column findings table with rows of the same facility, finding and
// action merged into one, their months joined by ", ".
Block merge_months(const Block& table);

}  // namespace corvane::products::malaria::document
