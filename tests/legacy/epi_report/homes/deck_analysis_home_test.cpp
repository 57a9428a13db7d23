// The performance deck's analysis slides on the shared sample homes, 2026S1
// under the microplan: routine performance, the four equity charts, the
// tracer vaccines against 2025 and the five same-contact charts of the
// regional and the Dunor deck, written to build/test-output/epi/deck/ and
// read back by XPath. Every slide the sample feeds shows figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "legacy/epi_report/deck/deck.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/homes/deck_rows.hpp"
#include "legacy/epi_report/homes/deck_support.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/model/contacts.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace epi_contacts = corvane::legacy::epi_report::epi_contacts;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace pptx = corvane::legacy::epi_report::epi_pptx;
namespace report_context = corvane::legacy::epi_report::report_context;
namespace targets = corvane::legacy::epi_report::targets;
namespace i18n = corvane::legacy::epi_report::i18n;
namespace ooxml = corvane::testing::ooxml;
using Rows = std::vector<std::vector<std::string>>;

namespace {

const std::string ANALYSIS_DASH(corvane::legacy::epi_report::formatting::DASH);

struct AnalysisCase {
    const char* scope;
    const char* lang;
};

std::string analysis_case_name(const AnalysisCase& c) {
    return std::string(c.scope == std::string("REGION") ? "region" : "dunor") + "_" + c.lang;
}

void PrintTo(const AnalysisCase& c, std::ostream* out) { *out << analysis_case_name(c); }

ooxml::Xml analysis_slide(const fs::path& file, std::size_t number) {
    return ooxml::Xml(file, "ppt/slides/slide" + std::to_string(number) + ".xml");
}

// The body cells (the first column aside) that carry a figure.
int analysis_figures(const Rows& rows) {
    int found = 0;
    for (std::size_t r = 1; r < rows.size(); ++r)
        for (std::size_t c = 1; c < rows[r].size(); ++c)
            found += rows[r][c] != ANALYSIS_DASH && !rows[r][c].empty() ? 1 : 0;
    return found;
}

class EpiDeckAnalysisHome : public ::testing::TestWithParam<AnalysisCase> {};

}  // namespace

TEST_P(EpiDeckAnalysisHome, TheAnalysisSlidesShowFigures) {
    const AnalysisCase c = GetParam();
    const bool region = c.scope == std::string("REGION");
    const bool en = c.lang == std::string("en");
    if (region) CORVANE_WHOLE_REGION_NATIVE_ONLY();
    i18n::set_lang(c.lang);
    const auto cache = region ? t::epi::home_cache(t::epi::epi_region_home()) : t::epi::dunor_cache();
    report_context::Memo memo(cache);
    const targets::Targets& denominators = memo.targets(targets::MICROPLAN, c.scope, "2026");
    const report_context::Context ctx{.model = memo.model(c.scope, "2026S1"),
                                      .targets = &denominators,
                                      .findings = nullptr,
                                      .figures = nullptr,
                                      .scope = c.scope,
                                      .period = "2026S1",
                                      .lang = c.lang,
                                      .history = epi_report::build_history(memo, c.scope, "2026S1"),
                                      .memo = &memo};
    pptx::Deck deck;
    t::epi::set_district_labels(deck, ctx);
    pptx::_performance(deck, ctx);
    for (auto antigen : pptx::EQUITY_ANTIGENS) pptx::_equity(deck, ctx, antigen);
    pptx::_tracers(deck, ctx);
    const auto contacts = epi_contacts::SAME_CONTACT();
    for (const auto& group : contacts)
        pptx::_simultaneous(deck, ctx, group.antigens,
                            i18n::T(group.phrase + " contact", "contact " + group.phrase));
    const fs::path file = t::own_output_dir("epi/deck") / ("analysis-" + analysis_case_name(c) + ".pptx");
    deck.save(file);
    i18n::set_lang("en");
    ASSERT_EQ(deck.slide_count(), 1u + 4u + 2u + contacts.size());
    // Every equity and same-contact slide draws its chart.
    EXPECT_EQ(deck.charts, static_cast<int>(4 + contacts.size()));

    // Routine performance: the units' coverages, the pooled completeness and
    // the total's coverage of Penta 1.
    {
        const Rows rows = t::epi::table_rows(analysis_slide(file, 1));
        ASSERT_GE(rows.size(), 4u);
        EXPECT_EQ(rows[0].size(), 23u);
        EXPECT_GT(analysis_figures(rows), static_cast<int>(rows.size()));
        EXPECT_EQ(rows.back()[0], region ? "LOWMARCH" : "DUNOR");
        EXPECT_NE(rows.back()[1], "");
        EXPECT_NE(rows.back()[5], ANALYSIS_DASH);
    }
    // Equity: health areas counted in some band.
    for (std::size_t n = 2; n <= 5; ++n) {
        const std::string texts = t::epi::slide_paragraphs(analysis_slide(file, n));
        EXPECT_EQ(texts.find(en ? "/0 health areas" : "/0 aires"), std::string::npos) << n << texts;
        EXPECT_NE(texts.find(en ? "Vaccine equity, " : "\u00c9quit\u00e9 vaccinale, "), std::string::npos) << texts;
    }
    {
        const ooxml::Xml chart(file, "ppt/charts/chart1.xml");
        EXPECT_EQ(chart.str("//c:barChart/c:grouping/@val"), "stacked");
        EXPECT_EQ(chart.count("//c:ser"), 4);
        if (!region) EXPECT_EQ(chart.strs("(//c:ser)[1]/c:cat//c:pt/c:v"), std::vector<std::string>{"DUNOR"});
    }
    // Tracer vaccines: 2025 against 2026, the pentavalent change shown.
    {
        const Rows doses = t::epi::table_rows(analysis_slide(file, 6));
        ASSERT_EQ(doses.size(), 5u);
        EXPECT_EQ(doses[0].size(), 4u);
        for (std::size_t r : {1u, 2u}) EXPECT_NE(doses[r][3], ANALYSIS_DASH) << doses[r][0];
        const Rows coverage = t::epi::table_rows(analysis_slide(file, 7));
        ASSERT_EQ(coverage.size(), 5u);
        EXPECT_GE(analysis_figures(coverage), 4);
    }
    // Same contact: every contact's units side by side; a pointer only
    // with a note naming the unit it stands over.
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        const ooxml::Xml x = analysis_slide(file, 8 + i);
        const ooxml::Xml chart(file, "ppt/charts/chart" + std::to_string(5 + i) + ".xml");
        EXPECT_GT(chart.count("(//c:ser)[1]/c:cat//c:pt"), 0) << contacts[i].label;
        EXPECT_EQ(chart.count("//c:ser"), static_cast<int>(contacts[i].antigens.size())) << contacts[i].label;
        const int arrows = x.count("//p:sp[p:spPr/a:prstGeom/@prst='downArrow']");
        const std::string texts = t::epi::slide_paragraphs(x);
        if (arrows > 0)
            EXPECT_NE(texts.find(en ? "% gap" : "\u00e9cart "), std::string::npos) << texts;
        // Rota 3, given at the 14-week visit and compared with none of its
        // antigens, is named as left out wherever the period holds it.
        const bool rota3 = !contacts[i].left_out.empty() && ctx.model.total("Rota3").has_value();
        EXPECT_EQ(texts.find(en ? "Rota 3, also given at the 14-week visit, is not compared"
                                : "Rota 3, \u00e9galement administr\u00e9 \u00e0 la visite de 14 semaines") !=
                      std::string::npos,
                  rota3)
            << contacts[i].label << texts;
        if (!region && contacts[i].left_out.empty() == false) EXPECT_TRUE(rota3) << "the home holds Rota 3";
    }
}

INSTANTIATE_TEST_SUITE_P(Decks, EpiDeckAnalysisHome,
                         ::testing::Values(AnalysisCase{"REGION", "en"}, AnalysisCase{"Dunor", "en"},
                                           AnalysisCase{"Dunor", "fr"}),
                         [](const auto& info) { return analysis_case_name(info.param); });
