#pragma once
// The temporaries of the atomic writes (files.hpp): each write goes through
// ".<name>.<n>.tmp" beside its target, which a write killed part way leaves
// behind (a region's EPI cache is hundreds of megabytes of it).
#include <chrono>
#include <filesystem>
#include <vector>

namespace corvane::base {

// Removes the temporaries that killed writes of `path` left beside it. A
// temporary that a write still running holds stays (the writer holds it
// locked till it is renamed, or on Windows open without shared deletion),
// as does every one a write of this process has not yet put in place
// (a staged file's included), and one younger than `younger_kept`, whose
// writer may not hold it yet. Returns the files removed; nothing that
// stays, nor a folder that cannot be listed, throws.
std::vector<std::filesystem::path> remove_abandoned_temporaries(const std::filesystem::path& path,
                                                                std::chrono::seconds younger_kept = std::chrono::seconds(10));

// The same for every file of `folder`: each ".<name>.<n>.tmp" in it that no
// write holds and that is not younger than `younger_kept`. A writer that
// has just made its temporary and not yet taken its hold makes another when
// this took it first, so a zero `younger_kept` never costs a live write.
std::vector<std::filesystem::path> remove_abandoned_temporaries_in(
    const std::filesystem::path& folder, std::chrono::seconds younger_kept = std::chrono::seconds(10));

}  // namespace corvane::base
