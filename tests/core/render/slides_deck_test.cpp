// The deck record and its slides: counts, errors, the cover and letterhead,
// the content-slide frame, dividers, the closing slide, pictures, tiles,
// tile grids and charts, each read back from the written file.
#include <gtest/gtest.h>

#include "office/errors.hpp"
#include "slides_support.hpp"

namespace t = corvane::testing;
namespace sf = corvane::testing::slides_fixture;
namespace slides = corvane::core::render::slides;
namespace fs = std::filesystem;
using sf::Block;
using sf::Blocks;
using sf::Opened;
using sf::Rect;
using sf::Xml;

namespace {

// Inches to EMU, 914400 to the inch, so in(7.5) is 6858000. Positions are compared exactly, with
// no tolerance.
long long in(double x) { return slides::in(x); }

// The parentheses matter: they take the first match in the whole slide, where a bare [1] would
// mean the first within each parent. The result is the hex value of a solid fill.
std::string shape_rgb(const Xml& x, const std::string& shape) {
    return x.str("(" + shape + ")[1]/p:spPr/a:solidFill/a:srgbClr/@val");
}

// Rectangles (not text boxes) of a slide, in drawing order.
std::vector<Rect> rectangles(const Xml& x) {
    // The order in the file is the order of drawing, so later entries lie on top. XPath counts
    // from 1 and the vector from 0: r[2] here is the shape addressed as [3] in the tests.
    std::vector<Rect> out;
    int n = x.count("//p:sp[not(p:nvSpPr/p:cNvSpPr/@txBox)]");
    for (int i = 1; i <= n; ++i) out.push_back(sf::rect(x, "(//p:sp[not(p:nvSpPr/p:cNvSpPr/@txBox)])[" + std::to_string(i) + "]"));
    return out;
}

}  // namespace

// Counts are taken with the closing slide, which is added when the blocks contain none.
TEST(SlidesDeck, SlideSizeAndCounts) {
    struct Case {
        std::string name;
        std::string blocks;
        int slides;
        int closing_at;  // the slide that thanks, from 1
    };
    // "closing mid-list" shows the rule: a, closing, b gives three slides with the thanks on the
    // second, and no further one at the end. Kinds are matched with their case, so "Para" is
    // skipped. Headings without content after them and a chart without categories add no slide.
    const std::vector<Case> cases = {
        {"empty", "[]", 1, 1},
        {"cover only", R"([{"kind":"cover","title":"T"}])", 2, 2},
        {"closing last", R"([{"kind":"para","text":"a"},{"kind":"closing"}])", 2, 2},
        {"closing mid-list", R"([{"kind":"para","text":"a"},{"kind":"closing"},{"kind":"para","text":"b"}])", 3, 2},
        {"two closings", R"([{"kind":"closing"},{"kind":"closing"}])", 2, 1},
        {"unknown kinds skipped", R"([{"kind":"divider","text":"x"},{"kind":"subheading","text":"y"},{"kind":"Para","text":"z"}])", 1, 1},
        {"h1 without dividers adds nothing", R"([{"kind":"h1","text":"S"}])", 1, 1},
        {"trailing h2 shows nothing", R"([{"kind":"para","text":"a"},{"kind":"h2","text":"S"}])", 2, 2},
        {"empty chart", R"([{"kind":"para","text":"a"},{"kind":"chart","categories":[],"series":[{"name":"s","values":[]}]}])", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened deck = sf::write(sf::parse(c.blocks), "count.pptx");
        EXPECT_EQ(deck.slide_count(), c.slides);
        EXPECT_EQ(deck.zip_slides(), c.slides);
        // Looks on the slide where the closing should be, so a closing slide that is added in the
        // wrong place fails even when the total is right.
        EXPECT_EQ(deck.slide(c.closing_at).count(sf::box_with("Thank you")), 1);
        Xml p(deck.file(), "ppt/presentation.xml");
        // 13.333 x 7.5 inches in EMU. The width is the converted 13.333, not an exact third, and
        // full-width shapes repeat the same number.
        EXPECT_EQ(p.str("//p:sldSz/@cx"), "12191695");
        EXPECT_EQ(p.str("//p:sldSz/@cy"), "6858000");
    }
    // Extra keys change nothing; the saved folder chain is created.
    fs::path nested = sf::out_dir("nested/a/b") / ".." / "c" / "deck.pptx";
    // Removed after the path was put together, so the folders have to be created by the write
    // itself.
    fs::remove_all(sf::out_dir("nested"));
    auto w = slides::write(sf::parse(R"([{"kind":"para","text":"a","band":"x","word_only":true}])"), nested);
    // The path comes back as it was given, with its ".." still in it.
    EXPECT_EQ(w.pptx, corvane::base::path_text(nested));
    EXPECT_EQ(w.slides, 2u);
    EXPECT_TRUE(fs::exists(nested));
}

TEST(SlidesDeck, LanguageChoice) {
    // Only the exact "fr" selects French. "FR" gives English here, whereas d::render accepts it as
    // French, so a language code must be in lower case before it reaches a deck.
    const std::vector<std::pair<std::string, std::string>> cases = {{"fr", "Merci"}, {"FR", "Thank you"}, {"en", "Thank you"},
                                                                    {"de", "Thank you"}, {"", "Thank you"}};
    for (const auto& [lang, thanks] : cases) {
        slides::Deck deck("", lang);
        EXPECT_EQ(deck.T("Thank you", "Merci"), thanks) << lang;
    }
    // An empty list of blocks still gives the closing slide, which is all this check needs.
    Opened fr = sf::write({}, "closing_fr.pptx", "fr", "Pied de page");
    Xml x = fr.slide(1);
    EXPECT_EQ(x.count(sf::box_with("Questions et discussion")), 1);
    EXPECT_EQ(sf::rect(x, sf::box_with("Pied de page")), (Rect{in(0.5), in(5.35), in(12.333), in(0.5)}));
    // DrawingML sizes are in hundredths of a point: 1500 is 15 pt.
    EXPECT_EQ(x.str(sf::box_with("Pied de page") + "//a:rPr/@sz"), "1500");
}

TEST(SlidesDeck, BadBlocksStopTheDeckAndWriteNothing) {
    struct Case {
        std::string name;
        std::string blocks;
        std::string missing;  // the key named, or "" for another error
    };
    // The first group lacks a required key and must name it; the second has the key with a value
    // that cannot be used. A null header fill is an error, not the same as leaving the key out,
    // and two values for one category are refused, while a short list is padded.
    const std::vector<Case> cases = {
        {"no kind", R"([{"text":"a"}])", "kind"},
        {"cover without title", R"([{"kind":"cover"}])", "title"},
        {"para without text", R"([{"kind":"para"}])", "text"},
        {"list without items", R"([{"kind":"bullets","title":"x"}])", "items"},
        {"table without rows", R"([{"kind":"table","header":["a"]}])", "rows"},
        {"table without header", R"([{"kind":"table","rows":[]}])", "header"},
        {"cell without text", R"([{"kind":"table","header":["a"],"rows":[[{"fill":"00B050"}]]}])", "text"},
        {"chart without series", R"([{"kind":"chart","categories":["a"]}])", "series"},
        {"series without name", R"([{"kind":"chart","categories":["a"],"series":[{"values":[1]}]}])", "name"},
        {"picture without path", R"([{"kind":"picture"}])", "path"},
        {"tiles item of two", R"([{"kind":"tiles","items":[["1","a","b"],["2","c"]]}])", ""},
        {"bad cell fill", R"([{"kind":"table","header":["a"],"rows":[[{"text":"x","fill":"GG0000"}]]}])", ""},
        {"bad header fill", R"([{"kind":"table","header":["a"],"rows":[],"header_fill":"123"}])", ""},
        {"null header fill", R"([{"kind":"table","header":["a"],"rows":[],"header_fill":null}])", ""},
        {"bad tile ink", R"([{"kind":"tilegrid","rows":[[{"figure":"1","fill":"BBF7D0","ink":"black"}]]}])", ""},
        {"bad key fill", R"([{"kind":"table","header":["a"],"rows":[],"legend_keys":[["K",[["zz","x"]]]]}])", ""},
        {"bad bar colour", R"([{"kind":"chart","categories":["a"],"series":[{"name":"s","values":[1],"colours":["12345"]}]}])", ""},
        {"empty series colour", R"([{"kind":"chart","categories":["a"],"series":[{"name":"s","values":[1],"colours":""}]}])", ""},
        {"too many values", R"([{"kind":"chart","categories":["a"],"series":[{"name":"s","values":[1,2]}]}])", ""},
        {"too many colours", R"([{"kind":"chart","categories":["a"],"series":[{"name":"s","values":[1],"colours":["00B050","00B050"]}]}])", ""},
        {"value not a number", R"([{"kind":"chart","categories":["a"],"series":[{"name":"s","values":["n/a"]}]}])", ""},
        {"details not pairs", R"([{"kind":"cover","title":"T","details":[["a","b","c"]]}])", ""},
        {"group past the columns", R"([{"kind":"table","header":["a","b"],"rows":[],"groups":[["G",2]]}])", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = sf::out_dir("bad") / "bad.pptx";
        // Removed first, so that a file from the previous case cannot pass for one written by this
        // one.
        fs::remove(file);
        // A missing key must be reported with its name; a plain ValueError is accepted only for
        // the cases that name no key. Any other exception type leaves the loop and fails the test.
        try {
            slides::write(sf::parse(c.blocks), file);
            ADD_FAILURE() << "no error";
        } catch (const slides::MissingKey& e) {
            EXPECT_EQ(e.key(), c.missing);
        } catch (const corvane::base::ValueError& e) {
            EXPECT_EQ(c.missing, "") << e.what();
        }
        // The faulty block is found before anything reaches the disk, so no half-made deck is
        // left.
        EXPECT_FALSE(fs::exists(file));
    }
    // A file that is no picture.
    fs::path junk = sf::out_dir("bad") / "junk.png";
    // The file exists but cannot be read as an image, and that is an error. A path that leads
    // nowhere is treated more gently: the block is skipped, as PictureSizes shows.
    corvane::base::write_file_atomic(junk, "not a picture");
    fs::path file = sf::out_dir("bad") / "junk.pptx";
    fs::remove(file);
    Blocks blocks = {Block{{"kind", "picture"}, {"path", corvane::base::path_text(junk)}}};
    EXPECT_THROW(slides::write(blocks, file), corvane::base::ValueError);
    EXPECT_FALSE(fs::exists(file));
}

TEST(SlidesDeck, LockedTargetKeepsTheOldFile) {
    fs::path dir = sf::out_dir("locked");
    fs::path file = dir / "held.pptx";
    fs::remove(file);
    // Needs a folder without a lock, otherwise this first write would already be refused.
    slides::write(sf::parse(R"([{"kind":"para","text":"first"}])"), file);
    const std::string before = corvane::base::read_file(file);
    // The name follows LibreOffice's pattern for a document that is open: ".~lock.", the file name
    // and "#". Its presence is what makes the second write fail.
    fs::path lock = dir / ".~lock.held.pptx#";
    corvane::base::write_file_atomic(lock, "held");
    EXPECT_THROW(slides::write(sf::parse(R"([{"kind":"para","text":"second"}])"), file), corvane::office::FileLockedError);
    EXPECT_EQ(corvane::base::read_file(file), before);
    // The folder outlives the test, so a lock left behind would stop the first write of the next
    // run.
    fs::remove(lock);
}

TEST(SlidesDeck, CoverAndLetterhead) {
    const Blocks blocks = sf::parse(R"([{"kind":"cover","kicker":"Feedback letter","title":"Malaria review",
        "subtitle":"Sub","period":"2026Q1","details":[["Facilities",42],["B","2"],["C","3"],["D","4"],["E","5"]]}])");
    // The same cover with and without a crest. Apart from the crest area the expectations are
    // shared, so a missing picture must not move anything else.
    for (bool with_crest : {false, true}) {
        SCOPED_TRACE(with_crest);
        Opened deck = sf::write(blocks, with_crest ? "cover_crest.pptx" : "cover_plain.pptx", "en", "", "Dunor", false, with_crest);
        Xml x = deck.slide(1);
        // The letterhead is drawn first: the first text box is the French half on the left, the
        // second the English half on the right. Both appear whatever the language of the deck.
        const std::string fr = "(//p:sp[p:nvSpPr/p:cNvSpPr/@txBox])[1]";
        const std::string en = "(//p:sp[p:nvSpPr/p:cNvSpPr/@txBox])[2]";
        EXPECT_EQ(sf::rect(x, fr), (Rect{in(0.4), in(0.25), in(4.4), in(1.9)}));
        EXPECT_EQ(sf::rect(x, en), (Rect{in(8.53), in(0.25), in(4.4), in(1.9)}));
        EXPECT_EQ(x.count(fr + "//a:p"), 5);
        // The fifth line is built from the deck's scope, in capitals; the block itself has none
        // here.
        EXPECT_EQ(x.str("(" + fr + "//a:p)[5]"), "DISTRICT DE SANT\u00C9 DE DUNOR");
        EXPECT_EQ(x.str("(" + en + "//a:p)[5]"), "DUNOR HEALTH DISTRICT");
        EXPECT_EQ(x.str("(" + en + "//a:p)[4]"), "LOWMARCH REGIONAL DELEGATION FOR PUBLIC HEALTH");
        // The motto alone is italic and not bold; every line centred, 1 pt after.
        EXPECT_EQ(x.str("(" + fr + "//a:p)[2]/a:r/a:rPr/@i"), "1");
        EXPECT_EQ(x.str("(" + fr + "//a:p)[2]/a:r/a:rPr/@b"), "0");
        EXPECT_EQ(x.count(fr + "//a:p[a:r/a:rPr/@i='1']"), 1);
        // Spacing is in hundredths of a point as well, so 100 is 1 pt.
        EXPECT_EQ(x.count(en + "//a:p[a:pPr/@algn='ctr' and a:pPr/a:spcAft/a:spcPts/@val='100']"), 5);
        EXPECT_EQ(x.str(fr + "//a:rPr/@sz"), "1050");
        if (with_crest) {
            EXPECT_EQ(x.count("//p:pic"), 1);
            // The width is not compared, because it follows from the proportions of the picture;
            // height and position are fixed.
            Rect r = sf::rect(x, "//p:pic");
            EXPECT_EQ(r.x, in(5.92));
            EXPECT_EQ(r.y, in(0.2));
            EXPECT_EQ(r.cy, in(1.6));
            EXPECT_EQ(x.count(sf::box_with("KOLVARA")), 0);
        } else {
            EXPECT_EQ(x.count("//p:pic"), 0);
            // Without a crest a text box fills the gap between the two halves.
            EXPECT_EQ(sf::rect(x, sf::box_with("KOLVARA")), (Rect{in(5.4), in(0.7), in(2.5), in(0.6)}));
            EXPECT_EQ(x.str(sf::box_with("KOLVARA") + "//a:rPr/@sz"), "1600");
            EXPECT_EQ(x.str(sf::box_with("KOLVARA") + "//a:pPr/@algn"), "ctr");
        }
        std::vector<Rect> r = rectangles(x);
        ASSERT_EQ(r.size(), 2u);
        // The band runs from 2.25 to 5.40 inches over the full width, and the strip covers its
        // left edge. The details box starts below it at 5.65.
        EXPECT_EQ(r[0], (Rect{0, in(2.25), 12191695, in(3.15)}));
        EXPECT_EQ(r[1], (Rect{0, in(2.25), in(0.25), in(3.15)}));
        // The kicker is put into capitals on the slide, so it is searched for in capitals.
        EXPECT_EQ(sf::rect(x, sf::box_with("FEEDBACK LETTER")), (Rect{in(0.9), in(2.45), in(11.5), in(0.45)}));
        EXPECT_EQ(sf::rect(x, sf::box_with("Malaria review")), (Rect{in(0.9), in(2.45) + in(0.45), in(11.8), in(1.4)}));
        EXPECT_EQ(x.str(sf::box_with("Malaria review") + "//a:bodyPr/@anchor"), "ctr");
        EXPECT_EQ(sf::rect(x, sf::box_with("Sub")).y, in(2.45) + in(1.85));
        EXPECT_EQ(sf::rect(x, sf::box_with("2026Q1")).y, in(2.45) + in(2.35));
        const std::string details = "//p:sp[contains(string(p:txBody),'Facilities')]";
        EXPECT_EQ(sf::rect(x, details), (Rect{in(0.9), in(5.65), in(11.8), in(1.4)}));
        // Five details are given and three are shown: the rest are dropped without an error. The
        // number 42 is accepted and printed like text.
        EXPECT_EQ(x.strs(details + "//a:p"), (std::vector<std::string>{"Facilities: 42", "B: 2", "C: 3"}));
        EXPECT_EQ(x.str(details + "//a:r[1]/a:rPr/@b"), "1");
        EXPECT_EQ(x.str(details + "//a:r[1]/a:t"), "Facilities:");
        EXPECT_EQ(x.str(details + "//a:r[2]/a:rPr/@b"), "0");
    }
}

TEST(SlidesDeck, LetterheadScopes) {
    // The block's scope goes before the deck's, as {"REGION", "Dunor"} shows. It is trimmed and
    // compared without case, and both the French and the English name of the region are known.
    // With no scope at all the region is used; other names become a district, and accented letters
    // are put into capitals too.
    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> cases = {
        // block scope, deck scope, French fifth line, English fifth line
        {"", "", "R\u00C9GION DU BASMARCHE", "LOWMARCH REGION"},
        {"REGION", "Dunor", "R\u00C9GION DU BASMARCHE", "LOWMARCH REGION"},
        {" region ", "", "R\u00C9GION DU BASMARCHE", "LOWMARCH REGION"},
        {"Lowmarch", "", "R\u00C9GION DU BASMARCHE", "LOWMARCH REGION"},
        {"basmarche", "", "R\u00C9GION DU BASMARCHE", "LOWMARCH REGION"},
        {"", "Dunor", "DISTRICT DE SANT\u00C9 DE DUNOR", "DUNOR HEALTH DISTRICT"},
        {"\u00C9vora", "", "DISTRICT DE SANT\u00C9 DE \u00C9VORA", "\u00C9VORA HEALTH DISTRICT"},
    };
    for (const auto& [block_scope, deck_scope, fr, en] : cases) {
        SCOPED_TRACE(block_scope + "/" + deck_scope);
        Block cover{{"kind", "cover"}, {"title", "T"}};
        // An empty scope is left out of the block altogether, so these cases test the fallback for
        // an absent key.
        if (!block_scope.empty()) cover["scope"] = block_scope;
        Opened deck = sf::write({cover}, "scope.pptx", "fr", "", deck_scope);
        Xml x = deck.slide(1);
        EXPECT_EQ(x.str("((//p:sp[p:nvSpPr/p:cNvSpPr/@txBox])[1]//a:p)[5]"), fr);
        EXPECT_EQ(x.str("((//p:sp[p:nvSpPr/p:cNvSpPr/@txBox])[2]//a:p)[5]"), en);
    }
    // A cover of a title only: letterhead, band, strip and title, nothing else.
    Opened bare = sf::write(sf::parse(R"([{"kind":"cover","title":"Only"}])"), "cover_bare.pptx");
    // Two letterhead boxes, one text box where the crest would be, band and strip, and the title:
    // six shapes. Kicker, subtitle, period and details leave no empty boxes behind.
    EXPECT_EQ(bare.slide(1).count("//p:sp"), 2 + 1 + 2 + 1);
}

TEST(SlidesDeck, ContentSlideFrame) {
    for (bool with_crest : {false, true}) {
        Opened deck = sf::write(sf::parse(R"([{"kind":"cover","title":"T"},{"kind":"h1","text":"Section"},
            {"kind":"para","text":"Body"}])"), "frame.pptx", "en", "The footer", "", false, with_crest);
        // The cover is slide 1. The h1 makes no slide of its own here but becomes the title of the
        // next content slide.
        Xml x = deck.slide(2);
        EXPECT_EQ(sf::rect(x, sf::box_with("Section")), (Rect{in(0.5), in(0.3), in(11.3), in(0.7)}));
        EXPECT_EQ(x.str(sf::box_with("Section") + "//a:bodyPr/@anchor"), "b");
        EXPECT_EQ(x.str(sf::box_with("Section") + "//a:rPr/@sz"), "2600");
        EXPECT_EQ(x.str(sf::box_with("Section") + "//a:latin/@typeface"), "Cambria");
        std::vector<Rect> r = rectangles(x);
        ASSERT_EQ(r.size(), 1u);
        // The line under the title is a thin rectangle, its height given directly in EMU. It is
        // the first rectangle on a content slide, so tiles start at r[1].
        EXPECT_EQ(r[0], (Rect{in(0.5), in(1.02), in(12.333), 28000}));
        EXPECT_EQ(sf::rect(x, sf::box_with("The footer")), (Rect{in(0.5), in(7.08), in(10.5), in(0.3)}));
        // The cover counts in the numbering, so the first content slide shows 2.
        EXPECT_EQ(sf::rect(x, sf::box_with("2")), (Rect{in(11.4), in(7.08), in(1.43), in(0.3)}));
        EXPECT_EQ(x.str(sf::box_with("2") + "//a:pPr/@algn"), "r");
        // A text box is as high as its lines: 0.3 inch for one line plus 0.12 of padding.
        EXPECT_EQ(sf::rect(x, sf::box_with("Body")), (Rect{in(0.5), in(1.25), in(12.333), in(0.3 * 1 + 0.12)}));
        EXPECT_EQ(x.count("//p:pic"), with_crest ? 1 : 0);
        if (with_crest) {
            Rect c = sf::rect(x, "//p:pic");
            EXPECT_EQ(c.x, in(12.12));
            EXPECT_EQ(c.y, in(0.2));
            EXPECT_EQ(c.cy, in(0.75));
            EXPECT_EQ(c.cx, in(1.0));  // 400 x 300 pixels at 0.75 in high
        }
    }
    // Without a footer there is no footer box; text before any heading has an empty title.
    Opened bare = sf::write(sf::parse(R"([{"kind":"para","text":"Body"}])"), "frame_bare.pptx");
    EXPECT_EQ(bare.slide(1).count("//p:sp[p:nvSpPr/p:cNvSpPr/@txBox]"), 3);  // title, body, number
    // The title box is there even when its text is empty, which keeps the order of the boxes the
    // same on content slides.
    EXPECT_EQ(bare.slide(1).str("(//p:sp[p:nvSpPr/p:cNvSpPr/@txBox])[1]"), "");
}

TEST(SlidesDeck, DividerAndClosing) {
    // Traced: "before" is slide 1, then the dividers One, Two and Three on slides 2 to 4, "after"
    // on 5 and the closing on 6. The h2 is overtaken by the next h1 before any content, so it
    // never shows.
    Opened deck = sf::write(sf::parse(R"([{"kind":"para","text":"before"},{"kind":"h1","text":"One"},{"kind":"h1","text":"**Two**\nlines"},
        {"kind":"h2","text":"never drawn"},{"kind":"h1","text":"Three"},{"kind":"para","text":"after"}])"),
                            "dividers.pptx", "en", "Foot", "", true, true);
    ASSERT_EQ(deck.slide_count(), 6);
    EXPECT_EQ(deck.slide(1).count(sf::box_with("before")), 1);
    Xml d = deck.slide(2);
    std::vector<Rect> r = rectangles(d);
    ASSERT_EQ(r.size(), 3u);
    // The background is a rectangle over the whole slide, drawn first so that band and strip lie
    // on top of it.
    EXPECT_EQ(r[0], (Rect{0, 0, 12191695, 6858000}));
    EXPECT_EQ(r[1], (Rect{0, in(2.9), 12191695, in(1.7)}));
    EXPECT_EQ(r[2], (Rect{0, in(2.9), in(0.25), in(1.7)}));
    EXPECT_EQ(sf::rect(d, sf::box_with("One")), (Rect{in(0.9), in(2.9), in(11.8), in(1.7)}));
    EXPECT_EQ(d.str(sf::box_with("One") + "//a:rPr/@sz"), "3400");
    Rect crest = sf::rect(d, "//p:pic");
    EXPECT_EQ(crest.x, in(12.12));
    EXPECT_EQ(crest.y, in(0.25));
    Xml two = deck.slide(3);
    // The line break splits the title into two paragraphs, and the two asterisks become a bold run
    // and do not appear as text.
    EXPECT_EQ(two.count("//p:sp[p:nvSpPr/p:cNvSpPr/@txBox]//a:p[a:r]"), 2);
    EXPECT_EQ(two.str("(//a:r[a:t='Two'])/a:rPr/@b"), "1");
    // The heading appears twice in the deck, on its divider and again as the title of the content
    // that follows.
    EXPECT_EQ(deck.slide(5).count(sf::box_with("Three")), 1);
    EXPECT_EQ(deck.slide(5).count(sf::box_with("after")), 1);

    Xml c = deck.slide(6);
    // The closing slide has a larger crest of its own, 2.4 inches high against 0.75 in the frame
    // of a content slide.
    Rect big = sf::rect(c, "//p:pic");
    EXPECT_EQ(big.x, in(5.47));
    EXPECT_EQ(big.y, in(0.75));
    EXPECT_EQ(big.cy, in(2.4));
    EXPECT_EQ(sf::rect(c, sf::box_with("Thank you")), (Rect{in(0.5), in(3.35), in(12.333), in(1.1)}));
    EXPECT_EQ(c.str(sf::box_with("Thank you") + "//a:rPr/@sz"), "5400");
    EXPECT_EQ(sf::rect(c, sf::box_with("Questions and discussion")), (Rect{in(0.5), in(4.45), in(12.333), in(0.6)}));
    EXPECT_EQ(sf::rect(c, sf::box_with("Foot")), (Rect{in(0.5), in(5.35), in(12.333), in(0.5)}));
    std::vector<Rect> bands = rectangles(c);
    ASSERT_EQ(bands.size(), 2u);
    // The foot band ends exactly at the lower edge: 7.2 + 0.3 = 7.5 inches.
    EXPECT_EQ(bands[0], (Rect{0, in(7.2), 12191695, in(0.3)}));
    EXPECT_EQ(bands[1], (Rect{0, in(7.2), in(2.0), in(0.3)}));
    // Without a footer the closing slide has two text lines.
    Opened plain = sf::write({}, "closing_plain.pptx");
    EXPECT_EQ(plain.slide(1).count("//p:sp[p:nvSpPr/p:cNvSpPr/@txBox]"), 2);
}

TEST(SlidesDeck, PictureSizes) {
    fs::path dir = sf::out_dir("picture_sizes");
    struct Case {
        int w, h;
        std::string caption;
        Rect pic;
    };
    // The full text width, 11277295 EMU, the limit for wide pictures.
    const long long body_w = in(12.333);
    // A picture fills the width unless it would be higher than 5.65 inches, or 5.25 with a
    // caption. 1000x250 fits: 11277295 / 4 = 2819323. 100x50 would need 5638647, so the height is
    // held at 5166360 and the width becomes twice that, centred. The one unit missing at 300x100
    // is rounding.
    const std::vector<Case> cases = {
        {1000, 250, "", {in(0.5), in(1.25), body_w, 2819323}},
        {300, 100, "", {in(0.5), in(1.25), body_w - 1, 3759098}},
        {100, 50, "", {in(0.5) + (body_w - 10332720) / 2, in(1.25), 10332720, 5166360}},
        {800, 600, "Caption", {in(0.5) + (body_w - 6400800) / 2, in(1.25), 6400800, 4800600}},
        {800, 600, "", {in(0.5) + (body_w - 6888480) / 2, in(1.25), 6888480, 5166360}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + c.caption);
        fs::path png = dir / (std::to_string(c.w) + "x" + std::to_string(c.h) + ".png");
        t::render_fixture::write_png(png, c.w, c.h);
        Block b{{"kind", "picture"}, {"path", corvane::base::path_text(png)}};
        // The key is added only for a real caption, so the other cases test a block without one.
        if (!c.caption.empty()) b["caption"] = c.caption;
        Opened deck = sf::write({b}, "picture.pptx");
        Xml x = deck.slide(1);
        EXPECT_EQ(sf::rect(x, "//p:pic"), c.pic);
        if (!c.caption.empty()) {
            Rect cap = sf::rect(x, sf::box_with(c.caption));
            // The caption hangs from the lower edge of the picture as drawn, 0.05 inch below it,
            // and so moves up with a flat picture.
            EXPECT_EQ(cap, (Rect{in(0.5), in(1.25) + c.pic.cy + in(0.05), body_w, in(0.45)}));
            EXPECT_EQ(x.str(sf::box_with(c.caption) + "//a:pPr/@algn"), "ctr");
            EXPECT_EQ(x.str(sf::box_with(c.caption) + "//a:rPr/@sz"), "1200");
        }
    }
    // A missing file adds no slide, but the text before it is laid out.
    Block missing{{"kind", "picture"}, {"path", corvane::base::path_text(dir / "none.png")}, {"caption", "x"}};
    Opened deck = sf::write({Block{{"kind", "para"}, {"text", "waiting"}}, missing}, "picture_missing.pptx");
    // One slide for the waiting text and the closing one. The skipped picture leaves neither a
    // slide nor its caption.
    EXPECT_EQ(deck.slide_count(), 2);
    EXPECT_EQ(deck.slide(1).count(sf::box_with("waiting")), 1);
}

TEST(SlidesDeck, TilesRow) {
    Opened deck = sf::write(sf::parse(R"([{"kind":"h2","text":"Figures"},
        {"kind":"tiles","items":[["85%","A","sub a"],["12345678","B",""],["3","C","c"]]},
        {"kind":"tiles","items":[["1","a","x"],["2","b","x"],["3","c","x"],["4","d","x"],["5","e","x"]]},
        {"kind":"tiles","items":[]}])"), "tiles.pptx");
    // Three tiles blocks and the closing slide; the block without items still takes a slide.
    ASSERT_EQ(deck.slide_count(), 4);
    Xml x = deck.slide(1);
    EXPECT_EQ(x.str("(//p:sp[p:nvSpPr/p:cNvSpPr/@txBox])[1]"), "Figures");
    std::vector<Rect> r = rectangles(x);
    // The line under the title, then for each of the three tiles its body and its stripe.
    ASSERT_EQ(r.size(), 1u + 6);
    // Three tiles share the text width less two gaps of 0.22 inch: (11277295 - 402336) / 3 =
    // 3624986, rounded down.
    const long long w = 3624986;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r[1 + 2 * i], (Rect{in(0.5) + i * (w + in(0.22)), in(1.25) + in(0.05), w, in(2.6)}));
        EXPECT_EQ(r[2 + 2 * i], (Rect{in(0.5) + i * (w + in(0.22)), in(1.25) + in(0.05), w, in(0.07)}));
    }
    std::vector<std::string> stripes;
    // XPath positions 3, 5 and 7 are the stripes: the title line is 1, and each tile adds body and
    // stripe.
    for (int i = 0; i < 3; ++i)
        stripes.push_back(shape_rgb(x, "(//p:sp[not(p:nvSpPr/p:cNvSpPr/@txBox)])[" + std::to_string(3 + 2 * i) + "]"));
    EXPECT_EQ(stripes, (std::vector<std::string>{"2E5E8C", "17293B", "E8833A"}));
    EXPECT_EQ(shape_rgb(x, "(//p:sp[not(p:nvSpPr/p:cNvSpPr/@txBox)])[2]"), "F3EFE8");
    EXPECT_EQ(x.str(sf::box_with("85%") + "//a:rPr/@sz"), "4000");
    // A long figure is set smaller to stay in its tile: eight characters get 26 pt where "85%"
    // gets 40.
    EXPECT_EQ(x.str(sf::box_with("12345678") + "//a:rPr/@sz"), "2600");
    EXPECT_EQ(x.str(sf::box_with("A") + "//a:rPr/@sz"), "1500");
    EXPECT_EQ(x.str(sf::box_with("sub a") + "//a:solidFill/a:srgbClr/@val"), "5B6B7A");
    // An empty sub line draws no box: three figures, three labels, two subs.
    EXPECT_EQ(x.count("//p:sp[p:nvSpPr/p:cNvSpPr/@txBox]"), 1 + 8 + 1);
    Xml five = deck.slide(2);
    // Position 11 is the stripe of the fifth tile (3 + 2 * 4). It has the colour of the first
    // again.
    EXPECT_EQ(shape_rgb(five, "(//p:sp[not(p:nvSpPr/p:cNvSpPr/@txBox)])[11]"), "2E5E8C");
    // No items: the frame alone.
    EXPECT_EQ(deck.slide(3).count("//p:sp"), 3);
}

TEST(SlidesDeck, TileGridRows) {
    // An empty list of tops means that only the first tile's place and height are checked.
    struct Case {
        std::string rows;
        std::vector<long long> tops;
        long long height;
        std::string figure_sz, label_sz, sub_sz;
    };
    // Writes a JSON row of n equal tiles. Their texts are the same on purpose: the font sizes are
    // then read from the first match, whichever row it is in.
    auto row_of = [](int n) {
        std::string r = "[";
        for (int i = 0; i < n; ++i) r += std::string(i ? "," : "") + R"({"figure":"9","label":"L","sub":"s"})";
        return r + "]";
    };
    // Rows share 5.65 inches less the gaps, with 2.6 as the most for one row. Three rows: (5166360
    // - 2 * 201168) / 3 = 1588008; two would get 2.715 and are held at 2.6. Empty rows take no
    // space and do not count, so [2, empty, 1] is laid out as two rows. Figures shrink from 40 to
    // 30 to 24 pt as rows are added.
    const std::vector<Case> cases = {
        {"[" + row_of(4) + "]", {in(1.25) + in(0.05)}, in(2.6), "4000", "1500", "1200"},
        {"[" + row_of(2) + ",[]," + row_of(1) + "]", {in(1.3), in(1.3) + in(2.6) + in(0.22)}, in(2.6), "3000", "1500", "1200"},
        {"[" + row_of(1) + "," + row_of(1) + "," + row_of(1) + "]", {}, 1588008, "2400", "1300", "1050"},
        {"[" + row_of(2) + "," + row_of(2) + "," + row_of(2) + "," + row_of(2) + "]", {}, 1140714, "2400", "1300", "1050"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        Opened deck = sf::write(sf::parse(R"([{"kind":"tilegrid","rows":)" + c.rows + "}]"), "tilegrid.pptx");
        Xml x = deck.slide(1);
        std::vector<Rect> r = rectangles(x);
        ASSERT_GE(r.size(), 3u);
        EXPECT_EQ(r[1].cy, c.height);
        EXPECT_EQ(r[1].y, in(1.25) + in(0.05));
        for (std::size_t k = 0; k < c.tops.size(); ++k) {
            // Searched for among all rectangles, because the index of a row's first tile depends
            // on how many tiles stand before it.
            bool found = false;
            for (const Rect& q : r) found = found || (q.y == c.tops[k] && q.cy == c.height);
            EXPECT_TRUE(found) << c.tops[k];
        }
        EXPECT_EQ(x.str("(" + sf::box_with("9") + ")[1]//a:rPr/@sz"), c.figure_sz);
        EXPECT_EQ(x.str("(" + sf::box_with("L") + ")[1]//a:rPr/@sz"), c.label_sz);
        EXPECT_EQ(x.str("(" + sf::box_with("s") + ")[1]//a:rPr/@sz"), c.sub_sz);
    }
    // Widths: one row of four, and the second row's single tile after an empty row.
    Opened wide = sf::write(sf::parse(R"([{"kind":"tilegrid","rows":[[{"figure":"1"},{"figure":"2"}],[],[{"figure":"3"}]]}])"),
                            "tilegrid_widths.pptx");
    std::vector<Rect> r = rectangles(wide.slide(1));
    ASSERT_EQ(r.size(), 1u + 6);
    // Each row divides the width among its own tiles, so two tiles share it less one gap.
    EXPECT_EQ(r[1].cx, (in(12.333) - in(0.22)) / 2);
    // Indexes 1 to 4 are the two tiles of the first row with their stripes, so 5 is the lone tile
    // of the second. It takes the full width.
    EXPECT_EQ(r[5], (Rect{in(0.5), in(1.3) + in(2.6) + in(0.22), in(12.333), in(2.6)}));
    // Fills and inks: the stripe, figure, label and sub in the ink; no ink: navy.
    Opened filled = sf::write(sf::parse(R"([{"kind":"tilegrid","rows":[[
        {"figure":"92%","label":"Done","sub":"of reports","fill":"bbf7d0","ink":"000000"},
        {"figure":"61%","label":"Late","sub":"x","fill":"FCA5A5"},{"figure":"7","label":"Plain","sub":"y"}]]}])"),
                              "tilegrid_fills.pptx");
    Xml f = filled.slide(1);
    const std::string rects = "(//p:sp[not(p:nvSpPr/p:cNvSpPr/@txBox)])";
    // Colours may be given in small letters and are stored in capitals.
    EXPECT_EQ(shape_rgb(f, rects + "[2]"), "BBF7D0");
    EXPECT_EQ(shape_rgb(f, rects + "[3]"), "000000");
    EXPECT_EQ(shape_rgb(f, rects + "[4]"), "FCA5A5");
    // A fill without an ink turns stripe and texts navy, because the usual stripe colours and the
    // grey sub line are meant for the plain tile.
    EXPECT_EQ(shape_rgb(f, rects + "[5]"), "17293B");
    // A tile without a fill keeps the colour of its place in the row, here the third, whatever its
    // neighbours use.
    EXPECT_EQ(shape_rgb(f, rects + "[7]"), "E8833A");
    EXPECT_EQ(f.str(sf::box_with("of reports") + "//a:srgbClr/@val"), "000000");
    EXPECT_EQ(f.str(sf::box_with("x") + "//a:srgbClr/@val"), "17293B");
    EXPECT_EQ(f.str(sf::box_with("y") + "//a:srgbClr/@val"), "5B6B7A");
    EXPECT_EQ(f.str(sf::box_with("Late") + "//a:srgbClr/@val"), "17293B");
    // No rows: one slide with its frame.
    Opened none = sf::write(sf::parse(R"([{"kind":"tilegrid","rows":[[],[]]}])"), "tilegrid_none.pptx");
    // Unlike a chart without categories, a grid without tiles still takes a slide, followed by the
    // closing one.
    EXPECT_EQ(none.slide_count(), 2);
    EXPECT_EQ(none.slide(1).count("//p:sp"), 3);
}

namespace {

// Charts are numbered through the file from 1, so the default suits a deck with a single chart.
Xml chart_of(const Opened& deck, int n = 1) { return Xml(deck.file(), "ppt/charts/chart" + std::to_string(n) + ".xml"); }

// Gives a JSON list of n names, for example ["C0","C1"] for 2.
std::string categories(int n) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) out += std::string(i ? "," : "") + "\"C" + std::to_string(i) + "\"";
    return out + "]";
}
// Gives n numbers from 10 upwards. It must be called with the same n as categories, since more
// values than categories are refused.
std::string values(int n) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) out += std::string(i ? "," : "") + std::to_string(10 + i);
    return out + "]";
}

}  // namespace

TEST(SlidesDeck, ChartOfOneSeries) {
    // The middle point has neither value nor colour, to show what happens to gaps while the order
    // is turned round.
    Opened deck = sf::write(sf::parse(R"([{"kind":"h2","text":"Scores"},{"kind":"chart","categories":["A","B","C"],
        "series":[{"name":"Score","values":[10,null,30.25],"colours":["5bb974","","E06666"]}],
        "caption":"Out of 100","maximum":100,"legend":"Green: on target"}])"), "chart_one.pptx");
    ASSERT_EQ(deck.slide_count(), 2);
    Xml s = deck.slide(1);
    EXPECT_EQ(s.str("(//p:sp[p:nvSpPr/p:cNvSpPr/@txBox])[1]"), "Scores");
    EXPECT_EQ(sf::rect(s, sf::box_with("Out of 100")).y, in(1.25) - in(0.08));
    EXPECT_EQ(sf::rect(s, sf::box_with("Green: on target")).y, in(1.25) + in(0.4) - in(0.08));
    // Each text line above pushes the chart down, the caption by 0.4 inch and the legend by 0.36.
    // The chart takes what is left down to 7.0 inches: it starts at 2.01 and is 4.99 high.
    EXPECT_EQ(sf::rect(s, "//p:graphicFrame"),
              (Rect{in(0.5), in(1.25) + in(0.4) + in(0.36), in(12.333), in(1.25) + in(5.75) - (in(1.25) + in(0.4) + in(0.36))}));
    Xml c = chart_of(deck);
    EXPECT_EQ(c.str("//c:barDir/@val"), "bar");
    EXPECT_EQ(c.str("//c:grouping/@val"), "clustered");
    // A bar chart draws its first category at the bottom. Storing the list backwards puts A at the
    // top without turning the axis, whose orientation is checked below.
    EXPECT_EQ(c.strs("//c:cat//c:pt/c:v"), (std::vector<std::string>{"C", "B", "A"}));
    // The null of B leaves a gap at index 1 and no zero, so no bar and no label "0" is drawn.
    EXPECT_EQ(c.strs("//c:val//c:pt/@idx"), (std::vector<std::string>{"0", "2"}));
    // Values are rounded to one decimal. 30.25 lies exactly in the middle and goes to the even
    // digit, 30.2.
    EXPECT_EQ(c.strs("//c:val//c:pt/c:v"), (std::vector<std::string>{"30.2", "10"}));
    EXPECT_EQ(c.strs("//c:dPt/c:idx/@val"), (std::vector<std::string>{"0", "1", "2"}));
    // The colours are turned round together with the values; the empty one in the middle gets the
    // default grey and not an error.
    EXPECT_EQ(c.strs("//c:dPt//a:srgbClr/@val"), (std::vector<std::string>{"E06666", "7A8794", "5BB974"}));
    EXPECT_EQ(c.str("//c:gapWidth/@val"), "45");
    EXPECT_EQ(c.str("//c:overlap/@val"), "0");
    // The "legend" of the block is a line of text above the chart. The chart's own legend appears
    // only with several series.
    EXPECT_EQ(c.count("//c:legend"), 0);
    // Without this mark PowerPoint may show the name of a single series as a chart title.
    EXPECT_EQ(c.str("//c:autoTitleDeleted/@val"), "1");
    EXPECT_EQ(c.str("//c:valAx/c:scaling/c:max/@val"), "100");
    EXPECT_EQ(c.str("//c:valAx/c:scaling/c:min/@val"), "0");
    EXPECT_EQ(c.str("//c:catAx/c:scaling/c:orientation/@val"), "minMax");
    EXPECT_EQ(c.str("//c:barChart/c:dLbls/c:numFmt/@formatCode"), "0");
    // Not linked to the source, so the format code set here applies and not the one of the
    // workbook's cells.
    EXPECT_EQ(c.str("//c:barChart/c:dLbls/c:numFmt/@sourceLinked"), "0");
    EXPECT_EQ(c.str("//c:barChart/c:dLbls/c:dLblPos/@val"), "outEnd");
    EXPECT_EQ(c.str("//c:valAx/c:majorGridlines//a:srgbClr/@val"), "E3E6EA");
    EXPECT_EQ(c.str("//c:valAx/c:txPr//a:defRPr/@sz"), "1100");
    // The embedded workbook opens in openpyxl, the blank point an empty cell.
    std::string wb = t::ooxml::zip_entry(deck.file(), "ppt/embeddings/Microsoft_Excel_Sheet1.xlsx");
    fs::path copy = sf::out_dir("workbooks") / "chart_one.xlsx";
    corvane::base::write_file_atomic(copy, wb);
    CORVANE_NATIVE_TOOLS_ONLY();
    auto r = t::run_command("/usr/bin/python3 -c \"import sys, openpyxl; ws = openpyxl.load_workbook(sys.argv[1]).active; "
                            "print([c.value for c in ws['A']], [c.value for c in ws['B']])\" " + t::shell_quote(copy.string()));
    EXPECT_EQ(r.status, 0) << r.output;
    // The workbook must hold the same reversed order and rounded values as the chart, or opening
    // the data for editing would change the picture. The first None is the empty corner cell.
    EXPECT_NE(r.output.find("[None, 'C', 'B', 'A'] ['Score', 30.2, None, 10]"), std::string::npos) << r.output;
}

TEST(SlidesDeck, ChartOfTwoSeriesAndShortLists) {
    // The three series cover the ways to give values and colours: too few values, a number written
    // as text, a list of colours that is too short, and one colour for the whole series.
    Opened deck = sf::write(sf::parse(R"([{"kind":"chart","title":"Own title","categories":["A","B","C"],
        "series":[{"name":"2025","values":[1,"2.5"]},{"name":"2026","values":[3,4,5],"colours":["00B050"]},
                  {"name":"All","values":[1,1,1],"colours":"2e5e8c"}],"number_format":"0.0"}])"), "chart_two.pptx");
    EXPECT_EQ(deck.slide(1).str("(//p:sp[p:nvSpPr/p:cNvSpPr/@txBox])[1]"), "Own title");
    Xml c = chart_of(deck);
    // More than one series brings the legend, at the top and without lying over the bars.
    EXPECT_EQ(c.str("//c:legend/c:legendPos/@val"), "t");
    EXPECT_EQ(c.str("//c:legend/c:overlay/@val"), "0");
    EXPECT_EQ(c.str("//c:gapWidth/@val"), "60");
    EXPECT_EQ(c.str("//c:overlap/@val"), "0");
    // Without a "maximum" in the block the axis is left to scale itself.
    EXPECT_EQ(c.count("//c:valAx/c:scaling/c:max"), 0);
    // The short values list is padded at its end: C has no point, A keeps 1.
    EXPECT_EQ(c.strs("//c:ser[1]/c:val//c:pt/@idx"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(c.strs("//c:ser[1]/c:val//c:pt/c:v"), (std::vector<std::string>{"2.5", "1"}));
    // The short colours list colours category A only (stored last).
    EXPECT_EQ(c.strs("//c:ser[2]/c:dPt/c:idx/@val"), (std::vector<std::string>{"2"}));
    // A single colour is set on the series as a whole and not on its points.
    EXPECT_EQ(c.str("//c:ser[3]/c:spPr/a:solidFill/a:srgbClr/@val"), "2E5E8C");
    EXPECT_EQ(c.str("//c:barChart/c:dLbls/c:numFmt/@formatCode"), "0.0");
}

TEST(SlidesDeck, ChartSizesFollowTheCategoryCount) {
    // Both sides of each limit: the text is 12 pt up to 16 categories, 10 up to 26 and 8 from 27;
    // the value labels drop from 11 to 9 pt at 21. The two limits are independent, so 17 changes
    // one size and leaves the other.
    const std::vector<std::tuple<int, std::string, std::string>> cases = {
        {16, "1200", "1100"}, {17, "1000", "1100"}, {20, "1000", "1100"}, {21, "1000", "900"},
        {26, "1000", "900"},  {27, "800", "900"},
    };
    for (const auto& [n, text, labels] : cases) {
        SCOPED_TRACE(n);
        Opened deck = sf::write(sf::parse(R"([{"kind":"chart","categories":)" + categories(n) +
                                          R"(,"series":[{"name":"s","values":)" + values(n) + "}]}]"),
                                "chart_sizes.pptx");
        Xml c = chart_of(deck);
        // The path starts at the root, because axes and labels have text properties of their own
        // that a search by "//" would also find.
        EXPECT_EQ(c.str("/c:chartSpace/c:txPr//a:defRPr/@sz"), text);
        EXPECT_EQ(c.str("//c:catAx/c:txPr//a:defRPr/@sz"), text);
        EXPECT_EQ(c.str("//c:barChart/c:dLbls/c:txPr//a:defRPr/@sz"), labels);
        EXPECT_EQ(c.str("/c:chartSpace/c:txPr//a:latin/@typeface"), "Calibri");
    }
}
