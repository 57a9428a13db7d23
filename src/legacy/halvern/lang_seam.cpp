/*
 * Holds one language flag shared by the whole program: set_lang writes it, T and is_fr read it,
 * and it starts as English.
 */
#include "legacy/halvern/lang_seam.hpp"

namespace corvane::legacy::halvern::lang_seam {

namespace {
bool french = false;
}

std::string set_lang(std::string_view lang) {
    french = lang.size() >= 2 && (lang[0] == 'f' || lang[0] == 'F') && (lang[1] == 'r' || lang[1] == 'R');
    return french ? "fr" : "en";
}
bool is_fr() { return french; }
std::string T(std::string_view en, std::string_view fr) { return std::string(french ? fr : en); }

}  // namespace corvane::legacy::halvern::lang_seam
