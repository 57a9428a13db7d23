#include <gtest/gtest.h>

#include "builder.hpp"
#include "products/malaria/engine.hpp"

namespace engine = corvane::products::malaria::engine;
namespace fixture = corvane::testing::malaria;
using V = std::vector<std::string>;

namespace {

const engine::UnitResult& unit(const engine::Review& r, const std::string& id) {
    for (const auto& u : r.units)
        if (u.id == id) return u;
    throw std::out_of_range(id);
}

TEST(MalariaEvaluate, OneMonth) {
    const auto d = fixture::sample("202511");
    const auto r = engine::evaluate(d);
    ASSERT_EQ(r.units.size(), 6u);
    const std::pair<const char*, const char*> status[] = {{"f1", "reported"}, {"f2", "reported"},
                                                          {"f3", "unreceived"}, {"f4", "empty"},
                                                          {"f5", "silent"},   {"f6", "unassigned"}};
    for (const auto& [id, s] : status) EXPECT_EQ(unit(r, id).status, s) << id;
    EXPECT_EQ(unit(r, "f1").priority, "none");
    EXPECT_EQ(unit(r, "f2").priority, "several");
    EXPECT_EQ(unit(r, "f2").issues, 2);
    EXPECT_EQ(unit(r, "f2").check("c02").status, "incoherent");
    EXPECT_EQ(unit(r, "f2").check("c04s").status, "gap");
    EXPECT_EQ(unit(r, "f3").priority, "clarify");
    EXPECT_EQ(unit(r, "f5").priority, "no_data");
    EXPECT_EQ(unit(r, "f1").required,
              (V{"suspects_combined", "tested_combined", "act_combined", "severe_confirmed", "severe_treated",
                 "consultations", "tpi1"}));
    EXPECT_TRUE(unit(r, "f4").required.empty());
    EXPECT_TRUE(unit(r, "f1").by_month.empty());
    EXPECT_TRUE(unit(r, "f1").month_status.empty());
    // f4's consultations come from the RMA; its hospitalisations too.
    EXPECT_EQ(r.consultation_sources.at("vuru"), 3);
    EXPECT_EQ(r.consultation_sources.at("rma"), 1);
    EXPECT_EQ(r.consultation_sources.at("admissions_rma"), 1);
    EXPECT_EQ(unit(r, "f4").values.get("admissions"), 12.0);
    EXPECT_EQ(unit(r, "f4").u5.get("admissions"), 5.0);
    // Totals over present; f6's stored zero counts as a line.
    EXPECT_EQ(r.totals.get("simple_confirmed"), 36.0);
    EXPECT_EQ(r.with("simple_confirmed"), 4);
    EXPECT_FALSE(r.totals.contains("simple_rdt"));
    EXPECT_EQ(r.previous_months, V{"202510"});
    EXPECT_EQ(r.trailing_months, (V{"202509", "202510", "202511"}));
    EXPECT_EQ(r.earlier_months, (V{"202509", "202510"}));
    ASSERT_EQ(r.period_rows.size(), 6u);
    EXPECT_EQ(r.period_rows[0].id, "f1");
    EXPECT_EQ(r.period_rows[0].completeness(), 100.0);
    // f3 filled the older form in the months before: its unreceived report
    // is no recurring problem.
    ASSERT_EQ(r.persistent.size(), 2u);
    EXPECT_EQ(r.persistent[0].id, "f2");
    EXPECT_EQ(r.persistent[0].flags, (V{"incoherent", "late", "slow"}));
    EXPECT_EQ(r.persistent[1].flags, (V{"silent", "late", "slow"}));
    // Every facility in an area row: Echo's area has no population, the
    // closed facility no area.
    ASSERT_EQ(r.areas.size(), 4u);
    EXPECT_EQ(r.areas[0].name, "Alpha");
    EXPECT_EQ(r.areas[0].facilities, 2);
    EXPECT_EQ(r.areas[0].population, 12000.0);
    EXPECT_EQ(r.areas[2].name, "Echo");
    EXPECT_FALSE(r.areas[2].population);
    EXPECT_EQ(r.areas[3].area_id, "");
    EXPECT_EQ(r.areas[3].confirmed, 0.0);
    // Completeness: f2 filled only "<5ans" of act_combined's two boxes.
    ASSERT_EQ(unit(r, "f1").clinical.size(), 14u);
    EXPECT_EQ(unit(r, "f1").clinical[1], 1.0);
    EXPECT_FALSE(unit(r, "f1").clinical[2]);  // simple suspects: not in the 2025 extract
    EXPECT_EQ(unit(r, "f2").clinical[9], 0.5);
    EXPECT_EQ(unit(r, "f5").clinical[9], 0.0);
    EXPECT_TRUE(r.clinical_stored[9]);
    EXPECT_FALSE(r.clinical_stored[2]);
    EXPECT_TRUE(r.logistics_stored[0]);
    EXPECT_EQ(unit(r, "f1").logistics[0], 1.0);
}

TEST(MalariaEvaluate, ThreeMonths) {
    const auto d = fixture::sample("2026Q1");
    const auto r = engine::evaluate(d);
    const auto& f1 = unit(r, "f1");
    ASSERT_EQ(f1.by_month.size(), 3u);
    ASSERT_EQ(f1.month_status.size(), 3u);
    EXPECT_EQ(f1.month_status[0], "reported");
    EXPECT_EQ(unit(r, "f5").month_status, (V{"silent", "silent", "silent"}));
    EXPECT_EQ(f1.month_clinical.size(), 3u);
    // f1 switched to the 2026 form, f2 and f3 still fill the older one.
    EXPECT_EQ(f1.required.front(), "simple_clinical");
    EXPECT_EQ(unit(r, "f2").required.front(), "suspects_combined");
    EXPECT_EQ(r.previous_months, (V{"202510", "202511", "202512"}));
    EXPECT_EQ(r.earlier_months, r.previous_months);
    EXPECT_EQ(r.trailing_months, (V{"202601", "202602", "202603"}));
    EXPECT_EQ(r.earlier_rows.size(), 6u);
    // Split lines feed positivity; the area's confirmed cases count f1's
    // split lines (48) and f2's older combined lines (33).
    EXPECT_EQ(r.period_rows[0].pos_num, 48.0);
    EXPECT_EQ(r.period_rows[0].pos_den, 90.0);
    EXPECT_EQ(r.areas[0].confirmed, 81.0);
    EXPECT_EQ(r.areas[0].reporting, 2);
    // The free-treatment line has no age split: c17s compares it whole.
    EXPECT_EQ(f1.check("c17s").status, "ok");
    EXPECT_EQ(f1.check("c17s").b, 18.0);
    EXPECT_EQ(r.totals.get("simple_rdt"), 42.0);
    EXPECT_EQ(r.u5_totals.get("simple_rdt"), 18.0);
}

TEST(MalariaEvaluate, RegionKeepsSameNamedFacilitiesApart) {
    const auto r = engine::evaluate(fixture::regional("202511"));
    EXPECT_TRUE(r.regional());
    // y1 stored its confirmed cases before: no recurring problem.
    ASSERT_EQ(r.persistent.size(), 1u);
    EXPECT_EQ(r.persistent[0].id, "h1");
    EXPECT_EQ(r.persistent[0].flags, (V{"unreceived", "late", "slow"}));
    ASSERT_EQ(r.areas.size(), 3u);
    EXPECT_EQ(r.areas[0].name, "Kel");
    EXPECT_EQ(r.areas[0].district, "Hollin");
    EXPECT_EQ(r.areas[2].name, "Kel");
    EXPECT_EQ(r.areas[2].district, "Yarrow");
    EXPECT_EQ(r.areas[2].population, 6000.0);
}

TEST(MalariaEvaluate, EmptyDataset) {
    fixture::Builder b("Nowhere", "202511");
    const auto r = engine::evaluate(b.build());
    EXPECT_TRUE(r.units.empty());
    EXPECT_TRUE(r.present.empty());
    EXPECT_TRUE(r.period_rows.empty());
    EXPECT_TRUE(r.persistent.empty());
    EXPECT_EQ(r.consultation_sources.size(), 4u);
}

}  // namespace

namespace {

// The review counts each facility's fields month by month once and derives
// every share from those counts: each share equals the one the column
// functions give, over the period and in each month.
TEST(MalariaEvaluate, SharesEqualTheColumnFunctions) {
    for (const auto& d : {fixture::sample("202511"), fixture::sample("2026Q1"), fixture::regional("202511")}) {
        const engine::Review r = engine::evaluate(d);
        const auto [clinical, logistics] = engine::completeness_columns(d);
        const auto* month_fields = d.month_fields.empty() ? nullptr : &d.month_fields;
        const std::map<std::string, corvane::products::malaria::data::LineFields> none;
        std::size_t scored = 0;
        for (const auto& u : r.units) {
            auto it = d.filled.find(u.id);
            const auto& filled = it == d.filled.end() ? none : it->second;
            ASSERT_EQ(u.clinical.size(), clinical.size());
            ASSERT_EQ(u.logistics.size(), logistics.size());
            for (std::size_t k = 0; k < clinical.size(); ++k) {
                if (!clinical[k]) {
                    EXPECT_FALSE(u.clinical[k]);
                    continue;
                }
                EXPECT_EQ(u.clinical[k], engine::column_share(filled, r.months, *clinical[k], month_fields)) << u.id << " " << k;
                scored += u.clinical[k] && *u.clinical[k] > 0;
                for (std::size_t i = 0; i < u.month_clinical.size(); ++i)
                    EXPECT_EQ(u.month_clinical[i][k],
                              engine::column_share(filled, {r.months[i]}, *clinical[k], month_fields)) << u.id << " " << k;
            }
            for (std::size_t k = 0; k < logistics.size(); ++k) {
                if (!logistics[k]) {
                    EXPECT_FALSE(u.logistics[k]);
                    continue;
                }
                EXPECT_EQ(u.logistics[k], engine::fill_share(filled, r.months, logistics[k]->main, month_fields));
                for (std::size_t i = 0; i < u.month_logistics.size(); ++i)
                    EXPECT_EQ(u.month_logistics[i][k], engine::fill_share(filled, {r.months[i]}, logistics[k]->main, month_fields));
            }
            EXPECT_EQ(u.month_clinical.size(), r.months.size() > 1 ? r.months.size() : 0u);
        }
        EXPECT_GT(scored, 0u) << d.period;
    }
}

}  // namespace
