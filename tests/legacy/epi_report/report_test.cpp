// The report build's own members: the same period of earlier years through
// the build's memo (0, 2 and 5 periods, a range over a year end, a period
// without data of its own), the lines under the title in both languages,
// the scope in the file names and the refusal of months without data.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "legacy/epi_report/config/clock.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace epi_clock = corvane::legacy::epi_report::epi_clock;
namespace report_context = corvane::legacy::epi_report::report_context;
namespace targets = corvane::legacy::epi_report::targets;
namespace report = corvane::testing::epi::report;
using corvane::testing::epi::context_of;
using corvane::testing::epi::ReportLanguage;
using Lines = std::vector<std::string>;
using Names = std::vector<std::string>;

namespace {

// Keeps the order of the history, so the comparisons below check that periods run from oldest to
// newest as well as which ones are there.
Names keys_of(const epi_report::History& history) {
    Names keys;
    for (const auto& [period, model] : history) keys.push_back(period);
    return keys;
}

// What a model says of its period, for comparing a memo's model with one
// built afresh.
void expect_same_model(const epi_data::Model& memo, const epi_data::Model& fresh, const std::string& what) {
    // These are EXPECT checks, so one run reports each field that differs; the caller passes the
    // period as the label.
    EXPECT_EQ(memo.scope, fresh.scope) << what;
    EXPECT_EQ(memo.period, fresh.period) << what;
    EXPECT_EQ(memo.months, fresh.months) << what;
    EXPECT_EQ(memo.indicators, fresh.indicators) << what;
    EXPECT_EQ(memo.facilities, fresh.facilities) << what;
    EXPECT_EQ(memo.month_totals, fresh.month_totals) << what;
    EXPECT_EQ(memo.months_present, fresh.months_present) << what;
    EXPECT_EQ(memo.months_absent, fresh.months_absent) << what;
}

// Adds a sparse import to the shared deployment, so a test can choose exactly which months hold
// data.
class EpiReportHistory : public report::EpiReportDeployment {
protected:
    // One Penta 1 row of CSI Alpha in each of these months.
    std::shared_ptr<corvane::legacy::epi_report::ingest_epi::Cache> import_months(const Names& months) {
        // Doses count up from 10 in the order given: {"202502", "202601"} gives 10 and 11. No row
        // is zero, so each listed month truly carries data. The empty rates text makes import
        // leave out the rates file, and import deletes the previous cache first, so repeated calls
        // do not add up.
        std::string values;
        int dose = 10;
        for (const auto& month : months) values += report::value_line(corvane::testing::epi::PENTA1, month, report::F1, corvane::testing::epi::FIXE, dose++);
        return import(values, "");
    }
};

}  // namespace

// Each case asks for one period and expects it and its four earlier namesakes, less those without
// data. When fewer than two remain the history is empty, whether the survivor is the period itself
// or an earlier year.
TEST_F(EpiReportHistory, KeepsThePeriodsThatCarryData) {
    struct Case {
        const char* name;
        Names months;  // the months with a row
        const char* period;
        Names kept;
    };
    // In the range case the five candidates start in 202112, 202212, 202312, 202412 and 202512.
    // The row of 202212 keeps the second, 202401 the third, and the last two rows keep the period
    // asked for; the first and fourth have no row and drop out.
    const std::vector<Case> cases{
        {"only the period itself", {"202601", "202602"}, "2026Q1", {}},
        {"one earlier year", {"202502", "202601"}, "2026Q1", {"2025Q1", "2026Q1"}},
        // One month of a year is enough to keep it.
        {"all five", {"202203", "202301", "202302", "202402", "202501", "202603"}, "2026Q1",
         {"2022Q1", "2023Q1", "2024Q1", "2025Q1", "2026Q1"}},
        {"no data of its own", {"202301", "202501"}, "2026Q1", {"2023Q1", "2025Q1"}},
        {"one earlier year only, no data of its own", {"202501"}, "2026Q1", {}},
        {"a month", {"202401", "202601"}, "202601", {"202401", "202601"}},
        {"a month no year carries", {"202401", "202601"}, "202602", {}},
        {"a whole year", {"202206", "202611"}, "2026", {"2022", "2026"}},
        // Both ends of a range move back; the months between stay in.
        {"a range over a year end", {"202212", "202401", "202512", "202601"}, "202512-202601",
         {"202212-202301", "202312-202401", "202512-202601"}},
    };
    for (const auto& c : cases) {
        // A new memo for each case makes models_built() below count that case alone.
        report_context::Memo memo(import_months(c.months));
        const epi_report::History history = epi_report::build_history(memo, "Dunor", c.period);
        EXPECT_EQ(keys_of(history), c.kept) << c.name;
        for (const auto& [period, model] : history) {
            // An ASSERT, because the next two checks dereference the model.
            ASSERT_NE(model, nullptr) << c.name;
            EXPECT_EQ(model->period, period) << c.name;
            EXPECT_FALSE(model->months_present.empty()) << c.name;
        }
        // The five candidates, each built once.
        EXPECT_EQ(memo.models_built(), 5) << c.name;
    }
}

TEST_F(EpiReportHistory, MemoisedModelsEqualTheModelsBuiltAfresh) {
    const auto cache = import_all();
    // The memo and the fresh builds below read the same cache, so a difference between their
    // models cannot come from the import.
    report_context::Memo memo(cache);
    const epi_report::History history = epi_report::build_history(memo, "Dunor", "2026Q1");
    // The rows start in 2025, so the candidates for 2022 to 2024 fall away. An ASSERT, since the
    // later lookups by period rely on both keys.
    ASSERT_EQ(keys_of(history), (Names{"2025Q1", "2026Q1"}));
    for (const auto& [period, model] : history)
        expect_same_model(*model, epi_data::build(cache, "Dunor", period), period);
    // A second history of the build builds nothing again and hands out the
    // same models.
    const int built = memo.models_built();
    const epi_report::History again = epi_report::build_history(memo, "Dunor", "2026Q1");
    EXPECT_EQ(memo.models_built(), built);
    ASSERT_EQ(again.size(), history.size());
    // Compares the pointers, not what they point to: an equal but rebuilt model would fail here.
    // The size check above keeps the index in range.
    for (std::size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].second, history[i].second);
    // Hollin's 2025Q1 and 2026Q1 carry data too; its models are its own.
    const epi_report::History hollin = epi_report::build_history(memo, "Hollin", "2026Q1");
    EXPECT_EQ(keys_of(hollin), (Names{"2025Q1", "2026Q1"}));
    // AS Maro gives 6 + 6 + 6 = 18 and AS Lac 20 + 20 = 40, so 58. A memo that looked up models by
    // period alone would return Dunor's figure instead.
    EXPECT_EQ(hollin.at("2026Q1")->total("Penta1"), 58.0);
    // Read after Hollin's models joined the memo, to show that they neither replaced nor changed
    // Dunor's. Dunor's Penta 1 rows of the quarter sum to 214.
    EXPECT_EQ(history.at("2026Q1")->total("Penta1"), *epi_data::build(cache, "Dunor", "2026Q1").total("Penta1"));
}

// "2026Q5" looks like a quarter but names none. The error must reach the caller rather than turn
// into an empty history, which would read as a lack of data.
TEST_F(EpiReportHistory, APeriodThatCannotBeShiftedIsRefused) {
    report_context::Memo memo(import_months({"202601"}));
    EXPECT_THROW(epi_report::build_history(memo, "Dunor", "2026Q5"), corvane::base::ValueError);
}

// ---- preamble

namespace {

// tm_year counts from 1900 and tm_mon from 0, so 3 is April. The remaining fields stay zero, the
// weekday included, so this value suits only code that reads the date itself.
std::tm fixed_day() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 3;
    t.tm_mday = 7;
    return t;
}

// The clock fixed on 7 April 2026 until the end of the scope.
struct FixedDay {
    // The clock is shared by the whole process. Resetting it in the destructor also covers a test
    // that returns early on a failed ASSERT, so the fixed date does not reach later tests.
    FixedDay() { epi_clock::set_clock(fixed_day); }
    ~FixedDay() { epi_clock::set_clock({}); }
};

}  // namespace

// The preamble is built from pairs of a text line and a blank one, in a fixed order: source, then
// the substitution warning, then the proration note. The last two appear only when they apply,
// hence two, four or six lines.
TEST(EpiReportPreamble, TwoFourOrSixLines) {
    // Needs a name: an unnamed temporary would be destroyed at the end of this statement and the
    // expected date would no longer hold.
    const FixedDay day;
    struct Case {
        const char* name;
        const char* period;
        Names months;
        const char* source;
        // The year whose extract stood in for the wanted one; empty when nothing was substituted,
        // which leaves the warning out.
        const char* substituted;
        Lines en;
        Lines fr;
    };
    const std::string generated_microplan_en =
        "*Generated on 2026-04-07. Denominator source: 2026 microplan. Language: English.*";
    const std::string generated_microplan_fr =
        "*G\u00e9n\u00e9r\u00e9 le 2026-04-07. Source des d\u00e9nominateurs : microplan 2026. Langue : fran\u00e7ais.*";
    const std::string generated_cis_en =
        "*Generated on 2026-04-07. Denominator source: 2026 CIS population extract (cis_population_2026.json). "
        "Language: English.*";
    const std::string generated_cis_fr =
        "*G\u00e9n\u00e9r\u00e9 le 2026-04-07. Source des d\u00e9nominateurs : extrait de population CIS 2026 "
        "(cis_population_2026.json). Langue : fran\u00e7ais.*";
    // The wanted year appears twice in the text, while 2026, the year really used, is fixed.
    const auto substitution_en = [](const std::string& wanted) {
        return "**[The CIS population extract for " + wanted +
               " is not held. Every denominator in this report is the 2026 population. For the EPI Unit: confirm "
               "this is acceptable, or supply the " +
               wanted + " extract.]**";
    };
    const auto substitution_fr = [](const std::string& wanted) {
        return "**[L'extrait de population CIS " + wanted +
               " n'est pas disponible. Tous les d\u00e9nominateurs de ce rapport sont ceux de 2026. Pour le Service "
               "PEV : confirmer, ou fournir l'extraction " +
               wanted + ".]**";
    };
    // The number is the count of months in the period, so a quarter gives 3/12 and a full year
    // 12/12. A single month gets no such line.
    const auto prorated_en = [](const char* n) {
        return "*Annual targets are prorated to " + std::string(n) + "/12 of the year throughout this report.*";
    };
    const auto prorated_fr = [](const char* n) {
        return "*Les cibles annuelles sont proratis\u00e9es \u00e0 " + std::string(n) +
               "/12 de l'ann\u00e9e dans tout ce rapport.*";
    };
    // For 202412-202502 the range ends in 2025, so the warning names 2025 and not 2024, and its
    // three months give 3/12 although they span two years.
    const std::vector<Case> cases{
        {"microplan, a month", "202601", {"202601"}, "microplan", "", {generated_microplan_en, ""},
         {generated_microplan_fr, ""}},
        {"microplan, a quarter", "2026Q1", {"202601", "202602", "202603"}, "microplan", "",
         {generated_microplan_en, "", prorated_en("3"), ""}, {generated_microplan_fr, "", prorated_fr("3"), ""}},
        {"microplan, a year", "2025", {"202501", "202502", "202503", "202504", "202505", "202506", "202507",
                                        "202508", "202509", "202510", "202511", "202512"},
         "microplan", "", {generated_microplan_en, "", prorated_en("12"), ""},
         {generated_microplan_fr, "", prorated_fr("12"), ""}},
        {"CIS substituted, a quarter", "2025Q1", {"202501", "202502", "202503"}, "cis", "2026",
         {generated_cis_en, "", substitution_en("2025"), "", prorated_en("3"), ""},
         {generated_cis_fr, "", substitution_fr("2025"), "", prorated_fr("3"), ""}},
        {"CIS substituted, a month", "202401", {"202401"}, "cis", "2026",
         {generated_cis_en, "", substitution_en("2024"), ""}, {generated_cis_fr, "", substitution_fr("2024"), ""}},
        // The year of the range's last month is the one wanted.
        {"CIS substituted, a range over a year end", "202412-202502", {"202412", "202501", "202502"}, "cis", "2026",
         {generated_cis_en, "", substitution_en("2025"), "", prorated_en("3"), ""},
         {generated_cis_fr, "", substitution_fr("2025"), "", prorated_fr("3"), ""}},
        {"CIS with its own year", "2026Q1", {"202601", "202602", "202603"}, "cis", "",
         {generated_cis_en, "", prorated_en("3"), ""}, {generated_cis_fr, "", prorated_fr("3"), ""}},
        // The record the run loaded is named: any key but CIS loads the
        // microplan, and its record says so.
        {"another source key", "202601", {"202601"}, "Microplan", "", {generated_microplan_en, ""},
         {generated_microplan_fr, ""}},
    };
    for (const auto& c : cases) {
        // Built directly from scope, period and months, without a cache: the preamble needs no
        // doses.
        const epi_data::Model model("Dunor", c.period, c.months);
        targets::Targets t;
        t.source = c.source;
        // Stays 2026 in each case. The 2025 microplan case shows that a period of another year
        // brings no warning by itself; year_substituted decides.
        t.year = "2026";
        t.year_substituted = c.substituted;
        for (const char* lang : {"en", "fr"}) {
            const ReportLanguage language(lang);
            // The context receives the address of t, which is declared outside this loop so that
            // it outlives the context in both languages.
            const auto ctx = context_of(model, &t, lang);
            EXPECT_EQ(epi_report::_preamble(ctx, c.source), std::string(lang) == "fr" ? c.fr : c.en)
                << c.name << " " << lang;
        }
    }
}

// With no targets record to name the source, the key passed to _preamble decides the wording. One
// month also means no proration note, so two lines remain.
TEST(EpiReportPreamble, WithoutDenominatorsNothingIsSubstituted) {
    const FixedDay day;
    const epi_data::Model model("REGION", "202603", {"202603"});
    const auto ctx = context_of(model, nullptr);
    EXPECT_EQ(epi_report::_preamble(ctx, "microplan"),
              (Lines{"*Generated on 2026-04-07. Denominator source: 2026 microplan. Language: English.*", ""}));
}

// ---- output names and the refusal

TEST(EpiReportNames, SlugTurnsBlanksAndHyphensIntoUnderscores) {
    // Characters are replaced one for one, with no trimming or merging: " - " becomes three
    // underscores and leading blanks stay as underscores. Accented letters and existing
    // underscores pass through unchanged.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"REGION", "REGION"},
        {"Dunor", "Dunor"},
        {"Nord-Est Ville", "Nord_Est_Ville"},
        {"  Port - Vieux ", "__Port___Vieux_"},
        {"St_Anne des-Bois", "St_Anne_des_Bois"},
        {"\u00c9tang-Sal\u00e9", "\u00c9tang_Sal\u00e9"},
        {"", ""},
    };
    for (const auto& [scope, slug] : cases) EXPECT_EQ(epi_report::_slug(scope), slug) << scope;
}

TEST(EpiReportRefusal, MissingMonthsKeepsItsMonthsAndNamesThem) {
    // Four earlier years plus the period itself make the five models counted in the history tests.
    EXPECT_EQ(epi_report::HISTORY_YEARS, 4);
    // Entries are joined as given, unsorted, and may be a bare month or a scope with its month. An
    // empty list still gives the prefix with its trailing space.
    const std::vector<std::pair<Names, std::string>> cases{
        {{"202601", "202603"}, "months with no data: 202601, 202603"},
        {{"202603", "Dunor 202601", "Hollin 202601"}, "months with no data: 202603, Dunor 202601, Hollin 202601"},
        {{}, "months with no data: "},
    };
    for (const auto& [months, message] : cases) {
        const epi_report::MissingMonths refusal(months);
        EXPECT_EQ(refusal.months, months);
        EXPECT_EQ(std::string(refusal.what()), message);
    }
    // The French report language does not change it.
    const ReportLanguage french("fr");
    // The std::string matters here: what() and the literal are both character pointers, and
    // EXPECT_EQ would compare their addresses.
    EXPECT_EQ(std::string(epi_report::MissingMonths({"202601"}).what()), "months with no data: 202601");
}

// Months without data must stay distinct from bad input, so that a caller handling ValueError does
// not take one for the other.
TEST(EpiReportRefusal, MissingMonthsIsNoBadInput) {
    const auto raise = [] { throw epi_report::MissingMonths({"202601"}); };
    // A handler of bad input lets it through; the ordinary base catches it.
    EXPECT_THROW(
        {
            try {
                // If the inner handler did catch it, nothing would leave the block and the outer
                // EXPECT_THROW would fail as well.
                raise();
            } catch (const corvane::base::ValueError&) {
                ADD_FAILURE() << "caught as bad input";
            }
        },
        epi_report::MissingMonths);
    EXPECT_THROW(raise(), std::runtime_error);
    // Settles at compile time what the handler above shows at run time, so a change of base class
    // stops the build.
    static_assert(!std::is_base_of_v<corvane::base::ValueError, epi_report::MissingMonths>);
}
