// The regional report's and deck's district rows against each district's
// own report, every district of the region home for 2026Q1 from one cache:
// Penta 1 coverage, zero-dose and under-vaccinated children, completeness
// and the facilities reported; every health area once, under its own
// district. And Dunor's January, whose silent facility DHIS2 expected.
// Sections are built in memory; the deck's three slides are saved and read
// back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/unicode.hpp"
#include "legacy/epi_report/deck/deck.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/district/areas_and_facilities.hpp"
#include "legacy/epi_report/district/context_and_coverage.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/homes/deck_rows.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/regional/regional.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace {

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace sections = corvane::legacy::epi_report::epi_sections;
namespace sections2 = corvane::legacy::epi_report::epi_sections2;
namespace regional = corvane::legacy::epi_report::epi_regional;
namespace pptx = corvane::legacy::epi_report::epi_pptx;
namespace ref = corvane::legacy::epi_report::epi_reference_tables;
namespace targets = corvane::legacy::epi_report::targets;
namespace fmt = corvane::legacy::epi_report::formatting;
namespace ctxns = corvane::legacy::epi_report::report_context;
namespace t = corvane::testing;
using Row = std::vector<std::string>;
using Rows = std::vector<Row>;
using t::epi::rows_under_caption;

const std::string PERIOD = "2026Q1";

// The row of a table whose first cell is `unit`, case-folded; empty when none.
Row row_of(const Rows& rows, const std::string& unit) {
    for (const Row& row : rows)
        if (!row.empty() && corvane::base::casefold(row.front()) == corvane::base::casefold(unit)) return row;
    return {};
}

// A percentage cell without its grade marker ("{{G}}90%" -> "90%").
std::string plain(const std::string& cell) {
    return cell.starts_with("{{") && cell.size() > 5 ? cell.substr(5) : cell;
}

// What a district's own report gives.
struct DistrictFigures {
    std::string name;
    Row summary_total;   // 4.1.1's completeness table, its total row
    int reporting = -1;  // section 1's count of facilities that reported
    int with_reports = 0;  // 4.1.1's facility rows that received a report
    Row zero_total;      // 4.1.5's table, its total row
    std::string coverage;  // Penta 1 over the district's target
    // Area (its name) -> its Penta 1 in the district's own look-ups.
    std::multimap<std::string, fmt::Value> area_penta1;
};

DistrictFigures district_figures(const std::shared_ptr<corvane::legacy::epi_report::ingest_epi::Cache>& cache,
                                 ctxns::Memo& memo, const std::string& district) {
    DistrictFigures out;
    out.name = district;
    const epi_data::Model model = epi_data::build(cache, district, PERIOD);
    const targets::Targets denominators = targets::load(targets::MICROPLAN, district, "2026");
    ctxns::Context ctx = t::epi::context_of(model, &denominators, "en");
    ctx.memo = &memo;
    const auto completeness = sections::completeness(ctx);
    const Rows summary = rows_under_caption(completeness, "Completeness and timeliness by health facility, ");
    if (!summary.empty()) out.summary_total = summary.back();
    for (std::size_t i = 0; i + 1 < summary.size(); ++i)
        if (summary[i].size() > 2 && summary[i][2] != "0") ++out.with_reports;
    for (const std::string& line : sections::background(ctx)) {
        const auto at = line.find(" health facilities reported in this period.");
        if (at == std::string::npos) continue;
        const auto start = line.rfind(' ', at - 1);
        out.reporting = std::stoi(line.substr(start + 1, at - start - 1));
    }
    const Rows zero = rows_under_caption(sections2::zero_dose(ctx), "Zero-dose and under-vaccinated children, ");
    if (!zero.empty()) out.zero_total = zero.back();
    out.coverage = fmt::pct(fmt::coverage(model.total("Penta1"), ctx.target("surviving_infants")));
    const ref::AreaHelpers helpers = ref::area_helpers(ctx);
    for (const std::string& area : ref::areas_of(ctx))
        out.area_penta1.emplace(std::string(model.keys.area_name(area)), helpers.value_of(area, "Penta1"));
    return out;
}

TEST(EpiRegionAgreement, EveryDistrictsRowIsItsOwnReportsFigure) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto cache = t::epi::home_cache(t::epi::epi_region_home());
    ctxns::Memo memo(cache);
    const epi_data::Model& model = memo.model("REGION", PERIOD);
    const targets::Targets denominators = targets::load(targets::MICROPLAN, "REGION", "2026");
    ctxns::Context ctx = t::epi::context_of(model, &denominators, "en");
    ctx.memo = &memo;

    const auto vaccination = regional::_vaccination(ctx);
    const Rows routine = rows_under_caption(vaccination, "Routine Immunization Performance, ");
    const Rows unvaccinated = rows_under_caption(vaccination, "Number of Unvaccinated Children Per District, ");
    const Rows reporting = rows_under_caption(regional::_aefi_reporting(ctx), "Data completeness and timeliness, ");
    ASSERT_FALSE(routine.empty());
    // HD, Completeness, BCG, OPV 0, OPV 1, PENTA 1.
    const std::size_t penta1 = 5;

    // The deck's completeness table and its children not vaccinated.
    pptx::Deck deck;
    pptx::_completeness(deck, ctx);
    pptx::_unvaccinated_slide(deck, ctx);
    const auto file = deck.save(t::own_output_dir("epi/region-agreement") / "deck.pptx");
    const Rows deck_reporting = t::epi::table_rows(t::ooxml::Xml(file, "ppt/slides/slide2.xml"));
    const Rows deck_unvaccinated = t::epi::table_rows(t::ooxml::Xml(file, "ppt/slides/slide3.xml"));

    // Every health area under its own district once, with the district's own
    // Penta 1 of it.
    std::map<std::string, std::multimap<std::string, fmt::Value>> regional_areas;  // folded district -> area
    std::set<std::pair<std::string, std::string>> seen;
    for (const ref::AreaZeroDoseRow& row : ref::area_zero_dose_rows(ctx)) {
        const std::string district = corvane::base::casefold(row.district);
        EXPECT_TRUE(seen.emplace(district, targets::join_key(row.area)).second) << row.district << ": " << row.area;
        regional_areas[district].emplace(std::string(model.keys.area_name(row.area)), row.penta1);
    }

    const std::vector<std::string> districts = regional::_districts(ctx);
    ASSERT_EQ(districts.size(), 21u);
    for (const std::string& district : districts) {
        SCOPED_TRACE(district);
        const DistrictFigures own = district_figures(cache, memo, district);
        ASSERT_EQ(own.summary_total.size(), 7u);
        ASSERT_EQ(own.zero_total.size(), 7u);

        // Coverage: the regional grid's Penta 1 cell.
        const Row grid_row = row_of(routine, district);
        ASSERT_EQ(grid_row.size(), routine.front().size());
        EXPECT_EQ(plain(grid_row[penta1]), own.coverage);

        // Completeness: the report's table counts and the deck's row.
        const Row table_row = row_of(reporting, district);
        ASSERT_EQ(table_row.size(), 7u);
        EXPECT_EQ(table_row[1], own.summary_total[1]) << "expected reports";
        EXPECT_EQ(table_row[2], own.summary_total[2]) << "received";
        EXPECT_EQ(plain(grid_row[1]), plain(own.summary_total[5])) << "completeness, routine grid";
        const Row deck_row = row_of(deck_reporting, district);
        ASSERT_EQ(deck_row.size(), 7u);
        EXPECT_EQ(Row(deck_row.begin() + 1, deck_row.begin() + 3), Row(own.summary_total.begin() + 1, own.summary_total.begin() + 3));
        EXPECT_EQ(deck_row[5], plain(own.summary_total[5])) << "completeness, deck";

        // Facilities reported: one count in section 1 and in 4.1.1.
        EXPECT_EQ(own.reporting, own.with_reports);

        // Zero-dose and under-vaccinated children.
        const Row deck_zero = row_of(deck_unvaccinated, district);
        ASSERT_EQ(deck_zero.size(), 7u);
        Row own_cells(own.zero_total.begin() + 1, own.zero_total.end());
        for (std::string& cell : own_cells) cell = plain(cell);
        EXPECT_EQ(Row(deck_zero.begin() + 1, deck_zero.end()), own_cells) << "deck";
        const Row word_zero = row_of(unvaccinated, district);
        ASSERT_EQ(word_zero.size(), 4u);
        EXPECT_EQ(word_zero[3], own_cells[2]) << "report";

        // The areas.
        EXPECT_EQ(regional_areas[corvane::base::casefold(district)], own.area_penta1) << "areas";
    }
}

// Dunor's January: Oliwin sent nothing, and DHIS2 expected its report.
TEST(EpiRegionAgreement, AFacilityDhis2ExpectsCountsInDunorsJanuary) {
    const auto cache = t::epi::dunor_cache();
    ctxns::Memo memo(cache);
    for (const auto& [period, total, reporting] :
         {std::tuple{"202601", Row{"DUNOR", "24", "23", "23 / 24", "1", "{{G}}96%", "{{G}}96%"}, 23},
          std::tuple{"2026Q1", Row{"DUNOR", "72", "65", "54 / 72", "7", "{{G}}90%", "{{R}}75%"}, 24}}) {
        SCOPED_TRACE(period);
        const epi_data::Model model = epi_data::build(cache, "Dunor", period);
        const targets::Targets denominators = targets::load(targets::MICROPLAN, "Dunor", "2026");
        ctxns::Context ctx = t::epi::context_of(model, &denominators, "en");
        ctx.memo = &memo;
        const auto lines = sections::completeness(ctx);
        const Rows summary = rows_under_caption(lines, "Completeness and timeliness by health facility, ");
        ASSERT_FALSE(summary.empty());
        EXPECT_EQ(summary.back(), total);
        EXPECT_EQ(row_of(summary, "Oliwin Integrated Health Centre").at(2), period == std::string("202601") ? "0" : "2");
        if (period == std::string("202601")) EXPECT_EQ(model.total("Penta1"), fmt::Value(230));
        std::string joined;
        for (const auto& line : lines) joined += line + "\n";
        // Oliwin is in the table, not among the facilities left out.
        const auto left_out = joined.find("excluded from the table above");
        ASSERT_NE(left_out, std::string::npos);
        EXPECT_EQ(joined.substr(left_out, joined.find('\n', left_out) - left_out).find("Oliwin"), std::string::npos);
        std::string background;
        for (const auto& line : sections::background(ctx)) background += line + "\n";
        EXPECT_NE(background.find(" and " + std::to_string(reporting) + " health facilities reported in this period."),
                  std::string::npos)
            << background;
    }
}

}  // namespace
