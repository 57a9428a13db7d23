#include "plot/png.hpp"

#include <cairo.h>

#include <array>
#include <cmath>
#include <cstring>

#include "base/error.hpp"
#include "base/files.hpp"

namespace corvane::plot {
namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);

std::uint32_t read_be32(std::string_view bytes, std::size_t at) {
    return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

void append_be32(std::string& out, std::uint32_t v) {
    out.push_back(char(v >> 24));
    out.push_back(char((v >> 16) & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
    out.push_back(char(v & 0xFF));
}

struct Chunk {
    std::size_t offset;  // of the length field
    std::uint32_t length;
    std::string_view type;
    std::string_view data;
    std::size_t end() const { return offset + 12 + length; }
};

// The chunks of a PNG, checked for their framing (not their CRCs).
std::vector<Chunk> chunks_of(std::string_view png) {
    if (png.size() < kSignature.size() || png.substr(0, kSignature.size()) != kSignature)
        throw base::ValueError("not a PNG image");
    std::vector<Chunk> chunks;
    std::size_t at = kSignature.size();
    while (at < png.size()) {
        if (png.size() - at < 12) throw base::ValueError("truncated PNG image");
        std::uint32_t length = read_be32(png, at);
        if (length > png.size() - at - 12) throw base::ValueError("truncated PNG image");
        chunks.push_back({at, length, png.substr(at + 4, 4), png.substr(at + 8, length)});
        at = chunks.back().end();
        if (chunks.back().type == "IEND") break;
    }
    if (chunks.empty() || chunks.front().type != "IHDR" || chunks.front().length != 13)
        throw base::ValueError("PNG image without header");
    return chunks;
}

std::array<std::uint32_t, 256> make_crc_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

}  // namespace

std::uint32_t crc32(std::string_view bytes, std::uint32_t crc) {
    static const std::array<std::uint32_t, 256> table = make_crc_table();
    std::uint32_t c = crc ^ 0xFFFFFFFFu;
    for (char ch : bytes) c = table[(c ^ std::uint8_t(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string set_png_dpi(std::string_view png, double dpi) {
    std::vector<Chunk> chunks = chunks_of(png);
    std::string body;
    auto ppm = std::uint32_t(std::lround(dpi / 0.0254));
    append_be32(body, ppm);
    append_be32(body, ppm);
    body.push_back('\x01');  // unit: metre
    std::string chunk;
    append_be32(chunk, 9);
    std::string typed = "pHYs" + body;
    chunk += typed;
    append_be32(chunk, crc32(typed));

    std::string out;
    out.reserve(png.size() + chunk.size());
    out.append(png.substr(0, chunks.front().end()));
    out += chunk;
    std::size_t at = chunks.front().end();
    for (std::size_t i = 1; i < chunks.size(); ++i) {
        if (chunks[i].type == "pHYs") {
            out.append(png.substr(at, chunks[i].offset - at));
            at = chunks[i].end();
        }
    }
    out.append(png.substr(at));
    return out;
}

PngInfo png_info(std::string_view png) {
    std::vector<Chunk> chunks = chunks_of(png);
    PngInfo info;
    info.width = int(read_be32(chunks.front().data, 0));
    info.height = int(read_be32(chunks.front().data, 4));
    for (const Chunk& c : chunks) {
        if (c.type == "pHYs" && c.length == 9 && c.data[8] == '\x01') {
            info.dpi = read_be32(c.data, 0) * 0.0254;
            break;
        }
        if (c.type == "IDAT") break;
    }
    return info;
}

PngInfo png_info(const std::filesystem::path& path) { return png_info(std::string_view(base::read_file(path))); }

Image Image::load(const std::filesystem::path& path) {
    std::string bytes = base::read_file(path);
    chunks_of(bytes);  // refuses what is no PNG before cairo sees it
    struct Reader {
        std::string_view data;
        std::size_t at = 0;
    } reader{bytes};
    auto read = [](void* closure, unsigned char* out, unsigned int length) -> cairo_status_t {
        auto* r = static_cast<Reader*>(closure);
        if (r->data.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(out, r->data.data() + r->at, length);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(read, &reader);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw base::ValueError("cannot read PNG image: " + base::path_text(path));
    }
    cairo_surface_flush(surface);
    Image image;
    image.width_ = cairo_image_surface_get_width(surface);
    image.height_ = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    cairo_format_t format = cairo_image_surface_get_format(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    image.argb_.resize(std::size_t(image.width_) * image.height_);
    for (int y = 0; y < image.height_; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < image.width_; ++x) {
            std::uint32_t v = row[x];
            if (format == CAIRO_FORMAT_RGB24) v |= 0xFF000000u;
            image.argb_[std::size_t(y) * image.width_ + x] = v;
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

Pixel Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) throw base::ValueError("pixel outside the image");
    std::uint32_t v = argb_[std::size_t(y) * width_ + x];
    int a = int(v >> 24);
    auto un = [&](int c) { return a == 0 ? 0 : (c * 255 + a / 2) / a; };
    return {un(int((v >> 16) & 0xFF)), un(int((v >> 8) & 0xFF)), un(int(v & 0xFF)), a};
}

Image::Box Image::content_box(Pixel background) const {
    Box box{width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (!(at(x, y) == background)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    if (box.right == 0) return {};
    return box;
}

}  // namespace corvane::plot
