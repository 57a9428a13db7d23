#include "base/fonts/font_map.hpp"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <stdexcept>
#include <string>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/platform.hpp"

namespace corvane::base::fonts {

namespace fs = std::filesystem;

namespace detail {
// fonts.conf without its <dir> line, compiled in (font_rules.cpp, written by
// the build from fonts.conf), so that any folder can be given the rules.
extern const char* const kFontRules;
}  // namespace detail

using detail::kFontRules;

fs::path shipped_font_dir() { return executable_dir() / "corvane" / "fonts"; }

FcConfig* make_config(const std::vector<fs::path>& dirs) {
    FcConfig* config = FcConfigCreate();
    if (!config) throw std::runtime_error("fontconfig could not start");
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontRules), FcTrue)) {
        FcConfigDestroy(config);
        throw std::runtime_error("fontconfig refused the font rules");
    }
    std::string searched;
    for (const auto& dir : dirs) {
        const std::string name = path_text(dir);
        searched += (searched.empty() ? "" : ", ") + name;
        std::error_code ec;
        // fontconfig names files in UTF-8 on every system.
        if (fs::is_directory(dir, ec)) FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(name.c_str()));
    }
    FcFontSet* fonts = FcConfigGetFonts(config, FcSetApplication);
    if (!fonts || fonts->nfont == 0) {
        FcConfigDestroy(config);
        throw ValueError("No font files found in " + searched);
    }
    return config;
}

PangoFontMap* make_font_map(FcConfig* config) {
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!map) throw std::runtime_error("pango has no FreeType font map");
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    return map;
}

PangoFontMap* shared_font_map() {
    static PangoFontMap* map = [] {
        FcConfig* config = make_config({shipped_font_dir()});
        PangoFontMap* m = make_font_map(config);
        FcConfigDestroy(config);  // the map holds its own reference
        return m;
    }();
    return map;
}

}  // namespace corvane::base::fonts
