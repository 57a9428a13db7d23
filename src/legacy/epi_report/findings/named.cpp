// Naming a list inside a finding sentence.
#include <cstddef>
#include <string>
#include <vector>

#include "core/render/markdown.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::findings {

std::string _named(const std::vector<std::string>& items, std::size_t limit) {
    std::string text;
    const std::size_t shown = items.size() < limit ? items.size() : limit;
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) text += "; ";
        text += core::render::markdown::line_safe(items[i]);
    }
    if (items.size() > limit) {
        const std::string more = std::to_string(items.size() - limit);
        text += i18n::T("; and " + more + " more", "; et " + more + (items.size() - limit == 1 ? " autre" : " autres"));
    }
    return text;
}

}  // namespace corvane::legacy::epi_report::findings
