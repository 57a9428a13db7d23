/*
 * Turns numbers and fixed phrases into the English or French text of a report. A number takes one
 * path: a text value is parsed first, then the English form is built with "," and ".", and the
 * French form is made from that by swapping the separators. A Language object holds the active
 * side as an atomic flag and its phrase table behind a mutex. The free functions at the end
 * forward to one shared Language, so a set_lang() there changes what all later calls to them
 * return.
 */
#include "core/i18n.hpp"

#include <cmath>

#include "base/error.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"

namespace corvane::core::i18n {

namespace {

using base::ValueError;

// The built-in French twins of fixed structural strings.
const std::map<std::string, std::string>& builtin_table() {
    static const std::map<std::string, std::string> table{
        {"Health area", "Aire de sant\u00e9"},
        {"Health facility", "Formation sanitaire"},
        {"District", "District"},
        {"Month", "Mois"},
        {"Target", "Cible"},
        {"Doses", "Doses"},
        {"Coverage", "Couverture"},
        {"Dropout", "Abandon"},
        {"Total", "Total"},
        {"Antigen", "Antig\u00e8ne"},
        {"Objective", "Objectif"},
        {"Not available", "Non disponible"},
        {"Table", "Tableau"},
        {"Figure", "Figure"},
        {"Contents", "Sommaire"},
        {"List of figures", "Liste des figures"},
        {"List of tables", "Liste des tableaux"},
    };
    return table;
}

double as_number(std::string_view text) {
    double x = 0;
    if (!base::parse_double(text, x)) throw ValueError("Not a number: " + base::quote_text(text));
    return x;
}

void check_decimals(int dec) {
    if (dec < 0) throw ValueError("A count of decimals cannot be negative: " + std::to_string(dec));
}

// The English form of a number: exact fixed-point text, digits grouped by
// three with ",".
std::string grouped(double x, std::optional<int> dec) {
    // The count of decimals is settled on the value before rounding: 3.0 gives "3", but 2.04 is
    // not whole and so gives "2.0".
    int d = 0;
    if (dec) {
        check_decimals(*dec);
        d = *dec;
    } else {
        // Infinity equals its own truncation and NaN equals nothing, so without this test they
        // would pass as a whole and a fractional value.
        if (!std::isfinite(x)) throw ValueError("Cannot choose the decimals of a value that is not finite");
        d = (x == std::trunc(x)) ? 0 : 1;
    }
    return base::group_digits(base::format_fixed(x, d), ",");
}

// Every "," becomes NNBSP, then every "." becomes ",".
std::string frenchify(const std::string& text) {
    std::string out;
    // NNBSP takes three bytes in UTF-8 where "," took one, so the spare 8 bytes cover four
    // separators before the string has to grow.
    out.reserve(text.size() + 8);
    // One pass over the source keeps the two swaps apart: "58,181.5" becomes "58", NNBSP, "181,5".
    // Two replacements in a row, points first, would turn the new decimal comma into a blank as
    // well.
    for (char c : text) {
        if (c == ',') {
            out += NNBSP;
        } else if (c == '.') {
            out += ',';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// ------------------------------------------------------------------ forms

std::string en_num(double value, std::optional<int> dec) { return grouped(value, dec); }

std::string en_pct(double value, int dec) {
    // This form bypasses grouped(), which makes the same check for the other forms.
    check_decimals(dec);
    return base::format_fixed(value, dec) + "%";
}

std::string fr_num(double value, std::optional<int> dec) { return frenchify(grouped(value, dec)); }
std::string fr_num(std::string_view value, std::optional<int> dec) { return fr_num(as_number(value), dec); }

// The decimals are passed on as given, so an infinite or NaN value is written out here and does
// not throw.
std::string fr_pct(double value, int dec) { return fr_num(value, dec) + std::string(NNBSP) + "%"; }
std::string fr_pct(std::string_view value, int dec) { return fr_pct(as_number(value), dec); }

// --------------------------------------------------------------- Language

Language::Language() { register_pairs(builtin_table()); }

std::string Language::set_lang(std::string_view lang) {
    fr_.store(base::to_lower(lang).starts_with("fr"));
    return get_lang();
}

std::string Language::get_lang() const { return fr_.load() ? "fr" : "en"; }

bool Language::is_fr() const { return fr_.load(); }

std::string Language::T(std::string_view en, std::optional<std::string_view> fr) const {
    if (is_fr() && fr) return std::string(*fr);
    return std::string(en);
}

void Language::register_pairs(const std::map<std::string, std::string>& mapping) {
    // Held over the whole loop, so a concurrent TT() sees either none or all of the pairs of one
    // call.
    std::lock_guard lock(mutex_);
    for (const auto& [en, fr] : mapping) table_.insert_or_assign(en, fr);
}

std::string Language::TT(std::string_view en) const {
    // An English run returns before taking the lock and does not touch the table.
    if (!is_fr()) return std::string(en);
    std::lock_guard lock(mutex_);
    auto it = table_.find(en);
    // The text is copied out while the lock is held; a reference into the table could change under
    // a later register_pairs().
    return it == table_.end() ? std::string(en) : it->second;
}

std::string Language::fnum(double value, std::optional<int> dec) const {
    return is_fr() ? fr_num(value, dec) : en_num(value, dec);
}
std::string Language::fnum(std::string_view value, std::optional<int> dec) const {
    // Parsing comes before the choice of language, so a bad text throws in both.
    return fnum(as_number(value), dec);
}

std::string Language::fpct(double value, int dec) const {
    return is_fr() ? fr_pct(value, dec) : en_pct(value, dec);
}
std::string Language::fpct(std::string_view value, int dec) const { return fpct(as_number(value), dec); }

std::string de_name(std::string_view name) {
    static constexpr std::string_view VOWELS = "aeiouAEIOU";
    static constexpr std::string_view ACCENTED[] = {"\u00e0", "\u00e2", "\u00e9", "\u00e8", "\u00ea", "\u00ee",
                                                    "\u00f4", "\u00fb", "\u00c0", "\u00c2", "\u00c9", "\u00c8",
                                                    "\u00ca", "\u00ce", "\u00d4", "\u00db"};
    bool vowel = !name.empty() && VOWELS.find(name.front()) != std::string_view::npos;
    // An accented letter is several bytes in UTF-8, so the one-character test above cannot find it
    // and the whole sequence is compared as a prefix. An empty name matches neither test and gives
    // "de ".
    for (const std::string_view accented : ACCENTED) vowel = vowel || name.starts_with(accented);
    return (vowel ? "d'" : "de ") + std::string(name);
}

// ------------------------------------------------- the process-wide state

Language& language() {
    // Built on the first call, which makes it usable from the initialisers of other modules
    // whatever order they run in.
    static Language instance;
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

}  // namespace corvane::core::i18n
