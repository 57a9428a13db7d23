#pragma once
// File helpers.
#include <filesystem>
#include <string>
#include <string_view>

namespace corvane::base {

// The whole file as bytes; throws std::system_error (with the path) when it
// cannot be read.
std::string read_file(const std::filesystem::path& path);
// Writes bytes to a temporary file in the target's folder and renames it
// over the target, so a failed write never leaves a half-written file.
// The folder must exist. Throws std::system_error on failure.
void write_file_atomic(const std::filesystem::path& path, std::string_view bytes);
// A path as UTF-8 text.
std::string path_text(const std::filesystem::path& path);
// A path from UTF-8 text.
std::filesystem::path path_from(std::string_view utf8);
// A file name as the platform compares names: case-folded where names are
// compared without regard to case (Windows), unchanged elsewhere. Two names
// designate the same file when their keys are equal.
std::string file_name_key(std::string_view name);

}  // namespace corvane::base
