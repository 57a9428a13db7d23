// The reference grids of Dunor built from the shared Dunor home's model and
// the shipped microplan: their total rows are the model's own sums, and the
// malaria grid shows the district's RTS,S doses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace ref = corvane::legacy::epi_report::epi_reference_tables;
namespace fmt = corvane::legacy::epi_report::formatting;
namespace targets = corvane::legacy::epi_report::targets;
namespace ctxns = corvane::legacy::epi_report::report_context;
using Value = fmt::Value;
using Names = std::vector<std::string>;

// Builds one district model with its microplan targets, feeds both to the reference grids through
// small look-ups, and compares each grid's last row with figures read straight from the model.
// English is set first because the cells are compared as printed text.
TEST(EpiDunorGrids, TotalsAreTheModelsSums) {
    corvane::legacy::epi_report::i18n::set_lang("en");
    const auto cache = corvane::testing::epi::dunor_cache();
    const epi_data::Model model = epi_data::build(cache, "Dunor", "2026Q1");
    const targets::Targets t = targets::load(targets::MICROPLAN, "Dunor", "2026");
    const auto ctx = corvane::testing::epi::context_of(model, &t);
    const Names areas = model.area_names();
    const Names facilities = model.facility_names();
    // Empty lists would leave the sums below unset and give the grids no rows to add up.
    ASSERT_FALSE(areas.empty());
    ASSERT_FALSE(facilities.empty());
    const auto doses = [&](const std::string& a, const std::string& antigen) { return model.area(a, antigen); };

    // Coverage: the total row divides the sum of the areas' doses (the
    // district's total) by the sum of their denominators.
    const auto coverage = ref::district_coverage_grid(
        areas, doses, [&](const std::string& a, const std::string& f) { return ctx.area_target(a, f); }, "DUNOR");
    // Both sums start without a value and are built up area by area, so the assertion on the
    // infants below also proves that at least one area had a denominator.
    Value penta1, infants;
    for (const auto& a : areas) {
        penta1 = ref::_acc(penta1, model.area(a, "Penta1"));
        infants = ref::_acc(infants, ctx.area_target(a, "surviving_infants"));
    }
    EXPECT_EQ(penta1, model.total("Penta1"));
    ASSERT_TRUE(infants);
    EXPECT_EQ(coverage.rows.back().front(), "DUNOR");
    // The rate is that of the sums, not the mean of the areas' rates: 90 doses for 100 infants and
    // 10 for 50 give 100 / 150, about 66.7%, where the mean of 90% and 20% would be 55%.
    EXPECT_EQ(coverage.rows.back()[3], ref::_graded(fmt::coverage(model.total("Penta1"), infants), 90));

    // Malaria: Dunor gives RTS,S doses; the total row holds the district's.
    const auto malaria = ref::district_malaria_grid(
        areas, doses,
        [&](const std::string& a) -> Value {
            const Value target = ctx.area_target(a, "surviving_infants");
            // Scales the context's target up to twelve months: with a month count of 3, 250
            // becomes 250 * 12 / 3 = 1000. A missing target stays missing instead of becoming
            // zero.
            return target ? Value(*target * 12.0 / ctx.month_count()) : std::nullopt;
        },
        "DUNOR HD");
    // Checked before the value is dereferenced on the next line; requiring more than zero keeps
    // the cell comparisons from passing on a district without doses.
    ASSERT_TRUE(model.total("RTSS1"));
    EXPECT_GT(*model.total("RTSS1"), 0);
    EXPECT_EQ(malaria.rows.back()[2], fmt::num(model.total("RTSS1")));
    EXPECT_EQ(malaria.rows.back()[5], fmt::num(model.total("RTSS4")));
    EXPECT_NE(malaria.rows.back()[6], std::string(fmt::DASH));

    // Trend: every month's total is the district's month total.
    Names labels(ctx.months().begin(), ctx.months().end());
    const auto trend = ref::trend_grid(facilities, ctx.months(), labels,
                                       [&](const std::string& f, const std::string& m) -> Value {
                                           // A facility without months, a month without antigens
                                           // and an antigen without a figure each end in no value,
                                           // so the grid can tell a missing figure from a reported
                                           // zero.
                                           const auto* months = model.facility_months.find(f);
                                           const auto* antigens = months ? months->find(m) : nullptr;
                                           const double* d = antigens ? antigens->find("Penta1") : nullptr;
                                           return d ? Value(*d) : std::nullopt;
                                       });
    // The first cell of a row is its label, so month 0 stands in column 1.
    for (std::size_t m = 0; m < ctx.months().size(); ++m)
        EXPECT_EQ(trend.rows.back()[m + 1], fmt::num(model.month(ctx.months()[m], "Penta1"))) << ctx.months()[m];

    // Sessions: the facilities' sums are the district's.
    const auto activity = [&](const std::string& f, const std::string& key) {
        corvane::base::OrderedMap<double> out;
        if (const auto* acts = model.facility_activities.find(f))
            if (const auto* states = acts->find(key)) out = *states;
        return out;
    };
    const auto sessions = ref::sessions_grid(facilities, activity);
    const auto* fixed = model.activities.find("sessions_fixed");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(sessions.rows.back()[1], fmt::num(*fixed->find("planned")));
    EXPECT_EQ(sessions.rows.back()[2], fmt::num(*fixed->find("done")));
}
