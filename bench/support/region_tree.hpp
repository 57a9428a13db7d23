#pragma once
// The district tool's benchmarks: a scratch folder holding a whole-region
// district tree.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "base/files.hpp"

namespace corvane::bench {

// `given` as a path, else a new folder name under the temporary folder.
inline std::filesystem::path scratch_folder(const std::string& given, const std::string& stem) {
    return given.empty() ? std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(::getpid()))
                         : base::path_from(given);
}

// Makes `work` afresh with the whole-region district tree in work/district:
// a copy of the tree `given` (not changed) when there is one, else what
// `corvane_sample` writes for its whole-region home (a child process; the
// home itself is removed after). Returns the tree; empty, after a message on
// standard error, when corvane-sample fails.
inline std::filesystem::path region_tree(const std::filesystem::path& corvane_sample, const std::string& given,
                                         const std::filesystem::path& work) {
    namespace fs = std::filesystem;
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path tree = work / "district";
    if (!given.empty()) {
        fs::copy(base::path_from(given), tree, fs::copy_options::recursive);
        return tree;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string command = "CORVANE_DISTRICT_HOME='" + tree.string() + "' '" + corvane_sample.string() +
                                "' home --scope REGION --out '" + (work / "home").string() + "' > /dev/null";
    if (std::system(command.c_str()) != 0) {
        std::cerr << "corvane-sample home failed: " << command << "\n";
        return {};
    }
    fs::remove_all(work / "home");
    std::printf("sample district tree written in %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return tree;
}

}  // namespace corvane::bench
