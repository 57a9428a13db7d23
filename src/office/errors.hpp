#pragma once
// Errors shared by the document writers of this folder.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "base/files.hpp"
#include "base/platform.hpp"

namespace corvane::office {

// The target document cannot be replaced: it is open (and locked) in
// another program, or its folder refuses the new file. Raised by every
// writer's save; the file that was there stays as it was.
class FileLockedError : public std::runtime_error {
public:
    explicit FileLockedError(const std::filesystem::path& path)
        : std::runtime_error("The file " + base::path_text(path) +
                             " cannot be replaced: it may be open in another program."),
          path_(path) {}
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Writes a whole document to a temporary file beside `path` and renames it
// over `path`. A refusal to write or replace the file becomes
// FileLockedError; other failures stay std::system_error.
inline void save_replacing(const std::filesystem::path& path, std::string_view bytes) {
    try {
        base::write_file_atomic(path, bytes);
    } catch (const std::system_error& e) {
        if (base::is_lock_error(e.code())) throw FileLockedError(path);
        throw;
    }
}

}  // namespace corvane::office
