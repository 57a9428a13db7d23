// A unit's on-time figures, read off the one dataset that expects the most
// reports, the month-by-month completeness of the facility table and the
// reports a scope's completeness counts.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "legacy/epi_report/model/model_support.hpp"

namespace {

namespace t = corvane::testing::epi;
namespace d = corvane::legacy::epi_report::epi_data;
using std::nullopt;
using std::optional;

// dataset -> month -> counts, from (dataset, month, counts) triples.
d::UnitCounts counts(const std::vector<std::tuple<std::string, std::string, d::Counts>>& entries) {
    d::UnitCounts out;
    for (const auto& [dataset, month, c] : entries) d::entry(out, dataset).set(month, c);
    return out;
}

TEST(EpiOnTime, PairCountAndBasisOfOneDataset) {
    struct Case {
        const char* what;
        d::UnitCounts counts;
        optional<double> on_time, basis;
    };
    const std::vector<Case> cases{
        {"empty", {}, nullopt, nullopt},
        {"no expected counts", counts({{"A", "202601", {{"actual", 3}, {"on_time_actual", 2}}}}), nullopt, nullopt},
        {"expected 0 only", counts({{"A", "202601", {{"expected", 0}, {"on_time_actual", 0}}}}), nullopt, nullopt},
        {"a month without on-time adds 0",
         counts({{"A", "202601", {{"expected", 10}, {"on_time_actual", 8}}}, {"A", "202602", {{"expected", 10}}}}),
         8.0, 20.0},
        {"the larger basis, not the better share",
         counts({{"A", "202601", {{"expected", 22}, {"on_time_actual", 20}}},
                 {"B", "202601", {{"expected", 30}, {"on_time_actual", 5}}}}),
         5.0, 30.0},
        {"a tie goes to the first dataset",
         counts({{"B", "202601", {{"expected", 30}, {"on_time_actual", 7}}},
                 {"A", "202601", {{"expected", 30}, {"on_time_actual", 9}}}}),
         7.0, 30.0},
        {"only the derived on-time count: 0",
         counts({{"A", "202601", {{"expected", 12}, {"on_time", 9}}}, {"A", "202602", {{"expected", 12}}}}), 0.0,
         24.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto pair = d::on_time_pair(&c.counts);
        EXPECT_EQ(pair.first, c.on_time);
        EXPECT_EQ(pair.second, c.basis);
        EXPECT_EQ(d::on_time_counted(&c.counts), c.on_time);
        EXPECT_EQ(d::on_time_basis(&c.counts), c.basis);
        const auto share = d::on_time_share(&c.counts);
        ASSERT_EQ(share.has_value(), c.on_time.has_value());
        if (share) EXPECT_DOUBLE_EQ(*share, *c.on_time / *c.basis * 100.0);
    }
    EXPECT_EQ(d::on_time_pair(nullptr), (std::pair<optional<double>, optional<double>>{nullopt, nullopt}));
    EXPECT_EQ(d::on_time_share(nullptr), nullopt);
}

// Every form expects one report per facility per month, so the forms tie;
// the immunisation report's timeliness is the vaccination form's, whatever
// form the counts meet first.
TEST(EpiOnTime, TheImmunisationFormsOnTimeFiguresWhenTheFormsTie) {
    const std::string rma_i(corvane::core::dhis2::reference::dataset_uid("rma_i"));
    const std::string rma_iii(corvane::core::dhis2::reference::dataset_uid("rma_iii"));
    const std::string gas_pev(corvane::core::dhis2::reference::dataset_uid("gas_pev"));
    struct Case {
        const char* what;
        d::UnitCounts counts;
        optional<double> on_time, basis;
    };
    const std::vector<Case> cases{
        {"consultations first, vaccination second: the vaccination form",
         counts({{rma_i, "202601", {{"expected", 3}, {"on_time_actual", 0}}},
                 {rma_iii, "202601", {{"expected", 3}, {"on_time_actual", 3}}},
                 {gas_pev, "202601", {{"expected", 3}, {"on_time_actual", 1}}}}),
         3.0, 3.0},
        {"a consultation form expecting more is still not read",
         counts({{rma_i, "202601", {{"expected", 9}, {"on_time_actual", 9}}},
                 {gas_pev, "202601", {{"expected", 3}, {"on_time_actual", 2}}}}),
         2.0, 3.0},
        {"the vaccination form expecting nothing: the management form",
         counts({{rma_iii, "202601", {{"expected", 0}}}, {gas_pev, "202601", {{"expected", 4}, {"on_time_actual", 4}}}}),
         4.0, 4.0},
        {"immunisation forms expecting nothing: no figure, not the consultation form's",
         counts({{rma_i, "202601", {{"expected", 9}, {"on_time_actual", 9}}}, {rma_iii, "202601", {{"actual", 2}}}}),
         nullopt, nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(d::on_time_pair(&c.counts), (std::pair<optional<double>, optional<double>>{c.on_time, c.basis}));
    }
}

TEST(EpiOnTime, ShareIsNeitherRoundedNorCapped) {
    const auto third = counts({{"A", "202601", {{"expected", 3}, {"on_time_actual", 1}}}});
    EXPECT_DOUBLE_EQ(*d::on_time_share(&third), 100.0 / 3.0);
    const auto over = counts({{"A", "202601", {{"expected", 10}, {"on_time_actual", 12}}}});
    EXPECT_DOUBLE_EQ(*d::on_time_share(&over), 120.0);
    const auto chosen = counts({{"A", "202601", {{"expected", 22}, {"on_time_actual", 20}}},
                                {"B", "202601", {{"expected", 30}, {"on_time_actual", 5}}}});
    EXPECT_DOUBLE_EQ(*d::on_time_share(&chosen), 50.0 / 3.0);
    const auto derived = counts({{"A", "202601", {{"expected", 12}, {"on_time", 9}}}});
    EXPECT_EQ(d::on_time_share(&derived), optional<double>(0.0));
}

TEST(EpiOnTime, ShownOnTimeIsCappedAtTheReportsReceived) {
    EXPECT_EQ(d::shown_on_time(12.0, 4.0), optional<double>(4.0));
    EXPECT_EQ(d::shown_on_time(3.0, 4.0), optional<double>(3.0));
    EXPECT_EQ(d::shown_on_time(nullopt, 4.0), nullopt);
    EXPECT_EQ(d::shown_on_time(12.0, nullopt), optional<double>(12.0));
    EXPECT_EQ(d::shown_on_time(0.0, 0.0), optional<double>(0.0));
}

class EpiFacilityMonthRates : public t::EpiModelDeployment {};

TEST_F(EpiFacilityMonthRates, ReportingFacilitiesOverTheVaccinatingList) {
    auto cache = cache_of(t::line(t::PENTA1, "202601", t::ALPHA, t::FIXE, "1") +
                          t::line(t::PENTA1, "202601", t::BETA, t::FIXE, "1") +
                          t::line(t::PENTA1, "202602", t::ALPHA, t::FIXE, "1") +
                          t::line(t::PENTA1, "202602", t::BETA, t::FIXE, "0") +
                          t::line(t::PENTA1, "202602", t::HOLLIN, t::FIXE, "1") +
                          // On the unit's list: reports, and raises no figure.
                          t::line(t::PENTA1, "202603", t::GAMMA, t::FIXE, "1"));
    d::Model m = model_of(cache, "REGION", {"202601", "202602", "202603"});
    add_doses(m, cache);
    ASSERT_EQ(m.vaccinating_facilities(), (std::vector<std::string>{"CSB Hollin", "CSI Alpha", "CSI Beta"}));
    const auto rates = d::facility_month_rates(m, "REGION");
    ASSERT_EQ(rates.size(), 3u);
    EXPECT_EQ(rates[0].first, "202601");
    EXPECT_DOUBLE_EQ(rates[0].second, 200.0 / 3.0);
    EXPECT_EQ(rates[1].first, "202602");
    EXPECT_DOUBLE_EQ(rates[1].second, 100.0);
    EXPECT_EQ(rates[2].first, "202603");
    EXPECT_DOUBLE_EQ(rates[2].second, 0.0);
    // One district's list; a scope without vaccinating facilities.
    const auto dunor = d::facility_month_rates(m, "Dunor");
    ASSERT_EQ(dunor.size(), 3u);
    EXPECT_DOUBLE_EQ(dunor[0].second, 100.0);
    EXPECT_DOUBLE_EQ(dunor[2].second, 0.0);
    EXPECT_TRUE(d::facility_month_rates(m, "Yarrow").empty());
    EXPECT_TRUE(d::facility_month_rates(d::Model("REGION", "202601", {"202601"}), "REGION").empty());
}

// Dunor's CSI Alpha and CSI Beta and Hollin's CSB Hollin reported doses;
// DHIS2 expected a report each month from Yarrow's CSB Yarrow, which sent
// none, and from Dunor's Clinique Gamma, which the unit confirmed does not
// vaccinate.
class EpiCountedReports : public t::EpiModelDeployment {
protected:
    d::Model reported() {
        cache_ = cache_of(t::line(t::PENTA1, "202601", t::ALPHA, t::FIXE, "1") +
                          t::line(t::PENTA1, "202602", t::ALPHA, t::FIXE, "1") +
                          t::line(t::PENTA1, "202601", t::BETA, t::FIXE, "1") +
                          t::line(t::PENTA1, "202602", t::HOLLIN, t::FIXE, "1"));
        d::Model m = model_of(cache_, "REGION", {"202601", "202602"});
        add_doses(m, cache_);
        for (const auto& [facility, district] : {std::pair{"CSB Yarrow", "Yarrow"}, {"Clinique Gamma", "Dunor"}}) {
            auto& months = d::entry(d::entry(m.facility_reporting_counts, facility), d::IMMUNISATION_DATASETS[0]);
            for (const char* month : {"202601", "202602"}) months.set(month, d::Counts{{"actual", 0}, {"expected", 1}});
            m.facility_rate_district.set(facility, district);
        }
        return m;
    }
    std::shared_ptr<corvane::legacy::epi_report::ingest_epi::Cache> cache_;
};

TEST_F(EpiCountedReports, AFacilityDhis2ExpectsCountsWhetherItReportedOrNot) {
    const d::Model m = reported();
    using Names = std::vector<std::string>;
    // The vaccinating list stays the facilities that reported a dose.
    EXPECT_EQ(m.vaccinating_facilities(), (Names{"CSB Hollin", "CSI Alpha", "CSI Beta"}));
    EXPECT_EQ(m.expected_facilities(), (Names{"CSB Hollin", "CSB Yarrow", "CSI Alpha", "CSI Beta"}));
    EXPECT_EQ(m.expected_facilities("yarrow"), Names{"CSB Yarrow"});
    EXPECT_EQ(m.expected_facilities("Dunor"), (Names{"CSI Alpha", "CSI Beta"}));
    // A silent facility DHIS2 expects is in the table, not awaiting the
    // unit's confirmation; Yarrow's CSB Maro still is.
    EXPECT_EQ(m.facilities_awaiting_confirmation("Yarrow"), Names{"CSB Maro"});

    struct Case {
        const char* scope;
        double expected, received;
        optional<double> share;
    };
    for (const Case& c : {Case{"REGION", 8, 4, 50.0}, Case{"Dunor", 4, 3, 75.0}, Case{"Hollin", 2, 1, 50.0},
                          Case{"Yarrow", 2, 0, 0.0}, Case{"Ash Vale", 0, 0, nullopt}}) {
        const d::CountedReports reports = d::counted_reports(m, c.scope);
        EXPECT_EQ(reports.expected, c.expected) << c.scope;
        EXPECT_EQ(reports.received, c.received) << c.scope;
        EXPECT_EQ(reports.share(), c.share) << c.scope;
    }
    // The monthly facility completeness has the same denominator.
    const auto yarrow = d::facility_month_rates(m, "Yarrow");
    ASSERT_EQ(yarrow.size(), 2u);
    EXPECT_DOUBLE_EQ(yarrow[0].second, 0.0);
    EXPECT_DOUBLE_EQ(d::facility_month_rates(m, "REGION")[0].second, 50.0);
}

// A health area's completeness counts the reports its district's does:
// Yarrow's AS Maro holds the silent CSB Yarrow, which DHIS2 expected twice
// (0 of 2, where the area's facilities with doses held none to count), and
// AS Alpha and AS Beta their reporting facilities; the areas add up to the
// region's 4 of 8.
TEST_F(EpiCountedReports, AHealthAreaCountsItsSilentFacilities) {
    d::Model m = reported();
    // The dose rows file CSI Alpha under its area; the others, as CSB
    // Yarrow, are filed where the tree puts them.
    m.facility_area.set("CSI Alpha", "AS Alpha");
    EXPECT_EQ(d::facility_area_of(m, "CSB Yarrow"), "Maro");
    EXPECT_EQ(d::facility_area_of(m, "CSI Beta"), "Alpha");
    EXPECT_EQ(d::facility_area_of(m, "CSI Alpha"), "AS Alpha");
    const d::AreaReports areas = d::counted_by_area(m, "REGION");
    EXPECT_EQ(areas, (d::AreaReports{{{"alpha", "dunor"}, {4, 3}}, {{"beta", "hollin"}, {2, 1}},
                                     {{"maro", "yarrow"}, {2, 0}}}));
    EXPECT_EQ(d::area_reports(m, areas, "AS Alpha"), (d::CountedReports{4, 3}));
    const d::AreaReports yarrow = d::counted_by_area(m, "Yarrow");
    EXPECT_EQ(yarrow, (d::AreaReports{{{"maro", "yarrow"}, {2, 0}}}));
}

// DHIS2 expects reports month by month: CSB Yarrow closed on 1 February,
// so Yarrow's February figures expect none of it; Dunor's CSI Alpha, whose
// form DHIS2 expected in January only, still sent doses in February; CSI
// Beta missed February; Hollin has no DHIS2 figure, so each of its expected
// facilities owes one report a month.
TEST_F(EpiCountedReports, AFacilityCountsOnlyInTheMonthsDhis2ExpectsIt) {
    d::Model m = reported();
    const std::string_view rma = d::IMMUNISATION_DATASETS[0];
    auto facility = [&m, rma](const char* name, std::vector<const char*> months) {
        auto& held = d::entry(d::entry(m.facility_reporting_counts, name), rma);
        held = {};
        for (const char* month : months) held.set(month, d::Counts{{"expected", 1}});
    };
    facility("CSB Yarrow", {"202601"});
    facility("CSI Alpha", {"202601"});
    facility("CSI Beta", {"202601", "202602"});
    auto district = [&m, rma](const char* name, double expected, double actual, double on_time) {
        auto& held = d::entry(d::entry(m.district_reporting_counts, name), rma);
        for (const char* month : {"202601", "202602"})
            held.set(month, d::Counts{{"expected", expected}, {"actual", actual}, {"on_time_actual", on_time}});
    };
    district("Yarrow", 1, 0, 0);
    district("Dunor", 2, 1, 1);

    using Months = d::MonthReports;
    struct FacilityCase {
        const char* facility;
        Months months;
    };
    for (const auto& c : {FacilityCase{"CSB Yarrow", {{true, false}, {false, false}}},
                          FacilityCase{"CSI Alpha", {{true, true}, {false, false}}},
                          FacilityCase{"CSI Beta", {{true, true}, {true, false}}},
                          FacilityCase{"CSB Hollin", {{true, false}, {true, true}}}})
        EXPECT_EQ(d::month_reports(m, c.facility), c.months) << c.facility;
    EXPECT_EQ(d::month_reports(m, std::vector<std::string>{"CSI Beta", "CSB Yarrow"}),
              (std::vector<Months>{{{true, true}, {true, false}}, {{true, false}, {false, false}}}));

    struct Case {
        const char* scope;
        d::CountedReports total;
        std::vector<d::CountedReports> by_month;
    };
    for (const Case& c : {Case{"REGION", {6, 3}, {{4, 2}, {2, 1}}}, Case{"Yarrow", {1, 0}, {{1, 0}, {0, 0}}},
                          Case{"Dunor", {3, 2}, {{2, 2}, {1, 0}}}, Case{"Hollin", {2, 1}, {{1, 0}, {1, 1}}}}) {
        EXPECT_EQ(d::counted_reports(m, c.scope), c.total) << c.scope;
        EXPECT_EQ(d::counted_by_month(m, c.scope), c.by_month) << c.scope;
    }
    // A month that expects nothing has no share.
    const auto yarrow = d::facility_month_rates(m, "Yarrow");
    ASSERT_EQ(yarrow.size(), 1u);
    EXPECT_EQ(yarrow[0], (std::pair<std::string, double>{"202601", 0.0}));

    // The district's on-time count, DHIS2's, capped at the reports received.
    const d::DistrictReporting dunor = d::district_reporting(m, "DUNOR");
    EXPECT_EQ(dunor.counted, (d::CountedReports{3, 2}));
    EXPECT_EQ(dunor.received(), optional<double>(2));
    EXPECT_EQ(dunor.on_time, optional<double>(2));
    EXPECT_EQ(dunor.basis, optional<double>(4));
    EXPECT_EQ(dunor.on_time_share(), optional<double>(50));
    const d::DistrictReporting silent = d::district_reporting(m, "Yarrow");
    EXPECT_EQ(silent.received(), nullopt);
    EXPECT_EQ(silent.on_time, optional<double>(0));
    EXPECT_EQ(silent.on_time_share(), optional<double>(0));
}

TEST_F(EpiCountedReports, AFacilityDhis2ExpectsNoImmunisationReportFromIsNotExpected) {
    d::Model m = reported();
    // Only a consultation form's reports: not the immunisation report's.
    m.facility_reporting_counts = {};
    d::entry(d::entry(m.facility_reporting_counts, "CSB Yarrow"), "consultation").set("202601", d::Counts{{"expected", 1}});
    EXPECT_EQ(m.expected_facilities("Yarrow"), std::vector<std::string>{});
    EXPECT_EQ(m.facilities_awaiting_confirmation("Yarrow"), (std::vector<std::string>{"CSB Maro", "CSB Yarrow"}));
}

}  // namespace
