// District sections 1, 2, 3, 4.1.1 and 4.1.2 on the shared section
// deployment, each case of a section after a "==== case" line, compared
// with golden Markdown in both languages. The models are those of the model
// build, or a copy of one with the figures of the case set by hand; the
// denominators the microplan loader's, or a CIS set made by hand.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "legacy/epi_report/district/context_and_coverage.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace sections = corvane::legacy::epi_report::epi_sections;
namespace targets = corvane::legacy::epi_report::targets;
using namespace corvane::testing::epi;
using namespace corvane::testing::epi::report;
using Texts = std::vector<std::string>;

namespace {

// The six facilities of Dunor's tree.
const std::vector<std::string> DUNOR_TREE{"CSI Alpha", "CSI Beta",    "CSI Nord | Est",
                                          "CSI Delta", "CSI Epsilon", "CSI Zeta"};

// A model of Dunor's with doses at these facilities, reporting in these
// months (by position in the period's months).
epi_data::Model dunor_by_hand(const std::string& period, const std::vector<std::string>& months,
                              const std::vector<std::pair<std::string, std::vector<int>>>& facilities) {
    epi_data::Model m("Dunor", period, months);
    for (const auto& [name, reported] : facilities) {
        // The five Penta 1 doses make it a facility with vaccination data. One left out of the
        // list is absent from the model, although the district's tree may still name it.
        m.facilities.set(name, {{"Penta1", 5}});
        m.facility_district.set(name, "Dunor");
        // The positions count from 0 and have to lie within `months`, as the index is not checked:
        // in a quarter, {0, 2} is the first and the third month.
        for (int at : reported) epi_data::entry(m.reporting_facilities, months[at]).insert(m.intern(name));
    }
    return m;
}

std::vector<std::string> months_of_2025() {
    std::vector<std::string> months;
    // The month is padded to two digits to match the period keys, "202501" and not "20251".
    for (int m = 1; m <= 12; ++m) months.push_back("2025" + std::string(m < 10 ? "0" : "") + std::to_string(m));
    return months;
}

// One dataset's counts over these months: each month expects `expected`
// and counts `on_time` on time.
corvane::base::OrderedMap<epi_data::Counts> dataset(const std::vector<std::string>& months, double expected,
                                                    double on_time) {
    corvane::base::OrderedMap<epi_data::Counts> out;
    // Both figures are per month, so a dataset's total depends on how many months are passed: 12
    // months at 1 expected make 12.
    for (const auto& month : months) out.set(month, {{"expected", expected}, {"on_time_actual", on_time}});
    return out;
}

// Supplies the golden tests with a deployment, the models built from it and the targets. A test
// makes its models, lists them as cases and hands the list to expect_cases, which renders each
// case in both languages and compares the text with the golden files.
class EpiSectionsGolden : public EpiReportDeployment {
protected:
    void SetUp() override {
        // The order counts: the base sets up the deployment, the workbook goes into it, and the
        // import then reads what is there. The cache must be filled before model() is called.
        EpiReportDeployment::SetUp();
        usual_workbook();
        cache_ = import_all();
    }

    using Section = std::function<Texts(const corvane::legacy::epi_report::report_context::Context&)>;
    // Points to a model and targets that it does not own. They are locals of the test and have to
    // outlive the call of expect_cases.
    struct Case {
        std::string name;
        const epi_data::Model* model;
        const targets::Targets* targets;
    };

    // Each case's lines after its "==== name" line, in one language.
    static std::string cases_text(const std::vector<Case>& cases, const Section& section, const char* lang) {
        // Declared before the first section is rendered and kept to the end of the function, so
        // that all the cases come out under the same language.
        ReportLanguage language(lang);
        std::string text;
        for (const Case& c : cases) {
            text += "==== " + c.name + "\n";
            for (const auto& line : section(context_of(*c.model, c.targets, lang))) text += line + "\n";
        }
        return text;
    }
    // The stem, the language and ".md" make up the golden file's name, as in
    // sections_sessions_fr.md.
    static void expect_cases(const std::vector<Case>& cases, const Section& section, const std::string& stem) {
        for (const char* lang : {"en", "fr"})
            expect_golden(cases_text(cases, section, lang), stem + "_" + lang + ".md");
    }

    epi_data::Model model(const char* scope, const char* period) { return epi_data::build(cache_, scope, period); }
    // The targets are those of 2026 whatever period the model covers, so the 2025 case in
    // Background is rendered with them too.
    static targets::Targets microplan(const char* scope) { return targets::load(targets::MICROPLAN, scope, "2026"); }
    // A CIS source carrying the pregnant women, no nine-year cohort and no
    // population count, nor any health area.
    static targets::Targets cis() {
        targets::Targets t;
        t.source = std::string(targets::CIS);
        t.year = "2026";
        // Only the figures named here exist. Anything else the sections look up in this set is
        // absent, which is the point of the CIS cases.
        t.scope = {
            {"live_births", 1200}, {"surviving_infants", 1100}, {"pregnant_women", 1300}, {"children_12_23m", 1050}};
        return t;
    }

    std::shared_ptr<ingest::Cache> cache_;
};

}  // namespace

TEST_F(EpiSectionsGolden, Background) {
    const auto month = model("Dunor", "202601"), quarter = model("Dunor", "2026Q1"), year = model("Dunor", "2025"),
               eighteen = model("Dunor", "202501-202606"), region = model("REGION", "2026Q1");
    // Takes the real quarter's months but has no facility and no health area, so the section has
    // to do without an area list.
    const epi_data::Model no_area = dunor_by_hand("2026Q1", quarter.months, {});
    const targets::Targets dunor = microplan("Dunor"), lowmarch = microplan("REGION"), from_cis = cis();
    expect_cases({{"one month, microplan", &month, &dunor},
                  {"a quarter, microplan", &quarter, &dunor},
                  {"twelve months, microplan", &year, &dunor},
                  {"eighteen months, microplan", &eighteen, &dunor},
                  {"a quarter, CIS", &quarter, &from_cis},
                  {"no health area", &no_area, &dunor},
                  {"the region", &region, &lowmarch}},
                 sections::background, "sections_background");
}

TEST_F(EpiSectionsGolden, ObjectivesDifferOnlyInTheirSourceLine) {
    const auto quarter = model("Dunor", "2026Q1");
    const targets::Targets dunor = microplan("Dunor"), from_cis = cis();
    expect_cases({{"microplan", &quarter, &dunor}, {"CIS", &quarter, &from_cis}}, sections::objectives,
                 "sections_objectives");
    for (const char* lang : {"en", "fr"}) {
        ReportLanguage language(lang);
        const Texts first = sections::objectives(context_of(quarter, &dunor, lang));
        // A second call with an equal context must give the same lines: rendering may not depend
        // on an earlier call.
        EXPECT_EQ(sections::objectives(context_of(quarter, &dunor, lang)), first);
        const Texts other = sections::objectives(context_of(quarter, &from_cis, lang));
        // Equal length is needed before the lines are compared by index, and it shows that neither
        // source adds or drops a line.
        ASSERT_EQ(other.size(), first.size());
        int differing = 0;
        for (std::size_t i = 0; i < first.size(); ++i)
            if (first[i] != other[i]) {
                ++differing;
                EXPECT_TRUE(first[i].starts_with("*Source")) << first[i];
            }
        // Exactly one: none would mean that the source is not named, and more that the targets'
        // figures reach the text.
        EXPECT_EQ(differing, 1) << lang;
    }
}

TEST_F(EpiSectionsGolden, Communication) {
    const auto quarter = model("Dunor", "2026Q1");
    const targets::Targets dunor = microplan("Dunor");
    // Copies the deployment's quarter and replaces its activities as a whole, so that a case
    // contains the figures listed for it and none from the deployment.
    const auto with = [&](std::vector<std::pair<std::string, epi_data::States>> activities) {
        epi_data::Model m = quarter;
        m.activities = {};
        for (auto& [key, states] : activities) m.activities.set(key, std::move(states));
        return m;
    };
    // Gives planned and done for the wanted activities in their own order, so the list must hold
    // at least as many pairs as there are activities. People reached rise by 40 each time, from 40
    // to 280, so that no two activities share a figure.
    const auto all_seven = [&](std::vector<std::pair<double, double>> plan_done) {
        std::vector<std::pair<std::string, epi_data::States>> activities;
        const auto wanted = sections::wanted_activities();
        for (std::size_t i = 0; i < wanted.size(); ++i)
            activities.emplace_back(std::string(wanted[i].key),
                                    epi_data::States{{"planned", plan_done[i].first},
                                                     {"done", plan_done[i].second},
                                                     {"reached", 40.0 * static_cast<double>(i + 1)}});
        return with(std::move(activities));
    };
    // Vaccination sessions are not a communication activity: the section has to read as if nothing
    // had been reported. Its length is checked at the end of the test.
    const auto none = with({{"sessions_fixed", {{"planned", 12}, {"done", 10}}}});
    // A plan of 0 is recorded but gives no rate, since there is nothing to divide by.
    const auto zeros = with({{"talks_fixed", {{"planned", 0}, {"done", 0}}}});
    const auto one = with({{"village_meetings", {{"planned", 10}, {"done", 5}, {"reached", 250}}}});
    // 9 of 10 is exactly 90.0 and must pass as reached. 10 of 8 is 125%, more than planned, and 28
    // of 30 is 93.3%.
    const auto success = all_seven({{10, 9}, {20, 20}, {8, 10}, {5, 5}, {30, 28}, {4, 4}, {2, 2}});
    // 91 of 200 is 45.5% at the first and third places and 8 of 10 is 80.0% between them, so the
    // order of the text has to come from sorting, with the tie kept in the given order.
    const auto order = all_seven({{200, 91}, {10, 8}, {200, 91}, {5, 5}, {30, 28}, {4, 4}, {2, 2}});
    // 2249 of 2500 is 89.96%, which prints as 90.0 with one decimal. The comparison with 90 has to
    // use the unrounded rate for the activity to count as short.
    const auto near = all_seven({{2500, 2249}, {20, 20}, {8, 10}, {5, 5}, {30, 28}, {4, 4}, {2, 2}});
    // People reached without a plan or a done count, so there is a figure to report but no rate.
    const auto reached = with({{"home_visits", {{"reached", 480}}}});
    expect_cases({{"the deployment's quarter", &quarter, &dunor},
                  {"no activity, sessions only", &none, &dunor},
                  {"zeros only", &zeros, &dunor},
                  {"one activity of seven", &one, &dunor},
                  {"every rate at least 90, one at 90.0", &success, &dunor},
                  {"45.5, 80.0 and 45.5", &order, &dunor},
                  {"89.96 is short", &near, &dunor},
                  {"reached alone", &reached, &dunor}},
                 sections::communication, "sections_communication");
    EXPECT_EQ(sections::communication(context_of(none, &dunor)).size(), 6u);
}

TEST_F(EpiSectionsGolden, Completeness) {
    const auto quarter = model("Dunor", "2026Q1");
    const targets::Targets dunor = microplan("Dunor");
    const epi_data::Model empty = dunor_by_hand("2026Q1", quarter.months, {});
    // A year: CSI Alpha reports in 4 months and counts 12 on time; CSI Beta's
    // second dataset expects more than its first and gives both figures;
    // CSI Zeta is not in the data.
    const auto year = months_of_2025();
    // CSI Delta misses January and so reports in 11 months of 12, while Alpha reports in 4. The
    // other three listed report throughout.
    epi_data::Model one_unconfirmed = dunor_by_hand("2025", year,
                                                    {{"CSI Alpha", {0, 3, 6, 9}},
                                                     {"CSI Beta", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                                                     {"CSI Nord | Est", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                                                     {"CSI Delta", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                                                     {"CSI Epsilon", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}});
    // The key is spelt in capitals, unlike the facility's name, so the counts are found only by
    // ignoring case.
    epi_data::entry(one_unconfirmed.facility_reporting_counts, "CSI ALPHA").set("dsRMA", dataset(year, 1, 1));
    auto& beta = epi_data::entry(one_unconfirmed.facility_reporting_counts, "CSI Beta");
    beta.set("dsSmall", dataset({"202501", "202502"}, 1, 1));
    // dsSmall expects 2 reports over its two months and dsLarge 12 over the year. The larger
    // counts 12 times 0.75, so 9 on time out of 12.
    beta.set("dsLarge", dataset(year, 1, 0.75));
    // Twelve on time against 11 months reported, so the cap applies to Delta as well, by a single
    // report.
    epi_data::entry(one_unconfirmed.facility_reporting_counts, "CSI Delta").set("dsRMA", dataset(year, 1, 1));
    // CSI Nord | Est and CSI Epsilon of the district's tree are left out, which makes the two
    // unconfirmed ones. The four listed report in all three months, so no partial reporter is
    // mixed into the case.
    const epi_data::Model two_unconfirmed = dunor_by_hand(
        "2026Q1", quarter.months,
        {{"CSI Alpha", {0, 1, 2}}, {"CSI Beta", {0, 1, 2}}, {"CSI Delta", {0, 1, 2}}, {"CSI Zeta", {0, 1, 2}}});
    // Fifteen partial reporters: the tree's six and nine more.
    std::vector<std::pair<std::string, std::vector<int>>> fifteen;
    // These six miss the middle month and the nine extra ones report in that month alone, which
    // makes fifteen facilities short of three months. The extra ones are not in the tree.
    for (const auto& name : DUNOR_TREE) fifteen.push_back({name, {0, 2}});
    for (int n = 1; n <= 9; ++n) fifteen.push_back({"CSI Extra " + std::to_string(n), {1}});
    const epi_data::Model partial = dunor_by_hand("2026Q1", quarter.months, fifteen);
    // CSI Zeta closed on 1 February: DHIS2's immunisation form expects its
    // report in January only, and Dunor's figures of every month say so.
    epi_data::Model closed = dunor_by_hand("2026Q1", quarter.months, {{"CSI Alpha", {0, 1, 2}}, {"CSI Zeta", {0}}});
    const std::string rma(epi_data::IMMUNISATION_DATASETS[0]);
    epi_data::entry(closed.facility_reporting_counts, "CSI Alpha").set(rma, dataset(quarter.months, 1, 1));
    // One month expected and one reported: measured by the form, CSI Zeta is complete, while
    // measured by the months of the quarter it would lack two.
    epi_data::entry(closed.facility_reporting_counts, "CSI Zeta").set(rma, dataset({quarter.months[0]}, 1, 1));
    auto district_counts = dataset(quarter.months, 1, 1);
    // Replaces January's figures, when two facilities were expected. With 1 for February and March
    // the district comes to 4, the sum of Alpha's 3 and Zeta's 1.
    district_counts.set(quarter.months[0], {{"expected", 2}, {"on_time_actual", 2}});
    epi_data::entry(closed.district_reporting_counts, "Dunor").set(rma, std::move(district_counts));
    expect_cases({{"the deployment's quarter", &quarter, &dunor},
                  {"no vaccinating facility", &empty, &dunor},
                  {"one unconfirmed, capped on time, the larger dataset", &one_unconfirmed, &dunor},
                  {"two unconfirmed, every month reported", &two_unconfirmed, &dunor},
                  {"fifteen partial reporters", &partial, &dunor},
                  {"a facility closed in the period", &closed, &dunor}},
                 sections::completeness, "sections_completeness");
    // Without a vaccinating facility only the two headings and their blank lines remain, with no
    // table and no sentence.
    EXPECT_EQ(sections::completeness(context_of(empty, &dunor)),
              (Texts{"## 4. Vaccination performance", "", "### 4.1.1 Completeness and timeliness of reporting", ""}));
}

TEST_F(EpiSectionsGolden, Sessions) {
    const auto quarter = model("Dunor", "2026Q1");
    const targets::Targets dunor = microplan("Dunor");
    const epi_data::Model empty = dunor_by_hand("2026Q1", quarter.months, {});
    // Builds as many facilities as asked, each reporting in January, and then calls `plan` for
    // each with its position from 0. What a case leaves unset in `plan` stays absent from the
    // model.
    const auto with_sessions = [&](int facilities,
                                   const std::function<void(epi_data::Model&, const std::string&, int)>& plan) {
        std::vector<std::pair<std::string, std::vector<int>>> names;
        // Each fourth name is written in small letters, such as "csi 04" and "csi 08", so the
        // golden text shows how names of mixed case are ordered.
        for (int n = 1; n <= facilities; ++n)
            names.push_back({(n % 4 == 0 ? "csi " : "CSI ") + std::string(n < 10 ? "0" : "") + std::to_string(n), {0}});
        epi_data::Model m = dunor_by_hand("2026Q1", quarter.months, names);
        for (int n = 0; n < facilities; ++n) plan(m, names[static_cast<std::size_t>(n)].first, n);
        return m;
    };
    // Sets the record of fixed sessions as a whole; figures missing from `states` are absent and
    // not 0.
    const auto fixed = [](epi_data::Model& m, const std::string& name, epi_data::States states) {
        epi_data::entry(m.facility_activities, name).set("sessions_fixed", std::move(states));
    };
    // One short (10 planned, 8 held); a plan without held count; a plan of 0
    // with 3 held; outreach data only; more held than planned.
    const auto one_short = with_sessions(5, [&](epi_data::Model& m, const std::string& name, int n) {
        // The one facility that is short: 8 of 10 held. The plan of 6 below has no held count to
        // set against it, which is not the same as 0 held.
        if (n == 0) fixed(m, name, {{"planned", 10}, {"done", 8}});
        if (n == 1) fixed(m, name, {{"planned", 6}});
        // Three held against a plan of 0 is no shortfall, and there is nothing to take a rate of.
        if (n == 2) fixed(m, name, {{"planned", 0}, {"done", 3}});
        if (n == 3)
            epi_data::entry(m.facility_activities, name).set("sessions_outreach", {{"planned", 4}, {"done", 2}});
        // 7 held of 5 planned goes beyond the plan, so it must not appear among the short ones.
        if (n == 4) fixed(m, name, {{"planned", 5}, {"done", 7}});
    });
    const auto fifteen_short = with_sessions(15, [&](epi_data::Model& m, const std::string& name, int n) {
        // The held counts run from 0 to 10 and begin again at 0 for the twelfth facility, so all
        // fifteen stay below the plan of 12, and the counts 0 to 3 occur twice to give ties.
        fixed(m, name, {{"planned", 12}, {"done", static_cast<double>(n % 11)}});
    });
    expect_cases({{"the deployment's quarter", &quarter, &dunor},
                  {"no facility", &empty, &dunor},
                  {"one short, plans absent, zero or outreach only", &one_short, &dunor},
                  {"fifteen short", &fifteen_short, &dunor}},
                 sections::sessions, "sections_sessions");
    // With no facility the section shrinks to two lines, which leaves no room for a table.
    EXPECT_EQ(sections::sessions(context_of(empty, &dunor)).size(), 2u);
}
