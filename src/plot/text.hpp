#pragma once
// Text measuring and drawing through pango (fontconfig fonts), in points.
// Layouts use unhinted metrics, so a text measures the same at every
// resolution and the layout of a figure does not depend on its dpi.
#include <cairo.h>

#include <string>

namespace corvane::plot {

struct Font {
    std::string family = "DejaVu Sans";
    double size = 10;  // points
    bool bold = false;
};

struct TextExtent {
    double width = 0, height = 0;  // logical box, points
    double baseline = 0;           // from the top of the box to the first line's baseline
};

// Measures a (possibly multi-line) text.
TextExtent measure_text(const std::string& text, const Font& font);

// Characters of `text` that the font (with fontconfig's fallbacks) cannot
// draw; 0 when every glyph is found.
int unknown_glyphs(const std::string& text, const Font& font);

enum class TextAlign { Left, Center, Right };
// Draws a text with the top-left corner of its box at the current origin of
// `cr` (whose user units are points), lines aligned within the box.
void draw_text(cairo_t* cr, const std::string& text, const Font& font, TextAlign align);

// Sets the font options used for every text (grey antialiasing, no hinting).
void set_text_options(cairo_t* cr);

// Each thread measures and draws through a font map, a context and caches
// of its own, made on its first text. This releases the calling thread's
// (a later text makes them again). A thread that ends releases them itself,
// except on Windows, where a worker thread that drew calls this before it
// ends (else they stay until the program ends).
void release_thread_text();

}  // namespace corvane::plot
