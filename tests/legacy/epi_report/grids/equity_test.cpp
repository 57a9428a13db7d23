// Coverage equity: health areas counted by band for the deck's chart
// columns, and the regional report's equity section (chart, band lines,
// summary by district) against golden Markdown in both languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "legacy/epi_report/word/figures.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace ref = corvane::legacy::epi_report::epi_reference_tables;
namespace figures = corvane::legacy::epi_report::figures;
namespace periods = corvane::legacy::epi_report::periods;
namespace ctxns = corvane::legacy::epi_report::report_context;
using Names = std::vector<std::string>;
using Value = std::optional<double>;

namespace {

std::map<std::string, int> plain(const ref::BandCounts& counts) {
    std::map<std::string, int> out;
    for (const auto& [label, count] : counts) out[label] = count;
    return out;
}

}  // namespace

TEST(EpiBandCounts, PlacesEachCoverageInItsBand) {
    const std::map<std::string, Value> coverage{{"zero", 0.0},
                                                {"just under half", 49.99},
                                                {"half", 50.0},
                                                {"under 80", 79.99},
                                                {"eighty", 80.0},
                                                {"hundred", 100.0},
                                                {"a hair over", 100.0000005},
                                                {"over", 100.000001},
                                                {"far over", 250.0},
                                                {"negative", -5.0},
                                                {"none", std::nullopt}};
    Names names;
    for (const auto& [name, value] : coverage) names.push_back(name);
    const auto counts = ref::band_counts(names, [&](const std::string& n) { return coverage.at(n); });
    Names labels;
    for (const auto& [label, count] : counts) labels.push_back(label);
    EXPECT_EQ(labels, (Names{"Nber HA 0-49 VC", "Nber HA 50-79 VC", "Nber HA 80-100 VC", "Nber HA >100 VC"}));
    // The absent coverage is left out and the negative one fits no band.
    EXPECT_EQ(plain(counts),
              (std::map<std::string, int>{
                  {"Nber HA 0-49 VC", 2}, {"Nber HA 50-79 VC", 2}, {"Nber HA 80-100 VC", 3}, {"Nber HA >100 VC", 2}}));
    const auto absent = ref::band_counts({"a", "b"}, [](const std::string&) { return Value(); });
    for (const auto& [label, count] : absent) EXPECT_EQ(count, 0) << label;
    EXPECT_EQ(absent.size(), 4u);
}

TEST(EpiEquityColumns, DistrictAndRegionalDecks) {
    // A district deck: one column, the scope in capitals, over its areas.
    const auto district = ref::equity_columns("Dunor", {{"Elsewhere", "x"}}, {"b", "A", "c", "A"}, false);
    EXPECT_EQ(district.labels, Names{"DUNOR"});
    ASSERT_NE(district.areas.find("DUNOR"), nullptr);
    EXPECT_EQ(*district.areas.find("DUNOR"), (Names{"A", "b", "c"}));

    // A regional deck: districts compared case-folded, unlisted ones left
    // out, a district without areas an empty column, labels unchanged.
    const auto regional = ref::equity_columns(
        "REGION", {{"DUNOR", "b"}, {"dunor", "A"}, {"Dunor", "c"}, {"Dunor", "A"}, {"Nowhere", "z"}},
        {"Hollin", "Dunor"}, true);
    EXPECT_EQ(regional.labels, (Names{"Hollin", "Dunor"}));
    ASSERT_EQ(regional.areas.size(), 2u);
    EXPECT_EQ(*regional.areas.find("Dunor"), (Names{"A", "b", "c"}));
    EXPECT_TRUE(regional.areas.find("Hollin")->empty());
}

class EpiEquitySection : public corvane::testing::epi::report::EpiReportDeployment {
protected:
    // Penta 3 over three districts, two with an area under 50% and one
    // whose only area has no coverage, no area between 80% and 100%; MR 1 over
    // eight districts, one above 100%, three areas in all; and no
    // district at all.
    std::string sections(const char* lang) {
        corvane::testing::epi::ReportLanguage language(lang);
        const epi_data::Model model("REGION", "2026Q1", periods::months_for("2026Q1"));
        figures::Figures figures("REGION", "2026Q1", std::string("equity_") + lang);
        const ctxns::Context ctx{.model = model,
                                 .targets = nullptr,
                                 .findings = nullptr,
                                 .figures = &figures,
                                 .scope = "REGION",
                                 .period = "2026Q1",
                                 .lang = lang,
                                 .history = {}};
        const std::map<std::string, Names> areas{{"Alder", {"a1", "a2"}},      {"Birch", {"b1"}},
                                                 {"Cedar", {"c1", "c2"}},      {"D1", {"over"}},
                                                 {"Upper | Ridge", {"upper"}}, {"D3", {"middle"}}};
        const std::map<std::string, double> coverage{{"a1", 10},    {"a2", 120},   {"c1", 49.99}, {"c2", -5},
                                                     {"over", 150}, {"upper", 85}, {"middle", 60}};
        const auto areas_of = [&](const std::string& d) {
            const auto found = areas.find(d);
            return found == areas.end() ? Names{} : found->second;
        };
        const auto coverage_of = [&](const std::string& area, const std::string&) -> Value {
            const auto found = coverage.find(area);
            return found == coverage.end() ? Value() : Value(found->second);
        };
        std::vector<std::string> lines;
        const auto add = [&](const std::vector<std::string>& more) {
            lines.insert(lines.end(), more.begin(), more.end());
        };
        add(ref::equity(ctx, "Penta3", {"Alder", "Birch", "Cedar"}, areas_of, coverage_of));
        add(ref::equity(ctx, "MR1", {"D1", "Upper | Ridge", "D3", "D4", "D5", "D6", "D7", "D8"}, areas_of,
                        coverage_of));
        add(ref::equity(ctx, "MR1", {}, areas_of, coverage_of));
        EXPECT_EQ(figures.count(), 2);  // nothing drawn without districts
        std::string text;
        const std::string folder = corvane::base::path_text(figures.folder());
        for (auto line : lines) {
            // The picture's path without the run's folder, its separators
            // the same on every system.
            if (const auto at = line.find(folder); at != std::string::npos) {
                line.replace(at, folder.size(), "<FIGURES>");
                std::replace(line.begin() + static_cast<std::ptrdiff_t>(at), line.end(), '\\', '/');
            }
            text += line + "\n";
        }
        return text;
    }
};

TEST_F(EpiEquitySection, GoldenEnglish) {
    corvane::testing::epi::report::expect_golden(sections("en"), "equity_en.md");
}

TEST_F(EpiEquitySection, GoldenFrench) { corvane::testing::epi::report::expect_golden(sections("fr"), "equity_fr.md"); }

TEST_F(EpiEquitySection, BandLinesAddUpToTheAreasListed) {
    corvane::testing::epi::ReportLanguage language("en");
    const epi_data::Model model("REGION", "2026Q1", periods::months_for("2026Q1"));
    const ctxns::Context ctx{.model = model,
                             .targets = nullptr,
                             .findings = nullptr,
                             .figures = nullptr,
                             .scope = "REGION",
                             .period = "2026Q1",
                             .lang = "en",
                             .history = {}};
    // Without a figure writer the section is written without its chart.
    const auto lines = ref::equity(
        ctx, "Penta3", {"A", "B"},
        [](const std::string& d) {
            return d == "A" ? Names{"x", "y"} : Names{"z"};
        },
        [](const std::string& area, const std::string&) { return area == "y" ? Value(95.0) : Value(); });
    ASSERT_GE(lines.size(), 6u);
    EXPECT_TRUE(lines[0].starts_with("*Source: "));
    // The two areas without coverage are no coverage of 0: counted apart,
    // and the bands add up to the one area with a coverage.
    EXPECT_EQ(lines[2], "- 0/1 HA had coverages less than 50% (0.0%)");
    EXPECT_EQ(lines[4], "- 1/1 HA had coverages between 80%-100% (100.0%)");
    EXPECT_EQ(lines[6], "- 2 HA without data (no doses or no target), counted in no band");
}
