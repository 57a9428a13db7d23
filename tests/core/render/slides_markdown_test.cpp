// Report Markdown read back into deck blocks, the read-back helpers, and the
// meeting brief.
#include <gtest/gtest.h>

#include "slides_support.hpp"

namespace sf = corvane::testing::slides_fixture;
namespace slides = corvane::core::render::slides;
namespace fs = std::filesystem;
using slides::Block;
using slides::Blocks;

namespace {

// Resolves against a fixed folder, so the expected lists below can spell out picture paths:
// `fig/a.png` becomes `/base/fig/a.png`, while an absolute `/abs/b.png` keeps its own root.
Blocks read(const std::string& md) { return slides::blocks_from_markdown(md, fs::path("/base")); }

// Turns a block list into one JSON string. The expected lists pass through parse and dump as well,
// so spaces and line breaks in their raw literals have no effect on the comparison.
std::string dump(const Blocks& blocks) { return Block(blocks).dump(); }

}  // namespace

// One border pipe is taken off at either end before the split, and a line without borders works
// too. `|| a ||` thus becomes `| a |` and gives "", "a", "". A pipe alone, two pipes and an empty
// line still give one empty cell, so callers can rely on a first cell. An escaped pipe keeps its
// backslash in the cell, but a pipe ending the line is taken as the border even after a backslash.
TEST(SlidesMarkdown, RowSplitsAtUnescapedPipes) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"| a | b |", {"a", "b"}},
        {"a | b", {"a", "b"}},
        {"| a || b |", {"a", "", "b"}},
        {"| a \\| still a | b |", {"a \\| still a", "b"}},
        {"|", {""}},
        {"||", {""}},
        {"", {""}},
        {"| text \\|", {"text \\"}},
        {"|| a ||", {"", "a", ""}},
    };
    for (const auto& [line, cells] : cases) EXPECT_EQ(slides::row(line), cells) << line;
}

// A table is blank when no body cell holds visible text: a header alone doesn't count, nor does a
// cell with just a fill. A missing `rows` key is treated like an empty list, and rows may differ
// in length. Zero is content, whether stored as the text "0" or as the number 0.
TEST(SlidesMarkdown, BlankTableLooksAtBodyCellsOnly) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {R"({"kind": "table", "header": ["A"], "rows": []})", true},
        {R"({"kind": "table", "header": ["A"]})", true},
        {R"({"kind": "table", "header": ["Full"], "rows": [[{"text": " "}, {"text": ""}], [{"text": "\t"}]]})", true},
        {R"({"kind": "table", "header": null, "rows": [[{"fill": "00B050"}]]})", true},
        {R"({"kind": "table", "header": null, "rows": [[{"text": "0"}]]})", false},
        {R"({"kind": "table", "header": null, "rows": [[{"text": 0}]]})", false},
    };
    for (const auto& [json, blank] : cases) EXPECT_EQ(slides::blank_table(Block::parse(json)), blank) << json;
}

// The grade marker comes off first and sets fill and ink, then the rest is trimmed and checked for
// bold. `{{G}} **95%**` leaves `**95%**`, which is wrapped as a whole, so the text is "95%" and
// bold is true. In `a **middle** word` the stars are dropped but bold stays false, as the flag
// covers the whole cell.
TEST(SlidesMarkdown, CellReadsGradesBreaksAndBold) {
    // Letter case matters in a marker: `{{G}}` and `{{g}}` give different colours. An unknown one
    // such as `{{X}}` stays in the text. Without a known marker the `fill` and `ink` keys are
    // absent rather than null, and a marker with nothing after it still colours an empty cell.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{{G}} **95%**", R"({"text":"95%","fill":"00B050","ink":"FFFFFF","bold":true})"},
        {"{{g}} fine", R"({"text":"fine","fill":"BBF7D0","ink":"000000","bold":false})"},
        {"{{n}} \u2014", R"({"text":"\u2014","fill":"E5E7EB","ink":"374151","bold":false})"},
        {"{{a}} n/a", R"({"text":"n/a","fill":"F3F4F6","ink":"6B7280","bold":false})"},
        {"{{Y}} x", R"({"text":"x","fill":"FFFF00","ink":"000000","bold":false})"},
        {"**word**", R"({"text":"word","bold":true})"},
        {"a **middle** word", R"({"text":"a middle word","bold":false})"},
        {"two<br>lines", R"({"text":"two\nlines","bold":false})"},
        {"  {{R}}  word  ", R"({"text":"word","fill":"FF0000","ink":"FFFFFF","bold":false})"},
        {"{{X}} kept", R"({"text":"{{X}} kept","bold":false})"},
        {"{{G}}", R"({"text":"","fill":"00B050","ink":"FFFFFF","bold":false})"},
        {"_slanted_ stays", R"({"text":"_slanted_ stays","bold":false})"},
    };
    for (const auto& [text, json] : cases) EXPECT_EQ(slides::cell(text), Block::parse(json)) << text;
}

// The first level-1 heading becomes the cover even when another heading precedes it; later level-1
// headings turn into `h1`, as level 2 does, and levels 3 to 6 become `h2`. A heading needs one to
// six hashes, a space and text, otherwise the line joins the running paragraph. Neighbouring text
// lines are joined with a space until a blank line or another kind of block ends them.
TEST(SlidesMarkdown, ReaderMakesBlocksLineByLine) {
    // `blocks` is the expected list as JSON text, and `name` labels the case when it fails.
    struct Case {
        std::string name;
        std::string md;
        std::string blocks;
    };
    // An emphasised paragraph standing alone becomes the caption of the next table, across a blank
    // line or a page marker, and is dropped if that table has no rows left. The first table row is
    // the header unless it holds a `<br>`: then the table has a null header, `tiles` is true and
    // that row stays in the body. A `<br>` in a later row changes nothing. Among the separator
    // cases, `| --x |` is dropped while `|:-:|` remains a data row.
    const std::vector<Case> cases = {
        {"empty", "", "[]"},
        {"blank and markers only", "\n\n[[BREAK]]\n[[PAGE:LANDSCAPE]]\n<div>\n---\n", "[]"},
        {"first heading level 2, cover later",
         "## Intro\n# Title\n# Again\n### Sub\n###### Deep",
         R"([{"kind":"h1","text":"Intro"},{"kind":"cover","title":"Title"},{"kind":"h1","text":"Again"},
            {"kind":"h2","text":"Sub"},{"kind":"h2","text":"Deep"}])"},
        {"heading ends a paragraph", "one line\n## Head",
         R"([{"kind":"para","text":"one line"},{"kind":"h1","text":"Head"}])"},
        {"no headings", "#\n####### seven\n#word\n   ## Spaced",
         R"([{"kind":"para","text":"# ####### seven #word"},{"kind":"h1","text":"Spaced"}])"},
        {"paragraphs", "two\n  lines  \n\nthird",
         R"([{"kind":"para","text":"two lines"},{"kind":"para","text":"third"}])"},
        {"captioned table", "*Table: Key figures*\n| A | B |\n|---|---|\n| 1 | 2 |",
         R"([{"kind":"table","caption":"Table: Key figures","header":["A","B"],
             "rows":[[{"text":"1","bold":false},{"text":"2","bold":false}]],"tiles":false}])"},
        {"bold caption", "**Counts**\n\n| A |\n| 1 |",
         R"([{"kind":"table","caption":"Counts","header":["A"],"rows":[[{"text":"1","bold":false}]],"tiles":false}])"},
        {"caption joined to text above", "Text above\n*not a caption*\n| A |",
         R"([{"kind":"para","text":"Text above *not a caption*"},
             {"kind":"table","caption":null,"header":["A"],"rows":[],"tiles":false}])"},
        {"marker between caption and table", "*Cap*\n[[BREAK]]\n| A |",
         R"([{"kind":"table","caption":"Cap","header":["A"],"rows":[],"tiles":false}])"},
        {"tile table", "| {{G}} 95%<br>Done | x |\n| y | z |",
         R"([{"kind":"table","caption":null,"header":null,"rows":[
              [{"text":"95%\nDone","fill":"00B050","ink":"FFFFFF","bold":false},{"text":"x","bold":false}],
              [{"text":"y","bold":false},{"text":"z","bold":false}]],"tiles":true}])"},
        {"break in second row keeps the header", "| A |\n| 1<br>2 |",
         R"([{"kind":"table","caption":null,"header":["A"],"rows":[[{"text":"1\n2","bold":false}]],"tiles":false}])"},
        {"separators", "| A |\n|:-:|\n| --x |\n|:-|",
         R"([{"kind":"table","caption":null,"header":["A"],
             "rows":[[{"text":":-:","bold":false}],[{"text":":-","bold":false}]],"tiles":false}])"},
        {"blank line splits a table", "| A |\n\n| B |\n| 2 |",
         R"([{"kind":"table","caption":null,"header":["A"],"rows":[],"tiles":false},
             {"kind":"table","caption":null,"header":["B"],"rows":[[{"text":"2","bold":false}]],"tiles":false}])"},
        {"separators only lose the caption", "*Cap*\n|---|\n|---|", "[]"},
        {"pipes inside a line", "a | b\n---|---\n--|--",
         R"([{"kind":"para","text":"a | b"},{"kind":"para","text":"--|--"}])"},
        {"lists", "- one\n* two\n1. three\n2) four\n3.five",
         R"([{"kind":"bullets","items":["one","two"]},{"kind":"numbered","items":["three","four"]},
             {"kind":"para","text":"3.five"}])"},
        {"indented item and continuation", "- a\n   - b\n   more",
         R"([{"kind":"bullets","items":["a","b"]},{"kind":"para","text":"more"}])"},
        {"boxes", "> note\n>! action\n>> deep\n>",
         R"([{"kind":"box","text":"note action > deep "}])"},
        {"figures", "![Cap](fig/a.png)\n![](/abs/b.png \"title\")\n![x](c.png) tail",
         R"([{"kind":"picture","path":"/base/fig/a.png","caption":"Cap"},
             {"kind":"picture","path":"/abs/b.png \"title\"","caption":""},
             {"kind":"picture","path":"/base/c.png","caption":"x"}])"},
        // A path holding ")" stands between angle brackets, whose path ends
        // at the first ">)"; the plain form's path still ends at the first ")".
        {"bracketed figures",
         "![A](<Health (2026)/a.png>)\n![B](<plain.png>) tail\n![C](Health (2026)/b.png)\n"
         "![D](<x (1).png>) and ![E](<y>)\n![F](<<odd>>)",
         R"([{"kind":"picture","path":"/base/Health (2026)/a.png","caption":"A"},
             {"kind":"picture","path":"/base/plain.png","caption":"B"},
             {"kind":"picture","path":"/base/Health (2026","caption":"C"},
             {"kind":"picture","path":"/base/x (1).png","caption":"D"},
             {"kind":"picture","path":"/base/<odd>","caption":"F"}])"},
        {"comments", "keep <!-- one\ntwo\nthree --> joined\n<!-- open",
         R"([{"kind":"para","text":"keep  joined <!-- open"}])"},
        {"lower-case marker", "[[break]]", R"([{"kind":"para","text":"[[break]]"}])"},
        {"other line breaks", "a\u2028## b\u000Bc\r\nd\re",
         R"([{"kind":"para","text":"a"},{"kind":"h1","text":"b"},{"kind":"para","text":"c d e"}])"},
        {"unicode blanks trimmed", "\u00A0\tword\u00A0", R"([{"kind":"para","text":"word"}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not const, because the Windows branch below edits it. The dump writes one backslash as
        // two, so that branch looks for pairs; the single backslash that escapes a quote in a
        // picture path is left alone.
        std::string got = dump(read(c.md));
#ifdef _WIN32
        // A picture's folder is joined with Windows' separator there.
        for (std::size_t at; (at = got.find("\\\\")) != std::string::npos;) got.replace(at, 2, "/");
#endif
        EXPECT_EQ(got, Block::parse(c.blocks).dump());
    }
}

// Under a section heading, now `h2`, the first sentences of up to three paragraphs become one
// bullet list, and text under its subsections counts towards the same section. "First. Second."
// followed by "Third one." gives "First." and "Third one.". Lists and up to two tables follow, the
// tables marked `fit`. Pictures and text ahead of the first section are dropped, and a section
// with nothing left loses its heading too.
TEST(SlidesMarkdown, BriefKeepsWhatEachSectionFound) {
    struct Case {
        std::string name;
        std::string md;
        std::vector<std::string> skip;
        std::string blocks;
    };
    // A table with the 16 body rows r0 to r15, the longest a brief keeps. The text ends in a line
    // break, so a case can append `| r16 |` to reach 17 rows and see the table dropped.
    const std::string sixteen = [] {
        std::string t = "| H |\n|---|\n";
        for (int i = 0; i < 16; ++i) t += "| r" + std::to_string(i) + " |\n";
        return t;
    }();
    // Skip patterns are searched without regard to case, accented letters included, so
    // `^1\.\s*INTRODUCTION` drops "1. Introduction" but not "2. INTRODUCTION". A skipped
    // subsection silences what follows it until the next section starts. Placeholder wording
    // removes a paragraph or list item, whereas a bracketed note inside a sentence is cut out and
    // the sentence kept. The bold lead lines mark a length limit: 85 letters plus four stars, 89
    // characters, are dropped, and 90 are kept with their stars.
    const std::vector<Case> cases = {
        {"before the first section and pictures",
         "# Cover\nIntro text.\n## One\nFirst. Second.\n![x](a.png)\n### Sub\nThird one.\n\n| A |\n|---|\n| 1 |",
         {},
         R"([{"kind":"cover","title":"Cover"},{"kind":"h2","text":"One"},
             {"kind":"bullets","items":["First.","Third one."]},
             {"kind":"table","caption":null,"header":["A"],"rows":[[{"text":"1","bold":false}]],"tiles":false,"fit":true}])"},
        {"no cover without a level-1 heading", "## S\nText.", {},
         R"([{"kind":"h2","text":"S"},{"kind":"bullets","items":["Text."]}])"},
        {"first three paragraphs", "## S\nA.\n\nB.\n\nC.\n\nD.", {},
         R"([{"kind":"h2","text":"S"},{"kind":"bullets","items":["A.","B.","C."]}])"},
        {"placeholders, blank and long tables: nothing",
         "## S\n[TO BE written]\n\nA ______ gap\n\n| A |\n|---|\n| |\n\n\n" + sixteen +
             "| r16 |\n",
         {}, "[]"},
        {"sixteen rows stay, two tables at most", "## S\n" + sixteen + "\n| B |\n|---|\n| 1 |\n\n| C |\n|---|\n| 2 |", {},
         ""},
        {"bracketed note removed", "## S\nCount is low [figures to be confirmed]. Next.", {},
         R"([{"kind":"h2","text":"S"},{"kind":"bullets","items":["Count is low."]}])"},
        {"phrase in any case", "## S\nTable \u00C0 METTRE \u00C0 JOUR soon.\n\nKept.", {},
         R"([{"kind":"h2","text":"S"},{"kind":"bullets","items":["Kept."]}])"},
        {"lists lose placeholder items", "## S\n- [TO BE done]\n- kept\n\n1. to be completed", {},
         R"([{"kind":"h2","text":"S"},{"kind":"bullets","items":["kept"]}])"},
        {"italic and bold lead lines", "## S\n_Source: registers_\n\n**Short bold lead**\n\n**" + std::string(85, 'b') +
             "**\n\n**" + std::string(86, 'c') + "**", {},
         R"([{"kind":"h2","text":"S"},{"kind":"bullets","items":["**)" + std::string(86, 'c') + R"(**"]}])"},
        {"skip patterns on sections", "## 1. Introduction\nA.\n## Swot analysis\nB.\n## 2. INTRODUCTION\nC.\n## Plan action\nD.",
         {"^1\\.\\s*INTRODUCTION", "swot analysis"},
         R"([{"kind":"h2","text":"2. INTRODUCTION"},{"kind":"bullets","items":["C."]},
             {"kind":"h2","text":"Plan action"},{"kind":"bullets","items":["D."]}])"},
        {"analysis swot stays", "## Analysis SWOT\nA.", {"swot analysis"},
         R"([{"kind":"h2","text":"Analysis SWOT"},{"kind":"bullets","items":["A."]}])"},
        {"skipped subsection ends the gathering",
         "## S\nAbove.\n- item\n### SWOT table\nBelow.\n- later\n## T\nAfter.", {"SWOT"},
         R"([{"kind":"h2","text":"S"},{"kind":"bullets","items":["Above."]},{"kind":"bullets","items":["item"]},
             {"kind":"h2","text":"T"},{"kind":"bullets","items":["After."]}])"},
        {"only content after a skipped subsection", "## S\n### SWOT\nBelow.", {"SWOT"}, "[]"},
        {"accented skip pattern", "## D\u00C9MOGRAPHIE\nA.", {"D\u00E9mograph|Demograph"}, "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Blocks got = slides::brief(read(c.md), c.skip);
        // Checked by hand instead of against a 16-row JSON list. Three blocks mean the heading and
        // two tables, so the third table, C, was left out. The size is asserted first because the
        // next lines index into the list.
        if (c.name == "sixteen rows stay, two tables at most") {
            ASSERT_EQ(got.size(), 3u);
            EXPECT_EQ(got[1]["rows"].size(), 16u);
            EXPECT_EQ(got[2]["header"], Block::parse(R"(["B"])"));
            continue;
        }
        EXPECT_EQ(dump(got), Block::parse(c.blocks).dump());
    }
    // A pattern that is not a valid regular expression is reported as an error instead of being
    // ignored.
    EXPECT_THROW(slides::brief(read("## S\nA."), {"(unclosed"}), corvane::base::ValueError);
    // The blocks given are not changed.
    Blocks given = read("## S\n| A |\n|---|\n| 1 |");
    // The result is dropped on purpose: what matters is the input afterwards. Block 1 is the table
    // after the heading, and the `fit` mark that a brief gives its tables must not show up there.
    slides::brief(given);
    EXPECT_FALSE(given[1].contains("fit"));
}

// Runs a full report through the reader, then writes it twice, whole and as a brief. The slide
// count that the writer returns is compared with the one read back from the file.
TEST(SlidesMarkdown, FixtureReportWholeAndAsBrief) {
    fs::path dir = sf::out_dir("report");
    fs::path md = corvane::testing::render_fixture::prepare_report(dir);
    Blocks blocks = slides::blocks_from_markdown(corvane::base::read_file(md), dir);
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks[0], Block::parse(R"({"kind":"cover","title":"Data quality review: Dunor health district"})"));
    int pictures = 0;
    // The comparison adds 1 for a picture and 0 for another block.
    for (const auto& b : blocks) pictures += b["kind"] == "picture";
    EXPECT_EQ(pictures, 5);

    sf::crest();
    auto whole = slides::detail::from_markdown(md, sf::out_dir() / "report_whole.pptx", "Dunor, 2026Q1", "en", "Dunor",
                                               false, slides::DISTRICT_DECK_SKIP, sf::crest());
    sf::Opened w(sf::out_dir() / "report_whole.pptx");
    EXPECT_EQ(static_cast<int>(whole.slides), w.slide_count());
    EXPECT_EQ(whole.pptx, corvane::base::path_text(sf::out_dir() / "report_whole.pptx"));

    // The brief: the picture section and the deep subsections are gone.
    Blocks short_blocks = slides::brief(blocks, slides::DISTRICT_DECK_SKIP);
    std::vector<std::string> kinds;
    for (const auto& b : short_blocks) kinds.push_back(b["kind"]);
    // The order matters as well as the content: text bullets come first in a section, then its
    // tables, then its lists. No heading here is followed by more than two tables.
    EXPECT_EQ(kinds, (std::vector<std::string>{"cover", "h2", "bullets", "table", "table", "bullets", "numbered", "h2",
                                               "table", "table", "h2", "bullets"}));
    // Same report, but with the brief flag set, French as the language and a path where no crest
    // exists, so this call also covers writing without the picture.
    auto brief = slides::detail::from_markdown(md, sf::out_dir() / "report_brief.pptx", "Dunor, 2026Q1", "fr", "Dunor",
                                               true, slides::DISTRICT_DECK_SKIP, sf::no_crest());
    sf::Opened b(sf::out_dir() / "report_brief.pptx");
    EXPECT_EQ(static_cast<int>(brief.slides), b.slide_count());
    EXPECT_LT(brief.slides, whole.slides);

    // A report that is not UTF-8 writes nothing.
    fs::path bad = dir / "latin1.md";
    // Byte E9 is an accented letter in Latin-1. In UTF-8 it opens a three-byte sequence, which the
    // line break after it cannot continue, so the text is invalid.
    corvane::base::write_file_atomic(bad, "# Caf\xE9\n");
    EXPECT_THROW(slides::from_markdown(bad, dir / "latin1.pptx"), corvane::base::ValueError);
    EXPECT_FALSE(fs::exists(dir / "latin1.pptx"));
}
