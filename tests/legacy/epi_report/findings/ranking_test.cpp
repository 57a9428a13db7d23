// The data-quality ranking's parts on models made by hand: the months before
// a period, the outlier test, a facility's scored row, district rows, the
// ranking and its section, a facility's problems month by month, and the
// problem table and its section.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/findings/ranking.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace dq = corvane::legacy::epi_report::dq_ranking;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace ctxns = corvane::legacy::epi_report::report_context;
namespace periods = corvane::legacy::epi_report::periods;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
using corvane::testing::epi::ReportLanguage;
using Texts = std::vector<std::string>;

namespace {

// The name expected for the region row that gathers facilities with no district, whether the
// district was set to an empty string or never set.
constexpr const char* EM = "\u2014";

// A model of hand-set doses: every dose a facility reports in a month makes
// it a reporting facility of that month.
struct Hand {
    // The fixture methods write straight into this model, and tests reach into it for whatever the
    // methods do not cover, such as clearing the months or adding a dose cell to validate.
    epi_data::Model model;
    // The model's months are derived from the period string, so a quarter, a single month and a
    // range such as "202601-202602" each give their own list. A test that needs a model without
    // months has to clear them afterwards.
    explicit Hand(const std::string& period, const std::string& scope = "Dunor")
        : model(scope, period, periods::months_for(period)) {}

    // One call keeps four parts of the model in step: the month's doses, the facility's total, the
    // month's reporting set and, for a district, the facility's district. A value of 0 is recorded
    // like any other and still makes the facility a reporting one. Give each facility, month and
    // antigen once, since every call adds to the total.
    Hand& dose(const std::string& facility, const std::string& month, const std::string& antigen, double value) {
        epi_data::entry(epi_data::entry(model.facility_months, facility), month).set(antigen, value);
        epi_data::Doses& total = epi_data::entry(model.facilities, facility);
        // A null pointer means the facility's total does not hold this antigen yet, so the sum
        // starts from 0.
        const double* held = total.find(antigen);
        total.set(antigen, (held ? *held : 0.0) + value);
        epi_data::entry(model.reporting_facilities, month).insert(model.intern(facility));
        // Under a district scope a facility falls into that district unless one is already set.
        // Under REGION nothing is filled in, so a facility stays without a district until in()
        // names one, and several tests rely on that.
        if (model.scope != "REGION" && !model.facility_district.contains(facility))
            model.facility_district.set(facility, model.scope);
        return *this;
    }
    // Works before or after dose(): called first, the district is found and kept; called
    // afterwards, it replaces the default. An empty district is stored as such, which is not the
    // same as having no entry, though both end in the dash row.
    Hand& in(const std::string& facility, const std::string& district) {
        model.facility_district.set(facility, district);
        return *this;
    }
    // Sets the reporting counts of one facility, dataset and month without touching doses or the
    // reporting set. A facility given counts alone is therefore expected to report but has sent
    // nothing. No "actual" figure is stored here; what was received comes from the reporting set
    // that dose() fills.
    Hand& counts(const std::string& facility, const std::string& dataset, const std::string& month, double expected,
                 double on_time) {
        auto& unit = epi_data::entry(model.facility_reporting_counts, facility);
        auto& by_month = epi_data::entry(unit, dataset);
        epi_data::Counts c;
        c.set("expected", expected);
        c.set("on_time_actual", on_time);
        by_month.set(month, c);
        return *this;
    }
};

// A facility history of `n` months of one antigen, each `value`.
epi_data::MonthDoses flat_history(const std::string& antigen, int n, double value, const std::string& first = "202503") {
    epi_data::MonthDoses past;
    // The month in `first` is not part of the history. With "202601" and 6 the months run from
    // 202507 to 202512, so a test passes the first month of its own period and gets the months
    // just before it.
    const auto months = dq::previous_months(first, n);
    for (const auto& month : months) epi_data::entry(past, month).set(antigen, value);
    return past;
}

// A cache that holds nothing gives an empty history, so sections and tables built on it test no
// value for outliers. The tests that need a history pass one by hand instead.
std::shared_ptr<ingest::Cache> empty_cache() { return std::make_shared<ingest::Cache>(); }

// The language is given here as well as through ReportLanguage. The tests that build a French
// context set both, so that the context and the report texts agree.
ctxns::Context context(const epi_data::Model& model, std::string lang = "en") {
    auto ctx = corvane::testing::epi::context_of(model, nullptr, std::move(lang));
    return ctx;
}

// Fills only the received and recorded shares. A denominator left at 0 makes its share absent
// rather than zero, so row(name, 0, 0, 5, 20) is scored on the recorded share alone.
dq::Row row(const std::string& name, int received, int months, int recorded = 0, int antigens = 0) {
    dq::Row r{.name = name};
    r.received = received;
    r.months = months;
    r.recorded = recorded;
    r.antigens = antigens;
    return r;
}

}  // namespace

// ---------------------------------------------------------------- months before and outliers

TEST(EpiDqHistory, PreviousMonths) {
    // With no count given, twelve months come back, oldest first. The named month itself is left
    // out and the list crosses the year end.
    EXPECT_EQ(dq::previous_months("202603"),
              (Texts{"202503", "202504", "202505", "202506", "202507", "202508", "202509", "202510", "202511", "202512",
                     "202601", "202602"}));
    EXPECT_EQ(dq::previous_months("202601", 3), (Texts{"202510", "202511", "202512"}));
    EXPECT_EQ(dq::previous_months("202612", 1), (Texts{"202611"}));
    // A count of zero or below is answered with an empty list, not an error.
    EXPECT_TRUE(dq::previous_months("202603", 0).empty());
    EXPECT_TRUE(dq::previous_months("202603", -2).empty());
    // Only the first six characters are read.
    EXPECT_EQ(dq::previous_months("202604-202606", 2), (Texts{"202602", "202603"}));
    // The first six characters here are "2026Q1", which is no month, so a quarter must be turned
    // into its first month before it is passed in.
    EXPECT_ANY_THROW(dq::previous_months("2026Q1", 1));
}

// The limit is a distance from the median, and reaching it is enough. Around 10 it is 5, so 15 is
// flagged and 14 is not; around 40 it is 20, so 60 is flagged and 59 is not. For low medians it
// does not fall below 5: against zeros 5 is flagged and 4 is not, and against threes 8 is flagged
// and 7.9 is not.
TEST(EpiDqHistory, IsOutlier) {
    // Six values each, the fewest an antigen needs before facility_row tests it.
    const std::vector<double> tens(6, 10), forties(6, 40), zeros(6, 0), threes(6, 3);
    // The median is 15, and a scattered series widens the limit: 30 and 0, both 15 away, pass,
    // while 31, at 16 away, is flagged. Half the median would have been only 7.5.
    const std::vector<double> spread{10, 12, 14, 16, 18, 20};
    struct Case {
        double value;
        const std::vector<double>* past;
        bool outlier;
    };
    const Case cases[] = {
        {15, &tens, true},     {14, &tens, false},  {60, &forties, true}, {59, &forties, false},
        {4, &zeros, false},    {5, &zeros, true},   {2, &threes, false},  {8, &threes, true},
        {7.9, &threes, false}, {31, &spread, true}, {30, &spread, false}, {0, &spread, false},
    };
    for (const auto& c : cases) EXPECT_EQ(dq::is_outlier(c.value, *c.past), c.outlier) << c.value;
    // Under the small limit with a median of 4, however far the series spreads.
    EXPECT_FALSE(dq::is_outlier(4.9, {0, 4, 4, 4, 1000, 2000}));
    // The same value and the same median of 4 with a modest spread, so the result does not hang on
    // the extreme values of the series above.
    EXPECT_FALSE(dq::is_outlier(4.9, {1, 2, 4, 4, 6, 8}));
    // The input need not be sorted. An even count takes the mean of the two middle values, here 2
    // and 3, which gives 2.5.
    EXPECT_DOUBLE_EQ(dq::median({3, 1, 2}), 2);
    EXPECT_DOUBLE_EQ(dq::median({4, 1, 2, 3}), 2.5);
}

TEST(EpiDqHistory, AScopeWithNothingEarlierHasAnEmptyHistory) {
    // A cache without any data is a normal case: history() returns an empty result and does not
    // throw, so a first report can still be built.
    const dq::History past = dq::history(empty_cache(), "Dunor", {"202604", "202605", "202606"});
    EXPECT_TRUE(past.empty());
}

// ---------------------------------------------------------------- facility rows

TEST(EpiDqRows, OnTimeIsCappedAtReceivedAndAtTheBasis) {
    Hand hand("2026Q1");
    // CSI A reported two months; its counts say three on time of three.
    hand.dose("CSI A", "202601", "BCG", 5).dose("CSI A", "202602", "BCG", 5);
    // Three on time of three expected, but only two months received. The on-time figure is cut to
    // 2 while the basis stays at 3, so a facility cannot be on time more often than it reported.
    for (const char* m : {"202601", "202602", "202603"}) hand.counts("CSI A", "dsRMA", m, 1, 1);
    // CSI B reported three months, three on time against two expected.
    for (const char* m : {"202601", "202602", "202603"}) hand.dose("CSI B", m, "BCG", 5);
    hand.counts("CSI B", "dsRMA", "202601", 1, 1).counts("CSI B", "dsRMA", "202602", 1, 1);
    // March is on time without being expected. The sums are 3 on time against 2 expected, and the
    // cap at the basis keeps the share at 100 where it would otherwise read 150.
    hand.counts("CSI B", "dsRMA", "202603", 0, 1);
    const dq::Row a = dq::facility_row(hand.model, "CSI A", {});
    EXPECT_EQ(a.received, 2);
    EXPECT_EQ(a.on_time, 2.0);
    EXPECT_EQ(a.on_time_basis, 3.0);
    const dq::Row b = dq::facility_row(hand.model, "CSI B", {});
    EXPECT_EQ(b.received, 3);
    EXPECT_EQ(b.on_time, 2.0);
    EXPECT_EQ(b.on_time_basis, 2.0);
    EXPECT_DOUBLE_EQ(*b.on_time_pct(), 100.0);
    // No counts at all: no on-time share.
    Hand bare("2026Q1");
    // Doses without any reporting counts. The basis is 0, so the share is absent, not 0%, and does
    // not pull the overall score down.
    bare.dose("CSI C", "202601", "BCG", 1);
    const dq::Row c = dq::facility_row(bare.model, "CSI C", {});
    EXPECT_EQ(c.on_time, 0.0);
    EXPECT_EQ(c.on_time_basis, 0.0);
    EXPECT_FALSE(c.on_time_pct());
}

// Doses and reporting counts may spell one facility differently, so the counts are matched without
// regard to case. The name passed to facility_row is not: "csi lac" finds none of the reports of
// "CSI Lac".
TEST(EpiDqRows, TheReportingRateNameMayDifferInCaseTheMonthsMayNot) {
    Hand hand("202601");
    hand.dose("CSI Lac", "202601", "BCG", 5).counts("CSI LAC", "dsRMA", "202601", 1, 1);
    const dq::Row r = dq::facility_row(hand.model, "CSI Lac", {});
    EXPECT_EQ(r.on_time_basis, 1.0);
    EXPECT_EQ(r.on_time, 1.0);
    EXPECT_EQ(dq::facility_row(hand.model, "csi lac", {}).received, 0);
}

// The pair is checked only when the first dose is above zero and the last dose is recorded. A last
// dose of 0 is a recorded value and passes, while a missing one leaves no check at all.
TEST(EpiDqRows, DropoutPairs) {
    struct Case {
        std::optional<double> penta1, penta3;
        int checks, passed;
    };
    const Case cases[] = {
        {0, 5, 0, 0},             // a zero first dose: no check
        {std::nullopt, 5, 0, 0},  // no first dose
        {10, std::nullopt, 0, 0}, // no last dose
        {10, 0, 1, 1},            // nobody finished: no negative dropout
        {10, 10, 1, 1},           // equal passes
        {10, 11, 1, 0},           // more finished than started
    };
    for (const auto& c : cases) {
        Hand hand("202601");
        // HepB 0 is alone at its contact, so it adds no check, and the counts below come from the
        // Penta pair only.
        hand.dose("CSI A", "202601", "HepB0", 1);
        // An unset value is not entered at all, which keeps "not recorded" apart from a recorded
        // 0.
        if (c.penta1) hand.dose("CSI A", "202601", "Penta1", *c.penta1);
        if (c.penta3) hand.dose("CSI A", "202601", "Penta3", *c.penta3);
        const dq::Row r = dq::facility_row(hand.model, "CSI A", {});
        EXPECT_EQ(r.checks, c.checks);
        EXPECT_EQ(r.passed, c.passed);
    }
}

// The gap is measured against the larger figure and may reach 10%: 100 and 90 pass, 100 and 89
// make 11% and fail. A zero is left out of the comparison, and as one antigen alone cannot be
// compared, the last case counts no check.
TEST(EpiDqRows, SameContactSpread) {
    struct Case {
        double penta1, pcv1;
        int checks, passed;
    };
    // Penta 1 and PCV 1 share the 6-week contact (Penta 1 - Penta 3 has no
    // Penta 3 here, so it is no check).
    const Case cases[] = {{100, 90, 1, 1}, {100, 89, 1, 0}, {100, 0, 0, 0}};
    for (const auto& c : cases) {
        Hand hand("202601");
        hand.dose("CSI A", "202601", "Penta1", c.penta1).dose("CSI A", "202601", "PCV1", c.pcv1);
        const dq::Row r = dq::facility_row(hand.model, "CSI A", {});
        EXPECT_EQ(r.checks, c.checks) << c.pcv1;
        EXPECT_EQ(r.passed, c.passed) << c.pcv1;
    }
}

TEST(EpiDqRows, AnAntigenNeedsSixHistoryValuesToBeTested) {
    Hand hand("2026Q1");
    // Against a history of six tens the median is 10. The 40 lies 30 away and the 0 lies 10 away,
    // both past the limit of 5, while January's 10 matches the median.
    hand.dose("CSI A", "202601", "BCG", 10).dose("CSI A", "202602", "BCG", 40).dose("CSI A", "202603", "BCG", 0);
    hand.dose("CSI A", "202601", "Penta1", 90);
    epi_data::MonthDoses past = flat_history("BCG", 6, 10, "202601");
    // Penta 1 with five earlier values (one a zero) is never tested.
    const auto five = dq::previous_months("202601", 5);
    // Five months, 202508 to 202512, with the zero in the oldest. July is left free so that it can
    // be filled as the sixth further down.
    for (std::size_t i = 0; i < five.size(); ++i) epi_data::entry(past, five[i]).set("Penta1", i == 0 ? 0 : 10);
    const dq::Row r = dq::facility_row(hand.model, "CSI A", dq::past_of(past));
    EXPECT_EQ(r.tested, 3);    // BCG's three months, the zero included
    EXPECT_EQ(r.outliers, 2);  // 40 and 0 against ten
    // A zero among the six counts towards them.
    epi_data::entry(past, "202507").set("Penta1", 0);
    // Penta 1 now has two zeros and four tens, still a median of 10, so its single value of 90 is
    // tested and flagged. That takes the tested values from 3 to 4 and the outliers from 2 to 3.
    EXPECT_EQ(dq::facility_row(hand.model, "CSI A", dq::past_of(past)).tested, 4);
    EXPECT_EQ(dq::facility_row(hand.model, "CSI A", dq::past_of(past)).outliers, 3);
}

TEST(EpiDqRows, SharesAndOverall) {
    // With every denominator at 0 each share is absent, and so is the overall figure. Callers must
    // check it before reading it, because such a row cannot be ranked.
    dq::Row none{.name = "A"};
    for (const auto& share : none.parts()) EXPECT_FALSE(share);
    EXPECT_FALSE(none.overall());
    dq::Row recorded = row("B", 0, 0, 5, 20);
    EXPECT_DOUBLE_EQ(*recorded.overall(), 25.0);
    // A zero or unknown denominator gives no share, which avoids a division by zero and keeps
    // "nothing to measure" apart from 0%.
    EXPECT_FALSE(dq::Row::share(3, 0));
    EXPECT_FALSE(dq::Row::share(3, std::nullopt));
    EXPECT_DOUBLE_EQ(*dq::Row::share(1, 3), 100.0 / 3);
    dq::Row mixed = row("C", 3, 3, 10, 20);
    mixed.tested = 4;
    mixed.outliers = 1;
    // 3 of 3 received is 100, 10 of 20 recorded is 50, and 3 of 4 tested values that are no
    // outlier make 75. The mean of those three is 75; the on-time and coherence shares are absent
    // and are not counted as zeros.
    EXPECT_DOUBLE_EQ(*mixed.overall(), (100.0 + 50.0 + 75.0) / 3);
    // Rows are combined by adding up their counts, not by averaging their shares. Recorded becomes
    // 10 + 5 = 15 of 20 + 20 = 40, so a larger facility weighs more, and a row without figures
    // changes nothing.
    const dq::Row sum = dq::combine("D", {mixed, recorded, none});
    EXPECT_EQ(sum.name, "D");
    EXPECT_EQ(sum.received, 3);
    EXPECT_EQ(sum.recorded, 15);
    EXPECT_EQ(sum.antigens, 40);
    EXPECT_EQ(sum.tested, 4);
    EXPECT_EQ(dq::combine("E", {}), dq::Row{.name = "E"});
}

TEST(EpiDqRows, RegionRowsByDistrictTheDashLast) {
    Hand hand("202601", "REGION");
    hand.dose("CSI Z", "202601", "BCG", 1).in("CSI Z", "Zeller");
    hand.dose("CSI Y", "202601", "BCG", 1).in("CSI Y", "");
    hand.dose("CSI X", "202601", "BCG", 1).in("CSI X", "\u00c9lan");
    hand.dose("CSI W", "202601", "BCG", 1).in("CSI W", "Zeller");
    hand.dose("CSI V", "202601", "BCG", 1).in("CSI V", "alder");
    hand.dose("CSI U", "202601", "BCG", 1);  // no district at all
    for (const char* lang : {"en", "fr"}) {
        ReportLanguage language(lang);
        // The scope is passed as "Region" while the model holds "REGION": the region is recognised
        // in any case. The rows are then districts, and their unit label is the same word in both
        // languages.
        const auto [rows, unit] = dq::rows_for(hand.model, "Region", empty_cache());
        EXPECT_EQ(unit, "District");
        Texts names;
        for (const auto& r : rows) names.push_back(r.name);
        // Code-point order: upper case, then lower case, then accented, then the dash.
        EXPECT_EQ(names, (Texts{"Zeller", "alder", "\u00c9lan", EM}));
        // Zeller holds CSI Z and CSI W, each owing one month, which makes 2. The dash row likewise
        // joins CSI Y, whose district is empty, with CSI U, which has none.
        EXPECT_EQ(rows[0].months, 2);
        EXPECT_EQ(rows[3].received, 2);
    }
}

// Dunor's CSI A reported every month; CSI B closed on 1 February; CSI C,
// which DHIS2 expects every month, sent nothing and carries no dose to rank.
TEST(EpiDqRows, ADistrictsReportsAreTheOnesItsCompletenessCounts) {
    Hand hand("2026Q1", "REGION");
    const std::string rma(epi_data::IMMUNISATION_DATASETS[0]);
    for (const char* m : {"202601", "202602", "202603"}) {
        hand.dose("CSI A", m, "BCG", 5).counts("CSI A", rma, m, 1, 1);
        hand.counts("CSI C", rma, m, 1, 0);
    }
    // Counts for January alone are what marks the facility as closed afterwards: February and
    // March have no expected report.
    hand.dose("CSI B", "202601", "BCG", 5).counts("CSI B", rma, "202601", 1, 0);
    hand.in("CSI A", "Dunor").in("CSI B", "Dunor");
    // CSI C has no doses, so its district is known only from the reporting side. in() would fill
    // the other map, the one that dose() also writes.
    hand.model.facility_rate_district.set("CSI C", "Dunor");
    // The district's own counts sum to 3 + 2 + 2 = 7 expected and 2 + 1 + 1 = 4 received. The 4
    // are CSI A's three reports and CSI B's one. One on time a month gives 3 over the 7 expected.
    auto& dunor = epi_data::entry(epi_data::entry(hand.model.district_reporting_counts, "Dunor"), rma);
    for (const auto& [m, expected, actual] : {std::tuple{"202601", 3.0, 2.0}, {"202602", 2.0, 1.0}, {"202603", 2.0, 1.0}})
        dunor.set(m, epi_data::Counts{{"expected", expected}, {"actual", actual}, {"on_time_actual", 1}});

    const auto [rows, unit] = dq::rows_for(hand.model, "REGION", empty_cache());
    ASSERT_EQ(rows.size(), 1u);
    const epi_data::DistrictReporting reporting = epi_data::district_reporting(hand.model, "Dunor");
    EXPECT_EQ(reporting.counted, (epi_data::CountedReports{7, 4}));
    // Expected and received as the district's completeness counts them, CSI
    // C's three months and CSI B's January alone; on time, DHIS2's count of
    // the district over the reports it expects.
    EXPECT_EQ(rows[0].months, 7);
    EXPECT_EQ(rows[0].received, 4);
    // The ranking and the completeness figure must agree, both 4 of 7. A row built only from
    // facilities with doses would lose CSI C's three expected months and look better than the
    // district is.
    EXPECT_DOUBLE_EQ(*rows[0].received_pct(), *reporting.counted.share());
    EXPECT_EQ(rows[0].on_time, 3.0);
    EXPECT_EQ(rows[0].on_time_basis, 7.0);
    EXPECT_DOUBLE_EQ(*rows[0].on_time_pct(), *reporting.on_time_share());
    // A facility's row counts the months DHIS2 expected it.
    const dq::Row closed = dq::facility_row(hand.model, "CSI B", {});
    EXPECT_EQ(closed.months, 1);
    EXPECT_EQ(closed.received, 1);
    // Its closed months owe no report.
    EXPECT_TRUE(dq::monthly_problems(hand.model, "CSI B", {}).empty());
}

// The rows are chosen by the district passed in, not by the model's own scope, so asking a Dunor
// model for Hollin gives no rows. The unit label still comes back, in the report language.
TEST(EpiDqRows, ADistrictWithoutVaccinatingFacilities) {
    Hand hand("202601");
    hand.dose("CSI A", "202601", "BCG", 1).in("CSI A", "Dunor");
    for (const auto& [lang, label] : {std::pair{"en", "Health facility"}, {"fr", "Formation sanitaire"}}) {
        ReportLanguage language(lang);
        const auto [rows, unit] = dq::rows_for(hand.model, "Hollin", empty_cache());
        EXPECT_TRUE(rows.empty());
        EXPECT_EQ(unit, label);
    }
}

// ---------------------------------------------------------------- ranking

namespace {

// A row whose overall share is `share` exactly (only the recorded share).
dq::Row scored(const std::string& name, int recorded, int antigens) { return row(name, 0, 0, recorded, antigens); }

}  // namespace

// Beta comes first both in the input and by name, so Kappa in front shows that the unrounded share
// sets the order. The rank is shared because a reader sees 90.0 twice and could not explain two
// different places.
TEST(EpiDqRanking, RanksOnThePrintedShareOrdersOnTheUnroundedOne) {
    // 9004/100 = 90.04 and 8996/100 = 89.96 both print 90.0.
    const auto out = dq::ranked({scored("Beta", 8996, 10000), scored("Kappa", 9004, 10000)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].row.name, "Kappa");
    EXPECT_EQ(out[0].rank, 1);
    EXPECT_EQ(out[1].row.name, "Beta");
    EXPECT_EQ(out[1].rank, 1);
}

// A rank is one more than the number of rows with a better printed share. The two at 90 take 1,
// the two at 80 take 3, and 79.9 comes fifth, so 2 and 4 are not given out.
TEST(EpiDqRanking, SharedRanksSkipPlaces) {
    const auto out = dq::ranked({scored("e", 799, 1000), scored("c", 80, 100), scored("a", 90, 100),
                                 scored("d", 80, 100), scored("b", 90, 100)});
    std::vector<int> ranks;
    Texts names;
    for (const auto& r : out) {
        ranks.push_back(*r.rank);
        names.push_back(r.row.name);
    }
    EXPECT_EQ(ranks, (std::vector<int>{1, 1, 3, 3, 5}));
    EXPECT_EQ(names, (Texts{"a", "b", "c", "d", "e"}));
}

// Both halves are tied at 50, so their names decide, compared without case: alpha before Beta.
// Omega's 0 of 5 is a real share of zero and gets rank 3. The two rows without any share follow
// unranked, again by name.
TEST(EpiDqRanking, EqualSharesByFoldedNameZeroRankedAbsentLast) {
    const auto out = dq::ranked({dq::Row{.name = "zulu"}, scored("Beta", 1, 2), scored("Omega", 0, 5),
                                 dq::Row{.name = "Alpha"}, scored("alpha", 1, 2)});
    Texts names;
    for (const auto& r : out) names.push_back(r.row.name);
    EXPECT_EQ(names, (Texts{"alpha", "Beta", "Omega", "Alpha", "zulu"}));
    EXPECT_EQ(out[2].rank, 3);
    EXPECT_FALSE(out[3].rank);
    EXPECT_FALSE(out[4].rank);
}

// ---------------------------------------------------------------- the ranking section

TEST(EpiDqRanking, SectionDropsColumnsAbsentEverywhereAndCountsOutliers) {
    Hand hand("2026Q1");
    for (const char* m : {"202601", "202602", "202603"}) hand.dose("CSI A", m, "BCG", 10);
    hand.dose("CSI B", "202601", "BCG", 10);
    const auto ctx = context(hand.model);
    // No on-time figure anywhere, no coherence check; the history comes
    // from the cache, which holds nothing, so no value is tested either.
    const auto lines = dq::section(ctx, empty_cache(), "### 11.7 Data quality ranking by health facility");
    // Stops the test before the fixed indexes below could read past the end of a shorter section.
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "### 11.7 Data quality ranking by health facility");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "*Table: Data quality ranking, Quarter 1 2026 (best first)*");
    EXPECT_EQ(lines[3], "| Rank | Health facility | Reports received | Antigens recorded | Overall |");
    // One report of three months is 33%, and the overall figure is the mean of the unrounded
    // shares: (33.33 + 5) / 2 prints as 19.2. CSI A gets (100 + 5) / 2 = 52.5 in the same way.
    EXPECT_EQ(lines[5], "| 1 | CSI A | {{G}}100% | {{R}}5% | {{Y}}52.5 |");
    EXPECT_EQ(lines[6], "| 2 | CSI B | {{R}}33% | {{R}}5% | {{R}}19.2 |");
    EXPECT_EQ(lines[7], "");
    EXPECT_TRUE(lines[8].starts_with("Each column is one data quality issue, out of 100:"));
    EXPECT_NE(lines[8].find("no gap above 10% between antigens"), std::string::npos);
    EXPECT_EQ(lines[9], "");
    // The explanation and its blank line end the section: when every facility is ranked, there is
    // no "Not ranked" note.
    EXPECT_EQ(lines.size(), 10u);
}

// A facility holding a dose cell below zero or of no number is not ranked:
// what its doses show reads "To validate" (the antigens recorded too when
// the cell held no number), and the others are ranked among themselves.
TEST(EpiDqRanking, AFacilityWithADoseCellToValidateIsNotRanked) {
    // An empty text means the cell held a number, here a negative one; otherwise the text is what
    // was sent, and the value of 0 beside it is not a dose count.
    const struct {
        double value;
        const char* text;
        const char* row;
    } cases[] = {{-5000, "", "| \u2014 | CSI C | {{G}}100% | {{R}}5% | {{R}}To validate |"},
                 {0, "nan", "| \u2014 | CSI C | {{G}}100% | {{R}}To validate | {{R}}To validate |"}};
    for (const auto& c : cases) {
        Hand hand("2026Q1");
        for (const char* m : {"202601", "202602", "202603"}) hand.dose("CSI A", m, "BCG", 10).dose("CSI C", m, "BCG", 10);
        hand.dose("CSI B", "202601", "BCG", 10);
        // The cell is only listed here; the monthly doses of 10 stay as they are. CSI C would
        // otherwise tie with CSI A at 52.5, so the listing alone takes it out of the ranking.
        hand.model.doses_below_zero.push_back({"CSI C", "BCG", "202601", c.value, c.text});
        const auto lines = dq::section(context(hand.model), empty_cache(), "### 11.7 Data quality ranking by health facility");
        ASSERT_GE(lines.size(), 13u) << c.text;
        EXPECT_EQ(lines[5], "| 1 | CSI A | {{G}}100% | {{R}}5% | {{Y}}52.5 |");
        EXPECT_EQ(lines[6], "| 2 | CSI B | {{R}}33% | {{R}}5% | {{R}}19.2 |");
        // The row comes after all ranked ones and shows a dash for its rank. CSI B keeps rank 2,
        // so leaving a facility out opens no gap in the numbers.
        EXPECT_EQ(lines[7], c.row);
        EXPECT_EQ(lines[11], "Not ranked: CSI C. A dose cell below zero or of no number makes the shares read from "
                             "the doses \"To validate\"; the other facilities are ranked among themselves.");
    }
}

TEST(EpiDqRanking, NoUnitCouldBeRanked) {
    Hand empty("2026Q1");
    for (const auto& [lang, text] :
         {std::pair{"en", "No unit could be ranked."}, {"fr", "Aucune unit\u00e9 n'a pu \u00eatre class\u00e9e."}}) {
        ReportLanguage language(lang);
        // With no rows the section is only the heading and one sentence, without a table or the
        // explanation of its columns.
        EXPECT_EQ(dq::section(context(empty.model, lang), empty_cache(), "### H"), (Texts{"### H", "", text, ""}));
    }
}

// ---------------------------------------------------------------- problems of one facility

namespace {

// Looks at "CSI A" only, so the tests name their facility that way. Without a history no outlier
// can be reported, which leaves the other kinds of problem to be checked on their own.
std::vector<dq::Problem> problems_of(const Hand& hand, const epi_data::MonthDoses& past = {}) {
    return dq::monthly_problems(hand.model, "CSI A", dq::past_of(past));
}

}  // namespace

// The reporting set decides whether a month was reported, not the presence of a value. January
// holds a Penta 3 of 99 written past dose(), and it still gives one "No report" and nothing else.
TEST(EpiDqProblems, NoReportIsTheMonthsOnlyProblem) {
    Hand hand("2026Q1");
    hand.dose("CSI A", "202602", "Penta1", 10).dose("CSI A", "202602", "Penta3", 30);
    // A January value without the facility in January's reporting set.
    epi_data::entry(epi_data::entry(hand.model.facility_months, "CSI A"), "202601").set("Penta3", 99);
    const auto problems = problems_of(hand);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0], (dq::Problem{"202601", "No report", "No EPI value received for the month",
                                        "Send the report, or confirm the facility did not vaccinate"}));
    EXPECT_EQ(problems[1].month, "202602");
    EXPECT_EQ(problems[1].problem, "Negative dropout (SDOR)");
    EXPECT_EQ(problems[2].problem, "No report");
    // A facility the model never met: one "No report" a month, nothing else.
    const auto none = dq::monthly_problems(hand.model, "CSI Nowhere", {});
    ASSERT_EQ(none.size(), 3u);
    for (const auto& p : none) EXPECT_EQ(p.problem, "No report");
    Hand no_months("2026Q1");
    no_months.model.months.clear();
    EXPECT_TRUE(problems_of(no_months).empty());
}

// The same rule as the ranking's dropout check: equal figures are fine, one dose more is a
// problem, and a first dose that is zero or missing gives nothing to compare.
TEST(EpiDqProblems, NegativeDropouts) {
    struct Case {
        std::optional<double> penta1;
        double penta3;
        bool problem;
    };
    const Case cases[] = {{120, 120, false}, {120, 121, true}, {0, 5, false}, {std::nullopt, 5, false}};
    for (const auto& c : cases) {
        Hand hand("202601");
        hand.dose("CSI A", "202601", "Penta3", c.penta3);
        if (c.penta1) hand.dose("CSI A", "202601", "Penta1", *c.penta1);
        const auto problems = problems_of(hand);
        ASSERT_EQ(problems.size(), c.problem ? 1u : 0u) << c.penta3;
    }
    Hand hand("202601");
    // Two pairs are broken in one month, Penta 1 to Penta 3 and BCG to MR 1, and they are reported
    // in that order. The values above 1,000 bring in the thousands separator, a comma in English
    // and a narrow no-break space in French.
    hand.dose("CSI A", "202601", "Penta1", 120).dose("CSI A", "202601", "Penta3", 130);
    hand.dose("CSI A", "202601", "BCG", 1000).dose("CSI A", "202601", "MR1", 1200);
    for (const auto& [lang, first, second] :
         {std::tuple{"en", dq::Problem{"202601", "Negative dropout (SDOR)", "Penta 3 130 > Penta 1 120",
                                       "Check Penta 3 against Penta 1 in the register"},
                     dq::Problem{"202601", "Negative dropout (GDOR)", "MR 1 1,200 > BCG 1,000",
                                 "Check MR 1 against BCG in the register"}},
          {"fr", dq::Problem{"202601", "Abandon n\u00e9gatif (SDOR)", "Penta 3 130 > Penta 1 120",
                             "V\u00e9rifier Penta 3 et Penta 1 dans le registre"},
           dq::Problem{"202601", "Abandon n\u00e9gatif (GDOR)", "MR 1 1\u202f200 > BCG 1\u202f000",
                       "V\u00e9rifier MR 1 et BCG dans le registre"}}}) {
        ReportLanguage language(lang);
        const auto problems = problems_of(hand);
        ASSERT_EQ(problems.size(), 2u) << lang;
        EXPECT_EQ(problems[0], first);
        EXPECT_EQ(problems[1], second);
    }
}

TEST(EpiDqProblems, SameContactGaps) {
    // An antigen left out is never entered, while a 0 passed in is recorded as 0.
    const auto gap = [](double penta1, std::optional<double> pcv1, std::optional<double> opv1 = std::nullopt,
                        std::optional<double> rota1 = std::nullopt) {
        Hand hand("202601");
        hand.dose("CSI A", "202601", "Penta1", penta1);
        if (pcv1) hand.dose("CSI A", "202601", "PCV1", *pcv1);
        if (opv1) hand.dose("CSI A", "202601", "OPV1", *opv1);
        if (rota1) hand.dose("CSI A", "202601", "Rota1", *rota1);
        return problems_of(hand);
    };
    EXPECT_TRUE(gap(100, 90).empty());  // exactly 10.0
    EXPECT_TRUE(gap(100, 0).empty());   // the zero left out, one alone
    const auto eleven = gap(100, 89);
    ASSERT_EQ(eleven.size(), 1u);
    EXPECT_EQ(eleven[0], (dq::Problem{"202601", "Same-contact gap (6-week)", "Penta 1 100, PCV 1 89 (11%)",
                                      "Confirm whether PCV 1 was out of stock or not recorded"}));
    // The gap is taken from the larger figure: (120 - 95) / 120 is 20.8%, printed as 21%.
    const auto spec = gap(120, 95);
    ASSERT_EQ(spec.size(), 1u);
    EXPECT_EQ(spec[0].figures, "Penta 1 120, PCV 1 95 (21%)");
    // Two antigens share the highest figure and two the lowest. Only one of each is named, Penta 1
    // rather than PCV 1 and OPV 1 rather than Rota 1, so a contact gives one problem however many
    // antigens fall short.
    const auto ties = gap(100, 100, 80, 80);
    ASSERT_EQ(ties.size(), 1u);
    EXPECT_EQ(ties[0].figures, "Penta 1 100, OPV 1 80 (20%)");
    EXPECT_EQ(ties[0].correction, "Confirm whether OPV 1 was out of stock or not recorded");
    ReportLanguage french("fr");
    const auto fr = gap(100, 89);
    ASSERT_EQ(fr.size(), 1u);
    EXPECT_EQ(fr[0], (dq::Problem{"202601", "\u00c9cart au m\u00eame contact (de 6 semaines)",
                                  "Penta 1 100, PCV 1 89 (11\u202f%)",
                                  "Confirmer si PCV 1 \u00e9tait en rupture ou non enregistr\u00e9"}));
}

// An antigen counts as blank in a month when the facility filled it in another month of the
// period. A recorded 0 counts as filled, both for HepB 0 in January and for OPV 1 in February,
// which is why the correction asks for a 0.
TEST(EpiDqProblems, AntigensLeftBlank) {
    Hand hand("202601-202602");
    hand.dose("CSI A", "202601", "BCG", 5).dose("CSI A", "202601", "OPV0", 5).dose("CSI A", "202601", "HepB0", 0);
    hand.dose("CSI A", "202602", "OPV1", 0);
    const auto problems = problems_of(hand);
    ASSERT_EQ(problems.size(), 2u);
    // January misses OPV 1, filled (with 0) in February only.
    EXPECT_EQ(problems[0], (dq::Problem{"202601", "Antigen left blank", "OPV 1",
                                        "Enter the doses, or 0 if none were given"}));
    EXPECT_EQ(problems[1].month, "202602");
    // All blanks of a month share one problem, and they are listed in a fixed order, not the one
    // in which the doses were entered above.
    EXPECT_EQ(problems[1].figures, "BCG, HepB 0, OPV 0");
    ReportLanguage french("fr");
    EXPECT_EQ(problems_of(hand)[0], (dq::Problem{"202601", "Antig\u00e8ne non renseign\u00e9", "OPV 1",
                                                 "Saisir les doses, ou 0 si aucune n'a \u00e9t\u00e9 administr\u00e9e"}));
}

TEST(EpiDqProblems, Outliers) {
    Hand hand("202601");
    hand.dose("CSI A", "202601", "BCG", 1500).dose("CSI A", "202601", "OPV0", 0).dose("CSI A", "202601", "Penta1", 90);
    epi_data::MonthDoses past = flat_history("BCG", 6, 10, "202601");
    const auto months = dq::previous_months("202601", 6);
    for (std::size_t i = 0; i < months.size(); ++i) {
        // Three twelves and three thirteens put the median at 12.5, which shows the decimal sign
        // of each language.
        epi_data::entry(past, months[i]).set("OPV0", i < 3 ? 12 : 13);
        if (i < 5) epi_data::entry(past, months[i]).set("Penta1", 10);  // five values: never tested
    }
    // OPV 0's zero takes no part in the birth contact; it is an outlier.
    const auto problems = problems_of(hand, past);
    // Both outliers of the month go into one problem, each with its usual value, the median of its
    // history. Penta 1's 90 stays out, having only five earlier values.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], (dq::Problem{"202601", "Outlier", "BCG 1,500 (usual 10); OPV 0 0 (usual 12.5)",
                                        "Check against the register; correct in DHIS2 if it is an entry error"}));
    ReportLanguage french("fr");
    EXPECT_EQ(problems_of(hand, past)[0],
              (dq::Problem{"202601", "Valeur aberrante", "BCG 1\u202f500 (habituel 10); OPV 0 0 (habituel 12,5)",
                           "V\u00e9rifier dans le registre ; corriger dans DHIS2 s'il s'agit d'une erreur"}));
}

// A dose cell below zero or of no number is its month's one problem of
// that antigen: no dropout, contact gap, blank or outlier is read from it.
TEST(EpiDqProblems, ADoseCellToValidateIsNamedAndNothingIsReadFromIt) {
    const struct {
        const char* what;
        std::optional<double> penta1;  // the month's sum of the line
        double value;
        const char* text;
        const char* figures;
    } cases[] = {{"below zero", -4997, -5000, "", "Penta 1 -5,000"},
                 {"no number", std::nullopt, 0, "nan", "Penta 1 sent as \"nan\""}};
    for (const auto& c : cases) {
        Hand hand("202601-202602");
        // The other antigens of the 6-week contact all stand at 9, so they cannot cause a gap
        // among themselves.
        hand.dose("CSI A", "202601", "Penta3", 8).dose("CSI A", "202601", "OPV1", 9).dose("CSI A", "202601", "PCV1", 9);
        hand.dose("CSI A", "202601", "Rota1", 9).dose("CSI A", "202602", "Penta1", 9);
        hand.dose("CSI A", "202602", "Penta3", 9).dose("CSI A", "202602", "OPV1", 9).dose("CSI A", "202602", "PCV1", 9);
        hand.dose("CSI A", "202602", "Rota1", 9);
        // At -4997, Penta 1 would lie below the 8 of Penta 3 and far from its contact. Left unset,
        // it would be a blank, as February has it. Neither may be reported beside the cell itself.
        if (c.penta1) hand.dose("CSI A", "202601", "Penta1", *c.penta1);
        hand.model.doses_below_zero.push_back({"CSI A", "Penta1", "202601", c.value, c.text});
        const auto problems = problems_of(hand);
        ASSERT_EQ(problems.size(), 1u) << c.what;
        // The figure shown is the cell's own value, -5,000, and not the month's sum of -4,997,
        // because the cell is what has to be found and corrected.
        EXPECT_EQ(problems[0], (dq::Problem{"202601", "Dose below zero or of no number", c.figures,
                                            "To validate: correct the cell in the monthly report; no other problem "
                                            "is read from it"}))
            << c.what;
    }
}

// ---------------------------------------------------------------- the problem table

TEST(EpiDqProblemTable, RegionCountsByDistrictAndMonthInAnyCase) {
    // The region's table counts problems instead of listing them. Rows go by falling total, a
    // district without problems is left out, and the facilities without a district share one dash
    // row.
    Hand hand("2026Q1", "REGION");
    // Hollin: CSI H1 reports February only (no report in January and March).
    hand.dose("CSI H1", "202602", "BCG", 5).in("CSI H1", "Hollin");
    // Aster: CSI A1 two problems in February (a dropout and a gap), CSI A2
    // reports every month cleanly: the same total as Hollin, counted later.
    for (const char* m : {"202601", "202602", "202603"}) hand.dose("CSI A2", m, "BCG", 5).in("CSI A2", "Aster");
    // January and March are level, so only February counts for CSI A1: Penta 3 at 12 over Penta 1
    // at 10, and PCV 1 at 5, a gap of 50%.
    for (const char* m : {"202601", "202603"})
        hand.dose("CSI A1", m, "Penta1", 10).dose("CSI A1", m, "Penta3", 10).dose("CSI A1", m, "PCV1", 10);
    hand.dose("CSI A1", "202602", "Penta1", 10).dose("CSI A1", "202602", "Penta3", 12);
    hand.dose("CSI A1", "202602", "PCV1", 5).in("CSI A1", "Aster");
    // Two facilities without a district: three months without report.
    hand.dose("CSI N1", "202601", "BCG", 5);
    // CSI N1 misses February and March, and CSI N2 misses January. Together they put 1 in each
    // month of the dash row.
    for (const char* m : {"202602", "202603"}) hand.dose("CSI N2", m, "BCG", 5).in("CSI N2", "");
    hand.dose("CSI N3", "202601", "BCG", 5).dose("CSI N3", "202602", "BCG", 5).dose("CSI N3", "202603", "BCG", 5);
    hand.in("CSI N3", "Zeller");
    for (const char* scope : {"REGION", "region", "Region"}) {
        auto ctx = context(hand.model);
        // Only the context's scope changes its spelling; the model keeps "REGION".
        ctx.scope = scope;
        const dq::ProblemTable table = dq::problem_table(ctx, empty_cache());
        EXPECT_EQ(table.header, (Texts{"District", "January 2026", "February 2026", "March 2026", "Total"}));
        // The dash row (3), then Aster and Hollin, both 2, in the order first
        // counted (CSI A1 comes before CSI H1); Zeller had none.
        ASSERT_EQ(table.rows.size(), 3u);
        EXPECT_EQ(table.rows[0], (Texts{EM, "1", "1", "1", "3"}));
        EXPECT_EQ(table.rows[1], (Texts{"Aster", "0", "2", "0", "2"}));
        EXPECT_EQ(table.rows[2], (Texts{"Hollin", "1", "0", "1", "2"}));
        EXPECT_EQ(table.caption, "Data quality problems by district and month, Quarter 1 2026");
        const auto lines = dq::problems_section(ctx, empty_cache(), "### 6.4 Data quality problems by district and month");
        // Four opening lines, then seven for the table (caption, header, rule, three rows, blank),
        // then the note and its blank line.
        ASSERT_EQ(lines.size(), 4u + 7u + 2u);
        EXPECT_EQ(lines[4], "*Table: Data quality problems by district and month, Quarter 1 2026*");
        EXPECT_EQ(lines[10], "");
        EXPECT_EQ(lines[11], "Each count is one problem at one facility in one month. The facility, the figures and "
                             "the correction are listed in the district's own report.");
        EXPECT_EQ(lines[12], "");
    }
    ReportLanguage french("fr");
    const dq::ProblemTable fr = dq::problem_table(context(hand.model, "fr"), empty_cache());
    EXPECT_EQ(fr.header, (Texts{"District", "janvier 2026", "f\u00e9vrier 2026", "mars 2026", "Total"}));
    EXPECT_EQ(fr.caption, "Probl\u00e8mes de qualit\u00e9 des donn\u00e9es par district et par mois, Trimestre 1 2026");
}

// A district's count in the region's table is the number of rows its own
// report lists: a facility's doses given above its doses used is a problem
// of the whole period, counted in a column of its own, not left out.
TEST(EpiDqProblemTable, RegionCountsEveryRowOfEachDistrictsList) {
    // Builds the same two facilities under either scope, so that the district's list and the
    // region's count can be compared on equal data.
    const auto build = [](const std::string& scope) {
        Hand hand("2026Q1", scope);
        // CSI A1 reports every month cleanly, but gave 30 Penta doses out of
        // 20 used; CSI B1 sends no report in March.
        for (const char* m : {"202601", "202602", "202603"})
            hand.dose("CSI A1", m, "BCG", 5).dose("CSI A1", m, "Penta1", 10).in("CSI A1", "Aster");
        for (const char* m : {"202601", "202602"}) hand.dose("CSI B1", m, "BCG", 5).in("CSI B1", "Aster");
        auto& card = epi_data::entry(epi_data::entry(hand.model.facility_stock, std::string("CSI A1")),
                                     std::string("Penta"));
        // The stock card says 20 Penta doses were used, while Penta 1 adds up to 3 x 10 = 30
        // given. The comparison is over the whole period, so no single month can carry the
        // problem.
        epi_data::_stock_add(card, "used", 20, "202601");
        return hand;
    };
    Hand district = build("Aster");
    const dq::ProblemTable list = dq::problem_table(context(district.model), empty_cache());
    Texts listed;
    for (const auto& r : list.rows) listed.push_back(r[0] + " / " + r[1] + " / " + r[2]);
    ASSERT_EQ(listed, (Texts{"CSI A1 / Quarter 1 2026 / Doses given above doses used",
                             "CSI B1 / March 2026 / No report"}));

    Hand region = build("REGION");
    const auto ctx = context(region.model);
    const dq::ProblemTable table = dq::problem_table(ctx, empty_cache());
    // The extra column appears only when there is such a problem; the region table of the test
    // before has none.
    EXPECT_EQ(table.header,
              (Texts{"District", "January 2026", "February 2026", "March 2026", "Over the period", "Total"}));
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0], (Texts{"Aster", "0", "0", "1", "1", "2"}));
    // Ties the two reports together: the total has to equal the number of rows in the district's
    // own list, here 2. A new kind of problem must therefore be both listed and counted.
    EXPECT_EQ(table.rows[0].back(), std::to_string(list.rows.size()));
    const auto lines = dq::problems_section(ctx, empty_cache(), "### 6.4 Data quality problems by district and month");
    EXPECT_EQ(lines.at(9), "Each count is one problem at one facility in one month. The facility, the figures and "
                            "the correction are listed in the district's own report. A problem of the whole period "
                            "rather than of one month (doses given above doses used) is counted under \"Over the "
                            "period\", so each district's total is the number of rows its own report lists.");
    ReportLanguage french("fr");
    const dq::ProblemTable fr = dq::problem_table(context(region.model, "fr"), empty_cache());
    EXPECT_EQ(fr.header.at(4), "Sur la p\u00e9riode");
}

// Rows go by facility name without regard to case, then by month, then by kind of problem. Two
// names that differ only in case remain two facilities, each with its own missing March.
TEST(EpiDqProblemTable, DistrictRowsByFoldedFacilityName) {
    Hand hand("2026Q1");
    hand.dose("csi beta", "202601", "BCG", 5).dose("csi beta", "202602", "BCG", 5);
    hand.dose("CSI Beta", "202601", "BCG", 5).dose("CSI Beta", "202602", "BCG", 5);
    // January breaks the dropout pair (11 over 10) and the contact (5 against 10). Its third
    // problem is HepB 0, blank there but filled with 0 in the two later months, which in turn lack
    // the January antigens.
    hand.dose("CSI Alpha", "202601", "Penta1", 10).dose("CSI Alpha", "202601", "Penta3", 11);
    hand.dose("CSI Alpha", "202601", "PCV1", 5);
    for (const char* m : {"202602", "202603"}) hand.dose("CSI Alpha", m, "HepB0", 0);
    // A facility of another district. It would bring two missing reports into the list if the rows
    // were not limited to the scope.
    hand.dose("CSI Other", "202601", "BCG", 5).in("CSI Other", "Hollin");
    const auto ctx = context(hand.model);
    const dq::ProblemTable table = dq::problem_table(ctx, empty_cache());
    EXPECT_EQ(table.header, (Texts{"Health facility", "Month", "Problem", "Figures", "Correction"}));
    Texts firsts;
    for (const auto& r : table.rows) firsts.push_back(r[0] + " / " + r[1] + " / " + r[2]);
    EXPECT_EQ(firsts, (Texts{"CSI Alpha / January 2026 / Negative dropout (SDOR)",
                             "CSI Alpha / January 2026 / Same-contact gap (6-week)",
                             "CSI Alpha / January 2026 / Antigen left blank",
                             "CSI Alpha / February 2026 / Antigen left blank",
                             "CSI Alpha / March 2026 / Antigen left blank", "csi beta / March 2026 / No report",
                             "CSI Beta / March 2026 / No report"}));
    EXPECT_EQ(table.caption, "Data quality problems by facility and month, Quarter 1 2026");
    const auto lines = dq::problems_section(ctx, empty_cache(), "### 11.8 Data quality problems by facility and month");
    EXPECT_EQ(Texts(lines.begin(), lines.begin() + 6),
              (Texts{"[[PAGE:PORTRAIT]]", "", "### 11.8 Data quality problems by facility and month", "",
                     "Every problem the review found, at the facility and in the month it was entered, so the "
                     "facility can open the right register page. Facilities and months without a problem are not "
                     "listed.",
                     ""}));
    EXPECT_EQ(lines[6], "*Table: Data quality problems by facility and month, Quarter 1 2026*");
    EXPECT_EQ(lines.back(), "");
    // Six opening lines, three for the caption, header and rule, seven rows and a closing blank.
    // Unlike the region's section, there is no note after the table.
    EXPECT_EQ(lines.size(), 6u + 3u + 7u + 1u);
    ReportLanguage french("fr");
    const dq::ProblemTable fr = dq::problem_table(context(hand.model, "fr"), empty_cache());
    EXPECT_EQ(fr.header, (Texts{"Formation sanitaire", "Mois", "Probl\u00e8me", "Chiffres", "Correction"}));
    EXPECT_EQ(fr.rows[0][1], "janvier 2026");
    EXPECT_EQ(fr.rows[6][2], "Pas de rapport");
}

// Two ways to have no problem give the same six lines: a facility whose only month is fine, and a
// region whose model has no months to look at.
TEST(EpiDqProblemTable, NoProblemGivesSixLines) {
    Hand clean("202601");
    clean.dose("CSI A", "202601", "BCG", 5);
    Hand no_months("2026Q1", "REGION");
    no_months.model.months.clear();
    for (const auto& [lang, sentence] :
         {std::pair{"en", "No data quality problem was found in any facility or month."},
          {"fr", "Aucun probl\u00e8me de qualit\u00e9 des donn\u00e9es n'a \u00e9t\u00e9 trouv\u00e9, ni par formation "
                 "ni par mois."}}) {
        ReportLanguage language(lang);
        for (const Hand* hand : {&clean, &no_months}) {
            const auto ctx = context(hand->model, lang);
            EXPECT_EQ(dq::problems_section(ctx, empty_cache(), "### H"),
                      (Texts{"[[PAGE:PORTRAIT]]", "", "### H", "", sentence, ""}));
        }
        const dq::ProblemTable table = dq::problem_table(context(no_months.model, lang), empty_cache());
        // The month columns come from the model's months, so without any only the first and last
        // columns remain.
        EXPECT_EQ(table.header, (Texts{"District", "Total"}));
        EXPECT_TRUE(table.rows.empty());
    }
}
