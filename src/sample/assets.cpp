/*
 * Draws the pictures with cairo in memory and encodes them as PNG or Windows icon bytes before
 * writing them to disk. The drawing helpers take a context and scale their shapes from the size
 * passed in, so the same crest serves the large logo and the small header badge. Surfaces and
 * contexts sit in owning pointers, so they are released when an error is thrown. The encoders read
 * a surface only after flushing it, and the icon writer builds its images before the directory
 * that records their lengths and offsets.
 */
#include "sample/assets.hpp"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "base/files.hpp"

namespace corvane::sample {

namespace fs = std::filesystem;

namespace {

constexpr double PI = 3.14159265358979323846;

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// Cairo reports failure through the status of the surface it returns, not through a null pointer,
// so the status is what gets tested.
Surface make_surface(int w, int h) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), &cairo_surface_destroy);
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cairo: cannot create a surface");
    return s;
}

// Takes the colour as 0xRRGGBB: 0xC9A227 becomes 201/255, 162/255 and 39/255. The colour stays the
// context's source until another is set.
void rgb(cairo_t* cr, unsigned hex, double alpha = 1.0) {
    cairo_set_source_rgba(cr, ((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, alpha);
}

// Cairo may deliver one PNG in several pieces, so each call appends to the string that png_bytes
// passes as the closure.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::string png_bytes(cairo_surface_t* s) {
    cairo_surface_flush(s);
    std::string out;
    if (cairo_surface_write_to_png_stream(s, append_bytes, &out) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cairo: cannot encode a PNG image");
    return out;
}

// The shield outline of the crest, in a box of width w and height h at (x, y).
void shield_path(cairo_t* cr, double x, double y, double w, double h) {
    // Drops any path left over, then leaves the outline as the current path, so the caller chooses
    // whether to clip, fill or stroke it.
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w, y);
    cairo_line_to(cr, x + w, y + h * 0.45);
    cairo_curve_to(cr, x + w, y + h * 0.78, x + w * 0.72, y + h * 0.9, x + w * 0.5, y + h);
    cairo_curve_to(cr, x + w * 0.28, y + h * 0.9, x, y + h * 0.78, x, y + h * 0.45);
    cairo_close_path(cr);
}

// Walks points * 2 corners, alternating outer and inner radius. The y axis grows downward, so
// -PI/2 puts the first tip straight up. With 5 points the step is 36 degrees: an outer tip at -90,
// an inner corner at -54, and so on.
void star_path(cairo_t* cr, double cx, double cy, double r_out, double r_in, int points) {
    cairo_new_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 ? r_in : r_out;
        const double a = -PI / 2 + i * PI / points;
        if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// The crest: a green and blue shield edged in gold, a gold star over three
// marsh waves, a white cross of care on the blue half, laurel dots around.
void draw_crest(cairo_t* cr, double x, double y, double w, double h) {
    const double lw = w * 0.035;
    // Laurel branches along the lower half, one a side.
    rgb(cr, 0xC9A227);
    const double radius = w * 0.45, lcx = x + w / 2, lcy = y + h * 0.5;
    for (int i = 0; i < 14; ++i) {
        // Runs from 0.12 PI (21.6 degrees) at i = 0 to 0.62 PI (111.6 degrees) at i = 13, so the
        // last pair sits a little above the centre line.
        const double t = PI * (0.12 + 0.5 * i / 13.0);  // from straight down
        for (int side = -1; side <= 1; side += 2) {
            cairo_save(cr);
            cairo_translate(cr, lcx + side * radius * std::sin(t), lcy + radius * std::cos(t));
            cairo_rotate(cr, side * (PI / 2 - t) + (side < 0 ? PI / 2 : -PI / 2) + side * 0.5);
            cairo_scale(cr, w * 0.04, w * 0.017);
            cairo_new_path(cr);
            cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
            // The path is not part of the saved state, so the flattened circle survives the
            // restore and is filled next, while the next dot starts again from unscaled
            // coordinates.
            cairo_restore(cr);
            cairo_fill(cr);
        }
    }
    const double sx = x + w * 0.12, sy = y + h * 0.06, sw = w * 0.76, sh = h * 0.86;
    // Field: blue chief, green base.
    shield_path(cr, sx, sy, sw, sh);
    // The clip is needed only for the field and waves. Without the matching restore it would also
    // cut off the outer half of the gold edge. cairo_clip consumes the path, which is why the
    // outline is built again for that edge.
    cairo_save(cr);
    cairo_clip(cr);
    rgb(cr, 0x1F4E79);
    cairo_rectangle(cr, sx, sy, sw, sh * 0.42);
    cairo_fill(cr);
    rgb(cr, 0x2E7D4F);
    // The green reaches 1.02 of the shield height; the clip trims the excess and no gap shows at
    // the tip.
    cairo_rectangle(cr, sx, sy + sh * 0.42, sw, sh * 0.6);
    cairo_fill(cr);
    // Marsh waves.
    rgb(cr, 0xDCEFF7);
    cairo_set_line_width(cr, lw * 0.9);
    for (int k = 0; k < 3; ++k) {
        const double wy = sy + sh * (0.6 + 0.1 * k);
        cairo_new_path(cr);
        cairo_move_to(cr, sx, wy);
        for (int i = 0; i < 4; ++i) {
            const double x0 = sx + sw * i / 4.0;
            // Each quarter-width curve rises and then dips around wy. Its end direction equals the
            // start direction of the next one, so the four join without a kink.
            cairo_curve_to(cr, x0 + sw / 16, wy - sh * 0.035, x0 + sw * 3 / 16, wy + sh * 0.035, x0 + sw / 4, wy);
        }
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    // Cross of care on the chief.
    rgb(cr, 0xFFFFFF);
    // The centre at 0.21 of the height is the middle of the blue band, which is 0.42 high.
    const double cx = sx + sw * 0.5, cy = sy + sh * 0.21, arm = sw * 0.075, len = sw * 0.2;
    cairo_rectangle(cr, cx - arm, cy - len, 2 * arm, 2 * len);
    cairo_rectangle(cr, cx - len, cy - arm, 2 * len, 2 * arm);
    cairo_fill(cr);
    // Gold star above the waves.
    rgb(cr, 0xE3B92B);
    star_path(cr, sx + sw * 0.5, sy + sh * 0.5, sw * 0.1, sw * 0.042, 5);
    cairo_fill(cr);
    // Gold edge.
    shield_path(cr, sx, sy, sw, sh);
    rgb(cr, 0xC9A227);
    cairo_set_line_width(cr, lw);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// The application icon: a rounded square in the office's blue holding a
// white report sheet with three rising bars and a gold corner.
void draw_icon(cairo_t* cr, double size) {
    const double r = size * 0.18, m = size * 0.04;
    cairo_new_path(cr);
    // Cairo links each arc to the end of the previous one with a straight line, so four corner
    // arcs, taken clockwise from the top right, also give the sides.
    cairo_arc(cr, size - m - r, m + r, r, -PI / 2, 0);
    cairo_arc(cr, size - m - r, size - m - r, r, 0, PI / 2);
    cairo_arc(cr, m + r, size - m - r, r, PI / 2, PI);
    cairo_arc(cr, m + r, m + r, r, PI, 3 * PI / 2);
    cairo_close_path(cr);
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, 0, 0, size);
    cairo_pattern_add_color_stop_rgb(grad, 0, 0x2B / 255.0, 0x5C / 255.0, 0x9E / 255.0);
    cairo_pattern_add_color_stop_rgb(grad, 1, 0x17 / 255.0, 0x35 / 255.0, 0x66 / 255.0);
    cairo_set_source(cr, grad);
    cairo_fill(cr);
    // The context holds its own reference to the gradient, so this gives up only the one held
    // here.
    cairo_pattern_destroy(grad);
    // Sheet.
    const double px = size * 0.24, py = size * 0.16, pw = size * 0.52, ph = size * 0.68, fold = size * 0.14;
    cairo_new_path(cr);
    cairo_move_to(cr, px, py);
    cairo_line_to(cr, px + pw - fold, py);
    cairo_line_to(cr, px + pw, py + fold);
    cairo_line_to(cr, px + pw, py + ph);
    cairo_line_to(cr, px, py + ph);
    cairo_close_path(cr);
    rgb(cr, 0xFFFFFF);
    cairo_fill(cr);
    cairo_new_path(cr);
    // The triangle shares the sheet's cut diagonal and lies on its inner side, so it reads as a
    // folded corner.
    cairo_move_to(cr, px + pw - fold, py);
    cairo_line_to(cr, px + pw - fold, py + fold);
    cairo_line_to(cr, px + pw, py + fold);
    cairo_close_path(cr);
    rgb(cr, 0xE3B92B);
    cairo_fill(cr);
    // Bars.
    const double base = py + ph * 0.86, bw = pw * 0.18;
    const double heights[3] = {0.22, 0.38, 0.56};
    const unsigned colours[3] = {0x2E7D4F, 0x2B5C9E, 0xC0392B};
    for (int i = 0; i < 3; ++i) {
        rgb(cr, colours[i]);
        // Bars start at 0.14, 0.41 and 0.68 of the sheet width; the last ends at 0.86, leaving
        // equal margins.
        const double bx = px + pw * 0.14 + i * (bw + pw * 0.09);
        cairo_rectangle(cr, bx, base - ph * heights[i], bw, ph * heights[i]);
        cairo_fill(cr);
    }
}

// Writes the low byte first, as icon files require, whatever the machine's byte order; bits above
// the sixteenth are dropped.
void put16(std::string& s, unsigned v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>((v >> 8) & 0xff));
}
void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xffff);
    put16(s, v >> 16);
}

// A 32-bit bottom-up DIB with its AND mask, as an icon image holds it.
std::string dib_bytes(cairo_surface_t* s, int size) {
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    std::string out;
    // Mask rows hold one bit a pixel, padded to whole 4-byte groups: 16 pixels take 4 bytes, 48
    // take 8.
    const int mask_stride = ((size + 31) / 32) * 4;
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(size));
    // The height is doubled because it counts the colour rows and the mask rows together.
    put32(out, static_cast<std::uint32_t>(size * 2));
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    // For size 16 this is 1024 colour bytes plus 64 mask bytes, 1088 in all.
    put32(out, static_cast<std::uint32_t>(size * size * 4 + mask_stride * size));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    std::string mask;
    for (int row = size - 1; row >= 0; --row) {
        // Cairo stores each pixel as a native-endian 32-bit word, so the channels are taken out by
        // shifts, not by byte position.
        const auto* line = reinterpret_cast<const std::uint32_t*>(data + row * stride);
        std::string mrow(static_cast<std::size_t>(mask_stride), '\0');
        for (int x = 0; x < size; ++x) {
            const std::uint32_t p = line[x];
            const unsigned a = p >> 24;
            unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            if (a) {  // cairo keeps premultiplied colour; the icon wants it straight
                // Adding a / 2 rounds to nearest: alpha 128 with stored red 64 gives (16320 + 64)
                // / 128 = 128. The test on a also prevents a division by zero.
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
            out.push_back(static_cast<char>(b));
            out.push_back(static_cast<char>(g));
            out.push_back(static_cast<char>(r));
            out.push_back(static_cast<char>(a));
            // A set bit marks a fully transparent pixel, with the leftmost in the highest bit: x =
            // 10 sets 0x20 in byte 1. Partly transparent pixels leave it clear.
            if (a == 0) mrow[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
        }
        mask += mrow;
    }
    return out + mask;
}

}  // namespace

std::string icon_file(const std::vector<int>& sizes) {
    std::vector<std::string> images;
    for (int size : sizes) {
        auto s = make_surface(size, size);
        Context cr(cairo_create(s.get()), &cairo_destroy);
        draw_icon(cr.get(), size);
        images.push_back(size >= 256 ? png_bytes(s.get()) : dib_bytes(s.get(), size));
    }
    std::string out;
    put16(out, 0);
    put16(out, 1);  // icon
    put16(out, static_cast<unsigned>(sizes.size()));
    // Image data begins after the 6-byte header and one 16-byte entry an image: 70 for four sizes.
    // Entries and images must keep the same order, since each offset adds up the lengths before
    // it.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const int size = sizes[i];
        // Width and height have one byte each, in which 0 stands for 256.
        out.push_back(static_cast<char>(size >= 256 ? 0 : size));
        out.push_back(static_cast<char>(size >= 256 ? 0 : size));
        out.push_back(0);  // no palette
        out.push_back(0);
        put16(out, 1);   // planes
        put16(out, 32);  // bits per pixel
        put32(out, static_cast<std::uint32_t>(images[i].size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& img : images) out += img;
    return out;
}

// Each picture is complete in memory before its file is written. If a later one throws, the files
// already written stay.
std::vector<std::string> write_assets(const fs::path& dir) {
    fs::create_directories(dir);
    base::write_file_atomic(dir / "app_icon.ico", icon_file({16, 32, 48, 256}));

    {
        // A new image surface is fully transparent, and nothing paints a background here, so the
        // logo keeps a clear surround.
        auto s = make_surface(512, 560);
        Context cr(cairo_create(s.get()), &cairo_destroy);
        draw_crest(cr.get(), 0, 0, 512, 560);
        base::write_file_atomic(dir / "kolvara_logo.png", png_bytes(s.get()));
    }
    {
        const int w = 1200, h = 140;
        auto s = make_surface(w, h);
        Context ctx(cairo_create(s.get()), &cairo_destroy);
        cairo_t* cr = ctx.get();
        cairo_pattern_t* grad = cairo_pattern_create_linear(0, 0, w, 0);
        cairo_pattern_add_color_stop_rgb(grad, 0, 0x17 / 255.0, 0x35 / 255.0, 0x66 / 255.0);
        cairo_pattern_add_color_stop_rgb(grad, 0.65, 0x2B / 255.0, 0x5C / 255.0, 0x9E / 255.0);
        cairo_pattern_add_color_stop_rgb(grad, 1, 0x2E / 255.0, 0x7D / 255.0, 0x4F / 255.0);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source(cr, grad);
        cairo_fill(cr);
        cairo_pattern_destroy(grad);
        // Gold rule along the foot and faint marsh waves on the right.
        rgb(cr, 0xC9A227);
        cairo_rectangle(cr, 0, h - 6, w, 6);
        cairo_fill(cr);
        rgb(cr, 0xFFFFFF, 0.12);
        cairo_set_line_width(cr, 5);
        for (int k = 0; k < 4; ++k) {
            const double wy = 30 + 24 * k;
            cairo_new_path(cr);
            cairo_move_to(cr, 760, wy);
            for (int i = 0; i < 6; ++i) {
                // Six curves of 75 reach x = 1210, past the 1200 edge, so the waves run off the
                // picture.
                const double x0 = 760 + 75.0 * i;
                cairo_curve_to(cr, x0 + 19, wy - 10, x0 + 56, wy + 10, x0 + 75, wy);
            }
            cairo_stroke(cr);
        }
        // Drawn after the background, and in nearly the logo's proportions (104 by 114 against 512
        // by 560), so the crest is not visibly distorted.
        draw_crest(cr, 24, 10, 104, 114);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 40);
        rgb(cr, 0xFFFFFF);
        // The point is the left end of the text's baseline, not its top corner; x = 150 clears the
        // crest, whose box ends at 128.
        cairo_move_to(cr, 150, 66);
        cairo_show_text(cr, "AI-Corvane");
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 20);
        rgb(cr, 0xDCEFF7);
        cairo_move_to(cr, 152, 102);
        cairo_show_text(cr, "Lowmarch Regional Health Office  \xc2\xb7  Routine health reports");
        base::write_file_atomic(dir / "velmora_header.png", png_bytes(s.get()));
    }
    return {"app_icon.ico", "kolvara_logo.png", "velmora_header.png"};
}

}  // namespace corvane::sample
