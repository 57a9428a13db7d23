// Cell grade markers: the marker split and the colour tables.
#include <gtest/gtest.h>

#include "core/render/grades.hpp"

namespace g = corvane::core::render::grades;

namespace {

// The expected split of one cell text. An absent text stays absent and an empty one stays empty,
// and neither has a grade.
struct SplitCase {
    std::optional<std::string> text;
    std::optional<char> grade;
    std::optional<std::string> rest;
};

TEST(Grades, SplitGradeTable) {
    // A marker counts only at the very start and in its exact form; otherwise the text comes back
    // unchanged. When one is removed, the blanks after it go too, so "{{a}} \t n/a  " gives 'a'
    // and "n/a  ".
    const SplitCase cases[] = {
        {"{{G}} 85%", 'G', "85%"},
        {"{{n}}", 'n', ""},
        {"", std::nullopt, ""},
        {std::nullopt, std::nullopt, std::nullopt},
        {" {{G}} 85", std::nullopt, " {{G}} 85"},      // not at the very start
        {"x{{G}}", std::nullopt, "x{{G}}"},
        {"{{X}} 1", std::nullopt, "{{X}} 1"},          // not one of the nine letters
        {"{{ G }} 1", std::nullopt, "{{ G }} 1"},      // blanks inside the braces
        {"{G} 1", std::nullopt, "{G} 1"},              // single braces
        {"{{g}}ok", 'g', "ok"},                        // lower case is its own marker
        {"{{R}}{{Y}} x", 'R', "{{Y}} x"},              // only the first marker goes
        {"{{a}} \t n/a  ", 'a', "n/a  "},              // trailing blanks stay
        {"{{B}}\n1", 'B', "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<absent>"));
        // The view points into c.text, which lives in the table for the whole loop. It stays empty
        // for the absent case.
        std::optional<std::string_view> arg;
        if (c.text) arg = *c.text;
        auto [grade, rest] = g::split_grade(arg);
        EXPECT_EQ(grade, c.grade);
        EXPECT_EQ(rest, c.rest);
    }
}

TEST(Grades, TablesCoverTheNineLettersWithTheirColours) {
    // Nine entries in each table together with a hit for each of these nine letters leave no room
    // for an extra key. Upper and lower case are separate grades.
    const std::string letters = "GYRBgyrna";
    ASSERT_EQ(g::GRADE_FILL.size(), 9u);
    ASSERT_EQ(g::GRADE_INK.size(), 9u);
    for (char c : letters) {
        EXPECT_TRUE(g::GRADE_FILL.count(c)) << c;
        EXPECT_TRUE(g::GRADE_INK.count(c)) << c;
    }
    EXPECT_EQ(g::GRADE_FILL.at('G'), "00B050");
    EXPECT_EQ(g::GRADE_FILL.at('Y'), "FFFF00");
    EXPECT_EQ(g::GRADE_FILL.at('R'), "FF0000");
    EXPECT_EQ(g::GRADE_FILL.at('B'), "00B0F0");
    EXPECT_EQ(g::GRADE_FILL.at('g'), "BBF7D0");
    EXPECT_EQ(g::GRADE_FILL.at('y'), "FDE68A");
    EXPECT_EQ(g::GRADE_FILL.at('r'), "FCA5A5");
    EXPECT_EQ(g::GRADE_FILL.at('n'), "E5E7EB");
    EXPECT_EQ(g::GRADE_FILL.at('a'), "F3F4F6");
    EXPECT_EQ(g::GRADE_INK.at('G').hex(), "FFFFFF");
    EXPECT_EQ(g::GRADE_INK.at('R').hex(), "FFFFFF");
    for (char c : std::string("YBgyr")) EXPECT_EQ(g::GRADE_INK.at(c).hex(), "000000") << c;
    EXPECT_EQ(g::GRADE_INK.at('n'), (g::Rgb{55, 65, 81}));
    EXPECT_EQ(g::GRADE_INK.at('a'), (g::Rgb{107, 114, 128}));
    // Only the four capital grades are bold.
    EXPECT_EQ(g::GRADE_BOLD, (std::set<char>{'B', 'G', 'R', 'Y'}));
}

TEST(Grades, ColourHexIsSixUpperCaseDigits) {
    EXPECT_EQ((g::Rgb{192, 0, 0}).hex(), "C00000");
    EXPECT_EQ((g::Rgb{82, 81, 78}).hex(), "52514E");
    // Each channel takes two digits, padded with a zero: 15 becomes 0F, 71 becomes 47 and 97
    // becomes 61.
    EXPECT_EQ((g::Rgb{15, 71, 97}).hex(), "0F4761");
}

}  // namespace
