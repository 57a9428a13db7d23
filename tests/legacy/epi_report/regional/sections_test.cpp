// Sections 6 to 11 of the regional EPI report on hand-made regional models:
// the CIS fallback of the section 6 look-ups, Penta 3 across the years of
// the cache and history.json, the malaria-vaccine grid and its total row,
// the communication bands, the district stock grid and the priority plan.
// Golden Markdown of the sections in both languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/district/unit_support.hpp"
#include "legacy/epi_report/fetch/history.hpp"
#include "legacy/epi_report/findings/quality.hpp"
#include "legacy/epi_report/homes/deck_rows.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/regional/regional.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace regional = corvane::legacy::epi_report::epi_regional;
namespace fetch_history = corvane::legacy::epi_report::fetch_history;
namespace quality = corvane::legacy::epi_report::quality;
namespace targets = corvane::legacy::epi_report::targets;
namespace ctxns = corvane::legacy::epi_report::report_context;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
namespace base = corvane::base;
using corvane::testing::epi::read_back;
using corvane::testing::epi::rows_under_caption;
using corvane::testing::epi::ReportLanguage;
using corvane::testing::epi::sections2::hand_context;
using corvane::testing::epi::report::expect_golden;
using corvane::testing::epi::report::value_line;
using Lines = std::vector<std::string>;
using Row = std::vector<std::string>;

namespace {

constexpr const char* EM = "\u2014";

std::string joined(const Lines& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

bool holds(const Lines& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The table row (as the Word writer reads it) whose first cell is `first`
// and, when given, whose second is `second`.
std::optional<Row> row_of(const Lines& lines, const std::string& first, const std::string& second = {}) {
    for (const auto& row : read_back(lines))
        if (!row.empty() && row[0] == first && (second.empty() || (row.size() > 1 && row[1] == second))) return row;
    return std::nullopt;
}

void activity(epi_data::Activities& activities, const std::string& key, double planned, double done) {
    auto& states = epi_data::entry(activities, key);
    states.set("planned", planned);
    states.set("done", done);
}

// The lines from the first starting with `from` to the next starting with `to`.
Lines between(const Lines& lines, const std::string& from, const std::string& to) {
    const auto begin = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.starts_with(from); });
    const auto end = std::find_if(begin == lines.end() ? begin : begin + 1, lines.end(),
                                  [&](const auto& l) { return l.starts_with(to); });
    return {begin, end};
}

// A regional model written by hand.
struct RegionModel {
    explicit RegionModel(const std::string& period = "2026Q1")
        : model("REGION", period, corvane::testing::epi::sections2::months_of(period)) {}
    RegionModel& district(const std::string& name, const std::string& code, double value) {
        epi_data::entry(model.districts, name).set(code, value);
        return *this;
    }
    // A health area of a district (through one facility of it) and a dose.
    RegionModel& area(const std::string& district, const std::string& area, const std::string& code,
                      std::optional<double> value) {
        const std::string facility = "CSI " + area;
        model.facility_area.set(facility, area);
        model.facility_district.set(facility, district);
        auto& doses = epi_data::entry(model.health_areas, area);
        if (value) doses.set(code, *value);
        return *this;
    }
    // A vaccinating facility of the district that reported in the first
    // `months` months of the period.
    RegionModel& reports(const std::string& district, const std::string& facility, std::size_t months) {
        epi_data::entry(model.facilities, facility);
        model.facility_district.set(facility, district);
        for (std::size_t i = 0; i < months && i < model.months.size(); ++i)
            epi_data::entry(model.reporting_facilities, model.months[i]).insert(model.intern(facility));
        return *this;
    }
    RegionModel& completeness(const std::string& district, double percent) {
        epi_data::entry(epi_data::entry(model.district_completeness, district), "dsRMA").set("202601", percent);
        return *this;
    }
    epi_data::Model model;
};

// Denominators of districts (annual) and of health areas (annual).
struct HandTargets {
    explicit HandTargets(std::string_view source = targets::MICROPLAN) {
        t.source = std::string(source);
        t.year = "2026";
    }
    HandTargets& district(const std::string& name, const std::string& field, double value) {
        epi_data::entry(t.districts, name).set(field, value);
        return *this;
    }
    HandTargets& area(const std::string& district, const std::string& name, const std::string& field, double value) {
        auto& entry = epi_data::entry(t.areas, targets::join_key(name));
        entry.name = name;
        entry.district = district;
        entry.values.set(field, value);
        return *this;
    }
    targets::Targets t;
};

class EpiRegionalSections : public corvane::testing::epi::report::EpiReportDeployment {
protected:
    // A context over the model whose build holds `cache` (an empty one by
    // default), and whose regional CIS record is `cis`.
    ctxns::Context context(const epi_data::Model& model, const targets::Targets* t, const std::string& lang = "en",
                           std::optional<targets::Targets> cis = std::nullopt) {
        if (!memo_) memo_.emplace(cache_ ? cache_ : std::make_shared<ingest::Cache>());
        auto ctx = hand_context(model, t, lang, nullptr, std::move(cis));
        ctx.memo = &*memo_;
        return ctx;
    }
    void history(const std::string& text) { base::write_file_atomic(parsed() / "history.json", text); }

    std::shared_ptr<ingest::Cache> cache_;
    std::optional<ctxns::Memo> memo_;
};

// ------------------------------------------------------------------ section 6

TEST_F(EpiRegionalSections, CisFillsEveryFieldTheChosenSourceLacks) {
    RegionModel m;
    m.district("Dunor", "Td2", 30).district("Dunor", "Penta1", 90).district("hollin", "Penta1", 50);
    HandTargets own;
    own.district("Dunor", "surviving_infants", 400);
    targets::Targets cis;
    cis.source = targets::CIS;
    epi_data::entry(cis.districts, "DUNOR").set("pregnant_women", 480);
    epi_data::entry(cis.districts, "Hollin").set("surviving_infants", 800);
    epi_data::entry(cis.districts, "Hollin").set("pregnant_women", 0);
    const auto ctx = context(m.model, &own.t, "en", cis);
    const Lines lines = regional::_vaccination(ctx);
    // Dunor's pregnant women from CIS: 480 * 3 / 12 = 120 against 30 Td2.
    EXPECT_TRUE(holds(lines, "*The pregnant-women target is taken from the CIS population extract, the only source "
                             "that carries it.*"));
    const auto women = read_back(between(lines, "### 6.1.4", "### 6.1.5"));
    ASSERT_EQ(women.size(), 4u);
    // The district the chosen source lacks takes every field from CIS, a
    // stored 0 included; the names match whatever their letter case.
    EXPECT_EQ(women[1][0], "Dunor");
    EXPECT_EQ(women[1][1], "120");
    EXPECT_EQ(women[1][3], "30");
    EXPECT_EQ(women[2][0], "hollin");
    EXPECT_EQ(women[2][1], "0");
    // The unvaccinated children are counted by health area: none here.
    const auto unvaccinated = read_back(between(lines, "### 6.1.5", "### 6.1.6"));
    ASSERT_EQ(unvaccinated.size(), 4u);
    EXPECT_EQ(unvaccinated[1], (Row{"Dunor", "100", "90", EM}));
    EXPECT_EQ(unvaccinated[2], (Row{"hollin", "200", "50", EM}));
}

TEST_F(EpiRegionalSections, CisNoteOnlyWhenAFigureCameFromIt) {
    RegionModel m;
    m.district("Dunor", "Td2", 30);
    HandTargets own;
    own.district("Dunor", "surviving_infants", 400);
    // An empty CIS record: dashes, and no claim that CIS gave the target.
    const auto empty = regional::_vaccination(context(m.model, &own.t, "en", targets::Targets{}));
    EXPECT_FALSE(holds(empty, "CIS population dataset, the only source"));
    // The chosen source already carries the cohort: nothing came from CIS.
    own.district("Dunor", "pregnant_women", 120);
    targets::Targets cis;
    epi_data::entry(cis.districts, "Dunor").set("pregnant_women", 999);
    const auto own_figure = regional::_vaccination(context(m.model, &own.t, "en", cis));
    EXPECT_FALSE(holds(own_figure, "CIS population dataset, the only source"));
    // The CIS source itself: no fallback, no note.
    HandTargets by_cis(targets::CIS);
    by_cis.district("Dunor", "surviving_infants", 400);
    const auto as_cis = regional::_vaccination(context(m.model, &by_cis.t, "en", cis));
    EXPECT_FALSE(holds(as_cis, "CIS population dataset, the only source"));
}

TEST_F(EpiRegionalSections, SectionShapeAndEmptyContactGroups) {
    RegionModel m;
    HandTargets own;
    const Lines lines = regional::_vaccination(context(m.model, &own.t));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "## 6. Vaccination performance");
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(lines[lines.size() - 2], "[[PAGE:PORTRAIT]]");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[[PAGE:LANDSCAPE]]"), 1);
    // No doses at all: 6.1.6 is its heading alone.
    const auto at = std::find(lines.begin(), lines.end(), "### 6.1.6 Vaccines administered at the same contact");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at + 2), "### 6.1.7 Equity in Penta 3 and MR 1");
    EXPECT_FALSE(holds(lines, "!["));
}

// The region's row of the performance table is the region's own coverage,
// the one section 1 gives: doses of a district without a target count in
// both, so the two tables cannot print two values.
TEST_F(EpiRegionalSections, TheRegionsRowIsTheCoverageOfSectionOne) {
    RegionModel m;
    m.district("Dunor", "Penta1", 90).district("Hollin", "Penta1", 30);
    m.model.indicators.set("Penta1", 120);
    HandTargets own;
    own.district("Dunor", "surviving_infants", 400);  // 100 for the quarter; Hollin has none
    own.t.scope.set("surviving_infants", 400);
    const auto ctx = context(m.model, &own.t);
    const auto framework = row_of(regional::_framework(ctx), "Vaccination", "Penta 1");
    ASSERT_TRUE(framework);
    EXPECT_EQ((*framework)[6], "{{B}}120.0%");
    const auto region = row_of(regional::_vaccination(ctx), "LOWMARCH");
    ASSERT_TRUE(region);
    EXPECT_EQ((*region)[5], (*framework)[6]);  // PENTA 1
}

// A district's unvaccinated children are those of its health areas, the
// figure its own report gives: an area above its target does not cancel
// another's shortfall and an area without Penta 1 has none. The sentences
// of 6.1 and 6.1.5 give the same figure.
TEST_F(EpiRegionalSections, ADistrictsUnvaccinatedChildrenAreThoseOfItsHealthAreas) {
    RegionModel m;
    m.district("Dunor", "Penta1", 90);
    m.area("Dunor", "AS Alpha", "Penta1", 60).area("Dunor", "AS Beta", "Penta1", 30);
    m.area("Dunor", "AS Gamma", "Penta3", 5);
    HandTargets own;
    own.district("Dunor", "surviving_infants", 400);  // 100 for the quarter: 10 short at district level
    own.area("Dunor", "AS Alpha", "surviving_infants", 200).area("Dunor", "AS Beta", "surviving_infants", 200);
    own.area("Dunor", "AS Gamma", "surviving_infants", 80);
    const Lines lines = regional::_vaccination(context(m.model, &own.t));
    const auto unvaccinated = read_back(between(lines, "### 6.1.5", "### 6.1.6"));
    ASSERT_EQ(unvaccinated.size(), 3u);
    // Beta's 20; Alpha's 10 over its target and Gamma's missing Penta 1
    // count nowhere. Alpha's count is a denominator to validate, so the
    // district's figure and the region's are no count and read "To
    // validate", and the sentences giving them carry the mark. The
    // district's target is its areas' (50 + 50 + 20), the total row of its
    // own zero-dose table, not its own 100.
    EXPECT_EQ(unvaccinated[1], (Row{"Dunor", "120", "90", "{{R}}To validate"}));
    EXPECT_EQ(unvaccinated[2], (Row{"LOWMARCH", "120", "90", "{{R}}To validate"}));
    const Lines section = between(lines, "### 6.1.5", "### 6.1.6");
    EXPECT_TRUE(holds(section, "To validate: 20 children the period expected were not reached by Penta 1, 20.0% of "
                                "the target of the 2 health areas they are counted over (100)."));
    EXPECT_TRUE(holds(section, "No Penta 1 was reported in 1 health area (AS Gamma)"));
    EXPECT_TRUE(holds(lines, "To validate: Stated as people rather than percentages, the gap is 20 children with no "
                             "first dose of Penta 1"));
}

TEST_F(EpiRegionalSections, AreaLookUpsMatchNamesExactly) {
    RegionModel m;
    m.district("Dunor", "Penta3", 10).area("Dunor", "AS Alpha", "Penta3", 10);
    HandTargets own;
    own.district("Dunor", "surviving_infants", 80);
    // Filed under "dunor": the district "Dunor" gets no area.
    own.area("dunor", "AS Alpha", "surviving_infants", 40);
    const auto lower = joined(regional::_vaccination(context(m.model, &own.t)));
    HandTargets exact;
    exact.district("Dunor", "surviving_infants", 80).area("Dunor", "AS Alpha", "surviving_infants", 40);
    const auto same = joined(regional::_vaccination(context(m.model, &exact.t)));
    // 10 doses against 40 * 3 / 12: AS Alpha at 100%, once filed under Dunor.
    EXPECT_NE(same.find("- 1/1 HA had coverages between 80%-100% (100.0%)"), std::string::npos);
    EXPECT_NE(same.find("found in: Dunor (1 HA)"), std::string::npos);
    EXPECT_EQ(lower.find("- 1/1 HA"), std::string::npos);
    EXPECT_NE(lower.find("- 0/0 HA had coverages between 80%-100%"), std::string::npos);
}

// ---------------------------------------------------------------- 6.1.8 years

class EpiRegionalYears : public EpiRegionalSections {
protected:
    void import_years() {
        const std::string values = value_line(corvane::testing::epi::report::PENTA3, "202601",
                                              corvane::testing::epi::report::F1, corvane::testing::epi::FIXE, 40) +
                                   value_line(corvane::testing::epi::report::PENTA3, "202602",
                                              corvane::testing::epi::report::F1, corvane::testing::epi::FIXE, 30) +
                                   value_line(corvane::testing::epi::PENTA1, "202512",
                                              corvane::testing::epi::report::F1, corvane::testing::epi::FIXE, 7);
        cache_ = import(values, "");
    }
    std::string years_note() {
        RegionModel m;
        HandTargets own;
        const Lines lines = regional::_multi_year(context(m.model, &own.t), "Penta3", {});
        for (const auto& line : lines)
            if (line.find("doses by year") != std::string::npos || line.find("Only one year") != std::string::npos)
                return line;
        return {};
    }
};

TEST_F(EpiRegionalYears, OneCachedYearWithoutHistory) {
    import_years();
    // 2025 is listed (its December) but holds no Penta 3: an empty year.
    EXPECT_EQ(years_note(), "Regional Penta 3 doses by year: 2025 0 over 1 month, 2026 70 over 2 months.");
}

TEST_F(EpiRegionalYears, CacheWinsAndHistoryFillsTheRest) {
    import_years();
    history(R"({"Penta3": {
        "2026": {"_months": {"1": 999}},
        "2025": {"_months": {"01": 5, "1": 6, "2": null, "3": 4}},
        "2024": {"_months": {"1": 10, "2": null}},
        "2023": {"_months": {}},
        "2022": {"other": 1}
    }, "MR1": {"2021": {"_months": {"1": 3}}}})");
    // 2026 keeps the cache's 70; 2025 takes history (the later "1" wins,
    // the null month is a gap) but keeps the cache's one month; 2024 counts
    // its null month among its two; 2023 and 2022 are not added.
    EXPECT_EQ(years_note(),
              "Regional Penta 3 doses by year: 2024 10 over 2 months, 2025 10 over 1 month, 2026 70 over 2 months.");
}

TEST_F(EpiRegionalYears, HistoryImportAddsTheEarlierYears) {
    import_years();
    std::string lines;
    for (const char* year : {"2023", "2024"})
        for (int m = 1; m <= 12; ++m)
            lines += std::string(corvane::testing::epi::report::PENTA3) + "," + year + (m < 10 ? "0" : "") +
                     std::to_string(m) + ",dDunor00001," + corvane::testing::epi::FIXE + "," +
                     (year == std::string("2023") ? "10" : "20") + "\n";
    const auto saved = file("HISTORY_Penta3_2023-2024.csv",
                            "Data,Period,Organisation unit,Category option combo,Value\n" + lines);
    EXPECT_EQ(fetch_history::import_files({saved}).years.size(), 2u);
    EXPECT_EQ(years_note(), "Regional Penta 3 doses by year: 2023 120 over 12 months, 2024 240 over 12 months, "
                            "2025 0 over 1 month, 2026 70 over 2 months.");
}

TEST_F(EpiRegionalYears, ReadsTheCacheTheBuildHolds) {
    import_years();
    // The build's cache stands even once the file is gone.
    std::filesystem::remove(cache());
    EXPECT_EQ(years_note(), "Regional Penta 3 doses by year: 2025 0 over 1 month, 2026 70 over 2 months.");
}

TEST_F(EpiRegionalYears, MalformedHistoryCountsAsEmpty) {
    import_years();
    for (const char* text : {"{not json", "\xff\xfe{}", "[1, 2]", R"({"Penta3": null})"}) {
        history(text);
        EXPECT_EQ(years_note(), "Regional Penta 3 doses by year: 2025 0 over 1 month, 2026 70 over 2 months.")
            << text;
    }
}

// ------------------------------------------------------------------ 6.2.1

TEST_F(EpiRegionalSections, MalariaSharesAreAgainstTheYearlyInfantTargetTheDistrictsOwnInTheTotal) {
    RegionModel m;
    m.area("Dunor", "AS Alpha", "RTSS1", 50)      // yearly 0-11 month target 400, whatever the period
        .area("Hollin", "AS Maro", "RTSS1", 200)  // no target
        .area("Mirebank", "AS Zero", "RTSS1", 5)  // a target of 0
        .area("Dunor", "AS Alpha", "RTSS3", 0)
        .area("Westfold", "AS Far", "RTSS1", 1000)  // not one of the three districts
        .area("", "AS Nowhere", "RTSS1", 1000);
    HandTargets own;
    own.area("Dunor", "AS Alpha", "surviving_infants", 400)
        .area("Dunor", "AS Alpha", "children_3_11m", 100)  // not the malaria vaccine's target
        .area("Mirebank", "AS Zero", "surviving_infants", 0)
        // The districts' own figures, which their areas need not add up to.
        .district("Dunor", "surviving_infants", 1000)
        .district("Hollin", "surviving_infants", 1500)
        .district("Westfold", "surviving_infants", 99000);
    const Lines lines = regional::_malaria(context(m.model, &own.t));
    const auto alpha = row_of(lines, "Dunor", "AS Alpha");
    ASSERT_TRUE(alpha);
    EXPECT_EQ(*alpha, (Row{"Dunor", "AS Alpha", "50", EM, "0", EM, "{{R}}12.5%", EM, "{{R}}0.0%", EM}));
    EXPECT_EQ(*row_of(lines, "Hollin", "AS Maro"), (Row{"Hollin", "AS Maro", "200", EM, EM, EM, EM, EM, EM, EM}));
    EXPECT_EQ(*row_of(lines, "Mirebank", "AS Zero"), (Row{"Mirebank", "AS Zero", "5", EM, EM, EM, EM, EM, EM, EM}));
    EXPECT_FALSE(row_of(lines, "Westfold"));
    EXPECT_FALSE(holds(lines, "AS Nowhere"));
    // Every area's doses (255) against the introducing districts' own
    // targets (1,000 + 1,500; Mirebank has none, Westfold is not one): the
    // deck's total row.
    const auto total = row_of(lines, "LOWMARCH");
    ASSERT_TRUE(total);
    EXPECT_EQ(*total, (Row{"LOWMARCH", "", "255", EM, "0", EM, "{{R}}10.2%", EM, "{{R}}0.0%", EM}));
    EXPECT_TRUE(holds(lines, "The target is the whole year's 0-11 month population"));
}

TEST_F(EpiRegionalSections, TheMalariaVaccineIsOneFigureInTheReportAndOnTheDeck) {
    // Two introducing districts and one that never introduced the vaccine;
    // AS Beta has no target of its own, so the areas do not add up to Dunor.
    RegionModel m;
    m.area("Dunor", "AS Alpha", "RTSS1", 60)
        .area("Dunor", "AS Beta", "RTSS1", 40)
        .area("Hollin", "AS Maro", "RTSS1", 150)
        .area("Westfold", "AS Far", "Penta1", 500)
        .district("Dunor", "RTSS1", 100)
        .district("Hollin", "RTSS1", 150)
        .district("Westfold", "Penta1", 500);
    HandTargets own;
    own.area("Dunor", "AS Alpha", "surviving_infants", 400)
        .area("Hollin", "AS Maro", "surviving_infants", 2000)
        .district("Dunor", "surviving_infants", 1000)
        .district("Hollin", "surviving_infants", 2000)
        .district("Westfold", "surviving_infants", 90000);
    const auto ctx = context(m.model, &own.t);
    const auto report = row_of(regional::_malaria(ctx), "LOWMARCH");
    ASSERT_TRUE(report);
    corvane::legacy::epi_report::epi_pptx::Deck deck;
    corvane::legacy::epi_report::epi_pptx::_malaria_slide(deck, ctx);
    const auto file = corvane::testing::own_output_dir("epi/regional-cases") / "malaria-shared.pptx";
    deck.save(file);
    const auto slide = corvane::testing::epi::table_rows(corvane::testing::ooxml::Xml(file, "ppt/slides/slide1.xml"));
    ASSERT_EQ(slide.size(), 4u);  // header, Dunor, Hollin, the total
    // 250 first doses of the 3,000 infants of the two districts: 8.3% in the
    // report, the same figure in whole numbers on the deck.
    EXPECT_EQ((*report)[2], "250");
    EXPECT_EQ((*report)[6], "{{R}}8.3%");
    EXPECT_EQ(slide[3][1], "3,000");
    EXPECT_EQ(slide[3][2], "250");
    EXPECT_EQ(slide[3][6], "8%");
    // Dunor on the deck: its own 1,000, against which its report rows sit.
    EXPECT_EQ(slide[1], (Row{"Dunor", "1,000", "100", EM, EM, EM, "10%", EM, EM, EM, EM}));
    EXPECT_EQ(*row_of(regional::_malaria(ctx), "Dunor", "AS Alpha"),
              (Row{"Dunor", "AS Alpha", "60", EM, EM, EM, "{{R}}15.0%", EM, EM, EM}));
}

TEST_F(EpiRegionalSections, MalariaWithoutAreasKeepsTheTotalRow) {
    RegionModel m;
    m.area("Westfold", "AS Far", "RTSS1", 10);
    HandTargets own;
    const Lines lines = regional::_malaria(context(m.model, &own.t));
    EXPECT_EQ(*row_of(lines, "LOWMARCH"), (Row{"LOWMARCH", "", EM, EM, EM, EM, EM, EM, EM, EM}));
    EXPECT_TRUE(holds(lines, "Malaria vaccine coverage by health area is presented in the table below."));
    EXPECT_TRUE(holds(lines, "DHIS2 monthly activity report"));
    EXPECT_EQ(read_back(lines).size(), 2u);
}

TEST_F(EpiRegionalSections, CaughtUpGridIsBlankByDistrict) {
    const Lines lines = regional::_caught_up(context(RegionModel().model, nullptr), {"Dunor", "Hollin"});
    EXPECT_EQ(*row_of(lines, "Hollin"), (Row{"Hollin", EM, EM, EM, EM, EM, EM}));
    const Lines none = regional::_caught_up(context(RegionModel().model, nullptr), {});
    EXPECT_EQ(read_back(none).size(), 1u);
}

// ------------------------------------------------------------------ section 8

TEST_F(EpiRegionalSections, CommunicationAchievementBands) {
    const std::vector<std::pair<double, std::string>> cases{
        {12, "{{G}}100.0%"}, {15, "{{G}}125.0%"}, {10, "{{Y}}83.3%"}, {9, "{{R}}75.0%"}};
    for (const auto& [done, cell] : cases) {
        RegionModel m;
        activity(m.model.activities, "talks_fixed", 12, done);
        HandTargets own;
        own.district("Dunor", "surviving_infants", 10);
        const Lines lines = regional::_communication(context(m.model, &own.t));
        const auto rows = read_back(lines);
        // Header, Dunor, total: the first grid's total row.
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(rows[1], (Row{"Dunor", EM, EM, EM}));
        EXPECT_EQ(rows[2][3], cell) << done;
    }
}

TEST_F(EpiRegionalSections, CommunicationWithoutFigures) {
    RegionModel m;
    m.model.defaulters.set("lost_0_11_planned", 8);
    activity(m.model.activities, "advocacy_meetings", 0, 3);
    const Lines lines = regional::_communication(context(m.model, nullptr));
    const auto rows = read_back(lines);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[1], (Row{"Regional total", EM, EM, EM}));
    EXPECT_EQ(rows[5], (Row{"Regional total", "0", "3", EM}));
    EXPECT_EQ(rows[7], (Row{"Regional total", "8", EM, EM}));
    ReportLanguage fr("fr");
    const Lines french = regional::_communication(context(m.model, nullptr, "fr"));
    EXPECT_TRUE(holds(french, "compl\u00e9ter \u00e0 partir des registres d'activit\u00e9s locaux les lignes de district"));
}

TEST_F(EpiRegionalSections, CommunicationAndTemperatureRowsAreTheDistrictsOwnFigures) {
    // Dunor's talks, traced children and temperatures as its own report
    // gives them; Hollin holds none of them: its rows stay dashes.
    RegionModel m;
    activity(m.model.activities, "talks_fixed", 12, 10);
    activity(epi_data::entry(m.model.district_activities, "Dunor"), "talks_fixed", 12, 10);
    m.model.defaulters.set("lost_0_11_planned", 8);
    m.model.defaulters.set("found_0_11_done", 6);
    auto& dunor = epi_data::entry(m.model.district_defaulters, "Dunor");
    dunor.set("lost_0_11_planned", 8);
    dunor.set("found_0_11_done", 6);
    auto& cold = epi_data::entry(m.model.district_cold_chain, "Dunor");
    cold.set("temp_min", 2.5);
    cold.set("temp_max", 9);
    cold.set("alarms_high", 4);
    HandTargets own;
    own.district("Dunor", "surviving_infants", 10).district("Hollin", "surviving_infants", 10);
    const auto ctx = context(m.model, &own.t);

    const Lines lines = regional::_communication(ctx);
    EXPECT_EQ(rows_under_caption(lines, "Educational talks during fixed sessions"),
              (std::vector<Row>{{"Dunor", "12", "10", "{{Y}}83.3%"},
                                {"Hollin", EM, EM, EM},
                                {"Regional total", "12", "10", "{{Y}}83.3%"}}));
    EXPECT_EQ(rows_under_caption(lines, "Children lost to follow-up and found"),
              (std::vector<Row>{{"Dunor", "8", "6", "{{R}}75.0%"},
                                {"Hollin", EM, EM, EM},
                                {"Regional total", "8", "6", "{{R}}75.0%"}}));

    EXPECT_EQ(rows_under_caption(regional::_logistics(ctx), "Temperature monitoring by district"),
              (std::vector<Row>{{"Dunor", "2.5", "9", EM, "4", EM}, {"Hollin", EM, EM, EM, EM, EM}}));
}

TEST_F(EpiRegionalSections, ATemperatureNoColdChainRecordsReadsToValidate) {
    // Hollin's highest reading, 137 C, is no reading; Dunor's -90 C and 60 C
    // are the limits a cold chain records. An alarm count is no reading.
    RegionModel m;
    const auto readings = [&m](const char* district, double low, double high) {
        auto& cold = epi_data::entry(m.model.district_cold_chain, district);
        cold.set("temp_min", low);
        cold.set("temp_max", high);
        cold.set("alarms_high", 137);
    };
    readings("Dunor", -90, 60);
    readings("Hollin", 0, 137);
    HandTargets own;
    own.district("Dunor", "surviving_infants", 10).district("Hollin", "surviving_infants", 10);
    const auto ctx = context(m.model, &own.t);
    const Lines lines = regional::_logistics(ctx);
    const std::string marked = "{{R}}To validate";
    EXPECT_EQ(rows_under_caption(lines, "Temperature monitoring by district"),
              (std::vector<Row>{{"Dunor", "-90", "60", EM, "137", EM}, {"Hollin", "0", marked, EM, "137", EM}}));
    EXPECT_TRUE(holds(lines, "A cell reading \"To validate\" holds a temperature no cold chain records. A temperature "
                             "outside -90 C to +60 C is not one a cold-chain thermometer or logger can record"));

    // Without one the table carries no such note.
    RegionModel plain;
    auto& cold = epi_data::entry(plain.model.district_cold_chain, "Dunor");
    cold.set("temp_min", 2);
    cold.set("temp_max", 9);
    EXPECT_FALSE(holds(regional::_logistics(context(plain.model, &own.t)), "holds a temperature no cold chain records"));
}

// ------------------------------------------------------------------ section 7

TEST_F(EpiRegionalSections, StockColumnsAndStockOutDays) {
    RegionModel m;
    auto& dunor = epi_data::entry(m.model.district_stock, "Dunor");
    epi_data::StockBucket pcv;
    pcv.closing = 40;
    dunor.set("PCV", pcv);
    epi_data::StockBucket malaria;
    malaria.closing = 0;
    dunor.set("Malaria", malaria);
    epi_data::StockBucket hidden;
    hidden.closing = 99;
    dunor.set("PCV13", hidden);
    dunor.set("VAP", hidden);
    epi_data::StockBucket hepb;
    hepb.flows.set("stockout_days", 6);
    epi_data::entry(m.model.district_stock, "Hollin").set("HepB0", hepb);
    HandTargets own;
    own.district("Dunor", "surviving_infants", 10).district("Hollin", "surviving_infants", 10);
    const Lines lines = regional::_logistics(context(m.model, &own.t));
    EXPECT_EQ(*row_of(lines, "Dunor"), (Row{"Dunor", EM, EM, EM, "40", EM, EM, EM, EM, EM, "0", EM}));
    // No cold-chain figure: no note on the equipment counts.
    EXPECT_FALSE(holds(lines, "Figures to validate"));
    EXPECT_EQ(lines.back(), "[[PAGE:PORTRAIT]]");
    EXPECT_EQ(lines[0], "## 7. Vaccine, cold-chain and logistics management");
    // HepB0 has no column, but its stock-out days name the district.
    EXPECT_TRUE(holds(lines, "the stock-out falls most heavily on Hollin"));
    EXPECT_EQ(*row_of(lines, "Hollin"), (Row{"Hollin", EM, EM, EM, EM, EM, EM, EM, EM, EM, EM, EM}));
    // Days summing to 0 keep a district out.
    hepb.flows.set("stockout_days", 0);
    epi_data::entry(m.model.district_stock, "Hollin").set("HepB0", hepb);
    EXPECT_FALSE(holds(regional::_logistics(context(m.model, &own.t)), "falls most heavily"));
}

// A district's stock-out days count every vaccine it holds, MenA (no
// column) included, and the sentence naming the districts says so.
TEST_F(EpiRegionalSections, ADistrictsStockOutDaysNameTheVaccineWithoutAColumn) {
    RegionModel m;
    epi_data::StockBucket penta, mena;
    penta.flows.set("stockout_days", 20);
    mena.flows.set("stockout_days", 2);
    for (auto* stock : {&m.model.stocks, &epi_data::entry(m.model.district_stock, "Dunor")}) {
        stock->set("Penta", penta);
        stock->set("MenA", mena);
    }
    HandTargets own;
    own.district("Dunor", "surviving_infants", 10);
    for (const auto& [lang, sentence] :
         {std::pair{"en", "Summed across vaccines, MenA included, the stock-out falls most heavily on Dunor (22), in "
                          "vaccine-days."},
          std::pair{"fr", "Cumul\u00e9es sur les vaccins, MenA compris, les ruptures p\u00e8sent surtout sur Dunor (22), "
                          "en jours-vaccin."}}) {
        ReportLanguage language(lang);
        const Lines lines = regional::_logistics(context(m.model, &own.t, lang));
        EXPECT_TRUE(holds(lines, sentence)) << lang << "\n" << joined(lines);
    }
}

// The cold-chain table's regional total comes from the export and says so;
// more units functional than approved is said to be two counts to validate.
TEST_F(EpiRegionalSections, ColdChainTotalsNameTheExportTheyComeFrom) {
    RegionModel m;
    m.model.cold_chain.set("cce_total", 35);
    m.model.cold_chain.set("cce_functional", 42);
    const Lines lines = regional::_logistics(context(m.model, nullptr));
    const auto caption = std::find(lines.begin(), lines.end(), "*Table: General status of cold-chain equipment*");
    ASSERT_NE(caption, lines.end());
    const auto source = std::find_if(caption, lines.end(), [](const auto& l) { return l.starts_with("*Source: "); });
    ASSERT_NE(source, lines.end());
    EXPECT_TRUE(source->starts_with("*Source: Regional total: DHIS2 monthly activity report, Quarter 1 2026")) << *source;
    EXPECT_EQ(source->find("*Source: **[not in the DHIS2 export"), std::string::npos) << *source;
    // A part past its whole: both cells carry the mark, not only the note.
    EXPECT_EQ(row_of(lines, "Approved cold-chain equipment"),
              (Row{"Approved cold-chain equipment", "{{R}}35 (to validate)", EM, EM, EM, EM, EM}));
    EXPECT_EQ(row_of(lines, "Of which functional"),
              (Row{"Of which functional", "{{R}}42 (to validate)", EM, EM, EM, EM, EM}));
    EXPECT_TRUE(holds(lines, "42 units were reported functional against 35 approved: more units were reported "
                             "functional than approved, so the two counts do not describe the same equipment. Figures "
                             "to validate."));
}

// ----------------------------------------------------------- sections 9 to 11

TEST_F(EpiRegionalSections, PriorityPlanThresholds) {
    RegionModel m;
    // Targets 400 a year: 100 for the quarter.
    m.district("Low", "Penta3", 89.96).district("High", "Penta3", 110.04).district("Even", "Penta3", 90);
    m.district("Zero", "Penta3", 0);
    for (const char* d : {"Low", "High", "Even", "Zero"}) m.reports(d, std::string("CSI ") + d, 3);
    HandTargets own;
    for (const char* d : {"Low", "High", "Even", "Zero", "Bare"}) own.district(d, "surviving_infants", 400);
    const Lines lines = regional::_actions_finance(context(m.model, &own.t));
    EXPECT_EQ((*row_of(lines, "Low"))[1], "Penta 3 90.0%");
    EXPECT_EQ((*row_of(lines, "High"))[1], "Penta 3 110.0%");
    EXPECT_FALSE(row_of(lines, "Even"));
    EXPECT_EQ((*row_of(lines, "Zero"))[1], "Penta 3 0.0%");
    // No facility expected to report: no completeness to compare, said so.
    const auto bare = row_of(lines, "Bare");
    ASSERT_TRUE(bare);
    EXPECT_EQ((*bare)[1], "Penta 3 coverage unavailable; reporting completeness unavailable");
}

// The plan reads its figures as the tables it follows give them: the
// completeness of section 5's reporting table (reports received over
// expected), not a mean of the datasets' rates, and the Penta 3 coverage of
// section 6's table (the region's CIS target where the run's source lacks
// the district).
TEST_F(EpiRegionalSections, PriorityPlanReadsTheTablesItComments) {
    RegionModel m;
    m.district("Kept", "Penta3", 95).district("Borrowed", "Penta3", 100);
    // Kept reported two months of three (66.7%), though its rates average 95%.
    m.reports("Kept", "CSI Kept", 2).completeness("Kept", 95);
    m.reports("Borrowed", "CSI Borrowed", 3);
    HandTargets own;
    own.district("Kept", "surviving_infants", 400);
    targets::Targets cis;
    epi_data::entry(cis.districts, "Borrowed").set("surviving_infants", 400);
    const auto ctx = context(m.model, &own.t, "en", cis);
    const auto reporting = row_of(regional::_aefi_reporting(ctx), "Kept");
    ASSERT_TRUE(reporting);
    EXPECT_EQ((*reporting)[5], "{{R}}66.7%");
    const Lines lines = regional::_actions_finance(ctx);
    const auto kept = row_of(lines, "Kept");
    ASSERT_TRUE(kept);
    EXPECT_EQ((*kept)[1], "reporting below objective");
    EXPECT_FALSE(row_of(lines, "Borrowed"));  // 100 of the CIS figure's 100, all reports in
}

TEST_F(EpiRegionalSections, PriorityPlanFindingsAgreeInNumber) {
    RegionModel m;
    quality::Findings one;
    one.implausible.resize(1);
    one.no_data = {"AS B", "AS A"};
    auto ctx = context(m.model, nullptr);
    ctx.findings = &one;
    const Lines lines = regional::_actions_finance(ctx);
    EXPECT_TRUE(holds(lines, "1 health area has Penta 1 at or above 150% and require validation in district reports."));
    EXPECT_TRUE(holds(lines, "Health areas with a denominator but no reported doses: AS B, AS A."));
    EXPECT_EQ(*row_of(lines, EM), (Row{EM, EM, EM, EM, EM, EM}));
    quality::Findings three;
    three.implausible.resize(3);
    ReportLanguage fr("fr");
    auto french = context(m.model, nullptr, "fr");
    french.findings = &three;
    EXPECT_TRUE(holds(regional::_actions_finance(french), "3 aires ont un Penta 1 \u00e0 150 %"));
    quality::Findings single;
    single.implausible.resize(1);
    french.findings = &single;
    EXPECT_TRUE(holds(regional::_actions_finance(french), "1 aire a un Penta 1"));
}

// ------------------------------------------------------------------ goldens

TEST_F(EpiRegionalSections, SectionsGolden) {
    RegionModel m;
    m.district("Dunor", "Penta1", 120).district("Dunor", "Penta3", 95).district("Dunor", "Td2", 30);
    m.district("Hollin", "Penta1", 60).district("Hollin", "OPV1", 58).district("Westfold", "Penta3", 70);
    m.area("Dunor", "AS Alpha", "RTSS1", 20).area("Dunor", "AS Alpha", "RTSS2", 15);
    m.area("Hollin", "AS Maro", "RTSS1", 12);
    m.completeness("Dunor", 95).completeness("Hollin", 70);
    activity(m.model.activities, "talks_fixed", 12, 10);
    m.model.cold_chain.set("cce_total", 14);
    HandTargets own;
    own.district("Dunor", "surviving_infants", 480).district("Hollin", "surviving_infants", 240);
    own.district("Westfold", "surviving_infants", 400);
    own.area("Dunor", "AS Alpha", "children_3_11m", 160).area("Dunor", "AS Alpha", "surviving_infants", 200);
    // The region's CIS extract, as the loader gives it.
    targets::Targets cis;
    cis.source = std::string(targets::CIS);
    cis.year = "2026";
    epi_data::entry(cis.districts, "Dunor").set("pregnant_women", 480);
    for (const char* lang : {"en", "fr"}) {
        const ReportLanguage language(lang);
        const auto ctx = context(m.model, &own.t, lang, cis);
        Lines lines = regional::_vaccination(ctx);
        for (auto&& more : {regional::_logistics(ctx), regional::_communication(ctx), regional::_actions_finance(ctx)})
            lines.insert(lines.end(), more.begin(), more.end());
        expect_golden(joined(lines), std::string("regional_sections_") + lang + ".md");
    }
}

}  // namespace
