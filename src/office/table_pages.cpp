/*
 * Shares table rows out over slides: fewest_pages tries one slide, then two and so on, cutting
 * each time with even_pages, until the caller's test accepts every slide.
 */
#include "office/table_pages.hpp"

namespace corvane::office {

std::vector<std::size_t> even_pages(std::size_t rows, std::size_t pages) {
    if (pages == 0) return {};
    std::vector<std::size_t> counts(pages, rows / pages);
    // The remainder goes to the front: 11 over 4 is 2 each with 3 left, so {3, 3, 3, 2}.
    for (std::size_t i = 0; i < rows % pages; ++i) ++counts[i];
    return counts;
}

std::vector<std::size_t> fewest_pages(std::size_t rows,
                                      const std::function<bool(std::size_t first, std::size_t count)>& fits) {
    // Stopping at rows keeps at least one row on each slide.
    for (std::size_t pages = 1; pages <= rows; ++pages) {
        const std::vector<std::size_t> counts = even_pages(rows, pages);
        std::size_t first = 0;
        bool all = true;
        for (std::size_t count : counts) {
            if (!fits(first, count)) {
                all = false;
                break;
            }
            first += count;
        }
        if (all) return counts;
    }
    return {};
}

std::string page_suffix(std::size_t page, std::size_t pages) {
    if (pages <= 1) return {};
    return " (" + std::to_string(page) + "/" + std::to_string(pages) + ")";
}

}  // namespace corvane::office
