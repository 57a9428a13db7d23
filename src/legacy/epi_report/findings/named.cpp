// Naming a list inside a finding sentence.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/render/markdown.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::findings {

// Makes each item line-safe itself, so callers hand over raw text. The remainder is counted from
// the full list, not from what was shown.
std::string _named(const std::vector<std::string>& items, std::size_t limit) {
    std::string text;
    const std::size_t shown = items.size() < limit ? items.size() : limit;
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) text += "; ";
        text += core::render::markdown::line_safe(items[i]);
    }
    return text + _remainder(items.size(), shown, "; ");
}

std::string _remainder(std::size_t total, std::size_t shown, std::string_view joiner) {
    // Returning early also keeps the unsigned subtraction below from wrapping. A total of 6 with 4
    // shown gives "and 2 more" behind the joiner.
    if (total <= shown) return {};
    const std::string more = std::to_string(total - shown);
    return std::string(joiner) + i18n::T("and " + more + " more", "et " + more + (total - shown == 1 ? " autre" : " autres"));
}

}  // namespace corvane::legacy::epi_report::findings
