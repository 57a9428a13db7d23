/*
 * Queries the path's metadata for its last write time without reading its contents; a failed query
 * yields nullopt.
 */
#include "base/file_time.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace corvane::base {

std::optional<std::int64_t> modified_time_ns(const std::filesystem::path& path) {
#ifdef _WIN32
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    ULARGE_INTEGER ticks;  // 100 ns steps since 1601
    ticks.LowPart = data.ftLastWriteTime.dwLowDateTime;
    ticks.HighPart = data.ftLastWriteTime.dwHighDateTime;
    return static_cast<std::int64_t>(ticks.QuadPart) * 100;
#else
    struct stat st;
    // Follows symbolic links, so a dangling one gives nullopt.
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    // Widened before multiplying, in case time_t has 32 bits: 2 s and 5 ns give 2000000005.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#endif
}

}  // namespace corvane::base
