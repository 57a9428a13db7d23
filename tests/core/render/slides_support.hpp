#pragma once
// Fixtures of the slide deck tests: decks written under
// build/test-output/slides, read back slide by slide with XPath, the crest
// picture, small pictures, and the fixture block lists.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/files.hpp"
#include "core/render/slides.hpp"
#include "render_support.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace corvane::testing::slides_fixture {

namespace fs = std::filesystem;
namespace slides = core::render::slides;
using ooxml::Xml;
using slides::Block;
using slides::Blocks;

inline fs::path out_dir(const std::string& sub = "") { return output_dir(sub.empty() ? "slides" : "slides/" + sub); }

// The crest picture, 400 x 300 pixels (drawn once in the running case's own
// folder, as Windows refuses to replace a file another case has open), and a
// path without one.
inline fs::path crest() {
    fs::path file = own_output_dir("slides/assets") / "kolvara_logo.png";
    if (!fs::exists(file)) render_fixture::write_png(file, 400, 300, 23, 41, 59);
    return file;
}
inline fs::path no_crest() { return out_dir("assets") / "no_crest.png"; }

// A JSON list of blocks.
inline Blocks parse(const std::string& json) { return Block::parse(json).get<Blocks>(); }

// A fixture block list of tests/core/render/fixtures/slides, "@DIR@" in its
// texts standing for `dir`.
inline Blocks fixture(const std::string& name, const fs::path& dir = {}) {
    std::string text = base::read_file(render_fixture::fixtures_dir() / "slides" / (name + ".json"));
    const std::string mark = "@DIR@";
    // The folder as a JSON string's contents (Windows' backslashes escaped).
    const std::string quoted = nlohmann::json(base::path_text(dir)).dump();
    const std::string escaped = quoted.substr(1, quoted.size() - 2);
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), escaped);
    return parse(text);
}

// A written deck read back.
class Opened {
public:
    explicit Opened(fs::path file) : file_(std::move(file)) {}
    const fs::path& file() const { return file_; }
    int slide_count() const { return Xml(file_, "ppt/presentation.xml").count("//p:sldIdLst/p:sldId"); }
    // Slide n, counted from 1 (the writer names the parts in deck order).
    Xml slide(int n) const { return Xml(file_, "ppt/slides/slide" + std::to_string(n) + ".xml"); }
    int zip_slides() const {
        int n = 0;
        for (const auto& name : ooxml::zip_names(file_))
            if (name.rfind("ppt/slides/slide", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".xml") ++n;
        return n;
    }

private:
    fs::path file_;
};

// Blocks written through write() with the crest seam; the file under
// build/test-output/slides/<name>.
inline Opened write(const Blocks& blocks, const std::string& name, const std::string& lang = "en",
                    const std::string& footer = "", const std::string& scope = "", bool dividers = false,
                    bool with_crest = false) {
    fs::path file = out_dir() / name;
    slides::Written w = slides::detail::write(blocks, file, footer, lang, scope, dividers, with_crest ? crest() : no_crest());
    EXPECT_EQ(w.pptx, base::path_text(file));
    Opened o(file);
    EXPECT_EQ(static_cast<int>(w.slides), o.slide_count());
    return o;
}

// XPath of the text box whose text is exactly `text`.
inline std::string box_with(const std::string& text) {
    return "//p:sp[p:nvSpPr/p:cNvSpPr/@txBox and normalize-space(string(p:txBody))='" + text + "']";
}

// The offset and extent of the first shape an expression selects, in EMU.
struct Rect {
    long long x = 0, y = 0, cx = 0, cy = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "{" << r.x << ", " << r.y << ", " << r.cx << ", " << r.cy << "}";
}
inline Rect rect(const Xml& x, const std::string& shape) {
    const std::string xf = "(" + shape + ")[1]/*[self::p:spPr or self::p:xfrm]/descendant-or-self::*[self::a:xfrm or self::p:xfrm][1]";
    return Rect{static_cast<long long>(x.number(xf + "/a:off/@x")), static_cast<long long>(x.number(xf + "/a:off/@y")),
                static_cast<long long>(x.number(xf + "/a:ext/@cx")), static_cast<long long>(x.number(xf + "/a:ext/@cy"))};
}

}  // namespace corvane::testing::slides_fixture
