/*
 * Reads, edits and writes PNG images held as byte strings. Functions that take PNG bytes first run
 * them through chunks_of, which cuts them into views of the caller's bytes, so an edit copies the
 * untouched ranges verbatim and splices its new chunk between them. Both encoders hand a row
 * callback to encode_rows, which filters the rows, has zlib_stream deflate them in bands and wraps
 * the result in chunks. Loading decodes through cairo into a vector of premultiplied words, which
 * the pixel accessor divides back by alpha.
 */
#include "plot/png.hpp"

#include <cairo.h>
#include <zlib.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

#include "base/error.hpp"
#include "base/files.hpp"

namespace corvane::plot {
namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);

// The casts through uint8_t stop bytes of 0x80 and above from being sign-extended where char is
// signed. Nothing is bounds-checked: the caller must ensure at + 4 <= bytes.size().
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

// The views point into the bytes given to chunks_of, so a chunk must not outlive them.
struct Chunk {
    std::size_t offset;  // of the length field
    std::uint32_t length;
    std::string_view type;
    std::string_view data;
    // The length field counts the data alone; the 12 adds length, type and CRC at four bytes each.
    // An IHDR at offset 8 with 13 data bytes ends at 33.
    std::size_t end() const { return offset + 12 + length; }
};

// The chunks of a PNG, checked for their framing (not their CRCs).
std::vector<Chunk> chunks_of(std::string_view png) {
    if (png.size() < kSignature.size() || png.substr(0, kSignature.size()) != kSignature)
        throw base::ValueError("not a PNG image");
    std::vector<Chunk> chunks;
    std::size_t at = kSignature.size();
    while (at < png.size()) {
        // An empty chunk still takes 12 bytes. This test also keeps the subtraction in the next
        // length check from wrapping below zero.
        if (png.size() - at < 12) throw base::ValueError("truncated PNG image");
        std::uint32_t length = read_be32(png, at);
        if (length > png.size() - at - 12) throw base::ValueError("truncated PNG image");
        chunks.push_back({at, length, png.substr(at + 4, 4), png.substr(at + 8, length)});
        at = chunks.back().end();
        // Bytes after IEND get no entry here, but the editing functions still copy them.
        if (chunks.back().type == "IEND") break;
    }
    // The fixed length of 13 lets png_info read width and height from the first chunk without a
    // check of its own.
    if (chunks.empty() || chunks.front().type != "IHDR" || chunks.front().length != 13)
        throw base::ValueError("PNG image without header");
    return chunks;
}

}  // namespace

// Passing an earlier result as `crc` continues that sum over more bytes. The leading :: selects
// zlib's function; without it the name would mean this one.
std::uint32_t crc32(std::string_view bytes, std::uint32_t crc) {
    return std::uint32_t(::crc32(uLong(crc), reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

std::string set_png_dpi(std::string_view png, double dpi) {
    std::vector<Chunk> chunks = chunks_of(png);
    std::string body;
    // An inch is 0.0254 m, so 96 dpi is 3779.53 pixels per metre, stored as 3780.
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
    // `at` is the first input byte not yet copied. Each old pHYs is dropped by copying up to its
    // offset and moving `at` past its end, so duplicates go too. The loop starts at 1 because IHDR
    // is already in the output.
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
    // The sum starts at the type and leaves out the length field. It is complete before
    // append_be32 can reallocate `out`, so the view is still valid when read.
    append_be32(out, crc32(std::string_view(out).substr(start)));
}

}  // namespace

std::string add_png_text(std::string_view png, std::string_view keyword, std::string_view text) {
    const std::vector<Chunk> chunks = chunks_of(png);
    if (keyword.empty() || keyword.size() > 79 ||
        std::any_of(keyword.begin(), keyword.end(), [](char c) { return c < ' ' || c == '\x7f'; }))
        throw base::ValueError("a PNG text needs a keyword of 1 to 79 printable characters");
    // Keyword, no compression (flag and method 0), no language tag, no
    // translated keyword, then the text.
    std::string data(keyword);
    // The first zero ends the keyword, the next two are flag and method, and the last two end the
    // empty language tag and translated keyword. The explicit length matters: a bare literal would
    // stop at its first zero.
    data += std::string("\0\0\0\0\0", 5);
    data += text;
    // Without an IEND the new chunk goes at the very end.
    const std::size_t end = chunks.back().type == "IEND" ? chunks.back().offset : png.size();
    std::string out(png.substr(0, end));
    append_chunk(out, "iTXt", data);
    out.append(png.substr(end));
    return out;
}

std::map<std::string, std::string> png_texts(std::string_view png) {
    std::map<std::string, std::string> out;
    for (const Chunk& c : chunks_of(png)) {
        if (c.type != "iTXt") continue;
        const std::size_t key_end = c.data.find('\0');
        // The size test ensures that the flag and method bytes exist; a nonzero flag means
        // compressed text, which is skipped. For the keyword "Title" as add_png_text writes it,
        // key_end is 5, lang_end 8, translated_end 9, and the text starts at 10.
        if (key_end == std::string_view::npos || c.data.size() < key_end + 3 || c.data[key_end + 1] != '\0') continue;
        const std::size_t lang_end = c.data.find('\0', key_end + 3);
        if (lang_end == std::string_view::npos) continue;
        const std::size_t translated_end = c.data.find('\0', lang_end + 1);
        if (translated_end == std::string_view::npos) continue;
        // emplace leaves an existing key alone, so the first text of a keyword wins.
        out.emplace(std::string(c.data.substr(0, key_end)), std::string(c.data.substr(translated_end + 1)));
    }
    return out;
}

namespace {

constexpr int kLevel = 1;  // charts are flat colour: the fastest level packs them nearly as well

// One horizontal band of the filtered image, deflated on its own. Bands end
// with a sync flush, so their outputs join into one deflate stream.
struct Band {
    std::string_view in;
    bool last = false;
    std::string out;
    uLong adler = 1;
    // Stays false if deflate cannot even start; zlib_stream checks it once the threads are joined.
    bool ok = false;
};

// Runs on several threads at once without locks because each call touches only its own band.
void deflate_band(Band& band) {
    z_stream z{};
    // Negative window bits give raw deflate. A zlib header and trailer per band would break the
    // joined stream, so zlib_stream writes one of each for the whole.
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    // deflateBound does not cover the extra bytes of a sync flush, hence the spare 64.
    const std::size_t bound = deflateBound(&z, uLong(band.in.size())) + 64;
    std::unique_ptr<Bytef[]> buffer(new Bytef[bound]);  // left uninitialised: deflate writes it
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(band.in.data()));
    z.avail_in = uInt(band.in.size());
    z.next_out = buffer.get();
    z.avail_out = uInt(bound);
    int status = deflate(&z, band.last ? Z_FINISH : Z_SYNC_FLUSH);
    // A single deflate call must take the whole band: the last one has to reach the stream's end,
    // the others have to use up their input.
    band.ok = band.last ? status == Z_STREAM_END : (status == Z_OK && z.avail_in == 0);
    band.out.assign(reinterpret_cast<const char*>(buffer.get()), z.total_out);
    deflateEnd(&z);
    band.adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(band.in.data()), uInt(band.in.size()));
}

// A zlib stream of `data`, made of up to four bands deflated side by side
// (the split depends only on the size, so equal images give equal bytes).
std::string zlib_stream(std::string_view data, std::size_t row_size, std::size_t rows) {
    // One band per 128 rows, held between 1 and 4: 100 rows give 1, 300 give 2, 512 or more give
    // 4.
    std::size_t count = std::clamp<std::size_t>(rows / 128, 1, 4);
    std::vector<Band> bands(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Each band ends where the next begins, so no row is lost to rounding: 257 rows in two
        // bands split into 0 to 128 and 128 to 257.
        std::size_t from = rows * i / count, to = rows * (i + 1) / count;
        bands[i].in = data.substr(from * row_size, (to - from) * row_size);
        bands[i].last = i + 1 == count;
    }
    std::vector<std::thread> workers;
    // The threads hold references into `bands`, which must not be resized before the joins. The
    // calling thread takes band 0, so a single band starts no thread.
    for (std::size_t i = 1; i < count; ++i) workers.emplace_back(deflate_band, std::ref(bands[i]));
    deflate_band(bands[0]);
    for (auto& w : workers) w.join();
    std::string out("\x78\x01", 2);  // deflate, 32 KiB window, fastest level
    uLong adler = bands[0].adler;
    for (std::size_t i = 0; i < count; ++i) {
        // Checked only after the joins, since destroying a joinable thread during a throw would
        // terminate the program.
        if (!bands[i].ok) throw base::ValueError("cannot compress the PNG image");
        out += bands[i].out;
        // The stream's checksum covers the uncompressed bytes, so combining needs the input length
        // of the band being added, not its compressed size.
        if (i > 0) adler = adler32_combine(adler, bands[i].adler, z_off_t(bands[i].in.size()));
    }
    append_be32(out, std::uint32_t(adler));
    return out;
}

// Filters the rows that `fill_row(y, rgb)` gives (Up; Sub for the first
// row, which has none above) and wraps them as a PNG.
template <class FillRow>
std::string encode_rows(int width, int height, double dpi, FillRow&& fill_row) {
    if (width <= 0 || height <= 0) throw base::ValueError("a PNG image needs at least one pixel");
    // Each row is preceded by one byte naming its filter.
    const std::size_t n = std::size_t(width) * 3, row_size = n + 1;
    std::unique_ptr<unsigned char[]> filtered_bytes(new unsigned char[row_size * std::size_t(height)]);
    std::vector<unsigned char> row_buffer(n), prev_buffer(n);
    for (int y = 0; y < height; ++y) {
        // The callback must write all n bytes: after the swaps below, the buffer still holds an
        // older row.
        fill_row(y, row_buffer.data());
        unsigned char* __restrict out = filtered_bytes.get() + std::size_t(y) * row_size;
        const unsigned char* __restrict row = row_buffer.data();
        const unsigned char* __restrict prev = prev_buffer.data();
        if (y == 0) {
            out[0] = 1;
            // Subtracts the same colour of the pixel to the left, three bytes back, modulo 256: 10
            // after 250 is stored as 16.
            for (std::size_t i = 0; i < n; ++i) out[i + 1] = static_cast<unsigned char>(row[i] - (i >= 3 ? row[i - 3] : 0));
        } else {
            out[0] = 2;
            for (std::size_t i = 0; i < n; ++i) out[i + 1] = static_cast<unsigned char>(row[i] - prev[i]);
        }
        row_buffer.swap(prev_buffer);
    }
    std::string png(kSignature);
    std::string header;
    append_be32(header, std::uint32_t(width));
    append_be32(header, std::uint32_t(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, adaptive filters, no interlace
    append_chunk(png, "IHDR", header);
    std::string phys;
    auto ppm = std::uint32_t(std::lround(dpi / 0.0254));
    append_be32(phys, ppm);
    append_be32(phys, ppm);
    phys.push_back('\x01');  // unit: metre
    // Must come before IDAT, where png_info stops looking.
    append_chunk(png, "pHYs", phys);
    std::string_view filtered(reinterpret_cast<const char*>(filtered_bytes.get()), row_size * std::size_t(height));
    append_chunk(png, "IDAT", zlib_stream(filtered, row_size, std::size_t(height)));
    append_chunk(png, "IEND", "");
    return png;
}

}  // namespace

std::string encode_png_rgb(const unsigned char* rgb, int width, int height, std::size_t stride, double dpi) {
    return encode_rows(width, height, dpi, [&](int y, unsigned char* out) {
        std::memcpy(out, rgb + std::size_t(y) * stride, std::size_t(width) * 3);
    });
}

std::string encode_png_xrgb32(const unsigned char* data, int width, int height, std::size_t stride, double dpi) {
    return encode_rows(width, height, dpi, [&](int y, unsigned char* __restrict out) {
        const auto* __restrict words = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t v = words[x];
            // Shifting the word's value rather than picking bytes gives the same result in either
            // byte order; the casts drop the higher bits.
            out[3 * x] = static_cast<unsigned char>(v >> 16);
            out[3 * x + 1] = static_cast<unsigned char>(v >> 8);
            out[3 * x + 2] = static_cast<unsigned char>(v);
        }
    });
}

PngInfo png_info(std::string_view png) {
    std::vector<Chunk> chunks = chunks_of(png);
    PngInfo info;
    info.width = int(read_be32(chunks.front().data, 0));
    info.height = int(read_be32(chunks.front().data, 4));
    for (const Chunk& c : chunks) {
        // Unit 1 means metre. With another unit the numbers give no resolution, and dpi stays
        // empty.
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
    // A lambda without captures converts to the plain function pointer cairo takes, so its state
    // travels through `closure`. A request for more bytes than remain fails as a whole.
    auto read = [](void* closure, unsigned char* out, unsigned int length) -> cairo_status_t {
        auto* r = static_cast<Reader*>(closure);
        if (r->data.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(out, r->data.data() + r->at, length);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(read, &reader);
    // On failure cairo returns an error surface rather than null, so the status is what must be
    // tested.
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
        // Surface rows may be padded, so they are found by stride and packed tightly into argb_.
        // The copy must finish before the surface is destroyed, which frees its pixels.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < image.width_; ++x) {
            std::uint32_t v = row[x];
            // RGB24 leaves the top byte undefined; setting it to 255 makes these pixels opaque for
            // `at`.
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
    // Undoes the premultiplication, rounded to nearest: a stored 64 at alpha 128 gives (16320 +
    // 64) / 128 = 128. Alpha 0 returns 0 instead of dividing by zero.
    auto un = [&](int c) { return a == 0 ? 0 : (c * 255 + a / 2) / a; };
    return {un(int((v >> 16) & 0xFF)), un(int((v >> 8) & 0xFF)), un(int(v & 0xFF)), a};
}

Image::Box Image::content_box(Pixel background) const {
    // Starts inside out so that the first differing pixel sets all four sides; a lone one at (3,
    // 5) gives {3, 5, 4, 6}.
    Box box{width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (!(at(x, y) == background)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    // Any hit makes `right` at least 1, so 0 means that no pixel differed.
    if (box.right == 0) return {};
    return box;
}

}  // namespace corvane::plot
