#pragma once
// What the benchmarks measure with: wall seconds since a start, and the
// peak resident memory so far.
#include <sys/resource.h>

#include <chrono>

namespace corvane::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Peak resident memory in MB of this process (RUSAGE_SELF) or of its
// finished children (RUSAGE_CHILDREN).
inline double peak_mb(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace corvane::bench
