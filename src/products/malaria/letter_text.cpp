/*
 * Turns figures, name lists and months into the strings of the malaria letter. Figures pass
 * through half_up() before the i18n formatters, so a formatter receives a value already settled to
 * the printed decimals, and an empty Number becomes a dash before any arithmetic. Wording that
 * depends on the language follows the i18n language in force at the call, so that language has to
 * be set first. The name cap and the clock are function statics handed out by reference: a change
 * to either holds for later calls until it is changed again.
 */
#include "products/malaria/letter_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/platform.hpp"
#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "core/periods.hpp"

namespace corvane::products::malaria::document {

namespace i18n = core::i18n;

std::optional<int>& name_cap() {
    static std::optional<int> cap;
    return cap;
}

// today_text() calls whatever function is stored at that moment. Storing an empty std::function
// here would make that call throw std::bad_function_call.
std::function<std::tm()>& clock() {
    static std::function<std::tm()> now = [] { return base::local_time_now(); };
    return now;
}

double half_up(double value, int dec) {
    if (!std::isfinite(value)) return value;
    // The shortest text that reads back to the value, as d.ddde±x.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string text(buf, res.ptr);
    const bool negative = text[0] == '-';
    if (negative) text.erase(0, 1);
    const std::size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::string digits;
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.') digits += text[i];
    // digits[i] stands for 10^(exponent - i); keep those down to 10^-dec.
    const long keep = static_cast<long>(exponent) + 1 + dec;
    // A negative keep means the value is under a tenth of the last printed place and cannot round
    // up: 0.004 to one decimal gives keep = -3 + 1 + 1 = -1. The sign survives as -0.0.
    if (keep < 0) return negative ? -0.0 : 0.0;
    std::string kept = digits.substr(0, static_cast<std::size_t>(std::min<long>(keep, static_cast<long>(digits.size()))));
    while (static_cast<long>(kept.size()) < keep) kept += '0';
    // The first dropped digit alone decides. 6.25 to one decimal has digits 625 and keep 2, so the
    // 5 at index 2 lifts 62 to 63, and 63e-1 reads back as 6.3.
    const bool up = keep < static_cast<long>(digits.size()) && digits[static_cast<std::size_t>(keep)] >= '5';
    if (up) {
        long i = static_cast<long>(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[static_cast<std::size_t>(i)] == '9') {
                kept[static_cast<std::size_t>(i)] = '0';
            } else {
                ++kept[static_cast<std::size_t>(i)];
                break;
            }
        }
        // No digit absorbed the carry, so the number grows by one place: 99.95 to one decimal
        // keeps 999, which turns to 000 and then 1000, giving 100.0. The same branch serves an
        // empty kept: 0.05 to one decimal becomes 1, read as 0.1.
        if (i < 0) kept.insert(kept.begin(), '1');
        else if (kept.empty()) kept = "1";
    }
    if (kept.empty()) kept = "0";
    // The text carries an exponent and no decimal point, so strtod reads it alike under a C locale
    // that uses a decimal comma.
    const std::string decimal = (negative ? "-" : "") + kept + "e" + std::to_string(-dec);
    return std::strtod(decimal.c_str(), nullptr);
}

std::string num(Number value, int dec) {
    if (!value) return std::string(DASH);
    return i18n::fnum(half_up(*value, dec), dec);
}

std::string pct(Number value, int dec) {
    if (!value) return std::string(DASH);
    return i18n::fpct(half_up(*value, dec), dec);
}

std::string pct0(Number value) { return pct(value, 0); }

std::string score_text(Number value) {
    if (!value) return std::string(DASH);
    const double r = half_up(*value, 1);
    // The test runs on the rounded value: 2.96 becomes 3.0 and prints without a decimal, while
    // 2.94 becomes 2.9 and keeps one.
    if (std::fabs(r - std::round(r)) < 1e-9) return i18n::fnum(std::round(r), 0);
    return i18n::fnum(r, 1);
}

std::string ratio_text(std::string_view status, Number ratio) {
    if (status == "skip") return std::string(DASH);
    if (status == "na") return "NA";
    if (status == "nd") return "ND";
    return num(ratio, 2);
}

std::string names(const std::vector<std::string>& items) {
    if (items.empty()) return "";
    const bool fr = i18n::get_lang() == "fr";
    const auto& cap = name_cap();
    if (cap && static_cast<int>(items.size()) > *cap) {
        std::string out;
        for (int i = 0; i < *cap; ++i) out += (i ? ", " : "") + items[static_cast<std::size_t>(i)];
        const std::string more = std::to_string(items.size() - static_cast<std::size_t>(*cap));
        const bool one = items.size() == static_cast<std::size_t>(*cap) + 1;
        return out + (fr ? " et " + more + (one ? " autre" : " autres") : " and " + more + " more");
    }
    if (items.size() == 1) return items.front();
    std::string out;
    for (std::size_t i = 0; i + 1 < items.size(); ++i) out += (i ? ", " : "") + items[i];
    return out + (fr ? " et " : " and ") + items.back();
}

std::string short_name(std::string_view name) {
    static const base::Regex ihc(R"(\s*Integrated Health Cent(er|re)\b)", base::Regex::IGNORECASE);
    static const base::Regex hc(R"(\s*Health Cent(er|re)\b)", base::Regex::IGNORECASE);
    // The longer phrase must go first, since it contains the shorter one; the other way round
    // would leave "Integrated HC". The strip removes the leading space when the name begins with
    // the phrase.
    return base::strip(hc.sub(" HC", ihc.sub(" IHC", name)));
}

std::string month_label(std::string_view month) { return core::periods::label(month, i18n::get_lang()); }

std::string compact_months(const std::vector<std::string>& labels) {
    auto year_of = [](const std::string& l) {
        const auto at = l.rfind(' ');
        return at == std::string::npos ? l : l.substr(at + 1);
    };
    auto join = [](const std::vector<std::string>& parts) {
        std::string out;
        for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
        return out;
    };
    bool one_year = !labels.empty();
    for (const auto& l : labels) one_year = one_year && year_of(l) == year_of(labels.front());
    if (!one_year) return join(labels);
    if (labels.size() == 1) return labels.front();
    std::vector<std::string> bare;
    for (const auto& l : labels) {
        const auto at = l.rfind(' ');
        bare.push_back(at == std::string::npos ? l : l.substr(0, at));
    }
    return join(bare) + " " + year_of(labels.front());
}

std::string span(const std::vector<std::string>& months) {
    if (months.empty()) return "";
    if (months.size() == 1) return month_label(months.front());
    return month_label(months.front()) + i18n::T(" to ", " \u00E0 ") + month_label(months.back());
}

std::string today_text() {
    const std::tm now = clock()();
    char month[32];
    std::snprintf(month, sizeof month, "%04d%02d", now.tm_year + 1900, now.tm_mon + 1);
    return std::to_string(now.tm_mday) + " " + month_label(month);
}

std::string upper_first(std::string_view text) {
    if (text.empty()) return "";
    // Takes the whole first UTF-8 character: continuation bytes have the form 10xxxxxx, so the two
    // bytes of "é" reach to_upper() together.
    std::size_t first = 1;
    while (first < text.size() && (static_cast<unsigned char>(text[first]) & 0xC0) == 0x80) ++first;
    return base::to_upper(text.substr(0, first)) + std::string(text.substr(first));
}

std::string capitalised(std::string_view word) { return upper_first(base::to_lower(word)); }

Number share(Number num_value, Number den_value) {
    if (!num_value || !den_value || std::fabs(*den_value) < 1e-9) return std::nullopt;
    // The result is left unrounded: 1 of 16 gives 6.25, and pct() then makes it 6.3.
    return 100.0 * *num_value / *den_value;
}

}  // namespace corvane::products::malaria::document
