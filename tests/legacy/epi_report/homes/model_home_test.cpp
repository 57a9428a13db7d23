// The EPI model on the shared sample homes: the known figure, on the Dunor
// home, on Dunor caches of two other seeds and in the region's model, the
// stock cards, and the sample's immunisation lines as the model reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/smoke.hpp"
#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "sample/exports.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
namespace config = corvane::legacy::epi_report::epi_config;
namespace epi_data = corvane::legacy::epi_report::epi_data;
using corvane::base::path_text;

namespace {

// The parsed cache of an EPI tool home, loaded once per home for the process.
std::shared_ptr<ingest::Cache> cache_of(const fs::path& epi_home) { return t::epi::home_cache(epi_home); }

// Every facility's stock card of the model against the cache's own rows of
// its months: opening and closing shown exactly when the card adds up, and
// flows shown either way. Returns (cards that add up, cards that do not).
std::pair<int, int> check_cards(const epi_data::Model& m, ingest::Cache& cache) {
    struct Card {
        std::map<std::string, double> flows;
        std::map<std::string, std::pair<std::optional<double>, std::optional<double>>> levels;  // month
    };
    std::map<std::pair<std::string, std::string>, Card> cards;
    const std::set<std::string> months(m.months.begin(), m.months.end());
    epi_data::ScopeTest relevant(m.scope);
    for (const ingest::ValueRow* row : epi_data::rows_for(cache, months)) {
        if (!relevant(cache, *row)) continue;
        const auto vaccine = config::stock_for(cache.text(cache.element(*row)));
        const auto movement = config::stock_measure(cache.text(row->category));
        const std::string facility(m.keys.facility(cache, *row));
        if (!vaccine || !movement || movement->empty() || facility.empty()) continue;
        Card& card = cards[{facility, *vaccine}];
        auto& slot = card.levels[std::string(cache.text(cache.month(*row)))];
        if (*movement == "opening") slot.first = slot.first.value_or(0) + row->value;
        else if (*movement == "closing") slot.second = slot.second.value_or(0) + row->value;
        else card.flows[*movement] += row->value;
    }
    // The facilities whose card moved in the period (any vaccine's quantity
    // received, used or lost, or days out of stock).
    std::set<std::string> moved;
    for (const auto& [key, card] : cards)
        for (const auto& [name, value] : card.flows)
            if (name != "ordered") moved.insert(key.first);
    int hold = 0, broken = 0;
    for (const auto& [key, card] : cards) {
        SCOPED_TRACE(key.first + " " + key.second);
        const epi_data::Stock* stock = m.facility_stock.find(key.first);
        const epi_data::StockBucket* bucket = stock ? stock->find(key.second) : nullptr;
        // A facility that sent no report and whose card did not move carries
        // a balance from before the period: left out, and named.
        const bool silent = m.facilities.find(key.first) == nullptr && !moved.contains(key.first);
        EXPECT_EQ(m.stock_left_out.find(key.first) != nullptr, silent);
        if (silent) {
            EXPECT_EQ(bucket, nullptr);
            continue;
        }
        if (bucket == nullptr) {
            ADD_FAILURE() << "no card";
            continue;
        }
        const auto flow = [&](const char* name) {
            auto found = card.flows.find(name);
            return found == card.flows.end() ? 0.0 : found->second;
        };
        bool adds_up = false;
        if (!card.levels.empty()) {
            const auto opening = card.levels.begin()->second.first;
            const auto closing = card.levels.rbegin()->second.second;
            adds_up = opening && closing &&
                      std::fabs(*opening + flow("received") - flow("used") - flow("lost") - *closing) < 0.51;
        }
        EXPECT_EQ(bucket->opening.has_value(), adds_up);
        EXPECT_EQ(bucket->closing.has_value(), adds_up);
        for (const auto& [name, value] : card.flows) EXPECT_EQ(bucket->flow(name), value) << name;
        if (adds_up) ++hold;
        else if (!card.flows.empty()) ++broken;
    }
    return {hold, broken};
}

}  // namespace

TEST(EpiModelHomes, DunorKnownFigure) {
    const auto cache = cache_of(t::epi::epi_dunor_home());
    const auto m = epi_data::build(cache, "Dunor", "202601");
    EXPECT_EQ(m.total("Penta1"), corvane::sample::KNOWN_PENTA1);
    EXPECT_EQ(m.months_present, std::vector<std::string>{"202601"});
    EXPECT_FALSE(m.reporting_counts.empty());
}

TEST(EpiModelHomes, PackagedCheckPassesOnTheDunorHome) {
    const config::Folders saved = config::folders();
    t::ScopedEnv epi_home("CORVANE_EPI_HOME", path_text(t::epi::epi_dunor_home()));
    EXPECT_EQ(corvane::app::smoke::known_figure(), "Dunor Penta 1 January 2026 = 230");
    config::set_folders(saved);
}

TEST(EpiModelHomes, KnownFigureOfOtherSeeds) {
    for (std::uint64_t seed : {7u, 2026u}) {
        SCOPED_TRACE(seed);
        t::TempDir dir("epi-model-seed");
        corvane::sample::Options o;
        o.scope = "Dunor";
        o.first_month = 202601;
        o.last_month = 202601;
        o.seed = seed;
        o.weekly = false;
        o.gas = false;
        o.population = false;
        o.manifest = false;
        o.campaigns = false;
        o.tb = false;
        const auto written = corvane::sample::write_exports(o, dir.path() / "downloads");
        std::vector<fs::path> files;
        for (const auto& name : written.files)
            if (name.starts_with("LM_")) files.push_back(dir.path() / "downloads" / name);
        ASSERT_FALSE(files.empty());
        const config::Folders saved = config::folders();
        config::redirect_parsed(dir.path() / "parsed");
        ingest::import_paths(files, false);
        const auto cache = std::make_shared<ingest::Cache>(ingest::load_parsed());
        config::set_folders(saved);
        const auto m = epi_data::build(cache, "Dunor", "202601");
        EXPECT_EQ(m.total("Penta1"), corvane::sample::KNOWN_PENTA1);
        EXPECT_EQ(m.districts.at("Dunor").at("Penta1"), corvane::sample::KNOWN_PENTA1);
    }
}

TEST(EpiModelHomes, DunorStockCardsRunOnAndAddUp) {
    const auto cache = cache_of(t::epi::epi_dunor_home());
    int hold = 0, broken = 0;
    for (const char* period : {"202601", "202602", "2026Q1"}) {
        SCOPED_TRACE(period);
        const auto m = epi_data::build(cache, "Dunor", period);
        const auto [h, b] = check_cards(m, *cache);
        hold += h;
        broken += b;
    }
    EXPECT_EQ(broken, 0);
    EXPECT_GT(hold, 100);
    // A month's closing is the next month's opening, on the cards that add
    // up in both months.
    const auto january = epi_data::build(cache, "Dunor", "202601");
    const auto february = epi_data::build(cache, "Dunor", "202602");
    int same = 0, differ = 0;
    for (const auto& [facility, stock] : january.facility_stock) {
        const epi_data::Stock* next = february.facility_stock.find(facility);
        if (next == nullptr) continue;
        for (const auto& [vaccine, bucket] : stock) {
            const epi_data::StockBucket* later = next->find(vaccine);
            if (later == nullptr || !bucket.closing || !later->opening) continue;
            (*bucket.closing == *later->opening ? same : differ) += 1;
        }
    }
    EXPECT_GT(same, 50);
    EXPECT_EQ(differ, 0);
}

TEST(EpiModelHomes, DunorImmunisationLinesOfEveryStore) {
    const auto cache = cache_of(t::epi::epi_dunor_home());
    const auto m = epi_data::build(cache, "Dunor", "2026Q1");
    // Activities planned, held and reached.
    for (const char* state : {"planned", "done"}) EXPECT_NE(m.activities.at("sessions_fixed").find(state), nullptr) << state;
    EXPECT_NE(m.activities.at("talks_fixed").find("reached"), nullptr);
    // Defaulters of the three age bands, to trace; the children found.
    for (const char* key : {"lost_0_11_planned", "lost_12_23_planned", "lost_24_59_planned", "found_0_11_done"})
        EXPECT_NE(m.defaulters.find(key), nullptr) << key;
    // One fridge froze in January.
    const auto january = epi_data::build(cache, "Dunor", "202601");
    ASSERT_NE(january.cold_chain.find("temp_min"), nullptr);
    EXPECT_LT(*january.cold_chain.find("temp_min"), 0.0);
    // Adverse events of both severities, rare.
    double mild = 0, severe = 0;
    for (const auto& [vaccine, severities] : m.aefi) {
        if (const double* v = severities.find("mild")) mild += *v;
        if (const double* v = severities.find("severe")) severe += *v;
    }
    EXPECT_GE(mild, 1.0);
    EXPECT_GE(severe, 1.0);
    EXPECT_LT(mild + severe, 0.05 * *m.total("Penta1"));
    // Dunor gives the malaria vaccine.
    EXPECT_TRUE(m.total("RTSS1").has_value());
}

TEST(EpiModelHomes, RegionKnownFigureAndSampleLines) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto cache = cache_of(t::epi::epi_region_home());
    const auto m = epi_data::build(cache, "REGION", "202601");
    EXPECT_EQ(m.districts.at("Dunor").at("Penta1"), corvane::sample::KNOWN_PENTA1);
    EXPECT_TRUE(m.district_months_absent.empty());
    // RTS,S only where the vaccine was introduced.
    std::set<std::string> giving;
    for (const auto& [district, doses] : m.districts)
        if (doses.find("RTSS1") != nullptr) giving.insert(district);
    EXPECT_EQ(giving, (std::set<std::string>{"Dunor", "Hollin", "Mirebank"}));
    // A district's own reporting rows and its facilities' count once: the
    // region expects as many reports as its districts, and as its facilities.
    for (const auto& [dataset, months] : m.reporting_counts) {
        SCOPED_TRACE(dataset);
        double districts = 0, facilities = 0;
        for (const auto& [district, counts] : m.district_reporting_counts)
            if (const auto* held = counts.find(dataset)) districts += held->at("202601").at("expected");
        for (const auto& [facility, counts] : m.facility_reporting_counts)
            if (const auto* held = counts.find(dataset)) facilities += held->at("202601").at("expected");
        EXPECT_EQ(months.at("202601").at("expected"), districts);
        EXPECT_EQ(districts, facilities);
        EXPECT_GT(facilities, 100.0);
    }
    EXPECT_EQ(m.facility_reporting_counts.find("District Dunor"), nullptr);
    EXPECT_EQ(m.facility_reporting_counts.find("Dunor"), nullptr);
    // One district-month without reporting rates.
    const auto august = epi_data::build(cache, "REGION", "202508");
    EXPECT_EQ(august.district_reporting_counts.find("Yarrow"), nullptr);
    EXPECT_EQ(august.district_reporting_counts.size() + 1, config::districts().size());
    // A broken stock card shows its flows and no levels.
    const auto february = epi_data::build(cache, "REGION", "202602");
    const auto [hold, broken] = check_cards(february, *cache);
    EXPECT_EQ(broken, 0);
    EXPECT_GT(hold, 100);
}
