/*
 * Finds the pixel size, resolution and content type of a picture from its header bytes, without
 * decoding the image. read_image_info picks the PNG or JPEG reader by the leading bytes; each
 * reader walks the blocks of its format by their length fields and stops once the size and density
 * are known. Damaged headers and other formats end in base::ValueError, to which the file variant
 * adds the path.
 */
#include "office/image.hpp"

#include <cstdint>

#include "base/error.hpp"
#include "base/files.hpp"

namespace corvane::office {

namespace {

// Each byte passes through uint8_t because plain char may be signed: 0x89 would otherwise spread
// its sign bits over the result. The caller must make sure that at + 3 lies inside b.
std::uint32_t be32(std::string_view b, std::size_t at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}
std::uint16_t be16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>((std::uint8_t(b[at]) << 8) | std::uint8_t(b[at + 1]));
}

ImageInfo read_png(std::string_view b) {
    // Signature, then IHDR: length, "IHDR", width, height.
    if (b.size() < 24 || b.substr(12, 4) != "IHDR") throw base::ValueError("truncated PNG header");
    ImageInfo info;
    // A stored size above 2147483647 comes out negative here and is refused by the check at the
    // end.
    info.width_px = static_cast<int>(be32(b, 16));
    info.height_px = static_cast<int>(be32(b, 20));
    info.content_type = "image/png";
    info.extension = "png";
    // Walk the chunks before the image data for pHYs (pixels per metre).
    std::size_t at = 8;
    while (at + 12 <= b.size()) {
        std::uint32_t len = be32(b, at);
        std::string_view type = b.substr(at + 4, 4);
        if (type == "IDAT" || type == "IEND") break;
        if (type == "pHYs" && len >= 9 && at + 8 + 9 <= b.size() && b[at + 8 + 8] == 1) {
            double ppm_x = be32(b, at + 8), ppm_y = be32(b, at + 12);
            if (ppm_x > 0 && ppm_y > 0) {
                // One inch is 0.0254 metres, so 3780 pixels per metre give 3780 * 0.0254 = 96.012
                // dpi.
                info.dpi_x = ppm_x * 0.0254;
                info.dpi_y = ppm_y * 0.0254;
            }
        }
        if (len > b.size()) break;
        // A chunk is 4 bytes of length, 4 of type, the data and a 4-byte CRC. IHDR, with 13 bytes
        // of data, leads from 8 to 8 + 12 + 13 = 33.
        at += 12 + len;
    }
    if (info.width_px <= 0 || info.height_px <= 0) throw base::ValueError("PNG without a size");
    return info;
}

ImageInfo read_jpeg(std::string_view b) {
    ImageInfo info;
    info.content_type = "image/jpeg";
    info.extension = "jpeg";
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (std::uint8_t(b[at]) != 0xFF) throw base::ValueError("malformed JPEG marker");
        std::uint8_t marker = std::uint8_t(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        std::uint16_t len = be16(b, at + 2);
        // The length counts its own two bytes but not the marker, hence the minimum of 2, the len
        // - 2 bytes of payload and the step of 2 + len.
        if (len < 2 || at + 2 + len > b.size()) break;
        std::string_view seg = b.substr(at + 4, len - 2);
        if (marker == 0xE0 && seg.size() >= 12 && seg.substr(0, 5) == std::string_view("JFIF\0", 5)) {
            int units = std::uint8_t(seg[7]);
            double dx = be16(seg, 8), dy = be16(seg, 10);
            if (dx > 0 && dy > 0 && units == 1) {
                info.dpi_x = dx;
                info.dpi_y = dy;
            } else if (dx > 0 && dy > 0 && units == 2) {
                // Density per centimetre: 118 becomes 118 * 2.54 = 299.72 dpi.
                info.dpi_x = dx * 2.54;
                info.dpi_y = dy * 2.54;
            }
        }
        // Start-of-frame markers carry the size (not DHT C4, JPG C8, DAC CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (seg.size() < 5) break;
            // Byte 0 is the sample precision; the height comes before the width.
            info.height_px = be16(seg, 1);
            info.width_px = be16(seg, 3);
            if (info.width_px <= 0 || info.height_px <= 0) throw base::ValueError("JPEG without a size");
            return info;
        }
        if (marker == 0xDA) break;  // image data before any frame header
        at += 2 + len;
    }
    throw base::ValueError("truncated JPEG header");
}

}  // namespace

ImageInfo read_image_info(std::string_view bytes) {
    if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return read_png(bytes);
    if (bytes.size() >= 3 && std::uint8_t(bytes[0]) == 0xFF && std::uint8_t(bytes[1]) == 0xD8) return read_jpeg(bytes);
    throw base::ValueError("not a PNG or JPEG picture");
}

ImageInfo read_image_info_file(const std::filesystem::path& path) {
    std::string bytes = base::read_file(path);
    try {
        return read_image_info(bytes);
    } catch (const base::ValueError& e) {
        throw base::ValueError(base::path_text(path) + ": " + e.what());
    }
}

}  // namespace corvane::office
