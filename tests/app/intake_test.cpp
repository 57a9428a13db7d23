// The intake run: import folders, kept and superseded copies, failures part
// way, and one whole fetch of the sample deployment handed out for real.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <stdexcept>

#include "app/inbox.hpp"
#include "base/files.hpp"
#include "core/dhis2/reference_probe.hpp"
#include "core/store/db.hpp"
#include "intake_support.hpp"

namespace fs = std::filesystem;
namespace inbox = corvane::app::inbox;
namespace db = corvane::core::store::db;
using corvane::base::read_file;
using corvane::testing::intake::Homes;
using corvane::testing::intake::names_in;
using corvane::testing::intake::put;

namespace {

// The moment 2026-01-02 09:05:07, which names an import folder 20260102-090507. tm_year counts
// from 1900 and tm_mon from 0, so month 0 is January.
std::tm fixed_time() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 2;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    return t;
}

// Resets the seams whatever a test does.
class Seams {
public:
    // Pins the clock for the life of the object; the mover stays as it is until a test sets its
    // own.
    Seams() { inbox::detail::set_clock(fixed_time); }
    // Runs also when an ASSERT returns early or an exception leaves the test. A mover may capture
    // a test's locals by reference, so it must not stay set once the test is over.
    ~Seams() {
        inbox::detail::set_clock({});
        inbox::detail::set_mover({});
    }
};

// Eleven columns. The data rows the tests append fill them in this order, with the comment cell
// left empty.
const std::string VALUES_HEADER =
    "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value,storedby,lastupdated,comment,"
    "followup,deleted\n";

// Full paths, sorted by folder name; an empty list when no import has made the "imported" folder
// yet.
std::vector<fs::path> import_folders(const Homes& homes) {
    std::vector<fs::path> out;
    for (const auto& name : names_in(homes.inbox() / "imported")) out.push_back(homes.inbox() / "imported" / name);
    return out;
}

// Runs one query on the store and gives the first column of its first row as an integer. The query
// must yield a row, as a COUNT(*) does.
std::int64_t scalar(const std::string& sql, const std::vector<std::string>& args = {}) {
    return db::open_store([&](db::Connection& conn) {
        auto st = conn.prepare(sql);
        // SQL parameters are numbered from 1, the vector from 0, hence i + 1.
        for (std::size_t i = 0; i < args.size(); ++i) st.bind(static_cast<int>(i + 1), args[i]);
        st.step();
        return st.integer(0);
    });
}

// The first `lines` lines of a text (the header included).
std::string head(const std::string& text, int lines) {
    // Walks from newline to newline. For "a\nb\nc\n" and 2 lines, at becomes 1, then 3, and the
    // result is "a\nb\n". A text with fewer lines comes back whole. The text must not begin with a
    // newline, since the first search starts at index 1.
    std::size_t at = 0;
    for (int i = 0; i < lines && at != std::string::npos; ++i) at = text.find('\n', at + 1);
    return text.substr(0, at == std::string::npos ? text.size() : at + 1);
}

void sample_exports(const fs::path& out, const std::string& scope, const std::string& from, const std::string& to) {
    const auto run = corvane::testing::run_program(
        corvane::testing::program_path("corvane-sample"),
        {"exports", "--out", corvane::base::path_text(out), "--scope", scope, "--from", from, "--to", to});
    // A failed ASSERT ends this helper but not the test that called it; the program's output is
    // printed with the failure.
    ASSERT_EQ(run.status, 0) << run.output;
}

}  // namespace

TEST(ImportFolders, StampThenNumberedNamesThenRefusal) {
    Homes homes;
    // Without the fixed clock two calls could fall in different seconds, and the second would get
    // a fresh stamp instead of a number.
    Seams seams;
    const fs::path root = homes.inbox() / "imported";
    EXPECT_EQ(inbox::detail::new_folder(), root / "20260102-090507");
    EXPECT_EQ(inbox::detail::new_folder(), root / "20260102-090507-1");
    EXPECT_EQ(inbox::detail::new_folder(), root / "20260102-090507-2");
    // A file standing under the next name counts as taken.
    put(root / "20260102-090507-3", "x");
    EXPECT_EQ(inbox::detail::new_folder(), root / "20260102-090507-4");
    // With the plain stamp and numbers 1 to 4 already taken, this uses up the names as far as
    // -999, the last one tried.
    for (int n = 5; n <= 999; ++n) fs::create_directory(root / ("20260102-090507-" + std::to_string(n)));
    put(homes.downloads() / "LM_202601_Dunor.csv", VALUES_HEADER);
    // Caught by hand rather than with EXPECT_THROW, because the message has to name the folder
    // that is full.
    try {
        inbox::import_for("Dunor", "202601");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "no free import folder under " + corvane::base::path_text(root));
    }
    // The refusal comes before the move, so the download is still where the user left it, and no
    // number beyond 999 was tried.
    EXPECT_TRUE(fs::exists(homes.downloads() / "LM_202601_Dunor.csv"));
    EXPECT_FALSE(fs::exists(root / "20260102-090507-1000"));
}

TEST(IntakeRun, NothingWaitingCreatesNothing) {
    Homes homes;
    // A file does wait, but it belongs to another district, so the run for Dunor must not take it.
    put(homes.downloads() / "LM_202601_Orrin.csv", VALUES_HEADER);
    EXPECT_FALSE(inbox::import_for("Dunor", "202601").has_value());
    // Not even the data home may appear: the search comes before the making of folders.
    EXPECT_FALSE(fs::exists(homes.data()));
}

TEST(IntakeRun, NewestCopyWinsAndOlderKeepsEveryOtherCopy) {
    Homes homes;
    const fs::path d = homes.downloads();
    // A re-run's newer " (1)" copy beats the first download; a plain copy
    // newer than its " (1)" wins; equal times: the inbox copy, later in the
    // list, wins.
    put(d / "LM_202601_Dunor.csv", VALUES_HEADER + "first\n", 100);
    // The third argument is an age, so 10 is newer than 100: this copy wins January and takes the
    // clean name without " (1)".
    put(d / "LM_202601_Dunor (1).csv", VALUES_HEADER + "re-run\n", 10);
    put(d / "LM_202602_Dunor.csv", VALUES_HEADER + "plain\n", 10);
    put(d / "LM_202602_Dunor (1).csv", VALUES_HEADER + "older repeat\n", 100);
    put(d / "LM_202603_Dunor.csv", VALUES_HEADER + "downloads\n", 50);
    put(homes.inbox() / "LM_202603_Dunor.csv", VALUES_HEADER + "inbox\n");
    // The time is copied from the other file because two calls of put read the clock at two
    // moments and could not give an exact tie.
    fs::last_write_time(homes.inbox() / "LM_202603_Dunor.csv", fs::last_write_time(d / "LM_202603_Dunor.csv"));
    const auto summary = inbox::import_for("Dunor", "2026Q1");
    ASSERT_TRUE(summary);
    const fs::path folder(*summary->moved_to);
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"LM_202601_Dunor.csv", "LM_202602_Dunor.csv",
                                                          "LM_202603_Dunor.csv", "older"}));
    EXPECT_EQ(read_file(folder / "LM_202601_Dunor.csv"), VALUES_HEADER + "re-run\n");
    EXPECT_EQ(read_file(folder / "LM_202602_Dunor.csv"), VALUES_HEADER + "plain\n");
    EXPECT_EQ(read_file(folder / "LM_202603_Dunor.csv"), VALUES_HEADER + "inbox\n");
    // Superseded copies keep the names they came with: January's loser already had the plain name,
    // February's still carries its " (1)".
    EXPECT_EQ(names_in(folder / "older"),
              (std::vector<std::string>{"LM_202601_Dunor.csv", "LM_202602_Dunor (1).csv", "LM_202603_Dunor.csv"}));
    EXPECT_EQ(read_file(folder / "older" / "LM_202601_Dunor.csv"), VALUES_HEADER + "first\n");
    // Six files were moved, but the count covers the three kept ones.
    EXPECT_EQ(summary->files, 3);
    ASSERT_TRUE(summary->store);
    EXPECT_EQ(summary->store->files.size(), 3u);  // never a file of older
}

TEST(IntakeRun, EveryNameOnceMakesNoOlderFolder) {
    Homes homes;
    put(homes.downloads() / "LM_202601_Dunor.csv", VALUES_HEADER);
    const auto summary = inbox::import_for("Dunor", "202601");
    ASSERT_TRUE(summary);
    // The folder "older" appears when a copy is superseded; a single file leaves nothing to put
    // there.
    EXPECT_FALSE(fs::exists(fs::path(*summary->moved_to) / "older"));
}

TEST(IntakeRun, MoveFailingPartWayLeavesEarlierMovedAndLaterWaiting) {
    Homes homes;
    Seams seams;
    for (const char* name : {"LM_202601_Dunor.csv", "LM_202602_Dunor.csv", "LM_202603_Dunor.csv"})
        put(homes.downloads() / name, VALUES_HEADER);
    int calls = 0;
    inbox::detail::set_mover([&](const fs::path& from, const fs::path& to) {
        // Just the second call fails; a third would succeed. One file moved and two still waiting
        // therefore shows that the run stops at the first failure and does not skip to the next
        // file.
        if (++calls == 2) throw fs::filesystem_error("locked by the browser", from, std::make_error_code(std::errc::permission_denied));
        corvane::base::move_file(from, to);
    });
    // The error reaches the caller as it was thrown, and the file moved before it is not put back.
    EXPECT_THROW(inbox::import_for("Dunor", "2026Q1"), fs::filesystem_error);
    const auto folders = import_folders(homes);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(names_in(folders[0]).size(), 1u);
    EXPECT_EQ(names_in(homes.downloads()).size(), 2u);
    EXPECT_FALSE(fs::exists(homes.data() / "corvane.db"));  // nothing handed out
    // The next run picks up what still waits, in a folder of its own.
    inbox::detail::set_mover({});
    const auto summary = inbox::import_for("Dunor", "2026Q1");
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->files, 2);
    // The clock has not moved on, so the second folder takes the same stamp with -1 after it; the
    // file of the failed run stays apart in the first.
    EXPECT_EQ(import_folders(homes).size(), 2u);
}

TEST(IntakeRun, BlockedDistrictTreeFailsAfterTheStoreCommitted) {
    Homes homes;
    put(homes.downloads() / "POPULATION_2026_Dunor.csv",
        VALUES_HEADER + "oYA65OUmnv6,2026,vB7KUdDWdM8,HllvX50cXC0,HllvX50cXC0,14765,a,2026-01-15T09:00:00.000,,false,false\n");
    // A plain file stands where the district tree needs its _metadata folder, the place a
    // POPULATION file goes to, so handing it out must fail.
    put(homes.halvern() / "_metadata", "a file where the folder must go");
    EXPECT_THROW(inbox::import_for("Dunor", "2026"), fs::filesystem_error);
    // The store is filled before the district tree, and a later failure does not undo it: the log
    // row remains.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM import_log"), 1);
    const auto folders = import_folders(homes);
    ASSERT_EQ(folders.size(), 1u);
    // The file stays in its import folder too and does not return to Downloads.
    EXPECT_EQ(names_in(folders[0]), std::vector<std::string>{"POPULATION_2026_Dunor.csv"});
}

TEST(IntakeRun, InboxImportKeepsNamesAndEmptyInboxGivesTheEmptySummary) {
    Homes homes;
    // Unlike import_for, which gives no summary when nothing waits, this gives one with zero files
    // and its optional parts unset.
    const inbox::Summary empty = inbox::import_inbox();  // no inbox at all
    EXPECT_EQ(empty.files, 0);
    EXPECT_FALSE(empty.store);
    EXPECT_FALSE(empty.epi);
    EXPECT_FALSE(empty.moved_to);
    EXPECT_TRUE(empty.halvern.empty() && empty.reports.empty() && empty.missing.empty());
    // The call has laid out the data home even though there was nothing to import.
    for (const char* folder : {"raw", "reports", "reports/figures", "fetch_scripts", "inbox"})
        EXPECT_TRUE(fs::is_directory(homes.data() / folder)) << folder;
    EXPECT_EQ(inbox::import_inbox().files, 0);  // an empty inbox
    // Neither empty run may leave an import folder behind.
    EXPECT_FALSE(fs::exists(homes.inbox() / "imported"));

    // An inbox import does not clean names: the " (1)" that import_for would strip must still be
    // there afterwards.
    put(homes.inbox() / "LM_202601_Dunor (1).csv", VALUES_HEADER);
    // The name fits no fetch pattern and the extension is in capitals, yet the file is taken; the
    // .txt file is not.
    put(homes.inbox() / "anything.JSON", "{}");
    put(homes.inbox() / "notes.txt", "stays");
    const inbox::Summary s = inbox::import_inbox();
    EXPECT_EQ(s.files, 2);
    ASSERT_TRUE(s.moved_to);
    EXPECT_EQ(names_in(fs::path(*s.moved_to)), (std::vector<std::string>{"LM_202601_Dunor (1).csv", "anything.JSON"}));
    // The import folders lie inside the inbox itself, so "imported" shows up next to the file that
    // was left.
    EXPECT_EQ(names_in(homes.inbox()), (std::vector<std::string>{"imported", "notes.txt"}));
}

// An EPI cache damaged since the last intake: the intake says, as the import
// does, that it could not be read, where it was kept and what the new cache
// holds (rebuilt here from the raw copy of December).
TEST(IntakeRun, ADamagedEpiCacheIsSaidAndRebuilt) {
    Homes homes;
    // One value row in the order of VALUES_HEADER, the same but for its month. It starts from a
    // std::string so that + joins text instead of adding pointers.
    const auto row = [](const char* month) {
        return std::string("UHA9SPKdEP3,") + month + ",oTCgpLOlQiw,HllvX50cXC0,HllvX50cXC0,12,a,2026-01-15T09:00:00.000,,false,false\n";
    };
    const fs::path data = homes.epi() / "data";
    put(data / "raw" / "CORVANE_GAS_202512_Ash_Vale.csv", VALUES_HEADER + row("202512"));
    fs::last_write_time(data / "raw" / "CORVANE_GAS_202512_Ash_Vale.csv",
                        fs::file_time_type::clock::now() - std::chrono::hours(24));
    // The text breaks off inside a string, so it cannot be parsed as JSON.
    put(data / "parsed" / "epi_values.json", "{\"scopes\": [], \"months\": [\"2025");
    put(homes.inbox() / "CORVANE_GAS_202601_Ash_Vale.csv", VALUES_HEADER + row("202601"));

    testing::internal::CaptureStdout();
    const int status = inbox::main({});
    // Capture ends before the first check, so that a failure message reaches the real output.
    const std::string printed = testing::internal::GetCapturedStdout();
    // A damaged cache is reported in the output but does not make the run fail.
    EXPECT_EQ(status, 0) << printed;
    const std::string said = "EPI report: the immunisation data is updated.\nThe EPI cache could not be read (";
    // The message is checked in pieces, which leaves open the reason inside the parentheses and
    // the end of the name after "unreadable-". ASSERT is used here because the later pieces mean
    // little without this one.
    ASSERT_NE(printed.find(said), std::string::npos) << printed;
    EXPECT_NE(printed.find("; it was kept as " + corvane::base::path_text(data / "parsed" / "epi_values.unreadable-")),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find(". It was rebuilt from the raw copies of earlier imports kept in " +
                           corvane::base::path_text(data / "raw") + " (1 file), then this import's files.\n"),
              std::string::npos)
        << printed;
    const std::string cache = read_file(data / "parsed" / "epi_values.json");
    // December can come just from the raw copy and January from the inbox file, so both months
    // together prove the rebuild and the import. The match relies on the cache's exact spacing.
    EXPECT_NE(cache.find(R"("months": ["202512", "202601"])"), std::string::npos) << cache.substr(0, 200);
}

TEST(IntakeRun, ReviewOnlyFetchGivesTheDistrictToolPopulationOnly) {
    Homes homes;
    const fs::path d = homes.downloads();
    const std::string row = "oYA65OUmnv6,2026,cat9ag498dy,HllvX50cXC0,HllvX50cXC0,14765,a,2026-01-15T09:00:00.000,,false,false\n";
    put(d / "CORVANE_202601_Ash_Vale.csv", VALUES_HEADER);
    put(d / "CORVANE_rates_202601_Ash_Vale.csv", "dx,period,orgunit,district,value\nuMHYwNtFfLy.REPORTING_RATE,202601,cat9ag498dy,,100\n");
    put(d / "POPULATION_2026_Ash_Vale.csv", VALUES_HEADER + row);
    // This file describes the fetch: its reports are rh and malaria, "full" is false, and one
    // month is missing. The checks below follow from those fields.
    put(d / "CORVANE_fetch_202601_Ash_Vale.json",
        R"({"period":"202601","scope":"Ash_Vale","months":["202601"],"reports":["rh","malaria"],"full":false,)"
        R"("files":[],"missing":["Ash Vale 202601"],"finished":"2026-02-01T00:00:00.000Z"})");
    // The scope is given with a space, while the file names write it with an underscore.
    const auto s = inbox::import_for("Ash Vale", "202601");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->halvern, std::vector<std::string>{"POPULATION_2026_Ash_Vale.csv"});
    // Nothing beside _metadata: the monthly CORVANE file and the rates make no folder in the
    // district tree.
    EXPECT_EQ(names_in(homes.halvern()), std::vector<std::string>{"_metadata"});
    EXPECT_EQ(names_in(homes.halvern() / "_metadata"), std::vector<std::string>{"POPULATION_2026_Ash_Vale.csv"});
    EXPECT_FALSE(s->epi);
    // The EPI home is not even created, although a monthly file and rates were there to hand out.
    EXPECT_FALSE(fs::exists(homes.epi()));
    // The summary sorts the reports, which the fetch file lists as rh, then malaria.
    EXPECT_EQ(s->reports, (std::vector<std::string>{"malaria", "rh"}));
    EXPECT_EQ(s->missing, std::vector<std::string>{"Ash Vale 202601"});
    ASSERT_TRUE(s->store);
    EXPECT_TRUE(s->store->errors.empty());
    // Four files came in; the JSON that describes the fetch is not store data and is not counted.
    EXPECT_EQ(s->store->files.size(), 3u);
}

// One fetch of Ash Vale's first quarter of 2026 as the bookmark saves it,
// with a browser's repeats, an unfinished download, another district's
// files and the names the sample does not write, moved from a Downloads on
// another volume and handed out for real.
TEST(IntakeEndToEnd, AshValeQuarterReachesEveryConsumer) {
    // A rename cannot cross volumes, so under /dev/shm the moves have to copy. On a machine
    // without it the same checks must hold on one volume.
    Homes homes(/*on_tmpfs=*/true);
    const fs::path d = homes.downloads();
    sample_exports(d, "Ash Vale", "202601", "202603");
    corvane::testing::TempDir other;
    // Dunor's files are exported apart first, so that their names can be noted before they are
    // mixed with Ash Vale's.
    sample_exports(other.path(), "Dunor", "202601", "202601");
    std::vector<std::string> dunor;
    for (const auto& name : names_in(other.path())) {
        fs::copy_file(other.path() / name, d / name);
        dunor.push_back(name);
    }
    const std::string lm1 = read_file(d / "LM_202601_Ash_Vale.csv");
    // The header and 19 rows: still a well-formed export, but shorter than the full file, so a
    // size check can tell the two apart.
    const std::string small = head(lm1, 20);
    // A re-run's newer LM_202602 " (1)" (the first download older and cut
    // short); an older POPULATION " (1)"; MAPEWK also, older, in the inbox;
    // two superseded GAS " (1)" copies of one name.
    put(d / "LM_202602_Ash_Vale (1).csv", read_file(d / "LM_202602_Ash_Vale.csv"));
    fs::last_write_time(d / "LM_202602_Ash_Vale.csv", fs::file_time_type::clock::now() - std::chrono::hours(1));
    std::ofstream(d / "LM_202602_Ash_Vale.csv", std::ios::binary | std::ios::trunc) << small;
    // The date is set again because cutting the file short has just given it a new one; without
    // this the short copy would be the newest and win.
    fs::last_write_time(d / "LM_202602_Ash_Vale.csv", fs::file_time_type::clock::now() - std::chrono::hours(1));
    put(d / "POPULATION_2026_Ash_Vale (1).csv", head(read_file(d / "POPULATION_2026_Ash_Vale.csv"), 3));
    // older than the first download, which the sample dates from its fetch
    fs::last_write_time(d / "POPULATION_2026_Ash_Vale (1).csv",
                        fs::last_write_time(d / "POPULATION_2026_Ash_Vale.csv") - std::chrono::hours(2));
    put(homes.inbox() / "MAPEWK_Ash_Vale_2026Q1.csv", head(read_file(d / "MAPEWK_Ash_Vale_2026Q1.csv"), 3), 7200);
    put(d / "CORVANE_GAS_202601_Ash_Vale (1).csv", small, 7200);
    // The same name from two places, at two ages, both older than the plain file: the two must
    // then share the folder "older" without one overwriting the other.
    put(homes.inbox() / "CORVANE_GAS_202601_Ash_Vale (1).csv", small, 7000);
    put(d / "LM_202603_Ash_Vale.csv.crdownload", small);
    // Hand-made names the sample does not write.
    for (const char* name : {"CAMP_2026_Ash_Vale.csv", "PNLT_2026_Ash_Vale.csv", "CORVANE_WK_Ash_Vale_2026Q1.csv",
                             "CORVANE_202601_Ash_Vale.csv", "CORVANE_2026Q1_Ash_Vale_part1.csv",
                             "CORVANE_POPULATION_2026_Ash_Vale.csv"})
        put(d / name, small, 60);
    // The district tool's rates file, worked out here from the export: its
    // Ash Vale rows, named as the district table names the district.
    std::string district_rows = "dx,period,orgunit,district,value\n";
    {
        const std::string rates = read_file(d / "CORVANE_rates_2026Q1_Ash_Vale.csv");
        // Starts after the header, since district_rows already has its own.
        std::size_t at = rates.find('\n') + 1;
        while (at < rates.size()) {
            const std::size_t end = rates.find('\n', at);
            const std::string line = rates.substr(at, end - at);
            // A last line without a newline gives npos: substr then takes the rest, and at jumps
            // to the end to stop the loop.
            at = end == std::string::npos ? rates.size() : end + 1;
            std::vector<std::string> cells;
            // Splits on commas and keeps empty cells. For "a,,b" q stops at 1, 2 and 4, giving
            // "a", "" and "b". The test p <= line.size() also lets a trailing comma yield a last
            // empty cell.
            for (std::size_t p = 0, q; p <= line.size(); p = q + 1) {
                q = line.find(',', p);
                if (q == std::string::npos) q = line.size();
                cells.push_back(line.substr(p, q - p));
            }
            // Keeps the rows of Ash Vale's own unit and writes the district name in place of the
            // fourth cell.
            if (cells.size() == 5 && cells[2] == "cat9ag498dy")
                district_rows += cells[0] + "," + cells[1] + "," + cells[2] + ",Ash Vale," + cells[4] + "\n";
        }
    }
    // Guards the comparison made later: if no row matched, the text would be its 33-character
    // header and prove little.
    ASSERT_GT(district_rows.size(), 1000u);
    std::map<std::string, fs::file_time_type> times;
    // Noted before the import, which empties most of this folder; the moved files are compared
    // with these times.
    for (const auto& name : names_in(d)) times[name] = fs::last_write_time(d / name);

    // Parsed outputs of the district tool: the quarter's periods go stale.
    const char* stale[] = {"202601", "202602", "202603", "2026", "2026Q1", "2026S1"};
    const char* fresh[] = {"2026Q2", "2026S2"};
    for (const char* p : stale) put(homes.halvern() / p / "out" / "district.json", "{}");
    for (const char* p : fresh) put(homes.halvern() / p / "out" / "district.json", "{}");

    const auto summary = inbox::import_for("Ash Vale", "2026Q1");
    ASSERT_TRUE(summary);

    // The import folder: kept copies under their clean names, older the rest.
    const auto folders = import_folders(homes);
    ASSERT_EQ(folders.size(), 1u);
    const fs::path folder = folders[0];
    // Sixteen files and "older", in byte order: capitals sort before small letters, so CORVANE_WK
    // stands before CORVANE_fetch.
    const std::vector<std::string> kept{
        "CAMP_2026_Ash_Vale.csv",          "CORVANE_202601_Ash_Vale.csv",
        "CORVANE_2026Q1_Ash_Vale_part1.csv", "CORVANE_GAS_202601_Ash_Vale.csv",
        "CORVANE_GAS_202602_Ash_Vale.csv", "CORVANE_GAS_202603_Ash_Vale.csv",
        "CORVANE_POPULATION_2026_Ash_Vale.csv", "CORVANE_WK_Ash_Vale_2026Q1.csv",
        "CORVANE_fetch_2026Q1_Ash_Vale.json", "CORVANE_rates_2026Q1_Ash_Vale.csv",
        "LM_202601_Ash_Vale.csv",          "LM_202602_Ash_Vale.csv",
        "LM_202603_Ash_Vale.csv",          "MAPEWK_Ash_Vale_2026Q1.csv",
        "PNLT_2026_Ash_Vale.csv",          "POPULATION_2026_Ash_Vale.csv",
        "older"};
    EXPECT_EQ(names_in(folder), kept);
    // The two GAS copies arrived under one name, so one of them has _1 added before its extension.
    EXPECT_EQ(names_in(folder / "older"),
              (std::vector<std::string>{"CORVANE_GAS_202601_Ash_Vale (1).csv", "CORVANE_GAS_202601_Ash_Vale (1)_1.csv",
                                        "LM_202602_Ash_Vale.csv", "MAPEWK_Ash_Vale_2026Q1.csv",
                                        "POPULATION_2026_Ash_Vale (1).csv"}));
    // The short first download is the superseded one; the size check then shows that the full
    // re-run took the clean name.
    EXPECT_EQ(read_file(folder / "older" / "LM_202602_Ash_Vale.csv"), small);
    EXPECT_GT(fs::file_size(folder / "LM_202602_Ash_Vale.csv"), small.size());
    // Moved across volumes with their modification times.
    EXPECT_EQ(fs::last_write_time(folder / "LM_202601_Ash_Vale.csv"), times["LM_202601_Ash_Vale.csv"]);
    // The kept file came in as " (1)", so its time is looked up under that old name.
    EXPECT_EQ(fs::last_write_time(folder / "LM_202602_Ash_Vale.csv"), times["LM_202602_Ash_Vale (1).csv"]);
    EXPECT_EQ(fs::last_write_time(folder / "CAMP_2026_Ash_Vale.csv"), times["CAMP_2026_Ash_Vale.csv"]);

    // What stays in Downloads: Dunor's files and the unfinished download.
    std::vector<std::string> left = dunor;
    left.push_back("LM_202603_Ash_Vale.csv.crdownload");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(names_in(d), left);

    // The summary.
    EXPECT_EQ(summary->files, 16);
    EXPECT_EQ(summary->reports, (std::vector<std::string>{"district", "epi", "malaria", "rh"}));
    EXPECT_TRUE(summary->missing.empty());
    EXPECT_EQ(summary->moved_to, corvane::base::path_text(folder));
    // The EPI import's statistics: Ash Vale's quarter, the other districts missing.
    ASSERT_TRUE(summary->epi);
    const auto& epi = *summary->epi;
    EXPECT_EQ(epi["file"], corvane::base::path_text(homes.epi() / "data" / "parsed" / "epi_values.json"));
    // The fetch covers one quarter, so its three months appear, in order.
    EXPECT_EQ(epi["imported_months"], nlohmann::ordered_json({"202601", "202602", "202603"}));
    EXPECT_EQ(epi["districts"], nlohmann::ordered_json({"Ash Vale"}));
    EXPECT_EQ(epi["districts_missing"].size(), 20u);
    EXPECT_FALSE(std::count(epi["districts_missing"].begin(), epi["districts_missing"].end(), "Ash Vale"));
    // Lower bounds rather than exact figures: they show that rows, rates and facilities came
    // through without tying the test to the sample's amounts.
    EXPECT_GT(epi["rows"].get<int>(), 1000);
    EXPECT_GT(epi["rate_rows"].get<int>(), 0);
    EXPECT_GT(epi["facilities"].get<int>(), 10);
    EXPECT_EQ(epi["sections"].size(), 9u);
    // The rates file changes its name here, from CORVANE_rates_ to reporting_rates_; the other
    // files keep theirs. Files for the other consumers, such as the GAS ones, are absent.
    EXPECT_EQ(summary->halvern,
              (std::vector<std::string>{"CAMP_2026_Ash_Vale.csv", "LM_202601_Ash_Vale.csv", "LM_202602_Ash_Vale.csv",
                                        "LM_202603_Ash_Vale.csv", "MAPEWK_Ash_Vale_2026Q1.csv",
                                        "PNLT_2026_Ash_Vale.csv", "POPULATION_2026_Ash_Vale.csv",
                                        "reporting_rates_2026Q1_Ash_Vale.csv"}));

    // The store: every data file and the rates, no error row, the quarter of
    // Ash Vale's facilities held.
    ASSERT_TRUE(summary->store);
    // The sixteen kept files less the JSON that describes the fetch.
    EXPECT_EQ(summary->store->files.size(), 15u);
    EXPECT_TRUE(summary->store->errors.empty());
    // The message is built just when the check fails, that is when row.error holds a text, so
    // reading it there is sound.
    for (const auto& row : summary->store->files) EXPECT_FALSE(row.error) << row.file << ": " << *row.error;
    for (const char* month : {"202601", "202602", "202603"}) {
        // DISTINCT counts the level 5 units that have values, not the values, so one unit with
        // many rows cannot pass for a whole district.
        EXPECT_GT(scalar("SELECT COUNT(DISTINCT v.orgunit_id) FROM data_value v JOIN orgunit o ON o.id = v.orgunit_id "
                         "WHERE v.month = ? AND o.district = 'Ash Vale' AND o.level = 5",
                         {month}),
                  10)
            << month;
        // Dunor's files lay in the same Downloads; a single value of another district would show
        // that one had slipped in.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM data_value v JOIN orgunit o ON o.id = v.orgunit_id "
                         "WHERE v.month = ? AND o.district <> 'Ash Vale'",
                         {month}),
                  0);
    }
    EXPECT_GT(scalar("SELECT COUNT(*) FROM reporting_rate WHERE orgunit_id = 'cat9ag498dy'"), 0);

    // The district tool's tree.
    const fs::path h = homes.halvern();
    // Monthly files go under their month and the yearly campaign file under its year, while the
    // other kinds have folders of their own.
    for (const char* m : {"202601", "202602", "202603"})
        EXPECT_TRUE(fs::exists(h / m / ("LM_" + std::string(m) + "_Ash_Vale.csv"))) << m;
    EXPECT_TRUE(fs::exists(h / "2026" / "CAMP_2026_Ash_Vale.csv"));
    EXPECT_EQ(names_in(h / "_pnlt"), std::vector<std::string>{"PNLT_2026_Ash_Vale.csv"});
    EXPECT_EQ(names_in(h / "_weekly"), std::vector<std::string>{"MAPEWK_Ash_Vale_2026Q1.csv"});
    EXPECT_EQ(names_in(h / "_metadata"),
              (std::vector<std::string>{"POPULATION_2026_Ash_Vale.csv", "reporting_rates_2026Q1_Ash_Vale.csv"}));
    // Line ends are made alike before comparing, so the check is about the rows: those of the
    // district, with its name filled in.
    EXPECT_EQ(corvane::testing::unix_lines(read_file(h / "_metadata" / "reporting_rates_2026Q1_Ash_Vale.csv")),
              district_rows);
    // An import removes the parsed outputs of the periods it touches, so that they are not taken
    // for current; the others stay.
    for (const char* p : stale) EXPECT_FALSE(fs::exists(h / p / "out" / "district.json")) << p;
    for (const char* p : fresh) EXPECT_TRUE(fs::exists(h / p / "out" / "district.json")) << p;

    // The EPI tool home: the monthly files and the staged rates, no staging;
    // the journal of the order the import took them in.
    EXPECT_EQ(names_in(homes.epi() / "data" / "raw"),
              (std::vector<std::string>{"CORVANE_202601_Ash_Vale.csv", "CORVANE_2026Q1_Ash_Vale_part1.csv",
                                        "CORVANE_GAS_202601_Ash_Vale.csv", "CORVANE_GAS_202602_Ash_Vale.csv",
                                        "CORVANE_GAS_202603_Ash_Vale.csv", "LM_202601_Ash_Vale.csv",
                                        "LM_202602_Ash_Vale.csv", "LM_202603_Ash_Vale.csv", "import_order.jsonl",
                                        "rates_2026Q1_Ash_Vale.csv"}));
    // The EPI tool gets the rates byte for byte, whereas the district tool got a filtered copy.
    EXPECT_EQ(read_file(homes.epi() / "data" / "raw" / "rates_2026Q1_Ash_Vale.csv"),
              read_file(folder / "CORVANE_rates_2026Q1_Ash_Vale.csv"));
    EXPECT_FALSE(fs::exists(homes.inbox() / "_epi"));

    // A second Generate finds nothing and makes nothing.
    EXPECT_FALSE(inbox::import_for("Ash Vale", "2026Q1").has_value());
    EXPECT_EQ(import_folders(homes).size(), 1u);
}

// The probe file comes in with the other fetch files, whatever the scope
// and period, and becomes the held reference the RH review asks.
TEST(IntakeRun, ProbeFileBecomesTheHeldReference) {
    Homes homes;
    // Two data elements that differ in zeroIsSignificant, and one facility in two groups: enough
    // to tell apart what each lookup must give.
    put(homes.downloads() / "CORVANE_reference.json",
        R"({"corvane_reference":"rh","probed_at":"2026-01-05T10:00:00.000Z","source":"127.0.0.1:8080",)"
        R"("dataElements":[{"id":"elA00000001","name":"a","zeroIsSignificant":false,"aggregationType":"SUM","valueType":"INTEGER"},)"
        R"({"id":"elB00000001","name":"b","zeroIsSignificant":true,"aggregationType":"SUM","valueType":"INTEGER"}],)"
        R"("orgUnits":[{"id":"fcA00000001","name":"A","level":5,"organisationUnitGroups":[{"id":"g1","name":"Hospital"},{"id":"g2","name":"Operating theatre"}]}]})");
    // Called before the import and again after the last check, so that a reference held from one
    // test does not colour another.
    corvane::core::dhis2::reference_probe::detail::forget();
    // Neither this scope nor this period appears in the file or its name.
    const auto s = inbox::import_for("Orrin", "2026S2");
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->store);
    // ASSERT, because the next check reads the first entry.
    ASSERT_EQ(s->store->files.size(), 1u);
    EXPECT_EQ(s->store->files[0].kind, "reference");
    EXPECT_TRUE(s->store->errors.empty());
    // elA00000001 has zeroIsSignificant false and is listed; elB00000001 has true and is left out.
    EXPECT_EQ(corvane::core::dhis2::reference_probe::zero_not_significant(), (std::set<std::string>{"elA00000001"}));
    // The facility's id leads to the names of its groups, not their ids, in the order of the file.
    EXPECT_EQ(corvane::core::dhis2::reference_probe::facility_groups().at("fcA00000001"),
              (std::vector<std::string>{"Hospital", "Operating theatre"}));
    corvane::core::dhis2::reference_probe::detail::forget();
}
