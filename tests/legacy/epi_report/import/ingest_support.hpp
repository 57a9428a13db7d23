/*
 * Builds a scratch folder holding a small org-unit tree and the catalogues, and points the EPI
 * config at it while a test runs. SetUp saves the current folders, switches them, writes the
 * metadata and drops what was loaded before, so the next look-up reads the scratch files; TearDown
 * undoes this. Config folders and loaded metadata are shared by the whole process, so both must be
 * reset around a test. The row_json helpers turn parsed rows, which hold handles into a Names
 * table, into plain JSON that tests can compare.
 */
#pragma once
// A small EPI deployment for the import's tests: its own catalogues and
// org-unit tree in a scratch resource folder, the EPI folders pointed into a
// scratch data folder, the loaded metadata forgotten before and after.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "support/support.hpp"

namespace corvane::testing::epi {

namespace ingest = corvane::legacy::epi_report::ingest_epi;
namespace config = corvane::legacy::epi_report::epi_config;

inline constexpr const char* PENTA1 = "elPenta1001";
inline constexpr const char* BCG = "elBCG000001";
inline constexpr const char* CONSULT = "elOther0001";  // read by no part of the EPI report
inline constexpr const char* FIXE = "coFixe00001";
inline constexpr const char* ALPHA = "fAlpha00001";  // CSI Alpha, AS Alpha, District Dunor
inline constexpr const char* BETA = "fBeta000001";   // CSI Beta, AS Alpha, District Dunor
inline constexpr const char* ASH = "fAsh0000001";    // CSI Ash, AS Ash, District Ash Vale

// The parent folder is made first, so callers can write into folders that do not exist yet.
inline void put(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    base::write_file_atomic(file, bytes);
}

inline std::string tree_json() {
    return R"([
 {"id": "BxcwVS7acCS", "name": "Lowmarch", "level": 2},
 {"id": "dDunor00001", "name": "District Dunor", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "dAsh0000001", "name": "District   Ash Vale ", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "aAlpha00001", "name": "AS Alpha", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "aAsh0000001", "name": "AS Ash", "level": 4, "parent": {"id": "dAsh0000001"}},
 {"id": "aTwice00001", "name": "AS AS Twice", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "fAlpha00001", "name": " CSI Alpha ", "level": 5, "parent": {"id": "aAlpha00001"}},
 {"id": "fBeta000001", "name": "CSI Beta", "level": 5, "parent": {"id": "aAlpha00001"}},
 {"id": "fAsh0000001", "name": "CSI Ash", "level": 5, "parent": {"id": "aAsh0000001"}},
 {"id": "fOrphan0001", "name": "CSI Orphan", "level": 5, "parent": {"id": "gone0000001"}},
 {"id": "fUnicode001", "name": "CSI \u00c9toile \ud83c\udf1f", "level": 5, "parent": {"id": "aAsh0000001"}},
 {"id": "fNoParent01", "name": "CSI Alone", "level": 5, "parent": null},
 {"id": "fNoLevel001", "name": "CSI Levelless", "parent": {"id": "aAlpha00001"}},
 {"id": "cyc00000001", "name": "Loop one", "level": 5, "parent": {"id": "cyc00000002"}},
 {"id": "cyc00000002", "name": "Loop two", "level": 5, "parent": {"id": "cyc00000001"}}
])";
}

class IngestDeployment : public ::testing::Test {
protected:
    // The folders are saved before they are replaced, and the metadata is forgotten last, so
    // nothing loaded from other folders answers for the new ones.
    void SetUp() override {
        saved_ = config::folders();
        config::set_folders(config::folders_for(res(), data()));
        write_metadata();
        ingest::detail::forget_metadata();
    }
    void TearDown() override {
        ingest::detail::forget_metadata();
        config::set_folders(saved_);
    }
    // Called from SetUp rather than a constructor, so a derived fixture's override takes effect.
    virtual void write_metadata() {
        const auto m = res() / "metadata";
        // The J delimiter is needed because "mois)" is followed by a quote, which would end a
        // plain R"( literal early.
        put(m / "all_dataelements.json",
            R"J([{"id": "elPenta1001", "name": "RMA2024_4.2_34. Penta 1 (0-11 mois)"},)J"
            R"J( {"id": "elBCG000001", "name": "RMA2024_4.2_23. BCG (0-11 mois)"},)J"
            R"J( {"id": "elOther0001", "name": "RMA2024_1.1_01. Consultations"}])J");
        put(m / "meta_bundle.json",
            R"({"categoryOptionCombos": [{"id": "coFixe00001", "name": "Fixe"}, {"id": "coAvance001", "name": "Avanc\u00e9e"}]})");
        put(m / "orgunit_tree_LM.json", tree_json());
    }

    std::filesystem::path res() const { return tmp_.path() / "program"; }
    std::filesystem::path data() const { return tmp_.path() / "LM-EPI-Reports"; }
    // Read from the config at call time, so this is the scratch folder only between SetUp and
    // TearDown.
    std::filesystem::path parsed() const { return config::folders().PARSED; }
    std::filesystem::path raw() const { return config::folders().RAW; }
    std::filesystem::path cache() const { return parsed() / "epi_values.json"; }
    std::filesystem::path file(const std::string& name, const std::string& bytes) const {
        const auto path = tmp_.path() / "downloads" / base::path_from(name);
        put(path, bytes);
        return path;
    }

    TempDir tmp_{"epi-ingest"};
    config::Folders saved_;
};

// A row as the cache file writes it, for comparisons.
inline nlohmann::ordered_json row_json(const ingest::Names& n, const ingest::ValueRow& r) {
    // An absent name becomes null, which keeps it apart from a name that is the empty string.
    const auto t = [&](ingest::Name name) -> nlohmann::ordered_json {
        if (name == ingest::ABSENT) return nullptr;
        return std::string(n.text(name));
    };
    // Element, unit and period names sit in groups that the row points to, so n must be the table
    // the row was parsed into.
    const ingest::RowElement& e = n.element_group(r.element_group);
    const ingest::RowUnit& u = n.unit_group(r.unit_group);
    const ingest::RowPeriod& p = n.period_group(r.period_group);
    return {{"element_id", t(e.element_id)}, {"element", t(e.element)},   {"category", t(r.category)},
            {"orgunit_id", t(u.orgunit_id)}, {"facility", t(u.facility)}, {"health_area", t(u.health_area)},
            {"district", t(u.district)},     {"period", t(p.period)},     {"month", t(p.month)},
            {"value", r.value}};
}
// A rate row carries its name handles itself, with no groups to go through.
inline nlohmann::ordered_json row_json(const ingest::Names& n, const ingest::RateRow& r) {
    const auto t = [&](ingest::Name name) -> nlohmann::ordered_json {
        if (name == ingest::ABSENT) return nullptr;
        return std::string(n.text(name));
    };
    return {{"dataset", t(r.dataset)},   {"metric", t(r.metric)},           {"period", t(r.period)},
            {"orgunit_id", t(r.orgunit_id)}, {"facility", t(r.facility)}, {"health_area", t(r.health_area)},
            {"district", t(r.district)}, {"value", r.value}};
}

// A dataValueSets export: the DHIS2 header, then the given lines.
inline std::string export_of(const std::string& lines) {
    // Eleven columns: value is the sixth and deleted the eleventh, which is what the runs of
    // commas in test lines count out.
    return "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value,storedby,lastupdated,comment,"
           "followup,deleted\n" +
           lines;
}

}  // namespace corvane::testing::epi
