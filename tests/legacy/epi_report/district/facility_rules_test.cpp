// The facility-by-facility rules of the district sections 1 to 4.1.3, as
// one table of cases over small models made by hand.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "legacy/epi_report/district/context_and_coverage.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace sections = corvane::legacy::epi_report::epi_sections;
using corvane::testing::epi::ReportLanguage;
using Value = std::optional<double>;

namespace {

// A quarter whose January and February hold reporting facilities of Dunor
// (March none; CSI Delta in February alone), reporting counts under names
// spelt otherwise, and activities.
epi_data::Model quarter() {
    epi_data::Model m("Dunor", "2026Q1", {"202601", "202602", "202603"});
    // Adds to one month the facilities that reported in it. Each also gets one Penta 1 dose and
    // the district Dunor, so it stands in the data as well as among the reporters. Calling it
    // again for the same name in another month leaves a single facility.
    const auto reported = [&m](const char* month, std::vector<const char*> names) {
        for (const char* name : names) {
            epi_data::entry(m.reporting_facilities, month).insert(m.intern(name));
            epi_data::entry(m.facilities, name).set("Penta1", 1);
            m.facility_district.set(name, "Dunor");
        }
    };
    // Each month holds three names, yet the two together hold four: Alpha, Beta, Gamma and Delta.
    // A count of 4 can therefore come only from joining the months, as the busiest month would
    // give 3.
    reported("202601", {"CSI Alpha", "CSI Beta", "CSI Gamma"});
    reported("202602", {"CSI Alpha", "CSI Beta", "CSI Delta"});
    // Two datasets: the second expects more, so it gives the count and basis.
    epi_data::UnitCounts alpha;
    // dsA expects 1 report in all and dsB 4 in each of three months, 12, so dsB is the one chosen
    // for CSI Alpha.
    epi_data::entry(alpha, "dsA").set("202601", {{"expected", 1}, {"on_time_actual", 1}});
    auto& b = epi_data::entry(alpha, "dsB");
    for (const char* month : {"202601", "202602", "202603"}) b.set(month, {{"expected", 4}, {"on_time_actual", 4}});
    // Stored under another letter case than the facility's own name, so the lookup succeeds only
    // if it ignores case.
    m.facility_reporting_counts.set("csi ALPHA", alpha);
    // Equal expected sums: the first dataset wins.
    epi_data::UnitCounts beta;
    // The two datasets expect 2 each but count 1 and 0 on time, so the on-time figure shows which
    // of them was taken.
    epi_data::entry(beta, "dsA").set("202601", {{"expected", 2}, {"on_time_actual", 1}});
    epi_data::entry(beta, "dsB").set("202601", {{"expected", 2}, {"on_time_actual", 0}});
    m.facility_reporting_counts.set("CSI Beta", beta);
    // An entry that exists but holds nothing. CSI Omega, which is nowhere in the model, is the
    // case of no entry at all, and the lookups have to tell the two apart.
    m.facility_reporting_counts.set("CSI Gamma", {});
    epi_data::entry(m.facility_activities, "CSI Alpha").set("sessions_fixed", {{"planned", 10}, {"done", 8}});
    // Has an activity entry without a session record in it, next to CSI Alpha's filled one.
    m.facility_activities.set("CSI Beta", {});
    return m;
}

// One row of the rule table. The check runs later, in the loop at the end of the test, and not
// when the table is built.
struct Case {
    const char* name;
    // Returns void because the ASSERT macros leave the enclosing function with a plain return. A
    // failed one ends its own case and the loop goes on with the next.
    std::function<void()> check;
};

}  // namespace

TEST(EpiSectionRules, EveryRuleAsItsCases) {
    const epi_data::Model m = quarter();
    // One month and no facility, for the cases where nothing was reported.
    const epi_data::Model empty("Dunor", "202601", {"202601"});
    // The checks capture both models by reference, so the table has to be run while they are in
    // scope. Cases that change a model work on a copy.
    const Case cases[] = {
        // Section 1.
        // Every facility that reported in the period, not the busiest month's.
        {"the period's reporters count", [&] { EXPECT_EQ(sections::facilities_reporting(m), 4); }},
        {"no month gives 0", [&] { EXPECT_EQ(sections::facilities_reporting(empty), 0); }},
        // Section 4.1.1: reported months, exact names.
        {"reported", [&] { EXPECT_EQ(sections::reported_in(m, "CSI Alpha", "202601"), 1); }},
        {"not that month", [&] { EXPECT_EQ(sections::reported_in(m, "CSI Gamma", "202602"), 0); }},
        {"a month without entry", [&] { EXPECT_EQ(sections::reported_in(m, "CSI Alpha", "202603"), 0); }},
        {"letter case counts", [&] { EXPECT_EQ(sections::reported_in(m, "csi alpha", "202601"), 0); }},
        {"months one each",
         [&] {
             // Beta reported in January and February. March, in which nobody reported, adds no
             // item, so the list has two and not three.
             EXPECT_EQ(sections::reported_months(m, "CSI Beta"), (std::vector<int>{1, 1}));
         }},
        {"received below months", [&] { EXPECT_EQ(sections::_received(m, "CSI Alpha"), 2); }},
        {"received none", [&] { EXPECT_EQ(sections::_received(m, "CSI Omega"), 0); }},
        // No DHIS2 figure of Dunor: one report expected each month.
        {"expected is the months", [&] { EXPECT_EQ(sections::_expected(m, "CSI Gamma"), 3); }},
        {"expected of one without counts", [&] { EXPECT_EQ(sections::_expected(m, "CSI Omega"), 3); }},
        // Reporting counts matched case-folded.
        {"held ignores case",
         [&] { EXPECT_EQ(sections::_held(m, "CSI Alpha"), m.facility_reporting_counts.find("csi ALPHA")); }},
        {"held empty as found",
         [&] {
             const auto* held = sections::_held(m, "CSI Gamma");
             // Has to hold before the pointer is followed. Together the two checks mean that an
             // empty entry comes back as itself and not as null.
             ASSERT_NE(held, nullptr);
             EXPECT_TRUE(held->empty());
         }},
        {"held none", [&] { EXPECT_EQ(sections::_held(m, "CSI Omega"), nullptr); }},
        // 12 on time, 2 months reported: capped at 2; the basis stays 12.
        {"on time capped", [&] { EXPECT_EQ(sections::_on_time(m, "CSI Alpha"), Value(2)); }},
        {"basis not capped", [&] { EXPECT_EQ(sections::_basis(m, "CSI Alpha"), Value(12)); }},
        {"tie: first dataset", [&] { EXPECT_EQ(sections::_on_time(m, "CSI Beta"), Value(1)); }},
        {"tie: first basis", [&] { EXPECT_EQ(sections::_basis(m, "CSI Beta"), Value(2)); }},
        {"empty counts: no on time", [&] { EXPECT_EQ(sections::_on_time(m, "CSI Gamma"), std::nullopt); }},
        {"no counts: no basis", [&] { EXPECT_EQ(sections::_basis(m, "CSI Omega"), std::nullopt); }},
        // Section 4.1.2.
        {"a session record",
         [&] {
             const auto fixed = sections::activity_of(m, "CSI Alpha", "sessions_fixed");
             // The record is kept in a local, so the pointers that find gives stay good while they
             // are read.
             ASSERT_NE(fixed.find("planned"), nullptr);
             EXPECT_EQ(*fixed.find("done"), 8);
         }},
        {"a key it lacks", [&] { EXPECT_TRUE(sections::activity_of(m, "CSI Alpha", "sessions_outreach").empty()); }},
        {"an empty entry", [&] { EXPECT_TRUE(sections::activity_of(m, "CSI Beta", "sessions_fixed").empty()); }},
        {"no entry", [&] { EXPECT_TRUE(sections::activity_of(m, "CSI Omega", "sessions_fixed").empty()); }},
        // Section 3.
        {"nothing reported",
         [&] {
             // A copy, because `empty` is shared with the other cases.
             epi_data::Model sessions_only = empty;
             // Sessions do not belong to the communication activities, and the talks entry below
             // is empty. Neither counts as something reported.
             sessions_only.activities.set("sessions_fixed", {{"planned", 4}});
             sessions_only.activities.set("talks_fixed", {});
             EXPECT_FALSE(sections::communication_reported(sessions_only, sections::wanted_activities()));
         }},
        {"one entry is enough",
         [&] {
             epi_data::Model one = empty;
             // A figure of 0 is still a report: the entry counts because it holds a figure,
             // whatever its value.
             one.activities.set("advocacy_meetings", {{"reached", 0}});
             const auto entries = sections::activity_entries(one, sections::wanted_activities());
             // One slot for each wanted activity in their own order, null where the model has
             // none. Advocacy meetings come last, at index 6.
             ASSERT_EQ(entries.size(), 7u);
             EXPECT_EQ(entries[0], nullptr);
             EXPECT_NE(entries[6], nullptr);
             EXPECT_TRUE(sections::communication_reported(one, sections::wanted_activities()));
         }},
        {"shortfalls lowest first, stable",
         [&] {
             // A and C tie at 45.5 and keep the order they were given in, while B moves behind C.
             EXPECT_EQ(sections::shortfall_names({{"A", 45.5}, {"B", 80.0}, {"C", 45.5}}),
                       "A (45.5%), C (45.5%), B (80.0%)");
         }},
        {"shortfalls in French",
         [&] {
             // 89.96 is printed with one decimal as 90,0. The French form takes a decimal comma
             // and a narrow no-break space before the percent sign.
             ReportLanguage fr("fr");
             EXPECT_EQ(sections::shortfall_names({{"A", 89.96}}), "A (90,0\u202f%)");
         }},
        // Section 4.1.3.
        {"dropout: one absent", [&] { EXPECT_EQ(sections::area_dropout(std::nullopt, 5), std::nullopt); }},
        {"dropout: one zero", [&] { EXPECT_EQ(sections::area_dropout(0, 5), std::nullopt); }},
        {"dropout: 200, 150", [&] { EXPECT_EQ(sections::area_dropout(200, 150), Value(25.0)); }},
        {"dropout: 100, 110", [&] { EXPECT_EQ(sections::area_dropout(100, 110), Value(-10.0)); }},
        {"dropout: 50, 0", [&] { EXPECT_EQ(sections::area_dropout(50, 0), Value(100.0)); }},
        {"dropout: three absent", [&] { EXPECT_EQ(sections::area_dropout(50, std::nullopt), std::nullopt); }},
        {"SDOR limit", [&] { EXPECT_EQ(sections::sdor_limit(), 7.0); }},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure message, which would otherwise point only at the
        // table's source line.
        SCOPED_TRACE(c.name);
        c.check();
    }
}
