// The non-dose rows of the immunisation block: activities, defaulters,
// cold chain and adverse events (and the rows none of them reads), on
// caches made through the import.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "legacy/epi_report/model/model_support.hpp"

namespace {

namespace t = corvane::testing::epi;
namespace d = corvane::legacy::epi_report::epi_data;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
using std::nullopt;
using std::optional;

class EpiCollector : public t::EpiModelDeployment {
protected:
    d::Model collected(const std::string& lines, const std::string& scope = "REGION") {
        cache_ = cache_of(lines);
        d::Model m = model_of(cache_, scope, {"202601", "202602"});
        collect(m, cache_);
        return m;
    }

    static optional<double> at(const d::States* states, const std::string& state) {
        if (states == nullptr) return nullopt;
        const double* v = states->find(state);
        return v ? optional<double>(*v) : nullopt;
    }
    static optional<double> at(const d::Activities* activities, const std::string& activity, const std::string& state) {
        return activities ? at(activities->find(activity), state) : nullopt;
    }

    std::shared_ptr<ingest::Cache> cache_;
};

TEST_F(EpiCollector, ActivitiesAtThreeLevelsByState) {
    const d::Model m = collected(t::line(t::SESSIONS, "202601", t::ALPHA, t::PLANNED, "0") +
                                 t::line(t::SESSIONS, "202601", t::ALPHA, t::DONE, "3") +
                                 t::line(t::SESSIONS, "202602", t::ALPHA, t::DONE, "4") +
                                 t::line(t::SESSIONS, "202601", t::ALPHA, t::REACHED, "40") +
                                 t::line(t::SESSIONS, "202601", t::BETA, t::DEFAULT, "2"));
    // A reported 0 is an entry at every level.
    EXPECT_EQ(at(&m.activities, "sessions_fixed", "planned"), optional<double>(0.0));
    EXPECT_EQ(at(m.district_activities.find("Dunor"), "sessions_fixed", "planned"), optional<double>(0.0));
    EXPECT_EQ(at(m.facility_activities.find("CSI Alpha"), "sessions_fixed", "planned"), optional<double>(0.0));
    // Two months of one facility, activity and state: one sum.
    EXPECT_EQ(at(m.facility_activities.find("CSI Alpha"), "sessions_fixed", "done"), optional<double>(7.0));
    EXPECT_EQ(at(m.facility_activities.find("CSI Alpha"), "sessions_fixed", "reached"), optional<double>(40.0));
    // A category naming no state counts as the total.
    EXPECT_EQ(at(m.facility_activities.find("CSI Beta"), "sessions_fixed", "total"), optional<double>(2.0));
    EXPECT_EQ(at(&m.activities, "sessions_fixed", "total"), optional<double>(2.0));
    EXPECT_EQ(at(&m.activities, "sessions_fixed", "done"), optional<double>(7.0));
    EXPECT_EQ(at(m.district_activities.find("Dunor"), "sessions_fixed", "reached"), optional<double>(40.0));
    // No row of an activity: no entry anywhere.
    EXPECT_EQ(m.activities.find("talks_fixed"), nullptr);
    EXPECT_EQ(m.activities.size(), 1u);
    EXPECT_EQ(m.district_activities.size(), 1u);
    EXPECT_EQ(m.facility_activities.size(), 2u);
    EXPECT_TRUE(m.raw_values.empty());
}

TEST_F(EpiCollector, AnActivityWithoutDistrictOrFacility) {
    d::Model m = collected("");
    cache_ = cache_of(t::line(t::SESSIONS, "202601", "fOutside001", t::DONE, "1") +
                      t::line(t::SESSIONS, "202601", t::ALPHA, t::DONE, "2") +
                      t::line(t::SESSIONS, "202601", t::BETA, t::DONE, "4"));
    m.cache = cache_;
    // The import names every unit (its UID outside the tree): rows without
    // a facility are made here.
    ASSERT_EQ(cache_->values.size(), 3u);
    ASSERT_EQ(cache_->district(cache_->values[0]), ingest::ABSENT);
    ingest::RowUnit second = cache_->unit_of(cache_->values[1]);
    second.facility = ingest::ABSENT;
    cache_->values[1].unit_group = cache_->names.group(second);
    ingest::RowUnit third = cache_->unit_of(cache_->values[2]);
    third.facility = third.district = cache_->names.intern("");
    cache_->values[2].unit_group = cache_->names.group(third);
    for (const auto& row : cache_->values)
        d::_collect_other(m, row, cache_->text(cache_->element(row)), cache_->text(row.category));
    // Without district: facility and scope; without facility: district and
    // scope; with neither: the scope alone.
    EXPECT_EQ(at(m.facility_activities.find("fOutside001"), "sessions_fixed", "done"), optional<double>(1.0));
    EXPECT_EQ(at(m.district_activities.find("Dunor"), "sessions_fixed", "done"), optional<double>(2.0));
    EXPECT_EQ(m.facility_activities.size(), 1u);
    EXPECT_EQ(m.district_activities.size(), 1u);
    EXPECT_EQ(at(&m.activities, "sessions_fixed", "done"), optional<double>(7.0));
}

TEST_F(EpiCollector, DefaultersJoinTheirKeyAndState) {
    const d::Model m = collected(t::line(t::LOST, "202601", t::ALPHA, t::PLANNED, "3") +
                                 t::line(t::LOST, "202601", t::BETA, t::PLANNED, "2") +
                                 t::line(t::LOST, "202601", t::ALPHA, t::DEFAULT, "5"));
    EXPECT_EQ(m.defaulters, (corvane::base::OrderedMap<double>{{"lost_0_11_planned", 5.0}, {"lost_0_11_total", 5.0}}));
    // The district's own, the figures its report gives.
    ASSERT_EQ(m.district_defaulters.size(), 1u);
    EXPECT_EQ(*m.district_defaulters.find("Dunor"), m.defaulters);
    EXPECT_TRUE(m.activities.empty());
}

TEST_F(EpiCollector, ColdChainTakesLowestHighestOrSum) {
    const d::Model m = collected(t::line(t::TEMP_MIN, "202601", t::ALPHA, t::DEFAULT, "3.0") +
                                 t::line(t::TEMP_MIN, "202601", t::BETA, t::DEFAULT, "2.5") +
                                 t::line(t::TEMP_MIN, "202602", t::ALPHA, t::DEFAULT, "4.0") +
                                 t::line(t::TEMP_MAX, "202601", t::ALPHA, t::DEFAULT, "3.0") +
                                 t::line(t::TEMP_MAX, "202601", t::BETA, t::DEFAULT, "2.5") +
                                 t::line(t::TEMP_MAX, "202602", t::ALPHA, t::DEFAULT, "4.0") +
                                 t::line(t::ALARMS_LOW, "202601", t::ALPHA, t::DEFAULT, "1") +
                                 t::line(t::ALARMS_LOW, "202601", t::BETA, t::DEFAULT, "2"));
    EXPECT_EQ(m.cold_chain, (corvane::base::OrderedMap<double>{{"temp_min", 2.5}, {"temp_max", 4.0}, {"alarms_low", 3.0}}));
    ASSERT_EQ(m.district_cold_chain.size(), 1u);
    EXPECT_EQ(*m.district_cold_chain.find("Dunor"), m.cold_chain);

    // One reading is its own value; below zero compares as a number.
    const d::Model one = collected(t::line(t::TEMP_MIN, "202601", t::ALPHA, t::DEFAULT, "-1.5") +
                                   t::line(t::TEMP_MIN, "202601", t::BETA, t::DEFAULT, "2") +
                                   t::line(t::TEMP_MAX, "202601", t::ALPHA, t::DEFAULT, "-3"));
    EXPECT_EQ(one.cold_chain, (corvane::base::OrderedMap<double>{{"temp_min", -1.5}, {"temp_max", -3.0}}));
}

TEST_F(EpiCollector, AdverseEventsBySeverityAndUnreadSeveritiesDropped) {
    const d::Model m = collected(t::line(t::AEFI_PENTA, "202601", t::ALPHA, t::SEVERE, "1") +
                                 t::line(t::AEFI_PENTA, "202601", t::BETA, t::SEVERE, "2") +
                                 t::line(t::AEFI_PENTA, "202601", t::ALPHA, t::MILD, "0") +
                                 t::line(t::AEFI_PENTA, "202602", t::ALPHA, t::OTHER, "9"));
    ASSERT_EQ(m.aefi.size(), 1u);
    EXPECT_EQ(*m.aefi.find("Penta"), (d::States{{"severe", 3.0}, {"mild", 0.0}}));
    EXPECT_TRUE(m.raw_values.empty());
}

TEST_F(EpiCollector, AStockLineWithoutMovementGoesNowhere) {
    const d::Model m = collected(t::line(t::STOCK_PENTA, "202601", t::ALPHA, t::OTHER, "9"));
    EXPECT_TRUE(m.stocks.empty());
    EXPECT_TRUE(m.district_stock.empty());
    EXPECT_TRUE(m.facility_stock.empty());
    EXPECT_TRUE(m.raw_values.empty());
}

TEST_F(EpiCollector, TheFirstClassifierDecides) {
    // An activity row whose category names a stock movement is an activity.
    const d::Model m = collected(t::line(t::SESSIONS, "202601", t::ALPHA, t::OPENING, "5"));
    EXPECT_EQ(at(&m.activities, "sessions_fixed", "total"), optional<double>(5.0));
    EXPECT_TRUE(m.stocks.empty());
}

// The activity report and the management form carry the same equipment and
// alarm lines, month by month: one form counts (the management form's),
// and equipment is the last month's count, not the months added.
TEST_F(EpiCollector, ColdChainCountsOneFormAndEquipmentAtTheLastMonth) {
    d::Model m = collected(t::line(t::PENTA1, "202601", t::ALPHA, t::FIXE, "31") +
                           t::line(t::PENTA1, "202602", t::ALPHA, t::FIXE, "35") +
                           t::line(t::PENTA1, "202601", t::BETA, t::FIXE, "41") +
                           t::line(t::PENTA1, "202602", t::BETA, t::FIXE, "42"));
    ASSERT_EQ(cache_->values.size(), 4u);
    const char* const rma_total = "RMA2024_4.7_71. Nombre total d'equipements homologues";
    const char* const rma_working = "RMA2024_4.7_72. Nombre d'equipements fonctionnels";
    const char* const gas_working = "PEV_GAS_DS.Nombre d'equipements fonctionnels";
    const char* const rma_alarms = "RMA2024_4.7_75. Nombre d'alarmes basses";
    const char* const gas_alarms = "PEV_GAS_DS.Nombre d'alarmes Basses";
    const auto& rows = cache_->values;
    // Approved units, the activity report alone: 31 then 35, one facility.
    d::_collect_other(m, rows[0], rma_total, "default");
    d::_collect_other(m, rows[1], rma_total, "default");
    // Functional units on both forms: 41 and 42 on each.
    for (const char* form : {rma_working, gas_working}) {
        d::_collect_other(m, rows[2], form, "default");
        d::_collect_other(m, rows[3], form, "default");
    }
    // Alarms are events: the months add, on one form.
    for (const char* form : {rma_alarms, gas_alarms}) {
        d::_collect_other(m, rows[0], form, "default");
        d::_collect_other(m, rows[1], form, "default");
    }
    EXPECT_EQ(m.cold_chain, (corvane::base::OrderedMap<double>{
                                {"cce_total", 35.0}, {"cce_functional", 42.0}, {"alarms_low", 66.0}}));
}

// The region adds its districts, each counted as its own report counts it:
// Dunor from the management form it fills, Hollin from the activity report
// it alone fills (not dropped because another district fills the other
// form), and each district's equipment at its own last reported month.
TEST_F(EpiCollector, TheRegionsColdChainAddsEachDistrictsOwnCount) {
    d::Model m = collected(t::line(t::PENTA1, "202601", t::ALPHA, t::FIXE, "31") +
                           t::line(t::PENTA1, "202602", t::ALPHA, t::FIXE, "35") +
                           t::line(t::PENTA1, "202601", t::MARO_H, t::FIXE, "7"));
    ASSERT_EQ(cache_->values.size(), 3u);
    const char* const rma_working = "RMA2024_4.7_72. Nombre d'equipements fonctionnels";
    const char* const gas_working = "PEV_GAS_DS.Nombre d'equipements fonctionnels";
    const char* const rma_alarms = "RMA2024_4.7_75. Nombre d'alarmes basses";
    const char* const gas_alarms = "PEV_GAS_DS.Nombre d'alarmes Basses";
    const auto& rows = cache_->values;
    for (const char* form : {rma_working, gas_working, rma_alarms, gas_alarms}) {
        d::_collect_other(m, rows[0], form, "default");
        d::_collect_other(m, rows[1], form, "default");
    }
    // Hollin reports January only, on the activity report.
    d::_collect_other(m, rows[2], rma_working, "default");
    d::_collect_other(m, rows[2], rma_alarms, "default");
    // Functional: Dunor's February 35 and Hollin's January 7; alarms: Dunor's
    // 31 + 35 on one form and Hollin's 7.
    EXPECT_EQ(m.cold_chain, (corvane::base::OrderedMap<double>{{"cce_functional", 42.0}, {"alarms_low", 73.0}}));
}

// Equipment is a count at a date unit by unit: a facility that left the
// district's last month blank still counts, with its own last figure, and
// one that sent every month counts its last month once.
TEST_F(EpiCollector, EquipmentCountsEachUnitAtItsOwnLastMonth) {
    d::Model m = collected(t::line(t::PENTA1, "202601", t::ALPHA, t::FIXE, "31") +
                           t::line(t::PENTA1, "202602", t::ALPHA, t::FIXE, "35") +
                           t::line(t::PENTA1, "202601", t::BETA, t::FIXE, "10"));
    ASSERT_EQ(cache_->values.size(), 3u);
    const char* const rma_total = "RMA2024_4.7_71. Nombre total d'equipements homologues";
    const char* const gas_working = "PEV_GAS_DS.Nombre d'equipements fonctionnels";
    for (const auto& row : cache_->values) {
        d::_collect_other(m, row, rma_total, "default");
        d::_collect_other(m, row, gas_working, "default");
    }
    // Alpha's February 35 and Beta's January 10, on each form.
    EXPECT_EQ(m.cold_chain, (corvane::base::OrderedMap<double>{{"cce_total", 45.0}, {"cce_functional", 45.0}}));
    EXPECT_EQ(*m.district_cold_chain.find("Dunor"), m.cold_chain);
}

TEST_F(EpiCollector, RowsNoClassifierReadsAreKeptAsTheyCame) {
    d::Model m = collected(t::line(t::PENTA1, "202601", t::ALPHA, t::FIXE, "12") +
                           t::line(t::PENTA1, "202601", t::BETA, t::FIXE, "13"));
    // Every row of this cache is a dose the import read; filed under an
    // element no classifier knows, each is kept, the cache's own row.
    for (const auto& row : cache_->values) d::_collect_other(m, row, "RMA2024_1.1_01. Consultations", "default");
    ASSERT_EQ(m.raw_values.size(), 2u);
    EXPECT_EQ(m.raw_values[0], &cache_->values[0]);
    EXPECT_EQ(m.raw_values[1], &cache_->values[1]);
    EXPECT_EQ(m.raw_values[1]->value, 13);
    EXPECT_TRUE(m.activities.empty() && m.defaulters.empty() && m.cold_chain.empty() && m.aefi.empty() &&
                m.stocks.empty());
    // The model keeps the cache its rows point into.
    std::weak_ptr<const ingest::Cache> held = cache_;
    cache_.reset();
    EXPECT_FALSE(held.expired());
    EXPECT_EQ(m.raw_values[0]->value, 12);
}

TEST_F(EpiCollector, NamesakesOfTwoDistrictsFileApart) {
    const d::Model m = collected(t::line(t::SESSIONS, "202601", t::MARO_H, t::DONE, "1") +
                                 t::line(t::SESSIONS, "202601", t::MARO_Y, t::DONE, "2") +
                                 t::line(t::STOCK_PENTA, "202601", t::MARO_Y, t::RECEIVED, "30"));
    EXPECT_EQ(at(m.facility_activities.find("CSB Maro (Hollin)"), "sessions_fixed", "done"), optional<double>(1.0));
    EXPECT_EQ(at(m.facility_activities.find("CSB Maro (Yarrow)"), "sessions_fixed", "done"), optional<double>(2.0));
    EXPECT_EQ(m.facility_activities.find("CSB Maro"), nullptr);
    ASSERT_NE(m.facility_stock.find("CSB Maro (Yarrow)"), nullptr);
    EXPECT_EQ(m.facility_stock.find("CSB Maro (Yarrow)")->find("Penta")->flow("received"), optional<double>(30));
    EXPECT_EQ(at(&m.activities, "sessions_fixed", "done"), optional<double>(3.0));
}

TEST_F(EpiCollector, AddCountsAMissingEntryAsZero) {
    corvane::base::OrderedMap<double> store;
    d::_add(store, "a", 0);
    d::_add(store, "b", 2.5);
    d::_add(store, "a", 1.5);
    EXPECT_EQ(store, (corvane::base::OrderedMap<double>{{"a", 1.5}, {"b", 2.5}}));
}

TEST_F(EpiCollector, AModelWithoutItsCacheCannotFileRows) {
    auto cache = cache_of(t::line(t::SESSIONS, "202601", t::ALPHA, t::DONE, "1"));
    d::Model bare("REGION", "202601", {"202601"});
    EXPECT_THROW(d::_collect_other(bare, cache->values[0], "x", "y"), std::logic_error);
}

}  // namespace
