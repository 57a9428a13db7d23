// The sample deployment's catalogue against the malaria line catalogue:
// every element of the malaria form lands on its line, every line finds an
// element, and the store keeps what the review reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/indicators/registry.hpp"
#include "core/store/sqlite.hpp"
#include "products/malaria/data.hpp"
#include "products/malaria/lines.hpp"
#include "sample/catalogue.hpp"
#include "sample/malaria_form.hpp"
#include "support/support.hpp"

namespace lines = corvane::products::malaria::lines;
namespace sample = corvane::sample;
namespace registry = corvane::core::indicators::registry;

namespace {

TEST(MalariaSample, FormElementsLandOnTheirLines) {
    const auto& cat = sample::catalogue();
    std::map<std::string, int> found;
    for (const auto& e : cat.elements)
        if (const auto* l = lines::match_line(e.name)) ++found[l->key];
    for (const auto& l : lines::CATALOGUE()) {
        EXPECT_GE(found[l.key], 1) << l.key << " finds no element";
        if (auto e = sample::malaria_form::element_of(cat, l.key)) {
            const auto* got = lines::match_line(cat.elements[*e].name);
            EXPECT_EQ(got ? got->key : std::string("-"), l.key) << cat.elements[*e].name;
        }
    }
    // One line is matched by two elements.
    EXPECT_EQ(found["rdt_done"], 2);
    // Stock entries that are no line, and families that are never monthly.
    int stock = 0, never = 0;
    for (const auto& e : cat.elements) {
        if (!e.family->malaria_form || lines::match_line(e.name)) continue;
        if (lines::STOCK_RX().contains(e.name)) ++stock;
        if (lines::NOT_MONTHLY().contains(e.name)) ++never;
    }
    EXPECT_EQ(stock, 2);
    EXPECT_EQ(never, 3);
}

TEST(MalariaSample, TheStoreKeepsWhatTheReviewReads) {
    registry::reset();
    const auto& cat = sample::catalogue();
    std::vector<std::pair<std::string, std::string>> names;
    for (const auto& e : cat.elements) names.emplace_back(e.uid, e.name);
    const auto keep = registry::readable_ids(names);

    corvane::testing::TempDir dir("malaria-like");
    corvane::core::store::Connection conn(dir.path() / "like.db");
    conn.exec("CREATE TABLE element (id TEXT PRIMARY KEY, name TEXT)");
    auto insert = conn.prepare("INSERT INTO element VALUES (?, ?)");
    for (const auto& [id, name] : names) {
        insert.bind(1, id).bind(2, name);
        insert.run();
    }
    std::string sql = "SELECT id FROM element WHERE ";
    for (std::size_t i = 0; i < corvane::products::malaria::data::LIKE_PATTERNS.size(); ++i)
        sql += std::string(i ? " OR " : "") + "name LIKE ?";
    auto like = conn.prepare(sql);
    for (std::size_t i = 0; i < corvane::products::malaria::data::LIKE_PATTERNS.size(); ++i)
        like.bind(static_cast<int>(i + 1), corvane::products::malaria::data::LIKE_PATTERNS[i]);
    std::set<std::string> liked;
    while (like.step()) liked.insert(like.text(0));

    for (const auto& e : cat.elements) {
        if (!lines::match_line(e.name) && !lines::STOCK_RX().contains(e.name)) continue;
        EXPECT_TRUE(liked.count(e.uid)) << e.name << " passes no LIKE pattern";
        EXPECT_TRUE(keep.count(e.uid)) << e.name << " is not kept by the store";
    }
    // The definitions' register-line pattern takes exactly the elements the
    // catalogue's lines take.
    for (const auto& e : cat.elements) {
        const auto q = registry::classify(e.name);
        const bool line = std::find(q.begin(), q.end(), "malaria.register_line") != q.end();
        EXPECT_EQ(line, lines::match_line(e.name) != nullptr) << e.name;
    }
    // The malaria form's elements are read by no other programme: the
    // reproductive-health and immunisation definitions classify the older
    // elements alone.
    for (const auto& e : cat.elements) {
        if (!e.family->malaria_form) continue;
        for (const auto& q : registry::classify(e.name))
            EXPECT_TRUE(q.starts_with("malaria.")) << e.name << " is read as " << q;
    }
}

}  // namespace
