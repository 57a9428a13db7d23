// The regional canvas on hand-made REGION models: the district look-ups,
// sections 1 to 5 and the section 6 opening case by case, and golden
// Markdown of the whole body for three districts in both languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/district/unit_support.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/regional/regional.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "legacy/epi_report/word/figures.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace reg = corvane::legacy::epi_report::epi_regional;
namespace periods = corvane::legacy::epi_report::periods;
namespace targets = corvane::legacy::epi_report::targets;
namespace figures = corvane::legacy::epi_report::figures;
namespace ctxns = corvane::legacy::epi_report::report_context;
using corvane::testing::epi::context_of;
using corvane::testing::epi::read_back;
using corvane::testing::epi::rows_under_caption;
using corvane::testing::epi::ReportLanguage;
using corvane::testing::epi::report::expect_golden;
using corvane::testing::epi::sections2::hand_context;
using Texts = std::vector<std::string>;
using Value = std::optional<double>;

namespace {

// A REGION model of hand-set figures.
struct RegionModel {
    // The model is filled through its public maps, so a test can leave a level empty or make two
    // levels disagree, which no consistent import is needed for.
    epi_data::Model model;
    // The period fixes the months, and with them how many reports a facility owes and what share
    // of a yearly target applies. The default quarter gives three months, while "202601" gives
    // one.
    explicit RegionModel(const std::string& period = "2026Q1") : model("REGION", period, periods::months_for(period)) {}

    // A facility's doses of one month: it vaccinates and reports that month.
    RegionModel& dose(const std::string& facility, const std::string& district, const std::string& area,
                      const std::string& month, const std::string& antigen, double value) {
        // Doses accumulate instead of replacing what is held: 30 Penta1 in each of three months
        // ends as 90. The null check covers an antigen's first dose, when there is nothing to add
        // to.
        auto add = [&](epi_data::Doses& held) {
            const double* before = held.find(antigen);
            held.set(antigen, (before ? *before : 0.0) + value);
        };
        // One call feeds the facility, district, health area and region totals together, so the
        // four levels agree as long as doses enter through here.
        add(epi_data::entry(model.facilities, facility));
        add(epi_data::entry(model.districts, district));
        add(epi_data::entry(model.health_areas, area));
        add(model.indicators);
        // Reporting is recorded by month, apart from the doses, which carry no month. The name
        // goes in interned, and a second antigen of the same facility and month must still count
        // as one report, as the look-up tests expect.
        epi_data::entry(model.reporting_facilities, month).insert(model.intern(facility));
        // A facility has one district and one area at a time: a later call naming another moves
        // the facility, but the doses already added stay with the earlier district and area
        // totals.
        model.facility_district.set(facility, district);
        model.facility_area.set(facility, area);
        return *this;
    }
    // Cases are set, not added, so a second call for the same vaccine and severity replaces the
    // first.
    RegionModel& aefi(const std::string& vaccine, const std::string& severity, double cases) {
        epi_data::entry(model.aefi, vaccine).set(severity, cases);
        return *this;
    }
    // These are the region's own DHIS2 sums. Nothing here rolls up from the district counts or
    // from the doses, so a test must set each level that it wants read.
    RegionModel& counts(const std::string& dataset, const std::string& month, const std::string& metric, double value) {
        epi_data::entry(epi_data::entry(model.reporting_counts, dataset), month).set(metric, value);
        return *this;
    }
    // Writes the district level alone; the region's reporting_counts stay as they were.
    RegionModel& district_counts(const std::string& district, const std::string& dataset, const std::string& month,
                                 const std::string& metric, double value) {
        auto& held = epi_data::entry(model.district_reporting_counts, district);
        epi_data::entry(epi_data::entry(held, dataset), month).set(metric, value);
        return *this;
    }
    // Rates are ready-made percentages, not counts. The flag chooses the map: false writes
    // completeness, true writes timeliness, so the same district, dataset and month can hold one
    // of each.
    RegionModel& rate(const std::string& district, const std::string& dataset, const std::string& month, double value,
                      bool timeliness = false) {
        auto& held = epi_data::entry(timeliness ? model.district_timeliness : model.district_completeness, district);
        epi_data::entry(held, dataset).set(month, value);
        return *this;
    }
    RegionModel& activity(const std::string& key, const std::string& state, double value) {
        epi_data::entry(model.activities, key).set(state, value);
        return *this;
    }
};

// Builds whole-year targets for 2026 from (district, field, value) triples. Callers keep each
// district and field pair unique: a repeat would replace the district's value but be added again
// to the scope total.
targets::Targets district_targets(std::vector<std::tuple<std::string, std::string, double>> values,
                                  std::string_view source = targets::MICROPLAN) {
    targets::Targets t;
    t.source = std::string(source);
    t.year = "2026";
    for (const auto& [district, field, value] : values) {
        epi_data::entry(t.districts, district).set(field, value);
        // The scope total is the sum over the districts. With 400, 240 and 200 surviving infants
        // it becomes 840, of which a quarter's share is 210.
        const double* before = t.scope.find(field);
        t.scope.set(field, (before ? *before : 0.0) + value);
    }
    return t;
}

// Puts a newline after each line, the last included, so a test can search for text that spans
// lines, such as a table header followed directly by its source.
std::string joined(const Texts& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// The three-district fixture the golden pages and the body checks share.
struct ThreeDistricts {
    // The context built from this fixture is given the addresses of both members, so the fixture
    // has to outlive the context.
    RegionModel hand;
    targets::Targets t;
    // The yearly targets give quarterly Penta 1 denominators of 100, 60 and 50. Against the 90, 66
    // and 70 doses set below, Dunor stands at 90%, Hollin at 110% and Mirebank at 140%, so one
    // district is on the objective and two are over their denominator. Mirebank has no
    // children_12_23m target, which leaves it without a denominator for that field.
    ThreeDistricts()
        : t(district_targets({{"Dunor", "surviving_infants", 400},
                              {"Dunor", "children_12_23m", 380},
                              {"Hollin", "surviving_infants", 240},
                              {"Hollin", "children_12_23m", 220},
                              {"Mirebank", "surviving_infants", 200}})) {
        // Dunor and Hollin report in all three months, while Mirebank's one facility reports in
        // January alone and so owes two more reports.
        for (const std::string month : {"202601", "202602", "202603"}) {
            hand.dose("CSI Alpha", "Dunor", "AS Alpha", month, "Penta1", 30)
                .dose("CSI Alpha", "Dunor", "AS Alpha", month, "Penta3", 25)
                .dose("CSI Beta", "Dunor", "AS Beta", month, "MR1", 20)
                .dose("CSB Maro", "Hollin", "AS Maro", month, "Penta1", 22);
        }
        // January holds its punctual reports under on_time_actual and February under on_time, so
        // both metric names occur in one dataset. Mirebank gets no rate and Hollin no timeliness,
        // which leaves gaps for the page to show.
        hand.dose("CSI Lac", "Mirebank", "AS Lac", "202601", "Penta1", 70)
            .dose("CSI Lac", "Mirebank", "AS Lac", "202601", "MR2", 12)
            .aefi("Penta", "mild", 3)
            .aefi("MR", "severe", 1)
            .counts("dsRMA", "202601", "expected", 5)
            .counts("dsRMA", "202601", "actual", 4)
            .counts("dsRMA", "202601", "on_time_actual", 3)
            .counts("dsRMA", "202602", "expected", 5)
            .counts("dsRMA", "202602", "actual", 5)
            .counts("dsRMA", "202602", "on_time", 5)
            .district_counts("Dunor", "dsRMA", "202601", "expected", 2)
            .district_counts("Dunor", "dsRMA", "202601", "on_time_actual", 2)
            .rate("Dunor", "dsRMA", "202601", 100)
            .rate("Dunor", "dsRMA", "202602", 90)
            .rate("Hollin", "dsRMA", "202601", 70)
            .rate("Dunor", "dsRMA", "202601", 95, true);
    }
};

}  // namespace

// ---------------------------------------------------------------- look-ups

TEST(EpiRegionalLookups, DistrictsUniteBothSourcesSortedCaseFolded) {
    // The model supplies "hollin" and "Zed", the targets "Hollin" and "alder", so neither source
    // alone would give the expected four names.
    RegionModel hand;
    hand.dose("F1", "hollin", "A", "202601", "Penta1", 1).dose("F2", "Zed", "B", "202601", "Penta1", 1);
    const auto t = district_targets({{"Hollin", "surviving_infants", 12}, {"alder", "surviving_infants", 1}});
    const auto ctx = context_of(hand.model, &t);
    // Two spellings of one name are two entries; order ignores case.
    EXPECT_EQ(reg::_districts(ctx), (Texts{"alder", "Hollin", "hollin", "Zed"}));
    // With no doses and no targets the list is empty. The temporary model lives until the end of
    // the full expression, which is long enough for the call.
    EXPECT_EQ(reg::_districts(context_of(RegionModel().model, nullptr)), Texts{});
}

TEST(EpiRegionalLookups, TargetsProratedAndFoundWithoutRegardToCase) {
    const RegionModel hand;  // 2026Q1: three months
    const auto t = district_targets({{"Hollin", "surviving_infants", 120}, {"Hollin", "girls_9y", 0}});
    const auto ctx = context_of(hand.model, &t);
    // Three months of twelve: 120 x 3 / 12 = 30.
    EXPECT_EQ(reg::_target(ctx, "Hollin", "surviving_infants"), Value(30.0));
    EXPECT_EQ(reg::_target(ctx, "HOLLIN", "surviving_infants"), Value(30.0));
    // A target of zero is a held value and comes back as 0.0. It must stay distinct from the empty
    // result of a missing field, a missing district or a run without targets, checked next.
    EXPECT_EQ(reg::_target(ctx, "Hollin", "girls_9y"), Value(0.0));
    EXPECT_EQ(reg::_target(ctx, "Hollin", "pregnant_women"), std::nullopt);
    EXPECT_EQ(reg::_target(ctx, "Dunor", "surviving_infants"), std::nullopt);
    EXPECT_EQ(reg::_target(context_of(hand.model, nullptr), "Hollin", "surviving_infants"), std::nullopt);
}

TEST(EpiRegionalLookups, RatesAreThePlainMeanOfEveryHeldPercentage) {
    RegionModel hand;
    hand.rate("Dunor", "dsA", "202601", 100).rate("Dunor", "dsA", "202602", 90).rate("Dunor", "dsB", "202601", 80);
    // The mean runs over the single percentages, (100 + 90 + 80) / 3 = 90. Averaging each dataset
    // first would give (95 + 80) / 2 = 87.5. The lower-case name also shows that the look-up
    // ignores case.
    EXPECT_EQ(reg::_rate(hand.model.district_completeness, "dunor"), Value(90.0));
    EXPECT_EQ(reg::_rate(hand.model.district_completeness, "Hollin"), std::nullopt);
    // Calling entry creates the district with no dataset under it. The mean of nothing must be
    // empty, not a division by zero or a rate of 0.
    epi_data::entry(hand.model.district_completeness, "Empty");
    EXPECT_EQ(reg::_rate(hand.model.district_completeness, "Empty"), std::nullopt);
}

TEST(EpiRegionalLookups, CountedCompletenessOneReportPerVaccinatingFacilityAndMonth) {
    RegionModel hand;  // a quarter
    // February is left out, so the facility owes three reports for the quarter and has sent two.
    hand.dose("CSI Alpha", "Dunor", "AS Alpha", "202601", "Penta1", 3)
        .dose("CSI Alpha", "Dunor", "AS Alpha", "202603", "Penta1", 3);
    // A facility that carried data without a district counts nowhere.
    epi_data::entry(hand.model.reporting_facilities, "202602").insert(hand.model.intern("Nowhere"));
    const auto t = district_targets({{"Dunor", "surviving_infants", 1}, {"Hollin", "surviving_infants", 1}});
    const auto completeness = reg::_counted_completeness(context_of(hand.model, &t));
    // A district known from the targets alone gets no entry in the map. Callers must therefore
    // expect a missing key, not a zero.
    ASSERT_EQ(completeness.size(), 1u);  // Hollin has no vaccinating facility
    EXPECT_DOUBLE_EQ(completeness.at("Dunor"), 2.0 / 3.0 * 100.0);
    // The count behind the percentage is checked too: two reports received, with the February unit
    // that has no district left out.
    EXPECT_EQ(epi_data::counted_reports(hand.model, "Dunor").received, 2.0);
}

TEST(EpiRegionalLookups, ActivitiesBlanksAndTheUnitNote) {
    RegionModel hand;
    // Three ways to lack a rate or a figure: planned is zero, done is missing, or the key is
    // absent altogether. A zero plan is kept as 0.0 but gives no percentage, as there is nothing
    // to divide by.
    hand.activity("talks", "planned", 0).activity("talks", "done", 5).activity("visits", "planned", 4);
    hand.activity("sessions", "planned", 8).activity("sessions", "done", 6);
    EXPECT_EQ(reg::_activity(hand.model, "talks"), (reg::ActivityTriple{0.0, 5.0, std::nullopt}));
    EXPECT_EQ(reg::_activity(hand.model, "visits"), (reg::ActivityTriple{4.0, std::nullopt, std::nullopt}));
    // Planned, done and rate in that order: 6 / 8 = 75%.
    EXPECT_EQ(reg::_activity(hand.model, "sessions"), (reg::ActivityTriple{8.0, 6.0, 75.0}));
    EXPECT_EQ(reg::_activity(hand.model, "absent"), reg::ActivityTriple{});
    const auto grid = reg::_blank(2, 3);
    ASSERT_EQ(grid.size(), 2u);
    EXPECT_EQ(grid[1], (Texts{"\u2014", "\u2014", "\u2014"}));
    // Zero rows give an empty grid whatever the width, which is what a table by district needs
    // when there are no districts.
    EXPECT_TRUE(reg::_blank(0, 7).empty());
    EXPECT_EQ(reg::_unit("fill it"), "**[For the EPI Unit: fill it]**");
    // _unit takes no context, so its language comes from this object; the calls after it give the
    // French frame. With one argument the English text is kept inside that frame, with two the
    // second is used.
    ReportLanguage fr("fr");
    EXPECT_EQ(reg::_unit("fill it"), "**[\u00c0 compl\u00e9ter par le Service PEV : fill it]**");
    EXPECT_EQ(reg::_unit("fill it", "remplir"), "**[\u00c0 compl\u00e9ter par le Service PEV : remplir]**");
}

TEST(EpiRegionalLookups, CisTargetsBySource) {
    const RegionModel hand;
    // Both target sets are empty and differ in their source alone, so the results below turn on
    // the source and the held record.
    const auto cis = district_targets({}, targets::CIS);
    const auto micro = district_targets({});
    targets::Targets held = district_targets({{"Dunor", "pregnant_women", 40}}, targets::CIS);
    // A CIS run has nothing to add.
    EXPECT_EQ(reg::_cis_targets(hand_context(hand.model, &cis, "en", nullptr, held)), nullptr);
    // A microplan run reads the build's one record; none when it could not be read.
    const auto ctx = hand_context(hand.model, &micro, "en", nullptr, held);
    // Asking twice must give the same pointer: the record is kept, not built anew for each caller.
    ASSERT_NE(reg::_cis_targets(ctx), nullptr);
    EXPECT_EQ(reg::_cis_targets(ctx), reg::_cis_targets(ctx));
    EXPECT_EQ(reg::_cis_targets(ctx)->districts.size(), 1u);
    // No record and an empty record are different answers. An unread one gives a null pointer,
    // while an empty one, checked next, gives a valid pointer with no districts, so callers must
    // test the pointer before they use it.
    EXPECT_EQ(reg::_cis_targets(hand_context(hand.model, &micro, "en", nullptr, std::nullopt)), nullptr);
    const auto empty = hand_context(hand.model, &micro, "en", nullptr, targets::Targets{});
    ASSERT_NE(reg::_cis_targets(empty), nullptr);
    EXPECT_TRUE(reg::_cis_targets(empty)->districts.empty());
}

TEST(EpiRegionalLookups, AreasByDistrict) {
    RegionModel hand;
    hand.dose("F1", "Dunor", "AS Alpha", "202601", "BCG", 1)
        .dose("F2", "Dunor", "AS Beta", "202601", "BCG", 1)
        .dose("F3", "Hollin", "AS Alpha", "202601", "BCG", 1);
    // F4 has an area but no district, so its area belongs under no key. The size check below would
    // fail if it opened a third entry.
    hand.model.facility_area.set("F4", "AS Orphan");
    const auto areas = reg::_areas_by_district(hand.model);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas.at("Dunor"), (std::set<std::string>{"AS Alpha", "AS Beta"}));
    // "AS Alpha" occurs in both districts and is kept under each: an area name does not identify
    // an area without its district.
    EXPECT_EQ(areas.at("Hollin"), (std::set<std::string>{"AS Alpha"}));
}

// ---------------------------------------------------------------- section 1

TEST(EpiRegionalFramework, CasesOfTheSevenRows) {
    // Each case checks one row of the table, while the other rows are free to hold what the same
    // model gives them.
    struct Case {
        std::string name;
        RegionModel hand;
        std::vector<std::tuple<std::string, std::string, double>> targets;
        // Counted from zero among the seven rows: 0 is Penta 1 coverage, 4 completeness and 5
        // timeliness.
        std::size_t row;
        Texts cells;  // Period target to Deviation
    };
    std::vector<Case> cases;
    // Without any figure the four cells are em dashes, not zeros, since a zero would read as a
    // measured result.
    cases.push_back({"no rate rows", RegionModel(), {}, 4, {"\u2014", "\u2014", "\u2014", "\u2014"}});
    cases.push_back({"no rate rows, timeliness", RegionModel(), {}, 5, {"\u2014", "\u2014", "\u2014", "\u2014"}});
    {
        RegionModel hand;
        hand.counts("dsA", "202601", "actual", 7).counts("dsB", "202601", "actual", 2);
        // Completeness counts the facilities' reports, not DHIS2's actual sums.
        cases.push_back({"actual without expected", hand, {}, 4, {"\u2014", "\u2014", "\u2014", "\u2014"}});
        // Timeliness does read the DHIS2 sums. Reports are held but none is marked on time, so the
        // achieved cell is 0, and with no expected count there is no target, rate or deviation.
        cases.push_back({"actual without expected, on time", hand, {}, 5, {"\u2014", "0", "\u2014", "\u2014"}});
    }
    {
        // Two facilities over the quarter, one silent in March: 5 of 6,
        // whatever DHIS2's sums say.
        RegionModel hand;
        // Two facilities over three months owe 6 reports and sent 3 + 2 = 5. That is 83.3%, or 6.7
        // points under the 90% objective, and falls in the yellow band.
        for (const char* month : {"202601", "202602", "202603"}) hand.dose("F1", "Dunor", "A", month, "Penta1", 1);
        for (const char* month : {"202601", "202602"}) hand.dose("F2", "Hollin", "B", month, "Penta1", 1);
        // These sums would give 10 / 10 = 100% if completeness read them, so the case fails if the
        // row goes back to DHIS2's totals.
        hand.counts("dsA", "202601", "expected", 10).counts("dsA", "202601", "actual", 10);
        cases.push_back({"counted reports", hand, {}, 4, {"6", "5", "{{Y}}83.3%", "-6.7%"}});
    }
    {
        // Nine facilities reported; DHIS2 expected a tenth, which sent none.
        RegionModel hand("202601");
        for (const char* facility : {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9"})
            hand.dose(facility, "Dunor", "A", "202601", "Penta1", 1);
        // F10 gave no doses, so it is expected solely because of this count of one report due and
        // none sent. It raises the denominator from 9 to 10.
        epi_data::entry(epi_data::entry(hand.model.facility_reporting_counts, "F10"), epi_data::IMMUNISATION_DATASETS[0])
            .set("202601", {{"actual", 0}, {"expected", 1}});
        // F10 has no entry in facility_district, as dose was never called for it. Its district
        // comes from this second map.
        hand.model.facility_rate_district.set("F10", "Dunor");
        // 9 / 10 sits exactly on the threshold: 90.0% must be green, not yellow, with a deviation
        // of 0.0%.
        cases.push_back({"exactly 90", hand, {}, 4, {"10", "9", "{{G}}90.0%", "0.0%"}});
    }
    {
        RegionModel hand;
        hand.dose("F1", "Dunor", "A", "202601", "Penta1", 10);
        // The zero target is printed as 0, but the rate and deviation stay blank because they
        // would divide by it.
        cases.push_back({"a target of 0", hand, {{"Dunor", "surviving_infants", 0}}, 0, {"0", "10", "\u2014", "\u2014"}});
        // The quarter's share of 40 is 10. Missing doses give an em dash in the achieved cell, not
        // 0, and so no rate.
        cases.push_back({"no doses", RegionModel(), {{"Dunor", "surviving_infants", 40}}, 0, {"10", "\u2014", "\u2014", "\u2014"}});
        // 32 x 3 / 12 = 8, and 10 / 8 = 125%, which is 35 points over the objective. Coverage this
        // far over 100% gets the blue band, not green.
        cases.push_back({"blue coverage", hand, {{"Dunor", "surviving_infants", 32}}, 0,
                         {"8", "10", "{{B}}125.0%", "35.0%"}});
    }
    {
        RegionModel hand;
        hand.counts("dsA", "202601", "expected", 10).counts("dsA", "202601", "actual", 9);
        hand.counts("dsA", "202601", "on_time", 6).counts("dsB", "202601", "on_time_actual", 8);
        // Once on_time_actual is held, the on_time figure of 6 is ignored, even though it belongs
        // to another dataset. Adding them would give 14 of 10, while 8 / 10 = 80.0% lies exactly
        // on the lower edge of yellow.
        cases.push_back({"exactly 80, on_time_actual wins", hand, {}, 5, {"10", "8", "{{Y}}80.0%", "-10.0%"}});
    }
    for (const auto& c : cases) {
        const auto t = district_targets(c.targets);
        const auto lines = reg::_framework(context_of(c.hand.model, &t));
        const auto rows = rows_under_caption(lines, "Programme performance framework");
        ASSERT_EQ(rows.size(), 7u) << c.name;
        // The first four columns are skipped, as the fourth already holds the yearly objective.
        // The cells compared are period target, achieved, rate and deviation.
        EXPECT_EQ(Texts(rows[c.row].begin() + 4, rows[c.row].end()), c.cells) << c.name;
    }
}

TEST(EpiRegionalFramework, FrenchKeepsTheObjectiveAndGivesTheNoteInFrench) {
    // The language is set twice, here and in the context, because some helpers take no context and
    // others read it from there.
    ReportLanguage fr("fr");
    const auto lines = reg::_framework(context_of(RegionModel().model, nullptr, "fr"));
    EXPECT_EQ(lines[0], "## 1. Cadre de performance du programme");
    const auto rows = rows_under_caption(lines, "Cadre de performance du programme, ");
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0][0], "Vaccination");
    EXPECT_EQ(rows[3][1], "MR 2");
    EXPECT_EQ(rows[0][3], "90%");
    EXPECT_EQ(lines[lines.size() - 2], "**[\u00c0 compl\u00e9ter par le Service PEV : compl\u00e9ter la ligne d'ex\u00e9cution du "
                                       "PTA \u00e0 partir du suivi du plan annuel approuv\u00e9]**");
}

// ---------------------------------------------------------------- sections 2 to 4

TEST(EpiRegionalGrids, ManagementShapes) {
    RegionModel hand;
    // The lower-case spelling matches the one in the targets, so the two sources give one district
    // and not two.
    hand.dose("F1", "hollin", "A", "202601", "BCG", 1);
    const auto t = district_targets({{"Alder", "surviving_infants", 1}, {"hollin", "surviving_infants", 1}});
    const auto lines = reg::_management(context_of(hand.model, &t));
    const auto recommendations = rows_under_caption(lines, "Status of recommendations and action points");
    // The rows are numbered blanks for the unit to fill in: their count is fixed and does not
    // depend on the model.
    ASSERT_EQ(recommendations.size(), 9u);
    EXPECT_EQ(recommendations[8][0], "9");
    EXPECT_EQ(recommendations[8][6], "\u2014");
    EXPECT_EQ(rows_under_caption(lines, "Implementation of the annual work plan, ").size(), 12u);
    const auto visits = rows_under_caption(lines, "Site visits by district actors");
    // One row for each district, sorted without regard to case, so "Alder" comes before "hollin".
    ASSERT_EQ(visits.size(), 2u);
    EXPECT_EQ(visits[0], (Texts{"Alder", "\u2014", "\u2014", "\u2014"}));
    EXPECT_EQ(visits[1][0], "hollin");
    // No district at all: the table keeps its header and source.
    const auto none = reg::_management(context_of(RegionModel().model, nullptr));
    // The separator row must be followed by the blank line and the source with no row in between.
    // The search runs on the joined text because the match spans several lines.
    EXPECT_NE(joined(none).find("| Health district | Planned site visits | Visits completed | Achievement |\n|---|---|---|---|\n\n"
                                "*Source: "),
              std::string::npos);
}

TEST(EpiRegionalGrids, SurveillanceShapesAndFrenchCaptions) {
    const auto lines = reg::_surveillance(context_of(RegionModel().model, nullptr));
    const auto afp = rows_under_caption(lines, "Investigation of AFP cases");
    // One row for the reported period, labelled in words, even though the model is empty.
    ASSERT_EQ(afp.size(), 1u);
    EXPECT_EQ(afp[0].size(), 6u);
    EXPECT_EQ(afp[0][0], "Quarter 1 2026");
    const auto outbreaks = rows_under_caption(lines, "Response to VPD outbreaks");
    ASSERT_EQ(outbreaks.size(), 6u);
    EXPECT_EQ(outbreaks[0].size(), 7u);
    ReportLanguage fr("fr");
    const auto french = joined(reg::_surveillance(context_of(RegionModel().model, nullptr, "fr")));
    // Both case tables share a caption pattern, so each disease name is checked to show that its
    // word is put in after translation.
    EXPECT_NE(french.find("*Table: Investigation des cas de PFA*"), std::string::npos);
    EXPECT_NE(french.find("*Table: Investigation des cas de Rougeole*"), std::string::npos);
    EXPECT_NE(french.find("Pr\u00e9l\u00e8vement \u226428 jours"), std::string::npos);
}

// ---------------------------------------------------------------- section 5

TEST(EpiRegionalAefi, RowOrderAndTheNote) {
    struct Case {
        std::string name;
        RegionModel hand;
        std::string note;
    };
    std::vector<Case> cases;
    cases.push_back({"no AEFI", RegionModel(),
                     "No adverse event following immunisation was returned by the monthly activity report for this "
                     "period. The table is left blank rather than filled with zeros, which would read as a count of "
                     "none."});
    // The chained call returns a reference to the temporary, and std::move takes its contents
    // before it dies at the end of the statement. Zero cases give the same note as no cases at
    // all, though the table rows differ.
    cases.push_back({"zeros only", std::move(RegionModel().aefi("BCG", "mild", 0).aefi("BCG", "severe", 0)),
                     cases[0].note});
    // One case calls for the singular "event was", and the severe count agrees with it.
    cases.push_back({"one severe", std::move(RegionModel().aefi("YF", "severe", 1)),
                     "1 adverse event was reported across the region in Quarter 1 2026, of which 1 was "
                     "recorded as severe. The investigation column is not carried by the monthly report."});
    // MenA is not among the fixed rows. Cases recorded for it add a row and count in the total of
    // 3 + 1 = 4.
    cases.push_back({"mild only", std::move(RegionModel().aefi("Penta", "mild", 3).aefi("MenA", "mild", 1)),
                     "4 adverse events were reported across the region in Quarter 1 2026, of which 0 were "
                     "recorded as severe. The investigation column is not carried by the monthly report."});
    for (const auto& c : cases) {
        const auto lines = reg::_aefi_reporting(context_of(c.hand.model, nullptr));
        const auto rows = rows_under_caption(lines, "AEFI by severity and antigen, ");
        Texts labels;
        for (const auto& row : rows) labels.push_back(row[0]);
        // Twelve rows appear whether or not they have cases. They follow code-point order, which
        // puts "MR" before "Malaria".
        Texts expected{"BCG", "HPV", "IPV", "MR", "Malaria", "OPV", "PCV 13", "Penta", "Rota", "Td", "Vitamin A", "Yellow fever"};
        // Index 5 lies between "Malaria" and "OPV", the sorted place for "MenA". An extra vaccine
        // must be merged into the order, not appended.
        if (c.name == "mild only") expected.insert(expected.begin() + 5, "MenA");
        EXPECT_EQ(labels, expected) << c.name;
        // The note is compared as a whole line, so a change in number, period or agreement fails
        // the case.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.note), lines.end()) << c.name;
        EXPECT_NE(std::find(lines.begin(), lines.end(), "*Source: DHIS2 monthly activity report, Quarter 1 2026*"),
                  lines.end());
        if (c.name == "no AEFI") EXPECT_EQ(rows[0], (Texts{"BCG", "\u2014", "\u2014", "\u2014", "\u2014"}));
        // Recorded zeros are printed as 0 and so is their total, unlike the em dashes of a vaccine
        // with no record. The last column, the investigation, stays blank in each case.
        if (c.name == "zeros only") EXPECT_EQ(rows[0], (Texts{"BCG", "0", "0", "0", "\u2014"}));
        // The missing mild count stays an em dash but does not block the total of 1. A severe case
        // is marked red.
        if (c.name == "one severe") EXPECT_EQ(rows[11], (Texts{"Yellow fever", "\u2014", "{{R}}1", "1", "\u2014"}));
    }
    ReportLanguage fr("fr");
    const auto french = reg::_aefi_reporting(context_of(RegionModel().aefi("YF", "severe", 1).model, nullptr, "fr"));
    // The malaria vaccine's row is named as the other French tables name it.
    Texts french_labels;
    for (const auto& row : rows_under_caption(french, "MAPI par gravit\u00e9 et antig\u00e8ne, ")) french_labels.push_back(row[0]);
    // The rows keep the English order after translation, so "Fièvre jaune" is still last and not
    // filed under F.
    EXPECT_EQ(french_labels, (Texts{"BCG", "HPV", "IPV", "MR", "Vaccin antipaludique (VAP)", "OPV", "PCV 13", "Penta", "Rota",
                                    "Td", "Vitamine A", "Fi\u00e8vre jaune"}));
    EXPECT_NE(std::find(french.begin(), french.end(),
                        "1 manifestation adverse a \u00e9t\u00e9 rapport\u00e9e dans la r\u00e9gion au trimestre 1 "
                        "2026, dont 1 enregistr\u00e9e comme grave. La colonne investigation n'est pas port\u00e9e par le "
                        "rapport mensuel."),
              french.end())
        << joined(french);
}

TEST(EpiRegionalAefi, DistrictRowsCapAndChooseTheOnTimePair) {
    RegionModel hand;  // a quarter: one vaccinating facility expects three reports
    // Dunor has one facility with two of three reports. Hollin has two facilities that owe 6 and
    // sent 1 + 2 = 3.
    hand.dose("F1", "Dunor", "A", "202601", "BCG", 1)
        .dose("F1", "Dunor", "A", "202602", "BCG", 1)
        .dose("F2", "Hollin", "B", "202601", "BCG", 1)
        .dose("F3", "Hollin", "B", "202601", "BCG", 1)
        .dose("F3", "Hollin", "B", "202602", "BCG", 1);
    // Dunor: 12 on time beside 2 received; two datasets expecting as many.
    hand.district_counts("Dunor", "dsA", "202601", "expected", 6)
        .district_counts("Dunor", "dsA", "202601", "on_time_actual", 12)
        .district_counts("Dunor", "dsB", "202601", "expected", 6)
        .district_counts("Dunor", "dsB", "202601", "on_time_actual", 1);
    // A facility outside the vaccinating list that carried data.
    epi_data::entry(hand.model.reporting_facilities, "202603").insert(hand.model.intern("Outside"));
    // Mirebank has carried data but no vaccinating facility, so it owes no report and must not get
    // a row.
    hand.model.facility_district.set("Outside", "Mirebank");
    const auto lines = reg::_aefi_reporting(context_of(hand.model, nullptr));
    const auto rows = rows_under_caption(lines, "Data completeness and timeliness, ");
    ASSERT_EQ(rows.size(), 2u);
    // Expected 3, received 2, missing 1: 2 / 3 = 66.7%. The on-time pair comes from dsA, not from
    // dsB or the sum of both, and its 12 is held down to the 2 reports received: 2 / 6 = 33.3%.
    EXPECT_EQ(rows[0], (Texts{"Dunor", "3", "2", "2 / 6", "1", "{{R}}66.7%", "{{R}}33.3%"}));
    // Hollin has no district counts, so the on-time pair and its rate stay blank, while
    // completeness is still counted: 3 / 6 = 50%.
    EXPECT_EQ(rows[1], (Texts{"Hollin", "6", "3", "\u2014", "3", "{{R}}50.0%", "\u2014"}));
    // No DHIS2 rate: no figure, no bands or extremes sentence.
    EXPECT_EQ(joined(lines).find("!["), std::string::npos);
    // The note on the timeliness dataset is the last but one line and appears even when no figure
    // is drawn.
    EXPECT_EQ(lines[lines.size() - 2],
              "Dataset of the timeliness column: RMA III, the monthly vaccination activity report the doses come from "
              "(GAS-PEV where RMA III is not held).");
}

TEST(EpiRegionalAefi, OverReportingIsGreenAndTheFigureIsDrawn) {
    RegionModel hand("202601");
    hand.dose("F1", "Dunor", "A", "202601", "BCG", 1);
    // "Outside" sends a report but gave no doses. Counting it would make 2 reports of 1 expected.
    epi_data::entry(hand.model.reporting_facilities, "202601").insert(hand.model.intern("Outside"));
    hand.model.facility_district.set("Outside", "Dunor");
    // The figure draws on the DHIS2 rates, not on the counted reports, so the model needs one of
    // each kind for the image to appear.
    hand.rate("Dunor", "dsA", "202601", 80).rate("Dunor", "dsA", "202601", 70, true);
    figures::Figures writer("REGION", "202601", "regional-aefi");
    auto ctx = context_of(hand.model, nullptr);
    // The context holds a bare pointer, so the writer has to stay alive until the section is
    // built.
    ctx.figures = &writer;
    const auto lines = reg::_aefi_reporting(ctx);
    const auto rows = rows_under_caption(lines, "Data completeness and timeliness, ");
    ASSERT_EQ(rows.size(), 1u);
    // A unit that is no expected facility counts no report.
    EXPECT_EQ(rows[0][4], "0");
    // One report of one expected is 100.0%, not 200%, and nothing is missing.
    EXPECT_EQ(rows[0][5], "{{G}}100.0%");
    const auto image = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("![Reporting completeness and timeliness by district](");
    });
    // The path after the opening bracket is left unchecked; the alternative text alone identifies
    // the image.
    EXPECT_NE(image, lines.end()) << joined(lines);
}

// ---------------------------------------------------------------- section 6 opening

namespace {

// The headline takes its doses and denominators through callbacks, so a case can state them
// outright without a model that would produce them. An empty value stands for a figure that is not
// held.
struct HeadlineCase {
    std::map<std::string, std::pair<Value, Value>> figures;  // district -> (Penta 1, surviving infants)
    reg::Completeness completeness;
};

// Turns a case into the callbacks that _headline expects. The checks inside fail the test if it
// asks for another antigen or denominator, and at() throws on a district the case does not name.
// With a null region the coverage is worked out from the districts.
Texts headline_of(const HeadlineCase& c, const ctxns::Context& ctx,
                  const corvane::legacy::epi_report::epi_reference_tables::ScopeTotal* region = nullptr) {
    Texts districts;
    for (const auto& [district, pair] : c.figures) districts.push_back(district);
    const reg::DistrictAntigenValue value_of = [&](const std::string& d, const std::string& key) -> Value {
        EXPECT_EQ(key, "Penta1");
        return c.figures.at(d).first;
    };
    const reg::DistrictAntigenValue target_of = [&](const std::string& d, const std::string& key) -> Value {
        EXPECT_EQ(key, "surviving_infants");
        return c.figures.at(d).second;
    };
    return reg::_headline(ctx, districts, value_of, target_of, c.completeness, region);
}

}  // namespace

TEST(EpiRegionalHeadline, EdgeCases) {
    const RegionModel hand;
    const auto ctx = context_of(hand.model, nullptr);
    // No doses means no coverage, and 80.0 is not under 80%, so there is no caveat either. With
    // nothing to say the heading is dropped too.
    EXPECT_EQ(headline_of({{{"A", {std::nullopt, 10.0}}}, {{"A", 80.0}}}, ctx), Texts{});
    // Zero doses give no sentence, not a coverage of 0%, even though a denominator is held.
    EXPECT_EQ(headline_of({{{"A", {0.0, 10.0}}}, {}}, ctx), Texts{});  // doses sum to 0
    // Only caveats: denominators absent, one district thin.
    EXPECT_EQ(headline_of({{{"A", {5.0, std::nullopt}}}, {{"A", 79.99}}}, ctx),
              (Texts{"**What this section shows**", "",
                     "Before any of these figures is acted on: 1 district reports under 80% of what is expected of "
                     "them (A).",
                     ""}));
    // 100.0 reached, 100.05 over yet summed; 80 short of the 90% objective.
    const auto lines = headline_of({{{"At100", {100.0, 100.0}}, {"Over", {100.05, 100.0}}, {"At80", {80.0, 100.0}},
                                     {"Low", {10.0, 100.0}}},
                                    {}},
                                   ctx);
    // Heading, coverage and caveats, each followed by a blank line.
    ASSERT_EQ(lines.size(), 6u);
    // 290.05 doses over 400 give 72.5%. At100 is the one district that met the objective: Over is
    // above 90% too, but is not credited because its doses exceed its denominator.
    EXPECT_EQ(lines[2], "The region reached 72.5% Penta 1 coverage over the period, and 1 of 4 districts met the 90% "
                        "objective.");
    // The limit is strict: exactly 100% passes, 100.05% is reported.
    EXPECT_EQ(lines[4], "Before any of these figures is acted on: 1 district records more doses than their denominator "
                        "allows (Over).");
    // Six over: four names in code-point order, the count whole.
    HeadlineCase six;
    // The map sorts the names, and capitals come before small letters by code point: Alpha,
    // Charlie, Foxtrot, beta, delta, echo. The first four are printed.
    for (const std::string name : {"beta", "Alpha", "delta", "Charlie", "echo", "Foxtrot"}) six.figures[name] = {200.0, 100.0};
    // Alpha at exactly 80.0 is not flagged, beta at 50.0 is. The four districts without a
    // completeness figure are not counted as low.
    six.completeness = {{"beta", 50.0}, {"Alpha", 80.0}};
    const auto many = headline_of(six, ctx);
    EXPECT_EQ(many.back(), "");
    EXPECT_EQ(many[many.size() - 2], "Before any of these figures is acted on: 6 districts record more doses than their "
                                     "denominator allows (Alpha, Charlie, Foxtrot, beta); and 1 district reports under "
                                     "80% of what is expected of them (beta).");
    ReportLanguage fr("fr");
    const auto french = headline_of(six, context_of(hand.model, nullptr, "fr"));
    EXPECT_EQ(french[0], "**Ce que montre cette section**");
    EXPECT_EQ(french[french.size() - 2], "Avant d'agir sur ces chiffres : 6 districts enregistrent plus de doses que leur "
                                         "d\u00e9nominateur ne le permet (Alpha, Charlie, Foxtrot, beta) ; et 1 rapportent "
                                         "moins de 80 % de ce qui est attendu (beta).");
}

TEST(EpiRegionalHeadline, TheRegionsOwnCoverageIsTheOneOfItsTable) {
    // The districts' doses over their targets give 140 / 100 = 140% (B has
    // doses and no target); the region's own doses and target, the figures
    // of section 1 and of the performance table's region row, 140 / 160.
    const RegionModel hand;
    const auto ctx = context_of(hand.model, nullptr);
    // A stands exactly on the 90% objective and counts as met. B cannot be rated without a target
    // but still counts among the 2 districts.
    const HeadlineCase c{{{"A", {90.0, 100.0}}, {"B", {50.0, std::nullopt}}}, {}};
    const corvane::legacy::epi_report::epi_reference_tables::ScopeTotal region{
        [](const std::string& antigen) -> Value { return antigen == "Penta1" ? Value(140.0) : std::nullopt; },
        [](const std::string& field) -> Value { return field == "surviving_infants" ? Value(160.0) : std::nullopt; }};
    const auto own = headline_of(c, ctx, &region);
    ASSERT_GE(own.size(), 3u);
    // 140 / 160 = 87.5%. The region's pair replaces the district sums for the coverage alone; the
    // count of districts still comes from the callbacks.
    EXPECT_EQ(own[2], "The region reached 87.5% Penta 1 coverage over the period, and 1 of 2 districts met the 90% "
                      "objective.");
    // Without the region's own target there is no regional coverage to give.
    const corvane::legacy::epi_report::epi_reference_tables::ScopeTotal untargeted{
        region.doses, [](const std::string&) -> Value { return std::nullopt; }};
    // The region's missing target must not make the sentence fall back on the district sums. Other
    // lines may remain, so each is searched for that one phrase.
    for (const auto& line : headline_of(c, ctx, &untargeted)) EXPECT_EQ(line.find("The region reached"), std::string::npos);
}

TEST(EpiRegionalHeadline, FirstDosesAgainstTheLatestEarlierYear) {
    RegionModel now, before, older, zero;
    // Only the region's totals are set, as the comparison needs no facility or district.
    now.model.indicators.set("Penta1", 8530);
    before.model.indicators.set("Penta1", 9000);
    older.model.indicators.set("Penta1", 1);
    auto ctx = context_of(now.model, nullptr);
    // The history holds the current period as well, and it must be passed over, or the totals
    // would be compared with themselves.
    ctx.history.set("2026Q1", &now.model);
    // Compared with this total of 1, the sentence would speak of 8529 more doses, so a wrong
    // choice of year is plain to see.
    ctx.history.set("2023Q1", &older.model);
    ctx.history.set("2025Q1", &before.model);
    // The district has no figures, which leaves the comparison as the sole paragraph.
    const HeadlineCase none{{{"A", {std::nullopt, std::nullopt}}}, {}};
    const auto lines = headline_of(none, ctx);
    ASSERT_EQ(lines.size(), 4u);
    // 9000 - 8530 = 470, and 470 / 9000 = 5.2%. The base is the earlier year, and the change is
    // printed without a sign, as "fewer" already gives the direction.
    EXPECT_EQ(lines[2], "That is 470 fewer first doses than Quarter 1 2025, a change of 5.2%.");
    // Equal totals read "more" and 0.0%.
    before.model.indicators.set("Penta1", 8530);
    EXPECT_EQ(headline_of(none, ctx)[2], "That is 0 more first doses than Quarter 1 2025, a change of 0.0%.");
    // A total of 0, or one period alone: no paragraph.
    ctx.history.set("2025Q1", &zero.model);
    EXPECT_EQ(headline_of(none, ctx), Texts{});
    auto alone = context_of(now.model, nullptr);
    alone.history.set("2026Q1", &now.model);
    // The history then holds the current period alone, so there is no earlier year to compare
    // with.
    EXPECT_EQ(headline_of(none, alone), Texts{});
}

// ---------------------------------------------------------------- the body

TEST(EpiRegionalBody, GoldenInBothLanguagesAndTheSameForEitherSource) {
    const ThreeDistricts fixture;
    for (const char* lang : {"en", "fr"}) {
        // Made anew in each pass, before the body is built, so that the helpers without a context
        // write the same language as the context.
        ReportLanguage language(lang);
        // The build's cache holds no earlier year: nothing is read from disk.
        ctxns::Memo memo(std::make_shared<corvane::legacy::epi_report::ingest_epi::Cache>());
        // The empty record given last stands for a CIS file that was read and held nothing.
        auto ctx = hand_context(fixture.hand.model, &fixture.t, lang, nullptr, targets::Targets{});
        ctx.memo = &memo;
        const auto body = reg::build(ctx, "microplan");
        // The context stays the same and just the source argument changes, so that argument alone
        // must not alter a line of the body.
        EXPECT_EQ(body, reg::build(ctx, "cis"));
        ASSERT_FALSE(body.empty());
        EXPECT_TRUE(body.front().starts_with("## 1. "));
        EXPECT_EQ(std::count_if(body.begin(), body.end(), [](const std::string& line) { return line.starts_with("## 7."); }),
                  1);
        // Landscape from 6.1 to 6.2.2 and again in section 7 after its first grid.
        Texts markers;
        // Six characters are enough to tell "## 1. " from "## 10." and cut the page markers to one
        // common form, whatever orientation they carry.
        for (const auto& line : body)
            if (line.starts_with("[[PAGE:") || line.starts_with("## ")) markers.push_back(line.substr(0, 6));
        // The page markers come in pairs, one to turn the page and one to turn it back. A lone
        // marker would leave the sections after it in the wrong orientation.
        EXPECT_EQ(markers, (Texts{"## 1. ", "## 2. ", "## 3. ", "## 4. ", "## 5. ", "## 6. ", "[[PAGE", "[[PAGE", "## 7. ",
                                  "[[PAGE", "[[PAGE", "## 8. ", "## 9. ", "## 10.", "## 11."}))
            << joined(markers);
        // Each language has its own golden page, regional_canvas_en.md and regional_canvas_fr.md.
        expect_golden(joined(body), std::string("regional_canvas_") + lang + ".md");
    }
}

TEST(EpiRegionalBody, TheCisRecordIsReadOncePerBuild) {
    const ThreeDistricts fixture;
    ctxns::Memo memo(std::make_shared<corvane::legacy::epi_report::ingest_epi::Cache>());
    auto ctx = context_of(fixture.hand.model, &fixture.t);
    ctx.memo = &memo;
    reg::build(ctx, "microplan");
    // The counter sits in the context and is read after a whole build, so every section that needs
    // the record has had its chance to load it again.
    EXPECT_EQ(ctx.regional_cis_loaded->loads, 1);
    const auto cis = district_targets({{"Dunor", "surviving_infants", 400}}, targets::CIS);
    auto under_cis = context_of(fixture.hand.model, &cis);
    under_cis.memo = &memo;
    reg::build(under_cis, "cis");
    // When the run's own targets are already CIS there is nothing to compare with, so the record
    // must not be loaded at all. The fresh context starts with its own counter, untouched by the
    // first build.
    EXPECT_EQ(under_cis.regional_cis_loaded->loads, 0);
}
