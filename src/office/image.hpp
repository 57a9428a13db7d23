#pragma once
// Picture sizes read from PNG and JPEG headers, for placing pictures at a
// given width with their own proportions.
#include <filesystem>
#include <string>
#include <string_view>

namespace corvane::office {

struct ImageInfo {
    int width_px = 0;
    int height_px = 0;
    double dpi_x = 72.0;  // from the file's pHYs / JFIF density; 72 when absent
    double dpi_y = 72.0;
    std::string content_type;  // "image/png" or "image/jpeg"
    std::string extension;     // "png" or "jpeg"
};

// Reads the size of a PNG or JPEG held in `bytes`; base::ValueError for any
// other format or a truncated header.
ImageInfo read_image_info(std::string_view bytes);
// The same for a file.
ImageInfo read_image_info_file(const std::filesystem::path& path);

}  // namespace corvane::office
