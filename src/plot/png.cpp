#include "plot/png.hpp"

#include <cairo.h>
#include <zlib.h>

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

}  // namespace

std::uint32_t crc32(std::string_view bytes, std::uint32_t crc) {
    return std::uint32_t(::crc32(uLong(crc), reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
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

namespace {

void append_chunk(std::string& out, std::string_view type, std::string_view data) {
    append_be32(out, std::uint32_t(data.size()));
    std::size_t start = out.size();
    out.append(type);
    out.append(data);
    append_be32(out, crc32(std::string_view(out).substr(start)));
}

}  // namespace

namespace {

constexpr int kStrategy = Z_DEFAULT_STRATEGY;

// Streams filtered rows into deflate; rows come one at a time as RGB bytes.
class RowEncoder {
public:
    RowEncoder(int width, int height, double dpi, int level) : row_bytes_(std::size_t(width) * 3) {
        if (width <= 0 || height <= 0) throw base::ValueError("a PNG image needs at least one pixel");
        prev_.assign(row_bytes_, 0);
        up_.resize(row_bytes_ + 1);
        if (deflateInit2(&z_, level, Z_DEFLATED, 15, 8, kStrategy) != Z_OK)
            throw base::ValueError("cannot start the PNG compressor");
        png_.assign(kSignature);
        std::string header;
        append_be32(header, std::uint32_t(width));
        append_be32(header, std::uint32_t(height));
        header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, adaptive filters, no interlace
        append_chunk(png_, "IHDR", header);
        std::string phys;
        auto ppm = std::uint32_t(std::lround(dpi / 0.0254));
        append_be32(phys, ppm);
        append_be32(phys, ppm);
        phys.push_back('\x01');
        append_chunk(png_, "pHYs", phys);
        // The IDAT chunk: its length is filled in at the end.
        idat_at_ = png_.size();
        png_.append("\0\0\0\0IDAT", 8);
    }
    ~RowEncoder() { deflateEnd(&z_); }
    RowEncoder(const RowEncoder&) = delete;
    RowEncoder& operator=(const RowEncoder&) = delete;

    // The row's RGB bytes go in row(); then push().
    unsigned char* row() { return row_.data(); }
    void start_row() { row_.resize(row_bytes_); }

    void push() {
        // Chart images repeat from row to row, so every row but the first
        // takes the Up filter; the first, with no row above, takes Sub.
        const std::size_t n = row_bytes_;
        unsigned char* __restrict out = up_.data();
        const unsigned char* __restrict row = row_.data();
        const unsigned char* __restrict prev = prev_.data();
        if (first_) {
            out[0] = 1;
            for (std::size_t i = 0; i < n; ++i) out[i + 1] = static_cast<unsigned char>(row[i] - (i >= 3 ? row[i - 3] : 0));
            first_ = false;
        } else {
            out[0] = 2;
            for (std::size_t i = 0; i < n; ++i) out[i + 1] = static_cast<unsigned char>(row[i] - prev[i]);
        }
        feed(up_, Z_NO_FLUSH);
        prev_.swap(row_);
    }

    std::string finish() {
        feed({}, Z_FINISH);
        std::size_t length = png_.size() - idat_at_ - 8;
        for (int k = 0; k < 4; ++k) png_[idat_at_ + k] = char((length >> (24 - 8 * k)) & 0xFF);
        append_be32(png_, crc32(std::string_view(png_).substr(idat_at_ + 4)));
        append_chunk(png_, "IEND", "");
        return std::move(png_);
    }

private:
    void feed(const std::vector<unsigned char>& data, int flush) {
        z_.next_in = const_cast<Bytef*>(data.data());
        z_.avail_in = uInt(data.size());
        unsigned char out[65536];
        do {
            z_.next_out = out;
            z_.avail_out = sizeof out;
            int status = deflate(&z_, flush);
            if (status == Z_STREAM_ERROR) throw base::ValueError("cannot compress the PNG image");
            png_.append(reinterpret_cast<const char*>(out), sizeof out - z_.avail_out);
        } while (z_.avail_out == 0 || (flush == Z_FINISH && z_.avail_in > 0));
    }

    std::size_t row_bytes_;
    std::vector<unsigned char> row_, prev_, up_;
    bool first_ = true;
    z_stream z_{};
    std::string png_;
    std::size_t idat_at_ = 0;
};

constexpr int kLevel = 1;

}  // namespace

std::string encode_png_rgb(const unsigned char* rgb, int width, int height, std::size_t stride, double dpi) {
    RowEncoder encoder(width, height, dpi, kLevel);
    for (int y = 0; y < height; ++y) {
        encoder.start_row();
        std::memcpy(encoder.row(), rgb + std::size_t(y) * stride, std::size_t(width) * 3);
        encoder.push();
    }
    return encoder.finish();
}

std::string encode_png_xrgb32(const unsigned char* data, int width, int height, std::size_t stride, double dpi) {
    RowEncoder encoder(width, height, dpi, kLevel);
    for (int y = 0; y < height; ++y) {
        encoder.start_row();
        unsigned char* __restrict out = encoder.row();
        const auto* __restrict words = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t v = words[x];
            out[3 * x] = static_cast<unsigned char>(v >> 16);
            out[3 * x + 1] = static_cast<unsigned char>(v >> 8);
            out[3 * x + 2] = static_cast<unsigned char>(v);
        }
        encoder.push();
    }
    return encoder.finish();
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
