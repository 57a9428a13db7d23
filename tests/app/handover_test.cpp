// The consumers of one import: the district tool's tree, its rates file,
// the EPI feed, and the hand-out's classes and summary.
#include <gtest/gtest.h>

#include <fstream>

#include "app/inbox.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "intake_support.hpp"

namespace fs = std::filesystem;
namespace inbox = corvane::app::inbox;
using corvane::base::read_file;
using corvane::testing::intake::Homes;
using corvane::testing::intake::names_in;
using corvane::testing::intake::put;

namespace {

// District ids of the region (Ash Vale, Dunor) and a facility's.
const std::string ASH_VALE = "cat9ag498dy";
const std::string DUNOR = "vB7KUdDWdM8";

std::string rates_text(const std::vector<std::array<std::string, 5>>& rows,
                       const std::string& header = "dx,period,orgunit,district,value") {
    std::string out = header + "\r\n";
    for (const auto& r : rows) out += r[0] + "," + r[1] + "," + r[2] + "," + r[3] + "," + r[4] + "\r\n";
    return out;
}

}  // namespace

TEST(DistrictHandOver, FolderRulesAndClearedPeriods) {
    Homes homes;
    const fs::path in = homes.data() / "inbox" / "imported" / "x";
    struct Rule {
        const char* name;
        const char* folder;  // nullptr: not placed
    };
    const Rule rules[] = {
        {"LM_202607_Dunor.csv", "202607"},     {"LMWK_202603_Dunor.csv", "202603"},
        {"LM_209913_Dunor.csv", "209913"},     {"CAMP_2026_Dunor.csv", "2026"},
        {"PNLT_2026_Dunor.csv", "_pnlt"},      {"MAPEWK_Dunor_2026Q3.csv", "_weekly"},
        {"POPULATION_2026_Dunor.csv", "_metadata"}, {"CORVANE_202607_Dunor.csv", nullptr},
        {"CORVANE_GAS_202607_Dunor.csv", nullptr},  {"CORVANE_WK_Dunor_2026Q3.csv", nullptr},
        {"CORVANE_POPULATION_2026_Dunor.csv", nullptr}, {"lm_202607_Dunor.csv", nullptr},
    };
    std::vector<fs::path> files;
    std::vector<std::string> expected;
    for (const auto& r : rules) {
        // The lower-case name in a folder of its own: on Windows it would
        // be the same file as the upper-case one.
        const fs::path folder = std::string_view(r.name).starts_with("lm_") ? in / "lower" : in;
        files.push_back(put(folder / r.name, r.name, 30));
        if (r.folder) expected.push_back(r.name);
    }
    // Parsed outputs the new months make stale, and some they do not.
    const char* stale[] = {"202607", "2026", "2026Q3", "2026S2", "202603", "2026Q1", "2026S1", "209913"};
    const char* fresh[] = {"202606", "2026Q2", "2026Q4", "2025"};
    for (const char* p : stale) put(homes.halvern() / p / "out" / "report.json", "{}");
    for (const char* p : fresh) put(homes.halvern() / p / "out" / "report.json", "{}");
    put(homes.halvern() / "202607" / "out" / "keep.md", "x");
    put(homes.halvern() / "202607" / "out" / "deep" / "inner.json", "{}");
    // A file of the same name already there is replaced.
    put(homes.halvern() / "2026" / "CAMP_2026_Dunor.csv", "old");

    EXPECT_EQ(inbox::place_for_halvern(files, {}, "2026Q3_Dunor"), expected);
    for (const auto& r : rules) {
        if (!r.folder) continue;
        const fs::path placed = homes.halvern() / r.folder / r.name;
        ASSERT_TRUE(fs::exists(placed)) << placed;
        EXPECT_EQ(read_file(placed), r.name);
        EXPECT_EQ(fs::last_write_time(placed), fs::last_write_time(in / r.name)) << r.name;
    }
    for (const char* p : stale) EXPECT_FALSE(fs::exists(homes.halvern() / p / "out" / "report.json")) << p;
    for (const char* p : fresh) EXPECT_TRUE(fs::exists(homes.halvern() / p / "out" / "report.json")) << p;
    EXPECT_TRUE(fs::exists(homes.halvern() / "202607" / "out" / "keep.md"));
    EXPECT_TRUE(fs::exists(homes.halvern() / "202607" / "out" / "deep" / "inner.json"));
    EXPECT_FALSE(fs::exists(homes.halvern() / "CORVANE_202607_Dunor.csv"));
    EXPECT_TRUE(inbox::place_for_halvern({}, {}, "x").empty());
}

TEST(DistrictHandOver, RatesFileHoldsDistrictRowsOnlyUnderTheTableNames) {
    Homes homes;
    const fs::path in = homes.data() / "in";
    const fs::path camp = put(in / "CAMP_2026_Dunor.csv", "x");
    const fs::path lm = put(in / "LM_202607_Dunor.csv", "x");
    const fs::path filtered = put(in / "CORVANE_202607_Dunor.csv", "x");
    const fs::path a = put(in / "CORVANE_rates_2026Q3_REGION.csv",
                           rates_text({{"ds.REPORTING_RATE", "202607", DUNOR, "Wrong name", "95.5"},
                                       {"ds.REPORTING_RATE", "202607", "fcDunorAlp1", "Dunor", "100"},
                                       {"ds.REPORTING_RATE", "202607", "BxcwVS7acCS", "", "90"},
                                       {"ds.REPORTING_RATE", "202607", "", "", "1"}}));
    // Another column order, a blank line, a quoted value and a short row.
    const fs::path b = put(in / "CORVANE_rates_2026Q3_REGION (1).csv",
                           "value,orgunit,period,dx\n\n\"1,5\"," + ASH_VALE + ",202608,ds.ACTUAL_REPORTS\n" +
                               "7," + DUNOR + "\n");
    const auto placed = inbox::place_for_halvern({camp, lm, filtered}, {a, b}, "2026Q3_REGION");
    EXPECT_EQ(placed, (std::vector<std::string>{"CAMP_2026_Dunor.csv", "LM_202607_Dunor.csv",
                                                "reporting_rates_2026Q3_REGION.csv"}));
    // Text lines end as the system's do (CR LF on Windows).
    EXPECT_EQ(corvane::testing::unix_lines(read_file(homes.halvern() / "_metadata" / "reporting_rates_2026Q3_REGION.csv")),
              "dx,period,orgunit,district,value\n"
              "ds.REPORTING_RATE,202607," + DUNOR + ",Dunor,95.5\n"
              "ds.ACTUAL_REPORTS,202608," + ASH_VALE + ",Ash Vale,\"1,5\"\n"
              ",," + DUNOR + ",Dunor,7\n");
}

TEST(DistrictHandOver, NoRatesFileWithoutDistrictRowsOrWithoutPlacedFiles) {
    Homes homes;
    const fs::path in = homes.data() / "in";
    const fs::path lm = put(in / "LM_202607_Dunor.csv", "x");
    const fs::path facility_only =
        put(in / "CORVANE_rates_2026Q3_Dunor.csv", rates_text({{"ds.REPORTING_RATE", "202607", "fcDunorAlp1", "", "1"}}));
    const fs::path district =
        put(in / "CORVANE_rates_2026Q3_Dunor (1).csv", rates_text({{"ds.REPORTING_RATE", "202607", DUNOR, "", "1"}}));
    put(homes.halvern() / "_metadata" / "reporting_rates_inbox.csv", "earlier");
    EXPECT_EQ(inbox::place_for_halvern({lm}, {facility_only}, "inbox"),
              std::vector<std::string>{"LM_202607_Dunor.csv"});
    EXPECT_EQ(read_file(homes.halvern() / "_metadata" / "reporting_rates_inbox.csv"), "earlier");
    // Rates given while nothing is placed: no rates file either.
    EXPECT_TRUE(inbox::place_for_halvern({in / "CORVANE_202607_Dunor.csv"}, {district}, "inbox").empty());
    EXPECT_EQ(read_file(homes.halvern() / "_metadata" / "reporting_rates_inbox.csv"), "earlier");
    // A district row without a value column fails, and the earlier file stays.
    const fs::path broken = put(in / "CORVANE_rates_bad.csv", "dx,period,orgunit\nds.X,202607," + DUNOR + "\n");
    EXPECT_THROW(inbox::place_for_halvern({lm}, {broken}, "inbox"), corvane::base::ValueError);
    EXPECT_EQ(read_file(homes.halvern() / "_metadata" / "reporting_rates_inbox.csv"), "earlier");
    const fs::path latin1 = put(in / "CORVANE_rates_latin.csv", "dx,period,orgunit,value\nds.X,202607,\xE9,1\n");
    EXPECT_THROW(inbox::district_rates({latin1}), corvane::base::ValueError);
}

TEST(EpiFeed, StagesRatesUnderRatesNamesAndLeavesNoStaging) {
    Homes homes;
    const fs::path in = homes.data() / "in";
    const fs::path lm = put(in / "LM_202601_Dunor.csv", "dataelement,value\nx,\xE9t\xE9\n");
    const fs::path gas = put(in / "CORVANE_GAS_202601_Dunor.csv", "gas");
    const std::string first = "dx,period,orgunit,district,value\nuMHYwNtFfLy.ACTUAL_REPORTS,202601,x,Dunor,1\n";
    const fs::path r1 = put(in / "CORVANE_rates_2026Q1_Dunor.csv", first);
    const fs::path r2 = put(in / "CORVANE_rates_2026Q1_Dunor (1).csv", "second");
    // A leftover of an interrupted call is swept away with the staging folder.
    put(homes.inbox() / "_epi" / "leftover.csv", "old");
    const auto stats = inbox::feed_epi({lm, gas}, {r1, r2}, "inbox");
    ASSERT_TRUE(stats);
    // The staged names decide the reader: the first rates file gave its row.
    EXPECT_EQ((*stats)["sections"].dump(),
              R"({"LM_202601_Dunor.csv":0,"CORVANE_GAS_202601_Dunor.csv":0,"rates_inbox.csv":1,"rates_inbox_1.csv":0})");
    EXPECT_EQ((*stats)["rate_rows"], 1);
    const fs::path raw = homes.epi() / "data" / "raw";
    EXPECT_TRUE(fs::exists(homes.epi() / "data" / "parsed" / "epi_values.json"));
    // The copies, and the journal of the order the imports took them in.
    EXPECT_EQ(names_in(raw), (std::vector<std::string>{"CORVANE_GAS_202601_Dunor.csv", "LM_202601_Dunor.csv",
                                                       "import_order.jsonl", "rates_inbox.csv", "rates_inbox_1.csv"}));
    EXPECT_EQ(read_file(raw / "rates_inbox.csv"), first);
    EXPECT_EQ(read_file(raw / "rates_inbox_1.csv"), "second");
    // The files' bytes, unchanged.
    EXPECT_EQ(read_file(raw / "LM_202601_Dunor.csv"), read_file(lm));
    EXPECT_FALSE(fs::exists(homes.inbox() / "_epi"));
    // A later fetch of the same label replaces the raw texts; no rates: the
    // staging folder still comes and goes.
    const fs::path r3 = put(in / "later.csv", "third");
    inbox::feed_epi({lm}, {r3}, "inbox");
    EXPECT_EQ(read_file(raw / "rates_inbox.csv"), "third");
    inbox::feed_epi({lm}, {}, "2026Q1_Dunor");
    EXPECT_FALSE(fs::exists(homes.inbox() / "_epi"));
    // A data file that vanished fails, and no staging remains.
    EXPECT_THROW(inbox::feed_epi({in / "gone.csv"}, {r1}, "inbox"), std::system_error);
    EXPECT_FALSE(fs::exists(homes.inbox() / "_epi"));
}

// An EPI home the first intakes fed (their files in data/raw, no cache) is
// read first, oldest file first and without copying them again; once a
// cache exists, data/raw is never read again.
TEST(EpiFeed, CatchesUpAnInterimHomeOnce) {
    Homes homes;
    const fs::path raw = homes.epi() / "data" / "raw";
    const std::string head = "dx,period,orgunit,district,value\n";
    put(raw / "rates_2025Q4_Dunor.csv", head + "uMHYwNtFfLy.ACTUAL_REPORTS,202512,x,Dunor,5\n", 7200);
    // Newer, of the same key: the older file's row is the one kept.
    put(raw / "rates_2025Q4_Dunor_1.csv", head + "uMHYwNtFfLy.ACTUAL_REPORTS,202512,x,Dunor,6\n", 3600);
    const fs::path in = homes.data() / "in";
    const fs::path lm = put(in / "LM_202601_Dunor.csv", "dataelement,period,orgunit,value\n");
    const auto stats = inbox::feed_epi({lm}, {}, "inbox");
    ASSERT_TRUE(stats);
    EXPECT_EQ((*stats)["rate_rows"], 1);
    const std::string cache = read_file(homes.epi() / "data" / "parsed" / "epi_values.json");
    EXPECT_NE(cache.find(R"("period": "202512", "orgunit_id": "x")"), std::string::npos) << cache;
    EXPECT_NE(cache.find(R"("district": "Dunor", "value": 5.0})"), std::string::npos) << cache;
    EXPECT_EQ(names_in(raw), (std::vector<std::string>{"LM_202601_Dunor.csv", "import_order.jsonl",
                                                       "rates_2025Q4_Dunor.csv", "rates_2025Q4_Dunor_1.csv"}));
    // A leftover added later is not read: the cache exists.
    put(raw / "rates_2025Q3_Dunor.csv", head + "uMHYwNtFfLy.ACTUAL_REPORTS,202509,x,Dunor,7\n");
    const auto again = inbox::feed_epi({lm}, {}, "inbox");
    EXPECT_EQ((*again)["rate_rows"], 1);
}

TEST(HandOut, ClassesSteerTheConsumers) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::string manifest;  // empty: none
        std::vector<std::string> halvern;
        bool epi_fed;
        std::vector<std::string> reports;
        std::string rates_label;  // empty: no rates file
    };
    const std::string rates = rates_text({{"ds.REPORTING_RATE", "202601", DUNOR, "", "1"}});
    const std::vector<Case> cases = {
        {"no manifest, no LM_: population only, no EPI",
         {"CORVANE_202601_Dunor.csv", "POPULATION_2026_Dunor.csv", "CORVANE_rates_2026Q1_Dunor.csv"},
         "",
         {"POPULATION_2026_Dunor.csv"},
         false,
         {},
         ""},
        {"no manifest, an LM_ file: everything for the district tool",
         {"LM_202601_Dunor.csv", "CORVANE_rates_2026Q1_Dunor.csv"},
         "",
         {"LM_202601_Dunor.csv", "reporting_rates_inbox.csv"},
         false,
         {},
         "inbox"},
        {"no manifest, a GAS file feeds the EPI cache",
         {"CORVANE_GAS_202601_Dunor.csv"},
         "",
         {},
         true,
         {},
         ""},
        {"district ticked",
         {"CORVANE_202601_Dunor.csv", "MAPEWK_Dunor_2026Q1.csv", "CORVANE_rates_2026Q1_Dunor.csv",
          "CORVANE_fetch_2026Q1_Dunor.json"},
         R"({"period":"2026Q1","scope":"Dunor","reports":["malaria","district",3],"missing":["a",null,"b"]})",
         {"MAPEWK_Dunor_2026Q1.csv", "reporting_rates_2026Q1_Dunor.csv"},
         true,
         {"district", "malaria"},
         "2026Q1_Dunor"},
        {"epi ticked but only weekly files",
         {"CORVANE_WK_Dunor_2026Q1.csv", "CORVANE_fetch_2026Q1_Dunor.json"},
         R"({"period":"2026Q1","scope":"Dunor","reports":["epi"],"missing":"not a list"})",
         {},
         false,
         {"epi"},
         ""},
        {"an unsafe scope gives no label",
         {"LM_202601_Dunor.csv", "CORVANE_rates_2026Q1_Dunor.csv", "CORVANE_fetch_2026Q1_Dunor.json"},
         R"({"period":"2026Q1","scope":"../../x","reports":["district"]})",
         {"LM_202601_Dunor.csv", "reporting_rates_inbox.csv"},
         true,
         {"district"},
         "inbox"},
        {"fixed-run population file: the store only",
         {"CORVANE_POPULATION_2026_Dunor.csv", "CORVANE_GAS_202601_Dunor.csv"},
         "",
         {},
         true,
         {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Homes homes;
        const fs::path done = homes.inbox() / "imported" / "20260101-000000";
        std::vector<fs::path> files;
        for (const auto& name : c.names) {
            std::string bytes = "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value\n";
            if (name.starts_with("CORVANE_rates_")) bytes = rates;
            if (name.starts_with("CORVANE_fetch_")) bytes = c.manifest;
            files.push_back(put(done / name, bytes));
        }
        const inbox::Summary s = inbox::detail::hand_out(files, done);
        EXPECT_EQ(s.files, static_cast<std::int64_t>(c.names.size()));
        ASSERT_TRUE(s.store);
        // Everything but the manifest reached the store, with its raw copy.
        std::size_t for_store = 0;
        for (const auto& name : c.names) for_store += name.starts_with("CORVANE_fetch_") ? 0 : 1;
        EXPECT_EQ(s.store->files.size(), for_store);
        EXPECT_EQ(s.halvern, c.halvern);
        EXPECT_EQ(s.epi.has_value(), c.epi_fed);  // the EPI import's statistics
        EXPECT_EQ(fs::exists(homes.epi() / "data" / "raw"), c.epi_fed);
        if (s.epi) EXPECT_EQ((*s.epi)["file"], corvane::base::path_text(homes.epi() / "data" / "parsed" / "epi_values.json"));
        EXPECT_EQ(s.reports, c.reports);
        EXPECT_EQ(s.moved_to, corvane::base::path_text(done));
        for (const auto& name : c.names) EXPECT_TRUE(fs::exists(done / name)) << name;
        if (!c.rates_label.empty()) {
            EXPECT_TRUE(fs::exists(homes.halvern() / "_metadata" / ("reporting_rates_" + c.rates_label + ".csv")));
        }
        // A manifest's scope never writes outside the trees it feeds.
        EXPECT_FALSE(fs::exists(homes.halvern().parent_path() / "x.csv"));
        EXPECT_FALSE(fs::exists(homes.data() / "x.csv"));
        const std::vector<std::string> missing =
            c.what == std::string("district ticked") ? std::vector<std::string>{"a", "b"} : std::vector<std::string>{};
        EXPECT_EQ(s.missing, missing);
    }
}
