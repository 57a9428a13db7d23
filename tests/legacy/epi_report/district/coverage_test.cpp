// Section 4.1.3 of the district report (coverage by antigen, by health area,
// the lowest areas and the commentary): golden Markdown in both languages
// on the small section deployment (Dunor 2026Q1 against 2025Q1) and on
// models made by hand for the cases a deployment does not hold, and the
// blocks' rules one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/district/context_and_coverage.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "legacy/epi_report/word/figures.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace sections = corvane::legacy::epi_report::epi_sections;
namespace voc = corvane::legacy::epi_report::epi_vocabulary;
namespace figures = corvane::legacy::epi_report::figures;
namespace targets = corvane::legacy::epi_report::targets;
namespace ctxns = corvane::legacy::epi_report::report_context;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace periods = corvane::legacy::epi_report::periods;
using namespace corvane::testing::epi;
using Texts = std::vector<std::string>;
using Value = std::optional<double>;

namespace {

// Stands for an absent value in a table cell, so that it never reads as a recorded zero: HepB 0
// with a total of 0 prints "0" for its doses but this dash for its target and coverage.
const std::string DASH = "\u2014";

// The lines as one text, each picture's path written from its run's folder.
std::string coverage_text(const Texts& lines, const figures::Figures* writer = nullptr) {
    // Stays empty without a writer, and the lines then pass through unchanged. The golden files
    // must not depend on where a run put its pictures, which is why the folder is cut out at all.
    std::string folder;
    if (writer) {
        const auto generic = writer->folder().generic_u8string();
        // The u8string holds char8_t, which does not convert to std::string by itself, so the
        // characters are copied one by one. The generic form has forward slashes on each platform.
        folder.assign(generic.begin(), generic.end());
    }
    std::string text;
    // Taken by value because the path is replaced inside the copy; the caller's lines stay as the
    // section returned them.
    for (auto line : lines) {
        // An empty folder has to be kept out: find("") matches at 0 and would put <FIGURES> in
        // front of each line. Only the first match in a line is replaced.
        if (!folder.empty())
            if (const auto at = line.find(folder); at != std::string::npos)
                line.replace(at, folder.size(), "<FIGURES>");
        // Empty entries become blank lines, so the golden text also pins the spacing between
        // paragraphs and tables.
        text += line + "\n";
    }
    return text;
}

// Matches the start of a line only, which lets a test pin the figures that open a sentence and
// leave its later wording to the golden files.
bool has_start(const Texts& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); });
}
std::size_t count_start(const Texts& lines, const std::string& start) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); }));
}

// A model of Dunor made by hand: scope totals, health-area doses, the months
// with data and the facilities that carried a dose.
epi_data::Model hand_model(
    const std::string& period, const std::vector<std::pair<std::string, double>>& totals,
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, double>>>>& areas = {},
    int months_with_data = 3, int facilities = 0) {
    // The months are the year's first three whatever the quarter says, so 2026Q1 gives 202601,
    // 202602 and 202603. The helper therefore suits first-quarter periods.
    std::vector<std::string> months;
    for (const char* m : {"01", "02", "03"}) months.push_back(period.substr(0, 4) + m);
    epi_data::Model model("Dunor", period, months);
    // Scope totals are set apart from the area doses and are never summed from them, so a test can
    // make the two disagree on purpose.
    for (const auto& [code, value] : totals) model.indicators.set(code, value);
    for (const auto& [area, doses] : areas) {
        epi_data::Doses held;
        // An antigen left out of the list stays unset, which the section treats differently from
        // one given as 0.
        for (const auto& [code, value] : doses) held.set(code, value);
        model.health_areas.set(area, held);
    }
    // months_with_data may be at most 3, the length of months; a higher count would read past its
    // end.
    for (int m = 0; m < months_with_data; ++m) model.months_present.push_back(months[static_cast<std::size_t>(m)]);
    // Facilities get empty dose records and made-up names: the tests use them to steer how many
    // facilities reported, not what they gave.
    for (int f = 0; f < facilities; ++f) model.facilities.set("CSI " + std::to_string(f), epi_data::Doses{});
    return model;
}

// Denominators by hand: the scope's annual figures and each area's
// surviving infants (absent where none is given).
targets::Targets hand_targets(const std::vector<std::pair<std::string, double>>& scope,
                              const std::vector<std::pair<std::string, Value>>& areas = {}) {
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    t.year = "2026";
    // These are annual figures. The section prorates them to the period, so 1,200 surviving
    // infants become 300 for a quarter.
    for (const auto& [field, value] : scope) t.scope.set(field, value);
    for (const auto& [name, infants] : areas) {
        targets::Area area;
        area.name = name;
        area.district = "Dunor";
        // No infants given leaves the field unset, while 0 is stored as a real value. Both cases
        // are needed: neither yields a coverage, but they reach the section by different ways.
        if (infants) area.values.set("surviving_infants", *infants);
        // The map is keyed by the joined form of the name, while the area keeps its name as
        // written. Storing under the raw name could miss the lookup.
        t.areas.set(targets::join_key(name), area);
    }
    return t;
}

ctxns::Context context(const epi_data::Model& model, const targets::Targets* t, const std::string& lang,
                       figures::Figures* writer = nullptr) {
    // The language goes into the context here, but some blocks take no context, so a test also
    // needs a ReportLanguage object in scope.
    auto ctx = context_of(model, t, lang);
    ctx.figures = writer;
    return ctx;
}

// Every routine antigen with the same doses, as scope totals.
std::vector<std::pair<std::string, double>> every_antigen(double doses) {
    std::vector<std::pair<std::string, double>> out;
    // Keeps the order of DOSE_ORDER, which tests rely on when they overwrite one entry by index: 0
    // is BCG, 1 is HepB 0 and 8 is Penta 1.
    for (const auto code : voc::DOSE_ORDER) out.emplace_back(std::string(code), doses);
    return out;
}

Texts labels_in_order() {
    Texts labels;
    // Same order as every_antigen, and the same indexes as the value lists handed to the
    // commentary, where label i belongs to value i.
    for (const auto code : voc::DOSE_ORDER) labels.push_back(voc::label_of(code));
    return labels;
}

// The first table row (cells) whose first cell is `first`.
Texts row_of(const Texts& lines, const std::string& first) {
    // Searches the rows of all tables in the lines and takes the first exact match. An area named
    // in several tables is thus read from the earliest one.
    for (const auto& row : read_back(lines))
        if (!row.empty() && row[0] == first) return row;
    // An empty row means not found. Comparing it with the expected cells fails cleanly, but a
    // caller that indexes the result must know that the row is there.
    return {};
}

// Adds nothing to its base; it gives the tests that need the deployment a suite name of their own.
class EpiCoverageSection : public report::EpiReportDeployment {};

}  // namespace

// ---------------------------------------------------------------------------
// The whole section on the deployment

TEST_F(EpiCoverageSection, DunorQuarterGolden) {
    // The workbook has to be in place before the import, whose cache then feeds the memo in both
    // language passes.
    usual_workbook();
    const auto cache = import_all();
    for (const char* lang : {"en", "fr"}) {
        ReportLanguage language(lang);
        // Must outlive the context built below, which keeps its address, and the models drawn from
        // it.
        ctxns::Memo memo(cache);
        const epi_data::Model& model = memo.model("Dunor", "2026Q1");
        const targets::Targets t = targets::load(targets::MICROPLAN, "Dunor", "2026");
        // The language is part of the run's name, so the French pass does not share a run with the
        // English one.
        figures::Figures writer("Dunor", "2026Q1", std::string("coverage-golden-") + lang);
        auto ctx = context(model, &t, lang, &writer);
        ctx.memo = &memo;
        // The history holds the reported quarter itself beside the year before, hence two entries.
        // Without the earlier one the "Against" sentence checked at the end could not appear.
        ctx.history = epi_report::build_history(memo, "Dunor", "2026Q1");
        ASSERT_EQ(ctx.history.size(), 2u);
        // The writer has to be in the context by now: the section draws its pictures through it
        // and writes their paths into the lines.
        const Texts lines = sections::coverage_by_antigen(ctx);
        report::expect_golden(coverage_text(lines, &writer), std::string("coverage_dunor_") + lang + ".md");
        // Twenty antigen rows, then the area table with its total and
        // objective rows, the wide grid and the lowest areas.
        EXPECT_EQ(row_of(lines, std::string(lang) == "fr" ? "Fi\u00e8vre jaune" : "Yellow fever").size(), 5u);
        // The deployment holds no HepB 0 total, so the doses cell is a dash too; a recorded 0
        // would print as "0".
        EXPECT_EQ(row_of(lines, "HepB 0"), (Texts{"HepB 0", DASH, DASH, DASH, "90%"}));
        EXPECT_EQ(count_start(lines, "!["), 2u);
        // Checked together with the picture lines: a picture drawn but not placed, or placed but
        // not drawn, would make the two counts differ.
        EXPECT_EQ(writer.count(), 2);
        // The wide grid and the lowest-areas table each turn the page to landscape, and each must
        // turn it back.
        EXPECT_EQ(count_start(lines, "[[PAGE:LANDSCAPE]]"), 2u);
        EXPECT_EQ(count_start(lines, "[[PAGE:PORTRAIT]]"), 2u);
        EXPECT_EQ(row_of(lines, "DUNOR").empty(), false);
        // The area table has seven columns: name, target, Penta 1 doses and coverage, Penta 3
        // doses and coverage, and dropout. Only the two coverages and the dropout have an
        // objective.
        EXPECT_EQ(
            row_of(lines, std::string(lang) == "fr" ? "**Objectif**" : "**Objective**"),
            (Texts{std::string(lang) == "fr" ? "**Objectif**" : "**Objective**", "", "", "90%", "", "90%", "<7%"}));
        EXPECT_TRUE(has_start(lines, std::string(lang) == "fr" ? "Par rapport \u00e0 " : "Against ")) << lang;
    }
}

// ---------------------------------------------------------------------------
// The section on models made by hand, as golden text

TEST_F(EpiCoverageSection, HandMadeCasesGolden) {
    for (const char* lang : {"en", "fr"}) {
        ReportLanguage language(lang);
        // One writer serves all the cases of a language, because they end up in a single golden
        // text whose paths are cut by a single folder.
        figures::Figures writer("Dunor", "2026Q1", std::string("coverage-cases-") + lang);
        Texts all;
        // The marker line before each case shows in a golden difference which case moved, and
        // keeps a case that returns no lines visible.
        const auto add = [&](const std::string& name, const Texts& lines) {
            all.push_back("<!-- " + name + " -->");
            all.insert(all.end(), lines.begin(), lines.end());
        };

        // HepB 0 recorded as 0, a quarter of 1,234 surviving infants.
        auto totals = every_antigen(100);
        // Index 1 is HepB 0 in DOSE_ORDER. The other antigens keep their 100 doses.
        totals[1].second = 0;
        const auto zero = hand_model("2026Q1", totals);
        // The two populations differ so that the target shows which one an antigen is divided by:
        // 1,234 / 4 = 308.5 for Penta 1, but 1,200 / 4 = 300 for BCG.
        const auto quarter = hand_targets({{"surviving_infants", 1234}, {"live_births", 1200}});
        const Texts hepb0 = sections::coverage_by_antigen(context(zero, &quarter, lang, &writer));
        // The recorded zero is printed, yet target and coverage stay dashes even though live
        // births are given: HepB 0 has no denominator here.
        EXPECT_EQ(row_of(hepb0, "HepB 0"), (Texts{"HepB 0", "0", DASH, DASH, "90%"}));
        // People are whole: a prorated 308.5 prints 308 (ties to even).
        EXPECT_EQ(row_of(hepb0, "Penta 1")[2], "308");
        EXPECT_EQ(row_of(hepb0, "BCG")[2], "300");
        EXPECT_TRUE(has_start(hepb0, "0 doses de HepB 0") || has_start(hepb0, "0 doses of HepB 0"));
        add("hepb0 zero, target 308.5", hepb0);

        // No denominators at all: no chart, and the 19 labels without
        // coverage.
        const auto bare = hand_model("2026Q1", every_antigen(50));
        // Taken now rather than compared with 0, since the writer is shared and counts the
        // pictures of earlier cases.
        const int before = writer.count();
        const Texts none = sections::coverage_by_antigen(context(bare, nullptr, lang, &writer));
        EXPECT_EQ(writer.count(), before);
        EXPECT_FALSE(has_start(none, "!["));
        add("no coverage", none);

        // Six health areas ranked, two of them tied.
        const auto areas = hand_model("2026Q1", {{"Penta1", 300}, {"Penta3", 280}},
                                      {{"AS Six", {{"Penta1", 95}, {"Penta3", 100}}},
                                       {"AS Five", {{"Penta1", 20}, {"Penta3", 20}}},
                                       {"AS Four", {{"Penta1", 0}, {"Penta3", 10}}},
                                       {"AS Beta", {{"Penta1", 30}, {"Penta3", 25}}},
                                       {"AS Alpha", {{"Penta1", 30}, {"Penta3", 29}}},
                                       {"AS Seven", {{"Penta1", 40}}}});
        // 400 infants a year make 100 a quarter, so an area's Penta 1 doses are also its coverage
        // in percent. AS Alpha and AS Beta tie at 30, and AS Six at 95 is the highest of the six.
        // AS Empty has neither doses nor a denominator.
        const auto area_targets = hand_targets({{"surviving_infants", 1200}}, {{"AS Six", 400},
                                                                               {"AS Five", 400},
                                                                               {"AS Four", 400},
                                                                               {"AS Beta", 400},
                                                                               {"AS Alpha", 400},
                                                                               {"AS Seven", 400},
                                                                               {"AS Empty", std::nullopt}});
        add("six ranked areas", sections::coverage_by_antigen(context(areas, &area_targets, lang, &writer)));

        // Against 2024, the nearest earlier year with data, then against a
        // year with one month fewer (every tracer refused).
        const auto now = hand_model("2026Q1", {{"Penta1", 120}, {"Penta3", 100}, {"MR1", 90}}, {}, 3, 5);
        const auto then = hand_model("2024Q1", {{"Penta1", 100}, {"Penta3", 100}, {"MR1", 100}}, {}, 3, 4);
        const auto shorter = hand_model("2025Q1", {{"Penta1", 100}, {"Penta3", 100}, {"MR1", 100}}, {}, 2, 4);
        // Built without targets: the comparison works on doses alone. The same context serves the
        // commentary cases further down.
        auto history = context(now, nullptr, lang);
        // The history keeps addresses, so the models must live as long as the context.
        history.history.set("2024Q1", &then);
        history.history.set("2026Q1", &now);
        add("history of 2024 and 2026", sections::_district_movement(history));
        auto unequal = context(now, nullptr, lang);
        unequal.history.set("2025Q1", &shorter);
        unequal.history.set("2026Q1", &now);
        EXPECT_TRUE(sections::_district_movement(unequal).empty());
        add("unequal month counts", sections::_district_movement(unequal));

        // Twelve antigens reached, seven short; then no value at all.
        std::vector<Value> values(20, std::nullopt);
        // Index 0 to 11 get 91 to 102 and the rest 50. Dropping index 1 leaves eleven reached, the
        // 100 at index 12 makes twelve, and 13 to 19 are the seven that fall short.
        for (std::size_t i = 0; i < 20; ++i) values[i] = i < 12 ? 91.0 + static_cast<double>(i) : 50.0;
        values[1] = std::nullopt;
        values[12] = 100.0;
        add("twelve reached antigens", sections::_coverage_commentary(history, labels_in_order(), values));
        add("all values absent",
            sections::_coverage_commentary(history, labels_in_order(), std::vector<Value>(20, std::nullopt)));
        add("objective-row note", sections::_district_objective_note());
        report::expect_golden(coverage_text(all, &writer), std::string("coverage_cases_") + lang + ".md");
    }
}

// ---------------------------------------------------------------------------
// The HepB 0 note

TEST(EpiCoverageRules, TheHepB0NoteNeedsATotalAndTakesAZero) {
    ReportLanguage language("en");
    // A total for another antigen only, so HepB 0 is absent rather than zero, and the note must
    // not appear.
    const auto none = hand_model("2026Q1", {{"BCG", 10}});
    EXPECT_TRUE(sections::_hepb0_note(context(none, nullptr, "en")).empty());
    const auto zero = hand_model("2026Q1", {{"HepB0", 0}});
    const Texts note = sections::_hepb0_note(context(zero, nullptr, "en"));
    // One sentence and the blank line that ends its paragraph.
    ASSERT_EQ(note.size(), 2u);
    EXPECT_TRUE(note[0].starts_with("0 doses of HepB 0 were recorded. No coverage is shown for it: ")) << note[0];
    EXPECT_EQ(note[1], "");
    // A figure with thousands and a fraction shows the number format of each language: "1,234.5"
    // in English, and in French a narrow no-break space and a decimal comma.
    const auto many = hand_model("2026Q1", {{"HepB0", 1234.5}});
    EXPECT_TRUE(sections::_hepb0_note(context(many, nullptr, "en"))[0].starts_with("1,234.5 doses of HepB 0"));
    // Takes over from the English object, which is still in scope, for the rest of the test.
    ReportLanguage french("fr");
    EXPECT_TRUE(sections::_hepb0_note(context(many, nullptr, "fr"))[0].starts_with(
        "1\u202f234,5 doses de HepB 0 ont \u00e9t\u00e9 enregistr\u00e9es. Aucune couverture n'est pr\u00e9sent\u00e9e "
        ": "));
}

// ---------------------------------------------------------------------------
// The district against the nearest earlier year

TEST(EpiCoverageRules, TheComparisonTakesTheNearestEarlierYearAndNamesIt) {
    ReportLanguage language("en");
    const auto now = hand_model("2026Q1", {{"Penta1", 120}, {"Penta3", 100}, {"MR1", 90}}, {}, 3, 5);
    const auto then = hand_model("2024Q1", {{"Penta1", 100}, {"Penta3", 100}, {"MR1", 100}}, {}, 3, 4);
    auto ctx = context(now, nullptr, "en");
    EXPECT_TRUE(sections::_district_movement(ctx).empty());  // no history
    // The reported quarter is in its own history and must not be picked as the one to compare
    // with.
    ctx.history.set("2026Q1", &now);
    ctx.history.set("2024Q1", &then);  // out of order: the codes are sorted
    const Texts lines = sections::_district_movement(ctx);
    const std::string label = periods::label("2024Q1", "en");
    // Each sentence is followed by a blank line, so three tracers and the note make 4 x 2 = 8
    // lines and the sentences stand at even indexes.
    ASSERT_EQ(lines.size(), 8u);  // three tracers and the basis note
    // The change is measured against the earlier total: (120 - 100) / 100 = 20.0%. An equal total
    // is worded as level, and 90 against 100 as a fall of 10.0% without a minus sign.
    EXPECT_EQ(lines[0], "Against " + label + ", first doses of Penta rose by 20.0%: 120 against 100.");
    EXPECT_EQ(lines[2], "Against " + label + ", third doses of Penta held level: 100 against 100.");
    EXPECT_EQ(lines[4], "Against " + label + ", first doses of MR fell by 10.0%: 90 against 100.");
    // Five facilities now against four then. The note says how far the two periods rest on the
    // same reporting base.
    EXPECT_TRUE(lines[6].starts_with("1 more facility reported this period than in " + label)) << lines[6];
}

// The earlier Penta 1 total is 0, which cannot be the base of a percentage change. Only that
// tracer drops out; the others do not depend on it.
TEST(EpiCoverageRules, AFirstDoseMissingEarlierLeavesTheOtherTracers) {
    ReportLanguage language("en");
    const auto now = hand_model("2026Q1", {{"Penta1", 120}, {"Penta3", 100}, {"MR1", 90}}, {}, 3, 4);
    const auto then = hand_model("2025Q1", {{"Penta1", 0}, {"Penta3", 100}, {"MR1", 100}}, {}, 3, 4);
    auto ctx = context(now, nullptr, "en");
    ctx.history.set("2025Q1", &then);
    ctx.history.set("2026Q1", &now);
    const Texts lines = sections::_district_movement(ctx);
    // Two tracers with their blank lines. Both periods have four facilities, so the basis note,
    // which would make it six lines, is left out.
    ASSERT_EQ(lines.size(), 4u);  // Penta 3 and MR 1; the same facilities
    EXPECT_TRUE(lines[0].find("third doses of Penta") != std::string::npos);
    EXPECT_TRUE(lines[2].find("first doses of MR") != std::string::npos);
}

// Three months against two would compare unlike totals. The facility counts differ as well, 6
// against 4, so an empty result shows that the basis note is refused together with the tracers.
TEST(EpiCoverageRules, UnequalMonthsRefuseEveryTracerAndTheBasisNote) {
    ReportLanguage language("en");
    const auto now = hand_model("2026Q1", {{"Penta1", 120}, {"Penta3", 100}, {"MR1", 90}}, {}, 3, 6);
    const auto then = hand_model("2025Q1", {{"Penta1", 100}, {"Penta3", 100}, {"MR1", 100}}, {}, 2, 4);
    auto ctx = context(now, nullptr, "en");
    ctx.history.set("2025Q1", &then);
    ctx.history.set("2026Q1", &now);
    EXPECT_TRUE(sections::_district_movement(ctx).empty());
}

// ---------------------------------------------------------------------------
// The coverage grid by health area and its objective-row note

TEST(EpiCoverageRules, TheObjectiveNoteReadsTheGridsOwnRow) {
    {
        // The inner block ends the English setting before the French one begins. The note takes no
        // argument, so this object is its only source for the language.
        ReportLanguage language("en");
        EXPECT_EQ(sections::_district_objective_note(),
                  (Texts{"The row under the header is this table's objective: 90% for BCG, OPV0, PENTA1, ROTA1, "
                         "OPV1, PENTA2, ROTA2, PCV2, PENTA3, ROTA3, OPV 3, IPV1, MR1, YF, IPV2, MR2. Hep B 0 has no "
                         "objective on this row.",
                         ""}));
    }
    // The French note names each column as the French table heads it: the
    // yellow-fever column by its one French name.
    ReportLanguage language("fr");
    EXPECT_EQ(sections::_district_objective_note(),
              (Texts{"La ligne sous l'en-t\u00eate est l'objectif de ce tableau : 90 % pour BCG, OPV0, PENTA1, ROTA1, "
                     "OPV1, PENTA2, ROTA2, PCV2, PENTA3, ROTA3, OPV 3, IPV1, MR1, Fi\u00e8vre jaune, IPV2, MR2. Hep B "
                     "0 n'a pas d'objectif sur cette ligne.",
                     ""}));
}

// The scope has doses and a denominator for it, so the missing health areas are the only reason
// for the three blocks to be empty.
TEST(EpiCoverageRules, WithoutHealthAreasTheAreaBlocksAddNothing) {
    ReportLanguage language("en");
    const auto model = hand_model("2026Q1", every_antigen(100));
    const auto t = hand_targets({{"surviving_infants", 1200}});
    const auto ctx = context(model, &t, "en");
    EXPECT_TRUE(sections::_coverage_by_area(ctx).empty());
    EXPECT_TRUE(sections::_reference_coverage_matrix(ctx).empty());
    EXPECT_TRUE(sections::_lowest_coverage_areas(ctx).empty());
    const Texts whole = sections::coverage_by_antigen(ctx);
    // Page turns and fourth-level headings come from the area blocks alone, so neither may be left
    // behind when those blocks are empty.
    EXPECT_FALSE(has_start(whole, "[[PAGE:"));
    EXPECT_FALSE(has_start(whole, "#### "));
}

TEST(EpiCoverageRules, TheGridStandsOnItsOwnLandscapePageUnderTheDistrictTotal) {
    ReportLanguage language("en");
    const auto model = hand_model("2026Q1", {{"Penta1", 50}}, {{"AS Alpha", {{"Penta1", 50}}}});
    const auto t = hand_targets({{"surviving_infants", 1200}}, {{"AS Alpha", 400}});
    const Texts lines = sections::_reference_coverage_matrix(context(model, &t, "en"));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "[[PAGE:LANDSCAPE]]");
    EXPECT_EQ(lines[2], "*Table: Vaccination coverages by health area, " + periods::label("2026Q1", "en") + "*");
    const auto portrait = std::find(lines.begin(), lines.end(), "[[PAGE:PORTRAIT]]");
    ASSERT_NE(portrait, lines.end());
    // A blank line separates the page turn from the note, which is why the note is two entries on.
    // It already stands on the portrait page.
    EXPECT_TRUE((portrait + 2)->starts_with("The row under the header is this table's objective: "));
    EXPECT_FALSE(row_of(lines, "DUNOR").empty());
    EXPECT_EQ(lines.back(), "");
    // The source line closes the block, followed only by its blank line.
    EXPECT_TRUE((lines.end() - 2)->starts_with("*Source: DHIS2 monthly activity report, "));
}

// ---------------------------------------------------------------------------
// Coverage by health area

TEST(EpiCoverageRules, TheAreaTableClosesOnTheScopesTotalAndTheObjective) {
    ReportLanguage language("en");
    // The areas add up to 240 Penta 1 and 165 Penta 3 doses, well below the scope's 500 and 450,
    // so the total row shows which of the two it uses.
    const auto model = hand_model("2026Q1", {{"Penta1", 500}, {"Penta3", 450}},
                                  {{"AS Alpha", {{"Penta1", 100}, {"Penta3", 110}}},
                                   {"AS Beta", {{"Penta1", 0}, {"Penta3", 5}}},
                                   {"AS Gamma", {{"Penta1", 40}}},
                                   {"AS Nord | Est", {{"Penta1", 100}, {"Penta3", 50}}}});
    // Area targets that do not add up to the scope's.
    const auto t =
        hand_targets({{"surviving_infants", 2400}}, {{"AS Alpha", 400}, {"AS Beta", 400}, {"AS Nord | Est", 400}});
    const Texts lines = sections::_coverage_by_area(context(model, &t, "en"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "#### Coverage by health area");
    // Above 100% the coverage carries the {{B}} mark. Dropout is (100 - 110) / 100 = -10%, and a
    // negative rate prints as "To validate" instead of a figure.
    EXPECT_EQ(row_of(lines, "AS Alpha"),
              (Texts{"AS Alpha", "100", "100", "{{G}}100.0%", "110", "{{B}}110.0%", "{{R}}To validate"}));
    // Dropout divides by Penta 1, so with 0 first doses there is no rate, even though Penta 3 has
    // 5.
    EXPECT_EQ(row_of(lines, "AS Beta")[6], DASH);  // Penta 1 of 0
    // An area without a target still gets its row: the doses it has are printed, and everything
    // that needs a denominator or Penta 3 is a dash.
    EXPECT_EQ(row_of(lines, "AS Gamma"), (Texts{"AS Gamma", DASH, "40", DASH, DASH, DASH, DASH}));
    // All from the scope: 2,400 / 4 = 600, 500 / 600 = 83.3%, 450 / 600 = 75.0%, and dropout (500
    // - 450) / 500 = 10.0%. Sums over the areas would have given a target of 300.
    EXPECT_EQ(row_of(lines, "**Total**"),
              (Texts{"**Total**", "600", "500", "{{G}}83.3%", "450", "{{Y}}75.0%", "{{R}}10.0%"}));
    const auto rows = read_back(lines);
    EXPECT_EQ(rows.back(), (Texts{"**Objective**", "", "", "90%", "", "90%", "<7%"}));
    // A name holding "|" keeps one cell; a sentence holds it as it is.
    EXPECT_EQ(row_of(lines, "AS Nord \u2223 Est"),
              (Texts{"AS Nord \u2223 Est", "100", "100", "{{G}}100.0%", "50", "{{Y}}50.0%", "{{R}}50.0%"}));
    // Only areas are counted: the total row's 10.0% is above the 7% limit too, but is not named.
    EXPECT_TRUE(has_start(lines,
                          "1 dropout rate is above the limit: AS Nord | Est (SDOR 50.0% against a 7% "
                          "limit). "))
        << coverage_text(lines);
    // The one negative rate is named; AS Beta's Penta 1 of 0 is skipped.
    EXPECT_TRUE(has_start(lines, "1 dropout rate is negative: AS Alpha (SDOR -10.0%). ")) << coverage_text(lines);
}

// ---------------------------------------------------------------------------
// The lowest-coverage areas

TEST(EpiCoverageRules, FiveOrFewerRankedAreasAreAllShownWithoutASentence) {
    ReportLanguage language("en");
    const auto model = hand_model(
        "2026Q1", {},
        {{"AS B", {{"Penta1", 30}}}, {"AS A", {{"Penta1", 30}}}, {"AS C", {{"Penta1", 50}}}, {"AS D", {{"BCG", 5}}}});
    // 100 infants a year are 25 a quarter, so AS A and AS B both reach 30 / 25 = 120%. They are
    // given out of name order, so the order checked below comes from the sort.
    const auto t = hand_targets({}, {{"AS A", 100}, {"AS B", 100}, {"AS C", 0}, {"AS D", 100}});
    const Texts lines = sections::_lowest_coverage_areas(context(model, &t, "en"));
    const auto rows = read_back(lines);
    ASSERT_EQ(rows.size(), 3u);  // AS C has a zero target, AS D no Penta 1
    // The area's name and one column for each of the 20 antigens, which puts antigen i in cell i +
    // 1.
    EXPECT_EQ(rows[0].size(), 21u);
    EXPECT_EQ(rows[1][0], "AS A");  // a tie goes by name
    EXPECT_EQ(rows[2][0], "AS B");
    EXPECT_EQ(rows[1][2], DASH);  // HepB 0 has no denominator
    // The caption says "all health areas" because nothing was cut off.
    EXPECT_EQ(lines[2], "*Table: Penta 1 coverage, all health areas, " + periods::label("2026Q1", "en") + "*");
    // With every ranked area shown, the block ends on the page turn; a sentence about areas left
    // out would stand in this place.
    EXPECT_EQ(lines[lines.size() - 2], "[[PAGE:PORTRAIT]]");
}

TEST(EpiCoverageRules, SixRankedAreasShowFiveAndCountTheSixth) {
    for (const char* lang : {"en", "fr"}) {
        ReportLanguage language(lang);
        const auto model = hand_model("2026Q1", {},
                                      {{"AS F", {{"Penta1", 150}}},
                                       {"AS E", {{"Penta1", 50}}},
                                       {"AS D", {{"Penta1", 40}}},
                                       {"AS c", {{"Penta1", 30}}},
                                       {"AS C", {{"Penta1", 30}}},
                                       {"AS A", {{"Penta1", 10}}}});
        // A quarter's target is 25 for each area, so coverage runs from 10 / 25 = 40% for AS A to
        // 150 / 25 = 600% for AS F. AS F is the one left out.
        const auto t = hand_targets(
            {}, {{"AS F", 100}, {"AS E", 100}, {"AS D", 100}, {"AS c", 100}, {"AS C", 100}, {"AS A", 100}});
        const Texts lines = sections::_lowest_coverage_areas(context(model, &t, lang));
        const auto rows = read_back(lines);
        // The header and the five areas shown.
        ASSERT_EQ(rows.size(), 6u);
        Texts order;
        for (std::size_t i = 1; i < rows.size(); ++i) order.push_back(rows[i][0]);
        EXPECT_EQ(order, (Texts{"AS A", "AS C", "AS c", "AS D", "AS E"}));  // upper case first
        EXPECT_EQ(
            lines[lines.size() - 2],
            std::string(lang) == "fr"
                ? "Les 5 aires les plus faibles sur 6 disposant d'un d\u00e9nominateur sont pr\u00e9sent\u00e9es ; "
                  "1 ne figure pas ici et appara\u00eet dans le tableau ci-dessus."
                : "The 5 lowest of 6 health areas with a denominator are shown; 1 is not listed here and "
                  "appears in the table above.");
    }
}

TEST(EpiCoverageRules, NoAreaWithAPenta1CoverageAddsNothing) {
    ReportLanguage language("en");
    // The area has doses, but without targets there is no coverage to rank by, and then not even
    // the page turns may be written.
    const auto model = hand_model("2026Q1", {}, {{"AS A", {{"Penta1", 30}}}});
    EXPECT_TRUE(sections::_lowest_coverage_areas(context(model, nullptr, "en")).empty());
}

// ---------------------------------------------------------------------------
// Naming the antigens and the commentary

TEST(EpiCoverageRules, NamedAntigensSortCutAndCountTheRest) {
    ReportLanguage language("en");
    using Pairs = std::vector<std::pair<std::string, double>>;
    // Nothing to name gives an empty string, not a bare count.
    EXPECT_EQ(sections::_named_antigens({}, true), "");
    Pairs nine;
    for (int i = 0; i < 9; ++i) nine.emplace_back("A" + std::to_string(i), 90.0 + i);
    // Eight is the default limit: eight entries are all named, and the ninth is what brings in the
    // closing count.
    const Pairs eight(nine.begin(), nine.begin() + 8);
    // The flag chooses the direction: false names the lowest first, true the highest first.
    EXPECT_EQ(sections::_named_antigens(eight, false),
              "A0 (90.0%), A1 (91.0%), A2 (92.0%), A3 (93.0%), A4 (94.0%), A5 (95.0%), A6 (96.0%), A7 (97.0%)");
    EXPECT_EQ(sections::_named_antigens(nine, true),
              "A8 (98.0%), A7 (97.0%), A6 (96.0%), A5 (95.0%), A4 (94.0%), A3 (93.0%), A2 (92.0%), A1 (91.0%), "
              "and 1 antigens more");
    // The last argument replaces the limit. Penta 1 and BCG tie at 95.2; Penta 1, given first,
    // keeps its place and BCG is the one counted.
    EXPECT_EQ(sections::_named_antigens({{"Penta 1", 95.2}, {"BCG", 95.2}, {"MR 1", 96}}, true, 2),
              "MR 1 (96.0%), Penta 1 (95.2%), and 1 antigens more");
    ReportLanguage french("fr");
    EXPECT_EQ(sections::_named_antigens({{"Penta 1", 95.2}, {"BCG", 80}}, true, 1),
              "Penta 1 (95,2\u202f%), et 1 antig\u00e8nes de plus");
}

TEST(EpiCoverageRules, TheCommentaryClassesEachCoverageOnce) {
    ReportLanguage language("en");
    const auto model = hand_model("2026Q1", {});
    const auto ctx = context(model, nullptr, "en");
    // Without antigens there is no sentence and no stray blank line.
    EXPECT_TRUE(sections::_coverage_commentary(ctx, {}, {}).empty());
    // The values sit on the edges: 90.0 and 110.0 still count as reached, 89.99 falls short and
    // 110.01 is above. Classes go by the unrounded value, so OPV 2 falls short although it prints
    // as 90.0%. HepB 0 is absent but not listed with OPV 3, as its note is written elsewhere.
    const Texts lines = sections::_coverage_commentary(ctx, {"BCG", "HepB 0", "OPV 0", "OPV 1", "OPV 2", "OPV 3"},
                                                       {90.0, std::nullopt, 110.0, 110.01, 89.99, std::nullopt});
    EXPECT_EQ(lines, (Texts{"2 antigens reached the 90% objective for this period and stayed at or under 110%: OPV 0 "
                            "(110.0%), BCG (90.0%).",
                            "", "1 fell short, lowest first: OPV 2 (90.0%).", "",
                            "Above 110%, and therefore shaded as a problem rather than an achievement: OPV 1 (110.0%). "
                            "A coverage this high means the doses counted and the population they are divided by do "
                            "not describe the same children.",
                            "",
                            "No coverage is shown for OPV 3 because the selected denominator source does not carry "
                            "the population they are measured against.",
                            ""}));
}

TEST(EpiCoverageRules, TwelveReachedAntigensNameEightAndCountFour) {
    for (const char* lang : {"en", "fr"}) {
        ReportLanguage language(lang);
        const auto model = hand_model("2026Q1", {});
        std::vector<Value> values(20, std::nullopt);
        for (int i = 0; i < 20; ++i) values[static_cast<std::size_t>(i)] = i < 12 ? 91.0 + i : 50.0;
        values[1] = std::nullopt;  // HepB 0
        values[12] = 100.0;        // twelve reached with index 0 and 2..12
        // Named from the highest down, the eight are 102, 101, 100, 100, 99, 98, 97 and 96; 95,
        // 94, 93 and 91 are the four only counted.
        const Texts lines = sections::_coverage_commentary(context(model, nullptr, lang), labels_in_order(), values);
        ASSERT_GE(lines.size(), 4u);
        if (std::string(lang) == "fr") {
            EXPECT_TRUE(
                lines[0].starts_with("12 antig\u00e8nes ont atteint l'objectif de 90 % sur la p\u00e9riode et "
                                     "sont rest\u00e9s \u00e0 110 % ou en dessous : "))
                << lines[0];
            EXPECT_TRUE(lines[0].ends_with(", et 4 antig\u00e8nes de plus.")) << lines[0];
        } else {
            // Index 11 holds the highest value, 91 + 11 = 102, and is PCV 1 in the dose order.
            EXPECT_TRUE(
                lines[0].starts_with("12 antigens reached the 90% objective for this period and stayed at or "
                                     "under 110%: PCV 1 (102.0%), "))
                << lines[0];
            EXPECT_TRUE(lines[0].ends_with(", and 4 antigens more.")) << lines[0];
            EXPECT_TRUE(lines[2].starts_with("7 fell short, lowest first: ")) << lines[2];
        }
        // The reached and the short sentence, each with its blank line.
        EXPECT_EQ(lines.size(), 4u);  // no implausible or absent sentence
    }
}

TEST(EpiCoverageRules, AllValuesAbsentNameTheNineteenLabels) {
    for (const char* lang : {"en", "fr"}) {
        ReportLanguage language(lang);
        const auto model = hand_model("2026Q1", {});
        const Texts lines = sections::_coverage_commentary(context(model, nullptr, lang), labels_in_order(),
                                                           std::vector<Value>(20, std::nullopt));
        ASSERT_EQ(lines.size(), 2u);
        Texts labels = labels_in_order();
        // Index 1 is HepB 0, which this sentence leaves out, so 19 of the 20 labels remain.
        labels.erase(labels.begin() + 1);
        std::string names;
        // Joined in dose order and without a limit: unlike the other sentences, this one names
        // every antigen instead of counting the rest after eight.
        for (const auto& label : labels) names += (names.empty() ? "" : ", ") + label;
        EXPECT_EQ(lines[0], std::string(lang) == "fr"
                                ? "Aucune couverture n'est pr\u00e9sent\u00e9e pour " + names +
                                      " car la source de d\u00e9nominateurs retenue ne comporte pas la population "
                                      "correspondante."
                                : "No coverage is shown for " + names +
                                      " because the selected denominator source does not carry the population they "
                                      "are measured against.");
    }
}

TEST(EpiCoverageRules, TablesShadeAbove100WhileChartsAndCommentaryDrawTheLineAt110) {
    ReportLanguage language("en");
    // The other antigens stay at 0 and fall short, so BCG is alone in the reached class and Penta
    // 1 alone above 110%.
    auto totals = every_antigen(0);
    totals[0].second = 105;  // BCG: 105% of 100 live births a quarter
    totals[8].second = 111;  // Penta 1: 111% of 100 surviving infants
    const auto model = hand_model("2026Q1", totals);
    const auto t = hand_targets({{"surviving_infants", 400}, {"live_births", 400}});
    const Texts lines = sections::coverage_by_antigen(context(model, &t, "en"));
    // In the table both 105% and 111% carry the same mark, since it starts above 100%.
    EXPECT_EQ(row_of(lines, "BCG")[3], "{{B}}105.0%");
    EXPECT_EQ(row_of(lines, "Penta 1")[3], "{{B}}111.0%");
    // The charts still draw 105% in green and change colour only for the 111%, in step with the
    // commentary's limit below.
    EXPECT_EQ(figures::coverage_band(105), figures::BAND_GREEN);
    EXPECT_EQ(figures::coverage_band(111), figures::BAND_BLUE);
    // BCG at 105% counts as reached here although the table marks it, because the commentary's
    // upper limit is 110%.
    EXPECT_TRUE(has_start(lines,
                          "1 antigens reached the 90% objective for this period and stayed at or under 110%: "
                          "BCG (105.0%)."));
    EXPECT_TRUE(has_start(lines,
                          "Above 110%, and therefore shaded as a problem rather than an achievement: Penta 1 "
                          "(111.0%)."));
}
