// The zero-dose, birth-dose, malaria-vaccine and blank-variable findings on
// the rows their report sections build: the shared section deployment's
// 2026Q1 (Dunor, and the region), its models made by the model build and
// its denominators by the microplan loader, with HepB 0 recorded beside
// BCG in a few facilities.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/files.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/findings/findings_support.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace findings = corvane::legacy::epi_report::findings;
namespace targets = corvane::legacy::epi_report::targets;
namespace voc = corvane::legacy::epi_report::epi_vocabulary;
using findings::Lines;
using findings::Value;
using namespace corvane::testing::epi;
using namespace corvane::testing::epi::report;

namespace {

using Lang = ReportLanguage;
// Ties the added catalogue element to the dose lines of SetUp: both must carry this one id, or the
// doses would belong to no element the catalogue names.
constexpr const char* HEPB0 = "elHepB00001";

class EpiFindingsCallers : public EpiReportDeployment {
protected:
    // The shared catalogue and one HepB 0 element more.
    void write_metadata() override {
        // The base call comes first because the lines below read back the catalogue it has just
        // written.
        EpiReportDeployment::write_metadata();
        const auto file = res() / "metadata" / "all_dataelements.json";
        auto elements = nlohmann::json::parse(corvane::base::read_file(file));
        elements.push_back({{"id", HEPB0}, {"name", "RMA2024_4.2_24. HepB 0 (0-11 mois)"}});
        // Writes the whole array back under the same path, so the shared elements stay and the
        // HepB 0 one stands last.
        put(file, elements.dump());
    }
    void SetUp() override {
        EpiReportDeployment::SetUp();
        usual_workbook();
        // March's BCG of Dunor is 10 to 14 at CSI Alpha to CSI Epsilon:
        // HepB 0 at half of it (CSI Alpha), under half (CSI Beta), all of it
        // ("CSI Nord | Est"), and without BCG (CSI Zeta); Hollin's one BCG
        // count matched by HepB 0.
        const std::string birth_doses = value_line(HEPB0, "202603", F1, FIXE, 5) +
                                        value_line(HEPB0, "202603", F2, FIXE, 5) +
                                        value_line(HEPB0, "202603", F3, FIXE, 12) +
                                        value_line(HEPB0, "202601", F6, FIXE, 3) +
                                        value_line(HEPB0, "202602", F11, FIXE, 4);
        // The HepB 0 lines join the shared rows in one import, so a facility's HepB 0 and BCG come
        // out of the same cache and can be set against each other.
        cache_ = import(dunor_quarter_values() + earlier_and_hollin_values() + birth_doses, dunor_quarter_rates());
    }
    std::shared_ptr<ingest::Cache> cache_;
};

// A district's figure of the model, or absent.
Value district_value(const epi_data::Model& model, const std::string& district, const char* antigen) {
    // Two lookups that may each find nothing. A missing district skips the second one, and either
    // miss gives an absent value. A recorded 0 is found and stays 0, which the findings must be
    // able to tell from a blank.
    const auto* doses = model.districts.find(district);
    const double* held = doses ? doses->find(antigen) : nullptr;
    return held ? Value(*held) : std::nullopt;
}

// The three malaria-vaccine sentences of Dunor's areas (the region's
// malaria-vaccine areas are the same).
Lines dunor_malaria_lines() {
    // 80.0% is (15 - 3) / 15, the fall from first to fourth doses. The two areas named hold 9 + 6
    // = 15 first doses, the whole total, and none of the 3 fourth doses, so each of them stands at
    // 100.0%.
    return finding_lines(
        {"Doses recorded: VAP 1 15, VAP 2 5, VAP 3 0, VAP 4 3.",
         "80.0% fewer fourth doses than first were recorded over the period. The fourth dose falls much later than "
         "the first, so children given a first dose in these months are not yet due a fourth: this is not a cohort "
         "dropout and should not be read as one. It is still the distance between starting the series here and "
         "finishing it.",
         "The distance is widest in Alpha (100.0%, 0 of 9), Beta (100.0%, 0 of 6)."});
}

// All four doses, because the first sentence prints each one's total. The comparison by area needs
// only the two that first_and_fourth gives.
findings::Counts malaria_totals(const epi_data::Model& model) {
    findings::Counts totals;
    for (const char* key : {"RTSS1", "RTSS2", "RTSS3", "RTSS4"}) totals.set(key, model.total(key));
    return totals;
}

// The first dose is what the distance is measured from and the fourth what is left of it: Alpha's
// 9 and 0 become "100.0%, 0 of 9".
findings::Counts first_and_fourth(const epi_data::Model& model, const std::string& area) {
    return {{"RTSS1", model.area(area, "RTSS1")}, {"RTSS4", model.area(area, "RTSS4")}};
}

// Begins with a full stop because it is appended straight after the last unit's closing
// parenthesis. The district and the region findings share it word for word; only the list before
// it differs.
const char* const BIRTH_DOSE_TAIL =
    ". The birth dose goes only to babies born to hepatitis B positive mothers, so a count this close to BCG would "
    "mean half or more of the mothers delivering there were positive. That may be so, and some facilities have "
    "recorded the dose for every newborn instead. Confirm which, because these doses are in every HepB 0 figure in "
    "this report.";

}  // namespace

TEST_F(EpiFindingsCallers, ZeroDoseOfADistrictsHealthAreas) {
    const epi_data::Model model = epi_data::build(cache_, "Dunor", "2026Q1");
    const targets::Targets t = targets::load(targets::MICROPLAN, "Dunor", "2026");
    // The context is given the address of t, so t is declared first and outlives it.
    const auto ctx = context_of(model, &t);
    std::vector<findings::ZeroDoseRow> rows;
    // One row per area: its name, the surviving infants expected over the period, and its Penta 1
    // doses. The zero-dose figure is the second less the third.
    for (const auto& area : model.area_names())
        rows.push_back({area, ctx.area_target(area, "surviving_infants"), model.area(area, "Penta1")});
    // The sentences below speak of "the 3 health areas", so a different number of rows stops the
    // test here, before the long texts are compared.
    ASSERT_EQ(rows.size(), 3U);
    {
        Lang en("en");
        // Beta misses 29 of 60 (48.3%), Gamma 17 of 90 (18.9%) and Alpha 10 of 120 (8.3%):
        // together 56 of 270, or 20.7%. Alpha is under the 10% line, so it counts among the
        // children missed but not among the areas shaded red.
        EXPECT_EQ(findings::zero_dose(rows),
                  finding_lines({"56 children the period expected were not reached by Penta 1, 20.7% of the target "
                                 "of the 3 health areas they are counted over (270).",
                                 "100.0% of them are in 3 health areas: Beta (29), Gamma (17), Alpha (10).",
                                 "2 health areas missed more than 10% of their target, the line above which the cell "
                                 "is shaded red: Beta (48.3%), Gamma (18.9%)."}));
    }
    {
        // Each language has a block of its own, so the English Lang is gone before the French one
        // is made.
        Lang fr("fr");
        // The narrow no-break space before the percent sign of a computed figure. The fixed "10 %"
        // of the last sentence has a plain space instead.
        const std::string N = "\u202F";
        EXPECT_EQ(findings::zero_dose(rows),
                  finding_lines({"56 enfants attendus sur la p\u00e9riode n'ont pas \u00e9t\u00e9 atteints par le Penta 1, soit 20,7" +
                                     N + "% de la cible des 3 aires o\u00f9 ils sont compt\u00e9s (270).",
                                 "100,0" + N + "% d'entre eux se trouvent dans 3 aires : Beta (29), Gamma (17), Alpha (10).",
                                 "2 aires manquent plus de 10 % de leur cible, seuil au-del\u00e0 duquel la cellule est "
                                 "en rouge : Beta (48,3" +
                                     N + "%), Gamma (18,9" + N + "%)."}));
    }
}

TEST_F(EpiFindingsCallers, ZeroDoseOfTheRegionsDistricts) {
    const epi_data::Model model = epi_data::build(cache_, "REGION", "2026Q1");
    const targets::Targets t = targets::load(targets::MICROPLAN, "REGION", "2026");
    std::vector<findings::ZeroDoseRow> rows;
    for (const auto& [district, doses] : model.districts) {
        // A district of the model without any targets makes at() throw and fails the test; one
        // that only lacks surviving infants gives a null pointer, handled on the next line.
        const double* yearly = t.districts.at(district).find("surviving_infants");
        // The targets are yearly and the doses cover a quarter, so three twelfths are taken:
        // Dunor's 1080 a year becomes 270. A missing target stays absent and is not turned into 0.
        rows.push_back({district, yearly ? Value(*yearly * 3 / 12.0) : std::nullopt,
                        district_value(model, district, "Penta1")});
    }
    ASSERT_EQ(rows.size(), 2U);
    Lang en("en");
    // The two noun pairs, English and French, replace the "health area" wording that the call
    // without them prints. Hollin misses 132 of 190 and Dunor 56 of 270, together 188 of 460 or
    // 40.9%. The largest number missed is named first, whatever the order of the rows.
    EXPECT_EQ(findings::zero_dose(rows, {"health district", "health districts"}, {"district", "districts"}),
              finding_lines({"188 children the period expected were not reached by Penta 1, 40.9% of the target "
                             "of the 2 health districts they are counted over (460).",
                             "100.0% of them are in 2 health districts: Hollin (132), Dunor (56).",
                             "2 health districts missed more than 10% of their target, the line above which the cell "
                             "is shaded red: Hollin (69.5%), Dunor (20.7%)."}));
}

TEST_F(EpiFindingsCallers, BirthDoseOfADistrictsFacilitiesAndOfTheRegionsDistricts) {
    Lang en("en");
    const epi_data::Model dunor = epi_data::build(cache_, "Dunor", "2026Q1");
    std::vector<findings::BirthDoseRow> facilities;
    for (const auto& name : dunor.facility_names())
        facilities.push_back({name, dunor.facility(name, "HepB0"), dunor.facility(name, "BCG")});
    // The 50% line is inclusive: CSI Alpha's 5 of 10 is named, while CSI Beta's 5 falls short. CSI
    // Zeta has HepB 0 but no BCG to divide by, so it is left out. The highest share comes first,
    // which puts "CSI Nord | Est" before CSI Alpha.
    EXPECT_EQ(findings::hepb0_recorded_universally(facilities),
              finding_lines({std::string("2 units record HepB 0 at 50% of their BCG or above: CSI Nord | Est (12 "
                                         "against 12 BCG, 100%); CSI Alpha (5 against 10 BCG, 50%)") +
                             BIRTH_DOSE_TAIL}));

    const epi_data::Model region = epi_data::build(cache_, "REGION", "2026Q1");
    std::vector<findings::BirthDoseRow> districts;
    for (const auto& [district, doses] : region.districts)
        districts.push_back(
            {district, district_value(region, district, "HepB0"), district_value(region, district, "BCG")});
    // Dunor's 5 + 5 + 12 + 3 = 25 HepB 0 doses stay under half of its BCG, though two of its
    // facilities were named above: the rule is applied to the rows given, not to what lies beneath
    // them. One unit also turns the sentence to the singular, "records" and "its".
    EXPECT_EQ(findings::hepb0_recorded_universally(districts),
              finding_lines({std::string("1 unit records HepB 0 at 50% of its BCG or above: Hollin (4 against 4 "
                                         "BCG, 100%)") +
                             BIRTH_DOSE_TAIL}));
}

TEST_F(EpiFindingsCallers, MalariaSeriesOfADistrictsHealthAreas) {
    const epi_data::Model model = epi_data::build(cache_, "Dunor", "2026Q1");
    // Filled in the order of area_names, which the ordered map keeps.
    corvane::base::OrderedMap<findings::Counts> by_unit;
    for (const auto& area : model.area_names()) by_unit.set(area, first_and_fourth(model, area));
    Lang en("en");
    EXPECT_EQ(findings::malaria_series(malaria_totals(model), by_unit, "health area", "aire"), dunor_malaria_lines());
}

TEST_F(EpiFindingsCallers, MalariaSeriesOfTheRegionsMalariaVaccineAreas) {
    // The region's totals, and the health areas of the districts that give
    // the vaccine (Dunor alone).
    const epi_data::Model model = epi_data::build(cache_, "REGION", "2026Q1");
    // A district gives the vaccine when it has at least one first dose; an absent count is read as
    // 0 and leaves it out.
    std::set<std::string> giving;
    for (const auto& [district, doses] : model.districts)
        if (district_value(model, district, "RTSS1").value_or(0) > 0) giving.insert(district);
    ASSERT_EQ(giving, std::set<std::string>{"Dunor"});
    std::set<std::string> areas;
    // An area's district is reached through its facilities: facility_area gives the area,
    // facility_district the district. A facility without a district is passed over before the
    // pointer is read.
    for (const auto& [facility, area] : model.facility_area)
        if (const auto* district = model.facility_district.find(facility); district && giving.contains(*district))
            areas.insert(area);
    corvane::base::OrderedMap<findings::Counts> by_unit;
    // Walks the model's own list and uses the set only as a filter, so by_unit keeps the model's
    // order of areas and not the set's alphabetical one.
    for (const auto& area : model.area_names())
        if (areas.contains(area)) by_unit.set(area, first_and_fourth(model, area));
    Lang en("en");
    // The totals are the region's, yet the sentences are Dunor's, since no other district has
    // first doses.
    EXPECT_EQ(findings::malaria_series(malaria_totals(model), by_unit, "health area", "aire"), dunor_malaria_lines());
}

TEST_F(EpiFindingsCallers, BlankVariablesOfADistrictsFacilityTable) {
    const epi_data::Model model = epi_data::build(cache_, "Dunor", "2026Q1");
    std::vector<findings::BlankRow> rows;
    // Every facility is paired with every antigen of DOSE_ORDER, blank or not. The flag says
    // whether a figure is held, so a recorded 0 counts as filled.
    for (const auto& facility : model.facility_names())
        for (const auto antigen : voc::DOSE_ORDER)
            rows.push_back({facility, voc::label_of(antigen), model.facility(facility, antigen).has_value()});
    Lang en("en");
    // Both lists stop at four names. HepB 0, filled at four facilities by SetUp, is not among the
    // variables left blank most often.
    EXPECT_EQ(findings::blank_variables(rows),
              finding_lines({"The variables left blank most often are OPV 0 (6), OPV 1 (6), OPV 2 (6), OPV 3 (6). "
                             "Each figure is the number of facilities with that column blank in the table above, not "
                             "a count of months. They fall most on CSI Delta (18), CSI Zeta (18), CSI Beta (17), CSI "
                             "Epsilon (17). A column empty for a facility is a different problem from a report that "
                             "never arrived."}));
}
