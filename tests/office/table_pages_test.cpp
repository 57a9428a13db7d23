// A long table cut over numbered slides: the even cut, the fewest slides
// on which every part fits, and the page numbers behind the titles.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "office/table_pages.hpp"

namespace office = corvane::office;

TEST(TablePages, EvenCutsTheFirstSlidesARowLonger) {
    struct Case {
        std::size_t rows, pages;
        std::vector<std::size_t> counts;
    };
    const std::vector<Case> cases = {
        {10, 3, {4, 3, 3}}, {38, 2, {19, 19}}, {51, 3, {17, 17, 17}}, {52, 3, {18, 17, 17}},
        {2, 3, {1, 1, 0}},  {7, 1, {7}},       {5, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(office::even_pages(c.rows, c.pages), c.counts) << c.rows << " over " << c.pages;
}

TEST(TablePages, FewestSlidesOnWhichEveryPartFits) {
    struct Case {
        std::size_t rows;
        std::size_t per_slide;  // the rows a slide holds
        std::vector<std::size_t> counts;
    };
    const std::vector<Case> cases = {
        {30, 30, {30}}, {31, 30, {16, 15}}, {38, 20, {19, 19}}, {61, 30, {21, 20, 20}}, {3, 0, {}}, {0, 5, {}},
    };
    for (const Case& c : cases) {
        const auto counts =
            office::fewest_pages(c.rows, [&](std::size_t, std::size_t count) { return count <= c.per_slide; });
        EXPECT_EQ(counts, c.counts) << c.rows << " rows, " << c.per_slide << " a slide";
    }
    // Each part is asked about from its own first row.
    std::vector<std::size_t> firsts;
    office::fewest_pages(10, [&](std::size_t first, std::size_t count) {
        firsts.push_back(first);
        return count <= 4;
    });
    EXPECT_EQ(firsts, (std::vector<std::size_t>{0, 0, 0, 4, 7}));
}

TEST(TablePages, PageNumbersBehindTheTitle) {
    EXPECT_EQ(office::page_suffix(1, 1), "");
    EXPECT_EQ(office::page_suffix(2, 3), " (2/3)");
    EXPECT_EQ(office::page_suffix(1, 2), " (1/2)");
}
