/*
 * Turns colour texts into Rgba values with channels from 0 to 1. After three fixed words, the
 * digits of a hex text are checked first and their number then picks the form; other input ends in
 * a ValueError.
 */
#include "plot/colour.hpp"

#include <string>

#include "base/error.hpp"

namespace corvane::plot {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Rgba parse_colour(std::string_view text) {
    if (text == "none") return {0, 0, 0, 0};
    if (text == "white") return {1, 1, 1, 1};
    if (text == "black") return {0, 0, 0, 1};
    auto bad = [&]() { return base::ValueError("not a colour: '" + std::string(text) + "'"); };
    if (text.empty() || text[0] != '#') throw bad();
    std::string_view digits = text.substr(1);
    for (char c : digits)
        if (hex_digit(c) < 0) throw bad();
    auto byte = [&](std::size_t i) { return (hex_digit(digits[i]) * 16 + hex_digit(digits[i + 1])) / 255.0; };
    if (digits.size() == 3) {
        // Multiplying by 17 repeats the digit: 'a' gives 10 * 17 = 170, which is 0xaa, so "#abc"
        // equals "#aabbcc".
        auto nib = [&](std::size_t i) { return hex_digit(digits[i]) * 17 / 255.0; };
        return {nib(0), nib(1), nib(2), 1};
    }
    if (digits.size() == 6) return {byte(0), byte(2), byte(4), 1};
    if (digits.size() == 8) return {byte(0), byte(2), byte(4), byte(6)};
    throw bad();
}

Rgba with_alpha(Rgba colour, double alpha) {
    colour.a *= alpha;
    return colour;
}

}  // namespace corvane::plot
