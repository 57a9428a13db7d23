// The tracer-vaccine block: the change text, the compared years and their
// stars, the coverage of each year over its own population or the 2026
// figures (microplan and CIS, an extract missing), the notes, golden
// Markdown of one and of three periods in both languages, the memo's
// denominators against fresh loads, and the block rendered by the EPI
// Word renderer for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/grids/tracers.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "legacy/epi_report/word/docx.hpp"

namespace fs = std::filesystem;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace epi_docx = corvane::legacy::epi_report::epi_docx;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace report_context = corvane::legacy::epi_report::report_context;
namespace targets = corvane::legacy::epi_report::targets;
namespace tracers = corvane::legacy::epi_report::tracers;
namespace report = corvane::testing::epi::report;
using corvane::testing::epi::ReportLanguage;
using Lines = std::vector<std::string>;
using Names = std::vector<std::string>;
using Rows = tracers::Rows;

namespace {

// section() takes its heading from the caller, so the block tests pass one of these two according
// to the language.
const char* const DISTRICT_HEADING_EN = "### 4.1.12 Tracer vaccines compared with previous years";
const char* const DISTRICT_HEADING_FR = "### 4.1.12 Vaccins traceurs compar\u00e9s aux ann\u00e9es pr\u00e9c\u00e9dentes";
// The narrow no-break space. French text puts it between thousands and before the percent sign, so
// an expected French string typed with a plain space would fail.
const std::string NNBSP = "\u202f";

const char* const NOTHING_EARLIER_EN =
    "No earlier year is held for this period, so there is nothing to compare yet. Fetch the same months of earlier "
    "years with the bookmark to fill these tables.";
const char* const STAR_EN = "* A month of that year is not in the import, so its total is short.";
const char* const STAR_FR = "* Un mois de cette ann\u00e9e manque dans l'import ; son total est incomplet.";

// The note on years divided by another year's denominators: under the
// microplan, the workbook of 2026 named, then whether each year's own CIS
// extract is held; under CIS, the 2026 extract that stood in, by its file.
std::string borrowed_en(const std::string& years, bool one, bool microplan, const std::string& missing = {}) {
    // The CIS wording names the 2026 extract by its file and already says which extract would
    // help, so `missing` is not read on this path.
    if (!microplan)
        return "No CIS population extract is held for " + years + ": " + (one ? "that year is" : "those years are") +
               " divided by the 2026 CIS population extract (cis_population_2026.json), so " +
               (one ? "its" : "their") +
               " coverage shows how the doses moved, not the share of that year's children reached. Adding that "
               "year's CIS population extract makes it exact.";
    std::string text = "The 2026 microplan holds no targets for " + years + ": " +
                       (one ? "that year is" : "those years are") + " divided by the 2026 microplan's, so " +
                       (one ? "its" : "their") +
                       " coverage shows how the doses moved, not the share of that year's children reached.";
    // `missing` lists the years whose own CIS extract is not held. Left empty, the closing
    // sentence is dropped; the microplan cases here pass the same text as `years`, since their
    // deployment holds no extract for those years.
    if (!missing.empty())
        text += " Adding the CIS population extract of " + missing + " makes " + (one ? "it" : "them") +
                " exact on the CIS source.";
    return text;
}
std::string borrowed_fr(const std::string& years, bool one, bool microplan, const std::string& missing = {}) {
    // The microplan and CIS sentences share these two fragments and differ in what surrounds them.
    // `one` must agree with the number of years named in `years`, because nothing here counts
    // them.
    const std::string divided = one ? "cette ann\u00e9e est divis\u00e9e" : "ces ann\u00e9es sont divis\u00e9es";
    const std::string reads = std::string(one ? "sa" : "leur") +
                              " couverture montre l'\u00e9volution des doses, pas la part des enfants de "
                              "l'ann\u00e9e atteints.";
    if (!microplan)
        return "Aucun extrait de population CIS n'est disponible pour " + years + " : " + divided +
               " par la population de l'extrait de population CIS 2026 (cis_population_2026.json) ; " + reads +
               " Ajouter l'extrait de population CIS de l'ann\u00e9e la rend exacte.";
    std::string text = "Le microplan 2026 ne porte aucune cible pour " + years + " : " + divided +
                       " par les cibles du microplan 2026 ; " + reads;
    if (!missing.empty())
        text += " Ajouter l'extrait de population CIS " + missing + " rend la couverture exacte sur la source CIS.";
    return text;
}

// Every line gets a newline, the last one too, so the golden files and the Markdown given to the
// renderer end with one.
std::string text_of(const Lines& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// The months of a quarter code "YYYYQn".
Names quarter_months(const std::string& quarter) {
    // The code must have exactly the shape "2026Q3", as nothing is checked: character 5 is the
    // digit, so Q3 gives (3 - 1) * 3 + 1 = 7 and the months 202607, 202608 and 202609. The zero is
    // added below month 10 only, so Q4 gives 202610 to 202612.
    const std::string year = quarter.substr(0, 4);
    const int first = (quarter[5] - '1') * 3 + 1;
    Names months;
    for (int m = first; m < first + 3; ++m) months.push_back(year + (m < 10 ? "0" : "") + std::to_string(m));
    return months;
}

// A model made by hand: the period's totals, and the months of it absent.
epi_data::Model quarter_model(const std::string& quarter, const epi_data::Doses& totals, const Names& absent = {}) {
    // An indicator left out of `totals` is not the same as one set to 0: the dose table prints a
    // dash for the first and 0 for the second.
    epi_data::Model model("Dunor", quarter, quarter_months(quarter));
    model.indicators = totals;
    model.months_absent = absent;
    // Present months are the quarter's months less the absent ones, in calendar order. 2025Q1
    // without 202503 keeps 202501 and 202502, so the two lists never overlap.
    for (const auto& month : model.months)
        if (std::find(absent.begin(), absent.end(), month) == absent.end()) model.months_present.push_back(month);
    return model;
}

// A context over the last model of `models` (the report's period), its
// history every model given, or none when only one is.
report_context::Context context_over(const std::vector<const epi_data::Model*>& models, const targets::Targets* t,
                                     const std::string& lang = "en") {
    // `models` must not be empty. The context points at the caller's models and copies none, as
    // the address checks on _model() show, so they have to outlive it.
    report_context::Context ctx{.model = *models.back(),
                                .targets = t,
                                .findings = nullptr,
                                .figures = nullptr,
                                .scope = "Dunor",
                                .period = models.back()->period,
                                .lang = lang,
                                .history = {}};
    // A single model leaves the history empty on purpose: that is the case where the block must
    // fall back on the report's own period.
    if (models.size() > 1)
        for (const auto* model : models) ctx.history.set(model->period, model);
    return ctx;
}

// Dunor's 2026Q1 as the report build makes it: the memo's model and the
// history of the build.
report_context::Context memo_context(report_context::Memo& memo, const targets::Targets& t,
                                     const std::string& lang = "en") {
    // The model and the history come from the one memo, which the context also points to, so the
    // memo must outlive the context.
    return {.model = memo.model("Dunor", "2026Q1"),
            .targets = &t,
            .findings = nullptr,
            .figures = nullptr,
            .scope = "Dunor",
            .period = "2026Q1",
            .lang = lang,
            .history = epi_report::build_history(memo, "Dunor", "2026Q1"),
            .memo = &memo};
}

// No figures are set, only the source. That is enough for notes(), which picks its wording by
// source and is handed the borrowed years.
targets::Targets source_only(const char* source) {
    targets::Targets t;
    t.source = source;
    return t;
}

// 2023Q1, 2025Q1 without its March and 2026Q1: every kind of change.
struct ThreeYears {
    // Against the 270 surviving infants of a quarter these totals give round checks: 240 is 89%,
    // 216 is 80% and 135 is 50%. MR2 is left out here and in 2026, to give dashes.
    epi_data::Model y2023 = quarter_model("2023Q1", {{"Penta1", 240}, {"Penta3", 216}, {"MR1", 135}});
    // March is absent, which stars the year. MR1 is a recorded 0, so its change to 2026 has no
    // percentage, there being nothing to divide by.
    epi_data::Model y2025 =
        quarter_model("2025Q1", {{"Penta1", 1000}, {"Penta3", 1000}, {"MR1", 0}, {"MR2", 80}}, {"202503"});
    epi_data::Model y2026 = quarter_model("2026Q1", {{"Penta1", 1200}, {"Penta3", 997}, {"MR1", 150}});
    // The pointers lead into this object, so it must outlive any context built on them. 2026 comes
    // last because context_over() takes the last model as the report's period.
    std::vector<const epi_data::Model*> all() const { return {&y2023, &y2025, &y2026}; }
};

class EpiTracers : public report::EpiReportDeployment {
protected:
    void SetUp() override {
        EpiReportDeployment::SetUp();
        usual_workbook();  // Dunor: 1,080 surviving infants a year, 270 a quarter; no 12-23 month cohort
    }
    // Writes the year's CIS extract where the deployment keeps its metadata. A test may call it
    // again midway to put back an extract it removed.
    void extract(const std::string& year, const std::string& text) {
        corvane::testing::epi::put(res() / "metadata" / ("cis_population_" + year + ".json"), text);
    }
};

}  // namespace

// ---- the change text

TEST(EpiTracerChange, SignRepeatedInsideTheBrackets) {
    struct Case {
        // The fields run in reading order, earlier year first, while _change() takes the present
        // figure first. Swapping them would turn every sign round.
        std::optional<double> before, now;
        const char* en;
        std::string fr;
    };
    // The sign comes from the difference and not from the rounded share: 1000 to 997 is -0.3%,
    // which prints as -0%. An earlier 0 leaves the brackets out, and a figure missing on either
    // side gives a dash.
    const std::vector<Case> cases{
        {1000, 1200, "+200 (+20%)", "+200 (+20" + NNBSP + "%)"},
        {1000, 900, "-100 (-10%)", "-100 (-10" + NNBSP + "%)"},
        {1000, 1000, "0 (0%)", "0 (0" + NNBSP + "%)"},
        {0, 150, "+150", "+150"},
        {0, 0, "0", "0"},
        {1000, 997, "-3 (-0%)", "-3 (-0" + NNBSP + "%)"},
        // Ties go to the even digit: 12.5 is 12, 37.5 is 38.
        {8, 9, "+1 (+12%)", "+1 (+12" + NNBSP + "%)"},
        {8, 11, "+3 (+38%)", "+3 (+38" + NNBSP + "%)"},
        {8, 7, "-1 (-12%)", "-1 (-12" + NNBSP + "%)"},
        {1000, 2500, "+1,500 (+150%)", "+1" + NNBSP + "500 (+150" + NNBSP + "%)"},
        {2500, 1000, "-1,500 (-60%)", "-1" + NNBSP + "500 (-60" + NNBSP + "%)"},
        {std::nullopt, 150, "\u2014", "\u2014"},
        {150, std::nullopt, "\u2014", "\u2014"},
        {std::nullopt, std::nullopt, "\u2014", "\u2014"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tracers::_change(c.now, c.before), c.en);
        // The French setting lasts until the end of this pass of the loop, so the next case starts
        // in English again. Declared above the first check, it would break the English
        // expectation.
        const ReportLanguage french("fr");
        EXPECT_EQ(tracers::_change(c.now, c.before), c.fr);
    }
}

// ---- years, models and labels

TEST(EpiTracerYears, HistoryInTextOrderOrTheReportPeriodAlone) {
    const ThreeYears three;
    // Inserted out of order: compared in ascending text order all the same.
    const auto ctx = context_over({&three.y2026, &three.y2023, &three.y2025}, nullptr);
    // Text order is also time order here, because the codes start with a four-digit year and share
    // the same quarter.
    EXPECT_EQ(tracers::_years(ctx), (Names{"2023Q1", "2025Q1", "2026Q1"}));
    // Addresses are compared: _model() must return the very model the history holds, not an equal
    // copy.
    EXPECT_EQ(tracers::_model(ctx, "2025Q1"), &three.y2025);
    EXPECT_EQ(tracers::_model(ctx, "2024Q1"), nullptr);
    EXPECT_EQ(tracers::_year_label(ctx, "2025Q1"), "2025*");
    EXPECT_EQ(tracers::_year_label(ctx, "2023Q1"), "2023");
    // A period without a model has no star.
    EXPECT_EQ(tracers::_year_label(ctx, "2024Q1"), "2024");

    // With no history, the years and the model both come from the context's own period, and the
    // star still follows that model's absent month.
    const auto alone = context_over({&three.y2025}, nullptr);
    EXPECT_EQ(tracers::_years(alone), Names{"2025Q1"});
    EXPECT_EQ(tracers::_model(alone, "2025Q1"), &three.y2025);
    EXPECT_EQ(tracers::_year_label(alone, "2025Q1"), "2025*");
    // A range is the year of its last month.
    const epi_data::Model range("Dunor", "202511-202602", {"202511", "202512", "202601", "202602"});
    EXPECT_EQ(tracers::_year_label(context_over({&range}, nullptr), "202511-202602"), "2026");
}

TEST(EpiTracerDoses, ThreeYearsWithAMonthAbsent) {
    const ThreeYears three;
    // No targets are given: the dose table needs no denominators.
    const auto ctx = context_over(three.all(), nullptr);
    const tracers::DoseTable doses = tracers::dose_table(ctx);
    // The star belongs to the year's column only; the heading of the change column names 2025
    // without it.
    EXPECT_EQ(doses.header, (Names{"Vaccine", "2023", "2025*", "2026", "Change 2025 to 2026"}));
    // The change compares the last two years and leaves 2023 out: Penta 1 goes from 1,000 to
    // 1,200, +200 or 20%. MR 1 starts from 0, so it has no share, and MR 2 has no 2026 figure, so
    // its change is a dash.
    EXPECT_EQ(doses.rows, (Rows{{"Penta 1", "240", "1,000", "1,200", "+200 (+20%)"},
                                {"Penta 3", "216", "1,000", "997", "-3 (-0%)"},
                                {"MR 1", "135", "0", "150", "+150"},
                                {"MR 2", "\u2014", "80", "\u2014", "\u2014"}}));
    const ReportLanguage french("fr");
    const tracers::DoseTable fr = tracers::dose_table(context_over(three.all(), nullptr, "fr"));
    EXPECT_EQ(fr.header, (Names{"Vaccin", "2023", "2025*", "2026", "Variation 2025 \u00e0 2026"}));
    EXPECT_EQ(fr.rows[0], (Names{"Penta 1", "240", "1" + NNBSP + "000", "1" + NNBSP + "200", "+200 (+20" + NNBSP + "%)"}));
}

TEST(EpiTracerDoses, TheLastTwoYearsHeldAreCompared) {
    const epi_data::Model y2023 = quarter_model("2023Q1", {{"Penta1", 10}});
    const epi_data::Model y2024 = quarter_model("2024Q1", {{"Penta1", 20}});
    const epi_data::Model y2026 = quarter_model("2026Q1", {{"Penta1", 30}});
    const auto ctx = context_over({&y2023, &y2024, &y2026}, nullptr);
    const tracers::DoseTable doses = tracers::dose_table(ctx);
    // 2025 is not held, so the change skips the gap and sets 2026 against 2024: 20 to 30 is +10,
    // or 50%.
    EXPECT_EQ(doses.header.back(), "Change 2024 to 2026");
    EXPECT_EQ(doses.rows[0], (Names{"Penta 1", "10", "20", "30", "+10 (+50%)"}));
}

// ---- coverage, borrowed years and notes

TEST_F(EpiTracers, OnePeriodOnly) {
    const auto cache = import_all();
    const epi_data::Model model = epi_data::build(cache, "Dunor", "2026Q1");
    const targets::Targets t = targets::load(targets::MICROPLAN, "Dunor", "2026");
    const auto ctx = corvane::testing::epi::context_of(model, &t);
    const tracers::DoseTable doses = tracers::dose_table(ctx);
    // With one year there is nothing to compare, so the change column is left out altogether and
    // is not filled with dashes.
    EXPECT_EQ(doses.header, (Names{"Vaccine", "2026"}));
    ASSERT_EQ(doses.rows.size(), 4u);
    for (const auto& row : doses.rows) EXPECT_EQ(row.size(), 2u);
    EXPECT_EQ(doses.rows[0], (Names{"Penta 1", "214"}));
    const tracers::CoverageTable coverage = tracers::coverage_table(ctx);
    EXPECT_EQ(coverage.header, (Names{"Vaccine", "2026"}));
    // 214 of 270, and 60 Penta 3; no MR given, no 12-23 month cohort.
    EXPECT_EQ(coverage.rows, (Rows{{"Penta 1", "{{Y}}79%"},
                                   {"Penta 3", "{{R}}22%"},
                                   {"MR 1", "\u2014"},
                                   {"MR 2", "\u2014"}}));
    // The microplan is 2026's: nothing is borrowed for a 2026 report.
    EXPECT_TRUE(coverage.borrowed.empty());
    // The list must match in full, so this also checks that no star note and no borrowed-year note
    // appear.
    EXPECT_EQ(tracers::notes(ctx, coverage.borrowed), Lines{NOTHING_EARLIER_EN});

    // A 2025 report under the microplan names its own year as borrowed.
    const epi_data::Model earlier = epi_data::build(cache, "Dunor", "2025Q1");
    // The same 2026 targets serve a 2025 report, which is what makes 2025 a borrowed year even
    // though it is the report's own.
    const auto ctx_2025 = corvane::testing::epi::context_of(earlier, &t);
    const tracers::CoverageTable coverage_2025 = tracers::coverage_table(ctx_2025);
    EXPECT_EQ(coverage_2025.borrowed, Names{"2025"});
    EXPECT_EQ(tracers::notes(ctx_2025, coverage_2025.borrowed),
              (Lines{NOTHING_EARLIER_EN, borrowed_en("2025", true, true, "2025")}));
}

TEST_F(EpiTracers, UnderTheMicroplanEveryOtherYearIsBorrowed) {
    const ThreeYears three;
    const targets::Targets t = targets::load(targets::MICROPLAN, "Dunor", "2026");
    const auto ctx = context_over(three.all(), &t);
    const tracers::CoverageTable coverage = tracers::coverage_table(ctx);
    EXPECT_EQ(coverage.header, (Names{"Vaccine", "2023", "2025*", "2026"}));
    // All three years are divided by 2026's 270: 1,000 is 370%, 1,200 is 444% and 150 is 56%. The
    // recorded 0 of MR 1 is graded as 0%, while MR 2 has no cohort and stays a dash even for the
    // 80 doses of 2025.
    EXPECT_EQ(coverage.rows, (Rows{{"Penta 1", "{{G}}89%", "{{B}}370%", "{{B}}444%"},
                                   {"Penta 3", "{{G}}80%", "{{B}}370%", "{{B}}369%"},
                                   {"MR 1", "{{Y}}50%", "{{R}}0%", "{{Y}}56%"},
                                   {"MR 2", "\u2014", "\u2014", "\u2014"}}));
    EXPECT_EQ(coverage.borrowed, (Names{"2023", "2025"}));
    // The order is part of the expectation: the star note comes before the note on borrowed years.
    EXPECT_EQ(tracers::notes(ctx, coverage.borrowed), (Lines{STAR_EN, borrowed_en("2023 and 2025", false, true, "2023 and 2025")}));
    // A run whose denominators name no source reads as the microplan's.
    const targets::Targets unnamed;
    EXPECT_EQ(tracers::coverage_table(context_over(three.all(), &unnamed)).borrowed, (Names{"2023", "2025"}));
    // Even with no targets in the context the rows are the same, so the coverage table finds the
    // microplan's figures by itself.
    EXPECT_EQ(tracers::coverage_table(context_over(three.all(), nullptr)).rows, coverage.rows);
}

TEST_F(EpiTracers, UnderTheCisExtractOnlyAYearWithoutItsOwnIsBorrowed) {
    // The extracts give a whole year, and a quarter takes a fourth of it: 1,080 becomes 270. This
    // one has no 12-23 month cohort, so MR 2 cannot have a coverage where it is used.
    extract("2026", R"({"Dunor": {"Population_0-11 mois": 1080}})");
    // A different population from 2026's, so that the result shows which extract was used: 135
    // doses are 45% of 1,200 / 4 = 300, but 50% of 270.
    extract("2024", R"({"Dunor": {"Population_0-11 mois": 1200, "Population_enfants 12-23 mois": 1000}})");
    const epi_data::Model y2023 = quarter_model("2023Q1", {{"Penta1", 135}, {"MR2", 100}});
    const epi_data::Model y2024 = quarter_model("2024Q1", {{"Penta1", 135}, {"MR2", 100}});
    const epi_data::Model y2026 = quarter_model("2026Q1", {{"Penta1", 135}, {"MR2", 100}});
    const targets::Targets t = targets::load(targets::CIS, "Dunor", "2026");
    const auto ctx = context_over({&y2023, &y2024, &y2026}, &t);
    const tracers::CoverageTable coverage = tracers::coverage_table(ctx);
    // 2023 over 2026's 270, 2024 over its own 300; MR 2 only where the
    // cohort is held.
    EXPECT_EQ(coverage.rows[0], (Names{"Penta 1", "{{Y}}50%", "{{R}}45%", "{{Y}}50%"}));
    // 2024 has its own cohort, 1,000 / 4 = 250, and 100 doses are 40% of it. 2023 borrows the 2026
    // extract, which has none, so it gets a dash like 2026.
    EXPECT_EQ(coverage.rows[3], (Names{"MR 2", "\u2014", "{{R}}40%", "\u2014"}));
    EXPECT_EQ(coverage.borrowed, Names{"2023"});
    EXPECT_EQ(tracers::notes(ctx, coverage.borrowed), Lines{borrowed_en("2023", true, false)});
    // The year each period's figures are really for.
    EXPECT_EQ(tracers::_targets_for(ctx, "2023Q1").year, "2026");
    // `held` keeps the year that was asked for, while `year` beside it says whose figures are
    // used. For a borrowed year the two differ, here 2023 against 2026.
    EXPECT_EQ(tracers::_targets_for(ctx, "2023Q1").held->year, "2023");
    EXPECT_EQ(tracers::_targets_for(ctx, "2024Q1").year, "2024");
    // This is the whole year's figure; the division by four for the quarter comes later.
    EXPECT_EQ(tracers::_targets_for(ctx, "2024Q1").held->get("surviving_infants"), 1200.0);
    const targets::Targets microplan = targets::load(targets::MICROPLAN, "Dunor", "2026");
    // 2024 has its own CIS extract in this test, yet under the microplan its figures are still
    // 2026's: the source decides before the year does.
    EXPECT_EQ(tracers::_targets_for(context_over({&y2024}, &microplan), "2024Q1").year, "2026");
    EXPECT_EQ(tracers::dose_table(ctx).header.back(), "Change 2024 to 2026");

    // Neither the year's extract nor 2026's: dashes, and nothing borrowed.
    fs::remove(res() / "metadata" / "cis_population_2026.json");
    // The context is the one built before the removal and its targets were loaded then, yet 2026
    // turns to a dash. Without a memo the table reads the extracts again at each call and does not
    // use the figures already in the context.
    const tracers::CoverageTable bare = tracers::coverage_table(ctx);
    EXPECT_EQ(bare.rows[0], (Names{"Penta 1", "\u2014", "{{R}}45%", "\u2014"}));
    // A year counts as borrowed only when another year's figures really divided it; 2023 now has
    // none, so no note may claim it.
    EXPECT_TRUE(bare.borrowed.empty());
    // Two years each with its own: no note at all, and the block ends with
    // the coverage table's empty line.
    extract("2026", R"({"Dunor": {"Population_0-11 mois": 1080}})");
    const auto two = context_over({&y2024, &y2026}, &t);
    EXPECT_TRUE(tracers::coverage_table(two).borrowed.empty());
    EXPECT_TRUE(tracers::notes(two, {}).empty());
    const Lines block = tracers::section(two, DISTRICT_HEADING_EN);
    // Two opening lines, then eight for each table, its four vaccine rows and closing empty line
    // included. It is an ASSERT because the next checks index from the end of the block.
    ASSERT_EQ(block.size(), 2u + 8u + 8u);
    EXPECT_EQ(block.back(), "");
    EXPECT_TRUE(block[block.size() - 2].starts_with("| MR 2 |"));
}

TEST_F(EpiTracers, TheBorrowedYearsAreNamedInBothLanguages) {
    const ThreeYears three;
    const targets::Targets t = targets::load(targets::MICROPLAN, "Dunor", "2026");
    const targets::Targets cis = source_only("cis");
    struct Case {
        Names borrowed;
        const targets::Targets* source;
        const char* en;
        const char* fr;
    };
    const std::vector<Case> cases{
        {{"2025"}, &t, "2025", "2025"},
        {{"2023", "2025"}, &t, "2023 and 2025", "2023 et 2025"},
        {{"2022", "2023", "2024", "2025"}, &cis, "2022, 2023, 2024 and 2025", "2022, 2023, 2024 et 2025"},
    };
    for (const auto& c : cases) {
        // The source is told by the address of `t`, so a case meant for the microplan must point
        // to that very object; another one with the same source would be checked against the CIS
        // wording.
        const bool microplan = c.source == &t;
        const auto ctx = context_over(three.all(), c.source);
        // The borrowed years are passed in by hand, so the four-year case can name 2022 and 2024,
        // which the context does not hold. The star note leads each time because 2025 lacks its
        // March.
        EXPECT_EQ(tracers::notes(ctx, c.borrowed),
                  (Lines{STAR_EN, borrowed_en(c.en, c.borrowed.size() == 1, microplan, microplan ? c.en : "")}));
        // The context was built for English and is not rebuilt, yet the notes turn French: they
        // follow the report language in force, not the context's `lang`.
        const ReportLanguage french("fr");
        EXPECT_EQ(tracers::notes(ctx, c.borrowed),
                  (Lines{STAR_FR, borrowed_fr(c.fr, c.borrowed.size() == 1, microplan, microplan ? c.fr : "")}));
    }
}

// ---- the block

TEST_F(EpiTracers, GoldenBlocksOfOneAndOfThreePeriods) {
    const auto cache = import_all();
    const epi_data::Model model = epi_data::build(cache, "Dunor", "2026Q1");
    const targets::Targets t = targets::load(targets::MICROPLAN, "Dunor", "2026");
    const ThreeYears three;
    for (const char* lang : {"en", "fr"}) {
        // Set before both sections are built and in force for the whole pass, so that the table
        // words and the number format match the heading chosen below.
        const ReportLanguage language(lang);
        const char* heading = std::string(lang) == "fr" ? DISTRICT_HEADING_FR : DISTRICT_HEADING_EN;
        const Lines one = tracers::section(corvane::testing::epi::context_of(model, &t, lang), heading);
        report::expect_golden(text_of(one), std::string("tracers_one_") + lang + ".md");
        const Lines many = tracers::section(context_over(three.all(), &t, lang), heading);
        report::expect_golden(text_of(many), std::string("tracers_three_") + lang + ".md");
    }
}

TEST_F(EpiTracers, MemoisedDenominatorsEqualFreshLoadsAndLoadOncePerYear) {
    const auto cache = import_all();
    report_context::Memo memo(cache);
    const ThreeYears three;
    const targets::Targets t = targets::load(targets::MICROPLAN, "Dunor", "2026");
    const auto fresh = context_over(three.all(), &t);
    auto memoised = context_over(three.all(), &t);
    // The memo is the only difference between the two contexts, so any difference in the tables
    // would come from it.
    memoised.memo = &memo;
    const tracers::CoverageTable plain = tracers::coverage_table(fresh);
    // The first call fills the memo and the later ones read from it; a kept figure that a call had
    // altered would show from the second pass on.
    for (int call = 0; call < 3; ++call) {
        const tracers::CoverageTable kept = tracers::coverage_table(memoised);
        EXPECT_EQ(kept.header, plain.header);
        EXPECT_EQ(kept.rows, plain.rows);
        EXPECT_EQ(kept.borrowed, plain.borrowed);
    }
    EXPECT_EQ(tracers::section(memoised, DISTRICT_HEADING_EN), tracers::section(fresh, DISTRICT_HEADING_EN));
    // One load per compared year, whatever the number of calls.
    EXPECT_EQ(memo.targets_loaded(), 3);
    for (const char* year : {"2023", "2025", "2026"})
        EXPECT_EQ(memo.targets(targets::MICROPLAN, "Dunor", year), targets::load(targets::MICROPLAN, "Dunor", year))
            << year;

    // The history of the build and the block through the one memo.
    const report_context::Context ctx = memo_context(memo, t);
    const tracers::DoseTable doses = tracers::dose_table(ctx);
    // This history comes from the imported data and not from the hand-made models, and it holds
    // 2025 and 2026 only.
    EXPECT_EQ(doses.header, (Names{"Vaccine", "2025", "2026", "Change 2025 to 2026"}));
    // 2025Q1 in Dunor: the six facilities' 10 to 15 Penta 1 a month.
    EXPECT_EQ(doses.rows[0], (Names{"Penta 1", "225", "214", "-11 (-5%)"}));
}

TEST_F(EpiTracers, TheBlockRendersThroughTheEpiRenderer) {
    const auto cache = import_all();
    report_context::Memo memo(cache);
    const targets::Targets t = targets::load(targets::MICROPLAN, "Dunor", "2026");
    for (const char* lang : {"en", "fr"}) {
        const ReportLanguage language(lang);
        const report_context::Context ctx = memo_context(memo, t, lang);
        // The block has no title of its own, so one is put in front to make a whole document for
        // the renderer.
        Lines lines{"# EPI DATA REVIEW REPORT \u2014 DUNOR \u2014 2026Q1", ""};
        for (auto& line : tracers::section(ctx, std::string(lang) == "fr" ? DISTRICT_HEADING_FR : DISTRICT_HEADING_EN))
            lines.push_back(std::move(line));
        const fs::path md = corvane::testing::output_dir("epi") / (std::string("tracers_block_") + lang + ".md");
        // The renderer is given a path and not the text, so the Markdown must be on disk before
        // render() is called.
        corvane::base::write_file_atomic(md, text_of(lines));
        epi_docx::Renderer renderer;
        const fs::path docx = renderer.render(md, "Dunor", lang);
        // The Word file's place is worked out from the Markdown's path, so each language gets its
        // own file and the second pass does not overwrite the first.
        EXPECT_EQ(docx, epi_docx::target_of(md));
        EXPECT_TRUE(fs::exists(docx));
        EXPECT_GT(fs::file_size(docx), 0u);
    }
}
