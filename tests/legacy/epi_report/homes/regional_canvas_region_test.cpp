// Sections 6 to 11 of the regional report on the whole region's sample home,
// for REGION 2026S1 and 2025 under both denominator sources: the grids and
// figures of 6.1 (6.1.8 with the years a history.json adds), the malaria
// vaccine areas of its three districts, the district stock and cold-chain
// totals of 7, the regional totals of 8 and the plan of 9. The half-year's
// document under each source is rendered through the EPI Word renderer,
// opened by python-docx and converted by LibreOffice.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/regional/regional.hpp"
#include "legacy/epi_report/targets/targets.hpp"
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
namespace regional = corvane::legacy::epi_report::epi_regional;
namespace fmt = corvane::legacy::epi_report::formatting;
namespace targets = corvane::legacy::epi_report::targets;
namespace config = corvane::legacy::epi_report::epi_config;
namespace figures = corvane::legacy::epi_report::figures;
namespace epi_docx = corvane::legacy::epi_report::epi_docx;
namespace ctxns = corvane::legacy::epi_report::report_context;
namespace t = corvane::testing;
using Names = std::vector<std::string>;

namespace {

std::string canvas_text(const fmt::Lines& lines) {
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

// The lines from the first that starts with `from` up to (not including)
// the next that starts with `to`.
fmt::Lines between(const fmt::Lines& lines, const std::string& from, const std::string& to) {
    auto begin = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.starts_with(from); });
    auto end = std::find_if(begin == lines.end() ? begin : begin + 1, lines.end(),
                            [&](const auto& l) { return l.starts_with(to); });
    return {begin, end};
}

std::size_t count_starting(const fmt::Lines& lines, const std::string& prefix) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.starts_with(prefix); }));
}

// One regional run over the home's cache, the history file of `history`
// beside it, figures drawn into its own folder.
struct CanvasRun {
    ctxns::Memo memo;
    targets::Targets denominators;
    figures::Figures writer;
    fs::path history_folder;

    CanvasRun(const std::string& period, std::string_view source)
        : memo(t::epi::home_cache(t::epi::epi_region_home())),
          denominators(targets::load(source, "REGION", period.substr(0, 4))),
          writer("REGION", period, "regional-canvas-" + period + "-" + std::string(source)),
          history_folder(t::own_output_dir("epi/regional-canvas/history-" + period + "-" + std::string(source))) {
        // Two earlier years of Penta 3 that the cache does not hold.
        corvane::base::write_file_atomic(
            history_folder / "history.json",
            R"({"Penta3": {"2023": {"_months": {"1": 410, "2": 395, "03": null}},)"
            R"( "2024": {"_months": {"1": 420, "2": 430}}}})");
    }
    ctxns::Context context(const std::string& period, const std::string& lang = "en") {
        ctxns::Context ctx{.model = memo.model("REGION", period),
                           .targets = &denominators,
                           .findings = nullptr,
                           .figures = &writer,
                           .scope = "REGION",
                           .period = period,
                           .lang = lang,
                           .history = {},
                           .memo = &memo};
        return ctx;
    }
    // Sections 6 to 11, with the history file read where the build reads it.
    fmt::Lines sections(const std::string& period) {
        const config::Folders saved = config::folders();
        config::redirect_parsed(history_folder);
        const auto ctx = context(period);
        fmt::Lines lines = regional::_vaccination(ctx);
        for (auto&& more : {regional::_logistics(ctx), regional::_communication(ctx), regional::_actions_finance(ctx)})
            lines.insert(lines.end(), more.begin(), more.end());
        config::set_folders(saved);
        return lines;
    }
};

// The closing balances the model holds under the district grid's columns.
std::size_t held_balances(const epi_data::Model& model) {
    std::size_t held = 0;
    for (const auto& [district, stock] : model.district_stock)
        for (const char* key : {"BCG", "OPV", "Penta", "PCV", "Rota", "MR", "YF", "IPV", "HPV", "Malaria", "Td"})
            if (const auto* bucket = stock.find(key); bucket && bucket->closing) ++held;
    return held;
}

void expect_canvas(const fmt::Lines& lines, std::size_t balances_held, bool found_carried, const std::string& what) {
    SCOPED_TRACE(what);
    const auto rows = t::epi::read_back(between(lines, "### 6.2.1", "### 6.2.2"));
    // 6.2.1: areas of each of the three districts, and no other district.
    for (const char* district : {"Dunor", "Hollin", "Mirebank"})
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const Names& r) { return r[0] == district; }))
            << district;
    for (const auto& row : rows)
        if (row[0] != "HD" && row[0] != "LOWMARCH")
            EXPECT_TRUE(row[0] == "Dunor" || row[0] == "Hollin" || row[0] == "Mirebank") << row[0];
    ASSERT_FALSE(rows.empty());
    EXPECT_NE(rows.back()[2], fmt::DASH);

    // Five figures of 6.1: two same-contact, two equity, the years.
    EXPECT_EQ(count_starting(between(lines, "## 6.", "### 6.2.1"), "!["), 5u) << canvas_text(lines);
    const auto years = canvas_text(between(lines, "### 6.1.8", "### 6.2.1"));
    EXPECT_NE(years.find("2023 805 over 3 months, 2024 850 over 2 months, 2025 "), std::string::npos) << years;

    // Section 7: district closing balances and the cold-chain totals.
    const auto stock = t::epi::read_back(between(lines, "*Table: Vaccine stock levels", "*Table: General status"));
    ASSERT_GT(stock.size(), 1u);
    std::size_t balances = 0;
    for (std::size_t r = 1; r < stock.size(); ++r)
        for (std::size_t c = 1; c < stock[r].size(); ++c) balances += stock[r][c] != fmt::DASH ? 1 : 0;
    // A district's balance stands only where every facility's card squares
    // over the period; each one the model holds is printed. The sample's
    // cards all square: every district shows its balances, the malaria
    // vaccine's in its three districts only.
    EXPECT_EQ(balances, balances_held);
    EXPECT_EQ(stock.size(), 22u);
    const auto vap = static_cast<std::size_t>(std::find(stock[0].begin(), stock[0].end(), "VAP") - stock[0].begin());
    ASSERT_LT(vap, stock[0].size());
    for (std::size_t r = 1; r < stock.size(); ++r) {
        SCOPED_TRACE(stock[r][0]);
        const bool gives_vap = stock[r][0] == "Dunor" || stock[r][0] == "Hollin" || stock[r][0] == "Mirebank";
        for (std::size_t c = 1; c < stock[r].size(); ++c)
            EXPECT_EQ(stock[r][c] != fmt::DASH, c != vap || gives_vap) << stock[0][c];
    }
    const auto cold = t::epi::read_back(between(lines, "*Table: General status", "*Table: Cold-chain equipment"));
    ASSERT_EQ(cold.size(), 7u);
    for (std::size_t r = 1; r < cold.size(); ++r) EXPECT_NE(cold[r][1], fmt::DASH) << cold[r][0];
    // Blank by design: the register grids.
    const auto energy = t::epi::read_back(between(lines, "*Table: Cold-chain equipment", "*Table: Operating"));
    for (std::size_t r = 1; r < energy.size(); ++r)
        for (std::size_t c = 1; c < energy[r].size(); ++c) EXPECT_EQ(energy[r][c], fmt::DASH);

    // Section 8: each district's own talks and children traced, which add
    // up to the regional totals (every sample row has its district).
    const auto column_sum = [](const std::vector<std::vector<std::string>>& rows, std::size_t column) {
        double sum = 0;
        for (std::size_t r = 1; r + 1 < rows.size(); ++r)
            if (rows[r][column] != fmt::DASH) sum += *corvane::legacy::epi_report::targets::number(rows[r][column]);
        return fmt::num(sum);
    };
    const auto talks = t::epi::read_back(between(lines, "## 8.", "*Table: Educational talks during outreach"));
    ASSERT_FALSE(talks.empty());
    EXPECT_EQ(talks.back()[0], "Regional total");
    EXPECT_NE(talks.back()[2], fmt::DASH);
    EXPECT_NE(talks[1][1], fmt::DASH);
    EXPECT_EQ(column_sum(talks, 1), talks.back()[1]);
    EXPECT_EQ(column_sum(talks, 2), talks.back()[2]);
    // The children to trace, and from 2026 (the form's new line) those
    // found and the achievement.
    const auto tracing = t::epi::read_back(between(lines, "*Table: Children lost to follow-up", "**"));
    ASSERT_EQ(tracing.size(), 23u);
    EXPECT_EQ(tracing.back()[0], "Regional total");
    EXPECT_NE(tracing.back()[1], fmt::DASH);
    EXPECT_EQ(tracing.back()[2] != fmt::DASH, found_carried);
    EXPECT_EQ(tracing.back()[3] != fmt::DASH, found_carried);
    for (std::size_t r = 1; r + 1 < tracing.size(); ++r) EXPECT_NE(tracing[r][1], fmt::DASH) << tracing[r][0];
    EXPECT_EQ(column_sum(tracing, 1), tracing.back()[1]);
    // The temperature grid: each district's readings and alarms.
    const auto temperature =
        t::epi::read_back(between(lines, "*Table: Temperature monitoring", "*Table: Logistics challenges"));
    ASSERT_EQ(temperature.size(), 22u);
    for (std::size_t r = 1; r < temperature.size(); ++r) EXPECT_NE(temperature[r][1], fmt::DASH) << temperature[r][0];

    // Section 9: a plan of district rows.
    const auto plan = t::epi::read_back(between(lines, "## 9.", "## 10."));
    ASSERT_GT(plan.size(), 1u);
    EXPECT_NE(plan[1][0], fmt::DASH);
}

std::string pdf_page_text(const fs::path& pdf, int page) {
    return t::run_command("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                          t::shell_quote(pdf.string()) + " -")
        .output;
}

// The first page, from `from` on, whose text holds `heading`; 0 for none.
int page_holding(const fs::path& pdf, int pages, int from, const std::string& heading) {
    for (int page = from; page <= pages; ++page)
        if (pdf_page_text(pdf, page).find(heading) != std::string::npos) return page;
    return 0;
}

// Opened by python-docx, converted by LibreOffice, and the pages of
// sections 6 and 7 kept as pictures beside the documents.
void expect_converted(const std::vector<fs::path>& documents) {
    CORVANE_NATIVE_TOOLS_ONLY();
    const std::string check = "import docx,sys\n"
                              "from docx.enum.section import WD_ORIENT\n"
                              "for p in sys.argv[1:]:\n"
                              "    d = docx.Document(p)\n"
                              "    assert len(d.tables) > 20 and len(d.inline_shapes) >= 5, p\n"
                              "    assert any(s.orientation == WD_ORIENT.LANDSCAPE for s in d.sections), p\n"
                              "print('ok')\n";
    EXPECT_EQ(t::run_python(check, documents), "ok\n");
    if (!t::have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
    const fs::path kept = t::own_output_dir("epi/regional-canvas/converted");
    std::string log;
    const auto pdfs = t::soffice_convert_all(documents, "pdf", kept, &log);
    ASSERT_EQ(pdfs.size(), documents.size());
    for (std::size_t i = 0; i < pdfs.size(); ++i) {
        SCOPED_TRACE(documents[i].filename().string());
        ASSERT_TRUE(pdfs[i]) << log;
        const int pages = t::pdf_page_count(*pdfs[i]);
        ASSERT_GT(pages, 3);
        // The contents list names the sections too: the heading is looked
        // for after the page that lists it.
        const int listed = page_holding(*pdfs[i], pages, 1, "6. Vaccination performance");
        const int six = page_holding(*pdfs[i], pages, listed + 1, "6. Vaccination performance");
        const int seven = page_holding(*pdfs[i], pages, std::max(six, 1), "7. Vaccine, cold-chain and logistics");
        const int eight = page_holding(*pdfs[i], pages, std::max(seven, 1), "8. Communication and social mobilisation");
        ASSERT_GT(six, 0);
        ASSERT_GT(seven, six);
        ASSERT_GE(eight, seven);
        const fs::path png = kept / "png" / documents[i].stem();
        fs::create_directories(png.parent_path());
        t::run_command("pdftoppm -png -r 40 -f " + std::to_string(six) + " -l " + std::to_string(eight) + " " +
                       t::shell_quote(pdfs[i]->string()) + " " + t::shell_quote(png.string()));
        std::size_t pictures = 0;
        for (const auto& entry : fs::directory_iterator(png.parent_path()))
            pictures += entry.path().filename().string().starts_with(png.filename().string()) ? 1 : 0;
        EXPECT_EQ(pictures, static_cast<std::size_t>(eight - six + 1));
    }
}

}  // namespace

TEST(EpiRegionCanvas, SectionsSixToElevenCarryTheHomeFigures) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    corvane::legacy::epi_report::i18n::set_lang("en");
    std::vector<fs::path> documents;
    for (const std::string period : {"2026S1", "2025"})
        for (const std::string_view source : {targets::MICROPLAN, targets::CIS}) {
            CanvasRun run(period, source);
            const auto lines = run.sections(period);
            expect_canvas(lines, held_balances(run.memo.model("REGION", period)), period == "2026S1",
                          period + " " + std::string(source));
            if (period == "2026S1") {
                const fs::path md = t::own_output_dir("epi/regional-canvas") /
                                    ("regional_canvas_2026S1_" + std::string(source) + ".md");
                fmt::Lines doc{"# Regional EPI report", ""};
                doc.insert(doc.end(), lines.begin(), lines.end());
                corvane::base::write_file_atomic(md, canvas_text(doc));
                epi_docx::Renderer renderer;
                const fs::path docx = renderer.render(md, "REGION", "en");
                ASSERT_TRUE(fs::exists(docx));
                t::ooxml::Xml xml(docx, "word/document.xml");
                EXPECT_GE(xml.count("//w:drawing"), 5);
                EXPECT_GE(xml.count("//w:pgSz[@w:orient='landscape']"), 2);
                documents.push_back(docx);
            }
            fs::remove_all(run.writer.folder());
        }
    expect_converted(documents);
}
