// The browser-console fetch script of one district and its months.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_write.hpp"
#include "base/regex.hpp"
#include "legacy/halvern/fetch/fetch_request.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/tree_files.hpp"
#include "legacy/halvern/read/tree_support.hpp"

namespace fs = std::filesystem;
namespace fetch_request = corvane::legacy::halvern::fetch_request;
namespace base = corvane::base;
using corvane::legacy::halvern::Stop;
using corvane::testing::halvern::put_fixture_metadata;
using corvane::testing::halvern::ScratchTree;

namespace {

// Neighbouring months of this quarter share weeks: 2026W5 holds 1 February and 2026W9 holds 1
// March, so scripts built from it also show whether a shared week is listed once.
const std::vector<std::string> Q1{"202601", "202602", "202603"};

// A tree of level-3 units named as given (ids D1, D2, ...), under a region.
void put_districts(const ScratchTree& tree, const std::vector<std::string>& names) {
    // The level-2 region comes first and gets no D number. Ids follow the position in names, so
    // the second name is D2, and the order given here is the tree order that lookups by fragment
    // depend on.
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    records.push_back({{"id", "RG"}, {"name", "Region"}, {"level", 2}});
    for (std::size_t i = 0; i < names.size(); ++i)
        records.push_back({{"id", "D" + std::to_string(i + 1)}, {"name", names[i]}, {"level", 3}, {"parent", {{"id", "RG"}}}});
    tree.put("_metadata/orgunit_tree_LM.json", base::json_line(records, false));
}

// Splits at each line feed and keeps the piece after the last one, even when empty: "a\nb" gives
// two lines, "a\n" gives "a" and "". The result is never empty, so back() may be called on it.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

// Each search resumes one character after the last hit, so overlapping hits count too: "aa" stands
// twice in "aaa".
std::ptrdiff_t count_of(const std::string& text, const std::string& piece) {
    std::ptrdiff_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// Where each comment stands, in order; npos for one that is missing.
std::vector<std::size_t> positions(const std::string& text, const std::vector<std::string>& pieces) {
    // Each piece is searched from the start of the text, so the result keeps the order of pieces
    // and not that of the text. Callers must compare the positions themselves.
    std::vector<std::size_t> out;
    for (const auto& p : pieces) out.push_back(text.find(p));
    return out;
}

}  // namespace

// A month takes in each ISO week that shares a day with it, labelled with the week's own year and
// no leading zero. Weeks at the turn of the year can therefore carry a year other than the
// month's.
TEST(FetchScriptWeeks, WeeksOfAMonth) {
    struct Case {
        const char* month;
        std::vector<std::string> weeks;
    };
    // 1 March 2026 is a Sunday, the last day of W9, and the 31st is a Tuesday in W14, which makes
    // six weeks. 1 January 2027 is a Friday and still belongs to 2026W53, while 30 December 2024
    // is a Monday and opens 2025W1.
    const std::vector<Case> cases = {
        {"202601", {"2026W1", "2026W2", "2026W3", "2026W4", "2026W5"}},  // begins on a Thursday
        {"202102", {"2021W5", "2021W6", "2021W7", "2021W8"}},            // Monday 1st, 28 days
        {"202603", {"2026W9", "2026W10", "2026W11", "2026W12", "2026W13", "2026W14"}},
        {"202512", {"2025W49", "2025W50", "2025W51", "2025W52", "2026W1"}},
        {"202701", {"2026W53", "2027W1", "2027W2", "2027W3", "2027W4"}},
        {"202412", {"2024W48", "2024W49", "2024W50", "2024W51", "2024W52", "2025W1"}},
        {"202001", {"2020W1", "2020W2", "2020W3", "2020W4", "2020W5"}},
        {"202102", {"2021W5", "2021W6", "2021W7", "2021W8"}},
    };
    for (const Case& c : cases) EXPECT_EQ(fetch_request::weeks_of_month(c.month), c.weeks) << c.month;
}

TEST(FetchScriptWeeks, MalformedMonthsRefused) {
    // The refusals cover wrong length, months 00 and 13, the year 0000, a letter among the digits
    // and a leading blank. The blank must not be trimmed away.
    for (const char* month : {"", "2026", "2026-1", "202613", "202600", "000001", "2026011", "20260a", " 202601"})
        EXPECT_THROW(fetch_request::weeks_of_month(month), base::ValueError) << month;
}

TEST(FetchScriptDistricts, KeysAndTheMapInTreeOrder) {
    EXPECT_EQ(fetch_request::district_key("District Dunor"), "Dunor");
    EXPECT_EQ(fetch_request::district_key("District Calder Moss"), "Calder_Moss");
    EXPECT_EQ(fetch_request::district_key("District Barrow-Fen"), "Barrow-Fen");
    // "District " goes wherever it stands, together with its one blank, and the blanks left over
    // become underscores. Here two removals leave "Old Pellham ", whose final blank turns into the
    // last underscore.
    EXPECT_EQ(fetch_request::district_key("Old District Pellham District "), "Old_Pellham_");
    EXPECT_EQ(fetch_request::district_key("District  Two  Blanks"), "_Two__Blanks");

    // district_ids takes no path, so the scratch tree has to stand before the call and live on
    // until the last one.
    ScratchTree tree;
    put_fixture_metadata(tree);
    // Dunor stands before Ash_Vale because entries follow the tree and not the alphabet. The slash
    // in Up/Down stays in the key; only file names have it replaced.
    const fetch_request::DistrictMap expected{{"Dunor", "D1"}, {"Ash_Vale", "D2"}, {"Up/Down", "D3"}};
    EXPECT_EQ(fetch_request::district_ids(), expected);
}

TEST(FetchScriptDistricts, TreeRecordsThatCannotBeRead) {
    ScratchTree tree;
    // An absent file is reported as a system error, while a file with unusable content gives
    // ValueError, so callers can tell the two apart.
    EXPECT_THROW(fetch_request::district_ids(), std::system_error);  // no tree file
    // In turn: an object in place of the array, a record without level, one without id, a level-3
    // unit without name, an id that is a number, and an entry that is no object.
    const std::vector<std::string> bad = {
        R"({"id": "D1"})",
        R"([{"id": "D1", "name": "District A"}])",
        R"([{"name": "District A", "level": 3}])",
        R"([{"id": "D1", "level": 3}])",
        R"([{"id": 7, "name": "District A", "level": 3}])",
        R"([1])",
    };
    for (const auto& text : bad) {
        // Each round writes the same path again, so district_ids has to read the file anew on
        // every call. The readable tree further down must succeed after all these failures.
        tree.put("_metadata/orgunit_tree_LM.json", text);
        EXPECT_THROW(fetch_request::district_ids(), base::ValueError) << text;
    }
    // A level-3 unit written 3.0 counts; other levels need no name.
    tree.put("_metadata/orgunit_tree_LM.json",
             R"([{"id": "F", "level": 5}, {"id": "D1", "name": "District A", "level": 3.0}, {"id": "D2", "name": "District A", "level": 3}])");
    // Both units shorten to the key A. One entry is left, and it holds the id of the later record,
    // D2.
    EXPECT_EQ(fetch_request::district_ids(), (fetch_request::DistrictMap{{"A", "D2"}}));
}

TEST(FetchScriptDistricts, ResolvingWhatTheUserTyped) {
    // The order matters: Dunor_Nord stands before Dunor and holds it, so an exact match and a
    // match by fragment give different answers.
    const fetch_request::DistrictMap map{
        {"Dunor_Nord", "N"}, {"Dunor", "D"}, {"Ash_Vale", "A"}, {"Calder_Moss", "C"}, {"Élan", "E"}};
    struct Case {
        const char* typed;
        const char* key;
    };
    const Case cases[] = {
        {"Dunor", "Dunor"},            // a key wins over the keys that merely hold it
        {"dunor", "Dunor_Nord"},       // no key: the first in tree order that holds it
        {"DUNOR", "Dunor_Nord"},
        {"ash vale", "Ash_Vale"},      // blanks as underscores, any case
        {"Ash Vale", "Ash_Vale"},
        {"ASH_VALE", "Ash_Vale"},
        {"moss", "Calder_Moss"},
        {"a", "Ash_Vale"},             // a fragment: the first key that holds it
        {"élan", "Élan"},              // lower-cased beyond ASCII
    };
    // An exact key is tried first, case included. Otherwise the typed text is lower-cased, its
    // blanks become underscores, and the first key holding it wins: "a" passes over Dunor_Nord and
    // Dunor, which have no a, and stops at Ash_Vale.
    for (const Case& c : cases) EXPECT_EQ(fetch_request::resolve_district(c.typed, map), c.key) << c.typed;

    const fetch_request::DistrictMap fixture{{"Dunor", "D1"}, {"Ash_Vale", "D2"}, {"Up/Down", "D3"}};
    for (const char* typed : {"dunor", "DUNOR", "Dunor"})
        EXPECT_EQ(fetch_request::resolve_district(typed, fixture), "Dunor") << typed;
    EXPECT_EQ(fetch_request::resolve_district("un", fixture), "Dunor");  // Dunor and Up/Down hold it
    // The message is under test as well as the type, hence the try block; ADD_FAILURE reports the
    // case where nothing is thrown.
    try {
        fetch_request::resolve_district("Zed Moss", fixture);
        ADD_FAILURE() << "accepted";
    } catch (const Stop& e) {
        // The name is quoted as typed, and the known keys are sorted for the reader: Ash_Vale
        // leads here although Dunor is first in the map.
        EXPECT_STREQ(e.what(), "unknown district 'Zed Moss'; known: Ash_Vale, Dunor, Up/Down");
    }
}

TEST(FetchScriptText, TheFirstQuarterOfDunorWithPopulation) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    const std::string script = fetch_request::script_text("dunor", Q1, "2026");
    const auto lines = lines_of(script);
    // An assertion that ends the test, since the checks below index back from the end and would
    // run out of range on a shorter script.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "// Targeted DHIS2 fetch: Dunor, periods 202601, 202602, 202603");
    EXPECT_EQ(lines[1].substr(0, 3), "// ");
    EXPECT_NE(lines[1].find("console (F12"), std::string::npos);
    EXPECT_NE(lines[1].find(fetch_request::dhis_address()), std::string::npos);
    // lines_of would give a final empty piece after a closing line feed, so this also shows that
    // the script ends without one.
    EXPECT_EQ(lines.back(), "})();");
    EXPECT_EQ(lines[lines.size() - 2],
              "  console.log(\"%cALL DONE \u2014 downloads are in your Downloads folder. Re-run generate now.\", "
              "\"color:green;font-weight:bold\");");
    EXPECT_EQ(lines[lines.size() - 3], "");
    // No marker of capitals between double underscores may be left in the finished script.
    EXPECT_FALSE(base::Regex("__[A-Z_]+__").contains(script));

    // Every inserted text a JSON literal.
    for (const char* piece : {"const OU = \"D1\";", "const KEY = \"Dunor\";", "const FIRST = \"202601\";",
                              "const month = \"202601\";", "const month = \"202603\";", "const year = \"2026\";",
                              "const year = \"2025\";"})
        EXPECT_NE(script.find(piece), std::string::npos) << piece;
    // The months give 5, 5 and 6 weeks. W5 and W9 each occur in two of them, so 16 become 14, and
    // this loop runs through them in numeric order.
    EXPECT_NE(script.find("for (const week of [\"2026W1\", \"2026W2\", \"2026W3\", \"2026W4\", \"2026W5\", \"2026W6\", "
                          "\"2026W7\", \"2026W8\", \"2026W9\", \"2026W10\", \"2026W11\", \"2026W12\", \"2026W13\", "
                          "\"2026W14\"])"),
              std::string::npos);
    // The same 14 weeks, joined by semicolons, but sorted as text: W10 to W14 come between W1 and
    // W2. The two lists must not be expected to agree in order.
    EXPECT_NE(script.find("[\"202601;202602;202603\", \"2026W1;2026W10;2026W11;2026W12;2026W13;2026W14;2026W2;2026W3;"
                          "2026W4;2026W5;2026W6;2026W7;2026W8;2026W9\"]"),
              std::string::npos);
    // Each data set id is combined with the four metrics in a fixed order. The first string holds
    // two data sets, eight items in all, and the third data set opens the next string.
    EXPECT_NE(script.find("\"uMHYwNtFfLy.REPORTING_RATE;uMHYwNtFfLy.REPORTING_RATE_ON_TIME;uMHYwNtFfLy.ACTUAL_REPORTS;"
                          "uMHYwNtFfLy.EXPECTED_REPORTS;m6NgYco0pWd.REPORTING_RATE;m6NgYco0pWd.REPORTING_RATE_ON_TIME;"
                          "m6NgYco0pWd.ACTUAL_REPORTS;m6NgYco0pWd.EXPECTED_REPORTS\", \"kjcYuq9TbbQ.REPORTING_RATE;"),
              std::string::npos);
    EXPECT_NE(script.find("ID0UyBC3Cs9.EXPECTED_REPORTS\"]) {"), std::string::npos);
    // Population is asked for all three districts of the fixture, not just for the D1 that was
    // chosen.
    EXPECT_NE(script.find("for (const unit of [\"D1\", \"D2\", \"D3\"])"), std::string::npos);
    // All months given lie in 2026, yet the four quarters of the year before are fetched too.
    EXPECT_NE(script.find("[\"2025Q1\", \"2025Q2\", \"2025Q3\", \"2025Q4\"]"), std::string::npos);
    EXPECT_NE(script.find("[\"2026Q1\", \"2026Q2\", \"2026Q3\", \"2026Q4\"]"), std::string::npos);
    EXPECT_NE(script.find("\"dataSet=uMHYwNtFfLy&dataSet=m6NgYco0pWd&dataSet=kjcYuq9TbbQ\""), std::string::npos);
    EXPECT_NE(script.find("\"dataSet=CU76ZDS1fYv&dataSet=RWPCsYjjfkV\""), std::string::npos);
    EXPECT_NE(script.find("\"dataSet=SJQJQSkVjNl\""), std::string::npos);
    EXPECT_NE(script.find("\"dataSet=KV819NG1DHV&dataSet=yBpuE3iSqTK&dataSet=SETLTdGBuz7&dataSet=v3QprGlBLpP&"
                          "dataSet=YnA8xYvGMqm&dataSet=fjvvR4KqmTX&dataSet=g8tZo77DIgR\""),
              std::string::npos);
    EXPECT_NE(script.find("\"dataSet=OyutuMOPgkt&dataSet=lYNYevNTO7B&dataSet=rSfhnkAdm5y&dataSet=kiODgwGG9I2\""),
              std::string::npos);

    // The blocks in order, each a braced group after an empty line, its
    // comment on its first line.
    const std::vector<std::string> comments = {
        "\n\n  { // monthly RMA I/II/III for 202601\n",
        "\n\n  { // monthly RMA I/II/III for 202602\n",
        "\n\n  { // monthly RMA I/II/III for 202603\n",
        "\n\n  { // weekly MAPE surveillance for the whole period (consolidated -> MAPEWK)\n",
        "\n\n  { // reporting rates (completeness/timeliness)\n",
        "\n\n  { // POPULATION denominators for 2026 (region-wide, small)\n",
        "\n\n  { // supplementary health campaigns (LLIN distribution, NTD mass drug administration) for 2026\n",
        "\n\n  { // PNLT quarterly TB treatment outcomes for 2025\n",
        "\n\n  { // PNLT quarterly TB treatment outcomes for 2026\n",
    };
    // The pieces carry the empty line before the block and the line end after the comment, so a
    // block that is glued to the one above or has a longer comment is not found.
    const auto at = positions(script, comments);
    for (std::size_t i = 0; i < at.size(); ++i) {
        // This has to come before the order check: npos is the largest value, so a missing block
        // would pass as standing after its predecessor.
        ASSERT_NE(at[i], std::string::npos) << comments[i];
        if (i) EXPECT_LT(at[i - 1], at[i]) << comments[i];
    }
    // The messages are script expressions, with KEY, month and year joined in when the script
    // runs, so the search is for the expression and not for the finished words.
    for (const char* said : {"\"fetching for \" + KEY + \"...\"", "\"monthly \" + month + \" done\"",
                             "\"weekly (MAPEWK) done\"", "\"rates done\"", "\"population done\"",
                             "\"campaigns \" + year + \" done\"", "\"PNLT \" + year + \" done\""})
        EXPECT_NE(script.find(said), std::string::npos) << said;
}

TEST(FetchScriptText, NoPopulationBlockWithoutAYear) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    // An absent year and an empty one mean the same: no population block. The campaigns block
    // stays, since it does not depend on this argument.
    for (const std::optional<std::string>& year : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        const std::string script = fetch_request::script_text("Dunor", {"202601"}, year);
        EXPECT_EQ(script.find("POPULATION"), std::string::npos);
        EXPECT_EQ(script.find("population done"), std::string::npos);
        EXPECT_NE(script.find("campaigns "), std::string::npos);
    }
}

TEST(FetchScriptText, MonthsInTheGivenOrderAndTheFirstNamesTheRest) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    // The months are deliberately out of calendar order, and the year is left to its default.
    const std::string script = fetch_request::script_text("Ash Vale", {"202603", "202511"});
    EXPECT_EQ(lines_of(script)[0], "// Targeted DHIS2 fetch: Ash_Vale, periods 202603, 202511");
    EXPECT_LT(script.find("for 202603\n"), script.find("for 202511\n"));
    // FIRST is the first month given, not the earliest, and build names the file after the same
    // month.
    EXPECT_NE(script.find("const FIRST = \"202603\";"), std::string::npos);
    EXPECT_NE(script.find("const OU = \"D2\";"), std::string::npos);
    EXPECT_NE(script.find("[\"202603;202511\", "), std::string::npos);
    EXPECT_NE(script.find("TB treatment outcomes for 2025\n"), std::string::npos);
    EXPECT_NE(script.find("TB treatment outcomes for 2026\n"), std::string::npos);
    EXPECT_NE(script.find("NTD mass drug administration) for 2026\n"), std::string::npos);
    // November's weeks after March's, each once, in numeric order.
    EXPECT_NE(script.find("[\"2025W44\", \"2025W45\", \"2025W46\", \"2025W47\", \"2025W48\", \"2026W9\", \"2026W10\", "),
              std::string::npos);
}

TEST(FetchScriptText, AHostileDistrictNameStaysInert) {
    ScratchTree tree;
    const std::string name = "District Evil\"'*/\n</script>\r\xE2\x80\xA8`${x}`\\ Two";
    put_districts(tree, {"District Dunor", name});
    const std::string key = "Evil\"'*/\n</script>\r\xE2\x80\xA8`${x}`\\_Two";
    // The key alters only the "District " at the front and the blank before Two. The checks below
    // are built on this value, so the test stops here if it differs.
    ASSERT_EQ(fetch_request::district_key(name), key);

    const std::string script = fetch_request::script_text("evil", {"202601"}, "2026");
    // The same script for a plain name serves as the measure for the number of lines.
    const std::string plain = fetch_request::script_text("Dunor", {"202601"}, "2026");
    // The name adds no line, and stands only in the opening comment (its
    // line breaks blanked) and in the key's JSON literal.
    EXPECT_EQ(lines_of(script).size(), lines_of(plain).size());
    // The raw key must appear nowhere: the opening comment has its line breaks blanked, and the
    // literal has them escaped.
    EXPECT_EQ(script.find(key), std::string::npos);
    const auto lines = lines_of(script);
    EXPECT_EQ(lines[0], "// Targeted DHIS2 fetch: Evil\"'*/ </script>  `${x}`\\_Two, periods 202601");
    const std::string literal = base::json_line(key);
    // U+2028 is written as an escape although JSON allows it raw, while the slash in </script> is
    // left as it is.
    EXPECT_EQ(literal, "\"Evil\\\"'*/\\n</script>\\r\\u2028`${x}`\\\\_Two\"");
    EXPECT_NE(script.find("  const KEY = " + literal + ";\n"), std::string::npos);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("Evil") == std::string::npos) continue;
        EXPECT_TRUE(i == 0 || lines[i] == "  const KEY = " + literal + ";") << i << ": " << lines[i];
    }
    EXPECT_NE(script.find("const OU = \"D2\";"), std::string::npos);

    // Its file name passes the sanitiser and stays in the scripts' folder.
    const fs::path file = fetch_request::build("evil", {"202601"});
    EXPECT_EQ(file.parent_path(), corvane::legacy::halvern::apppaths::data("fetch_scripts"));
    // The double quote, *, /, <, >, backslash and both control characters each become an
    // underscore. The five after the apostrophe stand for *, /, the line feed, < and /. The
    // apostrophe, U+2028 and ${x} are kept.
    EXPECT_EQ(base::path_text(file.filename()), "fetch_Evil_'_____script__\xE2\x80\xA8`${x}`__Two_202601.js");
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST(FetchScriptText, AKeyThatClimbsFoldersIsKeptInTheScriptsFolder) {
    ScratchTree tree;
    put_districts(tree, {"District ../../x", "District .."});
    const fs::path folder = corvane::legacy::halvern::apppaths::data("fetch_scripts");
    // Only the slashes are replaced. The dots may stay, because without separators they are just
    // part of one file name.
    EXPECT_EQ(fetch_request::build("../../x", {"202601"}), folder / "fetch_.._.._x_202601.js");
    // The first key holds ".." too, but the exact key wins. A key of nothing but dots has them
    // replaced as well, which gives the two middle underscores of the four.
    EXPECT_EQ(fetch_request::build("..", {"202601"}), folder / "fetch____202601.js");
    // Exactly two entries: the two keys did not end up in one file, and nothing else was left in
    // the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

TEST(FetchScriptFile, WrittenIntoTheDataHomeAndReplaced) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    const fs::path file = fetch_request::build("DUNOR", Q1, "2026");
    // The name is made from the resolved key and the first month, not from what was typed or from
    // the other months.
    EXPECT_EQ(file, corvane::legacy::halvern::apppaths::data("fetch_scripts", "fetch_Dunor_202601.js"));
    const std::string bytes = base::read_file(file);
    // The file holds what script_text returns, with only the line ends changed to those of the
    // platform.
    EXPECT_EQ(bytes, base::text_file_line_ends(fetch_request::script_text("DUNOR", Q1, "2026")));
    EXPECT_EQ(bytes.substr(0, 2), "//");  // no byte-order mark
    EXPECT_EQ(bytes.substr(bytes.size() - 5), "})();");
    EXPECT_NE(bytes.find("ALL DONE \xE2\x80\x94 downloads"), std::string::npos);
    if (base::TEXT_LINE_END == "\r\n") {
        // Equal counts mean that each line feed follows a carriage return, so none stands alone.
        EXPECT_EQ(count_of(bytes, "\n"), count_of(bytes, "\r\n"));
    } else {
        EXPECT_EQ(bytes.find('\r'), std::string::npos);
    }
    // Built again for the same key and first month: replaced.
    EXPECT_EQ(fetch_request::build("Dunor", {"202601"}), file);
    EXPECT_EQ(base::read_file(file), base::text_file_line_ends(fetch_request::script_text("Dunor", {"202601"})));
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(FetchScriptFile, TheWholeScriptOfDunorsFirstQuarter) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    // The other tests look at chosen pieces; this one covers the whole text, so a wanted change to
    // the script's wording needs the golden file changed with it.
    corvane::testing::halvern::expect_golden(fetch_request::build("Dunor", Q1, "2026"), "fetch_Dunor_202601.js");
}

TEST(FetchScriptFile, RefusalsWriteNothing) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    try {
        fetch_request::build("Nowhere", Q1, "2026");
        ADD_FAILURE() << "accepted";
    } catch (const Stop& e) {
        EXPECT_STREQ(e.what(), "unknown district 'Nowhere'; known: Ash_Vale, Dunor, Up/Down");
    }
    // Without a month there is no first one to name the file after, so an empty list is refused.
    EXPECT_THROW(fetch_request::build("Dunor", {}), base::ValueError);
    // The good first month does not help: every month has to be checked before anything is
    // written.
    EXPECT_THROW(fetch_request::build("Dunor", {"202601", "2026-02"}), base::ValueError);
    // A trailing line feed counts as malformed, just like the leading blank in the month tests.
    EXPECT_THROW(fetch_request::build("Dunor", {"202601\n"}), base::ValueError);
    // Even the folder must be missing, so build has to settle the district and the months before
    // it creates anything on disk.
    EXPECT_FALSE(fs::exists(tree.root() / "fetch_scripts"));
}
