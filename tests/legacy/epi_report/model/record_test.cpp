// The EPI model record: its antigen groups, its value queries, and the
// dropout, zero-dose and under-vaccinated figures. Missing is never zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/model/model.hpp"

namespace {

namespace d = corvane::legacy::epi_report::epi_data;
namespace config = corvane::legacy::epi_report::epi_config;
using std::nullopt;
using std::optional;

// A district model whose scope totals are these (a reported 0 included).
d::Model with_totals(const std::vector<std::pair<std::string, double>>& totals) {
    d::Model m("Dunor", "202601", {"202601"});
    // Each pair goes through _add, so a total of 0 still makes an entry; the tests below rely on
    // that to tell a reported 0 from an antigen that has no row.
    for (const auto& [antigen, value] : totals) d::_add(m.indicators, antigen, value);
    return m;
}

// The set and the counter answer different questions. Comparing the set with the classifier's keys
// catches an antigen with a pattern but no group, and a grouped key without a pattern. The counter
// catches repeats: 32 keys taken against 31 distinct ones leaves room for exactly one antigen
// listed twice. A new antigen therefore needs a pattern, a group and both numbers raised.
TEST(EpiModelRecord, AntigenGroupsHoldEveryAntigenOnce) {
    std::set<std::string> grouped;
    std::size_t count = 0;
    // Generic, so the groups need not share one container type.
    auto take = [&](const auto& group) {
        for (auto key : group) {
            grouped.insert(std::string(key));
            ++count;
        }
    };
    take(d::ROUTINE_INFANT);
    take(d::MALARIA);
    take(d::HPV);
    take(d::TETANUS);
    take(d::SECOND_YEAR);
    std::set<std::string> classified;
    for (const auto& [key, pattern] : config::INDICATOR_PATTERNS()) classified.insert(key);
    EXPECT_EQ(grouped, classified);
    EXPECT_EQ(classified.size(), 31u);
    EXPECT_EQ(count, 32u);  // RTSS4 in two groups
    EXPECT_EQ(d::ROUTINE_INFANT.front(), "BCG");
    EXPECT_EQ(d::ROUTINE_INFANT.back(), "YF");
    EXPECT_EQ(std::count(d::ROUTINE_INFANT.begin(), d::ROUTINE_INFANT.end(), "MR2"), 0);
}

TEST(EpiModelRecord, AFreshRecordIsEmptyAndAnswersNothing) {
    const d::Model m("REGION", "2026Q1", {"202601", "202602", "202603"});
    EXPECT_EQ(m.scope, "REGION");
    EXPECT_EQ(m.period, "2026Q1");
    EXPECT_EQ(m.months, (std::vector<std::string>{"202601", "202602", "202603"}));
    // All the containers are checked in one expression, so a failure does not tell which one was
    // filled, and a container added to the record is covered only once it is named here.
    EXPECT_TRUE(m.indicators.empty() && m.health_areas.empty() && m.facilities.empty() && m.facility_area.empty() &&
                m.facility_district.empty() && m.month_totals.empty() && m.area_months.empty() &&
                m.districts.empty() && m.completeness.empty() && m.timeliness.empty() &&
                m.district_completeness.empty() && m.district_timeliness.empty() &&
                m.district_reporting_counts.empty() && m.reporting_counts.empty() &&
                m.facility_reporting_counts.empty() && m.activities.empty() && m.cold_chain.empty() &&
                m.aefi.empty() && m.defaulters.empty() && m.reporting_facilities.empty() &&
                m.months_present.empty() && m.months_absent.empty() && m.district_months_absent.empty() &&
                m.district_activities.empty() && m.facility_activities.empty() && m.facility_months.empty() &&
                m.facility_stock.empty() && m.district_stock.empty() && m.stocks.empty() &&
                m.district_months.empty() && m.district_month_facilities.empty() &&
                m.area_month_facilities.empty() && m.district_month_filled.empty() &&
                m.area_month_filled.empty() && m.raw_values.empty());
    // The value queries below have to answer without a cache, since the constructor sets none.
    EXPECT_EQ(m.cache, nullptr);
    EXPECT_EQ(m.total("Penta1"), nullopt);
    EXPECT_EQ(m.area("Alpha", "Penta1"), nullopt);
    EXPECT_EQ(m.facility("CSI Alpha", "Penta1"), nullopt);
    EXPECT_EQ(m.month("202601", "Penta1"), nullopt);
    EXPECT_TRUE(m.area_names().empty());
    EXPECT_TRUE(m.facility_names().empty());
    EXPECT_EQ(m.dropout("Penta1", "Penta3"), nullopt);
    // A target alone gives no figure: with no Penta1 total the answer is unknown, where counting
    // the missing total as 0 would have claimed 100 zero-dose children.
    EXPECT_EQ(d::zero_dose(m, 100.0), nullopt);
    EXPECT_EQ(d::under_vaccinated(m), nullopt);
    EXPECT_TRUE(m.is_complete());
}

TEST(EpiModelRecord, TwoRecordsShareNoContainer) {
    d::Model a("Dunor", "202601", {"202601"});
    const d::Model b("Dunor", "202601", {"202601"});
    d::_add(a.indicators, "BCG", 1);
    d::entry(a.facilities, "CSI Alpha").set("BCG", 1);
    // A null pointer is enough here, because only the size of the list is looked at.
    a.raw_values.push_back(nullptr);
    EXPECT_TRUE(b.indicators.empty());
    EXPECT_TRUE(b.facilities.empty());
    EXPECT_TRUE(b.raw_values.empty());
}

TEST(EpiModelRecord, AReportedZeroIsAValueAndNothingIsAbsent) {
    d::Model m = with_totals({{"Penta1", 0}, {"Penta3", 0}});
    d::entry(m.health_areas, "Alpha").set("Penta1", 0);
    d::entry(m.facilities, "CSI Alpha").set("Penta1", 0);
    d::entry(m.month_totals, "202601").set("Penta1", 0);
    EXPECT_EQ(m.total("Penta1"), optional<double>(0.0));
    EXPECT_EQ(m.area("Alpha", "Penta1"), optional<double>(0.0));
    EXPECT_EQ(m.facility("CSI Alpha", "Penta1"), optional<double>(0.0));
    EXPECT_EQ(m.month("202601", "Penta1"), optional<double>(0.0));
    // A zero first dose gives no dropout rather than a division by zero.
    EXPECT_EQ(m.dropout("Penta1", "Penta3"), nullopt);
    // An antigen without a row, and units the model does not hold.
    EXPECT_EQ(m.total("BCG"), nullopt);
    // The area exists and lacks the antigen; on the next line the area itself is missing. Both
    // give the same empty answer.
    EXPECT_EQ(m.area("Alpha", "BCG"), nullopt);
    EXPECT_EQ(m.area("Nowhere", "Penta1"), nullopt);
    EXPECT_EQ(m.facility("CSI Nowhere", "Penta1"), nullopt);
    EXPECT_EQ(m.month("202602", "Penta1"), nullopt);
}

TEST(EpiModelRecord, DropoutZeroDoseAndUnderVaccinated) {
    struct Case {
        std::vector<std::pair<std::string, double>> totals;
        optional<double> target;
        optional<double> dropout, zero_dose, under_vaccinated;
    };
    // In the first row dropout is (100 - 80) / 100 = 20 %, zero-dose is target minus Penta1, 100 -
    // 100 = 0, and under-vaccinated is Penta1 minus Penta3, 20. In the second, dropout is (80 -
    // 100) / 80 = -25 %, while under-vaccinated would be -20 and is withheld: only dropout may be
    // negative.
    const std::vector<Case> cases{
        {{{"Penta1", 100}, {"Penta3", 80}}, 100.0, 20.0, 0.0, 20.0},
        // More third doses than first: a real finding, returned negative.
        {{{"Penta1", 80}, {"Penta3", 100}}, 100.0, -25.0, 20.0, nullopt},
        {{{"Penta1", 100}}, 100.0, nullopt, 0.0, nullopt},
        // More doses than the target allows: a denominator problem.
        {{{"Penta1", 130}, {"Penta3", 130}}, 100.0, 0.0, nullopt, 0.0},
        // No target: no zero-dose figure even with the total known.
        {{{"Penta1", 50}, {"Penta3", 50}}, nullopt, 0.0, nullopt, 0.0},
        {{{"Penta1", 50}, {"Penta3", 60}}, 70.0, -20.0, 20.0, nullopt},
        {{{"Penta3", 60}}, 70.0, nullopt, nullopt, nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const d::Model m = with_totals(cases[i].totals);
        const auto dropout = m.dropout("Penta1", "Penta3");
        // This has to stop the test on a mismatch, because the next line dereferences both
        // optionals.
        ASSERT_EQ(dropout.has_value(), cases[i].dropout.has_value());
        if (dropout) EXPECT_DOUBLE_EQ(*dropout, *cases[i].dropout);
        // These two figures are plain differences of whole numbers, so they are compared exactly,
        // unlike the dropout with its division.
        EXPECT_EQ(d::zero_dose(m, cases[i].target), cases[i].zero_dose);
        EXPECT_EQ(d::under_vaccinated(m), cases[i].under_vaccinated);
    }
}

TEST(EpiModelRecord, NameListsSortByCodePointWhateverTheInsertionOrder) {
    for (const auto& order : {std::vector<std::string>{"alpha", "Zone B", "Étang", "Alpha"},
                              std::vector<std::string>{"Étang", "Alpha", "Zone B", "alpha"}}) {
        d::Model m("Dunor", "202601", {"202601"});
        for (const auto& name : order) {
            d::entry(m.health_areas, name).set("BCG", 1);
            d::entry(m.facilities, name).set("BCG", 1);
        }
        // Capitals precede small letters, so "Zone B" comes before "alpha", and "É", being outside
        // ASCII, comes last. A sort by language rules would put "Étang" before "Zone B".
        const std::vector<std::string> expected{"Alpha", "Zone B", "alpha", "Étang"};
        EXPECT_EQ(m.area_names(), expected);
        EXPECT_EQ(m.facility_names(), expected);
    }
}

TEST(EpiModelRecord, CompleteExactlyWhenNoMonthIsAbsent) {
    d::Model m("Dunor", "2026Q1", {"202601", "202602", "202603"});
    EXPECT_TRUE(m.is_complete());
    m.months_absent = {"202602"};
    // The present list names all three months while February is also absent, which shows that the
    // absent list decides. Once both are cleared the model counts as complete again, though no
    // month is marked present.
    m.months_present = {"202601", "202602", "202603"};
    EXPECT_FALSE(m.is_complete());
    m.months_absent.clear();
    m.months_present.clear();
    EXPECT_TRUE(m.is_complete());
}

TEST(EpiModelRecord, InternedNamesAreHeldOnceAndOutliveACopy) {
    d::Model m("Dunor", "202601", {"202601"});
    // The argument is a temporary that is gone after this statement, so the view has to point at
    // text the model holds.
    const std::string_view first = m.intern(std::string("CSI Alpha"));
    // Compares addresses, not text: a second intern of the same name must return the first one's
    // storage.
    EXPECT_EQ(first.data(), m.intern("CSI Alpha").data());
    d::entry(m.reporting_facilities, "202601").insert(first);
    const d::Model copy = m;
    // Replaces the model whose intern call produced the view. The copy's set still holds such a
    // view, so the copy has to keep the text alive itself; otherwise the lookup below would read
    // freed memory.
    m = d::Model("Dunor", "202602", {"202602"});
    // find returns a null pointer for a missing month, and the next line dereferences it.
    ASSERT_NE(copy.reporting_facilities.find("202601"), nullptr);
    EXPECT_EQ(copy.reporting_facilities.find("202601")->count("CSI Alpha"), 1u);
}

}  // namespace
