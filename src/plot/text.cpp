#include "plot/text.hpp"

#include <pango/pangocairo.h>

#include "base/fonts/font_map.hpp"

#include <map>
#include <memory>
#include <tuple>

namespace corvane::plot {
namespace {

cairo_font_options_t* font_options() {
    static cairo_font_options_t* options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_subpixel_order(o, CAIRO_SUBPIXEL_ORDER_DEFAULT);
        return o;
    }();
    return options;
}

struct DescriptionDeleter {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};

// What one thread measures and draws with: its own font map over the
// shipped fonts (pango's maps are not to be shared between threads), a
// measuring context on it (72 units per inch, unhinted), and the font
// descriptions and measurements it has made.
struct ThreadText {
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
    std::map<std::tuple<std::string, double, bool>, std::unique_ptr<PangoFontDescription, DescriptionDeleter>>
        descriptions;
    // Layout passes measure the same labels again and again.
    std::map<std::tuple<std::string, std::string, double, bool>, TextExtent> extents;

    ThreadText() {
        // The shipped fonts through fontconfig on every system: pango's
        // default map is the Win32 one on Windows.
        map = base::fonts::new_shipped_font_map();
        context = pango_font_map_create_context(map);
        pango_cairo_context_set_resolution(context, 72.0);
        pango_cairo_context_set_font_options(context, font_options());
        pango_context_set_round_glyph_positions(context, FALSE);
    }
    ThreadText(const ThreadText&) = delete;
    ThreadText& operator=(const ThreadText&) = delete;
    ~ThreadText() {
        g_object_unref(context);
        g_object_unref(map);
    }
};

// The thread's state is reached through a plain pointer: with mingw's
// emulated thread-local storage a thread-local object's destructor runs
// after its storage is gone, so none is given one there.
thread_local ThreadText* thread_text_state = nullptr;

#ifndef _WIN32
// Elsewhere the state goes when its thread ends.
struct ThreadTextRelease {
    ThreadTextRelease() = default;
    ThreadTextRelease(const ThreadTextRelease&) = delete;
    ThreadTextRelease& operator=(const ThreadTextRelease&) = delete;
    ~ThreadTextRelease() { release_thread_text(); }
};
#endif

ThreadText& thread_text() {
    if (!thread_text_state) {
#ifndef _WIN32
        thread_local const ThreadTextRelease release;
#endif
        thread_text_state = new ThreadText;
    }
    return *thread_text_state;
}

// Font descriptions are built once per thread for each family, size and weight.
PangoFontDescription* description(const Font& font) {
    auto& cache = thread_text().descriptions;
    auto key = std::make_tuple(font.family, font.size, font.bold);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.family.c_str());
    pango_font_description_set_absolute_size(d, font.size * PANGO_SCALE);
    pango_font_description_set_weight(d, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, PANGO_STYLE_NORMAL);
    cache.emplace(key, std::unique_ptr<PangoFontDescription, DescriptionDeleter>(d));
    return d;
}

PangoContext* measuring_context() { return thread_text().context; }

PangoAlignment pango_align(TextAlign align) {
    switch (align) {
        case TextAlign::Left: return PANGO_ALIGN_LEFT;
        case TextAlign::Center: return PANGO_ALIGN_CENTER;
        case TextAlign::Right: return PANGO_ALIGN_RIGHT;
    }
    return PANGO_ALIGN_LEFT;
}

void set_up(PangoLayout* layout, const std::string& text, const Font& font) {
    pango_layout_set_font_description(layout, description(font));
    pango_layout_set_text(layout, text.c_str(), int(text.size()));
}

TextExtent measure_uncached(const std::string& text, const Font& font);

}  // namespace

void release_thread_text() {
    delete thread_text_state;
    thread_text_state = nullptr;
}

TextExtent measure_text(const std::string& text, const Font& font) {
    auto& cache = thread_text().extents;
    auto key = std::make_tuple(text, font.family, font.size, font.bold);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (cache.size() > 20000) cache.clear();
    TextExtent e = measure_uncached(text, font);
    cache.emplace(std::move(key), e);
    return e;
}

namespace {

TextExtent measure_uncached(const std::string& text, const Font& font) {
    PangoLayout* layout = pango_layout_new(measuring_context());
    set_up(layout, text, font);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    TextExtent e;
    e.width = double(logical.width) / PANGO_SCALE;
    e.height = double(logical.height) / PANGO_SCALE;
    e.baseline = double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    g_object_unref(layout);
    return e;
}

}  // namespace

int unknown_glyphs(const std::string& text, const Font& font) {
    PangoLayout* layout = pango_layout_new(measuring_context());
    set_up(layout, text, font);
    int n = pango_layout_get_unknown_glyphs_count(layout);
    g_object_unref(layout);
    return n;
}

void set_text_options(cairo_t* cr) { cairo_set_font_options(cr, font_options()); }

void draw_text(cairo_t* cr, const std::string& text, const Font& font, TextAlign align) {
    // The measuring context draws too: with unhinted metrics the glyphs land
    // where they were measured, under whatever scale `cr` has.
    PangoLayout* layout = pango_layout_new(measuring_context());
    set_up(layout, text, font);
    pango_layout_set_alignment(layout, pango_align(align));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // Without a width pango aligns lines within the widest one; the box
    // starts at logical.x.
    cairo_save(cr);
    cairo_translate(cr, -double(logical.x) / PANGO_SCALE, -double(logical.y) / PANGO_SCALE);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

}  // namespace corvane::plot
