/*
 * The tests call the letter's building blocks directly, without a letter or a review: the rounding
 * and text helpers, the adding up of check results, and the functions that cut a letter's blocks
 * down for slides. The text helpers read the language, the name cap and the clock from
 * process-wide state, so the tests set these around the calls and put them back. The adding up and
 * the slide functions are checked on their results alone, the latter also for leaving their input
 * unchanged.
 */
#include <gtest/gtest.h>

#include "core/i18n.hpp"
#include "products/malaria/letter_agg.hpp"
#include "products/malaria/letter_deck.hpp"
#include "products/malaria/letter_text.hpp"

namespace doc = corvane::products::malaria::document;
namespace i18n = corvane::core::i18n;
using Lines = std::vector<std::string>;

namespace {

// Sets the language and the name cap for one test, and puts both back.
struct Lang {
    // The cap is set even when none is given: the default clears it, so lists are written in full.
    explicit Lang(const char* lang, std::optional<int> cap = std::nullopt) {
        i18n::set_lang(lang);
        doc::name_cap() = cap;
    }
    // Resets to English and no cap rather than to the earlier values. Two guards must therefore
    // not overlap, or the end of the inner one would change the outer one's language.
    ~Lang() {
        i18n::set_lang("en");
        doc::name_cap().reset();
    }
};

}  // namespace

TEST(LetterText, HalfUpOnTheShortestDecimalText) {
    struct Case {
        double value;
        int dec;
        double want;
    } cases[] = {{6.25, 1, 6.3},  {-6.25, 1, -6.3}, {2.5, 0, 3},     {1.005, 2, 1.01}, {0.04, 0, 0},
                 {99.96, 1, 100}, {66.66, 1, 66.7}, {0.05, 1, 0.1}, {1234.5, 0, 1235}, {999.95, 1, 1000},
                 {0.0004, 2, 0},  {0.005, 2, 0.01}, {7, 2, 7}};
    for (const auto& c : cases) EXPECT_EQ(doc::half_up(c.value, c.dec), c.want) << c.value << " " << c.dec;
}

// The cases hold calls rather than finished strings, because the text depends on the language at
// the moment of the call and each one runs in both. The status decides before the ratio: na, nd
// and skip hide the number passed with them. English groups thousands in plain numbers, 58,181,
// but not in percentages, 1234.5%.
TEST(LetterText, FiguresInBothLanguages) {
    struct Case {
        std::function<std::string()> call;
        const char* en;
        const char* fr;
    } cases[] = {
        {[] { return doc::pct(6.25); }, "6.3%", "6,3\u202F%"},
        {[] { return doc::pct(50); }, "50.0%", "50,0\u202F%"},
        {[] { return doc::pct0(50); }, "50%", "50\u202F%"},
        {[] { return doc::pct(1234.5); }, "1234.5%", "1\u202F234,5\u202F%"},
        {[] { return doc::pct(std::nullopt); }, "\u2014", "\u2014"},
        {[] { return doc::num(58181); }, "58,181", "58\u202F181"},
        {[] { return doc::num(2.5); }, "3", "3"},
        {[] { return doc::num(1.005, 2); }, "1.01", "1,01"},
        {[] { return doc::num(std::nullopt); }, "\u2014", "\u2014"},
        {[] { return doc::score_text(99.96); }, "100", "100"},
        {[] { return doc::score_text(66.66); }, "66.7", "66,7"},
        {[] { return doc::score_text(0.04); }, "0", "0"},
        {[] { return doc::score_text(std::nullopt); }, "\u2014", "\u2014"},
        {[] { return doc::ratio_text("ok", 1.005); }, "1.01", "1,01"},
        {[] { return doc::ratio_text("incoherent", std::nullopt); }, "\u2014", "\u2014"},
        {[] { return doc::ratio_text("na", 3.0); }, "NA", "NA"},
        {[] { return doc::ratio_text("nd", 3.0); }, "ND", "ND"},
        {[] { return doc::ratio_text("skip", 1.0); }, "\u2014", "\u2014"},
        {[] { return doc::names({}); }, "", ""},
        {[] { return doc::names({"A"}); }, "A", "A"},
        {[] { return doc::names({"A", "B"}); }, "A and B", "A et B"},
        {[] { return doc::names({"A", "B", "C"}); }, "A, B and C", "A, B et C"},
        {[] { return doc::month_label("202607"); }, "July 2026", "juillet 2026"},
        {[] { return doc::span({}); }, "", ""},
        {[] { return doc::span({"202607"}); }, "July 2026", "juillet 2026"},
        {[] { return doc::span({"202607", "202608", "202609"}); }, "July 2026 to September 2026",
         "juillet 2026 \u00E0 septembre 2026"},
        {[] { return doc::compact_months({doc::month_label("202607"), doc::month_label("202608")}); },
         "July, August 2026", "juillet, ao\u00FBt 2026"},
        {[] { return doc::compact_months({doc::month_label("202512"), doc::month_label("202601")}); },
         "December 2025, January 2026", "d\u00E9cembre 2025, janvier 2026"},
        {[] { return doc::compact_months({doc::month_label("202607")}); }, "July 2026", "juillet 2026"},
        {[] { return doc::compact_months({}); }, "", ""},
        {[] { return doc::today_text(); }, "18 October 2026", "18 octobre 2026"},
    };
    // Keeps the clock that was installed, to put it back after the loop. A failed EXPECT does not
    // leave the test, so the restoring line is still reached.
    auto saved = doc::clock();
    doc::clock() = [] {
        // Only the date is needed for today's text: year 126 from 1900 and month 9 from 0 give
        // October 2026.
        std::tm t{};
        t.tm_year = 126;
        t.tm_mon = 9;
        t.tm_mday = 18;
        return t;
    };
    for (const char* lang : {"en", "fr"}) {
        // The guard lives for one pass of the loop, so English is back before the next language is
        // set.
        Lang l(lang);
        for (const auto& c : cases) EXPECT_EQ(c.call(), std::string(lang)[0] == 'e' ? c.en : c.fr) << lang;
    }
    doc::clock() = saved;
}

// The cap counts names shown, not entries in the sentence. Eight names at a cap of 8 read as
// usual, and from the ninth on the rest becomes a number: eleven names give 11 - 8 = 3 more.
TEST(LetterText, NameListsPastTheCap) {
    const Lines nine{"A", "B", "C", "D", "E", "F", "G", "H", "I"};
    const Lines eight(nine.begin(), nine.end() - 1);
    {
        // The braces end this guard before the next one starts, as its destructor would otherwise
        // reset the language and cap that the next one sets.
        Lang l("en", 8);
        EXPECT_EQ(doc::names(eight), "A, B, C, D, E, F, G and H");
        EXPECT_EQ(doc::names(nine), "A, B, C, D, E, F, G, H and 1 more");
        Lines eleven = nine;
        eleven.insert(eleven.end(), {"J", "K"});
        EXPECT_EQ(doc::names(eleven), "A, B, C, D, E, F, G, H and 3 more");
    }
    {
        Lang l("fr", 8);
        // French needs a singular and a plural here: 1 autre for nine names, 2 autres for ten.
        EXPECT_EQ(doc::names(nine), "A, B, C, D, E, F, G, H et 1 autre");
        Lines ten = nine;
        ten.push_back("J");
        EXPECT_EQ(doc::names(ten), "A, B, C, D, E, F, G, H et 2 autres");
    }
    // Without a cap the same nine names are all written out.
    Lang l("en");
    EXPECT_EQ(doc::names(nine), "A, B, C, D, E, F, G, H and I");
}

// The abbreviation ignores case, takes both spellings of centre and works anywhere in the name,
// but only on the whole word: the plural Health Centres stays as it is. Outer spaces are trimmed.
TEST(LetterText, ShortNamesAndShares) {
    struct Case {
        const char* name;
        const char* want;
    } cases[] = {
        {"Alpha Integrated Health Centre", "Alpha IHC"},
        {"Beta health center", "Beta HC"},
        {"Health Centre Gamma", "HC Gamma"},
        {"  Delta  ", "Delta"},
        {"Two Health Centres", "Two Health Centres"},
        {"Epsilon Integrated Health Center", "Epsilon IHC"},
        {"CMA Dunor", "CMA Dunor"},
    };
    for (const auto& c : cases) EXPECT_EQ(doc::short_name(c.name), c.want) << c.name;
    // A share is a percentage, so 1 of 16 gives 6.25. A zero divisor or a missing number on either
    // side gives no value rather than 0, which pct() then shows as a dash.
    EXPECT_EQ(doc::share(1, 16), 6.25);
    EXPECT_EQ(doc::share(1, 0), std::nullopt);
    EXPECT_EQ(doc::share(std::nullopt, 3), std::nullopt);
    EXPECT_EQ(doc::share(2, std::nullopt), std::nullopt);
}

namespace {
// Carries just what these tests hand to Agg: two optional numbers, a status and the predicate for
// an impossible result. The status comes last and defaults to ok, so a case can leave it out.
struct Result {
    std::optional<double> a, b;
    std::string status = "ok";
    bool shown_impossible() const { return status == "incoherent" || status == "nd"; }
};
}  // namespace

// The ratio and the status come from the sums, the rate from the single results, and the two can
// disagree. In "sums hide one" the sums are 25 and 12, so the ratio is 0.48 and the status ok, yet
// one result of two is incoherent and the rate is 50.
TEST(LetterAgg, AddsUpResultsAndReadsLikeOne) {
    // In "rate over listed" the four skipped results stay out of the sums, 6 over 4 = 1.5, but
    // count in the divisor of the rate, 2 of 8 = 25. The close and apart cases bracket the
    // tolerance: with 10 on one side, a difference of 0.0000005 still passes and 0.00001 does not.
    struct Case {
        const char* name;
        std::vector<Result> results;
        const char* kind;
        const char* status;
        std::optional<double> ratio, rate;
    } cases[] = {
        {"none", {}, "ge", "skip", std::nullopt, std::nullopt},
        {"all skip", {{std::nullopt, 3.0, "skip"}, {2.0, std::nullopt, "skip"}}, "ge", "skip", std::nullopt, std::nullopt},
        {"zeros", {{0.0, 0.0, "na"}}, "ge", "na", std::nullopt, 0.0},
        {"A zero", {{0.0, 5.0, "nd"}}, "ge", "nd", std::nullopt, 100.0},
        {"eq close", {{10.0, 10.0000005}}, "eq", "ok", 1.00000005, 0.0},
        {"eq apart", {{10.0, 10.00001, "incoherent"}}, "eq", "incoherent", 1.000001, 100.0},
        {"ge close", {{10.0, 10.0000005}}, "ge", "ok", 1.00000005, 0.0},
        {"ge over", {{10.0, 10.00001, "incoherent"}}, "ge", "incoherent", 1.000001, 100.0},
        {"ge under", {{10.0, 4.0}}, "ge", "ok", 0.4, 0.0},
        {"sums hide one", {{5.0, 9.0, "incoherent"}, {20.0, 3.0}}, "ge", "ok", 0.48, 50.0},
        {"rate over listed",
         {{1.0, 2.0, "incoherent"}, {1.0, 2.0, "nd"}, {1.0, 1.0}, {1.0, 1.0}, {std::nullopt, 1.0, "skip"},
          {std::nullopt, 1.0, "skip"}, {std::nullopt, 1.0, "skip"}, {std::nullopt, 1.0, "skip"}},
         "ge", "incoherent", 1.5, 25.0},
    };
    for (const auto& c : cases) {
        doc::Agg agg(c.results, c.kind);
        EXPECT_EQ(agg.status, c.status) << c.name;
        if (c.ratio) {
            // An ASSERT, because the next line dereferences the ratio and the test must stop if it
            // is empty.
            ASSERT_TRUE(agg.ratio()) << c.name;
            EXPECT_NEAR(*agg.ratio(), *c.ratio, 1e-12) << c.name;
        } else {
            EXPECT_EQ(agg.ratio(), std::nullopt) << c.name;
        }
        EXPECT_EQ(agg.rate(), c.rate) << c.name;
        // Skipped results count as listed, but only computed ones give the sum a value. A sum of
        // zero is still a value, while a group with only skipped results has none.
        EXPECT_EQ(agg.listed, static_cast<int>(c.results.size())) << c.name;
        EXPECT_EQ(agg.a.has_value(), agg.computed > 0) << c.name;
    }
}

namespace {
using doc::Block;
// Builds a table block with the keys the slide functions read. The band key is added only on
// request, since its mere presence marks a dashboard.
Block table(Lines header, std::vector<Lines> rows, bool band = false) {
    Block b{{"kind", "table"}, {"caption", "Table 1. x"}, {"header", header}};
    // Set to an array explicitly, so that a table without rows holds an empty list and not a null.
    b["rows"] = Block::array();
    for (const auto& r : rows) {
        Block row = Block::array();
        for (const auto& t : r) row.push_back(Block{{"text", t}, {"fill", "FBE3D3"}, {"ink", nullptr}, {"bold", false}});
        b["rows"].push_back(row);
    }
    b["first_bold"] = true;
    if (band) b["band"] = "Band";
    return b;
}
// Reduces the cells to their text, so that expected tables can be written without fill, ink and
// weight.
std::vector<Lines> texts(const Block& b) {
    std::vector<Lines> out;
    for (const auto& r : b["rows"]) {
        Lines l;
        for (const auto& c : r) l.push_back(c["text"]);
        out.push_back(l);
    }
    return out;
}
}  // namespace

// Rows merge when facility, finding and action all agree, even if other rows lie between them. A's
// July row takes in August and September across B's row and keeps its place, while the August row
// with another action stays separate.
TEST(LetterDeck, MergesAFacilitysRepeatedFindingOverItsMonths) {
    const Block t = table({"Facility", "Month", "Finding", "Action required"},
                          {{"A", "July 2026", "f1", "a1"},
                           {"B", "July 2026", "f1", "a1"},
                           {"A", "August 2026", "f1", "a1"},
                           {"A", "August 2026", "f1", "other"},
                           {"A", "September 2026", "f1", "a1"}});
    const Block m = doc::merge_months(t);
    EXPECT_EQ(texts(m), (std::vector<Lines>{{"A", "July 2026, August 2026, September 2026", "f1", "a1"},
                                            {"B", "July 2026", "f1", "a1"},
                                            {"A", "August 2026", "f1", "other"}}));
    // The merged month cell keeps the formatting of a normal cell; only its text changes.
    EXPECT_EQ(m["rows"][0][1]["fill"], "FBE3D3");
    EXPECT_EQ(m["caption"], "Table 1. x");
    EXPECT_EQ(texts(t)[0][1], "July 2026");  // the input is left alone
    // Both rows would merge by their content, but the table has five columns and comes back
    // unchanged.
    const Block five = table({"Facility", "Mois", "a", "b", "c"}, {{"A", "x", "1", "2", "3"}, {"A", "y", "1", "2", "3"}});
    EXPECT_EQ(doc::merge_months(five), five);
    const Block empty = table({"Facility", "Month", "Finding", "Action"}, {});
    EXPECT_EQ(doc::merge_months(empty), empty);
}

// Runs one list through the filter with a block on each side of its limits. Outside the first
// section a paragraph stays only if it is bold and short enough, while bullets are cut to six and
// small print is dropped.
TEST(LetterDeck, KeepsWhatTheSlidesShow) {
    // The asterisks count towards the length: 196 + 4 = 200 is too long, 195 + 4 = 199 passes.
    const std::string long_bold = "**" + std::string(196, 'x') + "**";  // 200 characters
    const std::string short_bold = "**" + std::string(195, 'x') + "**";  // 199
    // Gives every row its own facility name, so no two rows can merge and the row count alone
    // decides the sizing.
    auto rows = [](int n) {
        std::vector<Lines> r;
        for (int i = 0; i < n; ++i) r.push_back({"F" + std::to_string(i), "v"});
        return r;
    };
    // The flag drops this heading alone; the bullets after it carry no flag and stay.
    Block word_only_h1{{"kind", "h1"}, {"text", "8. Rules"}, {"word_only", true}};
    std::vector<Block> in = {
        Block{{"kind", "cover"}, {"title", "t"}},
        Block{{"kind", "para"}, {"text", std::string(300, 'a')}},  // before any heading
        Block{{"kind", "h1"}, {"text", "1. Summary"}},
        Block{{"kind", "para"}, {"text", std::string(300, 'b')}},  // section 1 keeps it
        Block{{"kind", "small"}, {"text", "source"}},
        Block{{"kind", "h1"}, {"text", "2. Numbers"}},
        Block{{"kind", "para"}, {"text", "plain"}},
        Block{{"kind", "para"}, {"text", short_bold}},
        Block{{"kind", "para"}, {"text", long_bold}},
        word_only_h1,
        Block{{"kind", "bullets"}, {"items", Lines{"1", "2", "3", "4", "5", "6", "7"}}, {"title", "T"}},
        Block{{"kind", "bullets"}, {"items", Lines{"1", "2", "3", "4", "5", "6"}}, {"title", nullptr}},
        table({"Facility", "Mois", "Constat", "Action"}, {{"A", "x", "f", "a"}, {"A", "y", "f", "a"}}),
        table({"Facility", "Month", "Finding", "Action"}, {{"A", "x", "f", "a"}}, true),
        table({"a", "b", "c", "d", "e"}, {{"1"}}),
        table({"a", "b"}, rows(9)),
        table({"a", "b"}, rows(8)),
        table({"Facility", "Month", "A", "B", "Rate"}, rows(2)),
        Block{{"kind", "numbered"}, {"items", Lines{"x"}}},
    };
    const std::vector<Block> out = doc::deck_blocks(in);
    Lines kinds;
    for (const auto& b : out) kinds.push_back(b["kind"]);
    // Four blocks are gone from the nineteen: the small print, the plain paragraph, the bold one
    // of 200 characters and the flagged heading. The indexes below refer to this shortened list.
    EXPECT_EQ(kinds, (Lines{"cover", "para", "h1", "para", "h1", "para", "bullets", "bullets", "table", "table", "table",
                            "table", "table", "table", "numbered"}));
    EXPECT_EQ(out[5]["text"], short_bold);
    // The seventh bullet is cut off and the title survives the cut.
    EXPECT_EQ(out[6]["items"].size(), 6u);
    EXPECT_EQ(out[6]["title"], "T");
    EXPECT_EQ(out[7], in[11]);  // six items pass as they are
    // Monthly four-column table: merged, at least 12 points.
    EXPECT_EQ(texts(out[8]), (std::vector<Lines>{{"A", "x, y", "f", "a"}}));
    // The table's header says Mois, so the French month column is recognised like the English one.
    EXPECT_EQ(out[8]["min_size"], 12);
    EXPECT_FALSE(out[8].contains("fit"));
    // A dashboard keeps its rows and fits one slide.
    EXPECT_EQ(out[9]["fit"], true);
    // This table also has a Month column and four columns, but the band takes precedence: it is
    // fitted to one slide instead of getting a minimum size.
    EXPECT_EQ(out[9]["rows"].size(), 1u);
    EXPECT_EQ(out[10]["fit"], true);      // five columns, not monthly
    // Two columns without a month: nine rows get a minimum size, and the eight of the next table
    // still fit one slide.
    EXPECT_EQ(out[11]["min_size"], 12);   // nine rows
    EXPECT_EQ(out[12]["fit"], true);      // eight rows
    EXPECT_EQ(out[13]["min_size"], 12);   // monthly, wider than four: not merged
    EXPECT_EQ(texts(out[13]).size(), 2u);
    // Nothing of the input changed.
    EXPECT_FALSE(in[12].contains("min_size"));
    // The cut to six was made on a copy, so the caller's list still has all its items.
    EXPECT_EQ(in[10]["items"].size(), 7u);
}
