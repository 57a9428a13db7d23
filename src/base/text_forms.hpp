#pragma once
// Text and number output that matches what the reports have always printed:
// quoted texts, the general number format and exact fixed-point
// rounding.
#include <string>
#include <string_view>

namespace corvane::base {

// A text quoted for a message or a list: single quotes unless the text holds a single quote and
// no double quote; backslash, the quote in use and unprintable characters
// escaped (\n \r \t, \xhh, \uhhhh, \Uhhhhhhhh). Invalid UTF-8 bytes are
// escaped as \xhh.
std::string quote_text(std::string_view text);

// The general number format with `precision` significant digits ("%g"
// semantics: 0.0001 -> "0.0001", 1e-05 -> "1e-05", 1234567 -> "1.23457e+06").
std::string format_general(double x, int precision = 6);

// The shortest text that reads back as the same double, with at least one
// decimal digit or an exponent, as the data files write numbers: "1.0", "0.1", "1e+16", "inf",
// "nan".
std::string shortest_float_text(double x);

// The decimal text with exactly `decimals` digits after the point nearest to
// the exact value x holds, ties to even (2.675 with 2 gives "2.67"). No
// point when decimals is 0; "-" kept on negative results that round to zero;
// "inf", "-inf", "nan" for non-finite values.
std::string format_fixed(double x, int decimals);

// x rounded to `decimals` places as format_fixed writes it, read back as
// the nearest double (round(x, decimals)): 2.675 with 2 gives 2.67, -0.04
// with 1 gives -0.0. Exact without writing text in all but the cases of a
// value within a few units in the last place of a half.
double round_half_even(double x, int decimals);

// Inserts `separator` between groups of three digits of the integer part of
// a plain decimal text ("-58181.46" -> "-58,181.46"). Texts that do not begin
// with digits (after an optional sign) come back unchanged.
std::string group_digits(std::string_view number, std::string_view separator = ",");

// Reads a decimal number from a text: blanks around it allowed, "inf"/"nan" accepted, underscores refused.
// Returns false when the text is no number.
bool parse_double(std::string_view text, double& out);

}  // namespace corvane::base
