#include "base/fonts/font_map.hpp"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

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

fs::path shipped_font_dir() {
    const fs::path own = executable_dir() / "corvane" / "fonts";
    std::error_code ec;
    if (fs::is_directory(own, ec)) return own;
    // A program of a folder inside the program folder (the district tool in
    // district/) reads the same one set, one level up.
    const fs::path above = executable_dir().parent_path() / "corvane" / "fonts";
    if (fs::is_directory(above, ec)) return above;
    return own;
}

namespace {

// Whether files can be made in `dir`, made first (with its parents) when
// missing. Tried, not read from the permissions, which an administrator's
// account passes by.
bool can_write_in(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) return false;
    try {
        fs::remove(make_temp_dir(dir, ".probe"), ec);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// fontconfig's cache of the font folders, a folder of the programs' own: in
// the user's cache folder (the local application-data folder on Windows),
// else in the data home (CORVANE_HOME, else CORVANE in the user's home
// folder), else in the temporary folder; nullopt when none can be written.
// Without one fontconfig scans the fonts on every start and prints "No
// writable cache directories" on standard error.
std::optional<fs::path> cache_dir() {
#ifdef _WIN32
    const std::optional<fs::path> user_cache = env_path("LOCALAPPDATA");
#else
    const std::optional<fs::path> user_cache = env_path("XDG_CACHE_HOME").value_or(user_home() / ".cache");
#endif
    const fs::path data_home = env_path("CORVANE_HOME").value_or(user_home() / "CORVANE");
    std::vector<fs::path> candidates;
    if (user_cache) candidates.push_back(*user_cache / "corvane" / "fontconfig");
    candidates.push_back(data_home / "cache" / "fontconfig");
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (!ec) candidates.push_back(temp / "corvane-fontconfig");
    for (const auto& dir : candidates) {
        // fontconfig opens its cache files by a char* path, which Windows
        // reads in the ANSI code page: the folder goes by its narrow name.
        if (!can_write_in(dir)) continue;
        if (const auto name = narrow_path(dir)) return path_from(*name);
    }
    return std::nullopt;
}

// The <cachedir> element of a folder, its path XML-escaped.
std::string cache_rule(const fs::path& dir) {
    std::string text;
    for (char c : path_text(dir)) {
        switch (c) {
            case '&': text += "&amp;"; break;
            case '<': text += "&lt;"; break;
            case '>': text += "&gt;"; break;
            default: text += c;
        }
    }
    return "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" + text + "</cachedir></fontconfig>\n";
}

// The name of the folder in the cache that holds the copies of `dir`'s
// fonts: a hash of its path (64-bit FNV-1a, the same in every build), so
// that two program folders, or two versions of one, never share copies.
std::string copies_name(const fs::path& dir) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : path_text(dir.lexically_normal())) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string name(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) name[static_cast<std::size_t>(i)] = digits[hash & 0xf];
    return name;
}

}  // namespace

std::optional<std::string> font_copies(const fs::path& dir, const fs::path& into) {
    std::error_code ec;
    fs::directory_iterator files(dir, ec);
    if (ec) return std::nullopt;
    fs::create_directories(into, ec);
    std::vector<fs::path> names;
    for (const auto& entry : files) {
        if (!entry.is_regular_file(ec)) continue;
        names.push_back(entry.path().filename());
        const fs::path copy = into / names.back();
        const std::string bytes = read_file(entry.path());
        if (fs::is_regular_file(copy, ec) && fs::file_size(copy, ec) == bytes.size() && read_file(copy) == bytes)
            continue;
        write_file_atomic(copy, bytes);
    }
    // A file the folder no longer has would still load: gone too (left
    // where another program holds it open, as Windows keeps it then).
    // Names beginning with a dot fontconfig never reads, and they include
    // the temporary files of another program writing its copies now.
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(into, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path name = it->path().filename();
        if (!path_text(name).starts_with('.') && std::find(names.begin(), names.end(), name) == names.end())
            stale.push_back(it->path());
    }
    for (const auto& file : stale) fs::remove(file, ec);
    return narrow_path(into);
}

FcConfig* make_config(const std::vector<fs::path>& dirs) {
    FcConfig* config = FcConfigCreate();
    if (!config) throw std::runtime_error("fontconfig could not start");
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontRules), FcTrue)) {
        FcConfigDestroy(config);
        throw std::runtime_error("fontconfig refused the font rules");
    }
    // The cache folder first, so that adding the font folders below finds or
    // writes their cache there.
    const auto cache = cache_dir();
    if (cache) {
        const std::string rule = cache_rule(*cache);
        if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rule.c_str()), FcFalse)) {
            FcConfigDestroy(config);
            throw std::runtime_error("fontconfig refused the cache folder " + path_text(*cache));
        }
    }
    std::string searched;
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        const fs::path& dir = dirs[i];
        searched += (searched.empty() ? "" : ", ") + path_text(dir);
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        // fontconfig scans a folder by a char* path (the ANSI code page on
        // Windows), and FreeType and harfbuzz open the files by the names it
        // found there: the folder goes by its narrow name, else by a copy of
        // its fonts in the cache folder.
        std::optional<std::string> name = narrow_path(dir);
        if (!name && cache) {
            try {
                name = font_copies(dir, *cache / "fonts" / copies_name(dir));
            } catch (...) {
                FcConfigDestroy(config);
                throw;
            }
        }
        if (name) FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(name->c_str()));
    }
    FcFontSet* fonts = FcConfigGetFonts(config, FcSetApplication);
    if (!fonts || fonts->nfont == 0) {
        FcConfigDestroy(config);
        throw ValueError("No font files found in " + searched);
    }
    return config;
}

PangoFontMap* make_font_map(FcConfig* config) {
#ifdef _WIN32
    // pango's font map loads fontconfig's default configuration on a thread
    // of its own as it starts; Windows has no such file beside the programs,
    // and fontconfig says so on the error output. The first configuration of
    // ours stands as the default instead, so nothing is looked for.
    static std::once_flag made_current;
    std::call_once(made_current, [config] { FcConfigSetCurrent(config); });
#endif
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!map) throw std::runtime_error("pango has no FreeType font map");
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    return map;
}

PangoFontMap* new_shipped_font_map() {
    static FcConfig* const config = make_config({shipped_font_dir()});
    return make_font_map(config);
}

}  // namespace corvane::base::fonts
