// The targeted history fetch: the routine elements of an antigen, the
// script's payload, the file names and texts of the page, the years it
// refuses before writing anything, the escaping of catalogue names and the
// host, and the import that sums a saved file into history.json.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "base/files.hpp"
#include "core/dhis2/fetch.hpp"
#include "legacy/epi_report/fetch/history.hpp"
#include "legacy/epi_report/import/ingest_support.hpp"

namespace fs = std::filesystem;
namespace history = corvane::legacy::epi_report::fetch_history;
namespace fetch = corvane::core::dhis2::fetch;
namespace base = corvane::base;
using corvane::testing::epi::put;
using json = nlohmann::ordered_json;

namespace {

// Tests the history fetch from the catalogue to the saved totals: the elements chosen for an
// antigen, the script and page built from them, and the import of the CSV file that the script
// saves. The fixtures form a chain: the first writes a small catalogue, one derived from it swaps
// in awkward names, another adds helpers for saved files and for reading history.json. The file
// name links the two halves, since the script puts the antigen and years into it and the import
// reads them back. The last fixture stands apart and runs the real program with its own home
// folders.
bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts matches that do not overlap, as each search starts after the last match. `part` must not
// be empty: the step would be zero and the loop would not end.
std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Penta 3 in the routine band twice, its catch-up and vulnerable-population
// elements, Penta 1, and an element no antigen carries.
class EpiHistoryFetch : public corvane::testing::epi::IngestDeployment {
protected:
    // The host is held outside the fixture and would otherwise carry over to later tests.
    void TearDown() override {
        fetch::detail::set_dhis_host(std::nullopt);
        IngestDeployment::TearDown();
    }
    // The base version is not called, so the catalogue the tests see is what these three files
    // hold.
    void write_metadata() override {
        const auto m = res() / "metadata";
        // The second routine element stands before the first, so results in the order 01, 02 show
        // a sort and not the order of the catalogue.
        put(m / "all_dataelements.json", R"J([
 {"id": "p3Routine02", "name": "RMA2024_4.2_36. Penta 3 (0-11 mois) strat\u00e9gie avanc\u00e9e"},
 {"id": "p3Routine01", "name": "RMA2024_4.2_36. Penta 3 (0-11 mois)"},
 {"id": "p3Catch1223", "name": "RMA2024_4.2_36. Penta 3 (12-23 mois)"},
 {"id": "p3Catch1259", "name": "RMA2024_4.2_36. Penta 3 rattrapage 12-59 mois"},
 {"id": "p3Catch2435", "name": "RMA2024_4.2_36. Penta 3 24-35"},
 {"id": "p3Vulner001", "name": "RMA2024_4.2_36. Penta 3 populations VULN\u00c9RABLES"},
 {"id": "p3Vulner002", "name": "RMA2024_4.2_36. Penta 3 Vulnerables"},
 {"id": "p1Routine01", "name": "RMA2024_4.2_34. Penta 1 (0-11 mois)"},
 {"id": "elOther0001", "name": "RMA2024_1.1_01. Consultations"}
])J");
        // One combination for each outcome of the import: coFixe00001 is counted, while the
        // nomadic one and the 12-23 month band are left out even on a routine element.
        put(m / "meta_bundle.json", R"J({"categoryOptionCombos": [
 {"id": "coFixe00001", "name": "Fixe"}, {"id": "coNomade001", "name": "Populations nomades"},
 {"id": "coBand12230", "name": "12-23 mois"}
]})J");
        put(m / "orgunit_tree_LM.json", R"J([
 {"id": "BxcwVS7acCS", "name": "Lowmarch", "level": 2},
 {"id": "dDunor00001", "name": "District Dunor", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "dEcluse0001", "name": "District \u00c9cluse", "level": 3, "parent": {"id": "BxcwVS7acCS"}}
])J");
    }
    fs::path scripts() const { return corvane::testing::epi::config::folders().FETCH_SCRIPTS; }
};

// ---------------------------------------------------------------- elements

TEST_F(EpiHistoryFetch, RoutineElementsLeaveOutCatchUpVulnerableAndOtherAntigens) {
    // An antigen without elements gives an empty result and no error, and the antigen's own name
    // is matched with case: "penta3" finds nothing although "Penta3" finds two.
    struct Case {
        const char* antigen;
        std::vector<std::string> uids;
    };
    const Case cases[] = {
        // Accents and case do not hide "vulnerab"; the bands are left out
        // wherever they stand in the name.
        {"Penta3", {"p3Routine01", "p3Routine02"}},
        {"Penta1", {"p1Routine01"}},
        {"MR1", {}},
        {"penta3", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> uids;
        // The UIDs are gathered in the order returned, so the comparison below checks the order as
        // well as the choice.
        for (const auto& [uid, name] : history::routine_elements(c.antigen)) uids.push_back(uid);
        EXPECT_EQ(uids, c.uids) << c.antigen;
    }
    // The name is kept whole, with its form number and age band, because the page shows it to the
    // user.
    EXPECT_EQ(*history::routine_elements("Penta1").find("p1Routine01"), "RMA2024_4.2_34. Penta 1 (0-11 mois)");
}

TEST_F(EpiHistoryFetch, ScriptCarriesItsPayloadAsOneLineOfAsciiJson) {
    // Calls the script builder directly, so no page or file is needed to look at the payload.
    const std::string script = history::_script("Penta3", {"2021", "2022"}, history::routine_elements("Penta3"));
    EXPECT_TRUE(holds(script, R"(var P = {"ANTIGEN": "Penta3", "YEARS": ["2021", "2022"], )"
                              R"("DX": "p3Routine01;p3Routine02", )"
                              R"("OU": {"Dunor": "dDunor00001", "\u00c9cluse": "dEcluse0001"}};)"))
        << script;
    EXPECT_FALSE(holds(script, "__PAYLOAD__"));
    // The four parameters of the one request a year, unencoded, in order.
    EXPECT_TRUE(holds(script, R"("/api/analytics.csv?dimension=dx:" + P.DX + "&dimension=pe:" + periods.join(";") +)"));
    EXPECT_TRUE(holds(script, R"("&dimension=ou:" + ids.join(";") + "&dimension=co")"));
    // For Penta3 with 2021 and 2022 the browser saves HISTORY_Penta3_2021-2022.csv. The import
    // takes the antigen and the years from this name, so the pattern here and the one it reads
    // must change together.
    EXPECT_TRUE(holds(script, R"("HISTORY_" + P.ANTIGEN + "_" + P.YEARS.join("-") + ".csv")"));
}

// ---------------------------------------------------------------- the page

TEST_F(EpiHistoryFetch, FileNamesFollowTheAntigenAndTheYears) {
    // No list and an empty list are separate cases with the same outcome, the default year 2023.
    struct Case {
        std::optional<std::vector<std::string>> years;
        const char* stem;
        const char* shown;
        const char* requests;
    };
    // The years are joined with hyphens in the file name but with commas in the heading, and the
    // request count equals their number: three years give "3".
    const Case cases[] = {
        {std::nullopt, "history_Penta3_2023", "2023", "1"},
        {std::vector<std::string>{}, "history_Penta3_2023", "2023", "1"},
        {std::vector<std::string>{"2021", "2022", "2023"}, "history_Penta3_2021-2022-2023", "2021, 2022, 2023", "3"},
    };
    for (const auto& c : cases) {
        const fs::path page = history::build_page("Penta3", c.years);
        EXPECT_EQ(page, scripts() / (std::string(c.stem) + ".html"));
        EXPECT_TRUE(fs::exists(scripts() / (std::string(c.stem) + ".js")));
        const std::string text = base::read_file(page);
        EXPECT_TRUE(holds(text, "<h1>Targeted fetch: Penta3, " + std::string(c.shown) + "</h1>")) << c.stem;
        EXPECT_TRUE(holds(text, "<b>Requests:</b> " + std::string(c.requests) + " (one per year)<br>")) << c.stem;
    }
}

TEST_F(EpiHistoryFetch, PageTexts) {
    const std::string text = base::read_file(history::build_page("Penta3", std::vector<std::string>{"2023", "2024"}));
    for (const char* part : {
             "<title>LM EPI targeted fetch</title>",
             "<b>Antigen:</b> Penta3<br>",
             "<b>Years:</b> 2023, 2024<br>",
             "<b>Files:</b> 1</p>",
             "<li>Press <b>Ctrl+Shift+B</b> if the bookmarks bar is hidden.</li>",
             "<li><b>Drag</b> the button onto it. Drag it; do not click it here.</li>",
             "<li>Click the bookmark on the DHIS2 tab.</li>",
             "<li>Back in the tool, run <code>corvane-epi-fetch history-import</code> on the file it saves.</li>",
             ">Fetch Penta3 history</a>",
             "<p class=\"warn\"><b>Clicking it on this page does nothing useful.</b> This page is a local file, so "
             "the fetch has no DHIS2 server to talk to.</p>",
             // By name, where DX holds them by UID.
             "<ul><li><code>p3Routine01</code> RMA2024_4.2_36. Penta 3 (0-11 mois)</li>"
             "<li><code>p3Routine02</code> RMA2024_4.2_36. Penta 3 (0-11 mois) strat\u00e9gie avanc\u00e9e</li></ul>",
         })
        EXPECT_TRUE(holds(text, part)) << part;
    // The script shares the page's stem, here history_Penta3_2023-2024, and the link in the page
    // must be made from exactly the text in that file.
    const std::string script = base::read_file(scripts() / "history_Penta3_2023-2024.js");
    EXPECT_TRUE(holds(text, "href=\"" + fetch::bookmarklet_href(script) + "\""));
}

TEST_F(EpiHistoryFetch, YearsNotFourAsciiDigitsAreRefusedBeforeAnythingIsWritten) {
    // A year goes into both a file name and a request address, so "&" or "../" would change their
    // meaning. The rest are too short, too long, empty, padded with a space, or made of bytes
    // outside ASCII.
    const std::vector<std::string> cases = {"2023&x=y", "../2023", "23", "20231", "", " 2023",
                                            "\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x93"};
    for (const auto& year : cases) {
        try {
            // The good year comes first, so the refusal must cover the whole list before the first
            // write.
            history::build_page("Penta3", std::vector<std::string>{"2024", year});
            ADD_FAILURE() << year;
        } catch (const base::ValueError& e) {
            // The message repeats the year as typed, between quotes, which makes an empty or
            // padded one visible.
            EXPECT_EQ(std::string(e.what()), "Not a year: '" + year + "'. Give four digits, such as 2023.");
        }
        // Not even the folder may exist, so the years are checked before it is created.
        EXPECT_FALSE(fs::exists(scripts())) << year;
    }
}

TEST_F(EpiHistoryFetch, AnAntigenWithoutRoutineElementsWritesNothing) {
    try {
        // The fixture's catalogue has no MR1 element. The year is left to its default, so the
        // antigen is what gets refused.
        history::build_page("MR1");
        ADD_FAILURE();
    } catch (const base::ValueError& e) {
        EXPECT_EQ(std::string(e.what()), "no routine data element found for MR1");
    }
    // Here the folder is already there when the refusal comes, unlike with a bad year; what counts
    // is that it holds no script or page.
    EXPECT_TRUE(fs::exists(scripts()));
    EXPECT_TRUE(fs::is_empty(scripts()));
}

// Names that read like tokens or markup, and a host holding "<&.
class EpiHistoryFetchEscaping : public EpiHistoryFetch {
protected:
    // The parent writes all three files first; two are then replaced and the category option
    // combinations stay as they were.
    void write_metadata() override {
        EpiHistoryFetch::write_metadata();
        const auto m = res() / "metadata";
        // These two are now the whole list. The second has no age band in its name and still
        // counts as routine, because a name is left out for a catch-up band or a vulnerable
        // population, not for lacking "0-11".
        put(m / "all_dataelements.json", R"J([
 {"id": "p3Markup001", "name": "RMA2024_4.2_36. Penta 3 <img src=x onerror=alert(1)> (0-11 mois)"},
 {"id": "p3Tokens001", "name": "RMA2024_4.2_36. Penta 3 __HREF__ __HOST__ __ELEMENTS__ & 'x'"}
])J");
        put(m / "orgunit_tree_LM.json", R"J([
 {"id": "BxcwVS7acCS", "name": "Lowmarch", "level": 2},
 {"id": "dRmaQ000001", "name": "District __RMA_Q__", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "dOu00000001", "name": "District __OU__", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "dImg0000001", "name": "District <img src=x onerror=alert(1)>", "level": 3, "parent": {"id": "BxcwVS7acCS"}}
])J");
    }
};

TEST_F(EpiHistoryFetchEscaping, NamesAndHostShowAsTypedAndTheLinkIsTheScripts) {
    // Must come before the build, which writes the host into the page.
    fetch::detail::set_dhis_host("https://dhis\"<&.example.org");
    const std::string page = base::read_file(history::build_page("Penta3", std::vector<std::string>{"2023"}));
    const std::string script = base::read_file(scripts() / "history_Penta3_2023.js");
    // The script carries "<img" inside a district name, so the check covers the encoded link as
    // well as the visible list.
    EXPECT_FALSE(holds(page, "<img"));
    EXPECT_TRUE(holds(page, "<code>p3Markup001</code> RMA2024_4.2_36. Penta 3 &lt;img src=x onerror=alert(1)&gt; "
                            "(0-11 mois)</li>"));
    // A name holding tokens keeps them: the page is filled in one pass.
    EXPECT_TRUE(holds(page, "<code>p3Tokens001</code> RMA2024_4.2_36. Penta 3 __HREF__ __HOST__ __ELEMENTS__ "
                            "&amp; &#x27;x&#x27;</li>"));
    // One script link in the page, the button's; no name may have opened a second one.
    EXPECT_EQ(count_of(page, "href=\"javascript:"), 1u);
    EXPECT_TRUE(holds(page, "<li>Open <b>https://dhis&quot;&lt;&amp;.example.org</b> in another tab and log in.</li>"));
    EXPECT_TRUE(holds(page, "href=\"" + fetch::bookmarklet_href(script) + "\""));
    // The districts travel as JSON text; markup and tokens stay inert there.
    EXPECT_TRUE(holds(script, R"("OU": {"__RMA_Q__": "dRmaQ000001", "__OU__": "dOu00000001", )"
                              R"("<img src=x onerror=alert(1)>": "dImg0000001"}};)"));
}

// ---------------------------------------------------------------- the import

class EpiHistoryImport : public EpiHistoryFetch {
protected:
    // Puts the heading line before `lines`, so an empty string gives a file with a heading and no
    // data. Each line passed in needs its own line end if another follows.
    fs::path saved(const std::string& name, const std::string& lines) {
        return file(name, "Data,Period,Organisation unit,Category option combo,Value\n" + lines);
    }
    // The ordered JSON type keeps keys in file order, so comparing the dump also checks the order
    // of antigens, years and months. The dump drops spaces, so the file's spacing is not checked
    // here.
    json history_json() { return json::parse(base::read_file(parsed() / "history.json")); }
};

// January 2023 is 10 + 5 = 15, with the quoted "5" read as a number, and December is 7.5: two
// months, 22.5 in all. Each line left out carries 100, so one counted by mistake would show at
// once in the total.
TEST_F(EpiHistoryImport, SumsTheRoutineLinesOfTheRegionByMonth) {
    const fs::path f = saved("HISTORY_Penta3_2023-2024.csv",
                             "p3Routine01,202301,dDunor00001,coFixe00001,10\n"
                             "p3Routine02,202301,dEcluse0001,coFixe00001,\"5\"\n"
                             "p3Routine01,202301,dDunor00001,coNomade001,100\n"   // nomadic: not routine
                             "p3Routine01,202302,dDunor00001,coBand12230,100\n"   // another band
                             "p3Catch1223,202302,dDunor00001,coFixe00001,100\n"   // catch-up element
                             "p1Routine01,202302,dDunor00001,coFixe00001,100\n"   // another antigen
                             "elUnknown01,202302,dDunor00001,coFixe00001,100\n"   // not in the catalogue
                             "p3Routine01,202303,dDunor00001,coFixe00001,\n"       // not reported
                             "p3Routine01,202312,dEcluse0001,coUnknown01,7.5\n"   // combination by its UID
                             "p3Routine01,202401,dDunor00001,coFixe00001,20\n");
    const auto imported = history::import_files({f});
    // Both years in the file's name have lines, so none is reported as missing.
    EXPECT_TRUE(imported.not_held.empty());
    const auto& years = imported.years;
    ASSERT_EQ(years.size(), 2u);
    EXPECT_EQ(years[0].year, "2023");
    EXPECT_EQ(years[0].months, 2);
    EXPECT_EQ(years[0].total, 22.5);
    EXPECT_EQ(years[1].year, "2024");
    // February and March had no routine line: absent, never 0.
    EXPECT_EQ(history_json().dump(),
              R"({"Penta3":{"2023":{"_months":{"1":15,"12":7.5}},"2024":{"_months":{"1":20}}}})");
}

TEST_F(EpiHistoryImport, AValueMetTwiceCountsOnce) {
    // A year asked twice in one fetch, and two fetches over one year.
    const std::string line = "p3Routine01,202301,dDunor00001,coFixe00001,10\n";
    const fs::path twice = saved("HISTORY_Penta3_2023-2023.csv", line + line);
    const fs::path other = saved("HISTORY_Penta3_2022-2023.csv",
                                 "p3Routine01,202301,dDunor00001,coFixe00001,12\n"
                                 "p3Routine01,202301,dEcluse0001,coFixe00001,3\n");
    // The first file gives 10 once, the second puts 12 in its place and adds 3 for the other
    // district: 15. Plain adding would give 35, and reading the files the other way round would
    // leave 10 + 3 = 13.
    history::import_files({twice, other});
    // The later file's 12 replaces the 10; Ecluse's 3 is another value.
    EXPECT_EQ(history_json().dump(), R"({"Penta3":{"2023":{"_months":{"1":15}}}})");
}

// A year the file's name asks for without a line of it: its request failed
// in the tab (the session expired). It is named; the years held are written.
TEST_F(EpiHistoryImport, NamesTheYearsAskedForThatTheFileDoesNotHold) {
    // The " (1)" is what a browser adds to a repeated download; it must not hide the years before
    // it.
    const fs::path f = saved("HISTORY_Penta3_2024-2025-2026 (1).csv",
                             "p3Routine01,202401,dDunor00001,coFixe00001,10\n"
                             "p1Routine01,202502,dDunor00001,coFixe00001,100\n");  // another antigen's line: 2025 held
    const auto imported = history::import_files({f});
    // 2025 is neither reported as missing nor imported: another antigen's line shows that its
    // request was answered, but there is no Penta3 value to store. Only 2026 has no line at all.
    ASSERT_EQ(imported.not_held.size(), 1u);
    // The file is named without its folder.
    EXPECT_EQ(imported.not_held[0].file, "HISTORY_Penta3_2024-2025-2026 (1).csv");
    EXPECT_EQ(imported.not_held[0].antigen, "Penta3");
    EXPECT_EQ(imported.not_held[0].year, "2026");
    ASSERT_EQ(imported.years.size(), 1u);
    EXPECT_EQ(history_json().dump(), R"({"Penta3":{"2024":{"_months":{"1":10}}}})");
}

TEST_F(EpiHistoryImport, TheYearsAFileNameAsksFor) {
    struct Case {
        const char* name;
        const char* antigen;
        std::vector<std::string> years;
    };
    // A year repeated in the name is given once. Five digits, no year part, or another antigen
    // than the one asked for give an empty list and no error. The antigen may hold an underscore
    // itself, as HPV_girls does.
    for (const Case& c : std::vector<Case>{
             {"HISTORY_Penta3_2023.csv", "Penta3", {"2023"}},
             {"HISTORY_Penta3_2021-2022-2023.csv", "Penta3", {"2021", "2022", "2023"}},
             {"HISTORY_Penta3_2023-2023.csv", "Penta3", {"2023"}},
             {"HISTORY_Penta3_2025-2026 (2).csv", "Penta3", {"2025", "2026"}},
             {"HISTORY_HPV_girls_2024.csv", "HPV_girls", {"2024"}},
             {"HISTORY_Penta3_20231.csv", "Penta3", {}},
             {"HISTORY_Penta3.csv", "Penta3", {}},
             {"HISTORY_MR1_2023.csv", "Penta3", {}},
         })
        EXPECT_EQ(history::years_of_file(c.name, c.antigen), c.years) << c.name;
}

TEST_F(EpiHistoryImport, KeepsOtherAntigensAndYearsAndReplacesTheYearsRead) {
    fs::create_directories(parsed());
    // The seed has another antigen, another year, and a key beside "_months", to show how far the
    // replacement reaches.
    base::write_file_atomic(parsed() / "history.json",
                            R"({"MR1": {"2020": {"_months": {"1": 3}}},)"
                            R"( "Penta3": {"2022": {"_months": {"1": 1}}, "2023": {"_months": {"5": 9}, "note": "x"}}})");
    // The months of 2023 are replaced as a whole: 5 goes and 2 comes, with no merge. The "note" of
    // that year, the year 2022 and MR1 stay.
    history::import_files({saved("HISTORY_Penta3_2023.csv", "p3Routine01,202302,dDunor00001,coFixe00001,4\n")});
    EXPECT_EQ(history_json().dump(), R"({"MR1":{"2020":{"_months":{"1":3}}},)"
                                     R"("Penta3":{"2022":{"_months":{"1":1}},"2023":{"_months":{"2":4},"note":"x"}}})");
}

TEST_F(EpiHistoryImport, RefusesWithoutWriting) {
    // A file the fetch did not name, and one among good ones: nothing written.
    const fs::path good = saved("HISTORY_Penta3_2023.csv", "p3Routine01,202302,dDunor00001,coFixe00001,4\n");
    // Three ways to be refused: another kind of file, a name of the right shape with an unknown
    // antigen, and a known antigen without years.
    for (const char* name : {"EPI_202601_Dunor_part1.csv", "HISTORY_Nothing_2023.csv", "HISTORY_Penta3.csv"}) {
        // The good file is first in the list, so the import must accept every name before it
        // writes.
        EXPECT_THROW(history::import_files({good, saved(name, "")}), base::ValueError) << name;
        EXPECT_FALSE(fs::exists(parsed() / "history.json")) << name;
    }
    // A history file that is no JSON object is left as it stands.
    fs::create_directories(parsed());
    base::write_file_atomic(parsed() / "history.json", "{broken");
    EXPECT_THROW(history::import_files({good}), base::ValueError);
    // Overwriting it would lose whatever history could still be recovered by hand, so the bytes
    // must be the same as before.
    EXPECT_EQ(base::read_file(parsed() / "history.json"), "{broken");
}

TEST_F(EpiHistoryImport, AntigenOfTheFileName) {
    struct Case {
        const char* name;
        std::optional<std::string> antigen;
    };
    // The antigen must match a known name in full: "Penta" is refused although Penta3 exists. The
    // capital prefix counts too, which keeps out the page and script files, whose names begin with
    // "history_". MR1 is known here even though this catalogue has no element for it.
    const Case cases[] = {
        {"HISTORY_Penta3_2023-2024.csv", "Penta3"},
        {"HISTORY_Penta3_2023-2024 (1).csv", "Penta3"},
        {"HISTORY_HPV_girls_2023.csv", "HPV_girls"},
        {"HISTORY_MR1_2023.csv", "MR1"},
        {"HISTORY_Penta_2023.csv", std::nullopt},
        {"history_Penta3_2023.csv", std::nullopt},
        {"HISTORY_Penta3", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(history::antigen_of_file(c.name), c.antigen) << c.name;
}

// ---------------------------------------------------------------- the program

// corvane-epi-fetch with the shipped catalogue, a scratch home and EPI tool
// home.
class EpiHistoryProgram : public ::testing::Test {
protected:
    // Creates the user's home but not the EPI tool home, which the program has to make when it
    // needs it.
    void SetUp() override { fs::create_directories(tmp_.path() / "home"); }
    // Both HOME and USERPROFILE are set, so the program finds the scratch home on Windows as on
    // other systems and does not write into the real one.
    corvane::testing::CommandResult run(const std::vector<std::string>& args) {
        const std::string home = base::path_text(tmp_.path() / "home");
        return corvane::testing::run_program(
            corvane::testing::program_path("corvane-epi-fetch"), args,
            {{"HOME", home}, {"USERPROFILE", home}, {"CORVANE_EPI_HOME", base::path_text(epi_home())}});
    }
    // The scripts go under the user's home, while the imported history goes under the EPI tool
    // home; the two tests below each look at one of them.
    fs::path scripts() const { return tmp_.path() / "home" / "LM-EPI-Reports" / "data" / "fetch_scripts"; }
    fs::path epi_home() const { return tmp_.path() / "epi-home"; }
    corvane::testing::TempDir tmp_{"epi-history-program"};
};

TEST_F(EpiHistoryProgram, CommandLines) {
    struct Case {
        const char* args;
        int status;
        const char* output;
    };
    // The commands share one home and run in order, so files from earlier ones stay for the checks
    // after the loop. Status 1 is a refused value or file, 2 a command with missing or extra
    // arguments. "history" alone takes Penta3 and 2023. MR1 succeeds here because the shipped
    // catalogue has elements for it.
    for (const Case& c : std::vector<Case>{
             {"bookmark", 0, "fetch_EPI_any.html\n"},
             {"history", 0, "history_Penta3_2023.html\n"},
             {"history MR1 2023 2024", 0, "history_MR1_2023-2024.html\n"},
             {"history Penta3 2023&x=y", 1,
              "corvane-epi-fetch: error: Not a year: '2023&x=y'. Give four digits, such as 2023.\n"},
             {"history Penta3 ../2023", 1, "corvane-epi-fetch: error: Not a year: '../2023'."},
             {"history Penta3 23", 1, "corvane-epi-fetch: error: Not a year: '23'."},
             {"history Nothing", 1, "corvane-epi-fetch: error: no routine data element found for Nothing\n"},
             {"bookmark extra", 2, ""},
             {"history-import", 2, ""},
             {"history-import /x.csv", 1, "corvane-epi-fetch: error: Not a history file: 'x.csv'."},
         }) {
        const auto r = run(corvane::testing::words(c.args));
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
        // The expected text may stand anywhere in the output, since the paths printed before the
        // file names depend on the scratch folder.
        EXPECT_NE(r.output.find(c.output), std::string::npos) << c.args << "\n" << r.output;
    }
    EXPECT_TRUE(fs::is_regular_file(scripts() / "fetch_EPI_any.js"));
    EXPECT_TRUE(fs::is_regular_file(scripts() / "history_MR1_2023-2024.js"));
    // The refused years wrote nothing of their own.
    for (const auto& entry : fs::directory_iterator(scripts()))
        EXPECT_FALSE(holds(base::path_text(entry.path().filename()), "x=y")) << entry.path();
}

// A saved file goes into history.json of the EPI tool home's parsed cache,
// where the desktop program's regional builds read it.
TEST_F(EpiHistoryProgram, HistoryImportWritesTheToolHomesHistory) {
    const fs::path downloads = tmp_.path() / "Downloads";
    fs::create_directories(downloads);
    // The shipped Penta 3 element, routine and nomadic combinations.
    const std::string lines = "dx,pe,ou,co,value\n"
                              "U8EHdlMRDfm,202301,vB7KUdDWdM8,EOIvoPnlsRo,30\n"
                              "U8EHdlMRDfm,202301,i0qx020vorw,V7vtYlzSVUR,12\n"
                              "U8EHdlMRDfm,202301,i0qx020vorw,uCWCJIT1iP9,500\n"
                              "U8EHdlMRDfm,202402,vB7KUdDWdM8,EOIvoPnlsRo,8";
    base::write_file_atomic(downloads / "HISTORY_Penta3_2023-2024.csv", lines);
    const auto r = run({"history-import", base::path_text(downloads / "HISTORY_Penta3_2023-2024.csv")});
    ASSERT_EQ(r.status, 0) << r.output;
    // January is 30 + 12 = 42 across two districts; the nomadic 500 is left out.
    EXPECT_NE(r.output.find("Penta3 2023: 42 over 1 month\nPenta3 2024: 8 over 1 month\n"), std::string::npos)
        << r.output;
    const fs::path file = epi_home() / "data" / "parsed" / "history.json";
    ASSERT_TRUE(fs::is_regular_file(file));
    // Compared as raw text, unlike in the import tests, so the spaces after colons and commas are
    // part of what is checked.
    EXPECT_EQ(base::read_file(file), R"({"Penta3": {"2023": {"_months": {"1": 42}}, "2024": {"_months": {"2": 8}}}})");
    // The import sets up the tool home's raw folder too, though this file was read from Downloads.
    EXPECT_TRUE(fs::is_directory(epi_home() / "data" / "raw"));
}

}  // namespace
