// The district sections 4.1.4 to 4.1.11 of Dunor's 2026Q1 on the shared
// section deployment, the context made as the report driver makes it (the
// model by the model build, the microplan denominators, the history of the
// same quarter in the years the cache holds, the run's figure writer).
// Golden Markdown in both languages; the English sections rendered by the
// EPI Word renderer with the same-contact charts as native charts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/config/clock.hpp"
#include "legacy/epi_report/district/areas_and_facilities.hpp"
#include "legacy/epi_report/district/unit_support.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "legacy/epi_report/word/docx.hpp"
#include "legacy/epi_report/word/figures.hpp"
#include "support/support.hpp"

namespace s2 = corvane::legacy::epi_report::epi_sections2;
namespace epi_clock = corvane::legacy::epi_report::epi_clock;
namespace epi_docx = corvane::legacy::epi_report::epi_docx;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace fs = std::filesystem;
using namespace corvane::testing::epi;
using namespace corvane::testing::epi::report;
namespace hand = corvane::testing::epi::sections2;
using Texts = std::vector<std::string>;

namespace {

class EpiSectionsDunor : public EpiReportDeployment {
protected:
    void SetUp() override {
        EpiReportDeployment::SetUp();
        usual_workbook();
        cache_ = import_all();
    }

    // The eight builders' lines in report order, the figure folder written
    // as "<figures>".
    Texts sections(const std::string& lang, hand::figures::Figures& figs) {
        ReportLanguage language(lang.c_str());
        hand::report_context::Memo memo(cache_);
        const auto& model = memo.model("Dunor", "2026Q1");
        const auto& t = memo.targets(hand::targets::MICROPLAN, "Dunor", "2026");
        auto ctx = context_of(model, &t, lang);
        ctx.memo = &memo;
        ctx.figures = &figs;
        ctx.history = epi_report::build_history(memo, "Dunor", "2026Q1");
        Texts lines;
        for (auto* section : {&s2::consistency, &s2::zero_dose, &s2::malaria, &s2::hpv, &s2::tetanus, &s2::by_facility,
                              &s2::by_month, &s2::five_years})
            for (auto& line : (*section)(ctx)) lines.push_back(std::move(line));
        return lines;
    }

    std::shared_ptr<ingest::Cache> cache_;
};

std::string joined(const Texts& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

}  // namespace

TEST_F(EpiSectionsDunor, GoldenInBothLanguages) {
    for (const char* lang : {"en", "fr"}) {
        hand::figures::Figures figs("Dunor", "2026Q1", std::string("sections2_dunor_golden_") + lang);
        expect_golden(joined(hand::without_folder(sections(lang, figs), figs)),
                      std::string("sections2_dunor_") + lang + ".md");
    }
}

TEST_F(EpiSectionsDunor, TheContactChartsBecomeNativeCharts) {
    hand::figures::Figures figs("Dunor", "2026Q1", "sections2_dunor_docx");
    Texts lines{"# EPI DATA REVIEW REPORT \u2014 DUNOR \u2014 QUARTER 1 2026", ""};
    for (auto& line : sections("en", figs)) lines.push_back(std::move(line));
    int sidecars = 0;
    for (int n = 1; n <= figs.count(); ++n) {
        const std::string stem = std::string(n < 10 ? "fig0" : "fig") + std::to_string(n);
        sidecars += fs::exists(figs.folder() / (stem + ".json")) ? 1 : 0;
    }
    ASSERT_GT(sidecars, 0);
    epi_clock::set_clock(hand::cover_day);
    const fs::path md = corvane::testing::own_output_dir("epi") / "sections2_dunor_en.md";
    corvane::base::write_file_atomic(md, joined(lines));
    epi_docx::Renderer renderer;
    const fs::path doc = renderer.render(md, "Dunor", "en");
    epi_clock::set_clock({});
    corvane::legacy::epi_report::i18n::set_lang("en");
    const hand::NativeCharts native = hand::native_charts(doc);
    EXPECT_EQ(native.charts, sidecars);
    EXPECT_EQ(native.workbooks, sidecars);
}
