// A district's row of the region as its own review gives it: a region of two
// districts whose South form lacks two required lines (IPTp3 and the FP
// visits) that North fills, run through the engine as the region and as
// South alone; and the region's ratios over the facility-months that report
// both their lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "products/rh/data.hpp"
#include "products/rh/regional.hpp"
#include "products/rh_document/fixture.hpp"

namespace rh = corvane::products::rh;
namespace review = rh::review;
namespace data = rh::data;
namespace engine = rh::engine;

namespace {

struct Site {
    std::string name, district;
    std::vector<std::string> blank;  // required lines it leaves blank
};

}  // namespace

class RhRegionalOwnRules : public corvane::testing::SelfTestReview {
protected:
    // September 2026 of the facilities, every required line 20 but those it
    // leaves blank; the dataset's scope as a run names it, the lines no
    // facility holds set on the rules as the store loader sets them.
    static review::Results run(const std::string& scope, const std::vector<Site>& facilities) {
        data::Dataset ds = results().dataset;
        auto rules = results().rules;
        ds.scope = scope;
        ds.period = "202609";
        ds.months = {"202609"};
        ds.history_months = {};
        ds.window_months = {"202609"};
        ds.silent_months = {};
        ds.units.clear();
        ds.values = {};
        ds.rates = {};
        ds.zero_filled.clear();
        rules.set_absent_from_form({});
        rules.set_unused({});
        int id = 0;
        for (const auto& f : facilities) {
            if (scope != "REGION" && f.district != scope) continue;
            ds.units.push_back({"ou" + std::to_string(++id), f.name, f.district, std::nullopt, false});
            rh::Values v = rules.values();
            for (const auto& name : rules.required())
                if (std::find(f.blank.begin(), f.blank.end(), name) == f.blank.end()) v.set(name, 20);
            v.set("FP_NEW_ACCEPTORS", 10);
            rh::MonthValues months;
            months["202609"] = std::move(v);
            ds.values.set(f.name, std::move(months));
        }
        auto lines = data::lines_not_held(ds, rules);
        ds.absent_from_form = lines.absent_from_form;
        rules.set_absent_from_form(std::move(lines.absent_from_form));
        rules.set_unused(std::move(lines.unused));
        return review::evaluate(std::move(ds), rules);
    }

    static std::vector<Site> two_districts() {
        return {{"Alder HC", "North", {}},
                {"Birch HC", "North", {"ANC4"}},
                {"Cedar HC", "South", {"IPT3", "FP_VISITS"}},
                {"Dogwood HC", "South", {"IPT3", "FP_VISITS", "AMTSL"}}};
    }
};

TEST_F(RhRegionalOwnRules, ADistrictRowIsScoredByItsOwnReviewsRule) {
    const auto region = run("REGION", two_districts());
    const auto south = run("South", two_districts());
    EXPECT_EQ(south.dataset.absent_from_form, (rh::variables::NameSet{"FP_VISITS", "IPT3"}));
    ASSERT_EQ(region.districts.size(), 2u);
    const engine::DistrictResult& row = region.districts[1];
    ASSERT_EQ(row.district, "South");
    ASSERT_EQ(row.facilities.size(), south.units.size());
    for (std::size_t k = 0; k < south.units.size(); ++k) {
        const auto& in_region = row.facilities[k];
        const auto& own = south.units[k];
        SCOPED_TRACE(own.unit);
        EXPECT_EQ(in_region.completeness_pct, own.completeness_pct);
        EXPECT_EQ(in_region.score, own.score);
        EXPECT_EQ(in_region.dq_class, own.dq_class);
        EXPECT_EQ(in_region.status, own.status);
    }
    // Cedar fills every line of its form: complete, as its own review says;
    // Dogwood misses AMTSL only.
    EXPECT_EQ(row.facilities[0].completeness_pct, 100.0);
    EXPECT_LT(row.facilities[1].completeness_pct, 100.0);
    // The same facilities in the region's own list.
    for (const auto& u : region.units)
        if (u.unit == "Cedar HC") EXPECT_EQ(u.completeness_pct, 100.0);
    // North keeps the lines it fills: Birch, which leaves ANC4 blank, is
    // judged on every required line, IPTp3 and the FP visits among them.
    const auto north = run("North", two_districts());
    ASSERT_EQ(region.districts[0].district, "North");
    ASSERT_EQ(north.units.size(), 2u);
    EXPECT_TRUE(north.dataset.absent_from_form.empty());
    EXPECT_EQ(region.districts[0].facilities[1].completeness_pct, north.units[1].completeness_pct);
    EXPECT_LT(north.units[1].completeness_pct, 100.0);
    // South's row scores the mean of the scores its own review gives.
    double sum = 0;
    int scored = 0;
    for (const auto& u : south.units)
        if (u.score) sum += *u.score, ++scored;
    ASSERT_GT(scored, 0);
    ASSERT_TRUE(row.score.has_value());
    EXPECT_EQ(*row.score, engine::round1(sum / scored));
}

TEST_F(RhRegionalOwnRules, ARegionalRatioIsOverTheFacilityMonthsReportingBothLines) {
    const auto region = run("REGION", two_districts());
    std::vector<const engine::UnitResult*> all;
    for (const auto& u : region.units) all.push_back(&u);
    const auto pooled = engine::facility_months_performance(all, region.totals, region.rules);
    // FP conversion: North's 20 new acceptors over its 40 visits, not the
    // region's 40 acceptors over the same 40 visits; South's facilities are
    // named.
    EXPECT_EQ(*pooled.performance.at("P11"), 50.0);
    EXPECT_EQ(*engine::performance(region.totals, region.rules).at("P11"), 100.0);
    EXPECT_EQ(pooled.left_out.at("P11"), (std::vector<std::string>{"Cedar HC", "Dogwood HC"}));
    // IPTp3 / ANC1 over North's ANC1 alone; South holds ANC1 without IPTp3.
    EXPECT_EQ(*pooled.performance.at("P3_IPT3"), 100.0);
    EXPECT_EQ(pooled.left_out.at("P3_IPT3"), (std::vector<std::string>{"Cedar HC", "Dogwood HC"}));
    // ANC4 / ANC1: Birch's ANC1 beside its blank ANC4 is left out, never
    // read as no ANC4 (the summed lines give 60 of 80); North's own row and
    // the region's alike.
    EXPECT_EQ(*pooled.performance.at("P1"), 100.0);
    EXPECT_EQ(*engine::performance(region.totals, region.rules).at("P1"), 75.0);
    EXPECT_EQ(pooled.left_out.at("P1"), (std::vector<std::string>{"Birch HC"}));
    ASSERT_EQ(region.districts[0].district, "North");
    EXPECT_EQ(*region.districts[0].performance.at("P1"), 100.0);
    EXPECT_EQ(region.districts[0].left_out.at("P1"), (std::vector<std::string>{"Birch HC"}));
    EXPECT_EQ(region.districts[0].ratio_counts.at("P1"), (std::pair<double, double>{20, 20}));
    // A ratio every facility reports whole is the region's summed one, no
    // one left out.
    EXPECT_EQ(pooled.performance.at("P2"), engine::performance(region.totals, region.rules).at("P2"));
    EXPECT_EQ(pooled.left_out.find("P2"), nullptr);

    // The document says which districts' facilities it leaves out, and
    // prints the pooled figure on the region's row.
    corvane::products::rh::regional::RegionalBuilder b(region, "en", "RH_DQ_REGION_202609_en");
    b.performance();
    std::string text;
    for (const auto& l : b.lines) text += l + "\n";
    EXPECT_NE(text.find("Left out: ANC4 / ANC1: North; IPTp3 / ANC1: South; "), std::string::npos) << text;
    EXPECT_NE(text.find("; FP conversion (new acceptors / visits): South."), std::string::npos) << text;
    // A ratio no facility reports whole is missing, and still names the
    // districts whose facilities hold one of its lines.
    EXPECT_FALSE(pooled.performance.at("P5").has_value());
    EXPECT_EQ(pooled.left_out.at("P5").size(), 4u);
    EXPECT_NE(text.find("; deliveries in a facility: North, South; "), std::string::npos) << text;
    // North's row prints ANC4 / ANC1 with the counts it takes.
    EXPECT_NE(text.find("| North | 40 | 20 | {{g}} \u2714 100% (20/20) |"), std::string::npos) << text;
}
