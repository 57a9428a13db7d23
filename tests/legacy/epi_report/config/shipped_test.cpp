// The EPI configuration on the files the program folder ships: the
// resources lie where it looks, the two district lists agree, the seed
// takes its clinics out, and every classifier key finds an element of the
// catalogue.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "base/json_read.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace config = corvane::legacy::epi_report::epi_config;
using corvane::testing::TempDir;

namespace {

// The load-time folders, with the list moved into a scratch folder so the
// seed is what is read.
class EpiShipped : public ::testing::Test {
protected:
    // Saves the folders first, then moves the list to a path where no file exists. ensure_dirs is
    // not called in these tests, so nothing copies the seed there and non_vaccinating() falls back
    // to the shipped one.
    void SetUp() override {
        saved_ = config::folders();
        config::set_non_vaccinating_file(tmp_.path() / "non_vaccinating.json");
    }
    // Puts the list's path back, and HERE too after the test that moves it.
    void TearDown() override { config::set_folders(saved_); }
    TempDir tmp_;
    config::Folders saved_;
};

}  // namespace

TEST_F(EpiShipped, TheResourcesLieInTheProgramFolder) {
    const config::Folders f = config::folders();
    // Each file is checked separately and named on failure, so one run reports all that are
    // missing.
    for (const fs::path& file :
         {f.METADATA / "orgunit_tree_LM.json", f.METADATA / "all_dataelements.json", f.METADATA / "meta_bundle.json",
          f.METADATA / "cis_population_2026.json", f.NON_VACCINATING_SEED, f.ASSETS / "kolvara_logo.png",
          f.HERE / "references" / "microplan_targets_2026.xlsx", f.HERE / "orgunits_2026.json"})
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
}

TEST_F(EpiShipped, OrgunitsWithAndWithoutTheOlderListAgree) {
    const auto listed = config::orgunits();
    EXPECT_EQ(listed.size(), 22u);
    EXPECT_EQ(listed[0].first, "REGION");
    config::Folders f = config::folders();
    // HERE is a field of its own, so moving it hides the older list while METADATA still leads to
    // the shipped tree. The second result is therefore built from the tree.
    f.HERE = tmp_.path();  // no orgunits_2026.json there
    config::set_folders(f);
    EXPECT_EQ(config::orgunits(), listed);
    // The 22 entries less REGION.
    EXPECT_EQ(config::districts().size(), 21u);
}

TEST_F(EpiShipped, TheSeedTakesItsClinicsOut) {
    const auto seed = config::non_vaccinating();
    // Guards the test against an empty seed, with which the subtraction below would hold without
    // proving anything.
    EXPECT_GT(seed.size(), 10u);
    // Dunor's expected facilities: open ones (none is closed there) less
    // those on the list.
    const auto ownership = config::facilities_by_ownership("Dunor");
    std::size_t open = 0, listed = 0;
    for (const auto& [owner, names] : ownership)
        for (const auto& name : names) {
            ++open;
            // The seed's entries are held trimmed and lower-cased, so the name is folded the same
            // way before the look-up. count gives 0 or 1 on a set.
            listed += seed.count(config::folded_name(name));
        }
    EXPECT_EQ(open, 30u);
    // If 4 of the 30 were on the list, facilities_of would have to give 26.
    EXPECT_EQ(config::facilities_of("Dunor"), static_cast<int>(open - listed));
    const auto areas = config::health_areas_of(config::districts().at("Dunor"));
    EXPECT_EQ(areas.size(), 5u);
    int by_area = 0;
    // The area names come without their "AS " prefix, which facilities_of_area accepts. Areas do
    // not subtract the list, so the five add up to the full 30.
    for (const auto& [name, uid] : areas) by_area += config::facilities_of_area(name);
    EXPECT_EQ(by_area, 30);
}

TEST_F(EpiShipped, NetworkAbbreviationsOutsideDunorAreConfessional) {
    std::size_t networks = 0;
    for (const auto& [district, uid] : config::districts()) {
        const auto ownership = config::facilities_by_ownership(district);
        // The group exists even for a district with no such facility, so at() does not fail.
        for (const auto& name : ownership.at("confessional"))
            networks += name.rfind("LMF ", 0) == 0 || name.rfind("KCS ", 0) == 0 ? 1 : 0;
    }
    // Shows that the abbreviations occur in the shipped tree and are sorted as confessional. It
    // does not require them in each district.
    EXPECT_GT(networks, 0u);
}

TEST_F(EpiShipped, EveryClassifierKeyFindsAShippedElement) {
    const auto elements = corvane::base::read_json(config::folders().METADATA / "all_dataelements.json");
    // Keys are stored with their kind in front, so the same key in two tables cannot stand in for
    // the other.
    std::set<std::string> found;
    bool catchup = false, vulnerable = false;
    for (const auto& e : elements) {
        const std::string name = e.at("name").get<std::string>();
        // The classifiers are tried independently, since one element's name may answer to more
        // than one of them.
        if (auto k = config::indicator_for(name)) {
            found.insert("dose " + *k);
            // Two variants share their key with ordinary doses, so finding the key would not prove
            // them present. They are noted by the text of the name.
            catchup = catchup || (*k == "Penta3" && name.find("(12-23 mois)") != std::string::npos);
            vulnerable = vulnerable || name.find("vulnérab") != std::string::npos;
        }
        if (auto k = config::activity_for(name)) found.insert("activity " + *k);
        if (auto k = config::defaulter_for(name)) found.insert("defaulter " + *k);
        if (auto k = config::cold_chain_for(name)) found.insert("cold chain " + *k);
        if (auto k = config::aefi_for(name)) found.insert("aefi " + *k);
        if (auto k = config::stock_for(name)) found.insert("stock " + *k);
    }
    // Works from the tables to the catalogue: a pattern that no shipped element matches fails with
    // its kind and key. The table's type is left open so that one helper serves all five.
    auto expect_all = [&](const char* kind, const auto& table) {
        for (const auto& [key, pattern] : table) EXPECT_TRUE(found.count(std::string(kind) + " " + key)) << kind << " " << key;
    };
    expect_all("dose", config::INDICATOR_PATTERNS());
    expect_all("activity", config::ACTIVITY_PATTERNS());
    expect_all("defaulter", config::DEFAULTER_PATTERNS());
    expect_all("cold chain", config::COLD_CHAIN_PATTERNS());
    expect_all("aefi", config::AEFI_PATTERNS());
    // Stock is keyed by the vaccine's name and not by the number in the table, so it needs its own
    // loop.
    for (const auto& [number, vaccine] : config::STOCK_VACCINES()) EXPECT_TRUE(found.count("stock " + vaccine)) << vaccine;
    EXPECT_TRUE(catchup);
    EXPECT_TRUE(vulnerable);

    // The categories the measures read: "Sensibilisé", "Grave"/"Non grave",
    // and every stock movement.
    const auto bundle = corvane::base::read_json(config::folders().METADATA / "meta_bundle.json");
    std::set<std::string> measures;
    // Each combination's name is offered to the three readers, and whatever they return goes into
    // one set, because the measure names checked below do not overlap.
    for (const auto& c : bundle.at("categoryOptionCombos")) {
        const std::string name = c.at("name").get<std::string>();
        if (auto s = config::activity_state(name)) measures.insert(*s);
        if (auto s = config::aefi_severity(name)) measures.insert(*s);
        if (auto s = config::stock_measure(name)) measures.insert(*s);
    }
    // Two of these are severities, three are activity states and the other seven are stock
    // movements.
    for (const char* m : {"planned", "done", "reached", "mild", "severe", "opening", "received", "used", "closing",
                          "stockout_days", "lost", "ordered"})
        EXPECT_TRUE(measures.count(m)) << m;
}
