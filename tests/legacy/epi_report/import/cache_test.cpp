// The parsed cache: its file's layout, the merges of one import into the
// rows held, and what survives a bad cache, a bad file and a killed write.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "base/error.hpp"
#include "base/json_write.hpp"
#include "legacy/epi_report/import/ingest_support.hpp"

namespace fs = std::filesystem;
using namespace corvane::testing::epi;
using corvane::base::read_file;
using json = nlohmann::ordered_json;

namespace {

class EpiCache : public IngestDeployment {
protected:
    // One value line of the export for an element, period, org unit and value.
    static std::string line(const char* element, const std::string& period, const char* orgunit, int value,
                            const char* combo = "") {
        return std::string(element) + "," + period + "," + orgunit + "," + combo + ",," + std::to_string(value) +
               ",,,,,\n";
    }
    ingest::ImportStats import(const std::vector<fs::path>& files) { return ingest::import_paths(files); }
    // The value rows held, as (element, orgunit, period, value) texts.
    std::vector<std::string> held() {
        const auto cache = ingest::load_parsed();
        std::vector<std::string> out;
        for (const auto& r : cache.values)
            out.push_back(std::string(cache.text(cache.element_id(r))) + " " + std::string(cache.text(cache.orgunit_id(r))) +
                          " " + std::string(cache.text(cache.period(r))) + " " + std::to_string(static_cast<int>(r.value)));
        return out;
    }
    std::vector<std::string> held_rates() {
        const auto cache = ingest::load_parsed();
        std::vector<std::string> out;
        for (const auto& r : cache.rates)
            out.push_back(std::string(cache.text(r.metric)) + " " + std::string(cache.text(r.period)) + " " +
                          std::string(cache.text(r.district)) + " " + std::to_string(static_cast<int>(r.value)));
        return out;
    }
#ifndef _WIN32
    // An import of a large export in a child process, killed once the first
    // piece of its new cache is written.
    void import_killed_half_way() {
        std::string lines;
        for (int i = 0; i < 6000; ++i) lines += line(PENTA1, "2026W" + std::to_string(i % 52 + 1), ("f" + std::to_string(i)).c_str(), i);
        const auto big = file("big.csv", export_of(lines));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ingest::detail::after_cache_piece = [] { raise(SIGKILL); };
            ingest::import_paths({big});
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
    }
#endif
};

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(corvane::base::path_text(e.path().filename()));
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST_F(EpiCache, NothingImportedYet) {
    try {
        (void)ingest::load_parsed();
        FAIL() << "no error";
    } catch (const ingest::NoDataImported& e) {
        EXPECT_STREQ(e.what(), "No data has been imported yet. Run the fetch and import the bundle first.");
    }
    const auto a = ingest::available();
    EXPECT_TRUE(a.months.empty());
    EXPECT_TRUE(a.districts.empty());
}

TEST_F(EpiCache, AnEmptyImportWritesTheSixLists) {
    const auto stats = import({});
    EXPECT_EQ(read_file(cache()),
              R"({"scopes": [], "bundle_periods": [], "months": [], "districts": [], "values": [], "rates": []})");
    EXPECT_EQ(stats.to_json().dump(),
              json({{"file", corvane::base::path_text(cache())},
                    {"sections", json::object()},
                    {"rows", 0},
                    {"rate_rows", 0},
                    {"imported_months", json::array()},
                    {"months", json::array()},
                    {"districts", json::array()},
                    {"districts_missing", {"Ash Vale", "Dunor"}},
                    {"facilities", 0}})
                  .dump());
    // The folders of the EPI data root are made.
    for (const char* sub : {"data/raw", "data/parsed", "data/fetch_scripts", "reports/figures"})
        EXPECT_TRUE(fs::is_directory(data() / sub)) << sub;
}

// The file is one line of JSON in the cache's layout: ", " and ": ",
// every field of a row, floats as "12.0", non-ASCII escaped.
TEST_F(EpiCache, FileLayoutIsByteExact) {
    const auto a = file("a.csv", export_of(line(PENTA1, "202601", ALPHA, 12, "coAvance001") +
                                           line(PENTA1, "2026Q1", "fUnicode001", 3) + line(BCG, "202601", "nowhere0001", 1)));
    const auto r = file("rates_x.csv", "dx,period,orgunit,district,value\nuMHYwNtFfLy.REPORTING_RATE,202601," +
                                           std::string(ALPHA) + ",,0.1\nuMHYwNtFfLy,202601,nowhere0001,,1e-05\n");
    const auto stats = import({a, r});
    const auto loaded = ingest::load_parsed();
    json expected = json::object();
    expected["scopes"] = json::array();
    expected["bundle_periods"] = json::array();
    expected["months"] = {"202601"};
    expected["districts"] = {"Ash Vale", "Dunor"};
    expected["values"] = json::array();
    for (const auto& row : loaded.values) expected["values"].push_back(row_json(loaded.names, row));
    expected["rates"] = json::array();
    for (const auto& row : loaded.rates) expected["rates"].push_back(row_json(loaded.names, row));
    EXPECT_EQ(read_file(cache()), corvane::base::json_line(expected));
    const std::string text = read_file(cache());
    EXPECT_NE(text.find(R"("category": "Avanc\u00e9e")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("facility": "CSI \u00c9toile \ud83c\udf1f")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("health_area": null, "district": null, "period": "202601", "month": "202601", "value": 1.0})"),
              std::string::npos);
    EXPECT_NE(text.find(R"("value": 1e-05})"), std::string::npos);
    EXPECT_NE(text.find(R"("month": null, "value": 3.0})"), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(stats.rows, 3);
    EXPECT_EQ(stats.rate_rows, 2);
    EXPECT_EQ(stats.facilities, 3);
    EXPECT_EQ(stats.imported_months, std::vector<std::string>{"202601"});
    EXPECT_EQ(stats.districts_missing, std::vector<std::string>{});
    EXPECT_EQ(stats.sections.size(), 2u);
    EXPECT_EQ(stats.sections.at("a.csv"), 3);
    EXPECT_EQ(stats.sections.at("rates_x.csv"), 2);
    // Read back and written again, the same bytes.
    std::string again;
    ingest::write_cache(loaded, [&](std::string_view piece) { again.append(piece); });
    EXPECT_EQ(again, text);
}

TEST_F(EpiCache, SameFileTwiceHoldsTheSameRows) {
    const auto a = file("a.csv", export_of(line(PENTA1, "202601", ALPHA, 1) + line(BCG, "202601", ALPHA, 2) +
                                           line(BCG, "2026Q1", ALPHA, 3)));
    import({a});
    const auto once = held();
    import({a});
    EXPECT_EQ(held(), once);
    EXPECT_EQ(held().size(), 3u);
}

// Rows hold their element, unit and period as groups shared with the rows
// alike: rows of one org unit whose names differ (a unit renamed or moved
// between fetches) keep each their own through a read, a merge and a write.
TEST_F(EpiCache, RowsOfOneUnitKeepTheirOwnNamesThroughAMerge) {
    const auto row = [](const char* facility, const char* area, const char* district, const char* month, int value) {
        return std::string(R"({"element_id": "elPenta1001", "element": "Penta 1", "category": "default", )") +
               R"("orgunit_id": "fAlpha00001", "facility": )" + facility + R"(, "health_area": )" + area +
               R"(, "district": )" + district + R"(, "period": )" + month + R"(, "month": )" + month +
               R"(, "value": )" + std::to_string(value) + ".0}";
    };
    const std::string old_dec = row(R"("Old Alpha")", R"("Old area")", R"("Dunor")", R"("202512")", 1);
    const std::string moved_dec = row(R"("CSI Alpha")", "null", R"("Elsewhere")", R"("202512")", 2);
    const std::string old_jan = row(R"("Old Alpha")", R"("Old area")", R"("Dunor")", R"("202601")", 3);
    put(cache(), R"({"scopes": [], "bundle_periods": [], "months": ["202512", "202601"], )"
                 R"("districts": ["Dunor", "Elsewhere"], "values": [)" +
                     old_dec + ", " + moved_dec + ", " + old_jan + R"(], "rates": []})");
    {
        const auto loaded = ingest::load_parsed();
        ASSERT_EQ(loaded.values.size(), 3u);
        EXPECT_EQ(loaded.values[0].unit_group, loaded.values[2].unit_group);
        EXPECT_NE(loaded.values[0].unit_group, loaded.values[1].unit_group);
        EXPECT_EQ(loaded.orgunit_id(loaded.values[0]), loaded.orgunit_id(loaded.values[1]));
        EXPECT_EQ(loaded.text(loaded.district(loaded.values[1])), "Elsewhere");
        EXPECT_FALSE(loaded.maybe(loaded.health_area(loaded.values[1])));
        EXPECT_NE(loaded.values[0].period_group, loaded.values[2].period_group);
    }
    // January of Dunor fetched again: the tree's names for its new row; the
    // December rows, of either district, as they were.
    import({file("jan.csv", export_of(line(PENTA1, "202601", ALPHA, 4)))});
    const std::string text = read_file(cache());
    const std::string jan = R"J({"element_id": "elPenta1001", "element": "RMA2024_4.2_34. Penta 1 (0-11 mois)", )J"
                            R"("category": "default", "orgunit_id": "fAlpha00001", "facility": "CSI Alpha", )"
                            R"("health_area": "Alpha", "district": "Dunor", "period": "202601", "month": "202601", )"
                            R"("value": 4.0})";
    EXPECT_EQ(text, R"({"scopes": [], "bundle_periods": [], "months": ["202512", "202601"], )"
                    R"("districts": ["Dunor", "Elsewhere"], "values": [)" +
                        old_dec + ", " + moved_dec + ", " + jan + R"(], "rates": []})");
    const auto merged = ingest::load_parsed();
    ASSERT_EQ(merged.values.size(), 3u);
    EXPECT_EQ(merged.text(merged.facility(merged.values[0])), "Old Alpha");
    EXPECT_EQ(merged.text(merged.facility(merged.values[2])), "CSI Alpha");
    EXPECT_EQ(merged.text(merged.district(merged.values[1])), "Elsewhere");
}

TEST_F(EpiCache, ValueRowsReplaceTheirMonthAndDistrict) {
    const auto dunor_jan = file("d1.csv", export_of(line(PENTA1, "202601", ALPHA, 1) + line(BCG, "202601", BETA, 2) +
                                                    line(PENTA1, "202602", ALPHA, 3)));
    const auto ash_jan = file("a1.csv", export_of(line(PENTA1, "202601", ASH, 4)));
    import({dunor_jan});
    import({ash_jan});
    EXPECT_EQ(held(), (std::vector<std::string>{"elPenta1001 fAlpha00001 202601 1", "elBCG000001 fBeta000001 202601 2",
                                                "elPenta1001 fAlpha00001 202602 3", "elPenta1001 fAsh0000001 202601 4"}));
    // Dunor's January again, with one element: the other element's row goes too.
    const auto dunor_jan2 = file("d2.csv", export_of(line(PENTA1, "202601", ALPHA, 5)));
    const auto stats = import({dunor_jan2});
    EXPECT_EQ(held(), (std::vector<std::string>{"elPenta1001 fAlpha00001 202602 3", "elPenta1001 fAsh0000001 202601 4",
                                                "elPenta1001 fAlpha00001 202601 5"}));
    EXPECT_EQ(stats.districts_missing, std::vector<std::string>{"Ash Vale"});
    // The whole region's January: every district's January replaced.
    const auto region = file("r.csv", export_of(line(BCG, "202601", ALPHA, 6) + line(BCG, "202601", ASH, 7)));
    import({region});
    EXPECT_EQ(held(), (std::vector<std::string>{"elPenta1001 fAlpha00001 202602 3", "elBCG000001 fAlpha00001 202601 6",
                                                "elBCG000001 fAsh0000001 202601 7"}));
    const auto a = ingest::available();
    EXPECT_EQ(a.months, (std::vector<std::string>{"202601", "202602"}));
    EXPECT_EQ(a.districts, (std::vector<std::string>{"Ash Vale", "Dunor"}));
}

// Rows of a quarter or a year (no month) are replaced by their (period,
// district), as month rows are by theirs: a re-import no longer adds them
// a second time.
TEST_F(EpiCache, RowsWithoutAMonthAreReplacedByPeriodAndDistrict) {
    const auto q = file("q.csv", export_of(line(PENTA1, "2026Q1", ALPHA, 1) + line(PENTA1, "2026Q1", ASH, 2)));
    import({q});
    import({q});
    EXPECT_EQ(held(), (std::vector<std::string>{"elPenta1001 fAlpha00001 2026Q1 1", "elPenta1001 fAsh0000001 2026Q1 2"}));
    const auto q_dunor = file("q2.csv", export_of(line(BCG, "2026Q1", BETA, 3) + line(PENTA1, "2026", ALPHA, 4)));
    import({q_dunor});
    EXPECT_EQ(held(), (std::vector<std::string>{"elPenta1001 fAsh0000001 2026Q1 2", "elBCG000001 fBeta000001 2026Q1 3",
                                                "elPenta1001 fAlpha00001 2026 4"}));
}

// A one-district rates fetch leaves the other districts' rates of the
// period alone.
TEST_F(EpiCache, RatesAreReplacedByPeriodAndDistrict) {
    const std::string head = "dx,period,orgunit,district,value\n";
    const auto both = file("rates_all.csv", head + "uMHYwNtFfLy.ACTUAL_REPORTS,202601," + ALPHA + ",,1\n" +
                                                "uMHYwNtFfLy.ACTUAL_REPORTS,202601," + ASH + ",,2\n" +
                                                "uMHYwNtFfLy.ACTUAL_REPORTS,202602," + ASH + ",,3\n");
    import({both});
    const auto dunor = file("rates_dunor.csv", head + "uMHYwNtFfLy.ACTUAL_REPORTS,202601," + ALPHA + ",,4\n" +
                                                   "uMHYwNtFfLy.EXPECTED_REPORTS,202601," + BETA + ",,5\n");
    const auto stats = import({dunor});
    EXPECT_EQ(held_rates(), (std::vector<std::string>{"ACTUAL_REPORTS 202601 Ash Vale 2", "ACTUAL_REPORTS 202602 Ash Vale 3",
                                                      "ACTUAL_REPORTS 202601 Dunor 4", "EXPECTED_REPORTS 202601 Dunor 5"}));
    EXPECT_EQ(stats.rate_rows, 4);
    EXPECT_EQ(stats.districts_missing, (std::vector<std::string>{"Ash Vale", "Dunor"}));
}

TEST_F(EpiCache, DuplicateKeysOfOneImport) {
    const auto a = file("a.csv", export_of(line(PENTA1, "202601", ALPHA, 1) + line(BCG, "202601", ALPHA, 2)));
    const auto b = file("b.csv", export_of(line(PENTA1, "202601", ALPHA, 3)));
    import({a, b});
    // The later value row wins, in its place among the winners.
    EXPECT_EQ(held(), (std::vector<std::string>{"elBCG000001 fAlpha00001 202601 2", "elPenta1001 fAlpha00001 202601 3"}));
    const std::string head = "dx,period,orgunit,district,value\n";
    const auto r = file("rates_r.csv", head + "uMHYwNtFfLy.ACTUAL_REPORTS,202601," + ALPHA + ",,1\n" +
                                           "uMHYwNtFfLy.ACTUAL_REPORTS,202601," + ALPHA + ",,9\n");
    import({r});
    // The earlier rate row wins.
    EXPECT_EQ(held_rates(), std::vector<std::string>{"ACTUAL_REPORTS 202601 Dunor 1"});
}

TEST_F(EpiCache, WhichReaderAFileOrSectionGets) {
    const std::string rates_text = "dx,period,orgunit,district,value\nuMHYwNtFfLy.ACTUAL_REPORTS,202601," +
                                   std::string(ALPHA) + ",,1\n";
    const auto plain_rates = file("rates_plain.csv", rates_text);
    const auto other_name = file("CORVANE_rates_2026Q1_Dunor.csv", rates_text);  // read as data values: no row
    const std::string data = export_of(line(PENTA1, "202601", ALPHA, 7));
    const auto bundle = file("bundle.csv", "#### LM-EPI-BUNDLE scope=Dunor scope= period=2026Q1 other\n"
                                           "#### FILE: LM_202601_Dunor.csv\n" + data +
                                           "#### FILE: rates_2026Q1_Dunor.csv\n" + rates_text +
                                           "#### LM-EPI-BUNDLE scope=Later\n");
    // Every section empty or unnamed: the file is read whole, its first line
    // (the marker) for a header, so no row has a value.
    const auto hollow = file("rates_hollow.csv", "#### FILE: \n" + rates_text + "#### FILE: empty.csv\n");
    const auto stats = import({plain_rates, other_name, bundle, hollow});
    EXPECT_EQ(stats.sections.size(), 5u);
    EXPECT_EQ(stats.sections.at("rates_plain.csv"), 1);
    EXPECT_EQ(stats.sections.at("CORVANE_rates_2026Q1_Dunor.csv"), 0);
    EXPECT_EQ(stats.sections.at("LM_202601_Dunor.csv"), 1);
    EXPECT_EQ(stats.sections.at("rates_2026Q1_Dunor.csv"), 1);
    EXPECT_EQ(stats.sections.at("rates_hollow.csv"), 0);
    const auto loaded = ingest::load_parsed();
    EXPECT_EQ(loaded.scopes, (std::vector<std::string>{"", "Dunor"}));
    EXPECT_EQ(loaded.bundle_periods, std::vector<std::string>{"2026Q1"});
    EXPECT_EQ(held(), std::vector<std::string>{"elPenta1001 fAlpha00001 202601 7"});
    EXPECT_EQ(held_rates().size(), 1u);  // the same key thrice: the first kept
}

TEST_F(EpiCache, RawCopiesAreTheFilesBytes) {
    const std::string bytes = "\xEF\xBB\xBF" + export_of(line(PENTA1, "202601", ALPHA, 1)) + "\r\nbad \xFF byte\r";
    const auto a = file("LM_202601_Dunor.csv", bytes);
    import({a});
    EXPECT_EQ(read_file(raw() / "LM_202601_Dunor.csv"), bytes);
    // A later file of the same name replaces the copy; the section count is the later one's.
    const auto b = fs::path(tmp_.path() / "other" / "LM_202601_Dunor.csv");
    put(b, export_of(line(PENTA1, "202601", ALPHA, 1) + line(BCG, "202601", ALPHA, 1)));
    const auto stats = import({a, b});
    EXPECT_EQ(read_file(raw() / "LM_202601_Dunor.csv"), read_file(b));
    EXPECT_EQ(stats.sections.at("LM_202601_Dunor.csv"), 2);
    // Without raw copies, nothing is written there: no copy, and the
    // journal of the imports' order as it stood.
    fs::remove(raw() / "LM_202601_Dunor.csv");
    const std::string order = read_file(raw() / "import_order.jsonl");
    EXPECT_EQ(order, "[\"LM_202601_Dunor.csv\"]\n[\"LM_202601_Dunor.csv\", \"LM_202601_Dunor.csv\"]\n");
    ingest::import_paths({a}, false);
    EXPECT_EQ(names_in(raw()), std::vector<std::string>{"import_order.jsonl"});
    EXPECT_EQ(read_file(raw() / "import_order.jsonl"), order);
}

// A cache that cannot be read is moved aside under a stamped name, never
// taken for an empty one and overwritten.
TEST_F(EpiCache, AnUnreadableCacheIsSetAside) {
    const auto a = file("a.csv", export_of(line(PENTA1, "202601", ALPHA, 1)));
    for (const std::string& bad : {std::string("{\"values\": [{\"element_id\": "), std::string("{\"months\": [\"\xFF\"]}"),
                                  std::string("[1, 2]"), std::string("{\"values\": [{\"value\": \"12\"}]}")}) {
        fs::remove_all(parsed());
        put(cache(), bad);
        EXPECT_THROW(ingest::load_parsed(), corvane::base::ValueError) << bad;
        const auto stats = import({a});
        ASSERT_TRUE(stats.set_aside) << bad;
        EXPECT_EQ(stats.set_aside->parent_path(), parsed());
        EXPECT_TRUE(corvane::base::path_text(stats.set_aside->filename()).starts_with("epi_values.unreadable-"));
        EXPECT_EQ(read_file(*stats.set_aside), bad);
        EXPECT_EQ(stats.to_json()["set_aside"], corvane::base::path_text(*stats.set_aside));
        EXPECT_EQ(held(), std::vector<std::string>{"elPenta1001 fAlpha00001 202601 1"});
    }
    // A readable cache is nothing of the kind.
    EXPECT_FALSE(import({a}).set_aside);
    EXPECT_FALSE(import({a}).to_json().contains("set_aside"));
}

// A damaged cache is set aside and the cache rebuilt from the raw copies of
// the earlier imports, replayed in the order they were imported (a later
// fetch of a month and district replacing an earlier one), this import last.
TEST_F(EpiCache, ADamagedCacheIsRebuiltFromTheRawCopies) {
    const std::string head = "dx,period,orgunit,district,value\n";
    const auto jan = file("LM_202601_Dunor.csv", export_of(line(PENTA1, "202601", ALPHA, 1) + line(BCG, "202601", ALPHA, 9)));
    const auto feb = file("LM_202602_Dunor.csv", export_of(line(PENTA1, "202602", ALPHA, 2) + line(PENTA1, "202602", ASH, 5)));
    const auto rates = file("rates_2026Q1_REGION.csv", head + "uMHYwNtFfLy.ACTUAL_REPORTS,202601," + ALPHA + ",,7\n");
    // January fetched again later, its BCG value since deleted in DHIS2.
    const auto jan_again = file("EPI_202601_Dunor_part1.csv", export_of(line(PENTA1, "202601", ALPHA, 11)));
    import({jan});
    import({feb, rates});
    import({jan_again});
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(raw() / "LM_202601_Dunor.csv", now - std::chrono::hours(3));
    fs::last_write_time(raw() / "LM_202602_Dunor.csv", now - std::chrono::hours(2));
    fs::last_write_time(raw() / "rates_2026Q1_REGION.csv", now - std::chrono::hours(2));
    fs::last_write_time(raw() / "EPI_202601_Dunor_part1.csv", now - std::chrono::hours(1));
    const std::vector<std::string> rates_held = held_rates();

    const std::string whole = read_file(cache());
    const std::string damaged = whole.substr(0, whole.size() / 2);
    put(cache(), damaged);
    // February refetched for Dunor alone: it replaces the raw copy's Dunor rows, not Ash Vale's.
    const auto feb_again = fs::path(tmp_.path() / "again" / "LM_202602_Dunor.csv");
    put(feb_again, export_of(line(PENTA1, "202602", ALPHA, 20)));
    const auto mar = file("LM_202603_Dunor.csv", export_of(line(PENTA1, "202603", ALPHA, 3)));
    const auto stats = import({feb_again, mar});

    ASSERT_TRUE(stats.set_aside);
    EXPECT_EQ(read_file(*stats.set_aside), damaged);
    std::vector<std::string> values = held();
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<std::string>{"elPenta1001 fAlpha00001 202601 11", "elPenta1001 fAlpha00001 202602 20",
                                                "elPenta1001 fAlpha00001 202603 3", "elPenta1001 fAsh0000001 202602 5"}));
    EXPECT_EQ(held_rates(), rates_held);
    EXPECT_EQ(stats.months, (std::vector<std::string>{"202601", "202602", "202603"}));
    EXPECT_EQ(stats.imported_months, (std::vector<std::string>{"202602", "202603"}));
    EXPECT_EQ(stats.rebuilt_from, (std::vector<std::string>{"LM_202601_Dunor.csv", "LM_202602_Dunor.csv",
                                                             "rates_2026Q1_REGION.csv", "EPI_202601_Dunor_part1.csv"}));
    const auto notes = ingest::import_notes(stats.to_json());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "The EPI cache could not be read (" + stats.unreadable_why + "); it was kept as " +
                            corvane::base::path_text(*stats.set_aside) + ". It was rebuilt from the raw copies of earlier "
                            "imports kept in " + corvane::base::path_text(raw()) + " (4 files), then this import's files.");

    // A raw copy that cannot be read is named, with the command that imports it again.
    put(raw() / "LM_202604_Dunor.csv", export_of("elBCG000001,202604,fAlpha00001,,,4,,,\"open\n"));
    fs::last_write_time(raw() / "LM_202604_Dunor.csv", now - std::chrono::minutes(30));
    put(cache(), "{\"values\": [");
    const auto again = import({mar});
    EXPECT_EQ(again.raw_refused, std::vector<std::string>{"LM_202604_Dunor.csv"});
    EXPECT_EQ(again.months, (std::vector<std::string>{"202601", "202602", "202603"}));
    const auto lines = ingest::import_notes(again.to_json());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "1 raw copy could not be read (LM_202604_Dunor.csv): its months are absent until it is mended "
                        "and imported again: corvane-epi-fetch import \"" +
                            corvane::base::path_text(raw() / "LM_202604_Dunor.csv") + "\"");

    // Without raw copies, the cache holds this import alone, and the note says so.
    fs::remove_all(raw());
    put(cache(), "[1, 2]");
    const auto bare = ingest::import_paths({mar}, false);
    EXPECT_TRUE(bare.rebuilt_from.empty());
    EXPECT_EQ(held(), std::vector<std::string>{"elPenta1001 fAlpha00001 202603 3"});
    const auto bare_notes = ingest::import_notes(bare.to_json(), "fr");
    ASSERT_EQ(bare_notes.size(), 1u);
    EXPECT_TRUE(bare_notes[0].starts_with("Le cache PEV n'a pas pu \u00eatre lu")) << bare_notes[0];
    EXPECT_NE(bare_notes[0].find("corvane-epi-fetch import"), std::string::npos);
}

// Raw copies that carry one time (written within one step of the clock, or
// given one time by a copy) are replayed in the order they were imported,
// not by name: of two imports of one month and district, the later wins,
// and the files of one import keep the order it took them in.
TEST_F(EpiCache, RawCopiesOfOneClockStepAreReplayedInImportOrder) {
    const auto first = file("LM_202601_Dunor_z.csv", export_of(line(PENTA1, "202601", ALPHA, 1)));
    const auto later = file("LM_202601_Dunor_a.csv", export_of(line(PENTA1, "202601", ALPHA, 2)));
    const auto one_b = file("LM_202602_Dunor_b.csv", export_of(line(PENTA1, "202602", ALPHA, 3)));
    const auto one_a = file("LM_202602_Dunor_a.csv", export_of(line(PENTA1, "202602", ALPHA, 4)));
    import({first});
    import({later});
    import({one_b, one_a});
    const auto tick = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char* name : {"LM_202601_Dunor_z.csv", "LM_202601_Dunor_a.csv", "LM_202602_Dunor_b.csv",
                             "LM_202602_Dunor_a.csv"})
        fs::last_write_time(raw() / name, tick);
    std::vector<std::string> before = held();
    std::sort(before.begin(), before.end());
    EXPECT_EQ(before, (std::vector<std::string>{"elPenta1001 fAlpha00001 202601 2", "elPenta1001 fAlpha00001 202602 4"}));

    put(cache(), "{\"values\": [");
    const auto mar = file("LM_202603_Dunor.csv", export_of(line(PENTA1, "202603", ALPHA, 5)));
    const auto stats = import({mar});
    ASSERT_TRUE(stats.set_aside);
    EXPECT_EQ(stats.rebuilt_from, (std::vector<std::string>{"LM_202601_Dunor_z.csv", "LM_202601_Dunor_a.csv",
                                                             "LM_202602_Dunor_b.csv", "LM_202602_Dunor_a.csv"}));
    std::vector<std::string> values = held();
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<std::string>{"elPenta1001 fAlpha00001 202601 2", "elPenta1001 fAlpha00001 202602 4",
                                                "elPenta1001 fAlpha00001 202603 5"}));
}

// Several files in one import, one of them malformed: the import takes its
// files together, so it names the file and says that nothing was imported;
// the cache and the raw copies stay as they were.
TEST_F(EpiCache, AMalformedFileAmongSeveralIsNamedAndNothingIsImported) {
    const auto jan = file("LM_202601_Dunor.csv", export_of(line(PENTA1, "202601", ALPHA, 1)));
    import({jan});
    const std::string before = read_file(cache());
    const auto feb = file("LM_202602_Dunor.csv", export_of(line(PENTA1, "202602", ALPHA, 2)));
    const std::string open_quote = std::string(BCG) + ",202603," + ALPHA + ",,,4,,,\"voir registre\n";
    const auto bad = file("EPI_2026S1_REGION_part1.csv", export_of(line(PENTA1, "202603", ALPHA, 3) + open_quote));
    const auto bundle = file("bundle.csv", std::string(ingest::BUNDLE_MARKER) + " scope=Dunor period=202604\n" +
                                               std::string(ingest::FILE_MARKER) + "LM_202604_Dunor.csv\n" +
                                               export_of(open_quote));
    struct Case {
        std::vector<fs::path> files;
        std::string message;
    };
    const std::string nothing =
        ". Nothing was imported: the files of one import go in together, and the EPI cache still holds what it held. "
        "Mend or leave out that file and import the files again.";
    const std::vector<Case> cases{
        {{feb, bad}, "EPI_2026S1_REGION_part1.csv: a quoted field opened on line 3 is never closed" + nothing},
        {{bad, feb}, "EPI_2026S1_REGION_part1.csv: a quoted field opened on line 3 is never closed" + nothing},
        {{feb, bundle}, "bundle.csv, section LM_202604_Dunor.csv: a quoted field opened on line 2 is never closed" + nothing},
    };
    for (const Case& c : cases) {
        try {
            import(c.files);
            ADD_FAILURE() << c.message;
        } catch (const corvane::base::ValueError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(read_file(cache()), before);
        EXPECT_EQ(names_in(raw()), (std::vector<std::string>{"LM_202601_Dunor.csv", "import_order.jsonl"})) << c.message;
    }
    // Without the bad file, the good ones go in.
    import({feb});
    EXPECT_EQ(held(), (std::vector<std::string>{"elPenta1001 fAlpha00001 202601 1", "elPenta1001 fAlpha00001 202602 2"}));
}

TEST_F(EpiCache, AFileThatCannotBeReadLeavesTheCache) {
    const auto a = file("a.csv", export_of(line(PENTA1, "202601", ALPHA, 1)));
    import({a});
    const std::string before = read_file(cache());
    EXPECT_THROW(import({a, tmp_.path() / "missing.csv"}), std::system_error);
    EXPECT_EQ(read_file(cache()), before);
}

TEST_F(EpiCache, ExtraKeysAreDroppedAndTheFixtureMarkRead) {
    put(cache(), R"({"fixture": true, "note": {"a": [1, {"b": null}]}, "values": [{"element_id": "e", "extra": [1],)"
                 R"( "month": "202512", "district": "Dunor", "value": 5}], "rates": []})");
    const auto loaded = ingest::load_parsed();
    EXPECT_TRUE(loaded.fixture);
    ASSERT_EQ(loaded.values.size(), 1u);
    EXPECT_EQ(loaded.text(loaded.element_id(loaded.values[0])), "e");
    EXPECT_FALSE(loaded.maybe(loaded.facility(loaded.values[0])));
    EXPECT_EQ(loaded.values[0].value, 5.0);
    import({});
    const std::string text = read_file(cache());
    EXPECT_TRUE(text.starts_with(R"({"scopes": [], "bundle_periods": [], "months": ["202512"], "districts": ["Dunor"], )"))
        << text;
    EXPECT_EQ(text.find("fixture"), std::string::npos);
    EXPECT_EQ(text.find("note"), std::string::npos);
    EXPECT_FALSE(ingest::load_parsed().fixture);
}

#ifndef _WIN32
// A write killed half-way leaves the previous cache whole: the new one is
// written beside it and takes its place only once complete.
TEST_F(EpiCache, AWriteKilledHalfWayLeavesThePreviousCache) {
    const auto a = file("a.csv", export_of(line(PENTA1, "202601", ALPHA, 1)));
    import({a});
    const std::string before = read_file(cache());
    ASSERT_NO_FATAL_FAILURE(import_killed_half_way());
    EXPECT_EQ(read_file(cache()), before);
    // The next import reads it and goes on.
    EXPECT_FALSE(import({a}).set_aside);
    EXPECT_EQ(held(), std::vector<std::string>{"elPenta1001 fAlpha00001 202601 1"});
}

// The half-written cache a killed import leaves beside the cache (a region's
// is hundreds of megabytes) goes with the next import.
TEST_F(EpiCache, TheNextImportRemovesWhatAKilledOneLeft) {
    const auto a = file("a.csv", export_of(line(PENTA1, "202601", ALPHA, 1)));
    import({a});
    ASSERT_NO_FATAL_FAILURE(import_killed_half_way());
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(parsed()))
        if (corvane::base::path_text(e.path().filename()).starts_with(".epi_values.json.")) left.push_back(e.path());
    ASSERT_EQ(left.size(), 1u);
    // Left a while ago (one just made may be a running import's, not yet locked).
    fs::last_write_time(left[0], fs::file_time_type::clock::now() - std::chrono::minutes(5));
    import({a});
    EXPECT_FALSE(fs::exists(left[0]));
    EXPECT_EQ(names_in(parsed()), std::vector<std::string>{"epi_values.json"});
    EXPECT_EQ(held(), std::vector<std::string>{"elPenta1001 fAlpha00001 202601 1"});
}
#endif

// The cache's reader is a strict JSON reader of its own: whatever a general
// parser refuses, it refuses; what it accepts, it reads as such.
TEST(EpiCacheText, StrictJson) {
    const std::string rows = R"("values": [{"element_id": "a\u00e9\ud83c\udf1f\"\\\/\b\f\n\r\t", "value": -1.5e2}])";
    struct Case {
        std::string text;
        bool good;
    } cases[] = {
        {"{" + rows + "}", true},
        {" \r\n\t{" + rows + "} \n", true},
        {R"({"other": [[[[{"deep": [1, 2.0, -0, 1E+2, true, false, null, "x"]}]]]], "months": []})", true},
        {R"({"months": ["x"], "months": ["y"]})", true},
        {"{}", true},
        {"", false},
        {"{" + rows + "} x", false},
        {"{" + rows, false},
        {R"({"months": [01]})", false},
        {R"({"other": 1.})", false},
        {R"({"other": .5})", false},
        {R"({"other": +1})", false},
        {R"({"other": 1e})", false},
        {R"({"other": tru})", false},
        {R"({"other": "\x"})", false},
        {R"({"other": "\ud83c"})", false},
        {R"({"other": "\udf1f"})", false},
        {"{\"other\": \"a\tb\"}", false},
        {"{\"other\": \"\xC3\"}", false},
        {R"({"other": [1, 2,]})", false},
        {R"({"other": 1,})", false},
        {R"({"other" 1})", false},
        {R"({1: 2})", false},
        {R"({"other": [1}})", false},
        {R"({"other": "never ends)", false},
        // Cut just after an array opens: the reader must not step back before its text.
        {R"({"values": [)", false},
        {R"({"other": [ )", false},
        {"[", false},
    };
    for (const auto& c : cases) {
        if (c.good) {
            EXPECT_NO_THROW(ingest::read_cache(c.text, "t")) << c.text;
        } else {
            EXPECT_THROW(ingest::read_cache(c.text, "t"), corvane::base::ValueError) << c.text;
        }
    }
    const auto cache = ingest::read_cache("{" + rows + "}", "t");
    ASSERT_EQ(cache.values.size(), 1u);
    EXPECT_EQ(cache.text(cache.element_id(cache.values[0])), "a\u00e9\U0001F31F\"\\/\b\f\n\r\t");
    EXPECT_EQ(cache.values[0].value, -150.0);
    EXPECT_EQ(ingest::read_cache(R"({"months": ["x"], "months": ["y"]})", "t").months,
              std::vector<std::string>{"y"});
}

// Rows mostly repeat the bytes of the row before in a field; a repeat is
// taken without decoding, so texts that only begin alike, or that are alike
// but written otherwise, must still be told apart or joined as decoded.
TEST(EpiCacheText, RepeatedFieldTextsReadAsDecoded) {
    const std::string text = R"({"values": [)"
                             R"({"facility": "CSI \u00c9t\u00e9", "district": "D", "value": 1}, )"
                             R"({"facility": "CSI \u00c9t\u00e9", "district": "D", "value": 2}, )"
                             R"({"facility": "CSI \u00c9t\u00e9\"s", "district": "D", "value": 3}, )"
                             R"({"facility": "CSI \u00c9t\u00e9\\", "district": null, "value": 4}, )"
                             R"({"facility": "CSI \u00c9t", "district": "D", "value": 5}, )"
                             "{\"facility\": \"CSI \xC3\x89t\xC3\xA9\", \"district\": \"D\", \"value\": 6}, "
                             R"({"district": "CSI \u00c9t\u00e9", "facility": "D", "value": 7}, )"
                             R"({"facility": "CSI \u00c9t\u00e9", "district": "D", "value": 8}]})";
    const auto cache = ingest::read_cache(text, "t");
    ASSERT_EQ(cache.values.size(), 8u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"CSI \u00c9t\u00e9", "D"},   {"CSI \u00c9t\u00e9", "D"}, {"CSI \u00c9t\u00e9\"s", "D"},
        {"CSI \u00c9t\u00e9\\", ""}, {"CSI \u00c9t", "D"},       {"CSI \u00c9t\u00e9", "D"},
        {"D", "CSI \u00c9t\u00e9"},   {"CSI \u00c9t\u00e9", "D"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cache.text(cache.facility(cache.values[i])), expected[i].first);
        EXPECT_EQ(cache.text(cache.district(cache.values[i])), expected[i].second);
        EXPECT_EQ(cache.values[i].value, static_cast<double>(i + 1));
    }
    // One name for one text, however it was written.
    EXPECT_EQ(cache.facility(cache.values[0]), cache.facility(cache.values[5]));
    EXPECT_EQ(cache.facility(cache.values[0]), cache.district(cache.values[6]));
    EXPECT_EQ(cache.district(cache.values[3]), ingest::ABSENT);
    // Bytes repeated from a text that was never valid are not taken.
    EXPECT_THROW(ingest::read_cache(R"({"values": [{"facility": "a", "value": 1}, {"facility": "a\x", "value": 2}]})", "t"),
                 corvane::base::ValueError);
}

// The reader takes a field's text from the row before when its bytes
// repeat; rows that list elements and categories in another order, or lack
// one, must read exactly as written.
TEST(EpiCacheText, RowsInAnotherOrderThanTheRowsBeforeReadAsWritten) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"e1", "c1"}, {"e1", "c2"}, {"e2", "c1"}, {"e3", "c1"},  // the first facility
        {"e1", "c1"}, {"e1", "c2"}, {"e2", "c1"}, {"e3", "c1"},  // the same order
        {"e1", "c2"}, {"e1", "c1"}, {"e3", "c1"}, {"e2", "c1"},  // another
        {"e1", "c1"}, {"e3", "c1"}, {"e2", "c2"}, {"e2", "c1"}};  // one left out, one added
    std::string text = R"({"values": [)";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string facility = "f" + std::to_string(i / 4);
        text += (i > 0 ? ", " : "") + std::string(R"({"element_id": ")") + rows[i].first + R"(", "element": "name )" +
                rows[i].first + R"(", "category": ")" + rows[i].second + R"(", "facility": ")" + facility +
                R"(", "value": )" + std::to_string(i) + "}";
    }
    text += "]}";
    const auto cache = ingest::read_cache(text, "t");
    ASSERT_EQ(cache.values.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& row = cache.values[i];
        EXPECT_EQ(cache.text(cache.element_id(row)), rows[i].first);
        EXPECT_EQ(cache.text(cache.element(row)), "name " + rows[i].first);
        EXPECT_EQ(cache.text(row.category), rows[i].second);
        EXPECT_EQ(cache.text(cache.facility(row)), "f" + std::to_string(i / 4));
        EXPECT_EQ(row.value, static_cast<double>(i));
    }
}

TEST(EpiCacheText, NumbersInTheirShortestForm) {
    ingest::Cache cache;
    json expected = {{"scopes", json::array()}, {"bundle_periods", json::array()}, {"months", json::array()},
                     {"districts", json::array()}, {"values", json::array()}, {"rates", json::array()}};
    for (const double v : {0.0, -0.0, 12.0, -3.0, 1e16, 9999999999999998.0, 0.5, 1e-05, 123456.789, -1e300, 2.5e-320}) {
        ingest::ValueRow row;
        row.element_group = cache.names.group(ingest::RowElement{cache.names.intern("e"), ingest::ABSENT});
        row.value = v;
        cache.values.push_back(row);
        expected["values"].push_back(row_json(cache.names, row));
    }
    std::string text;
    ingest::write_cache(cache, [&](std::string_view piece) { text.append(piece); });
    EXPECT_EQ(text, corvane::base::json_line(expected));
    EXPECT_NE(text.find(R"("value": 12.0}, )"), std::string::npos);
    EXPECT_NE(text.find(R"("value": -0.0}, )"), std::string::npos);
    EXPECT_NE(text.find(R"("value": 1e+16}, )"), std::string::npos);
}

// A value cell that holds text but no number is no cell left empty: the
// import keeps it beside the cache, with its row's fields and the text as
// sent, replaced by the rule of the value rows; the cache file itself holds
// what it held, and no file stands beside it until such a cell comes.
TEST_F(EpiCache, ACellOfNoNumberIsKeptBesideTheCacheAsSent) {
    const auto sent = [](const char* element, const char* orgunit, const std::string& value) {
        return std::string(element) + ",202601," + orgunit + ",,," + value + ",,,,,\n";
    };
    import({file("plain.csv", export_of(line(PENTA1, "202601", ALPHA, 1)))});
    EXPECT_FALSE(fs::exists(ingest::unread_file()));
    EXPECT_TRUE(ingest::load_parsed().unread.empty());

    struct Case {
        std::string value;
        std::string kept;  // the text kept, empty for a cell taken as a number or as not sent
    };
    const std::vector<Case> cases{{"nan", "nan"}, {"1e400", "1e400"}, {"inf", "inf"}, {"\"12abc\"", "12abc"},
                                  {" 7 ", ""},    {"", ""},           {"\"\"", ""}};
    std::string lines;
    for (const Case& c : cases) lines += sent(PENTA1, ALPHA, c.value);
    lines += sent(BCG, ASH, "nan");
    lines += sent(CONSULT, ALPHA, "nan");  // an element the report does not read
    import({file("changed.csv", export_of(lines))});
    const ingest::Cache cache = ingest::load_parsed();
    std::vector<std::string> kept;
    for (const ingest::UnreadValue& u : cache.unread)
        kept.push_back(std::string(cache.text(cache.element_id(u.row))) + " " +
                       std::string(cache.text(cache.orgunit_id(u.row))) + " " +
                       std::string(cache.text(cache.month(u.row))) + " " + std::string(cache.text(cache.district(u.row))) +
                       " " + std::string(cache.text(u.text)));
    EXPECT_EQ(kept, (std::vector<std::string>{"elPenta1001 fAlpha00001 202601 Dunor nan",
                                              "elPenta1001 fAlpha00001 202601 Dunor 1e400",
                                              "elPenta1001 fAlpha00001 202601 Dunor inf",
                                              "elPenta1001 fAlpha00001 202601 Dunor 12abc",
                                              "elBCG000001 fAsh0000001 202601 Ash Vale nan"}));
    // The cache's rows: the one number, as before.
    EXPECT_EQ(held(), (std::vector<std::string>{"elPenta1001 fAlpha00001 202601 7"}));
    EXPECT_EQ(read_file(ingest::cache_file()).find("nan"), std::string::npos);

    // Dunor's January again, numbers alone: its cells go, Ash Vale's stays.
    import({file("again.csv", export_of(line(PENTA1, "202601", ALPHA, 3)))});
    const ingest::Cache again = ingest::load_parsed();
    ASSERT_EQ(again.unread.size(), 1u);
    EXPECT_EQ(again.text(again.orgunit_id(again.unread.front().row)), ASH);
}

namespace {

// The cells held beside the cache, as "<orgunit> <month> <text>".
std::vector<std::string> unread_held(const ingest::Cache& cache) {
    std::vector<std::string> out;
    for (const ingest::UnreadValue& u : cache.unread)
        out.push_back(std::string(cache.text(cache.orgunit_id(u.row))) + " " + std::string(cache.text(cache.month(u.row))) +
                      " " + std::string(cache.text(u.text)));
    return out;
}

}  // namespace

// A list of the cells that held no number that cannot be read stops no
// build: the cache is read without it and says why. The next import sets
// it aside, as a cache that cannot be read is, and makes the cells again
// from the raw copies of the imports that brought them, then its own.
TEST_F(EpiCache, AListOfCellsOfNoNumberThatCannotBeReadIsSetAsideAndMadeAgain) {
    const auto cell = [](const char* orgunit, const char* month, const std::string& value) {
        return std::string(PENTA1) + "," + month + "," + orgunit + ",,," + value + ",,,,,\n";
    };
    import({file("LM_202601_Dunor.csv", export_of(cell(ALPHA, "202601", "nan") + line(PENTA1, "202601", ASH, 4)))});
    import({file("LM_202602_Dunor.csv", export_of(cell(ALPHA, "202602", "\"12abc\"")))});
    // Dunor's January again, numbers alone: its cell goes.
    import({file("LM_202601_Dunor_again.csv", export_of(line(PENTA1, "202601", ALPHA, 3)))});
    ASSERT_EQ(unread_held(ingest::load_parsed()), (std::vector<std::string>{"fAlpha00001 202602 12abc"}));
    const std::string rows = read_file(cache());

    for (const std::string& damaged : {std::string("{\"unread_values\": [{\"element_id\": 7}]}"), std::string("{ not json"),
                                       std::string("[]"), std::string("\xff\xfe")}) {
        SCOPED_TRACE(damaged);
        put(ingest::unread_file(), damaged);
        // The build reads the cache all the same and is told why the cells are not there.
        const ingest::Cache read = ingest::load_parsed();
        EXPECT_TRUE(read.unread.empty());
        EXPECT_NE(read.unread_why.find("not a list of the value cells that held no number"), std::string::npos)
            << read.unread_why;
        EXPECT_EQ(read.values.size(), 2u);

        // March for Ash Vale: the list is set aside and made again from the raw copies.
        const auto stats = import({file("LM_202603_Ash_Vale.csv", export_of(cell(ASH, "202603", "inf")))});
        ASSERT_TRUE(stats.unread_set_aside);
        EXPECT_EQ(stats.unread_set_aside->parent_path(), parsed());
        EXPECT_TRUE(corvane::base::path_text(stats.unread_set_aside->filename()).starts_with("epi_unread_values.unreadable-"));
        EXPECT_EQ(read_file(*stats.unread_set_aside), damaged);
        EXPECT_EQ(unread_held(ingest::load_parsed()),
                  (std::vector<std::string>{"fAlpha00001 202602 12abc", "fAsh0000001 202603 inf"}));
        EXPECT_TRUE(ingest::load_parsed().unread_why.empty());
        const json said = stats.to_json();
        EXPECT_EQ(said["unread_set_aside"], corvane::base::path_text(*stats.unread_set_aside));
        EXPECT_FALSE(said.contains("set_aside"));
        const auto notes = ingest::import_notes(said);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0], "The list of the value cells that held no number could not be read (" + stats.unread_why +
                                "); it was kept as " + corvane::base::path_text(*stats.unread_set_aside) +
                                ". It was made again from the raw copies of earlier imports kept in " +
                                corvane::base::path_text(raw()) + " (3 files), then this import's files.");
        EXPECT_NE(ingest::import_notes(said, "fr")[0].find("La liste des cellules de valeur sans nombre"), std::string::npos);
        // Back to the three imports for the next damage.
        fs::remove(*stats.unread_set_aside);
        fs::remove(raw() / "LM_202603_Ash_Vale.csv");
        put(cache(), rows);
    }

    // A list gone altogether is no cell held: the cache reads as it is.
    fs::remove(ingest::unread_file());
    EXPECT_TRUE(ingest::load_parsed().unread.empty());
    EXPECT_TRUE(ingest::load_parsed().unread_why.empty());
}

// The list goes in with the cache: an import that cannot read the list it
// stands on leaves the cache as it was, and an ordinary import leaves no
// temporary of either.
TEST_F(EpiCache, TheListOfCellsOfNoNumberGoesInWithTheCache) {
    import({file("LM_202601_Dunor.csv", export_of(std::string(PENTA1) + ",202601," + ALPHA + ",,,nan,,,,,\n"))});
    const std::string cache_before = read_file(cache());
    const std::string list_before = read_file(ingest::unread_file());
    // The list's place holds a folder: it cannot be read, nor replaced.
    fs::remove(ingest::unread_file());
    fs::create_directories(ingest::unread_file() / "x");
    EXPECT_ANY_THROW(import({file("LM_202602_Dunor.csv", export_of(line(PENTA1, "202602", ALPHA, 2)))}));
    EXPECT_EQ(read_file(cache()), cache_before);
    fs::remove_all(ingest::unread_file());
    put(ingest::unread_file(), list_before);

    import({file("LM_202603_Dunor.csv", export_of(std::string(PENTA1) + ",202603," + ALPHA + ",,,inf,,,,,\n"))});
    EXPECT_EQ(unread_held(ingest::load_parsed()),
              (std::vector<std::string>{"fAlpha00001 202601 nan", "fAlpha00001 202603 inf"}));
    for (const auto& entry : fs::directory_iterator(parsed()))
        EXPECT_FALSE(corvane::base::path_text(entry.path().filename()).ends_with(".tmp")) << entry.path();
}
