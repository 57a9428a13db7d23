// The ordered map: insertion order, replacement in place and look-ups, on
// both sides of the size from which it keeps an index.
#include <gtest/gtest.h>

#include <string>

#include "base/ordered_map.hpp"

using corvane::base::OrderedMap;

TEST(OrderedMap, SmallAndIndexedMapsAnswerAlike) {
    for (const int n : {0, 1, 15, 16, 17, 18, 40}) {
        SCOPED_TRACE(n);
        OrderedMap<int> m;
        for (int i = 0; i < n; ++i) m.set("k" + std::to_string(i), i);
        // Setting a key held again keeps its place.
        for (int i = 0; i < n; i += 3) m.set("k" + std::to_string(i), -i);
        ASSERT_EQ(m.size(), static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const std::string key = "k" + std::to_string(i);
            EXPECT_EQ(m[static_cast<std::size_t>(i)].first, key);
            EXPECT_TRUE(m.contains(key));
            EXPECT_EQ(m.position(key), static_cast<std::size_t>(i));
            EXPECT_EQ(m.at(key), i % 3 == 0 ? -i : i);
        }
        EXPECT_FALSE(m.contains("k"));
        EXPECT_EQ(m.find("missing"), nullptr);
        EXPECT_EQ(m.position("missing"), m.size());
        OrderedMap<int> copy = m;
        EXPECT_EQ(copy, m);
        copy.set("new", 1);
        EXPECT_EQ(copy.position("new"), static_cast<std::size_t>(n));
        EXPECT_EQ(copy.at("new"), 1);
        copy.clear();
        EXPECT_TRUE(copy.empty());
        copy.set("k0", 7);
        EXPECT_EQ(copy.at("k0"), 7);
        EXPECT_FALSE(copy.contains("k1"));
    }
}

TEST(OrderedMap, LargeMapsFindEveryKeyAfterGrowing) {
    // Past the first table size several times over, and again after clear().
    OrderedMap<int> m;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 1000; ++i) m.set("key " + std::to_string(i), i);
        for (int i = 0; i < 1000; i += 7) m.set("key " + std::to_string(i), -i);
        ASSERT_EQ(m.size(), 1000u);
        for (int i = 0; i < 1000; ++i) {
            const std::string key = "key " + std::to_string(i);
            EXPECT_EQ(m.position(key), static_cast<std::size_t>(i));
            EXPECT_EQ(m.at(key), i % 7 == 0 ? -i : i);
        }
        EXPECT_FALSE(m.contains("key 1000"));
        EXPECT_FALSE(m.contains(""));
        m.clear();
        EXPECT_FALSE(m.contains("key 0"));
    }
}
