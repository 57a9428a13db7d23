// The month index on the loaded cache and the scope test, on caches made
// through the import.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "legacy/epi_report/epi_data_support.hpp"

namespace {

namespace t = corvane::testing::epi;
namespace d = corvane::legacy::epi_report::epi_data;
namespace ingest = corvane::legacy::epi_report::ingest_epi;

// Adds a district whose name is empty once "District " is taken out, and a
// facility under it.
class EpiMonthIndex : public t::EpiModelDeployment {
protected:
    std::string extra_units() const override {
        return R"J(,
 {"id": "dBlank00001", "name": "District ", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "fBlank00001", "name": "CSI Blank", "level": 5, "parent": {"id": "dBlank00001"}})J";
    }

    // Two January rows of Dunor, one of Hollin, a February row, a week of
    // January, a quarter (no month), a unit outside the tree (no district)
    // and one of the blank district.
    std::shared_ptr<ingest::Cache> sample() {
        return cache_of(t::line(t::PENTA1, "202601", t::ALPHA, t::FIXE, "10") +
                        t::line(t::PENTA1, "202602", t::ALPHA, t::FIXE, "11") +
                        t::line(t::PENTA1, "202601", t::MARO_H, t::FIXE, "12") +
                        t::line(t::PENTA1, "2026Q1", t::ALPHA, t::FIXE, "13") +
                        t::line(t::PENTA1, "2026W05", t::BETA, t::FIXE, "14") +
                        t::line(t::PENTA1, "202601", "fOutside001", t::FIXE, "15") +
                        t::line(t::PENTA1, "202601", "fBlank00001", t::FIXE, "16"));
    }
    static std::vector<double> values(const std::vector<const ingest::ValueRow*>& rows) {
        std::vector<double> out;
        for (const auto* row : rows) out.push_back(row->value);
        return out;
    }
};

TEST_F(EpiMonthIndex, RowsComeMonthByMonthInCacheOrder) {
    auto cache = sample();
    ASSERT_EQ(cache->values.size(), 7u);
    EXPECT_FALSE(cache->month_index.has_value());
    const auto rows = d::rows_for(*cache, {"202601", "202602", "203001"});
    // January (the week's row among them), then February; 2030 has none.
    EXPECT_EQ(values(rows), (std::vector<double>{10, 12, 14, 15, 16, 11}));
    // The very rows of the cache, each once.
    for (const auto* row : rows) {
        EXPECT_GE(row, cache->values.data());
        EXPECT_LT(row, cache->values.data() + cache->values.size());
    }
    ASSERT_TRUE(cache->month_index.has_value());
    EXPECT_EQ(cache->month_index->len, 7u);
    EXPECT_EQ(cache->month_index->undated.size(), 1u);
    EXPECT_EQ(values(d::rows_for(*cache, {"203001"})), std::vector<double>{});
}

TEST_F(EpiMonthIndex, RowsWithoutAMonthComeForNoMonthSet) {
    auto cache = sample();
    std::set<std::string> every;
    for (const auto& row : cache->values)
        if (row.month != ingest::ABSENT) every.insert(std::string(cache->text(row.month)));
    every.insert("");
    every.insert("2026Q1");
    const auto rows = d::rows_for(*cache, every);
    EXPECT_EQ(rows.size(), 6u);
    for (const auto* row : rows) EXPECT_NE(row->value, 13);
}

TEST_F(EpiMonthIndex, EmptyCacheAndEmptyMonthSet) {
    auto empty = cache_of("");
    EXPECT_TRUE(d::rows_for(*empty, {"202601"}).empty());
    ASSERT_TRUE(empty->month_index.has_value());
    EXPECT_EQ(empty->month_index->len, 0u);
    EXPECT_TRUE(empty->month_index->months.empty());

    auto cache = sample();
    EXPECT_TRUE(d::rows_for(*cache, {}).empty());
    // The index is built and stored all the same.
    ASSERT_TRUE(cache->month_index.has_value());
    EXPECT_EQ(cache->month_index->len, 7u);
}

TEST_F(EpiMonthIndex, BuiltOnceWhileTheCountStaysAndRebuiltOnANewCount) {
    auto cache = sample();
    d::rows_for(*cache, {"202601"});
    // A mark on the stored index: a second call that rebuilt it would lose it.
    cache->month_index->months["marker"] = {0};
    EXPECT_EQ(values(d::rows_for(*cache, {"202602"})), std::vector<double>{11});
    EXPECT_EQ(values(d::rows_for(*cache, {"marker"})), std::vector<double>{10});
    // Rows replaced in place by as many others: the stored index serves on.
    cache->values[1].month = cache->values[0].month;
    EXPECT_EQ(values(d::rows_for(*cache, {"202602"})), std::vector<double>{11});
    // A row added: the count differs, the index is rebuilt.
    ingest::ValueRow added = cache->values[0];
    added.value = 99;
    cache->values.push_back(added);
    EXPECT_EQ(values(d::rows_for(*cache, {"202601"})), (std::vector<double>{10, 11, 12, 14, 15, 16, 99}));
    EXPECT_EQ(cache->month_index->len, 8u);
    EXPECT_TRUE(d::rows_for(*cache, {"marker"}).empty());
    // A cache loaded again starts without an index.
    EXPECT_FALSE(ingest::load_parsed().month_index.has_value());
}

TEST_F(EpiMonthIndex, ScopeTest) {
    auto cache = sample();
    const auto rows = d::rows_for(*cache, {"202601"});
    ASSERT_EQ(values(rows), (std::vector<double>{10, 12, 14, 15, 16}));
    // Rows: Dunor, Hollin, Dunor, no district, the empty district.
    struct Case {
        std::string scope;
        std::vector<bool> relevant;
    };
    const std::vector<Case> cases{
        {"REGION", {true, true, true, false, true}},
        {"region", {true, true, true, false, true}},
        {"Region", {true, true, true, false, true}},
        {"Dunor", {true, false, true, false, false}},
        {"DUNOR", {true, false, true, false, false}},
        {"dunor", {true, false, true, false, false}},
        {" Dunor", {false, false, false, false, false}},
        {"Dunor ", {false, false, false, false, false}},
        {"Hollin", {false, true, false, false, false}},
        // The empty scope is the rows without a district, or an empty one.
        {"", {false, false, false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scope);
        d::ScopeTest test(c.scope);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(d::_relevant(*cache, *rows[i], c.scope), c.relevant[i]) << i;
            EXPECT_EQ(test(*cache, *rows[i]), c.relevant[i]) << i;
        }
    }
}

}  // namespace
