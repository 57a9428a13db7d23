/*
 * Measures and breaks text with Pango on a single layout that all calls share. Each measuring call
 * therefore holds the mutex, sets its font first and then sets whatever width and text it needs,
 * since the values of the previous call are still on the layout. Lengths are in points outside and
 * in Pango units, 1024 to the point, inside.
 */
#include "office/text_measure.hpp"

#include <fontconfig/fontconfig.h>
#include <hb.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/fonts/font_map.hpp"
#include "base/text_forms.hpp"

namespace corvane::office {

namespace fs = std::filesystem;

namespace {

// A big-endian 16-bit field of a font table; 0 past its end.
int table_field(hb_blob_t* blob, unsigned offset, bool is_signed) {
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    // A missing table arrives as an empty blob and reads as 0 in each field, so its spacing can't
    // win the maximum in declared_spacing.
    if (!data || offset + 2 > length) return 0;
    const unsigned value = (static_cast<unsigned char>(data[offset]) << 8) | static_cast<unsigned char>(data[offset + 1]);
    // Two's complement by hand: 0xFF38 is 65336, less 65536 gives -200.
    return is_signed && value >= 0x8000 ? static_cast<int>(value) - 0x10000 : static_cast<int>(value);
}

// The widest of the line spacings the font declares, in units of its em:
// the horizontal header's (ascender, descender and line gap), the OS/2
// typographic one (the same three) and the OS/2 Windows one (its two
// extents). The office programs set a line at the widest: LibreOffice sets
// DejaVu Sans at 1.2 em, its typographic spacing, where the horizontal
// header that pango reads says 1.164.
double declared_spacing(PangoFont* font) {
    hb_font_t* hb = pango_font_get_hb_font(font);  // owned by the font
    if (!hb) return 0;
    hb_face_t* face = hb_font_get_face(hb);
    const unsigned em = hb_face_get_upem(face);
    if (em == 0) return 0;
    hb_blob_t* hhea = hb_face_reference_table(face, HB_TAG('h', 'h', 'e', 'a'));
    hb_blob_t* os2 = hb_face_reference_table(face, HB_TAG('O', 'S', '/', '2'));
    // The descender is signed and normally negative, so subtracting it adds its depth: 900 -
    // (-200) + 0 = 1100, or 1.1 for an em of 1000. The Windows extents are both unsigned and are
    // simply added.
    const int header = table_field(hhea, 4, true) - table_field(hhea, 6, true) + table_field(hhea, 8, true);
    const int typographic = table_field(os2, 68, true) - table_field(os2, 70, true) + table_field(os2, 72, true);
    const int windows = table_field(os2, 74, false) + table_field(os2, 76, false);
    // hb_face_reference_table hands over a reference, which is given back once the fields are
    // read.
    hb_blob_destroy(os2);
    hb_blob_destroy(hhea);
    return static_cast<double>(std::max({header, typographic, windows})) / em;
}

// Puts the text on one line, since a line break would make Pango start a new one and width() would
// report the widest of them.
std::string flatten(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return s;
}

}  // namespace

// Owns the Pango objects. The destructor releases them in reverse order of creation and skips null
// ones, so it also works when the constructor throws halfway.
struct TextMeasurer::Impl {
    FcConfig* config = nullptr;
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;

    ~Impl() {
        if (layout) g_object_unref(layout);
        if (context) g_object_unref(context);
        if (map) g_object_unref(map);
        if (config) FcConfigDestroy(config);
    }

    void set_font(const TextFont& font) {
        // Written as !(size > 0) so that NaN is refused too. The check comes before the
        // description is allocated, so the throw leaks nothing.
        if (!(font.size > 0) || !std::isfinite(font.size))
            throw base::ValueError("Not a font size: " + base::format_general(font.size));
        PangoFontDescription* d = pango_font_description_new();
        pango_font_description_set_family(d, font.family.c_str());
        pango_font_description_set_absolute_size(d, font.size * PANGO_SCALE);
        pango_font_description_set_weight(d, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        // The layout keeps its own copy, so the description can be freed right after.
        pango_layout_set_font_description(layout, d);
        pango_font_description_free(d);
    }
};

std::vector<fs::path> TextMeasurer::default_font_dirs() { return {base::fonts::shipped_font_dir()}; }

TextMeasurer::TextMeasurer(const std::vector<fs::path>& font_dirs) : impl_(std::make_unique<Impl>()) {
    // Each object is made from the one before it, so the order is fixed.
    impl_->config = base::fonts::make_config(font_dirs);
    impl_->map = base::fonts::make_font_map(impl_->config);
    impl_->context = pango_font_map_create_context(impl_->map);
    pango_cairo_context_set_resolution(impl_->context, 72.0);  // one unit is one point
    // Hinting and the rounding of glyph positions are switched off so that widths stay fractional
    // and grow in proportion to the font size, instead of snapping to whole units.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(impl_->context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(impl_->context, FALSE);
    PangoLanguage* lang = pango_language_from_string("en");
    pango_context_set_language(impl_->context, lang);
    impl_->layout = pango_layout_new(impl_->context);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
TextMeasurer::~TextMeasurer() = default;

double TextMeasurer::width(std::string_view text, const TextFont& font) const {
    std::lock_guard lock(mutex_);
    impl_->set_font(font);
    std::string s = flatten(text);
    // -1 turns wrapping off, clearing a width left behind by break_lines.
    pango_layout_set_width(impl_->layout, -1);
    pango_layout_set_text(impl_->layout, s.data(), static_cast<int>(s.size()));
    PangoRectangle logical;
    pango_layout_get_extents(impl_->layout, nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

std::vector<std::string> TextMeasurer::break_lines(std::string_view text, const TextFont& font, double width_pt) const {
    if (!(width_pt > 0) || !std::isfinite(width_pt)) throw base::ValueError("Not a line width: " + base::format_general(width_pt));
    std::lock_guard lock(mutex_);
    impl_->set_font(font);
    std::string s(text);
    // Line feeds stay and force a break. The replacement is byte for byte, so Pango's offsets
    // still fit s.
    for (char& c : s)
        if (c == '\r' || c == '\t') c = ' ';
    // Rounded down so that no line is set wider than asked: 100.3 points become 102707 units, not
    // 102707.2. Breaks fall between words, and inside a word only when it doesn't fit a line by
    // itself.
    pango_layout_set_width(impl_->layout, static_cast<int>(std::floor(width_pt * PANGO_SCALE)));
    pango_layout_set_wrap(impl_->layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(impl_->layout, s.data(), static_cast<int>(s.size()));
    std::vector<std::string> lines;
    const int count = pango_layout_get_line_count(impl_->layout);
    for (int i = 0; i < count; ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(impl_->layout, i);
        // start_index and length count bytes, as substr does. Trailing blanks are trimmed; an
        // empty line stays as "", so "a\n\nb" gives three entries.
        std::string piece = s.substr(static_cast<std::size_t>(line->start_index), static_cast<std::size_t>(line->length));
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\n')) piece.pop_back();
        lines.push_back(std::move(piece));
    }
    if (lines.empty()) lines.emplace_back();
    return lines;
}

// Takes no lock itself, since break_lines does. The result is at least 1, even for empty text.
std::size_t TextMeasurer::line_count(std::string_view text, const TextFont& font, double width_pt) const {
    return break_lines(text, font, width_pt).size();
}

double TextMeasurer::line_height(const TextFont& font) const {
    std::lock_guard lock(mutex_);
    impl_->set_font(font);
    const PangoFontDescription* d = pango_layout_get_font_description(impl_->layout);
    PangoFontMetrics* metrics = pango_context_get_metrics(impl_->context, d, pango_language_from_string("en"));
    double height = static_cast<double>(pango_font_metrics_get_height(metrics)) / PANGO_SCALE;
    pango_font_metrics_unref(metrics);
    // The single spacing of the office programs: the widest the font
    // declares, where that is more than what pango lays out. The font is
    // the one the layout sets a letter in (owned by the layout).
    pango_layout_set_width(impl_->layout, -1);
    // A sample letter makes the layout choose a real font, whose tables are then read. If no run
    // comes out, Pango's own height stands. With the DejaVu Sans figures above, 10 points give
    // 11.64 from Pango and 12 from the font, so 12 is returned.
    pango_layout_set_text(impl_->layout, "x", 1);
    if (PangoLayoutLine* line = pango_layout_get_line_readonly(impl_->layout, 0); line && line->runs) {
        const auto* run = static_cast<const PangoGlyphItem*>(line->runs->data);
        if (run && run->item && run->item->analysis.font)
            height = std::max(height, declared_spacing(run->item->analysis.font) * font.size);
    }
    return height;
}

// Names the family that is really loaded, which differs from the one asked for when a substitute
// is used; empty when no font loads. set_font is called for its size check, as the lookup goes
// through the font map with its own description.
std::string TextMeasurer::resolved_family(const TextFont& font) const {
    std::lock_guard lock(mutex_);
    impl_->set_font(font);
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.family.c_str());
    pango_font_description_set_absolute_size(d, font.size * PANGO_SCALE);
    PangoFont* f = pango_font_map_load_font(impl_->map, impl_->context, d);
    pango_font_description_free(d);
    if (!f) return {};
    PangoFontDescription* got = pango_font_describe(f);
    // The name belongs to the description, so it is copied before that is freed.
    std::string family = pango_font_description_get_family(got) ? pango_font_description_get_family(got) : "";
    pango_font_description_free(got);
    g_object_unref(f);
    return family;
}

const TextMeasurer& text_measurer() {
    // Built on first use, which the language makes thread-safe; later calls share it and rely on
    // the lock inside each method.
    static const TextMeasurer measurer;
    return measurer;
}

}  // namespace corvane::office
