// The EPI fetch pages: which org units a run fetches and how many requests
// and files it makes, the script's values, the page, a configuration whose
// names read like tokens and markup, and corvane-epi-fetch from its command
// line to the import of the files a run downloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_write.hpp"
#include "core/dhis2/fetch.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/fetch/pages.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "sample/exports.hpp"
#include "support/support.hpp"

namespace corvane::embedded {
// Without extern, a const at namespace scope would be local to this file and would need its own
// initialiser. The tests compare this raw template with the tokens that get filled and with the
// finished script.
extern const std::string_view EPI_FETCH_JS;
}  // namespace corvane::embedded

namespace fs = std::filesystem;
namespace config = corvane::legacy::epi_report::epi_config;
namespace epi_fetch = corvane::legacy::epi_report::epi_fetch;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
namespace fetch = corvane::core::dhis2::fetch;
using corvane::testing::TempDir;
using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;
using epi_fetch::Only;

namespace {

// Names holds (id, name) pairs in fetch order. Only the names are kept, so a test can compare both
// spelling and order with a plain list.
Strings names_of(const epi_fetch::Names& names) {
    Strings out;
    for (const auto& [id, name] : names) out.push_back(name);
    return out;
}

// The configuration maps name to id, the reverse of Names, so the first half of each pair is taken
// here. The order is the one in which the configuration iterates.
Strings config_district_names() {
    Strings out;
    for (const auto& [name, id] : config::districts()) out.push_back(name);
    return out;
}

// Runs the call and returns the exception's text. A call that doesn't throw gives "(no error)",
// which matches none of the expected messages, so a missing refusal shows up as a failed
// comparison.
std::string message_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// Drops carriage returns so that searches containing "\n" work whether a file was saved with LF or
// CRLF line ends.
std::string lf(std::string text) {
    std::string out;
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

// The value of one token in a script's token list.
std::string token_value(const corvane::base::Tokens& tokens, const std::string& name) {
    // The first entry with the name wins. A missing token is recorded with ADD_FAILURE, which
    // doesn't end the test by itself, so the caller still gets a string back.
    for (const auto& [token, value] : tokens)
        if (token == name) return value;
    ADD_FAILURE() << "no token " << name;
    return {};
}

// Each test writes under a scratch EPI data root; the program folder's
// resources stay in force.
class EpiFetch : public ::testing::Test {
protected:
    void SetUp() override {
        // The folders are process-wide state, so they are saved before anything changes. The copy
        // f starts from the saved set and only its data paths are replaced; HERE and METADATA
        // still point at the program's own folder, which is where the districts come from.
        saved_ = config::folders();
        config::Folders f = saved_;
        const config::Folders scratch = config::folders_for(saved_.HERE, tmp_.path() / "epi");
        f.DATA_HOME = scratch.DATA_HOME;
        f.RAW = scratch.RAW;
        f.PARSED = scratch.PARSED;
        f.FETCH_SCRIPTS = scratch.FETCH_SCRIPTS;
        f.REPORTS = scratch.REPORTS;
        f.FIGURES = scratch.FIGURES;
        f.NON_VACCINATING_FILE = scratch.NON_VACCINATING_FILE;
        config::set_folders(f);
    }
    void TearDown() override {
        // Runs after derived fixtures' tests too, so it also clears the DHIS2 address override
        // that EpiFetchEscaping sets. Without both calls a later test in the same process would
        // see this test's folders or host.
        config::set_folders(saved_);
        fetch::detail::set_dhis_host(std::nullopt);
    }
    TempDir tmp_{"epi-fetch"};
    config::Folders saved_;
};

}  // namespace

// ------------------------------------------------------------ targets

TEST_F(EpiFetch, TargetsOfAScope) {
    const Strings all = config_district_names();
    // The counts further down rest on this number: 21 districts give the 43 requests and 6 files
    // of a one-month regional run.
    ASSERT_EQ(all.size(), 21u);
    struct Case {
        const char* scope;
        Only only;
        Strings ou;
    };
    for (const Case& c : std::vector<Case>{
             {"REGION", std::nullopt, all},
             {"region", std::nullopt, all},
             {"Region", std::nullopt, all},
             {"REGION", Strings{}, all},                                 // an empty list narrows nothing
             {"dunor", std::nullopt, {"Dunor"}},                         // the configuration's spelling
             {"DUNOR", Strings{"Hollin"}, {"Dunor"}},                    // a district ignores `only`
             {"REGION", Strings{"hollin", "Dunor", "DUNOR"}, {"Dunor", "Hollin"}},  // once, configuration order
             {"barrow-fen", std::nullopt, {"Barrow-Fen"}},
         }) {
        // A scope matches without regard to case and comes back in the configuration's spelling.
        // For the region, `only` works as a filter over the configured districts, so {"hollin",
        // "Dunor", "DUNOR"} gives Dunor and Hollin once each, whatever order was asked for.
        const auto t = epi_fetch::targets(c.scope, c.only);
        EXPECT_EQ(names_of(t.ou), c.ou) << c.scope;
        // areas runs parallel to ou: entry i of both belongs to the same district id. The sizes
        // are asserted first because the loop indexes both lists with one counter.
        ASSERT_EQ(t.areas.size(), t.ou.size()) << c.scope;
        for (std::size_t i = 0; i < t.ou.size(); ++i) EXPECT_EQ(t.areas[i].first, t.ou[i].first);
    }
}

TEST_F(EpiFetch, TheHealthAreasRunFromIdToName) {
    const auto t = epi_fetch::targets("Dunor");
    ASSERT_EQ(t.ou.size(), 1u);
    EXPECT_EQ(t.ou[0].first, config::districts().at("Dunor"));
    epi_fetch::Names expected;
    // The configuration gives health areas as name to id, while targets gives id to name. The
    // expected list is flipped here in iteration order, so the comparison covers order as well as
    // content.
    for (const auto& [name, id] : config::health_areas_of(t.ou[0].first)) expected.emplace_back(id, name);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(t.areas[0].second, expected);
}

TEST_F(EpiFetch, RefusedScopesAndDistricts) {
    struct Case {
        const char* scope;
        Only only;
        const char* message;
    };
    // The scope isn't trimmed, so " REGION" is refused and its message shows two spaces. Names in
    // `only` are reported together, lower-cased and sorted, without the valid ones: Dunor,
    // Nowhere, Atlantis gives ['atlantis', 'nowhere']. REGION is a scope and not a district, so
    // `only` refuses it, and a name holding an apostrophe is shown in double quotes.
    for (const Case& c : std::vector<Case>{
             {" REGION", std::nullopt, "Unknown district:  REGION"},
             {"Nowhere", Strings{"Dunor"}, "Unknown district: Nowhere"},
             {"REGION", Strings{"Dunor", "Nowhere", "Atlantis"}, "unknown district(s): ['atlantis', 'nowhere']"},
             {"REGION", Strings{"REGION"}, "unknown district(s): ['region']"},
             {"REGION", Strings{"O'Hara"}, "unknown district(s): [\"o'hara\"]"},
         }) {
        // The call is made twice because EXPECT_THROW checks the exception's type but not its
        // text; the second call checks the message.
        EXPECT_THROW(epi_fetch::targets(c.scope, c.only), corvane::base::ValueError) << c.scope;
        EXPECT_EQ(message_of([&] { epi_fetch::targets(c.scope, c.only); }), c.message);
    }
}

// ------------------------------------------------------------ counts

TEST_F(EpiFetch, RequestsAndFiles) {
    const Strings five{"Ash Vale", "Barrow-Fen", "Brindle", "Calder Moss", "Cresswold"};
    Strings six = five;
    six.push_back("Dunor");
    struct Case {
        const char* scope;
        const char* period;
        bool population;
        Only only;
        int requests;
        int files;
    };
    // Requests are districts x months x 2, plus 1 for the rates, plus one per district with
    // population: 21 x 1 x 2 + 1 = 43, and 43 + 21 = 64. Files are one per started batch of five
    // districts, plus one for rates and one for population: 21 districts make 5 batches, so 6 or 7
    // files. Five districts fill one batch (2 files) and a sixth starts another (3 files). Months
    // raise the requests but not the files.
    for (const Case& c : std::vector<Case>{
             {"REGION", "202601", false, std::nullopt, 43, 6},
             {"REGION", "202601", true, std::nullopt, 64, 7},
             {"Dunor", "2026Q1", false, std::nullopt, 7, 2},
             {"Dunor", "2026Q1", true, std::nullopt, 8, 3},
             {"REGION", "2026", false, std::nullopt, 505, 6},
             {"REGION", "2026", true, std::nullopt, 526, 7},
             {"REGION", "202601", false, five, 11, 2},
             {"REGION", "202601", false, six, 13, 3},
             {"REGION", "202511-202602", false, Strings{"Dunor"}, 9, 2},
         }) {
        EXPECT_EQ(epi_fetch::request_count(c.scope, c.period, c.population, c.only), c.requests)
            << c.scope << " " << c.period << " " << c.population;
        EXPECT_EQ(epi_fetch::download_count(c.scope, c.period, c.population, c.only), c.files)
            << c.scope << " " << c.period << " " << c.population;
    }
}

TEST_F(EpiFetch, TheFileCountNeverReadsThePeriodAndTheScopeIsCheckedFirst) {
    // A period that can't be read still gives a file count, while request_count needs the months
    // and throws. With both arguments wrong, the scope is the one reported.
    EXPECT_EQ(epi_fetch::download_count("REGION", "nonsense"), 6);
    EXPECT_THROW(epi_fetch::request_count("REGION", "nonsense"), corvane::base::ValueError);
    EXPECT_EQ(message_of([] { epi_fetch::request_count("Nowhere", "nonsense"); }), "Unknown district: Nowhere");
}

// ------------------------------------------------------------ the script

TEST_F(EpiFetch, TheTemplateHoldsExactlyTheTokensFilled) {
    std::set<std::string> in_template;
    const std::string text(corvane::embedded::EPI_FETCH_JS);
    // A token: "__", capitals and underscores, ending in "__".
    for (std::size_t i = text.find("__"); i != std::string::npos; i = text.find("__", i)) {
        // The scan takes the longest run of capitals and underscores after "__", so "__OU__" is
        // read whole. The size check below rejects a bare "____", and a lower-case word such as
        // "__proto__" stops at its first two characters. Because end is at least i + 2, the search
        // moves forward each time round.
        std::size_t end = i + 2;
        while (end < text.size() && ((text[end] >= 'A' && text[end] <= 'Z') || text[end] == '_')) ++end;
        const std::string word = text.substr(i, end - i);
        if (word.size() > 4 && word.ends_with("__")) in_template.insert(word);
        i = end;
    }
    std::set<std::string> filled;
    for (const auto& [name, value] : epi_fetch::script_tokens(epi_fetch::script_run("Dunor", "202601")))
        filled.insert(name);
    // Equality checks both directions: a token in the template that nobody fills would be left in
    // the script as text, and a filled token that the template lacks would have no effect.
    EXPECT_EQ(in_template, filled);
    // The batch loop gathers as many districts as the file count assumes.
    EXPECT_NE(text.find("const BATCH_DISTRICTS = " + std::to_string(epi_fetch::BATCH_DISTRICTS) + ";"),
              std::string::npos);
    // The universal script is written untrimmed and begins with a line break.
    EXPECT_EQ(text.substr(0, 1), "\n");
}

TEST_F(EpiFetch, TheReplacementsOfARegionalQuarter) {
    const auto tokens = epi_fetch::script_tokens(epi_fetch::script_run("REGION", "2026Q1"));
    Strings order;
    for (const auto& [name, value] : tokens) order.push_back(name);
    // A vector comparison fixes the order as well as the names. The order matters to the escaping
    // test below, where a value holds the name of a token that comes later in this list.
    EXPECT_EQ(order, (Strings{"__CHOOSE__", "__KEEP__", "__SCOPE__", "__PERIOD__", "__MONTHS__", "__POP_YEAR__",
                              "__OU__", "__AREAS__", "__RMA_Q__", "__GAS_Q__", "__POP_Q__", "__RATE_DX__",
                              "__RATE_OU__", "__WANT_POPULATION__", "__HOST__", "__CSV_RECORDS__"}));
    const std::string rma = "dataSet=" + std::string(config::RMA_DATASETS[0]) + "&dataSet=" +
                            std::string(config::RMA_DATASETS[1]) + "&dataSet=" + std::string(config::RMA_DATASETS[2]);
    struct Case {
        const char* token;
        std::string value;
    };
    // String values carry their own JSON quotes, so the template can take each one as a complete
    // literal. The population year and query are filled even though this run doesn't want
    // population; __WANT_POPULATION__ alone records that choice.
    for (const Case& c : std::vector<Case>{
             {"__CHOOSE__", ""},
             {"__SCOPE__", "\"REGION\""},
             {"__PERIOD__", "\"2026Q1\""},
             {"__MONTHS__", "[\"202601\", \"202602\", \"202603\"]"},
             {"__POP_YEAR__", "\"2026\""},
             {"__RMA_Q__", "\"" + rma + "\""},
             {"__GAS_Q__", "\"dataSet=" + std::string(config::GAS_DATASETS[0]) + "\""},
             {"__POP_Q__", "\"dataSet=" + std::string(config::dataset_uid("population")) + "\""},
             {"__RATE_OU__", "null"},
             {"__WANT_POPULATION__", "false"},
             {"__HOST__", corvane::base::json_line(fetch::dhis_host_name())},
         })
        EXPECT_EQ(token_value(tokens, c.token), c.value) << c.token;

    const Json ou = Json::parse(token_value(tokens, "__OU__"));
    ASSERT_EQ(ou.size(), 21u);
    // Json is ordered_json, which keeps keys in the order they were written, so begin() is the
    // first district of the run and not the one with the smallest id.
    EXPECT_EQ(ou.begin().value(), "Ash Vale");
    EXPECT_EQ(Json::parse(token_value(tokens, "__AREAS__")).size(), 21u);

    // Twenty rate items, the five metrics of the first dataset first.
    const std::string dx = Json::parse(token_value(tokens, "__RATE_DX__")).get<std::string>();
    // Four datasets with five metrics each make 20 items and so 19 separators. An item's index is
    // dataset x 5 + metric: item 5 opens the second dataset, and item 19 = 3 x 5 + 4 closes the
    // fourth, the GAS one.
    EXPECT_EQ(std::count(dx.begin(), dx.end(), ';'), 19);
    Strings items;
    std::stringstream split(dx);
    for (std::string item; std::getline(split, item, ';');) items.push_back(item);
    ASSERT_EQ(items.size(), 20u);
    const std::string first(config::RMA_DATASETS[0]), second(config::RMA_DATASETS[1]), gas(config::GAS_DATASETS[0]);
    EXPECT_EQ(items[0], first + ".REPORTING_RATE");
    EXPECT_EQ(items[1], first + ".REPORTING_RATE_ON_TIME");
    EXPECT_EQ(items[4], first + ".EXPECTED_REPORTS");
    EXPECT_EQ(items[5], second + ".REPORTING_RATE");
    EXPECT_EQ(items[19], gas + ".EXPECTED_REPORTS");

    // The keep list: sorted ids of elements the report reads, ASCII JSON.
    const auto keep = Json::parse(token_value(tokens, "__KEEP__")).get<Strings>();
    ASSERT_FALSE(keep.empty());
    EXPECT_TRUE(std::is_sorted(keep.begin(), keep.end()));
    EXPECT_EQ(keep, epi_fetch::keep_list());
    // at() throws for an id the metadata doesn't know, so this loop also checks that each kept id
    // exists there, not only that it is readable.
    for (const auto& id : keep) EXPECT_TRUE(ingest::is_readable(ingest::metadata().elements.at(id))) << id;
}

// The rates request of a run: the run's own units, but every district of
// the region on a resume, whose first run lost the rates of all of them.
TEST_F(EpiFetch, TheRateUnitsOfEachRun) {
    struct Case {
        const char* scope;
        Only only;
        std::size_t rate_units;  // 0: the run's own (null)
    };
    for (const Case& c : std::vector<Case>{
             {"REGION", std::nullopt, 0},
             {"REGION", Strings{}, 0},
             {"REGION", Strings{"Dunor", "Ash Vale"}, 21},
             {"Dunor", std::nullopt, 0},
             {"Dunor", Strings{"Hollin"}, 0},
         }) {
        const auto tokens = epi_fetch::script_tokens(epi_fetch::script_run(c.scope, "202601", false, c.only));
        const Json units = Json::parse(token_value(tokens, "__RATE_OU__"));
        // A null __RATE_OU__ stands for the run's own units. Only a regional run with a non-empty
        // `only` lists units of its own; a district scope ignores `only`, so Dunor with Hollin
        // stays null.
        if (!c.rate_units) {
            EXPECT_TRUE(units.is_null()) << c.scope;
            continue;
        }
        ASSERT_EQ(units.size(), c.rate_units) << c.scope;
        // The expected object is built in the order of targets("REGION"), because ordered_json
        // compares members in sequence and the same pairs in another order would be unequal.
        Json region = Json::object();
        for (const auto& [id, name] : epi_fetch::targets("REGION").ou) region[id] = name;
        EXPECT_EQ(units, region);
        // The wider list applies to the rates alone. The data requests of the resumed run stay
        // with the two districts asked for.
        EXPECT_EQ(Json::parse(token_value(tokens, "__OU__")).size(), 2u);
    }
}

TEST_F(EpiFetch, RunLabelsAndFileNames) {
    struct Case {
        const char* scope;
        const char* period;
        Only only;
        const char* label;
        const char* file;
    };
    // The label keeps the scope as typed and turns spaces and hyphens into "_", while the period
    // keeps its hyphen. Only a region narrowed by a non-empty list gets "_resume", and the file
    // name leaves that out, so a resume's script replaces the full run's script for the same scope
    // spelling and period.
    for (const Case& c : std::vector<Case>{
             {"REGION", "2026Q1", std::nullopt, "REGION", "fetch_EPI_REGION_2026Q1.js"},
             {"REGION", "2026Q1", Strings{"Dunor"}, "REGION_resume", "fetch_EPI_REGION_2026Q1.js"},
             {"region", "2026Q1", Strings{"Dunor"}, "region_resume", "fetch_EPI_region_2026Q1.js"},
             {"REGION", "2026Q1", Strings{}, "REGION", "fetch_EPI_REGION_2026Q1.js"},
             {"Dunor", "202601", Strings{"Hollin"}, "Dunor", "fetch_EPI_Dunor_202601.js"},
             {"barrow-fen", "202511-202602", std::nullopt, "barrow_fen", "fetch_EPI_barrow_fen_202511-202602.js"},
             {"Upper Wendle", "2026S1", std::nullopt, "Upper_Wendle", "fetch_EPI_Upper_Wendle_2026S1.js"},
         }) {
        EXPECT_EQ(epi_fetch::run_label(c.scope, c.only), c.label) << c.scope;
        const fs::path script = epi_fetch::build_script(c.scope, c.period, false, c.only);
        EXPECT_EQ(script, config::folders().FETCH_SCRIPTS / c.file);
        const std::string text = lf(corvane::base::read_file(script));
        EXPECT_NE(text.find("var SCOPE = \"" + std::string(c.label) + "\";"), std::string::npos) << c.scope;
    }
}

TEST_F(EpiFetch, TheScriptAsWritten) {
    // The range crosses a new year on purpose: November 2025 to February 2026 must expand to four
    // months, and the population year must be 2026, the year the range ends in.
    const fs::path script = epi_fetch::build_script("REGION", "202511-202602", true, Strings{"Dunor"});
    const std::string text = lf(corvane::base::read_file(script));
    // Trimmed, with one line end; pure ASCII.
    EXPECT_EQ(text.substr(0, 2), "//");
    // The ending "})();" plus one line break is 6 characters. A second line break at the end would
    // shift the text and fail this comparison.
    EXPECT_EQ(text.substr(text.size() - 6), "})();\n");
    // The loop variable is unsigned on purpose. Where plain char is signed, a byte of 0x80 or more
    // would be negative and pass the check.
    for (unsigned char c : text) ASSERT_LT(c, 0x80);
    for (const char* line : {"var MONTHS = [\"202511\", \"202512\", \"202601\", \"202602\"];",
                             "var POP_YEAR = \"2026\";", "var WANT_POPULATION = true;", "var SCOPE = \"REGION_resume\";",
                             "var PERIOD = \"202511-202602\";"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    const std::size_t ou = text.find("var OU = ");
    ASSERT_NE(ou, std::string::npos);
    // "var OU = " is 9 characters long, so from is where the JSON literal begins and to is the
    // semicolon that closes the line. Parsing the slice shows that it is valid JSON holding Dunor
    // alone.
    const std::size_t from = ou + 9, to = text.find(";\n", ou);
    // The double braces make nlohmann build an object with one member: a list whose entries are
    // all pairs starting with a string becomes an object, not an array.
    EXPECT_EQ(Json::parse(text.substr(from, to - from)), (Json{{config::districts().at("Dunor"), "Dunor"}}));
}

TEST_F(EpiFetch, RefusalsWriteNoScript) {
    for (const auto& [scope, period] : std::vector<std::pair<const char*, const char*>>{
             {"REGION", "2026Q5"}, {"Nowhere", "202601"}, {"REGION", "202612-202601"}}) {
        EXPECT_THROW(epi_fetch::build_script(scope, period), corvane::base::ValueError) << scope << " " << period;
        // The cases share one folder, so a script left behind by a refused run would fail here.
        // is_empty throws when the path doesn't exist, so the folder itself has to be there even
        // though nothing was written.
        EXPECT_TRUE(fs::is_empty(config::folders().FETCH_SCRIPTS)) << scope << " " << period;
    }
}

// ------------------------------------------------------------ the page

TEST_F(EpiFetch, PageTexts) {
    struct Case {
        const char* scope;
        const char* period;
        bool population;
        Only only;
        const char* file;
        Strings lines;
    };
    // The scope line says "the whole region" for a resume too, and only the unit count tells them
    // apart. For Dunor and Hollin with population, the requests are 2 x 1 x 2 + 1 + 2 = 7 and the
    // files are one batch, the rates and the population.
    for (const Case& c : std::vector<Case>{
             {"region", "202601", false, std::nullopt, "fetch_EPI_region_202601.html",
              {"<b>Scope:</b> the whole region (21 org unit(s))", "<b>Period:</b> 202601", "<b>Requests:</b> 43",
               "<b>Files you should end up with:</b> 6"}},
             {"Region", "202601", true, Strings{"Dunor", "Hollin"}, "fetch_EPI_Region_202601.html",
              {"<b>Scope:</b> the whole region (2 org unit(s))", "<b>Requests:</b> 7",
               "<b>Files you should end up with:</b> 3"}},
             {"dunor", "2026Q1", true, std::nullopt, "fetch_EPI_dunor_2026Q1.html",
              {"<b>Scope:</b> dunor (1 org unit(s))", "<b>Period:</b> 2026Q1", "<b>Requests:</b> 8",
               "<b>Files you should end up with:</b> 3"}},
         }) {
        const fs::path page = epi_fetch::build_page(c.scope, c.period, c.population, c.only);
        EXPECT_EQ(page, config::folders().FETCH_SCRIPTS / c.file);
        // build_page also writes the script, under the same stem in the same folder, so its path
        // follows from the page's by changing the extension.
        fs::path script = page;
        script.replace_extension(".js");
        ASSERT_TRUE(fs::is_regular_file(script));
        const std::string html = lf(corvane::base::read_file(page));
        for (const auto& line : c.lines) EXPECT_NE(html.find(line), std::string::npos) << c.scope << ": " << line;
        EXPECT_NE(html.find("<title>LM EPI DHIS2 fetch</title>"), std::string::npos);
        EXPECT_NE(html.find("Open <b>" + fetch::html_escape(fetch::detail::dhis_host()) + "</b> in another tab"),
                  std::string::npos);
        // The page's fixed wording, whatever the run's counts.
        EXPECT_NE(html.find("<b>A file is downloaded after every five districts.</b>"), std::string::npos);
        EXPECT_NE(html.find("A regional run asks for six downloads, not twenty-one"), std::string::npos);
        // The link must be the one made from the saved script, so the file is read without lf
        // here; dropping carriage returns could change the text the link is built from.
        EXPECT_NE(html.find("href=\"" + fetch::bookmarklet_href(corvane::base::read_file(script)) + "\""),
                  std::string::npos);
    }
}

TEST_F(EpiFetch, BuildingAgainReplacesBothFiles) {
    epi_fetch::build_page("Dunor", "202601");
    const fs::path page = epi_fetch::build_page("Dunor", "202601", true);
    EXPECT_EQ(page.filename(), "fetch_EPI_Dunor_202601.html");
    EXPECT_NE(lf(corvane::base::read_file(page)).find("<b>Files you should end up with:</b> 3"), std::string::npos);
    const std::string script = lf(corvane::base::read_file(config::folders().FETCH_SCRIPTS / "fetch_EPI_Dunor_202601.js"));
    EXPECT_NE(script.find("var WANT_POPULATION = true;"), std::string::npos);
    // The population choice isn't part of the file name, so the second build overwrites the first
    // pair. A count of 2 shows that no stale or temporary file stays in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(config::folders().FETCH_SCRIPTS), fs::directory_iterator()), 2);
}

// ------------------------------------------------------------ names that read like tokens and markup

namespace {

Json tree_unit(const char* id, const std::string& name, int level, const char* parent) {
    Json u = {{"id", id}, {"name", name}, {"level", level}};
    // A null parent leaves the key out altogether, which marks the root of the tree.
    if (parent) u["parent"] = {{"id", parent}};
    return u;
}

// A configuration of its own: the tree below and the shipped catalogues, a
// DHIS2 address holding a quote, a "<" and an "&".
class EpiFetchEscaping : public EpiFetch {
protected:
    void SetUp() override {
        // The base SetUp must run first: it fills saved_ with the shipped folders, which the copy
        // loop below reads from and TearDown restores.
        EpiFetch::SetUp();
        config::Folders f = config::folders_for(tmp_.path() / "program", tmp_.path() / "epi");
        fs::create_directories(f.METADATA);
        for (const char* file : {"all_dataelements.json", "meta_bundle.json"})
            fs::copy_file(saved_.METADATA / file, f.METADATA / file);
        Json tree = Json::array();
        tree.push_back(tree_unit("R0", "Lowmarch", 2, nullptr));
        // The expected scripts hold "Dunor" and "__AREAS__", not "District Dunor" or "District
        // __AREAS__": the configuration strips the "District " and "AS " prefixes. Level 3 units
        // become the districts and level 4 units their health areas, tied together by parent id.
        tree.push_back(tree_unit("D1", "District Dunor", 3, "R0"));
        tree.push_back(tree_unit("D2", "District Fen & <Marsh>", 3, "R0"));
        tree.push_back(tree_unit("D3", "District __AREAS__", 3, "R0"));
        tree.push_back(tree_unit("A1", "AS __RMA_Q__", 4, "D1"));
        tree.push_back(tree_unit("A2", "AS __OU__", 4, "D1"));
        tree.push_back(tree_unit("A3", "AS <img src=x onerror=alert(1)>", 4, "D1"));
        // The two hex escapes are the UTF-8 bytes of a capital E with an acute accent. The letter
        // l after them isn't a hex digit, so the second escape ends where it should.
        tree.push_back(tree_unit("A4", "AS \xc3\x89lan \"Nord\"", 4, "D2"));
        corvane::base::write_file_atomic(f.METADATA / "orgunit_tree_LM.json", tree.dump());
        // The metadata folder is complete before the configuration is pointed at it, so whatever
        // reads the districts afterwards finds the whole tree.
        config::set_folders(f);
        fetch::detail::set_dhis_host(HOST);
    }
    static constexpr const char* HOST = "https://dhis\"<&.example/dhis";
};

}  // namespace

TEST_F(EpiFetchEscaping, NamesStayWhatTheyAre) {
    const fs::path page = epi_fetch::build_page("REGION", "202601");
    fs::path script_file = page;
    script_file.replace_extension(".js");
    const std::string script = lf(corvane::base::read_file(script_file));
    const std::string html = lf(corvane::base::read_file(page));

    // Every value sits in its own JSON literal: the template's lines and the
    // shared record reader's, no more.
    const std::string filled = corvane::legacy::epi_report::epi_fetch::fill_script(
        epi_fetch::script_run("REGION", "202601"));
    // The token's second half is the reader's source text, which takes several lines. It is the
    // one value allowed to add line breaks, hence its count is added to the template's.
    const std::string reader = fetch::csv_records_token().second;
    EXPECT_EQ(std::count(filled.begin(), filled.end(), '\n'),
              std::count(corvane::embedded::EPI_FETCH_JS.begin(), corvane::embedded::EPI_FETCH_JS.end(), '\n') +
                  std::count(reader.begin(), reader.end(), '\n'));
    // District D3 is named like a token that is filled after __OU__. If tokens were replaced one
    // by one over the whole text, the name inside OU would be overwritten with the areas JSON.
    // Health area A1, named __RMA_Q__, sets the same trap for AREAS.
    EXPECT_NE(script.find("var OU = {\"D1\": \"Dunor\", \"D2\": \"Fen & <Marsh>\", \"D3\": \"__AREAS__\"};"),
              std::string::npos);
    EXPECT_NE(script.find("var AREAS = {\"D1\": {\"A1\": \"__RMA_Q__\", \"A2\": \"__OU__\", "
                          "\"A3\": \"<img src=x onerror=alert(1)>\"}, \"D2\": {\"A4\": \"\\u00c9lan \\\"Nord\\\"\"}, "
                          "\"D3\": {}};"),
              std::string::npos);
    // The template's own __RMA_Q__ is still filled, although a health area of that name was left
    // alone above.
    EXPECT_NE(script.find("const RMA_Q = \"dataSet=" + std::string(config::RMA_DATASETS[0])), std::string::npos);
    // HOST is the host name alone, without scheme or path. In a JavaScript string only the quote
    // needs escaping, so "<" and "&" stay as they are.
    EXPECT_NE(script.find("const HOST = \"dhis\\\"<&.example\";"), std::string::npos);

    // The page: the address escaped, the link the script's own.
    EXPECT_NE(html.find("Open <b>https://dhis&quot;&lt;&amp;.example/dhis</b> in another tab"), std::string::npos);
    // Searches the whole page, so it also covers the link, where a raw quote would end the href
    // attribute early. The "<img" check below does the same for the health area name carried
    // inside the script.
    EXPECT_EQ(html.find("dhis\"<&"), std::string::npos);
    EXPECT_NE(html.find("href=\"" + fetch::bookmarklet_href(corvane::base::read_file(script_file)) + "\""),
              std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
}

TEST_F(EpiFetchEscaping, ADistrictScopeIsShownEscaped) {
    // The typed lower-case scope is used for the label, the file name and the page text, while OU
    // takes the configuration's spelling "Fen & <Marsh>".
    const fs::path page = epi_fetch::build_page("fen & <marsh>", "202601");
    EXPECT_EQ(page.filename(), "fetch_EPI_fen_&__marsh__202601.html");  // the sanitiser's "_" for < and >
    const std::string html = lf(corvane::base::read_file(page));
    EXPECT_NE(html.find("<b>Scope:</b> fen &amp; &lt;marsh&gt; (1 org unit(s))"), std::string::npos);
    fs::path script_file = page;
    script_file.replace_extension(".js");
    const std::string script = lf(corvane::base::read_file(script_file));
    // The label only replaces the spaces; "<" and ">" are changed for the file name alone. SCOPE
    // therefore holds fen_&_<marsh> while the file is called fen_&__marsh_.
    EXPECT_NE(script.find("var SCOPE = \"fen_&_<marsh>\";"), std::string::npos);
    EXPECT_NE(script.find("var OU = {\"D2\": \"Fen & <Marsh>\"};"), std::string::npos);

    // A district whose name reads like a token is a district like another.
    EXPECT_NE(lf(corvane::base::read_file(epi_fetch::build_script("__areas__", "202601"))).find(
                  "var OU = {\"D3\": \"__AREAS__\"};"),
              std::string::npos);
}

// ------------------------------------------------------------ the program

namespace {

class EpiFetchProgram : public ::testing::Test {
protected:
    corvane::testing::CommandResult run(const Strings& args) {
        // The program runs as a child process, so it is steered by environment variables and not
        // by config::set_folders. HOME serves Unix and USERPROFILE Windows. Pages end up under the
        // home folder and imports under CORVANE_EPI_HOME, so both must point into the scratch
        // folder.
        return corvane::testing::run_program(corvane::testing::program_path("corvane-epi-fetch"), args,
                                             {{"HOME", corvane::base::path_text(tmp_.path() / "home")},
                                              {"USERPROFILE", corvane::base::path_text(tmp_.path() / "home")},
                                              {"CORVANE_EPI_HOME", corvane::base::path_text(tmp_.path() / "epi-home")}});
    }
    void SetUp() override { fs::create_directories(tmp_.path() / "home"); }
    TempDir tmp_{"epi-fetch-program"};
};

// A DHIS2 dataValueSets answer as the script keeps it: the header, then the
// rows of elements on the keep list.
std::string kept(const std::string& answer, const std::set<std::string>& keep) {
    std::istringstream in(answer);
    std::string line, out;
    bool header = true;
    int rows = 0;
    while (std::getline(in, line)) {
        // The element id is the first cell, so the text before the first comma decides whether a
        // row is kept. Lines without a comma, or with nothing before it, are dropped.
        const auto comma = line.find(',');
        if (header) {
            out = line;
            header = false;
        } else if (comma != std::string::npos && comma > 0 && keep.count(line.substr(0, comma))) {
            out += "\n" + line;
            ++rows;
        }
    }
    // A header without any kept row isn't returned, so merged can pass over an answer that
    // contributed nothing.
    return rows ? out : "";
}

// Answers merged under the first one's header.
std::string merged(const Strings& parts) {
    std::string out;
    for (const auto& part : parts) {
        // The first part with content is taken whole, header included; from later ones the text up
        // to the first line break is cut. "h\na" and "h\nb" become "h\na\nb", and a later part
        // without a line break adds nothing.
        if (part.empty()) continue;
        if (out.empty()) {
            out = part;
        } else if (auto nl = part.find('\n'); nl != std::string::npos) {
            out += "\n" + part.substr(nl + 1);
        }
    }
    return out;
}

}  // namespace

TEST_F(EpiFetchProgram, CommandLines) {
    struct Case {
        const char* args;
        int status;
        const char* output;
    };
    // Status 2 is for a command line that can't be understood, 1 for a well-formed one whose
    // values are refused, and 0 for success. "/population" isn't taken as a spelling of the
    // option, so it counts as a usage error.
    for (const Case& c : std::vector<Case>{
             {"page Dunor 202601 --population", 0, "fetch_EPI_Dunor_202601.html\n"},
             {"page REGION 2026Q1 --only Dunor Hollin", 0, "fetch_EPI_REGION_2026Q1.html\n"},
             {"", 2, ""},
             {"page", 2, ""},
             {"page REGION", 2, ""},
             {"page REGION 202601 /population", 2, ""},
             {"frobnicate", 2, ""},
             {"import", 2, ""},
             {"page Nowhere 202601", 1, "corvane-epi-fetch: error: Unknown district: Nowhere\n"},
             {"page REGION 202601 --only Nowhere", 1, "corvane-epi-fetch: error: unknown district(s): ['nowhere']\n"},
             {"page REGION 2026Q9", 1, "corvane-epi-fetch: error: Unrecognised period '2026Q9'"},
             {"import no-such-file.csv", 1, "corvane-epi-fetch: error: "},
             {"--help", 0, "page"},
         }) {
        const auto r = run(corvane::testing::words(c.args));
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
        // The expected text may stand anywhere in the output, so a printed path can start with the
        // scratch folder, which differs from run to run.
        EXPECT_NE(r.output.find(c.output), std::string::npos) << c.args << "\n" << r.output;
    }
    EXPECT_TRUE(fs::is_regular_file(tmp_.path() / "home" / "LM-EPI-Reports" / "data" / "fetch_scripts" /
                                    "fetch_EPI_Dunor_202601.js"));
}

// Dunor's January 2026 as a run saves it (the DHIS2 fake's answers through
// the keep list, under the names Chrome gives the downloads), imported into
// the EPI tool home, where the report reads it.
TEST_F(EpiFetchProgram, ImportedDownloadsGiveTheKnownFigure) {
    const std::string dunor = config::districts().at("Dunor");
    const auto list = epi_fetch::keep_list();
    const std::set<std::string> keep(list.begin(), list.end());
    auto datasets = [](const auto& uids) { return Strings(uids.begin(), uids.end()); };
    // The two answers are filtered separately and then joined under one header, the form in which
    // a batch file reaches the import.
    const std::string part1 = merged(
        {kept(corvane::sample::values_answer(datasets(config::RMA_DATASETS), "202601", dunor), keep),
         kept(corvane::sample::values_answer(datasets(config::GAS_DATASETS), "202601", dunor), keep)});
    ASSERT_FALSE(part1.empty());
    Strings items;
    // Dataset first, then metric, the same order as the script's rate items: the five metrics of
    // one dataset stand together.
    for (auto uid : config::RATE_DATASETS)
        for (auto metric : config::RATE_METRICS) items.push_back(std::string(uid) + "." + std::string(metric));
    std::istringstream answer(corvane::sample::rates_answer(items, {"202601"}, {dunor, "LEVEL-5"}));
    // The saved file has five columns where the answer has four. The district name is inserted
    // before the value, so the answer's own header can't be reused.
    std::string line, rates = "dx,period,orgunit,district,value";
    std::getline(answer, line);  // the analytics header
    int rate_lines = 0;
    while (std::getline(answer, line)) {
        line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
        if (line.empty()) continue;
        std::vector<std::string> f;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
        // getline gives no cell for an empty value at the end of a line: "a,b,c," splits into
        // three. Resizing to 4 makes f[3] exist, as an empty value, before it is read below.
        f.resize(4);
        // Only Dunor's own row gets a name in the district column; a row for another unit repeats
        // its id there.
        rates += "\n" + f[0] + "," + f[1] + "," + f[2] + "," + (f[2] == dunor ? "Dunor" : f[2]) + "," + f[3];
        ++rate_lines;
    }
    ASSERT_GT(rate_lines, 0);
    // The population answer is saved whole (the report reads none of its
    // elements by name).
    const std::string population =
        merged({corvane::sample::values_answer({std::string(config::dataset_uid("population"))}, "2026", dunor)});
    ASSERT_NE(population.find('\n'), std::string::npos);

    // The downloads lie outside the tool's home, so the raw copy checked after the run can only
    // have been put there by the import.
    const fs::path downloads = tmp_.path() / "Downloads";
    fs::create_directories(downloads);
    Strings args{"import"};
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"EPI_202601_Dunor_part1.csv", part1},
             {"rates_202601_Dunor.csv", rates},
             {"POPULATION_2026_Dunor.csv", population}}) {
        corvane::base::write_file_atomic(downloads / name, text);
        args.push_back(corvane::base::path_text(downloads / name));
    }
    const auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("months: 202601"), std::string::npos) << r.output;

    const fs::path epi_home = tmp_.path() / "epi-home";
    EXPECT_TRUE(fs::is_regular_file(epi_home / "data" / "raw" / "EPI_202601_Dunor_part1.csv"));
    const config::Folders saved = config::folders();
    // The redirect changes the folders of the test process, and this fixture has no TearDown to
    // undo it. They are put back as soon as the cache is loaded; the model is then built from the
    // cache, not from the redirected folder.
    config::redirect_parsed(epi_home / "data" / "parsed");
    const auto cache = std::make_shared<ingest::Cache>(ingest::load_parsed());
    config::set_folders(saved);
    const auto model = corvane::legacy::epi_report::epi_data::build(cache, "Dunor", "202601");
    // total is compared as an optional, so a figure that is missing altogether fails like a wrong
    // one.
    EXPECT_EQ(model.total("Penta1"), std::optional<double>(corvane::sample::KNOWN_PENTA1));
}
