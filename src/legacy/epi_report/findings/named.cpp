// Naming a list inside a finding sentence.
#include <cstddef>
#include <string>
#include <vector>

#include "core/render/markdown.hpp"
#include "legacy/epi_report/findings/findings.hpp"

namespace corvane::legacy::epi_report::findings {

std::string _named(const std::vector<std::string>& items, std::size_t limit) {
    std::string text;
    const std::size_t shown = items.size() < limit ? items.size() : limit;
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) text += "; ";
        text += core::render::markdown::line_safe(items[i]);
    }
    // The remainder keeps its English words in a French sentence too.
    if (items.size() > limit) text += "; and " + std::to_string(items.size() - limit) + " more";
    return text;
}

}  // namespace corvane::legacy::epi_report::findings
