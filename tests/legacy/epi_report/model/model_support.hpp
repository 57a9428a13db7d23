#pragma once
// A small region for the EPI model's tests: three districts, two of which
// (Hollin and Yarrow) each hold a health area "AS Maro" and a facility
// "CSB Maro" of their own, and a catalogue holding one element of every kind
// the model files. Caches are made through the import from small exports.
#include <memory>
#include <string>
#include <vector>

#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/import/ingest_support.hpp"
#include "legacy/epi_report/model/model.hpp"

namespace corvane::testing::epi {

namespace model_ns = corvane::legacy::epi_report::epi_data;

// Elements.
inline constexpr const char* PENTA3 = "elPenta3001";
inline constexpr const char* SESSIONS = "elSessFix01";
inline constexpr const char* LOST = "elLost01101";
inline constexpr const char* STOCK_PENTA = "elStockPen1";
inline constexpr const char* STOCK_BCG = "elStockBCG1";
inline constexpr const char* TEMP_MIN = "elTempMin01";
inline constexpr const char* TEMP_MAX = "elTempMax01";
inline constexpr const char* ALARMS_LOW = "elAlarmLo01";
inline constexpr const char* AEFI_PENTA = "elAefiPen01";
// Combinations.
inline constexpr const char* DEFAULT = "coDefault01";
inline constexpr const char* PLANNED = "coPlanif001";
inline constexpr const char* DONE = "coRealis001";
inline constexpr const char* REACHED = "coSensib001";
inline constexpr const char* OPENING = "coStkOpen01";
inline constexpr const char* RECEIVED = "coStkRecv01";
inline constexpr const char* USED = "coStkUsed01";
inline constexpr const char* LOST_STOCK = "coStkLost01";
inline constexpr const char* CLOSING = "coStkClos01";
inline constexpr const char* OTHER = "coOther0001";
inline constexpr const char* SEVERE = "coGrave0001";
inline constexpr const char* MILD = "coNonGrav01";
// Facilities (ALPHA and BETA of ingest_support: Dunor, AS Alpha).
inline constexpr const char* GAMMA = "fGamma00001";    // Clinique Gamma, Dunor (on the unit's list)
inline constexpr const char* MARO_H = "fMaroH00001";   // CSB Maro, AS Maro, Hollin
inline constexpr const char* MARO_Y = "fMaroY00001";   // CSB Maro, AS Maro, Yarrow
inline constexpr const char* HOLLIN = "fHollin0002";   // CSB Hollin, AS Beta, Hollin
inline constexpr const char* YARROW = "fYarrow0002";   // CSB Yarrow, AS Maro, Yarrow

// One line of a dataValueSets export.
inline std::string line(const std::string& element, const std::string& period, const std::string& orgunit,
                        const std::string& combo, const std::string& value) {
    return element + "," + period + "," + orgunit + "," + combo + ",," + value + ",,,,,false\n";
}

class EpiModelDeployment : public IngestDeployment {
protected:
    void write_metadata() override {
        const auto m = res() / "metadata";
        put(m / "all_dataelements.json", R"J([
 {"id": "elPenta1001", "name": "RMA2024_4.2_34. Penta 1 (0-11 mois)"},
 {"id": "elPenta3001", "name": "RMA2024_4.2_36. Penta 3 (0-11 mois)"},
 {"id": "elBCG000001", "name": "RMA2024_4.2_23. BCG (0-11 mois)"},
 {"id": "elSessFix01", "name": "RMA2024_4.1_1. Nombre de séances de vaccination en stratégie fixe"},
 {"id": "elLost01101", "name": "RMA2024_4.1_5. Perdus de vue 0-11 mois"},
 {"id": "elStockPen1", "name": "RMA2024_7.3_4. Penta"},
 {"id": "elStockBCG1", "name": "RMA2024_7.3_1. BCG"},
 {"id": "elTempMin01", "name": "RMA2024_4.7_73. Température minimale"},
 {"id": "elTempMax01", "name": "RMA2024_4.7_74. Température maximale"},
 {"id": "elAlarmLo01", "name": "RMA2024_4.7_75. Nombre d'alarmes basses"},
 {"id": "elAefiPen01", "name": "RMA2024_4.8_2. MAPI Penta"}
])J");
        put(m / "meta_bundle.json", R"J({"categoryOptionCombos": [
 {"id": "coFixe00001", "name": "Fixe"}, {"id": "coDefault01", "name": "default"},
 {"id": "coPlanif001", "name": "Planifiées"}, {"id": "coRealis001", "name": "Réalisées"},
 {"id": "coSensib001", "name": "Personnes sensibilisées"},
 {"id": "coStkOpen01", "name": "Stock au début du mois"}, {"id": "coStkRecv01", "name": "Quantité reçue"},
 {"id": "coStkUsed01", "name": "Quantité consommée"}, {"id": "coStkLost01", "name": "Stock perdu"},
 {"id": "coStkClos01", "name": "Stock à la fin du mois"}, {"id": "coOther0001", "name": "Autre"},
 {"id": "coGrave0001", "name": "Grave"}, {"id": "coNonGrav01", "name": "Non grave"}
]})J");
        put(m / "orgunit_tree_LM.json", R"J([
 {"id": "BxcwVS7acCS", "name": "Lowmarch", "level": 2},
 {"id": "dDunor00001", "name": "District Dunor", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "dHollin0001", "name": "District Hollin", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "dYarrow0001", "name": "District Yarrow", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "aAlpha00001", "name": "AS Alpha", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "aMaroH00001", "name": "AS Maro", "level": 4, "parent": {"id": "dHollin0001"}},
 {"id": "aBeta000001", "name": "AS Beta", "level": 4, "parent": {"id": "dHollin0001"}},
 {"id": "aMaroY00001", "name": "AS Maro", "level": 4, "parent": {"id": "dYarrow0001"}},
 {"id": "fAlpha00001", "name": "CSI Alpha", "level": 5, "parent": {"id": "aAlpha00001"}},
 {"id": "fBeta000001", "name": "CSI Beta", "level": 5, "parent": {"id": "aAlpha00001"}},
 {"id": "fGamma00001", "name": "Clinique Gamma", "level": 5, "parent": {"id": "aAlpha00001"}},
 {"id": "fOld0000001", "name": "CSI Old (Closed)", "level": 5, "parent": {"id": "aAlpha00001"}},
 {"id": "fMaroH00001", "name": "CSB Maro", "level": 5, "parent": {"id": "aMaroH00001"}},
 {"id": "fHollin0002", "name": "CSB Hollin", "level": 5, "parent": {"id": "aBeta000001"}},
 {"id": "fMaroY00001", "name": "CSB Maro", "level": 5, "parent": {"id": "aMaroY00001"}},
 {"id": "fYarrow0002", "name": "CSB Yarrow", "level": 5, "parent": {"id": "aMaroY00001"}})J" +
                                                       extra_units() + "\n]");
        put(data() / "data" / "non_vaccinating.json", R"(["  CLINIQUE GAMMA "])");
    }

    // More units of the tree, each line beginning with a comma.
    virtual std::string extra_units() const { return ""; }

    // The cache an import of these export lines leaves.
    std::shared_ptr<ingest::Cache> cache_of(const std::string& lines) {
        std::filesystem::remove(cache());  // a cache of these lines alone
        ingest::import_paths({file("LM_rows.csv", export_of(lines))}, false);
        return std::make_shared<ingest::Cache>(ingest::load_parsed());
    }

    // A model of the cache's rows of these months and scope, keyed, with
    // nothing filled yet.
    static model_ns::Model model_of(const std::shared_ptr<ingest::Cache>& cache, const std::string& scope,
                                    const std::vector<std::string>& months) {
        model_ns::Model model(scope, months.size() == 1 ? months.front() : months.front() + "-" + months.back(), months);
        model.keys = model_ns::UnitKeys(*cache, in_scope(*cache, scope, months));
        model.cache = cache;
        return model;
    }
    static std::vector<const ingest::ValueRow*> in_scope(ingest::Cache& cache, const std::string& scope,
                                                        const std::vector<std::string>& months) {
        std::vector<const ingest::ValueRow*> out;
        for (const ingest::ValueRow* row : model_ns::rows_for(cache, {months.begin(), months.end()}))
            if (model_ns::_relevant(cache, *row, scope)) out.push_back(row);
        return out;
    }
    // Every row of the model's months and scope that is no antigen dose
    // through the non-dose collector, then the stocks settled.
    static void collect(model_ns::Model& model, const std::shared_ptr<ingest::Cache>& cache) {
        for (const ingest::ValueRow* row : in_scope(*cache, model.scope, model.months))
            if (!config::indicator_for(cache->text(cache->element(*row))))
                model_ns::_collect_other(model, *row, cache->text(cache->element(*row)), cache->text(row->category));
        model_ns::_finish_stocks(model);
    }
    // The facility dose maps and reporting sets a model gets from its dose
    // rows (what the lists read).
    static void add_doses(model_ns::Model& model, const std::shared_ptr<ingest::Cache>& cache) {
        for (const ingest::ValueRow* row : in_scope(*cache, model.scope, model.months)) {
            const auto antigen = config::indicator_for(cache->text(cache->element(*row)));
            if (!antigen) continue;
            const std::string key(model.keys.facility(*cache, *row));
            model_ns::_add(model_ns::entry(model.facilities, key), *antigen, row->value);
            model.facility_district.set(key, std::string(cache->text(cache->district(*row))));
            model_ns::entry(model.reporting_facilities, cache->text(cache->month(*row))).insert(model.intern(key));
        }
    }
};

}  // namespace corvane::testing::epi
