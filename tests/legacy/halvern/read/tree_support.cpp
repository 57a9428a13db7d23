/*
 * Gives the tests a throwaway user home with a data tree and a fixed clock, and the means to fill
 * the tree and check what was written there. A ScratchTree must live as long as the code under
 * test uses the home, since its destructor undoes the set-up. Golden checks first replace the
 * number of each build's figures folder, so the result does not depend on earlier builds.
 */
#include "legacy/halvern/read/tree_support.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "base/files.hpp"
#include "base/regex.hpp"

#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/tree_files.hpp"

namespace corvane::testing::halvern {

namespace fs = std::filesystem;
namespace apppaths = corvane::legacy::halvern::apppaths;

// Members are built in the order they are declared, so the folder exists before the home is
// pointed at it.
ScratchTree::ScratchTree() : tmp_("halvern-tree"), scoped_home_(tmp_.path()) {
    apppaths::reset_DATA();
    corvane::legacy::halvern::set_clock(fixed_time);
}

// This body runs before the members are destroyed; then the home is restored first and the folder
// goes last.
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
    // Binary mode keeps "\n" as one byte on Windows too, so tests can compare exact bytes. A file
    // already there is emptied first.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

fs::path fixtures() { return source_dir() / "tests" / "legacy" / "halvern" / "fixtures"; }

void put_fixture_metadata(const ScratchTree& tree) {
    fs::create_directories(tree.meta());
    for (const auto& entry : fs::directory_iterator(fixtures() / "meta"))
        fs::copy_file(entry.path(), tree.meta() / entry.path().filename(), fs::copy_options::overwrite_existing);
}

void expect_golden(const fs::path& written, const std::string& name) {
    const fs::path file = source_dir() / "tests" / "legacy" / "halvern" / "golden" / name;
    ASSERT_TRUE(fs::exists(written)) << written;
    std::string got = figures_as_any_build(base::read_file(written));
    // Being set is enough, whatever the value, even "0".
    if (std::getenv("CORVANE_UPDATE_GOLDEN") != nullptr) {
        // Kept with LF line ends whatever the platform wrote.
        std::string lf;
        // Drops a CR just before an LF; a lone CR stays.
        for (std::size_t i = 0; i < got.size(); ++i)
            if (!(got[i] == '\r' && i + 1 < got.size() && got[i + 1] == '\n')) lf.push_back(got[i]);
        fs::create_directories(file.parent_path());
        base::write_file_atomic(file, lf);
        return;
    }
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(got, base::text_file_line_ends(base::read_file(file))) << name;
}

std::string figures_as_any_build(const std::string& text) {
    static const base::Regex numbered(R"((figures/[^/\r\n]+/)[0-9]+/(fig[0-9]+\.png))");
    return numbered.sub(R"(\1<n>/\2)", text);
}

std::vector<std::string> figures_as_any_build(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const std::string& line : lines) out.push_back(figures_as_any_build(line));
    return out;
}

fs::path newest_figures(const fs::path& common) {
    long newest = 0;
    std::error_code ec;
    // A missing folder sets ec, so the loop is skipped and the answer is "0".
    for (fs::directory_iterator it(common, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = base::path_text(it->path().filename());
        // At most nine digits fit a 32-bit long, so stol cannot overflow. Comparing numbers puts
        // 10 above 9.
        if (!name.empty() && name.size() < 10 && name.find_first_not_of("0123456789") == std::string::npos &&
            it->is_directory())
            newest = std::max(newest, std::stol(name));
    }
    return common / std::to_string(newest);
}

std::vector<std::string> file_lines(const fs::path& path) {
    std::vector<std::string> lines;
    std::istringstream in(base::read_file(path));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::tm fixed_time() {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 1 is February.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 1;
    t.tm_mday = 3;
    t.tm_hour = 4;
    t.tm_min = 5;
    t.tm_sec = 6;
    return t;
}

}  // namespace corvane::testing::halvern
