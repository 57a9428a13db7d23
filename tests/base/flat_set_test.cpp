// The flat set: members in ascending order, each once, whatever order they
// come in, answering as std::set does.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/flat_set.hpp"

using corvane::base::FlatSet;

// A std::set given the same members serves as the reference after each insertion and at the end.
// For b, a, c, b, a the first three report added, the last two do not, and both sets hold a, b, c.
TEST(FlatSet, KeepsMembersInOrderOnceWhateverTheyComeIn) {
    const std::vector<std::vector<std::string_view>> cases{
        {},
        {"b"},
        {"a", "b", "c"},              // ascending: each appended
        {"c", "b", "a"},              // descending: each at the front
        {"b", "a", "c", "b", "a"},    // repeats
        {"CSB Maro", "CSB Maro (Hollin)", "CSB Maro", "Clinique", "", "Z", "a"},
    };
    for (const auto& members : cases) {
        FlatSet<std::string_view> flat;
        std::set<std::string_view> tree;
        for (std::string_view m : members) {
            const auto [at, added] = flat.insert(m);
            EXPECT_EQ(added, tree.insert(m).second) << m;
            // For a repeat too, the iterator must point at the equal member already held.
            EXPECT_EQ(*at, m);
        }
        // Order is by byte value, so capitals come before small letters: "", "CSB Maro", "CSB Maro
        // (Hollin)", "Clinique", "Z", "a".
        EXPECT_EQ(std::vector<std::string_view>(flat.begin(), flat.end()),
                  std::vector<std::string_view>(tree.begin(), tree.end()));
        EXPECT_EQ(flat.size(), tree.size());
        EXPECT_EQ(flat.empty(), tree.empty());
        for (std::string_view m : members) {
            EXPECT_TRUE(flat.contains(m));
            EXPECT_EQ(flat.count(m), 1u);
            EXPECT_EQ(*flat.find(m), m);
        }
        EXPECT_FALSE(flat.contains("missing"));
        EXPECT_EQ(flat.count(std::string("missing")), 0u);
        // The first case asks this of an empty set as well.
        EXPECT_EQ(flat.find("missing"), flat.end());
    }
}

TEST(FlatSet, ComparesByMembers) {
    FlatSet<std::string_view> a, b;
    for (std::string_view m : {"x", "y", "z"}) a.insert(m);
    // Another order and a repeated "x" must still give a set equal to a.
    for (std::string_view m : {"z", "x", "y", "x"}) b.insert(m);
    EXPECT_EQ(a, b);
    b.insert("w");
    EXPECT_FALSE(a == b);
    b.clear();
    EXPECT_TRUE(b.empty());
    EXPECT_FALSE(b.contains("x"));
}
