#pragma once
// The district tool's report language: one process-wide language, "en" or
// "fr", set at the start of each build and read by every text twin,
// catalogue look-up and number format of that build.
//
//   i18n::set_lang(lang_argument);
//   out << i18n::T("Deliveries", "Accouchements") << ": " << i18n::fnum(58181);
//
// Numbers: English 58,181 / 35.3 / 35.3% (percentages ungrouped); French
// 58 181 / 35,3 / 35,3 % with U+00A0 for every gap. Rounding is exact on the
// double's binary value, ties to even. The state has no lock: it is set on
// the main thread before builds run side by side on worker threads, all in
// that language, and setting the language already in force writes nothing,
// so their own set_lang calls only read it.
#include <concepts>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::legacy::halvern::i18n {

inline constexpr std::string_view NBSP = "\u00A0";

// "fr" when the lower-cased text begins with "fr" (fr, FR, fr_CM, Français),
// else "en"; an absent value reads as "None" and so selects English.
// Returns the language now in force.
std::string set_lang(std::optional<std::string_view> lang);
std::string get_lang();
bool is_fr();

// The French twin in French when one is given (an empty twin included),
// the English text otherwise.
std::string T(std::string_view en, std::optional<std::string_view> fr = std::nullopt);

// The catalogue of fixed structural strings (`register` is a C++ keyword).
// A later pair for the same English key replaces the earlier French twin.
void register_pairs(const std::map<std::string, std::string>& mapping);
// In French the registered twin of `en` (keys compared exactly), else `en`.
std::string TT(std::string_view en);

// French elision of a short word before the next one: "de" + "hospitalisations"
// gives "d'hospitalisations", "que" + "**Upper Wendle**" "qu'**Upper Wendle**",
// "de" + "Paludisme" "de Paludisme". The next word opens with a vowel (accented
// or not) or a mute h, once leading Markdown marks (* _ [) are passed; a "y"
// stays a consonant. Whatever the language in force: French twins call it.
std::string elide(std::string_view word, std::string_view next);

// A French word agreeing with a count: the singular below 2 (0, 1, 1,5 take
// it), the plural from 2.
//   fmt(n) + " " + std::string(i18n::agree(n, "patient", "patients"))
inline std::string_view agree(double count, std::string_view one, std::string_view many) {
    return count < 2 ? one : many;
}

// A number in the active language's style. With `dec` absent: no decimals
// when the value is whole (3.0 -> "3"), one otherwise (2.96 -> "3.0").
// A text must hold a decimal number ("  7 " and "1e3" do; "12,5" and "n/a"
// raise base::ValueError). Without `dec`, inf and nan raise ValueError;
// with it they are written "inf", "-inf", "nan". A value that rounds to
// zero has no sign: -0.2 is "0", as fpct writes "0%" for it.
std::string fnum(double v, std::optional<int> dec = std::nullopt);
std::string fnum(std::string_view v, std::optional<int> dec = std::nullopt);
inline std::string fnum(const char* v, std::optional<int> dec = std::nullopt) {
    return fnum(std::string_view(v), dec);
}
// An integer is first taken to the nearest double.
template <std::integral I>
std::string fnum(I v, std::optional<int> dec = std::nullopt) {
    return fnum(static_cast<double>(v), dec);
}

// A percentage: English "35.3%" (never grouped), French "35,3 %" (grouped
// as fnum groups). In English a text raises ValueError; in French it is
// read as fnum reads it.
std::string fpct(double x, int dec = 1);
std::string fpct(std::string_view x, int dec = 1);
inline std::string fpct(const char* x, int dec = 1) { return fpct(std::string_view(x), dec); }
template <std::integral I>
std::string fpct(I x, int dec = 1) {
    return fpct(static_cast<double>(x), dec);
}

}  // namespace corvane::legacy::halvern::i18n
