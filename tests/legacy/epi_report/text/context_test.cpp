// The EPI report context: its derived values and targets prorated to the
// period, and the source texts that read it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace ctxns = corvane::legacy::epi_report::report_context;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace targets = corvane::legacy::epi_report::targets;
namespace periods = corvane::legacy::epi_report::periods;
namespace nar = corvane::legacy::epi_report::narrative;
namespace i18n = corvane::legacy::epi_report::i18n;

namespace {

using Lang = corvane::testing::epi::ReportLanguage;

// The months come from the period code itself, so the two agree. Tests that need a period with no
// months, or a code of no known form, build the Model directly instead.
epi_data::Model model_of(const std::string& scope, const std::string& period) {
    return epi_data::Model(scope, period, periods::months_for(period));
}

// One scope and one area with yearly figures. The year stays 2026 for every source, and Upper
// Ridge holds surviving_infants alone, so any other area or indicator asked for is a missing one.
targets::Targets dunor_targets(std::string source = std::string(targets::MICROPLAN)) {
    targets::Targets t;
    t.source = std::move(source);
    t.year = "2026";
    t.scope.set("population_estimated", 50000);
    t.scope.set("surviving_infants", 1200);
    targets::Area ridge;
    ridge.name = "Upper Ridge";
    ridge.district = "Dunor";
    ridge.values.set("surviving_infants", 600);
    // The area is filed under its joined key, not its display name. A plain "Upper Ridge" as key
    // could leave the lookup in area_target without a match.
    t.areas.set(targets::join_key("Upper Ridge"), ridge);
    return t;
}

// The context hands out the model's own months by reference, so callers keep the model in a named
// local that outlives it. A null t stands for a report with no denominators.
ctxns::Context context(const epi_data::Model& model, const targets::Targets* t, std::string lang = "en") {
    return corvane::testing::epi::context_of(model, t, std::move(lang));
}

}  // namespace

TEST(EpiReportContext, ScopeLabel) {
    // The region is recognised whatever the case of its letters; other scopes are worded as
    // districts with the name as given.
    for (const char* region : {"REGION", "region", "Region"}) {
        const auto m = model_of(region, "202601");
        EXPECT_EQ(context(m, nullptr).scope_label(), "Lowmarch Region");
        EXPECT_EQ(context(m, nullptr, "fr").scope_label(), "R\u00e9gion du Basmarche");
    }
    const auto m = model_of("Dunor", "202601");
    EXPECT_EQ(context(m, nullptr).scope_label(), "Dunor Health District");
    EXPECT_EQ(context(m, nullptr, "fr").scope_label(), "District de sant\u00e9 de Dunor");
    // The scope is not trimmed.
    const auto spaced = model_of(" region", "202601");
    // One leading blank is enough to miss the region match, so the text falls through to the
    // district wording with its blank kept.
    EXPECT_EQ(context(spaced, nullptr).scope_label(), " region Health District");
}

TEST(EpiReportContext, PeriodLabelFollowsTheContextLanguage) {
    const auto jan = model_of("Dunor", "202601");
    EXPECT_EQ(context(jan, nullptr).period_label(), "January 2026");
    EXPECT_EQ(context(jan, nullptr, "fr").period_label(), "janvier 2026");
    Lang fr("fr");  // the active language of the texts does not decide it
    const auto q2 = model_of("Dunor", "2026Q2");
    EXPECT_EQ(context(q2, nullptr, "fr").period_label(), periods::label("2026Q2", "fr"));
    // This is the line that tells the two languages apart: French is active here, yet a context
    // built with "en" must still give the English label.
    EXPECT_EQ(context(q2, nullptr, "en").period_label(), periods::label("2026Q2", "en"));
    // Built by hand with no months, so that months_for is not asked to read the code. The throw
    // expected below covers making the context as well as asking for its label.
    const epi_data::Model odd("Dunor", "2026X9", {});
    EXPECT_ANY_THROW(context(odd, nullptr).period_label());
}

TEST(EpiReportContext, MonthsAndProratedTargets) {
    const auto t = dunor_targets();
    struct Case {
        std::string period;
        int months;
    };
    // The last case runs across a year end: 12 months of 2025 and 2 of 2026 make 14, so a prorated
    // target can exceed the yearly one.
    for (const auto& [period, count] : std::vector<Case>{{"202601", 1}, {"2026Q1", 3}, {"2026", 12},
                                                          {"202501-202602", 14}}) {
        const auto m = model_of("Dunor", period);
        const auto ctx = context(m, &t);
        EXPECT_EQ(ctx.month_count(), count) << period;
        // Addresses are compared, not contents: the context must refer to the model's list and not
        // hold a copy of it.
        EXPECT_EQ(&ctx.months(), &m.months);
        // Yearly figure times months over 12. For 2026Q1 the scope gives 1200 * 3 / 12 = 300 and
        // the area 600 * 3 / 12 = 150; for the 14 months they are 1400 and 700.
        EXPECT_DOUBLE_EQ(*ctx.target("surviving_infants"), 1200.0 * count / 12) << period;
        EXPECT_DOUBLE_EQ(*ctx.area_target("Upper Ridge", "surviving_infants"), 600.0 * count / 12);
        // A total population is a stock: never prorated.
        EXPECT_EQ(ctx.target("population_estimated"), 50000.0);
        // An indicator without a figure is absent, not 0, so a reader can tell "no target" from a
        // target of nothing.
        EXPECT_EQ(ctx.target("pregnant_women"), std::nullopt);
        EXPECT_EQ(ctx.area_target("Lower Ridge", "surviving_infants"), std::nullopt);
        // A known area without this indicator gives nothing; it does not borrow a figure from the
        // scope.
        EXPECT_EQ(ctx.area_target("Upper Ridge", "live_births"), std::nullopt);
    }
    // No months: every target absent.
    const epi_data::Model empty("Dunor", "2026Q1", {});
    const auto ctx = context(empty, &t);
    EXPECT_EQ(ctx.month_count(), 0);
    EXPECT_EQ(ctx.target("surviving_infants"), std::nullopt);
    // The population is absent here too, although it is never prorated: having no months rules out
    // every target before the stock rule matters.
    EXPECT_EQ(ctx.target("population_estimated"), std::nullopt);
    EXPECT_EQ(ctx.area_target("Upper Ridge", "surviving_infants"), std::nullopt);
    // No denominators at all.
    const auto m = model_of("Dunor", "2026Q1");
    EXPECT_EQ(context(m, nullptr).target("surviving_infants"), std::nullopt);
}

TEST(EpiReportContext, HistoryIsHandedThrough) {
    const auto m = model_of("Dunor", "202601");
    const auto earlier = model_of("Dunor", "202501");
    auto ctx = context(m, nullptr);
    EXPECT_TRUE(ctx.history.empty());
    // The history holds pointers, so the models put in it must live as long as the context is
    // read. The current period may be entered beside the earlier ones.
    ctx.history.set("202501", &earlier);
    ctx.history.set("202601", &m);
    EXPECT_EQ(ctx.history.at("202501"), &earlier);
    EXPECT_EQ(ctx.history.begin()->first, "202501");
}

TEST(EpiSourceTexts, DhisAndDenominators) {
    const auto micro = dunor_targets();
    const auto cis = dunor_targets("CIS");
    const auto q1 = model_of("Dunor", "2025Q1");
    // The CIS record is named with the year its figures are of and its file.
    const std::string year = cis.year_substituted.empty() ? cis.year : cis.year_substituted;
    const std::string cis_name = year + " CIS population extract (cis_population_" + year + ".json)";
    const std::string cis_name_fr = "extrait de population CIS " + year + " (cis_population_" + year + ".json)";
    {
        Lang en("en");
        EXPECT_EQ(nar::src_dhis2(context(q1, &micro)), "DHIS2 monthly activity report, " + periods::label("2025Q1"));
        EXPECT_EQ(nar::src_targets(context(q1, &cis)), cis_name);
        // The one workbook is named by its own year, whatever the report's.
        EXPECT_EQ(nar::src_targets(context(q1, &micro)), "2026 microplan");
        // Without targets the source line still names the microplan, so a caller need not check
        // for null before asking for it.
        EXPECT_EQ(nar::src_targets(context(q1, nullptr)), "2026 microplan");
        targets::Targets unnamed;
        // A default-built record with neither source nor year set reads the same as no record at
        // all.
        EXPECT_EQ(nar::src_targets(context(q1, &unnamed)), "2026 microplan");
        const auto run = model_of("Dunor", "202411-202502");
        // The run covers two calendar years, 2024 and 2025, and neither of them reaches the
        // workbook's name.
        EXPECT_EQ(nar::src_targets(context(run, &micro)), "2026 microplan");
        const auto jan = model_of("Dunor", "202601");
        EXPECT_EQ(nar::src_both(context(jan, &micro)),
                  "DHIS2 monthly activity report, January 2026; denominators from the 2026 microplan");
        EXPECT_EQ(nar::src_both(context(jan, &cis)),
                  "DHIS2 monthly activity report, January 2026; denominators from the " + cis_name);
    }
    // The active language and the language of each context below are both French, so these texts
    // do not show which of the two decides.
    Lang fr("fr");
    const auto jan = model_of("Dunor", "202601");
    EXPECT_EQ(nar::src_dhis2(context(jan, &micro, "fr")), "rapport mensuel d'activit\u00e9s DHIS2, janvier 2026");
    EXPECT_EQ(nar::src_targets(context(jan, &cis, "fr")), cis_name_fr);
    // French needs "de l'" before "extrait" but "du" before "microplan", and a blank before the
    // semicolon. The joining words therefore depend on the source and cannot be one fixed prefix.
    EXPECT_EQ(nar::src_both(context(jan, &cis, "fr")),
              "rapport mensuel d'activit\u00e9s DHIS2, janvier 2026 ; d\u00e9nominateurs issus de l'" + cis_name_fr);
    EXPECT_EQ(nar::src_targets(context(q1, nullptr, "fr")), "microplan 2026");
    EXPECT_EQ(nar::src_both(context(jan, &micro, "fr")),
              "rapport mensuel d'activit\u00e9s DHIS2, janvier 2026 ; d\u00e9nominateurs issus du microplan 2026");
}
