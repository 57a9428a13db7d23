// The first slide builders of the performance deck, on small hand-made
// models: the yearly malaria target, the vaccinating count of the strategy
// grids (confirmed non-vaccinating facilities never count), the context
// slide's targets split by strategy, the service offer by ownership, the
// completeness table's on-time cap, the variable completeness bands and
// the trend's median marks. Each deck is saved and read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/deck/lookups.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/homes/deck_rows.hpp"
#include "legacy/epi_report/import/ingest_support.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace pptx = corvane::legacy::epi_report::epi_pptx;
namespace targets = corvane::legacy::epi_report::targets;
namespace periods = corvane::legacy::epi_report::periods;
namespace config = corvane::legacy::epi_report::epi_config;
namespace ooxml = corvane::testing::ooxml;
using corvane::testing::epi::context_of;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// The table columns follow from the period: 202601-202605 gives the trend five months, 202601 a
// single one.
epi_data::Model slide_model(const std::string& scope, const std::string& period) {
    return epi_data::Model(scope, period, periods::months_for(period));
}

// Makes the facility, its district and its reports, but not the district's row in m.districts. A
// test that expects the district as a table row has to set a dose there itself.
void slide_facility(epi_data::Model& m, const std::string& name, const std::string& district,
                    const std::vector<std::string>& months_reported) {
    epi_data::entry(m.facilities, name).set("Penta1", 1);
    m.facility_district.set(name, district);
    for (const auto& month : months_reported) epi_data::entry(m.reporting_facilities, month).insert(m.intern(name));
}

// A deck's slide read back from its saved file.
struct SavedSlide {
    std::filesystem::path file;
    int number;
    // Slides are numbered from 1 inside the package, in the order they were added to the deck.
    // Each call opens the file again, so the deck must be saved before anything is read.
    ooxml::Xml xml() const { return ooxml::Xml(file, "ppt/slides/slide" + std::to_string(number) + ".xml"); }
    // The table's cell texts, row by row.
    Rows rows() const { return corvane::testing::epi::table_rows(xml()); }
    // The solid fill of one body cell ("" for none).
    std::string fill(int row, int column) const {
        // Row and column count from 0, with the header as row 0, to match rows(). XPath counts
        // from 1, hence the + 1 on both. When the cell has no solid fill the path matches nothing
        // and string() yields an empty string.
        return xml().str("string(//a:tbl/a:tr[" + std::to_string(row + 1) + "]/a:tc[" + std::to_string(column + 1) +
                         "]/a:tcPr/a:solidFill/a:srgbClr/@val)");
    }
};

SavedSlide save(pptx::Deck& deck, const std::string& name, int number) {
    // The name becomes the file's name in a shared folder, so each test needs its own or it would
    // write over another's deck.
    const auto file = corvane::testing::own_output_dir("epi/deck-cases") / (name + ".pptx");
    deck.save(file);
    return {file, number};
}

class EpiDeckSlides : public corvane::testing::epi::IngestDeployment {
protected:
    void write_metadata() override {
        // The base files come first so that the tree written at the end of this method replaces
        // any tree the base put under that name.
        IngestDeployment::write_metadata();
        // Dunor: ten public, three private and two confessional facilities,
        // and a closed one.
        std::string tree = R"J([
 {"id": "BxcwVS7acCS", "name": "Lowmarch", "level": 2},
 {"id": "dDunor00001", "name": "District Dunor", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "aNord000001", "name": "AS Nord", "level": 4, "parent": {"id": "dDunor00001"}})J";
        // Each unit is written with its comma in front. The text above therefore ends without one,
        // and the closing bracket is added only when the file is written.
        const auto unit = [&](const std::string& id, const std::string& name) {
            tree += ",\n {\"id\": \"" + id + "\", \"name\": \"" + name +
                    "\", \"level\": 5, \"parent\": {\"id\": \"aNord000001\"}}";
        };
        // Ownership shows only in the names here: CSI counts as public, Clinic as private, LMF as
        // confessional. Renaming a facility would move it to another column group of the service
        // offer table.
        for (int i = 1; i <= 10; ++i) unit("fP" + std::to_string(i), "CSI P" + std::to_string(i));
        for (int i = 1; i <= 3; ++i) unit("fR" + std::to_string(i), "Clinic R" + std::to_string(i));
        for (int i = 1; i <= 2; ++i) unit("fC" + std::to_string(i), "LMF C" + std::to_string(i));
        // Left out of the tree's open facilities through the mark in its name, so Dunor has
        // fifteen and not sixteen.
        unit("fX", "CSI Old (Closed)");
        corvane::testing::epi::put(res() / "metadata" / "orgunit_tree_LM.json", tree + "\n]");
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// The driver's grids

TEST_F(EpiDeckSlides, AYearlyTargetFromAQuartersShare) {
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    t.districts.set("Dunor", targets::Values{{"surviving_infants", 1000}});
    const auto m = slide_model("REGION", "2026Q1");
    const auto ctx = context_of(m, &t);
    // The grid's target is the share of the period, 1,000 × 3 / 12 = 250. The yearly look-up on
    // the same context must give the whole 1,000, because the malaria slide sets its doses against
    // a full year's cohort.
    EXPECT_EQ(pptx::_grid_helpers(ctx).target_of("Dunor", "surviving_infants"), 250.0);
    const auto yearly = pptx::_yearly_target(ctx);
    EXPECT_EQ(yearly("Dunor"), 1000.0);
    // A district without a target gives nothing, which the table can show as a dash and not as 0.
    EXPECT_EQ(yearly("Hollin"), std::nullopt);
}

TEST_F(EpiDeckSlides, TheRegionalMalariaSlideIsTheIntroducingDistrictsAgainstTheirOwnTargets) {
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    t.districts.set("Dunor", targets::Values{{"surviving_infants", 1000}});
    t.districts.set("Hollin", targets::Values{{"surviving_infants", 1500}});
    t.districts.set("Westfold", targets::Values{{"surviving_infants", 90000}});  // never introduced it
    auto m = slide_model("REGION", "2026Q1");
    epi_data::entry(m.districts, "Dunor").set("RTSS1", 100);
    epi_data::entry(m.districts, "Hollin").set("RTSS1", 150);
    // Westfold has doses and a target but none of the malaria vaccine, so it gets no row and stays
    // out of the total. With its 90,000 included, 250 doses of 92,500 would round to 0% and not
    // 10%.
    epi_data::entry(m.districts, "Westfold").set("Penta1", 500);
    const auto ctx = context_of(m, &t);
    pptx::Deck deck;
    pptx::_malaria_slide(deck, ctx);
    const Rows rows = save(deck, "malaria-region", 1).rows();
    // The header, the two introducing districts and the regional total.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][0], "Dunor");
    EXPECT_EQ(rows[2][0], "Hollin");
    // 250 doses of 2,500, the regional report's total share.
    EXPECT_EQ(rows[3], (std::vector<std::string>{"LOWMARCH", "2,500", "250", "\u2014", "\u2014", "\u2014", "10%",
                                                 "\u2014", "\u2014", "\u2014", "\u2014"}));
}

TEST_F(EpiDeckSlides, TheDistrictMalariaSlideTakesNoCisStandInAndTheDistrictsOwnTotal) {
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    // The district's own yearly figure, kept apart from its areas. Alpha's 1,000 is less than
    // this, so the total row shows which of the two it uses.
    t.scope.set("surviving_infants", 2000);
    // The area is stored first, and the reference to the stored entry then receives its values.
    auto& alpha = t.areas.set(targets::join_key("AS Alpha"), targets::Area{{}, "AS Alpha", "Dunor"});
    alpha.values.set("surviving_infants", 1000);
    targets::Targets cis;
    cis.source = std::string(targets::CIS);
    auto& beta = cis.areas.set(targets::join_key("AS Beta"), targets::Area{{}, "AS Beta", "Dunor"});
    beta.values.set("surviving_infants", 600);
    auto m = slide_model("Dunor", "2026Q1");
    epi_data::entry(m.health_areas, "AS Alpha").set("RTSS1", 100);
    epi_data::entry(m.health_areas, "AS Beta").set("RTSS1", 40);
    auto ctx = context_of(m, &t);
    ctx.regional_cis_loaded = std::make_shared<corvane::legacy::epi_report::report_context::RegionalCis>();
    // The regional CIS figures are put in by hand under the context's own once flag. A later load
    // through that flag will not run again, so these figures are what a look-up of the regional
    // CIS finds.
    std::call_once(ctx.regional_cis_loaded->once, [&] { ctx.regional_cis_loaded->targets = cis; });
    pptx::Deck deck;
    pptx::_malaria_slide(deck, ctx);
    const Rows rows = save(deck, "malaria-district", 1).rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2][0], "AS Beta");
    // Beta has a target in CIS alone, 600 infants, and it must not stand in for the one the
    // microplan lacks. The cell stays a dash although the doses are known.
    EXPECT_EQ(rows[2][1], "\u2014");
    EXPECT_EQ(rows[3][1], "2,000");
    // The doses of both areas, 100 + 40, over the district's 2,000. Over Alpha's 1,000 alone it
    // would be 14%.
    EXPECT_EQ(rows[3][6], "7%");
}

TEST_F(EpiDeckSlides, TheStrategyGridsCountOnlyVaccinatingFacilities) {
    // The list is written before the model is asked for its facilities. The name is left out of
    // the count even though the facility has doses and a report.
    corvane::testing::epi::put(config::folders().NON_VACCINATING_FILE, R"(["CSI Gone"])");
    auto m = slide_model("REGION", "2026Q1");
    slide_facility(m, "CSI P1", "Dunor", {"202601"});
    slide_facility(m, "CSI P2", "DUNOR", {"202601"});
    slide_facility(m, "CSI Gone", "Dunor", {"202601"});  // confirmed non-vaccinating, still carries data
    const auto ctx = context_of(m, nullptr);
    const auto count = pptx::_vaccinating_count(ctx);
    EXPECT_EQ(count("Dunor"), 2.0);
    EXPECT_EQ(count("dunor"), 2.0);
    // A district with no facility counts 0. Unlike a missing target, this is a known figure.
    EXPECT_EQ(count("Hollin"), 0.0);

    // In a district deck the unit is itself one facility, so its count is 1. The model is empty
    // here, which shows that the answer does not come from its data.
    const auto district = slide_model("Dunor", "2026Q1");
    EXPECT_EQ(pptx::_vaccinating_count(context_of(district, nullptr))("CSI P1"), 1.0);
}

// ---------------------------------------------------------------------------
// Context and service offer

TEST_F(EpiDeckSlides, TheContextTargetsSplitEachFigureOnItsOwn) {
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    t.scope.set("surviving_infants", 42);  // 10.5 over a quarter
    t.districts.set("Dunor", targets::Values{{"surviving_infants", 42}});
    auto m = slide_model("REGION", "2026Q1");
    slide_facility(m, "CSI P1", "Dunor", {"202601"});
    epi_data::entry(m.districts, "Dunor").set("Penta1", 1);
    const auto ctx = context_of(m, &t);
    pptx::Deck deck;
    pptx::_context(deck, ctx, "2026 microplan");
    // Counts how often the deck has read the organisation tree. One slide that needs it costs one
    // reading.
    EXPECT_EQ(deck.tree_reads, 1);
    const SavedSlide slide = save(deck, "context-split", 1);
    const Rows rows = slide.rows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Vaccination targets", "Planning split, fixed (75%)",
                                                 "Planning split, advanced (25%)", "Total"}));
    // Each figure is rounded from the exact 10.5 and not from another rounded cell: 75% is 7.875,
    // shown as 8, 25% is 2.625, shown as 3, and 10.5 itself shows as 10, the half going to the
    // even number. The two parts can therefore add up to 11 beside a total of 10.
    EXPECT_EQ(rows[3], (std::vector<std::string>{"Surviving children 0-11 months", "8", "3", "10"}));
    // No extract: the rows the microplan lacks stay dashes.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Pregnant women", "\u2014", "\u2014", "\u2014"}));
    const std::string texts = ooxml::slide_texts(slide.file);
    EXPECT_NE(texts.find("\u2022  1 HD, 1 HD with microplan, 0 HA"), std::string::npos) << texts;
    // One vaccinating facility, fifteen open ones in the tree.
    EXPECT_NE(texts.find("\u2022  1 HF which vaccinate / 15 HF in the DHIS2 tree"), std::string::npos) << texts;
    EXPECT_NE(texts.find("\u2022  [health districts with homologated cold chain equipment]"), std::string::npos);
    EXPECT_NE(texts.find("Sources: 2026 microplan for the targets"), std::string::npos);
}

TEST_F(EpiDeckSlides, TheServiceOfferByOwnership) {
    auto m = slide_model("REGION", "2026Q1");
    for (const char* name : {"CSI P1", "CSI P2", "CSI P3", "CSI P4", "CSI P5", "CSI P6", "CSI P7", "CSI P8",
                             "Clinic R1", "LMF C1", "LMF C2"})
        slide_facility(m, name, "Dunor", {"202601"});
    epi_data::entry(m.districts, "Dunor").set("Penta1", 12);
    const auto ctx = context_of(m, nullptr);
    pptx::Deck deck;
    pptx::_service_offer(deck, ctx);
    EXPECT_EQ(deck.tree_reads, 1);
    const SavedSlide slide = save(deck, "service-offer", 1);
    const Rows rows = slide.rows();
    ASSERT_EQ(rows.size(), 3u);
    // Four groups of three cells: open facilities in the tree, those that vaccinate, and the
    // share. The first covers all, 11 of 15 or 73%. The others are public 8 of 10, private 1 of 3
    // and confessional 2 of 2, and their counts add up to the first.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Dunor", "15", "11", "73%", "10", "8", "80%", "3", "1", "33%", "2",
                                                 "2", "100%"}));
    // Only the share cells are coloured, so the columns checked are 3, 6, 9 and 12. 73% is yellow,
    // 80% is already green and 33% is red.
    EXPECT_EQ(slide.fill(1, 3), "FFFF00");
    EXPECT_EQ(slide.fill(1, 6), "00B050");
    EXPECT_EQ(slide.fill(1, 9), "FF0000");
    EXPECT_EQ(slide.fill(1, 12), "00B050");
    EXPECT_EQ(rows[2][0], "LOWMARCH");
}

TEST_F(EpiDeckSlides, TheContextAndTheServiceOfferCountOneSetOfFacilitiesInOneTree) {
    // CSI P9 is confirmed non-vaccinating yet carries data; CSI P8 is
    // named after its district, as the model names a facility whose name
    // another district's shares; CSI Old is closed in the tree and reported.
    corvane::testing::epi::put(config::folders().NON_VACCINATING_FILE, R"(["CSI P9"])");
    auto m = slide_model("REGION", "2026Q1");
    for (const char* name : {"CSI P1", "CSI P2", "CSI P3", "CSI P4", "CSI P5", "CSI P6", "CSI P7", "CSI P8 (Dunor)",
                             "CSI P9", "Clinic R1", "LMF C1", "LMF C2", "CSI Old (Closed)"})
        slide_facility(m, name, "Dunor", {"202601"});
    epi_data::entry(m.districts, "Dunor").set("Penta1", 13);
    const auto ctx = context_of(m, nullptr);
    // Thirteen facilities carry data and the confirmed one drops out. CSI P8 under its longer name
    // and the closed CSI Old both stay, so twelve remain. The slides are compared with this
    // number, so the test stops if it is wrong.
    ASSERT_EQ(m.vaccinating_facilities("Dunor").size(), 12u);
    pptx::Deck deck;
    pptx::_context(deck, ctx, "2026 microplan");
    pptx::_service_offer(deck, ctx);
    const SavedSlide context = save(deck, "one-count", 1);
    // The same saved file, read at its second slide, because the service offer was added after the
    // context.
    const SavedSlide offer{context.file, 2};
    // The twelve vaccinating facilities of the completeness tables, of the
    // tree's fifteen open ones, on both slides.
    const std::string texts = ooxml::slide_texts(context.file);
    EXPECT_NE(texts.find("\u2022  12 HF which vaccinate / 15 HF in the DHIS2 tree"), std::string::npos) << texts;
    const Rows rows = offer.rows();
    ASSERT_EQ(rows.size(), 3u);
    // Public reads 9 of 10: CSI P1 to P8 and the closed CSI Old vaccinate, while the ten are the
    // tree's open ones. With one private and two confessional this gives the same 12 as the
    // context slide.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Dunor", "15", "12", "80%", "10", "9", "90%", "3", "1", "33%", "2",
                                                 "2", "100%"}));
    EXPECT_EQ(rows[2][1], "15");
    EXPECT_EQ(rows[2][2], "12");
}

// ---------------------------------------------------------------------------
// Reporting

TEST_F(EpiDeckSlides, OnTimeIsCappedAtTheReportsReceived) {
    // Four vaccinating facilities over a quarter, ten facility-months; the
    // rate counts give 11 on time of 12 expected.
    auto m = slide_model("REGION", "2026Q1");
    slide_facility(m, "CSI P1", "Dunor", {"202601", "202602", "202603"});
    slide_facility(m, "CSI P2", "Dunor", {"202601", "202602", "202603"});
    slide_facility(m, "CSI P3", "Dunor", {"202601", "202602"});
    slide_facility(m, "CSI P4", "Dunor", {"202601", "202602"});
    epi_data::entry(m.districts, "Dunor").set("Penta1", 10);
    for (const char* month : {"202601", "202602", "202603"}) {
        auto& c = epi_data::entry(epi_data::entry(epi_data::entry(m.district_reporting_counts, "Dunor"), "RMA"), month);
        c.set("expected", 4);
        // The loop variable is a character pointer. Making one side a std::string compares the
        // text and not the addresses. The on-time counts come to 4 + 4 + 3 = 11.
        c.set("on_time_actual", month == std::string("202603") ? 3 : 4);
    }
    const auto ctx = context_of(m, nullptr);
    pptx::Deck deck;
    pptx::_completeness(deck, ctx);
    EXPECT_EQ(deck.charts, 1);
    // The chart comes first and the table second, which is why slide 2 is read below.
    EXPECT_EQ(deck.slide_count(), 2u);
    const SavedSlide table = save(deck, "completeness-cap", 2);
    const Rows rows = table.rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "DISTRICT");
    // Four facilities over three months expect 12 reports, 10 came and 2 are missing. The 11 on
    // time are cut to the 10 received, so the last share is 83% and not 92%.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Dunor", "12", "10", "10 / 12", "2", "83%", "83%"}));
    // 83% of the reports: yellow on the reporting band, as in the documents.
    EXPECT_EQ(table.fill(1, 5), "FFFF00");
    EXPECT_EQ(rows[2][0], "LOWMARCH");
}

TEST_F(EpiDeckSlides, VariableCompletenessBands) {
    auto m = slide_model("REGION", "202601");
    epi_data::entry(m.districts, "Dunor").set("Penta1", 1);
    epi_data::entry(m.districts, "Hollin").set("Penta1", 1);
    for (const char* district : {"Dunor", "Hollin"}) {
        // The facilities that sent data in the month are the denominator, and those that filled in
        // the antigen are the numerator. Both hold the same interned names, so filled is a part of
        // seen: 9 of 12 for Dunor, 10 of 12 for Hollin.
        auto& seen = epi_data::entry(epi_data::entry(m.district_month_facilities, district), "202601");
        auto& filled = epi_data::entry(epi_data::entry(epi_data::entry(m.district_month_filled, district), "202601"),
                                       "Penta1");
        const int filling = std::string(district) == "Dunor" ? 9 : 10;
        for (int i = 0; i < 12; ++i) {
            const std::string name = std::string(district) + " CSI " + std::to_string(i);
            seen.insert(m.intern(name));
            if (i < filling) filled.insert(m.intern(name));
        }
    }
    const auto ctx = context_of(m, nullptr);
    pptx::Deck deck;
    // One slide for each antigen in the list, in list order, so Penta 1 is on slide 1.
    for (auto antigen : pptx::VARIABLE_ANTIGENS) pptx::_variable_completeness(deck, ctx, antigen);
    ASSERT_EQ(deck.slide_count(), 4u);
    const SavedSlide slide = save(deck, "variable-completeness", 1);
    const Rows rows = slide.rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"HD", "January"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Dunor", "75%"}));
    EXPECT_EQ(slide.fill(1, 1), "FFFF00");
    EXPECT_EQ(rows[2], (std::vector<std::string>{"Hollin", "83%"}));
    // 83% is green on these bands, although the reporting table shows the same share in yellow.
    // The two scales are separate and must not be merged.
    EXPECT_EQ(slide.fill(2, 1), "00B050");
    EXPECT_EQ(rows[3], (std::vector<std::string>{"LOWMARCH", "79%"}));  // 19 of 24
    const std::string texts = ooxml::slide_texts(slide.file);
    // The texts are those of the whole saved file and not of slide 1 alone, which is how the title
    // of another antigen's slide is found as well.
    EXPECT_NE(texts.find("Completeness of variables Penta 1"), std::string::npos);
    EXPECT_NE(texts.find("Completeness of variables MR 2"), std::string::npos);
}

TEST_F(EpiDeckSlides, TrendMarksAMonthFarFromTheUnitsMedian) {
    auto m = slide_model("REGION", "202601-202605");
    // doses and red are indexed by month. expected is one longer, because its first cell is the
    // unit's name.
    struct Unit {
        const char* name;
        std::vector<std::optional<double>> doses;
        std::vector<std::string> expected;  // cells
        std::vector<bool> red;
    };
    const auto none = std::nullopt;
    const std::string dash = "\u2014";
    // A cell is red when it lies more than half the median away, on either side, and only recorded
    // months enter the median. For B the median is 100, and 40 is 60 away. For E it is 110, so the
    // limit is 55: 50 is 60 away and red, 120 is not. D's 150 is exactly half away from 100 and
    // stays plain.
    const std::vector<Unit> units = {
        // Median 100: 160 is more than half away, 150 is not.
        {"A", {100, 100, none, 160, none}, {"A", "100", "100", dash, "160", dash}, {false, false, false, true, false}},
        {"B", {100, 40, none, none, 100}, {"B", "100", "40", dash, dash, "100"}, {false, true, false, false, false}},
        // An even count: the mean of the middle two, 110.
        {"C", {80, 120, none, 100, 300}, {"C", "80", "120", dash, "100", "300"}, {false, false, false, false, true}},
        {"D", {100, 100, none, 150, none}, {"D", "100", "100", dash, "150", dash}, {false, false, false, false, false}},
        {"E", {50, 120, none, 100, 300}, {"E", "50", "120", dash, "100", "300"}, {true, false, false, false, true}},
    };
    const std::vector<std::string> months = {"202601", "202602", "202603", "202604", "202605"};
    for (const Unit& u : units) {
        // The dose here gives the unit its row. The monthly figures come from district_months,
        // which is filled only for the months that have doses.
        epi_data::entry(m.districts, u.name).set("Penta1", 1);
        for (std::size_t i = 0; i < months.size(); ++i)
            if (u.doses[i])
                epi_data::entry(epi_data::entry(m.district_months, u.name), months[i]).set("Penta1", *u.doses[i]);
    }
    epi_data::entry(epi_data::entry(m.district_months, "C"), "202603");  // a month record without doses
    const auto ctx = context_of(m, nullptr);
    pptx::Deck deck;
    pptx::_trend(deck, ctx, "Penta1");
    // The trend leaves its antigen on the deck. The monthly look-up reads the antigen at each
    // call, so this value decides whose doses it returns.
    EXPECT_EQ(deck.monthly_antigen, "Penta1");
    const SavedSlide slide = save(deck, "trend", 1);
    const Rows rows = slide.rows();
    // The header and the regional total are the two extra rows.
    ASSERT_EQ(rows.size(), units.size() + 2);
    for (std::size_t r = 0; r < units.size(); ++r) {
        EXPECT_EQ(rows[r + 1], units[r].expected) << units[r].name;
        for (std::size_t c = 0; c < months.size(); ++c)
            EXPECT_EQ(slide.fill(static_cast<int>(r + 1), static_cast<int>(c + 1)), units[r].red[c] ? "FF0000" : "")
                << units[r].name << c;
    }
    // A month no unit recorded totals a dash: nothing recorded is not zero.
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"LOWMARCH", "430", "480", dash, "510", "700"}));
    const std::string texts = ooxml::slide_texts(slide.file);
    EXPECT_NE(texts.find("Trend analysis Penta 1"), std::string::npos);
    // The period has five months, so the remark that a single month shows no trend must be absent.
    EXPECT_EQ(texts.find("single month"), std::string::npos);
}

TEST_F(EpiDeckSlides, ASingleMonthTrendSaysSo) {
    // A district scope, so the rows are facilities and the doses have to be in facility_months.
    auto m = slide_model("Dunor", "202601");
    slide_facility(m, "CSI P1", "Dunor", {"202601"});
    epi_data::entry(epi_data::entry(m.facility_months, "CSI P1"), "202601").set("MR1", 7);
    const auto ctx = context_of(m, nullptr, "fr");
    const corvane::testing::epi::ReportLanguage language("fr");
    pptx::Deck deck;
    pptx::_trend(deck, ctx, "MR1");
    const SavedSlide slide = save(deck, "trend-single", 1);
    // One month gives one dose column, so the row has just the name and the figure.
    EXPECT_EQ(slide.rows()[1], (std::vector<std::string>{"CSI P1", "7"}));
    const std::string texts = ooxml::slide_texts(slide.file);
    EXPECT_NE(texts.find("Analyse de tendance MR 1"), std::string::npos);
    EXPECT_NE(texts.find("La p\u00e9riode ne couvre qu un mois : aucune tendance a lire.  |  Source : "), std::string::npos)
        << texts;
}

// ---------------------------------------------------------------------------
// The deck's one reading of the tree

TEST_F(EpiDeckSlides, TheTreeReadOnceAnswersAsTheLookUps) {
    // Written in lower case, yet it takes CSI P2 out: fifteen open facilities less one give the 14
    // checked below.
    corvane::testing::epi::put(config::folders().NON_VACCINATING_FILE, R"(["csi p2"])");
    // Built after the list is written, so that this object and the direct look-ups work from the
    // same exclusions.
    const config::TreeFacilities tree;
    // The spellings cover the name with its prefix, in capitals with a trailing space, a district
    // absent from the tree and an empty name. For each, the tree read once must agree with the
    // direct look-up, whatever that answers.
    for (const char* district : {"Dunor", "District Dunor", "DUNOR ", "Hollin", ""}) {
        EXPECT_EQ(tree.facilities_of(district), config::facilities_of(district)) << district;
        EXPECT_EQ(tree.facilities_by_ownership(district), config::facilities_by_ownership(district)) << district;
    }
    EXPECT_EQ(tree.facilities_of("Dunor"), 14);
    pptx::Deck deck;
    // The first call reads the tree and the second reuses it, so slides built on one deck count
    // against the same facilities.
    deck.tree();
    deck.tree();
    EXPECT_EQ(deck.tree_reads, 1);
}
