#pragma once
// How the malaria letter prints its figures, names, months and dates: in the
// run's language, "—" for every absent value, and every figure rounded half
// up on its shortest decimal text, as DHIS2 prints it (one facility of 16 is
// 6.3%, not 6.2%). The one state here is the cap of name lists, which each
// letter sets when it is made, and the clock the dates are read from.
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::products::malaria::document {

using Number = std::optional<double>;

// Printed in place of an absent value, in both languages.
inline constexpr std::string_view DASH = "\u2014";

// The most names names() spells out before it counts the rest; none: no cap.
std::optional<int>& name_cap();
// The local date and time the letter reads (today's date, the time suffix
// of a locked file's new name). Tests set their own.
std::function<std::tm()>& clock();

// Rounded half up (ties away from zero) to `dec` decimals, judged on the
// shortest decimal text of the value (6.25 -> 6.3, 1.005 -> 1.01).
double half_up(double value, int dec);
std::string num(Number value, int dec = 0);
std::string pct(Number value, int dec = 1);
std::string pct0(Number value);
// A scorecard figure: no decimal when whole after rounding, else one.
std::string score_text(Number value);
// The ratio of a check as the dashboards print it: "—" for "skip", "NA",
// "ND", else the ratio with two decimals.
std::string ratio_text(std::string_view status, Number ratio);
template <class Result>
std::string ratio_text(const Result& result) {
    return ratio_text(result.status, result.ratio());
}
// "A, B and C"; past the cap "A, …, H and 3 more".
std::string names(const std::vector<std::string>& items);
// The facility name with "Integrated Health Centre" as IHC and "Health
// Centre" as HC.
std::string short_name(std::string_view name);
std::string month_label(std::string_view month);
// Months of one year named once with it: "July, August 2026".
std::string compact_months(const std::vector<std::string>& labels);
// "July 2026 to September 2026"; one month alone; nothing gives "".
std::string span(const std::vector<std::string>& months);
// "18 October 2026" / "18 octobre 2026".
std::string today_text();
// The first letter in upper case, the rest unchanged ("100% x" stays).
std::string upper_first(std::string_view text);
// The first letter in upper case, the rest in lower case ("region" ->
// "Region").
std::string capitalised(std::string_view word);
// 100 * num / den; none when a side is absent or |den| < 1e-9.
Number share(Number num_value, Number den_value);

}  // namespace corvane::products::malaria::document
