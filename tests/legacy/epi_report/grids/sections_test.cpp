// The routine performance, HPV, pregnant women and unvaccinated children
// grids on look-ups given as tables, the year-on-year line on hand-made
// history, and their sections with the years compared written as report
// Markdown for three districts, English and French, against golden files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/text_forms.hpp"
#include "legacy/epi_report/grids/grid_support.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "legacy/epi_report/word/figures.hpp"

namespace ref = corvane::legacy::epi_report::epi_reference_tables;
namespace fmt = corvane::legacy::epi_report::formatting;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace figures = corvane::legacy::epi_report::figures;
namespace targets = corvane::legacy::epi_report::targets;
namespace ctxns = corvane::legacy::epi_report::report_context;
using ref::Value;
using Row = std::vector<std::string>;
using Names = std::vector<std::string>;
using Lang = corvane::testing::epi::ReportLanguage;

namespace {

constexpr auto DASH = "\u2014";
const Value NONE = std::nullopt;

using corvane::testing::epi::lookup;
using corvane::testing::epi::per_unit;
using corvane::testing::epi::Table;
const ref::UnitValue no_completeness = [](const std::string&) -> Value { return std::nullopt; };

std::vector<std::string> quarter() { return {"202601", "202602", "202603"}; }

// A model holding only scope totals.
std::unique_ptr<epi_data::Model> totals_model(const std::string& period, const std::map<std::string, double>& totals) {
    auto model = std::make_unique<epi_data::Model>("REGION", period, quarter());
    for (const auto& [key, value] : totals) model->indicators.set(key, value);
    return model;
}

ctxns::Context context(const epi_data::Model& model, const targets::Targets* t, const std::string& lang,
                       figures::Figures* writer = nullptr) {
    auto ctx = corvane::testing::epi::context_of(model, t, lang);
    ctx.figures = writer;
    return ctx;
}

std::size_t column_of(const ref::Grid& grid, const std::string& header) {
    for (std::size_t c = 0; c < grid.headers.size(); ++c)
        if (grid.headers[c] == header) return c;
    ADD_FAILURE() << header;
    return 0;
}

std::string joined(const fmt::Lines& lines) {
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

bool holds(const fmt::Lines& lines, const std::string& text) {
    for (const auto& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Routine performance

TEST(EpiRoutineGrid, HeadersAndObjectiveRow) {
    Lang en("en");
    const auto grid = ref::routine_performance_grid({}, lookup({}), lookup({}), no_completeness);
    ASSERT_EQ(grid.headers.size(), 23u);
    EXPECT_EQ(grid.headers[0], "HD");
    EXPECT_EQ(grid.headers[1], "Completeness");
    EXPECT_EQ(grid.headers[19], "MR2");
    EXPECT_EQ(grid.headers[22], "MRDR");
    ASSERT_EQ(grid.rows.size(), 2u);
    EXPECT_EQ(grid.rows[0][0], "");
    EXPECT_EQ(grid.rows[0][1], "");
    EXPECT_EQ(grid.rows[0][2], "90%");
    EXPECT_EQ(grid.rows[0][19], "90%");
    EXPECT_EQ(grid.rows[0][20], "<7%");
    EXPECT_EQ(grid.rows[0][21], "<10%");
    // No units: dashes under every antigen and rate, an empty completeness.
    const Row& total = grid.rows[1];
    EXPECT_EQ(total[0], "LOWMARCH");
    EXPECT_EQ(total[1], "");
    for (std::size_t c = 2; c < 23; ++c) EXPECT_EQ(total[c], DASH) << c;
    Lang fr("fr");
    const auto french = ref::routine_performance_grid({}, lookup({}), lookup({}), no_completeness, 0.0);
    EXPECT_EQ(french.headers[1], "Compl\u00e9tude");
    EXPECT_EQ(french.rows[0], grid.rows[0]);
    EXPECT_EQ(french.rows[1][1], "{{R}}0\u202f%");
}

// The region's total pairs each antigen's doses with the targets of the
// same units: a unit without a denominator cannot lift it.
TEST(EpiRoutineGrid, TotalPairsDosesWithTargets) {
    Lang en("en");
    struct Case {
        const char* what;
        Table doses;
        Table targets;
        std::string bcg_total;
    };
    const std::vector<Case> cases{
        {"40 over 50, 30 with no target", {{"A", {{"BCG", 40.0}}}, {"B", {{"BCG", 30.0}}}},
         {{"A", {{"live_births", 50.0}}}}, "{{G}}80.0%"},
        {"a zero target keeps its doses out", {{"A", {{"BCG", 40.0}}}, {"B", {{"BCG", 30.0}}}},
         {{"A", {{"live_births", 50.0}}}, {"B", {{"live_births", 0.0}}}}, "{{G}}80.0%"},
        {"only zero targets", {{"A", {{"BCG", 40.0}}}}, {{"A", {{"live_births", 0.0}}}}, DASH},
        {"a target without doses still counts", {{"A", {{"BCG", 40.0}}}},
         {{"A", {{"live_births", 50.0}}}, {"B", {{"live_births", 50.0}}}}, "{{R}}40.0%"},
        {"both over their own targets", {{"A", {{"BCG", 60.0}}}, {"B", {{"BCG", 40.0}}}},
         {{"A", {{"live_births", 50.0}}}, {"B", {{"live_births", 50.0}}}}, "{{G}}100.0%"},
    };
    for (const auto& c : cases) {
        const auto grid = ref::routine_performance_grid({"A", "B"}, lookup(c.doses), lookup(c.targets), no_completeness);
        EXPECT_EQ(grid.rows.back()[column_of(grid, "BCG")], c.bcg_total) << c.what;
    }
    // The unit rows: a dash for the missing and the zero target.
    const auto grid = ref::routine_performance_grid({"A", "B"}, lookup(cases[1].doses), lookup(cases[1].targets),
                                                    per_unit({{"A", 85.0}}));
    EXPECT_EQ(grid.rows[1][1], "{{Y}}85%");  // the reporting band
    EXPECT_EQ(grid.rows[2][1], DASH);
    EXPECT_EQ(grid.rows[1][2], "{{G}}80.0%");
    EXPECT_EQ(grid.rows[2][2], DASH);
}

// A district's deck closes on the district's own target: its areas'
// targets (here 100 + 100) need not add up to it (150).
TEST(EpiRoutineGrid, AScopeTotalIsTheScopesOwnCoverage) {
    Lang en("en");
    const Table doses{{"A", {{"Penta1", 60.0}}}, {"B", {{"Penta1", 60.0}}}};
    const Table denominators{{"A", {{"surviving_infants", 100.0}}}, {"B", {{"surviving_infants", 100.0}}}};
    const ref::ScopeTotal district{[](const std::string& antigen) -> Value {
                                       return antigen == "Penta1" ? Value(120.0) : std::nullopt;
                                   },
                                   [](const std::string& field) -> Value {
                                       return field == "surviving_infants" ? Value(150.0) : std::nullopt;
                                   }};
    const auto summed = ref::routine_performance_grid({"A", "B"}, lookup(doses), lookup(denominators), no_completeness);
    EXPECT_EQ(summed.rows.back()[column_of(summed, "PENTA 1")], "{{Y}}60.0%");
    const auto own = ref::routine_performance_grid({"A", "B"}, lookup(doses), lookup(denominators), no_completeness,
                                                   std::nullopt, &district);
    EXPECT_EQ(own.rows.back()[column_of(own, "PENTA 1")], "{{G}}80.0%");
    EXPECT_EQ(own.rows.back()[column_of(own, "BCG")], DASH);  // no target of the scope
    EXPECT_EQ(own.rows[1][column_of(own, "PENTA 1")], "{{Y}}60.0%");
}

TEST(EpiRoutineGrid, DenominatorsAndDropouts) {
    Lang en("en");
    const Table doses{{"A",
                       {{"BCG", 90.0}, {"OPV0", 80.0}, {"Penta1", 120.0}, {"Penta3", 130.0}, {"MR1", 70.0},
                        {"MR2", 30.0}}},
                      {"B", {{"Penta1", 80.0}, {"Penta3", 40.0}, {"BCG", 100.0}}}};
    const Table denominators{{"A", {{"live_births", 100.0}, {"surviving_infants", 200.0}, {"children_12_23m", 60.0}}},
                             {"B", {{"surviving_infants", 100.0}}}};
    const auto grid = ref::routine_performance_grid({"A", "B"}, lookup(doses), lookup(denominators), no_completeness);
    const Row& a = grid.rows[1];
    EXPECT_EQ(a[column_of(grid, "BCG")], "{{G}}90.0%");    // over live births
    EXPECT_EQ(a[column_of(grid, "PENTA 1")], "{{Y}}60.0%");  // over surviving infants
    EXPECT_EQ(a[column_of(grid, "MR2")], "{{Y}}50.0%");      // over the 12-23 month cohort
    EXPECT_EQ(a[column_of(grid, "SDOR")], "{{R}}To validate");
    EXPECT_EQ(a[column_of(grid, "MRDR")], "{{R}}57.1%");
    // Dropout totals take every unit's doses: Penta 200 to 170.
    const Row& total = grid.rows.back();
    EXPECT_EQ(total[column_of(grid, "SDOR")], "{{R}}15.0%");
    EXPECT_EQ(total[column_of(grid, "GDOR")], "{{R}}63.2%");  // BCG 190 to MR1 70
    EXPECT_EQ(total[column_of(grid, "PENTA 1")], "{{Y}}66.7%");  // 200 over 300
}

// The gap in children pairs the doses and targets of the same units.
TEST(EpiRoutineSection, GapOverTheSameUnits) {
    Lang en("en");
    const auto model = totals_model("2026Q1", {});
    const auto ctx = context(*model, nullptr, "en");
    struct Case {
        const char* what;
        Table doses;
        Table targets;
        std::optional<std::string> gap;
    };
    const std::vector<Case> cases{
        {"a unit without target leaves its doses out", {{"A", {{"Penta1", 40.0}}}, {"B", {{"Penta1", 30.0}}}},
         {{"A", {{"surviving_infants", 50.0}}}}, "the gap is 10 children"},
        {"a unit without doses leaves its target out", {{"A", {{"Penta1", 40.0}}}},
         {{"A", {{"surviving_infants", 50.0}}}, {"B", {{"surviving_infants", 100.0}}}}, "the gap is 10 children"},
        {"a zero target leaves its doses out", {{"A", {{"Penta1", 40.0}}}, {"B", {{"Penta1", 30.0}}}},
         {{"A", {{"surviving_infants", 50.0}}}, {"B", {{"surviving_infants", 0.0}}}}, "the gap is 10 children"},
        {"Penta 1 reported as 0 everywhere", {{"A", {{"Penta1", 0.0}}}, {"B", {{"Penta1", 0.0}}}},
         {{"A", {{"surviving_infants", 50.0}}}}, std::nullopt},
        {"targets reached", {{"A", {{"Penta1", 60.0}}}}, {{"A", {{"surviving_infants", 50.0}}}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto lines = ref::routine_performance(ctx, {"A", "B"}, lookup(c.doses), lookup(c.targets), no_completeness);
        if (c.gap)
            EXPECT_TRUE(holds(lines, *c.gap)) << c.what << "\n" << joined(lines);
        else
            EXPECT_FALSE(holds(lines, "the gap is")) << c.what;
    }
}

TEST(EpiRoutineSection, YearOnYear) {
    Lang en("en");
    const auto now = totals_model("2026Q1", {{"Penta1", 1100}, {"Td1", 50}});
    const auto last = totals_model("2025Q1", {{"Penta1", 1000}});
    const auto two_back = totals_model("2024Q1", {{"Penta1", 1200}, {"Td1", 50.2}});
    const auto zero = totals_model("2025Q1", {{"Penta1", 0}});
    const auto blank = totals_model("2026Q1", {});
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, const epi_data::Model*>> history;
        std::string expected;  // "" for no line
    };
    const std::vector<Case> cases{
        {"no history", {}, ""},
        {"one period", {{"2026Q1", now.get()}}, ""},
        {"the year before", {{"2025Q1", last.get()}, {"2026Q1", now.get()}},
         "Against Quarter 1 2025, Penta 1 doses rose by 10.0%: 1,100 against 1,000."},
        {"two years back, given out of order", {{"2026Q1", now.get()}, {"2024Q1", two_back.get()}},
         "Against Quarter 1 2024, Penta 1 doses fell by 8.3%: 1,100 against 1,200."},
        {"the latest earlier year wins", {{"2024Q1", two_back.get()}, {"2025Q1", last.get()}, {"2026Q1", now.get()}},
         "Against Quarter 1 2025"},
        {"an earlier total of zero", {{"2025Q1", zero.get()}, {"2026Q1", now.get()}}, ""},
        {"an absent total", {{"2025Q1", last.get()}, {"2026Q1", blank.get()}}, ""},
    };
    for (const auto& c : cases) {
        auto ctx = context(*now, nullptr, "en");
        for (const auto& [period, model] : c.history) ctx.history.set(period, model);
        const auto lines = ref::_year_on_year(ctx, "Penta1", "Penta 1 doses", "les doses Penta 1");
        if (c.expected.empty())
            EXPECT_TRUE(lines.empty()) << c.what << "\n" << joined(lines);
        else
            EXPECT_TRUE(holds(lines, c.expected)) << c.what << "\n" << joined(lines);
    }
    // Held level within 1 per cent.
    auto ctx = context(*now, nullptr, "en");
    ctx.history.set("2024Q1", two_back.get());
    ctx.history.set("2026Q1", now.get());
    EXPECT_TRUE(holds(ref::_year_on_year(ctx, "Td1", "first tetanus doses", "x"), "held level"));
}

// ---------------------------------------------------------------------------
// HPV

TEST(EpiHpvGrid, Cases) {
    Lang en("en");
    const Table quarter_doses{{"A", {{"HPV_boys", 40.0}, {"HPV_girls", 100.0}}}};
    const Table quarter_targets{{"A", {{"boys_9y", 250.0}, {"girls_9y", 250.0}}}};
    const auto q = ref::hpv_grid({"A"}, lookup(quarter_doses), lookup(quarter_targets), 3);
    // A quarter prints the period's share beside each coverage: the base
    // the percentage divides.
    EXPECT_EQ(q.headers, (Row{"HD", "HPV BOYS TARGET/YR", "HPV GIRLS TARGET/YR", "HPV BOYS VACCINATED",
                              "HPV GIRLS VACCINATED", "HPV BOYS TARGET IN PERIOD", "% COVERAGE BOYS",
                              "HPV GIRLS TARGET IN PERIOD", "% COVERAGE GIRLS"}));
    EXPECT_EQ(q.rows[0], (Row{"A", "1,000", "1,000", "40", "100", "250", "{{R}}16.0%", "250", "{{R}}40.0%"}));
    EXPECT_EQ(q.girls_total, 100.0);
    EXPECT_EQ(q.boys_total, 40.0);
    EXPECT_FALSE(q.missing_target);

    // Two units over a quarter: the yearly total and the same measure.
    const Table two_doses{{"A", {{"HPV_boys", 100.0}}}, {"B", {{"HPV_boys", 60.0}}}};
    const Table two_targets{{"A", {{"boys_9y", 250.0}, {"girls_9y", 250.0}}},
                            {"B", {{"boys_9y", 150.0}, {"girls_9y", 150.0}}}};
    const auto two = ref::hpv_grid({"A", "B"}, lookup(two_doses), lookup(two_targets), 3);
    EXPECT_EQ(two.rows.back()[1], "1,600");
    EXPECT_EQ(two.rows.back()[5], "400");
    EXPECT_EQ(two.rows.back()[6], "{{R}}40.0%");
    EXPECT_EQ(two.rows.back()[8], DASH);  // no girls' doses anywhere
    EXPECT_EQ(two.girls_total, NONE);

    // A year, or months 0: the printed targets are the look-up's, and the
    // coverage's own base.
    for (int months : {12, 0}) {
        const auto g = ref::hpv_grid({"A"}, lookup(quarter_doses), lookup(quarter_targets), months);
        EXPECT_EQ(g.headers.size(), 7u) << months;
        EXPECT_EQ(g.rows[0][1], "250") << months;
        EXPECT_EQ(g.rows[0][5], "{{R}}16.0%") << months;
    }
    // Above 100 stays green; a zero target gives dashes and prints 0.
    const auto over = ref::hpv_grid({"A", "Z"}, lookup({{"A", {{"HPV_girls", 300.0}}}, {"Z", {{"HPV_girls", 5.0}}}}),
                                    lookup({{"A", {{"girls_9y", 250.0}, {"boys_9y", 250.0}}},
                                            {"Z", {{"girls_9y", 0.0}, {"boys_9y", 0.0}}}}));
    EXPECT_EQ(over.rows[0][6], "{{G}}120.0%");
    EXPECT_EQ(over.rows[1], (Row{"Z", "0", "0", DASH, "5", DASH, DASH}));

    // Targets absent: the export marker, the girls' coverage a dash.
    const auto missing = ref::hpv_grid({"A"}, lookup(quarter_doses), lookup({}), 3);
    EXPECT_EQ(missing.rows[0], (Row{"A", fmt::not_in_export(), fmt::not_in_export(), "40",
                                    "100", fmt::not_in_export(), fmt::not_in_export(),
                                    fmt::not_in_export(), DASH}));
    EXPECT_TRUE(missing.missing_target);

    // No units.
    const auto none = ref::hpv_grid({}, lookup({}), lookup({}));
    const std::string ne = fmt::not_in_export();
    EXPECT_EQ(none.rows, (std::vector<Row>{{"LOWMARCH", ne, ne, DASH, DASH, ne, ne}}));
    EXPECT_EQ(none.girls_total, NONE);
    EXPECT_EQ(none.boys_total, NONE);
    EXPECT_FALSE(none.missing_target);
}

// The yearly target beside doses that do not divide into the coverage
// printed: 493 girls against 11,077 a year read 4.5 %, the table's 17.8 %
// is over the quarter's 2,769, which the table now shows beside it, whole.
TEST(EpiHpvGrid, TheCoveragesBaseIsShownBesideIt) {
    Lang en("en");
    const Table doses{{"A", {{"HPV_girls", 493.0}, {"HPV_boys", 12.0}}}};
    const Table targets{{"A", {{"girls_9y", 11077.0 / 4}, {"boys_9y", 11077.0 / 4}}}};
    const auto grid = ref::hpv_grid({"A"}, lookup(doses), lookup(targets), 3);
    const auto column = [&](const std::string& header) {
        const auto at = std::find(grid.headers.begin(), grid.headers.end(), header);
        EXPECT_NE(at, grid.headers.end()) << header;
        return static_cast<std::size_t>(at - grid.headers.begin());
    };
    const Row& row = grid.rows[0];
    EXPECT_EQ(row[column("HPV GIRLS TARGET/YR")], "11,077");
    EXPECT_EQ(row[column("HPV GIRLS VACCINATED")], "493");
    EXPECT_EQ(row[column("HPV GIRLS TARGET IN PERIOD")], "2,769");
    EXPECT_EQ(row[column("% COVERAGE GIRLS")], "{{R}}17.8%");
    EXPECT_EQ(column("% COVERAGE GIRLS"), column("HPV GIRLS TARGET IN PERIOD") + 1);
    EXPECT_EQ(column("% COVERAGE BOYS"), column("HPV BOYS TARGET IN PERIOD") + 1);
    EXPECT_EQ(grid.rows.back()[column("HPV GIRLS TARGET IN PERIOD")], "2,769");
}

// ---------------------------------------------------------------------------
// Pregnant women

TEST(EpiPregnantWomenGrid, Cases) {
    Lang en("en");
    const Table doses{{"A", {{"Td1", 150.0}, {"Td2", 120.0}, {"Td3", 90.0}, {"Td4", 40.0}}},
                      {"B", {{"Td1", 230.0}}},
                      {"C", {{"Td1", 7.0}}}};
    const Table women{{"A", {{"pregnant_women", 200.0}}}, {"B", {{"pregnant_women", 200.0}}},
                      {"C", {{"pregnant_women", 308.5}}}};
    const auto grid = ref::pregnant_women_grid({"A", "B", "C"}, lookup(doses), lookup(women));
    EXPECT_EQ(grid.headers, (Row{"HD", "PREGNANT WOMEN TARGET", "TD1", "TD2", "TD3", "TD4", "TD5", "TD1 %", "TD2 %",
                                 "TD3 %", "TD4 %", "TD5 %"}));
    EXPECT_EQ(grid.rows[0], (Row{"A", "200", "150", "120", "90", "40", DASH, "{{Y}}75.0%", "{{Y}}60.0%",
                                 "{{R}}45.0%", "{{R}}20.0%", DASH}));
    EXPECT_EQ(grid.rows[1][7], "{{B}}115.0%");
    // People are whole: 308.5 prints 308 (ties to even), the coverage on
    // the unrounded target; the total is the printed targets added (708,
    // not 708.5), the column adding up to it, and its coverage of them.
    EXPECT_EQ(grid.rows[2][1], "308");
    EXPECT_EQ(grid.rows[3], (Row{"LOWMARCH", "708", "387", "120", "90", "40", DASH, "{{Y}}54.7%",
                                 "{{R}}16.9%", "{{R}}12.7%", "{{R}}5.6%", DASH}));
    // Microplan: no target anywhere, doses still printed.
    const auto microplan = ref::pregnant_women_grid({"A"}, lookup(doses), lookup({}));
    EXPECT_EQ(microplan.rows[0], (Row{"A", DASH, "150", "120", "90", "40", DASH, DASH, DASH, DASH, DASH, DASH}));
    EXPECT_EQ(microplan.rows[1][1], DASH);
    EXPECT_EQ(microplan.rows[1][2], "150");
    // No units: dashes after the label.
    const auto none = ref::pregnant_women_grid({}, lookup({}), lookup({}));
    ASSERT_EQ(none.rows.size(), 1u);
    for (std::size_t c = 1; c < 12; ++c) EXPECT_EQ(none.rows[0][c], DASH);
}

// ---------------------------------------------------------------------------
// Unvaccinated children

TEST(EpiUnvaccinatedGrid, Cases) {
    Lang en("en");
    const Table doses{{"Over", {{"Penta1", 1020.0}, {"Penta3", 900.0}}},
                      {"Short", {{"Penta1", 800.0}, {"Penta3", 840.0}}},
                      {"Untargeted", {{"Penta1", 100.0}, {"Penta3", 90.0}}},
                      {"Fine", {{"Penta1", 89.0}, {"Penta3", 80.0}}}};
    const Table infants{{"Over", {{"surviving_infants", 1000.0}}},
                        {"Short", {{"surviving_infants", 1000.0}}},
                        {"Fine", {{"surviving_infants", 100.0}}}};
    const auto grid = ref::unvaccinated_grid({"Over", "Short", "Untargeted", "Fine"}, lookup(doses), lookup(infants));
    EXPECT_EQ(grid.headers, (Row{"HD", "Target", "PENTA1 vaccinated", "ZERO DOSE", "% OF ZERO DOSE",
                                 "Under vaccinated", "% OF under vaccinated"}));
    const std::string red_dash = "{{R}}\u2014";
    // A count below zero and its share are both red dashes.
    EXPECT_EQ(grid.rows[0], (Row{"Over", "1,000", "1,020", red_dash, red_dash, "120", "{{R}}11.8%"}));
    EXPECT_EQ(grid.rows[1], (Row{"Short", "1,000", "800", "200", "{{R}}20.0%", red_dash, red_dash}));
    // The share under-vaccinated is the Penta 1 to Penta 3 dropout, on its 7% limit.
    EXPECT_EQ(grid.rows[2], (Row{"Untargeted", DASH, "100", DASH, DASH, "10", "{{R}}10.0%"}));
    EXPECT_EQ(grid.rows[3], (Row{"Fine", "100", "89", "11", "{{R}}11.0%", "9", "{{R}}10.1%"}));
    // Totals add only counts above 0; every present target counts. A row
    // below zero (a red dash) counts as none, so the total it would have
    // entered is no count: it and its share read "To validate".
    const std::string to_validate = "{{R}}To validate";
    EXPECT_EQ(grid.rows[4], (Row{"LOWMARCH", "2,100", "2,009", to_validate, to_validate, to_validate, to_validate}));
    // Only the column holding the row below zero: Fine and Untargeted alone.
    const auto fine = ref::unvaccinated_grid({"Untargeted", "Fine"}, lookup(doses), lookup(infants));
    EXPECT_EQ(fine.rows.back(), (Row{"LOWMARCH", "100", "189", "11", "{{R}}11.0%", "19", "{{R}}10.1%"}));
    const auto short_only = ref::unvaccinated_grid({"Short", "Fine"}, lookup(doses), lookup(infants));
    EXPECT_EQ(short_only.rows.back(), (Row{"LOWMARCH", "1,100", "889", "211", "{{R}}19.2%", to_validate, to_validate}));
    // No positive zero-dose count beside a row below zero: still no count
    // of children, and no dash either.
    const auto none_short = ref::unvaccinated_grid({"Over"}, lookup(doses), lookup(infants));
    EXPECT_EQ(none_short.rows.back()[3], to_validate);
    EXPECT_EQ(none_short.rows.back()[4], to_validate);
    // No positive zero-dose count and none below zero: dashes.
    const auto none_counted = ref::unvaccinated_grid({"Untargeted"}, lookup(doses), lookup(infants));
    EXPECT_EQ(none_counted.rows.back()[3], DASH);
    EXPECT_EQ(none_counted.rows.back()[4], DASH);
    const auto empty = ref::unvaccinated_grid({}, lookup({}), lookup({}));
    EXPECT_EQ(empty.rows, (std::vector<Row>{{"LOWMARCH", DASH, DASH, DASH, DASH, DASH, DASH}}));
}

// A prorated target is rounded once, to the whole children the table prints:
// each shortfall and its share are of the printed figures, and the rows add
// up to the printed total (20.4 + 10.4 would otherwise print 20 and 10 over
// a total of 31; 200.5 less 163 would print 38 beside a target of 200).
TEST(EpiUnvaccinatedGrid, RowsAreOfThePrintedTargetsAndAddUpToTheTotal) {
    Lang en("en");
    const Table doses{{"Abgo", {{"Penta1", 80.0}, {"Penta3", 80.0}}},
                      {"Borne", {{"Penta1", 163.0}, {"Penta3", 160.0}}},
                      {"Cardel", {{"Penta1", 40.0}, {"Penta3", 40.0}}}};
    const Table infants{{"Abgo", {{"surviving_infants", 100.4}}},
                        {"Borne", {{"surviving_infants", 200.5}}},
                        {"Cardel", {{"surviving_infants", 50.4}}}};
    const auto grid = ref::unvaccinated_grid({"Abgo", "Borne", "Cardel"}, lookup(doses), lookup(infants));
    ASSERT_EQ(grid.rows.size(), 4u);
    EXPECT_EQ(grid.rows[0], (Row{"Abgo", "100", "80", "20", "{{R}}20.0%", "0", DASH}));
    EXPECT_EQ(grid.rows[1], (Row{"Borne", "200", "163", "37", "{{R}}18.5%", "3", "{{G}}1.8%"}));
    EXPECT_EQ(grid.rows[2], (Row{"Cardel", "50", "40", "10", "{{R}}20.0%", "0", DASH}));
    EXPECT_EQ(grid.rows[3], (Row{"LOWMARCH", "350", "283", "67", "{{R}}19.1%", "3", "{{G}}1.1%"}));
    // The district rows of the regional documents add the same printed
    // shortfalls over the same printed targets, not the district's own
    // target (351.3 would print 351).
    std::vector<ref::AreaZeroDoseRow> rows;
    for (const char* area : {"Abgo", "Borne", "Cardel"})
        rows.push_back({"Dunor", area, ref::zero_dose_target(lookup(infants)(area, "surviving_infants")),
                        lookup(doses)(area, "Penta1"), lookup(doses)(area, "Penta3")});
    const ref::ZeroDoseOf by_area = ref::zero_dose_by_area(rows);
    EXPECT_EQ(by_area("Dunor").count, Value(67.0));
    EXPECT_EQ(by_area("Dunor").target, Value(350.0));
    const Table district_doses{{"Dunor", {{"Penta1", 283.0}, {"Penta3", 280.0}}}};
    const Table district_infants{{"Dunor", {{"surviving_infants", 351.3}}}};
    const auto regional = ref::unvaccinated_grid({"Dunor"}, lookup(district_doses), lookup(district_infants), &by_area);
    EXPECT_EQ(Row(regional.rows[0].begin() + 1, regional.rows[0].end()),
              Row(grid.rows[3].begin() + 1, grid.rows[3].end()));
    EXPECT_EQ(ref::zero_dose_target(Value(200.5)), Value(200.0));
    EXPECT_EQ(ref::zero_dose_target(Value(201.5)), Value(202.0));
    EXPECT_EQ(ref::zero_dose_target(std::nullopt), std::nullopt);
}

// A unit with a target and no Penta 1 has no zero-dose figure: its target
// stays in the target column's total and out of the zero-dose share, the
// same share the sentence under the table gives.
TEST(EpiUnvaccinatedGrid, AUnitWithoutPentaOneIsNotInTheZeroDoseShare) {
    Lang en("en");
    const Table doses{{"Short", {{"Penta1", 80.0}, {"Penta3", 70.0}}}};
    const Table infants{{"Short", {{"surviving_infants", 100.0}}}, {"Silent", {{"surviving_infants", 300.0}}}};
    const auto grid = ref::unvaccinated_grid({"Short", "Silent"}, lookup(doses), lookup(infants));
    EXPECT_EQ(grid.rows[1], (Row{"Silent", "300", DASH, DASH, DASH, DASH, DASH}));
    EXPECT_EQ(grid.rows[2], (Row{"LOWMARCH", "400", "80", "20", "{{R}}20.0%", "10", "{{R}}12.5%"}));
}

// A regional deck's district row is the total row of the district's own
// table over its health areas: the target its zero-dose count is of, and
// both counts added as the areas give them, each share over its own base.
TEST(EpiUnvaccinatedGrid, ADistrictRowCountedByAreaIsItsOwnTablesTotal) {
    Lang en("en");
    // Alpha short of its target and of its Penta 3; Beta above both.
    const Table area_doses{{"Alpha", {{"Penta1", 80.0}, {"Penta3", 60.0}}},
                           {"Beta", {{"Penta1", 70.0}, {"Penta3", 80.0}}}};
    const Table area_infants{{"Alpha", {{"surviving_infants", 100.0}}}, {"Beta", {{"surviving_infants", 50.0}}}};
    // The district's own totals: a target of 160, which its table's total
    // row does not give (its areas' targets add up to 150, the column's
    // total), and 150 − 140 = 10 under Penta 3, which its table does not
    // give either.
    const Table doses{{"Dunor", {{"Penta1", 150.0}, {"Penta3", 140.0}}}};
    const Table infants{{"Dunor", {{"surviving_infants", 160.0}}}};
    const auto own = ref::unvaccinated_grid({"Alpha", "Beta"}, lookup(area_doses), lookup(area_infants));
    // Beta above both: the totals it counts as none read "To validate".
    const std::string to_validate = "{{R}}To validate";
    EXPECT_EQ(own.rows[1], (Row{"Beta", "50", "70", "{{R}}\u2014", "{{R}}\u2014", "{{R}}\u2014", "{{R}}\u2014"}));
    ASSERT_EQ(own.rows.back(), (Row{"LOWMARCH", "150", "150", to_validate, to_validate, to_validate, to_validate}));

    std::vector<ref::AreaZeroDoseRow> rows;
    for (const char* area : {"Alpha", "Beta"})
        rows.push_back({"Dunor", area, lookup(area_infants)(area, "surviving_infants"), lookup(area_doses)(area, "Penta1"),
                        lookup(area_doses)(area, "Penta3")});
    const ref::ZeroDoseOf by_area = ref::zero_dose_by_area(rows);
    const auto regional = ref::unvaccinated_grid({"Dunor"}, lookup(doses), lookup(infants), &by_area);
    EXPECT_EQ(Row(regional.rows[0].begin() + 1, regional.rows[0].end()), Row(own.rows.back().begin() + 1, own.rows.back().end()));
    EXPECT_EQ(regional.rows.back(), (Row{"LOWMARCH", "150", "150", to_validate, to_validate, to_validate, to_validate}));
}

// ---------------------------------------------------------------------------
// The sections as report Markdown, three districts

namespace {

// Three districts; Brisk's name holds "|".
const Names THREE{"Arden", "Brisk | Vale", "Corran"};

struct Sections {
    std::string text;
    void heading(const std::string& title) { text += "## " + title + "\n\n"; }
    void add(const fmt::Lines& lines) { text += joined(lines); }
};

std::string sections_markdown(const std::string& lang) {
    Lang language(lang.c_str());
    const auto now = totals_model("2026Q1", {{"Penta1", 1500}, {"Td1", 400}});
    const auto two_back = totals_model("2024Q1", {{"Penta1", 1250}, {"Td1", 380}});
    targets::Targets microplan;
    microplan.source = std::string(targets::MICROPLAN);
    targets::Targets cis;
    cis.source = std::string(targets::CIS);
    Sections out;

    // Routine performance: history whose latest earlier year is two back.
    {
        auto ctx = context(*now, &microplan, lang);
        ctx.history.set("2024Q1", two_back.get());
        ctx.history.set("2026Q1", now.get());
        const Table doses{
            {"Arden",
             {{"BCG", 400.0}, {"HepB0", 390.0}, {"OPV0", 380.0}, {"Penta1", 610.0}, {"Penta3", 560.0}, {"MR1", 500.0},
              {"MR2", 300.0}}},
            {"Brisk | Vale", {{"BCG", 300.0}, {"HepB0", 20.0}, {"Penta1", 240.0}, {"Penta3", 250.0}, {"MR1", 200.0}}},
            {"Corran", {{"BCG", 200.0}, {"Penta1", 650.0}, {"Penta3", 500.0}, {"MR1", 300.0}, {"MR2", 100.0}}}};
        const Table denominators{
            {"Arden", {{"live_births", 420.0}, {"surviving_infants", 600.0}, {"children_12_23m", 550.0}}},
            {"Brisk | Vale", {{"live_births", 320.0}, {"surviving_infants", 400.0}}},
            {"Corran", {{"surviving_infants", 800.0}, {"children_12_23m", 700.0}}}};
        out.heading("routine_performance: two years back");
        out.add(ref::routine_performance(ctx, THREE, lookup(doses), lookup(denominators),
                                         per_unit({{"Arden", 95.0}, {"Brisk | Vale", 60.0}, {"Corran", 82.0}})));
        out.heading("routine_performance: no units");
        out.add(ref::routine_performance(context(*now, &microplan, lang), {}, lookup({}), lookup({}), no_completeness));
    }
    // HPV.
    {
        const auto ctx = context(*now, &cis, lang);
        const Table doses{{"Arden", {{"HPV_girls", 100.0}, {"HPV_boys", 40.0}}},
                          {"Brisk | Vale", {{"HPV_girls", 300.0}, {"HPV_boys", 120.0}}},
                          {"Corran", {{"HPV_girls", 1200.0}, {"HPV_boys", 1300.0}}}};
        const Table cohorts{{"Arden", {{"girls_9y", 250.0}, {"boys_9y", 250.0}}},
                            {"Brisk | Vale", {{"girls_9y", 250.0}, {"boys_9y", 250.0}}},
                            {"Corran", {{"girls_9y", 1234.5}, {"boys_9y", 1234.5}}}};
        out.heading("hpv: a quarter");
        out.add(ref::hpv(ctx, THREE, lookup(doses), lookup(cohorts)));
        out.heading("hpv: targets missing");
        out.add(ref::hpv(context(*now, &microplan, lang), THREE, lookup(doses), lookup({})));
        const Table zeros{{"Arden", {{"HPV_girls", 0.0}, {"HPV_boys", 0.0}}},
                          {"Brisk | Vale", {{"HPV_girls", 0.0}, {"HPV_boys", 0.0}}},
                          {"Corran", {{"HPV_girls", 0.0}, {"HPV_boys", 0.0}}}};
        out.heading("hpv: zero doses everywhere");
        out.add(ref::hpv(ctx, THREE, lookup(zeros), lookup(cohorts)));
    }
    // Pregnant women.
    {
        const Table doses{{"Arden", {{"Td1", 150.0}, {"Td2", 120.0}, {"Td3", 90.0}, {"Td4", 40.0}}},
                          {"Brisk | Vale", {{"Td1", 230.0}, {"Td2", 200.0}}},
                          {"Corran", {{"Td1", 20.0}, {"Td5", 3.0}}}};
        const Table women{{"Arden", {{"pregnant_women", 200.0}}},
                          {"Brisk | Vale", {{"pregnant_women", 200.0}}},
                          {"Corran", {{"pregnant_women", 308.5}}}};
        auto ctx = context(*now, &microplan, lang);
        ctx.history.set("2024Q1", two_back.get());
        ctx.history.set("2026Q1", now.get());
        out.heading("pregnant_women: microplan");
        out.add(ref::pregnant_women(ctx, THREE, lookup(doses), lookup({})));
        auto cis_ctx = context(*now, &cis, lang);
        cis_ctx.history = ctx.history;
        out.heading("pregnant_women: CIS");
        out.add(ref::pregnant_women(cis_ctx, THREE, lookup(doses), lookup(women)));
    }
    // Unvaccinated, counted over each district's health areas: an area above
    // its target, an area without Penta 1, districts without areas.
    {
        auto by_area = totals_model("2026Q1", {});
        targets::Targets areas;
        areas.source = std::string(targets::MICROPLAN);
        areas.year = "2026";
        const auto area = [&](const std::string& district, const std::string& name, double yearly,
                              std::optional<double> penta1) {
            targets::Area entry;
            entry.name = name;
            entry.district = district;
            entry.values.set("surviving_infants", yearly);
            areas.areas.set(targets::join_key(name), entry);
            if (penta1) epi_data::entry(by_area->health_areas, name).set("Penta1", *penta1);
        };
        area("Arden", "AS North", 600, 170);    // 150 for the quarter: above it
        area("Arden", "AS South", 400, 60);     // 40 short
        area("Brisk | Vale", "AS Brisk", 2000, std::nullopt);
        area("Corran", "AS Corran", 3600, 700);  // 200 short
        area("Esker", "AS Esker", 1200, 335);    // above
        const auto ctx = context(*by_area, &areas, lang);
        const Names five{"Arden", "Brisk | Vale", "Corran", "Dale", "Esker"};
        const Table doses{{"Arden", {{"Penta1", 1020.0}}},
                          {"Brisk | Vale", {{"Penta1", 500.3}}},
                          {"Corran", {{"Penta1", 700.0}}},
                          {"Dale", {{"Penta1", 90.0}}},
                          {"Esker", {{"Penta1", 335.0}}}};
        const Table infants{{"Arden", {{"surviving_infants", 1000.0}}},
                            {"Brisk | Vale", {{"surviving_infants", 500.0}}},
                            {"Corran", {{"surviving_infants", 900.0}}},
                            {"Esker", {{"surviving_infants", 300.0}}}};
        out.heading("unvaccinated: by health area, areas above their target, one without Penta 1, a missing target");
        out.add(ref::unvaccinated(ctx, five, lookup(doses), lookup(infants)));
    }
    // The years compared.
    {
        const auto ctx = context(*now, &microplan, lang);
        out.heading("multi_year: one year");
        out.add(ref::multi_year(ctx, "Penta3", THREE, {{"2026", {{1, 100.0}}}}));
        out.heading("multi_year: years out of order, a later year with gaps, one month");
        ref::MonthlyByYear by_year;
        by_year.set("2026", {{1, 1200.0}, {2, 1100.0}, {4, 900.0}, {13, 5000.0}});
        by_year.set("2024", {{1, 1000.0}, {2, 1010.0}, {3, 1020.5}, {4, 1030.0}, {5, 1040.0}, {6, 1050.0},
                             {7, 1060.0}, {8, 1070.0}, {9, 1080.0}, {10, 1090.0}, {11, 1100.0}, {12, 1110.0}});
        by_year.set("2025", {{1, 980.0}});
        ref::MonthsByYear held;
        held.set("2024", 12);
        held.set("2025", 1);
        held.set("2026", 0);
        out.add(ref::multi_year(ctx, "Penta3", THREE, by_year, held));
    }
    return out.text;
}

}  // namespace

TEST(EpiReferenceSections, GoldenEnglish) { corvane::testing::epi::report::expect_golden(sections_markdown("en"), "reference_sections_en.md"); }

TEST(EpiReferenceSections, GoldenFrench) { corvane::testing::epi::report::expect_golden(sections_markdown("fr"), "reference_sections_fr.md"); }

// The years compared draw one line a year through the run's figure writer.
TEST(EpiReferenceSections, MultiYearDrawsItsFigure) {
    Lang en("en");
    const auto now = totals_model("2026Q1", {});
    figures::Figures writer("REGION", "2026Q1", "multi-year-test");
    const auto ctx = context(*now, nullptr, "en", &writer);
    ref::MonthlyByYear by_year;
    by_year.set("2026", {{1, 10.0}, {2, 12.0}});
    by_year.set("2025", {{1, 9.0}, {3, 11.0}});
    const auto lines = ref::multi_year(ctx, "Penta3", {}, by_year);
    ASSERT_EQ(lines.size(), 6u) << joined(lines);
    EXPECT_TRUE(lines[0].starts_with("![Comparison of children vaccinated in Penta 3, 2025/2026]("));
    EXPECT_EQ(writer.count(), 1);
    EXPECT_EQ(lines[4], "Regional Penta 3 doses by year: 2025 20, 2026 22.");
    // Nothing to draw: no figure line, the source and summary still follow.
    ref::MonthlyByYear empty;
    empty.set("2025", {});
    empty.set("2026", {});
    const auto bare = ref::multi_year(ctx, "Penta3", {}, empty);
    ASSERT_EQ(bare.size(), 4u) << joined(bare);
    EXPECT_EQ(writer.count(), 1);
    EXPECT_EQ(bare[2], "Regional Penta 3 doses by year: 2025 0, 2026 0.");
    std::filesystem::remove_all(writer.folder());
}
