// The regional report's routine performance, HPV, pregnant women,
// unvaccinated children and multi-year sections on the whole region's
// sample home, built the way the regional report calls them: district
// doses from the model, district targets prorated to the period from the
// run's denominator source, each district's counted completeness. And the
// HepB 0 birth dose the sample records for every newborn in Dunor's two
// facilities.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/homes/reference_lookups.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "legacy/epi_report/word/docx.hpp"
#include "legacy/epi_report/word/figures.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace ref = corvane::legacy::epi_report::epi_reference_tables;
namespace fmt = corvane::legacy::epi_report::formatting;
namespace targets = corvane::legacy::epi_report::targets;
namespace config = corvane::legacy::epi_report::epi_config;
namespace figures = corvane::legacy::epi_report::figures;
namespace findings = corvane::legacy::epi_report::findings;
namespace epi_docx = corvane::legacy::epi_report::epi_docx;
namespace ctxns = corvane::legacy::epi_report::report_context;
namespace t = corvane::testing;
using Value = fmt::Value;
using Names = std::vector<std::string>;
using Xml = corvane::testing::ooxml::Xml;

namespace {

using t::epi::region_districts;

// One regional run: the model, its denominators and the district look-ups.
struct RegionRun {
    epi_data::Model model;
    targets::Targets denominators;

    RegionRun(const std::string& period, std::string_view source)
        : model(epi_data::build(t::epi::home_cache(t::epi::epi_region_home()), "REGION", period)),
          denominators(targets::load(source, "REGION", period.substr(0, 4))) {}

    ctxns::Context context(const std::string& lang = "en") const {
        return t::epi::context_of(model, &denominators, lang);
    }
    ref::UnitAntigenValue doses() const { return t::epi::district_doses(model); }
    ref::UnitAntigenValue prorated() const { return t::epi::district_prorated(model, denominators); }
    ref::UnitValue completeness() const { return t::epi::district_completeness(model); }
};

// The rows of the first table of the lines, header first.
std::vector<Names> table_rows(const fmt::Lines& lines) { return t::epi::read_back(lines); }

// The district rows are the region's districts, in order, and the total
// row closes the table with a figure in the given column.
void expect_region_rows(const fmt::Lines& lines, const Names& districts, std::size_t header_rows,
                        std::size_t figure_column, const std::string& what) {
    SCOPED_TRACE(what);
    const auto rows = table_rows(lines);
    ASSERT_EQ(rows.size(), header_rows + districts.size() + 1);
    for (std::size_t d = 0; d < districts.size(); ++d) EXPECT_EQ(rows[header_rows + d][0], districts[d]);
    const Names& total = rows.back();
    EXPECT_EQ(total[0], "LOWMARCH");
    ASSERT_LT(figure_column, total.size());
    EXPECT_NE(total[figure_column], fmt::DASH) << rows[0][figure_column];
    std::size_t figures = 0;
    for (std::size_t d = 0; d < districts.size(); ++d)
        figures += rows[header_rows + d][figure_column] != fmt::DASH ? 1 : 0;
    EXPECT_EQ(figures, districts.size()) << rows[0][figure_column];
}

std::string text_of(const fmt::Lines& lines) {
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

}  // namespace

TEST(EpiRegionSections, EveryDistrictAndTheRegionalTotal) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    corvane::legacy::epi_report::i18n::set_lang("en");
    const Names districts = region_districts();
    ASSERT_EQ(districts.size(), 21u);
    for (const std::string period : {"2026Q1", "2025"}) {
        SCOPED_TRACE(period);
        const RegionRun microplan(period, targets::MICROPLAN);
        const RegionRun cis(period, targets::CIS);
        const auto routine = ref::routine_performance(microplan.context(), districts, microplan.doses(),
                                                      microplan.prorated(), microplan.completeness());
        expect_region_rows(routine, districts, 2, 5, "routine: PENTA 1");
        expect_region_rows(routine, districts, 2, 1, "routine: completeness");
        // The total PENTA 1 coverage is the districts' doses over their targets.
        Value doses, wanted;
        for (const auto& d : districts) {
            const Value target = microplan.prorated()(d, "surviving_infants");
            if (target && *target > 0) {
                doses = ref::_acc(doses, microplan.doses()(d, "Penta1"));
                wanted = ref::_acc(wanted, target);
            }
        }
        EXPECT_EQ(table_rows(routine).back()[5], ref::_graded(fmt::coverage(doses, wanted), 80));
        // One district records the birth dose for every newborn.
        const std::string text = text_of(routine);
        EXPECT_NE(text.find("1 unit records HepB 0 at 50% of its BCG or above: Kestrel Ford"), std::string::npos)
            << text;

        const auto hpv = ref::hpv(cis.context(), districts, cis.doses(), cis.prorated());
        expect_region_rows(hpv, districts, 1, 1, "hpv: boys' target");
        expect_region_rows(hpv, districts, 1, 5, "hpv: girls vaccinated");
        const auto women = ref::pregnant_women(cis.context(), districts, cis.doses(), cis.prorated());
        expect_region_rows(women, districts, 1, 1, "pregnant women: target");
        expect_region_rows(women, districts, 1, 7, "pregnant women: TD1 %");
        const auto children = ref::unvaccinated(microplan.context(), districts, microplan.doses(), microplan.prorated());
        expect_region_rows(children, districts, 1, 1, "unvaccinated: target");
        expect_region_rows(children, districts, 1, 2, "unvaccinated: vaccinated");
    }
}

TEST(EpiRegionSections, MultiYearDrawsBothYears) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    corvane::legacy::epi_report::i18n::set_lang("en");
    auto cache = t::epi::home_cache(t::epi::epi_region_home());
    ref::MonthlyByYear by_year;
    ref::MonthsByYear held;
    for (const char* year : {"2026", "2025"}) {
        const auto months = epi_data::month_totals_for(*cache, "Penta3", year);
        by_year.set(year, months);
        held.set(year, static_cast<int>(months.size()));
    }
    // 2026 is held to June: its line breaks there.
    ASSERT_EQ(by_year.at("2026").size(), 6u);
    EXPECT_EQ(by_year.at("2026").rbegin()->first, 6);
    ASSERT_EQ(by_year.at("2025").size(), 12u);
    const RegionRun run("2026Q1", targets::MICROPLAN);
    figures::Figures writer("REGION", "2026Q1", "multi-year-region");
    auto ctx = run.context();
    ctx.figures = &writer;
    const auto lines = ref::multi_year(ctx, "Penta3", region_districts(), by_year, held);
    ASSERT_EQ(lines.size(), 6u) << text_of(lines);
    EXPECT_TRUE(lines[0].starts_with("![Comparison of children vaccinated in Penta 3, 2025/2026]("));
    ASSERT_EQ(writer.count(), 1);
    double total_2026 = 0;
    for (const auto& [month, doses] : by_year.at("2026")) total_2026 += doses;
    EXPECT_NE(lines[4].find("2026 " + fmt::num(total_2026) + " over 6 months."), std::string::npos) << lines[4];
    EXPECT_NE(lines[4].find(" over 12 months, 2026 "), std::string::npos) << lines[4];
    fs::remove_all(writer.folder());
}

namespace {

// The regional routine and pregnant-women sections of 2025, written as
// report Markdown and rendered once by the EPI Word renderer.
struct RenderedRegion {
    fmt::Lines routine;
    ref::Grid offer;
    fs::path docx;
};
const RenderedRegion& rendered_region() {
    static const RenderedRegion done = [] {
        corvane::legacy::epi_report::i18n::set_lang("en");
        const Names districts = region_districts();
        const RegionRun run("2025", targets::MICROPLAN);
        RenderedRegion out;
        fmt::Lines lines{"# Regional EPI report \u2013 Lowmarch", "", "## 6.1 Vaccination performance", "",
                         "[[PAGE:LANDSCAPE]]", ""};
        out.routine = ref::routine_performance(run.context(), districts, run.doses(), run.prorated(), run.completeness());
        lines.insert(lines.end(), out.routine.begin(), out.routine.end());
        const auto women = ref::pregnant_women(run.context(), districts, run.doses(), run.prorated());
        lines.insert(lines.end(), women.begin(), women.end());
        // Equity with its chart, and the deck's service offer and first
        // vaccine-management page as report tables.
        // Its pictures, like its document, are the running test's own.
        static figures::Figures writer(
            "REGION", "2025",
            "reference-sections-region-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        auto ctx = run.context();
        ctx.figures = &writer;
        const auto equity = ref::equity(
            ctx, "Penta3", districts,
            [&](const std::string& d) { return t::epi::areas_filed_under(run.denominators, d); },
            [&](const std::string& area, const std::string& antigen) {
                return fmt::coverage(run.model.area(area, antigen), ctx.area_target(area, "surviving_infants"));
            });
        lines.insert(lines.end(), equity.begin(), equity.end());
        out.offer = ref::service_offer_grid(
            districts, [](const std::string& d) { return config::facilities_by_ownership(d); },
            [&](const std::string& d) { return t::epi::facilities_in(run.model, d); });
        const auto offer = fmt::table(out.offer.headers, out.offer.rows, "Service offer by ownership");
        lines.insert(lines.end(), offer.begin(), offer.end());
        const auto management = ref::vaccine_management_grid(
            districts,
            [&](const std::string& d, const std::string& k) { return t::epi::stock_in(run.model.district_stock, d, k); },
            run.doses(), ref::MANAGEMENT_PAGES()[0].groups);
        const auto used = fmt::table(management.headers, management.rows, "Vaccine management");
        lines.insert(lines.end(), used.begin(), used.end());
        const fs::path md = t::own_output_dir("epi/reference-sections") / "reference_sections_region.md";
        corvane::base::write_file_atomic(md, text_of(lines));
        epi_docx::Renderer renderer;
        out.docx = renderer.render(md, "REGION", "en");
        corvane::legacy::epi_report::i18n::set_lang("en");
        return out;
    }();
    return done;
}

}  // namespace

// The routine section through the EPI Word renderer: every graded cell
// takes its fill, the 23 columns sit under a repeating header row. A 2025
// run never names a 2025 microplan.
TEST(EpiRegionSections, RoutineSectionRendersWithItsFills) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const Names districts = region_districts();
    const auto& [routine, offer, docx] = rendered_region();
    Xml doc(docx, "word/document.xml");
    const std::string tbl = "(//w:body/w:tbl[count(w:tblGrid/w:gridCol)=23])[1]";
    ASSERT_EQ(doc.count(tbl), 1);
    EXPECT_EQ(doc.str(tbl + "/w:tr[1]/w:trPr/w:tblHeader/@w:val"), "true");
    EXPECT_EQ(doc.count(tbl + "/w:tr[position()>1]/w:trPr/w:tblHeader"), 0);
    EXPECT_EQ(doc.count(tbl + "/w:tr"), static_cast<int>(districts.size()) + 3);
    // Each graded cell of the Markdown table carries its grade's fill.
    const auto rows = t::epi::read_back(routine);
    int graded = 0;
    for (std::size_t r = 1; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const auto [letter, shown] = fmt::split_grade(rows[r][c]);
            const std::string cell =
                tbl + "/w:tr[" + std::to_string(r + 1) + "]/w:tc[" + std::to_string(c + 1) + "]";
            EXPECT_EQ(doc.str(cell), shown) << r << "," << c;
            if (!letter) continue;
            ++graded;
            EXPECT_EQ(doc.str(cell + "/w:tcPr/w:shd/@w:fill"), std::string(fmt::GRADE_FILL.at(*letter)))
                << r << "," << c;
        }
    EXPECT_GT(graded, 21 * 3);
    // The pregnant women, whom the workbook does not carry, are named with
    // the CIS extract of the run's year they are divided by.
    const std::string body = doc.str("//w:body");
    EXPECT_NE(body.find("denominators from the 2025 CIS population extract (cis_population_2025.json)"),
              std::string::npos);
    EXPECT_EQ(body.find("2025 microplan"), std::string::npos);
}

// The equity chart is a picture of the document, and every graded share
// of the service offer table takes its fill.
TEST(EpiRegionSections, EquityAndServiceOfferRenderWithTheirFills) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto& rendered = rendered_region();
    Xml doc(rendered.docx, "word/document.xml");
    EXPECT_NE(doc.str("//w:body").find("HA had coverages less than 50%"), std::string::npos);
    EXPECT_GE(doc.count("//w:body//w:drawing"), 1);
    const std::string tbl = "(//w:body/w:tbl[count(w:tblGrid/w:gridCol)=13])[1]";
    ASSERT_EQ(doc.count(tbl), 1);
    EXPECT_EQ(doc.count(tbl + "/w:tr"), static_cast<int>(rendered.offer.rows.size()) + 1);
    int graded = 0;
    for (std::size_t r = 0; r < rendered.offer.rows.size(); ++r)
        for (std::size_t c = 0; c < rendered.offer.rows[r].size(); ++c) {
            const auto [letter, shown] = fmt::split_grade(rendered.offer.rows[r][c]);
            const std::string cell = tbl + "/w:tr[" + std::to_string(r + 2) + "]/w:tc[" + std::to_string(c + 1) + "]";
            EXPECT_EQ(doc.str(cell), shown) << r << "," << c;
            if (!letter) continue;
            ++graded;
            EXPECT_EQ(doc.str(cell + "/w:tcPr/w:shd/@w:fill"), std::string(fmt::GRADE_FILL.at(*letter)))
                << r << "," << c;
        }
    EXPECT_GT(graded, 21);
}

// LibreOffice opens the rendered document.
TEST(EpiRegionSections, LibreOfficeConvertsTheRenderedSections) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    CORVANE_NATIVE_TOOLS_ONLY();
    if (!t::have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
    std::string log;
    const auto pdf = t::soffice_convert(rendered_region().docx, "pdf", t::output_dir("epi/pdf"), &log);
    ASSERT_TRUE(pdf) << log;
    EXPECT_GT(t::pdf_page_count(*pdf), 0);
}

// Two of Dunor's facilities record HepB 0 for every newborn; the district
// as a whole records it for a small share of its BCG.
TEST(EpiDunorBirthDose, TwoFacilitiesRecordItForEveryNewborn) {
    corvane::legacy::epi_report::i18n::set_lang("en");
    const auto model = epi_data::build(t::epi::home_cache(t::epi::epi_dunor_home()), "Dunor", "2026Q1");
    std::vector<findings::BirthDoseRow> rows;
    int named = 0;
    for (const auto& facility : model.facility_names()) {
        const Value hepb0 = model.facility(facility, "HepB0");
        const Value bcg = model.facility(facility, "BCG");
        rows.push_back({facility, hepb0, bcg});
        if (hepb0 && bcg && *hepb0 != 0 && *bcg != 0 && *hepb0 >= 0.5 * *bcg) ++named;
    }
    EXPECT_EQ(named, 2);
    const auto lines = findings::hepb0_recorded_universally(rows);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("2 units record HepB 0", 0), 0u) << lines[0];
    ASSERT_TRUE(model.total("HepB0") && model.total("BCG"));
    EXPECT_LT(*model.total("HepB0"), 0.2 * *model.total("BCG"));
}
