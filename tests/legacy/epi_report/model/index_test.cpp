// The month index on the loaded cache and the scope test, on caches made
// through the import.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/unicode.hpp"
#include "legacy/epi_report/model/model_support.hpp"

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
        if (cache->month(row) != ingest::ABSENT) every.insert(std::string(cache->text(cache->month(row))));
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
    cache->month_index->months["marker"] = {{0, 1}};
    EXPECT_EQ(values(d::rows_for(*cache, {"202602"})), std::vector<double>{11});
    EXPECT_EQ(values(d::rows_for(*cache, {"marker"})), std::vector<double>{10});
    // Rows replaced in place by as many others: the stored index serves on.
    cache->values[1].period_group = cache->values[0].period_group;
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

// A second district whose name folds as Dunor's does ("DUNOR"), with a
// facility of its own: a district's rows may come under two texts.
class EpiScopeIndex : public EpiMonthIndex {
protected:
    std::string extra_units() const override {
        return EpiMonthIndex::extra_units() + R"J(,
 {"id": "dDunorCaps1", "name": "District DUNOR", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "fCaps000001", "name": "CSI Caps", "level": 5, "parent": {"id": "dDunorCaps1"}})J";
    }

    std::shared_ptr<ingest::Cache> with_rates(const std::string& values, const std::string& rates) {
        std::filesystem::remove(cache());
        ingest::import_paths({file("LM_rows.csv", t::export_of(values)),
                              file("rates_rows.csv", "dx,period,orgunit,district,value\n" + rates)},
                             false);
        return std::make_shared<ingest::Cache>(ingest::load_parsed());
    }
    static std::string rate(const std::string& period, const std::string& unit, const std::string& value) {
        return "dsA.ACTUAL_REPORTS," + period + "," + unit + ",," + value + "\n";
    }
    // Every row of those months in the scope, as a scan of the month's rows
    // judges them.
    static std::vector<const ingest::ValueRow*> scanned(ingest::Cache& cache, const std::set<std::string>& months,
                                                        const std::string& scope) {
        std::vector<const ingest::ValueRow*> out;
        d::ScopeTest relevant(scope);
        for (const auto* row : d::rows_for(cache, months))
            if (relevant(cache, *row)) out.push_back(row);
        return out;
    }
    static std::vector<const ingest::RateRow*> scanned_rates(const ingest::Cache& cache,
                                                             const std::set<std::string>& periods,
                                                             const std::string& scope) {
        std::vector<const ingest::RateRow*> out;
        const bool region = corvane::base::to_upper(scope) == "REGION";
        for (const auto& row : cache.rates)
            if (periods.contains(std::string(cache.text(row.period))) &&
                (region || corvane::base::casefold(cache.text(row.district)) == corvane::base::casefold(scope)))
                out.push_back(&row);
        return out;
    }
    const std::vector<std::string> scopes{"REGION", "region", "Dunor", "DUNOR", "dunor", "Hollin", "", " Dunor", "Nowhere"};
};

TEST_F(EpiScopeIndex, AScopesRowsAreTheScannedRowsInTheSameOrder) {
    // Dunor's rows under both texts, interleaved, across two months.
    auto cache = cache_of(t::line(t::PENTA1, "202601", t::ALPHA, t::FIXE, "1") +
                          t::line(t::PENTA1, "202601", "fCaps000001", t::FIXE, "2") +
                          t::line(t::PENTA1, "202602", t::ALPHA, t::FIXE, "3") +
                          t::line(t::PENTA1, "202601", t::MARO_H, t::FIXE, "4") +
                          t::line(t::PENTA1, "202601", t::BETA, t::FIXE, "5") +
                          t::line(t::PENTA1, "202601", "fOutside001", t::FIXE, "6") +
                          t::line(t::PENTA1, "202602", "fCaps000001", t::FIXE, "7") +
                          t::line(t::PENTA1, "202601", "fBlank00001", t::FIXE, "8"));
    const std::set<std::string> months{"202601", "202602", "203001"};
    for (const auto& scope : scopes) {
        SCOPED_TRACE(scope);
        EXPECT_EQ(d::rows_for(*cache, months, scope), scanned(*cache, months, scope));
    }
    EXPECT_EQ(values(d::rows_for(*cache, months, "Dunor")), (std::vector<double>{1, 2, 5, 3, 7}));
    EXPECT_EQ(values(d::rows_for(*cache, months, "")), (std::vector<double>{6, 8}));
    // The district lists are rebuilt with the month lists on a new count.
    ingest::ValueRow added = cache->values[1];
    added.value = 99;
    cache->values.push_back(added);
    EXPECT_EQ(values(d::rows_for(*cache, {"202601"}, "dunor")), (std::vector<double>{1, 2, 5, 99}));
}

TEST_F(EpiScopeIndex, AScopesRateRowsAreTheScannedRowsInCacheOrder) {
    // Periods out of order, a district's own row, a weekly row, both texts.
    auto cache = with_rates(t::line(t::PENTA1, "202601", t::ALPHA, t::FIXE, "1"),
                            rate("202602", t::ALPHA, "1") + rate("202601", t::MARO_H, "2") +
                                rate("202601", "dDunor00001", "3") + rate("2026W02", t::ALPHA, "4") +
                                rate("202601", "fCaps000001", "5") + rate("202602", "dDunorCaps1", "6") +
                                rate("202601", t::BETA, "7") + rate("202603", t::ALPHA, "8"));
    ASSERT_EQ(cache->rates.size(), 8u);
    const std::set<std::string> periods{"202601", "202602"};
    for (const auto& scope : scopes) {
        SCOPED_TRACE(scope);
        EXPECT_EQ(d::rate_rows_for(*cache, periods, scope), scanned_rates(*cache, periods, scope));
    }
    std::vector<double> dunor;
    for (const auto* row : d::rate_rows_for(*cache, periods, "Dunor")) dunor.push_back(row->value);
    EXPECT_EQ(dunor, (std::vector<double>{1, 3, 5, 6, 7}));
    ASSERT_TRUE(cache->rate_index.has_value());
    EXPECT_EQ(cache->rate_index->len, 8u);
    // A rate row more: the index is made again, and holds it.
    ingest::RateRow added = cache->rates[0];
    added.value = 99;
    cache->rates.push_back(added);
    EXPECT_EQ(d::rate_rows_for(*cache, {"202602"}, "DUNOR").size(), 3u);
    EXPECT_EQ(cache->rate_index->len, 9u);
}

}  // namespace
