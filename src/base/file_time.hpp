#pragma once
// A file's modification time to the finest step the system records, for
// telling one state of a file from the next: nanoseconds on Linux, 100 ns on
// Windows (where std::filesystem::last_write_time keeps whole seconds only,
// so two writes within a second look alike).
#include <cstdint>
#include <filesystem>
#include <optional>

namespace corvane::base {

// Nanoseconds since the system's epoch; nullopt when the file cannot be read.
std::optional<std::int64_t> modified_time_ns(const std::filesystem::path& path);

}  // namespace corvane::base
