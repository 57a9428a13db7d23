// Text runs, line estimates, plain text and first sentences of the deck.
#include <gtest/gtest.h>

#include <libxml/tree.h>

#include "core/render/slides.hpp"
#include "office/pptx.hpp"

namespace slides = corvane::core::render::slides;
namespace office = corvane::office;

namespace {

// The defaulted comparison covers text and both flags, so whole vectors of runs can be compared at
// once; the stream operator below makes a failed comparison readable, as in {bold part B}.
struct TextRun {
    std::string text;
    bool bold;
    bool italic;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};
std::ostream& operator<<(std::ostream& os, const TextRun& r) {
    return os << "{" << r.text << (r.bold ? " B" : "") << (r.italic ? " I" : "") << "}";
}

std::string prop(xmlNodePtr node, const char* name) {
    // xmlGetProp returns a copy that the caller must free, so the text is taken over first. A
    // missing attribute reads as "", the same as an empty one.
    xmlChar* v = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string out = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return out;
}

xmlNodePtr rpr(xmlNodePtr r) {
    for (xmlNodePtr c = r->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(c->name)) == "rPr") return c;
    return nullptr;
}

// Draws the text into a text box of a new presentation and reads the runs back from their XML.
// Size 12.5 must appear as 1250 on each run, so every case also checks that splitting the text
// keeps the size.
std::vector<TextRun> runs_of(std::string_view text, bool bold = false, bool italic = false) {
    office::Presentation prs;
    office::PptxSlide slide = prs.add_slide();
    office::PptxParagraph p = slide.add_text_box(0, 0, 100, 100).text_frame().first_paragraph();
    slides::runs(p, text, 12.5, "1f2a37", bold, "Calibri", italic);
    std::vector<TextRun> out;
    for (const office::PptxRun& r : p.runs()) {
        xmlNodePtr props = rpr(r.node());
        EXPECT_EQ(prop(props, "sz"), "1250");
        out.push_back({r.text(), prop(props, "b") == "1", prop(props, "i") == "1"});
    }
    return out;
}

}  // namespace

TEST(SlidesText, RunsTurnSpansIntoFormattedRuns) {
    struct Case {
        std::string text;
        bool bold;
        bool italic;
        std::vector<TextRun> runs;
    };
    // Markers count only at the edge of a word, so snake_case_name stays whole, and spans do not
    // nest: stars inside an italic span are kept as text. An empty text gives no run, while "**"
    // and "****" give one empty bold run.
    const std::vector<Case> cases = {
        {"Plain **bold part** then _slanted_ end", false, false,
         {{"Plain ", false, false}, {"bold part", true, false}, {" then ", false, false}, {"slanted", false, true},
          {" end", false, false}}},
        {"snake_case_name stays", false, false, {{"snake_case_name stays", false, false}}},
        {"(_aside_)", false, false, {{"(", false, false}, {"aside", false, true}, {")", false, false}}},
        {"_an **inner** span_", false, false, {{"an **inner** span", false, true}}},
        {"a lone ** star pair", false, false, {{"a lone ** star pair", false, false}}},
        {"__", false, false, {{"__", false, false}}},
        {"_x_", false, false, {{"x", false, true}}},
        // Not taken by the pattern, still one bold piece (its line feed a break).
        {"**broken\nbold**", false, false, {{"broken", true, false}, {"bold", true, false}}},
        {"", false, false, {}},
        {"**", false, false, {{"", true, false}}},
        {"****", false, false, {{"", true, false}}},
        {"all **of** it", true, false, {{"all ", true, false}, {"of", true, false}, {" it", true, false}}},
        {"all _of_ it", false, true, {{"all ", false, true}, {"of", false, true}, {" it", false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The two flags are the paragraph's base format. Spans add to it and do not switch it off:
        // in a bold text, the words around **of** are bold as well.
        EXPECT_EQ(runs_of(c.text, c.bold, c.italic), c.runs);
    }
}

TEST(SlidesText, RunsSetEveryProperty) {
    office::Presentation prs;
    office::PptxSlide slide = prs.add_slide();
    office::PptxParagraph p = slide.add_text_box(0, 0, 100, 100).text_frame().first_paragraph();
    // The italic argument is left to its default, yet i must read "0": prop() would give "" if the
    // attribute were left out.
    slides::runs(p, "x", 8.5, "abcdef", false, "Cambria");
    xmlNodePtr props = rpr(p.runs().front().node());
    EXPECT_EQ(prop(props, "sz"), "850");
    EXPECT_EQ(prop(props, "b"), "0");
    EXPECT_EQ(prop(props, "i"), "0");
    xmlBufferPtr buf = xmlBufferCreate();
    xmlNodeDump(buf, props->doc, props, 0, 0);
    // The string copies the content before the buffer that owns it is freed.
    std::string xml(reinterpret_cast<const char*>(xmlBufferContent(buf)));
    xmlBufferFree(buf);
    EXPECT_NE(xml.find("ABCDEF"), std::string::npos) << xml;
    EXPECT_NE(xml.find("Cambria"), std::string::npos) << xml;
    // A colour with a character outside the hexadecimal digits throws; lower-case digits are
    // accepted and written in capitals.
    EXPECT_THROW(slides::runs(p, "y", 10, "12345G"), corvane::base::ValueError);
}

TEST(SlidesText, LinesCountCharactersAgainstTheWidth) {
    struct Case {
        std::string text;
        long chars;
        std::size_t lines;
    };
    // The length is divided by the width and rounded up, with at least one line: 230 / 105 gives
    // 3, and an empty text 1. A width of zero or less acts as 1, so "abc" takes 3 lines and
    // nothing is divided by zero.
    const std::vector<Case> cases = {
        {"", 105, 1},
        {std::string(105, 'a'), 105, 1},
        {std::string(106, 'a'), 105, 2},
        {std::string(230, 'a'), 105, 3},
        {"abc", 0, 3},
        {"abc", -4, 3},
        {"\u00E9\u00E9\u00E9\u00E9", 2, 2},  // code points, not bytes
        {"a\nb\nc", 105, 1},                 // line feeds are characters
    };
    for (const Case& c : cases) EXPECT_EQ(slides::lines(c.text, c.chars), c.lines) << c.text;
    // With no width given, 106 characters take two lines, so the default lies between 53 and 105.
    EXPECT_EQ(slides::lines(std::string(106, 'x')), 2u);
}

TEST(SlidesText, PlainDropsMarkersButNotWordUnderscores) {
    // A lone pair of stars is dropped here, leaving two spaces, whereas runs() keeps it as text.
    // An underscore goes only at the edge of a word.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"**bold** and _slanted_", "bold and slanted"},
        {"snake_case_name", "snake_case_name"},
        {"_lead and tail_", "lead and tail"},
        {"a ** b", "a  b"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(slides::plain(in), out) << in;
}

TEST(SlidesText, SentencesBreakBeforeCapitalsDigitsStarsAndAccents) {
    struct Case {
        std::string text;
        std::size_t count;
        std::string out;
    };
    // A break needs an end mark, white space and a fitting next character: "Two. and" and "12.5"
    // do not break. Chosen sentences are trimmed and joined by one space, but spaces inside a
    // sentence stay. A count above the number of sentences returns them all.
    const std::vector<Case> cases = {
        {"One. Two. and three. Four.", 2, "One. Two. and three."},
        {"Rate is 12.5 percent. Next one.", 1, "Rate is 12.5 percent."},
        {"First! 2 cases. **Bold** next. \u00C0 la fin.", 1, "First!"},
        {"First! 2 cases.", 2, "First! 2 cases."},
        {"A. **B** c. \u00C0 d.", 3, "A. **B** c. \u00C0 d."},
        {"  A.   B.  ", 5, "A. B."},
        {"Keep  inner   space. Next.", 1, "Keep  inner   space."},
        {"No break here", 1, "No break here"},
    };
    for (const Case& c : cases) EXPECT_EQ(slides::sentences(c.text, c.count), c.out) << c.text;
}
