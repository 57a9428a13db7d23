// The engine over the sample deployment's Dunor data: the shipped
// definition file's rules and measures all run, and the planted faults are
// found without the rules flagging most facilities.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "core/indicators/compute.hpp"
#include "core/indicators/registry.hpp"
#include "core/periods.hpp"
#include "core/quality/checks.hpp"
#include "core/quality/performance.hpp"
#include "core/store/db.hpp"
#include "core/store/importer.hpp"
#include "sample/exports.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace checks = corvane::core::quality::checks;
namespace perf = corvane::core::quality::performance;
namespace compute = corvane::core::indicators::compute;
namespace registry = corvane::core::indicators::registry;
namespace db = corvane::core::store::db;

namespace {

// The bounds are year and month run together, so 202601 and 202603 become the range text
// "202601-202603" that months_for expands.
std::vector<std::string> months_of(int first, int last) {
    return corvane::core::periods::months_for(std::to_string(first) + "-" + std::to_string(last));
}

// Units a per-unit rule compares: both sides present (and a non-zero base
// for the band and ratio kinds).
std::size_t compared(const nlohmann::ordered_json& rule, const checks::SeriesMap& s) {
    const std::string kind = rule["kind"];
    if (kind == "sum_reconciles") {
        std::size_t n = 0;
        for (const auto& [unit, v] : s.at(rule["total"].get<std::string>()).by_facility) {
            // A unit counts only if its total isn't zero and each part has a figure for it; one
            // missing part drops the unit.
            bool all = v != 0;
            for (const auto& p : rule["parts"]) all = all && s.at(p.get<std::string>()).by_facility.contains(unit);
            n += all;
        }
        return n;
    }
    const auto& top = s.at(rule["numerator"].get<std::string>()).by_facility;
    // Some rule kinds name their second series "against" instead of "denominator", so that key is
    // the fallback.
    const auto& bottom = s.at(rule.value("denominator", rule.value("against", ""))).by_facility;
    std::size_t n = 0;
    for (const auto& [unit, v] : top) {
        // find returns a null pointer for a unit missing on this side, so the pointer is tested
        // before it is read. A zero base still counts for no_greater_than, which compares two
        // figures without dividing.
        const double* b = bottom.find(unit);
        n += b && (kind == "no_greater_than" || *b != 0);
    }
    return n;
}

}  // namespace

// Runs the whole chain in order: write exports, import them, build series for three spans, look
// for outliers, run the rules, then assess the measures. Each stage feeds the next, so an early
// failure shows up in the later expectations.
TEST(SampleReview, DunorFirstQuarterFindsEveryPlantedFault) {
    corvane::testing::TempDir dir("quality-sample");
    // Set before the import and before the store is opened, so both see the same home inside the
    // temporary directory. It is declared after dir and so destroyed before it.
    corvane::testing::ScopedEnv home("CORVANE_HOME", (dir.path() / "home").string());
    corvane::sample::Options o;
    o.scope = "Dunor";
    o.first_month = 202501;
    o.last_month = 202606;
    o.weekly = false;
    o.manifest = false;
    const auto summary = corvane::sample::write_exports(o, dir.path() / "inbox");
    std::vector<fs::path> files;
    for (const auto& f : summary.files) files.push_back(dir.path() / "inbox" / f);
    const auto record = corvane::core::store::importer::import_files(files, false);
    // Errors are indexes into record.files. Each one is reported with its file before the
    // assertion below stops the test.
    for (auto i : record.errors) ADD_FAILURE() << record.files[i].file << ": " << record.files[i].error.value_or("");
    ASSERT_TRUE(record.errors.empty());

    registry::reset();
    const auto& epi = registry::programme("epi");
    const auto measures = perf::measures(epi.performance);
    ASSERT_GE(measures.size(), 3u);
    const auto period = months_of(202601, 202603);
    checks::Review review;
    checks::SeriesMap series, history, previous;
    db::open_store([&](db::Connection& conn) {
        series = compute::build_many(conn, epi, period, std::string("Dunor"));
        compute::ElementPins pins;
        // The current series must be built first: their element ids are pinned for the two earlier
        // spans, so that each key is compared over the same data element.
        for (const auto& [key, s] : series) pins[key] = s.element_id;
        history = compute::build_many(conn, epi, months_of(202501, 202512), std::string("Dunor"), &pins);
        previous = compute::build_many(conn, epi, months_of(202501, 202503), std::string("Dunor"), &pins);
    });
    for (const auto& [key, s] : series) {
        const auto* h = history.find(key);
        if (h) checks::outliers(s, period, h->facility_months, review);
    }
    {
        // Every indicator at once: the same findings, field by field.
        checks::Review all;
        // The overload over the whole map must give the same findings, in the same order, as the
        // loop above, which skips a series that has no history.
        checks::outliers(series, period, history, all);
        ASSERT_EQ(all.findings.size(), review.findings.size());
        for (std::size_t i = 0; i < all.findings.size(); ++i) {
            const auto &a = all.findings[i], &b = review.findings[i];
            EXPECT_EQ(std::tie(a.dimension, a.check, a.unit, a.unit_level, a.severity, a.what_en, a.what_fr, a.period),
                      std::tie(b.dimension, b.check, b.unit, b.unit_level, b.severity, b.what_en, b.what_fr, b.period))
                << i;
            EXPECT_EQ(a.values.dump(), b.values.dump()) << i;
        }
        EXPECT_EQ(all.not_assessed, review.not_assessed);
    }
    // The rule findings are added to the review that already holds the outliers. This has to come
    // before assess, which reads the review to decide which facilities are unreliable.
    checks::run_rules(epi.rules, series, review, "facility", "Dunor", &history, 3);

    std::map<std::string, std::set<std::string>> units;
    // Units are kept in a set, so several findings of one check on the same unit count once in the
    // limit below.
    for (const auto& f : review.findings) units[f.check].insert(f.unit);
    EXPECT_TRUE(units.contains("outlier"));
    EXPECT_TRUE(units.contains("outlier_flat_baseline"));
    for (const auto& rule : epi.rules) {
        const std::string id = rule["id"];
        EXPECT_TRUE(units.contains(id)) << id;
        for (const auto& n : review.not_assessed) EXPECT_NE(n.check, id) << n.reason_en;
        if (rule["kind"] == "never_reported") continue;
        const std::size_t n = compared(rule, series);
        // At most about a fifth of the compared units may be flagged, with a little slack for
        // small groups. With 40 units, 8 pass (40 <= 42) and 9 fail (45 > 42); with 3 units, one
        // still passes (5 <= 5).
        EXPECT_LE(units[id].size() * 5, n + 2) << id << ": " << units[id].size() << " of " << n;
    }
    int assessed = 0;
    for (const auto& m : measures) {
        auto r = perf::assess(m, series, previous, epi.rules, review, 2026);
        ASSERT_TRUE(r) << m.id;
        // assess can return a result without rows, so a result alone isn't enough: each measure
        // must also have at least one facility row to reach the final count.
        assessed += !r->facilities.empty();
        if (m.id == "penta3_completion") {
            EXPECT_FALSE(r->unreliable().empty());
        }
    }
    EXPECT_EQ(assessed, static_cast<int>(measures.size()));
}
