// The Downloads sweep and the denominators step.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "base/files.hpp"
#include "legacy/halvern/read/sweep.hpp"
#include "legacy/halvern/read/tree_support.hpp"

namespace fs = std::filesystem;
namespace generate = corvane::legacy::halvern::generate;
using corvane::testing::halvern::fixtures;
using corvane::testing::halvern::put_fixture_metadata;
using corvane::testing::halvern::ScratchTree;
using corvane::testing::halvern::write_bytes;

namespace {
// Puts a file in Downloads with a chosen age. The time is set after the bytes are written, since
// writing would set it to now; a larger hours_ago means an older file, which the tests use to fix
// the order of the moves.
fs::path download(const ScratchTree& tree, const std::string& name, const std::string& bytes = "x", int hours_ago = 1) {
    const fs::path p = tree.downloads() / corvane::base::path_from(name);
    write_bytes(p, bytes);
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(hours_ago));
    return p;
}
}  // namespace

TEST(HalvernSweep, EachKindMovesToItsFolder) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    struct Case {
        const char* name;
        const char* lands;  // relative to the tree; empty: stays in Downloads
    };
    // The number of digits decides, not the month's range: 202613 moves to a folder of its own,
    // while LM_2026 and CAMP_25 stay where they are.
    const std::vector<Case> cases = {
        {"LM_202601_Dunor.csv", "202601/LM_202601_Dunor.csv"},
        {"LMWK_202603_Dunor.csv", "202603/LMWK_202603_Dunor.csv"},
        {"LM_202613_x.csv", "202613/LM_202613_x.csv"},
        {"CAMP_2025_Dunor.csv", "2025/CAMP_2025_Dunor.csv"},
        {"PNLT_2025_Dunor.csv", "_pnlt/PNLT_2025_Dunor.csv"},
        {"MAPEWK_Dunor_2026W01.csv", "_weekly/MAPEWK_Dunor_2026W01.csv"},
        {"reporting_rates_202601_Dunor.csv", "_metadata/reporting_rates_202601_Dunor.csv"},
        {"LM_2026_Dunor.csv", ""},
        {"CAMP_25_Dunor.csv", ""},
        {"LM_202601_Dunor.json", ""},
        {"notes.csv", ""},
#ifdef _WIN32
        // Listed without regard to case, but the name rules want capitals.
        {"lm_202601_x.csv", ""},
        {"pnlt_2025_x.csv", "_pnlt/pnlt_2025_x.csv"},
#else
        {"lm_202601_x.csv", ""},
        {"pnlt_2025_x.csv", ""},
#endif
    };
    // The months touched are 202601, 202603 and 202613. The first two make 2026, 2026Q1 and 2026S1
    // stale; for month 13 the quarter works out as (13 - 1) / 3 + 1 = 5 and the half as 2, so
    // 2026Q5 and 2026S2 go too. No month from 4 to 6 came in, so 2026Q2 stays, and the 2025 files
    // that moved are yearly ones, which leave 2025/out alone.
    for (const Case& c : cases) download(tree, c.name);
    // The cached documents of the touched months' periods go; others stay.
    for (const char* doc : {"202601/out/REGION.json", "2026/out/District_Dunor.json", "2026Q1/out/REGION.json",
                            "2026S1/out/REGION.json", "202603/out/REGION.json", "2026Q5/out/REGION.json",
                            "2026S2/out/REGION.json", "2026Q2/out/REGION.json", "202602/out/REGION.json",
                            "2025/out/REGION.json", "202601/out/notes.txt"})
        tree.put(doc, "{}");
    std::ostringstream out;
    // Seven of the rows shared by both platforms have a landing place. Windows adds the lower-case
    // pnlt file, so a new row in the table may need this number changed.
    const int expected_moves = 7
#ifdef _WIN32
                               + 1
#endif
        ;
    EXPECT_EQ(generate::ingest_downloads(out), expected_moves);
    EXPECT_EQ(out.str(), "[ingest] moved " + std::to_string(expected_moves) + " freshly-fetched file(s) into the data tree\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty landing place has to be caught first: joined to the root it would name the root
        // folder itself, which exists.
        if (c.lands[0] == 0) {
            EXPECT_TRUE(fs::exists(tree.downloads() / c.name));
        } else {
            EXPECT_TRUE(fs::exists(tree.root() / c.lands));
            EXPECT_FALSE(fs::exists(tree.downloads() / c.name));
        }
    }
    for (const char* gone : {"202601/out/REGION.json", "2026/out/District_Dunor.json", "2026Q1/out/REGION.json",
                             "2026S1/out/REGION.json", "202603/out/REGION.json", "2026Q5/out/REGION.json",
                             "2026S2/out/REGION.json"})
        EXPECT_FALSE(fs::exists(tree.root() / gone)) << gone;
    for (const char* kept : {"2026Q2/out/REGION.json", "202602/out/REGION.json", "2025/out/REGION.json",
                             "202601/out/notes.txt"})
        EXPECT_TRUE(fs::exists(tree.root() / kept)) << kept;
    EXPECT_TRUE(fs::is_directory(tree.root() / "2026Q1" / "out")) << "no folder is deleted";

    // A second run with nothing new moves and prints nothing.
    std::ostringstream again;
    EXPECT_EQ(generate::ingest_downloads(again), 0);
    EXPECT_EQ(again.str(), "");
}

// The downloads are created out of age order, so the file times and not the order of creation must
// decide. Moving from oldest to newest (30, 20, then 1 hours ago) lets the newest land last on the
// shared clean name.
TEST(HalvernSweep, ABrowserCopyReplacesTheFirstDownloadUnderItsCleanName) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    tree.put("202601/LM_202601_Dunor.csv", "from an earlier run");
    tree.put("202601/out/District_Dunor.json", "{}");
    download(tree, "LM_202601_Dunor (2).csv", "newest", 1);
    download(tree, "LM_202601_Dunor.csv", "oldest", 30);
    download(tree, "LM_202601_Dunor (1).csv", "middle", 20);
    download(tree, "POPULATION_2026_LM (1).csv", "p", 2);
    std::ostringstream out;
    // The result counts moves, not files left in the tree: three exports land on one name, and the
    // population file makes four.
    EXPECT_EQ(generate::ingest_downloads(out), 4);
    EXPECT_EQ(corvane::base::read_file(tree.root() / "202601" / "LM_202601_Dunor.csv"), "newest");
    std::size_t files = 0;
    // The iterator does not go down into out, and a folder is no regular file, so just the exports
    // are counted.
    for (const auto& e : fs::directory_iterator(tree.root() / "202601")) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u) << "one export of the month, never two copies of it";
    EXPECT_FALSE(fs::exists(tree.root() / "202601" / "out" / "District_Dunor.json"));
    EXPECT_TRUE(fs::exists(tree.meta() / "POPULATION_2026_LM.csv"));
    EXPECT_TRUE(fs::is_empty(tree.downloads()));
}

TEST(HalvernSweep, AFailedMoveDropsTheStaleDocumentsOfTheMonthsMovedBefore) {
    ScratchTree tree;
    // No _metadata folder: the rates file cannot be moved.
    download(tree, "LM_202604_Dunor.csv");
    // The three files get their times in the order of these calls. The sweep therefore moves the
    // LM export, fails on the rates file and never reaches the population file.
    download(tree, "reporting_rates_202604.csv");
    download(tree, "POPULATION_2026_LM.csv");
    tree.put("202604/out/District_Dunor.json", "{}");
    tree.put("2026Q2/out/REGION.json", "{}");
    std::ostringstream out;
    // The error leaves the sweep, but the export moved before it is already in the tree. Its
    // month's and quarter's documents must still be dropped, or they would go on showing figures
    // from before that export.
    EXPECT_THROW(generate::ingest_downloads(out), fs::filesystem_error);
    EXPECT_TRUE(fs::exists(tree.root() / "202604" / "LM_202604_Dunor.csv"));
    EXPECT_TRUE(fs::exists(tree.downloads() / "reporting_rates_202604.csv"));
    EXPECT_TRUE(fs::exists(tree.downloads() / "POPULATION_2026_LM.csv"));
    EXPECT_FALSE(fs::exists(tree.root() / "202604" / "out" / "District_Dunor.json"));
    EXPECT_FALSE(fs::exists(tree.root() / "2026Q2" / "out" / "REGION.json"));
    // The line with the number of moved files is printed after the moves, so a sweep that throws
    // prints none.
    EXPECT_EQ(out.str(), "");
}

// Three years, three outcomes: 2024 has an export without a value column, 2025 already has its
// denominators, and 2026 can be built. The failure of 2024, met first, must not keep 2026 from
// being built.
TEST(HalvernSweep, TheDenominatorsStepBuildsWhatIsMissingAndReportsAFailingYear) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    download(tree, "POPULATION_2026_LM.csv", corvane::base::read_file(fixtures() / "population" / "POPULATION_2026_LM.csv"), 5);
    download(tree, "POPULATION_2024_LM.csv", "dataelement,orgunit\nP1,F1\n", 5);
    // This pair is written straight into _metadata and so is not counted as moved. The "{}" serves
    // as a marker: finding it unchanged later shows that the year was not built again.
    write_bytes(tree.meta() / "POPULATION_2025_LM.csv", "dataelement,orgunit,value\nP1,F1,5\n");
    write_bytes(tree.meta() / "denominators_2025.json", "{}");
    std::ostringstream out;
    EXPECT_EQ(generate::ingest_downloads(out), 2);
    const std::string file = corvane::base::path_text(tree.meta() / "denominators_2026.json");
    EXPECT_EQ(out.str(), "[ingest] moved 2 freshly-fetched file(s) into the data tree\n"
                         "[denominators] could not build 2024: POPULATION_2024_LM.csv: no column 'value'\n"
                         "denominators for 3 districts + REGION -> " + file + "\n"
                         "region total population: 243\n"
                         "[denominators] built denominators_2026.json\n");
    EXPECT_EQ(corvane::base::read_file(tree.meta() / "denominators_2025.json"), "{}");
    // Nothing new: only the failing year is tried again.
    std::ostringstream again;
    // The denominators step runs even when nothing was moved. 2024 still has no denominators file,
    // so it is tried and reported again, while 2025 and 2026 are passed over.
    EXPECT_EQ(generate::ingest_downloads(again), 0);
    EXPECT_EQ(again.str(), "[denominators] could not build 2024: POPULATION_2024_LM.csv: no column 'value'\n");
}

TEST(HalvernSweep, WithoutReferenceMetadataNoDenominatorsAreBuilt) {
    ScratchTree tree;
    // The folder has to exist for the population file to be moved at all; left empty, it lacks the
    // reference metadata. The step is then skipped without a line, unlike a failing year, which is
    // reported.
    fs::create_directories(tree.meta());
    download(tree, "POPULATION_2026_LM.csv", "dataelement,orgunit,value\nP1,F1,5\n");
    std::ostringstream out;
    EXPECT_EQ(generate::ingest_downloads(out), 1);
    EXPECT_EQ(out.str(), "[ingest] moved 1 freshly-fetched file(s) into the data tree\n");
    EXPECT_FALSE(fs::exists(tree.meta() / "denominators_2026.json"));
    std::ostringstream empty;
    EXPECT_EQ(generate::ingest_downloads(empty), 0);
    EXPECT_EQ(empty.str(), "");
}

TEST(HalvernSweep, ARefusedExportNeverReplacesTheOneTheTreeHolds) {
    // Each kind as its reader would refuse it: the tree's earlier export
    // stays, the download is set aside under a name no later sweep takes,
    // and the line names both.
    struct Case {
        const char* name;
        const char* tree_file;  // relative to the tree
        const char* bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"LM_202601_Dunor.csv", "202601/LM_202601_Dunor.csv", "dataelement,period,orgunit\nDE1,202601,F1\n",
         "no column 'value'"},
        {"reporting_rates_202501-202606_Dunor.csv", "_metadata/reporting_rates_202501-202606_Dunor.csv",
         "dx,period,district,value\nRMA,202601,Dunor,5\n", "the dx 'RMA' has no '.'"},
        {"LMWK_202601_Dunor.csv", "202601/LMWK_202601_Dunor.csv", "dataelement,value\nDE1,\xff\n", "not UTF-8 text"},
        {"MAPEWK_Dunor_202501-202606.csv", "_weekly/MAPEWK_Dunor_202501-202606.csv",
         "dataelement,period,value\nDE1,2026W1,8\n", "no column 'orgunit'"},
        {"PNLT_2026_Dunor.csv", "_pnlt/PNLT_2026_Dunor.csv", "dataelement,period,value\nDE1,2026,\"5\n",
         "a quoted field opened on line 2 is never closed"},
        {"CAMP_2026_Dunor.csv", "2026/CAMP_2026_Dunor.csv", "period,orgunit,value\n2026,F1,12\n",
         "no column 'dataelement'"},
    };
    const std::string earlier = "dataelement,period,orgunit,categoryoptioncombo,value\nDE1,202601,F1,C1,27\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case keeps the file set aside, and the documents, of one kind out of
        // the next one's checks.
        ScratchTree tree;
        put_fixture_metadata(tree);
        // The same earlier bytes serve for every kind, because they are just compared afterwards
        // to show that the file was not touched.
        const fs::path kept = tree.put(c.tree_file, earlier);
        tree.put("202601/out/REGION.json", "{}");
        const fs::path refused = download(tree, c.name, c.bytes);
        std::ostringstream out;
        EXPECT_EQ(generate::ingest_downloads(out), 0);
        const fs::path aside = tree.downloads() / ("refused-" + std::string(c.name));
        // The tree file's name was joined from a text with forward slashes. make_preferred gives
        // it the platform's separators, as the printed line has them; where the slash is the
        // separator it changes nothing.
        EXPECT_EQ(out.str(), "[ingest] refused " + corvane::base::path_text(refused) + ": " + c.reason +
                                 " \u2014 set aside as " + corvane::base::path_text(aside) + "; the data tree keeps " +
                                 corvane::base::path_text(fs::path(kept).make_preferred()) + "\n");
        EXPECT_EQ(corvane::base::read_file(kept), earlier);
        EXPECT_EQ(corvane::base::read_file(aside), c.bytes);
        EXPECT_FALSE(fs::exists(refused));
        EXPECT_TRUE(fs::exists(tree.root() / "202601" / "out" / "REGION.json")) << "no document made stale";
        // The next run meets nothing.
        std::ostringstream again;
        EXPECT_EQ(generate::ingest_downloads(again), 0);
        EXPECT_EQ(again.str(), "");
    }
}

// Being 30 hours old, the good export is taken first and is in the tree when its copy is refused.
// The copy's line can therefore say that the tree keeps a file, while the refused export of 202602
// has none and gets the other wording.
TEST(HalvernSweep, ARefusedCopyLeavesTheGoodDownloadBeforeItInPlace) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    const std::string good = "dataelement,period,orgunit,categoryoptioncombo,value\nDE1,202601,F1,C1,27\n";
    download(tree, "LM_202601_Dunor.csv", good, 30);
    const fs::path copy = download(tree, "LM_202601_Dunor (1).csv", "dataelement,value\nDE1,\xff\n", 1);
    // A first export that a new user's tree does not have yet.
    const fs::path first = download(tree, "LM_202602_Dunor.csv", "orgunit\nF1\n", 1);
    std::ostringstream out;
    EXPECT_EQ(generate::ingest_downloads(out), 1);
    const fs::path tree_file = tree.root() / "202601" / "LM_202601_Dunor.csv";
    // Refusals are printed as the files are met, oldest first, and the count of moves comes last.
    // That count is 1, as refused files are left out of it.
    EXPECT_EQ(out.str(), "[ingest] refused " + corvane::base::path_text(copy) + ": not UTF-8 text \u2014 set aside as " +
                             corvane::base::path_text(tree.downloads() / "refused-LM_202601_Dunor (1).csv") +
                             "; the data tree keeps " + corvane::base::path_text(tree_file) + "\n" +
                             "[ingest] refused " + corvane::base::path_text(first) +
                             ": no column 'value' \u2014 set aside as " +
                             corvane::base::path_text(tree.downloads() / "refused-LM_202602_Dunor.csv") +
                             "; nothing was written to " +
                             corvane::base::path_text(tree.root() / "202602" / "LM_202602_Dunor.csv") + "\n" +
                             "[ingest] moved 1 freshly-fetched file(s) into the data tree\n");
    EXPECT_EQ(corvane::base::read_file(tree_file), good);
    EXPECT_FALSE(fs::exists(tree.root() / "202602" / "LM_202602_Dunor.csv"));
}

TEST(HalvernSweep, TwoSweepsOfOneDownloadsFolderAtOnce) {
    // Two runs of the tool on one data home: each file is moved by one of
    // them, and a file the other moved first is no error.
    ScratchTree tree;
    put_fixture_metadata(tree);
    const int count = 300;
    // Spreads the files over the twelve months, 25 in each: i = 8 gives 202509 and i = 9 gives
    // 202510. The number after D keeps the names apart, so no file replaces another and all 300
    // can be counted at the end.
    for (int i = 0; i < count; ++i) {
        const std::string month = "2025" + std::string(i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1);
        download(tree, "LM_" + month + "_D" + std::to_string(i) + ".csv", "dataelement,value\n");
    }
    // A starting gate: each thread takes one off and waits for zero, so neither sweep begins
    // before both threads are running. Without it the first could be done before the second
    // starts.
    std::atomic<int> waiting{2};
    int moved[2] = {0, 0};
    std::string failure[2];
    std::ostringstream out[2];
    // Each thread writes to its own slot of moved, out and failure, so no lock is needed; the
    // slots are read after both joins.
    const auto sweep = [&](int which) {
        --waiting;
        while (waiting.load() > 0) std::this_thread::yield();
        // An exception that leaves a thread's function ends the whole program. It is kept as text
        // here and checked on the main thread.
        try {
            moved[which] = generate::ingest_downloads(out[which]);
        } catch (const std::exception& e) {
            failure[which] = e.what();
        }
    };
    std::thread first(sweep, 0), second(sweep, 1);
    first.join();
    second.join();
    EXPECT_EQ(failure[0], "");
    EXPECT_EQ(failure[1], "");
    // Every file moved once; on Windows two moves of one file at the same
    // moment may both report success, so the two counts may say one more.
    EXPECT_GE(moved[0] + moved[1], count);
    EXPECT_TRUE(fs::is_empty(tree.downloads()));
    int landed = 0;
    // Counts the exports wherever they landed below the root, which also holds the fixture
    // metadata; the LM_ prefix leaves that out.
    for (const auto& e : fs::recursive_directory_iterator(tree.root()))
        landed += e.is_regular_file() && corvane::base::path_text(e.path().filename()).starts_with("LM_") ? 1 : 0;
    EXPECT_EQ(landed, count);
}

// Follows one name through three contents, 27 (earlier), 28 (older) and -Infinity (newest), so
// that each step back can be told from the next.
TEST(HalvernSweep, ARunThatEndsWithAnErrorGetsBackTheExportsItsSweepReplaced) {
    // The tree's earlier export, and two downloads of its name (the newest
    // replacing the older one, as a same-name download does); a first
    // export of another month, which replaces nothing.
    ScratchTree tree;
    put_fixture_metadata(tree);
    const std::string earlier = "dataelement,period,orgunit,categoryoptioncombo,value\nDE1,202601,F1,C1,27\n";
    const std::string older = "dataelement,period,orgunit,categoryoptioncombo,value\nDE1,202601,F1,C1,28\n";
    const std::string newest = "dataelement,period,orgunit,categoryoptioncombo,value\nDE1,202601,F1,C1,-Infinity\n";
    const fs::path tree_file = tree.put("202601/LM_202601_Dunor.csv", earlier);
    tree.put("202601/out/District_Dunor.json", "{}");
    const fs::path first = download(tree, "LM_202601_Dunor.csv", older, 30);
    const fs::path copy = download(tree, "LM_202601_Dunor (1).csv", newest, 1);
    download(tree, "LM_202602_Dunor.csv", earlier, 1);

    // Passing this object makes the sweep record what it replaces, so that take_back can undo it
    // or keep can settle it.
    generate::SweptFiles swept;
    std::ostringstream out;
    EXPECT_EQ(generate::ingest_downloads(out, &swept), 3);
    EXPECT_EQ(corvane::base::read_file(tree_file), newest);
    // The run read the new export, then ended with an error.
    tree.put("202601/out/District_Dunor.json", "{}");
    std::ostringstream back;
    swept.take_back(back);
    // The moves are undone last first: the newest goes back to Downloads, then the older one, and
    // the earlier export is left. The other way round, the first step would find the newest file
    // under the tree's name and not the older one.
    EXPECT_EQ(back.str(), "[ingest] the run ended with an error: " + corvane::base::path_text(copy) +
                              " is back in Downloads; the data tree keeps its earlier " +
                              corvane::base::path_text(tree_file) + "\n" +
                              "[ingest] the run ended with an error: " + corvane::base::path_text(first) +
                              " is back in Downloads; the data tree keeps its earlier " +
                              corvane::base::path_text(tree_file) + "\n");
    EXPECT_EQ(corvane::base::read_file(tree_file), earlier);
    EXPECT_EQ(corvane::base::read_file(copy), newest);
    EXPECT_EQ(corvane::base::read_file(first), older);
    EXPECT_TRUE(fs::exists(tree.root() / "202602" / "LM_202602_Dunor.csv")) << "it replaced no export";
    EXPECT_FALSE(fs::exists(tree.root() / "202601" / "out" / "District_Dunor.json")) << "made from the new export";
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(tree.root() / "202601")) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u) << "nothing left beside the export";
}

// The counterpart of take_back: after keep the fresh export stays in the tree. The count of one
// file shows that no saved copy of the replaced export is left in the month's folder.
TEST(HalvernSweep, ARunThatEndsWellLetsTheReplacedExportGo) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    const std::string earlier = "dataelement,period,orgunit,categoryoptioncombo,value\nDE1,202601,F1,C1,27\n";
    const std::string fresh = "dataelement,period,orgunit,categoryoptioncombo,value\nDE1,202601,F1,C1,29\n";
    const fs::path tree_file = tree.put("202601/LM_202601_Dunor.csv", earlier);
    download(tree, "LM_202601_Dunor.csv", fresh);
    generate::SweptFiles swept;
    std::ostringstream out;
    EXPECT_EQ(generate::ingest_downloads(out, &swept), 1);
    swept.keep();
    EXPECT_EQ(corvane::base::read_file(tree_file), fresh);
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(tree.root() / "202601")) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
    EXPECT_TRUE(fs::is_empty(tree.downloads()));
}
