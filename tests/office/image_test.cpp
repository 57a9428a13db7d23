// Picture sizes from PNG and JPEG headers.
#include <gtest/gtest.h>

#include "base/error.hpp"
#include "docx_samples_test.hpp"
#include "office/image.hpp"

namespace office = corvane::office;

// Width and height differ in both pictures, so swapping the two would be noticed.
TEST(ImageInfoTest, ReadsPngAndJpegSizes) {
    office::ImageInfo png = office::read_image_info(office::samples::png(200, 100));
    EXPECT_EQ(png.width_px, 200);
    EXPECT_EQ(png.height_px, 100);
    EXPECT_EQ(png.content_type, "image/png");
    EXPECT_EQ(png.extension, "png");
    office::ImageInfo jpg = office::read_image_info(office::samples::jpeg());
    EXPECT_EQ(jpg.width_px, 34);
    EXPECT_EQ(jpg.height_px, 47);
    EXPECT_EQ(jpg.content_type, "image/jpeg");
    EXPECT_DOUBLE_EQ(jpg.dpi_x, 4.0);
}

TEST(ImageInfoTest, RefusesOtherAndTruncatedFiles) {
    std::string png = office::samples::png(10, 10);
    std::string jpg = office::samples::jpeg();
    // The PNG cut at 20 bytes ends right after the width: 8 bytes of signature, 4 of length, 4 of
    // type, 4 of width. The last JPEG has 00 where a marker must begin with FF; its explicit
    // length keeps the zero bytes in the string.
    for (const std::string& bad : {std::string("GIF89a"), std::string(), png.substr(0, 20), jpg.substr(0, 30),
                                   std::string("\xFF\xD8\x00\x00", 4)})
        EXPECT_THROW(office::read_image_info(bad), corvane::base::ValueError);
}
