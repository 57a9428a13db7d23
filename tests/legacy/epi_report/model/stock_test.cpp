// Vaccine stock cards: flows summed over the period, opening and closing
// from its first and last months, kept only when the card adds up.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "legacy/epi_report/model/model_support.hpp"

namespace {

namespace t = corvane::testing::epi;
namespace d = corvane::legacy::epi_report::epi_data;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
using std::nullopt;
using std::optional;

// Default period of stocked(). Its texts sort in calendar order, which the month maps rely on to
// tell first from last.
const std::vector<std::string> QUARTER{"202601", "202602", "202603"};

// One facility's card of one month: opening, received, used, lost, closing
// (an empty text leaves the line out).
std::string card(const std::string& facility, const std::string& month, const std::vector<std::string>& lines,
                 const std::string& element = t::STOCK_PENTA) {
    // Paired with lines by index, so a card holds at most five texts. {"", "50", "40", "", ""}
    // writes a received line of 50 and a used line of 40.
    const char* combos[] = {t::OPENING, t::RECEIVED, t::USED, t::LOST_STOCK, t::CLOSING};
    std::string out;
    // An empty text and "0" are different cards: the first writes no line at all, the second a
    // recorded zero.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].empty()) out += t::line(element, month, facility, combos[i], lines[i]);
    return out;
}

// Turns card text into a cache and a model; the cache stays in the fixture so that a test can also
// feed its rows to the collector by hand.
class EpiStockCards : public t::EpiModelDeployment {
protected:
    // Goes all the way from lines to settled cards: on return the levels by month are gone and
    // opening and closing are either both set or both empty. A test that must see the months
    // before settling calls _collect_other itself.
    d::Model stocked(const std::string& lines, const std::vector<std::string>& months = QUARTER) {
        cache_ = cache_of(lines);
        d::Model m = model_of(cache_, "Dunor", months);
        collect(m, cache_);
        return m;
    }
    // Takes a null store, since looking up an unknown district or facility gives null, and the
    // caller then needs just one null check. The result points into the store, so the model has to
    // outlive it.
    static const d::StockBucket* bucket(const d::Stock* store, const std::string& vaccine) {
        return store ? store->find(vaccine) : nullptr;
    }
    std::shared_ptr<ingest::Cache> cache_;
};

// Each month continues from the closing before it; the last one alone is off by 10, and that is
// enough to drop both levels.
TEST_F(EpiStockCards, AThreeMonthCardThatDoesNotAddUp) {
    const d::Model m = stocked(card(t::ALPHA, "202601", {"100", "50", "40", "0", "110"}) +
                               card(t::ALPHA, "202602", {"110", "40", "30", "0", "120"}) +
                               card(t::ALPHA, "202603", {"120", "30", "60", "10", "90"}));
    // With a single facility the whole model, the district and the facility hold the same card, so
    // one set of checks serves the three stores.
    for (const d::StockBucket* b : {bucket(&m.stocks, "Penta"), bucket(m.district_stock.find("Dunor"), "Penta"),
                                    bucket(m.facility_stock.find("CSI Alpha"), "Penta")}) {
        ASSERT_NE(b, nullptr);
        // 100 + 120 - 130 - 10 = 80, not 90: no levels, the flows all the same.
        EXPECT_EQ(b->opening, nullopt);
        EXPECT_EQ(b->closing, nullopt);
        EXPECT_EQ(b->flow("received"), optional<double>(120));
        EXPECT_EQ(b->flow("used"), optional<double>(130));
        EXPECT_EQ(b->flow("lost"), optional<double>(10));
        // Opening is a level and never enters the flows, so asking for it as a flow finds nothing.
        EXPECT_EQ(b->flow("opening"), nullopt);
        // The month map goes at settling even when the card fails.
        EXPECT_FALSE(b->months.has_value());
    }
}

// The failing card with 80 as its last closing: 100 + (50 + 40 + 30) - (40 + 30 + 60) - (0 + 0 +
// 10) = 80.
TEST_F(EpiStockCards, AThreeMonthCardThatAddsUp) {
    const d::Model m = stocked(card(t::ALPHA, "202601", {"100", "50", "40", "0", "110"}) +
                               card(t::ALPHA, "202602", {"110", "40", "30", "0", "120"}) +
                               card(t::ALPHA, "202603", {"120", "30", "60", "10", "80"}));
    const d::StockBucket* b = bucket(&m.stocks, "Penta");
    ASSERT_NE(b, nullptr);
    // The first month's opening and the last month's closing, not sums.
    EXPECT_EQ(b->opening, optional<double>(100));
    EXPECT_EQ(b->closing, optional<double>(80));
    // Comparing the whole map also shows that no opening or closing slipped in among the flows.
    EXPECT_EQ(b->flows, (corvane::base::OrderedMap<double>{{"received", 120}, {"used", 130}, {"lost", 10}}));
}

// A distance of 0.509 is kept and one of 0.51 is dropped, above and below the opening alike, so
// the limit lies between the two.
TEST_F(EpiStockCards, TheIdentityHoldsForADifferenceBelowTheTolerance) {
    struct Case {
        std::string closing;
        bool kept;
    };
    // Opening 10, nothing moved: the closing's distance from 10.
    for (const Case& c : std::vector<Case>{{"10", true},
                                           {"10.5", true},
                                           {"9.5", true},
                                           {"10.509", true},
                                           {"10.51", false},
                                           {"9.49", false},
                                           {"11", false}}) {
        SCOPED_TRACE(c.closing);
        // In a period of one month the opening and the closing come from that same month, and
        // flows without a line count as nothing moved.
        const d::Model m = stocked(card(t::ALPHA, "202601", {"10", "", "", "", c.closing}), {"202601"});
        const d::StockBucket* b = bucket(&m.stocks, "Penta");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->opening.has_value(), c.kept);
        EXPECT_EQ(b->closing.has_value(), c.kept);
        if (c.kept) {
            EXPECT_EQ(b->opening, optional<double>(10));
            EXPECT_EQ(b->closing, optional<double>(std::stod(c.closing)));
        }
    }
}

// January has a closing, which makes it the first month with levels, yet it has no opening.
// February's 110 doesn't step in for it, and without an opening the closing goes too.
TEST_F(EpiStockCards, AFirstMonthWithoutAnOpeningGivesNoLevels) {
    const d::Model m = stocked(card(t::ALPHA, "202601", {"", "", "", "", "110"}) +
                               card(t::ALPHA, "202602", {"110", "0", "0", "", "110"}) +
                               card(t::ALPHA, "202603", {"110", "0", "0", "", "110"}));
    const d::StockBucket* b = bucket(&m.stocks, "Penta");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->opening, nullopt);
    EXPECT_EQ(b->closing, nullopt);
}

// A month without levels is passed over only for opening and closing. January's flows still count:
// received 5 + 10 = 15, used 5 + 20 = 25, and the absent lost lines take nothing away.
TEST_F(EpiStockCards, MonthsWithoutLevelsTakeNoPart) {
    // January carries flows only: February's opening is the period's.
    const d::Model m = stocked(card(t::ALPHA, "202601", {"", "5", "5", "", ""}) +
                               card(t::ALPHA, "202602", {"100", "10", "20", "", "90"}) +
                               card(t::ALPHA, "202603", {"7", "", "", "", "90"}));
    const d::StockBucket* b = bucket(&m.stocks, "Penta");
    ASSERT_NE(b, nullptr);
    // 100 + 15 - 25 = 90: the middle opening (7) plays no part.
    EXPECT_EQ(b->opening, optional<double>(100));
    EXPECT_EQ(b->closing, optional<double>(90));
}

// Collects and settles in separate steps, because the sums by month can only be seen in between.
TEST_F(EpiStockCards, DistrictLevelsSumTheFacilitiesOfEachMonthAndSettleApart) {
    cache_ = cache_of(card(t::ALPHA, "202601", {"10", "", "", "", "10"}) +
                      card(t::ALPHA, "202602", {"10", "", "", "", "10"}) +
                      card(t::BETA, "202601", {"10", "", "", "", "10"}) +
                      card(t::BETA, "202602", {"10", "", "", "", "10"}) +
                      // A card that starts in February.
                      card(t::GAMMA, "202602", {"5", "", "", "", "5"}));
    d::Model m = model_of(cache_, "Dunor", {"202601", "202602"});
    // One call per row fills the facility, district and whole-model stores together.
    for (const auto* row : in_scope(*cache_, "Dunor", m.months))
        d::_collect_other(m, *row, cache_->text(cache_->element(*row)), cache_->text(row->category));
    const d::StockBucket* district = bucket(m.district_stock.find("Dunor"), "Penta");
    ASSERT_NE(district, nullptr);
    ASSERT_TRUE(district->months.has_value());
    // January is Alpha and Beta, 10 + 10; February adds Gamma's 5 to make 25.
    EXPECT_EQ(district->months->at("202601"), (d::MonthLevels{20.0, 20.0}));
    EXPECT_EQ(district->months->at("202602"), (d::MonthLevels{25.0, 25.0}));
    // Each bucket is judged on its own sums. The district opens with January's 20 and closes with
    // February's 25 with no flow to explain the 5, so its levels go while the facilities keep
    // theirs.
    d::_finish_stocks(m);
    // Each facility's card adds up; the district's (20 in, 25 out) does not.
    for (const char* name : {"CSI Alpha", "CSI Beta", "Clinique Gamma"}) {
        SCOPED_TRACE(name);
        const d::StockBucket* b = bucket(m.facility_stock.find(name), "Penta");
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->opening.has_value() && b->closing.has_value());
    }
    EXPECT_EQ(bucket(m.district_stock.find("Dunor"), "Penta")->opening, nullopt);
    EXPECT_EQ(bucket(&m.stocks, "Penta")->closing, nullopt);
    // Settling twice changes nothing.
    const d::Model once = m;
    // The month maps are already gone here, so a second pass must leave a settled opening and
    // closing alone instead of clearing them for want of months.
    d::_finish_stocks(m);
    EXPECT_EQ(m.stocks, once.stocks);
    EXPECT_EQ(m.district_stock, once.district_stock);
    EXPECT_EQ(m.facility_stock, once.facility_stock);
}

TEST_F(EpiStockCards, FlowsOnlyAndVaccinesApart) {
    const d::Model m = stocked(card(t::ALPHA, "202601", {"", "50", "40", "", ""}) +
                               card(t::ALPHA, "202601", {"3", "", "", "", "3"}, t::STOCK_BCG));
    const d::StockBucket* penta = bucket(&m.stocks, "Penta");
    ASSERT_NE(penta, nullptr);
    // The whole bucket is compared, so a stray level or a lost flow of 0 would show. The braces
    // fill StockBucket by position: moving its fields means changing this line.
    EXPECT_EQ(*penta, (d::StockBucket{{{"received", 50}, {"used", 40}}, nullopt, nullopt, nullopt, nullopt, {}, nullopt}));
    const d::StockBucket* bcg = bucket(&m.stocks, "BCG");
    ASSERT_NE(bcg, nullptr);
    EXPECT_EQ(bcg->opening, optional<double>(3));
    EXPECT_EQ(bcg->closing, optional<double>(3));
    // BCG shares the facility and month with Penta but gets none of its flows, and 3 = 3 holds
    // without any.
    EXPECT_TRUE(bcg->flows.empty());
}

TEST_F(EpiStockCards, ARowWithoutAMonthIsTheFirstMonth) {
    // A quarter's row has no month: its opening files under "".
    cache_ = cache_of(card(t::ALPHA, "2026Q1", {"40", "", "", "", ""}) +
                      card(t::ALPHA, "202601", {"99", "", "10", "", ""}) +
                      card(t::ALPHA, "202603", {"", "", "", "", "30"}));
    d::Model m = model_of(cache_, "Dunor", QUARTER);
    // Walks all rows of the cache, with no choice by district or month, so that the quarter's row
    // is collected as well.
    for (const auto& row : cache_->values)
        d::_collect_other(m, row, cache_->text(cache_->element(row)), cache_->text(row.category));
    d::_finish_stocks(m);
    const d::StockBucket* b = bucket(&m.stocks, "Penta");
    ASSERT_NE(b, nullptr);
    // 40 - 10 = 30: the undated opening, not January's 99.
    EXPECT_EQ(b->opening, optional<double>(40));
    EXPECT_EQ(b->closing, optional<double>(30));
}

// Two openings of one month add up, 5 + 6 = 11, as when several facilities feed a district;
// openings of different months stay apart.
TEST_F(EpiStockCards, StockAddKeepsLevelsByMonthAndSumsFlows) {
    d::StockBucket b;
    d::_stock_add(b, "opening", 5, "202601");
    d::_stock_add(b, "opening", 6, "202601");
    // A closing of 0 is a level in its own right and must be stored as 0, not taken for a missing
    // one.
    d::_stock_add(b, "closing", 0, "202602");
    d::_stock_add(b, "received", 2, "202601");
    d::_stock_add(b, "received", 3, "202602");
    // A zero flow still makes its key, so a recorded zero can be told from no record.
    d::_stock_add(b, "stockout_days", 0, "202602");
    ASSERT_TRUE(b.months.has_value());
    EXPECT_EQ(b.months->at("202601"), (d::MonthLevels{11.0, nullopt}));
    EXPECT_EQ(b.months->at("202602"), (d::MonthLevels{nullopt, 0.0}));
    EXPECT_EQ(b.flows, (corvane::base::OrderedMap<double>{{"received", 5}, {"stockout_days", 0}}));
    // Settled: an empty month map gives nothing and goes.
    d::Stock store;
    // The month map is present but empty here, unlike nullopt, so settling has no first or last
    // month to read.
    store.set("Penta", d::StockBucket{{}, std::map<std::string, d::MonthLevels, std::less<>>{}, nullopt, nullopt, nullopt, {}, nullopt});
    d::_finish_stock_store(store);
    EXPECT_FALSE(store.find("Penta")->months.has_value());
    EXPECT_EQ(store.find("Penta")->opening, nullopt);
}

}  // namespace
