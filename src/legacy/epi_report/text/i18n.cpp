/*
 * Forwards every call to the single Language object held in language(), so a set_lang here changes
 * what later T, TT, fnum and fpct calls through this namespace return.
 */
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::i18n {

// The object is built on the first call, so code in another module that runs during static
// initialisation still gets a constructed one. Every caller shares it by reference.
core::i18n::Language& language() {
    static core::i18n::Language instance;
    return instance;
}

namespace {
// Loaded with the module: English, built-in table registered.
[[maybe_unused]] const bool loaded = (language(), true);
}  // namespace

std::string set_lang(std::string_view lang) { return language().set_lang(lang); }
std::string get_lang() { return language().get_lang(); }
bool is_fr() { return language().is_fr(); }
std::string T(std::string_view en, std::optional<std::string_view> fr) { return language().T(en, fr); }
void register_pairs(const std::map<std::string, std::string>& mapping) { language().register_pairs(mapping); }
std::string TT(std::string_view en) { return language().TT(en); }
std::string fnum(double value, std::optional<int> dec) { return language().fnum(value, dec); }
std::string fnum(std::string_view value, std::optional<int> dec) { return language().fnum(value, dec); }
std::string fpct(double value, int dec) { return language().fpct(value, dec); }
std::string fpct(std::string_view value, int dec) { return language().fpct(value, dec); }

}  // namespace corvane::legacy::epi_report::i18n
