// Flowed text: the line budget, subsection lines and slide titles, text
// placed under a table, and the short text set above a table.
#include <gtest/gtest.h>

#include "slides_support.hpp"

namespace sf = corvane::testing::slides_fixture;
namespace slides = corvane::core::render::slides;
using sf::Block;
using sf::Blocks;
using sf::Opened;
using sf::Rect;
using sf::Xml;

namespace {

long long in(double x) { return slides::in(x); }

// A number picks this overload and a string the next one. Giving each paragraph of a deck its own
// letter makes a failed comparison show which paragraph landed on the wrong slide.
Block para(std::size_t chars, char c = 'p') { return Block{{"kind", "para"}, {"text", std::string(chars, c)}}; }
Block para(const std::string& text) { return Block{{"kind", "para"}, {"text", text}}; }
Block h1(const std::string& t) { return Block{{"kind", "h1"}, {"text", t}}; }
Block h2(const std::string& t) { return Block{{"kind", "h2"}, {"text", t}}; }

// A one-column table that fits at 14 points: header and one row.
Block small_table(bool fit = true) {
    // Table cells live in a graphic frame and not in a text box, so the cell text x never turns up
    // in what body_of returns. That is why a slide holding just a table is expected as an empty
    // list.
    Block b = Block::parse(R"({"kind":"table","header":["A"],"rows":[[{"text":"x"}]]})");
    b["fit"] = fit;
    return b;
}

// The parentheses make [1] pick the first text box of the whole slide; without them it would apply
// once per parent element. This relies on the frame drawing its title before any other text box.
std::string title_of(const Xml& slide) { return slide.str("(//p:sp[p:nvSpPr/p:cNvSpPr/@txBox])[1]"); }

// The texts of a slide's body boxes: every text box after the frame's
// title and slide number (these decks have no footer).
std::vector<std::string> body_of(const Xml& slide) {
    std::vector<std::string> out = slide.strs("//p:sp[p:nvSpPr/p:cNvSpPr/@txBox]");
    // The size check keeps the erase inside the vector when a slide has fewer than two text boxes;
    // such a slide returns its texts unstripped.
    if (out.size() >= 2) out.erase(out.begin(), out.begin() + 2);
    return out;
}

// Content slides of a deck (the closing slide left out).
std::vector<std::vector<std::string>> bodies(const Opened& deck) {
    std::vector<std::vector<std::string>> out;
    // Slides count from 1, and stopping short of slide_count() is what drops the closing slide. A
    // deck with nothing but a closing slide gives an empty list.
    for (int n = 1; n < deck.slide_count(); ++n) out.push_back(body_of(deck.slide(n)));
    return out;
}

std::string s(std::size_t n, char c) { return std::string(n, c); }

}  // namespace

// Compares whole decks as lists of body texts, one inner list per content slide, so a text that is
// lost, repeated, reordered or moved across a slide break fails the case.
TEST(SlidesFlow, LineBudget) {
    struct Case {
        std::string name;
        Blocks blocks;
        std::vector<std::vector<std::string>> slides;
    };
    Block list16 = Block{{"kind", "bullets"}, {"items", Block::array()}};
    for (int i = 0; i < 16; ++i) list16["items"].push_back("item");
    std::string list_text;
    // The text of a box is its paragraphs run together with no separator, so sixteen items read
    // back as one string of sixteen bullets.
    for (int i = 0; i < 16; ++i) list_text += "\u2022  item";
    // Paragraphs count as well as lines: 3 + 4 + 5 = 12 lines in three paragraphs share a slide,
    // while six paragraphs of 2 lines, also 12, break after the fifth. A subheading that joins
    // pending text is drawn in the body, as in the case with ten lines; one that starts a new
    // slide goes to the title, so Sub is absent from the bodies of the case with eleven.
    const std::vector<Case> cases = {
        {"3, 4 and 5 lines share a slide", {para(300, 'a'), para(400, 'b'), para(500, 'c')},
         {{s(300, 'a'), s(400, 'b'), s(500, 'c')}}},
        {"a fourth line opens the next", {para(300, 'a'), para(400, 'b'), para(500, 'c'), para(10, 'd')},
         {{s(300, 'a'), s(400, 'b'), s(500, 'c')}, {s(10, 'd')}}},
        {"a long paragraph alone", {para(20, 'a'), para(20, 'b'), para(2000, 'c'), para(5, 'd')},
         {{s(20, 'a'), s(20, 'b')}, {s(2000, 'c')}, {s(5, 'd')}}},
        {"sixteen items alone", {list16, para(5, 'd')}, {{list_text}, {s(5, 'd')}}},
        {"six paragraphs of two lines", {para(200, 'a'), para(200, 'b'), para(200, 'c'), para(200, 'd'), para(200, 'e'), para(200, 'f')},
         {{s(200, 'a'), s(200, 'b'), s(200, 'c'), s(200, 'd'), s(200, 'e')}, {s(200, 'f')}}},
        {"ten pending lines take a subheading", {para(945, 'a'), h2("Sub"), para(5, 'b')}, {{s(945, 'a'), "Sub", s(5, 'b')}}},
        {"eleven pending lines do not", {para(1050, 'a'), h2("Sub"), para(5, 'b')}, {{s(1050, 'a')}, {s(5, 'b')}}},
        {"a subheading before a divider is never drawn", {para(5, 'a'), h2("Lost"), h1("Next"), para(5, 'b')},
         {{s(5, 'a')}, {s(5, 'b')}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bodies(sf::write(c.blocks, "flow_budget.pptx")), c.slides);
    }
    // The long paragraph's box runs below the body: 0.3 in a line and 0.12 in.
    Opened deck = sf::write({para(2000, 'c')}, "flow_long.pptx");
    // 2000 characters count as 20 lines: 0.3 x 20 + 0.12 = 6.12 in. From 1.25 in the box reaches
    // 7.37 in, past the 7.0 in where the body ends, because a single paragraph is not split over
    // slides.
    EXPECT_EQ(sf::rect(deck.slide(1), sf::box_with(s(2000, 'c'))), (Rect{in(0.5), in(1.25), in(12.333), in(6.12)}));
    // A text of 100 characters with three line feeds: one line, a 0.42 in box, four paragraphs.
    Opened feeds = sf::write({para(s(25, 'a') + "\n" + s(24, 'b') + "\n" + s(24, 'c') + "\n" + s(24, 'd'))}, "flow_feeds.pptx");
    Xml x = feeds.slide(1);
    // Boxes one and two are the title and the slide number, so the third is the first text of the
    // body.
    const std::string box = "(//p:sp[p:nvSpPr/p:cNvSpPr/@txBox])[3]";
    EXPECT_EQ(sf::rect(x, box).cy, in(0.42));
    EXPECT_EQ(x.count(box + "//a:p"), 4);
}

TEST(SlidesFlow, SlideTitles) {
    struct Case {
        std::string name;
        Blocks blocks;
        bool dividers;
        std::vector<std::string> titles;  // of the content slides
    };
    // A title joins the subsections on its slide with a middle dot and two blanks on each side,
    // and stops at three. Leading numbers go when titles are joined, as "4b. Deaths" becomes
    // "Deaths", but a lone subheading that opens its slide keeps its number. With dividers the
    // section name wins over a subsection that starts partway down.
    const std::vector<Case> cases = {
        {"lone subheading titles its slide", {h1("S"), h2("3.1 Antenatal care"), para(5, 'a'), h1("T")}, false,
         {"3.1 Antenatal care"}},
        {"joined titles lose their numbers", {h1("S"), para(5, 'x'), h2("3.1 Antenatal care"), para(5, 'a')}, false,
         {"1 Antenatal care"}},
        {"with dividers the section", {h1("S"), para(5, 'x'), h2("3.1 Antenatal care"), para(5, 'a')}, true,
         {"S"}},
        {"two subsections", {h1("S"), h2("4b. Deaths"), para(5, 'a'), h2("12 Findings"), para(5, 'b')}, false,
         {"Deaths  \u00B7  Findings"}},
        {"four subsections name three", {h1("S"), h2("1 A"), h2("2 B"), h2("3 C"), h2("4 D"), para(5, 'a')}, false,
         {"A  \u00B7  B  \u00B7  C"}},
        {"a continued subsection keeps its title", {h1("S"), h2("Sub"), para(1500, 'a'), para(300, 'b')}, false,
         {"Sub", "Sub"}},
        {"the section when no subsection", {h1("Section"), para(5, 'a')}, false, {"Section"}},
        {"nothing before any heading", {para(5, 'a')}, false, {""}},
        {"a subheading before a table titles the table", {h1("S"), h2("Table head"), small_table()}, false, {"Table head"}},
        {"a table's own title wins", {h1("S"), h2("Table head"), Block::parse(R"({"kind":"table","title":"Own","header":["A"],"rows":[]})")},
         false, {"Own"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened deck = sf::write(c.blocks, "flow_titles.pptx", "en", "", "", c.dividers);
        std::vector<std::string> titles;
        for (int n = 1; n < deck.slide_count(); ++n) {
            Xml x = deck.slide(n);
            if (x.count("//p:sp[p:nvSpPr/p:cNvSpPr/@txBox and string(p:txBody)='Thank you']")) continue;
            // A divider slide carries the section name too, so counting it would add a title that
            // belongs to no content slide.
            if (c.dividers && n == 1) continue;  // the divider slide
            titles.push_back(title_of(x));
        }
        EXPECT_EQ(titles, c.titles);
    }
    // Every subsection line of a shared slide is drawn in the body, numbers kept.
    Opened deck = sf::write({h1("S"), h2("1 A"), h2("2 B"), h2("3 C"), h2("4 D"), para(5, 'a')}, "flow_four.pptx");
    EXPECT_EQ(body_of(deck.slide(1)), (std::vector<std::string>{"1 A", "2 B", "3 C", "4 D", s(5, 'a')}));
    // Font sizes are stored in hundredths of a point, so 1800 is 18 points.
    EXPECT_EQ(deck.slide(1).str(sf::box_with("1 A") + "//a:rPr/@sz"), "1800");
}

TEST(SlidesFlow, TextUnderATable) {
    // The fitted one-row table: header and row of 276,860 EMU under TOP.
    const long long top = in(1.25);
    const long long bottom = top + 2 * 276860 + in(0.1);
    // Text under a table starts below a gap of 15% of the table's height, where that height
    // already includes the 0.1 in margin. Here it is 2 x 276,860 + 91,440 = 645,160 EMU, so the
    // gap is 96,774 EMU.
    const long long tail = bottom + static_cast<long long>(static_cast<double>(bottom - top) * 0.15);
    Block small_note{{"kind", "small"}, {"text", s(150, 's')}};
    Block box_note{{"kind", "box"}, {"text", s(150, 'b')}, {"style", "action"}};
    Opened deck = sf::write({small_table(), small_note, box_note, para(10, 'p')}, "flow_tail.pptx");
    // One content slide and the closing slide: all three texts found room under the table.
    ASSERT_EQ(deck.slide_count(), 2);
    Xml x = deck.slide(1);
    // At 117 characters a line the 150 characters need two lines: 0.27 x 2 + 0.05 = 0.59 in.
    EXPECT_EQ(sf::rect(x, sf::box_with(s(150, 's'))), (Rect{in(0.5), tail, in(12.333), in(0.59)}));
    EXPECT_EQ(x.str(sf::box_with(s(150, 's')) + "//a:rPr/@sz"), "1200");
    EXPECT_EQ(x.str(sf::box_with(s(150, 's')) + "//a:srgbClr/@val"), "5B6B7A");
    // Each text moves the tail down by its own height plus 0.08 in, so the box position depends on
    // the note drawn before it.
    const long long box_top = tail + in(0.59) + in(0.08);
    const std::string fill = "//p:sp[not(p:nvSpPr/p:cNvSpPr/@txBox) and p:spPr/a:solidFill/a:srgbClr/@val='FDF1E4']";
    EXPECT_EQ(sf::rect(x, fill), (Rect{in(0.5), box_top, in(12.333), in(0.86)}));
    EXPECT_EQ(x.str(sf::box_with(s(150, 'b')) + "//a:rPr/@sz"), "1400");
    EXPECT_EQ(x.count(sf::box_with(s(10, 'p'))), 1);

    // A text that would end below 7.0 in is queued, and so is what follows it.
    Opened full = sf::write({small_table(), para(117 * 19, 'l'), para(5, 'q')}, "flow_tail_full.pptx");
    ASSERT_EQ(full.slide_count(), 4);
    EXPECT_EQ(body_of(full.slide(2)), (std::vector<std::string>{s(117 * 19, 'l')}));
    EXPECT_EQ(body_of(full.slide(3)), (std::vector<std::string>{s(5, 'q')}));
    // A text ending exactly at 7.0 in still goes under the table.
    const long long room = top + in(5.75) - tail;  // what is left under the table
    std::size_t fitting = 0;
    // Finds the largest line count that still fits: 18 lines take 4.91 in and 19 take 5.18 in,
    // against about 4.94 in of room. The limit of 40 is well past that.
    for (std::size_t n = 1; n < 40; ++n)
        if (in(0.27 * static_cast<double>(n) + 0.05) <= room) fitting = n;
    Opened edge = sf::write({small_table(), para(117 * fitting, 'e')}, "flow_tail_edge.pptx");
    EXPECT_EQ(edge.slide_count(), 2);
    // One character more than 18 full lines opens a 19th line, which is enough to send the whole
    // paragraph to a slide of its own.
    Opened over = sf::write({small_table(), para(117 * fitting + 1, 'e')}, "flow_tail_over.pptx");
    EXPECT_EQ(over.slide_count(), 3);
    // A list after the table is queued and drops the tail.
    Opened listed = sf::write({small_table(), Block::parse(R"({"kind":"bullets","items":["one"]})"), para(5, 'z')},
                              "flow_tail_list.pptx");
    EXPECT_EQ(listed.slide_count(), 3);
    // The paragraph would fit under the table, yet it stays behind the list so that the reading
    // order is kept.
    EXPECT_EQ(body_of(listed.slide(2)), (std::vector<std::string>{"\u2022  one", s(5, 'z')}));
    // A table at 8 points (13 columns) leaves no tail.
    Block wide = Block::parse(R"({"kind":"table","header":["1","2","3","4","5","6","7","8","9","10","11","12","13"],"rows":[]})");
    Opened narrow = sf::write({wide, para(5, 'n')}, "flow_tail_narrow.pptx");
    EXPECT_EQ(narrow.slide_count(), 3);
}

TEST(SlidesFlow, ShortTextAboveATable) {
    struct Case {
        std::string name;
        Blocks blocks;
        std::vector<std::vector<std::string>> slides;  // body texts; the table slide ends with its table
    };
    Block numbered = Block::parse(R"({"kind":"numbered","items":["one"]})");
    Block bullets = Block::parse(R"({"kind":"bullets","items":["one"]})");
    // An empty inner list is a table slide with no text above it, so two inner lists mean the text
    // got a slide of its own. The total of lines does not decide alone: 630 characters in one
    // paragraph go above, two paragraphs of 300 do not. A new subheading sends the text before it
    // to its own slide, and just the text under the last one joins the table.
    const std::vector<Case> cases = {
        {"six lines go above", {para(630, 'a'), small_table()}, {{s(630, 'a')}}},
        {"two paragraphs of three lines do not", {para(300, 'a'), para(300, 'b'), small_table()},
         {{s(300, 'a'), s(300, 'b')}, {}}},
        {"a numbered list does not", {numbered, small_table()}, {{"1.  one"}, {}}},
        {"a bullet list does", {bullets, small_table()}, {{"\u2022  one"}}},
        {"A and its text first, then B's text above",
         {h2("A"), para(5, 'a'), h2("B"), para(5, 'b'), small_table()}, {{s(5, 'a')}, {s(5, 'b')}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened deck = sf::write(c.blocks, "flow_intro.pptx");
        EXPECT_EQ(bodies(deck), c.slides);
        // The table stands on the last content slide.
        EXPECT_EQ(deck.slide(deck.slide_count() - 1).count("//a:tbl"), 1);
    }
    Opened ab = sf::write({h2("A"), para(5, 'a'), h2("B"), para(5, 'b'), small_table()}, "flow_intro_ab.pptx");
    EXPECT_EQ(title_of(ab.slide(1)), "A");
    EXPECT_EQ(title_of(ab.slide(2)), "B");
    // The introduction on the first slide only; its height reserved on every slide.
    Block long_table = Block::parse(R"({"kind":"table","header":["A"],"rows":[]})");
    // Thirty rows are more than one slide holds with or without the introduction, so both decks
    // below have to continue the table.
    for (int i = 0; i < 30; ++i) long_table["rows"].push_back(Block::parse(R"([{"text":"r"}])"));
    Opened cont = sf::write({para(100, 'i'), long_table}, "flow_intro_continued.pptx");
    EXPECT_EQ(cont.slide(1).count(sf::box_with(s(100, 'i'))), 1);
    EXPECT_EQ(cont.slide(2).count(sf::box_with(s(100, 'i'))), 0);
    EXPECT_EQ(sf::rect(cont.slide(1), sf::box_with(s(100, 'i'))), (Rect{in(0.5), in(1.25), in(12.333), in(0.35)}));
    // The introduction takes 0.3 x 1 + 0.05 = 0.35 in, and the table starts 0.1 in below it. On
    // the next slide the table moves up to the top of the body.
    EXPECT_EQ(sf::rect(cont.slide(1), "//p:graphicFrame").y, in(1.25) + in(0.35) + in(0.1));
    EXPECT_EQ(sf::rect(cont.slide(2), "//p:graphicFrame").y, in(1.25));
    // 16 rows a slide under the reserved introduction, 17 without it.
    EXPECT_EQ(cont.slide(1).count("//a:tbl/a:tr"), 1 + 16);
    // The remaining 30 - 16 = 14 rows.
    EXPECT_EQ(cont.slide(2).count("//a:tbl/a:tr"), 1 + 14);
    Opened bare = sf::write({long_table}, "flow_intro_none.pptx");
    EXPECT_EQ(bare.slide(1).count("//a:tbl/a:tr"), 1 + 17);
    // No heading comes before this table, so its title is empty and just the suffix with its two
    // leading blanks is left.
    EXPECT_EQ(title_of(cont.slide(2)), "  (continued)");
}

TEST(SlidesFlow, TextTakenForATableWithoutColumnsIsKept) {
    // A paragraph, then a table with an empty header and no rows: the
    // paragraph still reaches a slide, in its place.
    Block empty = Block::parse(R"({"kind":"table","header":[],"rows":[]})");
    Opened deck = sf::write({h1("S"), para("Waiting text."), empty, para("After.")}, "flow_no_columns.pptx");
    ASSERT_EQ(deck.slide_count(), 2);
    // A table that draws nothing must not break the slide either: the paragraphs before and after
    // it share one.
    EXPECT_EQ(body_of(deck.slide(1)), (std::vector<std::string>{"Waiting text.", "After."}));
    EXPECT_EQ(title_of(deck.slide(1)), "S");
    // A null header and a row without cells must behave like the empty header above.
    Opened alone = sf::write({para("Only text."), Block::parse(R"({"kind":"table","header":null,"rows":[[]]})")},
                             "flow_no_columns_alone.pptx");
    EXPECT_EQ(body_of(alone.slide(1)), (std::vector<std::string>{"Only text."}));
}

TEST(SlidesFlow, BulletsAboveATableKeepTheirTitle) {
    Block bullets = Block::parse(R"({"kind":"bullets","title":"Main points","items":["one","two"]})");
    Opened deck = sf::write({bullets, small_table()}, "flow_intro_bullets.pptx");
    ASSERT_EQ(deck.slide_count(), 2);
    Xml x = deck.slide(1);
    const std::string list = "//p:sp[p:nvSpPr/p:cNvSpPr/@txBox and contains(string(p:txBody),'one')]";
    // The list's title is the first paragraph of the same box, so it adds a line to the height
    // that pushes the table down.
    EXPECT_EQ(x.strs(list + "//a:p"), (std::vector<std::string>{"Main points", "\u2022  one", "\u2022  two"}));
    EXPECT_EQ(x.str(list + "//a:p[1]/a:r/a:rPr/@b"), "1");
    EXPECT_EQ(x.str(list + "//a:p[1]//a:srgbClr/@val"), "17293B");
    // Three lines counted (title and two items): the table stands below them.
    EXPECT_EQ(sf::rect(x, list).cy, in(0.3 * 3 + 0.05));
    EXPECT_EQ(sf::rect(x, "//p:graphicFrame").y, in(1.25) + in(0.95) + in(0.1));
}

TEST(SlidesFlow, BoxesAndLists) {
    Opened deck = sf::write(sf::parse(R"([{"kind":"box","text":"Note"},{"kind":"box","text":"Act","style":"action"},
        {"kind":"box","text":"Other","style":"other"},{"kind":"para","text":"P","style":"action"},
        {"kind":"numbered","title":"Steps","items":["a","b"]}])"), "flow_boxes.pptx");
    Xml x = deck.slide(1);
    // Shapes that are not text boxes, in drawing order. XPath counts from 1 and the first is the
    // rule under the title, so box k has its fill at 2k and its edge at 2k + 1.
    const std::string rects = "(//p:sp[not(p:nvSpPr/p:cNvSpPr/@txBox)])";
    auto fill = [&](int i) { return x.str(rects + "[" + std::to_string(i) + "]/p:spPr/a:solidFill/a:srgbClr/@val"); };
    // rule, then each box and its edge
    EXPECT_EQ(fill(2), "E8EEF3");
    EXPECT_EQ(fill(3), "2E6A9A");
    EXPECT_EQ(fill(4), "FDF1E4");
    EXPECT_EQ(fill(5), "E8833A");
    // An unknown style gets the same fill as a box with no style.
    EXPECT_EQ(fill(6), "E8EEF3");
    // One rule and three boxes of two shapes make seven, so an eighth would have to come from the
    // paragraph, whose style must have no effect.
    EXPECT_EQ(fill(8), "");  // the paragraph draws no box
    EXPECT_EQ(sf::rect(x, rects + "[2]"), (Rect{in(0.5), in(1.25), in(12.333), in(0.72)}));
    EXPECT_EQ(sf::rect(x, rects + "[3]").cx, in(0.07));
    // The text is inset 0.2 in from the left, past the 0.07 in edge, and 0.04 in from the top.
    EXPECT_EQ(sf::rect(x, sf::box_with("Note")), (Rect{in(0.5) + in(0.2), in(1.25) + in(0.04), in(12.333) - in(0.3), in(0.72)}));
    const std::string list = "//p:sp[p:nvSpPr/p:cNvSpPr/@txBox and contains(string(p:txBody),'Steps')]";
    EXPECT_EQ(x.strs(list + "//a:p"), (std::vector<std::string>{"Steps", "1.  a", "2.  b"}));
    EXPECT_EQ(x.strs(list + "//a:p/a:pPr/a:spcAft/a:spcPts/@val"), (std::vector<std::string>{"500", "500"}));
}

// A list taller than the body, measured with the shipped fonts, continues on
// the next slide under the same title with "(continued)", its numbers going
// on; each slide's list box ends inside the body.
TEST(SlidesFlow, ListThatDoesNotFitContinues) {
    struct Case {
        std::string name, kind, lang;
        std::size_t items, chars;
        std::vector<std::string> titles;  // of the list's slides
    };
    const std::vector<Case> cases = {
        {"ten numbered items of three lines", "numbered", "en", 10, 260,
         {"Priority actions", "Priority actions  (continued)"}},
        {"the same in French", "numbered", "fr", 10, 260, {"Priority actions", "Priority actions  (suite)"}},
        {"twelve bullets of one line fit", "bullets", "en", 12, 40, {"Priority actions"}},
        {"thirty bullets of one line", "bullets", "en", 30, 40, {"Priority actions", "Priority actions  (continued)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Block list{{"kind", c.kind}, {"items", Block::array()}};
        for (std::size_t k = 0; k < c.items; ++k) {
            std::string item = "item " + std::to_string(k + 1);
            while (item.size() < c.chars) item += " word";
            list["items"].push_back(item);
        }
        Opened deck = sf::write({h1("Priority actions"), list, h1("Next"), para(5, 'z')}, "flow_list.pptx", c.lang);
        std::vector<std::string> titles;
        std::size_t shown = 0;
        for (int n = 1; n < deck.slide_count(); ++n) {
            Xml x = deck.slide(n);
            const std::string title = title_of(x);
            // Skips the slide of the section that follows the list.
            if (title.rfind("Priority actions", 0) != 0) continue;
            titles.push_back(title);
            const std::string box = "(//p:sp[p:nvSpPr/p:cNvSpPr/@txBox])[3]";
            const Rect r = sf::rect(x, box);
            // 1.25 + 5.75 = 7.0 in is the bottom of the body.
            EXPECT_LE(r.y + r.cy, in(1.25) + in(5.75)) << title;
            // The numbers go on where the slide before stopped.
            const std::string first = x.str("string(" + box + "/p:txBody/a:p[1])");
            const std::string marker = c.kind == "numbered" ? std::to_string(shown + 1) + ".  " : "\u2022  ";
            EXPECT_EQ(first.substr(0, marker.size() + 4), marker + "item") << title;
            shown += static_cast<std::size_t>(x.count(box + "/p:txBody/a:p"));
        }
        EXPECT_EQ(titles, c.titles);
        // Each item is one paragraph, so the sum over the slides shows that none was dropped or
        // drawn twice at a break.
        EXPECT_EQ(shown, c.items);
    }
}
