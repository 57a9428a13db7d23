// The migration of the older tools' caches: file selection, the work list
// and its limit, batches, progress lines and the summary.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/indicators/registry.hpp"
#include "core/store/db.hpp"
#include "core/store/migrate.hpp"
#include "fixtures.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace db = corvane::core::store::db;
namespace migrate = corvane::core::store::migrate;
namespace fx = corvane::testing::store;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;

namespace {

// Paths come out relative to `root` with forward slashes, so one expected list fits every
// platform. Input order is kept, so comparisons also check the sorting.
std::vector<std::string> relative(const std::vector<fs::path>& files, const fs::path& root) {
    std::vector<std::string> out;
    for (const fs::path& f : files) out.push_back(f.lexically_relative(root).generic_string());
    return out;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Points CORVANE_HOME into a fresh temporary folder for each test. `run` and `open_store` are both
// called without a store path and have to meet in the same store there.
class MigrateTest : public ::testing::Test {
protected:
    MigrateTest() : env_("CORVANE_HOME", (tmp_.path() / "home").string()) { fx::use_fixture_catalogue(); }
    // `n` one-value files below root, named f01.csv ..., each its own month
    // of one facility.
    void make_files(const fs::path& root, int n, int month_base = 0) {
        for (int i = 1; i <= n; ++i) {
            // `m` counts months from January 2021: with base 0, file 1 gives m = 0 and 202101,
            // while file 30 gives m = 29, so 2021 + 2 and 5 + 1, which is 202306. The zero is
            // added by hand since to_string does not pad.
            const int m = month_base + i - 1;
            const std::string month = std::to_string(2021 + m / 12) + (m % 12 + 1 < 10 ? "0" : "") +
                                      std::to_string(m % 12 + 1);
            char name[16];
            // Two digits keep name order equal to number order, so f02 sorts before f10. The tests
            // count on this when they name the files within a limit or a batch.
            std::snprintf(name, sizeof name, "f%02d.csv", i);
            fx::write(root / name, fx::values_csv({{fx::ELEMENT, month, fx::FACILITY_A, std::to_string(i)}}));
        }
    }
    // Has to stay above `env_`: members are built in declaration order, and `env_` takes its value
    // from this path.
    TempDir tmp_;
    ScopedEnv env_;
};

}  // namespace

// The suffix is matched in either case, but it must end the name and have something before it.
// Folder names are matched whole and with their case: `reports` is skipped, while `c/Reports`,
// `Out` and a root called `LM-Halvern-Reports` are not.
TEST(MigrateCandidates, SelectionRules) {
    TempDir tmp;
    const fs::path root = tmp.path() / "LM-Halvern-Reports";
    for (const char* f : {"DATA.CSV", "b/data.csv", "data.csv.bak", "data.txt", ".csv", "reports/x.csv",
                          "deep/er/figures/y.csv", "c/Reports/x.csv", "raw/2024/LM_202401_Dunor.csv",
                          "raw/2024/LM_202401_HISTDunor.csv", "a/__pycache__/z.csv", "selftest/s.csv", "Out/o.csv"}) {
        fx::write(root / f, "x");
    }
    fs::create_directories(root / "folder.csv");
    // The expected order ignores case: DATA.CSV stands between c and Out, where a plain byte
    // comparison would put it first.
    EXPECT_EQ(relative(migrate::candidate_files(root), root),
              (std::vector<std::string>{"b/data.csv", "c/Reports/x.csv", "DATA.CSV", "Out/o.csv",
                                        "raw/2024/LM_202401_Dunor.csv", "raw/2024/LM_202401_HISTDunor.csv"}));
    EXPECT_TRUE(migrate::candidate_files(tmp.path() / "absent").empty());
    // A root inside a skipped folder yields nothing at all.
    fx::write(tmp.path() / "out" / "tree" / "a.csv", "x");
    EXPECT_TRUE(migrate::candidate_files(tmp.path() / "out" / "tree").empty());
}

TEST_F(MigrateTest, LimitsAndDryRun) {
    const fs::path district = tmp_.path() / "district";
    const fs::path epi = tmp_.path() / "epi";
    make_files(district, 4);
    // Base 4 starts this tree at 202105, right after the district's 202101 to 202104, so the two
    // trees share no key.
    make_files(epi, 2, 4);
    struct Case {
        std::optional<std::int64_t> limit;
        std::int64_t files;
    };
    // An absent limit and 0 both mean no limit. A positive one caps the joined list, a negative
    // one shortens it by that many: 6 - 2 leaves 4, and -10 stops at 0.
    for (const Case& c : std::vector<Case>{{std::nullopt, 6}, {0, 6}, {3, 3}, {-2, 4}, {10, 6}, {-10, 0}}) {
        std::ostringstream out;
        const migrate::Summary s = migrate::run(true, c.limit, {district, epi}, out);
        EXPECT_TRUE(s.dry_run);
        EXPECT_EQ(s.files, c.files) << (c.limit ? *c.limit : 99);
        // The counts per folder are taken before the limit applies, so this text is the same in
        // all six cases.
        EXPECT_EQ(out.str(), "  " + district.string() + ": 4 CSV files\n  " + epi.string() + ": 2 CSV files\n");
    }
    EXPECT_FALSE(fs::exists(tmp_.path() / "home" / "corvane.db")) << "a dry run opens no store";

    // A limit of 3 imports the district tree's first three files.
    std::ostringstream out;
    const migrate::Summary s = migrate::run(false, 3, {district, epi}, out);
    EXPECT_FALSE(s.dry_run);
    EXPECT_EQ(s.months, (std::vector<std::string>{"202101", "202102", "202103"}));
    EXPECT_EQ(s.read, 3);
    EXPECT_EQ(s.new_, 3);
    ASSERT_TRUE(s.seconds);
}

TEST_F(MigrateTest, BatchesProgressErrorsAndClashes) {
    const fs::path root = tmp_.path() / "district";
    make_files(root, 60);
    // The 25th file is an HTML page; the 30th repeats a key with two values.
    fx::write(root / "f25.csv", "<html><body>Session expired</body></html>");
    fx::write(root / "f30.csv", fx::values_csv({{fx::ELEMENT, "202306", fx::FACILITY_A, "1"},
                                                {fx::ELEMENT, "202306", fx::FACILITY_A, "2.5"}}));
    std::ostringstream out;
    const migrate::Summary s = migrate::run(false, std::nullopt, {root}, out);
    EXPECT_EQ(s.files, 60);
    // f25 gives nothing, and f30 counts once despite its two rows, since both carry one key: 58 +
    // 1 = 59.
    EXPECT_EQ(s.read, 59);
    EXPECT_EQ(s.new_, 59);
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_EQ(s.errors[0].file.filename(), "f25.csv");
    ASSERT_EQ(s.clashes.size(), 1u);
    EXPECT_EQ(s.clashes[0].file, "f30.csv");
    // `held` is the value from the key's first row, `found` the differing one met later.
    EXPECT_EQ(s.clashes[0].clash.held, 1.0);
    EXPECT_EQ(s.clashes[0].clash.found, 2.5);
    EXPECT_EQ(s.months.size(), 59u);

    const std::vector<std::string> lines = lines_of(out.str());
    ASSERT_EQ(lines.size(), 6u) << out.str();
    EXPECT_EQ(lines[0], "  " + root.string() + ": 60 CSV files");
    EXPECT_EQ(lines[1], "  metadata: 7 org units, 3 elements");
    EXPECT_EQ(lines[2], "  filter:   2 of 3 elements are read by a definition file (66.7%)");
    // Files are taken 25 at a time. f25 closes the first batch, so 25 files bring 24 rows, and the
    // next 25 files bring 25 more. The tail of the line is not compared, beyond its closing `s`.
    EXPECT_TRUE(lines[3].starts_with("  [25/60] 24 rows read, 24 new, ")) << lines[3];
    EXPECT_TRUE(lines[4].starts_with("  [50/60] 49 rows read, 49 new, ")) << lines[4];
    EXPECT_TRUE(lines[5].starts_with("  [60/60] 59 rows read, 59 new, ")) << lines[5];
    EXPECT_TRUE(lines[5].ends_with("s"));

    db::open_store([](db::Connection& conn) {
        EXPECT_EQ(db::get_meta(conn, "registry_fingerprint"), corvane::core::indicators::registry::fingerprint());
        EXPECT_EQ(db::stats(conn).values, 59);
    });

    // A second run over unchanged folders reads everything again, adds nothing.
    std::ostringstream again;
    const migrate::Summary s2 = migrate::run(false, std::nullopt, {root}, again);
    EXPECT_EQ(s2.read, 59);
    EXPECT_EQ(s2.new_, 0);
    db::open_store([](db::Connection& conn) {
        auto st = conn.prepare("SELECT COUNT(*) FROM data_value");
        st.step();
        EXPECT_EQ(st.integer(0), 59);
        EXPECT_EQ(db::value_count(conn), 59) << "every key read twice, counted once";
    });
}

TEST_F(MigrateTest, NoFilesStillPreparesAndFingerprints) {
    std::ostringstream out;
    // With a stale fingerprint already in the store, the check further down can pass because `run`
    // replaces it, even though no file was read.
    db::open_store([](db::Connection& conn) { db::set_meta(conn, "registry_fingerprint", "stale"); });
    const migrate::Summary s = migrate::run(false, std::nullopt, {tmp_.path() / "none"}, out);
    EXPECT_EQ(s.files, 0);
    EXPECT_TRUE(s.months.empty());
    EXPECT_EQ(out.str().find("["), std::string::npos) << "no progress line";
    db::open_store([](db::Connection& conn) {
        EXPECT_EQ(db::get_meta(conn, "registry_fingerprint"), corvane::core::indicators::registry::fingerprint());
        const db::StoreStats st = db::stats(conn);
        EXPECT_EQ(st.orgunits, 7);
        EXPECT_EQ(st.months, 0);
    });
}

TEST_F(MigrateTest, ALaterFailureKeepsTheCommittedBatches) {
    const fs::path root = tmp_.path() / "district";
    make_files(root, 30);
    fx::write(root / "f28.csv", fx::values_csv({{fx::ELEMENT, "202304", fx::FACILITY_A, "666"}}));
    // The store is opened before the run so that data_value exists and the trigger can be attached
    // to it. The value 666 sits in f28, inside the second batch of files 26 to 30.
    db::open_store([](db::Connection& conn) {
        conn.exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON data_value WHEN NEW.value = 666 "
            "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    });
    std::ostringstream out;
    // Unlike an unreadable file, which ends up in `errors`, a database error leaves `run` as an
    // exception.
    EXPECT_THROW(migrate::run(false, std::nullopt, {root}, out), db::SqliteError);
    db::open_store([](db::Connection& conn) {
        EXPECT_EQ(db::stats(conn).values, 25) << "the first batch of 25 stands, files 26 and 27 are dropped";
        auto rows = conn.prepare("SELECT COUNT(*) FROM data_value");
        rows.step();
        EXPECT_EQ(rows.integer(0), 25);
        // The log entries stand or fall with the values of their batch: 25 remain, and none for
        // files 26 and 27.
        auto st = conn.prepare("SELECT COUNT(*) FROM import_log");
        st.step();
        EXPECT_EQ(st.integer(0), 25);
    });
}
