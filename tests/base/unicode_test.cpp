/*
 * Pins the UTF-8 helpers for case mapping, white space, decoding and normalising. Case mapping has
 * one path for pure ASCII and another for the rest, so both are run on each ASCII character from 1
 * to 127 and must agree.
 */
#include <gtest/gtest.h>

#include "base/unicode.hpp"

using namespace corvane::base;

TEST(Unicode, CaseMapping) {
    EXPECT_EQ(casefold("Straße"), "strasse");
    EXPECT_EQ(casefold("ASH VALE"), "ash vale");
    EXPECT_EQ(to_upper("2026q1"), "2026Q1");
    EXPECT_EQ(to_upper("équipe"), "ÉQUIPE");
    EXPECT_EQ(to_upper("ß"), "SS");
    EXPECT_EQ(to_lower("ÉTÉ"), "été");
}

TEST(Unicode, AsciiTextMapsAsTheFullMappingWouldMapIt) {
    // Each ASCII character alone (mapped without the library) and beside a
    // letter that is not ASCII (mapped by it) come out alike.
    for (int c = 1; c < 0x80; ++c) {
        const std::string ascii(1, static_cast<char>(c));
        SCOPED_TRACE(c);
        EXPECT_EQ(casefold(ascii) + "\u00e9", casefold(ascii + "\u00e9"));
        // The letter added is one the mapping changes, a capital for to_lower and a small one for
        // to_upper, which shows that the mapping did run.
        EXPECT_EQ(to_lower(ascii) + "\u00e9", to_lower(ascii + "\u00c9"));
        EXPECT_EQ(to_upper(ascii) + "\u00c9", to_upper(ascii + "\u00e9"));
    }
    EXPECT_EQ(casefold("CSB Maro (Hollin) 12"), "csb maro (hollin) 12");
    EXPECT_EQ(to_upper("region"), "REGION");
    EXPECT_EQ(casefold(""), "");
}

TEST(Unicode, StripsUnicodeWhiteSpace) {
    EXPECT_EQ(strip("  2026Q1\t\n"), "2026Q1");
    EXPECT_EQ(strip("\xE2\x80\xAF" "x" "\xC2\xA0"), "x");
    EXPECT_EQ(strip(""), "");
    EXPECT_EQ(lstrip("  a "), "a ");
    EXPECT_EQ(rstrip("  a "), "  a");
    auto parts = split_whitespace("  a  b\tc ");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[2], "c");
}

TEST(Unicode, DecodingAndNormalising) {
    EXPECT_EQ(decode_utf8_lossy("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    // C3 opens a two-byte sequence, and the text ends before its second byte.
    EXPECT_FALSE(is_valid_utf8("a\xC3"));
    EXPECT_TRUE(is_valid_utf8("été"));
    EXPECT_EQ(strip_bom("\xEF\xBB\xBFid,name"), "id,name");
    EXPECT_EQ(length_u32("été"), 3u);
    EXPECT_EQ(to_utf8(to_u32("Aire de santé")), "Aire de santé");
    EXPECT_EQ(strip_accents("Équipe été"), "Equipe ete");
    EXPECT_EQ(normalize_nfc("e\xCC\x81"), "é");
    // Order is by code point: "Z" is 90 and "a" is 97.
    EXPECT_LT(compare_code_points("Z", "a"), 0);
}
