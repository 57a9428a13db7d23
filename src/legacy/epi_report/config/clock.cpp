/*
 * Formats the date from one replaceable process-wide clock, which is read and set without a lock.
 */
#include "legacy/epi_report/config/clock.hpp"

#include <utility>

#include "base/platform.hpp"

namespace corvane::legacy::epi_report::epi_clock {

namespace {
Clock& clock_in_force() {
    static Clock clock;
    return clock;
}
}  // namespace

void set_clock(Clock clock) { clock_in_force() = std::move(clock); }

std::string today() {
    const Clock& clock = clock_in_force();
    // An empty clock tests false; calling it would throw std::bad_function_call.
    return base::format_time(clock ? clock() : base::local_time_now(), "%Y-%m-%d");
}

}  // namespace corvane::legacy::epi_report::epi_clock
