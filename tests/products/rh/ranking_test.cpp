// The data quality ranking rows, their sums and their order.
#include <gtest/gtest.h>

#include "rh_fixture.hpp"

using namespace rh_test;

TEST(RhRanking, FacilityRowsAndShares) {
    engine::UnitResult u;
    u.unit = "IHC Alpha";
    u.completeness_pct = 80.0;
    // C checks give 3 + 0.5 + 0 over five, or 70 percent, with the two NAS left out. X checks are
    // counted apart: 1.5 over two is 75.
    for (auto [id, s] : std::vector<std::pair<const char*, Status>>{
             {"C1", Status::OK}, {"C2", Status::OK}, {"C3", Status::OK}, {"C4", Status::SOFT}, {"C5", Status::HARD},
             {"C6", Status::NAS}, {"C7", Status::NAS}, {"X1", Status::OK}, {"X2", Status::SOFT}, {"X3", Status::NAP}}) {
        u.checks.set(id, engine::PeriodCheck{s});
    }
    // One outlier in ten tested figures leaves 90 percent free. The last flag runs the other way
    // from its share: true gives 0, false gives 100, and no value gives none.
    auto row = engine::quality_rank(u, std::nullopt, 1, 10, true);
    EXPECT_EQ(row.coherence, 3.5);
    EXPECT_EQ(row.coherence_n, 5);
    EXPECT_EQ(row.coherence_pct(), 70.0);
    EXPECT_EQ(row.cross_pct(), 75.0);
    EXPECT_EQ(row.outlier_free(), 90.0);
    EXPECT_EQ(row.deaths_recorded(), 0.0);
    EXPECT_FALSE(row.received_pct());
    EXPECT_EQ(engine::quality_rank(u, std::nullopt, 0, 0, false).deaths_recorded(), 100.0);
    EXPECT_FALSE(engine::quality_rank(u, std::nullopt, 0, 0, std::nullopt).deaths_recorded());
    EXPECT_FALSE(engine::quality_rank(u, std::nullopt, 0, 0, std::nullopt).outlier_free());

    engine::UnitResult bare;
    bare.unit = "B";
    bare.completeness_pct = 40.0;
    auto only = engine::quality_rank(bare, std::nullopt, 0, 0, std::nullopt);
    // The overall figure averages only the parts that have a value, so a lone completeness of 40
    // is not pulled down by the empty ones.
    EXPECT_EQ(only.overall(), 40.0);

    engine::Reporting rep;
    rep.expected = 12;
    rep.received = 12;
    rep.on_time = 6;
    auto with_rep = engine::quality_rank(bare, rep, 0, 0, std::nullopt);
    EXPECT_EQ(with_rep.received_pct(), 100.0);
    EXPECT_EQ(with_rep.on_time_pct(), 50.0);

    engine::QualityRank fresh{"F"};
    for (const auto& p : fresh.parts()) EXPECT_FALSE(p);
    EXPECT_FALSE(fresh.overall());

    // On-time reports are never set, yet they count as 0 because reports were expected. Without
    // expected reports that part would be empty.
    engine::QualityRank mixed{"M"};
    mixed.expected = 2;
    mixed.received = 2;
    mixed.coherence = 1;
    mixed.coherence_n = 2;
    EXPECT_EQ(mixed.overall(), 50.0);  // 100, 0 (on time), none..., 50
}

TEST(RhRanking, DistrictRowsAddCounts) {
    engine::QualityRank a{"A"};
    a.filled = 80;
    a.facilities = 1;
    a.tested = 10;
    a.outliers = 1;
    a.expected = 12;
    a.received = 12;
    engine::QualityRank b{"B"};
    b.filled = 40;
    b.facilities = 1;
    std::vector<engine::QualityRank> rows = {a, b};
    // Counts are added before dividing: (80 + 40) / 2 facilities is 60. B tested nothing and
    // expected no report, so it adds nothing to those shares and A's 90 and 100 stand.
    auto d = engine::combine_ranks("Dunor", rows);
    EXPECT_EQ(d.name, "Dunor");
    EXPECT_EQ(d.completeness(), 60.0);
    EXPECT_EQ(d.outlier_free(), 90.0);
    EXPECT_EQ(d.received_pct(), 100.0);
    // An empty district equals a fresh row that has only its name, so there is no division by
    // zero.
    auto none = engine::combine_ranks("E", {});
    EXPECT_EQ(none, engine::QualityRank{"E"});
    EXPECT_FALSE(none.overall());
}

TEST(RhRanking, OrderOnPrintedShares) {
    auto row = [](std::string name, std::optional<double> completeness) {
        engine::QualityRank r{std::move(name)};
        if (completeness) {
            r.filled = *completeness;
            r.facilities = 1;
        }
        return r;
    };
    // 90.01 and 90.04 both print as 90.0, so they share rank 1 and are ordered by name, and the
    // next row takes rank 3. Rows without a share come last, by name and without a rank.
    auto ranked = engine::rank_order({row("c", 85.0), row("zeta", std::nullopt), row("b", 90.01), row("a", 90.04),
                                      row("Alpha", std::nullopt)});
    std::vector<std::pair<std::optional<int>, std::string>> got;
    for (const auto& [rank, r] : ranked) got.emplace_back(rank, r.name);
    EXPECT_EQ(got, (std::vector<std::pair<std::optional<int>, std::string>>{
                       {1, "a"}, {1, "b"}, {3, "c"}, {std::nullopt, "Alpha"}, {std::nullopt, "zeta"}}));
    // The names at 70 differ in case to show that case is ignored; byte order would put Beta
    // before alpha.
    auto names = engine::rank_order({row("Beta", 70.0), row("alpha", 70.0), row("x", 75.0)});
    EXPECT_EQ(names[0].second.name, "x");
    EXPECT_EQ(names[1].second.name, "alpha");
    EXPECT_EQ(names[2].second.name, "Beta");
    EXPECT_EQ(names[1].first, 2);
    EXPECT_EQ(names[2].first, 2);
    EXPECT_TRUE(engine::rank_order({}).empty());
    // 87.25 prints 87.2 and 87.35 prints 87.3: ranks 2 and 1.
    auto ties = engine::rank_order({row("p", 87.25), row("q", 87.35)});
    EXPECT_EQ(ties[0].second.name, "q");
    EXPECT_EQ(ties[1].first, 2);
}
