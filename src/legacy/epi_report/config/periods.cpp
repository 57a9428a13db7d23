/*
 * Forwards to the core covering() with false, the argument that rules out ranges.
 */
#include "legacy/epi_report/config/periods.hpp"

namespace corvane::legacy::epi_report::periods {

std::optional<std::string> covering(const std::vector<std::string>& months) {
    return core::periods::detail::covering(months, false);
}

}  // namespace corvane::legacy::epi_report::periods
