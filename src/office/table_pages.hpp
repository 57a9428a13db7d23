#pragma once
// A table too long for one slide cut over numbered slides: as few slides
// as hold it, the rows shared out as evenly as they go (the first slides a
// row longer), each slide titled with its page.
//
//   auto counts = fewest_pages(rows.size(), [&](std::size_t first, std::size_t count) {
//       return fits_one_slide(first, count);
//   });
//   // {13, 12, 12} for 37 rows that need three slides; title + page_suffix(2, 3) is "... (2/3)"
//
// The deck writers decide what fits (their own measure of rows, note and
// heading); only the cut and the page numbers are shared.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace corvane::office {

// `rows` over `pages` slides, as evenly as they go, the first ones a row
// longer: 10 over 3 is {4, 3, 3}. Nothing for no page.
std::vector<std::size_t> even_pages(std::size_t rows, std::size_t pages);

// The rows of each slide for the fewest slides, cut as even_pages cuts
// them, on which `fits` (first row, row count) holds for every slide.
// Empty when not even one row a slide fits, and for no rows.
std::vector<std::size_t> fewest_pages(std::size_t rows,
                                      const std::function<bool(std::size_t first, std::size_t count)>& fits);

// " (2/3)" behind the title of page 2 of 3; nothing when there is one page.
std::string page_suffix(std::size_t page, std::size_t pages);

}  // namespace corvane::office
