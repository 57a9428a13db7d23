// Outside text made safe for one line or one table cell of a report.
#include <gtest/gtest.h>

#include "base/markdown_safe.hpp"

using namespace corvane::base;

TEST(MarkdownSafe, LineAndCell) {
    struct Case {
        const char* in;
        const char* line;
        const char* cell;
    };
    // CR LF is one break and gives one blank, not two. A tab breaks no line and stays. The bar is
    // replaced only in a cell, where it would end the column. Some literals are split because b, c
    // and d would otherwise be read as hex digits.
    const Case cases[] = {
        {"CSI Dunor", "CSI Dunor", "CSI Dunor"},
        {"a\nb", "a b", "a b"},
        {"a\r\nb", "a b", "a b"},
        {"a\rb\vc\fd", "a b c d", "a b c d"},
        {"a\x1C" "b\x1D" "c\x1E" "d", "a b c d", "a b c d"},
        {"a\u0085b\u2028c\u2029d", "a b c d", "a b c d"},
        {"CSI A | B", "CSI A | B", "CSI A \u2223 B"},
        {"\u00C9ta\t|", "\u00C9ta\t|", "\u00C9ta\t\u2223"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(line_safe(c.in), c.line);
        EXPECT_EQ(cell_safe(c.in), c.cell);
    }
    // Gives the byte length of the line break at an offset: E2 80 is only the start of U+2028, so
    // it counts as none.
    EXPECT_EQ(line_boundary_at("a\r\n", 1), 2u);
    EXPECT_EQ(line_boundary_at("a\r", 1), 1u);
    EXPECT_EQ(line_boundary_at("\xE2\x80", 0), 0u);
    EXPECT_EQ(line_boundary_at("\xC2", 0), 0u);
}
