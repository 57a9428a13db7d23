// Section 4.1.3 of Dunor on the shared Dunor home, as the report driver
// will make its context (the model and denominators of the build's memo,
// the history of the same period in the years the cache holds, the run's
// figure writer): for the first quarter of 2026 under the microplan in
// English, January 2026 under the CIS extract in French and the year 2025
// in English, every block shows its table, chart or sentence.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/district/context_and_coverage.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "legacy/epi_report/word/figures.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace sections = corvane::legacy::epi_report::epi_sections;
namespace voc = corvane::legacy::epi_report::epi_vocabulary;
namespace figures = corvane::legacy::epi_report::figures;
namespace formatting = corvane::legacy::epi_report::formatting;
namespace periods = corvane::legacy::epi_report::periods;
namespace targets = corvane::legacy::epi_report::targets;
namespace ctxns = corvane::legacy::epi_report::report_context;
using namespace corvane::testing::epi;
using Texts = std::vector<std::string>;

namespace {

struct Run {
    const char* period;
    const char* source;
    const char* lang;
    const char* earlier;  // the period compared with, or "" for none
};

std::size_t starting(const Texts& lines, const std::string& start) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); }));
}

// The index of the first line equal to `wanted` at or after `from`, or the
// number of lines.
std::size_t line_at(const Texts& lines, const std::string& wanted, std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i] == wanted) return i;
    return lines.size();
}

// The table rows among lines [from, to).
std::vector<Texts> rows_between(const Texts& lines, std::size_t from, std::size_t to) {
    return read_back(Texts(lines.begin() + static_cast<std::ptrdiff_t>(from),
                           lines.begin() + static_cast<std::ptrdiff_t>(std::min(to, lines.size()))));
}

void check_run(const Run& run) {
    SCOPED_TRACE(std::string(run.period) + " " + run.source + " " + run.lang);
    const bool fr = std::string(run.lang) == "fr";
    ReportLanguage language(run.lang);
    const auto cache = dunor_cache();
    ctxns::Memo memo(cache);
    const epi_data::Model& model = memo.model("Dunor", run.period);
    const targets::Targets& t = memo.targets(run.source, "Dunor", periods::year_of(run.period));
    figures::Figures writer("Dunor", run.period, std::string("coverage-home-") + run.period + "-" + run.lang);
    auto ctx = context_of(model, &t, run.lang);
    ctx.figures = &writer;
    ctx.memo = &memo;
    ctx.history = epi_report::build_history(memo, "Dunor", run.period);
    const Texts lines = sections::coverage_by_antigen(ctx);

    // The antigen table: twenty rows in report order, HepB 0 without target.
    const std::size_t area_heading =
        line_at(lines, fr ? "#### Couverture par aire de sant\u00e9" : "#### Coverage by health area");
    ASSERT_LT(area_heading, lines.size());
    const auto antigen_rows = rows_between(lines, 0, area_heading);
    ASSERT_EQ(antigen_rows.size(), 21u);
    for (std::size_t i = 0; i < voc::DOSE_ORDER.size(); ++i)
        EXPECT_EQ(antigen_rows[i + 1][0], voc::label_of(voc::DOSE_ORDER[i]));
    EXPECT_EQ(antigen_rows[2][2], "\u2014");
    EXPECT_EQ(antigen_rows[2][3], "\u2014");
    // Its chart and the area chart; the commentary and the HepB 0 note.
    EXPECT_EQ(starting(lines, "!["), 2u);
    EXPECT_EQ(writer.count(), 2);
    EXPECT_EQ(starting(lines, fr ? "![Couverture par antig\u00e8ne, " : "![Coverage by antigen, "), 1u);
    const auto commentary = [&](const std::string& words) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(words) != std::string::npos; });
    };
    EXPECT_GE(commentary(fr ? " sont rest\u00e9s en de\u00e7\u00e0, du plus faible" : " fell short, lowest first: ") +
                  commentary(fr ? " ont atteint l'objectif de 90 %" : " reached the 90% objective"),
              1);
    ASSERT_TRUE(model.total("HepB0"));
    EXPECT_EQ(starting(lines, formatting::num(model.total("HepB0")) +
                                  (fr ? " doses de HepB 0 ont " : " doses of HepB 0 were recorded.")),
              1u);
    // The comparison with the same period a year earlier, where the months agree.
    const std::string against = fr ? "Par rapport \u00e0 " : "Against ";
    if (*run.earlier) {
        const std::string label = periods::label(run.earlier, run.lang);
        EXPECT_GE(starting(lines, against + label + ", "), 1u);
    } else {
        EXPECT_EQ(starting(lines, against), 0u);
    }

    // The area table: every area of the model, then the total and objective rows.
    const std::size_t landscape = line_at(lines, "[[PAGE:LANDSCAPE]]", area_heading);
    ASSERT_LT(landscape, lines.size());
    const auto area_rows = rows_between(lines, area_heading, landscape);
    ASSERT_EQ(area_rows.size(), model.area_names().size() + 3);
    EXPECT_EQ(area_rows[area_rows.size() - 2][0], "**Total**");
    EXPECT_EQ(area_rows.back(), (Texts{fr ? "**Objectif**" : "**Objective**", "", "", "90%", "", "90%", "<7%"}));
    EXPECT_EQ(starting(lines, fr ? "![Couverture Penta 1 par aire" : "![Penta 1 coverage by health area"), 1u);

    // The wide grid on its landscape page, the district's total row last.
    const std::size_t portrait = line_at(lines, "[[PAGE:PORTRAIT]]", landscape);
    ASSERT_LT(portrait, lines.size());
    const auto grid = rows_between(lines, landscape, portrait);
    ASSERT_GE(grid.size(), model.area_names().size() + 3);
    EXPECT_EQ(grid.back()[0], "DUNOR");
    // The district's row is the district's own coverage, the antigen
    // table's: its target, not its areas' targets added.
    const auto figure = [](const std::string& cell) {
        std::string out;
        for (const char c : cell)
            if ((c >= '0' && c <= '9') || c == '.' || c == ',') out += c;
        return out;
    };
    for (const auto& [antigen, header] : {std::pair{"Penta1", "PENTA1"}, std::pair{"Penta3", "PENTA3"}}) {
        const std::string label = voc::label_of(antigen);
        const auto column = std::find(grid[0].begin(), grid[0].end(), std::string(header));
        ASSERT_NE(column, grid[0].end()) << label;
        const auto row = std::find_if(antigen_rows.begin(), antigen_rows.end(),
                                      [&](const Texts& r) { return !r.empty() && r[0] == label; });
        ASSERT_NE(row, antigen_rows.end()) << label;
        EXPECT_FALSE(figure((*row)[3]).empty()) << label;
        EXPECT_EQ(figure(grid.back()[static_cast<std::size_t>(column - grid[0].begin())]), figure((*row)[3])) << label;
    }
    EXPECT_EQ(grid[0].size(), 18u);
    EXPECT_TRUE(lines[portrait + 2].starts_with(fr ? "La ligne sous l'en-t\u00eate" : "The row under the header"));

    // The lowest areas on a second landscape page: at most five of those
    // with a Penta 1 coverage, lowest first; the rest counted below.
    std::size_t ranked = 0;
    for (const auto& area : model.area_names())
        if (formatting::coverage(model.area(area, "Penta1"), ctx.area_target(area, "surviving_infants"))) ++ranked;
    EXPECT_GE(ranked, 4u);
    const std::size_t second = line_at(lines, "[[PAGE:LANDSCAPE]]", portrait);
    ASSERT_LT(second, lines.size());
    const std::size_t back = line_at(lines, "[[PAGE:PORTRAIT]]", second);
    ASSERT_LT(back, lines.size());
    const auto lowest = rows_between(lines, second, back);
    ASSERT_EQ(lowest.size(), std::min<std::size_t>(ranked, 5) + 1);
    EXPECT_EQ(lowest[0].size(), 21u);
    for (std::size_t i = 2; i < lowest.size(); ++i) {
        const auto penta1 = [&](std::size_t row) {
            return formatting::coverage(model.area(lowest[row][0], "Penta1"),
                                        ctx.area_target(lowest[row][0], "surviving_infants"));
        };
        EXPECT_LE(*penta1(i - 1), *penta1(i)) << lowest[i][0];
    }
    EXPECT_EQ(lines.size(), back + (ranked > 5 ? 4 : 2));
}

}  // namespace

TEST(EpiCoverageDunorHome, FirstQuarterUnderTheMicroplan) { check_run({"2026Q1", "microplan", "en", "2025Q1"}); }

TEST(EpiCoverageDunorHome, JanuaryUnderTheCisExtractInFrench) { check_run({"202601", "cis", "fr", "202501"}); }

TEST(EpiCoverageDunorHome, TheYear2025) { check_run({"2025", "microplan", "en", ""}); }
