#pragma once
// PNG helpers of the chart library: the resolution chunk (pHYs) that says
// at how many dots per inch an image was drawn, the texts an image carries
// beside its pixels (iTXt), and reading images back.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::plot {

// The CRC-32 used by PNG chunks (and zip files).
std::uint32_t crc32(std::string_view bytes, std::uint32_t crc = 0);

// Returns the PNG with a pHYs chunk for `dpi` right after its IHDR chunk;
// an existing pHYs chunk is replaced. Throws base::ValueError when the
// bytes are no PNG.
std::string set_png_dpi(std::string_view png, double dpi);

// Returns the PNG with an uncompressed iTXt chunk holding the UTF-8 `text`
// under `keyword` (1 to 79 printable Latin-1 characters) just before its
// IEND chunk. Throws base::ValueError when the bytes are no PNG or the
// keyword cannot name a chunk.
std::string add_png_text(std::string_view png, std::string_view keyword, std::string_view text);
// The uncompressed iTXt texts of a PNG by keyword (the first of a keyword
// that stands twice). Throws base::ValueError when the bytes are no PNG.
std::map<std::string, std::string> png_texts(std::string_view png);

// Encodes 8-bit RGB rows (3 bytes a pixel, `stride` bytes from one row to
// the next) as a PNG carrying `dpi` in its pHYs chunk. Rows take the Up
// filter (the first Sub); tall images are deflated in up to four bands on
// helper threads. No timestamp or other varying chunk is written, so equal
// pixels give equal bytes.
std::string encode_png_rgb(const unsigned char* rgb, int width, int height, std::size_t stride, double dpi);
// The same from 32-bit native-endian words 0x??RRGGBB (cairo's RGB24 image
// surfaces).
std::string encode_png_xrgb32(const unsigned char* data, int width, int height, std::size_t stride, double dpi);

struct PngInfo {
    int width = 0;
    int height = 0;
    std::optional<double> dpi;  // from pHYs in pixels per metre; absent without one
};
// Reads the header chunks of a PNG. Throws base::ValueError when the bytes
// are no PNG.
PngInfo png_info(std::string_view png);
PngInfo png_info(const std::filesystem::path& path);

// 8-bit colour of one pixel, not premultiplied.
struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
};

// A decoded image (through cairo's PNG reader).
class Image {
public:
    // Throws base::ValueError when the file cannot be read as a PNG.
    static Image load(const std::filesystem::path& path);
    int width() const { return width_; }
    int height() const { return height_; }
    // The pixel at column x, row y (0,0 is the top left corner).
    Pixel at(int x, int y) const;
    // The smallest rectangle holding every pixel that differs from `background`:
    // {left, top, right (exclusive), bottom (exclusive)}; all zero when none.
    struct Box {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    Box content_box(Pixel background) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> argb_;  // premultiplied, row after row
};

}  // namespace corvane::plot
