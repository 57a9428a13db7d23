// The performance deck's first slides on the shared sample homes: a
// regional and a Dunor deck, in English and French, under the microplan and
// the CIS source, carrying a cover, the plan and the dividers around the
// context, service offer, completeness, strategy, talks, variable
// completeness, trend and coverage grids, written to
// build/test-output/epi/deck/ and read back by XPath. LibreOffice converts
// the regional and the Dunor deck (English, microplan), one page a slide.
// The whole deck as the report build writes it: Dunor's second quarter in
// both languages (LibreOffice converts the English one) and the region's
// first half-year, in the reference deck's order, under
// build/test-output/epi/deck-whole/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/deck/deck.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/homes/deck_rows.hpp"
#include "legacy/epi_report/homes/deck_support.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace pptx = corvane::legacy::epi_report::epi_pptx;
namespace targets = corvane::legacy::epi_report::targets;
namespace i18n = corvane::legacy::epi_report::i18n;
namespace ooxml = corvane::testing::ooxml;
using Rows = std::vector<std::vector<std::string>>;

namespace {

const std::string DECK_DASH(corvane::legacy::epi_report::formatting::DASH);

struct DeckCase {
    const char* scope;
    const char* lang;
    const char* source;
};

std::string deck_case_name(const DeckCase& c) {
    return std::string(c.scope == std::string("REGION") ? "region" : "dunor") + "-" + c.lang + "-" + c.source;
}

// The slides of this deck in the reference deck's order, with a cover, the
// plan and the dividers; the path written.
fs::path write_test_deck(const DeckCase& c, pptx::Deck& deck) {
    i18n::set_lang(c.lang);
    const bool region = c.scope == std::string("REGION");
    const auto cache = region ? t::epi::home_cache(t::epi::epi_region_home()) : t::epi::dunor_cache();
    const epi_data::Model model = epi_data::build(cache, c.scope, "2026S1");
    const targets::Targets denominators = targets::load(c.source, c.scope, "2026");
    const auto ctx = t::epi::context_of(model, &denominators, c.lang);
    const std::string source = c.source == std::string(targets::MICROPLAN) ? i18n::T("2026 microplan", "microplan 2026")
                                                                            : i18n::T("CIS population", "population CIS");
    t::epi::set_district_labels(deck, ctx);
    deck.title(i18n::T("PERFORMANCE OF ROUTINE VACCINATION", "PERFORMANCE DE LA VACCINATION SYST\u00c9MATIQUE"),
               corvane::base::to_upper(ctx.scope_label()), ctx.period_label(), source);
    deck.outline("Plan", {{0, i18n::T("I. CONTEXT", "I. CONTEXTE")},
                          {0, i18n::T("VACCINATION SERVICE OFFER", "OFFRE DE SERVICE DE VACCINATION")}});
    t::epi::draw_first_slides(deck, ctx, source, true);
    const fs::path file = t::own_output_dir("epi/deck") / (deck_case_name(c) + ".pptx");
    deck.save(file);
    i18n::set_lang("en");
    return file;
}

ooxml::Xml slide_xml(const fs::path& file, std::size_t number) {
    return ooxml::Xml(file, "ppt/slides/slide" + std::to_string(number) + ".xml");
}

std::string slide_title(const ooxml::Xml& x) { return x.str("string((//p:sp)[1]//a:t)"); }

Rows slide_rows(const ooxml::Xml& x) { return t::epi::table_rows(x); }

// Slide number (from 1) of the first slide whose title starts so; 0 for none.
std::size_t find_slide(const fs::path& file, std::size_t count, const std::string& title) {
    for (std::size_t n = 1; n <= count; ++n)
        if (slide_title(slide_xml(file, n)).rfind(title, 0) == 0) return n;
    return 0;
}

std::size_t count_slides(const fs::path& file, std::size_t count, const std::string& title) {
    std::size_t found = 0;
    for (std::size_t n = 1; n <= count; ++n) found += slide_title(slide_xml(file, n)).rfind(title, 0) == 0 ? 1 : 0;
    return found;
}

// Some body cell (first column aside) carries a figure.
bool shows_figures(const Rows& rows) {
    for (std::size_t r = 1; r < rows.size(); ++r)
        for (std::size_t c = 1; c < rows[r].size(); ++c)
            if (rows[r][c] != DECK_DASH && !rows[r][c].empty()) return true;
    return false;
}

// What a test's name shows of its case (not the pointers' bytes).
void PrintTo(const DeckCase& c, std::ostream* out) { *out << deck_case_name(c); }

class EpiDeckHome : public ::testing::TestWithParam<DeckCase> {};

}  // namespace

TEST_P(EpiDeckHome, TheFirstSlidesReadBack) {
    const DeckCase c = GetParam();
    const bool region = c.scope == std::string("REGION");
    const bool fr = c.lang == std::string("fr");
    if (region) CORVANE_WHOLE_REGION_NATIVE_ONLY();
    pptx::Deck deck;
    const fs::path file = write_test_deck(c, deck);
    const std::size_t count = deck.slide_count();
    ASSERT_EQ(ooxml::Xml(file, "ppt/presentation.xml").str("string(//p:sldSz/@cx)"), "12192000");
    // The org-unit tree read once for the deck, at most.
    EXPECT_EQ(deck.tree_reads, 1);
    EXPECT_EQ(deck.gaps.size(), 1u);

    // Context: the counted lines and the targets the source carries.
    const std::size_t context = find_slide(file, count, fr ? "Contexte" : "Context");
    ASSERT_EQ(context, 3u);
    {
        const auto x = slide_xml(file, context);
        const std::string texts = x.str("string(//p:sp[2])");
        EXPECT_NE(texts.find(fr ? " DS avec microplan, " : " HD with microplan, "), std::string::npos) << texts;
        EXPECT_NE(texts.find(fr ? " FS dans l'arborescence DHIS2" : " HF in the DHIS2 tree"), std::string::npos);
        EXPECT_EQ(texts.find(fr ? "0 FS qui" : "0 HF which"), std::string::npos) << texts;
        const Rows rows = slide_rows(x);
        ASSERT_EQ(rows.size(), 6u);
        for (std::size_t r = 1; r < rows.size(); ++r) {
            // The sample's population holds no cohort of boys aged 9: the
            // boys have no target, never the girls'.
            const bool boys = rows[r][0].find("HPV") != std::string::npos &&
                              (rows[r][0].find("boys") != std::string::npos ||
                               rows[r][0].find("ar\u00e7ons") != std::string::npos);
            if (boys) EXPECT_EQ(rows[r][3], DECK_DASH) << rows[r][0];
            else EXPECT_NE(rows[r][3], DECK_DASH) << rows[r][0];
        }
    }

    // Service offer (regional deck): the ownership columns carry counts.
    const std::size_t offer = find_slide(file, count, fr ? "Offre de service de vaccination par DS" : "Vaccination Service Offer");
    if (region) {
        ASSERT_EQ(offer, context + 2);
        const Rows rows = slide_rows(slide_xml(file, offer));
        ASSERT_GT(rows.size(), 2u);
        EXPECT_EQ(rows[0][4], fr ? "FS PUBLIQUES" : "PUBLIC HF");
        EXPECT_EQ(rows[0][10], fr ? "FS CONFESSIONNELLES" : "CONFESSIONAL HF");
        EXPECT_EQ(rows.back()[0], "LOWMARCH");
        for (std::size_t col : {4u, 7u, 10u}) EXPECT_NE(rows.back()[col], "0") << col;
    } else {
        EXPECT_EQ(offer, 0u);
    }

    // Completeness: the chart, then its table.
    const std::size_t chart = find_slide(file, count, fr ? "Compl\u00e9tude et promptitude par" : "Completeness and timeliness by");
    ASSERT_EQ(chart, region ? offer + 1 : context + 2);
    {
        const auto x = slide_xml(file, chart);
        EXPECT_EQ(x.count("//c:chart"), 1);
        const Rows rows = slide_rows(slide_xml(file, chart + 1));
        ASSERT_GT(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], region ? "DISTRICT" : (fr ? "Formation sanitaire" : "Health Facility"));
        EXPECT_EQ(rows.back()[0], region ? "LOWMARCH" : "DUNOR");
        EXPECT_NE(rows.back()[5], DECK_DASH);
    }
    EXPECT_GE(deck.charts, 1);

    // Four variable-completeness and four trend slides.
    EXPECT_EQ(count_slides(file, count, fr ? "Compl\u00e9tude des variables " : "Completeness of variables "), 4u);
    EXPECT_EQ(count_slides(file, count, fr ? "Analyse de tendance " : "Trend analysis "), 4u);

    // The district deck's grids name their rows.
    if (!region) {
        const Rows strategy = slide_rows(slide_xml(file, chart + 2));
        EXPECT_EQ(strategy[0][0], fr ? "FORMATION SANITAIRE" : "HEALTH FACILITY");
        const Rows hpv = slide_rows(slide_xml(file, find_slide(file, count, fr ? "Vaccination HPV" : "HPV Vaccination")));
        EXPECT_EQ(hpv[0][0], fr ? "AIRE DE SANT\u00c9" : "HEALTH AREA");
        EXPECT_EQ(hpv.back()[0], "DUNOR");
    }

    // Every grid the sample carries figures for shows them.
    for (std::size_t n = 1; n <= count; ++n) {
        const auto x = slide_xml(file, n);
        if (x.count("//a:tbl") == 0) continue;
        EXPECT_TRUE(shows_figures(slide_rows(x))) << deck_case_name(c) << " slide " << n << ": " << slide_title(x);
    }
}

INSTANTIATE_TEST_SUITE_P(Decks, EpiDeckHome,
                         ::testing::Values(DeckCase{"REGION", "en", "microplan"}, DeckCase{"REGION", "fr", "microplan"},
                                           DeckCase{"REGION", "en", "cis"}, DeckCase{"REGION", "fr", "cis"},
                                           DeckCase{"Dunor", "en", "microplan"}, DeckCase{"Dunor", "fr", "microplan"},
                                           DeckCase{"Dunor", "en", "cis"}, DeckCase{"Dunor", "fr", "cis"}),
                         [](const auto& info) {
                             std::string name = deck_case_name(info.param);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// LibreOffice opens the regional and the Dunor deck: one PDF page a slide.
TEST(EpiDeckHomeConversion, TheRegionalAndTheDunorDeckConvert) {
    CORVANE_NATIVE_TOOLS_ONLY();
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    if (!t::have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
    pptx::Deck region_deck;
    pptx::Deck dunor_deck;
    const std::vector<fs::path> inputs{write_test_deck({"REGION", "en", "microplan"}, region_deck),
                                       write_test_deck({"Dunor", "en", "microplan"}, dunor_deck)};
    std::string log;
    const auto pdfs = t::soffice_convert_all(inputs, "pdf", t::own_output_dir("epi/deck/pdf"), &log);
    ASSERT_EQ(pdfs.size(), 2u);
    ASSERT_TRUE(pdfs[0] && pdfs[1]) << log;
    EXPECT_EQ(t::pdf_page_count(*pdfs[0]), static_cast<int>(region_deck.slide_count()));
    EXPECT_EQ(t::pdf_page_count(*pdfs[1]), static_cast<int>(dunor_deck.slide_count()));
    // Pictures of the regional context slide, completeness chart and first
    // trend table, kept beside the PDFs.
    const fs::path pictures = t::own_output_dir("epi/deck/png");
    for (const auto& [page, stem] : {std::pair{3, "context"}, std::pair{6, "completeness-chart"},
                                     std::pair{15, "trend-penta1"}}) {
        const std::string n = std::to_string(page);
        const auto r = t::run_command("pdftoppm -png -r 60 -singlefile -f " + n + " -l " + n + " " +
                                      t::shell_quote(corvane::base::path_text(*pdfs[0])) + " " +
                                      t::shell_quote(corvane::base::path_text(pictures / stem)));
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(fs::exists(pictures / (std::string(stem) + ".png"))) << stem;
    }
}

// ---------------------------------------------------------------------------
// The whole deck, as the report build writes it

namespace {

struct WholeDeck {
    fs::path file;
    pptx::BuildResult result;
};

// The deck of one scope, period, language and source, handed the home's
// cache, written to build/test-output/epi/deck-whole/.
WholeDeck write_whole_deck(const std::shared_ptr<corvane::legacy::epi_report::ingest_epi::Cache>& cache,
                           const DeckCase& c, const char* period) {
    const t::epi::ReportLanguage language(c.lang);
    corvane::legacy::epi_report::report_context::Memo memo(cache);
    const epi_data::Model& model = memo.model(c.scope, period);
    const targets::Targets denominators = targets::load(c.source, c.scope, "2026");
    auto ctx = t::epi::context_of(model, &denominators, c.lang);
    ctx.memo = &memo;
    const std::string source = c.source == std::string(targets::MICROPLAN) ? i18n::T("2026 microplan", "microplan 2026")
                                                                            : i18n::T("CIS population", "population CIS");
    const fs::path file = t::own_output_dir("epi/deck-whole") / (deck_case_name(c) + "-" + period + ".pptx");
    pptx::BuildResult result = pptx::build(ctx, source, file, cache);
    return {file, std::move(result)};
}

// The deck holds its rows in order, its counts are the file's, and every
// grid the sample feeds shows figures.
void expect_whole_deck(const WholeDeck& deck, const DeckCase& c) {
    const bool region = c.scope == std::string("REGION");
    const std::size_t count = deck.result.slides;
    std::size_t slide_parts = 0;
    std::size_t chart_parts = 0;
    for (const auto& name : ooxml::zip_names(deck.file)) {
        if (!name.ends_with(".xml")) continue;
        slide_parts += name.starts_with("ppt/slides/slide") ? 1 : 0;
        chart_parts += name.starts_with("ppt/charts/chart") ? 1 : 0;
    }
    EXPECT_EQ(count, slide_parts);
    EXPECT_EQ(static_cast<std::size_t>(deck.result.charts), chart_parts);
    EXPECT_GE(deck.result.gaps, 1u);
    const auto headings = t::epi::deck_headings(deck.file, count, false);
    const bool problems = find_slide(deck.file, count, c.lang == std::string("fr") ? "Actions prioritaires : probl"
                                                                                  : "Priority actions: data") != 0;
    t::epi::expect_deck_order(headings, t::epi::deck_order(region, c.lang == std::string("en"), problems));
    for (std::size_t n = 1; n <= count; ++n) {
        const auto x = slide_xml(deck.file, n);
        if (x.count("//a:tbl") == 0) continue;
        EXPECT_TRUE(shows_figures(slide_rows(x))) << deck_case_name(c) << " slide " << n << ": " << slide_title(x);
    }
    // The same-contact and equity charts carry the sample's doses.
    EXPECT_GE(deck.result.charts, 10) << deck_case_name(c);
}

}  // namespace

TEST(EpiWholeDeckHome, DunorInBothLanguagesAndLibreOfficeOpensIt) {
    const auto cache = t::epi::dunor_cache();
    const WholeDeck english = write_whole_deck(cache, {"Dunor", "en", "cis"}, "2026Q2");
    expect_whole_deck(english, {"Dunor", "en", "cis"});
    const WholeDeck french = write_whole_deck(cache, {"Dunor", "fr", "microplan"}, "2026Q2");
    expect_whole_deck(french, {"Dunor", "fr", "microplan"});

    CORVANE_NATIVE_TOOLS_ONLY();
    if (!t::have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
    std::string log;
    const auto pdfs = t::soffice_convert_all({english.file}, "pdf", t::own_output_dir("epi/deck-whole/pdf"), &log);
    ASSERT_EQ(pdfs.size(), 1u);
    ASSERT_TRUE(pdfs[0]) << log;
    EXPECT_EQ(t::pdf_page_count(*pdfs[0]), static_cast<int>(english.result.slides));
    // The SWOT page, kept beside the PDF.
    const std::size_t swot = find_slide(english.file, english.result.slides, "SWOT analysis");
    ASSERT_NE(swot, 0u);
    const fs::path picture = t::own_output_dir("epi/deck-whole/png") / "swot";
    const std::string n = std::to_string(swot);
    const auto r = t::run_command("pdftoppm -png -r 60 -singlefile -f " + n + " -l " + n + " " +
                                  t::shell_quote(corvane::base::path_text(*pdfs[0])) + " " +
                                  t::shell_quote(corvane::base::path_text(picture)));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(picture.parent_path() / "swot.png"));
}

TEST(EpiWholeDeckHome, TheRegionsHalfYear) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const DeckCase c{"REGION", "en", "microplan"};
    const WholeDeck deck = write_whole_deck(t::epi::home_cache(t::epi::epi_region_home()), c, "2026S1");
    expect_whole_deck(deck, c);
    EXPECT_NE(find_slide(deck.file, deck.result.slides, "Vaccination Service Offer by HD"), 0u);
}
