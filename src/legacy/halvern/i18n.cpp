#include "legacy/halvern/i18n.hpp"

#include <cmath>
#include <cstdio>

#include "base/error.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"

namespace corvane::legacy::halvern::i18n {

namespace {

std::string& lang_state() {
    static std::string lang = "en";
    return lang;
}

std::map<std::string, std::string, std::less<>>& catalogue() {
    static std::map<std::string, std::string, std::less<>> fr;
    return fr;
}

double read_number(std::string_view text) {
    double v = 0;
    if (!base::parse_double(text, v))
        throw base::ValueError("not a number: " + base::quote_text(text));
    return v;
}

// Fixed-point with `places` decimals; a value that rounds to zero is
// written without a sign ("0", not "-0").
std::string fixed(double v, int places) {
    std::string text = base::format_fixed(v, places);
    if (text.starts_with('-') && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
    return text;
}

// From here on a double holds no longer every whole number: written in
// full, the digits past its precision would not be the value's.
constexpr double FULL_DIGITS_BELOW = 1e16;

// A value too large to write digit by digit, as its first two figures and
// its power of ten ("1.0e+99"); none for any other.
std::optional<std::string> scientific(double v) {
    if (!std::isfinite(v) || std::fabs(v) < FULL_DIGITS_BELOW) return std::nullopt;
    char text[32];
    std::snprintf(text, sizeof text, "%.1e", v);
    return std::string(text);
}

// Fixed-point with "," between groups of three and "." before the decimals.
std::string english_number(double v, std::optional<int> dec) {
    if (const auto large = scientific(v)) return *large;
    int places = 0;
    if (dec) {
        places = *dec;
    } else {
        if (std::isnan(v)) throw base::ValueError("NaN cannot be written without a number of decimals");
        if (std::isinf(v)) throw base::ValueError("an infinite value cannot be written without a number of decimals");
        places = v == std::trunc(v) ? 0 : 1;
    }
    return base::group_digits(fixed(v, places), ",");
}

// Group commas become no-break spaces first, then the point a comma.
std::string to_french(const std::string& english) {
    std::string out;
    out.reserve(english.size() + 8);
    for (char c : english) {
        if (c == ',')
            out += NBSP;
        else if (c == '.')
            out += ',';
        else
            out += c;
    }
    return out;
}

}  // namespace

std::string set_lang(std::optional<std::string_view> lang) {
    std::string text = base::to_lower(lang ? *lang : std::string_view("None"));
    const std::string_view wanted = text.rfind("fr", 0) == 0 ? "fr" : "en";
    // Read, not written, when it is already in force (reports built side by
    // side each set the one language of their run).
    if (lang_state() != wanted) lang_state() = wanted;
    return lang_state();
}

std::string get_lang() { return lang_state(); }

bool is_fr() { return lang_state() == "fr"; }

std::string T(std::string_view en, std::optional<std::string_view> fr) {
    if (is_fr() && fr) return std::string(*fr);
    return std::string(en);
}

void register_pairs(const std::map<std::string, std::string>& mapping) {
    for (const auto& [en, fr] : mapping) catalogue()[en] = fr;
}

std::string TT(std::string_view en) {
    if (is_fr()) {
        auto it = catalogue().find(en);
        if (it != catalogue().end()) return it->second;
    }
    return std::string(en);
}

namespace {

// Words whose h is sounded: no elision before them.
constexpr std::string_view ASPIRATED_H[] = {"hanche", "handicap", "hausse", "haut", "hernie", "hors"};

bool opens_with_vowel_sound(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == '*' || text[at] == '_' || text[at] == '[')) ++at;
    const std::string_view rest = text.substr(at);
    if (rest.empty()) return false;
    static constexpr std::string_view VOWELS = "aeiouAEIOU";
    if (VOWELS.find(rest.front()) != std::string_view::npos) return true;
    // Accented vowels and the ligature, lower and upper case.
    static constexpr std::string_view ACCENTED[] = {"à", "â", "ä", "é", "è", "ê", "ë", "î", "ï", "ô", "ö", "ù", "û",
                                                    "ü", "œ", "À", "Â", "Ä", "É", "È", "Ê", "Ë", "Î", "Ï", "Ô",
                                                    "Ö", "Ù", "Û", "Ü", "Œ"};
    for (std::string_view a : ACCENTED)
        if (rest.starts_with(a)) return true;
    if (rest.front() != 'h' && rest.front() != 'H') return false;
    const std::string lower = base::to_lower(rest);
    for (std::string_view word : ASPIRATED_H)
        if (lower.starts_with(word)) return false;
    return lower.size() > 1 && opens_with_vowel_sound(lower.substr(1));
}

}  // namespace

std::string elide(std::string_view word, std::string_view next) {
    if (!word.empty() && (word.back() == 'e' || word.back() == 'a') && opens_with_vowel_sound(next))
        return std::string(word.substr(0, word.size() - 1)) + "'" + std::string(next);
    return std::string(word) + " " + std::string(next);
}

std::string fnum(double v, std::optional<int> dec) {
    std::string text = english_number(v, dec);
    return is_fr() ? to_french(text) : text;
}

std::string fnum(std::string_view v, std::optional<int> dec) { return fnum(read_number(v), dec); }

std::string fpct(double x, int dec) {
    if (is_fr()) return fnum(x, dec) + std::string(NBSP) + "%";
    if (const auto large = scientific(x)) return *large + "%";
    return fixed(x, dec) + "%";
}

std::string fpct(std::string_view x, int dec) {
    if (!is_fr()) throw base::ValueError("a percentage needs a number, not the text " + base::quote_text(x));
    return fpct(read_number(x), dec);
}

}  // namespace corvane::legacy::halvern::i18n
