/*
 * Checks the PNG writer and its chunks, tick positions and labels, text measuring and colour
 * parsing against fixed expected values. The PNG tests render a small figure or encode raw pixels,
 * then read the bytes back with the library's own readers or walk the chunks by hand, so that
 * writing and reading are held against each other. Unusable input has to end in an exception:
 * ValueError for bad bytes, keywords and colours, RenderError for an image too big to draw.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/error.hpp"
#include "base/files.hpp"
#include "plot/figure.hpp"
#include "plot/png.hpp"
#include "plot/text.hpp"
#include "plot/ticks.hpp"
#include "support/support.hpp"

namespace plot = corvane::plot;

TEST(PlotPng, Crc32AndResolutionChunk) {
    // The first value is the published check value of this CRC, so a wrong polynomial, bit order
    // or final inversion shows here. For no bytes the starting value and the final inversion
    // cancel out to 0.
    EXPECT_EQ(plot::crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(plot::crc32(""), 0u);

    plot::Figure fig(1.0, 0.5);
    plot::SavedSize size;
    std::string png = fig.render_png({.dpi = 150}, &size);
    EXPECT_EQ(size.width, 150);
    EXPECT_EQ(size.height, 75);
    plot::PngInfo info = plot::png_info(std::string_view(png));
    EXPECT_EQ(info.width, 150);
    EXPECT_EQ(info.height, 75);
    ASSERT_TRUE(info.dpi);
    // 150 dpi is 5905.5 per metre; stored as 5906 it reads back as 150.01. One unit is 0.0254 dpi,
    // so the tolerance allows for the rounding but not for a wrong resolution.
    EXPECT_NEAR(*info.dpi, 150, 0.05);  // whole pixels per metre

    // Setting the resolution again replaces the chunk rather than adding one.
    std::string again = plot::set_png_dpi(png, 200);
    EXPECT_EQ(again.size(), png.size());
    EXPECT_NEAR(*plot::png_info(std::string_view(again)).dpi, 200, 0.05);
    std::size_t count = 0;
    for (std::size_t at = again.find("pHYs"); at != std::string::npos; at = again.find("pHYs", at + 1)) ++count;
    EXPECT_EQ(count, 1u);

    // Every chunk's CRC is right, so strict readers accept the file.
    std::size_t at = 8;
    // The walk starts behind the eight signature bytes. A chunk takes at least 12 bytes, four each
    // for length, type and CRC, so the loop stops when no whole chunk can follow.
    while (at + 12 <= again.size()) {
        // PNG numbers are big-endian. The cast to uint8_t matters because char may be signed, and
        // a byte such as 0x89 would then widen with its upper bits set.
        auto be = [&](std::size_t i) {
            return (std::uint32_t(std::uint8_t(again[i])) << 24) | (std::uint32_t(std::uint8_t(again[i + 1])) << 16) |
                   (std::uint32_t(std::uint8_t(again[i + 2])) << 8) | std::uint32_t(std::uint8_t(again[i + 3]));
        };
        std::uint32_t length = be(at);
        // The CRC covers the type and the data but not the length field, hence the start at +4 and
        // the four extra bytes.
        std::string_view typed(again.data() + at + 4, length + 4);
        EXPECT_EQ(be(at + 8 + length), plot::crc32(typed)) << std::string(typed.substr(0, 4));
        at += 12 + length;
    }
    EXPECT_EQ(at, again.size());
}

// A figure's texts travel in its PNG, beside the pixels: read back whole
// (UTF-8 kept), the image unchanged, a keyword set twice holding the later
// text.
TEST(PlotPng, TextsTravelInThePicture) {
    plot::Figure fig(1.0, 0.5);
    const std::string plain = fig.render_png({.dpi = 150});
    EXPECT_TRUE(plot::png_texts(plain).empty());
    fig.set_text("chart-data", "first");
    fig.set_text("chart-data", "{\"name\": \"Centre de Santé Intégré\"}");
    fig.set_text("other", "");
    const std::string png = fig.render_png({.dpi = 150});
    const auto texts = plot::png_texts(png);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts.at("chart-data"), "{\"name\": \"Centre de Santé Intégré\"}");
    EXPECT_EQ(texts.at("other"), "");
    const plot::PngInfo info = plot::png_info(std::string_view(png));
    EXPECT_EQ(info.width, 150);
    EXPECT_EQ(info.height, 75);
    // An IEND chunk has no data and takes 12 bytes, so matching the plain file's tail shows that
    // the texts went in before it.
    EXPECT_TRUE(png.ends_with(plain.substr(plain.size() - 12)));  // the IEND chunk closes it
    // A PNG keyword has 1 to 79 bytes and no control characters: the three cases are empty, a line
    // break and one byte too long.
    for (const std::string& keyword : {std::string(), std::string("bad\nkeyword"), std::string(80, 'k')})
        EXPECT_THROW(plot::add_png_text(plain, keyword, "x"), corvane::base::ValueError) << keyword.size();
    EXPECT_THROW(plot::png_texts("not a png"), corvane::base::ValueError);
}

TEST(PlotPng, RefusesWhatIsNoPng) {
    EXPECT_THROW(plot::png_info(std::string_view("<html>login</html>")), corvane::base::ValueError);
    EXPECT_THROW(plot::set_png_dpi("\x89PNG\r\n\x1a\n\0\0", 100), corvane::base::ValueError);
    corvane::testing::TempDir dir;
    corvane::base::write_file_atomic(dir.path() / "fake.png", "not an image");
    EXPECT_THROW(plot::Image::load(dir.path() / "fake.png"), corvane::base::ValueError);
}

TEST(PlotTicks, NiceLocator) {
    struct Case {
        double lo, hi;
        int nbins;
        std::vector<double> ticks;
    };
    // The bin count is an upper limit, and the ticks cover the range out to whole steps. For 0 to
    // 112 with 5 bins a step of 20 would need 6 intervals, so 25 is taken and the last tick is
    // 125. The empty range 5 to 5 comes out as 4.5 to 5.5.
    const Case cases[] = {
        {0, 1.12, 5, {0, 0.25, 0.5, 0.75, 1.0, 1.25}},
        {0, 112, 5, {0, 25, 50, 75, 100, 125}},
        {0, 22, 9, {0, 2.5, 5, 7.5, 10, 12.5, 15, 17.5, 20, 22.5}},
        {0, 110, 9, {0, 20, 40, 60, 80, 100, 120}},
        {-3, 7, 5, {-5, -2.5, 0, 2.5, 5, 7.5}},
        {0, 58181, 5, {0, 20000, 40000, 60000}},
        {5, 5, 4, {4.5, 4.75, 5.0, 5.25, 5.5}},
    };
    for (const Case& c : cases) {
        plot::MaxNLocator locator;
        locator.nbins = c.nbins;
        std::vector<double> got = locator.ticks(c.lo, c.hi, 0);
        ASSERT_EQ(got.size(), c.ticks.size()) << c.lo << ".." << c.hi;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.ticks[i], 1e-9) << c.lo << ".." << c.hi;
    }
}

TEST(PlotTicks, PlainLabels) {
    EXPECT_EQ(plot::plain_tick_labels({0, 20, 40}), (std::vector<std::string>{"0", "20", "40"}));
    // The labels of one axis share their number of decimals: 0.25 needs two, so 0 becomes 0.00.
    EXPECT_EQ(plot::plain_tick_labels({0, 0.25, 0.5}), (std::vector<std::string>{"0.00", "0.25", "0.50"}));
    EXPECT_EQ(plot::plain_tick_labels({-2, 0, 2.5}), (std::vector<std::string>{"\u22122.0", "0.0", "2.5"}));
    // 0.1 + 0.2 is 0.30000000000000004 as a double; such noise must not add decimals.
    EXPECT_EQ(plot::plain_tick_labels({0.1 + 0.2, 0.6}), (std::vector<std::string>{"0.3", "0.6"}));
    // Rounded to one decimal this is zero, and the minus goes with it.
    EXPECT_EQ(plot::plain_number(-0.0001, 1), "0.0");
}

TEST(PlotText, FrenchAndTypographicCharactersHaveGlyphs) {
    plot::Font font{"DejaVu Sans", 9, false};
    for (const char* text : {"Complétude et promptitude", "Couverture (%) — élevée", "58\u202F181", "\u221210",
                             "Équité ÀÉÈÊËÎÏÔÙÛÜÇ œ « »"}) {
        EXPECT_EQ(plot::unknown_glyphs(text, font), 0) << text;
        EXPECT_GT(plot::measure_text(text, font).width, 0) << text;
    }
    // Sizes are in points whatever the resolution: twice the size, twice the width.
    double w9 = plot::measure_text("Penta 3", font).width;
    double w18 = plot::measure_text("Penta 3", plot::Font{"DejaVu Sans", 18, false}).width;
    EXPECT_NEAR(w18, 2 * w9, 0.05 * w9);
    // Two lines are about twice as high as one.
    double h1 = plot::measure_text("Penta", font).height;
    double h2 = plot::measure_text("Penta\n3", font).height;
    EXPECT_NEAR(h2, 2 * h1, 0.2 * h1);
}

TEST(PlotColour, HexTexts) {
    EXPECT_EQ(plot::parse_colour("#FF0000"), (plot::Rgba{1, 0, 0, 1}));
    EXPECT_EQ(plot::parse_colour("#00ff0080").a, 128 / 255.0);
    EXPECT_EQ(plot::parse_colour("#fff"), (plot::Rgba{1, 1, 1, 1}));
    EXPECT_EQ(plot::parse_colour("none").a, 0);
    for (const char* bad : {"", "red", "#12345", "#GGGGGG", "123456"})
        EXPECT_THROW(plot::parse_colour(bad), corvane::base::ValueError) << bad;
}

TEST(PlotPng, EncodedPixelsReadBackExactly) {
    // Heights below and above the size at which the image is deflated in
    // bands side by side; every pixel must come back as written.
    corvane::testing::TempDir dir;
    for (int height : {1, 5, 300, 700}) {
        // A row is 37 x 3 = 111 bytes, not a multiple of four, so code that assumed padded rows
        // would shift the picture.
        const int width = 37;
        std::vector<unsigned char> rgb(std::size_t(width) * 3 * height);
        std::uint32_t seed = 12345;
        for (std::size_t i = 0; i < rgb.size(); ++i) {
            // The fixed seed gives the same picture each run. Of every 50 pixels, 40 take the flat
            // values 200, 201 and 202 and 10 take the top byte of this generator.
            seed = seed * 1103515245u + 12345u;
            // Mostly flat colour with some noise, as in a chart.
            rgb[i] = (i / 3) % 50 < 40 ? static_cast<unsigned char>(200 + i % 3) : static_cast<unsigned char>(seed >> 24);
        }
        std::string png = plot::encode_png_rgb(rgb.data(), width, height, std::size_t(width) * 3, 96);
        // Encoding again must give the same bytes, so the result may not depend on the order in
        // which bands finish.
        EXPECT_EQ(png, plot::encode_png_rgb(rgb.data(), width, height, std::size_t(width) * 3, 96));
        auto path = dir.path() / ("image" + std::to_string(height) + ".png");
        corvane::base::write_file_atomic(path, png);
        plot::Image image = plot::Image::load(path);
        ASSERT_EQ(image.width(), width);
        ASSERT_EQ(image.height(), height);
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = rgb.data() + (std::size_t(y) * width + x) * 3;
                // Mismatches are counted, so a broken encoder gives one message per height and not
                // thousands. The source has no alpha, and the loaded pixel must be opaque.
                wrong += !(image.at(x, y) == plot::Pixel{p[0], p[1], p[2], 255});
            }
        EXPECT_EQ(wrong, 0) << height;
        EXPECT_NEAR(*plot::png_info(std::string_view(png)).dpi, 96, 0.05);
    }
}

TEST(PlotPng, AnImageOverTheSurfaceLimitOnOneSideIsAClearError) {
    // A value label far to the left of a bar chart's axis: the cropped image
    // grows wide and stays low, within the pixel count but over the side an
    // image surface holds. Also the height alone, and both within the limit.
    struct Case {
        double x, y;
        bool fits;
    };
    // Were the axis as wide as the whole figure (6.6 x 150 = 990 pixels for 112 units), a unit
    // would take about 8.8 pixels: x = -20000 lies some 177,000 pixels out, -400 about 3,500,
    // which fits.
    const Case cases[] = {{-20000, 1, false}, {1, -20000, false}, {-400, 1, true}};
    for (const Case& c : cases) {
        plot::Figure fig(6.6, 1.6);
        plot::Axes& ax = fig.axes();
        ax.barh({0, 1}, {80, 100});
        ax.set_xlim(0, 112);
        ax.set_ylim(-0.5, 1.5);
        ax.text(c.x, c.y, "far off");
        corvane::testing::TempDir dir;
        const auto path = dir.path() / "chart.png";
        if (c.fits) {
            plot::SavedSize size = fig.save_png(path, {.dpi = 150, .tight = true});
            EXPECT_LE(size.width, plot::MAX_IMAGE_SIDE) << c.x;
            EXPECT_TRUE(std::filesystem::exists(path));
            continue;
        }
        try {
            fig.save_png(path, {.dpi = 150, .tight = true});
            ADD_FAILURE() << "drew an image over the limit: " << c.x << ", " << c.y;
        } catch (const plot::RenderError& e) {
            EXPECT_NE(std::string(e.what()).find("the image would be too large"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("at most 32767 a side"), std::string::npos) << e.what();
        }
        // A refused image must leave no file behind, not even a partial one.
        EXPECT_FALSE(std::filesystem::exists(path)) << c.x;
    }
}
