// The district sections 4.1.4 to 4.1.11 on the shared Dunor home, for
// 2026Q1 (English), 202601 (French) and 2025 (English), the context made as
// the report driver makes it: every section shows its content. The
// Markdown of each run is kept under the test output.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/config/clock.hpp"
#include "legacy/epi_report/district/areas_and_facilities.hpp"
#include "legacy/epi_report/district/unit_support.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "legacy/epi_report/word/docx.hpp"
#include "legacy/epi_report/word/figures.hpp"
#include "support/support.hpp"

namespace s2 = corvane::legacy::epi_report::epi_sections2;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace epi_clock = corvane::legacy::epi_report::epi_clock;
namespace epi_docx = corvane::legacy::epi_report::epi_docx;
namespace figures = corvane::legacy::epi_report::figures;
namespace report_context = corvane::legacy::epi_report::report_context;
namespace targets = corvane::legacy::epi_report::targets;
namespace fs = std::filesystem;
using corvane::testing::epi::read_back;
using corvane::testing::epi::ReportLanguage;
using Lines = std::vector<std::string>;

namespace {

struct SectionsRun {
    Lines consistency, zero_dose, malaria, hpv, tetanus, by_facility, by_month, five_years;
    Lines history;  // the periods of the history
    int figures = 0;
    int sidecars = 0;
    fs::path markdown{};
};

// The eight sections of Dunor for the period, written beside the test's
// output as sections2_dunor_<period>_<lang>.md.
SectionsRun sections_of(const std::string& period, const std::string& lang) {
    ReportLanguage language(lang.c_str());
    const auto cache = corvane::testing::epi::dunor_cache();
    report_context::Memo memo(cache);
    const epi_data::Model& model = memo.model("Dunor", period);
    const targets::Targets t = targets::load(targets::MICROPLAN, "Dunor", "2026");
    figures::Figures figs("Dunor", period, "sections2_home_Dunor_" + period + "_" + lang);
    report_context::Context ctx{.model = model,
                                .targets = &t,
                                .findings = nullptr,
                                .figures = &figs,
                                .scope = "Dunor",
                                .period = period,
                                .lang = lang,
                                .history = epi_report::build_history(memo, "Dunor", period),
                                .memo = &memo};
    SectionsRun r{s2::consistency(ctx),
          s2::zero_dose(ctx),
          s2::malaria(ctx),
          s2::hpv(ctx),
          s2::tetanus(ctx),
          s2::by_facility(ctx),
          s2::by_month(ctx),
          s2::five_years(ctx),
          {},
          figs.count(),
          0};
    for (const auto& [key, held] : ctx.history) r.history.push_back(key);
    for (int n = 1; n <= figs.count(); ++n)
        r.sidecars += fs::exists(figs.folder() / ((n < 10 ? "fig0" : "fig") + std::to_string(n) + ".json")) ? 1 : 0;
    std::string text;
    for (const Lines* lines :
         {&r.consistency, &r.zero_dose, &r.malaria, &r.hpv, &r.tetanus, &r.by_facility, &r.by_month, &r.five_years})
        for (const auto& line : *lines) text += line + "\n";
    r.markdown = corvane::testing::own_output_dir("epi") / ("sections2_dunor_" + period + "_" + lang + ".md");
    corvane::base::write_file_atomic(r.markdown, "# EPI DATA REVIEW REPORT \u2014 DUNOR \u2014 " + period + "\n\n" + text);
    return r;
}

int count_starting(const Lines& lines, const std::string& start) {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); }));
}

// The table rows read back, without the header row of each table.
int tables_of(const Lines& lines) { return count_starting(lines, "*Table"); }

// The four area tables each end on Dunor's total row.
void expect_area_tables(const SectionsRun& r) {
    for (const Lines* lines : {&r.zero_dose, &r.malaria, &r.hpv, &r.tetanus}) {
        const auto rows = read_back(*lines);
        ASSERT_GE(rows.size(), 3u) << (*lines)[0];
        // The malaria table's total reads the district's abbreviation in
        // the report's language.
        EXPECT_TRUE(rows.back().front() == "DUNOR" || rows.back().front() == "DUNOR HD" ||
                    rows.back().front() == "DUNOR DS")
            << rows.back().front();
    }
}

}  // namespace

TEST(EpiSectionsDunorHome, TheQuarterInEnglish) {
    const SectionsRun r = sections_of("2026Q1", "en");
    // Five contact charts, each with its chart-data file and source line;
    // a facility with Rota 1 well below Penta 1 is named under one.
    EXPECT_EQ(count_starting(r.consistency, "![Vaccines given together at the "), 5);
    EXPECT_GE(r.sidecars, 5);
    EXPECT_GE(count_starting(r.consistency, "*Source"), 5);
    bool named = false;
    for (const auto& line : r.consistency) named = named || line.find(" differs by ") != std::string::npos;
    EXPECT_TRUE(named);
    expect_area_tables(r);
    // The ranking, the matrix and the completeness table.
    EXPECT_EQ(tables_of(r.by_facility), 3);
    EXPECT_EQ(count_starting(r.by_facility, "[[PAGE:LANDSCAPE]]"), 2);
    // A few antigen columns left blank at reporting facilities.
    const auto rows = read_back(r.by_facility);
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const Lines& row) {
        return !row.empty() && row.back().find('/') != std::string::npos && row.back() != "20/20" &&
               row.back() != "Recorded";
    }));
    // Both trend tables; Penta 3 across 2025 and 2026 with its chart.
    EXPECT_EQ(tables_of(r.by_month), 2);
    EXPECT_EQ(r.history, (Lines{"2025Q1", "2026Q1"}));
    EXPECT_EQ(r.five_years[0], "### 4.1.11 Penta 3 across 2 years");
    EXPECT_EQ(read_back(r.five_years).size(), 3u);
    EXPECT_EQ(count_starting(r.five_years, "![Penta 3 by month across years]"), 1);
    EXPECT_EQ(count_starting(r.five_years, "The highest Penta 3 total for this period was "), 1);

    // In Word the five contact charts are native charts, each with its
    // workbook; the Penta 3 lines stay a picture.
    epi_clock::set_clock(corvane::testing::epi::sections2::cover_day);
    const fs::path doc = epi_docx::Renderer().render(r.markdown, "Dunor", "en");
    epi_clock::set_clock({});
    corvane::legacy::epi_report::i18n::set_lang("en");
    const auto native = corvane::testing::epi::sections2::native_charts(doc);
    EXPECT_EQ(native.charts, 5);
    EXPECT_EQ(native.workbooks, 5);
}

TEST(EpiSectionsDunorHome, JanuaryInFrench) {
    const SectionsRun r = sections_of("202601", "fr");
    EXPECT_EQ(count_starting(r.consistency, "![Vaccins administr\u00e9s ensemble au contact "), 5);
    expect_area_tables(r);
    EXPECT_EQ(tables_of(r.by_facility), 3);
    EXPECT_EQ(r.by_month,
              (Lines{"### 4.1.10 Mois par mois sur la p\u00e9riode", "",
                     "La p\u00e9riode ne couvre qu'un mois : aucune tendance interne \u00e0 pr\u00e9senter.", ""}));
    EXPECT_EQ(r.history, (Lines{"202501", "202601"}));
    EXPECT_EQ(r.five_years[0], "### 4.1.11 Penta 3 sur 2 ans");
    EXPECT_EQ(read_back(r.five_years).size(), 3u);
}

TEST(EpiSectionsDunorHome, TheYear2025InEnglish) {
    const SectionsRun r = sections_of("2025", "en");
    EXPECT_EQ(count_starting(r.consistency, "![Vaccines given together at the "), 5);
    expect_area_tables(r);
    EXPECT_EQ(tables_of(r.by_facility), 3);
    EXPECT_EQ(tables_of(r.by_month), 2);
    // The home holds no 2024: no earlier year.
    EXPECT_TRUE(r.history.empty());
    EXPECT_EQ(r.five_years.size(), 4u);
    EXPECT_EQ(r.five_years[0], "### 4.1.11 Penta 3 across years");
    EXPECT_TRUE(r.five_years[2].starts_with("No earlier year has been imported"));
}
