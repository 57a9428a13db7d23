#include "legacy/halvern/program/setup_tool.hpp"

#include <algorithm>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "base/files.hpp"
#include "legacy/halvern/read/apppaths.hpp"

namespace corvane::legacy::halvern::setup_tool {

namespace fs = std::filesystem;

fs::path SRC() { return apppaths::res("bootstrap", "_metadata"); }

fs::path DEST() { return apppaths::META(); }

int copy_bundle(const fs::path& src, const fs::path& dest, bool quiet, std::ostream& out) {
    fs::create_directories(dest);
    if (!fs::is_directory(src)) {
        if (!quiet) {
            out << "[setup] No bundled reference data found (bootstrap/_metadata is missing).\n"
                << "[setup] Your ~/LM-Halvern-Reports/_metadata must contain orgunit_tree_LM.json,\n"
                << "        all_dataelements.json and denominators_*.json to generate reports \u2014\n"
                << "        ask whoever gave you this tool for the reference-data bundle.\n";
        }
        return 0;
    }
    // Code-point order of the UTF-8 names, the same on every platform.
    std::vector<std::string> names;
    for (const fs::path& entry : base::list_dir(src)) names.push_back(base::path_text(entry.filename()));
    std::sort(names.begin(), names.end());
    int copied = 0;
    for (const std::string& name : names) {
        const fs::path from = src / base::path_from(name);
        const fs::path to = dest / base::path_from(name);
        if (!fs::is_regular_file(from)) continue;
        std::error_code ec;
        if (fs::exists(fs::symlink_status(to, ec))) continue;
        // Into place whole, with its time, or not at all: a run killed part
        // way, or one started beside this one, never finds a truncated
        // reference file (which every later run would skip as present and
        // then fail to read), and nothing is changed on the file once it is
        // in place, where a run beside this one may already be reading it.
        try {
            base::StagedFile staged(to, base::read_file(from));
            staged.keep_time_and_permissions_of(from);
            staged.commit();
        } catch (const std::system_error&) {
            // A run started beside this one put it in place first (Windows
            // refuses to replace a file another process holds open).
            if (fs::exists(fs::symlink_status(to, ec))) continue;
            throw;
        }
        ++copied;
    }
    if (!quiet) {
        out << "[setup] Reference data ready in " << base::path_text(dest) << " (" << copied << " new file(s)).\n";
    }
    return copied;
}

void main(bool quiet) {
    copy_bundle(SRC(), DEST(), quiet, std::cout);
    std::cout.flush();
}

}  // namespace corvane::legacy::halvern::setup_tool
