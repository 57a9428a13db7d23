/*
 * Pins how values become text and back: quoting of strings, fixed, general and shortest number
 * forms, digit grouping and parsing. The number functions are tied together, since round_half_even
 * must return the very double that parse_double reads from format_fixed, sign of zero included.
 * Tables hold the chosen edge cases, and loops compare with printf or with that round trip over
 * many ratios.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "base/text_forms.hpp"

using namespace corvane::base;

TEST(QuotedText, QuotesAndEscapes) {
    struct Case { std::string in, out; };
    // Single quotes are the default. A text with a single quote and no double quote is put in
    // double quotes; one with both keeps single quotes and escapes the inner one. Printable
    // letters such as "é" stay as they are.
    const Case cases[] = {
        {"2026Q5", "'2026Q5'"},
        {"", "''"},
        {"it's", "\"it's\""},
        {"it's \"x\"", "'it\\'s \"x\"'"},
        {"a\\b", "'a\\\\b'"},
        {"tab\there\n", "'tab\\there\\n'"},
        {"\x01", "'\\x01'"},
        {"\x7f", "'\\x7f'"},
        {"Aire de santé", "'Aire de santé'"},
        {"\xC2\xA0", "'\\xa0'"},                 // no-break space is not printable
        {"\xE2\x80\xAF", "'\\u202f'"},           // narrow no-break space
        {"\xF3\xA0\x80\x81", "'\\U000e0001'"},   // a format character above the BMP
        {"\xFF", "'\\xff'"},                     // an undecodable byte
    };
    for (const auto& c : cases) EXPECT_EQ(quote_text(c.in), c.out) << c.in;
}

TEST(NumberText, FixedPointRoundsTheExactValueHalfToEven) {
    struct Case { double x; int d; const char* out; };
    // The stored double decides, not the decimal typed: 2.675 is held slightly below its text and
    // gives 2.67, 2.35 slightly above and gives 2.4. Only exact ties such as 0.125 go to the even
    // digit. A negative value that rounds to zero keeps its sign.
    const Case cases[] = {
        {2.675, 2, "2.67"}, {0.125, 2, "0.12"}, {0.5, 0, "0"}, {1.5, 0, "2"}, {2.5, 0, "2"},
        {2.25, 1, "2.2"},   {2.35, 1, "2.4"},   {-0.04, 1, "-0.0"}, {12, 3, "12.000"},
        {58181.46, 1, "58181.5"}, {999.95, 1, "1000.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_fixed(c.x, c.d), c.out) << c.x << " " << c.d;
    // The digits of whole numbers and printf's digits agree everywhere,
    // halves and near-halves included.
    for (int top = -150; top < 150; ++top)
        for (int bottom = 1; bottom < 25; ++bottom)
            for (int d = 0; d <= 7; ++d) {
                // top / 8.0 and top * 1000.5 yield exact ties, top * 0.05 values just beside them.
                for (const double x : {static_cast<double>(top) / bottom, top / 8.0, top * 1000.5, top * 0.05,
                                       top * 12345.678 / bottom, -0.0}) {
                    char want[128];
                    std::snprintf(want, sizeof want, "%.*f", d, x);
                    ASSERT_EQ(format_fixed(x, d), want) << x << " " << d;
                }
            }
    EXPECT_EQ(format_fixed(HUGE_VAL, 2), "inf");
    EXPECT_EQ(format_fixed(-HUGE_VAL, 2), "-inf");
    EXPECT_EQ(format_fixed(std::nan(""), 2), "nan");
}

TEST(NumberText, RoundsHalfToEvenAsTheFixedTextReadsBack) {
    struct Case { double x; int decimals; double out; };
    const Case cases[] = {
        {2.675, 2, 2.67}, {0.25, 1, 0.2}, {0.35, 1, 0.3}, {2.5, 0, 2.0}, {3.5, 0, 4.0}, {-2.5, 0, -2.0},
        {1.0 / 3.0, 3, 0.333}, {0.1 + 0.2, 1, 0.3}, {123456.789, 1, 123456.8}, {1e300, 2, 1e300}, {5e-324, 3, 0.0},
    };
    for (const auto& c : cases) EXPECT_EQ(round_half_even(c.x, c.decimals), c.out) << c.x << " " << c.decimals;
    // EXPECT_EQ holds -0.0 and 0.0 equal, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(round_half_even(-0.04, 1)));
    EXPECT_TRUE(std::isnan(round_half_even(std::nan(""), 1)));
    EXPECT_EQ(round_half_even(-INFINITY, 2), -INFINITY);
    // Ratios, means and deviations of whole counts, as the checks round
    // them: the same double as writing the digits and reading them back.
    for (int top = 0; top < 400; ++top)
        for (int bottom = 1; bottom < 60; ++bottom)
            for (int decimals : {0, 1, 2, 3}) {
                const double x = static_cast<double>(top) / bottom * (top % 2 ? 1 : -1) + top * 0.001;
                double text = 0.0;
                ASSERT_TRUE(parse_double(format_fixed(x, decimals), text));
                // The sign is compared apart from the value for the same reason: small negative
                // inputs round to -0.0.
                ASSERT_EQ(std::signbit(round_half_even(x, decimals)), std::signbit(text)) << x;
                ASSERT_EQ(round_half_even(x, decimals), text) << x << " " << decimals;
            }
}

TEST(NumberText, GeneralFormatAndFloatRepr) {
    EXPECT_EQ(format_general(0.0001), "0.0001");
    EXPECT_EQ(format_general(0.00001), "1e-05");
    EXPECT_EQ(format_general(1234567), "1.23457e+06");
    EXPECT_EQ(format_general(230), "230");
    EXPECT_EQ(format_general(35.3), "35.3");
    struct Case { double x; const char* out; };
    // Whole values keep a ".0" up to 1e15, and the exponent form starts at 1e16. On the small side
    // 0.0001 is still written out while 0.00001 becomes 1e-05. The values around 9007199254740992
    // lie where doubles stop holding every whole number.
    const Case cases[] = {{1.0, "1.0"}, {0.1, "0.1"}, {1e16, "1e+16"}, {123456789012345.0, "123456789012345.0"},
                          {1e-5, "1e-05"}, {0.0001, "0.0001"}, {-2.5, "-2.5"}, {1.5e300, "1.5e+300"},
                          {-7.0, "-7.0"}, {1e15, "1000000000000000.0"}, {9007199254740991.0, "9007199254740991.0"},
                          {9007199254740992.0, "9007199254740992.0"}, {-9007199254740994.0, "-9007199254740994.0"}};
    for (const auto& c : cases) EXPECT_EQ(shortest_float_text(c.x), c.out);
}

TEST(NumberText, GroupsDigits) {
    EXPECT_EQ(group_digits("58181"), "58,181");
    EXPECT_EQ(group_digits("-58181.46"), "-58,181.46");
    // The separator may be longer than one byte; here it is U+202F, put in twice.
    EXPECT_EQ(group_digits("1000000", "\xE2\x80\xAF"), "1\xE2\x80\xAF" "000\xE2\x80\xAF" "000");
    EXPECT_EQ(group_digits("999"), "999");
    EXPECT_EQ(group_digits("inf"), "inf");
}

TEST(NumberText, ParsesDecimalTexts) {
    double v = 0;
    EXPECT_TRUE(parse_double(" 58181 ", v));
    EXPECT_EQ(v, 58181);
    EXPECT_TRUE(parse_double("-1.5e3", v));
    EXPECT_EQ(v, -1500);
    EXPECT_TRUE(parse_double("inf", v));
    EXPECT_TRUE(std::isinf(v));
    // Spaces around a number are accepted, but not inside it, and neither are grouping commas, a
    // doubled sign or hexadecimal.
    for (const char* bad : {"", "abc", "1,5", "1 000", "--1", "0x10"}) EXPECT_FALSE(parse_double(bad, v)) << bad;
}
