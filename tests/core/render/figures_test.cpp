// Figures: pictures at the text width, native charts from chart-data
// sidecars, the fallbacks to the picture, missing pictures, numbering.
#include <gtest/gtest.h>

#include <cmath>

#include "base/files.hpp"
#include "core/i18n.hpp"
#include "core/render/docx.hpp"
#include "render_support.hpp"

namespace d = corvane::core::render::docx;
namespace od = corvane::office::docx;
namespace fs = std::filesystem;
namespace i18n = corvane::core::i18n;
using corvane::testing::docx_read::Xml;
using corvane::testing::render_fixture::write_png;
using Lines = std::vector<std::string>;

namespace {

// Joins the w:t pieces of each caption. The paragraph's whole string value would also contain the
// SEQ field instruction, so it can't be compared with the shown "Figure 1: Coverage".
Lines captions(const Xml& x) {
    Lines out;
    for (xmlNodePtr p : x.nodes("//w:body/w:p[w:pPr/w:pStyle/@w:val='Caption']")) {
        std::string text;
        for (const std::string& t : x.strs(".//w:t", p)) text += t;
        out.push_back(text);
    }
    return out;
}

class Figures : public ::testing::Test {
protected:
    void SetUp() override {
        i18n::set_lang("en");
        // Each test works in a folder named after itself, so the sidecars of one test can't turn
        // another's picture into a chart.
        base_ = corvane::testing::output_dir("render/figures/" +
                                             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Files left by an earlier run go first, since a stale bars.json would change what
        // figure() produces.
        fs::remove_all(base_);
        fs::create_directories(base_);
        // The 200 by 100 picture is twice as wide as high; the height check in
        // PictureAtTheTextWidth rests on that ratio.
        write_png(base_ / "bars.png", 200, 100);
    }
    // The language is shared by the whole process, so a test that ends in French must not pass it
    // on.
    void TearDown() override { i18n::set_lang("en"); }
    // Chart data lies beside the picture under the same stem: bars.json serves bars.png.
    void sidecar(const std::string& name, const std::string& text) {
        corvane::base::write_file_atomic(base_ / name, text);
    }
    fs::path base_;
};

// The null is a gap in the series. It is accepted because one real value remains; a series of
// nulls alone falls back to the picture.
constexpr const char* kGoodSidecar = R"({"categories": ["Jan", "Feb"], "series": {"A": [1, null]}, "title": "t", "ylabel": "y"})";

TEST_F(Figures, MissingPictureLeavesAPlaceholder) {
    sidecar("lost.json", kGoodSidecar);  // a sidecar alone makes no chart
    for (const char* lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        i18n::set_lang(lang);
        d::Renderer r(d::DISTRICT_PROFILE, base_);
        r.figure("Lost chart", "lost.png");
        // An empty caption still leaves a placeholder, with nothing after the colon and blank.
        r.figure("", "lost.png");
        r.figure("Present", "bars.png");
        Xml x(corvane::testing::render_fixture::body_xml(r));
        const bool fr = std::string(lang) == "fr";
        const Lines expected = fr ? Lines{"[Figure manquante : Lost chart]", "[Figure manquante : ]"}
                                  : Lines{"[Figure missing: Lost chart]", "[Figure missing: ]"};
        // The filter leaves out captions, which have a style, and pictures, which hold a drawing,
        // so just the placeholders remain and their order is checked too.
        EXPECT_EQ(x.strs("//w:body/w:p[not(w:pPr/w:pStyle)][not(.//w:drawing)]"), expected);
        EXPECT_EQ(x.count("//w:body/w:p[1]/w:r/w:rPr/w:color[@w:val='C00000']"), 1);
        EXPECT_EQ(x.count("//w:body/w:p[1]/w:r/w:rPr/w:i"), 1);
        // A placeholder has no alignment of its own, whereas a placed picture is centred.
        EXPECT_EQ(x.count("//w:body/w:p[1]/w:pPr/w:jc"), 0);
        EXPECT_EQ(x.count("//c:chart"), 0);
        // Placeholders take no number; a French caption puts a blank before
        // the colon.
        EXPECT_EQ(captions(x), (Lines{fr ? "Figure 1 : Present" : "Figure 1: Present"}));
    }
}

TEST_F(Figures, PictureAtTheTextWidth) {
    d::Renderer r(d::DISTRICT_PROFILE, base_);
    r.figure("Coverage", "bars.png");
    r.page_section("LANDSCAPE");
    r.figure("Wide", (base_ / "bars.png").string());  // absolute path
    Xml x(corvane::testing::render_fixture::body_xml(r));
    auto sections = r.document().sections();
    ASSERT_EQ(sections.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The text width is the page width less both side margins, in EMU. It is taken from the
        // picture's own section, as the landscape one is wider.
        const od::Emu width = sections[i].page_width() - sections[i].left_margin() - sections[i].right_margin();
        xmlNodePtr p = x.nodes("//w:body/w:p[.//pic:pic]")[i];
        EXPECT_EQ(x.str("w:pPr/w:jc/@w:val", p), "center");
        EXPECT_EQ(x.number(".//wp:extent/@cx", p), width);
        EXPECT_EQ(x.number(".//wp:extent/@cy", p), width / 2);  // the picture's own proportions
        // Position 1 on the following-sibling axis is the very next paragraph, so nothing may
        // stand between a picture and its caption.
        EXPECT_EQ(x.count("following-sibling::w:p[1][w:pPr/w:pStyle/@w:val='Caption']", p), 1);
    }
    EXPECT_EQ(captions(x), (Lines{"Figure 1: Coverage", "Figure 2: Wide"}));
    // The figure number is a SEQ field, so Word can renumber the captions when figures are added
    // or moved.
    EXPECT_EQ(x.strs("//w:instrText"), (Lines{" SEQ Figure \\* ARABIC ", " SEQ Figure \\* ARABIC "}));
}

// A picture that at the text width would stand taller than the page's body
// (a chart of many facilities) is placed narrower, its proportions kept, so
// that it and its caption fit one page, portrait or landscape; a picture
// that fits keeps the text width.
TEST_F(Figures, TallPictureFitsThePageWithItsCaption) {
    // At the full text width this picture would stand four times as high as it is wide, too tall
    // for either orientation. The next one needs only 1.25 times the width and fits the portrait
    // page.
    write_png(base_ / "tall.png", 100, 400);
    write_png(base_ / "fits.png", 200, 250);
    d::Renderer r(d::ACTION_PROFILE, base_);
    r.figure("Tall", "tall.png");
    r.figure("Fits", "fits.png");
    r.page_section("LANDSCAPE");
    r.figure("Tall, landscape", "tall.png");
    Xml x(corvane::testing::render_fixture::body_xml(r));
    auto sections = r.document().sections();
    ASSERT_EQ(sections.size(), 2u);
    // Pairs of picture index and section index: the first two pictures are in the portrait
    // section, the third in the landscape one.
    const std::vector<std::pair<std::size_t, std::size_t>> pictures = {{0, 0}, {1, 0}, {2, 1}};
    for (const auto& [k, s] : pictures) {
        SCOPED_TRACE(k);
        const auto& section = sections[s];
        const double width = static_cast<double>(section.page_width() - section.left_margin() - section.right_margin());
        const double body = static_cast<double>(section.page_height() - section.top_margin() - section.bottom_margin());
        xmlNodePtr p = x.nodes("//w:body/w:p[.//pic:pic]")[k];
        const double cx = x.number(".//wp:extent/@cx", p), cy = x.number(".//wp:extent/@cy", p);
        // At least 16 mm of the body height stays free below the picture for its caption.
        EXPECT_LE(cy, body - static_cast<double>(od::mm(16)));
        EXPECT_LE(cx, width);
        if (k == 1) {
            EXPECT_EQ(cx, width);
        } else {
            EXPECT_LT(cx, width);
            // A narrowed picture uses all the height it may have, within 2 EMU for rounding, and
            // the ratio of 4.0 is that of 100 by 400 pixels.
            EXPECT_NEAR(cy, body - static_cast<double>(od::mm(16)), 2);
            EXPECT_NEAR(cy / cx, 4.0, 0.001);
        }
        EXPECT_EQ(x.count("following-sibling::w:p[1][w:pPr/w:pStyle/@w:val='Caption']", p), 1);
    }
}

TEST_F(Figures, SidecarGivesANativeChart) {
    sidecar("bars.json", kGoodSidecar);
    d::Renderer r(d::DISTRICT_PROFILE, base_);
    r.figure("Monthly visits", "bars.png");
    r.figure("", "bars.png");
    r.page_section("LANDSCAPE");
    r.figure("Landscape", "bars.png");
    Xml x(corvane::testing::render_fixture::body_xml(r));
    EXPECT_EQ(x.count("//pic:pic"), 0);
    // The drawing's name is the caption followed by the chart's number, with "Chart" standing in
    // for an empty caption. The number keeps the names distinct when captions repeat.
    EXPECT_EQ(x.strs("//wp:inline/wp:docPr/@name"), (Lines{"Monthly visits 1", "Chart 2", "Landscape 3"}));
    EXPECT_EQ(captions(x), (Lines{"Figure 1: Monthly visits", "Figure 2: ", "Figure 3: Landscape"}));
    auto sections = r.document().sections();
    // Chart 0 is in the portrait section and chart 2 in the landscape one, so the next line maps
    // index 2 to section 1.
    for (std::size_t i : {0u, 2u}) {
        const auto& s = sections[i == 0 ? 0 : 1];
        const od::Emu width = s.page_width() - s.left_margin() - s.right_margin();
        xmlNodePtr inl = x.nodes("//wp:inline")[i];
        EXPECT_EQ(x.number("wp:extent/@cx", inl), width);
        // A chart has no pixel proportions to follow, so its height is 0.52 of the width with the
        // fraction cut off: a width of 1001 would give 520.
        EXPECT_EQ(x.number("wp:extent/@cy", inl), std::trunc(width * 0.52));
    }
    EXPECT_TRUE(r.document().package().has_part("/word/charts/chart3.xml"));
}

TEST_F(Figures, SidecarFailuresFallBackToThePicture) {
    struct Case {
        std::string name;
        std::string file;  // the sidecar's file name
        std::string text;
    };
    // Each of these must end in the picture without an exception, whether the JSON can't be
    // parsed, has the wrong shape or holds nothing to draw.
    const std::vector<Case> cases = {
        {"empty categories", "bars.json", R"({"categories": [], "series": {"A": [1]}})"},
        {"no values", "bars.json", R"({"categories": ["a"], "series": {"A": [null]}})"},
        {"no fields", "bars.json", R"({})"},
        {"not JSON", "bars.json", R"({"categories": [)"},
        {"a list", "bars.json", R"([1, 2, 3])"},
        {"unreadable value", "bars.json", R"({"categories": ["a"], "series": {"A": ["many"]}})"},
        {"not UTF-8", "bars.json", "{\"categories\": [\"\xFF\"], \"series\": {\"A\": [1]}}"},
        {"full name plus .json is no sidecar", "bars.png.json", kGoodSidecar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both names are cleared because the cases share one folder; fs::remove does nothing when
        // the file is absent. The last case in particular needs bars.json gone, since its own file
        // is valid and must be ignored.
        fs::remove(base_ / "bars.json");
        fs::remove(base_ / "bars.png.json");
        sidecar(c.file, c.text);
        d::Renderer r(d::DISTRICT_PROFILE, base_);
        r.figure("Fallback", "bars.png");
        Xml x(corvane::testing::render_fixture::body_xml(r));
        EXPECT_EQ(x.count("//pic:pic"), 1);
        EXPECT_EQ(x.count("//c:chart"), 0);
        // Looks in the package as well as the body, so a failed attempt may not leave an unused
        // chart part in the document.
        EXPECT_FALSE(r.document().package().has_part("/word/charts/chart1.xml"));
        EXPECT_EQ(captions(x), (Lines{"Figure 1: Fallback"}));
    }
}

TEST_F(Figures, RelativePathsFromTheReportFolder) {
    fs::create_directories(base_ / "sub");
    write_png(base_ / "sub/in_sub.png", 10, 10);
    const fs::path before = fs::current_path();
    // With the working folder moved elsewhere, the picture can be found only through the
    // renderer's base folder.
    fs::current_path(fs::temp_directory_path());
    d::Renderer r(d::DISTRICT_PROFILE, base_);
    r.figure("Found", "sub/in_sub.png");
    // The working folder belongs to the whole process, so it is restored before the checks.
    fs::current_path(before);
    Xml x(corvane::testing::render_fixture::body_xml(r));
    EXPECT_EQ(x.count("//pic:pic"), 1);
    // A picture that exists but is no PNG or JPEG stops the rendering.
    corvane::base::write_file_atomic(base_ / "text.png", "not a picture");
    EXPECT_ANY_THROW(r.figure("Broken", "text.png"));
}

}  // namespace
