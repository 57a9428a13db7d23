#pragma once
// The programs' one font set: the DejaVu and Carlito files shipped in the
// resource tree's fonts/ folder (with the fonts.conf that names them), read
// through fontconfig and FreeType on every system. Charts and text
// measurements therefore never depend on the fonts a machine has installed,
// nor on pango's Windows back end.
//
//   PangoFontMap* map = base::fonts::new_shipped_font_map();
//   PangoContext* c = pango_font_map_create_context(map);
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

typedef struct _FcConfig FcConfig;
typedef struct _PangoFontMap PangoFontMap;

namespace corvane::base::fonts {

// <resource root>/fonts beside the running program (bin/corvane/fonts in
// the build); for a program in a sub-folder of the program folder (the
// district tool's district/) the program folder's set, one level up. The
// first of the two that exists, else the first.
std::filesystem::path shipped_font_dir();

// A fontconfig configuration of the font files in `dirs` alone, with the
// family rules of fonts.conf; the caller owns it (FcConfigDestroy). A
// folder without a narrow name is read from its copies (font_copies) in
// <cache folder>/fonts/<hash of its path>. Throws ValueError naming the
// folders when they hold no font file.
FcConfig* make_config(const std::vector<std::filesystem::path>& dirs);

// The font files of `dir` copied into `into` (made when missing), for a
// folder that no narrow path names (a Windows volume without short names):
// read and written through the wide-character file calls, each rewritten
// only when it differs, and a file `dir` no longer has removed. Returns the copies' folder by its narrow name
// (base::narrow_path), nullopt when it has none or `dir` cannot be listed.
std::optional<std::string> font_copies(const std::filesystem::path& dir, const std::filesystem::path& into);

// A new pango font map over `config` (FreeType through fontconfig); the
// caller owns it (g_object_unref), `config` stays the caller's.
PangoFontMap* make_font_map(FcConfig* config);

// A new font map over the shipped fonts; the caller owns it
// (g_object_unref). pango's font maps are not to be used from two threads
// at once, so each thread takes its own; the fontconfig configuration
// behind them (thread-safe) is made once, on first use, and never freed.
PangoFontMap* new_shipped_font_map();

}  // namespace corvane::base::fonts
