// The shipped programme definition files against the shipped element
// catalogue: every indicator must find at least one element, or the import
// filter keeps nothing for it and its reports stay empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/files.hpp"
#include "core/indicators/compute.hpp"
#include "core/indicators/registry.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace registry = corvane::core::indicators::registry;
namespace compute = corvane::core::indicators::compute;

namespace {

struct CatalogueEntry {
    std::string id, name;
};

std::vector<CatalogueEntry> shipped_catalogue() {
    // The resource tree the programs read (bin/corvane/metadata links to the
    // repository's metadata folder), else the source tree's.
    fs::path file = corvane::testing::bin_dir() / "corvane" / "metadata" / "all_dataelements.json";
    if (!fs::exists(file)) file = corvane::testing::source_dir() / "metadata" / "all_dataelements.json";
    if (!fs::exists(file)) return {};
    std::vector<CatalogueEntry> out;
    for (const auto& e : nlohmann::json::parse(corvane::base::read_file(file))) {
        out.push_back({e.at("id").get<std::string>(), e.at("name").get<std::string>()});
    }
    return out;
}

const registry::Programmes& shipped() {
    registry::reset();
    return registry::load_all();
}

}  // namespace

TEST(ShippedDefinitions, ProgrammesAndLabels) {
    const auto& all = shipped();
    for (const char* name : {"malaria", "rh", "epi"}) {
        const registry::Programme* p = all.find(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_FALSE(p->indicators.empty()) << name;
        EXPECT_NE(p->label_en, p->label_fr) << name;
        for (const auto& [key, ind] : p->indicators) {
            EXPECT_NE(ind.label_en, key) << name << "." << key << " has no English label";
            EXPECT_NE(ind.label_fr, key) << name << "." << key << " has no French label";
            if (ind.denominator && ind.unit != "population") {
                EXPECT_NE(p->get(*ind.denominator), nullptr)
                    << name << "." << key << " is measured against '" << *ind.denominator
                    << "', which the programme does not define";
            }
        }
    }
    EXPECT_EQ(registry::fingerprint().size(), 16u);
}

TEST(ShippedDefinitions, EveryIndicatorFindsAnElementOfTheCatalogue) {
    const auto catalogue = shipped_catalogue();
    ASSERT_FALSE(catalogue.empty()) << "metadata/all_dataelements.json is missing or empty";
    for (const auto& [name, prog] : shipped()) {
        for (const auto& [key, ind] : prog.indicators) {
            bool found = false;
            for (const auto& e : catalogue) found = found || ind.matches(e.name);
            EXPECT_TRUE(found) << name << "." << key << " (" << ind.match_text() << ") finds no catalogue element";
        }
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& e : catalogue) pairs.emplace_back(e.id, e.name);
    const auto keep = registry::readable_ids(pairs);
    EXPECT_FALSE(keep.empty());
    EXPECT_LE(keep.size(), pairs.size());
}

// Realistic names of the ministry's forms, old and new prefixes alike.
TEST(ShippedDefinitions, ClassificationOfFormNames) {
    shipped();
    struct Case {
        const char* name;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"RMA2026_2.1_1.Nombre total de consultations", {"malaria.consultations", "malaria.register_line"}},
        {"RMA2024_2.1_1.Nombre total de consultations   ", {"malaria.consultations", "malaria.register_line"}},
        {"RMA2026_2.1_1.Nombre total de consultations externes", {}},
        {"RMA2026_8.1_1.Nombre de femmes enceintes vues en CPN1", {"malaria.anc1", "rh.anc1"}},
        {"RMA2024_3.1.1_1.1.Nombre de femmes enceintes enregistrées en CPN1 (1er contact)",
         {"malaria.anc1", "malaria.register_line", "rh.anc1"}},
        {"RMA2026_8.1_2.Nombre de femmes enceintes vues en CPN1 au premier trimestre", {"rh.anc1_first_trimester"}},
        {"Ptme_Nombre de femmes enceintes enregistrées en CPN1", {}},
        {"Nombre de femmes enceintes vues en CPN1 en stratégie avancée", {}},
        {"RMA2026_8.4.1_4.Nombre de femmes ayant débuté une méthode de planning familial en post-partum",
         {"rh.fp_postpartum"}},
        {"RMA2024_4.2_34.Nombre d'enfants vaccinés (Penta 1)", {"epi.penta1"}},
        {"RMA2024_4.2_34.Nombre d'enfants vaccinés (DTC-HepB-Hib 1)", {"epi.penta1"}},
        {"RMA2024_4.2_36.Nombre d'enfants vaccinés (Penta 3)", {"epi.penta3"}},
        {"RMA2024_7.3_4.DTC-HepB-Hib", {"epi.penta_doses_received", "epi.penta_doses_used", "epi.penta_stock_end", "epi.penta_stockout_days"}},
        {"RMA2024_7.3_1.B.C.G", {"epi.bcg_doses_received", "epi.bcg_doses_used", "epi.bcg_stock_end", "epi.bcg_stockout_days"}},
        {"RMA2024_4.8_1.Nombre de MAPI notifiées après BCG", {"epi.aefi_bcg"}},
        {"RMA2024_4.2_43.NOMBRE D'ENFANTS VACCINÉS (RR1)", {"epi.mr1"}},
        {"MAPE_Paludisme_Cas confirmés", {"malaria.mape_confirmed"}},
        {"MAPE_Décès_Paludisme", {"malaria.mape_deaths"}},
        {"RMA2026_5.1_10.Deces_Paludisme", {"malaria.deaths"}},
        {"Population_Femmes enceintes", {"epi.expected_pregnancies", "rh.pop_pregnant"}},
        {"RMA2026_8.2_2.Nombre de naissances vivantes enregistrees dans la formation", {"rh.live_births"}},
        {"Population_LiveBirths (Naissance vivante)", {"epi.live_births_expected"}},
    };
    for (const auto& c : cases) EXPECT_EQ(registry::classify(c.name), c.expected) << c.name;
}

// A stock line carries its movements as combinations; each stock indicator
// reads the element once, filtered to its own movement.
TEST(ShippedDefinitions, StockMovementsByCategory) {
    shipped();
    const std::string penta = "RMA2024_7.3_4.DTC-HepB-Hib";
    compute::Rows rows;
    const std::pair<const char*, double> movements[] = {{"Stock au début du mois", 40},
                                                        {"Quantité reçue", 100},
                                                        {"Quantité consommée", 90},
                                                        {"Stock à la fin du mois", 50},
                                                        {"Nombre de jours de rupture", 0}};
    for (const auto& [combo, value] : movements) {
        rows.add({"ePenta", penta, combo, "CSI Abel", "Nord", "Dunor", "202601", value});
    }
    static corvane::core::store::Connection none;
    const std::vector<std::string> months = {"202601"};
    struct Case {
        const char* key;
        std::optional<double> total;
    };
    const Case cases[] = {{"penta_doses_received", 100.0},
                          {"penta_doses_used", 90.0},
                          {"penta_stock_end", 50.0},
                          {"penta_stockout_days", 0.0}};
    for (const auto& c : cases) {
        const auto s = compute::build(none, registry::resolve(std::string("epi.") + c.key), months, std::nullopt, &rows);
        EXPECT_EQ(s.total(), c.total) << c.key;
    }
}

// A reading at one moment is not added over the months: temperatures take
// the highest or lowest month, equipment and month-end stocks the last
// month held; every other indicator is a count and adds up.
TEST(ShippedDefinitions, PointInTimeIndicatorsAreNotAddedOverTheMonths) {
    using PV = registry::PeriodValue;
    const std::map<std::string, PV> declared{
        {"epi.temperature_max", PV::max},     {"epi.temperature_min", PV::min},
        {"epi.cold_chain_functional", PV::last}, {"epi.bcg_stock_end", PV::last},
        {"epi.opv_stock_end", PV::last},      {"epi.penta_stock_end", PV::last},
        {"epi.pcv_stock_end", PV::last},      {"epi.rota_stock_end", PV::last},
        {"epi.mr_stock_end", PV::last},       {"epi.yf_stock_end", PV::last},
    };
    for (const auto& [programme, p] : shipped())
        for (const auto& [key, ind] : p.indicators) {
            const auto it = declared.find(programme + "." + key);
            EXPECT_EQ(ind.period_value, it == declared.end() ? PV::sum : it->second) << programme << "." << key;
        }

    // One facility over a quarter, both forms filled in January with two
    // different readings and only the activity report in February: the
    // management form's January reading and the report's February one.
    const std::string management = "PEV_GAS_DS.Température maximale";
    const std::string report = "RMA2024_4.7_74.Température maximale relevée";
    const compute::Rows rows = {
        {"eGas", management, "default", "CSI Abel", "Nord", "Dunor", "202601", 8},
        {"eRma", report, "default", "CSI Abel", "Nord", "Dunor", "202601", 30},
        {"eRma", report, "default", "CSI Abel", "Nord", "Dunor", "202602", 9},
        {"eGas", management, "default", "CSI Bois", "Nord", "Dunor", "202601", 5},
    };
    static corvane::core::store::Connection none;
    const std::vector<std::string> months = {"202601", "202602", "202603"};
    const auto s = compute::build(none, registry::resolve("epi.temperature_max"), months, std::nullopt, &rows);
    EXPECT_EQ(s.facility_month("CSI Abel", "202601"), 8.0);
    EXPECT_EQ(s.facility("CSI Abel"), 9.0);
    EXPECT_EQ(s.facility("CSI Bois"), 5.0);
    EXPECT_EQ(s.total(), 9.0);  // the highest facility's, not 9 + 5
    EXPECT_EQ(s.element_id, "line:epi.temperature_max");
}

// Over the facilities, a temperature is the highest (lowest) facility's
// reading, never a sum of them; equipment, stocks and counts add up, each
// facility's value taken by its rule over the months first. In every health
// area, district and the scope.
TEST(ShippedDefinitions, ReadingsAreNotAddedOverTheFacilities) {
    shipped();
    // F1 and F2 in Nord, F3 in Sud, all of Dunor; F4 in Est, Brindle. The
    // readings, in this order: F1 January and February, F2 January, F3
    // February, F4 January and February.
    struct At {
        const char *facility, *area, *district, *month;
    };
    const At at[] = {{"F1", "Nord", "Dunor", "202601"}, {"F1", "Nord", "Dunor", "202602"},
                     {"F2", "Nord", "Dunor", "202601"}, {"F3", "Sud", "Dunor", "202602"},
                     {"F4", "Est", "Brindle", "202601"}, {"F4", "Est", "Brindle", "202602"}};
    struct Case {
        const char* indicator;
        const char* element;
        const char* category;
        double readings[6];
        double nord, sud, dunor, brindle, total;
    };
    const Case cases[] = {
        // F1 15, F2 9, F3 -2, F4 6: the highest anywhere, a reading below
        // zero not taken for the highest.
        {"epi.temperature_max", "PEV_GAS_DS.Température maximale", "default", {7, 15, 9, -2, 6, 5}, 15, -2, 15, 6, 15},
        // F1 7, F2 9, F3 -2, F4 5.
        {"epi.temperature_min", "PEV_GAS_DS.Température minimale", "default", {7, 15, 9, -2, 6, 5}, 7, -2, -2, 5, -2},
        // Each facility's last month held, added: F1 1, F2 3, F3 1, F4 2.
        {"epi.cold_chain_functional", "PEV_GAS_DS.Nombre de réfrigérateurs fonctionnels", "default",
         {2, 1, 3, 1, 2, 2}, 4, 1, 5, 2, 7},
        // F1 20, F2 60, F3 0, F4 10.
        {"epi.bcg_stock_end", "PEV_GAS_DS.B.C.G", "Stock à la fin du mois", {40, 20, 60, 0, 30, 10}, 80, 0, 80, 10, 90},
        // A count adds up over the months and the facilities: F1 1, F2 2,
        // F3 3, F4 1.
        {"epi.alarms_low", "PEV_GAS_DS.Nombre d'alarmes Basses", "default", {1, 0, 2, 3, 0, 1}, 3, 3, 6, 1, 7},
    };
    const std::vector<std::string> months = {"202601", "202602", "202603"};
    static corvane::core::store::Connection none;
    for (const auto& c : cases) {
        compute::Rows rows;
        for (std::size_t i = 0; i < std::size(at); ++i)
            rows.add({"e1", c.element, c.category, at[i].facility, at[i].area, at[i].district, at[i].month, c.readings[i]});
        const auto s = compute::build(none, registry::resolve(c.indicator), months, std::nullopt, &rows);
        ASSERT_EQ(s.by_facility.size(), 4u) << c.indicator;
        EXPECT_EQ(s.area("Nord"), c.nord) << c.indicator;
        EXPECT_EQ(s.area("Sud"), c.sud) << c.indicator;
        EXPECT_EQ(s.district("Dunor"), c.dunor) << c.indicator;
        EXPECT_EQ(s.district("Brindle"), c.brindle) << c.indicator;
        EXPECT_EQ(s.total(), c.total) << c.indicator;
    }
}

// The routine antigens count what the immunisation report counts: no dose
// for vulnerable or nomadic populations, none of an element named for a
// catch-up age band (but for the second-year antigens), the band the
// category states first, HPV under "default" in the fixed strategy, Td by
// strategy whatever the band.
TEST(ShippedDefinitions, RoutineDosesAsTheImmunisationReportCountsThem) {
    shipped();
    const std::string penta1 = "RMA2024_4.2_34.Nombre d'enfants vaccinés (Penta 1)";
    const std::string mr2 = "RMA2024_4.3_51.Nombre d'enfants vaccinés (RR2)";
    const std::string rtss4 = "RMA2026_4.3_59.Nombre d'enfants vaccinés (RTS,S 4)";
    const std::string rtss3 = "RMA2024_4.2_33.Nombre d'enfants vaccinés (RTS,S 3)";
    const std::string hpv = "RMA2026_4.4_60.Filles de 9 ans vaccinées contre le VPH en stratégie fixe";
    const std::string td2 = "RMA2026_4.5_65.Femmes enceintes vaccinées (Td2)";
    struct Case {
        const char* key;
        std::string element;
        std::optional<std::string> category;
        bool counts;
    };
    const Case cases[] = {
        {"penta1", penta1, "Stratégie fixe, 0-11 mois", true},
        {"penta1", penta1, "Stratégie avancée, 0-11 mois", true},
        {"penta1", penta1, "Stratégie fixe, 12-23 mois", false},
        {"penta1", penta1, "Populations nomades, 0-11 mois", false},
        {"penta1", penta1, "Populations NOMADES, 0-11 mois", false},
        {"penta1", penta1, "Populations vulnérables, 0-11 mois", false},
        {"penta1", penta1 + " Vulnérables", "Stratégie fixe, 0-11 mois", false},
        {"penta1", penta1 + " (12-59 mois)", "Stratégie fixe, 0-11 mois", false},
        {"penta1", penta1, "Stratégie fixe, 0 à 11 mois", true},
        {"penta1", penta1, "Stratégie fixe, 0\u201311 MOIS", true},
        {"penta1", penta1, "0 to 11 mois", true},
        {"penta1", penta1, "10-11 mois", false},
        {"penta1", penta1, "0-12 mois", false},
        {"penta1", penta1, "1-11 mois", false},
        {"penta1", penta1, "12-23 mois puis 0-11 mois", false},
        {"penta1", penta1, "0-11 months", false},
        {"penta1", penta1, "default", false},
        {"penta1", penta1, std::nullopt, false},
        {"penta3", "RMA2024_4.2_36.Nombre d'enfants vaccinés (Penta 3) (12-59 mois)", "Stratégie fixe, 0-11 mois", false},
        {"mr2", mr2, "Stratégie fixe, 12-23 mois", true},
        {"mr2", mr2, "Stratégie fixe, 24-35 mois", false},
        {"mr2", mr2 + " (12-23 mois)", "Stratégie avancée, 12-23 mois", true},
        {"mr2", mr2, "Nomades, 12-23 mois", false},
        {"malaria_vaccine4", rtss4, "Stratégie fixe, 24-35 mois", true},
        {"malaria_vaccine4", rtss4 + " (24-35 mois)", "Stratégie fixe, 24-35 mois", true},
        {"malaria_vaccine4", rtss4, "Stratégie fixe, 12-23 mois", false},
        {"malaria_vaccine3", rtss3 + " (24-35 mois)", "Stratégie fixe, 0-11 mois", false},
        {"malaria_vaccine3", rtss3, "Stratégie fixe, 0-11 mois", true},
        {"hpv_girls", hpv, "default", true},
        {"hpv_girls", hpv, "DEFAULT", true},
        {"hpv_girls", hpv, "default ", false},
        {"hpv_girls", hpv, "Fixe", false},
        {"hpv_girls", "RMA2026_4.4_60.Filles de 9 ans vaccinées contre le VPH en stratégie avancée", "default", false},
        {"td2", td2, "Avancée", true},
        {"td2", td2, "Mobile", true},
        {"td2", td2, "Fixe, 12-23 mois", true},
        {"td2", td2, "default", false},
        {"td2", td2, "Nomade", false},
    };
    for (const auto& c : cases) {
        const auto& ind = registry::resolve(std::string("epi.") + c.key);
        const bool counts = ind.matches(c.element) && ind.accepts_category(c.category);
        EXPECT_EQ(counts, c.counts) << c.key << " | " << c.element << " | " << c.category.value_or("(none)");
    }
    // Penta 1 of Dunor's January 2026 as the sample store holds it: routine
    // doses of the fixed and outreach strategies under a year old.
    compute::Rows rows;
    const std::pair<const char*, double> combos[] = {{"Stratégie fixe, 0-11 mois", 150},
                                                     {"Stratégie avancée, 0-11 mois", 80},
                                                     {"Stratégie fixe, 12-23 mois", 11},
                                                     {"Stratégie avancée, 12-23 mois", 7},
                                                     {"Populations nomades, 0-11 mois", 2}};
    for (const auto& [combo, value] : combos) rows.add({"ePenta1", penta1, combo, "CSI Abel", "Nord", "Dunor", "202601", value});
    static corvane::core::store::Connection none;
    const std::vector<std::string> months = {"202601"};
    const auto s = compute::build(none, registry::resolve("epi.penta1"), months, std::nullopt, &rows);
    EXPECT_EQ(s.total(), 230.0);
}
