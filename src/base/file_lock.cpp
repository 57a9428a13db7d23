/*
 * Holds an exclusive lock on a file through an open handle, with one implementation for Windows
 * and one for POSIX systems. try_take() opens or creates the file, asks for the lock without
 * waiting, and hands the handle to a FileLock. Moving passes the handle on, and release() closes
 * it, which ends the hold. A handle_ of -1 means nothing is held.
 */
#include "base/file_lock.hpp"

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace corvane::base {

namespace fs = std::filesystem;

#ifdef _WIN32
std::optional<FileLock> FileLock::try_take(const fs::path& file) {
    // Sharing is granted in full so that a second taker can open the file and be turned away by
    // the lock, not by an open error.
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw fs::filesystem_error("cannot open the lock file", file,
                                   std::error_code(static_cast<int>(GetLastError()), std::system_category()));
    OVERLAPPED at{};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        // Read before CloseHandle, which may change the last error.
        const DWORD err = GetLastError();
        CloseHandle(h);
        if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING) return std::nullopt;
        throw fs::filesystem_error("cannot lock the lock file", file,
                                   std::error_code(static_cast<int>(err), std::system_category()));
    }
    return FileLock(reinterpret_cast<std::intptr_t>(h));
}

void FileLock::release() {
    if (handle_ == -1) return;
    // Closing the handle lets go of its lock.
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
}
#else
std::optional<FileLock> FileLock::try_take(const fs::path& file) {
    // O_CLOEXEC keeps a program started by exec from inheriting the descriptor and with it the
    // lock. O_NOFOLLOW makes a symbolic link at this path an open error.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        throw fs::filesystem_error("cannot open the lock file", file, std::error_code(errno, std::generic_category()));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return std::nullopt;
        throw fs::filesystem_error("cannot lock the lock file", file, std::error_code(err, std::generic_category()));
    }
    return FileLock(fd);
}

void FileLock::release() {
    if (handle_ == -1) return;
    ::close(static_cast<int>(handle_));
    handle_ = -1;
}
#endif

FileLock::FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        // Drops the hold this object had before taking over the other's; without the self check,
        // assigning an object to itself would lose its lock.
        release();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

FileLock::~FileLock() { release(); }

}  // namespace corvane::base
