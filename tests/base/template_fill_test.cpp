#include "base/template_fill.hpp"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace base = corvane::base;

TEST(TemplateFill, OnePassNeverSearchesInsertedText) {
    const base::Tokens tokens{{"__SCOPE__", "\"__KEEP__ and __HOST__\""}, {"__KEEP__", "[1]"}, {"__HOST__", "h"}};
    EXPECT_EQ(base::fill("s=__SCOPE__; k=__KEEP__; __KEEP__ __HOST__", tokens),
              "s=\"__KEEP__ and __HOST__\"; k=[1]; [1] h");
    EXPECT_EQ(base::fill("nothing here", tokens), "nothing here");
    EXPECT_EQ(base::fill("__A__B__", {{"__A__", "x"}, {"__B__", "y"}}), "xB__");
    EXPECT_EQ(base::fill("__KEEP____KEEP__", {{"__KEEP__", "__"}}), "____");
}

TEST(TemplateFill, LongestTokenWinsWhereTwoBeginTogether) {
    EXPECT_EQ(base::fill("__OU__ __OU_LIST__", {{"__OU__", "a"}, {"__OU_LIST__", "[b]"}}), "a [b]");
}

TEST(TemplateFill, ATokenLeftStandingIsRefused) {
    // Tokens are sought where a "_" stands; one that does not begin with it
    // stays in the template's own text, and the fill says so.
    try {
        base::fill("a OU b __K__", {{"__K__", "1"}, {"OU", "2"}});
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "template left unsubstituted tokens: ['OU']");
    }
}
