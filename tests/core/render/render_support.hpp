#pragma once
// Fixtures of the Markdown renderer tests: small PNG pictures, a copy of
// the fixture report with its figures, and the body XML of a document
// being built.
#include <filesystem>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "core/render/docx.hpp"
#include "docx_xpath.hpp"
#include "plot/png.hpp"
#include "support/support.hpp"

namespace corvane::testing::render_fixture {

// A plain PNG of one colour, `width` x `height` pixels.
inline void write_png(const std::filesystem::path& file, int width, int height, unsigned char r = 70,
                      unsigned char g = 130, unsigned char b = 180) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = r;
        rgb[i + 1] = g;
        rgb[i + 2] = b;
    }
    std::filesystem::create_directories(file.parent_path());
    base::write_file_atomic(file, plot::encode_png_rgb(rgb.data(), width, height, static_cast<std::size_t>(width) * 3, 96));
}

inline std::filesystem::path fixtures_dir() { return source_dir() / "tests/core/render/fixtures"; }

// The fixture report and its figures copied into `dir` (created): the
// pictures are drawn there; figures/lost.png is left missing on purpose.
inline std::filesystem::path prepare_report(const std::filesystem::path& dir, const std::string& name = "report.md") {
    namespace fs = std::filesystem;
    fs::create_directories(dir / "figures");
    corvane::base::copy_file_replacing(fixtures_dir() / "report.md", dir / name);
    for (const char* json : {"consultations.json", "reports.json", "broken.json"})
        corvane::base::copy_file_replacing(fixtures_dir() / "figures" / json, dir / "figures" / json);
    write_png(dir / "figures/consultations.png", 400, 200);
    write_png(dir / "figures/coverage.png", 300, 300, 200, 120, 40);
    write_png(dir / "figures/broken.png", 320, 160, 40, 160, 90);
    write_png(dir / "figures/reports.png", 400, 200);
    fs::remove(dir / "figures/lost.png");
    return dir / name;
}

// The main document part of a document being built, for XPath.
inline std::string body_xml(core::render::docx::Renderer& renderer) {
    return renderer.document().main_part().bytes();
}

}  // namespace corvane::testing::render_fixture
