// The importer: runs of fetched files, raw copies, reference probes,
// refused files, the keep set, months, missing districts and the
// all-or-nothing rules of a run and of one file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "core/dhis2/reference.hpp"
#include "core/indicators/registry.hpp"
#include "core/paths.hpp"
#include "core/store/db.hpp"
#include "base/files.hpp"
#include "core/store/importer.hpp"
#include "fixtures.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace db = corvane::core::store::db;
namespace importer = corvane::core::store::importer;
namespace fx = corvane::testing::store;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;

namespace {

// Gives each test a temporary folder with a store of its own, by pointing CORVANE_HOME at a home
// inside it. Tests therefore start from an empty store and may change its schema, for instance
// with triggers, without touching each other.
class ImporterTest : public ::testing::Test {
protected:
    ImporterTest() : env_("CORVANE_HOME", (tmp_.path() / "home").string()) { fx::use_fixture_catalogue(); }
    // Input files lie outside the home folder, so a raw copy can be told from the file it was made
    // from.
    fs::path in(const std::string& name) const { return tmp_.path() / "downloads" / name; }
    fs::path home() const { return tmp_.path() / "home"; }
    // The table name is joined into the SQL because a name cannot be a bound parameter; pass
    // literals only. COUNT(*) yields one row even for an empty table, so the result of step()
    // needs no check.
    std::int64_t count(const char* table) {
        return db::open_store([&](db::Connection& conn) {
            auto st = conn.prepare(std::string("SELECT COUNT(*) FROM ") + table);
            st.step();
            return st.integer(0);
        });
    }
    // Gives nullopt when no row matches. The combo is not part of the query, so use it only where
    // a single combo is stored for the key.
    std::optional<double> value_of(const std::string& element, const std::string& orgunit, const std::string& period) {
        return db::open_store([&](db::Connection& conn) -> std::optional<double> {
            auto st = conn.prepare("SELECT value FROM data_value WHERE element_id = ? AND orgunit_id = ? AND period = ?");
            st.bind(1, element).bind(2, orgunit).bind(3, period);
            if (!st.step()) return std::nullopt;
            return st.real(0);
        });
    }
    std::vector<std::string> all_districts() const { return corvane::core::dhis2::reference::district_names(); }
    // The store's kept value count against a count of the rows.
    void expect_count_kept() {
        db::open_store([](db::Connection& conn) {
            auto st = conn.prepare("SELECT COUNT(*) FROM data_value");
            st.step();
            EXPECT_EQ(db::value_count(conn), st.integer(0));
        });
    }

    // The order of these two members matters: env_ is initialised from tmp_.path(), so tmp_ must
    // be declared, and so constructed, first. On destruction env_ goes first, while the folder
    // still exists.
    TempDir tmp_;
    ScopedEnv env_;
};

// Works on its own copy and keeps the order of what remains, so the result compares directly with
// a list of missing districts.
std::vector<std::string> without(std::vector<std::string> all, const std::vector<std::string>& drop) {
    std::erase_if(all, [&](const std::string& d) { return std::find(drop.begin(), drop.end(), d) != drop.end(); });
    return all;
}

// Everything a run leaves in the store that a reader sees, in a fixed order.
struct StoreContent {
    std::vector<std::string> values;  // element|orgunit|period|combo|value|month, in key order
    std::vector<std::string> log;     // source|kind|months|rows_read|rows_new, in the order written
    std::int64_t kept_count = 0;
    std::set<std::string> indexes;
    // Compares member by member, so two stores are equal only if rows, log, kept count and index
    // names all agree.
    bool operator==(const StoreContent&) const = default;
};

// Reads the store of the home that CORVANE_HOME names at the time of the call, so call it while
// the matching ScopedEnv is alive.
StoreContent content() {
    return db::open_store([](db::Connection& conn) {
        StoreContent out;
        auto v = conn.prepare("SELECT element_id, orgunit_id, period, combo_id, value, month FROM data_value "
                              "ORDER BY element_id, orgunit_id, period, combo_id");
        while (v.step()) {
            // A NULL month is written as "-", which keeps it apart from an empty text. Values are
            // written with the six decimals of std::to_string.
            out.values.push_back(v.text(0) + "|" + v.text(1) + "|" + v.text(2) + "|" + v.text(3) + "|" +
                                 std::to_string(v.real(4)) + "|" + v.optional_text(5).value_or("-"));
        }
        // The log is read by rowid, so a run that writes its log lines in another order than its
        // files does not compare equal.
        auto l = conn.prepare("SELECT source, kind, months, rows_read, rows_new FROM import_log ORDER BY rowid");
        while (l.step()) {
            out.log.push_back(l.text(0) + "|" + l.text(1) + "|" + l.text(2) + "|" + std::to_string(l.integer(3)) +
                              "|" + std::to_string(l.integer(4)));
        }
        out.kept_count = db::value_count(conn);
        // Index names are kept because an import sets an index aside while it writes; a run that
        // failed to restore it would otherwise show the same rows and pass.
        auto i = conn.prepare("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'data_value'");
        while (i.step()) out.indexes.insert(i.text(0));
        return out;
    });
}

// Flattens a row to one line so that whole runs compare as lists of strings. Only the file name is
// used, not its folder, and clashes count by number, not by content.
std::string row_text(const importer::ImportRow& row) {
    std::string out = corvane::base::path_text(row.file.filename()) + " " + row.kind + " " + std::to_string(row.read) +
                      " " + std::to_string(row.new_) + " " + row.error.value_or("") + " ";
    for (const std::string& m : row.months) out += m + ",";
    out += " clashes " + std::to_string(row.clashes.size());
    return out;
}

}  // namespace

TEST_F(ImporterTest, EmptyRunPreparesRecordsFingerprintAndCreatesNoRawFolder) {
    const importer::ImportRecord record = importer::import_files({});
    EXPECT_TRUE(record.files.empty());
    EXPECT_TRUE(record.months.empty());
    EXPECT_TRUE(record.errors.empty());
    EXPECT_TRUE(record.missing.empty());
    EXPECT_EQ(record.read, 0);
    EXPECT_EQ(record.new_, 0);
    // Must stop the test on failure, since the lines below dereference the optional. The run names
    // its raw folder even though, with nothing to copy, it does not create it.
    ASSERT_TRUE(record.raw_folder);
    EXPECT_EQ(record.raw_folder->parent_path(), home() / "raw");
    EXPECT_EQ(record.raw_folder->filename().string().size(), 15u);  // YYYYmmdd-HHMMSS
    EXPECT_FALSE(fs::exists(*record.raw_folder));
    // The catalogue tables are filled by the run's preparation, which happens even without files.
    EXPECT_GT(count("orgunit"), 0);
    EXPECT_GT(count("element"), 0);
    EXPECT_GT(count("combo"), 0);
    db::open_store([](db::Connection& conn) {
        EXPECT_EQ(db::get_meta(conn, "registry_fingerprint"), corvane::core::indicators::registry::fingerprint());
    });
    for (const char* folder : {"raw", "reports", "fetch_scripts", "inbox"}) EXPECT_TRUE(fs::is_directory(home() / folder));
}

// Eight data rows go in and three are counted as read: 12 for facility A, 4 for facility B and the
// week value 7. The two repeats, the deleted row, the empty value and the unread element are not
// counted.
TEST_F(ImporterTest, ImportsDataFilesKeepsCopiesAndReportsMonthsAndMissingDistricts) {
    std::vector<fx::Value> rows = {
        {fx::ELEMENT, "202601", fx::FACILITY_A, "12"},
        {fx::ELEMENT, "202601", fx::FACILITY_A, "12"},           // identical repeat: absorbed, no clash
        {fx::ELEMENT, "202601", fx::FACILITY_A, "15"},           // differing repeat: a clash, first kept
        {fx::ELEMENT2, "202602", fx::FACILITY_A, "3", "", "TRUE"},  // deleted
        {fx::ELEMENT2, "202602", fx::FACILITY_B, "4"},
        {fx::ELEMENT, "2026W5", fx::FACILITY_B, "7"},             // ISO week of 202601 (Thursday 29 January)
        {fx::ELEMENT2, "202602", fx::FACILITY_A, ""},             // empty value: no row
    };
    rows.push_back({fx::UNREAD, "202601", fx::FACILITY_A, "99"});  // outside the keep set
    // The byte order mark in front of the header must not keep the first column from being
    // recognised.
    const fs::path a = fx::write(in("a.csv"), "\xEF\xBB\xBF" + fx::values_csv(rows));

    const importer::ImportRecord record = importer::import_files({a});
    ASSERT_EQ(record.files.size(), 1u);
    const importer::ImportRow& row = record.files[0];
    // The message is evaluated only when the check fails, that is when an error is present, so the
    // dereference never meets an empty optional.
    EXPECT_FALSE(row.error) << *row.error;
    EXPECT_EQ(row.kind, "data_value");
    EXPECT_EQ(row.read, 3);
    EXPECT_EQ(row.new_, 3);
    EXPECT_EQ(row.months, (std::vector<std::string>{"202601", "202602"}));
    // Only 15 against the held 12 is a clash; the equal repeat is not one. Within one file the
    // first value stays, which the stored 12.0 below confirms.
    ASSERT_EQ(row.clashes.size(), 1u);
    EXPECT_EQ(row.clashes[0].held, 12);
    EXPECT_EQ(row.clashes[0].found, 15);
    // After a run that keeps raw copies, the row names the copy and not the file that was passed
    // in.
    EXPECT_EQ(row.file, *record.raw_folder / "a.csv");
    EXPECT_EQ(corvane::base::read_file(row.file), corvane::base::read_file(a)) << "the copy is unchanged";
    EXPECT_EQ(record.read, 3);
    EXPECT_EQ(record.months, row.months);
    EXPECT_EQ(value_of(fx::ELEMENT, fx::FACILITY_A, "202601"), 12.0);

    // Month 202601 holds district_a and district_b (the week value), 202602
    // only district_b.
    const std::vector<std::string> jan = without(all_districts(), {fx::DISTRICT_A, fx::DISTRICT_B});
    // District A is missing in February although the file has two rows for it: one is deleted and
    // the other is empty, so neither leaves a value.
    const std::vector<std::string> feb = without(all_districts(), {fx::DISTRICT_B});
    EXPECT_EQ(record.missing.at("202601"), jan);
    EXPECT_EQ(record.missing.at("202602"), feb);

    // An ASSERT in this lambda leaves only the lambda, not the whole test.
    db::open_store([&](db::Connection& conn) {
        auto st = conn.prepare("SELECT source, kind, months, rows_read, rows_new FROM import_log");
        ASSERT_TRUE(st.step());
        // The log names the raw copy as its source, so the entry still points at the imported
        // bytes when the download is gone.
        EXPECT_EQ(st.text("source"), row.file.string());
        EXPECT_EQ(st.text("kind"), "data_value");
        EXPECT_EQ(st.text("months"), "202601,202602");
        EXPECT_EQ(st.integer("rows_read"), 3);
        EXPECT_FALSE(st.step());
    });

    // The same file again: as many rows read, none new, a second log line.
    const importer::ImportRecord again = importer::import_files({a});
    EXPECT_EQ(again.read, 3);
    EXPECT_EQ(again.new_, 0);
    EXPECT_EQ(count("import_log"), 2);
    EXPECT_EQ(count("data_value"), 3);
    expect_count_kept();
}

TEST_F(ImporterTest, MissingFilesSameNamesAndCopiesWithoutRawCopies) {
    const std::string csv = fx::values_csv({{fx::ELEMENT, "202601", fx::FACILITY_A, "1"}});
    const fs::path one = fx::write(tmp_.path() / "x" / "a.csv", csv);
    const fs::path two = fx::write(tmp_.path() / "y" / "a.csv", csv);
    const fs::path three = fx::write(tmp_.path() / "z" / "a.csv", csv);
    // Gives this file a mode and an age that a freshly written copy would not have by chance, so
    // the checks below show that the copy takes over both.
    fs::permissions(two, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::last_write_time(two, fs::last_write_time(two) - std::chrono::hours(48));
    const fs::path gone = tmp_.path() / "gone.csv";
    const fs::path folder = tmp_.path() / "x";

    // The list mixes three files of one name with a path that does not exist and a folder. The
    // last two are reported in their places and do not stop the run.
    const importer::ImportRecord record = importer::import_files({one, gone, two, folder, three});
    ASSERT_EQ(record.files.size(), 5u);
    // The errors are positions in record.files: 1 is the absent path and 3 is the folder, which is
    // treated like a missing file.
    EXPECT_EQ(record.errors, (std::vector<std::size_t>{1, 3}));
    for (std::size_t i : record.errors) {
        const importer::ImportRow& row = record.files[i];
        EXPECT_EQ(row.error, "no such file");
        EXPECT_EQ(row.kind, "error");
        EXPECT_EQ(row.read, 0);
    }
    // With nothing to copy, a failed row keeps the path it was given.
    EXPECT_EQ(record.files[1].file, gone);
    EXPECT_EQ(record.files[0].file.filename(), "a.csv");
    // Copies of the same name get a counter before the suffix. Only names really taken count, so
    // the third a.csv becomes a_2.csv although it is fifth in the list.
    EXPECT_EQ(record.files[2].file.filename(), "a_1.csv");
    EXPECT_EQ(record.files[4].file.filename(), "a_2.csv");
    EXPECT_EQ(fs::last_write_time(record.files[2].file), fs::last_write_time(two));
    EXPECT_EQ(fs::status(record.files[2].file).permissions(), fs::status(two).permissions());
    // Each of the three files reads its one row, but all hold the same key, so only the first
    // file's row is new.
    EXPECT_EQ(record.read, 3);
    EXPECT_EQ(record.new_, 1);

    // keep_raw off: the given paths are read, nothing lands under raw/.
    const importer::ImportRecord direct = importer::import_files({one}, false);
    EXPECT_FALSE(direct.raw_folder);
    EXPECT_EQ(direct.files[0].file, one);
    // The three copies are those of the first run. A copy made by the second run would raise the
    // number to four.
    std::size_t copies = 0;
    for (const auto& entry : fs::recursive_directory_iterator(home() / "raw")) copies += entry.is_regular_file();
    EXPECT_EQ(copies, 3u);
}

TEST_F(ImporterTest, ReferenceProbesAndJsonFilesThatAreNot) {
    // The upper-case suffix and the byte order mark must both be accepted for a probe.
    const fs::path probe = fx::write(in("reference_probe.JSON"), "\xEF\xBB\xBF" + fx::probe_json(1234));
    const fs::path other = fx::write(in("settings.json"), "{\"window\": {\"width\": 800}}");
    // Cut off after its first member, so it carries the marker of a probe but does not parse as
    // JSON.
    const fs::path broken = fx::write(in("broken.json"), "{\"corvane_reference\": \"rh\", ");
    const fs::path probe_as_csv = fx::write(in("probe.csv"), fx::probe_json(3));

    const importer::ImportRecord record = importer::import_files({probe, other, broken, probe_as_csv});
    ASSERT_EQ(record.files.size(), 4u);
    const importer::ImportRow& kept = record.files[0];
    EXPECT_FALSE(kept.error);
    EXPECT_EQ(kept.kind, "reference");
    // For a probe, the number read is its count of data elements. None count as new, because they
    // are not stored values.
    EXPECT_EQ(kept.read, 1234);
    EXPECT_EQ(kept.new_, 0);
    EXPECT_TRUE(kept.months.empty());
    EXPECT_TRUE(fs::exists(home() / "reference" / "dhis2_reference.json"));

    EXPECT_EQ(record.files[1].error, "settings.json is a JSON file but not an CORVANE reference file.");
    // Only the presence of an error is checked here, as the wording of a parse failure is not
    // fixed by this test.
    ASSERT_TRUE(record.files[2].error);
    EXPECT_EQ(record.files[2].kind, "error");
    // Any other suffix goes to the export reader, whatever its content.
    EXPECT_FALSE(record.files[3].error);
    EXPECT_EQ(record.files[3].kind, "data_value");
    // The JSON text yields no data rows, which is a valid empty import and not an error; it still
    // gets a log line.
    EXPECT_EQ(record.files[3].read, 0);

    // The run's total adds up unlike things: 1234 data elements of the probe and no rows from
    // probe.csv.
    EXPECT_EQ(record.read, 1234);
    EXPECT_EQ(record.errors, (std::vector<std::size_t>{1, 2}));
    db::open_store([](db::Connection& conn) {
        auto st = conn.prepare("SELECT kind, months, rows_read, rows_new FROM import_log ORDER BY rowid");
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.text("kind"), "reference");
        EXPECT_EQ(st.text("months"), "");
        EXPECT_EQ(st.integer("rows_read"), 1234);
        EXPECT_EQ(st.integer("rows_new"), 0);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.text("kind"), "data_value");
        EXPECT_FALSE(st.step()) << "failed files write no log line";
    });
}

TEST_F(ImporterTest, HtmlLoginPageIsRefusedStoresNothingAndKeepsItsCopy) {
    // The blank line and the spaces before the doctype show that the page is recognised by its
    // content, past leading white space and despite the .csv suffix.
    const fs::path page = fx::write(in("CORVANE_2026Q1_REGION_part1.csv"),
                                    "\r\n  <!DOCTYPE html><html><body>Login</body></html>");
    const importer::ImportRecord record = importer::import_files({page});
    ASSERT_EQ(record.errors.size(), 1u);
    EXPECT_EQ(record.files[0].error,
              "CORVANE_2026Q1_REGION_part1.csv is an HTML page, not a CSV export. The DHIS2 session had probably "
              "expired when it was fetched; log in and fetch it again.");
    // The copy is made even though the file is refused, so the page can still be looked at
    // afterwards.
    EXPECT_TRUE(fs::exists(*record.raw_folder / "CORVANE_2026Q1_REGION_part1.csv"));
    EXPECT_EQ(count("data_value"), 0);
    EXPECT_EQ(count("import_log"), 0);
}

TEST_F(ImporterTest, RatesAndBundles) {
    // The rows differ in metric or period, so they are three keys: the quarterly rate of 80, the
    // monthly report count and, from the bare data set id, a monthly rate of 100.
    const fs::path rates = fx::write(in("rates.csv"), fx::rates_csv({{fx::DATASET + ".REPORTING_RATE", "2026Q1", fx::FACILITY_A, "80"},
                                                                     {fx::DATASET + ".ACTUAL_REPORTS", "202601", fx::FACILITY_A, "1"},
                                                                     {fx::DATASET, "202601", fx::FACILITY_A, "100"}}));
    // A bundle is one text file with a scope line followed by sections, each opened by a line that
    // names the file it holds. This one mixes data values with rates.
    const std::string bundle_text = "#### LM-EPI-BUNDLE scope=REGION period=202603\n#### FILE: values.csv\n" +
                                    fx::values_csv({{fx::ELEMENT, "202603", fx::FACILITY_A, "5"}}) +
                                    "#### FILE: rates_202604.csv\n" +
                                    fx::rates_csv({{fx::DATASET + ".EXPECTED_REPORTS", "202604", fx::FACILITY_B, "1"}});
    const fs::path bundle = fx::write(in("bundle.txt"), bundle_text);

    const importer::ImportRecord record = importer::import_files({rates, bundle});
    ASSERT_TRUE(record.errors.empty());
    const importer::ImportRow& r = record.files[0];
    EXPECT_EQ(r.kind, "reporting_rate");
    EXPECT_EQ(r.read, 3);
    EXPECT_EQ(r.new_, 3) << "a dx without metric is the REPORTING_RATE of its period";
    // The quarter 2026Q1 adds no month; only the two monthly rows do.
    EXPECT_EQ(r.months, (std::vector<std::string>{"202601"}));
    const importer::ImportRow& b = record.files[1];
    EXPECT_EQ(b.kind, "bundle");
    EXPECT_EQ(b.read, 2);
    EXPECT_EQ(b.new_, 2);
    EXPECT_EQ(b.months, (std::vector<std::string>{"202603"})) << "a bundle's rates add no month";
    // The run's months are those of its files taken together: 202601 from the rates file and
    // 202603 from the bundle. The bundle's rates of 202604 stay out here too.
    EXPECT_EQ(record.months, (std::vector<std::string>{"202601", "202603"}));
    // A month given by rates only lacks every district.
    EXPECT_EQ(record.missing.at("202601"), all_districts());
    EXPECT_EQ(record.missing.at("202603"), without(all_districts(), {fx::DISTRICT_A}));
    // Three rows from the rates file and one from the bundle land in the same table.
    EXPECT_EQ(count("reporting_rate"), 4);
}

TEST_F(ImporterTest, AHeldFingerprintIsKept) {
    // Puts a fingerprint in place before the first run, so that the run finds one already recorded
    // and must not replace it with that of the current registry.
    db::open_store([](db::Connection& conn) { db::set_meta(conn, "registry_fingerprint", "0123456789abcdef"); });
    importer::import_files({});
    db::open_store([](db::Connection& conn) {
        EXPECT_EQ(db::get_meta(conn, "registry_fingerprint"), "0123456789abcdef");
    });
}

TEST_F(ImporterTest, MissingDistrictsAnswersEveryMonthOnce) {
    importer::import_files({fx::write(in("a.csv"), fx::values_csv({{fx::ELEMENT, "202601", fx::FACILITY_A, "1"}}))});
    db::open_store([&](db::Connection& conn) {
        // Out of order and with a repeat on purpose: the answer has one entry for each distinct
        // month, sorted by month. 202602 was never imported and still gets an entry, with every
        // district missing.
        const std::vector<std::string> months = {"202602", "202601", "202602"};
        const auto missing = importer::missing_districts(conn, months);
        ASSERT_EQ(missing.size(), 2u);
        EXPECT_EQ(missing.begin()->first, "202601");
        EXPECT_EQ(missing.at("202601"), without(all_districts(), {fx::DISTRICT_A}));
        EXPECT_EQ(missing.at("202602"), all_districts());
    });
}

TEST_F(ImporterTest, AFileFailingPartWayLeavesNothingOfItself) {
    const fs::path good = fx::write(in("good.csv"), fx::values_csv({{fx::ELEMENT, "202601", fx::FACILITY_A, "1"}}));
    const fs::path bad = fx::write(in("bad.csv"), fx::values_csv({{fx::ELEMENT, "202602", fx::FACILITY_A, "1"},
                                                                  {fx::ELEMENT, "202602", fx::FACILITY_B, "2"},
                                                                  {fx::ELEMENT, "202603", fx::FACILITY_A, "666"}}));
    // Everything runs over one connection because a TEMP trigger exists only on the connection
    // that made it. The throw is caught inside the lambda, so open_store sees a normal return.
    db::open_store([&](db::Connection& conn) {
        // import_file works on a connection the caller has prepared; import_files, in contrast,
        // does this step itself.
        importer::prepare(conn);
        // The third row of bad.csv fails inside the store.
        conn.exec(
            "CREATE TEMP TRIGGER refuse BEFORE INSERT ON data_value WHEN NEW.value = 666 "
            "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
        const importer::ImportRow first = importer::import_file(conn, good);
        EXPECT_FALSE(first.error);
        EXPECT_THROW(importer::import_file(conn, bad), db::SqliteError);
        // The caller goes on: the good file stands, nothing of bad.csv is left.
        auto st = conn.prepare("SELECT COUNT(*) FROM data_value");
        st.step();
        EXPECT_EQ(st.integer(0), 1);
        EXPECT_EQ(db::value_count(conn), 1) << "the file's rows went with its savepoint, and so did their count";
        auto log = conn.prepare("SELECT COUNT(*) FROM import_log");
        log.step();
        // The one log line is that of good.csv; the failed file must not leave an entry either.
        EXPECT_EQ(log.integer(0), 1);
    });
    // Read again over a new connection, to show that the good file was committed and not merely
    // visible to the connection that wrote it.
    EXPECT_EQ(count("data_value"), 1);
    expect_count_kept();
    EXPECT_EQ(value_of(fx::ELEMENT, fx::FACILITY_A, "202601"), 1.0);
}

// A comment over two lines, as DHIS2 exports it, is one record. A file cut
// inside such a comment (its second line lost) ends inside the comment's
// quote: it is refused whole, naming the line of the quote, its raw copy
// kept, while the run's other files go in.
TEST_F(ImporterTest, AFileEndingInsideAQuotedFieldIsRefusedWholeAndTheOthersGoIn) {
    // Two records spread over four lines after the header: the first comment holds an LF and
    // doubled quotes, the second a CR LF. Counting lines instead of records would give a wrong
    // number read.
    const fs::path before = fx::write(
        in("CORVANE_2026Q1_Dunor_part1.csv"),
        fx::plain_values_csv({{fx::ELEMENT, "202601", fx::FACILITY_A, "12", "", "false",
                               "\"counted twice\nsee register, page 4 \"\"R2\"\"\""},
                              {fx::ELEMENT2, "202601", fx::FACILITY_A, "3", "", "false", "\"a\r\nb\""}}));
    // 4,800 rows, the comment of row 2,400 (line 2,401) cut after its first line.
    std::vector<fx::Value> many;
    for (int year = 1900; year < 2100; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const std::string period = std::to_string(year * 100 + month);
            for (const std::string& facility : {fx::FACILITY_A, fx::FACILITY_B}) {
                many.push_back({fx::ELEMENT, period, facility, std::to_string(month)});
                // The quote is opened and never closed, so all the rows after it become part of
                // this one comment up to the end of the file.
                if (many.size() == 2400) many.back().comment = "\"counted twice";
            }
        }
    }
    const fs::path cut = fx::write(in("CORVANE_2026Q1_Dunor_part2.csv"), fx::plain_values_csv(many));
    const fs::path after =
        fx::write(in("CORVANE_2026Q1_Dunor_part3.csv"), fx::values_csv({{fx::ELEMENT, "202603", fx::FACILITY_B, "7"}}));

    const importer::ImportRecord record = importer::import_files({before, cut, after});
    ASSERT_EQ(record.files.size(), 3u);
    EXPECT_EQ(record.errors, (std::vector<std::size_t>{1}));
    EXPECT_EQ(record.files[1].error, "CORVANE_2026Q1_Dunor_part2.csv ends inside the quoted field opened on line "
                                     "2401: the file was cut short; fetch it again.");
    // The refused file is kept byte for byte, as evidence of what was fetched.
    EXPECT_EQ(corvane::base::read_file(*record.raw_folder / "CORVANE_2026Q1_Dunor_part2.csv"),
              corvane::base::read_file(cut));
    EXPECT_EQ(record.files[0].read, 2);
    EXPECT_EQ(record.files[2].read, 1);
    EXPECT_EQ(record.read, 3);
    // The months of the refused file, 190001 to 209912, must not show up in the run's months.
    EXPECT_EQ(record.months, (std::vector<std::string>{"202601", "202603"}));
    EXPECT_EQ(count("data_value"), 3);
    EXPECT_EQ(count("import_log"), 2);
    expect_count_kept();
    EXPECT_EQ(value_of(fx::ELEMENT, fx::FACILITY_A, "202601"), 12.0);
    EXPECT_EQ(value_of(fx::ELEMENT2, fx::FACILITY_A, "202601"), 3.0);
    EXPECT_EQ(value_of(fx::ELEMENT, fx::FACILITY_B, "202603"), 7.0);
    // 190001 is the first row of the cut file, long before the open quote, so even rows that were
    // read whole are not kept.
    EXPECT_EQ(value_of(fx::ELEMENT, fx::FACILITY_A, "190001"), std::nullopt) << "nothing of the cut file is held";
}

TEST_F(ImporterTest, AnErrorEscapingARunDropsAllItsFilesButKeepsThePreparation) {
    const fs::path one = fx::write(in("one.csv"), fx::values_csv({{fx::ELEMENT, "202601", fx::FACILITY_A, "1"}}));
    const fs::path two = fx::write(in("two.csv"), fx::values_csv({{fx::ELEMENT, "202602", fx::FACILITY_A, "666"}}));
    // A store write that fails in the second file.
    db::open_store([](db::Connection& conn) {
        conn.exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON data_value WHEN NEW.value = 666 "
            "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    });
    // A refused file is reported in its row, but an error of the store leaves the run as an
    // exception, and one.csv, though written without fault, goes with it.
    EXPECT_THROW(importer::import_files({one, two}), db::SqliteError);
    EXPECT_EQ(count("data_value"), 0);
    EXPECT_EQ(count("import_log"), 0);
    expect_count_kept();
    EXPECT_GT(count("orgunit"), 0) << "the preparation was committed";
    // The whole set is compared, so an index that is lost and one that is left over both fail
    // here.
    EXPECT_EQ(content().indexes, std::set<std::string>{"data_value_month_value"})
        << "the index a first import sets aside comes back with the rollback";
    // A run that fails records no fingerprint, although its preparation stays.
    db::open_store([](db::Connection& conn) { EXPECT_FALSE(db::get_meta(conn, "registry_fingerprint")); });
}

// A run gathers its files' data values and writes them in groups, in key
// order; whatever the group size, the store, the log and every file's row
// are those that writing the files one by one, in turn, gives: the later
// row of a key wins, the file whose row came first counts it as new, a
// refused file adds nothing, a file larger than a group stands alone, and
// a run into a filled store counts only the keys it did not hold.
TEST_F(ImporterTest, GroupedWritesGiveWhatWritingTheFilesInTurnGives) {
    using fx::ELEMENT, fx::ELEMENT2, fx::FACILITY_A, fx::FACILITY_B;
    // The files overlap on purpose. The value of ELEMENT at facility A in 202601 goes from 1 in
    // a.csv to 10 in b.csv and 100 in c.csv, and the last one stands. Inside b.csv the 202602
    // value is given as 5 and then 6, which is a clash within one file. The probe, the login page
    // and the rates lie between the data files to show that they do not disturb the order.
    const std::vector<fs::path> first = {
        fx::write(in("a.csv"), fx::values_csv({{ELEMENT, "202601", FACILITY_A, "1"},
                                               {ELEMENT, "202601", FACILITY_B, "2"},
                                               {ELEMENT2, "202601", FACILITY_A, "3"}})),
        fx::write(in("reference_probe.json"), fx::probe_json(12)),
        fx::write(in("b.csv"), fx::values_csv({{ELEMENT2, "202602", FACILITY_B, "4"},
                                               {ELEMENT, "202601", FACILITY_A, "10"},
                                               {ELEMENT, "202602", FACILITY_A, "5"},
                                               {ELEMENT, "202602", FACILITY_A, "6"},
                                               {ELEMENT, "2026W5", FACILITY_A, "7"}})),
        fx::write(in("login.csv"), "<!DOCTYPE html><html><body>Login</body></html>"),
        fx::write(in("rates.csv"), fx::rates_csv({{fx::DATASET + ".ACTUAL_REPORTS", "202601", FACILITY_A, "1"}})),
        fx::write(in("big.csv"), fx::values_csv({{ELEMENT, "202603", FACILITY_B, "8"},
                                                 {ELEMENT, "202601", FACILITY_B, "20"},
                                                 {ELEMENT2, "202603", FACILITY_A, "9"},
                                                 {ELEMENT2, "202604", FACILITY_A, "11"},
                                                 {ELEMENT, "202604", FACILITY_A, "12"},
                                                 {ELEMENT, "202605", FACILITY_A, "13"},
                                                 {ELEMENT, "202605", FACILITY_B, "14"},
                                                 {ELEMENT2, "202605", FACILITY_B, "15", "", "true"}})),
        fx::write(in("c.csv"), fx::values_csv({{ELEMENT, "202601", FACILITY_A, "100"},
                                               {ELEMENT2, "202603", FACILITY_B, "16"},
                                               {fx::UNREAD, "202603", FACILITY_B, "17"}})),
    };
    // Runs into the store that the first run filled. In d.csv only 202606 is a new key. In e.csv
    // the same key comes again with 21 and is no longer new, so only the row of facility B counts,
    // even when both files are written in one group.
    const std::vector<fs::path> second = {
        fx::write(in("d.csv"), fx::values_csv({{ELEMENT, "202601", FACILITY_A, "100"},
                                               {ELEMENT, "202606", FACILITY_A, "18"},
                                               {ELEMENT2, "202603", FACILITY_B, "19"}})),
        fx::write(in("e.csv"), fx::values_csv({{ELEMENT, "202606", FACILITY_A, "21"},
                                               {ELEMENT, "202606", FACILITY_B, "22"}})),
    };

    // The files one by one over one connection, as the migration writes them.
    std::vector<std::string> one_by_one_rows;
    std::vector<StoreContent> one_by_one;
    {
        // The reference result gets a home of its own, and the override ends with this block.
        ScopedEnv other_home("CORVANE_HOME", (tmp_.path() / "home-in-turn").string());
        for (const auto* run : {&first, &second}) {
            db::open_store([&](db::Connection& conn) {
                importer::prepare(conn);
                for (const fs::path& file : *run) {
                    // One call for each file, each written before the next is read, gives the rows
                    // and counts that the grouped runs must reproduce.
                    one_by_one_rows.push_back(row_text(importer::import_file(conn, file, importer::keep_set())));
                }
            });
            // A snapshot is taken after each run, so a difference can be placed in the import into
            // an empty store or in the one into a filled store.
            one_by_one.push_back(content());
        }
    }
    // a: 3 keys; b: 3 more (one key repeated, one held from a); big: 6 more
    // (one held, one deletion row); c: 1 more (one held, one element unread).
    ASSERT_EQ(one_by_one[0].values.size(), 13u);
    EXPECT_EQ(one_by_one[0].kept_count, 13);

    // With 1, every data file is larger than a group; with 6, only big.csv is, with its seven rows
    // that are not deleted; with 1000, a whole run fits into one group. The sizes between end
    // groups at different files.
    for (const std::size_t group : {std::size_t{1}, std::size_t{3}, std::size_t{6}, std::size_t{10}, std::size_t{1000}}) {
        SCOPED_TRACE("groups of " + std::to_string(group) + " rows");
        // A fresh home for each size, so that every first run meets an empty store.
        ScopedEnv run_home("CORVANE_HOME", (tmp_.path() / ("home-" + std::to_string(group))).string());
        // The call gives back the former size, which is put back below so that later tests run
        // with the usual grouping.
        const std::size_t before = importer::detail::set_group_rows(group);
        std::vector<std::string> rows;
        std::vector<StoreContent> stores;
        for (const auto* run : {&first, &second}) {
            // Raw copies are off because the log holds the path of each source. Copies would lie
            // under a different home for each size and the logs could not be equal.
            const importer::ImportRecord record = importer::import_files(*run, false);
            for (const importer::ImportRow& row : record.files) rows.push_back(row_text(row));
            stores.push_back(content());
        }
        importer::detail::set_group_rows(before);
        // Holds the rows of both runs in file order, so a count credited to the wrong file of a
        // group shows here even when the stored values are right.
        EXPECT_EQ(rows, one_by_one_rows);
        EXPECT_EQ(stores[0], one_by_one[0]);
        EXPECT_EQ(stores[1], one_by_one[1]);
        EXPECT_EQ(stores[1].indexes, std::set<std::string>{"data_value_month_value"});
    }
}
