#pragma once
// The district sections 1 to 4.1.3 of the immunisation (EPI) report. Each
// takes the report context and returns the Markdown lines of its section,
// heading first; the report driver appends them in report order.
#include <string>
#include <vector>

#include "legacy/epi_report/report_context.hpp"

namespace corvane::legacy::epi_report::epi_sections {

// --- Sections 1 to 4.1.2: background, objectives, communication, session
// planning, completeness and timeliness, and their reporting rules.

// --- Section 4.1.3: coverage by antigen, by health area, the lowest areas
// and the commentary.

}  // namespace corvane::legacy::epi_report::epi_sections
