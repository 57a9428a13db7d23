// The fetch builders: the one-run plan, the bookmark link, template filling,
// the fetch-all estimate and configuration, the pages and the command line.
#include <gtest/gtest.h>


#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_write.hpp"
#include "base/regex.hpp"
#include "core/dhis2/fetch.hpp"
#include "core/dhis2/fetch_all.hpp"
#include "core/dhis2/metadata.hpp"
#include "core/dhis2/reference.hpp"
#include "core/dhis2/reference_probe.hpp"
#include "core/indicators/registry.hpp"
#include "core/periods.hpp"
#include "products/fetch_reads.hpp"
#include "support/definitions.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace fetch = corvane::core::dhis2::fetch;
namespace fetch_all = corvane::core::dhis2::fetch_all;
namespace ref = corvane::core::dhis2::reference;
using corvane::base::read_file;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;

namespace {

// Counts occurrences that do not overlap, since each search resumes after the piece just found.
// The piece must not be empty, or the search would stay at one place for ever.
std::size_t count_of(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

// Returns the message of what fn throws, or an empty text when it throws nothing, so a comparison
// with a non-empty message also proves that something was thrown.
std::string message_of(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The href attribute of the page's bookmark button.
std::string page_href(const std::string& page) {
    const std::string start = "href=\"";
    // Searching for the scheme along with the attribute passes over ordinary links.
    const auto at = page.find(start + "javascript:");
    if (at == std::string::npos) return "";
    // The first double quote ends the attribute, because bookmarklet_href writes quotes inside the
    // script as %22.
    const auto end = page.find('"', at + start.size());
    return page.substr(at + start.size(), end - at - start.size());
}

}  // namespace

TEST(FetchPlan, WorkedFiguresOfTheFirstQuarter) {
    fetch::Plan region = fetch::plan("REGION", "2026Q1");
    EXPECT_EQ(region.label, "REGION");
    EXPECT_EQ(region.months, (std::vector<std::string>{"202601", "202602", "202603"}));
    // Weeks are listed month by month, and a week that straddles two months appears under both.
    // January 2026 has W1 to W5, February W5 to W9 and March W9 to W14: 5 + 5 + 6 = 16 entries, of
    // which W5 and W9 are repeats, leaving 14 distinct weeks.
    EXPECT_EQ(region.weeks.size(), 16u);
    EXPECT_EQ(std::set<std::string>(region.weeks.begin(), region.weeks.end()).size(), 14u);
    ASSERT_EQ(region.ou.size(), 21u);
    // The plan keeps the reference order of the districts.
    for (std::size_t i = 0; i < ref::DISTRICTS.size(); ++i) EXPECT_EQ(region.ou[i].first, ref::DISTRICTS[i].uid);
    ASSERT_EQ(region.areas.size(), 21u);
    EXPECT_FALSE(region.areas[0].second.empty());
    EXPECT_TRUE(std::is_sorted(region.keep.begin(), region.keep.end()));
    EXPECT_FALSE(region.keep.empty());
    // Without the immunisation dataset, with weekly values, no population.
    region.want_gas = false;
    region.want_weekly = true;
    region.want_population = false;
    EXPECT_EQ(region.batches(), 5);
    // One download for each of the five batches and one more; asking for the population adds a
    // seventh.
    EXPECT_EQ(region.downloads(), 6);
    // Districts times months, plus four, plus districts times distinct weeks: 63 + 4 + 294 = 361.
    // The repeated weeks W5 and W9 are requested once, so the factor is 14 and not 16.
    EXPECT_EQ(region.requests(), 21 * 3 + 4 + 21 * 14);
    EXPECT_EQ(region.requests(), 361);
    region.want_population = true;
    EXPECT_EQ(region.downloads(), 7);

    fetch::Plan one = fetch::plan("Ash Vale", "202601", std::nullopt, true);
    EXPECT_EQ(one.weeks, (std::vector<std::string>{"2026W1", "2026W2", "2026W3", "2026W4", "2026W5"}));
    EXPECT_EQ(one.label, "Ash_Vale");
    // The fourth argument of plan turned the population on.
    EXPECT_TRUE(one.want_population);
    one.want_gas = false;
    one.want_weekly = true;
    one.want_population = false;
    EXPECT_EQ(one.batches(), 1);
    EXPECT_EQ(one.downloads(), 2);
    // The same sum for one district and one month: 1 + 4 + 5 weeks = 10.
    EXPECT_EQ(one.requests(), 10);
}

TEST(FetchPlan, ScopesOnlyListsAndPeriods) {
    struct Case {
        const char* scope;
        const char* period;
        std::optional<std::vector<std::string>> only;
        std::string label;      // empty: refused
        std::size_t districts;
        std::string error;
    };
    // The rows pin how input is matched. REGION is accepted in any case but not with a leading
    // space, while a trailing space on a district name passes and ends up in the label as an
    // underscore. An empty list of districts means no list. Two spellings of one district count
    // once, and a list on the region adds "_resume" to the label. For a single district the list
    // is ignored, even when it names an unknown one. The last row is wrong in both scope and
    // period, and the period error comes first.
    const Case cases[] = {
        {"region", "2026Q1", std::nullopt, "region", 21, ""},
        {" REGION", "2026Q1", std::nullopt, "", 0, "Unknown district:  REGION"},
        {"Ash Vale ", "202601", std::nullopt, "Ash_Vale_", 1, ""},
        {"REGION", " 2026q1 ", std::nullopt, "REGION", 21, ""},
        {"REGION", "2026Q1", std::vector<std::string>{}, "REGION", 21, ""},
        {"REGION", "2026Q1", std::vector<std::string>{"barrow fen", "Barrow-Fen"}, "REGION_resume", 1, ""},
        {"REGION", "2026Q1", std::vector<std::string>{"Nowhere", "Dunor", "Elsewhere"}, "", 0,
         "Unknown district(s): ['Nowhere', 'Elsewhere']"},
        {"Dunor", "2026Q1", std::vector<std::string>{"Nowhere"}, "Dunor", 1, ""},
        {"barrow fen", "202601", std::nullopt, "barrow_fen", 1, ""},
        {"Atlantis", "202601", std::nullopt, "", 0, "Unknown district: Atlantis"},
        {"Atlantis", "2026Q5", std::nullopt, "", 0,
         "Unrecognised period '2026Q5'. Use YYYYMM, YYYYQn, YYYYSn, YYYY or a range YYYYMM-YYYYMM."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scope) + " " + c.period);
        // An empty label marks a row that must be refused, with the error text compared in full.
        if (c.label.empty()) {
            EXPECT_EQ(message_of([&] { fetch::plan(c.scope, c.period, c.only); }), c.error);
            continue;
        }
        const fetch::Plan run = fetch::plan(c.scope, c.period, c.only);
        EXPECT_EQ(run.label, c.label);
        EXPECT_EQ(run.ou.size(), c.districts);
        // Scope and period are stored as typed, spaces and case included; only the derived fields
        // are normalised.
        EXPECT_EQ(run.scope, c.scope);
        EXPECT_EQ(run.period, c.period);
    }
    // The district's name takes the reference spelling, whereas the label above kept the typed
    // "barrow_fen".
    EXPECT_EQ(fetch::plan("barrow fen", "202601").ou[0].second, "Barrow-Fen");
    EXPECT_EQ(fetch::plan("Dunor", " 2026q1 ").months, (std::vector<std::string>{"202601", "202602", "202603"}));
    // Weeks follow the ISO year: Monday 29 December 2025 opens 2026W1, so the list for a December
    // can end with a week of the next year.
    const auto dec25 = fetch::plan("Dunor", "202512").weeks;
    EXPECT_EQ(dec25, (std::vector<std::string>{"2025W49", "2025W50", "2025W51", "2025W52", "2026W1"}));
    // 2026 begins on a Thursday and so has 53 ISO weeks.
    EXPECT_EQ(fetch::plan("Dunor", "202612").weeks.back(), "2026W53");
    const auto quarter = fetch::plan("Dunor", "2026Q1");
    // The flags are left as plan set them here, and the sum follows them: the immunisation dataset
    // doubles the requests for each month, and weekly values add one for each distinct week.
    EXPECT_EQ(quarter.requests(), 1 * 3 * (quarter.want_gas ? 2 : 1) + 4 + (quarter.want_weekly ? 14 : 0));
}

TEST(FetchPlan, RateItemsAndScopeKeys) {
    EXPECT_EQ(fetch::rate_dx({}), "");
    const std::string two = fetch::rate_dx({"aaaaaaaaaaa", "bbbbbbbbbbb"});
    // Each dataset id is expanded into five items, so two ids give ten items and nine separators.
    EXPECT_EQ(count_of(two, ";"), 9u);
    EXPECT_EQ(two.substr(0, 27), "aaaaaaaaaaa.REPORTING_RATE;");
    EXPECT_EQ(two.substr(two.size() - 28), "bbbbbbbbbbb.EXPECTED_REPORTS");
    EXPECT_EQ(fetch::scope_key("Dunor"), "Dunor");
    // scope_key turns both hyphens and spaces into underscores. legacy_key replaces spaces only,
    // one underscore for each, so the two differ for names such as Barrow-Fen.
    EXPECT_EQ(fetch::scope_key("Barrow-Fen"), "Barrow_Fen");
    EXPECT_EQ(fetch::scope_key("Upper Wendle"), "Upper_Wendle");
    EXPECT_EQ(fetch_all::legacy_key("Upper Wendle"), "Upper_Wendle");
    EXPECT_EQ(fetch_all::legacy_key("Barrow-Fen"), "Barrow-Fen");
    EXPECT_EQ(fetch_all::legacy_key("a  b"), "a__b");
}

TEST(BookmarkLink, CommentsDroppedAndEverythingElseEncoded) {
    // A line holding only a comment goes together with its line feed, but a comment after code
    // stays, as "x // kept" shows. A carriage return and line feed become a single %0A. Letters,
    // digits and "_", ".", "-" and "~" stay bare; other characters are encoded byte by byte, so
    // "é" takes two escapes.
    const std::pair<const char*, const char*> cases[] = {
        {"a b", "javascript:a%20b"},
        {"x\n  // gone\ny", "javascript:x%0Ay"},
        {"x // kept\r\ny", "javascript:x%20%2F%2F%20kept%0Ay"},
        {"100% \"q\" 'a' /s", "javascript:100%25%20%22q%22%20%27a%27%20%2Fs"},
        {"az_AZ09.-~", "javascript:az_AZ09.-~"},
        {"\n\nx", "javascript:%0A%0Ax"},
        {"\xC3\xA9", "javascript:%C3%A9"},
    };
    for (const auto& [script, href] : cases) EXPECT_EQ(fetch::bookmarklet_href(script), href) << script;
}

TEST(OneRunScript, TokensFilledAndOneFinalLineFeed) {
    const fetch::Plan run = fetch::plan("Ash Vale", "202601", std::nullopt, true);
    const std::string script = fetch::build_script(run);
    // Together the next three checks ask for a script that opens with a comment and ends in
    // exactly one line feed.
    EXPECT_EQ(script.substr(0, 2), "//");
    EXPECT_EQ(script.back(), '\n');
    EXPECT_NE(script[script.size() - 2], '\n');
    // Any text still shaped like a token would mean that one was not filled.
    EXPECT_FALSE(corvane::base::Regex("__[A-Z_]+__").contains(script));
    EXPECT_NE(script.find("var SCOPE = \"Ash_Vale\";"), std::string::npos);
    EXPECT_NE(script.find("var POP_YEAR = \"2026\";"), std::string::npos);
    EXPECT_NE(script.find("var WANT_POPULATION = true;"), std::string::npos);
    EXPECT_NE(script.find("var HOST = \"" + fetch::dhis_host_name() + "\";"), std::string::npos);
    EXPECT_EQ(fetch::dhis_host_name(), "dhis2.lowmarch.example.org");
    // The script stays ASCII: names are written as JSON escapes.
    for (unsigned char c : script) EXPECT_LT(c, 0x80);
    const auto tokens = fetch::common_tokens({"b", "a"}, true, false);
    // The tokens are read by position below, so a change in their order or number must be carried
    // over to these indexes.
    ASSERT_EQ(tokens.size(), 9u);
    // The ids keep the order in which they were given; common_tokens does not sort them.
    EXPECT_EQ(tokens[2], (std::pair<std::string, std::string>{"__KEEP__", "[\"b\", \"a\"]"}));
    EXPECT_EQ(tokens[3].second, "\"dataSet=uMHYwNtFfLy&dataSet=m6NgYco0pWd&dataSet=kjcYuq9TbbQ\"");
    EXPECT_EQ(count_of(tokens[7].second, ";"), 19u);  // RMA and GAS: twenty items
    // Turning off the immunisation flag removes five items, the share of one dataset: fifteen
    // items have fourteen separators.
    EXPECT_EQ(count_of(fetch::common_tokens({}, false, false)[7].second, ";"), 14u);
}

// Every script that filters exports by row carries the one record reader,
// in place of its token, once; the reader's text ends where its token's line
// did.
TEST(FilteringScripts, CarryTheRecordReaderOnce) {
    const auto [token, reader] = fetch::csv_records_token();
    EXPECT_EQ(token, "__CSV_RECORDS__");
    ASSERT_FALSE(reader.empty());
    EXPECT_NE(reader.back(), '\n');
    const std::pair<const char*, std::string> scripts[] = {
        {"one-run", fetch::build_script(fetch::plan("Dunor", "202601", std::nullopt, false))},
        {"chooser", fetch::build_universal_script()},
        {"fetch-all", fetch_all::build_script(corvane::products::fetch_reads())},
    };
    for (const auto& [name, script] : scripts) {
        // The reader has no final line feed of its own. The first one here is what ended the
        // token's line and the second is a blank line after it, so the match also proves that the
        // token stood alone at the end of its line.
        EXPECT_EQ(count_of(script, reader + "\n\n"), 1u) << name;
        // Counting the definition as well catches a second copy whose text differs from the shared
        // reader.
        EXPECT_EQ(count_of(script, "var records = function ("), 1u) << name;
        EXPECT_EQ(script.find(token), std::string::npos) << name;
    }
}

TEST(FetchAllEstimate, TheSixRows) {
    struct Row {
        std::vector<std::string> reports;
        int d, m, w;
        bool full, weekly, gas;
        double mb;
        int requests, minutes, files;
    };
    // The minutes agree with four seconds a request, rounded to the nearest minute: 43 requests
    // take 172 seconds and give 3, 1564 give 104, and 6 requests take 24 seconds and give 0. An
    // empty report list is not free: it still counts eight requests.
    const Row rows[] = {
        {{"malaria"}, 2, 3, 14, false, false, false, 1.3, 12, 1, 9},
        {{"district"}, 1, 1, 5, true, true, true, 2.9, 17, 1, 8},
        {{"district", "malaria"}, 3, 1, 5, true, true, true, 8.7, 43, 3, 18},
        {{"epi"}, 1, 1, 5, false, false, true, 0.1, 6, 0, 4},
        {{}, 4, 1, 5, false, false, false, 0.0, 8, 1, 6},
        {{"malaria", "rh", "epi"}, 20, 12, 53, false, true, true, 96.0, 1564, 104, 503},
    };
    for (const Row& r : rows) {
        const auto e = fetch_all::plan(r.reports, r.d, r.m, r.w);
        SCOPED_TRACE(r.requests);
        EXPECT_EQ(e.full, r.full);
        EXPECT_EQ(e.weekly, r.weekly);
        EXPECT_EQ(e.gas, r.gas);
        EXPECT_DOUBLE_EQ(e.megabytes, r.mb);
        EXPECT_EQ(e.requests, r.requests);
        EXPECT_EQ(e.minutes, r.minutes);
        EXPECT_EQ(e.files, r.files);
    }
    // An unknown report name is ignored, so the figure is that of the row for malaria alone.
    EXPECT_EQ(fetch_all::plan({"nonsense", "malaria"}, 2, 3, 14).requests, 12);
}

TEST(FetchAllConfiguration, KeepListsAndTheConfigurationForm) {
    const auto lists = fetch_all::keep_lists(corvane::products::fetch_reads());
    ASSERT_EQ(lists.size(), 3u);
    for (const auto& [key, ids] : lists) {
        // The binary search on the EPI list further down relies on this order.
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << key;
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << key;
        EXPECT_FALSE(ids.empty()) << key;
    }
    // Every kept id is one the store keeps: the register lines count only
    // where a definition reads them.
    const auto readable = corvane::core::indicators::registry::readable_ids(corvane::core::dhis2::metadata::load().elements);
    // The catalogue alone does not settle this: readable_ids takes its elements and answers with
    // those that the definitions read.
    for (const auto& id : lists.at("malaria")) EXPECT_TRUE(readable.count(id)) << id;
    // The EPI list holds every element the EPI import's rule reads, computed once.
    const auto& epi = fetch_all::epi_readable(corvane::products::epi_reads);
    EXPECT_FALSE(epi.empty());
    // The rule passed here accepts nothing, yet the very same object comes back. Whichever rule is
    // passed first decides the set, and a later one is not consulted.
    EXPECT_EQ(&fetch_all::epi_readable([](std::string_view) { return false; }), &epi);
    const auto& elements = corvane::core::dhis2::metadata::load().elements;
    // Checks both directions: an element is in the set exactly when the rule accepts its name, so
    // neither a missing nor an extra id gets by.
    for (const auto& [id, name] : elements)
        EXPECT_EQ(epi.count(std::string(id)) > 0, corvane::products::epi_reads(name)) << id;
    const auto& epi_list = lists.at("epi");
    // The EPI keep list may hold more than this set, but must hold all of it.
    for (const auto& id : epi) EXPECT_TRUE(std::binary_search(epi_list.begin(), epi_list.end(), id)) << id;

    const auto config = fetch_all::configuration(corvane::products::fetch_reads());
    std::vector<std::string> keys;
    // An ordered_json object keeps the order of insertion, so the comparison below fixes the order
    // of the keys as well as their names.
    for (const auto& [k, v] : config.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"districts", "areas", "keys", "keep", "reports", "size",
                                              "secondsPerRequest", "rma", "gas", "weekly", "camp", "pnlt", "pop",
                                              "rateMonthly", "rateWeekly"}));
    const std::pair<const char*, std::size_t> items[] = {{"rma", 3}, {"gas", 1}, {"weekly", 2}, {"camp", 7}, {"pnlt", 4}};
    for (const auto& [key, n] : items) EXPECT_EQ(count_of(config[key].get<std::string>(), "dataSet="), n) << key;
    // Separators stand between items, hence the added one. At five items a dataset, the 20 monthly
    // items match the three "rma" and one "gas" datasets above, and the 10 weekly items match the
    // two "weekly" ones.
    EXPECT_EQ(count_of(config["rateMonthly"].get<std::string>(), ";") + 1, 20u);
    EXPECT_EQ(count_of(config["rateWeekly"].get<std::string>(), ";") + 1, 10u);
    EXPECT_EQ(config["keys"]["Ash Vale"], "Ash_Vale");
    EXPECT_EQ(config["districts"].size(), 21u);

    const std::string script = fetch_all::build_script(corvane::products::fetch_reads());
    EXPECT_EQ(script.find("__CONFIG__"), std::string::npos);
    EXPECT_EQ(script.back(), '\n');
    // As in the one-run script, exactly one line feed ends the text.
    EXPECT_NE(script[script.size() - 2], '\n');
    EXPECT_EQ(script.substr(0, 2), "//");
    // Unlike the one-run script, this one carries accented letters as plain UTF-8 and not as JSON
    // escapes.
    EXPECT_NE(script.find("\"fr\": \"Rapport de sant\xC3\xA9 du district (toutes les sections)\""), std::string::npos);
    // Numbers are compared as text: the size 1.0 must keep its fraction, and the seconds below are
    // written as a bare whole number.
    EXPECT_NE(script.find("\"weekly_full\": 1.0"), std::string::npos);
    EXPECT_NE(script.find("\"rh\": 0.08"), std::string::npos);
    EXPECT_NE(script.find("\"secondsPerRequest\": 4,"), std::string::npos);
}

TEST(FetchPages, WrittenTwiceLeavesTheSecondAndTheLinkIsTheScripts) {
    TempDir tmp;
    ScopedEnv home("CORVANE_HOME", corvane::base::path_text(tmp.path() / "home"));
    const fs::path page = fetch_all::write_page(corvane::products::fetch_reads());  // the data home does not exist yet
    EXPECT_EQ(page, tmp.path() / "home" / "fetch_scripts" / "fetch_any.html");
    fetch_all::write_page(corvane::products::fetch_reads());
    const fs::path dir = page.parent_path();
    std::vector<std::string> names;
    // The directory is listed after the second write, so the two names also prove that neither
    // write left a temporary file behind.
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(corvane::base::path_text(e.path().filename()));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"fetch_any.html", "fetch_any.js"}));
    const std::string html = read_file(page);
    // The page embeds the script in encoded form and the script is also saved beside it. Encoding
    // the saved file again must give the link, or the two have drifted apart.
    EXPECT_EQ(page_href(html), fetch::bookmarklet_href(read_file(dir / "fetch_any.js")));
    EXPECT_NE(html.find("Open <b>https://dhis2.lowmarch.example.org</b> in Chrome or Edge"), std::string::npos);
    for (const char* text : {"<title>CORVANE fetch bookmark</title>", "One bookmark for every report",
                             "Fetch for CORVANE", "Clicking it on this page does nothing useful."})
        EXPECT_NE(html.find(text), std::string::npos) << text;

    // The one-run page: the scope as typed, escaped; REGION in any case is
    // the whole region; the host escaped.
    fetch::detail::set_dhis_host("https://x\"<&.test");
    const fs::path one = fetch::write_page("region", "2026Q1");
    fetch::detail::set_dhis_host(std::nullopt);
    EXPECT_EQ(one.filename(), "fetch_region_2026Q1.html");
    const std::string text = read_file(one);
    EXPECT_NE(text.find("<b>Scope:</b> the whole region (21 district(s))"), std::string::npos);
    EXPECT_NE(text.find("Open <b>https://x&quot;&lt;&amp;.test</b> in another tab"), std::string::npos);
    EXPECT_EQ(page_href(text), fetch::bookmarklet_href(read_file(dir / "fetch_region_2026Q1.js")));
    // Both kinds of quote are escaped, which makes the result fit for attribute values as well as
    // for text.
    EXPECT_EQ(fetch::html_escape("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#x27;&amp;&#x27;&lt;/a&gt;");
    // A refused plan writes nothing.
    EXPECT_THROW(fetch::write_page("Atlantis", "2026Q1"), corvane::base::ValueError);
    // The script is checked because a page might be refused only after its script had been saved.
    EXPECT_FALSE(fs::exists(dir / "fetch_Atlantis_2026Q1.js"));
}

TEST(FetchCommand, ExitCodesMessagesAndFiles) {
    TempDir tmp;
    // This lambda hides the namespace alias of the same name until the end of the test. It runs
    // the real program with its own data home, so nothing set in this process is relied on.
    const auto fetch = [&](const std::string& args) {
        return corvane::testing::run_program(corvane::testing::program_path("corvane-fetch"),
                                             corvane::testing::words(args),
                                             {{"CORVANE_HOME", corvane::base::path_text(tmp.path() / "home")}});
    };
    const fs::path dir = tmp.path() / "home" / "fetch_scripts";

    auto bare = fetch("");
    EXPECT_EQ(bare.status, 0) << bare.output;
    // Without arguments the program writes the page for every run and prints its path and nothing
    // else.
    EXPECT_EQ(bare.output, corvane::base::path_text(dir / "fetch_any.html") + "\n");

    auto region = fetch("REGION 2026Q1");
    EXPECT_EQ(region.status, 0) << region.output;
    // Here the program's own flags apply, with the immunisation dataset and weekly values both on:
    // 21 × 3 × 2 = 126, plus 4, plus 21 × 14 = 294, makes 424.
    EXPECT_NE(region.output.find("  districts 21, requests 424, files 6, immunisation dataset yes, weekly MAPE yes\n"),
              std::string::npos)
        << region.output;
    EXPECT_TRUE(fs::exists(dir / "fetch_REGION_2026Q1.js"));
    EXPECT_TRUE(fs::exists(dir / "fetch_REGION_2026Q1.html"));

    auto no_period = fetch("REGION --only Dunor");
    // A mistake in the arguments prints the usage text along with the message.
    EXPECT_EQ(no_period.status, 2);
    EXPECT_NE(no_period.output.find("give a period as well as a scope, e.g. REGION 2026Q1"), std::string::npos);
    EXPECT_NE(no_period.output.find("Usage:"), std::string::npos);

    auto unknown = fetch("Atlantis 202601");
    EXPECT_EQ(unknown.status, 2);
    // The whole output is compared: a refused scope has the same exit status as a bad command line
    // but prints no usage text.
    EXPECT_EQ(unknown.output, "  Unknown district: Atlantis\n");
    EXPECT_FALSE(fs::exists(dir / "fetch_Atlantis_202601.html"));
}

// The fetch-all script's own period grammar, named periods and weeks,
// run by node over every month of 2024-2027 and a table of codes, against
// the program's period rules.
TEST(FetchAllScript, PeriodGrammarAgreesWithThePeriodRules) {
    CORVANE_NATIVE_TOOLS_ONLY();
    const std::string node = "/usr/bin/node";
    if (!fs::exists(node)) GTEST_SKIP() << "node is not installed";
    const std::string script = fetch_all::build_script(corvane::products::fetch_reads());
    // The grammar is cut out between two marker comments, so it can run in node without the
    // browser parts of the script. Both markers have to stay in the template.
    const auto begin = script.find("// ---- period grammar: begin");
    const auto end = script.find("// ---- period grammar: end");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // The table mixes codes that must be accepted with ones that must be refused, such as month
    // 13, month 00, a reversed range and an empty code.
    std::vector<std::string> codes{"2026Q1", "2026S2", "2026", "202601-202603", "202511-202602", "202601-202612",
                                   "202607-202612", "202604-202606", "202501-202712", "202501-202801", "202613",
                                   "202600", "2026Q5", "2026S3", "202603-202601", "2026W1", "26", "", "202601-2026Q1"};
    for (int y = 2024; y <= 2027; ++y)
        for (int m = 1; m <= 12; ++m) codes.push_back(std::to_string(y) + (m < 10 ? "0" : "") + std::to_string(m));
    TempDir tmp;
    const fs::path js = tmp.path() / "grammar.js";
    // The appended lines print one row for each code: the code, its months, its standard name and
    // its weeks. The last two are null when monthsOf refuses the code, which also keeps the other
    // functions from being called on null.
    std::string body = script.substr(begin, end - begin) + "\nconst codes = " + nlohmann::json(codes).dump() +
                       ";\nconsole.log(JSON.stringify(codes.map(c => { const m = monthsOf(c); "
                       "return [c, m, m ? namedPeriod(c, m) : null, m ? weeksOf(m) : null]; })));\n";
    corvane::base::write_file_atomic(js, body);
    const auto run = corvane::testing::run_command(node + " " + corvane::testing::shell_quote(js.string()));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto rows = nlohmann::json::parse(run.output);
    for (const auto& row : rows) {
        const std::string code = row[0];
        SCOPED_TRACE(code);
        // Stays empty when months_for throws ValueError, which is how the program refuses a code.
        // Another kind of exception is not caught here and fails the test.
        std::optional<std::vector<std::string>> months;
        try {
            months = corvane::core::periods::months_for(code);
        } catch (const corvane::base::ValueError&) {
        }
        if (!months) {
            // Both sides must refuse the same codes; there are no months to compare after that.
            EXPECT_TRUE(row[1].is_null());
            continue;
        }
        ASSERT_FALSE(row[1].is_null());
        EXPECT_EQ(row[1].get<std::vector<std::string>>(), *months);
        EXPECT_EQ(row[2].get<std::string>(), corvane::core::periods::standard(code));
        // Rebuilds the expected weeks by joining those of each month and keeping the first
        // appearance of each. For 2026Q1 the 16 entries shrink to 14, and the script must do the
        // same in the same order.
        std::vector<std::string> weeks;
        for (const auto& m : *months)
            for (const auto& w : corvane::core::periods::weeks_of_month(m))
                if (std::find(weeks.begin(), weeks.end(), w) == weeks.end()) weeks.push_back(w);
        EXPECT_EQ(row[3].get<std::vector<std::string>>(), weeks);
    }
}

TEST(ChooserPage, FetchAnyHoldsWhicheverWriterRanLast) {
    TempDir tmp;
    ScopedEnv home("CORVANE_HOME", corvane::base::path_text(tmp.path() / "home"));
    fetch::detail::set_dhis_host("https://x\"<&.test");
    const fs::path chooser = fetch::write_scope_page();
    fetch::detail::set_dhis_host(std::nullopt);
    const fs::path dir = chooser.parent_path();
    EXPECT_EQ(chooser.filename(), "fetch_any.html");
    const std::string page = read_file(chooser);
    EXPECT_NE(page.find("One bookmark, every run"), std::string::npos);
    EXPECT_NE(page.find("Open <b>https://x&quot;&lt;&amp;.test</b> in another tab and log in."), std::string::npos);
    const std::string script = read_file(dir / "fetch_any.js");
    // The script on disk is the reference here too, even though this page has the same file names
    // as the fetch-all page.
    EXPECT_EQ(page_href(page), fetch::bookmarklet_href(script));
    EXPECT_NE(script.find("var ALL_OU = {\"Ash Vale\": \"cat9ag498dy\""), std::string::npos);
    EXPECT_NE(script.find("var SCOPE = \"REGION\";"), std::string::npos);
    // The chooser script carries every district in ALL_OU, while its own selection starts out
    // empty.
    EXPECT_NE(script.find("var OU = {};"), std::string::npos);
    EXPECT_FALSE(corvane::base::Regex("__[A-Z_]+__").contains(script));
    EXPECT_EQ(script.back(), '\n');
    // The fetch-all writer replaces both files, and the other way round.
    fetch::write_universal_page(corvane::products::fetch_reads());
    EXPECT_NE(read_file(dir / "fetch_any.html").find("One bookmark for every report"), std::string::npos);
    // "var CONFIG" tells the fetch-all script from the chooser's, so it shows whose file now lies
    // under the shared name.
    EXPECT_NE(read_file(dir / "fetch_any.js").find("var CONFIG = "), std::string::npos);
    fetch::write_scope_page();
    EXPECT_EQ(read_file(dir / "fetch_any.js"), fetch::build_universal_script());
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
    // Three writes by two writers still leave one page and one script.
    EXPECT_EQ(files, 2u);
    // The browser tests click this page's bookmark.
    const fs::path out = corvane::testing::output_dir("browser-chooser");
    // The pair is copied out of the temporary home, under the names it was written with.
    corvane::base::copy_file_replacing(dir / "fetch_any.html", out / "fetch_any.html");
    corvane::base::copy_file_replacing(dir / "fetch_any.js", out / "fetch_any.js");
}

TEST(ProbePage, ScriptPageAndCommand) {
    TempDir tmp;
    ScopedEnv home("CORVANE_HOME", corvane::base::path_text(tmp.path() / "home"));
    const std::string script = corvane::core::dhis2::reference_probe::build_script();
    const auto readable = corvane::core::indicators::registry::readable_ids(corvane::core::dhis2::metadata::load().elements);
    const std::vector<std::string> ids(readable.begin(), readable.end());
    // The ids are compared as one JSON line, so their order counts as well as their presence.
    EXPECT_NE(script.find("var IDS = " + corvane::base::json_line(nlohmann::ordered_json(ids)) + ";"), std::string::npos);
    EXPECT_NE(script.find("var REGION = \"BxcwVS7acCS\";"), std::string::npos);
    EXPECT_NE(script.find("var MARKER = \"corvane_reference\";"), std::string::npos);
    EXPECT_EQ(script.back(), '\n');
    fetch::detail::set_dhis_host("https://x\"<&.test");
    const fs::path page = corvane::core::dhis2::reference_probe::write_page();
    corvane::core::dhis2::reference_probe::write_page();  // twice: the second write stands
    // The host goes back to the configured one before anything is read, so a failed check below
    // cannot leave the override in force.
    fetch::detail::set_dhis_host(std::nullopt);
    EXPECT_EQ(page.filename(), "reference_probe.html");
    const std::string html = read_file(page);
    EXPECT_NE(html.find("Open <b>https://x&quot;&lt;&amp;.test</b> in another tab and log in."), std::string::npos);
    for (const char* text : {"<title>CORVANE reference probe</title>", "<h1>Reference probe</h1>",
                             "Clicking it on this page does nothing: this page is a local file.",
                             ">CORVANE reference probe</a>"})
        EXPECT_NE(html.find(text), std::string::npos) << text;
    EXPECT_EQ(page_href(html), fetch::bookmarklet_href(read_file(page.parent_path() / "reference_probe.js")));
    // The program gets a different data home, so the path it prints cannot be that of the page
    // written above.
    auto run = corvane::testing::run_program(corvane::testing::program_path("corvane-probe"), {},
                                             {{"CORVANE_HOME", corvane::base::path_text(tmp.path() / "other")}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, corvane::base::path_text(tmp.path() / "other" / "fetch_scripts" / "reference_probe.html") + "\n");
}

namespace metadata = corvane::core::dhis2::metadata;

// A copy of the shipped catalogue that the catalogue is read from while it
// lives; a case edits its files.
class MetadataCopy {
public:
    // The shipped files are copied before the override is set, because metadata_dir is asked for
    // the source folder and would otherwise name the new one. The folder must not already hold
    // files of these names: copy_file throws when its target exists.
    explicit MetadataCopy(fs::path folder) : folder_(std::move(folder)) {
        fs::create_directories(folder_);
        for (const auto& entry : fs::directory_iterator(metadata::detail::metadata_dir()))
            fs::copy_file(entry.path(), folder_ / entry.path().filename());
        metadata::detail::set_metadata_dir(folder_);
    }
    // Clears the override and does not restore an earlier one, so two of these objects must not be
    // alive at once.
    ~MetadataCopy() { metadata::detail::set_metadata_dir(std::nullopt); }
    // A copy would clear the override in its own destructor while the first object still needed
    // it.
    MetadataCopy(const MetadataCopy&) = delete;
    MetadataCopy& operator=(const MetadataCopy&) = delete;
    nlohmann::ordered_json read(std::string_view file) const {
        return nlohmann::ordered_json::parse(read_file(folder_ / std::string(file)));
    }
    // Takes effect at the next load.
    void write(std::string_view file, const nlohmann::ordered_json& doc) const {
        corvane::base::write_file_atomic(folder_ / std::string(file), doc.dump());
        metadata::detail::set_metadata_dir(folder_);
    }

private:
    fs::path folder_;
};

// The pages the browser's escaping test clicks: a catalogue in which one of
// Dunor's health areas holds template tokens and markup, and a DHIS2 address
// holding "<&. Every page still links its own script, and the names reach
// the scripts as JSON text, tokens left as typed.
TEST(BrowserFixtures, PagesOfAnAreaAndAHostHoldingMarkup) {
    const std::string area = "__KEEP__ __HOST__ <img src=x onerror=\"window.hit=1\">";
    TempDir tmp;
    // Declared after tmp and therefore destroyed before it, so the override is gone before the
    // folder is given up.
    MetadataCopy meta(tmp.path() / "metadata");
    auto tree = meta.read(metadata::TREE_FILE);
    for (auto& unit : tree)
        if (unit["id"] == "wrQeMqraEuE") unit["name"] = unit["shortName"] = "AS " + area;
    // Until the edited tree is written back, the change exists in this test's own copy of the
    // document only.
    meta.write(metadata::TREE_FILE, tree);
    ScopedEnv home("CORVANE_HOME", (tmp.path() / "home").string());
    fetch::detail::set_dhis_host("https://x\"<&.test");

    const fs::path out = corvane::testing::output_dir("browser-escaping");
    // Each pair is kept as soon as it is written: the chooser and the
    // fetch-all pages share their file names.
    const auto keep = [&](const char* folder, const fs::path& page) {
        // Page and script share a stem, so the script is found by swapping the extension.
        const fs::path script = fs::path(page).replace_extension(".js");
        const std::string html = read_file(page), js = read_file(script);
        EXPECT_EQ(page_href(html), fetch::bookmarklet_href(js)) << folder;
        EXPECT_NE(html.find("Open <b>https://x&quot;&lt;&amp;.test</b>"), std::string::npos) << folder;
        // Covers the whole page, not just the sentence above: the raw host must not appear in any
        // other place either.
        EXPECT_EQ(html.find("x\"<&"), std::string::npos) << folder;
        // The dumped text starts with its opening quote, so a match means that the "AS " prefix
        // was taken off the name. It also means that the tokens inside the name were not filled
        // with the values of the template.
        EXPECT_NE(js.find(nlohmann::json(area).dump()), std::string::npos) << folder;
        fs::create_directories(out / folder);
        corvane::base::copy_file_replacing(page, out / folder / "page.html");
        corvane::base::copy_file_replacing(script, out / folder / "page.js");
    };
    keep("all", fetch::write_universal_page(corvane::products::fetch_reads()));
    // Kept pairs are told apart by folder, and this confirms that the fetch-all script was saved
    // before the chooser took over its file names.
    EXPECT_NE(read_file(out / "all" / "page.js").find("var CONFIG = "), std::string::npos);
    keep("one", fetch::write_page("Dunor", "202601"));
    keep("chooser", fetch::write_scope_page());
    fetch::detail::set_dhis_host(std::nullopt);
}

// The probe pages the browser test clicks, each from a catalogue and a
// definitions fixture: "ids101" reads 101 elements, 99 the fake knows and
// two it does not; "none" reads no element.
TEST(BrowserFixtures, ProbePagesOfFixtureDefinitions) {
    TempDir tmp;
    MetadataCopy meta(tmp.path() / "metadata");
    auto elements = meta.read(metadata::ELEMENTS_FILE);
    // The loop below indexes the first 99 elements, so a smaller catalogue has to stop the test
    // here.
    ASSERT_GE(elements.size(), 99u);
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < 99; ++i) {
        // The shared prefix is what the pattern of the first case matches, so these elements are
        // picked by name.
        elements[i]["name"] = elements[i]["shortName"] = "PROBEFIX " + std::to_string(i);
        ids.push_back(elements[i]["id"]);
    }
    for (const char* id : {"unknownId01", "unknownId02"}) {
        // The new element starts as a full copy of a real one, so it has every field the catalogue
        // expects; only its id, names and code are changed.
        auto extra = elements[0];
        extra["id"] = id;
        extra["name"] = extra["shortName"] = std::string("PROBEFIX ") + id;
        extra["code"] = id;
        elements.push_back(extra);
        ids.push_back(id);
    }
    meta.write(metadata::ELEMENTS_FILE, elements);
    // The script lists its ids in sorted order, while this list was filled in catalogue order with
    // the two added ids at the end.
    std::sort(ids.begin(), ids.end());
    corvane::testing::Definitions defs;
    ScopedEnv home("CORVANE_HOME", (tmp.path() / "home").string());
    const fs::path out = corvane::testing::output_dir("browser-probe");
    // Writes a definition with a single indicator that matches the given pattern, builds the probe
    // page from it and checks that the script reads exactly the wanted ids before keeping the
    // pair.
    const auto keep = [&](const char* folder, const std::string& match, const std::vector<std::string>& want) {
        defs.write("probe.json", nlohmann::ordered_json{{"name", "probe"},
                                                        {"indicators",
                                                         {{"lines", {{"label_en", "Lines"},
                                                                     {"label_fr", "Lignes"},
                                                                     {"match", match}}}}}}
                                     .dump());
        // Comes after the definition is written and before the page is built, so that the second
        // call works from its own pattern and not from the first one's.
        corvane::core::indicators::registry::reset();
        const fs::path page = corvane::core::dhis2::reference_probe::write_page();
        const std::string js = read_file(page.parent_path() / "reference_probe.js");
        EXPECT_NE(js.find("var IDS = " + corvane::base::json_line(nlohmann::ordered_json(want)) + ";"),
                  std::string::npos)
            << folder;
        fs::create_directories(out / folder);
        corvane::base::copy_file_replacing(page, out / folder / "page.html");
        corvane::base::copy_file_replacing(page.parent_path() / "reference_probe.js", out / folder / "page.js");
    };
    keep("ids101", "^PROBEFIX ", ids);
    // No element bears such a name, so the wanted list is an empty JSON array: the page is still
    // written, with nothing to read.
    keep("none", "^NO ELEMENT IS NAMED SO$", {});
}
