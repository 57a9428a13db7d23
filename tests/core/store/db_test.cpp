// The store module: opening, scoped connections, writes, facts and queries.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

#include "base/files.hpp"
#include "core/store/db.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace db = corvane::core::store::db;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;

namespace {

// Builds a data_value row and fills the month in from the period when none is passed. The test is
// on length alone: "202601" becomes its own month and "2026" gets none, while a weekly period such
// as "2026W5" is also six characters long, so callers pass its month explicitly.
db::DataValueRow value_row(std::string element, std::string orgunit, std::string period, double value,
                           std::optional<std::string> month = std::nullopt, std::string combo = "default") {
    db::DataValueRow row;
    row.element_id = std::move(element);
    row.orgunit_id = std::move(orgunit);
    // Copied rather than moved, because the month below is still derived from period.
    row.period = period;
    row.combo_id = std::move(combo);
    row.value = value;
    row.month = month ? month : std::optional<std::string>(period.size() == 6 ? period : std::string());
    // An empty month, whether passed in or left by a period of another length, becomes no month at
    // all, so an empty text does not stand in for a missing one.
    if (row.month && row.month->empty()) row.month.reset();
    return row;
}

// Fills an OrgUnitRow by position, so the arguments have to follow the order of its members.
// Parent, district and health area share one type; swapping two of them still compiles and puts
// the unit in the wrong place.
db::OrgUnitRow unit(std::string id, std::string name, int level, std::optional<std::string> parent,
                    std::optional<std::string> district, std::optional<std::string> health_area) {
    return {std::move(id), std::move(name), level, std::move(parent), std::move(district), std::move(health_area)};
}

// Counts rows by asking the table itself, which makes it the independent check on
// db::value_count(). The argument is pasted into the SQL unquoted, so pass literals; that also
// lets a caller add a condition, as in "sqlite_master WHERE type = 'trigger'". COUNT(*) yields one
// row even for an empty table, so the result of step() is not tested.
std::int64_t count(db::Connection& conn, const char* table) {
    auto st = conn.prepare(std::string("SELECT COUNT(*) FROM ") + table);
    st.step();
    return st.integer(0);
}

// A small tree: region R, districts Dunor and Kesh, one health area and one
// facility in each.
void put_tree(db::Connection& conn) {
    // The district column holds the short name ("Dunor"), not the name of the district's own unit
    // ("District Dunor"), and the district filters in the tests use the short one. R has neither
    // parent, district nor health area, which gives the tests a unit with NULLs in those columns.
    std::vector<db::OrgUnitRow> units = {
        unit("R", "Lowmarch", 2, std::nullopt, std::nullopt, std::nullopt),
        unit("D1", "District Dunor", 3, "R", "Dunor", std::nullopt),
        unit("H1", "AS Alpha", 4, "D1", "Dunor", "Alpha"),
        unit("F1", "CS Alpha", 5, "H1", "Dunor", "Alpha"),
        unit("D2", "District Kesh", 3, "R", "Kesh", std::nullopt),
        unit("H2", "AS Beta", 4, "D2", "Kesh", "Beta"),
        unit("F2", "CS Beta", 5, "H2", "Kesh", "Beta"),
    };
    EXPECT_EQ(db::put_orgunits(conn, units), 7);
}

// The indexes of data_value, by name.
std::set<std::string> value_indexes(db::Connection& conn) {
    // A set, so comparisons do not depend on the order in which SQLite lists its catalogue. The
    // primary key of data_value does not show up here: tests compare the result with the secondary
    // index names alone.
    std::set<std::string> out;
    auto st = conn.prepare("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'data_value'");
    while (st.step()) out.insert(st.text(0));
    return out;
}

}  // namespace

// Neither "a" nor "b" exists beforehand, so connect() has to make the whole folder chain as well
// as the file and its tables.
TEST(StoreOpen, CreatesFolderFileAndTablesAndKeepsRowsOnReopen) {
    TempDir tmp;
    const fs::path file = tmp.path() / "a" / "b" / "corvane.db";
    {
        auto conn = db::connect(file);
        auto st = conn.prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        std::vector<std::string> tables;
        while (st.step()) tables.push_back(st.text("name"));
        // The list is exact and sorted by name, so a table added to or removed from the schema has
        // to be changed here too.
        EXPECT_EQ(tables, (std::vector<std::string>{"combo", "data_value", "data_value_count", "element",
                                                     "import_log", "orgunit", "reporting_rate", "store_meta"}));
        std::vector<db::DataValueRow> rows = {value_row("E1", "F1", "202601", 3)};
        db::put_values(conn, rows);
        // put_values() leaves its transaction open. A connection taken straight from connect()
        // needs this commit for the row to last, whereas open_store() commits when its block ends
        // cleanly.
        conn.commit();
        conn.close();
    }
    // Asserted before the store is opened again, because opening creates a missing file and would
    // hide that the first connection wrote nothing there.
    ASSERT_TRUE(fs::exists(file));
    db::open_store(file, [](db::Connection& conn) { EXPECT_EQ(count(conn, "data_value"), 1); });
}

TEST(StoreOpen, AFileThatIsNoDatabaseIsRefused) {
    TempDir tmp;
    const fs::path file = tmp.path() / "corvane.db";
    {
        std::ofstream out(file, std::ios::binary);
        // The file has to hold something: SQLite takes an empty file for a new database, while
        // 4096 bytes without its header are refused.
        out << std::string(4096, 'x');
    }
    // SQLite does not read the file until a first statement needs it, so the refusal depends on
    // connect() running statements before it returns. open_store() must pass the same error on
    // without entering its block.
    EXPECT_THROW(db::connect(file), db::SqliteError);
    EXPECT_THROW(db::open_store(file, [](db::Connection&) { FAIL() << "the block must not run"; }), db::SqliteError);
}

TEST(StoreOpen, DefaultPathFollowsTheDataHomeAtEachOpen) {
    TempDir one, two;
    {
        // The inner braces end this setting before the next one is made, so the two values of
        // CORVANE_HOME do not overlap.
        ScopedEnv env("CORVANE_HOME", one.path().string());
        db::open_store([](db::Connection& conn) { db::set_meta(conn, "k", "one"); });
    }
    ScopedEnv env("CORVANE_HOME", (two.path() / "nested").string());
    // Finding no "k" shows that the path is worked out again at this open. A path remembered from
    // the first open would lead back to the first store, where "k" is "one". The "nested" folder
    // does not exist yet and has to be created.
    db::open_store([](db::Connection& conn) { EXPECT_FALSE(db::get_meta(conn, "k")); });
    EXPECT_TRUE(fs::exists(one.path() / "corvane.db"));
    EXPECT_TRUE(fs::exists(two.path() / "nested" / "corvane.db"));
}

TEST(StoreOpen, ColumnOrderAllowsInsertsByPosition) {
    // The RH self-test inserts its fixture rows by position.
    TempDir tmp;
    auto conn = db::connect(tmp.path() / "s.db");
    // These inserts name no columns, so they pin the column order of four tables: in data_value
    // the value comes before the month, and orgunit runs id, name, level, parent, district, health
    // area. A column moved or added in the schema breaks such statements, or puts values under the
    // wrong name where the types allow it.
    conn.exec(
        "INSERT INTO data_value VALUES ('E1', 'F1', '202601', 'default', 4.5, '202601');"
        "INSERT INTO reporting_rate VALUES ('DS', 'REPORTING_RATE', '202601', 'F1', 97.0);"
        "INSERT INTO element VALUES ('E1', 'MAL cases');"
        "INSERT INTO orgunit VALUES ('F1', 'CS Alpha', 5, 'H1', 'Dunor', 'Alpha');");
    std::vector<std::string> months = {"202601"};
    // Reading back through values() shows that each text landed in its proper column: the name
    // comes from element by id, the district from orgunit by unit id.
    auto rows = db::values(conn, months);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].element, "MAL cases");
    EXPECT_EQ(rows[0].district, "Dunor");
    EXPECT_EQ(rows[0].value, 4.5);
}

TEST(StoreScope, CleanEndCommitsAndErrorDiscardsSinceLastCommit) {
    TempDir tmp;
    const fs::path file = tmp.path() / "s.db";
    db::open_store(file, [](db::Connection& conn) { db::set_meta(conn, "kept", "1"); });

    // A type local to this test, so the catch below shows that the very exception thrown in the
    // block comes out, neither wrapped nor replaced by one of the store's own.
    struct Boom : std::runtime_error {
        Boom() : std::runtime_error("boom") {}
    };
    // Records that the block ran. The pointer is compared with null afterwards and not followed,
    // since the connection it points to has ended with open_store().
    db::Connection* seen = nullptr;
    try {
        db::open_store(file, [&](db::Connection& conn) {
            seen = &conn;
            db::set_meta(conn, "committed", "1");
            // Splits the block in two. What was written before stays although the block fails
            // later; the writes after it open a new transaction, and that one is discarded by the
            // throw.
            conn.commit();
            db::set_meta(conn, "dropped", "1");
            std::vector<db::DataValueRow> rows = {value_row("E1", "F1", "202601", 1)};
            db::put_values(conn, rows);
            throw Boom();
        });
        FAIL() << "the error must reach the caller";
    } catch (const Boom& e) {
        EXPECT_STREQ(e.what(), "boom");
    }
    ASSERT_NE(seen, nullptr);
    // Checked over a fresh connection, which sees what reached the file and not what the failed
    // one had pending. Both the meta entry and the data row written after the commit must be gone.
    db::open_store(file, [](db::Connection& conn) {
        EXPECT_EQ(db::get_meta(conn, "kept"), "1");
        EXPECT_EQ(db::get_meta(conn, "committed"), "1");
        EXPECT_FALSE(db::get_meta(conn, "dropped"));
        EXPECT_EQ(count(conn, "data_value"), 0);
    });
    // The scoped connection is closed afterwards: the file is not locked.
    auto other = db::connect(file);
    // BEGIN IMMEDIATE asks for the write lock at once instead of at the first write, so it fails
    // if a connection left over from the scopes above still holds a transaction.
    other.exec("BEGIN IMMEDIATE; COMMIT;");
}

TEST(StoreScope, ReturnsTheBlocksValue) {
    TempDir tmp;
    // The other blocks in these tests return nothing, so open_store() has to serve both kinds.
    // Here the commit and the close must not lose the result on its way out.
    int n = db::open_store(tmp.path() / "s.db", [](db::Connection& conn) {
        db::set_meta(conn, "x", "y");
        return 42;
    });
    EXPECT_EQ(n, 42);
}

// A store made while the month index held only (month, orgunit_id) gets
// the covering one on its next open, and loses the older one; its rows stay.
TEST(StoreOpen, AnOlderMonthIndexMakesWayForTheCoveringOne) {
    TempDir tmp;
    const fs::path file = tmp.path() / "old.db";
    {
        auto conn = db::connect(file);
        // Turns a current store into an older one by swapping the index by hand. The check before
        // the block ends confirms that the old index is the one in place, otherwise the next open
        // would have nothing to replace.
        conn.exec("DROP INDEX data_value_month_value; CREATE INDEX data_value_month ON data_value (month, orgunit_id)");
        std::vector<db::DataValueRow> rows = {value_row("E1", "F1", "202601", 3), value_row("E2", "F1", "202601", 4)};
        db::put_values(conn, rows);
        conn.commit();
        EXPECT_EQ(value_indexes(conn), std::set<std::string>{"data_value_month"});
    }
    auto conn = db::connect(file);
    EXPECT_EQ(value_indexes(conn), std::set<std::string>{"data_value_month_value"});
    EXPECT_EQ(count(conn, "data_value"), 2);
    // Column 3 of EXPLAIN QUERY PLAN is the readable detail. SQLite writes COVERING INDEX there
    // when each column the query needs comes from the index without a visit to the table, which is
    // why the query selects element_id, combo_id and value.
    auto plan = conn.prepare("EXPLAIN QUERY PLAN SELECT element_id, combo_id, value FROM data_value WHERE month = '202601' "
                             "AND orgunit_id = 'F1'");
    std::string text;
    while (plan.step()) text += plan.text(3);
    EXPECT_NE(text.find("COVERING INDEX data_value_month_value"), std::string::npos) << text;
    // Sums through the rebuilt index: 3 for E1 and 4 for E2 give 7. An index created but not
    // filled from the rows already held would fall short.
    auto sum = conn.prepare("SELECT SUM(value) FROM data_value WHERE month = '202601' AND orgunit_id = 'F1'");
    ASSERT_TRUE(sum.step());
    EXPECT_EQ(sum.real(0), 7.0);
}

// A new store is made with 16 KiB pages; a store made with the engine's
// 4 KiB pages keeps them, and its rows, when it is opened.
TEST(StoreOpen, NewStoresTakeLargePagesAndOlderStoresKeepTheirs) {
    TempDir tmp;
    // Asks the open database itself, so the answer is the page size in force and not the one
    // connect() requested.
    auto page_size = [](db::Connection& conn) {
        auto st = conn.prepare("PRAGMA page_size");
        st.step();
        return st.integer(0);
    };
    {
        auto conn = db::connect(tmp.path() / "new.db");
        EXPECT_EQ(page_size(conn), 16384);
    }
    const fs::path old_file = tmp.path() / "old.db";
    {
        // A bare connection, used to lay the file out without the settings of connect(). The page
        // size comes first because SQLite fixes it once the database is created, and switching to
        // WAL writes the file.
        db::Connection raw(old_file);
        raw.exec("PRAGMA page_size=4096; PRAGMA journal_mode=WAL;");
        raw.exec(corvane::base::read_file(db::SCHEMA()));
        raw.exec("INSERT INTO data_value VALUES ('E1', 'F1', '202601', 'default', 2.0, '202601')");
    }
    auto conn = db::connect(old_file);
    EXPECT_EQ(page_size(conn), 4096);
    EXPECT_EQ(count(conn, "data_value"), 1);
    // The row went in by plain SQL and not through put_values(), yet the count is right once
    // connect() has opened the store.
    EXPECT_EQ(db::value_count(conn), 1);
}

// An empty table's secondary indexes are set aside and built again in the
// same transaction; a table that holds rows keeps them throughout; a
// rollback gives them back.
TEST(StoreWrites, DeferredIndexesComeBackWithTheirRows) {
    TempDir tmp;
    const fs::path file = tmp.path() / "s.db";
    const std::set<std::string> all = {"data_value_month_value"};
    {
        auto conn = db::connect(file);
        // Constructing the guard on an empty table drops the secondary index at once, inside a
        // transaction. SQLite rolls schema changes back like any other write, so the rollback
        // alone restores the index, with no call to finish().
        db::DeferredIndexes deferred(conn);
        EXPECT_TRUE(value_indexes(conn).empty());
        conn.rollback();
        EXPECT_EQ(value_indexes(conn), all);
    }
    db::open_store(file, [&](db::Connection& conn) {
        db::DeferredIndexes deferred(conn);
        std::vector<db::DataValueRow> rows = {value_row("E1", "F1", "202601", 3), value_row("E2", "F1", "202602", 4)};
        db::put_values(conn, rows);
        // Rebuilds the index from the rows just written, before open_store() commits, so other
        // connections do not get to see the table without it.
        deferred.finish();
        EXPECT_EQ(value_indexes(conn), all);
    });
    db::open_store(file, [&](db::Connection& conn) {
        EXPECT_EQ(value_indexes(conn), all);
        db::DeferredIndexes deferred(conn);
        EXPECT_EQ(value_indexes(conn), all) << "a table that holds rows keeps its indexes";
        deferred.finish();
        // INDEXED BY makes the statement fail to prepare when the named index is missing, so this
        // cannot pass through a table scan. January holds only E1 with 3; E2 with 4 belongs to
        // February.
        auto st = conn.prepare("SELECT SUM(value) FROM data_value INDEXED BY data_value_month_value WHERE month = '202601'");
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.real(0), 3.0);
    });
}

TEST(StoreOpen, SchemaScriptIsIdempotentOnAFilledStore) {
    TempDir tmp;
    const fs::path file = tmp.path() / "s.db";
    db::open_store(file, [](db::Connection& conn) {
        put_tree(conn);
        std::vector<db::DataValueRow> rows = {value_row("E1", "F1", "202601", 1)};
        db::put_values(conn, rows);
    });
    // Each open applies the schema to a store that already holds rows. Repeating it catches a
    // script that fails on existing tables, empties them, or adds something on each run.
    for (int i = 0; i < 3; ++i) {
        db::open_store(file, [](db::Connection& conn) {
            EXPECT_EQ(count(conn, "orgunit"), 7);
            EXPECT_EQ(count(conn, "data_value"), 1);
        });
    }
}

TEST(StoreWrites, PutValuesCountsOfferedAndNew) {
    TempDir tmp;
    auto conn = db::connect(tmp.path() / "s.db");
    // WriteCount holds the rows offered and then the rows whose key was not held before. An empty
    // batch gives 0 and 0 and must not open a transaction, which the check on in_transaction()
    // confirms.
    EXPECT_EQ(db::put_values(conn, {}), (db::WriteCount{0, 0}));
    EXPECT_EQ(db::put_rates(conn, {}), (db::WriteCount{0, 0}));
    EXPECT_FALSE(conn.in_transaction()) << "no statement runs for an empty batch";

    std::vector<db::DataValueRow> rows = {value_row("E1", "F1", "202601", 1), value_row("E1", "F2", "202601", 2),
                                          value_row("E2", "F1", "2026W5", 3, "202601")};
    EXPECT_EQ(db::put_values(conn, rows), (db::WriteCount{3, 3}));
    // The same three rows again: three offered, none new, and the table still holds three.
    EXPECT_EQ(db::put_values(conn, rows), (db::WriteCount{3, 0}));
    EXPECT_EQ(count(conn, "data_value"), 3);

    // Same key twice in one call: both offered, one new, the later held.
    std::vector<db::DataValueRow> twice = {value_row("E9", "F1", "202602", 5), value_row("E9", "F1", "202602", 6)};
    EXPECT_EQ(db::put_values(conn, twice), (db::WriteCount{2, 1}));
    // Held key, other value: replaced, not new.
    std::vector<db::DataValueRow> again = {value_row("E1", "F1", "202601", 10)};
    EXPECT_EQ(db::put_values(conn, again), (db::WriteCount{1, 0}));
    // The period list leaves out E2's weekly row of F1, so what remains is E1, replaced from 1 to
    // 10, and E9 with the later of its two values.
    auto st = conn.prepare("SELECT element_id, value FROM data_value WHERE orgunit_id = 'F1' AND period IN ('202601', '202602')");
    std::map<std::string, double> held;
    while (st.step()) held[st.text("element_id")] = st.real("value");
    EXPECT_EQ(held, (std::map<std::string, double>{{"E1", 10}, {"E9", 6}}));
    // The combination is part of the key, the month is not.
    std::vector<db::DataValueRow> combo = {value_row("E1", "F1", "202601", 1, std::nullopt, "C2")};
    EXPECT_EQ(db::put_values(conn, combo), (db::WriteCount{1, 1}));
    std::vector<db::DataValueRow> remonth = {value_row("E1", "F1", "202601", 1, "202612", "C2")};
    EXPECT_EQ(db::put_values(conn, remonth), (db::WriteCount{1, 0}));
    auto m = conn.prepare("SELECT month FROM data_value WHERE element_id = 'E1' AND combo_id = 'C2'");
    ASSERT_TRUE(m.step());
    EXPECT_EQ(m.text(0), "202612") << "the whole row is replaced";
}

TEST(StoreWrites, RatesCataloguesAndUnits) {
    TempDir tmp;
    auto conn = db::connect(tmp.path() / "s.db");
    // The first and third rows agree in all but the value, while the second differs in its metric,
    // which is part of the key. Three are offered, two are new, and the later 92.5 replaces 91.5.
    std::vector<db::RateRow> rates = {{"DS", "REPORTING_RATE", "202601", "D1", 91.5},
                                      {"DS", "ACTUAL_REPORTS", "202601", "D1", 40},
                                      {"DS", "REPORTING_RATE", "202601", "D1", 92.5}};
    EXPECT_EQ(db::put_rates(conn, rates), (db::WriteCount{3, 2}));
    auto st = conn.prepare("SELECT value FROM reporting_rate WHERE metric = 'REPORTING_RATE'");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.real("value"), 92.5);

    db::Catalogue elements = {{"E1", "MAL cases"}, {"E2", "ANC 1"}};
    EXPECT_EQ(db::put_elements(conn, elements), 2);
    EXPECT_EQ(db::put_elements(conn, elements), 2) << "entries offered, not entries new";
    EXPECT_EQ(db::put_elements(conn, db::Catalogue{}), 0);
    // put_combos() takes a plain std::map here and a db::Catalogue in the fixture below, and like
    // put_elements() it returns the number of entries offered.
    std::map<std::string, std::string> combos = {{"C1", "Female"}, {"default", "default"}};
    EXPECT_EQ(db::put_combos(conn, combos), 2);
    EXPECT_EQ(count(conn, "element"), 2);
    EXPECT_EQ(count(conn, "combo"), 2);

    put_tree(conn);
    // R was given no parent and no district; both must be stored as NULL and not as empty text,
    // because the queries tell units without a district apart by NULL.
    auto u = conn.prepare("SELECT * FROM orgunit WHERE id = 'R'");
    ASSERT_TRUE(u.step());
    EXPECT_TRUE(u.is_null("parent_id"));
    EXPECT_TRUE(u.is_null("district"));
    EXPECT_EQ(u.integer("level"), 2);
    EXPECT_EQ(db::put_orgunits(conn, {}), 0);
}

TEST(StoreWrites, LogImportJoinsDistinctMonthsAndStampsLocalTime) {
    TempDir tmp;
    auto conn = db::connect(tmp.path() / "s.db");
    // Out of order and with one repeat on purpose: the log has to store "202601,202603". An empty
    // list gives an empty text, as the reference import shows.
    std::vector<std::string> months = {"202603", "202601", "202603"};
    db::log_import(conn, "/x/a.csv", "data_value", months, 10, 4);
    db::log_import(conn, "/x/b.json", "reference", {}, 12, 0);
    // Importing the same file again adds a third line and does not update the first, so the log
    // keeps the history of a source.
    db::log_import(conn, "/x/a.csv", "data_value", months, 10, 0);
    auto st = conn.prepare("SELECT source, kind, months, rows_read, rows_new, imported_at FROM import_log");
    std::vector<std::string> seen;
    while (st.step()) {
        seen.push_back(st.text("source") + "|" + st.text("kind") + "|" + st.text("months") + "|" +
                       std::to_string(st.integer("rows_read")) + "|" + std::to_string(st.integer("rows_new")));
        const std::string at = st.text("imported_at");
        // The stamp has the form YYYY-MM-DDTHH:MM:SS: 10 characters of date, the T at index 10 and
        // 8 of time make 19, with no zone suffix. The assertion stops the test before the index
        // checks read past a shorter text.
        ASSERT_EQ(at.size(), 19u) << at;
        EXPECT_EQ(at[4], '-');
        EXPECT_EQ(at[10], 'T');
        EXPECT_EQ(at[16], ':');
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"/x/a.csv|data_value|202601,202603|10|4", "/x/b.json|reference||12|0",
                                              "/x/a.csv|data_value|202601,202603|10|0"}));
}

TEST(StoreFacts, MetaAndFilterIsCurrent) {
    TempDir tmp;
    auto conn = db::connect(tmp.path() / "s.db");
    EXPECT_FALSE(db::get_meta(conn, "never"));
    // With no fingerprint recorded there is nothing to disagree with, so the filter counts as
    // current. Once one is set, "abc" has to match exactly and "abd" does not.
    EXPECT_TRUE(db::filter_is_current(conn, "abc"));
    db::set_meta(conn, db::FINGERPRINT_KEY, "abc");
    EXPECT_TRUE(db::filter_is_current(conn, "abc"));
    EXPECT_FALSE(db::filter_is_current(conn, "abd"));
    db::set_meta(conn, db::FINGERPRINT_KEY, "abd");
    // Reads the fingerprint by its literal key, which ties FINGERPRINT_KEY to that text: stores
    // already written hold it under this name.
    EXPECT_EQ(db::get_meta(conn, "registry_fingerprint"), "abd");
}

TEST(StoreQueries, EmptyStore) {
    TempDir tmp;
    auto conn = db::connect(tmp.path() / "s.db");
    EXPECT_TRUE(db::months_held(conn).empty());
    EXPECT_TRUE(db::coverage_map(conn).empty());
    const db::StoreStats s = db::stats(conn);
    // With no rows the counts are zero, and the first and last month are absent instead of being
    // empty texts.
    EXPECT_EQ(s.values + s.rates + s.elements + s.orgunits + s.months, 0);
    EXPECT_FALSE(s.first_month);
    EXPECT_FALSE(s.last_month);
}

// Gives each test its own small store of seven values. The values 1 to 7 are distinct, so the
// expected sets below can name rows by value. Nothing is committed; the tests read through the
// same connection that wrote the rows. Changing a row here shifts the expectations of all the
// tests on this fixture.
class StoreQueriesFilled : public ::testing::Test {
protected:
    void SetUp() override {
        conn = db::connect(tmp.path() / "s.db");
        put_tree(conn);
        db::put_elements(conn, db::Catalogue{{"E1", "MAL confirmed cases"}, {"E2", "ANC 1st visit"}});
        db::put_combos(conn, db::Catalogue{{"default", "default"}});
        std::vector<db::DataValueRow> rows = {
            value_row("E1", "F1", "202601", 1),
            value_row("E2", "F1", "202601", 2),
            value_row("E1", "F2", "202602", 3),
            value_row("E1", "F1", "2026W5", 4, "202601"),
            value_row("E1", "OUT", "202601", 5),                 // unit outside the tree
            value_row("E3", "F2", "202603", 6, std::nullopt, "C9"),  // element and combo not catalogued
            value_row("E1", "F2", "2026", 7, std::nullopt),      // no single month
        };
        // Relies on the yearly row being the last one. A row appended after it would lose its
        // month instead.
        rows.back().month.reset();
        db::put_values(conn, rows);
    }
    // Declared before conn, so it is destroyed after it: the connection closes its file before the
    // folder holding it goes away.
    TempDir tmp;
    db::Connection conn;
};

TEST_F(StoreQueriesFilled, ValuesByMonthsDistrictAndElement) {
    // The expected values identify fixture rows. A multiset, because a join that returned a row
    // twice would go unnoticed in a plain set.
    struct Case {
        std::vector<std::string> months;
        std::optional<std::string> district;
        std::optional<std::string> like;
        std::multiset<double> expected;
    };
    // No months means no rows. An empty district and "region" in either case mean no district
    // filter, which keeps value 5 of the unit outside the tree. "Dunor" over January and February
    // gives 1, 2 and 4: value 3 belongs to Kesh and value 5 has no district. An empty name pattern
    // is no filter, while "%" is one and drops E3, which has no name to match. A month listed
    // twice does not double its rows.
    const std::vector<Case> cases = {
        {{}, std::nullopt, std::nullopt, {}},
        {{"202601"}, std::nullopt, std::nullopt, {1, 2, 4, 5}},
        {{"202601"}, "", std::nullopt, {1, 2, 4, 5}},
        {{"202601"}, "REGION", std::nullopt, {1, 2, 4, 5}},
        {{"202601"}, "region", std::nullopt, {1, 2, 4, 5}},
        {{"202601", "202602"}, "Dunor", std::nullopt, {1, 2, 4}},
        {{"202601", "202602"}, "dunor", std::nullopt, {}},  // the district itself compares exactly
        {{"202601", "202602", "202603"}, "Kesh", std::nullopt, {3, 6}},
        {{"202601", "202602"}, std::nullopt, "MAL%", {1, 3, 4, 5}},
        {{"202601"}, "Dunor", "%visit", {2}},
        {{"202603"}, std::nullopt, "%", {}},  // an uncatalogued element never matches a name pattern
        {{"202603", "202603"}, std::nullopt, "", {6}},
    };
    for (const Case& c : cases) {
        std::multiset<double> got;
        for (const db::ValueRow& r : db::values(conn, c.months, c.district, c.like)) got.insert(r.value);
        EXPECT_EQ(got, c.expected) << (c.district ? *c.district : "-") << " " << (c.like ? *c.like : "-");
    }
    std::vector<std::string> march = {"202603"};
    auto rows = db::values(conn, march);
    ASSERT_EQ(rows.size(), 1u);
    // E3 and combination C9 are missing from the catalogues, so both names come back absent while
    // the row itself stays. Facility and health area are still found through F2.
    EXPECT_FALSE(rows[0].element);
    EXPECT_FALSE(rows[0].category);
    EXPECT_EQ(rows[0].facility, "CS Beta");
    EXPECT_EQ(rows[0].health_area, "Beta");
    EXPECT_EQ(rows[0].month, "202603");
    std::vector<std::string> jan = {"202601"};
    for (const db::ValueRow& r : db::values(conn, jan)) {
        if (r.orgunit_id == "OUT") {
            EXPECT_FALSE(r.facility);
            EXPECT_FALSE(r.district);
        }
    }
}

// Rows written outside the importer may carry a NULL value (the column
// allows it): such a row is a blank, so values() leaves it out, in every
// scope and under every filter, and a reported 0 stays a row.
TEST_F(StoreQueriesFilled, NullValueIsNoRowNeverZero) {
    // Together with the fixture, February now has four rows: 3 for E1 at F2, a reported 0 for E2
    // at F1, and two blanks.
    conn.exec(
        "INSERT INTO data_value (element_id, orgunit_id, period, combo_id, value, month) VALUES "
        "('E2', 'F2', '202602', 'default', NULL, '202602'), "
        "('E1', 'F1', '202602', 'default', NULL, '202602'), "
        "('E2', 'F1', '202602', 'default', 0, '202602')");
    struct Case {
        std::vector<std::string> months;
        std::optional<std::string> district;
        std::optional<std::string> like;
        std::multiset<double> expected;
    };
    // SQLite hands out NULL as 0.0 when it is read as a number, so a blank let through would show
    // up as an extra 0; the multiset would then hold more than one. In the case of Kesh with
    // "ANC%" the single match is a blank, so nothing is left.
    const Case cases[] = {
        {{"202602"}, std::nullopt, std::nullopt, {0, 3}},
        {{"202602"}, "Kesh", std::nullopt, {3}},
        {{"202602"}, "Dunor", std::nullopt, {0}},
        {{"202602"}, std::nullopt, "ANC%", {0}},
        {{"202602"}, "Kesh", "ANC%", {}},
        {{"202601", "202602"}, std::nullopt, "MAL%", {1, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        std::multiset<double> got;
        for (const db::ValueRow& r : db::values(conn, c.months, c.district, c.like)) got.insert(r.value);
        EXPECT_EQ(got, c.expected) << (c.district ? *c.district : "-") << " " << (c.like ? *c.like : "-");
    }
}

TEST_F(StoreQueriesFilled, MonthsCoverageAndStats) {
    EXPECT_EQ(db::months_held(conn), (std::vector<std::string>{"202601", "202602", "202603"}));
    // January also has a value from OUT, but that unit is not in orgunit and so adds no district.
    // A month without values gives an empty list, not an error.
    EXPECT_EQ(db::districts_for_month(conn, "202601"), (std::vector<std::string>{"Dunor"}));
    EXPECT_EQ(db::districts_for_month(conn, "202612"), (std::vector<std::string>{}));
    const db::CoverageMap expected = {{"202601", {"Dunor"}}, {"202602", {"Kesh"}}, {"202603", {"Kesh"}}};
    EXPECT_EQ(db::coverage_map(conn), expected);
    // The values include the yearly row, while the months leave it out. Elements and units are
    // counted from their own tables, so the uncatalogued E3 does not raise the 2.
    const db::StoreStats s = db::stats(conn);
    EXPECT_EQ(s.values, 7) << "a value with no month still counts";
    EXPECT_EQ(s.rates, 0);
    EXPECT_EQ(s.elements, 2);
    EXPECT_EQ(s.orgunits, 7);
    EXPECT_EQ(s.months, 3);
    EXPECT_EQ(s.first_month, "202601");
    EXPECT_EQ(s.last_month, "202603");
}

// coverage_map finds a month's districts by walking the month's units or by
// probing each district's units, guessing from the month before which is
// cheaper: on months that make it take each way (every district, one, a
// district that reported only through its last unit, a month held only
// outside the tree, a unit without a district), it agrees with a join.
TEST(StoreQueries, CoverageAgreesWithAJoinWhicheverWayEachMonthIsRead) {
    TempDir tmp;
    auto conn = db::connect(tmp.path() / "s.db");
    // N has no district, so its values must not produce an entry. The other units hang below it,
    // three each in Ash and Brindle and two in Calder.
    std::vector<db::OrgUnitRow> units = {unit("N", "No district", 2, std::nullopt, std::nullopt, std::nullopt)};
    const std::map<std::string, std::vector<std::string>> tree = {
        {"Ash", {"A1", "A2", "A3"}}, {"Brindle", {"B1", "B2", "B3"}}, {"Calder", {"C1", "C2"}}};
    for (const auto& [district, ids] : tree)
        for (const std::string& id : ids) units.push_back(unit(id, id, 5, "N", district, "HA"));
    db::put_orgunits(conn, units);
    const std::vector<std::pair<std::string, std::vector<std::string>>> months = {
        {"202601", {"A1", "B2", "C2"}},        // no guess yet: walked
        {"202602", {"A2", "A3", "B1", "C1"}},  // every district the month before: probed
        {"202603", {"A3"}},                    // probed, Ash found at its last unit
        {"202604", {"A1", "C2"}},              // one district before: walked
        {"202605", {"OUT"}},                   // outside the tree: no entry
        {"202606", {"N", "B3"}},               // a unit without a district
        {"202607", {"A1", "B1", "C1", "OUT"}},
        {"202608", {"A2", "C1"}},
    };
    std::vector<db::DataValueRow> rows;
    for (const auto& [month, ids] : months)
        for (const std::string& id : ids) rows.push_back(value_row("E1", id, month, 1));
    rows.push_back(value_row("E2", "B2", "2026", 1, std::nullopt));  // no single month
    // The yearly row has to stay out of the coverage; it is the last one added, which is what
    // back() relies on.
    rows.back().month.reset();
    db::put_values(conn, rows);

    db::CoverageMap joined;
    // The reference answer, worked out by a plain join. The inner join drops OUT, the conditions
    // drop the yearly row and unit N, and the ordering means that each list is built sorted by
    // district.
    auto st = conn.prepare(
        "SELECT DISTINCT v.month, o.district FROM data_value v JOIN orgunit o ON o.id = v.orgunit_id "
        "WHERE v.month IS NOT NULL AND o.district IS NOT NULL ORDER BY v.month, o.district");
    while (st.step()) joined[st.text(0)].push_back(st.text(1));
    // Eight months are written and 202605 holds nothing but a unit outside the tree, so seven
    // remain. Checking the reference first keeps a broken join from agreeing with a broken
    // coverage_map().
    ASSERT_EQ(joined.size(), 7u);
    EXPECT_EQ(joined.at("202603"), (std::vector<std::string>{"Ash"}));
    EXPECT_EQ(db::coverage_map(conn), joined);
    // Asks for each month on its own as well. A month absent from the join must give an empty list
    // here, as 202605 does.
    for (const auto& [month, ids] : months) {
        const auto found = joined.find(month);
        EXPECT_EQ(db::districts_for_month(conn, month),
                  found == joined.end() ? std::vector<std::string>{} : found->second)
            << month;
    }
}

TEST_F(StoreQueriesFilled, SixDigitTextsStayTextAndRowsAnswerByNameAndPosition) {
    auto st = conn.prepare(
        "SELECT period, month, typeof(period) AS tp, typeof(month) AS tm FROM data_value WHERE period = '202602'");
    ASSERT_TRUE(st.step());
    // typeof() reports how SQLite stored this very value, not the type the column was declared
    // with, so it shows that six digits were not turned into an integer.
    EXPECT_EQ(st.text("tp"), "text");
    EXPECT_EQ(st.text("tm"), "text");
    EXPECT_EQ(st.text("month"), st.text(1));
    // Bound as a number, a month still lands as text (TEXT affinity).
    conn.exec("INSERT INTO data_value VALUES ('E7', 'F1', 202604, 'default', 1, 202604)");
    auto again = conn.prepare("SELECT typeof(month) FROM data_value WHERE element_id = 'E7'");
    ASSERT_TRUE(again.step());
    EXPECT_EQ(again.text(0), "text");
}

TEST_F(StoreQueriesFilled, QueriesUseTheIndexes) {
    // Returns the plan of a query, one step per line. The text is copied out within the same step,
    // because SQLite may reuse the memory of a column at the next one.
    auto plan = [&](const std::string& sql) {
        auto st = conn.prepare("EXPLAIN QUERY PLAN " + sql);
        std::string out;
        while (st.step()) out += std::string(st.text_view(3)) + "\n";
        return out;
    };
    EXPECT_NE(plan("SELECT * FROM data_value v WHERE v.month IN ('202601','202602')").find("data_value_month_value"),
              std::string::npos);
    // The month condition and both columns can be answered from the index, so the table itself
    // need not be read.
    const std::string coverage =
        plan("SELECT DISTINCT month, orgunit_id FROM data_value WHERE month IS NOT NULL");
    EXPECT_NE(coverage.find("COVERING INDEX data_value_month_value"), std::string::npos) << coverage;
    EXPECT_NE(plan("SELECT id FROM orgunit WHERE district = 'Dunor'").find("orgunit_district"), std::string::npos);
    EXPECT_NE(plan("SELECT id FROM element WHERE name = 'ANC 1st visit'").find("element_name"), std::string::npos);
    EXPECT_NE(plan("SELECT * FROM data_value WHERE element_id = 'E1'").find("PRIMARY KEY"), std::string::npos);
    // Both the month and the unit must appear as bound terms: the index is then searched unit by
    // unit for the district. With the month alone, all units of that month would be read and
    // filtered afterwards.
    const std::string by_district = plan(
        "SELECT v.value FROM data_value v LEFT JOIN orgunit o ON o.id = v.orgunit_id WHERE v.month IN ('202601') "
        "AND v.orgunit_id IN (SELECT id FROM orgunit WHERE district = 'Dunor')");
    EXPECT_NE(by_district.find("data_value_month_value (month=? AND orgunit_id=?)"), std::string::npos) << by_district;
    EXPECT_NE(by_district.find("orgunit_district"), std::string::npos) << by_district;
}

// The kept value count against COUNT(*) after every kind of write the
// store's writers make: new rows, rows again, changed values, a key twice in
// a batch, a writer fed row by row, a writer dropped part way by an error,
// and writes that are rolled back.
TEST(StoreValueCount, FollowsEveryWrite) {
    TempDir tmp;
    const fs::path file = tmp.path() / "s.db";
    auto conn = db::connect(file);
    EXPECT_EQ(db::value_count(conn), 0) << "a new store starts counted";
    // One write and the number of rows the table must hold after it. The steps share one store and
    // run in order, so each expected number builds on the one before, and a step added or moved
    // changes those that follow.
    struct Step {
        const char* what;
        std::function<void(db::Connection&)> write;
        std::int64_t expected;
    };
    // The rows are captured by value because the write runs later, in the loop, when the argument
    // of put() is gone.
    const auto put = [](std::vector<db::DataValueRow> rows) {
        return [rows](db::Connection& c) { db::put_values(c, rows); };
    };
    const std::vector<db::DataValueRow> three = {value_row("E1", "F1", "202601", 1), value_row("E1", "F2", "202601", 2),
                                                 value_row("E2", "F1", "2026W5", 3, "202601")};
    const Step steps[] = {
        {"three new rows", put(three), 3},
        {"the same rows again", put(three), 3},
        {"a held key with another value", put({value_row("E1", "F1", "202601", 9)}), 3},
        {"a held key in another month", put({value_row("E2", "F1", "2026W5", 3, "202602")}), 3},
        {"one key twice in a batch", put({value_row("E9", "F1", "202602", 5), value_row("E9", "F1", "202602", 6)}), 4},
        {"a held and two new keys", put({value_row("E1", "F2", "202601", 7), value_row("E5", "F2", "202601", 7),
                                         value_row("E5", "F1", "202601", 8)}),
         6},
        {"no rows", put({}), 6},
        {"a writer fed row by row, finished twice",
         [](db::Connection& c) {
             db::ValueWriter writer(c);
             writer.add(value_row("E6", "F1", "202603", 1));
             writer.add(value_row("E6", "F2", "202603", 1));
             // finish() reports the rows added since the previous finish() and leaves the writer
             // usable. The second round replaces F1 and adds F3, hence two offered and one new; a
             // third call with nothing added gives zeros. Three new rows take the total from 6 to
             // 9.
             EXPECT_EQ(writer.finish(), (db::WriteCount{2, 2}));
             writer.add(value_row("E6", "F1", "202603", 2));
             writer.add(value_row("E6", "F3", "202603", 2));
             EXPECT_EQ(writer.finish(), (db::WriteCount{2, 1}));
             EXPECT_EQ(writer.finish(), (db::WriteCount{0, 0}));
         },
         9},
        {"a writer dropped unfinished",
         [](db::Connection& c) {
             // finish() is not called, so the count has to be brought up to date when the writer
             // goes out of scope, taking the total from 9 to 11.
             db::ValueWriter writer(c);
             writer.add(value_row("E7", "F1", "202603", 1));
             writer.add(value_row("E7", "F2", "202603", 1));
         },
         11},
        {"a batch failing part way: the rows before the failure stand in the transaction",
         [](db::Connection& c) {
             // RAISE(ABORT) undoes the failing insert alone and keeps the transaction with the
             // rows before it. F1 and F2 therefore stand, F3 does not, and the total goes from 11
             // to 13. The count has to include those two although put_values() ends by throwing.
             c.exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON data_value WHEN NEW.value = 666 "
                    "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
             EXPECT_THROW(db::put_values(c, {{value_row("E8", "F1", "202603", 1), value_row("E8", "F2", "202603", 1),
                                              value_row("E8", "F3", "202603", 666)}}),
                          db::SqliteError);
             c.exec("DROP TRIGGER temp.refuse");
         },
         13},
    };
    for (const Step& step : steps) {
        step.write(conn);
        // The first check counts the rows themselves; the other two must agree with it. Checking
        // after each step names the write after which the count went astray.
        EXPECT_EQ(count(conn, "data_value"), step.expected) << step.what;
        EXPECT_EQ(db::value_count(conn), step.expected) << step.what;
        EXPECT_EQ(db::stats(conn).values, step.expected) << step.what;
    }
    conn.commit();
    conn.close();

    // Writes discarded with their transaction take their count with them.
    EXPECT_THROW(db::open_store(file,
                                [&](db::Connection& c) {
                                    db::put_values(c, {{value_row("E8", "F4", "202604", 1)}});
                                    throw std::runtime_error("stop");
                                }),
                 std::runtime_error);
    // And so do those rolled back to a savepoint taken before them.
    db::open_store(file, [](db::Connection& c) {
        // The transaction is begun by hand, so put_values() works inside one it did not open.
        // Rolling back to the savepoint takes back F5, F6 and the change of the count; RELEASE
        // then drops the savepoint and the outer transaction goes on with F7.
        c.exec("BEGIN; SAVEPOINT part");
        db::put_values(c, {{value_row("E8", "F5", "202604", 1), value_row("E8", "F6", "202604", 1)}});
        c.exec("ROLLBACK TO part; RELEASE part");
        db::put_values(c, {{value_row("E8", "F7", "202604", 1)}});
    });
    db::open_store(file, [](db::Connection& c) {
        // The 13 committed rows plus F7 make 14. F4 went with its failed block, F5 and F6 with the
        // savepoint. A count that ignored the savepoint would read 16.
        EXPECT_EQ(count(c, "data_value"), 14);
        EXPECT_EQ(db::value_count(c), 14);
    });
}

// The data_value table alone, as a store of an older release made by hand
// starts (the open adds what the schema has since gained).
constexpr const char* OLDER_VALUE_TABLE =
    "CREATE TABLE data_value (element_id TEXT NOT NULL, orgunit_id TEXT NOT NULL, period TEXT NOT NULL, "
    "combo_id TEXT NOT NULL, value REAL, month TEXT, PRIMARY KEY (element_id, orgunit_id, period, combo_id)) "
    "WITHOUT ROWID;";

// A store made before the count was kept (its tables, its rows, no count
// table): the first open counts it once, later writes keep it.
TEST(StoreValueCount, AStoreWithoutTheCountIsCountedAtItsFirstOpen) {
    TempDir tmp;
    const fs::path file = tmp.path() / "old.db";
    {
        corvane::core::store::Connection old(file);
        // Three rows and no data_value_count table: the open has to create the table and also fill
        // it from the rows, since starting at 0 would be three short.
        old.exec(std::string(OLDER_VALUE_TABLE) +
                 "INSERT INTO data_value VALUES ('E1', 'F1', '202601', 'default', 1, '202601'), "
                 "('E1', 'F2', '202601', 'default', 2, '202601'), ('E2', 'F1', '2026W5', 'default', 3, '202601');");
        old.close();
    }
    db::open_store(file, [](db::Connection& conn) {
        EXPECT_EQ(db::value_count(conn), 3);
        // The first row replaces a held key and the second is new, so the count goes from 3 to 4.
        // Later writes build on the number taken at the open.
        db::put_values(conn, {{value_row("E1", "F1", "202601", 5), value_row("E3", "F1", "202602", 1)}});
        EXPECT_EQ(db::value_count(conn), 4);
    });
    for (int i = 0; i < 2; ++i) {
        db::open_store(file, [](db::Connection& conn) {
            EXPECT_EQ(db::value_count(conn), 4) << "counted once, not again at each open";
            // The count table must keep a single row; an open that inserted one each time would
            // leave more.
            EXPECT_EQ(count(conn, "data_value_count"), 1);
        });
    }
}

// A store filled by hand (rows written by statements of its own) with its
// count row taken away: the next open counts it.
TEST(StoreValueCount, AStoreWithoutItsCountRowIsCountedOnOpen) {
    TempDir tmp;
    const fs::path file = tmp.path() / "hand.db";
    db::open_store(file, [](db::Connection& conn) {
        // Plain inserts do not pass through the writers, so the kept count would not know of them.
        // Removing its row marks the count as missing, and value_count() then falls back to
        // counting the table.
        conn.exec(
            "INSERT INTO data_value VALUES ('E1', 'F1', '202601', 'default', 1, '202601'), "
            "('E1', 'F2', '202601', 'default', 2, '202601');"
            "DELETE FROM data_value_count;");
        EXPECT_EQ(db::value_count(conn), 2) << "no count row: the rows are counted";
    });
    db::open_store(file, [](db::Connection& conn) {
        EXPECT_EQ(count(conn, "data_value_count"), 1) << "the open wrote the count";
        EXPECT_EQ(db::value_count(conn), 2);
        // A new key written through the writers on top of the count the open stored: 2 becomes 3,
        // which the last open reads back.
        db::put_values(conn, {{value_row("E2", "F1", "202601", 5)}});
    });
    db::open_store(file, [](db::Connection& conn) { EXPECT_EQ(db::value_count(conn), 3); });
}

// A store of the release that kept the count by two triggers, one run per
// row written: the open drops them and keeps their count, and the writers
// keep it from there.
TEST(StoreValueCount, AStoreWithTheCountTriggersLosesThemAndKeepsItsCount) {
    TempDir tmp;
    const fs::path file = tmp.path() / "triggers.db";
    {
        corvane::core::store::Connection old(file);
        old.exec(
            "PRAGMA recursive_triggers=ON;" + std::string(OLDER_VALUE_TABLE) +
            "CREATE TABLE data_value_count (n INTEGER NOT NULL);"
            "INSERT INTO data_value_count (n) VALUES (0);"
            "CREATE TRIGGER data_value_added AFTER INSERT ON data_value "
            "BEGIN UPDATE data_value_count SET n = n + 1; END;"
            "CREATE TRIGGER data_value_removed AFTER DELETE ON data_value "
            "BEGIN UPDATE data_value_count SET n = n - 1; END;"
            "INSERT OR REPLACE INTO data_value VALUES ('E1', 'F1', '202601', 'default', 1, '202601'), "
            "('E1', 'F2', '202601', 'default', 2, '202601'), ('E1', 'F1', '202601', 'default', 3, '202601'), "
            "('E2', 'F1', '2026W5', 'default', 3, '202601');");
        old.close();
    }
    db::open_store(file, [](db::Connection& conn) {
        EXPECT_EQ(count(conn, "sqlite_master WHERE type = 'trigger'"), 0) << "the triggers are gone";
        EXPECT_EQ(db::value_count(conn), 3) << "the triggers' count is kept";
        // Rows written past the store's writers no longer move the count.
        conn.exec("INSERT INTO data_value VALUES ('E3', 'F1', '202601', 'default', 1, '202601')");
        // One more row is in the table, yet the count stays at 3: no trigger moves it, and a count
        // row that is present is taken as it stands.
        EXPECT_EQ(db::value_count(conn), 3);
        // Takes the extra row out again, so that table and count agree before the writers go on.
        // Of the next two rows one replaces E1 and the other is new, which brings both to 4.
        conn.exec("DELETE FROM data_value WHERE element_id = 'E3'");
        db::put_values(conn, {{value_row("E1", "F1", "202601", 4), value_row("E4", "F1", "202602", 1)}});
        EXPECT_EQ(db::value_count(conn), 4);
        EXPECT_EQ(count(conn, "data_value"), 4);
    });
    db::open_store(file, [](db::Connection& conn) {
        EXPECT_EQ(count(conn, "sqlite_master WHERE type = 'trigger'"), 0);
        EXPECT_EQ(db::value_count(conn), 4);
    });
}

TEST(Connect, WaitsForAnotherProgramsLockInsteadOfFailing) {
    // Another program holds the file locked while this one opens the store:
    // the opening waits (switching the journal takes a lock too) rather than
    // failing at once with "database is locked".
    TempDir dir;
    const fs::path file = dir.path() / "corvane.db";
    corvane::core::store::Connection other(file);
    // The file is left in rollback journal mode, so connect() has a switch of the journal to make.
    // In that mode an exclusive transaction keeps readers out as well as writers, so the opening
    // meets the lock whichever way it touches the file first.
    other.exec("PRAGMA journal_mode=DELETE; CREATE TABLE held(x); BEGIN EXCLUSIVE; INSERT INTO held VALUES (1);");
    // Releases the lock after 400 ms, so connect() must be willing to wait longer than that. The
    // main thread leaves the other connection alone until join(), and the connection was declared
    // first, so it outlives the thread.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        other.exec("COMMIT");
    });
    // A throw is recorded as a failure and the test goes on. That matters because join() must
    // still be reached: destroying a thread that was not joined ends the whole program.
    EXPECT_NO_THROW({ auto conn = db::connect(file); });
    release.join();
}
