/*
 * Gives a test a scratch home folder, a reset data path and a fixed clock. The constructor takes
 * over the home before it resets DATA, and the destructor resets DATA and the clock while the
 * scratch home still stands. Files enter the tree through put, which leaves the writing to
 * write_bytes.
 */
#include "legacy/halvern/tree_support.hpp"

#include <fstream>

#include "legacy/halvern/apppaths.hpp"
#include "legacy/halvern/tree_files.hpp"

namespace corvane::testing::halvern {

namespace fs = std::filesystem;
namespace apppaths = corvane::legacy::halvern::apppaths;

ScratchTree::ScratchTree() : tmp_("halvern-tree"), scoped_home_(tmp_.path()) {
    apppaths::reset_DATA();
    corvane::legacy::halvern::set_clock(fixed_time);
}

ScratchTree::~ScratchTree() {
    apppaths::reset_DATA();
    corvane::legacy::halvern::set_clock({});
}

fs::path ScratchTree::root() const { return home() / "LM-Halvern-Reports"; }
fs::path ScratchTree::meta() const { return root() / "_metadata"; }
fs::path ScratchTree::downloads() const { return home() / "Downloads"; }

fs::path ScratchTree::put(const fs::path& relative, const std::string& bytes) const {
    write_bytes(root() / relative, bytes);
    return root() / relative;
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // Binary mode keeps the line ends as given on every platform.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::tm fixed_time() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    // tm counts months from 0, so this is February.
    t.tm_mon = 1;
    t.tm_mday = 3;
    t.tm_hour = 4;
    t.tm_min = 5;
    t.tm_sec = 6;
    return t;
}

}  // namespace corvane::testing::halvern
