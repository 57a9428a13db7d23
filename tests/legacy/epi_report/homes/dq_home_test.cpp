// The data-quality ranking and problem table on the shared sample homes'
// 2026Q1: Dunor ranks every vaccinating facility on all five shares and its
// problem table holds every kind of problem; the region ranks its 21
// districts and counts their problems by month. The context is made as the
// report driver makes it, with the build's memo beside it. The sections are
// kept under build/test-output/epi/.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/findings/ranking.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace dq = corvane::legacy::epi_report::dq_ranking;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace ctxns = corvane::legacy::epi_report::report_context;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
using Texts = std::vector<std::string>;

namespace {

// One report build's 2026Q1 model and context, the memo beside them.
struct Build {
    const epi_data::Model model;
    ctxns::Memo memo;
    ctxns::Context ctx;
    Build(const std::shared_ptr<ingest::Cache>& cache, const std::string& scope)
        : model(epi_data::build(cache, scope, "2026Q1")), memo(cache),
          ctx(corvane::testing::epi::context_of(model, nullptr)) {
        ctx.memo = &memo;
    }
};

void keep(const Texts& lines, const std::string& name) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    corvane::base::write_file_atomic(corvane::testing::output_dir("epi") / ("dq_home_" + name + ".md"), text);
}

// A count as formatting::num writes it in English.
int count_of(std::string text) {
    std::erase(text, ',');
    return std::stoi(text);
}

// The kind of a problem text ("Negative dropout (SDOR)" -> "Negative dropout").
std::string kind_of(const std::string& problem) { return problem.substr(0, problem.find(" (")); }

}  // namespace

TEST(EpiDqHome, DunorRanksEveryFacilityAndListsEveryKindOfProblem) {
    const auto cache = corvane::testing::epi::dunor_cache();
    Build build(cache, "Dunor");
    const epi_data::Model& model = build.model;
    ctxns::Memo& memo = build.memo;
    const ctxns::Context& ctx = build.ctx;

    const Texts lines = dq::section(ctx, cache, "### 11.7 Data quality ranking by health facility");
    keep(lines, "dunor_ranking");
    const auto facilities = model.vaccinating_facilities("Dunor");
    ASSERT_FALSE(facilities.empty());
    const auto table = corvane::testing::epi::read_back(lines);
    ASSERT_EQ(table.size(), facilities.size() + 1);
    EXPECT_EQ(table[0], (Texts{"Rank", "Health facility", "Reports received", "On time", "Antigens recorded",
                               "Coherence checks", "Values not outliers", "Overall"}));
    std::set<std::string> listed;
    for (std::size_t i = 1; i < table.size(); ++i) listed.insert(table[i][1]);
    EXPECT_EQ(listed.size(), facilities.size());
    const auto [rows, unit] = dq::rows_for(model, "Dunor", memo);
    for (const auto& row : rows) EXPECT_TRUE(row.overall()) << row.name;

    const dq::ProblemTable problems = dq::problem_table(ctx, cache);
    keep(dq::problems_section(ctx, cache, "### 11.8 Data quality problems by facility and month"), "dunor_problems");
    std::map<std::string, int> kinds;
    for (const auto& row : problems.rows) ++kinds[kind_of(row[2])];
    for (const char* kind : {"No report", "Negative dropout", "Same-contact gap", "Antigen left blank", "Outlier"})
        EXPECT_GT(kinds[kind], 0) << kind;
    // The twelve months before the quarter, each built once for both.
    EXPECT_EQ(memo.models_built(), 12);
}

TEST(EpiDqHome, RegionRanksItsDistrictsAndCountsProblemsByMonth) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto cache = corvane::testing::epi::home_cache(corvane::testing::epi::epi_region_home());
    Build build(cache, "REGION");
    const epi_data::Model& model = build.model;
    ctxns::Memo& memo = build.memo;
    const ctxns::Context& ctx = build.ctx;

    const Texts lines = dq::section(ctx, cache, "### 6.3 Data quality ranking by district");
    keep(lines, "region_ranking");
    const auto [rows, unit] = dq::rows_for(model, "REGION", memo);
    EXPECT_EQ(unit, "District");
    std::set<std::string> districts;
    for (const auto& row : rows) districts.insert(row.name);
    EXPECT_EQ(districts.size(), 21u);
    EXPECT_EQ(districts.count("\u2014"), 0u);
    EXPECT_EQ(corvane::testing::epi::read_back(lines).size(), 22u);

    const dq::ProblemTable problems = dq::problem_table(ctx, cache);
    keep(dq::problems_section(ctx, cache, "### 6.4 Data quality problems by district and month"), "region_problems");
    // The months, then the problems of the whole period (doses given above
    // doses used) in a column of their own, then the total.
    const Texts months{"District", "January 2026", "February 2026", "March 2026"};
    ASSERT_GE(problems.header.size(), 5u);
    EXPECT_EQ(Texts(problems.header.begin(), problems.header.begin() + 4), months);
    EXPECT_EQ(problems.header.back(), "Total");
    const bool over_period = problems.header.size() == 6;
    if (over_period) EXPECT_EQ(problems.header[4], "Over the period");
    ASSERT_FALSE(problems.rows.empty());
    // Each district's total is its columns' sum, the rows most first.
    const dq::History past = dq::history(memo, "REGION", model.months);
    std::map<std::string, int> monthly;
    for (const auto& facility : model.vaccinating_facilities("REGION")) {
        const std::string* district = model.facility_district.find(facility);
        monthly[district && !district->empty() ? *district : "\u2014"] +=
            static_cast<int>(dq::monthly_problems(model, facility, past.of(facility)).size());
    }
    EXPECT_EQ(memo.models_built(), 12);
    int previous = 1 << 30;
    std::map<std::string, int> totals;
    int period_rows = 0;
    for (const auto& row : problems.rows) {
        ASSERT_EQ(row.size(), problems.header.size());
        int sum = 0;
        for (std::size_t i = 1; i + 1 < row.size(); ++i) sum += count_of(row[i]);
        const int total = count_of(row.back());
        EXPECT_EQ(sum, total) << row[0];
        // Every monthly problem of every facility counted once, and nothing
        // the district's own list leaves out.
        EXPECT_GE(total, monthly[row[0]]) << row[0];
        EXPECT_LE(total, previous);
        previous = total;
        totals[row[0]] = total;
        if (over_period) period_rows += count_of(row[4]);
    }
    EXPECT_EQ(over_period, period_rows > 0);
    // Each district's count is the length of the list its own report gives.
    for (const auto& [district, total] : totals) {
        if (district == "\u2014") continue;
        Build own(cache, district);
        EXPECT_EQ(total, static_cast<int>(dq::problem_table(own.ctx, cache).rows.size())) << district;
    }
}
