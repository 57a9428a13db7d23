#pragma once
// What the findings' tests share: the lines a finding function returns, and
// a deployment whose district holds enough facilities for the number that
// reported to change between two years: District Dunor (AS Alpha, AS Beta,
// AS Gamma) and its twenty facilities "CSI D01" to "CSI D20". Caches are
// made by the import from small exports, models by the model build.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "legacy/epi_report/import/ingest_support.hpp"
#include "legacy/epi_report/model/model.hpp"

namespace corvane::testing::epi {

// What a finding function returns for these sentences: each followed by
// its empty line.
inline std::vector<std::string> finding_lines(const std::vector<std::string>& sentences) {
    std::vector<std::string> out;
    for (const auto& sentence : sentences) {
        out.push_back(sentence);
        out.emplace_back();
    }
    return out;
}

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

    // The DHIS2 id of Dunor's facility n (1 to 20).
    static std::string dunor(int n) {
        const std::string digits = std::to_string(n);
        return "fDun" + std::string(7 - digits.size(), '0') + digits;
    }

    void write_metadata() override {
        const auto m = res() / "metadata";
        put(m / "all_dataelements.json", R"J([
 {"id": "elPenta1001", "name": "RMA2024_4.2_34. Penta 1 (0-11 mois)"},
 {"id": "elPenta3001", "name": "RMA2024_4.2_36. Penta 3 (0-11 mois)"}
])J");
        put(m / "meta_bundle.json", R"J({"categoryOptionCombos": [{"id": "coFixe00001", "name": "Fixe"}]})J");
        std::string tree = R"J([
 {"id": "BxcwVS7acCS", "name": "Lowmarch", "level": 2},
 {"id": "dDunor00001", "name": "District Dunor", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "aAlpha00001", "name": "AS Alpha", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "aBeta000001", "name": "AS Beta", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "aGamma00001", "name": "AS Gamma", "level": 4, "parent": {"id": "dDunor00001"}})J";
        // D01-D08 in Alpha, D09-D14 in Beta, D15-D20 in Gamma.
        for (int n = 1; n <= DUNOR_FACILITIES; ++n)
            tree += unit(dunor(n), "CSI D" + two(n), n <= 8 ? "aAlpha00001" : n <= 14 ? "aBeta000001" : "aGamma00001");
        put(m / "orgunit_tree_LM.json", tree + "\n]");
    }

    // A fresh cache of these export lines, made by one import.
    std::shared_ptr<ingest::Cache> cache_of(const std::string& lines) {
        std::filesystem::remove(cache());
        ingest::import_paths({file("LM_findings.csv", export_of(lines))}, false);
        return std::make_shared<ingest::Cache>(ingest::load_parsed());
    }

private:
    static std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
    static std::string unit(const std::string& id, const std::string& name, const char* parent) {
        return ",\n {\"id\": \"" + id + "\", \"name\": \"" + name + "\", \"level\": 5, \"parent\": {\"id\": \"" +
               parent + "\"}}";
    }
};

}  // namespace corvane::testing::epi
