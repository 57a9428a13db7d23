// Fetch-file names: the grammar, the scope and period test, and the
// listings of Downloads and the inbox.
#include <gtest/gtest.h>

#include "app/inbox.hpp"
#include "base/files.hpp"
#include "intake_support.hpp"

namespace fs = std::filesystem;
namespace inbox = corvane::app::inbox;
using corvane::testing::intake::Homes;
using corvane::testing::intake::put;

namespace {

// One expectation for inbox::matches: a file name, the scope and period code asked for, and
// whether the file must count as serving them. The period may be a month, a quarter, a half-year
// or a range of months.
struct NameCase {
    const char* name;
    const char* scope;
    const char* period;
    bool served;
};

}  // namespace

// A dated file is served when its name fits the grammar, its key suits the scope and its months
// share at least one with the period. CAMP_2025_Dunor serves 202511-202602 through November and
// December 2025 alone, while LM_202606_Dunor misses 2026Q3, which starts at 202607. A week code
// such as 2026W27 is not served even though it falls inside the quarter.
TEST(FetchNames, MatchesByShapeKeyAndMonths) {
    // Scope rules these rows pin: REGION takes the files of any district and may be written in
    // lower case, but "dunor" does not stand for Dunor. A district also takes files keyed REGION,
    // though not those keyed REGION_resume. Blanks and hyphens in a scope match "_" in a key.
    // CORVANE_reference carries no period, so it is served even for 2026Q5, a quarter that does
    // not exist; its own letter case does count.
    const NameCase cases[] = {
        {"LM_202607_Dunor.csv", "Dunor", "2026Q3", true},
        {"LM_202607_Dunor (1).csv", "Dunor", "2026Q3", true},
        {"LM_202607_Dunor(2).CSV", "Dunor", "2026Q3", true},
        {"LM_202606_Dunor.csv", "Dunor", "2026Q3", false},
        {"LM_202607_Dunor.csv", "Dunor", "202601-202612", true},
        {"CORVANE_GAS_202608_Dunor.csv", "Dunor", "2026Q3", true},
        {"CORVANE_202607_Orrin.csv", "Dunor", "2026Q3", false},
        {"CORVANE_202607_Orrin.csv", "REGION", "2026Q3", true},
        {"CORVANE_202607_Orrin.csv", "region", "2026Q3", true},
        {"CORVANE_rates_2026Q3_REGION.csv", "Dunor", "202607", true},
        {"CORVANE_rates_202601-202606_Dunor.csv", "Dunor", "2026Q3", false},
        {"CORVANE_rates_2026W27_Dunor.csv", "Dunor", "2026Q3", false},
        {"CORVANE_fetch_2026Q3_REGION.json", "Dunor", "2026Q3", true},
        {"MAPEWK_Dunor_2026S2.csv", "Dunor", "2026Q3", true},
        {"CORVANE_WK_Dunor_2026Q2.csv", "Dunor", "2026Q3", false},
        {"CAMP_2025_Dunor.csv", "Dunor", "202511-202602", true},
        {"PNLT_2025_Dunor.csv", "Dunor", "2026Q3", false},
        {"POPULATION_2026_LM.csv", "Dunor", "2026Q3", true},
        {"POPULATION_2026_Orrin.csv", "Dunor", "2026Q3", false},
        {"CORVANE_2026Q3_REGION_part2.csv", "Dunor", "202608", true},
        {"CORVANE_reference.json", "Dunor", "2026Q5", true},
        {"CORVANE_reference (1).json", "REGION", "2026Q3", true},
        {"corvane_reference.json", "REGION", "2026Q3", false},
        {"LM_202607_Dunor.csv.crdownload", "Dunor", "2026Q3", false},
        {"LM_202613_Dunor.csv", "Dunor", "2026Q3", false},
        {"LM_202607_Dunor.csv", "Dunor", "2026Q5", false},
        {"LM_202607_Dunor.csv", "dunor", "2026Q3", false},
        {"LM_202607_Dunor (1) (2).csv", "Dunor", "2026Q3", false},
        {"LM_202607_Dunor (1) (2).csv", "REGION", "2026Q3", true},
        {"LMWK_202607_Dunor.csv", "REGION", "2026Q3", false},
        {"CORVANE_rates_2026Q3_Ash_Vale.csv", "Ash Vale", "2026Q3", true},
        {"MAPEWK_Ash_Vale_2026Q3.csv", "Ash Vale", "2026Q3", true},
        {"LM_202607_Ash Vale.csv", "Ash Vale", "2026Q3", true},
        // Keys holding "_": monthly and part files of districts with blanks
        // or hyphens, and the fixed-run population file.
        {"LM_202607_Ash_Vale.csv", "Ash Vale", "2026Q3", true},
        {"CORVANE_GAS_202601_Upper_Wendle.csv", "Upper Wendle", "2026Q1", true},
        {"CORVANE_2026Q1_Barrow_Fen_part1.csv", "Barrow-Fen", "2026Q1", true},
        {"CORVANE_2026Q1_Barrow_Fen_part1.csv", "Dunor", "2026Q1", false},
        {"CORVANE_2026Q1_REGION_resume_part1.csv", "REGION", "2026Q1", true},
        {"CORVANE_2026Q1_REGION_resume_part1.csv", "Dunor", "2026Q1", false},
        {"CORVANE_202607_Dunor_part1.csv", "Dunor", "2026Q3", true},
        {"CORVANE_POPULATION_2026_REGION.csv", "REGION", "2026Q3", true},
        {"CORVANE_POPULATION_2026_Kestrel_Ford.csv", "Kestrel Ford", "2026Q3", true},
        {"CORVANE_POPULATION_2026_Kestrel_Ford.csv", "Dunor", "2026Q3", false},
        {"LM_202607_Dunor.txt", "Dunor", "2026Q3", false},
        {"LM_202607_.csv", "REGION", "2026Q3", false},
        {"some/folder\\LM_202607_Dunor.csv", "Dunor", "2026Q3", true},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the message carries all three
    // inputs because a name can appear in several rows with different answers.
    for (const auto& c : cases) {
        EXPECT_EQ(inbox::matches(c.name, c.scope, c.period), c.served)
            << c.name << " / " << c.scope << " / " << c.period;
    }
}

// The grammar is matched against the name without its extension. Once keys may hold "_", one text
// can fit two shapes, so the named groups show which shape won: mkey for monthly names, oldkey and
// oldpe for older parts, wkey and wpe for names that put the key before the period.
TEST(FetchNames, OlderPartKeepsItsShapeWhenKeysHoldUnderscores) {
    // CORVANE_202607_Dunor_part1 is an older part (period 202607, key Dunor),
    // never a monthly file of a district "Dunor_part1".
    const auto m = inbox::FETCH_NAME().fullmatch("CORVANE_202607_Dunor_part1");
    // A fatal check, since the lines below dereference the match.
    ASSERT_TRUE(m);
    // The group must be unset: had the monthly shape won, it would hold "Dunor_part1" and the file
    // would no longer serve Dunor.
    EXPECT_FALSE(m->group("mkey"));
    EXPECT_EQ(m->str("oldkey"), "Dunor");
    EXPECT_EQ(m->str("oldpe"), "202607");
    const auto a = inbox::FETCH_NAME().fullmatch("CORVANE_2026Q1_REGION_resume_part12");
    ASSERT_TRUE(a);
    // Only the final "_part12" is split off, with a number of more than one digit; "_resume" stays
    // in the key.
    EXPECT_EQ(a->str("oldkey"), "REGION_resume");
    const auto b = inbox::FETCH_NAME().fullmatch("LM_202607_Upper_Wendle");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->str("mkey"), "Upper_Wendle");
    const auto w = inbox::FETCH_NAME().fullmatch("MAPEWK_Ash_Vale_202601-202603");
    ASSERT_TRUE(w);
    // Here the key comes first, so it must stop at the "_" before the period although it holds one
    // itself.
    EXPECT_EQ(w->str("wkey"), "Ash_Vale");
    EXPECT_EQ(w->str("wpe"), "202601-202603");
}

TEST(FetchNames, CleanNameDropsOnlyTheLastRepeatMark) {
    const std::pair<const char*, const char*> cases[] = {
        {"LM_202607_Dunor (1).csv", "LM_202607_Dunor.csv"},
        {"LM_202607_Dunor(12).csv", "LM_202607_Dunor.csv"},
        {"CORVANE_fetch_2026Q3_REGION (3).json", "CORVANE_fetch_2026Q3_REGION.json"},
        {"LM_202607_Dunor (copy).csv", "LM_202607_Dunor (copy).csv"},
        {"LM_202607_Dunor (1) (2).csv", "LM_202607_Dunor (1).csv"},
        {"dir/sub\\LM_202607_Dunor (1).csv", "LM_202607_Dunor.csv"},
        {"README (2)", "README"},
        {".hidden (1)", ".hidden"},
    };
    for (const auto& [name, clean] : cases) EXPECT_EQ(inbox::clean_name(name), clean) << name;
}

// A code that cannot be read gives an empty set and not an exception: a week, a fifth quarter, a
// thirteenth month, or a range running backwards such as 202612-202601.
TEST(FetchNames, LabelMonthsOfRefusedCodesAreEmpty) {
    EXPECT_EQ(inbox::label_months("2026Q1"), (std::set<std::string>{"202601", "202602", "202603"}));
    for (const char* code : {"2026W27", "2026Q5", "202613", "", "abc", "202612-202601"})
        EXPECT_TRUE(inbox::label_months(code).empty()) << code;
}

TEST(FetchNames, WaitingListsDownloadsThenInboxOneLevelOnly) {
    Homes homes;
    // A missing folder counts as an empty one.
    EXPECT_TRUE(inbox::waiting("Dunor", "202607").empty());  // neither folder exists
    put(homes.downloads() / "LM_202607_Dunor.csv", "a");
    put(homes.downloads() / "LM_202607_Dunor (1).csv", "b");
    put(homes.downloads() / "LM_202607_Orrin.csv", "c");
    put(homes.downloads() / "sub" / "LM_202607_Dunor.csv", "d");
    fs::create_directories(homes.downloads() / "LM_202607_Dunor_folder.csv");
    // The same name as a file in Downloads: both are listed, as nothing is merged by name.
    put(homes.inbox() / "LM_202607_Dunor.csv", "e");
    put(homes.inbox() / "imported" / "x" / "LM_202607_Dunor.csv", "f");
    const auto list = inbox::waiting("Dunor", "202607");
    // Fatal, because the elements are indexed next.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].parent_path(), homes.downloads());
    EXPECT_EQ(list[1].parent_path(), homes.downloads());
    EXPECT_EQ(list[2], homes.inbox() / "LM_202607_Dunor.csv");
    // Compared as a set, so the order of the two files within Downloads is left open; only
    // Downloads before the inbox is fixed.
    std::set<std::string> names{list[0].filename().string(), list[1].filename().string()};
    EXPECT_EQ(names, (std::set<std::string>{"LM_202607_Dunor.csv", "LM_202607_Dunor (1).csv"}));
}

// No scope or period is asked for here: names that fit no fetch-file shape are still listed,
// judged by their last suffix in either letter case. That leaves out notes.txt and the unfinished
// c.csv.crdownload, and the imported folder is not listed either.
TEST(FetchNames, PendingListsInboxDataFilesByNameIgnoringCase) {
    Homes homes;
    EXPECT_TRUE(inbox::pending().empty());
    put(homes.inbox() / "b_second.JSON", "{}");
    put(homes.inbox() / "A_first.csv", "x");
    put(homes.inbox() / "notes.txt", "x");
    put(homes.inbox() / "c.csv.crdownload", "x");
    fs::create_directories(homes.inbox() / "imported");
    const auto list = inbox::pending();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].filename(), "A_first.csv");
    EXPECT_EQ(list[1].filename(), "b_second.JSON");
}

// Files that are not manifests, by name or by content, are passed over silently, and the survivors
// keep the order of the list given. Of the ten files only the first and the last survive; valid
// JSON behind a byte order mark is passed over too, as is a CSV name whose content would parse.
TEST(FetchNames, ManifestsReadOnlyValidJsonObjectsNamedAsManifests) {
    Homes homes;
    const fs::path d = homes.downloads();
    const std::vector<fs::path> files{
        put(d / "CORVANE_fetch_2026Q3_REGION.json", R"({"period":"2026Q3","scope":"REGION"})"),
        put(d / "CORVANE_fetch_2026Q3_Dunor.JSON", R"({"period":"2026Q3"})"),   // suffix case counts here
        put(d / "CORVANE_fetch_2026Q2_Dunor.json", "{not json"),
        put(d / "CORVANE_fetch_2026Q1_Dunor.json", "\xEF\xBB\xBF{\"period\":\"2026Q1\"}"),
        put(d / "CORVANE_fetch_2025Q4_Dunor.json", "[1,2]"),                    // not an object
        put(d / "CORVANE_fetch_2025Q3_Dunor.json", "{\"x\":\"\xFF\"}"),         // not UTF-8
        put(d / "CORVANE_fetch_2025Q2_Dunor.json",
            "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}"),  // nests too deep
        put(d / "CORVANE_fetch_2025Q1_Dunor.json", "{\"period\":1e99999}"),   // no double holds it
        put(d / "CORVANE_rates_2026Q3_REGION.csv", "{}"),
        put(d / "CORVANE_fetch_2026S1_Orrin.json", R"({"period":"2026S1","scope":"Orrin"})"),
    };
    const auto found = inbox::manifests(files);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]["scope"], "REGION");
    EXPECT_EQ(found[1]["scope"], "Orrin");
    EXPECT_TRUE(inbox::manifests({}).empty());
    // A file that cannot be opened is not treated like one with bad content: its name fits a
    // manifest, so the failure to read it reaches the caller as an exception.
    EXPECT_THROW(inbox::manifests({d / "CORVANE_fetch_2026Q3_gone.json"}), std::system_error);
}

// The label is period, "_" and scope. A value that is absent, null or not a string becomes the
// word None, so {"period":7,"scope":["Dunor"]} gives None_None. A string that is present but not
// acceptable gives no label at all, which keeps path pieces such as "../../x" out of it.
TEST(FetchNames, ManifestLabelsComeOnlyFromSafePeriodsAndScopes) {
    using nlohmann::ordered_json;
    // Scopes are held to a stricter form than in inbox::matches: "Ash Vale" with its blank and
    // lower-case "region" are refused here, while "Ash_Vale" and "Barrow-Fen" pass unchanged.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {R"({"period":"2026Q1","scope":"Ash_Vale"})", "2026Q1_Ash_Vale"},
        {R"({"period":"2026Q1","scope":"REGION"})", "2026Q1_REGION"},
        {R"({"period":"202601-202606","scope":"Barrow-Fen"})", "202601-202606_Barrow-Fen"},
        {R"({"period":"2026Q1"})", "2026Q1_None"},
        {R"({"period":null,"scope":"Dunor"})", "None_Dunor"},
        {R"({"period":7,"scope":["Dunor"]})", "None_None"},
        {R"({"period":"2026Q1","scope":"../../x"})", std::nullopt},
        {R"({"period":"2026Q1","scope":"..\\..\\x"})", std::nullopt},
        {R"({"period":"../../x","scope":"Dunor"})", std::nullopt},
        {R"({"period":"2026Q1","scope":"Ash Vale"})", std::nullopt},  // not the key form
        {R"({"period":"2026Q1","scope":"region"})", std::nullopt},
        {R"({"period":"2026W27","scope":"Dunor"})", std::nullopt},
    };
    for (const auto& [text, label] : cases)
        EXPECT_EQ(inbox::detail::manifest_label(ordered_json::parse(text)), label) << text;
}
