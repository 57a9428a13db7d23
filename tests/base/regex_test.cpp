/*
 * Pins the dialect of Regex on UTF-8 text: named groups, anchors, Unicode classes, the difference
 * between search, match and fullmatch, and how sub, find_all and split treat empty matches. A bad
 * pattern and a bad group reference in a replacement both throw ValueError.
 */
#include <gtest/gtest.h>

#include "base/error.hpp"
#include "base/regex.hpp"

using namespace corvane::base;

TEST(Regex, NamedGroupsAndAnchors) {
    Regex month("^(\\d{4})(0[1-9]|1[0-2])$");
    EXPECT_TRUE(month.fullmatch("202601"));
    EXPECT_FALSE(month.fullmatch("202613"));
    // $ matches before a final newline, \Z only at the very end.
    EXPECT_TRUE(month.search("202601\n"));
    EXPECT_FALSE(Regex("^\\d+\\Z").search("202601\n"));

    Regex named("(?P<year>\\d{4})Q(?P<q>[1-4])");
    auto m = named.search("period 2026Q3 here");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->str("year"), "2026");
    EXPECT_EQ(m->str("q"), "3");
    // "period " is seven characters long, so the match begins at offset 7.
    EXPECT_EQ(m->start(), 7u);
    EXPECT_EQ(named.group_index("q"), 2);
    EXPECT_EQ(named.group_index("nope"), -1);
}

TEST(Regex, UnicodeClassesAndCase) {
    EXPECT_TRUE(Regex("\\bsanté\\b").search("Aire de santé X"));
    EXPECT_TRUE(Regex("^\\w+$").fullmatch("Équipe"));
    // The bytes are U+202F, a narrow no-break space. The literal is split because "\xAFb" would be
    // read as one longer hex escape.
    EXPECT_TRUE(Regex("\\s").search("a\xE2\x80\xAF" "b"));
    EXPECT_TRUE(Regex("CONSULTATIONS", Regex::IGNORECASE).search("Nombre total de consultations"));
    EXPECT_TRUE(Regex("\\u00e9").search("é"));
    EXPECT_TRUE(Regex("(?i)accouchements").search("ACCOUCHEMENTS"));
}

TEST(Regex, MatchIsAnchoredAtTheStartOnly) {
    Regex r("\\d+");
    EXPECT_TRUE(r.match("12ab"));
    EXPECT_FALSE(r.match("ab12"));
    EXPECT_FALSE(r.fullmatch("12ab"));
}

TEST(Regex, SubFindAllAndSplitOnEmptyMatchesAndGroupReferences) {
    Regex xs("x*");
    auto all = xs.find_all("axb");
    // The four matches are empty before "a", "x", empty before "b" and empty at the end; an empty
    // match directly after "x" therefore counts.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1].str(), "x");
    EXPECT_EQ(xs.sub("-", "axb"), "-a--b-");
    EXPECT_EQ(Regex("(\\d+)-(\\d+)").sub("\\2/\\g<1>", "202601-202603"), "202603/202601");
    EXPECT_EQ(Regex("(?P<a>a)").sub("[\\g<a>]", "banana"), "b[a]n[a]n[a]");
    EXPECT_EQ(Regex("a").sub("o", "banana", 2), "bonona");
    auto parts = Regex("\\s*,\\s*").split("a , b,c");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1], "b");
    EXPECT_EQ(Regex("\\d").sub([](const Match& m) { return "<" + m.str() + ">"; }, "a1b2"), "a<1>b<2>");
}

TEST(Regex, BadPatternIsAValueError) {
    EXPECT_THROW(Regex("(unclosed"), ValueError);
    // The pattern itself is valid; sub throws because there is no group 3.
    EXPECT_THROW(Regex("a").sub("\\3", "a"), ValueError);
}

TEST(Regex, EscapesLiteralText) {
    Regex r(regex_escape("RMA (2.1) [x]"));
    EXPECT_TRUE(r.fullmatch("RMA (2.1) [x]"));
}
