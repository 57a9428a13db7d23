// The RH review run, its results and its command, on the self-test store:
// fifteen invented facilities with planted problems.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/platform.hpp"
#include "core/store/db.hpp"
#include "products/rh/review.hpp"
#include "products/rh/selftest.hpp"
#include "support/definitions.hpp"
#include "support/support.hpp"

namespace review = corvane::products::rh::review;
namespace selftest = corvane::products::rh::selftest;
namespace engine = corvane::products::rh::engine;
namespace variables = corvane::products::rh::variables;
namespace db = corvane::core::store::db;
using corvane::base::ValueError;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;

namespace {

std::string december() { return "202612"; }

// A self-test store in a folder of the test's own, CORVANE_HOME restored after.
class SelfTestHome {
public:
    SelfTestHome() : env_("CORVANE_HOME", std::nullopt) { selftest::build_store(dir_.path()); }
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
    ScopedEnv env_;
};

std::string table_dump(const std::filesystem::path& store) {
    auto conn = db::connect(store);
    std::string out;
    for (const char* sql : {"SELECT * FROM element ORDER BY id", "SELECT * FROM orgunit ORDER BY id",
                            "SELECT * FROM data_value ORDER BY element_id, orgunit_id, period",
                            "SELECT * FROM reporting_rate ORDER BY dataset_id, metric, period, orgunit_id"}) {
        auto st = conn.prepare(sql);
        while (st.step()) {
            for (int c = 0; c < st.column_count(); ++c) out += st.text(c) + "|";
            out += "\n";
        }
    }
    return out;
}

long long count(const std::filesystem::path& store, const std::string& sql) {
    auto conn = db::connect(store);
    auto st = conn.prepare(sql);
    st.step();
    return st.integer(0);
}

const engine::UnitResult& unit(const review::Results& r, std::string_view name) {
    for (const auto& u : r.units) {
        if (u.unit == name) return u;
    }
    throw std::out_of_range(std::string(name));
}

}  // namespace

TEST(RhSelfTest, StoreRowsAndRepeatability) {
    SelfTestHome home;
    const auto store = home.path() / "corvane.db";
    EXPECT_EQ(corvane::base::env_path("CORVANE_HOME"), home.path());
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM element"), 46);
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM orgunit"), 15);
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM data_value"), 8756);
    EXPECT_EQ(db::open_store(store, [](db::Connection& conn) { return db::value_count(conn); }), 8756)
        << "the builder's INSERT OR REPLACE keeps the store's count";
    EXPECT_EQ(count(store, "SELECT COUNT(*) FROM reporting_rate"), 540);
    for (const char* table : {"combo", "import_log", "store_meta"}) {
        EXPECT_EQ(count(store, std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
    }
    const std::string first = table_dump(store);
    // A stale side file and a document in the folder: the store is made afresh, the document stays.
    corvane::base::write_file_atomic(home.path() / "corvane.db-wal", "stale");
    corvane::base::write_file_atomic(home.path() / "report.docx", "doc");
    selftest::build_store(home.path());
    EXPECT_EQ(table_dump(store), first);
    EXPECT_TRUE(std::filesystem::exists(home.path() / "report.docx"));
}

TEST(RhSelfTest, ValueModelAndGenerator) {
    SelfTestHome home;
    const auto store = home.path() / "corvane.db";
    auto value = [&](const std::string& unit, const std::string& element, const std::string& month) {
        auto conn = db::connect(store);
        auto st = conn.prepare("SELECT value, period FROM data_value WHERE orgunit_id = ? AND element_id = ? AND month = ?");
        st.bind(1, unit).bind(2, element).bind(3, month);
        return st.step() ? std::make_pair(st.real(0), st.text(1)) : std::make_pair(-1.0, std::string());
    };
    auto id = [](std::string_view key) { return std::string(selftest::ELEMENT[selftest::key_index(key)].id); };
    // Halves to even on the exact product.
    EXPECT_EQ(value("fx03", id("iptp2"), "202609").first, 20);
    EXPECT_EQ(value("fx02", id("iptp2"), "202609").first, 22);
    EXPECT_EQ(value("fx02", id("iptp3"), "202609").first, 16);
    // The hospital's 35 new acceptors shared out.
    std::vector<double> split;
    for (auto m : selftest::METHODS) split.push_back(value("fx00", id(m), "202609").first);
    EXPECT_EQ(split, (std::vector<double>{3, 4, 1, 12, 4, 4, 1, 0, 1, 0, 0, 0, 4, 0, 1}));
    // The generator's first values: the hospital's first history month.
    std::vector<std::pair<const char*, double>> first = {{"anc1", 54}, {"anc4", 45}, {"iptp1", 54}, {"iptp2", 39},
                                                         {"iptp3", 35}, {"iptp4_plus", 21}, {"llin_anc", 54},
                                                         {"deliveries", 61}, {"deliveries_community", 15},
                                                         {"amtsl", 61}};
    for (auto [key, v] : first) EXPECT_EQ(value("fx00", id(key), "202509").first, v) << key;
    // Weekly keys under the week that holds the month's Thursday.
    EXPECT_EQ(value("fx00", id("mape_maternal_deaths"), "202609").second, "2026W36");
    EXPECT_EQ(value("fx00", id("mape_maternal_deaths"), "202511").second, "2025W45");
    // Reports: Kilo empty but on time in July, missing in June, August, September; three late in September.
    auto rate = [&](const std::string& unit, const char* metric, const char* month) {
        return count(store, "SELECT COALESCE(SUM(value), -1) FROM reporting_rate WHERE orgunit_id = '" + unit +
                                "' AND metric = '" + metric + "' AND period = '" + month + "'");
    };
    EXPECT_EQ(rate("fx12", "ACTUAL_REPORTS", "202607"), 1);
    EXPECT_EQ(rate("fx12", "ACTUAL_REPORTS_ON_TIME", "202607"), 1);
    for (auto m : {"202606", "202608", "202609"}) EXPECT_EQ(rate("fx12", "ACTUAL_REPORTS", m), 0) << m;
    for (auto u : {"fx13", "fx14", "fx08"}) {
        EXPECT_EQ(rate(u, "ACTUAL_REPORTS", "202609"), 1) << u;
        EXPECT_EQ(rate(u, "ACTUAL_REPORTS_ON_TIME", "202609"), 0) << u;
        EXPECT_EQ(rate(u, "ACTUAL_REPORTS_ON_TIME", "202608"), 1) << u;
    }
    EXPECT_EQ(rate("fx00", "EXPECTED_REPORTS", "202509"), -1);
    // A facility no plant names keeps its values.
    selftest::Generator rng(11);
    auto juliet = selftest::values(22, 15, 24, rng, false);
    EXPECT_EQ(selftest::planted("IHC Juliet", juliet), juliet);
    // Python's generator seeded with 11: its first uniform draw.
    selftest::Generator fresh(11);
    EXPECT_NEAR(fresh.random(), 0.4523795535098186, 1e-16);
}

TEST(RhReview, PlantedProblemsReachTheirChecks) {
    SelfTestHome home;
    auto rules = variables::load().with_confirmed();
    auto r = review::run(selftest::SCOPE, selftest::PERIOD, rules, december);
    EXPECT_EQ(r.units.size(), 15u);
    EXPECT_EQ(unit(r, "IHC Bravo").checks.at("C2").status, engine::Status::HARD);
    EXPECT_EQ(unit(r, "IHC Bravo").checks.at("M1").code, "births_lt_deliveries");
    EXPECT_EQ(unit(r, "IHC Kilo").status, engine::NO_DATA);
    EXPECT_EQ(unit(r, "IHC Lima").status, engine::ZERO_ONLY);
    EXPECT_TRUE(r.silent_ran);
    ASSERT_EQ(r.silent.size(), 1u);
    EXPECT_EQ(r.silent[0].first, "IHC Alpha");
    std::set<std::string> hotel;
    for (const auto& o : r.outliers) {
        if (o.unit == "IHC Hotel") hotel.insert(o.variable);
    }
    EXPECT_TRUE(hotel.count("ANC1"));
    EXPECT_TRUE(hotel.count("LLIN_DISTRIBUTED"));
    EXPECT_FALSE(r.reporting.at("IHC Kilo")->status.at("202609").has_value() &&
                 *r.reporting.at("IHC Kilo")->status.at("202609") != engine::NOT_SUBMITTED);
    EXPECT_EQ(*r.reporting.at("IHC Golf")->status.at("202609"), engine::LATE);
    EXPECT_EQ(r.units[0].extra.at("district"), "Sample");
    EXPECT_TRUE(r.districts.empty());
    EXPECT_FALSE(r.previous_period);
    auto ranks = r.quality_ranks();
    EXPECT_EQ(ranks.size(), 15u);
    EXPECT_EQ(ranks.at("IHC Alpha").silent, 1);
    EXPECT_EQ(ranks.at("IHC Alpha").silent_n, 1);

    std::ostringstream text;
    review::summary(r, text);
    EXPECT_EQ(text.str(), corvane::base::read_file(corvane::testing::source_dir() / "tests/products/rh_review/selftest_summary.txt"));
}

TEST(RhReview, RefusalsAndThePreviousPeriod) {
    SelfTestHome home;
    auto rules = [] { return variables::load().with_confirmed(); };
    auto message = [&](std::string_view scope, std::string_view period, const review::MonthClock& clock) {
        try {
            review::run(scope, period, rules(), clock);
        } catch (const ValueError& e) {
            return std::string(e.what());
        }
        return std::string("(no error)");
    };
    EXPECT_EQ(message("Sample", "203001", december), "203001 is not over yet; a review covers a finished period.");
    EXPECT_EQ(message("Sample", "2026Q4", [] { return std::string("202611"); }),
              "2026Q4 is not over yet; a review covers a finished period.");
    EXPECT_EQ(message("Nowhere", "202606", december),
              "No facility of Nowhere was expected to report in 202606 or reported anything in it.");
    EXPECT_THROW(review::run("Sample", "2026Q9", rules(), december), ValueError);
    // A period ending in the current month is reviewed.
    EXPECT_NO_THROW(review::run("Sample", "202609", rules(), [] { return std::string("202609"); }));

    struct Previous {
        const char* period;
        std::optional<std::string> previous;
    };
    for (const auto& c : std::vector<Previous>{{"2026Q3", "2026Q2"},
                                               {"202608-202609", "202606-202607"},
                                               {"202607-202609", "2026Q2"},
                                               {"2026S2", "2026S1"},
                                               {"2026S1", std::nullopt}}) {
        auto r = review::run("Sample", c.period, rules(), december);
        EXPECT_EQ(r.previous_period, c.previous) << c.period;
        if (c.previous) {
            EXPECT_TRUE(r.previous_totals.get("MAT_DEATHS_HF").has_value()) << c.period;
            EXPECT_FALSE(r.previous_totals.get("ANC1").has_value()) << c.period;
            EXPECT_EQ(r.previous_mortality.size(), 5u);
        }
    }
}

TEST(RhReview, QualityRankInputs) {
    SelfTestHome home;
    auto r = review::run(selftest::SCOPE, selftest::PERIOD, variables::load().with_confirmed(), december);
    // A facility without outliers or tested values counts 0; names outside units count nowhere.
    r.outliers.push_back(engine::Outlier{"Nobody", "ANC1", "202609", 1, 1, std::nullopt, "outlier"});
    r.tested = {};
    r.reporting = {};
    struct Case {
        bool ran;
        std::set<std::string> applies;
        std::vector<std::pair<std::string, double>> silent;
        long long alpha_silent, alpha_n, bravo_n;
    };
    for (const auto& c : std::vector<Case>{{false, {"IHC Alpha", "IHC Bravo"}, {{"IHC Alpha", 200}}, 0, 0, 0},
                                           {true, {"IHC Bravo"}, {{"IHC Alpha", 200}}, 0, 0, 1},
                                           {true, {"IHC Alpha", "IHC Bravo"}, {{"IHC Alpha", 200}}, 1, 1, 1},
                                           {true, {"IHC Alpha"}, {}, 0, 1, 0}}) {
        r.silent_ran = c.ran;
        r.silent_applies = c.applies;
        r.silent = c.silent;
        auto ranks = r.quality_ranks();
        EXPECT_EQ(ranks.size(), 15u);
        EXPECT_FALSE(ranks.contains("Nobody"));
        EXPECT_EQ(ranks.at("IHC Alpha").silent, c.alpha_silent);
        EXPECT_EQ(ranks.at("IHC Alpha").silent_n, c.alpha_n);
        EXPECT_EQ(ranks.at("IHC Bravo").silent_n, c.bravo_n);
        EXPECT_EQ(ranks.at("IHC Bravo").tested, 0);
        EXPECT_EQ(ranks.at("IHC Bravo").expected, 0);
        EXPECT_FALSE(ranks.at("IHC Bravo").received_pct());
    }
    review::Results empty = r;
    empty.units.clear();
    EXPECT_TRUE(empty.quality_ranks().empty());
}

TEST(RhReview, CommandWithoutAReviewBlockFails) {
    SelfTestHome home;
    corvane::testing::Definitions defs;
    defs.write("rh.json", R"({"name": "rh", "indicators": {"a": {"match": "x"}}})");
    std::ostringstream out, err;
    EXPECT_THROW(review::main({"Sample", "202609", "--console"}, out, err, december), variables::LookupError);
    EXPECT_EQ(out.str(), "");
}
