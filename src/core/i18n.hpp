#pragma once
// The report language and the house style of numbers.
//
// A report is written in one language, chosen at the start of its build
// with set_lang(). Every user-facing string of a section builder is written
// as an English and French twin and routed through T(), which picks the side
// of the active language; fixed structural strings go through TT() and the
// built-in table. Numbers are rendered with fnum() and fpct():
//   English  58,181   35.3   35.3%
//   French   58 181   35,3   35,3 %    (the blanks are NNBSP, U+202F)
// fr_num() and fr_pct() give the French form whatever the active language.
//
// The active language is process-wide: one report build runs at a time and
// sets it before writing anything; the window's own interface texts choose
// their language explicitly and never read it.
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::core::i18n {

// U+202F NARROW NO-BREAK SPACE: the French thousands separator and the blank
// before a French percent sign.
inline constexpr std::string_view NNBSP = "\u202F";

// One report-language state: an active language ("en" or "fr") and the
// table of French twins of fixed strings (the built-in pairs from the
// start). The main modules use one process-wide instance through the free
// functions below; the EPI report modules keep an instance of their own, so
// setting one language leaves the other unchanged.
class Language {
public:
    // Active language "en", table holding the built-in pairs.
    Language();

    // "fr" when `lang`, lower-cased, begins with "fr" (FR, fr-CA, french),
    // "en" otherwise (en, "", de). Returns the new active language.
    std::string set_lang(std::string_view lang);
    // "en" or "fr".
    std::string get_lang() const;
    bool is_fr() const;

    // `fr` in a French run when it is given (an empty French text is
    // returned as it is); `en` otherwise.
    std::string T(std::string_view en, std::optional<std::string_view> fr = std::nullopt) const;

    // Adds every pair English -> French to the table; a French text already
    // held for an English text is replaced.
    void register_pairs(const std::map<std::string, std::string>& mapping);

    // In a French run, the French text held for `en` (or `en` when the
    // table has none); `en` in an English run.
    std::string TT(std::string_view en) const;

    // A number in house style. With dec none: no decimals when the value is
    // whole, else one (999.95 gives 1,000.0). Groups of three digits with ","
    // and a decimal point in English; NNBSP and a decimal comma in French.
    // Rounding is exact and ties go to even (2.675 with 2 gives 2.67).
    // ValueError for a text that is no number, for a negative dec, and for
    // an infinite or NaN value with dec none (with a given dec such a value
    // is written inf, -inf or nan).
    std::string fnum(double value, std::optional<int> dec = std::nullopt) const;
    // The same for a text that reads as a decimal number (blanks around it
    // allowed).
    std::string fnum(std::string_view value, std::optional<int> dec = std::nullopt) const;

    // A percentage: "35.3%" in English (no thousands separator), "35,3 %" in
    // French (fnum, NNBSP, "%").
    std::string fpct(double value, int dec = 1) const;
    std::string fpct(std::string_view value, int dec = 1) const;

private:
    std::atomic<bool> fr_{false};
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> table_;
};

// The French form of fnum()/fpct(), whatever any active language is.
std::string fr_num(double value, std::optional<int> dec = std::nullopt);
std::string fr_num(std::string_view value, std::optional<int> dec = std::nullopt);
std::string fr_pct(double value, int dec = 1);
std::string fr_pct(std::string_view value, int dec = 1);

// The English form of fnum()/fpct() (exposed for the other instance).
std::string en_num(double value, std::optional<int> dec = std::nullopt);
std::string en_pct(double value, int dec = 1);

// French "de" before a name, elided before a vowel, accented or not:
// de_name("Elmsworth") is "d'Elmsworth", de_name("Dunor") "de Dunor". An
// initial "h" or "y" is kept ("de Hollin", "de Yarrow"). Whatever any active
// language is: the French twins of a text call it.
std::string de_name(std::string_view name);

// The process-wide report language of the main modules.
Language& language();

// The functions of the process-wide report language (see Language).
std::string set_lang(std::string_view lang);
std::string get_lang();
bool is_fr();
std::string T(std::string_view en, std::optional<std::string_view> fr = std::nullopt);
// `register` is a keyword in C++, hence the longer name.
void register_pairs(const std::map<std::string, std::string>& mapping);
std::string TT(std::string_view en);
std::string fnum(double value, std::optional<int> dec = std::nullopt);
std::string fnum(std::string_view value, std::optional<int> dec = std::nullopt);
std::string fpct(double value, int dec = 1);
std::string fpct(std::string_view value, int dec = 1);

}  // namespace corvane::core::i18n
