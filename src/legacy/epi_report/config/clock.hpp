#pragma once
// Today's date as the immunisation (EPI) report modules print it (the cover's
// generation line, the report's preamble). The clock is the system's local
// time unless a test fixes it; set it on the main thread before any build
// runs, as every process-wide value.
#include <ctime>
#include <functional>
#include <string>

namespace corvane::legacy::epi_report::epi_clock {

// A clock giving the local date and time.
using Clock = std::function<std::tm()>;

// The clock read from now on; an empty one restores the system's.
void set_clock(Clock clock);

// Today's local date, "YYYY-MM-DD".
std::string today();

}  // namespace corvane::legacy::epi_report::epi_clock
