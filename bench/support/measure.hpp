#pragma once
// What the benchmarks measure with: wall seconds since a start, and the
// peak resident memory so far.
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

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

// A "VmRSS:" or "VmHWM:" line of /proc/self/status in kB (Linux), 0 where
// there is none.
inline long status_kb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
    return 0;
}

// Resets the peak (VmHWM) to the resident size, by writing 5 to clear_refs.
inline void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace corvane::bench
