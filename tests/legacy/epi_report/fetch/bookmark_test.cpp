// The universal EPI fetch bookmark: its two files, the chooser's districts
// and health areas, the placeholders the chooser overwrites, the page's
// texts, and names and a host that read like tokens or markup.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/files.hpp"
#include "core/dhis2/fetch.hpp"
#include "legacy/epi_report/fetch/bookmark.hpp"
#include "legacy/epi_report/import/ingest_support.hpp"

namespace fs = std::filesystem;
namespace bookmark = corvane::legacy::epi_report::epi_bookmark;
namespace fetch = corvane::core::dhis2::fetch;
namespace base = corvane::base;
using corvane::testing::epi::put;

namespace {

// Builds the universal fetch page from a small org unit tree and compares the script, the page and
// the chooser text with fixed strings. The fixture writes tree() into the metadata, so the names
// expected in the script come from there, and the derived fixture overrides tree() to send names
// full of tokens and markup down the same path. The script is read back from disk and its text
// gives the link the page must carry, which ties the two files together. The host override is held
// outside the fixture, so teardown clears it.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Two districts, Dunor with two health areas, Ash Vale with none.
class EpiBookmark : public corvane::testing::epi::IngestDeployment {
protected:
    // Runs for tests that set no host too; without it, a host set in one test would still be in
    // force for the next test of the same process.
    void TearDown() override {
        fetch::detail::set_dhis_host(std::nullopt);
        IngestDeployment::TearDown();
    }
    // The base metadata goes first, so that this tree is the one that stands if both write the
    // same file.
    void write_metadata() override {
        IngestDeployment::write_metadata();
        put(res() / "metadata" / "orgunit_tree_LM.json", tree());
    }
    virtual std::string tree() const {
        return R"J([
 {"id": "BxcwVS7acCS", "name": "Lowmarch", "level": 2},
 {"id": "dDunor00001", "name": "District Dunor", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "dAsh0000001", "name": "District Ash Vale", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "aAlpha00001", "name": "AS Alpha", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "aBeta000001", "name": "AS B\u00eata", "level": 4, "parent": {"id": "dDunor00001"}}
])J";
    }
    fs::path scripts() const { return corvane::testing::epi::config::folders().FETCH_SCRIPTS; }
};

TEST_F(EpiBookmark, WritesTheScriptAndItsPage) {
    const fs::path page = bookmark::build_universal_page();
    EXPECT_EQ(page, scripts() / "fetch_EPI_any.html");
    const std::string script = base::read_file(scripts() / "fetch_EPI_any.js");
    // Written as filled, not trimmed, in the platform's text mode.
    EXPECT_EQ(script, base::text_file_line_ends(bookmark::universal_script()));
    EXPECT_TRUE(script.starts_with(base::TEXT_LINE_END));
    // No name in this tree reads like a token, so a token found here is a template slot left
    // unfilled.
    for (const char* token : {"__CHOOSE__", "__KEEP__", "__SCOPE__", "__PERIOD__", "__MONTHS__", "__POP_YEAR__",
                              "__OU__", "__AREAS__", "__RMA_Q__", "__GAS_Q__", "__POP_Q__", "__RATE_DX__",
                              "__WANT_POPULATION__", "__HOST__", "__ALL_OU__", "__ALL_AREAS__"})
        EXPECT_FALSE(has(script, token)) << token;
    // The chooser's districts in configuration order, their areas id -> name.
    EXPECT_TRUE(has(script, R"(const ALL_OU = {"Dunor": "dDunor00001", "Ash Vale": "dAsh0000001"};)"));
    EXPECT_TRUE(has(script, R"(const ALL_AREAS = {"dDunor00001": {"aAlpha00001": "Alpha", "aBeta000001": "B\u00eata"}, )"
                            R"("dAsh0000001": {}};)"));
    // The placeholders the chooser overwrites.
    for (const char* line : {"var SCOPE = \"REGION\";", "var PERIOD = \"\";", "var MONTHS = [];",
                             "var POP_YEAR = \"\";", "var OU = {};", "var AREAS = {};", "var WANT_POPULATION = false;"})
        EXPECT_TRUE(has(script, line)) << line;
    // The chooser stands inside the run, before it reads its org units.
    const auto chooser = script.find("const ALL_OU");
    // npos is the largest position, so a missing chooser would pass the first comparison below;
    // the test has to stop here.
    ASSERT_NE(chooser, std::string::npos);
    EXPECT_LT(script.find("var log = function"), chooser);
    EXPECT_LT(chooser, script.find("ids = Object.keys(OU);"));

    const std::string text = base::read_file(page);
    // The expected link is worked out from the script as read from disk, so a page built from any
    // other text fails.
    EXPECT_TRUE(has(text, "href=\"" + fetch::bookmarklet_href(script) + "\">Fetch EPI data</a>"));
    for (const char* part : {
             "<title>LM EPI fetch bookmark</title>",
             "<h1>One bookmark, every run</h1>",
             "Save this once. It asks which scope and period you want each time you click it, so there is no "
             "script to rebuild.",
             "<li><b>Drag</b> the button below onto the bar. Drag it; do not click it here.</li>",
             "<li>Click the bookmark. Choose the scope and type the period, then press Start.</li>",
             "<p><b>Periods it accepts</b></p>",
             "<code>2026S1</code> a semester",
             "Scope is the whole region or any single district. A district is the quick way to fill a gap left "
             "by a run that stopped.",
         })
        EXPECT_TRUE(has(text, part)) << part;
}

// The parts carry their JavaScript quotes, so each quoted text must be a whole string literal in
// the chooser. The 21 is fixed text here: the fixture's tree has two districts.
TEST_F(EpiBookmark, ChooserTexts) {
    const std::string chooser = bookmark::chooser_text();
    for (const char* part : {
             "\"LM EPI fetch\"",
             "\"Choose what to download. This bookmark does not need rebuilding.\"",
             "\"Whole region (21 districts)\"",
             "\"202601, 2026Q1, 2026S1 or 2026\"",
             "\"A month, a quarter, a semester or a whole year.\"",
             "\" also fetch the CIS population dataset\"",
             "scope.id = \"lmScope\"",
             "period.id = \"lmPeriod\"",
             "pop.id = \"lmPop\"",
             "cancel.id = \"lmCancel\"",
             "go.id = \"lmGo\"",
             "#c0392b",
             "z-index:2147483646",
         })
        EXPECT_TRUE(has(chooser, part)) << part;
    // Texts go in as text, never as markup.
    EXPECT_FALSE(has(chooser, "innerHTML"));
}

TEST_F(EpiBookmark, BuildingAgainReplacesBothFiles) {
    bookmark::build_universal_page();
    // Old text is planted between two builds, so a build that skipped files already there would
    // fail.
    put(scripts() / "fetch_EPI_any.js", "old");
    put(scripts() / "fetch_EPI_any.html", "old");
    bookmark::build_universal_page();
    EXPECT_EQ(base::read_file(scripts() / "fetch_EPI_any.js"), base::text_file_line_ends(bookmark::universal_script()));
    EXPECT_NE(base::read_file(scripts() / "fetch_EPI_any.html"), "old");
}

// Districts and areas named like the template's tokens and like markup,
// and a host holding "<&.
class EpiBookmarkEscaping : public EpiBookmark {
protected:
    // With the prefix gone, two districts are exactly a template token. The area of __OU__ is
    // listed before that of __RMA_Q__, yet ALL_AREAS is expected in the order of the districts.
    // The name with a quote and a closing tag needs escaping in the script's JSON.
    std::string tree() const override {
        return R"J([
 {"id": "BxcwVS7acCS", "name": "Lowmarch", "level": 2},
 {"id": "dRmaQ000001", "name": "District __RMA_Q__", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "dOu00000001", "name": "District __OU__", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "dImg0000001", "name": "District <img src=x onerror=alert(1)>", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "aAreas00001", "name": "AS __ALL_AREAS__", "level": 4, "parent": {"id": "dOu00000001"}},
 {"id": "aKeep000001", "name": "AS __KEEP__ \"</script>", "level": 4, "parent": {"id": "dRmaQ000001"}}
])J";
    }
};

TEST_F(EpiBookmarkEscaping, NamesStayAsTypedAndTheLinkIsTheScripts) {
    // Set before the build, which writes the host into both files.
    fetch::detail::set_dhis_host("https://dhis\"<&.example.org/dhis");
    const fs::path page = bookmark::build_universal_page();
    const std::string script = base::read_file(scripts() / "fetch_EPI_any.js");
    EXPECT_TRUE(has(script, R"(const ALL_OU = {"__RMA_Q__": "dRmaQ000001", "__OU__": "dOu00000001", )"
                            R"("<img src=x onerror=alert(1)>": "dImg0000001"};)"));
    EXPECT_TRUE(has(script, R"(const ALL_AREAS = {"dRmaQ000001": {"aKeep000001": "__KEEP__ \"</script>"}, )"
                            R"("dOu00000001": {"aAreas00001": "__ALL_AREAS__"}, "dImg0000001": {}};)"));
    // The fixed values are whole: no name was taken for a token.
    EXPECT_TRUE(has(script, "const RMA_Q = \"dataSet="));
    EXPECT_TRUE(has(script, "var OU = {};"));
    // The script holds the bare host: scheme and /dhis path are gone, and the quote is escaped for
    // a JavaScript string. The page keeps the full address, escaped for HTML.
    EXPECT_TRUE(has(script, "const HOST = \"dhis\\\"<&.example.org\";"));
    const std::string text = base::read_file(page);
    EXPECT_TRUE(has(text, "<li>Open <b>https://dhis&quot;&lt;&amp;.example.org/dhis</b> in another tab and log in.</li>"));
    EXPECT_TRUE(has(text, "href=\"" + fetch::bookmarklet_href(script) + "\""));
    // The script itself holds "<img" as a district name, so this also requires the link to encode
    // it.
    EXPECT_FALSE(has(text, "<img"));
}

}  // namespace
