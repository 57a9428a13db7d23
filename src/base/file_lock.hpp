#pragma once
// One process at a time: an exclusive hold on a lock file, which the system
// lets go of however the holder ends (kill -9 included), so that a run that
// was killed never keeps the next one waiting.
//
//   auto held = base::FileLock::try_take(tree / ".halvern.lock");
//   if (!held) ...  // another process holds it now
//
// POSIX systems lock the file (flock); Windows locks its first byte
// (LockFileEx). The lock file is created when missing and left in place:
// removing it would let a later taker lock a file of the same name while an
// earlier one still holds the removed one. Two holds on one file exclude
// each other within one process too.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace corvane::base {

class FileLock {
public:
    // The hold, when no one else has it; none when another holder has it.
    // Throws std::filesystem::filesystem_error when the file cannot be
    // opened or made (its folder must exist).
    static std::optional<FileLock> try_take(const std::filesystem::path& file);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // Lets go of the hold.
    ~FileLock();

private:
    explicit FileLock(std::intptr_t handle) : handle_(handle) {}
    void release();
    std::intptr_t handle_ = -1;
};

}  // namespace corvane::base
