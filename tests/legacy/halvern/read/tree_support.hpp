#pragma once
// A scratch data tree for the district tool's tests: a temporary user home
// (HOME and USERPROFILE) holding the data home, which the tool takes as its
// data tree, and a Downloads folder; the data home and the clock go back to
// their defaults afterwards.
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "support/support.hpp"

namespace corvane::testing::halvern {

class ScratchTree {
public:
    ScratchTree();
    ~ScratchTree();
    ScratchTree(const ScratchTree&) = delete;
    ScratchTree& operator=(const ScratchTree&) = delete;

    const std::filesystem::path& home() const { return tmp_.path(); }
    // The data tree (home()/LM-Halvern-Reports, the default data home).
    std::filesystem::path root() const;
    std::filesystem::path meta() const;
    std::filesystem::path downloads() const;
    // Writes bytes to root()/relative, creating folders.
    std::filesystem::path put(const std::filesystem::path& relative, const std::string& bytes) const;

private:
    TempDir tmp_;
    ScopedHome scoped_home_;
};

// Writes bytes to a file, creating its folders.
void write_bytes(const std::filesystem::path& path, const std::string& bytes);
// The source folder of these tests' fixtures (tests/legacy/halvern/fixtures).
std::filesystem::path fixtures();
// Copies the fixture metadata (fixtures/meta) into the tree's _metadata.
void put_fixture_metadata(const ScratchTree& tree);
// A data tree file against golden/<name>, whose lines end in LF: the file
// must hold the golden text with the platform's text line ends, the number
// of the build's figures folder read as "<n>" (figures_as_any_build).
// CORVANE_UPDATE_GOLDEN=1 writes the golden file again instead (then read
// the diff).
void expect_golden(const std::filesystem::path& written, const std::string& name);
// `text` with the number of each build's own figures folder in a picture
// path ("figures/District_Dunor_2026Q1/3/fig01.png") as "<n>"
// ("figures/District_Dunor_2026Q1/<n>/fig01.png"): which number a build
// gets depends on the builds before it in the same home.
std::string figures_as_any_build(const std::string& text);
std::vector<std::string> figures_as_any_build(const std::vector<std::string>& lines);
// The newest build's figures folder under reports/figures/<stem> (the
// highest number), or `common` / "0" when no build made one there yet.
std::filesystem::path newest_figures(const std::filesystem::path& common);
// The lines of a text file, without their line ends (LF or CR LF); a final
// line end makes no empty last line.
std::vector<std::string> file_lines(const std::filesystem::path& path);
// A fixed clock for the `generated` stamps: 2026-02-03T04:05:06.
std::tm fixed_time();

}  // namespace corvane::testing::halvern
