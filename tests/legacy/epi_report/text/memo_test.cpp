// The build's memo of models and denominators: each made once, each equal
// to what the model build and the loader give for the same arguments.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace ctxns = corvane::legacy::epi_report::report_context;
namespace targets = corvane::legacy::epi_report::targets;
using namespace corvane::testing::epi::report;

namespace {

class EpiReportMemo : public EpiReportDeployment {};

// Fields are compared one by one so that a failure names the one that differs. A field added to
// Model is not checked until it gets a line here.
void expect_same_model(const epi_data::Model& held, const epi_data::Model& built) {
    EXPECT_EQ(held.scope, built.scope);
    EXPECT_EQ(held.period, built.period);
    EXPECT_EQ(held.months, built.months);
    EXPECT_EQ(held.indicators, built.indicators);
    EXPECT_EQ(held.facilities, built.facilities);
    EXPECT_EQ(held.facility_district, built.facility_district);
    EXPECT_EQ(held.facility_months, built.facility_months);
    EXPECT_EQ(held.reporting_facilities, built.reporting_facilities);
    EXPECT_EQ(held.facility_reporting_counts, built.facility_reporting_counts);
    EXPECT_EQ(held.months_absent, built.months_absent);
}

}  // namespace

// The model count ends at 4: "Dunor" for 202601, "REGION" for 2025Q3, "dunor" for 202601 and
// "Dunor" for 202602. Scope names are keyed as spelled, with no folding of case.
TEST_F(EpiReportMemo, EachModelIsBuiltOnceAndEqualsAFreshBuild) {
    const auto cache = import_all();
    ctxns::Memo memo(cache);
    EXPECT_EQ(memo.models_built(), 0);
    const epi_data::Model& january = memo.model("Dunor", "202601");
    EXPECT_EQ(memo.models_built(), 1);
    // Addresses are compared because an equal but rebuilt model would pass a comparison by value.
    EXPECT_EQ(&memo.model("Dunor", "202601"), &january);
    EXPECT_EQ(memo.models_built(), 1);
    // Another scope, another period, another spelling: each its own model.
    const epi_data::Model& region = memo.model("REGION", "2025Q3");
    memo.model("dunor", "202601");
    memo.model("Dunor", "202602");
    EXPECT_EQ(memo.models_built(), 4);
    expect_same_model(january, epi_data::build(cache, "Dunor", "202601"));
    expect_same_model(region, epi_data::build(cache, "REGION", "2025Q3"));
    // The first reference must still hold after three more builds, so the memo's storage may not
    // move its entries when it grows.
    EXPECT_EQ(&memo.model("Dunor", "202601"), &january);
}

TEST_F(EpiReportMemo, DenominatorsAreLoadedOnceAndEqualAFreshLoad) {
    usual_workbook();
    const auto cache = import_all();
    ctxns::Memo memo(cache);
    const targets::Targets& dunor = memo.targets(targets::MICROPLAN, "Dunor", "2026");
    EXPECT_EQ(&memo.targets(targets::MICROPLAN, "Dunor", "2026"), &dunor);
    EXPECT_EQ(memo.targets_loaded(), 1);
    EXPECT_EQ(dunor, targets::load(targets::MICROPLAN, "Dunor", "2026"));
    const targets::Targets& earlier = memo.targets(targets::MICROPLAN, "Dunor", "2025");
    EXPECT_EQ(memo.targets_loaded(), 2);
    EXPECT_EQ(earlier, targets::load(targets::MICROPLAN, "Dunor", "2025"));
    EXPECT_EQ(memo.targets(targets::CIS, "Dunor", "2025"), targets::load(targets::CIS, "Dunor", "2025"));
    // Three loads: the microplan for 2026, the microplan for 2025 and CIS for 2025. Source and
    // year are both part of the key.
    EXPECT_EQ(memo.targets_loaded(), 3);
}

// A scope without denominators and a ninth quarter both throw, and the counters stay at 0, so a
// failure is neither counted nor kept as a half-made entry.
TEST_F(EpiReportMemo, AFailedLoadStoresNothing) {
    usual_workbook();
    ctxns::Memo memo(import_all());
    EXPECT_ANY_THROW(memo.targets(targets::MICROPLAN, "Nowhere", "2026"));
    EXPECT_EQ(memo.targets_loaded(), 0);
    EXPECT_ANY_THROW(memo.model("Dunor", "2026Q9"));
    EXPECT_EQ(memo.models_built(), 0);
}

// memo_over returns the context's memo only when it was made over the same cache; otherwise it
// fills the caller's optional and returns a reference into it. That optional must therefore
// outlive the use of the reference.
TEST_F(EpiReportMemo, ACallerHandedAnotherCacheBuildsFromIt) {
    const auto cache = import_all();
    const auto other = import_quarter();
    ctxns::Memo memo(cache);
    const epi_data::Model& model = memo.model("Dunor", "2026Q1");
    auto ctx = corvane::testing::epi::context_of(model, nullptr);
    std::optional<ctxns::Memo> local;
    // No memo in the context: the caller's own, made over the cache.
    EXPECT_EQ(&ctxns::memo_over(ctx, cache, local), &*local);
    EXPECT_EQ(local->parsed(), cache);
    // Emptied first, so that finding it still empty below proves the context's memo was used and
    // nothing was built locally.
    local.reset();
    ctx.memo = &memo;
    EXPECT_EQ(&ctxns::memo_over(ctx, cache, local), &memo);
    EXPECT_FALSE(local.has_value());
    ctxns::Memo& own = ctxns::memo_over(ctx, other, local);
    // This is an ASSERT because the next line dereferences the optional, which is undefined when
    // it is empty.
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(&own, &*local);
    EXPECT_EQ(own.parsed(), other);
}
