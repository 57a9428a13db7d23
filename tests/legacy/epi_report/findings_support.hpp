#pragma once
// A deployment for the findings' tests that read report models: District
// Dunor (AS Alpha, AS Beta, AS Gamma; twenty facilities "CSI D01" to
// "CSI D20") and District Hollin (AS Maro, AS Delta; "CSB H01" to
// "CSB H04"), an element of every antigen the findings read, and a CIS
// extract of surviving infants. Caches are made by the import from small
// exports, models by the model build, denominators by the CIS loader.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "legacy/epi_report/epi_data.hpp"
#include "legacy/epi_report/ingest_support.hpp"

namespace corvane::testing::epi {

// One line of a dataValueSets export: a value of an element at a facility
// in a month, in fixed strategy.
inline std::string dose(const std::string& element, const std::string& month, const std::string& unit, double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return element + "," + month + "," + unit + ",coFixe00001,," + text + ",,,,false,false\n";
}

class FindingsDeployment : public IngestDeployment {
protected:
    static constexpr int DUNOR_FACILITIES = 20;
    static constexpr int HOLLIN_FACILITIES = 4;

    // The DHIS2 id of Dunor's facility n (1 to 20) or Hollin's.
    static std::string dunor(int n) { return id("fDun", n); }
    static std::string hollin(int n) { return id("fHol", n); }

    void write_metadata() override {
        const auto m = res() / "metadata";
        put(m / "all_dataelements.json", R"J([
 {"id": "elPenta1001", "name": "RMA2024_4.2_34. Penta 1 (0-11 mois)"},
 {"id": "elPenta3001", "name": "RMA2024_4.2_36. Penta 3 (0-11 mois)"},
 {"id": "elBCG000001", "name": "RMA2024_4.2_23. BCG (0-11 mois)"},
 {"id": "elHepB00001", "name": "RMA2024_4.2_24. HepB 0 (0-11 mois)"},
 {"id": "elMR1000001", "name": "RMA2024_4.2_43. RR 1 (0-11 mois)"},
 {"id": "elRtss10001", "name": "RMA2024_4.2_31. Vaccin antipaludique 1 (0-11 mois)"},
 {"id": "elRtss20001", "name": "RMA2024_4.2_32. Vaccin antipaludique 2 (0-11 mois)"},
 {"id": "elRtss30001", "name": "RMA2024_4.2_33. Vaccin antipaludique 3 (0-11 mois)"},
 {"id": "elRtss40001", "name": "RMA2026_4.3_59. Vaccin antipaludique 4 (24-35 mois)"}
])J");
        put(m / "meta_bundle.json", R"J({"categoryOptionCombos": [{"id": "coFixe00001", "name": "Fixe"}]})J");
        std::string tree = R"J([
 {"id": "BxcwVS7acCS", "name": "Lowmarch", "level": 2},
 {"id": "dDunor00001", "name": "District Dunor", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "dHollin0001", "name": "District Hollin", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "aAlpha00001", "name": "AS Alpha", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "aBeta000001", "name": "AS Beta", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "aGamma00001", "name": "AS Gamma", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "aMaro000001", "name": "AS Maro", "level": 4, "parent": {"id": "dHollin0001"}},
 {"id": "aDelta00001", "name": "AS Delta", "level": 4, "parent": {"id": "dHollin0001"}})J";
        // D01-D08 in Alpha, D09-D14 in Beta, D15-D20 in Gamma; H01-H02 in
        // Maro, H03-H04 in Delta.
        for (int n = 1; n <= DUNOR_FACILITIES; ++n)
            tree += unit(dunor(n), "CSI D" + two(n), n <= 8 ? "aAlpha00001" : n <= 14 ? "aBeta000001" : "aGamma00001");
        for (int n = 1; n <= HOLLIN_FACILITIES; ++n)
            tree += unit(hollin(n), "CSB H" + two(n), n <= 2 ? "aMaro000001" : "aDelta00001");
        put(m / "orgunit_tree_LM.json", tree + "\n]");
        // Yearly surviving infants: a quarter's share is a quarter of these.
        put(m / "cis_population_2026.json", R"J({
 "District Dunor": {"Population_0-11 mois": 2400, "_health_areas": {
   "AS Alpha": {"Population_0-11 mois": 400}, "AS Beta": {"Population_0-11 mois": 800},
   "AS Gamma": {"Population_0-11 mois": 480}}},
 "District Hollin": {"Population_0-11 mois": 600, "_health_areas": {
   "AS Maro": {"Population_0-11 mois": 200}, "AS Delta": {}}}
})J");
    }

    // A fresh cache of these export lines, made by one import.
    std::shared_ptr<ingest::Cache> cache_of(const std::string& lines) {
        std::filesystem::remove(cache());
        ingest::import_paths({file("LM_findings.csv", export_of(lines))}, false);
        return std::make_shared<ingest::Cache>(ingest::load_parsed());
    }

private:
    static std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
    static std::string id(const char* prefix, int n) {
        const std::string digits = std::to_string(n);
        return prefix + std::string(7 - digits.size(), '0') + digits;
    }
    static std::string unit(const std::string& id, const std::string& name, const char* parent) {
        return ",\n {\"id\": \"" + id + "\", \"name\": \"" + name + "\", \"level\": 5, \"parent\": {\"id\": \"" +
               parent + "\"}}";
    }
};

}  // namespace corvane::testing::epi
