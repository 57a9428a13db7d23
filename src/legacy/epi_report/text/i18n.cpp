#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::i18n {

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

std::string de_name(std::string_view name) {
    static constexpr std::string_view VOWELS = "aeiouAEIOU";
    static constexpr std::string_view ACCENTED[] = {"\u00e0", "\u00e2", "\u00e9", "\u00e8", "\u00ea", "\u00ee",
                                                    "\u00f4", "\u00fb", "\u00c0", "\u00c2", "\u00c9", "\u00c8",
                                                    "\u00ca", "\u00ce", "\u00d4", "\u00db"};
    bool vowel = !name.empty() && VOWELS.find(name.front()) != std::string_view::npos;
    for (const std::string_view accented : ACCENTED) vowel = vowel || name.starts_with(accented);
    return (vowel ? "d'" : "de ") + std::string(name);
}

}  // namespace corvane::legacy::epi_report::i18n
