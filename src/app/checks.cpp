// What the user typed made into the period and scope a product accepts, or
// a refusal that says what is accepted.
#include <algorithm>
#include <cctype>
#include <string>

#include "app/actions.hpp"
#include "base/error.hpp"
#include "core/dhis2/reference.hpp"
#include "core/periods.hpp"

namespace corvane::app::actions {

namespace periods = core::periods;
namespace reference = core::dhis2::reference;

namespace {

// A missing value and an empty one come out alike, as "". Each byte goes to std::isspace as an
// unsigned char because a negative char, as in accented UTF-8 text, would be undefined behaviour
// there.
std::string trimmed(std::optional<std::string_view> text) {
    std::string_view v = text.value_or("");
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!v.empty() && blank(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    while (!v.empty() && blank(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    return std::string(v);
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Marked noreturn because check_period calls it where a value would otherwise have to be returned,
// and goes on after its catch block as if months were filled.
[[noreturn]] void refuse(std::optional<std::string_view> lang, std::string_view en, std::string_view fr) {
    throw base::ValueError(T(lang, en, fr));
}

constexpr std::string_view HINT_EN =
    "Type a month, quarter, semester or year (202601, 2026Q1, 2026S1, 2026), or a first and a last month "
    "(202511 to 202602).";
constexpr std::string_view HINT_FR =
    "Tapez un mois, un trimestre, un semestre ou une ann\u00e9e (202601, 2026Q1, 2026S1, 2026), ou un premier et "
    "un dernier mois (202511 \u00e0 202602).";

}  // namespace

// Joins the two typed fields into one period text. "202511" and "202602" go to month_range, while
// an empty last field or one equal to the first gives the first alone. That single value is not
// checked here, and two empty fields give "".
std::string period_from(std::optional<std::string_view> first, std::optional<std::string_view> last) {
    const std::string a = upper(trimmed(first));
    const std::string b = upper(trimmed(last));
    if (b.empty() || b == a) return a;
    return periods::month_range(a, b);
}

// Returns the standard spelling of the period or throws a ValueError in the user's language.
// `ranges` says whether the product can take a run of months.
std::string check_period(std::optional<std::string_view> text, std::string_view kind,
                         std::optional<std::string_view> lang, bool ranges) {
    const std::string value = upper(trimmed(text));
    if (kind == "year") {
        // A year product never reaches the period parser: "2025" passes as typed, "2025Q1" is
        // refused for its length.
        if (value.size() == 4 && std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); }))
            return value;
        refuse(lang, "This product reviews one whole year: type e.g. 2025.",
               "Ce produit porte sur une ann\u00e9e enti\u00e8re : tapez p. ex. 2025.");
    }
    // Declared outside the try because the refusal of a range needs the months again, to suggest a
    // period.
    std::vector<std::string> months;
    try {
        months = periods::months_for(value);
    } catch (const base::ValueError&) {
        // The parser's own wording is for programmers; the user gets the hint.
        refuse(lang, HINT_EN, HINT_FR);
    }
    std::string standard = periods::standard(value);
    if (periods::is_range(standard) && !ranges) {
        std::string message = T(lang,
                                "This report is built by the shipped tool, which reads a month, quarter, semester or "
                                "year, not a run of months.",
                                "Ce rapport est produit par l'outil livr\u00e9, qui lit un mois, un trimestre, un "
                                "semestre ou une ann\u00e9e, pas une suite de mois.");
        // The suggestion depends on the months: 202601 to 202602 lie in 2026Q1, which is named,
        // but 202511 to 202602 cross a year, so smallest_period gives nothing and the message ends
        // without one.
        if (auto period = smallest_period(months))
            message += T(lang, " Use " + *period + ", which holds these months.",
                         " Utilisez " + *period + ", qui contient ces mois.");
        throw base::ValueError(message);
    }
    return standard;
}

std::string check_scope(const Product& item, std::optional<std::string_view> scope,
                        std::optional<std::string_view> lang) {
    // A product made only for the region ignores the scope that was typed, even an unknown one.
    if (item.regional_only) return std::string(reference::REGION_SCOPE);
    const std::string value = trimmed(scope);
    // Only this comparison is in upper case; `value` keeps the typed spelling for the lookups and
    // for the message below.
    const bool region = upper(value) == reference::REGION_SCOPE;
    if (item.district_only && (value.empty() || region))
        refuse(lang, "This review is built for one district: choose a district.",
               "Cette revue se fait par district : choisissez un district.");
    if (region) return reference::scope_name(value);
    // A district the product offers by its tree's name (renamed in DHIS2
    // since the reference was made), spelled as the product spells it.
    if (item.districts) {
        // Both sides go through matching_key, so the typed text needs only the same key as an
        // offered name. This comes before the reference lookup, which would refuse a name that
        // only the product knows.
        const std::string key = reference::matching_key(value);
        for (const std::string& offered : item.scopes())
            if (reference::matching_key(offered) == key) return offered;
    }
    if (!reference::district_id(value))
        refuse(lang, "Unknown district: " + value + ".", "District inconnu : " + value + ".");
    return reference::scope_name(value);
}

}  // namespace corvane::app::actions
