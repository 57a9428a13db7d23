// The command lines corvane-import and corvane-migrate, run as programs
// from a program folder of their own (fixture catalogue and definitions
// beside them) with a temporary user home.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

#include "base/files.hpp"
#include "base/process.hpp"
#include "core/dhis2/reference.hpp"
#include "core/indicators/registry.hpp"
#include "core/store/db.hpp"
#include "fixtures.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace db = corvane::core::store::db;
namespace fx = corvane::testing::store;
using corvane::base::path_text;
using corvane::testing::run_program;
using corvane::testing::TempDir;

namespace {

// getline drops the line break and adds no empty entry for a final one, but a blank line in the
// middle stays as "". So "a\n\nb\n" gives three entries, and the fixed indexes and line counts in
// the tests depend on that.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Builds the expected end of a "still holds no data for" line from the reference list, in that
// list's order. The count is taken after the dropped names are left out, so the expectation
// follows the reference data instead of a number typed here.
std::string joined_districts_without(const std::vector<std::string>& drop) {
    std::string out;
    int n = 0;
    for (const std::string& d : corvane::core::dhis2::reference::district_names()) {
        if (std::find(drop.begin(), drop.end(), d) != drop.end()) continue;
        // n is read before it is raised, so the first kept name gets no comma in front, and after
        // the loop n is the number of names kept.
        out += (n++ ? ", " : "") + d;
    }
    return std::to_string(n) + " district(s): " + out;
}

// GoogleTest builds a new fixture object for each test, so the tests share no program folder, user
// home or store. A test writes its input files, starts the real programs through run() and then
// opens the store they left behind, in its own process.
class CommandLine : public ::testing::Test {
protected:
    CommandLine() {
        fx::use_fixture_catalogue();
        prog_ = fx::program_folder(tmp_.path() / "prog", {"corvane-import", "corvane-migrate"});
        fs::create_directories(user());
    }
    // A profile folder whose name is not ASCII, as C:\Users\Hélène.
    fs::path user() const { return tmp_.path() / "Users" / corvane::base::path_from("Hélène"); }
    // The constructor makes user() but not this folder, so a test can tell from a missing
    // corvane.db that a program stopped before it touched the store.
    fs::path home() const { return user() / "CORVANE"; }
    // The two archive folders of the older tools, which corvane-migrate and --reimport look
    // through. They exist only in tests that write into them, and the programs must cope when they
    // are absent.
    fs::path district_tree() const { return user() / "LM-Halvern-Reports"; }
    fs::path epi_tree() const { return user() / "LM-EPI-Reports"; }
    fs::path download(const std::string& name) const { return user() / "Downloads" / name; }

    struct Run {
        int status;
        std::string out;
        std::string err;
    };
    // The child's environment: the temporary user's home (the data home is
    // then ~/CORVANE), no CORVANE_HOME.
    std::vector<std::pair<std::string, std::optional<std::string>>> user_env() const {
        auto env = corvane::testing::home_env(user());
        env.emplace_back("CORVANE_HOME", std::nullopt);
        return env;
    }
    // Runs a program of the program folder as the temporary user.
    Run run(const std::string& program, const std::vector<std::string>& args = {}) const {
        corvane::base::ProcessOptions options;
        options.env = user_env();
        // With the streams apart a test can demand an empty standard output while the message is
        // on the error stream, and can count report lines exactly.
        options.separate_errors = true;
        options.timeout = std::chrono::minutes(5);
        const auto r = corvane::base::run_process(prog_ / corvane::testing::program_file_name(program), args, options);
        // lines_of splits at "\n" alone, so a carriage return left at the end of a line would
        // break the exact comparisons.
        return {r.exit_code, corvane::testing::unix_lines(r.output), corvane::testing::unix_lines(r.errors)};
    }
    // Gives nullopt when no row matches, which keeps "not stored" apart from a stored 0. The key
    // has a fourth part, seen as 'default' in the clash line of the migration, that the query does
    // not ask for, so use it where one row fits the three arguments.
    std::optional<double> value_of(const std::string& element, const std::string& orgunit, const std::string& period) {
        return db::open_store(home() / "corvane.db", [&](db::Connection& conn) -> std::optional<double> {
            auto st = conn.prepare("SELECT value FROM data_value WHERE element_id = ? AND orgunit_id = ? AND period = ?");
            st.bind(1, element).bind(2, orgunit).bind(3, period);
            if (!st.step()) return std::nullopt;
            return st.real(0);
        });
    }

    TempDir tmp_;
    fs::path prog_;
};

}  // namespace

// Status 2 stands for a wrong command line, while status 1 is what the other tests expect when a
// file fails.
TEST_F(CommandLine, ImportWithoutFilesIsAUsageError) {
    const Run r = run("corvane-import");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("name the files to import, or pass --reimport"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // The arguments have to be checked before the store is opened, or a mistyped command would
    // leave a database behind.
    EXPECT_FALSE(fs::exists(home() / "corvane.db"));

    const Run help = run("corvane-import", {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Import fetched DHIS2 files."), std::string::npos);
    EXPECT_NE(help.out.find("read every kept raw file again under current definitions"), std::string::npos);
}

// Four arguments with four outcomes: a good CSV, a reference JSON, an HTML page and a missing
// file. One failure is enough for status 1, yet the good file is still stored.
TEST_F(CommandLine, ImportPrintsTheReport) {
    const fs::path a = fx::write(download("CORVANE_2026Q1_REGION_part1.csv"),
                                 fx::values_csv({{fx::ELEMENT, "202601", fx::FACILITY_A, "12"},
                                                 {fx::ELEMENT2, "202602", fx::FACILITY_A, "4"},
                                                 {fx::ELEMENT2, "202602", fx::FACILITY_B, "5"}}));
    const fs::path probe = fx::write(download("reference_probe.json"), fx::probe_json(1234));
    // The name looks like any other export, so the importer has to recognise the page from its
    // content.
    const fs::path html = fx::write(download("CORVANE_2026Q1_REGION_part2.csv"), "<html>" + std::string(300, 'x'));
    const Run r = run("corvane-import", {path_text(a), path_text(probe), path_text(html), path_text(user() / "gone.csv")});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    // Four file lines, a blank one, the totals, the raw folder and one coverage line for each of
    // the two months make nine.
    ASSERT_EQ(lines.size(), 9u) << r.out;
    EXPECT_EQ(lines[0], "  ok      CORVANE_2026Q1_REGION_part1.csv: 3 rows, 3 new, data_value, 202601..202602");
    EXPECT_EQ(lines[1], "  kept    reference_probe.json: reference metadata for 1234 elements");
    const std::string refusal =
        "CORVANE_2026Q1_REGION_part2.csv is an HTML page, not a CSV export. The DHIS2 session had probably expired "
        "when it was fetched; log in and fetch it again.";
    // The import report cuts a reason at 140 characters. This sentence has 153, so the printed
    // line ends in "log in and fe".
    EXPECT_EQ(lines[2], "  FAILED  CORVANE_2026Q1_REGION_part2.csv: " + refusal.substr(0, 140));
    EXPECT_EQ(lines[3], "  FAILED  gone.csv: no such file");
    EXPECT_EQ(lines[4], "");
    // 1,237 is the 3 CSV rows plus the 1234 elements of the probe. The refused and the missing
    // file add nothing, and the probe does not count as new values. The time varies from run to
    // run, so the line is checked at its two ends.
    EXPECT_TRUE(lines[5].starts_with("4 file(s), 1,237 rows read, 3 new, in ")) << lines[5];
    EXPECT_TRUE(lines[5].ends_with("s"));
    // Joining an empty name adds a closing separator, so the text must name a folder inside raw
    // and not raw itself.
    ASSERT_TRUE(lines[6].starts_with("Raw copies kept in " + path_text(home() / "raw" / ""))) << lines[6];
    // The name of the run's folder is not known beforehand, so it is read from the report.
    // path_from is needed because the path contains the non-ASCII user name.
    const fs::path raw_folder = corvane::base::path_from(lines[6].substr(std::string("Raw copies kept in ").size()));
    EXPECT_TRUE(fs::exists(raw_folder / "CORVANE_2026Q1_REGION_part1.csv"));
    // A refused file is kept too: the copy does not depend on whether the file could be read.
    EXPECT_TRUE(fs::exists(raw_folder / "CORVANE_2026Q1_REGION_part2.csv"));
    // In 202601 facility A alone has a row, so one district is left out of the missing list. In
    // 202602 both facilities have one, so two are.
    EXPECT_EQ(lines[7], "  202601: the store still holds no data for " + joined_districts_without({fx::DISTRICT_A}));
    EXPECT_EQ(lines[8], "  202602: the store still holds no data for " +
                            joined_districts_without({fx::DISTRICT_A, fx::DISTRICT_B}));
    EXPECT_EQ(value_of(fx::ELEMENT, fx::FACILITY_A, "202601"), 12.0);
}

// A file cut inside a quoted comment is never "ok": it fails with the line
// of the quote, the others go in, and the exit status is 1.
TEST_F(CommandLine, AFileEndingInsideAQuotedFieldFailsAndTheOthersGoIn) {
    // The quoted comment holds both a line break and a comma, and its quote is closed. The file
    // must still count as 2 rows, so neither character may end the field.
    const fs::path whole = fx::write(download("CORVANE_2026Q1_Dunor_part1.csv"),
                                     fx::plain_values_csv({{fx::ELEMENT, "202601", fx::FACILITY_A, "12", "", "false",
                                                            "\"counted twice\nsee register, page 4\""},
                                                           {fx::ELEMENT2, "202602", fx::FACILITY_A, "4"}}));
    const fs::path cut = fx::write(download("CORVANE_2026Q1_Dunor_part2.csv"),
                                   fx::plain_values_csv({{fx::ELEMENT, "202603", fx::FACILITY_A, "5"},
                                                         {fx::ELEMENT, "202603", fx::FACILITY_B, "6", "", "false",
                                                          "\"counted twice"},
                                                         {fx::ELEMENT2, "202603", fx::FACILITY_B, "7"}}));
    const Run r = run("corvane-import", {path_text(whole), path_text(cut)});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 4u) << r.out;
    EXPECT_EQ(lines[0], "  ok      CORVANE_2026Q1_Dunor_part1.csv: 2 rows, 2 new, data_value, 202601..202602");
    // The name appears twice because the report puts it in front of a message that already begins
    // with it.
    EXPECT_EQ(lines[1], "  FAILED  CORVANE_2026Q1_Dunor_part2.csv: CORVANE_2026Q1_Dunor_part2.csv ends inside the "
                        "quoted field opened on line 3: the file was cut short; fetch it again.");
    // The 2 rows are those of the whole file. Rows of the cut file are not counted, not even the
    // complete one before the quote.
    EXPECT_TRUE(lines[3].starts_with("2 file(s), 2 rows read, 2 new, in ")) << lines[3];
    EXPECT_EQ(value_of(fx::ELEMENT, fx::FACILITY_A, "202601"), 12.0);
    // This row stood complete before the open quote. Its absence shows that a file goes in as a
    // whole or not at all.
    EXPECT_EQ(value_of(fx::ELEMENT, fx::FACILITY_A, "202603"), std::nullopt);
}

TEST_F(CommandLine, AllFilesMissingNamesNoRawFolderThatWasNeverMade) {
    const Run r = run("corvane-import", {path_text(user() / "a.csv"), path_text(user() / "b.csv")});
    EXPECT_EQ(r.status, 1);
    // Two failures, a blank line and the totals. With no month imported there is no coverage line
    // either.
    EXPECT_EQ(lines_of(r.out).size(), 4u) << r.out;
    EXPECT_NE(r.out.find("  FAILED  a.csv: no such file\n  FAILED  b.csv: no such file\n\n2 file(s), 0 rows read, 0 new, in "),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Raw copies kept in"), std::string::npos) << r.out;
}

// The outcome rests on reading order: the older tools' trees come first and the raw copies last,
// so the fetched 2 is written after the archive's 1. The other way round, the old value could
// stand.
TEST_F(CommandLine, ReimportLetsNewerDataWin) {
    // The older tool's archive holds an old value for a key; a later fetch,
    // imported with a raw copy, holds the corrected one.
    fx::write(district_tree() / "raw" / "LM_202401_Dunor.csv",
              fx::values_csv({{fx::ELEMENT, "202401", fx::FACILITY_A, "1"}, {fx::UNREAD, "202401", fx::FACILITY_A, "7"}}));
    // The value differs from all the others, so reading this folder by mistake would show up in
    // the report and perhaps in the store.
    fx::write(district_tree() / "reports" / "LM_202401_Dunor.csv",
              fx::values_csv({{fx::ELEMENT, "202401", fx::FACILITY_A, "-5"}}));  // output folder: skipped
    fx::write(epi_tree() / "data" / "raw" / "LM_202401.csv", fx::values_csv({{fx::ELEMENT, "202401", fx::FACILITY_B, "3"}}));
    const fs::path fresh = fx::write(download("CORVANE_202401_Dunor.csv"),
                                     fx::values_csv({{fx::ELEMENT, "202401", fx::FACILITY_A, "2"}}));
    // This run creates the store and the raw copy that the re-import must read last.
    ASSERT_EQ(run("corvane-import", {path_text(fresh)}).status, 0);
    // Extra entries below the raw folder: a nested CSV is read again, a
    // folder named like a CSV and a kept JSON file are not.
    const fs::path raw = home() / "raw";
    // The folder name begins with an early date, and the report below expects its file ahead of
    // the copy just made by the import.
    fx::write(raw / "20250101-000000" / "nested" / "more.csv",
              fx::values_csv({{fx::ELEMENT2, "202402", fx::FACILITY_B, "9"}}));
    fs::create_directories(raw / "20250101-000000" / "folder.csv");
    fx::write(raw / "20250101-000000" / "probe.json", fx::probe_json(2));
    // The first import may already have recorded the right fingerprint. Overwriting it makes sure
    // that the check at the end sees what the re-import wrote.
    db::open_store(home() / "corvane.db", [](db::Connection& conn) { db::set_meta(conn, "registry_fingerprint", "stale"); });

    // The extra path names a file that does not exist. Status 0 and no line about it show that
    // file arguments are ignored with --reimport.
    const Run r = run("corvane-import", {"--reimport", path_text(user() / "ignored.csv")});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 5u) << r.out;
    // One row, though the file has two, because no definition reads the other element. None is
    // new, because the import above already stored this key.
    EXPECT_EQ(lines[0], "  ok      LM_202401_Dunor.csv: 1 rows, 0 new, data_value, 202401..202401");
    EXPECT_EQ(lines[1], "  ok      LM_202401.csv: 1 rows, 1 new, data_value, 202401..202401");
    EXPECT_EQ(lines[2], "  ok      more.csv: 1 rows, 1 new, data_value, 202402..202402");
    EXPECT_EQ(lines[3], "  ok      CORVANE_202401_Dunor.csv: 1 rows, 0 new, data_value, 202401..202401");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(r.out.find("ignored.csv"), std::string::npos);
    // A re-import reads the kept copies where they lie and makes no further copies of them.
    EXPECT_EQ(r.out.find("Raw copies kept in"), std::string::npos);
    EXPECT_EQ(value_of(fx::ELEMENT, fx::FACILITY_A, "202401"), 2.0) << "the newer fetch must win";
    EXPECT_FALSE(value_of(fx::UNREAD, fx::FACILITY_A, "202401")) << "the keep set still applies";
    db::open_store(home() / "corvane.db", [](db::Connection& conn) {
        EXPECT_EQ(db::get_meta(conn, "registry_fingerprint"), corvane::core::indicators::registry::fingerprint());
        auto st = conn.prepare("SELECT COUNT(*) FROM data_value");
        st.step();
        // The three keys are ELEMENT at facility A and at facility B in 202401, and ELEMENT2 at
        // facility B in 202402.
        EXPECT_EQ(st.integer(0), 3);
        EXPECT_EQ(db::value_count(conn), 3) << "the re-import's replaced keys are counted once";
    });
}

// The store's value count as every writer of the programs leaves it, each
// against a count of the rows: an import, an export whose deletion rows
// name held and new keys, the migration of the older tools' trees, and a
// re-import under definitions that read one more element.
TEST_F(CommandLine, EveryWriterKeepsTheValueCount) {
    using Counts = std::pair<std::int64_t, std::int64_t>;  // (the kept count, COUNT(*))
    // Returns both numbers from one opening of the store, so a failed comparison prints them side
    // by side and shows which of the two is off.
    const auto counts = [&] {
        return db::open_store(home() / "corvane.db", [](db::Connection& conn) {
            auto st = conn.prepare("SELECT COUNT(*) FROM data_value");
            st.step();
            return Counts(db::value_count(conn), st.integer(0));
        });
    };
    const fs::path first = fx::write(download("first.csv"),
                                     fx::values_csv({{fx::ELEMENT, "202601", fx::FACILITY_A, "1"},
                                                     {fx::ELEMENT, "202601", fx::FACILITY_B, "2"},
                                                     {fx::UNREAD, "202601", fx::FACILITY_A, "9"},
                                                     {fx::ELEMENT2, "202601", fx::FACILITY_A, "3"}}));
    ASSERT_EQ(run("corvane-import", {path_text(first)}).status, 0);
    // Four rows were given, and the one for the unread element is left out.
    EXPECT_EQ(counts(), Counts(3, 3)) << "an import";

    // The two rows marked "true" are passed over: the held value is not removed and the new key is
    // not stored. Of the other two, one replaces a held value and one is new, so 3 becomes 4.
    const fs::path deletions = fx::write(download("deletions.csv"),
                                         fx::values_csv({{fx::ELEMENT, "202601", fx::FACILITY_A, "1", "", "true"},
                                                         {fx::ELEMENT2, "202602", fx::FACILITY_B, "4", "", "true"},
                                                         {fx::ELEMENT, "202601", fx::FACILITY_B, "5"},
                                                         {fx::ELEMENT, "202602", fx::FACILITY_B, "6"}}));
    const Run deleting = run("corvane-import", {path_text(deletions)});
    ASSERT_EQ(deleting.status, 0) << deleting.out << deleting.err;
    EXPECT_NE(deleting.out.find("deletions.csv: 2 rows, 1 new,"), std::string::npos) << deleting.out;
    EXPECT_EQ(counts(), Counts(4, 4)) << "an export with deletion rows";

    fx::write(district_tree() / "raw" / "LM_202512_Dunor.csv",
              fx::values_csv({{fx::ELEMENT, "202512", fx::FACILITY_A, "7"}, {fx::ELEMENT, "202601", fx::FACILITY_A, "8"}}));
    fx::write(epi_tree() / "data" / "LM_202512.csv",
              fx::values_csv({{fx::ELEMENT2, "202512", fx::FACILITY_B, "1"}, {fx::UNREAD, "202512", fx::FACILITY_B, "1"}}));
    const Run migrating = run("corvane-migrate");
    ASSERT_EQ(migrating.status, 0) << migrating.out << migrating.err;
    // Two of the four archive rows are new, both for 202512. One repeats a key already held and
    // one belongs to the unread element, so 4 becomes 6.
    EXPECT_NE(migrating.out.find("  values       6\n"), std::string::npos) << migrating.out;
    EXPECT_EQ(counts(), Counts(6, 6)) << "the migration";

    // Definitions that also read the office element: the re-import adds
    // its rows from the older tools' tree and from the raw copies.
    fx::write(prog_ / "corvane" / "core" / "indicators" / "definitions" / "office.json",
              R"({"name": "office", "label_en": "Office", "indicators": {"supplies": {"match": "Office supplies"}}})");
    const Run again = run("corvane-import", {"--reimport"});
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    // The first import did not store this row, but its raw copy kept it, so wider definitions can
    // bring it back without another fetch.
    EXPECT_EQ(value_of(fx::UNREAD, fx::FACILITY_A, "202601"), 9.0) << again.out;
    // The two added rows are the unread element's 202601 value from the raw copy and its 202512
    // value from the epi tree: 6 + 2 = 8.
    EXPECT_EQ(counts(), Counts(8, 8)) << "the re-import under new definitions";
}

// With no file to read, the run must still create the store and mark it as matching the current
// definitions, and it counts as a success.
TEST_F(CommandLine, ReimportOfNothingStillRecordsTheFingerprint) {
    const Run r = run("corvane-import", {"--reimport"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0], "");
    EXPECT_TRUE(lines[1].starts_with("0 file(s), 0 rows read, 0 new, in ")) << lines[1];
    db::open_store(home() / "corvane.db", [](db::Connection& conn) {
        EXPECT_EQ(db::get_meta(conn, "registry_fingerprint"), corvane::core::indicators::registry::fingerprint());
    });
}

TEST_F(CommandLine, MigrateDryRunWithLimit) {
    fx::write(district_tree() / "2021" / "LM_202101_Dunor.csv", fx::values_csv({{fx::ELEMENT, "202101", fx::FACILITY_A, "1"}}));
    fx::write(district_tree() / "2021" / "LM_202102_Dunor.csv", fx::values_csv({{fx::ELEMENT, "202102", fx::FACILITY_A, "1"}}));
    // Lies in a folder that the search must skip. If it were counted, the district tree would show
    // 3 files instead of 2.
    fx::write(district_tree() / "figures" / "chart.csv", "x");
    fx::write(epi_tree() / "raw" / "LM_202607_REGION.csv", fx::values_csv({{fx::ELEMENT, "202607", fx::FACILITY_B, "1"}}));
    const Run r = run("corvane-migrate", {"--dry-run", "--limit", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The limit does not change the counts per tree, which stay at 2 and 1. It applies to the last
    // line, where 2 of the 3 files found would be imported.
    EXPECT_EQ(r.out, "Store: " + path_text(home() / "corvane.db") + "\n  " + path_text(district_tree()) +
                         ": 2 CSV files\n  " + path_text(epi_tree()) + ": 1 CSV files\n\nDry run: 2 files would be imported.\n");
    EXPECT_FALSE(fs::exists(home() / "corvane.db"));

    // A limit that is not a number is a usage error, with the same status 2 as an import without
    // files, and the message must name the option.
    const Run bad = run("corvane-migrate", {"--limit", "two"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--limit"), std::string::npos) << bad.err;
}

TEST_F(CommandLine, MigrateReportsClashesAndFailsWhenAFileCouldNotBeRead) {
    // The first two rows have the same key and different values, which makes the clash. The month
    // 202102 is missing on purpose, so the months held have a gap.
    fx::write(district_tree() / "LM_202101_Dunor.csv",
              fx::values_csv({{fx::ELEMENT, "202101", fx::FACILITY_A, "12"},
                              {fx::ELEMENT, "202101", fx::FACILITY_A, "13"},
                              {fx::ELEMENT2, "202103", fx::FACILITY_A, "1"}}));
    fx::write(district_tree() / "LM_202102_Dunor.csv", "<!DOCTYPE html><html>" + std::string(200, 'x') + "</html>");
    const Run r = run("corvane-migrate");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 22u) << r.out;
    EXPECT_EQ(lines[0], "Store: " + path_text(home() / "corvane.db"));
    EXPECT_EQ(lines[1], "  " + path_text(district_tree()) + ": 2 CSV files");
    // This tree was never created, and it is still listed, with 0 files.
    EXPECT_EQ(lines[2], "  " + path_text(epi_tree()) + ": 0 CSV files");
    EXPECT_EQ(lines[3], "  metadata: 7 org units, 3 elements");
    EXPECT_EQ(lines[4], "  filter:   2 of 3 elements are read by a definition file (66.7%)");
    // The file has three rows, but the second value of the repeated key is not counted, so 2 are
    // read and 2 are new.
    EXPECT_TRUE(lines[5].starts_with("  [2/2] 2 rows read, 2 new, ")) << lines[5];
    EXPECT_EQ(lines[6], "");
    EXPECT_TRUE(lines[7].starts_with("2 files, 2 rows read, 2 new, in ")) << lines[7];
    // The range gives the first and the last month, the bracket how many months have data: three
    // months are spanned and two held.
    EXPECT_EQ(lines[8], "Months: 202101 to 202103 (2 held)");
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[10], "1 repeated key(s) carried two different values; the store kept the first of each:");
    EXPECT_EQ(lines[11], "  LM_202101_Dunor.csv: ('elMalConf01', 'fcDunorAlp1', '202101', 'default') 12.0 vs 13.0");
    EXPECT_EQ(lines[12], "");
    EXPECT_EQ(lines[13], "1 file(s) could not be read:");
    const std::string refusal =
        "LM_202102_Dunor.csv is an HTML page, not a CSV export. The DHIS2 session had probably expired when it was "
        "fetched; log in and fetch it again.";
    // The migration cuts a reason at 120 characters, shorter than the 140 of the import. This one
    // has 141 and ends in "log i".
    EXPECT_EQ(lines[14], "  LM_202102_Dunor.csv: " + refusal.substr(0, 120));
    EXPECT_EQ(lines[15], "  values       2");
    EXPECT_EQ(lines[16], "  rates        0");
    // Elements and org units are counts of the loaded metadata, so 3 elements are listed although
    // values exist for 2.
    EXPECT_EQ(lines[17], "  elements     3");
    EXPECT_EQ(lines[18], "  orgunits     7");
    EXPECT_EQ(lines[19], "  months       2");
    EXPECT_EQ(lines[20], "  first_month  202101");
    EXPECT_EQ(lines[21], "  last_month   202103");
}

// The kill may fall before or after the import has finished, so both endings are accepted. What
// must hold either way is that the file is stored completely or not at all.
TEST_F(CommandLine, AnInterruptedImportLeavesTheStoreWhole) {
    std::vector<fx::Value> rows;
    const std::vector<std::string> facilities = {fx::FACILITY_A, fx::FACILITY_B};
    for (int month = 0; month < 120; ++month) {
        for (int i = 0; i < 2500; ++i) {
            // Every i gives a key of its own within a month: its remainder picks the element, i /
            // 2 the facility and i / 4 the combination. For example, 7 gives ELEMENT, facility B,
            // cmb1. Month 9 becomes 201610 and month 119 becomes 202512. A repeated key would make
            // the stored count smaller than rows.size().
            rows.push_back({i % 2 ? fx::ELEMENT : fx::ELEMENT2,
                            std::to_string(2016 + month / 12) + (month % 12 < 9 ? "0" : "") + std::to_string(month % 12 + 1),
                            facilities[(i / 2) % 2], std::to_string(i), "cmb" + std::to_string(i / 4)});
        }
    }
    const fs::path big = fx::write(download("big.csv"), fx::values_csv(rows));
    const fs::path status_file = tmp_.path() / "status.txt";
    if (!corvane::testing::native_tools()) GTEST_SKIP() << "kills the importer from a POSIX shell: run natively only";
    // Killed once its raw copy is made, while it writes the rows.
    using corvane::testing::run_command;
    using corvane::testing::shell_quote;
    // env replaces itself with the importer, so $! is the process to kill. The loop waits for the
    // first entry in the raw folder, a sign that the copying has begun, and 0.3 seconds more. wait
    // then gives 137 (128 + signal 9) for a killed importer, or its own exit status if it had
    // already ended.
    run_command("env -u CORVANE_HOME HOME=" + shell_quote(user().string()) + " " +
                shell_quote((prog_ / "corvane-import").string()) + " " + shell_quote(big.string()) +
                " >/dev/null 2>&1 & pid=$!; while [ ! -d " + shell_quote((home() / "raw").string()) +
                " ] || [ -z \"$(ls " + shell_quote((home() / "raw").string()) +
                ")\" ]; do sleep 0.02; done; sleep 0.3; kill -9 $pid; wait $pid; echo $? > " +
                shell_quote(status_file.string()));
    const std::string status = corvane::base::read_file(status_file);
    ASSERT_TRUE(fs::exists(home() / "corvane.db"));
    db::open_store(home() / "corvane.db", [&](db::Connection& conn) {
        // SQLite answers with the single row "ok" when it finds no damage.
        auto check = conn.prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check.step());
        EXPECT_EQ(check.text(0), "ok");
        const db::StoreStats s = db::stats(conn);
        auto logged = conn.prepare("SELECT COUNT(*) FROM import_log");
        logged.step();
        if (status == "137\n") {
            EXPECT_EQ(s.values, 0) << "nothing of the interrupted run may stand";
            EXPECT_EQ(logged.integer(0), 0);
            // The org units are committed separately, ahead of the file rows, so they survive the
            // kill while the values and the log entry do not.
            EXPECT_EQ(s.orgunits, 7) << "the preparation was committed before the files";
        } else {
            // The import finished before the kill: all of it stands.
            EXPECT_EQ(status, "0\n");
            EXPECT_EQ(s.values, static_cast<std::int64_t>(rows.size()));
            EXPECT_EQ(logged.integer(0), 1);
        }
    });
}

TEST_F(CommandLine, NoStoreOpensWithoutTheSchemaScript) {
    // The false asks for a program folder without the schema script. The input file is valid, so
    // the failure cannot be blamed on it.
    const fs::path bare = fx::program_folder(tmp_.path() / "bare", {"corvane-import"}, false);
    const fs::path a = fx::write(download("a.csv"), fx::values_csv({{fx::ELEMENT, "202601", fx::FACILITY_A, "1"}}));
    const auto r = run_program(bare / corvane::testing::program_file_name("corvane-import"), {path_text(a)}, user_env());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("schema.sql"), std::string::npos) << r.output;
}

// Does not use the CommandLine fixture: it runs the programs where they were built and gives the
// data home through CORVANE_HOME.
TEST(SampleData, ImportFillsTheStoreKeepsRawCopiesAndReports) {
    // The shipped catalogue and definitions, the sample deployment's fetch
    // files of one district (January 2025 to June 2026).
    const fs::path sample = corvane::testing::program_path("corvane-sample");
    if (!fs::exists(sample)) GTEST_SKIP() << "corvane-sample is not built";
    // The CommandLine constructor selects the fixture catalogue again for every test, so this
    // choice does not carry over into later ones.
    fx::use_shipped_catalogue();
    TempDir tmp;
    const fs::path home = tmp.path() / "home";
    const auto made = run_program(sample, {"home", "--out", path_text(home), "--scope", "Dunor"});
    ASSERT_EQ(made.status, 0) << made.output;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(home / "inbox")) {
        if (entry.path().extension() == ".csv") files.push_back(entry.path());
    }
    // A directory is listed in no fixed order. The arguments are built from the sorted list, and
    // the report follows the order of the arguments, so lines[i] belongs to files[i].
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 10u);
    std::vector<std::string> args;
    for (const fs::path& f : files) args.push_back(path_text(f));
    const auto r = run_program(corvane::testing::program_path("corvane-import"), args, {{"CORVANE_HOME", path_text(home)}});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<std::string> lines = lines_of(r.output);
    // After the file lines come a blank line, the totals and the raw folder, at offsets 0, 1 and
    // 2. This must be an ASSERT, because the lines below index that far.
    ASSERT_GT(lines.size(), files.size() + 2);
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(lines[i].starts_with("  ok      " + path_text(files[i].filename()) + ": ")) << lines[i];
    }
    EXPECT_EQ(lines[files.size()], "");
    const std::string& totals = lines[files.size() + 1];
    EXPECT_TRUE(totals.starts_with(std::to_string(files.size()) + " file(s), ")) << totals;
    const std::string& raw_line = lines[files.size() + 2];
    ASSERT_TRUE(raw_line.starts_with("Raw copies kept in ")) << raw_line;
    const fs::path raw_folder = corvane::base::path_from(raw_line.substr(std::string("Raw copies kept in ").size()));
    for (const fs::path& f : files) {
        // The whole contents are compared, so a raw copy may not be filtered or rewritten.
        EXPECT_EQ(corvane::base::read_file(raw_folder / f.filename()), corvane::base::read_file(f)) << f;
    }
    // Each month of the fetch names the twenty districts it did not cover.
    const std::string missing = "the store still holds no data for 20 district(s): ";
    EXPECT_NE(r.output.find("  202501: " + missing), std::string::npos);
    EXPECT_NE(r.output.find("  202606: " + missing), std::string::npos);
    db::open_store(home / "corvane.db", [&](db::Connection& conn) {
        const db::StoreStats s = db::stats(conn);
        EXPECT_GT(s.values, 10000);
        EXPECT_GT(s.rates, 0);
        EXPECT_EQ(s.first_month, "202501");
        EXPECT_EQ(s.last_month, "202606");
        EXPECT_EQ(db::districts_for_month(conn, "202603"), (std::vector<std::string>{"Dunor"}));
        // The importer recorded the fingerprint in its own process. It must equal the one computed
        // here from the same shipped definitions.
        EXPECT_TRUE(db::filter_is_current(conn, corvane::core::indicators::registry::fingerprint()));
    });
}

TEST_F(CommandLine, MigrateListsTenUnreadableFilesAndCountsTheRest) {
    for (int i = 1; i <= 11; ++i) {
        // The zero keeps the names in month order, 202101 to 202111, so the listing can be checked
        // by position.
        fx::write(district_tree() / ("LM_2021" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "_Dunor.csv"),
                  "<html>expired</html>");
    }
    const Run r = run("corvane-migrate");
    EXPECT_EQ(r.status, 1);
    // If the heading is missing, find returns npos and substr throws, which ends the test at this
    // point.
    const std::string listing = r.out.substr(r.out.find("11 file(s) could not be read:\n"));
    const std::vector<std::string> lines = lines_of(listing);
    ASSERT_GE(lines.size(), 12u) << r.out;
    EXPECT_TRUE(lines[1].starts_with("  LM_202101_Dunor.csv: LM_202101_Dunor.csv is an HTML page")) << lines[1];
    // Entry 0 is the heading, so the ten files named are entries 1 to 10. The eleventh appears
    // just as a number in the line after them.
    EXPECT_TRUE(lines[10].starts_with("  LM_202110_Dunor.csv: ")) << lines[10];
    EXPECT_EQ(lines[11], "  and 1 more");
    EXPECT_EQ(r.out.find("Months:"), std::string::npos) << "no month was imported";
}
