#pragma once
// The self-test store and its September review, built once per test suite;
// tests change copies of the results where a case needs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "core/i18n.hpp"
#include "products/rh/document.hpp"
#include "products/rh/review.hpp"
#include "products/rh/selftest.hpp"
#include "products/rh/variables.hpp"
#include "support/support.hpp"

namespace corvane::testing {

class SelfTestReview : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        env_ = new ScopedEnv("CORVANE_HOME", std::nullopt);
        products::rh::selftest::build_store(dir_->path());
        results_ = new products::rh::review::Results(
            products::rh::review::run(products::rh::selftest::SCOPE, products::rh::selftest::PERIOD,
                                      products::rh::variables::load().with_confirmed(), [] { return "202612"; }));
    }
    static void TearDownTestSuite() {
        delete results_;
        delete env_;
        delete dir_;
        results_ = nullptr;
        env_ = nullptr;
        dir_ = nullptr;
    }
    void SetUp() override { core::i18n::set_lang("en"); }
    static const products::rh::review::Results& results() { return *results_; }

    // The self-test review with no facility, one month or a quarter.
    static products::rh::review::Results no_facility(bool quarter = false) {
        products::rh::review::Results r = results();
        r.units.clear();
        r.reporting = {};
        r.outliers.clear();
        r.silent.clear();
        if (quarter) {
            r.dataset.months = {"202607", "202608", "202609"};
            r.dataset.window_months = r.dataset.months;
            r.dataset.period = "2026Q3";
        }
        return r;
    }
    static products::rh::engine::UnitResult unit(std::string name, std::optional<double> score, std::string_view cls,
                                                 std::string_view status = products::rh::engine::REPORTED) {
        products::rh::engine::UnitResult u;
        u.unit = std::move(name);
        u.score = score;
        u.dq_class = cls;
        u.status = status;
        u.totals = results().rules.values();
        return u;
    }

    // A small review evaluated by the engine the way a run evaluates one:
    // the facilities' figures month by month (the month before September
    // is the review lag of a one-month review), the scope totals and the
    // mortality rates. Reports, outliers and the silent check are empty.
    struct Month {
        std::string month;
        std::vector<std::pair<std::string, double>> figures;
    };
    struct Facility {
        std::string name;
        std::vector<Month> months;
        bool surgery = false;
    };
    static products::rh::review::Results mini_review(const products::rh::variables::Rules& rules, bool quarter,
                                                     const std::vector<Facility>& facilities) {
        namespace rh = products::rh;
        rh::review::Results r = no_facility(quarter);
        r.rules = rules;
        auto& ds = r.dataset;
        if (!quarter) ds.window_months = {"202608", "202609"};
        ds.layout = rules.layout();
        ds.units.clear();
        ds.values = {};
        ds.rates = {};
        r.tested = {};
        r.silent_applies.clear();
        r.previous_period.reset();
        r.previous_totals = rh::Values();
        int id = 0;
        for (const auto& f : facilities) {
            ds.units.push_back({"ou" + std::to_string(++id), f.name, std::nullopt, std::nullopt, f.surgery});
            rh::MonthValues months;
            for (const auto& m : f.months) {
                rh::Values v = rules.values();
                for (const auto& [name, x] : m.figures) v.set(name, x);
                months[m.month] = std::move(v);
            }
            ds.values.set(f.name, std::move(months));
            std::optional<std::vector<rh::Values>> window;
            if (!quarter) window = ds.window_list(ds.window_months, f.name);
            r.units.push_back(rh::engine::evaluate_unit(f.name, ds.period_values(f.name), r.rules, f.surgery, window));
        }
        std::vector<const rh::Values*> totals;
        for (const auto& u : r.units) totals.push_back(&u.totals);
        r.totals = rh::engine::sum_months(totals, rules.layout());
        r.mortality = rh::engine::mortality_rates(r.totals, r.rules);
        return r;
    }

    // 5 October 2026, the date the sections are written in the tests.
    static std::tm october_fifth() {
        std::tm t{};
        t.tm_year = 126;
        t.tm_mon = 9;
        t.tm_mday = 5;
        return t;
    }

    static std::string joined(const std::vector<std::string>& lines) {
        std::string out;
        for (const auto& l : lines) out += l + "\n";
        return out;
    }
    // A section's Markdown, written on a fresh list; a second run on a fresh
    // list gives the same lines and the builder's own list is left alone.
    static std::string section_text(products::rh::document::Builder& b,
                                    void (products::rh::document::Builder::*run)()) {
        std::vector<std::string> kept;
        std::swap(kept, b.lines);
        (b.*run)();
        std::string got = joined(b.lines);
        b.lines.clear();
        (b.*run)();
        EXPECT_EQ(joined(b.lines), got) << "a second run differs";
        std::swap(kept, b.lines);
        return got;
    }
    // Compares with golden/<name> (CORVANE_UPDATE_GOLDEN=1 writes it again:
    // then read the diff).
    static void expect_golden(const std::string& name, const std::string& got) {
        std::filesystem::path file = source_dir() / "tests/products/rh_document/golden" / name;
        if (std::getenv("CORVANE_UPDATE_GOLDEN") != nullptr) {
            std::filesystem::create_directories(file.parent_path());
            base::write_file_atomic(file, got);
            return;
        }
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_EQ(got, base::read_file(file)) << file;
    }

private:
    inline static TempDir* dir_ = nullptr;
    inline static ScopedEnv* env_ = nullptr;
    inline static products::rh::review::Results* results_ = nullptr;
};

}  // namespace corvane::testing
