// The EPI model on the whole-region sample home: the facilities it still
// waits for, namesakes of two districts, and the stock cards as planted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/files.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/reference.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "sample/catalogue.hpp"
#include "sample/epi_resources.hpp"

namespace {

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace d = corvane::legacy::epi_report::epi_data;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
namespace config = corvane::legacy::epi_report::epi_config;
namespace ref = corvane::core::dhis2::reference;
using corvane::sample::FacilityKind;

// The region home's cache, with the sample's own non-vaccinating seed as
// the unit's list.
class EpiModelOnTheRegion : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = config::folders();
        config::redirect_parsed(t::epi::epi_region_home() / "data" / "parsed");
        corvane::base::write_file_atomic(list(), corvane::sample::non_vaccinating_seed_text());
        config::set_non_vaccinating_file(list());
    }
    void TearDown() override { config::set_folders(saved_); }

    fs::path list() const { return tmp_.path() / "non_vaccinating.json"; }
    // Loaded once for the suite (every build on it shares its month index).
    static std::shared_ptr<ingest::Cache> cache() {
        static const std::shared_ptr<ingest::Cache> loaded = std::make_shared<ingest::Cache>(ingest::load_parsed());
        return loaded;
    }
    static std::string district_of(const corvane::sample::OrgUnit& u) {
        return std::string(ref::DISTRICTS[static_cast<std::size_t>(u.district)].name);
    }

    t::TempDir tmp_{"epi-model-region"};
    config::Folders saved_;
};

TEST_F(EpiModelOnTheRegion, AwaitingNamesTheClinicsTheSeedLeavesOutAndNoneItLists) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const d::Model m = d::build(cache(), "REGION", "202501-202606");
    const auto awaiting = m.facilities_awaiting_by_district();
    std::set<std::string> listed;
    for (const auto& name : nlohmann::json::parse(corvane::sample::non_vaccinating_seed_text()))
        listed.insert(config::folded_name(name.get<std::string>()));

    // The private clinics send no immunisation form: those the unit has not
    // confirmed yet are what the model still waits for, district by district.
    std::map<std::string, std::set<std::string>> unlisted;
    for (const auto& u : corvane::sample::tree().units) {
        if (u.level != ref::LEVEL_FACILITY || u.kind != FacilityKind::private_clinic || u.closed) continue;
        if (listed.count(config::folded_name(u.name)) == 0) unlisted[district_of(u)].insert(corvane::base::strip(u.name));
    }
    ASSERT_FALSE(unlisted.empty());
    std::map<std::string, std::set<std::string>> got;
    for (const auto& [district, names] : awaiting) {
        for (const auto& name : names) {
            EXPECT_EQ(listed.count(config::folded_name(name)), 0u) << name << " is on the unit's list";
            got[district].insert(name);
        }
    }
    EXPECT_EQ(got, unlisted);
    // The region's expected facilities read in one pass are each district's.
    for (const auto& [district, names] : config::facility_names_by_district())
        EXPECT_EQ(names, config::facility_names_of(district)) << district;
}

TEST_F(EpiModelOnTheRegion, HollinsAndYarrowsNamesakesStayApart) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto& tree = corvane::sample::tree();
    auto index = [](std::string_view name) {
        for (std::size_t i = 0; i < ref::DISTRICTS.size(); ++i)
            if (ref::DISTRICTS[i].name == name) return i;
        return ref::DISTRICTS.size();
    };
    const auto& hollin = tree.units[static_cast<std::size_t>(tree.facilities_of_district[index("Hollin")][3])];
    const auto& yarrow = tree.units[static_cast<std::size_t>(tree.facilities_of_district[index("Yarrow")][3])];
    ASSERT_EQ(hollin.name, yarrow.name);
    const std::string name = corvane::base::strip(hollin.name);
    // The second health area of each district carries one name.
    auto second_area = [&](std::size_t district) {
        int seen = 0;
        for (const auto& u : tree.units)
            if (u.level == ref::LEVEL_HEALTH_AREA && u.district == static_cast<int>(district) && ++seen == 2) return u.name;
        return std::string();
    };
    const std::string area = second_area(index("Hollin"));
    ASSERT_EQ(area, second_area(index("Yarrow")));

    const d::Model region = d::build(cache(), "REGION", "2026Q1");
    EXPECT_EQ(region.facilities.find(name), nullptr);
    ASSERT_NE(region.facilities.find(name + " (Hollin)"), nullptr);
    ASSERT_NE(region.facilities.find(name + " (Yarrow)"), nullptr);
    EXPECT_EQ(*region.facility_district.find(name + " (Yarrow)"), "Yarrow");
    // Each district's own figures, not one merged total.
    const d::Model h = d::build(cache(), "Hollin", "2026Q1");
    const d::Model y = d::build(cache(), "Yarrow", "2026Q1");
    ASSERT_NE(h.facilities.find(name), nullptr);
    EXPECT_EQ(region.facility(name + " (Hollin)", "Penta1"), h.facility(name, "Penta1"));
    EXPECT_EQ(region.facility(name + " (Yarrow)", "Penta1"), y.facility(name, "Penta1"));
    EXPECT_FALSE(region.facilities_awaiting_by_district().contains("Hollin") &&
                 std::count(region.facilities_awaiting_by_district().at("Hollin").begin(),
                            region.facilities_awaiting_by_district().at("Hollin").end(), name) > 0);
    // The health area of one name in both districts, one key each.
    std::string area_name = area;
    if (area_name.rfind("AS ", 0) == 0) area_name = corvane::base::strip(area_name.substr(3));
    EXPECT_EQ(region.health_areas.find(area_name), nullptr);
    EXPECT_NE(region.health_areas.find(area_name + " (Hollin)"), nullptr);
    EXPECT_NE(region.health_areas.find(area_name + " (Yarrow)"), nullptr);
    EXPECT_EQ(region.area(area_name + " (Yarrow)", "Penta1"), y.area(area_name, "Penta1"));
}

TEST_F(EpiModelOnTheRegion, StockCardsShowTheirLevelsWhereTheyAddUp) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    auto parsed = cache();
    const d::Model m = d::build(parsed, "REGION", "202601");
    // Each facility's card of the month, from the rows themselves.
    struct Card {
        std::map<std::string, double> lines;
    };
    std::map<std::pair<std::string, std::string>, Card> cards;
    for (const auto* row : d::rows_for(*parsed, {"202601"})) {
        if (parsed->district(*row) == ingest::ABSENT) continue;
        const auto vaccine = config::stock_for(parsed->text(parsed->element(*row)));
        const auto movement = config::stock_measure(parsed->text(row->category));
        if (!vaccine || !movement) continue;
        cards[{std::string(m.keys.facility(*parsed, *row)), *vaccine}].lines[*movement] += row->value;
    }
    ASSERT_FALSE(cards.empty());
    // A facility that sent no report and whose card did not move carries a
    // balance from before the month: left out of the stock, and named.
    std::set<std::string> moved;
    for (const auto& [at, card] : cards)
        for (const auto& [name, value] : card.lines)
            if (name != "opening" && name != "closing" && name != "ordered") moved.insert(at.first);
    std::size_t held = 0, broken = 0, left_out = 0;
    for (const auto& [at, card] : cards) {
        const bool silent = m.facilities.find(at.first) == nullptr && !moved.contains(at.first);
        EXPECT_EQ(m.stock_left_out.find(at.first) != nullptr, silent) << at.first;
        if (silent) {
            EXPECT_EQ(m.facility_stock.find(at.first), nullptr) << at.first;
            ++left_out;
            continue;
        }
        const d::Stock* store = m.facility_stock.find(at.first);
        ASSERT_NE(store, nullptr) << at.first;
        const d::StockBucket* bucket = store->find(at.second);
        ASSERT_NE(bucket, nullptr) << at.first << " " << at.second;
        auto line = [&](const char* key) {
            auto found = card.lines.find(key);
            return found == card.lines.end() ? std::optional<double>() : std::optional<double>(found->second);
        };
        if (!line("opening") || !line("closing")) continue;
        const bool adds_up = std::fabs(*line("opening") + line("received").value_or(0) - line("used").value_or(0) -
                                       line("lost").value_or(0) - *line("closing")) < 0.51;
        EXPECT_EQ(bucket->opening.has_value(), adds_up) << at.first << " " << at.second;
        EXPECT_EQ(bucket->closing.has_value(), adds_up) << at.first << " " << at.second;
        if (adds_up) {
            ++held;
        } else {
            ++broken;
            // The flows show all the same.
            EXPECT_EQ(bucket->flow("used"), line("used"));
            EXPECT_EQ(bucket->flow("received"), line("received"));
        }
    }
    // The sample's cards all add up; the facilities that did not send the
    // month's form enter their card's balance on the management form.
    EXPECT_GT(held, 1000u);
    EXPECT_EQ(broken, 0u);
    EXPECT_GT(left_out, 0u);
}

}  // namespace
