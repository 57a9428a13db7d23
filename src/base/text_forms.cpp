#include "base/text_forms.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/unicode.hpp"

namespace corvane::base {

namespace {

void append_hex(std::string& out, char prefix, unsigned value, int width) {
    static const char* digits = "0123456789abcdef";
    out += '\\';
    out += prefix;
    for (int i = width - 1; i >= 0; --i) out += digits[(value >> (4 * i)) & 0xF];
}


}  // namespace

std::string quote_text(std::string_view text) {
    const bool has_single = text.find('\'') != std::string_view::npos;
    const bool has_double = text.find('"') != std::string_view::npos;
    const char quote = (has_single && !has_double) ? '"' : '\'';
    std::string out;
    out.reserve(text.size() + 2);
    out += quote;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t len = decode_utf8_at(text, i, cp);
        if (len == 0) {
            append_hex(out, 'x', static_cast<unsigned char>(text[i]), 2);
            ++i;
            continue;
        }
        if (cp == static_cast<char32_t>(quote) || cp == U'\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp == U'\t') {
            out += "\\t";
        } else if (cp == U'\n') {
            out += "\\n";
        } else if (cp == U'\r') {
            out += "\\r";
        } else if (cp < 0x20 || cp == 0x7F) {
            append_hex(out, 'x', cp, 2);
        } else if (cp < 0x7F) {
            out += static_cast<char>(cp);
        } else if (!is_printable(cp)) {
            if (cp <= 0xFF) append_hex(out, 'x', cp, 2);
            else if (cp <= 0xFFFF) append_hex(out, 'u', cp, 4);
            else append_hex(out, 'U', cp, 8);
        } else {
            out.append(text.substr(i, len));
        }
        i += len;
    }
    out += quote;
    return out;
}

std::string format_general(double x, int precision) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", precision, x);
    return buf;
}

std::string shortest_float_text(double x) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    if (x == 0) return std::signbit(x) ? "-0.0" : "0.0";
    // A whole number that a double holds exactly with all its neighbours
    // (below 2^53) is its digits and ".0": the usual count.
    if (std::fabs(x) < 9007199254740992.0 && x == std::trunc(x)) {
        return std::to_string(static_cast<std::int64_t>(x)) + ".0";
    }
    // Shortest round-trip digits, then laid out with the exponent rule
    // (scientific when the exponent is below -4 or at least 16).
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    auto epos = sci.find('e');
    std::string mant = sci.substr(0, epos);
    int exp = std::atoi(sci.c_str() + epos + 1);
    bool neg = mant[0] == '-';
    if (neg) mant.erase(0, 1);
    std::string digits;
    for (char c : mant)
        if (c != '.') digits += c;
    std::string out = neg ? "-" : "";
    if (exp < -4 || exp >= 16) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        char ebuf[16];
        std::snprintf(ebuf, sizeof ebuf, "e%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
        out += ebuf;
        return out;
    }
    if (exp < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exp - 1), '0');
        out += digits;
        return out;
    }
    auto int_len = static_cast<std::size_t>(exp) + 1;
    if (digits.size() <= int_len) {
        out += digits;
        out.append(int_len - digits.size(), '0');
        out += ".0";
    } else {
        out += digits.substr(0, int_len);
        out += '.';
        out += digits.substr(int_len);
    }
    return out;
}

namespace {

constexpr double POWERS[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// x * 10^decimals rounded half to even on the exact value, where that can be
// told without writing digits: the product is within half a unit in the last
// place of the exact one, so away from a half (and below 2^52) its nearest
// whole number is the exact value's. False otherwise.
bool scaled_whole(double x, int decimals, std::int64_t& whole) {
    if (decimals < 0 || decimals >= 16 || !std::isfinite(x)) return false;
    const double y = x * POWERS[decimals];
    const double a = std::fabs(y);
    if (!(a < 0x1p52)) return false;
    const double from_half = std::fabs(a - std::floor(a) - 0.5);
    if (!(from_half > 4 * (std::nextafter(a, HUGE_VAL) - a))) return false;
    whole = static_cast<std::int64_t>(std::nearbyint(y));
    return true;
}

}  // namespace

std::string format_fixed(double x, int decimals) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    if (decimals < 0) decimals = 0;
    // A few decimals of a value far from a half: the digits of one whole number.
    if (std::int64_t whole = 0; decimals <= 6 && scaled_whole(x, decimals, whole)) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, whole < 0 ? -whole : whole).ptr;
        const auto n = static_cast<int>(end - digits);
        std::string out;
        out.reserve(static_cast<std::size_t>(n + decimals + 3));
        if (std::signbit(x)) out += '-';
        if (n <= decimals) {
            out += "0.";
            out.append(static_cast<std::size_t>(decimals - n), '0');
            out.append(digits, end);
        } else {
            out.append(digits, static_cast<std::size_t>(n - decimals));
            if (decimals > 0) {
                out += '.';
                out.append(end - decimals, end);
            }
        }
        return out;
    }
    // The exact binary value rounded half to even, as printf writes it;
    // to_chars does the same without the format parsing.
    char buf[128];
    if (auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals); r.ec == std::errc())
        return std::string(buf, r.ptr);
    const int n = std::snprintf(nullptr, 0, "%.*f", decimals, x);
    std::string out(static_cast<std::size_t>(n), '\0');
    // The terminating NUL lands on the string's own terminator.
    std::snprintf(out.data(), static_cast<std::size_t>(n) + 1, "%.*f", decimals, x);
    return out;
}

double round_half_even(double x, int decimals) {
    // The power and the whole number are exact, so one correctly rounded
    // division gives the double nearest to the decimal format_fixed writes.
    if (std::int64_t whole = 0; scaled_whole(x, decimals, whole)) {
        const double out = static_cast<double>(whole) / POWERS[decimals];
        return whole == 0 && std::signbit(x) ? -0.0 : out;
    }
    double out = 0.0;
    parse_double(format_fixed(x, decimals), out);
    return out;
}

std::string group_digits(std::string_view number, std::string_view separator) {
    std::size_t start = 0;
    if (!number.empty() && (number[0] == '-' || number[0] == '+')) start = 1;
    std::size_t end = start;
    while (end < number.size() && number[end] >= '0' && number[end] <= '9') ++end;
    if (end == start) return std::string(number);
    std::string out(number.substr(0, start));
    std::size_t digits = end - start;
    for (std::size_t i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0) out += separator;
        out += number[start + i];
    }
    out += number.substr(end);
    return out;
}

bool parse_double(std::string_view text, double& out) {
    std::string t = strip(text);
    if (t.empty()) return false;
    std::string_view s = t;
    bool neg = false;
    std::string_view body = s;
    if (body[0] == '+' || body[0] == '-') {
        neg = body[0] == '-';
        body.remove_prefix(1);
    }
    if (body.empty() || body[0] == '+' || body[0] == '-') return false;
    std::string lower;
    for (char c : body) lower += static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
    if (lower == "inf" || lower == "infinity") {
        out = neg ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    if (lower == "nan") {
        out = std::nan("");
        return true;
    }
    // Only digits, one point, and an exponent.
    bool seen_digit = false;
    for (char c : body) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            return false;
        if (c >= '0' && c <= '9') seen_digit = true;
    }
    if (!seen_digit) return false;
    double v = 0;
    auto res = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow reads as infinity, underflow as zero.
        v = std::strtod(std::string(body).c_str(), nullptr);
    } else if (res.ec != std::errc() || res.ptr != body.data() + body.size()) {
        return false;
    }
    out = neg ? -v : v;
    return true;
}

}  // namespace corvane::base
